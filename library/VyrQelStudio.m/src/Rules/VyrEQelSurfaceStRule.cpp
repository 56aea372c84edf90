/*
 * Declares the parameters of the surface mesher rule, gives them defaults and checks that they
 * agree with each other. Two tables drive the first two tasks: the constructor walks kParameters
 * to declare the slots, while Initialize and InitializeFromSetting walk kDefaults and write
 * through WriteDefault. CheckDefinition reads the values back and reports in two ways: a failing
 * HRESULT when the check itself cannot be done, and an error object, usually beside S_OK, when a
 * value is unacceptable. Its caller must look at both.
 */
#include "VyrEQelSurfaceStRule.h"

#include "VyrFillDictionary.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrMsgCatalog.h"
#include "VyrQelError.h"
#include "VyrQelList.h"
#include "VyrQelRuleFilter.h"
#include "VyrQelRulesSet.h"
#include "VyrQelTraceServices.h"
#include "VyrSysPreferenceRepository.h"

#include <new>

VYR_DEFINE_EXTENSION(VyrEQelSurfaceStRule, VyrIQelRule, "VyrQelSurfaceMesherRule");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelSurfaceStRule);

namespace
{
constexpr const char* kClassName = "VyrEQelSurfaceStRule";
constexpr const char* kRulesCatalog = "VyrQelRulesError";

// The minimum and maximum sizes may be used or not.
constexpr int kSizeUses[] = {1, 2};

using Type = VyrQelRuleParameterType;

// One declared parameter; the fields are handed to AddParameterInfos in the constructor.
struct ParameterRow
{
  const char* name;
  Type type;
  bool marked;
  int numberOfUses;
  // Holds numberOfUses entries, null when that number is 0; the two must change together.
  const int* uses;
};

// The position in the table is the slot number. ElementOrder and ElementShape must stay in slots 0
// and 1, because the constructor declares those two again with their choices. The table has to
// hold exactly kNumberOfParameters rows: a missing one would be zero-filled and declare a
// parameter with a null name.
constexpr ParameterRow kParameters[VyrEQelSurfaceStRule::kNumberOfParameters] = {
    {"ElementOrder", Type::Choice, false, 0, nullptr},
    {"ElementShape", Type::Choice, false, 0, nullptr},
    {"MeshSizeValue", Type::Length, true, 0, nullptr},
    {"MinMeshSizeValue", Type::Length, false, 2, kSizeUses},
    {"MaxMeshSizeValue", Type::Length, false, 2, kSizeUses},
    {"AbsoluteSag", Type::Boolean, false, 0, nullptr},
    {"AbsoluteSagValue", Type::Length, false, 0, nullptr},
    {"MinSizeForSagsValue", Type::Length, false, 0, nullptr},
    {"ProportionalSag", Type::Boolean, false, 0, nullptr},
    {"ProportionalSagValue", Type::Length, false, 0, nullptr},
    {"OptimizationCriteriaSet", Type::CriteriaSet, false, 0, nullptr},
    {"SplitQuadrangleCriteriaSet", Type::CriteriaSet, false, 0, nullptr},
    {"SizeProgression", Type::Boolean, false, 0, nullptr},
    {"SizeProgressionValue", Type::Real, false, 0, nullptr},
    {"NbCellsPerGap", Type::Integer, false, 0, nullptr},
    {"FollowUpControl", Type::Integer, false, 0, nullptr},
};

// A factory default and the preference that may replace it; integers, choices and switches are
// kept as whole numbers, the preference of a switch is read as an integer.
struct DefaultRow
{
  const char* parameter;
  Type type;
  // A double holds all the types here; WriteDefault converts it back, so whole numbers must be
  // given for choices, integers and switches.
  double value;
  const char* preference;  // null: no preference
};

// In the order in which the defaults are set.
constexpr DefaultRow kDefaults[] = {
    {"ElementShape", Type::Choice, 2, "VyrQelSurfaceMesherRuleElementShape"},
    {"ElementOrder", Type::Choice, 1, "VyrQelSurfaceMesherRuleElementOrder"},
    {"MeshSizeValue", Type::Length, 7.0, "VyrQelSurfaceMesherRuleMeshSizeValue"},
    {"AbsoluteSag", Type::Boolean, 0, "VyrQelSurfaceMesherRuleAbsoluteSag"},
    {"AbsoluteSagValue", Type::Length, 0.0, "VyrQelSurfaceMesherRuleAbsoluteSagValue"},
    {"ProportionalSag", Type::Boolean, 0, "VyrQelSurfaceMesherRuleProportionalSag"},
    {"ProportionalSagValue", Type::Length, 0.0, "VyrQelSurfaceMesherRuleProportionalSagValue"},
    {"MinSizeForSagsValue", Type::Length, 1.0, "VyrQelSurfaceMesherRuleMinSizeForSagsValue"},
    {"MinMeshSizeValue", Type::Length, 3.9, "VyrQelSurfaceMesherRuleMinMeshSizeValue"},
    {"MaxMeshSizeValue", Type::Length, 14.0, "VyrQelSurfaceMesherRuleMaxMeshSizeValue"},
    {"SizeProgression", Type::Boolean, 0, "VyrQelSurfaceMesherRuleSizeProgression"},
    {"SizeProgressionValue", Type::Real, 0.0, "VyrQelSurfaceMesherRuleSizeProgressionValue"},
    {"NbCellsPerGap", Type::Integer, 0, nullptr},
    {"FollowUpControl", Type::Integer, 0, nullptr},
};

// Writes one value of the type of the row.
void WriteDefault(VyrQelExtIRule& rule, const DefaultRow& row, double value)
{
  // SetParameter gets the address of the value, so the variable must have the storage type of the
  // parameter: unsigned char for a switch, int for a choice or an integer, double for lengths and
  // reals. A choice of 2 held as 2.0 is thus written as the int 2.
  switch (row.type)
  {
    case Type::Boolean:
    {
      const unsigned char on = value != 0.0 ? 1 : 0;
      rule.SetParameter(row.parameter, 1, &on);
      break;
    }
    case Type::Choice:
    case Type::Integer:
    {
      const int whole = static_cast<int>(value);
      rule.SetParameter(row.parameter, 1, &whole);
      break;
    }
    default:
      rule.SetParameter(row.parameter, 1, &value);
      break;
  }
}

// Whether a switch has exactly one value and it is on; a failing count is returned.
HRESULT IsOn(const VyrQelExtIRule& rule, const char* name, bool& on)
{
  on = false;
  int count = 0;
  const HRESULT counted = rule.GetNumberOfValues(name, count);
  if (FAILED(counted))
    return counted;
  unsigned char value = 0;
  // A switch without a value, with several values or with a failing read counts as off; a failing
  // count alone is passed to the caller.
  on = count == 1 && SUCCEEDED(rule.GetParameter(name, 1, &value)) && value != 0;
  return S_OK;
}

// A registered rule error "RuleERR_<key>" with two texts as request and diagnostic parameters;
// null when it cannot be made.
VyrQelError* MakeError(const char* key, const VyrUnicodeString& first, const VyrUnicodeString& second)
{
  // The nothrow form turns a lack of memory into null, which CheckDefinition reports as
  // E_OUTOFMEMORY.
  auto* error = new (std::nothrow) VyrQelError(key, kRulesCatalog);
  if (!error)
    return nullptr;
  error->SetNLSRequestParams(2, first, second);
  error->SetNLSDiagnosticParams(2, first, second);
  error->SetInformationOnErrorType(2);
  error->Register(nullptr);
  return error;
}
}  // namespace

VyrEQelSurfaceStRule::VyrEQelSurfaceStRule()
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
  // Sizes the slots before the loop addresses them by index.
  SetParameterCount(kNumberOfParameters);
  for (int i = 0; i < kNumberOfParameters; ++i)
  {
    const ParameterRow& row = kParameters[i];
    AddParameterInfos(ParameterInfos(i), row.name, row.type, row.marked, false, row.numberOfUses, row.uses);
  }
  // The choices, 1-based in the order given.
  AddParameterInfos(ParameterInfos(0), "ElementOrder", Type::Choice, false, false, 0, nullptr,
                    {"Linear", "Parabolic"});
  // Values are stored as positions, here 1 for Trias, 2 for QuadsDominant and 3 for QuadsOnly.
  // Reordering the names would change what the default 2 and saved values mean.
  AddParameterInfos(ParameterInfos(1), "ElementShape", Type::Choice, false, false, 0, nullptr,
                    {"Trias", "QuadsDominant", "QuadsOnly"});
}

VyrEQelSurfaceStRule::~VyrEQelSurfaceStRule() { VyrQelTraceServices::RegisterObject(2, this, kClassName); }

HRESULT VyrEQelSurfaceStRule::GetComponent(VyrUnicodeString& name) const
{
  name = "Mesh";
  return S_OK;
}

// Writes the factory values, for instance QuadsDominant for the shape and Linear for the order.
// The two criteria sets have no row in kDefaults and are left as they are.
HRESULT VyrEQelSurfaceStRule::Initialize()
{
  for (const DefaultRow& row : kDefaults)
    WriteDefault(*this, row, row.value);
  return S_OK;
}

HRESULT VyrEQelSurfaceStRule::InitializeFromSetting(VyrSysPreferenceRepository* repository)
{
  if (!repository)
    return E_INVALIDARG;
  for (const DefaultRow& row : kDefaults)
  {
    // Rows without a preference, NbCellsPerGap and FollowUpControl, keep the value they already
    // have instead of being set back to the factory one.
    if (!row.preference)
      continue;
    // The factory value is passed in, so a read that writes nothing leaves it in force.
    double value = row.value;
    if (row.type == Type::Length || row.type == Type::Real)
      repository->ReadPreference(row.preference, value);
    else
    {
      // Choices, integers and switches need an int variable for the read; the result goes back to
      // double for WriteDefault.
      int whole = static_cast<int>(row.value);
      repository->ReadPreference(row.preference, whole);
      value = whole;
    }
    WriteDefault(*this, row, value);
  }
  return S_OK;
}

// The checks run from single values to relations between them, and the first finding ends the
// method, so at most one error is reported.
HRESULT VyrEQelSurfaceStRule::CheckDefinition(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown*)
{
  error = nullptr;
  if (!rules)
    return E_INVALIDARG;

  double size = 0.0;
  double minimum = 0.0;
  double maximum = 0.0;
  // All three sizes are checked one by one before they are compared below.
  HRESULT result = CheckPositiveParameter("MeshSizeValue", 1, size, error);
  if (FAILED(result) || error)
    return result;
  result = CheckPositiveParameter("MinMeshSizeValue", 1, minimum, error);
  if (FAILED(result) || error)
    return result;
  result = CheckPositiveParameter("MaxMeshSizeValue", 1, maximum, error);
  if (FAILED(result) || error)
    return result;

  // A sag or a progression that is switched on needs its value.
  double value = 0.0;
  bool absoluteSag = false;
  bool proportionalSag = false;
  bool progression = false;
  // Values behind a switch are examined only while it is on. With the factory settings both sag
  // switches are off, so their values of 0.0 raise no error.
  VYR_TRY(IsOn(*this, "AbsoluteSag", absoluteSag));
  if (absoluteSag)
  {
    result = CheckPositiveParameter("AbsoluteSagValue", 1, value, error);
    if (FAILED(result) || error)
      return result;
  }
  VYR_TRY(IsOn(*this, "ProportionalSag", proportionalSag));
  if (proportionalSag)
  {
    result = CheckPositiveParameter("ProportionalSagValue", 1, value, error);
    if (FAILED(result) || error)
      return result;
  }
  // The lower size limit serves both kinds of sag, so it is needed as soon as one of them is on.
  if (absoluteSag || proportionalSag)
  {
    result = CheckPositiveParameter("MinSizeForSagsValue", 1, value, error);
    if (FAILED(result) || error)
      return result;
  }
  VYR_TRY(IsOn(*this, "SizeProgression", progression));
  if (progression)
  {
    result = CheckPositiveParameter("SizeProgressionValue", 1, value, error);
    if (FAILED(result) || error)
      return result;
  }

  int count = 0;
  VYR_TRY(GetNumberOfValues("ElementShape", count));
  if (count == 1)
  {
    int shape = 0;
    VYR_TRY(GetParameter("ElementShape", 1, &shape));
  }

  VyrUnicodeString criteriaName;
  GetParameter("OptimizationCriteriaSet", 1, &criteriaName);
  VyrIQelCriteriaSet* criteria = nullptr;
  // A criteria set that the rules set does not know fails the call itself and leaves error null.
  if (FAILED(rules->GetCriteriaSet(criteriaName.c_str(), criteria)) || !criteria)
    return VYR_FAIL("the rule's optimization criteria set is not in the rules set");

  const VyrUnicodeString minLabel = VyrMsgCatalog::BuildMessage("VyrQelCriteriaNames", "MinLength.Name");
  const VyrUnicodeString maxLabel = VyrMsgCatalog::BuildMessage("VyrQelCriteriaNames", "MaxLength.Name");
  const VyrUnicodeString sizeLabel = VyrMsgCatalog::BuildMessage("VyrQelServantModel", "MeshSizeValue");
  const VyrUnicodeString simplificationLabel = VyrMsgCatalog::BuildMessage("VyrQelServantModel", "MinimumSize");

  // The sizes must satisfy minimum <= size <= maximum, equality included. The factory values 3.9,
  // 7.0 and 14.0 pass; a minimum of 8.0 with a size of 7.0 gives an error that names the minimum
  // and the mesh size.
  if (minimum > size || size > maximum || minimum > maximum)
  {
    if (minimum > size)
      error = MakeError("RuleERR_0011", minLabel, sizeLabel);
    else if (size > maximum)
      error = MakeError("RuleERR_0011", sizeLabel, maxLabel);
    else
      error = MakeError("RuleERR_0011", minLabel, maxLabel);
    // The check was carried out, so a wrong size returns S_OK together with the error; a failure
    // here means the error could not be allocated.
    return error ? S_OK : E_OUTOFMEMORY;
  }

  // The simplification of the topology must not remove more than the mesh size.
  VyrQelRuleFilter filter;
  filter.Type = "VyrQelSurfaceTopologyRule";
  VyrQelList<VyrIQelRule> topologyRules;
  rules->GetRules(topologyRules, filter);
  // Just the first topology rule of the set is compared; without one there is nothing to check.
  VyrIQelRule* topology = topologyRules.Size() > 0 ? topologyRules[0] : nullptr;
  if (topology)
  {
    unsigned char simplification = 0;
    double simplificationSize = 0.0;
    // The results are not tested: the variables start at 0, so a parameter that cannot be read and
    // is left unwritten counts as simplification off.
    topology->GetParameter("GeometrySimplification", 1, &simplification);
    topology->GetParameter("MinimumSizeValue", 1, &simplificationSize);
    // For a mesh size of 7.0 a simplification size of 8.0 is refused, while 7.0 is accepted.
    if (simplification && simplificationSize > size)
    {
      error = MakeError("RuleERR_0018", simplificationLabel, sizeLabel);
      if (!error)
        return E_OUTOFMEMORY;
    }
  }
  return S_OK;
}
