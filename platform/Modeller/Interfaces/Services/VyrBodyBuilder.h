// Small bodies built from dimensions, for examples and tests. Each is tidied like a body read
// from a file (VyrBody); lengths are millimetres. A wrong dimension (not positive, a hole that
// does not fit) gives a null body.
#pragma once

#include "VyrBody.h"

#include <array>
#include <cstddef>
#include <vector>

class VyrBodyBuilder
{
public:
  // A hole drilled into the top face (z = dz) of a block, along -z, centred at (x, y).
  struct Hole
  {
    double x = 0.0, y = 0.0;
    double diameter = 0.0;
    double depth = 0.0;       // of the cylindrical wall; 0 goes through the block
    double pointAngle = 0.0;  // in degrees, the drill point of a blind hole; 0 gives a flat bottom
    double counterboreDiameter = 0.0;  // 0 for none; else wider than the hole
    double counterboreDepth = 0.0;
  };

  // Sheets, in the plane z = 0 unless said otherwise.
  // A rectangle [0, width] × [0, height].
  static VyrBody_var Rectangle(double width, double height);
  // The same rectangle cut into columns × rows equal rectangular faces that share their edges.
  static VyrBody_var RectangleGrid(double width, double height, int columns, int rows);
  // A plane face bounded by the closed polygon through the corners (at least three, in order).
  static VyrBody_var PolygonSheet(const std::vector<std::array<double, 3>>& corners);
  // One plane face for each polygon, sewn along the sides they share.
  static VyrBody_var PolygonSheets(const std::vector<std::vector<std::array<double, 3>>>& faces);
  // The same in the plane z = 0 with a round hole of `radius` about `centre` in the face `holed`
  // (counted from 0), which must lie inside that polygon clear of its sides.
  static VyrBody_var PolygonSheetsWithHole(const std::vector<std::vector<std::array<double, 3>>>& faces,
                                           std::size_t holed, const std::array<double, 2>& centre, double radius);
  // The same with a round hole of `radius` at its centre.
  static VyrBody_var RectangleWithHole(double width, double height, double radius);
  // RectangleGrid with a round hole of `radius` at the centre of its last face (the one at the
  // largest x and y).
  static VyrBody_var RectangleGridWithHole(double width, double height, int columns, int rows, double radius);
  // The rectangle with a perRow × perRow grid of round holes of `diameter`, their centres at
  // `pitch` from each other and half a pitch from the sides: a square plate of side perRow × pitch.
  static VyrBody_var RectangleWithHoleGrid(int perRow, double pitch, double diameter);
  // The same plate with a disc face filling each hole: the circles are edges that the plate and a
  // disc share.
  static VyrBody_var RectangleWithDiscGrid(int perRow, double pitch, double diameter);
  // The same with a hole bounded by the closed polygon through `corners` (in z = 0, inside the
  // rectangle), one straight edge a side.
  static VyrBody_var RectangleWithPolygonHole(double width, double height,
                                              const std::vector<std::array<double, 2>>& corners);
  // The same with a hole bounded by circular arcs, one edge each, given counter-clockwise: arc k
  // runs from arcs[k][0] through arcs[k][1] to the start of the next arc (the last back to the
  // first). Null when a point lies outside the rectangle or an arc's three points are in a line.
  static VyrBody_var RectangleWithArcHole(double width, double height,
                                          const std::vector<std::array<std::array<double, 2>, 2>>& arcs);
  // The same with a second face filling the hole: an insert whose edges bound both faces.
  static VyrBody_var RectangleWithInsert(double width, double height,
                                         const std::vector<std::array<double, 2>>& corners);
  // The same hole filled by several faces, one for each polygon of `pieces`, which share their sides
  // with each other and with the hole: each corner of a piece that lies on the hole's boundary must
  // be one of `corners`. Null when a corner lies outside the rectangle or a piece has fewer than three.
  static VyrBody_var RectangleWithInsertPieces(double width, double height,
                                               const std::vector<std::array<double, 2>>& corners,
                                               const std::vector<std::vector<std::array<double, 2>>>& pieces);
  // RectangleWithHole cut in two faces along y = height / 2: the hole's two half circles end on the
  // two straight cuts that run from it to the sides of the rectangle.
  static VyrBody_var HalvedRectangleWithHole(double width, double height, double radius);
  // The same with a hole at its centre shaped as a rectangle holeLength along x by holeWidth along y
  // whose corners are rounded by cornerRadius: 0 gives four straight sides, half the hole's width a
  // slot with round ends (two straight sides and two half circles), anything between four straight
  // sides and four quarter circles.
  static VyrBody_var RectangleWithRoundedHole(double width, double height, double holeLength, double holeWidth,
                                              double cornerRadius);
  // Two flat legs joined by a bend: leg 1 in z = 0 along x from x = 0, a quarter cylinder of inner
  // radius `bendRadius` about an axis along y, then leg 2 rising along z; all `width` wide in y.
  static VyrBody_var BentSheet(double leg1, double leg2, double width, double bendRadius);
  // The same sheet with darts pressed across its bend, each centred at one of `centres` along y.
  // A dart is two plane faces meeting along its ridge, from (leg1 - dartDepth, centre, 0) on leg 1
  // to (leg1 + r, centre, r + dartDepth) on leg 2, each through the points of the bend's lines
  // dartWidth / 2 to its side. The bend is cut into pieces along the curves where those planes meet
  // it, and each leg keeps a V notch of two straight edges from those points to the ridge's end.
  // A dart that does not fit within the width gives a null body.
  static VyrBody_var BentSheetWithDarts(double leg1, double leg2, double width, double bendRadius, double dartWidth,
                                        double dartDepth, const std::vector<double>& centres);
  // The same sheet with its bend cut along the axis into strips faces, each turning through a
  // quarter turn divided by strips.
  static VyrBody_var BentSheetInStrips(double leg1, double leg2, double width, double bendRadius, int strips);
  // The same sheet cut across into `pieces` equal bands along y: each band has its own piece of each
  // leg and of the bend, so that the bend's pieces meet along arcs across it.
  static VyrBody_var BentSheetCutAcross(double leg1, double leg2, double width, double bendRadius, int pieces);
  // A corrugated sheet: a square wave along x in the plane y = 0, swept `width` along y, whose
  // straight runs of `flat` length (along x, then up or down z) are joined by `bends` quarter
  // cylinders of inner radius `bendRadius`, turning left, right, right, left and so on.
  static VyrBody_var CorrugatedSheet(int bends, double flat, double width, double bendRadius);
  // A rib with a rounded top: two walls x = -radius and x = radius rising along z from 0 to
  // `height`, joined at the top by a half cylinder of `radius` about the line x = 0, z = height;
  // all `width` wide in y.
  static VyrBody_var RoundedRib(double height, double width, double radius);
  // A sheet folded back on itself (a hem): leg 1 in z = 0 along x from x = 0 to `leg`, a half turn
  // of `radius` about the line x = leg, z = radius, and leg 2 in z = 2 radius running back from
  // x = leg to x = 0; all `width` wide in y. The half turn is two quarter cylinders that meet along
  // the fold line x = leg + radius, z = radius. The faces are oriented alike, as one sheet: the
  // normal is -z on leg 1, points away from the axis on the turn and is +z on leg 2.
  static VyrBody_var HemmedSheet(double leg, double width, double radius);
  // A bead that runs into a wall: the plate z = 0, [0, width] × [0, length], with a wall rising
  // along z by wallHeight from its side y = 0. The bead runs along y on x = width / 2, from the wall
  // to the centre of its round end at y = beadLength. Its section is a crown of crownRadius on two
  // feet of footRadius, tangent where each has turned by `angle` radians from the plate, and split
  // along its ridge; the round end is the section turned about the vertical through its centre, in
  // two quarter turns. The feet form one ribbon of fillets bent into a U whose two ends stand on the
  // wall. Null for a bead that does not fit the plate, or a wall no higher than the crown.
  static VyrBody_var BeadAgainstWall(double width, double length, double wallHeight, double beadLength,
                                     double crownRadius, double footRadius, double angle);
  // The lateral face of a cylinder of `radius` about the z axis, from z = 0 to z = length.
  static VyrBody_var Tube(double radius, double length);
  // The same face with its surface turned into a B-spline surface.
  static VyrBody_var NurbsTube(double radius, double length);
  // The sector of the disc of `radius` about the origin in z = 0 between the angles 0 and `angle`
  // (radians, below π), and on its arc a sliver of the cylinder of that radius about the z axis: the
  // triangle bounded by the arc, the generator at angle 0 from z = 0 to z = height, and the curve of
  // the cylinder from the arc's far end to the top of that generator (a straight line in the
  // cylinder's angle and height). The two faces share the arc.
  static VyrBody_var SectorWithCylinderSliver(double radius, double angle, double height);
  // The same cylinder sliver, and below its arc a second one on the cone of half-angle 30 degrees
  // through the arc that narrows downwards: the triangle bounded by the arc, the cone's generator at
  // angle 0 going `height` down it, and the curve of the cone from the arc's far end to the foot of
  // that generator. The two slivers share the arc and meet at a crease along it.
  static VyrBody_var CylinderAndConeSlivers(double radius, double angle, double height);
  // The lateral face of an elliptic cylinder along the z axis, from z = 0 to z = length: the ellipse
  // about the origin with semi-axes `a` along x and `b` along y, extruded. Its surface is a swept
  // one, not a cylinder, even when a and b are equal.
  static VyrBody_var EllipticTube(double a, double b, double length);
  // The ring turned a whole turn about the z axis by the arc of the ellipse in the plane y = 0
  // about (distance, 0, 0), with semi-axes `a` along x and `b` along z (a not smaller than b), from
  // the angle `from` to `to` (radians; the point at t is (distance + a cos t, 0, b sin t)), cut along
  // its parallels into `pieces` faces of equal spans of t. Its surfaces are turned ellipses, none of
  // them a torus. Null for an arc that reaches the axis.
  static VyrBody_var EllipticRing(double distance, double a, double b, double from, double to, int pieces);
  // A square sheet of `side` about the origin, tilted by `tilt` radians about the x axis (the plane
  // z = y tan tilt, |tilt| < π/2), pierced by one tube for each of `centres` (x, y): the lateral face
  // of the cylinder of `radius` about the vertical through the centre, from the sheet up to
  // z = height. The sheet has a hole where each tube stands, and each tube shares with it the curve
  // along which they meet. Folded, the sheet is z = |y| tan tilt instead: two faces that meet along
  // the x axis. Null when a tube does not lie inside the sheet or does not reach above it.
  static VyrBody_var TubesThroughTiltedSheet(double side, double tilt, double radius, double height,
                                             const std::vector<std::array<double, 2>>& centres,
                                             bool folded = false);
  // Three rectangles that share one edge, the segment x = 0, z = 0, y in [0, width]: two in z = 0
  // (x in [-length, 0] and [0, length]) and one in x = 0 (z in [0, height]).
  static VyrBody_var TJunction(double length, double height, double width);
  // A rectangle [0, width] × [0, height] made of two faces that meet along x = width / 2, except
  // along a slit of `slitLength` centred on that line: there the right face bulges away by `gap` at
  // the middle of the slit, leaving a thin hole of area slitLength × gap / 2 between the two faces.
  static VyrBody_var SlitSheet(double width, double height, double slitLength, double gap);
  // A lens in z = 0: the face between two circular arcs from (0, 0) to (chord, 0), one through
  // (chord / 2, gap / 2) and one through (chord / 2, -gap / 2); two edges, two vertices.
  static VyrBody_var Lens(double chord, double gap);
  // A ring in z = 0 about the origin: the face between two circles of radii outerRadius and
  // innerRadius, one closed edge each. The outer circle starts on the x axis, the inner one at
  // innerStartAngle radians from it.
  static VyrBody_var Annulus(double outerRadius, double innerRadius, double innerStartAngle = 0.0);
  // A strip in z = 0 bounded by one edge folded into a U and the straight edge across its open end:
  // the U runs from (length, 0) along y = 0 to the origin, turns through a half circle of diameter
  // `width` about (0, width / 2), and runs back along y = width to (length, width). The U is a
  // single smooth edge, so the strip's two long sides face each other on it.
  static VyrBody_var FoldedStrip(double length, double width);
  // A rectangle [0, width] × [0, height] with a teardrop-shaped hole: the circle of `radius` about the
  // rectangle's centre drawn out towards +x into a right-angled tip, one closed edge that starts and
  // ends at the tip. A slit, one straight edge that the face holds on both of its sides, runs from
  // the tip at `slitAngle` radians from the x axis to the rectangle's side. The closed edge leaves
  // the tip along its lower stretch and comes back along the upper one. Null when the teardrop does
  // not fit, or the slit points into it (|slitAngle| ≥ 3π/4) or ends at a corner.
  static VyrBody_var RectangleWithSlitTeardrop(double width, double height, double radius, double slitAngle);

  // RectangleWithHole with the hole filled by a ring face: the ring lies between the hole's circle,
  // which the rectangle and the ring share, and a circle of innerRadius about the same centre, the
  // ring's free inner boundary, which starts at innerStartAngle radians from the x axis.
  static VyrBody_var RectangleWithRing(double width, double height, double outerRadius, double innerRadius,
                                       double innerStartAngle = 0.0);

  // Solids.
  // The box [0, dx] × [0, dy] × [0, dz].
  static VyrBody_var Box(double dx, double dy, double dz);
  // Two such boxes apart, the second `gap` beyond the first along x: one body of two volumes.
  static VyrBody_var TwoBoxes(double dx, double dy, double dz, double gap);
  // Boxes between the two corners of each pair, in one body; where they touch or overlap they are
  // glued as a part read from a file (a box inside another stays a volume of its own, apart from the
  // outer one's faces).
  static VyrBody_var Boxes(const std::vector<std::array<std::array<double, 3>, 2>>& corners);
  // The same box cut into nx × ny × nz equal blocks, one volume each, that share their common faces,
  // edges and vertices: block (i, j, k) (from 0) is volume 1 + i + nx × (j + ny × k).
  static VyrBody_var BlockGrid(double dx, double dy, double dz, int nx, int ny, int nz);
  // A box cut into blocks of the given widths along x, depths along y and heights along z (each
  // positive), glued as BlockGrid's; block (i, j, k) is volume 1 + i + nx × (j + ny × k). Null when
  // a list is empty or holds a size that is not positive.
  static VyrBody_var BlockGrid(const std::vector<double>& widths, const std::vector<double>& depths,
                               const std::vector<double>& heights);
  // The ball of `radius` about the origin.
  static VyrBody_var Sphere(double radius);
  // The box with holes drilled into its top face (see Hole).
  static VyrBody_var DrilledBlock(double dx, double dy, double dz, const std::vector<Hole>& holes);
  // The tetrahedron of the four corners (not in one plane), in any order.
  static VyrBody_var Tetrahedron(const std::array<std::array<double, 3>, 4>& corners);
  // Tetrahedra that touch, glued where they meet into one body of several volumes.
  static VyrBody_var Tetrahedra(const std::vector<std::array<std::array<double, 3>, 4>>& solids);
  // The solid swept by a convex polygon of the plane z = 0 (at least three corners, in turn) along
  // z up to `height`.
  static VyrBody_var Prism(const std::vector<std::array<double, 3>>& base, double height);
  // The solid swept along z up to `height` by the plane face of z = 0 bounded by the polygon
  // `outer` (at least three corners, in turn; convex or not) with a polygonal hole for each of
  // `holes`, each inside `outer` and apart from the others. Null for a polygon of fewer than three
  // corners or a height that is not positive.
  static VyrBody_var ExtrudedPolygon(const std::vector<std::array<double, 3>>& outer,
                                     const std::vector<std::vector<std::array<double, 3>>>& holes, double height);
  // The solid swept by the plane face bounded by the polygon `section` turning by `angle` radians
  // (0 < angle ≤ 2π; a whole turn makes a ring) about the axis through `axisPoint` along
  // `axisDirection`; the axis lies in the plane of the section and does not cross it.
  static VyrBody_var RevolvedPolygon(const std::vector<std::array<double, 3>>& section,
                                     const std::array<double, 3>& axisPoint,
                                     const std::array<double, 3>& axisDirection, double angle);
  // The cylinder of `radius` about the z axis from z = 0 to z = height.
  static VyrBody_var Cylinder(double radius, double height);
  // The same with a coaxial bore of `innerRadius` through it.
  static VyrBody_var HollowCylinder(double outerRadius, double innerRadius, double height);
  // A plate of `thickness` bent once: leg 1 lies on z = 0 ([0, leg1] along x, [0, thickness] along
  // z), a quarter turn of inner radius `bendRadius` about the line x = leg1, z = bendRadius + thickness
  // carries it up into leg 2, which rises along z by leg2 between x = leg1 + bendRadius and
  // x = leg1 + bendRadius + thickness; all `width` wide in y. Each of `holes` (x, y, diameter) is a round hole through leg 1 along z.
  // Null when a hole does not fit within leg 1.
  static VyrBody_var BentPlate(double leg1, double leg2, double width, double thickness, double bendRadius,
                               const std::vector<std::array<double, 3>>& holes);

  // Wires: the segments between consecutive points, one edge each.
  static VyrBody_var Polyline(const std::vector<std::array<double, 3>>& points);
  // A segment from `start` followed by a circular arc of `radius` in the plane z = start z, turning
  // left by `angle` radians; two edges sharing a vertex.
  static VyrBody_var LineAndArc(const std::array<double, 3>& start, double lineLength, double radius,
                                double angle);
};
