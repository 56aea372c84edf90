// What every topology rule shares: the components it takes from its topology argument, the
// phases it acts on, the reuse of the geometric features that a replayed topology read from its
// stream, the addition of a feature to the rule set, and the Print, MshRef and statistics traces.
//
// A rule's Execute follows the same frame: a null argument is refused, a phase it does not act on
// answers S_FALSE, the argument must offer VyrIQelTopology (else E_FAIL), and the components it
// needs must be there (else E_FAIL). A feature that fails a test is skipped; that is no failure.
#pragma once

#include "VyrQelExtIRule.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelRuleProcessPhase.h"
#include "VyrRawCollint.h"
#include "VyrResult.h"

#include <initializer_list>

class VyrBaseUnknown;
class VyrIQelTopology;
class VyrQelGeometricFeature;
class VyrQelListOfTopologicalObject;
class VyrQelRulesSet;
class VyrQelTopManager;
class VyrQelTopManagerAlgorithms;
class VyrQelTopModifier;

// The components of a topology that the rules use; any may be null.
struct VyrQelTopRuleComponents
{
  VyrQelTopManager* manager = nullptr;
  VyrQelTopManagerAlgorithms* algorithms = nullptr;
  VyrQelTopModifier* modifier = nullptr;  // of the algorithms
  VyrQelRulesSet* rules = nullptr;
};

class VyrQelTopRuleFrame
{
public:
  static bool ActsOn(VyrQelRuleProcessPhase phase, std::initializer_list<int> phases);

  // The topology interface of the argument, with a reference for the caller; E_FAIL when the
  // argument does not offer it.
  static HRESULT QueryTopology(VyrBaseUnknown* argument, VyrIQelTopology*& topology);
  static VyrQelTopRuleComponents Components(VyrIQelTopology* topology);

  // What a rule does with the feature of a recognised object on these tags.
  enum class Lookup : int {
    Skip = 0,      // the rule set already has a feature there, or a streamed one of another shape
    Streamed = 1,  // the streamed feature of the rule's shape stands for it
    New = 2,       // nothing yet: the rule records a new one
  };
  static Lookup FindFeature(const VyrQelTopRuleComponents& topology, VyrQelGeometricFeatureShape shape,
                            const VyrRawCollint& tags, const VyrRawCollint& secondTags,
                            VyrQelGeometricFeature*& streamed);

  // Detaches the feature from any rule set and adds it to this one.
  static HRESULT AddToRules(VyrQelRulesSet* rules, VyrQelGeometricFeature* feature);

  // The stream numbers of the objects, in list order.
  static VyrRawCollint TagsOf(const VyrQelListOfTopologicalObject& objects);

  // Phase 3 of the suppression rules: the streamed features of the shape that carry second tags
  // and are not yet in the rule set are added again as new features with their first `pairs` value
  // pairs. Counts what was added.
  static int RegisterStreamedFeatures(VyrQelTopManager* manager, VyrQelRulesSet* rules,
                                      VyrQelGeometricFeatureShape shape, int pairs, int* perShape = nullptr);

  // Traces.
  static void Print(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static void MshRef(const char* format, ...) __attribute__((format(printf, 1, 2)));
  // One value summed in a statistics table, when the statistics channel is active.
  static void AddStatistic(const char* table, int column, const char* name, int count);
};

// The base of the topology rules: their component is "Topology".
class VyrQelTopRuleBase : public VyrQelExtIRule
{
public:
  HRESULT GetComponent(VyrUnicodeString& name) const override;
};
