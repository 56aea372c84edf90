// The node smoothing operator and its passes over studios, partitions, node lists and bad elements.
#include "VyrQelStSmooth.h"

#include "VyrFatalError.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathVector.h"
#include "VyrQel1DPointOnSupport.h"
#include "VyrQelDebugEvent.h"
#include "VyrQelDebugger.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelSort.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStLineCornerLocal.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMerge.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStStack.h"
#include "VyrQelStudioBase.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTimer.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

namespace
{
const char* const kClassName = "VyrQelStSmooth";

// The smoothing counters of the nodes, kept for the life of a pass. A node is looked up at every
// pop of a pass: a plain hash map, whose buckets stay allocated from one pass to the next.
class SmoothingCounters
{
public:
  int Get(const VyrQelStNode* node) const
  {
    const auto found = _Counts.find(node);
    return found == _Counts.end() ? 0 : found->second;
  }
  void Increment(const VyrQelStNode* node) { ++_Counts[node]; }
  // Clearing the map wipes all its buckets, which stay as many as the largest pass needed: after
  // a pass that counted few nodes for them, the nodes are taken out one by one instead.
  void Reset()
  {
    if (_Counts.size() * kSparseBuckets >= _Counts.bucket_count())
      _Counts.clear();
    while (!_Counts.empty())
      _Counts.erase(_Counts.begin());
  }

private:
  static constexpr std::size_t kSparseBuckets = 8;  // buckets per node above which nodes go one by one
  std::unordered_map<const VyrQelStNode*, int> _Counts;
};

SmoothingCounters& Counters()
{
  static SmoothingCounters counters;
  return counters;
}

// The show request of the studio's debugger, as every operator makes it.
struct DebugRequest
{
  VyrQelDebugger* debugger = nullptr;
  VyrQelDebugEvent record;
};

bool ListElementsSelected(VyrQelStQualityEvaluator& loader, VyrQelStQualityEvaluator& judge,
                          VyrQelStNode* node, VyrQelStListOfObjects& elements,
                          const VyrQelStQualityFilter& filter, unsigned char skip)
{
  elements.Reset();
  if (FAILED(node->GetAllElements(elements)) || elements.GetNumberOf() == 0)
    return false;
  // The judge rates with its own evaluator: a node it leaves out needs no load.
  if (!judge.IsSelected(elements, &filter, skip))
    return false;
  loader.Init();
  for (VyrQelStObject* element : elements)
    loader.AddElement(element);
  return true;
}

// A line made through the nodes of a mesh (the outline of a studio built on a mesh) bends at its
// nodes. A node may slide along the line where it runs straight or gently curved; a node at a corner
// of the line would cut that corner off the outline, whichever way it slid.
constexpr double kLineCornerAngle = 30.0;  // degrees of turn from straight at which a line has a corner
// Of the shorter side at a point of a line: a node that close to the point lies on it.
constexpr double kAtLinePointRatio = 1e-4;
// The points of a line are kept in single precision: a node that stood on a point lies off it by the
// rounding of the point's coordinates, which far from the origin outgrows a share of a short side.
// Four units of the last place of the point's largest coordinate cover that rounding.
constexpr double kLinePointRounding = 4.0 * std::numeric_limits<float>::epsilon();

// The point of the line next to point i in the given sense (+1 or -1) that stands apart from it, a
// closed line running on through its closing point; -1 at an end of an open line.
int NeighbourPoint(const VyrQelTessCurve& curve, int i, int sense, VyrMathVector& side)
{
  const int n = curve.GetNumberOfPoints();
  double origin[3];
  curve.GetCoordinatesAt(i, origin);
  int k = i;
  for (int step = 1; step < n; ++step)
  {
    k += sense;
    if (k < 0 || k >= n)
    {
      if (!curve.IsClose())
        return -1;
      k = k < 0 ? n - 1 : 0;
    }
    double xyz[3];
    curve.GetCoordinatesAt(k, xyz);
    side = VyrMathVector(xyz) - VyrMathVector(origin);
    if (side.Norm() > 0.0)
      return k;
  }
  return -1;
}

bool PartitionTaken(VyrIQelStPartition* partition, bool simplexStudio)
{
  return partition && !partition->IsOptimized() && partition->IsSmoothable() &&
         partition->GetDimension() >= 1 && (simplexStudio || !partition->IsADisc(0));
}
}  // namespace

bool VyrQelStSitsOnACornerOfItsLine(const VyrQelStNode* node)
{
  const auto* point = dynamic_cast<const VyrQel1DPointOnSupport*>(node->GetPosition());
  if (!point || point->Is0DPointOnSupport() || !point->GetCurve() || point->GetAbscissa() < 0.0)
    return false;
  const VyrQelTessCurve& curve = *point->GetCurve();
  if (curve.GetNumberOfPoints() < 3)
    return false;
  const double abscissa = point->GetAbscissa();
  int segment = 0;
  double onLine[3];
  curve.GetCoorOnTess(abscissa, segment, onLine);
  for (const int i : {segment, segment + 1})
  {
    VyrMathVector before;
    VyrMathVector after;
    if (NeighbourPoint(curve, i, -1, before) < 0 || NeighbourPoint(curve, i, 1, after) < 0)
      continue;
    double xyz[3];
    curve.GetCoordinatesAt(i, xyz);
    const double largest = std::max({std::abs(xyz[0]), std::abs(xyz[1]), std::abs(xyz[2])});
    const double shorter = std::min(before.Norm(), after.Norm());
    if (std::abs(abscissa - curve.GetLength(i)) >
        std::max(kAtLinePointRatio * shorter, kLinePointRounding * largest))
      continue;
    // The way in runs against the side before the point, the way out along the side after it.
    const double cosineOfTurn = -(before * after) / (before.Norm() * after.Norm());
    return cosineOfTurn < std::cos(kLineCornerAngle * M_PI / 180.0);
  }
  return false;
}

VyrQelStSmooth::VyrQelStSmooth(VyrIQelStudio* studio)
    : _Elements(std::make_unique<VyrQelStListOfObjects>(10)),
      _Studio(studio)
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
  if (!_Studio)
    return;
  _Evaluator = std::make_unique<VyrQelStQualityEvaluator>(_Studio);
  if (VyrIQelCriteriaSet* criteriaSet = _Studio->GetCriteriaSet())
    _Evaluator->SetCriteriaSet(criteriaSet);
}

VyrQelStSmooth::~VyrQelStSmooth() { VyrQelTraceServices::RegisterObject(2, this, kClassName); }

void VyrQelStSmooth::SetObject(VyrQelStNode* node)
{
  _Node = node;
  _Status = VyrQelStOpNotComputed;
  _Index = -1;
}

HRESULT VyrQelStSmooth::SetCriteriaSet(VyrIQelCriteriaSet* criteriaSet, SupportMode supportMode)
{
  _Evaluator = std::make_unique<VyrQelStQualityEvaluator>(_Studio);
  _Evaluator->SetSupportMode(supportMode);
  if (criteriaSet)
    _Evaluator->SetCriteriaSet(criteriaSet);
  if (_Ratings)
  {
    _Ratings->Clear();
    _Evaluator->SetRatingMemo(_Ratings.get());
    _Evaluator->KeepPushVerdicts();
  }
  return S_OK;
}

void VyrQelStSmooth::KeepRatings()
{
  if (!_Evaluator)
    return;
  if (!_Ratings)
    _Ratings = std::make_unique<VyrQelStQualityEvaluator::RatingMemo>();
  _Evaluator->SetRatingMemo(_Ratings.get());
  _Evaluator->KeepPushVerdicts();
}

VyrQelStSmooth::Status VyrQelStSmooth::TopologicalStatus()
{
  if (_Status != VyrQelStOpNotComputed)
    return _Status;
  _Status = VyrQelStOpTopologicallyInvalid;
  // A node on a corner of its line stays there, whoever asks for the smoothing: sliding it along the
  // line would cut the corner off.
  if (!_Node || _Node->IsFrozen() || VyrQelStSitsOnACornerOfItsLine(_Node) || !_Evaluator)
    return _Status;
  _Elements->Reset();
  if (FAILED(_Node->GetAllElements(*_Elements)) || _Elements->GetNumberOf() == 0)
    return _Status;
  _Evaluator->Init();
  for (VyrQelStObject* element : *_Elements)
    _Evaluator->AddElement(element);
  _Status = VyrQelStOpTopologicallyValid;
  return _Status;
}

VyrQelStSmooth::Status VyrQelStSmooth::GeometricalStatus(SmoothMode mode)
{
  if (_Status == VyrQelStOpValid)
    return _Status;
  if (_Status == VyrQelStOpNotComputed)
    TopologicalStatus();
  if (_Status == VyrQelStOpTopologicallyInvalid)
    return _Status;
  _Status = VyrQelStOpGeometricallyInvalid;
  if (!_Evaluator || !_Node)
    return _Status;
  _Index = _Evaluator->Find(_Node);
  if (_Index < 0)
    return _Status;
  int count = 0;
  VyrQelStQualityEvaluator::QENode* nodes = _Evaluator->GetQENodes(count);
  VyrQelStQualityEvaluator::QENode* node = &nodes[_Index];
  if (!node->_Point)
    _Evaluator->SetPoint(node, _Node->GetPosition());
  const HRESULT smoothed =
      (mode == VyrQelStQualityEvaluator::Offset || mode == VyrQelStQualityEvaluator::Gradient3D)
          ? _Evaluator->Smooth(node, mode, _Margin, _Offset)
          : _Evaluator->Smooth(node, mode, _Margin);
  if (SUCCEEDED(smoothed) && _Evaluator->GetSInfos()->_Moved)
    _Status = VyrQelStOpValid;
  return _Status;
}

int VyrQelStSmooth::Execute(int exportFlag)
{
  if (!_Node || !_Evaluator || _Status < VyrQelStOpValid || _Index < 0)
    return 0;
  int count = 0;
  VyrQelStQualityEvaluator::QENode* nodes = _Evaluator->GetQENodes(count);
  if (!nodes[_Index]._Committed)
    return 0;
  _Node->SetPosition(nodes[_Index]._Committed);
  if (exportFlag)
  {
    _Node->Export(0);
    for (VyrQelStObject* element : *_Elements)
      element->Export(0);
  }
  return 1;
}

VyrQelStQualityEvaluator* VyrQelStSmooth::GetQualityEvaluator()
{
  if (!_Evaluator)
  {
    VyrFatalErrorSimple("_QEval", "VyrQelStSmooth", 788);
    return nullptr;
  }
  if (_Status == VyrQelStOpNotComputed)
    TopologicalStatus();
  return _Status >= VyrQelStOpTopologicallyValid ? _Evaluator.get() : nullptr;
}

const VyrQelStQualityEvaluator::SmoothInfo* VyrQelStSmooth::GetSmoothInfo() const
{
  return _Evaluator ? _Evaluator->GetSInfos() : nullptr;
}

int VyrQelStSmooth::SmoothStepByStep(VyrQelStSmooth* smooth, int exportFlag, VyrQelStStack* stack,
                                     SmoothMode mode, int qualityMode, int smoothing1D, int count,
                                     unsigned char skip, unsigned char rejectBad)
{
  if (!smooth || !stack)
    return 0;
  auto* node = static_cast<VyrQelStNode*>(stack->PopBottom());
  if (!node)
    return 0;
  // Passed over before the status check, which in the quality-driven gradient mode would end the pass.
  if (node->IsFrozen() || VyrQelStSitsOnACornerOfItsLine(node))
    return 1;
  if (count && qualityMode && Counters().Get(node) >= kMaxSmoothingsOfANode)
    return 1;

  SmoothMode nodeMode = mode;
  VyrIQelStPartition* partition = node->GetPartition();
  if (mode == VyrQelStQualityEvaluator::Gradient && smoothing1D >= 1 && partition &&
      partition->GetDimension() == 1)
    nodeMode = VyrQelStQualityEvaluator::SmartLaplacian;

  smooth->SetObject(node);
  if (qualityMode && nodeMode == VyrQelStQualityEvaluator::Gradient)
  {
    if (smooth->TopologicalStatus() < VyrQelStOpTopologicallyValid)
      return 0;
    smooth->_Evaluator->Evaluate();
    const VyrQelStQEInfo* infos = smooth->_Evaluator->GetInfos();
    if (infos->_NbBad == 0 && infos->_NbWarning == 0)
      return 1;
  }
  if (smooth->GeometricalStatus(nodeMode) != VyrQelStOpValid)
    return 1;
  const VyrQelStQualityEvaluator::SmoothInfo* info = smooth->GetSmoothInfo();
  if (rejectBad && info->_After._NbBad > 0)
    return 1;
  smooth->Execute(exportFlag);
  if (!qualityMode)
    return 2;
  if (count)
    Counters().Increment(node);

  VyrQelStQualityFilter filter{VyrQelStQualityFilter::All, 1.0};
  if (nodeMode == VyrQelStQualityEvaluator::Gradient)
  {
    if (info->_After._NbBad == 0)
    {
      if (info->_After._NbWarning == 0)
        return 1;
      filter._Mode = VyrQelStQualityFilter::BadOrWarning;
    }
  }
  else if (qualityMode == 2 && info->_After._NbBad == 0 && info->_After._NbWarning == 0)
  {
    return 1;
  }
  VyrQelStQEInfo after = info->_After;
  smooth->_Evaluator->PushNode(stack, node, after, &filter, skip);
  return 2;
}

HRESULT VyrQelStSmooth::SmoothSortedInit(VyrIQelStudio* studio, VyrQelStStack* stack, SmoothMode mode, int,
                                         const VyrQelStQualityFilter* filter, unsigned char skip)
{
  if (!studio || !stack)
    return E_INVALIDARG;
  const VyrQelStQualityFilter fallback{mode == VyrQelStQualityEvaluator::Gradient
                                           ? VyrQelStQualityFilter::BadOrWarning
                                           : VyrQelStQualityFilter::All,
                                       1.0};
  const VyrQelStQualityFilter& used = filter ? *filter : fallback;
  if (studio->GetNumberOf(VyrQelStTypeNode) == 0)
    return S_FALSE;

  // Nothing moves here: an element met again from another of its nodes keeps its rating.
  VyrQelStQualityEvaluator::RatingMemo ratings;
  VyrQelStQualityEvaluator loader(studio);
  loader.SetRatingMemo(&ratings);
  VyrQelStQualityEvaluator judge(studio);
  const bool simplexStudio = studio->IsSimplexOnly() != 0;
  std::vector<VyrQelStNode*> nodes;
  std::vector<double> keys;
  VyrQelStListOfObjects elements(10);
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition;
       partition = partition->GetNext())
  {
    if (!PartitionTaken(partition, simplexStudio))
      continue;
    for (VyrQelStObject* object = partition->GetFirst(VyrQelStTypeNode); object; object = object->GetNext())
    {
      auto* node = static_cast<VyrQelStNode*>(object);
      if (node->GetSupportDimension() < 1)
        continue;
      if (!ListElementsSelected(loader, judge, node, elements, used, skip))
        continue;
      const int index = loader.Find(node);
      if (index < 0)
        continue;
      int count = 0;
      VyrQelStQualityEvaluator::QENode* records = loader.GetQENodes(count);
      if (FAILED(loader.SetPoint(&records[index], node->GetPosition())))
        continue;
      double direction[3];
      double key = 0.0;
      double slope = 0.0;
      const HRESULT computed = mode <= VyrQelStQualityEvaluator::SmartLaplacian
                                   ? loader.ComputeLaplacian(&records[index], direction, key)
                                   : loader.ComputeGradient(&records[index], direction, key, slope);
      if (FAILED(computed))
        continue;
      nodes.push_back(node);
      keys.push_back(mode <= VyrQelStQualityEvaluator::SmartLaplacian ? key : slope);
    }
  }
  std::vector<int> order(nodes.size());
  VYR_TRY(
      VyrQelSort::SortTab(static_cast<int>(nodes.size()), keys.data(), order.data(), VyrQelSort::Ascending));
  for (std::size_t i = nodes.size(); i-- > 0;)
    stack->PushTop(nodes[order[i]]);
  return S_OK;
}

HRESULT VyrQelStSmooth::SmoothSortedInit(VyrIQelStPartition* partition, VyrQelStStack* stack, SmoothMode)
{
  if (!partition || !partition->GetStudio())
    return VYR_FAIL("the partition has no studio");
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio->IsSimplexOnly() && partition->IsADisc(0))
    return S_OK;
  VyrQelStStack* work = nullptr;
  if (FAILED(studio->CreateStack(work)) || !work)
    return VYR_FAIL("the studio does not create a stack");
  std::unique_ptr<VyrQelStStack> elements(work);
  partition->GetLinkedElements(*elements);
  VyrQelStQualityEvaluator evaluator(studio);
  const VyrQelStQualityFilter all{VyrQelStQualityFilter::All, 1.0};
  evaluator.StackNodes(&all, elements.get(), stack);
  return S_OK;
}

namespace
{
void ShowRequest(VyrIQelStudio* studio, DebugRequest& request)
{
  request.debugger = studio->GetDebugger();
  if (!request.debugger)
    return;
  request.record.Clear();
  request.debugger->Poll(request.record);
}

// The start of a pass for the debugger, with its title when the debugger asks for it.
void ShowPassRequest(VyrIQelStudio* studio, DebugRequest& request, VyrQelStQualityEvaluator::SmoothMode mode,
                     int qualityMode, int n)
{
  ShowRequest(studio, request);
  if (request.debugger && request.record.BoxRequest)
    if (VyrTrace* print = VyrQelTraceServices::_Print)
      print->TraPrint(mode <= VyrQelStQualityEvaluator::SmartLaplacian
                          ? "Smoothing Barycentrique  Prop:%d NbVertices:%d NbMaxSmooth:%d\n"
                          : "Smoothing Gradient  Prop:%d NbVertices:%d NbMaxSmooth:%d\n",
                      qualityMode, n, 3 * n);
}

// The end of a pass for the debugger: 1 when the studio is asked to stop.
int ShowStep(VyrIQelStudio* studio, DebugRequest& request, const char* step)
{
  if (!request.debugger)
    return 0;
  request.record.Clear();
  request.debugger->Poll(request.record);
  request.record.Kind = 5;
  request.record.Name = step;
  request.debugger->Notify(request.record);
  request.debugger->Poll(request.record);
  studio->ExitRequested(request.record.StopRequest);
  return studio->IsExitRequested() ? 1 : 0;
}
}  // namespace

int VyrQelStSmooth::Smooth(VyrIQelStudio* studio, int iterations, SmoothMode mode, int qualityMode,
                           VyrIQelCriteriaSet* criteriaSet, double margin, unsigned char skip,
                           unsigned char rejectBad)
{
  if (!studio)
    return 0;
  const int n = static_cast<int>(studio->GetNumberOf(VyrQelStTypeNode));
  if (qualityMode)
    InitSmoothingCounters(studio);
  // Statuses stored under another criteria set would judge the candidates wrongly.
  if (criteriaSet)
    if (auto* base = dynamic_cast<VyrQelStudioBase*>(studio))
      base->ResetQualityStatus();

  DebugRequest request;
  ShowPassRequest(studio, request, mode, qualityMode, n);

  const double start = VyrQelTimer(0);
  VyrQelStSmooth smooth(studio);
  if (criteriaSet)
    smooth.SetCriteriaSet(criteriaSet, VyrQelStQualityEvaluator::NoSupport);
  if (margin > 0.0)
    smooth.SetMargin(margin);
  smooth.KeepRatings();

  const VyrQelStQualityFilter filter{mode == VyrQelStQualityEvaluator::Gradient
                                         ? VyrQelStQualityFilter::BadOrWarning
                                         : VyrQelStQualityFilter::All,
                                     1.0};
  int counted = 0;
  int total = 1;
  int remaining = 0;
  for (int iteration = 0; iteration < iterations; ++iteration)
  {
    VyrQelStStack* created = nullptr;
    if (FAILED(studio->CreateStack(created)) || !created)
      return 0;
    std::unique_ptr<VyrQelStStack> stack(created);
    SmoothSortedInit(studio, stack.get(), mode, 0, &filter, skip);
    total += n;
    int processed = 0;
    while (processed < 3 * n)
    {
      const int answer = SmoothStepByStep(&smooth, 0, stack.get(), mode, qualityMode,
                                          studio->GetSmooth1DMode(), 1, skip, rejectBad);
      if (answer == 0)
        break;
      ++processed;
      if (answer == 2)
        ++counted;
    }
    if (processed >= 3 * n)
      remaining += stack->GetNumberOfObjects();
  }

  if (studio->GetVerboseMode())
    if (VyrTrace* print = VyrQelTraceServices::_Print)
    {
      print->TraPrint(
          "Nombre d iteration %d Mode %d Total Number of Smooths %d  Remaining Smooths %d (%6.2f %%) \n",
          iterations, static_cast<int>(mode), counted, remaining,
          static_cast<double>(static_cast<float>(remaining) * 100.0f / static_cast<float>(total)));
      print->TraPrint("Cpu Smoothing : %f \n", VyrQelTimer(0) - start);
    }
  if (ShowStep(studio, request,
               mode >= VyrQelStQualityEvaluator::Gradient ? "Optim_Smooth_Gradient"
                                                          : "Optim_Smooth_Laplacian"))
    return 1;
  return counted;
}

HRESULT VyrQelStSmooth::Smooth(VyrIQelStudio* studio, int iterations, SmoothMode mode, int qualityMode,
                               int firstNewTag)
{
  if (!studio)
    return E_INVALIDARG;
  const int n = static_cast<int>(studio->GetNumberOf(VyrQelStTypeNode));
  if (qualityMode)
    InitSmoothingCounters(studio);
  DebugRequest request;
  ShowPassRequest(studio, request, mode, qualityMode, n);
  const double start = VyrQelTimer(0);
  VyrQelStSmooth smooth(studio);
  smooth.KeepRatings();
  const VyrQelStQualityFilter filter{VyrQelStQualityFilter::BadOrWarning, 1.0};
  int counted = 0;
  int total = 1;
  int remaining = 0;
  for (int iteration = 0; iteration < iterations; ++iteration)
  {
    VyrQelStStack* created = nullptr;
    if (FAILED(studio->CreateStack(created)) || !created)
      continue;
    std::unique_ptr<VyrQelStStack> stack(created);
    SmoothSortedInit(studio, stack.get(), mode, 0, &filter, 0);
    if (iteration == 0)
    {
      // The nodes of the faces that the finishing operation created.
      VyrQelStListOfObjects nodes(10);
      for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition;
           partition = partition->GetNext())
        for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
        {
          if (face->GetInternalTag() < static_cast<unsigned int>(firstNewTag))
            continue;
          nodes.Reset();
          if (SUCCEEDED(face->GetComposition(nodes)))
            for (VyrQelStObject* node : nodes)
              stack->PushTop(node);
        }
    }
    total += 2 * n;
    int processed = 0;
    while (processed < 3 * n)
    {
      const int answer =
          SmoothStepByStep(&smooth, 0, stack.get(), mode, qualityMode, studio->GetSmooth1DMode(), 1, 0, 0);
      if (answer == 0)
        break;
      ++processed;
      if (answer == 2)
        ++counted;
    }
    if (processed >= 3 * n)
      remaining += stack->GetNumberOfObjects();
  }
  if (studio->GetVerboseMode())
    if (VyrTrace* print = VyrQelTraceServices::_Print)
    {
      print->TraPrint(
          "Local Smoothing - Nombre d iteration %d Mode %d Total Number of Smooths %d Remaining Smooths %d "
          "(%6.2f %%) \n",
          iterations, static_cast<int>(mode), counted, remaining,
          static_cast<double>(static_cast<float>(remaining) * 100.0f / static_cast<float>(total)));
      print->TraPrint("Cpu Smoothing : %f \n", VyrQelTimer(0) - start);
    }
  return S_OK;
}

HRESULT VyrQelStSmooth::Smooth(VyrIQelStPartition* partition, int& attempted, int& executed, int passes,
                               SmoothMode mode, int qualityMode, VyrIQelCriteriaSet* criteriaSet,
                               SupportMode supportMode)
{
  if (!partition)
    return E_UNEXPECTED;
  attempted = 0;
  executed = 0;
  if (!partition->IsSmoothable())
    return S_FALSE;
  const int dimension = partition->GetDimension();
  const int limit = (1 << dimension) * 3 * partition->GetNumberOf(dimension);
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return VYR_FAIL("the partition has no studio");
  const int smoothing1D = studio->GetSmooth1DMode();
  VyrQelStSmooth smooth(studio);
  if (criteriaSet)
    smooth.SetCriteriaSet(criteriaSet, supportMode);
  smooth.KeepRatings();
  VyrQelStStack* created = nullptr;
  if (FAILED(studio->CreateStack(created)) || !created)
    return VYR_FAIL("the studio does not create a stack");
  std::unique_ptr<VyrQelStStack> stack(created);
  if (passes < 1)
    return S_OK;

  for (int pass = 0; pass < passes; ++pass)
  {
    stack->Reset();
    if (FAILED(SmoothSortedInit(partition, stack.get(), mode)))
      return VYR_FAIL("the nodes cannot be stacked for smoothing");
    const int before = executed;
    int processed = 0;
    while (processed < limit)
    {
      // A node taken from the stack is processed even when its check stops the pass.
      const bool popped = stack->GetNumberOfObjects() > 0;
      const int answer = SmoothStepByStep(&smooth, 0, stack.get(), mode, qualityMode, smoothing1D, 0, 0, 0);
      if (popped)
        ++processed;
      if (answer == 0)
        break;
      if (answer == 2)
        ++executed;
    }
    if (executed == before)
      return S_OK;
    attempted += processed;
  }
  return S_OK;
}

HRESULT VyrQelStSmooth::SmoothNodes(VyrIQelStudio* studio, VyrQelStListOfObjects& nodes)
{
  if (!studio)
    return E_INVALIDARG;
  VyrQelStSmooth smooth(studio);
  const SmoothMode modes[3] = {VyrQelStQualityEvaluator::SmartLaplacian, VyrQelStQualityEvaluator::Gradient,
                               VyrQelStQualityEvaluator::Gradient};
  std::vector<double> before;
  for (const SmoothMode mode : modes)
  {
    for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(nodes))
    {
      if (!node)
        continue;
      // The status check passes over a frozen node, one without element and one on a corner of its line.
      smooth.SetObject(node);
      if (smooth.TopologicalStatus() < VyrQelStOpTopologicallyValid)
        continue;
      VyrQelStQualityEvaluator* evaluator = smooth._Evaluator.get();
      evaluator->Evaluate();
      const VyrQelStQEInfo* infos = evaluator->GetInfos();
      if (infos->_NbBad == 0)
        continue;
      const int nbBad = infos->_NbBad;
      before.resize(static_cast<std::size_t>(infos->_NbElements));
      for (int i = 0; i < infos->_NbElements; ++i)
        before[i] = infos->_Elements[i]._Quality;
      const int index = evaluator->Find(node);
      if (index < 0)
        continue;
      int count = 0;
      VyrQelStQualityEvaluator::QENode* records = evaluator->GetQENodes(count);
      evaluator->SetPoint(&records[index], node->GetPosition());
      if (FAILED(evaluator->Smooth(&records[index], mode, 0.0)) || !evaluator->GetSInfos()->_Moved)
        continue;
      // The elements are judged at the accepted position, not at the last position tried.
      evaluator->MoveNode(records[index]._Committed, &records[index]);
      evaluator->Evaluate();
      if (evaluator->GetSInfos()->_After._NbBad > nbBad)
        continue;
      // A frozen element that is bad after the move must not have got worse.
      bool harmed = false;
      for (int i = 0; i < infos->_NbElements && !harmed; ++i)
      {
        const VyrQelStQEElement& element = infos->_Elements[i];
        harmed =
            element._Object && element._Object->IsFrozen() && element._Bad && element._Quality > before[i];
      }
      if (!harmed && records[index]._Committed)
        node->SetPosition(records[index]._Committed);
    }
  }
  return S_OK;
}

HRESULT VyrQelStSmooth::SmoothElement(VyrQelStFace* face, VyrQelStQualityEvaluator* evaluator)
{
  if (!face || !evaluator)
    return E_INVALIDARG;
  evaluator->Init();
  VyrQelStListOfObjects nodes(10);
  VYR_TRY(face->GetComposition(nodes));
  VyrQelStListOfObjects faces(10);
  VyrQelStListOfObjects linked(10);
  for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(nodes))
  {
    linked.Reset();
    node->GetLinkedFaces(linked, nullptr);
    for (VyrQelStObject* around : linked)
      if (!faces.IsIn(around))
        faces.Add(around);
  }
  for (VyrQelStObject* around : faces)
    evaluator->AddElement(around);
  evaluator->Evaluate();
  const VyrQelStQualityFilter bad{VyrQelStQualityFilter::Bad, 1.0};
  if (!VyrQelStQualityEvaluator::IsSelected(evaluator->GetInfos(), &bad))
    return S_FALSE;

  int count = 0;
  VyrQelStQualityEvaluator::QENode* records = evaluator->GetQENodes(count);
  for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(nodes))
  {
    if (node->IsFrozen())
      continue;
    node->TrackerCheck();
    // A node on a corner of its line gets no point: the smoothing keeps it where it is.
    if (VyrQelStSitsOnACornerOfItsLine(node))
      continue;
    const int index = evaluator->Find(node);
    if (index >= 0)
      evaluator->SetPoint(&records[index], node->GetPosition());
  }
  evaluator->Smooth(&bad, 4);
  if (VyrQelStQualityEvaluator::IsSelected(evaluator->GetInfos(), &bad))
    return E_FAIL;
  records = evaluator->GetQENodes(count);
  for (int i = 0; i < count; ++i)
    if (records[i]._Moved && records[i]._Node && records[i]._Committed)
      records[i]._Node->SetPosition(records[i]._Committed);
  return S_OK;
}

HRESULT VyrQelStSmooth::SmoothBadElements(VyrIQelStudio* studio, VyrIQelCriteriaSet* criteriaSet)
{
  if (!studio)
    return E_INVALIDARG;
  VyrIQelCriteriaSet* used = criteriaSet ? criteriaSet : studio->GetCriteriaSet();
  VyrQelStQualityEvaluator evaluator(studio);
  evaluator.SetCriteriaSet(used);
  const VyrQelStQualityFilter bad{VyrQelStQualityFilter::Bad, 1.0};
  VyrQelStListOfObjects edges(10);
  const bool editing = studio->GetEditingMode() != 0;
  // The debugger hears of this pass only at its end.
  DebugRequest request;
  request.debugger = studio->GetDebugger();

  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition;
       partition = partition->GetNext())
  {
    if (partition->IsOptimized() || (!editing && !partition->IsTopoOpimizable()) ||
        partition->IsSimplexOnly())
      continue;
    for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    {
      evaluator.Init();
      if (FAILED(evaluator.AddElement(face)) || FAILED(evaluator.Evaluate()))
        continue;
      if (!VyrQelStQualityEvaluator::IsSelected(evaluator.GetInfos(), &bad))
        continue;
      if (SUCCEEDED(SmoothElement(static_cast<VyrQelStFace*>(face), &evaluator)))
        continue;
      if (face->GetNbOfFathers() == 3 && partition->IsTopoOpimizable())
      {
        short n = 0;
        VyrQelStObject** faceEdges = face->GetFathers(n);
        for (int i = 0; i < n; ++i)
          edges.Add(faceEdges[i]);
      }
    }
  }

  VyrQelStMerge merge(studio, VyrQelStOperatorModeOptimization);
  merge.SetCriteriaSet(used);
  edges.RemoveDuplicates();
  // A merge removes only its own edge and the two faces on it, so the other listed edges stay.
  std::vector<VyrQelStObject*> pending(edges.begin(), edges.end());
  for (std::size_t i = 0; i < pending.size(); ++i)
  {
    auto* edge = static_cast<VyrQelStEdge*>(pending[i]);
    if (!edge)
      continue;
    merge.SetObject(edge);
    if (merge.GeometricalStatus(0, 1, 1, &bad, 1) < VyrQelStOpValid)
      continue;
    int count = 0;
    merge.Execute(count, nullptr);
  }
  return ShowStep(studio, request, "Optim_Smooth_Bads") ? S_FALSE : S_OK;
}

HRESULT VyrQelStSmooth::InitSmoothingCounters(VyrIQelStudio* studio)
{
  if (!studio)
    return E_INVALIDARG;
  Counters().Reset();
  return S_OK;
}
