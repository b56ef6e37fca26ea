#pragma once

#include <emscripten/val.h>

namespace platform {

// A view's own drawing pass (drawRect) in the page, on its canvas's 2D context: Color::set() makes
// a colour the fill and stroke colour of the pass under way; outside any pass it does nothing.
// Passes nest at most one in another, so a pointer with a stack of scopes serves.
class DrawingPass {
public:
    explicit DrawingPass(emscripten::val context);
    ~DrawingPass();
    DrawingPass(const DrawingPass&) = delete;
    DrawingPass& operator=(const DrawingPass&) = delete;

    static DrawingPass* current() { return s_current; }
    emscripten::val context() const { return m_context; }

private:
    static inline DrawingPass* s_current = nullptr;
    emscripten::val m_context;
    DrawingPass* m_previous;
};

} // namespace platform
