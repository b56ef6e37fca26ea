#include "platform/ViewController.h"

#include "platform/Application.h"
#include "platform/RunLoop.h"
#include "platform/View.h"
#include "platform/core/InterfaceFile.h"
#include "platform/qt/Accessibility.h"
#include "platform/qt/FlipTransition_p.h"
#include "platform/qt/Screen_p.h"
#include "platform/qt/WidgetBacking_p.h"

namespace platform {

namespace {

QPixmap pictureOf(View& view) { return widgetOf(view)->grab(); }

} // namespace

void ViewController::presentModalViewControllerAnimated(
    std::unique_ptr<ViewController> controller, bool animated)
{
    if (!controller || (m_presented && !m_dismissing) || m_next)
        return;
    Application* app = application();
    controller->setApplication(app);
    controller->m_presenter = this;
    // Loaded before this controller takes it: a view that cannot be loaded leaves nothing shown.
    View* presentedView = controller->view();
    if (m_dismissing) {
        m_next = std::move(controller);
        m_nextAnimated = animated;
        return;
    }
    m_presented = std::move(controller);
    View* ownView = view();
    View* host = ownView ? ownView->superview() : nullptr;
    if (!presentedView || !host)
        return;

    const QPixmap before = pictureOf(*ownView);
    presentedView->backing().setModalScreen(true);
    presentedView->setFrame(ownView->frame());
    host->addSubview(presentedView);
    auto arrived = [app] {
        if (app)
            app->screen().focusKeeper().moveFocusToFrontmostScreen();
    };
    if (animated && app && m_presented->modalTransitionStyle() == ModalTransitionStyle::FlipHorizontal) {
        FlipTransition::run(app->runLoop(), widgetOf(*host), ownView->frame(), before,
            pictureOf(*presentedView), false, *this, arrived);
        // The keyboard works on the screen that is coming, not on the one turning away.
        arrived();
    } else {
        arrived();
    }
}

void ViewController::dismissModalViewControllerAnimated(bool animated)
{
    if (!m_presented) {
        if (m_presenter)
            m_presenter->dismissModalViewControllerAnimated(animated);
        return;
    }
    if (m_dismissing)
        return;
    m_dismissing = true;
    Application* app = application();
    View* shown = m_presented->m_view;
    View* ownView = view();
    View* host = shown ? shown->superview() : nullptr;

    // The request usually comes from a control on the presented screen: that screen is taken off
    // at once but destroyed only once the control's event has been handled.
    auto finish = [this, app] {
        finishDismissal();
        if (app)
            app->screen().focusKeeper().moveFocusToFrontmostScreen();
    };
    if (!app) {
        finish();
        return;
    }
    if (shown && host) {
        const QPixmap before = pictureOf(*shown);
        const Rect area = shown->frame();
        auto detached = shown->removeFromSuperview();
        m_presentedViewHolder = std::move(detached);
        if (animated && ownView
            && m_presented->modalTransitionStyle() == ModalTransitionStyle::FlipHorizontal) {
            FlipTransition::run(
                app->runLoop(), widgetOf(*host), area, before, pictureOf(*ownView), true, *this, finish);
            app->screen().focusKeeper().moveFocusToFrontmostScreen();
            return;
        }
    }
    app->runLoop().performAfterDelay(0.0, *this, finish);
}

} // namespace platform
