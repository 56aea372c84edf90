// The guide wires of a block technique: chains of inner edges that run across a four-sided side of
// several faces from one 1D side to the opposite one, found from every inner vertex of a 1D side and
// thinned where two of them, or one and the side's end, lie closer than the mesh size allows.
#include "VyrQelMsbStructuredVol.h"

#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToDouble.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMsbServices.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbStructuredVolAnalysis.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrTyped.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
constexpr double kSharpGuideAngle = 120.0 * kDegree;     // a guide along edges sharper than this is kept
constexpr double kFlatGuideTolerance = 5.0 * kDegree;    // guides this close to flat are judged by score

void DeleteWires(VyrQelArrayOfPtr& wires)
{
  for (VyrQelTopWire* wire : VyrTyped<VyrQelTopWire>(wires))
    delete wire;
  wires.RemoveAll();
}

bool IsWireEnd(const VyrQelTopWire* wire, const VyrQelTopVertex* vertex)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  wire->GetCurrentVertices(start, end);
  return vertex && (vertex == start || vertex == end);
}

}  // namespace

// The guides found on one side: the guide list (owned until handed over) and the map from every
// vertex of a guide to its guide.
struct VyrQelMsbStructuredVol::SideGuides
{
  VyrQelArrayOfPtr guides;
  VyrQelMapPtrToPtr vertexGuide;
  VyrQelMapPtrToDouble scores;

  ~SideGuides() { DeleteWires(guides); }

  VyrQelTopWire* StartingAt(const VyrQelTopVertex* vertex) const
  {
    void* guide = nullptr;
    if (!vertex || vertexGuide.Lookup(const_cast<VyrQelTopVertex*>(vertex), guide) < 0 || !guide)
      return nullptr;
    auto* wire = static_cast<VyrQelTopWire*>(guide);
    return IsWireEnd(wire, vertex) ? wire : nullptr;
  }

  void Remove(VyrQelTopWire* guide)
  {
    VyrQelListOfTopologicalObject vertices;
    guide->GetAllVertices(vertices, 0);
    for (VyrQelTopologicalObject* vertex : vertices)
    {
      void* mapped = nullptr;
      if (vertexGuide.Lookup(vertex, mapped) >= 0 && mapped == guide)
        vertexGuide.Remove(vertex);
    }
    // The score is cached by address: forget it before the address can be handed out again.
    scores.Remove(guide);
    guides.RemoveValue(guide);
    delete guide;
  }
};

// What the conflict rules of one 1D side share: the side's wire and the vertices whose guides stay.
struct VyrQelMsbStructuredVol::GuideContext
{
  const VyrQelTopWire* wire;
  VyrQelHashPTab* protectedVertices;
};


HRESULT VyrQelMsbStructuredVol::FindSideGuides(VyrQelMsbSideDomain* side, VyrQelHashPTab* protectedVertices)
{
  if (!side)
    return E_UNEXPECTED;
  VyrQelListOfTopologicalObject* faces = side->GetDomains();
  if (side->GetNumberOf1DSides() != 4 || (faces && faces->Size() == 1))
    return S_OK;
  if (!faces || faces->IsEmpty())
    return VYR_FAIL("a side domain without domains has no guides");
  VyrQelTopWire* oneD[4] = {side->Get1DSide(0), side->Get1DSide(1), side->Get1DSide(2), side->Get1DSide(3)};
  for (const VyrQelTopWire* wire : oneD)
    if (!wire)
      return VYR_FAIL("a 1D side of a four-sided side domain is missing");
  // Guides run along edges marked 3 from the vertices of one 1D side to those of the opposite one,
  // never through the corners at its ends.
  MarkWholeSide(side, VyrQelMsbWorkMark::LateralBoundary);
  MarkWire(oneD[1], VyrQelMsbWorkMark::LateralBoundary);
  MarkWire(oneD[3], VyrQelMsbWorkMark::LateralBoundary);
  MarkWire(oneD[0], VyrQelMsbWorkMark::Source);
  MarkWire(oneD[2], VyrQelMsbWorkMark::Target);
  MarkWireEnds(oneD[0], VyrQelMsbWorkMark::NoGuide);
  MarkWireEnds(oneD[2], VyrQelMsbWorkMark::NoGuide);
  VyrQelHashPTab boundaryTable;
  if (VyrQelListOfTopologicalObject* boundary = side->GetExteriorEdges())
    for (VyrQelTopologicalObject* edge : *boundary)
      if (boundaryTable.FindOrAdd(edge) < 0)
        return VYR_FAIL("the table of boundary edges cannot grow");
  VYR_TRY(FindGuidesBetween(side, oneD[0], oneD[2], oneD[1], oneD[3], protectedVertices, &boundaryTable));
  // The other pair of 1D sides in turn.
  MarkWire(oneD[0], VyrQelMsbWorkMark::LateralBoundary);
  MarkWire(oneD[2], VyrQelMsbWorkMark::LateralBoundary);
  MarkWire(oneD[1], VyrQelMsbWorkMark::Source);
  MarkWire(oneD[3], VyrQelMsbWorkMark::Target);
  MarkWireEnds(oneD[1], VyrQelMsbWorkMark::NoGuide);
  MarkWireEnds(oneD[3], VyrQelMsbWorkMark::NoGuide);
  return FindGuidesBetween(side, oneD[1], oneD[3], oneD[0], oneD[2], protectedVertices, &boundaryTable);
}

HRESULT VyrQelMsbStructuredVol::FindGuidesBetween(VyrQelMsbSideDomain* side, VyrQelTopWire* first,
                                                  VyrQelTopWire* opposite, VyrQelTopWire* other,
                                                  VyrQelTopWire* otherOpposite, VyrQelHashPTab* protectedVertices,
                                                  VyrQelHashPTab* edgeTable)
{
  if (!first)
    return E_INVALIDARG;
  if (first->GetNbEdge() == 1)
    return S_OK;
  VyrQelListOfTopologicalObject vertices;
  VYR_TRY(first->GetAllVertices(vertices, 0));
  SideGuides found;
  for (int i = 1; i + 1 < vertices.Size(); ++i)
  {
    auto* vertex = static_cast<VyrQelTopVertex*>(vertices.GetAt(i));
    if (found.StartingAt(vertex))
      continue;
    VYR_TRY(TraceGuide(_Analysis.get(), side, found.guides, edgeTable, vertex, 0, found.vertexGuide));
  }
  if (found.guides.IsEmpty())
    return S_OK;
  VYR_TRY(ResolveGuideConflicts(first, other, otherOpposite, found, protectedVertices));
  if (opposite)
    VYR_TRY(ResolveGuideConflicts(opposite, other, otherOpposite, found, protectedVertices));
  for (void* guide : found.guides)
    _GuideWires.Append(guide);
  found.guides.RemoveAll();
  return S_OK;
}

namespace {

// The wire among the two that ends at the vertex.
const VyrQelTopWire* WireEndingAt(const VyrQelTopWire* first, const VyrQelTopWire* second,
                                  const VyrQelTopVertex* vertex)
{
  if (first && IsWireEnd(first, vertex))
    return first;
  if (second && IsWireEnd(second, vertex))
    return second;
  return nullptr;
}

}  // namespace

HRESULT VyrQelMsbStructuredVol::ResolveGuideConflicts(const VyrQelTopWire* wire, const VyrQelTopWire* other,
                                                      const VyrQelTopWire* otherOpposite, SideGuides& found,
                                                      VyrQelHashPTab* protectedVertices)
{
  if (_MeshSize <= 0.0 || found.guides.IsEmpty() || !wire)
    return S_OK;
  VyrQelListOfTopologicalObject vertices;
  VYR_TRY(wire->GetAllVertices(vertices, 0));
  if (vertices.Size() < 2)
    return S_OK;
  auto* start = static_cast<VyrQelTopVertex*>(vertices.GetAt(0));
  auto* end = static_cast<VyrQelTopVertex*>(vertices.GetAt(vertices.Size() - 1));
  std::vector<VyrQelTopVertex*> starts;
  for (int i = 1; i + 1 < vertices.Size(); ++i)
  {
    auto* vertex = static_cast<VyrQelTopVertex*>(vertices.GetAt(i));
    if (found.StartingAt(vertex))
      starts.push_back(vertex);
  }
  const GuideContext context{wire, protectedVertices};
  // Passes repeat until one removes nothing; every removal shortens the list, so this ends. A removed
  // guide's start leaves the list at once, and the pass goes on with the list as it is then.
  bool removed = true;
  while (removed)
  {
    removed = false;
    VyrQelTopVertex* gone = nullptr;
    const auto drop = [&starts, &gone, &removed] {
      if (!gone)
        return false;
      std::erase(starts, gone);
      removed = true;
      return true;
    };
    if (starts.empty())
      break;
    VYR_TRY(ResolveEndGuide(starts.front(), start, WireEndingAt(other, otherOpposite, start), context, found, gone));
    drop();
    for (std::size_t i = 0; i + 1 < starts.size();)
    {
      VYR_TRY(ResolveNeighbourGuides(starts[i], starts[i + 1], context, found, gone));
      if (!drop())
        ++i;
    }
    if (!starts.empty())
    {
      VYR_TRY(ResolveEndGuide(starts.back(), end, WireEndingAt(other, otherOpposite, end), context, found, gone));
      drop();
    }
  }
  return S_OK;
}

bool VyrQelMsbStructuredVol::IsFixedGuide(const VyrQelTopWire* guide, VyrQelHashPTab* protectedVertices) const
{
  const int count = guide->GetNbEdge();
  for (int i = 0; i < count; ++i)
  {
    const VyrQelTopEdge* edge = guide->GetEdge(i, nullptr);
    if (edge && edge->GetNumberOfEdgeUse() != 2)
      return true;
  }
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  guide->GetCurrentVertices(start, end);
  return protectedVertices && ((start && protectedVertices->IsIn(start)) || (end && protectedVertices->IsIn(end)));
}

bool VyrQelMsbStructuredVol::AreNearGuides(const VyrQelTopWire* first, const VyrQelTopWire* second,
                                           const VyrQelTopVertex* firstVertex, const VyrQelTopVertex* secondVertex,
                                           const GuideContext& context, bool againstEnd)
{
  // The guides' ends closer than half the mesh size always conflict; up to three mesh sizes only when
  // they stay close all along, are not both smooth and lie near each other along the side.
  const double dmin = (_MeshSize / 2.0) * (_MeshSize / 2.0);
  const double dmax = (3.0 * _MeshSize) * (3.0 * _MeshSize);
  const double lmax = 3.0 * _MeshSize;
  const double separation = GetGuideEndDistanceMin(first, second, firstVertex, secondVertex);
  if (separation < dmin)
    return true;
  if (separation >= dmax || GetGuideEndDistanceMax(first, second, firstVertex, secondVertex) >= dmax)
    return false;
  // Against the end of the side only the guide's own smoothness counts.
  const bool firstSmooth = !IsNonSmoothGuide(_Analysis.get(), first);
  const bool secondSmooth = againstEnd || !IsNonSmoothGuide(_Analysis.get(), second);
  if (firstSmooth && secondSmooth)
    return false;
  const double length = VyrQelMsbServices::GetWireLength(context.wire, firstVertex, secondVertex);
  return length > 0.0 && length < lmax;
}

HRESULT VyrQelMsbStructuredVol::ResolveNeighbourGuides(VyrQelTopVertex* first, VyrQelTopVertex* second,
                                                       const GuideContext& context, SideGuides& found,
                                                       VyrQelTopVertex*& removedStart)
{
  removedStart = nullptr;
  VyrQelTopWire* firstGuide = found.StartingAt(first);
  VyrQelTopWire* secondGuide = found.StartingAt(second);
  if (!firstGuide || !secondGuide)
    return S_OK;
  double firstAngle = 0.0;
  double secondAngle = 0.0;
  unsigned char firstMarked = 0;
  unsigned char secondMarked = 0;
  GetWireMaxMaterialAngle(_Analysis.get(), firstGuide, firstAngle, firstMarked);
  GetWireMaxMaterialAngle(_Analysis.get(), secondGuide, secondAngle, secondMarked);
  if (firstMarked || !AreNearGuides(firstGuide, secondGuide, first, second, context, false))
    return S_OK;
  const bool firstFixed = IsFixedGuide(firstGuide, context.protectedVertices);
  const bool secondFixed = IsFixedGuide(secondGuide, context.protectedVertices);
  if (firstFixed && secondFixed)
    return S_OK;
  const double dmin = (_MeshSize / 2.0) * (_MeshSize / 2.0);
  if (firstAngle < kSharpGuideAngle && secondAngle < kSharpGuideAngle &&
      GetGuideEndDistanceMin(firstGuide, secondGuide, first, second) >= dmin / 4.0)
    return S_OK;
  bool removeFirst = false;
  if (firstFixed || secondFixed)
    removeFirst = secondFixed;
  else if (std::abs(firstAngle - std::numbers::pi) <= kFlatGuideTolerance &&
           std::abs(secondAngle - std::numbers::pi) <= kFlatGuideTolerance)
  {
    double firstScore = 0.0;
    double secondScore = 0.0;
    GetGuideRadiusDeviation(firstGuide, found.scores, firstScore);
    GetGuideRadiusDeviation(secondGuide, found.scores, secondScore);
    if (firstScore * secondScore >= 0.0)
      removeFirst = std::abs(firstScore) < std::abs(secondScore) ||
                    std::abs(firstScore) == std::abs(secondScore);
    else
      removeFirst = firstScore > 0.0;
  }
  else
    removeFirst = std::abs(firstAngle - std::numbers::pi) <= std::abs(secondAngle - std::numbers::pi);
  removedStart = removeFirst ? first : second;
  found.Remove(removeFirst ? firstGuide : secondGuide);
  return S_OK;
}

HRESULT VyrQelMsbStructuredVol::ResolveEndGuide(VyrQelTopVertex* vertex, VyrQelTopVertex* end,
                                                const VyrQelTopWire* endWire, const GuideContext& context,
                                                SideGuides& found, VyrQelTopVertex*& removedStart)
{
  removedStart = nullptr;
  VyrQelTopWire* guide = found.StartingAt(vertex);
  if (!guide)
    return S_OK;
  double angle = 0.0;
  unsigned char marked = 0;
  GetWireMaxMaterialAngle(_Analysis.get(), guide, angle, marked);
  // The wire of the side's boundary that leaves the end stands for a guide there.
  if (marked || !AreNearGuides(guide, endWire, vertex, end, context, true))
    return S_OK;
  if (IsFixedGuide(guide, context.protectedVertices))
    return S_OK;
  const double dmin = (_MeshSize / 2.0) * (_MeshSize / 2.0);
  if (angle < kSharpGuideAngle && GetGuideEndDistanceMin(guide, endWire, vertex, end) >= dmin / 4.0)
    return S_OK;
  removedStart = vertex;
  found.Remove(guide);
  return S_OK;
}
