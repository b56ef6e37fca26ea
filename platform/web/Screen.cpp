#include "platform/web/Screen.h"

#include "platform/Application.h"
#include "platform/RunLoop.h"
#include "platform/Window.h"
#include "platform/core/Files.h"
#include "platform/web/Dom.h"
#include "platform/web/ElementBacking.h"
#include "platform/web/FetchedSound.h"
#include "platform/web/KeyEvents.h"
#include "platform/web/PageHold.h"

#include <emscripten/emscripten.h>
#include <emscripten/eventloop.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace platform {

using emscripten::val;

namespace {

// Where the page puts the screen: the element index.html gives for it, else the body.
val pageRoot()
{
    val root = document().call<val>("getElementById", std::string("sweepgraph"));
    return root.isNull() ? document()["body"] : root;
}

val positioned(const char* tag, float x, float y, float w, float h)
{
    val e = createElement(tag);
    setStyle(e, "position", "absolute");
    setStyle(e, "left", cssPixels(x));
    setStyle(e, "top", cssPixels(y));
    setStyle(e, "width", cssPixels(w));
    setStyle(e, "height", cssPixels(h));
    setStyle(e, "box-sizing", "border-box");
    return e;
}

double nowSeconds() { return emscripten_get_now() / 1000.0; }

val getComputedStyle(const val& element) { return val::global("getComputedStyle")(element); }

// The picture's type by its first bytes, for the kinds a browser shows; empty for what is none.
std::string pictureType(const std::string& bytes)
{
    if (bytes.rfind("\x89PNG\r\n\x1a\n", 0) == 0)
        return "image/png";
    if (bytes.rfind("\xff\xd8\xff", 0) == 0)
        return "image/jpeg";
    if (bytes.rfind("GIF87a", 0) == 0 || bytes.rfind("GIF89a", 0) == 0)
        return "image/gif";
    return {};
}

// The address in the page of a file of the program's file system: the page's folder holds the
// resources' pictures at the same place (cmake/WebPage.cmake). A picture from the page's own site,
// as its Content-Security-Policy asks, rather than one made of the program's bytes.
std::string pageAddress(const std::string& path)
{
    return path.rfind('/', 0) == 0 ? path.substr(1) : path;
}

} // namespace

Screen::Screen(Application& application)
    : m_application(application)
    , m_page(pageRoot())
    , m_screen(positioned("div", 0, 0, width, height))
    , m_statusStrip(positioned("div", 0, 0, width, statusStripHeight))
    , m_clock(createElement("span"))
    , m_errorMessage(positioned("div", 0, statusStripHeight, width, 0))
    , m_liveRegion(createElement("div"))
    , m_transitions(application.runLoop())
{
    setStyle(m_page, "position", "fixed");
    setStyle(m_page, "inset", "0");
    setStyle(m_page, "overflow", "hidden");
    setStyle(m_page, "background", "#30363d");
    setAttribute(m_screen, "data-name", "screen");
    setStyle(m_screen, "overflow", "hidden");
    setStyle(m_screen, "transform-origin", "0 0");
    setStyle(m_screen, "background", "#000");
    m_page.call<void>("appendChild", m_screen);

    // The status strip: the program's name and the time, light on near black.
    setAttribute(m_statusStrip, "role", "status");
    setAttribute(m_statusStrip, "aria-label", "Status");
    // Read when a reader comes to it, not spoken at every minute as a status would be.
    setAttribute(m_statusStrip, "aria-live", "off");
    setStyle(m_statusStrip, "background", "rgb(20, 20, 24)");
    setStyle(m_statusStrip, "color", "rgb(235, 235, 240)");
    setStyle(m_statusStrip, "font", "bold 12px Arial, Helvetica, \"Liberation Sans\", sans-serif");
    setStyle(m_statusStrip, "display", "none");
    setStyle(m_statusStrip, "align-items", "center");
    setStyle(m_statusStrip, "z-index", "10");
    val name = createElement("span");
    name.set("textContent", std::string("Sweepgraph"));
    setStyle(name, "position", "absolute");
    setStyle(name, "left", "6px");
    setStyle(m_clock, "margin", "0 auto");
    m_statusStrip.call<void>("appendChild", name);
    m_statusStrip.call<void>("appendChild", m_clock);
    m_screen.call<void>("appendChild", m_statusStrip);

    setAttribute(m_errorMessage, "role", "alert");
    setStyle(m_errorMessage, "height", "auto");
    setStyle(m_errorMessage, "display", "none");
    setStyle(m_errorMessage, "padding", "6px");
    setStyle(m_errorMessage, "background", "#8e1b1b");
    setStyle(m_errorMessage, "color", "#fff");
    setStyle(m_errorMessage, "font", "13px Arial, Helvetica, sans-serif");
    setStyle(m_errorMessage, "z-index", "20");
    m_screen.call<void>("appendChild", m_errorMessage);
    m_errorClick = std::make_unique<DomListener>(
        m_errorMessage, "click", [this](const val&) { setStyle(m_errorMessage, "display", "none"); });

    // Heard, not seen.
    setAttribute(m_liveRegion, "aria-live", "polite");
    setStyle(m_liveRegion, "position", "absolute");
    setStyle(m_liveRegion, "width", "1px");
    setStyle(m_liveRegion, "height", "1px");
    setStyle(m_liveRegion, "overflow", "hidden");
    setStyle(m_liveRegion, "clip-path", "inset(50%)");
    m_screen.call<void>("appendChild", m_liveRegion);

    // Escape and Tab for the whole page, wherever the focus is (also on the body, when a control
    // that was covered let it go).
    m_keys
        = std::make_unique<DomListener>(document(), "keydown", [this](const val& event) { keyDown(event); });
    m_presses = std::make_unique<DomListener>(document(), "pointerdown", [this](const val&) {
        m_focusVisibility.pointer({PointerEvent::Kind::Down, {}});
    });

    m_resize = std::make_unique<DomListener>(
        val::global("window"), "resize", [this](const val&) { fitToViewport(); });
    fitToViewport();
}

Screen::~Screen()
{
    if (m_clockTimeout)
        emscripten_clear_timeout(m_clockTimeout);
    releaseWindow();
    m_screen.call<void>("remove");
}

double Screen::fitScale()
{
    const double w = val::global("innerWidth").as<double>();
    const double h = val::global("innerHeight").as<double>();
    return std::max(0.01, std::min(w / width, h / height));
}

void Screen::fitToViewport()
{
    const double w = val::global("innerWidth").as<double>();
    const double h = val::global("innerHeight").as<double>();
    const double scale = fitScale();
    setStyle(m_screen, "left", cssPixels((w - width * scale) / 2.0));
    setStyle(m_screen, "top", cssPixels((h - height * scale) / 2.0));
    char transform[48];
    std::snprintf(transform, sizeof transform, "scale(%.6f)", scale);
    setStyle(m_screen, "transform", transform);
}

bool Screen::loadLaunchPicture(const std::string& path)
{
    const auto picture = readWholeFile(path);
    if (!picture || pictureType(*picture).empty())
        return false;
    m_launchPictureURL = pageAddress(path);
    return true;
}

void Screen::showLaunchPicture()
{
    if (m_launchPicture.isNull()) {
        m_launchPicture = positioned("img", 0, 0, width, height);
        setAttribute(m_launchPicture, "alt", "Sweepgraph is starting");
        setStyle(m_launchPicture, "z-index", "30");
        m_screen.call<void>("appendChild", m_launchPicture);
    }
    m_launchPicture.set("src", m_launchPictureURL);
    // Nothing under the picture takes the pointer or the keyboard until it goes.
    setAttribute(m_screen, "inert", "");
}

void Screen::launchFinished()
{
    pageHold().whenReleased(nowSeconds(), [this] {
        if (!m_launchPicture.isNull()) {
            m_launchPicture.call<void>("remove");
            m_launchPicture = val::null();
        }
        m_screen.call<void>("removeAttribute", std::string("inert"));
        // The first control takes the keyboard focus, as on the desktop.
        m_focusKeeper.focusFirstControl();
    });
}

bool Screen::fetchesSoundWhenPlayed(const std::string& path) const { return !fetchedSoundURL(path).empty(); }

void Screen::keyDown(const val& event)
{
    const KeyEvent key = keyEventOf(event);
    m_focusVisibility.keyPressed(key);
    if (m_screen.call<bool>("hasAttribute", std::string("inert")) || event["defaultPrevented"].as<bool>()
        || key.otherModifiers)
        return;
    if (key.key == KeyEvent::Key::Escape) {
        // Escape puts an error message away, or else closes the screen in front, as its own
        // closing control would.
        if (getComputedStyle(m_errorMessage)["display"].as<std::string>() != "none")
            setStyle(m_errorMessage, "display", "none");
        else
            m_focusKeeper.closeFrontmostScreen();
        event.call<void>("preventDefault");
    } else if (key.key == KeyEvent::Key::Tab) {
        // Tab goes round the screen in front, as in the desktop's window.
        if (m_focusKeeper.tabAround(key.shift))
            event.call<void>("preventDefault");
    }
}

void Screen::setStatusStripHidden(bool hidden)
{
    m_statusStripHidden = hidden;
    setStyle(m_statusStrip, "display", hidden ? "none" : "flex");
    if (!hidden)
        showTime();
}

void Screen::showTime()
{
    // One wake-up a minute, on the minute, only while the strip is shown.
    if (m_clockTimeout)
        emscripten_clear_timeout(m_clockTimeout);
    m_clockTimeout = 0;
    if (m_statusStripHidden)
        return;
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char text[8];
    std::strftime(text, sizeof text, "%H:%M", &local);
    m_clock.set("textContent", std::string(text));
    const double ms = 60000.0 - std::fmod(val::global("Date").call<double>("now"), 60000.0) + 5.0;
    m_clockTimeout = emscripten_set_timeout(
        [](void* screen) {
            static_cast<Screen*>(screen)->m_clockTimeout = 0;
            static_cast<Screen*>(screen)->showTime();
        },
        ms, this);
}

void Screen::showWindow(Window& window)
{
    if (m_window == &window)
        return;
    releaseWindow();
    m_window = &window;
    m_focusKeeper.setWindow(&window);
    // Below the status strip, the error message and the launch picture.
    m_screen.call<void>("insertBefore", ElementBacking::of(window).element(), m_screen["firstChild"]);
    window.backing().setInheritedServices(this);
}

void Screen::releaseWindow()
{
    if (!m_window)
        return;
    ElementBacking::of(*m_window).element().call<void>("remove");
    m_window->backing().setInheritedServices(nullptr);
    m_window = nullptr;
    m_focusKeeper.setWindow(nullptr);
}

void Screen::showErrorMessage(const std::string& message)
{
    m_errorMessage.set("textContent", message);
    setStyle(m_errorMessage, "display", "block");
}

Animator& Screen::animator() { return m_application.animator(); }

RunLoop& Screen::runLoop() { return m_application.runLoop(); }

void Screen::announce(const std::string& text)
{
    // The text in an element of its own, a new one each time in place of the last, so that a
    // reader hears a text said twice twice. An element, not a bare text node: WebKitGTK tells a
    // reader of a live region's change only when an accessible is added to it (a text node's is
    // not), Chromium and Firefox tell the inserted text either way.
    val line = createElement("div");
    line.set("textContent", text);
    m_liveRegion.call<void>("replaceChildren", line);
}

void Screen::makeKeyAndVisible(Window& window) { m_application.makeKeyAndVisible(window); }

Application::Application(RunLoop& runLoop, const ClassRegistry& classes, std::string resourcePath)
    : Application(runLoop, classes, std::move(resourcePath),
          [](Application& application) { return std::make_unique<Screen>(application); })
{
}

Screen& Application::screen() { return static_cast<Screen&>(screenHost()); }

} // namespace platform
