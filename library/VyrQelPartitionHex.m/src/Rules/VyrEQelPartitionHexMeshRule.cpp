// The mesh rule of the partition hex mesher: its parameters, their defaults and the check of its
// order, shape, size and the shape of the elements that are not hexahedra.
#include "VyrEQelPartitionHexMeshRule.h"

#include "VyrFillDictionary.h"
#include "VyrQelError.h"
#include "VyrQelTraceServices.h"

// The names given to AddParameterInfos in the constructor are the keys that CheckDefinition and
// Initialize look up later, so renaming a parameter means changing the string in each of those
// places.
VYR_DEFINE_EXTENSION(VyrEQelPartitionHexMeshRule, VyrQelExtIRule, "VyrQelPartitionHexMeshRule");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelPartitionHexMeshRule);

namespace
{
constexpr const char* kClassName = "VyrEQelPartitionHexMeshRule";
using Type = VyrQelRuleParameterType;

// The counters that the mesher writes back after meshing, in declaration order after "AutoMap".
constexpr const char* kCounters[] = {"NbSurfFailures", "NbSweepFailures",  "NbFreeFailures", "NbTieFailures",
                                     "NbTies",         "NbSeedViolations", "UnwantedWedges", "NbStructuredFailures"};
}  // namespace

VyrEQelPartitionHexMeshRule::VyrEQelPartitionHexMeshRule()
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
  constexpr int kCounterCount = static_cast<int>(sizeof(kCounters) / sizeof(kCounters[0]));
  // The count must equal the number of slots filled below: six named one by one plus one per
  // counter, here 6 + 8 = 14, so the last index is 13. A new entry in kCounters is counted by
  // itself, but another separate AddParameterInfos call needs the 6 raised.
  SetParameterCount(6 + kCounterCount);
  AddParameterInfos(ParameterInfos(0), "ElementOrder", Type::Choice, true, false, 0, nullptr, {"Linear", "Parabolic"});
  AddParameterInfos(ParameterInfos(1), "ElementShape", Type::Choice, true, false, 0, nullptr,
                    {"HexaDominant", "HexaOnly"});
  AddParameterInfos(ParameterInfos(2), "MeshSize", Type::Length, true, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(3), "AutoMap", Type::Boolean, false, false, 0, nullptr);
  // The loop fills slots 4 to 11 and leaves number at 12. MinimumQuads then takes 12 and
  // NonHexShapeAndOrder takes 13.
  int number = 4;
  for (const char* counter : kCounters)
    AddParameterInfos(ParameterInfos(number++), counter, Type::Integer, false, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(number++), "MinimumQuads", Type::Boolean, false, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(number), "NonHexShapeAndOrder", Type::Choice, true, false, 0, nullptr,
                    {"QuadraticTet", "LinearTet", "LinearTetAndPyr"});
}

VyrEQelPartitionHexMeshRule::~VyrEQelPartitionHexMeshRule()
{
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
}

// Checks one parameter after another and stops at the first that fails. A check can leave an error
// object behind without a failure code, so both are tested, and a caller has to look at error as
// well as at the result.
HRESULT VyrEQelPartitionHexMeshRule::CheckDefinition(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown*)
{
  error = nullptr;
  if (!rules)
    return E_INVALIDARG;
  double value = 0.0;
  // Choices are numbered from 1 in the order of their names, so 1 is Linear and 2 is Parabolic.
  // The upper bound has to follow the length of the list given in the constructor.
  HRESULT checked = CheckIntervalParameter("ElementOrder", value, error, 1.0, 2.0);
  if (FAILED(checked) || error)
    return checked;
  checked = CheckIntervalParameter("ElementShape", value, error, 1.0, 2.0);
  if (FAILED(checked) || error)
    return checked;
  checked = CheckPositiveParameter("MeshSize", value, error, 0);
  if (FAILED(checked) || error)
    return checked;
  checked = CheckIntervalParameter("NonHexShapeAndOrder", value, error, 1.0, 3.0);
  if (FAILED(checked) || error)
    return checked;
  return S_OK;
}

// Takes no value from the repository: it just tells a null pointer from a usable one, and the
// defaults come from Initialize.
HRESULT VyrEQelPartitionHexMeshRule::InitializeFromSetting(VyrSysPreferenceRepository* repository)
{
  return repository ? S_OK : E_INVALIDARG;
}

// Sets the defaults, which lie within the bounds of CheckDefinition: choice 1 gives Linear,
// HexaDominant and QuadraticTet, and the size 10.0 is positive. AutoMap and the counters get no
// value here.
HRESULT VyrEQelPartitionHexMeshRule::Initialize()
{
  const int first = 1;
  const double size = 10.0;
  const unsigned char off = 0;
  SetParameter("ElementOrder", 1, &first);
  SetParameter("ElementShape", 1, &first);
  SetParameter("NonHexShapeAndOrder", 1, &first);
  SetParameter("MeshSize", 1, &size);
  SetParameter("MinimumQuads", 1, &off);
  return S_OK;
}
