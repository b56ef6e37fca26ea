#pragma once

// What a key does to a plain view that holds the keyboard focus, and what the pointer tells a
// view that tracks it, decided once for every backend. Only the platform includes this.

namespace platform {

class View;
struct KeyEvent;
struct PointerEvent;

// Where the arrows take the keyboard focus among a view's `count` focusable parts from
// `current`: Left and Up to the part before, Right and Down to the one after, held at the first
// and the last. -1 for any other key, or with a modifier held, or when there are no parts.
long partAfterKey(const KeyEvent& key, long current, long count);

struct ViewKeyResult {
    enum class Use {
        None, // neither the view nor the walk took the key: it goes on to what lies around
        View, // the view's own (trace, hear, Escape ending either): nothing around sees it
        Walk, // the arrows' walk among the parts; `part` is where the focus is now
    };
    Use use = Use::None;
    long part = -1;
};

// The view's own use of `key` first, then the walk among its `partCount` parts (0 when the view
// does not walk them) from `focusedPart`.
ViewKeyResult pressKeyOnView(View& view, const KeyEvent& key, long focusedPart, long partCount);

// Tells a view that tracks the pointer where it is over its bounds: at `event.at` (in the bounds'
// coordinates) when that lies in them and the view is `shown`, else nowhere over them (as after
// Leave).
void pointerOverView(View& view, const PointerEvent& event, bool shown = true);

} // namespace platform
