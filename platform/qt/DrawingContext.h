#pragma once

#include "platform/Color.h"

namespace platform {

// The drawing pass of one view: what its drawRect() draws with. Color::set() makes a colour the
// fill and stroke colour of the pass under way, the one that the painting code opened with a
// Scope around the call; outside any pass there is none, and setting a colour does nothing.
class DrawingContext {
public:
    Color fillColor() const { return m_fill; }
    Color strokeColor() const { return m_stroke; }
    void setFillColor(Color color) { m_fill = color; }
    void setStrokeColor(Color color) { m_stroke = color; }

    // The pass under way on the interface's thread, or null.
    static DrawingContext* current() { return s_current; }

    // Makes `context` the current one for the scope's life, then puts the previous one back.
    class Scope {
    public:
        explicit Scope(DrawingContext& context)
            : m_previous(s_current)
        {
            s_current = &context;
        }
        ~Scope() { s_current = m_previous; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        DrawingContext* m_previous;
    };

private:
    // Views are drawn on the interface's thread only, one pass inside another at most (a view
    // drawn into an image while another is drawn), so one pointer with a stack of scopes serves.
    static inline DrawingContext* s_current = nullptr;

    Color m_fill = Color::blackColor();
    Color m_stroke = Color::blackColor();
};

} // namespace platform
