/*
 * Reads a sweep technique at construction into two sets of data: a record for each unshared source
 * domain that passes the mapped-grid tests, and, for each active contour of the one target domain,
 * the partitions that link it to the other end of the sweep. CollectSourceDomains runs first;
 * CollectPartitions then fills one loop at a time, from a guide or else along the chain of lateral
 * domains. A failure in either ends the constructor before _Valid is set, so validity must be
 * tested before use. Later queries read this stored state, except HasSharpSourceCorner, which
 * walks the source contours itself.
 */
#include "VyrQelPHMIntproSweepVol.h"

#include <vector>

#include "VyrIQelStPartition.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbMappedDomain.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbSweepVol.h"
#include "VyrQelPHMIntproSourceDomain.h"
#include "VyrQelPHMIntproSweepLoop.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrTyped.h"

namespace
{
// Same value as kCornerMin in the domain tests, but a separate constant: changing one does not
// move the other.
constexpr double kSharpCorner = 20.0;  // degrees

// Loop positions index this filtered list, not the domain's own contours: if contour 0 is
// inactive, position 0 is contour 1. A null domain gives an empty list.
std::vector<VyrQelTopDomainContour*> ActiveContours(VyrQelTopDomain* domain)
{
  std::vector<VyrQelTopDomainContour*> contours;
  for (int c = 0; domain && c < domain->GetNumberOfContour(); ++c)
  {
    VyrQelTopDomainContour* contour = domain->GetDomainContour(c);
    if (contour && contour->IsActive())
      contours.push_back(contour);
  }
  return contours;
}

std::vector<VyrQelTopDomain*> SideDomains(const VyrQelMsbSideDomain* side)
{
  std::vector<VyrQelTopDomain*> domains;
  const VyrQelListOfTopologicalObject* list = side ? side->GetDomains() : nullptr;
  for (int i = 0; list && i < list->Size(); ++i)
    if (auto* domain = static_cast<VyrQelTopDomain*>(list->GetAt(i)))
      domains.push_back(domain);
  return domains;
}

bool ContourHasEdge(VyrQelTopDomainContour* contour, const VyrQelTopEdge* edge)
{
  return edge && contour->IsEdgeIn(edge, 0) >= 0;
}

// The loop does not run for a null vertex; otherwise an edge with no vertices would match it,
// since start and end are null by default.
bool ContourHasVertex(VyrQelTopDomainContour* contour, const VyrQelTopVertex* vertex)
{
  for (int i = 0; vertex && i < contour->GetNumberOfComponents(); ++i)
  {
    VyrQelTopEdge* edge = contour->GetEdgeAt(i);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    if (edge)
      edge->GetCurrentVertices(start, end);
    if (start == vertex || end == vertex)
      return true;
  }
  return false;
}

// True when the wires hold a common edge.
bool ShareEdge(const VyrQelTopWire* a, const VyrQelTopWire* b)
{
  for (int e = 0; e < a->GetNbEdge(); ++e)
    if (b->IsIn(a->GetEdge(e, nullptr)) >= 0)
      return true;
  return false;
}

// Stops at the first edge without a partition. Partitions added before that stay in the list, so a
// caller has to discard the list on failure.
HRESULT AddWireEdges(const VyrQelTopWire* wire, VyrQelStListOfPartitions& partitions)
{
  if (!wire)
    return E_UNEXPECTED;
  for (int e = 0; e < wire->GetNbEdge(); ++e)
  {
    VyrQelTopEdge* edge = wire->GetEdge(e, nullptr);
    VyrIQelStPartition* partition = edge ? edge->GetStudioPartition() : nullptr;
    if (!partition)
      return E_UNEXPECTED;
    VYR_TRY(partitions.Add(partition));
  }
  return S_OK;
}
}  // namespace

VyrQelPHMIntproSweepVol::VyrQelPHMIntproSweepVol(VyrQelMsbSweepVol* technique, double size, bool relaxedSources)
    : _RelaxedSources(relaxedSources ? 1 : 0), _Size(size), _Technique(technique)
{
  if (!technique || FAILED(CollectSourceDomains()))
    return;
  const std::vector<VyrQelTopDomain*> targets = SideDomains(technique->GetTargetSide());
  if (targets.size() != 1)
    return;
  // Counted with the same filter that CollectPartitions uses, so each position l below finds its
  // contour.
  _LoopCount = static_cast<int>(ActiveContours(targets[0]).size());
  if (_LoopCount < 1)
    return;
  bool allSingle = true;
  for (int l = 0; l < _LoopCount; ++l)
  {
    auto loop = std::make_unique<VyrQelPHMIntproSweepLoop>(technique, l);
    if (FAILED(CollectPartitions(*loop)))
      return;
    // One loop with two or more partitions is enough to clear the flag, which GetReferenceLoop
    // uses to skip its search.
    if (loop->GetPartitions().GetNumberOf() >= 2)
      allSingle = false;
    _Loops.push_back(std::move(loop));
  }
  _AllLoopsSingle = allSingle ? 1 : 0;
  _Valid = 1;
}

VyrQelPHMIntproSweepVol::~VyrQelPHMIntproSweepVol()
{
  // _SourceRecords holds plain pointers released from their unique_ptr in CollectSourceDomains, so
  // they are deleted here, also after a constructor that stopped early.
  for (VyrQelPHMIntproSourceDomain* record : VyrTyped<VyrQelPHMIntproSourceDomain>(_SourceRecords))
    delete record;
}

// Uses _Technique without a null test; the constructor has made that test before calling. The
// result goes straight into the loop's own partition list.
HRESULT VyrQelPHMIntproSweepVol::CollectPartitions(VyrQelPHMIntproSweepLoop& loop)
{
  const std::vector<VyrQelTopDomain*> targets = SideDomains(_Technique->GetTargetSide());
  if (targets.size() != 1)
    return E_UNEXPECTED;
  const std::vector<VyrQelTopDomainContour*> contours = ActiveContours(targets[0]);
  if (loop.GetPosition() < 0 || loop.GetPosition() >= static_cast<int>(contours.size()))
    return E_UNEXPECTED;
  VyrQelTopDomainContour* contour = contours[loop.GetPosition()];
  VyrQelStListOfPartitions& partitions = loop.GetPartitions();

  // A guide from this loop to the other end: a single-edge one when there is one.
  const VyrQelTopWire* chosen = nullptr;
  const VyrQelTopWire* remembered = nullptr;
  for (const VyrQelTopWire* guide : VyrTyped<const VyrQelTopWire>(_Technique->GetGuides()))
  {
    if (!guide)
      continue;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    guide->GetCurrentVertices(start, end);
    // A guide may run either way, so touching the contour with one end is enough.
    if (!start || !end || !(ContourHasVertex(contour, start) || ContourHasVertex(contour, end)))
      continue;
    if (guide->GetNbEdge() == 1)
    {
      chosen = guide;
      break;
    }
    // Only the first guide of several edges is kept. With guides of 3, 2 and 1 edges touching the
    // loop, the last is chosen; without it, the one of 3.
    if (!remembered)
      remembered = guide;
  }
  if (!chosen)
    chosen = remembered;
  if (chosen)
    return AddWireEdges(chosen, partitions);

  // The lateral chain: from the lateral domain touching the loop, across each domain to its
  // opposite side and on to the next domain there. Each domain is crossed at most once: a chain that
  // closes on itself is a broken sweep and fails instead of walking forever.
  const VyrQelArrayOfPtr& laterals = _Technique->GetLateralDomains();
  VyrQelMsbMappedDomain* current = nullptr;
  int entry = -1;
  for (VyrQelMsbMappedDomain* lateral : VyrTyped<VyrQelMsbMappedDomain>(laterals))
  {
    for (int s = 0; lateral && s < lateral->GetNumberOfSideWires(); ++s)
    {
      VyrQelTopWire* side = lateral->GetSideWire(s);
      // Only the first edge of a side is compared with the contour. The side index becomes the
      // entry, from which the wires to collect and the exit are worked out.
      if (side && side->GetNbEdge() > 0 && ContourHasEdge(contour, side->GetEdge(0, nullptr)))
      {
        current = lateral;
        entry = s;
        break;
      }
    }
    if (current)
      break;
  }
  std::vector<const VyrQelMsbMappedDomain*> crossed;
  while (current)
  {
    for (const VyrQelMsbMappedDomain* done : crossed)
      if (done == current)
        return VYR_FAIL("the lateral chain of a sweep loop comes back to a domain it crossed");
    crossed.push_back(current);
    const int sides = current->GetNumberOfSideWires();
    int exit = -1;
    switch (sides)
    {
      // Two side wires leave no wire running from one to the other, so the face itself gives the
      // partition, and the exit is the other wire.
      case 2:
      {
        VyrQelTopDomain* face = current->GetFirstFace();
        VyrIQelStPartition* partition = face ? face->GetStudioPartition() : nullptr;
        if (!partition)
          return E_UNEXPECTED;
        VYR_TRY(partitions.Add(partition));
        exit = (entry + 1) % 2;
        break;
      }
      // Sides 0 and 2 face each other and side 1 joins them, so side 1 gives the partitions and
      // cannot be the entry.
      case 3:
        if (entry == 1)
          return E_UNEXPECTED;
        VYR_TRY(AddWireEdges(current->GetSideWire(1), partitions));
        exit = entry == 0 ? 2 : 0;
        break;
      // The side after the entry runs across the domain and the one after that is opposite. Entry
      // 3 collects side 0 and leaves by side 1.
      case 4:
        VYR_TRY(AddWireEdges(current->GetSideWire((entry + 1) % 4), partitions));
        exit = (entry + 2) % 4;
        break;
      default:
        return E_UNEXPECTED;
    }
    const VyrQelTopWire* exitWire = current->GetSideWire(exit);
    if (!exitWire)
      return E_UNEXPECTED;
    VyrQelMsbMappedDomain* next = nullptr;
    for (VyrQelMsbMappedDomain* lateral : VyrTyped<VyrQelMsbMappedDomain>(laterals))
    {
      if (!lateral || lateral == current)
        continue;
      for (int s = 0; s < lateral->GetNumberOfSideWires(); ++s)
      {
        VyrQelTopWire* side = lateral->GetSideWire(s);
        // Neighbouring domains may hold separate wires for the same border, or split it
        // differently, so one common edge is enough for a match.
        if (side && (side == exitWire || side->IsEqual(exitWire, 0) || ShareEdge(side, exitWire)))
        {
          next = lateral;
          entry = s;
          break;
        }
      }
      if (next)
        break;
    }
    // With no neighbour at the exit the chain has reached its far end; current becomes null and
    // the walk ends with success.
    current = next;
  }
  return S_OK;
}

HRESULT VyrQelPHMIntproSweepVol::CollectSourceDomains()
{
  for (VyrQelTopDomain* domain : SideDomains(_Technique->GetSourceSide()))
  {
    if (domain->IsShared())
      continue;
    const int loops = static_cast<int>(ActiveContours(domain).size());
    // A domain with no active contour is an error, while shared domains, those with three or more
    // loops and those failing the shape tests merely get no record.
    if (loops == 0)
      return E_UNEXPECTED;
    if (loops >= 3)
      continue;
    MappableSides sides;
    const bool mappable =
        loops == 1 ? IsMappableSingleLoopDomain(domain, sides) : IsMappableRingDomain(domain, sides);
    if (!mappable)
      continue;
    // The sides are laid end to end, in the order in which the record's constructor cuts them up
    // again by edgeCounts.
    VyrQelTopEdgeUse* uses[4 * kMaxSideEdges] = {};
    int next = 0;
    for (int s = 0; s < sides.sideCount; ++s)
      for (int e = 0; e < sides.edgeCounts[s]; ++e)
        uses[next++] = sides.edgeUses[s][e];
    VyrQelListOfTopologicalObject corners;
    // A ring fills no corners, and a domain reduced to three sides has a null fourth corner, so
    // only a true four-sided domain passes them on.
    if (loops == 1 && sides.sideCount == 4)
      for (VyrQelTopVertex* corner : sides.corners)
        corners.Append(corner);
    auto record = std::make_unique<VyrQelPHMIntproSourceDomain>(domain, sides.sideCount, sides.edgeCounts, uses,
                                                                 loops == 1 ? &corners : nullptr);
    if (!record->IsValid())
      return E_UNEXPECTED;
    // Ownership moves to _SourceRecords here, and the destructor frees the record.
    _SourceRecords.Append(record.release());
    if (loops == 2)
      ++_RingRecords;
  }
  return S_OK;
}

VyrIQelStPartition* VyrQelPHMIntproSweepVol::GetSourceDomainPartition(int record) const
{
  if (record < 0 || record >= _SourceRecords.Size())
  {
    VyrQelTraceServices::QelLogError(__FILE__, __LINE__, "Invalid argument", E_INVALIDARG);
    return nullptr;
  }
  auto* source = static_cast<VyrQelPHMIntproSourceDomain*>(_SourceRecords[record + 1]);
  return source && source->GetDomain() ? source->GetDomain()->GetStudioPartition() : nullptr;
}

// Tests the contours of all source domains, including those without a record. The angle must be
// strictly below the limit: 19.9 degrees is sharp, 20 is not.
HRESULT VyrQelPHMIntproSweepVol::HasSharpSourceCorner(bool& sharp) const
{
  sharp = false;
  if (!_Technique)
    return E_UNEXPECTED;
  for (VyrQelTopDomain* domain : SideDomains(_Technique->GetSourceSide()))
    for (VyrQelTopDomainContour* contour : ActiveContours(domain))
    {
      const int n = contour->GetNumberOfComponents();
      if (n < 2)
        return S_OK;
      VyrQelTopEdgeUse* first = contour->GetComponentAt(0);
      VyrQelTopEdgeUse* use = first;
      for (int i = 0; i < n; ++i)
      {
        VyrQelTopEdgeUse* next = use ? use->GetNextInContour() : nullptr;
        // The next links and the component order must agree; a mismatch means the angles would be
        // taken between the wrong uses.
        if (!next || next != contour->GetComponentAt((i + 1) % n))
          return E_UNEXPECTED;
        if (use->GetOriented3DAngle(next, 1, 0.0, 0) < kSharpCorner)
        {
          sharp = true;
          return S_OK;
        }
        use = next;
        if (use == first)
          break;
      }
    }
  return S_OK;
}

// Picks the first loop with exactly one partition: counts of 3, 1 and 1 give loop 1. Falls back to
// loop 0 when no loop has exactly one, or when there is nothing to choose between.
int VyrQelPHMIntproSweepVol::GetReferenceLoop() const
{
  if (_LoopCount <= 1 || _AllLoopsSingle)
    return 0;
  for (int l = 0; l < static_cast<int>(_Loops.size()); ++l)
    if (_Loops[l]->GetPartitions().GetNumberOf() == 1)
      return l;
  return 0;
}

// Index and loop position agree, because the constructor appends the loops in position order. The
// object keeps ownership.
VyrQelPHMIntproSweepLoop* VyrQelPHMIntproSweepVol::GetLoop(int loop) const
{
  if (loop < 0 || loop >= static_cast<int>(_Loops.size()))
    return nullptr;
  return _Loops[loop].get();
}
