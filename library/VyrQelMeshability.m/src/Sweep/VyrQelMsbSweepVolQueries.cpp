// The queries of a sweep technique that the hex mesher reads: its binding to the host's entities,
// the lateral domains, the wire ends, the cached values, the revolution data, the source, target and
// lateral sides, and the thickness.
#include "VyrQelMsbSweepVol.h"

#include "VyrCell.h"
#include "VyrIQelTopology.h"
#include "VyrQelHashPTab.h"
#include "VyrQelMapPtrToDouble.h"
#include "VyrQelMsbMappedDomain.h"
#include "VyrQelMsbServices.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbSweepAngles.h"
#include "VyrQelMsbSweepVolAnalysis.h"
#include "VyrQelMsbTopologyWalks.h"
#include "VyrQelPath.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTopologyServices.h"
#include "VyrTyped.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <memory>

using VyrQelMsbSweep::Arc;
using VyrQelMsbSweep::kRevolutionAngleTolerance;
using VyrQelMsbSweep::kRevolutionRadiusRatio;

namespace
{
// Just under two pi (about 6.2832). GetMinMaxThickness passes it as the upper limit, with 0.0 as
// the lower one.
constexpr double kFullTurn = 6.28;  // angle limits of a side grown over everything up to the ends

// Turns a zero-based lateral index into the one-based position of the pointer array: index 0 reads
// domains[1]. There is no range check here, so the caller must have made one, as
// GetLateralDomainFaces does.
VyrQelMsbMappedDomain* Lateral(const VyrQelArrayOfPtr& domains, int index)
{
  return static_cast<VyrQelMsbMappedDomain*>(domains[index + 1]);
}

// Appends with the two refusals made before the list is touched, so a refused call leaves the
// destination as it was.
HRESULT AppendAll(VyrQelListOfTopologicalObject& to, const VyrQelListOfTopologicalObject& from)
{
  if (&to == &from)
    return VYR_FAIL("Cannot Append itself");
  // The sum is taken in long long because it could overflow an int: 2,000,000,000 plus 200,000,000
  // elements is above INT_MAX (2,147,483,647).
  if (static_cast<long long>(to.Size()) + from.Size() > INT_MAX)
    return VYR_FAIL("Cannot allocate more than INT_MAX elements");
  return to.Append(from);
}
}  // namespace

// Records the cells behind the sides, the laterals and the guides, so that SetTopEntFromVyrEnt can
// find the same entities again once the topology has been rebuilt. The guide cells are gathered in
// a local vector and moved into _GuideCells only when every guide has passed, so a failure on the
// way keeps the former record.
HRESULT VyrQelMsbSweepVol::SetVyrEntFromTopEnt()
{
  if (!_Analysis)
    return E_UNEXPECTED;
  VYR_TRY(_Analysis->BuildSideCells());
  for (VyrQelMsbMappedDomain* domain : VyrTyped<VyrQelMsbMappedDomain>(_LateralDomains))
  {
    if (!domain)
      return VYR_FAIL("a sweep holds a null lateral domain");
    VYR_TRY(domain->GetCells());
  }
  std::vector<VyrListPtrVyrCell> cells;
  for (const VyrQelTopWire* guide : VyrTyped<const VyrQelTopWire>(_Guides))
  {
    if (!guide || guide->GetNbEdge() == 0)
      return VYR_FAIL("a sweep guide has no edges");
    VyrListPtrVyrCell guideCells;
    for (VyrQelTopologicalObject* edge : guide->GetEdges())
    {
      VyrCell* cell = nullptr;
      VyrQelPath* path = nullptr;
      // An edge that yields no one-dimensional cell adds nothing, so a guide's list can be shorter
      // than its number of edges.
      if (edge && SUCCEEDED(edge->GetGeometry(cell, path)) && cell && cell->GetDimension() == 1)
        guideCells.Append(cell);
    }
    // One entry per guide, in guide order and even when its list is empty: the later binding
    // compares the size of _GuideCells with the number of guides.
    cells.push_back(std::move(guideCells));
  }
  _GuideCells = std::move(cells);
  return VyrQelMsbMeshableVol::SetVyrEntFromTopEnt();
}

// Binds the sweep to the entities of a new topology: the analysis first, then the laterals, then
// the record of incompatible domains, and last the guides, rebuilt from the cells that
// SetVyrEntFromTopEnt stored. The guides are replaced all together or not at all, and a failure in
// any of these steps also sets _Meshable to 0.
HRESULT VyrQelMsbSweepVol::SetTopEntFromVyrEnt(VyrQelTopManager* topManager, VyrQelPath* path)
{
  if (!topManager || !path)
    return E_INVALIDARG;
  if (!_Analysis)
    return E_UNEXPECTED;

  // The old guides name edges of the old topology: they go in every case, and a failed binding, at
  // whatever step, leaves no guide at all rather than a deleted or stale one.
  auto dropGuides = [](VyrQelArrayOfPtr& guides) {
    for (VyrQelTopWire* wire : VyrTyped<VyrQelTopWire>(guides))
      delete wire;
    // Emptying the array after the deletes lets the same array be dropped again without deleting a
    // wire twice.
    guides.RemoveAll();
  };
  const auto bindSides = [this, topManager, path]() -> HRESULT {
    // The analysis has to be bound before the guides are checked, because the source and target
    // sides that judge their end vertices come from it.
    VYR_TRY(_Analysis->SetTopEntFromVyrEnt(topManager, path));
    for (VyrQelMsbMappedDomain* domain : VyrTyped<VyrQelMsbMappedDomain>(_LateralDomains))
    {
      if (!domain)
        return VYR_FAIL("a sweep holds a null lateral domain");
      VYR_TRY(domain->SetTopEntFromVyrEnt(topManager, path));
      // An empty lateral or one with a single face passes; two faces or more end the binding.
      if (domain->GetFaces().Size() > 1)
        return VYR_FAIL("a lateral domain bound again holds more than one face");
    }
    if (_IncompatibleDomains)
    {
      // The recorded domains belong to the former binding, so the list is emptied before it is
      // filled again. The sweep is meshable just when nothing is recorded anew; without such a
      // list _Meshable keeps its value.
      _IncompatibleDomains->RemoveAll();
      VYR_TRY(RecordSharedTargetDomains());
      _Meshable = _IncompatibleDomains->IsEmpty() ? 1 : 0;
    }
    return S_OK;
  };
  if (const HRESULT bound = bindSides(); FAILED(bound))
  {
    dropGuides(_Guides);
    _Meshable = 0;
    return bound;
  }
  // Each guide needs its own cell list. With no guides left the test is skipped, yet the loop
  // below still runs over _GuideCells: after a failed binding, which drops the guides but keeps
  // the cells, a later call can therefore rebuild them.
  if (!_Guides.IsEmpty() && static_cast<int>(_GuideCells.size()) != _Guides.Size())
  {
    dropGuides(_Guides);
    _Meshable = 0;
    return VYR_FAIL("the guides of a sweep have no recorded cells to bind again");
  }
  VyrQelMsbSideDomain* source = GetSourceSide();
  VyrQelMsbSideDomain* target = GetTargetSide();
  // A missing vertex counts as off the ends, so a guide without both end vertices is refused
  // below.
  auto onEnd = [source, target](VyrQelTopVertex* vertex) {
    return vertex && ((source && source->HasVertex(vertex)) || (target && target->HasVertex(vertex)));
  };
  VyrQelArrayOfPtr rebuilt;
  HRESULT result = S_OK;
  for (const VyrListPtrVyrCell& cells : _GuideCells)
  {
    VyrQelTopWire* guide = VyrQelMsbServices::GetTopWireFromVyrEdges(topManager, path, cells);
    if (!guide)
    {
      result = VYR_FAIL("a guide could not be rebuilt from its cells");
      break;
    }
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    guide->GetCurrentVertices(start, end);
    if (!onEnd(start) || !onEnd(end))
    {
      // This guide is not yet in the rebuilt array, so the clean-up after the loop would not reach
      // it and it is deleted here.
      delete guide;
      result = VYR_FAIL("a rebuilt guide does not join the ends of the sweep");
      break;
    }
    rebuilt.Append(guide);
  }
  // The old guides go whether or not the rebuilding succeeded; on failure the new ones built so
  // far go as well.
  dropGuides(_Guides);
  if (FAILED(result))
  {
    dropGuides(rebuilt);
    _Meshable = 0;
    return result;
  }
  // The wires now belong to _Guides. The local array holds bare pointers and must not be passed to
  // dropGuides after this.
  _Guides.Append(rebuilt);
  return VyrQelMsbMeshableVol::SetTopEntFromVyrEnt(topManager, path);
}

int VyrQelMsbSweepVol::GetNumberOfLateralDomains() const
{
  return _LateralDomains.Size();
}

// Appends to the list without clearing it; an index out of range or a null lateral adds nothing.
// Each domain of the lateral is opened into its own faces, whereas GetLateralSideFaces appends the
// domains as they are.
void VyrQelMsbSweepVol::GetLateralDomainFaces(int index, VyrQelListOfTopologicalObject& faces) const
{
  if (index < 0 || index >= _LateralDomains.Size())
    return;
  const VyrQelMsbMappedDomain* domain = Lateral(_LateralDomains, index);
  if (!domain)
    return;
  for (VyrQelTopDomain* object : VyrTyped<VyrQelTopDomain>(domain->GetFaces()))
    if (object)
      faces.Append(object->GetFaces());
}

// Collects entities in four lists, appending to what the caller passes. The laterals fill the
// first and second through BuildSkin; the third takes inner edges of the target skin plus what the
// laterals add; the fourth takes the inner and boundary edges of the source skin. A failure midway
// leaves the lists partly filled.
HRESULT VyrQelMsbSweepVol::GetTopEntToControl(VyrQelListOfTopologicalObject& first,
                                              VyrQelListOfTopologicalObject& second,
                                              VyrQelListOfTopologicalObject& third,
                                              VyrQelListOfTopologicalObject& fourth)
{
  VyrIQelTopology* topology = _TopManager ? _TopManager->GetTopology() : nullptr;
  VyrQelTopManagerAlgorithms* algorithms = topology ? topology->GetTopologyManagerAlgorithms() : nullptr;
  if (!_Analysis || !_TopManager || !topology)
    return E_UNEXPECTED;
  const VyrQelListOfTopologicalObject* sources = _Analysis->GetSourceFaces();
  const VyrQelListOfTopologicalObject* targets = _Analysis->GetTargetFaces();
  if (!sources || !targets)
    return E_UNEXPECTED;
  if (!algorithms)
    return VYR_FAIL("the topology gives no support for skins");

  // Gathers the faces of all the domains of one end into a single skin, so that an edge between
  // two of these domains is judged against the whole end and not against one domain.
  auto skinOf = [algorithms](const VyrQelListOfTopologicalObject& domains) {
    auto skin = std::make_unique<VyrQelTopSkin>(algorithms, 1);
    for (VyrQelTopDomain* object : VyrTyped<VyrQelTopDomain>(domains))
      if (object)
        skin->AddFaces(object->GetFaces());
    return skin;
  };
  {
    std::unique_ptr<VyrQelTopSkin> skin = skinOf(*targets);
    VyrQelListOfTopologicalObject inner;
    VyrQelListOfTopologicalObject boundary;
    skin->GetAllEdges(inner, boundary, 0);
    // An inner edge with exactly two uses is taken; one with three uses, for instance, is left
    // out. The target's boundary edges are not read at all.
    for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(inner))
      if (object && object->GetNumberOfEdgeUse() == 2)
        third.Append(object);
  }
  for (VyrQelMsbMappedDomain* domain : VyrTyped<VyrQelMsbMappedDomain>(_LateralDomains))
  {
    if (!domain)
      return VYR_FAIL("a sweep holds a null lateral domain");
    VYR_TRY(domain->BuildSkin(_TopManager, first, second, third));
  }
  // Every lateral appends to the same lists, so an entity reported by two laterals would stand
  // there twice. The third and fourth lists stay as collected.
  first.RemoveDuplicate();
  second.RemoveDuplicate();
  std::unique_ptr<VyrQelTopSkin> skin = skinOf(*sources);
  VyrQelListOfTopologicalObject inner;
  VyrQelListOfTopologicalObject boundary;
  skin->GetAllEdges(inner, boundary, 0);
  VYR_TRY(AppendAll(fourth, inner));
  return AppendAll(fourth, boundary);
}

// Only the ends of a guide are registered: a guide made of three edges gives at most two vertices,
// and the joints between its edges stay out of the set.
void VyrQelMsbSweepVol::RegisterWireEnds(VyrQelHashPTab& vertexSet) const
{
  for (const VyrQelTopWire* guide : VyrTyped<const VyrQelTopWire>(_Guides))
  {
    if (!guide)
      continue;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    guide->GetCurrentVertices(start, end);
    if (start)
      vertexSet.Insert(start);
    if (end)
      vertexSet.Insert(end);
  }
}

bool VyrQelMsbSweepVol::CanCollapseEdge(VyrQelTopDomain*, VyrQelTopEdge*, VyrQelTopVertex*& kept) const
{
  // A sweep keeps no vertex of its own when an edge collapses: its lateral side of an edge is
  // answered by GetLateralSideOfEdge.
  kept = nullptr;
  return false;
}

// Lowers the stored status to the analysis's end angle flag when that is smaller: a status of 2
// with a flag of 1 becomes 1. As the minimum is stored back, no later call here can raise it, and
// the 0 written without an analysis is kept in the same way.
int VyrQelMsbSweepVol::GetStatus()
{
  if (!_Analysis)
  {
    _Status = 0;
    return 0;
  }
  _Status = std::min(_Status, _Analysis->GetEndAngleFlag());
  return _Status;
}

// The cached values are the angles kept by the analysis, so without an analysis they are dropped.
void VyrQelMsbSweepVol::AddCachedValues(const VyrQelMapPtrToDouble& values)
{
  if (_Analysis && !values.IsEmpty())
    _Analysis->AddMaterialAngles(values);
}

// The counterpart of AddCachedValues: it adds the analysis's angles to the caller's map, which is
// not cleared first. Positions for which GetElement returns false are passed over.
void VyrQelMsbSweepVol::CopyCachedValues(VyrQelMapPtrToDouble& values) const
{
  if (!_Analysis)
    return;
  const VyrQelMapPtrToDouble& cache = _Analysis->GetAngleCache();
  for (int i = 0; i < cache.Size(); ++i)
  {
    void* key = nullptr;
    double value = 0.0;
    if (cache.GetElement(i, key, value))
      values.Add(key, value);
  }
}

// Decides whether the guides all turn about one axis. Every edge must read as an arc, the arcs of
// a guide must share radius, axis and centre, and every guide must then agree with the mean of all
// of them. Guides that are no revolution are a normal answer: S_OK with _Revolution false.
HRESULT VyrQelMsbSweepVol::ComputeRevolutionData()
{
  // Cleared first, so that each early return below answers that the sweep is no revolution.
  _Revolution = false;
  if (_Guides.IsEmpty())
    return S_OK;
  struct GuideRevolution
  {
    Arc first;
    double angle = 0.0;
  };
  std::vector<GuideRevolution> revolutions;
  double reference[3] = {0.0, 0.0, 0.0};
  bool haveReference = false;
  double radiusSum = 0.0;
  for (const VyrQelTopWire* guide : VyrTyped<const VyrQelTopWire>(_Guides))
  {
    if (!guide || guide->GetNbEdge() == 0)
      return S_OK;
    GuideRevolution revolution;
    bool firstEdge = true;
    for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(guide->GetEdges()))
    {
      Arc arc;
      if (!VyrQelMsbSweep::ReadArc(object, arc))
        return S_OK;
      // The first arc of the first guide gives the reference direction. The axes are aligned to it
      // before they are averaged: (0, 0, 1) and (0, 0, -1) left as they are would cancel to zero.
      if (!haveReference)
      {
        std::copy(arc.axis, arc.axis + 3, reference);
        haveReference = true;
      }
      VyrQelMsbSweep::AlignAxis(arc, reference);
      // Arc length over radius is the angle in radians, summed over the edges of the guide: two
      // arcs of length 1.5 and radius 2 give 0.75 each and 1.5 together.
      revolution.angle += arc.length / arc.radius;
      // The first arc stands for its guide. Its radius enters the sum once per guide, which is why
      // the sum is later divided by the number of guides and not of edges.
      if (firstEdge)
      {
        revolution.first = arc;
        radiusSum += arc.radius;
        firstEdge = false;
        continue;
      }
      // The tolerance is a share of the guide's own radius, so large and small sweeps are judged
      // alike.
      const double tolerance = kRevolutionRadiusRatio * revolution.first.radius;
      if (std::fabs(arc.radius - revolution.first.radius) > tolerance ||
          !VyrQelMsbServices::SimilarRevolutionData(revolution.first.axis, revolution.first.centre, arc.axis,
                                                    arc.centre, kRevolutionAngleTolerance, tolerance))
        return S_OK;
    }
    revolutions.push_back(revolution);
  }
  // The count cannot be zero here: there is at least one guide, and each guide has either added
  // its entry or ended the method.
  const double count = static_cast<double>(revolutions.size());
  Arc mean;
  double meanAngle = 0.0;
  for (const GuideRevolution& revolution : revolutions)
  {
    for (int c = 0; c < 3; ++c)
    {
      mean.axis[c] += revolution.first.axis[c] / count;
      mean.centre[c] += revolution.first.centre[c] / count;
    }
    meanAngle += revolution.angle / count;
  }
  mean.radius = radiusSum / count;
  // The mean data are stored before the guides are compared with them, so axis, centre and angle
  // may be set while _Revolution stays false. A reader must look at the flag first.
  _RevolutionAxis = VyrMathVector(mean.axis[0], mean.axis[1], mean.axis[2]);
  _RevolutionCentre = VyrMathPoint(mean.centre[0], mean.centre[1], mean.centre[2]);
  _RevolutionAngle = meanAngle;
  const double tolerance = kRevolutionRadiusRatio * mean.radius;
  // Comparing with the mean needs one pass instead of a test of each pair. The angle is judged
  // relatively too: with a mean of 1.5, guides of 1.4 and 1.6 both deviate by 0.1, which must not
  // exceed the ratio times 1.5.
  for (const GuideRevolution& revolution : revolutions)
    if (!VyrQelMsbServices::SimilarRevolutionData(revolution.first.axis, revolution.first.centre, mean.axis,
                                                  mean.centre, kRevolutionAngleTolerance, tolerance) ||
        std::fabs(revolution.angle - meanAngle) > kRevolutionRadiusRatio * meanAngle)
      return S_OK;
  _Revolution = true;
  return S_OK;
}

// Looked up in the analysis at each call and not stored here, so the answer follows the current
// source index. The result is null without an analysis, which the queries built on it test for.
VyrQelMsbSideDomain* VyrQelMsbSweepVol::GetSourceSide() const
{
  return _Analysis ? _Analysis->GetSideDomain(_Analysis->GetSourceIndex()) : nullptr;
}

VyrQelMsbSideDomain* VyrQelMsbSweepVol::GetTargetSide() const
{
  return _Analysis ? _Analysis->GetSideDomain(_Analysis->GetTargetIndex()) : nullptr;
}

// The value -1 means that there is no analysis.
int VyrQelMsbSweepVol::GetSourceSideIndex() const
{
  return _Analysis ? _Analysis->GetSourceIndex() : -1;
}

int VyrQelMsbSweepVol::GetTargetSideIndex() const
{
  return _Analysis ? _Analysis->GetTargetIndex() : -1;
}

VyrQelListOfTopologicalObject* VyrQelMsbSweepVol::GetSourceSideFaces() const
{
  return _Analysis ? _Analysis->GetSourceFaces() : nullptr;
}

VyrQelListOfTopologicalObject* VyrQelMsbSweepVol::GetTargetSideFaces() const
{
  return _Analysis ? _Analysis->GetTargetFaces() : nullptr;
}

bool VyrQelMsbSweepVol::IsSourceFace(const VyrQelTopDomain* face) const
{
  const VyrQelMsbSideDomain* side = GetSourceSide();
  return side && face && side->IsIn(face);
}

bool VyrQelMsbSweepVol::IsTargetFace(const VyrQelTopDomain* face) const
{
  const VyrQelMsbSideDomain* side = GetTargetSide();
  return side && face && side->IsIn(face);
}

bool VyrQelMsbSweepVol::IsSourceVertex(const VyrQelTopVertex* vertex) const
{
  VyrQelMsbSideDomain* side = GetSourceSide();
  return side && vertex && side->HasVertex(vertex);
}

// Judges by topology, without reading _LateralDomains: the domain lies in neither end, and its
// active contour has an edge in the source and an edge in the target. A wall split into two
// stacked faces, each touching one end only, answers false for both.
bool VyrQelMsbSweepVol::IsLateralDomain(VyrQelTopDomain* domain) const
{
  VyrQelMsbSideDomain* source = GetSourceSide();
  VyrQelMsbSideDomain* target = GetTargetSide();
  if (!domain || !source || !target || source->IsIn(domain) || target->IsIn(domain))
    return false;
  bool onSource = false;
  bool onTarget = false;
  for (VyrQelTopEdgeUse* use : VyrQelMsbWalks::ActiveContourUses(domain))
  {
    VyrQelTopEdge* edge = use->GetEdge();
    // The two findings are kept across the loop, since the source edge and the target edge are
    // usually different uses of the contour.
    onSource = onSource || (edge && source->IsInSide(edge));
    onTarget = onTarget || (edge && target->IsInSide(edge));
    if (onSource && onTarget)
      return true;
  }
  return false;
}

// Returns the first recorded lateral that contains the face, or null when there is none.
VyrQelMsbMappedDomain* VyrQelMsbSweepVol::GetLateralDomainOfFace(const VyrQelTopDomain* face) const
{
  for (VyrQelMsbMappedDomain* domain : VyrTyped<VyrQelMsbMappedDomain>(_LateralDomains))
  {
    if (domain && domain->ContainsFace(face))
      return domain;
  }
  return nullptr;
}

void VyrQelMsbSweepVol::GetLateralSideFaces(VyrQelListOfTopologicalObject& faces) const
{
  for (const VyrQelMsbMappedDomain* pointer : VyrTyped<const VyrQelMsbMappedDomain>(_LateralDomains))
    if (const auto* domain = pointer)
      faces.Append(domain->GetFaces());
}

void VyrQelMsbSweepVol::GetLateralSideEnts(VyrQelListOfTopologicalObject& entities) const
{
  for (const VyrQelMsbMappedDomain* pointer : VyrTyped<const VyrQelMsbMappedDomain>(_LateralDomains))
    if (const auto* domain = pointer)
    {
      entities.Append(domain->GetFaces());
      entities.Append(domain->GetCorners());
    }
}

// Gives the corners of the lateral holding this face. A lateral of one face always qualifies, one
// of several faces only when anyDomain is set: with three faces and anyDomain at 0 the corners
// list stays unchanged.
void VyrQelMsbSweepVol::GetLateralCorners(const VyrQelTopDomain* face, VyrQelListOfTopologicalObject& corners,
                                          unsigned char anyDomain) const
{
  for (const VyrQelMsbMappedDomain* domain : VyrTyped<const VyrQelMsbMappedDomain>(_LateralDomains))
  {
    if (!domain || !domain->ContainsFace(face))
      continue;
    const int faceCount = domain->GetFaces().Size();
    if (faceCount == 1 || (anyDomain && faceCount > 1))
    {
      corners.Append(domain->GetCorners());
      return;
    }
  }
}

// From an end face, crosses one of its edges to the neighbouring face and gives the index of that
// edge's side in the neighbour's lateral. A failed query also leaves side at 0, which is a valid
// index too, so the returned flag must be tested before side is used.
bool VyrQelMsbSweepVol::GetLateralSideOfEdge(VyrQelTopDomain* face, VyrQelTopEdge* edge, int& side) const
{
  side = 0;
  VyrQelMsbSideDomain* end = IsSourceFace(face) ? GetSourceSide() : IsTargetFace(face) ? GetTargetSide() : nullptr;
  if (!end || !edge || !end->IsEdgeOfSide(edge))
    return false;
  VyrQelTopEdgeUse* first = nullptr;
  VyrQelTopEdgeUse* second = nullptr;
  VyrQelMsbServices::GetEdgeUse(edge, _Region, first, second);
  // The edge must have two uses in this region, one for the end face and one for the face across
  // it; with fewer there is no neighbour to look up.
  if (!first || !second)
    return false;
  VyrQelTopDomain* across = first->GetDomain() == face ? second->GetDomain() : first->GetDomain();
  VyrQelMsbMappedDomain* lateral = across ? GetLateralDomainOfFace(across) : nullptr;
  if (!lateral)
    return false;
  const int index = lateral->GetSideIndex(edge);
  if (index < 0)
    return false;
  side = index;
  return true;
}

// Appends the laterals when the shape allows it, then the target unless the source is a mixed
// interface. A block with one target loop and six sides gives four laterals and the target; a ring
// with two loops and four sides gives two laterals and the target, provided neither end is mixed.
// With three loops or more no lateral is taken. Missing ends append nothing and still return S_OK.
HRESULT VyrQelMsbSweepVol::GetDependentSides(VyrQelArrayOfPtr& sides) const
{
  VyrQelMsbSideDomain* source = GetSourceSide();
  VyrQelMsbSideDomain* target = GetTargetSide();
  if (!source || !target)
    return S_OK;
  const int count = _Analysis->GetNumberOfSides();
  if (target->GetNumberOfLoops() < 3)
  {
    const bool ring = target->GetNumberOfLoops() == 2;
    const bool takeLaterals = ring ? count == 4 && !source->IsMixedInterface() && !target->IsMixedInterface()
                                   : count == 6;
    if (takeLaterals)
      for (int k = 0; k < count; ++k)
      {
        VyrQelMsbSideDomain* side = _Analysis->GetSideDomain(k);
        if (side && side != source && side != target)
          sides.Append(side);
      }
  }
  if (source->IsMixedInterface())
    return S_OK;
  return sides.Append(target);
}

// Measures the distance between the two ends along each ring of laterals and keeps the smallest
// and largest values. Rings of 2 to 5 and of 1.5 to 3 give 1.5 and 5.
HRESULT VyrQelMsbSweepVol::GetMinMaxThickness(double& minimum, double& maximum) const
{
  // The limits start inverted so that the first measured ring replaces both. After a failure they
  // may still hold these values and must not be used.
  minimum = DBL_MAX;
  maximum = -DBL_MAX;
  if (!_Analysis)
    return E_UNEXPECTED;
  VyrQelMsbSideDomain* source = GetSourceSide();
  VyrQelMsbSideDomain* target = GetTargetSide();
  if (!source || !target || !source->GetDomains() || !target->GetDomains())
    return VYR_FAIL("a sweep without end sides has no thickness");
  VyrQelListOfTopologicalObject ends;
  ends.Append(*source->GetDomains());
  ends.Append(*target->GetDomains());
  int faceCount = 0;
  for (int k = 0; k < _Analysis->GetNumberOfSides(); ++k)
    if (VyrQelMsbSideDomain* side = _Analysis->GetSideDomain(k))
      faceCount += side->GetNumberOfFaces();
  VyrQelHashPTab measured(faceCount);
  bool any = false;
  for (const VyrQelMsbMappedDomain* domain : VyrTyped<const VyrQelMsbMappedDomain>(_LateralDomains))
  {
    VyrQelTopDomain* face = domain ? domain->GetFirstFace() : nullptr;
    // A face already covered by a measured ring is skipped, so the laterals round one closed wall
    // are measured once together.
    if (!face || measured.Locate(face))
      continue;
    // Grows a side from this lateral face, with the faces of both ends handed over as its limits.
    // Exactly two loops are required, as the distance is taken between one 1D side and the other.
    VyrQelMsbSideDomain band(0.0, kFullTurn, _Region);
    if (FAILED(band.Init(face, &ends, _Analysis->GetAngleCache())) || band.GetNumberOfLoops() != 2)
      continue;
    if (FAILED(band.Build1DSidesTwoLoops()) || !band.Get1DSide(0) || !band.Get1DSide(1))
      continue;
    double low = 0.0;
    double high = 0.0;
    if (FAILED(VyrQelTopologyServices::GetDistance(band.Get1DSide(0), band.Get1DSide(1), -1.0, DBL_MAX, low, high)))
      continue;
    any = true;
    minimum = std::min(minimum, low);
    maximum = std::max(maximum, high);
    // The faces are marked only after a successful measure, so when a ring fails, its next lateral
    // still gets a try.
    if (const VyrQelListOfTopologicalObject* faces = band.GetDomains())
      for (VyrQelTopologicalObject* member : *faces)
        measured.Insert(member);
  }
  // A largest distance of zero is refused, while a smallest distance of zero is accepted as long
  // as the largest is positive.
  if (any && minimum < DBL_MAX && maximum > 0.0)
    return S_OK;
  return VYR_FAIL("no ring of laterals gives a thickness");
}
