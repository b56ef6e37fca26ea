/*
 * Decides which views are in front by the middle point of the given size and by subview order, the
 * last subview being frontmost. frontmostFilling and coveredViews both go down through the first
 * child from the front that passes fillsScreen, one returning the innermost, the other recording a
 * decision for each subview met.
 */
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
    // Touching edges count as outside: a frame starting at x 320 in bounds ending at 320 is out of
    // sight.
    return f.maxX() <= b.minX() || f.minX() >= b.maxX() || f.maxY() <= b.minY() || f.minY() >= b.maxY();
}

std::vector<Covering> coveredViews(const View& window, Size size)
{
    std::vector<Covering> decisions;
    const View* level = &window;
    while (level) {
        const auto subviews = level->subviews();
        const View* filling = nullptr;
        for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
            if (filling) {
                // Siblings share their superview's coordinates, so their frames compare directly;
                // merely touching ones do not overlap.
                const Rect a = filling->frame(), b = (*it)->frame();
                const bool overlaps = a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY()
                    && b.minY() < a.maxY();
                decisions.push_back({*it, overlaps});
                continue;
            }
            if (fillsScreen(**it, size))
                filling = *it;
            decisions.push_back({*it, false});
        }
        // Null when no child fills the screen, which ends the descent.
        level = filling;
    }
    return decisions;
}

} // namespace platform
