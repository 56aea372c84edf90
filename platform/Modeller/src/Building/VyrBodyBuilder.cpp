/*
 * Builds bodies from a few numbers (flat plates with holes, bent and folded sheets, tubes,
 * slivers, solids and curves) with Open CASCADE's makers. A builder usually checks its sizes first
 * and returns null when they are out of range; it then hands a lambda to Guarded, which runs it,
 * passes the shape through Made to VyrBody::Create and turns an Open CASCADE failure into null.
 * Bodies of several pieces are collected in a compound, which joins nothing: pieces share an edge
 * or vertex only where the same one was used for both. The builders keep no state between calls,
 * so they can be called in any order.
 */
#include "VyrBodyBuilder.h"

#include "VyrCellShape.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <ShapeFix_Solid.hxx>
#include <TopoDS_Shell.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <TopTools_ListOfShape.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GC_MakeCircle.hxx>
#include <GC_MakeSegment.hxx>
#include <GeomConvert_CompCurveToBSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepPrimAPI_MakeHalfSpace.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GCE2d_MakeSegment.hxx>
#include <BRepLib.hxx>
#include <ShapeFix_Face.hxx>
#include <gp_Pnt2d.hxx>
#include <gp_Elips.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <algorithm>
#include <array>
#include <cmath>
#include <gp_Circ.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Pln.hxx>
#include <initializer_list>
#include <vector>

namespace
{
// Only the shape of the cell is set here; its other members keep their defaults. Some builders
// return a null TopoDS_Shape when a step fails without throwing, so VyrBody::Create is handed null
// shapes too.
VyrBody_var Made(const TopoDS_Shape& shape)
{
  VyrCellShape cell;
  cell.shape = shape;
  return VyrBody::Create(cell);
}

// A planar face bounded by a closed polygon, with round holes.
TopoDS_Face Polygon(std::initializer_list<gp_Pnt> corners)
{
  // The corners are given once each, without repeating the first: Close adds the last side. They
  // have to lie in one plane, since onlyPlane makes the face maker fail on anything else, and
  // asking it for its face then throws, which Guarded turns into null.
  BRepBuilderAPI_MakePolygon polygon;
  for (const gp_Pnt& corner : corners)
    polygon.Add(corner);
  polygon.Close();
  return BRepBuilderAPI_MakeFace(polygon.Wire(), /*onlyPlane=*/true).Face();
}

// Takes anything that can be looped over as shapes. The compound refers to the shapes as they are:
// two faces made from the same edge still share it, and two faces with coinciding edges of their
// own keep both. An empty range gives an empty compound.
template <class Shapes>
TopoDS_Compound Together(const Shapes& shapes)
{
  BRep_Builder builder;
  TopoDS_Compound compound;
  builder.MakeCompound(compound);
  for (const TopoDS_Shape& shape : shapes)
    builder.Add(compound, shape);
  return compound;
}

// A braced list cannot be deduced by the template, so this overload takes it. The empty angle
// brackets in the call select the template; without them this function would be the better match
// and would call itself without end.
TopoDS_Compound Together(std::initializer_list<TopoDS_Shape> shapes) { return Together<>(shapes); }

// Runs the maker at once, so the lambdas may capture the builder's arguments by reference. Only
// Open CASCADE's own exceptions are caught; others, such as std::bad_alloc, pass on to the caller.
template <class Make>
VyrBody_var Guarded(Make make)
{
  try
  {
    // Made stays inside the try as well, so an Open CASCADE failure while the body is created also
    // ends in null.
    return Made(make());
  }
  catch (const Standard_Failure&)
  {
    return nullptr;
  }
}
}  // namespace

// The rectangle lies in z = 0 with one corner at the origin. The check is written as a negated
// "greater than", here and in most builders below, because a NaN fails every comparison and is
// then turned down along with zero and negative sizes.
VyrBody_var VyrBodyBuilder::Rectangle(double width, double height)
{
  if (!(width > 0.0 && height > 0.0))
    return nullptr;
  return Guarded([&] {
    return Polygon({gp_Pnt(0, 0, 0), gp_Pnt(width, 0, 0), gp_Pnt(width, height, 0), gp_Pnt(0, height, 0)});
  });
}

// One face for each cell, column by column: the cell in column i and row j is face i * rows + j.
// Each face has its own edges, so neighbours coincide along their common side without sharing it.
VyrBody_var VyrBodyBuilder::RectangleGrid(double width, double height, int columns, int rows)
{
  if (!(width > 0.0 && height > 0.0 && columns > 0 && rows > 0))
    return nullptr;
  return Guarded([&]() -> TopoDS_Shape {
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    const double dx = width / columns;
    const double dy = height / rows;
    for (int i = 0; i < columns; ++i)
      for (int j = 0; j < rows; ++j)
      {
        const double x0 = i * dx;
        // The last column ends on the width itself, not on columns * dx, which rounding could
        // leave a little off. Between columns both neighbours compute the same product, so their
        // sides coincide exactly.
        const double x1 = i + 1 == columns ? width : (i + 1) * dx;
        const double y0 = j * dy;
        const double y1 = j + 1 == rows ? height : (j + 1) * dy;
        builder.Add(compound,
                    Polygon({gp_Pnt(x0, y0, 0), gp_Pnt(x1, y0, 0), gp_Pnt(x1, y1, 0), gp_Pnt(x0, y1, 0)}));
      }
    return compound;
  });
}

// The grid of RectangleGrid with a round hole in the middle of its last cell, the one furthest
// from the origin. The hole must fit that cell with room to spare: 100 by 60 in 4 columns and 3
// rows gives cells of 25 by 20, so the radius must be below 10, and the centre is (87.5, 50).
VyrBody_var VyrBodyBuilder::RectangleGridWithHole(double width, double height, int columns, int rows,
                                                  double radius)
{
  if (!(width > 0.0 && height > 0.0 && columns > 0 && rows > 0 && radius > 0.0 &&
        2.0 * radius < std::min(width / columns, height / rows)))
    return nullptr;
  return Guarded([&]() -> TopoDS_Shape {
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    const double dx = width / columns;
    const double dy = height / rows;
    for (int i = 0; i < columns; ++i)
      for (int j = 0; j < rows; ++j)
      {
        const double x0 = i * dx;
        const double x1 = i + 1 == columns ? width : (i + 1) * dx;
        const double y0 = j * dy;
        const double y1 = j + 1 == rows ? height : (j + 1) * dy;
        TopoDS_Face cell = Polygon({gp_Pnt(x0, y0, 0), gp_Pnt(x1, y0, 0), gp_Pnt(x1, y1, 0), gp_Pnt(x0, y1, 0)});
        if (i + 1 == columns && j + 1 == rows)
        {
          const gp_Circ circle(gp_Ax2(gp_Pnt(0.5 * (x0 + x1), 0.5 * (y0 + y1), 0), gp_Dir(0, 0, 1)), radius);
          TopoDS_Wire hole = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle).Edge()).Wire();
          hole.Reverse();  // a hole turns against the outer boundary
          // Starting the maker from the finished cell keeps its plane and outer boundary; the
          // added wire becomes an inner loop.
          BRepBuilderAPI_MakeFace face(cell);
          face.Add(hole);
          cell = face.Face();
        }
        builder.Add(compound, cell);
      }
    return compound;
  });
}

// The hole sits at the middle of the plate. The strict comparison keeps it off the sides: a plate
// of 40 by 20 takes any radius below 10, but not 10 itself, where the circle would touch the
// boundary.
VyrBody_var VyrBodyBuilder::RectangleWithHole(double width, double height, double radius)
{
  if (!(width > 0.0 && height > 0.0 && radius > 0.0 && 2.0 * radius < std::min(width, height)))
    return nullptr;
  return Guarded([&]() -> TopoDS_Shape {
    TopoDS_Face outer =
        Polygon({gp_Pnt(0, 0, 0), gp_Pnt(width, 0, 0), gp_Pnt(width, height, 0), gp_Pnt(0, height, 0)});
    const gp_Circ circle(gp_Ax2(gp_Pnt(0.5 * width, 0.5 * height, 0), gp_Dir(0, 0, 1)), radius);
    TopoDS_Wire hole = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle).Edge()).Wire();
    hole.Reverse();  // a hole turns against the outer boundary
    BRepBuilderAPI_MakeFace face(outer);
    face.Add(hole);
    return face.Face();
  });
}

namespace
{
// The square plate of side perRow x pitch with its grid of holes; each hole's circle, in the order
// of the holes, goes to `circles` when given.
TopoDS_Face HoleGridPlate(int perRow, double pitch, double diameter, std::vector<TopoDS_Wire>* circles)
{
  // The holes sit at the middles of square cells: with 3 per row and a pitch of 10 the side is 30
  // and the centres are at 5, 15 and 25 each way. The outer loop runs along x, the inner one along
  // y, which sets the order of `circles`.
  const double side = perRow * pitch;
  TopoDS_Face outer = Polygon({gp_Pnt(0, 0, 0), gp_Pnt(side, 0, 0), gp_Pnt(side, side, 0), gp_Pnt(0, side, 0)});
  BRepBuilderAPI_MakeFace face(outer);
  for (int i = 0; i < perRow; ++i)
    for (int j = 0; j < perRow; ++j)
    {
      const gp_Circ circle(gp_Ax2(gp_Pnt(pitch * (i + 0.5), pitch * (j + 0.5), 0), gp_Dir(0, 0, 1)), 0.5 * diameter);
      TopoDS_Wire wire = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle).Edge()).Wire();
      // The wire is handed out before the reversal below. Both copies refer to the same edge, so a
      // disc made from the circle shares its edge with the plate's hole.
      if (circles)
        circles->push_back(wire);
      TopoDS_Wire hole = wire;
      hole.Reverse();  // a hole turns against the outer boundary
      face.Add(hole);
    }
  return face.Face();
}
}  // namespace

// A diameter below the pitch keeps the holes apart and off the border: with a pitch of 10 and a
// diameter of 8, 2 is left between neighbours and 1 between a hole and the plate's side.
VyrBody_var VyrBodyBuilder::RectangleWithHoleGrid(int perRow, double pitch, double diameter)
{
  if (!(perRow > 0 && pitch > 0.0 && diameter > 0.0 && diameter < pitch))
    return nullptr;
  return Guarded([&]() -> TopoDS_Shape { return HoleGridPlate(perRow, pitch, diameter, nullptr); });
}

// The plate of RectangleWithHoleGrid with its holes filled by discs. The plate comes first and the
// discs follow in the order of the holes, perRow * perRow + 1 faces in all: 10 for 3 per row. Each
// disc is made from the very circle its hole uses, so plate and disc are connected along it.
VyrBody_var VyrBodyBuilder::RectangleWithDiscGrid(int perRow, double pitch, double diameter)
{
  if (!(perRow > 0 && pitch > 0.0 && diameter > 0.0 && diameter < pitch))
    return nullptr;
  return Guarded([&]() -> TopoDS_Shape {
    std::vector<TopoDS_Wire> circles;
    std::vector<TopoDS_Shape> faces{HoleGridPlate(perRow, pitch, diameter, &circles)};
    for (const TopoDS_Wire& circle : circles)
      faces.push_back(BRepBuilderAPI_MakeFace(circle, /*onlyPlane=*/true).Face());
    return Together(faces);
  });
}

namespace
{
// Needs at least three corners, each strictly inside the rectangle. As a rectangle is convex, the
// straight sides between such corners are inside it too, so testing the corners is enough for a
// polygon.
bool InsideRectangle(double width, double height, const std::vector<std::array<double, 2>>& corners)
{
  if (!(width > 0.0 && height > 0.0) || corners.size() < 3)
    return false;
  for (const auto& corner : corners)
    if (!(corner[0] > 0.0 && corner[0] < width && corner[1] > 0.0 && corner[1] < height))
      return false;
  return true;
}

// The corners are laid in z = 0, and the wire runs in the order they are given. HoledRectangle
// relies on that when it works out the polygon's turn from the same list.
TopoDS_Wire PolygonWire(const std::vector<std::array<double, 2>>& corners)
{
  BRepBuilderAPI_MakePolygon polygon;
  for (const auto& corner : corners)
    polygon.Add(gp_Pnt(corner[0], corner[1], 0));
  polygon.Close();
  return polygon.Wire();
}

// The rectangle with the polygon as a hole.
TopoDS_Face HoledRectangle(double width, double height, const std::vector<std::array<double, 2>>& corners)
{
  TopoDS_Face outer =
      Polygon({gp_Pnt(0, 0, 0), gp_Pnt(width, 0, 0), gp_Pnt(width, height, 0), gp_Pnt(0, height, 0)});
  TopoDS_Wire hole = PolygonWire(corners);
  // Twice the signed area by the shoelace sum, positive when the corners run counter-clockwise.
  // For the square (1,1), (2,1), (2,2), (1,2) the terms are -1, 2, 2 and -1: the sum is 2, twice
  // its area of 1. The modulo pairs the last corner with the first.
  double twiceArea = 0.0;
  for (std::size_t i = 0; i < corners.size(); ++i)
  {
    const auto& a = corners[i];
    const auto& b = corners[(i + 1) % corners.size()];
    twiceArea += a[0] * b[1] - b[0] * a[1];
  }
  // The outer boundary is counter-clockwise, so only a counter-clockwise polygon is turned round;
  // a clockwise one already runs against it. Callers may therefore give the corners in either
  // turn.
  if (twiceArea > 0.0)
    hole.Reverse();  // a hole turns against the outer boundary
  BRepBuilderAPI_MakeFace face(outer);
  face.Add(hole);
  return face.Face();
}
}  // namespace

// The corners may be given in either turn, as HoledRectangle sorts that out, but must lie strictly
// inside the plate, so that the hole never opens onto its boundary.
VyrBody_var VyrBodyBuilder::RectangleWithPolygonHole(double width, double height,
                                                     const std::vector<std::array<double, 2>>& corners)
{
  if (!InsideRectangle(width, height, corners))
    return nullptr;
  return Guarded([&]() -> TopoDS_Shape { return HoledRectangle(width, height, corners); });
}

// Each arc is given by its start and a point it passes through; it ends where the next one starts,
// and the last ends at the first start. A circle of radius 5 about (10,10) is {(15,10), (10,15)}
// and {(5,10), (10,5)}. The arcs have to run counter-clockwise, because the hole's wire is
// reversed below whatever its turn.
VyrBody_var VyrBodyBuilder::RectangleWithArcHole(double width, double height,
                                                 const std::vector<std::array<std::array<double, 2>, 2>>& arcs)
{
  std::vector<std::array<double, 2>> points;
  for (const auto& arc : arcs)
    points.insert(points.end(), arc.begin(), arc.end());
  if (arcs.size() < 2 || !InsideRectangle(width, height, points))
    return nullptr;
  // A circle through three points needs them off one line, so this is settled for every arc before
  // any geometry is made.
  for (std::size_t k = 0; k < arcs.size(); ++k)
  {
    const auto& a = arcs[k][0];
    const auto& b = arcs[k][1];
    const auto& c = arcs[(k + 1) % arcs.size()][0];
    // Twice the signed area of the triangle of start, through point and end. For the first arc of
    // the circle above it is (-5) * 0 - 5 * (-10) = 50; it is 0 when the three points lie on a
    // line or two of them coincide.
    const double cross = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
    // An area grows with the square of the size, so the limit is scaled by the larger side
    // squared: a plate 100 wide takes 1e-5 as its limit.
    if (std::fabs(cross) <= 1e-9 * std::max(width, height) * std::max(width, height))
      return nullptr;
  }
  return Guarded([&]() -> TopoDS_Shape {
    TopoDS_Face outer =
        Polygon({gp_Pnt(0, 0, 0), gp_Pnt(width, 0, 0), gp_Pnt(width, height, 0), gp_Pnt(0, height, 0)});
    // Each arc ends on the vertex the next one starts from, so that the edges share their vertices.
    std::vector<TopoDS_Vertex> starts;
    for (const auto& arc : arcs)
      starts.push_back(BRepBuilderAPI_MakeVertex(gp_Pnt(arc[0][0], arc[0][1], 0)).Vertex());
    // The edges go in one after another round the loop, each starting on the vertex the last one
    // ended on, so the wire closes when the last arc reaches the first start.
    BRepBuilderAPI_MakeWire wire;
    for (std::size_t k = 0; k < arcs.size(); ++k)
    {
      const TopoDS_Vertex& from = starts[k];
      const TopoDS_Vertex& to = starts[(k + 1) % arcs.size()];
      const Handle(Geom_TrimmedCurve) curve =
          GC_MakeArcOfCircle(BRep_Tool::Pnt(from), gp_Pnt(arcs[k][1][0], arcs[k][1][1], 0), BRep_Tool::Pnt(to))
              .Value();
      wire.Add(BRepBuilderAPI_MakeEdge(curve, from, to).Edge());
    }
    TopoDS_Wire hole = wire.Wire();
    hole.Reverse();  // a hole turns against the outer boundary
    BRepBuilderAPI_MakeFace face(outer);
    face.Add(hole);
    return face.Face();
  });
}

// The plate with its polygon hole, and a second face that fills the hole. The two are made from
// separate wires over the same corners, so their edges coincide but are not shared, unlike those
// of RectangleWithDiscGrid.
VyrBody_var VyrBodyBuilder::RectangleWithInsert(double width, double height,
                                                const std::vector<std::array<double, 2>>& corners)
{
  if (!InsideRectangle(width, height, corners))
    return nullptr;
  return Guarded([&]() -> TopoDS_Shape {
    const TopoDS_Face insert = BRepBuilderAPI_MakeFace(PolygonWire(corners), /*onlyPlane=*/true).Face();
    return Together({HoledRectangle(width, height, corners), insert});
  });
}

// Like RectangleWithInsert, with the hole filled by several polygons. The pieces are tested
// against the rectangle only; that they fill the hole without overlapping is up to the caller. The
// plate is the first face and the pieces follow in their order.
VyrBody_var VyrBodyBuilder::RectangleWithInsertPieces(double width, double height,
                                                      const std::vector<std::array<double, 2>>& corners,
                                                      const std::vector<std::vector<std::array<double, 2>>>& pieces)
{
  if (!InsideRectangle(width, height, corners) || pieces.empty())
    return nullptr;
  for (const auto& piece : pieces)
    if (!InsideRectangle(width, height, piece))
      return nullptr;
  return Guarded([&]() -> TopoDS_Shape {
    std::vector<TopoDS_Shape> faces{HoledRectangle(width, height, corners)};
    for (const auto& piece : pieces)
      faces.push_back(BRepBuilderAPI_MakeFace(PolygonWire(piece), /*onlyPlane=*/true).Face());
    return Together(faces);
  });
}

// A flat ring about the origin in z = 0. innerStartAngle turns the start of the inner circle, and
// so its one vertex, without changing the ring's shape: with a quarter turn the inner vertex is at
// (0, innerRadius) while the outer one stays at (outerRadius, 0).
VyrBody_var VyrBodyBuilder::Annulus(double outerRadius, double innerRadius, double innerStartAngle)
{
  if (!(innerRadius > 0.0 && outerRadius > innerRadius && std::isfinite(innerStartAngle)))
    return nullptr;
  return Guarded([&]() -> TopoDS_Shape {
    const gp_Circ outer(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0)), outerRadius);
    const gp_Circ inner(
        gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), gp_Dir(std::cos(innerStartAngle), std::sin(innerStartAngle), 0)),
        innerRadius);
    const TopoDS_Wire outerWire = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(outer).Edge()).Wire();
    TopoDS_Wire hole = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(inner).Edge()).Wire();
    hole.Reverse();  // a hole turns against the outer boundary
    // The plane is given here and not found from the wire, so the surface's normal is +z in any
    // case.
    BRepBuilderAPI_MakeFace face(gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), outerWire);
    face.Add(hole);
    return face.Face();
  });
}

// A plate with a round hole, a ring filling the outer part of that hole, and an opening of
// innerRadius left in the middle. The outer circle must stay clear of the plate's sides;
// innerStartAngle places the inner circle's vertex as in Annulus.
VyrBody_var VyrBodyBuilder::RectangleWithRing(double width, double height, double outerRadius,
                                              double innerRadius, double innerStartAngle)
{
  if (!(width > 0.0 && height > 0.0 && innerRadius > 0.0 && outerRadius > innerRadius &&
        2.0 * outerRadius < std::min(width, height) && std::isfinite(innerStartAngle)))
    return nullptr;
  return Guarded([&]() -> TopoDS_Shape {
    const gp_Pnt centre(0.5 * width, 0.5 * height, 0);
    const gp_Circ outer(gp_Ax2(centre, gp_Dir(0, 0, 1), gp_Dir(1, 0, 0)), outerRadius);
    const gp_Circ inner(
        gp_Ax2(centre, gp_Dir(0, 0, 1), gp_Dir(std::cos(innerStartAngle), std::sin(innerStartAngle), 0)),
        innerRadius);
    const TopoDS_Wire circle = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(outer).Edge()).Wire();
    // Copying a wire copies a reference to it and its orientation. Reversing `hole` therefore
    // leaves `circle` as it was, and the plate and the ring are bounded by the same edge and stay
    // connected along it.
    TopoDS_Wire hole = circle;
    hole.Reverse();  // a hole turns against the outer boundary
    BRepBuilderAPI_MakeFace plate(
        Polygon({gp_Pnt(0, 0, 0), gp_Pnt(width, 0, 0), gp_Pnt(width, height, 0), gp_Pnt(0, height, 0)}));
    plate.Add(hole);
    TopoDS_Wire innerHole = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(inner).Edge()).Wire();
    innerHole.Reverse();
    BRepBuilderAPI_MakeFace ring(gp_Pln(centre, gp_Dir(0, 0, 1)), circle);
    ring.Add(innerHole);
    return Together({plate.Face(), ring.Face()});
  });
}

// A strip whose long sides and round end are one smooth edge. That edge runs from (length, 0) back
// to the origin, round a half circle of radius width / 2 and out again to (length, width); a
// straight edge closes the fourth side. With a width of 4 the round end reaches x = -2. The face
// has just two edges.
VyrBody_var VyrBodyBuilder::FoldedStrip(double length, double width)
{
  if (!(length > 0.0 && width > 0.0))
    return nullptr;
  return Guarded([&]() -> TopoDS_Shape {
    const gp_Pnt start(length, 0.0, 0.0);
    const gp_Pnt turnIn(0.0, 0.0, 0.0);
    const gp_Pnt turnOut(0.0, width, 0.0);
    const gp_Pnt end(length, width, 0.0);
    GeomConvert_CompCurveToBSplineCurve fold(GC_MakeSegment(start, turnIn).Value());
    const double tolerance = 1e-7;
    // Add answers false when a piece does not meet the curve's end within the tolerance. No
    // exception comes with that, so the lambda gives back a null shape.
    if (!fold.Add(GC_MakeArcOfCircle(turnIn, gp_Pnt(-0.5 * width, 0.5 * width, 0.0), turnOut).Value(), tolerance) ||
        !fold.Add(GC_MakeSegment(turnOut, end).Value(), tolerance))
      return TopoDS_Shape();
    const TopoDS_Edge folded = BRepBuilderAPI_MakeEdge(fold.BSplineCurve()).Edge();
    // Drawn from the curve's end back to its start, so that the two edges follow each other round
    // the loop.
    const TopoDS_Edge across = BRepBuilderAPI_MakeEdge(end, start).Edge();
    const TopoDS_Wire wire = BRepBuilderAPI_MakeWire(folded, across).Wire();
    return BRepBuilderAPI_MakeFace(wire, /*onlyPlane=*/true).Face();
  });
}

// A plate with a teardrop hole, and a straight slit from the drop's tip to the plate's side. The
// slit joins the hole to the outer boundary, so the face has a single loop, which runs along the
// slit twice. slitAngle is the slit's direction from the tip, measured from +x.
VyrBody_var VyrBodyBuilder::RectangleWithSlitTeardrop(double width, double height, double radius,
                                                      double slitAngle)
{
  // A right-angled tip lies radius × √2 from the circle's centre; its two stretches touch the circle
  // 45 degrees to either side of the x axis.
  const double cx = 0.5 * width;
  const double cy = 0.5 * height;
  // The two tangents from a point to a circle meet at a right angle when the point is radius * √2
  // from the centre. With a radius of 5 and the centre at x = 50 the tip is at x = 57.07, which is
  // why the right side is checked against the tip and the other three against the circle.
  const double reach = radius * M_SQRT2;
  // Seen from the tip, the hole fills the directions from 135 to 225 degrees. An angle below 135
  // degrees either way keeps the slit out of the hole.
  if (!(width > 0.0 && height > 0.0 && radius > 0.0 && cx - radius > 0.0 && cx + reach < width &&
        cy - radius > 0.0 && cy + radius < height && std::fabs(slitAngle) < 0.75 * M_PI))
    return nullptr;
  const gp_Pnt tip(cx + reach, cy, 0);
  // Where the slit leaves the rectangle, and the side it ends on (0 bottom, 1 right, 2 top, 3 left).
  const double dx = std::cos(slitAngle);
  const double dy = std::sin(slitAngle);
  double along = 1e300;
  int side = -1;
  // Keeps the nearest side ahead of the tip. A direction close to zero runs along that pair of
  // sides and would divide by almost nothing, and a negative quotient lies behind the tip. From
  // (57.07, 50) in a plate of 100 by 100, angle 0 leaves the right side alone, at a distance of
  // 42.93.
  const auto reachSide = [&](int which, double distance, double direction) {
    if (std::fabs(direction) > 1e-12 && distance / direction > 0.0 && distance / direction < along)
    {
      along = distance / direction;
      side = which;
    }
  };
  reachSide(0, -tip.Y(), dy);
  reachSide(1, width - tip.X(), dx);
  reachSide(2, height - tip.Y(), dy);
  reachSide(3, -tip.X(), dx);
  const gp_Pnt end(tip.X() + along * dx, tip.Y() + along * dy, 0);
  // A slit that ends at a corner would leave a side of almost no length between its end and that
  // corner when the outline is built, so such an angle is turned down.
  const double atCorner = 1e-6 * std::max(width, height);
  if (side < 0 || (std::min(end.X(), width - end.X()) < atCorner && std::min(end.Y(), height - end.Y()) < atCorner))
    return nullptr;
  return Guarded([&]() -> TopoDS_Shape {
    const gp_Pnt lower(cx + radius * M_SQRT1_2, cy - radius * M_SQRT1_2, 0);
    const gp_Pnt upper(cx + radius * M_SQRT1_2, cy + radius * M_SQRT1_2, 0);
    // Each piece goes after the last, so that the curve starts and ends at the tip.
    GeomConvert_CompCurveToBSplineCurve drop(GC_MakeSegment(tip, lower).Value());
    const double tolerance = 1e-7;
    if (!drop.Add(GC_MakeArcOfCircle(lower, gp_Pnt(cx - radius, cy, 0), upper).Value(), tolerance, /*After=*/true) ||
        !drop.Add(GC_MakeSegment(upper, tip).Value(), tolerance, /*After=*/true))
      return TopoDS_Shape();
    // A closed curve makes its edge with one vertex of its own, which the slit then shares.
    const TopoDS_Edge teardrop = BRepBuilderAPI_MakeEdge(drop.BSplineCurve()).Edge();
    // The slit has to end on this very vertex and not on another at the same place: the wire below
    // is put together by hand, and nothing in it would join the two.
    const TopoDS_Vertex atTip = TopExp::FirstVertex(teardrop);
    const TopoDS_Vertex atEnd = BRepBuilderAPI_MakeVertex(end).Vertex();
    const TopoDS_Edge slit = BRepBuilderAPI_MakeEdge(atEnd, atTip).Edge();

    // One wire: the rectangle's sides counter-clockwise from the slit's end back to it, down the slit,
    // round the hole against the sides' turn, and up the slit again.
    const std::array<gp_Pnt, 4> corners{gp_Pnt(0, 0, 0), gp_Pnt(width, 0, 0), gp_Pnt(width, height, 0),
                                        gp_Pnt(0, height, 0)};
    // Side k runs from corner k to corner k + 1, so the walk from the slit's end goes first to
    // corner side + 1. For a slit ending on the right (side 1) the corners come in the order 2, 3,
    // 0, 1 and then the end again: five edges, as the side that was hit is in two parts.
    std::vector<TopoDS_Vertex> around{atEnd};
    for (int k = 1; k <= 4; ++k)
      around.push_back(BRepBuilderAPI_MakeVertex(corners[static_cast<std::size_t>((side + k) % 4)]).Vertex());
    around.push_back(atEnd);
    // BRep_Builder adds the edges just as they are given, in this order, without looking for
    // connections. That lets the slit appear twice in one wire, but it also means that successive
    // edges must already share their vertices.
    BRep_Builder builder;
    TopoDS_Wire wire;
    builder.MakeWire(wire);
    for (std::size_t k = 0; k + 1 < around.size(); ++k)
      builder.Add(wire, BRepBuilderAPI_MakeEdge(around[k], around[k + 1]).Edge());
    builder.Add(wire, slit);
    // The drop's curve runs from the tip over the lower point, the left and the upper point, which
    // is clockwise. It is already against the turn of the sides and is added unreversed.
    builder.Add(wire, teardrop);
    builder.Add(wire, slit.Reversed());
    // The builder does not work out whether a wire is closed, so the flag is set by hand.
    wire.Closed(true);
    return BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), wire, /*inside=*/true).Face();
  });
}

// The plate of RectangleWithHole cut in two along y = height / 2, the cut passing through the
// hole's centre. Each half is a face of six edges, one of them its half of the circle. The two
// faces have separate edges, which coincide along the two stretches of the cut.
VyrBody_var VyrBodyBuilder::HalvedRectangleWithHole(double width, double height, double radius)
{
  if (!(width > 0.0 && height > 0.0 && radius > 0.0 && 2.0 * radius < std::min(width, height)))
    return nullptr;
  return Guarded([&]() -> TopoDS_Shape {
    const double cx = 0.5 * width;
    const double cy = 0.5 * height;
    const gp_Pnt right(cx + radius, cy, 0);
    const gp_Pnt left(cx - radius, cy, 0);
    // Each half: its three straight sides, the cut to the hole, the half circle, the cut away.
    const auto half = [&](double far, const gp_Pnt& through) {
      BRepBuilderAPI_MakeWire wire;
      const bool below = far < cy;
      const gp_Pnt a(0, cy, 0);
      const gp_Pnt b(0, far, 0);
      const gp_Pnt c(width, far, 0);
      const gp_Pnt d(width, cy, 0);
      // Both halves are walked counter-clockwise, so the hole has to be passed clockwise: from
      // right to left under the centre for the lower half, from left to right over it for the
      // upper one.
      const gp_Pnt first = below ? right : left;
      const gp_Pnt last = below ? left : right;
      if (below)
      {
        wire.Add(BRepBuilderAPI_MakeEdge(b, c).Edge());
        wire.Add(BRepBuilderAPI_MakeEdge(c, d).Edge());
        wire.Add(BRepBuilderAPI_MakeEdge(d, first).Edge());
        wire.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(first, through, last).Value()).Edge());
        wire.Add(BRepBuilderAPI_MakeEdge(last, a).Edge());
        wire.Add(BRepBuilderAPI_MakeEdge(a, b).Edge());
      }
      else
      {
        wire.Add(BRepBuilderAPI_MakeEdge(a, first).Edge());
        wire.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(first, through, last).Value()).Edge());
        wire.Add(BRepBuilderAPI_MakeEdge(last, d).Edge());
        wire.Add(BRepBuilderAPI_MakeEdge(d, c).Edge());
        wire.Add(BRepBuilderAPI_MakeEdge(c, b).Edge());
        wire.Add(BRepBuilderAPI_MakeEdge(b, a).Edge());
      }
      return BRepBuilderAPI_MakeFace(wire.Wire(), /*onlyPlane=*/true).Face();
    };
    // The far side tells the two halves apart: 0 is below the middle and gives the lower half, the
    // height gives the upper one. The point handed with it lies on the hole's bottom or top and
    // picks which half of the circle the arc takes.
    return Together({half(0.0, gp_Pnt(cx, cy - radius, 0)), half(height, gp_Pnt(cx, cy + radius, 0))});
  });
}

// A hole in the middle of the plate, its length along x, with corners rounded from sharp (radius
// 0) up to a slot with round ends (radius half the hole's width). A hole of 20 by 10 with corners
// of 2 has straight sides of 16 and 6; with corners of 5 it is a slot whose straight sides are 10
// long. When length, width and twice the radius are equal, two half circles are left.
VyrBody_var VyrBodyBuilder::RectangleWithRoundedHole(double width, double height, double holeLength,
                                                     double holeWidth, double cornerRadius)
{
  const double r = cornerRadius;
  if (!(width > 0.0 && height > 0.0 && holeLength > 0.0 && holeWidth > 0.0 && r >= 0.0 &&
        2.0 * r <= holeWidth && holeWidth <= holeLength && holeLength < width && holeWidth < height))
    return nullptr;
  return Guarded([&]() -> TopoDS_Shape {
    TopoDS_Face outer =
        Polygon({gp_Pnt(0, 0, 0), gp_Pnt(width, 0, 0), gp_Pnt(width, height, 0), gp_Pnt(0, height, 0)});
    const double x0 = 0.5 * (width - holeLength);
    const double x1 = x0 + holeLength;
    const double y0 = 0.5 * (height - holeWidth);
    const double y1 = y0 + holeWidth;
    // Counter-clockwise from the bottom side; a side of no length (the round ends of a slot) is left out.
    BRepBuilderAPI_MakeWire wire;
    const auto line = [&wire](const gp_Pnt& a, const gp_Pnt& b) {
      if (a.Distance(b) > 1e-9)
        wire.Add(BRepBuilderAPI_MakeEdge(a, b).Edge());
    };
    // A quarter circle counter-clockwise from the angle `from`, about a corner's centre. The
    // corners follow each other at -90, 0, 90 and 180 degrees, each arc starting where the side
    // before it ends. Sharp corners need none, as the sides then meet.
    const auto arc = [&wire, r](double cx, double cy, double from) {
      if (r <= 0.0)
        return;
      const gp_Circ circle(gp_Ax2(gp_Pnt(cx, cy, 0), gp_Dir(0, 0, 1)), r);
      wire.Add(BRepBuilderAPI_MakeEdge(circle, from, from + 0.5 * M_PI).Edge());
    };
    // In a slot the short sides have no length, and each end is one half circle in place of two
    // quarters, so there is no vertex at the middle of the end. The small allowance lets a radius
    // that rounding left just under half the width still count as a slot.
    const bool slot = 2.0 * r >= holeWidth - 1e-9;
    line(gp_Pnt(x0 + r, y0, 0), gp_Pnt(x1 - r, y0, 0));
    if (slot)
    {
      const gp_Circ end(gp_Ax2(gp_Pnt(x1 - r, 0.5 * (y0 + y1), 0), gp_Dir(0, 0, 1)), r);
      wire.Add(BRepBuilderAPI_MakeEdge(end, -0.5 * M_PI, 0.5 * M_PI).Edge());
    }
    else
    {
      arc(x1 - r, y0 + r, -0.5 * M_PI);
      line(gp_Pnt(x1, y0 + r, 0), gp_Pnt(x1, y1 - r, 0));
      arc(x1 - r, y1 - r, 0.0);
    }
    line(gp_Pnt(x1 - r, y1, 0), gp_Pnt(x0 + r, y1, 0));
    if (slot)
    {
      const gp_Circ end(gp_Ax2(gp_Pnt(x0 + r, 0.5 * (y0 + y1), 0), gp_Dir(0, 0, 1)), r);
      wire.Add(BRepBuilderAPI_MakeEdge(end, 0.5 * M_PI, 1.5 * M_PI).Edge());
    }
    else
    {
      arc(x0 + r, y1 - r, 0.5 * M_PI);
      line(gp_Pnt(x0, y1 - r, 0), gp_Pnt(x0, y0 + r, 0));
      arc(x0 + r, y0 + r, M_PI);
    }
    TopoDS_Wire hole = wire.Wire();
    hole.Reverse();  // a hole turns against the outer boundary
    BRepBuilderAPI_MakeFace face(outer);
    face.Add(hole);
    return face.Face();
  });
}

// An L of sheet without thickness: leg 1 flat in z = 0, a quarter of a cylinder, and leg 2
// standing up. With leg1 = 10, leg2 = 5 and a radius of 2, leg 2 stands at x = 12 from z = 2 to z
// = 7. The three faces have their own edges, which coincide along the two bend lines.
VyrBody_var VyrBodyBuilder::BentSheet(double leg1, double leg2, double width, double bendRadius)
{
  if (!(leg1 > 0.0 && leg2 > 0.0 && width > 0.0 && bendRadius > 0.0))
    return nullptr;
  return Guarded([&]() -> TopoDS_Shape {
    const double r = bendRadius;
    const TopoDS_Face first =
        Polygon({gp_Pnt(0, 0, 0), gp_Pnt(leg1, 0, 0), gp_Pnt(leg1, width, 0), gp_Pnt(0, width, 0)});
    // The bend: a quarter of the cylinder about the line x = leg1, z = r, turning from straight
    // down (-z) to +x; the axis runs along -y, so the face's v runs from -width to 0.
    const gp_Cylinder cylinder(gp_Ax3(gp_Pnt(leg1, 0, r), gp_Dir(0, -1, 0), gp_Dir(0, 0, -1)), r);
    const TopoDS_Face bend = BRepBuilderAPI_MakeFace(cylinder, 0.0, 0.5 * M_PI, -width, 0.0).Face();
    const TopoDS_Face second = Polygon({gp_Pnt(leg1 + r, 0, r), gp_Pnt(leg1 + r, 0, r + leg2),
                                        gp_Pnt(leg1 + r, width, r + leg2), gp_Pnt(leg1 + r, width, r)});
    return Together({first, bend, second});
  });
}

// The sheet of BentSheet with a dart pressed across the bend at each centre. For every dart a
// wedge is cut out of the sheet, and the two flat flanks that meet along the dart's ridge are put
// in its place. The legs must be longer than a dart reaches into them, and each dart must lie
// strictly between the sheet's ends.
VyrBody_var VyrBodyBuilder::BentSheetWithDarts(double leg1, double leg2, double width, double bendRadius,
                                               double dartWidth, double dartDepth, const std::vector<double>& centres)
{
  if (!(leg1 > dartDepth && leg2 > dartDepth && dartDepth > 0.0 && bendRadius > 0.0 && dartWidth > 0.0) ||
      centres.empty())
    return nullptr;
  for (const double centre : centres)
    if (!(centre - 0.5 * dartWidth > 0.0 && centre + 0.5 * dartWidth < width))
      return nullptr;
  return Guarded([&]() -> TopoDS_Shape {
    const double r = bendRadius;
    const double x2 = leg1 + r;  // the plane of leg 2
    const double margin = 10.0;
    // The half spaces of the darts have no end, so this box bounds them. It stands out of the
    // sheet by the margin on all sides, so its own faces never lie on the sheet.
    const TopoDS_Shape box =
        BRepPrimAPI_MakeBox(gp_Pnt(-margin, -margin, -margin), gp_Pnt(x2 + margin, width + margin, r + leg2 + margin))
            .Shape();
    // The region inside the bend: within the legs, and on the axis side of the cylinder.
    const TopoDS_Shape outside =
        BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(gp_Pnt(leg1, -margin, 0), gp_Pnt(x2, width + margin, r)).Shape(),
                        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(leg1, -margin, r), gp_Dir(0, 1, 0)), r,
                                                 width + 2 * margin)
                            .Shape())
            .Shape();
    // The corner between the bend's two tangents is taken off by `outside`, which leaves the space
    // on the axis side of the sheet. Both boxes and the cylinder run past the sheet's ends in y,
    // so these solids have no end face at y = 0 or y = width.
    const TopoDS_Shape inside =
        BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(gp_Pnt(0, -margin, 0), gp_Pnt(x2, width + margin, r + leg2)).Shape(), outside)
            .Shape();

    // The bent sheet of BentSheet; the cylinder's own normal points away from its axis, against the
    // legs' normals: turned over, the sheet has one side.
    const gp_Cylinder cylinder(gp_Ax3(gp_Pnt(leg1, 0, r), gp_Dir(0, -1, 0), gp_Dir(0, 0, -1)), r);
    TopoDS_Shape sheet = Together(
        {Polygon({gp_Pnt(0, 0, 0), gp_Pnt(leg1, 0, 0), gp_Pnt(leg1, width, 0), gp_Pnt(0, width, 0)}),
         BRepBuilderAPI_MakeFace(cylinder, 0.0, 0.5 * M_PI, -width, 0.0).Face().Reversed(),
         Polygon({gp_Pnt(x2, 0, r), gp_Pnt(x2, 0, r + leg2), gp_Pnt(x2, width, r + leg2), gp_Pnt(x2, width, r)})});
    std::vector<TopoDS_Shape> darts;
    for (const double middle : centres)
    {
      // The ridge runs through the inside of the bend from a point on leg 1, dartDepth before the
      // bend line, to one on leg 2, dartDepth above it. With leg1 = 50, a radius of 5 and a depth
      // of 10 it goes from (40, 0) to (55, 15) in x and z.
      const gp_Pnt tip1(leg1 - dartDepth, middle, 0.0);
      const gp_Pnt tip2(x2, middle, r + dartDepth);
      const gp_Vec ridge(tip1, tip2);
      // The point at 45 degrees on the bend, on the dart's middle plane. It lies between the
      // dart's two planes on the sheet's side of the ridge, so it can tell each half space which
      // side to fill.
      const gp_Pnt bendMiddle(leg1 + r * M_SQRT1_2, middle, r * (1.0 - M_SQRT1_2));
      // Each of the dart's planes holds the ridge and the point of leg 1's bend line at one side.
      const auto halfSpace = [&](double side) {
        const gp_Pnt corner(leg1, middle + side * 0.5 * dartWidth, 0.0);
        // The order of the cross product does not matter, as bendMiddle picks the side and not the
        // normal.
        const gp_Pln plane(tip1, gp_Dir(ridge.Crossed(gp_Vec(tip1, corner))));
        return BRepPrimAPI_MakeHalfSpace(BRepBuilderAPI_MakeFace(plane).Face(), bendMiddle).Solid();
      };
      // What lies between the two planes, from the ridge outwards through the bend. Its cut
      // through the sheet is the opening, and its part inside the bend carries the flanks that
      // close it.
      const TopoDS_Shape wedge =
          BRepAlgoAPI_Common(BRepAlgoAPI_Common(box, halfSpace(-1.0)).Shape(), halfSpace(1.0)).Shape();
      // The legs lose a V notch, the bend the piece between the planes.
      sheet = BRepAlgoAPI_Cut(sheet, wedge).Shape();
      darts.push_back(BRepAlgoAPI_Common(wedge, inside).Shape());
    }

    std::vector<TopoDS_Shape> faces;
    // The cuts leave the sheet as a nested shape; taking its faces out singly puts them on one
    // level with the darts' flanks in the final compound.
    for (TopExp_Explorer face(sheet, TopAbs_FACE); face.More(); face.Next())
      faces.push_back(face.Current());
    // Each dart's faces on its two planes; the solid's other faces lie on the legs and the bend.
    for (const TopoDS_Shape& dart : darts)
      for (TopExp_Explorer face(dart, TopAbs_FACE); face.More(); face.Next())
      {
        const BRepAdaptor_Surface surface(TopoDS::Face(face.Current()));
        if (surface.GetType() != GeomAbs_Plane)
          continue;
        // The legs' planes have normals with no part along y, and a plane of constant y has
        // nothing else; a flank lies in between. For the ridge above and a dart 6 wide the value
        // is about 0.92. The cylinder's piece is passed over by the test for planes.
        const double across = std::fabs(surface.Plane().Axis().Direction().Y());
        if (across > 1e-6 && across < 1.0 - 1e-6)
          faces.push_back(face.Current());
      }
    return Together(faces);
  });
}

// BentSheet with its bend in several faces side by side round the cylinder, each the full width:
// strips + 2 faces, leg 1 first and leg 2 last. Three strips take 30 degrees each. One strip's end
// angle and the next one's start are the same product, so they meet exactly.
VyrBody_var VyrBodyBuilder::BentSheetInStrips(double leg1, double leg2, double width, double bendRadius, int strips)
{
  if (!(leg1 > 0.0 && leg2 > 0.0 && width > 0.0 && bendRadius > 0.0 && strips > 0))
    return nullptr;
  return Guarded([&]() -> TopoDS_Shape {
    const double r = bendRadius;
    std::vector<TopoDS_Shape> faces;
    faces.push_back(Polygon({gp_Pnt(0, 0, 0), gp_Pnt(leg1, 0, 0), gp_Pnt(leg1, width, 0), gp_Pnt(0, width, 0)}));
    // The bend as in BentSheet, its quarter turn shared among the strips.
    const gp_Cylinder cylinder(gp_Ax3(gp_Pnt(leg1, 0, r), gp_Dir(0, -1, 0), gp_Dir(0, 0, -1)), r);
    const double step = 0.5 * M_PI / strips;
    for (int k = 0; k < strips; ++k)
      faces.push_back(BRepBuilderAPI_MakeFace(cylinder, k * step, (k + 1) * step, -width, 0.0).Face());
    faces.push_back(Polygon({gp_Pnt(leg1 + r, 0, r), gp_Pnt(leg1 + r, 0, r + leg2), gp_Pnt(leg1 + r, width, r + leg2),
                             gp_Pnt(leg1 + r, width, r)}));
    return Together(faces);
  });
}

// BentSheet cut into bands across its width. Each band adds leg 1, bend and leg 2 in turn, so the
// faces of band k are 3k to 3k + 2. Adjoining bands compute their common line from the same
// expression and coincide there, with separate edges.
VyrBody_var VyrBodyBuilder::BentSheetCutAcross(double leg1, double leg2, double width, double bendRadius, int pieces)
{
  if (!(leg1 > 0.0 && leg2 > 0.0 && width > 0.0 && bendRadius > 0.0 && pieces > 0))
    return nullptr;
  return Guarded([&]() -> TopoDS_Shape {
    const double r = bendRadius;
    const double x2 = leg1 + r;
    const gp_Cylinder cylinder(gp_Ax3(gp_Pnt(leg1, 0, r), gp_Dir(0, -1, 0), gp_Dir(0, 0, -1)), r);
    std::vector<TopoDS_Shape> faces;
    for (int k = 0; k < pieces; ++k)
    {
      const double y0 = width * k / pieces;
      const double y1 = width * (k + 1) / pieces;
      faces.push_back(Polygon({gp_Pnt(0, y0, 0), gp_Pnt(leg1, y0, 0), gp_Pnt(leg1, y1, 0), gp_Pnt(0, y1, 0)}));
      // The cylinder's axis runs along -y: the band [y0, y1] is v in [-y1, -y0].
      faces.push_back(BRepBuilderAPI_MakeFace(cylinder, 0.0, 0.5 * M_PI, -y1, -y0).Face());
      faces.push_back(Polygon({gp_Pnt(x2, y0, r), gp_Pnt(x2, y0, r + leg2), gp_Pnt(x2, y1, r + leg2), gp_Pnt(x2, y1, r)}));
    }
    return Together(faces);
  });
}

// A sheet folded into a square wave: flat panels of equal length joined by quarter bends, starting
// with a panel along +x in z = 0. Panels and bends alternate, one panel more than bends, so 2 *
// bends + 1 faces in the order of the walk.
VyrBody_var VyrBodyBuilder::CorrugatedSheet(int bends, double flat, double width, double bendRadius)
{
  if (!(bends > 0 && flat > 0.0 && width > 0.0 && bendRadius > 0.0))
    return nullptr;
  return Guarded([&]() -> TopoDS_Shape {
    const double r = bendRadius;
    std::vector<TopoDS_Shape> faces;
    // The profile is walked in the (x, z) plane from the origin along +x; its left is +z.
    double px = 0.0, pz = 0.0;
    double dx = 1.0, dz = 0.0;
    const auto run = [&]() {
      // Adds the panel from the current point along the current direction and moves the point to
      // its end, where the next bend starts.
      const double qx = px + flat * dx, qz = pz + flat * dz;
      faces.push_back(Polygon({gp_Pnt(px, 0, pz), gp_Pnt(qx, 0, qz), gp_Pnt(qx, width, qz), gp_Pnt(px, width, pz)}));
      px = qx;
      pz = qz;
    };
    run();
    for (int k = 0; k < bends; ++k)
    {
      // The turns repeat as left, right, right, left. Starting along +x the walk goes up, along,
      // down and along again, and after four bends it is back at its first height and direction.
      const double turn = (k % 4 == 0 || k % 4 == 3) ? 1.0 : -1.0;  // +1 turns left
      // The centre lies on the turning side, at r from the profile.
      const double cx = px - turn * r * dz, cz = pz + turn * r * dx;
      const gp_Dir toStart(px - cx, 0.0, pz - cz);
      // The axis runs along -y from y = 0, so the face's v runs from -width to 0; its u turns from
      // the start point either way, whichever the turn takes.
      const gp_Ax3 axes(gp_Pnt(cx, 0, cz), gp_Dir(0, -1, 0), toStart);
      const gp_Cylinder cylinder(axes, r);
      // The old direction's left, or its right for a right turn. With a panel of 10 and a radius
      // of 2 the first bend has its centre at (10, 2), turns +x into +z and ends at (12, 2).
      const double ndx = -turn * dz, ndz = turn * dx;  // the direction a quarter turn on
      const double ex = cx + turn * r * ndz, ez = cz - turn * r * ndx;
      const gp_Dir y = axes.YDirection();
      // All the cylinders have their axis along -y, so growing u turns one way only. If a quarter
      // turn of u from the start reaches the bend's end, the face takes the quarter after the
      // start, otherwise the quarter before it. Without this the right turns would bulge the wrong
      // way.
      const bool forward = std::hypot(cx + r * y.X() - ex, cz + r * y.Z() - ez) < 1e-6 * (1.0 + r);
      faces.push_back(forward ? BRepBuilderAPI_MakeFace(cylinder, 0.0, 0.5 * M_PI, -width, 0.0).Face()
                              : BRepBuilderAPI_MakeFace(cylinder, -0.5 * M_PI, 0.0, -width, 0.0).Face());
      // Only now may the point and direction move on: the centre, the axes and the end were all
      // worked out from the old ones.
      px = ex;
      pz = ez;
      dx = ndx;
      dz = ndz;
      run();
    }
    return Together(faces);
  });
}

// Two upright walls at x = radius and x = -radius, joined over the top by half a cylinder and open
// below. `height` is that of the walls; the crest lies at height + radius. The faces follow each
// other over the rib from +x to -x.
VyrBody_var VyrBodyBuilder::RoundedRib(double height, double width, double radius)
{
  if (!(height > 0.0 && width > 0.0 && radius > 0.0))
    return nullptr;
  return Guarded([&]() -> TopoDS_Shape {
    const double r = radius;
    const TopoDS_Face right =
        Polygon({gp_Pnt(r, 0, 0), gp_Pnt(r, width, 0), gp_Pnt(r, width, height), gp_Pnt(r, 0, height)});
    // The top: half of the cylinder about the line x = 0, z = height, from +x over +z to -x; the
    // axis runs along -y, so the face's v runs from -width to 0.
    const gp_Cylinder cylinder(gp_Ax3(gp_Pnt(0, 0, height), gp_Dir(0, -1, 0), gp_Dir(1, 0, 0)), r);
    const TopoDS_Face top = BRepBuilderAPI_MakeFace(cylinder, 0.0, M_PI, -width, 0.0).Face();
    const TopoDS_Face left =
        Polygon({gp_Pnt(-r, 0, height), gp_Pnt(-r, width, height), gp_Pnt(-r, width, 0), gp_Pnt(-r, 0, 0)});
    return Together({right, top, left});
  });
}

// A sheet folded back over itself: leg 1 in z = 0, a half turn, and a second leg of the same size
// above it at z = 2 * radius. The turn is split at x = leg + radius into two quarter faces.
VyrBody_var VyrBodyBuilder::HemmedSheet(double leg, double width, double radius)
{
  if (!(leg > 0.0 && width > 0.0 && radius > 0.0))
    return nullptr;
  return Guarded([&]() -> TopoDS_Shape {
    const double r = radius;
    // Leg 1 wound so that its normal is -z, as the turn's at its first line.
    const TopoDS_Face first =
        Polygon({gp_Pnt(0, 0, 0), gp_Pnt(0, width, 0), gp_Pnt(leg, width, 0), gp_Pnt(leg, 0, 0)});
    // The turn: the cylinder about the line x = leg, z = r, from straight down (-z) over +x to
    // straight up; the axis runs along -y, so the faces' v runs from -width to 0, and the surface's
    // own normal points away from the axis.
    const gp_Cylinder cylinder(gp_Ax3(gp_Pnt(leg, 0, r), gp_Dir(0, -1, 0), gp_Dir(0, 0, -1)), r);
    const TopoDS_Face lower = BRepBuilderAPI_MakeFace(cylinder, 0.0, 0.5 * M_PI, -width, 0.0).Face();
    const TopoDS_Face upper = BRepBuilderAPI_MakeFace(cylinder, 0.5 * M_PI, M_PI, -width, 0.0).Face();
    const TopoDS_Face second = Polygon(
        {gp_Pnt(0, 0, 2 * r), gp_Pnt(leg, 0, 2 * r), gp_Pnt(leg, width, 2 * r), gp_Pnt(0, width, 2 * r)});
    return Together({first, lower, upper, second});
  });
}

namespace
{
// The arc of the circle about `centre` from `from` to `to`, through the point of the circle half
// way round between them (the shorter way).
TopoDS_Edge ArcAbout(const gp_Pnt& centre, const gp_Pnt& from, const gp_Pnt& to)
{
  // `from` and `to` have to be equally far from the centre, as the radius is taken from `from`
  // alone. The angle between them must be below half a turn: the sum of two opposite unit vectors
  // is zero and gives no direction.
  const gp_Vec a(centre, from);
  const gp_Vec b(centre, to);
  // The sum of the two unit vectors halves the angle between them, and is then brought to the
  // circle's radius. From (2, 0) to (0, 2) about the origin the middle point is (1.41, 1.41).
  const gp_Vec half = (a.Normalized() + b.Normalized()).Normalized() * a.Magnitude();
  return BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(from, centre.Translated(half), to).Value()).Edge();
}
}  // namespace

// A plate in z = 0 with a raised bead that runs from an upright wall in y = 0 along +y to a round
// end. In section the bead is a crown arc that passes smoothly into a hollow foot arc on each
// side, both turning through `angle`. The result has ten faces: four of the straight run, four of
// the round end, the plate and the wall.
VyrBody_var VyrBodyBuilder::BeadAgainstWall(double width, double length, double wallHeight, double beadLength,
                                            double crownRadius, double footRadius, double angle)
{
  const double R = crownRadius;
  const double r = footRadius;
  // The crown's and the foot's centres are R + r apart along the common radius at the joint, which
  // gives both measures. With R = 10, r = 5 and 60 degrees the bead is 12.99 wide to each side and
  // 7.5 high.
  const double foot = (R + r) * std::sin(angle);           // half the bead's width
  const double height = (R + r) * (1.0 - std::cos(angle));  // of the crown over the plate
  const double centreX = 0.5 * width;  // of the bead
  // The sizes must leave some plate on both sides of the bead and beyond its round end, and some
  // wall over its crown; otherwise the outlines below would touch or cross themselves.
  if (!(R > 0.0 && r > 0.0 && angle > 0.0 && angle < 0.5 * M_PI && beadLength > 0.0 && width > 2.0 * foot &&
        length > beadLength + foot && wallHeight > height))
    return nullptr;
  return Guarded([&]() -> TopoDS_Shape {
    // The half section on side s (+1 towards +x) in the plane y = const: the crown arc from the top
    // to the joint, then the foot arc from the joint down to the plate.
    const auto top = [&](double y) { return gp_Pnt(centreX, y, height); };
    // The joint seen from the foot's circle. Seen from the crown's it is at height - R * (1 -
    // cos(angle)), which is the same: 7.5 - 5 = 2.5 in the example above. Bead and wall both take
    // their points from here, so their outlines coincide.
    const auto joint = [&](double s, double y) { return gp_Pnt(centreX + s * R * std::sin(angle), y, r * (1.0 - std::cos(angle))); };
    const auto toe = [&](double s, double y) { return gp_Pnt(centreX + s * foot, y, 0.0); };
    const auto crownArc = [&](double s, double y) {
      return ArcAbout(gp_Pnt(centreX, y, height - R), top(y), joint(s, y));
    };
    const auto footArc = [&](double s, double y) {
      return ArcAbout(gp_Pnt(centreX + s * foot, y, r), joint(s, y), toe(s, y));
    };

    std::vector<TopoDS_Shape> faces;
    // The straight run, from the wall to the round end.
    for (const double s : {1.0, -1.0})
      for (const TopoDS_Edge& edge : {crownArc(s, 0.0), footArc(s, 0.0)})
        faces.push_back(BRepPrimAPI_MakePrism(edge, gp_Vec(0.0, beadLength, 0.0)).Shape());
    // The round end: each half section turned a quarter turn about the vertical through the end's
    // centre, towards +y.
    for (const double s : {1.0, -1.0})
    {
      // A quarter turn about +z takes the +x side to +y, but the -x side to -y. Pointing the axis
      // down for that side brings both half sections round to the end's tip.
      const gp_Ax1 axis(gp_Pnt(centreX, beadLength, 0.0), gp_Dir(0.0, 0.0, s));
      for (const TopoDS_Edge& edge : {crownArc(s, beadLength), footArc(s, beadLength)})
        faces.push_back(BRepPrimAPI_MakeRevol(edge, axis, 0.5 * M_PI).Shape());
    }

    // The plate, round the bead's footprint, which opens on the wall.
    const gp_Pnt endCentre(centreX, beadLength, 0.0);
    const gp_Pnt endTip(centreX, beadLength + foot, 0.0);
    // The outline goes once round the plate's outer sides and follows the bead's toes in between.
    // The round end is drawn as two quarter arcs that meet at the tip, because the revolved foot
    // faces also end there and their edges are to match.
    BRepBuilderAPI_MakeWire plate;
    plate.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), toe(-1.0, 0.0)).Edge());
    plate.Add(BRepBuilderAPI_MakeEdge(toe(-1.0, 0.0), toe(-1.0, beadLength)).Edge());
    plate.Add(ArcAbout(endCentre, toe(-1.0, beadLength), endTip));
    plate.Add(ArcAbout(endCentre, endTip, toe(1.0, beadLength)));
    plate.Add(BRepBuilderAPI_MakeEdge(toe(1.0, beadLength), toe(1.0, 0.0)).Edge());
    plate.Add(BRepBuilderAPI_MakeEdge(toe(1.0, 0.0), gp_Pnt(width, 0, 0)).Edge());
    plate.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(width, 0, 0), gp_Pnt(width, length, 0)).Edge());
    plate.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(width, length, 0), gp_Pnt(0, length, 0)).Edge());
    plate.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(0, length, 0), gp_Pnt(0, 0, 0)).Edge());
    faces.push_back(BRepBuilderAPI_MakeFace(plate.Wire(), /*onlyPlane=*/true).Face());

    // The wall in y = 0, whose foot follows the bead's section where the bead runs into it.
    BRepBuilderAPI_MakeWire wall;
    // Up one side, over the top and down the other, then back along the foot through the same
    // toes, joints and top as the bead's section at y = 0. Its four arcs fall in with the end
    // edges of the four straight faces.
    wall.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(0, 0, wallHeight)).Edge());
    wall.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, wallHeight), gp_Pnt(width, 0, wallHeight)).Edge());
    wall.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(width, 0, wallHeight), gp_Pnt(width, 0, 0)).Edge());
    wall.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(width, 0, 0), toe(1.0, 0.0)).Edge());
    wall.Add(ArcAbout(gp_Pnt(centreX + foot, 0.0, r), toe(1.0, 0.0), joint(1.0, 0.0)));
    wall.Add(ArcAbout(gp_Pnt(centreX, 0.0, height - R), joint(1.0, 0.0), top(0.0)));
    wall.Add(ArcAbout(gp_Pnt(centreX, 0.0, height - R), top(0.0), joint(-1.0, 0.0)));
    wall.Add(ArcAbout(gp_Pnt(centreX - foot, 0.0, r), joint(-1.0, 0.0), toe(-1.0, 0.0)));
    wall.Add(BRepBuilderAPI_MakeEdge(toe(-1.0, 0.0), gp_Pnt(0, 0, 0)).Edge());
    faces.push_back(BRepBuilderAPI_MakeFace(wall.Wire(), /*onlyPlane=*/true).Face());
    return Together(faces);
  });
}

// The round wall alone, open at both ends, about the z axis from z = 0 up. The face goes the full
// turn, so it closes on itself along a seam at +x.
VyrBody_var VyrBodyBuilder::Tube(double radius, double length)
{
  if (!(radius > 0.0 && length > 0.0))
    return nullptr;
  return Guarded([&]() -> TopoDS_Shape {
    const gp_Cylinder cylinder(gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), radius);
    return BRepBuilderAPI_MakeFace(cylinder, 0.0, 2.0 * M_PI, 0.0, length).Face();
  });
}

// The same wall as Tube, with its cylinder turned into a B-spline surface of the same shape. Code
// that asks for the surface's type then finds no cylinder.
VyrBody_var VyrBodyBuilder::NurbsTube(double radius, double length)
{
  if (!(radius > 0.0 && length > 0.0))
    return nullptr;
  return Guarded([&]() -> TopoDS_Shape {
    const gp_Cylinder cylinder(gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), radius);
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(cylinder, 0.0, 2.0 * M_PI, 0.0, length).Face();
    BRepBuilderAPI_NurbsConvert convert(face, /*copy=*/true);
    return convert.Shape();
  });
}

// A flat sector of a circle in z = 0 and, standing on its arc, a three-sided piece of the
// cylinder. The piece is `height` tall at the sector's first radius and runs out to nothing at the
// arc's other end. Both outlines use the same edge for the arc.
VyrBody_var VyrBodyBuilder::SectorWithCylinderSliver(double radius, double angle, double height)
{
  if (!(radius > 0.0 && angle > 0.0 && angle < M_PI && height > 0.0))
    return nullptr;
  return Guarded([&]() -> TopoDS_Shape {
    // The cylinder's seam lies a radian behind the generator, away from the sliver.
    constexpr double kSeamOffset = 1.0;
    // The frame's x direction is turned back by the offset, so the point (radius, 0, 0) lies at u
    // = 1 and the sliver covers u from 1 to 1 + angle. As the angle is below π this stays short of
    // 2π, and the outline never crosses the seam.
    const gp_Ax3 frame(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), gp_Dir(std::cos(-kSeamOffset), std::sin(-kSeamOffset), 0));
    const Handle(Geom_CylindricalSurface) cylinder = new Geom_CylindricalSurface(frame, radius);
    const TopoDS_Vertex centre = BRepBuilderAPI_MakeVertex(gp_Pnt(0, 0, 0));
    const TopoDS_Vertex start = BRepBuilderAPI_MakeVertex(gp_Pnt(radius, 0, 0));
    const TopoDS_Vertex end =
        BRepBuilderAPI_MakeVertex(gp_Pnt(radius * std::cos(angle), radius * std::sin(angle), 0));
    const TopoDS_Vertex top = BRepBuilderAPI_MakeVertex(gp_Pnt(radius, 0, height));
    // The sliver's sides are straight in the cylinder's parameters, their 3D curves built from them.
    const auto onCylinder = [&cylinder](const gp_Pnt2d& from, const gp_Pnt2d& to, const TopoDS_Vertex& first,
                                        const TopoDS_Vertex& last) {
      const Handle(Geom2d_TrimmedCurve) segment = GCE2d_MakeSegment(from, to);
      TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(segment, cylinder, first, last);
      // An edge made from a curve in the surface's parameters has no 3D curve yet. The flat sector
      // takes the arc as well and knows nothing of the cylinder, so the 3D curve has to be there
      // first.
      BRepLib::BuildCurves3d(edge);
      return edge;
    };
    const gp_Pnt2d a(kSeamOffset, 0.0);
    const gp_Pnt2d b(kSeamOffset + angle, 0.0);
    const gp_Pnt2d t(kSeamOffset, height);
    const TopoDS_Edge arc = onCylinder(a, b, start, end);
    const TopoDS_Edge diagonal = onCylinder(b, t, end, top);
    const TopoDS_Edge generator = onCylinder(t, a, top, start);
    BRepBuilderAPI_MakeWire outline(arc, diagonal, generator);
    ShapeFix_Face fix(BRepBuilderAPI_MakeFace(cylinder, outline.Wire(), /*inside=*/true).Face());
    fix.Perform();
    const TopoDS_Face sliver = fix.Face();

    const TopoDS_Edge first = BRepBuilderAPI_MakeEdge(centre, start);
    const TopoDS_Edge last = BRepBuilderAPI_MakeEdge(end, centre);
    // The sector is closed by two radii on the same centre, start and end vertices, with `arc`
    // between them, the edge already used for the sliver's outline.
    BRepBuilderAPI_MakeWire sectorOutline(first, arc, last);
    const TopoDS_Face sector = BRepBuilderAPI_MakeFace(sectorOutline.Wire(), /*onlyPlane=*/true).Face();
    return Together({sector, sliver});
  });
}

// Two three-sided pieces on one arc in z = 0: one rises on a cylinder, the other goes down on a
// cone that narrows below the arc. The cone's radius falls by half the distance along it, so a
// height below twice the radius keeps its tip short of the apex. Each piece has an arc edge of its
// own, though both arcs use the same two end vertices.
VyrBody_var VyrBodyBuilder::CylinderAndConeSlivers(double radius, double angle, double height)
{
  if (!(radius > 0.0 && angle > 0.0 && angle < M_PI && height > 0.0 && height < 2.0 * radius))
    return nullptr;
  return Guarded([&]() -> TopoDS_Shape {
    constexpr double kSeamOffset = 1.0;  // the seams lie a radian behind the generators
    constexpr double kHalfAngle = M_PI / 6.0;
    const gp_Ax3 frame(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), gp_Dir(std::cos(-kSeamOffset), std::sin(-kSeamOffset), 0));
    const Handle(Geom_CylindricalSurface) cylinder = new Geom_CylindricalSurface(frame, radius);
    const Handle(Geom_ConicalSurface) cone = new Geom_ConicalSurface(frame, kHalfAngle, radius);
    const TopoDS_Vertex start = BRepBuilderAPI_MakeVertex(gp_Pnt(radius, 0, 0));
    const TopoDS_Vertex end =
        BRepBuilderAPI_MakeVertex(gp_Pnt(radius * std::cos(angle), radius * std::sin(angle), 0));
    const TopoDS_Vertex top = BRepBuilderAPI_MakeVertex(gp_Pnt(radius, 0, height));
    // The point at v = -height on the cone: with a radius of 10 and a height of 4, x = 8 and z =
    // -3.46. It has to agree with the surface there, because the edges ending at this vertex are
    // given in the cone's parameters.
    const TopoDS_Vertex foot = BRepBuilderAPI_MakeVertex(
        gp_Pnt(radius - height * std::sin(kHalfAngle), 0, -height * std::cos(kHalfAngle)));
    // Each sliver's sides are straight in its surface's parameters, their 3D curves built from them.
    const auto sliver = [&](const Handle(Geom_Surface)& surface, double far, const TopoDS_Vertex& tip) {
      const auto side = [&surface](const gp_Pnt2d& from, const gp_Pnt2d& to, const TopoDS_Vertex& first,
                                   const TopoDS_Vertex& last) {
        TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(GCE2d_MakeSegment(from, to).Value(), surface, first, last);
        BRepLib::BuildCurves3d(edge);
        return edge;
      };
      // The parameters of the arc's two ends and of the tip over its start. `far` is the tip's v:
      // positive on the cylinder, which goes up, and negative on the cone, which goes down.
      const gp_Pnt2d a(kSeamOffset, 0.0);
      const gp_Pnt2d b(kSeamOffset + angle, 0.0);
      const gp_Pnt2d t(kSeamOffset, far);
      BRepBuilderAPI_MakeWire outline(side(a, b, start, end), side(b, t, end, tip), side(t, a, tip, start));
      ShapeFix_Face fix(BRepBuilderAPI_MakeFace(surface, outline.Wire(), /*inside=*/true).Face());
      fix.Perform();
      return fix.Face();
    };
    return Together({sliver(cylinder, height, top), sliver(cone, -height, foot)});
  });
}

// A tube of elliptic section, open at both ends, with semi-axis a along x and b along y. The
// surface is an ellipse swept along z, so its u is the ellipse's angle and its v the length. When
// b is the larger one, u starts at +y and not at +x.
VyrBody_var VyrBodyBuilder::EllipticTube(double a, double b, double length)
{
  if (!(a > 0.0 && b > 0.0 && length > 0.0))
    return nullptr;
  return Guarded([&]() -> TopoDS_Shape {
    // An ellipse keeps its major radius along its x direction: the larger semi-axis takes it.
    const gp_Dir across = a >= b ? gp_Dir(1, 0, 0) : gp_Dir(0, 1, 0);
    const gp_Elips ellipse(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), across), std::max(a, b), std::min(a, b));
    const Handle(Geom_Surface) swept =
        new Geom_SurfaceOfLinearExtrusion(new Geom_Ellipse(ellipse), gp_Dir(0, 0, 1));
    return BRepBuilderAPI_MakeFace(swept, 0.0, 2.0 * M_PI, 0.0, length, 1e-7).Face();
  });
}

// An ellipse, or an arc of it, standing in the plane y = 0 with its centre at x = distance, turned
// fully about the z axis. The angles are the ellipse's own parameters, 0 pointing away from the
// axis. From 0 to π in two pieces gives the upper half as two faces that meet at the top. The last
// test keeps the profile off the axis.
VyrBody_var VyrBodyBuilder::EllipticRing(double distance, double a, double b, double from, double to,
                                         int pieces)
{
  if (!(b > 0.0 && a >= b && to > from && pieces > 0 && distance - a > 0.0))
    return nullptr;
  return Guarded([&]() -> TopoDS_Shape {
    // The ellipse's x direction is +x and, about -y, its y direction is +z.
    const gp_Elips ellipse(gp_Ax2(gp_Pnt(distance, 0, 0), gp_Dir(0, -1, 0), gp_Dir(1, 0, 0)), a, b);
    const Handle(Geom_Ellipse) curve = new Geom_Ellipse(ellipse);
    BRepBuilderAPI_MakeWire profile;
    for (int piece = 0; piece < pieces; ++piece)
      profile.Add(BRepBuilderAPI_MakeEdge(curve, from + (to - from) * piece / pieces,
                                          from + (to - from) * (piece + 1) / pieces)
                      .Edge());
    return BRepPrimAPI_MakeRevol(profile.Wire(), gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 2.0 * M_PI)
        .Shape();
  });
}

// A square sheet through the origin, rising along y by the tilt, with upright tubes that start on
// it and end at z = height. Folded, the sheet rises with |y| to both sides of a crease along x.
// Sheet and tubes are fused, so they share their edges where they meet.
VyrBody_var VyrBodyBuilder::TubesThroughTiltedSheet(double side, double tilt, double radius, double height,
                                                     const std::vector<std::array<double, 2>>& centres,
                                                     bool folded)
{
  if (!(side > 0.0 && radius > 0.0 && std::fabs(tilt) < 0.5 * M_PI) || centres.empty())
    return nullptr;
  const double half = 0.5 * side;
  const double slope = std::tan(tilt);
  // A tube must lie within the sheet as seen from above and end above the highest point the sheet
  // can have under it. With a tilt of 45 degrees, a centre at y = 20 and a radius of 5 the height
  // must be over 25.
  for (const std::array<double, 2>& centre : centres)
    if (std::fabs(centre[0]) + radius >= half || std::fabs(centre[1]) + radius >= half ||
        height <= (std::fabs(centre[1]) + radius) * std::fabs(slope))
      return nullptr;
  return Guarded([&]() -> TopoDS_Shape {
    const auto sheetHeight = [&](double y) { return (folded ? std::fabs(y) : y) * slope; };
    const auto onSheet = [&](double x, double y) { return gp_Pnt(x, y, sheetHeight(y)); };
    // Below every point of the sheet.
    const double depth = half * std::fabs(slope) + 1.0;
    BRepAlgoAPI_Fuse fuse;
    TopTools_ListOfShape arguments;
    TopTools_ListOfShape tools;
    if (folded)
    {
      arguments.Append(Polygon({onSheet(-half, -half), onSheet(half, -half), onSheet(half, 0.0), onSheet(-half, 0.0)}));
      arguments.Append(Polygon({onSheet(-half, 0.0), onSheet(half, 0.0), onSheet(half, half), onSheet(-half, half)}));
    }
    else
      arguments.Append(Polygon({onSheet(-half, -half), onSheet(half, -half), onSheet(half, half),
                                onSheet(-half, half)}));
    for (const std::array<double, 2>& centre : centres)
    {
      const gp_Cylinder cylinder(gp_Ax3(gp_Pnt(centre[0], centre[1], 0.0), gp_Dir(0, 0, 1)), radius);
      tools.Append(BRepBuilderAPI_MakeFace(cylinder, 0.0, 2.0 * M_PI, -depth, height).Face());
    }
    fuse.SetArguments(arguments);
    fuse.SetTools(tools);
    fuse.Build();
    // Thrown only to reach Guarded, which turns it into null like Open CASCADE's own failures.
    if (!fuse.IsDone())
      throw Standard_Failure("the sheet and its tubes could not be fused");
    // The fuse splits the sheet at each tube and each tube at the sheet: the disc inside a tube
    // and the stretch of tube under the sheet go.
    std::vector<TopoDS_Shape> faces;
    for (TopExp_Explorer face(fuse.Shape(), TopAbs_FACE); face.More(); face.Next())
    {
      GProp_GProps properties;
      BRepGProp::SurfaceProperties(face.Current(), properties);
      const gp_Pnt middle = properties.CentreOfMass();
      const BRepAdaptor_Surface surface(TopoDS::Face(face.Current()));
      if (surface.GetType() == GeomAbs_Plane)
      {
        bool inside = false;
        for (const std::array<double, 2>& centre : centres)
          inside = inside || std::hypot(middle.X() - centre[0], middle.Y() - centre[1]) < radius;
        if (!inside)
          faces.push_back(face.Current());
      }
      else if (middle.Z() > sheetHeight(middle.Y()))
        faces.push_back(face.Current());
    }
    return Together(faces);
  });
}

// Three sheets that meet along the line x = 0, z = 0: two flat ones left and right of it and one
// standing up. Each has its own edge along that line, so three edges coincide there.
VyrBody_var VyrBodyBuilder::TJunction(double length, double height, double width)
{
  if (!(length > 0.0 && height > 0.0 && width > 0.0))
    return nullptr;
  return Guarded([&]() -> TopoDS_Shape {
    const TopoDS_Face left =
        Polygon({gp_Pnt(-length, 0, 0), gp_Pnt(0, 0, 0), gp_Pnt(0, width, 0), gp_Pnt(-length, width, 0)});
    const TopoDS_Face right =
        Polygon({gp_Pnt(0, 0, 0), gp_Pnt(length, 0, 0), gp_Pnt(length, width, 0), gp_Pnt(0, width, 0)});
    const TopoDS_Face up =
        Polygon({gp_Pnt(0, 0, 0), gp_Pnt(0, width, 0), gp_Pnt(0, width, height), gp_Pnt(0, 0, height)});
    return Together({left, right, up});
  });
}

// Two sheets side by side along x = width / 2. The right one has a shallow three-cornered notch in
// that side, so a slit opens between them that is `gap` wide at its middle and closes at both
// ends. Keeping the gap below half the width leaves the notch inside the right sheet.
VyrBody_var VyrBodyBuilder::SlitSheet(double width, double height, double slitLength, double gap)
{
  if (!(width > 0.0 && height > 0.0 && slitLength > 0.0 && slitLength < height && gap > 0.0 && gap < 0.5 * width))
    return nullptr;
  return Guarded([&]() -> TopoDS_Shape {
    const double x = 0.5 * width;
    const double y0 = 0.5 * (height - slitLength);
    const double y1 = y0 + slitLength;
    // The left sheet's straight side has corners at both ends of the slit though it does not bend
    // there. It is thus in three edges, of which the outer two match the right sheet's. With a
    // height of 100 and a slit of 40 the corners are at 30 and 70.
    const TopoDS_Face left = Polygon({gp_Pnt(0, 0, 0), gp_Pnt(x, 0, 0), gp_Pnt(x, y0, 0), gp_Pnt(x, y1, 0),
                                      gp_Pnt(x, height, 0), gp_Pnt(0, height, 0)});
    const TopoDS_Face right =
        Polygon({gp_Pnt(x, 0, 0), gp_Pnt(width, 0, 0), gp_Pnt(width, height, 0), gp_Pnt(x, height, 0),
                 gp_Pnt(x, y1, 0), gp_Pnt(x + gap, 0.5 * height, 0), gp_Pnt(x, y0, 0)});
    return Together({left, right});
  });
}

// A face between two shallow arcs over the same chord, with a sharp tip at each end and `gap` as
// its thickness in the middle. Each arc rises by half the gap, so a gap below the chord keeps both
// flatter than a half circle.
VyrBody_var VyrBodyBuilder::Lens(double chord, double gap)
{
  if (!(chord > 0.0 && gap > 0.0 && gap < chord))
    return nullptr;
  return Guarded([&]() -> TopoDS_Shape {
    const gp_Pnt a(0.0, 0.0, 0.0);
    const gp_Pnt b(chord, 0.0, 0.0);
    const TopoDS_Edge lower =
        BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(a, gp_Pnt(0.5 * chord, -0.5 * gap, 0.0), b).Value()).Edge();
    const TopoDS_Edge upper =
        BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(b, gp_Pnt(0.5 * chord, 0.5 * gap, 0.0), a).Value()).Edge();
    const TopoDS_Wire wire = BRepBuilderAPI_MakeWire(lower, upper).Wire();
    return BRepBuilderAPI_MakeFace(wire, /*onlyPlane=*/true).Face();
  });
}

// The block has one corner at the origin and extends along the positive axes.
VyrBody_var VyrBodyBuilder::Box(double dx, double dy, double dz)
{
  if (!(dx > 0.0 && dy > 0.0 && dz > 0.0))
    return nullptr;
  return Guarded([&]() -> TopoDS_Shape { return BRepPrimAPI_MakeBox(dx, dy, dz).Solid(); });
}

// Two equal blocks side by side along x, the second starting at dx + gap. The gap has to be
// positive, so the solids never touch and the body keeps two separate ones.
VyrBody_var VyrBodyBuilder::TwoBoxes(double dx, double dy, double dz, double gap)
{
  if (!(dx > 0.0 && dy > 0.0 && dz > 0.0 && gap > 0.0))
    return nullptr;
  return Guarded([&]() -> TopoDS_Shape {
    TopoDS_Compound both;
    BRep_Builder builder;
    builder.MakeCompound(both);
    builder.Add(both, BRepPrimAPI_MakeBox(dx, dy, dz).Solid());
    builder.Add(both, BRepPrimAPI_MakeBox(gp_Pnt(dx + gap, 0.0, 0.0), dx, dy, dz).Solid());
    return both;
  });
}

// One block for each pair of opposite corners, the lower one first; it must be smaller in all
// three coordinates. The solids are collected in the order given and not fused, even where they
// touch.
VyrBody_var VyrBodyBuilder::Boxes(const std::vector<std::array<std::array<double, 3>, 2>>& corners)
{
  if (corners.empty())
    return nullptr;
  for (const auto& [low, high] : corners)
    if (!(high[0] > low[0] && high[1] > low[1] && high[2] > low[2]))
      return nullptr;
  return Guarded([&]() -> TopoDS_Shape {
    std::vector<TopoDS_Shape> boxes;
    for (const auto& [low, high] : corners)
      boxes.push_back(BRepPrimAPI_MakeBox(gp_Pnt(low[0], low[1], low[2]), gp_Pnt(high[0], high[1], high[2])).Solid());
    return Together(boxes);
  });
}

// Solids counted along x first, then y, then z: block (i, j, k) is number i + nx * (j + ny * k).
// Neighbours compute their common plane from the same product, so their faces coincide exactly and
// can be matched.
VyrBody_var VyrBodyBuilder::BlockGrid(double dx, double dy, double dz, int nx, int ny, int nz)
{
  if (!(dx > 0.0 && dy > 0.0 && dz > 0.0 && nx > 0 && ny > 0 && nz > 0))
    return nullptr;
  // The blocks are made apart and glued by the tidying, as a partitioned part read from a file.
  return Guarded([&]() -> TopoDS_Shape {
    std::vector<TopoDS_Shape> blocks;
    const double sx = dx / nx, sy = dy / ny, sz = dz / nz;
    for (int k = 0; k < nz; ++k)
      for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
          blocks.push_back(BRepPrimAPI_MakeBox(gp_Pnt(i * sx, j * sy, k * sz), gp_Pnt((i + 1) * sx, (j + 1) * sy,
                                                                                      (k + 1) * sz))
                               .Solid());
    return Together(blocks);
  });
}

// The same grid with a size of its own for each layer; the order of the blocks is that of the
// other overload. Every list needs at least one size, and one that is zero, negative or NaN turns
// the whole grid down.
VyrBody_var VyrBodyBuilder::BlockGrid(const std::vector<double>& widths, const std::vector<double>& depths,
                                      const std::vector<double>& heights)
{
  for (const std::vector<double>* sizes : {&widths, &depths, &heights})
    if (sizes->empty() || std::any_of(sizes->begin(), sizes->end(), [](double size) { return !(size > 0.0); }))
      return nullptr;
  // The planes between the blocks along one axis, from 0.
  const auto planes = [](const std::vector<double>& sizes) {
    // Running sums, one entry more than there are sizes: 2 and 3 give 0, 2 and 5. Blocks on both
    // sides of a plane read the same entry, so no gap opens between them.
    std::vector<double> at(1, 0.0);
    for (const double size : sizes)
      at.push_back(at.back() + size);
    return at;
  };
  const std::vector<double> x = planes(widths), y = planes(depths), z = planes(heights);
  return Guarded([&]() -> TopoDS_Shape {
    std::vector<TopoDS_Shape> blocks;
    for (std::size_t k = 0; k + 1 < z.size(); ++k)
      for (std::size_t j = 0; j + 1 < y.size(); ++j)
        for (std::size_t i = 0; i + 1 < x.size(); ++i)
          blocks.push_back(
              BRepPrimAPI_MakeBox(gp_Pnt(x[i], y[j], z[k]), gp_Pnt(x[i + 1], y[j + 1], z[k + 1])).Solid());
    return Together(blocks);
  });
}

// A block with one corner at the origin, drilled from its top face at z = dz downwards. A hole of
// depth 0 goes right through. Any other hole has a flat bottom, or a cone below it when a point
// angle is given, and a counterbore may widen its mouth.
VyrBody_var VyrBodyBuilder::DrilledBlock(double dx, double dy, double dz, const std::vector<Hole>& holes)
{
  if (dx <= 0.0 || dy <= 0.0 || dz <= 0.0)
    return nullptr;
  constexpr double kOvershoot = 1.0;  // tools stand out of the block so that no face is tangent
  for (const Hole& hole : holes)
  {
    // The wider of the bore and its counterbore has to stay within the block's sides. A
    // counterbore must be wider than its hole and end above the hole's bottom, or above the
    // block's underside when the hole goes through.
    const double radius = 0.5 * std::max(hole.diameter, hole.counterboreDiameter);
    if (hole.diameter <= 0.0 || hole.depth < 0.0 || hole.depth >= dz || hole.x - radius <= 0.0 ||
        hole.x + radius >= dx || hole.y - radius <= 0.0 || hole.y + radius >= dy ||
        (hole.counterboreDiameter > 0.0 &&
         (hole.counterboreDiameter <= hole.diameter || hole.counterboreDepth <= 0.0 ||
          hole.counterboreDepth >= (hole.depth > 0.0 ? hole.depth : dz))) ||
        hole.pointAngle < 0.0 || hole.pointAngle >= 180.0)
      return nullptr;
  }
  return Guarded([&]() -> TopoDS_Shape {
    TopTools_ListOfShape tools;
    const gp_Dir up(0.0, 0.0, 1.0), down(0.0, 0.0, -1.0);
    for (const Hole& hole : holes)
    {
      const double radius = 0.5 * hole.diameter;
      const bool through = hole.depth == 0.0;
      // A through hole's tool starts below the block, a blind one's at the hole's bottom. With dz
      // = 20 and a depth of 12 the tool goes from z = 8 to z = 21, one past the top.
      const double bottom = through ? -kOvershoot : dz - hole.depth;
      tools.Append(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(hole.x, hole.y, bottom), up), radius,
                                            dz + kOvershoot - bottom)
                       .Solid());
      if (!through && hole.pointAngle > 0.0)
      {
        // The cone's height follows from half the point angle: a hole of 10 with a point of 118
        // degrees goes 5 / tan(59°), about 3.0, deeper than its stated depth. The cone opens at
        // the flat bottom and points down.
        const double height = radius / std::tan(0.5 * hole.pointAngle * M_PI / 180.0);
        tools.Append(BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(hole.x, hole.y, bottom), down), radius, 0.0, height).Solid());
      }
      if (hole.counterboreDiameter > 0.0)
        tools.Append(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(hole.x, hole.y, dz - hole.counterboreDepth), up),
                                              0.5 * hole.counterboreDiameter, hole.counterboreDepth + kOvershoot)
                         .Solid());
    }
    TopoDS_Shape block = BRepPrimAPI_MakeBox(dx, dy, dz).Solid();
    // Without holes there is nothing to cut, and the plain block is the result.
    if (tools.IsEmpty())
      return block;
    TopTools_ListOfShape arguments;
    arguments.Append(block);
    // All the tools go into one cut, so the parts of a hole (bore, point and counterbore) may
    // overlap one another.
    BRepAlgoAPI_Cut cut;
    cut.SetArguments(arguments);
    cut.SetTools(tools);
    cut.Build();
    if (!cut.IsDone())
      throw Standard_Failure("the holes could not be drilled");
    return cut.Shape();
  });
}

// A solid ball about the origin.
VyrBody_var VyrBodyBuilder::Sphere(double radius)
{
  if (!(radius > 0.0))
    return nullptr;
  return Guarded([&]() -> TopoDS_Shape { return BRepPrimAPI_MakeSphere(radius).Solid(); });
}

// The base's z values are dropped: the polygon is laid in z = 0 and drawn up by the height. The
// first corner is not repeated at the end of the list.
VyrBody_var VyrBodyBuilder::Prism(const std::vector<std::array<double, 3>>& base, double height)
{
  if (base.size() < 3 || !(height > 0.0))
    return nullptr;
  return Guarded([&]() -> TopoDS_Shape {
    BRepBuilderAPI_MakePolygon polygon;
    for (const std::array<double, 3>& corner : base)
      polygon.Add(gp_Pnt(corner[0], corner[1], 0.0));
    polygon.Close();
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(polygon.Wire(), /*onlyPlane=*/true).Face();
    return BRepPrimAPI_MakePrism(face, gp_Vec(0, 0, height)).Shape();
  });
}

namespace
{
// The solid of four corners, turned outwards whatever their order; a null shape when they are flat.
TopoDS_Shape TetrahedronSolid(const std::array<std::array<double, 3>, 4>& corners)
{
  // The four triples of corners, each leaving out one. Their turns do not agree with one another;
  // sewing joins the triangles along their common edges, and ShapeFix_Solid then turns the shell
  // so that the solid is inside.
  static constexpr int kFaces[4][3] = {{0, 1, 2}, {0, 1, 3}, {1, 2, 3}, {0, 2, 3}};
  BRepBuilderAPI_Sewing sewing;
  for (const auto& face : kFaces)
  {
    BRepBuilderAPI_MakePolygon polygon;
    for (const int c : face)
      polygon.Add(gp_Pnt(corners[c][0], corners[c][1], corners[c][2]));
    polygon.Close();
    sewing.Add(BRepBuilderAPI_MakeFace(polygon.Wire(), /*onlyPlane=*/true).Face());
  }
  sewing.Perform();
  // If sewing gives no shell there is nothing to make a solid of, and the null shape tells the
  // caller so.
  TopExp_Explorer shells(sewing.SewedShape(), TopAbs_SHELL);
  if (!shells.More())
    return TopoDS_Shape();
  return ShapeFix_Solid().SolidFromShell(TopoDS::Shell(shells.Current()));
}
}  // namespace

// The corners are not checked up front; what Open CASCADE cannot make of them shows inside
// Guarded.
VyrBody_var VyrBodyBuilder::Tetrahedron(const std::array<std::array<double, 3>, 4>& corners)
{
  return Guarded([&]() -> TopoDS_Shape { return TetrahedronSolid(corners); });
}

VyrBody_var VyrBodyBuilder::Tetrahedra(const std::vector<std::array<std::array<double, 3>, 4>>& solids)
{
  if (solids.empty())
    return nullptr;
  // Made apart and glued by the tidying, as touching solids read from a file.
  return Guarded([&]() -> TopoDS_Shape {
    std::vector<TopoDS_Shape> made;
    for (const auto& corners : solids)
    {
      TopoDS_Shape solid = TetrahedronSolid(corners);
      // One solid that cannot be made fails the whole set, so a body never comes back with fewer
      // solids than were asked for.
      if (solid.IsNull())
        return TopoDS_Shape();
      made.push_back(solid);
    }
    return Together(made);
  });
}

namespace
{
// The corners keep their z, unlike those of PolygonWire. The wire runs in the order given and is
// closed back to the first corner.
TopoDS_Wire ClosedPolygon(const std::vector<std::array<double, 3>>& corners)
{
  BRepBuilderAPI_MakePolygon polygon;
  for (const std::array<double, 3>& corner : corners)
    polygon.Add(gp_Pnt(corner[0], corner[1], corner[2]));
  polygon.Close();
  return polygon.Wire();
}

// A solid of the tool cut out of the solid; a failed cut is the modeller's failure.
TopoDS_Shape CutOut(const TopoDS_Shape& solid, const TopTools_ListOfShape& tools)
{
  // Callers need not treat a part without holes separately: it comes back as it went in.
  if (tools.IsEmpty())
    return solid;
  TopTools_ListOfShape arguments;
  arguments.Append(solid);
  BRepAlgoAPI_Cut cut;
  cut.SetArguments(arguments);
  cut.SetTools(tools);
  cut.Build();
  if (!cut.IsDone())
    throw Standard_Failure("the holes could not be cut");
  return cut.Shape();
}
}  // namespace

// A polygon with polygon holes, drawn up from z = 0 by the height. All z values are dropped. The
// corners of a hole may run either way, as each wire is turned when needed.
VyrBody_var VyrBodyBuilder::ExtrudedPolygon(const std::vector<std::array<double, 3>>& outer,
                                            const std::vector<std::vector<std::array<double, 3>>>& holes,
                                            double height)
{
  if (outer.size() < 3 || !(height > 0.0))
    return nullptr;
  for (const auto& hole : holes)
    if (hole.size() < 3)
      return nullptr;
  // Takes the corners by value, so the caller's list keeps its z values.
  auto flat = [](std::vector<std::array<double, 3>> corners) {
    for (std::array<double, 3>& corner : corners)
      corner[2] = 0.0;
    return corners;
  };
  return Guarded([&]() -> TopoDS_Shape {
    BRepBuilderAPI_MakeFace face(ClosedPolygon(flat(outer)), /*onlyPlane=*/true);
    for (const auto& hole : holes)
    {
      // A hole's wire runs against the outer one.
      TopoDS_Wire wire = ClosedPolygon(flat(hole));
      // A throwaway face on the hole's wire shows which way its plane's normal points. When that
      // agrees with the outer face's, the two wires are taken to run the same way and the hole's
      // is reversed.
      BRepBuilderAPI_MakeFace probe(wire, true);
      const gp_Dir normal = BRepAdaptor_Surface(probe.Face()).Plane().Axis().Direction();
      const gp_Dir outerNormal = BRepAdaptor_Surface(face.Face()).Plane().Axis().Direction();
      if (normal.Dot(outerNormal) > 0.0)
        wire.Reverse();
      face.Add(wire);
    }
    if (!face.IsDone())
      throw Standard_Failure("the polygon face could not be made");
    return BRepPrimAPI_MakePrism(face.Face(), gp_Vec(0, 0, height)).Shape();
  });
}

// Turns a flat polygon about any axis by up to a full turn. The section's corners are used in
// space as given, so they must lie in one plane. The axis direction need not have length 1, but a
// zero vector has no direction and is turned down before gp_Dir is made from it.
VyrBody_var VyrBodyBuilder::RevolvedPolygon(const std::vector<std::array<double, 3>>& section,
                                            const std::array<double, 3>& axisPoint,
                                            const std::array<double, 3>& axisDirection, double angle)
{
  if (section.size() < 3 || !(angle > 0.0 && angle <= 2.0 * M_PI))
    return nullptr;
  const gp_Vec direction(axisDirection[0], axisDirection[1], axisDirection[2]);
  if (direction.Magnitude() <= 0.0)
    return nullptr;
  return Guarded([&]() -> TopoDS_Shape {
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(ClosedPolygon(section), /*onlyPlane=*/true).Face();
    const gp_Ax1 axis(gp_Pnt(axisPoint[0], axisPoint[1], axisPoint[2]), gp_Dir(direction));
    return BRepPrimAPI_MakeRevol(face, axis, angle).Shape();
  });
}

// A solid about the z axis, standing on z = 0.
VyrBody_var VyrBodyBuilder::Cylinder(double radius, double height)
{
  if (!(radius > 0.0 && height > 0.0))
    return nullptr;
  return Guarded([&]() -> TopoDS_Shape { return BRepPrimAPI_MakeCylinder(radius, height).Solid(); });
}

// A solid tube about the z axis from z = 0, made by cutting the bore out of a full cylinder. For a
// height of 10 the bore's tool runs from -1 to 11.
VyrBody_var VyrBodyBuilder::HollowCylinder(double outerRadius, double innerRadius, double height)
{
  if (!(innerRadius > 0.0 && outerRadius > innerRadius && height > 0.0))
    return nullptr;
  return Guarded([&]() -> TopoDS_Shape {
    // The bore's tool stands out of both ends, so that no face of the cut is tangent.
    constexpr double kOvershoot = 1.0;
    TopTools_ListOfShape tools;
    tools.Append(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -kOvershoot), gp_Dir(0, 0, 1)), innerRadius,
                                          height + 2.0 * kOvershoot)
                     .Solid());
    return CutOut(BRepPrimAPI_MakeCylinder(outerRadius, height).Solid(), tools);
  });
}

// The L of BentSheet with a thickness, made by drawing its profile out along y. bendRadius is the
// inner one; the outer one is larger by the thickness. Each hole is x, y and diameter, goes
// through leg 1 and has to stay clear of the bend and the leg's sides.
VyrBody_var VyrBodyBuilder::BentPlate(double leg1, double leg2, double width, double thickness, double bendRadius,
                                      const std::vector<std::array<double, 3>>& holes)
{
  if (!(leg1 > 0.0 && leg2 > 0.0 && width > 0.0 && thickness > 0.0 && bendRadius > 0.0))
    return nullptr;
  for (const std::array<double, 3>& hole : holes)
  {
    const double radius = 0.5 * hole[2];
    if (!(radius > 0.0) || hole[0] - radius <= 0.0 || hole[0] + radius >= leg1 || hole[1] - radius <= 0.0 ||
        hole[1] + radius >= width)
      return nullptr;
  }
  return Guarded([&]() -> TopoDS_Shape {
    // The profile in the plane y = 0, around the bend's axis at x = leg1, z = r + t.
    const double r = bendRadius;
    const double t = thickness;
    const double cz = r + t;
    const double half = std::sqrt(0.5);
    // The corners once round the profile: along the outside from a to d, over the end of leg 2,
    // and back along the inside from e to h. With leg1 = 50, a thickness of 2 and a radius of 3
    // the bend's axis is at z = 5, and leg 2 stands between x = 53 and x = 55.
    const gp_Pnt a(0, 0, 0), b(leg1, 0, 0), c(leg1 + r + t, 0, cz), d(leg1 + r + t, 0, cz + leg2);
    const gp_Pnt e(leg1 + r, 0, cz + leg2), f(leg1 + r, 0, cz), g(leg1, 0, t), h(0, 0, t);
    // The arcs' middles at 45 degrees below the axis, outwards from leg 1. `half` is the cosine of
    // that angle, so both points lie on their circles and the arcs are true quarters.
    const gp_Pnt outerMiddle(leg1 + (r + t) * half, 0, cz - (r + t) * half);
    const gp_Pnt innerMiddle(leg1 + r * half, 0, cz - r * half);
    BRepBuilderAPI_MakeWire wire;
    wire.Add(BRepBuilderAPI_MakeEdge(a, b).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(b, outerMiddle, c).Value()).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(c, d).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(d, e).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(e, f).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(f, innerMiddle, g).Value()).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(g, h).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(h, a).Edge());
    const TopoDS_Face profile = BRepBuilderAPI_MakeFace(wire.Wire(), /*onlyPlane=*/true).Face();
    const TopoDS_Shape plate = BRepPrimAPI_MakePrism(profile, gp_Vec(0, width, 0)).Shape();
    constexpr double kOvershoot = 1.0;
    TopTools_ListOfShape tools;
    for (const std::array<double, 3>& hole : holes)
      tools.Append(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(hole[0], hole[1], -kOvershoot), gp_Dir(0, 0, 1)),
                                            0.5 * hole[2], t + 2.0 * kOvershoot)
                       .Solid());
    return CutOut(plate, tools);
  });
}

// Straight edges between successive points, one fewer than there are points. Two equal points in a
// row give no edge, and the whole body then comes out as null.
VyrBody_var VyrBodyBuilder::Polyline(const std::vector<std::array<double, 3>>& points)
{
  if (points.size() < 2)
    return nullptr;
  return Guarded([&]() -> TopoDS_Shape {
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    // Edges of their own, as a file often gives them; reading joins their ends.
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
    {
      const gp_Pnt a(points[i][0], points[i][1], points[i][2]);
      const gp_Pnt b(points[i + 1][0], points[i + 1][1], points[i + 1][2]);
      builder.Add(compound, BRepBuilderAPI_MakeEdge(a, b).Edge());
    }
    return compound;
  });
}

// A line along +x and an arc that leaves its end without a kink, bending towards +y. The two edges
// have separate vertices at the joint.
VyrBody_var VyrBodyBuilder::LineAndArc(const std::array<double, 3>& start, double lineLength, double radius,
                                       double angle)
{
  if (!(lineLength > 0.0 && radius > 0.0 && angle > 0.0 && angle < 2.0 * M_PI))
    return nullptr;
  return Guarded([&]() -> TopoDS_Shape {
    const gp_Pnt a(start[0], start[1], start[2]);
    const gp_Pnt b(start[0] + lineLength, start[1], start[2]);
    const TopoDS_Edge line = BRepBuilderAPI_MakeEdge(a, b).Edge();
    // The centre lies straight above the line's end, so that end is at -90 degrees on the circle
    // and the tangent there is +x. An arc of 90 degrees ends at (b.X + radius, b.Y + radius).
    const gp_Circ circle(gp_Ax2(gp_Pnt(b.X(), b.Y() + radius, b.Z()), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0)),
                         radius);
    const TopoDS_Edge arc = BRepBuilderAPI_MakeEdge(circle, -0.5 * M_PI, -0.5 * M_PI + angle).Edge();
    return Together({line, arc});
  });
}

// One flat face in space. The corners must lie in one plane; otherwise no face is made and the
// result is null.
VyrBody_var VyrBodyBuilder::PolygonSheet(const std::vector<std::array<double, 3>>& corners)
{
  if (corners.size() < 3)
    return nullptr;
  return Guarded([&]() -> TopoDS_Shape {
    BRepBuilderAPI_MakePolygon polygon;
    for (const std::array<double, 3>& corner : corners)
      polygon.Add(gp_Pnt(corner[0], corner[1], corner[2]));
    polygon.Close();
    return BRepBuilderAPI_MakeFace(polygon.Wire(), /*onlyPlane=*/true).Face();
  });
}

// One flat face for each list of corners, in that order and with edges of its own. A single list
// that is too short or does not give a face fails the whole body.
VyrBody_var VyrBodyBuilder::PolygonSheets(const std::vector<std::vector<std::array<double, 3>>>& faces)
{
  if (faces.empty())
    return nullptr;
  for (const std::vector<std::array<double, 3>>& corners : faces)
    if (corners.size() < 3)
      return nullptr;
  return Guarded([&]() -> TopoDS_Shape {
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    for (const std::vector<std::array<double, 3>>& corners : faces)
    {
      BRepBuilderAPI_MakePolygon polygon;
      for (const std::array<double, 3>& corner : corners)
        polygon.Add(gp_Pnt(corner[0], corner[1], corner[2]));
      polygon.Close();
      builder.Add(compound, BRepBuilderAPI_MakeFace(polygon.Wire(), /*onlyPlane=*/true).Face());
    }
    return compound;
  });
}

// PolygonSheets with a round hole in one of the faces; `holed` counts from 0.
VyrBody_var VyrBodyBuilder::PolygonSheetsWithHole(const std::vector<std::vector<std::array<double, 3>>>& faces,
                                                  std::size_t holed, const std::array<double, 2>& centre,
                                                  double radius)
{
  if (faces.empty() || holed >= faces.size() || !(radius > 0.0))
    return nullptr;
  for (const std::vector<std::array<double, 3>>& corners : faces)
    if (corners.size() < 3)
      return nullptr;
  return Guarded([&]() -> TopoDS_Shape {
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    for (std::size_t k = 0; k < faces.size(); ++k)
    {
      BRepBuilderAPI_MakePolygon polygon;
      for (const std::array<double, 3>& corner : faces[k])
        polygon.Add(gp_Pnt(corner[0], corner[1], corner[2]));
      polygon.Close();
      TopoDS_Face face = BRepBuilderAPI_MakeFace(polygon.Wire(), /*onlyPlane=*/true).Face();
      if (k == holed)
      {
        // The circle is laid in the plane z = 0, so the holed face has to lie there too. Its outer
        // corners must run counter-clockwise, as the hole's wire is always reversed to clockwise.
        const gp_Circ circle(gp_Ax2(gp_Pnt(centre[0], centre[1], 0), gp_Dir(0, 0, 1)), radius);
        TopoDS_Wire hole = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle).Edge()).Wire();
        hole.Reverse();  // a hole turns against the outer boundary
        BRepBuilderAPI_MakeFace holedFace(face);
        holedFace.Add(hole);
        face = holedFace.Face();
      }
      builder.Add(compound, face);
    }
    return compound;
  });
}
