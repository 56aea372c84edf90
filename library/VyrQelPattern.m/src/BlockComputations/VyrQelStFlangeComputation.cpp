// The flange computation: its row settings (from the flange's own values or from the flange rules),
// the check that a face can be handled at all, what the flange specification reads back, and the
// driver that cuts the face and classifies its blocks.
#include "VyrQelStFlangeComputation.h"

#include "VyrIQelRule.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelList.h"
#include "VyrQelMapBIntToInt.h"
#include "VyrQelRuleFilter.h"
#include "VyrQelRulesSet.h"
#include "VyrQelStFlangeRowSetting.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTessSurface.h"
#include "VyrQelTessTriangle.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

#include <limits>
#include <memory>

namespace
{
constexpr int kSettingsSize = 32;
constexpr int kSettingsGrowth = 100;
constexpr int kEdgeCountSize = 100;
constexpr int kConnectionsSize = 24;
constexpr int kConnectionsGrowth = 100;
constexpr int kCheckDimension = 2;  // the studio checks its partitions up to faces

// Keeps the status beside the list, so a caller can tell a query that failed from one that found
// no rule.
struct RuleAnswer
{
  VyrQelList<VyrIQelRule> rules;
  HRESULT result = S_OK;
};

// Changes only Type in the caller's filter, so the component and activity set once hold for both
// the flange query and the default one.
RuleAnswer AskRules(VyrQelRulesSet* set, VyrQelRuleFilter& filter, const char* type)
{
  RuleAnswer answer;
  filter.Type = type;
  answer.result = set->GetRules(answer.rules, filter);
  return answer;
}

// The first value of an integer rule parameter, 0 when the rule has none.
int FirstValue(const VyrIQelRule* rule, const char* name)
{
  // Both start at 0 and the count is read first, so a parameter that exists without values yields
  // 0.
  int count = 0;
  int value = 0;
  if (SUCCEEDED(rule->GetNumberOfValues(name, count)) && count > 0)
    rule->GetParameter(name, 1, &value);
  return value;
}

// The status leaves through result while the return value tells only what was counted, so a caller
// has to test both.
bool HasCracksOrBridges(VyrIQelStPartition* face, HRESULT& result)
{
  int nbBridges = 0;
  VyrQelStListOfPartitions cracks(10);
  VyrQelStListOfPartitions bridges(10);
  VyrQelStListOfPartitions touching(10);
  result = VyrQelExtIStPartition2D::ComputeCracksAndBridges(face, nbBridges, cracks, bridges, touching);
  return nbBridges > 0 || cracks.GetNumberOf() > 0 || touching.GetNumberOf() > 0;
}
}  // namespace

// Holds one reference on each side curve and owns the row settings. Both loops delete what they
// find, so a setting may sit in RowRules or in RowSettings, but not in both. The containers keep
// untyped pointers, and the cast back is needed for a valid delete.
VyrQelStFlangeComputation::~VyrQelStFlangeComputation()
{
  if (BentCurve)
    BentCurve->Release();
  BentCurve = nullptr;
  if (StraightCurve)
    StraightCurve->Release();
  StraightCurve = nullptr;
  for (int i = 1; i <= RowRules.Size(); ++i)
    delete static_cast<VyrQelStFlangeRowSetting*>(RowRules[i]);
  RowRules.RemoveAll();
  for (const auto& entry : RowSettings)
    delete static_cast<VyrQelStFlangeRowSetting*>(entry.value);
  RowSettings.Reset();
}

// Makes a single rule that covers widths from 0 to the largest double, so the width plays no part
// in the choice. With nbRows 3, a fixed of 0 stores a minimum of 3 rows, and any other value
// stores exactly 3.
HRESULT VyrQelStFlangeComputation::Init(VyrIQelStudio* studio, VyrIQelStPartition* face, double meshSize,
                                        int nbRows, int fixed)
{
  auto* setting = new (std::nothrow) VyrQelStFlangeRowSetting;
  if (!setting)
    return E_OUTOFMEMORY;
  setting->MinWidth = 0.0;
  setting->MaxWidth = std::numeric_limits<double>::max();
  setting->NbRows = nbRows;
  setting->IsMinimum = fixed == 0;
  // From here the array owns the setting, and the destructor frees it even if the generic
  // initialisation below fails.
  RowRules.Append(setting);
  RowSettings.Initialize(kSettingsSize, kSettingsGrowth);
  // IsUShape leaves this flag untouched when the corner test turns a face down, so it has to start
  // out false.
  UShape = false;
  return VyrQelStMultiBlockComputation::Init(studio, face, meshSize);
}

// Turns each usable rule into one entry of RowRules, in the order of the query. A rule without a
// selection, or one whose setting cannot be allocated, is skipped without failing the call, so
// success does not mean that every rule was taken.
HRESULT VyrQelStFlangeComputation::InitFromRules(VyrIQelStudio* studio, VyrIQelStPartition* face, double meshSize,
                                                 int* usedDefaultRules)
{
  if (!studio)
    return E_INVALIDARG;
  VyrQelRulesSet* set = studio->GetRulesSet();
  if (!set)
    return VYR_FAIL("the studio has no rule set");

  VyrQelRuleFilter filter;
  filter.Initialize();
  filter.Component = "Mesh";
  filter.Active = 1;
  UShape = false;

  RuleAnswer answer = AskRules(set, filter, kRuleType);
  if (FAILED(answer.result))
    return answer.result;
  if (answer.rules.Size() > 0)
    VyrQelTraceServices::_Print->TraPrint("Number of flange rules : %d\n", answer.rules.Size());
  else
  {
    // The default rules are asked for only when no specific rule exists, so the two kinds are not
    // mixed.
    answer = AskRules(set, filter, kDefaultRuleType);
    if (FAILED(answer.result))
      return answer.result;
    if (answer.rules.Size() > 0)
      VyrQelTraceServices::_Print->TraPrint("Number of flange default rules : %d\n", answer.rules.Size());
    // Set as soon as the fallback is taken, even if it finds no rule either. It is not cleared on
    // the other path, so the caller has to give it a starting value.
    if (usedDefaultRules)
      *usedDefaultRules = 1;
    // Without any flange rule the computation stays uninitialised; Compute then refuses to run.
    if (answer.rules.Size() == 0)
      return S_OK;
  }

  for (int i = 0; i < answer.rules.Size(); ++i)
  {
    const VyrIQelRule* rule = answer.rules[i];
    if (!rule)
      continue;
    VyrQelFeatureSelection* selection = nullptr;
    if (FAILED(rule->GetSelection(selection)) || !selection)
      continue;
    // The flags tell which bounds the rule gives. A missing lower bound becomes 0 and a missing
    // upper one the largest double: a rule with only an upper bound of 12 covers 0 to 12.
    unsigned char flags[2] = {0, 0};
    double range[2] = {0.0, 0.0};
    selection->GetParameterRange(0, flags, range);
    const int nbRows = FirstValue(rule, kNbRowsKey);
    const int nbMinRows = FirstValue(rule, kNbMinRowsKey);
    auto* setting = new (std::nothrow) VyrQelStFlangeRowSetting;
    if (!setting)
      continue;
    setting->MinWidth = flags[0] ? range[0] : 0.0;
    setting->MaxWidth = flags[1] ? range[1] : std::numeric_limits<double>::max();
    // A minimum given by the rule wins over its imposed number.
    setting->NbRows = nbMinRows > 0 ? nbMinRows : nbRows;
    // A rule with 4 rows and a minimum of 2 is kept as a minimum of 2; with a minimum of 0 it is
    // kept as exactly 4.
    setting->IsMinimum = nbMinRows > 0;
    RowRules.Append(setting);
  }

  RowSettings.Initialize(kSettingsSize, kSettingsGrowth);
  return VyrQelStMultiBlockComputation::Init(studio, face, meshSize);
}

// The status and the answer are separate. A null face or a wrong dimension is an error, while an
// unsuitable face gives S_OK with valid false. The answer is cleared first and set only at the
// end, so leaving early means refusal.
HRESULT VyrQelStFlangeComputation::CheckSupportValidity(VyrIQelStPartition* face, bool* valid)
{
  if (valid)
    *valid = false;
  if (!face)
    return E_INVALIDARG;
  if (face->GetDimension() != 2)
    return E_UNEXPECTED;

  HRESULT computed = S_OK;
  if (HasCracksOrBridges(face, computed) || FAILED(computed))
    return S_OK;

  VyrQelStListOfPartitions contours(10);
  int* starts = nullptr;
  // Only the number of contours matters; the array that comes with it is released at once. A face
  // with a hole has more than one contour and is refused.
  const int nbContours = face->GetContours(contours, starts, 1);
  delete[] starts;
  if (nbContours != 1)
    return S_OK;

  auto* surface = dynamic_cast<VyrQelTessSurface*>(face->GetGeometry());
  if (!surface)
    return S_OK;
  int nbFaces = 0;
  VyrQelTessFace** faces = nullptr;
  if (FAILED(surface->GetTessFaces(nbFaces, faces)) || nbFaces <= 0 || !faces)
    return S_OK;

  // On a manifold, consistently oriented support every directed edge is traversed once.
  VyrQelMapBIntToInt edges(kEdgeCountSize, 0);
  for (int f = 0; f < nbFaces; ++f)
  {
    const VyrQelTessFace* tessFace = faces[f];
    const VyrQelTessSupport* owner = tessFace ? tessFace->GetSupport() : nullptr;
    // Tessellation faces without a support, in another state than their support or without
    // triangles take no part in the edge test.
    if (!owner || owner->GetState() != tessFace->GetState() || tessFace->GetNumberOfTriangles() <= 0 ||
        !tessFace->GetTriangles())
      continue;
    const VyrQelTessTriangle* triangles = tessFace->GetTriangles();
    for (int t = 0; t < tessFace->GetNumberOfTriangles(); ++t)
      for (int k = 0; k < 3; ++k)
      {
        // Triangles 1-2-3 and 2-1-4 share an edge but run along it as 1 to 2 and as 2 to 1, which
        // are two entries. Meeting 1 to 2 again means a third triangle on the edge or a neighbour
        // turned the other way. The map spans all the tessellation faces, so their common edges
        // are compared too.
        const int from = triangles[t].nodes[k]->number;
        const int to = triangles[t].nodes[(k + 1) % 3]->number;
        int count = 0;
        if (edges.Lookup(from, to, count))
        {
          VyrQelTraceServices::_Print->TraPrint(
              "VyrQelStFlangeComputation::CheckSupportValidity: Non-manifold support for flange=%u\n",
              face->GetTag());
          return S_OK;
        }
        edges.Add(from, to, 1);
      }
  }
  if (valid)
    *valid = true;
  return S_OK;
}

// The count goes to one output, chosen by IsMinimum, and the other stays 0. A block without a
// setting gives 0 in both and is no error.
HRESULT VyrQelStFlangeComputation::GetNbRows(VyrIQelStPartition* block, int* minimumRows, int* rows)
{
  if (minimumRows)
    *minimumRows = 0;
  if (rows)
    *rows = 0;
  if (!block)
    return E_INVALIDARG;
  void* found = nullptr;
  if (RowSettings.Lookup(block, found) < 0 || !found)
    return S_OK;
  const auto* setting = static_cast<const VyrQelStFlangeRowSetting*>(found);
  int* target = setting->IsMinimum ? minimumRows : rows;
  if (target)
    *target = setting->NbRows;
  return S_OK;
}

// The straight side comes first, so nbStraight is also the index where the bent side begins: with
// 2 straight and 3 bent edges, entries 2 to 4 are bent.
HRESULT VyrQelStFlangeComputation::GetPartitions(VyrQelStListOfPartitions& partitions, int* nbStraight)
{
  partitions.Reset();
  partitions.Add(StraightSide);
  partitions.Add(BentSide);
  if (nbStraight)
    *nbStraight = StraightSide.GetNumberOf();
  return S_OK;
}

// The values are lists made with new, so resetting the map alone would leak them.
HRESULT VyrQelStFlangeComputation::ClearConnections(VyrQelMapPtrToPtr& connections)
{
  for (const auto& entry : connections)
    delete static_cast<VyrQelStListOfPartitions*>(entry.value);
  connections.Reset();
  return S_OK;
}

// Point i of A and point i of B are the ends of one line. A U that cannot be cut reports E_FAIL
// and does not fall back to the generic cut.
HRESULT VyrQelStFlangeComputation::ComputeSplitLinePoints(VyrIQelStPartition* face, VyrQelArrayOfPtr& A,
                                                          VyrQelArrayOfPtr& B)
{
  if (!face || face->GetDimension() != 2)
    return E_INVALIDARG;
  if (UShape)
    return FAILED(ComputeUSplitPoints(face, A, B)) ? E_FAIL : S_OK;
  return VyrQelStMultiBlockComputation::ComputeSplitLinePoints(face, A, B);
}

namespace
{
// The steps of VyrQelStFlangeComputation::Compute, over the working data they share.
class FlangeCut
{
public:
  FlangeCut(VyrQelStFlangeComputation& flange, VyrIQelStudio* studio) : _flange(flange), _studio(studio) {}

  // Runs on every way out of Run, also when a step fails. It uses both studio pointers untested,
  // which is why Compute checks them before it builds this object.
  ~FlangeCut()
  {
    // Whatever the outcome, nothing of the cut outlives it and the studio is checked.
    _flange.ClearConnections(_connections);
    _flange.ComputeCurveShapes(nullptr, _flange.Studio->GetMeshSize());
    _studio->Check(kCheckDimension);
  }

  // Each proposal fills the types and connections, and CutAndClear uses them up before the next. A
  // U needs one round, another face three: generic, fan and width.
  HRESULT Run()
  {
    VyrIQelStPartition* face = _flange.Partition;
    _studio->ActivateSupport(face);

    static const VyrSwitch noUShape(VyrQelStFlangeComputation::kUShapeSwitch);
    // Only the recognition matters: a face that fails it is cut the generic way.
    if (!noUShape.IsOn())
      _flange.IsUShape(face);

    if (!_flange.UShape)
      VYR_TRY(_flange.ComputeMedialAxis(face));

    VYR_TRY(_flange.CreateSplitLines(face, _types, _connections));
    VYR_TRY(CutAndClear());

    // The order matters: the fan and width proposals read the studio's blocks afresh, so each
    // works on the blocks that the cut before it left.
    if (!_flange.UShape)
    {
      VYR_TRY(_flange.CreateFanSplitLines(_studio, _types, _connections));
      VYR_TRY(CutAndClear());
      VYR_TRY(_flange.CreateWidthSplitLines(_studio, _types, _connections));
      VYR_TRY(CutAndClear());
    }

    const HRESULT classified = _flange.CreateDataForMeshSpecifications(_studio);
    // The cap is looked up by its type in PartitionTypes, so this has to follow the
    // classification.
    if (SUCCEEDED(classified) && _flange.UShape)
      _flange.ComputeArcElementCounts();
    return classified;
  }

private:
  HRESULT CutAndClear()
  {
    const HRESULT split = _flange.Split2D(_connections, _types, _created);
    _flange.ClearConnections(_connections);
    return split;
  }

  VyrQelStFlangeComputation& _flange;
  VyrIQelStudio* _studio;
  VyrQelStListOfPartitions _created{10};
  // The key is the vertex where lines start and the value the list of vertices where they end;
  // _types holds one split type for each line.
  VyrQelMapPtrToPtr _connections{kConnectionsSize, kConnectionsGrowth};
  VyrRawCollint _types;
};
}  // namespace

HRESULT VyrQelStFlangeComputation::Compute()
{
  VyrIQelStudio* studio = Studio && Partition ? Partition->GetStudio() : nullptr;
  if (!studio)
    return E_UNEXPECTED;
  if (!studio->GetGeomSupport())
    return VYR_FAIL("the flange's studio has no geometric support");
  FlangeCut cut(*this, studio);
  return cut.Run();
}
