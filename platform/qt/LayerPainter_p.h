#pragma once

// Paints a view's layers with QPainter. Only the Qt backend includes this.

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRegion>
#include <QSize>

#include <functional>
#include <vector>

class QPainter;

namespace platform {

class View;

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

} // namespace platform
