// The counts of a face of two loops (an outer rectangle and a hole) at size 1: with the circular
// variant both loops get the same number of mesh edges, the larger of their own, or that of a loop
// the neighbours impose whole when the other loop can reach it, else the imposed loop is released;
// the "Free" variant (the mapped-free specification) counts each loop on its own.
#include "VyrEQelStMappedFreeSpec.h"
#include "VyrIQelStudio.h"
#include "VyrObject.h"
#include "VyrQel0DPointOnSupport.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelStIsoDistribution.h"
#include "VyrQelStMappedCircularSpec.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStNode.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStudioBase.h"
#include "VyrQelTessCurve.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{
// The base with its own variant: made without a host object, so neither "Minimal" nor "Free".
class CircularSpec : public VyrQelStMappedCircularSpec
{
public:
  CircularSpec() : VyrQelStMappedCircularSpec(0, 2, 0, 1) {}
  HRESULT UpdateMesh(VyrIQelStPartition*) override { return S_OK; }
};

using Polygon = std::vector<std::array<double, 2>>;

// A face whose fathers are the edges of the outer polygon, then those of the inner one, each edge a
// straight line between consecutive vertices.
struct RingFace
{
  RingFace(const Polygon& outer, const Polygon& inner)
  {
    test.studio->SetMeshSize(1.0);
    test.studio->SetMinMeshSize(0.1);
    std::vector<VyrIQelStPartition*> fathers;
    std::vector<int> orientations;
    for (const Polygon* loop : {&outer, &inner})
    {
      std::vector<VyrQelExtIStPartition0D*> vertices;
      for (const auto& p : *loop)
        vertices.push_back(Vertex(p));
      for (std::size_t i = 0; i < loop->size(); ++i)
      {
        const std::size_t j = (i + 1) % loop->size();
        VyrQelExtIStPartition1D* line = Line(vertices[i], vertices[j], (*loop)[i], (*loop)[j]);
        fathers.push_back(line);
        orientations.push_back(1);
        (loop == &outer ? outerEdges : innerEdges).push_back(line);
      }
    }
    face = new VyrQelExtIStPartition2D();
    face->SetTag(++tag);
    face->Initialize(test.studio, static_cast<unsigned int>(fathers.size()), fathers.data(), orientations.data());
    face->Release();
  }

  VyrQelExtIStPartition0D* Vertex(const std::array<double, 2>& xy)
  {
    auto* vertex = new VyrQelExtIStPartition0D();
    vertex->SetTag(++tag);
    vertex->Initialize(test.studio, 0, nullptr, nullptr);
    vertex->Release();
    VyrQel0DPointOnSupport point;
    const double xyz[3] = {xy[0], xy[1], 0.0};
    point.SetCoordinates(xyz);
    VyrQelStNode* node = nullptr;
    vertex->CreateNode(&point, node);
    return vertex;
  }

  VyrQelExtIStPartition1D* Line(VyrIQelStPartition* a, VyrIQelStPartition* b, const std::array<double, 2>& p,
                                const std::array<double, 2>& q)
  {
    auto* line = new VyrQelExtIStPartition1D();
    line->SetTag(++tag);
    VyrIQelStPartition* ends[2] = {a, b};
    int both[2] = {1, 1};
    line->Initialize(test.studio, 2, ends, both);
    line->Release();
    const double xyz[6] = {p[0], p[1], 0.0, q[0], q[1], 0.0};
    auto* curve = new VyrQelTessCurve(2, xyz, 1, nullptr);
    line->SetGeometry(curve);
    curve->Release();
    return line;
  }

  // Meshed with `count` elements and frozen: a count the face must take.
  static bool Impose(VyrQelExtIStPartition1D* edge, int count)
  {
    VyrQelStIsoDistribution distribution;
    distribution.NbEdges = count;
    if (FAILED(VyrQelStMesher1D::Mesh(edge, distribution, 0)) || edge->GetNumberOf(1) != count)
      return false;
    edge->Freeze();
    return true;
  }

  unsigned int tag = 100;
  VyrTestStudio test;
  std::vector<VyrQelExtIStPartition1D*> outerEdges;
  std::vector<VyrQelExtIStPartition1D*> innerEdges;
  VyrQelExtIStPartition2D* face = nullptr;
};

// The loop totals that the spec imposes; -1 when it cannot tell.
std::array<int, 2> LoopTotals(VyrIQelStSpec* spec, const RingFace& ring)
{
  std::array<int, 2> totals = {0, 0};
  for (std::size_t loop = 0; loop < 2; ++loop)
    for (VyrQelExtIStPartition1D* edge : loop == 0 ? ring.outerEdges : ring.innerEdges)
    {
      VyrQelStSpecCondition condition;
      if (FAILED(spec->ComputeMeshCondition(edge, condition)) || condition.Kind != VyrQelStConditionShared)
        return {-1, -1};
      totals[loop] += condition.NbElements;
    }
  return totals;
}

// The outer rectangle 4 x 3 (14 at size 1), or 6 x 4 (20), round a hole 3 x 2 (10) whose bottom side
// is cut at 1: edges of 2, 3, 2, 2 and 1.
const Polygon kOuter = {{0.0, 0.0}, {4.0, 0.0}, {4.0, 3.0}, {0.0, 3.0}};
const Polygon kLargeOuter = {{0.0, 0.0}, {6.0, 0.0}, {6.0, 4.0}, {0.0, 4.0}};
const Polygon kInner = {{0.5, 0.5}, {0.5, 2.5}, {3.5, 2.5}, {3.5, 0.5}, {1.5, 0.5}};

enum class Variant
{
  Circular,
  Free,
};

// The totals of the ring under the variant, after `prepare` imposed what it imposes.
template <class Prepare>
std::array<int, 2> Totals(Variant variant, Prepare&& prepare, const Polygon& outer = kOuter)
{
  RingFace ring(outer, kInner);
  if (!prepare(ring))
    return {-2, -2};
  VyrQelStListOfPartitions partitions(10);
  partitions.Add(ring.face);
  const double size = 1.0;
  VyrIQelStSpec* spec = nullptr;
  if (variant == Variant::Circular)
    spec = new CircularSpec();
  else
  {
    auto* host = new VyrObject(VyrEQelStMappedFreeSpec::kObjLateType);
    void* found = nullptr;
    host->QueryInterface(IID_VyrIQelStSpec, &found);
    host->Release();
    spec = static_cast<VyrIQelStSpec*>(found);
  }
  if (!spec)
    return {-3, -3};
  spec->SetStudio(ring.test.studio);
  spec->SetPartitions(partitions);
  spec->SetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size);
  VyrQelStSpecState state = VyrQelStSpecUndetermined;
  spec->ComputeState(state);  // the mapped-free spec takes its two-loop mode from the face
  const std::array<int, 2> totals = LoopTotals(spec, ring);
  spec->Release();
  return totals;
}
}  // namespace

TEST(MappedCircularCounts, BothLoopsTakeTheLargerFreeTotalUnlessEachLoopCountsOnItsOwn)
{
  const auto nothing = [](RingFace&) { return true; };
  EXPECT_EQ(Totals(Variant::Circular, nothing), (std::array<int, 2>{14, 14}));
  EXPECT_EQ(Totals(Variant::Circular, nothing, kLargeOuter), (std::array<int, 2>{20, 20}));
  // On its own the hole takes 10; balanced against the outer loop it is refined while its segments
  // stay within 1.5 of the size: each edge up to 1.5 times its length, 3 + 4 + 3 + 3 + 1 = 14.
  EXPECT_EQ(Totals(Variant::Free, nothing), (std::array<int, 2>{14, 14}));
  EXPECT_EQ(Totals(Variant::Free, nothing, kLargeOuter), (std::array<int, 2>{20, 14}));
}

TEST(MappedCircularCounts, AnImposedLoopIsKeptWhenTheOtherCanReachItElseReleased)
{
  // The hole's two bottom edges carry one element each, its three other edges are free.
  const auto impose = [](int outerEach) {
    return [outerEach](RingFace& ring) {
      for (VyrQelExtIStPartition1D* edge : ring.outerEdges)
        if (!RingFace::Impose(edge, outerEach))
          return false;
      return RingFace::Impose(ring.innerEdges[3], 1) && RingFace::Impose(ring.innerEdges[4], 1);
    };
  };
  // 12 imposed outside: the hole's 2 + 3 can reach it.
  EXPECT_EQ(Totals(Variant::Circular, impose(3)), (std::array<int, 2>{12, 12}));
  // 4 imposed outside is below 2 + 3: the outer loop is released and both take 5.
  EXPECT_EQ(Totals(Variant::Circular, impose(1)), (std::array<int, 2>{5, 5}));
}
