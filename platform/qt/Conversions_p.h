#pragma once

// Between the platform's geometry and colours and Qt's. Only the Qt backend includes this.

#include "platform/Color.h"
#include "platform/Geometry.h"

#include <QColor>
#include <QRect>
#include <QRectF>

namespace platform {

inline QRectF toQRectF(const Rect& r) { return QRectF(r.minX(), r.minY(), r.width(), r.height()); }

inline Rect fromQRect(const QRect& r)
{
    return {static_cast<float>(r.x()), static_cast<float>(r.y()), static_cast<float>(r.width()),
        static_cast<float>(r.height())};
}

inline QColor toQColor(const Color& c) { return QColor::fromRgbF(c.red, c.green, c.blue, c.alpha); }

inline Color fromQColor(const QColor& c)
{
    return {static_cast<float>(c.redF()), static_cast<float>(c.greenF()), static_cast<float>(c.blueF()),
        static_cast<float>(c.alphaF())};
}

} // namespace platform
