#include "VyrTidy.h"

#include "VyrSolidGlue.h"

#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <ShapeBuild_ReShape.hxx>
#include <ShapeFix.hxx>
#include <ShapeFix_Edge.hxx>
#include <ShapeUpgrade_ShapeDivideClosed.hxx>
#include <ShapeUpgrade_ShapeDivideClosedEdges.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <algorithm>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Whether faces outside solids leave edges bounding a single face: then faces that touch may
// still hold edges of their own, and sewing joins them.
bool HasLooseFaces(const TopoDS_Shape& shape)
{
  TopExp_Explorer solid(shape, TopAbs_SOLID);
  if (solid.More())
    return false;
  TopTools_IndexedDataMapOfShapeListOfShape facesOfEdge;
  TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, facesOfEdge);
  int faces = 0;
  for (TopExp_Explorer face(shape, TopAbs_FACE); face.More() && faces < 2; face.Next())
    ++faces;
  if (faces < 2)
    return false;
  for (int e = 1; e <= facesOfEdge.Extent(); ++e)
    if (facesOfEdge(e).Extent() == 1 && !BRep_Tool::Degenerated(TopoDS::Edge(facesOfEdge.FindKey(e))))
      return true;
  return false;
}

// The module of the general fuse, beside the library that holds this function.
const std::string& SolidGlueModulePath()
{
  static const std::string path = [] {
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<void*>(&SolidGlueModulePath), &info) || !info.dli_fname)
      return std::string(kVyrSolidGlueModule);
    return (std::filesystem::path(info.dli_fname).parent_path() / kVyrSolidGlueModule).string();
  }();
  return path;
}

// The general fuse, loaded on the first call and kept for the life of the process. A module that
// cannot be loaded fails the reading as the kernel's own failures do: the solids would stay apart.
VyrGlueSolidsEntry SolidGlue()
{
  static const VyrGlueSolidsEntry entry = [] {
    void* module = ::dlopen(SolidGlueModulePath().c_str(), RTLD_NOW | RTLD_LOCAL);
    return reinterpret_cast<VyrGlueSolidsEntry>(module ? ::dlsym(module, kVyrSolidGlueEntry) : nullptr);
  }();
  if (!entry)
    throw Standard_Failure(("the general fuse could not be loaded from " + SolidGlueModulePath()).c_str());
  return entry;
}

// Glues solids that touch, as CAD systems export a partitioned part: the general fuse splits the
// faces where they overlap and gives the pieces that two solids have in common to both, so that
// the solids of a partition share their common faces, edges and vertices. What lies outside the
// solids (loose faces, curves, points) is kept as it was. A shape of fewer than two solids, or of
// solids that do not touch, comes back unchanged.
TopoDS_Shape GlueSolids(const TopoDS_Shape& shape)
{
  TopTools_ListOfShape solids;
  for (TopExp_Explorer solid(shape, TopAbs_SOLID); solid.More(); solid.Next())
    solids.Append(solid.Current());
  if (solids.Extent() < 2)
    return shape;
  TopoDS_Shape fused;
  if (!SolidGlue()(solids, fused))
    return shape;

  TopoDS_Compound glued;
  BRep_Builder builder;
  builder.MakeCompound(glued);
  for (TopExp_Explorer solid(fused, TopAbs_SOLID); solid.More(); solid.Next())
    builder.Add(glued, solid.Current());
  for (TopExp_Explorer face(shape, TopAbs_FACE, TopAbs_SOLID); face.More(); face.Next())
    builder.Add(glued, face.Current());
  for (TopExp_Explorer edge(shape, TopAbs_EDGE, TopAbs_FACE); edge.More(); edge.Next())
    builder.Add(glued, edge.Current());
  for (TopExp_Explorer vertex(shape, TopAbs_VERTEX, TopAbs_EDGE); vertex.More(); vertex.Next())
    builder.Add(glued, vertex.Current());
  return glued;
}

TopoDS_Shape Sew(const TopoDS_Shape& shape, double tolerance)
{
  BRepBuilderAPI_Sewing sewing(tolerance, /*faces=*/true, /*degenerated=*/true, /*cutting=*/true,
                               /*nonManifold=*/true);
  sewing.Add(shape);
  sewing.Perform();
  const TopoDS_Shape sewn = sewing.SewedShape();
  return sewn.IsNull() ? shape : sewn;
}

bool HasClosedFace(const TopoDS_Shape& shape)
{
  for (TopExp_Explorer face(shape, TopAbs_FACE); face.More(); face.Next())
    for (TopExp_Explorer edge(face.Current(), TopAbs_EDGE); edge.More(); edge.Next())
      if (BRep_Tool::IsClosed(TopoDS::Edge(edge.Current()), TopoDS::Face(face.Current())))
        return true;
  return false;
}

bool HasClosedEdge(const TopoDS_Shape& shape)
{
  for (TopExp_Explorer edge(shape, TopAbs_EDGE); edge.More(); edge.Next())
  {
    const TopoDS_Edge& kernelEdge = TopoDS::Edge(edge.Current());
    TopoDS_Vertex first, last;
    TopExp::Vertices(kernelEdge, first, last);
    if (!BRep_Tool::Degenerated(kernelEdge) && !first.IsNull() && first.IsSame(last))
      return true;
  }
  return false;
}

// Makes the edges that a split made or changed same-parameter (their p-curves agree with their 3D
// curve); the edges it left alone are as they were read.
void FixNewEdges(const TopoDS_Shape& before, const TopoDS_Shape& after)
{
  TopTools_IndexedMapOfShape old;
  TopExp::MapShapes(before, TopAbs_EDGE, old);
  TopTools_IndexedMapOfShape edges;
  TopExp::MapShapes(after, TopAbs_EDGE, edges);
  ShapeFix_Edge fix;
  for (int e = 1; e <= edges.Extent(); ++e)
    if (!old.Contains(edges(e)))
      fix.FixSameParameter(TopoDS::Edge(edges(e)));
}

TopoDS_Shape SplitClosed(const TopoDS_Shape& shape)
{
  TopoDS_Shape split = shape;
  if (HasClosedFace(split))
  {
    ShapeUpgrade_ShapeDivideClosed faces(split);
    faces.SetNbSplitPoints(1);
    faces.Perform();
    FixNewEdges(split, faces.Result());
    split = faces.Result();
  }
  if (HasClosedEdge(split))
  {
    ShapeUpgrade_ShapeDivideClosedEdges edges(split);
    edges.SetNbSplitPoints(1);
    edges.Perform();
    FixNewEdges(split, edges.Result());
    split = edges.Result();
  }
  return split;
}

// Gives the edges of no face that meet (ends within the tolerance) one vertex there.
TopoDS_Shape JoinWireVertices(const TopoDS_Shape& shape, double tolerance)
{
  TopTools_IndexedMapOfShape vertices;
  for (TopExp_Explorer edge(shape, TopAbs_EDGE, TopAbs_FACE); edge.More(); edge.Next())
  {
    TopoDS_Vertex first, last;
    TopExp::Vertices(TopoDS::Edge(edge.Current()), first, last);
    for (const TopoDS_Vertex& vertex : {first, last})
      if (!vertex.IsNull())
        vertices.Add(vertex.Oriented(TopAbs_FORWARD));
  }
  if (vertices.Extent() < 2)
    return shape;

  struct Point
  {
    gp_Pnt position;
    int index;
  };
  std::vector<Point> points;
  for (int v = 1; v <= vertices.Extent(); ++v)
    points.push_back({BRep_Tool::Pnt(TopoDS::Vertex(vertices(v))), v});
  std::stable_sort(points.begin(), points.end(),
                   [](const Point& a, const Point& b) { return a.position.X() < b.position.X(); });

  std::vector<int> representative(static_cast<std::size_t>(vertices.Extent()) + 1, 0);
  Handle(ShapeBuild_ReShape) reshape = new ShapeBuild_ReShape();
  BRep_Builder builder;
  bool joined = false;
  for (std::size_t i = 0; i < points.size(); ++i)
  {
    if (representative[points[i].index] != 0)
      continue;
    representative[points[i].index] = points[i].index;
    const TopoDS_Vertex keep = TopoDS::Vertex(vertices(points[i].index));
    double keepTolerance = BRep_Tool::Tolerance(keep);
    for (std::size_t j = i + 1;
         j < points.size() && points[j].position.X() - points[i].position.X() <= tolerance; ++j)
    {
      if (representative[points[j].index] != 0)
        continue;
      const double distance = points[i].position.Distance(points[j].position);
      const TopoDS_Vertex other = TopoDS::Vertex(vertices(points[j].index));
      if (distance > std::max(tolerance, BRep_Tool::Tolerance(other)))
        continue;
      representative[points[j].index] = points[i].index;
      keepTolerance =
          std::max({keepTolerance, distance + BRep_Tool::Tolerance(other), BRep_Tool::Tolerance(keep)});
      reshape->Replace(other, keep);
      joined = true;
    }
    if (keepTolerance > BRep_Tool::Tolerance(keep))
      builder.UpdateVertex(keep, keepTolerance);
  }
  return joined ? reshape->Apply(shape) : shape;
}
}  // namespace

TopoDS_Shape VyrTidyShape(const TopoDS_Shape& input, double tolerance)
{
  TopoDS_Shape shape = input;
  BRepLib::BuildCurves3d(shape);
  shape = GlueSolids(shape);
  if (HasLooseFaces(shape))
    shape = Sew(shape, tolerance);
  shape = SplitClosed(shape);
  return JoinWireVertices(shape, tolerance);
}
