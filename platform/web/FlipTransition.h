#pragma once

#include "platform/Object.h"
#include "platform/core/TransitionHost.h"

#include <emscripten/val.h>

#include <functional>
#include <memory>

namespace platform {

class RunLoop;

// Turns the screen over about its vertical axis, from one screen's element to another's, on the
// run loop's clock, with CSS 3D transforms: the first half turns `from` edge-on, the second brings
// `to` round. Both stay in the page throughout (`to` lies edge-on while `from` turns), so the
// screen that is coming can hold the keyboard focus from the start. Neither takes the pointer
// while they turn. `done` is called at the end unless `context` has gone by then; a new turn
// brings the one before it to its end at once.
class FlipTransition {
public:
    static constexpr double duration = 0.75;
    // The distance of the viewer from the screen, in points.
    static constexpr double perspective = 1000.0;

    // `fromLeft` turns the right edge towards the viewer first (the way back).
    static void run(RunLoop& runLoop, emscripten::val from, emscripten::val to, bool fromLeft,
        const Context& context, std::function<void()> done);

    ~FlipTransition();

private:
    FlipTransition(emscripten::val from, emscripten::val to, bool fromLeft, std::function<void()> done);
    void step(RunLoop& runLoop, double start);
    void show(double progress);
    void finish();

    emscripten::val m_from;
    emscripten::val m_to;
    bool m_fromLeft;
    std::function<void()> m_done;
    Context m_context; // the steps are bound to it, and so go with the turn
};

// The turns between the page's screens, on the screens' own elements. A presented screen is a
// dialog to a screen reader, named by its heading (the first subview marked as one), as on the
// desktop. On the way back, the screen that goes stays in the page while it turns away: covered,
// out of the keyboard's and a reader's reach.
class FlipTransitionHost final : public TransitionHost {
public:
    explicit FlipTransitionHost(RunLoop& runLoop)
        : m_runLoop(runLoop)
    {
    }

    void screenComing(View& presented) override;
    void screenLeaving(View&) override { }
    void run(const Transition& transition, const Context& context, std::function<void()> done) override;

private:
    RunLoop& m_runLoop;
};

} // namespace platform
