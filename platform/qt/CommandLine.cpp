#include "platform/qt/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace platform {
namespace {

constexpr int usageError = 2;

// The options that QGuiApplication and QApplication take for themselves, and whether each takes a
// value. They are accepted here and left in place for the application object.
struct QtOption {
    const char* name;
    bool takesValue;
};
constexpr QtOption qtOptions[] = {
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"qwindowicon", true},
    {"qwindowtitle", true},
    {"reverse", false},
    {"session", true},
    {"display", true},
    {"geometry", true},
    {"style", true},
    {"stylesheet", true},
    {"widgetcount", false},
};

void print(std::FILE* stream, const QString& text) { std::fputs(text.toLocal8Bit().constData(), stream); }

} // namespace

CommandLine parseCommandLine(int argc, char** argv)
{
    // A core application gives the parser the arguments and the program's name, and needs no
    // display; it is gone again before the GUI application is made.
    int coreArgc = argc;
    QCoreApplication core(coreArgc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Sweepgraph"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SWEEPGRAPH_VERSION));

    QCommandLineParser parser;
    // Qt's options are written with one dash ("-platform xcb").
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Plots f(x) = (C/x)*tan(x) for a constant C that you set with a slider\n"
                       "or a field, or that sweeps back and forth. Ctrl+Q quits."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption resources(QStringLiteral("resources"),
        QStringLiteral("Read the interface files, settings, launch picture and sound from <dir> "
                       "(default: $SWEEPGRAPH_RESOURCES, else next to the program, else "
                       "../share/sweepgraph relative to it)."),
        QStringLiteral("dir"));
    parser.addOption(resources);
    for (const QtOption& option : qtOptions) {
        QCommandLineOption passedOn(QString::fromLatin1(option.name), QStringLiteral("Qt's option"),
            option.takesValue ? QStringLiteral("value") : QString());
        passedOn.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(passedOn);
    }

    CommandLine result;
    QString error;
    if (!parser.parse(QCoreApplication::arguments()))
        error = parser.errorText();
    else if (!parser.positionalArguments().isEmpty())
        error = QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().constFirst());
    if (!error.isEmpty()) {
        print(stderr, QStringLiteral("sweepgraph: %1\n\n%2").arg(error, parser.helpText()));
        result.exitStatus = usageError;
    } else if (parser.isSet(QStringLiteral("help-all"))) {
        // Qt's parser lists its own options too, and ends the process.
        parser.process(QCoreApplication::arguments());
    } else if (parser.isSet(help)) {
        print(stdout, parser.helpText());
        result.exitStatus = 0;
    } else if (parser.isSet(version)) {
        print(stdout, QStringLiteral("Sweepgraph %1\n").arg(QStringLiteral(SWEEPGRAPH_VERSION)));
        result.exitStatus = 0;
    } else if (parser.isSet(resources)) {
        result.resourceDirectory = parser.value(resources).toStdString();
    }
    return result;
}

} // namespace platform
