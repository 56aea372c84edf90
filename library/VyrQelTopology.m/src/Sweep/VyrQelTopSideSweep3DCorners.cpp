// Corners of a sweep side: the angle of the side at a vertex of its boundary, its convex corners,
// and how much and which way its 1D sides turn.
#include "VyrMathConstants.h"
#include "VyrMathVector.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToDouble.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopSideSweep3D.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVolume.h"
#include "VyrQelTopWire.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr double kAngleSampleRatio = 0.001;  // of the scale: how far along the edges an angle is taken
constexpr double kMatDirStep = 0.001;        // the step of the material direction on the tessellation
constexpr double kTurningTolerance = 1e-12;  // of the squared scale: tessellation points that count

bool IsStartOf(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  return start == vertex;
}

bool IsEndOf(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  return end == vertex;
}
}  // namespace

// Sums the face angles of the side around a boundary vertex, going from one exterior edge across
// each face in turn. Two faces that each take up a right angle there give pi. On failure the angle
// may hold a partial sum, so callers must check the result first.
HRESULT VyrQelTopSideSweep3D::GetCornerAngle(VyrQelTopVertex* vertex, double& angle)
{
  angle = 0.0;
  if (!vertex || !_ExteriorEdges || vertex->GetNumberOfChildren() == 0)
    return VYR_FAIL("a corner angle needs a vertex with edges and an exterior edge list");
  VyrQelTopEdge* exterior = nullptr;
  for (int i = 0; i < vertex->GetNumberOfChildren() && !exterior; ++i)
    if (VyrQelTopEdge* edge = vertex->GetChildrenAt(i); edge && _ExteriorEdges->Contains(edge))
      exterior = edge;
  if (!exterior)
    return VYR_FAIL("no exterior edge of the side meets the vertex");
  VyrQelTopEdgeUse* first = nullptr;
  VyrQelTopEdgeUse* second = nullptr;
  if (!GetEdgeUse(exterior, first, second))
    return VYR_FAIL("an exterior edge lacks its two uses in the volume");
  if (!first->GetFace() || !second->GetFace() || first->GetFace() == second->GetFace())
    return VYR_FAIL("the uses of an exterior edge do not stand on two faces");
  // The walk has to start on the face that belongs to the side, since the exterior edge also
  // borders a face beyond it.
  VyrQelTopEdgeUse* use = IsFaceInSide(first->GetFace())    ? first
                          : IsFaceInSide(second->GetFace()) ? second
                                                            : nullptr;
  if (!use)
    return VYR_FAIL("no use of an exterior edge lies on the side");

  // Around the vertex from face to face of the side; a walk that comes back to a use it has met,
  // or outlasts the side's edge count, has lost its way.
  std::vector<VyrQelTopEdgeUse*> met;
  // At least one step is allowed, so a count of zero does not reject the first face.
  const int steps = std::max(1, GetNumberEdges());
  while (use)
  {
    if (std::find(met.begin(), met.end(), use) != met.end() || static_cast<int>(met.size()) >= steps)
      return VYR_FAIL("the walk around a corner of the side does not end");
    met.push_back(use);
    VyrQelTopEdgeUse* next = GetNextEdgeUseOnFace(vertex, use);
    double faceAngle = 0.0;
    VYR_TRY(GetCornerAngle(vertex, use, next, faceAngle));
    angle += faceAngle;
    // Cross the edge to the next face; the walk ends when no further use is returned.
    use = GetNextEdgeUse(next);
  }
  return S_OK;
}

// Gives the angle of one face at the vertex, between the edges of two uses. The angle measured
// between the edges cannot tell a corner from its reflex counterpart, so the material direction of
// the face decides which of the two is meant.
HRESULT VyrQelTopSideSweep3D::GetCornerAngle(VyrQelTopVertex* vertex, VyrQelTopEdgeUse* first,
                                             VyrQelTopEdgeUse* second, double& angle)
{
  if (!vertex || !first || !second)
    return VYR_FAIL("a face angle needs a vertex and two uses");
  if (!first->GetFace() && first->GetFace() != second->GetFace())
    return VYR_FAIL("the uses of a face angle are not on one face");
  VyrQelTopEdge* edge1 = first->GetEdge();
  VyrQelTopEdge* edge2 = second->GetEdge();
  if (!edge1 || !edge2)
    return VYR_FAIL("a use of a face angle has no edge");
  const double tolerance = kAngleSampleRatio * TopologyScale(vertex);
  angle = vertex->GetAngle(edge1, edge2, tolerance, 1, 0, 0);

  // Along the first edge away from the vertex.
  VyrMathVector tangent;
  VYR_TRY(edge1->GetTangent(vertex, tangent.Data(), 1));
  // Reversed when the vertex is not the edge's start, so that the tangent leaves the vertex in
  // both cases.
  if (!IsStartOf(edge1, vertex))
    tangent = -tangent;
  // Into the face across the second edge.
  VyrMathVector inside;
  // The geometry takes the end of the edge as a ratio, 0 or 1, while the tessellation takes it as
  // a length, 0 or the full edge length.
  if (FAILED(second->GetMatDirOnGeom(IsStartOf(edge2, vertex) ? 0.0 : 1.0, inside.Data(), _Volume)))
    VYR_TRY(second->GetMatDirOnTess(IsEndOf(edge2, vertex) ? edge2->GetLength(0) : 0.0, kMatDirStep,
                                    inside.Data(), _Volume));
  // At a reflex corner the face lies on the far side of the second edge, so the two directions
  // oppose each other. A measured pi/2 then becomes 2 pi - pi/2 = 3 pi/2.
  if (tangent * inside < 0.0)
    angle = 2.0 * VyrPI - angle;
  return S_OK;
}

// Flags the corners whose angle is strictly below the limit; entry i is the corner between
// exterior edges i - 1 and i, so the list must follow the loop. Null means no single loop, too few
// edges or a corner that could not be measured, whereas an array with a count of zero means no
// corner qualified.
unsigned char* VyrQelTopSideSweep3D::GetConvexCornersOneLoop(double angle, int& count)
{
  count = 0;
  const int n = NumExteriorEdges();
  if (_NumLoops != 1 || n < 2)
    return nullptr;
  auto corners = std::make_unique<unsigned char[]>(n);
  for (int i = 0; i < n; ++i)
  {
    // The first corner pairs edge 0 with the last edge, which closes the loop.
    auto* previous = static_cast<VyrQelTopEdge*>(_ExteriorEdges->GetAt(i == 0 ? n - 1 : i - 1));
    auto* edge = static_cast<VyrQelTopEdge*>(_ExteriorEdges->GetAt(i));
    VyrQelTopVertex* vertex = GetCommonVertex(previous, edge);
    double corner = 0.0;
    if (!vertex || FAILED(GetCornerAngle(vertex, corner)))
    {
      count = 0;
      return nullptr;
    }
    if (corner < angle)
    {
      corners[i] = 1;
      ++count;
    }
  }
  // Ownership passes to the caller, who has to free the array with delete[].
  return corners.release();
}

// Adds up how much a 1D side bends, within its edges and at the joints between them. Magnitudes
// are added, so a turn to the left and an equal one to the right do not cancel. A side without
// edges succeeds with 0.
HRESULT VyrQelTopSideSweep3D::GetTurningAngle(int index, double& angle)
{
  angle = 0.0;
  if (index < 0 || index > 3)
    return VYR_FAIL("a 1D side index is outside 0 to 3");
  const VyrQelTopWire* side = _Sides1D[index].get();
  if (!side)
    return VYR_FAIL("the 1D side is not built");
  const VyrQelListOfTopologicalObject& edges = side->GetEdges();
  const int n = edges.Size();
  if (n == 0)
    return S_OK;
  const double scale = TopologyScale(edges.GetAt(0));
  for (int k = 0; k < n; ++k)
  {
    auto* edge = static_cast<VyrQelTopEdge*>(edges.GetAt(k));
    if (!edge)
      continue;
    // The tolerance is a squared length: a scale of 100 gives 10000 * 1e-12 = 1e-8, or 1e-4 as a
    // length. Negative results count as no turning.
    if (const VyrQelTessCurve* curve = edge->GetCurveOnSupport())
      angle += std::max(0.0, curve->GetTurningAngle(scale * scale * kTurningTolerance));
    if (k + 1 >= n)
      continue;
    auto* next = static_cast<VyrQelTopEdge*>(edges.GetAt(k + 1));
    // Edges that run straight on meet at pi and add nothing, while a right-angled joint adds pi/2.
    // The two ends of the side are not joints and are left out.
    if (VyrQelTopVertex* vertex = GetCommonVertex(edge, next))
      angle += std::fabs(vertex->GetAngle(edge, next, kAngleSampleRatio * scale, 1, 0, 0) - VyrPI);
  }
  return S_OK;
}

// True when no edge has a material angle above _MinFlatAngle; an angle equal to it still passes.
// An edge whose angle cannot be found makes the answer false, as does a side that is not built,
// while a built side without edges counts as convex.
bool VyrQelTopSideSweep3D::Is1DSideConvex(VyrQelMapPtrToDouble& angles, int index)
{
  if (index < 0 || index > 3 || !_Sides1D[index])
    return false;
  for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(_Sides1D[index]->GetEdges()))
  {
    double angle = 0.0;
    if (FAILED(GetMatAngle(object, angle, angles)) || angle > _MinFlatAngle)
      return false;
  }
  return true;
}
