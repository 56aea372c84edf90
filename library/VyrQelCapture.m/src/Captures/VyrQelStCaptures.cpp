// The capture tables of a captured studio over a receiving studio, the capture by associativity and
// the import of the captured objects into their partitions.
#include "VyrQelStCaptures.h"

#include "VyrCell.h"
#include "VyrIQelAssociativity.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelMesh.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelEdge.h"
#include "VyrQelFEEntities.h"
#include "VyrQelFace.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelListOfPath.h"
#include "VyrQelNode.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStMeshState.h"
#include "VyrQelStNode.h"
#include "VyrQelStObject.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrQelTimer.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>

namespace
{
// Decides which partition of the receiving studio owns each node, edge and face of the captured
// studio, then copies the owned objects into their partitions. Each decision is a record in a
// vector whose index is the object's index in the matching hash table, and records of one
// partition form a chain through Next that starts in its partition record. Initialize must come
// first. The capture by associativity then walks the partitions and fills the tables through the
// AddCaptured methods, and ExportCaptured reads the chains back and imports them. Remove drops the
// tables and the references to the studios.
constexpr const char* kCensusName = "VyrQelStCaptures";
constexpr int kTableGrowth = 80;
constexpr int kPartitionTableSize = 10;
constexpr int kQuadEdges = 4;
constexpr int kQuadNodes = 4;

// A null partition gives -1, below every real dimension, so a comparison with a null holder never
// finds the new partition to be the lower one.
int DimensionOf(VyrIQelStPartition* partition)
{
  return partition ? partition->GetDimension() : -1;
}
}  // namespace

VyrQelStCaptures::VyrQelStCaptures()
{
  VyrQelTraceServices::RegisterObject(1, this, kCensusName);
}

VyrQelStCaptures::~VyrQelStCaptures()
{
  VyrQelTraceServices::RegisterObject(2, this, kCensusName);
  Remove();
}

// A negative tolerance or a missing studio is refused before anything changes, while a null
// associativity is accepted and makes CaptureByAssociativity answer S_FALSE. The exclusion list is
// emptied here, so partitions must be excluded after this call.
HRESULT VyrQelStCaptures::Initialize(double tolerance, VyrIQelStudio* studio, VyrIQelStudio* capturedStudio,
                                     VyrIQelAssociativity* associativity)
{
  if (tolerance < 0.0 || !studio || !capturedStudio)
    return E_FAIL;
  // The new references are taken before the old ones are released, so that initializing again with
  // the same studio cannot drop its last reference in between.
  studio->AddRef();
  capturedStudio->AddRef();
  if (associativity)
    associativity->AddRef();
  if (_Studio)
    _Studio->Release();
  if (_CapturedStudio)
    _CapturedStudio->Release();
  if (_Associativity)
    _Associativity->Release();
  _Studio = studio;
  _CapturedStudio = capturedStudio;
  _Associativity = associativity;
  _ExcludedPartitions.Reset();
  _NbCapturedNodes = 0;
  _NbCapturedEdges = 0;
  _NbCapturedFaces = 0;
  const double geometric = studio->GetGeometricTolerance();
  // The capture tolerance has a floor and the search distance is never smaller than the projection
  // distance. With a geometric tolerance of 0.1, a given tolerance of 0 becomes 0.0001 and both
  // distances are 0.5; a given tolerance of 2 stays 2 and raises the search distance to 2.
  _Tolerance = std::max(tolerance, 0.001 * geometric);
  _ProjectionDistance = 5.0 * geometric;
  _SearchDistance = std::max(_Tolerance, 5.0 * geometric);
  return S_OK;
}

// Accepts only partitions of the receiving studio, since the captures walk that studio's
// partitions and test them against this list.
HRESULT VyrQelStCaptures::ExcludePartition(VyrIQelStPartition* partition)
{
  if (!partition || partition->GetStudio() != _Studio)
    return E_UNEXPECTED;
  return _ExcludedPartitions.Add(partition);
}

// Can be called more than once, as the destructor does after an explicit call: each pointer is set
// to null once released, and the counters go back to zero with the tables.
HRESULT VyrQelStCaptures::Remove()
{
  // The records hold their points as plain pointers, so clearing the vector would not free them;
  // they are deleted one by one first.
  for (VyrQelStCapturedNode& record : _NodeRecords)
  {
    delete record.Point;
    record.Point = nullptr;
  }
  _NodeRecords.clear();
  _EdgeRecords.clear();
  _FaceRecords.clear();
  _PartitionRecords.clear();
  _NodeTable.reset();
  _EdgeTable.reset();
  _FaceTable.reset();
  _PartitionTable.reset();
  _CandidateNodes.reset();
  _ExcludedPartitions.Reset();
  for (VyrIQelStudio** studio : {&_Studio, &_CapturedStudio})
    if (*studio)
    {
      (*studio)->Release();
      *studio = nullptr;
    }
  if (_Associativity)
  {
    _Associativity->Release();
    _Associativity = nullptr;
  }
  _NbCapturedNodes = 0;
  _NbCapturedEdges = 0;
  _NbCapturedFaces = 0;
  return S_OK;
}

bool VyrQelStCaptures::IsExcluded(VyrIQelStPartition* partition) const
{
  return _ExcludedPartitions.IsIn(partition) != 0;
}

// The pointer returned points into the vector of partition records and is valid only until
// AddCapturedPartition enlarges it. Null means that the partition has captured nothing so far.
const VyrQelStCapturedPartition* VyrQelStCaptures::FindPartitionRecord(VyrIQelStPartition* partition) const
{
  if (!_PartitionTable || !partition)
    return nullptr;
  const int index = _PartitionTable->Find(partition);
  return index < 0 ? nullptr : &_PartitionRecords[index];
}

// Null when the object is not captured or when its table does not exist yet. A kind other than
// node or edge is looked up among the faces.
VyrIQelStPartition* VyrQelStCaptures::CapturingPartition(VyrQelStObject* object, VyrQelStTypeOfObject kind) const
{
  const VyrQelHashPTab* table = kind == VyrQelStTypeNode   ? _NodeTable.get()
                                : kind == VyrQelStTypeEdge ? _EdgeTable.get()
                                                           : _FaceTable.get();
  const int index = table ? table->Find(object) : -1;
  if (index < 0)
    return nullptr;
  return kind == VyrQelStTypeNode ? _NodeRecords[index].Partition
         : kind == VyrQelStTypeEdge ? _EdgeRecords[index].Partition
                                    : _FaceRecords[index].Partition;
}

// Gives the index of the partition's record, making the record if needed. New records start with
// all chains empty (-1). The resize may move the vector, so callers take references into it only
// after this call.
HRESULT VyrQelStCaptures::AddCapturedPartition(VyrIQelStPartition* partition, int& index)
{
  index = -1;
  if (!_PartitionTable)
    _PartitionTable = std::make_unique<VyrQelHashPTab>(kPartitionTableSize, kTableGrowth);
  if (_PartitionTable->FindOrAdd(partition) < 0)
    return E_OUTOFMEMORY;
  index = _PartitionTable->Find(partition);
  if (index >= static_cast<int>(_PartitionRecords.size()))
    _PartitionRecords.resize(index + 1);
  return S_OK;
}

namespace
{
// Unlinks record `index` from the chain that starts at `first`.
template <class Record>
void Unlink(int& first, std::vector<Record>& records, int index)
{
  // The walk holds the address of the link rather than a record, so the head of the chain needs no
  // special case. In the chain 5, 3, 1, removing 3 makes the Next of record 5 point to 1; removing
  // 5 makes the head point to 3. An index that is not in the chain changes nothing.
  for (int* link = &first; *link >= 0; link = &records[*link].Next)
    if (*link == index)
    {
      *link = records[index].Next;
      records[index].Next = -1;
      return;
    }
}

// A record that a partition holds already moves only to a partition of lower dimension, unlinked
// from its holder's chain first: S_OK when it is free to move, S_FALSE when it stays.
template <class Record>
HRESULT TakeFromHolder(VyrIQelStPartition* partition, std::vector<Record>& records, int index,
                       const VyrQelHashPTab* partitions, std::vector<VyrQelStCapturedPartition>& holders,
                       int VyrQelStCapturedPartition::*first)
{
  VyrIQelStPartition* holder = records[index].Partition;
  // Equal dimensions do not move a record, so among partitions of the same dimension the first one
  // keeps it. A node held by a face partition (2) goes to an edge partition (1), and a second edge
  // partition offered the same node gets S_FALSE.
  if (partition == holder || DimensionOf(partition) >= DimensionOf(holder))
    return S_FALSE;
  if (!partitions)
    return E_FAIL;
  const int holderIndex = partitions->Find(holder);
  if (holderIndex < 0)
    return S_FALSE;
  Unlink(holders[holderIndex].*first, records, index);
  return S_OK;
}

// Puts record `index` at the head of its partition's chain.
template <class Record>
Record& LinkFirst(std::vector<Record>& records, int index, int& first, VyrIQelStPartition* partition)
{
  Record& record = records[index];
  record.Next = first;
  first = index;
  record.Partition = partition;
  return record;
}
}  // namespace

// Stores a clone of the point, because callers pass the partition's work point and set it again
// for the next node. S_FALSE means that the node stays with its present holder; callers that test
// for success count it as captured.
HRESULT VyrQelStCaptures::AddCapturedNode(VyrQelStObject* node, VyrIQelStPartition* partition,
                                          VyrQelPointOnSupport* point)
{
  if (!node || !partition || !point)
    return E_UNEXPECTED;
  if (!_NodeTable)
  {
    // The first size follows the number of candidate nodes when there is a list of them: 250
    // candidates give 35, and no list gives 10.
    const int size = _CandidateNodes ? _CandidateNodes->GetNumberOf() / 10 + 10 : 10;
    _NodeTable = std::make_unique<VyrQelHashPTab>(size, kTableGrowth);
  }
  const int added = _NodeTable->FindOrAdd(node);
  if (added < 0)
    return E_OUTOFMEMORY;
  const int index = _NodeTable->Find(node);
  // FindOrAdd answers 0 for a node that is known already, whose record then exists. On a move the
  // old point is deleted, since it was located on the former holder's support, and the counter
  // goes down here and up again below, so a moved node is still counted once.
  if (added == 0)
  {
    const HRESULT taken = TakeFromHolder(partition, _NodeRecords, index, _PartitionTable.get(), _PartitionRecords,
                                         &VyrQelStCapturedPartition::FirstNode);
    if (taken != S_OK)
      return taken;
    delete _NodeRecords[index].Point;
    _NodeRecords[index].Point = nullptr;
    --_NbCapturedNodes;
  }
  else if (index >= static_cast<int>(_NodeRecords.size()))
    _NodeRecords.resize(index + 1);
  int partitionIndex = -1;
  VYR_TRY(AddCapturedPartition(partition, partitionIndex));
  ++_NbCapturedNodes;
  // The partition's record is reached by index only now, after AddCapturedPartition has done any
  // resizing.
  LinkFirst(_NodeRecords, index, _PartitionRecords[partitionIndex].FirstNode, partition).Point = point->Clone();
  return S_OK;
}

// Follows the same rule of the lower dimension as the nodes, but an edge carries no point. The
// Imported pointer is cleared whenever the edge changes partition, as it would name an object of
// the former one.
HRESULT VyrQelStCaptures::AddCapturedEdge(VyrQelStObject* edge, VyrIQelStPartition* partition)
{
  if (!edge || !partition)
    return E_UNEXPECTED;
  if (!_EdgeTable)
    _EdgeTable = std::make_unique<VyrQelHashPTab>(_NbCapturedNodes / 2 + 10, kTableGrowth);
  const int added = _EdgeTable->FindOrAdd(edge);
  if (added < 0)
    return E_OUTOFMEMORY;
  const int index = _EdgeTable->Find(edge);
  if (added == 0)
  {
    const HRESULT taken = TakeFromHolder(partition, _EdgeRecords, index, _PartitionTable.get(), _PartitionRecords,
                                         &VyrQelStCapturedPartition::FirstEdge);
    if (taken != S_OK)
      return taken;
    --_NbCapturedEdges;
  }
  else if (index >= static_cast<int>(_EdgeRecords.size()))
    _EdgeRecords.resize(index + 1);
  int partitionIndex = -1;
  VYR_TRY(AddCapturedPartition(partition, partitionIndex));
  ++_NbCapturedEdges;
  LinkFirst(_EdgeRecords, index, _PartitionRecords[partitionIndex].FirstEdge, partition).Imported = nullptr;
  return S_OK;
}

HRESULT VyrQelStCaptures::AddCapturedFace(VyrQelStObject* face, VyrIQelStPartition* partition)
{
  if (!face || !partition)
    return E_UNEXPECTED;
  if (!_FaceTable)
    _FaceTable = std::make_unique<VyrQelHashPTab>(_NbCapturedEdges / 2 + 10, kTableGrowth);
  const int added = _FaceTable->FindOrAdd(face);
  if (added < 0)
    return E_OUTOFMEMORY;
  // A face is never moved, whatever the dimension of the new partition: the first capture holds
  // and later ones get S_FALSE.
  if (added == 0)
    return S_FALSE;
  const int index = _FaceTable->Find(face);
  if (index >= static_cast<int>(_FaceRecords.size()))
    _FaceRecords.resize(index + 1);
  int partitionIndex = -1;
  VYR_TRY(AddCapturedPartition(partition, partitionIndex));
  ++_NbCapturedFaces;
  LinkFirst(_FaceRecords, index, _PartitionRecords[partitionIndex].FirstFace, partition).Imported = nullptr;
  return S_OK;
}

// Appends to the list without emptying it. A first index of -1 ends the loop before the table is
// touched, which matters because the edge or face table may not exist when only nodes were
// captured.
HRESULT VyrQelStCaptures::AppendChain(int first, VyrQelStTypeOfObject kind, VyrQelStListOfObjects& list) const
{
  const VyrQelHashPTab* table = kind == VyrQelStTypeNode   ? _NodeTable.get()
                                : kind == VyrQelStTypeEdge ? _EdgeTable.get()
                                                           : _FaceTable.get();
  for (int index = first; index >= 0;)
  {
    VYR_TRY(list.Add(static_cast<VyrQelStObject*>(table->Get(index))));
    index = kind == VyrQelStTypeNode   ? _NodeRecords[index].Next
            : kind == VyrQelStTypeEdge ? _EdgeRecords[index].Next
                                       : _FaceRecords[index].Next;
  }
  return S_OK;
}

// S_FALSE means that the partition captured nothing at all. A partition that captured only objects
// of other kinds answers S_OK and leaves the list as it was.
HRESULT VyrQelStCaptures::GetCapturedMesh(VyrIQelStPartition* partition, VyrQelStTypeOfObject kind,
                                          VyrQelStListOfObjects& list)
{
  if (!partition || !_PartitionTable)
    return E_UNEXPECTED;
  const VyrQelStCapturedPartition* record = FindPartitionRecord(partition);
  if (!record)
    return S_FALSE;
  switch (kind)
  {
    case VyrQelStTypeNode:
      return AppendChain(record->FirstNode, kind, list);
    case VyrQelStTypeEdge:
      return AppendChain(record->FirstEdge, kind, list);
    case VyrQelStTypeFace:
      return AppendChain(record->FirstFace, kind, list);
    default:
      return VYR_FAIL("the kind of object is not a node, an edge or a face");
  }
}

// ---------------------------------------------------------------------------------------------
// Capture by associativity
// ---------------------------------------------------------------------------------------------

HRESULT VyrQelStCaptures::CaptureByAssociativity()
{
  if (!_Associativity)
    return S_FALSE;
  if (!_Studio)
    return E_UNEXPECTED;
  const double start = VyrQelTimer(0);
  VyrQelStListOfPartitions partitions;
  HRESULT result = _Studio->GetAllPartitions(partitions);
  if (FAILED(result))
    return result;
  // The order matters to the test on fathers below, which can only count partitions that this walk
  // has already finished.
  partitions.SortByDimension();
  VyrQelStListOfPartitions complete;
  for (VyrIQelStPartition* partition : partitions)
  {
    if (!partition || IsExcluded(partition))
      continue;
    VyrQelStListOfPartitions fathers;
    partition->GetAllFathers(fathers);
    VyrQelStListOfPartitions completeFathers(fathers);
    completeFathers &= complete;
    // The complete partitions among the fathers listed must number exactly one less than the list:
    // with three listed, two must be complete. Otherwise the partition is passed over.
    if (completeFathers.GetNumberOf() != fathers.GetNumberOf() - 1)
      continue;
    int done = 0;
    switch (partition->GetDimension())
    {
      case 0:
        result = CaptureByAssociativity0D(partition, done);
        break;
      case 1:
        result = CaptureByAssociativity1D(partition, done);
        break;
      case 2:
        result = CaptureByAssociativity2D(partition, done);
        break;
      default:
        continue;
    }
    // A partition whose capture fails or is only partial does not stop the walk. It just stays out
    // of the complete list, which can hold back the partitions that count it among their fathers.
    if (SUCCEEDED(result) && done)
      complete.Add(partition);
  }
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint("\nVyrQelStCaptures::CaptureByAssociativity  Nodes:%d Edges:%d Faces:%d\n",
                                          _NbCapturedNodes, _NbCapturedEdges, _NbCapturedFaces);
  if (VyrQelTraceServices::_Perfo)
    VyrQelTraceServices::_Perfo->TraPrint("Cpu Capture : %f \n", VyrQelTimer(0) - start);
  return result;
}

// The object must be a node, as the cast is not checked. The point starts at the node's
// coordinates and is then located on the support, so the clone that gets stored carries the
// located position; a node that cannot be located is not captured.
HRESULT VyrQelStCaptures::LocateAndCapture(VyrQelStObject* node, VyrIQelStPartition* partition,
                                           VyrQelPointOnSupport* point)
{
  point->SetCoordinates(static_cast<VyrQelStNode*>(node)->GetCoordinates());
  if (FAILED(point->LocateOnSupport(nullptr, 0)))
    return E_FAIL;
  return AddCapturedNode(node, partition, point);
}

namespace
{
// The frame shared by the three captures of one partition: checks, associated objects, support
// and work point.
struct AssociativityFrame
{
  VyrQelStListOfObjects objects;
  VyrQelPointOnSupport* point = nullptr;
};

// Records the objects (of the dimension given, or of any with -1) that `record` accepts, and collects
// their fathers; the number of objects recorded.
template <class Record>
int RecordWithFathers(const VyrQelStListOfObjects& objects, int dimension, Record&& record,
                      VyrQelStListOfObjects& fathers)
{
  int recorded = 0;
  for (VyrQelStObject* object : objects)
  {
    // Only a failure skips an object. S_FALSE, for an object that stays with its holder, still
    // counts and still gives its fathers, so the nodes of an edge held elsewhere are collected
    // too.
    if (!object || (dimension >= 0 && object->GetDimension() != dimension) || FAILED(record(object)))
      continue;
    ++recorded;
    short n = 0;
    VyrQelStObject** own = object->GetFathers(n);
    // Fathers shared by several objects are added several times, so callers remove duplicates: two
    // edges meeting at a node give four entries for three nodes.
    for (short k = 0; k < n; ++k)
      fathers.Add(own[k]);
  }
  return recorded;
}
}  // namespace

// Expands to the opening of each capture method and declares the local `frame` there. It sets
// `complete` to 0 first, so every early return reports an incomplete capture, and a partition with
// no associated object returns S_FALSE. The support is activated before the work point is fetched,
// because the nodes are then located on it.
#define VYR_CAPTURE_FRAME(dimension)                                            \
  complete = 0;                                                                 \
  if (!partition || partition->GetDimension() != (dimension))                   \
    return E_INVALIDARG;                                                        \
  if (!_Studio)                                                                 \
    return E_UNEXPECTED;                                                        \
  AssociativityFrame frame;                                                     \
  VYR_TRY(GetAssociatedFEEntities(partition, frame.objects));                   \
  if (frame.objects.GetNumberOf() == 0)                                         \
    return S_FALSE;                                                             \
  _Studio->ActivateSupport(partition);                                          \
  frame.point = partition->GetWorkPoint();                                      \
  if (!frame.point)                                                             \
    return E_FAIL

HRESULT VyrQelStCaptures::CaptureByAssociativity0D(VyrIQelStPartition* partition, int& complete)
{
  VYR_CAPTURE_FRAME(0);
  int captured = 0;
  for (VyrQelStObject* object : frame.objects)
    if (object && object->GetDimension() == 0 && SUCCEEDED(LocateAndCapture(object, partition, frame.point)))
      ++captured;
  // Every associated object must be a node that was located. If one of two fails, the partition is
  // incomplete but the other node stays captured.
  complete = captured == frame.objects.GetNumberOf();
  return S_OK;
}

HRESULT VyrQelStCaptures::CaptureByAssociativity1D(VyrIQelStPartition* partition, int& complete)
{
  VYR_CAPTURE_FRAME(1);
  const auto recordEdge = [&](VyrQelStObject* edge) { return AddCapturedEdge(edge, partition); };
  VyrQelStListOfObjects nodes;
  const int captured = RecordWithFathers(frame.objects, 1, recordEdge, nodes);
  // Completeness is judged on the edges alone; a node that cannot be located below does not change
  // it.
  complete = captured == frame.objects.GetNumberOf();
  nodes.RemoveDuplicates();
  for (VyrQelStObject* node : nodes)
    if (node && (!_NodeTable || !_NodeTable->IsIn(node)))
      LocateAndCapture(node, partition, frame.point);
  return S_OK;
}

HRESULT VyrQelStCaptures::CaptureByAssociativity2D(VyrIQelStPartition* partition, int& complete)
{
  VYR_CAPTURE_FRAME(2);
  const auto recordFace = [&](VyrQelStObject* face) { return AddCapturedFace(face, partition); };
  const auto recordEdge = [&](VyrQelStObject* edge) { return AddCapturedEdge(edge, partition); };
  VyrQelStListOfObjects edges;
  const int captured = RecordWithFathers(frame.objects, 2, recordFace, edges);
  complete = captured == frame.objects.GetNumberOf();
  edges.RemoveDuplicates();
  VyrQelStListOfObjects nodes;
  // The edges come from the faces, so no dimension is asked for. Border edges held by an edge
  // partition stay there, since AddCapturedEdge refuses a move to a higher dimension, and the same
  // holds for their nodes in the loop below.
  RecordWithFathers(edges, -1, recordEdge, nodes);
  nodes.RemoveDuplicates();
  for (VyrQelStObject* node : nodes)
    if (node)
      LocateAndCapture(node, partition, frame.point);
  return S_OK;
}

#undef VYR_CAPTURE_FRAME

HRESULT VyrQelStCaptures::GetAssociatedFEEntities(VyrIQelStPartition* partition, VyrQelStListOfObjects& objects)
{
  objects.Reset();
  if (!partition)
    return E_INVALIDARG;
  if (!_Associativity || !_CapturedStudio)
    return E_UNEXPECTED;
  VyrQelListOfPath paths;
  VyrListPtrVyrCell cells;
  VYR_TRY(partition->GetGeometries(paths, cells));
  // Path i and cell i describe the same geometry and are read in step, with indices from 1, so
  // lists of different lengths cannot be used.
  if (paths.Size() != cells.Size())
    return VYR_FAIL("the partition's paths and cells do not pair up");
  const int dimension = partition->GetDimension();
  for (int i = 1; i <= paths.Size(); ++i)
  {
    VyrQelPath* path = paths[i];
    VyrCell* cell = cells[i];
    if (!path || !cell || cell->GetDimension() != dimension)
      continue;
    VyrQelListOfFEEntities entities;
    // A cell whose query fails adds nothing and the others are still read. The same entity may
    // come from several cells, hence the removal of duplicates at the end.
    if (FAILED(_Associativity->GetAssociatedEntities(path, cell, entities)))
      continue;
    VyrQelStudioOfMeshServices::FEEntitiesList2StObjectsList(_CapturedStudio, entities, objects, 0, 1);
  }
  return objects.RemoveDuplicates();
}

// ---------------------------------------------------------------------------------------------
// Export
// ---------------------------------------------------------------------------------------------

int VyrQelStCaptures::NeedToImportFace(VyrIQelStPartition* partition, VyrQelStObject* face,
                                       VyrQelStObject*& existing) const
{
  existing = nullptr;
  if (!partition || !face || face->GetDimension() != 2 || !_Studio)
    return 1;
  auto* source = face->GetPartition() ? dynamic_cast<VyrQelStudioOfMesh*>(face->GetPartition()->GetStudio()) : nullptr;
  auto* studio = dynamic_cast<VyrQelStudioOfMesh*>(_Studio->GetImpl());
  if (!source || !studio)
    return 1;
  int edgeCount = 0;
  int nodeCount = 0;
  if (FAILED(source->FindMeshNodes(face, edgeCount, nodeCount, nullptr)) || edgeCount != kQuadEdges ||
      nodeCount != kQuadNodes)
    return 1;
  VyrQelStNode* nodes[kQuadNodes] = {};
  // The nodes are matched through the mesh node they stand for. If one has no counterpart in the
  // receiving studio, the face cannot be there yet.
  for (int i = 0; i < kQuadNodes; ++i)
    if (!(nodes[i] = studio->FindStNode(static_cast<void*>(source->GetMshNode(i)))))
      return 1;
  VyrIQelConnectivity* connectivity = studio->ComputeConnectivity(VyrQelStTypeFace, kQuadEdges, kQuadNodes);
  int nbEdges = 0;
  const int* offsets = nullptr;
  const int* indices = nullptr;
  if (connectivity)
    connectivity->GetEdgeTable(nbEdges, offsets, indices);
  if (!connectivity || !offsets || nbEdges <= 0)
    return 1;
  VyrQelStEdge* edges[kQuadEdges] = {};
  for (int e = 0; e < nbEdges && e < kQuadEdges; ++e)
  {
    // Edge e owns the entries from offsets[e] up to offsets[e + 1] - 1, and its ends are the first
    // and last of them. Offsets of 2 and 4 for edge 1 give entries 2 and 3.
    VyrQelStObject* ends[2] = {nodes[indices[offsets[e]]], nodes[indices[offsets[e + 1] - 1]]};
    if (!(edges[e] = VyrQelStEdge::Find(2, ends, nullptr)))
      return 1;
  }
  short nbFaces = 0;
  // A face on all four edges is also a son of the first one, so looking at the sons of that edge
  // is enough.
  VyrQelStObject** faces = edges[0]->GetSons(nbFaces);
  for (short f = 0; f < nbFaces; ++f)
  {
    short n = 0;
    VyrQelStObject** around = faces[f] ? faces[f]->GetFathers(n) : nullptr;
    if (!around || n == 0)
      return 1;
    int matched = 0;
    for (VyrQelStEdge* edge : edges)
      matched += std::count(around, around + n, edge) > 0 ? 1 : 0;
    // Accepts a face on all four edges, or a triangle on two of them, which is half of the
    // quadrangle cut along a diagonal: its third side matches none of the four. A neighbour that
    // shares only the first edge scores 1 and is passed over.
    if (matched == kQuadEdges || (n == 3 && matched == 2))
    {
      existing = faces[f];
      return 0;
    }
  }
  return 1;
}

HRESULT VyrQelStCaptures::ExportCaptured(int mode)
{
  if (!_PartitionTable || _PartitionTable->Size() == 0)
    return S_FALSE;
  if (!_Studio)
    return E_UNEXPECTED;
  auto* studio = dynamic_cast<VyrQelStudioOfMesh*>(_Studio->GetImpl());
  if (!studio)
    return E_UNEXPECTED;
  VyrQelStListOfPartitions capturing;
  for (const void* partition : *_PartitionTable)
    VYR_TRY(capturing.Add(static_cast<VyrIQelStPartition*>(const_cast<void*>(partition))));
  // Partitions are taken by dimension and, within each, nodes before edges before faces, so that
  // the ends of an edge and the border of a face are in the studio when the object built on them
  // is imported.
  VYR_TRY(capturing.SortByDimension());

  for (VyrIQelStPartition* partition : capturing)
  {
    const VyrQelStCapturedPartition* record = FindPartitionRecord(partition);
    // The state and the old nodes are read before the import, as afterwards the partition's
    // composition mixes old nodes with imported ones.
    const bool meshed = partition->GetMeshState() == VyrQelStMeshMeshed;
    VyrQelStListOfObjects old;
    if (meshed)
      partition->GetComposition(VyrQelStTypeNode, old);

    for (int index = record->FirstNode; index >= 0; index = _NodeRecords[index].Next)
    {
      VyrQelStObject* imported = nullptr;
      VYR_TRY(studio->ImportObject(partition, static_cast<VyrQelStObject*>(_NodeTable->Get(index)), imported,
                                   _NodeRecords[index].Point, mode));
    }

    // A partition meshed already keeps its nodes and binds them to the captured ones.
    if (old.GetNumberOf() > 0)
    {
      VyrQelStListOfObjects present;
      partition->GetComposition(VyrQelStTypeNode, present);
      int next = 0;
      // Old and imported nodes are paired in list order. With old nodes A and B and imported X and
      // Y, X is removed and A takes over its mesh node, then B does the same with Y. When there
      // are fewer imported nodes, the remaining old ones keep what they stand for; surplus
      // imported nodes stay in the partition.
      for (VyrQelStObject* kept : old)
      {
        while (next < present.GetNumberOf() && old.IsIn(present[next]))
          ++next;
        if (next >= present.GetNumberOf())
          break;
        VyrQelStObject* replacement = present[next++];
        // Read before the removal, after which the replacement can no longer be asked.
        void* exported = replacement->GetExported();
        VyrQelStObject::Remove(replacement);
        if (exported != kept->GetExported())
          studio->ReplaceExternal(kept, exported);
      }
    }
    if (meshed)
    {
      VyrQelStListOfObjects edges;
      partition->GetComposition(VyrQelStTypeEdge, edges);
      // Inner nodes of the old edges that stand for no mesh node are dropped before the captured
      // edges come in; those that stand for one are kept.
      for (VyrQelStObject* edge : edges)
        if (VyrQelStObject* inner = edge ? edge->GetInter() : nullptr; inner && !inner->GetExported())
          VyrQelStObject::RemoveInter(edge);
    }

    for (int index = record->FirstEdge; index >= 0; index = _EdgeRecords[index].Next)
    {
      VyrQelStObject* imported = nullptr;
      VYR_TRY(studio->ImportObject(partition, static_cast<VyrQelStObject*>(_EdgeTable->Get(index)), imported,
                                   nullptr, mode));
      _EdgeRecords[index].Imported = imported;
    }
    for (int index = record->FirstFace; index >= 0; index = _FaceRecords[index].Next)
    {
      auto* face = static_cast<VyrQelStObject*>(_FaceTable->Get(index));
      VyrQelStObject* existing = nullptr;
      if (!NeedToImportFace(partition, face, existing))
      {
        // The face found is recorded as if it had been imported, so the record leads to a face of
        // the receiving studio in both cases.
        _FaceRecords[index].Imported = existing;
        continue;
      }
      VyrQelStObject* imported = nullptr;
      VYR_TRY(studio->ImportObject(partition, face, imported, nullptr, mode));
      _FaceRecords[index].Imported = imported;
    }
  }

  // This pass waits until every partition is imported, because NeedToImportFace finds studio nodes
  // by their mesh nodes and would miss those already cut loose. It covers all nodes of the
  // capturing partitions, including ones they had before. In other modes the links stay.
  if (mode == 1 || mode == 2)
    for (VyrIQelStPartition* partition : capturing)
      for (VyrQelStTypeOfObject kind : {VyrQelStTypeNode, VyrQelStTypeIntNode})
      {
        VyrQelStListOfObjects nodes;
        partition->GetComposition(kind, nodes);
        for (VyrQelStObject* node : nodes)
          if (node)
          {
            studio->SetExternal(node, nullptr);
            node->Freeze(0);
          }
      }
  return S_OK;
}

// Changes nothing in either studio: it gathers the mesh nodes that the receiving studio's nodes
// stand for, then dumps each captured node whose mesh node is not among them.
void VyrQelStCaptures::Check()
{
  if (!_Studio || !_CapturedStudio)
    return;
  VyrQelHashPTab exported(100, kTableGrowth);
  for (VyrIQelStPartition* partition = _Studio->GetFirstPartition(); partition; partition = partition->GetNext())
    for (VyrQelStObject* node = partition->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
      if (node->GetExported())
        exported.FindOrAdd(node->GetExported());
  for (VyrIQelStPartition* partition = _CapturedStudio->GetFirstPartition(); partition;
       partition = partition->GetNext())
    for (VyrQelStObject* node = partition->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
      if (node->GetExported() && !exported.IsIn(node->GetExported()))
        node->Dump();
}
