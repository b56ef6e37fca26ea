/*
 * Runs a flip between two screens' elements as a chain of delayed steps, each computing its
 * progress from the clock, so a late step skips ahead rather than lengthening the turn.
 * FlipTransitionHost finds the elements and hands them to FlipTransition::run(), which ends the
 * turn under way and starts the new one. The static holder owns the running turn; finish() takes
 * it out, clears the styles and calls `done`.
 */
#include "platform/web/FlipTransition.h"

#include "platform/RunLoop.h"
#include "platform/core/Animation.h"
#include "platform/core/Animator.h"
#include "platform/View.h"
#include "platform/web/Dom.h"
#include "platform/web/ElementBacking.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace platform {

using emscripten::val;

namespace {

// The turn that runs now; at most one does.
std::unique_ptr<FlipTransition>& running()
{
    static std::unique_ptr<FlipTransition> turn;
    return turn;
}

std::string turned(double degrees)
{
    char text[80];
    std::snprintf(
        text, sizeof text, "perspective(%.0fpx) rotateY(%.4fdeg)", FlipTransition::perspective, degrees);
    return text;
}

// Covers each property that the constructor and show() set; one added there must be removed here
// too, or it outlives the turn.
void clearTurn(const val& e)
{
    for (const char* property : {"transform", "backface-visibility", "pointer-events"})
        e["style"].call<void>("removeProperty", std::string(property));
}

} // namespace

FlipTransition::FlipTransition(val from, val to, bool fromLeft, std::function<void()> done)
    : m_from(std::move(from))
    , m_to(std::move(to))
    , m_fromLeft(fromLeft)
    , m_done(std::move(done))
{
    for (const val* e : {&m_from, &m_to}) {
        setStyle(*e, "backface-visibility", "hidden");
        setStyle(*e, "pointer-events", "none");
    }
}

FlipTransition::~FlipTransition()
{
    clearTurn(m_from);
    clearTurn(m_to);
}

void FlipTransition::run(
    RunLoop& runLoop, val from, val to, bool fromLeft, const Context& context, std::function<void()> done)
{
    if (running())
        running()->finish();
    // The constructor is private, so std::make_unique could not call it.
    running().reset(
        new FlipTransition(std::move(from), std::move(to), fromLeft, boundTo(context, std::move(done))));
    // The first step runs at once, at progress 0, which puts both elements in their starting poses
    // before the next frame.
    running()->step(runLoop, runLoop.now());
}

void FlipTransition::step(RunLoop& runLoop, double start)
{
    // Clamped, as a step may come late: 0.375 s after the start gives 0.5, and 0.9 s gives 1.0,
    // which ends the turn.
    const double progress = std::clamp((runLoop.now() - start) / duration, 0.0, 1.0);
    if (progress >= 1.0) {
        finish();
        return;
    }
    show(progress);
    runLoop.performAfterDelay(
        Animator::frameInterval, m_context, [this, &runLoop, start] { step(runLoop, start); });
}

void FlipTransition::show(double progress)
{
    // The first half turns the old screen edge-on, the second brings the new one round.
    const double eased = Animation::easeInEaseOut(progress);
    // Going forward, `from` turns from 0 to 90 degrees and `to` from -90 to 0: at eased 0.25
    // `from` is at 45, at 0.75 `to` is at 180 * 0.75 - 180 = -45. Both are edge-on at 0.5, where
    // they change over unseen. The way back mirrors the signs.
    const double sign = m_fromLeft ? -1.0 : 1.0;
    if (eased < 0.5) {
        setStyle(m_from, "transform", turned(sign * 180.0 * eased));
        setStyle(m_to, "transform", turned(-sign * 90.0));
    } else {
        setStyle(m_from, "transform", turned(sign * 90.0));
        setStyle(m_to, "transform", turned(sign * (180.0 * eased - 180.0)));
    }
}

void FlipTransition::finish()
{
    // Taken out of the running first: what `done` does may start the next turn.
    std::unique_ptr<FlipTransition> self = std::move(running());
    std::function<void()> done = std::move(m_done);
    clearTurn(m_from);
    clearTurn(m_to);
    if (done)
        done();
}

void FlipTransitionHost::screenComing(View& presented)
{
    val e = ElementBacking::of(presented).element();
    setAttribute(e, "role", "dialog");
    setAttribute(e, "aria-modal", "true");
    // A label of the view's own names the dialog, so no heading is looked for.
    if (!presented.accessibilityLabel().empty())
        return;
    static int dialogs = 0;
    // Only direct subviews are searched; a heading nested deeper does not name the dialog.
    for (View* sub : presented.subviews()) {
        if (sub->accessibilityTraits() & AccessibilityTraitHeader) {
            val heading = ElementBacking::of(*sub).element();
            const std::string id = "sweepgraph-dialog-heading-" + std::to_string(++dialogs);
            setAttribute(heading, "id", id);
            setAttribute(heading, "role", "heading");
            setAttribute(heading, "aria-level", "1");
            setAttribute(e, "aria-labelledby", id);
            return;
        }
    }
}

void FlipTransitionHost::run(const Transition& transition, const Context& context, std::function<void()> done)
{
    val from = ElementBacking::of(transition.from).element();
    const bool back = transition.direction == TransitionDirection::Back;
    if (back) {
        // Set before the element joins the host, so it cannot take the focus there. Appended last,
        // it lies after the host's other children.
        setAttribute(from, "inert", "");
        ElementBacking::of(transition.host).element().call<void>("appendChild", from);
    }
    FlipTransition::run(
        m_runLoop, from, ElementBacking::of(transition.to).element(), back, context, std::move(done));
}

} // namespace platform
