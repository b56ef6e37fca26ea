// The values table in the page: a list box whose rows are its cells' elements, scrolled by the
// browser (wheel, touch, the scroll bar) and by the keys, as the desktop's list is.
//
// Unlike the desktop's list, which holds only the rows in view, the page holds a cell for every
// row: a screen reader in the browser reads the page's elements, not the program, so a row it is
// to read must be there, with its name, also out of sight. A row that comes into view is still
// asked for again, as on the desktop, and so shows the constant of that moment.

#include "platform/TableView.h"

#include "platform/core/Dispatch.h"
#include "platform/core/ScreenSize.h"
#include "platform/web/Dom.h"
#include "platform/web/ElementBacking.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace platform {

using emscripten::val;

namespace {

// One row's element: an option of the list box, named by the cell's accessibility label, with a
// plain list's separator line along its bottom.
class CellBacking final : public ElementBacking {
public:
    explicit CellBacking(TableViewCell& cell)
        : ElementBacking(cell, createElement("div"))
    {
        val e = element();
        setAttribute(e, "role", "option");
        setAttribute(e, "tabindex", "-1");
        setAttribute(e, "aria-selected", "false");
        setStyle(e, "border-bottom", "1px solid rgb(224, 224, 224)");
        setStyle(e, "overflow", "hidden");
        setStyle(e, "outline-offset", "-2px");
    }

protected:
    bool scrolledBySuperview() const override { return true; }
};

} // namespace

// ---- cell ----

TableViewCell::TableViewCell(TableViewCellStyle style, const char* reuseIdentifier)
    : View(std::make_unique<CellBacking>(*this))
    , m_style(style)
    , m_reuseIdentifier(reuseIdentifier ? reuseIdentifier : "")
{
    setFrame(Rect {0.0f, 0.0f, screenSize.width, TableView::defaultRowHeight});
    setBackgroundColor(Color::whiteColor());
}

// ---- the list's element ----

class TableBacking final : public ElementBacking {
public:
    explicit TableBacking(TableView& table)
        : ElementBacking(table, createElement("div"))
        , m_table(table)
    {
        val e = element();
        setAttribute(e, "role", "listbox");
        setStyle(e, "overflow-x", "hidden");
        setStyle(e, "overflow-y", "auto");
        setStyle(e, "overscroll-behavior", "contain");
        setStyle(e, "background-color", "#fff");
        listen("scroll", [this](const val&) { scrolled(); });
        listen("keydown", [this](const val& event) { keyDown(event); });
        listen("focusin", [this](const val& event) { focusIn(event); });
    }

    // The rows' elements in the order of their rows, each placed in the list's content.
    void placeCell(long row, TableViewCell& cell)
    {
        val e = ElementBacking::of(cell).element();
        setAttribute(e, "data-row", std::to_string(row));
        const auto next = m_table.m_cells.upper_bound(row);
        if (next != m_table.m_cells.end())
            element().call<void>("insertBefore", e, ElementBacking::of(*next->second).element());
    }

    // The browser scrolls the list to the table's offset.
    void showOffset(float offset)
    {
        if (std::abs(element()["scrollTop"].as<double>() - offset) >= 0.5) {
            m_settingScroll = true;
            element().set("scrollTop", offset);
            m_settingScroll = false;
        }
    }

    // The row that Tab lands on: the focused one, else the first in view. Its element alone is
    // in the Tab order; the keys move among the others.
    void markRows()
    {
        long stop = m_table.focusedRow();
        if (stop < 0)
            stop = m_table.visibleRows().first;
        for (long row : {m_tabStop, m_selected}) {
            if (TableViewCell* cell = cellOf(row)) {
                setAttribute(ElementBacking::of(*cell).element(), "tabindex", "-1");
                setAttribute(ElementBacking::of(*cell).element(), "aria-selected", "false");
            }
        }
        m_tabStop = stop;
        m_selected = m_table.focusedRow();
        if (TableViewCell* cell = cellOf(m_tabStop))
            setAttribute(ElementBacking::of(*cell).element(), "tabindex", "0");
        if (TableViewCell* cell = cellOf(m_selected))
            setAttribute(ElementBacking::of(*cell).element(), "aria-selected", "true");
    }

    // A row that was in view at the last layout.
    bool wasInView(long row) const { return row >= m_shown.first && row <= m_shown.second; }
    void setShown(std::pair<long, long> rows) { m_shown = rows; }
    void forgetRows()
    {
        m_shown = {0, -1};
        m_tabStop = -1;
        m_selected = -1;
    }

    // Whether the element of `row` holds the keyboard focus.
    bool rowHasFocus(long row) const
    {
        TableViewCell* cell = cellOf(row);
        return cell && document()["activeElement"].strictlyEquals(ElementBacking::of(*cell).element());
    }

    void focusRow(long row)
    {
        if (TableViewCell* cell = cellOf(row)) {
            val options = val::object();
            options.set("preventScroll", true);
            ElementBacking::of(*cell).element().call<void>("focus", options);
        }
    }

protected:
    void frameChanged() override
    {
        // The rows are as wide as the list.
        const float width = view().frame().width();
        if (width != m_width) {
            m_width = width;
            if (m_table.m_rowCountKnown)
                m_table.layoutRows();
        }
    }

private:
    TableViewCell* cellOf(long row) const
    {
        const auto found = m_table.m_cells.find(row);
        return found == m_table.m_cells.end() ? nullptr : found->second;
    }

    void scrolled()
    {
        if (m_settingScroll)
            return;
        m_table.setContentOffset(static_cast<float>(element()["scrollTop"].as<double>()));
    }

    // A row that takes the focus, by a click or a reader's command, is the focused row.
    void focusIn(const val& event)
    {
        const val target = event["target"];
        if (!target.call<bool>("hasAttribute", std::string("data-row")))
            return;
        const long row = std::stol(target.call<std::string>("getAttribute", std::string("data-row")));
        if (row != m_table.focusedRow())
            m_table.setFocusedRow(row);
    }

    void keyDown(const val& event)
    {
        const long rows = m_table.numberOfRows();
        if (rows <= 0 || event["ctrlKey"].as<bool>() || event["altKey"].as<bool>()
            || event["metaKey"].as<bool>())
            return;
        const std::string key = event["key"].as<std::string>();
        const long perPage
            = std::max(1L, static_cast<long>(m_table.frame().height() / m_table.rowHeight()) - 1);
        const long current = std::max(0L, m_table.focusedRow());
        long row = current;
        if (key == "ArrowDown")
            row = current + 1;
        else if (key == "ArrowUp")
            row = current - 1;
        else if (key == "PageDown" || key == " ")
            row = current + perPage;
        else if (key == "PageUp")
            row = current - perPage;
        else if (key == "Home")
            row = 0;
        else if (key == "End")
            row = rows - 1;
        else
            return;
        // The browser's own scrolling by these keys would move the list under the focus.
        event.call<void>("preventDefault");
        row = std::clamp(row, 0L, rows - 1);
        if (row == m_table.focusedRow() && rowHasFocus(row))
            return;
        m_table.setFocusedRow(row);
        focusRow(row);
    }

    TableView& m_table;
    std::pair<long, long> m_shown {0, -1};
    long m_tabStop = -1;
    long m_selected = -1;
    float m_width = -1.0f;
    bool m_settingScroll = false;
};

namespace {

TableBacking& tableBacking(const TableView& view) { return static_cast<TableBacking&>(view.backing()); }

} // namespace

// ---- table view ----

TableView::TableView()
    : View(std::make_unique<TableBacking>(*this))
{
}

TableView::~TableView() = default;

void TableView::showFocusedRow() { tableBacking(*this).markRows(); }

void TableView::forgetDroppedRows() { tableBacking(*this).forgetRows(); }

void TableView::setContentOffset(float offset)
{
    if (!std::isfinite(offset))
        offset = 0.0f;
    offset = std::clamp(offset, 0.0f, maximumContentOffset());
    if (offset == m_offset)
        return;
    m_offset = offset;
    tableBacking(*this).showOffset(m_offset);
    layoutRows();
}

void TableView::updateScrollRange() { tableBacking(*this).showOffset(m_offset); }

void TableView::layoutRows()
{
    if (m_inLayout || !m_dataSource)
        return;
    m_inLayout = true;
    TableBacking& backing = tableBacking(*this);
    if (!m_rowCountKnown) {
        long rows = 0;
        dispatch(
            "the table's data source", [&] { rows = m_dataSource->tableViewNumberOfRowsInSection(this, 0); });
        m_rowCount = std::max(0L, rows);
        m_rowCountKnown = true;
        m_offset = std::clamp(m_offset, 0.0f, maximumContentOffset());
    }
    const auto [first, last] = visibleRows();

    for (auto it = m_cells.begin(); it != m_cells.end();) {
        if (it->first >= m_rowCount) {
            takeSubview(*it->second); // and so destroyed
            it = m_cells.erase(it);
        } else {
            ++it;
        }
    }
    // The rows lie in the list's content, one under the other; the browser scrolls them.
    const float width = frame().width();
    for (long row = 0; row < m_rowCount; ++row) {
        const auto found = m_cells.find(row);
        const bool comesIntoView = row >= first && row <= last && !backing.wasInView(row);
        TableViewCell* cell = found == m_cells.end() ? nullptr : found->second;
        if (!cell || comesIntoView) {
            std::unique_ptr<TableViewCell> made;
            dispatch("the table's data source", [&] {
                made = m_dataSource->tableViewCellForRowAtIndexPath(this, {0, row});
            });
            if (!made)
                continue;
            const bool hadFocus = cell && backing.rowHasFocus(row);
            if (cell) {
                m_cells.erase(row);
                takeSubview(*cell); // and so destroyed
            }
            cell = made.get();
            addSubview(std::move(made));
            backing.placeCell(row, *cell);
            m_cells[row] = cell;
            if (hadFocus)
                backing.focusRow(row);
        }
        const Rect place {0.0f, static_cast<float>(row) * m_rowHeight, width, m_rowHeight};
        if (cell->frame() != place)
            cell->setFrame(place);
    }
    backing.setShown({first, last});
    if (m_focusedRow >= m_rowCount)
        m_focusedRow = m_rowCount - 1;
    backing.showOffset(m_offset);
    backing.markRows();
    m_inLayout = false;
}

} // namespace platform
