// The values table's rows, scrolling and keys, as the core lays them out and moves them, on an
// in-memory backing of either kind: one that holds only the rows in view (the desktop's) and one
// that holds every row (the page's).

#include "MemoryHost.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::IndexPath;
using platform::KeyEvent;
using platform::MemoryTableBacking;
using platform::MemoryViewBacking;
using platform::Rect;
using platform::TableView;
using platform::TableViewCell;
using platform::TableViewCellStyle;
using Key = KeyEvent::Key;

constexpr long rowCount = 100;
constexpr float rowHeight = TableView::defaultRowHeight; // 44
// Five rows show, the last of them just: a page is four rows.
constexpr Rect tableFrame {0.0f, 0.0f, 320.0f, 5 * rowHeight};

class MemoryCell : public TableViewCell {
public:
    explicit MemoryCell(long row)
        : TableViewCell(std::make_unique<MemoryViewBacking>(*this), TableViewCellStyle::Default, "row")
    {
        setAccessibilityLabel("row " + std::to_string(row));
    }
};

class MemoryTable : public TableView {
public:
    explicit MemoryTable(bool everyRow)
        : TableView(std::make_unique<MemoryTableBacking>(*this, everyRow))
    {
    }
    MemoryTableBacking& rows() const { return static_cast<MemoryTableBacking&>(backing()); }
};

// A hundred rows, each cell labelled by its row; counts what the table asks for.
class Rows : public platform::TableViewDataSource {
public:
    long tableViewNumberOfRowsInSection(TableView*, long) override { return rowCount; }
    std::unique_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView*, const IndexPath& at) override
    {
        ++asked[at.row];
        return std::make_unique<MemoryCell>(at.row);
    }
    std::map<long, int> asked;
};

KeyEvent key(Key k, bool shift = false, bool otherModifiers = false)
{
    KeyEvent e;
    e.key = k;
    e.shift = shift;
    e.otherModifiers = otherModifiers;
    return e;
}

std::vector<long> rowsWithCells(const TableView& table)
{
    std::vector<long> rows;
    for (long row = 0; row < table.numberOfRows(); ++row)
        if (table.cellForRowAtIndexPath({0, row}))
            rows.push_back(row);
    return rows;
}

std::vector<long> range(long first, long last)
{
    std::vector<long> rows;
    for (long row = first; row <= last; ++row)
        rows.push_back(row);
    return rows;
}

class TableKeysTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        table.setDataSource(&source);
        table.setFrame(tableFrame);
        table.reloadData();
    }

    MemoryTable table {GetParam()};
    Rows source;
};

// ---- the keys ----

struct KeyCase {
    const char* name;
    long from; // the focused row before the key
    KeyEvent key;
    bool taken;
    long to; // the focused row after it
    // Just enough scrolling to show the row: its top at the top when it lay above the view, its
    // bottom at the bottom when below.
    float offset;
};

const KeyCase keyCases[] = {
    {"DownGoesToTheNextRow", 0, key(Key::Down), true, 1, 0.0f},
    {"UpAtTheFirstRowStays", 0, key(Key::Up), true, 0, 0.0f},
    {"UpGoesToTheRowBefore", 2, key(Key::Up), true, 1, 0.0f},
    {"PageDownGoesFourRowsTheLastInView", 0, key(Key::PageDown), true, 4, 0.0f},
    {"SpaceIsPageDown", 0, key(Key::Space), true, 4, 0.0f},
    {"PageDownBeyondTheViewScrollsItsBottomUnder", 4, key(Key::PageDown), true, 8,
        9 * rowHeight - 5 * rowHeight},
    {"PageUpGoesFourRowsBack", 10, key(Key::PageUp), true, 6, 6 * rowHeight},
    {"PageUpNearTheTopStopsAtTheFirst", 2, key(Key::PageUp), true, 0, 0.0f},
    {"EndGoesToTheLastRow", 0, key(Key::End), true, rowCount - 1, (rowCount - 5) * rowHeight},
    {"HomeGoesToTheFirstRow", rowCount - 1, key(Key::Home), true, 0, 0.0f},
    {"DownAtTheLastRowStays", rowCount - 1, key(Key::Down), true, rowCount - 1, (rowCount - 5) * rowHeight},
    {"ShiftDownStillMoves", 0, key(Key::Down, true), true, 1, 0.0f},
    {"ControlDownIsNotTheList's", 0, key(Key::Down, false, true), false, 0, 0.0f},
    {"LeftIsNotTheList's", 3, key(Key::Left), false, 3, 0.0f},
    {"ReturnIsNotTheList's", 3, key(Key::Return), false, 3, 0.0f},
    {"EscapeGoesOnToTheScreen", 3, key(Key::Escape), false, 3, 0.0f},
};

TEST_P(TableKeysTest, KeysMoveTheFocusedRowAndScrollItIntoView)
{
    for (const KeyCase& c : keyCases) {
        SCOPED_TRACE(c.name);
        table.reloadData();
        table.setFocusedRow(c.from);
        table.rows().focusRow(c.from);
        // Where the list lies before the key is the rule's own: the row before it just in view.
        const float before = table.contentOffset();

        EXPECT_EQ(table.keyPressed(c.key), c.taken);

        EXPECT_EQ(table.focusedRow(), c.to);
        EXPECT_EQ(table.rows().keyboardRow, c.to) << "the keyboard's focus follows the focused row";
        EXPECT_FLOAT_EQ(table.contentOffset(), c.taken ? c.offset : before);
        EXPECT_FLOAT_EQ(table.rows().shownOffset, table.contentOffset()) << "the backend scrolls there";
    }
}

TEST_P(TableKeysTest, AKeyInAListWithNoFocusedRowStartsFromTheFirst)
{
    ASSERT_EQ(table.focusedRow(), -1);
    EXPECT_TRUE(table.keyPressed(key(Key::Down)));
    EXPECT_EQ(table.focusedRow(), 1);
}

TEST_P(TableKeysTest, AKeyThatStaysOnTheRowBringsTheKeyboardFocusBackToIt)
{
    table.setFocusedRow(0);
    table.rows().keyboardRow = -1; // the focus is elsewhere in the list's element
    EXPECT_TRUE(table.keyPressed(key(Key::Up)));
    EXPECT_EQ(table.rows().keyboardRow, 0) << "the focus is brought to the row";
}

TEST_P(TableKeysTest, TheKeyboardComesToTheFocusedRowElseToTheFirstInView)
{
    table.setContentOffset(30 * rowHeight);
    EXPECT_EQ(table.rowTakingFocus(), 30) << "no row focused yet";
    table.setFocusedRow(32);
    table.setContentOffset(60 * rowHeight);
    EXPECT_EQ(table.rowTakingFocus(), 32) << "the focused row, scrolled out of view";
}

// ---- the rows ----

TEST_P(TableKeysTest, TheRowsInViewHaveCellsAskedForOnce)
{
    const bool everyRow = GetParam();
    EXPECT_EQ(rowsWithCells(table), everyRow ? range(0, rowCount - 1) : range(0, 4));
    for (long row = 0; row < rowCount; ++row)
        EXPECT_EQ(source.asked[row], row <= 4 || everyRow ? 1 : 0) << "row " << row;
    EXPECT_EQ(table.rows().placed, everyRow ? range(0, rowCount - 1) : range(0, 4));
}

TEST_P(TableKeysTest, ARowThatComesIntoViewIsAskedForAgainAndOneThatLeavesIsDroppedOrKept)
{
    const bool everyRow = GetParam();
    source.asked.clear();
    table.rows().dropped.clear();

    table.setContentOffset(10 * rowHeight);

    EXPECT_EQ(table.visibleRows(), std::make_pair(10L, 14L));
    for (long row = 0; row < rowCount; ++row)
        EXPECT_EQ(source.asked[row], row >= 10 && row <= 14 ? 1 : 0) << "row " << row;
    if (everyRow) {
        EXPECT_EQ(rowsWithCells(table), range(0, rowCount - 1));
        EXPECT_TRUE(table.rows().dropped.empty());
    } else {
        EXPECT_EQ(rowsWithCells(table), range(10, 14));
        EXPECT_EQ(table.rows().dropped, range(0, 4));
    }

    table.setContentOffset(0.0f);
    EXPECT_EQ(source.asked[0], 1) << "back in view, asked for again";
    EXPECT_EQ(source.asked[12], 1) << "out of view again, not asked for";
}

TEST_P(TableKeysTest, RowsLieOneUnderTheOtherInViewOrInTheContent)
{
    const bool everyRow = GetParam();
    table.setContentOffset(2.5f * rowHeight);
    for (long row : {2L, 3L, 7L}) {
        const TableViewCell* cell = table.cellForRowAtIndexPath({0, row});
        ASSERT_NE(cell, nullptr) << "row " << row;
        // In the content the backend scrolls, or in the view, moved up by the offset.
        const float y = static_cast<float>(row) * rowHeight - (everyRow ? 0.0f : 2.5f * rowHeight);
        EXPECT_EQ(cell->frame(), (Rect {0.0f, y, 320.0f, rowHeight})) << "row " << row;
    }
}

TEST_P(TableKeysTest, AReloadStartsOverAtTheTopWithNoRowFocused)
{
    table.setFocusedRow(60);
    ASSERT_GT(table.contentOffset(), 0.0f);
    source.asked.clear();

    table.reloadData();

    EXPECT_EQ(table.focusedRow(), -1);
    EXPECT_FLOAT_EQ(table.contentOffset(), 0.0f);
    EXPECT_EQ(table.rows().keyboardRow, -1);
    EXPECT_EQ(source.asked[0], 1) << "every row in view is asked for anew";
}

INSTANTIATE_TEST_SUITE_P(Backings, TableKeysTest, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "EveryRow" : "RowsInView"; });

} // namespace
