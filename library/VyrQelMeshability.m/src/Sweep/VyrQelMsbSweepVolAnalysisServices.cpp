// What the sweep analysis offers once its ends are known: merging two lateral sides when the guide
// between them is dropped, the ring-lateral test of three-sided regions, the spacing and revolution
// tests of wires, the meshed domains and the trace of the ends.
#include "VyrQelMsbSweepVolAnalysis.h"

#include "VyrFace.h"
#include "VyrMathPoint.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbServices.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbTopologyWalks.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVolume.h"
#include "VyrQelTopWire.h"
#include "VyrQelTopologyServices.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"
#include "VyrVolume.h"

#include <algorithm>
#include <cfloat>
#include <vector>

namespace {

constexpr int kEndTraceType = 5;
constexpr double kEqualLengths = 1.2;       // wires whose lengths differ less are equidistant
constexpr int kThreeSides = 3;
constexpr double kTinyLength = 1e-12;
constexpr double kBandHeightMargin = 0.98;  // of the ring's area over its mean loop length
constexpr double kDistanceRatio = 4.0;
constexpr int kMaxQuadSides = 4;

int DomainFaceCount(const VyrQelMsbSideDomain* side)
{
  int count = 0;
  if (side && side->GetDomains())
    for (const VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(*side->GetDomains()))
      if (domain)
        count += domain->GetFaces().Size();
  return count;
}

void DumpSideFaces(const VyrQelMsbSideDomain* side, const char* format)
{
  int position = 0;
  for (const VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(*side->GetDomains()))
  {
    ++position;
    if (!domain || !(domain->GetStatus() & 0x1))
      continue;
    for (const VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(domain->GetFaces()))
    {
      if (!face || !(face->GetStatus() & 0x1))
        continue;
      const VyrFace* cell = face->GetVyrFace();
      VyrQelTraceServices::_MshRef->TraPrint(format, position, cell ? static_cast<int>(cell->GetTag()) : 0);
    }
  }
}

// The vertices at the ends of the edges of the side.
std::vector<const VyrQelTopVertex*> SideVertices(VyrQelMsbSideDomain* side)
{
  std::vector<const VyrQelTopVertex*> vertices;
  VyrQelListOfTopologicalObject* edges = side->GetEdgeList();
  if (!edges)
    return vertices;
  for (const VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(*edges))
  {
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    if (edge)
      edge->GetVertices(a, b);
    vertices.push_back(a);
    vertices.push_back(b);
  }
  return vertices;
}

bool Holds(const std::vector<const VyrQelTopVertex*>& vertices, const VyrQelTopVertex* vertex)
{
  return vertex && std::find(vertices.begin(), vertices.end(), vertex) != vertices.end();
}

double SumOfEdgeLengths(const VyrQelTopWire* wire)
{
  double length = 0.0;
  for (const VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(wire->GetEdges()))
    if (edge)
      length += edge->GetLength(1);
  return length;
}

// The points of the wire's edges (end vertices once each, and the middle of each edge) projected
// on the other wire; false as soon as the spread of the distances passes the ratio.
bool ProjectionsKeepRatio(const VyrQelTopWire* from, const VyrQelTopWire* onto, double ratio, double& smallest,
                          double& largest)
{
  std::vector<const VyrQelTopVertex*> seen;
  const auto project = [&](const double point[3]) {
    VyrQelTopEdge* edge = nullptr;
    double parameter = 0.0;
    double distance = 0.0;
    if (FAILED(VyrQelMsbServices::GetClosestPointOnEdge(onto, point, edge, parameter, distance)))
      return true;
    smallest = std::min(smallest, distance);
    largest = std::max(largest, distance);
    return largest <= ratio * smallest;
  };
  for (const VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(from->GetEdges()))
  {
    if (!edge)
      continue;
    VyrQelTopVertex* ends[2] = {nullptr, nullptr};
    edge->GetVertices(ends[0], ends[1]);
    for (const VyrQelTopVertex* vertex : ends)
    {
      if (!vertex || Holds(seen, vertex))
        continue;
      seen.push_back(vertex);
      double xyz[3];
      vertex->GetCoor(xyz);
      if (!project(xyz))
        return false;
    }
    // The middle is taken halfway along the edge's tessellation.
    if (const VyrQelTessCurve* curve = edge->GetCurveOnSupport())
    {
      double middle[3];
      int segment = 0;
      curve->GetCoorOnTess(0.5 * edge->GetLengthOnTess(), segment, middle);
      if (!project(middle))
        return false;
    }
  }
  return true;
}

}  // namespace

HRESULT VyrQelMsbSweepVolAnalysis::SetMeshedDomains(const VyrQelListOfTopologicalObject& domains)
{
  _MeshedEnd = 0;
  return VyrQelMsbVolAnalysis::SetMeshedDomains(domains);
}

void VyrQelMsbSweepVolAnalysis::Dump() const
{
  if (_SourceIndex < 0 || _TargetIndex < 0)
    return;
  VyrQelMsbSideDomain* source = GetSideDomain(_SourceIndex);
  VyrQelMsbSideDomain* target = GetSideDomain(_TargetIndex);
  if (!source || !target || !_Region || !VyrQelTraceServices::IsTraceActive(kEndTraceType))
    return;
  const VyrQelTopVolume* volume = _Region->GetVolume();
  const VyrVolume* cell = volume ? volume->GetVyrVolume() : nullptr;
  if (!cell || !source->GetDomains() || !target->GetDomains())
    return;
  VyrQelTraceServices::_MshRef->TraPrint(
    "Region tag: %d, Number of sweep source faces: %d,  Number of sweep target faces: %d  \n",
    static_cast<int>(cell->GetTag()), DomainFaceCount(source), DomainFaceCount(target));
  DumpSideFaces(source, "%d: Source face tag: %d \n");
  DumpSideFaces(target, "%d: Target face tag: %d \n");
}

HRESULT VyrQelMsbSweepVolAnalysis::MergeSidesAcrossGuide(VyrQelTopWire* guide, VyrQelArrayOfPtr& guides,
                                                         VyrQelMsbSideDomain* source, VyrQelMsbSideDomain* target)
{
  if (!_Region)
    return E_UNEXPECTED;
  if (!guide || !source || !target || guide->GetNbEdge() == 0)
    return E_INVALIDARG;
  VyrQelTopEdge* firstEdge = guide->GetEdge(0, nullptr);
  if (!firstEdge)
    return VYR_FAIL("a guide to drop has lost its first edge");

  VyrQelTopEdgeUse* firstUse = nullptr;
  VyrQelTopEdgeUse* secondUse = nullptr;
  GetEdgeUses(firstEdge, firstUse, secondUse);
  VyrQelTopDomain* firstDomain = firstUse ? firstUse->GetDomain() : nullptr;
  VyrQelTopDomain* secondDomain = secondUse ? secondUse->GetDomain() : nullptr;
  if (!firstDomain || !secondDomain)
    return VYR_FAIL("a domain beside a guide to drop is missing");
  int keeperIndex = -1;
  int absorbedIndex = -1;
  if (_DomainSides.Lookup(firstDomain, keeperIndex) < 0 || _DomainSides.Lookup(secondDomain, absorbedIndex) < 0)
    return VYR_FAIL("a domain beside a guide to drop belongs to no side");
  if (keeperIndex == absorbedIndex)
    return S_OK;
  VyrQelMsbSideDomain* keeper = GetSideDomain(keeperIndex);
  VyrQelMsbSideDomain* absorbed = GetSideDomain(absorbedIndex);
  if (!keeper || !absorbed)
    return VYR_FAIL("a side beside a guide to drop is missing");
  if (keeper->GetNumberOfDomains() == 1 && absorbed->GetNumberOfDomains() > 1)
  {
    std::swap(keeper, absorbed);
    std::swap(keeperIndex, absorbedIndex);
  }

  const auto removeAbsorbed = [&]() -> HRESULT {
    if (_SourceIndex > absorbedIndex)
      --_SourceIndex;
    if (_TargetIndex > absorbedIndex)
      --_TargetIndex;
    _Sides.RemoveValue(absorbed);
    delete absorbed;
    _SideAdjacency.clear();
    _NeighbourCounts.clear();
    _AdjacencySize = 0;
    return RebuildDomainSideMap();
  };

  if (absorbed->GetNumberOfDomains() == 1)
  {
    auto* domain = static_cast<VyrQelTopDomain*>(absorbed->GetDomains()->GetFastAt(0));
    VYR_TRY(keeper->AddFace(domain, _AngleCache));
    return removeAbsorbed();
  }

  VyrQelHashPTab barrier;
  for (const VyrQelTopWire* other : VyrTyped<VyrQelTopWire>(guides))
    if (other && other != guide)
      for (VyrQelTopologicalObject* edge : other->GetEdges())
        barrier.Insert(edge);
  if (barrier.IsEmpty())
    return E_UNEXPECTED;

  std::vector<VyrQelTopDomain*> flood;
  VyrQelHashPTab taken;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(guide->GetEdges()))
  {
    VyrQelTopEdgeUse* a = nullptr;
    VyrQelTopEdgeUse* b = nullptr;
    if (edge)
      GetEdgeUses(edge, a, b);
    for (VyrQelTopEdgeUse* use : {a, b})
    {
      VyrQelTopDomain* domain = use ? use->GetDomain() : nullptr;
      if (domain && absorbed->IsIn(domain) && !taken.IsIn(domain))
      {
        taken.Insert(domain);
        flood.push_back(domain);
      }
    }
  }
  int moved = 0;
  while (!flood.empty())
  {
    VyrQelTopDomain* domain = flood.back();
    flood.pop_back();
    VYR_TRY(keeper->AddFace(domain, _AngleCache));
    ++moved;
    for (VyrQelTopEdgeUse* use : VyrQelMsbWalks::ActiveContourUses(domain))
    {
      VyrQelTopEdge* edge = use->GetEdge();
      if (!edge || barrier.IsIn(edge))
        continue;
      VyrQelTopEdgeUse* a = nullptr;
      VyrQelTopEdgeUse* b = nullptr;
      GetEdgeUses(edge, a, b);
      for (VyrQelTopEdgeUse* across : {a, b})
      {
        VyrQelTopDomain* neighbour = across ? across->GetDomain() : nullptr;
        if (!neighbour || neighbour == domain || taken.IsIn(neighbour) || source->IsIn(neighbour) ||
            target->IsIn(neighbour) || keeper->IsIn(neighbour))
          continue;
        taken.Insert(neighbour);
        flood.push_back(neighbour);
      }
    }
  }
  if (moved < absorbed->GetNumberOfDomains())
  {
    VyrQelListOfTopologicalObject remaining;
    for (VyrQelTopologicalObject* domain : *absorbed->GetDomains())
      if (domain && !taken.IsIn(domain))
        remaining.Append(domain);
    auto* rest = new VyrQelMsbSideDomain(_MidAngle, _UpperAngle, _Region);
    const HRESULT set = rest->SetFaces(remaining);
    if (FAILED(set))
    {
      delete rest;
      return set;
    }
    _Sides.Append(rest);
  }
  return removeAbsorbed();
}

bool VyrQelMsbSweepVolAnalysis::IsIrregularRingLateral(VyrQelMsbSideDomain* side)
{
  if (!side)
    return false;
  if (side->GetNumberOfDomains() == 1 || GetNumberOfSides() != kThreeSides)
    return true;
  if (FAILED(side->Build1DSides(0, 1, nullptr)) || side->GetNumberOfLoops() != 2)
    return true;
  double first = 0.0;
  double second = 0.0;
  if (FAILED(side->GetTwoLoopsLength(first, second)))
    return true;
  // The mean loop length is floored only to keep the division defined; a ring is refused for its area alone.
  const double mean = std::max((first + second) / 2.0, kTinyLength);
  const double area = side->GetArea();
  if (area <= 0.0)
    return true;
  const double height = area / mean * kBandHeightMargin;
  double shortest = 0.0;
  double longest = 0.0;
  const HRESULT measured = VyrQelTopologyServices::GetDistance(side->Get1DSide(0), side->Get1DSide(1), kDistanceRatio,
                                                               height, shortest, longest);
  return !(SUCCEEDED(measured) && longest <= height);
}

bool VyrQelMsbSweepVolAnalysis::AreWiresEquidistant(const VyrQelTopWire* first, const VyrQelTopWire* second,
                                                    double ratio)
{
  if (!first || !second)
    return false;
  const double firstLength = SumOfEdgeLengths(first);
  const double secondLength = SumOfEdgeLengths(second);
  if (firstLength <= kEqualLengths * secondLength && secondLength <= kEqualLengths * firstLength)
    return true;
  double smallest = DBL_MAX;
  double largest = 0.0;
  return ProjectionsKeepRatio(first, second, ratio, smallest, largest) &&
         ProjectionsKeepRatio(second, first, ratio, smallest, largest);
}

bool VyrQelMsbSweepVolAnalysis::CheckRevolvedGuides(int first, int second, int count)
{
  VyrQelMsbSideDomain* s1 = GetSideDomain(first);
  VyrQelMsbSideDomain* s2 = GetSideDomain(second);
  if (!s1 || !s2 || s1->NumExteriorEdges() == 0)
    return false;
  const std::vector<const VyrQelTopVertex*> onFirst = SideVertices(s1);
  VyrQelArrayOfPtr wires;
  for (int k = 0; k < count && k < GetNumberOfSides(); ++k)
  {
    if (k == first || k == second)
      continue;
    VyrQelMsbSideDomain* side = GetSideDomain(k);
    if (!side)
      continue;
    if (FAILED(side->Build1DSides(0, 0, nullptr)) || side->GetNumberOfLoops() != 1)
      return false;
    for (int i = 0; i < side->GetNumberOf1DSides() && i < kMaxQuadSides; ++i)
    {
      VyrQelTopWire* wire = side->Get1DSide(i);
      if (!wire || wire->GetNbEdge() == 0)
        continue;
      VyrQelTopVertex* a = nullptr;
      VyrQelTopVertex* b = nullptr;
      wire->GetVertices(a, b);
      if (Holds(onFirst, a) == Holds(onFirst, b))
        continue;
      const VyrQelTopEdge* firstEdge = wire->GetEdge(0, nullptr);
      bool known = false;
      for (const VyrQelTopWire* collected : VyrTyped<VyrQelTopWire>(wires))
        known = known || collected->GetEdge(0, nullptr) == firstEdge;
      if (!known)
        wires.Append(wire);
    }
  }
  return AreSimilarRevolutionWires(wires);
}
