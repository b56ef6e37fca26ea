#include "platform/Layer.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

Rect unite(const Rect& a, const Rect& b)
{
    if (a.width() <= 0.0f && a.height() <= 0.0f)
        return b;
    if (b.width() <= 0.0f && b.height() <= 0.0f)
        return a;
    const float x = std::min(a.minX(), b.minX());
    const float y = std::min(a.minY(), b.minY());
    return {x, y, std::max(a.maxX(), b.maxX()) - x, std::max(a.maxY(), b.maxY()) - y};
}

} // namespace

void Layer::setBackgroundColor(const Color& color)
{
    m_backgroundColor = color;
    setNeedsDisplay();
}

void Layer::setBorderColor(const Color& color)
{
    m_borderColor = color;
    setNeedsDisplay();
}

void Layer::setBorderWidth(float width)
{
    m_borderWidth = width;
    setNeedsDisplay();
}

void Layer::setCornerRadius(float radius)
{
    m_cornerRadius = radius;
    setNeedsDisplay();
}

Layer& Layer::addSublayer(std::unique_ptr<Layer> layer)
{
    layer->m_superlayer = this;
    m_sublayers.push_back(std::move(layer));
    Layer& added = *m_sublayers.back();
    added.setNeedsDisplay();
    return added;
}

void Layer::setNeedsDisplay() { requestDisplay({}); }

void Layer::requestDisplay(const std::vector<Rect>& areas)
{
    for (Layer* layer = this; layer; layer = layer->m_superlayer) {
        if (layer->m_displayHandler) {
            layer->m_displayHandler(areas);
            return;
        }
    }
}

std::vector<std::vector<StrokePoint>> ShapeLayer::strokeRuns() const
{
    std::vector<std::vector<StrokePoint>> runs;
    for (const auto& e : m_path.elements()) {
        if (!std::isfinite(e.point.x) || !std::isfinite(e.point.y))
            continue;
        const StrokePoint p {e.point.x, e.point.y};
        if (e.kind == Path::Element::Kind::MoveTo || runs.empty())
            runs.emplace_back();
        if (runs.back().empty()
            || std::hypot(p.x - runs.back().back().x, p.y - runs.back().back().y) > nearlyZero)
            runs.back().push_back(p);
    }
    return runs;
}

// The stroke's area as rectangles from left to right: one per segment (or lone point), widened
// by what its caps and the join at its end add, merged with its neighbour while the merged
// rectangle covers little more than the two did.
std::vector<Rect> ShapeLayer::strokeAreas() const
{
    const double halfWidth = std::max(0.5f, m_lineWidth / 2.0f);
    // Caps and the stroke's sides reach half a width out (a square cap's corner a little more);
    // the margin is generous, so that neighbouring rectangles overlap and merge into few, which
    // keeps the region to repaint simple. A mitre's tip reaches further and is added as it comes.
    const double margin = 4.0 * halfWidth + 2.0;
    constexpr double antialiasing = 2.0;
    std::vector<Rect> areas;
    auto add = [&areas](double left, double top, double right, double bottom) {
        areas.push_back({static_cast<float>(left), static_cast<float>(top), static_cast<float>(right - left),
            static_cast<float>(bottom - top)});
    };
    for (const auto& run : strokeRuns()) {
        if (run.size() == 1) {
            add(run[0].x - margin, run[0].y - margin, run[0].x + margin, run[0].y + margin);
            continue;
        }
        for (size_t i = 1; i < run.size(); ++i) {
            const StrokePoint& from = run[i - 1];
            const StrokePoint& to = run[i];
            double left = std::min(from.x, to.x) - margin, right = std::max(from.x, to.x) + margin;
            double top = std::min(from.y, to.y) - margin, bottom = std::max(from.y, to.y) + margin;
            if (i + 1 < run.size()) {
                const JoinWedge wedge = joinWedge(from, to, run[i + 1], halfWidth, miterLimit);
                if (wedge.mitred()) {
                    left = std::min(left, wedge.tip().x - antialiasing);
                    right = std::max(right, wedge.tip().x + antialiasing);
                    top = std::min(top, wedge.tip().y - antialiasing);
                    bottom = std::max(bottom, wedge.tip().y + antialiasing);
                }
            }
            add(left, top, right, bottom);
        }
    }
    return areas;
}

namespace {

float area(const Rect& r) { return r.width() * r.height(); }

// Sorts `rects` from left to right and merges neighbours whose union wastes under `slack`.
std::vector<Rect> mergeNeighbours(std::vector<Rect> rects, float slack)
{
    std::sort(rects.begin(), rects.end(), [](const Rect& a, const Rect& b) { return a.minX() < b.minX(); });
    std::vector<Rect> merged;
    for (const Rect& r : rects) {
        if (!merged.empty()) {
            const Rect both = unite(merged.back(), r);
            if (area(both) <= area(merged.back()) + area(r) + slack) {
                merged.back() = both;
                continue;
            }
        }
        merged.push_back(r);
    }
    return merged;
}

} // namespace

void ShapeLayer::setNeedsDisplay()
{
    // The very stroke drawn last asks for nothing: drawn again, its edges could come out a level
    // unlike before (an area drawn alone is antialiased a little unlike the whole).
    Drawn drawn {strokeRuns(), m_fillColor, m_strokeColor, m_lineCap, m_lineWidth};
    if (!drawn.runs.empty() && drawn == m_drawn)
        return;
    m_drawn = std::move(drawn);
    constexpr float slack = 256.0f; // square points a merge may add
    std::vector<Rect> now = strokeAreas();
    std::vector<Rect> dirty = m_drawnAreas;
    dirty.insert(dirty.end(), now.begin(), now.end());
    m_drawnAreas = std::move(now);
    requestDisplay(mergeNeighbours(std::move(dirty), slack));
}

} // namespace platform
