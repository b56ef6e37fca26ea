// The info screen: a new controller for each opening, turned in and out with a flip, and
// nothing on the main screen disturbed meanwhile.

#include "AppFixture.h"
#include "Probe.h"
#include "info.h"
#include "platform/Strings.h"
#include "platform/Window.h"
#include "platform/qt/FlipTransition_p.h"
#include "platform/qt/Screen_p.h"
#include "platform/qt/WidgetBacking_p.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class InfoScreen : public AppFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, since launch() works on what it prepares.
        AppFixture::SetUp();
        launch();
    }

    // Null when nothing is presented, and also when the presented controller is not an `info`,
    // since dynamic_cast answers null for both.
    info* presented() const { return dynamic_cast<info*>(platform::Probe::modalViewController(*vc)); }

    // Opens the info screen and lets the flip finish; answers the info view's widget.
    QPointer<QWidget> open()
    {
        // This check is not an ASSERT because those macros return without a value and so cannot
        // stand in a function that returns one; the failure is recorded and a null pointer handed
        // back, which the callers test.
        vc->info(nullptr);
        EXPECT_NE(presented(), nullptr);
        if (!presented())
            return nullptr;
        // A QPointer turns null when its widget is destroyed, which is how the tests see that a
        // closed screen's view is gone.
        QPointer<QWidget> widget = platform::widgetOf(*presented()->view());
        // The run loop's time is moved by hand; the extra 0.1 carries it past the end of the flip.
        runLoop->advance(platform::FlipTransition::duration + 0.1);
        return widget;
    }

    // Needs a presented info screen, since presented() is dereferenced unchecked. Once it returns,
    // pointers to that controller must not be used.
    void close()
    {
        presented()->back(nullptr);
        runLoop->advance(platform::FlipTransition::duration + 0.1);
    }

    platform::Window* window() const { return dynamic_cast<AppDelegate*>(app->delegate())->window; }
};

TEST_F(InfoScreen, EachOpeningBuildsANewControllerThatClosingDestroys)
{
    QPointer<QWidget> firstView = open();
    ASSERT_TRUE(firstView);
    // A raw pointer, good only until close() below destroys the controller.
    info* first = presented();
    EXPECT_EQ(platform::Probe::parentViewController(*first), vc);
    EXPECT_EQ(first->modalTransitionStyle(), platform::ModalTransitionStyle::FlipHorizontal);
    EXPECT_EQ(first->view()->superview(), window());
    EXPECT_EQ(first->view()->frame(), vc->view()->frame());

    close();
    EXPECT_EQ(presented(), nullptr);
    EXPECT_FALSE(firstView) << "the closed screen's view should be gone with its controller";
    EXPECT_EQ(window()->subviews().back(), vc->view());

    QPointer<QWidget> secondView = open();
    ASSERT_TRUE(secondView);
    EXPECT_NE(secondView, firstView);
    close();
    EXPECT_FALSE(secondView);
}

TEST_F(InfoScreen, BackIsHandledAfterTheButtonsEventAndDuringTheFlipTheScreensStayPut)
{
    open();
    presented()->back(nullptr);
    // The way back is under way: the info screen is off the window, its controller still held
    // until the flip ends.
    EXPECT_NE(presented(), nullptr);
    EXPECT_EQ(window()->subviews().back(), vc->view());
    runLoop->advance(platform::FlipTransition::duration + 0.1);
    EXPECT_EQ(presented(), nullptr);
}

// In units of one flip, the first press comes at 1/2 and the second at 3/4. The clock then stops
// 0.02 before the end, where nothing may have opened yet, and moves on by 0.04 to stand 0.02 after
// it, where the first screen is gone and exactly one new one is there.
TEST_F(InfoScreen, InfoPressedDuringTheFlipBackOpensOneNewScreenWhenTheFlipEnds)
{
    constexpr double flip = platform::FlipTransition::duration;
    auto* infoButton = app->screen().widget()->findChild<QPushButton*>("infoButton");
    ASSERT_NE(infoButton, nullptr);
    // Counts the window's views other than the main screen's, so 0 means that no info screen is in
    // the window.
    auto infoViewsInWindow = [this] {
        const auto& views = window()->subviews();
        return std::count_if(
            views.begin(), views.end(), [this](platform::View* v) { return v != vc->view(); });
    };
    QPointer<QWidget> firstView = open();
    ASSERT_TRUE(firstView);

    presented()->back(nullptr);
    runLoop->advance(flip / 2.0);
    ASSERT_TRUE(firstView) << "the flip back is under way";
    // The press goes through the real button as a key event, not through a direct call of the
    // controller, so the way a press is held back during a flip is part of the test.
    QTest::keyClick(infoButton, Qt::Key_Space);
    runLoop->advance(flip / 4.0);
    QTest::keyClick(infoButton, Qt::Key_Space); // pressed again while the first press waits
    runLoop->advance(flip / 4.0 - 0.02);
    EXPECT_TRUE(firstView) << "the flip back is still under way";
    EXPECT_EQ(infoViewsInWindow(), 0);

    runLoop->advance(0.04);
    EXPECT_FALSE(firstView) << "the first screen is gone with its controller";
    ASSERT_NE(presented(), nullptr) << "the press during the flip back was lost";
    QPointer<QWidget> secondView = platform::widgetOf(*presented()->view());
    EXPECT_EQ(presented()->view()->superview(), window());
    EXPECT_EQ(infoViewsInWindow(), 1);

    // Lets the second screen's own flip finish; a further screen opened by the second press would
    // show up in the count here or after close().
    runLoop->advance(flip + 0.1);
    EXPECT_EQ(infoViewsInWindow(), 1);
    close();
    EXPECT_EQ(presented(), nullptr) << "no other screen follows";
    EXPECT_FALSE(secondView);
    EXPECT_EQ(infoViewsInWindow(), 0);
}

TEST_F(InfoScreen, TheGuideFitsItsLabel)
{
    ASSERT_TRUE(open());
    const auto* guide = platform::widgetOf(*presented()->view())->findChild<QLabel*>("help");
    ASSERT_NE(guide, nullptr);
    // heightForWidth gives the height the wrapped text needs at the label's present width.
    EXPECT_LE(guide->heightForWidth(guide->width()), guide->height()) << "the guide's last lines are cut off";
}

TEST_F(InfoScreen, LeavesTheMainScreenAsItWas)
{
    // A value other than the starting one, so that a screen reset by opening or closing would be
    // noticed.
    typeIntoField("1.25");
    const std::string text = vc->valueField->text();
    const float slider = vc->slider->value();
    const float constant = vc->graphingView->formulaConstant();
    const auto path = platform::Probe::path(*vc->graphingView->shapeLayer()).elements().size();

    open();
    close();

    EXPECT_EQ(vc->valueField->text(), text);
    EXPECT_EQ(vc->slider->value(), slider);
    EXPECT_EQ(vc->graphingView->formulaConstant(), constant);
    EXPECT_EQ(platform::Probe::path(*vc->graphingView->shapeLayer()).elements().size(), path);
}

TEST_F(InfoScreen, ARunningSweepKeepsTickingWhileItIsShown)
{
    // Starting from 0.5 leaves the sweep room to go downwards for the few seconds of the test.
    vc->valueField->setText("0.50000");
    vc->stopWatchButtonWasPressed(nullptr);
    runLoop->runUntilIdle();
    ASSERT_TRUE(vc->stopWatchStateOn);

    open();
    // Read after open(), which has already advanced the clock by the length of the flip, so this
    // is lower than the 0.5 set above.
    const float before = platform::floatValue(vc->valueField->text());
    runLoop->advance(1.0);
    const float during = platform::floatValue(vc->valueField->text());
    // 50 ticks of 0.005 make 0.25; asking for a drop of more than 0.2 leaves about ten ticks of
    // slack for timing and for the rounding of the field's text.
    EXPECT_LT(during, before - 0.2f) << "about 50 ticks of 0.005 downwards";
    ASSERT_NE(vc->audioPlayer, nullptr);
    EXPECT_TRUE(platform::Probe::isPlaying(*vc->audioPlayer));

    close();
    runLoop->advance(0.5);
    EXPECT_LT(platform::floatValue(vc->valueField->text()), during);
    EXPECT_TRUE(vc->stopWatchStateOn);
}

} // namespace
