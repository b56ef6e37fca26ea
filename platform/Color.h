#pragma once

namespace platform {

// An RGBA colour with components from 0 to 1.
struct Color {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float alpha = 0.0f;

    static Color clearColor() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    static Color blackColor() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static Color grayColor() { return {0.5f, 0.5f, 0.5f, 1.0f}; }
    static Color whiteColor() { return {1.0f, 1.0f, 1.0f, 1.0f}; }

    bool isClear() const { return alpha <= 0.0f; }

    // Makes this colour the fill and stroke colour of the drawing pass under way, if any.
    void set() const;

    friend bool operator==(const Color&, const Color&) = default;
};

} // namespace platform
