#pragma once

// The Qt side of a view: the widget that shows it. Only the Qt backend and its tests include this.

#include "platform/View.h"
#include "platform/core/ViewBacking.h"
#include "platform/qt/BackedWidget_p.h"
#include "platform/qt/Conversions_p.h"
#include "platform/qt/LayerPainter_p.h"

#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <utility>
#include <vector>

namespace platform {

class WidgetBacking : public ViewBacking {
public:
    // `widget` is owned by the backing (and destroyed with it).
    WidgetBacking(View& view, QWidget* widget);
    ~WidgetBacking() override;

    QWidget* widget() const { return m_widget; }

    void applyPresentationFrame(const Rect& frame) override;
    void attachToSuperview(ViewBacking* superview) override;
    void setHidden(bool hidden) override;
    void setBackgroundColor(const Color& color) override;
    void accessibilityChanged() override;
    // A view whose layer has sublayers draws beyond its bounds: its widget then covers its
    // superview's widget, lets the pointer through, and paints the view at its frame.
    void setOverdraws(bool overdraws) override;
    void update(const std::vector<Rect>& areas) override;
    void setTracksPointer(bool tracks) override;
    void setEnabled(bool enabled) override { m_widget->setEnabled(enabled); }

    // Puts the widget into `parent` (nullptr takes it out of any): a superview's widget, or a
    // widget of the backend's own that holds views (the screen, a table's rows).
    void attachToParent(QWidget* parent);

    bool overdraws() const { return m_overdraws; }
    // The offset at which the view's bounds origin lies in its widget, in pixels.
    QPointF contentOffset() const;
    // Points to pixels: the zoom of the screen the view is on.
    double zoom() const;
    // The screen's zoom changed: places the widget anew and redraws it.
    void zoomChanged();

    // A view that another screen covers leaves the focus chain, and a reader's view, until it is
    // uncovered: its widgets take no focus meanwhile and get their own focus policies back after.
    // False when the view already was so.
    bool setCovered(bool covered);
    bool isCovered() const { return m_covered; }

    static WidgetBacking* fromWidget(const QWidget* widget);

    FrameImages& frameImages() { return m_frameImages; }

protected:
    void updateVisibility();
    // Sets whatever the widget shows in pixels (a font) for `zoom`; called whenever the zoom the
    // widget was last placed at changes.
    virtual void applyZoom(double zoom) { (void)zoom; }
    // The widget's own way of showing a background colour; by default it repaints its layers.
    virtual void applyBackgroundColor(const QColor& color);

private:
    void placeWidget();
    bool isSolidRectangle() const;
    bool moveSolidRectangle(const QRect& to);

    QPointer<QWidget> m_widget;
    bool m_overdraws = false;
    bool m_covered = false;
    std::vector<std::pair<QPointer<QWidget>, Qt::FocusPolicy>> m_focusPoliciesWhileCovered;
    double m_placedAtZoom = 1.0;
    FrameImages m_frameImages;
};

// The backing of a view of this backend, and the widget that shows it.
WidgetBacking& widgetBacking(const View& view);
QWidget* widgetOf(const View& view);

} // namespace platform
