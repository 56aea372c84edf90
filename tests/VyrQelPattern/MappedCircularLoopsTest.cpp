// The two loops of a flat ring of radii 20 and 10 that the host meshed: the gap between them is the
// smallest distance between a node of each, at least the radial 10 and at most that of the worst
// placed node against its neighbours on the other loop; the start nodes found for the loops are a
// pair that close; and the mapped-free specification counts each loop on its own, the shorter
// refined towards the longer within its size limits.
#include "VyrBodyBuilder.h"
#include "VyrEQelStMappedFreeSpec.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStServices.h"
#include "VyrQelStSpecCondition.h"
#include "VyrTestOpenStudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace
{
constexpr double kOuter = 20.0;
constexpr double kInner = 10.0;
constexpr double kTessellated = 1e-3;  // relative gap of nodes on the circles' tessellation

VyrHostOptions Quads(double size)
{
  VyrHostOptions options;
  options.Size = size;
  options.Shape = VyrHostShape::QuadDominant;
  return options;
}

// The nodes of each loop of the face's boundary, in loop order.
std::array<std::vector<std::array<double, 3>>, 2> Loops(VyrIQelStPartition* face)
{
  std::array<std::vector<std::array<double, 3>>, 2> loops;
  auto* face2D = dynamic_cast<VyrQelExtIStPartition2D*>(face);
  VyrQelStListOfObjects nodes(10);
  int nbLoops = 0;
  int* start = nullptr;
  if (face2D && SUCCEEDED(face2D->ComputeBoundaryComposition(VyrQelStTypeNode, nodes, nbLoops, start)) &&
      nbLoops == 2)
    for (int c = 0; c < 2; ++c)
      for (int i = start[c]; i < start[c + 1]; ++i)
      {
        std::array<double, 3> xyz{};
        static_cast<VyrQelStNode*>(nodes[i])->GetCoordinates(xyz.data());
        loops[static_cast<std::size_t>(c)].push_back(xyz);
      }
  delete[] start;
  return loops;
}

double Distance(const std::array<double, 3>& a, const std::array<double, 3>& b)
{
  return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

// The largest distance from a node of the outer loop to a node next to it angularly on the inner
// loop: at most half an inner segment's angle away.
double WorstRadialGap(int innerNodes)
{
  const double half = std::numbers::pi / innerNodes;
  return std::sqrt(kOuter * kOuter + kInner * kInner - 2.0 * kOuter * kInner * std::cos(half));
}

// The ring meshed by the host, with a mapped-free specification on its face in two-loop mode.
struct Ring
{
  explicit Ring(double size) : body(VyrBodyBuilder::Annulus(kOuter, kInner)), meshed(body.Get(), Quads(size))
  {
    if (!meshed.studio || meshed.faces.size() != 1)
      return;
    face = meshed.faces[0];
    handle = meshed.MakeSpec(face, size, VyrEQelStMappedFreeSpec::kObjLateType);
    spec = handle ? dynamic_cast<VyrEQelStMappedFreeSpec*>(handle->GetImpl()) : nullptr;
    if (!spec)
      return;
    spec->SetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size);
    VyrQelStSpecState state = VyrQelStSpecUndetermined;
    spec->ComputeState(state);
  }
  ~Ring()
  {
    if (handle)
      handle->Release();
  }
  Ring(const Ring&) = delete;
  Ring& operator=(const Ring&) = delete;

  VyrBody_var body;
  VyrTestOpenStudio meshed;
  VyrIQelStPartition* face = nullptr;
  VyrIQelStSpec* handle = nullptr;
  VyrEQelStMappedFreeSpec* spec = nullptr;
};
}  // namespace

TEST(MappedCircularLoops, TheGapAndTheStartNodesComeFromTheClosestNodesOfTheTwoLoops)
{
  Ring ring(2.0);
  ASSERT_NE(ring.spec, nullptr);
  const auto loops = Loops(ring.face);
  ASSERT_FALSE(loops[0].empty());
  ASSERT_FALSE(loops[1].empty());
  const std::size_t innerLoop = loops[0].size() > loops[1].size() ? 1 : 0;
  const int innerNodes = static_cast<int>(loops[innerLoop].size());

  double gap = 0.0;
  ASSERT_EQ(ring.spec->ComputeLoopGap(ring.face, gap), S_OK);
  // The nodes lie on the circles' tessellation, a little inside them.
  EXPECT_GE(gap, (kOuter - kInner) * (1.0 - kTessellated));
  EXPECT_LE(gap, WorstRadialGap(innerNodes) + 1e-6);

  int starts[2] = {-1, -1};
  ASSERT_EQ(ring.spec->FindLoopStarts(ring.face, starts), S_OK);
  ASSERT_GE(starts[0], 0);
  ASSERT_GE(starts[1], 0);
  ASSERT_LT(starts[0], static_cast<int>(loops[0].size()));
  ASSERT_LT(starts[1], static_cast<int>(loops[1].size()));
  EXPECT_LE(Distance(loops[0][static_cast<std::size_t>(starts[0])], loops[1][static_cast<std::size_t>(starts[1])]),
            WorstRadialGap(innerNodes) + 1e-6);

  EXPECT_EQ(ring.spec->FindLoopStarts(nullptr, starts), E_INVALIDARG);
  EXPECT_EQ(ring.spec->ComputeLoopGap(nullptr, gap), E_INVALIDARG);
}

TEST(MappedCircularLoops, AFaceOfOneLoopHasNoLoopStartsNorGap)
{
  const VyrBody_var plate = VyrBodyBuilder::Rectangle(40.0, 20.0);
  VyrTestOpenStudio meshed(plate.Get(), Quads(5.0));
  ASSERT_EQ(meshed.faces.size(), 1u);
  VyrIQelStSpec* handle = meshed.MakeSpec(meshed.faces[0], 5.0, VyrEQelStMappedFreeSpec::kObjLateType);
  ASSERT_NE(handle, nullptr);
  auto* spec = dynamic_cast<VyrEQelStMappedFreeSpec*>(handle->GetImpl());
  ASSERT_NE(spec, nullptr);
  int starts[2] = {-1, -1};
  EXPECT_TRUE(FAILED(spec->FindLoopStarts(meshed.faces[0], starts)));
  double gap = -1.0;
  EXPECT_TRUE(FAILED(spec->ComputeLoopGap(meshed.faces[0], gap)));
  EXPECT_EQ(gap, 0.0);
  handle->Release();
}

TEST(MappedCircularLoops, TheMappedFreeSpecificationCountsEachLoopOfTheRing)
{
  // At size 2 each edge of the outer circle takes round(length / 2) mesh edges, as on its own; the
  // inner loop, shorter, is refined towards the outer total while its segments stay within 1.5 of
  // the size: each of its edges up to floor(length / (2 / 1.5)).
  constexpr double kSize = 2.0;
  constexpr double kRatio = 1.5;
  Ring ring(kSize);
  ASSERT_NE(ring.spec, nullptr);
  ASSERT_EQ(ring.spec->ComputeNumberOfEdges(), S_OK);
  VyrQelStListOfPartitions fathers(10);
  ring.face->GetFathers(fathers);
  std::array<int, 2> counts = {0, 0};
  std::array<int, 2> own = {0, 0};
  std::array<int, 2> finest = {0, 0};
  for (VyrIQelStPartition* edge : fathers)
  {
    // The host meshed the edge: its first node tells the circle.
    ASSERT_NE(edge->GetFirst(VyrQelStTypeNode), nullptr);
    std::array<double, 3> xyz{};
    static_cast<VyrQelStNode*>(edge->GetFirst(VyrQelStTypeNode))->GetCoordinates(xyz.data());
    const std::size_t loop = std::hypot(xyz[0], xyz[1]) > 0.5 * (kOuter + kInner) ? 0 : 1;
    double length = 0.0;
    ASSERT_EQ(VyrQelStServices::ComputeLength(edge, length), S_OK);
    own[loop] += static_cast<int>(std::lround(length / kSize));
    finest[loop] += static_cast<int>(std::floor(length * kRatio / kSize));
    VyrQelStSpecCondition condition;
    ASSERT_EQ(ring.spec->ComputeMeshCondition(edge, condition), S_OK);
    counts[loop] += condition.NbElements;
  }
  EXPECT_EQ(counts[0], own[0]);
  EXPECT_EQ(counts[1], std::min(own[0], finest[1]));
}
