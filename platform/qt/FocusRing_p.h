#pragma once

// The mark that shows where the keyboard focus is: a ring outside the focused control, shown only
// once the keyboard has been used (as browsers show :focus-visible), so that a window used with the
// pointer alone shows exactly its own picture.

#include "platform/core/FocusVisibility.h"

#include <QColor>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <optional>

class QKeyEvent;
class QPainter;

namespace platform {

// A widget that shows by itself where its keyboard focus is, as a list marks its focused row:
// the ring leaves it alone and tells it when the mark is to show or hide.
class MarksItsOwnFocus {
public:
    virtual ~MarksItsOwnFocus() = default;
    virtual void focusVisibilityChanged() = 0;
};

// A widget whose keyboard focus moves among elements inside it. The ring goes round the focused
// element; where the ring falls on the widget's own picture, the widget draws that part itself,
// just above its background, so that nothing it draws is covered.
class HasFocusedElement {
public:
    virtual ~HasFocusedElement() = default;
    // The focused element's frame, in the widget's coordinates.
    virtual std::optional<QRectF> focusedElementFrame() const = 0;
    // The ring's band (the rectangle whose outer `FocusRing::width` points are the ring), in the
    // widget's coordinates, and its colour; an invalid colour for none.
    virtual void setFocusMark(const QRectF& ring, const QColor& color) = 0;
};

// Paints the ring: the outer `FocusRing::width` points of `band`, in `color`, with hard edges so
// that every pixel of it is the one colour that stands out from what it lies on. `point` is a
// point's size in the painter's units: the zoom for a painter in pixels, 1 for one already scaled
// to points. Every ring of the window is drawn here: the control's, the graph element's, and the
// list's focused row's.
void paintFocusRing(QPainter& painter, const QRectF& band, const QColor& color, qreal point,
    Qt::PenJoinStyle corners = Qt::MiterJoin);

class FocusRing : public QWidget {
public:
    static constexpr qreal width = 2.0; // points
    static constexpr qreal gap = 2.0; // between the control and the ring

    // Watches the keyboard focus within `screen`, the top-level widget.
    explicit FocusRing(QWidget* screen);
    ~FocusRing() override;

    // Whether the keyboard has been used since the pointer was last pressed.
    bool isFocusVisible() const { return m_visibility.isVisible(); }
    void setFocusVisible(bool visible);

    // Places the ring anew: the focused element or the focused control moved.
    void refresh();

    // Input in the screen's window (its pop-ups aside): a key other than a modifier alone shows
    // the ring, a pointer press hides it.
    void keyPressed(const QKeyEvent& event);
    void pointerPressed();

    // Where the ring is and in which colour, in the screen's coordinates; none while hidden.
    std::optional<QRect> ringOnScreen() const;
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void focusVisibilityChanged();
    void follow(QWidget* target);
    void clearMarkOf(QWidget* widget);

    QWidget* m_screen;
    QPointer<QWidget> m_target;
    QColor m_color;
    FocusVisibility m_visibility;
};

} // namespace platform
