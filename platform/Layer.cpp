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

Rect Path::boundingBox() const
{
    if (m_elements.empty())
        return {};
    float minX = m_elements.front().point.x, maxX = minX;
    float minY = m_elements.front().point.y, maxY = minY;
    for (const auto& e : m_elements) {
        if (!std::isfinite(e.point.x) || !std::isfinite(e.point.y))
            continue;
        minX = std::min(minX, e.point.x);
        maxX = std::max(maxX, e.point.x);
        minY = std::min(minY, e.point.y);
        maxY = std::max(maxY, e.point.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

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

void Layer::requestDisplay(const Rect& area)
{
    for (Layer* layer = this; layer; layer = layer->m_superlayer) {
        if (layer->m_displayHandler) {
            layer->m_displayHandler(area);
            return;
        }
    }
}

Rect ShapeLayer::strokeBounds() const
{
    if (m_path.isEmpty())
        return {};
    const Rect box = m_path.boundingBox();
    // Round caps and miter joins reach past the points; allow a generous margin.
    const float margin = std::max(1.0f, m_lineWidth) * 2.0f + 2.0f;
    return {box.minX() - margin, box.minY() - margin, box.width() + 2 * margin, box.height() + 2 * margin};
}

void ShapeLayer::setNeedsDisplay()
{
    const Rect now = strokeBounds();
    const Rect dirty = unite(m_drawnBounds, now);
    m_drawnBounds = now;
    requestDisplay(dirty.width() > 0.0f || dirty.height() > 0.0f ? dirty : Rect {});
}

} // namespace platform
