#include "Accessibility.h"

#include "TableView.h"
#include "View.h"
#include "ViewBacking_p.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>

#include <map>

namespace platform {
namespace {

QAccessible::Role roleFor(AccessibilityTraits traits, QAccessible::Role fallback)
{
    if (traits & AccessibilityTraitButton)
        return QAccessible::Button;
    if (traits & AccessibilityTraitImage)
        return QAccessible::Graphic;
    if (traits & AccessibilityTraitAdjustable)
        return QAccessible::Slider;
    if (traits & AccessibilityTraitStaticText)
        return QAccessible::StaticText;
    return fallback;
}

// A rectangle in the app's screen coordinates, on the desktop.
QRect toGlobal(const QWidget* anyWidgetOnScreen, const Rect& r)
{
    const QWidget* top = anyWidgetOnScreen ? anyWidgetOnScreen->window() : nullptr;
    const QPoint origin = top ? top->mapToGlobal(QPoint(0, 0)) : QPoint();
    return toQRectF(r).translated(origin).toAlignedRect();
}

class ViewAccessible;

// An element inside a container view; it has no widget of its own.
class ElementAccessible : public QAccessibleInterface {
public:
    ElementAccessible(ViewAccessible* parent, AccessibilityElement* element)
        : m_parent(parent)
        , m_element(element)
    {
    }

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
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
    void setText(QAccessible::Text, const QString&) override { }
    QRect rect() const override;
    QAccessible::Role role() const override
    {
        return roleFor(m_element->accessibilityTraits(), QAccessible::StaticText);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.focusable = false;
        return s;
    }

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
        return QAccessibleWidget::isValid() && ViewBacking::fromWidget(widget());
    }

    QAccessible::Role role() const override
    {
        View* v = view();
        if (!v)
            return QAccessible::Client;
        if (dynamic_cast<TableViewCell*>(v))
            return QAccessible::ListItem;
        if (isContainer())
            return QAccessible::Grouping;
        return roleFor(v->accessibilityTraits(), QAccessible::Client);
    }

    QString text(QAccessible::Text t) const override
    {
        View* v = view();
        if (v && t == QAccessible::Name)
            return QString::fromStdString(v->accessibilityLabel());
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
        return QAccessibleWidget::childCount();
    }

    QAccessibleInterface* child(int index) const override
    {
        if (!isContainer())
            return QAccessibleWidget::child(index);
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
        if (!isContainer())
            return QAccessibleWidget::indexOfChild(child);
        for (const auto& [element, id] : m_elements)
            if (QAccessible::accessibleInterface(id) == child)
                return static_cast<int>(view()->indexOfAccessibilityElement(element));
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        if (!isContainer())
            return QAccessibleWidget::childAt(x, y);
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface* c = child(i); c && c->rect().contains(x, y))
                return c;
        return nullptr;
    }

private:
    ViewBacking* m_backing;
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

QAccessibleInterface* factory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || !dynamic_cast<ViewWidget*>(widget) || !ViewBacking::fromWidget(widget))
        return nullptr;
    return new ViewAccessible(widget);
}

} // namespace

void installAccessibility()
{
    // Qt asks the factory installed last first, and the application object installs Qt's own
    // widget factory, which answers for every plain QWidget (so for every view). Ours must come
    // after it; removing it first makes a repeated call move it to the end instead of doing nothing.
    QAccessible::removeFactory(factory);
    QAccessible::installFactory(factory);
}

} // namespace platform
