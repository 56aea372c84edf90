// One inflation request: the import of the shell into a studio, the checks of the shell and the
// thickness of every support point. The pipeline lies in VyrQelInflate3DManagerInflate.cpp, the
// export and the element groups in VyrQelInflate3DManagerExport.cpp.
#include "VyrQelInflate3DManager.h"

#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStPartition.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelElement.h"
#include "VyrQelElementServices.h"
#include "VyrQelError.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelHashITab.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelInflate3DManagerSteps.h"
#include "VyrQelInflate3DThicknessMap.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelMeshPartNodeIter.h"
#include "VyrQelNode.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStNode.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessMPSupport.h"
#include "VyrQelTessMPSupportManager.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessTriangle.h"
#include "VyrQelTraceServices.h"
#include "VyrQelWorkAccess.h"

#include <algorithm>
#include <array>
#include <new>
#include <vector>

namespace
{
constexpr int kNodeMapGrowth = 80;
constexpr int kStudioDimensionShell = 2;
constexpr int kStudioDimensionSolid = 3;
constexpr int kImportReuse = 1;  // nodes shared by imported elements are imported once

using namespace VyrQelInflate3DManagerSteps;

// The support vertex index of a host node, -1 when the node map does not know it.
int SupportVertexOf(const VyrQelMapPtrToPtr& nodeMap, VyrQelNode* node)
{
  void* vertex = nullptr;
  // A node stored with a null vertex is treated like an unknown node, which keeps the cast below
  // from reading through null.
  if (nodeMap.Lookup(node, vertex) < 0 || !vertex)
    return -1;
  // The map stores untyped pointers, so this cast holds only while its values are VyrQelTessNode
  // objects.
  return static_cast<const VyrQelTessNode*>(vertex)->number;
}

// The support vertex of a studio node's host node, -1 when there is none.
int SupportVertexOf(const VyrQelMapPtrToPtr& nodeMap, const VyrQelStObject* node)
{
  // A null node is allowed, since the middle node of a linear edge is passed here as well.
  return node ? SupportVertexOf(nodeMap, static_cast<VyrQelNode*>(node->GetExported())) : -1;
}
}  // namespace

VyrQelInflate3DManager::VyrQelInflate3DManager(VyrIQelMeshPart* part, VyrQelListOfMeshPart* supports)
    : _part(part),
      _supports(supports)
{}

VyrQelInflate3DManager::~VyrQelInflate3DManager()
{
  // The studio is taken down first, while the part it was initialized with is still set.
  ClearAll();
  _part = nullptr;
  _supports = nullptr;
}

HRESULT VyrQelInflate3DManager::Initialize(VyrQelHashITab* filter)
{
  // An empty support list is refused here; a list of two or more passes this test but is refused
  // by BuildTesslationSupport, which takes exactly one.
  if (!_part || !_supports || _supports->Size() == 0 || !_part->GetMeshManager())
    return E_UNEXPECTED;

  _studio.Attach(new VyrQelStudioOfMesh());
  VYR_TRY(_studio->Initialize(_part, nullptr));

  int order = 0;
  if (FAILED(_part->GetParameter("Mesh", "ElementOrder", order)))
    return VYR_FAIL("the part has no element order");
  _elementOrder = order;
  _studio->SetElementOrder(_elementOrder);

  // This has to come before the import and the node loop: it gives the studio its geometric
  // support, which the loop fetches again, and fills the node map that the thickness methods read.
  VYR_TRY(BuildTesslationSupport());

  _mesh = _part->GetMeshManager()->GetMesh();

  // The import takes the shell elements only: solids among the selected elements are remembered, so
  // that the check refuses them rather than inflating the rest.
  _solidsInSupport = HoldsSolids(*_supports, filter);

  _studio->SetDimension(kStudioDimensionShell);
  const HRESULT imported =
      VyrQelStudioOfMesh::ImportMeshParts(_studio, *_supports, nullptr, kImportReuse, kStudioDimensionShell, filter);
  // The dimension goes back to 3 before the import result is tested, so a failed import does not
  // leave the studio set to shells.
  _studio->SetDimension(kStudioDimensionSolid);
  VYR_TRY(imported);

  // Every shell node becomes a corner of a support triangle.
  auto* support = dynamic_cast<VyrQelTessMPSupport*>(_studio->GetGeomSupport());
  if (!support)
    return VYR_FAIL("the shell has no geometric support");
  for (int i = 1; i <= _supports->Size(); ++i)
  {
    // The list of parts counts from one, hence the loop from 1 to Size() inclusive.
    VyrIQelMeshPart* shell = (*_supports)[i];
    if (!shell)
      return VYR_FAIL("a support part is missing");
    for (VyrQelNode* node : VyrQelMeshPartNodeIter(shell, VyrQelMeshPartNodeIter::Scope::Used))
    {
      VyrQelStNode* studioNode = _studio->FindStNode(static_cast<void*>(node));
      auto* position = studioNode ? dynamic_cast<VyrQel2DPointOnSupport*>(studioNode->GetPosition()) : nullptr;
      // Nodes without a studio node, such as those the filter kept out, are skipped, and a
      // position that already lies on the support is left as it is.
      if (position && !position->IsLocatedOnSupport())
        support->LocateOnSupport(node, position);
    }
  }

  if (_elementOrder == 2)
    for (VyrQelExtIStPartition* partition : ShellPartitions(_studio))
      if (VyrQelStObject* edge = partition->GetFirst(kEdges))
      {
        // The first edge found decides for the whole shell: with a middle node the flag becomes 1,
        // without one 0. A shell of order 1 never gets here and keeps the flag's earlier value.
        _quadratic = edge->GetInter() ? 1 : 0;
        break;
      }
  return S_OK;
}

HRESULT VyrQelInflate3DManager::BuildTesslationSupport()
{
  if (!_studio || !_supports || _supports->Size() != 1)
    return E_UNEXPECTED;
  // A repeated call keeps the support already built; S_FALSE still counts as success for FAILED.
  if (_supportManager)
    return S_FALSE;
  _supportManager = std::make_unique<VyrQelTessMPSupportManager>();
  VyrIQelMeshPart* first = (*_supports)[1];
  VyrIQelMesh* mesh = first ? first->GetMesh() : nullptr;
  if (!mesh)
    return E_UNEXPECTED;
  // The map is sized by the nodes of the whole mesh, which is an upper bound for the nodes of the
  // one part.
  _nodeMap.Initialize(mesh->GetNumberOfNodes(), kNodeMapGrowth);
  for (int i = 1; i <= _supports->Size(); ++i)
  {
    VyrIQelMeshPart* shell = (*_supports)[i];
    if (!shell)
      return VYR_FAIL("a support part is missing");
    _supportManager->AddSupport(shell, &_nodeMap);
  }
  _studio->SetGeomSupport(_supportManager->GetTesselatedSupport());
  return S_OK;
}

HRESULT VyrQelInflate3DManager::Check(VyrIQelMeshPart*) const
{
  // The checks run in this order and the first failure is returned, so a shell with several
  // defects reports just one of them. Initialize must have run, because the checks read the studio
  // and the solids flag it sets.
  VYR_TRY(CheckMeshOrder());
  VYR_TRY(CheckElemShape());
  return CheckElemOrientation();
}

HRESULT VyrQelInflate3DManager::CheckMeshOrder() const
{
  return VyrQelInflate3DManagerSteps::CheckMeshOrder(_studio, _part, "InflateERR_0001");
}

HRESULT VyrQelInflate3DManager::CheckElemShape() const
{
  return VyrQelInflate3DManagerSteps::CheckElemShape(_studio, _part, "InflateERR_0002", _solidsInSupport);
}

HRESULT VyrQelInflate3DManager::CheckElemOrientation() const
{
  return VyrQelInflate3DManagerSteps::CheckElemOrientation(_studio, _part, "InflateERR_0003");
}

HRESULT VyrQelInflate3DManager::SetUniformThickness(double thickness, double offset)
{
  // Written as a negated comparison so that NaN is refused along with zero and negative values.
  if (!_studio || !(thickness > 0.0))
    return E_UNEXPECTED;
  _thicknessMap = std::make_unique<VyrQelInflate3DThicknessMap>(_studio->GetGeomSupport());
  // The offset is a length here and moves the solid without changing its total thickness:
  // thickness 4 with offset 1 gives 1 on one side and 3 on the other. An offset beyond half the
  // thickness makes one side negative.
  const HRESULT set = _thicknessMap->SetUniformThickness(thickness / 2 - offset, thickness / 2 + offset);
  _uniform = 1;
  return set;
}

// Each element's value is averaged into the vertices of its nodes and also stored for the element
// itself, on its centre vertex, its triangle or its cut triangles. The three arrays run in
// parallel and must hold at least count entries. The first failure ends the loop, and the junction
// vertices are cleared at the end.
HRESULT VyrQelInflate3DManager::SetThicknessFromElements(int count, VyrQelElement** elements,
                                                         const double* thicknesses, const double* offsets,
                                                         double shift)
{
  if (count < 1 || !elements || !thicknesses || !offsets || !_studio)
    return E_UNEXPECTED;
  VyrQelTessSupport* support = _studio->GetGeomSupport();
  if (!support)
    return VYR_FAIL("the shell has no geometric support");
  _thicknessMap = std::make_unique<VyrQelInflate3DThicknessMap>(support);
  _thicknessMap->SetNearest(false);
  if (!_studio->GetMesh())
    return E_UNEXPECTED;
  // The access object needs a name so that it lives until the method returns; an unnamed temporary
  // would end on this line.
  const VyrQelWorkAccess work(_studio->GetMesh(), VyrQelNodeWork);
  const int vertices = _thicknessMap->GetEntryCount();
  // One counter per support vertex tells how many elements have already contributed to its mean.
  std::vector<int> counters(static_cast<std::size_t>(vertices), 0);

  CutTriangles cutTriangles;
  HRESULT result = S_OK;
  for (int i = 0; i < count && SUCCEEDED(result); ++i)
  {
    VyrQelElement* element = elements[i];
    if (!element)
      continue;
    // Offsets are fractions of the thickness here, unlike in SetUniformThickness, while shift is a
    // length. Thickness 4, offset 0.25 and shift 0.5 give along = 0.25 * 4 - 0.5 = 0.5 and against
    // = 3.5; the two always add up to the thickness.
    const double along = (0.5 - offsets[i]) * thicknesses[i] - shift;
    const double against = thicknesses[i] - along;
    for (int k = 0; k < element->GetNumberOfNodes() && SUCCEEDED(result); ++k)
    {
      VyrQelNode* node = element->GetNode(k);
      // A node outside the map does not belong to the support and is passed over, whereas a mapped
      // node without a usable vertex is an error.
      if (!_nodeMap.IsIn(node))
        continue;
      const int vertex = SupportVertexOf(_nodeMap, node);
      // A vertex number outside the support would index past the counters.
      if (vertex < 0 || vertex >= vertices)
      {
        result = VYR_FAIL("a shell node maps to no vertex of the support");
        break;
      }
      int& seen = counters[static_cast<std::size_t>(vertex)];
      if (seen == 0)
        result = _thicknessMap->SetThickness(vertex, along, against);
      else
      {
        double oldAlong = 0.0;
        double oldAgainst = 0.0;
        _thicknessMap->GetThickness(vertex, oldAlong, oldAgainst);
        // A running mean, weighted by the count so far: with a mean of 3 from two elements, a
        // third value of 6 gives (3 * 2 + 6) / 3 = 4. This way the map needs no separate sums.
        result = _thicknessMap->SetThickness(vertex, (oldAlong * seen + along) / (seen + 1),
                                             (oldAgainst * seen + against) / (seen + 1));
      }
      ++seen;
    }
    if (FAILED(result))
      break;
    int triangleIndex = -1;
    // The element's own value is stored unaveraged. A centre vertex is tried first, because an
    // element that has one needs no triangle value; a single triangle comes next, and the cut
    // element is what remains.
    if (VyrQelTessNode* centre = support->GetTessNode(element))
      result = _thicknessMap->SetThickness(centre->number, along, against);
    else if (VyrQelTessTriangle* triangle = support->GetTessTri(element, triangleIndex))
      result = _thicknessMap->SetTriangleThickness(triangle, triangleIndex, along, against);
    else
      result = SetCutElementThickness(*support, element, along, against, cutTriangles);
  }
  VYR_TRY(result);
  // Clearing has to follow the whole loop, since a later element would otherwise write its value
  // back onto a junction vertex.
  return ResetThicknessNonManifold();
}

// An element cut into several triangles without an inner point (a quadrangle) has no support
// vertex or triangle of its own: its value goes on each of its triangles, the triangles of the
// support whose three corners are nodes of the element. Without it, a point in a triangle whose
// corners all lie on junction lines, where the vertex values are cleared, would read nothing.
HRESULT VyrQelInflate3DManager::SetCutElementThickness(const VyrQelTessSupport& support,
                                                       VyrQelElement* element, double along, double against,
                                                       CutTriangles& triangles)
{
  // The caller's table is filled at the first cut element and reused for the later ones, so the
  // support is scanned once as long as it has triangles.
  if (triangles.empty())
  {
    int faceCount = 0;
    VyrQelTessFace** faces = support.GetAllFaces(faceCount);
    int index = 0;
    for (int f = 0; faces && f < faceCount; ++f)
    {
      if (!faces[f])
        continue;
      VyrQelTessTriangle* own = faces[f]->GetTriangles();
      // The index runs on across the faces and does not restart: if the first face has 4
      // triangles, the first triangle of the second face gets 4. A null face or one without
      // triangles uses up no index.
      for (int t = 0; own && t < faces[f]->GetNumberOfTriangles(); ++t, ++index)
      {
        // A missing corner stays -1. Such a key never matches, because only vertex numbers from 0
        // up are collected from the element.
        std::array<int, 3> corners{-1, -1, -1};
        for (int c = 0; c < 3; ++c)
          if (own[t].nodes[c])
            corners[static_cast<std::size_t>(c)] = own[t].nodes[c]->number;
        // Sorting makes the key independent of the corner order: corners 7, 2, 5 and 5, 7, 2 both
        // become 2, 5, 7. The element's numbers are sorted below for the same reason.
        std::sort(corners.begin(), corners.end());
        triangles[corners].emplace_back(&own[t], index);
      }
    }
  }

  std::vector<int> numbers;
  for (int k = 0; k < element->GetNumberOfNodes(); ++k)
  {
    const int vertex = SupportVertexOf(_nodeMap, element->GetNode(k));
    // Duplicates are dropped so that an element with a repeated node cannot form a triple that
    // holds one vertex twice.
    if (vertex >= 0 && std::find(numbers.begin(), numbers.end(), vertex) == numbers.end())
      numbers.push_back(vertex);
  }
  std::sort(numbers.begin(), numbers.end());
  const std::size_t n = numbers.size();
  // Each triple of distinct vertices is looked up, as the diagonal of the cut is not known here. A
  // quadrangle with vertices 1, 2, 3, 4 gives four triples, of which a cut along 1-3 matches 1, 2,
  // 3 and 1, 3, 4. Triples that match nothing are no error.
  for (std::size_t a = 0; a < n; ++a)
    for (std::size_t b = a + 1; b < n; ++b)
      for (std::size_t c = b + 1; c < n; ++c)
      {
        const auto found = triangles.find({numbers[a], numbers[b], numbers[c]});
        if (found == triangles.end())
          continue;
        for (const auto& [triangle, index] : found->second)
          VYR_TRY(_thicknessMap->SetTriangleThickness(triangle, index, along, against));
      }
  return S_OK;
}

// Points near an edge shared by more than two shell elements take their thickness from the rest of
// their triangle, so that the thickness of one sheet does not leak into another that meets it there.
HRESULT VyrQelInflate3DManager::ResetThicknessNonManifold()
{
  if (!_thicknessMap || !_studio)
    return E_UNEXPECTED;
  for (VyrQelExtIStPartition* partition : ShellPartitions(_studio))
    for (VyrQelStObject* edge = partition->GetFirst(kEdges); edge; edge = edge->GetNext())
    {
      // The sons of an edge are the shell elements on it; one or two mean a border or an ordinary
      // inner edge, which keeps its vertex values.
      if (edge->GetNbOfSons() <= 2)
        continue;
      VyrQelStListOfObjects nodes(2);
      if (FAILED(edge->GetComposition(nodes)) || nodes.GetNumberOf() < 2)
        return VYR_FAIL("a junction edge has no nodes");
      // The two end nodes are required and need a host node. The third entry is the middle node,
      // null on a linear edge, so the test below covers the first two alone.
      std::vector<const VyrQelStObject*> ends = {nodes[0], nodes[1], edge->GetInter()};
      for (std::size_t k = 0; k < ends.size(); ++k)
      {
        const VyrQelStObject* node = ends[k];
        if (k < 2 && (!node || !node->GetExported()))
          return VYR_FAIL("a junction edge has an end node without host node");
        const int vertex = SupportVertexOf(_nodeMap, node);
        // An end shared by several junction edges is cleared once for each of them, and a node
        // without a support vertex is skipped.
        if (vertex >= 0)
          _thicknessMap->ResetThickness(vertex);
      }
    }
  return S_OK;
}

void VyrQelInflate3DManager::SetNumberLayers(int layers) { _layers = layers; }

VyrQelStudioOfMesh* VyrQelInflate3DManager::GetStudio() const { return _studio; }

void VyrQelInflate3DManager::ClearAll()
{
  // The studio was given the support that the support manager supplies, so it is removed before
  // that manager is destroyed. With the studio already null this step is skipped, which lets the
  // destructor run after an explicit ClearAll.
  if (_studio)
    _studio->Remove();
  _studio = nullptr;
  _supportManager.reset();
  _mesh = nullptr;
  _thicknessMap.reset();
}
