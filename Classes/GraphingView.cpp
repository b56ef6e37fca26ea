#include "GraphingView.h"

#include <cmath>

namespace {

constexpr float firstSample = -6.2831854820251465f; // the float nearest to -2 pi
constexpr double twoPi = 6.283185307179586;
constexpr double fourPi = 12.566370614359172;
constexpr double sampleStep = 0.35;
constexpr float margin = 10.0f;
constexpr float margins = 20.0f;
constexpr float valuesPerHeight = 7.0f;

} // namespace

void GraphingView::setFormulaConstant(float formulaConstant)
{
    m_formulaConstant = formulaConstant;
    updateGraph();
}

platform::Path GraphingView::curvePath(float c, const platform::Rect& bounds)
{
    // Each step below is one float or double operation, in this order; the rounding of each is
    // part of the picture.
    const float x0 = bounds.minX() + margin;
    const float w = bounds.width() - margins;
    const float midY = bounds.midY();
    const float h = bounds.height();

    platform::Path path;
    path.moveToPoint(x0, midY);
    float xf = firstSample;
    double xd = static_cast<double>(xf);
    for (int i = 0; i < sampleCount; ++i) {
        const double sum = xd + twoPi;
        const double fraction = sum / fourPi;
        const double scaled = fraction * static_cast<double>(w);
        const float x = static_cast<float>(scaled + static_cast<double>(x0));
        const float q = c / xf;
        const double p = static_cast<double>(q) * std::tan(xd);
        const float t = static_cast<float>(p);
        const float quotient = t / valuesPerHeight;
        const float product = h * quotient;
        const float y = midY + product;
        path.addLineToPoint(x, y);
        xf = static_cast<float>(xd + sampleStep);
        xd = static_cast<double>(xf);
    }
    return path;
}

void GraphingView::updateGraph()
{
    platform::Path path = curvePath(m_formulaConstant, bounds());
    if (!m_shapeLayer)
        return; // not styled yet: nothing to show the curve on
    m_shapeLayer->setPath(std::move(path));
    m_shapeLayer->setNeedsDisplay();
}

void GraphingView::awakeFromNib()
{
    platform::Layer& l = layer();
    // The interface file's colour goes to the layer; the view itself becomes clear.
    const platform::Color fileColor = backgroundColor();
    setBackgroundColor(platform::Color::clearColor());
    l.setBackgroundColor(fileColor);
    l.setBorderColor(platform::Color::blackColor());
    l.setBorderWidth(3.0f);
    l.setCornerRadius(4.0f);

    auto shape = platform::ShapeLayer::layer();
    m_shapeLayer = shape.get();
    m_shapeLayer->setFillColor(platform::Color::clearColor());
    m_shapeLayer->setStrokeColor(platform::Color::grayColor());
    m_shapeLayer->setLineCap(platform::LineCap::Round);
    m_shapeLayer->setLineWidth(4.0f);
    l.addSublayer(std::move(shape));
    setNeedsDisplay();
}

void GraphingView::drawRect(const platform::Rect&) { platform::Color::whiteColor().set(); }

// ---- accessibility ----

namespace {

struct ElementKind {
    const char* label;
    platform::AccessibilityTraits traits;
};

constexpr ElementKind elementKinds[] = {
    {"Graph", platform::AccessibilityTraitImage},
    {"f of negative pi over 2", platform::AccessibilityTraitButton},
    {"f of 0", platform::AccessibilityTraitButton},
    {"f of pi over 2", platform::AccessibilityTraitButton},
};

constexpr float pointOffsets[] = {15.0f, 105.0f, 190.0f};
constexpr float stripHeight = 40.0f;
constexpr float pointWidth = 60.0f;

} // namespace

const std::vector<std::unique_ptr<platform::AccessibilityElement>>& GraphingView::_accessibilityChildren()
{
    if (m_accessibilityChildren)
        return *m_accessibilityChildren;
    auto& children = m_accessibilityChildren.emplace();
    for (const auto& kind : elementKinds) {
        auto element = std::make_unique<platform::AccessibilityElement>(this);
        element->setAccessibilityLabel(kind.label);
        element->setAccessibilityTraits(kind.traits);
        children.push_back(std::move(element));
    }
    const platform::Rect f = accessibilityFrame();
    const float maxY = f.maxY();
    for (int i = 0; i < 3; ++i)
        children[i + 1]->setAccessibilityFrame(
            {f.minX() + pointOffsets[i], maxY - stripHeight, pointWidth, stripHeight});
    children[0]->setAccessibilityFrame({f.minX(), f.minY(), f.width(), f.height() - stripHeight});
    return children;
}

bool GraphingView::isAccessibilityElement() const { return false; }

long GraphingView::accessibilityElementCount() { return static_cast<long>(_accessibilityChildren().size()); }

platform::Object* GraphingView::accessibilityElementAtIndex(long index)
{
    const auto& children = _accessibilityChildren();
    if (index < 0 || index >= static_cast<long>(children.size()))
        return nullptr;
    return children[static_cast<size_t>(index)].get();
}

long GraphingView::indexOfAccessibilityElement(platform::Object* element)
{
    const auto& children = _accessibilityChildren();
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i].get() == element)
            return static_cast<long>(i);
    return platform::NotFound;
}
