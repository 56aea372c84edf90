// The association of the exported mesh with the CAD cells: every top object of every partition is
// located on the tessellated support, grouped by the cells it lies on, and each group handed to
// the host's associativity; with "VyrQelFullAssociativity", the full coverage records as well.
#include "VyrQelStudioOfMesh.h"

#include "VyrCell.h"
#include "VyrIQelAssociativity.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelFullAssociativity.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPartPrivate.h"
#include "VyrListPtrVyrCell.h"
#include "VyrQelEdge.h"
#include "VyrQelElement.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelFEEntities.h"
#include "VyrQelFace.h"
#include "VyrQelFullAssociativity.h"
#include "VyrQelHashBPTab.h"
#include "VyrQelListOfPath.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelNode.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFullAssociativityServices.h"
#include "VyrQelStNode.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTimer.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
constexpr int kCellPairBuckets = 100;
constexpr int kRecordMapSize = 80;
constexpr int kRecordMapGrowth = 100;
constexpr int kWorkMapSize = 32;
constexpr int kWorkMapGrowth = 100;
// With these widths the histograms cover 0 to 40000 for time and 1.0 to 5.0 for ratios.
constexpr int kHistogramBuckets = 40;
constexpr double kTimeBucketMs = 1000.0;
constexpr double kRatioBucket = 0.1;

VyrTrace* Print()
{
  return VyrQelTraceServices::_Print;
}

// What the full associativity keeps of one object: its host entities, the cells it lies on.
struct EntitiesRelease
{
  // The entities are reference counted, so the smart pointer gives its reference back instead of
  // deleting them.
  void operator()(VyrQelFEEntities* entities) const { entities->Release(); }
};
using EntitiesPtr = std::unique_ptr<VyrQelFEEntities, EntitiesRelease>;

struct ObjectRecord
{
  // Created empty by ComputeAssociativity and filled later by WriteFullAssociativity.
  EntitiesPtr entities;
  // Indices into the table of path and cell pairs. That table is reset for each partition, so they
  // have a meaning only until the next one is computed.
  std::vector<int> cells;
  VyrQelFEEntityType type = VyrQelFEEntityType::Elements;
  int position = 0;
  // Records stay in the map for the whole export while their cell indices go stale at the next
  // partition. This flag keeps a record from being written twice, the second time with the wrong
  // cells.
  bool written = false;
};

VyrQelElement* HostElement(const VyrQelStObject* object)
{
  return object ? static_cast<VyrQelElement*>(object->GetExported()) : nullptr;
}

// The local number in `element`'s connectivity of the edge between two host nodes, or -1.
int LocalEdge(const VyrQelElement& element, const VyrQelNode* a, const VyrQelNode* b)
{
  VyrIQelConnectivity* connectivity = element.GetConnectivity();
  for (int e = 0; connectivity && e < connectivity->GetNumberOfEdges(); ++e)
  {
    int count = 0;
    const int* local = nullptr;
    if (FAILED(connectivity->GetEdgeNodes(e, count, local)) || count < 2)
      continue;
    // The ends are the first and last nodes of the edge, as in the studio's FindStEdge, so mid
    // nodes play no part in the comparison. Either direction matches.
    const VyrQelNode* p = element.GetNode(local[0]);
    const VyrQelNode* q = element.GetNode(local[count - 1]);
    if ((p == a && q == b) || (p == b && q == a))
      return e;
  }
  return -1;
}

// The local number of the face of `element` whose corner nodes are those of the studio face.
int LocalFace(const VyrQelElement& element, const VyrQelStObject& face)
{
  VyrQelStListOfObjects nodes;
  face.GetComposition(nodes);
  VyrIQelConnectivity* connectivity = element.GetConnectivity();
  for (int f = 0; connectivity && f < connectivity->GetNumberOfFaces(); ++f)
  {
    VyrIQelConnectivity* faceConnectivity = connectivity->GetFaceConnectivity(f);
    int count = 0;
    const int* local = nullptr;
    if (!faceConnectivity || FAILED(connectivity->GetFaceNodes(f, count, local)))
      continue;
    const int corners = faceConnectivity->GetNumberOfCornerNodes();
    // Faces with another number of corners are passed over, so a triangle is not compared with the
    // quadrangles of a mixed element.
    if (corners != nodes.GetNumberOf())
      continue;
    bool same = true;
    // The corners are compared as a set, whatever their start or direction. Since the counts are
    // equal, finding each studio corner among the host's corners is enough. Only the first entries
    // of the local list, as many as there are corners, are read.
    for (int i = 0; i < corners && same; ++i)
    {
      const auto* host = static_cast<const VyrQelNode*>(nodes[i]->GetExported());
      bool found = false;
      for (int k = 0; k < corners && !found; ++k)
        found = element.GetNode(local[k]) == host;
      same = found;
    }
    if (same)
      return f;
  }
  return -1;
}

// The host entities that stand for one studio object.
struct Entities
{
  // All pointers are borrowed from the mesh; an empty list means that the object has no entity of
  // that kind.
  std::vector<VyrQelNode*> nodes;
  std::vector<VyrQelElement*> elements;
  std::vector<VyrQelEdge> edges;
  std::vector<VyrQelFace> faces;
};

// Chooses how the object is named in the mesh. A node gives its host node, an exported object its
// own host element, and any other edge or face is described through the elements built on it.
void Collect(VyrQelStObject& object, Entities& entities)
{
  if (object.GetDimension() == 0)
  {
    if (auto* host = static_cast<VyrQelNode*>(object.GetExported()))
      entities.nodes.push_back(host);
    return;
  }
  // An exported object stops here even when it has no host element, so it is not described a
  // second time through its neighbours.
  if (object.IsExported())
  {
    if (VyrQelElement* host = HostElement(&object))
      entities.elements.push_back(host);
    return;
  }
  VyrQelStListOfObjects users;
  object.GetAllElements(users);
  if (object.GetDimension() == 1)
  {
    short n = 0;
    VyrQelStObject** ends = object.GetFathers(n);
    if (n < 2)
      return;
    const auto* a = static_cast<VyrQelNode*>(ends[0]->GetExported());
    const auto* b = static_cast<VyrQelNode*>(ends[1]->GetExported());
    // An edge between two exported faces gives two entries, one per host element with its own
    // local number. Objects of dimension 1 are left out because the edge is sought inside a larger
    // element.
    for (VyrQelStObject* user : users)
      if (user->GetDimension() > 1)
        if (VyrQelElement* host = HostElement(user))
          if (const int local = LocalEdge(*host, a, b); local >= 0)
            entities.edges.emplace_back(host, local);
  }
  else if (object.GetDimension() == 2)
    for (VyrQelStObject* user : users)
      if (user->GetDimension() == 3)
        if (VyrQelElement* host = HostElement(user))
          if (const int local = LocalFace(*host, object); local >= 0)
            entities.faces.emplace_back(host, local);
}

// One value into one of 40 buckets of the given width from `origin`; the last one is open.
void TraceBucket(const char* format, double value, double origin, double width)
{
  int k = static_cast<int>((value - origin) / width);
  // A time of 2500 falls into bucket 2 and prints 2000 and 3000 as bounds. A ratio of 7.3 is
  // clamped to bucket 39, so the printed bounds are 4.9 and 5.0 although the value lies above
  // them. Values below the origin go into bucket 0.
  k = std::clamp(k, 0, kHistogramBuckets - 1);
  const double low = origin + width * k;
  const double high = origin + width * (k + 1);
  Print()->TraPrint(format, low, value, high);
}
}  // namespace

// Works through the partitions one at a time. ComputeAssociativity finds the cells of the objects,
// a sort groups the objects by cell, and each group goes to the host under the identifier of its
// cell. The first failure ends the loop, but the traces and the cleanup at the end still run.
HRESULT VyrQelStudioOfMesh::ExportAssociativity()
{
  if (IsOutOfMemory())
    return E_OUTOFMEMORY;
  if (!_MeshPartPrivate)
    return VYR_FAIL("the studio has no mesh part");
  VyrIQelMeshManager* manager = _MeshPartPrivate->GetMeshManager();
  if (!manager)
    return VYR_FAIL("the mesh part has no mesh manager");
  // The manager came with a reference, and this gives it back on all the returns below.
  const std::unique_ptr<VyrIQelMeshManager, void (*)(VyrIQelMeshManager*)> releaseManager(
      manager, [](VyrIQelMeshManager* m) { m->Release(); });
  if (!manager->GetFeature() || !GetGeomSupport())
    return VYR_FAIL("the mesh manager has no feature or the studio no geometric support");
  VyrQelPath* managerPath = nullptr;
  // The path itself is not used: building it checks that the manager can be reached by one, and it
  // is released at once.
  if (FAILED(VyrQelPathFactory::BuildFromObject(manager, managerPath)) || !managerPath)
    return E_UNEXPECTED;
  managerPath->Release();
  VyrIQelAssociativity* associativity = manager->GetAssociativity();
  // A manager without associativity has nothing to receive, which is a normal case and not an
  // error.
  if (!associativity)
    return S_OK;

  const double start = VyrQelTimer(0);
  // Gives each pair of path and cell an index from 0 upwards. The table is reused, so the indices
  // belong to the partition being treated.
  VyrQelHashBPTab cellPairs(kCellPairBuckets, 0);
  VyrQelMapPtrToPtr records(kRecordMapSize, kRecordMapGrowth);
  // Static, so the switch object is constructed once, at the first export that gets this far.
  static const VyrSwitch fullSwitch("VyrQelFullAssociativity");
  std::unique_ptr<VyrQelFullAssociativity> full;
  VyrHandle<VyrIQelFullAssociativity> fullInterface;
  if (fullSwitch.IsOn())
  {
    full = std::make_unique<VyrQelFullAssociativity>();
    full->Initialize(GetGeomSupport(), GetMeshSize());
    // The host keeps the full records beside the associativity of the manager.
    fullInterface = VyrHandle<VyrIQelFullAssociativity>(associativity);
  }

  HRESULT result = S_OK;
  int totals[4] = {};  // nodes, edges, faces, elements
  int studioEdges = 0;
  int studioFaces = 0;
  int warnings[4] = {};
  std::vector<std::unique_ptr<ObjectRecord>> ownedRecords;
  std::vector<std::vector<VyrQelStObject*>> fullByCell;
  for (VyrIQelStPartition* partition = GetFirstPartition(); partition && SUCCEEDED(result);
       partition = partition->GetNext())
  {
    if (partition->IsNoAssociativity())
      continue;
    const int dimension = partition->GetDimension();
    // A volume is associated as a whole, by its domain, and its elements are not located one by
    // one. It must lie on exactly one cell; otherwise it is skipped without an error. These lists
    // count from 1.
    if (dimension == 3)
    {
      VyrQelListOfPath paths;
      VyrListPtrVyrCell cells;
      partition->GetGeometries(paths, cells);
      if (paths.Size() != 1 || cells.Size() != 1)
        continue;
      int identifier = 0;
      result = associativity->GetGeometryIdentifier(paths[1], cells[1], identifier);
      if (FAILED(result))
        break;
      if (VyrQelMeshDomain* domain = GetMeshDomain(partition))
        associativity->AssociateDomain(identifier, domain);
      continue;
    }
    // The studio's faces and edges are counted for the ratios traced at the end.
    if (dimension == 2)
      studioFaces += partition->GetNumberOf(VyrQelStTypeFace);
    if (dimension == 1)
      studioEdges += partition->GetNumberOf(VyrQelStTypeEdge);
    int count = 0;
    int* cellIndices = nullptr;
    int* fullFlags = nullptr;
    VyrQelStObject** objects = nullptr;
    VyrQelStListOfObjects noGeometry;
    result = ComputeAssociativity(partition, associativity, full.get(), cellPairs, count, cellIndices, fullFlags,
                                  objects, full ? &records : nullptr, noGeometry);
    // The arrays are taken over before the result is tested, so they are also freed when the loop
    // breaks. They may be null, for example for a partition without objects, which answers S_FALSE
    // with a count of 0.
    const std::unique_ptr<int[]> ownCells(cellIndices);
    const std::unique_ptr<int[]> ownFlags(fullFlags);
    const std::unique_ptr<VyrQelStObject*[]> ownObjects(objects);
    if (FAILED(result))
      break;
    // Counts partitions, not objects: one partition with ten unplaced objects adds 1 for its
    // dimension.
    if (noGeometry.GetNumberOf() > 0 && dimension >= 0 && dimension < 4)
      ++warnings[dimension];

    // A stable counting sort of the results by cell.
    const int nbCells = cellPairs.Size();
    // With cell indices 1, 0, 1 and two cells, the counts give 0, 1, 2 and the running sum 0, 1,
    // 3. Cell 0 then owns order[0] and cell 1 owns order[1] and order[2], so order becomes 1, 0,
    // 2. Results of one cell keep the order in which they were found.
    std::vector<int> offsets(static_cast<std::size_t>(nbCells + 1), 0);
    for (int i = 0; i < count; ++i)
      ++offsets[static_cast<std::size_t>(cellIndices[i] + 1)];
    for (int c = 0; c < nbCells; ++c)
      offsets[static_cast<std::size_t>(c + 1)] += offsets[static_cast<std::size_t>(c)];
    std::vector<int> order(static_cast<std::size_t>(count));
    // The write positions are a copy, because the group limits in offsets are still needed below.
    std::vector<int> next(offsets.begin(), offsets.end() - 1);
    for (int i = 0; i < count; ++i)
      order[static_cast<std::size_t>(next[static_cast<std::size_t>(cellIndices[i])]++)] = i;
    if (full)
      fullByCell.resize(static_cast<std::size_t>(nbCells));

    for (int c = 0; c < nbCells && SUCCEEDED(result); ++c)
    {
      const int from = offsets[static_cast<std::size_t>(c)];
      const int to = offsets[static_cast<std::size_t>(c + 1)];
      // A cell without results is never sent, so the host is not asked for its identifier either.
      if (from == to)
        continue;
      const void* path = nullptr;
      const void* cell = nullptr;
      cellPairs.Get(c, path, cell);
      int identifier = 0;
      // The table hands out const pointers while the host interface takes plain ones, hence the
      // casts.
      if (FAILED(associativity->GetGeometryIdentifier(const_cast<VyrQelPath*>(static_cast<const VyrQelPath*>(path)),
                                                      const_cast<VyrCell*>(static_cast<const VyrCell*>(cell)),
                                                      identifier)))
      {
        result = E_FAIL;
        break;
      }
      Entities entities;
      for (int k = from; k < to; ++k)
      {
        const int i = order[static_cast<std::size_t>(k)];
        VyrQelStObject* object = objects[i];
        Collect(*object, entities);
        // Nodes stay out of the full lists, since ComputeAssociativity creates no record for
        // objects of dimension 0.
        if (full && fullFlags[i] && object->GetDimension() > 0)
          fullByCell[static_cast<std::size_t>(c)].push_back(object);
      }
      // The host gets one call per kind of entity and cell, and none for an empty list.
      if (!entities.nodes.empty())
        associativity->AssociateNodes(identifier, static_cast<int>(entities.nodes.size()), entities.nodes.data());
      if (!entities.elements.empty())
        associativity->AssociateElements(identifier, static_cast<int>(entities.elements.size()),
                                         entities.elements.data());
      if (!entities.faces.empty())
        associativity->AssociateFaces(identifier, static_cast<int>(entities.faces.size()), entities.faces.data());
      if (!entities.edges.empty())
        associativity->AssociateEdges(identifier, static_cast<int>(entities.edges.size()), entities.edges.data());
      totals[0] += static_cast<int>(entities.nodes.size());
      totals[1] += static_cast<int>(entities.edges.size());
      totals[2] += static_cast<int>(entities.faces.size());
      totals[3] += static_cast<int>(entities.elements.size());
    }
    if (full && fullInterface && SUCCEEDED(result))
    {
      std::vector<VyrQelStListOfObjects> lists(fullByCell.size());
      for (std::size_t c = 0; c < fullByCell.size(); ++c)
        for (VyrQelStObject* object : fullByCell[c])
          lists[c].Add(object);
      VyrQelPath* path = nullptr;
      // The path is a null placeholder, as the callee ignores that argument.
      result = WriteFullAssociativity(fullInterface, partition, path, nbCells, cellPairs, lists.data(), &records);
      // The lists hold objects by cell index of this partition, so they must be emptied before the
      // next one numbers its cells anew.
      fullByCell.clear();
    }
  }

  const double cpu = VyrQelTimer(0) - start;
  Print()->TraPrint("Node    Associativity :%d \n", totals[0]);
  Print()->TraPrint("Edge    Associativity :%d \n", totals[1]);
  Print()->TraPrint("Face    Associativity :%d \n", totals[2]);
  Print()->TraPrint("Element Associativity :%d \n", totals[3]);
  // When edges or faces were exported as elements, Collect returns elements and the edge or face
  // total is 0; the element total then takes its place in the ratio.
  const int edgeAssociations = totals[1] ? totals[1] : totals[3];
  const int faceAssociations = totals[2] ? totals[2] : totals[3];
  // The number of associations per studio edge: 100 edges that each lie in two exported faces give
  // 200 associations and a ratio of 2.0. With no studio edge the ratio is set to 1.0, which avoids
  // a division by zero.
  const double ratio1D = studioEdges ? static_cast<double>(edgeAssociations) / studioEdges : 1.0;
  const double ratio2D = studioFaces ? static_cast<double>(faceAssociations) / studioFaces : 1.0;
  int nbGeomFaces = 0;
  // Called for the number of faces alone; its return value is not used.
  GetGeomSupport()->GetAllFaces(nbGeomFaces);
  Print()->TraPrint("ExportAssociativity Node:%d, Edge:%d, Face: %d, Element: %d, Cpu: %f, HRESULT:%d, Ratio 1D: %f, "
                    "Ratio 2D: %f, NbGeomFaces: %d\n",
                    totals[0], totals[1], totals[2], totals[3], cpu, static_cast<int>(result), ratio1D, ratio2D,
                    nbGeomFaces);
  TraceBucket("ExportAssociativity %f<Cpu=%f<%f\n", cpu, 0.0, kTimeBucketMs);
  TraceBucket("ExportAssociativity %f<Ratio 1D=%f<%f\n", ratio1D, 1.0, kRatioBucket);
  if (nbGeomFaces > 0)
    TraceBucket("ExportAssociativity %f<Ratio 2D=%f<%f\n", ratio2D, 1.0, kRatioBucket);
  TraceBucket("ExportAssociativity %f<Ratio 1D2D=%f<%f\n", studioFaces ? ratio2D : ratio1D, 1.0, kRatioBucket);
  VyrQelTraceServices::_Perfo->TraPrint("ExportAssociativity HRESULT:%d Cpu: %f\n", static_cast<int>(result), cpu);
  const int nbWarnings = warnings[0] + warnings[1] + warnings[2] + warnings[3];
  if (nbWarnings)
    Print()->TraPrint("Associativity Warning Partitions: %d (%d %d %d %d )\n", nbWarnings, warnings[0], warnings[1],
                      warnings[2], warnings[3]);

  // The map keeps plain addresses and frees nothing itself. Failures in the loop break instead of
  // returning, so the records are deleted here in those cases too.
  for (int i = 0; i < records.Size(); ++i)
  {
    void* key = nullptr;
    void* value = nullptr;
    if (records.GetElement(i, key, value))
      delete static_cast<ObjectRecord*>(value);
  }
  if (result == E_OUTOFMEMORY)
    OutOfMemory();
  return result;
}

HRESULT VyrQelStudioOfMesh::ComputeAssociativity(VyrIQelStPartition* partition, VyrIQelAssociativity* associativity,
                                                 VyrQelFullAssociativity* fullAssociativity, VyrQelHashBPTab& cellPairs,
                                                 int& count, int*& cellIndices, int*& fullFlags,
                                                 VyrQelStObject**& objects, VyrQelMapPtrToPtr* objectRecords,
                                                 VyrQelStListOfObjects& noGeometry)
{
  // The outputs are cleared before the first return, so the caller can take ownership of them
  // whatever the result.
  count = 0;
  cellIndices = fullFlags = nullptr;
  objects = nullptr;
  VyrQelTessSupport* support = GetGeomSupport();
  if (!partition || !associativity || !support)
    return E_UNEXPECTED;
  const int dimension = partition->GetDimension();
  // The dimension doubles as the index of the object chain, so it is checked against the number of
  // types first. A partition without such objects answers S_FALSE, before the cell table is reset.
  const int tops = dimension >= 0 && dimension < kVyrQelStNumberOfTypes ? partition->GetNumberOf(dimension) : 0;
  if (tops == 0)
    return S_FALSE;
  std::vector<int> cellsOut;
  std::vector<int> fullOut;
  std::vector<VyrQelStObject*> objectsOut;
  cellsOut.reserve(static_cast<std::size_t>(tops));
  if (!support->GetSupportDefinition() || !support->GetSupportDefinition()->GetBody())
    return VYR_FAIL("the support has no definition with a body");

  // The partition's support is activated before its point is created and any position is computed
  // on it.
  ActivateSupport(partition);
  VyrQelMapPtrToPtr curves(kWorkMapSize, kWorkMapGrowth);
  VyrQelMapPtrToInt flags(kWorkMapSize, kWorkMapGrowth);
  // Cell indices start from 0 again here, which makes those of the previous partition invalid.
  cellPairs.Reset();
  // One point is created by the partition and reused for all its objects; its coordinates are set
  // anew for each.
  const std::unique_ptr<VyrQelPointOnSupport> point(partition->CreatePoint());
  if (!point)
    return VYR_FAIL("the partition does not create a point");
  bool verbose = false;
  // A partition without tessellated geometry (a vertex, an edge known only by its curve) cannot be
  // searched for coverage: its objects keep the geometries of their own location.
  if (fullAssociativity && FAILED(fullAssociativity->SetGeometry(partition->GetGeometry(), dimension, point.get())))
    fullAssociativity = nullptr;
  // Clearing the pointer above changes this call's copy only, so the next partition tries full
  // coverage again. From here on a null pointer means the plain search.
  if (fullAssociativity)
  {
    VyrQelStFullAssociativityServices::ComputePartitionCurve(partition, point.get(), GetMeshSize(), curves, flags);
    // The environment is read once per process. Its value is the tag of the one partition whose
    // search is traced.
    static const char* verboseTag = std::getenv("VyrQelFullAssociativityVerbose");
    if (verboseTag && static_cast<unsigned int>(std::atoi(verboseTag)) == partition->GetTag())
    {
      fullAssociativity->SetVerbose();
      verbose = true;
    }
  }

  // A closed edge partition whose edges mostly run against its curve is taken reversed.
  unsigned int nbFathers = 0;
  VyrIQelStPartition** fathers = partition->GetFathers(nbFathers);
  // Both ends of the partition must be the same vertex partition, which is what makes it closed.
  if (dimension == 1 && nbFathers == 2 && fathers[0] == fathers[1] && point->SetBoundaryPosition(nullptr, -1))
  {
    int forwards = 0;
    int backwards = 0;
    for (VyrQelStObject* edge = partition->GetFirst(VyrQelStTypeEdge); edge; edge = edge->GetNext())
    {
      short n = 0;
      VyrQelStObject** ends = edge->GetFathers(n);
      auto* a = n == 2 ? static_cast<VyrQelStNode*>(ends[0])->GetPosition() : nullptr;
      auto* b = n == 2 ? static_cast<VyrQelStNode*>(ends[1])->GetPosition() : nullptr;
      double da = 0.0;
      double db = 0.0;
      // An edge runs forwards when its second node is not nearer than its first; a tie counts as
      // forwards. Edges whose positions or distances are missing have no vote. The majority
      // decides because, on a closed curve, the edge that meets the start again can compare the
      // other way.
      if (!a || !b || FAILED(point->ComputeDistance(a, da, nullptr)) || FAILED(point->ComputeDistance(b, db, nullptr)))
        continue;
      (db >= da ? forwards : backwards) += 1;
    }
    // The reversal is appended as a second entry of the partition; lookups of the
    // flag map take the first one, so no step downstream reads it.
    if (backwards > forwards && fullAssociativity)
      flags.Add(partition, 1);
  }

  HRESULT result = S_OK;
  int index = 0;
  for (VyrQelStObject* object = partition->GetFirst(dimension); object; object = object->GetNext(), ++index)
  {
    // The centre of the object is the starting point for locating it, so the shared point must be
    // moved there before ComputePositionApprox.
    double center[3];
    object->GetCenter(center);
    point->SetCoordinates(center);
    if (verbose)
      Print()->TraPrint("ComputeAssociativity::iobj=%i, obj=(%f, %f, %f), dimension=%i, partition=%u\n", index,
                        center[0], center[1], center[2], dimension, partition->GetTag());
    // The full search is told about the current object before GetGeometries is asked for its
    // cells.
    if (fullAssociativity)
    {
      int corners = 0;
      VyrQelPointOnSupport* cornerPoints[4] = {};
      VyrQelStFullAssociativityServices::SetObject(*fullAssociativity, object, curves, flags, corners, cornerPoints);
    }
    // An object that cannot be placed is noted and skipped, and the partition goes on without an
    // error.
    if (!object->ComputePositionApprox(point.get(), 0))
    {
      noGeometry.Add(object);
      continue;
    }
    VyrQelListOfPath paths;
    VyrListPtrVyrCell cells;
    int fullCount = 0;
    if (fullAssociativity)
    {
      int status = 0;
      // The first fullCount entries of the lists are those reported as fully covered; the flags
      // below rely on that order.
      result = fullAssociativity->GetGeometries(paths, cells, fullCount, status);
    }
    else
      result = point->GetGeometries(paths, cells);
    if (FAILED(result))
      break;
    // Entry c of one list belongs to entry c of the other, so lists of different lengths cannot be
    // used.
    if (paths.Size() != cells.Size())
    {
      result = E_FAIL;
      break;
    }
    ObjectRecord* record = nullptr;
    if (fullAssociativity && objectRecords && object->GetDimension() > 0)
    {
      auto owned = std::make_unique<ObjectRecord>();
      // A partition of dimension 1 collects edges, one of dimension 2 faces, and other dimensions
      // elements.
      owned->entities.reset(new VyrQelFEEntities(nullptr, dimension == 1   ? VyrQelFEEntityType::Edges
                                                          : dimension == 2 ? VyrQelFEEntityType::Faces
                                                                           : VyrQelFEEntityType::Elements));
      owned->type = owned->entities->GetType();
      owned->position = objectRecords->Count();
      record = owned.get();
      // The map takes over the record, and the local pointer stays valid to add the cells. The
      // caller deletes the records after the export.
      objectRecords->Add(object, owned.release());
    }
    bool kept = false;
    // The lists count from 1 and are read from the last entry down, so the order of results for
    // one object is the reverse of the order received.
    for (int c = cells.Size(); c >= 1; --c)
    {
      VyrCell* cell = cells[c];
      // Cells of another dimension are dropped: a face near a border may also name an edge, which
      // does not count for a partition of dimension 2.
      if (!cell || cell->GetDimension() != dimension)
        continue;
      // A point on a curve names its edge without path: the edge is a cell of the support's body.
      VyrQelPath* cellPath = paths[c] ? paths[c] : support->GetSupportDefinition()->GetSupport();
      if (!cellPath)
        continue;
      if (verbose && dimension == 2)
        Print()->TraPrint("ComputeAssociativity:: (%i/%i) cell=%u\n", c, cells.Size(),
                          static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(cell)));
      int pair = -1;
      // A pair already in the table keeps its index, so objects on the same cell share it and can
      // be grouped by it.
      if (cellPairs.FindOrAdd(cellPath, cell, &pair) < 0 || pair < 0)
      {
        result = OutOfMemory();
        break;
      }
      // The three lists grow together, one entry per object and cell: an object on two cells
      // appears twice. With three cells and a fullCount of 1, the flags are added as 0, 0, 1 for c
      // = 3, 2, 1.
      cellsOut.push_back(pair);
      fullOut.push_back(c <= fullCount ? 1 : 0);
      objectsOut.push_back(object);
      if (record)
        record->cells.push_back(pair);
      kept = true;
    }
    // The inner break leaves the loop over the cells only; this one ends the loop over the
    // objects.
    if (FAILED(result))
      break;
    // An object that was placed but lies on no cell of the right dimension counts as having no
    // geometry.
    if (!kept)
      noGeometry.Add(object);
  }
  // The curves came with references from ComputePartitionCurve. The object loop breaks on failure
  // and does not return, so they are released in that case too.
  for (int i = 0; i < curves.Size(); ++i)
  {
    void* key = nullptr;
    void* value = nullptr;
    if (curves.GetElement(i, key, value) && value)
      static_cast<VyrQelTessCurve*>(value)->Release();
  }
  count = static_cast<int>(objectsOut.size());
  // The extra element keeps the arrays valid for an empty result. They are handed over even after
  // a failure, and the caller frees them with delete[].
  cellIndices = new int[objectsOut.size() + 1];
  fullFlags = new int[objectsOut.size() + 1];
  objects = new VyrQelStObject*[objectsOut.size() + 1];
  std::copy(cellsOut.begin(), cellsOut.end(), cellIndices);
  std::copy(fullOut.begin(), fullOut.end(), fullFlags);
  std::copy(objectsOut.begin(), objectsOut.end(), objects);
  return result;
}

// Writes in two passes. Objects that fully cover a cell go out together, as one group per cell;
// the records that remain go out one by one with all the cells they lie on.
HRESULT VyrQelStudioOfMesh::WriteFullAssociativity(VyrIQelFullAssociativity* fullAssociativity,
                                                   VyrIQelStPartition*, VyrQelPath*, int cellCount,
                                                   VyrQelHashBPTab& cellPairs, VyrQelStListOfObjects* objectLists,
                                                   VyrQelMapPtrToPtr* objectRecords)
{
  if (!fullAssociativity || !objectRecords)
    return E_INVALIDARG;
  HRESULT result = S_OK;
  // Puts the host entities into the object's own record, which was created empty.
  auto fill = [](VyrQelStObject& object, ObjectRecord& record) {
    Entities entities;
    Collect(object, entities);
    record.entities->AddNodes(static_cast<int>(entities.nodes.size()), entities.nodes.data());
    record.entities->AddEdges(static_cast<int>(entities.edges.size()), entities.edges.data());
    record.entities->AddFaces(static_cast<int>(entities.faces.size()), entities.faces.data());
    record.entities->AddElements(static_cast<int>(entities.elements.size()), entities.elements.data());
  };
  // A record names each geometry it covers by its path and its cell.
  auto add = [&cellPairs](int pair, std::vector<VyrQelPath*>& paths, std::vector<VyrCell*>& cells) {
    const void* path = nullptr;
    const void* cell = nullptr;
    cellPairs.Get(pair, path, cell);
    // The two lists grow together, so entry i of one always belongs to entry i of the other.
    paths.push_back(const_cast<VyrQelPath*>(static_cast<const VyrQelPath*>(path)));
    cells.push_back(const_cast<VyrCell*>(static_cast<const VyrCell*>(cell)));
  };
  for (int c = 0; c < cellCount && objectLists; ++c)
  {
    if (objectLists[c].GetNumberOf() == 0)
      continue;
    // A fresh group for each cell, released at the end of the turn.
    const EntitiesPtr owned(new VyrQelFEEntities(nullptr, VyrQelFEEntityType::Elements));
    VyrQelFEEntities& group = *owned;
    std::vector<VyrQelPath*> paths;
    std::vector<VyrCell*> cells;
    add(c, paths, cells);
    for (VyrQelStObject* object : objectLists[c])
    {
      void* value = nullptr;
      // An object without a record cannot be marked as written, so it is left out of the group.
      if (objectRecords->Lookup(object, value) < 0 || !value)
        continue;
      auto& record = *static_cast<ObjectRecord*>(value);
      // An object listed under several cells joins the group of the first one only.
      if (record.written)
        continue;
      fill(*object, record);
      record.written = true;
      Entities entities;
      Collect(*object, entities);
      // The group receives elements, edges and faces but no nodes; nodes go into the record alone.
      group.AddElements(static_cast<int>(entities.elements.size()), entities.elements.data());
      group.AddEdges(static_cast<int>(entities.edges.size()), entities.edges.data());
      group.AddFaces(static_cast<int>(entities.faces.size()), entities.faces.data());
    }
    result = fullAssociativity->Write(&group, static_cast<int>(paths.size()), paths.data(), cells.data());
  }
  // Objects already sent with a group, in this call or for an earlier partition, are marked and
  // skipped.
  for (int i = 0; i < objectRecords->Size(); ++i)
  {
    void* key = nullptr;
    void* value = nullptr;
    if (!objectRecords->GetElement(i, key, value) || !value)
      continue;
    auto& record = *static_cast<ObjectRecord*>(value);
    if (record.written)
      continue;
    // The key of the map is the studio object itself, as ComputeAssociativity stored it.
    fill(*static_cast<VyrQelStObject*>(key), record);
    record.written = true;
    std::vector<VyrQelPath*> paths;
    std::vector<VyrCell*> cells;
    // The indices are resolved against the pair table while it still belongs to this partition.
    for (const int pair : record.cells)
      add(pair, paths, cells);
    result = fullAssociativity->Write(record.entities.get(), static_cast<int>(paths.size()), paths.data(),
                                      cells.data());
  }
  return result;
}
