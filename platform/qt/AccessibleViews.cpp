// Views as a screen reader sees them: the window, containers and their elements (the graph's
// four), screens presented modally.

#include "platform/qt/Accessible_p.h"

#include "platform/LiveObjects.h"

#include <map>

namespace platform {
namespace accessible {
namespace {

class ViewAccessible;

// An element inside a container view; it has no widget of its own.
class ElementAccessible : public PartAccessible {
public:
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
        , m_backing(WidgetBacking::fromWidget(widget))
    {
    }

    ~ViewAccessible() override
    {
        for (auto& [element, id] : m_elements)
            QAccessible::deleteAccessibleInterface(id);
    }

    View* view() const { return isValid() && m_backing ? &m_backing->view() : nullptr; }
    QWidget* hostWidget() const { return widget(); }
    bool isContainer() const
    {
        View* v = view();
        return v && !v->isAccessibilityElement() && v->accessibilityElementCount() >= 0;
    }

    bool isValid() const override
    {
        return QAccessibleWidget::isValid() && WidgetBacking::fromWidget(widget());
    }

    QAccessible::Role role() const override
    {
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
        if (isContainer() && widget()->hasFocus())
            return child(focusedElement(widget()));
        return QAccessibleWidget::focusChild();
    }

    QString text(QAccessible::Text t) const override
    {
        View* v = view();
        // A container is read through its elements, not as one more element of its own.
        if (v && t == QAccessible::Name && v->backing().isModalScreen() && v->accessibilityLabel().empty())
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
        if (!isContainer()) {
            const QList<QWidget*> children = readableChildren(widget());
            return index >= 0 && index < children.size()
                ? QAccessible::queryAccessibleInterface(children[index])
                : nullptr;
        }
        auto* element = dynamic_cast<AccessibilityElement*>(view()->accessibilityElementAtIndex(index));
        if (!element)
            return nullptr;
        auto found = m_elements.find(element);
        if (found == m_elements.end()) {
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
        for (const auto& [element, id] : m_elements)
            if (QAccessible::accessibleInterface(id) == child)
                return static_cast<int>(view()->indexOfAccessibilityElement(element));
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface* c = child(i); c && c->rect().contains(x, y))
                return c;
        return nullptr;
    }

private:
    WidgetBacking* m_backing;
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

} // namespace

QAccessibleInterface* windowInterface(QWidget* widget) { return new WindowAccessible(widget); }

QAccessibleInterface* viewInterface(QWidget* widget) { return new ViewAccessible(widget); }

} // namespace accessible
} // namespace platform
