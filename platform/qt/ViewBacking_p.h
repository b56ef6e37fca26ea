#pragma once

// The Qt side of a view: the widget that shows it. Only the platform layer includes this.

#include "platform/qt/BackedWidget_p.h"
#include "platform/qt/FocusRing_p.h"
#include "platform/Geometry.h"

#include <functional>

#include <utility>
#include <vector>

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QRegion>
#include <QWidget>

class QPainter;

namespace platform {

class Animator;
class View;
class ViewServices;

QRectF toQRectF(const Rect& r);
Rect fromQRect(const QRect& r);
QColor toQColor(const struct Color& c);
struct Color fromQColor(const QColor& c);

// Paints a view's layer tree (background, drawRect, sublayers, border) at the view's bounds;
// with `region` (in the view's coordinates), only what can show within it. `beneathSublayers`
// paints over the view's own drawing and under its sublayers and border.
void paintViewLayers(View& view, QPainter& painter, const QRegion* region = nullptr,
    const std::function<void(QPainter&)>& beneathSublayers = {});

// A view's background and border in device pixels, drawn once and blitted after that. Only the
// strips along the edges are kept: the background is one colour inside them and the border lies
// within them. Redrawn whenever what they show or where their pixels fall changes.
struct FrameImages {
    struct Key {
        QSize deviceSize;
        QPointF fraction; // of the bounds' corner within its device pixel
        qreal scale = 0.0; // device pixels per point (pixel ratio times zoom)
        QColor background, border;
        qreal radius = 0.0, borderWidth = 0.0;
        bool operator==(const Key&) const = default;
    };
    struct Strip {
        QPoint at; // from the bounds' corner's device pixel
        QImage background, border;
    };
    Key key;
    bool valid = false;
    QRect interior; // wholly covered by the background, from the same corner
    std::vector<Strip> strips;
    qsizetype bytes() const;
};

class ViewBacking {
public:
    // `widget` is owned by the backing (and destroyed with it).
    ViewBacking(View& view, QWidget* widget);
    virtual ~ViewBacking();

    View& view() const { return m_view; }
    QWidget* widget() const { return m_widget; }

    Rect presentationFrame() const { return m_presentation; }
    // Places the picture of the view; the model frame is the view's own.
    virtual void applyPresentationFrame(const Rect& frame);

    // A view whose layer has sublayers draws beyond its bounds: its widget then covers its
    // superview's widget, lets the pointer through, and paints the view at its frame.
    void setOverdraws(bool overdraws);
    bool overdraws() const { return m_overdraws; }
    // The offset at which the view's bounds origin lies in its widget, in pixels.
    QPointF contentOffset() const;
    // Points to pixels: the zoom of the screen the view is on.
    double zoom() const;
    // The screen's zoom changed: places the widget anew and redraws it.
    void zoomChanged();

    // Redraws `areas` (in the view's coordinates; none, or only empty ones, means all of it).
    void update(const std::vector<Rect>& areas);

    // The animator that runs the view's animation, while one runs.
    void setAnimator(Animator* animator) { m_animator = animator; }
    Animator* animator() const { return m_animator; }

    // What the view reaches beyond its widget and layer: its own, if it is a root that knows the
    // application, else what the hierarchy it is in handed it; none outside any.
    ViewServices* services() const { return m_services; }
    void setOwnServices(ViewServices* services);
    // From the superview as the view comes in (nullptr as it leaves), or from the screen for the
    // window. Passed on to the subviews.
    void setInheritedServices(ViewServices* services);

    // Called when the view's superview changes.
    virtual void attachToParent(QWidget* parent);
    virtual void setHidden(bool hidden);
    virtual void setBackgroundColor(const QColor& color);
    virtual void accessibilityChanged() { }
    // Sets whatever the widget shows in pixels (a font) for `zoom`; called whenever the zoom the
    // widget was last placed at changes.
    virtual void applyZoom(double zoom) { (void)zoom; }

    // A view that another screen covers leaves the focus chain, and a reader's view, until it is
    // uncovered: its widgets take no focus meanwhile and get their own focus policies back after.
    // False when the view already was so.
    bool setCovered(bool covered);
    bool isCovered() const { return m_covered; }

    // A view that is a screen of the program's own (the interface file says so): when it is in
    // front, the keyboard focus moves into it and what it covers leaves the focus chain.
    void setScreen(bool screen) { m_screen = screen; }
    bool isScreen() const { return m_screen || m_modalScreen; }
    // The view of a screen presented modally: a reader sees it as a dialog named by its heading.
    void setModalScreen(bool modal) { m_modalScreen = modal; }
    bool isModalScreen() const { return m_modalScreen; }

    static ViewBacking* fromWidget(const QWidget* widget);

    FrameImages& frameImages() { return m_frameImages; }

protected:
    void updateVisibility();

private:
    void placeWidget();
    void updateServices();
    bool isSolidRectangle() const;
    bool moveSolidRectangle(const QRect& to);

    View& m_view;
    QPointer<QWidget> m_widget;
    Rect m_presentation;
    bool m_overdraws = false;
    bool m_screen = false;
    bool m_modalScreen = false;
    bool m_covered = false;
    std::vector<std::pair<QPointer<QWidget>, Qt::FocusPolicy>> m_focusPoliciesWhileCovered;
    double m_placedAtZoom = 1.0;
    Animator* m_animator = nullptr;
    ViewServices* m_ownServices = nullptr;
    ViewServices* m_inheritedServices = nullptr;
    ViewServices* m_services = nullptr; // the own ones, else the inherited ones
    FrameImages m_frameImages;
};

// The widget of a plain view: paints the layer tree. A view with focusable parts (a container,
// whose parts are where its elements lie) that takes the keyboard focus (its focus policy says
// so) moves it among them with the arrow keys, and never makes the elements to do so.
class ViewWidget : public QWidget, public BackedWidget, public HasFocusedElement {
public:
    explicit ViewWidget(View& view);

    std::optional<QRectF> focusedElementFrame() const override;
    void setFocusMark(const QRectF& ring, const QColor& color) override;

    // Watches the pointer over the whole application for the view.
    void setTracksPointer(bool tracks);

    // The part (the element) of the view that holds the keyboard focus while the view has it.
    int focusedElement() const { return m_focusedElement; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void paintOverlayMark(QPainter& painter) const;

    View& m_view;
    int m_focusedElement = 0;
    bool m_tracksPointer = false;
    QRectF m_focusMark;
    QColor m_focusMarkColor;
};

} // namespace platform
