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
#include "platform/core/TableBacking.h"
#include "platform/web/Dom.h"
#include "platform/web/ElementBacking.h"
#include "platform/web/KeyEvents.h"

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
    : TableViewCell(std::make_unique<CellBacking>(*this), style, reuseIdentifier)
{
}

// ---- the list's element ----

class ListBoxBacking final : public ElementBacking, public TableBacking {
public:
    explicit ListBoxBacking(TableView& table)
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

    bool holdsEveryRow() const override { return true; }
    float rowWidth() const override { return m_table.frame().width(); }
    float visibleHeight() const override { return m_table.frame().height(); }

    // The rows' elements in the order of their rows, each placed in the list's content.
    void placeCell(long row, TableViewCell& cell, TableViewCell* next) override
    {
        val e = ElementBacking::of(cell).element();
        setAttribute(e, "data-row", std::to_string(row));
        if (next)
            element().call<void>("insertBefore", e, ElementBacking::of(*next).element());
    }

    void rowsLaidOut(bool) override { markRows(); }
    void forgetRows() override
    {
        m_tabStop = -1;
        m_selected = -1;
    }

    // The browser scrolls the list to the table's offset.
    void showScrollPosition(float offset, float) override
    {
        if (std::abs(element()["scrollTop"].as<double>() - offset) >= 0.5) {
            m_settingScroll = true;
            element().set("scrollTop", offset);
            m_settingScroll = false;
        }
    }

    void showFocusedRow() override { markRows(); }

    // Whether the element of `row` holds the keyboard focus.
    bool rowHasFocus(long row) const override
    {
        TableViewCell* cell = cellOf(row);
        return cell && document()["activeElement"].strictlyEquals(ElementBacking::of(*cell).element());
    }

    void focusRow(long row) override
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
    TableViewCell* cellOf(long row) const { return m_table.cellForRowAtIndexPath({0, row}); }

    // The row that Tab lands on: the focused one, else the first in view. Its element alone is
    // in the Tab order; the keys move among the others.
    void markRows()
    {
        const long stop = m_table.rowTakingFocus();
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
        // The browser's own scrolling by these keys would move the list under the focus.
        if (m_table.keyPressed(keyEventOf(event)))
            event.call<void>("preventDefault");
    }

    TableView& m_table;
    long m_tabStop = -1;
    long m_selected = -1;
    float m_width = -1.0f;
    bool m_settingScroll = false;
};

// ---- table view ----

TableView::TableView()
    : TableView(std::make_unique<ListBoxBacking>(*this))
{
}

} // namespace platform
