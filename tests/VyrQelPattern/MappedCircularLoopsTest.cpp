// The two loops of a flat ring of radii 20 and 10 that the host meshed: the gap between them is the
// smallest distance between a node of each, at least the radial 10 and at most that of the worst
// placed node against its neighbours on the other loop; the start nodes found for the loops are a
// pair that close; and the mapped-free specification counts each loop on its own, the shorter
// refined towards the longer within its size limits. Meshed, the ring takes as many layers across
// its gap as the size, the requested layers or the aspect ratio give.
#include "VyrBodyBuilder.h"
#include "VyrEQelStMappedFreeSpec.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelStIsoDistribution.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStNode.h"
#include "VyrQelStServices.h"
#include "VyrQelStSpecCondition.h"
#include "VyrStudioValidator.h"
#include "VyrTestOpenStudio.h"
#include "VyrTestStudioMeasures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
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
  EXPECT_LE(
      Distance(loops[0][static_cast<std::size_t>(starts[0])], loops[1][static_cast<std::size_t>(starts[1])]),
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

namespace
{
// The ring's face emptied, the outer circle meshed again with `perOuter` segments and the inner with
// `perInner`, each spread evenly over its edges and frozen, so that both loops are imposed; with as
// many on each, their nodes face each other radially.
bool FreezeLoops(VyrIQelStPartition* face, int perOuter, int perInner)
{
  face->Empty(0);
  VyrQelStListOfPartitions fathers(10);
  face->GetFathers(fathers);
  std::array<std::vector<VyrIQelStPartition*>, 2> loops;
  for (VyrIQelStPartition* edge : fathers)
  {
    VyrQelStObject* first = edge->GetFirst(VyrQelStTypeNode);
    if (!first)
      return false;
    std::array<double, 3> xyz{};
    static_cast<VyrQelStNode*>(first)->GetCoordinates(xyz.data());
    loops[std::hypot(xyz[0], xyz[1]) > 0.5 * (kOuter + kInner) ? 0 : 1].push_back(edge);
  }
  for (std::size_t c = 0; c < 2; ++c)
  {
    const std::vector<VyrIQelStPartition*>& loop = loops[c];
    const int perLoop = c == 0 ? perOuter : perInner;
    if (loop.empty() || perLoop % static_cast<int>(loop.size()) != 0)
      return false;
    for (VyrIQelStPartition* edge : loop)
    {
      VyrQelStIsoDistribution distribution;
      distribution.NbEdges = perLoop / static_cast<int>(loop.size());
      edge->Empty(0);
      if (FAILED(VyrQelStMesher1D::Mesh(edge, distribution, 0)) ||
          edge->GetNumberOf(1) != distribution.NbEdges)
        return false;
      edge->Freeze();
    }
  }
  return true;
}
}  // namespace

TEST(MappedCircularLoops, StartNodesArePairedWithinTheShorterLoopWhicheverLoopComesFirst)
{
  // 40 segments on one circle and 24 on the other, both ways round: the start nodes lie on their own
  // loops and face each other across the gap, at most as far apart as a node of the inner circle
  // from the nearest of 24 on the outer one.
  for (const bool innerFiner : {true, false})
  {
    SCOPED_TRACE(innerFiner ? "the inner circle finer" : "the outer circle finer");
    Ring ring(2.0);
    ASSERT_NE(ring.spec, nullptr);
    ASSERT_TRUE(FreezeLoops(ring.face, innerFiner ? 24 : 40, innerFiner ? 40 : 24));
    const auto loops = Loops(ring.face);
    ASSERT_EQ(loops[0].size() + loops[1].size(), 64u);
    int starts[2] = {-1, -1};
    ASSERT_EQ(ring.spec->FindLoopStarts(ring.face, starts), S_OK);
    for (std::size_t c = 0; c < 2; ++c)
    {
      EXPECT_GE(starts[c], 0);
      EXPECT_LT(starts[c], static_cast<int>(loops[c].size()));
    }
    if (starts[0] < 0 || starts[1] < 0 || starts[0] >= static_cast<int>(loops[0].size()) ||
        starts[1] >= static_cast<int>(loops[1].size()))
      continue;
    EXPECT_LE(Distance(loops[0][static_cast<std::size_t>(starts[0])],
                       loops[1][static_cast<std::size_t>(starts[1])]),
              WorstRadialGap(24) + 1e-6);
  }
}

TEST(MappedCircularLoops, TheLayersAcrossTheGapComeFromTheSizeTheRequestOrTheAspectRatio)
{
  // Both circles frozen at 32 segments: the gap is the radial 10 and the shortest boundary edge the
  // inner chord m = 20 sin(pi / 32) = 1.960. The ring is meshed as 32 quadrangles a layer.
  // - size 2: round(10 / 2) = 5 layers, 2 high, m / h about 1;
  // - size 0.5 alone: round(10 / 0.5) = 20 layers;
  // - size 0.5 under an aspect ratio of 3: 20 layers would be m / h = 3.9 elongated; the target
  //   height m / 3 = 0.653 is closer to 0.5 than 3 m is, giving round(10 / 0.653) = 15 layers; of 15,
  //   14 and 16 (m / h = 2.94, 2.74, 3.14) the flattest is 14;
  // - "Layers" 3 with "SwitchSide" 0: 3 layers, the aspect ratio not consulted.
  constexpr int kPerLoop = 32;
  struct Case
  {
    const char* name;
    double size;
    double aspectRatio;
    int layers;
    int expectedLayers;
  };
  for (const Case& c : {Case{"from the size", 2.0, 0.0, 0, 5}, Case{"fine size", 0.5, 0.0, 0, 20},
                        Case{"within the aspect ratio", 0.5, 3.0, 0, 14}, Case{"requested", 0.5, 3.0, 3, 3}})
  {
    SCOPED_TRACE(c.name);
    Ring ring(2.0);
    ASSERT_NE(ring.spec, nullptr);
    ASSERT_TRUE(FreezeLoops(ring.face, kPerLoop, kPerLoop));
    ring.spec->SetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &c.size);
    if (c.aspectRatio > 0.0)
      ring.spec->SetLocalSpecification(VyrUnicodeString("MaxAspectRatio"), 1, &c.aspectRatio);
    if (c.layers > 0)
    {
      const int switchSide = 0;
      ring.spec->SetLocalSpecification(VyrUnicodeString("SwitchSide"), 1, &switchSide);
      ring.spec->SetLocalSpecification(VyrUnicodeString("Layers"), 1, &c.layers);
    }
    ring.spec->SetKeepOnFailure(1);
    VyrQelStSpecState state = VyrQelStSpecUndetermined;
    ring.spec->ComputeState(state);

    EXPECT_EQ(ring.spec->UpdateMesh(nullptr), S_OK);
    auto* face = dynamic_cast<VyrQelExtIStPartition*>(ring.face);
    EXPECT_EQ(ring.face->GetMeshState(), VyrQelStMeshMeshed);
    EXPECT_EQ(VyrTestCountFaces(face, 4), kPerLoop * c.expectedLayers);
    EXPECT_EQ(VyrTestCountFaces(face, 3), 0);
    const auto loops = Loops(ring.face);
    EXPECT_EQ(loops[0].size(), static_cast<std::size_t>(kPerLoop));
    EXPECT_EQ(loops[1].size(), static_cast<std::size_t>(kPerLoop));
    EXPECT_TRUE(StudioIsSound(*ring.meshed.studio));
  }
}
