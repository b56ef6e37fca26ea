#pragma once

#include "platform/Color.h"
#include "platform/Geometry.h"
#include "platform/LiveObjects.h"
#include "platform/StrokeJoin.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform {

// A path of straight segments.
class Path {
public:
    struct Element {
        enum class Kind { MoveTo, LineTo } kind;
        Point point;
    };

    void moveToPoint(float x, float y) { m_elements.push_back({Element::Kind::MoveTo, {x, y}}); }
    void addLineToPoint(float x, float y) { m_elements.push_back({Element::Kind::LineTo, {x, y}}); }

    const std::vector<Element>& elements() const { return m_elements; }
    bool isEmpty() const { return m_elements.empty(); }

private:
    std::vector<Element> m_elements;
};

// A rectangle of content drawn by a view: a background, sublayers drawn above it in the order
// they were added, and a border inset from the edge, following the rounded corners, above
// everything. Sublayers are not clipped.
class Layer {
public:
    Layer() = default;
    virtual ~Layer() = default;
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    Color backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const Color& color);
    Color borderColor() const { return m_borderColor; }
    void setBorderColor(const Color& color);
    float borderWidth() const { return m_borderWidth; }
    void setBorderWidth(float width);
    float cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(float radius);

    // Adds `layer` as the topmost sublayer; this layer owns it from then on.
    Layer& addSublayer(std::unique_ptr<Layer> layer);
    const std::vector<std::unique_ptr<Layer>>& sublayers() const { return m_sublayers; }

    // Asks for the layer to be drawn again.
    virtual void setNeedsDisplay();

    // Platform use: the owning view is told when the layer tree wants drawing, with the areas
    // to redraw in the view's coordinates (none means everything).
    void setDisplayHandler(std::function<void(const std::vector<Rect>&)> handler)
    {
        m_displayHandler = std::move(handler);
    }

protected:
    void requestDisplay(const std::vector<Rect>& areas);

private:
    Live<LiveKind::Layer> m_counted;
    Color m_backgroundColor = Color::clearColor();
    Color m_borderColor = Color::blackColor();
    float m_borderWidth = 0.0f;
    float m_cornerRadius = 0.0f;
    std::vector<std::unique_ptr<Layer>> m_sublayers;
    Layer* m_superlayer = nullptr;
    std::function<void(const std::vector<Rect>&)> m_displayHandler;
};

enum class LineCap { Butt, Round, Square };

// A layer that fills and strokes a path in its own coordinates, which are its superlayer's.
class ShapeLayer : public Layer {
public:
    static std::unique_ptr<ShapeLayer> layer() { return std::make_unique<ShapeLayer>(); }

    Color fillColor() const { return m_fillColor; }
    void setFillColor(const Color& color) { m_fillColor = color; }
    Color strokeColor() const { return m_strokeColor; }
    void setStrokeColor(const Color& color) { m_strokeColor = color; }
    LineCap lineCap() const { return m_lineCap; }
    void setLineCap(LineCap cap) { m_lineCap = cap; }
    float lineWidth() const { return m_lineWidth; }
    void setLineWidth(float width) { m_lineWidth = width; }
    // Joins are mitred, bevelled where the mitre would reach further than `miterLimit` half line
    // widths from the point.
    static constexpr double miterLimit = 10.0;

    void setPath(Path path) { m_path = std::move(path); }

    // Redraws the area the old path covered and the area the new one covers, segment by segment.
    void setNeedsDisplay() override;

    // The path's points as a stroker takes them: one run per subpath, leaving out points that are
    // not finite or lie within `nearlyZero` of the one before. A segment that short has no
    // direction worth the name: taken as a turn, its join could reach far out (a mitre between it
    // and a segment going back almost the way it came), as the browsers' and cairo's strokers
    // never draw it.
    static constexpr double nearlyZero = 1.0 / 4096.0;
    std::vector<std::vector<StrokePoint>> strokeRuns() const;

private:
    std::vector<Rect> strokeAreas() const;

    Color m_fillColor = Color::blackColor();
    Color m_strokeColor = Color::clearColor();
    LineCap m_lineCap = LineCap::Butt;
    float m_lineWidth = 1.0f;
    Path m_path;
    std::vector<Rect> m_drawnAreas;
    struct Drawn {
        std::vector<std::vector<StrokePoint>> runs;
        Color fill, stroke;
        LineCap cap = LineCap::Butt;
        float width = 0.0f;
        friend bool operator==(const Drawn&, const Drawn&) = default;
    };
    Drawn m_drawn;

    friend class Probe; // the tests read, through it, what the program never asks
};

} // namespace platform
