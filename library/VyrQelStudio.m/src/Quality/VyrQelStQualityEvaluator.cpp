// The quality evaluator: loading and the tables of nodes and edges.
// The rating, aggregation and filters live in VyrQelStQualityEvaluatorRating.cpp, the node moves and
// the smoothing in VyrQelStQualityEvaluatorSmooth.cpp, the measures of a loaded set in
// VyrQelStQualityEvaluatorMeasures.cpp.
#include "VyrQelStQualityEvaluator.h"

#include "VyrIQelConnectivity.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelCriterion.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelCriterionServices.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelGeometricalEnginePub.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityEvaluatorLocal.h"
#include "VyrQelTraceServices.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <span>
#include <utility>
#include <vector>

const double VyrQelStQualityEvaluator::_EspilonLength = 0.0005;
const double VyrQelStQualityEvaluator::_EspilonShape = 1e-05;
int VyrQelStQualityEvaluator::_NbEvaluations = 0;
int VyrQelStQualityEvaluator::_NbElementEvaluations = 0;
double VyrQelStQualityEvaluator::_Cpu = 0.0;

using namespace VyrQelStQualityEvaluatorLocal;

namespace
{
constexpr int kHashThreshold = 15;  // linear lookups below, hashes from this many entries on
constexpr int kElementStep = 20;
constexpr int kNodeStep = 10;
constexpr int kEdgeStep = 10;
constexpr int kAdjacencyStep = 10;

bool SamePair(const VyrQelStQualityEvaluator::QEEdge& edge, const VyrQelStNode* first,
              const VyrQelStNode* second)
{
  return (edge._Nodes[0] == first && edge._Nodes[1] == second) ||
         (edge._Nodes[0] == second && edge._Nodes[1] == first);
}

// The same for both orders of the pair: an edge is found from either end.
std::size_t PairHash(const void* first, const void* second) { return PointerHash(first) ^ PointerHash(second); }

// The slot of `hash` in a power-of-two table where `matches` holds, or the free slot that ends the
// probe.
template <typename Matches>
std::size_t Probe(const std::vector<std::int32_t>& slots, std::size_t hash, Matches matches)
{
  const std::size_t mask = slots.size() - 1;
  std::size_t at = hash & mask;
  while (slots[at] >= 0 && !matches(slots[at]))
    at = (at + 1) & mask;
  return at;
}

// Engines off the support left by evaluators that are gone, for the next ones of the thread. The
// optimiser makes and drops evaluators by the ten thousand, each for a handful of elements, and an
// engine is loaded afresh on every use: one made earlier rates as a new one does.
class EnginePool
{
public:
  static EnginePool& OfThread()
  {
    thread_local EnginePool pool;
    return pool;
  }

  std::unique_ptr<VyrQelGeometricalEngine> Take(const VyrIQelConnectivity* connectivity)
  {
    for (Shelf& shelf : _shelves)
      if (shelf.Connectivity == connectivity && !shelf.Engines.empty())
      {
        std::unique_ptr<VyrQelGeometricalEngine> engine = std::move(shelf.Engines.back());
        shelf.Engines.pop_back();
        return engine;
      }
    return nullptr;
  }

  void Give(const VyrIQelConnectivity* connectivity, std::unique_ptr<VyrQelGeometricalEngine> engine)
  {
    for (Shelf& shelf : _shelves)
      if (shelf.Connectivity == connectivity)
      {
        if (shelf.Engines.size() < kEnginesKept)
          shelf.Engines.push_back(std::move(engine));
        return;
      }
    _shelves.push_back({connectivity, {}});
    _shelves.back().Engines.push_back(std::move(engine));
  }

private:
  static constexpr std::size_t kEnginesKept = 256;  // a connectivity: more than a work studio loads at once
  struct Shelf
  {
    const VyrIQelConnectivity* Connectivity = nullptr;
    std::vector<std::unique_ptr<VyrQelGeometricalEngine>> Engines;
  };
  std::vector<Shelf> _shelves;
};
// Node tables left by evaluators that are gone, for the next ones of the thread: a record keeps the
// storage of its adjacency lists, which a new evaluator would otherwise allocate again node after
// node. A table comes back as Init leaves it (no point, nothing moved, no target angle), as a
// reloaded evaluator has it; large tables are not kept.
class NodeTablePool
{
public:
  using Table = std::vector<VyrQelStQualityEvaluator::QENode>;

  static NodeTablePool& OfThread()
  {
    thread_local NodeTablePool pool;
    return pool;
  }

  Table Take()
  {
    if (_tables.empty())
      return {};
    Table table = std::move(_tables.back());
    _tables.pop_back();
    return table;
  }

  void Give(Table table)
  {
    if (!table.empty() && table.size() <= kLargestKept && _tables.size() < kTablesKept)
      _tables.push_back(std::move(table));
  }

private:
  static constexpr std::size_t kTablesKept = 8;      // evaluators alive at once on a thread, about
  static constexpr std::size_t kLargestKept = 1024;  // records: the small loads of the optimiser
  std::vector<Table> _tables;
};
}  // namespace

VyrQelStQualityEvaluator::VyrQelStQualityEvaluator(VyrIQelStudio* studio)
    : _WorkList(std::make_unique<VyrQelStListOfObjects>(10)),
      _Studio(studio),
      _NodeSlots(),
      _EdgeSlots(),
      _Nodes(NodeTablePool::OfThread().Take()),
      _NodeCapacity(static_cast<std::int32_t>(_Nodes.size()))
{
  if (!_Studio)
  {
    VYR_QEL_LOG_ERROR("\"Null Studio!!!\"", E_FAIL);
    return;
  }
  if (VyrIQelCriteriaSet* criteriaSet = _Studio->GetCriteriaSet())
    SetCriteriaSet(criteriaSet);
}

VyrQelStQualityEvaluator::~VyrQelStQualityEvaluator()
{
  EnginePool& pool = EnginePool::OfThread();
  for (std::size_t i = 0; i < _Elements.size(); ++i)
  {
    VyrQelStQEElement& element = _Elements[i];
    if (element._Engine && !_EnginesOnSupport[i])
      pool.Give(element._Connectivity, std::unique_ptr<VyrQelGeometricalEngine>(element._Engine));
    else
      delete element._Engine;
  }
  for (SpareEngine& spare : _SpareEngines)
    pool.Give(spare._Connectivity, std::move(spare._Engine));
  for (QENode& node : _Nodes)
  {
    delete node._Point;
    delete node._Committed;
    node._Point = nullptr;
    node._Committed = nullptr;
    node._Moved = 0;
    node._Fixed = 0;
    node._Angle = -1.0;
  }
  NodeTablePool::OfThread().Give(std::move(_Nodes));
  if (_CriteriaSet)
    _CriteriaSet->Release();
}

HRESULT VyrQelStQualityEvaluator::Init()
{
  for (int i = 0; i < _NbNodes; ++i)
  {
    QENode& node = _Nodes[i];
    delete node._Point;
    delete node._Committed;
    node._Point = nullptr;
    node._Committed = nullptr;
    node._Moved = 0;
    node._Fixed = 0;
    node._Angle = -1.0;
  }
  for (int i = 0; i < _NbEdges; ++i)
    _Edges[i] = QEEdge();
  _CaracteristicLength = -1.0;
  _NbElements = 0;
  _NbNodes = 0;
  _NbEdges = 0;
  _EdgesBuilt = 0;
  _Infos._NbElements = 0;
  _Evaluated = 0;
  _Infos._Regularity = 0.0;
  _Infos._RegularitySum = 0.0;
  _OrientationCheck = -1;
  std::fill(_NodeSlots.begin(), _NodeSlots.end(), -1);
  std::fill(_EdgeSlots.begin(), _EdgeSlots.end(), -1);
  return S_OK;
}

HRESULT VyrQelStQualityEvaluator::AddElement(VyrQelStObject* object)
{
  if (!object)
    return E_INVALIDARG;
  for (int i = 0; i < _NbElements; ++i)
    if (_Elements[i]._Object == object)
      return S_FALSE;

  VyrIQelConnectivity* connectivity = object->GetConnectivity();
  _WorkList->Reset();
  VYR_TRY(object->GetComposition(*_WorkList));
  VyrIQelStPartition* partition = object->GetPartition();
  if (!partition)
    return E_UNEXPECTED;

  int count = 0;
  VyrQelStObject** items = _WorkList->GetTable(count);
  if (static_cast<int>(_WorkNodes.size()) < count)
    _WorkNodes.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    _WorkNodes[i] = static_cast<VyrQelStNode*>(items[i]);
  VYR_TRY(AddElement(connectivity, count, _WorkNodes.data(), partition));
  _Elements[_NbElements - 1]._Object = object;
  return S_OK;
}

HRESULT VyrQelStQualityEvaluator::AddElement(const VyrIQelConnectivity* connectivity, int nbNodes,
                                             VyrQelStNode* const* nodes, VyrIQelStPartition* partition)
{
  if (!connectivity)
    return E_INVALIDARG;
  if (nbNodes < 0 || (nbNodes > 0 && !nodes))
    return E_INVALIDARG;

  // Room for one more element, and for its nodes in the work arrays.
  if (_NbElements == _ElementCapacity)
  {
    _ElementCapacity += kElementStep;
    _Elements.resize(static_cast<std::size_t>(_ElementCapacity));
    _EnginesOnSupport.resize(static_cast<std::size_t>(_ElementCapacity), 0);
    _ElementNormals.resize(3 * static_cast<std::size_t>(_ElementCapacity), 0.0);
    _Infos._Elements = _Elements.data();
    _Infos._Normals = _ElementNormals.data();
  }
  VyrQelStQEElement& element = _Elements[_NbElements];
  element._NodeIndices.resize(static_cast<std::size_t>(nbNodes));
  if (nbNodes > _WorkCapacity)
  {
    _WorkCapacity = nbNodes;
    _WorkCoordinates.resize(3 * static_cast<std::size_t>(nbNodes));
    _WorkCoordinatePointers.resize(static_cast<std::size_t>(nbNodes));
    _WorkPoints.resize(static_cast<std::size_t>(nbNodes));
  }

  for (int i = 0; i < nbNodes; ++i)
  {
    _WorkPoints[i] = nullptr;
    _WorkCoordinatePointers[i] = nullptr;
    if (!nodes[i])
      continue;
    // The engine copies the coordinates from where the node's point keeps them; a node without a
    // point stands at the origin.
    const double* xyz = nodes[i]->GetCoordinates();
    if (!xyz)
    {
      std::fill_n(&_WorkCoordinates[3 * i], 3, 0.0);
      xyz = &_WorkCoordinates[3 * i];
    }
    _WorkCoordinatePointers[i] = xyz;
    _WorkPoints[i] = nodes[i]->GetPosition();
  }

  // The engine: kept when the record was last used for the same connectivity and support mode.
  // Otherwise an engine off the support is set aside, and one set aside before for the
  // connectivity, or a new one, takes its place: a table that mixes triangles and quadrangles from
  // one load to the next creates no engine once it has one of each kind a record. Engines on the
  // support keep a geometry and are not passed from one record to another.
  // An engine off the support comes from the evaluators gone before when none is set aside here.
  const bool onSupport = _SupportMode == OnSupport;
  unsigned char& engineOnSupport = _EnginesOnSupport[static_cast<std::size_t>(_NbElements)];
  const bool reusable =
      element._Engine && element._Connectivity == connectivity && (engineOnSupport != 0) == onSupport;
  if (!reusable)
  {
    if (element._Engine && !engineOnSupport)
      _SpareEngines.push_back(
          {element._Connectivity, std::unique_ptr<VyrQelGeometricalEngine>(element._Engine)});
    else
      delete element._Engine;
    element._Engine = nullptr;
    element._Connectivity = connectivity;
    engineOnSupport = onSupport ? 1 : 0;
    const auto spare =
        std::find_if(_SpareEngines.rbegin(), _SpareEngines.rend(),
                     [&](const SpareEngine& kept) { return kept._Connectivity == connectivity; });
    if (!onSupport && spare != _SpareEngines.rend())
    {
      element._Engine = spare->_Engine.release();
      _SpareEngines.erase(std::next(spare).base());
    }
    else if (onSupport)
      element._Engine = connectivity->CreateGeometricalEnginePub();
    else if (std::unique_ptr<VyrQelGeometricalEngine> kept = EnginePool::OfThread().Take(connectivity))
      element._Engine = kept.release();
    else
      element._Engine = connectivity->CreateGeometricalEngine();
    if (!element._Engine)
      return VYR_FAIL("no geometric engine is made for the connectivity");
  }
  if (onSupport)
  {
    auto* engine = static_cast<VyrQelGeometricalEnginePub*>(element._Engine);
    VYR_TRY(engine->Init(_WorkPoints.data()));
    if (partition)
      engine->SetGeometry(partition->GetGeometry());
  }
  else
  {
    VYR_TRY(element._Engine->Init(_WorkCoordinatePointers.data()));
  }

  element._NbNodes = nbNodes;
  element._Object = nullptr;
  element._Partition = partition;

  for (int i = 0; i < nbNodes; ++i)
  {
    const int index = AddNode(nodes[i], i);
    if (index < 0)
      return VYR_FAIL("a node of the element cannot be added");
    element._NodeIndices[i] = index;
  }

  // The element's edges enter the edge table when it is first read (few loads read it); their
  // nodes are checked now, once for a connectivity and node count.
  if (connectivity != _EdgesCheckedFor || nbNodes != _EdgesCheckedNodes)
  {
    const int nbEdges = connectivity->GetNumberOfEdges();
    for (int e = 0; e < nbEdges; ++e)
    {
      int count = 0;
      const int* local = nullptr;
      if (FAILED(connectivity->GetEdgeNodes(e, count, local)) || count < 2)
        return VYR_FAIL("an edge of the connectivity has fewer than two nodes");
      if (local[0] >= nbNodes || local[count - 1] >= nbNodes)
        return VYR_FAIL("an edge of the connectivity names a node the element lacks");
    }
    _EdgesCheckedFor = connectivity;
    _EdgesCheckedNodes = nbNodes;
  }

  if (_OrientationCheck == -1)
    _OrientationCheck = onSupport ? 0 : (connectivity->GetDimension() < 3 ? 1 : 0);

  element._Evaluated = 0;
  element._Shifted = 0;
  ++_NbElements;
  _Infos._NbElements = _NbElements;
  _Evaluated = 0;
  return S_OK;
}

HRESULT VyrQelStQualityEvaluator::SetCriteriaSet(VyrIQelCriteriaSet* criteriaSet)
{
  // A set released here may be freed and another made at its address: the memo forgets it.
  if (_Memo)
    _Memo->Clear();
  _Evaluated = 0;
  for (int i = 0; i < _NbElements; ++i)
    _Elements[i]._Evaluated = 0;
  // The new set is referenced before the old one is released: given the set it already holds, and
  // holds alone, the evaluator would otherwise free it before taking it again.
  if (criteriaSet)
    criteriaSet->AddRef();
  if (_CriteriaSet)
    _CriteriaSet->Release();
  _CriteriaSet = criteriaSet;
  if (!_CriteriaSet)
    return S_FALSE;

  // One of the platform's criteria in the set that compares elements with their geometry (few do:
  // that is asked first).
  const std::span<VyrIQelCriterion* const> known = VyrQelCriterionServices::GetAllCriteria();
  for (int i = 1; i <= _CriteriaSet->GetNumberOfCriteria(); ++i)
  {
    VyrIQelCriterion* criterion = _CriteriaSet->GetCriterion(i);
    if (criterion && criterion->NeedsGeometry() &&
        std::find(known.begin(), known.end(), criterion) != known.end())
    {
      _SupportMode = OnSupport;
      break;
    }
  }
  return S_OK;
}

VyrQelStQualityEvaluator::QENode* VyrQelStQualityEvaluator::GetQENodes(int& count)
{
  count = _NbNodes;
  return _Nodes.data();
}

VyrQelStQualityEvaluator::QEEdge* VyrQelStQualityEvaluator::GetQEEdges(int& count)
{
  BuildEdges();
  count = _NbEdges;
  return _Edges.data();
}

HRESULT VyrQelStQualityEvaluator::GetGeometricalEngines(int& count, VyrQelGeometricalEngine**& engines) const
{
  count = 0;
  engines = nullptr;
  if (_NbElements == 0)
    return S_FALSE;
  engines = new VyrQelGeometricalEngine*[static_cast<std::size_t>(_NbElements)];
  for (int i = 0; i < _NbElements; ++i)
    if (_Elements[i]._Engine)
      engines[count++] = _Elements[i]._Engine;
  return S_OK;
}

int VyrQelStQualityEvaluator::Find(const VyrQelStNode* node) const
{
  if (!node)
    return -1;
  if (_NbNodes < kHashThreshold)
  {
    for (int i = 0; i < _NbNodes; ++i)
      if (_Nodes[i]._Node == node)
        return i;
    return -1;
  }
  const std::size_t at =
      Probe(_NodeSlots, PointerHash(node), [&](std::int32_t index) { return _Nodes[index]._Node == node; });
  return _NodeSlots[at];
}

int VyrQelStQualityEvaluator::Find(const VyrQelStNode* first, const VyrQelStNode* second)
{
  BuildEdges();
  return FindEdge(first, second);
}

int VyrQelStQualityEvaluator::FindEdge(const VyrQelStNode* first, const VyrQelStNode* second) const
{
  if (!first || !second)
    return -1;
  if (_NbEdges < kHashThreshold)
  {
    for (int i = 0; i < _NbEdges; ++i)
      if (SamePair(_Edges[i], first, second))
        return i;
    return -1;
  }
  const std::size_t at = Probe(_EdgeSlots, PairHash(first, second),
                               [&](std::int32_t index) { return SamePair(_Edges[index], first, second); });
  return _EdgeSlots[at];
}

// Enters the table entries from `first` on in an index kept at most half full. The index is
// rebuilt, larger, only when a set larger than any before is loaded; otherwise it keeps its size.
void VyrQelStQualityEvaluator::IndexNode(int first)
{
  if (2 * static_cast<std::size_t>(_NbNodes) >= _NodeSlots.size())
  {
    std::size_t size = std::max<std::size_t>(_NodeSlots.size(), 64);
    while (size <= 2 * static_cast<std::size_t>(_NbNodes))
      size *= 2;
    _NodeSlots.assign(size, -1);
    first = 0;
  }
  for (int i = first; i < _NbNodes; ++i)
    _NodeSlots[Probe(_NodeSlots, PointerHash(_Nodes[i]._Node), [](std::int32_t) { return false; })] = i;
}

void VyrQelStQualityEvaluator::IndexEdge(int first)
{
  if (2 * static_cast<std::size_t>(_NbEdges) >= _EdgeSlots.size())
  {
    std::size_t size = std::max<std::size_t>(_EdgeSlots.size(), 64);
    while (size <= 2 * static_cast<std::size_t>(_NbEdges))
      size *= 2;
    _EdgeSlots.assign(size, -1);
    first = 0;
  }
  for (int i = first; i < _NbEdges; ++i)
    _EdgeSlots[Probe(_EdgeSlots, PairHash(_Edges[i]._Nodes[0], _Edges[i]._Nodes[1]),
                     [](std::int32_t) { return false; })] = i;
}

int VyrQelStQualityEvaluator::FindOrAdd(VyrQelStNode* node, int& index)
{
  index = Find(node);
  if (index >= 0)
    return 0;
  index = _NbNodes;
  return 1;
}

int VyrQelStQualityEvaluator::FindOrAdd(VyrQelStNode* first, VyrQelStNode* second, int& index)
{
  BuildEdges();
  index = FindEdge(first, second);
  if (index >= 0)
    return 0;
  index = _NbEdges;
  return 1;
}

int VyrQelStQualityEvaluator::AddNode(VyrQelStNode* node, int localIndex)
{
  if (!node)
    return -1;
  int index = -1;
  if (FindOrAdd(node, index))
  {
    VyrIQelStPartition* partition = node->GetPartition();
    if (!partition)
      return -1;
    if (_NbNodes == _NodeCapacity)
    {
      _NodeCapacity += kNodeStep;
      _Nodes.resize(static_cast<std::size_t>(_NodeCapacity));
    }
    QENode& record = _Nodes[index];
    record._Node = node;
    record._NbElements = 0;
    record._Worst = 0.0;
    record._Second = 0.0;
    record._Average = 0.0;
    record._Fixed = (node->IsFrozen() || partition->IsFrozen() || !partition->IsSmoothable()) ? 1 : 0;
    ++_NbNodes;
    if (_NbNodes >= kHashThreshold)
      IndexNode(_NbNodes == kHashThreshold ? 0 : index);
  }

  QENode& record = _Nodes[index];
  if (record._NbElements == record._Capacity)
  {
    record._Capacity += kAdjacencyStep;
    record._Elements.resize(static_cast<std::size_t>(record._Capacity), -1);
    record._LocalIndices.resize(static_cast<std::size_t>(record._Capacity), -1);
    record._Marks.resize(static_cast<std::size_t>(record._Capacity), 0);
  }
  record._Elements[record._NbElements] = _NbElements;
  record._LocalIndices[record._NbElements] = localIndex;
  record._Marks[record._NbElements] = 0;
  ++record._NbElements;
  return index;
}

// Enters the edges of the elements loaded since the last call, element after element and each
// element's edges in its connectivity's order: the table is the one that entering them at each load
// would give. Each edge joins the first and the last node of its list; mid-side nodes are skipped.
void VyrQelStQualityEvaluator::BuildEdges()
{
  for (; _EdgesBuilt < _NbElements; ++_EdgesBuilt)
  {
    const VyrQelStQEElement& element = _Elements[static_cast<std::size_t>(_EdgesBuilt)];
    const int nbEdges = element._Connectivity->GetNumberOfEdges();
    for (int e = 0; e < nbEdges; ++e)
    {
      int count = 0;
      const int* local = nullptr;
      element._Connectivity->GetEdgeNodes(e, count, local);  // checked at the load
      AddEdge(_Nodes[static_cast<std::size_t>(element._NodeIndices[static_cast<std::size_t>(local[0])])]._Node,
              _Nodes[static_cast<std::size_t>(element._NodeIndices[static_cast<std::size_t>(local[count - 1])])]._Node);
    }
  }
}

int VyrQelStQualityEvaluator::AddEdge(VyrQelStNode* first, VyrQelStNode* second)
{
  if (!first || !second)
    return -1;
  int index = FindEdge(first, second);
  if (index >= 0)
    return index;
  index = _NbEdges;
  if (_NbEdges == _EdgeCapacity)
  {
    _EdgeCapacity += kEdgeStep;
    _Edges.resize(static_cast<std::size_t>(_EdgeCapacity));
  }
  QEEdge& edge = _Edges[index];
  edge._Size = -1.0;
  edge._Nodes[0] = first;
  edge._Nodes[1] = second;
  ++_NbEdges;
  if (_NbEdges >= kHashThreshold)
    IndexEdge(_NbEdges == kHashThreshold ? 0 : index);
  return index;
}
