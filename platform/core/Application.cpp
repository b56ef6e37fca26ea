// The application on every backend: its construction, the launch and its order, the bindings, the
// animation blocks and the teardown. What is shown meanwhile is the screen's (ScreenHost), which
// the backend builds.

#include "platform/Application.h"

#include "platform/ClassRegistry.h"
#include "platform/Window.h"
#include "platform/core/Animator.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Files.h"
#include "platform/core/InterfaceFile.h"
#include "platform/core/Launch.h"
#include "platform/core/ScreenHost.h"
#include "platform/core/SettingsFile.h"
#include "platform/core/WaveFile.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cstdio>

namespace platform {
namespace {

// The launch picture and the parsed interface files are freed by the end of the launch: hand the
// heap's free top back to the system instead of holding it resident for the rest of the run.
void releaseLaunchMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace

Application::Application(RunLoop& runLoop, const ClassRegistry& classes, std::string resourcePath,
    const std::function<std::unique_ptr<ScreenHost>(Application&)>& makeScreen)
    : m_runLoop(runLoop)
    , m_classes(classes)
    , m_resourcePath(std::move(resourcePath))
    , m_animator(std::make_unique<Animator>(runLoop))
    , m_screen(makeScreen(*this))
{
    setApplication(this);
    m_previousErrorHandler = setUnexpectedErrorHandler(
        [this](const std::string& message) { m_screen->showErrorMessage(message); });
}

Application::~Application()
{
    setUnexpectedErrorHandler(std::move(m_previousErrorHandler));
    // The objects of the main interface file go before the screen that shows them, once the
    // screen has let go of the window.
    m_screen->releaseWindow();
    m_keyWindow = nullptr;
    m_mainInterface.reset();
    m_screen.reset();
}

std::optional<std::string> Application::launch()
{
    std::vector<std::string> warnings;
    try {
        const Settings settings = readSettingsFile(m_resourcePath);
        std::vector<std::string> soundsAtLaunch;
        for (const auto& name : m_classes.sounds())
            if (!m_screen->fetchesSoundWhenPlayed(pathIn(m_resourcePath, name)))
                soundsAtLaunch.push_back(name);
        warnings = soundWarnings(m_resourcePath, soundsAtLaunch);
        std::vector<std::string> missingConnections = checkScreens(*this, m_classes);
        const std::string picturePath = pathIn(m_resourcePath, settings.launchPicture);
        if (!m_screen->loadLaunchPicture(picturePath))
            throw InterfaceError("launch picture '" + picturePath + "' is missing or not a picture");

        m_screen->setStatusStripHidden(settings.statusBarInitiallyHidden);
        m_screen->showLaunchPicture();

        m_mainInterface = InterfaceFile::load(*this, settings.mainInterfaceFile, *this);
        std::string fatal;
        splitMissingConnections(*m_mainInterface, *this, missingConnections, fatal);
        if (!fatal.empty())
            throw InterfaceError(fatal);
        for (const auto& missing : missingConnections)
            warnings.push_back("warning: " + missing);
        m_delegate->applicationDidFinishLaunching(*this);
    } catch (const InterfaceError& error) {
        return std::string(error.what());
    } catch (const std::exception& error) {
        return "unexpected error: " + std::string(error.what());
    }
    for (const auto& warning : warnings)
        std::fprintf(stderr, "sweepgraph: %s\n", warning.c_str());
    std::fflush(stderr);
    m_screen->launchFinished();
    releaseLaunchMemory();
    m_launched = true;
    return std::nullopt;
}

const Bindings<Application>& Application::bindings()
{
    static const Bindings<Application> table {{outlet("delegate", &Application::m_delegate)}, {}};
    return table;
}

void Application::setStatusBarHiddenWithAnimation(bool hidden, StatusBarAnimation)
{
    m_screen->setStatusStripHidden(hidden);
}

void Application::beginAnimations() { m_animator->begin(); }

void Application::setAnimationDuration(double seconds) { m_animator->setDuration(seconds); }

void Application::commitAnimations() { m_animator->commit(); }

void Application::postScreenChangedNotification() { m_screen->moveFocusToFrontmostScreen(); }

void Application::makeKeyAndVisible(Window& window)
{
    m_keyWindow = &window;
    m_screen->showWindow(window);
}

} // namespace platform
