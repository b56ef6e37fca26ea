// The table as a screen reader sees it: a list of all its rows, whether or not in view.

#include "platform/qt/Accessible_p.h"

#include "platform/LiveObjects.h"

#include <QAbstractScrollArea>
#include <QPointer>

#include <map>

namespace platform {
namespace accessible {
namespace {

// Presents a table to screen readers as a list with one child for each row, including rows that
// have no cell at the moment. The table object makes a row object when a reader first asks for
// that index, registers it with Qt and keeps its id, so later questions about the index reach the
// same object. A row object holds a pointer back to the table object and its index, and reads
// label, rectangle and state from the table view at each call, so scrolling leaves nothing stale.
class TableAccessible;

// One row of a table, whether or not its cell is in view.
class RowAccessible : public PartAccessible {
public:
    RowAccessible(TableAccessible* table, long row)
        : m_table(table)
        , m_row(row)
    {
    }
    bool isValid() const override;
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    // What the row's cell shows (its labels), while the cell is in view.
    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> shown = cellChildren();
        return index >= 0 && index < shown.size() ? QAccessible::queryAccessibleInterface(shown[index])
                                                  : nullptr;
    }
    int childCount() const override { return static_cast<int>(cellChildren().size()); }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        auto* w = child ? qobject_cast<QWidget*>(child->object()) : nullptr;
        return w ? static_cast<int>(cellChildren().indexOf(w)) : -1;
    }
    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;

private:
    QList<QWidget*> cellChildren() const;

    TableAccessible* m_table;
    // An index, not an identity: after the table's contents change, the same object describes
    // whatever row now stands there.
    long m_row;
};

// A table: a list of all its rows, named by its accessibility label.
class TableAccessible : public QAccessibleWidget {
public:
    TableAccessible(QWidget* widget, TableView& table)
        : QAccessibleWidget(widget, QAccessible::List)
        , m_table(&table)
    {
    }
    // The rows point back at this object, so they are deleted from Qt's registry with it rather
    // than left with a dangling m_table.
    ~TableAccessible() override
    {
        for (auto& [row, id] : m_rows)
            QAccessible::deleteAccessibleInterface(id);
    }
    // A widget without a backing has no view to ask, so it counts as invalid even where Qt still
    // accepts it. Rows check this before they read from the table view.
    bool isValid() const override
    {
        return QAccessibleWidget::isValid() && WidgetBacking::fromWidget(widget());
    }
    TableView& table() const { return *m_table; }
    QWidget* hostWidget() const { return widget(); }
    // The cast is unchecked: the widget given for a table must be a QAbstractScrollArea.
    QWidget* viewport() const { return static_cast<QAbstractScrollArea*>(widget())->viewport(); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return QString::fromStdString(m_table->accessibilityLabel());
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // The focus is on a row, which is what a reader announces.
        if (m_table->focusedRow() >= 0)
            s.focused = false;
        return s;
    }
    // Zero once invalid, which also makes child() refuse every index.
    int childCount() const override { return isValid() ? static_cast<int>(m_table->numberOfRows()) : 0; }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        auto found = m_rows.find(index);
        if (found == m_rows.end())
            found = m_rows
                        .emplace(index,
                            QAccessible::registerAccessibleInterface(
                                new RowAccessible(const_cast<TableAccessible*>(this), index)))
                        .first;
        return QAccessible::accessibleInterface(found->second);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Searching only the rows made so far is enough, since nobody can hold the interface of a
        // row that child() has not yet made.
        for (const auto& [row, id] : m_rows)
            if (QAccessible::accessibleInterface(id) == child)
                return static_cast<int>(row);
        return -1;
    }
    QAccessibleInterface* focusChild() const override
    {
        if (widget()->hasFocus() && m_table->focusedRow() >= 0)
            return child(static_cast<int>(m_table->focusedRow()));
        return nullptr;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // Rows out of view have an empty rectangle, so testing the visible range suffices and
        // makes no row objects for the rest of a long table.
        const auto [first, last] = m_table->visibleRows();
        for (long row = first; row <= last; ++row)
            if (QAccessibleInterface* c = child(static_cast<int>(row)); c && c->rect().contains(x, y))
                return c;
        return nullptr;
    }

private:
    TableView* m_table;
    mutable std::map<long, QAccessible::Id> m_rows;
};

bool RowAccessible::isValid() const { return m_table && m_table->isValid(); }

QWindow* RowAccessible::window() const { return m_table->window(); }

QAccessibleInterface* RowAccessible::parent() const { return m_table; }

// Counting, indexing and lookup all go through this list, so their indexes agree; it is empty
// while the row has no cell.
QList<QWidget*> RowAccessible::cellChildren() const
{
    if (!isValid())
        return {};
    const TableViewCell* cell = m_table->table().cellForRowAtIndexPath({0, m_row});
    return cell ? readableChildren(widgetOf(*cell)) : QList<QWidget*>();
}

QString RowAccessible::text(QAccessible::Text t) const
{
    if (t != QAccessible::Name || !isValid())
        return {};
    return QString::fromStdString(rowLabel(m_table->table(), m_row));
}

QRect RowAccessible::rect() const
{
    if (!isValid())
        return {};
    const TableView& table = m_table->table();
    const auto [first, last] = table.visibleRows();
    if (m_row < first || m_row > last)
        return {};
    QWidget* viewport = m_table->viewport();
    const double zoom = zoomOf(viewport);
    const Rect r = table.rectForRow(m_row);
    // The row is scaled from points to pixels, but the viewport's width is in pixels already. At
    // zoom 1.5 a row at 40 with height 30 covers 60 to 105; a viewport 90 high cuts it to 60 to
    // 90.
    const QRect inViewport = QRectF(0, r.minY() * zoom, viewport->width(), r.height() * zoom)
                                 .toAlignedRect()
                                 .intersected(viewport->rect());
    return inViewport.translated(viewport->mapToGlobal(QPoint(0, 0)));
}

QAccessible::State RowAccessible::state() const
{
    QAccessible::State s;
    if (!isValid())
        return s;
    const TableView& table = m_table->table();
    const auto [first, last] = table.visibleRows();
    s.focusable = true;
    s.selectable = true;
    // Selection stays on the table's focused row when the keyboard focus leaves the widget; the
    // focused flag does not.
    s.focused = m_table->hostWidget()->hasFocus() && table.focusedRow() == m_row;
    s.selected = table.focusedRow() == m_row;
    // Both ends of the range are in view: with rows 3 to 7 visible, 2 and 8 are invisible and 7 is
    // not.
    s.invisible = m_row < first || m_row > last || !m_table->hostWidget()->isVisible();
    s.offscreen = s.invisible;
    return s;
}

} // namespace

QAccessibleInterface* tableInterface(QWidget* widget, TableView& table)
{
    return new TableAccessible(widget, table);
}

} // namespace accessible
} // namespace platform
