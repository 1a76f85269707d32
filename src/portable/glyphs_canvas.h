#pragma once
// The small anti-aliasing canvas the glyphs are drawn on. Drawings are given
// in grid units (16 units across by default, so one unit is one pixel at
// 16 px) and scaled to the device size; straight strokes and rectangle edges
// snap to whole device pixels so small images stay crisp, while curves and
// diagonals get coverage anti-aliasing (8 x 8 samples per pixel).
#include <functional>
#include <initializer_list>
#include <vector>

#include "portable/glyphs.h"

namespace quilbo::glyphs {

using Argb = uint32_t;  // straight alpha, 0xAARRGGBB; 0 paints nothing
inline constexpr Argb kNone = 0;

struct Point {
  double x = 0, y = 0;
};
struct Box {
  double left = 0, top = 0, right = 0, bottom = 0;
};

// A region in device pixels: its bounds and a test whether a point lies inside.
struct Shape {
  Box bounds;
  std::function<bool(double x, double y)> inside;
};
Shape Union(Shape a, Shape b);
Shape Minus(Shape a, Shape b);
Shape Intersect(Shape a, Shape b);

enum class Cap { Butt, Round, Square };

class Canvas {
 public:
  explicit Canvas(int size, double gridUnits = 16);

  int Size() const { return size_; }
  double Scale() const { return scale_; }
  // A stroke of `units` grid units in whole device pixels, at least one.
  double StrokePixels(double units) const;
  double ToDevice(double units) const { return units * scale_; }

  void Fill(const Shape& shape, Argb colour);
  // Pixels then are either covered or not (half coverage or more counts),
  // the look of a classic cursor that must stay sharp on any background.
  void SetAliased(bool aliased) { aliased_ = aliased; }

  // Rectangles: `box` is the stroke's centre line; the fill covers the inside
  // of the snapped outline and the stroke is drawn over it.
  void Rect(Box box, Argb fill, Argb stroke = kNone, double width = 1);
  // A filled rectangle whose edges snap to the pixel grid, no outline.
  void FillRect(Box box, Argb fill);
  void RoundRect(Box box, double radius, Argb fill, Argb stroke = kNone, double width = 1);
  // Horizontal and vertical lines snap; others are anti-aliased.
  void Line(Point from, Point to, double width, Argb colour, Cap cap = Cap::Butt);
  void Polyline(std::initializer_list<Point> points, double width, Argb colour,
                Cap cap = Cap::Round);
  void Polygon(std::vector<Point> points, Argb fill, Argb stroke = kNone, double width = 1);
  void Ellipse(Point centre, double radiusX, double radiusY, Argb fill, Argb stroke = kNone,
               double width = 1);
  void Circle(Point centre, double radius, Argb fill, Argb stroke = kNone, double width = 1) {
    Ellipse(centre, radius, radius, fill, stroke, width);
  }
  // An arc stroke; angles in degrees, clockwise from the positive x axis.
  void Arc(Point centre, double radius, double startDegrees, double sweepDegrees, double width,
           Argb colour);

  // Device-space shapes, for glyphs that combine regions.
  Shape RectShape(Box device) const;
  Shape EllipseShape(Point centre, double radiusX, double radiusY) const;
  Shape SegmentShape(Point from, Point to, double halfWidth, Cap cap) const;
  Shape PolygonShape(std::vector<Point> device) const;
  Point ToDevice(Point units) const { return {units.x * scale_, units.y * scale_}; }

  // Left (or top) device edge of a straight stroke of `pixels` centred on `units`.
  double SnapStrokeStart(double units, double pixels) const;

  Image Take() { return std::move(image_); }

 private:
  Box SnapOutline(Box box, double pixels) const;
  void Paint(int x, int y, Argb colour, int samples);

  int size_;
  double scale_;
  bool aliased_ = false;
  Image image_;
};

}  // namespace quilbo::glyphs
