/*
 * Balances the element counts of edges and two-loop faces so that the hex volumes sharing them can
 * be meshed together. The constructor classifies the volumes and fixes the working size; Balance
 * then drives the rest in order: variables are built, given starting values, tied together where
 * counts must match, settled locally by PreSolve and, where that is not enough, by an integer
 * program. The steps share _Variables, _MappedDomains and the _UseIntegerProgram flag, so a step
 * run too early would work on missing or stale values. The settled values become seeds at the end.
 */
#include "VyrQelPHMSeedBalancer.h"

#include "VyrQelPHMSeedBalancerTools.h"
#include "VyrTyped.h"

namespace
{
// Read when the library loads: setting one afterwards changes nothing in the process.
const VyrSwitch midpointWithoutProgram("VyrQelPHMMidpointWithoutIntpro");
// When on, Balance goes straight to the integer program instead of trying the local settlement
// first.
const VyrSwitch skipPreSolve("VyrQelSkipPreSolve");
// When on, the mapped domains of sweep sources are not collected, so their opposite sides are
// neither merged nor balanced unless another volume contributes the same domain.
const VyrSwitch skipSourceMapped("VyrQelSweepSourceSkipMapped");
}  // namespace

using namespace VyrQelPHMSeedBalancerTools;


// Sorts the volumes by technique; the sweep and midpoint counts later decide which steps of
// Balance run. An index without a technique, or with one of another type, is passed over and stays
// out of _HexCount.
VyrQelPHMSeedBalancer::VyrQelPHMSeedBalancer(double size, VyrQelArrayOfPtr& volumes,
                                             const VyrQelPHMSweepVolManager* sweeps, bool allHex)
    : _Size(size), _AllHex(allHex), _Sweeps(sweeps), _Variables(volumes), _Volumes(volumes)
{
  _Debug = DebugSwitch().IsOn();
  for (int i = 0; i < volumes.Size(); ++i)
  {
    VyrQelMsbMeshableVol* technique = TechniqueAt(volumes, i);
    if (!technique)
      continue;
    if (technique->IsSweep())
      ++_SweepCount;
    else if (technique->IsMapped())
      ++_MappedCount;
    else if (technique->IsMidpoint())
      ++_MidpointCount;
    else
      continue;
    ++_HexCount;
  }
  // In an all-hex run with at least one sweep, a variable stands for half the elements of its
  // partition, so the working size doubles. With size 4 the variables use 8: a free edge of length
  // 80 starts at 10.0 instead of 20.0, and counts read from existing meshes are halved to match.
  const bool halved = allHex && _SweepCount > 0;
  _Variables.SetHalved(halved);
  _Variables.SetVariableSize(halved ? 2.0 * size : size);
}

// The array holds bare pointers, so the entries that AddMappedDomain kept are released here.
VyrQelPHMSeedBalancer::~VyrQelPHMSeedBalancer()
{
  for (VyrQelIntproMappedDomain* domain : VyrTyped<VyrQelIntproMappedDomain>(_MappedDomains))
    delete domain;
}

// Asks the manager again at each call and keeps volume order. Volumes without a sweep are dropped,
// so a position in the result is not a volume index. Without a manager the result is empty and the
// callers' sweep loops do nothing.
std::vector<VyrQelPHMIntproSweepVol*> VyrQelPHMSeedBalancer::CollectSweeps() const
{
  std::vector<VyrQelPHMIntproSweepVol*> sweeps;
  if (!_Sweeps)
    return sweeps;
  for (int i = 0; i < _Volumes.Size(); ++i)
    if (VyrQelPHMIntproSweepVol* sweep = _Sweeps->GetSweepVol(i))
      sweeps.push_back(sweep);
  return sweeps;
}

// Merging has to follow the initialisation, because the merged variables are reconciled from their
// starting bounds, and it has to precede PreSolve, which skips pairs of single partitions on the
// assumption that they already share one variable.
HRESULT VyrQelPHMSeedBalancer::Balance()
{
  VYR_TRY(BuildVariables());
  if (_Debug)
    VYR_TRY(PrintVolumeStatistics());
  VYR_TRY(InitEdgeVariables());
  if (_Variables.GetNumberOfLateralVariables() > 0)
    VYR_TRY(InitLateralVariables());
  if (IsHalved())
    VYR_TRY(SetEvenParities());
  VYR_TRY(MergeSweepSingleLoops());
  if (_MappedDomains.Size() > 0)
    VYR_TRY(MergeMappedSingleSides());
  VYR_TRY(_Variables.ReconcileMerged());
  if (_SweepCount > 0)
    VYR_TRY(RelaxSweepEndLoops());

  // The heuristics run before PreSolve because they lock the midpoint edges they settle. PreSolve
  // then moves the other sides towards those totals and relaxes a lock only when nothing else can
  // give way.
  if (_MidpointCount > 0 && midpointWithoutProgram.IsOn())
  {
    const HRESULT heuristics = BalanceMidpointHeuristics();
    if (FAILED(heuristics))
    {
      // Seeds are written even on this failure, from whatever bounds were reached. The caller
      // still gets the failure of the heuristics, not the outcome of the writing.
      SetFinalSeeds();
      return heuristics;
    }
  }
  if (!skipPreSolve.IsOn())
    VYR_TRY(PreSolve());
  else
    _UseIntegerProgram = true;
  // Without the heuristics, midpoint volumes go to the integer program even if PreSolve balanced
  // everything, since PreSolve looks only at sweep loops and mapped domains.
  if (_MidpointCount > 0 && !midpointWithoutProgram.IsOn())
  {
    _UseIntegerProgram = true;
    VYR_TRY(RaiseMidpointLaterals());
  }
  if (_UseIntegerProgram)
  {
    _Equations = std::make_unique<VyrQelIntproEquationSystem>(this);
    if (!_Equations)
      return E_OUTOFMEMORY;
    // The program's failure leaves the PreSolve values in place; the mesher carries on with them.
    if (FAILED(_Equations->BuildAndSolve()))
      VyrQelTraceServices::_Print->TraPrint("\nIntpro Warning: Unable to balance seeds by Intpro.\n\n");
  }
  // The variables still hold halved counts here, so they must be restored before SetFinalSeeds
  // hands them out.
  if (IsHalved())
    VYR_TRY(RestoreAllHexSeeds());
  if (_Debug)
    VYR_TRY(PrintVariableStatistics());
  VYR_TRY(SetFinalSeeds());
  return SetMidpointOffsets();
}

// Mapped domains are collected before numbering because the two-sided ones among them take part in
// both the numbering and the linking of variables.
HRESULT VyrQelPHMSeedBalancer::BuildVariables()
{
  VYR_TRY(ResetSeeds());
  if (_MidpointCount > 0)
  {
    for (int i = 0; i < _Volumes.Size(); ++i)
    {
      VyrQelMsbMeshableVol* technique = TechniqueAt(_Volumes, i);
      if (!technique || !technique->IsMidpoint())
        continue;
      auto volume = std::make_unique<VyrQelPHMMidpointVolume>(static_cast<VyrQelMsbStructuredVol*>(technique));
      VYR_TRY(volume->Init());
      _MidpointVolumes.push_back(std::move(volume));
    }
    // The constructor counted the midpoint volumes over the same array, so a different number here
    // means that the techniques have changed since then.
    if (static_cast<int>(_MidpointVolumes.size()) != _MidpointCount)
      return E_UNEXPECTED;
  }
  VYR_TRY(CollectMappedDomains());
  VyrQelHashPTab twoSided;
  for (VyrQelIntproMappedDomain* entry : VyrTyped<VyrQelIntproMappedDomain>(_MappedDomains))
  {
    if (entry->IsFromMappedDomain() && entry->GetNumberOfSides() == 2)
      twoSided.FindOrAdd(entry);
  }
  VYR_TRY(_Variables.NumberVariables(twoSided));
  VYR_TRY(_Variables.CreateVariables());
  return _Variables.LinkVariables(twoSided);
}

// InitEdgeVariable takes an initial count above zero as proof that the edge was already handled in
// this run, so whatever an earlier balancing left on faces and edges has to be cleared first.
// Partitions shared by several volumes are simply reset more than once.
HRESULT VyrQelPHMSeedBalancer::ResetSeeds()
{
  for (int i = 0; i < _Volumes.Size(); ++i)
  {
    VyrQelMsbMeshableVol* technique = TechniqueAt(_Volumes, i);
    if (!technique)
      continue;
    for (VyrQelTopDomain* domain : RegionDomains(technique->GetRegion()))
    {
      VyrQelExtIStPartition2D* face = AsFace(domain->GetStudioPartition());
      if (!face)
        continue;
      face->ResetSeeds();
      for (VyrQelTopDomainContour* contour : ActiveContours(domain))
        for (VyrQelTopEdge* edge : ContourEdges(contour))
          if (VyrQelExtIStPartition1D* line = AsEdge(edge->GetStudioPartition()))
            line->ResetSeeds();
    }
    if (technique->IsMidpoint())
    {
      auto* structured = static_cast<VyrQelMsbStructuredVol*>(technique);
      for (int s = 0; s < structured->GetNumberOfSides(); ++s)
        if (VyrQelMsbStructuredSide* side = structured->GetSide(s))
          side->SetSeed(0, -1);
    }
  }
  return S_OK;
}

// Takes ownership of the entry: it is either appended or deleted on the spot, so the caller must
// not use it afterwards. The first entry for a domain wins, which makes the order of collection
// matter. Each call searches the whole list.
HRESULT VyrQelPHMSeedBalancer::AddMappedDomain(VyrQelIntproMappedDomain* entry)
{
  VyrQelTopDomain* domain = entry->GetDomain();
  for (VyrQelIntproMappedDomain* item : VyrTyped<VyrQelIntproMappedDomain>(_MappedDomains))
    if (item->GetDomain() == domain)
    {
      delete entry;
      return S_OK;
    }
  _MappedDomains.Append(entry);
  return S_OK;
}

// Works in two passes. The first counts the entries for one reservation and checks the structured
// volumes; the second creates the entries. Sweeps come before structured volumes, so a face that
// is lateral to a sweep and also lies on a mapped volume keeps the sweep's entry.
HRESULT VyrQelPHMSeedBalancer::CollectMappedDomains()
{
  const std::vector<VyrQelPHMIntproSweepVol*> sweeps = CollectSweeps();
  int reserve = 0;
  int sourceRecords = 0;
  int ringRecords = 0;
  for (VyrQelPHMIntproSweepVol* sweep : sweeps)
  {
    reserve += sweep->GetTechnique()->GetLateralDomains().Size() + sweep->GetSourceRecords().Size();
    sourceRecords += sweep->GetSourceRecords().Size();
    ringRecords += sweep->GetNumberOfRingRecords();
  }
  for (int i = 0; i < _Volumes.Size(); ++i)
  {
    VyrQelMsbMeshableVol* technique = TechniqueAt(_Volumes, i);
    if (!technique || !technique->IsStructured())
      continue;
    auto* structured = static_cast<VyrQelMsbStructuredVol*>(technique);
    // A mapped volume is a logical box and must have six sides; other structured volumes may have
    // a different number.
    if (technique->IsMapped() && structured->GetNumberOfSides() != 6)
      return E_UNEXPECTED;
    for (int s = 0; s < structured->GetNumberOfSides(); ++s)
    {
      VyrQelMsbStructuredSide* side = structured->GetSide(s);
      if (!side)
        return E_UNEXPECTED;
      for (VyrQelMsbStructuredDomain* domain : VyrTyped<VyrQelMsbStructuredDomain>(side->GetDomains()))
      {
        if (!domain || !domain->IsMapped())
          continue;
        if (domain->GetNumberOfSideWires() != 4 || !domain->GetFirstFace())
          return E_UNEXPECTED;
        ++reserve;
      }
    }
  }
  _MappedDomains.Reserve(reserve);
  int total = 0;
  for (VyrQelPHMIntproSweepVol* sweep : sweeps)
  {
    for (VyrQelMsbMappedDomain* item :
         VyrTyped<VyrQelMsbMappedDomain>(sweep->GetTechnique()->GetLateralDomains()))
    {
      ++total;
      VYR_TRY(AddMappedDomain(new VyrQelIntproMappedDomain(item)));
    }
    if (skipSourceMapped.IsOn())
      continue;
    for (VyrQelPHMIntproSourceDomain* item : VyrTyped<VyrQelPHMIntproSourceDomain>(sweep->GetSourceRecords()))
    {
      ++total;
      VYR_TRY(AddMappedDomain(new VyrQelIntproMappedDomain(item)));
    }
  }
  for (int i = 0; i < _Volumes.Size(); ++i)
  {
    VyrQelMsbMeshableVol* technique = TechniqueAt(_Volumes, i);
    if (!technique || !technique->IsStructured())
      continue;
    auto* structured = static_cast<VyrQelMsbStructuredVol*>(technique);
    for (int s = 0; s < structured->GetNumberOfSides(); ++s)
      for (VyrQelMsbStructuredDomain* domain :
           VyrTyped<VyrQelMsbStructuredDomain>(structured->GetSide(s)->GetDomains()))
      {
        if (!domain || !domain->IsMapped())
          continue;
        ++total;
        VYR_TRY(AddMappedDomain(new VyrQelIntproMappedDomain(static_cast<VyrQelMsbMappedDomain*>(domain))));
      }
  }
  if (_Debug)
  {
    VyrQelTraceServices::_Print->TraPrint("Total mapped domains including duplicates = %d\n", total);
    VyrQelTraceServices::_Print->TraPrint("Total unique mapped domains = %d\n", _MappedDomains.Size());
    VyrQelTraceServices::_Print->TraPrint("Total mapped domains on sweep Source = %d, including %d ring domains\n",
                                          sourceRecords, ringRecords);
  }
  VyrQelTraceServices::_MshRef->TraPrint("Total mapped domains on sweep Source = %d, including %d ring domains\n",
                                         sourceRecords, ringRecords);
  return S_OK;
}

HRESULT VyrQelPHMSeedBalancer::InitEdgeVariables()
{
  for (int i = 0; i < _Volumes.Size(); ++i)
  {
    VyrQelMsbMeshableVol* technique = TechniqueAt(_Volumes, i);
    if (!technique)
      continue;
    for (VyrQelTopDomain* domain : RegionDomains(technique->GetRegion()))
      for (VyrQelTopDomainContour* contour : ActiveContours(domain))
        for (VyrQelTopEdge* edge : ContourEdges(contour))
          VYR_TRY(InitEdgeVariable(edge));
  }
  return S_OK;
}

// Gives an edge its starting bound and its real-valued initial count, which AdjustSide later uses
// as the weight of the edge. The walk reaches a shared edge once per face and volume; from the
// second visit on, the positive initial count ends the call early.
HRESULT VyrQelPHMSeedBalancer::InitEdgeVariable(VyrQelTopEdge* edge)
{
  VyrIQelStPartition* partition = edge->GetStudioPartition();
  VyrQelExtIStPartition1D* line = AsEdge(partition);
  if (!line)
    return E_UNEXPECTED;
  VyrQelIntproVariable* variable = _Variables.GetOwnVariableOfPartition(partition);
  if (!variable)
    return E_UNEXPECTED;
  if (line->GetEdgeSeedsInitialNumElemsFloat() > 0.0)
    return S_OK;
  if (partition->GetMeshState() < VyrQelStMeshMeshed)
  {
    variable->SetBoundKind(Kind::Free);
    const double h = GetVariableSize();
    const double length = edge->GetLength(0);
    if (h <= 0.0 || length <= 0.0)
      return E_UNEXPECTED;
    line->SetEdgeSeedsInitialNumElemsFloat(length / h);
    variable->SetBoundValue(CountOf(length, h));
    return S_OK;
  }
  auto* first = static_cast<VyrQelStEdge*>(partition->GetFirst(VyrQelStTypeEdge));
  if (!first)
    return E_UNEXPECTED;
  short sons = 0;
  first->GetSons(sons);
  // An edge that is already meshed keeps its count. It is fully fixed when its first mesh edge has
  // sons, and only highly fixed otherwise.
  variable->SetBoundKind(sons > 0 ? Kind::FullyFixed : Kind::HighlyFixed);
  const int n = partition->GetNumberOf(VyrQelStTypeEdge);
  if (n < 1)
    return E_UNEXPECTED;
  if (IsHalved())
  {
    line->SetEdgeSeedsInitialNumElemsFloat(n * 0.5);
    // Rounding goes away from zero, so 7 existing elements give 3.5 as initial value and 4 as
    // bound, and a single element gives a bound of 1 rather than 0.
    variable->SetBoundValue(static_cast<int>(std::lround(n * 0.5)));
  }
  else
  {
    line->SetEdgeSeedsInitialNumElemsFloat(n);
    variable->SetBoundValue(n);
  }
  return S_OK;
}

HRESULT VyrQelPHMSeedBalancer::InitLateralVariables()
{
  // Variables are numbered from 1, edges first and laterals right after them. With 40 edges and 3
  // laterals this walks indices 41 to 43.
  const int first = _Variables.GetNumberOfEdgeVariables() + 1;
  const int last = first + _Variables.GetNumberOfLateralVariables();
  for (int index = first; index < last; ++index)
  {
    auto* variable = dynamic_cast<VyrQelIntproLateralVariable*>(_Variables.GetVariable(index));
    VyrIQelStPartition* partition = variable ? variable->GetPartition() : nullptr;
    VyrQelExtIStPartition2D* face = AsFace(partition);
    if (!face)
      return E_UNEXPECTED;
    if (partition->GetMeshState() < VyrQelStMeshMeshed)
    {
      variable->SetBoundKind(Kind::Free);
      double area = 0.0;
      VYR_TRY(face->ComputeSurface(area));
      double perimeter = 0.0;
      VYR_TRY(ComputeLateralPerimeter(partition, perimeter));
      const double h = GetVariableSize();
      if (h <= 0.0 || perimeter <= 0.0)
        return E_UNEXPECTED;
      // On a tube-like face the perimeter counts both end loops, so twice the area over the
      // perimeter is the mean height. With loops of length 30 and a height of 20, the area is 600,
      // the perimeter 60, and 1200 / 60 gives 20.
      const double height = 2.0 * area / perimeter;
      face->SetFaceSeedsInitialNumLayersFloat(height / h);
      variable->SetBoundValue(CountOf(height, h));
      continue;
    }
    // An existing mesh dictates the layers: the face must be readable as a mapped mesh between two
    // loops, and the count across becomes the bound.
    variable->SetBoundKind(Kind::FullyFixed);
    int along = 0;
    int across = 0;
    if (!VyrQelExtIStPartition2D::IsMappedMeshTwoLoops(partition, along, across) || along < 1 || across < 1)
      return E_UNEXPECTED;
    if (IsHalved())
    {
      face->SetFaceSeedsInitialNumLayersFloat(across * 0.5);
      variable->SetBoundValue(static_cast<int>(std::lround(across * 0.5)));
    }
    else
    {
      face->SetFaceSeedsInitialNumLayersFloat(across);
      variable->SetBoundValue(across);
    }
  }
  return S_OK;
}

HRESULT VyrQelPHMSeedBalancer::ComputeLateralPerimeter(VyrIQelStPartition* face, double& perimeter)
{
  perimeter = 0.0;
  if (!face)
    return E_UNEXPECTED;
  VyrQelStListOfPartitions fathers;
  VYR_TRY(face->GetFathers(fathers));
  for (VyrIQelStPartition* father : fathers)
  {
    if (!father || father->GetDimension() != 1)
      continue;
    double length = 0.0;
    VYR_TRY(VyrQelStServices::ComputeLength(father, length));
    perimeter += length;
  }
  return S_OK;
}

// Runs only for halved variables, before merging. It covers the mapped sides that are not a plain
// pair of single edges, the loops of sweeps with a compound loop, and the edges of sweep sources,
// sweep targets and midpoint volumes.
HRESULT VyrQelPHMSeedBalancer::SetEvenParities()
{
  auto evenWire = [this](VyrQelTopWire* wire) -> HRESULT
  {
    if (!wire)
      return E_UNEXPECTED;
    for (int e = 0; e < wire->GetNbEdge(); ++e)
    {
      VyrQelIntproVariable* variable = _Variables.GetVariableOfEdge(wire->GetEdge(e, nullptr));
      if (!variable)
        return E_UNEXPECTED;
      variable->SetParity(Parity::Even);
    }
    return S_OK;
  };
  auto evenDomain = [this](VyrQelTopDomain* domain) -> HRESULT
  {
    for (VyrQelTopDomainContour* contour : ActiveContours(domain))
      for (VyrQelTopEdge* edge : ContourEdges(contour))
      {
        VyrQelIntproVariable* variable = _Variables.GetVariableOfEdge(edge);
        if (!variable)
          return E_UNEXPECTED;
        variable->SetParity(Parity::Even);
      }
    return S_OK;
  };
  for (VyrQelIntproMappedDomain* entry : VyrTyped<VyrQelIntproMappedDomain>(_MappedDomains))
  {
    if (!entry->IsFromMappedDomain() || entry->GetNumberOfSides() != 4)
      continue;
    for (int pair = 0; pair < 2; ++pair)
    {
      VyrQelTopWire* a = entry->GetSide(pair);
      VyrQelTopWire* b = entry->GetSide(pair + 2);
      // Two single edges facing each other can match with an odd count as well, so they are left
      // alone. As soon as one side is compound, both sides are made even; a missing wire then
      // fails in evenWire.
      if (a && b && a->GetNbEdge() == 1 && b->GetNbEdge() == 1)
        continue;
      VYR_TRY(evenWire(a));
      VYR_TRY(evenWire(b));
    }
  }
  for (VyrQelPHMIntproSweepVol* sweep : CollectSweeps())
  {
    if (!sweep->AllLoopsSingle())
      for (int l = 0; l < sweep->GetNumberOfLoops(); ++l)
        for (VyrIQelStPartition* partition : sweep->GetLoop(l)->GetPartitions())
        {
          VyrQelIntproVariable* variable = _Variables.GetVariableOfPartition(partition);
          if (!variable)
            return E_UNEXPECTED;
          variable->SetParity(Parity::Even);
        }
    const std::vector<VyrQelTopDomain*> sources = FaceDomains(sweep->GetTechnique()->GetSourceSideFaces());
    const std::vector<VyrQelTopDomain*> targets = FaceDomains(sweep->GetTechnique()->GetTargetSideFaces());
    if (sources.empty() || targets.empty())
      return E_UNEXPECTED;
    for (VyrQelTopDomain* domain : sources)
      VYR_TRY(evenDomain(domain));
    for (VyrQelTopDomain* domain : targets)
      VYR_TRY(evenDomain(domain));
  }
  for (const auto& volume : _MidpointVolumes)
    for (VyrQelTopDomain* domain : RegionDomains(volume->GetTechnique()->GetRegion()))
      VYR_TRY(evenDomain(domain));
  return S_OK;
}

// Loops made of one partition must carry equal counts, so within a sweep they are merged into one
// variable. With loops of 1, 3 and 1 partitions the first becomes the host, the second is passed
// over and the third is merged; the compound loop is left to PreSolve.
HRESULT VyrQelPHMSeedBalancer::MergeSweepSingleLoops()
{
  for (VyrQelPHMIntproSweepVol* sweep : CollectSweeps())
  {
    int host = -1;
    for (int l = 0; l < sweep->GetNumberOfLoops(); ++l)
    {
      const VyrQelStListOfPartitions& partitions = sweep->GetLoop(l)->GetPartitions();
      if (partitions.GetNumberOf() < 1)
        return E_UNEXPECTED;
      if (partitions.GetNumberOf() != 1)
        continue;
      const int index = _Variables.GetIndexOfPartition(partitions[0]);
      if (host < 0)
      {
        host = index;
        continue;
      }
      int merged = 0;
      VYR_TRY(_Variables.Merge(host, index, merged, false));
      if (merged >= 1)  // no host back when both were already one
        host = merged;
    }
  }
  return S_OK;
}

// Merges opposite sides that are single edges, pairing them as PreSolveMappedDomains does: 0 with
// 1 for two sides, 0 with 2 for three, and 0 with 2 plus 1 with 3 for four. Both methods must keep
// the same pairing, because BalanceSides leaves single pairs to this one.
HRESULT VyrQelPHMSeedBalancer::MergeMappedSingleSides()
{
  auto mergePair = [this](VyrQelTopWire* a, VyrQelTopWire* b) -> HRESULT
  {
    if (!a || !b || a->GetNbEdge() != 1 || b->GetNbEdge() != 1)
      return S_OK;
    VyrQelTopEdge* first = a->GetEdge(0, nullptr);
    VyrQelTopEdge* second = b->GetEdge(0, nullptr);
    // The two sides can be one and the same edge, which already has a single variable.
    if (first == second)
      return S_OK;
    int host = 0;
    return _Variables.Merge(_Variables.GetIndexOfEdge(first), _Variables.GetIndexOfEdge(second), host, false);
  };
  for (VyrQelIntproMappedDomain* entry : VyrTyped<VyrQelIntproMappedDomain>(_MappedDomains))
  {
    switch (entry->GetNumberOfSides())
    {
      case 2:
        VYR_TRY(mergePair(entry->GetSide(0), entry->GetSide(1)));
        break;
      case 3:
      {
        VyrQelTopWire* a = entry->GetSide(0);
        VyrQelTopWire* b = entry->GetSide(2);
        if (!a || !b || !a->IsLoop() || !b->IsLoop())
          return E_UNEXPECTED;
        VYR_TRY(mergePair(a, b));
        break;
      }
      case 4:
        VYR_TRY(mergePair(entry->GetSide(0), entry->GetSide(2)));
        VYR_TRY(mergePair(entry->GetSide(1), entry->GetSide(3)));
        break;
      default:
        return E_UNEXPECTED;
    }
  }
  return S_OK;
}
