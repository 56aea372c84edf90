/*
 * Applies a user's choice of cells to the mesh topology: faces become domains, edges become wires
 * and points become fixed vertices. Each cell comes with the path at the same index, is resolved
 * to topological objects and then to the current edges that stand for them. What must stay is
 * constrained and activated, what may go is unconstrained and inactivated, through one shared
 * modifier. Initialize has to run first, because the methods that change the topology return an
 * error without that modifier. ComputeDomains splits its faces into connected groups and hands
 * them one by one to ComputeDomainsForConnexComponent.
 */
#include "VyrQelTopManagerAlgorithms.h"

#include "VyrCell.h"
#include "VyrIQelTopology.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopActivateEdgeAlgorithms.h"
#include "VyrQelTopAreaManagerMesh.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopCaptureEdgeTools.h"
#include "VyrQelTopDomain.h"
#include "VyrEdge.h"
#include "VyrFace.h"
#include "VyrQelTopEdge.h"
#include "VyrTyped.h"
#include "VyrVertex.h"
#include "VyrQelTopEdgeExternal.h"
#include "VyrQelTopEdgeOnFace.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopFilletGrouping.h"
#include "VyrQelTopFilletManager.h"
#include "VyrQelTopFilletPropagationManager.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithmsServices.h"
#include "VyrQelTopManagerServices.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopProjectCurve.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"

#include <memory>
#include <vector>

namespace
{
constexpr unsigned kActivationSizeHint = 10000;
constexpr int kOnFaceKind = static_cast<int>(VyrQelTopEdgeKind::OnFace);

// The domain modes of ComputeDomains.
enum DomainMode : int {
  // Modes 0 and 1 differ in the edges between faces, which are fixed in the first and let go in
  // the second. Mode 2 inactivates the on-face edges and then groups fillets, and mode 3 leaves
  // the internal edges as they are. Mode 4 runs as mode 2 for each group, followed by one more
  // pass over all the faces.
  KeepEveryFace = 0,
  MergeFaces = 1,
  GroupFillets = 2,
  KeepInternalEdges = 3,
  GroupFilletsAndSuitcases = 4,
};

template <class T>
T* At(const VyrQelListOfTopologicalObject& list, int i)
{
  return static_cast<T*>(list.GetFastAt(i));
}

// The current edges that stand for an edge, without duplicates.
void AppendCurrentEdges(const VyrQelTopEdge* edge, VyrQelListOfTopologicalObject& edges)
{
  if (edge)
    edge->GetCurrentEdges(0, edges, nullptr);
}

// Activates a vertex; a vertex that was unconstrained and comes out constrained goes back to
// unconstrained, so that the activation does not fix what the user freed.
void ActivateKeepingUnconstraint(VyrQelTopModifier* modifier, VyrQelTopVertex* vertex)
{
  if (!vertex)
    return;
  // The state has to be read before the activation, which may change it. The two edges that
  // ActivateVertex hands back are not needed here.
  const bool wasUnconstrained = vertex->IsUnconstraint() != 0;
  VyrQelTopEdge* first = nullptr;
  VyrQelTopEdge* second = nullptr;
  modifier->ActivateVertex(vertex, first, second);
  if (wasUnconstrained && vertex->IsConstraint())
    modifier->StreamConstraintState(vertex, 0);
}

void ConstrainAndActivate(VyrQelTopModifier* modifier, VyrQelTopVertex* vertex)
{
  if (!vertex)
    return;
  modifier->StreamConstraintState(vertex, 1);
  VyrQelTopEdge* first = nullptr;
  VyrQelTopEdge* second = nullptr;
  modifier->ActivateVertex(vertex, first, second);
}

// The callers here pass 0 for extremities. The domain that InactivateEdge hands back is dropped,
// so code that needs it has to call the modifier directly.
void UnconstrainAndInactivate(VyrQelTopModifier* modifier, VyrQelTopEdge* edge, int extremities)
{
  modifier->StreamConstraintState(edge, 0);
  VyrQelTopDomain* domain = nullptr;
  modifier->InactivateEdge(edge, domain, extremities, 1, nullptr);
}

void ConstrainAndActivate(VyrQelTopModifier* modifier, VyrQelTopEdge* edge)
{
  modifier->StreamConstraintState(edge, 1);
  modifier->ActivateEdge(edge, 0);
}

// The external edge whose explicitation stands for a found edge: the edge itself when it is an
// external edge (an outside curve's projection), else the external edge laid on it.
VyrQelTopEdgeExternal* ExternalEdgeOf(VyrQelTopManager& manager, VyrQelTopologicalObject* object)
{
  // The cast is unchecked, so the object must be an edge. The result can be null when no external
  // edge is laid on it, and callers test for that.
  auto* edge = static_cast<VyrQelTopEdge*>(object);
  if (edge->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::External)))
    return static_cast<VyrQelTopEdgeExternal*>(edge);
  return manager.GetEdgeExternal(edge);
}
}  // namespace

HRESULT VyrQelTopManagerAlgorithms::Initialize(VyrIQelTopology* topology)
{
  if (!topology)
    return VyrQelTraceServices::QelLogError(__FILE__, __LINE__, "\"Invalid argument\"", E_INVALIDARG);
  // The new topology is referenced before the old one is released, and passing the same one again
  // leaves its count alone.
  if (_Topology != topology)
  {
    topology->AddRef();
    if (_Topology)
      _Topology->Release();
    _Topology = topology;
  }
  _Modifier = new VyrQelTopModifier(this);
  _FilletManager = new VyrQelTopFilletManager(this);
  _FeatureManager = new VyrQelTopFeatureManager(this);
  _FilletPropagationManager = new VyrQelTopFilletPropagationManager(this);

  // The optional tools below depend on the specifications. Without them the call ends here, with
  // the topology and the four objects above already set.
  VyrQelTopManager* manager = GetTopManager();
  VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!specifications)
    return E_UNEXPECTED;

  // Stays null unless capture is switched on and has a positive tolerance, so a user of this
  // member must test it.
  _CaptureEdgeTools = nullptr;
  if (specifications->GetAutomaticCaptureMode() >= 1 && specifications->GetAutomaticCaptureTol() > 0.0)
    _CaptureEdgeTools = new VyrQelTopCaptureEdgeTools(specifications->GetAutomaticCaptureMode(),
                                                      specifications->GetAutomaticCaptureTol());

  _ActivateEdgeAlgorithms = new VyrQelTopActivateEdgeAlgorithms(kActivationSizeHint);
  _ActivateEdgeAlgorithms->Initialize(manager);

  // The area managers are created for simplification or for bands; a plain run does without both.
  if (specifications->IsSimplificationRequested() || specifications->ComputeBandes())
  {
    CreateAreaSimplification(0);
    CreateAreaMesh();
  }
  return S_OK;
}

HRESULT VyrQelTopManagerAlgorithms::ComputeDomains(int nbCells, VyrCell** cells, VyrQelPath** paths,
                                                   int domainMode)
{
  VyrQelTopManager* manager = GetTopManager();
  if (!cells || !paths || nbCells <= 0 || !manager || !_Modifier)
    return E_UNEXPECTED;

  std::vector<VyrQelTopFace*> faces;
  for (int i = 0; i < nbCells; ++i)
  {
    // Null entries and cells that are not faces are skipped silently. If no face is left, the
    // grouping is skipped but the later passes still run.
    if (!cells[i] || !paths[i] || cells[i]->GetDimension() != 2)
      continue;
    if (VyrQelTopFace* face =
            manager->GetTopFaceFromVyrFace(static_cast<const VyrFace*>(cells[i]), paths[i]))
      faces.push_back(face);
  }

  if (!faces.empty())
  {
    int* groupOf = nullptr;
    int groupCount = 0;
    // Fills groupOf with one group number per face, in the order of faces. The array becomes this
    // method's to free, on the failure path as well; starting from null makes delete[] harmless if
    // nothing was allocated.
    const HRESULT grouped = VyrQelTopManagerServices::GetConnexFaces(
        manager, 1, 1, static_cast<int>(faces.size()), faces.data(), groupOf, groupCount);
    if (FAILED(grouped))
    {
      delete[] groupOf;
      return grouped;
    }
    // Groups know modes 0 to 3 only, so mode 4 is handed on as 2. The original domainMode is kept
    // for the test at the end.
    const int mode = domainMode == GroupFilletsAndSuitcases ? GroupFillets : domainMode;
    for (int group = 0; group < groupCount; ++group)
      ComputeDomainsForConnexComponent(group, static_cast<int>(faces.size()), faces.data(), groupOf, mode);
    delete[] groupOf;
  }

  // Captured curves that lie on the faces are let go: the faces are meshed as one.
  manager->InitTopObjectWorkAsInt(VyrQelTopologicalDimension::Face, 0);
  // The faces of this call are marked 1 and all others start at 0, which lets the loop below
  // recognise them without searching the list. The marks hold until the unlock after the loop, so
  // a return added in between would have to unlock first.
  for (VyrQelTopFace* face : faces)
    face->SetWorkAsInt(1);
  for (VyrQelTopProjectCurve* projection = manager->GetFirstCurveProjection(); projection;
       projection = projection->GetNext())
  {
    if (projection->IsDead())
      continue;
    VyrQelListOfTopologicalObject externals;
    projection->GetEdges(externals);
    for (VyrQelTopEdgeExternal* external : VyrTyped<VyrQelTopEdgeExternal>(externals))
    {
      if (!external || !external->IsExplicit())
        continue;
      VyrQelListOfTopologicalObject explicitEdges;
      external->GetExplicitEdges(explicitEdges);
      for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(explicitEdges))
      {
        // The kind must be checked before the cast, since the support face is asked of an on-face
        // edge.
        if (!edge || !edge->IsEdgeType(kOnFaceKind))
          continue;
        const VyrQelTopFace* face = static_cast<VyrQelTopEdgeOnFace*>(edge)->GetSupportFace();
        if (!face || face->GetWorkAsInt() != 1)
          continue;
        // An explicit edge may be represented by other edges by now, so the change is applied to
        // its current ones.
        VyrQelListOfTopologicalObject current;
        AppendCurrentEdges(edge, current);
        for (VyrQelTopEdge* currentEdge : VyrTyped<VyrQelTopEdge>(current))
          UnconstrainAndInactivate(_Modifier, currentEdge, 0);
      }
    }
  }
  manager->UnlockTopObjectWork(VyrQelTopologicalDimension::Face);

  // In these two modes neighbouring edges are joined afterwards, within the tangency angle and
  // grouping size. The length passed along is 0.005 of the maximum size, so 0.05 for a size of 10.
  if (domainMode == MergeFaces || domainMode == KeepInternalEdges)
    if (const VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs())
    {
      int count = 0;
      _Modifier->ConcateEdge(specifications->GetMaxVertexTangencyAngle(), specifications->GetGroupingSize(),
                             count, 0.005 * specifications->GetMaxSize(), 0, 0, 1, nullptr);
    }
  // This runs after the groups have been processed and takes the complete face list, not one
  // group.
  if (domainMode == GroupFilletsAndSuitcases)
    ActivateSuitcaseFacesEdgesInFilletExtremity(faces.data(), static_cast<int>(faces.size()));
  return S_OK;
}

HRESULT VyrQelTopManagerAlgorithms::ComputeDomainsForConnexComponent(int component, int nbFaces,
                                                                     VyrQelTopFace** faces,
                                                                     int* componentOfFace, int domainMode)
{
  VyrQelTopManager* manager = GetTopManager();
  if (!manager || !_Modifier)
    return E_UNEXPECTED;

  // The skin holds just this component's faces, which lets it tell the edges between them from
  // those on the rim. With componentOfFace {0, 0, 1} and component 0, the first two faces are
  // added.
  VyrQelTopSkin skin(this, 1);
  VyrQelListOfTopologicalObject componentFaces;
  for (int i = 0; i < nbFaces; ++i)
    if (faces[i] && componentOfFace[i] == component)
    {
      skin.AddFace(faces[i]);
      componentFaces.Append(faces[i]);
    }
  VyrQelListOfTopologicalObject internalEdges;
  VyrQelListOfTopologicalObject boundaryEdges;
  HRESULT result = skin.GetAllEdges(internalEdges, boundaryEdges, 0);
  if (FAILED(result))
    return result;

  // Filled in mode 2 alone and empty otherwise.
  VyrQelListOfTopologicalObject onFaceEdges(1);
  if (domainMode == GroupFillets)
  {
    bool inactivated = false;
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(internalEdges))
    {
      if (!edge || !edge->IsEdgeType(kOnFaceKind))
        continue;
      // The edge is recorded even if none of its current edges is active: the list later keeps it
      // from being reactivated and is also handed to the fillet grouping.
      onFaceEdges.Append(edge);
      VyrQelListOfTopologicalObject current;
      AppendCurrentEdges(edge, current);
      for (VyrQelTopologicalObject* currentEdge : current)
        if (currentEdge && currentEdge->IsActive())
        {
          VyrQelTopDomain* domain = nullptr;
          _Modifier->InactivateEdge(static_cast<VyrQelTopEdge*>(currentEdge), domain, 1, 1, nullptr);
          inactivated = true;
        }
    }
    // Inactivating edges can change what the skin reports, so both lists are read again before the
    // boundary is treated.
    if (inactivated)
    {
      result = skin.GetAllEdges(internalEdges, boundaryEdges, 0);
      if (FAILED(result))
        return result;
    }
  }

  // The boundary keeps its vertices and edges, constrained.
  VyrQelListOfTopologicalObject boundaryVertices;
  // Vertices come before edges: activating one can split the edge it lies on, and the current
  // edges gathered below should already reflect that.
  VyrQelTopManagerServices::GetAllVertices(manager, boundaryEdges, 0, boundaryVertices);
  for (VyrQelTopVertex* vertex : VyrTyped<VyrQelTopVertex>(boundaryVertices))
    ActivateKeepingUnconstraint(_Modifier, vertex);
  VyrQelListOfTopologicalObject activatedBoundary(1);
  for (VyrQelTopEdge* boundaryEdge : VyrTyped<VyrQelTopEdge>(boundaryEdges))
  {
    VyrQelListOfTopologicalObject current;
    AppendCurrentEdges(boundaryEdge, current);
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(current))
    {
      // A current edge can be made of several components. The vertices between them are activated
      // too, not just its two ends.
      for (int c = 0; edge && c < edge->GetNumberOfComponents(); ++c)
      {
        VyrQelTopEdge* piece = nullptr;
        VyrQelTopVertex* first = nullptr;
        VyrQelTopVertex* second = nullptr;
        int orientation = 0;
        if (SUCCEEDED(edge->GetComponentAt(c, piece, first, second, orientation)))
        {
          ActivateKeepingUnconstraint(_Modifier, first);
          ActivateKeepingUnconstraint(_Modifier, second);
        }
      }
      if (edge)
        activatedBoundary.Append(edge);
    }
  }
  // Constraining waits until the whole boundary has been walked and its vertices activated, so the
  // walk does not run over edges being changed by it.
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(activatedBoundary))
    ConstrainAndActivate(_Modifier, edge);

  // Inside: one domain for the component (mode 1), or a domain per face (modes 0 and 2).
  VyrQelListOfTopologicalObject internalCurrent(1);
  // In mode 3 internalCurrent stays empty, so the loop that follows leaves the internal edges
  // untouched.
  if (domainMode != KeepInternalEdges)
    for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(internalEdges))
    {
      // These were inactivated above, and constraining them here would bring them back.
      if (domainMode == GroupFillets && onFaceEdges.Contains(object))
        continue;
      AppendCurrentEdges(object, internalCurrent);
    }
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(internalCurrent))
  {
    // For two faces sharing an edge, mode 1 lets that edge go and the faces form one domain, while
    // modes 0 and 2 fix it and keep them apart.
    if (domainMode == MergeFaces)
      UnconstrainAndInactivate(_Modifier, edge, 0);
    else
      ConstrainAndActivate(_Modifier, edge);
  }

  if (domainMode == GroupFillets)
  {
    // The grouping comes last because it takes the boundary and internal edges in the state set
    // above.
    VyrQelTopFilletGrouping grouping;
    grouping.Initialize(this);
    grouping.SetObjects(componentFaces, activatedBoundary, internalEdges, onFaceEdges);
    grouping.Execute();
  }
  return S_OK;
}

HRESULT VyrQelTopManagerAlgorithms::ComputeWires(int nbCells, VyrCell** cells, VyrQelPath** paths,
                                                 unsigned char inactivateInternalVertices)
{
  if (!cells || !paths || nbCells <= 0 || !_Modifier)
    return E_UNEXPECTED;
  VyrQelTopManager* manager = GetTopManager();
  VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  if (!support)
    return VYR_FAIL("the topology has no tessellated support");

  VyrQelListOfTopologicalObject edges;
  for (int i = 0; i < nbCells; ++i)
  {
    if (!cells[i] || !paths[i] || cells[i]->GetDimension() != 1)
      continue;
    VyrQelListOfTopologicalObject found;
    manager->GetTopEdgesFromVyrEdge(static_cast<const VyrEdge*>(cells[i]), 0.0, found, paths[i]);
    // A cell owned by the support gives its edges directly. For any other cell the edges found
    // stand for a curve from outside, and the ones to use are those that make it explicit on the
    // mesh.
    if (support->GetOwner(cells[i]))
    {
      edges.Append(found);
      continue;
    }
    // An outside curve: the edges that make it explicit.
    for (VyrQelTopologicalObject* object : found)
      if (VyrQelTopEdgeExternal* external = ExternalEdgeOf(*manager, object))
      {
        VyrQelListOfTopologicalObject explicitEdges;
        external->GetExplicitEdges(explicitEdges);
        edges.Append(explicitEdges);
      }
  }
  // Two cells can lead to the same edge, which must enter the wire grouping once.
  edges.RemoveDuplicate();

  VyrQelArrayOfPtr wires;
  const HRESULT grouped = VyrQelTopManagerAlgorithmsServices::GroupEdgesInWire(edges, wires, 2, 0);
  // Wires built before the failure belong to this method and are deleted here. On success each one
  // passes to a unique_ptr in the loop below, so skipping a wire frees it as well.
  if (FAILED(grouped))
  {
    for (VyrQelTopWire* wire : VyrTyped<VyrQelTopWire>(wires))
      delete wire;
    return grouped;
  }
  for (VyrQelTopWire* entry : VyrTyped<VyrQelTopWire>(wires))
  {
    std::unique_ptr<VyrQelTopWire> wire(entry);
    if (!wire || wire->GetNbEdge() <= 0)
      continue;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    wire->GetCurrentVertices(start, end);
    for (VyrQelTopVertex* vertex : {start, end})
    {
      if (!vertex)
        continue;
      // The ends of an open wire are constrained and activated. On a closed wire both ends are one
      // vertex, which is activated without a constraint, and the loop stops after that single
      // pass.
      if (start != end)
        _Modifier->StreamConstraintState(vertex, 1);
      VyrQelTopEdge* first = nullptr;
      VyrQelTopEdge* second = nullptr;
      _Modifier->ActivateVertex(vertex, first, second);
      if (start == end)
        break;
    }
    VyrQelListOfTopologicalObject current(1);
    for (int i = 0; i < wire->GetNbEdge(); ++i)
    {
      VyrQelTopEdge* edge = wire->GetEdge(i, nullptr);
      if (!edge)
        continue;
      VyrQelTopVertex* edgeStart = nullptr;
      VyrQelTopVertex* edgeEnd = nullptr;
      edge->GetCurrentVertices(edgeStart, edgeEnd);
      // Both ends of each edge are activated before its current edges are read, so that the edges
      // collected for the wire run between these vertices.
      for (VyrQelTopVertex* vertex : {edgeStart, edgeEnd})
        if (vertex)
        {
          VyrQelTopEdge* first = nullptr;
          VyrQelTopEdge* second = nullptr;
          _Modifier->ActivateVertex(vertex, first, second);
        }
      AppendCurrentEdges(edge, current);
    }
    // Collects the vertices inside the wire. Neighbouring edges share them, and FindOrAdd keeps
    // one entry for each.
    VyrQelHashPTab inner(100);
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(current))
    {
      ConstrainAndActivate(_Modifier, edge);
      VyrQelTopVertex* edgeStart = nullptr;
      VyrQelTopVertex* edgeEnd = nullptr;
      edge->GetCurrentVertices(edgeStart, edgeEnd);
      for (VyrQelTopVertex* vertex : {edgeStart, edgeEnd})
        if (vertex && vertex != start && vertex != end)
          inner.FindOrAdd(vertex);
    }
    // For a wire A-B-C-D the table holds B and C: they are unconstrained and then inactivated,
    // while A and D stay. This follows the loop over the edges, which still needs those vertices
    // to read its ends.
    if (inactivateInternalVertices)
      for (const void* entry2 : inner)
      {
        // The table stores untyped const pointers. Vertices are the only thing added to it, which
        // makes the cast valid.
        auto* vertex = static_cast<VyrQelTopVertex*>(const_cast<void*>(entry2));
        _Modifier->StreamConstraintState(vertex, 0);
        VyrQelTopEdgeWire* edgeWire = nullptr;
        _Modifier->InactivateVertex(vertex, edgeWire, 1, nullptr);
      }
  }
  return S_OK;
}

HRESULT VyrQelTopManagerAlgorithms::ComputeVertices(int nbCells, VyrCell** cells, VyrQelPath** paths)
{
  if (!cells || !paths || nbCells <= 0 || !_Modifier)
    return E_UNEXPECTED;
  VyrQelTopManager* manager = GetTopManager();
  if (!manager || !manager->GetTessSupport())
    return VYR_FAIL("no topology manager or no tessellated support");
  // The vertices are all looked up before the first one is activated. Cells that are not points
  // are skipped, and an empty list still returns S_OK.
  VyrQelListOfTopologicalObject vertices(1);
  for (int i = 0; i < nbCells; ++i)
    if (cells[i] && paths[i] && cells[i]->GetDimension() == 0)
      if (VyrQelTopVertex* vertex =
              manager->GetTopVertex(static_cast<const VyrVertex*>(cells[i]), paths[i], 0, 0))
        vertices.Append(vertex);
  for (VyrQelTopVertex* vertex : VyrTyped<VyrQelTopVertex>(vertices))
    ConstrainAndActivate(_Modifier, vertex);
  return S_OK;
}

HRESULT VyrQelTopManagerAlgorithms::GetArrayOfTopologicalObjects(int nbCells, VyrCell** cells,
                                                                 VyrQelPath** paths,
                                                                 VyrQelListOfTopologicalObject& objects)
{
  // This method changes no constraint and activates nothing; it only looks objects up. Vertices
  // and edges are listed in the order of the cells, and domains follow after them in the manager's
  // order.
  objects.RemoveAll();
  VyrQelTopManager* manager = GetTopManager();
  VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  if (!cells || !paths || nbCells <= 0 || !support)
    return E_UNEXPECTED;

  // The face key is reserved until the release at the end. Errors are therefore carried in result
  // and end the loop, instead of returning while the key is still held.
  manager->SetKeyReserved(VyrQelTopologicalDimension::Face);
  bool facesMarked = false;
  HRESULT result = S_OK;
  for (int i = 0; i < nbCells && SUCCEEDED(result); ++i)
  {
    VyrCell* cell = cells[i];
    if (!cell || !paths[i])
      continue;
    switch (cell->GetDimension())
    {
    case 0:
    {
      VyrQelTopVertex* vertex =
          manager->GetTopVertex(static_cast<const VyrVertex*>(cell), paths[i], 0, 0);
      // A point that the support does not own is replaced by the vertex that currently stands for
      // it; an owned one is listed as found.
      if (vertex && !support->GetOwner(cell))
        vertex = vertex->GetCurrentVertex();
      if (vertex && !objects.Contains(vertex))
        objects.Append(vertex);
      break;
    }
    case 1:
    {
      VyrQelListOfTopologicalObject found;
      manager->GetTopEdgesFromVyrEdge(static_cast<const VyrEdge*>(cell), 0.0, found, paths[i]);
      const bool owned = support->GetOwner(cell) != nullptr;
      for (VyrQelTopologicalObject* object : found)
      {
        // An owned edge is listed itself, along with the explicit edges of an external edge laid
        // on it. For a curve that is not owned, the explicit edges alone are listed.
        if (owned)
          objects.Append(object);
        if (VyrQelTopEdgeExternal* external = ExternalEdgeOf(*manager, object))
        {
          VyrQelListOfTopologicalObject explicitEdges;
          external->GetExplicitEdges(explicitEdges);
          objects.Append(explicitEdges);
        }
      }
      break;
    }
    case 2:
      if (VyrQelTopFace* face =
              manager->GetTopFaceFromVyrFace(static_cast<const VyrFace*>(cell), paths[i]))
      {
        // Faces are just marked here and turned into domains in one sweep after the loop. Two
        // marked faces of the same domain thus add that domain once.
        face->SetCurrentKey();
        facesMarked = true;
      }
      break;
    default:
      // Cells of another dimension stop the loop. Objects found before that stay in the list, but
      // the domains of faces already marked are not added.
      result = E_NOTIMPL;
      break;
    }
  }
  if (SUCCEEDED(result) && facesMarked)
    for (VyrQelTopDomain* domain = manager->GetFirstDomain(); domain;
         domain = static_cast<VyrQelTopDomain*>(domain->GetNext()))
    {
      if (!domain->IsActive())
        continue;
      for (VyrQelTopologicalObject* face : domain->GetFaces())
        if (face && face->HasCurrentKey())
        {
          if (!objects.Contains(domain))
            objects.Append(domain);
          break;
        }
    }
  manager->SetKeyReleased(VyrQelTopologicalDimension::Face);
  return result;
}

HRESULT VyrQelTopManagerAlgorithms::ConcateEdge(VyrQelHashPTab* edges)
{
  VyrQelTopManager* manager = GetTopManager();
  const VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!_Modifier || !specifications)
    return E_FAIL;
  // Joins edges with the same angle, grouping size and 0.005 length ratio as ComputeDomains, but
  // passes the caller's table along. The count stays local and is not reported.
  int count = 0;
  _Modifier->ConcateEdge(specifications->GetMaxVertexTangencyAngle(), specifications->GetGroupingSize(),
                         count, 0.005 * specifications->GetMaxSize(), 0, 0, 1, edges);
  return S_OK;
}

HRESULT VyrQelTopManagerAlgorithms::UpdateEdgeExtremities(VyrQelListOfTopologicalObject& edges,
                                                          unsigned char activate, unsigned char keepFlag)
{
  if (!_Modifier)
    return E_UNEXPECTED;
  // An edge that fails does not stop the others: the loop goes through the whole list and E_FAIL
  // is returned at the end if there was any failure. keepFlag matters only when the extremities
  // are inactivated.
  int failures = 0;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
  {
    if (!edge)
      continue;
    if (activate)
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      HRESULT last = S_OK;
      for (VyrQelTopVertex* vertex : {start, end})
        if (vertex)
        {
          _Modifier->StreamConstraintState(vertex, 1);
          VyrQelTopEdge* first = nullptr;
          VyrQelTopEdge* second = nullptr;
          last = _Modifier->ActivateVertex(vertex, first, second);
        }
      if (FAILED(last))
        ++failures;
    }
    else if (FAILED(_Modifier->InactivateEdgeExtremities(edge, nullptr, 0, 1, keepFlag)))
      ++failures;
  }
  return failures ? E_FAIL : S_OK;
}
