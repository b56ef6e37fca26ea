#pragma once

#include "platform/Control.h"
#include "platform/Layer.h"

#include <memory>
#include <optional>
#include <vector>

// The framed panel that draws the curve of (C / x) tan(x) for the formula constant C, and that
// a screen reader sees as four elements: the graph area and three points along its bottom.
class GraphingView : public platform::Control {
public:
    static constexpr int sampleCount = 36;

    float formulaConstant() const { return m_formulaConstant; }
    // Stores C and rebuilds the whole curve, every time.
    void setFormulaConstant(float formulaConstant);
    void updateGraph();

    // The curve for C in `bounds`: a move to the left margin on the middle line, then a line to
    // each of the 36 samples.
    static platform::Path curvePath(float formulaConstant, const platform::Rect& bounds);

    void awakeFromNib() override;
    void drawRect(const platform::Rect& rect) override;

    platform::ShapeLayer* shapeLayer() const { return m_shapeLayer; }

    // Accessibility container.
    bool isAccessibilityElement() const override;
    long accessibilityElementCount() override;
    platform::Object* accessibilityElementAtIndex(long index) override;
    long indexOfAccessibilityElement(platform::Object* element) override;
    const std::vector<std::unique_ptr<platform::AccessibilityElement>>& _accessibilityChildren();

private:
    platform::ShapeLayer* m_shapeLayer = nullptr; // held by the view's layer
    float m_formulaConstant = 0.0f;
    std::optional<std::vector<std::unique_ptr<platform::AccessibilityElement>>> m_accessibilityChildren;
};
