// Making, reading, writing and querying rule sets.
//
// The rule-set text is XML:
//
//   <RulesSet type="VyrQelSurfQuadRule">
//     <CriteriaSet name="Quality"> ... the content of a criteria-set file ... </CriteriaSet>
//     <Rule type="VyrQelSurfaceMesherRule" active="1" specMode="0">
//       <Parameter name="MeshSizeValue" use="1" switch="1">10</Parameter>
//       <Parameter name="ElementShape">2</Parameter>
//       <Parameter name="Heights"><Value>1.5</Value><Value>2</Value></Parameter>
//       <Selection shape="3"><Range index="0" min="1.1" max="6"/></Selection>
//     </Rule>
//   </RulesSet>
//
// A rule is made by its late type (an extension of `VyrQelExtIRule` must be registered for it),
// given its factory defaults (`Initialize`), then the values that the text gives; values are read
// by the parameter's type (booleans as 0/1 or true/false, angles in radians). A text that is not
// well formed, names a late type no rule implements, or gives a parameter a rule does not declare
// or a value that does not fit its type is refused with E_FAIL, and the problem, with its line, is
// written to the developer log.
#pragma once

#include "VyrResult.h"

#include <string>

class VyrIQelRule;
class VyrQelError;
class VyrQelRulesSet;
class VyrBaseUnknown;
class VyrUnicodeString;

class VyrQelRulesSetServicesPrivate
{
public:
  // A new rule of that late type, inactive, with its factory defaults (one reference for the caller).
  // E_INVALIDARG for a null type, E_FAIL when nothing implements it.
  static HRESULT CreateRule(const char* lateType, VyrIQelRule*& rule);

  // A new rule set from a text, a file, or a template file (the file `name` followed by ".xml" in
  // the "FEM" folder of the reference-file folders). The set is null on failure.
  static HRESULT ReadFromBuffer(const VyrUnicodeString& text, VyrQelRulesSet*& rules);
  static HRESULT ReadFromFile(const VyrUnicodeString& path, VyrQelRulesSet*& rules);
  static HRESULT BuildFromTemplate(const char* name, VyrQelRulesSet*& rules);
  // Why the last read on this thread failed ("line 4: the rule type ... is not known"); empty after
  // a success.
  static const std::string& GetLastReadError();

  // The text of a rule set, which `ReadFromBuffer` reads back to an equal set.
  static HRESULT WriteToBuffer(const VyrQelRulesSet* rules, VyrUnicodeString& text);

  // Whether two rule sets are equal: the sets when both are given, else the sets read from the two
  // texts (two texts that cannot be read are equal only when they are the same text).
  static unsigned char IsEqual(const VyrQelRulesSet* first, const VyrQelRulesSet* second,
                               const VyrUnicodeString& firstText, const VyrUnicodeString& secondText);

  // The mesh size, minimum and maximum mesh sizes: the first values of "MeshSizeValue" (or
  // "MeshSize"), "MinMeshSizeValue" and "MaxMeshSizeValue" of the rules that hold them, 0.0 for
  // those that none holds. E_INVALIDARG for a null set.
  static HRESULT GetMeshSizes(const VyrQelRulesSet* rules, double& size, double& minimum, double& maximum);
  // Gives every rule that holds a mesh size the new size; with `proportional` set the minimum and
  // maximum sizes follow in proportion. E_INVALIDARG for a null set or a size not above 0; E_FAIL
  // when no rule holds a mesh size.
  static HRESULT SetSize(VyrQelRulesSet* rules, double size, int proportional);
  // The largest distortion the set accepts: the first limit of "Distorsion" on "QD4" in the first
  // criteria set of the rule set that rates it. E_FAIL when none does.
  static HRESULT GetMeshDistortion(const VyrQelRulesSet* rules, double& distortion);

  // Warnings on a mesh-around-hole rule (catalog "VyrQelRulesError", severity 3, registered with
  // no object and given in `error`):
  // - perimeter, "RuleERR_0003": the smallest hole of the rule's diameter range has a perimeter
  //   shorter than its minimum number of elements ("NbMinElements") at the set's minimum mesh size;
  // - layers: the "NbRows" rows of the washer (heights "Heigth1" to "Heigth3") are together wider
  //   than the radius of the largest hole of the range ("RuleERR_0004"), or a row is thinner than
  //   the set's minimum mesh size ("RuleERR_0006").
  // S_OK with no error when there is nothing to warn about; E_INVALIDARG for a null rule or set.
  static HRESULT CheckHolePerimeterWarnings(VyrIQelRule* rule, VyrQelRulesSet* rules, VyrQelError*& error,
                                            VyrBaseUnknown* units);
  static HRESULT CheckHoleLayersWarnings(VyrIQelRule* rule, VyrQelRulesSet* rules, VyrQelError*& error,
                                         VyrBaseUnknown* units);
};
