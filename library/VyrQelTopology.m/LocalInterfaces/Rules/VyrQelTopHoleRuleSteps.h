// The steps that the hole and oblong-hole recognition rules share: what they take from the
// topology (its components, its hole edges, the flange-hole rules with the edges in their scope)
// and the washer contour of a hole edge with the tags of its current edges.
#pragma once

#include "VyrQelList.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopRuleFrame.h"

#include <functional>

class VyrIQelRule;
class VyrQelTopContour;
class VyrQelTopEdge;

class VyrQelTopHoleRuleSteps
{
public:
  struct Input
  {
    Input() = default;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;
    ~Input();

    VyrIQelTopology* held = nullptr;  // released once the hole edges are treated
    VyrQelTopRuleComponents topology;
    VyrQelList<VyrIQelRule> flangeRules;
    VyrQelListOfTopologicalObject flangeEdges;
  };

  // The topology interface and the components; E_FAIL when the interface, the manager, the
  // algorithms with their modifier or the rule set is missing.
  static HRESULT Take(VyrBaseUnknown* argument, Input& input);
  // The flange-hole rules and edges, then each hole edge, in the topology's order, handed to the
  // treatment as soon as the topology finds it (null entries skipped), so that a hole is treated
  // while its objects are at hand rather than after a walk over every hole; the interface is
  // released after. A failure to take the flange-hole rules is returned, and then the hole edges are
  // still looked for (which measures the hole contours) but none is treated.
  static HRESULT TreatHoleEdges(Input& input, const std::function<void(VyrQelTopEdge*)>& treat);

  // The contour that the edge bounds when it is valid for a washer, with the stream numbers of its
  // current edges (duplicates removed, in contour order); null when there is none or it has none.
  static VyrQelTopContour* WasherContour(VyrQelTopEdge* edge, VyrRawCollint& tags);
};
