// The values table's cell: the two labels that show a row's texts and the sentence it says (the
// texts themselves: TabularDataCellTest; how they look in the table: ValuesPanelTest).

#include "Probe.h"
#include "TabularDataCell.h"
#include "TabularDataCellRows.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(TabularDataCell, NewCellHasTwoEmptyLabels)
{
    TabularDataCell cell(platform::TableViewCellStyle::Default, nullptr);
    EXPECT_EQ(cell.row(), 0);
    EXPECT_EQ(cell.formulaConstant(), 0.0f);
    EXPECT_EQ(platform::Probe::style(cell), platform::TableViewCellStyle::Default);
    EXPECT_EQ(platform::Probe::reuseIdentifier(cell), "");

    // Asserted rather than expected, because the checks below dereference both labels and a null
    // one must end the test here.
    ASSERT_NE(cell.label1, nullptr);
    ASSERT_NE(cell.label2, nullptr);
    // On the cell itself, held by it.
    EXPECT_EQ(cell.label1->superview(), &cell);
    EXPECT_EQ(cell.label2->superview(), &cell);
    EXPECT_EQ(cell.subviews().size(), 2u);

    // The row already reads 0, yet none of row 0's texts appear: the labels and the sentence stay
    // empty until setRow fills them.
    EXPECT_EQ(cell.label1->text(), "");
    EXPECT_EQ(cell.label2->text(), "");
    EXPECT_EQ(cell.accessibilityLabel(), "");
    EXPECT_TRUE(cell.isAccessibilityElement());
}

TEST(TabularDataCell, SetRowFillsLabelsAndSentence)
{
    for (const auto& c : constantOne) {
        SCOPED_TRACE(c.row);
        // A fresh cell for each case, so no text left by the row before can satisfy a check.
        TabularDataCell cell(platform::TableViewCellStyle::Default, nullptr);
        // The constant goes in before the row, since setRow builds the texts from the constant
        // held at that moment.
        cell.setFormulaConstant(1.0f);
        cell.setRow(c.row);
        EXPECT_EQ(cell.row(), c.row);
        EXPECT_EQ(cell.label1->text(), c.point);
        EXPECT_EQ(cell.label2->text(), c.shown);
        EXPECT_EQ(cell.accessibilityLabel(), c.sentence);
    }
}

TEST(TabularDataCell, ConstantStoredAfterTheRowShowsOnlyAtTheNextSetRow)
{
    TabularDataCell cell(platform::TableViewCellStyle::Default, nullptr);
    cell.setFormulaConstant(1.0f);
    cell.setRow(99);
    cell.setFormulaConstant(2.5f);
    EXPECT_EQ(cell.formulaConstant(), 2.5f);
    EXPECT_EQ(cell.label1->text(), "f(6.16) = ");
    EXPECT_EQ(cell.label2->text(), "-0.77174");
    EXPECT_EQ(cell.accessibilityLabel(), "f of 6.16 equals -0.77");

    // Setting the same row again must still rebuild the texts, so setRow cannot return early on an
    // unchanged row: -0.77174133 times 2.5 gives -1.92935, spoken as -1.93.
    cell.setRow(99);
    EXPECT_EQ(cell.label1->text(), "f(6.16) = ");
    EXPECT_EQ(cell.label2->text(), "-1.92935");
    EXPECT_EQ(cell.accessibilityLabel(), "f of 6.16 equals -1.93");
}

TEST(TabularDataCell, ShowsInfiniteValuesInOurForm)
{
    TabularDataCell cell(platform::TableViewCellStyle::Default, nullptr);
    cell.setFormulaConstant(std::numeric_limits<float>::infinity());
    // Row 50 has x exactly 0, and infinity times 0 is not a number, hence undefined.
    cell.setRow(50);
    EXPECT_EQ(cell.label2->text(), "undefined");
    EXPECT_EQ(cell.accessibilityLabel(), "f of 0.00 equals undefined");
    // At x = -6.16 the sine is positive, so x times sin x is negative and the infinite constant
    // makes it negative infinity.
    cell.setRow(1);
    EXPECT_EQ(cell.label2->text(), "-\u221E");
    EXPECT_EQ(cell.accessibilityLabel(), "f of -6.16 equals negative infinity");
}

} // namespace
