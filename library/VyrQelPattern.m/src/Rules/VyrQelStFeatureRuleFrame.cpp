// The frame of the feature rules: their execution around a worker, the worker's shared steps, the
// auto-map order of rectangles and the texts of their checks.
#include "VyrQelStFeatureRuleFrame.h"

#include "VyrEQelStRule.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrQelError.h"
#include "VyrQelExtIRule.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelRulesSet.h"
#include "VyrQelStFeatureRuleTexts.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelStudioSubsetManager.h"
#include "VyrQelTimer.h"
#include "VyrQelTraceServices.h"
#include "VyrRawCollint.h"
#include "VyrSysPreferenceRepository.h"
#include "VyrTrace.h"

#include <deque>
#include <string>
#include <vector>

namespace
{
constexpr const char* kStatsAggregate = "SUM";
constexpr const char* kNoUnit = "";
constexpr int kStatsWeight = 1;
constexpr int kRectangleCorners = 4;
// OrderLoop must report this many sides for a face that has corners, and kSidesOfARing for one
// without; any other count gives the face no neighbours in the walk.
constexpr int kSidesWithCorners = 4;
constexpr int kSidesOfARing = 2;

// The pointer is tested first because the statistics object may not exist.
bool StatisticsActive() { return VyrQelTraceServices::_Stats && VyrQelTraceServices::_Stats->IsActive(); }

// The global studio is the work studio of the studio's subset manager.
VyrIQelStudio* GlobalStudioOf(VyrIQelStudio* studio)
{
  // The cast gives null for a null studio, and also for a subset manager of another class, so
  // callers must expect a null result.
  auto* subsets = studio ? dynamic_cast<VyrQelStudioSubsetManager*>(studio->GetSubsetManager()) : nullptr;
  return subsets ? subsets->GetWorkStudio() : nullptr;
}

// The value is left as it was, with S_OK, when the rule holds nothing under the name. The caller
// therefore sets its default before the call, and success does not tell whether anything was read.
template <class T>
HRESULT ReadFirst(const VyrQelExtIRule& rule, const char* name, T& value)
{
  int count = 0;
  VYR_TRY(rule.GetNumberOfValues(name, count));
  if (count == 0)
    return S_OK;
  // Reading goes through a copy so that a failing GetParameter cannot leave a half-written default
  // behind. Values are numbered from 1.
  T read = value;
  VYR_TRY(rule.GetParameter(name, 1, &read));
  value = read;
  return S_OK;
}

// The walk of the auto-map order over the four-cornered faces: each face not yet visited starts a
// breadth-first propagation over its neighbours among the faces.
class RectangleWalk
{
public:
  // `sorted` the faces in their walk order, `faces` as they were gathered with their corners.
  RectangleWalk(const VyrQelStListOfPartitions& sorted, const VyrQelStListOfPartitions& faces,
                const VyrRawCollint& cornerStart, const VyrQelStListOfPartitions& corners)
      : _sorted(sorted),
        _faces(faces),
        _cornerStart(cornerStart),
        _corners(corners)
  {}

  VyrQelStListOfPartitions Walk()
  {
    // The outer loop supplies a new start for each group of faces that the propagation could not
    // reach. With A, B, C sorted and only A and C adjacent, the order becomes A, C, B.
    for (VyrIQelStPartition* face : _sorted)
    {
      if (_visited.IsIn(face))
        continue;
      Visit(face);
      std::deque<VyrIQelStPartition*> queue;
      Enqueue(face, queue);
      while (!queue.empty())
      {
        VyrIQelStPartition* next = queue.front();
        queue.pop_front();
        // The same face can wait in the queue twice, since edge neighbours are pushed without
        // looking for them there. Dropping the repeat here keeps each face once in the order.
        if (_visited.IsIn(next))
          continue;
        Visit(next);
        Enqueue(next, queue);
      }
    }
    return _order;
  }

private:
  void Visit(VyrIQelStPartition* face)
  {
    _visited.Add(face);
    _order.Add(face);
  }

  // The corners that the face was given, or none.
  VyrQelStListOfPartitions CornersOf(VyrIQelStPartition* face) const
  {
    VyrQelStListOfPartitions corners(kRectangleCorners);
    // The index is the position in the gathered list, from 0. It must not come from `_sorted`,
    // because the corner offsets follow the gathering order.
    const int index = _faces.Find(face);
    if (index < 0)
      return corners;
    // `_cornerStart` counts from 1 and opens with a 0. With offsets 0, 4, 8, face 0 reads entries
    // 1 and 2 and takes corners 0 to 3, while face 1 reads entries 2 and 3 and takes corners 4 to
    // 7.
    for (int k = _cornerStart[index + 1]; k < _cornerStart[index + 2]; ++k)
      corners.Add(_corners[k]);
    return corners;
  }

  // Only a gathered face of dimension 2 that is not yet visited qualifies. `notQueued` adds a
  // linear search of the queue.
  bool IsCandidate(VyrIQelStPartition* face, const std::deque<VyrIQelStPartition*>& queue,
                   bool notQueued) const
  {
    if (!face || face->GetDimension() != 2 || !_faces.IsIn(face) || _visited.IsIn(face))
      return false;
    if (!notQueued)
      return true;
    for (VyrIQelStPartition* queued : queue)
      if (queued == face)
        return false;
    return true;
  }

  // Sons lead upwards in dimension here: from a vertex to its edges and from an edge to its faces.
  // The array may be null, hence the test in the loop condition.
  void AddFacesOfEdge(VyrIQelStPartition* edge, std::deque<VyrIQelStPartition*>& queue, bool notQueued) const
  {
    unsigned int n = 0;
    VyrIQelStPartition** sons = edge->GetSons(n);
    for (unsigned int i = 0; sons && i < n; ++i)
      if (IsCandidate(sons[i], queue, notQueued))
        queue.push_back(sons[i]);
  }

  // The neighbours of the face through its ordered loop and its corners.
  void Enqueue(VyrIQelStPartition* face, std::deque<VyrIQelStPartition*>& queue) const
  {
    VyrQelStListOfPartitions corners = CornersOf(face);
    VyrQelStListOfPartitions edges(8);
    int nbSides = 0;
    int* sideStart = nullptr;
    int* orientation = nullptr;
    const HRESULT ordered =
        VyrQelExtIStPartition2D::OrderLoop(face, corners, edges, nbSides, sideStart, orientation);
    // Only the edges and the number of sides are used, so both arrays go at once, before the
    // result is tested. They start as null, which delete[] accepts if OrderLoop gave nothing.
    delete[] sideStart;
    delete[] orientation;
    const int expected = corners.GetNumberOf() == 0 ? kSidesOfARing : kSidesWithCorners;
    // A face whose loop does not have the expected sides brings in no neighbours, but it keeps its
    // own place in the order because Visit ran before this call.
    if (FAILED(ordered) || nbSides != expected)
      return;
    // Neighbours across an edge are queued before those that share only a corner, so they come
    // first in the order.
    for (VyrIQelStPartition* edge : edges)
      if (edge && edge->GetDimension() == 1)
        AddFacesOfEdge(edge, queue, false);
    // Here the queue is searched before a push. This only keeps the queue short: a repeated face
    // would be dropped when popped, so the order is the same either way.
    for (VyrIQelStPartition* corner : corners)
    {
      unsigned int n = 0;
      VyrIQelStPartition** sons = corner ? corner->GetSons(n) : nullptr;
      for (unsigned int i = 0; sons && i < n; ++i)
        if (sons[i] && sons[i]->GetDimension() == 1)
          AddFacesOfEdge(sons[i], queue, true);
    }
  }

  const VyrQelStListOfPartitions& _sorted;
  const VyrQelStListOfPartitions& _faces;
  const VyrRawCollint& _cornerStart;
  const VyrQelStListOfPartitions& _corners;
  VyrQelStListOfPartitions _visited{10};
  VyrQelStListOfPartitions _order{10};
};
}  // namespace

namespace VyrQelStFeatureRuleFrame
{
// Runs only in the phase before the mesh and answers S_FALSE in any other. The rule's context is
// set for the time of the worker and reset afterwards, and the worker's result is returned
// unchanged after the traces and the end record have been written, even when it is a failure.
HRESULT Execute(VyrEQelStRule& rule, VyrBaseUnknown* context, VyrQelRuleProcessPhase phase,
                const Options& options, const Worker& worker)
{
  if (!context)
    return E_UNEXPECTED;
  if (phase != VyrQelRulePhaseBeforeMesh)
    return S_FALSE;
  // Without a header the time includes the setup of the context. With one, the clock starts only
  // after the header has been printed.
  double start = options.header ? 0.0 : VyrQelTimer(0);
  if (FAILED(rule.SetContext(context)))
    return VYR_FAIL("the rule refuses its execution context");
  VyrIQelStudio_var studio;
  studio.CastTo(context, IID_VyrIQelStudio);
  if (!studio)
    return VYR_FAIL("the rule's execution context is no studio");
  VyrQelRulesSet* rules = studio->GetRulesSet();
  if (!rules)
  {
    rule.ResetContext();
    return VYR_FAIL("the studio of the rule has no rule set");
  }
  if (options.header)
  {
    VyrQelTraceServices::_Print->TraPrint("%s", options.header);
    start = VyrQelTimer(0);
  }

  int globalStudio = 0;
  VyrIQelStudio* traced = studio;
  // Moves the rule to the global studio when the option asks for it and the studio has a subset
  // manager. The rule set given to the worker remains the one read from the first studio, and
  // `globalStudio` tells the worker that the move was made.
  const auto switchToGlobalStudio = [&] {
    if (!options.globalStudio || !studio->GetSubsetManager())
      return;
    rule.ResetContext();
    VyrIQelStudio* global = GlobalStudioOf(studio);
    rule.SetContext(global);  // without a work studio the worker finds no studio
    traced = global;
    globalStudio = 1;
  };
  if (options.globalStudioFirst)
    switchToGlobalStudio();
  // The moment of the switch decides whose trace setting counts: the global studio's with
  // `globalStudioFirst`, otherwise that of the studio the rule was run on.
  const int traceSwitch = TraceSwitch(traced) ? 1 : 0;
  if (!options.globalStudioFirst)
    switchToGlobalStudio();

  int nbFeatures = 0;
  int nbInScope = 0;
  int nbSpecs = 0;
  const HRESULT result = worker(rules, globalStudio, traceSwitch, nbFeatures, nbInScope, nbSpecs);
  // The context is taken back before the result is looked at, so a failing worker leaves none
  // behind.
  rule.ResetContext();

  const double cpu = VyrQelTimer(0) - start;
  if (traceSwitch)
  {
    // The text is a format that must take four integers in this order: features, features in
    // scope, specs, result.
    VyrQelTraceServices::_Print->TraPrint(options.countersText, nbFeatures, nbInScope, nbSpecs,
                                          static_cast<int>(result));
    VyrTrace* channel = options.cpuOnPrint ? VyrQelTraceServices::_Print : VyrQelTraceServices::_Perfo;
    // This format takes the result as an integer and then the time as a double.
    channel->TraPrint(options.cpuText, static_cast<int>(result), cpu);
  }
  // The closing text takes the time alone and is printed whatever the trace switch says.
  if (options.closingText)
    VyrQelTraceServices::_Print->TraPrint(options.closingText, cpu);
  switch (options.endRecord)
  {
  case EndRecord::Statistics:
    WriteStatistics(options.statisticsTable, options.firstColumn, options.specsCounter, nbFeatures, nbInScope,
                    nbSpecs);
    break;
  case EndRecord::MeshReference:
    if (VyrQelTraceServices::_MshRef)
      VyrQelTraceServices::_MshRef->TraPrint("Rule:%s NbFeature:%d NbInScope:%d NbRegister:%d\n",
                                             rule.GetLateType().ConvertToChar(), nbFeatures, nbInScope,
                                             nbSpecs);
    break;
  case EndRecord::None:
    break;
  }
  return result;
}

bool TraceSwitch(VyrIQelStudio* studio) { return VyrQelStFeatureRuleTexts::TraceSwitch(studio) != 0; }

bool IsTriangleDefault(VyrIQelStudio* studio)
{
  return VyrQelStFeatureRuleTexts::DefaultSpecMakesTriangles(studio ? studio->GetSpecManager() : nullptr);
}

HRESULT ReadParameter(const VyrQelExtIRule& rule, const char* name, int& value)
{
  return ReadFirst(rule, name, value);
}

HRESULT ReadParameter(const VyrQelExtIRule& rule, const char* name, double& value)
{
  return ReadFirst(rule, name, value);
}

HRESULT ReadParameter(const VyrQelExtIRule& rule, const char* name, unsigned char& value)
{
  return ReadFirst(rule, name, value);
}

// A rule that fails to give its count is treated as having no value.
bool HasValue(const VyrQelExtIRule& rule, const char* name)
{
  int count = 0;
  return SUCCEEDED(rule.GetNumberOfValues(name, count)) && count > 0;
}

// Both counters are increased and not reset, so the caller starts them at zero. Five features of
// the shape with three in scope add 5 and 3, and append three entries to `kept`.
void GatherFeatures(const VyrQelRulesSet& rules, int shape, const VyrQelFeatureSelection* selection,
                    VyrQelList<VyrQelGeometricFeature>& kept, int& nbFeatures, int& nbInScope)
{
  VyrQelList<VyrQelGeometricFeature> features;
  rules.GetGeometricFeatures(features, shape);
  for (VyrQelGeometricFeature* feature : features)
  {
    // A null entry ends the walk: features behind it are neither counted nor kept.
    if (!feature)
      break;
    ++nbFeatures;
    if (!feature->IsInScope(selection))
      continue;
    ++nbInScope;
    kept.Append(feature);
  }
}

HRESULT SupportPartitions(VyrIQelStudio* studio, const VyrQelGeometricFeature& feature, int globalStudio,
                          VyrQelStListOfPartitions& partitions)
{
  // Both tag lists are filled by GetSupports, but only the support tags become partitions; the
  // edge tags are dropped.
  VyrRawCollint tags;
  VyrRawCollint edgeTags;
  VYR_TRY(feature.GetSupports(tags, edgeTags, nullptr, static_cast<unsigned char>(globalStudio)));
  return partitions.Add(studio, tags, 0);
}

// A success can leave `corners` without any addition, so callers must check the number they got
// and not only the result.
HRESULT CornerPartitions(VyrIQelStudio* studio, const VyrQelGeometricFeature& feature, int globalStudio,
                         VyrQelStListOfPartitions& corners, bool& switchSide)
{
  VyrListPtr<VyrQelPointOnSupport> points;
  VyrRawCollint tags;
  VYR_TRY(feature.GetPoints(points, tags, static_cast<unsigned char>(globalStudio)));
  // A single tag of 0 is no corner but the sign to switch sides. Tags {0} give `switchSide` true
  // and no corner, while tags {12, 15, 18, 21} give false and are all looked up in the studio.
  switchSide = tags.Size() == 1 && tags[1] == 0;
  if (switchSide)
    tags.RemoveAll();
  if (tags.Size() == 0)
    return S_OK;
  return corners.Add(studio, tags, 0);
}

// The spec must not be null, since it is dumped on failure even when the trace switch is off. The
// counter moves only when the rule reports the spec as registered, so a success may leave it
// unchanged.
HRESULT RegisterSpec(VyrEQelStRule& rule, VyrIQelStSpec* spec, const char* failureText, int traceSwitch,
                     const VyrQelGeometricFeature& feature, int& nbSpecs)
{
  int registered = 0;
  const HRESULT result = rule.RegisterSpec(spec, registered);
  if (FAILED(result))
  {
    if (failureText)
      VyrQelTraceServices::_Print->TraPrint("%s", failureText);
    spec->Dump(1, VyrQelTraceServices::_Print);
    return result;
  }
  if (registered)
  {
    ++nbSpecs;
    if (traceSwitch)
    {
      VyrQelTraceServices::_Print->TraPrint("Spec %d on GeometricFeature:%d\n", nbSpecs,
                                            feature.GetIdentifier());
      spec->Dump(1, VyrQelTraceServices::_Print);
    }
  }
  return result;
}

// Fills three neighbouring columns: a first column of 3 gives features in 3, features in scope in
// 4 and specs in 5.
void WriteStatistics(const char* table, int firstColumn, const char* specsCounter, int nbFeatures,
                     int nbInScope, int nbSpecs)
{
  if (!table || !StatisticsActive())
    return;
  VyrQelTraceServices::_Stats->AddColumnAttrValue(table, firstColumn, "nbStFeature", nbFeatures,
                                                  kStatsAggregate, kNoUnit, kStatsWeight, true);
  // Activity is asked again before each further column, so writing stops as soon as the statistics
  // are switched off, with the earlier columns already filled.
  if (!StatisticsActive())
    return;
  VyrQelTraceServices::_Stats->SumColumnAttrValue(table, firstColumn + 1, "nbStFeatInScope", nbInScope,
                                                  kStatsAggregate, kNoUnit, kStatsWeight);
  if (!StatisticsActive())
    return;
  VyrQelTraceServices::_Stats->SumColumnAttrValue(table, firstColumn + 2, specsCounter, nbSpecs,
                                                  kStatsAggregate, kNoUnit, kStatsWeight);
}

// Moves the features with one support and four corners to the end of the list in walk order; the
// others stay in front in their old order. With P no rectangle and a walk C, A, B, the list P, A,
// B, C becomes P, C, A, B.
HRESULT OrderRectangles(VyrIQelStudio* studio, VyrQelList<VyrQelGeometricFeature>& features, int globalStudio)
{
  if (!studio)
    return VYR_FAIL("rectangles ordered without a studio");
  VyrQelStListOfPartitions faces(10);
  VyrQelStListOfPartitions corners(40);
  // The opening 0 is needed: each later offset is computed from the last entry, and the first face
  // reads its start there.
  VyrRawCollint cornerStart{0};
  VyrQelMapPtrToPtr featureOfFace(32, 100);
  for (VyrQelGeometricFeature* feature : features)
  {
    if (!feature)
      break;
    VyrQelStListOfPartitions supports(2);
    // A feature that does not fit is skipped without an error and simply keeps its place in the
    // list.
    if (FAILED(SupportPartitions(studio, *feature, globalStudio, supports)) || supports.GetNumberOf() != 1)
      continue;
    VyrQelStListOfPartitions vertices(kRectangleCorners);
    bool switchSide = false;
    if (FAILED(CornerPartitions(studio, *feature, globalStudio, vertices, switchSide)))
      continue;
    // Only vertices may count as corners, so other dimensions are removed before the number is
    // compared with four.
    vertices.FilterDimension(0);
    if (vertices.GetNumberOf() != kRectangleCorners)
      continue;
    // The faces, corners and offsets must grow together, as CornersOf finds corners by position
    // alone. Two faces give the offsets 0, 4, 8.
    faces.Add(supports[0]);
    corners.Add(vertices);
    cornerStart.Append(cornerStart[cornerStart.Size()] + kRectangleCorners);
    featureOfFace.Add(supports[0], feature);
  }
  if (faces.GetNumberOf() == 0)
    return S_OK;
  VyrQelStListOfPartitions sorted(faces);
  // A failing sort returns before the caller's list has been touched.
  VYR_TRY(VyrQelExtIStPartition2D::SortPartitions(sorted, cornerStart, corners, nullptr));
  // The sort reorders the faces only: their corners are read in the order they were gathered.
  const VyrQelStListOfPartitions walked = RectangleWalk(sorted, faces, cornerStart, corners).Walk();
  std::vector<VyrQelGeometricFeature*> ordered;
  for (VyrIQelStPartition* face : walked)
  {
    void* feature = nullptr;
    if (featureOfFace.Lookup(face, feature) >= 0)
      ordered.push_back(static_cast<VyrQelGeometricFeature*>(feature));
  }
  // All moved features are taken out before the first one is appended again, and this happens only
  // once the complete order is known.
  for (VyrQelGeometricFeature* feature : ordered)
    features.Remove(feature);
  for (VyrQelGeometricFeature* feature : ordered)
    features.Append(feature);
  return S_OK;
}

// Replaces the selection's ranges by the stored preferences. For a late type "Rule" and a
// parameter named "Radius" the keys are "RuleMinRadius" and "RuleMinRadiusValue", then the same
// with "Max".
HRESULT ReadScopePreferences(const VyrQelExtIRule& rule, const VyrSysPreferenceRepository& repository,
                             const char* mainLateType, std::initializer_list<int> indices)
{
  VyrQelFeatureSelection* selection = nullptr;
  if (FAILED(rule.GetSelection(selection)) || !selection)
    return VYR_FAIL("a rule without selection has no scope to read preferences for");
  const std::string prefix = mainLateType ? mainLateType : "";
  for (const int index : indices)
  {
    const VyrQelGeometricFeature::ParameterInfos* infos =
        VyrQelGeometricFeature::GetParameterInfos(selection->GetType(), index);
    // An index that the selection's type does not know is passed over.
    if (!infos)
      continue;
    // Entry 0 is the minimum and entry 1 the maximum; the flag tells whether the bound is used.
    unsigned char flags[2] = {};
    double bounds[2] = {};
    VYR_TRY(selection->GetParameterRange(index, flags, bounds));
    const char* sides[2] = {"Min", "Max"};
    for (int side = 0; side < 2; ++side)
    {
      const std::string key = prefix + sides[side] + infos->Name;
      int used = flags[side];
      repository.ReadPreference(key.c_str(), used);  // a missing key keeps the selection's
      flags[side] = used != 0 ? 1 : 0;
      // The bound is read even when its flag is off, so the stored value is kept for the time it
      // is switched on.
      repository.ReadPreference((key + "Value").c_str(), bounds[side]);
    }
    // Ranges are written one parameter at a time, so a later failure leaves the earlier ones
    // already changed.
    VYR_TRY(selection->SetParameterRange(index, flags, bounds));
  }
  return S_OK;
}

// Appends the name, "=[", both bounds and the caller's closing text. With only the minimum used
// and "]" as closing, the part after the minimum reads ", -]".
HRESULT AppendRange(VyrUnicodeString& text, const VyrQelFeatureSelection& selection, int index,
                    const char* key, const char* defaultName, const VyrUnicodeString& closing,
                    VyrBaseUnknown* units)
{
  unsigned char flags[2] = {};
  double bounds[2] = {};
  VYR_TRY(selection.GetParameterRange(index, flags, bounds));
  const VyrQelGeometricFeature::ParameterInfos* infos =
      VyrQelGeometricFeature::GetParameterInfos(selection.GetType(), index);
  // A parameter without a known magnitude is shown as a length.
  const char* magnitude = infos && infos->Magnitude ? infos->Magnitude : "Length";
  const auto bound = [&](int side) {
    return flags[side] ? ShowValue(bounds[side], magnitude, units) : VyrUnicodeString("-");
  };
  text += Message(key, defaultName);
  text += "=[";
  text += bound(0);
  text += ", ";
  text += bound(1);
  text += closing;
  return S_OK;
}

VyrUnicodeString Message(const char* key, const char* defaultText)
{
  return VyrQelStFeatureRuleTexts::Message(key, defaultText);
}

VyrUnicodeString ShowValue(double value, const char* magnitude, VyrBaseUnknown* units)
{
  return VyrQelStFeatureRuleTexts::Value(magnitude, value, units);
}

// The pointer is overwritten without a look at its old content, so it must not hold an error that
// is still needed.
HRESULT MakeError(const char* key, int type, std::initializer_list<VyrUnicodeString> parameters,
                  VyrQelError*& error)
{
  error = VyrQelStFeatureRuleTexts::MakeError(key, type, parameters);
  return S_OK;
}
}  // namespace VyrQelStFeatureRuleFrame
