// The values table in the page, for now an EMPTY one: it shows as a white box, never asks its data
// source for anything and so has no rows, no cells, no scrolling, no keyboard and no row focus.
// What it lacks is the whole of the desktop's TableView (platform/qt/TableView.cpp): the rows in
// view asked for as they come in and dropped as they leave, scrolling, the keys, a reader's rows.

#include "platform/TableView.h"

#include "platform/web/Dom.h"
#include "platform/web/ElementBacking.h"

#include <algorithm>
#include <cmath>

namespace platform {

TableViewCell::TableViewCell(TableViewCellStyle style, const char* reuseIdentifier)
    : View(Rect {0.0f, 0.0f, 320.0f, TableView::defaultRowHeight})
    , m_style(style)
    , m_reuseIdentifier(reuseIdentifier ? reuseIdentifier : "")
{
    setBackgroundColor(Color::whiteColor());
}

TableView::TableView()
    : View(Rect {})
{
    setBackgroundColor(Color::whiteColor());
}

TableView::~TableView() = default;

void TableView::setDataSource(TableViewDataSource* dataSource)
{
    m_dataSource = dataSource;
    m_rowCountKnown = false;
}

void TableView::reloadData() { m_rowCountKnown = false; }

float TableView::maximumContentOffset() const
{
    return std::max(0.0f, static_cast<float>(m_rowCount) * m_rowHeight - frame().height());
}

void TableView::setContentOffset(float offset)
{
    if (!std::isfinite(offset))
        offset = 0.0f;
    m_offset = std::clamp(offset, 0.0f, maximumContentOffset());
}

TableViewCell* TableView::cellForRowAtIndexPath(const IndexPath& indexPath) const
{
    const auto found = m_cells.find(indexPath.row);
    return found == m_cells.end() ? nullptr : found->second;
}

std::pair<long, long> TableView::visibleRows() const { return {0, -1}; }

void TableView::setFocusedRow(long row)
{
    if (row >= 0 && row < m_rowCount)
        m_focusedRow = row;
}

Rect TableView::rectForRow(long row) const
{
    return {0.0f, static_cast<float>(row) * m_rowHeight - m_offset, frame().width(), m_rowHeight};
}

void TableView::setFrame(const Rect& frame) { View::setFrame(frame); }

void TableView::layoutRows() { }

void TableView::updateScrollRange() { }

} // namespace platform
