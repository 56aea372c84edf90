// A support made of the 2D elements of an existing mesh: each element is cut into triangles by its
// connectivity's tessellation, each group of elements becomes a tess face, and every copy of one
// mesh node carries that node's number, so that the faces stitch where their groups meet.
#include "VyrQelTessMPSupport.h"

#include "VyrIQelConnectivity.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshPart.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelElement.h"
#include "VyrQelElementServices.h"
#include "VyrQelFace.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelMeshPartNodeIter.h"
#include "VyrQelNode.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessTriangle.h"
#include "VyrQelTraceServices.h"
#include "VyrQelWorkAccess.h"

#include <cmath>
#include <unordered_map>

namespace
{
constexpr int kMapGrowth = 80;
constexpr float kSamePoint = 1e-6f;        // a tessellation point this close to a node is the node
constexpr double kSagDivisor = 40.0;       // of the mean twice-area of a triangle: the squared sag
// Both values are squares, so the repair tolerance as a length is 10 times the sag.
constexpr double kRepairFactor = 100.0;    // squared repair tolerance over squared sag
constexpr double kTessellationScale = 1.0;  // corners where they are

// A mesh node while the faces are built: whether the current group still has to copy it, and its
// latest copy.
struct NodeState
{
  // Set again for each group that uses the node and cleared at the first copy, so a face holds one
  // copy of a node however many of its elements share it.
  bool toCopy = false;
  int number = -1;  // its node number, once it has a copy
  int face = -1;
  // The position in the node array of the face that took the latest copy. It is a position in the
  // face under construction only once toCopy has been cleared for that group.
  int index = -1;
};
}  // namespace

// The groups of elements in chain order, with the elements of each.
struct VyrQelTessMPSupport::Groups
{
  std::vector<std::vector<VyrQelElement*>> elements;
  VyrQelMapPtrToPtr* nodeTessNode = nullptr;  // the map form keeps each node's latest copy here
  bool linkNodes = false;                     // the work-slot form keeps it in the node's pointer mark
};

VyrQelTessMPSupport::VyrQelTessMPSupport()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelTessMPSupport");
}

VyrQelTessMPSupport::~VyrQelTessMPSupport()
{
  ReleaseMaps();
  VyrQelTraceServices::RegisterObject(2, this, "VyrQelTessMPSupport");
}

// The pointers are set back to null after the deletes, because the lookups test them for null and
// because this runs again in the destructor and before a new set of maps is made.
void VyrQelTessMPSupport::ReleaseMaps()
{
  delete _nodeFaceIndex;
  delete _nodeNodeIndex;
  delete _elementNodeIndex;
  delete _elementTriangleIndex;
  delete _elementFaceIndex;
  delete _nodeTessNode;
  _nodeFaceIndex = _nodeNodeIndex = _elementNodeIndex = _elementTriangleIndex = _elementFaceIndex = nullptr;
  _nodeTessNode = nullptr;
}

// Any earlier maps go first, _nodeTessNode among them. That one is not made again here, so a
// caller that needs it must create it after this call.
HRESULT VyrQelTessMPSupport::CreateIndexMaps(int nodes, int elements)
{
  ReleaseMaps();
  _nodeFaceIndex = new VyrQelMapPtrToInt(nodes, kMapGrowth);
  _nodeNodeIndex = new VyrQelMapPtrToInt(nodes, kMapGrowth);
  _elementNodeIndex = new VyrQelMapPtrToInt(elements, kMapGrowth);
  _elementTriangleIndex = new VyrQelMapPtrToInt(elements, kMapGrowth);
  _elementFaceIndex = new VyrQelMapPtrToInt(elements, kMapGrowth);
  return S_OK;
}

// Pairs tessellation points with element nodes by position. The result for point j is stored at
// match[3 * j], in step with the coordinates, and the two slots after it stay -1. A point that no
// node matches keeps -1, which the builders read as a point of the element's own. With null nodes
// the array is left as the caller filled it.
HRESULT VyrQelTessMPSupport::MatchElementNodes(VyrQelNode* const* nodes, int nodeCount, const float* coordinates,
                                               int floatCount, int* match)
{
  if (!nodes)
    return E_INVALIDARG;
  std::fill(match, match + floatCount, -1);
  for (int i = 0; i < nodeCount; ++i)
  {
    if (!nodes[i])
      continue;
    const double* p = nodes[i]->GetCoordinates();
    for (int j = 0; 3 * j + 2 < floatCount; ++j)
    {
      const float* q = coordinates + 3 * j;
      // The node's doubles are narrowed to float first, since the tessellation points are floats;
      // otherwise the rounding of large coordinates could exceed the tolerance. The test is made
      // per axis, not on the distance.
      if (std::fabs(static_cast<float>(p[0]) - q[0]) < kSamePoint &&
          std::fabs(static_cast<float>(p[1]) - q[1]) < kSamePoint && std::fabs(static_cast<float>(p[2]) - q[2]) < kSamePoint)
      {
        // A node takes the first point it matches and stops there. If two nodes lie at the same
        // place, both reach the same point and the later one replaces the earlier.
        match[3 * j] = i;
        break;
      }
    }
  }
  return S_OK;
}

namespace
{
// The tessellation of one element into `out`; E_FAIL without connectivity or tessellation.
HRESULT Tessellate(VyrQelElement* element, VyrQelElementTessellation& out)
{
  VyrIQelConnectivity* connectivity = element->GetConnectivity();
  if (!connectivity)
    return VYR_FAIL("the element has no connectivity");
  // The engine works on one element at a time, so it has to be started on this element before the
  // connectivity can tessellate with it.
  VyrQelGeometricalEngine* engine = connectivity->GetGeometricalEngine();
  if (!engine || FAILED(engine->Init(element)))
    return VYR_FAIL("the connectivity has no geometrical engine, or it cannot start on the element");
  return FAILED(connectivity->Tessellate(*engine, kTessellationScale, out)) ? E_FAIL : S_OK;
}

// Counts the triangles that the builders will add, polygons included. A polygon of n corners is
// cut as a fan into n - 2 triangles, so one listed triangle with a pentagon and a quad gives 1 + 3
// + 2 = 6. The rule must stay the same as in the fan loops, since the face's triangle capacity
// comes from here.
int TrianglesOf(const VyrQelElementTessellation& tessellation)
{
  int count = tessellation.GetNumberOfTriangles();
  for (int size : tessellation.polygonSizes)
    if (size >= 3)
      count += size - 2;
  return count;
}
}  // namespace

// Works in two passes over the same groups. The first tessellates each element only to count, the
// second tessellates again and fills one face per group, so both passes must see the same elements
// in the same state. Node numbers run across all groups while node positions start again in each
// face. The index maps must exist before the call.
HRESULT VyrQelTessMPSupport::BuildFaces(Groups& groups)
{
  if (!_nodeFaceIndex || !_nodeNodeIndex || !_elementNodeIndex || !_elementTriangleIndex || !_elementFaceIndex)
    return VYR_FAIL("the node, element or face indexes are missing");

  // Sizing: the points and triangles of each group's elements.
  const std::size_t groupCount = groups.elements.size();
  std::vector<int> nodeCapacity(groupCount, 0);
  std::vector<int> triangleCapacity(groupCount, 0);
  for (std::size_t g = 0; g < groupCount; ++g)
    for (VyrQelElement* element : groups.elements[g])
    {
      VYR_TRY(Tessellate(element, _scratch));
      // An upper bound: points shared by elements are counted each time but copied once. Two
      // triangles with a common side count 6 points and fill 4 nodes. Enough room from the start
      // matters, because triangles and node maps keep pointers into the node array.
      nodeCapacity[g] += _scratch.GetNumberOfPoints();
      triangleCapacity[g] += TrianglesOf(_scratch);
    }

  std::unordered_map<const VyrQelNode*, NodeState> nodes;
  int numbers = 0;
  double twiceArea = 0.0;
  std::vector<int> match;
  std::vector<int> pointNodes;
  for (std::size_t g = 0; g < groupCount; ++g)
  {
    // A group without triangles gets no face, so face positions can fall behind group positions:
    // if the second of three groups is empty, the third becomes face 1.
    if (triangleCapacity[g] <= 0)
      continue;
    // Marks the nodes of the whole group before any point is placed. A node already copied into an
    // earlier face is marked again and so gets a second copy here, under its old number.
    for (VyrQelElement* element : groups.elements[g])
      for (int k = 0; k < element->GetNumberOfNodes(); ++k)
        if (VyrQelNode* node = element->GetNode(k))
          nodes[node].toCopy = true;

    auto* face = new VyrQelTessFace(this, nullptr, nodeCapacity[g], triangleCapacity[g], 1);
    if (!face->GetNodes() || !face->GetTriangles())
    {
      delete face;
      return VYR_FAIL("the tessellated face could not be allocated");
    }
    AddFaces(1);
    // Read before the increment below, so it is the position the new face takes in _faces. The
    // index maps store this value.
    const int faceIndex = _numberOfFaces;
    _faces[_numberOfFaces++] = face;
    NoteChange();
    // Adds the counted capacity, which equals the triangles added below as long as both
    // tessellations of an element agree.
    _numberOfTriangles += triangleCapacity[g];

    for (VyrQelElement* element : groups.elements[g])
    {
      VYR_TRY(Tessellate(element, _scratch));
      const int points = _scratch.GetNumberOfPoints();
      // The -1 fill also covers the case where matching gives up at once, since its result is not
      // checked: all points are then treated as the element's own.
      match.assign(static_cast<std::size_t>(3 * points), -1);
      MatchElementNodes(element->GetNodes(), element->GetNumberOfNodes(), _scratch.points.data(), 3 * points,
                        match.data());
      pointNodes.assign(static_cast<std::size_t>(points), -1);
      bool innerPoint = false;
      for (int j = 0; j < points; ++j)
      {
        const int local = match[static_cast<std::size_t>(3 * j)];
        if (local < 0)
        {
          // A point of the element's own, not one of its nodes.
          VyrQelTessNode* tess = face->AddNode();
          *tess = VyrQelTessNode{};
          for (int c = 0; c < 3; ++c)
            tess->xyz[c] = _scratch.points[static_cast<std::size_t>(3 * j + c)];
          // A fresh number for each such point, so it shares its number with no other node and is
          // not taken for a copy of a mesh node.
          tess->number = numbers++;
          pointNodes[static_cast<std::size_t>(j)] = face->GetNumberOfNodes() - 1;
          int ignored = 0;
          // The element is entered under its own pointer in both maps, which is what lets
          // GetTessNode find a point that has no mesh node.
          _elementFaceIndex->FindOrAdd(element, faceIndex, ignored);
          _elementNodeIndex->FindOrAdd(element, face->GetNumberOfNodes() - 1, ignored);
          innerPoint = true;
          continue;
        }
        VyrQelNode* node = element->GetNode(local);
        NodeState& state = nodes[node];
        // The first meeting in this group makes the copy. Later elements of the group skip the
        // block and take state.index, so their triangles share the same tess node.
        if (state.toCopy)
        {
          VyrQelTessNode* tess = face->AddNode();
          *tess = VyrQelTessNode{};
          const double* p = node->GetCoordinates();
          for (int c = 0; c < 3; ++c)
            tess->xyz[c] = static_cast<float>(p[c]);
          // Tells the node's first copy in the whole support from a copy in a later group. With a
          // node shared by groups 0 and 1, the first copy may draw number 5, and the second reuses
          // 5 at another position in another face.
          const bool first = state.number < 0;
          if (first)
            state.number = numbers++;
          tess->number = state.number;
          state.face = faceIndex;
          state.index = face->GetNumberOfNodes() - 1;
          state.toCopy = false;
          if (first)
          {
            // The index maps keep the first copy, so LocateOnSupport finds the node on the
            // earliest face that holds it. The node map and the work pointer below are overwritten
            // at each copy and end up with the last one.
            _nodeFaceIndex->Add(node, faceIndex);
            _nodeNodeIndex->Add(node, state.index);
          }
          if (groups.nodeTessNode)
            groups.nodeTessNode->ModifyValue(node, tess);
          if (groups.linkNodes)
            node->SetWorkPointer(tess);
        }
        pointNodes[static_cast<std::size_t>(j)] = state.index;
      }
      face->NoteChange();

      // The corners come as point positions within the element's tessellation. pointNodes turns
      // them into positions in the face's node array, so it must be filled for all the element's
      // points before the first triangle is added.
      auto addTriangle = [&](int a, int b, int c) {
        VyrQelTessTriangle* triangle = face->AddTriangle();
        triangle->face = face;
        triangle->nodes[0] = &face->GetNodes()[pointNodes[static_cast<std::size_t>(a)]];
        triangle->nodes[1] = &face->GetNodes()[pointNodes[static_cast<std::size_t>(b)]];
        triangle->nodes[2] = &face->GetNodes()[pointNodes[static_cast<std::size_t>(c)]];
        triangle->mark = 0;
        face->ReleaseSideLookup();
      };
      const int firstTriangle = face->GetNumberOfTriangles();
      for (int t = 0; t < _scratch.GetNumberOfTriangles(); ++t)
        addTriangle(_scratch.triangles[static_cast<std::size_t>(3 * t)], _scratch.triangles[static_cast<std::size_t>(3 * t + 1)],
                    _scratch.triangles[static_cast<std::size_t>(3 * t + 2)]);
      // The corners of all polygons lie one after another in a single array. The offset moves on
      // by the full size even for a polygon too small to give a triangle, so the next one still
      // starts at its own corners.
      std::size_t offset = 0;
      for (int size : _scratch.polygonSizes)
      {
        const int* fan = _scratch.polygons.data() + offset;
        // Each triangle starts from the first corner: a quad 0 1 2 3 gives 0 1 2 and 0 2 3. A size
        // below 3 gives none, as in TrianglesOf.
        for (int t = 0; t + 2 < size; ++t)
          addTriangle(fan[0], fan[t + 1], fan[t + 2]);
        offset += static_cast<std::size_t>(size);
      }
      // Only an element cut into exactly one triangle is entered with its triangle. A quad cut in
      // two has no single triangle to name, so GetTessTri returns null for it.
      if (face->GetNumberOfTriangles() - firstTriangle == 1)
      {
        int ignored = 0;
        // With an inner point the element's face was already entered above.
        if (!innerPoint)
          _elementFaceIndex->FindOrAdd(element, faceIndex, ignored);
        _elementTriangleIndex->FindOrAdd(element, firstTriangle, ignored);
      }
    }

    twiceArea += face->ComputeNormals();
    int freeSides = 0;
    if (FAILED(face->ComputeAdjacencies(freeSides)))
      return VYR_FAIL("the adjacencies of the face could not be computed");
    // The free sides of each face on its own, added up before Finish merges the edges between
    // faces.
    _boundarySize += freeSides;
  }
  // The count of distinct numbers, not of copies: a node copied into three faces counts once.
  _numberOfNodes = numbers;
  return Finish(twiceArea);
}

// Common end of the builders: merges the edges, then derives the tolerances and marks the support
// as built. If the merge fails, the state stays as it was and no tolerance is set.
HRESULT VyrQelTessMPSupport::Finish(double twiceArea)
{
  if (FAILED(MergeEdges(0)))
    return E_FAIL;
  // The mean twice-area per triangle over 40. With a total of 160 over 2 triangles, the mean is
  // 80, the squared sag 2 and the squared repair tolerance 200. Without triangles both are 0,
  // which avoids a division by zero.
  const double sag2 = _numberOfTriangles > 0 ? (twiceArea / _numberOfTriangles) / kSagDivisor : 0.0;
  _sag2 = sag2;
  _repairTolerance2 = kRepairFactor * sag2;
  _buildState = VyrQelTessBuildState::Built;
  for (int f = 0; f < _numberOfFaces; ++f)
    if (_faces[f])
      _faces[f]->ComputeBox();
  return S_OK;
}

// Takes the groups straight from the part's domains, with their elements as they are listed. The
// support must still be empty and without a definition. The last argument is not used.
HRESULT VyrQelTessMPSupport::BuildFromMeshPart(VyrIQelMeshPart* meshPart, VyrQelWorkAccess& workAccess, int*)
{
  if (!meshPart || _definition || _buildState != VyrQelTessBuildState::Empty)
    return VYR_FAIL("no mesh part, or the support is already defined or built");
  std::vector<VyrQelMeshDomain*> domains;
  if (FAILED(meshPart->GetDomains(domains)) || domains.empty())
    return VYR_FAIL("the mesh part has no domains");
  VyrIQelMesh* mesh = meshPart->GetMesh();
  if (!mesh)
    return VYR_FAIL("the mesh part has no mesh");
  VYR_TRY(CreateIndexMaps(mesh->GetNumberOfNodes() + 1, mesh->GetNumberOfElements() + 2));
  // The caller's slot links each mesh node to its latest tess node; it starts with no links. The
  // build keeps its own marks.
  Groups groups;
  // Clearing the slot comes first, so that a node the build never copies shows no link. Links are
  // then written only if the slot is one on nodes; with a slot that cannot be used the build goes
  // on without them.
  if (workAccess.IsValid() && SUCCEEDED(workAccess.InitializeAsPointer(nullptr)))
    groups.linkNodes = workAccess.GetType() == VyrQelNodeWork;
  for (VyrQelMeshDomain* domain : domains)
  {
    if (!domain)
      break;
    groups.elements.emplace_back(domain->GetElements().begin(), domain->GetElements().end());
  }
  AddFaces(static_cast<int>(groups.elements.size()));
  return BuildFaces(groups);
}

// Differs from the other mesh part build in where it records the copies: a map owned by the
// support, which is passed on to the caller's map at the end. It also sorts the elements into
// groups itself and keeps those of dimension 2.
HRESULT VyrQelTessMPSupport::BuildFromMeshPartWithNodeMap(VyrIQelMeshPart* meshPart, VyrQelMapPtrToPtr* nodeMap)
{
  if (!meshPart || _definition || _buildState != VyrQelTessBuildState::Empty)
    return E_FAIL;
  // The part's nodes are those its elements stand on too, wherever they were created: a node that
  // another part created is a node of this shell all the same, and the node map must name its copy.
  int nodeCount = 0;
  for (VyrQelNode* node : VyrQelMeshPartNodeIter(meshPart, VyrQelMeshPartNodeIter::Scope::Used))
    if (node)
      ++nodeCount;
  int elementCount = 0;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(meshPart))
    if (element)
      ++elementCount;
  VYR_TRY(CreateIndexMaps(nodeCount + 1, elementCount + 2));
  // Must follow CreateIndexMaps, which releases this map along with the others.
  _nodeTessNode = new VyrQelMapPtrToPtr(nodeCount + 1, kMapGrowth);
  // All used nodes are entered up front with no copy, and BuildFaces then changes the values. A
  // node whose elements are all left out keeps its null.
  for (VyrQelNode* node : VyrQelMeshPartNodeIter(meshPart, VyrQelMeshPartNodeIter::Scope::Used))
    _nodeTessNode->Add(node, nullptr);

  // The groups in chain order, numbered in a map of their own; elements of no group are left out.
  std::vector<VyrQelMeshDomain*> domains;
  meshPart->GetDomains(domains);
  std::unordered_map<const VyrQelMeshDomain*, std::size_t> positions;
  Groups groups;
  groups.nodeTessNode = _nodeTessNode;
  // The position is the map's size before the insertion plus one, so groups are numbered from 1 in
  // chain order. A domain listed twice fails to insert and gets no second group, which keeps the
  // numbers in step with groups.elements.
  for (VyrQelMeshDomain* domain : domains)
    if (domain && positions.emplace(domain, positions.size() + 1).second)
      groups.elements.emplace_back();
  for (VyrQelElement* element : VyrQelMeshPartElementIter(meshPart))
  {
    if (!element || VyrQelElementServices::GetElementDimension(element) != 2)
      continue;
    const auto position = positions.find(element->GetMeshDomain());
    // Back from the numbering that starts at 1 to the vector's index, so the domain numbered 1
    // fills elements[0].
    if (position != positions.end())
      groups.elements[position->second - 1].push_back(element);
  }
  AddFaces(static_cast<int>(groups.elements.size()));
  VYR_TRY(BuildFaces(groups));
  // Filled only after a successful build, so on failure the caller's map is left untouched.
  if (nodeMap)
    for (int i = 0; i < _nodeTessNode->Size(); ++i)
    {
      void* node = nullptr;
      void* tess = nullptr;
      if (_nodeTessNode->GetElement(i, node, tess))
        nodeMap->Add(node, tess);
    }
  return S_OK;
}

namespace
{
// An element face: its connectivity and its nodes in that connectivity's order.
struct FaceOfElement
{
  VyrIQelConnectivity* connectivity = nullptr;
  std::vector<VyrQelNode*> nodes;
};

// Resolves a record of an element and a local face number. The local node numbers of the face are
// turned into the element's nodes, in the order the face's connectivity expects. The node list is
// emptied first, as callers reuse one object for all records.
HRESULT FaceOf(const VyrQelFace& record, FaceOfElement& face)
{
  VyrQelElement* element = record.GetElement();
  VyrIQelConnectivity* connectivity = element ? element->GetConnectivity() : nullptr;
  if (!connectivity)
    return VYR_FAIL("the face's element has no connectivity");
  face.connectivity = connectivity->GetFaceConnectivity(record.GetLocalNumber());
  int count = 0;
  const int* local = nullptr;
  if (!face.connectivity || FAILED(connectivity->GetFaceNodes(record.GetLocalNumber(), count, local)) || !local)
    return VYR_FAIL("the element face has no connectivity or nodes");
  face.nodes.clear();
  for (int i = 0; i < count; ++i)
    face.nodes.push_back(element->GetNode(local[i]));
  return S_OK;
}

HRESULT Tessellate(const FaceOfElement& face, VyrQelElementTessellation& out)
{
  VyrQelGeometricalEngine* engine = face.connectivity->GetGeometricalEngine();
  if (!engine)
    return VYR_FAIL("the face connectivity has no geometrical engine");
  // Holds pointers to the nodes' own coordinates, one slot per node even where the node is null,
  // so that slot i still belongs to local node i.
  std::vector<const double*> coordinates;
  for (VyrQelNode* node : face.nodes)
    coordinates.push_back(node ? node->GetCoordinates() : nullptr);
  if (FAILED(engine->Init(coordinates.data())))
    return VYR_FAIL("the engine cannot start on the face's nodes");
  return FAILED(face.connectivity->Tessellate(*engine, kTessellationScale, out)) ? E_FAIL : S_OK;
}
}  // namespace

// Puts all the element faces into a single tess face, again counting first and filling second.
// Only the two node maps are made, so after this build GetTessNode and GetTessTri find no map and
// return null.
HRESULT VyrQelTessMPSupport::BuildFromElementFaces(const std::vector<VyrQelFace>& records, int nodeCapacity)
{
  if (records.empty() || _definition || _buildState != VyrQelTessBuildState::Empty)
    return VYR_FAIL("no element faces, or the support is already defined or built");
  ReleaseMaps();
  _nodeFaceIndex = new VyrQelMapPtrToInt(nodeCapacity + 1, kMapGrowth);
  _nodeNodeIndex = new VyrQelMapPtrToInt(nodeCapacity + 1, kMapGrowth);

  // Sizing: the points and triangles of every face.
  FaceOfElement face;
  int pointCapacity = 0;
  int triangleCapacity = 0;
  for (const VyrQelFace& record : records)
  {
    VYR_TRY(FaceOf(record, face));
    VYR_TRY(Tessellate(face, _scratch));
    pointCapacity += _scratch.GetNumberOfPoints();
    triangleCapacity += TrianglesOf(_scratch);
  }

  AddFaces(1);
  auto* tessFace = new VyrQelTessFace(this, nullptr, pointCapacity, triangleCapacity, 1);
  if (!tessFace->GetNodes() || !tessFace->GetTriangles())
  {
    delete tessFace;
    return VYR_FAIL("the tessellated face could not be allocated");
  }
  _faces[_numberOfFaces++] = tessFace;
  NoteChange();
  _numberOfTriangles += triangleCapacity;

  // One face means one copy per node, so a plain map from node to position replaces the per-group
  // state of BuildFaces.
  std::unordered_map<const VyrQelNode*, int> tessNodes;  // the tess node of each mesh node met
  int numbers = 0;
  std::vector<int> match;
  std::vector<int> pointNodes;
  for (const VyrQelFace& record : records)
  {
    VYR_TRY(FaceOf(record, face));
    VYR_TRY(Tessellate(face, _scratch));
    const int points = _scratch.GetNumberOfPoints();
    match.assign(static_cast<std::size_t>(3 * points), -1);
    MatchElementNodes(face.nodes.data(), static_cast<int>(face.nodes.size()), _scratch.points.data(), 3 * points,
                      match.data());
    pointNodes.assign(static_cast<std::size_t>(points), -1);
    for (int j = 0; j < points; ++j)
    {
      const int local = match[static_cast<std::size_t>(3 * j)];
      VyrQelNode* node = local >= 0 ? face.nodes[static_cast<std::size_t>(local)] : nullptr;
      // A node met in an earlier record is reused, which joins neighbouring element faces along
      // their common sides. A point without a mesh node skips the test and gets a tess node of its
      // own each time.
      if (node)
        if (const auto known = tessNodes.find(node); known != tessNodes.end())
        {
          pointNodes[static_cast<std::size_t>(j)] = known->second;
          continue;
        }
      VyrQelTessNode* tess = tessFace->AddNode();
      *tess = VyrQelTessNode{};
      for (int c = 0; c < 3; ++c)
        tess->xyz[c] = _scratch.points[static_cast<std::size_t>(3 * j + c)];
      tess->number = numbers++;
      const int index = tessFace->GetNumberOfNodes() - 1;
      pointNodes[static_cast<std::size_t>(j)] = index;
      if (node)
      {
        tessNodes.emplace(node, index);
        _nodeNodeIndex->Add(node, index);
        // Position 0 stands for the single tess face of this build.
        _nodeFaceIndex->Add(node, 0);
      }
    }
    tessFace->NoteChange();
    auto addTriangle = [&](int a, int b, int c) {
      VyrQelTessTriangle* triangle = tessFace->AddTriangle();
      triangle->face = tessFace;
      triangle->nodes[0] = &tessFace->GetNodes()[pointNodes[static_cast<std::size_t>(a)]];
      triangle->nodes[1] = &tessFace->GetNodes()[pointNodes[static_cast<std::size_t>(b)]];
      triangle->nodes[2] = &tessFace->GetNodes()[pointNodes[static_cast<std::size_t>(c)]];
      triangle->mark = 0;
      tessFace->ReleaseSideLookup();
    };
    for (int t = 0; t < _scratch.GetNumberOfTriangles(); ++t)
      addTriangle(_scratch.triangles[static_cast<std::size_t>(3 * t)], _scratch.triangles[static_cast<std::size_t>(3 * t + 1)],
                  _scratch.triangles[static_cast<std::size_t>(3 * t + 2)]);
    std::size_t offset = 0;
    for (int size : _scratch.polygonSizes)
    {
      const int* fan = _scratch.polygons.data() + offset;
      for (int t = 0; t + 2 < size; ++t)
        addTriangle(fan[0], fan[t + 1], fan[t + 2]);
      offset += static_cast<std::size_t>(size);
    }
  }

  const double twiceArea = tessFace->ComputeNormals();
  int freeSides = 0;
  if (FAILED(tessFace->ComputeAdjacencies(freeSides)))
    return VYR_FAIL("the adjacencies of the face could not be computed");
  _boundarySize += freeSides;
  _numberOfNodes = numbers;
  return Finish(twiceArea);
}

// Places the point at a mesh node through the index maps when the object is known there, and
// otherwise has the point locate itself on the support. S_FALSE means that nothing was done: the
// point was already located, or no triangle uses the node.
HRESULT VyrQelTessMPSupport::LocateOnSupport(void* object, VyrQel2DPointOnSupport*& point)
{
  if (!object || !point)
    return E_INVALIDARG;
  if (!_nodeFaceIndex || !_nodeNodeIndex || !_faces)
    return VYR_FAIL("the node or face indexes or the faces are missing");
  if (point->IsLocatedOnSupport())
    return S_FALSE;
  int faceIndex = -1;
  int nodeIndex = -1;
  if (_nodeFaceIndex->Lookup(object, faceIndex) >= 0 && _nodeNodeIndex->Lookup(object, nodeIndex) >= 0 &&
      faceIndex >= 0 && faceIndex < _numberOfFaces && _faces[faceIndex])
  {
    VyrQelTessFace* face = _faces[faceIndex];
    int position = 0;
    VyrQelTessTriangle* triangle = face->FindTriangleFromNode(nodeIndex, position);
    if (!triangle)
      return S_FALSE;
    const VyrQelTessNode& node = face->GetNodes()[nodeIndex];
    const double xyz[3] = {node.xyz[0], node.xyz[1], node.xyz[2]};
    point->SetCoordinates(xyz);
    // The position of the node within the triangle gives the two parameters: 2 gives (1, 0), 3
    // gives (0, 1) and any other gives (0, 0), the first corner.
    point->SetTessCoordinates({position == 2 ? 1.0 : 0.0, position == 3 ? 1.0 : 0.0, triangle});
    return S_OK;
  }
  // A point that already carries a triangle keeps it; only one without is reset to this support
  // before the search.
  if (!point->GetTessTriangle())
    point->ResetLocation(this);
  point->LocateOnSupport(nullptr, 0, 1, nullptr);
  return S_OK;
}

// Answers for elements that have a point of their own, since only those are entered in
// _elementNodeIndex. An element whose points all fell on its nodes gives null.
VyrQelTessNode* VyrQelTessMPSupport::GetTessNode(void* object)
{
  int faceIndex = -1;
  int nodeIndex = -1;
  if (!_elementFaceIndex || !_elementNodeIndex || _elementFaceIndex->Lookup(object, faceIndex) < 0 ||
      _elementNodeIndex->Lookup(object, nodeIndex) < 0 || faceIndex < 0 || faceIndex >= _numberOfFaces ||
      !_faces[faceIndex])
    return nullptr;
  return &_faces[faceIndex]->GetNodes()[nodeIndex];
}

// Returns the triangle of an element that was cut into just one, and its index counted over the
// whole support. When null is returned, index is left as it was.
VyrQelTessTriangle* VyrQelTessMPSupport::GetTessTri(void* object, int& index)
{
  int faceIndex = -1;
  int triangleIndex = -1;
  if (!_elementFaceIndex || !_elementTriangleIndex || _elementFaceIndex->Lookup(object, faceIndex) < 0 ||
      _elementTriangleIndex->Lookup(object, triangleIndex) < 0 || faceIndex < 0 || faceIndex >= _numberOfFaces ||
      !_faces[faceIndex])
    return nullptr;
  index = triangleIndex;
  // Adds the triangles of all the faces before this one: with 10 and 4 triangles in faces 0 and 1,
  // triangle 3 of face 2 gets index 17.
  for (int f = 0; f < faceIndex; ++f)
    if (_faces[f])
      index += _faces[f]->GetNumberOfTriangles();
  return &_faces[faceIndex]->GetTriangles()[triangleIndex];
}

int VyrQelTessMPSupport::IsOutsideGeometry()
{
  return 1;
}
