/*
 * Gives an edge its 3D curve, its limits, its end vertices and its p-curves on faces, converted
 * from the kernel's shape on first request. GetGeometry fills one cache that the other queries
 * read, and GetPCurve adds to it one entry per face. The edge owns the cached objects, so pointers
 * handed out last only until ForgetGeometry or the edge's destruction.
 */
#include "VyrEdge.h"

#include "VyrBoundaryIterator.h"
#include "VyrCellShape.h"
#include "VyrCrvLimits.h"
#include "VyrCurve.h"
#include "VyrFace.h"
#include "VyrFillDictionary.h"
#include "VyrPCurve.h"
#include "VyrSurface.h"
#include "VyrVertex.h"

#include <BRep_Tool.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>
#include <map>

VYR_DEFINE_CLASS(VyrEdge, VyrCell);

struct VyrEdge::Geometry
{
  std::unique_ptr<VyrCurve> curve;
  double first = 0.0;
  double last = 0.0;
  std::map<std::uint32_t, std::unique_ptr<VyrPCurve>> pcurves;  // by face tag
};

VyrEdge::VyrEdge(VyrBody* body, int dimension, std::uint32_t tag, std::unique_ptr<VyrCellShape> shape)
    : VyrCell(body, dimension, tag, std::move(shape))
{}

// Stays below the definition of Geometry, because destroying the owned cache needs the complete
// type.
VyrEdge::~VyrEdge() = default;

void VyrEdge::ForgetGeometry() { _geometry.reset(); }

VyrEdge::Geometry& VyrEdge::GetGeometry() const
{
  if (_geometry)
    return *_geometry;
  // The cache exists before the kernel is asked, so an edge without a curve, or one whose
  // conversion failed, is not tried again until ForgetGeometry.
  _geometry = std::make_unique<Geometry>();
  if (!GetBody())  // the geometry lives with its body's factory
    return *_geometry;
  try
  {
    const TopoDS_Edge& edge = TopoDS::Edge(GetShape().shape);
    double first = 0.0, last = 0.0;
    Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
    if (!curve.IsNull())
    {
      auto geometry = std::make_unique<VyrCurveGeometry>();
      geometry->curve = curve;
      geometry->tolerance = BRep_Tool::Tolerance(edge);
      _geometry->curve = std::make_unique<VyrCurve>(GetFactory(), std::move(geometry));
      // The range is stored only once the curve is made; without one, both ends stay 0.
      _geometry->first = first;
      _geometry->last = last;
    }
  }
  catch (const Standard_Failure&)
  {
    _geometry->curve.reset();
  }
  return *_geometry;
}

VyrCurve* VyrEdge::GetCurve(short* sense) const
{
  if (sense)
    *sense = 1;
  return GetGeometry().curve.get();
}

void VyrEdge::GetLimits(VyrCrvLimits& limits) const
{
  const Geometry& geometry = GetGeometry();
  limits.SetExtremities(geometry.first, geometry.last, geometry.curve.get());
}

VyrVertex* VyrEdge::GetVertex(int end, VyrCrvParam* parameter) const
{
  VyrListPtrVyrCell vertices;
  std::unique_ptr<VyrBoundaryIterator> boundary(CreateBoundaryIterator());
  VyrOrientation orientation = VyrOrientationUnknown;
  VyrCell* found = nullptr;
  // End 0 takes the vertex reported as reversed, any other end one that is not; if several match,
  // the last wins, and if none does the result is null.
  while (VyrCell* vertex = boundary->Next(&orientation))
    if ((end == 0) == (orientation == VyrOrientationReversed))
      found = vertex;
  if (parameter)
  {
    const Geometry& geometry = GetGeometry();
    *parameter = VyrCrvParam(end == 0 ? geometry.first : geometry.last, geometry.curve.get());
  }
  return static_cast<VyrVertex*>(found);
}

VyrPCurve* VyrEdge::GetPCurve(const VyrFace* face) const
{
  // P-curves are cached by face tag, which identifies a face only within one body, so a face of
  // another body is refused.
  if (!face || face->GetBody() != GetBody() || !GetBody())
    return nullptr;
  Geometry& geometry = GetGeometry();
  auto found = geometry.pcurves.find(face->GetPersistentTag());
  if (found != geometry.pcurves.end())
    return found->second.get();
  // Adds a null entry before the attempt, so a missing p-curve is remembered too. The reference
  // stays valid because map entries do not move.
  std::unique_ptr<VyrPCurve>& made = geometry.pcurves[face->GetPersistentTag()];
  try
  {
    const TopoDS_Face& kernelFace = TopoDS::Face(face->GetShape().shape);
    const TopoDS_Edge& edge = TopoDS::Edge(GetShape().shape);
    double first = 0.0, last = 0.0;
    Handle(Geom2d_Curve) curve = BRep_Tool::CurveOnSurface(edge, kernelFace, first, last);
    VyrSurface* surface = face->GetSurface();
    if (!curve.IsNull() && surface)
    {
      auto pcurve = std::make_unique<VyrPCurveGeometry>();
      pcurve->curve = curve;
      // Takes the surface's own scales, so that p-curve and surface agree on the face's (u, v).
      pcurve->scaleU = surface->GetScaleU();
      pcurve->scaleV = surface->GetScaleV();
      made = std::make_unique<VyrPCurve>(surface, std::move(pcurve));
    }
  }
  catch (const Standard_Failure&)
  {
    made.reset();
  }
  return made.get();
}
