// The sweep technique of a region: its computations and its tag block. The queries that the hex
// mesher reads are in VyrQelMsbSweepVolQueries.cpp.
#include "VyrQelMsbSweepVol.h"

#include "VyrQelHashPTab.h"
#include "VyrQelMsbMappedDomain.h"
#include "VyrQelMsbServices.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbSweepAngles.h"
#include "VyrQelMsbSweepVolAnalysis.h"
#include "VyrQelMsbTopologyWalks.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrTyped.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <memory>

using VyrQelMsbSweep::Arc;
using VyrQelMsbSweep::kRevolutionAngleTolerance;
using VyrQelMsbSweep::kRevolutionRadiusRatio;

namespace {

// Reads a count at the cursor: it must be at least minimum and leave room for as many integers.
HRESULT ReadCount(const VyrRawCollint& tags, int& cursor, int minimum, int& count)
{
  if (cursor < 1 || cursor > tags.Size())
    return VYR_FAIL("a sweep tag block ends before a count");
  count = tags[cursor];
  // The cursor still points at the count, so Size() - cursor integers follow it. With 5 tags and
  // the cursor at 2, a count of 3 just fits. Rejected counts leave the cursor in place.
  if (count < minimum || count > tags.Size() - cursor)
    return VYR_FAIL("a sweep tag count is out of range or does not fit in the tags");
  ++cursor;
  return S_OK;
}

// Reads count domain stream numbers: each must name an active domain of the topology.
HRESULT ReadDomains(VyrQelTopManager* manager, const VyrRawCollint& tags, int& cursor, int count,
                    VyrQelListOfTopologicalObject& domains)
{
  for (int i = 0; i < count; ++i)
  {
    // There is no bound check here: the caller must have taken count from ReadCount, which ensures
    // that this many integers follow.
    const int tag = tags[cursor++];
    if (tag <= 0)
      return VYR_FAIL("a sweep face stream number is not positive");
    VyrQelTopologicalObject* object = manager->GetObjectFromStreamNumber(static_cast<unsigned>(tag));
    if (!object || object->GetDimension() != VyrQelTopologicalDimension::Domain || !object->IsActive())
      return VYR_FAIL("a sweep face stream number names no active domain");
    domains.Append(object);
  }
  return S_OK;
}

HRESULT AppendFaceTags(const VyrQelListOfTopologicalObject* faces, VyrRawCollint& tags)
{
  // An empty end is refused because the readers demand a count of at least 1.
  if (!faces || faces->IsEmpty())
    return VYR_FAIL("a sweep end has no faces to write");
  tags.Append(faces->Size());
  for (VyrQelTopologicalObject* face : *faces)
    tags.Append(face ? static_cast<int>(face->GetTag()) : -1);
  return S_OK;
}

}  // namespace

// The analysis is created with the technique and works on the same region; the compute methods,
// the tag reader and the tag writer give up if it is absent.
VyrQelMsbSweepVol::VyrQelMsbSweepVol(VyrQelTopManager* topManager, VyrQelTopRegion* region,
                                     unsigned char respectTopology, unsigned char userRequest,
                                     unsigned char fastCalculation, double meshSize)
  : VyrQelMsbMeshableVol(topManager, region, respectTopology, userRequest, fastCalculation, meshSize),
    _Analysis(std::make_unique<VyrQelMsbSweepVolAnalysis>(topManager, region, respectTopology))
{
  _Kind = VyrQelMsbTechKind::Sweep;
}

// The technique owns its lateral domains and guides through lists of raw pointers, so they are
// deleted here one by one, each under its own type so that the right destructor runs.
VyrQelMsbSweepVol::~VyrQelMsbSweepVol()
{
  for (VyrQelMsbMappedDomain* domain : VyrTyped<VyrQelMsbMappedDomain>(_LateralDomains))
    delete domain;
  for (VyrQelTopWire* wire : VyrTyped<VyrQelTopWire>(_Guides))
    delete wire;
}

// Rebuilds the sweep from its block: source faces, target faces, lateral domains, then guides,
// each group led by its count. SkipTags and AppendTags follow the same order, so a change of
// layout must be made in all three.
HRESULT VyrQelMsbSweepVol::InitFromTags(const VyrRawCollint& tags, int& cursor)
{
  if (!_Analysis || !_Region || !_TopManager)
    return E_UNEXPECTED;
  // Cleared first and set again only at the end, so a block that fails midway leaves the sweep
  // marked as not meshable.
  _Meshable = 0;
  int count = 0;
  VyrQelListOfTopologicalObject sources;
  VYR_TRY(ReadCount(tags, cursor, 1, count));
  VYR_TRY(ReadDomains(_TopManager, tags, cursor, count, sources));
  VyrQelListOfTopologicalObject targets;
  VYR_TRY(ReadCount(tags, cursor, 1, count));
  VYR_TRY(ReadDomains(_TopManager, tags, cursor, count, targets));
  // The sides are built as soon as both ends are known, before any lateral domain is read.
  VYR_TRY(_Analysis->BuildSidesFromSourceTarget(sources, targets));

  int laterals = 0;
  // Each lateral domain takes at least one integer, so the room test in ReadCount also holds for a
  // count of domains and limits this loop.
  VYR_TRY(ReadCount(tags, cursor, 1, laterals));
  for (int i = 0; i < laterals; ++i)
  {
    auto domain = std::make_unique<VyrQelMsbMappedDomain>(_Region);
    VyrQelListOfTopologicalObject faces;
    VYR_TRY(ReadCount(tags, cursor, 1, count));
    VYR_TRY(ReadDomains(_TopManager, tags, cursor, count, faces));
    // The faces are set before the domain reads the rest of its own part of the block, which
    // starts right after the face numbers.
    domain->SetFaces(faces);
    VYR_TRY(domain->InitFromTags(tags, cursor));
    // Until here the unique_ptr frees a domain whose reading fails; from here the list owns it and
    // the destructor deletes it.
    _LateralDomains.Append(domain.release());
  }

  if (cursor < 1 || cursor > tags.Size())
    return E_UNEXPECTED;
  int guides = 0;
  // Zero guides is accepted, whereas the source, target and lateral counts must be at least 1.
  // Even then the count itself must be present.
  if (FAILED(ReadCount(tags, cursor, 0, guides)))
    return E_UNEXPECTED;
  for (int i = 0; i < guides; ++i)
  {
    VyrQelTopWire* guide = VyrQelMsbServices::BuildWireFromTags(_TopManager, tags, cursor);
    if (!guide)
      return E_UNEXPECTED;
    _Guides.Append(guide);
  }
  _Meshable = 1;
  // Unlike the compute methods, this does not depend on _FastCalculation.
  ComputeRevolutionData();
  return S_OK;
}

// Moves the cursor past a whole sweep block without looking up any topology or changing the
// technique. On failure the cursor may stand inside the block.
HRESULT VyrQelMsbSweepVol::SkipTags(const VyrRawCollint& tags, int& cursor)
{
  int count = 0;
  // Two passes, for the source faces and then the target faces.
  for (int end = 0; end < 2; ++end)
  {
    VYR_TRY(ReadCount(tags, cursor, 1, count));
    // ReadCount has checked the room, so the cursor goes at most one past the end, where the next
    // ReadCount reports the failure.
    cursor += count;
  }
  int laterals = 0;
  VYR_TRY(ReadCount(tags, cursor, 1, laterals));
  for (int i = 0; i < laterals; ++i)
  {
    VYR_TRY(ReadCount(tags, cursor, 1, count));
    cursor += count;
    VYR_TRY(VyrQelMsbMappedDomain::SkipTags(tags, cursor));
  }
  int guides = 0;
  if (FAILED(ReadCount(tags, cursor, 0, guides)))
    return E_UNEXPECTED;
  for (int i = 0; i < guides; ++i)
    if (FAILED(VyrQelMsbServices::IncrementWireMeshabilityTags(tags, cursor)))
      return E_UNEXPECTED;
  return S_OK;
}

// Everything that can be tested beforehand is tested before writing, so the guide loop further
// down uses each edge without a null test.
HRESULT VyrQelMsbSweepVol::AppendTags(VyrRawCollint& tags) const
{
  if (!_Analysis)
    return VYR_FAIL("a sweep without analysis writes no tags");
  if (_LateralDomains.IsEmpty())
    return VYR_FAIL("a sweep without lateral domains writes no tags");
  for (void* domain : _LateralDomains)
    if (!domain)
      return VYR_FAIL("a sweep holds a null lateral domain");
  for (const VyrQelTopWire* guide : VyrTyped<const VyrQelTopWire>(_Guides))
  {
    if (!guide)
      return VYR_FAIL("a sweep holds a null guide");
    for (VyrQelTopologicalObject* edge : guide->GetEdges())
      if (!edge)
        return VYR_FAIL("a sweep guide holds a null edge");
  }
  // Written into a copy first, so that a failure leaves the list as it was.
  VyrRawCollint block;
  VYR_TRY(AppendFaceTags(_Analysis->GetSourceFaces(), block));
  VYR_TRY(AppendFaceTags(_Analysis->GetTargetFaces(), block));
  // The number of lateral domains comes before their parts, as InitFromTags needs it to know how
  // many to create.
  block.Append(_LateralDomains.Size());
  for (const VyrQelMsbMappedDomain* domain : VyrTyped<const VyrQelMsbMappedDomain>(_LateralDomains))
    VYR_TRY(domain->AppendTags(block));
  block.Append(_Guides.Size());
  for (const VyrQelTopWire* guide : VyrTyped<const VyrQelTopWire>(_Guides))
  {
    // The count and the edge numbers form the block that BuildWireFromTags reads, so GetNbEdge()
    // must agree with the number of entries in GetEdges().
    block.Append(guide->GetNbEdge());
    for (VyrQelTopologicalObject* edge : guide->GetEdges())
      block.Append(static_cast<int>(edge->GetTag()));
  }
  // The list is one-based, so the copy runs from 1 up to and including Size().
  for (int i = 1; i <= block.Size(); ++i)
    tags.Append(block[i]);
  return S_OK;
}

// Lets the analysis find the source and target by itself. The meshed domains and the relaxed
// setting are handed over before its Compute is called, and FinishCompute then turns the result
// into guides and lateral domains.
HRESULT VyrQelMsbSweepVol::Compute(VyrQelHashPTab* endVertices)
{
  if (!_Analysis)
    return E_UNEXPECTED;
  _Meshable = 0;
  VyrQelListOfTopologicalObject meshed(1);
  VYR_TRY(GetMeshedDomains(meshed));
  VYR_TRY(_Analysis->SetMeshedDomains(meshed));
  _Analysis->SetRelaxed(_Preferred);
  VYR_TRY(_Analysis->Compute());
  VYR_TRY(FinishCompute(endVertices));
  // The revolution data are left out in fast calculation; they come after FinishCompute, when the
  // sweep is already marked as meshable.
  if (!_FastCalculation)
    ComputeRevolutionData();
  return S_OK;
}

HRESULT VyrQelMsbSweepVol::Compute()
{
  return Compute(nullptr);
}

// Takes both ends from the caller and otherwise ends like Compute. The swapped output is filled by
// the analysis, so it should be read only after success.
HRESULT VyrQelMsbSweepVol::ComputeWithSourceTarget(const VyrQelListOfTopologicalObject& sources,
                                                   const VyrQelListOfTopologicalObject& targets,
                                                   VyrQelHashPTab* endVertices, unsigned char& swapped)
{
  _Meshable = 0;
  if (!_Analysis)
    return E_UNEXPECTED;
  VYR_TRY(_Analysis->ComputeWithSourceTarget(sources, targets, swapped));
  VYR_TRY(FinishCompute(endVertices));
  if (!_FastCalculation)
    ComputeRevolutionData();
  return S_OK;
}

// Takes only the source from the caller and leaves the target to the analysis; the closing steps
// are the same as in the other computations.
HRESULT VyrQelMsbSweepVol::ComputeWithSource(const VyrQelListOfTopologicalObject& sources,
                                             VyrQelHashPTab* endVertices, unsigned char& swapped)
{
  _Meshable = 0;
  if (!_Analysis)
    return E_UNEXPECTED;
  VYR_TRY(_Analysis->ComputeWithSource(sources, swapped));
  VYR_TRY(FinishCompute(endVertices));
  if (!_FastCalculation)
    ComputeRevolutionData();
  return S_OK;
}

// Computes this sweep from another one that is joined to it through a side. All sides of the other
// sweep except that one are handed over separately.
HRESULT VyrQelMsbSweepVol::ComputeFromSweepVol(VyrQelMsbSweepVol* other, VyrQelMsbSideDomain* side,
                                               VyrQelHashPTab* endVertices)
{
  _Meshable = 0;
  if (!other || !side)
    return E_INVALIDARG;
  if (!_Analysis)
    return E_UNEXPECTED;
  VyrQelArrayOfPtr otherSides;
  // If the other sweep has no analysis, the list of its remaining sides simply stays empty and the
  // computation still goes ahead.
  if (VyrQelMsbSweepVolAnalysis* analysis = other->GetAnalysis())
    for (int k = 0; k < analysis->GetNumberOfSides(); ++k)
      if (VyrQelMsbSideDomain* candidate = analysis->GetSideDomain(k); candidate != side)
        otherSides.Append(candidate);
  VYR_TRY(_Analysis->ComputeFromSweepVol(other, side, otherSides, 1));
  VYR_TRY(FinishCompute(endVertices));
  if (!_FastCalculation)
    ComputeRevolutionData();
  return S_OK;
}

// Common end of the compute methods: marks the sides, builds guides and laterals, then records
// shared targets. Any failure returns before _Meshable becomes 1.
HRESULT VyrQelMsbSweepVol::FinishCompute(VyrQelHashPTab* endVertices)
{
  if (!_Analysis)
    return E_UNEXPECTED;
  if (!_Analysis->GetSourceFaces() || !_Analysis->GetTargetFaces())
    return VYR_FAIL("a sweep is finished without source or target faces");
  VYR_TRY(MarkSideWork());
  VYR_TRY(BuildGuidesAndLaterals(endVertices));
  VYR_TRY(RecordSharedTargetDomains());
  _Meshable = 1;
  // The geometric cells are recorded for a later binding again; without them that binding fails.
  SetVyrEntFromTopEnt();
  return S_OK;
}

// Marks edges and vertices by the part of the sweep they belong to. The first mark wins, so the
// order source, target, lateral sets the priority. _Analysis must exist, as FinishCompute checks
// before calling.
HRESULT VyrQelMsbSweepVol::MarkSideWork()
{
  // Marks left by earlier work must go first, since markIfFree passes over anything that is not
  // zero.
  VYR_TRY(ResetWorkMarks());
  VyrQelMsbSideDomain* source = GetSourceSide();
  VyrQelMsbSideDomain* target = GetTargetSide();
  auto markIfFree = [](VyrQelTopologicalObject* object, VyrQelMsbWorkMark mark) {
    if (object && object->GetWorkAsInt() == 0)
      object->SetWorkAsInt(static_cast<std::int64_t>(mark));
  };
  auto markEdge = [&](VyrQelTopEdge* edge, VyrQelMsbWorkMark mark) {
    if (!edge)
      return;
    // Edge and ends are marked independently: an edge running from source to target gets
    // LateralBoundary while its ends, if already marked, keep Source and Target.
    markIfFree(edge, mark);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    markIfFree(start, mark);
    markIfFree(end, mark);
  };
  auto markEnd = [&](VyrQelMsbSideDomain* side, VyrQelMsbWorkMark mark) {
    const VyrQelListOfTopologicalObject* edges = side ? side->GetExteriorEdges() : nullptr;
    // Only the exterior edges of an end are marked; edges between two faces of the same end are
    // not touched here.
    if (edges)
      for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(*edges))
        markEdge(edge, mark);
  };
  markEnd(source, VyrQelMsbWorkMark::Source);
  markEnd(target, VyrQelMsbWorkMark::Target);
  for (int k = 0; k < _Analysis->GetNumberOfSides(); ++k)
  {
    VyrQelMsbSideDomain* side = _Analysis->GetSideDomain(k);
    // The two ends are among the sides of the analysis and must be left out, or their domains
    // would be marked as lateral.
    if (!side || side == source || side == target || !side->GetDomains())
      continue;
    for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(*side->GetDomains()))
    {
      if (!domain)
        continue;
      for (VyrQelTopEdgeUse* use : VyrQelMsbWalks::ActiveContourUses(domain))
        markEdge(use->GetEdge(), VyrQelMsbWorkMark::LateralBoundary);
      // The domain is marked without the free test, so this replaces whatever mark it had.
      domain->SetWorkAsInt(static_cast<std::int64_t>(VyrQelMsbWorkMark::LateralBoundary));
    }
  }
  return S_OK;
}
