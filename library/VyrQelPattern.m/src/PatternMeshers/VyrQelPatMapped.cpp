// The mapped pattern: a structured grid of quadrangles over a four-sided contour, placed at once or,
// for strongly curved bands, row by row as the contour is cut behind each row.
#include "VyrQelPatMapped.h"

#include "VyrIQelStudio.h"
#include "VyrMallocPtr.h"
#include "VyrMathPoint.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelPatContour.h"
#include "VyrQelPatContourList.h"
#include "VyrQelPatContourSegment.h"
#include "VyrQelPatCoonsPatch.h"
#include "VyrQelStNode.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
constexpr double kToleranceRatio =
    0.001;  // of the squared geometric scale: a smoothing that moves less has ended
constexpr int kGridSweeps = 100;
constexpr int kLinePasses = 3;
constexpr double kShortSide = 1.1920928955078125e-7;  // single-precision epsilon
constexpr double kWidthShare = 0.333;  // of the mean step of side 0: how far the width may stray
// Caps the widths compared at eleven, the starting one included, however many nodes side 0 has.
constexpr int kMaxStations = 11;

using GridTable = VyrMallocPtr<VyrQelStNode*[]>;

// Both indices name nodes in a table of xyz triples and `to` is included, so the sum covers to -
// from segments and is 0 when the two are equal.
double PolylineLength(const double* boundary, int from, int to)
{
  double length = 0.0;
  for (int k = from; k < to; ++k)
    length += VyrMathPoint(boundary + 3 * k).DistanceTo(VyrMathPoint(boundary + 3 * (k + 1)));
  return length;
}
}  // namespace

VyrQelPatMapped::~VyrQelPatMapped() = default;

int VyrQelPatMapped::Mesh(std::int16_t)
{
  if (!Support)
    return 3;
  VyrIQelStudio* studio = Support->GetStudio();
  if (!studio)
    return 5;
  const double scale = studio->GetGeometricScale();

  VyrQelStNode** nodes = nullptr;
  int N = 0;
  int M = 0;
  if (FAILED(ComputeGrid(nodes, N, M)))
    return 1;
  // Takes over the pointer array that ComputeGrid handed out, so the returns below need no release
  // of their own; `nodes` stays usable as a plain view of it.
  const GridTable grid(nodes);
  if (AllowGridSmoothing)
    SmoothGrid(nodes, N, M, scale * kToleranceRatio * scale, kGridSweeps);
  ComputeAbscissas(nodes, N, M);
  CreateElements(nodes, N, M);
  return 0;
}

// Walks sides 0 and 2 in step from the shared side 3 towards side 1 and compares the distance
// across with the one at the start. True means that no sampled width strays from it by more than
// h.
bool VyrQelPatMapped::IsConstantSectionSweep(int N, int M, const double* boundary)
{
  if (!AllowConstantSection || !boundary || N < 3 || M < 3)
    return false;
  const double length0 = PolylineLength(boundary, 0, N - 1);
  if (length0 < kShortSide)
    return false;
  const double length1 = PolylineLength(boundary, N - 1, N + M - 2);
  // The band must be at least twice as long as side 1 is wide.
  if (2.0 * length1 > length0)
    return false;

  // The length over the node count, not the segment count.
  const double h = length0 / N * kWidthShare;
  // The boundary runs round the loop with corners at 0, N - 1, N + M - 2 and 2N + M - 3. For N =
  // 25 and M = 5 these are 0, 24, 28 and 52, and node a of side 0 faces node 52 - a.
  const int corner3 = 2 * N + M - 3;
  const auto width = [boundary](int a, int b) {
    return VyrMathPoint(boundary + 3 * a).DistanceTo(VyrMathPoint(boundary + 3 * b));
  };
  const double d0 = width(0, corner3);
  const int m = std::min(N, kMaxStations);
  // With N = 25 the step is 2: the pairs (2, 50), (4, 48) up to (18, 34) are measured, then the
  // end pair.
  const int step = N < kMaxStations ? 1 : N / kMaxStations;
  int a = 0;
  int b = corner3;
  for (int k = 1; k < m; ++k)
  {
    a += step;
    b -= step;
    if (k == m - 1)
    {
      // The integer step can stop short of the end, so the last station is set to side 1 itself,
      // (24, 28) in the example above.
      a = N - 1;
      b = N + M - 2;
    }
    const double d = width(a, b);
    if (d > d0 + h || d < d0 - h)
      return false;
  }
  return true;
}

// Row 1 comes from the full grid; each later inner row comes from a patch rebuilt over what
// remains ahead of the row before it. The columns and then the whole grid are smoothed once all
// rows stand, and only then are elements created.
int VyrQelPatMapped::MeshCircular(std::int16_t)
{
  if (!Contours)
    return -1;
  if (!Support)
    return -3;
  VyrIQelStudio* studio = Support->GetStudio();
  if (!studio)
    return -5;
  const double scale = studio->GetGeometricScale();
  const double tolerance = kToleranceRatio * scale * scale;

  if (OrientContour(0) != 0)
    return 1;
  VyrQelStNode** nodes = nullptr;
  int N = 0;
  int M = 0;
  if (FAILED(ComputeGrid(nodes, N, M)))
    return 1;
  const GridTable grid(nodes);
  double* saved = nullptr;
  // Kept from before the row passes for SetParameters after them; the unique_ptr frees the array
  // on the early returns too.
  GetParameters(nodes, N, M, saved);
  const std::unique_ptr<double[]> savedParameters(saved);

  // Row 1 is the first cutting line, so it is smoothed before the loop splits along it.
  if (const int code = SmoothGridRow(nodes, 1, N, M, nullptr, kLinePasses))
    return code;
  // Pass r places row r + 1, so the last pass fills row M - 2, the last inner one. With M = 5,
  // passes 1 and 2 place rows 2 and 3; with M = 3 there is no pass.
  for (int r = 1; r <= M - 3; ++r)
  {
    // What lies behind row r is meshed: the rest of the domain starts at it.
    VyrQelPatContour* current = Contours->Count > 0 ? Contours->Contours[0] : nullptr;
    VyrQelPatContour* behind = nullptr;
    VyrQelPatContour* ahead = nullptr;
    Contours->SplitContour(current, nodes + r * N, N, behind, ahead);
    if (!behind || !ahead)
    {
      // Neither piece is in the list yet, so both are freed here; deleting the null one does
      // nothing.
      delete behind;
      delete ahead;
      return 6;
    }
    delete behind;
    Contours->Remove(current);
    // The remaining piece replaces the contour just cut, and the corners and the grid size subN by
    // subM are then worked out anew.
    Contours->Add(ahead);

    int nbCorners = 0;
    int subN = 0;
    int subM = 0;
    const std::unique_ptr<VyrQelPatContourSegment*[]> corners(GetMappedCorners(nbCorners, subN, subM));
    if (!corners || nbCorners != 4)
      return 7;
    ComputeBoundaryParameters(corners.get());
    const int n = ahead->Count;
    std::vector<double> xyz(static_cast<std::size_t>(3 * n));
    std::vector<double> u(static_cast<std::size_t>(n));
    std::vector<double> v(static_cast<std::size_t>(n));
    int cornerIndex[4] = {0, 0, 0, 0};
    std::vector<VyrQelStNode*> rest(static_cast<std::size_t>(subN * subM), nullptr);
    FillGridBoundary(corners.get(), rest.data(), subN, subM, xyz.data(), u.data(), v.data(), cornerIndex);
    InterpolateSubGrid(rest.data(), subN, subM, nodes, 0, r, 'Q');
    // Built only after FillGridBoundary has filled the coordinates, parameters and corner indices
    // it is given.
    const VyrQelPatCoonsPatch patch(xyz.data(), u.data(), v.data(), cornerIndex, n);

    // Row r + 1 is the one inner row of the three rows from r.
    if (FAILED(PlaceInnerNodes(nodes + r * N, N, 3, &patch)))
      return 8;
    // This row is the next pass's cutting line, so it has to be settled before that split.
    if (const int code = SmoothGridRow(nodes, r + 1, N, M, nullptr, kLinePasses))
      return code;
  }
  SetParameters(nodes, N, M, savedParameters.get());
  for (int i = 1; i <= N - 2; ++i)
    if (const int code = SmoothGridColumn(nodes, i, N, M, nullptr, kLinePasses))
      return code;
  // Runs whatever AllowGridSmoothing says, unlike in Mesh.
  SmoothGrid(nodes, N, M, tolerance, kGridSweeps);
  ComputeAbscissas(nodes, N, M);
  CreateElements(nodes, N, M);
  return 0;
}

int VyrQelPatMapped::CreateElements(VyrQelStNode** grid, int N, int M)
{
  auto* partition = Support ? dynamic_cast<VyrQelExtIStPartition*>(Support->GetImpl()) : nullptr;
  VyrIQelConnectivity* quadrangle = VyrQelConnectivityServices::GetConnectivity("QD4");
  if (!partition || !grid)
    return 0;
  for (int j = 0; j + 1 < M; ++j)
    for (int i = 0; i + 1 < N; ++i)
    {
      // Nodes lie row by row, N to a row, and each quadrangle goes round its cell. With N = 4,
      // cell i = 1, j = 2 takes nodes 9, 10, 14 and 13.
      VyrQelStNode* const quad[4] = {grid[j * N + i], grid[j * N + i + 1], grid[(j + 1) * N + i + 1],
                                     grid[(j + 1) * N + i]};
      int created = 0;
      partition->CreateElement(quadrangle, 4, quad, created);
    }
  return 0;
}
