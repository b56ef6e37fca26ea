// What a table keeps of its own on every backend: its data source, its rows' places and which of
// them are in view, the cells it holds, and the start-over of a reload. Scrolling, showing the rows
// and their focus are each backend's.

#include "platform/TableView.h"

#include <algorithm>
#include <cmath>

namespace platform {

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
    m_focusedRow = -1;
    m_offset = 0.0f;
    m_rowCountKnown = false;
    forgetDroppedRows();
    layoutRows();
}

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
    showFocusedRow();
}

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

std::pair<long, long> TableView::visibleRows() const
{
    if (m_rowCount <= 0 || frame().height() <= 0.0f)
        return {0, -1};
    const long first = std::clamp(static_cast<long>(std::floor(m_offset / m_rowHeight)), 0L, m_rowCount - 1);
    const long last = std::clamp(
        static_cast<long>(std::ceil((m_offset + frame().height()) / m_rowHeight)) - 1, first, m_rowCount - 1);
    return {first, last};
}

} // namespace platform
