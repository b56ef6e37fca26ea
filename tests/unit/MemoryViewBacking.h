#pragma once

// A view's backing that shows nothing: a view of the core, with no backend, for the tests that
// run without Qt (and under Node).

#include "platform/core/ViewBacking.h"

class MemoryViewBacking : public platform::ViewBacking {
public:
    using ViewBacking::ViewBacking;

    void attachToSuperview(platform::ViewBacking*) override { }
    void setHidden(bool) override { }
    void setBackgroundColor(const platform::Color&) override { }
    void accessibilityChanged() override { }
    void setOverdraws(bool) override { }
    void update(const std::vector<platform::Rect>&) override { }
    void setTracksPointer(bool) override { }
};
