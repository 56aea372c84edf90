/*
 * Owns a set of topology operators and runs them to load a topology and then simplify and
 * structure it. InitOperators must come first: it makes the operators and binds them to the
 * topology, and the methods below return an error, null or a default value when the operator they
 * need is not there. A typical method checks its preconditions, hands operands to an operator,
 * executes it and passes on its HRESULT. LoadTopology chains several operators and also calls
 * DeleteSmallFaces, ComputeFeatures and InactivateHole. The methods share the lists of faces,
 * edges and volumes held by the topology manager, so the order of calls decides what a later one
 * finds.
 */
#include "VyrQelTopModifier.h"

#include "VyrIQelRule.h"
#include "VyrIQelTopology.h"
#include "VyrQelError.h"
#include "VyrQelList.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelRuleFilter.h"
#include "VyrQelRulesSet.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTimer.h"
#include "VyrQelTopContour.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopFeatureServices.h"
#include "VyrQelTopFilletManager.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopInternalCracks.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopOperActivateEdge.h"
#include "VyrQelTopOperActivateHole.h"
#include "VyrQelTopOperActivateVertex.h"
#include "VyrQelTopOperCollapseEdge.h"
#include "VyrQelTopOperComputeFeatures.h"
#include "VyrQelTopOperCreateDomain.h"
#include "VyrQelTopOperCreateEdgeBetween.h"
#include "VyrQelTopOperCreateEdgeCoor.h"
#include "VyrQelTopOperCreateEdgeExt.h"
#include "VyrQelTopOperCreateEdgeSplit.h"
#include "VyrQelTopOperCreateExtEdgesFromBoundaries.h"
#include "VyrQelTopOperCreateExtEdgesFromGuide.h"
#include "VyrQelTopOperCreateExtEdgesFromVyrEdge.h"
#include "VyrQelTopOperCreateExternalEdge.h"
#include "VyrQelTopOperCreateExternalVertex.h"
#include "VyrQelTopOperCreateFilletPropagation.h"
#include "VyrQelTopOperCreateFillets.h"
#include "VyrQelTopOperCreateGeometricFeature.h"
#include "VyrQelTopOperCreateHoleContours.h"
#include "VyrQelTopOperCreateRegion.h"
#include "VyrQelTopOperCreateVertexExplicit.h"
#include "VyrQelTopOperCreateVertexOnFace.h"
#include "VyrQelTopOperCutEdge.h"
#include "VyrQelTopOperDeleteEdge.h"
#include "VyrQelTopOperDeleteFaces.h"
#include "VyrQelTopOperDeleteFillets.h"
#include "VyrQelTopOperExplicitEdgeExternal.h"
#include "VyrQelTopOperExplicitVertexExternal.h"
#include "VyrQelTopOperFillHole.h"
#include "VyrQelTopOperIdentify2DHoles.h"
#include "VyrQelTopOperInactivateEdge.h"
#include "VyrQelTopOperInactivateHole.h"
#include "VyrQelTopOperInactivateInclusions.h"
#include "VyrQelTopOperInactivateVertex.h"
#include "VyrQelTopOperMergeEdge.h"
#include "VyrQelTopOperMergeVertex.h"
#include "VyrQelTopOperModifyDomainActivity.h"
#include "VyrQelTopOperOrderComponents.h"
#include "VyrQelTopOperSetSpecFlag.h"
#include "VyrQelTopOperStep.h"
#include "VyrQelTopOperUpdateGeomSupport.h"
#include "VyrQelTopOperatorLoad.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVolume.h"
#include "VyrQelTraceServices.h"
#include "VyrSysLogAbend.h"
#include "VyrTrace.h"

#include <cmath>
#include <numbers>

namespace
{
// The gap between 1.0 and the next double. It serves below as "practically zero" for an offset and
// a perimeter.
constexpr double kEpsilon = 2.220446049250313e-16;
// These bits add up to 0xFE0. They are the features LoadTopology may ask for whether or not a bead
// rule exists.
constexpr std::uint32_t kLoadFeatures = 0x20 | 0x40 | 0x80 | 0x100 | 0x200 | 0x400 | 0x800;
// The gate for recognition at load: 0x3E3 is 0x1 and 0x2 plus 0x20 to 0x200. The bits 0x400 and
// 0x800 do not open it, but they are passed on once another bit has.
constexpr std::uint32_t kFeaturesAtLoad = 0x3E3;  // beads, 3D holes, logos, flanges, flange holes, darts
// Kept apart from kLoadFeatures because these two bits also need a bead rule in the rules set.
constexpr std::uint32_t kBeadFeatures = 0x1 | 0x2;

VyrTrace* Print() { return VyrQelTraceServices::_Print; }

// Takes the pointer by reference so that the field itself becomes null. Releasing the same field
// again then does nothing, and the null tests in the methods stay meaningful.
template <class Operator>
void Release(Operator*& oper)
{
  if (oper)
    oper->Release();
  oper = nullptr;
}

// Makes an operator and binds it; false when it cannot be made. The operators are made again each
// time they are asked for (a replay, then a load): the one made before is released.
template <class Operator>
bool Make(Operator*& field, VyrIQelTopology* topology)
{
  // Reads the old value, so a field must be null or hold a live operator before its first Make.
  Release(field);
  try
  {
    field = new Operator();
  }
  catch (const std::bad_alloc&)
  {
    // Release has already nulled the field. The new operator is stored only once it is fully
    // constructed, so a failed allocation leaves null and not a half-made object.
    field = nullptr;
    return false;
  }
  // Binding happens here, once per operator. The methods below never set the topology again, so a
  // change of topology calls for another InitOperators.
  field->SetTopology(topology);
  return true;
}
}  // namespace

// Makes no operator; that waits for InitOperators. The manager is reached through the algorithms,
// which may be null here, hence the test.
VyrQelTopModifier::VyrQelTopModifier(VyrQelTopManagerAlgorithms* algorithms) : _Algorithms(algorithms)
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelTopModifier");
  if (VyrQelTopManager* manager = GetTopManager())
    manager->DoNotConcatenation();
}

// Gives back the operators that InitOperators made, including after a partial failure, since
// Release skips null fields. An operator added to InitOperators needs a line here too, or it
// leaks.
VyrQelTopModifier::~VyrQelTopModifier()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrQelTopModifier");
  Release(_OperStep);
  Release(_OperLoad);
  Release(_OperInactivateInclusions);
  Release(_OperIdentify2DHoles);
  Release(_OperCreateFillets);
  Release(_OperDeleteFillets);
  Release(_OperCreateFilletPropagation);
  Release(_OperCreateDomain);
  Release(_OperCreateRegion);
  Release(_OperCreateEdgeSplit);
  Release(_OperCreateEdgeExt);
  Release(_OperCreateEdgeCoor);
  Release(_OperCreateEdgeBetween);
  Release(_OperSetSpecFlag);
  Release(_OperActivateVertex);
  Release(_OperInactivateVertex);
  Release(_OperActivateEdge);
  Release(_OperInactivateEdge);
  Release(_OperCollapseEdge);
  Release(_OperDeleteEdge);
  Release(_OperDeleteFaces);
  Release(_OperCutEdge);
  Release(_OperActivateHole);
  Release(_OperInactivateHole);
  Release(_OperModifyDomainActivity);
  Release(_OperFillHole);
  Release(_OperMergeEdge);
  Release(_OperMergeVertex);
  Release(_OperCreateExternalVertex);
  Release(_OperExplicitEdgeExternal);
  Release(_OperExplicitVertexExternal);
  Release(_OperCreateVertexOnFace);
  Release(_OperCreateVertexExplicit);
  Release(_OperCreateExternalEdge);
  Release(_OperCreateHoleContours);
  Release(_OperUpdateGeomSupport);
  Release(_OperCreateExtEdgesFromVyrEdge);
  Release(_OperCreateExtEdgesFromGuide);
  Release(_OperCreateExtEdgesFromBoundaries);
  Release(_OperCreateGeometricFeature);
  Release(_OperComputeFeatures);
  Release(_OperOrderComponents);
  // Only forgotten, not released: this object does not own the algorithms.
  _Algorithms = nullptr;
}

// Looked up afresh at each call and not cached, so callers see the manager the algorithms hold
// now. Null when there are no algorithms, so callers test the result.
VyrQelTopManager* VyrQelTopModifier::GetTopManager() const
{
  return _Algorithms ? _Algorithms->GetTopManager() : nullptr;
}

// Gives an int and not a bool, 0 also when there is no manager.
int VyrQelTopModifier::UndoFlag() const
{
  VyrQelTopManager* manager = GetTopManager();
  return manager && manager->IsUndoActive() ? 1 : 0;
}

// Like UndoFlag, but also 1 during two given steps even when undo is off. OrderComponents passes
// it when it inactivates the old seam vertex.
int VyrQelTopModifier::InactivationUndoFlag() const
{
  VyrQelTopManager* manager = GetTopManager();
  if (!manager)
    return 0;
  const int step = manager->GetStep();
  return manager->IsUndoActive() || step == VyrQelStepPostMeshSimplificationRunning ||
                 step == VyrQelStepRemoveGuidesRunning
             ? 1
             : 0;
}

// Makes the operators in one chain of &&, which stops at the first that cannot be made: the fields
// before it hold new operators, those after it keep what they held. On failure an error is
// reported and E_OUTOFMEMORY returned, and the object can still be destroyed normally. Calling it
// again replaces the operators.
HRESULT VyrQelTopModifier::InitOperators()
{
  VyrIQelTopology* topology = _Algorithms ? _Algorithms->GetTopology() : nullptr;
  VyrQelTopManager* manager = GetTopManager();
  if (!topology || !manager)
    return VYR_FAIL("no topology or no topology manager");
  // The constructor asks for this as well, but skips it when there is no manager yet. Here the
  // manager is known to exist.
  manager->DoNotConcatenation();

  // In the order of creation that the record numbers of replays rely on.
  const bool made =
      Make(_OperStep, topology) && Make(_OperLoad, topology) && Make(_OperDeleteFaces, topology) &&
      Make(_OperInactivateInclusions, topology) && Make(_OperIdentify2DHoles, topology) &&
      Make(_OperCreateFillets, topology) && Make(_OperDeleteFillets, topology) &&
      Make(_OperCreateFilletPropagation, topology) && Make(_OperCreateDomain, topology) &&
      Make(_OperCreateRegion, topology) && Make(_OperCreateEdgeSplit, topology) &&
      Make(_OperCreateEdgeExt, topology) && Make(_OperCreateEdgeCoor, topology) &&
      Make(_OperCreateEdgeBetween, topology) && Make(_OperSetSpecFlag, topology) &&
      Make(_OperActivateVertex, topology) && Make(_OperInactivateVertex, topology) &&
      Make(_OperActivateEdge, topology) && Make(_OperInactivateEdge, topology) &&
      Make(_OperCollapseEdge, topology) && Make(_OperDeleteEdge, topology) && Make(_OperCutEdge, topology) &&
      Make(_OperActivateHole, topology) && Make(_OperInactivateHole, topology) &&
      Make(_OperModifyDomainActivity, topology) && Make(_OperFillHole, topology) &&
      Make(_OperMergeEdge, topology) && Make(_OperMergeVertex, topology) &&
      Make(_OperExplicitEdgeExternal, topology) && Make(_OperExplicitVertexExternal, topology) &&
      Make(_OperCreateVertexOnFace, topology) && Make(_OperCreateVertexExplicit, topology) &&
      Make(_OperCreateExternalVertex, topology) && Make(_OperCreateExternalEdge, topology) &&
      Make(_OperCreateHoleContours, topology) && Make(_OperUpdateGeomSupport, topology) &&
      Make(_OperCreateExtEdgesFromVyrEdge, topology) && Make(_OperCreateExtEdgesFromGuide, topology) &&
      Make(_OperCreateExtEdgesFromBoundaries, topology) && Make(_OperCreateGeometricFeature, topology) &&
      Make(_OperComputeFeatures, topology) && Make(_OperOrderComponents, topology);
  if (made)
    return S_OK;
  VyrQelError::ReportError("TopoERR_0001", "VyrQelMeshersError", topology, 2);
  return E_OUTOFMEMORY;
}

int VyrQelTopModifier::GetNumberOfVertices() const
{
  return _OperLoad ? _OperLoad->GetNumberOfVertices() : 0;
}

// Without a load operator this gives -1.0, which cannot be mistaken for a real length of zero.
// GetNumberOfVertices gives 0 in the same case.
double VyrQelTopModifier::GetTotalLength1D() const
{
  return _OperLoad ? _OperLoad->GetTotalLength1D() : -1.0;
}

// Runs the load, then the clean-up and feature removal on faces, and last the identification and
// inactivation of holes. A failure in the load or clean-up ends the method at once with that code,
// and the changes already made stay in place.
HRESULT VyrQelTopModifier::LoadTopology()
{
  VyrQelTopManager* manager = GetTopManager();
  // The operators are checked before the load starts, so a missing one is found while the topology
  // is still untouched.
  if (!_Algorithms || !_OperLoad || !_OperInactivateInclusions || !_OperCreateFillets ||
      !_OperUpdateGeomSupport || !_OperIdentify2DHoles || !_OperCreateHoleContours || !manager)
    return E_UNEXPECTED;
  VyrIQelTopology* topology = _Algorithms->GetTopology();
  if (!topology)
    return VYR_FAIL("the algorithms have no topology");
  VyrQelRulesSet* rules = topology->GetRulesSet();

  // The operators are kept between calls, so each is reset before it runs again.
  _OperLoad->Reset();
  HRESULT result = _OperLoad->Execute();
  if (FAILED(result))
  {
    Print()->TraPrint("VyrQelTopModifier::LoadTopology Run OperatorLoad KO\n");
    return result;
  }

  VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  const bool mapOneToOne = specifications && specifications->GetMapTopGeom1To1();
  // With a one-to-one map of topology to geometry, the steps that remove or merge faces are
  // skipped. Without specifications the map counts as not requested and the steps run.
  if (manager->GetNumberOfFace() > 0 && !mapOneToOne)
  {
    _OperInactivateInclusions->ResetOperator();
    const HRESULT checked = _OperInactivateInclusions->Check();
    // Check has three outcomes: S_OK runs the operator, another success code such as S_FALSE skips
    // it without error, and a failure ends the load.
    if (checked == S_OK)
      result = _OperInactivateInclusions->Execute();
    if (FAILED(checked) || (checked == S_OK && FAILED(result)))
    {
      Print()->TraPrint("VyrQelTopModifier::LoadTopology Run Inactivate inclusions operator KO\n");
      return FAILED(checked) ? checked : result;
    }

    // May return S_FALSE when the support is not two-dimensional. That is a success code, so the
    // load goes on.
    result = DeleteSmallFaces();
    if (FAILED(result))
    {
      Print()->TraPrint("VyrQelTopModifier::LoadTopology DeleteSmallFaces KO\n");
      return result;
    }

    _OperCreateFillets->Reset();
    result = _OperCreateFillets->Execute();
    if (FAILED(result))
    {
      Print()->TraPrint("VyrQelTopModifier::LoadTopology Run Fillets operator KO\n");
      return result;
    }

    // Stays empty when there is no rules set, and then the bead bits are left out of the
    // recognition mask.
    VyrQelList<VyrIQelRule> beadRules;
    if (rules)
    {
      VyrQelRuleFilter filter;
      filter.Type = "VyrQelTopSuppressBeadRule";
      rules->GetRules(beadRules, filter);
    }
    std::uint32_t mask = 0;
    result = VyrQelTopFeatureServices::GetFeatureTypeToRecognize(_Algorithms, 0, mask);
    if (FAILED(result))
      return result;
    // Example: a mask of 0x3 passes this gate, but without a bead rule loadMask is 0x3 & 0xFE0 = 0
    // and nothing is computed. With a bead rule it becomes 0x3. A mask of 0x23 gives 0x20 without
    // the rule and 0x23 with it.
    if (mask & kFeaturesAtLoad)
    {
      std::uint32_t loadMask = mask & kLoadFeatures;
      if (beadRules.Size() > 0)
        loadMask |= mask & kBeadFeatures;
      if (loadMask != 0)
      {
        result = ComputeFeatures(loadMask);
        if (FAILED(result))
          return result;
      }
    }

    struct Removal
    {
      HRESULT (*remove)(VyrQelTopManagerAlgorithms*);
      const char* failure;
    };
    // Run in this order, after the recognition above; the first failure stops the rest. Each
    // function is called even when no feature was computed.
    const Removal removals[] = {
        {&VyrQelTopFeatureServices::ProcessBeadsRemoval, "VyrQelTopModifier::ProcessBeadsRemoval KO\n"},
        {&VyrQelTopFeatureServices::Process3DHolesRemoval, "VyrQelTopModifier::Process3DHolesRemoval KO\n"},
        {&VyrQelTopFeatureServices::ProcessLogosRemoval, "VyrQelTopModifier::ProcessLogosRemoval KO\n"},
        {&VyrQelTopFeatureServices::ProcessFlangeHolesRemoval,
         "VyrQelTopModifier::ProcessFlangeHolesRemoval KO\n"},
    };
    for (const Removal& removal : removals)
    {
      result = removal.remove(_Algorithms);
      if (FAILED(result))
      {
        Print()->TraPrint("%s", removal.failure);
        return result;
      }
    }

    _OperCreateHoleContours->ResetOperator();
    result = _OperCreateHoleContours->Execute();
    if (FAILED(result))
    {
      Print()->TraPrint("VyrQelTopModifier::LoadTopology Failed to create Hole Contours\n");
      return result;
    }
  }

  // From here on the steps also run for a topology without faces or with a one-to-one map. A
  // failure of this operator or the next is traced but does not fail the load.
  _OperUpdateGeomSupport->Reset();
  if (FAILED(_OperUpdateGeomSupport->Execute()))
    Print()->TraPrint("VyrQelTopModifier::LoadTopology Failed to update geometry support\n");
  _OperIdentify2DHoles->Reset();
  if (FAILED(_OperIdentify2DHoles->Execute()))
    Print()->TraPrint("VyrQelTopModifier::LoadTopology Failed to identify 2D holes\n");

  // The holes that the hole contours marked for suppression.
  result = S_OK;
  // The next face is read after InactivateHole returns, so the current face must stay linked in
  // the list during that call.
  for (VyrQelTopologicalObject* object = manager->GetFirstFace(); object; object = object->GetNext())
  {
    auto* face = static_cast<VyrQelTopFace*>(object);
    // Only the first contour of a marked face is inactivated; a face without a contour is passed
    // over.
    if (!face->HasStatus(VyrQelTopFaceStatus::CreatedInHole) || !face->GetFirstContour())
      continue;
    result = InactivateHole(face->GetFirstContour());
    if (FAILED(result))
    {
      Print()->TraPrint("VyrQelTopModifier::LoadTopology Failed to inactivate holes\n");
      return result;
    }
  }
  // S_OK when no face was marked, otherwise the code of the last inactivation.
  return result;
}

// Makes one domain for each face that is not collapsed. It stops at the first failure and leaves
// the domains made so far. A topology without faces is a success with nothing to do.
HRESULT VyrQelTopModifier::CreateDomainsFromFaces()
{
  VyrQelTopManager* manager = GetTopManager();
  if (!_OperCreateDomain || !manager)
    return E_UNEXPECTED;
  if (manager->GetNumberOfFace() == 0)
    return S_OK;
  Print()->TraPrint("\nCreate domains from faces:\n-------------------------\n");
  HRESULT result = S_OK;
  for (VyrQelTopologicalObject* object = manager->GetFirstFace(); object; object = object->GetNext())
  {
    auto* face = static_cast<VyrQelTopFace*>(object);
    if (face->HasStatus(VyrQelTopFaceStatus::Collapsed))
    {
      Print()->TraPrint("Ignore collapsed face: %u\n", face->GetTag());
      continue;
    }
    _OperCreateDomain->SetOperands(face);
    result = _OperCreateDomain->Execute();
    if (FAILED(result))
      return result;
    // Must be read before the next pass, because the same operator is used again for the next
    // face.
    VyrQelTopDomain* domain = _OperCreateDomain->GetDomain();
    if (!domain)
      return VYR_FAIL("the domain operator made no domain");
    // A negative verdict is returned as it is. Widening the short keeps the sign, so -1 becomes
    // 0xFFFFFFFF, which FAILED recognises. Zero and positive verdicts let the loop go on.
    const short verdict = domain->CheckContours();
    if (verdict < 0)
      return verdict;
  }
  Print()->TraPrint("Total number of domains          : %d ( %d active)\n", manager->GetNumberOfDomain(),
                    manager->GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain));
  Print()->TraPrint("Total number of domain  contours : %d\n", manager->GetNumberOfContours());
  return result;
}

// The counterpart of CreateDomainsFromFaces for volumes, with the same stop at the first failure,
// but without a test for collapsed objects.
HRESULT VyrQelTopModifier::CreateRegionsFromVolumes()
{
  VyrQelTopManager* manager = GetTopManager();
  if (!_OperCreateRegion || !manager)
    return E_UNEXPECTED;
  if (manager->GetNumberOfVolume() == 0)
    return S_OK;
  HRESULT result = S_OK;
  for (VyrQelTopologicalObject* object = manager->GetFirstVolume(); object; object = object->GetNext())
  {
    _OperCreateRegion->SetOperands(static_cast<VyrQelTopVolume*>(object));
    result = _OperCreateRegion->Execute();
    if (FAILED(result))
      return result;
    VyrQelTopRegion* region = _OperCreateRegion->GetRegion();
    if (!region)
      return VYR_FAIL("the region operator made no region");
    const short verdict = region->Check();
    if (verdict < 0)
      return verdict;
  }
  // The escape is the single byte for e-acute in Latin-1. A hex escape runs on as long as hex
  // digits follow; it ends here because g is not one, so take care when editing the word.
  Print()->TraPrint("Nombre de r\xe9gions de la structure : %d ( %d actifs)\n", manager->GetNumberOfRegion(),
                    manager->GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Region));
  return result;
}

// Picks faces that are small and extremely thin, then deletes them in one go. Faces are compared
// with sizes from the mesh specifications, so a topology without them is an error, while one
// without faces is not.
HRESULT VyrQelTopModifier::DeleteSmallFaces()
{
  VyrQelTopManager* manager = GetTopManager();
  if (!_OperDeleteFaces || !manager)
    return E_UNEXPECTED;
  if (manager->GetNumberOfFace() == 0)
    return S_OK;
  // S_FALSE says that the step does not apply, and FAILED does not see it as an error.
  if (manager->GetSupportDimension() != 2)
    return S_FALSE;
  VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  if (!specifications)
    return VYR_FAIL("the topology has no mesh specifications");
  const double size = specifications->GetMaxSize();
  // A negative simplification size means that none is given, and half the maximum size takes its
  // place: 5 for a maximum of 10.
  double minimum = specifications->GetSimplificationSize();
  if (minimum < 0.0)
    minimum = size * 0.5;
  // With any real offset, in either direction, no face is deleted.
  if (std::fabs(specifications->GetOffset()) > kEpsilon)
    return S_OK;

  VyrQelListOfTopologicalObject chosen(1);
  for (VyrQelTopologicalObject* object = manager->GetFirstFace(); object; object = object->GetNext())
  {
    auto* face = static_cast<VyrQelTopFace*>(object);
    VyrQelTopFaceContour* contour = face->GetFirstContour();
    // A face with a second contour, such as one with a hole, is never a candidate, nor is one
    // without a geometric face.
    if (!contour || contour->GetNext() || !face->GetVyrFace())
      continue;
    // The stored area comes first; the geometry is asked only when that value is zero or negative.
    // A zero from both is still accepted, a negative one is not.
    double area = face->GetArea();
    if (area <= 0.0)
      area = face->GetAreaFromGeom();
    // The face is kept when its area exceeds size³ / 1000. With a maximum size of 10 the limit is
    // an area of 1.
    if (area < 0.0 || area / (size * size) > size * 0.001)
      continue;
    double perimeter = 0.0;
    int free = 0;
    int doubled = 0;
    const int count = contour->GetNumberOfComponents();
    for (int i = 0; i < count; ++i)
    {
      // A component without an edge adds nothing to the perimeter or to the two counts.
      VyrQelTopEdge* edge = contour->GetEdgeAt(i);
      if (!edge)
        continue;
      perimeter += edge->GetLengthOnTess();
      if (edge->HasStatus(VyrQelTopEdgeStatus::Free))
        ++free;
      if (edge->HasStatus(VyrQelTopEdgeStatus::Double))
        ++doubled;
    }
    // A face needs at least one Free edge to be deleted, however small it is.
    if (free == 0)
      continue;
    // A perimeter of practically zero decides at once, which also keeps the division below from
    // having a zero divisor.
    bool remove = perimeter < kEpsilon;
    if (!remove)
    {
      // The ratio is 1 for a circle and falls toward 0 as a face gets thinner. Example with a
      // maximum size of 10 and a minimum of 5: a strip of 20 by 0.005 has area 0.1 and perimeter
      // 40.01, so about 0.00079. That is not below 1.5e-5, but it is below 0.001, and 0.1 / 25 =
      // 0.004 is below 0.005, so it goes unless it has a Double edge.
      const double compactness = 4.0 * std::numbers::pi * area / (perimeter * perimeter);
      remove = compactness < 1.5e-5 ||
               (compactness < 0.001 && area / (minimum * minimum) < minimum * 0.001 && doubled == 0);
    }
    if (!remove)
      continue;
    // The sizes are compared so that the trace names a face only if Append really made the list
    // longer.
    const int before = chosen.Size();
    chosen.Append(face);
    if (chosen.Size() > before)
      Print()->TraPrint("VyrQelTopModifier::DeleteSmallFaces : face = %u\n", face->GetTag());
  }
  Print()->TraPrint("Number of small faces to delete: %d\n", chosen.Size());
  if (chosen.Size() == 0)
    return S_OK;
  // Deleting waits until the walk is over, so the face list does not change while it is being
  // followed.
  _OperDeleteFaces->SetFaces(chosen);
  return _OperDeleteFaces->Execute();
}

// Sews the hole faces marked for it and counts the results. One failure does not stop the others.
// It ends in S_FALSE, which FAILED does not catch, so a caller who cares must compare with S_OK.
// With five found and one failed the trace says 4/5.
HRESULT VyrQelTopModifier::SewInternalCrack()
{
  VyrQelTopManager* manager = GetTopManager();
  if (!_Algorithms || !manager)
    return E_UNEXPECTED;
  Print()->TraPrint("\nBegin sewing internal crack\n---------------------------\n");
  const double start = VyrQelTimer(0);
  int found = 0;
  int sewn = 0;
  int failed = 0;
  for (VyrQelTopologicalObject* object = manager->GetFirstFace(); object; object = object->GetNext())
  {
    auto* face = static_cast<VyrQelTopFace*>(object);
    // Both statuses are needed, and the contour too, because its tag is used in the failure trace.
    if (!face->HasStatus(VyrQelTopFaceStatus::CreatedFromHole) ||
        !face->HasStatus(VyrQelTopFaceStatus::ToSewOnTessSupport) || !face->GetFirstContour())
      continue;
    ++found;
    if (FAILED(VyrQelTopInternalCracks::SewInternalCrack(this, face)))
    {
      ++failed;
      Print()->TraPrint("SewInternalCrack : failed to inactivate sewable hole : %u\n",
                        face->GetFirstContour()->GetTag());
      continue;
    }
    // CreateDomainsFromFaces passes over faces with this status, so a sewn face gets no domain
    // there. The flag goes through the operator and is not set on the face directly.
    StreamTopologicalFlag(face, Mask(VyrQelTopFaceStatus::Collapsed), 0);
    ++sewn;
  }
  Print()->TraPrint("\n");
  Print()->TraPrint("Number of Internal crack sewed : %d/%d\n", sewn, found);
  if (VyrQelStatsTraces* statistics = VyrQelTraceServices::_Stats; statistics && statistics->IsActive())
  {
    statistics->AddColumnAttrValue("Crack", 2, "InternalCrackToSew", found, "SUM", "", 1, true);
    statistics->AddColumnAttrValue("Crack", 3, "SewedCrack", sewn, "SUM", "", 1, true);
  }
  if (failed > 0)
    Print()->TraPrint("SewInternalCrack : sew failed for %d holes\n", failed);
  Print()->TraPrint("\nEnd to sew internal crack CPU: %f (ms)\n\n", VyrQelTimer(0) - start);
  return failed > 0 ? S_FALSE : S_OK;
}

// First moves the seam vertex of closed wires to a place that depends on geometry, then lets the
// operator order the components. The seams must be settled before that final run.
HRESULT VyrQelTopModifier::OrderComponents()
{
  VyrQelTopManager* manager = GetTopManager();
  if (!_OperOrderComponents || !_Algorithms || !manager)
    return E_UNEXPECTED;
  for (VyrQelTopologicalObject* object = manager->GetFirstEdge(); object; object = object->GetNext())
  {
    auto* edge = static_cast<VyrQelTopEdge*>(object);
    if (!edge->HasStatus(VyrQelTopStatus::Active | VyrQelTopStatus::External))
      continue;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    // Only closed wires get past this: both current vertices are the same one. A seam vertex under
    // constraint stays where it is.
    if (!start || start != end || start->HasStatus(VyrQelTopStatus::Constraint))
      continue;
    const int count = edge->GetNumberOfComponents();
    // With a single component there is no other joint to move the seam to.
    if (count == 1)
      continue;
    // The seam of a closed wire goes to the component end closest to the origin.
    VyrQelTopVertex* chosen = nullptr;
    double best = 0.0;
    for (int i = 0; i < count; ++i)
    {
      VyrQelTopEdge* component = nullptr;
      VyrQelTopVertex* first = nullptr;
      VyrQelTopVertex* second = nullptr;
      int orientation = 0;
      if (FAILED(edge->GetComponentAt(i, component, first, second, orientation)))
        continue;
      // The orientation selects one end of the component, so each component offers at most one
      // candidate.
      VyrQelTopVertex* candidate = orientation == 1 ? first : second;
      if (!candidate)
        continue;
      double xyz[3] = {0.0, 0.0, 0.0};
      candidate->GetCurrentCoor(xyz);
      // The squared distance ranks the vertices just as well, so no square root is taken.
      const double distance = xyz[0] * xyz[0] + xyz[1] * xyz[1] + xyz[2] * xyz[2];
      // The test for no choice yet lets the first candidate in, as best starts at 0. On equal
      // distances the earlier one stays: 9, 4, 4 picks the second.
      if (!chosen || distance < best)
      {
        chosen = candidate;
        best = distance;
      }
    }
    // Nothing to do if the seam is already there. A vertex that is already active, external or
    // carries a constraint status is not taken as the new seam, and the next best is not tried.
    if (!chosen || chosen == start || chosen->HasStatus(Mask(VyrQelTopStatus::Active)) ||
        chosen->HasStatus(Mask(VyrQelTopStatus::External)) ||
        chosen->HasStatus(Mask(VyrQelTopStatus::Constraint)) ||
        chosen->HasStatus(Mask(VyrQelTopStatus::Unconstraint)))
      continue;
    VyrQelTopEdge* firstEdge = nullptr;
    VyrQelTopEdge* secondEdge = nullptr;
    // The new seam is activated before the old one is given up, since the old one is the only
    // current vertex of the closed wire.
    ActivateVertex(chosen, firstEdge, secondEdge);
    if (start->GetTopManager() && _OperInactivateVertex && manager->GetMeshSpecs() && start->IsActive())
    {
      _OperInactivateVertex->SetOperands(start, InactivationUndoFlag());
      // The old vertex is inactivated only if the operator agrees; otherwise it stays active
      // without an error.
      if (_OperInactivateVertex->Check() == S_OK)
        _OperInactivateVertex->Execute();
    }
  }
  _OperOrderComponents->Reset();
  return _OperOrderComponents->Execute();
}

// The mask holds the feature bits to recognise, as put together in LoadTopology.
HRESULT VyrQelTopModifier::ComputeFeatures(std::uint32_t mask)
{
  if (!_OperComputeFeatures)
    return E_FAIL;
  _OperComputeFeatures->SetOperands(2, mask);
  return _OperComputeFeatures->Execute();
}

// Without faces, without fillets or without a request for simplification there is nothing to
// propagate, and that counts as success.
HRESULT VyrQelTopModifier::CreateFilletPropagation()
{
  VyrQelTopManager* manager = GetTopManager();
  if (!_Algorithms || !manager || !_OperCreateFilletPropagation)
    return E_UNEXPECTED;
  VyrQelTopFilletManager* fillets = _Algorithms->GetFilletManager();
  if (manager->GetNumberOfFace() == 0 || !fillets || fillets->GetNbFillets() < 1 ||
      !manager->IsSimplificationRequested())
    return S_OK;
  _OperCreateFilletPropagation->Reset();
  const HRESULT result = _OperCreateFilletPropagation->Execute();
  if (FAILED(result))
    Print()->TraPrint("VyrQelTopModifier::CreateFilletPropagation operator KO\n");
  return result;
}

// An absent or empty list is a success with no effect. The list is handed on by pointer, so it
// must stay alive until Execute has returned.
HRESULT VyrQelTopModifier::DeleteFilletsFromFaces(const VyrQelListOfTopologicalObject* faces)
{
  VyrQelTopManager* manager = GetTopManager();
  if (!_OperDeleteFillets || !_Algorithms || !manager)
    return E_UNEXPECTED;
  if (manager->GetNumberOfFace() == 0 || !faces || faces->Size() == 0)
    return S_OK;
  _OperDeleteFillets->SetFaces(faces);
  return _OperDeleteFillets->Execute();
}

HRESULT VyrQelTopModifier::CreateFaceWithHole(const VyrQelListOfTopologicalObject& objects, VyrQelTopFace*&)
{
  if (!_OperFillHole)
    return E_FAIL;
  _OperFillHole->SetFaces(objects);
  return _OperFillHole->Execute();
}

// Returns null for a missing operator, refused operands and a failed run alike, so the caller
// cannot tell these apart.
VyrQelGeometricFeature* VyrQelTopModifier::CreateGeometricFeature(
    VyrQelGeometricFeatureShape shape, int count, const double* parameters,
    const VyrRawColl<int>* topologyTags, const VyrRawColl<int>* geometryTags, const double* supportValues,
    const VyrRawColl<double>* points, const VyrRawColl<int>* pointTags,
    const VyrRawColl<int>* curvePointCounts, const VyrRawColl<double>* curves,
    const VyrRawColl<int>* curveTags, const int* tag)
{
  if (!_OperCreateGeometricFeature)
    return nullptr;
  // An absent tag is passed as -1, so a caller who gives -1 explicitly gets the same result as one
  // who gives none.
  if (FAILED(_OperCreateGeometricFeature->SetOperands(shape, count, parameters, topologyTags, geometryTags,
                                                      supportValues, points, pointTags, curvePointCounts,
                                                      curves, curveTags, tag ? *tag : -1, 1)))
    return nullptr;
  if (FAILED(_OperCreateGeometricFeature->Execute()))
    return nullptr;
  return _OperCreateGeometricFeature->GetFeature();
}

// Reduces the outcome to two codes: any failure becomes E_FAIL, and any success, S_FALSE included,
// becomes S_OK.
HRESULT VyrQelTopModifier::StreamStep(VyrQelSurfaceMeshStep step)
{
  if (!_OperStep)
    return E_UNEXPECTED;
  _OperStep->SetOperands(step);
  return FAILED(_OperStep->Execute()) ? E_FAIL : S_OK;
}

// Sends both status changes in a single run of the operator, so the two opposite statuses are
// handled together. The state 1 selects Constraint; any other value, not just 0, selects
// Unconstraint.
HRESULT VyrQelTopModifier::StreamConstraintState(VyrQelTopologicalObject* object, std::uint8_t state)
{
  if (!object)
  {
    VyrSysLogAbend("Invalid TopObject");
    return E_INVALIDARG;
  }
  if (!_OperSetSpecFlag)
    return E_UNEXPECTED;
  // The operator is shared with StreamTopologicalFlag, so its operands are set anew before objects
  // are added.
  _OperSetSpecFlag->SetOperands(0);
  const int constraint = Mask(VyrQelTopStatus::Constraint);
  const int unconstraint = Mask(VyrQelTopStatus::Unconstraint);
  if (state == 1)
  {
    // The opposite status goes in first with a negated mask, then the wanted one with a positive
    // mask.
    _OperSetSpecFlag->AddObject(object, -unconstraint);
    _OperSetSpecFlag->AddObject(object, constraint);
  }
  else
  {
    _OperSetSpecFlag->AddObject(object, -constraint);
    _OperSetSpecFlag->AddObject(object, unconstraint);
  }
  return _OperSetSpecFlag->Execute();
}

// Passes one flag for one object through the same operator. The flag is a mask, as in the call
// from SewInternalCrack, and the force value is handed on unchanged.
HRESULT VyrQelTopModifier::StreamTopologicalFlag(VyrQelTopologicalObject* object, int flag,
                                                 std::uint8_t force)
{
  if (!object)
  {
    VyrSysLogAbend("Invalid TopObject");
    return E_INVALIDARG;
  }
  if (!_OperSetSpecFlag)
    return E_UNEXPECTED;
  _OperSetSpecFlag->SetOperands(force);
  _OperSetSpecFlag->AddObject(object, flag);
  return _OperSetSpecFlag->Execute();
}
