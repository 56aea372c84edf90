// The steps shared by the two hole recognition rules.

#include "VyrQelTopHoleRuleSteps.h"

#include "VyrIQelRule.h"
#include "VyrIQelTopology.h"
#include "VyrQelExtITopology.h"
#include "VyrQelTopContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManagerAlgorithmsServices.h"
#include "VyrQelTopRulesServices.h"

namespace
{
// The contour's edges as they are now, after merges and splits.
constexpr int kCurrentEdges = 3;
}  // namespace

// Gives back the topology reference unless TreatHoleEdges has already done so and set held to
// null.
VyrQelTopHoleRuleSteps::Input::~Input()
{
  if (held)
    held->Release();
}

// After S_OK the input owns one topology reference, and manager, algorithms, modifier and rules
// are all non-null. When one of them is lacking, the reference stays in the input until its
// destructor runs.
HRESULT VyrQelTopHoleRuleSteps::Take(VyrBaseUnknown* argument, Input& input)
{
  VYR_TRY(VyrQelTopRuleFrame::QueryTopology(argument, input.held));
  input.topology = VyrQelTopRuleFrame::Components(input.held);
  const VyrQelTopRuleComponents& topology = input.topology;
  if (!topology.manager || !topology.algorithms || !topology.modifier || !topology.rules)
    return E_FAIL;
  return S_OK;
}

// Works once per Take, because it releases the topology and clears held; a second call returns
// E_FAIL. The callback runs only if the flange holes were obtained and the implementation was
// found, and the flange result is returned in every case after that.
HRESULT VyrQelTopHoleRuleSteps::TreatHoleEdges(Input& input, const std::function<void(VyrQelTopEdge*)>& treat)
{
  if (!input.held)
    return E_FAIL;
  // The extension is looked for behind GetImpl first and then on the held object itself.
  auto* implementation = dynamic_cast<VyrQelExtITopology*>(input.held->GetImpl());
  if (!implementation)
    implementation = dynamic_cast<VyrQelExtITopology*>(input.held);
  const HRESULT flanges = VyrQelTopRulesServices::GetArrayOfFlangeHole(
      input.topology.algorithms, input.topology.rules, input.flangeRules, input.flangeEdges);
  if (implementation && FAILED(flanges))
  {
    // After a flange failure the hole edges are still fetched, but the list is dropped and none of
    // them is treated.
    VyrQelListOfTopologicalObject untreated;
    implementation->GetRulesHoleEdges(untreated);
  }
  else if (implementation)
    implementation->VisitRulesHoleEdges([&treat](VyrQelTopEdge* edge) {
      if (edge)
        treat(edge);
    });
  input.held->Release();
  input.held = nullptr;
  return flanges;
}

VyrQelTopContour* VyrQelTopHoleRuleSteps::WasherContour(VyrQelTopEdge* edge, VyrRawCollint& tags)
{
  // Cleared before anything can fail, so a null return never leaves the tags of an earlier edge
  // behind.
  tags.RemoveAll();
  VyrQelListOfTopologicalObject work;
  work.Append(edge);
  VyrQelTopContour* contour = VyrQelTopManagerAlgorithmsServices::IsAValidContourForWasher(work);
  if (!contour)
    return nullptr;
  VyrQelListOfTopologicalObject current;
  contour->GetCurrentEdges(kCurrentEdges, current);
  // An edge listed twice must give only one tag.
  current.RemoveDuplicate();
  if (current.Size() == 0)
    return nullptr;
  tags = VyrQelTopRuleFrame::TagsOf(current);
  return contour;
}
