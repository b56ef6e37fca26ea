/*
 * Forwards the animator's calls about a view to that view's backing and keeps no state, so the
 * view must have a backing by then.
 */
#include "platform/qt/BackingPresenter_p.h"

#include "platform/View.h"
#include "platform/qt/ViewBacking_p.h"

namespace platform {

Rect BackingPresenter::presentationFrame(const View& view) const
{
    return view.backing().presentationFrame();
}

void BackingPresenter::applyPresentationFrame(View& view, const Rect& frame)
{
    view.backing().applyPresentationFrame(frame);
}

void BackingPresenter::setAnimator(View& view, Animator* animator) { view.backing().setAnimator(animator); }

} // namespace platform
