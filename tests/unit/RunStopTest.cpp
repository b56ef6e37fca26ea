// The run and stop buttons: the sweep, the sound, the moving view, the status labels and the
// two locks, on the manual clock.

#include "AppFixture.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Animator.h"
#include "platform/core/ViewBacking.h"
#include "Probe.h"
#include "ReportedErrors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// The float 0.02 widened to double is slightly less than the double 0.02. Advancing by this value
// keeps the tests in step with the sweep's ticks, where a plain 0.02 would drift from them.
constexpr double period = static_cast<double>(0.02f);

// Launches the application and works its two buttons on the manual clock. A press changes the
// screen at once, while ticks, slides and locks arrive only as the run loop is advanced, so the
// tests look once right after a press and again at chosen times.
class RunStop : public AppFixture {
protected:
    void start(const std::string& resources = resourceDirectory())
    {
        launch(resources);
        // Taken after the launch and before any press, this is the count the loop has to come back
        // to when ticks, slide and locks have all ended.
        idlePending = runLoop->pendingCount();
    }

    void pressRun() { vc->stopWatch->sendActionsForControlEvents(platform::ControlEvent::TouchUpInside); }
    void pressStop() { vc->stopWatch2->sendActionsForControlEvents(platform::ControlEvent::TouchUpInside); }
    // Moves virtual time on to `t` exactly.
    void advanceTo(double t) { runLoop->advance(t - runLoop->now()); }

    float moverShownCenterY() const
    {
        // The presentation frame is where the picture is at this moment of a slide. The mover's
        // own center() already holds the slide's end point as soon as a button is pressed, so the
        // two differ until the slide is over.
        const platform::Rect f = vc->mover->backing().presentationFrame();
        return f.minY() + f.height() / 2.0f;
    }

    // What the run leaves behind, whatever the run state was.
    void expectRunScreen()
    {
        EXPECT_TRUE(vc->stopWatch->isHidden());
        EXPECT_FALSE(vc->stopWatch2->isHidden());
        // The stop button is shown but locked for the first 6 s of a run, so this helper fits only
        // right after a press.
        EXPECT_FALSE(vc->stopWatch2->isEnabled());
        EXPECT_FALSE(vc->labelgreen->isHidden());
        EXPECT_TRUE(vc->labelred->isHidden());
        EXPECT_EQ(vc->mover->center().y, -150.0f);
        EXPECT_EQ(vc->mover->center().x, 160.0f);
    }

    void expectStopScreen()
    {
        EXPECT_FALSE(vc->stopWatchStateOn);
        EXPECT_FALSE(vc->stopWatch->isHidden());
        // The run button comes back locked, for 8 s, so this too holds only right after the stop.
        EXPECT_FALSE(vc->stopWatch->isEnabled());
        EXPECT_TRUE(vc->stopWatch2->isHidden());
        EXPECT_TRUE(vc->labelgreen->isHidden());
        EXPECT_FALSE(vc->labelred->isHidden());
        EXPECT_EQ(vc->mover->center().y, 135.0f);
        EXPECT_EQ(vc->stopWatch->accessibilityLabel(), "Start animating graph");
    }

    void expectPlaying(const platform::AudioPlayer* player)
    {
        // A failing ASSERT returns from this helper alone, which keeps the lines below from
        // following a null pointer; the calling test goes on.
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(platform::Probe::numberOfLoops(*player), -1);
        EXPECT_EQ(platform::Probe::volume(*player), 0.9f);
        EXPECT_TRUE(platform::Probe::isPlaying(*player));
        EXPECT_EQ(platform::Probe::url(*player).path, app->resourcePath() + "/Merge2.wav");
    }

    size_t idlePending = 0;
};

TEST_F(RunStop, RunLockStopLockCycle)
{
    start();
    EXPECT_EQ(vc->stopWatch->accessibilityHint(), "Toggles animation.");
    EXPECT_EQ(vc->audioPlayer, nullptr);
    ASSERT_EQ(vc->mover->center().y, 135.0f);
    ASSERT_EQ(vc->valueField->text(), "1.00000");

    const double runAt = runLoop->now();
    pressRun();
    expectRunScreen();
    EXPECT_TRUE(vc->stopWatchStateOn);
    EXPECT_EQ(vc->stopWatch->accessibilityLabel(), "Stop animating graph");
    expectPlaying(vc->audioPlayer.get());
    // The slide takes its time; the first tick is due now but comes after the press.
    EXPECT_EQ(moverShownCenterY(), 135.0f);
    // The first tick is due at the very time of the press, yet the text is still unchanged: it
    // takes a turn of the loop, without any time passing, to deliver it.
    EXPECT_EQ(runLoop->nextDueTime(), runAt);
    EXPECT_EQ(vc->valueField->text(), "1.00000");
    runLoop->runUntilIdle();
    EXPECT_EQ(vc->valueField->text(), "0.99500"); // the first sweep after launch goes down

    advanceTo(runAt + 4.0);
    EXPECT_LT(moverShownCenterY(), 135.0f);
    EXPECT_GT(moverShownCenterY(), -150.0f);
    advanceTo(runAt + 5.99);
    EXPECT_FALSE(vc->stopWatch2->isEnabled());
    advanceTo(runAt + 6.0);
    EXPECT_TRUE(vc->stopWatch2->isEnabled());
    EXPECT_TRUE(vc->stopWatch->isHidden());
    // The slide lasts 8 s; the extra 0.1 s leaves room for its last frame, so that the position
    // can be compared exactly.
    advanceTo(runAt + 8.1);
    EXPECT_EQ(moverShownCenterY(), -150.0f);
    EXPECT_TRUE(vc->stopWatchStateOn);
    EXPECT_NE(vc->valueField->text(), "1.00000");

    const platform::AudioPlayer* player = vc->audioPlayer.get();
    const double stopAt = runLoop->now();
    pressStop();
    expectStopScreen();
    EXPECT_EQ(vc->audioPlayer.get(), player); // stopped, and kept
    EXPECT_FALSE(platform::Probe::isPlaying(*player));
    EXPECT_EQ(moverShownCenterY(), -150.0f);

    // The tick still pending arrives, does nothing and ends the sweep.
    const std::string lastText = vc->valueField->text();
    const float lastGraph = vc->graphingView->formulaConstant();
    runLoop->advance(period);
    EXPECT_EQ(vc->valueField->text(), lastText);
    advanceTo(stopAt + 7.99);
    EXPECT_FALSE(vc->stopWatch->isEnabled());
    advanceTo(stopAt + 8.0);
    EXPECT_TRUE(vc->stopWatch->isEnabled());
    advanceTo(stopAt + 8.1);
    EXPECT_EQ(moverShownCenterY(), 135.0f);
    EXPECT_EQ(vc->valueField->text(), lastText);
    EXPECT_EQ(vc->graphingView->formulaConstant(), lastGraph);
    // Back at the count from before the run: neither a tick, nor a slide, nor a lock is left
    // waiting.
    EXPECT_EQ(runLoop->pendingCount(), idlePending);
}

TEST_F(RunStop, PendingTickAfterAStopEndsTheChain)
{
    start();
    pressRun();
    runLoop->advance(6.5); // past the stop button's lock, the slide still going
    // The stop button's lock ended at 6 s, so it is no longer in this count, and the slide goes on
    // until 8 s. That leaves nothing to change the count over the next period except the tick
    // itself.
    const size_t running = runLoop->pendingCount();
    runLoop->advance(period);
    EXPECT_EQ(runLoop->pendingCount(), running); // a working tick re-arms

    pressStop();
    const size_t stopped = runLoop->pendingCount();
    EXPECT_EQ(stopped, running + 1); // the run button's lock
    const std::string before = vc->valueField->text();
    runLoop->advance(period);
    EXPECT_EQ(vc->valueField->text(), before);
    // One less, not two: the run button's lock lasts 8 s and is still pending after a single
    // period.
    EXPECT_EQ(runLoop->pendingCount(), stopped - 1); // the tick is gone and asked for no other
}

TEST_F(RunStop, RunWhileRunningTurnsTheRunStateOff)
{
    start();
    pressRun();
    runLoop->runUntilIdle();
    // Ticks come about every 0.02 s from the press on, so 1.01 s lies between the one near 1.00
    // and the one near 1.02. A tick is therefore pending, but not due, when the second press
    // comes.
    runLoop->advance(1.01);
    ASSERT_TRUE(vc->stopWatchStateOn);
    const platform::AudioPlayer* first = vc->audioPlayer.get();
    const std::string before = vc->valueField->text();

    // The run button is hidden during a run, so its handler is called directly. The handler flips
    // the run state but otherwise does what it does for any run: same screen, new player, stop
    // button locked again.
    vc->stopWatchButtonWasPressed(vc->stopWatch);
    EXPECT_FALSE(vc->stopWatchStateOn);
    EXPECT_EQ(vc->stopWatch->accessibilityLabel(), "Start animating graph");
    expectRunScreen();
    EXPECT_NE(vc->audioPlayer.get(), first);
    expectPlaying(vc->audioPlayer.get());
    // No tick asked for now: nothing is due before the next period.
    EXPECT_GT(runLoop->nextDueTime(), runLoop->now());

    runLoop->advance(10.0);
    // The tick pending at the press came about 0.01 s later, found the run state off and neither
    // moved the value nor asked for another.
    EXPECT_EQ(vc->valueField->text(), before);
    EXPECT_EQ(runLoop->pendingCount(), idlePending);
    EXPECT_TRUE(vc->stopWatch2->isEnabled());
}

TEST_F(RunStop, EachRunHasItsOwnPlayer)
{
    start();
    pressRun();
    // Exactly the stop button's lock; the 8 s further down are the run button's. Without these
    // waits the presses would meet a disabled button.
    runLoop->advance(6.0);
    pressStop();
    const platform::AudioPlayer* first = vc->audioPlayer.get();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(platform::Probe::isPlaying(*first));
    runLoop->advance(8.0);

    const std::string before = vc->valueField->text();
    pressRun();
    EXPECT_NE(vc->audioPlayer.get(), first);
    expectPlaying(vc->audioPlayer.get());
    EXPECT_TRUE(vc->stopWatchStateOn);
    EXPECT_EQ(vc->stopWatch->accessibilityLabel(), "Stop animating graph");
    runLoop->runUntilIdle();
    EXPECT_NE(vc->valueField->text(), before);
}

// `text`, a number with five decimals, moved on by `steps` sweep steps of 0.00500: below 64 the
// texts advance by exactly that much.
std::string steppedBy(const std::string& text, int steps)
{
    // The text is counted in whole units of 0.00001, so no rounding comes in, and a step is 500
    // units. "-1.99500" moved by one step is -199500 + 500 = -199000, written "-1.99000".
    const size_t point = text.find('.');
    // The sign is taken from the text because the whole part alone can lose it: "-0.00500" has a
    // whole part of 0, and still has to count as -500.
    const bool negative = text[0] == '-';
    const long whole = std::stol(text.substr(negative ? 1 : 0, point - (negative ? 1 : 0)));
    long units = whole * 100000 + std::stol(text.substr(point + 1));
    units = (negative ? -units : units) + 500L * steps;
    const long magnitude = units < 0 ? -units : units;
    std::string fraction = std::to_string(magnitude % 100000);
    // Leading zeros are lost in the number and put back here: 500 units give "500", padded to
    // "00500". The remainder has at most five digits, so the count of zeros cannot go below zero.
    fraction.insert(0, 5 - fraction.size(), '0');
    return (units < 0 ? "-" : "") + std::to_string(magnitude / 100000) + "." + fraction;
}

TEST_F(RunStop, ASweepAfterAStopGoesOnInTheDirectionTheLastOneWasMoving)
{
    start();
    typeIntoField("-1.99000");
    pressRun();
    // The first sweep after launch goes down, and turns up below the minimum of -2.
    const std::vector<std::string> turn = {"-1.99500", "-2.00000", "-2.00500", "-2.00000", "-1.99500"};
    runLoop->runUntilIdle();
    for (size_t i = 0; i < turn.size(); ++i) {
        // The first tick was delivered by runUntilIdle at the time of the press, so only the later
        // ones need a period to pass.
        if (i > 0)
            runLoop->advance(period);
        EXPECT_EQ(vc->valueField->text(), turn[i]) << "tick " << i + 1;
    }
    // Long enough for the stop button to unlock. The value climbs for about 300 ticks, some 1.5 in
    // all, and the check below makes sure that it is still climbing at the end.
    runLoop->advance(6.0);
    const std::string beforeLast = vc->valueField->text();
    runLoop->advance(period);
    const std::string last = vc->valueField->text();
    ASSERT_EQ(last, steppedBy(beforeLast, 1)) << "the last working tick moves up";

    pressStop();
    runLoop->advance(8.0);
    ASSERT_TRUE(vc->stopWatch->isEnabled());
    EXPECT_EQ(vc->valueField->text(), last);

    pressRun();
    runLoop->runUntilIdle();
    EXPECT_EQ(vc->valueField->text(), steppedBy(last, 1)) << "the first tick of the new sweep moves up";
    runLoop->advance(period);
    EXPECT_EQ(vc->valueField->text(), steppedBy(last, 2));
}

TEST_F(RunStop, StopAsSoonAsItUnlocksSlidesDownFromWhereTheSlideUpHasGot)
{
    start();
    const double runAt = runLoop->now();
    pressRun();
    advanceTo(runAt + 6.0);
    ASSERT_TRUE(vc->stopWatch2->isEnabled());
    // The slide up from 135 to -150 over 8 s, at 6 s: the ease-in-ease-out curve (the cubic Bezier
    // through (0.42, 0) and (0.58, 1)) at 0.75 is 0.870838, so 135 - 285 * 0.870838 = -113.19;
    // the picture moves by frames of 1/60 s, under a point each at this speed.
    const float reached = moverShownCenterY();
    EXPECT_NEAR(reached, -113.19f, 1.0f);

    pressStop();
    const double stopAt = runLoop->now();
    EXPECT_EQ(vc->mover->center().y, 135.0f);
    EXPECT_EQ(moverShownCenterY(), reached) << "the slide down starts where the picture is";
    // Frame by frame, only ever down (y grows), and not there before the 8 s are out.
    float shown = reached;
    auto slideUntil = [&](double t) {
        while (runLoop->now() < t) {
            // One frame at a time, with the last step cut short so that the clock does not run
            // past t. A failing ASSERT in here leaves the lambda, not the test.
            runLoop->advance(std::min(platform::Animator::frameInterval, t - runLoop->now()));
            const float next = moverShownCenterY();
            ASSERT_GE(next, shown) << "at " << runLoop->now() - stopAt << " s";
            ASSERT_LT(next, 135.0f) << "at " << runLoop->now() - stopAt << " s";
            shown = next;
        }
    };
    slideUntil(stopAt + 4.0);
    // The ease curve is symmetric, so half the time covers half the way: from about -113.19 to 135
    // that is near 10.9.
    EXPECT_NEAR(shown, (reached + 135.0f) / 2.0f, 1.5f) << "half way at half time";
    // The frame-by-frame check demands a position short of 135, so it stops just before the slide
    // ends and the arrival is checked apart.
    slideUntil(stopAt + 7.9);
    advanceTo(stopAt + 8.1);
    EXPECT_EQ(moverShownCenterY(), 135.0f);
}

struct UnplayableSound {
    const char* name;
    bool atLaunch; // spoiled before the launch, or only afterwards
    std::function<void(const ScratchResources&)> spoil;
    const char* reason; // what the launch's one line says, for a sound spoiled before it
};

TEST_F(RunStop, RunsWithoutSoundWhenTheFileCannotBeUsed)
{
    // The file keeps its size but every byte is the same, so it can be told from a sound only by
    // reading what is in it.
    const auto corrupt = [](const ScratchResources& r) {
        r.write("Merge2.wav", std::string(std::filesystem::file_size(r.file("Merge2.wav")), '\x5a'));
    };
    const std::vector<UnplayableSound> rows = {
        {"missing at launch", true, [](auto& r) { r.remove("Merge2.wav"); }, "missing"},
        {"empty at launch", true, [](auto& r) { r.write("Merge2.wav", ""); }, "empty"},
        {"corrupt at launch", true, corrupt, "not a WAV file"},
        {"gone after launch", false, [](auto& r) { r.remove("Merge2.wav"); }, nullptr},
        {"not a sound after launch", false, [](auto& r) { r.write("Merge2.wav", "RIFF....WAVEjunk"); },
            nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ScratchResources resources;
        if (row.atLaunch)
            row.spoil(resources);
        ::testing::internal::CaptureStderr();
        // The launch comes after the capture of stderr has begun, since the line about an unusable
        // sound is written during the launch.
        start(resources.path());
        if (!row.atLaunch)
            row.spoil(resources);
        const ReportedErrors errors;

        pressRun();
        EXPECT_EQ(vc->audioPlayer, nullptr);
        expectRunScreen();
        EXPECT_TRUE(vc->stopWatchStateOn);
        EXPECT_EQ(vc->stopWatch->accessibilityLabel(), "Stop animating graph");
        runLoop->runUntilIdle();
        EXPECT_EQ(vc->valueField->text(), "0.99500");
        runLoop->advance(6.0);
        EXPECT_TRUE(vc->stopWatch2->isEnabled());

        pressStop();
        expectStopScreen();
        EXPECT_EQ(vc->audioPlayer, nullptr);
        runLoop->advance(8.1);
        EXPECT_TRUE(vc->stopWatch->isEnabled());
        EXPECT_EQ(moverShownCenterY(), 135.0f);
        EXPECT_EQ(runLoop->pendingCount(), idlePending);

        // A silent run is no error: nothing is reported, on screen or on stderr, run after run.
        EXPECT_EQ(errors.count(), 0);
        EXPECT_FALSE(errorMessageShown());
        const std::string said = ::testing::internal::GetCapturedStderr();
        if (row.atLaunch) {
            const std::string line
                = "sweepgraph: sound file '" + resources.file("Merge2.wav").string() + "' cannot be played: ";
            // Searching backwards from position 0 can match only at the start, so this asks
            // whether the output begins with the line.
            EXPECT_EQ(said.rfind(line, 0), 0u) << said;
            EXPECT_NE(said.find(row.reason), std::string::npos) << said;
            // One newline here, and the text ending in it below, mean exactly one complete line
            // for the launch and both presses together.
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
            EXPECT_EQ(said.back(), '\n') << said;
        } else {
            EXPECT_EQ(said, "");
        }
        // The application goes before the scratch resources it was launched from, which are
        // removed at the end of this pass, and the next row launches afresh.
        app.reset();
    }
}

TEST_F(RunStop, StopBeforeAnyRun)
{
    start();
    const std::string text = vc->valueField->text();
    // The handler is called directly, with no run before it and so no player to stop. It still has
    // to set the stop screen, lock the run button for 8 s and leave the value alone.
    vc->stopWatchButtonWasPressed2(vc->stopWatch2);
    EXPECT_EQ(vc->audioPlayer, nullptr);
    expectStopScreen();
    const double stopAt = runLoop->now();
    advanceTo(stopAt + 7.99);
    EXPECT_FALSE(vc->stopWatch->isEnabled());
    advanceTo(stopAt + 8.0);
    EXPECT_TRUE(vc->stopWatch->isEnabled());
    runLoop->advance(0.1);
    EXPECT_EQ(vc->valueField->text(), text);
    EXPECT_EQ(runLoop->pendingCount(), idlePending);
}

} // namespace
