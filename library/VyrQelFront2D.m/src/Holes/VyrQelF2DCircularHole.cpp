// The washer of a regular circular hole: n + 8 outer points on a square around the contour, and the
// fixed layout of its ring for every even contour count from 4 to 24.
#include "VyrQelF2DCircularHole.h"

#include "VyrQel2DPointOnSupport.h"
#include "VyrQelMath.h"

#include <algorithm>
#include <new>

namespace
{
// The corner nodes of the contour, the first corner first, for n = 4, 6, ... 24.
constexpr int kCorners[11][4] = {{0, 1, 2, 3},  {1, 2, 4, 5},  {1, 4, 5, 0},   {1, 4, 6, 9},
                                 {2, 5, 8, 11}, {2, 5, 9, 12}, {2, 6, 10, 14}, {2, 7, 11, 16},
                                 {3, 8, 13, 18}, {3, 8, 14, 19}, {3, 9, 15, 21}};

// The outer points each contour node owns: a corner three (first, middle, last), any other node one.
struct Layout
{
  int n = 0;
  int m = 0;
  const int* corners = nullptr;
  int first[VyrQelF2DHole::kMaxContour] = {};
  int middle[VyrQelF2DHole::kMaxContour] = {};
  int last[VyrQelF2DHole::kMaxContour] = {};
  int owner[VyrQelF2DHole::kMaxOuter] = {};
  bool corner[VyrQelF2DHole::kMaxContour] = {};

  explicit Layout(int count)
  {
    if (!VyrQelF2DCircularHole::IsSupported(count))
      return;
    n = count;
    m = count + 8;
    corners = kCorners[(count - 4) / 2];
    for (int c = 0; c < 4; ++c)
      corner[corners[c]] = true;
    int outer = m - 1;
    for (int step = 0; step < n; ++step)
    {
      const int k = (corners[0] + step) % n;
      first[k] = outer;
      middle[k] = corner[k] ? (outer + 1) % m : outer;
      last[k] = corner[k] ? (outer + 2) % m : outer;
      for (int o = 0; o < (corner[k] ? 3 : 1); ++o)
        owner[(outer + o) % m] = k;
      outer = (outer + (corner[k] ? 3 : 1)) % m;
    }
  }
  bool IsValid() const { return n > 0; }

  // The outer points of side s, from the corner of the square at corner s to that at corner s + 1.
  int Side(int side, int buffer[VyrQelF2DHole::kMaxOuter]) const
  {
    int count = 0;
    const int to = middle[corners[(side + 1) % 4]];
    for (int o = middle[corners[side]]; count < VyrQelF2DHole::kMaxOuter; o = (o + 1) % m)
    {
      buffer[count++] = o;
      if (o == to)
        break;
    }
    return count;
  }
};
}  // namespace

VyrQelF2DCircularHole::VyrQelF2DCircularHole() { Clear(); }

VyrQelF2DCircularHole::~VyrQelF2DCircularHole() { Clear(); }

void VyrQelF2DCircularHole::Clear() { VyrQelF2DHole::Clear(); }

bool VyrQelF2DCircularHole::IsSupported(int count)
{
  return count >= kMinContour && count <= kMaxContour && count % 2 == 0;
}

int VyrQelF2DCircularHole::GetContourOuterPairs(int count, int& pairCount, int*& pairs)
{
  pairCount = 0;
  pairs = nullptr;
  if (count == 0)
    return 1;
  pairs = new (std::nothrow) int[static_cast<std::size_t>(2 * count + 8)];
  if (!pairs)
    return 1;
  const Layout layout(count);
  if (!layout.IsValid())
    return 0;
  // The spokes in ring order; the middle point of a corner has none.
  auto add = [&](int contour, int outer) {
    pairs[2 * pairCount] = contour;
    pairs[2 * pairCount + 1] = outer;
    ++pairCount;
  };
  add(0, layout.last[0]);
  for (int i = 1; i < count; ++i)
  {
    add(i, layout.first[i]);
    if (layout.corner[i])
      add(i, layout.last[i]);
  }
  if (layout.corner[0])
    add(0, layout.first[0]);
  return 0;
}

int VyrQelF2DCircularHole::GetElementTable(int& count, VyrQelF2DFrontNode**& nodes)
{
  count = 0;
  nodes = nullptr;
  const Layout layout(ContourCount);
  if (!layout.IsValid())
    return 0;
  const int n = ContourCount;
  nodes = new (std::nothrow) VyrQelF2DFrontNode*[static_cast<std::size_t>(4 * (n + 4))];
  if (!nodes)
    return 0;
  VyrQelF2DFrontNode** at = nodes;
  auto add = [&](VyrQelF2DFrontNode* a, VyrQelF2DFrontNode* b, VyrQelF2DFrontNode* c, VyrQelF2DFrontNode* d) {
    at[0] = a;
    at[1] = b;
    at[2] = c;
    at[3] = d;
    at += 4;
  };
  // The four corner elements first, then the ring along the contour.
  for (int c = 0; c < 4; ++c)
  {
    const int k = layout.corners[c];
    add(ContourNodes[k], OuterNodes[layout.last[k]], OuterNodes[layout.middle[k]], OuterNodes[layout.first[k]]);
  }
  for (int i = 0; i < n; ++i)
  {
    const int next = (i + 1) % n;
    add(ContourNodes[i], ContourNodes[next], OuterNodes[layout.first[next]], OuterNodes[layout.last[i]]);
  }
  count = n + 4;
  return 0;
}

int VyrQelF2DCircularHole::GetSideOuterPoints(int side, int& count, int buffer[kMaxOuter])
{
  count = 0;
  if (ContourCount == 0 || OuterCount == 0 || side < 0 || side > 3)
    return 1;
  const Layout layout(ContourCount);
  if (layout.IsValid())
    count = layout.Side(side, buffer);
  return 0;
}

int VyrQelF2DCircularHole::GetSide(int side, int& count, int buffer[kMaxOuter])
{
  count = -1;
  const Layout layout(ContourCount);
  if (!layout.IsValid() || side < 0 || side > 3)
    return 0;
  // Off the side: the ring neighbours just outside its ends, and the contour node of each spoke.
  int outer[kMaxOuter];
  const int length = layout.Side(side, outer);
  for (int p = 0; p < length; ++p)
    buffer[p] = layout.owner[outer[p]];
  buffer[0] = layout.first[layout.corners[side]];
  buffer[length - 1] = layout.last[layout.corners[(side + 1) % 4]];
  count = length;
  return 0;
}

HRESULT VyrQelF2DCircularHole::Build(VyrQelPointOnSupport* evaluator, int count, VyrQelF2DFrontNode** nodes,
                                     const double (*coordinates)[3], double radius)
{
  if (!evaluator)
    return E_INVALIDARG;
  VYR_TRY(SetContour(count, nodes, coordinates, radius));
  int points = 0;
  double* square = nullptr;
  double corners[12];
  int cornerIndices[4] = {-1, -1, -1, -1};
  const HRESULT built =
      VyrQelMath::SquareAroundCircle(count, &ContourCoordinates[0][0], radius, points, square, corners, cornerIndices);
  if (FAILED(built))
  {
    delete[] square;
    return built;
  }
  if (!square || points < 8 || points > kMaxOuter)
  {
    delete[] square;
    return VYR_FAIL("the square around the circle has too few or too many points");
  }
  OuterCount = points;
  for (int i = 0; i < points; ++i)
    std::copy(square + 3 * i, square + 3 * i + 3, OuterCoordinates[i]);
  delete[] square;
  for (int c = 0; c < 4; ++c)
  {
    CornerIndices[c] = cornerIndices[c];
    if (cornerIndices[c] >= 0 && cornerIndices[c] < OuterCount)
      std::copy(OuterCoordinates[cornerIndices[c]], OuterCoordinates[cornerIndices[c]] + 3, CornerCoordinates[c]);
  }
  auto* position = dynamic_cast<VyrQel2DPointOnSupport*>(evaluator);
  VYR_TRY(ProjectContourPoints(position));
  return UpdateOuterPoints(position);
}
