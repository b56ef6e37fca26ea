/*
 * Presents the app's views to screen readers through Qt's accessibility interfaces. Qt passes a
 * widget to the factory, which picks an interface class from the type of the widget and of the
 * view behind it, or declines so that Qt's own factory answers. Containers and tables also hand
 * out interfaces for parts that have no widget; these are made on first request, registered with
 * Qt, kept by id in their parent and deleted with it. Outgoing events pass through an update
 * handler that holds back status labels until they are announced on purpose. The factory has to be
 * installed after the application object exists.
 */
#include "Accessibility.h"

#include "Control.h"
#include "Controls_p.h"
#include "FocusRing_p.h"
#include "Screen_p.h"
#include "TableView.h"
#include "View.h"
#include "ViewBacking_p.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTextDocument>

#include <map>

namespace platform {
namespace {

// Traits are bits and several may be set, so the order of the tests is the priority: a view with
// both the button and the static text bits is a button. The fallback is used only when none of the
// tested bits is set.
QAccessible::Role roleFor(AccessibilityTraits traits, QAccessible::Role fallback)
{
    if (traits & AccessibilityTraitButton)
        return QAccessible::Button;
    if (traits & AccessibilityTraitImage)
        return QAccessible::Graphic;
    if (traits & AccessibilityTraitAdjustable)
        return QAccessible::Slider;
    if (traits & AccessibilityTraitHeader)
        return QAccessible::Heading;
    if (traits & AccessibilityTraitStatus)
        return QAccessible::Notification;
    if (traits & AccessibilityTraitStaticText)
        return QAccessible::StaticText;
    return fallback;
}

// The children a screen reader may see: what a screen covers is left out until it shows again.
QList<QWidget*> readableChildren(const QWidget* widget)
{
    // Positions in this list are the child indexes given to readers. Counting, looking up and
    // finding the index of a child all have to go through this function, or the numbers stop
    // agreeing.
    QList<QWidget*> children;
    for (QObject* o : widget->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        const ViewBacking* backing = w ? ViewBacking::fromWidget(w) : nullptr;
        // A widget with no backing has no covered state and stays in. Separate windows and the
        // focus ring, which is only decoration, are left out.
        if (w && !w->isWindow() && !(backing && backing->isCovered()) && !dynamic_cast<FocusRing*>(w))
            children.append(w);
    }
    return children;
}

// The row of a table that the cell shown in `cellWidget` stands for, which is the parent that a
// reader sees for what the cell holds; nullptr for a widget that is no table cell.
QAccessibleInterface* rowForCellWidget(const QWidget* cellWidget)
{
    // Each step yields nullptr when the one before it failed, so a widget without a backing, a
    // view that is no cell and a cell outside a table all end at the same test.
    const ViewBacking* backing = ViewBacking::fromWidget(cellWidget);
    const auto* cell = backing ? dynamic_cast<const TableViewCell*>(&backing->view()) : nullptr;
    const auto* table = cell ? dynamic_cast<const TableView*>(cell->superview()) : nullptr;
    if (!table)
        return nullptr;
    // The table is asked for the cell of each visible row and the pointers are compared, because
    // the row number is not read from the cell itself.
    const auto [first, last] = table->visibleRows();
    for (long row = first; row <= last; ++row) {
        if (table->cellForRowAtIndexPath({0, row}) == cell) {
            QAccessibleInterface* tableInterface
                = QAccessible::queryAccessibleInterface(table->backing().widget());
            // The row comes from the table's own interface, so a label's parent is the same object
            // that the table returns as its child.
            return tableInterface ? tableInterface->child(static_cast<int>(row)) : nullptr;
        }
    }
    return nullptr;
}

// The text of the first heading among a view's subviews.
QString headingOf(const View& view)
{
    // Only direct subviews are searched, and the first with the header trait decides. Its name is
    // asked of its own interface, so a label without an accessibility label still answers with its
    // text.
    for (const View* sub : view.subviews()) {
        if (sub->accessibilityTraits() & AccessibilityTraitHeader) {
            QAccessibleInterface* heading = QAccessible::queryAccessibleInterface(sub->backing().widget());
            return heading ? heading->text(QAccessible::Name) : QString();
        }
    }
    return {};
}

// The focus policy is a set of bits: strong and wheel focus include the tab bit, while click focus
// alone does not and counts as unreachable by keyboard.
bool navigableByKeyboard(const QWidget* widget) { return widget && (widget->focusPolicy() & Qt::TabFocus); }

int focusedElement(const QWidget* widget)
{
    // Widgets of other classes keep no element index, so they answer with the first element, 0.
    const auto* viewWidget = dynamic_cast<const ViewWidget*>(widget);
    return viewWidget ? viewWidget->focusedElement() : 0;
}

// A rectangle in the app's screen coordinates, on the desktop.
QRect toGlobal(const QWidget* anyWidgetOnScreen, const Rect& r)
{
    const QWidget* top = anyWidgetOnScreen ? anyWidgetOnScreen->window() : nullptr;
    const QPoint origin = top ? top->mapToGlobal(QPoint(0, 0)) : QPoint();
    // The zoom is applied before the window's origin is added, since the origin is already in
    // desktop pixels. Rounding goes outward: edges at 15.0 and 22.5 become 15 and 23, so no part
    // of the element is cut off.
    return zoomed(toQRectF(r), zoomOf(top)).translated(origin).toAlignedRect();
}

class ViewAccessible;

// A part of a widget that a reader sees on its own, with no object behind it.
class PartAccessible : public QAccessibleInterface {
public:
    // With no object, Qt cannot find such an interface through a widget. It exists for Qt only by
    // the id it gets when its parent registers it.
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override { }
};

// An element inside a container view; it has no widget of its own.
class ElementAccessible : public PartAccessible {
public:
    // Both pointers are borrowed. The parent registers this interface and deletes it in its own
    // destructor.
    ElementAccessible(ViewAccessible* parent, AccessibilityElement* element)
        : m_parent(parent)
        , m_element(element)
    {
    }

    bool isValid() const override;
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return QString::fromStdString(m_element->accessibilityLabel());
        return {};
    }
    QRect rect() const override;
    QAccessible::Role role() const override
    {
        return roleFor(m_element->accessibilityTraits(), QAccessible::StaticText);
    }
    QAccessible::State state() const override;

private:
    ViewAccessible* m_parent;
    AccessibilityElement* m_element;
    Live<LiveKind::AccessibleInterface> m_counted;
};

// A plain view: named by its accessibility label, placed at its model frame, and, when the
// view is a container, the parent of its elements instead of its subviews.
class ViewAccessible : public QAccessibleWidget {
public:
    explicit ViewAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Client)
        , m_backing(ViewBacking::fromWidget(widget))
    {
    }

    ~ViewAccessible() override
    {
        // Qt's registry owns the interfaces made in child(), and they point back at this one, so
        // they must be deleted before it is gone.
        for (auto& [element, id] : m_elements)
            QAccessible::deleteAccessibleInterface(id);
    }

    // The stored backing is used only after isValid() has found that the widget still has one. The
    // other methods come here for the view and treat nullptr as nothing to describe.
    View* view() const { return isValid() && m_backing ? &m_backing->view() : nullptr; }
    QWidget* hostWidget() const { return widget(); }
    bool isContainer() const
    {
        View* v = view();
        // A negative element count means the view is no container; 0 is a container that happens
        // to be empty. A view that is an element itself is read as one, whatever it counts.
        return v && !v->isAccessibilityElement() && v->accessibilityElementCount() >= 0;
    }

    bool isValid() const override
    {
        // The backing is looked up afresh on each call, because the widget can still exist when
        // its view no longer stands behind it.
        return QAccessibleWidget::isValid() && ViewBacking::fromWidget(widget());
    }

    QAccessible::Role role() const override
    {
        // The order of the cases matters. A container is settled before the dialog and group
        // cases, so a named container stays a filler, and grouping applies only to a view with no
        // traits at all.
        View* v = view();
        if (!v)
            return QAccessible::Client;
        if (dynamic_cast<TableViewCell*>(v))
            return QAccessible::ListItem;
        // A container is passed over by readers (a filler), which read its elements instead.
        if (isContainer())
            return QAccessible::Client;
        // A screen presented modally over another is a dialog, known by its title.
        if (v->backing().isModalScreen())
            return QAccessible::Dialog;
        // A plain view with a name of its own groups what it holds under that name.
        if (!v->accessibilityTraits() && !v->accessibilityLabel().empty())
            return QAccessible::Grouping;
        return roleFor(v->accessibilityTraits(), QAccessible::Client);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // The focus of a container is on one of its elements, which is what a reader announces.
        if (isContainer())
            s.focused = false;
        return s;
    }

    QAccessibleInterface* focusChild() const override
    {
        // The elements have no widgets that could take the focus. The container's widget holds it,
        // and the index kept there says which element is meant.
        if (isContainer() && widget()->hasFocus())
            return child(focusedElement(widget()));
        return QAccessibleWidget::focusChild();
    }

    QString text(QAccessible::Text t) const override
    {
        // A modal screen with no label takes its heading's text, and this is tested before the
        // container case, which would leave the name empty.
        View* v = view();
        // A container is read through its elements, not as one more element of its own.
        if (v && t == QAccessible::Name && v->backing().isModalScreen()
            && v->accessibilityLabel().empty())
            return headingOf(*v);
        if (v && t == QAccessible::Name)
            return isContainer() ? QString() : QString::fromStdString(v->accessibilityLabel());
        if (v && t == QAccessible::Description)
            return QString::fromStdString(v->accessibilityHint());
        return QAccessibleWidget::text(t);
    }

    QRect rect() const override
    {
        View* v = view();
        if (!v)
            return {};
        Rect frame = v->accessibilityFrame();
        // The picture may still be on its way; a screen reader points at what is shown.
        const Rect shown = m_backing->presentationFrame();
        // The label's frame follows the model, so it is moved by the distance between the shown
        // and the model position. With a model x of 0, a shown x of 320 and an accessibility frame
        // at 20, the result is at 340.
        frame.origin.x += shown.minX() - v->frame().minX();
        frame.origin.y += shown.minY() - v->frame().minY();
        return toGlobal(widget(), frame);
    }

    int childCount() const override
    {
        if (isContainer())
            return static_cast<int>(view()->accessibilityElementCount());
        return static_cast<int>(readableChildren(widget()).size());
    }

    QAccessibleInterface* child(int index) const override
    {
        // An invalid view is not a container either, so view() can be used without a test below
        // this branch.
        if (!isContainer()) {
            const QList<QWidget*> children = readableChildren(widget());
            return index >= 0 && index < children.size()
                ? QAccessible::queryAccessibleInterface(children[index])
                : nullptr;
        }
        // The cast gives nullptr both for an index with no element and for an object of another
        // kind; neither has a child interface.
        auto* element = dynamic_cast<AccessibilityElement*>(view()->accessibilityElementAtIndex(index));
        if (!element)
            return nullptr;
        // An element keeps one interface for as long as the view's interface lives. Readers hold
        // on to what they were given, and indexOfChild() recognises it by comparing pointers.
        auto found = m_elements.find(element);
        if (found == m_elements.end()) {
            // Qt declares child() const, but the element needs a parent pointer it can return as
            // non-const.
            auto* iface = new ElementAccessible(const_cast<ViewAccessible*>(this), element);
            found = m_elements.emplace(element, QAccessible::registerAccessibleInterface(iface)).first;
        }
        return QAccessible::accessibleInterface(found->second);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!isContainer()) {
            auto* w = child ? qobject_cast<QWidget*>(child->object()) : nullptr;
            return w ? static_cast<int>(readableChildren(widget()).indexOf(w)) : -1;
        }
        // Only interfaces already handed out by child() can match. The map is ordered by pointer,
        // so the index is asked of the view and not counted here.
        for (const auto& [element, id] : m_elements)
            if (QAccessible::accessibleInterface(id) == child)
                return static_cast<int>(view()->indexOfAccessibilityElement(element));
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        // The search goes by the children's rectangles, which also finds elements that have no
        // widget. Where rectangles overlap, the lowest index wins.
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface* c = child(i); c && c->rect().contains(x, y))
                return c;
        return nullptr;
    }

private:
    ViewBacking* m_backing;
    // Filled from the const child(), hence mutable. It holds ids, and the interfaces are fetched
    // from Qt's registry by them.
    mutable std::map<AccessibilityElement*, QAccessible::Id> m_elements;
    Live<LiveKind::AccessibleInterface> m_counted;
};

bool ElementAccessible::isValid() const { return m_parent && m_parent->isValid(); }

QWindow* ElementAccessible::window() const { return m_parent->window(); }

QAccessibleInterface* ElementAccessible::parent() const { return m_parent; }

QRect ElementAccessible::rect() const
{
    return toGlobal(m_parent->hostWidget(), m_element->accessibilityFrame());
}

QAccessible::State ElementAccessible::state() const
{
    QAccessible::State s;
    const QWidget* host = m_parent->hostWidget();
    // Focus is reported for one element at most: the host must accept the tab key and have the
    // focus, and its focused index must be this element's.
    s.focusable = navigableByKeyboard(host);
    View* v = m_parent->view();
    s.focused = s.focusable && host->hasFocus() && v
        && v->indexOfAccessibilityElement(m_element) == focusedElement(host);
    return s;
}

// The top-level window: a frame named by its title.
class WindowAccessible : public QAccessibleWidget {
public:
    explicit WindowAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Window)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return widget()->windowTitle();
        return QAccessibleWidget::text(t);
    }
};

// A label: read by its accessibility label, or its text, in the role its traits give it (a
// heading, a status, plain text).
class LabelAccessible : public QAccessibleWidget {
public:
    LabelAccessible(QWidget* widget, View& view)
        : QAccessibleWidget(widget, QAccessible::StaticText)
        , m_view(&view)
    {
    }
    bool isValid() const override
    {
        return QAccessibleWidget::isValid() && ViewBacking::fromWidget(widget());
    }
    QAccessible::Role role() const override
    {
        // The view is touched only while the widget still has a backing; after that the role falls
        // back to plain text.
        return isValid() ? roleFor(m_view->accessibilityTraits(), QAccessible::StaticText)
                         : QAccessible::StaticText;
    }
    QAccessibleInterface* parent() const override
    {
        // A table's children are its rows, not its cell widgets. A label in a cell therefore names
        // the row as its parent, so that walking up leads back along the way a reader came down.
        if (QAccessibleInterface* row = rowForCellWidget(widget()->parentWidget()))
            return row;
        return QAccessibleWidget::parent();
    }
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        // A name set on the widget comes before the label's own text.
        if (!widget()->accessibleName().isEmpty())
            return widget()->accessibleName();
        const auto* label = static_cast<QLabel*>(widget());
        // In automatic mode the label itself decides by the text whether it is markup, so the same
        // test is made here.
        const bool rich = label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        if (!rich)
            return label->text();
        // Markup is turned into what is seen: "<b>C</b> = 1" is read as "C = 1".
        QTextDocument document;
        document.setHtml(label->text());
        return document.toPlainText();
    }

private:
    View* m_view;
};

// A push button, which stays in the focus chain while disabled (locked) and says so.
class ButtonAccessible : public QAccessibleWidget {
public:
    explicit ButtonAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Button)
    {
    }
    // The cast relies on the factory, which makes this interface only for a widget that is a push
    // button.
    QPushButton* button() const { return static_cast<QPushButton*>(widget()); }
    bool locked() const { return isLockedButton(widget()); }

    QString text(QAccessible::Text t) const override
    {
        // The ampersand marks the shortcut letter and is not spoken: "&Run" is read as "Run". The
        // text is a copy, so the button keeps its own.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return button()->text().remove(QLatin1Char('&'));
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // A locked button may still be enabled as far as Qt knows, so the lock is added to Qt's
        // state.
        s.disabled = s.disabled || locked();
        s.pressed = button()->isDown();
        return s;
    }
    QStringList actionNames() const override
    {
        return QStringList(pressAction()) + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override
    {
        if (name == pressAction()) {
            // A press on a locked or disabled button is dropped. The return below keeps it from
            // reaching the base class, which knows nothing of the lock.
            if (button()->isEnabled() && !locked())
                button()->click();
            return;
        }
        QAccessibleWidget::doAction(name);
    }
};

// A slider, read and set in its own values (not the positions of Qt's slider behind it).
class SliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    // One step is the last of the five decimals that text() writes, so a single step shows up in
    // the spoken value.
    static constexpr double smallestStep = 0.00001;

    SliderAccessible(QWidget* widget, Slider& slider)
        : QAccessibleWidget(widget, QAccessible::Slider)
        , m_slider(&slider)
    {
    }
    bool isValid() const override
    {
        return QAccessibleWidget::isValid() && ViewBacking::fromWidget(widget());
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast must come before the conversion to void*. The value interface is the second
        // base, so its address differs from that of the object.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override
    {
        // Fixed notation with five decimals: 0.5 is read as "0.50000".
        if (t == QAccessible::Value)
            return QString::number(currentValue().toDouble(), 'f', 5);
        return QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return static_cast<double>(m_slider->value()); }
    void setCurrentValue(const QVariant& value) override
    {
        // A disabled slider ignores the request. Otherwise the number is narrowed to float, and
        // the slider handles it in userMovedTo().
        if (widget()->isEnabled())
            m_slider->userMovedTo(static_cast<float>(value.toDouble()));
    }
    QVariant maximumValue() const override { return static_cast<double>(m_slider->maximumValue()); }
    QVariant minimumValue() const override { return static_cast<double>(m_slider->minimumValue()); }
    QVariant minimumStepSize() const override { return smallestStep; }

private:
    Slider* m_slider;
};

class TableAccessible;

// One row of a table, whether or not its cell is in view.
class RowAccessible : public PartAccessible {
public:
    // The row number stays fixed for the life of the interface. It names a position in the table,
    // not a particular cell, which may come and go.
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
        // The list is built anew on each call, since the cell behind the row can change between
        // calls as the table scrolls.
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
    ~TableAccessible() override
    {
        // The rows point back at this table, so their interfaces are removed from Qt's registry
        // before it goes.
        for (auto& [row, id] : m_rows)
            QAccessible::deleteAccessibleInterface(id);
    }
    bool isValid() const override
    {
        return QAccessibleWidget::isValid() && ViewBacking::fromWidget(widget());
    }
    TableView& table() const { return *m_table; }
    QWidget* hostWidget() const { return widget(); }
    // The rows are drawn inside the viewport, so their rectangles are measured and clipped against
    // it and not against the whole widget.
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
    // An invalid table has no rows, which also makes child() refuse any index before the table is
    // touched.
    int childCount() const override { return isValid() ? static_cast<int>(m_table->numberOfRows()) : 0; }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Interfaces are made only for the rows that are asked for and are then reused, so a long
        // table costs nothing up front and a row keeps its identity.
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
        // Compares with the rows handed out so far; the key is the row number and so is the index
        // itself.
        for (const auto& [row, id] : m_rows)
            if (QAccessible::accessibleInterface(id) == child)
                return static_cast<int>(row);
        return -1;
    }
    QAccessibleInterface* focusChild() const override
    {
        // A negative focused row means that none has the focus; then no child is named and the
        // table's own state keeps the focus.
        if (widget()->hasFocus() && m_table->focusedRow() >= 0)
            return child(static_cast<int>(m_table->focusedRow()));
        return nullptr;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // Rows out of view have an empty rectangle and could not match, so only the visible ones
        // are tried. This also avoids making interfaces for the others.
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

QList<QWidget*> RowAccessible::cellChildren() const
{
    if (!isValid())
        return {};
    // There is no cell while the row is out of view, and the row then has no children. Rows are
    // addressed in section 0 throughout.
    const TableViewCell* cell = m_table->table().cellForRowAtIndexPath({0, m_row});
    return cell ? readableChildren(cell->backing().widget()) : QList<QWidget*>();
}

QString RowAccessible::text(QAccessible::Text t) const
{
    if (t != QAccessible::Name || !isValid())
        return {};
    // A row is read by its cell, which the table makes when the row comes into view.
    const TableViewCell* cell = m_table->table().cellForRowAtIndexPath({0, m_row});
    // The name is empty until the row has a cell, although the row is already counted among the
    // table's children.
    return cell ? QString::fromStdString(cell->accessibilityLabel()) : QString();
}

QRect RowAccessible::rect() const
{
    if (!isValid())
        return {};
    const TableView& table = m_table->table();
    const auto [first, last] = table.visibleRows();
    // A row out of view has no place on the desktop. The empty rectangle agrees with the invisible
    // state that state() reports for the same rows.
    if (m_row < first || m_row > last)
        return {};
    QWidget* viewport = m_table->viewport();
    const double zoom = zoomOf(viewport);
    const Rect r = table.rectForRow(m_row);
    // The row spans the full viewport width, and a partly scrolled row is cut to what shows: at
    // zoom 1, a row 44 high starting at -10 becomes 0 to 34.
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
    // Being focused needs the keyboard focus on the table as well; being selected does not, so the
    // current row stays marked when the focus moves elsewhere.
    s.focused = m_table->hostWidget()->hasFocus() && table.focusedRow() == m_row;
    s.selected = table.focusedRow() == m_row;
    // A row also counts as invisible while the table itself is hidden, even if it lies within the
    // visible range.
    s.invisible = m_row < first || m_row > last || !m_table->hostWidget()->isVisible();
    s.offscreen = s.invisible;
    return s;
}

QAccessibleInterface* factory(const QString&, QObject* object)
{
    // Returning nullptr here or below does not end the search: Qt goes on to the factories
    // installed earlier.
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    // These two kinds are known by their widget class alone and are settled before a backing is
    // required.
    if (dynamic_cast<ScreenWidget*>(widget))
        return new WindowAccessible(widget);
    if (dynamic_cast<HeardAsNotification*>(widget))
        return new QAccessibleWidget(widget, QAccessible::Notification);
    ViewBacking* backing = ViewBacking::fromWidget(widget);
    if (!backing)
        return nullptr;
    View& view = backing->view();
    // The special views are tested before the general case at the end, which would describe them
    // as plain views.
    if (auto* table = dynamic_cast<TableView*>(&view))
        return new TableAccessible(widget, *table);
    if (auto* slider = dynamic_cast<Slider*>(&view))
        return new SliderAccessible(widget, *slider);
    // Both the view and the widget are checked, because the interface casts the widget to a push
    // button without asking again. The label case does the same for its own widget class.
    if (dynamic_cast<Button*>(&view) && qobject_cast<QPushButton*>(widget))
        return new ButtonAccessible(widget);
    if (dynamic_cast<Label*>(&view) && qobject_cast<QLabel*>(widget))
        return new LabelAccessible(widget, view);
    if (!dynamic_cast<ViewWidget*>(widget))
        return nullptr;
    return new ViewAccessible(widget);
}

// What Qt tells screen readers passes through here first.
QAccessible::UpdateHandler nextUpdateHandler = nullptr;
// Set only while announceStatusShown() sends its event, so that filterUpdate() can tell that event
// from the ones Qt sends by itself.
bool announcingStatus = false;

bool isStatus(QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    const ViewBacking* backing = widget ? ViewBacking::fromWidget(widget) : nullptr;
    // The trait is read at the time of the event, so a view that gains or loses it later is judged
    // by its current state.
    return backing && (backing->view().accessibilityTraits() & AccessibilityTraitStatus);
}

void filterUpdate(QAccessibleEvent* event)
{
    // A status shows to be announced when the program shows it, not whenever something that
    // holds it appears (as the whole screen does at launch).
    if (event->type() == QAccessible::ObjectShow && !announcingStatus && isStatus(event->object()))
        return;
    if (nextUpdateHandler) {
        nextUpdateHandler(event);
        return;
    }
    // With no earlier handler to call, Qt has to deliver the event itself, which it does only when
    // no handler is installed. Leaving this one in place would send the event straight back here
    // without end.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(filterUpdate);
}

} // namespace

void announceStatusShown(QWidget* widget)
{
    // The handler runs inside updateAccessibility(), so the flag needs to cover just this one
    // call. It is cleared at once, or later unrelated show events would get through.
    announcingStatus = true;
    QAccessibleEvent event(widget, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&event);
    announcingStatus = false;
}

void focusAccessibleChild(QWidget* widget, int index, bool afterFocusChange)
{
    // With no reader active there is nobody to tell, and no child interfaces are made for nothing.
    if (!QAccessible::isActive())
        return;
    if (afterFocusChange) {
        // Qt reports the widget's own focus after its focus-in; the child's comes after that.
        QPointer<QWidget> guard(widget);
        // The call waits for a later turn of the event loop. By then the widget may be gone or
        // have lost the focus, so both are checked, and the second call passes false to send the
        // event directly.
        QMetaObject::invokeMethod(
            widget,
            [guard, index] {
                if (guard && guard->hasFocus())
                    focusAccessibleChild(guard, index, false);
            },
            Qt::QueuedConnection);
        return;
    }
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    QAccessibleInterface* child = iface ? iface->child(index) : nullptr;
    if (!child)
        return;
    // The event is built from the interface and not from a widget, because an element or a row has
    // no object of its own.
    QAccessibleEvent event(child, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

void installAccessibility()
{
    // Qt asks the factory installed last first, and the application object installs Qt's own
    // widget factory, which answers for every plain QWidget (so for every view). Ours must come
    // after it; removing it first makes a repeated call move it to the end instead of doing nothing.
    QAccessible::removeFactory(factory);
    QAccessible::installFactory(factory);
    // On a repeated call the handler found in place is filterUpdate itself. Storing it as the next
    // one would make it call itself forever, so only a different handler is kept.
    if (QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(filterUpdate);
        previous != filterUpdate)
        nextUpdateHandler = previous;
}

} // namespace platform
