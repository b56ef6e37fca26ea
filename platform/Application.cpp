#include "Application.h"

#include "Accessibility.h"
#include "Animator.h"
#include "InterfaceFile.h"
#include "RunLoop.h"
#include "Screen_p.h"
#include "Window.h"

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPixmap>
#include <QSettings>
#include <QWindow>

#include <clocale>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <cstdio>

namespace platform {
namespace {

struct Settings {
    std::string mainInterfaceFile;
    std::string launchPicture;
    bool statusBarInitiallyHidden = true;
};

// The application's settings file, in the resource directory.
constexpr const char* settingsFileName = "settings.ini";

Settings readSettings(const std::string& resourcePath)
{
    const QString path = QDir(QString::fromStdString(resourcePath)).filePath(settingsFileName);
    const std::string shown = path.toStdString();
    if (!QFileInfo(path).isFile())
        throw InterfaceError("settings file '" + shown + "' does not exist");
    QSettings file(path, QSettings::IniFormat);
    if (file.status() != QSettings::NoError)
        throw InterfaceError("settings file '" + shown + "' is malformed");

    Settings settings;
    settings.mainInterfaceFile = file.value("Application/MainInterfaceFile").toString().toStdString();
    settings.launchPicture = file.value("Application/LaunchPicture").toString().toStdString();
    settings.statusBarInitiallyHidden = file.value("Application/StatusBarHidden", true).toBool();
    if (settings.mainInterfaceFile.empty())
        throw InterfaceError(
            "settings file '" + shown + "' names no main interface file (Application/MainInterfaceFile)");
    if (settings.mainInterfaceFile.find_first_of("/\\") != std::string::npos
        || settings.mainInterfaceFile.find("..") != std::string::npos)
        throw InterfaceError("settings file '" + shown + "' names the main interface file '"
            + settings.mainInterfaceFile + "', which is not a plain file name");
    if (settings.launchPicture.empty())
        throw InterfaceError(
            "settings file '" + shown + "' names no launch picture (Application/LaunchPicture)");
    return settings;
}

// Lets the launch picture reach the display before the launch holds the main thread still.
void flushToDisplay(QWidget* widget)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (widget->windowHandle() && widget->windowHandle()->isExposed())
            break;
    }
    widget->repaint();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

Application::Application(RunLoop& runLoop, const ClassRegistry& classes, std::string resourcePath)
    : m_runLoop(runLoop)
    , m_classes(classes)
    , m_resourcePath(std::move(resourcePath))
    , m_animator(std::make_unique<Animator>(runLoop))
    , m_screen(std::make_unique<Screen>(*this))
{
    m_application = this;
}

Application::~Application()
{
    // The objects of the main interface file go before the screen that shows them, once the
    // screen has let go of the window.
    m_screen->releaseWindow();
    m_keyWindow = nullptr;
    m_mainInterface.reset();
    m_screen.reset();
}

std::optional<std::string> Application::launch()
{
    try {
        const Settings settings = readSettings(m_resourcePath);
        const QString picturePath = QDir(QString::fromStdString(m_resourcePath))
                                        .filePath(QString::fromStdString(settings.launchPicture));
        QPixmap picture;
        if (!picture.load(picturePath))
            throw InterfaceError(
                "launch picture '" + picturePath.toStdString() + "' is missing or not a picture");

        m_screen->setStatusStripHidden(settings.statusBarInitiallyHidden);
        m_screen->showLaunchPicture(picture);
        m_screen->show();
        flushToDisplay(m_screen->widget());

        m_mainInterface = InterfaceFile::load(*this, settings.mainInterfaceFile, *this);
        m_delegate->applicationDidFinishLaunching(*this);
    } catch (const InterfaceError& error) {
        return std::string(error.what());
    }
    m_screen->hideLaunchPicture();
#ifdef __GLIBC__
    // The launch picture and the parsed interface files are freed by now: hand the heap's free
    // top back to the system instead of holding it resident for the rest of the run.
    malloc_trim(0);
#endif
    m_launched = true;
    m_launchCompletedAt = m_runLoop.now();
    if (QWidget* w = m_screen->widget()) {
        // The window itself holds the keyboard focus at first: Tab leads to the first control,
        // and no text cursor blinks (and wakes the program) before anyone types.
        w->setFocusPolicy(Qt::ClickFocus);
        w->setFocus(Qt::OtherFocusReason);
        w->activateWindow();
    }
    return std::nullopt;
}

bool Application::setOutlet(std::string_view name, Object* value)
{
    if (name != "delegate")
        return false;
    auto* delegate = dynamic_cast<ApplicationDelegate*>(value);
    if (value && !delegate)
        return false;
    m_delegate = delegate;
    m_delegateObject = value;
    return true;
}

std::vector<std::string> Application::unconnectedOutlets() const
{
    if (m_delegate)
        return {};
    return {"delegate"};
}

bool Application::isStatusBarHidden() const { return m_screen->isStatusStripHidden(); }

void Application::setStatusBarHiddenWithAnimation(bool hidden, StatusBarAnimation)
{
    m_screen->setStatusStripHidden(hidden);
}

void Application::beginAnimations() { m_animator->begin(); }

void Application::setAnimationDuration(double seconds) { m_animator->setDuration(seconds); }

void Application::commitAnimations() { m_animator->commit(); }

void Application::postScreenChangedNotification()
{
    ++m_screenChangedCount;
    m_screen->moveFocusToFrontmostScreen();
}

void Application::makeKeyAndVisible(Window& window)
{
    m_keyWindow = &window;
    m_screen->setWindow(window);
    m_screen->show();
}

namespace {

std::string findResourcePath(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--resources")
            return argv[i + 1];
    if (const char* fromEnvironment = std::getenv("SWEEPGRAPH_RESOURCES");
        fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    const QDir appDir(QCoreApplication::applicationDirPath());
    for (const QString& candidate :
        {QStringLiteral("resources"), QStringLiteral("../share/sweepgraph/resources")}) {
        if (QFileInfo(appDir.filePath(candidate)).isDir())
            return QDir::cleanPath(appDir.filePath(candidate)).toStdString();
    }
    return appDir.filePath(QStringLiteral("resources")).toStdString();
}

} // namespace

int applicationMain(int argc, char** argv, const ClassRegistry& classes)
{
    QApplication qtApplication(argc, argv);
    installAccessibility();
    // Qt takes the user's locale for the C library; numbers are read and written with "."
    std::setlocale(LC_NUMERIC, "C");
    QCoreApplication::setApplicationName(QStringLiteral("Sweepgraph"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Sweepgraph"));

    auto runLoop = RunLoop::realTime();
    Application application(*runLoop, classes, findResourcePath(argc, argv));
    if (auto error = application.launch()) {
        std::fprintf(stderr, "sweepgraph: cannot start: %s\n", error->c_str());
        return 1;
    }
    return qtApplication.exec();
}

} // namespace platform
