// Studio nodes: position on the support, moves recorded in the open transaction, angles,
// regularity and neighbours. Inner nodes are nodes carried by an edge or a face.
#include "VyrQelStNode.h"

#include "VyrIQelConnectivity.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelMath.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStFace.h"
#include "VyrQelStFollowUpCriterion.h"
#include "VyrQelStIntNode.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStPartitionTransaction.h"
#include "VyrQelStTools.h"
#include "VyrQelStudioBase.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

#include <vector>

// Keeps a node's own copy of its position and answers questions about the edges and faces around
// it. Moves go through SetPosition, which hands the former position to an open transaction, marks
// the dependent objects as modified and resets the quality of the surrounding faces. Neighbours
// are found by climbing the son links from node to edge to face; since a face is normally reached
// through two of its edges, the collecting code has to filter duplicates. Inner nodes add a link
// to the edge or face that carries them.
VYR_DEFINE_POOL(VyrQelStNode);

namespace
{
VyrQelStudioBase* StudioOf(const VyrQelStObject* object)
{
  VyrQelExtIStPartition* partition = object->GetExtPartition();
  return partition ? partition->GetStudioBase() : nullptr;
}

// The distinct faces around a node, in the order its edges give them.
void CollectFaces(const VyrQelStNode* node, std::vector<VyrQelStObject*>& faces)
{
  short nbEdges = 0;
  VyrQelStObject** edges = node->GetSons(nbEdges);
  for (int i = 0; edges && i < nbEdges; ++i)
  {
    if (!edges[i])
      continue;
    short nbFaces = 0;
    VyrQelStObject** around = edges[i]->GetSons(nbFaces);
    for (int j = 0; around && j < nbFaces; ++j)
    {
      VyrQelStObject* face = around[j];
      if (!face || face->GetDimension() != 2)
        continue;
      bool known = false;
      // A triangle at the node is met through both of its edges there, and this search keeps it
      // from being counted twice. Order is kept, so results do not depend on addresses.
      for (VyrQelStObject* other : faces)
        known = known || other == face;
      if (!known)
        faces.push_back(face);
    }
  }
}
}  // namespace

VyrQelStNode::VyrQelStNode(VyrQelExtIStPartition* partition) : VyrQelStObject(partition)
{
  // The bit is set directly, without Exportable, which also keeps the element count of the studio
  // and is concerned with objects of dimension above 0.
  SetExportedBit(1);
}

VyrQelStNode::~VyrQelStNode()
{
  // The node owns its position; one handed to a transaction is no longer held here.
  delete _Position;
  _Position = nullptr;
}

const char* VyrQelStNode::IsA() const
{
  return "Node";
}

void VyrQelStNode::TrackerCheck() const
{
  // The switch is constructed once, on the first call, and serves for the rest of the run. It
  // makes one node, chosen by its internal tag, announce itself in the trace.
  static const VyrSwitch tracker("VyrQelStObjectTracker");
  if (tracker.IsOn() && static_cast<unsigned int>(tracker.IntValue()) == GetInternalTag())
    VyrQelTraceServices::_Print->TraPut("Node found!!!\n");
}

HRESULT VyrQelStNode::Initialize(const VyrQelPointOnSupport* point)
{
  // A null point is not a failure: S_FALSE leaves the node without a new position.
  if (!point)
    return S_FALSE;
  VyrQelStudioBase* studio = StudioOf(this);
  if (!studio)
    return E_UNEXPECTED;
  // The copy is made before the old position is deleted, so running out of memory leaves the node
  // as it was.
  VyrQelPointOnSupport* clone = point->Clone();
  if (!clone)
    return studio->OutOfMemory();
  delete _Position;
  _Position = clone;
  // Remembers under which support the position was made; UpdatePosition compares it later.
  _GeomSupport = studio->GetGeomSupport();
  TrackerCheck();
  return S_OK;
}

void VyrQelStNode::GetCoordinates(double* xyz) const
{
  // A node without a position answers the origin.
  if (_Position)
    _Position->GetCoordinates(xyz);
  else
    xyz[0] = xyz[1] = xyz[2] = 0.0;
}

void VyrQelStNode::GetCenter(double* center) const
{
  GetCoordinates(center);
}

void VyrQelStNode::GetCenter(float* center) const
{
  double xyz[3];
  GetCoordinates(xyz);
  for (int k = 0; k < 3; ++k)
    center[k] = static_cast<float>(xyz[k]);
}

void VyrQelStNode::GetBox(double* min, double* max) const
{
  GetCoordinates(min);
  GetCoordinates(max);
}

HRESULT VyrQelStNode::GetComposition(VyrQelStListOfObjects& nodes) const
{
  // The list is emptied here, whereas edges and faces append to it.
  nodes.Reset();
  return nodes.Add(const_cast<VyrQelStNode*>(this));
}

std::size_t VyrQelStNode::SizeOf() const
{
  return VyrQelStObject::SizeOf() + sizeof(VyrQelStNode) - sizeof(VyrQelStObject);
}

int VyrQelStNode::ComputePosition(VyrQelPointOnSupport* point, int) const
{
  if (!point)
    return 0;
  point->Copy(_Position);
  return 1;
}

void VyrQelStNode::SetPosition(const VyrQelPointOnSupport* point)
{
  if (!point)
    return;
  TrackerCheck();
  VyrQelExtIStPartition* partition = GetExtPartition();
  // Passing the node's own position object means that it was changed in place: nothing is replaced
  // or recorded, but the marks and the resets below still take place.
  if (point != _Position)
  {
    partition->BumpTimeStamp();
    VyrQelPointOnSupport* old = _Position;
    // With an open transaction the old position is given to the record and must not be deleted
    // here; without one nobody needs it any more.
    VyrQelStPartitionTransaction* record = partition->GetCurrentTransaction();
    if (record && old)
      record->RegisterPositionModification(this, old);
    else
      delete old;
    _Position = point->Clone();
    VyrQelStudioBase* studio = partition->GetStudioBase();
    if (!studio)
      return;
    _GeomSupport = studio->GetGeomSupport();
  }
  // Modified climbs through the edges and faces, so a node that already bears the mark spares that
  // walk.
  if (!IsModified())
    Modified();
  partition->SetChanged();
  // Every face around the node has to be evaluated again. In debug mode a face that the move
  // turns over is reported; the move stands.
  VyrQelStudioBase* studio = partition->GetStudioBase();
  const bool debug = studio && studio->GetDebugMode() > 0;
  short nbEdges = 0;
  VyrQelStObject** edges = GetSons(nbEdges);
  for (int i = 0; edges && i < nbEdges; ++i)
  {
    short nbFaces = 0;
    VyrQelStObject** faces = edges[i] ? edges[i]->GetSons(nbFaces) : nullptr;
    for (int j = 0; faces && j < nbFaces; ++j)
    {
      if (!faces[j])
        continue;
      // Meeting a face through two edges repeats the reset without effect, though in debug mode an
      // inverted face may then be reported twice.
      faces[j]->SetQuality(0);
      if (debug && faces[j]->GetDimension() == 2)
        ReportInvertedFace(static_cast<VyrQelStFace*>(faces[j]));
    }
  }
}

void VyrQelStNode::ReportInvertedFace(VyrQelStFace* face) const
{
  constexpr double kInverted = 0.95;  // a follow-up value above it: the face is turned over
  double value = 0.0;
  if (SUCCEEDED(VyrQelStFollowUpComputeCriterion(face, VyrQelStFollowUpCentreNormal, value)) && value > kInverted)
  {
    Dump();
    VYR_QEL_LOG_ERROR("\"Inverted face !!!\"", E_FAIL);
  }
  value = 0.0;
  if (SUCCEEDED(VyrQelStFollowUpComputeCriterion(face, VyrQelStFollowUpQuadFold, value)) && value > kInverted)
  {
    Dump();
    VYR_QEL_LOG_ERROR("\"Inverted quad !!!\"", E_FAIL);
  }
}

// Rebuilds the position when the studio has changed its support since the position was made. The
// node keeps its place in space; no transaction record is made and no object is marked as
// modified.
void VyrQelStNode::UpdatePosition()
{
  VyrQelExtIStPartition* partition = GetExtPartition();
  VyrQelStudioBase* studio = partition ? partition->GetStudioBase() : nullptr;
  if (!studio || !_GeomSupport || _GeomSupport == studio->GetGeomSupport())
    return;
  studio->ActivateSupport(partition);
  double xyz[3];
  GetCoordinates(xyz);
  VyrQelPointOnSupport* point = partition->CreatePoint();
  if (!point)
    return;
  point->SetCoordinates(xyz);
  point->LocateOnSupport(nullptr, 1);
  // The coordinates are set a second time so that whatever locating did to them, the node does not
  // move.
  point->SetCoordinates(xyz);
  delete _Position;
  _Position = point;
  _GeomSupport = studio->GetGeomSupport();
}

double VyrQelStNode::GetAngle()
{
  // A negative value stands for not yet computed. A sum of 0, as for a node without faces, is kept
  // like another result.
  if (_Angle < 0.0)
    _Angle = ComputeNodeAngle(nullptr, nullptr);
  return _Angle;
}

// Adds the interior angles at this node over the faces around it, leaving out faces of another
// partition when one is given, excluded faces, and those without a connectivity. Four quadrangles
// meeting at right angles add up to a full turn.
double VyrQelStNode::ComputeNodeAngle(const VyrIQelStPartition* partition, const VyrQelStListOfObjects* excluded) const
{
  std::vector<VyrQelStObject*> faces;
  CollectFaces(this, faces);
  double sum = 0.0;
  VyrQelStListOfObjects nodes(10);
  std::vector<const double*> coordinates;  // of one face's nodes, its storage kept from face to face
  for (VyrQelStObject* face : faces)
  {
    VyrIQelConnectivity* connectivity = face->GetConnectivity();
    if (!connectivity)
      continue;
    if (partition && face->GetPartition() != partition)
      continue;
    if (excluded && excluded->IsIn(face))
      continue;
    nodes.Reset();
    face->GetComposition(nodes);
    coordinates.clear();
    // The place of this node in the face's node order tells the engine which corner to measure; a
    // face where it is not found is skipped.
    int place = -1;
    for (int i = 0; i < nodes.GetNumberOf(); ++i)
    {
      const auto* node = static_cast<const VyrQelStNode*>(nodes[i]);
      coordinates.push_back(node ? node->GetCoordinates() : nullptr);
      if (node == this)
        place = i;
    }
    VyrQelGeometricalEngine* engine = connectivity->GetGeometricalEngine();
    if (!engine || place < 0 || FAILED(engine->Init(coordinates.data())))
      continue;
    double angle = 0.0;
    const HRESULT measured = engine->GetNodeInteriorAngle(place, angle);
    // An invalid-argument answer drops this face alone. Another failure ends the loop, and the sum
    // reached so far is returned.
    if (FAILED(measured) && measured != E_INVALIDARG)
      break;
    if (measured == S_OK)
      sum += angle;
  }
  return sum;
}

double VyrQelStNode::GetRegularity()
{
  std::vector<VyrQelStObject*> faces;
  CollectFaces(this, faces);
  const double degree = VyrQelMath::ComputeDegree(GetAngle(), 0);
  const double gap = static_cast<double>(faces.size()) - degree;
  // The squared gap between the number of faces present and the degree computed from the angle: 5
  // faces against a degree of 4 give 1, 6 against 4 give 4. It is 0 when they agree.
  return gap * gap;
}

// Appends to the list and returns how many faces were new to it, so faces the caller had already
// put there are not counted.
int VyrQelStNode::GetLinkedFaces(VyrQelStListOfObjects& faces, const VyrIQelStPartition* partition) const
{
  int added = 0;
  short nbEdges = 0;
  VyrQelStObject** edges = GetSons(nbEdges);
  for (int i = 0; edges && i < nbEdges; ++i)
  {
    short nbFaces = 0;
    VyrQelStObject** around = edges[i] ? edges[i]->GetSons(nbFaces) : nullptr;
    for (int j = 0; around && j < nbFaces; ++j)
    {
      VyrQelStObject* face = around[j];
      // The owning partition compared as its interface, without the out-of-line query.
      if (!face || (partition && static_cast<const VyrIQelStPartition*>(face->GetExtPartition()) != partition))
        continue;
      const int before = faces.GetNumberOf();
      faces.FindOrAdd(face);
      added += faces.GetNumberOf() - before;
    }
  }
  return added;
}

int VyrQelStNode::GetLinkedNodes(VyrQelStListOfObjects& nodes) const
{
  nodes.Reset();
  short nbEdges = 0;
  VyrQelStObject** edges = GetSons(nbEdges);
  for (int i = 0; edges && i < nbEdges; ++i)
  {
    if (!edges[i])
      continue;
    short n = 0;
    VyrQelStObject** ends = edges[i]->GetFathers(n);
    if (!ends || n < 2)
      continue;
    // Adds the opposite end for each edge, without a duplicate test: two edges to the same node
    // list it twice, and an edge closed on this node lists the node itself.
    nodes.Add(ends[0] == this ? ends[1] : ends[0]);
  }
  // This is the number of sons, which exceeds the number of nodes when an edge was skipped.
  return nbEdges;
}

namespace
{
// Gathers the nodes of the accepted faces, this node excepted. It reaches nodes that share no edge
// with this one, such as the opposite corner of a quadrangle. The output list is extended, not
// reset, and stays free of repeats from this walk.
template <class Accept>
HRESULT LinkedNodesByFaces(const VyrQelStNode* self, VyrQelStListOfObjects& nodes, Accept accept)
{
  VyrQelStListOfObjects composition(10);
  short nbEdges = 0;
  VyrQelStObject** edges = self->GetSons(nbEdges);
  for (int i = 0; edges && i < nbEdges; ++i)
  {
    short nbFaces = 0;
    VyrQelStObject** faces = edges[i] ? edges[i]->GetSons(nbFaces) : nullptr;
    for (int j = 0; faces && j < nbFaces; ++j)
    {
      VyrQelStObject* face = faces[j];
      if (!face || !accept(face))
        continue;
      composition.Reset();
      VYR_TRY(face->GetComposition(composition));
      for (VyrQelStObject* node : composition)
        if (node != self)
          VYR_TRY(nodes.FindOrAdd(node));
    }
  }
  return S_OK;
}

// Appends the faces around one node, then strikes out those that are not accepted or do not
// contain the other node. Entries the caller already had lie before start and are left alone.
template <class Accept>
HRESULT CommonFaces(const VyrQelStNode* self, const VyrQelStNode* other, VyrQelStListOfObjects& faces, Accept accept)
{
  if (!other)
    return E_UNEXPECTED;
  const int start = faces.GetNumberOf();
  self->GetLinkedFaces(faces, nullptr);
  if (faces.GetNumberOf() == start)
    return S_OK;
  VyrQelStListOfObjects composition(10);
  // Going backwards keeps the remaining indices valid while entries are removed. With 2 earlier
  // entries and 5 in all, the places 4, 3 and 2 are examined.
  for (int i = faces.GetNumberOf() - 1; i >= start; --i)
  {
    VyrQelStObject* face = faces[i];
    if (!face)
      return E_UNEXPECTED;
    composition.Reset();
    face->GetComposition(composition);
    if (!accept(face) || !composition.IsIn(other))
      faces.Remove(face);
  }
  return S_OK;
}
}  // namespace

HRESULT VyrQelStNode::GetLinkedNodesByFaces(VyrQelStListOfObjects& nodes,
                                            const VyrQelStListOfPartitions& partitions) const
{
  return LinkedNodesByFaces(this, nodes, [&](VyrQelStObject* face) { return partitions.IsIn(face->GetPartition()); });
}

HRESULT VyrQelStNode::GetLinkedNodesByFaces(VyrQelStListOfObjects& nodes, const VyrIQelStPartition* partition) const
{
  return LinkedNodesByFaces(this, nodes,
                            [&](VyrQelStObject* face) { return !partition || face->GetPartition() == partition; });
}

HRESULT VyrQelStNode::GetCommonFaces(const VyrQelStNode* other, VyrQelStListOfObjects& faces,
                                     const VyrQelStListOfPartitions& partitions) const
{
  return CommonFaces(this, other, faces, [&](VyrQelStObject* face) { return partitions.IsIn(face->GetPartition()); });
}

HRESULT VyrQelStNode::GetCommonFaces(const VyrQelStNode* other, VyrQelStListOfObjects& faces,
                                     const VyrIQelStPartition* partition) const
{
  return CommonFaces(this, other, faces,
                     [&](VyrQelStObject* face) { return !partition || face->GetPartition() == partition; });
}

// Inner nodes -----------------------------------------------------------------------------------

VyrQelStIntNode::VyrQelStIntNode(VyrQelExtIStPartition* partition) : VyrQelStNode(partition)
{
  // The mark changes the meaning of the link pointer in the base: an inner node has a carrier
  // there instead of an array of fathers and sons.
  MarkInner();
}

VyrQelStIntNode::~VyrQelStIntNode() = default;

const char* VyrQelStIntNode::IsA() const
{
  return "IntNode";
}

HRESULT VyrQelStIntNode::Initialize(const VyrQelPointOnSupport* point, VyrQelStObject* support)
{
  // The position comes first, so a failure leaves the node without a carrier. A null point answers
  // S_FALSE, which does not stop the carrier from being attached.
  const HRESULT initialized = VyrQelStNode::Initialize(point);
  if (FAILED(initialized))
    return initialized;
  if (support)
    SetSupport(support);
  return S_OK;
}

void VyrQelStIntNode::UnsetEdgeSupport()
{
  ClearInterSupport();
}
