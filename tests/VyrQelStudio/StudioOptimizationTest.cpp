// The whole optimisation of a poor mesh: a grid of quadrangles on the flat plate whose inner nodes
// were shaken comes back better, stays sound and the optimisation returns.
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrStudioValidator.h"
#include "VyrTestFlatStudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
// The largest interior angle of a face, in degrees, seen from the side its nodes turn about.
double LargestAngle(VyrQelStObject* face, bool up)
{
  VyrQelStListOfObjects nodes(4);
  face->GetComposition(nodes);
  const int n = nodes.GetNumberOf();
  double largest = 0.0;
  for (int k = 0; k < n; ++k)
  {
    const double* a = static_cast<VyrQelStNode*>(nodes[(k + n - 1) % n])->GetCoordinates();
    const double* b = static_cast<VyrQelStNode*>(nodes[k])->GetCoordinates();
    const double* c = static_cast<VyrQelStNode*>(nodes[(k + 1) % n])->GetCoordinates();
    const double u[2] = {a[0] - b[0], a[1] - b[1]};
    const double v[2] = {c[0] - b[0], c[1] - b[1]};
    double turn = std::atan2(u[0] * v[1] - u[1] * v[0], u[0] * v[0] + u[1] * v[1]) * 180.0 / M_PI;
    if (turn < 0.0)
      turn += 360.0;
    largest = std::max(largest, up ? 360.0 - turn : turn);
  }
  return largest;
}

struct Angles
{
  double worst = 0.0;
  double mean = 0.0;
};

Angles Measure(VyrIQelStPartition* partition, bool up)
{
  Angles angles;
  int count = 0;
  for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
  {
    const double angle = LargestAngle(face, up);
    angles.worst = std::max(angles.worst, angle);
    angles.mean += angle;
    ++count;
  }
  if (count)
    angles.mean /= count;
  return angles;
}
}  // namespace

TEST(StudioOptimization, AShakenGridComesBackBetterAndTheOptimisationEnds)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  constexpr int nx = 20;
  constexpr int ny = 10;
  constexpr double size = 5.0;
  std::uint64_t seed = 7;
  auto shake = [&seed]() {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return (static_cast<double>(seed >> 11) / static_cast<double>(1ULL << 53) * 2.0 - 1.0) * 0.35 * size;
  };
  std::vector<VyrQelStNode*> nodes;
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i)
    {
      const bool boundary = i == 0 || j == 0 || i == nx || j == ny;
      const double dx = boundary ? 0.0 : shake();
      const double dy = boundary ? 0.0 : shake();
      VyrQelStNode* node = flat.Node(i * size + dx, j * size + dy);
      ASSERT_NE(node, nullptr);
      if (boundary)
        node->Freeze(0);
      nodes.push_back(node);
    }
  auto at = [&](int i, int j) { return nodes[static_cast<std::size_t>(j * (nx + 1) + i)]; };
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i)
      ASSERT_NE(flat.Face({at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)}), nullptr);
  flat.face->SetMeshState(VyrQelStMeshMeshed);
  const Angles before = Measure(flat.face, flat.NormalIsUp());
  ASSERT_GT(before.worst, 130.0);

  EXPECT_TRUE(SUCCEEDED(flat.test.studio->Optimize(1, nullptr, 0)));
  const Angles after = Measure(flat.face, flat.NormalIsUp());
  EXPECT_LT(after.worst, before.worst);
  EXPECT_LT(after.mean, before.mean);
  EXPECT_LT(after.worst, 150.0);
  EXPECT_GT(VyrTestSmallestArea(flat.face, flat.NormalIsUp()), 0.0);
  EXPECT_LT(VyrTestLargestHeight(flat.face), 1e-6);
  ExpectStudioSound(*flat.test.studio);
  // The boundary that was held is where it was.
  EXPECT_NEAR(at(nx, ny)->GetCoordinates()[0], nx * size, 1e-9);
  EXPECT_NEAR(at(0, ny)->GetCoordinates()[1], ny * size, 1e-9);
}
