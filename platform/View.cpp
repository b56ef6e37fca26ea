#include "View.h"

#include "Accessibility.h"
#include "Animator.h"
#include "Application.h"
#include "InterfaceFile.h"
#include "RunLoop.h"
#include "Screen_p.h"
#include "ViewBacking_p.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace platform {
namespace {

const char* const backingProperty = "_sg_backing";

thread_local QPainter* currentPainter = nullptr;

} // namespace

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
    if (!currentPainter)
        return;
    currentPainter->setPen(toQColor(*this));
    currentPainter->setBrush(toQColor(*this));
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

// An opaque, round-capped stroke of straight segments drawn as its segments with flat ends and a
// disc at every point: the same picture as a stroked path with round caps and round joins, at a
// fraction of the cost (the curve is redrawn at every step of a sweep).
bool paintRoundStrokeQuickly(const ShapeLayer& shape, QPainter& painter, const DirtyArea& dirty)
{
    const QColor color = toQColor(shape.strokeColor());
    if (shape.lineCap() != LineCap::Round || color.alpha() != 255 || !shape.fillColor().isClear())
        return false;
    const auto& elements = shape.path().elements();
    std::vector<QLineF> lines;
    std::vector<QPointF> points;
    lines.reserve(elements.size());
    points.reserve(elements.size());
    const qreal radius = shape.lineWidth() / 2.0;
    const Path::Element* previous = nullptr;
    for (const auto& e : elements) {
        if (!std::isfinite(e.point.x) || !std::isfinite(e.point.y)) {
            previous = nullptr;
            continue;
        }
        const QPointF p(e.point.x, e.point.y);
        if (e.kind == Path::Element::Kind::LineTo && previous) {
            const QLineF line(QPointF(previous->point.x, previous->point.y), p);
            if (dirty.touches(QRectF(line.p1(), line.p2()).normalized(), radius + 2.0)) {
                lines.push_back(line);
                if (points.empty() || points.back() != line.p1())
                    points.push_back(line.p1());
                points.push_back(p);
            }
        }
        previous = &e;
    }
    QPen pen(color, shape.lineWidth());
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.drawLines(lines.data(), static_cast<int>(lines.size()));
    // The discs as polygons fine enough to pass for circles at this scale; Qt's ellipses are
    // flattened from curves at every drawing, which costs more than the segments themselves.
    const qreal deviceRadius = radius * painter.device()->devicePixelRatioF();
    const int corners = std::clamp(static_cast<int>(std::ceil(2.0 * M_PI * deviceRadius / 1.5)), 12, 96);
    QPolygonF disc;
    disc.reserve(corners);
    for (int i = 0; i < corners; ++i) {
        const double angle = 2.0 * M_PI * i / corners;
        disc << QPointF(radius * std::cos(angle), radius * std::sin(angle));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (const QPointF& p : points)
        painter.drawConvexPolygon(disc.translated(p));
    return true;
}

void paintShape(const ShapeLayer& shape, QPainter& painter, const DirtyArea& dirty)
{
    const auto& elements = shape.path().elements();
    if (elements.empty())
        return;
    const bool stroked = !shape.strokeColor().isClear() && shape.lineWidth() > 0.0f;
    if (stroked && paintRoundStrokeQuickly(shape, painter, dirty))
        return;
    QPainterPath path;
    for (const auto& e : elements) {
        const QPointF p(e.point.x, e.point.y);
        if (e.kind == Path::Element::Kind::MoveTo)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    if (!shape.fillColor().isClear())
        painter.fillPath(path, toQColor(shape.fillColor()));
    if (stroked) {
        QPen pen(toQColor(shape.strokeColor()), shape.lineWidth());
        pen.setCapStyle(shape.lineCap() == LineCap::Round ? Qt::RoundCap
                : shape.lineCap() == LineCap::Square      ? Qt::SquareCap
                                                          : Qt::FlatCap);
        // Mitred up to a miter limit of 10 line widths (Qt counts from the corner's middle, so 5)
        // and bevelled beyond, so that a sharp turn grows no spike.
        pen.setJoinStyle(Qt::SvgMiterJoin);
        pen.setMiterLimit(5.0);
        painter.strokePath(path, pen);
    }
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

} // namespace

void paintViewLayers(View& view, QPainter& painter, const QRegion* region)
{
    const DirtyArea dirty(region);
    const Layer& layer = view.layer();
    const QRectF bounds = toQRectF(view.bounds());
    const qreal radius = std::max(0.0f, layer.cornerRadius());
    painter.setRenderHint(QPainter::Antialiasing, true);

    if (!layer.backgroundColor().isClear() && dirty.touches(bounds)) {
        if (radius <= 0.0 && coversWholePixels(bounds, painter)) {
            // A plain rectangle on the pixel grid: the same pixels as the path, without
            // rasterizing one.
            painter.fillRect(bounds, toQColor(layer.backgroundColor()));
        } else {
            QPainterPath background;
            background.addRoundedRect(bounds, radius, radius);
            painter.fillPath(background, toQColor(layer.backgroundColor()));
        }
    }

    painter.save();
    QPainter* previous = currentPainter;
    currentPainter = &painter;
    view.drawRect(view.bounds());
    currentPainter = previous;
    painter.restore();

    paintSublayers(layer, painter, dirty);

    const qreal width = layer.borderWidth();
    if (width > 0.0 && !layer.borderColor().isClear() && dirty.touches(bounds)) {
        // The border lies inside the bounds and follows the rounded corners.
        const QRectF inner = bounds.adjusted(width / 2, width / 2, -width / 2, -width / 2);
        const qreal innerRadius = std::max<qreal>(0.0, radius - width / 2);
        QPainterPath border;
        border.addRoundedRect(inner, innerRadius, innerRadius);
        painter.strokePath(border, QPen(toQColor(layer.borderColor()), width));
    }
}

// ---- backing ----

ViewBacking::ViewBacking(View& view, QWidget* widget)
    : m_view(view)
    , m_widget(widget)
{
    m_widget->setProperty(backingProperty, QVariant::fromValue(static_cast<void*>(this)));
    m_widget->hide();
}

ViewBacking::~ViewBacking()
{
    if (m_widget) {
        m_widget->setProperty(backingProperty, QVariant());
        delete m_widget.data();
    }
}

ViewBacking* ViewBacking::fromWidget(const QWidget* widget)
{
    if (!widget)
        return nullptr;
    return static_cast<ViewBacking*>(widget->property(backingProperty).value<void*>());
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

void ViewBacking::placeWidget()
{
    if (m_overdraws) {
        if (QWidget* parent = m_widget->parentWidget())
            m_widget->setGeometry(parent->rect());
        m_widget->update();
        return;
    }
    const Rect& f = m_presentation;
    const int x = static_cast<int>(std::lround(f.minX()));
    const int y = static_cast<int>(std::lround(f.minY()));
    const int right = static_cast<int>(std::lround(f.maxX()));
    const int bottom = static_cast<int>(std::lround(f.maxY()));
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
        && (layer.borderWidth() <= 0.0f || layer.borderColor().isClear())
        && m_widget->children().isEmpty();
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
    return {m_presentation.minX(), m_presentation.minY()};
}

void ViewBacking::update(const std::vector<Rect>& areas)
{
    if (!m_widget)
        return;
    QRegion region;
    bool someArea = false;
    for (const Rect& area : areas) {
        if (area.width() <= 0.0f && area.height() <= 0.0f)
            continue;
        someArea = true;
        QRectF r = toQRectF(area).translated(contentOffset());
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

Screen* screenOf(const View& view)
{
    Application* app = view.application();
    return app ? &app->screen() : nullptr;
}

} // namespace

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
}

void ViewBacking::setHidden(bool hidden)
{
    Screen* screen = screenOf(m_view);
    if (hidden && screen && m_widget->isVisible() && holdsFocus(m_widget))
        screen->focusedWidgetHiding(m_widget);
    const bool wasVisible = m_widget->isVisible();
    updateVisibility();
    if ((m_view.accessibilityTraits() & AccessibilityTraitStatus) && screen && !hidden && !wasVisible
        && m_widget->isVisible() && screen->isScreenReaderListening()) {
        // A status is announced once the event that showed it is done, after whatever that
        // event did to the keyboard focus: the reader speaks the focus first, then the status.
        m_view.application()->runLoop().performAfterDelay(0.0, m_view, [this] {
            if (m_widget && m_widget->isVisible())
                announceStatusShown(m_widget);
        });
    }
    if (!hidden && screen && !wasVisible && m_widget->isVisible())
        screen->widgetShown(m_widget);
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
    painter.translate(offset);
    // The region in the view's coordinates. Moved by whole pixels (as it is but while the view
    // itself moves) it keeps its rectangles, which is much cheaper than uniting them again.
    QRegion dirty;
    if (offset == QPointF(offset.toPoint())) {
        dirty = event->region().translated(-offset.toPoint());
    } else {
        for (const QRect& r : event->region())
            dirty += QRectF(r).translated(-offset).toAlignedRect();
    }
    paintViewLayers(m_view, painter, &dirty);
    if (hasFocus() && m_view.accessibilityElementCount() > 0) {
        // Where the keyboard is among the elements.
        auto* element = dynamic_cast<AccessibilityElement*>(
            m_view.accessibilityElementAtIndex(property(focusedElementProperty).toInt()));
        if (element) {
            const Rect origin = m_view.convertRectToScreen(m_view.bounds());
            const Rect f = element->accessibilityFrame();
            const QRectF box(f.minX() - origin.minX(), f.minY() - origin.minY(), f.width(), f.height());
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(palette().color(QPalette::Highlight), 2.0));
            painter.drawRect(box.adjusted(1, 1, -1, -1));
        }
    }
}

void ViewWidget::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (m_view.accessibilityElementCount() > 0)
        focusAccessibleChild(this, property(focusedElementProperty).toInt(), true);
    update();
}

void ViewWidget::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

void ViewWidget::keyPressEvent(QKeyEvent* event)
{
    const long count = (focusPolicy() & Qt::TabFocus) ? m_view.accessibilityElementCount() : -1;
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
    const int current = property(focusedElementProperty).toInt();
    const int next = std::clamp(current + step, 0, static_cast<int>(count) - 1);
    if (next == current)
        return;
    setProperty(focusedElementProperty, next);
    update();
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
    // Destroyed from elsewhere while still a subview (nothing does so): the superview lets go of it.
    if (m_superview)
        m_superview->takeSubview(*this).release();
    // The subviews go with this view, back to front.
    for (auto& sub : m_subviews)
        sub->m_superview = nullptr;
    m_subviews.clear();
}

Application* View::application() const
{
    for (const View* v = this; v; v = v->m_superview)
        if (v->m_application)
            return v->m_application;
    return nullptr;
}

void View::setFrame(const Rect& frame)
{
    m_frame = frame;
    if (!m_backing)
        return;
    Application* app = application();
    if (app && app->animator().isRecording()) {
        app->animator().record(*this, frame);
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
    View& added = *view;
    m_subviews.push_back(std::move(view));
    added.m_backing->attachToParent(m_backing->widget());
}

void View::addSubview(View* view)
{
    if (!view || view == this)
        return;
    std::unique_ptr<View> handed;
    if (view->m_superview) {
        handed = view->m_superview->takeSubview(*view);
    } else if (view->m_owningFile) {
        handed.reset(static_cast<View*>(view->m_owningFile->release(*view).release()));
        view->m_owningFile = nullptr;
    }
    if (!handed)
        handed.reset(view); // no one held it yet
    addSubview(std::move(handed));
}

std::unique_ptr<View> View::takeSubview(const View& subview)
{
    std::unique_ptr<View> taken = takeHeld(m_subviews, subview);
    if (taken)
        taken->m_superview = nullptr;
    return taken;
}

std::unique_ptr<View> View::removeFromSuperview()
{
    if (!m_superview)
        return nullptr;
    std::unique_ptr<View> self = m_superview->takeSubview(*this);
    m_backing->attachToParent(nullptr);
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

long View::accessibilityElementCount() { return -1; }

Object* View::accessibilityElementAtIndex(long) { return nullptr; }

long View::indexOfAccessibilityElement(Object*) { return NotFound; }

} // namespace platform
