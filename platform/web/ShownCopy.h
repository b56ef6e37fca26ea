#pragma once

#include <emscripten/val.h>

#include <functional>
#include <string>

namespace platform {

// A control whose value a screen reader is told later than it changes (a sweep's ticks, told at
// most once a second) keeps the value it last told; a copy of it, which readers do not see and
// which takes neither the focus nor the pointer, shows the latest value in its place meanwhile.
class ShownCopy {
public:
    // While the copy shows, the control is transparent under it, and the copy draws the
    // keyboard's ring in its place.
    explicit ShownCopy(emscripten::val control);
    ~ShownCopy();
    ShownCopy(const ShownCopy&) = delete;
    ShownCopy& operator=(const ShownCopy&) = delete;

    // Shows the copy over the control, `set` giving it the latest value.
    void show(const std::function<void(emscripten::val&)>& set);
    // The control shows its own value again.
    void hide();

private:
    emscripten::val m_control;
    emscripten::val m_copy = emscripten::val::undefined();
    std::string m_copiedStyle; // the control's style as the copy took it; empty while hidden
};

} // namespace platform
