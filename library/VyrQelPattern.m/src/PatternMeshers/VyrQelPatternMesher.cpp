// The pattern mesher base: the boundary copied into contours, the corners and sides of contour 0,
// the (u, v) of boundary and grid nodes, the grids filled from the contour, and their measures.
#include "VyrQelPatternMesher.h"

#include "VyrIQelStudio.h"
#include "VyrMathPoint.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelPatContour.h"
#include "VyrQelPatContourList.h"
#include "VyrQelPatContourSegment.h"
#include "VyrQelPatContourVertex.h"
#include "VyrQelPatStNode.h"
#include "VyrQelPatStPartition.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

namespace
{
constexpr int kContourCapacity = 10;
constexpr double kShortSide = 1.1920928955078125e-7;  // single-precision epsilon: a side of no length
constexpr double kShortDistance = 1e-16;              // below it no direction can be measured

VyrQelPatStNode* PatNode(VyrQelStNode* node) { return dynamic_cast<VyrQelPatStNode*>(node); }

VyrQelStNode* StartNode(const VyrQelPatContourSegment* segment)
{
  return segment && segment->Start ? segment->Start->Node : nullptr;
}

// The node counts of the four sides of a corner array (both corners included).
void SideCounts(VyrQelPatContourSegment* const* corners, int counts[4])
{
  const int bound = corners[0] && corners[0]->Owner ? corners[0]->Owner->Count : 0;
  for (int s = 0; s < 4; ++s)
  {
    int steps = 0;
    VyrQelPatContourSegment* segment = corners[s];
    do
    {
      segment = segment->Next();
      ++steps;
    } while (segment && segment != corners[s + 1] && steps <= bound);
    counts[s] = steps + 1;
  }
}

// The point where the grid line from (ub, 0) to (ut, 1) crosses the one from (0, vl) to (1, vr).
void Intersect(double ub, double ut, double vl, double vr, double& u, double& v)
{
  v = (vl - (vl - vr) * ub) / (1.0 - (ub - ut) * (vl - vr));
  u = ub - (ub - ut) * v;
}
}  // namespace

VyrQelPatternMesher::VyrQelPatternMesher(VyrIQelStPartition* support)
    : Contours(new VyrQelPatContourList(kContourCapacity)),
      Support(support)
{}

VyrQelPatternMesher::~VyrQelPatternMesher()
{
  delete Contours;
  Contours = nullptr;
  delete[] Abscissas;
  Abscissas = nullptr;
}

bool VyrQelPatternMesher::IsConstantSectionSweep(int, int, const double*) { return false; }

void VyrQelPatternMesher::SetBoundary(int nbNodes, VyrQelStNode* const* nodes, const int* tags, int nbLoops,
                                      const int* loopSizes)
{
  if (Support)
    if (auto* partition = dynamic_cast<VyrQelExtIStPartition*>(Support->GetImpl()))
      partition->ActivateSupportFromStudio();
  if (!nodes || !tags || !loopSizes || nbLoops < 1 || !Contours)
    return;
  // Loop sizes that do not add up to the nodes given would read past them.
  long total = 0;
  for (int l = 0; l < nbLoops; ++l)
  {
    if (loopSizes[l] < 1)
      return;
    total += loopSizes[l];
  }
  if (total != nbNodes)
    return;
  int first = 0;
  for (int l = 0; l < nbLoops; ++l)
  {
    if (VyrQelPatContour* contour = Contours->CreateContour(nodes + first, tags + first, loopSizes[l]))
      Contours->Add(contour);
    first += loopSizes[l];
  }
}

void VyrQelPatternMesher::GetAbscissas(int& n, double*& values)
{
  n = NbAbscissas;
  values = Abscissas;
}

HRESULT VyrQelPatternMesher::ComputeAbscissas(VyrQelStNode** grid, int N, int M)
{
  delete[] Abscissas;
  Abscissas = nullptr;
  NbAbscissas = 0;
  if (!grid || N < 1 || M < 1)
    return E_INVALIDARG;
  Abscissas = new (std::nothrow) double[static_cast<std::size_t>(M)];
  if (!Abscissas)
    return E_OUTOFMEMORY;
  for (int j = 0; j < M; ++j)
  {
    double length = 0.0;
    VyrQelStNode* previous = grid[j * N];
    if (previous)
      for (int i = 1; i < N; ++i)
      {
        VyrQelStNode* node = grid[j * N + i];
        if (!node)
          continue;
        const double* a = previous->GetCoordinates();
        const double* b = node->GetCoordinates();
        if (a && b)
          length += VyrMathPoint(a).DistanceTo(VyrMathPoint(b));
        previous = node;
      }
    Abscissas[j] = length;
  }
  NbAbscissas = M;
  return S_OK;
}

VyrQelPatContourSegment** VyrQelPatternMesher::GetCorners(int& nbCorners)
{
  nbCorners = 0;
  auto** corners = new VyrQelPatContourSegment*[5]();
  VyrQelPatContour* contour = Contours && Contours->Count > 0 ? Contours->Contours[0] : nullptr;
  if (!contour)
    return corners;
  for (VyrQelPatContourSegment* segment = contour->First; segment; segment = segment->NextSegment)
    if (segment->Start && segment->Start->Kind == VyrQelPatContourVertex::Corner)
    {
      if (nbCorners < 4)
        corners[nbCorners] = segment;
      ++nbCorners;
    }
  corners[std::min(nbCorners, 4)] = corners[0];
  return corners;
}

VyrQelPatContourSegment** VyrQelPatternMesher::GetMappedCorners(int& nbCorners, int& N, int& M)
{
  VyrQelPatContourSegment** corners = GetCorners(nbCorners);
  if (nbCorners == 4)
  {
    int counts[4];
    SideCounts(corners, counts);
    if (counts[0] == counts[2] && counts[1] == counts[3])
    {
      N = counts[0];
      M = counts[1];
      return corners;
    }
  }
  delete[] corners;
  nbCorners = 0;
  return nullptr;
}

int VyrQelPatternMesher::OrientContour(int force)
{
  int nbCorners = 0;
  int N = 0;
  int M = 0;
  VyrQelPatContourSegment** corners = GetMappedCorners(nbCorners, N, M);
  if (!corners)
    return 1;
  if (N > M || force)
    Contours->Contours[0]->StartAt(corners[1]);
  delete[] corners;
  return 0;
}

void VyrQelPatternMesher::ComputeBoundaryParameters(VyrQelPatContourSegment** corners)
{
  if (!corners || !corners[0] || !corners[0]->Owner)
    return;
  const int bound = corners[0]->Owner->Count;
  // The coordinate that runs along side s, and the one that is fixed there with its value.
  const auto running = [](VyrQelPatStNode* node, int s) -> double& { return s % 2 == 0 ? node->U : node->V; };
  const auto fixed = [](VyrQelPatStNode* node, int s) -> double& { return s % 2 == 0 ? node->V : node->U; };
  const double fixedValue[4] = {0.0, 1.0, 1.0, 0.0};
  for (int s = 0; s < 4; ++s)
  {
    VyrQelPatContourSegment* const from = corners[s];
    VyrQelPatContourSegment* const to = corners[s + 1];
    if (!from || !to)
      return;
    if (VyrQelPatStNode* corner = PatNode(StartNode(from)))
      running(corner, s) = 0.0;
    double length = 0.0;
    VyrQelPatContourSegment* segment = from;
    for (int k = 0; k < bound && segment; ++k)
    {
      VyrQelPatStNode* start = PatNode(StartNode(segment));
      VyrQelPatStNode* end = PatNode(segment->End ? segment->End->Node : nullptr);
      const double step = segment->Length();
      if (start && end)
      {
        running(end, s) = running(start, s) + step;
        fixed(end, s) = fixedValue[s];
      }
      length += step;
      segment = segment->Next();
      if (segment == to)
        break;
    }
    segment = from;
    for (int k = 0; k < bound && segment; ++k)
    {
      if (VyrQelPatStNode* end = PatNode(segment->End ? segment->End->Node : nullptr))
      {
        double& value = running(end, s);
        value = length < kShortSide ? 0.0 : value / length;
        if (s >= 2)
          value = 1.0 - value;
      }
      segment = segment->Next();
      if (segment == to)
        break;
    }
  }
  const double cornerUV[4][2] = {{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}};
  for (int c = 0; c < 4; ++c)
    if (VyrQelPatStNode* corner = PatNode(StartNode(corners[c])))
    {
      corner->U = cornerUV[c][0];
      corner->V = cornerUV[c][1];
    }
}

void VyrQelPatternMesher::FillGridBoundary(VyrQelPatContourSegment** corners, VyrQelStNode** grid, int N,
                                           int M, double* xyz, double* u, double* v, int cornerIndex[4])
{
  if (!corners || !corners[0] || !grid || N < 1 || M < 1)
    return;
  // Walks `count` nodes from a corner, putting the k-th into grid[first + k * step].
  const auto fill = [grid](VyrQelPatContourSegment* segment, int count, int first, int step) {
    for (int k = 0; k < count && segment; ++k, segment = segment->Next())
      grid[first + k * step] = StartNode(segment);
  };
  fill(corners[0], N, 0, 1);
  fill(corners[1], M, N - 1, N);
  fill(corners[2], N, N * M - 1, -1);
  fill(corners[3], M - 1, (M - 1) * N, -N);

  VyrQelPatContourSegment* segment = corners[0];
  const int count = corners[0]->Owner ? corners[0]->Owner->Count : 0;
  for (int k = 0; k < count && segment; ++k, segment = segment->Next())
  {
    VyrQelStNode* node = StartNode(segment);
    if (xyz)
    {
      double point[3] = {0.0, 0.0, 0.0};
      if (node && node->GetCoordinates())
        node->GetCoordinates(point);
      std::copy(point, point + 3, xyz + 3 * k);
    }
    const VyrQelPatStNode* pattern = PatNode(node);
    if (u)
      u[k] = pattern ? pattern->U : 0.0;
    if (v)
      v[k] = pattern ? pattern->V : 0.0;
    if (cornerIndex)
      for (int c = 0; c < 4; ++c)
        if (segment == corners[c])
          cornerIndex[c] = k;
  }
}

void VyrQelPatternMesher::CreateGrid(VyrQelPatContourSegment** corners, VyrQelStNode** grid, int N, int M,
                                     double* xyz, double* u, double* v, int cornerIndex[4], int, char mode)
{
  FillGridBoundary(corners, grid, N, M, xyz, u, v, cornerIndex);
  auto* partition = Support ? dynamic_cast<VyrQelPatStPartition*>(Support->GetImpl()) : nullptr;
  if (!partition || !grid)
    return;
  for (int i = 1; i <= N - 2; ++i)
    for (int j = 1; j <= M - 2; ++j)
    {
      const VyrQelPatStNode* bottom = PatNode(grid[i]);
      const VyrQelPatStNode* top = PatNode(grid[(M - 1) * N + i]);
      const VyrQelPatStNode* left = PatNode(grid[j * N]);
      const VyrQelPatStNode* right = PatNode(grid[j * N + N - 1]);
      if (!bottom || !top || !left || !right)
        return;
      VyrQelPatStNode* node = partition->CreateFreeNode(nullptr, 0);
      if (!node)
        return;
      Intersect(bottom->U, top->U, mode == 'T' ? right->V : left->V, right->V, node->U, node->V);
      grid[j * N + i] = node;
    }
}

void VyrQelPatternMesher::InterpolateSubGrid(VyrQelStNode** grid, int N, int M, VyrQelStNode* const* pool,
                                             int offset, int rows, char mode)
{
  if (!grid || !pool)
    return;
  for (int i = 1; i <= N - 2; ++i)
    for (int j = 1; j <= M - 2; ++j)
    {
      VyrQelPatStNode* node = PatNode(pool[offset + (rows + j) * N + i]);
      const VyrQelPatStNode* bottom = PatNode(grid[i]);
      const VyrQelPatStNode* top = PatNode(grid[(M - 1) * N + i]);
      const VyrQelPatStNode* left = PatNode(grid[j * N]);
      const VyrQelPatStNode* right = PatNode(grid[j * N + N - 1]);
      if (!node || !bottom || !top || !left || !right)
        return;
      grid[j * N + i] = node;
      Intersect(bottom->U, top->U, mode == 'T' ? right->V : left->V, right->V, node->U, node->V);
    }
}

int VyrQelPatternMesher::GetParameters(VyrQelStNode* const* grid, int N, int M, double*& uv)
{
  uv = nullptr;
  if (!grid)
    return 1;
  uv = new double[static_cast<std::size_t>(2 * N * M)];
  for (int k = 0; k < N * M; ++k)
  {
    const VyrQelPatStNode* node = PatNode(grid[k]);
    if (!node)
    {
      delete[] uv;
      uv = nullptr;
      return 2;
    }
    uv[2 * k] = node->U;
    uv[2 * k + 1] = node->V;
  }
  return 0;
}

int VyrQelPatternMesher::SetParameters(VyrQelStNode* const* grid, int N, int M, const double* uv)
{
  if (!grid || !uv)
    return 1;
  for (int k = 0; k < N * M; ++k)
  {
    VyrQelPatStNode* node = PatNode(grid[k]);
    if (!node)
      return 2;
    node->U = uv[2 * k];
    node->V = uv[2 * k + 1];
  }
  return 0;
}

void VyrQelPatternMesher::ComputeGridQuality(VyrQelStNode* const* grid, int N, int M, double& maxRatio,
                                             double& maxDeviation)
{
  maxRatio = -1.0;
  maxDeviation = -1.0;
  if (!grid || N < 3 || M < 3)
    return;
  const auto at = [N](int i, int j) { return j * N + i; };
  for (int j = 0; j + 1 < M; ++j)
    for (int i = 0; i + 1 < N; ++i)
    {
      const VyrQelStNode* cell[4] = {grid[at(i, j)], grid[at(i + 1, j)], grid[at(i + 1, j + 1)],
                                     grid[at(i, j + 1)]};
      if (std::any_of(cell, cell + 4,
                      [](const VyrQelStNode* node) { return !node || !node->GetCoordinates(); }))
        continue;
      double longest = 0.0;
      double shortest = HUGE_VAL;
      for (int k = 0; k < 4; ++k)
      {
        const double edge = VyrMathPoint(cell[k]->GetCoordinates())
                                .DistanceTo(VyrMathPoint(cell[(k + 1) % 4]->GetCoordinates()));
        longest = std::max(longest, edge);
        shortest = std::min(shortest, edge);
      }
      if (shortest > 0.0)
        maxRatio = std::max(maxRatio, longest / shortest);
    }

  double largest = 0.0;
  const auto measure = [&](int node, int along1, int along2, int inward) {
    largest = std::max(largest, std::fabs(ComputeCosine(grid, node, along1, inward)));
    largest = std::max(largest, std::fabs(ComputeCosine(grid, node, along2, inward)));
  };
  for (int i = 1; i + 1 < N; ++i)
  {
    measure(at(i, 0), at(i - 1, 0), at(i + 1, 0), at(i, 1));
    measure(at(i, M - 1), at(i - 1, M - 1), at(i + 1, M - 1), at(i, M - 2));
  }
  for (int j = 1; j + 1 < M; ++j)
  {
    measure(at(0, j), at(0, j - 1), at(0, j + 1), at(1, j));
    measure(at(N - 1, j), at(N - 1, j - 1), at(N - 1, j + 1), at(N - 2, j));
  }
  maxDeviation = std::numbers::pi / 2.0 - std::acos(std::min(largest, 1.0));
}

double VyrQelPatternMesher::ComputeCosine(VyrQelStNode* const* nodes, int i, int j, int k)
{
  if (!nodes || !nodes[i] || !nodes[j] || !nodes[k])
    return -1.0;
  const double* a = nodes[i]->GetCoordinates();
  const double* b = nodes[j]->GetCoordinates();
  const double* c = nodes[k]->GetCoordinates();
  if (!a || !b || !c)
    return -1.0;
  const VyrMathVector toJ = VyrMathPoint(b) - VyrMathPoint(a);
  const VyrMathVector toK = VyrMathPoint(c) - VyrMathPoint(a);
  const double lengthJ = toJ.Norm();
  const double lengthK = toK.Norm();
  if (lengthJ < kShortDistance || lengthK < kShortDistance)
    return -1.0;
  return toJ.Dot(toK) / (lengthJ * lengthK);
}

void VyrQelPatternMesher::RotateBoundary(int N, int, int n, const double* xyz, double* out)
{
  if (!xyz || !out || n < 1)
    return;
  for (int k = 0; k < n; ++k)
  {
    const int from = (k + N - 1) % n;
    std::copy(xyz + 3 * from, xyz + 3 * from + 3, out + 3 * k);
  }
}

VyrBaseUnknown* VyrQelPatternMesher::GetErrorObject()
{
  VyrIQelStudio* studio = Support ? Support->GetStudio() : nullptr;
  return studio ? studio->GetBase() : nullptr;
}
