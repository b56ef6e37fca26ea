#include "platform/web/FocusKeeper.h"

#include "platform/Window.h"
#include "platform/core/ScreenOrder.h"
#include "platform/core/ScreenSize.h"
#include "platform/web/Dom.h"
#include "platform/web/ElementBacking.h"
#include "platform/web/Screen.h"

#include <emscripten/eventloop.h>

#include <cmath>
#include <string>
#include <vector>

namespace platform {

using emscripten::val;

namespace {

// Long enough for the browser to have told a reader of the focus's move (its accessibility events
// go out with the next frames), short against the screen's turn or slide.
constexpr double coverDelayMs = 100.0;

val elementOf(const View& view) { return ElementBacking::of(view).element(); }

void collectLeaving(const View& view, std::vector<val>& leaving)
{
    for (const View* sub : view.subviews()) {
        if (leavingSight(*sub))
            leaving.push_back(elementOf(*sub));
        else
            collectLeaving(*sub, leaving);
    }
}

// The elements of `screen` that Tab stops at, in the page's order: shown, enabled, not covered
// and not in a view that is on its way out.
std::vector<val> tabStops(const View& screen)
{
    std::vector<val> leaving;
    collectLeaving(screen, leaving);
    const val all = elementOf(screen).call<val>(
        "querySelectorAll", std::string("button, input, select, textarea, a[href], [tabindex]"));
    std::vector<val> stops;
    const int count = all["length"].as<int>();
    for (int i = 0; i < count; ++i) {
        const val e = all[i];
        if (e["tabIndex"].as<int>() < 0 || e["disabled"].as<bool>() || !isRendered(e, true)
            || !e.call<val>("closest", std::string("[inert]")).isNull())
            continue;
        bool inLeaving = false;
        for (const val& l : leaving)
            inLeaving = inLeaving || l.call<bool>("contains", e);
        if (!inLeaving)
            stops.push_back(e);
    }
    return stops;
}

void setCovered(const View& view, bool covered)
{
    const val e = elementOf(view);
    if (covered)
        setAttribute(e, "inert", "");
    else
        e.call<void>("removeAttribute", std::string("inert"));
}

} // namespace

val focusedElement() { return document()["activeElement"]; }

void focusWithoutScrolling(const val& element)
{
    val options = val::object();
    options.set("preventScroll", true);
    element.call<void>("focus", options);
}

View* FocusKeeper::frontmostScreenView() const
{
    if (!m_window)
        return nullptr;
    return const_cast<View*>(frontmostFilling(*m_window, screenSize));
}

void FocusKeeper::rememberFocus(const val& focused)
{
    if (!m_window || focused.isNull() || focused.isUndefined())
        return;
    // The views that hold the focused element, outermost first.
    std::vector<const View*> path;
    for (const View* level = m_window; level;) {
        path.push_back(level);
        const View* next = nullptr;
        for (const View* sub : level->subviews())
            if (elementOf(*sub).call<bool>("contains", focused))
                next = sub;
        level = next;
    }
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        // Focus on a view that is sliding away belongs to no screen that is left behind.
        if (leavingSight(**it))
            return;
        if ((*it)->superview() && fillsScreen(**it, screenSize)) {
            m_focusWhenLeft.insert_or_assign(*it, focused);
            return;
        }
    }
}

void FocusKeeper::moveFocusToFrontmostScreen()
{
    View* screen = frontmostScreenView();
    if (!screen)
        return;
    // Where the focus is on the screen being left, read before covering it takes the focus away.
    rememberFocus(focusedElement());
    // What comes out from under the front screen first, what it covers a moment later, once the
    // focus is on the screen in front and the browser has told a reader so: the reader then hears
    // the focus move into that screen (with its name), rather than finding the focused control
    // gone and looking for a place of its own (Orca puts its caret into the new screen then).
    updateCoveredViews(false);
    // A screen that starts to slide in is in sight from the start.
    ElementBacking::of(*screen).updateSight();

    const std::vector<val> stops = tabStops(*screen);
    val target = val::null();
    if (auto found = m_focusWhenLeft.find(screen); found != m_focusWhenLeft.end()) {
        for (const val& stop : stops)
            if (stop.strictlyEquals(found->second))
                target = stop;
    }
    if (target.isNull() && !stops.empty())
        target = stops.front();
    if (!target.isNull())
        focusWithoutScrolling(target);
    if (m_coverTimeout)
        emscripten_clear_timeout(m_coverTimeout);
    m_coverTimeout = 0;
    // Only for a dialog, whose name a reader says as the focus comes into it. Into another screen
    // (the values list) the covering that comes late makes Orca read the list's name again at the
    // first arrow key.
    if (!elementOf(*screen).call<bool>("matches", std::string("[role=dialog]"))) {
        updateCoveredViews(true);
        return;
    }
    m_coverTimeout = emscripten_set_timeout(
        [](void* keeper) {
            auto* self = static_cast<FocusKeeper*>(keeper);
            self->m_coverTimeout = 0;
            self->updateCoveredViews(true);
        },
        coverDelayMs, this);
}

FocusKeeper::~FocusKeeper()
{
    if (m_coverTimeout)
        emscripten_clear_timeout(m_coverTimeout);
}

void FocusKeeper::focusFirstControl()
{
    m_focusWhenLeft.clear();
    moveFocusToFrontmostScreen();
}

void FocusKeeper::updateCoveredViews(bool covering)
{
    if (!m_window)
        return;
    for (const auto& [view, covered] : coveredViews(*m_window, screenSize))
        if (covering || !covered)
            setCovered(*view, covered);
}

void FocusKeeper::closeFrontmostScreen()
{
    // The frontmost screen, or the nearest screen that holds it, that has such a control.
    for (const View* v = frontmostScreenView(); v; v = v->superview()) {
        const val buttons = elementOf(*v).call<val>("querySelectorAll", std::string("[data-closes-screen]"));
        const int count = buttons["length"].as<int>();
        for (int i = 0; i < count; ++i) {
            const val button = buttons[i];
            if (!isRendered(button))
                continue;
            // A locked button is passed by, as a press on it is.
            if (button.call<val>("getAttribute", std::string("aria-disabled")).isNull())
                button.call<void>("click");
            return;
        }
    }
}

std::vector<val> FocusKeeper::frontmostTabStops() const
{
    const View* screen = frontmostScreenView();
    return screen ? tabStops(*screen) : std::vector<val> {};
}

void FocusKeeper::passFocusOn(const val& hidden, const val& place, const std::vector<val>& stopsBefore)
{
    // The browser may not have taken the focus off the hidden control yet.
    const val focused = focusedElement();
    if (!focused.isNull() && !focused.strictlyEquals(document()["body"])
        && !hidden.call<bool>("contains", focused))
        return;
    const std::vector<val> stops = frontmostTabStops();
    const auto samePlace = [&place](const val& e) {
        const val r = e.call<val>("getBoundingClientRect");
        for (const char* side : {"left", "top", "width", "height"})
            if (std::abs(r[side].as<double>() - place[side].as<double>()) > 0.5)
                return false;
        return true;
    };
    for (const val& stop : stops)
        if (samePlace(stop)) {
            focusWithoutScrolling(stop);
            return;
        }
    bool after = false;
    for (const val& before : stopsBefore) {
        if (before.strictlyEquals(hidden)) {
            after = true;
            continue;
        }
        if (!after)
            continue;
        for (const val& stop : stops)
            if (stop.strictlyEquals(before)) {
                focusWithoutScrolling(stop);
                return;
            }
    }
    if (!stops.empty())
        focusWithoutScrolling(stops.front());
}

bool FocusKeeper::tabAround(bool backwards)
{
    const View* screen = frontmostScreenView();
    if (!screen)
        return false;
    const std::vector<val> stops = tabStops(*screen);
    if (stops.empty())
        return false;
    const val focused = focusedElement();
    const val& first = backwards ? stops.back() : stops.front();
    const val& last = backwards ? stops.front() : stops.back();
    // From outside the screen in front (the page's body, after a covered control let the focus
    // go), Tab comes into it.
    if (!elementOf(*screen).call<bool>("contains", focused) || focused.strictlyEquals(last)) {
        focusWithoutScrolling(first);
        return true;
    }
    return false;
}

} // namespace platform
