// The process's application loop on the desktop: the display opened, the resource directory
// found, the terminating signals handled, and the application built, launched and run.

#include "platform/Application.h"

#include "platform/RunLoop.h"
#include "platform/core/DisplayFailure.h"
#include "platform/core/InterfaceError.h"
#include "platform/qt/Accessibility.h"
#include "platform/qt/CommandLine.h"
#include "platform/qt/Desktop.h"
#include "platform/qt/EndingSignal_p.h"
#include "platform/qt/LaunchFailure.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QSocketNotifier>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

// The resource directory: the one the command line names, else $SWEEPGRAPH_RESOURCES, else the
// first that exists of `resources` next to the program (the build folder) and
// `../share/sweepgraph` from it (the installed layout). Throws InterfaceError naming both places
// when neither exists.
std::string findResourcePath(const std::optional<std::string>& fromCommandLine)
{
    if (fromCommandLine)
        return *fromCommandLine;
    if (const char* fromEnvironment = std::getenv("SWEEPGRAPH_RESOURCES");
        fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    const QDir appDir(QCoreApplication::applicationDirPath());
    std::vector<std::string> lookedIn;
    for (const QString& candidate : {QStringLiteral("resources"), QStringLiteral("../share/sweepgraph")}) {
        const QString path = QDir::cleanPath(appDir.absoluteFilePath(candidate));
        if (QFileInfo(path).isDir())
            return path.toStdString();
        lookedIn.push_back(path.toStdString());
    }
    throw InterfaceError("no resource folder: neither '" + lookedIn[0] + "' nor '" + lookedIn[1]
        + "' exists (--resources DIR names another)");
}

// Qt ends the process with abort() when it cannot reach a display. While the application object
// is being built, its messages are held back; a fatal one becomes one line and exit status 1.
QtMessageHandler defaultMessageHandler = nullptr;
std::vector<std::pair<QtMsgType, std::string>>* heldMessages = nullptr;

// Whether Qt's Wayland platform plugin (qt6-wayland) is where Qt looks for platform plugins.
bool waylandPluginInstalled()
{
    QStringList folders {QLibraryInfo::path(QLibraryInfo::PluginsPath)};
    for (const QByteArray& folder : qgetenv("QT_PLUGIN_PATH").split(':'))
        if (!folder.isEmpty())
            folders.append(QString::fromLocal8Bit(folder));
    for (const QString& folder : folders)
        if (!QDir(folder + QStringLiteral("/platforms"))
                 .entryList({QStringLiteral("libqwayland*.so")}, QDir::Files)
                 .isEmpty())
            return true;
    return false;
}

void holdMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg) {
        DisplayAttempt attempt;
        attempt.platform = qgetenv("QT_QPA_PLATFORM").toStdString();
        attempt.x11Display = qgetenv("DISPLAY").toStdString();
        attempt.waylandDisplay = qgetenv("WAYLAND_DISPLAY").toStdString();
        attempt.waylandSupport = waylandPluginInstalled();
        std::fprintf(stderr, "%s\n", displayFailureMessage(attempt).c_str());
        std::fflush(stderr);
        std::_Exit(1);
    }
    heldMessages->emplace_back(type, message.toStdString());
}

// The Qt application object, which opens the display; one line and exit status 1 if it cannot.
std::unique_ptr<QApplication> openDisplay(int& argc, char** argv)
{
    std::vector<std::pair<QtMsgType, std::string>> held;
    heldMessages = &held;
    defaultMessageHandler = qInstallMessageHandler(holdMessage);
    auto qtApplication = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(defaultMessageHandler);
    heldMessages = nullptr;
    if (defaultMessageHandler)
        for (const auto& [type, message] : held)
            defaultMessageHandler(type, QMessageLogContext(), QString::fromStdString(message));
    return qtApplication;
}

// SIGINT and SIGTERM end the run through the event loop, so that everything is torn down (and
// the sound stopped) as on a normal quit. Before the main loop runs, they end the launch: the box
// that says why a launch failed closes (its own event loop sees the signal), the launch's pause
// is cut short, and a launch that succeeds returns at once.
int signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t signalCame = 0;

void onTerminatingSignal(int)
{
    signalCame = 1;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

std::unique_ptr<QSocketNotifier> quitOnTerminatingSignals()
{
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return nullptr;
    auto notifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(), [] {
        char drained[16];
        while (::read(signalPipe[0], drained, sizeof drained) > 0) { }
        QCoreApplication::quit();
        closeFailureMessageBox();
    });
    struct sigaction action { };
    action.sa_handler = onTerminatingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    return notifier;
}

} // namespace

bool endingSignalCame() { return signalCame != 0; }

int applicationMain(int argc, char** argv, const ClassRegistry& classes)
{
    const CommandLine commandLine = parseCommandLine(argc, argv);
    if (commandLine.exitStatus)
        return *commandLine.exitStatus;
    const auto qtApplication = openDisplay(argc, argv);
    const auto signalNotifier = quitOnTerminatingSignals();
    installAccessibility();
    // Qt takes the user's locale for the C library; numbers are read and written with "."
    std::setlocale(LC_NUMERIC, "C");
    QCoreApplication::setApplicationName(QStringLiteral("Sweepgraph"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Sweepgraph"));

    // Why the launch failed, on stderr, and in a message box where someone sees the display.
    const auto failed = [](const std::string& why) {
        return reportLaunchFailure(
            "sweepgraph: cannot start: " + why, displayShowsWindows() && !endingSignalCame());
    };
    auto runLoop = RunLoop::realTime();
    std::string resourcePath;
    try {
        resourcePath = findResourcePath(commandLine.resourceDirectory);
    } catch (const InterfaceError& error) {
        return failed(error.what());
    }
    identifyToDesktop(resourcePath);
    auto application = std::make_unique<Application>(*runLoop, classes, resourcePath);
    if (auto error = application->launch()) {
        application.reset(); // its window, with the launch picture, goes before the message comes
        return failed(*error);
    }
    if (endingSignalCame()) // a signal came while launching
        return 0;
    return qtApplication->exec();
}

} // namespace platform
