#pragma once

#include "platform/Geometry.h"
#include "platform/Object.h"
#include "platform/core/TransitionHost.h"

#include <QPixmap>
#include <QWidget>

#include <functional>

namespace platform {

class RunLoop;

// Turns the window over about its vertical axis, from one screen's picture to another's, on the
// run loop's clock. The pictures are shown on a widget laid over `area` of `host`, which also
// keeps the pointer off the screens while they turn. The turn goes with `host`; `done` is called
// at its end unless `context` has gone by then.
class FlipTransition : public QWidget {
public:
    static constexpr double duration = 0.75;

    // `fromLeft` turns the right edge towards the viewer first (the way back).
    static void run(RunLoop& runLoop, QWidget* host, const Rect& area, QPixmap from, QPixmap to,
        bool fromLeft, const Context& context, std::function<void()> done);

    // Lays the turn over its area again, at the screen's zoom now.
    void place();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FlipTransition(QWidget* host, const Rect& area, QPixmap from, QPixmap to, bool fromLeft);
    void step(RunLoop& runLoop, double start, std::function<void()> done);

    Rect m_area; // in points
    QPixmap m_from;
    QPixmap m_to;
    bool m_fromLeft;
    double m_progress = 0.0;
    Context m_context; // the steps are bound to it, and so go with the widget
};

// The turns between the desktop's screens: a picture of the screen that goes, taken just before it
// is covered or taken away, turned over to a picture of the one that comes.
class FlipTransitionHost final : public TransitionHost {
public:
    explicit FlipTransitionHost(RunLoop& runLoop)
        : m_runLoop(runLoop)
    {
    }

    // A reader hears a presented screen as a dialog from its backing's own state.
    void screenComing(View&) override { }
    void screenLeaving(View& leaving) override;
    void run(const Transition& transition, const Context& context, std::function<void()> done) override;

private:
    RunLoop& m_runLoop;
    QPixmap m_leaving;
};

} // namespace platform
