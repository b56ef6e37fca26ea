#include "platform/Application.h"

#include "platform/ClassRegistry.h"
#include "platform/RunLoop.h"
#include "platform/ViewController.h"
#include "platform/Window.h"
#include "platform/core/Animator.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Files.h"
#include "platform/core/InterfaceFile.h"
#include "platform/core/Launch.h"
#include "platform/core/SettingsFile.h"
#include "platform/core/WaveFile.h"
#include "platform/web/Dom.h"
#include "platform/web/FetchedSound.h"
#include "platform/web/LaunchFailure.h"
#include "platform/web/Screen.h"

#include <emscripten/val.h>

#include <clocale>
#include <cstdio>

namespace platform {
namespace {

using emscripten::val;

// Where the page's file system holds the resources (preloaded with the program).
constexpr const char* resourceFolder = "/resources";

// The picture's type by its first bytes, for the kinds a browser shows; empty for what is none.
std::string pictureType(const std::string& bytes)
{
    if (bytes.rfind("\x89PNG\r\n\x1a\n", 0) == 0)
        return "image/png";
    if (bytes.rfind("\xff\xd8\xff", 0) == 0)
        return "image/jpeg";
    if (bytes.rfind("GIF87a", 0) == 0 || bytes.rfind("GIF89a", 0) == 0)
        return "image/gif";
    return {};
}

// The picture's bytes as an address the page can show.
std::string pictureURL(const std::string& bytes, const std::string& type)
{
    const val data = val(
        emscripten::typed_memory_view(bytes.size(), reinterpret_cast<const unsigned char*>(bytes.data())));
    // Copied out of the program's memory into the blob.
    const val copy = val::global("Uint8Array").new_(data);
    val parts = val::array();
    parts.call<void>("push", copy);
    val options = val::object();
    options.set("type", type);
    const val blob = val::global("Blob").new_(parts, options);
    return val::global("URL").call<std::string>("createObjectURL", blob);
}

} // namespace

Application::Application(RunLoop& runLoop, const ClassRegistry& classes, std::string resourcePath)
    : m_runLoop(runLoop)
    , m_classes(classes)
    , m_resourcePath(std::move(resourcePath))
    , m_animator(std::make_unique<Animator>(runLoop))
    , m_screen(std::make_unique<Screen>(*this))
{
    setApplication(this);
    m_previousErrorHandler = setUnexpectedErrorHandler(
        [this](const std::string& message) { m_screen->showErrorMessage(message); });
}

Application::~Application()
{
    setUnexpectedErrorHandler(std::move(m_previousErrorHandler));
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
        // A fetched sound is checked when it is first played, and said then if it cannot be.
        std::vector<std::string> packedSounds;
        for (const auto& name : m_classes.sounds())
            if (fetchedSoundURL(pathIn(m_resourcePath, name)).empty())
                packedSounds.push_back(name);
        warnings = soundWarnings(m_resourcePath, packedSounds);
        std::vector<std::string> missingConnections = checkScreens(*this, m_classes);
        const std::string picturePath = pathIn(m_resourcePath, settings.launchPicture);
        const auto picture = readWholeFile(picturePath);
        const std::string type = picture ? pictureType(*picture) : std::string();
        if (type.empty())
            throw InterfaceError("launch picture '" + picturePath + "' is missing or not a picture");

        m_screen->setStatusStripHidden(settings.statusBarInitiallyHidden);
        // The page draws only once the launch has returned: the picture shows then, over the main
        // screen, for as long as the launch's pause holds the page.
        m_screen->showLaunchPicture(pictureURL(*picture, type));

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
    m_screen->hideLaunchPicture();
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

// The keyboard focus, and with it a screen reader, moves into the screen in front.
void Application::postScreenChangedNotification() { m_screen->focusKeeper().moveFocusToFrontmostScreen(); }

void Application::makeKeyAndVisible(Window& window)
{
    m_keyWindow = &window;
    m_screen->setWindow(window);
}

int applicationMain(int, char**, const ClassRegistry& classes)
{
    std::setlocale(LC_NUMERIC, "C");
    // The page lives on after main returns, and so do the run loop and the application: nothing
    // blocks, the browser's event loop delivers what comes. They are let go with the page.
    static std::unique_ptr<RunLoop> runLoop = RunLoop::realTime();
    static std::unique_ptr<Application> application;
    // main's registry goes when main returns; the screens opened later make their objects from
    // this copy.
    static std::unique_ptr<ClassRegistry> kept;
    kept = std::make_unique<ClassRegistry>(classes);
    application = std::make_unique<Application>(*runLoop, *kept, resourceFolder);
    if (auto error = application->launch()) {
        application.reset(); // its window, with the launch picture, goes before the message comes
        reportLaunchFailure("sweepgraph: cannot start: " + *error);
        return 1;
    }
    return 0;
}

} // namespace platform
