// The topology of the sweep meshers: built around the source and target faces and the guides, its
// rules run with the source domains locked, its simplification keeps away from the source side, and
// of the edits only the inactivations and the edge activation are offered.
#include "VyrEQelTopologySweep3D.h"

#include "VyrCell.h"
#include "VyrEdge.h"
#include "VyrFace.h"
#include "VyrFillDictionary.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelTopologyVisuDebug.h"
#include "VyrListPtrVyrCell.h"
#include "VyrQelError.h"
#include "VyrQelEventsServices.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPath.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFeatureServices.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopManagerServices.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopSweep3D.h"
#include "VyrQelTopSweepServicesAccess.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrScopeExit.h"
#include "VyrSwitch.h"
#include "VyrTieForwardVyrIQelTopologyEdit.h"
#include "VyrTrace.h"
#include "VyrTyped.h"
#include "VyrUnicodeString.h"
#include "VyrVertex.h"

#include <algorithm>
#include <vector>

// Drives a sweep topology through its life: loading, building, rule runs, simplification, the
// interactive edits and a debug drawing. Nearly everything turns on the source side.
// GetSourceDomains resolves the user's source faces to domains, and the rule run, the hole-edge
// search and the simplification use that list to lock, test or leave out those domains.
// BuildTopology fixes the order of construction: domains, features, bead filtering, regrouping,
// bead processing, then the streamed step. The edits share one guard and hand their work to the
// modifier of the algorithm layer, and those not offered return E_NOTIMPL or a neutral value with
// their outputs cleared.
VYR_DEFINE_EXTENSION(VyrEQelTopologySweep3D, VyrQelExtITopology, "VyrQelSweep3DTopology", "VyrQelSweepRulesTopology");
VYR_REGISTER_BOA(VyrIQelTopology, VyrEQelTopologySweep3D);
VYR_REGISTER_TIE(VyrIQelTopologyEdit, VyrEQelTopologySweep3D);

namespace
{
constexpr const char* kClassName = "VyrEQelTopologySweep3D";
constexpr const char* kSweepCatalog = "VyrQelSweep3DError";
constexpr int kBuildSeverity = 3;
constexpr int kFaceTableSize = 10;
constexpr int kFaceTableGrowth = 32;

// The feature kinds that a sweep topology does not recognise.
constexpr std::uint32_t k3DHoles = 0x20;
constexpr std::uint32_t kLogos = 0x40;
constexpr std::uint32_t kRibFillets = 0x400 | 0x800;
constexpr std::uint32_t kBeads = 0x1 | 0x2;  // beads and half-beads

// The debug display's colours, by degree, and the sizes it draws with.
enum DisplayColour : int { Degree1 = 246, Degree2 = 244, Degree3 = 247, OtherExternal = 245 };
constexpr int kEdgeWidth = 2;
constexpr int kThinEdgeWidth = 1;
constexpr int kVertexSize = 20;

bool PrintOn() { return VyrQelTraceServices::_Print && VyrQelTraceServices::_Print->IsActive(); }

HRESULT Log(const char* text, HRESULT hr) { return VyrQelTraceServices::QelLogError(__FILE__, __LINE__, text, hr); }

// The guard of the edits: manager, algorithm layer and its modifier.
HRESULT Guard(VyrQelTopManager* manager, VyrQelTopManagerAlgorithms* algorithms)
{
  // Both pointers are tested before the modifier is asked for, since GetModifier is called on the
  // algorithm layer. Once this guard has passed, an edit can chain through the algorithm layer to
  // the modifier without testing again.
  if (!manager || !algorithms)
    return Log("\"Failed to retreive Topology manager\"", E_FAIL);
  if (!algorithms->GetModifier())
    return Log("\"Failed to retrieve Topology modifier\"", E_FAIL);
  return S_OK;
}

void SetRemeshRequest(VyrQelTopManager* manager, unsigned char remesh)
{
  // Exactly 1 asks for a remesh. Any other value, 2 as well as 0, withdraws a request that an
  // earlier edit may have left on the manager.
  if (remesh == 1)
    manager->SetRemeshRequested();
  else
    manager->SetRemeshNotRequested();
}

void AppendOnce(VyrQelListOfTopologicalObject& list, VyrQelTopologicalObject* object)
{
  // A null object is dropped without notice, so callers may pass a lookup result straight in.
  // Duplicates are refused just for lists that report IsUnique; other lists take them, which is
  // why callers such as GetTopologicalObject finish with RemoveDuplicate.
  if (object && !(list.IsUnique() && list.Contains(object)))
    list.Append(object);
}
}  // namespace

VyrEQelTopologySweep3D::VyrEQelTopologySweep3D() { VyrQelTraceServices::RegisterObject(1, this, kClassName); }

VyrEQelTopologySweep3D::~VyrEQelTopologySweep3D() { VyrQelTraceServices::RegisterObject(2, this, kClassName); }

// --- The topology interface ---------------------------------------------------------------------------

HRESULT VyrEQelTopologySweep3D::Load()
{
  // The base load has to succeed first, because the check below works on the manager and mesh part
  // it leaves in place. A failure at any step returns before the modify event, so listeners are
  // not told of a load that did not complete.
  VYR_TRY(VyrQelExtITopology::Load());
  // The user's source and target are checked on the loaded topology.
  if (VyrQelTopManager* manager = GetTopologyManager(); manager && manager->GetMeshPart())
  {
    // With no manager or no mesh part there is nothing to check and the load still succeeds. With
    // a mesh part, missing sweep services are a failure, since the source and target would
    // otherwise go unchecked.
    const VyrIQelTopSweepServices_var services = VyrQelTopSweepServicesAccess::Get();
    if (!services)
      return VYR_FAIL("the sweep services are not there to check the source and target");
    VYR_TRY(services->CheckFaces(manager->GetMeshPart()));
  }
  VyrQelEventsServices::DispatchModifyEvent(this, 1, nullptr, 0);
  return S_OK;
}

HRESULT VyrEQelTopologySweep3D::LoadInitTopology()
{
  // Does the same base load and sends the same event as Load, but leaves out the check of the
  // source and target faces, so it can succeed where Load reports them as wrong.
  VYR_TRY(VyrQelExtITopology::Load());
  VyrQelEventsServices::DispatchModifyEvent(this, 1, nullptr, 0);
  return S_OK;
}

HRESULT VyrEQelTopologySweep3D::Build()
{
  // The failure is reported to the user from the sweep catalogue and also returned with its own
  // code, so a caller still sees the HRESULT of DefineTopology and not a generic one.
  const HRESULT result = DefineTopology();
  if (FAILED(result))
    VyrQelError::ReportError("Sweep3DERR_0004", kSweepCatalog, this, kBuildSeverity);
  return result;
}

HRESULT VyrEQelTopologySweep3D::Simplify()
{
  // The drawing comes after the simplification and happens whatever its outcome. Phase 2 separates
  // this picture from the one BuildTopology draws with phase 1.
  const HRESULT result = VyrQelExtITopology::Simplify();
  DisplayTopology(2);
  return result;
}

HRESULT VyrEQelTopologySweep3D::Remove() { return VyrQelExtITopology::Remove(); }

HRESULT VyrEQelTopologySweep3D::BuildTopology()
{
  // The modifier is reached through the algorithm layer, so testing the modifier alone covers a
  // null algorithm layer too. The mesh specifications are required here, before any domain is
  // created, because the regrouping depends on them.
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  VyrQelTopModifier* modifier = algorithms ? algorithms->GetModifier() : nullptr;
  if (!manager || !modifier || !manager->GetMeshSpecs())
    return E_UNEXPECTED;
  // Domains come first: feature recognition, bead filtering and regrouping below all act on a
  // topology that has already been divided into domains.
  const HRESULT created = modifier->CreateDomainsFromFaces();
  if (FAILED(created))
    return Log("\"Failed to create domains and contours\"", created);

  std::uint32_t mask = 0;
  VYR_TRY(VyrQelTopFeatureServices::GetFeatureTypeToRecognize(algorithms, 0, mask));
  // The unrecognised kinds are cleared from whatever the specifications ask for. The cleared bits
  // add up to 0xC60, so a request of 0xC63 leaves 0x3, the two bead kinds, while a request of 0x60
  // leaves 0 and skips ComputeFeatures altogether.
  mask &= ~(k3DHoles | kLogos | kRibFillets);
  if (mask != 0)
    VYR_TRY(modifier->ComputeFeatures(mask));

  // The filter walks the beads held by the feature manager, so it must follow ComputeFeatures. It
  // also precedes the regrouping and ProcessBeads, which therefore meet just the beads that lie
  // wholly on the source.
  VYR_TRY(RemoveBeadsOutsideSource());
  VYR_TRY(RegroupDomains());

  // The mask is read again with 1 as the second argument where the first reading had 0. This
  // second answer decides whether the recognised beads are processed, so beads can be recognised
  // above and still be left unprocessed.
  VYR_TRY(VyrQelTopFeatureServices::GetFeatureTypeToRecognize(algorithms, 1, mask));
  mask &= ~kRibFillets;
  HRESULT result = S_OK;
  if (mask & kBeads)
    result = VyrQelTopFeatureServices::ProcessBeads(algorithms);
  if (FAILED(result))
    return result;

  // Drawing waits until the beads are done, so the picture shows the regrouped topology as it is
  // about to be streamed. A failed bead step has already returned and draws nothing.
  DisplayTopology(1);
  if (FAILED(modifier->StreamStep(static_cast<VyrQelSurfaceMeshStep>(20))))
  {
    if (PrintOn())
      VyrQelTraceServices::_Print->TraPrint(
          "VyrEQelTopologySweep3D::BuildTopology StreamStep ( VyrQelStepClusteringDone) KO\n");
    return VYR_FAIL("the clustering's done step could not be streamed");
  }
  return result;
}

HRESULT VyrEQelTopologySweep3D::ExecuteRules(VyrQelRuleProcessPhase phase)
{
  // The list is read once and used for both the lock and the unlock. Reading it again after the
  // rules could give other domains and leave some of the first ones locked. The method returns
  // S_OK whatever RunRules did.
  VyrQelListOfTopologicalObject domains;
  GetSourceDomains(domains);
  LockUnlockDomains(domains, true);
  RunRules(phase);
  LockUnlockDomains(domains, false);
  return S_OK;
}

// Collects the closed single edges of the source's inner boundary wires that HoleEdge accepts. It
// adds to the caller's list without emptying it, and both failure returns come before anything is
// added.
HRESULT VyrEQelTopologySweep3D::GetRulesHoleEdges(VyrQelListOfTopologicalObject& edges)
{
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  if (!GetTopologyManager())
    return E_UNEXPECTED;
  VyrQelListOfTopologicalObject sourceDomains;
  GetSourceDomains(sourceDomains);
  VyrQelTopSkin source(algorithms, 1);
  VyrQelTopSkin target(algorithms, 1);
  const HRESULT read = VyrQelTopSweep3D::ReadSourceAndTargetFaces(algorithms, source, target);
  if (FAILED(read))
    return read;

  VyrQelTopWire** wires = nullptr;
  int count = 0;
  source.GetBoundaryWires(wires, count);
  // The array of wire pointers belongs to this method and is freed on each way out, including the
  // case with a null array. The wires it points to are not deleted here.
  const VyrScopeExit release([wires] { delete[] wires; });
  if (count >= 2)
  {
    // The outer wire: the longest, the first of equal ones.
    const VyrQelTopWire* outer = nullptr;
    // Zero-length wires cannot become the outer one, and the strict comparison keeps the first of
    // equals. With lengths 40, 100 and 12 the second wire is the outer one and the other two are
    // tried as holes. A single boundary wire has no hole and does not get this far.
    for (int i = 0; i < count; ++i)
      if (wires[i] && wires[i]->GetLength() > 0.0 && (!outer || wires[i]->GetLength() > outer->GetLength()))
        outer = wires[i];
    for (int i = 0; i < count; ++i)
    {
      if (!wires[i] || wires[i] == outer)
        continue;
      VyrQelTopEdge* hole = HoleEdge(*wires[i], sourceDomains);
      if (hole)
        AppendOnce(edges, hole);
    }
  }
  edges.RemoveDuplicate();
  return read;
}

HRESULT VyrEQelTopologySweep3D::VisitRulesHoleEdges(const std::function<void(VyrQelTopEdge*)>& visit)
{
  // The source's holes are read from its wires in one go; they are handed out after.
  VyrQelListOfTopologicalObject edges;
  // The visitor runs after the search has finished, so it may change edges without disturbing the
  // walk over the wires. When the search fails the list is still empty, so the visitor is not
  // called and the returned code is the sole sign.
  const HRESULT found = GetRulesHoleEdges(edges);
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
    visit(edge);
  return found;
}

// Returns the edge that makes up the whole hole, or null when the hole does not qualify. The
// source domains are passed in so that they are resolved once for all the wires of a search.
VyrQelTopEdge* VyrEQelTopologySweep3D::HoleEdge(const VyrQelTopWire& wire,
                                                 const VyrQelListOfTopologicalObject& sourceDomains)
{
  VyrQelListOfTopologicalObject current;
  wire.GetCurrentEdges(3, &current);
  // The hole must have come down to one current edge, the state ReduceHole works towards. A hole
  // still cut into two arcs gives a size of 2 and is passed over.
  if (current.Size() != 1)
    return nullptr;
  auto* edge = static_cast<VyrQelTopEdge*>(current.GetAt(0));
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  if (edge)
    edge->GetCurrentVertices(start, end);
  // A closed edge starts and ends at the same vertex. An open edge, or one that has lost a vertex,
  // cannot go round a hole by itself.
  if (!start || start != end)
    return nullptr;
  // The hole is one the rules treat when every edge at its vertex also reaches outside the source.
  VyrQelListOfTopologicalObject connected;
  start->GetConnected(VyrQelTopologicalDimension::Edge, connected, 3, 0);
  for (VyrQelTopEdge* other : VyrTyped<VyrQelTopEdge>(connected))
  {
    if (!other)
      continue;
    bool used = false;
    bool outside = false;
    // The uses tell which faces the edge borders. One use on a face with no domain, or with a
    // first domain off the source, is enough to count the edge as reaching outside.
    VyrQelTopEdgeUseIterator uses(other, 0, nullptr);
    while (VyrQelTopEdgeUse* use = uses.Next())
    {
      used = true;
      const VyrQelTopFace* face = use->GetFace();
      const VyrQelTopDomain* domain = face && face->GetNumberOfDomain() > 0 ? face->GetIemeDomain(0) : nullptr;
      if (!domain || !sourceDomains.Contains(domain))
        outside = true;
    }
    // An edge without any use fails as well, since nothing shows that it leaves the source. A
    // single failing edge rejects the whole hole: if three edges meet at the vertex and one lies
    // entirely within the source domains, the result is null.
    if (!used || !outside)
      return nullptr;
  }
  return edge;
}

// Translates geometric cells into topology objects and appends them to the caller's list, which is
// not emptied first. Vertices and edges are handled one by one; faces are gathered and resolved
// together at the end, because a domain is accepted according to the full set of faces given. A
// non-zero mode asks for the current vertices and edges in place of the basic ones and has no
// effect on faces.
HRESULT VyrEQelTopologySweep3D::GetTopologicalObject(const VyrListPtrVyrCell& cells, VyrQelPath** paths, int mode,
                                                     VyrQelListOfTopologicalObject& objects) const
{
  // An empty request succeeds before the manager and paths are tested, so null paths are accepted
  // when there are no cells.
  const int count = cells.Size();
  if (count < 1)
  {
    objects.RemoveDuplicate();
    return S_OK;
  }
  VyrQelTopManager* manager = GetTopologyManager();
  if (!paths || !manager)
    return Log("\"Invalid Argument\"", E_FAIL);
  std::vector<VyrQelTopFace*> faces;
  faces.reserve(static_cast<std::size_t>(count));
  for (int i = 1; i <= count; ++i)
  {
    // The cell list counts from 1 and the path array from 0, so cell i goes with path i - 1. A
    // null cell is skipped but still takes up its place, which keeps the later pairs aligned.
    VyrCell* cell = cells[i];
    if (!cell)
      continue;
    switch (cell->GetDimension())
    {
    case 0:
      if (VyrQelTopVertex* vertex = manager->GetTopVertex(static_cast<const VyrVertex*>(cell), paths[i - 1], 0, 0))
        AppendOnce(objects, mode != 0 ? vertex->GetCurrentVertex() : vertex);
      break;
    case 1:
    {
      // One geometric edge may correspond to several basic edges. Several of those may in turn
      // belong to the same current edge, so in the current mode they are gathered in a separate
      // list before being added.
      VyrQelListOfTopologicalObject basic;
      manager->GetBasicTopEdges(static_cast<const VyrEdge*>(cell), paths[i - 1], basic, 0, nullptr);
      if (mode != 0)
      {
        VyrQelListOfTopologicalObject current(1);
        for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(basic))
          if (edge)
            edge->GetCurrentEdges(0, current, nullptr);
        objects.Append(current);
      }
      else
        objects.Append(basic);
      break;
    }
    case 2:
      if (VyrQelTopFace* face = manager->GetTopFaceFromVyrFace(static_cast<const VyrFace*>(cell), paths[i - 1]))
        faces.push_back(face);
      break;
    default:
      // A cell of another dimension ends the whole translation. Objects found for earlier cells
      // stay in the list, while faces gathered so far have not yet been turned into domains.
      return E_NOTIMPL;
    }
  }
  if (!faces.empty())
    VYR_TRY(AppendDomainsOfFaces(manager, faces, objects));
  objects.RemoveDuplicate();
  return S_OK;
}

// Splits the faces into connected groups and accepts the domains of a group when together they
// hold exactly its faces. A group that covers part of a domain adds nothing, so a caller cannot
// end up acting on faces it did not name.
HRESULT VyrEQelTopologySweep3D::AppendDomainsOfFaces(VyrQelTopManager* manager, std::vector<VyrQelTopFace*>& faces,
                                                     VyrQelListOfTopologicalObject& objects)
{
  int* groupOf = nullptr;
  int groupCount = 0;
  const HRESULT grouped = VyrQelTopManagerServices::GetConnexFaces(manager, 1, 0, static_cast<int>(faces.size()),
                                                                   faces.data(), groupOf, groupCount);
  // The group array is allocated by the call and freed here. The guard stands before the failure
  // test so that an array handed back with an error is released too.
  const VyrScopeExit release([groupOf] { delete[] groupOf; });
  if (FAILED(grouped))
    return grouped;
  for (int group = 0; groupOf && group < groupCount; ++group)
  {
    // Entry i of the group array belongs to faces[i], so the order of the faces must not change
    // between the grouping call and this loop.
    VyrQelListOfTopologicalObject component(1);
    for (std::size_t i = 0; i < faces.size(); ++i)
      if (groupOf[i] == group)
        component.Append(faces[i]);
    // The domains that hold the component, and every face they hold but the hole fillings.
    VyrQelListOfTopologicalObject domains(1);
    for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(component))
      for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(face->Domains()))
        if (domain && domain->IsActive())
          domains.Append(domain);
    VyrQelListOfTopologicalObject held(1);
    for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(domains))
      for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(domain->GetFaces()))
        if (face && !face->HasStatus(VyrQelTopFaceStatus::CreatedInHole))
          held.Append(face);
    // The domains count only when they are made of exactly the component's faces.
    if (held.Size() != component.Size())
      continue;
    // Equal sizes do not prove equal sets. A group of faces A, B, C against domains holding A, B,
    // D has three on both sides and is caught here by D; a domain with a fourth face has already
    // been dropped by the size test.
    bool extra = false;
    for (VyrQelTopologicalObject* face : held)
      extra = extra || !component.Contains(face);
    if (extra)
      continue;
    for (VyrQelTopologicalObject* domain : domains)
      AppendOnce(objects, domain);
  }
  return S_OK;
}

// Resolves the user's source faces to domains. The list is emptied first and stays empty when the
// services, the source faces or the support are not there, so callers see no error. An empty
// result means that nothing is shielded: PreProcessSimplification then selects all active domains.
void VyrEQelTopologySweep3D::GetSourceDomains(VyrQelListOfTopologicalObject& domains) const
{
  domains.RemoveAll();
  VyrQelTopManager* manager = GetTopologyManager();
  VyrIQelMeshPart* part = manager ? manager->GetMeshPart() : nullptr;
  const VyrIQelTopSweepServices_var services = part ? VyrQelTopSweepServicesAccess::Get() : nullptr;
  if (!services)
    return;
  VyrQelHashPTab table(kFaceTableSize, kFaceTableGrowth);
  if (FAILED(services->ReadFaces(part, VyrUnicodeString("Source"), table)) || table.IsEmpty())
    return;
  VyrListPtrVyrCell cells;
  // The table holds untyped, constant pointers, and the translation below expects cells it may
  // modify the type of. The casts change the pointer type alone and copy nothing.
  for (const void* face : table)
    cells.Append(static_cast<VyrCell*>(const_cast<void*>(face)));
  VyrQelPath* path = part->GetSupport(1);
  if (!path)
    return;
  const VyrScopeExit release([path] { path->Release(); });
  // All source faces share the one support path, so the same pointer is repeated once for each
  // cell to match the parallel array GetTopologicalObject expects. The vector owns none of them;
  // the guard above releases the path a single time.
  std::vector<VyrQelPath*> paths(static_cast<std::size_t>(cells.Size()), path);
  GetTopologicalObject(cells, paths.data(), 0, domains);
}

// Fills the list with the domains to simplify. The source domains are marked with a key first,
// then the manager's domains are walked once and the unmarked active ones are taken, which avoids
// searching the source list for each domain.
HRESULT VyrEQelTopologySweep3D::PreProcessSimplification(VyrQelListOfTopologicalObject& objects)
{
  VyrQelTopManager* manager = GetTopologyManager();
  if (!manager || !GetTopologyManagerAlgorithms())
    return E_UNEXPECTED;
  if (PrintOn())
    VyrQelTraceServices::_Print->TraPrint("\nSimplification Pre-processing:\n-----------------------------\n");
  objects.RemoveAll();
  VyrQelListOfTopologicalObject sourceDomains;
  GetSourceDomains(sourceDomains);
  // The key must be reserved before a domain is marked and released after the walk, as both the
  // marking and the test depend on the same reservation. No return lies between the two calls.
  manager->SetKeyReserved(VyrQelTopologicalDimension::Domain);
  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(sourceDomains))
    if (domain && domain->IsActive() && domain->GetTopManager())
      domain->SetCurrentKey();
  // Every active domain off the source is simplified; the source keeps its mesh lines.
  for (VyrQelTopologicalObject* domain = manager->GetFirstDomain(); domain; domain = domain->GetNext())
    if (domain->IsActive() && !domain->HasCurrentKey())
      AppendOnce(objects, domain);
  manager->SetKeyReleased(VyrQelTopologicalDimension::Domain);
  return S_OK;
}

// --- The edits --------------------------------------------------------------------------------------

HRESULT VyrEQelTopologySweep3D::InactivateVertex(VyrQelTopVertex* vertex, unsigned char remesh,
                                                 VyrQelTopEdgeWire*& wire)
{
  // The output is cleared before the guard, so the caller reads null and not an old pointer when
  // the edit is refused.
  wire = nullptr;
  VyrQelTopManager* manager = GetTopologyManager();
  VYR_TRY(Guard(manager, GetTopologyManagerAlgorithms()));
  if (!vertex)
    return E_INVALIDARG;
  // The remesh choice is recorded after the arguments have been accepted, so a refused call leaves
  // the manager's request as it was, and before the modifier runs, so the setting is in place
  // during the edit.
  SetRemeshRequest(manager, remesh);
  return GetTopologyManagerAlgorithms()->GetModifier()->InactivateVertex(vertex, wire, 1, nullptr);
}

HRESULT VyrEQelTopologySweep3D::InactivateEdge(VyrQelTopEdge* edge, unsigned char remesh, VyrQelTopDomain*& domain)
{
  domain = nullptr;
  VyrQelTopManager* manager = GetTopologyManager();
  VYR_TRY(Guard(manager, GetTopologyManagerAlgorithms()));
  if (!edge || edge->GetDimension() != VyrQelTopologicalDimension::Edge)
    return E_INVALIDARG;
  SetRemeshRequest(manager, remesh);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  // The edit works on the current end vertices, which may differ from the ones the edge began with
  // after earlier merges. Both are needed, because the flags below are changed on each.
  edge->GetCurrentVertices(start, end);
  if (!start || !end)
    return VYR_FAIL("an edge to inactivate has lost a current vertex");
  // The regrouping puts the Constraint flag on the end vertices of the guides. Both ends lose it
  // here before the modifier is called, so an edge that touches a guide end reaches the modifier
  // with unconstrained vertices.
  start->SetNotFlag(VyrQelTopStatus::Constraint);
  end->SetNotFlag(VyrQelTopStatus::Constraint);
  const HRESULT result = GetTopologyManagerAlgorithms()->GetModifier()->InactivateEdge(edge, domain, 0, 1, nullptr);
  // Any success code is turned into plain S_OK, so a caller that compares with S_OK does not take
  // S_FALSE for a refusal. ActivateEdge does the same.
  return FAILED(result) ? result : S_OK;
}

HRESULT VyrEQelTopologySweep3D::ConstrainEdge(VyrQelTopEdge*, unsigned char, int, unsigned char) { return E_NOTIMPL; }

HRESULT VyrEQelTopologySweep3D::ActivateEdge(VyrQelTopEdge* edge)
{
  VYR_TRY(Guard(GetTopologyManager(), GetTopologyManagerAlgorithms()));
  if (!edge || edge->GetDimension() != VyrQelTopologicalDimension::Edge)
    return E_INVALIDARG;
  const HRESULT result = GetTopologyManagerAlgorithms()->GetModifier()->ActivateEdge(edge, 1);
  return FAILED(result) ? result : S_OK;
}

HRESULT VyrEQelTopologySweep3D::ConstrainVertex(VyrQelTopVertex*, unsigned char, unsigned char) { return E_NOTIMPL; }

HRESULT VyrEQelTopologySweep3D::ActivateVertex(VyrQelTopVertex*) { return E_NOTIMPL; }

HRESULT VyrEQelTopologySweep3D::ActivateHole(VyrQelTopEdge*, unsigned char, unsigned char) { return E_NOTIMPL; }

HRESULT VyrEQelTopologySweep3D::CutEdge(VyrQelTopEdge*, const double[3], double, VyrQelTopVertex*& vertex,
                                        VyrQelTopEdge*& first, VyrQelTopEdge*& second, int& status)
{
  // The outputs are given defined values even though the edit is not offered, so a caller that
  // ignores the return code still finds null pointers and a zero status. CollapseEdge, MergeEdge
  // and CreateOrthogonalSplit follow the same rule for their own outputs.
  vertex = nullptr;
  first = second = nullptr;
  status = 0;
  return E_NOTIMPL;
}

HRESULT VyrEQelTopologySweep3D::CollapseEdge(VyrQelTopEdge*, short, VyrQelTopVertex*& vertex)
{
  vertex = nullptr;
  return E_NOTIMPL;
}

// Answers no for any pair, in keeping with MergeEdge, which is not offered. The two domain queries
// below likewise give a fixed negative answer without looking at their arguments.
bool VyrEQelTopologySweep3D::IsMergeable(VyrQelTopEdge*, VyrQelTopEdge*) { return false; }

HRESULT VyrEQelTopologySweep3D::MergeEdge(VyrQelTopEdge*, VyrQelTopEdge*, short, VyrQelTopDomain*,
                                          VyrQelTopEdge*& merged)
{
  merged = nullptr;
  return E_NOTIMPL;
}

int VyrEQelTopologySweep3D::IsEdgeInSameDomain(VyrQelTopEdge*, VyrQelTopologicalObject*) { return 0; }

bool VyrEQelTopologySweep3D::IsVertexInSameDomain(VyrQelTopVertex*, VyrQelTopVertex*) { return false; }

HRESULT VyrEQelTopologySweep3D::CreateEdgeInDomain(VyrQelTopVertex*, VyrQelTopVertex*, VyrQelTopDomain*,
                                                   VyrQelListOfTopologicalObject&)
{
  return E_NOTIMPL;
}

HRESULT VyrEQelTopologySweep3D::CreateOrthogonalSplit(VyrQelTopEdge*, VyrQelTopVertex*, const double[3],
                                                      VyrQelTopVertex*& created)
{
  created = nullptr;
  return E_NOTIMPL;
}

void VyrEQelTopologySweep3D::ActivateAllTessFace() {}

HRESULT VyrEQelTopologySweep3D::ProcessCells(VyrListPtrVyrCell&) { return E_NOTIMPL; }

// --- Debug display ------------------------------------------------------------------------------------

void VyrEQelTopologySweep3D::DisplayTopology(int phase)
{
  // The switch object is created on the first call and shared by later ones. Its integer value
  // picks the phase to draw: 1 shows the topology after the regrouping and 2 after the
  // simplification, so one setting does not draw both.
  static const VyrSwitch display("VyrQelVizualizeSweepTopo");
  if (!display.IsOn() || display.IntValue(0) != phase)
    return;
  VyrQelTopManager* manager = GetTopologyManager();
  VyrIQelTopologyVisuDebug* visu = nullptr;
  if (!manager || FAILED(QueryInterface(IID_VyrIQelTopologyVisuDebug, reinterpret_cast<void**>(&visu))) || !visu)
    return;
  // The interface obtained from QueryInterface carries a reference that must be given back. The
  // guard is set once the pointer is known to be non-null.
  const VyrScopeExit release([visu] { visu->Release(); });
  using Colour = VyrIQelTopologyVisuDebug::VyrQelVisuDedugColor;
  for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge; edge = edge->GetNext())
  {
    if (!edge->IsExternal())
      continue;
    // Inactivated edges remain in the manager's list and are met here. They are drawn thin and in
    // one colour, so that what the regrouping removed can be told from what it kept.
    if (!edge->IsActive())
    {
      visu->DrawObject(edge, static_cast<Colour>(DisplayColour::OtherExternal), kThinEdgeWidth);
      continue;
    }
    const short degree = edge->GetDegree(0);
    // Zero stands for no colour. Active edges of degree 0, or of 4 and more, are therefore left
    // out of the picture.
    const int colour = degree == 1   ? DisplayColour::Degree1
                       : degree == 2 ? DisplayColour::Degree2
                       : degree == 3 ? DisplayColour::Degree3
                                     : 0;
    if (colour != 0)
      visu->DrawObject(edge, static_cast<Colour>(colour), kEdgeWidth);
  }
  for (VyrQelTopVertex* vertex = manager->GetFirstVertex(); vertex; vertex = vertex->GetNext())
  {
    if (!vertex->IsActive() || !vertex->HasStatus(VyrQelTopStatus::External))
      continue;
    // A vertex on no edge has no colour of its own and is not drawn.
    const short degree = vertex->GetDegree(0);
    if (degree < 1)
      continue;
    // Unlike the edges, vertices of a higher degree are not left out: degree 3 and above share one
    // colour, so a vertex of degree 5 is drawn like one of degree 3.
    const int colour = degree == 1 ? DisplayColour::Degree1 : degree == 2 ? DisplayColour::Degree2 : DisplayColour::Degree3;
    double xyz[3];
    vertex->GetCurrentCoor(xyz);
    visu->DrawPoint(xyz, static_cast<Colour>(colour), kVertexSize, 0);
  }
}
