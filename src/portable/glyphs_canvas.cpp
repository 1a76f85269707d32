/*
 * Implements the canvas declared alongside it. Every drawing call converts grid units to device
 * pixels, snaps straight edges to whole pixels, and builds Shapes from them. A Shape is a bounds
 * box plus an inside test, and Union, Minus and Intersect compose those tests lazily. Fill samples
 * each pixel's test 8 x 8 times and hands the covered count to Paint, which blends into the
 * premultiplied image. Outlined figures fill first and then paint the stroke band over it, so the
 * fill's order before the stroke matters. Polygon shapes keep per-row state, which relies on Fill
 * asking along rows.
 */
#include "portable/glyphs_canvas.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>
#include <numbers>

namespace quilbo::glyphs {
namespace {

// Coverage counts therefore run from 0 to 64 per pixel.
constexpr int kSamplesPerAxis = 8;
constexpr int kSamples = kSamplesPerAxis * kSamplesPerAxis;

// A negative `by` shrinks the box, which is how the stroked figures get their inner outline.
Box Grow(Box b, double by) { return {b.left - by, b.top - by, b.right + by, b.bottom + by}; }

// The smallest box holding both.
Box Join(Box a, Box b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

// Division by 255, rounded to nearest: 128 * 255 gives (32640 + 127) / 255 = 128, and 255 * 255
// gives 255.
uint32_t Div255(uint32_t value) { return (value + 127) / 255; }

// Moves every edge of a simple polygon outwards by `distance` (inwards when
// negative) and joins the moved edges where their lines cross.
std::vector<Point> OffsetPolygon(const std::vector<Point>& p, double distance) {
  // The shoelace sum: twice the signed area, whose sign tells the winding.
  const size_t n = p.size();
  double area = 0;
  for (size_t i = 0; i < n; ++i) {
    const Point& a = p[i];
    const Point& b = p[(i + 1) % n];
    area += a.x * b.y - b.x * a.y;
  }
  // With y pointing down, a positive area means the points run clockwise on screen.
  const double outward = area > 0 ? distance : -distance;
  // The normal (dy, -dx) scaled by `outward` points away from the inside for either winding. For
  // example, on a clockwise polygon a rightward top edge moves up by `distance`.
  auto shifted = [&](size_t i) {  // edge i, from p[i] to p[i + 1], moved along its normal
    const Point& a = p[i];
    const Point& b = p[(i + 1) % n];
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    const double nx = (b.y - a.y) / length * outward, ny = -(b.x - a.x) / length * outward;
    return std::pair{Point{a.x + nx, a.y + ny}, Point{b.x + nx, b.y + ny}};
  };
  std::vector<Point> out;
  for (size_t i = 0; i < n; ++i) {
    // Each output corner is where the shifted previous edge meets the shifted current edge. A
    // right-angle corner pushed out by 1 lands 1 along each axis, a mitre about 1.41 from the old
    // corner.
    const auto [a1, a2] = shifted((i + n - 1) % n);
    const auto [b1, b2] = shifted(i);
    const double dax = a2.x - a1.x, day = a2.y - a1.y, dbx = b2.x - b1.x, dby = b2.y - b1.y;
    const double cross = dax * dby - day * dbx;
    if (std::abs(cross) < 1e-9) {  // straight on: the shifted point itself
      out.push_back(b1);
      continue;
    }
    // The parameter along the shifted previous edge at which the two edge lines cross.
    const double t = ((b1.x - a1.x) * dby - (b1.y - a1.y) * dbx) / cross;
    out.push_back({a1.x + dax * t, a1.y + day * t});
  }
  return out;
}

}  // namespace

// The bounds must hold both regions, since a point inside either counts.
Shape Union(Shape a, Shape b) {
  Box bounds = Join(a.bounds, b.bounds);
  return {bounds, [a = std::move(a.inside), b = std::move(b.inside)](double x, double y) {
            return a(x, y) || b(x, y);
          }};
}

// The result never leaves `a`, so `a`'s bounds are enough.
Shape Minus(Shape a, Shape b) {
  Box bounds = a.bounds;
  return {bounds, [a = std::move(a.inside), b = std::move(b.inside)](double x, double y) {
            return a(x, y) && !b(x, y);
          }};
}

// The overlap of the two boxes. When they don't overlap it is inverted, and Fill then paints
// nothing.
Shape Intersect(Shape a, Shape b) {
  Box bounds{std::max(a.bounds.left, b.bounds.left), std::max(a.bounds.top, b.bounds.top),
             std::min(a.bounds.right, b.bounds.right), std::min(a.bounds.bottom, b.bounds.bottom)};
  return {bounds, [a = std::move(a.inside), b = std::move(b.inside)](double x, double y) {
            return a(x, y) && b(x, y);
          }};
}

// For example, 24 px on the default 16-unit grid gives a scale of 1.5. The image starts fully
// transparent.
Canvas::Canvas(int size, double gridUnits)
    : size_(size),
      scale_(size / gridUnits),
      image_{size, size, std::vector<uint32_t>(static_cast<size_t>(size) * size, 0)} {}

// For example, 1 unit at scale 1.5 rounds to 2 px, and 0.2 units at scale 1 rounds to 0 and is
// raised to 1.
double Canvas::StrokePixels(double units) const {
  return std::max(1.0, std::round(units * scale_));
}

// Centre minus half the width, rounded. For example, 4 units at scale 1.5 with a 2 px stroke gives
// 6 - 1 = 5, so the stroke covers pixels 5 and 6.
double Canvas::SnapStrokeStart(double units, double pixels) const {
  return std::round(units * scale_ - pixels / 2);
}

// The outer edges of a snapped stroke on each side, so the whole stroke lies inside the returned
// box.
Box Canvas::SnapOutline(Box box, double pixels) const {
  return {SnapStrokeStart(box.left, pixels), SnapStrokeStart(box.top, pixels),
          SnapStrokeStart(box.right, pixels) + pixels,
          SnapStrokeStart(box.bottom, pixels) + pixels};
}

// The colour's alpha is scaled by the covered fraction first. With alpha 255 and 32 of 64 samples:
// 255 * 255 * 32 / 64 = 32512, and Div255 gives 128.
void Canvas::Paint(int x, int y, Argb colour, int samples) {
  // Integer arithmetic keeps every colour channel at or below alpha.
  const uint32_t alpha = Div255((colour >> 24) * 255 * samples / kSamples);
  if (alpha == 0) return;
  uint32_t& pixel = image_.pixels[static_cast<size_t>(y) * size_ + x];
  uint32_t out = 0;
  // One pass per byte: blue, green, red, then alpha. Each channel is source-over: the
  // premultiplied source plus what lies below, reduced by (255 - alpha) / 255.
  for (int shift = 0; shift <= 24; shift += 8) {
    const uint32_t source = shift == 24 ? alpha : Div255(((colour >> shift) & 0xFF) * alpha);
    const uint32_t below = (pixel >> shift) & 0xFF;
    out |= (source + Div255(below * (255 - alpha))) << shift;
  }
  pixel = out;
}

void Canvas::Fill(const Shape& shape, Argb colour) {
  // kNone is 0. A colour with zero alpha but other bits set gets past this and is stopped per
  // pixel in Paint.
  if (colour == kNone) return;
  // The shape's bounds, widened to whole pixels and clipped to the image. An empty vertical range
  // just leaves the row loop unrun.
  const int x0 = std::max(0, static_cast<int>(std::floor(shape.bounds.left)));
  const int y0 = std::max(0, static_cast<int>(std::floor(shape.bounds.top)));
  const int x1 = std::min(size_, static_cast<int>(std::ceil(shape.bounds.right)));
  const int y1 = std::min(size_, static_cast<int>(std::ceil(shape.bounds.bottom)));
  if (x1 <= x0) return;
  // Sample rows run across the whole span, so a shape sees one y for a long
  // stretch of calls (polygons keep their crossings of that row).
  std::vector<int> samples(static_cast<size_t>(x1 - x0));
  for (int y = y0; y < y1; ++y) {
    std::fill(samples.begin(), samples.end(), 0);
    for (int j = 0; j < kSamplesPerAxis; ++j) {
      // Samples sit at the centres of an 8 x 8 grid of sub-cells, never on pixel edges. Shapes
      // whose edges are whole pixels are therefore covered wholly or not at all.
      const double sampleY = y + (j + 0.5) / kSamplesPerAxis;
      for (int x = x0; x < x1; ++x)
        for (int i = 0; i < kSamplesPerAxis; ++i)
          samples[static_cast<size_t>(x - x0)] += shape.inside(x + (i + 0.5) / kSamplesPerAxis, sampleY);
    }
    for (int x = x0; x < x1; ++x) {
      int covered = samples[static_cast<size_t>(x - x0)];
      // Half coverage or more becomes full: 32 of 64 paints solid, 31 paints nothing.
      if (aliased_) covered = 2 * covered >= kSamples ? kSamples : 0;
      if (covered) Paint(x, y, colour, covered);
    }
  }
}

Shape Canvas::RectShape(Box d) const {
  // Half-open on the right and bottom, so two rectangles sharing an edge never both claim a
  // sample.
  return {d, [d](double x, double y) {
            return x >= d.left && x < d.right && y >= d.top && y < d.bottom;
          }};
}

Shape Canvas::EllipseShape(Point c, double rx, double ry) const {
  return {{c.x - rx, c.y - ry, c.x + rx, c.y + ry}, [c, rx, ry](double x, double y) {
            // A non-positive radius is an empty region. This happens for a stroke's inner ellipse
            // when the stroke is wider than the diameter, leaving the whole disc.
            if (rx <= 0 || ry <= 0) return false;
            const double dx = (x - c.x) / rx, dy = (y - c.y) / ry;
            return dx * dx + dy * dy <= 1;
          }};
}

// `half` is half the stroke in device pixels. Square and Round caps reach `half` past each end, so
// the bounds grow by that too.
Shape Canvas::SegmentShape(Point a, Point b, double half, Cap cap) const {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length = std::hypot(dx, dy);
  const double extend = cap == Cap::Butt ? 0 : half;
  Box bounds = Grow(Join({a.x, a.y, a.x, a.y}, {b.x, b.y, b.x, b.y}), half + extend);
  return {bounds, [=](double x, double y) {
            // A zero-length segment is a disc of radius `half`, whatever the cap.
            if (length == 0) return std::hypot(x - a.x, y - a.y) <= half;
            const double ux = dx / length, uy = dy / length;
            const double along = (x - a.x) * ux + (y - a.y) * uy;
            const double across = std::abs((x - a.x) * uy - (y - a.y) * ux);
            // Round caps: within `half` of the nearest point on the segment.
            if (cap == Cap::Round) {
              const double t = std::clamp(along, 0.0, length);
              return std::hypot(x - (a.x + ux * t), y - (a.y + uy * t)) <= half;
            }
            // Butt and Square: a band `half` either side of the line, from `-extend` to `length +
            // extend` along it.
            return across <= half && along >= -extend && along <= length + extend;
          }};
}

// `p` must hold at least one point, since the bounds start from p[0].
Shape Canvas::PolygonShape(std::vector<Point> p) const {
  Box bounds{p[0].x, p[0].y, p[0].x, p[0].y};
  for (const Point& q : p) bounds = Join(bounds, {q.x, q.y, q.x, q.y});
  // Even-odd rule: a point is inside when an odd number of the edges crossing
  // its row cross it to its right. The crossings of the last row asked for are
  // kept, since a fill asks along rows.
  return {bounds, [p = std::move(p), row = std::numeric_limits<double>::quiet_NaN(),
                   crossings = std::vector<double>()](double x, double y) mutable {
            // `row` starts as NaN, which never equals `y`, so the first call always computes
            // crossings. Fill then reuses them for every x of one sample row.
            if (y != row) {
              row = y;
              crossings.clear();
              // An edge counts only when exactly one end lies below the row. A vertex shared by
              // two edges on the same side is therefore not counted twice.
              for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
                if ((p[i].y > y) != (p[j].y > y))
                  crossings.push_back((p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x);
            }
            bool inside = false;
            for (double crossing : crossings)
              if (x < crossing) inside = !inside;
            return inside;
          }};
}

void Canvas::FillRect(Box box, Argb fill) {
  // Edges scale and round to whole pixels. For example, 2 to 5 units at scale 1.5 gives pixels 3
  // to 8.
  Fill(RectShape({std::round(box.left * scale_), std::round(box.top * scale_),
                  std::round(box.right * scale_), std::round(box.bottom * scale_)}),
       fill);
}

// For example, box 2..14 at scale 1 with width 1 gives an outline of 2..15 and an inner box of
// 3..14, so the stroke is the one-pixel ring between them.
void Canvas::Rect(Box box, Argb fill, Argb stroke, double width) {
  const double pixels = StrokePixels(width);
  const Box outer = SnapOutline(box, pixels);
  if (stroke == kNone) {
    Fill(RectShape(outer), fill);
    return;
  }
  const Box inner = Grow(outer, -pixels);
  Fill(RectShape(inner), fill);
  Fill(Minus(RectShape(outer), RectShape(inner)), stroke);
}

void Canvas::RoundRect(Box box, double radius, Argb fill, Argb stroke, double width) {
  const double pixels = StrokePixels(width);
  const Box outer = SnapOutline(box, pixels);
  // Inside the box and within `r` of the box shrunk by `r`, which rounds each corner with radius
  // `r`.
  auto rounded = [](Box d, double r) {
    return Shape{d, [d, r](double x, double y) {
                   if (x < d.left || x >= d.right || y < d.top || y >= d.bottom) return false;
                   const double cx = std::clamp(x, d.left + r, d.right - r);
                   const double cy = std::clamp(y, d.top + r, d.bottom - r);
                   return std::hypot(x - cx, y - cy) <= r;
                 }};
  };
  // With a stroke, the outer radius grows by half the stroke so the stroke's centre line keeps the
  // asked radius. The inner edge is `pixels` smaller, never below 0.
  const double r = radius * scale_ + (stroke == kNone ? 0 : pixels / 2);
  if (stroke == kNone) {
    Fill(rounded(outer, r), fill);
    return;
  }
  const Box inner = Grow(outer, -pixels);
  Fill(rounded(outer, r), fill);  // under the whole stroke
  Fill(Minus(rounded(outer, r), rounded(inner, std::max(0.0, r - pixels))), stroke);
}

void Canvas::Line(Point from, Point to, double width, Argb colour, Cap cap) {
  const double pixels = StrokePixels(width);
  // Axis-aligned lines become a snapped rectangle. Any non-butt cap lengthens each end by half the
  // stroke here, so a round cap comes out square.
  if (from.x == to.x || from.y == to.y) {
    const bool vertical = from.x == to.x;
    double a = (vertical ? std::min(from.y, to.y) : std::min(from.x, to.x)) * scale_;
    double b = (vertical ? std::max(from.y, to.y) : std::max(from.x, to.x)) * scale_;
    if (cap != Cap::Butt) a -= pixels / 2, b += pixels / 2;
    a = std::round(a), b = std::round(b);
    const double start = SnapStrokeStart(vertical ? from.x : from.y, pixels);
    Fill(RectShape(vertical ? Box{start, a, start + pixels, b} : Box{a, start, b, start + pixels}),
         colour);
    return;
  }
  // Other lines are an anti-aliased segment in device pixels.
  Fill(SegmentShape(ToDevice(from), ToDevice(to), pixels / 2, cap), colour);
}

// At least two points are needed. The segments are united and filled once, so where round caps
// overlap at a joint a translucent colour is not laid down twice.
void Canvas::Polyline(std::initializer_list<Point> points, double width, Argb colour, Cap cap) {
  const double half = StrokePixels(width) / 2;
  const Point* p = points.begin();
  Shape shape = SegmentShape(ToDevice(p[0]), ToDevice(p[1]), half, cap);
  for (size_t i = 2; i < points.size(); ++i)
    shape = Union(std::move(shape), SegmentShape(ToDevice(p[i - 1]), ToDevice(p[i]), half, cap));
  Fill(shape, colour);
}

void Canvas::Polygon(std::vector<Point> points, Argb fill, Argb stroke, double width) {
  const double pixels = StrokePixels(width), half = pixels / 2;
  std::vector<Point> device;
  for (const Point& p : points) {
    // An outlined polygon's corners sit on stroke centres, so its straight edges stay crisp.
    device.push_back(stroke == kNone ? ToDevice(p)
                                     : Point{SnapStrokeStart(p.x, pixels) + half,
                                             SnapStrokeStart(p.y, pixels) + half});
  }
  // Without a stroke the corners stay at their exact device positions.
  if (stroke == kNone) {
    Fill(PolygonShape(device), fill);
    return;
  }
  // Mitred corners: the band between the outline pushed out and pulled in by
  // half a stroke. The fill reaches under the whole band, so the band's
  // blended inner edge mixes with the fill, not with what lies below.
  Shape outer = PolygonShape(OffsetPolygon(device, half));
  Fill(outer, fill);
  Fill(Minus(std::move(outer), PolygonShape(OffsetPolygon(device, -half))), stroke);
}

// The stroke is centred on the radius: half a stroke outside it and half inside.
void Canvas::Ellipse(Point centre, double rx, double ry, Argb fill, Argb stroke, double width) {
  const Point c = ToDevice(centre);
  const double pixels = StrokePixels(width);
  rx *= scale_, ry *= scale_;
  if (stroke == kNone) {
    Fill(EllipseShape(c, rx, ry), fill);
    return;
  }
  Fill(EllipseShape(c, rx + pixels / 2, ry + pixels / 2), fill);  // under the whole stroke
  Fill(Minus(EllipseShape(c, rx + pixels / 2, ry + pixels / 2),
             EllipseShape(c, rx - pixels / 2, ry - pixels / 2)),
       stroke);
}

void Canvas::Arc(Point centre, double radius, double start, double sweep, double width,
                 Argb colour) {
  const Point c = ToDevice(centre);
  const double pixels = StrokePixels(width), r = radius * scale_;
  Shape ring = Minus(EllipseShape(c, r + pixels / 2, r + pixels / 2),
                     EllipseShape(c, r - pixels / 2, r - pixels / 2));
  // The angle from the positive x axis runs clockwise on screen because y points down. It is
  // shifted by `start` and brought into 0..360 by adding 720 first, which is enough for a start of
  // up to 540. For example, with start 90 a point straight above gives -90 - 90 + 720 = 540, which
  // becomes 180 and lies within a sweep of 180.
  Shape sector{ring.bounds, [c, start, sweep](double x, double y) {
                 double angle = std::atan2(y - c.y, x - c.x) * 180 / std::numbers::pi - start;
                 angle = std::fmod(angle + 720, 360);
                 return angle <= sweep;
               }};
  // The sector alone has no real bounds, so the ring's bounds limit the fill.
  Fill(Intersect(std::move(ring), std::move(sector)), colour);
}

}  // namespace quilbo::glyphs
