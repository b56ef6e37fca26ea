#include "platform/qt/Accessible_p.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

namespace platform {
namespace accessible {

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
    QList<QWidget*> children;
    for (QObject* o : widget->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        const WidgetBacking* backing = w ? WidgetBacking::fromWidget(w) : nullptr;
        if (w && !w->isWindow() && !(backing && backing->isCovered()) && !dynamic_cast<FocusRing*>(w))
            children.append(w);
    }
    return children;
}

// The row of a table that the cell shown in `cellWidget` stands for, which is the parent that a
// reader sees for what the cell holds; nullptr for a widget that is no table cell.
QAccessibleInterface* rowForCellWidget(const QWidget* cellWidget)
{
    const WidgetBacking* backing = WidgetBacking::fromWidget(cellWidget);
    const auto* cell = backing ? dynamic_cast<const TableViewCell*>(&backing->view()) : nullptr;
    const auto* table = cell ? dynamic_cast<const TableView*>(cell->superview()) : nullptr;
    if (!table)
        return nullptr;
    const auto [first, last] = table->visibleRows();
    for (long row = first; row <= last; ++row) {
        if (table->cellForRowAtIndexPath({0, row}) == cell) {
            QAccessibleInterface* tableInterface = QAccessible::queryAccessibleInterface(widgetOf(*table));
            return tableInterface ? tableInterface->child(static_cast<int>(row)) : nullptr;
        }
    }
    return nullptr;
}

// The text of the first heading among a view's subviews.
QString headingOf(const View& view)
{
    for (const View* sub : view.subviews()) {
        if (sub->accessibilityTraits() & AccessibilityTraitHeader) {
            QAccessibleInterface* heading = QAccessible::queryAccessibleInterface(widgetOf(*sub));
            return heading ? heading->text(QAccessible::Name) : QString();
        }
    }
    return {};
}

bool navigableByKeyboard(const QWidget* widget) { return widget && (widget->focusPolicy() & Qt::TabFocus); }

int focusedElement(const QWidget* widget)
{
    const auto* viewWidget = dynamic_cast<const ViewWidget*>(widget);
    return viewWidget ? viewWidget->focusedElement() : 0;
}

// A rectangle in the app's screen coordinates, on the desktop.
QRect toGlobal(const QWidget* anyWidgetOnScreen, const Rect& r)
{
    const QWidget* top = anyWidgetOnScreen ? anyWidgetOnScreen->window() : nullptr;
    // The screen's points start where its content does, which the window may centre.
    const auto* screen = dynamic_cast<const ScreenWidget*>(top);
    const QWidget* content = screen ? screen->content() : top;
    const QPoint origin = content ? content->mapToGlobal(QPoint(0, 0)) : QPoint();
    return zoomed(toQRectF(r), zoomOf(top)).translated(origin).toAlignedRect();
}

} // namespace accessible

namespace {

QAccessibleInterface* factory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (dynamic_cast<ScreenWidget*>(widget))
        return accessible::windowInterface(widget);
    if (dynamic_cast<HeardAsNotification*>(widget))
        return new QAccessibleWidget(widget, QAccessible::Notification);
    if (dynamic_cast<HoldsAnnouncements*>(widget))
        return new QAccessibleWidget(widget, QAccessible::StatusBar);
    WidgetBacking* backing = WidgetBacking::fromWidget(widget);
    if (!backing)
        return nullptr;
    View& view = backing->view();
    if (auto* table = dynamic_cast<TableView*>(&view))
        return accessible::tableInterface(widget, *table);
    if (auto* slider = dynamic_cast<Slider*>(&view))
        return accessible::sliderInterface(widget, *slider);
    if (dynamic_cast<Button*>(&view) && qobject_cast<QPushButton*>(widget))
        return accessible::buttonInterface(widget);
    if (dynamic_cast<Label*>(&view) && qobject_cast<QLabel*>(widget))
        return accessible::labelInterface(widget, view);
    if (dynamic_cast<TextField*>(&view) && qobject_cast<QLineEdit*>(widget))
        return accessible::fieldInterface(widget);
    if (!dynamic_cast<ViewWidget*>(widget))
        return nullptr;
    return accessible::viewInterface(widget);
}

// What Qt tells screen readers passes through this one filter first, installed once at launch and
// never swapped out. Qt's update handler is a plain function, so the filter's state is kept here,
// beside it.
struct UpdateFilter {
    QAccessible::UpdateHandler next = nullptr; // a handler installed before ours, if any
    int quietScopes = 0; // QuietAccessibility scopes open
};
UpdateFilter updateFilter;

bool isStatus(QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    const WidgetBacking* backing = widget ? WidgetBacking::fromWidget(widget) : nullptr;
    return backing && (backing->view().accessibilityTraits() & AccessibilityTraitStatus);
}

void filterUpdate(QAccessibleEvent* event)
{
    if (updateFilter.quietScopes > 0)
        return;
    // A status is said by the announcer when the program shows it (announceStatusShown), not
    // whenever something that holds it appears (as the whole screen does at launch).
    if (event->type() == QAccessible::ObjectShow && isStatus(event->object()))
        return;
    if (updateFilter.next) {
        updateFilter.next(event);
        return;
    }
    // What Qt does without a handler: the event goes to the platform's screen-reader bridge (on
    // Linux, AT-SPI), when one is active. Qt offers that bridge only through its platform
    // integration, whose header is one of Qt's private ones.
    if (!QAccessible::isActive())
        return;
    if (QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration())
        if (QPlatformAccessibility* bridge = integration->accessibility())
            bridge->notifyAccessibilityUpdate(event);
}

} // namespace

void announceStatusShown(QWidget* widget)
{
    // Through the screen's announcer, as the program's other announcements go: a reader hears the
    // status by its text alone, which its own showing would not give.
    const WidgetBacking* backing = WidgetBacking::fromWidget(widget);
    ViewServices* services = backing ? backing->services() : nullptr;
    QAccessibleInterface* status = QAccessible::queryAccessibleInterface(widget);
    if (services && status)
        services->announce(status->text(QAccessible::Name).toStdString());
}

void focusAccessibleChild(QWidget* widget, int index, bool afterFocusChange)
{
    if (!QAccessible::isActive())
        return;
    if (afterFocusChange) {
        // Qt reports the widget's own focus after its focus-in; the child's comes after that.
        QPointer<QWidget> guard(widget);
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
    if (QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(filterUpdate);
        previous != filterUpdate)
        updateFilter.next = previous;
}

QuietAccessibility::QuietAccessibility() { ++updateFilter.quietScopes; }

QuietAccessibility::~QuietAccessibility() { --updateFilter.quietScopes; }

} // namespace platform
