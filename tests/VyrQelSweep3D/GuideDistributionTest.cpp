// The guide distribution of the sweep: which guides it leaves as meshed (one guide, too few nodes,
// short, straight, coaxial arcs, moderately bent between faces of different areas) and which it
// goes on to redistribute, and how it reads a guide's orientation and nodes.
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelStIsoDistribution.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStNode.h"
#include "VyrQelSweep3DGuideDistribution.h"
#include "VyrQelTessCurve.h"
#include "VyrTestEdgeStudio.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <new>
#include <numbers>
#include <string>
#include <vector>

namespace
{
using Point = VyrTestEdgeStudio::Point;

// An edge partition that lists its nodes in the order they were made, which the 1D mesher makes
// along the edge: the order stays known when a test gives the nodes points of another kind.
class ChainEdge : public VyrQelExtIStPartition1D
{
public:
  HRESULT GetComposition(VyrQelStTypeOfObject type, VyrQelStListOfObjects& objects) override
  {
    if (type != VyrQelStTypeNode)
      return VyrQelExtIStPartition1D::GetComposition(type, objects);
    for (VyrQelStObject* object = GetFirst(VyrQelStTypeNode); object; object = object->GetNext())
      VYR_TRY(objects.Add(object));
    return S_OK;
  }
};

// Guides between a row of source vertices and a row of target vertices, each meshed in `layers`
// edges, and the target face on the target vertices.
struct Guides
{
  // `curve` gives the points of guide g from its source end (t = 0) to its target end (t = 1); the
  // guide `reversed` runs, with its curve, from its target end to its source end.
  template <class Curve>
  Guides(int count, int layers, Curve curve, int reversed = -1)
  {
    unsigned int tag = 1;
    std::vector<VyrIQelStPartition*> targetVertices;
    for (int g = 0; g < count; ++g)
    {
      std::vector<Point> polyline;
      for (int s = 0; s <= kSamples; ++s)
        polyline.push_back(curve(g, static_cast<double>(s) / kSamples));
      VyrIQelStPartition* from = edges.Vertex(tag++, polyline.front());
      VyrIQelStPartition* to = edges.Vertex(tag++, polyline.back());
      targetVertices.push_back(to);
      if (g == reversed)
        std::reverse(polyline.begin(), polyline.end());
      VyrQelExtIStPartition1D* guide =
          g == reversed ? Guide(tag++, polyline, to, from) : Guide(tag++, polyline, from, to);
      VyrQelStIsoDistribution distribution;
      distribution.Size = 0.0;
      distribution.NbEdges = layers;
      EXPECT_EQ(VyrQelStMesher1D::Mesh(guide, distribution, 0), S_OK);
      all.Add(guide);
    }
    std::vector<VyrIQelStPartition*> targetEdges;
    for (int g = 0; g + 1 < count; ++g)
    {
      const Point a = At(targetVertices[g]);
      const Point b = At(targetVertices[g + 1]);
      targetEdges.push_back(edges.Edge(tag++, {a, b}, {targetVertices[g], targetVertices[g + 1]}));
    }
    target = new VyrQelExtIStPartition2D();
    target->SetTag(tag++);
    std::vector<int> ones(targetEdges.size(), 1);
    target->Initialize(edges.test.studio, static_cast<unsigned int>(targetEdges.size()),
                       targetEdges.empty() ? nullptr : targetEdges.data(),
                       ones.empty() ? nullptr : ones.data());
    target->Release();
  }

  VyrQelExtIStPartition1D* Guide(unsigned int tag, const std::vector<Point>& polyline,
                                 VyrIQelStPartition* from, VyrIQelStPartition* to)
  {
    std::vector<double> xyz;
    for (const Point& p : polyline)
      xyz.insert(xyz.end(), p.begin(), p.end());
    auto* curve = new VyrQelTessCurve(static_cast<int>(polyline.size()), xyz.data(), 1, nullptr);
    auto* edge = new ChainEdge();
    edge->SetTag(tag);
    VyrIQelStPartition* ends[2] = {from, to};
    int orientations[2] = {1, 1};
    edge->Initialize(edges.test.studio, 2, ends, orientations);
    edge->SetGeometry(curve);
    curve->Release();
    edge->Release();
    return edge;
  }

  static Point At(VyrIQelStPartition* vertex)
  {
    const double* xyz = static_cast<VyrQelStNode*>(vertex->GetFirst(VyrQelStTypeNode))->GetCoordinates();
    return {xyz[0], xyz[1], xyz[2]};
  }

  static constexpr int kSamples = 32;
  VyrTestEdgeStudio edges;
  VyrQelStListOfPartitions all;
  VyrQelExtIStPartition2D* target = nullptr;
};

// A point on a guide's curve that knows its abscissa, as the points of a topological edge do.
class CurvePoint : public VyrQel2DPointOnSupport
{
public:
  CurvePoint(const double xyz[3], double abscissa) : _Abscissa(abscissa) { SetCoordinates(xyz); }
  static void* operator new(std::size_t size) { return ::operator new(size); }
  static void operator delete(void* storage) { ::operator delete(storage); }
  VyrQelPointOnSupport* Clone() const override { return new CurvePoint(*this); }
  bool GetParamOnCurve(double& t) const override
  {
    t = _Abscissa;
    return true;
  }
  // Put back on the curve where the distribution writes it, as a topological edge's point is.
  HRESULT LocateOn2DSupport(double* xyz, double abscissa, int /*mode*/) override
  {
    SetCoordinates(xyz);
    _Abscissa = abscissa;
    return S_OK;
  }

private:
  double _Abscissa;
};

// Gives the inner nodes of every guide a point that knows its abscissa on the guide's curve.
void PutNodesOnCurves(VyrQelStListOfPartitions& guides)
{
  for (VyrIQelStPartition* guide : guides)
  {
    const VyrQelTessCurve* curve = static_cast<VyrQelExtIStPartition1D*>(guide)->GetCurve();
    for (VyrQelStObject* object = guide->GetFirst(VyrQelStTypeNode); object; object = object->GetNext())
    {
      auto* node = static_cast<VyrQelStNode*>(object);
      double closest[3];
      double abscissa = 0.0;
      double distance = 0.0;
      curve->ClosestPoint(node->GetCoordinates(), closest, abscissa, distance);
      delete node->ExchangePosition(new CurvePoint(node->GetCoordinates(), abscissa));
    }
  }
}

// A quarter-turn-like arc of `degrees` about the axis y through `centre`, radius `radius`, starting
// on the x side of the centre.
Point Arc(const Point& centre, double radius, double degrees, double t)
{
  const double angle = t * degrees * std::numbers::pi / 180.0;
  return {centre[0] + radius * std::cos(angle), centre[1], centre[2] + radius * std::sin(angle)};
}

// Joins each of the first `count` guides to the next by a side face (tags from 200), so that the
// distribution finds them neighbours.
void JoinNeighboursBySides(Guides& guides, int count)
{
  for (int g = 0; g + 1 < count; ++g)
  {
    auto* side = new VyrQelExtIStPartition2D();
    side->SetTag(200 + g);
    VyrIQelStPartition* fathers[2] = {guides.all[g], guides.all[g + 1]};
    int orientations[2] = {1, -1};
    side->Initialize(guides.edges.test.studio, 2, fathers, orientations);
    side->Release();
  }
}
}  // namespace

TEST(GuideDistribution, LeavesAsMeshedOrGoesOnToRedistribute)
{
  // Guides the distribution redistributes go on to read their nodes' parameters on their curves,
  // which the free points of a test studio lack: E_FAIL shows the road was taken, S_OK that the
  // guides were left as meshed.
  struct Case
  {
    std::string name;
    int count;
    int layers;
    double sourceArea;
    double targetArea;
    Point (*curve)(int, double);
    HRESULT expected;
  };
  auto straight = [](int g, double t) -> Point { return {2.0 * g, 0.0, 30.0 * t}; };
  auto shortStraight = [](int g, double t) -> Point { return {2.0 * g, 0.0, 3.0 * t}; };
  auto coaxial = [](int g, double t) { return Arc({0.0, 2.0 * g, 0.0}, 20.0, 90.0, t); };
  auto shifted90 = [](int g, double t) { return Arc({2.0 * g, 0.0, 0.0}, 20.0, 90.0, t); };
  auto shifted40 = [](int g, double t) { return Arc({2.0 * g, 0.0, 0.0}, 20.0, 40.0, t); };
  const Case cases[] = {
      {"one guide", 1, 4, 1.0, 1.0, shifted90, S_OK},
      {"one layer", 3, 1, 1.0, 1.0, shifted90, S_OK},
      {"short for its source", 3, 4, 4.0, 4.0, shortStraight, S_OK},
      {"straight", 3, 4, 1.0, 1.0, straight, S_OK},
      {"coaxial arcs", 3, 4, 1.0, 1.0, coaxial, S_OK},
      {"moderately bent, areas apart", 3, 4, 1.0, 1.1, shifted40, S_OK},
      {"moderately bent, same areas", 3, 4, 1.0, 1.005, shifted40, E_FAIL},
      {"bent", 3, 4, 1.0, 2.0, shifted90, E_FAIL},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Guides guides(c.count, c.layers, c.curve);
    VyrQelSweep3DGuideDistribution distribution(c.layers + 1);
    // A lone guide gives a target face without edges, which has no vertices to collect.
    EXPECT_EQ(distribution.CollectTargetVertices(guides.target), c.count > 1 ? S_OK : E_UNEXPECTED);
    VyrQelStListOfPartitions sorted(guides.all);
    EXPECT_EQ(distribution.Compute(sorted, guides.all, c.sourceArea, c.targetArea), c.expected);
    EXPECT_EQ(distribution.GetMode(), c.name == "moderately bent, same areas"
                                          ? VyrQelSweep3DGuideDistribution::ModerateBending
                                          : VyrQelSweep3DGuideDistribution::ChainMatching);
  }
}

TEST(GuideDistribution, SortsGuidesByLengthAndReadsThemFromSourceToTarget)
{
  // Guide g rises 10 + g: sorted, the shortest comes first whatever the order given.
  Guides guides(3, 4, [](int g, double t) -> Point { return {2.0 * g, 0.0, (12.0 - 2.0 * g) * t}; });
  VyrQelSweep3DGuideDistribution distribution(5);
  VyrQelStListOfPartitions none;
  EXPECT_EQ(distribution.CollectTargetVertices(none), E_INVALIDARG);
  EXPECT_EQ(distribution.CollectTargetVertices(static_cast<VyrIQelStPartition*>(nullptr)), E_INVALIDARG);
  VyrQelStListOfPartitions faces;
  faces.Add(guides.target);
  ASSERT_EQ(distribution.CollectTargetVertices(faces), S_OK);

  VyrQelStListOfPartitions sorted(guides.all);
  EXPECT_EQ(distribution.Compute(sorted, guides.all, 1.0, 1.0), S_OK);  // straight
  EXPECT_EQ(sorted[0], guides.all[2]);
  EXPECT_EQ(sorted[2], guides.all[0]);

  for (int g = 0; g < 3; ++g)
  {
    VyrIQelStPartition* guide = guides.all[g];
    int flag = -1;
    ASSERT_EQ(distribution.GetGuideOrientation(guide, flag), S_OK);
    EXPECT_EQ(flag, 1);  // the second vertex is on the target
    std::vector<VyrQelStNode*> nodes;
    ASSERT_EQ(distribution.GetGuideNodes(guide, flag, nodes), S_OK);
    ASSERT_EQ(nodes.size(), 5U);
    const double height = 12.0 - 2.0 * g;
    for (int j = 0; j < 5; ++j)
      EXPECT_NEAR(nodes[static_cast<std::size_t>(j)]->GetCoordinates()[2], height * j / 4.0, 1e-9);
    // Read from the other end, the same nodes come backwards.
    std::vector<VyrQelStNode*> reversed;
    ASSERT_EQ(distribution.GetGuideNodes(guide, 0, reversed), S_OK);
    EXPECT_EQ(reversed.front(), nodes.back());
  }
  // A guide that does not reach the target, and one read with a wrong node count.
  int flag = -1;
  unsigned int n = 0;
  VyrIQelStPartition** ends = guides.all[0]->GetFathers(n);
  VyrQelSweep3DGuideDistribution other(5);
  VyrIQelStPartition* sourceEdge = guides.edges.Edge(100, {Guides::At(ends[0]), {5.0, 5.0, 0.0}},
                                                     {ends[0], guides.edges.Vertex(101, {5.0, 5.0, 0.0})});
  ASSERT_EQ(other.CollectTargetVertices(guides.target), S_OK);
  EXPECT_EQ(other.GetGuideOrientation(sourceEdge, flag), E_FAIL);
  std::vector<VyrQelStNode*> nodes;
  VyrQelSweep3DGuideDistribution wrongCount(4);
  EXPECT_EQ(wrongCount.GetGuideNodes(guides.all[0], 1, nodes), E_FAIL);
  EXPECT_EQ(wrongCount.GetGuideNodes(nullptr, 1, nodes), E_INVALIDARG);
}

TEST(GuideDistribution, ProjectionMakesTheLateralLinesCrossAGuideSquarely)
{
  // Two arcs of 90 degrees, one the other shifted 2 along x, meshed alike: the lines between
  // corresponding nodes run along x and cross the guides obliquely, at equal distances. Projected
  // from the first, the second guide's nodes lie where the normals of the second reach the first's.
  // The second guide's curve runs either way: from the source (parameters growing towards the
  // target) or from the target (parameters falling).
  constexpr int kLayers = 8;
  for (const bool fromTarget : {false, true})
  {
    SCOPED_TRACE(fromTarget);
    Guides guides(
        2, kLayers,
        [](int g, double t) {
          return Arc({2.0 * g, 0.0, 0.0}, 20.0, 90.0, t);
        },
        fromTarget ? 1 : -1);
    PutNodesOnCurves(guides.all);
    VyrQelSweep3DGuideDistribution distribution(kLayers + 1);
    ASSERT_EQ(distribution.CollectTargetVertices(guides.target), S_OK);
    int flag = -1;
    ASSERT_EQ(distribution.GetGuideOrientation(guides.all[1], flag), S_OK);
    EXPECT_EQ(flag, fromTarget ? 0 : 1);
    ASSERT_EQ(distribution.LoadGuides(guides.all), S_OK);
    auto skew = [&] {
      double sum = 0.0;
      int count = 0;
      double max = 0.0;
      EXPECT_EQ(distribution.ComputeGuideSkew(guides.all, guides.all[1], 1, 0, 0, sum, count, max), S_OK);
      EXPECT_EQ(count, kLayers - 1);
      return max;
    };
    EXPECT_NEAR(skew(), std::sin(7.0 / 8.0 * std::numbers::pi / 2.0), 0.01);
    EXPECT_TRUE(distribution.IsParallelPair(0, 1));

    ASSERT_EQ(distribution.ProjectGuide(guides.all[1], 0, 1, flag, 0.01), S_OK);
    EXPECT_LT(skew(), 0.06);  // square within the polyline's own turning of 2.8 degrees a segment
    // The distance between the guides now shrinks from 2 at the source to 0.1 at the target end.
    EXPECT_FALSE(distribution.IsParallelPair(0, 1));
  }
}

TEST(GuideDistribution, ARedistributionOfBentGuidesRunsThroughItsChecks)
{
  // Three shifted arcs, neighbours through the side faces between them: the chain matching, its
  // checks, the smoothing fall-back and the final skew test run on the guides' own points.
  constexpr int kLayers = 6;
  Guides guides(3, kLayers, [](int g, double t) { return Arc({2.0 * g, 0.0, 0.0}, 20.0, 90.0, t); });
  PutNodesOnCurves(guides.all);
  JoinNeighboursBySides(guides, 3);
  VyrQelSweep3DGuideDistribution distribution(kLayers + 1);
  ASSERT_EQ(distribution.CollectTargetVertices(guides.target), S_OK);
  VyrQelStListOfPartitions sorted(guides.all);
  EXPECT_EQ(distribution.Compute(sorted, guides.all, 1.0, 1.0), S_OK);
  EXPECT_EQ(distribution.GetMode(), VyrQelSweep3DGuideDistribution::ChainMatching);
  // From the middle guide the two outer ones are projected alike.
  VyrQelSweep3DGuideDistribution fromMiddle(kLayers + 1);
  ASSERT_EQ(fromMiddle.CollectTargetVertices(guides.target), S_OK);
  fromMiddle.SetMode(VyrQelSweep3DGuideDistribution::FromReference);
  fromMiddle.SetReferenceGuide(guides.all[1]);
  VyrQelStListOfPartitions again(guides.all);
  EXPECT_EQ(fromMiddle.Compute(again, guides.all, 1.0, 1.0), S_OK);
}

TEST(GuideDistribution, StepRatiosOfEveryGuideFollowTheShortest)
{
  // Translated copies of one bend, no side faces between them: the lateral lines have no
  // neighbour to cross, so the distribution stops at its skew test with the guides loaded. The
  // copies share their step ratios; an inner node moved along its guide breaks them or not, as the
  // window of 0.667² to 1.333² and the ends left out decide.
  constexpr int kLayers = 6;
  constexpr int n = kLayers + 1;
  auto bend = [](int g, double t) -> Point { return {20.0 * t * t, 2.0 * g, 20.0 * t}; };
  struct Case
  {
    std::string name;
    int sorted;     // the guide moved, by its place in the sorted list
    int node;       // the node moved, from the source end
    int towards;    // the node it moves towards
    double fraction;
    bool expected;
  };
  const Case cases[] = {
      {"as meshed", 1, 3, 2, 0.0, true},
      {"a step shortened by a tenth", 1, 3, 2, 0.1, true},
      {"a step halved", 1, 3, 2, 0.5, false},
      {"the first inner node moved", 1, 1, 0, 0.3, true},  // its own ratio is not compared
      {"the last inner node moved", 2, n - 2, n - 1, 0.3, true},
      {"a step of no length", 1, 1, 0, 1.0, false},
      {"a step of no length on the shortest", 0, 1, 0, 1.0, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Guides guides(3, kLayers, bend);
    PutNodesOnCurves(guides.all);
    VyrQelSweep3DGuideDistribution distribution(n);
    ASSERT_EQ(distribution.CollectTargetVertices(guides.target), S_OK);
    VyrQelStListOfPartitions sorted(guides.all);
    ASSERT_EQ(distribution.Compute(sorted, guides.all, 1.0, 1.0), S_OK);
    ASSERT_EQ(distribution.GetMode(), VyrQelSweep3DGuideDistribution::ChainMatching);

    VyrIQelStPartition* guide = sorted[c.sorted];
    std::vector<VyrQelStNode*> nodes;
    ASSERT_EQ(distribution.GetGuideNodes(guide, 1, nodes), S_OK);
    const double* from = nodes[static_cast<std::size_t>(c.node)]->GetCoordinates();
    const double* to = nodes[static_cast<std::size_t>(c.towards)]->GetCoordinates();
    double moved[3];
    for (int k = 0; k < 3; ++k)
      moved[k] = from[k] + c.fraction * (to[k] - from[k]);
    const VyrQelTessCurve* curve = static_cast<VyrQelExtIStPartition1D*>(guide)->GetCurve();
    double closest[3];
    double abscissa = 0.0;
    double distance = 0.0;
    curve->ClosestPoint(moved, closest, abscissa, distance);
    delete nodes[static_cast<std::size_t>(c.node)]->ExchangePosition(new CurvePoint(moved, abscissa));
    ASSERT_EQ(distribution.LoadGuides(guides.all), S_OK);
    EXPECT_EQ(distribution.CheckStepRatios(sorted), c.expected);
    // A single guide has nothing to follow.
    VyrQelStListOfPartitions one;
    one.Add(sorted[0]);
    EXPECT_TRUE(distribution.CheckStepRatios(one));
  }
}

TEST(GuideDistribution, AProjectionWindowMovesOnUntilItReachesTheNode)
{
  // The second guide runs up the z axis from 0 to 10, its curve from the source or from the target;
  // the first, beside it at x = 1, from z = 2 to `top`, both in eight layers. The first inner node
  // of the first guide (z = 2 + (top − 2) / 8) lies past the first window, which moves on until it
  // holds the node's foot: every lateral line then crosses the second guide squarely. With the
  // second guide's first two inner nodes `clustered` at z = 0.1 and 0.2, the window moves by 0.2:
  // it reaches z = 3 on the sixteenth search, the last one allowed, and z = 4 never.
  constexpr int kLayers = 8;
  struct Case
  {
    double top;
    bool fromTarget;
    bool clustered;
    HRESULT result;
  };
  const Case cases[] = {{10.0, false, false, S_OK},
                        {10.0, true, false, S_OK},
                        {10.0, false, true, S_OK},
                        {18.0, false, true, E_FAIL}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.top) + (c.fromTarget ? " from the target" : "") +
                 (c.clustered ? " clustered" : ""));
    Guides guides(
        2, kLayers,
        [&](int g, double t) {
          return g == 0 ? Point{1.0, 0.0, 2.0 + (c.top - 2.0) * t} : Point{0.0, 0.0, 10.0 * t};
        },
        c.fromTarget ? 1 : -1);
    if (c.clustered)
    {
      VyrQelStObject* object = guides.all[1]->GetFirst(VyrQelStTypeNode);
      for (const double z : {0.1, 0.2})
      {
        const double xyz[3] = {0.0, 0.0, z};
        static_cast<VyrQelStNode*>(object)->GetPosition()->SetCoordinates(xyz);
        object = object->GetNext();
      }
    }
    PutNodesOnCurves(guides.all);
    VyrQelSweep3DGuideDistribution distribution(kLayers + 1);
    ASSERT_EQ(distribution.CollectTargetVertices(guides.target), S_OK);
    int flag = -1;
    ASSERT_EQ(distribution.GetGuideOrientation(guides.all[1], flag), S_OK);
    ASSERT_EQ(distribution.LoadGuides(guides.all), S_OK);
    EXPECT_EQ(distribution.ProjectGuide(guides.all[1], 0, 1, flag, 0.01), c.result);
    if (c.result != S_OK)
      continue;
    double sum = 0.0;
    int count = 0;
    double max = 1.0;
    EXPECT_EQ(distribution.ComputeGuideSkew(guides.all, guides.all[1], 1, 0, 0, sum, count, max), S_OK);
    EXPECT_EQ(count, kLayers - 1);
    EXPECT_LT(max, 1e-9);
  }
}

TEST(GuideDistribution, AProjectionHeldAtTheNearEndOfItsWindowStaysAMarginPastIt)
{
  // The first guide, beside the second at x = 1, runs from z = −2 to 6 in eight layers: its first
  // inner node (z = −1) and its second (z = 0) have their feet at or before the second guide's
  // source end, so each node of the second is put a hundredth of its step (2.5 / 100) past the
  // node before it, whichever way its curve runs. The lateral lines at those nodes then lean by
  // the cosine of (1, 0, −1.025) and of (1, 0, −0.05) against the z axis.
  constexpr int kLayers = 8;
  for (const bool fromTarget : {false, true})
  {
    SCOPED_TRACE(fromTarget ? "from the target" : "from the source");
    Guides guides(
        2, kLayers,
        [](int g, double t) {
          return g == 0 ? Point{1.0, 0.0, -2.0 + 8.0 * t} : Point{0.0, 0.0, 10.0 * t};
        },
        fromTarget ? 1 : -1);
    PutNodesOnCurves(guides.all);
    VyrQelSweep3DGuideDistribution distribution(kLayers + 1);
    ASSERT_EQ(distribution.CollectTargetVertices(guides.target), S_OK);
    int flag = -1;
    ASSERT_EQ(distribution.GetGuideOrientation(guides.all[1], flag), S_OK);
    ASSERT_EQ(flag, fromTarget ? 0 : 1);
    ASSERT_EQ(distribution.LoadGuides(guides.all), S_OK);
    ASSERT_EQ(distribution.ProjectGuide(guides.all[1], 0, 1, flag, 0.01), S_OK);
    double sum = 0.0;
    int count = 0;
    double max = 0.0;
    ASSERT_EQ(distribution.ComputeGuideSkew(guides.all, guides.all[1], 1, 0, 0, sum, count, max), S_OK);
    EXPECT_EQ(count, kLayers - 1);
    const double first = 1.025 / std::hypot(1.0, 1.025);
    const double second = 0.05 / std::hypot(1.0, 0.05);
    EXPECT_NEAR(max, first, 1e-9);
    EXPECT_NEAR(sum, first + second, 1e-9);
  }
}

TEST(GuideDistribution, GuidesMatchedFromTheReferenceAreWrittenBackFacingIt)
{
  // Two copies of one bend of 63 degrees, 2 apart along y and joined by a side face; the second is
  // meshed with every inner node 0.3 of a layer further along. Matched from the first as reference,
  // the second's nodes come to face the first's across the side face: their lateral lines run along
  // y, the pair is parallel, and the nodes are written back at those places and parameters.
  constexpr int kLayers = 6;
  auto bend = [](int g, double t) -> Point { return {20.0 * t * t, 2.0 * g, 20.0 * t}; };
  Guides guides(2, kLayers, bend);
  int j = 1;
  for (VyrQelStObject* object = guides.all[1]->GetFirst(VyrQelStTypeNode); object;
       object = object->GetNext(), ++j)
  {
    const Point p = bend(1, (j + 0.3) / kLayers);
    static_cast<VyrQelStNode*>(object)->GetPosition()->SetCoordinates(p.data());
  }
  PutNodesOnCurves(guides.all);
  JoinNeighboursBySides(guides, 2);

  VyrQelSweep3DGuideDistribution distribution(kLayers + 1);
  ASSERT_EQ(distribution.CollectTargetVertices(guides.target), S_OK);
  distribution.SetMode(VyrQelSweep3DGuideDistribution::FromReference);
  distribution.SetReferenceGuide(guides.all[0]);
  VyrQelStListOfPartitions sorted(guides.all);
  ASSERT_EQ(distribution.Compute(sorted, guides.all, 1.0, 1.0), S_OK);

  std::vector<VyrQelStNode*> reference;
  std::vector<VyrQelStNode*> matched;
  ASSERT_EQ(distribution.GetGuideNodes(guides.all[0], 1, reference), S_OK);
  ASSERT_EQ(distribution.GetGuideNodes(guides.all[1], 1, matched), S_OK);
  for (int k = 1; k < kLayers; ++k)
  {
    SCOPED_TRACE(k);
    const double* r = reference[static_cast<std::size_t>(k)]->GetCoordinates();
    const double* m = matched[static_cast<std::size_t>(k)]->GetCoordinates();
    EXPECT_NEAR(m[0], r[0], 1e-9);
    EXPECT_NEAR(m[1], r[1] + 2.0, 1e-9);
    EXPECT_NEAR(m[2], r[2], 1e-9);
    double own = -1.0;
    double theirs = -2.0;
    ASSERT_TRUE(static_cast<VyrQel2DPointOnSupport*>(matched[static_cast<std::size_t>(k)]->GetPosition())
                    ->GetParamOnCurve(own));
    ASSERT_TRUE(static_cast<VyrQel2DPointOnSupport*>(reference[static_cast<std::size_t>(k)]->GetPosition())
                    ->GetParamOnCurve(theirs));
    EXPECT_NEAR(own, theirs, 1e-9);
  }
}

TEST(GuideDistribution, AReferenceGuideOutsideTheGuidesToRedistributeFailsAndMovesNothing)
{
  // Three shifted arcs joined by side faces; only the first two are to be redistributed, from the
  // third as reference: the match has no reference among its guides and fails, and every node
  // stays where it was meshed.
  constexpr int kLayers = 6;
  Guides guides(3, kLayers, [](int g, double t) { return Arc({2.0 * g, 0.0, 0.0}, 20.0, 90.0, t); });
  PutNodesOnCurves(guides.all);
  JoinNeighboursBySides(guides, 3);
  auto coordinates = [&] {
    std::vector<double> all;
    for (VyrIQelStPartition* guide : guides.all)
      for (VyrQelStObject* object = guide->GetFirst(VyrQelStTypeNode); object; object = object->GetNext())
      {
        const double* xyz = static_cast<VyrQelStNode*>(object)->GetCoordinates();
        all.insert(all.end(), xyz, xyz + 3);
      }
    return all;
  };
  const std::vector<double> before = coordinates();
  VyrQelSweep3DGuideDistribution distribution(kLayers + 1);
  ASSERT_EQ(distribution.CollectTargetVertices(guides.target), S_OK);
  distribution.SetMode(VyrQelSweep3DGuideDistribution::FromReference);
  distribution.SetReferenceGuide(guides.all[2]);
  VyrQelStListOfPartitions some;
  some.Add(guides.all[0]);
  some.Add(guides.all[1]);
  EXPECT_EQ(distribution.Compute(some, guides.all, 1.0, 1.0), E_FAIL);
  EXPECT_EQ(coordinates(), before);
}
