// The optimisation of a whole studio: passes of local operators partition by partition between
// global smoothings, then the clean-up, projection and final split of bad quadrangles; and the
// quality report of the whole mesh.
#include "VyrQelStudioBase.h"

#include "VyrIQelConnectivity.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelCriterion.h"
#include "VyrIQelFeatureRecognitionServices.h"
#include "VyrMetaClass.h"
#include "VyrMsgCatalog.h"
#include "VyrQelCriteriaEvaluation.h"
#include "VyrQelDebugEvent.h"
#include "VyrQelDebugOptions.h"
#include "VyrQelDebugger.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelProgressManager.h"
#include "VyrQelStFace.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStRecombineTrias.h"
#include "VyrQelStSmooth.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStSplit.h"
#include "VyrQelTimer.h"
#include "VyrQelTraceServices.h"
#include "VyrRawCollint.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Both modes make at most three advances. With triangles only, pass 0 makes two and pass 1 one;
// otherwise each of the three passes makes one. The bar so reaches 75, or 50 when the smoothing of
// pass 0 is left out.
constexpr int kProgressStep = 25;
constexpr int kDebugEventOptimized = 6;
constexpr int kDebugEventOperation = 5;
constexpr int kDebuggerStopMode = 1;
constexpr int kHoleMinEdges = 3;
constexpr int kHoleMaxEdges = 10;
constexpr int kCircularHoleEdges = 7;  // below: tested as circular
constexpr int kOblongHoleEdges = 7;
constexpr int kRectangularHoleEdges = 11;  // below: tested as rectangular
constexpr int kUserFlagFrozen = 0;
// The line under the start and the end of an optimisation in its trace.
constexpr const char* kSeparator = "------------------------------------------------------------\n";

// The processor time since a reading of the timer, in the timer's milliseconds.
double Since(double start)
{
  // The timer is read with 0 for an absolute value, so readings can be nested: the start of a pass
  // does not disturb the start of the whole optimisation.
  return VyrQelTimer(0) - start;
}

VyrTrace* Print()
{
  return VyrQelTraceServices::_Print;
}

// The debugger's record: its event and its mode.
struct DebugState
{
  VyrQelDebugEvent event;
  VyrQelDebugOptions options;
};

// Refreshes both halves of the record. Callers read again after each Notify, so that a stop
// requested in the meantime is seen.
void Read(VyrQelDebugger& debugger, DebugState& state)
{
  debugger.Poll(state.event);
  debugger.GetState(state.options);
}

// The successor is read after the visit, so a visit must not remove the partition it is given. The
// static_cast is unchecked and requires that each partition's implementation is a
// VyrQelExtIStPartition.
template <class Visit>
void ForEachPartition(VyrQelStudioBase& studio, Visit visit)
{
  for (VyrIQelStPartition* partition = studio.GetFirstPartition(); partition; partition = partition->GetNext())
    visit(*static_cast<VyrQelExtIStPartition*>(partition->GetImpl()));
}
}  // namespace

// Wraps OptimizeInternal with the reasons not to run at all and with the debugger's events.
// S_FALSE stands for a run that was skipped or stopped, so callers that test only SUCCEEDED cannot
// tell it from a complete one.
HRESULT VyrQelStudioBase::Optimize(int mode, VyrBaseUnknown* progress, unsigned char optimizeSpecs)
{
  if (IsOutOfMemory())
    return E_OUTOFMEMORY;
  // Clears an exit request left from an earlier run; otherwise the first IsExitRequested test in
  // OptimizeInternal would end this one.
  ExitRequested(0);
  DebugState state;
  if (_Debugger)
  {
    Read(*_Debugger, state);
    if (state.event.StopRequest || state.options.Mode == kDebuggerStopMode)
      return S_FALSE;
  }
  // Being static, the switch is constructed once, at the first call that gets this far.
  static const VyrSwitch noOptimization("VyrQelNoOptimization");
  if (noOptimization.IsOn())
    return S_FALSE;
  // The local support mode is switched on for the optimisation only. OptimizeInternal has many
  // early returns, so the mode is reset here, after the call, where all of them pass.
  SetLocalSupportMode(1);
  const HRESULT result = OptimizeInternal(mode, progress, optimizeSpecs);
  SetLocalSupportMode(0);
  if (!_Debugger)
    return result;
  Read(*_Debugger, state);
  state.event.Kind = kDebugEventOptimized;
  _Debugger->Notify(state.event);
  Read(*_Debugger, state);
  // A stop request outranks the result: even a failure code is then returned as S_FALSE.
  return state.event.StopRequest ? S_FALSE : result;
}

namespace
{
// Simplex mode: every meshed face partition that may be optimised topologically holds triangles
// only.
bool IsSimplexMode(VyrQelStudioBase& studio, int editingMode)
{
  for (VyrIQelStPartition* partition = studio.GetFirstPartition(); partition; partition = partition->GetNext())
  {
    // Partitions without a mesh say nothing about the kind of elements. A studio with no meshed
    // face partition therefore falls through to true.
    if (partition->GetDimension() != 2 || partition->GetMeshState() != VyrQelStMeshMeshed)
      continue;
    // In editing mode 0 a face that may not be changed topologically is left out. One such face
    // with quadrangles beside triangle-only faces still gives simplex mode; in other editing modes
    // the same face makes it false.
    if (editingMode == 0 && !partition->IsTopoOpimizable())
      continue;
    if (!partition->IsSimplexOnly())
      return false;
  }
  return true;
}

// The smoothings and the progress bar of the optimisation.
class OptimizeProgress
{
public:
  OptimizeProgress(VyrQelStudioBase& studio, VyrBaseUnknown* progress) : _studio(studio), _progress(progress)
  {}

  HRESULT Advance()
  {
    // The value moves on even without a progress object, in which case nothing is displayed and
    // the step succeeds.
    _value += kProgressStep;
    if (!_progress)
      return S_OK;
    const VyrUnicodeString message = VyrMsgCatalog::BuildMessage("VyrQelErrorPanel", "VyrQelCmdOptimProgression");
    return FAILED(VyrQelProgressManager::UpdateProgressBar(_studio.GetBase(), message, _value, 1)) ? E_FAIL : S_OK;
  }

private:
  VyrQelStudioBase& _studio;
  VyrBaseUnknown* _progress;
  int _value = 0;
};

void Smooth(VyrQelStudioBase& studio, int iterations, int mode, unsigned char skip)
{
  VyrQelStSmooth::Smooth(&studio, iterations, static_cast<VyrQelStSmooth::SmoothMode>(mode), 1, nullptr, 0.0, skip,
                         0);
}
}  // namespace

// Runs two passes in simplex mode and three otherwise. The local operators and smoothings work
// under temporary marks, namely frozen nodes and holes without smoothing, which are taken back
// near the end. Exit requests are tested after the long steps and end the run with S_FALSE.
HRESULT VyrQelStudioBase::OptimizeInternal(int mode, VyrBaseUnknown* progress, int optimizeSpecs)
{
  const bool simplexMode = IsSimplexMode(*this, _EditingMode);
  const int passes = simplexMode ? 2 : 3;
  if (_VerboseMode)
  {
    char start[64];
    std::snprintf(start, sizeof(start), "Studio Update Global:%d  Start\n", mode);
    Print()->TraPut(1, start);
    Print()->TraPut(2, kSeparator);
  }
  if (!_CriteriaSet)
    return S_FALSE;
  ResetActivePartition(0);
  const double start = VyrQelTimer(0);

  // The state has to be read before UnOptimized clears it, because it decides whether pass 0
  // smooths. Mode 0 sets it to 0 and so always gets that smoothing.
  int wasOptimized = IsOptimized();
  bool checkErrors = false;
  if (mode)
  {
    UnOptimized();
    // The result is kept for the end: a mesh that already fails this check is not checked again
    // after the optimisation.
    checkErrors = CheckMesh(2, 0) != 0;
  }
  else
    wasOptimized = 0;
  // All marks start clean, so that from here on a modified mark means a change made by this run.
  // NeedsOptim and UpdateToOptimFlags depend on that.
  ResetToOptim();
  ResetHasBeenModified();
  ResetQualityStatus();

  VyrQelStListOfObjects frozen;
  VYR_TRY(VyrQelStSmooth::FreezeNodesByConstraints(this, frozen));
  // The flag marks the listed objects for the sweep at the end. That sweep goes through the
  // objects then present in the partitions, not through this list, whose pointers may be out of
  // date once operators have removed objects.
  for (VyrQelStObject* object : frozen)
    object->FlagOn(kUserFlagFrozen);

  VyrQelStListOfPartitions holes;
  // The switch works in the negative: when it is on, the holes keep being smoothed.
  static const VyrSwitch keepHoleSmoothing("VyrQelNoDisableSmoothingHoles");
  if (!keepHoleSmoothing.IsOn() && !IsSimplexOnly())
    DisableSmoothingForHoles(holes);

  if (optimizeSpecs && _SpecsManager)
  {
    // The specifications are optimised once before the passes with 0 and after each pass with the
    // pass number plus one, so the steps run 0 to 2 in simplex mode and 0 to 3 otherwise.
    _SpecsManager->OptimizeSpecifications(0);
    if (IsExitRequested())
      return S_FALSE;
  }

  VyrQelStListOfPartitions toOptimize;
  // The list is made once and serves all the passes. Partitions that are not meshed or are already
  // optimised never enter it.
  ForEachPartition(*this, [&](VyrQelExtIStPartition& partition) {
    if (partition.GetMeshState() == VyrQelStMeshMeshed && !partition.IsOptimized())
      toOptimize.Add(&partition);
  });
  if (!simplexMode)
    toOptimize.SortByDimension();

  OptimizeProgress bar(*this, progress);
  int updated = 0;
  for (int pass = 0; pass < passes; ++pass)
  {
    int attempted = 0;
    int executed = 0;
    ResetCountMeshOperators();
    const double passStart = VyrQelTimer(0);
    for (VyrIQelStPartition* item : toOptimize)
    {
      auto& partition = *static_cast<VyrQelExtIStPartition*>(item->GetImpl());
      // Asked again in each pass, since a partition that was open when the list was made may have
      // become optimised since.
      if (partition.IsOptimized())
        continue;
      // From the second pass on, a face or region partition with no change in or around it gets a
      // full argument of 0. It is still called, only with that argument; pass 0 and partitions of
      // dimension 0 or 1 always get 1.
      const bool skip = !simplexMode && pass > 0 && partition.GetDimension() > 1 && !NeedsOptim(&partition);
      const unsigned char full = skip ? 0 : 1;
      // The counters run over all partitions of the pass, so the work of this one partition shows
      // only as a difference. If executed goes from 12 to 15, the second call below is made; if it
      // stays at 12, it is not.
      const int before = executed;
      VYR_TRY(partition.OptimizeMeshFromStudio(pass, attempted, executed, passes, 0,
                                               static_cast<unsigned char>(simplexMode), full));
      if (!simplexMode && pass == 0 && executed > before)
        VYR_TRY(partition.OptimizeMeshFromStudio(0, attempted, executed, passes, 1, 0, full));
      // Counting in the first pass only makes the final report count each partition once, however
      // many passes it went through.
      if (pass == 0)
        ++updated;
    }
    if (_Debugger)
    {
      DebugState state;
      Read(*_Debugger, state);
      state.event.Kind = kDebugEventOperation;
      state.event.Name = VyrUnicodeString("Optim_Topo");
      _Debugger->Notify(state.event);
      Read(*_Debugger, state);
      // The stop request of the debugger becomes the studio's exit request, so that the later
      // tests in this run see it too.
      ExitRequested(state.event.StopRequest);
      if (IsExitRequested())
        return S_FALSE;
    }
    if (optimizeSpecs && _SpecsManager)
    {
      _SpecsManager->OptimizeSpecifications(pass + 1);
      if (IsExitRequested())
        return S_FALSE;
    }
    if (_VerboseMode)
    {
      if (mode >= 0)
        PrintCountMeshOperators(pass);
      Print()->TraPrint("Pass:%d Number Of Topological Operations  Try: %d Executed: %d\n", pass, attempted,
                        executed);
      VyrQelTraceServices::_Perfo->TraPrint(" Cpu: %f \n", Since(passStart));
    }
    // Left out when the mesh was already optimised and a nonzero mode was given.
    if (pass == 0 && !wasOptimized)
    {
      Smooth(*this, 1, 1, static_cast<unsigned char>(simplexMode));
      if (IsExitRequested())
        return S_FALSE;
      VYR_TRY(bar.Advance());
    }
    // Simplex mode smooths this way after each pass. With mixed elements it begins at the second
    // pass, so pass 0 has only the smoothing above.
    if (simplexMode || pass >= 1)
    {
      Smooth(*this, 1, 2, 0);
      if (IsExitRequested())
        return S_FALSE;
      VYR_TRY(bar.Advance());
    }
    // Turns the changes of this pass into the work list of the next one. After the last pass no
    // one would read it.
    if (!simplexMode && pass < passes - 1)
      UpdateToOptimFlags();
  }

  if (simplexMode)
  {
    Smooth(*this, 1, 1, 1);
    if (IsExitRequested())
      return S_FALSE;
  }
  else
  {
    static const VyrSwitch noRecombineClean("VyrQelNoRecombineTrianglesClean");
    if (!noRecombineClean.IsOn() && !IsSimplexOnly())
    {
      int attempted = 0;
      int executed = 0;
      VyrQelStRecombineTrias::CleanTriangles(this, true, true, attempted, executed);
    }
    static const VyrSwitch convergence("VyrQelLaplacianConvergence");
    Smooth(*this, convergence.IntValue(1), 1, 0);
    if (IsExitRequested())
      return S_FALSE;
  }
  if (!IsSimplexOnly())
    VYR_TRY(ProjectOnSupport(1));
  // The splitting turns bad quadrangles into triangles, so it is left out when _MinimizeSimplex is
  // set. It follows the projection and therefore judges the quadrangles in their projected
  // positions.
  if (_MinimizeSimplex == 0)
  {
    int attempted = 0;
    int executed = 0;
    const VyrQelStQualityFilter filter{VyrQelStQualityFilter::Bad, 1.0};
    VYR_TRY(VyrQelStSplit::SplitQuads(this, attempted, executed, &filter, 1, 0));
    if (_VerboseMode)
      Print()->TraPrint("Bad Quads Final Split   Attempted: %8d  Executed: %8d \n", attempted, executed);
    if (IsExitRequested())
      return S_FALSE;
  }
  if (!simplexMode)
  {
    // This step takes _CriteriaSetForUser, whereas the test at the start of the run looks at
    // _CriteriaSet.
    VyrQelStSmooth::SmoothBadElements(this, _CriteriaSetForUser);
    if (IsExitRequested())
      return S_FALSE;
  }
  // The list holds only partitions that were smoothable before, so setting them all back to 1
  // restores their state exactly.
  for (VyrIQelStPartition* hole : holes)
    hole->SetSmoothable(1, 0);
  ForEachPartition(*this, [](VyrQelExtIStPartition& partition) {
    for (int type = 0; type < kVyrQelStNumberOfTypes; ++type)
      for (VyrQelStObject* object = partition.GetFirst(type); object; object = object->GetNext())
        if (object->Flag(kUserFlagFrozen))
        {
          object->UnFreeze();
          object->FlagOff(kUserFlagFrozen);
        }
  });
  if (mode && !checkErrors)
    CheckMesh(2, 0);
  Optimized();
  if (_VerboseMode)
  {
    Print()->TraPrint("Number Of Partitions Updated: %d   Total: %d\n", updated, static_cast<int>(_NbPartitions));
    Print()->TraPut(1, "Studio Update End\n");
    Print()->TraPut(2, kSeparator);
    VyrQelTraceServices::_Perfo->TraPrint("Studio Update Cpu:%f\n", Since(start));
  }
  return S_OK;
}

// Marks -----------------------------------------------------------------------------------------

int VyrQelStudioBase::NeedsOptim(VyrIQelStPartition* partition)
{
  if (!partition)
    return 0;
  auto* own = dynamic_cast<VyrQelExtIStPartition*>(partition->GetImpl());
  if (partition->GetDimension() < 2 || (own && own->GetToOptimize()))
    return 1;
  unsigned int n = 0;
  VyrIQelStPartition** fathers = partition->GetFathers(n);
  for (unsigned int i = 0; i < n; ++i)
  {
    auto* father = dynamic_cast<VyrQelExtIStPartition*>(fathers[i]->GetImpl());
    if (!father)
      continue;
    // UpdateToOptimFlags clears the modified marks between passes, so a mark found here comes from
    // a partition already treated in the current pass. Changes of earlier passes arrive through
    // GetToOptimize instead.
    if (father->GetModified())
      return 1;
    unsigned int m = 0;
    VyrIQelStPartition** grand = father->GetFathers(m);
    for (unsigned int j = 0; j < m; ++j)
      if (auto* up = dynamic_cast<VyrQelExtIStPartition*>(grand[j]->GetImpl()); up && up->GetModified())
        return 1;
  }
  return 0;
}

// The order matters: old flags are dropped first, the new ones are derived from the modified
// marks, and only then are those marks cleared for the next pass.
void VyrQelStudioBase::UpdateToOptimFlags()
{
  ResetToOptim();
  ForEachPartition(*this, [this](VyrQelExtIStPartition& partition) {
    if (partition.GetModified())
    {
      partition.SetToOptimize(1);
      UpdateNeighborFlags(&partition);
    }
  });
  ResetHasBeenModified();
}

// Passes a change on a point or curve to the partitions it bounds. A modified curve flags its
// faces; a modified point flags its curves and, one level further, their faces. A modified face
// flags no neighbours.
void VyrQelStudioBase::UpdateNeighborFlags(VyrIQelStPartition* partition)
{
  if (!partition || partition->GetDimension() > 1)
    return;
  unsigned int n = 0;
  VyrIQelStPartition** sons = partition->GetSons(n);
  for (unsigned int i = 0; i < n; ++i)
  {
    if (auto* son = dynamic_cast<VyrQelExtIStPartition*>(sons[i]->GetImpl()))
      son->SetToOptimize(1);
    if (partition->GetDimension() != 0)
      continue;
    unsigned int m = 0;
    VyrIQelStPartition** grand = sons[i]->GetSons(m);
    for (unsigned int j = 0; j < m; ++j)
      if (auto* face = dynamic_cast<VyrQelExtIStPartition*>(grand[j]->GetImpl()))
        face->SetToOptimize(1);
  }
}

void VyrQelStudioBase::ResetToOptim()
{
  ForEachPartition(*this, [](VyrQelExtIStPartition& partition) { partition.SetToOptimize(0); });
}

void VyrQelStudioBase::ResetHasBeenModified()
{
  ForEachPartition(*this, [](VyrQelExtIStPartition& partition) { partition.ResetModified(); });
}

void VyrQelStudioBase::ResetQualityStatus()
{
  ForEachPartition(*this, [](VyrQelExtIStPartition& partition) {
    // Quality is reset on these four types only; other types a partition may hold are left alone.
    for (const int type : {VyrQelStTypeNode, VyrQelStTypeEdge, VyrQelStTypeFace, VyrQelStTypeRegion})
      for (VyrQelStObject* object = partition.GetFirst(type); object; object = object->GetNext())
        object->SetQuality(0);
  });
}

// Finds small free contours that are circular, oblong or rectangular holes and turns off smoothing
// on their curves, so that the hole keeps its shape. The caller gets exactly the curves changed
// here and has to turn them on again.
HRESULT VyrQelStudioBase::DisableSmoothingForHoles(VyrQelStListOfPartitions& list)
{
  list.Reset();
  if (!_FeatureRecognitionServices)
    return S_FALSE;
  VyrIQelFeatureRecognitionServices& services = *_FeatureRecognitionServices;
  for (VyrIQelStPartition* face = GetFirstPartition(); face; face = face->GetNext())
  {
    if (face->GetDimension() != 2)
      continue;
    VyrQelStListOfPartitions contours;
    int* starts = nullptr;
    const int count = face->GetContours(contours, starts, 0);
    // GetContours hands over an array made with new[]; the unique_ptr frees it on each way out of
    // the loop body.
    const std::unique_ptr<int[]> owned(starts);
    for (int c = 0; c < count; ++c)
    {
      // Contour c takes the entries from starts[c] up to but not including starts[c + 1]. With
      // starts 0, 1, 5 the first contour is entry 0 and the second entries 1 to 4. Empty contours
      // are skipped because the first entry is read below.
      if (starts[c + 1] <= starts[c])
        continue;
      bool candidate = true;
      bool smoothable = false;
      int edges = 0;
      for (int i = starts[c]; i < starts[c + 1]; ++i)
      {
        VyrIQelStPartition* edge = contours[i];
        // A curve with more than one son is shared with another face, so the contour is no free
        // hole. One such curve rules out the whole contour.
        if (edge->GetNumberOfSons() != 1)
          candidate = false;
        if (edge->IsSmoothable())
          smoothable = true;
        edges += edge->GetNumberOf(VyrQelStTypeEdge);
      }
      // Without a single smoothable curve there is nothing to turn off, and contours outside 3 to
      // 10 mesh edges are not taken for small holes.
      if (!candidate || !smoothable || edges < kHoleMinEdges || edges > kHoleMaxEdges)
        continue;
      VyrRawCollint tag;
      // The tag of the first curve alone stands for the contour in all the recognition calls.
      tag.Append(static_cast<int>(contours[starts[c]]->GetTag()));
      bool hole = false;
      if (FAILED(services.IsHoleContour(tag, hole)) || !hole)
        continue;
      bool kept = false;
      bool tested = false;
      // The shapes are tried in turn until one fits. With 5 edges that is circular, oblong, then
      // rectangular; with 7, oblong then rectangular; with 9, rectangular only. The answers start
      // as false, so a call that sets nothing counts as no.
      if (edges < kCircularHoleEdges)
      {
        double perimeter = -1.0;
        double diameter = -1.0;
        bool circular = false;
        services.IsCircularHole(tag, circular, perimeter, diameter);
        kept = circular;
        tested = true;
      }
      if (!kept && edges <= kOblongHoleEdges)
      {
        bool oblong = false;
        services.IsOblongHole(tag, oblong);
        kept = oblong;
        tested = true;
      }
      if (!kept && (tested || edges < kRectangularHoleEdges))
      {
        bool convex = false;
        services.IsConvexHole(tag, convex);
        bool rectangular = false;
        if (convex)
          services.IsRectangularHole(tag, rectangular);
        kept = convex && rectangular;
      }
      if (!kept)
        continue;
      for (int i = starts[c]; i < starts[c + 1]; ++i)
        if (contours[i]->IsSmoothable())
        {
          contours[i]->SetSmoothable(0, 0);
          list.Add(contours[i]);
        }
    }
  }
  return S_OK;
}

void VyrQelStudioBase::PrintCountMeshOperators(int) const
{
  struct Line
  {
    const char* format;
    VyrQelStOperator pair;
  };
  static constexpr Line kLines[] = {
      {"SplitQuads:            Try: %8d Executed: %8d \n", VyrQelStOperator::SplitQuads},
      {"MergeQuads:            Try: %8d Executed: %8d \n", VyrQelStOperator::MergeQuads},
      {"MergeTrias:            Try: %8d Executed: %8d \n", VyrQelStOperator::MergeTrias},
      {"CombinesTrias:         Try: %8d Executed: %8d \n", VyrQelStOperator::CombinesTrias},
      {"CombinesQuad:          Try: %8d Executed: %8d \n", VyrQelStOperator::CombinesQuad},
      {"Swaps:                 Try: %8d Executed: %8d \n", VyrQelStOperator::Swaps},
      {"CondenseTriangles:     Try: %8d Executed: %8d \n", VyrQelStOperator::CondenseTriangles},
      {"SuppressInternalNodes: Try: %8d Executed: %8d \n", VyrQelStOperator::SuppressInternalNodes},
      {"CondenseTriVertex:     Try: %8d Executed: %8d \n", VyrQelStOperator::CondenseTriVertex},
      {"SplitBoundaryEdges:    Try: %8d Executed: %8d \n", VyrQelStOperator::SplitBoundaryEdges},
      {"CondenseElements:      Try: %8d Executed: %8d \n", VyrQelStOperator::CondenseElements},
      {"SplitEdges:            Try: %8d Executed: %8d \n", VyrQelStOperator::SplitEdges},
      {"CondenseBadHeight:     Try: %8d Executed: %8d \n", VyrQelStOperator::CondenseBadHeight},
      {"OverconnectedNodes:    Try: %8d Executed: %8d \n", VyrQelStOperator::OverconnectedNodes},
      {"CondenseTriangleFE:    Try: %8d Executed: %8d \n", VyrQelStOperator::CondenseTriangleFE},
      {"CleanIrregularities:   Try: %8d Executed: %8d \n", VyrQelStOperator::CleanIrregularities},
      {"RemoveIrrTrias:        Try: %8d Executed: %8d \n", VyrQelStOperator::RemoveIrrTrias},
      {"MoveTrias:             Try: %8d Executed: %8d \n", VyrQelStOperator::MoveTrias},
  };
  for (const Line& line : kLines)
  {
    // The counts are those since the last ResetCountMeshOperators, which OptimizeInternal calls at
    // the start of each pass. They are cast to int because the formats use %8d.
    unsigned int attempted = 0;
    unsigned int executed = 0;
    GetOperatorCounts(line.pair, attempted, executed);
    Print()->TraPrint(line.format, static_cast<int>(attempted), static_cast<int>(executed));
  }
}

// Quality report --------------------------------------------------------------------------------

namespace
{
struct CriterionTotals
{
  // The criterion is only borrowed from the criteria set, which has to outlive these totals.
  const VyrIQelCriterion* criterion = nullptr;
  double sum = 0.0;
  double minimum = 0.0;
  double maximum = 0.0;
};

// Triangles and quadrangles are kept apart because each has its own connectivity and engine, and a
// criterion may be available for only one of them.
struct KindTotals
{
  VyrIQelConnectivity* connectivity = nullptr;
  std::unique_ptr<VyrQelGeometricalEngine> engine;
  std::vector<CriterionTotals> criteria;
  int count = 0;
};
}  // namespace

// Evaluates the faces with three or four nodes and prints totals by kind and overall. The average
// is 0 when there is no such face or when the method fails.
HRESULT VyrQelStudioBase::AnalyzeQuality(double& average, VyrIQelCriteriaSet* criteriaSet)
{
  average = 0.0;
  // A null argument selects the studio's own set; only when that is null as well does the method
  // fail below, after the trace line.
  VyrIQelCriteriaSet* set = criteriaSet ? criteriaSet : _CriteriaSet;
  Print()->TraPrint("\n %s%d AnalyzeQuality CriteriaSet: %x \n", GetMetaObject()->GetName(), static_cast<int>(_Tag),
                    static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(set)));
  KindTotals kinds[2];
  kinds[0].connectivity = VyrQelStFace::GetConnectivity(VyrQelStFace::Tr3);
  kinds[1].connectivity = VyrQelStFace::GetConnectivity(VyrQelStFace::Qd4);
  if (!set)
    return E_UNEXPECTED;
  for (KindTotals& kind : kinds)
  {
    if (!kind.connectivity)
      return E_UNEXPECTED;
    kind.engine.reset(kind.connectivity->CreateGeometricalEngine());
    if (!kind.engine)
      return E_UNEXPECTED;
    // Criteria are numbered from 1, so the last index equals the number of criteria.
    for (int i = 1; i <= set->GetNumberOfCriteria(); ++i)
    {
      const VyrIQelCriterion* criterion = set->GetCriterion(i);
      const VyrQelCriterionRecord* record = nullptr;
      // A criterion has to be available for this kind of element and have a record in the set for
      // it, so the two kinds may report different lists.
      if (criterion && criterion->IsAvailable(kind.connectivity) &&
          SUCCEEDED(set->GetRecord(criterion, kind.connectivity, record)))
        kind.criteria.push_back({criterion});
    }
  }
  double weightedSum = 0.0;
  double weightedMinimum = 100.0;
  double weightedMaximum = 0.0;
  int elements = 0;
  HRESULT result = S_OK;
  for (VyrIQelStPartition* partition = GetFirstPartition(); partition; partition = partition->GetNext())
    for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    {
      VyrQelStListOfObjects nodes;
      face->GetComposition(nodes);
      const int n = nodes.GetNumberOf();
      // Faces with another number of nodes are passed over and not counted, so the averages and
      // percentages refer to triangles and quadrangles alone.
      if (n != 3 && n != 4)
        continue;
      KindTotals& kind = kinds[n == 3 ? 0 : 1];
      // The coordinates are stored in a row, node i at 3 * i; node 2 starts at 6. The vector has
      // its full size from the start, so the pointers kept in corners stay valid.
      std::vector<double> xyz(static_cast<std::size_t>(3 * n));
      std::vector<const double*> corners;
      for (int i = 0; i < n; ++i)
      {
        nodes[i]->GetCenter(xyz.data() + 3 * i);
        corners.push_back(xyz.data() + 3 * i);
      }
      result = kind.engine->Init(corners.data());
      VyrQelCriteriaEvaluation evaluation;
      if (SUCCEEDED(result))
        result = set->Evaluate(*kind.engine, evaluation);
      // One face that cannot be evaluated ends the whole analysis; the sums gathered so far are
      // dropped and nothing more is printed.
      if (FAILED(result))
        return result;
      for (CriterionTotals& totals : kind.criteria)
      {
        double value = 0.0;
        if (FAILED(totals.criterion->Evaluate(*kind.engine, value)))
          continue;
        totals.sum += value;
        // The first element of a kind sets both bounds, because the initial 0.0 is no measured
        // value. This relies on kind.count being raised only after this loop.
        totals.minimum = kind.count == 0 ? value : std::min(totals.minimum, value);
        totals.maximum = kind.count == 0 ? value : std::max(totals.maximum, value);
      }
      const double weighted = evaluation.Quality;
      weightedSum += weighted;
      weightedMinimum = std::min(weightedMinimum, weighted);
      weightedMaximum = std::max(weightedMaximum, weighted);
      ++kind.count;
      ++elements;
    }
  auto report = [](const KindTotals& kind) {
    for (const CriterionTotals& totals : kind.criteria)
      Print()->TraPrint("Criteria : %-11s  Average : %g Minimum %g Maximun %f \n", totals.criterion->GetName(),
                        totals.sum / kind.count, totals.minimum, totals.maximum);
  };
  if (kinds[0].count)
  {
    // The share is taken of the counted elements: 30 triangles beside 90 quadrangles print as
    // 25.00%. The test on the count also keeps the division in report from dividing by zero.
    Print()->TraPrint("Number of Triangles : %d ( %6.2f%% )\n", kinds[0].count, 100.0 * kinds[0].count / elements);
    report(kinds[0]);
  }
  if (kinds[1].count)
  {
    Print()->TraPrint("Number of Quadrangles : %d \n", kinds[1].count);
    report(kinds[1]);
  }
  if (elements)
  {
    average = weightedSum / elements;
    Print()->TraPrint("Number of Elements : %d \n", elements);
    Print()->TraPrint("WeightedCriteria  Average : %g Minimum %g Maximun %f \n", average, weightedMinimum,
                      weightedMaximum);
  }
  return result;
}
