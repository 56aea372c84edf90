// A piece of a cut edge: positions, history and geometry are mapped onto the parent edge, and the
// piece's own curve is cut out of the parent's.
#include "VyrQelTopEdgeCut.h"

#include "VyrCell.h"
#include "VyrFillDictionary.h"
#include "VyrListPtrVyrCell.h"
#include "VyrMallocPtr.h"
#include "VyrMathPoint.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfPath.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdgeRadiiSamples.h"
#include "VyrQelTopEdgeTopo.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopGeometryData.h"
#include "VyrQelTopGeometryLimitStatus.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVertexCut.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <vector>

// Answers questions about one piece of a split edge by converting them to the parent edge, asking
// there and converting the answer back. The link is the parent set through Init, whose child list
// holds the first piece ahead of the second; without exactly one parent there is nothing to climb
// to. Positions climb one cut at a time, so a piece of a piece reaches the uncut edge by
// recursion. Lengths, tangents and distances come from the piece's own tessellated curve, which is
// cut out of the parent's, so the parent's must exist first. Undo and redo handle the two pieces
// in opposite orders.
VYR_DEFINE_CLASS(VyrQelTopEdgeCut, VyrQelTopEdge);
VYR_DEFINE_POOL(VyrQelTopEdgeCut);

namespace
{
constexpr double kShortest = std::numeric_limits<double>::epsilon();
constexpr double kGapOfScale = 0.001;  // gaps to the vertices below this fraction of the scale are kept
constexpr int kInsertedPerEnd = 3;
constexpr double kInsertedFractions[kInsertedPerEnd] = {0.25, 0.5, 0.75};
constexpr int kRecordsOfCoordinates = 3;
// The statuses 1 and 2 combine to this value: GetSupports uses 1 for a limit at the start and 2
// for one at the end.
constexpr int kBothEnds = 3;

void Push(std::vector<double>& points, const double xyz[3]) { points.insert(points.end(), xyz, xyz + 3); }

// The inserted points from a towards b.
void PushBetween(std::vector<double>& points, const double a[3], const double b[3])
{
  // The ends themselves are left out, since the caller pushes them: from 0 to 8 on one axis the
  // points are 2, 4 and 6.
  for (const double f : kInsertedFractions)
  {
    const double xyz[3] = {a[0] + f * (b[0] - a[0]), a[1] + f * (b[1] - a[1]), a[2] + f * (b[2] - a[2])};
    Push(points, xyz);
  }
}

// The point at which an end of a piece is drawn: the current vertex's for an external piece.
void EndPoint(const VyrQelTopVertex* vertex, bool external, double xyz[3])
{
  if (external)
    vertex->GetCurrentCoor(xyz);
  else
    vertex->GetCoor(xyz);
}

bool IsVertexOf(const VyrQelTopVertex* vertex, const VyrQelTopVertex* start, const VyrQelTopVertex* end)
{
  return vertex == start || vertex == end;
}

// The relative range of the parent that a piece covers and the offset of its start on the parent.
struct PieceRange
{
  // from and to are fractions of the parent's length, while offset is a length on it. For a cut at
  // ratio 0.4, RangeOnParent gives {0, 0.4, 0} to the first piece and {0.4, 1, length of the
  // first} to the second.
  double from = 0.0;
  double to = 1.0;
  double offset = 0.0;
};
}  // namespace

VyrQelTopEdgeCut::VyrQelTopEdgeCut(VyrQelTopEdge* next, VyrQelTopManager* manager, int initialStatus,
                                   VyrQelTopVertex* start, VyrQelTopVertex* end)
  : VyrQelTopEdge(next, manager, initialStatus, start, end)
{
}

VyrQelTopEdgeCut::~VyrQelTopEdgeCut() = default;

// Belongs right after construction, as the constructor takes no parent and the methods below climb
// through this link.
HRESULT VyrQelTopEdgeCut::Init(VyrQelTopEdge* parent)
{
  if (!parent)
    return E_FAIL;
  SetParentEdge(parent);
  return S_OK;
}

// Null for no parent as well as for several, since a position on the piece then maps to no one
// edge.
VyrQelTopEdge* VyrQelTopEdgeCut::GetSingleParent() const
{
  return VyrQelTopLists::Count(GetParentEdgeList()) == 1 ? GetParentEdge(0) : nullptr;
}

// The other piece of the same parent, whichever of the two this is. The first child that is not
// this one decides: if it is of another kind the answer is null, and later children are not looked
// at.
VyrQelTopEdgeCut* VyrQelTopEdgeCut::GetBrother() const
{
  VyrQelTopEdge* parent = GetSingleParent();
  const VyrQelListOfTopologicalObject* children = parent ? parent->GetHChildren() : nullptr;
  for (int i = 0; i < VyrQelTopLists::Count(children); ++i)
  {
    auto* child = static_cast<VyrQelTopEdge*>(VyrQelTopLists::At(*children, i));
    if (child && child != this)
      return child->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::Cut)) ? static_cast<VyrQelTopEdgeCut*>(child)
                                                                          : nullptr;
  }
  return nullptr;
}

// Finds the vertex where the parent was split: the end of the first piece, which is the start of
// the second. For A-B cut at C, the pieces A-C and C-B both give C, each with the other as
// brother. brother is null whenever the result is.
VyrQelTopVertex* VyrQelTopEdgeCut::GetVertexCut(VyrQelTopEdge*& brother) const
{
  brother = nullptr;
  VyrQelTopEdge* parent = GetSingleParent();
  const VyrQelTopEdge* first = parent ? parent->GetChild() : nullptr;
  if (!first || !first->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::Cut)))
    return nullptr;
  VyrQelTopEdgeCut* other = first->GetBrother();
  if (!other || (first != this && other != this))
    return nullptr;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  GetVertices(start, end);
  if (!start || !end)
    return nullptr;
  VyrQelTopVertex* cut = first == this ? end : start;
  if (!cut || cut->GetHParentAt(0) != parent)
    return nullptr;
  brother = first == this ? static_cast<VyrQelTopEdge*>(other) : const_cast<VyrQelTopEdge*>(first);
  return cut;
}

void VyrQelTopEdgeCut::Dump() const
{
  VyrTrace& print = *VyrQelTraceServices::_Print;
  print.TraPrint(" \n******* Begin EdgeCut dump ***********\n");
  VyrQelTopEdge::Dump();
  const VyrQelTopEdge* parent = GetSingleParent();
  const VyrQelTopEdgeTopo* topo = GetEdgeTopo();
  print.TraPrint(" Edges Father/EdgeTopo linked: %u/%u \n", parent ? parent->GetTag() : 0u,
                 topo ? topo->GetTag() : 0u);
  print.TraPrint(" ******* End   EdgeCut dump ***********\n");
}

void VyrQelTopEdgeCut::SizeOf(unsigned& allocated, unsigned& used) const { VyrQelTopEdge::SizeOf(allocated, used); }

void VyrQelTopEdgeCut::StoreTessellation(unsigned char recursive)
{
  // The parent goes first because this piece's curve is cut out of the parent's. A recursive value
  // other than 1 stores just the piece.
  if (recursive == 1)
    if (VyrQelTopEdge* parent = GetSingleParent())
      parent->StoreTessellation(1);
  VyrQelTopEdge::StoreTessellation(1);
}

double VyrQelTopEdgeCut::GetLength(unsigned char) const { return GetLengthOnTess(); }

HRESULT VyrQelTopEdgeCut::GetTangent(const VyrQelTopVertex* vertex, double* tangent, unsigned char) const
{
  return GetTangentOnTess(vertex, tangent, -1.0, 0);
}

// The ratio becomes an abscissa on the piece, 0.25 of a length of 20 being 5, and the tangent is
// taken there on the tessellation, not on the CAD edge.
HRESULT VyrQelTopEdgeCut::GetTangentOnGeom(double ratio, double* tangent) const
{
  return GetTangentOnTess(GetLengthOnTess() * ratio, tangent, -1.0, 0);
}

HRESULT VyrQelTopEdgeCut::GetDistanceUseGeometry(const double* point, double& distance) const
{
  return GetDistanceUseTesselation(point, distance);
}

HRESULT VyrQelTopEdgeCut::LocatePointUseGeometry(double ratio, double* xyz) const
{
  const double length = GetLengthOnTess();
  VyrQel2DPointOnSupport point;
  LocatePoint(std::min(length, length * ratio), &point);
  point.GetCoordinates(xyz);
  return S_OK;
}

// A cut parent passes the question on to its own parent, so a piece of a piece gets the answer of
// the uncut edge at the top.
VyrQelTopEdgeTopo* VyrQelTopEdgeCut::GetEdgeTopo() const
{
  const VyrQelTopEdge* parent = GetSingleParent();
  return parent ? parent->GetEdgeTopo() : nullptr;
}

double VyrQelTopEdgeCut::GetAngleBetweenFaces()
{
  VyrQelTopEdge* parent = GetSingleParent();
  return parent ? parent->GetAngleBetweenFaces() : 0.0;
}

HRESULT VyrQelTopEdgeCut::GetParentEdges(VyrQelListOfTopologicalObject& edges) const
{
  if (const VyrQelTopEdge* parent = GetSingleParent())
    parent->GetParentEdges(edges);
  return S_OK;
}

HRESULT VyrQelTopEdgeCut::GetSupports(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const
{
  if (const VyrQelTopEdge* parent = GetSingleParent())
    parent->GetSupports(paths, cells);
  for (int i = 0; i < VyrQelTopLists::Count(GetExternalLink()); ++i)
    if (auto* linked = static_cast<VyrQelTopEdge*>(VyrQelTopLists::At(*GetExternalLink(), i)))
      linked->GetSupports(paths, cells);
  return S_OK;
}

unsigned char VyrQelTopEdgeCut::IsEdgeType(int kind) const { return kind == static_cast<int>(VyrQelTopEdgeKind::Cut); }

// Walks down to a piece that has no cut children of its own. With children 6 and 4 long, abscissa
// 7 becomes 1 on the second, and 6 itself already falls to the second at 0. Null when the position
// lies past the first child and there is no second.
VyrQelTopEdge* VyrQelTopEdgeCut::GetComponent(double abscissa, double& componentAbscissa, int* index) const
{
  if (index)
    *index = 1;
  const VyrQelTopEdge* child = GetChild();
  if (!child || !child->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::Cut)))
  {
    componentAbscissa = abscissa;
    return const_cast<VyrQelTopEdgeCut*>(this);
  }
  if (abscissa < child->GetLengthOnTess())
    return child->GetComponent(abscissa, componentAbscissa, index);
  const VyrQelTopEdgeCut* brother = child->GetBrother();
  if (!brother)
  {
    componentAbscissa = abscissa;
    return nullptr;
  }
  return brother->GetComponent(abscissa - child->GetLengthOnTess(), componentAbscissa, index);
}

// -- Climbing to the root -------------------------------------------------------------------------------

namespace
{
// The abscissa on the parent of a piece, or false when the history does not allow the climb.
bool MapUp(const VyrQelTopEdgeCut& piece, const VyrQelTopEdge& parent, double abscissa, double& mapped)
{
  if (!parent.IsCutted())
    return false;
  const VyrQelTopEdge* first = parent.GetChild();
  const VyrQelTopEdgeCut* brother = first ? first->GetBrother() : nullptr;
  if (!first || !brother)
    return false;
  double onParent = abscissa;
  if (first != &piece)
  {
    if (brother != &piece)
      return false;
    onParent = abscissa + first->GetLengthOnTess();
  }
  // The tessellated pieces need not add up to the parent's length, so the position is rescaled.
  // With pieces of 6 and 4 on a parent of 10.5, abscissa 1 on the second is 7 of 10, and so 7.35
  // on the parent.
  const double sum = brother->GetLengthOnTess() + first->GetLengthOnTess();
  const double parentLength = parent.GetLengthOnTess();
  const double ratio = sum > 0.0 ? parentLength / sum : 0.0;
  mapped = std::clamp(ratio * onParent, 0.0, parentLength);
  return true;
}
}  // namespace

// Passes the question up to the parent at the mapped position. linkedAbscissa stays -1 when the
// climb stops at this piece.
VyrQelTopEdge* VyrQelTopEdgeCut::GetLinkedObject(double abscissa, unsigned char flag, double& linkedAbscissa,
                                                 VyrQelTopEdge*& specEdge) const
{
  linkedAbscissa = -1.0;
  // The first piece with the status on the way up is kept; a later one finds specEdge set. This
  // happens before the range test, so specEdge can be set beside a null result.
  if (!specEdge && HasStatus(VyrQelTopEdgeStatus::FromSpecExternal))
    specEdge = const_cast<VyrQelTopEdgeCut*>(this);
  if (abscissa < 0.0 || abscissa > GetLengthOnTess())
    return nullptr;
  const VyrQelTopEdge* parent = GetSingleParent();
  double mapped = 0.0;
  if (!parent || !MapUp(*this, *parent, abscissa, mapped))
    return nullptr;
  return parent->GetLinkedObject(mapped, flag, linkedAbscissa, specEdge);
}

// Climbs like GetLinkedObject, but returns S_OK with a null ancestor where the climb stops at this
// piece; callers must test the pointer and not the result.
HRESULT VyrQelTopEdgeCut::GetAncestorEdge(double abscissa, VyrQelTopEdge*& ancestor, double& ancestorAbscissa,
                                          VyrQelTopEdge*& specEdge, int wantSpecEdge,
                                          VyrQelListOfTopologicalObject* specEdges) const
{
  ancestorAbscissa = abscissa;
  ancestor = nullptr;
  if (abscissa < 0.0 || abscissa > GetLengthOnTess())
    return S_OK;
  const bool fromSpec = HasStatus(VyrQelTopEdgeStatus::FromSpecExternal) != 0;
  // Clearing wantSpecEdge stops pieces further up from replacing the one found, while specEdges
  // goes on gathering one entry per marked piece, lowest first.
  if (wantSpecEdge && fromSpec)
  {
    specEdge = const_cast<VyrQelTopEdgeCut*>(this);
    wantSpecEdge = 0;
  }
  if (specEdges && fromSpec)
    VyrQelTopLists::Append(*specEdges, this);
  const VyrQelTopEdge* parent = GetSingleParent();
  double mapped = 0.0;
  if (parent && MapUp(*this, *parent, abscissa, mapped))
    return parent->GetAncestorEdge(mapped, ancestor, ancestorAbscissa, specEdge, wantSpecEdge, specEdges);
  return S_OK;
}

// -- Geometry ----------------------------------------------------------------------------------------------

HRESULT VyrQelTopEdgeCut::GetGeomTangent(const VyrQelTopVertex* vertex, double* tangent) const
{
  tangent[0] = tangent[1] = tangent[2] = 0.0;
  if (!vertex)
    return VYR_FAIL("no vertex to take the tangent at");
  const VyrQelTopEdge* parent = GetSingleParent();
  if (!parent)
  {
    VyrQelTraceServices::_Print->TraPrint("VyrQelTopEdgeCut::GetGeomTangent : No parentEdge Found: vt=%u, ed=%u\n",
                                          vertex->GetTag(), GetTag());
    return VYR_FAIL("the cut edge has no single parent edge");
  }
  VyrQelTopVertex* parentStart = nullptr;
  VyrQelTopVertex* parentEnd = nullptr;
  // Current vertices are compared on both sides, so two vertices that share one current vertex
  // count as the same. At an end of the parent the parent answers, and it may itself be a piece.
  parent->GetCurrentVertices(parentStart, parentEnd);
  const VyrQelTopVertex* current = vertex->GetCurrentVertex();
  if (current == parentStart || current == parentEnd)
    return parent->GetGeomTangent(vertex, tangent);
  // The cut vertex: the parent's own curve at the vertex.
  double abscissa = 0.0;
  // The vertex is projected on the parent's curve to find its abscissa there; without a curve it
  // stays 0.
  if (const VyrQelTessCurve* curve = parent->GetCurveOnSupport())
  {
    double xyz[3];
    double closest[3];
    double distance = 0.0;
    vertex->GetCoor(xyz);
    curve->ClosestPoint(xyz, closest, abscissa, distance);
  }
  return parent->GetTangentOnTess(abscissa, tangent, -1.0, 0);
}

HRESULT VyrQelTopEdgeCut::GetMaterialAngle(int samples, double& minimum, double& maximum, double& mean,
                                           unsigned char, VyrQelTopologicalObject* object) const
{
  return GetMaterialAngleGeometryFirst(samples, minimum, maximum, mean, object);
}

HRESULT VyrQelTopEdgeCut::GetSupports(int mode, VyrQelArrayOfPtr& records, VyrQelTopGeometryLimitStatus& status,
                                      unsigned char flag) const
{
  records.RemoveAll();
  const VyrQelTopEdge* parent = GetSingleParent();
  if (!parent)
    return S_OK;
  auto parentStatus = static_cast<VyrQelTopGeometryLimitStatus>(kBothEnds);
  parent->GetSupports(mode, records, parentStatus, flag);
  if (records.Size() == 0)
    return S_OK;
  status = static_cast<VyrQelTopGeometryLimitStatus>(kBothEnds);
  if (mode < kRecordsOfCoordinates)
  {
    // records counts from 1. Retagging makes the record name this piece and not the edge it was
    // taken from.
    auto* first = static_cast<VyrQelTopGeometryData*>(records[1]);
    if (!first)
      return S_OK;
    if (first->IsTopology() && first->GetTopologyTag() != 0)
    {
      first->SetTopologyTag(GetTag());
      return S_OK;
    }
  }
  else
  {
    // One unusable record spoils the set: all are deleted and replaced by the point at half the
    // piece's length, if there is a curve. The status stays at both ends.
    bool usable = true;
    for (int i = 1; i <= records.Size() && usable; ++i)
    {
      const auto* record = static_cast<const VyrQelTopGeometryData*>(records[i]);
      usable = record && (record->IsValid() || record->IsTopology() || record->IsAReference() ||
                          record->IsCoordinates());
    }
    if (!usable)
    {
      for (int i = 1; i <= records.Size(); ++i)
        delete static_cast<VyrQelTopGeometryData*>(records[i]);
      records.RemoveAll();
      if (const VyrQelTessCurve* curve = GetCurveOnSupport())
      {
        double xyz[3];
        int segment = 0;
        curve->GetCoorOnTess(GetLengthOnTess() / 2.0, segment, xyz);
        records.Append(new VyrQelTopGeometryData(xyz, 1, 0u));
      }
      return S_OK;
    }
  }
  if (parentStatus == kBothEnds)
    return S_OK;
  VyrQelTopEdge* brother = nullptr;
  VyrQelTopVertex* cut = GetVertexCut(brother);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  // cut and the ends have to be of one sort for the comparison below: current vertices for the
  // lower modes, stored ones for the rest.
  if (mode < kRecordsOfCoordinates)
  {
    cut = cut ? cut->GetCurrentVertex() : nullptr;
    GetCurrentVertices(start, end);
  }
  else
    GetVertices(start, end);
  if (!cut || !start || !end)
    return S_OK;
  // The first piece ends at the cut, which gives 2, or 3 when the parent was already limited at
  // its start (1). The second starts at the cut and gets 1, or 3 when the parent was limited at
  // its end (2).
  if (cut != start)
    status = static_cast<VyrQelTopGeometryLimitStatus>(parentStatus == 1 ? kBothEnds : 2);
  else
    status = static_cast<VyrQelTopGeometryLimitStatus>(parentStatus == 2 ? kBothEnds : 1);
  return S_OK;
}

// -- Radii -----------------------------------------------------------------------------------------------

namespace
{
// The parent, its length and the range of the piece on it; false when the history is broken.
bool RangeOnParent(const VyrQelTopEdgeCut& piece, const VyrQelTopEdge*& parent, PieceRange& range)
{
  VyrQelTopEdge* brother = nullptr;
  const VyrQelTopVertex* cut = piece.GetVertexCut(brother);
  if (!cut || !brother || !cut->IsVertexType(static_cast<int>(VyrQelTopVertexKind::Cut)))
    return false;
  if (VyrQelTopLists::Count(piece.GetParentEdgeList()) != 1 ||
      VyrQelTopLists::Count(brother->GetParentEdgeList()) != 1 || piece.GetParentEdge(0) != brother->GetParentEdge(0))
    return false;
  parent = piece.GetParentEdge(0);
  const double ratio = static_cast<const VyrQelTopVertexCut*>(cut)->GetRatio();
  if (parent->GetChild() == &piece)
    range = {0.0, ratio, 0.0};
  else
    range = {ratio, 1.0, brother->GetLengthOnTess()};
  return true;
}
}  // namespace

HRESULT VyrQelTopEdgeCut::ComputeRadii(int& count, double*& radii, double*& ratios, double*& points,
                                       unsigned char projectOnTess) const
{
  count = 0;
  radii = nullptr;
  ratios = nullptr;
  points = nullptr;
  const VyrQelTopEdge* parent = nullptr;
  PieceRange range;
  if (!RangeOnParent(*this, parent, range))
    return VYR_FAIL("the cut edge has no range on a parent edge");
  int parentCount = 0;
  double* parentRadii = nullptr;
  double* parentRatios = nullptr;
  double* parentPoints = nullptr;
  const HRESULT computed = parent->ComputeRadii(parentCount, parentRadii, parentRatios, parentPoints, projectOnTess);
  // Taken into ownership before any test, so the parent's arrays are freed on each way out,
  // failures included.
  const VyrMallocPtr<double[]> ownedRadii(parentRadii);
  const VyrMallocPtr<double[]> ownedRatios(parentRatios);
  const VyrMallocPtr<double[]> ownedPoints(parentPoints);
  const double parentLength = parent->GetLengthOnTess();
  const double length = GetLengthOnTess();
  if (FAILED(computed) || parentCount <= 0 || parentLength < kShortest || length < kShortest)
    return VYR_FAIL("the parent's radii could not be computed, or the parent or the piece has no length");
  VyrQelTopEdgeRadiiSamples kept;
  // Samples outside the piece are dropped and the rest rescaled. On a parent of length 10 cut at
  // 0.4, the second piece has offset 4 and length 6: parent ratio 0.7 becomes (7 - 4) / 6 = 0.5. A
  // sample exactly at the cut is kept for both pieces.
  for (int i = 0; i < parentCount; ++i)
    if (parentRatios[i] >= range.from && parentRatios[i] <= range.to)
      kept.Add(parentRadii[i], (parentRatios[i] * parentLength - range.offset) / length, parentPoints + 3 * i);
  return kept.HandOut(count, radii, ratios, points);
}

// The inverse of ComputeRadii's mapping: ratios come in on the piece, are asked of the parent and
// go back rewritten with the positions used there. ratios stands before radii here, the other way
// round from ComputeRadii.
HRESULT VyrQelTopEdgeCut::ComputeRadiiFromAbs(int& count, double*& ratios, double*& radii, double*& points,
                                              unsigned char projectOnTess) const
{
  if (count < 1 || !ratios)
    return VYR_FAIL("no abscissas to measure the radii at");
  const VyrQelTopEdge* parent = nullptr;
  PieceRange range;
  if (!RangeOnParent(*this, parent, range))
    return VYR_FAIL("the cut piece lies on no range of its parent");
  const double parentLength = parent->GetLengthOnTess();
  const double length = GetLengthOnTess();
  if (1.0 + parentLength == 1.0 || 1.0 + length == 1.0)
    return VYR_FAIL("the cut piece or its parent has no length");
  std::vector<double> onParent(static_cast<std::size_t>(count));
  // With parent length 10, offset 4 and length 6, ratio 0.5 becomes (3 + 4) / 10 = 0.7. The clamp
  // keeps the position inside the piece's own stretch of the parent.
  for (int i = 0; i < count; ++i)
    onParent[i] = std::clamp((ratios[i] * length + range.offset) / parentLength, range.from, range.to);
  int parentCount = count;
  double* parentRatios = onParent.data();
  const HRESULT computed = parent->ComputeRadiiFromAbs(parentCount, parentRatios, radii, points, projectOnTess);
  if (FAILED(computed) || parentCount <= 0)
  {
    count = 0;
    return VYR_FAIL("the parent gives no radii at the abscissas");
  }
  for (int i = 0; i < parentCount && i < count; ++i)
    ratios[i] = (onParent[i] * parentLength - range.offset) / length;
  count = std::min(parentCount, count);
  return S_OK;
}

// -- Curve on support --------------------------------------------------------------------------------------

VyrQelTessCurve* VyrQelTopEdgeCut::ComputeTessellation(unsigned char)
{
  const VyrQelTopManager* manager = GetTopManager();
  const VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  const VyrQelTopEdge* parent = GetSingleParent();
  const VyrQelTessCurve* curve = parent ? parent->GetCurveOnSupport() : nullptr;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  GetVertices(start, end);
  if (!specifications || !curve || !start || !end || !parent->IsCutted() || !parent->GetChild())
    return nullptr;
  const double scale = specifications->GetScaleFactor();
  const double minimumGap = kGapOfScale * scale;
  const int count = curve->GetNumberOfPoints();
  const float* coordinates = curve->GetCoordinates();
  const bool hasFace = manager->GetFirstFace() != nullptr;
  const bool external = HasStatus(VyrQelTopStatus::External) != 0;
  std::vector<double> points;
  // Besides the parent's nodes at most ten points are added: two drawn ends, two stored ends and
  // three inserted points at each end.
  points.reserve(3 * static_cast<std::size_t>(count + 10));

  double storedStart[3];
  double storedEnd[3];
  start->GetCoor(storedStart);
  end->GetCoor(storedEnd);
  // The piece's range on the parent's curve.
  double rangeStart = 0.0;
  double rangeEnd = parent->GetLengthOnTess();
  double closest[3];
  double distance = 0.0;
  // The first piece runs from 0 to the cut, the second from the cut to the parent's full length.
  // The cut's position is found by projecting the stored vertex on the parent's curve.
  if (parent->GetChild() == this)
    curve->ClosestPoint(storedEnd, closest, rangeEnd, distance);
  else
    curve->ClosestPoint(storedStart, closest, rangeStart, distance);

  double startPoint[3];
  // The curve has two nodes per end: where the vertex is drawn and where it is stored. For a piece
  // that is not external both come from GetCoor, so the gap is 0 and the node is simply doubled.
  EndPoint(start, external, startPoint);
  Push(points, startPoint);
  const double startGap = VyrMathPoint(startPoint).DistanceTo(storedStart);
  if (startGap > minimumGap && hasFace)
    PushBetween(points, startPoint, storedStart);
  Push(points, storedStart);
  // Number of the stored start, counting nodes from 1: 2 without inserted points, 5 with them.
  // lastCadNode is the stored end counted the same way.
  const int firstCadNode = static_cast<int>(points.size() / 3);

  double walked = 0.0;
  // Keeps the parent's nodes inside the range. With a range from 3 to 8 and nodes at 0, 2, 4, 6
  // and 9, those at 4 and 6 are pushed, and 9 ends the walk because the distance never shrinks. A
  // node right at the range start is left out, as the stored start is already there.
  for (int i = 1; i < count; ++i)
  {
    const double a[3] = {coordinates[3 * i - 3], coordinates[3 * i - 2], coordinates[3 * i - 1]};
    const double b[3] = {coordinates[3 * i], coordinates[3 * i + 1], coordinates[3 * i + 2]};
    walked += VyrMathPoint(a).DistanceTo(b);
    if (walked > rangeEnd)
      break;
    if (walked > rangeStart)
      Push(points, b);
  }
  Push(points, storedEnd);
  const int lastCadNode = static_cast<int>(points.size() / 3);
  double endPoint[3];
  EndPoint(end, external, endPoint);
  const double endGap = VyrMathPoint(endPoint).DistanceTo(storedEnd);
  if (endGap > minimumGap && hasFace)
    PushBetween(points, storedEnd, endPoint);
  Push(points, endPoint);

  const int pointCount = static_cast<int>(points.size() / 3);
  // Gets the points themselves to work on, so it has to run before the curve is built from them.
  if (hasFace)
    VyrQelTopEdge::ModifyTessellationOnEntremities(this, points.data(), pointCount, kInsertedPerEnd, firstCadNode,
                                                   lastCadNode, startGap, endGap, 1, scale, minimumGap, 0);
  return new VyrQelTessCurve(pointCount, points.data(), 1, nullptr);
}

// -- Undo and redo -----------------------------------------------------------------------------------------

namespace
{
// Which piece of parent this is: 1 the first, 2 the second, 0 when the vertices do not say.
int PieceNumber(const VyrQelTopEdge& piece, const VyrQelTopEdge& parent)
{
  // Decides by the stored vertices and not by the parent's child list, because Restore asks when
  // the piece may be absent from that list. For A-B cut at C, A-C ends off the parent's vertices
  // and is 1; C-B starts off them and is 2. A piece with both ends on parent vertices gives 0.
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  VyrQelTopVertex* parentStart = nullptr;
  VyrQelTopVertex* parentEnd = nullptr;
  piece.GetVertices(start, end);
  parent.GetVertices(parentStart, parentEnd);
  if (!start || !end || !parentStart || !parentEnd)
    return 0;
  if (!IsVertexOf(end, parentStart, parentEnd))
    return 1;
  if (!IsVertexOf(start, parentStart, parentEnd))
    return 2;
  return 0;
}
}  // namespace

HRESULT VyrQelTopEdgeCut::Suppress()
{
  // Pieces are taken out in the order second, first: the first is refused while it has a brother.
  // The piece leaves the parent's child list and its uses leave their parent uses; its own links
  // upward are kept, and Restore follows them.
  VyrQelTopEdge* parent = GetSingleParent();
  const int piece = parent ? PieceNumber(*this, *parent) : 0;
  if (piece == 0)
    return VYR_FAIL("the cut piece has no single parent");
  VyrQelListOfTopologicalObject* children = parent->GetHChildren();
  if (piece == 1)
  {
    if (GetBrother() || parent->GetChild() != this)
      return VYR_FAIL("the first piece has a brother or is not its parent's child");
    VyrQelTopLists::RemoveAt(*children, 0);
  }
  else
  {
    const VyrQelTopEdge* first = parent->GetChild();
    if (!first || VyrQelTopLists::Count(first->GetParentEdgeList()) != 1 || first->GetParentEdge(0) != parent ||
        first->GetBrother() != this)
      return VYR_FAIL("the second piece does not follow the first");
    if (VyrQelTopLists::Count(children) < 2)
      VYR_QEL_LOG_ERROR("Invalid argument", E_FAIL);
    else
      VyrQelTopLists::RemoveAt(*children, 1);
  }
  // The uses mirror the edge's history: the parent use must hold this use in the place that
  // matches the piece number before that place is cleared.
  for (VyrQelTopEdgeUse* use = GetFirstUse(); use; use = use->GetNextRadial())
  {
    VyrQelTopEdgeUse* parentUse = use->GetParentAt(0);
    if (!parentUse)
      return VYR_FAIL("a use of the piece has no parent use");
    if (piece == 1)
    {
      if (parentUse->GetSecondChild() || parentUse->GetChild() != use)
        return VYR_FAIL("a use of the first piece is not its parent use's child");
      parentUse->SetChild(nullptr);
    }
    else
    {
      const VyrQelTopEdgeUse* firstChild = parentUse->GetChild();
      if (!firstChild || firstChild->GetParentAt(0) != parentUse || parentUse->GetSecondChild() != use)
        return VYR_FAIL("a use of the second piece does not follow the first");
      parentUse->SetSecondChild(nullptr);
    }
    // A radial chain may be closed into a ring; meeting the first use again ends the walk.
    if (use->GetNextRadial() == GetFirstUse())
      break;
  }
  return VyrQelTopEdge::Suppress();
}

// The reverse of Suppress, in the opposite order: the first piece comes back before the second,
// which needs the first present and without a brother. The base class then puts back the vertices'
// entries and the manager's chain.
HRESULT VyrQelTopEdgeCut::Restore()
{
  VyrQelTopEdge* parent = GetSingleParent();
  const int piece = parent ? PieceNumber(*this, *parent) : 0;
  if (piece == 0)
    return VYR_FAIL("the piece to restore has no single parent");
  if (piece == 1)
  {
    if (GetBrother())
      return VYR_FAIL("the first piece to restore still has a brother");
  }
  else
  {
    const VyrQelTopEdge* first = parent->GetChild();
    if (!first || VyrQelTopLists::Count(first->GetParentEdgeList()) != 1 || first->GetParentEdge(0) != parent ||
        first->GetBrother())
      return VYR_FAIL("the second piece to restore does not follow the first alone");
  }
  // The Find test keeps a piece that is still listed from being entered twice. Appending puts the
  // second piece after the first, the order that GetVertexCut and MapUp depend on.
  if (!parent->GetHChildren())
    parent->SetChild(this);
  else if (VyrQelTopLists::Find(parent->GetHChildren(), this) < 0)
    VyrQelTopLists::Append(*parent->GetHChildren(), this);
  for (VyrQelTopEdgeUse* use = GetFirstUse(); use; use = use->GetNextRadial())
  {
    VyrQelTopEdgeUse* parentUse = use->GetParentAt(0);
    if (!parentUse || parentUse->GetSecondChild())
      return VYR_FAIL("a use of the piece has no parent use, or one already with two children");
    if (piece == 1)
      parentUse->SetChild(use);
    else
    {
      const VyrQelTopEdgeUse* firstChild = parentUse->GetChild();
      if (!firstChild || firstChild->GetParentAt(0) != parentUse)
        return VYR_FAIL("a use of the second piece does not follow the first");
      parentUse->SetSecondChild(use);
    }
    if (use->GetNextRadial() == GetFirstUse())
      break;
  }
  return VyrQelTopEdge::Restore();
}
