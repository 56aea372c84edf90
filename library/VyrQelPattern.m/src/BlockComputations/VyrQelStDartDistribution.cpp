// The numbers of edges of a dart: a configuration of the table whose edges all stay between the
// minimum and maximum sizes, else numbers from the lengths; the counts already imposed on the
// lateral sides; and, after the splits, the share of each curve type's edges among its partitions.
#include "VyrQelStDartComputation.h"

#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrMathPoint.h"
#include "VyrQelMath.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStLoopCurves.h"
#include "VyrQelStServices.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStudioSubsetManager.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopSeamWeld.h"
#include "VyrQelTraceServices.h"
#include "VyrRawColldouble.h"
#include "VyrTrace.h"

#include <algorithm>

namespace
{
using Curves = VyrQelStLoopCurves;

constexpr double kSymmetryRatio = 0.8;      // two lengths this alike are symmetric
constexpr double kVerticalAllowance = 1.2;  // of maxSize: one edge on a vertical part of four corners
constexpr int kListStep = 10;

template <typename T>
T* Entry(const VyrQelMapUIntToPtr& map, unsigned int key)
{
  // The lookup's result is not tested, so the null set here is what tells a caller that the key
  // has no entry. The cast is unchecked: T must be the type that was stored under the key.
  void* value = nullptr;
  map.Lookup(key, value);
  return static_cast<T*>(value);
}

double Ratio(double x, double y) { return std::min(x, y) / std::max(x, y); }

// The text goes through "%s", so a percent sign in it is printed and not read as a format.
void Print(const char* text) { VyrQelTraceServices::_Print->TraPrint("%s", text); }

// Tries to change an existing entry first and adds one only when that fails, so a later count for
// the same edge replaces the earlier one.
void SetCount(VyrQelMapPtrToInt& counts, VyrIQelStPartition* edge, int count)
{
  if (FAILED(counts.ModifyValue(edge, count)))
    counts.Add(edge, count);
}
}  // namespace

// Chooses the curve types from the corner count and the split flags: 2 types for an uncut dart, 8
// for a cut dart with two corners, 10 with four. The order of the types matters, because the
// callers keep lengths, curves and configuration rows in the same order.
HRESULT VyrQelStDartComputation::GetDistributionCurves(int& count, int types[10])
{
  // Set before the argument check, so that every failure leaves a count of 0.
  count = 0;
  if (!types)
    return E_INVALIDARG;
  const auto fill = [&](const int* from, int n) {
    std::copy(from, from + n, types);
    count = n;
  };
  static constexpr int kUncut[2] = {Side0, Side2};
  if (NbCorners == 2)
  {
    // With two corners a vertical split needs at least one of the top and bottom splits, and
    // without it neither may be set.
    if (VerticalSplit ? !(TopSplit || BottomSplit) : (TopSplit || BottomSplit))
      return VYR_FAIL("the split flags of a two-corner dart disagree");
    if (VerticalSplit)
      fill(kTwoCornerTypes, 8);
    else
      fill(kUncut, 2);
    return S_OK;
  }
  if (NbCorners == 4)
  {
    // Four corners are stricter: a vertical split needs both other splits. Vertical and top alone
    // pass with two corners but fail here.
    if (VerticalSplit ? !(TopSplit && BottomSplit) : (TopSplit || BottomSplit))
      return VYR_FAIL("the split flags of a four-corner dart disagree");
    if (VerticalSplit)
      fill(kFourCornerTypes, 10);
    else
      fill(kUncut, 2);
    return S_OK;
  }
  return VYR_FAIL("a dart has two or four corners");
}

// Compares pairs of block curves by length. Each flag starts true and is cleared by the first
// unlike pair, so on failure both are still true and mean nothing.
HRESULT VyrQelStDartComputation::CheckSymmetry(bool& across, bool& along)
{
  across = true;
  along = true;
  int count = 0;
  int types[10] = {};
  if (NbCorners != 2 || FAILED(GetDistributionCurves(count, types)) || count != 8)
    return VYR_FAIL("symmetry is judged on a cut two-corner dart only");
  // Indexed by curve type, not by position in the list, so that the pairs below can be named by
  // their type numbers.
  double L[kNbCurveTypes] = {};
  for (int i = 0; i < count; ++i)
  {
    const auto* curve = Entry<VyrQelTessCurve>(Curves, static_cast<unsigned int>(types[i]));
    if (!curve)
      return VYR_FAIL("a curve of the dart's blocks is missing");
    L[types[i]] = Curves::Length(curve);
  }
  // All three pairs must be alike. Lengths 7 and 10 give 0.7 and clear the flag, while 8 and 10
  // give 0.8 and keep it.
  if (Ratio(L[4], L[5]) < kSymmetryRatio || Ratio(L[6], L[7]) < kSymmetryRatio ||
      Ratio(L[14], L[15]) < kSymmetryRatio)
    across = false;
  if (Ratio(L[4], L[7]) < kSymmetryRatio || Ratio(L[5], L[6]) < kSymmetryRatio ||
      Ratio(L[18], L[19]) < kSymmetryRatio)
    along = false;
  return S_OK;
}

namespace
{
// Whether n edges on a curve of length L stay between the sizes; type is the curve type or -1.
bool Accepts(const VyrQelTessCurve* curve, int n, double L, int type, double minSize, double maxSize,
             bool fourCorners)
{
  if (n == 0)
    return false;
  // Both bounds are strict. With sizes 4 and 10, three edges pass for a length between 12 and 30;
  // a length of exactly 30 goes on to the tests below.
  if (n * minSize < L && L < n * maxSize)
    return true;
  if (n == 1)
  {
    // A curve no longer than the minimum size cannot be cut into fewer edges than one, so one is
    // accepted although it is short.
    if (L <= minSize)
      return true;
    // With a maximum size of 10, one edge is still accepted on these two vertical parts for
    // lengths from 10 to 12.
    if (fourCorners &&
        (type == VyrQelStDartComputation::VerticalUpper || type == VyrQelStDartComputation::VerticalLower) &&
        maxSize <= L && L <= kVerticalAllowance * maxSize)
      return true;
  }
  // Chords are shorter than the arc on a bent curve, so a number refused by length may still pass
  // here: one edge on an arc of 11 with a chord of 9.5 fits a maximum of 10.
  if (!curve)
    return false;
  // Every chord between the points at equal abscissa steps must stay between the sizes.
  VyrMathPoint previous = Curves::PointAt(curve, 0.0);
  double s = 0.0;
  for (int k = 1; k <= n; ++k)
  {
    s += L / n;
    const VyrMathPoint next = Curves::PointAt(curve, s);
    const double chord = next.DistanceTo(previous);
    if (chord < minSize || chord > maxSize)
      return false;
    previous = next;
  }
  return true;
}
}  // namespace

// Succeeds only when every curve accepts its number; the first refusal ends the check. Without
// types each curve is judged as type -1, which rules out the allowance for vertical parts.
HRESULT VyrQelStDartComputation::CheckNbEdges(int count, VyrQelTessCurve* const* curves, const int* numbers,
                                              const double* lengths, const int* types)
{
  if (count == 0 || !curves || !numbers || !lengths)
    return E_INVALIDARG;
  for (int i = 0; i < count; ++i)
    if (!Accepts(curves[i], numbers[i], lengths[i], types ? types[i] : -1, MinMeshSize, MaxMeshSize,
                 NbCorners == 4))
    {
      if (Verbose)
        Print(" failed\n");
      return VYR_FAIL("a curve of the dart does not accept its number of edges");
    }
  if (Verbose)
    Print(" succeeded\n\n");
  return S_OK;
}

// Tries the rows of the configuration table in order and keeps the first that fits, first on the
// separate curves, then on the whole curves they belong to. If no row fits, each number comes from
// its curve's length. The results go to NbEdges by curve type; with four corners the lateral edges
// also get their counts in NbElements.
HRESULT VyrQelStDartComputation::ComputeEdgeDistribution()
{
  if (!WorkStudio || !Partition)
    return VYR_FAIL("the dart's distribution needs the work studio and the face");
  if (NbCorners != 2 && NbCorners != 4)
    return S_OK;
  const bool four = NbCorners == 4;
  bool across = false;
  bool along = false;
  // The result can be ignored: whatever makes this call fail, an uncut dart, disagreeing flags or
  // a missing curve, also ends this method before the flags are used.
  if (!four)
    CheckSymmetry(across, along);
  int count = 0;
  int types[10] = {};
  VYR_TRY(GetDistributionCurves(count, types));
  // Two types mean an uncut dart, for which no numbers are set here.
  if (count == 2)
    return S_OK;

  const int* sumTypes = four ? kFourCornerSumTypes : kTwoCornerSumTypes;
  const int nbSums = four ? 5 : 4;
  VyrQelTessCurve* curves[10] = {};
  double L[10] = {};
  VyrQelTessCurve* wholes[5] = {};
  double M[5] = {};
  for (int i = 0; i < count; ++i)
  {
    curves[i] = Entry<VyrQelTessCurve>(Curves, static_cast<unsigned int>(types[i]));
    if (!curves[i])
      return VYR_FAIL("a curve of the dart's blocks is missing");
    L[i] = Curves::Length(curves[i]);
  }
  for (int i = 0; i < nbSums; ++i)
  {
    wholes[i] = Entry<VyrQelTessCurve>(Curves, static_cast<unsigned int>(sumTypes[i]));
    if (!wholes[i])
      return VYR_FAIL("a whole curve of the dart is missing");
    M[i] = Curves::Length(wholes[i]);
  }

  const int nbConfigurations = four ? kNbFourCornerConfigurations : kNbTwoCornerConfigurations;
  // Limits the second test to the rows that have an entry in the table of sums; a later row can
  // match only on its separate curves.
  const int nbWithSums = four ? kNbFourCornerConfigurations : kNbTwoCornerSums;
  VyrTrace* print = VyrQelTraceServices::_Print;
  int numbers[10] = {};
  int matched = -1;
  for (int c = 0; c < nbConfigurations && matched < 0; ++c)
  {
    const int* row = four ? kFourCornerConfigurations[c] : kTwoCornerConfigurations[c];
    bool direct = true;
    // The type is passed for four corners only, since the vertical allowance does not exist for
    // two.
    for (int i = 0; i < count && direct; ++i)
      direct = Accepts(curves[i], row[i], L[i], four ? types[i] : -1, MinMeshSize, MaxMeshSize, four);
    if (Verbose)
      Print(direct ? " succeeded\n\n" : " failed\n");
    if (direct)
      matched = c;
    else if (c < nbWithSums)
    {
      // Row 4 may match through its sums only if the dart is symmetric in at least one direction.
      // Its direct test above has no such condition.
      if (!four && c == 4 && !across && !along)
      {
        print->TraPrint(
            "VyrQelStDartComputation::ComputeEdgeDistribution: Skip configuration %i not symmetric\n", c);
        continue;
      }
      const int* sums = four ? kFourCornerSums[c] : kTwoCornerSums[c];
      // A row refused on its parts can still fit the whole curves. With sizes 4 and 10, a straight
      // part of 11 refuses one edge, yet a whole curve of 18 accepts two. The row's numbers for
      // the parts are taken all the same.
      if (SUCCEEDED(CheckNbEdges(nbSums, wholes, sums, M, nullptr)))
        matched = c;
    }
    if (matched >= 0)
      std::copy(row, row + count, numbers);
  }

  if (matched >= 0)
  {
    if (four)
      print->TraPrint(
          "VyrQelStDartComputation::ComputeEdgeDistribution: Configuration %i is matching for 4 corners \n",
          matched);
    else
      print->TraPrint(
          "VyrQelStDartComputation::ComputeEdgeDistribution: Configuration %i is matching for 2 corners \n",
          matched);
    // Set only on a match; the fallback below leaves the earlier value in place.
    Configuration = matched;
  }
  else
  {
    // Nodes inside a curve cut it into one more edge than there are nodes: 3 nodes give 4 edges.
    for (int i = 0; i < count; ++i)
      numbers[i] = VyrQelMath::ComputeNumberOfNode(L[i], MeshSize) + 1;
    if (four)
      print->TraPrint(
          "VyrQelStDartComputation::ComputeEdgeDistribution for 4 Corners: No matching distribution "
          "found =%i, %i, %i, %i, %i, %i, %i, %i, %i, %i\n",
          numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5], numbers[6], numbers[7],
          numbers[8], numbers[9]);
    else
      print->TraPrint(
          "VyrQelStDartComputation::ComputeEdgeDistribution for 2 Corners: No matching distribution "
          "found =%i, %i, %i, %i, %i, %i, %i, %i\n",
          numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5], numbers[6], numbers[7]);
  }
  for (int i = 0; i < count; ++i)
    NbEdges[types[i]] = numbers[i];
  if (!four)
    return S_OK;

  // The lateral sides keep what their mesh, specification or neighbour imposes; the middle of the
  // vertical curve takes the mean.
  const auto* tagsA = Entry<VyrRawCollint>(CurvePartitionTags, Side3);
  const auto* tagsB = Entry<VyrRawCollint>(CurvePartitionTags, Side1);
  // Without recorded lateral sides the numbers found above stand, and this is no failure.
  if (!tagsA || !tagsB)
    return S_OK;
  VyrQelStListOfPartitions A(kListStep);
  VyrQelStListOfPartitions B(kListStep);
  for (const int tag : *tagsA)
    if (VyrIQelStPartition* edge = WorkStudio->GetPartition(static_cast<unsigned int>(tag)))
      A.Add(edge);
  for (const int tag : *tagsB)
    if (VyrIQelStPartition* edge = WorkStudio->GetPartition(static_cast<unsigned int>(tag)))
      B.Add(edge);
  VyrRawCollint countsA;
  VyrRawCollint countsB;
  if (FAILED(ComputeImposedNumberOfEdges(A, countsA)) || FAILED(ComputeImposedNumberOfEdges(B, countsB)))
  {
    Print("VyrQelStDartComputation::ComputeEdgeDistribution for 4 Corners: ComputeImposedNumberOfEdges "
          "Failed\n");
    return VYR_FAIL("the imposed numbers of edges of the four-corner dart could not be computed");
  }
  int sumA = 0;
  int sumB = 0;
  // The counts start at 1 and the list at 0, hence i + 1. The two match because
  // ComputeImposedNumberOfEdges appends exactly one count for each partition or fails.
  for (int i = 0; i < A.GetNumberOf(); ++i)
    if (countsA[i + 1] > 0)
    {
      SetCount(NbElements, A[i], countsA[i + 1]);
      sumA += countsA[i + 1];
    }
  for (int i = 0; i < B.GetNumberOf(); ++i)
    if (countsB[i + 1] > 0)
    {
      SetCount(NbElements, B[i], countsB[i + 1]);
      sumB += countsB[i + 1];
    }
  // Replaces the number set from the table or the lengths. The cast drops the half: sums of 5 and
  // 4 give 4.
  NbEdges[VerticalMiddle] = static_cast<int>((sumA + sumB) * 0.5);
  return S_OK;
}

namespace
{
// The number of elements a neighbouring face's specification puts on the edge, or 0.
int CountFromNeighbour(VyrIQelStudio* workStudio, VyrIQelStPartition* edge)
{
  auto* exported = static_cast<VyrIQelStPartition*>(edge->GetExported());
  if (!exported || exported->GetDimension() != 1)
    return 0;
  unsigned int nbSons = 0;
  VyrIQelStPartition** sons = exported->GetSons(nbSons);
  // Only an edge between exactly two sons has a single neighbour to ask.
  if (!sons || nbSons != 2)
    return 0;
  for (unsigned int k = 0; k < nbSons; ++k)
  {
    VyrIQelStPartition* face = sons[k];
    // A face that this work studio knows is on the dart's own side, so the search moves to the
    // other one.
    if (!face || face->GetDimension() != 2 || workStudio->FindStPartition(face))
      continue;
    VyrIQelStudio* studio = face->GetStudio();
    auto* subsets = studio ? dynamic_cast<VyrQelStudioSubsetManager*>(studio->GetSubsetManager()) : nullptr;
    VyrIQelStudio* other = subsets ? subsets->GetWorkStudio() : nullptr;
    if (!other)
      continue;
    // The neighbour's specification works on partitions of its own work studio, so both the edge
    // and the face are looked up there from the exported ones.
    VyrIQelStPartition* otherEdge = other->FindStPartition(exported);
    VyrIQelStPartition* otherFace = other->FindStPartition(face);
    VyrIQelStSpec* spec = otherFace && otherEdge ? otherFace->GetActiveSpec() : nullptr;
    if (!spec)
      continue;
    VyrQelStSpecCondition condition;
    spec->ComputeMeshCondition(otherEdge, condition);
    if (condition.Kind == VyrQelStConditionShared)
      return condition.NbElements;
  }
  return 0;
}
}  // namespace

// Gives one count for each partition, in list order. The first source that answers wins: the
// existing mesh, an exclusive condition of the edge's own specification, the neighbouring face,
// and last the length with the mesh size.
HRESULT VyrQelStDartComputation::ComputeImposedNumberOfEdges(VyrQelStListOfPartitions& partitions,
                                                             VyrRawCollint& counts)
{
  counts.RemoveAll();
  if (!WorkStudio)
    return VYR_FAIL("imposed numbers of edges need the work studio");
  for (VyrIQelStPartition* edge : partitions)
  {
    if (!edge || edge->GetDimension() != 1)
      return VYR_FAIL("a lateral side of the dart holds a partition that is not an edge");
    if (edge->GetMeshState() == VyrQelStMeshMeshed)
    {
      counts.Append(edge->GetNumberOf(VyrQelStTypeEdge));
      continue;
    }
    if (VyrIQelStSpec* spec = edge->GetActiveSpec())
    {
      VyrQelStSpecCondition condition;
      spec->ComputeMeshCondition(edge, condition);
      // Any other kind of condition falls through to the neighbour and then to the length.
      if (condition.Kind == VyrQelStConditionExclusive)
      {
        counts.Append(condition.NbElements);
        continue;
      }
    }
    if (const int neighbour = CountFromNeighbour(WorkStudio, edge); neighbour != 0)
    {
      counts.Append(neighbour);
      continue;
    }
    double length = 0.0;
    VyrQelStServices::ComputeLength(edge, length);
    counts.Append(VyrQelMath::ComputeNumberOfNode(length, MeshSize) + 1);
  }
  return S_OK;
}

// Shares the number of each curve type among the edges recorded for it, according to their
// lengths. It must run after the splits have been recorded, because it reads the tags that
// RecordCurvePartitions stored.
HRESULT VyrQelStDartComputation::DistributeEdges()
{
  if (!WorkStudio)
    return VYR_FAIL("the dart's distribution needs the work studio");
  for (unsigned int type = 0; type < static_cast<unsigned int>(kNbCurveTypes); ++type)
  {
    const auto* tags = Entry<VyrRawCollint>(CurvePartitionTags, type);
    // A negative number means that the type has none to share.
    if (NbEdges[type] < 0 || !tags)
      continue;
    std::vector<VyrIQelStPartition*> edges;
    VyrRawColldouble lengths;
    for (const int tag : *tags)
    {
      VyrIQelStPartition* edge = WorkStudio->GetPartition(static_cast<unsigned int>(tag));
      double length = 0.0;
      // An edge that cannot be measured is left out of both lists together, which keeps each
      // length at the position of its edge.
      if (!edge || edge->GetDimension() != 1 || FAILED(VyrQelStServices::ComputeLength(edge, length)))
        continue;
      edges.push_back(edge);
      lengths.Append(length);
    }
    if (edges.empty())
      continue;
    VyrRawCollint counts;
    // A failure leaves only this type without new counts; the other types are still shared out.
    if (FAILED(VyrQelTopSeamWeld::ComputeNumberOfEdges(lengths, NbEdges[type], counts)))
      continue;
    // An edge can be recorded under two types. Types are handled in rising order, so the count of
    // the higher one stays.
    for (std::size_t i = 0; i < edges.size() && static_cast<int>(i) < counts.Size(); ++i)
      SetCount(NbElements, edges[i], counts[static_cast<int>(i) + 1]);
  }
  return S_OK;
}
