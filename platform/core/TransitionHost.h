#pragma once

// The turn between two screens as one is presented over the other or dismissed from it: the core
// decides when a turn runs, what it turns from and to, and what follows it; the backend animates
// it in its own way (pictures turned on the desktop, the screens' own elements in a page). Only
// the platform includes this.

#include "platform/Geometry.h"
#include "platform/ViewController.h"

#include <functional>

namespace platform {

class Context;
class View;

// Forward as a screen is presented, back as it is dismissed.
enum class TransitionDirection { Forward, Back };

struct Transition {
    ModalTransitionStyle style;
    TransitionDirection direction;
    View& host; // the view both screens lie in
    Rect area; // where they lie, in the host's coordinates
    View& from; // the screen that goes; on the way back already out of `host`, held until the end
    View& to; // the screen that comes
};

class TransitionHost {
public:
    // A screen presented modally, its view loaded, about to go in: a backend marks it as such to a
    // screen reader (a dialog) if the view's own state does not tell it.
    virtual void screenComing(View& presented) = 0;
    // `leaving` is about to be covered or taken away by a turn: what the turn shows of it is taken
    // now, as it is.
    virtual void screenLeaving(View& leaving) = 0;
    // Runs the turn on the run loop's clock; `done` comes at its end unless `context` has gone by
    // then. The keyboard works on the screen that comes from the start.
    virtual void run(const Transition& transition, const Context& context, std::function<void()> done) = 0;

protected:
    ~TransitionHost() = default;
};

} // namespace platform
