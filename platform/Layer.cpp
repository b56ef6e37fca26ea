#include "Layer.h"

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

float ShapeLayer::strokeMargin() const
{
    // Round caps reach half a line width past the points; a mitred join reaches further, up to
    // the miter limit. Allow a generous margin.
    const float width = std::max(1.0f, m_lineWidth);
    return (m_lineCap == LineCap::Round ? width * 2.0f : width * 5.0f) + 2.0f;
}

// The stroke's area as rectangles from left to right: one per segment (or lone point), merged
// with its neighbour while the merged rectangle covers little more than the two did.
std::vector<Rect> ShapeLayer::strokeAreas() const
{
    const float margin = strokeMargin();
    std::vector<Rect> areas;
    const Point* previous = nullptr;
    for (const auto& e : m_path.elements()) {
        if (!std::isfinite(e.point.x) || !std::isfinite(e.point.y)) {
            previous = nullptr;
            continue;
        }
        const Point from = e.kind == Path::Element::Kind::LineTo && previous ? *previous : e.point;
        const float x = std::min(from.x, e.point.x), y = std::min(from.y, e.point.y);
        areas.push_back({x - margin, y - margin, std::max(from.x, e.point.x) - x + 2 * margin,
            std::max(from.y, e.point.y) - y + 2 * margin});
        previous = &e.point;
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
    constexpr float slack = 256.0f; // square points a merge may add
    std::vector<Rect> now = strokeAreas();
    std::vector<Rect> dirty = m_drawnAreas;
    dirty.insert(dirty.end(), now.begin(), now.end());
    m_drawnAreas = std::move(now);
    requestDisplay(mergeNeighbours(std::move(dirty), slack));
}

} // namespace platform
