// The values table's row: the sample point and value of a row and the texts it shows and says
// (the cell's labels: TabularDataCellLabelsTest; how they look in the table: ValuesPanelTest).
// No Qt here: the WebAssembly lane runs these too.

#include "TabularDataCell.h"
#include "TabularDataCellRows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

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

} // namespace
