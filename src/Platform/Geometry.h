#pragma once
// Plain geometry shared by every layer: points, sizes and rectangles in points, as doubles.
// A rectangle is (x, y, width, height); whether (x, y) is the top-left (AX space) or the
// bottom-left (AppKit space) corner is told by the name of the value that holds it.

#include <algorithm>

namespace platform {

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    constexpr double minX() const { return x; }
    constexpr double minY() const { return y; }
    constexpr double maxX() const { return x + width; }
    constexpr double maxY() const { return y + height; }
    constexpr double midX() const { return x + width / 2; }
    constexpr double midY() const { return y + height / 2; }
    constexpr Point origin() const { return {x, y}; }
    constexpr Size size() const { return {width, height}; }
    constexpr Point center() const { return {midX(), midY()}; }
    constexpr bool isEmpty() const { return width <= 0 || height <= 0; }

    // Maximum edges excluded: minX <= p.x < maxX and minY <= p.y < maxY.
    constexpr bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }

    // Shrinks the rectangle by dx on the left and right and by dy at the top and bottom (negative
    // values grow it).
    constexpr Rect insetBy(double dx, double dy) const { return {x + dx, y + dy, width - 2 * dx, height - 2 * dy}; }

    friend bool operator==(const Rect&, const Rect&) = default;
};

} // namespace platform
