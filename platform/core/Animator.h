#pragma once

#include "platform/Geometry.h"
#include "platform/Object.h"
#include "platform/core/Animation.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace platform {

class RunLoop;
class View;

// Animation blocks: frames set between begin() and commit() move there over the block's duration
// with an ease-in-ease-out curve, stepped on the run loop's clock. A frame animated again while it
// is still moving continues from where its picture is at that moment. A view's animation ends
// when the view goes.
//
// The animator keeps the time; each view's backing places its picture.
class Animator {
public:
    explicit Animator(RunLoop& runLoop);
    ~Animator();

    void begin();
    void setDuration(double seconds);
    void commit();
    bool isRecording() const { return m_depth > 0; }

    // While recording: `view`'s picture is to move from where it is now to `to`.
    void record(View& view, const Rect& to);
    // Stops any animation of `view` where it is; the caller places the picture.
    void cancel(View& view);

    static constexpr double frameInterval = 1.0 / 60.0;
    // How late a frame may come to share its wake-up with other work that falls due, such as a
    // sweep's tick every 20 ms: then the picture moves with the tick instead of between ticks.
    static constexpr double frameTolerance = frameInterval / 2.0;

private:
    friend class Probe; // the tests read which views move
    bool isAnimating(const View& view) const;
    struct Moving {
        View* view;
        Animation animation;
    };
    void step();
    void scheduleStep();

    RunLoop& m_runLoop;
    int m_depth = 0;
    double m_duration = 0.2;
    std::vector<Moving> m_pending;
    std::vector<Moving> m_running;
    bool m_stepScheduled = false;
    Context m_context; // the steps are bound to it, and so go with the animator
};

} // namespace platform
