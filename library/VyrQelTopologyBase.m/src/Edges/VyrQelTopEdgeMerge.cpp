// The edge that sews two coincident edges: geometry comes from the parent that carries it, or from the
// average of both parents' curves; positions climb into the parents. Its history, curve, undo and
// dump are in VyrQelTopEdgeMergeHistory.cpp.
#include "VyrQelTopEdgeMerge.h"

#include "VyrFillDictionary.h"
#include "VyrListPtrVyrCell.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelListOfPath.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Answers questions about an edge made of two parents by asking the parent that its status marks
// as carrier of the geometry, and in general falls back on its own tessellation when neither is
// marked. Init has to run first: it stores the parents in order, sets the status and lets
// SetOrientation settle the same-sense bit from the parents' vertices. That bit then decides how
// positions and tangents of the second parent are turned round in GetParentAbscissas and
// GetGeomTangent. Connected faces and internal vertices are gathered from both parents, whichever
// of them carries the geometry.
VYR_DEFINE_CLASS(VyrQelTopEdgeMerge, VyrQelTopEdge);
VYR_DEFINE_POOL(VyrQelTopEdgeMerge);

namespace
{
constexpr double kShortLength = 1e-10;     // a merge edge shorter than this maps every position to 0
constexpr double kOppositeDot = 1e-10;     // tangent products within this of 0 decide no sense
constexpr double kSmallestNorm = 1e-6;     // of a summed tangent
constexpr double kTangentStepRatio = 0.1;  // of a closed parent's length, for its tangent at half length

using Point = std::vector<double>;  // three coordinates

bool Has(std::uint32_t status, VyrQelTopEdgeMergeStatus bit) { return (status & static_cast<std::uint32_t>(bit)) != 0; }

}  // namespace

VyrQelTopEdgeMerge::VyrQelTopEdgeMerge(VyrQelTopEdge* next, VyrQelTopManager* manager, int initialStatus,
                                       VyrQelTopVertex* start, VyrQelTopVertex* end)
  : VyrQelTopEdge(next, manager, initialStatus, start, end)
{
}

VyrQelTopEdgeMerge::~VyrQelTopEdgeMerge() = default;

// Makes the links in both directions: the parents go into this edge's list, and this edge becomes
// the child of both. A null parent is refused before anything is changed.
HRESULT VyrQelTopEdgeMerge::Init(VyrQelTopEdge* first, VyrQelTopEdge* second, int mergeStatus)
{
  if (!first || !second)
    return E_FAIL;
  // The order matters: first must stand at index 0 and second at index 1, since the status bits
  // and the other methods refer to the parents by these places.
  SetParentEdge(first);
  VyrQelTopLists::Append(*GetParentEdgeList(), second);
  _MergeStatus = static_cast<std::uint32_t>(mergeStatus);
  for (VyrQelTopEdge* parent : {first, second})
  {
    parent->SetNotExternal();
    parent->SetChild(this);
  }
  // One constrained parent is enough to constrain the merge. The two properties are tested apart,
  // so parents that differ can set both.
  if (first->IsConstraint() || second->IsConstraint())
    SetConstraint();
  if (first->IsUnconstraint() || second->IsUnconstraint())
    SetUnconstraint();
  // Comes last because it reads the parent list and changes a bit of the status stored above.
  SetOrientation();
  return S_OK;
}

// Gives the parent that carries the geometry, the first if both bits are set. Null means that
// there is no carrier, and callers then work on this edge's own tessellation.
VyrQelTopEdge* VyrQelTopEdgeMerge::GetReferenceParent() const
{
  if (Has(_MergeStatus, VyrQelTopEdgeMergeStatus::FirstCarriesGeometry))
    return GetParentEdge(0);
  if (Has(_MergeStatus, VyrQelTopEdgeMergeStatus::SecondCarriesGeometry) &&
      VyrQelTopLists::Count(GetParentEdgeList()) >= 2)
    return GetParentEdge(1);
  return nullptr;
}

// Settles whether the second parent runs the same way as the first. It relies on this edge running
// like its first parent, and can only set or clear the SecondInSameSense bit.
void VyrQelTopEdgeMerge::SetOrientation()
{
  VyrQelTopEdge* first = GetParentEdge(0);
  VyrQelTopEdge* second = VyrQelTopLists::Count(GetParentEdgeList()) >= 2 ? GetParentEdge(1) : nullptr;
  if (!first || !second)
    return;
  VyrQelTopVertex* a0 = nullptr;
  VyrQelTopVertex* b0 = nullptr;
  first->GetCurrentVertices(a0, b0);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  GetCurrentVertices(start, end);
  // When this edge does not run between the first parent's current ends, in that order, there is
  // nothing to compare with, and the bit given to Init stays.
  if (!a0 || !b0 || start != a0 || end != b0)
    return;
  VyrQelTopVertex* a1 = nullptr;
  VyrQelTopVertex* b1 = nullptr;
  second->GetCurrentVertices(a1, b1);
  if (!a1 || !b1)
    return;
  const auto sameSense = static_cast<std::uint32_t>(VyrQelTopEdgeMergeStatus::SecondInSameSense);
  // This case has to come first: with one vertex at all four ends, both vertex comparisons below
  // would match and prove nothing.
  if (a0 == b0 && a1 == b1 && a0 == a1)
  {
    // Both closed on one vertex: the tangents at half length tell the sense.
    double t0[3];
    double t1[3];
    const double l0 = first->GetLengthOnTess();
    const double l1 = second->GetLengthOnTess();
    // The step is a tenth of each parent's own length: on a parent of length 20 the tangent is
    // taken at 10 with a step of 2. That evens out the facets of the tessellation.
    if (SUCCEEDED(first->GetTangentOnTess(l0 / 2.0, t0, l0 * kTangentStepRatio, 0)) &&
        SUCCEEDED(second->GetTangentOnTess(l1 / 2.0, t1, l1 * kTangentStepRatio, 0)))
    {
      // Tangents (1, 0, 0) and (-0.9, 0.4, 0) give -0.9, so the second parent runs the other way
      // and the bit is cleared. A product within 1e-10 of 0 leaves the sense open and goes on to
      // the error trace.
      const double dot = t0[0] * t1[0] + t0[1] * t1[1] + t0[2] * t1[2];
      if (dot > kOppositeDot)
      {
        _MergeStatus |= sameSense;
        return;
      }
      if (dot < -kOppositeDot)
      {
        _MergeStatus &= ~sameSense;
        return;
      }
    }
  }
  else if (a1 == b0 && b1 == a0)
  {
    // The first parent runs from A to B and the second from B to A.
    _MergeStatus &= ~sameSense;
    return;
  }
  else if (a1 == a0 && b1 == b0)
  {
    _MergeStatus |= sameSense;
    return;
  }
  // Reached when the ends do not pair up or the closed parents' tangents decide nothing. The error
  // is only logged, and the bit keeps the value it had.
  VyrTrace& print = *VyrQelTraceServices::_Print;
  print.TraPrint("ERROR Orientation in EdgeMerge : %u\n", GetTag());
  print.TraPrint("EdgeFather %u : extremites %u %u\n", second->GetTag(), a1->GetTag(), b1->GetTag());
  print.TraPrint("EdgeMother %u : extremites %u %u\n", first->GetTag(), a0->GetTag(), b0->GetTag());
  VYR_QEL_LOG_ERROR("Invalid orientation", E_FAIL);
}

// Each parent position is scaled by the length of the parent it is given to.
HRESULT VyrQelTopEdgeMerge::GetParentAbscissas(double abscissa, double& firstAbscissa, double& secondAbscissa) const
{
  // These defaults are the answer for a missing parent or a negative abscissa, so a negative
  // marker reaches the caller unchanged, together with S_OK.
  firstAbscissa = abscissa;
  secondAbscissa = abscissa;
  const VyrQelTopEdge* first = GetParentEdge(0);
  const VyrQelTopEdge* second = VyrQelTopLists::Count(GetParentEdgeList()) >= 2 ? GetParentEdge(1) : nullptr;
  if (!first || !second || abscissa < 0.0)
    return S_OK;
  const double length = GetLengthOnTess();
  // With length 10, abscissa 2, and parents of length 12 and 8 in opposite senses, the ratio is
  // 0.2. The first position is 0.2 * 12 = 2.4 and the second is (1 - 0.2) * 8 = 6.4. The test on
  // short lengths avoids a division by zero.
  const double ratio = length < kShortLength ? 0.0 : abscissa / length;
  const double onSecond = Has(_MergeStatus, VyrQelTopEdgeMergeStatus::SecondInSameSense) ? ratio : 1.0 - ratio;
  // Kept at 0 or more because the value is the upper bound of the clamp below.
  const double firstLength = std::max(0.0, first->GetLengthOnTess());
  const double secondLength = std::max(0.0, second->GetLengthOnTess());
  // An abscissa past the end stops at the parent's end: 11 on a length of 10 would give 13.2 on a
  // parent of 12 and is cut to 12.
  firstAbscissa = std::clamp(ratio * firstLength, 0.0, firstLength);
  secondAbscissa = std::clamp(onSecond * secondLength, 0.0, secondLength);
  return S_OK;
}

// -- Connectivity --------------------------------------------------------------------------------------------

HRESULT VyrQelTopEdgeMerge::GetConnected(VyrQelTopologicalDimension dimension, VyrQelListOfTopologicalObject& objects,
                                         int filter, int ignored) const
{
  // Only faces are looked up through the parents, as the faces on the two sides of the seam hang
  // on them. Other dimensions are answered by the base class.
  if (dimension != VyrQelTopologicalDimension::Face)
    return VyrQelTopEdge::GetConnected(dimension, objects, filter, ignored);
  // The ignored argument is not handed on, and neither are the parents' results: faces are simply
  // added to the list.
  for (int i = 0; i < 2 && i < VyrQelTopLists::Count(GetParentEdgeList()); ++i)
    if (const VyrQelTopEdge* parent = GetParentEdge(i))
      parent->GetConnected(VyrQelTopologicalDimension::Face, objects, filter, 0);
  return S_OK;
}

// Lists the first parent's vertices and then the second's, without removing duplicates. If the
// second parent is missing, the result is E_FAIL although the first one's vertices are already in
// the list.
HRESULT VyrQelTopEdgeMerge::GetInternalVertices(VyrQelListOfTopologicalObject& vertices, int mode) const
{
  const VyrQelTopEdge* first = GetParentEdge(0);
  if (!first)
    return E_FAIL;
  VYR_TRY(first->GetInternalVertices(vertices, mode));
  const VyrQelTopEdge* second = VyrQelTopLists::Count(GetParentEdgeList()) >= 2 ? GetParentEdge(1) : nullptr;
  return second ? second->GetInternalVertices(vertices, mode) : E_FAIL;
}

// Returns the parent that holds the vertex, asking the first one first. The ratio is measured on
// that parent and not on this edge, so a caller has to use the two together. When nothing is
// found, ratio is not written.
VyrQelTopEdge* VyrQelTopEdgeMerge::IsInternalVertex(VyrQelTopVertex* vertex, short mode, double* ratio) const
{
  for (int i = 0; i < 2 && i < VyrQelTopLists::Count(GetParentEdgeList()); ++i)
  {
    VyrQelTopEdge* parent = GetParentEdge(i);
    double found = 0.0;
    if (parent && parent->IsInternalVertex(vertex, mode, &found))
    {
      if (ratio)
        *ratio = found;
      return parent;
    }
  }
  return nullptr;
}

unsigned char VyrQelTopEdgeMerge::IsEdgeType(int kind) const
{
  // GetNativeLength casts an edge to this class on the strength of this answer, so it must stay
  // true for merges alone.
  return kind == static_cast<int>(VyrQelTopEdgeKind::Merge);
}

// The merge steps aside and passes on the parents of its carrier. Without a carrier the list is
// left as it is, with S_OK.
HRESULT VyrQelTopEdgeMerge::GetParentEdges(VyrQelListOfTopologicalObject& edges) const
{
  if (const VyrQelTopEdge* reference = GetReferenceParent())
    reference->GetParentEdges(edges);
  return S_OK;
}

// -- Delegated geometry --------------------------------------------------------------------------------------

double VyrQelTopEdgeMerge::GetLength(unsigned char onGeometry) const
{
  const VyrQelTopEdge* reference = GetReferenceParent();
  // The carrier's length may differ from that of this edge's own curve, whose ends are drawn to
  // other vertices. Abscissas on this edge refer to GetLengthOnTess.
  return reference ? reference->GetLength(onGeometry) : GetLengthOnTess();
}

HRESULT VyrQelTopEdgeMerge::GetTangent(const VyrQelTopVertex* vertex, double* tangent, unsigned char onGeometry) const
{
  const VyrQelTopEdge* reference = GetReferenceParent();
  return reference ? reference->GetTangent(vertex, tangent, onGeometry) : GetTangentOnTess(vertex, tangent, -1.0, 0);
}

// Uses this edge's own tessellation and asks no parent. The ratio becomes an abscissa: 0.25 on a
// length of 8 gives 2.
HRESULT VyrQelTopEdgeMerge::GetTangentOnGeom(double ratio, double* tangent) const
{
  return GetTangentOnTess(GetLengthOnTess() * ratio, tangent, -1.0, 0);
}

HRESULT VyrQelTopEdgeMerge::GetDistanceUseGeometry(const double* point, double& distance) const
{
  const VyrQelTopEdge* reference = GetReferenceParent();
  return reference ? reference->GetDistanceUseGeometry(point, distance) : GetDistanceUseTesselation(point, distance);
}

HRESULT VyrQelTopEdgeMerge::GetMaterialAngle(int samples, double& minimum, double& maximum, double& mean,
                                             unsigned char onGeometry, VyrQelTopologicalObject* object) const
{
  if (const VyrQelTopEdge* reference = GetReferenceParent())
    return reference->GetMaterialAngle(samples, minimum, maximum, mean, onGeometry, object);
  return GetMaterialAngleOnTess(samples, minimum, maximum, mean, object);
}

HRESULT VyrQelTopEdgeMerge::LocatePointUseGeometry(double ratio, double* xyz) const
{
  if (const VyrQelTopEdge* reference = GetReferenceParent())
    return reference->LocatePointUseGeometry(ratio, xyz);
  const double length = GetLengthOnTess();
  VyrQel2DPointOnSupport point;
  // Without a carrier the ratio becomes an abscissa on this edge's curve, at most its length;
  // LocatePoint raises a negative one to 0. Its result is not checked.
  LocatePoint(std::min(length, length * ratio), &point);
  point.GetCoordinates(xyz);
  return S_OK;
}

HRESULT VyrQelTopEdgeMerge::GetSupports(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const
{
  if (const VyrQelTopEdge* reference = GetReferenceParent())
    reference->GetSupports(paths, cells);
  // Edges linked from outside add their supports whether or not a parent carries the geometry.
  for (int i = 0; i < VyrQelTopLists::Count(GetExternalLink()); ++i)
    if (auto* linked = static_cast<VyrQelTopEdge*>(VyrQelTopLists::At(*GetExternalLink(), i)))
      linked->GetSupports(paths, cells);
  return S_OK;
}

HRESULT VyrQelTopEdgeMerge::GetGeomTangent(const VyrQelTopVertex* vertex, double* tangent) const
{
  tangent[0] = tangent[1] = tangent[2] = 0.0;
  if (!vertex)
    return VYR_FAIL("no vertex to take the tangent at");
  VyrQelTopEdge* first = GetParentEdge(0);
  VyrQelTopEdge* second = VyrQelTopLists::Count(GetParentEdgeList()) >= 2 ? GetParentEdge(1) : nullptr;
  if (!first || !second)
  {
    VyrQelTraceServices::_Print->TraPrint("VyrQelTopEdgeMerge::GetGeomTangent : No parentEdge Found: vt=%u, ed=%u\n",
                                          vertex->GetTag(), GetTag());
    return VYR_FAIL("the merged edge has not two parent edges");
  }
  // Turns the second parent's tangent into the direction of this edge, which runs like its first
  // parent. The first parent's tangent therefore needs no sign.
  const double sign = Has(_MergeStatus, VyrQelTopEdgeMergeStatus::SecondInSameSense) ? 1.0 : -1.0;
  if (Has(_MergeStatus, VyrQelTopEdgeMergeStatus::FirstCarriesGeometry))
    return first->GetGeomTangent(vertex, tangent);
  if (Has(_MergeStatus, VyrQelTopEdgeMergeStatus::SecondCarriesGeometry))
  {
    VYR_TRY(second->GetGeomTangent(vertex, tangent));
    for (int k = 0; k < 3; ++k)
      tangent[k] *= sign;
    return S_OK;
  }
  double onFirst[3];
  double onSecond[3];
  VYR_TRY(first->GetGeomTangent(vertex, onFirst));
  VYR_TRY(second->GetGeomTangent(vertex, onSecond));
  // The second tangent is turned before it is added, otherwise parents of opposite sense would
  // cancel. For (1, 0, 0) and (-0.8, 0.6, 0) in opposite senses the sum is (1.8, -0.6, 0), and
  // dividing by its norm of about 1.897 gives (0.949, -0.316, 0).
  const double sum[3] = {onFirst[0] + sign * onSecond[0], onFirst[1] + sign * onSecond[1],
                         onFirst[2] + sign * onSecond[2]};
  const double norm = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
  // Tangents that nearly cancel have no mean direction, and the division would only enlarge
  // rounding errors. The output is still the null vector set at the start.
  if (norm <= kSmallestNorm)
  {
    VyrQelTraceServices::_Print->TraPrint(
      "VyrQelTopEdgeMerge::GetGeomTangent : norm to small norm=%f : vt=%u, ed=%u\n", norm, vertex->GetTag(), GetTag());
    return VYR_FAIL("the tangents of the two parent edges cancel at the vertex");
  }
  for (int k = 0; k < 3; ++k)
    tangent[k] = sum[k] / norm;
  return S_OK;
}
