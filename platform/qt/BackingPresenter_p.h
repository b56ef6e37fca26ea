#pragma once

#include "platform/core/Animator.h"

namespace platform {

// The animator's way to the views' pictures on Qt: each view's backing places its widget.
class BackingPresenter final : public Animator::Presenter {
public:
    Rect presentationFrame(const View& view) const override;
    void applyPresentationFrame(View& view, const Rect& frame) override;
    void setAnimator(View& view, Animator* animator) override;
};

} // namespace platform
