/*
 * Holds the tessellation of one body, filed by the persistent tags of its faces and edges. The
 * setters take ownership of what they are given, and the getters lend plain pointers that last
 * until the same tag is set again or this object is destroyed. The body stays referenced
 * throughout, since lookups compare against it.
 */
#include "VyrPvqTessBody.h"

#include "VyrBody.h"
#include "VyrEdge.h"
#include "VyrFace.h"
#include "VyrFillDictionary.h"

VYR_DEFINE_CLASS(VyrPvqTessBody, VyrBaseUnknown);

VyrPvqTessBody::VyrPvqTessBody(VyrBody* body, double tolerance) : _body(body), _tolerance(tolerance)
{
  if (_body)
    _body->AddRef();
}

VyrPvqTessBody::~VyrPvqTessBody()
{
  if (_body)
    _body->Release();
}

VyrIPolySurface* VyrPvqTessBody::GetPolySurface(const VyrFace* face,
                                                VyrMapOfEdgeToPolySurfaceVertexLine*& edgeLines,
                                                short& orientation) const
{
  // On a miss edgeLines points to this one empty map, shared by all calls, so it must not be
  // written to.
  static VyrMapOfEdgeToPolySurfaceVertexLine none;
  edgeLines = &none;
  orientation = 1;
  if (!face)
    return nullptr;
  const auto found = _faces.find(face->GetPersistentTag());
  // The tag alone is not enough: a face of another body is refused even if its tag is filed here.
  if (found == _faces.end() || face->GetBody() != _body)
    return nullptr;
  edgeLines = found->second.edgeLines.get();
  orientation = found->second.orientation;
  return found->second.surface.get();
}

VyrPolyCurve* VyrPvqTessBody::GetPolyCurve(const VyrEdge* edge) const
{
  if (!edge || edge->GetBody() != _body)
    return nullptr;
  const auto found = _edges.find(edge->GetPersistentTag());
  return found == _edges.end() ? nullptr : found->second.get();
}

bool VyrPvqTessBody::GetTolerance(double& tolerance) const
{
  // A zero, negative or NaN tolerance counts as none and leaves the argument untouched.
  if (!(_tolerance > 0.0))
    return false;
  tolerance = _tolerance;
  return true;
}

void VyrPvqTessBody::SetFace(const VyrFace* face, std::unique_ptr<VyrIPolySurface> surface,
                             std::unique_ptr<VyrMapOfEdgeToPolySurfaceVertexLine> edgeLines,
                             short orientation)
{
  if (!edgeLines)
    edgeLines = std::make_unique<VyrMapOfEdgeToPolySurfaceVertexLine>();
  _faces[face->GetPersistentTag()] = FaceTessellation{std::move(surface), std::move(edgeLines), orientation};
}

void VyrPvqTessBody::SetEdge(const VyrEdge* edge, std::unique_ptr<VyrPolyCurve> curve)
{
  _edges[edge->GetPersistentTag()] = std::move(curve);
}
