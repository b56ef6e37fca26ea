/*
 * Decides what a key or a pointer event means to a view, with no state of its own. A key goes to
 * the view first, and only one that the view leaves becomes a step among its focusable parts; the
 * caller gets back who used the key and which part has the focus.
 */
#include "platform/core/ViewInput.h"

#include "platform/View.h"

#include <algorithm>

namespace platform {

long partAfterKey(const KeyEvent& key, long current, long count)
{
    if (count <= 0 || key.shift || key.otherModifiers)
        return -1;
    long step = 0;
    switch (key.key) {
    case KeyEvent::Key::Left:
    case KeyEvent::Key::Up:
        step = -1;
        break;
    case KeyEvent::Key::Right:
    case KeyEvent::Key::Down:
        step = 1;
        break;
    default:
        return -1;
    }
    // With 3 parts, Right from part 2 gives 3 and is held at 2.
    return std::clamp(current + step, 0L, count - 1);
}

ViewKeyResult pressKeyOnView(View& view, const KeyEvent& key, long focusedPart, long partCount)
{
    if (view.keyPressed(key))
        return {ViewKeyResult::Use::View, focusedPart};
    const long part = partAfterKey(key, focusedPart, partCount);
    // At either end the part stays the same, yet the key still counts as a walk and is not passed
    // on.
    if (part < 0)
        return {ViewKeyResult::Use::None, focusedPart};
    return {ViewKeyResult::Use::Walk, part};
}

void pointerOverView(View& view, const PointerEvent& event, bool shown)
{
    const Rect bounds = view.bounds();
    const Point at = event.at;
    // The far edges are outside: in bounds 100 wide from 0, an x of 100 is no longer over the
    // view.
    if (shown && event.kind != PointerEvent::Kind::Leave && at.x >= bounds.minX() && at.y >= bounds.minY()
        && at.x < bounds.maxX() && at.y < bounds.maxY())
        view.pointerMoved(at);
    else
        view.pointerMoved(std::nullopt);
}

} // namespace platform
