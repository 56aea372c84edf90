// What the feature rules share: the frame of their `Execute` (checks, context, timer, trace switch,
// the switch to the global studio of the subset manager, the closing traces and the end record), and
// the steps by which a worker reads its parameters, gathers the features of its shape in its scope,
// registers its specs and orders rectangles the auto-map way; and the texts of their checks.
#pragma once

#include "VyrQelList.h"
#include "VyrQelRuleProcessPhase.h"
#include "VyrResult.h"
#include "VyrUnicodeString.h"

#include <functional>
#include <initializer_list>

class VyrBaseUnknown;
class VyrEQelStRule;
class VyrIQelStSpec;
class VyrIQelStudio;
class VyrQelError;
class VyrQelExtIRule;
class VyrQelFeatureSelection;
class VyrQelGeometricFeature;
class VyrQelRulesSet;
class VyrQelStListOfPartitions;
class VyrSysPreferenceRepository;

namespace VyrQelStFeatureRuleFrame
{
// What a rule writes once its worker has run, besides the two trace lines.
enum class EndRecord {
  None,           // the worker writes its own
  Statistics,     // three columns of the rule's statistics table
  MeshReference,  // one line on the mesh-reference channel
};

// How a rule's `Execute` differs from the common frame.
struct Options
{
  const char* countersText = nullptr;  // the trace line of the counters and the result (print channel)
  const char* cpuText = nullptr;       // the trace line of the result and the processor time
  bool cpuOnPrint = false;             // the CPU line goes to the print channel, not the performance one
  bool globalStudio = false;           // switch to the studio that the subset manager works on
  // The rib-fillet frame: a header once the rule set is found, the timer read after it, the switch
  // to the global studio before the trace switch is read, and a closing line whatever the switch.
  const char* header = nullptr;
  const char* closingText = nullptr;
  bool globalStudioFirst = false;
  EndRecord endRecord = EndRecord::None;
  const char* statisticsTable = nullptr;
  int firstColumn = 0;
  const char* specsCounter = nullptr;
};

// The worker: rule set, global studio flag, trace switch and the three counters it sets.
using Worker = std::function<HRESULT(VyrQelRulesSet* rules, int globalStudio, int traceSwitch,
                                     int& nbFeatures, int& nbInScope, int& nbSpecs)>;

// The frame of `Execute`: E_UNEXPECTED without context, S_FALSE at another phase than 1, E_FAIL
// when the context is refused or carries no studio or rule set, else the worker's result.
HRESULT Execute(VyrEQelStRule& rule, VyrBaseUnknown* context, VyrQelRuleProcessPhase phase,
                const Options& options, const Worker& worker);

// The rule-trace switch of the studio's debugger; off without a debugger.
bool TraceSwitch(VyrIQelStudio* studio);
// The default spec of the studio's specs manager makes triangles.
bool IsTriangleDefault(VyrIQelStudio* studio);

// The first value of a rule parameter when it has one; an absent parameter leaves `value` alone. A
// failing count query is returned.
HRESULT ReadParameter(const VyrQelExtIRule& rule, const char* name, int& value);
HRESULT ReadParameter(const VyrQelExtIRule& rule, const char* name, double& value);
HRESULT ReadParameter(const VyrQelExtIRule& rule, const char* name, unsigned char& value);
// Whether the parameter has at least one value.
bool HasValue(const VyrQelExtIRule& rule, const char* name);

// The features of the shape, walked until the first null one: each counts, and those in the
// selection's scope are appended to `kept` in order.
void GatherFeatures(const VyrQelRulesSet& rules, int shape, const VyrQelFeatureSelection* selection,
                    VyrQelList<VyrQelGeometricFeature>& kept, int& nbFeatures, int& nbInScope);
// The studio partitions of the feature's support tags (duplicates merged); E_FAIL without supports.
HRESULT SupportPartitions(VyrIQelStudio* studio, const VyrQelGeometricFeature& feature, int globalStudio,
                          VyrQelStListOfPartitions& partitions);
// The studio partitions of the feature's point tags; a single tag 0 stands for no corner and sets
// `switchSide`. E_FAIL when the points cannot be read.
HRESULT CornerPartitions(VyrIQelStudio* studio, const VyrQelGeometricFeature& feature, int globalStudio,
                         VyrQelStListOfPartitions& corners, bool& switchSide);

// Registration of a spec made by a rule, counted and traced; the failure of the registration is
// returned. `failureText` (may be null) goes to the print channel on a failure, the spec dumped.
HRESULT RegisterSpec(VyrEQelStRule& rule, VyrIQelStSpec* spec, const char* failureText, int traceSwitch,
                     const VyrQelGeometricFeature& feature, int& nbSpecs);

// The statistics columns of a rule: "nbStFeature", "nbStFeatInScope" and the specs counter, from
// the first column on, when the statistics are active.
void WriteStatistics(const char* table, int firstColumn, const char* specsCounter, int nbFeatures,
                     int nbInScope, int nbSpecs);

// The auto-map order of rectangle features: the four-cornered single faces walked from neighbour to
// neighbour after the others. A failure of the face sort leaves the list as it is (E_FAIL).
HRESULT OrderRectangles(VyrIQelStudio* studio, VyrQelList<VyrQelGeometricFeature>& features,
                        int globalStudio);

// The scope bounds that the preferences give, for the listed parameters of the selection's shape:
// the integer keys `mainLateType` + "Min" or "Max" + the parameter's name say whether that bound is
// used, the real keys with "Value" appended give it. A missing key keeps what the selection has.
// E_FAIL without selection.
HRESULT ReadScopePreferences(const VyrQelExtIRule& rule, const VyrSysPreferenceRepository& repository,
                             const char* mainLateType, std::initializer_list<int> indices);

// One range of the scope as a rule describes it: the parameter's name from the catalog, "=[", the
// bounds in the parameter's magnitude ("-" for a bound not used), and the closing text. The failure
// of the range query is returned.
HRESULT AppendRange(VyrUnicodeString& text, const VyrQelFeatureSelection& selection, int index,
                    const char* key, const char* defaultName, const VyrUnicodeString& closing,
                    VyrBaseUnknown* units);

// Texts: a message of catalog "VyrIQelRule", a value in the user's unit of the magnitude, and a
// registered error of catalog "VyrQelRulesError" of the type (2 error, 3 warning).
VyrUnicodeString Message(const char* key, const char* defaultText);
VyrUnicodeString ShowValue(double value, const char* magnitude, VyrBaseUnknown* units);
HRESULT MakeError(const char* key, int type, std::initializer_list<VyrUnicodeString> parameters,
                  VyrQelError*& error);
}  // namespace VyrQelStFeatureRuleFrame
