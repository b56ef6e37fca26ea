#include "AppFixture.h"
#include "Probe.h"
#include "ResourceEdits.h"

#include "platform/Window.h"
#include "platform/qt/Screen_p.h"

#include <QCoreApplication>
#include <QRect>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

// What the screen looked like when the delegate made the window key and visible.
struct KeyVisibleRecord {
    int calls = 0;
    // Run loop time of the latest call; -1 until the window is shown.
    double at = -1.0;
    bool statusBarHiddenAtAwake = false;
    bool statusBarShown = false;
    QRect statusStripPlace;
    size_t scheduled = 0; // calls waiting on the run loop, animation steps among them
    bool launchPictureShown = false;
    bool viewLoaded = false;
    bool viewInWindow = false;
    bool inputGuardUp = false;
    float graphConstant = 0.0f;
};

// The main window, recording what it finds when it is made key and visible.
class RecordingWindow : public platform::Window {
public:
    // A window reaches no application of its own: the test hands it the one it belongs to.
    RecordingWindow(KeyVisibleRecord& record, const std::unique_ptr<platform::Application>& app)
        : m_record(record)
        , m_app(app)
    {
    }

    void awakeFromNib() override
    {
        platform::Window::awakeFromNib();
        m_record.statusBarHiddenAtAwake = m_app->screen().isStatusStripHidden();
    }

    void makeKeyAndVisible() override
    {
        platform::Application& app = *m_app;
        ++m_record.calls;
        m_record.at = app.runLoop().now();
        m_record.statusBarShown
            = !app.screen().isStatusStripHidden() && app.screen().statusStrip()->isVisible();
        m_record.statusStripPlace = app.screen().statusStrip()->geometry();
        m_record.scheduled = app.runLoop().pendingCount();
        m_record.launchPictureShown = app.screen().isShowingLaunchPicture();
        ViewController* vc = dynamic_cast<AppDelegate&>(*app.delegate()).viewController;
        m_record.viewLoaded = platform::Probe::isViewLoaded(*vc);
        if (platform::Probe::isViewLoaded(*vc)) {
            m_record.viewInWindow = vc->view()->superview() == this;
            m_record.inputGuardUp = vc->shouldUpdateGraph;
            m_record.graphConstant = vc->graphingView->formulaConstant();
        }
        platform::Window::makeKeyAndVisible();
    }

private:
    KeyVisibleRecord& m_record;
    const std::unique_ptr<platform::Application>& m_app;
};

// The shipped resources, with the main window made a RecordingWindow that the file gives a
// subview of its own.
class Launch : public ::testing::Test, protected LaunchedApp {
protected:
    void SetUp() override
    {
        const std::string file = "MainWindow.ui";
        ASSERT_TRUE(replaceInResource(scratch, file, "<widget class=\"Window\" name=\"window\">",
            "<widget class=\"RecordingWindow\" name=\"window\">"));
        ASSERT_TRUE(replaceInResource(scratch, file, "<blue>0</blue></color></property>\n  </widget>",
            "<blue>0</blue></color></property>\n"
            "   <widget class=\"Label\" name=\"fromFile\">\n"
            "    <property name=\"geometry\"><rect><x>0</x><y>460</y><width>320</width>"
            "<height>20</height></rect></property>\n"
            "   </widget>\n"
            "  </widget>"));
        ASSERT_TRUE(replaceInResource(scratch, file, "</customwidgets>",
            "  <customwidget><class>RecordingWindow</class><extends>QWidget</extends>"
            "<header>RecordingWindow.h</header></customwidget>\n"
            "    <customwidget><class>Label</class><extends>QWidget</extends>"
            "<header>Label.h</header></customwidget>\n"
            "  </customwidgets>"));
        ASSERT_NE(readResource(scratch, "settings.ini").find("StatusBarHidden=true"), std::string::npos)
            << "the settings start with the status strip hidden";

        classes.add("RecordingWindow", [this] { return std::make_unique<RecordingWindow>(record, app); });
        const auto error = LaunchedApp::launch(scratch.path());
        ASSERT_FALSE(error) << *error;
        launchedAt = runLoop->now();
        delegate = dynamic_cast<AppDelegate*>(app->delegate());
    }

    // The application goes before the record and the files it was made from.
    void TearDown() override { app.reset(); }

    ScratchResources scratch;
    KeyVisibleRecord record;
    AppDelegate* delegate = nullptr;
    double launchedAt = -1.0; // on the run loop's clock, when launch() returned
};

TEST_F(Launch, StatusStripShownOutrightBeforeTheWindowAndAfterLaunch)
{
    EXPECT_TRUE(record.statusBarHiddenAtAwake) << "as the settings start it";
    // Shown at once, not animated: whole and in its place the moment the delegate has asked, with
    // nothing under way on the run loop.
    EXPECT_TRUE(record.statusBarShown);
    EXPECT_EQ(record.statusStripPlace, QRect(0, 0, 320, 20));
    EXPECT_EQ(record.scheduled, 0u);
    EXPECT_FALSE(app->screen().isStatusStripHidden());
    EXPECT_TRUE(app->screen().statusStrip()->isVisible());
}

TEST_F(Launch, ControllerViewLoadedBeforeTheWindowIsShown)
{
    ASSERT_EQ(record.calls, 1);
    EXPECT_TRUE(record.viewLoaded);
    EXPECT_TRUE(record.viewInWindow);
    EXPECT_TRUE(record.inputGuardUp) << "viewDidLoad has finished";
    EXPECT_EQ(record.graphConstant, 1.0f) << "the graph holds the initial constant";
    EXPECT_EQ(platform::Probe::keyWindow(*app), delegate->window);
}

TEST_F(Launch, LaunchCompletesThreeSecondsAfterTheWindowIsShown)
{
    ASSERT_EQ(record.calls, 1);
    EXPECT_TRUE(record.launchPictureShown) << "the launch picture is still up";
    EXPECT_TRUE(platform::Probe::isLaunched(*app));
    EXPECT_GE(launchedAt - record.at, 3.0);
    EXPECT_FALSE(app->screen().isShowingLaunchPicture());
    EXPECT_EQ(runLoop->pendingCount(), 0u) << "launching leaves nothing scheduled";
}

TEST_F(Launch, OnlyTheControllersViewIsAddedToTheWindow)
{
    const auto& subviews = delegate->window->subviews();
    // Fatal, because the lines below index both entries.
    ASSERT_EQ(subviews.size(), 2u);
    EXPECT_NE(dynamic_cast<platform::Label*>(subviews[0]), nullptr) << "the file's own subview";
    EXPECT_EQ(subviews[0]->frame(), (platform::Rect {0.0f, 460.0f, 320.0f, 20.0f}));
    EXPECT_EQ(subviews[1], delegate->viewController->view()) << "added last, in front";
}

// A clock of the test's own: its time moves only when the launch pauses, and meanwhile the user
// types, as the platform queues the keys of a user who types while the launch picture shows.
class TypingClock final : public platform::Clock {
public:
    explicit TypingClock(std::function<void()> typing)
        : m_typing(std::move(typing))
    {
    }
    double now() const override { return m_now; }
    void sleep(double seconds) override
    {
        m_typing();
        m_now += seconds;
    }

private:
    std::function<void()> m_typing;
    double m_now = 0.0;
};

class NoWaker final : public platform::RunLoop::Waker {
public:
    void arm(double, double) override { }
    void stop() override { }
};

// Keys that come while the launch picture shows (the launch's pause holds the program, so they
// wait in the platform's queue) are not taken: not by the first control, which has the focus once
// the picture has gone, nor by any shortcut. The same keys after the launch are.
TEST(LaunchInput, KeysTypedDuringTheLaunchPictureAreNotTaken)
{
    LaunchedApp launched;
    const auto type = [&launched] {
        QWindow* window = launched.app->screen().widget()->windowHandle();
        ASSERT_NE(window, nullptr);
        const std::pair<Qt::Key, QString> keys[] = {{Qt::Key_A, "a"}, {Qt::Key_B, "b"}, {Qt::Key_C, "c"},
            {Qt::Key_Tab, "\t"}, {Qt::Key_Space, " "}, {Qt::Key_Tab, "\t"}, {Qt::Key_Tab, "\t"},
            {Qt::Key_Space, " "}, {Qt::Key_F11, ""}};
        for (const auto& [key, text] : keys) {
            QWindowSystemInterface::handleKeyEvent(window, QEvent::KeyPress, key, Qt::NoModifier, text);
            QWindowSystemInterface::handleKeyEvent(window, QEvent::KeyRelease, key, Qt::NoModifier, text);
        }
    };
    bool typing = true;
    launched.runLoop = platform::RunLoop::realTime(std::make_unique<TypingClock>([&] {
        if (typing)
            type();
    }),
        [](platform::RunLoop&) { return std::make_unique<NoWaker>(); });
    ASSERT_FALSE(launched.launch().has_value());
    typing = false;
    QCoreApplication::processEvents();
    QWindowSystemInterface::flushWindowSystemEvents();
    ViewController* vc = launched.vc;
    QWidget* window = launched.window();

    EXPECT_EQ(vc->valueField->text(), "1.00000");
    EXPECT_TRUE(LaunchedApp::focusIn(vc->graphingView)) << "the first control keeps the focus";
    EXPECT_FALSE(vc->stopWatchStateOn) << "no key pressed Run";
    EXPECT_FALSE(window->isFullScreen()) << "F11 did nothing";

    // After the launch the same keys are taken.
    type();
    QCoreApplication::processEvents();
    QWindowSystemInterface::flushWindowSystemEvents();
    EXPECT_EQ(vc->valueField->text().substr(0, 1), " ")
        << "Tab reached the field and Space replaced its text";
    EXPECT_TRUE(vc->stopWatchStateOn) << "Tab reached Run and Space pressed it";
    EXPECT_TRUE(window->isFullScreen());
    window->showNormal();
}

} // namespace
