// The regrouping of a sweep topology's domains: the source and target boundaries and the guides
// stay, the source side may be clustered and fillet-partitioned, every other edge that can go is
// inactivated, what remains is concatenated, and the source holes that a mesh-around-hole rule
// selects keep a single edge.
#include "VyrEQelTopologySweep3D.h"

#include "VyrIQelLocalSpecificationAccess.h"
#include "VyrIQelRule.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMath.h"
#include "VyrQelRuleFilter.h"
#include "VyrQelRulesSet.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFacesClustering.h"
#include "VyrQelTopFeature.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopFeatureServices.h"
#include "VyrQelTopFilletPartitioning.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopGrouping.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperInactivateEdge.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopSweep3D.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrScopeExit.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <numbers>
#include <vector>

namespace
{
constexpr double kConcatenationTolerance = 0.005;  // of the topology size
// Source and target boundaries and guides carry the tangency-cut bit, which the inactivation refuses.
constexpr int kSweepBoundary = static_cast<int>(VyrQelTopEdgeStatus::TangencyCut);
constexpr int kFlatVertexFlag = -16;               // the streamed flag of a hole vertex that goes
constexpr double kDiameterTolerance = 0.0001;
constexpr int kHoleShape = 1;
constexpr std::uint32_t kBeads = 0x1 | 0x2;

// The flag calls take plain integers, because bits of the general status and of the edge status
// are joined in one value. This turns the former into that common form.
int Bits(VyrQelTopStatus status) { return static_cast<int>(status); }

VyrTrace* Print()
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  return print && print->IsActive() ? print : nullptr;
}

HRESULT Log(const char* text, HRESULT hr) { return VyrQelTraceServices::QelLogError(__FILE__, __LINE__, text, hr); }

bool ActiveAndExternal(const VyrQelTopologicalObject* object)
{
  return object && object->HasStatus(VyrQelTopStatus::Active) && object->HasStatus(VyrQelTopStatus::External);
}

// The wires and lists that both regrouping methods start from.
struct SweepLists
{
  VyrQelListOfTopologicalObject sourceInternal;
  VyrQelListOfTopologicalObject sourceBoundary;
  VyrQelListOfTopologicalObject targetInternal;
  VyrQelListOfTopologicalObject targetBoundary;
  VyrQelListOfTopologicalObject guideEndVertices;
  VyrQelListOfTopologicalObject guideEdges;
  // The constructor leaves this list empty. Each regrouping method fills it from the source edges
  // in its own way, and it must be filled before edges are inactivated if it is to hold the
  // vertices the source started with.
  VyrQelListOfTopologicalObject sourceVertices;

  // Takes a snapshot of the edges as they stand when the object is built. Later inactivations do
  // not update the lists, so they can still name edges that have gone; the second method relies on
  // this when it checks its boundaries after the grouping.
  SweepLists(VyrQelTopSkin& source, VyrQelTopSkin& target, const VyrQelList<VyrQelTopWire>& guides)
  {
    source.GetAllEdges(sourceInternal, sourceBoundary, 0);
    target.GetAllEdges(targetInternal, targetBoundary, 0);
    for (const VyrQelTopWire* guide : guides)
    {
      // The guide list is read up to its first null entry, here and in the other loops over
      // guides. An entry after a null one would be neither flagged nor deleted.
      if (!guide)
        break;
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      guide->GetCurrentVertices(start, end);
      guideEndVertices.Append(start);
      guideEndVertices.Append(end);
      for (VyrQelTopologicalObject* edge : guide->GetEdges())
        guideEdges.Append(edge);
    }
  }

  // Appends the current end vertices of the edges, where both exist.
  static void AddEndVertices(const VyrQelListOfTopologicalObject& edges, VyrQelListOfTopologicalObject& vertices)
  {
    // An edge that lacks one end adds neither, so the vertex list receives complete pairs.
    // Adjacent edges share a vertex, hence the duplicates that callers remove afterwards.
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      if (edge)
        edge->GetCurrentVertices(start, end);
      if (start && end)
      {
        vertices.Append(start);
        vertices.Append(end);
      }
    }
  }
};

void SetFlags(const VyrQelListOfTopologicalObject& objects, int bits)
{
  // Null entries are passed over, which matters for the guide end vertices: they are appended
  // without a test when the lists are built.
  for (VyrQelTopologicalObject* object : objects)
    if (object)
      object->SetFlag(bits);
}

void ClearFlags(const VyrQelListOfTopologicalObject& objects, int bits)
{
  for (VyrQelTopologicalObject* object : objects)
    if (object)
      object->SetNotFlag(bits);
}

// The passes of edge concatenation that both methods end with.
void Concatenate(VyrQelTopModifier* modifier, const VyrQelTopGlobalSpecifications* specifications, bool withRules,
                 const VyrQelListOfTopologicalObject& sourceVertices)
{
  // The tolerance follows the size of the topology: a maximum size of 10 gives 0.005 x 10 = 0.05.
  // The specifications are used without a test here, because both callers have already refused a
  // null one.
  const double tolerance = kConcatenationTolerance * specifications->GetMaxSize();
  int count = 0;
  if (!withRules)
  {
    // Without rules one pass is enough. It uses pi where the pass with rules starts from the
    // tangency angle of the specifications, and no source vertex is locked for it.
    modifier->ConcateEdge(std::numbers::pi, specifications->GetGroupingSize(), count, tolerance, 1, 0, 1, nullptr);
    return;
  }
  // With rules the first pass is the strict one, limited by the tangency angle. It runs before the
  // source vertices are locked, so they can still be merged away here where the edges run on
  // smoothly; the wide pass that follows has to leave them alone.
  modifier->ConcateEdge(specifications->GetMaxVertexTangencyAngle(), specifications->GetGroupingSize(), count,
                        tolerance, 0, 0, 1, nullptr);
  // The source's own vertices stay through the wide pass.
  SetFlags(sourceVertices, Bits(VyrQelTopStatus::TemporarilyLocked));
  modifier->ConcateEdge(std::numbers::pi, specifications->GetGroupingSize(), count, tolerance, 1, 0, 1, nullptr);
  // The lock is lifted as soon as the wide pass ends. Left in place, it would still be set when
  // PrepareHolesForMeshAroundHole comes to take vertices out of the source holes.
  ClearFlags(sourceVertices, Bits(VyrQelTopStatus::TemporarilyLocked));
}

bool Inactivable(VyrQelTopEdge* edge)
{
  // Both answers must be yes, and the topological one is asked first, so the second test is not
  // made for an edge that fails it.
  return VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(edge, 0, 0) &&
         VyrQelTopOperInactivateEdge::IsInactivable(edge);
}
}  // namespace

// Reads the source, target and guides, runs one of the two grouping methods on them, measures the
// thickness and finally updates the local specifications. The specification access is asked for
// before anything else, so that its absence is found while the topology is still untouched.
HRESULT VyrEQelTopologySweep3D::RegroupDomains()
{
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  if (!GetTopologyManager())
    return E_UNEXPECTED;
  VyrIQelLocalSpecificationAccess* access = nullptr;
  if (FAILED(QueryInterface(IID_VyrIQelLocalSpecificationAccess, reinterpret_cast<void**>(&access))) || !access)
    return VYR_FAIL("the sweep topology has no local-specification access");
  const VyrScopeExit releaseAccess([access] { access->Release(); });

  VyrQelTopSkin source(algorithms, 1);
  VyrQelTopSkin target(algorithms, 1);
  VyrQelListOfTopologicalObject imposed;
  VyrQelListOfTopologicalObject other;
  VyrQelList<VyrQelTopWire> guides;
  // The wires made by ComputeGuides belong to this method. The guard is set before that call, so
  // guides are deleted even if it fails halfway, and it is declared after the list, so it runs
  // while the list still exists. The grouping methods must not keep guide pointers beyond their
  // own call.
  const VyrScopeExit deleteGuides([&guides] {
    for (VyrQelTopWire* guide : guides)
    {
      if (!guide)
        break;
      delete guide;
    }
  });
  VYR_TRY(VyrQelTopSweep3D::ReadSourceAndTargetFaces(algorithms, source, target));
  VYR_TRY(VyrQelTopSweep3D::ReadGuideSpecifications(algorithms, imposed, other));
  VYR_TRY(VyrQelTopSweep3D::ComputeGuides(algorithms, source, target, imposed, other, guides));

  // The switch picks the grouping method; with the switch off, GroupForSweep is used. Both take
  // the same skins and guides and end in the same concatenation and hole preparation, so the steps
  // after them do not depend on the choice.
  static const VyrSwitch secondMethod("VyrQelSweepGrouping2");
  if (secondMethod.IsOn())
    VYR_TRY(GroupForSweepWithNewGrouping(source, target, guides));
  else
    VYR_TRY(GroupForSweep(source, target, guides));

  // The thickness is only measured (and traced) here; sides that form no band between source and
  // target measure nothing and do not fail it.
  double minimum = 0.0;
  double maximum = 0.0;
  VYR_TRY(VyrQelTopSweep3D::ComputeThickness(algorithms, source, target, minimum, maximum));
  // The update comes last, after the domains have taken their final shape. A failure in the
  // grouping or in the thickness measure returns before it.
  return access->Update();
}

// Protects the boundaries and guides with flags and then removes all other edges that the tests
// allow. With rules, the source faces are clustered and their fillets partitioned before that
// removal; without rules the method goes straight to it. The flags must be in place first, since
// the removal loop has no list of edges to spare and relies on the flags alone.
HRESULT VyrEQelTopologySweep3D::GroupForSweep(VyrQelTopSkin& source, VyrQelTopSkin& target,
                                              const VyrQelList<VyrQelTopWire>& guides)
{
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  if (!manager || !algorithms)
    return E_UNEXPECTED;
  VyrQelTopModifier* modifier = algorithms->GetModifier();
  VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  if (!modifier || !specifications)
    return VYR_FAIL("no modifier or global specifications to regroup the sweep with");

  // The lists are taken before any edge changes, so the boundary and interior edges are those of
  // the skins as they were read.
  SweepLists lists(source, target, guides);
  // Three bits go on the source boundary together. The guard below takes off just the temporary
  // lock when the method returns; the tangency-cut and Constraint bits remain on the edges
  // afterwards.
  SetFlags(lists.sourceBoundary, kSweepBoundary | Bits(VyrQelTopStatus::TemporarilyLocked | VyrQelTopStatus::Constraint));
  // Whatever happens, the source boundary is unlocked again.
  const VyrScopeExit unlock([&lists] { ClearFlags(lists.sourceBoundary, Bits(VyrQelTopStatus::TemporarilyLocked)); });
  // The end vertices are collected now, while the source edges are still current. After clustering
  // or inactivation some edges could give other vertices, and the wide concatenation pass would
  // then lock the wrong ones.
  SweepLists::AddEndVertices(lists.sourceBoundary, lists.sourceVertices);
  SweepLists::AddEndVertices(lists.sourceInternal, lists.sourceVertices);
  lists.sourceVertices.RemoveDuplicate();
  // Target boundary and guide edges get the bit that stops the inactivation but not the temporary
  // lock, which is reserved for the source boundary.
  SetFlags(lists.targetBoundary, kSweepBoundary);
  SetFlags(lists.guideEdges, kSweepBoundary);
  SetFlags(lists.guideEndVertices, Bits(VyrQelTopStatus::Constraint));

  const bool withRules = GetRulesSet() != nullptr;
  if (withRules)
  {
    // The clustering is given the source edges alone, interior and boundary, so the faces of the
    // target and of the sides are not part of its input.
    VyrQelListOfTopologicalObject clustered;
    clustered.Append(lists.sourceInternal);
    clustered.Append(lists.sourceBoundary);
    VyrQelTopFacesClustering clustering(algorithms);
    HRESULT result = clustering.Initialize(&clustered, specifications->GetMaxSize(),
                                           specifications->GetMaxFaceCurvatureAngle(),
                                           specifications->GetMaxEdgeTangencyAngle(), 0);
    if (SUCCEEDED(result))
      result = clustering.Build();
    static const VyrSwitch noFilletPartitioning("VyrQelNoFilletPartitioning");
    if (!noFilletPartitioning.IsOn())
    {
      // The source domains are resolved again from the user's faces after the clustering, so the
      // partitioning receives the domains as the clustering has left them. The fillet step does
      // not depend on the clustering result, whose failure is returned once this step is over.
      VyrQelListOfTopologicalObject sourceDomains;
      GetSourceDomains(sourceDomains);
      VyrQelTopFilletPartitioning partitioning;
      if (partitioning.Initialize(algorithms, &sourceDomains) == S_OK)
        partitioning.Compute();
    }
    if (FAILED(result))
      return result;
  }

  // The walk moves on from an edge that may just have been inactivated. That works because
  // inactivated edges stay in the manager's list. Interior edges of the source carry no protecting
  // bit here, so those still active may be removed like the others.
  for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge; edge = edge->GetNext())
  {
    if (!ActiveAndExternal(edge) || !Inactivable(edge))
      continue;
    VyrQelTopDomain* domain = nullptr;
    modifier->InactivateEdge(edge, domain, 0, 0, nullptr);
  }
  // Concatenation follows the removal because dropping an edge lowers the number of edges at its
  // ends, which leaves more vertices standing between just two edges that can be joined.
  Concatenate(modifier, specifications, withRules, lists.sourceVertices);
  // The holes are prepared last, on the edges left by the concatenation. A hole that has already
  // come down to one edge then needs no further work.
  if (withRules)
    PrepareHolesForMeshAroundHole(guides);
  return S_OK;
}

// Differs from GroupForSweep in three ways. The boundaries and guides carry the Constraint bit and
// not the tangency-cut one. With rules, a grouping pass works on the domains outside the source,
// and the source is neither clustered nor partitioned. The final removal leaves the source's
// interior edges alone by looking them up in a list.
HRESULT VyrEQelTopologySweep3D::GroupForSweepWithNewGrouping(VyrQelTopSkin& source, VyrQelTopSkin& target,
                                                             const VyrQelList<VyrQelTopWire>& guides)
{
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  if (!manager || !algorithms)
    return E_UNEXPECTED;
  VyrQelTopModifier* modifier = algorithms->GetModifier();
  VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  if (!modifier || !specifications)
    return VYR_FAIL("no modifier or global specifications to regroup the sweep with");

  SweepLists lists(source, target, guides);
  const int constraint = Bits(VyrQelTopStatus::Constraint);
  SetFlags(lists.guideEdges, constraint);
  SetFlags(lists.guideEndVertices, constraint);
  SetFlags(lists.sourceBoundary, constraint);
  // The boundary vertices are kept in a list of their own because they serve twice: as part of the
  // source vertices for the concatenation, and as vertices handed to the grouping along with the
  // domains.
  VyrQelListOfTopologicalObject sourceBoundaryVertices;
  SweepLists::AddEndVertices(lists.sourceBoundary, sourceBoundaryVertices);
  sourceBoundaryVertices.RemoveDuplicate();
  lists.sourceVertices.Append(sourceBoundaryVertices);
  SetFlags(lists.targetBoundary, constraint);

  VyrTrace* print = Print();
  if (print)
    print->TraPrint("\nnbSourceInternalEdges =%d\n", lists.sourceInternal.Size());
  for (int i = 0; i < lists.sourceInternal.Size(); ++i)
  {
    auto* edge = static_cast<VyrQelTopEdge*>(lists.sourceInternal.GetAt(i));
    if (print && edge)
      print->TraPrint("  SourceInternalEdges[%d]=%u\n", i, edge->GetTag());
    VyrQelListOfTopologicalObject one;
    // Wrapping each edge in a list of one lets the shared helper be used while the loop traces the
    // tags. The vertices collected are the same as from one call on the whole list.
    one.Append(edge);
    SweepLists::AddEndVertices(one, lists.sourceVertices);
  }
  lists.sourceVertices.RemoveDuplicate();
  // The check reports to the log and does not stop the regrouping. Running it here and again after
  // the grouping shows whether an edge or vertex was already inactive or became so during the
  // grouping.
  CheckSweepBoundaries(lists.sourceBoundary, lists.targetBoundary, lists.guideEdges, lists.guideEndVertices, 0);

  if (GetRulesSet())
  {
    VyrQelListOfTopologicalObject sourceDomains;
    GetSourceDomains(sourceDomains);
    VyrQelListOfTopologicalObject grouped;
    // Domains of the source are left out, so the grouping cannot merge them. If the source
    // resolves to no domain, all active domains go in.
    for (VyrQelTopologicalObject* domain = manager->GetFirstDomain(); domain; domain = domain->GetNext())
      if (domain->IsActive() && !sourceDomains.Contains(domain))
        grouped.Append(domain);
    grouped.Append(lists.guideEndVertices);
    grouped.Append(sourceBoundaryVertices);
    grouped.RemoveDuplicate();
    VyrQelTopGrouping grouping(algorithms);
    // The three grouping steps depend on each other in this order, and a failure in one returns at
    // once, before the removal and the concatenation.
    HRESULT result = grouping.InitializeForSweeper(&grouped);
    if (FAILED(result))
      return Log("\"Failed to initialize new grouping\"", result);
    result = grouping.Preprocess();
    if (FAILED(result))
      return Log("\"Failed to preprocess new grouping\"", result);
    result = grouping.Compute(2);
    if (FAILED(result))
      return Log("\"Failed to compute new grouping\"", result);
    CheckSweepBoundaries(lists.sourceBoundary, lists.targetBoundary, lists.guideEdges, lists.guideEndVertices, 0);
  }

  VyrQelListOfTopologicalObject sourceInternal;
  VyrQelListOfTopologicalObject sourceBoundary;
  // The source edges are read afresh, since the grouping may have changed them and the snapshot in
  // the lists still shows the earlier state. The last argument is 1 here where the snapshot used
  // 0.
  source.GetAllEdges(sourceInternal, sourceBoundary, 1);
  const int doubled =
      Bits(VyrQelTopStatus::Active) | Bits(VyrQelTopStatus::External) | static_cast<int>(VyrQelTopEdgeStatus::Double);
  for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge; edge = edge->GetNext())
  {
    // Cheap status bits are tested before the list search and the inactivation tests. An interior
    // edge of the source is skipped even if it could go, which is how this method keeps the
    // source's own division.
    if (!edge->HasStatus(doubled) || sourceInternal.Contains(edge) || !Inactivable(edge))
      continue;
    VyrQelTopDomain* domain = nullptr;
    modifier->InactivateEdge(edge, domain, 0, 0, nullptr);
  }
  const bool withRules = GetRulesSet() != nullptr;
  Concatenate(modifier, specifications, withRules, lists.sourceVertices);
  if (withRules)
    PrepareHolesForMeshAroundHole(guides);
  return S_OK;
}

// Traces the four lists and stops at the first entry that is null, inactive or not external.
// Nothing is returned, so the log is the one place where a problem shows. It also changes the
// topology slightly: the guide end vertices are given the Constraint flag again on the way.
void VyrEQelTopologySweep3D::CheckSweepBoundaries(const VyrQelListOfTopologicalObject& sourceBoundary,
                                                  const VyrQelListOfTopologicalObject& targetBoundary,
                                                  const VyrQelListOfTopologicalObject& guideEdges,
                                                  const VyrQelListOfTopologicalObject& guideEndVertices,
                                                  unsigned char skipSource)
{
  VyrTrace* print = Print();
  // The two helpers hold the trace pointer and do nothing when tracing is off, so the checks below
  // run the same with or without output.
  const auto header = [print](const char* format, int count) {
    if (print)
      print->TraPrint(format, count);
  };
  const auto line = [print](const char* format, int index, const VyrQelTopologicalObject* object) {
    if (print && object)
      print->TraPrint(format, index, object->GetTag());
  };
  header("\nnbSourceBoundaryEdges =%d\n", sourceBoundary.Size());
  for (int i = 0; i < sourceBoundary.Size(); ++i)
  {
    line("  SourceBoundaryEdge[%d]=%u\n", i, sourceBoundary.GetAt(i));
    // A non-zero skipSource drops the test but not the trace for the source boundary, so the check
    // goes on to the target and guides even when source edges have been inactivated. Both calls in
    // GroupForSweepWithNewGrouping pass 0.
    if (!skipSource && !ActiveAndExternal(sourceBoundary.GetAt(i)))
    {
      Log("\"Invalid inactive edge\"", E_FAIL);
      return;
    }
  }
  header("\nnbTargetBoundaryEdges =%d\n", targetBoundary.Size());
  for (int i = 0; i < targetBoundary.Size(); ++i)
  {
    line("  TargetBoundaryEdge[%d]=%u\n", i, targetBoundary.GetAt(i));
    if (!ActiveAndExternal(targetBoundary.GetAt(i)))
    {
      Log("\"Invalid inactive edge\"", E_FAIL);
      return;
    }
  }
  header("\nnbGuideEdges =%d\n", guideEdges.Size());
  for (int i = 0; i < guideEdges.Size(); ++i)
  {
    VyrQelTopologicalObject* edge = guideEdges.GetAt(i);
    line("  GuideEdge[%d]=%u\n", i, edge);
    if (!ActiveAndExternal(edge))
    {
      // The edge is dumped before the error is logged, so its state can be read next to the
      // message. A null entry has nothing to dump but is still an error.
      if (edge)
        edge->Dump();
      Log("\"Invalid inactive edge\"", E_FAIL);
      return;
    }
  }
  header("\nnbExtremityGuideVertices =%d\n", guideEndVertices.Size());
  for (int i = 0; i < guideEndVertices.Size(); ++i)
  {
    VyrQelTopologicalObject* vertex = guideEndVertices.GetAt(i);
    // The flag is set before the test, so the vertex that fails gets it too. Because the check
    // returns at the first failure, vertices further down the list are not reached.
    if (vertex)
      vertex->SetFlag(VyrQelTopStatus::Constraint);
    line("  ExtremityGuideVertex[%d]=%u\n", i, vertex);
    if (!ActiveAndExternal(vertex))
    {
      Log("\"Invalid inactive vertex\"", E_FAIL);
      return;
    }
  }
}

// Deletes the beads and half-beads that have at least one face off the source. Faces of the source
// are marked with a work value, and each feature is then tested face by face against the marks.
// With no bead kind requested, or no bead found, it succeeds without reading the source.
HRESULT VyrEQelTopologySweep3D::RemoveBeadsOutsideSource()
{
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  if (!manager || !algorithms)
    return E_UNEXPECTED;
  std::uint32_t mask = 0;
  VYR_TRY(VyrQelTopFeatureServices::GetFeatureTypeToRecognize(algorithms, 1, mask));
  if (!(mask & kBeads))
    return S_OK;
  VyrQelTopFeatureManager* features = algorithms->GetFeatureManager();
  if (!features)
    return VYR_FAIL("no feature manager to filter the beads of");
  VyrQelTopFeature* beads = features->GetFirstFeature(VyrQelTopFeatureTypeBead);
  VyrQelTopFeature* halfBeads = features->GetFirstFeature(VyrQelTopFeatureTypeHalfBead);
  if (!beads && !halfBeads)
    return S_OK;
  VyrQelTopSkin source(algorithms, 1);
  VyrQelTopSkin target(algorithms, 1);
  VYR_TRY(VyrQelTopSweep3D::ReadSourceAndTargetFaces(algorithms, source, target));

  // The work value of each face starts at 0, so a face that is not marked below reads as lying off
  // the source. The values are locked for this use, and the inner block ends that lock before
  // features are deleted.
  VYR_TRY(manager->InitTopObjectWorkAsInt(VyrQelTopologicalDimension::Face, 0));
  std::vector<VyrQelTopFeature*> kept;
  {
    const VyrScopeExit unlock([manager] { manager->UnlockTopObjectWork(VyrQelTopologicalDimension::Face); });
    for (int i = 0; i < source.GetNbFaces(); ++i)
      if (VyrQelTopFace* face = source.GetFace(i))
        face->SetWorkAsInt(1);
    // Both chains are walked in full before anything is deleted. Deleting inside the loop would
    // take away the feature whose GetNext gives the next one.
    for (VyrQelTopFeature* first : {beads, halfBeads})
      for (VyrQelTopFeature* feature = first; feature; feature = feature->GetNext())
      {
        VyrQelTopSkin faces(algorithms, 1);
        feature->GetAllFaces(&faces);
        // One face off the source settles it. A bead with four faces, three on the source and one
        // beside it, is put in the list and deleted below; a bead without faces is left where it
        // is. The break keeps a feature from being listed twice.
        for (int i = 0; i < faces.GetNbFaces(); ++i)
          if (const VyrQelTopFace* face = faces.GetFace(i); face && face->GetWorkAsInt() != 1)
          {
            kept.push_back(feature);
            break;
          }
      }
  }
  for (VyrQelTopFeature* feature : kept)
    features->DeleteFeature(feature);
  return S_OK;
}

// Brings the source holes selected by a mesh-around-hole rule down to one edge where their
// vertices allow it. It leaves early with S_OK if there is no rules set, no rule of that type or
// no inner wire. HoleEdge later accepts just such single closed edges.
HRESULT VyrEQelTopologySweep3D::PrepareHolesForMeshAroundHole(const VyrQelList<VyrQelTopWire>& guides)
{
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  if (!manager || !algorithms)
    return E_UNEXPECTED;
  VyrQelRulesSet* rules = GetRulesSet();
  if (!rules)
    return S_OK;
  VyrQelRuleFilter filter;
  filter.Type = VyrUnicodeString("VyrQelStMeshAroundHoleRule");
  VyrQelList<VyrIQelRule> holeRules;
  rules->GetRules(holeRules, filter);
  if (holeRules.Size() < 1)
    return S_OK;
  VyrQelTopModifier* modifier = algorithms->GetModifier();
  VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  if (!modifier || !specifications)
    return VYR_FAIL("no modifier or global specifications to prepare the holes with");
  VyrQelTopSkin source(algorithms, 1);
  VyrQelTopSkin target(algorithms, 1);
  VYR_TRY(VyrQelTopSweep3D::ReadSourceAndTargetFaces(algorithms, source, target));
  VyrQelTopWire** wires = nullptr;
  int count = 0;
  source.GetBoundaryWires(wires, count);
  const VyrScopeExit releaseWires([wires] { delete[] wires; });
  // One boundary wire is the outline of the source itself, so a hole needs a second one.
  if (count < 2)
    return S_OK;

  VyrQelMapPtrToPtr guideOf(192, 100);
  for (VyrQelTopWire* guide : guides)
  {
    if (!guide)
      break;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    guide->GetCurrentVertices(start, end);
    // Each guide is entered under both its end vertices, so ReduceHole can find it from the vertex
    // on the hole and then work out the other end.
    guideOf.Add(start, guide);
    guideOf.Add(end, guide);
  }
  const VyrQelTopWire* outer = nullptr;
  for (int i = 0; i < count; ++i)
    if (wires[i] && wires[i]->GetLength() > 0.0 && (!outer || wires[i]->GetLength() > outer->GetLength()))
      outer = wires[i];
  // One reservation covers all the holes. The keys mark vertices already examined, so a vertex
  // shared by two edges, or by two holes, is looked at once.
  manager->SetKeyReserved(VyrQelTopologicalDimension::Vertex);
  for (int i = 0; i < count; ++i)
    if (wires[i] && wires[i] != outer && IsSelectedHole(*wires[i], holeRules))
      ReduceHole(*wires[i], guideOf);
  manager->SetKeyReleased(VyrQelTopologicalDimension::Vertex);
  return S_OK;
}

// Measures the hole as a circular feature and asks each rule whether that feature is within its
// selection. The first rule that accepts it is enough. A contour that cannot be built or measured
// counts as not selected, so the hole keeps its edges.
bool VyrEQelTopologySweep3D::IsSelectedHole(const VyrQelTopWire& wire, const VyrQelList<VyrIQelRule>& rules)
{
  VyrQelTessCurve* curve = wire.BuildCurve(1);
  if (!curve)
    return false;
  double* points = nullptr;
  const int count = curve->GetCoordinates(points);
  // The curve is released before the points are used. The coordinates are an array of their own,
  // freed by the guard below, so they outlive the curve.
  curve->Release();
  const VyrScopeExit release([points] { delete[] points; });
  double diameter = 0.0;
  if (count < 2 || FAILED(VyrQelMath::ContourDiameter(count, points, diameter, kDiameterTolerance)))
    return false;
  VyrQelGeometricFeature* feature = new VyrQelGeometricFeature();
  const VyrScopeExit releaseFeature([feature] { feature->Release(); });
  feature->SetShape(kHoleShape);
  // The feature takes its size as a pair of values, and the same diameter is given for both: a
  // hole measured at 8 is passed as 8 and 8.
  const double pair[2] = {diameter, diameter};
  if (FAILED(feature->SetGeometricParameters(1, pair)))
    return false;
  for (VyrIQelRule* rule : rules)
  {
    VyrQelFeatureSelection* selection = nullptr;
    if (rule && SUCCEEDED(rule->GetSelection(selection)) && selection && feature->IsInScope(selection))
      return true;
  }
  return false;
}

// Works in two passes: it first finds the flat vertices of the hole, then takes them out until one
// edge is left. The passes are separate because removing a vertex changes the edges and degrees
// that the first pass measures. The caller must have reserved the vertex key.
void VyrEQelTopologySweep3D::ReduceHole(const VyrQelTopWire& wire, const VyrQelMapPtrToPtr& guideOf)
{
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopModifier* modifier = GetTopologyManagerAlgorithms()->GetModifier();
  const double flatLimit = manager->GetMeshSpecs()->GetMaxVertexTangencyAngle();
  VyrQelListOfTopologicalObject edges;
  wire.GetCurrentEdges(3, &edges);
  const int n = edges.Size();
  std::vector<VyrQelTopVertex*> flat;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
  {
    VyrQelTopVertex* ends[2] = {nullptr, nullptr};
    if (edge)
      edge->GetCurrentVertices(ends[0], ends[1]);
    for (VyrQelTopVertex* vertex : ends)
    {
      if (!vertex || vertex->HasCurrentKey())
        continue;
      vertex->SetCurrentKey();
      void* found = nullptr;
      // The guide that ends at the vertex is set aside, so that the vertex is judged by the hole's
      // own edges. A vertex with two hole edges and one guide edge has degree 3, and 3 - 1 = 2
      // lets it through; a further edge makes 3 and excludes it.
      const auto* guide = guideOf.Lookup(vertex, found) >= 0 ? static_cast<VyrQelTopWire*>(found) : nullptr;
      int degree = vertex->GetDegree(0) - (guide ? 1 : 0);
      if (degree != 2)
        continue;
      VyrQelListOfTopologicalObject connected;
      vertex->GetConnected(VyrQelTopologicalDimension::Edge, connected, 3, 0);
      // One edge around a vertex of degree 2 is a closed edge that meets itself, so the angle is
      // taken between its own two ends. With two edges it is taken between them. Any other count
      // is not a plain passage along the hole.
      std::vector<VyrQelTopEdge*> around;
      for (VyrQelTopEdge* other : VyrTyped<VyrQelTopEdge>(connected))
        if (other && !(guide && guide->IsIn(other) >= 0))
          around.push_back(other);
      double angle = -1.0;
      if (around.size() == 1)
        angle = vertex->GetAngle(around[0], around[0], -1.0, 1, 0, 0);
      else if (around.size() == 2)
        angle = vertex->GetAngle(around[0], around[1], -1.0, 1, 0, 0);
      else
        continue;
      if (std::numbers::pi - angle < flatLimit)
        flat.push_back(vertex);
    }
  }
  // A hole with a sharp corner keeps all its vertices.
  if (static_cast<int>(flat.size()) < n - 1)
    return;
  // At least n - 1 flat vertices are needed to get here. With four edges, three flat vertices are
  // enough and two are not. One sharp vertex may thus remain, and it becomes the vertex on which
  // the last edge closes.
  int remaining = n;
  for (VyrQelTopVertex* vertex : flat)
  {
    // One vertex must stay to close the edge. With four edges and four flat vertices, three are
    // removed and the fourth is kept; a hole that started with one edge is left as it is.
    if (remaining <= 1)
      break;
    // The flag is streamed for the vertex before it is inactivated, and the same order is kept for
    // the far end of a guide below.
    modifier->StreamTopologicalFlag(vertex, kFlatVertexFlag, 0);
    void* found = nullptr;
    if (guideOf.Lookup(vertex, found) >= 0 && found)
    {
      const auto* guide = static_cast<const VyrQelTopWire*>(found);
      // A guide that ends on a removed vertex has to go as well. Its edges are inactivated before
      // the vertex, since the vertex can be merged through once just the two hole edges remain at
      // it.
      VyrQelListOfTopologicalObject guideEdges;
      guide->GetCurrentEdges(0, &guideEdges);
      for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(guideEdges))
      {
        VyrQelTopDomain* domain = nullptr;
        if (edge)
          modifier->InactivateEdge(edge, domain, 0, 1, nullptr);
      }
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      guide->GetCurrentVertices(start, end);
      // The far end is whichever end of the guide is not the vertex in hand. It has lost its guide
      // edge too and is inactivated in the same way, but it does not lie on this hole's count, so
      // remaining goes down by one and not by two.
      if (VyrQelTopVertex* far = start == vertex ? end : start)
      {
        modifier->StreamTopologicalFlag(far, kFlatVertexFlag, 0);
        VyrQelTopEdgeWire* merged = nullptr;
        modifier->InactivateVertex(far, merged, 1, nullptr);
      }
    }
    VyrQelTopEdgeWire* merged = nullptr;
    modifier->InactivateVertex(vertex, merged, 1, nullptr);
    --remaining;
  }
}
