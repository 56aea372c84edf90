// The state of an interface from the techniques on its two sides, and the relaxations at the end of
// a computation that break cycles of sweep dependencies and accept conflicts whose source chains agree.
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMsbEngineHelpers.h"
#include "VyrQelMsbMappedDomain.h"
#include "VyrQelMsbMeshabilityEngine.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelMsbRegionMeshability.h"
#include "VyrQelMsbServices.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbStructuredSide.h"
#include "VyrQelMsbStructuredVol.h"
#include "VyrQelMsbSweepVol.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopRegion.h"
#include "VyrTyped.h"

using namespace VyrQelMsbEngineHelpers;

namespace
{

using State = VyrQelMsbInterfaceState;

// Equal sizes plus a one-way containment test stand in for set equality, so order does not matter
// but the entries of the first list should be distinct. Two empty lists count as the same, which
// makes two block techniques without corners on a domain Independent in Compute.
bool SameEntries(const VyrQelListOfTopologicalObject& first, const VyrQelListOfTopologicalObject& second)
{
  if (first.Size() != second.Size())
    return false;
  for (void* entry : first)
    if (!second.Contains(entry))
      return false;
  return true;
}

// An empty first list passes whatever the second holds. The callers rely on this one-way test:
// extra entries in `within` are accepted, missing ones are not.
bool AllIn(const VyrQelListOfTopologicalObject& entries, const VyrQelListOfTopologicalObject& within)
{
  for (void* entry : entries)
    if (!within.Contains(entry))
      return false;
  return true;
}

// The corner vertices of the structured domain of a block technique that holds the domain.
void StructuredCorners(VyrQelMsbStructuredVol* block, VyrQelTopDomain* domain,
                       VyrQelListOfTopologicalObject& out)
{
  block->GetFaceDomainCorners(domain, &out);
}

// The topological domains of the block's structured side that holds the domain.
void StructuredSideDomains(VyrQelMsbStructuredVol* block, VyrQelTopDomain* domain,
                           VyrQelListOfTopologicalObject& out)
{
  const int count = block->GetNumberOfSides();
  for (int i = 0; i < count; ++i)
  {
    const VyrQelMsbStructuredSide* side = block->GetSide(i);
    if (!side)
      continue;
    // Declared inside the loop so that each side is tested against its own faces, not those
    // gathered from earlier sides.
    VyrQelListOfTopologicalObject faces;
    side->GetFaces(faces);
    if (faces.Contains(domain))
    {
      // The first side that holds the domain wins. When none does, `out` stays as it came in,
      // which SweepStructured sees as a size of zero.
      out.Append(faces);
      return;
    }
  }
}

}  // namespace

namespace
{

// The steps of VyrQelMsbMeshabilityEngine::ComputeInterfaceState over one domain between the
// technique of the start region and that of the end region.
class InterfaceStateRule
{
public:
  InterfaceStateRule(const VyrQelMapPtrToPtr& records, int recordCount, unsigned char respectTopology)
      : _Records(records),
        _RecordCount(recordCount),
        _RespectTopology(respectTopology)
  {}

  // Null input gives Undecided, and a domain that either technique calls incompatible is a
  // Conflict before any geometry is compared. A pair that is neither sweep nor block on one of its
  // sides also ends as Undecided.
  State Compute(VyrQelMsbMeshableVol* start, VyrQelMsbMeshableVol* end, VyrQelTopDomain* domain)
  {
    if (!start || !end || !domain)
      return State::Undecided;
    if (start->IsIncompatibleDomain(domain) || end->IsIncompatibleDomain(domain))
      return State::Conflict;
    // Has to run before the pair rules below, since they read the mesh flags it stores in the
    // members.
    ReadMeshStates(start, end, domain);
    VyrQelMsbSweepVol* startSweep = AsSweep(start);
    VyrQelMsbSweepVol* endSweep = AsSweep(end);
    VyrQelMsbStructuredVol* startBlock = AsStructured(start);
    VyrQelMsbStructuredVol* endBlock = AsStructured(end);
    if (startSweep && endSweep)
      return SweepSweep(startSweep, endSweep, domain);
    if (startSweep)
      return endBlock ? SweepStructured(startSweep, _HexStart, endBlock, _HexEnd, domain) : State::Undecided;
    if (startBlock && endSweep)
    {
      // SweepStructured expects the sweep first, so the techniques and their hex flags are passed
      // in swapped order. Its answer is then seen from the sweep's side: StartDependent means that
      // the sweep depends, and as the sweep is at the end here, it is turned into EndDependent.
      // The other states are symmetric and pass unchanged.
      const State state = SweepStructured(endSweep, _HexEnd, startBlock, _HexStart, domain);
      return state == State::StartDependent ? State::EndDependent : state;
    }
    if (startBlock && endBlock)
    {
      VyrQelListOfTopologicalObject first;
      VyrQelListOfTopologicalObject second;
      StructuredCorners(startBlock, domain, first);
      StructuredCorners(endBlock, domain, second);
      return SameEntries(first, second) ? State::Independent : State::Conflict;
    }
    return State::Undecided;
  }

  // Whether the target of the sweep meets the other technique badly on the domain.
  bool TargetMismatch(VyrQelMsbSweepVol* sweep, VyrQelMsbMeshableVol* other, VyrQelTopDomain* domain)
  {
    VyrQelListOfTopologicalObject offered;
    VyrQelListOfTopologicalObject guides;
    bool walked = true;
    // A false return means that the rule already knows of a mismatch, so the lists are not looked
    // at. `walked` is ignored here: after a failed walk the guides are empty, and the containment
    // test fails as soon as the other technique offers anything.
    if (!MismatchLists(sweep, other, domain, offered, guides, walked))
      return true;
    // With offered {a, b} and guides {a, b, c} there is no mismatch; with offered {a, b, c} and
    // guides {a, b} there is one, because c has no guide to meet it.
    return !AllIn(offered, guides);
  }

  // K, what the other technique offers on the domain, and G, the guide entities of the sweep's
  // source chain; false when the rule answers a mismatch without them. `walked` tells whether the
  // chain walks all succeeded.
  bool MismatchLists(VyrQelMsbSweepVol* sweep, VyrQelMsbMeshableVol* other, VyrQelTopDomain* domain,
                     VyrQelListOfTopologicalObject& offered, VyrQelListOfTopologicalObject& guides,
                     bool& walked)
  {
    walked = true;
    VyrQelMsbRegionMeshability* sweepRecord = RecordOf(sweep);
    VyrQelMsbRegionMeshability* otherRecord = RecordOf(other);
    // The lists only make sense for a sweep that has the domain in its target side and exactly one
    // source face, with both regions known to the record map. Anything else is answered as a
    // mismatch.
    VyrQelMsbSideDomain* source = sweep->GetSourceSide();
    if (!sweepRecord || !otherRecord || !source || !SideHolds(sweep->GetTargetSide(), domain) ||
        FaceCount(source) != 1)
      return false;
    if (VyrQelMsbStructuredVol* block = AsStructured(other))
      StructuredCorners(block, domain, offered);
    else if (VyrQelMsbSweepVol* otherSweep = AsSweep(other))
    {
      // A target lying on the other sweep's source is refused here without walking any chain.
      if (otherSweep->IsSourceFace(domain))
        return false;
      if (otherSweep->IsTargetFace(domain))
      {
        // Target against target compares the two chains, each carried through its own sweep's
        // guides. If the other sweep has several source faces, or a walk fails, both lists stay
        // empty; the caller can tell the failed walk from `walked`.
        if (FaceCount(otherSweep->GetSourceSide()) == 1)
        {
          VyrQelListOfTopologicalObject sweepChain;
          VyrQelListOfTopologicalObject otherChain;
          int counter = 0;
          walked = CollectSingleSourceChain(sweepRecord, sweep, counter, sweepChain);
          // Each walk gets its own step limit; without the reset the second one would start with
          // the steps of the first already used up.
          counter = 0;
          walked = walked && CollectSingleSourceChain(otherRecord, otherSweep, counter, otherChain);
          if (walked)
          {
            sweep->GetGuideWires(sweepChain, offered);
            otherSweep->GetGuideWires(otherChain, guides);
          }
        }
        return true;
      }
      otherSweep->GetLateralCorners(domain, offered, 0);
    }
    VyrQelListOfTopologicalObject chain;
    int counter = 0;
    walked = CollectSingleSourceChain(sweepRecord, sweep, counter, chain);
    if (walked)
      sweep->GetGuideWires(chain, guides);
    return true;
  }

  // What lies behind the single source face of the record's sweep, one neighbour after the other.
  bool CollectSingleSourceChain(VyrQelMsbRegionMeshability* record, VyrQelMsbSweepVol* sweep, int& counter,
                                VyrQelListOfTopologicalObject& out)
  {
    // Follows the first interface of the record that lies on the sweep's source side. If there is
    // none, for instance because no region lies behind the source, `behind` stays null and the
    // walk fails.
    VyrQelMsbInterface* behind = nullptr;
    for (VyrQelMsbInterface* interface : VyrTyped<VyrQelMsbInterface>(record->_Interfaces))
    {
      if (interface && SideHolds(sweep->GetSourceSide(), interface->_Domain))
      {
        behind = interface;
        break;
      }
    }
    VyrQelMsbRegionMeshability* other = behind ? behind->GetOtherRecord(record) : nullptr;
    // Stops the recursion when sweeps feed each other in a ring. With two records A and B, the
    // step from A to B makes the counter 1 and goes on; the step back to A makes it 2 and fails.
    if (!other || ++counter >= _RecordCount)
      return false;
    VyrQelTopDomain* domain = behind->_Domain;
    VyrQelMsbMeshableVol* active = other->GetActiveTechnique();
    if (VyrQelMsbStructuredVol* block = AsStructured(active))
    {
      StructuredCorners(block, domain, out);
      return true;
    }
    // The walk can only end on a block or on the lateral side of a sweep. Two sweeps that share
    // the face as their source have nothing further behind it, so that case fails.
    VyrQelMsbSweepVol* otherSweep = AsSweep(active);
    if (!otherSweep || otherSweep->IsSourceFace(domain))
      return false;
    if (otherSweep->IsTargetFace(domain))
    {
      // The neighbour's target is our source, so its own source has to be resolved first. If A is
      // fed by sweep B and B by block C, the corners of C come back as `inner`, B's guide wires
      // turn them into entries on the shared face, and A's caller applies A's guides in turn.
      VyrQelListOfTopologicalObject inner;
      if (!CollectSingleSourceChain(other, otherSweep, counter, inner))
        return false;
      otherSweep->GetGuideWires(inner, out);
      return true;
    }
    otherSweep->GetLateralCorners(domain, out, 0);
    return true;
  }

private:
  VyrQelMsbRegionMeshability* RecordOf(const VyrQelMsbMeshableVol* technique) const
  {
    // Records are keyed by region, not by technique; a negative lookup result means that the
    // region has no record.
    void* found = nullptr;
    if (!technique || _Records.Lookup(technique->GetRegion(), found) < 0)
      return nullptr;
    return static_cast<VyrQelMsbRegionMeshability*>(found);
  }

  void ReadMeshStates(const VyrQelMsbMeshableVol* start, const VyrQelMsbMeshableVol* end,
                      VyrQelTopDomain* domain)
  {
    VyrQelTopRegion* startRegion = start->GetRegion();
    VyrQelTopRegion* endRegion = end->GetRegion();
    // The hex flags mean meshed, but not with tetrahedra and pyramids. One such flag alone can
    // turn a dependence into a conflict in the rules below.
    const bool startMeshed = startRegion && VyrQelMsbServices::IsMeshed(startRegion);
    const bool endMeshed = endRegion && VyrQelMsbServices::IsMeshed(endRegion);
    _HexStart = startMeshed && !VyrQelMsbServices::IsTetPyrMeshed(startRegion);
    _HexEnd = endMeshed && !VyrQelMsbServices::IsTetPyrMeshed(endRegion);
    if (_HexStart && _HexEnd)
      _HexStart = _HexEnd = false;  // two hex-meshed regions are judged as if neither were meshed
    // Reads the local flags, not the members, so the reset above does not affect it: between two
    // hex-meshed regions the pattern of the domain is still checked. With neither region meshed it
    // is false without asking.
    _MapPattern = (startMeshed || endMeshed) && VyrQelMsbServices::IsMapMeshPattern2D(domain);
  }

  enum class Place { Source, Target, Lateral };

  // Source is tested before target, and whatever is neither counts as lateral; the domain is not
  // checked to belong to the sweep at all.
  static Place PlaceOf(const VyrQelMsbSweepVol* sweep, const VyrQelTopDomain* domain)
  {
    if (sweep->IsSourceFace(domain))
      return Place::Source;
    return sweep->IsTargetFace(domain) ? Place::Target : Place::Lateral;
  }

  // Where one sweep has the domain as its source and the other does not, the state names the sweep
  // that takes its source there: StartDependent for the first, EndDependent for the second. A hex
  // mesh in that sweep's region makes it a Conflict, unless the other side is lateral and the
  // domain carries a map pattern.
  State SweepSweep(VyrQelMsbSweepVol* first, VyrQelMsbSweepVol* second, VyrQelTopDomain* domain)
  {
    const Place a = PlaceOf(first, domain);
    const Place b = PlaceOf(second, domain);
    if (a == Place::Target)
    {
      if (b == Place::Source)
        return _HexEnd ? State::Conflict : State::EndDependent;
      // Two targets on one domain are refused here without comparing chains; only the relaxations
      // in FinalizeInterfaces can accept them later.
      if (b == Place::Target)
        return State::Conflict;
      if (!TargetMismatch(first, second, domain))
        return State::Independent;
      return _MapPattern && _HexStart ? State::EndDependent : State::Conflict;
    }
    if (a == Place::Source)
    {
      if (b == Place::Source)
        return State::Independent;
      if (b == Place::Target)
        return _HexStart ? State::Conflict : State::StartDependent;
      return !_HexStart || _MapPattern ? State::StartDependent : State::Conflict;
    }
    if (b == Place::Source)
      return !_HexEnd || _MapPattern ? State::EndDependent : State::Conflict;
    if (b == Place::Target)
      return TargetMismatch(second, first, domain) ? State::Conflict : State::Independent;
    return LateralCorners(first, second, domain);
  }

  // Compares the corners that the two lateral sides put on the domain. The topology setting
  // decides both how the corners are asked for and whether an unmatched corner may be tolerated.
  State LateralCorners(VyrQelMsbSweepVol* first, VyrQelMsbSweepVol* second, VyrQelTopDomain* domain)
  {
    const unsigned char anyDomain = _RespectTopology ? 0 : 1;
    VyrQelListOfTopologicalObject mine;
    VyrQelListOfTopologicalObject theirs;
    first->GetLateralCorners(domain, mine, anyDomain);
    second->GetLateralCorners(domain, theirs, anyDomain);
    if (mine.Size() != theirs.Size())
    {
      // No corners against exactly two is accepted, while 0 against 4 or 2 against 4 is a
      // Conflict.
      const bool emptyAgainstTwo =
          (mine.IsEmpty() && theirs.Size() == 2) || (theirs.IsEmpty() && mine.Size() == 2);
      return emptyAgainstTwo ? State::Independent : State::Conflict;
    }
    for (void* vertex : mine)
    {
      if (theirs.Contains(vertex))
        continue;
      if (_RespectTopology)
        return State::Conflict;
      const VyrQelMsbMappedDomain* own = first->GetLateralDomainOfFace(domain);
      if (!own)
        return State::Conflict;
      // A corner missing on the other side is tolerated only if a lateral domain spans several
      // faces. One face against one face, or against no lateral domain, is a Conflict; one against
      // three passes, and so does an own domain of two faces whatever the other has.
      if (own->GetFaces().Size() == 1)
      {
        const VyrQelMsbMappedDomain* other = second->GetLateralDomainOfFace(domain);
        if (!other || other->GetFaces().Size() <= 1)
          return State::Conflict;
      }
    }
    return State::Independent;
  }

  State SweepStructured(VyrQelMsbSweepVol* sweep, bool hexSweep, VyrQelMsbStructuredVol* block, bool hexBlock,
                        VyrQelTopDomain* domain)
  {
    // Here StartDependent stands for the sweep, whichever end of the interface it is on; Compute
    // translates it when the sweep is at the end.
    if (sweep->IsSourceFace(domain))
      return hexSweep ? State::Conflict : State::StartDependent;
    if (sweep->IsTargetFace(domain))
    {
      if (TargetMismatch(sweep, block, domain))
        return State::Conflict;
      // The guide check answers true when the guides turn too much or unevenly to carry the
      // source's pattern onto the block's face.
      return sweep->CheckGuideAngles() || hexBlock ? State::Conflict : State::Independent;
    }
    VyrQelListOfTopologicalObject lateral;
    VyrQelListOfTopologicalObject structured;
    sweep->GetLateralCorners(domain, lateral, _RespectTopology ? 0 : 1);
    StructuredCorners(block, domain, structured);
    // Unlike LateralCorners, this makes no exception for an empty list against two corners: the
    // counts have to be equal, and two empty lists agree.
    if (lateral.Size() != structured.Size())
      return State::Conflict;
    if (lateral.IsEmpty())
      return State::Independent;
    for (void* vertex : lateral)
    {
      if (structured.Contains(vertex))
        continue;
      if (_RespectTopology)
        return State::Conflict;
      const VyrQelMsbMappedDomain* own = sweep->GetLateralDomainOfFace(domain);
      if (!own)
        return State::Conflict;
      VyrQelListOfTopologicalObject sideDomains;
      StructuredSideDomains(block, domain, sideDomains);
      // When the sweep's lateral domain and the block's side cover exactly the same faces,
      // splitting cannot explain the missing corner. The side must then have exactly four corners,
      // with all lateral corners among them.
      if (own->IsConsistentlyShared() && own->GetFaces().Size() == sideDomains.Size() &&
          AllIn(own->GetFaces(), sideDomains))
      {
        VyrQelListOfTopologicalObject sideCorners;
        block->GetCornersOfSidesWithFace(domain, sideCorners);
        if (sideCorners.Size() != 4 || !AllIn(lateral, sideCorners))
          return State::Conflict;
      }
      // Checked even after the corner test above has passed: with a single face on both sides, an
      // unmatched corner is always a Conflict. With one face against three, or two against three,
      // the loop goes on to the next corner.
      if (own->GetFaces().Size() == 1 && sideDomains.Size() == 1)
        return State::Conflict;
    }
    return State::Independent;
  }

  const VyrQelMapPtrToPtr& _Records;
  int _RecordCount;
  unsigned char _RespectTopology;
  // Valid only for the domain last given to Compute. MismatchLists and the chain walks do not read
  // these flags, so ConflictRelaxation can use them without calling Compute first.
  bool _HexStart = false;
  bool _HexEnd = false;
  bool _MapPattern = false;
};

}  // namespace

VyrQelMsbInterfaceState
VyrQelMsbMeshabilityEngine::ComputeInterfaceState(VyrQelMsbMeshableVol* startTechnique,
                                                  VyrQelMsbMeshableVol* endTechnique, VyrQelTopDomain* domain)
{
  // A fresh rule for each call, so no mesh flag carries over from another domain. The map finds a
  // record by region, while the size of the engine's record array limits how far a chain walk may
  // go.
  InterfaceStateRule rule(_RecordMap, _Records.Size(), _RespectTopology);
  return rule.Compute(startTechnique, endTechnique, domain);
}

namespace
{

// The steps of VyrQelMsbMeshabilityEngine::FinalizeInterfaces that accept a conflict between two
// sweeps, or a sweep and another technique, when the chains behind their sources agree.
class ConflictRelaxation
{
public:
  ConflictRelaxation(const VyrQelMapPtrToPtr& records, int recordCount, unsigned char respectTopology)
      : _RecordCount(recordCount),
        _Rule(records, recordCount, respectTopology)
  {}

  // Looks only at conflicts between two active sweeps that meet at a single-face target, and
  // accepts them if both reach the same source domains. Any failed walk leaves the conflict as it
  // is.
  void RelaxTargetConflicts(const VyrQelArrayOfPtr& interfaces)
  {
    for (VyrQelMsbInterface* interface : VyrTyped<VyrQelMsbInterface>(interfaces))
    {
      if (interface->_State != State::Conflict || !interface->_StartRecord || !interface->_EndRecord)
        continue;
      VyrQelMsbSweepVol* first = AsSweep(interface->_StartRecord->GetActiveTechnique());
      VyrQelMsbSweepVol* second = AsSweep(interface->_EndRecord->GetActiveTechnique());
      VyrQelTopDomain* domain = interface->_Domain;
      if (!first || !second || !domain || !TargetsMeet(first, second, domain))
        continue;
      VyrQelHashPTab visited(_RecordCount + 1);
      // Shared by both walks, so together they may enter no more neighbours than there are
      // records.
      int counter = 0;
      VyrQelListOfTopologicalObject firstChain;
      VyrQelListOfTopologicalObject secondChain;
      if (CollectSourceChain(interface->_StartRecord, visited, counter, firstChain) &&
          CollectSourceChain(interface->_EndRecord, visited, counter, secondChain) &&
          SameEntries(firstChain, secondChain))
        Fix(interface, State::Independent);
    }
  }

  void RelaxSingleSourceConflicts(const VyrQelArrayOfPtr& interfaces)
  {
    for (VyrQelMsbInterface* interface : VyrTyped<VyrQelMsbInterface>(interfaces))
    {
      if (interface->_State != State::Conflict || !interface->_StartRecord || !interface->_EndRecord)
        continue;
      VyrQelMsbMeshableVol* start = interface->_StartRecord->GetActiveTechnique();
      VyrQelMsbMeshableVol* end = interface->_EndRecord->GetActiveTechnique();
      VyrQelTopDomain* domain = interface->_Domain;
      if (!start || !end || !domain)
        continue;
      // The interface has no preferred direction, so each technique is tried as the sweep whose
      // target is met. AsSweep may give null for either one; ChainsAgree answers false for it.
      if (ChainsAgree(AsSweep(start), end, domain) || ChainsAgree(AsSweep(end), start, domain))
        Fix(interface, State::Independent);
    }
  }

private:
  static bool SingleFace(const VyrQelMsbSideDomain* side) { return FaceCount(side) == 1; }

  // At least one sweep must have the domain as its only target face. The other may have it as its
  // only target face too or hold it as a lateral domain; a target of several faces on the other
  // side does not qualify.
  static bool TargetsMeet(VyrQelMsbSweepVol* first, VyrQelMsbSweepVol* second, VyrQelTopDomain* domain)
  {
    const bool firstSingle = SingleFace(first->GetTargetSide()) && first->IsTargetFace(domain);
    const bool secondSingle = SingleFace(second->GetTargetSide()) && second->IsTargetFace(domain);
    return (firstSingle && secondSingle) || (firstSingle && second->IsLateralDomain(domain)) ||
           (secondSingle && first->IsLateralDomain(domain));
  }

  bool ChainsAgree(VyrQelMsbSweepVol* sweep, VyrQelMsbMeshableVol* other, VyrQelTopDomain* domain)
  {
    if (!sweep || !SingleFace(sweep->GetSourceSide()) || !sweep->IsTargetFace(domain))
      return false;
    VyrQelListOfTopologicalObject offered;
    VyrQelListOfTopologicalObject guides;
    bool walked = true;
    // Stricter than TargetMismatch in that a failed chain walk is never taken as agreement, even
    // if nothing is offered. Only the lists are compared: the mesh flags and the guide angles have
    // no say here.
    return _Rule.MismatchLists(sweep, other, domain, offered, guides, walked) && walked &&
           AllIn(offered, guides);
  }

  // The source domains that the record's sweep takes through the sweeps behind its source, which
  // take their sources from further behind, and so on.
  bool CollectSourceChain(VyrQelMsbRegionMeshability* record, VyrQelHashPTab& visited, int& counter,
                          VyrQelListOfTopologicalObject& out)
  {
    VyrQelMsbSweepVol* sweep = AsSweep(record->GetActiveTechnique());
    if (!sweep)
      return false;
    // Local to this level, so a neighbour that touches the source side through several interfaces
    // is counted once here, although each of its interfaces is still examined.
    VyrQelHashPTab entered;
    int behind = 0;
    for (VyrQelMsbInterface* interface : VyrTyped<VyrQelMsbInterface>(record->_Interfaces))
    {
      if (!interface || !SideHolds(sweep->GetSourceSide(), interface->_Domain))
        continue;
      ++behind;
      VyrQelMsbRegionMeshability* other = interface->GetOtherRecord(record);
      if (!other || visited.Locate(other))
        return false;
      if (!entered.Locate(other))
      {
        entered.FindOrAdd(other);
        // Bounds the recursion when source dependencies form a ring, since every level that goes
        // deeper raises the shared counter.
        if (++counter > _RecordCount)
          return false;
      }
      VyrQelMsbSweepVol* otherSweep = AsSweep(other->GetActiveTechnique());
      bool passed = false;
      // The chain ends where a neighbour sweep has the domain as its source too; that domain is
      // what gets collected. A neighbour that has it as target passes the question on to its own
      // source, and a lateral face or a technique other than a sweep fails the whole walk. `out`
      // may then hold a partial list, so it is only usable after a true return.
      if (otherSweep && otherSweep->IsSourceFace(interface->_Domain))
      {
        out.Append(interface->_Domain);
        passed = true;
      }
      else if (otherSweep && otherSweep->IsTargetFace(interface->_Domain))
        passed = CollectSourceChain(other, visited, counter, out);
      if (!passed)
      {
        visited.FindOrAdd(other);
        return false;
      }
    }
    // Every source face needs an interface behind it. With three source faces and two interfaces
    // found, the third has nothing behind it and the chain is incomplete.
    return behind == FaceCount(sweep->GetSourceSide());
  }

  static void Fix(VyrQelMsbInterface* interface, State state)
  {
    // State and fixed mark are set together, as for the broken cycles in FinalizeInterfaces.
    interface->_State = state;
    interface->_Fixed = 1;
  }

  int _RecordCount;
  InterfaceStateRule _Rule;
};

}  // namespace

HRESULT VyrQelMsbMeshabilityEngine::FinalizeInterfaces()
{
  for (VyrQelMsbRegionMeshability* entry : VyrTyped<VyrQelMsbRegionMeshability>(_Records))
  {
    unsigned char fromLateral = 0;
    // Cycles are broken one record at a time, and the state is written at once, so later records
    // are searched with the earlier breaks in place. Each record gives up at most one interface in
    // this pass.
    if (VyrQelMsbInterface* breaking = entry->FindSourceCycle(fromLateral))
    {
      breaking->_State = fromLateral ? State::IndependentNgbrMap : State::Independent;
      breaking->_Fixed = 1;
    }
  }
  ConflictRelaxation relaxation(_RecordMap, _Records.Size(), _RespectTopology);
  // Both passes act only on interfaces still in Conflict, so the second one sees just what the
  // first has left. The neighbour map domains are collected last, after all states here have been
  // settled, and that call supplies the result.
  relaxation.RelaxTargetConflicts(_Interfaces);
  relaxation.RelaxSingleSourceConflicts(_Interfaces);
  return CollectNeighbourMapDomains();
}
