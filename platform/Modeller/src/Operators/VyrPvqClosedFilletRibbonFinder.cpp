// The finder of closed ribbons of blend faces: blend faces by their rails, rings as the bands of
// blend faces joined across smooth edges that have two boundary wires.
#include "VyrIPvqClosedFilletRibbonFinder.h"

#include "VyrBody.h"
#include "VyrCellShape.h"
#include "VyrEdge.h"
#include "VyrFace.h"
#include "VyrMathPoint.h"
#include "VyrModellerError.h"
#include "VyrSoftwareConfiguration.h"
#include "VyrSurface.h"
#include "VyrVertex.h"
#include "WdnTkCompatCtx.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRep_Tool.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom2d_Curve.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Torus.hxx>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

namespace
{
constexpr double kTangencyTolerance = std::numbers::pi / 180.0;  // radians: a smooth edge
// |cos| between an edge and the direction of strongest curvature below which the edge runs along
// the blend (a rail) rather than across it (a cut): 45 degrees.
constexpr double kRailCosine = 0.7071067811865476;
constexpr double kUmbilicRatio = 1e-3;     // equal curvatures: no direction across the blend
constexpr double kFlatCurvature = 1e-9;    // per millimetre: a flat point
constexpr double kCornerDegrees = 30.0;    // a boundary vertex where the wire turns by more
constexpr double kSameGeometry = 1e-6;     // mm: two analytic surfaces that are one
constexpr double kSameCurvature = 1e-3;    // relative: one curvature on both sides of an edge

const TopoDS_Face& Face(const VyrCell* face) { return TopoDS::Face(face->GetShape().shape); }
const TopoDS_Edge& Edge(const VyrCell* edge) { return TopoDS::Edge(edge->GetShape().shape); }

bool SameAxis(const gp_Ax1& first, const gp_Ax1& second)
{
  return first.Direction().IsParallel(second.Direction(), kSameGeometry) &&
         gp_Lin(first).Distance(second.Location()) < kSameGeometry;
}

// Whether two faces lie on one surface: the same surface object, or analytic surfaces with the
// same axis and radii, as the halves of a face that was split along its seam.
bool SameSurface(const VyrCell* first, const VyrCell* second)
{
  const Handle(Geom_Surface) a = BRep_Tool::Surface(Face(first));
  const Handle(Geom_Surface) b = BRep_Tool::Surface(Face(second));
  if (a.IsNull() || b.IsNull())
    return false;
  if (a == b)
    return true;
  const GeomAdaptor_Surface left(a);
  const GeomAdaptor_Surface right(b);
  if (left.GetType() != right.GetType())
    return false;
  switch (left.GetType())
  {
  case GeomAbs_Cylinder:
    return std::abs(left.Cylinder().Radius() - right.Cylinder().Radius()) < kSameGeometry &&
           SameAxis(left.Cylinder().Axis(), right.Cylinder().Axis());
  case GeomAbs_Torus:
    return std::abs(left.Torus().MajorRadius() - right.Torus().MajorRadius()) < kSameGeometry &&
           std::abs(left.Torus().MinorRadius() - right.Torus().MinorRadius()) < kSameGeometry &&
           SameAxis(left.Torus().Axis(), right.Torus().Axis()) &&
           left.Torus().Location().Distance(right.Torus().Location()) < kSameGeometry;
  case GeomAbs_Sphere:
    return std::abs(left.Sphere().Radius() - right.Sphere().Radius()) < kSameGeometry &&
           left.Sphere().Location().Distance(right.Sphere().Location()) < kSameGeometry;
  case GeomAbs_Cone:
    return std::abs(left.Cone().SemiAngle() - right.Cone().SemiAngle()) < kSameGeometry &&
           left.Cone().Apex().Distance(right.Cone().Apex()) < kSameGeometry &&
           SameAxis(left.Cone().Axis(), right.Cone().Axis());
  default:
    return false;
  }
}

int SurfaceKind(const VyrFace* face)
{
  const VyrSurface* surface = face->GetSurface();
  if (!surface || surface->IsPlane())
    return 0;
  if (surface->IsATypeOf(kVyrCylinderType))
    return VyrIPvqClosedFilletRibbonFinder::BlendCylinder;
  if (surface->IsATypeOf(kVyrTorusType))
    return VyrIPvqClosedFilletRibbonFinder::BlendTorus;
  return VyrIPvqClosedFilletRibbonFinder::BlendOtherCurved;
}

// The middle of an edge on a face: the point, the edge's tangent there and the face's direction of
// strongest curvature; false where the face has no such direction (flat or umbilic).
bool CrossDirectionAtMiddle(const VyrCell* edge, const VyrCell* face, gp_Vec& tangent, gp_Dir& across)
{
  double first = 0.0;
  double last = 0.0;
  const Handle(Geom2d_Curve) onFace = BRep_Tool::CurveOnSurface(Edge(edge), Face(face), first, last);
  if (onFace.IsNull())
    return false;
  const double middle = 0.5 * (first + last);
  gp_Pnt point;
  BRepAdaptor_Curve(Edge(edge)).D1(middle, point, tangent);
  if (tangent.Magnitude() < Precision::Confusion())
    return false;
  const gp_Pnt2d uv = onFace->Value(middle);
  const BRepAdaptor_Surface surface(Face(face));
  BRepLProp_SLProps properties(surface, uv.X(), uv.Y(), 2, Precision::Confusion());
  if (!properties.IsCurvatureDefined() || properties.IsUmbilic())
    return false;
  const double kMax = properties.MaxCurvature();
  const double kMin = properties.MinCurvature();
  const double strongest = std::max(std::abs(kMax), std::abs(kMin));
  if (strongest < kFlatCurvature || std::abs(std::abs(kMax) - std::abs(kMin)) < kUmbilicRatio * strongest)
    return false;
  gp_Dir maxDirection;
  gp_Dir minDirection;
  properties.CurvatureDirections(maxDirection, minDirection);
  across = std::abs(kMax) >= std::abs(kMin) ? maxDirection : minDirection;
  return true;
}

// The absolute normal curvature of a face across an edge, at the edge's middle: along the face's
// direction perpendicular to the edge. False where the face cannot say.
bool CurvatureAcross(const VyrCell* edge, const VyrCell* face, double& curvature)
{
  double first = 0.0;
  double last = 0.0;
  const Handle(Geom2d_Curve) onFace = BRep_Tool::CurveOnSurface(Edge(edge), Face(face), first, last);
  if (onFace.IsNull())
    return false;
  const double middle = 0.5 * (first + last);
  gp_Pnt point;
  gp_Vec tangent;
  BRepAdaptor_Curve(Edge(edge)).D1(middle, point, tangent);
  const gp_Pnt2d uv = onFace->Value(middle);
  const BRepAdaptor_Surface surface(Face(face));
  BRepLProp_SLProps properties(surface, uv.X(), uv.Y(), 2, Precision::Confusion());
  if (!properties.IsCurvatureDefined() || tangent.Magnitude() < Precision::Confusion())
    return false;
  if (properties.IsUmbilic())
  {
    curvature = std::abs(properties.MaxCurvature());
    return true;
  }
  gp_Dir maxDirection;
  gp_Dir minDirection;
  properties.CurvatureDirections(maxDirection, minDirection);
  const gp_Vec across = gp_Vec(properties.Normal()).Crossed(tangent);
  if (across.Magnitude() < Precision::Confusion())
    return false;
  const double cosine = across.Normalized().Dot(gp_Vec(maxDirection));
  curvature = std::abs(properties.MaxCurvature() * cosine * cosine +
                       properties.MinCurvature() * (1.0 - cosine * cosine));
  return true;
}

// Two faces that go on one into the other across the edge with the same curvature are one
// surface there (the halves of a split face, two pieces of one round): no rail between them.
bool OneSurfaceAcross(const VyrCell* edge, const VyrCell* face, const VyrCell* other)
{
  if (SameSurface(face, other))
    return true;
  double first = 0.0;
  double second = 0.0;
  if (!CurvatureAcross(edge, face, first) || !CurvatureAcross(edge, other, second))
    return false;
  return std::abs(first - second) <= kSameCurvature * std::max(first, second) + kFlatCurvature;
}

// The chains of edges that touch, each in the order of its first edge.
std::vector<std::vector<const VyrEdge*>> Chains(const std::vector<const VyrEdge*>& edges)
{
  std::vector<std::vector<const VyrEdge*>> chains;
  std::vector<bool> taken(edges.size(), false);
  for (std::size_t seed = 0; seed < edges.size(); ++seed)
  {
    if (taken[seed])
      continue;
    taken[seed] = true;
    std::vector<const VyrEdge*> chain{edges[seed]};
    for (std::size_t next = 0; next < chain.size(); ++next)
      for (std::size_t i = 0; i < edges.size(); ++i)
      {
        if (taken[i])
          continue;
        bool touch = false;
        for (int a = 0; a < 2; ++a)
          for (int b = 0; b < 2; ++b)
            touch = touch || (chain[next]->GetVertex(a) && chain[next]->GetVertex(a) == edges[i]->GetVertex(b));
        if (touch)
        {
          taken[i] = true;
          chain.push_back(edges[i]);
        }
      }
    chains.push_back(std::move(chain));
  }
  return chains;
}

int CountChains(const std::vector<const VyrEdge*>& edges) { return static_cast<int>(Chains(edges).size()); }

double Length(const VyrEdge* edge)
{
  const BRepAdaptor_Curve curve(Edge(edge));
  const gp_Pnt start = curve.Value(curve.FirstParameter());
  const gp_Pnt middle = curve.Value(0.5 * (curve.FirstParameter() + curve.LastParameter()));
  const gp_Pnt end = curve.Value(curve.LastParameter());
  return start.Distance(middle) + middle.Distance(end);
}

// The tangent of an edge at one of its vertices, pointing into the edge.
gp_Vec TangentAway(const VyrEdge* edge, const VyrVertex* vertex)
{
  const BRepAdaptor_Curve curve(Edge(edge));
  const bool atStart = edge->GetVertex(0) == vertex;
  gp_Pnt point;
  gp_Vec tangent;
  curve.D1(atStart ? curve.FirstParameter() : curve.LastParameter(), point, tangent);
  return atStart ? tangent : tangent.Reversed();
}

// The unit normal of a face's surface at a parameter of an edge on it; false where it has none.
bool NormalAt(const VyrCell* edge, const VyrCell* face, double parameter, gp_Dir& normal)
{
  double first = 0.0;
  double last = 0.0;
  const Handle(Geom2d_Curve) onFace = BRep_Tool::CurveOnSurface(Edge(edge), Face(face), first, last);
  if (onFace.IsNull())
    return false;
  const gp_Pnt2d uv = onFace->Value(first + parameter * (last - first));
  const BRepAdaptor_Surface surface(Face(face));
  BRepLProp_SLProps properties(surface, uv.X(), uv.Y(), 1, Precision::Confusion());
  if (!properties.IsNormalDefined())
    return false;
  normal = properties.Normal();
  return true;
}

// Whether two faces meet without a crease along the edge: their normals, sampled along it, are
// parallel within the tangency tolerance. A sheet's faces need not turn their normals the same
// way, so either sense counts.
bool Tangent(const VyrCell* edge, const VyrCell* first, const VyrCell* second)
{
  constexpr double kSamples[] = {0.25, 0.5, 0.75};
  const double limit = std::cos(kTangencyTolerance);
  for (const double at : kSamples)
  {
    gp_Dir a;
    gp_Dir b;
    if (!NormalAt(edge, first, at, a) || !NormalAt(edge, second, at, b) || std::abs(a.Dot(b)) < limit)
      return false;
  }
  return true;
}

// The work of one run, over the body's faces.
class RingSearch
{
public:
  RingSearch(const VyrBody& body, int surfaces, bool tangentOnly)
      : _surfaces(surfaces), _tangentOnly(tangentOnly)
  {
    VyrListPtrVyrCell cells;
    body.GetAllCells(cells, 2);
    for (VyrCell* cell : cells)
      if (auto* face = dynamic_cast<VyrFace*>(cell))
      {
        _index.emplace(face, static_cast<int>(_faces.size()));
        _faces.push_back(face);
      }
  }

  // The rings, each as its faces in the body's order.
  std::vector<std::vector<VyrFace*>> Find()
  {
    _blend.assign(_faces.size(), false);
    for (std::size_t i = 0; i < _faces.size(); ++i)
      _blend[i] = IsBlend(_faces[i]);
    std::vector<std::vector<VyrFace*>> rings;
    std::vector<bool> taken(_faces.size(), false);
    for (std::size_t seed = 0; seed < _faces.size(); ++seed)
    {
      if (!_blend[seed] || taken[seed])
        continue;
      std::vector<int> band = Band(static_cast<int>(seed), taken);
      std::sort(band.begin(), band.end());
      std::vector<VyrFace*> faces;
      for (int i : band)
        faces.push_back(_faces[static_cast<std::size_t>(i)]);
      if (IsRing(faces))
        rings.push_back(std::move(faces));
    }
    return rings;
  }

  // The boundary edges of a set of faces: those that bound exactly one of them.
  static std::vector<const VyrEdge*> BoundaryEdges(const std::vector<VyrFace*>& faces)
  {
    std::vector<const VyrEdge*> order;
    std::unordered_map<const VyrEdge*, int> uses;
    for (const VyrFace* face : faces)
      for (const VyrEdge* edge : EdgesOf(face))
        if (uses[edge]++ == 0)
          order.push_back(edge);
    std::vector<const VyrEdge*> boundary;
    for (const VyrEdge* edge : order)
      if (uses[edge] == 1)
        boundary.push_back(edge);
    return boundary;
  }

private:
  static std::vector<const VyrEdge*> EdgesOf(const VyrCell* face)
  {
    VyrListPtrVyrCell cells;
    face->GetBorderCells(1, cells);
    std::vector<const VyrEdge*> edges;
    for (VyrCell* cell : cells)
      if (const auto* edge = dynamic_cast<const VyrEdge*>(cell);
          edge && std::find(edges.begin(), edges.end(), edge) == edges.end())
        edges.push_back(edge);
    return edges;
  }

  static std::vector<VyrFace*> FacesOf(const VyrCell* edge)
  {
    VyrListPtrVyrCell cells;
    edge->GetIncidentCells(2, cells);
    std::vector<VyrFace*> faces;
    for (VyrCell* cell : cells)
      if (auto* face = dynamic_cast<VyrFace*>(cell); face && std::find(faces.begin(), faces.end(), face) == faces.end())
        faces.push_back(face);
    return faces;
  }

  bool Joins(const VyrEdge* edge, const VyrFace* first, const VyrFace* second) const
  {
    if (!_tangentOnly)
      return true;
    return Tangent(edge, first, second);
  }

  // A curved face of an accepted kind whose smooth joins to faces of other surfaces, along the
  // edges that run with the blend, make two separate rails.
  bool IsBlend(const VyrFace* face) const
  {
    if ((SurfaceKind(face) & _surfaces) == 0)
      return false;
    std::vector<const VyrEdge*> rails;
    for (const VyrEdge* edge : EdgesOf(face))
    {
      gp_Vec tangent;
      gp_Dir across;
      if (!CrossDirectionAtMiddle(edge, face, tangent, across))
        continue;
      if (std::abs(gp_Vec(across).Dot(tangent.Normalized())) >= kRailCosine)
        continue;  // an edge across the blend
      for (const VyrFace* other : FacesOf(edge))
        if (other != face && Joins(edge, face, other) && !OneSurfaceAcross(edge, face, other))
        {
          rails.push_back(edge);
          break;
        }
    }
    return CountChains(rails) >= 2;
  }

  // The blend faces reached from the seed across edges that join two of them smoothly.
  std::vector<int> Band(int seed, std::vector<bool>& taken) const
  {
    std::vector<int> band{seed};
    taken[static_cast<std::size_t>(seed)] = true;
    for (std::size_t next = 0; next < band.size(); ++next)
    {
      const VyrFace* face = _faces[static_cast<std::size_t>(band[next])];
      for (const VyrEdge* edge : EdgesOf(face))
        for (VyrFace* other : FacesOf(edge))
        {
          const auto found = _index.find(other);
          if (found == _index.end())
            continue;
          const auto i = static_cast<std::size_t>(found->second);
          if (taken[i] || !_blend[i] || !Joins(edge, face, other))
            continue;
          taken[i] = true;
          band.push_back(found->second);
        }
    }
    return band;
  }

  // A band that closes on itself: two boundary wires and the Euler characteristic of an annulus.
  static bool IsRing(const std::vector<VyrFace*>& faces)
  {
    const std::vector<const VyrEdge*> boundary = BoundaryEdges(faces);
    if (boundary.empty() || CountChains(boundary) != 2)
      return false;
    std::vector<const VyrEdge*> edges;
    std::vector<const VyrVertex*> vertices;
    for (const VyrFace* face : faces)
      for (const VyrEdge* edge : EdgesOf(face))
      {
        if (std::find(edges.begin(), edges.end(), edge) != edges.end())
          continue;
        edges.push_back(edge);
        for (int end = 0; end < 2; ++end)
          if (const VyrVertex* vertex = edge->GetVertex(end);
              vertex && std::find(vertices.begin(), vertices.end(), vertex) == vertices.end())
            vertices.push_back(vertex);
      }
    const auto euler = static_cast<long>(vertices.size()) - static_cast<long>(edges.size()) +
                       static_cast<long>(faces.size());
    return euler == 0;
  }

  int _surfaces;
  bool _tangentOnly;
  std::vector<VyrFace*> _faces;
  std::unordered_map<const VyrFace*, int> _index;  // lookups only, never walked
  std::vector<bool> _blend;
};

// The corners of a boundary wire, in the order of its edges.
std::vector<VyrMathPoint> Corners(const std::vector<const VyrEdge*>& wire)
{
  std::vector<VyrMathPoint> corners;
  std::vector<const VyrVertex*> seen;
  for (const VyrEdge* edge : wire)
    for (int end = 0; end < 2; ++end)
    {
      const VyrVertex* vertex = edge->GetVertex(end);
      if (!vertex || std::find(seen.begin(), seen.end(), vertex) != seen.end())
        continue;
      const VyrEdge* other = nullptr;
      for (const VyrEdge* candidate : wire)
        if (candidate != edge && (candidate->GetVertex(0) == vertex || candidate->GetVertex(1) == vertex))
          other = candidate;
      if (!other)
        continue;
      seen.push_back(vertex);
      const gp_Vec first = TangentAway(edge, vertex);
      const gp_Vec second = TangentAway(other, vertex);
      if (first.Magnitude() < Precision::Confusion() || second.Magnitude() < Precision::Confusion())
        continue;
      const double degrees = first.Angle(second) * 180.0 / std::numbers::pi;
      VyrMathPoint point;
      if (180.0 - degrees > kCornerDegrees && vertex->GetPoint(point))
        corners.push_back(point);
    }
  return corners;
}

double ChainLength(const std::vector<const VyrEdge*>& chain)
{
  double length = 0.0;
  for (const VyrEdge* edge : chain)
    length += Length(edge);
  return length;
}
}  // namespace

VyrIPvqClosedFilletRibbonFinder::VyrIPvqClosedFilletRibbonFinder(VyrBody& body,
                                                                 VyrSoftwareConfiguration* configuration)
    : _body(body), _configuration(configuration)
{
  if (_configuration)
    _configuration->AddRef();
}

VyrIPvqClosedFilletRibbonFinder::~VyrIPvqClosedFilletRibbonFinder()
{
  if (_configuration)
    _configuration->Release();
}

void VyrIPvqClosedFilletRibbonFinder::Run()
{
  _rings.clear();
  const WdnTkCompatCtx context(_configuration);
  try
  {
    RingSearch search(_body, _surfaces, _tangentOnly);
    for (std::vector<VyrFace*>& faces : search.Find())
    {
      Ring ring;
      if (_points)
      {
        std::vector<std::vector<const VyrEdge*>> wires = Chains(RingSearch::BoundaryEdges(faces));
        std::stable_sort(wires.begin(), wires.end(),
                         [](const auto& a, const auto& b) { return ChainLength(a) < ChainLength(b); });
        for (std::size_t w = 0; w < wires.size() && (w == 0 || _bothWires); ++w)
          for (const VyrMathPoint& point : Corners(wires[w]))
            ring.points.push_back(point);
      }
      ring.faces = std::move(faces);
      _rings.push_back(std::move(ring));
    }
  }
  catch (const Standard_Failure& failure)
  {
    _rings.clear();
    throw VyrModellerError(std::string("closed fillet ribbons: ") + failure.GetMessageString());
  }
}

int VyrIPvqClosedFilletRibbonFinder::GetRibbonFaces(int index, VyrListPtrVyrFace& faces) const
{
  if (index < 1 || index > GetNumberOfRibbons())
    return 1;
  for (VyrFace* face : _rings[static_cast<std::size_t>(index - 1)].faces)
    faces.Append(face);
  return 0;
}

int VyrIPvqClosedFilletRibbonFinder::GetRibbonPoints(int index, VyrListValVyrMathPoint& points) const
{
  if (index < 1 || index > GetNumberOfRibbons())
    return 1;
  for (const VyrMathPoint& point : _rings[static_cast<std::size_t>(index - 1)].points)
    points.Append(point);
  return 0;
}

VyrIPvqClosedFilletRibbonFinder* VyrPvqCreateClosedFilletRibbonFinder(VyrGeoFactory& factory,
                                                                      VyrSoftwareConfiguration& configuration,
                                                                      VyrBody& body)
{
  if (body.GetFactory() != &factory)
    return nullptr;
  return new VyrIPvqClosedFilletRibbonFinder(body, &configuration);
}
