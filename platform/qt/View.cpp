#include "platform/View.h"

#include "platform/qt/Accessibility.h"
#include "platform/core/Animator.h"
#include "platform/Application.h"
#include "platform/qt/DrawingContext.h"
#include "platform/RunLoop.h"
#include "platform/qt/Screen_p.h"
#include "platform/qt/ViewBacking_p.h"
#include "platform/qt/ViewServices_p.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <typeinfo>

namespace platform {

QRectF toQRectF(const Rect& r) { return QRectF(r.minX(), r.minY(), r.width(), r.height()); }

Rect fromQRect(const QRect& r)
{
    return {static_cast<float>(r.x()), static_cast<float>(r.y()), static_cast<float>(r.width()),
        static_cast<float>(r.height())};
}

QColor toQColor(const Color& c) { return QColor::fromRgbF(c.red, c.green, c.blue, c.alpha); }

Color fromQColor(const QColor& c)
{
    return {static_cast<float>(c.redF()), static_cast<float>(c.greenF()), static_cast<float>(c.blueF()),
        static_cast<float>(c.alphaF())};
}

void Color::set() const
{
    if (DrawingContext* context = DrawingContext::current()) {
        context->setFillColor(*this);
        context->setStrokeColor(*this);
    }
}

// ---- painting ----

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
        const JoinWedge wedge
            = joinWedge(run[i - 1], run[i], run[i + 1], halfWidth, ShapeLayer::miterLimit);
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
            strip.background = draw(rect, [&](QPainter& p) { fillBackground(p, bounds, key.radius, key.background); });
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
        && prepareFrameImages(view.backing().frameImages(), layer, bounds, painter, corner))
        frame = &view.backing().frameImages();

    if (hasBackground && dirty.touches(bounds)) {
        if (frame) {
            blitFrame(*frame, corner, painter, &FrameImages::Strip::background, toQColor(layer.backgroundColor()));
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

// ---- backing ----

ViewBacking::ViewBacking(View& view, QWidget* widget)
    : m_view(view)
    , m_widget(widget)
{
    auto* backed = dynamic_cast<BackedWidget*>(widget);
    if (!backed)
        throw std::logic_error("a view's widget must be a BackedWidget");
    backed->m_viewBacking = this;
    m_widget->hide();
}

ViewBacking::~ViewBacking()
{
    if (m_widget) {
        dynamic_cast<BackedWidget&>(*m_widget).m_viewBacking = nullptr;
        delete m_widget.data();
    }
}

ViewBacking* ViewBacking::fromWidget(const QWidget* widget)
{
    const auto* backed = dynamic_cast<const BackedWidget*>(widget);
    return backed ? backed->viewBacking() : nullptr;
}

void ViewBacking::applyPresentationFrame(const Rect& frame)
{
    const Rect old = m_presentation;
    m_presentation = frame;
    if (m_overdraws) {
        if (old.origin != frame.origin || old.size != frame.size)
            m_widget->update();
        return;
    }
    placeWidget();
}

bool ViewBacking::setCovered(bool covered)
{
    if (covered == m_covered)
        return false;
    m_covered = covered;
    if (covered) {
        QList<QWidget*> all = m_widget->findChildren<QWidget*>();
        all.prepend(m_widget);
        for (QWidget* w : all) {
            // A widget with a focus proxy passes a policy set on it to the proxy as well (a list's
            // viewport to the list): restoring its own would undo the proxy's. It follows the proxy.
            if (w->focusProxy())
                continue;
            m_focusPoliciesWhileCovered.emplace_back(w, w->focusPolicy());
            w->setFocusPolicy(Qt::NoFocus);
        }
    } else {
        for (auto it = m_focusPoliciesWhileCovered.rbegin(); it != m_focusPoliciesWhileCovered.rend(); ++it)
            if (it->first)
                it->first->setFocusPolicy(it->second);
        m_focusPoliciesWhileCovered.clear();
    }
    return true;
}

double ViewBacking::zoom() const { return zoomOf(m_widget); }

void ViewBacking::zoomChanged()
{
    placeWidget();
    m_widget->update();
}

void ViewBacking::placeWidget()
{
    const double zoom = this->zoom();
    if (zoom != m_placedAtZoom) {
        m_placedAtZoom = zoom;
        applyZoom(zoom);
    }
    if (m_overdraws) {
        if (QWidget* parent = m_widget->parentWidget())
            m_widget->setGeometry(parent->rect());
        m_widget->update();
        return;
    }
    const Rect& f = m_presentation;
    const int x = static_cast<int>(std::lround(f.minX() * zoom));
    const int y = static_cast<int>(std::lround(f.minY() * zoom));
    const int right = static_cast<int>(std::lround(f.maxX() * zoom));
    const int bottom = static_cast<int>(std::lround(f.maxY() * zoom));
    const QRect to(x, y, std::max(0, right - x), std::max(0, bottom - y));
    if (!moveSolidRectangle(to))
        m_widget->setGeometry(to);
    updateVisibility();
}

bool ViewBacking::isSolidRectangle() const
{
    // A plain view (its own drawing is the base class's, which draws nothing) with an opaque
    // background, square corners, no border and nothing inside it.
    const Layer& layer = m_view.layer();
    return typeid(m_view) == typeid(View) && m_view.subviews().empty() && layer.sublayers().empty()
        && layer.backgroundColor().alpha >= 1.0f && layer.cornerRadius() <= 0.0f
        && (layer.borderWidth() <= 0.0f || layer.borderColor().isClear()) && m_widget->children().isEmpty();
}

bool ViewBacking::moveSolidRectangle(const QRect& to)
{
    // Qt repaints a moved widget at all of its new place, and with it everything in front of
    // it. A rectangle of one colour looks the same wherever it covered before and covers now:
    // only the strips it leaves and the strips it enters change.
    QWidget* parent = m_widget->parentWidget();
    const QRect from = m_widget->geometry();
    if (!parent || !m_widget->isVisible() || to.size() != from.size() || to == from || !isSolidRectangle())
        return false;
    // The parent marks what the widget leaves; the widget's own repaint is held back.
    m_widget->setAttribute(Qt::WA_UpdatesDisabled, true);
    m_widget->setGeometry(to);
    m_widget->setAttribute(Qt::WA_UpdatesDisabled, false);
    parent->update(QRegion(to).subtracted(QRegion(from)));
    return true;
}

void ViewBacking::updateVisibility()
{
    QWidget* parent = m_widget->parentWidget();
    if (!parent)
        return;
    // A view whose picture lies wholly outside its superview is out of sight: it takes no
    // keyboard focus and a screen reader passes it by.
    const bool inSight = m_overdraws || m_widget->geometry().intersects(parent->rect());
    const bool visible = !m_view.isHidden() && inSight;
    if (m_widget->isVisibleTo(parent) != visible)
        m_widget->setVisible(visible);
}

void ViewBacking::setOverdraws(bool overdraws)
{
    if (m_overdraws == overdraws)
        return;
    m_overdraws = overdraws;
    m_widget->setAttribute(Qt::WA_TransparentForMouseEvents, overdraws);
    placeWidget();
}

QPointF ViewBacking::contentOffset() const
{
    if (!m_overdraws)
        return {};
    const double zoom = this->zoom();
    return {m_presentation.minX() * zoom, m_presentation.minY() * zoom};
}

void ViewBacking::update(const std::vector<Rect>& areas)
{
    if (!m_widget)
        return;
    QRegion region;
    bool someArea = false;
    const double zoom = this->zoom();
    const QPointF offset = contentOffset();
    for (const Rect& area : areas) {
        if (area.width() <= 0.0f && area.height() <= 0.0f)
            continue;
        someArea = true;
        QRectF r = zoomed(toQRectF(area), zoom).translated(offset);
        if (!m_overdraws)
            r = r.intersected(QRectF(m_widget->rect()));
        region += r.toAlignedRect().adjusted(-1, -1, 1, 1);
    }
    if (someArea)
        m_widget->update(region);
    else
        m_widget->update();
}

namespace {

bool holdsFocus(const QWidget* widget)
{
    const QWidget* focused = QApplication::focusWidget();
    return focused && (focused == widget || widget->isAncestorOf(focused));
}

} // namespace

void ViewBacking::setOwnServices(ViewServices* services)
{
    m_ownServices = services;
    updateServices();
}

void ViewBacking::setInheritedServices(ViewServices* services)
{
    m_inheritedServices = services;
    updateServices();
}

void ViewBacking::updateServices()
{
    ViewServices* services = m_ownServices ? m_ownServices : m_inheritedServices;
    // The subviews hold what this view held (or their own): unchanged here, unchanged there.
    if (services == m_services)
        return;
    m_services = services;
    for (View* sub : m_view.subviews())
        sub->backing().setInheritedServices(services);
}

void ViewBacking::attachToParent(QWidget* parent)
{
    // A view taken out of the hierarchy lets go of the focus; whoever takes the view away says
    // where the focus goes next (the screen that shows instead).
    if (!parent && holdsFocus(m_widget))
        QApplication::focusWidget()->clearFocus();
    m_widget->setParent(parent);
    if (!parent) {
        m_widget->hide();
        return;
    }
    placeWidget();
    m_widget->raise();
    updateVisibility();
    // The views inside come onto a screen, perhaps at another zoom than they were last placed at.
    std::vector<View*> inside = m_view.subviews();
    while (!inside.empty()) {
        View* v = inside.back();
        inside.pop_back();
        if (v->backing().m_placedAtZoom != v->backing().zoom())
            v->backing().placeWidget();
        for (View* sub : v->subviews())
            inside.push_back(sub);
    }
}

void ViewBacking::setHidden(bool hidden)
{
    ViewServices* services = m_services;
    if (hidden && services && m_widget->isVisible() && holdsFocus(m_widget))
        services->focusedWidgetHiding(m_widget);
    const bool wasVisible = m_widget->isVisible();
    updateVisibility();
    if ((m_view.accessibilityTraits() & AccessibilityTraitStatus) && services && !hidden && !wasVisible
        && m_widget->isVisible() && services->isScreenReaderListening()) {
        // A status is announced once the event that showed it is done, after whatever that
        // event did to the keyboard focus: the reader speaks the focus first, then the status.
        services->runLoop().performAfterDelay(0.0, m_view, [this] {
            if (m_widget && m_widget->isVisible())
                announceStatusShown(m_widget);
        });
    }
    if (!hidden && services && !wasVisible && m_widget->isVisible())
        services->widgetShown(m_widget);
}

void ViewBacking::setBackgroundColor(const QColor&) { m_widget->update(); }

ViewWidget::ViewWidget(View& view)
    : m_view(view)
{
}

void ViewWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    auto* backing = ViewBacking::fromWidget(this);
    const QPointF offset = backing ? backing->contentOffset() : QPointF();
    const double zoom = zoomOf(this);
    painter.translate(offset);
    painter.scale(zoom, zoom);
    // The region in the view's coordinates. Moved by whole pixels (as it is but while the view
    // itself moves) and unzoomed it keeps its rectangles, which is much cheaper than uniting them
    // again.
    QRegion dirty;
    if (offset == QPointF(offset.toPoint()) && zoom == 1.0) {
        dirty = event->region().translated(-offset.toPoint());
    } else {
        for (const QRect& r : event->region()) {
            const QRectF inView = QRectF(r).translated(-offset);
            dirty += QRectF(inView.topLeft() / zoom, inView.size() / zoom).toAlignedRect();
        }
    }
    if (!m_focusMarkColor.isValid()) {
        paintViewLayers(m_view, painter, &dirty);
    } else {
        // Where the keyboard is among the elements: the part of the ring that falls within the
        // view, above its background and under its curve and border.
        paintViewLayers(m_view, painter, &dirty, [this, offset, zoom](QPainter& p) {
            p.setClipRect(toQRectF(m_view.bounds()), Qt::IntersectClip);
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setPen(QPen(m_focusMarkColor, FocusRing::width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            p.setBrush(Qt::NoBrush);
            const qreal half = FocusRing::width / 2;
            const QRectF mark = m_focusMark.translated(-offset);
            p.drawRect(QRectF(mark.topLeft() / zoom, mark.size() / zoom).adjusted(half, half, -half, -half));
        });
    }
    if (m_view.overlayMark())
        paintOverlayMark(painter);
}

void ViewWidget::paintOverlayMark(QPainter& painter) const
{
    // Above the curve, inside the border: nothing of it reaches over the frame.
    const OverlayMark& mark = *m_view.overlayMark();
    const qreal border = std::max(0.0f, m_view.layer().borderWidth());
    const QRectF inside = toQRectF(m_view.bounds()).adjusted(border, border, -border, -border);
    if (inside.isEmpty())
        return;
    painter.save();
    painter.setClipRect(inside, Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor highlight = palette().color(QPalette::Highlight);
    const QColor onHighlight = palette().color(QPalette::HighlightedText);

    constexpr qreal radius = 4.0, ring = 1.5, padding = 3.0, spacing = 3.0;
    std::optional<QPointF> dot;
    if (mark.dot) {
        // A value beyond the frame puts the dot on the frame's edge, on the side it lies beyond.
        const QRectF room = inside.adjusted(radius, radius, -radius, -radius);
        dot = QPointF(std::clamp<qreal>(mark.dot->x, room.left(), room.right()),
            std::clamp<qreal>(mark.dot->y, room.top(), room.bottom()));
        painter.setPen(QPen(onHighlight, ring));
        painter.setBrush(highlight);
        painter.drawEllipse(*dot, radius, radius);
    }

    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const QSizeF box(metrics.horizontalAdvance(QString::fromStdString(mark.label)) + 2 * padding,
        metrics.height() + 2 * padding);
    // Along the top, on the side away from the dot.
    const bool right = dot && dot->x() < inside.center().x();
    const QRectF label(right ? inside.right() - spacing - box.width() : inside.left() + spacing,
        inside.top() + spacing, box.width(), box.height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(highlight);
    painter.drawRoundedRect(label, 3.0, 3.0);
    painter.setPen(onHighlight);
    painter.drawText(label, Qt::AlignCenter, QString::fromStdString(mark.label));
    painter.restore();
}

namespace {

KeyPress keyPressOf(const QKeyEvent* event)
{
    KeyPress key;
    switch (event->key()) {
    case Qt::Key_Left:
        key.key = KeyPress::Key::Left;
        break;
    case Qt::Key_Right:
        key.key = KeyPress::Key::Right;
        break;
    case Qt::Key_Up:
        key.key = KeyPress::Key::Up;
        break;
    case Qt::Key_Down:
        key.key = KeyPress::Key::Down;
        break;
    case Qt::Key_Home:
        key.key = KeyPress::Key::Home;
        break;
    case Qt::Key_End:
        key.key = KeyPress::Key::End;
        break;
    case Qt::Key_Escape:
        key.key = KeyPress::Key::Escape;
        break;
    default:
        if (!event->text().isEmpty() && event->text().at(0).isPrint()) {
            key.key = KeyPress::Key::Character;
            key.text = event->text().toStdString();
        }
        break;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    key.shift = modifiers & Qt::ShiftModifier;
    key.otherModifiers = modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return key;
}

} // namespace

bool ViewWidget::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride
        && m_view.takesKeyBeforeShortcuts(keyPressOf(static_cast<QKeyEvent*>(event)))) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void ViewWidget::setTracksPointer(bool tracks)
{
    if (m_tracksPointer == tracks)
        return;
    m_tracksPointer = tracks;
    // The pointer over the view may be over another widget: the view may draw beyond its own
    // widget, or lie under one that lets the pointer through. So every move in the window counts.
    if (tracks) {
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
        m_view.pointerMoved(std::nullopt);
    }
}

bool ViewWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Every event of the application passes here: the pointer's alone are looked at.
    const QEvent::Type type = event->type();
    if (!m_tracksPointer || (type != QEvent::MouseMove && type != QEvent::Leave && type != QEvent::MouseButtonPress)
        || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != window())
        return false;
    if (type == QEvent::MouseButtonPress) {
        // A view that draws beyond its frame lets the pointer through, so Qt gives a click's
        // focus to what lies under it; a click within its bounds focuses it all the same.
        if (!(focusPolicy() & Qt::ClickFocus) || !isVisible() || !isEnabled() || hasFocus())
            return false;
        auto* backing = ViewBacking::fromWidget(this);
        const QPointF offset = backing ? backing->contentOffset() : QPointF();
        const QPointF at
            = (mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition()) - offset) / zoomOf(this);
        if (toQRectF(m_view.bounds()).contains(at))
            setFocus(Qt::MouseFocusReason);
        return false;
    }
    if (type == QEvent::Leave && widget->isWindow()) {
        m_view.pointerMoved(std::nullopt);
    } else if (type == QEvent::MouseMove) {
        auto* backing = ViewBacking::fromWidget(this);
        const QPointF offset = backing ? backing->contentOffset() : QPointF();
        const QPointF at
            = (mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition()) - offset) / zoomOf(this);
        const QRectF bounds = toQRectF(m_view.bounds());
        if (isVisible() && bounds.contains(at))
            m_view.pointerMoved(Point {static_cast<float>(at.x()), static_cast<float>(at.y())});
        else
            m_view.pointerMoved(std::nullopt);
    }
    return false;
}

std::optional<QRectF> ViewWidget::focusedElementFrame() const
{
    auto* backing = ViewBacking::fromWidget(this);
    const QPointF offset = backing ? backing->contentOffset() : QPointF();
    const Rect bounds = m_view.bounds();
    QRectF frame(bounds.minX(), bounds.minY(), bounds.width(), bounds.height());
    if (const std::vector<Rect> parts = m_view.focusableParts(); !parts.empty()) {
        if (m_focusedElement >= static_cast<int>(parts.size()))
            return std::nullopt;
        frame = toQRectF(parts[static_cast<size_t>(m_focusedElement)]);
    }
    return zoomed(frame, zoomOf(this)).translated(offset);
}

void ViewWidget::setFocusMark(const QRectF& ring, const QColor& color)
{
    if (m_focusMark == ring && m_focusMarkColor == color)
        return;
    m_focusMark = ring;
    m_focusMarkColor = color;
    update();
}

void ViewWidget::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // A click focuses the view as a whole: its first element.
    if (event->reason() == Qt::MouseFocusReason)
        m_focusedElement = 0;
    if (!m_view.focusableParts().empty())
        focusAccessibleChild(this, m_focusedElement, true);
}

void ViewWidget::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        m_view.keyboardFocusLost();
}

void ViewWidget::keyPressEvent(QKeyEvent* event)
{
    if (m_view.keyPressed(keyPressOf(event))) {
        event->accept();
        return;
    }
    const long count = (focusPolicy() & Qt::TabFocus) ? static_cast<long>(m_view.focusableParts().size()) : 0;
    int step = 0;
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Up)
        step = -1;
    else if (event->key() == Qt::Key_Right || event->key() == Qt::Key_Down)
        step = 1;
    if (count <= 0 || step == 0 || event->modifiers() != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    const int next = std::clamp(m_focusedElement + step, 0, static_cast<int>(count) - 1);
    if (next == m_focusedElement)
        return;
    m_focusedElement = next;
    if (ViewServices* services = m_view.backing().services())
        services->focusedElementChanged();
    focusAccessibleChild(this, next);
}

// ---- view ----

View::View()
    : View(Rect {})
{
}

View::View(const Rect& frame)
    : View(std::unique_ptr<ViewBacking>())
{
    m_backing = std::make_unique<ViewBacking>(*this, new ViewWidget(*this));
    setFrame(frame);
}

View::View(std::unique_ptr<ViewBacking> backing)
    : m_backing(std::move(backing))
    , m_layer(std::make_unique<Layer>())
{
    m_layer->setDisplayHandler([this](const std::vector<Rect>& areas) { layerNeedsDisplay(areas); });
}

View::~View()
{
    if (m_backing && m_backing->animator())
        m_backing->animator()->cancel(*this);
    // Destroyed from elsewhere while still held (nothing does so): the holder lets go of it.
    if (m_holder)
        m_holder->handOver(*this).release();
    // The subviews go with this view, back to front.
    for (auto& sub : m_subviews) {
        sub->m_superview = nullptr;
        sub->m_holder = nullptr;
    }
    m_subviews.clear();
}

Application* View::application() const
{
    for (const View* v = this; v; v = v->m_superview)
        if (v->m_application)
            return v->m_application;
    return nullptr;
}

void View::setApplication(Application* application)
{
    Object::setApplication(application);
    // A root that knows the application reaches what the screen offers whatever holds it.
    if (m_backing)
        m_backing->setOwnServices(application ? &application->screen() : nullptr);
}

void View::setFrame(const Rect& frame)
{
    m_frame = frame;
    if (!m_backing)
        return;
    ViewServices* services = m_backing->services();
    if (services && services->animator().isRecording()) {
        services->animator().record(*this, frame);
        return;
    }
    if (m_backing->animator())
        m_backing->animator()->cancel(*this);
    m_backing->applyPresentationFrame(frame);
}

void View::setCenter(const Point& center)
{
    setFrame({center.x - m_frame.width() / 2.0f, center.y - m_frame.height() / 2.0f, m_frame.width(),
        m_frame.height()});
}

void View::setHidden(bool hidden)
{
    m_hidden = hidden;
    m_backing->setHidden(hidden);
}

void View::setBackgroundColor(const Color& color)
{
    m_backgroundColor = color;
    m_layer->setBackgroundColor(color);
    m_backing->setBackgroundColor(toQColor(color));
}

std::vector<View*> View::subviews() const
{
    std::vector<View*> views;
    views.reserve(m_subviews.size());
    for (const auto& sub : m_subviews)
        views.push_back(sub.get());
    return views;
}

void View::addSubview(std::unique_ptr<View> view)
{
    if (!view || view.get() == this)
        return;
    view->m_superview = this;
    view->m_holder = this;
    View& added = *view;
    m_subviews.push_back(std::move(view));
    added.m_backing->attachToParent(m_backing->widget());
    added.m_backing->setInheritedServices(m_backing->services());
}

void View::addSubview(View* view)
{
    if (!view || view == this)
        return;
    std::unique_ptr<View> handed = view->m_holder ? view->m_holder->handOver(*view) : nullptr;
    if (!handed) {
        qWarning("addSubview: a view that nothing holds is added by handing it over as a unique_ptr");
        return;
    }
    addSubview(std::move(handed)); // which makes this view its holder
}

void View::setHolder(ViewHolder* holder)
{
    if (!m_superview)
        m_holder = holder;
}

std::unique_ptr<View> View::takeSubview(const View& subview)
{
    std::unique_ptr<View> taken = takeHeld(m_subviews, subview);
    if (taken) {
        taken->m_superview = nullptr;
        taken->m_holder = nullptr;
    }
    return taken;
}

std::unique_ptr<View> View::removeFromSuperview()
{
    if (!m_superview)
        return nullptr;
    std::unique_ptr<View> self = m_superview->takeSubview(*this);
    m_backing->attachToParent(nullptr);
    m_backing->setInheritedServices(nullptr);
    return self;
}

void View::setNeedsDisplay() { m_backing->update({}); }

void View::drawRect(const Rect&) { }

void View::layerNeedsDisplay(const std::vector<Rect>& areas)
{
    bool overdraws = false;
    for (const auto& sub : m_layer->sublayers())
        overdraws = overdraws || dynamic_cast<const ShapeLayer*>(sub.get());
    m_backing->setOverdraws(overdraws);
    m_backing->update(areas);
}

Rect View::convertRectToScreen(const Rect& rect) const
{
    float x = rect.minX(), y = rect.minY();
    for (const View* v = this; v; v = v->m_superview) {
        x += v->m_frame.minX();
        y += v->m_frame.minY();
    }
    return {x, y, rect.width(), rect.height()};
}

void View::setOverlayMark(std::optional<OverlayMark> mark)
{
    if (mark == m_overlayMark)
        return;
    m_overlayMark = std::move(mark);
    m_backing->update({bounds()});
}

bool View::keyPressed(const KeyPress&) { return false; }

bool View::takesKeyBeforeShortcuts(const KeyPress&) const { return false; }

void View::keyboardFocusLost() { }

void View::setTracksPointer(bool tracks)
{
    if (auto* widget = dynamic_cast<ViewWidget*>(m_backing->widget()))
        widget->setTracksPointer(tracks);
}

void View::pointerMoved(std::optional<Point>) { }

void View::announce(const std::string& text)
{
    if (ViewServices* services = m_backing->services())
        services->announce(text);
}

bool View::isAccessibilityElement() const { return false; }

void View::setAccessibilityLabel(const std::string& label)
{
    m_accessibilityLabel = label;
    m_backing->widget()->setAccessibleName(QString::fromStdString(label));
    m_backing->accessibilityChanged();
}

void View::setAccessibilityHint(const std::string& hint)
{
    m_accessibilityHint = hint;
    m_backing->widget()->setAccessibleDescription(QString::fromStdString(hint));
    m_backing->accessibilityChanged();
}

std::vector<Rect> View::focusableParts() const { return {}; }

long View::accessibilityElementCount() { return -1; }

Object* View::accessibilityElementAtIndex(long) { return nullptr; }

long View::indexOfAccessibilityElement(Object*) { return NotFound; }

} // namespace platform
