#include "platform/qt/FocusKeeper_p.h"

#include "platform/RunLoop.h"
#include "platform/Window.h"
#include "platform/core/ScreenOrder.h"
#include "platform/core/ScreenSize.h"
#include "platform/qt/Controls_p.h"
#include "platform/qt/Screen_p.h"
#include "platform/qt/WidgetBacking_p.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>

namespace platform {
namespace {

bool insideLeavingView(const QWidget* w, const QWidget* within)
{
    for (; w && w != within; w = w->parentWidget())
        if (const WidgetBacking* backing = WidgetBacking::fromWidget(w);
            backing && leavingSight(backing->view()))
            return true;
    return false;
}

bool takesFocus(const QWidget* w, const QWidget* within)
{
    return w->isVisibleTo(within) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)
        && !insideLeavingView(w, within);
}

} // namespace

FocusKeeper::FocusKeeper(RunLoop& runLoop, QWidget* screenWidget)
    : m_runLoop(runLoop)
    , m_screenWidget(screenWidget)
{
}

View* FocusKeeper::frontmostScreenView() const
{
    if (!m_window)
        return nullptr;
    return const_cast<View*>(frontmostFilling(*m_window, screenSize));
}

void FocusKeeper::moveFocusToFrontmostScreen()
{
    const View* screenView = frontmostScreenView();
    if (!screenView)
        return;
    updateCoveredViews();
    // Round the screen, the window shows the colour of the page in front.
    if (auto* screen = dynamic_cast<ScreenWidget*>(m_screenWidget))
        screen->updateAroundContent();
    // Remember where the focus was on the screen it leaves, to go back there later.
    if (QWidget* current = QApplication::focusWidget()) {
        for (QWidget* w = current; w; w = w->parentWidget()) {
            const WidgetBacking* backing = WidgetBacking::fromWidget(w);
            // Focus on a view that is sliding away belongs to no screen that is left behind.
            if (backing && leavingSight(backing->view()))
                break;
            if (backing && backing->view().superview() && fillsScreen(backing->view(), screenSize)) {
                m_focusWhenLeft[&backing->view()] = current;
                break;
            }
        }
    }

    QWidget* container = widgetOf(*screenView);
    QWidget* target = nullptr;
    if (auto found = m_focusWhenLeft.find(screenView); found != m_focusWhenLeft.end() && found->second
        && container->isAncestorOf(found->second) && takesFocus(found->second, container))
        target = found->second;
    if (!target) {
        for (QWidget* w : container->findChildren<QWidget*>()) {
            if (takesFocus(w, container)) {
                target = w;
                break;
            }
        }
    }
    // A screen that is one control, such as a list, takes the focus itself. It may still be
    // hidden while it starts to slide in, so only its own state counts.
    if (!target && !container->isHidden() && container->isEnabled()
        && (container->focusPolicy() & Qt::TabFocus))
        target = container;
    if (!target)
        return;
    const bool hadFocus = target->hasFocus();
    target->setFocus(Qt::OtherFocusReason);
    // Tell assistive technology even when the window does not hold the keyboard focus.
    if (!hadFocus && !target->hasFocus()) {
        QAccessibleEvent event(target, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

void FocusKeeper::focusFirstControl()
{
    m_focusWhenLeft.clear();
    moveFocusToFrontmostScreen();
}

namespace {

void setCovered(WidgetBacking& backing, bool covered)
{
    if (!backing.setCovered(covered))
        return;
    if (QWidget* parent = backing.widget()->parentWidget()) {
        QAccessibleEvent event(parent, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }
}

} // namespace

void FocusKeeper::updateCoveredViews()
{
    if (!m_window)
        return;
    for (const auto& [view, covered] : coveredViews(*m_window, screenSize))
        setCovered(widgetBacking(*view), covered);
}

void FocusKeeper::closeFrontmostScreen()
{
    // The frontmost screen, or the nearest screen that holds it, that has such a control.
    for (const View* v = frontmostScreenView(); v; v = v->superview()) {
        for (auto* button : widgetOf(*v)->findChildren<QAbstractButton*>()) {
            if (button->property("closesScreen").toBool() && button->isVisible()) {
                if (!isLockedButton(button))
                    button->click();
                return;
            }
        }
    }
}

void FocusKeeper::focusedWidgetHiding(QWidget* widget)
{
    QWidget* focused = QApplication::focusWidget();
    if (!focused)
        return;
    // Take the focus off first, so that Qt does not pass it on (and a screen reader does not
    // announce) a control that is only a step on the way.
    m_focusHidingPlace = QRect(widget->mapTo(m_screenWidget, QPoint(0, 0)), widget->size());
    // A control already shown at the same place takes the focus over at once.
    for (QWidget* w : m_screenWidget->findChildren<QWidget*>()) {
        if (w != widget && w->isVisible() && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled()
            && QRect(w->mapTo(m_screenWidget, QPoint(0, 0)), w->size()) == m_focusHidingPlace) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    m_focusHiding = focused;
    focused->clearFocus();
    QPointer<QWidget> left(focused);
    m_runLoop.performAfterDelay(0.0, m_context, [this, left] {
        if (!m_focusHiding || m_focusHiding != left)
            return;
        m_focusHiding = nullptr;
        if (QApplication::focusWidget())
            return;
        // Nothing took its place: on to the next control, as Tab would go.
        for (QWidget* w = left->nextInFocusChain(); w && w != left; w = w->nextInFocusChain()) {
            if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)
                && w->window() == m_screenWidget) {
                w->setFocus(Qt::TabFocusReason);
                return;
            }
        }
    });
}

void FocusKeeper::widgetShown(QWidget* widget)
{
    if (!m_focusHiding || QApplication::focusWidget() || !(widget->focusPolicy() & Qt::TabFocus))
        return;
    if (QRect(widget->mapTo(m_screenWidget, QPoint(0, 0)), widget->size()) != m_focusHidingPlace)
        return;
    m_focusHiding = nullptr;
    widget->setFocus(Qt::OtherFocusReason);
}

} // namespace platform
