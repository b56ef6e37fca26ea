// The application on a screen in memory: the launch's steps in order as the screen sees them,
// where a failing launch stops, and what the application's own calls ask of the screen.

#include "MemoryScreen.h"

#include "platform/ClassRegistry.h"
#include "platform/RunLoop.h"
#include "platform/core/Dispatch.h"

#include "Probe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

namespace {

using Log = std::vector<std::string>;

// A resource folder of the test's own, removed with it.
class Folder {
public:
    Folder()
    {
        std::random_device random;
        // Two random numbers in the name keep test programs that run at the same time out of each
        // other's folders.
        m_path = std::filesystem::temp_directory_path()
            / ("sweepgraph-screenhost-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(m_path);
    }
    ~Folder()
    {
        std::error_code ignored;
        // With an error code given, a failed removal is not thrown, which matters in a destructor:
        // an exception leaving it would end the program.
        std::filesystem::remove_all(m_path, ignored);
    }
    std::string path() const { return m_path.string(); }
    std::string file(const std::string& name) const { return (m_path / name).string(); }
    void write(const std::string& name, const std::string& contents) const
    {
        // The stream is a temporary, closed at the end of this statement, so the contents are in
        // the file before the next step reads it. An existing file is replaced.
        std::ofstream(m_path / name, std::ios::binary) << contents;
    }

private:
    std::filesystem::path m_path;
};

// Reads what the screen has been asked by the time launching has finished, and shows the status
// strip, as the program's delegate does.
class Delegate : public platform::Object, public platform::ApplicationDelegate {
public:
    void applicationDidFinishLaunching(platform::Application& application) override
    {
        // A copy of the log as it stands now. The call below adds to the screen's log but not to
        // this copy, which lets a test tell what came before the delegate from what came after.
        // The cast relies on the application having been made with a memory::Screen.
        seen = static_cast<memory::Screen&>(application.screenHost()).log;
        application.setStatusBarHiddenWithAnimation(false, platform::StatusBarAnimation::None);
    }
    Log seen;
};

class ScreenHost : public ::testing::Test {
protected:
    // The registry starts empty, so the class name "Delegate" in a test's interface file can be
    // resolved only through this entry.
    ScreenHost() { classes.add<Delegate>("Delegate"); }

    std::unique_ptr<platform::RunLoop> runLoop = platform::RunLoop::manual();
    platform::ClassRegistry classes = platform::ClassRegistry::empty();
    Folder resources;
};

TEST_F(ScreenHost, ALaunchThatFailsStopsWhereItFailsAndSaysWhy)
{
    const std::string settings = "[Application]\nMainInterfaceFile=Main\nLaunchPicture=Launch.png\n";
    struct Case {
        const char* name;
        std::string settings; // none written when empty
        const char* picture; // none written when null
        std::string error;
        Log log;
    };
    const std::string picture = resources.file("Launch.png");
    // The cases follow the launch from step to step, each failing later than those before it:
    // settings file, launch picture, then the interface file, which is looked for after the status
    // strip is set and the picture shown. The expected log grows accordingly.
    const Case cases[] = {
        {"no settings file", "", "picture", "settings file '" + resources.file("settings.ini") + "' does not exist",
            {}},
        {"no launch picture", settings, nullptr,
            "launch picture '" + picture + "' is missing or not a picture", {"load picture " + picture}},
        {"a launch picture that is none", settings, "no picture",
            "launch picture '" + picture + "' is missing or not a picture", {"load picture " + picture}},
        {"no main interface file, the status strip hidden", settings + "StatusBarHidden=true\n", "picture",
            "interface file '" + resources.file("Main.ui") + "' is missing or cannot be read",
            {"load picture " + picture, "hide status strip", "show picture"}},
        {"no main interface file, the status strip shown", settings + "StatusBarHidden=false\n", "picture",
            "interface file '" + resources.file("Main.ui") + "' is missing or cannot be read",
            {"load picture " + picture, "show status strip", "show picture"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is shared by the cases, so what the last one wrote has to go first. Removing
        // a file that is not there is no error.
        std::filesystem::remove(resources.file("settings.ini"));
        std::filesystem::remove(resources.file("Launch.png"));
        if (!c.settings.empty())
            resources.write("settings.ini", c.settings);
        if (c.picture)
            resources.write("Launch.png", c.picture);
        memory::App app(*runLoop, classes, resources.path());

        // launch gives back the error text, or no value when it succeeds, so comparing with a
        // string also fails for a launch that went through.
        EXPECT_EQ(app.application.launch(), c.error);
        EXPECT_EQ(app.screen->log, c.log) << "nothing after the failing step";
        EXPECT_FALSE(platform::Probe::isLaunched(app.application));
    }
}

TEST_F(ScreenHost, TheLaunchShowsThePictureUntilTheDelegateHasFinishedThenHandsTheScreenOver)
{
    resources.write("settings.ini", "[Application]\nMainInterfaceFile=Main\nLaunchPicture=Launch.png\n");
    resources.write("Launch.png", "picture");
    // The owner's outlet names the object "appDelegate", whose class is the registered Delegate;
    // this is how the application comes by its delegate.
    resources.write("Main.ui",
        "<ui version=\"4.0\"><widget class=\"QWidget\" name=\"objects\">"
        "<widget class=\"FileOwner\" name=\"owner\">"
        "<property name=\"outlets\" stdset=\"0\"><string>delegate=appDelegate</string></property>"
        "</widget><widget class=\"Delegate\" name=\"appDelegate\"/></widget></ui>");
    memory::App app(*runLoop, classes, resources.path());

    ASSERT_EQ(app.application.launch(), std::nullopt);

    const std::string picture = "load picture " + resources.file("Launch.png");
    auto* delegate = dynamic_cast<Delegate*>(app.application.delegate());
    ASSERT_NE(delegate, nullptr);
    // "launch finished" is not in the copy, so the delegate was called while the launch picture
    // was still up. The full log below has the delegate's own request ahead of it.
    EXPECT_EQ(delegate->seen, (Log {picture, "hide status strip", "show picture"}))
        << "the status strip as the settings say (hidden unless they say otherwise), then the picture";
    EXPECT_EQ(app.screen->log, (Log {picture, "hide status strip", "show picture", "show status strip", "launch finished"}));
    EXPECT_TRUE(platform::Probe::isLaunched(app.application));
}

TEST_F(ScreenHost, TheApplicationsCallsReachItsScreen)
{
    // Held by pointer so that it can be destroyed in the middle of the test. It is never launched:
    // the calls below work on the screen without that.
    auto app = std::make_unique<memory::App>(*runLoop, classes, resources.path());
    memory::Screen& screen = *app->screen;
    memory::View window {platform::Rect {0.0f, 0.0f, 320.0f, 480.0f}};

    app->application.setStatusBarHiddenWithAnimation(true, platform::StatusBarAnimation::None);
    app->application.setStatusBarHiddenWithAnimation(false, platform::StatusBarAnimation::None);
    // The exception does not leave dispatch, so the test goes on, and its message turns up in the
    // screen's log after "error: ".
    platform::dispatch("a test's event", [] { throw std::runtime_error("the test's own fault"); });
    screen.root = &window;
    window.addSubview(std::make_unique<memory::View>(window.frame(), true));
    app->application.postScreenChangedNotification();

    // Two status strip requests and one error. The screen change is recorded in fronts and not in
    // the log, and the exact size also guards the indexing below.
    ASSERT_EQ(screen.log.size(), 3u);
    EXPECT_EQ(screen.log[0], "hide status strip");
    EXPECT_EQ(screen.log[1], "show status strip");
    EXPECT_NE(screen.log[2].find("the test's own fault"), std::string::npos) << screen.log[2];
    EXPECT_EQ(screen.log[2].rfind("error: ", 0), 0u);
    EXPECT_EQ(screen.fronts, std::vector<const platform::View*> {window.subviews().back()});


    // With the application gone, a fault is reported as before it came, not to its screen.
    app.reset();
    // There is no log left to look at, so what this checks is that the exception still stays
    // inside dispatch.
    platform::dispatch("after the application", [] { throw std::runtime_error("no screen now"); });
}

} // namespace
