#pragma once

#include <emscripten/val.h>

#include <map>
#include <vector>

namespace platform {

class View;
class Window;

// Keeps the keyboard focus, and with it a screen reader, on the screen in front, as the desktop
// does: a view its interface file marks as a screen, or one presented modally, that covers the
// middle of the window. What lies behind it is covered: `inert`, out of the Tab order and out of
// a reader's view. Tab and Shift+Tab go round the screen in front.
class FocusKeeper {
public:
    FocusKeeper() = default;
    ~FocusKeeper();
    FocusKeeper(const FocusKeeper&) = delete;
    FocusKeeper& operator=(const FocusKeeper&) = delete;

    void setWindow(Window* window) { m_window = window; }

    // After the screen changed: the keyboard focus moves into the frontmost screen, back to where
    // it was when that screen was last left, else to its first control.
    void moveFocusToFrontmostScreen();
    View* frontmostScreenView() const;
    // Gives the keyboard focus to the frontmost screen's first control, as at launch.
    void focusFirstControl();

    // The frontmost screen's elements that Tab stops at, in order.
    std::vector<emscripten::val> frontmostTabStops() const;
    // After the control that held the focus was hidden: when nothing has taken the focus since, a
    // control now shown at the same place takes it, else the one that followed it (`stopsBefore`,
    // the Tab stops before it hid), as Tab would go; `place` is where the hidden one was.
    void passFocusOn(const emscripten::val& hidden, const emscripten::val& place,
        const std::vector<emscripten::val>& stopsBefore);

    // Escape works the frontmost screen's control that is marked to close it ("closesScreen").
    void closeFrontmostScreen();
    // Tab from the frontmost screen's last control goes round to its first, Shift+Tab the other
    // way; true when the keeper moved the focus (and the browser is not to).
    bool tabAround(bool backwards);

private:
    // Sets inert what lies behind the front screen (covering) and takes it from the rest; only the
    // latter, when not covering.
    void updateCoveredViews(bool covering);
    void rememberFocus(const emscripten::val& focused);

    Window* m_window = nullptr;
    std::map<const View*, emscripten::val> m_focusWhenLeft;
    long m_coverTimeout = 0;
};

// The element that holds the keyboard focus in the page (the body when none does).
emscripten::val focusedElement();
// Focuses `element` without scrolling anything to it: the screens place their views themselves.
void focusWithoutScrolling(const emscripten::val& element);

} // namespace platform
