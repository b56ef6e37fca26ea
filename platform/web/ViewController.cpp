#include "platform/ViewController.h"

#include "platform/Application.h"
#include "platform/RunLoop.h"
#include "platform/View.h"
#include "platform/core/InterfaceFile.h"
#include "platform/core/ViewBacking.h"
#include "platform/web/Dom.h"
#include "platform/web/ElementBacking.h"
#include "platform/web/FlipTransition.h"
#include "platform/web/Screen.h"

#include <string>

namespace platform {

namespace {

// A screen presented modally is a dialog to a screen reader, named by its heading (the first
// subview marked as one), as on the desktop.
void markAsDialog(View& view)
{
    emscripten::val e = ElementBacking::of(view).element();
    setAttribute(e, "role", "dialog");
    setAttribute(e, "aria-modal", "true");
    if (!view.accessibilityLabel().empty())
        return;
    static int dialogs = 0;
    for (View* sub : view.subviews()) {
        if (sub->accessibilityTraits() & AccessibilityTraitHeader) {
            emscripten::val heading = ElementBacking::of(*sub).element();
            const std::string id = "sweepgraph-dialog-heading-" + std::to_string(++dialogs);
            setAttribute(heading, "id", id);
            setAttribute(heading, "role", "heading");
            setAttribute(heading, "aria-level", "1");
            setAttribute(e, "aria-labelledby", id);
            return;
        }
    }
}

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
    presentedView->backing().setModalScreen(true);
    markAsDialog(*presentedView);
    presentedView->setFrame(ownView->frame());
    host->addSubview(presentedView);
    if (animated && app && m_presented->modalTransitionStyle() == ModalTransitionStyle::FlipHorizontal)
        FlipTransition::run(app->runLoop(), ElementBacking::of(*ownView).element(),
            ElementBacking::of(*presentedView).element(), false, *this, [] {});
    // The keyboard works on the screen that is coming, not on the one turning away.
    if (app)
        app->screen().focusKeeper().moveFocusToFrontmostScreen();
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
        m_presentedViewHolder = shown->removeFromSuperview();
        if (animated && ownView
            && m_presented->modalTransitionStyle() == ModalTransitionStyle::FlipHorizontal) {
            // The screen that goes stays in the page as a picture while it turns away: covered,
            // out of the keyboard's and a reader's reach.
            emscripten::val picture = ElementBacking::of(*shown).element();
            setAttribute(picture, "inert", "");
            ElementBacking::of(*host).element().call<void>("appendChild", picture);
            FlipTransition::run(
                app->runLoop(), picture, ElementBacking::of(*ownView).element(), true, *this, finish);
            app->screen().focusKeeper().moveFocusToFrontmostScreen();
            return;
        }
    }
    app->runLoop().performAfterDelay(0.0, *this, finish);
}
} // namespace platform
