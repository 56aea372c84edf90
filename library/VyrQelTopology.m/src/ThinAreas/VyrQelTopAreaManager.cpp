#include "VyrQelTopAreaManager.h"

#include "VyrMathBox.h"
#include "VyrQelDebugger.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTraceServices.h"
#include "VyrScopeExit.h"
#include "VyrSysLogAbend.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace
{
constexpr double kToleranceRatio = 1e-6;          // of the scale factor: two positions are the same
constexpr double kDefaultMaxMeshSizeRatio = 1.5;  // of the topology size, without a maximum mesh size
constexpr int kEdgeTableSize = 100;
constexpr int kEdgeTableGrowth = 152;
constexpr int kDomainMapSize = 256;
constexpr int kDomainMapGrowth = 100;
constexpr int kExcludedTableGrowth = 256;
constexpr double kComparableReach = 1.2;  // of the width limit: two edge uses close enough to face
constexpr int kExternalEdgeMask = 2;      // the edges of a domain that carry the external flag
constexpr unsigned int kLargestKey = std::numeric_limits<std::uint32_t>::max();

VyrQelArrayOfPtr* DomainList(const VyrQelMapPtrToPtr& domains, VyrQelTopDomain* domain)
{
  void* list = nullptr;
  domains.Lookup(domain, list);
  return static_cast<VyrQelArrayOfPtr*>(list);
}
}  // namespace

VyrQelTopAreaManager::KeyReservation::KeyReservation(VyrQelTopAreaManager& manager, KeyType type)
    : _Manager(manager),
      _Type(type)
{
  _Held = !manager.IsKeyReserved(type);
  manager.SetKeyReserved(type, 1);
}

VyrQelTopAreaManager::KeyReservation::~KeyReservation()
{
  if (_Held)
    _Manager.SetKeyReserved(_Type, 0);
}

VyrQelTopAreaManager::VyrQelTopAreaManager(VyrQelTopManagerAlgorithms* algorithms) : _Algorithms(algorithms)
{
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  const VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!specifications)
    return;
  _MinSize = specifications->GetSimplificationSize();
  _MaxSize = specifications->GetMaxSize();
  _ScaleFactor = specifications->GetScaleFactor();
  double meshSize = 0.0;
  double minMeshSize = 0.0;
  double maxMeshSize = 0.0;
  specifications->GetMeshSizes(meshSize, minMeshSize, maxMeshSize);
  _MaxMeshSize = maxMeshSize > 0.0 ? maxMeshSize : kDefaultMaxMeshSizeRatio * _MaxSize;
}

VyrQelTopAreaManager::~VyrQelTopAreaManager()
{
  Remove();
  SetDebugger(nullptr);
  _Algorithms = nullptr;
  _FirstArea = nullptr;
}

double VyrQelTopAreaManager::GetTolerance() const { return kToleranceRatio * _ScaleFactor; }

HRESULT VyrQelTopAreaManager::SetDebugger(VyrQelDebugger* debugger)
{
  if (debugger)
    debugger->AddRef();
  if (_Debugger)
    _Debugger->Release();
  _Debugger = debugger;
  return S_OK;
}

int VyrQelTopAreaManager::AllocateTagManager()
{
  ++_NumberOfAreas;
  return ++_LastTag;
}

short VyrQelTopAreaManager::AreEqual(double a, double b, double tolerance)
{
  return b - a <= tolerance && a - b <= tolerance;
}

void VyrQelTopAreaManager::SetKeyReserved(KeyType type, int reserve)
{
  if (reserve)
  {
    if (_KeyReserved[type])
    {
      VYR_QEL_LOG_ERROR("\"Key already reserved\" (VyrQelTopAreaManager.h)", E_FAIL);
      return;
    }
    _KeyReserved[type] = 1;
    if (_CurrentKeys[type] == kLargestKey)
      VYR_QEL_LOG_ERROR("\"MAX key Number reached\"", E_FAIL);
    else
      ++_CurrentKeys[type];
    return;
  }
  if (!_KeyReserved[type])
    VYR_QEL_LOG_ERROR("\"Freeing not reserved key\"", E_FAIL);
  _KeyReserved[type] = 0;
}

HRESULT VyrQelTopAreaManager::Initialize(const VyrQelListOfTopologicalObject* domainsToExclude)
{
  VyrQelTopManager* manager = _Algorithms ? _Algorithms->GetTopManager() : nullptr;
  if (!manager)
    return E_FAIL;
  Remove();
  _Edges = std::make_unique<VyrQelHashPTab>(kEdgeTableSize, kEdgeTableGrowth);
  VYR_TRY(_Domains.Initialize(kDomainMapSize, kDomainMapGrowth));
  // A call without list treats every domain: the exclusions of a previous call are forgotten.
  _ExcludedDomains.reset();

  if (domainsToExclude && domainsToExclude->Size() > 0)
  {
    if (domainsToExclude->Size() > manager->GetNumberOfDomain())
      return VYR_QEL_LOG_ERROR("\"More domains to exclude than domain in part\"", E_FAIL);
    constexpr VyrQelTopologicalDimension kDomain = VyrQelTopologicalDimension::Domain;
    manager->SetKeyReserved(kDomain);
    const VyrScopeExit release([manager] { manager->SetKeyReleased(kDomain); });
    for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(*domainsToExclude))
    {
      if (!domain || !domain->IsActive())
        return VYR_QEL_LOG_ERROR("\"Domain to exclude is not active\"", E_FAIL);
      domain->SetCurrentKey();
    }
    _ExcludedDomains = std::make_unique<VyrQelHashPTab>(
        manager->GetNumberOfDomain() - domainsToExclude->Size() + 1, kExcludedTableGrowth);
    for (VyrQelTopDomain* domain = manager->GetFirstDomain(); domain; domain = domain->GetNext())
    {
      if (!domain->IsActive())
        continue;
      if (domain->HasCurrentKey())
        _ExcludedDomains->FindOrAdd(domain);
      else
        _Domains.Add(domain, nullptr);
    }
  }
  else
  {
    for (VyrQelTopDomain* domain = manager->GetFirstDomain(); domain; domain = domain->GetNext())
      if (domain->IsActive())
        _Domains.Add(domain, nullptr);
  }

  VyrQelListOfTopologicalObject edges;
  for (const auto& entry : _Domains)
  {
    edges.RemoveAll();
    static_cast<VyrQelTopDomain*>(entry.key)->GetEdges(edges, 1, kExternalEdgeMask);
    for (void* edge : edges)
      _Edges->FindOrAdd(edge);
  }
  _EdgeLists.resize(static_cast<std::size_t>(_Edges->Size()));

  _Closed = 1;
  for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge; edge = edge->GetNext())
    if (edge->IsExternal() && edge->GetDegree(0) == 1)
    {
      _Closed = 0;
      break;
    }

  _TotalTreatedEdgeUses = 0;
  _OverlapsByContour = 0;
  _OverlapsByGeometry = 0;
  _DebugMode = 0;
  _DebugValue = 0;
  return S_OK;
}

void VyrQelTopAreaManager::Remove()
{
  while (_FirstArea)
  {
    VyrQelTopArea* area = _FirstArea;
    DeleteArea(area);
  }
  _LastTag = 0;
  _Edges.reset();
  _EdgeLists.clear();
  for (const auto& entry : _Domains)
    delete static_cast<VyrQelArrayOfPtr*>(entry.value);
  _Domains.Reset();
}

VyrQelTopArea* VyrQelTopAreaManager::CreateArea(VyrQelTopPositionOnArea* p1, VyrQelTopPositionOnArea* p2,
                                                VyrQelTopPositionOnArea* p3, VyrQelTopPositionOnArea* p4,
                                                int wideAngle)
{
  if (!p1 || !p2 || !p3 || !p4 || !p1->IsOnSameEdgeUse(p2, nullptr) || !p3->IsOnSameEdgeUse(p4, nullptr))
  {
    VyrQelTraceServices::_Print->TraPrint("VyrQelTopAreaManager::CreateArea : no new thin area \n");
    return nullptr;
  }
  // Side 1 runs forward along its use and side 2 backward, so that the two starts face each other.
  if (p1->GetDistance(p2) < 0.0)
    std::swap(p1, p2);
  if (p3->GetDistance(p4) > 0.0)
    std::swap(p3, p4);
  auto* area = new VyrQelTopArea(this, new VyrQelTopPositionOnArea(*p1), new VyrQelTopPositionOnArea(*p2),
                                 new VyrQelTopPositionOnArea(*p3), new VyrQelTopPositionOnArea(*p4),
                                 _FirstArea, wideAngle ? VyrQelTopAreaIsWideAngle : 0, 0);
  _FirstArea = area;
  VyrQelTopEdge* edge1 = p1->GetEdge();
  VyrQelTopEdge* edge2 = p3->GetEdge();
  InsertInList(area, edge1, area->GetDomain());
  if (edge2 != edge1)
    InsertInList(area, edge2, nullptr);
  return area;
}

VyrQelArrayOfPtr* VyrQelTopAreaManager::EdgeList(VyrQelTopEdge* edge, bool make)
{
  if (!edge || !_Edges)
    return nullptr;
  int index = _Edges->Find(edge);
  if (index < 0 && make)
  {
    _Edges->FindOrAdd(edge);
    index = _Edges->Find(edge);
    if (index < 0)
    {
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelTopAreaManager::InsertInList : edge is not inserted in the hashtab\n");
      return nullptr;
    }
  }
  if (index < 0)
    return nullptr;
  if (static_cast<std::size_t>(index) >= _EdgeLists.size())
    _EdgeLists.resize(static_cast<std::size_t>(_Edges->Size()));
  std::unique_ptr<VyrQelArrayOfPtr>& list = _EdgeLists[static_cast<std::size_t>(index)];
  if (!list && make)
    list = std::make_unique<VyrQelArrayOfPtr>();
  return list.get();
}

void VyrQelTopAreaManager::Unregister(VyrQelTopArea* area, VyrQelTopEdge* edge)
{
  if (!edge || !_Edges)
    return;
  const int index = _Edges->Find(edge);
  if (index < 0 || static_cast<std::size_t>(index) >= _EdgeLists.size())
    return;
  std::unique_ptr<VyrQelArrayOfPtr>& list = _EdgeLists[static_cast<std::size_t>(index)];
  if (!list || list->RemoveValue(area) != S_OK)
    return;
  --area->_EdgeLists;
  if (list->IsEmpty())
    list.reset();
}

void VyrQelTopAreaManager::DeleteArea(VyrQelTopArea*& area)
{
  if (!area)
    return;
  // Every list that holds the area lets it go, also those of edges its sides have left since.
  for (const VyrQelTopPositionOnArea* position : {area->_Start1, area->_End1, area->_Start2, area->_End2})
    if (position && area->_EdgeLists > 0)
      Unregister(area, position->GetEdge());
  for (std::size_t i = 0; i < _EdgeLists.size() && area->_EdgeLists > 0; ++i)
    if (_EdgeLists[i] && _EdgeLists[i]->Contains(area))
      Unregister(area, static_cast<VyrQelTopEdge*>(_Edges->Get(static_cast<int>(i))));
  // A deleted area's positions may name uses of edges deleted since: its domain is not asked for,
  // the walk of the domain lists below finds it.
  if (!area->IsDeleted())
    RemoveThinAreaInDomainMap(area->GetDomain(), area);
  for (const auto& entry : _Domains)
  {
    if (area->_DomainLists <= 0)
      break;
    if (entry.value && static_cast<VyrQelArrayOfPtr*>(entry.value)->Contains(area))
      RemoveThinAreaInDomainMap(static_cast<VyrQelTopDomain*>(entry.key), area);
  }
  area->Remove();
  delete area;
  area = nullptr;
  --_NumberOfAreas;
}

HRESULT VyrQelTopAreaManager::InsertInList(VyrQelTopArea* area, VyrQelTopEdge* edge, VyrQelTopDomain* domain)
{
  if (!area || !_Edges)
    return E_FAIL;
  if (edge && area->IsOnEdge(edge))
    if (VyrQelArrayOfPtr* list = EdgeList(edge, true); list && !list->Contains(area))
    {
      list->Append(area);
      ++area->_EdgeLists;
    }
  if (domain)
    AddThinAreaInDomainMap(domain, area);
  return S_OK;
}

HRESULT VyrQelTopAreaManager::RemoveInList(VyrQelTopArea* area, VyrQelTopEdge* edge, VyrQelTopDomain* domain)
{
  if (!area || !_Edges)
    return E_FAIL;
  if (edge && area->IsOnEdge(edge))
    Unregister(area, edge);
  if (domain)
    RemoveThinAreaInDomainMap(domain, area);
  return S_OK;
}

unsigned char VyrQelTopAreaManager::AddThinAreaInDomainMap(VyrQelTopDomain* domain, VyrQelTopArea* area)
{
  if (!domain || !area)
    return 0;
  int index = -1;
  _Domains.FindOrAdd(domain, nullptr, index);
  auto* list = DomainList(_Domains, domain);
  if (!list)
  {
    list = new VyrQelArrayOfPtr();
    _Domains.ModifyValueAt(index, list);
  }
  if (!list->Contains(area))
  {
    list->Append(area);
    ++area->_DomainLists;
  }
  return 1;
}

void VyrQelTopAreaManager::RemoveThinAreaInDomainMap(VyrQelTopDomain* domain, VyrQelTopArea* area)
{
  if (!domain || !area)
    return;
  auto* list = DomainList(_Domains, domain);
  if (!list || list->RemoveValue(area) != S_OK)
    return;
  --area->_DomainLists;
  if (list->IsEmpty())
  {
    delete list;
    _Domains.ModifyValue(domain, nullptr);
  }
}

HRESULT VyrQelTopAreaManager::RemoveBadAreas(VyrQelTopDomain* domain)
{
  if (!domain || !_Algorithms)
  {
    VyrSysLogAbend("Null Pointer");
    return E_FAIL;
  }
  if (VyrQelArrayOfPtr* list = DomainList(_Domains, domain))
    for (VyrQelTopArea* area : VyrTyped<VyrQelTopArea>(*list))
    {
      if (area && !area->IsDeleted() && IsAreaBad(area))
        area->SetDeleted();
    }
  return S_OK;
}

unsigned char VyrQelTopAreaManager::GetAreasOnDomain(VyrQelTopDomain* domain, VyrQelArrayOfPtr*& list) const
{
  list = nullptr;
  if (!domain)
    return 0;
  void* value = nullptr;
  if (_Domains.Lookup(domain, value) < 0)
    return 0;
  list = static_cast<VyrQelArrayOfPtr*>(value);
  return 1;
}

VyrQelArrayOfPtr* VyrQelTopAreaManager::GetAreasOnEdge(VyrQelTopEdge* edge) const
{
  if (!edge || !_Edges)
    return nullptr;
  const int index = _Edges->Find(edge);
  if (index < 0 || static_cast<std::size_t>(index) >= _EdgeLists.size())
    return nullptr;
  return _EdgeLists[static_cast<std::size_t>(index)].get();
}

void VyrQelTopAreaManager::GetActiveAreasOnEdge(VyrQelTopEdge* edge, VyrQelArrayOfPtr& out,
                                                unsigned char check)
{
  out.RemoveAll();
  VyrQelArrayOfPtr* list = GetAreasOnEdge(edge);
  if (!list)
    return;
  for (VyrQelTopArea* area : VyrTyped<VyrQelTopArea>(*list))
  {
    if (!area || area->IsDeleted())
      continue;
    if (check == 1 && FAILED(area->Check(0)))
    {
      area->SetDeleted();
      continue;
    }
    out.Append(area);
  }
}

HRESULT VyrQelTopAreaManager::GetAreasOnEdgeUse(VyrQelTopEdgeUse* edgeUse, VyrQelArrayOfPtr* out,
                                                unsigned char reset) const
{
  if (!edgeUse || !out)
    return E_INVALIDARG;
  if (reset == 1)
    out->RemoveAll();
  VyrQelArrayOfPtr* list = GetAreasOnEdge(edgeUse->GetEdge());
  if (!list)
    return E_FAIL;
  for (VyrQelTopArea* area : VyrTyped<VyrQelTopArea>(*list))
  {
    if (area && !area->IsDeleted() && (area->GetEdgeUse(1) == edgeUse || area->GetEdgeUse(2) == edgeUse))
      out->Append(area);
  }
  return S_OK;
}

namespace
{
struct SidePair
{
  VyrQelTopArea* area;
  int side;
  double key;
};

// Hands pairs out through the two C arrays the callers free with delete[].
VyrQelTopArea** HandOutPairs(const std::vector<SidePair>& pairs, int& count, int*& sides)
{
  count = static_cast<int>(pairs.size());
  sides = nullptr;
  if (pairs.empty())
    return nullptr;
  auto* areas = new VyrQelTopArea*[pairs.size()];
  sides = new int[pairs.size()];
  for (std::size_t i = 0; i < pairs.size(); ++i)
  {
    areas[i] = pairs[i].area;
    sides[i] = pairs[i].side;
  }
  return areas;
}
}  // namespace

VyrQelTopArea** VyrQelTopAreaManager::GetAreasOnEdgeUse(VyrQelTopEdgeUse* edgeUse, int& count, int direction,
                                                        double ratio, int*& sides,
                                                        unsigned char withDeleted) const
{
  count = 0;
  sides = nullptr;
  VyrQelArrayOfPtr* list = edgeUse ? GetAreasOnEdge(edgeUse->GetEdge()) : nullptr;
  if (!list)
    return nullptr;
  std::vector<SidePair> pairs;
  bool complete = true;
  for (VyrQelTopArea* area : VyrTyped<VyrQelTopArea>(*list))
  {
    if (!area)
    {
      VyrSysLogAbend("Null Pointer");
      complete = false;
      break;
    }
    if (area->IsDeleted() && !withDeleted)
      continue;
    for (int side = 1; side <= 2; ++side)
    {
      if (area->GetEdgeUse(side) != edgeUse)
        continue;
      const double a = area->GetPtOnArea(side, 1)->GetAbscissa();
      const double b = area->GetPtOnArea(side, 2)->GetAbscissa();
      const double low = std::min(a, b);
      const double high = std::max(a, b);
      double key = 0.5 * (a + b);
      if (direction > 0)
        key = (1.0 - ratio) * low + ratio * high;
      else if (direction < 0)
        key = (1.0 - ratio) * high + ratio * low;
      pairs.push_back({area, side, key});
    }
  }
  if (complete && pairs.size() >= 2)
  {
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const SidePair& first, const SidePair& second) { return first.key < second.key; });
    if (direction < 0)
      std::reverse(pairs.begin(), pairs.end());
  }
  return HandOutPairs(pairs, count, sides);
}

VyrQelTopArea** VyrQelTopAreaManager::GetAreasOnContour(VyrQelTopDomainContour* contour, int& count,
                                                        int*& sides) const
{
  count = 0;
  sides = nullptr;
  if (!contour)
    return nullptr;
  std::vector<SidePair> pairs;
  for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
  {
    VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
    int n = 0;
    int* useSides = nullptr;
    VyrQelTopArea** useAreas = GetAreasOnEdgeUse(use, n, use && use->IsPositive() ? 1 : -1, 0.5, useSides, 0);
    for (int k = 0; k < n; ++k)
      pairs.push_back({useAreas[k], useSides[k], 0.0});
    delete[] useAreas;
    delete[] useSides;
  }
  return HandOutPairs(pairs, count, sides);
}

void VyrQelTopAreaManager::GetAreasOnOtherContour(int index, VyrQelTopArea** areas, int* sides, int count,
                                                  int& indexOnOther, VyrQelTopArea**& otherAreas,
                                                  int*& otherSides, int& otherCount) const
{
  delete[] otherAreas;
  delete[] otherSides;
  otherAreas = nullptr;
  otherSides = nullptr;
  otherCount = 0;
  indexOnOther = -1;
  if (count == 0 || !areas || !sides || index < 0 || index >= count || !areas[index])
    return;
  VyrQelTopArea* area = areas[index];
  const int side = sides[index];
  VyrQelTopEdgeUse* use1 = area->GetEdgeUse(side);
  VyrQelTopEdgeUse* use2 = area->GetEdgeUse(3 - side);
  if (!use1 || !use2 || !use1->GetContour() || !use2->GetContour())
    return;
  if (use1->GetContour() == use2->GetContour())
  {
    otherCount = count;
    otherAreas = new VyrQelTopArea*[static_cast<std::size_t>(count)];
    otherSides = new int[static_cast<std::size_t>(count)];
    std::copy(areas, areas + count, otherAreas);
    std::copy(sides, sides + count, otherSides);
  }
  else
    otherAreas = GetAreasOnContour(use2->GetContour(), otherCount, otherSides);
  for (int k = 0; k < otherCount; ++k)
    if (otherAreas[k] == area && otherSides[k] == 3 - side)
    {
      indexOnOther = k;
      return;
    }
  // The callers skip an index of -1.
  VYR_QEL_LOG_ERROR(
      "\"VyrQelTopAreaManager::GetAreasOnOtherContour ( NumAreaOtherContour >= NbAreaOtherContour ) \"",
      E_FAIL);
}

void VyrQelTopAreaManager::InsertAreaInList(VyrQelTopArea* newArea, int& index, VyrQelTopArea**& areas,
                                            int*& sides, int& count) const
{
  if (!areas || !sides || index < 0 || index >= count || !areas[index] || sides[index] < 1)
    return;
  VyrQelTopArea* reference = areas[index];
  const int side = sides[index];
  // The other side of the reference is in the list only when both sides lie on this contour; without
  // an edge use on each side the contours cannot be compared and only the listed side counts.
  VyrQelTopEdgeUse* use1 = reference->GetEdgeUse(side);
  VyrQelTopEdgeUse* use2 = reference->GetEdgeUse(3 - side);
  const bool bothHere = use1 && use2 && use1->GetContour() && use1->GetContour() == use2->GetContour();
  std::vector<SidePair> pairs;
  pairs.reserve(static_cast<std::size_t>(count) + 2);
  std::vector<SidePair> tail;
  bool onlyDeletedBefore = true;
  for (int k = 0; k < count; ++k)
  {
    VyrQelTopArea* area = areas[k];
    if (area == reference && sides[k] == side)
    {
      index = static_cast<int>(pairs.size());
      pairs.push_back({area, side, 0.0});
      pairs.push_back({newArea, side, 0.0});
    }
    else if (area == reference && bothHere)
    {
      // The new area follows the reference along the strip, so its other side comes before the
      // reference's; when only deleted areas come before, the list wraps and it closes the list.
      if (onlyDeletedBefore)
        tail.push_back({newArea, sides[k], 0.0});
      else
        pairs.push_back({newArea, sides[k], 0.0});
      pairs.push_back({area, sides[k], 0.0});
    }
    else
      pairs.push_back({area, sides[k], 0.0});
    if (area && !area->IsDeleted())
      onlyDeletedBefore = false;
  }
  pairs.insert(pairs.end(), tail.begin(), tail.end());
  delete[] areas;
  delete[] sides;
  areas = HandOutPairs(pairs, count, sides);
}

VyrQelTopArea* VyrQelTopAreaManager::GetBoundaryArea(VyrQelTopEdgeUse* edgeUse, int& end)
{
  end = 0;
  VyrQelTopEdgeUse* next = edgeUse ? edgeUse->GetNextInContour() : nullptr;
  if (!next)
    return nullptr;
  VyrQelArrayOfPtr list;
  GetAreasOnEdgeUse(next, &list, 1);
  VyrQelTopArea* found = nullptr;
  int foundEnd = 0;
  int count = 0;
  for (VyrQelTopArea* area : VyrTyped<VyrQelTopArea>(list))
  {
    if (!area || area->IsDeleted())
      continue;
    const int answer = area->IsEdgeUseExtremity(edgeUse);
    if (answer > 0)
    {
      ++count;
      found = area;
      foundEnd = answer;
    }
  }
  if (count == 1)
  {
    end = foundEnd;
    return found;
  }
  if (count > 1)
    VyrQelTraceServices::_Print->TraPrint("EdgeUse extremites de plusieurs zones minces : ERROR");
  return nullptr;
}

VyrQelTopArea* VyrQelTopAreaManager::GetLongitudinalBoundaryArea(VyrQelTopEdgeUse* edgeUse, int& end)
{
  end = 0;
  VyrQelTopEdge* edge = edgeUse ? edgeUse->GetEdge() : nullptr;
  if (!edge || edge->IsFree())
    return nullptr;
  VyrQelTopEdgeUseIterator uses(edge, 0, edgeUse);
  VyrQelTopEdgeUse* other = uses.Next();
  if (other == edgeUse)
    other = uses.Next();
  return other ? GetBoundaryArea(other, end) : nullptr;
}

unsigned char VyrQelTopAreaManager::AreComparable(VyrQelTopEdgeUse* eu1, VyrMathBox* box1,
                                                  VyrQelTopEdgeUse* eu2, VyrMathBox* box2) const
{
  if (!eu1 || !box1 || !eu2 || !box2)
    return 0;
  if (eu1 == eu2)
    return 1;
  if (eu1->GetEdge() == eu2->GetEdge())
    return 0;
  const double reach = kComparableReach * _WidthLimit;
  return box1->SquareDistanceTo(*box2) <= reach * reach;
}
