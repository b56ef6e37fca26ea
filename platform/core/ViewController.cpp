// A view controller on every backend: its interface file loaded once, on the first request for
// its view; a screen presented over it and dismissed again, with the keyboard focus following the
// screen in front; a dismissed screen let go in order. The turn between the screens is the
// backend's (TransitionHost).

#include "platform/ViewController.h"

#include "platform/Application.h"
#include "platform/RunLoop.h"
#include "platform/View.h"
#include "platform/core/InterfaceError.h"
#include "platform/core/InterfaceFile.h"
#include "platform/core/ScreenHost.h"
#include "platform/core/TransitionHost.h"
#include "platform/core/ViewBacking.h"

namespace platform {

ViewController::ViewController(std::string nibName)
    : m_nibName(std::move(nibName))
{
}

ViewController::~ViewController()
{
    m_next.reset();
    m_presentedViewHolder.reset();
    m_presented.reset();
    m_nib.reset();
}

View* ViewController::view()
{
    // Loaded once: a file that leaves the view unconnected is not loaded again at every request.
    if (!m_view && !m_nib && !m_loadingView) {
        loadView();
        viewDidLoad();
    }
    return m_view;
}

void ViewController::loadView()
{
    Application* app = application();
    if (!app)
        throw InterfaceError("the view controller of '" + nibName() + "' belongs to no application");
    m_loadingView = true;
    try {
        m_nib = InterfaceFile::load(*app, nibName(), *this);
    } catch (...) {
        m_loadingView = false;
        throw;
    }
    m_loadingView = false;
}

const Bindings<ViewController>& ViewController::bindings()
{
    static const Bindings<ViewController> table {{outlet("view", &ViewController::m_view)}, {}};
    return table;
}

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

    const ModalTransitionStyle style = m_presented->modalTransitionStyle();
    const bool turns = animated && app && style != ModalTransitionStyle::None;
    if (turns)
        app->screenHost().transitions().screenLeaving(*ownView);
    presentedView->backing().setModalScreen(true);
    if (app)
        app->screenHost().transitions().screenComing(*presentedView);
    presentedView->setFrame(ownView->frame());
    host->addSubview(presentedView);
    auto arrived = [app] {
        if (app)
            app->postScreenChangedNotification();
    };
    if (turns)
        app->screenHost().transitions().run(
            {style, TransitionDirection::Forward, *host, ownView->frame(), *ownView, *presentedView}, *this,
            arrived);
    // The keyboard works on the screen that is coming, not on the one turning away.
    arrived();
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
            app->postScreenChangedNotification();
    };
    if (!app) {
        finish();
        return;
    }
    if (shown && host) {
        const ModalTransitionStyle style = m_presented->modalTransitionStyle();
        const bool turns = animated && ownView && style != ModalTransitionStyle::None;
        if (turns)
            app->screenHost().transitions().screenLeaving(*shown);
        const Rect area = shown->frame();
        m_presentedViewHolder = shown->removeFromSuperview();
        if (turns) {
            app->screenHost().transitions().run(
                {style, TransitionDirection::Back, *host, area, *shown, *ownView}, *this, finish);
            app->postScreenChangedNotification();
            return;
        }
    }
    app->runLoop().performAfterDelay(0.0, *this, finish);
}

void ViewController::finishDismissal()
{
    m_dismissing = false;
    if (!m_presented)
        return;
    std::unique_ptr<ViewController> presented = std::move(m_presented);
    // The presented screen's view goes first, then its controller with the file it came from.
    m_presentedViewHolder.reset();
    presented->m_view = nullptr;
    presented.reset();
    if (m_next)
        presentModalViewControllerAnimated(std::move(m_next), m_nextAnimated);
}

} // namespace platform
