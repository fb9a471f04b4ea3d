// Small value types shared by the whole engine: vectors, colours, rectangles, 2D affine maps.
#pragma once

#include <algorithm>
#include <cmath>

namespace Engine {

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr bool operator==(const Vec2&) const = default;
  float Length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr bool operator==(const Vec3&) const = default;
  constexpr Vec2 xy() const { return {x, y}; }
  float Length() const { return std::sqrt(x * x + y * y + z * z); }
  // t is not clamped, so values outside 0..1 go past the ends.
  static constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
};

// The default is opaque white, which changes nothing when multiplied with another colour.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr bool operator==(const Color&) const = default;
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  // From 0xRRGGBB or 0xRRGGBBAA written as a hex text ("#ff8800", "ff8800cc"); false on bad text.
  static bool Parse(const char* text, Color& out);
  constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
  constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
};

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;  // x, y = the minimum corner
  // The minimum edges belong to the rect and the maximum edges do not. A point on the border
  // between two adjacent rects is thus in only one of them, and a rect of zero width or height
  // contains nothing.
  constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
  constexpr Rect Intersect(const Rect& o) const {
    float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    float x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
    // Rects that do not overlap give size 0, not a negative one: x ranges 0..10 and 20..30 yield x
    // = 20, w = 0.
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
  }
  constexpr bool operator==(const Rect&) const = default;
};

// 2D affine map: p' = (a*x + c*y + tx, b*x + d*y + ty).
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  // Scales, then rotates, then translates. With 90 degrees, s = (2, 1) and t = (5, 0), the point
  // (1, 0) becomes (2, 0), then (0, 2), then about (5, 2).
  static Affine TRS(Vec2 t, float rotationDegrees, Vec2 s) {
    float r = rotationDegrees * 3.14159265358979f / 180.f;
    float cs = std::cos(r), sn = std::sin(r);
    return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
  }
  Affine operator*(const Affine& o) const {  // this after o
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Affine Inverse() const {
    float det = a * d - b * c;
    // A map that flattens the plane, such as one with a zero scale, has no inverse; the identity
    // is returned instead of dividing by zero.
    if (det == 0) return {};
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The translation has to pass through the inverted linear part: for scale 2 and tx = 6, ia is
    // 0.5 and the new tx is -3, so 8 maps back to 1.
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
  }
};

// The upright box round a set of points.
inline Rect BoundsOf(const Vec2* points, int count) {
  // Starts from the first point, so count must be at least 1.
  float x0 = points[0].x, x1 = points[0].x, y0 = points[0].y, y1 = points[0].y;
  for (int i = 1; i < count; ++i) {
    x0 = std::min(x0, points[i].x);
    x1 = std::max(x1, points[i].x);
    y0 = std::min(y0, points[i].y);
    y1 = std::max(y1, points[i].y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

// The upright box round a rectangle after an affine map (turned rectangles grow).
inline Rect MappedBounds(const Affine& m, const Rect& r) {
  // After a turn any corner can be the outermost one, so all four are mapped: a 2 by 2 square
  // turned by 45 degrees gets a box about 2.83 wide.
  Vec2 c[4] = {m.Apply({r.x, r.y}), m.Apply({r.x, r.y + r.h}), m.Apply({r.x + r.w, r.y + r.h}),
               m.Apply({r.x + r.w, r.y})};
  return BoundsOf(c, 4);
}

inline float Clamp01(float v) { return std::clamp(v, 0.f, 1.f); }
// Extrapolates when t is outside 0..1: Lerp(0, 10, 1.5) is 15.
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace Engine
