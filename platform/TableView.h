#pragma once

#include "platform/View.h"

#include <map>
#include <memory>

namespace platform {

struct IndexPath {
    long section = 0;
    long row = 0;
};

// The one style of cell this platform has: a plain row that the cell lays out itself.
enum class TableViewCellStyle { Default = 0 };

// One row of a table: a view that others can be added to at fixed frames. The screen reader
// reads the row as one element, by its accessibility label.
class TableViewCell : public View {
public:
    TableViewCell(TableViewCellStyle style, const char* reuseIdentifier);

    bool isAccessibilityElement() const override { return true; }

protected:
    TableViewCell(
        std::unique_ptr<ViewBacking> backing, TableViewCellStyle style, const char* reuseIdentifier);

private:
    TableViewCellStyle m_style;
    std::string m_reuseIdentifier;

    friend class Probe; // the tests read, through it, what the program never asks
};

class TableBacking;
class TableView;

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual long tableViewNumberOfRowsInSection(TableView* tableView, long section) = 0;
    virtual std::unique_ptr<TableViewCell> tableViewCellForRowAtIndexPath(
        TableView* tableView, const IndexPath& indexPath)
        = 0;
};

// A scrolling list of rows in one section. Up, Down, Page Up, Page Down (and Space), Home and End
// move the focused row, which a screen reader reads by its cell's accessibility label. It asks its
// data source for the number of rows, for a cell for each row it holds, and again for a row that
// comes into view, which so shows what its cell says at that moment; for nothing else. Which rows
// it holds is the backend's: the desktop only those in view (a row that scrolls out is dropped),
// the page every row, which a reader of the page reads also out of sight. Cells are never reused.
class TableView : public View {
public:
    static constexpr float defaultRowHeight = 44.0f;

    TableView();
    ~TableView() override;

    void setDataSource(TableViewDataSource* dataSource);

    float rowHeight() const { return m_rowHeight; }

    // Drops every row and asks the data source again for the rows in view. The list starts over
    // as it was first shown: scrolled to its top, and no row focused, so that the keyboard (and a
    // screen reader) comes to the first row.
    void reloadData();

    long numberOfRows() const { return m_rowCount; }
    float contentOffset() const { return m_offset; }
    void setContentOffset(float offset);
    float maximumContentOffset() const;

    // The cell of a row that is in view, or nullptr.
    TableViewCell* cellForRowAtIndexPath(const IndexPath& indexPath) const;
    // The rows in view, first to last (empty range when none).
    std::pair<long, long> visibleRows() const;

    // The row that the keyboard (and a screen reader) is on; -1 before any. Setting it scrolls
    // the row into view.
    long focusedRow() const { return m_focusedRow; }
    void setFocusedRow(long row);
    // The row the keyboard comes to as it comes into the list: the focused one, else the first in
    // view.
    long rowTakingFocus() const { return m_focusedRow >= 0 ? m_focusedRow : visibleRows().first; }
    // Where a row lies, in the table's own coordinates (it may lie outside them).
    Rect rectForRow(long row) const;

    void setFrame(const Rect& frame) override;

    // The list's keys, while it holds the keyboard focus.
    bool keyPressed(const KeyEvent& key) override;

protected:
    // `backing` is also the table's TableBacking.
    explicit TableView(std::unique_ptr<ViewBacking> backing);

private:
    void layoutRows();
    void updateScrollRange();

    TableBacking* m_rows;
    TableViewDataSource* m_dataSource = nullptr;
    float m_rowHeight = defaultRowHeight;
    long m_rowCount = 0;
    bool m_rowCountKnown = false;
    float m_offset = 0.0f;
    long m_focusedRow = -1;
    std::map<long, TableViewCell*> m_cells; // the rows that have a cell, which the table owns as subviews
    std::pair<long, long> m_shown {0, -1}; // the rows in view at the last layout
    bool m_inLayout = false;

    friend class TableWidget; // the desktop's
    friend class ListBoxBacking; // the page's
};

} // namespace platform
