// Placement of a pattern grid on the support (Coons patch, or sweep of a constant section with its
// move checks) and its smoothing along the grid lines.
#include "VyrIQelStudio.h"
#include "VyrMathPoint.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelError.h"
#include "VyrQelPatContour.h"
#include "VyrQelPatContourList.h"
#include "VyrQelPatContourSegment.h"
#include "VyrQelPatCoonsPatch.h"
#include "VyrQelPatStNode.h"
#include "VyrQelPatSweepInterpolator.h"
#include "VyrQelPatternMesher.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStNode.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrScopeExit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
// Builds the node grid of a four-sided region, puts its inner nodes on the support and can then
// even them out along the grid lines. ComputeGrid tries the Coons patch first through
// PlaceInnerNodes; when the region looks like a constant section and the nodes move too much, it
// tries ComputeSweepPositions, and goes back to the patch without move checks if that fails. These
// steps talk through members: CheckMoves and MaxMoveSq set the test, while MoveTooLarge,
// MovesAboveLimit and MaxMove carry its outcome, so their order matters. SmoothGrid works on a
// grid already placed, with one routine for columns and rows.
constexpr const char* kCatalog = "VyrQelStudioError";
constexpr int kSeverity = 2;
constexpr double kLateralShare = 0.04;  // of the squared chord of the lateral side: the moves allowed
constexpr double kBentShare = 0.111;    // of the squared bulge of a lateral side bent less than its chord
constexpr double kCoonsAboveLimit = 0.0009;  // (0.03)^2: a Coons move this large tells a bent sweep
constexpr double kSweepAboveLimit = 0.09;    // of the Coons placement's largest squared move
constexpr double kShortChord = 1e-6;
constexpr double kSagShare = 0.24;     // of the shortest squared boundary step: the sag of a sweep placement
constexpr double kStillRatio = 1e-10;  // of the geometric scale: a smaller move is none
constexpr double kFirstMean = 1e20;
constexpr double kWorse = 1.02;  // a measure more than 2 % larger got worse
constexpr double kBetter = 0.8;  // and one 20 % smaller got better

// Null for a null node and also for a node of another class, which has no U and V to place or
// smooth it by.
VyrQelPatStNode* PatNode(VyrQelStNode* node) { return dynamic_cast<VyrQelPatStNode*>(node); }

// The smallest squared distance between consecutive nodes of `count` grid entries from `first`,
// `step` apart; HUGE_VAL when none is measured.
double ShortestStep(VyrQelStNode* const* grid, int first, int count, int step)
{
  double shortest = HUGE_VAL;
  for (int k = 0; k + 1 < count; ++k)
  {
    // Step 1 walks a row and step N a column: with N = 4, first 0 and step 4 the entries read are
    // 0, 4, 8.
    const VyrQelStNode* a = grid[first + k * step];
    const VyrQelStNode* b = grid[first + (k + 1) * step];
    if (a && b && a->GetCoordinates() && b->GetCoordinates())
      shortest = std::min(shortest, VyrMathPoint(a->GetCoordinates()).SquareDistanceTo(b->GetCoordinates()));
  }
  return shortest;
}

// The squared move beyond which locating a swept grid's node fails, from how far the lateral side
// (column 0 of the grid) bulges from its chord; false when it cannot be measured.
bool ComputeMoveLimit(VyrQelStNode* const* lateral, int columns, int rows, double& maxMoveSq)
{
  const double* p0 = lateral[0] ? lateral[0]->GetCoordinates() : nullptr;
  const VyrQelStNode* last = lateral[(rows - 1) * columns];
  const double* p1 = last ? last->GetCoordinates() : nullptr;
  if (!p0 || !p1)
    return false;
  // Every length here stays squared, because the limit is later compared with squared moves.
  const VyrMathVector axis = VyrMathPoint(p1) - VyrMathPoint(p0);
  const double chord2 = axis.SquareNorm();
  if (std::sqrt(chord2) < kShortChord)
    return false;
  double bulge = 0.0;
  for (int j = 1; j + 1 < rows; ++j)
  {
    const VyrQelStNode* node = lateral[j * columns];
    const double* p = node ? node->GetCoordinates() : nullptr;
    if (!p)
      return false;
    const VyrMathVector w = VyrMathPoint(p) - VyrMathPoint(p0);
    const double along = w.Dot(axis) / chord2;
    // Removing the part of w along the chord leaves the perpendicular offset, so uneven spacing of
    // the nodes along a straight side counts as no bulge.
    bulge = std::max(bulge, (w - along * axis).SquareNorm());
  }
  // For a chord of length 10, chord2 is 100. A squared bulge of 1 gives a limit of 4 (a move of
  // 2), a bulge of 25 gives 2.775, and a bulge of 144 gives 5.76.
  if (bulge < kLateralShare * chord2)
    maxMoveSq = kLateralShare * chord2;
  else if (bulge > chord2)
    maxMoveSq = kLateralShare * bulge;
  else
    maxMoveSq = kBentShare * bulge;
  return true;
}
}  // namespace

// On success the caller receives a calloc'ed array of N * M node pointers, row by row, with node
// (i, j) at j * N + i, and owns that array. On failure grid stays null, though N and M may already
// be set.
HRESULT VyrQelPatternMesher::ComputeGrid(VyrQelStNode**& grid, int& N, int& M)
{
  grid = nullptr;
  N = 0;
  M = 0;
  if (!Contours || Contours->Count != 1 || !Support)
    return VYR_FAIL("a mapped grid needs exactly one contour");

  int nbCorners = 0;
  VyrQelPatContourSegment** corners = GetMappedCorners(nbCorners, N, M);
  if (!corners)
  {
    VyrQelError::ReportError("MappedERR_0001", kCatalog, GetErrorObject(), kSeverity);
    return VYR_FAIL("the contour is not four-sided with equal opposite sides");
  }
  // Releases the array of corner pointers on every return below; the segments themselves are not
  // deleted.
  const std::unique_ptr<VyrQelPatContourSegment*[]> cornerArray(corners);
  if (N == 0 || M == 0)
    return VYR_FAIL("a side of the mapped contour has no edges");
  if (VyrIQelStudio* studio = Support->GetStudio())
    studio->ActivateSupport(Support);

  ComputeBoundaryParameters(corners);
  const int n = Contours->Contours[0]->Count;
  // These buffers are declared before the patch and the interpolators built on their data, so they
  // outlive them whether or not the data is copied.
  std::vector<double> xyz(static_cast<std::size_t>(3 * n));
  std::vector<double> u(static_cast<std::size_t>(n));
  std::vector<double> v(static_cast<std::size_t>(n));
  int cornerIndex[4] = {0, 0, 0, 0};
  // Zeroed memory makes an entry that was never filled read as null, which the placement loops
  // report instead of following a stray pointer.
  auto** nodes =
      static_cast<VyrQelStNode**>(std::calloc(static_cast<std::size_t>(N * M), sizeof(VyrQelStNode*)));
  if (!nodes)
    return E_OUTOFMEMORY;
  // Must come before the patch is built: it receives the boundary buffers and corner indices that
  // the patch and the section tests then read.
  CreateGrid(corners, nodes, N, M, xyz.data(), u.data(), v.data(), cornerIndex, n, 'Q');
  const VyrQelPatCoonsPatch patch(xyz.data(), u.data(), v.data(), cornerIndex, n);

  // A long strip of constant width may be swept instead, in either direction.
  AllowGridSmoothing = true;
  CheckMoves = false;
  bool sweep1 = false;
  bool sweep2 = false;
  std::vector<double> rotated;
  if (AllowConstantSection)
  {
    sweep1 = IsConstantSectionSweep(N, M, xyz.data());
    if (AllowConstantSectionTwoDirs)
    {
      rotated.resize(xyz.size());
      // The second direction is tested as if it were the first: the boundary is rotated and N and
      // M change places, so one test serves both.
      RotateBoundary(N, M, n, xyz.data(), rotated.data());
      sweep2 = IsConstantSectionSweep(M, N, rotated.data());
    }
  }
  CheckMoves = sweep1 || sweep2;

  std::vector<VyrQelStNode*> transposed;
  if (sweep2)
  {
    transposed.assign(static_cast<std::size_t>(N * M), nullptr);
    for (int j = 0; j < M; ++j)
      for (int i = 0; i < N; ++i)
        transposed[static_cast<std::size_t>((N - 1 - i) * M + j)] = nodes[j * N + i];
  }

  if (CheckMoves)
  {
    VyrQelStNode* const* lateral = sweep1 ? nodes : transposed.data();
    // If the side cannot be measured, the checks are switched off: the Coons placement is then
    // taken whatever its moves, and no sweep is tried.
    CheckMoves = ComputeMoveLimit(lateral, sweep1 ? N : M, sweep1 ? M : N, MaxMoveSq);
  }

  HRESULT placed = PlaceInnerNodes(nodes, N, M, &patch);
  // Only a failure caused by the moves leads to a sweep. A missing node or a failed location is
  // final, as another way of placing would not cure it.
  if (FAILED(placed) && CheckMoves && (MoveTooLarge || MovesAboveLimit))
  {
    MoveTooLarge = false;
    HRESULT swept = E_FAIL;
    if (sweep1)
    {
      VyrQelPatSweepInterpolator interpolator(xyz.data(), cornerIndex, n);
      swept = ComputeSweepPositions(nodes, N, M, &interpolator);
    }
    if (FAILED(swept) && sweep2)
    {
      const int c1 = cornerIndex[1];
      // Corner indices counted again from corner 1, to match the rotated boundary. With n = 10 and
      // corners 0, 3, 5, 8 they become 0, 2, 5, 7, the last being the old corner 0.
      const int fromCorner1[4] = {0, cornerIndex[2] - c1, cornerIndex[3] - c1, n - c1};
      VyrQelPatSweepInterpolator interpolator(rotated.data(), fromCorner1, n);
      swept = ComputeSweepPositions(transposed.data(), M, N, &interpolator);
    }
    if (SUCCEEDED(swept))
    {
      // Smoothing would pull the nodes towards the arc length of their U and V and so undo the
      // swept section.
      AllowGridSmoothing = false;
      placed = swept;
    }
    else
    {
      // The last attempt accepts any move. MaxMove then stays 0, so the test at the end of
      // PlaceInnerNodes cannot reject the grid either.
      CheckMoves = false;
      MoveTooLarge = false;
      placed = PlaceInnerNodes(nodes, N, M, &patch);
    }
  }
  if (FAILED(placed))
  {
    std::free(nodes);
    return placed;
  }
  grid = nodes;
  return placed;
}

// Evaluates the patch at each inner node's own U and V and locates the result on the support.
// Boundary nodes are left alone, and a grid with fewer than three rows or columns has nothing to
// place. A failure midway leaves the earlier nodes moved; a later attempt that succeeds sets every
// inner node again.
HRESULT VyrQelPatternMesher::PlaceInnerNodes(VyrQelStNode** grid, int N, int M,
                                             const VyrQelPatCoonsPatch* patch)
{
  if (!patch)
    return E_INVALIDARG;
  if (!Support)
    return E_UNEXPECTED;
  // One point is reused for the whole grid and is not deleted here, so each node must take its
  // position before the next turn overwrites it.
  VyrQelPointOnSupport* work = Support->GetWorkPoint();
  if (!work || !grid)
    return VYR_FAIL("no work point to place the grid with");
  MaxMove = 0.0;
  MoveTooLarge = false;
  for (int i = 1; i + 1 < N; ++i)
    for (int j = 1; j + 1 < M; ++j)
    {
      VyrQelPatStNode* node = PatNode(grid[j * N + i]);
      if (!node || !grid[j * N + i - 1])
        return VYR_FAIL("a grid node to place is missing");
      double given[3];
      patch->Evaluate(node->U, node->V, given);
      work->SetCoordinates(given);
      const HRESULT located = work->LocateOnSupport(nullptr, 0);
      if (FAILED(located))
      {
        VyrQelError::ReportError("PlovaneERR_0001", kCatalog, GetErrorObject(), kSeverity);
        return located;
      }
      if (CheckMoves)
      {
        const double move = VyrMathPoint(given).SquareDistanceTo(work->GetCoordinates());
        if (move > MaxMoveSq)
        {
          MoveTooLarge = true;
          return VYR_FAIL("a grid node moved too far onto the support");
        }
        MaxMove = std::max(MaxMove, move);
      }
      node->SetPosition(work);
    }
  // Judged once all nodes are placed, on the largest move. With MaxMoveSq = 4 the bound is 0.0036,
  // a move of 0.06 against the 2 allowed for a single node. This only asks for a sweep to be
  // tried.
  if (MaxMove > kCoonsAboveLimit * MaxMoveSq)
  {
    MovesAboveLimit = true;
    return VYR_FAIL("the grid moved far onto the support: the region is not its own Coons patch");
  }
  return S_OK;
}

// Places inner nodes from their indices i and j rather than U and V, so any node class will do. It
// must follow a Coons attempt and leave MaxMove untouched, because the last test compares against
// that attempt.
HRESULT VyrQelPatternMesher::ComputeSweepPositions(VyrQelStNode** grid, int N, int M,
                                                   VyrQelPatSweepInterpolator* interpolator)
{
  if (!Support || !interpolator || N == 1)
    return E_UNEXPECTED;
  VyrQelPointOnSupport* work = Support->GetWorkPoint();
  if (!work || !grid || !grid[0] || !grid[0]->GetPosition())
    return VYR_FAIL("no work point or first node to sweep the grid from");
  interpolator->Initialize();
  MoveTooLarge = false;
  work->Copy(grid[0]->GetPosition());
  work->LocateOnSupport(nullptr, 0);

  // A fine sag keeps the located rows as close to the swept section as the boundary steps allow.
  const auto* onFaces = dynamic_cast<const VyrQel2DPointOnSupport*>(work);
  VyrQelTessSupport* support = onFaces ? onFaces->GetSupport() : nullptr;
  const double sag2 = support ? support->GetSag2() : 0.0;
  // Declared before the sag is changed, so the support gets its old value back on every return,
  // failures included.
  const VyrScopeExit restore([support, sag2] {
    if (support)
      support->SetSag2(sag2);
  });
  if (support)
  {
    // Takes the first row, the last row and column 0. A shortest step of length 2 is 4 when
    // squared and gives a squared sag of 0.96; when no step can be measured the sag is left alone.
    const double shortest = std::min(
        {ShortestStep(grid, 0, N, 1), ShortestStep(grid, (M - 1) * N, N, 1), ShortestStep(grid, 0, M, N)});
    if (shortest < HUGE_VAL)
      support->SetSag2(kSagShare * shortest);
  }

  double largest = 0.0;
  for (int i = 1; i + 1 < N; ++i)
  {
    // The frame belongs to a whole column i, which is why columns form the outer loop here.
    interpolator->ComputeFrame(i);
    for (int j = 1; j + 1 < M; ++j)
    {
      VyrQelStNode* node = grid[j * N + i];
      if (!node)
        return VYR_FAIL("a grid node to sweep is missing");
      double given[3];
      interpolator->Evaluate(given, i, j);
      work->SetCoordinates(given);
      const HRESULT located = work->LocateOnSupport(nullptr, 0);
      if (FAILED(located))
      {
        VyrQelError::ReportError("PlovaneERR_0001", kCatalog, GetErrorObject(), kSeverity);
        return located;
      }
      if (CheckMoves)
      {
        const double move = VyrMathPoint(given).SquareDistanceTo(work->GetCoordinates());
        if (move > MaxMoveSq)
        {
          MoveTooLarge = true;
          return VYR_FAIL("a swept grid node moved too far onto the support");
        }
        largest = std::max(largest, move);
      }
      node->SetPosition(work);
    }
  }
  // After a Coons attempt refused for its overall move, the sweep must do clearly better: if that
  // attempt reached 0.01, the sweep may reach 0.0009, about a third of the distance.
  if (MovesAboveLimit && largest > kSweepAboveLimit * MaxMove)
    return VYR_FAIL("the sweep moved the grid as far as the Coons patch did");
  return S_OK;
}

// Alternates one pass over the inner columns with one over the inner rows, the rows starting from
// what the columns left. Returns 0 even when the old positions are put back, 32 without a grid or
// support, and 34 for an empty grid.
int VyrQelPatternMesher::SmoothGrid(VyrQelStNode** grid, int N, int M, double tolerance, int maxIterations)
{
  if (!grid || !Support)
    return 32;
  if (N == 0 || M == 0)
    return 34;
  double ratio0 = 0.0;
  double deviation0 = 0.0;
  if (ControlledSmoothing)
    ComputeGridQuality(grid, N, M, ratio0, deviation0);

  // The inner nodes' positions, to come back to.
  struct Saved
  {
    VyrQelStNode* node;
    std::unique_ptr<VyrQelPointOnSupport> position;
  };
  std::vector<Saved> saved;
  for (int j = 1; j + 1 < M; ++j)
    for (int i = 1; i + 1 < N; ++i)
      if (VyrQelStNode* node = grid[j * N + i]; node && node->GetPosition())
      {
        std::unique_ptr<VyrQelPointOnSupport> copy(Support->CreatePoint());
        if (copy)
        {
          // A separate copy is needed, since smoothing changes the node's own position.
          copy->Copy(node->GetPosition());
          saved.push_back({node, std::move(copy)});
        }
      }

  // A run that uses up every iteration is undone, even when its last sweep met the tolerance.
  bool converged = false;
  int iterations = 0;
  // So large that the comparison with the previous mean does not end the first iteration at any
  // ordinary tolerance.
  double previous = kFirstMean;
  for (; iterations < maxIterations && !converged; ++iterations)
  {
    double sum = 0.0;
    for (int i = 1; i + 1 < N; ++i)
      SmoothGridColumn(grid, i, N, M, &sum, 1);
    for (int j = 1; j + 1 < M; ++j)
      SmoothGridRow(grid, j, N, M, &sum, 1);
    // A mean of squared distances, so the tolerance is a squared length too. The divisor counts
    // the boundary nodes, which never move.
    const double mean = sum / (static_cast<double>(N) * static_cast<double>(M));
    converged = mean < tolerance || std::fabs(previous - mean) < tolerance;
    previous = mean;
  }

  // With maxIterations = 5, convergence in the fourth iteration leaves the count at 4 and keeps
  // the result; in the fifth it reaches 5 and restores.
  bool restore = iterations == maxIterations;
  if (!restore && ControlledSmoothing)
  {
    double ratio1 = 0.0;
    double deviation1 = 0.0;
    ComputeGridQuality(grid, N, M, ratio1, deviation1);
    const bool worse = ratio1 > kWorse * ratio0 || deviation1 > kWorse * deviation0;
    const bool notBetter = ratio1 > kBetter * ratio0 && deviation1 > kBetter * deviation0;
    // One measure may get worse if the other gains enough. A ratio going from 1 to 1.05 with a
    // deviation from 10 to 7 is kept; with a deviation of only 9 it is undone.
    restore = worse && notBetter;
  }
  if (restore)
    for (const Saved& entry : saved)
      entry.node->SetPosition(entry.position.get());
  return 0;
}

namespace
{
// One grid line smoothed: its inner nodes moved to the arc length of their parameter along the
// polyline of the line's nodes. `entry(k)` is the grid index of the line's k-th node.
template <typename Entry, typename Parameter>
int SmoothLine(VyrIQelStPartition* support, VyrQelStNode** grid, int count, double* sum, int passes,
               const Entry& entry, const Parameter& parameter)
{
  if (!support)
    return 33;
  VyrIQelStudio* studio = support->GetStudio();
  if (!studio)
    return 35;
  const double still = kStillRatio * studio->GetGeometricScale();
  std::unique_ptr<VyrQelPointOnSupport> moved(support->CreatePoint());
  std::vector<double> xyz(static_cast<std::size_t>(3 * count));
  for (int pass = 0; pass < passes; ++pass)
  {
    // The line is read again in each pass. All targets of a pass come from this one snapshot, so
    // moving a node does not shift the targets of those after it.
    for (int k = 0; k < count; ++k)
    {
      const VyrQelStNode* node = grid[entry(k)];
      if (!node)
        return 3;
      if (!node->GetCoordinates())
        return 9;
      node->GetCoordinates(xyz.data() + 3 * k);
    }
    auto* polyline = new VyrQelTessCurve(count, xyz.data(), 1, nullptr);
    // Scoped to the pass, so each polyline is released before the next is built and also on an
    // early return.
    const VyrScopeExit release([polyline] { polyline->Release(); });
    // The length below is asked for by point index, which holds only if the curve kept all the
    // points.
    if (polyline->GetNumberOfPoints() != count)
      return 5;
    const double length = polyline->GetLength(count - 1);
    for (int k = 1; k + 1 < count; ++k)
    {
      VyrQelPatStNode* node = PatNode(grid[entry(k)]);
      if (!node)
        return 7;
      if (!node->GetPosition())
        return 9;
      double target[3];
      int segment = 0;
      // On a line of length 10, a node with parameter 0.3 is sent to arc length 3.
      polyline->GetCoorOnTess(length * parameter(node), segment, target);
      const VyrMathVector step = VyrMathPoint(target) - VyrMathPoint(node->GetCoordinates());
      const double distance = step.Norm();
      if (distance > still && moved)
      {
        moved->Copy(node->GetPosition());
        const double vector[3] = {step[0], step[1], step[2]};
        // Displacing a copy of the current position, instead of assigning the target, matters
        // because the target lies on a chord of the polyline and may be off the support.
        moved->Displace(vector, distance, nullptr, VyrQelPointOnSupport::Geodesic);
        node->SetPosition(moved.get());
      }
      if (sum)
        *sum += distance * distance;
    }
  }
  return 0;
}
}  // namespace

int VyrQelPatternMesher::SmoothGridColumn(VyrQelStNode** grid, int column, int N, int M, double* sum,
                                          int passes)
{
  if (!grid)
    return 32;
  if (N == 0 || M == 0)
    return 34;
  // With N = 4, column 1 reads entries 1, 5, 9; V is the parameter that runs along a column.
  return SmoothLine(
      Support, grid, M, sum, passes, [=](int k) { return k * N + column; },
      [](const VyrQelPatStNode* node) { return node->V; });
}

int VyrQelPatternMesher::SmoothGridRow(VyrQelStNode** grid, int row, int N, int M, double* sum, int passes)
{
  if (!grid)
    return 32;
  if (N == 0)
    return 34;
  (void)M;
  // With N = 4, row 2 reads entries 8 to 11, spaced by U.
  return SmoothLine(
      Support, grid, N, sum, passes, [=](int k) { return row * N + k; },
      [](const VyrQelPatStNode* node) { return node->U; });
}
