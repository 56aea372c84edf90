// Studio regions: their class-wide connectivities, their nodes and kind derived from their faces,
// their edges and their centre.
#include "VyrQelStRegion.h"

#include "VyrIQelConnectivity.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStudioBase.h"

// Works out the corner nodes and element kind of a solid from its bounding faces, and answers
// queries about edges, centre and geometry from that. Initialize ties the region to its faces; a
// later query goes through EnsureNodes and GetNodes to ComputeNodes, which keeps its result in
// _Nodes, _NbNodes and _Kind. The studio's AllowDegenerateElement picks the direction: without it
// the nodes are collected first and the kind follows from them, with it the kind is chosen first
// and the nodes follow. Init has to fill the shared connectivity table before a kind can lead to a
// connectivity.
VYR_DEFINE_POOL(VyrQelStRegion);

namespace
{
// Shared by all regions and indexed by the Connectivity value. Entries are null until Init runs,
// and ComputeNodes treats a null entry as an error.
VyrIQelConnectivity* gConnectivities[8] = {};
}  // namespace

VyrQelStRegion::VyrQelStRegion(VyrQelExtIStPartition* partition) : VyrQelStObject(partition)
{
}

VyrQelStRegion::~VyrQelStRegion() = default;

const char* VyrQelStRegion::IsA() const
{
  return "Region";
}

void VyrQelStRegion::Init(VyrIQelStudio*)
{
  // The position in this array becomes the index used with Connectivity values, so names and
  // enumerators have to stay in the same order.
  static const char* const names[8] = {"TE4", "TE10", "PY5", "PY13", "WE6", "WE15", "HE8", "HE20"};
  for (int i = 0; i < 8; ++i)
    gConnectivities[i] = VyrQelConnectivityServices::GetConnectivity(names[i]);
}

VyrIQelConnectivity* VyrQelStRegion::GetConnectivity(Connectivity which)
{
  // A value outside Te4 to He20 gives null instead of an index past the table.
  return which >= Te4 && which <= He20 ? gConnectivities[which] : nullptr;
}

std::size_t VyrQelStRegion::SizeOf() const
{
  // The base size is taken out of sizeof(VyrQelStRegion), so the inherited part is not counted
  // twice.
  return VyrQelStObject::SizeOf() + sizeof(VyrQelStRegion) - sizeof(VyrQelStObject);
}

// Links both ways: the faces become fathers of the region, and the region a son of each face that
// is not null. The order of the faces matters later, because their positions are compared with the
// local face numbers of the connectivity.
HRESULT VyrQelStRegion::Initialize(int n, VyrQelStObject* const* faces)
{
  VYR_TRY(SetFathers(n, faces, 2));
  for (int i = 0; i < n; ++i)
    if (faces[i])
      VYR_TRY(faces[i]->AddSon(this, 2));
  return S_OK;
}

VyrQelStRegion* VyrQelStRegion::Find(int n, VyrQelStObject* const* faces)
{
  return static_cast<VyrQelStRegion*>(FindSon(n, faces, nullptr));
}

// Returns the node's index in _Nodes, adding it when new, so a node shared by several faces is
// held once. A ninth distinct node gives -1, since _Nodes has room for eight.
int VyrQelStRegion::FindOrAddNode(VyrQelStNode* node)
{
  for (int i = 0; i < _NbNodes; ++i)
    if (_Nodes[i] == node)
      return i;
  if (_NbNodes >= 8)
    return -1;
  _Nodes[_NbNodes] = node;
  return _NbNodes++;
}

// Compares two sets of n numbers without regard to order: {2, 0, 1} and {0, 1, 2} give 1, {0, 1,
// 3} and {0, 1, 2} give 0. Only a is looked up in b, which is enough because a holds no repeats;
// ComputeNodes sees to that when it notes the faces of a node.
int VyrQelStRegion::IsSame(int n, const int* a, const int* b)
{
  for (int i = 0; i < n; ++i)
  {
    bool found = false;
    for (int j = 0; j < n && !found; ++j)
      found = a[i] == b[j];
    if (!found)
      return 0;
  }
  return 1;
}

namespace
{
// An object without a partition has no studio. Callers differ in their answer: ComputeNodes fails,
// GetConnectivity returns null and GetEdges reports success with no edges.
VyrQelStudioBase* StudioOf(const VyrQelStObject* object)
{
  VyrQelExtIStPartition* partition = object->GetExtPartition();
  return partition ? partition->GetStudioBase() : nullptr;
}

// The linear kinds of regions: faces and distinct nodes.
struct RegionKind
{
  int nodes;
  int faces;
  VyrQelStRegion::Connectivity kind;
};
// Both counts are needed: five faces fit the pyramid and the wedge, and 5 or 6 nodes tell them
// apart.
constexpr RegionKind kKinds[] = {
  {4, 4, VyrQelStRegion::Te4},
  {5, 5, VyrQelStRegion::Py5},
  {6, 5, VyrQelStRegion::We6},
  {8, 6, VyrQelStRegion::He8},
};

constexpr int kMaxFacesPerNode = 4;  // the apex of a pyramid
}  // namespace

// Without degenerate elements, a node is identified by the set of faces it lies on: one found on
// faces 0, 1 and 3 goes to the element corner whose GetNodeFaces lists just those numbers. The
// resulting _Nodes follow the corner order of the connectivity, which GetEdges relies on.
HRESULT VyrQelStRegion::ComputeNodes(int n, VyrQelStObject* const* faces)
{
  VyrQelStudioBase* studio = StudioOf(this);
  if (!studio)
    return E_UNEXPECTED;

  if (studio->AllowDegenerateElement())
  {
    // Degenerate elements may repeat nodes: each node is the one its first three faces share.
    VyrIQelConnectivity* connectivity = GetConnectivity();
    // In this mode GetConnectivity settles the kind from the faces and does not ask for nodes, so
    // the call cannot come back here.
    if (!connectivity)
      return E_UNEXPECTED;
    _NbNodes = 0;
    for (int k = 0; k < connectivity->GetNumberOfCornerNodes() && _NbNodes < 8; ++k)
    {
      int count = 0;
      const int* local = nullptr;
      if (FAILED(connectivity->GetNodeFaces(k, count, local)) || count < 3)
        continue;
      VyrQelStFace* three[3] = {};
      bool present = true;
      for (int i = 0; i < 3; ++i)
      {
        if (local[i] < 0 || local[i] >= n || !faces[local[i]])
          present = false;
        else
          three[i] = static_cast<VyrQelStFace*>(faces[local[i]]);
      }
      // A corner left out leaves no gap. _Nodes is packed, so its index equals the corner number
      // only while no earlier corner was skipped.
      if (!present)
        continue;
      // The third face is asked for the node it shares with the first two.
      VyrQelStNode* node = three[2]->GetCommonNode(2, three);
      if (!node)
        return E_UNEXPECTED;
      _Nodes[_NbNodes++] = node;
    }
    return S_OK;
  }

  // The faces each node lies on, by their local numbers.
  int nodeFaces[8][kMaxFacesPerNode] = {};
  int nodeFaceCount[8] = {};
  _NbNodes = 0;
  for (VyrQelStNode*& node : _Nodes)
    node = nullptr;
  VyrQelStListOfObjects composition(4);
  for (int f = 0; f < n; ++f)
  {
    if (!faces[f])
      continue;
    composition.Reset();
    VYR_TRY(faces[f]->GetComposition(composition));
    for (int i = 0; i < composition.GetNumberOf(); ++i)
    {
      const int index = FindOrAddNode(static_cast<VyrQelStNode*>(composition[i]));
      if (index < 0)
        return E_UNEXPECTED;
      // A face whose composition names a node twice counts once for that node. Otherwise the count
      // would exceed the number of faces and IsSame would compare repeated numbers.
      bool noted = false;
      for (int j = 0; j < nodeFaceCount[index] && !noted; ++j)
        noted = nodeFaces[index][j] == f;
      if (noted)
        continue;
      if (nodeFaceCount[index] >= kMaxFacesPerNode)
        return E_UNEXPECTED;
      nodeFaces[index][nodeFaceCount[index]++] = f;
    }
  }

  const RegionKind* kind = nullptr;
  for (const RegionKind& candidate : kKinds)
    if (candidate.nodes == _NbNodes && candidate.faces == n)
      kind = &candidate;
  if (!kind)
    return E_UNEXPECTED;
  // A corner of a closed solid lies on at least three faces; with fewer, the faces do not fit
  // together as one of the kinds.
  for (int i = 0; i < _NbNodes; ++i)
    if (nodeFaceCount[i] < 3)
      return E_UNEXPECTED;

  // Each node goes to the element node that meets exactly its faces.
  VyrIQelConnectivity* connectivity = gConnectivities[kind->kind];
  if (!connectivity)
    return E_UNEXPECTED;
  VyrQelStNode* collected[8] = {};
  for (int i = 0; i < _NbNodes; ++i)
    collected[i] = _Nodes[i];
  VyrQelStNode* ordered[8] = {};
  for (int i = 0; i < _NbNodes; ++i)
    for (int k = 0; k < connectivity->GetNumberOfCornerNodes(); ++k)
    {
      int count = 0;
      const int* local = nullptr;
      // The counts have to agree before IsSame may read both arrays to the same length. This also
      // keeps a pyramid's apex, on four faces, away from the base corners, on three.
      if (FAILED(connectivity->GetNodeFaces(k, count, local)) || count != nodeFaceCount[i])
        continue;
      if (IsSame(count, nodeFaces[i], local))
      {
        ordered[k] = collected[i];
        break;
      }
    }
  // A node that finds no place leaves the kind undetermined and the nodes as collected.
  for (int i = 0; i < _NbNodes; ++i)
    if (!ordered[i])
      return E_UNEXPECTED;
  // All eight slots are written, so those past the last corner become null: for a tetrahedron,
  // slots 4 to 7.
  for (int i = 0; i < 8; ++i)
    _Nodes[i] = ordered[i];
  _Kind = static_cast<std::int16_t>(kind->kind);
  return S_OK;
}

HRESULT VyrQelStRegion::GetNodes()
{
  short n = 0;
  VyrQelStObject** faces = GetFathers(n);
  if (!faces)
    return E_UNEXPECTED;
  return ComputeNodes(n, faces);
}

// The nodes and the kind are derived on first need, also by the const queries.
HRESULT VyrQelStRegion::EnsureNodes() const
{
  // A count other than zero means the nodes were already collected, even when no kind was found.
  // Callers that need the kind therefore test _Kind as well.
  if (_NbNodes != 0)
    return S_OK;
  return const_cast<VyrQelStRegion*>(this)->GetNodes();
}

HRESULT VyrQelStRegion::GetComposition(VyrQelStListOfObjects& nodes) const
{
  // The result is not passed on: when the nodes cannot be derived, the list receives whatever was
  // collected, possibly nothing.
  EnsureNodes();
  for (int i = 0; i < _NbNodes; ++i)
    VYR_TRY(nodes.Add(_Nodes[i]));
  return S_OK;
}

// With degenerate elements the number of faces decides: four give Te4, six give He8, and five need
// a closer look. A kind once found is kept in _Kind and reused; a failed attempt is not recorded,
// so the next call tries again.
VyrIQelConnectivity* VyrQelStRegion::GetConnectivity() const
{
  VyrQelStudioBase* studio = StudioOf(this);
  if (!studio)
    return nullptr;
  if (!studio->AllowDegenerateElement())
  {
    EnsureNodes();
    return _Kind >= 0 ? gConnectivities[_Kind] : nullptr;
  }
  if (_Kind >= 0)
    return gConnectivities[_Kind];

  short n = 0;
  VyrQelStObject** faces = GetFathers(n);
  int kind = -1;
  switch (n)
  {
  case 4:
    kind = Te4;
    break;
  case 6:
    kind = He8;
    break;
  case 5:
  {
    // A wedge may be written as a pyramid with a repeated node; otherwise count the edges.
    bool repeated = false;
    VyrQelStListOfObjects composition(4);
    for (int f = 0; f < n && faces && !repeated; ++f)
    {
      if (!faces[f])
        continue;
      composition.Reset();
      if (FAILED(faces[f]->GetComposition(composition)))
        return nullptr;
      // A face that lists four nodes but has three after RemoveDuplicates repeats one, which
      // settles the wedge without counting edges.
      const int count = composition.GetNumberOf();
      composition.RemoveDuplicates();
      repeated = composition.GetNumberOf() != count;
    }
    if (repeated)
      kind = We6;
    else
    {
      VyrQelStListOfObjects ancestors(32);
      if (FAILED(GetAllFathers(ancestors)))
        return nullptr;
      int edges = 0;
      for (int i = 0; i < ancestors.GetNumberOf(); ++i)
        if (ancestors[i] && ancestors[i]->GetDimension() == 1)
          ++edges;
      // A pyramid has 4 base and 4 rising edges, 8 in all; a wedge has 3 + 3 + 3 = 9. Another
      // total leaves the kind open and the result null.
      if (edges == 8)
        kind = Py5;
      else if (edges == 9)
        kind = We6;
    }
    break;
  }
  default:
    break;
  }
  if (kind < 0)
    return nullptr;
  const_cast<VyrQelStRegion*>(this)->_Kind = static_cast<std::int16_t>(kind);
  return gConnectivities[kind];
}

// Without degenerate elements an edge is found from its two end nodes, otherwise from the two
// faces that meet along it, because repeated nodes would not identify it. Edges that cannot be
// found are skipped without an error.
HRESULT VyrQelStRegion::GetEdges(VyrQelStListOfObjects& edges) const
{
  VyrQelStudioBase* studio = StudioOf(this);
  if (!studio)
    return S_OK;
  if (!studio->AllowDegenerateElement())
  {
    EnsureNodes();
    VyrIQelConnectivity* connectivity = _Kind >= 0 ? gConnectivities[_Kind] : nullptr;
    if (!connectivity)
      return S_OK;
    for (int e = 0; e < connectivity->GetNumberOfEdges(); ++e)
    {
      int count = 0;
      const int* local = nullptr;
      if (FAILED(connectivity->GetEdgeNodes(e, count, local)) || count < 2)
        continue;
      VyrQelStObject* ends[2] = {_Nodes[local[0]], _Nodes[local[count - 1]]};
      if (!ends[0] || !ends[1])
        continue;
      if (VyrQelStEdge* edge = VyrQelStEdge::Find(2, ends, nullptr))
        VYR_TRY(edges.Add(edge));
    }
    return S_OK;
  }

  VyrIQelConnectivity* connectivity = GetConnectivity();
  if (!connectivity)
    return S_OK;
  short n = 0;
  VyrQelStObject** faces = GetFathers(n);
  for (int e = 0; faces && e < connectivity->GetNumberOfEdges(); ++e)
  {
    int count = 0;
    const int* local = nullptr;
    if (FAILED(connectivity->GetEdgeFaces(e, count, local)) || count < 2)
      continue;
    // The local face numbers come from the connectivity and the faces from the fathers, so both
    // are checked before indexing.
    if (local[0] < 0 || local[0] >= n || local[1] < 0 || local[1] >= n || !faces[local[0]] || !faces[local[1]])
      continue;
    auto* first = static_cast<VyrQelStFace*>(faces[local[0]]);
    auto* second = static_cast<VyrQelStFace*>(faces[local[1]]);
    if (VyrQelStEdge* edge = first->GetCommonEdge(second, nullptr))
      VYR_TRY(edges.Add(edge));
  }
  return S_OK;
}

int VyrQelStRegion::GetOrientation(const VyrQelStObject*) const
{
  EnsureNodes();
  return 0;
}

// Sets the point to the mean of the corner nodes and returns 1; the corners of a unit cube give
// (0.5, 0.5, 0.5).
int VyrQelStRegion::ComputePosition(VyrQelPointOnSupport* point, int) const
{
  if (!point)
    return 0;
  EnsureNodes();
  double centre[3] = {0.0, 0.0, 0.0};
  int count = 0;
  for (int i = 0; i < _NbNodes; ++i)
    if (_Nodes[i])
    {
      const double* xyz = _Nodes[i]->GetCoordinates();
      for (int k = 0; k < 3; ++k)
        centre[k] += xyz[k];
      ++count;
    }
  // Without nodes there is nothing to average; the point is left where it is.
  if (count == 0)
    return 0;
  for (double& c : centre)
    c /= count;
  point->SetCoordinates(centre);
  return 1;
}

HRESULT VyrQelStRegion::LoadGE(VyrQelGeometricalEngine* engine, VyrQelStListOfObjects& nodes)
{
  nodes.Reset();
  if (!engine)
    return E_INVALIDARG;
  VYR_TRY(GetComposition(nodes));
  // The array below has eight places. For fewer nodes the remaining pointers handed to the engine
  // stay null.
  if (nodes.GetNumberOf() > 8)
    return E_UNEXPECTED;
  const double* coordinates[8] = {};
  for (int i = 0; i < nodes.GetNumberOf(); ++i)
    coordinates[i] = static_cast<VyrQelStNode*>(nodes[i])->GetCoordinates();
  return engine->Init(coordinates);
}
