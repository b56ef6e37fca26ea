#include "platform/qt/ViewWidget_p.h"

#include "platform/View.h"
#include "platform/core/OverlayMarkLayout.h"
#include "platform/core/ViewInput.h"
#include "platform/qt/Accessibility.h"
#include "platform/qt/KeyEvents_p.h"
#include "platform/qt/Screen_p.h"
#include "platform/qt/ViewServices_p.h"
#include "platform/qt/WidgetBacking_p.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace platform {

ViewWidget::ViewWidget(View& view)
    : m_view(view)
{
}

void ViewWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    auto* backing = WidgetBacking::fromWidget(this);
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
            const QRectF mark = m_focusMark.translated(-offset);
            paintFocusRing(p, QRectF(mark.topLeft() / zoom, mark.size() / zoom), m_focusMarkColor, 1.0);
        });
    }
    if (m_view.overlayMark())
        paintOverlayMark(painter);
}

void ViewWidget::paintOverlayMark(QPainter& painter) const
{
    // Above the curve, inside the border: nothing of it reaches over the frame.
    QFont font = painter.font();
    font.setPixelSize(OverlayMarkLayout::fontPixels);
    const QFontMetricsF metrics(font);
    const QString label = QString::fromStdString(m_view.overlayMark()->label);
    const auto layout
        = layOutOverlayMark(m_view, {metrics.horizontalAdvance(label), metrics.ascent(), metrics.descent()});
    if (!layout)
        return;
    const auto rect = [](const MarkBox& box) { return QRectF(box.left, box.top, box.width, box.height); };
    painter.save();
    painter.setClipRect(rect(layout->inside), Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor highlight = palette().color(QPalette::Highlight);
    const QColor onHighlight = palette().color(QPalette::HighlightedText);
    if (layout->dot) {
        const QPointF centre(layout->dot->x, layout->dot->y);
        painter.setPen(Qt::NoPen);
        painter.setBrush(onHighlight);
        painter.drawEllipse(centre, OverlayMarkLayout::ringOuterRadius, OverlayMarkLayout::ringOuterRadius);
        painter.setBrush(highlight);
        painter.drawEllipse(centre, OverlayMarkLayout::ringInnerRadius, OverlayMarkLayout::ringInnerRadius);
    }
    painter.setFont(font);
    painter.setPen(Qt::NoPen);
    painter.setBrush(highlight);
    painter.drawRoundedRect(
        rect(layout->label), OverlayMarkLayout::labelCornerRadius, OverlayMarkLayout::labelCornerRadius);
    painter.setPen(onHighlight);
    painter.drawText(QPointF(layout->textOrigin.x, layout->textOrigin.y), label);
    painter.restore();
}

bool ViewWidget::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride
        && m_view.takesKeyBeforeShortcuts(keyEventOf(*static_cast<QKeyEvent*>(event)))) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void ViewWidget::setTracksPointer(bool tracks)
{
    if (m_tracksPointer == tracks)
        return;
    // The pointer over the view may be over another widget: the view may draw beyond its own
    // widget, or lie under one that lets the pointer through. So its window's input tells it of
    // every move in the window.
    m_tracksPointer = tracks;
    if (!tracks)
        m_view.pointerMoved(std::nullopt);
}

QPointF ViewWidget::inView(QPointF global) const
{
    auto* backing = WidgetBacking::fromWidget(this);
    const QPointF offset = backing ? backing->contentOffset() : QPointF();
    return (mapFromGlobal(global) - offset) / zoomOf(this);
}

void ViewWidget::pointerPressedInWindow(QPointF global)
{
    // A view that draws beyond its frame lets the pointer through, so Qt gives a click's focus to
    // what lies under it; a click within its bounds focuses it all the same.
    if (!(focusPolicy() & Qt::ClickFocus) || !isVisible() || !isEnabled() || hasFocus())
        return;
    if (toQRectF(m_view.bounds()).contains(inView(global)))
        setFocus(Qt::MouseFocusReason);
}

void ViewWidget::pointerMovedInWindow(std::optional<QPointF> global)
{
    if (!global) {
        pointerOverView(m_view, {PointerEvent::Kind::Leave, {}});
        return;
    }
    const QPointF at = inView(*global);
    pointerOverView(m_view,
        {PointerEvent::Kind::Move, {static_cast<float>(at.x()), static_cast<float>(at.y())}}, isVisible());
}

std::optional<QRectF> ViewWidget::focusedElementFrame() const
{
    auto* backing = WidgetBacking::fromWidget(this);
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
    const long parts = (focusPolicy() & Qt::TabFocus) ? static_cast<long>(m_view.focusableParts().size()) : 0;
    const ViewKeyResult result = pressKeyOnView(m_view, keyEventOf(*event), m_focusedElement, parts);
    if (result.use == ViewKeyResult::Use::None) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (result.use != ViewKeyResult::Use::Walk || result.part == m_focusedElement)
        return;
    m_focusedElement = static_cast<int>(result.part);
    if (WidgetServices* services = widgetServices(m_view.backing()))
        services->focusedElementChanged();
    focusAccessibleChild(this, m_focusedElement);
}

} // namespace platform
