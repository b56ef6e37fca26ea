#pragma once

// The widget of a plain view. Only the Qt backend and its tests include this.

#include "platform/qt/BackedWidget_p.h"
#include "platform/qt/FocusRing_p.h"
#include "platform/qt/WindowInput_p.h"

#include <QColor>
#include <QRectF>
#include <QWidget>

#include <optional>

namespace platform {

class View;

// The widget of a plain view: paints the layer tree. A view with focusable parts (a container,
// whose parts are where its elements lie) that takes the keyboard focus (its focus policy says
// so) moves it among them with the arrow keys, and never makes the elements to do so.
class ViewWidget : public QWidget, public BackedWidget, public HasFocusedElement, public FollowsPointer {
public:
    explicit ViewWidget(View& view);

    std::optional<QRectF> focusedElementFrame() const override;
    void setFocusMark(const QRectF& ring, const QColor& color) override;

    // Follows the pointer over the whole window for the view, and a click within the view's
    // bounds focuses it wherever Qt gives the click.
    void setTracksPointer(bool tracks);
    bool followsPointer() const override { return m_tracksPointer; }
    void pointerMovedInWindow(std::optional<QPointF> global) override;
    void pointerPressedInWindow(QPointF global) override;

    // The part (the element) of the view that holds the keyboard focus while the view has it.
    int focusedElement() const { return m_focusedElement; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void paintOverlayMark(QPainter& painter) const;
    // `global` in the view's points.
    QPointF inView(QPointF global) const;

    View& m_view;
    int m_focusedElement = 0;
    bool m_tracksPointer = false;
    QRectF m_focusMark;
    QColor m_focusMarkColor;
};

} // namespace platform
