// The structured sides of a block technique: one per side domain of its analysis, built by the first
// strategy that succeeds (guides across a side of several faces, neighbour groups, one structured
// domain on the whole side, one domain per face), with their wires and corners in a fixed orientation.
// The guides themselves are found in VyrQelMsbStructuredVolGuides.cpp.
#include "VyrQelMsbStructuredVol.h"

#include "VyrMathVector.h"
#include "VyrQelHashPTab.h"
#include "VyrQelMapPtrToDouble.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMsbMappedDomain.h"
#include "VyrQelMsbServices.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbStructuredDomain.h"
#include "VyrQelMsbStructuredSide.h"
#include "VyrQelMsbStructuredVolAnalysis.h"
#include "VyrQelMsbTopologyWalks.h"
#include "VyrQelTopContour.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrTyped.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

// Turns the side domains of a block's analysis into structured sides and stores them in _Sides.
// BuildSides handles one side at a time through BuildStructuredSide, whose strategies fill an
// array of domains that NewSideOf hands to a new side; domains made for four-sided sides face by
// face or in groups first pass CheckSideDomains. The steps also communicate through work marks on
// the shared edges and through _GuideWires, so their order matters. Wires and corners are copied
// from the 1D sides and arranged so that corner i lies between wires i-1 and i, the last wire
// preceding wire 0.
constexpr double kDegree = std::numbers::pi / 180.0;
constexpr double kRelaxedTurning = 250.0 * kDegree;     // the turning limit of a relaxed technique
// Compared with a squared length, so for unit tangents the limit on the sine of the angle between
// them is 1e-8.
constexpr double kOrientationTolerance = 1e-16;          // squared length of a cross product: parallel
constexpr int kBlockCornerEdges = 3;                     // edges of the region at a usable block corner
constexpr int kMaximumGroupCorners = 4;                  // a face group of a mapped patch has four corners

// Emptying the array makes a repeated call harmless: BuildFaceGroupDomains clears it when a group
// fails, and BuildSideFromFaceGroups then clears it again.
void DeleteDomains(VyrQelArrayOfPtr& domains)
{
  for (VyrQelMsbStructuredDomain* domain : VyrTyped<VyrQelMsbStructuredDomain>(domains))
    delete domain;
  domains.RemoveAll();
}

// Needed because GetSideWiresAndCorners can fail with some copied wires already in the array and
// leaves them to its caller.
void DeleteWires(VyrQelArrayOfPtr& wires)
{
  for (VyrQelTopWire* wire : VyrTyped<VyrQelTopWire>(wires))
    delete wire;
  wires.RemoveAll();
}

// A new structured side that owns the domains; null (and the domains deleted) when one is refused.
VyrQelMsbStructuredSide* NewSideOf(VyrQelArrayOfPtr& domains)
{
  auto side = std::make_unique<VyrQelMsbStructuredSide>();
  // VyrQelArrayOfPtr counts from 1 with its index operator, unlike GetAt on the topology lists,
  // which counts from 0.
  for (int i = 1; i <= domains.Size(); ++i)
    if (FAILED(side->AddStructuredDomain(static_cast<VyrQelMsbStructuredDomain*>(domains[i]))))
    {
      // Ownership moves one domain at a time. If the second of three is refused, this loop deletes
      // domains 2 and 3; domain 1 already belongs to the side and goes with it, so starting at 1
      // would delete it twice.
      for (int k = i; k <= domains.Size(); ++k)
        delete static_cast<VyrQelMsbStructuredDomain*>(domains[k]);
      domains.RemoveAll();
      return nullptr;
    }
  // Emptied on success too, so that a later DeleteDomains on the caller's array cannot reach
  // domains that the side now owns.
  domains.RemoveAll();
  return side.release();
}

// The null tests keep two edges with open ends from matching on a null vertex. When the edges
// share both ends, the first vertex of the first edge is returned.
VyrQelTopVertex* SharedVertex(const VyrQelTopEdge* first, const VyrQelTopEdge* second)
{
  VyrQelTopVertex* a = nullptr;
  VyrQelTopVertex* b = nullptr;
  VyrQelTopVertex* c = nullptr;
  VyrQelTopVertex* d = nullptr;
  first->GetCurrentVertices(a, b);
  second->GetCurrentVertices(c, d);
  if (a && (a == c || a == d))
    return a;
  if (b && (b == c || b == d))
    return b;
  return nullptr;
}


}  // namespace

// Sides.

HRESULT VyrQelMsbStructuredVol::BuildSides(VyrQelHashPTab* protectedVertices, unsigned char matchWires)
{
  if (!_Analysis)
    return VYR_FAIL("a structured technique builds its sides from its analysis");
  // The strategies steer by marks stored on the edges, so marks left by earlier work have to go
  // before the first side is built.
  VYR_TRY(ResetWorkMarks());
  const int sideCount = _Analysis->GetNumberOfSides();
  for (int i = 0; i < sideCount; ++i)
  {
    // An error on one side ends the whole build, and the sides appended before it stay in _Sides.
    VyrQelMsbSideDomain* side = _Analysis->GetSideDomain(i);
    if (!side)
      return VYR_FAIL("a side domain of the analysis is missing");
    // BuildStructuredSide refuses the side unless this count equals its number of 1D sides; it
    // also selects between the four-sided strategies and the general ones.
    const int neighbours = _Analysis->GetSideNeighbourCount(i);
    // In fast mode only the sides that touch another region matter.
    if (_FastCalculation && !side->HasSharedDomain())
      continue;
    // Held by a unique_ptr because the checks below can still return early; ownership passes to
    // _Sides at the append. Since fast mode skips sides, a position in _Sides need not equal the
    // side number in the analysis.
    std::unique_ptr<VyrQelMsbStructuredSide> structured(
      BuildStructuredSide(side, neighbours, protectedVertices, matchWires));
    if (!structured)
      return VYR_FAIL("a side domain gives no structured side");
    if (matchWires)
    {
      // The orientation check pairs corners with wires by position, so the two counts must agree
      // before it runs.
      const int wires = structured->GetWires().Size();
      if (wires < 3 || structured->GetCorners().Size() != wires)
        return VYR_FAIL("a structured side has too few wires or not a corner per wire");
      unsigned char keep = 1;
      VYR_TRY(CheckWireOrientation(structured.get(), structured->GetCorners(), keep));
      // Here the loop is reversed when keep stays set, whereas OrderSideWires turns it when keep
      // is cleared. The two tests therefore cannot be exchanged or merged without changing the
      // final direction.
      if (keep)
        VYR_TRY(structured->ReverseWires());
    }
    VYR_TRY(_Sides.Append(structured.release()));
  }
  return S_OK;
}

// Gives the caller ownership of the new side, or null. With _RespectTopology set, one domain per
// face is the sole strategy, since the others may cover several faces with one domain. Otherwise
// the order below decides which result wins, as a later strategy runs only while result is empty.
VyrQelMsbStructuredSide* VyrQelMsbStructuredVol::BuildStructuredSide(VyrQelMsbSideDomain* side, int expectedCount,
                                                                     VyrQelHashPTab* protectedVertices,
                                                                     unsigned char matchWires)
{
  if (!side || side->GetNumberOf1DSides() != expectedCount)
    return nullptr;
  std::unique_ptr<VyrQelMsbStructuredSide> result;
  if (_RespectTopology)
    result.reset(BuildSideByFaces(side, expectedCount));
  else
  {
    result.reset(BuildSideWithGuides(side, protectedVertices));
    bool neighboursTried = false;
    // Half the mesh size is the limit for a short run: with _MeshSize 10 it is 5. Such sides try
    // grouped faces before the whole-side and per-face strategies. A mesh size of zero or less
    // skips this step.
    if (!result && _MeshSize > 0.0 && side->HasShortDomainRun(_MeshSize / 2.0))
    {
      // Remembered so that the last fallback does not repeat the same attempt on a side where it
      // has already failed.
      neighboursTried = true;
      result.reset(expectedCount == 4 ? BuildSideFromNeighbourDomains(side)
                                      : BuildMidpointSideFromAnalysis(side, expectedCount));
    }
    // A mixed interface is not covered by a single domain and goes on to the per-face strategy.
    if (!result && !side->IsMixedInterface())
      if (VyrQelMsbStructuredDomain* whole = VyrQelMsbServices::BuildStructuredDomain(side))
      {
        VyrQelArrayOfPtr domains;
        domains.Append(whole);
        result.reset(NewSideOf(domains));
      }
    if (!result)
      result.reset(BuildSideByFaces(side, expectedCount));
    if (!result && !neighboursTried)
      result.reset(expectedCount == 4 ? BuildSideFromNeighbourDomains(side)
                                      : BuildMidpointSideFromAnalysis(side, expectedCount));
  }
  // A failure here gives up the side without trying another strategy. BuildSideByFaces sets the
  // wires itself, so there a wire failure counts as a failed strategy and the neighbour groups can
  // still follow; its wires are set once more here.
  if (result && matchWires && FAILED(SetSideWires(result.get(), side)))
    return nullptr;
  return result.release();
}

// Four 1D sides allow the mapping between opposite sides in BuildSideFromFaces; three, five or
// more go to the analysis. The wires are set whatever matchWires says, so a result from here has
// them even when the caller did not ask.
VyrQelMsbStructuredSide* VyrQelMsbStructuredVol::BuildSideByFaces(VyrQelMsbSideDomain* side, int count)
{
  if (count < 3)
    return nullptr;
  std::unique_ptr<VyrQelMsbStructuredSide> result(count == 4 ? BuildSideFromFaces(side)
                                                             : BuildSideFromAnalysis(side, count));
  if (!result || FAILED(SetSideWires(result.get(), side)))
    return nullptr;
  return result.release();
}

// Marks the edges of the edge list in addition to what MarkSide marks. An edge holds one work
// value, so this overwrites whatever role it had.
void VyrQelMsbStructuredVol::MarkWholeSide(VyrQelMsbSideDomain* side, VyrQelMsbWorkMark mark)
{
  MarkSide(side, mark);
  if (VyrQelListOfTopologicalObject* edges = side->GetEdgeList())
    for (VyrQelTopologicalObject* edge : *edges)
      if (edge)
        edge->SetWorkAsInt(static_cast<std::int64_t>(mark));
}

// Gives 1D sides 0 and 2, which face each other on a four-sided side, the roles of source and
// target. The side must not be null; callers check it first.
bool VyrQelMsbStructuredVol::MarkBetweenSides(VyrQelMsbSideDomain* side)
{
  // The general mark comes first because the source and target marks must replace it on their own
  // edges; in the reverse order they would be lost.
  MarkWholeSide(side, VyrQelMsbWorkMark::LateralBoundary);
  VyrQelTopWire* first = side->Get1DSide(0);
  VyrQelTopWire* second = side->Get1DSide(2);
  if (!first || !second)
    return false;
  MarkWire(first, VyrQelMsbWorkMark::Source);
  MarkWire(second, VyrQelMsbWorkMark::Target);
  return true;
}

// Builds one mapped domain per face and accepts the set as a whole: a single face that cannot be
// mapped, or a failed CheckSideDomains, discards them. Since that check wants four 1D sides, a
// triangular side ends with null here.
VyrQelMsbStructuredSide* VyrQelMsbStructuredVol::BuildSideFromFaces(VyrQelMsbSideDomain* side)
{
  VyrQelListOfTopologicalObject* faces = side ? side->GetDomains() : nullptr;
  if (!faces || faces->IsEmpty())
    return nullptr;
  // The marks are set before the domains are built, and CheckSideDomains sets them again
  // afterwards for its own pass.
  if (!MarkBetweenSides(side))
    return nullptr;
  // The limit is in radians: a preferred technique gets 250 degrees, about 4.36, in place of
  // _UpperAngle.
  const double turning = _Preferred ? kRelaxedTurning : _UpperAngle;
  VyrQelArrayOfPtr domains;
  for (VyrQelTopDomain* face : VyrTyped<VyrQelTopDomain>(*faces))
  {
    VyrQelMsbMappedDomain* domain = VyrQelMsbServices::BuildMappableDomain(face, _Region, turning);
    if (!domain)
    {
      DeleteDomains(domains);
      return nullptr;
    }
    domains.Append(domain);
  }
  if (!CheckSideDomains(side, domains))
  {
    DeleteDomains(domains);
    return nullptr;
  }
  return NewSideOf(domains);
}

// Like BuildSideFromFaces, but one mapped domain may cover several faces that
// GetNgbrDomConsistentVol gathers around a starting face. With a single face there is nothing to
// group, so the plain version is used.
VyrQelMsbStructuredSide* VyrQelMsbStructuredVol::BuildSideFromNeighbourDomains(VyrQelMsbSideDomain* side)
{
  VyrQelListOfTopologicalObject* faces = side ? side->GetDomains() : nullptr;
  if (!faces || faces->IsEmpty())
    return nullptr;
  if (faces->Size() == 1)
    return BuildSideFromFaces(side);
  if (!MarkBetweenSides(side))
    return nullptr;
  const double turning = _Preferred ? kRelaxedTurning : _UpperAngle;
  VyrQelArrayOfPtr domains;
  VyrQelHashPTab visited;
  for (VyrQelTopDomain* face : VyrTyped<VyrQelTopDomain>(*faces))
  {
    // Faces taken into an earlier group are skipped; otherwise they would start a second domain
    // over the same area.
    if (visited.IsIn(face))
      continue;
    VyrQelListOfTopologicalObject group;
    group.Append(face);
    if (FAILED(VyrQelMsbServices::GetNgbrDomConsistentVol(face, _Region, group, *faces, visited)))
    {
      DeleteDomains(domains);
      return nullptr;
    }
    VyrQelMsbMappedDomain* domain = VyrQelMsbServices::BuildMappableDomain(group, _Region, nullptr, turning);
    if (!domain)
    {
      DeleteDomains(domains);
      return nullptr;
    }
    domains.Append(domain);
    // Members are entered after their domain exists, so visited holds the faces of finished groups
    // while the next group is being gathered.
    for (VyrQelTopologicalObject* member : group)
      visited.FindOrAdd(member);
  }
  if (!CheckSideDomains(side, domains))
  {
    DeleteDomains(domains);
    return nullptr;
  }
  return NewSideOf(domains);
}

// Demands exactly as many domains as the side has faces. With three faces and two domains, for
// example, the result is dropped and the strategy counts as failed.
VyrQelMsbStructuredSide* VyrQelMsbStructuredVol::BuildSideFromAnalysis(VyrQelMsbSideDomain* side, int count)
{
  if (!_Analysis || !side || !side->GetDomains())
    return nullptr;
  VyrQelArrayOfPtr domains;
  if (FAILED(_Analysis->BuildSideStructuredDomains(side, count, domains)) ||
      domains.Size() != side->GetDomains()->Size())
  {
    DeleteDomains(domains);
    return nullptr;
  }
  return NewSideOf(domains);
}

// Groups may join faces or split the side differently, so the number of domains is not compared
// with the number of faces; an empty result is still a failure.
VyrQelMsbStructuredSide* VyrQelMsbStructuredVol::BuildMidpointSideFromAnalysis(VyrQelMsbSideDomain* side, int count)
{
  if (!_Analysis || !side)
    return nullptr;
  VyrQelArrayOfPtr domains;
  if (FAILED(_Analysis->BuildSideDomainsByGroups(side, count, domains)) || domains.IsEmpty())
  {
    DeleteDomains(domains);
    return nullptr;
  }
  return NewSideOf(domains);
}

// Cuts a side of several faces along guide wires and maps each resulting group. A side of one face
// needs no guides and goes straight to BuildSideFromFaces. FindSideGuides must run first, because
// the edge test below and BuildFaceGroupDomains both read _GuideWires.
VyrQelMsbStructuredSide* VyrQelMsbStructuredVol::BuildSideWithGuides(VyrQelMsbSideDomain* side,
                                                                     VyrQelHashPTab* protectedVertices)
{
  VyrQelListOfTopologicalObject* faces = side ? side->GetDomains() : nullptr;
  if (!faces || faces->IsEmpty())
    return nullptr;
  if (faces->Size() == 1)
    return BuildSideFromFaces(side);
  if (FAILED(FindSideGuides(side, protectedVertices)))
    return nullptr;
  // Every edge inside the side where the surface is not plainly two-sided must be cut by a guide.
  VyrQelListOfTopologicalObject* edges = side->GetEdgeList();
  if (edges)
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(*edges))
    {
      // An edge with exactly two uses joins two faces and may disappear inside a group. IsInSide
      // exempts edges that belong to the side's 1D sides. What remains, such as an inner edge with
      // three uses, has to lie on a guide.
      if (!edge || edge->GetNumberOfEdgeUse() == 2 || side->IsInSide(edge))
        continue;
      bool onGuide = false;
      for (const VyrQelTopWire* guide : VyrTyped<VyrQelTopWire>(_GuideWires))
        if (guide && guide->IsIn(edge) >= 0)
        {
          onGuide = true;
          break;
        }
      if (!onGuide)
        return nullptr;
    }
  return BuildSideFromFaceGroups(side);
}

// Clean-up on failure belongs here, because BuildFaceGroupDomains can return early with domains
// still in the array.
VyrQelMsbStructuredSide* VyrQelMsbStructuredVol::BuildSideFromFaceGroups(VyrQelMsbSideDomain* side)
{
  VyrQelArrayOfPtr domains;
  if (FAILED(BuildFaceGroupDomains(side, domains)))
  {
    DeleteDomains(domains);
    return nullptr;
  }
  if (!CheckSideDomains(side, domains))
  {
    DeleteDomains(domains);
    return nullptr;
  }
  return NewSideOf(domains);
}

// Splits the faces into connected groups by a flood fill and maps each group. With faces A, B, C,
// D in a row and a guide between B and C, A gathers B and stops, C gathers D, and two domains
// result.
HRESULT VyrQelMsbStructuredVol::BuildFaceGroupDomains(VyrQelMsbSideDomain* side, VyrQelArrayOfPtr& domains)
{
  if (!side)
    return E_INVALIDARG;
  VyrQelListOfTopologicalObject* boundary = side->GetExteriorEdges();
  VyrQelListOfTopologicalObject* faces = side->GetDomains();
  if (!boundary || !faces || faces->IsEmpty())
    return VYR_FAIL("a side without boundary edges or domains gives no face groups");
  // Groups do not cross the side's boundary nor its guides.
  for (VyrQelTopologicalObject* edge : *boundary)
    if (edge)
      edge->SetWorkAsInt(static_cast<std::int64_t>(VyrQelMsbWorkMark::Barrier));
  // These marks stay on the edges after the call; CheckSideDomains assigns the side's roles anew
  // before it orients the domains.
  for (const VyrQelTopWire* guide : VyrTyped<VyrQelTopWire>(_GuideWires))
    MarkWire(guide, VyrQelMsbWorkMark::Barrier);
  VyrQelHashPTab visited;
  for (VyrQelTopologicalObject* face : *faces)
  {
    if (visited.IsIn(face))
      continue;
    VyrQelListOfTopologicalObject group(1);
    group.Append(face);
    // The group grows while it is walked: every member visited adds its neighbours at the end.
    for (int i = 0; i < group.Size(); ++i)
    {
      auto* member = static_cast<VyrQelTopDomain*>(group.GetAt(i));
      if (visited.FindOrAdd(member) < 0)
        return E_OUTOFMEMORY;
      AddAdjacentSideFaces(side, member, group);
    }
    VyrQelMsbMappedDomain* domain = BuildMappedDomainOnFaces(side, group);
    if (!domain)
    {
      DeleteDomains(domains);
      return VYR_FAIL("a face group of a side gives no mapped domain");
    }
    domains.Append(domain);
  }
  return S_OK;
}

// The radial walk goes over the uses of an edge, including the one of the domain itself, which
// Contains filters out. An edge with more than two uses can add several faces at once, and faces
// outside the side are ignored.
void VyrQelMsbStructuredVol::AddAdjacentSideFaces(VyrQelMsbSideDomain* side, VyrQelTopDomain* domain,
                                                  VyrQelListOfTopologicalObject& group)
{
  for (VyrQelTopEdgeUse* use : VyrQelMsbWalks::ActiveContourUses(domain))
  {
    VyrQelTopEdge* edge = use->GetEdge();
    if (!edge || edge->GetWorkAsInt() == static_cast<std::int64_t>(VyrQelMsbWorkMark::Barrier))
      continue;
    for (VyrQelTopEdgeUse* other = edge->GetFirstUse(); other; other = other->GetNextRadial())
    {
      VyrQelTopDomain* neighbour = other->GetDomain();
      if (neighbour && side->IsIn(neighbour) && !group.Contains(neighbour))
        group.Append(neighbour);
    }
  }
}

// Finds the four corners of a face group and maps it, or gives null when the group is no simple
// quadrilateral patch. For a strip cut from a four-sided side by one guide, they are two corners
// of the side and the two ends of the guide.
VyrQelMsbMappedDomain* VyrQelMsbStructuredVol::BuildMappedDomainOnFaces(VyrQelMsbSideDomain* side,
                                                                        const VyrQelListOfTopologicalObject& group)
{
  // Setting the faces builds the patch's loops.
  VyrQelMsbSideDomain patch(_Region);
  if (FAILED(patch.SetFaces(group)) || patch.GetNumberOfLoops() != 1)
    return nullptr;
  VyrQelListOfTopologicalObject* boundary = patch.GetExteriorEdges();
  if (!boundary || boundary->Size() < 4)
    return nullptr;
  VyrQelListOfTopologicalObject sideCorners;
  side->GetCornerVertices(sideCorners);
  VyrQelListOfTopologicalObject corners(1);
  VyrQelListOfTopologicalObject plainVertices(1);
  const int count = boundary->Size();
  for (int i = 0; i < count; ++i)
  {
    // Adding count before the modulo closes the loop: with six edges, i = 0 takes edge 5 as its
    // predecessor.
    auto* before = static_cast<VyrQelTopEdge*>(boundary->GetAt((i + count - 1) % count));
    auto* edge = static_cast<VyrQelTopEdge*>(boundary->GetAt(i));
    VyrQelTopVertex* vertex = before && edge ? SharedVertex(before, edge) : nullptr;
    if (!vertex)
      continue;
    // The index is negative for an edge on none of the side's 1D sides, such as a guide edge. A
    // vertex is a corner where the boundary changes 1D side or passes between a 1D side and the
    // interior.
    const int beforeSide = side->Get1DSideIndex(before);
    const int edgeSide = side->Get1DSideIndex(edge);
    bool corner = false;
    if (sideCorners.Contains(vertex))
      corner = true;
    else if (beforeSide >= 0 && edgeSide >= 0)
    {
      // Both edges run along the same 1D side, so the vertex is recorded as plain. A vertex
      // between two interior edges enters neither list.
      if (beforeSide == edgeSide)
      {
        if (!plainVertices.Contains(vertex))
          plainVertices.Append(vertex);
      }
      else
        corner = true;
    }
    else if (beforeSide >= 0 || edgeSide >= 0)
      corner = true;
    if (corner && !corners.Contains(vertex))
    {
      // A fifth distinct corner ends the attempt, since the patch must be four-sided.
      if (corners.Size() == kMaximumGroupCorners)
        return nullptr;
      corners.Append(vertex);
    }
  }
  // Four sides need four vertices that are not plain: six boundary edges with two plain vertices
  // pass, with three they do not.
  if (count - plainVertices.Size() < 4)
    return nullptr;
  auto domain = std::make_unique<VyrQelMsbMappedDomain>(group, _Region);
  if (FAILED(domain->SetSidesFromWire(corners, plainVertices, *boundary)) ||
      domain->GetPattern() != VyrQelMsbMappedDomain::Pattern::FourSides)
    return nullptr;
  return domain.release();
}

// Decides whether the domains can be oriented consistently from 1D side 0 to side 2. Sides 1 and 3
// become barriers after MarkBetweenSides, which would otherwise overwrite them with the lateral
// mark.
bool VyrQelMsbStructuredVol::CheckSideDomains(VyrQelMsbSideDomain* side, const VyrQelArrayOfPtr& domains)
{
  if (!side || side->GetNumberOf1DSides() != 4)
    return false;
  if (!MarkBetweenSides(side))
    return false;
  MarkWire(side->Get1DSide(1), VyrQelMsbWorkMark::Barrier);
  MarkWire(side->Get1DSide(3), VyrQelMsbWorkMark::Barrier);
  VyrQelArrayOfPtr mapped;
  for (void* domain : domains)
    mapped.Append(domain);
  return OrientLateralDomains(mapped);
}

// Wires and corners.

HRESULT VyrQelMsbStructuredVol::SetSideWires(VyrQelMsbStructuredSide* structuredSide, VyrQelMsbSideDomain* side)
{
  if (!structuredSide || !side)
    return E_INVALIDARG;
  VyrQelArrayOfPtr wires;
  VyrQelListOfTopologicalObject corners;
  const HRESULT hr = GetSideWiresAndCorners(side, wires, corners);
  if (FAILED(hr))
  {
    // Until SetWires is reached, the copied wires belong to this method and must be deleted on
    // failure.
    DeleteWires(wires);
    return hr;
  }
  structuredSide->SetWires(wires);
  structuredSide->SetCorners(corners);
  return S_OK;
}

HRESULT VyrQelMsbStructuredVol::GetSideWiresAndCorners(VyrQelMsbSideDomain* side, VyrQelArrayOfPtr& wires,
                                                       VyrQelListOfTopologicalObject& corners)
{
  if (!side)
    return E_INVALIDARG;
  const int count = side->GetNumberOf1DSides();
  if (count < 3)
    return VYR_FAIL("a side of fewer than three 1D sides has no wire loop");
  for (int i = 0; i < count; ++i)
  {
    const VyrQelTopWire* oneD = side->Get1DSide(i);
    if (!oneD)
      return VYR_FAIL("a 1D side of the side domain is missing");
    // Copies are made because the structured side keeps its own wires, apart from those of the
    // side domain.
    wires.Append(new VyrQelTopWire(*oneD));
  }
  VYR_TRY(CollectWireCorners(wires, corners));
  return OrderSideWires(wires, corners);
}

// Collects one corner per wire, in loop order. For wires PQ, QR, RS, SP the first two give P, Q,
// R, the third adds S, and the last needs no reading because both its ends are known.
HRESULT VyrQelMsbStructuredVol::CollectWireCorners(const VyrQelArrayOfPtr& wires,
                                                   VyrQelListOfTopologicalObject& corners)
{
  const int count = wires.Size();
  if (count < 3)
    return VYR_FAIL("a wire loop of fewer than three wires has no corners");
  for (void* wire : wires)
    if (!wire)
      return VYR_FAIL("a wire loop holds a null wire");
  VyrQelTopVertex* a0 = nullptr;
  VyrQelTopVertex* b0 = nullptr;
  VyrQelTopVertex* a1 = nullptr;
  VyrQelTopVertex* b1 = nullptr;
  static_cast<VyrQelTopWire*>(wires[1])->GetCurrentVertices(a0, b0);
  static_cast<VyrQelTopWire*>(wires[2])->GetCurrentVertices(a1, b1);
  if (!a0 || !b0 || !a1 || !b1 || a0 == b0 || a1 == b1)
    return VYR_FAIL("the first two wires of a loop are closed or open-ended");
  const auto appendThree = [&corners](VyrQelTopVertex* first, VyrQelTopVertex* second, VyrQelTopVertex* third) {
    corners.Append(first);
    corners.Append(second);
    corners.Append(third);
  };
  // The four cases cover the directions in which the two wires may be stored. The shared vertex
  // becomes corner 1, and the free end of the first wire becomes corner 0, where the last wire
  // closes the loop.
  if (b0 == a1)
    appendThree(a0, b0, b1);
  else if (b0 == b1)
    appendThree(a0, b0, a1);
  else if (a0 == a1)
    appendThree(b0, a0, b1);
  else if (a0 == b1)
    appendThree(b0, a0, a1);
  else
    return VYR_FAIL("the first two wires of a loop do not meet");
  for (int k = 2; k <= count - 2; ++k)
  {
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    static_cast<VyrQelTopWire*>(wires[k + 1])->GetCurrentVertices(a, b);
    // Whichever end is not yet known is the next corner. If both are known nothing is added, and
    // CheckWireOrientation later rejects the loop for having fewer corners than wires.
    if (!corners.Contains(a))
      corners.Append(a);
    else if (!corners.Contains(b))
      corners.Append(b);
  }
  return S_OK;
}

// Leaves the loop as it is when keep stays set, otherwise reverses the order around the fixed
// first wire. The wire objects are neither copied nor reversed themselves; the pointers just
// change places.
HRESULT VyrQelMsbStructuredVol::OrderSideWires(VyrQelArrayOfPtr& wires, VyrQelListOfTopologicalObject& corners)
{
  unsigned char keep = 1;
  VYR_TRY(CheckWireOrientation(wires, corners, keep));
  if (keep)
    return S_OK;
  const int count = wires.Size();
  const int cornerCount = corners.Size();
  if (count < 2 || cornerCount < 2)
    return S_OK;
  // Wires w0, w(n-1), ..., w1 and corners c1, c0, c(n-1), ..., c2: corner i again between wires i-1, i.
  VyrQelArrayOfPtr turnedWires;
  // With four wires the result is w0, w3, w2, w1 and c1, c0, c3, c2. Corner c0, which lay between
  // w3 and w0, is now second, again between those two wires.
  turnedWires.Append(wires[1]);
  for (int i = count - 1; i >= 1; --i)
    turnedWires.Append(wires[i + 1]);
  VyrQelListOfTopologicalObject turnedCorners;
  turnedCorners.Append(corners[2]);
  turnedCorners.Append(corners[1]);
  for (int i = cornerCount - 1; i >= 2; --i)
    turnedCorners.Append(corners[i + 1]);
  wires = turnedWires;
  corners = turnedCorners;
  return S_OK;
}

HRESULT VyrQelMsbStructuredVol::CheckWireOrientation(VyrQelMsbStructuredSide* side,
                                                     const VyrQelListOfTopologicalObject& corners,
                                                     unsigned char& keep)
{
  if (!side)
    return E_INVALIDARG;
  return CheckWireOrientation(side->GetWires(), corners, keep);
}

// Walks the corners until one settles the direction of the loop. Corners that are not block
// corners are passed over, and a failed corner test moves on to the next, so the call fails only
// when none decides.
HRESULT VyrQelMsbStructuredVol::CheckWireOrientation(const VyrQelArrayOfPtr& wires,
                                                     const VyrQelListOfTopologicalObject& corners,
                                                     unsigned char& keep)
{
  if (!_Analysis)
    return VYR_FAIL("the orientation of a wire loop is judged by the analysis");
  keep = 1;
  const int count = wires.Size();
  if (count == 0 || corners.Size() < count)
    return VYR_FAIL("a wire loop without a corner per wire");
  // Corner 0 lies between the last wire and wire 0, corner k+1 between wires k and k+1.
  for (int k = -1; k <= count - 2; ++k)
  {
    auto* corner = static_cast<VyrQelTopVertex*>(corners.GetAt(k + 1));
    if (!_Analysis->IsCornerVertex(corner))
      continue;
    // For k = -1 the predecessor is the last wire, wires[count], and the successor is wires[1];
    // the extra 1 comes from the 1-based array.
    const auto* before = static_cast<const VyrQelTopWire*>(wires[k < 0 ? count : k + 1]);
    const auto* after = static_cast<const VyrQelTopWire*>(wires[k + 2]);
    unsigned char decided = keep;
    if (SUCCEEDED(CheckCornerOrientation(before, after, corner, decided)))
    {
      keep = decided;
      return S_OK;
    }
  }
  return VYR_FAIL("no block corner of the loop decides its orientation");
}

// Compares the turn from one wire to the next with the third block edge at the corner. It can
// clear keep but does not set it, so the caller must pass in 1.
HRESULT VyrQelMsbStructuredVol::CheckCornerOrientation(const VyrQelTopWire* before, const VyrQelTopWire* after,
                                                       const VyrQelTopVertex* corner, unsigned char& keep)
{
  if (!before || !after || !corner || !_Analysis)
    return VYR_FAIL("a corner orientation needs both wires, the corner and the analysis");
  // The one edge of each wire at the corner.
  const auto edgeAt = [corner](const VyrQelTopWire* wire) -> VyrQelTopEdge* {
    VyrQelTopEdge* previous = nullptr;
    VyrQelTopEdge* next = nullptr;
    wire->GetAbsc(corner, previous, next);
    // Exactly one neighbour edge means that the wire ends at the corner. With two the corner lies
    // inside the wire, with none there is no edge to use, and both cases give null.
    return (previous != nullptr) == (next != nullptr) ? nullptr : previous ? previous : next;
  };
  VyrQelTopEdge* arriving = edgeAt(before);
  VyrQelTopEdge* leaving = edgeAt(after);
  if (!arriving || !leaving)
    return VYR_FAIL("a wire does not end at the corner with one edge");
  auto* vertex = const_cast<VyrQelTopVertex*>(corner);
  VyrQelListOfTopologicalObject edges;
  VYR_TRY(VyrQelMsbServices::GetConnectedEdges(vertex, _Region, edges));
  if (edges.Size() != kBlockCornerEdges)
  {
    // Edges inside a side domain do not count among the block's edges at the corner.
    VyrQelListOfTopologicalObject kept;
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
    {
      bool inner = false;
      for (int i = 0; i < _Analysis->GetNumberOfSides() && !inner; ++i)
      {
        VyrQelMsbSideDomain* side = _Analysis->GetSideDomain(i);
        // An edge that belongs to a side domain without lying on its 1D sides is an inner edge;
        // one such side is enough to drop it.
        inner = side && side->IsEdgeOfSide(edge) && !side->IsInSide(edge);
      }
      if (!inner)
        kept.Append(edge);
    }
    edges = kept;
  }
  if (edges.Size() != kBlockCornerEdges)
    return VYR_FAIL("the corner is not where three edges of the block meet");
  VyrQelTopEdge* third = nullptr;
  for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(edges))
    if (object != arriving && object != leaving)
      third = object;
  if (!third)
    return VYR_FAIL("the corner has no third block edge");
  double arrivingTangent[3];
  double leavingTangent[3];
  double thirdTangent[3];
  VYR_TRY(VyrQelMsbServices::GetTangent(vertex, arriving, arrivingTangent));
  VYR_TRY(VyrQelMsbServices::GetTangent(vertex, leaving, leavingTangent));
  VYR_TRY(VyrQelMsbServices::GetTangent(vertex, third, thirdTangent));
  // The arriving edge is oriented towards the corner.
  const VyrMathVector normal = (-1.0 * VyrMathVector(arrivingTangent)) ^ VyrMathVector(leavingTangent);
  if (normal.SquareNorm() < kOrientationTolerance)
    return VYR_FAIL("the two wires at the corner are parallel");
  // A product of exactly zero, with the third edge in the plane of the other two, leaves keep as
  // it was and still counts as a decision.
  if (normal * VyrMathVector(thirdTangent) < 0.0)
    keep = 0;
  return S_OK;
}

