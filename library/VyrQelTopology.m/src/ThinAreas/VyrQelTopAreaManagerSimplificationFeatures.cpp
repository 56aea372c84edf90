// The simplification's treatment of recognised features: before a run, the internal-contour
// features that stand for nothing any more are removed and the boundaries of the others and the
// sides of the fillet propagations are activated; before each step, the step's lock actions
// constrain or release those boundaries, so that the step's operators leave them alone or not.
#include "VyrQelTopAreaManagerSimplification.h"

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopAreaOperator.h"
#include "VyrQelTopAreaSimplificationStep.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFeature.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopFilletPropagation.h"
#include "VyrQelTopFilletPropagationManager.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <numbers>
#include <vector>

namespace
{
// The flag bit that PrepareStep clears from every edge of the topology when the UnlockEverything
// action is set.
constexpr int kLockedEdge = 0x80;

// The lock actions a step's fifth parameter selects, as bits.
enum class StepLockAction : unsigned
{
  // Each value is a single bit, so a parameter can ask for several actions at once: 0x18 asks for
  // ResetPropagations and LockPropagations together. Bit 0x2 is given to no action, so setting it
  // changes nothing in PrepareStep.
  ConstrainFeatures = 0x1,
  UnconstrainFeatures = 0x4,
  LockPropagations = 0x8,
  ResetPropagations = 0x10,
  UnlockEverything = 0x20,
  UnconstrainPropagationVertices = 0x40,
};

// The scoped enum does not convert to an integer by itself, hence the cast before the masking.
// With parameter 0x14, the test answers true for UnconstrainFeatures (0x4) and ResetPropagations
// (0x10), and false for the others.
bool Has(unsigned parameter, StepLockAction action) { return (parameter & static_cast<unsigned>(action)) != 0; }

// The reports of the preparation and of the step locks go to the print channel whenever it is on;
// none of them waits for the topology print switch.
VyrTrace* Print() { return VyrQelTraceServices::_Print; }

// With the print channel off nothing is formatted, yet the arguments are still evaluated at the
// call, so they must not carry side effects that matter or costly work. The types passed have to
// match the format, because they are handed on as they are.
template <typename... Args>
void Trace(const char* format, Args... args)
{
  if (VyrTrace* print = Print())
    print->TraPrint(format, args...);
}

// The internal-contour features, copied so that the walk survives their deletion.
std::vector<VyrQelTopFeature*> InternalContours(const VyrQelTopFeatureManager* features)
{
  // The manager is dereferenced without a test, so callers check it for null first. The vector
  // holds borrowed pointers: once DeleteFeature has run on an element, that element must not be
  // used again.
  std::vector<VyrQelTopFeature*> result;
  for (VyrQelTopFeature* feature = features->GetFirstFeature(VyrQelTopFeatureTypeInternalContour); feature;
       feature = feature->GetNext())
    result.push_back(feature);
  return result;
}

// Takes a snapshot in the order of the manager's chain; the manager must not be null. An empty
// result is how the callers learn that there are no propagations to report on.
std::vector<VyrQelTopFilletPropagation*> FilletPropagations(const VyrQelTopFilletPropagationManager* propagations)
{
  std::vector<VyrQelTopFilletPropagation*> result;
  for (VyrQelTopFilletPropagation* propagation = propagations->GetFirstFilletPropagation(); propagation;
       propagation = propagation->GetNext())
    result.push_back(propagation);
  return result;
}

// Appends the current edges of each edge of edges, with the status mask.
void AppendCurrentEdges(const VyrQelListOfTopologicalObject& edges, int mask, VyrQelListOfTopologicalObject& into)
{
  // Results are added to the end of the list and nothing already there is dropped. Two source
  // edges may lead to the same current edge, which is why callers remove duplicates afterwards.
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
    if (edge)
      edge->GetCurrentEdges(mask, into, nullptr);
}
}  // namespace

// Suppression comes first, so that no boundary is activated for a feature that is about to be
// deleted. The list argument is unnamed because it is not used.
HRESULT VyrQelTopAreaManagerSimplification::PrepareFeatures(VyrQelListOfTopologicalObject*)
{
  VYR_TRY(SuppressInactiveFeatures());
  VYR_TRY(ActivateFeatureBoundaries());
  return S_OK;
}

// Judges each internal contour on two grounds: an area below that of a disc whose radius is the
// width limit, or no internal edges together with a boundary that has no active edge left. Either
// one deletes the feature; only the first also inactivates edges. Without a feature manager there
// is nothing to do and the answer is success.
HRESULT VyrQelTopAreaManagerSimplification::SuppressInactiveFeatures()
{
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  if (!algorithms || !algorithms->GetTopManager())
    return VYR_FAIL("no topology to take the features from");
  VyrQelTopModifier* modifier = algorithms->GetModifier();
  if (!modifier)
    return VYR_FAIL("no modifier to inactivate the small features");
  VyrQelTopFeatureManager* features = algorithms->GetFeatureManager();
  if (!features)
    return S_OK;

  const std::vector<VyrQelTopFeature*> contours = InternalContours(features);
  Trace("\n****** Begin to suppress inactive feature\n");
  if (contours.empty())
  {
    Trace("No feature detected or Commputed\n");
    return S_OK;
  }

  const double widthLimit = GetWidthLimit();
  int suppressed = 0;
  for (VyrQelTopFeature* feature : contours)
  {
    // The skin gathers the faces of this one feature, and both its area and its split into
    // internal and boundary edges are read from it. It is built anew for each contour so that
    // faces do not add up from one to the next.
    VyrQelTopSkin skin(algorithms, 1);
    VYR_TRY(feature->GetAllFaces(&skin));
    VyrQelListOfTopologicalObject internalEdges(1);
    VyrQelListOfTopologicalObject boundaryEdges(1);
    VYR_TRY(skin.GetAllEdges(internalEdges, boundaryEdges, 0));

    bool remove = false;
    // With a width limit of 2 the threshold is 4 times pi, about 12.57: a feature of area 10 is
    // removed here, while one of area 15 goes on to the boundary test below. An area exactly equal
    // to the threshold is not small.
    if (widthLimit * widthLimit * std::numbers::pi > skin.GetArea())
    {
      // It fits in a disc of the width limit: its edges go with it.
      VyrQelListOfTopologicalObject edges;
      AppendCurrentEdges(boundaryEdges, 3, edges);
      AppendCurrentEdges(internalEdges, 3, edges);
      // An edge reached from both lists, or from two source edges, would otherwise be inactivated
      // twice.
      edges.RemoveDuplicate();
      for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
      {
        VyrQelTopDomain* domain = nullptr;
        // A refusal is only traced: the remaining edges are still tried, and the feature is
        // deleted whatever the outcome.
        if (FAILED(modifier->InactivateEdge(edge, domain, 0, 1, nullptr)))
          Trace("SuppressInactiveFeature:  Failed to inactivate edge : %u\n", edge->GetTag());
      }
      remove = true;
    }
    else if (internalEdges.Size() == 0)
    {
      VyrQelListOfTopologicalObject edges;
      AppendCurrentEdges(boundaryEdges, 2, edges);
      edges.RemoveDuplicate();
      // Removal is assumed and a single active edge cancels it. If the boundary yields no current
      // edge at all, the loop has nothing to object and the feature goes.
      remove = true;
      for (VyrQelTopologicalObject* edge : edges)
        if (edge->IsActive())
          remove = false;
    }
    if (remove)
    {
      // Deleting inside the loop is possible because the loop runs over the copied vector and not
      // over the manager's own chain.
      features->DeleteFeature(feature);
      ++suppressed;
    }
  }
  Trace("Number of feature suppressed : %d\n", suppressed);
  Trace("****** End to unconstrain feature boundaries\n\n");
  return S_OK;
}

// A missing feature manager ends the method before the propagations are looked at, so their sides
// are activated only when both managers exist.
HRESULT VyrQelTopAreaManagerSimplification::ActivateFeatureBoundaries()
{
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  if (!algorithms)
    return VYR_FAIL("no algorithm layer to take the features from");
  VyrQelTopFeatureManager* features = algorithms->GetFeatureManager();
  if (!features)
    return S_OK;
  Trace("\n****** Begin to activate feature boundaries\n");
  for (VyrQelTopFeature* feature : InternalContours(features))
    feature->ActivateBoundaries(0.0);

  VyrQelTopFilletPropagationManager* propagations = algorithms->GetFilletPropagationManager();
  if (!propagations)
    return S_OK;
  const std::vector<VyrQelTopFilletPropagation*> all = FilletPropagations(propagations);
  for (VyrQelTopFilletPropagation* propagation : all)
    propagation->ActivateSides();
  if (all.empty())
    Trace("No Propagation detected or Commputed\n");
  Trace("****** End to activate feature boundaries\n\n");
  return S_OK;
}

// Mode 1 locks the boundaries of each internal contour; any other value unlocks them. Features
// that refuse are counted and traced but do not fail the call, so a caller cannot tell from the
// result that some boundaries kept their former state.
HRESULT VyrQelTopAreaManagerSimplification::ConstrainFeatureBoundaries(int mode)
{
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  if (!algorithms)
    return VYR_FAIL("no algorithm layer to take the features from");
  VyrQelTopFeatureManager* features = algorithms->GetFeatureManager();
  if (!features)
    return S_OK;
  Trace(mode == 1 ? "\n****** Begin to constrain feature boundaries\n"
                  : "\n****** Begin to unconstrain feature boundaries\n");
  int failed = 0;
  for (VyrQelTopFeature* feature : InternalContours(features))
    if (FAILED(feature->LockUnlock(mode == 1 ? 1 : 0)))
      ++failed;
  if (failed)
    Trace("Number of operation  failed : %d\n", failed);
  Trace("****** End to operate on feature boundaries\n\n");
  return S_OK;
}

// Unlike the feature version, the mode is passed unchanged to each propagation. Refusals are
// counted for the trace only, and the method still returns S_OK.
HRESULT VyrQelTopAreaManagerSimplification::LockFilletPropagationBoundaries(int mode)
{
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  if (!algorithms)
    return VYR_FAIL("no algorithm layer to take the fillet propagations from");
  VyrQelTopFilletPropagationManager* propagations = algorithms->GetFilletPropagationManager();
  if (!propagations)
    return S_OK;
  if (mode == 0)
    Trace("\n****** Begin to reset Lock flag in fillet propagation boundaries\n");
  Trace(mode == 1 ? "\n****** Begin to Lock fillet propagation boundaries\n"
                  : "\n****** Begin to unlock fillet propagation boundaries\n");
  const std::vector<VyrQelTopFilletPropagation*> all = FilletPropagations(propagations);
  int failed = 0;
  for (VyrQelTopFilletPropagation* propagation : all)
    if (FAILED(propagation->LockUnlockSides(mode)))
      ++failed;
  if (failed)
    Trace("Number of operation(s)  failed : %d\n", failed);
  if (all.empty())
    Trace("No FilletPropagation detected or Commputed\n");
  Trace("****** End to operate on filletpropagation boundaries\n\n");
  return S_OK;
}

// Works on the vertices of the propagations, apart from the locks on their sides. A missing
// propagation manager counts as nothing to do.
HRESULT VyrQelTopAreaManagerSimplification::UnconstrainFilletPropagationVertices()
{
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  if (!algorithms)
    return VYR_FAIL("no algorithm layer to take the fillet propagations from");
  VyrQelTopFilletPropagationManager* propagations = algorithms->GetFilletPropagationManager();
  if (!propagations)
    return S_OK;
  Trace("\n****** Begin to unconstrain filletprop vertices\n");
  const std::vector<VyrQelTopFilletPropagation*> all = FilletPropagations(propagations);
  int failed = 0;
  for (VyrQelTopFilletPropagation* propagation : all)
    if (FAILED(propagation->UnlockVertices()))
      ++failed;
  if (failed)
    Trace("Number of operation  failed : %d\n", failed);
  if (all.empty())
    Trace("No FilletPropagation detected or Commputed\n");
  Trace("****** End to operate on filletpropagation boundaries\n\n");
  return S_OK;
}

// Two stages: the lock actions first, then the candidate lists of the operators. The operators
// thus build their lists on edges whose locks are already those of this step.
HRESULT VyrQelTopAreaManagerSimplification::PrepareStep(VyrQelTopAreaSimplificationStep* step,
                                                        VyrQelMapPtrToPtr& candidates)
{
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  if (!algorithms || !step)
    return VYR_FAIL("a step to prepare needs its step and the algorithm layer");
  VyrQelTopManager* manager = algorithms->GetTopManager();
  if (!manager)
    return VYR_FAIL("a step to prepare needs the topology");

  // The actions run in this order whatever the order of the bits.
  const unsigned actions = step->GetParameter(5);
  if (Has(actions, StepLockAction::UnconstrainPropagationVertices))
    UnconstrainFilletPropagationVertices();
  if (Has(actions, StepLockAction::UnconstrainFeatures))
    VYR_TRY(ConstrainFeatureBoundaries(0));
  // Reset precedes lock, and release of the features precedes their constraint. A step that sets
  // both bits of a pair, such as 0x18, therefore ends in the locked state, starting from freshly
  // reset sides.
  if (Has(actions, StepLockAction::ResetPropagations))
    VYR_TRY(LockFilletPropagationBoundaries(0));
  if (Has(actions, StepLockAction::LockPropagations))
    VYR_TRY(LockFilletPropagationBoundaries(1));
  if (Has(actions, StepLockAction::ConstrainFeatures))
    VYR_TRY(ConstrainFeatureBoundaries(1));
  if (Has(actions, StepLockAction::UnlockEverything))
  {
    VYR_TRY(UnconstrainFilletPropagationVertices());
    // Since this comes last, it also clears the flag from edges on which an earlier action of the
    // same step has set it.
    for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge; edge = edge->GetNext())
      edge->SetNotFlag(kLockedEdge);
  }

  // Positions may hold no operator and are passed over. All the operators receive the same
  // candidate map.
  for (int i = 0; i < step->GetNumberOfOperators(); ++i)
    if (VyrQelTopAreaOperator* oper = step->GetOperatorAt(i))
      oper->InitListToSimplify(step, candidates);
  return S_OK;
}
