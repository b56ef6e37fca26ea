#include "platform/qt/LayerPainter_p.h"

#include "platform/View.h"
#include "platform/qt/Conversions_p.h"
#include "platform/qt/DrawingContext.h"
#include "platform/qt/WidgetBacking_p.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace platform {

void Color::set() const
{
    if (DrawingContext* context = DrawingContext::current()) {
        context->setFillColor(*this);
        context->setStrokeColor(*this);
    }
}

namespace {

// The part of a view that a paint event redraws, in the view's coordinates: what lies wholly
// outside it need not be drawn at all (it would be clipped away).
class DirtyArea {
public:
    explicit DirtyArea(const QRegion* region)
        : m_region(region)
    {
    }
    // Whether anything drawn within `rect`, widened by `margin` for the edges' antialiasing,
    // can show. One pixel more allows for a region that was moved by part of a pixel.
    bool touches(const QRectF& rect, qreal margin = 2.0) const
    {
        const qreal m = margin + 1.0;
        return !m_region || m_region->intersects(rect.adjusted(-m, -m, m, m).toAlignedRect());
    }

private:
    const QRegion* m_region;
};

void paintSublayers(const Layer& layer, QPainter& painter, const DirtyArea& dirty);

Qt::PenCapStyle toQt(LineCap cap)
{
    switch (cap) {
    case LineCap::Round:
        return Qt::RoundCap;
    case LineCap::Square:
        return Qt::SquareCap;
    case LineCap::Butt:
        break;
    }
    return Qt::FlatCap;
}

QPen strokePen(const ShapeLayer& shape)
{
    QPen pen(toQColor(shape.strokeColor()), shape.lineWidth());
    pen.setCapStyle(toQt(shape.lineCap()));
    // Qt's SVG mitre bevels where the tip lies further than width × limit / 2 from the point: the
    // same ratio as the layer's miter limit.
    pen.setJoinStyle(Qt::SvgMiterJoin);
    pen.setMiterLimit(ShapeLayer::miterLimit);
    return pen;
}

// ---- the quick stroke ----
//
// Qt strokes a wide antialiased polyline by building its outline and filling it, which costs
// several times more than filling convex pieces. An opaque stroke of straight segments is the
// union of convex pieces: each segment's rectangle, the wedge of each join on the outer side of
// the turn, and the caps. Pieces that only touched would leave a faint seam where both blend a
// pixel's coverage with what lies under them, so every piece reaches a little way (`overlap`)
// into its neighbours, which lies inside the stroke all the same.

QPointF at(const StrokePoint& p) { return {p.x, p.y}; }

struct Direction {
    QPointF d; // unit vector along the segment
    double length;
};

Direction directionOf(const StrokePoint& from, const StrokePoint& to)
{
    const double dx = to.x - from.x, dy = to.y - from.y, length = std::hypot(dx, dy);
    return {length > 0.0 ? QPointF(dx / length, dy / length) : QPointF(), length};
}

bool isConvex(const QPolygonF& polygon)
{
    int sign = 0;
    const int n = static_cast<int>(polygon.size());
    for (int i = 0; i < n; ++i) {
        const QPointF a = polygon[(i + 1) % n] - polygon[i], b = polygon[(i + 2) % n] - polygon[(i + 1) % n];
        const double cross = a.x() * b.y() - a.y() * b.x();
        if (std::abs(cross) < 1e-9)
            continue;
        const int s = cross > 0 ? 1 : -1;
        if (sign != 0 && s != sign)
            return false;
        sign = s;
    }
    return true;
}

// Fills `piece` unless it lies wholly outside the area being redrawn.
void fillPiece(QPainter& painter, const QPolygonF& piece, const DirtyArea& dirty)
{
    if (!dirty.touches(piece.boundingRect()))
        return;
    if (isConvex(piece))
        painter.drawConvexPolygon(piece);
    else
        painter.drawPolygon(piece, Qt::WindingFill);
}

// The round cap at `end`, on the side away from `inward` (the unit vector into the stroke), as a
// half disc reaching `overlap` into the stroke. Its points run from the side `side` (a unit
// normal) round the back to the other side.
QPolygonF roundCap(
    QPointF end, QPointF inward, QPointF side, double halfWidth, double overlap, const QPainter& painter)
{
    const qreal deviceRadius = halfWidth * painter.device()->devicePixelRatioF();
    const int steps = std::clamp(static_cast<int>(std::ceil(M_PI * deviceRadius / 1.5)), 6, 48);
    QPolygonF cap;
    cap.reserve(steps + 3);
    cap << end + inward * overlap + side * halfWidth;
    for (int i = 0; i <= steps; ++i) {
        const double angle = M_PI * i / steps; // from `side`, through the back, to -`side`
        cap << end + (side * std::cos(angle) - inward * std::sin(angle)) * halfWidth;
    }
    cap << end + inward * overlap - side * halfWidth;
    return cap;
}

// Draws one subpath quickly; false where its shape would need more care than these pieces give
// (a segment too short for its neighbours to reach into), which the caller strokes as Qt does.
bool paintRunQuickly(
    const std::vector<StrokePoint>& run, const ShapeLayer& shape, QPainter& painter, const DirtyArea& dirty)
{
    const double halfWidth = shape.lineWidth() / 2.0;
    const double overlap = 2.0 / painter.device()->devicePixelRatioF(); // two device pixels
    const bool roundCaps = shape.lineCap() == LineCap::Round;
    const size_t segments = run.size() - 1;
    std::vector<Direction> directions(segments);
    for (size_t i = 0; i < segments; ++i) {
        directions[i] = directionOf(run[i], run[i + 1]);
        if (directions[i].length < 2.0 * overlap)
            return false; // shorter than its neighbours' overlaps
    }

    std::vector<QLineF> lines;
    lines.reserve(segments);
    for (size_t i = 0; i < segments; ++i) {
        const QLineF line(at(run[i]), at(run[i + 1]));
        if (dirty.touches(QRectF(line.p1(), line.p2()).normalized(), halfWidth))
            lines.push_back(line);
    }
    QPen pen(toQColor(shape.strokeColor()), shape.lineWidth());
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.drawLines(lines.data(), static_cast<int>(lines.size()));
    painter.setPen(Qt::NoPen);
    painter.setBrush(toQColor(shape.strokeColor()));

    auto normal = [](QPointF d) { return QPointF(d.y(), -d.x()); };
    QPolygonF startCap;
    if (roundCaps) {
        const QPointF d = directions[0].d;
        startCap
            = roundCap(at(run[0]), d, normal(d), halfWidth, std::min(overlap, directions[0].length), painter);
    }
    for (size_t i = 1; i < segments; ++i) {
        const Direction& in = directions[i - 1];
        const Direction& out = directions[i];
        const QPointF p = at(run[i]);
        const double back = std::min(overlap, in.length), ahead = std::min(overlap, out.length);
        const JoinWedge wedge = joinWedge(run[i - 1], run[i], run[i + 1], halfWidth, ShapeLayer::miterLimit);
        QPolygonF piece;
        if (wedge.count > 0) {
            const QPointF a = at(wedge.points[1]), b = at(wedge.points[static_cast<size_t>(wedge.count) - 1]);
            piece << p - in.d * back << a - in.d * back << a;
            if (wedge.mitred())
                piece << at(wedge.tip());
            piece << b << b + out.d * ahead << p + out.d * ahead;
        } else if (QPointF::dotProduct(in.d, out.d) > 0.0) {
            // Straight on: the two ends meet square; a band across them.
            const QPointF n = normal(in.d) * halfWidth;
            piece << p - in.d * back + n << p + out.d * ahead + n << p + out.d * ahead - n
                  << p - in.d * back - n;
        } else {
            continue; // straight back: nothing sticks out
        }
        fillPiece(painter, piece, dirty);
    }
    if (!startCap.isEmpty())
        fillPiece(painter, startCap, dirty);
    if (roundCaps) {
        const Direction& last = directions.back();
        fillPiece(painter,
            roundCap(
                at(run.back()), -last.d, normal(-last.d), halfWidth, std::min(overlap, last.length), painter),
            dirty);
    }
    return true;
}

void paintShape(const ShapeLayer& shape, QPainter& painter, const DirtyArea& dirty)
{
    const auto runs = shape.strokeRuns();
    if (runs.empty())
        return;
    const bool stroked = !shape.strokeColor().isClear() && shape.lineWidth() > 0.0f;
    const bool opaque = shape.strokeColor().alpha >= 1.0f;
    if (shape.fillColor().isClear()) {
        if (!stroked)
            return;
        QPolygonF polyline;
        for (const auto& run : runs) {
            if (run.size() < 2)
                continue;
            if (opaque && shape.lineCap() != LineCap::Square && paintRunQuickly(run, shape, painter, dirty))
                continue;
            polyline.clear();
            for (const StrokePoint& p : run)
                polyline << at(p);
            painter.setPen(strokePen(shape));
            painter.setBrush(Qt::NoBrush);
            painter.drawPolyline(polyline);
        }
        return;
    }
    QPainterPath path;
    for (const auto& run : runs) {
        path.moveTo(run.front().x, run.front().y);
        for (size_t i = 1; i < run.size(); ++i)
            path.lineTo(run[i].x, run[i].y);
    }
    painter.fillPath(path, toQColor(shape.fillColor()));
    if (stroked)
        painter.strokePath(path, strokePen(shape));
}

void paintSublayers(const Layer& layer, QPainter& painter, const DirtyArea& dirty)
{
    // Sublayers have no frame of their own here (they share the view's coordinates), so only
    // what they draw, not a background, shows.
    for (const auto& sub : layer.sublayers()) {
        if (const auto* shape = dynamic_cast<const ShapeLayer*>(sub.get()))
            paintShape(*shape, painter, dirty);
        paintSublayers(*sub, painter, dirty);
    }
}

// Whether `rect` falls on whole device pixels where `painter` draws it.
bool coversWholePixels(const QRectF& rect, const QPainter& painter)
{
    const QTransform& t = painter.deviceTransform();
    if (t.type() > QTransform::TxScale)
        return false;
    const QRectF device = t.mapRect(rect);
    return device == QRectF(device.toRect());
}

void fillBackground(QPainter& painter, const QRectF& bounds, qreal radius, const QColor& color)
{
    QPainterPath background;
    background.addRoundedRect(bounds, radius, radius);
    painter.fillPath(background, color);
}

void strokeBorder(QPainter& painter, const QRectF& bounds, qreal radius, qreal width, const QColor& color)
{
    // The border lies inside the bounds and follows the rounded corners.
    const QRectF inner = bounds.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    const qreal innerRadius = std::max<qreal>(0.0, radius - width / 2);
    QPainterPath border;
    border.addRoundedRect(inner, innerRadius, innerRadius);
    painter.strokePath(border, QPen(color, width));
}

// Makes `images` show the layer's background and border as `painter` would draw them at `bounds`;
// `corner` is the device pixel that holds the bounds' top left corner. False where the view is
// not drawn on the device's pixel grid (scaled unlike both ways, or turned), which draws them
// as paths instead.
bool prepareFrameImages(
    FrameImages& images, const Layer& layer, const QRectF& bounds, const QPainter& painter, QPoint& corner)
{
    const QTransform t = painter.deviceTransform();
    if (t.type() > QTransform::TxScale || t.m11() != t.m22() || t.m11() <= 0.0 || bounds.isEmpty())
        return false;
    const qreal scale = t.m11();
    const QPointF at = t.map(bounds.topLeft());
    corner = QPoint(static_cast<int>(std::floor(at.x())), static_cast<int>(std::floor(at.y())));
    FrameImages::Key key;
    key.fraction = at - QPointF(corner);
    key.deviceSize = QSize(static_cast<int>(std::ceil(key.fraction.x() + bounds.width() * scale)),
        static_cast<int>(std::ceil(key.fraction.y() + bounds.height() * scale)));
    key.scale = scale;
    const bool hasBorder = layer.borderWidth() > 0.0f && !layer.borderColor().isClear();
    key.background = layer.backgroundColor().isClear() ? QColor() : toQColor(layer.backgroundColor());
    key.border = hasBorder ? toQColor(layer.borderColor()) : QColor();
    key.radius = std::max(0.0f, layer.cornerRadius());
    key.borderWidth = hasBorder ? layer.borderWidth() : 0.0;
    if (images.valid && images.key == key)
        return true;

    images.key = key;
    images.valid = true;
    images.strips.clear();
    const int w = key.deviceSize.width(), h = key.deviceSize.height();
    // How deep the edges reach in: the corners' curves and the border, and a pixel of
    // antialiasing on each side.
    const int depth = static_cast<int>(std::ceil(std::max(key.radius, key.borderWidth) * scale)) + 3;
    std::vector<QRect> rects;
    if (2 * depth >= w || 2 * depth >= h) {
        rects.push_back(QRect(0, 0, w, h));
        images.interior = QRect();
    } else {
        rects = {QRect(0, 0, w, depth), QRect(0, h - depth, w, depth), QRect(0, depth, depth, h - 2 * depth),
            QRect(w - depth, depth, depth, h - 2 * depth)};
        images.interior = QRect(depth, depth, w - 2 * depth, h - 2 * depth);
    }
    auto draw = [&](const QRect& rect, const std::function<void(QPainter&)>& paint) {
        QImage image(rect.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.translate(key.fraction - QPointF(rect.topLeft()));
        p.scale(scale, scale);
        p.translate(-bounds.topLeft());
        paint(p);
        return image;
    };
    for (const QRect& rect : rects) {
        FrameImages::Strip strip;
        strip.at = rect.topLeft();
        if (key.background.isValid())
            strip.background
                = draw(rect, [&](QPainter& p) { fillBackground(p, bounds, key.radius, key.background); });
        if (hasBorder)
            strip.border = draw(
                rect, [&](QPainter& p) { strokeBorder(p, bounds, key.radius, key.borderWidth, key.border); });
        images.strips.push_back(std::move(strip));
    }
    return true;
}

// Puts the strips' `part` down at `corner` (in device pixels), and fills the interior with
// `interior` where that is a colour.
void blitFrame(const FrameImages& images, QPoint corner, QPainter& painter, QImage FrameImages::Strip::*part,
    const QColor& interior)
{
    painter.save();
    // Device pixels: undo whatever lies between the world and the device (the pixel ratio, the
    // place of a widget drawn into its window's picture).
    painter.setWorldTransform(painter.deviceTransform().inverted() * painter.worldTransform());
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (interior.isValid() && !images.interior.isEmpty())
        painter.fillRect(images.interior.translated(corner), interior);
    for (const FrameImages::Strip& strip : images.strips)
        painter.drawImage(corner + strip.at, strip.*part);
    painter.restore();
}
} // namespace

void paintViewLayers(View& view, QPainter& painter, const QRegion* region,
    const std::function<void(QPainter&)>& beneathSublayers)
{
    const DirtyArea dirty(region);
    const Layer& layer = view.layer();
    const QRectF bounds = toQRectF(view.bounds());
    const qreal radius = std::max(0.0f, layer.cornerRadius());
    painter.setRenderHint(QPainter::Antialiasing, true);

    const bool hasBorder = layer.borderWidth() > 0.0f && !layer.borderColor().isClear();
    const bool hasBackground = !layer.backgroundColor().isClear();
    // A rounded or framed view keeps the pixels of its edges; a plain rectangle is cheap enough.
    FrameImages* frame = nullptr;
    QPoint corner;
    if ((hasBorder || (hasBackground && radius > 0.0)) && dirty.touches(bounds)
        && prepareFrameImages(widgetBacking(view).frameImages(), layer, bounds, painter, corner))
        frame = &widgetBacking(view).frameImages();

    if (hasBackground && dirty.touches(bounds)) {
        if (frame) {
            blitFrame(
                *frame, corner, painter, &FrameImages::Strip::background, toQColor(layer.backgroundColor()));
        } else if (radius <= 0.0 && coversWholePixels(bounds, painter)) {
            // A plain rectangle on the pixel grid: the same pixels as the path, without
            // rasterizing one.
            painter.fillRect(bounds, toQColor(layer.backgroundColor()));
        } else {
            fillBackground(painter, bounds, radius, toQColor(layer.backgroundColor()));
        }
    }

    {
        DrawingContext context;
        DrawingContext::Scope scope(context);
        view.drawRect(view.bounds());
    }

    if (beneathSublayers) {
        painter.save();
        beneathSublayers(painter);
        painter.restore();
    }
    paintSublayers(layer, painter, dirty);

    if (hasBorder && dirty.touches(bounds)) {
        if (frame)
            blitFrame(*frame, corner, painter, &FrameImages::Strip::border, QColor());
        else
            strokeBorder(painter, bounds, radius, layer.borderWidth(), toQColor(layer.borderColor()));
    }
}

qsizetype FrameImages::bytes() const
{
    qsizetype total = 0;
    for (const Strip& strip : strips)
        total += strip.background.sizeInBytes() + strip.border.sizeInBytes();
    return total;
}

} // namespace platform
