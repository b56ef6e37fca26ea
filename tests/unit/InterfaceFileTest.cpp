/*
 * Checks that the application launches from its shipped resources and that, when a resource is
 * damaged, the launch is refused with a message pointing at the fault. The two table-driven tests
 * share one path: a row edits a new scratch copy of the resources, an application launches on that
 * copy, and the error it returns is compared with what the row expects. The first table asks only
 * that certain words occur in the message, while the second compares the whole text and also holds
 * rows that must launch. The remaining tests cover the untouched resources and the built program
 * run as its own process. Many edits replace exact text of the shipped files, so rewording or
 * reindenting those files can mean changing rows here.
 */
#include "AppFixture.h"
#include "Probe.h"
#include "ResourceEdits.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

const std::string settingsFile = "settings.ini";
const std::string controllerFile = "ViewController.ui";

// One way to damage the resources, with the words the refusal must contain. The edit is a
// function, so a row can delete a file, overwrite it or replace a piece of its text, and the test
// runs them alike.
struct BrokenResources {
    const char* name;
    // Spoils the scratch copy; returns a failure when the shipped file lacks what it edits.
    std::function<::testing::AssertionResult(const ScratchResources&)> spoil;
    // What the message must name.
    std::vector<std::string> named;
};

::testing::AssertionResult removed(const ScratchResources& scratch, const std::string& name)
{
    // Reports success so that deleting a file has the same result type as replaceInResource, which
    // can fail; the rows' functions need that one type.
    scratch.remove(name);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult written(
    const ScratchResources& scratch, const std::string& name, const std::string& contents)
{
    scratch.write(name, contents);
    return ::testing::AssertionSuccess();
}

// Builds the table for LaunchNamesTheFileOrOutletAtFault. The lambdas capture nothing, since the
// file names they use are at namespace scope, so the rows stay valid after this function returns.
std::vector<BrokenResources> brokenResources()
{
    // Each row should leave a single fault, or the message may name something else. The binary
    // settings row gives its length, 6, because the text holds a zero byte: five characters and
    // the zero. Built from the bare literal, the string would end before that byte and the file
    // would not be binary.
    return {
        {"settings file missing", [](auto& s) { return removed(s, settingsFile); }, {"settings.ini"}},
        {"no main interface file in the settings",
            [](auto& s) { return written(s, settingsFile, "[Application]\nLaunchPicture=Default.png\n"); },
            {"settings.ini", "MainInterfaceFile"}},
        {"main interface file outside the resources",
            [](auto& s) {
                // The setting keeps the name of a real file and gains only the step out of the
                // directory, and the message must quote the value as it was written.
                return replaceInResource(
                    s, settingsFile, "MainInterfaceFile=MainWindow", "MainInterfaceFile=../MainWindow");
            },
            {"settings.ini", "../MainWindow"}},
        {"no launch picture in the settings",
            [](auto& s) { return replaceInResource(s, settingsFile, "LaunchPicture=Default.png\n", ""); },
            {"settings.ini", "LaunchPicture"}},
        {"launch picture missing", [](auto& s) { return removed(s, "Default.png"); }, {"Default.png"}},
        {"launch picture not a picture", [](auto& s) { return written(s, "Default.png", "not a picture"); },
            {"Default.png"}},
        {"main interface file missing", [](auto& s) { return removed(s, "MainWindow.ui"); },
            {"MainWindow.ui"}},
        {"controller's interface file missing", [](auto& s) { return removed(s, controllerFile); },
            {controllerFile}},
        {"malformed XML in the controller's file",
            [](auto& s) {
                // Only the closing bracket of the tag is dropped, so the rest of the file is
                // intact and the XML parser is what has to object.
                return replaceInResource(s, controllerFile, "<widget class=\"Slider\" name=\"slider\">",
                    "<widget class=\"Slider\" name=\"slider\"");
            },
            {controllerFile}},
        // The delegate's own connections and the delegate itself: without them nothing could be
        // shown. Every other connection left out only says so (MissingConnectionsTest.cpp).
        {"delegate's window left unconnected",
            [](auto& s) { return replaceInResource(s, "MainWindow.ui", "window=window; ", ""); },
            {"MainWindow.ui", "'window'"}},
        {"delegate's controller left unconnected",
            [](auto& s) {
                // The separator goes with the entry, here the one before it and in the row above
                // the one after it, so the remaining list of connections is still well formed.
                return replaceInResource(s, "MainWindow.ui", "; viewController=viewController", "");
            },
            {"MainWindow.ui", "'viewController'"}},
        {"application's delegate not connected",
            [](auto& s) {
                // Empties the whole connection string, so the file still parses and only the
                // application's delegate is left unset.
                return replaceInResource(
                    s, "MainWindow.ui", "<string>delegate=appDelegate</string>", "<string></string>");
            },
            {"MainWindow.ui", "'delegate'"}},
        {"outlet naming an object the file lacks",
            [](auto& s) { return replaceInResource(s, controllerFile, "slider=slider;", "slider=slidr;"); },
            {controllerFile, "'slidr'"}},
        {"unknown class",
            [](auto& s) {
                // The object keeps its name 'slider', so the outlet that refers to it still has a
                // match and the class is the only thing wrong.
                return replaceInResource(s, controllerFile, "<widget class=\"Slider\" name=\"slider\">",
                    "<widget class=\"Slyder\" name=\"slider\">");
            },
            {controllerFile, "Slyder"}},
        {"info screen's file missing", [](auto& s) { return removed(s, "info.ui"); }, {"info.ui"}},
        {"info screen's file broken",
            [](auto& s) {
                return replaceInResource(s, "info.ui", "<string>back:</string>", "<string>bak:</string>");
            },
            {"info.ui", "bak:"}},
        {"info screen's file not XML", [](auto& s) { return written(s, "info.ui", "\x89PNG\r\n"); },
            {"info.ui"}},
        {"settings line that is no setting",
            [](auto& s) { return replaceInResource(s, settingsFile, "LaunchPicture=", "LaunchPicture "); },
            {"settings.ini", "line"}},
        {"settings file binary", [](auto& s) { return written(s, settingsFile, std::string("[Appl\0", 6)); },
            {"settings.ini"}},
        {"status bar setting neither true nor false",
            [](auto& s) {
                return replaceInResource(s, settingsFile, "StatusBarHidden=true", "StatusBarHidden=maybe");
            },
            {"settings.ini", "maybe"}},
        {"action the target lacks",
            [](auto& s) {
                // Renames the action where it is connected, not in the target, so the message must
                // quote the name that could not be matched.
                return replaceInResource(s, controllerFile, "<string>textFieldChanged:</string>",
                    "<string>textFieldEdited:</string>");
            },
            {controllerFile, "textFieldEdited:"}},
    };
}

TEST(InterfaceFiles, LaunchNamesTheFileOrOutletAtFault)
{
    for (const auto& row : brokenResources()) {
        SCOPED_TRACE(row.name);
        // Made anew for each row, so one row's damage does not carry over into the next.
        ScratchResources scratch;
        // A failed edit ends the whole test, not just this row: launching an unspoiled copy would
        // say nothing about the fault.
        ASSERT_TRUE(row.spoil(scratch));
        auto runLoop = platform::RunLoop::manual();
        const platform::ClassRegistry classes = applicationClasses();
        // Held by pointer so that it can be destroyed at a chosen point below. The run loop and
        // the class registry are declared first and therefore outlive it.
        auto app = std::make_unique<platform::Application>(*runLoop, classes, scratch.path());

        const auto error = app->launch();

        // Must stop here when there is no error, because the loop below reads the message.
        ASSERT_TRUE(error.has_value());
        for (const auto& part : row.named)
            EXPECT_NE(error->find(part), std::string::npos) << "message: " << *error;
        EXPECT_FALSE(platform::Probe::isLaunched(*app));
        app.reset(); // and tearing down what was made so far is safe
    }
}

// Values a view cannot work with stop the launch, and the one message names the file, the view
// and the value; values at the limits still launch. Each row edits one value of a shipped file.
TEST(InterfaceFiles, LaunchRefusesValuesNoViewCanWorkWith)
{
    // The rectangles, like the slider properties below, must match the shipped files character for
    // character, or the edit finds nothing to replace and the row fails.
    const std::string windowRect = "<width>320</width><height>480</height>";
    const std::string graphRect = "<x>20</x><y>36</y><width>280</width><height>200</height>";
    // Stops before the closing property tag. Rows that edit one value leave that tag in place,
    // while rows that edit minimum and maximum together spell out the tag and the line break
    // between them.
    const std::string minimum = "<property name=\"minimumValue\" stdset=\"0\"><string>-2</string>";
    const std::string maximum = "<property name=\"maximumValue\" stdset=\"0\"><string>2</string>";
    const std::string initial = "<property name=\"initialValue\" stdset=\"0\"><string>1</string>";
    // Takes the whole value element, not just its text, so a row can also change the kind of
    // element, such as double, number or bool.
    const auto minimumAs
        = [&](const std::string& v) { return "<property name=\"minimumValue\" stdset=\"0\">" + v; };
    const auto maximumAs
        = [&](const std::string& v) { return "<property name=\"maximumValue\" stdset=\"0\">" + v; };
    // Both ends are allowed: the rows refuse a width of 10001 and of 0, and launch with a width of
    // 10000 and a height of 1.
    const std::string sizes = "; a view's width and height are from 1 to 10000 points";
    // The row at the limits launches at -10000, 10000, while the row far beyond them has a y of
    // -10001, one point too low.
    const std::string places = "; a view's x and y are from -10000 to 10000 points";
    // Two rows lean on less visible rules. Removing the maximum and setting the minimum to 1 meets
    // the default maximum of 1, and equal ends are refused. The value 1e39 fits a double but
    // exceeds the largest float, about 3.4e38, so it is reported as too large and not as no
    // number.
    const struct {
        const char* name;
        std::string file, from, to;
        std::string said; // the fault after "interface file '<file>': ", or empty when it launches
    } rows[] = {
        {"a window of no size", "MainWindow.ui", windowRect, "<width>0</width><height>0</height>",
            "view 'window' has the size 0 × 0" + sizes},
        {"a window of negative width", "MainWindow.ui", windowRect, "<width>-320</width><height>480</height>",
            "view 'window' has the size -320 × 480" + sizes},
        {"a graph of 100,000,000 points square", controllerFile, graphRect,
            "<x>20</x><y>36</y><width>100000000</width><height>100000000</height>",
            "view 'graphingView' has the size 100000000 × 100000000" + sizes},
        {"a graph one point past the largest", controllerFile, graphRect,
            "<x>20</x><y>36</y><width>10001</width><height>200</height>",
            "view 'graphingView' has the size 10001 × 200" + sizes},
        {"a graph far beyond any screen", controllerFile, graphRect,
            "<x>2147483647</x><y>-10001</y><width>280</width><height>200</height>",
            "view 'graphingView' lies at 2147483647, -10001" + places},
        {"a graph at the limits", controllerFile, graphRect,
            "<x>-10000</x><y>10000</y><width>10000</width><height>1</height>", ""},
        {"a slider's range the wrong way round", controllerFile, minimum + "</property>\n    " + maximum,
            minimumAs("<string>2</string>") + "</property>\n    " + maximumAs("<string>-2</string>"),
            "slider 'slider' has the minimumValue 2, not below its maximumValue -2"},
        {"a slider's range of one value", controllerFile, minimum, minimumAs("<double>2</double>"),
            "slider 'slider' has the minimumValue 2, not below its maximumValue 2"},
        {"a slider's minimum not below the maximum it has when none is given", controllerFile,
            minimum + "</property>\n    " + maximum + "</property>\n",
            minimumAs("<string>1</string>") + "</property>\n",
            "slider 'slider' has the minimumValue 1, not below its maximumValue 1 (the default)"},
        {"a slider's minimum that is no number", controllerFile, minimum, minimumAs("<string>abc</string>"),
            "the minimumValue 'abc' of slider 'slider' is not a number"},
        {"a slider's maximum followed by letters", controllerFile, maximum, maximumAs("<string>2x</string>"),
            "the maximumValue '2x' of slider 'slider' is not a number"},
        {"a slider's maximum that is empty", controllerFile, maximum, maximumAs("<string></string>"),
            "the maximumValue '' of slider 'slider' is not a number"},
        {"a slider's maximum that is a switch", controllerFile, maximum, maximumAs("<bool>true</bool>"),
            "the maximumValue 'true' of slider 'slider' is not a number"},
        {"a slider's maximum too large for a number", controllerFile, maximum,
            maximumAs("<string>1e39</string>"), "the maximumValue '1e39' of slider 'slider' is too large"},
        {"a slider's start that is no number", controllerFile, initial,
            "<property name=\"initialValue\" stdset=\"0\"><string>one</string>",
            "the initialValue 'one' of slider 'slider' is not a number"},
        {"two faults at once, each named", controllerFile, minimum + "</property>\n    " + maximum,
            minimumAs("<string>-</string>") + "</property>\n    " + maximumAs("<string>two</string>"),
            "the minimumValue '-' of slider 'slider' is not a number; the maximumValue 'two' of slider "
            "'slider' "
            "is not a number"},
        {"numbers in other writings", controllerFile, minimum + "</property>\n    " + maximum,
            minimumAs("<string> -2.5e0 </string>") + "</property>\n    " + maximumAs("<number>3</number>"),
            ""},
        {"a start outside the range, which the slider brings inside", controllerFile, initial,
            "<property name=\"initialValue\" stdset=\"0\"><double>7.5</double>", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ScratchResources scratch;
        ASSERT_TRUE(replaceInResource(scratch, row.file, row.from, row.to));
        auto runLoop = platform::RunLoop::manual();
        const platform::ClassRegistry classes = applicationClasses();
        auto app = std::make_unique<platform::Application>(*runLoop, classes, scratch.path());

        const auto error = app->launch();

        // The message is streamed only when the expectation fails, which is when there is an error
        // to read.
        if (row.said.empty()) {
            EXPECT_FALSE(error.has_value()) << *error;
            continue;
        }
        // Records the failure and moves on, so one row that launches wrongly does not hide the
        // results of the later rows.
        if (!error) {
            ADD_FAILURE() << "launched";
            continue;
        }
        // Compares the full text, so a second fault, a changed separator or a different path in
        // the message fails the row.
        EXPECT_EQ(*error, "interface file '" + scratch.file(row.file).string() + "': " + row.said);
        EXPECT_FALSE(platform::Probe::isLaunched(*app));
    }
}

// The baseline for the tables above: with the resources unedited there is no error, so a refusal
// there comes from the row's edit.
TEST(InterfaceFiles, ShippedResourcesLaunch)
{
    auto runLoop = platform::RunLoop::manual();
    const platform::ClassRegistry classes = applicationClasses();
    platform::Application app(*runLoop, classes, resourceDirectory());
    const auto error = app.launch();
    EXPECT_FALSE(error.has_value()) << *error;
    EXPECT_TRUE(platform::Probe::isLaunched(app));
}

// The program itself: a launch that fails ends the process with status 1 and says why.
TEST(InterfaceFiles, ProgramExitsWithStatusOneNamingTheFile)
{
    // Looks for the program beside the resource directory. This relies on that path having no
    // trailing slash, since parent_path would then strip only the slash.
    const auto program = std::filesystem::path(resourceDirectory()).parent_path() / "sweepgraph";
    if (!std::filesystem::exists(program))
        GTEST_SKIP() << program << " is not built (ninja sweepgraph)";
    ScratchResources scratch;
    scratch.remove("MainWindow.ui");

    QProcess process;
    // Starts from the current environment because the one set on the process replaces the
    // inherited one entirely; the child would otherwise lose settings such as its search paths.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Lets Qt start on a machine without a display, so the exit status reflects the missing file
    // and not the lack of a screen.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(environment);
    process.start(
        QString::fromStdString(program.string()), {"--resources", QString::fromStdString(scratch.path())});
    // Waits at most 30 seconds. A program that cannot be started also ends the test here, before
    // an exit code that would mean nothing is read.
    ASSERT_TRUE(process.waitForFinished(30000)) << "the program did not end";

    // Checked apart from the code because the exit code is only meaningful when the process ended
    // by itself and did not crash.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    // Standard output is kept separate by default, so the message has to arrive on standard error
    // to be found.
    const std::string stderrText = process.readAllStandardError().toStdString();
    EXPECT_NE(stderrText.find(scratch.file("MainWindow.ui").string()), std::string::npos)
        << "stderr: " << stderrText;
}

} // namespace
