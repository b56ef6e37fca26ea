/*
 * Plain value types for positions and sizes; a Rect combines a Point and a Size and works out its
 * edges and centre from them on request.
 */
#pragma once

// Geometry in points, in 32-bit floats, with the y axis growing downwards.

namespace platform {

struct Point {
    float x = 0.0f;
    float y = 0.0f;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    float width = 0.0f;
    float height = 0.0f;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float width, float height)
        : origin {x, y}
        , size {width, height}
    {
    }

    float minX() const { return origin.x; }
    float minY() const { return origin.y; }
    float width() const { return size.width; }
    float height() const { return size.height; }
    // Computed, not stored: Rect(10, 20, 100, 40) gives maxX 110 and maxY 60. A negative width is
    // not normalised, so maxX then lies left of minX.
    float maxX() const { return origin.x + size.width; }
    float maxY() const { return origin.y + size.height; }
    float midX() const { return origin.x + size.width / 2.0f; }
    float midY() const { return origin.y + size.height / 2.0f; }

    friend bool operator==(const Rect&, const Rect&) = default;
};

} // namespace platform
