// What a table is on every backend: its data source, its rows' places and which of them are in
// view, the cells it holds, the scrolling, the keys and the start-over of a reload. Its
// TableBacking shows the rows, their scrolling and their focus in the backend's way.

#include "platform/TableView.h"

#include "platform/core/Dispatch.h"
#include "platform/core/ScreenSize.h"
#include "platform/core/TableBacking.h"
#include "platform/core/ViewBacking.h"

#include <algorithm>
#include <cmath>

namespace platform {

TableViewCell::TableViewCell(
    std::unique_ptr<ViewBacking> backing, TableViewCellStyle style, const char* reuseIdentifier)
    : View(std::move(backing))
    , m_style(style)
    , m_reuseIdentifier(reuseIdentifier ? reuseIdentifier : "")
{
    // A provisional place: layoutRows sets the cell's real frame once it has put the cell into the
    // table.
    setFrame(Rect {0.0f, 0.0f, screenSize.width, TableView::defaultRowHeight});
    setBackgroundColor(Color::whiteColor());
}

// m_rows points into the backing that View owns, so it is valid as long as the view's backing is.
// The cast is to a reference: a backing that is not also a TableBacking throws std::bad_cast here.
TableView::TableView(std::unique_ptr<ViewBacking> backing)
    : View(std::move(backing))
    , m_rows(&dynamic_cast<TableBacking&>(View::backing()))
{
}

TableView::~TableView() = default;

// Nothing is asked or laid out yet. As the row count is now unknown, setFrame does not lay out
// either; reloadData does.
void TableView::setDataSource(TableViewDataSource* dataSource)
{
    m_dataSource = dataSource;
    m_rowCountKnown = false;
}

void TableView::reloadData()
{
    for (auto& [row, cell] : m_cells)
        takeSubview(*cell); // and so destroyed
    m_cells.clear();
    // An empty range, so that in the next layout each row in view counts as newly come into view.
    m_shown = {0, -1};
    m_focusedRow = -1;
    m_offset = 0.0f;
    m_rowCountKnown = false;
    m_rows->forgetRows();
    layoutRows();
}

// Scrolls just far enough to show the whole row. With a height of 100, rows of 40 and offset 0,
// row 3 ends at 160, so the offset becomes 60 and the row fills 60 to 100 of the view.
void TableView::setFocusedRow(long row)
{
    if (row < 0 || row >= m_rowCount)
        return;
    m_focusedRow = row;
    const Rect r = rectForRow(row);
    if (r.minY() < 0.0f)
        setContentOffset(m_offset + r.minY());
    else if (r.maxY() > frame().height())
        setContentOffset(m_offset + r.maxY() - frame().height());
    m_rows->showFocusedRow();
}

// In the table's own coordinates, with the scrolling taken off: a row above the visible part has a
// negative y.
Rect TableView::rectForRow(long row) const
{
    return {0.0f, static_cast<float>(row) * m_rowHeight - m_offset, frame().width(), m_rowHeight};
}

float TableView::maximumContentOffset() const
{
    return std::max(0.0f, static_cast<float>(m_rowCount) * m_rowHeight - frame().height());
}

void TableView::setFrame(const Rect& frame)
{
    View::setFrame(frame);
    if (m_rowCountKnown)
        layoutRows();
}

TableViewCell* TableView::cellForRowAtIndexPath(const IndexPath& indexPath) const
{
    const auto found = m_cells.find(indexPath.row);
    return found == m_cells.end() ? nullptr : found->second;
}

// First and last row in view, both inclusive; {0, -1} means none, so that loops from first to last
// do nothing.
std::pair<long, long> TableView::visibleRows() const
{
    if (m_rowCount <= 0 || frame().height() <= 0.0f)
        return {0, -1};
    const long first = std::clamp(static_cast<long>(std::floor(m_offset / m_rowHeight)), 0L, m_rowCount - 1);
    // Rounding up and taking one off leaves out a row that only touches the bottom edge: height
    // 100, offset 20 and rows of 40 give 120 / 40 = 3, so row 2 is last.
    const long last = std::clamp(
        static_cast<long>(std::ceil((m_offset + frame().height()) / m_rowHeight)) - 1, first, m_rowCount - 1);
    return {first, last};
}

void TableView::setContentOffset(float offset)
{
    // clamp would let a NaN through, as each comparison with it is false.
    if (!std::isfinite(offset))
        offset = 0.0f;
    offset = std::clamp(offset, 0.0f, maximumContentOffset());
    if (offset == m_offset)
        return;
    m_offset = offset;
    if (m_inLayout || !m_dataSource) {
        // The layout under way shows the offset as it ends; with no rows, there is none to run.
        if (!m_inLayout)
            updateScrollRange();
        return;
    }
    layoutRows();
}

void TableView::updateScrollRange() { m_rows->showScrollPosition(m_offset, maximumContentOffset()); }

// Brings the held cells in line with the offset, the frame and the row count: drops cells, makes
// or remakes others, then places them. The data source and the backing are called on the way and
// may call back into the table; m_inLayout keeps a nested run from changing m_cells under these
// loops.
void TableView::layoutRows()
{
    if (m_inLayout || !m_dataSource)
        return;
    m_inLayout = true;
    if (!m_rowCountKnown) {
        long rows = 0;
        dispatch(
            "the table's data source", [&] { rows = m_dataSource->tableViewNumberOfRowsInSection(this, 0); });
        m_rowCount = std::max(0L, rows);
        m_rowCountKnown = true;
        // The new count may be smaller, which can leave the old offset beyond the end.
        m_offset = std::clamp(m_offset, 0.0f, maximumContentOffset());
    }
    const std::pair<long, long> shown = visibleRows();
    const long first = shown.first;
    const long last = shown.second;
    const bool everyRow = m_rows->holdsEveryRow();
    const float width = m_rows->rowWidth();
    const auto inView = [&](long row) { return row >= first && row <= last; };
    bool placedRows = false;

    m_rows->rowsChanging();
    for (auto it = m_cells.begin(); it != m_cells.end();) {
        if (it->first >= m_rowCount || (!everyRow && !inView(it->first))) {
            // The backing hears of it while the cell still exists.
            m_rows->cellLeavesView(it->first, *it->second);
            takeSubview(*it->second); // and so destroyed
            it = m_cells.erase(it);
        } else {
            ++it;
        }
    }
    const long from = everyRow ? 0 : first;
    const long to = everyRow ? m_rowCount - 1 : last;
    for (long row = from; row <= to; ++row) {
        const auto found = m_cells.find(row);
        TableViewCell* cell = found == m_cells.end() ? nullptr : found->second;
        // A backing that holds every row still gets a fresh cell for each row that scrolls in: if
        // rows 0 to 3 were shown and now 2 to 5 are, rows 4 and 5 are asked for again and 2 and 3
        // keep theirs.
        const bool comesIntoView = inView(row) && !(row >= m_shown.first && row <= m_shown.second);
        if (!cell || comesIntoView) {
            std::unique_ptr<TableViewCell> made;
            dispatch("the table's data source", [&] {
                made = m_dataSource->tableViewCellForRowAtIndexPath(this, {0, row});
            });
            // Without a new cell, the old one, if there is one, stays where it was.
            if (!made)
                continue;
            // Asked before the old cell goes, so that the focus can be given to its replacement.
            const bool hadFocus = cell && m_rows->rowHasFocus(row);
            if (cell) {
                m_cells.erase(row);
                takeSubview(*cell); // and so destroyed
            }
            cell = made.get();
            addSubview(std::move(made));
            // The nearest held row below this one in the list. Scrolling up makes row 2 while 3 to
            // 5 are held, so its cell must go before that of row 3, not at the end.
            const auto next = m_cells.upper_bound(row);
            m_rows->placeCell(row, *cell, next == m_cells.end() ? nullptr : next->second);
            m_cells[row] = cell;
            placedRows = true;
            if (hadFocus)
                m_rows->focusRow(row);
        }
        // In a list that holds every row, the rows lie in its content, which the backend scrolls.
        const Rect place {
            0.0f, static_cast<float>(row) * m_rowHeight - (everyRow ? 0.0f : m_offset), width, m_rowHeight};
        if (!everyRow || cell->frame() != place)
            cell->setFrame(place);
    }
    m_rows->rowsChanged();
    // Only now, as the loop above compares with the range of the layout before.
    m_shown = shown;
    // With no rows left this gives -1, no focused row.
    if (m_focusedRow >= m_rowCount)
        m_focusedRow = m_rowCount - 1;
    updateScrollRange();
    m_rows->rowsLaidOut(placedRows);
    m_inLayout = false;
}

// Returns whether the table used the key.
bool TableView::keyPressed(const KeyEvent& key)
{
    const long rows = m_rowCount;
    if (rows <= 0 || key.otherModifiers)
        return false;
    // A page is the rows that show, less one, so that the row last in view is first in the next.
    const long perPage = std::max(1L, static_cast<long>(m_rows->visibleHeight() / m_rowHeight) - 1);
    // With no focused row, moves count from row 0: Down goes to row 1.
    const long current = std::max(0L, m_focusedRow);
    long row = current;
    switch (key.key) {
    case KeyEvent::Key::Down:
        row = current + 1;
        break;
    case KeyEvent::Key::Up:
        row = current - 1;
        break;
    case KeyEvent::Key::PageDown:
    case KeyEvent::Key::Space:
        row = current + perPage;
        break;
    case KeyEvent::Key::PageUp:
        row = current - perPage;
        break;
    case KeyEvent::Key::Home:
        row = 0;
        break;
    case KeyEvent::Key::End:
        row = rows - 1;
        break;
    default:
        return false;
    }
    row = std::clamp(row, 0L, rows - 1);
    // A key that moves nothing, such as Down on the last row, still counts as used. If the
    // keyboard's focus is elsewhere, it is brought to the row below.
    if (row == m_focusedRow && m_rows->rowHasFocus(row))
        return true;
    // The scrolling comes first: its layout makes the cell that focusRow then goes to.
    setFocusedRow(row);
    m_rows->focusRow(row);
    return true;
}

} // namespace platform
