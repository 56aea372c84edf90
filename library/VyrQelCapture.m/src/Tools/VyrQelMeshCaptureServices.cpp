// The element edges of other mesh parts that lie near a chain of curves or on CAD cells, and the
// smallest element edge of a set of parts.
#include "VyrQelMeshCaptureServices.h"

#include "VyrIQelAssociativity.h"
#include "VyrIQelAssociativityPrivate.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMeshPartPrivate.h"
#include "VyrMathBox.h"
#include "VyrQelEdge.h"
#include "VyrQelElement.h"
#include "VyrQelFEEntities.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshElementIter.h"
#include "VyrQelMeshModelServices.h"
#include "VyrQelMeshPartServicesPrivate.h"
#include "VyrQelNode.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTraceServices.h"
#include "VyrQelWorkAccess.h"

#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

namespace
{
constexpr int kSourceTableSize = 100;
constexpr int kSourceTableGrowth = 32;
constexpr int kProximityRoom = 200;
constexpr int kProximityRoomWithoutCurves = 500;
constexpr int kAssociativityRoom = 100;

// A growing array of edge records on the runtime heap, handed to the caller at the end.
class EdgeRecords
{
public:
  explicit EdgeRecords(int room) : _room(room > 0 ? room : 1) {}
  ~EdgeRecords() { std::free(_edges); }
  EdgeRecords(const EdgeRecords&) = delete;
  EdgeRecords& operator=(const EdgeRecords&) = delete;

  bool Add(VyrQelElement* element, int localEdge)
  {
    if (!_edges || _count == _room)
    {
      const int room = _edges ? 2 * _room : _room;
      auto* grown = static_cast<VyrQelEdge*>(std::realloc(_edges, sizeof(VyrQelEdge) * room));
      if (!grown)
        return false;
      _edges = grown;
      _room = room;
    }
    new (_edges + _count++) VyrQelEdge(element, localEdge);
    return true;
  }
  int Count() const { return _count; }
  VyrQelEdge* Data() { return _edges; }
  // The first `kept` records for the caller: null when there are none.
  void Release(int kept, int& count, VyrQelEdge*& edges)
  {
    _count = kept;
    count = _count;
    edges = _count > 0 ? _edges : nullptr;
    if (_count == 0)
      std::free(_edges);
    _edges = nullptr;
    _count = 0;
  }

private:
  VyrQelEdge* _edges = nullptr;
  int _room = 0;
  int _count = 0;
};

// The union of the curves' boxes inflated by the tolerance; with no curve every point is inside.
class SearchBox
{
public:
  HRESULT Build(double tolerance, int nbCurves, VyrQelTessCurve* const* curves)
  {
    _any = nbCurves <= 0 || !curves;
    if (_any)
      return S_OK;
    VyrMathBox box;
    for (int i = 0; i < nbCurves; ++i)
      if (curves[i])
      {
        VyrMathBox curveBox;
        curves[i]->Get3DBoundingBox(curveBox);
        box.AddInside(curveBox);
      }
    if (box.IsEmpty())
      return E_FAIL;
    box.Inflate(tolerance);
    box.GetLimits(_min[0], _max[0], _min[1], _max[1], _min[2], _max[2]);
    return S_OK;
  }
  bool Contains(const VyrQelNode* node) const
  {
    if (_any)
      return true;
    if (!node)
      return false;
    const double* xyz = node->GetCoordinates();
    for (int axis = 0; axis < 3; ++axis)
      if (xyz[axis] < _min[axis] || xyz[axis] > _max[axis])
        return false;
    return true;
  }
  bool HasCurves() const { return !_any; }

private:
  bool _any = true;
  double _min[3] = {0.0, 0.0, 0.0};
  double _max[3] = {0.0, 0.0, 0.0};
};

// The private capture test of a mesh part: the host lets other parts capture its mesh.
bool IsCapturable(VyrIQelMeshPart* part)
{
  if (!part)
    return false;
  VyrIQelMeshPartPrivate* privatePart = nullptr;
  if (FAILED(part->QueryInterface(IID_VyrIQelMeshPartPrivate, reinterpret_cast<void**>(&privatePart))) ||
      !privatePart)
    return false;
  const bool capturable = privatePart->IsCapturable();
  privatePart->Release();
  return capturable;
}

VyrBaseUnknown* ImplOf(VyrIQelMeshPart* part)
{
  return part ? part->GetImpl() : nullptr;
}

bool SameImpl(VyrIQelMeshPart* a, VyrIQelMeshPart* b)
{
  return a && b && ImplOf(a) == ImplOf(b);
}

// The edge of an element with a node in the box: its first and last node decide.
bool EdgeInBox(VyrQelElement* element, int localEdge, const SearchBox& box)
{
  if (!box.HasCurves())
    return true;
  std::vector<VyrQelNode*> nodes;
  if (FAILED(VyrQelMeshModelServices::GetNodes(VyrQelEdge(element, localEdge), nodes)))
    return false;
  for (VyrQelNode* node : nodes)
    if (box.Contains(node))
      return true;
  return false;
}

// Adds the edges of an element that the box accepts, the edge table of its connectivity read once
// for consecutive elements of one connectivity.
bool AddElementEdges(VyrQelElement* element, const SearchBox& box, EdgeRecords& records)
{
  VyrIQelConnectivity* connectivity = element->GetConnectivity();
  if (!connectivity)
    return true;
  int count = 0;
  const int* offsets = nullptr;
  const int* indices = nullptr;
  connectivity->GetEdgeTable(count, offsets, indices);
  for (int edge = 0; edge < count; ++edge)
  {
    bool inside = !box.HasCurves();
    for (int k = offsets[edge]; !inside && k < offsets[edge + 1]; ++k)
      inside = box.Contains(element->GetNode(indices[k]));
    if (inside && !records.Add(element, edge))
      return false;
  }
  return true;
}
}  // namespace

HRESULT VyrQelMeshCaptureServices::ComputeMinEdgeSize(const VyrQelListOfMeshPart* parts, double& minimum, int halve)
{
  if (!parts || parts->IsEmpty())
    return E_INVALIDARG;
  minimum = 0.0;
  std::vector<VyrIQelMeshPart*> list(parts->begin(), parts->end());
  std::vector<VyrQelElement*> elements;
  VyrQelMeshPartServicesPrivate::GetElements(list, elements);
  if (elements.empty())
    return VYR_FAIL("the mesh parts have no elements");
  minimum = std::numeric_limits<double>::max();
  bool contributed = false;
  for (VyrQelElement* element : elements)
  {
    VyrIQelConnectivity* connectivity = element ? element->GetConnectivity() : nullptr;
    if (!connectivity || connectivity->GetDimension() == 1)
      continue;
    std::unique_ptr<VyrQelGeometricalEngine> engine(connectivity->CreateGeometricalEngine());
    if (!engine || FAILED(engine->Init(element)))
      continue;
    double size = engine->GetSmallestSize();
    if (halve && connectivity->GetOrder() == 2)
      size *= 0.5;
    if (size < minimum)
      minimum = size;
    contributed = true;
  }
  return contributed ? S_OK : E_FAIL;
}

HRESULT VyrQelMeshCaptureServices::FilterMeshEdges(int& count, VyrQelEdge* edges, VyrIQelMeshPart* current,
                                                   int nbSources, VyrIQelMeshPart* const* sources)
{
  if (count == 0)
    return S_OK;
  if (!edges)
  {
    VyrQelTraceServices::Exit("MeshEdges is NULL.", 1, __FILE__, __LINE__);
    return E_INVALIDARG;
  }
  VyrQelHashPTab sourceTable(kSourceTableSize, kSourceTableGrowth);
  for (int i = 0; i < nbSources && sources; ++i)
    if (sources[i] && sourceTable.FindOrAdd(ImplOf(sources[i])) < 0)
      return E_OUTOFMEMORY;
  const bool withSources = nbSources > 0 && sources;

  auto eligible = [&](VyrIQelMeshPart* part) {
    if (!part || SameImpl(part, current))
      return false;
    if (withSources && !sourceTable.IsIn(ImplOf(part)))
      return false;
    return IsCapturable(part);
  };

  VyrIQelMeshPart* lastPart = nullptr;  // referenced while it is the current one
  bool lastVerdict = false;
  int kept = 0;
  for (int i = 0; i < count; ++i)
  {
    VyrQelElement* element = edges[i].GetElement();
    VyrQelMeshDomain* domain = element ? element->GetMeshDomain() : nullptr;
    VyrIQelMeshPart* part = domain ? domain->GetMeshPart() : nullptr;
    if (part != lastPart)
    {
      if (lastPart)
        lastPart->Release();
      lastPart = part;
      if (lastPart)
        lastPart->AddRef();
      lastVerdict = eligible(part);
    }
    if (lastVerdict)
      edges[kept++] = edges[i];
  }
  if (lastPart)
    lastPart->Release();
  count = kept;
  return VyrQelMeshModelServices::RemoveDuplicates(count, edges);
}

HRESULT VyrQelMeshCaptureServices::GetMeshEdgesByAssociativity(VyrIQelMeshPart* meshPart, int nbCells,
                                                               VyrCell* const* cells, VyrQelPath* const* paths,
                                                               int nbSources, VyrIQelMeshPart* const* sources,
                                                               int& count, VyrQelEdge*& edges)
{
  count = 0;
  edges = nullptr;
  VyrIQelMeshManager* manager = meshPart ? meshPart->GetMeshManager() : nullptr;
  VyrIQelAssociativity* associativity = manager ? manager->GetAssociativity() : nullptr;
  if (!associativity)
    return VYR_FAIL("the mesh part's manager has no associativity");
  EdgeRecords records(kAssociativityRoom);
  for (int i = 0; i < nbCells && cells && paths; ++i)
  {
    if (!cells[i] || !paths[i])
      continue;
    VyrQelListOfFEEntities entities;
    if (FAILED(associativity->GetAssociatedEntities(paths[i], cells[i], entities)))
      continue;
    for (VyrQelFEEntities* set : entities)
      if (set && set->GetType() == VyrQelFEEntityType::Edges)
        for (int k = 0; k < set->GetNumberOfEntities(); ++k)
          if (!records.Add(set->GetEdges()[k].GetElement(), set->GetEdges()[k].GetLocalNumber()))
            return E_OUTOFMEMORY;
  }
  if (records.Count() > 0 && !records.Data())
    VyrQelTraceServices::Exit("MeshEdges is NULL.", 1, __FILE__, __LINE__);
  int kept = records.Count();
  if (kept > 0)
    VYR_TRY(FilterMeshEdges(kept, records.Data(), meshPart, nbSources, sources));
  records.Release(kept, count, edges);
  return S_OK;
}

HRESULT VyrQelMeshCaptureServices::GetMeshEdgesByAssociativity(VyrIQelMeshPart* meshPart, double tolerance,
                                                               int nbCurves, VyrQelTessCurve* const* curves,
                                                               int nbSources, VyrIQelMeshPart* const* sources,
                                                               int& count, VyrQelEdge*& edges, int includeCurrent)
{
  count = 0;
  edges = nullptr;
  VyrIQelMeshManager* manager = meshPart ? meshPart->GetMeshManager() : nullptr;
  VyrIQelAssociativity* associativity = manager ? manager->GetAssociativity() : nullptr;
  VyrIQelMesh* mesh = manager ? manager->GetMesh() : nullptr;
  if (!associativity || !mesh)
    return VYR_FAIL("the mesh part's manager has no associativity or no mesh");
  VyrIQelAssociativityPrivate* walker = nullptr;
  if (FAILED(associativity->QueryInterface(IID_VyrIQelAssociativityPrivate, reinterpret_cast<void**>(&walker))) ||
      !walker)
    return VYR_FAIL("the associativity has no private walker");
  const std::unique_ptr<VyrIQelAssociativityPrivate, void (*)(VyrIQelAssociativityPrivate*)> release(
      walker, [](VyrIQelAssociativityPrivate* p) { p->Release(); });
  VyrQelListOfMeshPart parts;
  if (FAILED(manager->GetMeshParts(parts)))
    return VYR_FAIL("the mesh manager's parts could not be listed");

  VyrQelWorkAccess partMarks(mesh, VyrQelMeshPartWork);
  VyrQelWorkAccess elementMarks(mesh, VyrQelElementWork);
  for (VyrIQelMeshPart* part : parts)
    partMarks.SetWork(part, 0);
  const bool withSources = nbSources > 0 && sources;
  for (int i = 0; withSources && i < nbSources; ++i)
    if (sources[i])
      partMarks.SetWork(sources[i], 1);

  SearchBox box;
  VYR_TRY(box.Build(tolerance, nbCurves, curves));

  for (VyrIQelMeshPart* part : parts)
  {
    const bool eligible = (includeCurrent || !SameImpl(part, meshPart)) && IsCapturable(part);
    if (!withSources)
      partMarks.SetWork(part, eligible ? 1 : 0);
    else if (!eligible)
      partMarks.SetWork(part, 0);
  }
  for (VyrIQelMeshPart* part : parts)
  {
    std::vector<VyrQelMeshDomain*> domains;
    part->GetDomains(domains);
    const int mark = partMarks.GetWork(part);
    for (VyrQelMeshDomain* domain : domains)
      for (VyrQelElement* element : domain->GetElements())
        elementMarks.SetWork(element, mark);
  }

  EdgeRecords records(kAssociativityRoom);
  for (int index = 0;; ++index)
  {
    VyrQelListOfFEEntities association;
    if (walker->GetAssociation(index, association) == -1)
      break;
    for (VyrQelFEEntities* set : association)
    {
      if (!set)
        continue;
      if (set->GetType() == VyrQelFEEntityType::Elements)
        for (int k = 0; k < set->GetNumberOfEntities(); ++k)
        {
          VyrQelElement* element = set->GetElements()[k];
          VyrIQelConnectivity* connectivity = element ? element->GetConnectivity() : nullptr;
          if (!connectivity || connectivity->GetDimension() != 1 || elementMarks.GetWork(element) != 1)
            continue;
          if (EdgeInBox(element, 0, box) && !records.Add(element, 0))
            return E_OUTOFMEMORY;
        }
      else if (set->GetType() == VyrQelFEEntityType::Edges)
        for (int k = 0; k < set->GetNumberOfEntities(); ++k)
        {
          const VyrQelEdge& edge = set->GetEdges()[k];
          if (!edge.GetElement() || elementMarks.GetWork(edge.GetElement()) != 1)
            continue;
          if (EdgeInBox(edge.GetElement(), edge.GetLocalNumber(), box) &&
              !records.Add(edge.GetElement(), edge.GetLocalNumber()))
            return E_OUTOFMEMORY;
        }
    }
  }
  int kept = records.Count();
  if (kept > 0)
    VyrQelMeshModelServices::RemoveDuplicates(kept, records.Data());
  records.Release(kept, count, edges);
  return S_OK;
}

HRESULT VyrQelMeshCaptureServices::GetMeshEdgesByProximity(VyrIQelMeshPart* meshPart, double tolerance, int nbCurves,
                                                           VyrQelTessCurve* const* curves, int nbSources,
                                                           VyrIQelMeshPart* const* sources, int& count,
                                                           VyrQelEdge*& edges, int removeDuplicates)
{
  count = 0;
  edges = nullptr;
  VyrIQelMeshManager* manager = meshPart ? meshPart->GetMeshManager() : nullptr;
  VyrIQelMesh* mesh = manager ? manager->GetMesh() : nullptr;
  if (!mesh)
    return VYR_FAIL("the mesh part's manager has no mesh");

  VyrQelWorkAccess partMarks(mesh, VyrQelMeshPartWork);
  partMarks.InitializeAsInt(0);
  VyrQelListOfMeshPart candidates;
  if (nbSources > 0 && sources)
  {
    for (int i = 0; i < nbSources; ++i)
      if (sources[i])
        candidates.Append(sources[i]);
  }
  else
    manager->GetMeshParts(candidates);
  for (VyrIQelMeshPart* part : candidates)
    if (part && !SameImpl(part, meshPart) && IsCapturable(part))
      partMarks.SetWork(part, 1);

  SearchBox box;
  VYR_TRY(box.Build(tolerance, nbCurves, curves));

  const bool withCurves = nbCurves > 0 && curves;
  EdgeRecords records(withCurves ? nbCurves + kProximityRoom : kProximityRoomWithoutCurves);
  VyrQelMeshElementIter iter(mesh);
  for (VyrQelElement* element = iter.First(); element; element = iter.Next())
    if (partMarks.GetPartWork(element) == 1 && !AddElementEdges(element, box, records))
      return E_OUTOFMEMORY;
  int kept = records.Count();
  if (removeDuplicates && kept > 0)
    VyrQelMeshModelServices::RemoveDuplicates(kept, records.Data());
  records.Release(kept, count, edges);
  return S_OK;
}
