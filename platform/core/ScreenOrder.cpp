#include "platform/core/ScreenOrder.h"

#include "platform/View.h"
#include "platform/core/ViewBacking.h"

namespace platform {

bool fillsScreen(const View& view, Size size)
{
    if (view.isHidden() || !view.backing().isScreen())
        return false;
    const Rect r = view.convertRectToScreen(view.bounds());
    const float centerX = size.width / 2.0f, centerY = size.height / 2.0f;
    return r.minX() <= centerX && r.maxX() >= centerX && r.minY() <= centerY && r.maxY() >= centerY;
}

const View* frontmostFilling(const View& view, Size size)
{
    const auto subviews = view.subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
        if (fillsScreen(**it, size))
            return frontmostFilling(**it, size);
    return &view;
}

bool leavingSight(const View& view)
{
    const View* superview = view.superview();
    if (!superview)
        return false;
    const Rect f = view.frame();
    const Rect b = superview->bounds();
    return f.maxX() <= b.minX() || f.minX() >= b.maxX() || f.maxY() <= b.minY() || f.minY() >= b.maxY();
}

} // namespace platform
