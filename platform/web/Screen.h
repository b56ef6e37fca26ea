#pragma once

#include "platform/core/FocusVisibility.h"
#include "platform/core/ScreenHost.h"
#include "platform/core/ScreenSize.h"
#include "platform/core/ViewServices.h"
#include "platform/web/DomListener.h"
#include "platform/web/FlipTransition.h"
#include "platform/web/FocusKeeper.h"

#include <emscripten/val.h>

#include <memory>
#include <string>

namespace platform {

class Application;
class Window;

// The screen in the page: a box of the screen's size in points (screenSize) whose CSS pixels are
// points, scaled to fit the browser's viewport keeping its proportions, holding the window, the
// status strip across its top, the launch picture over everything while the launch lasts, the
// error message and a live region through which a screen reader hears what the program
// announces. What the core's Application drives (ScreenHost), and what the views of the window
// reach (ViewServices).
class Screen final : public ViewServices, public ScreenHost {
public:
    static constexpr float width = screenSize.width;
    static constexpr float height = screenSize.height;
    static constexpr float statusStripHeight = platform::statusStripHeight;

    // How many CSS pixels of the viewport a point is: the screen fitted to the viewport, keeping
    // its proportions.
    static double fitScale();

    explicit Screen(Application& application);
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // The picture is read from the page's files and handed to the page by an address of its own.
    bool loadLaunchPicture(const std::string& path) override;
    // The page draws only once the launch has returned: the picture shows then, over the main
    // screen, for as long as the launch's pause holds the page. While it shows, the screen takes
    // no input.
    void showLaunchPicture() override;
    // Once the page's hold (PageHold) has ended.
    void launchFinished() override;
    // The page's sounds are fetched when first played (FetchedSound.h).
    bool fetchesSoundWhenPlayed(const std::string& path) const override;

    bool isStatusStripHidden() const { return m_statusStripHidden; }
    void setStatusStripHidden(bool hidden) override;

    // Shows `window` on the screen, under the status strip.
    void showWindow(Window& window) override;
    Window* window() const { return m_window; }
    void releaseWindow() override;

    void showErrorMessage(const std::string& message) override;

    FocusKeeper& focusKeeper() { return m_focusKeeper; }
    void moveFocusToFrontmostScreen() override { m_focusKeeper.moveFocusToFrontmostScreen(); }

    ViewServices& viewServices() override { return *this; }
    TransitionHost& transitions() override { return m_transitions; }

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
    std::string m_launchPictureURL;
    emscripten::val m_errorMessage;
    emscripten::val m_liveRegion;
    std::unique_ptr<DomListener> m_resize;
    std::unique_ptr<DomListener> m_errorClick;
    std::unique_ptr<DomListener> m_keys;
    std::unique_ptr<DomListener> m_presses;
    FocusVisibility m_focusVisibility;
    FocusKeeper m_focusKeeper;
    FlipTransitionHost m_transitions;
    Window* m_window = nullptr;
    bool m_statusStripHidden = true;
    long m_clockTimeout = 0;
};

} // namespace platform
