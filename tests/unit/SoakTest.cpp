// Long use on the manual clock: thousands of runs and stops, openings of the values panel with
// scrolling, and info screen flips. What each round makes it lets go of again: the live platform
// objects come back to where they started, and (in the sanitizer build) nothing leaks.

#include "AppFixture.h"
#include "Probe.h"
#include "info.h"
#include "platform/LiveObjects.h"
#include "platform/TableView.h"
#include "platform/qt/FlipTransition_p.h"
#include "platform/qt/WidgetBacking_p.h"

#include <QAccessible>
#include <QAccessibleInterface>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// SWEEPGRAPH_SOAK_SCALE=0.01 runs a hundredth of each soak, for a quick look.
int rounds(int full)
{
    const char* scale = std::getenv("SWEEPGRAPH_SOAK_SCALE");
    const double factor = scale && *scale ? std::atof(scale) : 1.0;
    return std::max(1, static_cast<int>(full * factor));
}

class Soak : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        launch();
    }

    void pressRun() { vc->stopWatch->sendActionsForControlEvents(platform::ControlEvent::TouchUpInside); }
    void pressStop() { vc->stopWatch2->sendActionsForControlEvents(platform::ControlEvent::TouchUpInside); }

    // A run of a few ticks and a stop; the locks' timers are left to pile up and run out later.
    void runStopRound()
    {
        pressRun();
        runLoop->advance(0.05);
        pressStop();
        runLoop->advance(0.05);
    }

    // The panel slides in, scrolls down and back a little with a screen reader looking at a row,
    // and slides out.
    void panelRound(int round)
    {
        vc->tableButtonWasPressed(nullptr);
        runLoop->advance(0.6);
        platform::TableView* table = vc->tabularDataTableView;
        table->setContentOffset(static_cast<float>(round % 40) * 97.0f);
        platform::TableViewCell* cell = table->cellForRowAtIndexPath({0, table->visibleRows().first});
        ASSERT_NE(cell, nullptr);
        QAccessibleInterface* row = QAccessible::queryAccessibleInterface(platform::widgetOf(*cell));
        ASSERT_NE(row, nullptr);
        EXPECT_FALSE(row->text(QAccessible::Name).isEmpty());
        table->setContentOffset(0.0f);
        vc->doneButtonPressed();
        runLoop->advance(0.6);
    }

    void infoRound()
    {
        vc->info(nullptr);
        runLoop->advance(platform::FlipTransition::duration + 0.05);
        auto* shown = dynamic_cast<info*>(platform::Probe::modalViewController(*vc));
        ASSERT_NE(shown, nullptr);
        shown->back(nullptr);
        runLoop->advance(platform::FlipTransition::duration + 0.05);
        ASSERT_EQ(platform::Probe::modalViewController(*vc), nullptr);
    }

    // Lets every lock, slide and flip run out.
    void settle()
    {
        runLoop->advance(10.0);
        // The sweep's last tick, if any, has ended the chain.
        ASSERT_FALSE(vc->stopWatchStateOn);
    }

    void expectBackAt(const std::array<long, platform::liveKindCount>& start, int rounds)
    {
        const std::string now = platform::LiveObjects::describe(platform::LiveObjects::snapshot());
        std::printf("after %d rounds: %s (at the start: %s)\n", rounds, now.c_str(),
            platform::LiveObjects::describe(start).c_str());
        EXPECT_EQ(now, platform::LiveObjects::describe(start));
    }
};

TEST_F(Soak, TenThousandRunsAndStops)
{
    runStopRound(); // the first run leaves its stopped player as the current one
    settle();
    const auto start = platform::LiveObjects::snapshot();
    ASSERT_EQ(start[static_cast<size_t>(platform::LiveKind::Player)], 1);

    const int n = rounds(10000);
    for (int i = 0; i < n; ++i)
        runStopRound();
    settle();

    expectBackAt(start, n);
    EXPECT_EQ(runLoop->pendingCount(), 0u);
}

TEST_F(Soak, TenThousandPanelOpeningsWithScrolling)
{
    panelRound(0);
    settle();
    const auto start = platform::LiveObjects::snapshot();

    const int n = rounds(10000);
    for (int i = 0; i < n; ++i)
        panelRound(i);
    settle();

    expectBackAt(start, n);
}

TEST_F(Soak, AThousandInfoFlips)
{
    infoRound();
    settle();
    const auto start = platform::LiveObjects::snapshot();

    const int n = rounds(1000);
    for (int i = 0; i < n; ++i)
        infoRound();
    settle();

    expectBackAt(start, n);
}

} // namespace
