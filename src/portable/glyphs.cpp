/*
 * Draws the program's toolbar glyphs and its two cursors into images. Each glyph is a function on
 * a Canvas, found through its row in kDrawings, and DrawGlyph runs it at the asked size.
 * DrawGlyphStrips places several glyphs side by side in a normal strip and a greyed, fainter
 * strip, after StraightAlpha turns the premultiplied pixels into straight alpha. The finder, focus
 * and gear glyphs and both cursors work partly in device pixels, so their strokes and hot spots
 * land on exact pixels. Each cursor fills a widened white shape first and then the same shape in
 * black over it.
 */
#include "portable/glyphs.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "portable/glyphs_canvas.h"

// Every drawing below is on a 16-unit grid inside [1, 15], so one unit is one
// pixel at 16 px and the outermost pixel ring stays empty at every size.
// Outlines are one unit wide. Colours are flat, Windows-like tones.
namespace quilbo {
namespace {

using glyphs::Argb;
using glyphs::Box;
using glyphs::Canvas;
using glyphs::Cap;
using glyphs::kNone;
using glyphs::Point;

constexpr Argb kInk = 0xFF3B3F45;
constexpr Argb kGrey = 0xFF8A9099;
constexpr Argb kLightGrey = 0xFFD9DDE2;
constexpr Argb kWhite = 0xFFFFFFFF;
constexpr Argb kBlue = 0xFF2170D0;
constexpr Argb kBlueDark = 0xFF17508F;
constexpr Argb kBlueLight = 0xFFB4D4F7;
constexpr Argb kGreen = 0xFF2E9E48;
constexpr Argb kRed = 0xFFD83B30;
constexpr Argb kRedDark = 0xFF98281F;
constexpr Argb kYellow = 0xFFF2BE2E;
constexpr Argb kTan = 0xFFCF9F62;
constexpr Argb kTanDark = 0xFF8A6232;
constexpr Argb kScreen = 0xFF23303F;

// 0 degrees points along +x and 90 along +y: Polar({8, 8}, 5, 90) is {8, 13}.
Point Polar(Point centre, double radius, double degrees) {
  const double a = degrees * std::numbers::pi / 180;
  return {centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)};
}

// A window frame with a title bar: the shape most glyphs of this program start from.
void WindowFrame(Canvas& c, Box frame, double titleHeight, Argb title, Argb frameColour = kInk) {
  // The title bar is inset half a unit from the outline's centre line on three sides, so it fills
  // inside the stroke and is titleHeight tall.
  c.Rect(frame, kWhite, frameColour);
  c.FillRect({frame.left + 0.5, frame.top + 0.5, frame.right - 0.5, frame.top + 0.5 + titleHeight},
             title);
}

// A clockwise arc ending in an arrowhead that points along the turn.
void ArrowArc(Canvas& c, Point centre, double radius, double start, double sweep, Argb colour) {
  c.Arc(centre, radius, start, sweep, 1.5, colour);
  const double end = start + sweep;
  const Point base = Polar(centre, radius, end);
  const double a = end * std::numbers::pi / 180;
  // At the arc's end, `along` is the tangent toward growing angles and `out` points away from the
  // centre. The head straddles the arc, 2.3 outward and 2.7 inward, and its tip lies 2.8 along the
  // turn.
  const Point along{-std::sin(a), std::cos(a)};
  const Point out{std::cos(a), std::sin(a)};
  c.Polygon({{base.x + out.x * 2.3, base.y + out.y * 2.3},
             {base.x - out.x * 2.7, base.y - out.y * 2.7},
             {base.x + along.x * 2.8, base.y + along.y * 2.8}},
            colour);
}

void DrawSave(Canvas& c) {
  c.Polygon({{1.5, 1.5}, {12, 1.5}, {14.5, 4}, {14.5, 14.5}, {1.5, 14.5}}, kBlue, kBlueDark);
  c.FillRect({4, 2, 11, 6}, kLightGrey);
  c.FillRect({8, 3, 10, 5}, kBlueDark);
  c.Rect({3.5, 8.5, 12.5, 14.5}, kWhite, kBlueDark);
  c.Line({5, 10.5}, {11, 10.5}, 1, kGrey);
  c.Line({5, 12.5}, {11, 12.5}, 1, kGrey);
}

void DrawCopyToClipboard(Canvas& c) {
  c.RoundRect({2.5, 2.5, 13.5, 14.5}, 1, kTan, kTanDark);
  c.Rect({4.5, 5.5, 11.5, 13.5}, kWhite, kLightGrey);
  c.Line({6, 7.5}, {10, 7.5}, 1, kBlue);
  c.Line({6, 9.5}, {10, 9.5}, 1, kBlue);
  c.Line({6, 11.5}, {9, 11.5}, 1, kBlue);
  c.RoundRect({5.5, 1.5, 10.5, 4.5}, 0.5, kLightGrey, kInk);
}

void DrawSearch(Canvas& c) {
  // The handle is drawn first so the lens covers its inner end.
  c.Line({10.5, 10.5}, {13, 13}, 2.5, kInk, Cap::Round);
  c.Circle({6.5, 6.5}, 4.5, kBlueLight, kInk, 1.5);
}

void DrawRefresh(Canvas& c) {
  // Two 125-degree arcs half a turn apart (190 to 315, and 10 to 135) leave two 55-degree gaps,
  // each opened by an arrowhead.
  ArrowArc(c, {8, 8}, 5, 190, 125, kGreen);
  ArrowArc(c, {8, 8}, 5, 10, 125, kGreen);
}

void DrawScreenshot(Canvas& c) {
  c.RoundRect({5.5, 2.5, 10.5, 5}, 0.5, kGrey, kInk);
  c.RoundRect({1.5, 4.5, 14.5, 13.5}, 1.5, kGrey, kInk);
  c.Circle({8, 9}, 3.5, kBlue, kWhite);
  c.Circle({8.8, 8.2}, 1, kBlueLight);
  c.FillRect({11.5, 6, 13, 7}, kYellow);
}

void DrawTopMost(Canvas& c) {
  c.Line({7.5, 9.5}, {7.5, 14.5}, 1, kInk);
  c.Polygon({{4.5, 1.5},
             {10.5, 1.5},
             {10.5, 2.5},
             {9.5, 3.5},
             {9.5, 7.5},
             {11.5, 9.5},
             {3.5, 9.5},
             {5.5, 7.5},
             {5.5, 3.5},
             {4.5, 2.5}},
            kRed, kRedDark);
}

void DrawGenerateCode(Canvas& c) {
  c.Polyline({{6, 4.5}, {2.5, 8}, {6, 11.5}}, 1.5, kBlue);
  c.Polyline({{10, 4.5}, {13.5, 8}, {10, 11.5}}, 1.5, kBlue);
  c.Line({9.5, 3}, {6.5, 13}, 1, kInk, Cap::Round);
}

void DrawObjectInspector(Canvas& c) {
  WindowFrame(c, {1.5, 1.5, 14.5, 14.5}, 3, kBlue);
  c.Line({7.5, 5}, {7.5, 14}, 1, kLightGrey);
  c.Line({2, 8.5}, {14, 8.5}, 1, kLightGrey);
  c.Line({2, 11.5}, {14, 11.5}, 1, kLightGrey);
  for (double y : {6.5, 9.5, 12.5}) {
    c.Line({3, y}, {6, y}, 1, kGrey);
    c.Line({9, y}, {13, y}, 1, kBlue);
  }
}

// The finder: drawn in device pixels around a centre that sits on the
// cross-hair's snapped stroke, so the circle and both lines share one centre.
void DrawPickWindow(Canvas& c) {
  // StrokePixels gives a one-unit stroke's device width and SnapStrokeStart its snapped edge at
  // unit 8, so centre is that stroke's middle. Gap and reach are rounded to whole pixels.
  const double w = c.StrokePixels(1), s = c.Scale();
  const double centre = c.SnapStrokeStart(8, w) + w / 2;
  const double gap = std::round(2 * s), reach = std::round(6 * s);
  // sign -1 builds the left and upper arms, and +1 the right and lower ones; min and max keep each
  // rectangle's edges in order.
  for (double sign : {-1.0, 1.0}) {
    const double a = centre + sign * gap, b = centre + sign * reach;
    const double from = std::min(a, b), to = std::max(a, b);
    c.Fill(c.RectShape({from, centre - w / 2, to, centre + w / 2}), kInk);
    c.Fill(c.RectShape({centre - w / 2, from, centre + w / 2, to}), kInk);
  }
  const double r = 5 * s;
  // The ring is the circle grown by half a stroke minus the circle shrunk by half a stroke, so it
  // is one stroke wide around the same centre.
  c.Fill(glyphs::Minus(c.EllipseShape({centre, centre}, r + w / 2, r + w / 2),
                       c.EllipseShape({centre, centre}, r - w / 2, r - w / 2)),
         kBlue);
  // The red dot's radius is never less than three quarters of a stroke.
  c.Fill(
      c.EllipseShape({centre, centre}, std::max(0.75 * s, w * 0.75), std::max(0.75 * s, w * 0.75)),
      kRed);
}

void DrawForegroundWindow(Canvas& c) {
  c.Rect({1.5, 1.5, 10.5, 9.5}, kLightGrey, kGrey);
  c.FillRect({2, 2, 10, 4}, kGrey);
  WindowFrame(c, {5.5, 5.5, 14.5, 14.5}, 2.5, kBlue);
}

void DrawFollowFocus(Canvas& c) {
  c.Rect({1.5, 3.5, 14.5, 12.5}, kWhite, kInk);
  // A dotted focus rectangle, as Windows draws one around the focused control.
  const double w = c.StrokePixels(1);
  // Each edge is snapped like a stroke and the right and bottom ones are widened by w, so the box
  // covers whole stroke pixels and inner lies exactly one stroke inside it.
  const Box outer{c.SnapStrokeStart(3.5, w), c.SnapStrokeStart(5.5, w),
                  c.SnapStrokeStart(12.5, w) + w, c.SnapStrokeStart(10.5, w) + w};
  const Box inner{outer.left + w, outer.top + w, outer.right - w, outer.bottom - w};
  // Dots alternate along each edge from both ends, so all four corners carry one.
  const int columns = static_cast<int>((outer.right - outer.left) / w);
  // rows, like columns above, counts the stroke-sized cells across the box.
  const int rows = static_cast<int>((outer.bottom - outer.top) / w);
  glyphs::Shape dots{outer, [outer, inner, w, columns, rows](double x, double y) {
                       const int i = static_cast<int>(std::floor((x - outer.left) / w));
                       const int j = static_cast<int>(std::floor((y - outer.top) / w));
                       const bool onSide = y >= inner.top && y < inner.bottom;
                       // Cells on the left and right sides alternate by row, the others by column,
                       // counted from the nearer end. With 10 columns, min(i, 9 - i) runs
                       // 0,1,2,3,4,4,3,2,1,0, so cells 0, 2, 4, 5, 7 and 9 are dots and both
                       // corners carry one.
                       return onSide ? std::min(j, rows - 1 - j) % 2 == 0
                                     : std::min(i, columns - 1 - i) % 2 == 0;
                     }};
  // The dot pattern is clipped to the one-stroke ring between outer and inner.
  c.Fill(glyphs::Intersect(glyphs::Minus(c.RectShape(outer), c.RectShape(inner)), dots), kBlue);
  c.Line({5, 8}, {11, 8}, 1, kInk);
}

void DrawUnderMouse(Canvas& c) {
  WindowFrame(c, {6.5, 1.5, 14.5, 9.5}, 2, kBlueLight, kGrey);
  // A solid arrow pointer: at 16 px a hollow one would be all outline.
  c.Polygon({{2.5, 2}, {2.5, 12.8}, {5.2, 10.2}, {7.1, 14}, {8.7, 13.2}, {6.8, 9.6}, {10, 9.6}},
            kInk);
}

void DrawWindows(Canvas& c) {
  WindowFrame(c, {1.5, 2.5, 14.5, 13.5}, 3, kBlue);
  c.FillRect({11, 4, 13, 5}, kWhite);
}

void DrawProcesses(Canvas& c) {
  c.Rect({1.5, 2.5, 14.5, 13.5}, kScreen, kInk);
  // A load meter: bars stay crisp at every size where a curve would blur.
  const double bars[][2] = {{3, 9}, {5, 6}, {7, 8}, {9, 5}, {11, 7}};
  // Each bar is one unit wide and reaches down to unit 12 from its own top.
  for (const auto& [left, top] : bars) c.FillRect({left, top, left + 1, 12}, kGreen);
}

void DrawDrivers(Canvas& c) {
  for (double at : {5.5, 7.5, 9.5}) {
    c.Line({at, 1.5}, {at, 13.5}, 1, kGrey);
    c.Line({1.5, at}, {13.5, at}, 1, kGrey);
  }
  c.Rect({3.5, 3.5, 11.5, 11.5}, kScreen, kInk);
  c.Circle({5.5, 5.5}, 0.8, kGrey);
}

void DrawServices(Canvas& c) {
  const Point centre{8, 8};
  std::vector<Point> teeth;
  // Each of the 8 teeth adds four outline points: inner radius 4.9 at ±16 degrees and outer radius
  // 6.6 at ±9. The 32 points trace the gear in order around it.
  for (int k = 0; k < 8; ++k) {
    const double a = k * 45;
    for (auto [radius, offset] : {std::pair{4.9, -16.0}, {6.6, -9.0}, {6.6, 9.0}, {4.9, 16.0}})
      teeth.push_back(Polar(centre, radius, a + offset));
  }
  std::vector<Point> device;
  for (const Point& p : teeth) device.push_back(c.ToDevice(p));
  const Point middle = c.ToDevice(centre);
  // The gear is filled in device pixels, so the hole's radius of 2 units is scaled by hand.
  const double hole = 2 * c.Scale();
  const double rim = c.StrokePixels(1);
  // At 16 px a rim would swallow the teeth; from 24 px on it gives them an edge.
  c.Fill(glyphs::Minus(c.PolygonShape(device), c.EllipseShape(middle, hole, hole)),
         c.Scale() >= 1.5 ? kInk : kGrey);
  std::vector<Point> inside;
  // Each outline point moves rim/Scale() units toward the centre, which is one stroke in device
  // pixels. This gives a smaller grey gear that leaves the outer one showing as a rim.
  for (const Point& p : teeth) {
    const double dx = p.x - centre.x, dy = p.y - centre.y, r = std::hypot(dx, dy);
    inside.push_back(c.ToDevice(
        {centre.x + dx * (r - rim / c.Scale()) / r, centre.y + dy * (r - rim / c.Scale()) / r}));
  }
  c.Fill(glyphs::Minus(c.PolygonShape(inside), c.EllipseShape(middle, hole, hole)), kGrey);
  // The hub is a ring from the hole out to 3.6 units, inked over both gears.
  c.Fill(glyphs::Minus(c.EllipseShape(middle, 3.6 * c.Scale(), 3.6 * c.Scale()),
                       c.EllipseShape(middle, hole, hole)),
         kInk);
}

void DrawTree(Canvas& c) {
  c.Line({3.5, 5}, {3.5, 12.5}, 1, kGrey);
  c.Line({3.5, 8.5}, {7, 8.5}, 1, kGrey);
  c.Line({3.5, 12.5}, {7, 12.5}, 1, kGrey);
  c.Rect({1.5, 1.5, 5.5, 5.5}, kBlue, kBlueDark);
  c.Rect({7.5, 7.5, 9.5, 9.5}, kBlueLight, kBlueDark);
  c.Rect({7.5, 11.5, 9.5, 13.5}, kBlueLight, kBlueDark);
  c.Line({8, 3.5}, {14, 3.5}, 1, kInk);
  c.Line({11, 8.5}, {14, 8.5}, 1, kInk);
  c.Line({11, 12.5}, {14, 12.5}, 1, kInk);
}

void DrawList(Canvas& c) {
  for (double top : {2.0, 5.0, 8.0, 11.0}) {
    c.FillRect({2, top, 4, top + 2}, kBlue);
    c.Line({6, top + 1}, {14, top + 1}, 1, kInk);
  }
}

void DrawExpander(Canvas& c, bool plus) {
  c.Rect({3.5, 3.5, 11.5, 11.5}, kWhite, kGrey);
  c.Line({5, 7.5}, {10, 7.5}, 1, kInk);
  if (plus) c.Line({7.5, 5}, {7.5, 10}, 1, kInk);
}
void DrawExpand(Canvas& c) { DrawExpander(c, true); }
void DrawCollapse(Canvas& c) { DrawExpander(c, false); }

void DrawClose(Canvas& c) {
  c.Line({3.5, 3.5}, {12.5, 12.5}, 2.5, kRed, Cap::Round);
  c.Line({12.5, 3.5}, {3.5, 12.5}, 2.5, kRed, Cap::Round);
}

// A picture with the two crop marks that frame what stays.
void DrawCropImage(Canvas& c) {
  c.Rect({5.5, 5.5, 12.5, 12.5}, kBlueLight, kBlueDark);
  c.Line({4, 1.5}, {4, 12}, 1.5, kInk);
  c.Line({1.5, 4}, {12, 4}, 1.5, kInk);
  c.Line({12, 4}, {12, 14.5}, 1.5, kInk);
  c.Line({4, 12}, {14.5, 12}, 1.5, kInk);
}

// One row of kDrawings: the glyph, the name GlyphName answers, and the function that draws it.
struct GlyphDrawing {
  Glyph glyph;
  std::string_view name;
  void (*draw)(Canvas&);
  // Thin curves and diagonals blend into a haze at 16 px; these glyphs are
  // drawn there in whole pixels (covered at least half, or not at all).
  bool wholePixelsWhenSmall = false;
};

constexpr GlyphDrawing kDrawings[] = {
    {Glyph::Save, "Save", DrawSave},
    {Glyph::CopyToClipboard, "CopyToClipboard", DrawCopyToClipboard},
    {Glyph::Search, "Search", DrawSearch, true},
    {Glyph::Refresh, "Refresh", DrawRefresh, true},
    {Glyph::Screenshot, "Screenshot", DrawScreenshot},
    {Glyph::TopMost, "TopMost", DrawTopMost},
    {Glyph::GenerateCode, "GenerateCode", DrawGenerateCode, true},
    {Glyph::ObjectInspector, "ObjectInspector", DrawObjectInspector},
    {Glyph::PickWindow, "PickWindow", DrawPickWindow, true},
    {Glyph::ForegroundWindow, "ForegroundWindow", DrawForegroundWindow},
    {Glyph::FollowFocus, "FollowFocus", DrawFollowFocus},
    {Glyph::UnderMouse, "UnderMouse", DrawUnderMouse},
    {Glyph::Windows, "Windows", DrawWindows},
    {Glyph::Processes, "Processes", DrawProcesses},
    {Glyph::Drivers, "Drivers", DrawDrivers},
    {Glyph::Services, "Services", DrawServices, true},
    {Glyph::Tree, "Tree", DrawTree},
    {Glyph::List, "List", DrawList},
    {Glyph::Expand, "Expand", DrawExpand},
    {Glyph::Collapse, "Collapse", DrawCollapse},
    {Glyph::Close, "Close", DrawClose, true},
    {Glyph::CropImage, "CropImage", DrawCropImage, true},
};

// A linear search of kDrawings; a Glyph with no row there throws instead of drawing nothing.
const GlyphDrawing& DrawingOf(Glyph glyph) {
  for (const GlyphDrawing& d : kDrawings)
    if (d.glyph == glyph) return d;
  throw std::invalid_argument("no drawing for this glyph");
}

}  // namespace

std::vector<uint32_t> StraightAlpha(const Image& image) {
  std::vector<uint32_t> out(image.pixels.size());
  for (size_t i = 0; i < out.size(); ++i) {
    const uint32_t p = image.pixels[i], alpha = p >> 24;
    // A fully transparent pixel stays 0, since dividing by its alpha would be division by zero.
    if (alpha == 0) continue;
    uint32_t value = alpha << 24;
    for (int shift = 0; shift < 24; shift += 8)
      value |= std::min<uint32_t>(255, (((p >> shift) & 0xFF) * 255 + alpha / 2) / alpha) << shift;
    out[i] = value;
  }
  return out;
}

namespace {

uint32_t Greyed(uint32_t straight) {
  const uint32_t a = straight >> 24, r = (straight >> 16) & 0xFF, g = (straight >> 8) & 0xFF,
                 b = straight & 0xFF;
  // Brightness is weighted 30/59/11 percent, halved and lifted by 128, so black greys to 128 and
  // white to 255. Alpha keeps two fifths, so 255 becomes 102.
  const uint32_t grey = 128 + (r * 30 + g * 59 + b * 11) / 100 / 2;
  return ((a * 2 / 5) << 24) | (grey << 16) | (grey << 8) | grey;
}

}  // namespace

GlyphStrips DrawGlyphStrips(std::span<const Glyph> glyphs, int size) {
  GlyphStrips strips;
  // Below the smallest size the strips come back empty rather than throwing as DrawGlyph does.
  if (size < kSmallestGlyph) return strips;
  strips.size = size;
  strips.count = static_cast<int>(glyphs.size());
  // The glyphs sit side by side in one row. At size 16 with 3 glyphs the strip is 48 wide, and
  // pixel (2, 1) of glyph 1 lands at 1 * 48 + 16 + 2 = 66.
  const size_t width = static_cast<size_t>(size) * glyphs.size();
  strips.normal.assign(width * static_cast<size_t>(size), 0);
  strips.disabled.assign(strips.normal.size(), 0);
  for (size_t k = 0; k < glyphs.size(); ++k) {
    const std::vector<uint32_t> pixels = StraightAlpha(DrawGlyph(glyphs[k], size));
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const uint32_t p = pixels[static_cast<size_t>(y) * size + x];
        const size_t at = static_cast<size_t>(y) * width + k * size + x;
        strips.normal[at] = p;
        strips.disabled[at] = Greyed(p);
      }
  }
  return strips;
}

std::string_view GlyphName(Glyph glyph) { return DrawingOf(glyph).name; }

Image DrawGlyph(Glyph glyph, int size) {
  if (size < kSmallestGlyph) throw std::invalid_argument("glyphs are drawn at 8 px or more");
  const GlyphDrawing& drawing = DrawingOf(glyph);
  Canvas canvas(size);
  // Whole-pixel drawing applies only to glyphs that ask for it, and only while Scale() is under
  // 1.5, which is below 24 px.
  canvas.SetAliased(drawing.wholePixelsWhenSmall && canvas.Scale() < 1.5);
  drawing.draw(canvas);
  return canvas.Take();
}

CursorImage DrawFinderCursor(int size) {
  if (size < kSmallestCursor)
    throw std::invalid_argument("the finder cursor is drawn at 16 px or more");
  // Device pixels throughout: the hot spot must be one exact pixel, and the
  // arms' ends fall on pixel edges so none of them is half covered.
  Canvas c(size);
  c.SetAliased(true);
  const int hot = size / 2;
  // Thin at every size: one pixel up to 48 px, then growing slowly.
  const double line = std::max(1.0, std::floor(size / 32.0 + 0.25));
  const double outline = line;
  // With a two-pixel line the centre sits on the hot pixel's corner, so the line covers that pixel
  // and its neighbour.
  const double centre = line == 1 ? hot + 0.5 : hot;  // the line covers the hot-spot pixel
  const double offset = centre - std::floor(centre);
  // offset carries the centre's half pixel onto the arm ends so they fall on pixel edges. At 32 px
  // the centre is 16.5, gap 3.5 and reach 14.5, so the arms run from 13 to 2 and from 20 to 31.
  const double gap = std::round(size * 3.0 / 32) + offset;
  const double reach = std::round(size * 14.0 / 32) + offset;
  const double radius = size * 9.0 / 32;

  // half is half the stroke width, and extend lengthens each arm at both ends. The shape starts
  // from a zero-radius ellipse so the arms and ring can be unioned into it.
  auto crossHair = [&](double half, double extend) {
    glyphs::Shape shape = c.EllipseShape({centre, centre}, 0, 0);
    for (double sign : {-1.0, 1.0}) {
      const double a = centre + sign * (gap - extend), b = centre + sign * (reach + extend);
      const double from = std::min(a, b), to = std::max(a, b);
      shape =
          glyphs::Union(std::move(shape), c.RectShape({from, centre - half, to, centre + half}));
      shape =
          glyphs::Union(std::move(shape), c.RectShape({centre - half, from, centre + half, to}));
    }
    return glyphs::Union(
        std::move(shape),
        glyphs::Minus(c.EllipseShape({centre, centre}, radius + half, radius + half),
                      c.EllipseShape({centre, centre}, radius - half, radius - half)));
  };
  // The white shape is the black one widened by outline on every side and is filled first, so the
  // black cross-hair keeps a white border.
  c.Fill(crossHair(line / 2 + outline, outline), kWhite);
  c.Fill(crossHair(line / 2, 0), 0xFF000000);
  return {c.Take(), hot, hot};
}

CursorImage DrawPickerCursor(int size) {
  if (size < kSmallestCursor)
    throw std::invalid_argument("the picker cursor is drawn at 16 px or more");
  Canvas c(size);
  c.SetAliased(true);
  const double last = size - 0.5;  // the centre of the last pixel row and column
  // unit maps the dropper's 32-unit design onto the cursor: at 48 px one unit is 1.5 pixels.
  const double unit = size / 32.0;
  const double line = std::max(1.0, std::floor(unit + 0.25));
  // The dropper runs up and to the right from the tip at the lower-left
  // pixel: a thin tube, a wider glass and the rubber bulb at the far end.
  const glyphs::Point tip{0.5, last};
  // along(d) steps d units diagonally up and to the right from the tip.
  auto along = [&](double distance) {
    return glyphs::Point{tip.x + distance * unit, tip.y - distance * unit};
  };
  auto dropper = [&](double grow) {
    // Neighbouring pieces overlap by one unit (8 to 9, and 18 to 19), so no seam opens between
    // them. grow widens every piece and the bulb for the white outline.
    glyphs::Shape shape = c.SegmentShape(tip, along(9), line / 2 + grow, glyphs::Cap::Round);
    shape = glyphs::Union(std::move(shape), c.SegmentShape(along(8), along(19), 2.5 * unit + grow,
                                                           glyphs::Cap::Butt));
    shape = glyphs::Union(std::move(shape), c.SegmentShape(along(18), along(21), 4.5 * unit + grow,
                                                           glyphs::Cap::Butt));
    const glyphs::Point bulb = along(24.5);
    return glyphs::Union(std::move(shape),
                         c.EllipseShape(bulb, 3.5 * unit + grow, 3.5 * unit + grow));
  };
  c.Fill(dropper(line), kWhite);
  c.Fill(dropper(0), 0xFF000000);
  // The hot spot itself is part of the black tip, so it always picks what it covers.
  Image image = c.Take();
  // Index (size - 1) * size is column 0 of the last row, which is the hot spot returned below; at
  // 32 px that index is 992.
  image.pixels[static_cast<size_t>(size - 1) * size] = 0xFF000000;
  return {std::move(image), 0, size - 1};
}

}  // namespace quilbo
