#pragma once

// What shows a view: the backend's side of it. The view keeps the model (frame, hidden state,
// colours, subviews, layer); its backing puts that on the screen in the backend's own way (a
// widget on the desktop). Only the platform includes this.

#include "platform/Geometry.h"

#include <memory>
#include <vector>

namespace platform {

class Animator;
class View;
class ViewServices;
struct Color;

class ViewBacking {
public:
    explicit ViewBacking(View& view)
        : m_view(view)
    {
    }
    virtual ~ViewBacking() = default;

    ViewBacking(const ViewBacking&) = delete;
    ViewBacking& operator=(const ViewBacking&) = delete;

    View& view() const { return m_view; }

    // Where the picture of the view is now; the model frame is the view's own. Inside an
    // animation block the two part until the block's end.
    Rect presentationFrame() const { return m_presentation; }
    // Places the picture of the view at `frame`.
    virtual void applyPresentationFrame(const Rect& frame) { m_presentation = frame; }

    // The view went into `superview`'s backing, or out of any (nullptr).
    virtual void attachToSuperview(ViewBacking* superview) = 0;
    virtual void setHidden(bool hidden) = 0;
    virtual void setBackgroundColor(const Color& color) = 0;
    // The view's accessibility label or hint changed.
    virtual void accessibilityChanged() = 0;
    // A view whose layer has sublayers draws beyond its bounds.
    virtual void setOverdraws(bool overdraws) = 0;
    // Redraws `areas` (in the view's coordinates; none, or only empty ones, means all of it).
    virtual void update(const std::vector<Rect>& areas) = 0;
    // Whether the view hears where the pointer is over it.
    virtual void setTracksPointer(bool tracks) = 0;
    // A control's enabled state, as the backend shows it (Control::setEnabled).
    virtual void setEnabled(bool) { }

    // The animator that runs the view's animation, while one runs.
    void setAnimator(Animator* animator) { m_animator = animator; }
    Animator* animator() const { return m_animator; }

    // What the view reaches beyond its backing and layer: its own, if it is a root that was handed
    // some (a view at the top of an interface file, which gets the screen's), else what the
    // hierarchy it is in handed it; none outside any.
    ViewServices* services() const { return m_services; }
    void setOwnServices(ViewServices* services);
    // From the superview as the view comes in (nullptr as it leaves), or from the screen for the
    // window. Passed on to the subviews.
    void setInheritedServices(ViewServices* services);

    // A view that is a screen of the program's own (the interface file says so): when it is in
    // front, the keyboard focus moves into it and what it covers leaves the focus chain.
    void setScreen(bool screen) { m_screen = screen; }
    bool isScreen() const { return m_screen || m_modalScreen; }
    // The view of a screen presented modally: a reader sees it as a dialog named by its heading.
    void setModalScreen(bool modal) { m_modalScreen = modal; }
    bool isModalScreen() const { return m_modalScreen; }

private:
    void updateServices();

    View& m_view;
    Rect m_presentation;
    Animator* m_animator = nullptr;
    ViewServices* m_ownServices = nullptr;
    ViewServices* m_inheritedServices = nullptr;
    ViewServices* m_services = nullptr; // the own ones, else the inherited ones
    bool m_screen = false;
    bool m_modalScreen = false;
};

// The backing of a plain view, made by the backend the program is built with.
std::unique_ptr<ViewBacking> makeViewBacking(View& view);

} // namespace platform
