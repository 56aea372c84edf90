/*
 * Chooses which families of features are to be recognised on a topology and returns them as a bit
 * mask, and runs the removal of fillets. The choice combines the active rules, the mesh
 * specifications, optional switches and whether the body is open or closed. ReadRules gathers the
 * rule side once per call into a RuleFlags, with the open or closed test already applied, and
 * GetFeatureTypeToRecognize turns these flags into bits according to its mode.
 */
#include "VyrQelTopFeatureServices.h"

#include "VyrIQelTopology.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelExtITopology.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFeatureAlgorithms.h"
#include "VyrQelTopFilletRemoval.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopInternalCracks.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopManagerAlgorithmsServices.h"
#include "VyrQelTopWire.h"
#include "VyrSwitch.h"
#include "VyrTyped.h"

#include <memory>

namespace
{
// Both bits are required together; an edge with only one of them is not a boundary for IsOpenBody.
constexpr int kFreeExternal = static_cast<int>(VyrQelTopEdgeStatus::Free) | static_cast<int>(VyrQelTopStatus::External);

// The geometric feature shapes whose active rules ask for a family.
enum RuleShape : int
{
  // ReadRules casts these values to VyrQelGeometricFeatureShape, so they must stay equal to the
  // values of that enumeration.
  kHalfBeadShape = 2,
  kBeadShape = 3,
  kFlangeShape = 5,
  k3DHoleShape = 7,
  kFlangeHoleShape = 9,
  kDartShape = 12,
  kRibFilletShape = 15,
  kFilletToRemoveShape = 16,
};

constexpr std::uint32_t Bits(VyrQelTopFeatureRequest request) { return static_cast<std::uint32_t>(request); }

// Either bead rule asks for both bits, so beads and half beads are always requested as a pair.
constexpr std::uint32_t kBeads = Bits(VyrQelTopFeatureRequest::Bead) | Bits(VyrQelTopFeatureRequest::HalfBead);
constexpr std::uint32_t kSimplification =
    Bits(VyrQelTopFeatureRequest::InternalContour) | Bits(VyrQelTopFeatureRequest::FilletLoop);
constexpr std::uint32_t kRibFillets =
    Bits(VyrQelTopFeatureRequest::RibFilletTriTangent) | Bits(VyrQelTopFeatureRequest::RibFilletBiTangent);

// The families that the active rules of the mesh part ask for.
struct RuleFlags
{
  bool beads = false;
  bool flanges = false;
  bool flangeHoles = false;
  bool holes3D = false;
  bool darts = false;
  bool ribFillets = false;
  bool filletsToRemove = false;
  bool logos = false;
};

// The free boundaries of the body that are not internal cracks: a sheet has some, a closed
// solid none.
bool IsOpenBody(VyrQelTopManager* manager)
{
  VyrQelListOfTopologicalObject edges;
  for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge; edge = edge->GetNext())
    if ((edge->IsFlagged(kFreeExternal) & kFreeExternal) == kFreeExternal)
      edges.Append(edge);
  if (edges.Size() == 0)
    return false;
  VyrQelArrayOfPtr wires;
  // The edges are joined into wires first because a crack can only be recognised on a whole
  // contour, not on a single edge.
  VyrQelTopManagerAlgorithmsServices::GroupEdgesInWire(edges, wires, VyrQelTopManagerAlgorithmsServices::ThroughDegreeTwo,
                                                       0);
  int open = 0;
  for (VyrQelTopWire* item : VyrTyped<VyrQelTopWire>(wires))
  {
    // Takes over each grouped wire and deletes it at the end of the pass. The loop therefore has
    // to visit them all: leaving at the first open wire would leak the rest.
    std::unique_ptr<VyrQelTopWire> wire(item);
    if (wire && !VyrQelTopInternalCracks::IsInternalCrack(wire.get()))
      ++open;
  }
  return open > 0;
}

RuleFlags ReadRules(VyrIQelTopology* topology, VyrQelTopManager* manager, const VyrQelTopGlobalSpecifications* specs)
{
  RuleFlags flags;
  const bool open = IsOpenBody(manager);
  // If the implementation is not of this class, every rule counts as inactive; only the logo flag,
  // read from the specifications, can still be set.
  auto* extension = dynamic_cast<VyrQelExtITopology*>(topology->GetImpl());
  const auto active = [extension](int shape) {
    return extension && extension->IsRuleActive(static_cast<VyrQelGeometricFeatureShape>(shape));
  };
  flags.beads = active(kBeadShape) || active(kHalfBeadShape);
  // Flanges, flange holes and darts are kept for open bodies, 3D holes and rib fillets for closed
  // ones. An active flange rule on a closed solid thus has no effect, while beads and fillets to
  // remove ignore the distinction.
  flags.flanges = active(kFlangeShape) && open;
  flags.flangeHoles = active(kFlangeHoleShape) && open;
  flags.holes3D = active(k3DHoleShape) && !open;
  flags.darts = active(kDartShape) && open;
  flags.ribFillets = active(kRibFilletShape) && !open;
  flags.filletsToRemove = active(kFilletToRemoveShape);
  flags.logos = specs->IsLogoSuppression();
  return flags;
}
}  // namespace

// Mode 0 joins rules, switches and specifications; mode 1 takes the rules alone and never sets the
// simplification or logo bits. Any other mode succeeds with an empty mask, as does a body for
// which nothing is asked.
HRESULT VyrQelTopFeatureServices::GetFeatureTypeToRecognize(VyrQelTopManagerAlgorithms* algorithms, int mode,
                                                            std::uint32_t& mask)
{
  mask = 0;
  if (!algorithms)
    return E_INVALIDARG;
  VyrQelTopManager* manager = algorithms->GetTopManager();
  if (!manager)
    return VYR_FAIL("the algorithms have no topology");
  // A topology without faces is not an error: S_FALSE comes with a mask of 0.
  if (manager->GetNumberOfFace() == 0)
    return S_FALSE;
  VyrIQelTopology* component = manager->GetTopology();
  const VyrQelTopGlobalSpecifications* specs = manager->GetMeshSpecs();
  if (!component || !specs)
    return VYR_FAIL("the topology has no component or no mesh specifications");

  // The manager holds the topology interface itself: the rules are read through it.
  const RuleFlags rules = ReadRules(component, manager, specs);

  if (mode == 0)
  {
    // The switches are built on the first call in mode 0 and then kept. They can add a family that
    // the body test ruled out, for instance 3D holes on an open body.
    static const VyrSwitch computeBeads("VyrQelComputeBeads");
    static const VyrSwitch compute3DHoles("VyrQelCompute3DHoles");
    static const VyrSwitch computeFlanges("VyrQelComputeFlanges");
    static const VyrSwitch computeFlangeHoles("VyrQelComputeFlangeHoles");
    static const VyrSwitch computeRibFillets("VyrQelComputeRibFillets");
    static const VyrSwitch computeFilletsToRemove("VyrQelComputeFilletsToRemove");
    static const VyrSwitch noDarts("VyrQelNoDartComputation");
    if (rules.beads || computeBeads.IsOn())
      mask |= kBeads;
    // Contours and fillet loops are asked for only if the body has at least two faces.
    if (manager->IsSimplificationRequested() && manager->GetNumberOfFace() > 1)
      mask |= kSimplification;
    if (rules.holes3D || compute3DHoles.IsOn())
      mask |= Bits(VyrQelTopFeatureRequest::Hole3D);
    if (rules.logos)
      mask |= Bits(VyrQelTopFeatureRequest::Logo);
    if (rules.flanges || computeFlanges.IsOn())
      mask |= Bits(VyrQelTopFeatureRequest::Flange);
    if (rules.flangeHoles || computeFlangeHoles.IsOn())
      mask |= Bits(VyrQelTopFeatureRequest::FlangeHole);
    // Darts are recognised unless switched off.
    if (rules.darts || !noDarts.IsOn())
      mask |= Bits(VyrQelTopFeatureRequest::Dart);
    if (rules.ribFillets || computeRibFillets.IsOn())
      mask |= kRibFillets;
    if (rules.filletsToRemove || computeFilletsToRemove.IsOn())
      mask |= Bits(VyrQelTopFeatureRequest::FilletToRemove);
    return S_OK;
  }
  if (mode == 1)
  {
    // Darts need their rule here, unlike in mode 0.
    if (rules.beads)
      mask |= kBeads;
    if (rules.holes3D)
      mask |= Bits(VyrQelTopFeatureRequest::Hole3D);
    if (rules.flanges)
      mask |= Bits(VyrQelTopFeatureRequest::Flange);
    if (rules.flangeHoles)
      mask |= Bits(VyrQelTopFeatureRequest::FlangeHole);
    if (rules.darts)
      mask |= Bits(VyrQelTopFeatureRequest::Dart);
    if (rules.ribFillets)
      mask |= kRibFillets;
    if (rules.filletsToRemove)
      mask |= Bits(VyrQelTopFeatureRequest::FilletToRemove);
  }
  return S_OK;
}

HRESULT VyrQelTopFeatureServices::ProcessFilletsToRemove(VyrQelTopManagerAlgorithms* algorithms)
{
  if (!algorithms)
    return E_INVALIDARG;
  // The removal reports its own failures; the build goes on with what it did.
  VyrQelTopFilletRemoval removal(algorithms);
  // Prepare has to come before Run on the same object. The S_OK below says only that the removal
  // was attempted, not that a fillet was removed.
  removal.Prepare();
  removal.Run();
  return S_OK;
}
