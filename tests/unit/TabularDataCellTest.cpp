// The values table's row: the sample point and value of a row, the texts it shows and says, and
// the two labels that show them (how they look in the table: ValuesPanelTest).

#include "TabularDataCell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

struct RowCase {
    int row;
    float x;
    float value;
    const char* point;
    const char* shown;
    const char* sentence;
};

// C = 1. The floats are written with the digits that identify them.
const RowCase constantOne[] = {
    {0, -6.2831855f, 1.0985871e-06f, "f(-6.28) = ", "0.00000", "f of -6.28 equals 0.00"},
    {1, -6.1575217f, -0.77174133f, "f(-6.16) = ", "-0.77174", "f of -6.16 equals -0.77"},
    {10, -5.0265484f, -4.7805314f, "f(-5.03) = ", "-4.78053", "f of -5.03 equals -4.78"},
    {25, -3.1415927f, -2.7464677e-07f, "f(-3.14) = ", "-0.00000", "f of -3.14 equals -0.00"},
    {49, -0.12566371f, 0.01574984f, "f(-0.13) = ", "0.01575", "f of -0.13 equals 0.02"},
    {50, 0.0f, 0.0f, "f(0.00) = ", "0.00000", "f of 0.00 equals 0.00"},
    {51, 0.12566371f, 0.01574984f, "f(0.13) = ", "0.01575", "f of 0.13 equals 0.02"},
    {75, 3.1415927f, -2.7464677e-07f, "f(3.14) = ", "-0.00000", "f of 3.14 equals -0.00"},
    {99, 6.1575217f, -0.77174133f, "f(6.16) = ", "-0.77174", "f of 6.16 equals -0.77"},
};

TEST(TabularDataCellTexts, WorkedRowsWithConstantOne)
{
    for (const auto& c : constantOne) {
        SCOPED_TRACE(c.row);
        const auto t = TabularDataCell::textsForRow(c.row, 1.0f);
        EXPECT_EQ(t.x, c.x);
        EXPECT_EQ(t.value, c.value);
        EXPECT_EQ(t.point, c.point);
        EXPECT_EQ(t.shown, c.shown);
        EXPECT_EQ(t.sentence, c.sentence);
    }
    // Row 50 lies exactly on 0 and its value is a positive zero.
    EXPECT_FALSE(std::signbit(TabularDataCell::textsForRow(50, 1.0f).x));
    EXPECT_FALSE(std::signbit(TabularDataCell::textsForRow(50, 1.0f).value));
}

TEST(TabularDataCellTexts, OtherConstantAtLastRow)
{
    const auto t = TabularDataCell::textsForRow(99, 2.5f);
    EXPECT_EQ(t.shown, "-1.92935");
    EXPECT_EQ(t.sentence, "f of 6.16 equals -1.93");
}

// A zero constant gives zero values whose signs follow x and sin x; a negative zero flips them.
TEST(TabularDataCellTexts, SignsOfZeroValues)
{
    struct ZeroCase {
        int row;
        bool negativeForPositiveZero;
    };
    const ZeroCase rows[]
        = {{0, false}, {1, true}, {25, true}, {26, false}, {50, false}, {74, false}, {75, true}, {99, true}};
    for (const auto& r : rows) {
        for (const float c : {0.0f, -0.0f}) {
            const bool negative = std::signbit(c) ? !r.negativeForPositiveZero : r.negativeForPositiveZero;
            SCOPED_TRACE(testing::Message() << "row " << r.row << " C " << (std::signbit(c) ? "-0" : "+0"));
            const auto t = TabularDataCell::textsForRow(r.row, c);
            EXPECT_EQ(t.value, 0.0f);
            EXPECT_EQ(std::signbit(t.value), negative);
            EXPECT_EQ(t.shown, negative ? "-0.00000" : "0.00000");
            const std::string ending = negative ? "equals -0.00" : "equals 0.00";
            EXPECT_TRUE(t.sentence.ends_with(" " + ending)) << t.sentence;
        }
    }
}

TEST(TabularDataCellTexts, MiddleRowTakesTheSignOfTheConstant)
{
    for (const float c : {-1.0f, -2.5f, -0.0f}) {
        SCOPED_TRACE(c);
        const auto t = TabularDataCell::textsForRow(50, c);
        EXPECT_EQ(t.point, "f(0.00) = ");
        EXPECT_EQ(t.shown, "-0.00000");
        EXPECT_EQ(t.sentence, "f of 0.00 equals -0.00");
    }
    for (const float c : {1.0f, 0.0f}) {
        SCOPED_TRACE(c);
        EXPECT_EQ(TabularDataCell::textsForRow(50, c).shown, "0.00000");
    }
}

TEST(TabularDataCellTexts, MirrorRowsHaveOppositePointsAndEqualValues)
{
    for (const float c : {1.0f, -2.5f, 0.3f}) {
        for (int r = 1; r <= 49; ++r) {
            SCOPED_TRACE(testing::Message() << "C " << c << " row " << r);
            const auto left = TabularDataCell::textsForRow(r, c);
            const auto right = TabularDataCell::textsForRow(100 - r, c);
            EXPECT_EQ(right.x, -left.x);
            EXPECT_EQ(right.shown, left.shown);
        }
    }
}

// Our own form for results that are not numbers: symbols on screen, words for the screen reader.
TEST(TabularDataCellTexts, InfiniteAndUndefinedValues)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        int row;
        float c;
        const char* shown;
        const char* sentence;
    };
    const Case cases[] = {
        {49, inf, "\u221E", "f of -0.13 equals infinity"},
        {1, inf, "-\u221E", "f of -6.16 equals negative infinity"},
        {49, -inf, "-\u221E", "f of -0.13 equals negative infinity"},
        {50, inf, "undefined", "f of 0.00 equals undefined"},
        {50, -inf, "undefined", "f of 0.00 equals undefined"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " C " << c.c);
        const auto t = TabularDataCell::textsForRow(c.row, c.c);
        EXPECT_EQ(t.shown, c.shown);
        EXPECT_EQ(t.sentence, c.sentence);
    }
}

// ---- the cell itself ----

TEST(TabularDataCell, NewCellHasTwoEmptyLabels)
{
    TabularDataCell cell(platform::TableViewCellStyle::Default, nullptr);
    EXPECT_EQ(cell.row(), 0);
    EXPECT_EQ(cell.formulaConstant(), 0.0f);
    EXPECT_EQ(cell.style(), platform::TableViewCellStyle::Default);
    EXPECT_EQ(cell.reuseIdentifier(), "");

    ASSERT_NE(cell.label1, nullptr);
    ASSERT_NE(cell.label2, nullptr);
    // On the cell itself, held by it.
    EXPECT_EQ(cell.label1->superview(), &cell);
    EXPECT_EQ(cell.label2->superview(), &cell);
    EXPECT_EQ(cell.subviews().size(), 2u);

    EXPECT_EQ(cell.label1->text(), "");
    EXPECT_EQ(cell.label2->text(), "");
    EXPECT_EQ(cell.accessibilityLabel(), "");
    EXPECT_TRUE(cell.isAccessibilityElement());
}

TEST(TabularDataCell, SetRowFillsLabelsAndSentence)
{
    for (const auto& c : constantOne) {
        SCOPED_TRACE(c.row);
        TabularDataCell cell(platform::TableViewCellStyle::Default, nullptr);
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

    cell.setRow(99);
    EXPECT_EQ(cell.label1->text(), "f(6.16) = ");
    EXPECT_EQ(cell.label2->text(), "-1.92935");
    EXPECT_EQ(cell.accessibilityLabel(), "f of 6.16 equals -1.93");
}

TEST(TabularDataCell, ShowsInfiniteValuesInOurForm)
{
    TabularDataCell cell(platform::TableViewCellStyle::Default, nullptr);
    cell.setFormulaConstant(std::numeric_limits<float>::infinity());
    cell.setRow(50);
    EXPECT_EQ(cell.label2->text(), "undefined");
    EXPECT_EQ(cell.accessibilityLabel(), "f of 0.00 equals undefined");
    cell.setRow(1);
    EXPECT_EQ(cell.label2->text(), "-\u221E");
    EXPECT_EQ(cell.accessibilityLabel(), "f of -6.16 equals negative infinity");
}

} // namespace
