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
#include <cstdlib>
#include <cstring>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifdef __linux__
#include <sys/mman.h>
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

// The launch runs much code once (interface files, fonts, pictures) and frees what it built.
// Hand the heap's free top back to the system, and let go of the pages of program code and
// read-only data that the launch touched: they stay in the system's file cache, and whatever the
// program uses again comes back at its first use, without reading the disk. Only private
// mappings of files that are not writable and hold no page of their own are let go.
void releaseLaunchMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
#ifdef __linux__
    // SWEEPGRAPH_KEEP_LAUNCH_PAGES=1 keeps them, to measure what they hold.
    if (const char* keep = std::getenv("SWEEPGRAPH_KEEP_LAUNCH_PAGES"); keep && std::strcmp(keep, "1") == 0)
        return;
    struct Range {
        unsigned long start, end;
    };
    std::vector<Range> ranges;
    std::FILE* smaps = std::fopen("/proc/self/smaps", "re");
    if (!smaps)
        return;
    char line[4096];
    Range range {};
    bool releasable = false;
    auto close = [&] {
        if (releasable)
            ranges.push_back(range);
        releasable = false;
    };
    while (std::fgets(line, sizeof line, smaps)) {
        char perms[8] = {};
        unsigned long start = 0, end = 0, inode = 0;
        if (std::sscanf(line, "%lx-%lx %7s %*s %*s %lu", &start, &end, perms, &inode) == 4) {
            close();
            range = {start, end};
            releasable = perms[1] != 'w' && perms[3] == 'p' && inode != 0;
            continue;
        }
        unsigned long kb = 0;
        if ((std::sscanf(line, "Anonymous: %lu", &kb) == 1 || std::sscanf(line, "Private_Dirty: %lu", &kb) == 1
                || std::sscanf(line, "Shared_Dirty: %lu", &kb) == 1)
            && kb != 0)
            releasable = false;
    }
    close();
    std::fclose(smaps);
    for (const Range& r : ranges)
        ::madvise(reinterpret_cast<void*>(r.start), r.end - r.start, MADV_DONTNEED);
#endif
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
    releaseLaunchMemory();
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
