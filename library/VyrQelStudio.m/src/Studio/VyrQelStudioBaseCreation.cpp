// Studio objects made from host mesh entities, elements found from their nodes, the free contours
// of the mesh, and partitions made empty or copied from another studio.
#include "VyrQelStudioBase.h"

#include "VyrFatalError.h"
#include "VyrIQelConnectivity.h"
#include "VyrMathTransformation.h"
#include "VyrQelEdge.h"
#include "VyrQelElement.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelExtIStPartition3D.h"
#include "VyrQelFace.h"
#include "VyrQelNode.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStIntNode.h"
#include "VyrQelStNode.h"
#include "VyrTyped.h"

#include <vector>

namespace
{
constexpr const char* kSource = "VyrQelStudio.m/src/VyrQelStudioBase";
// These two limits size the local arrays below; an element that exceeds them is refused before
// anything is written to the arrays.
constexpr int kMaxFaceNodes = 10;
constexpr int kMaxElementEdges = 12;

// Serves for conditions that callers must guarantee, and the text names the condition that failed.
// Since it does not return, the code after a check can rely on the condition.
[[noreturn]] void Fatal(const char* text)
{
  VyrFatalErrorSimple(text, kSource, 0);
}
}  // namespace

// Fills nodes with one studio node for each host node, in the same order. A host that already has
// a studio node reuses it without moving it; otherwise the partition creates one from its work
// point. The first failure ends the call, and nodes made before it stay in the partition and in
// the list.
HRESULT VyrQelStudioBase::CreateNodes(VyrIQelStPartition* partition, int n, VyrQelNode** hostNodes,
                                      VyrQelStListOfObjects& nodes, int* kinds, int locateMode, int linkMode,
                                      VyrMathTransformation* transformation, unsigned char unique)
{
  if (!partition)
    return E_INVALIDARG;
  // The partition's support must be active before LocateOnSupport is called on its work point;
  // with locateMode 0 neither happens.
  if (locateMode)
    ActivateSupport(partition);
  VyrQelPointOnSupport* work = partition->GetWorkPoint();
  if (!work)
    return E_UNEXPECTED;
  // A transformation passed by the caller takes precedence over the one derived from the studio's
  // path; with neither, the host coordinates are used unchanged.
  const VyrMathTransformation* moved = transformation ? transformation : _Transformation.get();
  for (int i = 0; i < n; ++i)
  {
    VyrQelNode* host = hostNodes[i];
    const int kind = kinds ? kinds[i] : 0;
    VyrQelStNode* node = FindStNode(static_cast<void*>(host));
    if (node)
    {
      // A known node is accepted only if it is inner or ordinary as the connectivity asks, because
      // an existing node cannot change its kind here. Without kinds the test is skipped.
      if (kinds && (node->IsInter() != 0) != (kind != 0))
        return VYR_FAIL("a known node's kind is not the one asked");
    }
    else
    {
      double xyz[3];
      host->GetCoordinates(xyz);
      if (moved)
      {
        double out[3];
        moved->ApplyToPoint(xyz, out);
        work->SetCoordinates(out);
      }
      else
        work->SetCoordinates(xyz);
      if (locateMode)
      {
        VYR_TRY(work->LocateOnSupport(nullptr, 1));
        if (locateMode == 2)
          work->SetCoordinates(xyz);
      }
      if (kind == 0)
        partition->CreateNode(work, node);
      else
      {
        VyrQelStIntNode* inner = nullptr;
        partition->CreateIntNode(nullptr, work, inner);
        node = inner;
      }
      if (!node)
        return VYR_FAIL("the partition does not create the node");
      // Mode 2 marks the node as external, mode 1 records the host as its exported entity and
      // registers it, and any other value leaves the new node unlinked.
      if (linkMode == 2)
        SetExternal(node, host);
      else if (linkMode == 1)
      {
        node->SetExported(host);
        Register(node);
      }
    }
    // This also catches two different hosts that lead to the same studio node, which would give a
    // degenerate edge or face.
    if (unique && nodes.IsIn(node))
      return VYR_FAIL("a node appears twice where nodes must be unique");
    VYR_TRY(nodes.Add(node));
  }
  return S_OK;
}

HRESULT VyrQelStudioBase::CreateEdge(VyrIQelStPartition* partition, VyrQelEdge* hostEdge, VyrQelStEdge*& edge,
                                     int& created, int locateMode, int linkMode, int orientation,
                                     VyrMathTransformation* transformation)
{
  if (!hostEdge || !partition)
    Fatal("ElemEdge && Part");
  edge = nullptr;
  created = 0;
  VyrQelElement* element = hostEdge->GetElement();
  if (!element || !element->GetConnectivity())
    return E_UNEXPECTED;
  int count = 0;
  const int* local = nullptr;
  element->GetConnectivity()->GetEdgeNodes(hostEdge->GetLocalNumber(), count, local);
  if (count < 2 || count > 3)
    Fatal("nbne>=2 && nbne<=3");
  // The studio's bars list both ends first and the middle node last, while the host lists nodes
  // along the edge. Host nodes a, m, b thus become a, b, m; for a linear studio m is left out and
  // the edge is a plain bar.
  VyrQelNode* ends[3] = {element->GetNode(local[0]), element->GetNode(local[count - 1]), nullptr};
  const bool quadratic = _ElementOrder >= 2 && count == 3;
  if (quadratic)
    ends[2] = element->GetNode(local[count - 2]);
  VyrIQelConnectivity* connectivity =
      GetConnectivity(quadratic ? VyrQelStudioConnectivityBar3 : VyrQelStudioConnectivityBar);
  if (!connectivity)
    Fatal("econnec");
  // Only the ends are exchanged, as the middle node lies between them in either direction.
  if (orientation < 0)
    std::swap(ends[0], ends[1]);
  const int n = connectivity->GetNumberOfNodes();
  if (n > count)
    Fatal("nbned<=nbne");
  std::vector<int> kinds(connectivity->GetNodeKinds(), connectivity->GetNodeKinds() + n);
  // _WorkNodes belongs to the studio and is shared with CreateFace, so it is reset before each use
  // and its contents do not outlast the next call.
  _WorkNodes.Reset();
  VYR_TRY(CreateNodes(partition, n, ends, _WorkNodes, kinds.data(), locateMode, linkMode, transformation, 1));
  std::vector<VyrQelStNode*> nodes;
  for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(_WorkNodes))
    nodes.push_back(node);
  VyrQelStObject* object = nullptr;
  const HRESULT result = partition->CreateObject(connectivity, n, nodes.data(), object, 1);
  // Only S_OK counts as a new edge. With any other success code the edge may still be returned,
  // but created stays 0 and its exported link is not overwritten.
  created = result == S_OK ? 1 : 0;
  edge = static_cast<VyrQelStEdge*>(object);
  if (created && edge)
    edge->SetExported(element);
  return result;
}

HRESULT VyrQelStudioBase::CreateFace(VyrIQelStPartition* partition, VyrQelFace* hostFace, VyrQelStFace*& face,
                                     int& created, int locateMode, int linkMode, int orientation,
                                     VyrMathTransformation* transformation)
{
  if (!hostFace || !partition)
    Fatal("ElemFace && Part");
  face = nullptr;
  created = 0;
  VyrQelElement* element = hostFace->GetElement();
  if (!element)
    return E_UNEXPECTED;
  VyrIQelConnectivity* connectivity = element->GetConnectivity();
  VyrIQelConnectivity* faceConnectivity =
      connectivity ? connectivity->GetFaceConnectivity(hostFace->GetLocalNumber()) : nullptr;
  if (!faceConnectivity)
    return VYR_FAIL("the element's face has no connectivity");
  int count = 0;
  const int* local = nullptr;
  if (FAILED(connectivity->GetFaceNodes(hostFace->GetLocalNumber(), count, local)) || count > kMaxFaceNodes)
    return VYR_FAIL("the element's face nodes cannot be read or are too many");
  VyrQelNode* hosts[kMaxFaceNodes] = {};
  for (int i = 0; i < count; ++i)
    hosts[i] = element->GetNode(local[i]);
  std::vector<int> kinds(faceConnectivity->GetNodeKinds(), faceConnectivity->GetNodeKinds() + count);
  _WorkNodes.Reset();
  VYR_TRY(CreateNodes(partition, count, hosts, _WorkNodes, kinds.data(), locateMode, linkMode, transformation, 1));
  // Inverted only after the nodes exist, because kinds follows the host's order; reversing the
  // hosts first would pair a node with the kind of another.
  if (orientation < 0)
    _WorkNodes.Invert();
  std::vector<VyrQelStNode*> nodes;
  for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(_WorkNodes))
    nodes.push_back(node);
  VyrQelStObject* object = nullptr;
  const HRESULT result =
      partition->CreateObject(faceConnectivity, _WorkNodes.GetNumberOf(), nodes.data(), object, 1);
  created = result == S_OK ? 1 : 0;
  face = static_cast<VyrQelStFace*>(object);
  if (created && face)
    face->SetExported(element);
  return result;
}

// Looks for an existing edge or face with these nodes and creates nothing. It goes upwards, from
// nodes to edges and from edges to faces, and one missing piece is enough to return null. Only
// elements of dimension 1 or 2 can be returned.
VyrQelStObject* VyrQelStudioBase::FindElement(VyrIQelConnectivity* connectivity, int n, VyrQelStNode** nodes)
{
  if (!connectivity)
    Fatal("Connectivity");
  const int* description = connectivity->GetDescription(n);
  if (!description)
    Fatal("infos");
  const int dimension = description[VyrIQelConnectivity::kDimension];
  if (dimension < 1)
    return nullptr;
  int nbEdges = 0;
  const int* offsets = nullptr;
  const int* indices = nullptr;
  connectivity->GetEdgeTable(nbEdges, offsets, indices);
  if (nbEdges == 0 || nbEdges > kMaxElementEdges)
    return nullptr;
  VyrQelStEdge* edges[kMaxElementEdges] = {};
  for (int e = 0; e < nbEdges; ++e)
  {
    // The offsets delimit the nodes of each edge, and only the first and last of them identify it.
    // With offsets 0, 3, 6, edge 1 covers entries 3 to 5, so entries 3 and 5 are its ends and the
    // middle node at 4 is ignored.
    VyrQelStObject* ends[2] = {nodes[indices[offsets[e]]], nodes[indices[offsets[e + 1] - 1]]};
    if (!(edges[e] = VyrQelStEdge::Find(2, ends, nullptr)))
      return nullptr;
  }
  if (dimension == 1)
    return edges[0];
  const int nbFaces = connectivity->GetNumberOfFaces();
  VyrQelStObject* first = nullptr;
  for (int f = 0; f < nbFaces; ++f)
  {
    int count = 0;
    const int* local = nullptr;
    if (FAILED(connectivity->GetFaceEdges(f, count, local)) || count > kMaxElementEdges)
      return nullptr;
    VyrQelStObject* bounding[kMaxElementEdges] = {};
    // The face table holds local edge numbers, which is why every edge has to be found before the
    // first face is looked up.
    for (int i = 0; i < count; ++i)
      bounding[i] = edges[local[i]];
    VyrQelStFace* face = VyrQelStFace::Find(count, bounding, nullptr);
    if (!face)
      return nullptr;
    if (!first)
      first = face;
  }
  return dimension == 2 ? first : nullptr;
}

// Returns the free edges, those with exactly one son, grouped into contours and ordered along
// each. Contour i covers edges ranges[i] up to but not including ranges[i + 1]: with two contours
// and ranges 0, 4, 7 the first has four edges and the second three. Without free edges the result
// is S_OK, a count of 0 and null arrays; otherwise the caller takes over both arrays.
HRESULT VyrQelStudioBase::GetContours(int& count, VyrQelStListOfPartitions& edges, int*& ranges, int*& orientations)
{
  count = 0;
  edges.Reset();
  ranges = nullptr;
  orientations = nullptr;
  VyrQelStListOfPartitions free;
  for (VyrIQelStPartition* partition = GetFirstPartition(); partition; partition = partition->GetNext())
    if (partition->GetDimension() == 1 && partition->GetNumberOfSons() == 1)
      free.Add(partition);
  free.RemoveDuplicates();
  if (free.GetNumberOf() == 0)
    return S_OK;
  VYR_TRY(VyrQelExtIStPartition::ComputeSetOfPartition(free, count, ranges));
  VyrQelStListOfPartitions ordered(free.GetNumberOf());
  for (int set = 0; set < count; ++set)
  {
    VyrQelStListOfPartitions chain;
    for (int i = ranges[set]; i < ranges[set + 1]; ++i)
      chain.Add(free[i]);
    // Edges are reordered only within their own contour, so the ranges computed before still fit
    // the ordered list.
    VyrIQelStPartition* ends[2] = {nullptr, nullptr};
    VyrQelExtIStPartition1D::OrderByContinuity(chain, ends);
    ordered.Add(chain);
  }
  orientations = new int[static_cast<std::size_t>(ordered.GetNumberOf() + 1)];
  for (int i = 0; i < ordered.GetNumberOf(); ++i)
  {
    VyrIQelStPartition* partition = ordered[i];
    orientations[i] = 0;
    unsigned int n = 0;
    VyrIQelStPartition** sons = partition->GetSons(n);
    if (n > 0)
    {
      // The orientation is stored on the son's side, next to its list of fathers, so the edge has
      // to find itself there first. It stays 0 if it is not listed.
      unsigned int m = 0;
      VyrIQelStPartition** fathers = sons[0]->GetFathers(m);
      for (unsigned int f = 0; f < m; ++f)
        if (fathers[f] == partition)
        {
          orientations[i] = sons[0]->GetFatherOrientation(f);
          break;
        }
    }
    edges.Add(partition);
  }
  return S_OK;
}

// Makes an unattached copy that carries geometry only; tag, fathers and studio are set afterwards
// by the caller, who also owns the reference. Dimensions above 2 are refused with E_UNEXPECTED.
HRESULT VyrQelStudioBase::CreateFromPartition(VyrIQelStPartition* source, VyrIQelStPartition*& created)
{
  if (!source)
    Fatal("Source");
  created = nullptr;
  switch (source->GetDimension())
  {
  case 0:
  {
    auto* vertex = new VyrQelExtIStPartition0D();
    // The estimated centre gives the vertex a position even if the source has no geometry; when
    // there is one, it is set on top.
    double center[3] = {0.0, 0.0, 0.0};
    source->EstimateCenter(center);
    vertex->SetGeometry(center, nullptr);
    if (source->GetGeometry())
      vertex->SetGeometry(source->GetGeometry());
    created = vertex;
    return S_OK;
  }
  case 1:
  {
    auto* edge = new VyrQelExtIStPartition1D();
    if (source->GetGeometry())
      edge->SetGeometry(source->GetGeometry());
    else if (auto* sourceEdge = dynamic_cast<VyrQelExtIStPartition1D*>(source->GetImpl()); sourceEdge && sourceEdge->GetCurve())
      edge->SetGeometry(sourceEdge->GetCurve());
    created = edge;
    return S_OK;
  }
  case 2:
  {
    auto* face = new VyrQelExtIStPartition2D();
    face->SetGeometry(source->GetGeometry());
    created = face;
    return S_OK;
  }
  default:
    return E_UNEXPECTED;
  }
}

HRESULT VyrQelStudioBase::CreateFromPartitions(const VyrQelStListOfPartitions& partitions)
{
  if (partitions.GetNumberOf() == 0)
    return S_FALSE;
  if (GetDimension() < 0)
    return S_OK;
  // Lower dimensions go first because a partition's fathers are looked up in this studio by tag:
  // vertices have to exist before the edges that refer to them, and edges before faces. Sources
  // above the studio's dimension are not copied.
  for (int dimension = 0; dimension <= GetDimension(); ++dimension)
    for (VyrIQelStPartition* source : partitions)
    {
      if (!source || source->GetDimension() != dimension)
        continue;
      VyrIQelStPartition* created = nullptr;
      VYR_TRY(CreateFromPartition(source, created));
      if (!created)
        return E_FAIL;
      created->SetTag(source->GetTag());
      unsigned int n = 0;
      VyrIQelStPartition** sourceFathers = source->GetFathers(n);
      std::vector<VyrIQelStPartition*> fathers;
      std::vector<int> orientations;
      // A father that has no partition here is left out together with its orientation, so the two
      // vectors stay parallel. An edge with fathers 5 and 8, of which only 5 was copied, is
      // initialized with one father.
      for (unsigned int i = 0; i < n; ++i)
        if (VyrIQelStPartition* own = GetPartition(sourceFathers[i]->GetTag()))
        {
          fathers.push_back(own);
          orientations.push_back(source->GetFatherOrientation(i));
        }
      const HRESULT initialized = created->Initialize(this, static_cast<unsigned int>(fathers.size()), fathers.data(),
                                                      orientations.data());
      // Released before the result is checked, so that a failed Initialize does not leak this
      // reference.
      created->Release();  // the studio keeps its own
      VYR_TRY(initialized);
    }
  return S_OK;
}

// Makes a partition with neither fathers nor geometry. The pointer returned carries no reference
// for the caller, who must add one to keep the partition beyond its life in the studio.
HRESULT VyrQelStudioBase::CreateWorkPartition(int dimension, VyrIQelStPartition*& partition)
{
  partition = nullptr;
  VyrIQelStPartition* created = nullptr;
  switch (dimension)
  {
  case 0:
    created = new VyrQelExtIStPartition0D();
    break;
  case 1:
    created = new VyrQelExtIStPartition1D();
    break;
  case 2:
    created = new VyrQelExtIStPartition2D();
    break;
  case 3:
    created = new VyrQelExtIStPartition3D();
    break;
  default:
    return E_UNEXPECTED;
  }
  created->Initialize(this, 0, nullptr, nullptr);
  created->Release();  // the studio keeps it
  partition = created;
  return S_OK;
}
