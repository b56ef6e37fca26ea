#pragma once

#include "platform/core/FocusVisibility.h"
#include "platform/core/ViewServices.h"
#include "platform/web/DomListener.h"
#include "platform/web/FocusKeeper.h"

#include <emscripten/val.h>

#include <memory>
#include <string>

namespace platform {

class Application;
class Window;

// The screen in the page: a box of 320 × 480 points whose CSS pixels are points, scaled to fit
// the browser's viewport keeping its proportions, holding the window, the status strip across
// its top, the launch picture over everything while the launch lasts, the error message and a
// live region through which a screen reader hears what the program announces.
class Screen final : public ViewServices {
public:
    static constexpr float width = 320.0f;
    static constexpr float height = 480.0f;
    static constexpr float statusStripHeight = 20.0f;

    // How many CSS pixels of the viewport a point is: the screen fitted to the viewport, keeping
    // its proportions.
    static double fitScale();

    explicit Screen(Application& application);
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // `url` is the picture's address in the page. While it shows, the screen takes no input.
    void showLaunchPicture(const std::string& url);
    // Once the page's hold (PageHold) has ended.
    void hideLaunchPicture();

    bool isStatusStripHidden() const { return m_statusStripHidden; }
    void setStatusStripHidden(bool hidden);

    // Shows `window` on the screen, under the status strip.
    void setWindow(Window& window);
    Window* window() const { return m_window; }
    void releaseWindow();

    // A message about an unexpected error across the top of the screen, until it is clicked or
    // the next one replaces it.
    void showErrorMessage(const std::string& message);

    FocusKeeper& focusKeeper() { return m_focusKeeper; }
    // Whether the keyboard is in use on the screen: a key says so, a press of the pointer or a
    // finger says not.
    FocusVisibility& focusVisibility() { return m_focusVisibility; }

    // What the views of the window reach through their backings.
    Animator& animator() override;
    RunLoop& runLoop() override;
    // Whether a reader listens cannot be known from a page: the page always serves one.
    bool isScreenReaderListening() const override { return true; }
    void announce(const std::string& text) override;
    void makeKeyAndVisible(Window& window) override;

private:
    void fitToViewport();
    void showTime();
    void keyDown(const emscripten::val& event);

    Application& m_application;
    emscripten::val m_page; // the whole viewport, the screen centred in it
    emscripten::val m_screen;
    emscripten::val m_statusStrip;
    emscripten::val m_clock;
    emscripten::val m_launchPicture = emscripten::val::null();
    emscripten::val m_errorMessage;
    emscripten::val m_liveRegion;
    std::unique_ptr<DomListener> m_resize;
    std::unique_ptr<DomListener> m_errorClick;
    std::unique_ptr<DomListener> m_keys;
    std::unique_ptr<DomListener> m_presses;
    FocusVisibility m_focusVisibility;
    FocusKeeper m_focusKeeper;
    Window* m_window = nullptr;
    bool m_statusStripHidden = true;
    long m_clockTimeout = 0;
};

} // namespace platform
