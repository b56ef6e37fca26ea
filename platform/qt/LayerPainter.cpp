#include "platform/qt/LayerPainter_p.h"

#include "platform/View.h"
#include "platform/core/StrokeOutline.h"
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

QPolygonF polygonOf(const OutlinePiece& piece)
{
    QPolygonF polygon;
    polygon.reserve(static_cast<qsizetype>(piece.points.size()));
    for (const StrokePoint& p : piece.points)
        polygon << QPointF(p.x, p.y);
    return polygon;
}

// The stroke is its outline filled. An opaque one is filled piece by piece, which costs several
// times less than filling the union as one path; pieces wholly outside the area being redrawn
// are left out. A translucent one is filled as one path, so that where pieces overlap the colour
// is laid down once.
void fillStroke(const ShapeLayer& shape, QPainter& painter, const DirtyArea& dirty)
{
    const std::vector<OutlinePiece> outline
        = strokeOutline(shape, OutlineResolution(painter.device()->devicePixelRatioF()));
    if (outline.empty())
        return;
    const QColor color = toQColor(shape.strokeColor());
    painter.setPen(Qt::NoPen);
    if (shape.strokeColor().alpha < 1.0f) {
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        for (const OutlinePiece& piece : outline)
            path.addPolygon(polygonOf(piece));
        painter.fillPath(path, color);
        return;
    }
    // A segment's band as a flat-ended line as wide, which Qt's rasterizer fills quickest.
    std::vector<QLineF> bands;
    for (const OutlinePiece& piece : outline) {
        if (piece.band && dirty.touches(polygonOf(piece).boundingRect()))
            bands.emplace_back(piece.band->from.x, piece.band->from.y, piece.band->to.x, piece.band->to.y);
    }
    QPen band(color, shape.lineWidth());
    band.setCapStyle(Qt::FlatCap);
    painter.setPen(band);
    painter.drawLines(bands.data(), static_cast<int>(bands.size()));
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (const OutlinePiece& piece : outline) {
        if (piece.band)
            continue;
        const QPolygonF polygon = polygonOf(piece);
        if (!dirty.touches(polygon.boundingRect()))
            continue;
        if (piece.convex)
            painter.drawConvexPolygon(polygon);
        else
            painter.drawPolygon(polygon, Qt::WindingFill);
    }
}

void paintShape(const ShapeLayer& shape, QPainter& painter, const DirtyArea& dirty)
{
    if (!shape.fillColor().isClear()) {
        QPainterPath path;
        for (const auto& run : shape.strokeRuns()) {
            path.moveTo(run.front().x, run.front().y);
            for (size_t i = 1; i < run.size(); ++i)
                path.lineTo(run[i].x, run[i].y);
        }
        painter.fillPath(path, toQColor(shape.fillColor()));
    }
    fillStroke(shape, painter, dirty);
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

void fillBorder(QPainter& painter, const QRectF& bounds, qreal radius, qreal width, const QColor& color)
{
    const BorderBand band
        = borderBand({bounds.x(), bounds.y(), bounds.width(), bounds.height(), radius}, width);
    QPainterPath border;
    for (const RoundedBox& box : {band.outer, band.inner}) {
        if (!box.isEmpty())
            border.addRoundedRect(QRectF(box.left, box.top, box.width, box.height), box.radius, box.radius);
    }
    border.setFillRule(Qt::OddEvenFill);
    painter.fillPath(border, color);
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
                rect, [&](QPainter& p) { fillBorder(p, bounds, key.radius, key.borderWidth, key.border); });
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
            fillBorder(painter, bounds, radius, layer.borderWidth(), toQColor(layer.borderColor()));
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
