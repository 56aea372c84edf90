// The flange rule: a flange specification on every face of the recognised flanges, and the row
// settings that those specifications read back; its checks, warnings, texts and preference defaults.
#include "VyrEQelStMeshFlangeRule.h"

#include "VyrFillDictionary.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelList.h"
#include "VyrQelRuleParameterInfos.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelStFeatureRuleTexts.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStRangeSettings.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelTimer.h"
#include "VyrQelTraceServices.h"
#include "VyrSysPreferenceRepository.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

// Creates one flange specification for each distinct face of the recognised flanges before
// meshing, and checks the width range and row counts that go with them. Execute first gathers the
// faces of all features, removes duplicates, and only then creates specifications, in an order
// that keeps connected faces together. It gives a specification its size, its face and, if needed,
// its split mode, but not the number of rows, which stays in the rule's parameters. The checks and
// the help text read those parameters through one helper that treats a missing value as 0.
VYR_DEFINE_EXTENSION(VyrEQelStMeshFlangeRule, VyrEQelStRule, VyrEQelStMeshFlangeRule::kLateType,
                     VyrEQelStMeshFlangeRule::kDefaultLateType);
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelStMeshFlangeRule);

using namespace VyrQelStFeatureRuleTexts;

namespace
{
constexpr const char* kCensusName = "VyrEQelStMeshFlangeRule";
constexpr const char* kNbMinRows = "NbMinRows";
constexpr const char* kNbRows = "NbRows";
// The two uses declared for NbRows in the constructor.
constexpr int kRowUses[] = {0, 1};
constexpr double kDefaultMaxWidth = 10.0;
constexpr VyrQelStRangeSettings::Keys kWidthKeys{"VyrQelStMeshFlangeRuleMinWidth", "VyrQelStMeshFlangeRuleMaxWidth",
                                           "VyrQelStMeshFlangeRuleMinWidthValue", "VyrQelStMeshFlangeRuleMaxWidthValue"};
// Stands for an upper width that is not set. Being negative, it fails the same "greater than zero"
// test as an upper width of 0.
constexpr double kNoUpperWidth = -1.0;
constexpr double kMaxSizeFactor = 1.3;  // of the maximum size, per row of the widest flange
constexpr double kMinSizeFactor = 0.7;  // of the minimum size, per row of the narrowest flange

// The first value of an integer parameter, 0 when it has none; a failed read is returned.
HRESULT ReadRows(const VyrQelExtIRule& rule, const char* name, int& value, bool& present)
{
  // The value is cleared first, so a parameter without values reads as 0 with a success code. When
  // the count itself cannot be read, present is left untouched, so callers must test the result
  // before it or initialise it.
  value = 0;
  int count = 0;
  VYR_TRY(rule.GetNumberOfValues(name, count));
  present = count > 0;
  if (present)
    VYR_TRY(rule.GetParameter(name, 1, &value));
  return S_OK;
}

// The flange faces in meshing order: faces joined across an edge that bounds exactly two of them
// form groups, the larger group taking the smaller in (the second face's on a tie).
std::vector<VyrIQelStPartition*> GroupFaces(VyrQelStListOfPartitions& partitions)
{
  // groupOf holds each face's index in groups, so the two have to change together. The map is only
  // searched, never iterated, so the resulting order does not depend on pointer values.
  std::vector<std::vector<VyrIQelStPartition*>> groups;
  std::map<VyrIQelStPartition*, std::size_t> groupOf;
  std::vector<VyrIQelStPartition*> edges;
  for (VyrIQelStPartition* partition : partitions)
  {
    if (!partition || partition->GetDimension() != 2)
      continue;
    // Each face starts as a group of its own. The list must be free of duplicates: a face given
    // twice would open two groups while groupOf knows only the later one.
    groupOf[partition] = groups.size();
    groups.push_back({partition});
  }
  // At this point each group holds exactly one face, so front() reaches them all. An edge shared
  // by several faces is kept once, in the order of first sight, and that order drives the merging.
  for (const auto& group : std::vector<std::vector<VyrIQelStPartition*>>(groups))
  {
    unsigned int n = 0;
    VyrIQelStPartition** fathers = group.front()->GetFathers(n);
    for (unsigned int i = 0; fathers && i < n; ++i)
      if (fathers[i] && fathers[i]->GetDimension() == 1 &&
          std::find(edges.begin(), edges.end(), fathers[i]) == edges.end())
        edges.push_back(fathers[i]);
  }
  for (VyrIQelStPartition* edge : edges)
  {
    unsigned int n = 0;
    VyrIQelStPartition** sons = edge->GetSons(n);
    // The sons of an edge are the cells it bounds. A free edge has one face and a branching edge
    // three or more; neither joins groups.
    if (!sons || n != 2 || !sons[0] || !sons[1] || sons[0]->GetDimension() != 2 ||
        sons[1]->GetDimension() != 2)
      continue;
    const auto first = groupOf.find(sons[0]);
    const auto second = groupOf.find(sons[1]);
    // Skips an edge whose other face is not a flange face, and one whose two faces were already
    // joined across another edge.
    if (first == groupOf.end() || second == groupOf.end() || first->second == second->second)
      continue;
    // The indices are copied because the loop below rewrites the groupOf entries that both
    // iterators point to. Take edges A|B and then B|C: the first is a tie, so B's group takes A in
    // and becomes B, A; the second swaps the roles, as two faces outnumber one, and gives B, A, C.
    std::size_t keep = second->second;
    std::size_t absorbed = first->second;
    if (groups[absorbed].size() > groups[keep].size())
      std::swap(keep, absorbed);
    for (VyrIQelStPartition* face : groups[absorbed])
    {
      groupOf[face] = keep;
      groups[keep].push_back(face);
    }
    // The emptied group stays in its slot, since erasing it would shift the indices stored in
    // groupOf. It adds nothing to the final list.
    groups[absorbed].clear();
  }
  std::vector<VyrIQelStPartition*> ordered;
  for (const auto& group : groups)
    ordered.insert(ordered.end(), group.begin(), group.end());
  return ordered;
}
}  // namespace

VyrEQelStMeshFlangeRule::VyrEQelStMeshFlangeRule()
{
  VyrQelTraceServices::RegisterObject(1, this, kCensusName);
  // The count has to cover the two slots filled below.
  SetParameterCount(2);
  AddParameterInfos(ParameterInfos(0), kNbMinRows, 1, 1, 0, 0, nullptr);
  AddParameterInfos(ParameterInfos(1), kNbRows, 1, 1, 0, 2, kRowUses);
}

VyrEQelStMeshFlangeRule::~VyrEQelStMeshFlangeRule()
{
  VyrQelTraceServices::RegisterObject(2, this, kCensusName);
}

HRESULT VyrEQelStMeshFlangeRule::Initialize() { return S_OK; }

HRESULT VyrEQelStMeshFlangeRule::InitializeFromSetting(VyrSysPreferenceRepository* repository)
{
  if (!repository)
    return E_INVALIDARG;
  VyrQelFeatureSelection* selection = nullptr;
  GetSelection(selection);
  VyrQelStRangeSettings::Read(selection, kWidthRange, *repository, kWidthKeys, kDefaultMaxWidth);
  // Both counts start at 1 before the preferences are read, and the results go into the parameters
  // that the other methods use.
  int minRows = 1;
  int rows = 1;
  repository->ReadPreference("VyrQelStMeshFlangeRuleNbMinRows", minRows);
  repository->ReadPreference("VyrQelStMeshFlangeRuleNbRows", rows);
  SetParameter(kNbMinRows, 1, &minRows);
  SetParameter(kNbRows, 1, &rows);
  return S_OK;
}

HRESULT VyrEQelStMeshFlangeRule::DisplayText(VyrUnicodeString& text, VyrBaseUnknown* units) const
{
  VyrQelFeatureSelection* selection = nullptr;
  VYR_TRY(GetSelection(selection));
  if (!selection)
    return VYR_FAIL("the flange rule has no feature selection to describe");
  unsigned char flags[2] = {};
  double bounds[2] = {};
  VYR_TRY(selection->GetParameterRange(kWidthRange, flags, bounds));
  text += Message("Width", "width");
  text += "=[";
  text += Bound(flags[0] != 0, bounds[0], units);
  text += ", ";
  text += Bound(flags[1] != 0, bounds[1], units);
  text += Message("RightOpenInterval", ")");
  return S_OK;
}

HRESULT VyrEQelStMeshFlangeRule::BuildShortHelp(VyrUnicodeString& text, VyrBaseUnknown* units) const
{
  VyrQelFeatureSelection* selection = nullptr;
  VYR_TRY(GetSelection(selection));
  text += Message("NLayers", "N-Layers: ");
  VYR_TRY(DisplayText(text, units));
  text += Message("NbLayers", ", number of layers=");
  int minRows = 0;
  int rows = 0;
  bool hasMin = false;
  bool hasRows = false;
  // The results are not tested: the flags start as false, so a count that cannot be read is
  // treated as absent and the help text is still produced.
  ReadRows(*this, kNbMinRows, minRows, hasMin);
  ReadRows(*this, kNbRows, rows, hasRows);
  // A nonzero minimum is shown first, then the imposed number, then 0. A minimum of 0 with 3
  // imposed rows shows 3.
  text += VyrUnicodeString::FromNum(hasMin && minRows != 0 ? minRows : hasRows ? rows : 0);
  return S_OK;
}

HRESULT VyrEQelStMeshFlangeRule::CheckDefinition(VyrQelRulesSet*, VyrQelError*& error, VyrBaseUnknown* units)
{
  error = nullptr;
  const VyrUnicodeString name = RuleDisplayName();
  int minRows = 0;
  int rows = 0;
  bool present = false;
  VYR_TRY(ReadRows(*this, kNbMinRows, minRows, present));
  VYR_TRY(ReadRows(*this, kNbRows, rows, present));
  double value = 0.0;
  // Counts of 0 or less are passed over here, because they mean "not given" and are judged
  // together by the next test.
  for (const auto& [parameter, count] : {std::pair{kNbMinRows, minRows}, std::pair{kNbRows, rows}})
  {
    if (count <= 0)
      continue;
    VYR_TRY(CheckPositiveParameter(parameter, 1, value, error));
    if (error)
      return S_OK;
  }
  // A minimum or an imposed number of rows, not both.
  if ((minRows >= 1) == (rows >= 1))
  {
    // Reached when both counts are given or neither is. Counts 2 and 0, or 0 and 3, go on; 0 and 0
    // name NbRows in the error, while 2 and 3 leave the name empty.
    error =
        MakeError("RuleERR_0017", kDefinitionError, {name, VyrUnicodeString(minRows >= 1 ? "" : kNbRows)});
    return S_OK;
  }

  VyrQelFeatureSelection* selection = nullptr;
  GetSelection(selection);
  if (!selection)
  {
    error = MakeError("RuleERR_0007", kDefinitionError, {name});
    return S_OK;
  }
  // The feature description supplies the key of the width's displayed name; a plain "Width" serves
  // when there is none.
  const VyrQelGeometricFeature::ParameterInfos* infos =
      VyrQelGeometricFeature::GetParameterInfos(kFeatureShape, kWidthRange);
  const VyrUnicodeString parameter = VyrMsgCatalog::BuildMessage(
      "VyrQelServantModel", infos ? infos->Name : "Width", {}, VyrUnicodeString());
  unsigned char flags[2] = {};
  double bounds[2] = {};
  VYR_TRY(selection->GetParameterRange(kWidthRange, flags, bounds));
  // The tests exclude one another, so one error at most is made. Bounds without their flag are
  // ignored, and equal bounds pass.
  if (flags[0] && bounds[0] < 0.0)
    error = MakeError("RuleERR_0014", kDefinitionError, {name, parameter, Value("Length", bounds[0], units)});
  else if (flags[1] && bounds[1] < 0.0)
    error = MakeError("RuleERR_0014", kDefinitionError, {name, parameter, Value("Length", bounds[1], units)});
  else if (flags[0] && flags[1] && bounds[0] > bounds[1])
    error =
        MakeError("RuleERR_0015", kDefinitionError,
                  {name, parameter, Value("Length", bounds[0], units), Value("Length", bounds[1], units)});
  return S_OK;
}

HRESULT VyrEQelStMeshFlangeRule::CheckWarnings(VyrQelRulesSet* rules, VyrQelError*& error,
                                               VyrBaseUnknown* units)
{
  error = nullptr;
  int minRows = 0;
  int rows = 0;
  bool present = false;
  // The minimum has to be present even when it is 0; a value below 1 then sends the method to the
  // imposed number of rows.
  if (FAILED(ReadRows(*this, kNbMinRows, minRows, present)) || !present)
    return VYR_FAIL("the flange rule's warnings need a minimum number of rows");
  bool imposed = false;
  int nbRows = minRows;
  if (minRows < 1)
  {
    if (FAILED(ReadRows(*this, kNbRows, rows, present)) || !present || rows < 1)
      return VYR_FAIL("the flange rule's warnings need a number of rows");
    // From here on nbRows is at least 1 on both paths, which the divisions below rely on.
    nbRows = rows;
    imposed = true;
  }
  VyrQelFeatureSelection* selection = nullptr;
  GetSelection(selection);
  if (!selection)
    return VYR_FAIL("the flange rule's warnings need a feature selection");
  unsigned char flags[2] = {};
  double bounds[2] = {};
  VYR_TRY(selection->GetParameterRange(kWidthRange, flags, bounds));
  // An unset lower bound becomes 0, the narrowest flange possible, whereas an unset upper bound
  // gets a marker.
  const double lower = flags[0] ? bounds[0] : 0.0;
  const double upper = flags[1] ? bounds[1] : kNoUpperWidth;
  double size = 0.0;
  double minSize = 0.0;
  double maxSize = 0.0;
  VYR_TRY(VyrQelRulesSetServicesPrivate::GetMeshSizes(rules, size, minSize, maxSize));

  const VyrUnicodeString shownRows = Value("Dimensionless", nbRows, units);
  if (imposed)
  {
    // The widest flange is tested only for an imposed number of rows. With an upper width of 10
    // and 2 rows, a row is 5 wide: a maximum size of 3 allows 3.9 and gives RuleERR_0036, while a
    // maximum size of 4 allows 5.2 and passes.
    if (!(upper > 0.0))
      error = MakeError("RuleERR_0037", kWarning, {});
    else if (upper / nbRows > kMaxSizeFactor * maxSize)
      error = MakeError("RuleERR_0036", kWarning,
                        {Value("Length", upper, units), shownRows, Value("Length", maxSize, units)});
  }
  // This test also applies to a minimum number of rows, but an earlier warning takes precedence. A
  // lower width of 2 with 2 rows leaves 1 per row; a minimum size of 2 asks for 1.4, so
  // RuleERR_0038 is given.
  if (!error && kMinSizeFactor * minSize > lower / nbRows)
    error = MakeError("RuleERR_0038", kWarning,
                      {Value("Length", lower, units), shownRows, Value("Length", minSize, units)});
  return S_OK;
}

HRESULT VyrEQelStMeshFlangeRule::Execute(VyrBaseUnknown* context, VyrQelRuleProcessPhase phase)
{
  if (!context)
    return E_INVALIDARG;
  // Other phases are declined before the context is set.
  if (phase != VyrQelRulePhaseBeforeMesh)
    return S_FALSE;
  const double start = VyrQelTimer(0);
  if (FAILED(SetContext(context)))
    return VYR_FAIL("the flange rule's context is not a studio");
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return VYR_FAIL("the flange rule's context carries no studio");
  VyrQelFeatureSelection* selection = nullptr;
  if (FAILED(GetSelection(selection)) || !selection)
    return VYR_FAIL("the flange rule has no feature selection");
  const int trace = TraceSwitch(studio);
  const double h = studio->GetMeshSize();
  VyrQelStSpecsManager* manager = studio->GetSpecManager();
  if (!manager)
    return VYR_FAIL("the flange rule's studio has no specs manager");
  const int splitMode = DefaultSpecMakesTriangles(manager) ? 1 : 0;

  int nbFeatures = 0;
  int nbLooked = 0;
  int nbSpecs = 0;
  HRESULT result = S_OK;
  if (VyrQelRulesSet* rules = studio->GetRulesSet())
  {
    // Failures and early exits return from the lambda only, so the context is reset and the traces
    // are printed in those cases too.
    const auto walk = [&]() -> HRESULT {
      VyrQelList<VyrQelGeometricFeature> features;
      rules->GetGeometricFeatures(features, kFeatureShape);
      nbFeatures = features.Size();
      VyrQelStListOfPartitions collected(10);
      for (int f = 0; f < features.Size(); ++f)
      {
        VyrQelGeometricFeature* feature = features[f];
        if (!feature)
          break;
        ++nbLooked;
        VyrRawCollint tags;
        VyrRawCollint second;
        VYR_TRY(feature->GetSupports(tags, second, nullptr, 1));
        for (int t = 1; t <= tags.Size(); ++t)
        {
          VyrIQelStPartition* partition = studio->GetPartition(static_cast<unsigned int>(tags[t]));
          // Specifications are made only after this loop, so a cell without partition ends the
          // walk before any of them exists.
          if (!partition)
            return S_OK;
          collected.Add(partition);
        }
      }
      // A face may support several flanges. Removing duplicates over all features gives it one
      // specification and meets what GroupFaces needs.
      collected.RemoveDuplicates();
      if (collected.GetNumberOf() == 0)
        return S_OK;
      for (VyrIQelStPartition* face : GroupFaces(collected))
      {
        VyrIQelStSpec* spec = nullptr;
        // A failed creation costs only this face; the loop goes on with the next one.
        if (FAILED(CreateSpec(kSpecType, GetSpecMode(), spec)) || !spec)
          continue;
        const auto fill = [&]() -> HRESULT {
          VYR_TRY(SetAttribute(spec, "SizeValue", 1, &h));
          VyrQelStListOfPartitions only(1);
          only.Add(face);
          VYR_TRY(SetPartitions(spec, only));
          // The split mode is written only when the default specification makes triangles;
          // otherwise the new specification keeps the value it was created with.
          if (splitMode == 1)
            VYR_TRY(SetAttribute(spec, "SplitMode", 1, &splitMode));
          int registered = 0;
          // A specification counts only when the call succeeds and the flag is set, so NbSpec in
          // the trace can be lower than the number of faces.
          VYR_TRY(RegisterSpec(spec, registered));
          if (registered)
            ++nbSpecs;
          return S_OK;
        };
        // The result is not used: the reference from CreateSpec is released in every case, and the
        // remaining faces are still handled.
        fill();
        spec->Release();
      }
      return S_OK;
    };
    result = walk();
  }

  ResetContext();
  if (trace)
  {
    Print(VyrQelTraceServices::_Print, "VyrEQelStMeshFlangeRule::Execute NbFlanges:%d NbSpec:%d HR:%d \n",
          nbLooked, nbSpecs, static_cast<int>(result));
    Print(VyrQelTraceServices::_Perfo, "VyrEQelStMeshFlangeRule::Execute HRESULT:%d Cpu: %f\n",
          static_cast<int>(result), VyrQelTimer(0) - start);
  }
  // This line is printed whatever the trace switch says, and the local string keeps the name valid
  // while it is printed.
  const std::string lateType = GetLateType().ConvertToChar();
  Print(VyrQelTraceServices::_MshRef, "Rule:%s NbFeature:%d NbInScope:%d NbRegister:%d\n", lateType.c_str(),
        nbFeatures, nbLooked, nbSpecs);
  return result;
}
