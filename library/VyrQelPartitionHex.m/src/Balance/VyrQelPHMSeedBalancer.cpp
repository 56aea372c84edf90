#include "VyrQelPHMSeedBalancer.h"

#include <cmath>
#include <cstdlib>

#include "VyrIQelStPartition.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelHashPTab.h"
#include "VyrQelIntproEdgeVariable.h"
#include "VyrQelIntproEquationSystem.h"
#include "VyrQelIntproLateralVariable.h"
#include "VyrQelIntproMappedDomain.h"
#include "VyrQelIntproVariable.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMath.h"
#include "VyrQelMsbMappedDomain.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelMsbStructuredSide.h"
#include "VyrQelMsbStructuredVol.h"
#include "VyrQelMsbSweepVol.h"
#include "VyrQelPHMIntproSourceDomain.h"
#include "VyrQelPHMIntproSweepLoop.h"
#include "VyrQelPHMIntproSweepVol.h"
#include "VyrQelPHMMidpointVolume.h"
#include "VyrQelPHMSweepVolManager.h"
#include "VyrQelStEdge.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStServices.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

namespace
{
using Kind = VyrQelIntproVariable::BoundKind;
using Parity = VyrQelIntproVariable::Parity;

constexpr double kMaxFinalRatio = 30.0;       // a final count above this many times the estimate is cut
constexpr double kCurvedTurning = 2.62;       // radians: an edge turning more is curved
constexpr double kCurvedTurnStep = 0.17;      // squared step of the turning sampling
constexpr double kCurvedChordDot = -0.26;     // chords from the midpoint closer than about 105 degrees
constexpr double kRelaxRatio = 1.5;           // two edges this uneven: only the longer one is raised
constexpr double kShortChord = 1e-10;

const VyrSwitch& DebugSwitch()
{
  static const VyrSwitch debug("VyrQelIntproDebug");
  return debug;
}

int CountOf(double length, double size) { return VyrQelMath::ComputeNumberOfNode(length, size) + 1; }

VyrQelExtIStPartition1D* AsEdge(VyrIQelStPartition* partition)
{
  return partition && partition->GetDimension() == 1 ? dynamic_cast<VyrQelExtIStPartition1D*>(partition->GetImpl())
                                                      : nullptr;
}

VyrQelExtIStPartition2D* AsFace(VyrIQelStPartition* partition)
{
  return partition && partition->GetDimension() == 2 ? dynamic_cast<VyrQelExtIStPartition2D*>(partition->GetImpl())
                                                      : nullptr;
}

std::vector<VyrQelTopDomain*> RegionDomains(VyrQelTopRegion* region)
{
  std::vector<VyrQelTopDomain*> domains;
  if (!region)
    return domains;
  for (int i = 0; i < region->GetNumberOfDomains(); ++i)
  {
    short orientation = 0;
    if (VyrQelTopDomain* domain = region->GetDomain(i, orientation))
      domains.push_back(domain);
  }
  return domains;
}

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

std::vector<VyrQelTopEdge*> ContourEdges(VyrQelTopDomainContour* contour)
{
  std::vector<VyrQelTopEdge*> edges;
  for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
  {
    VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
    if (use && use->GetEdge())
      edges.push_back(use->GetEdge());
  }
  return edges;
}

std::vector<VyrQelTopDomain*> FaceDomains(const VyrQelListOfTopologicalObject* faces)
{
  std::vector<VyrQelTopDomain*> domains;
  for (int i = 0; faces && i < faces->Size(); ++i)
    if (auto* domain = static_cast<VyrQelTopDomain*>(faces->GetAt(i)))
      domains.push_back(domain);
  return domains;
}

VyrQelMsbMeshableVol* TechniqueAt(VyrQelArrayOfPtr& volumes, int i)
{
  return static_cast<VyrQelMsbMeshableVol*>(volumes[i + 1]);
}
}  // namespace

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
  const bool halved = allHex && _SweepCount > 0;
  _Variables.SetHalved(halved);
  _Variables.SetVariableSize(halved ? 2.0 * size : size);
}

VyrQelPHMSeedBalancer::~VyrQelPHMSeedBalancer()
{
  for (void* domain : _MappedDomains)
    delete static_cast<VyrQelIntproMappedDomain*>(domain);
}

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

  static const VyrSwitch midpointWithoutProgram("VyrQelPHMMidpointWithoutIntpro");
  static const VyrSwitch skipPreSolve("VyrQelSkipPreSolve");
  if (_MidpointCount > 0 && midpointWithoutProgram.IsOn())
  {
    const HRESULT heuristics = BalanceMidpointHeuristics();
    if (FAILED(heuristics))
    {
      SetFinalSeeds();
      return heuristics;
    }
  }
  if (!skipPreSolve.IsOn())
    VYR_TRY(PreSolve());
  else
    _UseIntegerProgram = true;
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
  if (IsHalved())
    VYR_TRY(RestoreAllHexSeeds());
  VYR_TRY(SetFinalSeeds());
  return SetMidpointOffsets();
}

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
    if (static_cast<int>(_MidpointVolumes.size()) != _MidpointCount)
      return E_UNEXPECTED;
  }
  VYR_TRY(CollectMappedDomains());
  VyrQelHashPTab twoSided;
  for (void* item : _MappedDomains)
  {
    auto* entry = static_cast<VyrQelIntproMappedDomain*>(item);
    if (entry->IsFromMappedDomain() && entry->GetNumberOfSides() == 2)
      twoSided.FindOrAdd(entry);
  }
  VYR_TRY(_Variables.NumberVariables(twoSided));
  VYR_TRY(_Variables.CreateVariables());
  return _Variables.LinkVariables(twoSided);
}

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

HRESULT VyrQelPHMSeedBalancer::AddMappedDomain(VyrQelIntproMappedDomain* entry)
{
  VyrQelTopDomain* domain = entry->GetDomain();
  for (void* item : _MappedDomains)
    if (static_cast<VyrQelIntproMappedDomain*>(item)->GetDomain() == domain)
    {
      delete entry;
      return S_OK;
    }
  _MappedDomains.Append(entry);
  return S_OK;
}

HRESULT VyrQelPHMSeedBalancer::CollectMappedDomains()
{
  static const VyrSwitch skipSourceMapped("VyrQelSweepSourceSkipMapped");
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
    if (technique->IsMapped() && structured->GetNumberOfSides() != 6)
      return E_UNEXPECTED;
    for (int s = 0; s < structured->GetNumberOfSides(); ++s)
    {
      VyrQelMsbStructuredSide* side = structured->GetSide(s);
      if (!side)
        return E_UNEXPECTED;
      for (void* item : side->GetDomains())
      {
        auto* domain = static_cast<VyrQelMsbStructuredDomain*>(item);
        if (!domain || !domain->IsMapped())
          continue;
        if (domain->GetNumberOfSideWires() != 4 || !domain->GetFirstFace())
          return E_UNEXPECTED;
        ++reserve;
      }
    }
  }
  _MappedDomains.SetSize(reserve);
  int total = 0;
  for (VyrQelPHMIntproSweepVol* sweep : sweeps)
  {
    for (void* item : sweep->GetTechnique()->GetLateralDomains())
    {
      ++total;
      VYR_TRY(AddMappedDomain(new VyrQelIntproMappedDomain(static_cast<VyrQelMsbMappedDomain*>(item))));
    }
    if (skipSourceMapped.IsOn())
      continue;
    for (void* item : sweep->GetSourceRecords())
    {
      ++total;
      VYR_TRY(AddMappedDomain(new VyrQelIntproMappedDomain(static_cast<VyrQelPHMIntproSourceDomain*>(item))));
    }
  }
  for (int i = 0; i < _Volumes.Size(); ++i)
  {
    VyrQelMsbMeshableVol* technique = TechniqueAt(_Volumes, i);
    if (!technique || !technique->IsStructured())
      continue;
    auto* structured = static_cast<VyrQelMsbStructuredVol*>(technique);
    for (int s = 0; s < structured->GetNumberOfSides(); ++s)
      for (void* item : structured->GetSide(s)->GetDomains())
      {
        auto* domain = static_cast<VyrQelMsbStructuredDomain*>(item);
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
  variable->SetBoundKind(sons > 0 ? Kind::FullyFixed : Kind::HighlyFixed);
  const int n = partition->GetNumberOf(VyrQelStTypeEdge);
  if (n < 1)
    return E_UNEXPECTED;
  if (IsHalved())
  {
    line->SetEdgeSeedsInitialNumElemsFloat(n * 0.5);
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
      VyrQelStListOfPartitions fathers;
      VYR_TRY(partition->GetFathers(fathers));
      double perimeter = 0.0;
      for (VyrIQelStPartition* father : fathers)
      {
        double length = 0.0;
        VYR_TRY(VyrQelStServices::ComputeLength(father, length));
        perimeter += length;
      }
      const double h = GetVariableSize();
      if (h <= 0.0 || perimeter <= 0.0)
        return E_UNEXPECTED;
      const double height = 2.0 * area / perimeter;
      face->SetFaceSeedsInitialNumLayersFloat(height / h);
      variable->SetBoundValue(CountOf(height, h));
      continue;
    }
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
  for (void* item : _MappedDomains)
  {
    auto* entry = static_cast<VyrQelIntproMappedDomain*>(item);
    if (!entry->IsFromMappedDomain() || entry->GetNumberOfSides() != 4)
      continue;
    for (int pair = 0; pair < 2; ++pair)
    {
      VyrQelTopWire* a = entry->GetSide(pair);
      VyrQelTopWire* b = entry->GetSide(pair + 2);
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
      VYR_TRY(_Variables.Merge(host, index, merged, true));
      host = merged;
    }
  }
  return S_OK;
}

HRESULT VyrQelPHMSeedBalancer::MergeMappedSingleSides()
{
  auto mergePair = [this](VyrQelTopWire* a, VyrQelTopWire* b) -> HRESULT
  {
    if (!a || !b || a->GetNbEdge() != 1 || b->GetNbEdge() != 1)
      return S_OK;
    VyrQelTopEdge* first = a->GetEdge(0, nullptr);
    VyrQelTopEdge* second = b->GetEdge(0, nullptr);
    if (first == second)
      return S_OK;
    int host = 0;
    return _Variables.Merge(_Variables.GetIndexOfEdge(first), _Variables.GetIndexOfEdge(second), host, true);
  };
  for (void* item : _MappedDomains)
  {
    auto* entry = static_cast<VyrQelIntproMappedDomain*>(item);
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

HRESULT VyrQelPHMSeedBalancer::RelaxSweepEndLoops()
{
  for (VyrQelPHMIntproSweepVol* sweep : CollectSweeps())
  {
    for (VyrQelTopDomain* domain : FaceDomains(sweep->GetTechnique()->GetSourceSideFaces()))
      VYR_TRY(RelaxSmallLoops(domain));
    for (VyrQelTopDomain* domain : FaceDomains(sweep->GetTechnique()->GetTargetSideFaces()))
      VYR_TRY(RelaxSmallLoops(domain));
  }
  return S_OK;
}

HRESULT VyrQelPHMSeedBalancer::RelaxSmallLoops(VyrQelTopDomain* domain)
{
  if (!domain || domain->GetNumberOfContour() < 1)
    return E_UNEXPECTED;
  HRESULT result = S_OK;
  bool relaxed = false;
  auto edgePartitionInitial = [](VyrQelTopEdge* edge) -> double
  {
    VyrQelExtIStPartition1D* line = AsEdge(edge->GetStudioPartition());
    return line ? line->GetEdgeSeedsInitialNumElemsFloat() : 0.0;
  };
  for (int c = 0; c < domain->GetNumberOfContour(); ++c)
  {
    VyrQelTopDomainContour* contour = domain->GetDomainContour(c);
    if (!contour)
      return E_UNEXPECTED;
    if (!contour->IsActive())
      continue;
    const std::vector<VyrQelTopEdge*> edges = ContourEdges(contour);
    const int n = static_cast<int>(edges.size());
    if (n < 1)
      return E_UNEXPECTED;
    VyrQelIntproVariable* r1 = _Variables.GetVariableOfEdge(edges[0]);
    if (!r1)
      return E_UNEXPECTED;
    const int c1 = r1->GetBoundValue();
    const bool free1 = r1->GetBoundKind() == Kind::Free;
    if (n == 1)
    {
      if (c1 < 3)
      {
        r1->SetBoundValue(3);
        relaxed = relaxed || !free1;
      }
      continue;
    }
    if (n == 2)
    {
      if (c1 >= 3)
        continue;
      VyrQelIntproVariable* r2 = _Variables.GetVariableOfEdge(edges[1]);
      if (!r2)
        return E_UNEXPECTED;
      const int c2 = r2->GetBoundValue();
      const bool free2 = r2->GetBoundKind() == Kind::Free;
      if (c2 >= 3 || (c1 == 2 && c2 == 2))
        continue;
      const double f1 = edgePartitionInitial(edges[0]);
      const double f2 = edgePartitionInitial(edges[1]);
      if (f1 <= 0.0 || f2 <= 0.0)
        return E_UNEXPECTED;
      const double ratio = f1 > f2 ? f1 / f2 : f2 / f1;
      if (ratio >= kRelaxRatio)
      {
        VyrQelIntproVariable* longer = f1 > f2 ? r1 : r2;
        if (longer->GetBoundValue() == 1)
        {
          longer->SetBoundValue(2);
          relaxed = relaxed || longer->GetBoundKind() != Kind::Free;
        }
      }
      else if (c1 == 1 && c2 == 1)
      {
        if (free1 && free2)
        {
          r1->SetBoundValue(2);
          r2->SetBoundValue(2);
        }
        else if (free1 || free2)
          (free1 ? r1 : r2)->SetBoundValue(2);
        else
        {
          r1->SetBoundValue(2);
          r2->SetBoundValue(2);
          relaxed = true;
        }
      }
      else if (c1 == 1 && c2 == 2)
      {
        if (free1)
          r1->SetBoundValue(2);
      }
      else if (c1 == 2 && c2 == 1)
      {
        if (free2)
          r2->SetBoundValue(2);
      }
      continue;
    }
    for (VyrQelTopEdge* edge : edges)
    {
      VyrQelIntproVariable* variable = _Variables.GetVariableOfEdge(edge);
      if (!variable)
        return E_UNEXPECTED;
      if (variable->GetBoundValue() >= 2)
        continue;
      bool curved = false;
      VyrQelListOfTopologicalObject parents;
      const HRESULT parentsResult = edge->GetParentEdges(parents);
      if (SUCCEEDED(parentsResult) && parents.Size() == 1)
        curved = edge->GetTurningAngleUseGeom(kCurvedTurnStep) > kCurvedTurning;
      else
      {
        double middle[3] = {0.0, 0.0, 0.0};
        result = edge->LocatePointUseGeometry(0.5, middle);
        if (FAILED(result))
          continue;
        VyrQelTopVertex* start = nullptr;
        VyrQelTopVertex* end = nullptr;
        edge->GetCurrentVertices(start, end);
        if (!start || !end)
          return E_UNEXPECTED;
        double chords[2][3];
        const VyrQelTopVertex* ends[2] = {start, end};
        for (int k = 0; k < 2; ++k)
        {
          double xyz[3];
          ends[k]->GetCoorFromGeom(xyz);
          double norm = 0.0;
          for (int d = 0; d < 3; ++d)
          {
            chords[k][d] = xyz[d] - middle[d];
            norm += chords[k][d] * chords[k][d];
          }
          norm = std::sqrt(norm);
          if (norm < kShortChord)
            return E_FAIL;
          for (int d = 0; d < 3; ++d)
            chords[k][d] /= norm;
        }
        const double dot = chords[0][0] * chords[1][0] + chords[0][1] * chords[1][1] + chords[0][2] * chords[1][2];
        curved = dot > kCurvedChordDot;
      }
      if (curved)
      {
        variable->SetBoundValue(2);
        relaxed = relaxed || variable->GetBoundKind() != Kind::Free;
      }
    }
  }
  if (relaxed && _Debug)
    VyrQelTraceServices::_Print->TraPrint(
        "Seeding Warning: User seeds have been relaxed for one or more small loops or short edges.\n");
  return result;
}

HRESULT VyrQelPHMSeedBalancer::RaiseMidpointLaterals()
{
  for (const auto& volume : _MidpointVolumes)
  {
    if (!volume->IsPrismLike())
      continue;
    VyrQelMsbStructuredVol* technique = volume->GetTechnique();
    VyrQelTopWire* first = nullptr;
    bool compound = false;
    for (int e = 0; e < technique->GetNumberOfEdgeWires(); ++e)
    {
      if (!volume->IsLateral(e))
        continue;
      VyrQelTopWire* wire = technique->GetEdgeWire(e);
      if (!wire)
        return E_UNEXPECTED;
      if (!first)
        first = wire;
      if (wire->GetNbEdge() > 1)
        compound = true;
    }
    if (compound || !first)
      continue;
    VyrQelIntproVariable* host = _Variables.GetVariableOfEdge(first->GetEdge(0, nullptr));
    if (!host)
      return E_UNEXPECTED;
    if (host->GetBoundValue() < 2 && !IsHalved())
      host->SetBoundValue(2);
  }
  return S_OK;
}

HRESULT VyrQelPHMSeedBalancer::RestoreAllHexSeeds()
{
  HRESULT result = S_OK;
  const int edges = _Variables.GetNumberOfEdgeVariables();
  const int laterals = _Variables.GetNumberOfLateralVariables();
  auto restore = [&](int index, double& initial, bool everyFixed) -> HRESULT
  {
    VyrQelIntproVariable* variable = _Variables.GetVariable(index);
    const double doubled = 2.0 * initial;
    initial = doubled;
    const int existing = static_cast<int>(doubled);
    if (variable->GetBoundKind() == Kind::Free)
    {
      if (variable->GetParity() == Parity::Any)
        variable->SetBoundValue(CountOf(_Size * doubled, _Size));
      else if (variable->GetParity() == Parity::Even)
        variable->SetBoundValue(2 * variable->GetBoundValue());
      return S_OK;
    }
    if (variable->GetParity() == Parity::Any)
    {
      variable->SetBoundValue(existing);
      return S_OK;
    }
    variable->SetBoundValue(2 * variable->GetBoundValue());
    if ((everyFixed || variable->GetBoundKind() == Kind::FullyFixed) && variable->GetBoundValue() != existing)
    {
      if (_Debug)
        VyrQelTraceServices::_Print->TraPrint(
            "Seeding Failure: Unable to balance for AllHex due to conflicting existing meshes.\n");
      result = E_FAIL;
    }
    return S_OK;
  };
  for (int index = 1; index <= edges + laterals; ++index)
  {
    VyrQelIntproVariable* variable = _Variables.GetVariable(index);
    if (!variable || !variable->IsHost())
      continue;
    if (index <= edges)
    {
      auto* record = dynamic_cast<VyrQelIntproEdgeVariable*>(variable);
      VyrQelExtIStPartition1D* line = AsEdge(record ? record->GetPartition() : nullptr);
      if (!line)
        return E_UNEXPECTED;
      double initial = line->GetEdgeSeedsInitialNumElemsFloat();
      VYR_TRY(restore(index, initial, false));
      line->SetEdgeSeedsInitialNumElemsFloat(initial);
    }
    else
    {
      auto* record = dynamic_cast<VyrQelIntproLateralVariable*>(variable);
      VyrQelExtIStPartition2D* face = AsFace(record ? record->GetPartition() : nullptr);
      if (!face)
        return E_UNEXPECTED;
      double initial = face->GetFaceSeedsInitialNumLayersFloat();
      VYR_TRY(restore(index, initial, true));
      face->SetFaceSeedsInitialNumLayersFloat(initial);
    }
  }
  for (int index = edges + laterals + 1; index <= _Variables.GetNumberOfVariables(); ++index)
  {
    VyrQelIntproVariable* variable = _Variables.GetVariable(index);
    if (variable && variable->IsHost())
      variable->SetBoundValue(2 * variable->GetBoundValue());
  }
  return result;
}

HRESULT VyrQelPHMSeedBalancer::SetFinalSeeds()
{
  const int edges = _Variables.GetNumberOfEdgeVariables();
  const int laterals = _Variables.GetNumberOfLateralVariables();
  for (int index = 1; index <= edges + laterals; ++index)
  {
    VyrQelIntproVariable* host = _Variables.GetHost(index);
    if (!host || host->GetBoundValue() < 1)
      return E_UNEXPECTED;
    int value = host->GetBoundValue();
    VyrQelIntproVariable* own = _Variables.GetVariable(index);
    double initial = 0.0;
    VyrQelExtIStPartition1D* line = nullptr;
    VyrQelExtIStPartition2D* face = nullptr;
    if (index <= edges)
    {
      auto* record = dynamic_cast<VyrQelIntproEdgeVariable*>(own);
      line = AsEdge(record ? record->GetPartition() : nullptr);
      if (!line)
        return E_UNEXPECTED;
      initial = line->GetEdgeSeedsInitialNumElemsFloat();
    }
    else
    {
      auto* record = dynamic_cast<VyrQelIntproLateralVariable*>(own);
      face = AsFace(record ? record->GetPartition() : nullptr);
      if (!face)
        return E_UNEXPECTED;
      initial = face->GetFaceSeedsInitialNumLayersFloat();
    }
    int estimate = static_cast<int>(std::lround(initial));
    if (estimate < 1)
      estimate = 1;
    if (value > kMaxFinalRatio * estimate)
    {
      value = estimate;
      if (_Debug)
        VyrQelTraceServices::_Print->TraPrint("Seeding Error: Too many final elems.\n");
    }
    if (line)
      line->SetEdgeSeedsFinalNumElems(value);
    else
      face->SetFaceSeedsFinalNumLayers(value);
  }
  return S_OK;
}

HRESULT VyrQelPHMSeedBalancer::SetMidpointOffsets()
{
  for (const auto& volume : _MidpointVolumes)
  {
    VyrQelMsbStructuredVol* technique = volume->GetTechnique();
    if (volume->IsPrismLike())
    {
      VyrQelTopWire* lateral = nullptr;
      for (int e = 0; e < technique->GetNumberOfEdgeWires() && !lateral; ++e)
        if (volume->IsLateral(e))
          lateral = technique->GetEdgeWire(e);
      if (!lateral)
        return E_UNEXPECTED;
      int sum = 0;
      for (int e = 0; e < lateral->GetNbEdge(); ++e)
      {
        VyrQelIntproVariable* host = _Variables.GetVariableOfEdge(lateral->GetEdge(e, nullptr));
        if (!host)
          return E_UNEXPECTED;
        sum += host->GetBoundValue();
      }
      if (sum < 2)
        return E_UNEXPECTED;
      VyrQelMsbStructuredSide* cap1 = technique->GetSide(volume->GetCap1());
      VyrQelMsbStructuredSide* cap2 = technique->GetSide(volume->GetCap2());
      if (!cap1 || !cap2)
        return E_UNEXPECTED;
      cap1->SetSeed(sum / 2, cap1->GetSeedVariable());
      cap2->SetSeed(sum - sum / 2, cap2->GetSeedVariable());
    }
    for (int s = 0; s < technique->GetNumberOfSides(); ++s)
    {
      VyrQelMsbStructuredSide* side = technique->GetSide(s);
      if (!side || side->GetSeedVariable() <= 0)
        continue;
      VyrQelIntproVariable* host = _Variables.GetHost(side->GetSeedVariable());
      if (!host || host->GetBoundValue() < 1)
        return E_UNEXPECTED;
      side->SetSeed(host->GetBoundValue(), side->GetSeedVariable());
    }
  }
  return S_OK;
}

HRESULT VyrQelPHMSeedBalancer::PrintVolumeStatistics()
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  for (int i = 0; i < _Volumes.Size(); ++i)
  {
    VyrQelMsbMeshableVol* technique = TechniqueAt(_Volumes, i);
    if (!technique)
      continue;
    print->TraPrint("\nStatistics for volume %d\n", i);
    if (technique->IsStructured())
    {
      auto* structured = static_cast<VyrQelMsbStructuredVol*>(technique);
      print->TraPrint("Num logical sides = %d\n", structured->GetNumberOfSides());
      print->TraPrint("Num logical edges = %d\n", structured->GetNumberOfEdgeWires());
      print->TraPrint("Num logical vertices = %d\n", structured->GetNumberOfCornerVertices());
      for (int s = 0; s < structured->GetNumberOfSides(); ++s)
      {
        VyrQelMsbStructuredSide* side = structured->GetSide(s);
        if (!side)
          return E_UNEXPECTED;
        print->TraPrint("Volume %d, side %d, num top domains = %d\n", i, s, side->GetNumberOfDomains());
        if (!technique->IsMapped())
          continue;
        for (void* item : side->GetDomains())
          if (!item || !static_cast<VyrQelMsbStructuredDomain*>(item)->IsMapped())
            print->TraPrint("\nUNEXPECTED: A top domain of 3D Mapped volume is not 4-sided.\n");
      }
    }
    else if (technique->IsSweep())
    {
      auto* sweep = static_cast<VyrQelMsbSweepVol*>(technique);
      const std::vector<VyrQelTopDomain*> sources = FaceDomains(sweep->GetSourceSideFaces());
      print->TraPrint("Num top domains on the source side = %d\n", static_cast<int>(sources.size()));
      for (int d = 0; d < static_cast<int>(sources.size()); ++d)
        print->TraPrint("Num top faces for top domain %d of the source side = %d\n", d,
                        sources[d]->GetFaces().Size());
      print->TraPrint("Num guides = %d\n", sweep->GetGuides().Size());
      const VyrQelArrayOfPtr& laterals = sweep->GetLateralDomains();
      print->TraPrint("Num lateral sides = %d\n", laterals.Size());
      int total = 0;
      for (int l = 0; l < laterals.Size(); ++l)
      {
        auto* lateral = static_cast<VyrQelMsbMappedDomain*>(laterals[l + 1]);
        if (!lateral)
        {
          print->TraPrint("\n\nUNEXPECTED: Num top domains for lateral side %d = %d\n", l, 0);
          return E_UNEXPECTED;
        }
        const int faces = lateral->GetFaces().Size();
        print->TraPrint("Num top faces for lateral side %d = %d\n", l, faces);
        total += faces;
      }
      print->TraPrint("Total lateral side top faces for this volume = %d\n", total);
    }
  }
  return S_OK;
}
