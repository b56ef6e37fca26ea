#pragma once

// Whether a screen shows where the keyboard focus is. Only the platform includes this.

#include <functional>

namespace platform {

struct KeyEvent;
struct PointerEvent;

// The keyboard's focus shows (a ring round the focused control, element or row) only once the
// keyboard has been used, as browsers show :focus-visible: a key other than a modifier alone shows
// it, a press of the pointer hides it again. A screen keeps one, whatever the backend; each backend
// hands it the screen's keys and presses and draws the ring where it says.
class FocusVisibility {
public:
    // `changed` is told after every change of the state.
    explicit FocusVisibility(std::function<void()> changed = {});

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);

    void keyPressed(const KeyEvent& key);
    void pointer(const PointerEvent& event);

private:
    std::function<void()> m_changed;
    bool m_visible = false;
};

} // namespace platform
