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

struct BrokenResources {
    const char* name;
    // Spoils the scratch copy; returns a failure when the shipped file lacks what it edits.
    std::function<::testing::AssertionResult(const ScratchResources&)> spoil;
    // What the message must name.
    std::vector<std::string> named;
};

::testing::AssertionResult removed(const ScratchResources& scratch, const std::string& name)
{
    scratch.remove(name);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult written(
    const ScratchResources& scratch, const std::string& name, const std::string& contents)
{
    scratch.write(name, contents);
    return ::testing::AssertionSuccess();
}

std::vector<BrokenResources> brokenResources()
{
    return {
        {"settings file missing", [](auto& s) { return removed(s, settingsFile); }, {"settings.ini"}},
        {"no main interface file in the settings",
            [](auto& s) { return written(s, settingsFile, "[Application]\nLaunchPicture=Default.png\n"); },
            {"settings.ini", "MainInterfaceFile"}},
        {"main interface file outside the resources",
            [](auto& s) {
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
                return replaceInResource(s, "MainWindow.ui", "; viewController=viewController", "");
            },
            {"MainWindow.ui", "'viewController'"}},
        {"application's delegate not connected",
            [](auto& s) {
                return replaceInResource(
                    s, "MainWindow.ui", "<string>delegate=appDelegate</string>", "<string></string>");
            },
            {"MainWindow.ui", "'delegate'"}},
        {"outlet naming an object the file lacks",
            [](auto& s) { return replaceInResource(s, controllerFile, "slider=slider;", "slider=slidr;"); },
            {controllerFile, "'slidr'"}},
        {"unknown class",
            [](auto& s) {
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
        ScratchResources scratch;
        ASSERT_TRUE(row.spoil(scratch));
        auto runLoop = platform::RunLoop::manual();
        const platform::ClassRegistry classes = applicationClasses();
        auto app = std::make_unique<platform::Application>(*runLoop, classes, scratch.path());

        const auto error = app->launch();

        ASSERT_TRUE(error.has_value());
        for (const auto& part : row.named)
            EXPECT_NE(error->find(part), std::string::npos) << "message: " << *error;
        EXPECT_FALSE(platform::Probe::isLaunched(*app));
        app.reset(); // and tearing down what was made so far is safe
    }
}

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
    const auto program = std::filesystem::path(resourceDirectory()).parent_path() / "sweepgraph";
    if (!std::filesystem::exists(program))
        GTEST_SKIP() << program << " is not built (ninja sweepgraph)";
    ScratchResources scratch;
    scratch.remove("MainWindow.ui");

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(environment);
    process.start(
        QString::fromStdString(program.string()), {"--resources", QString::fromStdString(scratch.path())});
    ASSERT_TRUE(process.waitForFinished(30000)) << "the program did not end";

    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    const std::string stderrText = process.readAllStandardError().toStdString();
    EXPECT_NE(stderrText.find(scratch.file("MainWindow.ui").string()), std::string::npos)
        << "stderr: " << stderrText;
}

} // namespace
