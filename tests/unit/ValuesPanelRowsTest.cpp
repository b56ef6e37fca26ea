// The values panel: the table's data source, and the panel sliding in and out over the screen.

#include "Probe.h"
#include "ValuesPanel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using platform::Rect;

TEST_F(ValuesPanel, HundredRowsWhateverTheSection)
{
    // The section plays no part in the count, so even the out-of-range -1 gives 100.
    for (const long section : {0L, 1L, 7L, -1L})
        EXPECT_EQ(vc->tableViewNumberOfRowsInSection(vc->tabularDataTableView, section), 100) << section;
    // The count comes without reading the table argument, so a null table gives 100 too.
    EXPECT_EQ(vc->tableViewNumberOfRowsInSection(nullptr, 0), 100);
    vc->tableButtonWasPressed(nullptr);
    EXPECT_EQ(vc->tabularDataTableView->numberOfRows(), 100);
}

TEST_F(ValuesPanel, CellsTakeTheTypedConstantUnclamped)
{
    // With the slider ending at 2, typing 5 gives the graph 2 and the cells 5. The two constants
    // must differ, or the loop could not tell which one the cells took.
    vc->slider->setMaximumValue(2.0f);
    typeIntoField("5");
    ASSERT_EQ(vc->graphingView->formulaConstant(), 2.0f);

    for (const long row : {0L, 49L, 50L, 99L}) {
        SCOPED_TRACE(row);
        const auto cell = builtCell(row);
        ASSERT_NE(cell, nullptr);
        const auto expected = TabularDataCell::textsForRow(static_cast<int>(row), 5.0f);
        EXPECT_EQ(cell->formulaConstant(), 5.0f);
        EXPECT_EQ(cell->row(), row);
        EXPECT_EQ(cell->label2->text(), expected.shown);
        EXPECT_EQ(cell->accessibilityLabel(), expected.sentence);
        EXPECT_EQ(platform::Probe::style(*cell), platform::TableViewCellStyle::Default);
        EXPECT_EQ(platform::Probe::reuseIdentifier(*cell), "");
    }
    // A written-out text, since the loop takes its expectations from textsForRow itself: five
    // times the -0.77174 of C = 1.
    EXPECT_EQ(builtCell(99)->label2->text(), "-3.85871");

    // The same through the table itself.
    vc->tableButtonWasPressed(nullptr);
    ASSERT_NE(shownCell(1), nullptr);
    EXPECT_EQ(shownCell(1)->formulaConstant(), 5.0f);
}

TEST_F(ValuesPanel, TextThatIsNoNumberGivesZeroInEveryRow)
{
    // "x1.5" has digits, but only after a letter, so it reads as zero as well.
    for (const char* text : {"", "abc", "-", "x1.5"}) {
        SCOPED_TRACE(text);
        vc->valueField->setText(text);
        for (long row = 0; row < 100; ++row) {
            const auto cell = builtCell(row);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->formulaConstant(), 0.0f);
            // -0.0f equals 0.0f in the comparison above, so the sign needs its own check; a minus
            // zero would turn the signs of the texts below.
            EXPECT_FALSE(std::signbit(cell->formulaConstant()));
            // The text keeps the sign of a zero product: row 1 is -0.77174 at C = 1, so at C = 0
            // it reads "-0.00000".
            const bool negative = (row >= 1 && row <= 25) || row >= 75;
            EXPECT_EQ(cell->label2->text(), negative ? "-0.00000" : "0.00000") << row;
        }
    }
}

TEST_F(ValuesPanel, FirstPressAttachesThePanelOnce)
{
    ASSERT_EQ(vc->tabularDataView->superview(), nullptr);
    // Before the first press the panel waits one panel height down, its top at 460.
    EXPECT_EQ(vc->tabularDataView->frame(), (Rect {0, 460, 320, 460}));

    vc->tableButtonWasPressed(nullptr);
    EXPECT_EQ(vc->tabularDataView->superview(), vc->view());
    EXPECT_EQ(panelEntries(), 1);
    // In front of the main screen's controls.
    EXPECT_EQ(vc->view()->subviews().back(), vc->tabularDataView);

    runLoop->advance(slide);
    vc->doneButtonPressed();
    runLoop->advance(slide);
    vc->tableButtonWasPressed(nullptr);
    // This second press finds the panel already open, and must not add it to the view again.
    vc->tableButtonWasPressed(nullptr);
    EXPECT_EQ(vc->tabularDataView->superview(), vc->view());
    EXPECT_EQ(panelEntries(), 1);
}

TEST_F(ValuesPanel, OpensAndClosesBySlidingItsOwnHeight)
{
    // A height other than 460 shows that the slide uses the panel's own; the y of 20 is dropped,
    // while x and width stay.
    vc->tabularDataView->setFrame({10, 20, 300, 400});

    vc->tableButtonWasPressed(nullptr);
    // The frame takes its final place at once; only the presentation frame travels, here from 400
    // up to 0.
    EXPECT_EQ(vc->tabularDataView->frame(), (Rect {10, 0, 300, 400}));
    EXPECT_EQ(presentation(), (Rect {10, 400, 300, 400}));

    // Half-way through the slide the picture is between the two places, on its way up.
    runLoop->advance(slide / 2);
    const Rect middle = presentation();
    EXPECT_EQ(middle.minX(), 10.0f);
    EXPECT_EQ(middle.size, (platform::Size {300, 400}));
    EXPECT_GT(middle.minY(), 0.0f);
    EXPECT_LT(middle.minY(), 400.0f);
    runLoop->advance(slide / 2);
    EXPECT_EQ(presentation(), (Rect {10, 0, 300, 400}));

    vc->doneButtonPressed();
    // Closing mirrors this: the frame is at 400 immediately while the picture still starts from 0.
    EXPECT_EQ(vc->tabularDataView->frame(), (Rect {10, 400, 300, 400}));
    EXPECT_EQ(presentation(), (Rect {10, 0, 300, 400}));
    runLoop->advance(slide / 2);
    EXPECT_GT(presentation().minY(), 0.0f);
    EXPECT_LT(presentation().minY(), 400.0f);
    runLoop->advance(slide / 2);
    EXPECT_EQ(presentation(), (Rect {10, 400, 300, 400}));

    // Closing a closed panel moves nothing.
    vc->doneButtonPressed();
    // The top stays at 400 rather than going down another height to 800.
    EXPECT_EQ(vc->tabularDataView->frame(), (Rect {10, 400, 300, 400}));
    for (int i = 0; i < 5; ++i) {
        // Looking at five moments of the slide's length would also catch a movement that ends
        // where it began.
        runLoop->advance(slide / 5);
        EXPECT_EQ(presentation(), (Rect {10, 400, 300, 400}));
    }

    // Opening an open panel drops it by its height and slides it up again.
    vc->tableButtonWasPressed(nullptr);
    runLoop->advance(slide);
    vc->tableButtonWasPressed(nullptr);
    EXPECT_EQ(presentation(), (Rect {10, 400, 300, 400}));
    EXPECT_EQ(vc->tabularDataView->frame(), (Rect {10, 0, 300, 400}));
    runLoop->advance(slide);
    EXPECT_EQ(presentation(), (Rect {10, 0, 300, 400}));
}

} // namespace
