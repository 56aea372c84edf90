/*
 * Finds the ways a target partition's boundary loops can be laid onto a source's and turns a
 * chosen way into two node lists that pair entry by entry. GetMatchPossibilities splits both
 * boundaries into contours, puts the one with the most nodes first, describes it by node distances
 * from its box centre and records the shifts and walking senses it accepts. GetMatchingLists takes
 * one candidate by number, applies it to the outer loop, pairs the holes and appends the nodes to
 * the caller's lists. Both share the contour records and _NbShifts, so Reset belongs between two
 * analyses.
 */
#include "VyrQelStCopyAnalysis.h"

#include "VyrIQelStPartition.h"
#include "VyrMathOBB.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelStNode.h"
#include "VyrQelTimer.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

namespace
{
constexpr double kFirstBest = 1000.0;    // score that any first shift beats
constexpr double kAcceptance = 0.05;     // a shift within this of the best is a candidate
constexpr double kExtremeBand = 0.1;     // nodes this close to the extreme distance join its set
constexpr int kOperationsPerTerm = 3;
constexpr int kSourceColour = 247;
constexpr int kTargetColour = 245;

const VyrTrace& Print()
{
  return *VyrQelTraceServices::_Print;
}

// The C++ remainder takes the sign of the dividend, so a backward walk would give negative
// indexes; adding n and reducing again brings them into 0..n-1. With n = 5, i = -1 gives 4. The
// callers keep n positive, as a zero would divide by zero.
int Cyclic(int i, int n)
{
  return ((i % n) + n) % n;
}

// The points table holds a spare entry behind the nodes, so the node count and not the table size
// goes to the box; otherwise the spare point would pull the centre.
HRESULT BoxCentre(const VyrQelStCopyAnalysis::Contour& contour, VyrMathPoint& centre)
{
  if (contour._NbNodes <= 0 || static_cast<int>(contour._Points.size()) < contour._NbNodes)
    return E_UNEXPECTED;
  const VyrMathOBB box(contour._Points.data(), contour._NbNodes);
  centre = box.GetCenter();
  return S_OK;
}

// The extreme node (nearest or farthest, by `better`) and the nodes whose distance lies within the
// band around its distance.
template <typename Better>
HRESULT ExtremeSet(const VyrMathPoint* points, const VyrMathPoint& centre, int n, std::vector<int>& indices,
                   int& count, Better better)
{
  indices.clear();
  count = 0;
  if (!points || n <= 0)
    return E_FAIL;
  int extreme = 0;
  double best = points[0].DistanceTo(centre);
  for (int i = 1; i < n; ++i)
  {
    const double d = points[i].DistanceTo(centre);
    if (better(d, best))
    {
      best = d;
      extreme = i;
    }
  }
  // The extreme node goes in first, so on success the set is not empty and its front() is the
  // extreme itself; GetCharacPosFromContour relies on both.
  indices.push_back(extreme);
  for (int i = 1; i < n; ++i)
  {
    if (i == extreme)
      continue;
    const double d = points[i].DistanceTo(centre);
    // The band is measured from the extreme distance, not from the node added last: with best =
    // 2.0, a later node at 2.05 joins and one at 2.15 does not.
    if (d > best - kExtremeBand && d < best + kExtremeBand)
      indices.push_back(i);
  }
  count = static_cast<int>(indices.size());
  return S_OK;
}

HRESULT ContoursFromComposition(const VyrQelStListOfObjects& nodes, int count, const int* loopStart,
                                std::vector<VyrQelStCopyAnalysis::Contour>& records);
}  // namespace

VyrQelStCopyAnalysis::VyrQelStCopyAnalysis() = default;

VyrQelStCopyAnalysis::~VyrQelStCopyAnalysis()
{
  Reset();
}

HRESULT VyrQelStCopyAnalysis::InitializeAnalysis(VyrIQelStudio* studio)
{
  _Studio = studio;
  return S_OK;
}

// Drops records, counters and pointers without deleting what the pointers refer to. _NbShifts must
// return to 0 here because SetListOfShifts empties the shift tables without touching the counter.
// _DumpLevel and _DrawHook are cleared too, so a caller who wants traces or drawing sets them
// again afterwards.
HRESULT VyrQelStCopyAnalysis::Reset()
{
  _SourceContours.clear();
  _TargetContours.clear();
  _Source = nullptr;
  _Target = nullptr;
  _DrawHook = nullptr;
  _NbSourceContours = 0;
  _NbTargetContours = 0;
  _Studio = nullptr;
  _DumpLevel = 0;
  _NbOperations = 0;
  _NbShifts = 0;
  return S_OK;
}

HRESULT VyrQelStCopyAnalysis::InitializeContours(std::vector<Contour>& records, int count)
{
  records.clear();
  records.resize(static_cast<std::size_t>(std::max(count, 0)));
  return S_OK;
}

// Copies what describes the loop itself; _Values, _Shifts and _Senses of the receiving record stay
// as they are. A contour without a single point is refused before the receiver is changed.
HRESULT VyrQelStCopyAnalysis::CopyContour(const Contour& from, Contour& to)
{
  if (from._Points.empty())
    return E_UNEXPECTED;
  to._NbNodes = from._NbNodes;
  to._CharacPos = from._CharacPos;
  to._Sense = from._Sense;
  to._Points = from._Points;
  to._Nodes.Reset();
  to._Nodes.Add(from._Nodes);
  return S_OK;
}

// Rebuilds the points in list order, so that a position found in the points also finds its node in
// the list. It must therefore run again after the list is inverted. _NbNodes is left to the
// caller.
HRESULT VyrQelStCopyAnalysis::GetContourPointsFromNodes(const VyrQelStListOfObjects& nodes,
                                                        std::vector<VyrMathPoint>& points)
{
  points.clear();
  for (VyrQelStNode* object : VyrTyped<VyrQelStNode>(nodes))
    if (object)
      points.emplace_back(object->GetCoordinates());
  // The spare entry after the last node.
  points.emplace_back();
  return S_OK;
}

namespace
{
// loopStart holds count + 1 offsets into the one flat node list: 0, 8, 12 means that loop 0 has
// the 8 nodes from 0 and loop 1 the 4 nodes from 8. The table gets one record more than there are
// loops, which stays at its defaults.
HRESULT ContoursFromComposition(const VyrQelStListOfObjects& nodes, int count, const int* loopStart,
                                std::vector<VyrQelStCopyAnalysis::Contour>& records)
{
  records.clear();
  records.resize(static_cast<std::size_t>(count) + 1);
  for (int k = 0; k < count; ++k)
  {
    VyrQelStCopyAnalysis::Contour& record = records[static_cast<std::size_t>(k)];
    const int first = loopStart[k];
    const int n = loopStart[k + 1] - first;
    record._Nodes.Add(nodes, first, n);
    record._NbNodes = record._Nodes.GetNumberOf();
    record._Points.clear();
    for (VyrQelStNode* object : VyrTyped<VyrQelStNode>(record._Nodes))
      if (object)
        record._Points.emplace_back(object->GetCoordinates());
    record._Points.emplace_back();
  }
  return S_OK;
}
}  // namespace

HRESULT VyrQelStCopyAnalysis::GetInformationFromDomain(VyrIQelStPartition* partition, std::vector<Contour>& records,
                                                       int& count)
{
  records.clear();
  count = 0;
  auto* surface = dynamic_cast<VyrQelExtIStPartition2D*>(partition);
  if (!surface)
    return E_UNEXPECTED;
  VyrQelStListOfObjects nodes;
  int* loopStart = nullptr;
  const HRESULT composed = surface->ComputeBoundaryComposition(VyrQelStTypeNode, nodes, count, loopStart);
  // The array is owned here before the result is tested, so that it is also freed when the call
  // fails.
  const std::unique_ptr<int[]> ownedStarts(loopStart);
  VYR_TRY(composed);
  return ContoursFromComposition(nodes, count, loopStart, records);
}

// Fills the member records with the exterior at place 0 and the holes behind it. If the loop
// counts differ, the records stay blank and the result is still S_OK, so success alone does not
// mean that the boundaries match. The extra record keeps front() valid for a boundary without
// loops.
HRESULT VyrQelStCopyAnalysis::GetExteriorMatch(VyrIQelStPartition* source, VyrIQelStPartition*& target)
{
  std::vector<Contour> sourceLoops;
  std::vector<Contour> targetLoops;
  VYR_TRY(GetInformationFromDomain(source, sourceLoops, _NbSourceContours));
  VYR_TRY(GetInformationFromDomain(target, targetLoops, _NbTargetContours));
  InitializeContours(_SourceContours, _NbSourceContours + 1);
  InitializeContours(_TargetContours, _NbTargetContours + 1);
  if (_NbSourceContours != _NbTargetContours)
    return S_OK;

  const auto arrange = [](std::vector<Contour>& loops, int count, std::vector<Contour>& records)
  {
    // The loop with the most nodes is taken as the exterior, and the first of equals wins. Node
    // counts of 4, 12 and 6 choose loop 1, and the records come out in the order 1, 0, 2.
    int exterior = 0;
    for (int k = 1; k < count; ++k)
      if (loops[static_cast<std::size_t>(k)]._NbNodes > loops[static_cast<std::size_t>(exterior)]._NbNodes)
        exterior = k;
    int place = 0;
    const auto put = [&](int k, bool sense)
    {
      Contour& record = records[static_cast<std::size_t>(place++)];
      const Contour& loop = loops[static_cast<std::size_t>(k)];
      if (!loop._Points.empty())
        CopyContour(loop, record);
      record._Sense = sense;
    };
    if (count > 0)
      put(exterior, true);
    for (int k = 0; k < count; ++k)
      if (k != exterior)
        put(k, false);
  };
  arrange(sourceLoops, _NbSourceContours, _SourceContours);
  arrange(targetLoops, _NbTargetContours, _TargetContours);
  return S_OK;
}

HRESULT VyrQelStCopyAnalysis::GetMinPointFromCenter(const VyrMathPoint* points, const VyrMathPoint& centre, int n,
                                                    std::vector<int>& indices, int& count)
{
  return ExtremeSet(points, centre, n, indices, count, [](double d, double best) { return d < best; });
}

HRESULT VyrQelStCopyAnalysis::GetMaxPointFromCenter(const VyrMathPoint* points, const VyrMathPoint& centre, int n,
                                                    std::vector<int>& indices, int& count)
{
  return ExtremeSet(points, centre, n, indices, count, [](double d, double best) { return d > best; });
}

// Picks a start node on each contour. On the source it takes the set nearest to or farthest from
// the box centre, whichever has fewer nodes, since a smaller set leaves less doubt about the node;
// equal sizes favour the near set. The target uses the same kind of set, so near is compared with
// near and far with far.
HRESULT VyrQelStCopyAnalysis::GetCharacPosFromContour(Contour& source, Contour& target)
{
  VYR_TRY(GetContourPointsFromNodes(source._Nodes, source._Points));
  VYR_TRY(GetContourPointsFromNodes(target._Nodes, target._Points));
  VyrMathPoint sourceCentre;
  VyrMathPoint targetCentre;
  VYR_TRY(BoxCentre(source, sourceCentre));
  VYR_TRY(BoxCentre(target, targetCentre));

  std::vector<int> nearSet;
  std::vector<int> farSet;
  int nearCount = 0;
  int farCount = 0;
  VYR_TRY(GetMinPointFromCenter(source._Points.data(), sourceCentre, source._NbNodes, nearSet, nearCount));
  VYR_TRY(GetMaxPointFromCenter(source._Points.data(), sourceCentre, source._NbNodes, farSet, farCount));
  const bool useNear = nearCount <= farCount;
  source._CharacPos = useNear ? nearSet.front() : farSet.front();
  const VyrMathPoint& characPoint = source._Points[static_cast<std::size_t>(source._CharacPos)];

  std::vector<int> targetSet;
  int targetCount = 0;
  if (useNear)
    VYR_TRY(GetMinPointFromCenter(target._Points.data(), targetCentre, target._NbNodes, targetSet, targetCount));
  else
    VYR_TRY(GetMaxPointFromCenter(target._Points.data(), targetCentre, target._NbNodes, targetSet, targetCount));
  // Several target nodes may lie in the band, so the one closest in space to the source's chosen
  // point is taken. This is just a starting guess: SetListOfShifts still tries the other shifts
  // around it.
  int chosen = targetSet.front();
  double nearest = target._Points[static_cast<std::size_t>(chosen)].DistanceTo(characPoint);
  for (int index : targetSet)
  {
    const double d = target._Points[static_cast<std::size_t>(index)].DistanceTo(characPoint);
    if (d < nearest)
    {
      nearest = d;
      chosen = index;
    }
  }
  target._CharacPos = chosen;
  return S_OK;
}

// Distances from each contour's own box centre let loops that lie apart in space be compared by
// numbers alone. The points read here are those GetCharacPosFromContour has just rebuilt, so the
// order of the two calls matters.
HRESULT VyrQelStCopyAnalysis::GetValuesFromContour(Contour& source, Contour& target)
{
  for (Contour* contour : {&source, &target})
  {
    VyrMathPoint centre;
    VYR_TRY(BoxCentre(*contour, centre));
    contour->_Values.assign(static_cast<std::size_t>(contour->_NbNodes) + 1, 0.0);
    for (int i = 0; i < contour->_NbNodes; ++i)
      contour->_Values[static_cast<std::size_t>(i)] = contour->_Points[static_cast<std::size_t>(i)].DistanceTo(centre);
  }
  return S_OK;
}

HRESULT VyrQelStCopyAnalysis::GetInformationFromMatchingContour(Contour& source, Contour& target)
{
  if (_DumpLevel == 2)
    Print().TraPut("\n--------- GetCharacPosFromContour ---------\n");
  VYR_TRY(GetCharacPosFromContour(source, target));
  if (_DumpLevel == 2)
  {
    Print().TraPrint("\nSource charac position : %d, target charac position : %d\n", source._CharacPos,
                     target._CharacPos);
    Print().TraPut("\n---------   GetValuesFromContour   ---------\n\n");
  }
  return GetValuesFromContour(source, target);
}

HRESULT VyrQelStCopyAnalysis::GetDelta(const Contour& source, const Contour& target, int i, int j, double& delta)
{
  if (i < 0 || j < 0 || i >= static_cast<int>(source._Values.size()) || j >= static_cast<int>(target._Values.size()))
    return E_INVALIDARG;
  delta = std::fabs(source._Values[static_cast<std::size_t>(i)] - target._Values[static_cast<std::size_t>(j)]);
  return S_OK;
}

// Scores one way of laying the target on the source: source node k, counted from the
// characteristic node, meets the target node shift + k places on, or shift - k in the decreasing
// sense. The score sums the absolute differences of their distances. With source values 1, 2, 3,
// target values 3, 1, 2 and both starts at 0, shift 1 visits target entries 1, 2, 0 and scores 0
// when increasing, but visits 1, 0, 2 and scores 2 when decreasing.
HRESULT VyrQelStCopyAnalysis::GetDeltaMin(const Contour& source, Contour& target, int& shift, double& best)
{
  const int n = source._NbNodes;
  const int nt = target._NbNodes;
  if (n <= 0 || nt <= 0 || static_cast<int>(source._Values.size()) < n ||
      static_cast<int>(target._Values.size()) < nt)
    return E_UNEXPECTED;
  const int step = target._Sense ? 1 : -1;
  double sum = 0.0;
  for (int k = 0; k < n; ++k)
  {
    // The terms are not negative, so a sum already above best cannot come back under it and the
    // remaining terms are skipped.
    if (sum > best)
      break;
    const int i = Cyclic(source._CharacPos + k, n);
    const int j = Cyclic(target._CharacPos + shift + step * k, nt);
    sum += std::fabs(source._Values[static_cast<std::size_t>(i)] - target._Values[static_cast<std::size_t>(j)]);
    _NbOperations += kOperationsPerTerm;
  }
  if (sum > best + kAcceptance)
    return S_OK;
  // The candidate tables grow with the candidates: both senses of every shift can be accepted.
  target._Shifts.push_back(shift);
  // Shift and sense share one index, and _NbShifts grows with them, so a candidate number finds
  // both. Earlier candidates stay in the tables when best drops later; choosing among them is left
  // to the caller.
  target._Senses.push_back(target._Sense ? 1 : 0);
  ++_NbShifts;
  if (sum < best)
    best = sum;
  if (_DumpLevel == 3 && target._Sense && source._CharacPos >= target._CharacPos + shift)
    Print().TraPrint("%d is added\n", shift);
  return S_OK;
}

// Lays the two characteristic nodes on each other, once in each sense, before other shifts are
// tried. A good score lowers best at once and lets the later sweeps break off sooner. _Sense is
// the input that tells GetDeltaMin which way to walk.
HRESULT VyrQelStCopyAnalysis::GetShiftFirstTest(const Contour& source, Contour& target, double& best)
{
  int shift = 0;
  if (_DumpLevel == 2)
    Print().TraPut("--------- Increasing sense with offset 0 ----------\n");
  target._Sense = true;
  VYR_TRY(GetDeltaMin(source, target, shift, best));
  if (_DumpLevel == 2)
  {
    Print().TraPrint("Offset = %d      Delta final = %f\n", 0, best);
    Print().TraPut("\n--------- Decreasing sense with offset 0 ----------\n\n");
  }
  target._Sense = false;
  VYR_TRY(GetDeltaMin(source, target, shift, best));
  if (_DumpLevel == 2)
    Print().TraPrint("Offset = %d      Delta final = %f\n", 0, best);
  return S_OK;
}

// For 6 nodes on both sides this makes 12 trials: shift 0 twice in GetShiftFirstTest, then shifts
// 1 to 5 in each sweep; shift 6 would repeat shift 0. The sweeps share best, so the decreasing one
// is held to the score the increasing one reached.
HRESULT VyrQelStCopyAnalysis::SetListOfShifts(Contour& source, Contour& target)
{
  double best = kFirstBest;
  const int n = source._NbNodes;
  target._Shifts.clear();
  target._Senses.clear();
  target._Shifts.reserve(static_cast<std::size_t>(target._NbNodes) + 1);
  target._Senses.reserve(static_cast<std::size_t>(target._NbNodes) + 1);
  source._Shifts.clear();
  source._Senses.clear();
  VYR_TRY(GetShiftFirstTest(source, target, best));

  const auto sweep = [&](bool sense, const char* title, int before)
  {
    const double start = VyrQelTimer(0);
    target._Sense = sense;
    for (int shift = 1; shift < n; ++shift)
      VYR_TRY(GetDeltaMin(source, target, shift, best));
    if (_DumpLevel != 0)
    {
      Print().TraPut(title);
      Print().TraPrint("Number of shifts found = %d\n", _NbShifts - before);
      Print().TraPrint(sense ? "Get Delta Min - Increasing sense : CPU: %f \n\n"
                             : "Get Delta Min - Decreasing sense : CPU: %f \n\n",
                       VyrQelTimer(0) - start);
    }
    return S_OK;
  };
  // Passing 0 makes the first summary count the shift 0 candidates of both senses as well; the
  // second call passes the counter as it stands after the first sweep and reports just its own
  // finds.
  VYR_TRY(sweep(true, "--------- Summary increasing sense ----------\n", 0));
  return sweep(false, "--------- Summary decreasing sense ----------\n", _NbShifts);
}

HRESULT VyrQelStCopyAnalysis::GetMatchPossibilities(VyrIQelStPartition*& source, VyrIQelStPartition*& target)
{
  if (!source || !target)
    return E_UNEXPECTED;
  _Source = source;
  _Target = target;
  const double start = VyrQelTimer(0);
  if (_DumpLevel != 0)
    Print().TraPut("\n\n-->\tGet exterior contours and possible shifts\n\n");

  VYR_TRY(GetExteriorMatch(source, target));
  Contour& sourceExterior = _SourceContours.front();
  Contour& targetExterior = _TargetContours.front();
  VYR_TRY(GetInformationFromMatchingContour(sourceExterior, targetExterior));
  sourceExterior._Sense = true;
  targetExterior._Sense = true;
  VYR_TRY(SetListOfShifts(sourceExterior, targetExterior));
  // The sweeps leave the sense at decreasing, so it is put back here; GetMatchingLists later sets
  // it from the candidate it applies.
  targetExterior._Sense = true;

  if (_DumpLevel != 0)
  {
    Print().TraPrint("\nGet shifts         : cumulative CPU: %f \n", VyrQelTimer(0) - start);
    Print().TraPrint("Total number of addition / substraction : %d\n\n", _NbOperations);
    Print().TraPut("----------------------------\n");
    Print().TraPut("Summary of possible shifts :\n\n");
    for (int i = 0; i < _NbShifts; ++i)
      Print().TraPrint("\n* Shift %d : %d\n", i, targetExterior._Shifts[static_cast<std::size_t>(i)]);
  }
  return S_OK;
}

// Gives each hole the node nearest the exterior's characteristic point and orders the holes by
// that distance.
HRESULT VyrQelStCopyAnalysis::HoleMatch(std::vector<Contour>& records, int count, bool source)
{
  const Contour& exterior = records.front();
  if (exterior._CharacPos < 0 || exterior._CharacPos >= static_cast<int>(exterior._Points.size()))
    return E_UNEXPECTED;
  const VyrMathPoint reference = exterior._Points[static_cast<std::size_t>(exterior._CharacPos)];
  const bool details = _DumpLevel == 2;
  if (details)
    Print().TraPrint(source ? "\nSource exterior contour : characteristic point : %f, %f, %f\n"
                            : "\nTarget exterior contour : characteristic point : %f, %f, %f\n",
                     reference.GetX(), reference.GetY(), reference.GetZ());
  std::vector<double> distances(static_cast<std::size_t>(count), 0.0);
  for (int k = 1; k < count; ++k)
  {
    Contour& hole = records[static_cast<std::size_t>(k)];
    if (details)
      Print().TraPrint("\nContour %d\n", k);
    int nearest = 0;
    // A hole without nodes gets distance 0, so no other hole can sort ahead of it by being nearer.
    double best = hole._NbNodes > 0 ? hole._Points.front().DistanceTo(reference) : 0.0;
    for (int i = 0; i < hole._NbNodes; ++i)
    {
      const VyrMathPoint& point = hole._Points[static_cast<std::size_t>(i)];
      const double d = point.DistanceTo(reference);
      if (details)
      {
        Print().TraPrint(source ? "\nTested source interior point %d : %f, %f, %f\n"
                                : "\nTested target interior point %d : %f, %f, %f\n",
                         i, point.GetX(), point.GetY(), point.GetZ());
        Print().TraPrint("Distance : %f\n", d);
      }
      if (d < best)
      {
        best = d;
        nearest = i;
      }
    }
    hole._CharacPos = nearest;
    distances[static_cast<std::size_t>(k)] = best;
    if (details && hole._NbNodes > 0)
    {
      const VyrMathPoint& point = hole._Points[static_cast<std::size_t>(nearest)];
      Print().TraPrint(source ? "\nSource point compared : %f, %f, %f, at distance : %f\n"
                              : "\nTarget point compared : %f, %f, %f, at distance : %f\n",
                       point.GetX(), point.GetY(), point.GetZ(), best);
      Print().TraPrint("PosMin found : %d\n", nearest);
    }
  }
  if (count <= 2)
    return S_OK;
  // Holes at equal distances keep their stored order.
  std::vector<int> order(static_cast<std::size_t>(count - 1));
  // Holes are numbered from 1 because place 0 belongs to the exterior. Distances 7, 3 and 5 for
  // records 1, 2 and 3 give the order 2, 3, 1.
  std::iota(order.begin(), order.end(), 1);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b)
                   { return distances[static_cast<std::size_t>(a)] < distances[static_cast<std::size_t>(b)]; });
  // Gathered in a second table first, because writing straight back would overwrite records still
  // to be read.
  std::vector<Contour> sorted;
  sorted.reserve(order.size());
  for (int k : order)
    sorted.push_back(records[static_cast<std::size_t>(k)]);
  for (std::size_t place = 0; place < sorted.size(); ++place)
    records[place + 1] = sorted[place];
  return S_OK;
}

// Orders the holes of both sides by the same rule, so that hole k of the source meets hole k of
// the target. Each side measures from its own exterior's characteristic node. On the target
// GetMatchingLists has already moved that node by the candidate's shift, so the hole order can
// change from one candidate to the next.
HRESULT VyrQelStCopyAnalysis::GetInteriorMatch(std::vector<Contour>& source, std::vector<Contour>& target)
{
  if (source.empty() || target.empty())
    return E_UNEXPECTED;
  if (_DumpLevel == 2)
    Print().TraPut("\n ***  Get intern match  ****\n");
  const int sourceCount = std::min(_NbSourceContours, static_cast<int>(source.size()));
  const int targetCount = std::min(_NbTargetContours, static_cast<int>(target.size()));
  VYR_TRY(HoleMatch(source, std::max(sourceCount, 1), true));
  return HoleMatch(target, std::max(targetCount, 1), false);
}

// Appends one pair a step, so entry j of one list belongs to entry j of the other. With 5 nodes, a
// start at 2 and a decreasing sense, the target gives nodes 2, 1, 0, 4, 3. The lists are not
// emptied here, so the caller hands in empty ones.
HRESULT VyrQelStCopyAnalysis::GetMatchingNodesExterior(const Contour& source, const Contour& target,
                                                       VyrQelStListOfObjects& sourceNodes,
                                                       VyrQelStListOfObjects& targetNodes)
{
  const int n = source._NbNodes;
  const int nt = target._NbNodes;
  if (n <= 0 || nt <= 0)
    return E_UNEXPECTED;
  const int step = target._Sense ? 1 : -1;
  for (int j = 0; j < n; ++j)
  {
    VYR_TRY(sourceNodes.Add(source._Nodes[Cyclic(source._CharacPos + j, n)]));
    VYR_TRY(targetNodes.Add(target._Nodes[Cyclic(target._CharacPos + step * j, nt)]));
  }
  return S_OK;
}

// Both holes are walked forwards, because GetMatchingLists has already inverted the target's list
// for a decreasing candidate. That caller also compares the node counts first, which keeps the two
// lists in step.
HRESULT VyrQelStCopyAnalysis::GetMatchingNodesInterior(const Contour& source, const Contour& target,
                                                       VyrQelStListOfObjects& sourceNodes,
                                                       VyrQelStListOfObjects& targetNodes)
{
  for (int j = 0; j < source._NbNodes; ++j)
    VYR_TRY(sourceNodes.Add(source._Nodes[Cyclic(source._CharacPos + j, source._NbNodes)]));
  for (int j = 0; j < target._NbNodes; ++j)
    VYR_TRY(targetNodes.Add(target._Nodes[Cyclic(target._CharacPos + j, target._NbNodes)]));
  return S_OK;
}

// The records are restored at the end, so candidates can be asked for in any order and more than
// once. The output lists are not rolled back: pairs appended before a failure stay in them.
HRESULT VyrQelStCopyAnalysis::GetMatchingLists(int candidate, VyrQelStListOfObjects& sourceNodes,
                                               VyrQelStListOfObjects& targetNodes)
{
  if (_SourceContours.empty() || _TargetContours.empty())
    return E_UNEXPECTED;
  // A second analysis without `Reset` counts on from the first: only recorded candidates are read.
  const Contour& recorded = _TargetContours.front();
  if (candidate < 0 || candidate >= _NbShifts || candidate >= static_cast<int>(recorded._Shifts.size()))
    return E_INVALIDARG;
  // The records are worked on in place and put back on every way out.
  const std::vector<Contour> savedSource = _SourceContours;
  const std::vector<Contour> savedTarget = _TargetContours;
  const auto restore = [&](HRESULT result)
  {
    _SourceContours = savedSource;
    _TargetContours = savedTarget;
    return result;
  };

  Contour& targetExterior = _TargetContours.front();
  if (targetExterior._NbNodes <= 0)
    return restore(E_UNEXPECTED);
  // The recorded shift counts from the characteristic node and is folded into it: start 3 with
  // shift 4 on 6 nodes becomes 1. HoleMatch then measures from the moved node.
  targetExterior._CharacPos =
      Cyclic(targetExterior._CharacPos + targetExterior._Shifts[static_cast<std::size_t>(candidate)],
             targetExterior._NbNodes);
  targetExterior._Sense = targetExterior._Senses[static_cast<std::size_t>(candidate)] != 0;

  // Paired loops must carry the same numbers of nodes, or the lists would not match entry by entry.
  const int count = std::min(_NbSourceContours, _NbTargetContours);
  if (_SourceContours.front()._NbNodes != targetExterior._NbNodes)
    return restore(E_FAIL);

  if (_DumpLevel == 2)
    Print().TraPut("\n---   CONTOUR 0 : GetMatchingNodes   ---\n");
  const auto fail = restore;
  HRESULT result = GetMatchingNodesExterior(_SourceContours.front(), targetExterior, sourceNodes, targetNodes);
  if (FAILED(result))
    return fail(result);

  // A reversed exterior reverses the holes too. This comes before GetInteriorMatch because the
  // positions found there are indexes into the node list and its points.
  if (!targetExterior._Sense)
    for (int k = 1; k < count; ++k)
    {
      Contour& hole = _TargetContours[static_cast<std::size_t>(k)];
      hole._Nodes.Invert();
      GetContourPointsFromNodes(hole._Nodes, hole._Points);
    }
  result = GetInteriorMatch(_SourceContours, _TargetContours);
  if (FAILED(result))
    return fail(result);

  for (int k = 1; k < count; ++k)
  {
    const Contour& sourceHole = _SourceContours[static_cast<std::size_t>(k)];
    const Contour& targetHole = _TargetContours[static_cast<std::size_t>(k)];
    if (sourceHole._NbNodes != targetHole._NbNodes)
      return fail(E_FAIL);
    if (_DumpLevel == 2)
      Print().TraPrint("\n---   CONTOUR %d : GetMatchingNodes  ---\n", k);
    result = GetMatchingNodesInterior(sourceHole, targetHole, sourceNodes, targetNodes);
    if (FAILED(result))
      return fail(result);
  }
  return restore(S_OK);
}

// Without a draw hook nothing is drawn or printed. The static casts need lists that hold nodes; a
// pair with a null end is skipped.
HRESULT VyrQelStCopyAnalysis::DisplayMatchingPoints(const VyrQelStListOfObjects& sourceNodes,
                                                    const VyrQelStListOfObjects& targetNodes)
{
  if (!_DrawHook)
    return S_OK;
  Print().TraPut("\n--------- Matching contour nodes coordinates ---------\n\n");
  Print().TraPut("\t      Source nodes (red) \t\t\t    Target nodes (blue)\n");
  const int count = std::min(sourceNodes.GetNumberOf(), targetNodes.GetNumberOf());
  for (int j = 0; j < count; ++j)
  {
    auto* sourceNode = static_cast<VyrQelStNode*>(sourceNodes[j]);
    auto* targetNode = static_cast<VyrQelStNode*>(targetNodes[j]);
    if (!sourceNode || !targetNode)
      continue;
    const VyrMathPoint s(sourceNode->GetCoordinates());
    const VyrMathPoint t(targetNode->GetCoordinates());
    _DrawHook->Draw(j, s, kSourceColour);
    _DrawHook->Draw(j, t, kTargetColour);
    Print().TraPrint("node %d : %f, %f, %f              %f, %f, %f\n", j, s.GetX(), s.GetY(), s.GetZ(), t.GetX(),
                     t.GetY(), t.GetZ());
  }
  return S_OK;
}
