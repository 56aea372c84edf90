// The generalised sweep spec on a box topology whose attributes are written as the partition hex
// mesher writes them: the roles with several target faces, the layer count that the lateral meshes
// give, the revolution attributes, the lateral edge chains and the corner order of a lateral face.
#include "VyrEQelGenSweepStSpec.h"
#include "VyrMathVector.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelExtIStPartition3D.h"
#include "VyrQelHashPTab.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStIsoDistribution.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStudioBase.h"
#include "VyrTestEdgeStudio.h"
#include "VyrTestStudio.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
template <class Partition>
Partition* MakePartition(VyrTestStudio& test, unsigned int tag, std::vector<VyrIQelStPartition*> fathers,
                         std::vector<int> orientations = {})
{
  auto* partition = new Partition();
  partition->SetTag(tag);
  orientations.resize(fathers.size(), 1);
  partition->Initialize(test.studio, static_cast<unsigned int>(fathers.size()), fathers.data(), orientations.data());
  partition->Release();  // the studio keeps it
  return partition;
}

VyrQelStListOfPartitions ListOf(std::vector<VyrIQelStPartition*> partitions)
{
  VyrQelStListOfPartitions list;
  for (VyrIQelStPartition* partition : partitions)
    list.Add(partition);
  return list;
}

std::vector<VyrIQelStPartition*> Entries(const VyrQelStListOfPartitions& list)
{
  return {list.begin(), list.end()};
}

// The generalised spec with the layer data of its base open to the test.
class OpenGenSweep : public VyrEQelGenSweepStSpec
{
public:
  int& Layers() { return _NbLayers; }
  void SetSource(const std::vector<VyrQelStNode*>& nodes, int boundary)
  {
    _SourceNodes = std::make_unique<VyrQelHashPTab>();
    for (VyrQelStNode* node : nodes)
      _SourceNodes->FindOrAdd(node);
    _NbBoundaryNodes = boundary;
    _NbNodes = static_cast<int>(nodes.size());
  }
  VyrQelHashPTab* LateralNodes() { return _LateralNodes.get(); }
  const std::vector<double>& Angles() const { return _LayerAngles; }
};

// A box: source face at the bottom, target face at the top, lateral face i between bottom edge i,
// guide i + 1, top edge i and guide i. `topOrientation` is lateral face 0's orientation of its top
// edge.
struct Box
{
  explicit Box(int topOrientation = 1)
  {
    unsigned int tag = 1;
    for (int i = 0; i < 8; ++i)
      vertices.push_back(MakePartition<VyrQelExtIStPartition0D>(test, tag++, {}));
    for (int i = 0; i < 4; ++i)
      bottom.push_back(MakePartition<VyrQelExtIStPartition1D>(test, tag++, {vertices[i], vertices[(i + 1) % 4]}));
    for (int i = 0; i < 4; ++i)
      top.push_back(
          MakePartition<VyrQelExtIStPartition1D>(test, tag++, {vertices[4 + i], vertices[4 + (i + 1) % 4]}));
    for (int i = 0; i < 4; ++i)
      guides.push_back(MakePartition<VyrQelExtIStPartition1D>(test, tag++, {vertices[i], vertices[4 + i]}));
    source = MakePartition<VyrQelExtIStPartition2D>(test, tag++, {bottom[0], bottom[1], bottom[2], bottom[3]});
    target = MakePartition<VyrQelExtIStPartition2D>(test, tag++, {top[0], top[1], top[2], top[3]});
    for (int i = 0; i < 4; ++i)
      laterals.push_back(MakePartition<VyrQelExtIStPartition2D>(
          test, tag++, {bottom[i], guides[(i + 1) % 4], top[i], guides[i]},
          {1, 1, i == 0 ? topOrientation : 1, 1}));
    volume = MakePartition<VyrQelExtIStPartition3D>(test, tag++,
                                                    {source, target, laterals[0], laterals[1], laterals[2], laterals[3]});
    spec->SetStudio(test.studio);
  }
  ~Box() { spec->Release(); }

  // The attributes as the partition hex mesher writes them; each lateral face with its four corners.
  void Write(std::vector<VyrIQelStPartition*> targets)
  {
    ASSERT_EQ(spec->SetLocalSpecification("Source", ListOf({source})), S_OK);
    ASSERT_EQ(spec->SetLocalSpecification("Target", ListOf(targets)), S_OK);
    std::vector<VyrIQelStPartition*> lateral;
    for (int i = 0; i < 4; ++i)
      lateral.insert(lateral.end(),
                     {laterals[i], vertices[i], vertices[(i + 1) % 4], vertices[4 + (i + 1) % 4], vertices[4 + i]});
    ASSERT_EQ(spec->SetLocalSpecification("Lateral", ListOf(lateral)), S_OK);
  }
  // The spec fixed on the volume: the test studio has no specs manager, so the meshing stops at the
  // lateral sides, once the state and the lists are read.
  void FixOnVolume() { EXPECT_EQ(spec->UpdateMesh(volume), E_UNEXPECTED); }

  VyrTestStudio test;
  std::vector<VyrIQelStPartition*> vertices, bottom, top, guides, laterals;
  VyrIQelStPartition* source = nullptr;
  VyrIQelStPartition* target = nullptr;
  VyrIQelStPartition* volume = nullptr;
  OpenGenSweep* spec = new OpenGenSweep();
};
}  // namespace

TEST(GenSweepSpec, RolesWithSeveralTargetFaces)
{
  Box box;
  EXPECT_EQ(box.spec->GetSupportDimension(), 3);
  EXPECT_EQ(box.spec->UpdateMesh(box.laterals[1]), S_FALSE);  // not a volume
  box.Write({box.target, box.laterals[0]});
  box.FixOnVolume();
  struct Case
  {
    VyrIQelStPartition* partition;
    int role;
  };
  const Case cases[] = {
      {box.source, 1},      {box.bottom[2], 1},  {box.vertices[3], 1},  {box.target, 2},
      {box.laterals[0], 2}, {box.top[1], 2},     {box.guides[0], 2},    {box.guides[1], 2},
      {box.vertices[6], 2}, {box.guides[2], 3},  {box.laterals[2], 3},  {box.volume, 4},
      {nullptr, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(box.spec->GetSweepRole(c.partition), c.role);
}

TEST(GenSweepSpec, RefusesToMeshWithoutItsLists)
{
  Box box;
  ASSERT_EQ(box.spec->SetLocalSpecification("Source", ListOf({box.source})), S_OK);
  ASSERT_EQ(box.spec->SetLocalSpecification("Target", ListOf({box.target})), S_OK);
  // No "Lateral": the spec is not ready.
  EXPECT_EQ(box.spec->UpdateMesh(box.volume), E_FAIL);
  EXPECT_EQ(box.volume->GetNumberOf(VyrQelStTypeRegion), 0);
}

TEST(GenSweepSpec, LateralMeshesGiveTheLayerCount)
{
  // Lateral meshes of five node layers about a four-node source: four layers unless another count
  // was set; a source without boundary has no layers to count.
  struct Case
  {
    int preset;
    int boundary;
    HRESULT result;
    int layers;
  };
  const Case cases[] = {{0, 4, S_OK, 4}, {4, 4, S_OK, 4}, {3, 4, E_FAIL, 3}, {0, 0, E_FAIL, 0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.preset * 10 + c.boundary);
    Box box;
    box.Write({box.target});
    box.FixOnVolume();
    constexpr int kNodeLayers = 5;
    std::vector<std::vector<VyrQelStNode*>> columns(kNodeLayers);
    const double corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < kNodeLayers; ++k)
      for (int i = 0; i < 4; ++i)
      {
        auto* owner = static_cast<VyrQelExtIStPartition*>(k == 0 ? box.source : box.laterals[i]);
        columns[k].push_back(box.test.AddNode(owner, corners[i][0], corners[i][1], k));
      }
    for (int k = 1; k < kNodeLayers; ++k)
      for (int i = 0; i < 4; ++i)
        box.test.AddFace(static_cast<VyrQelExtIStPartition*>(box.laterals[i]),
                         {columns[k - 1][i], columns[k - 1][(i + 1) % 4], columns[k][(i + 1) % 4], columns[k][i]});
    box.spec->SetSource(columns[0], c.boundary);
    box.spec->Layers() = c.preset;
    EXPECT_EQ(box.spec->BuildLateralNodeColumns(), c.result);
    EXPECT_EQ(box.spec->Layers(), c.layers);
    if (FAILED(c.result))
      continue;
    // Entry k·B + i of the columns is node i of layer k.
    for (int k = 0; k < kNodeLayers; ++k)
      for (int i = 0; i < 4; ++i)
        EXPECT_EQ(box.spec->LateralNodes()->Get(4 * k + i), columns[k][i]);
    double* raw = nullptr;
    ASSERT_EQ(box.spec->ComputeLayerAbscissas(raw), S_OK);
    const std::unique_ptr<double[]> abscissas(raw);
    for (int k = 0; k <= 4; ++k)
      EXPECT_EQ(abscissas[k], 0.25 * k);
  }
}

TEST(GenSweepSpec, RevolutionNeedsAnAngleForEveryNodeLayer)
{
  // "NumRevolvedLayers" must be the node layer count; otherwise the angles are not even read.
  for (const int count : {5, 4})
  {
    SCOPED_TRACE(count);
    OpenGenSweep* spec = new OpenGenSweep();
    const int one = 1;
    const double axis[3] = {0, 0, 1};
    const double centre[3] = {0, 0, 0};
    const double total = 1.5707963267948966;
    const double angles[5] = {0.0, total / 4, total / 2, 3 * total / 4, total};
    ASSERT_EQ(spec->SetLocalSpecification("RevolvedGuides", 1, &one), S_OK);
    ASSERT_EQ(spec->SetLocalSpecification("AxisOfRevolution", 3, axis), S_OK);
    ASSERT_EQ(spec->SetLocalSpecification("CenterOfRevolution", 3, centre), S_OK);
    ASSERT_EQ(spec->SetLocalSpecification("AngleOfRevolution", 1, &total), S_OK);
    ASSERT_EQ(spec->SetLocalSpecification("NumRevolvedLayers", 1, &count), S_OK);
    ASSERT_EQ(spec->SetLocalSpecification("LayerRevolutionAngles", count, angles), S_OK);
    spec->Layers() = 4;
    ASSERT_EQ(spec->ReadRevolutionAttributes(), S_OK);
    EXPECT_EQ(spec->IsRevolution(), count == 5);
    EXPECT_EQ(spec->Angles().size(), count == 5 ? 5U : 0U);
    spec->Release();
  }
}

TEST(GenSweepSpec, LateralEdgesChainInTheFaceOrientation)
{
  Box box;
  box.Write({box.target});
  box.FixOnVolume();
  VyrQelStListOfPartitions chain;
  VyrQelStListOfPartitions shuffled = ListOf({box.top[0], box.guides[0], box.bottom[0], box.guides[1]});
  ASSERT_EQ(box.spec->OrderEdgeChain(box.laterals[0], shuffled, false, chain), S_OK);
  const std::vector<VyrIQelStPartition*> expected = {box.top[0], box.guides[1], box.bottom[0], box.guides[0]};
  EXPECT_EQ(Entries(chain), expected);
  // Against the face's orientation of its first edge the chain is turned round.
  VyrQelStListOfPartitions against = ListOf({box.guides[1], box.bottom[0]});
  ASSERT_EQ(box.spec->OrderEdgeChain(box.laterals[0], against, false, chain), S_OK);
  EXPECT_EQ(Entries(chain), (std::vector<VyrIQelStPartition*>{box.bottom[0], box.guides[1]}));
  // A closed chain starts at a corner, which a chain of the whole boundary does not have.
  EXPECT_EQ(box.spec->OrderEdgeChain(box.laterals[0], shuffled, true, chain), E_FAIL);
  VyrQelStListOfPartitions apart = ListOf({box.bottom[0], box.top[0]});
  EXPECT_EQ(box.spec->OrderEdgeChain(box.laterals[0], apart, false, chain), E_FAIL);
  VyrQelStListOfPartitions none;
  EXPECT_EQ(box.spec->OrderEdgeChain(box.laterals[0], none, false, chain), S_OK);
  EXPECT_EQ(chain.GetNumberOf(), 0);
}

TEST(GenSweepSpec, CornersFollowTheFaceFromTheSourceToTheTarget)
{
  // The top edge used along the face (+1) or against it (−1) changes which target corner the walk
  // from S0 meets first, and so the form of the list.
  for (const int topOrientation : {1, -1})
  {
    SCOPED_TRACE(topOrientation);
    Box box(topOrientation);
    box.Write({box.target});
    box.FixOnVolume();
    const std::vector<VyrIQelStPartition*>& v = box.vertices;
    VyrQelStListOfPartitions corners = ListOf({v[5], v[0], v[4], v[1]});
    ASSERT_EQ(box.spec->OrderCorners(box.laterals[0], corners), S_OK);
    // S = (v0, v1); T = (v4, v5) along the face, (v5, v4) against it; the walk v0 → v4.
    const std::vector<VyrIQelStPartition*> expected =
        topOrientation > 0 ? std::vector<VyrIQelStPartition*>{v[5], v[1], v[4], v[0]}
                           : std::vector<VyrIQelStPartition*>{v[1], v[5], v[4], v[0]};
    EXPECT_EQ(Entries(corners), expected);
  }
  Box box;
  box.Write({box.target});
  box.FixOnVolume();
  VyrQelStListOfPartitions three = ListOf({box.vertices[0], box.vertices[1], box.vertices[4]});
  EXPECT_EQ(box.spec->OrderCorners(box.laterals[0], three), E_UNEXPECTED);
  EXPECT_EQ(box.spec->OrderCorners(nullptr, three), E_INVALIDARG);
  VyrQelStListOfPartitions sourceOnly = ListOf({box.vertices[0], box.vertices[1], box.vertices[2], box.vertices[3]});
  EXPECT_EQ(box.spec->OrderCorners(box.laterals[0], sourceOnly), E_FAIL);
}

TEST(GenSweepSpec, ClosedTargetEdgeTakesTheSourceNodesWhereTheyStandAcrossIt)
{
  // A lateral face between two unit circles about z, both meshed in four edges: the source loop at
  // z = 0 from its vertex at 0°, the target loop at z = 1 without vertex, from `offset` degrees on
  // and the `sense` way round. A target node a little off its source node's projection goes to it
  // (at once when within 2 % of a step, 0.5°); one 20° off stands along the loop rather than across
  // it, and the transfer is bad, moving nothing.
  struct Case
  {
    double offset;
    int sense;
    bool bad;
  };
  const Case cases[] = {{5.0, 1, false}, {5.0, -1, false}, {0.5, 1, false}, {20.0, 1, true}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.offset * c.sense);
    VyrTestEdgeStudio edges;
    auto circle = [](double z, double start, int sense) {
      std::vector<VyrTestEdgeStudio::Point> points;
      for (int s = 0; s <= 72; ++s)
      {
        const double angle = (start + sense * 5.0 * s) * std::numbers::pi / 180.0;
        points.push_back({std::cos(angle), std::sin(angle), z});
      }
      return points;
    };
    VyrIQelStPartition* vertex = edges.Vertex(1, {1, 0, 0});
    VyrIQelStPartition* source = edges.Edge(2, circle(0.0, 0.0, 1), {vertex, vertex});
    VyrIQelStPartition* target = edges.Edge(3, circle(1.0, c.offset, c.sense), {});
    for (VyrIQelStPartition* loop : {source, target})
    {
      VyrQelStIsoDistribution distribution;
      distribution.NbEdges = 4;
      ASSERT_EQ(VyrQelStMesher1D::Mesh(loop, distribution, 0), S_OK);
    }
    VyrIQelStPartition* face = MakePartition<VyrQelExtIStPartition2D>(edges.test, 4, {source, target});
    OpenGenSweep* spec = new OpenGenSweep();
    spec->SetStudio(edges.test.studio);

    auto coordinates = [](VyrIQelStPartition* edge) {
      std::vector<VyrMathVector> points;
      VyrQelStListOfObjects nodes;
      EXPECT_EQ(edge->GetComposition(VyrQelStTypeNode, nodes), S_OK);
      for (int i = 0; i < nodes.GetNumberOf(); ++i)
        points.emplace_back(static_cast<VyrQelStNode*>(nodes[i])->GetCoordinates());
      return points;
    };
    std::vector<VyrMathVector> sources = coordinates(source);
    sources.emplace_back(static_cast<VyrQelStNode*>(vertex->GetFirst(VyrQelStTypeNode))->GetCoordinates());
    ASSERT_EQ(sources.size(), 4U);
    const std::vector<VyrMathVector> before = coordinates(target);
    ASSERT_EQ(before.size(), 4U);

    VyrQelStListOfPartitions sourceSide = ListOf({source});
    VyrQelStListOfPartitions targetSide = ListOf({target});
    bool bad = !c.bad;
    EXPECT_EQ(spec->PropagateDistribution(face, sourceSide, targetSide, bad), S_OK);
    EXPECT_EQ(bad, c.bad);
    const std::vector<VyrMathVector> after = coordinates(target);
    ASSERT_EQ(after.size(), 4U);
    if (c.bad)
    {
      for (std::size_t t = 0; t < 4; ++t)
        EXPECT_LT((after[t] - before[t]).Norm(), 1e-12);
    }
    else
    {
      // Every source node has one target node straight above it, on the target loop's chords.
      for (const VyrMathVector& below : sources)
      {
        int above = 0;
        for (const VyrMathVector& node : after)
          above += (node - below - VyrMathVector(0.0, 0.0, 1.0)).Norm() < 1e-3 ? 1 : 0;
        EXPECT_EQ(above, 1);
      }
    }
    spec->Release();
  }
}

namespace
{
// A lateral side of two faces stacked between the source edge b (z = 0) and the target edge t
// (z = 2h), which meet at the edge m (z = h); every edge runs from x = 0 to x = 4 and is meshed in
// four edges. The lower face is v0 v1 v3 v2, the upper one v2 v3 v5 v4, each with its four corners
// in the "Lateral" list.
struct StackedSide
{
  // `bumped`: the middle edge rises steeply to a flat top 0.9 above z = h between x = 1 and 3, so
  // that the lateral lines cross its steep parts at a slant.
  explicit StackedSide(double h, bool bumped = false)
  {
    v = {edges.Vertex(1, {0, 0, 0}), edges.Vertex(2, {4, 0, 0}), edges.Vertex(3, {0, 0, h}),
         edges.Vertex(4, {4, 0, h}),  edges.Vertex(5, {0, 0, 2 * h}), edges.Vertex(6, {4, 0, 2 * h})};
    b = edges.Edge(11, {{0, 0, 0}, {4, 0, 0}}, {v[0], v[1]});
    m = edges.Edge(12,
                   bumped ? std::vector<VyrTestEdgeStudio::Point>{{0, 0, h}, {1, 0, h}, {1.2, 0, h + 0.9},
                                                                  {2.8, 0, h + 0.9}, {3, 0, h}, {4, 0, h}}
                          : std::vector<VyrTestEdgeStudio::Point>{{0, 0, h}, {4, 0, h}},
                   {v[2], v[3]});
    t = edges.Edge(13, {{0, 0, 2 * h}, {4, 0, 2 * h}}, {v[4], v[5]});
    VyrIQelStPartition* l1 = edges.Edge(14, {{0, 0, 0}, {0, 0, h}}, {v[0], v[2]});
    VyrIQelStPartition* r1 = edges.Edge(15, {{4, 0, 0}, {4, 0, h}}, {v[1], v[3]});
    VyrIQelStPartition* l2 = edges.Edge(16, {{0, 0, h}, {0, 0, 2 * h}}, {v[2], v[4]});
    VyrIQelStPartition* r2 = edges.Edge(17, {{4, 0, h}, {4, 0, 2 * h}}, {v[3], v[5]});
    for (VyrIQelStPartition* edge : {b, m, t})
    {
      VyrQelStIsoDistribution distribution;
      distribution.NbEdges = 4;
      EXPECT_EQ(VyrQelStMesher1D::Mesh(edge, distribution, 0), S_OK);
    }
    lower = MakePartition<VyrQelExtIStPartition2D>(edges.test, 21, {b, r1, m, l1}, {1, 1, -1, -1});
    upper = MakePartition<VyrQelExtIStPartition2D>(edges.test, 22, {m, r2, t, l2}, {1, 1, -1, -1});
    source = MakePartition<VyrQelExtIStPartition2D>(edges.test, 23, {b});
    target = MakePartition<VyrQelExtIStPartition2D>(edges.test, 24, {t});
    volume = MakePartition<VyrQelExtIStPartition3D>(edges.test, 25, {source, target, lower, upper});
    spec->SetStudio(edges.test.studio);
    EXPECT_EQ(spec->SetLocalSpecification("Source", ListOf({source})), S_OK);
    EXPECT_EQ(spec->SetLocalSpecification("Target", ListOf({target})), S_OK);
    EXPECT_EQ(spec->SetLocalSpecification(
                  "Lateral", ListOf({lower, v[0], v[1], v[3], v[2], upper, v[2], v[3], v[5], v[4]})),
              S_OK);
    // Fixed on the volume; without a specs manager the meshing stops at the lateral sides, the
    // first propagation pass having nothing to carry to a stacked side.
    EXPECT_EQ(spec->UpdateMesh(volume), E_UNEXPECTED);
  }
  ~StackedSide() { spec->Release(); }

  // The x of an edge's interior nodes, in increasing order.
  static std::vector<double> Abscissas(VyrIQelStPartition* edge)
  {
    VyrQelStListOfObjects nodes;
    EXPECT_EQ(edge->GetComposition(VyrQelStTypeNode, nodes), S_OK);
    std::vector<double> x;
    for (int i = 0; i < nodes.GetNumberOf(); ++i)
      x.push_back(static_cast<VyrQelStNode*>(nodes[i])->GetCoordinates()[0]);
    std::sort(x.begin(), x.end());
    return x;
  }

  VyrTestEdgeStudio edges;
  std::vector<VyrIQelStPartition*> v;
  VyrIQelStPartition* b = nullptr;
  VyrIQelStPartition* m = nullptr;
  VyrIQelStPartition* t = nullptr;
  VyrIQelStPartition* lower = nullptr;
  VyrIQelStPartition* upper = nullptr;
  VyrIQelStPartition* source = nullptr;
  VyrIQelStPartition* target = nullptr;
  VyrIQelStPartition* volume = nullptr;
  OpenGenSweep* spec = new OpenGenSweep();
};
}  // namespace

TEST(GenSweepSpec, AStackedSideCarriesTheSourceDistributionThroughBothFaces)
{
  // The source edge's nodes moved to x = 0.5, 1 and 2: a later pass carries them onto the middle
  // edge across the lower face, then from it onto the target edge across the upper face.
  StackedSide side(1.0);
  VyrQelStListOfObjects nodes;
  ASSERT_EQ(side.b->GetComposition(VyrQelStTypeNode, nodes), S_OK);
  ASSERT_EQ(nodes.GetNumberOf(), 3);
  std::vector<VyrQelStNode*> sorted;
  for (int i = 0; i < 3; ++i)
    sorted.push_back(static_cast<VyrQelStNode*>(nodes[i]));
  std::sort(sorted.begin(), sorted.end(),
            [](VyrQelStNode* a, VyrQelStNode* c) { return a->GetCoordinates()[0] < c->GetCoordinates()[0]; });
  const std::vector<double> wanted = {0.5, 1.0, 2.0};
  for (int i = 0; i < 3; ++i)
  {
    const double at[3] = {wanted[i], 0.0, 0.0};
    sorted[i]->GetPosition()->SetCoordinates(at);
    ASSERT_EQ(sorted[i]->GetPosition()->LocateOnSupport(nullptr, 1), S_OK);
  }
  ASSERT_EQ(StackedSide::Abscissas(side.t), (std::vector<double>{1.0, 2.0, 3.0}));

  VyrQelHashPTab done;
  VyrQelStListOfPartitions propagated;
  bool complete = false;
  EXPECT_TRUE(side.spec->PropagatePass(done, propagated, /*firstPass=*/false, complete));
  EXPECT_TRUE(complete);
  EXPECT_TRUE(done.IsIn(side.lower) && done.IsIn(side.upper));
  for (VyrIQelStPartition* edge : {side.m, side.t})
  {
    const std::vector<double> x = StackedSide::Abscissas(edge);
    ASSERT_EQ(x.size(), 3U);
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(x[i], wanted[i], 1e-9) << "edge " << edge->GetTag() << " node " << i;
  }
}

TEST(GenSweepSpec, ABadTransferOntoTheMiddleEdgeOfAStackedSideKeepsItsMesh)
{
  // Across the lower face the lateral lines meet the bumped middle edge at a slant and its ends lie
  // far from the source edge's: the transfer is bad. The middle edge is no target edge of the
  // face's roles, so it is not free: it keeps its mesh, the lower face counts as done, and the
  // upper face carries the middle edge's distribution on to the target edge.
  StackedSide side(3.0, /*bumped=*/true);
  VyrQelHashPTab done;
  VyrQelStListOfPartitions propagated;
  bool complete = false;
  EXPECT_TRUE(side.spec->PropagatePass(done, propagated, /*firstPass=*/false, complete));
  EXPECT_EQ(side.m->GetMeshState(), VyrQelStMeshMeshed);
  EXPECT_EQ(side.m->GetNumberOf(VyrQelStTypeNode), 3);
  EXPECT_TRUE(done.IsIn(side.lower) && done.IsIn(side.upper));
  EXPECT_TRUE(propagated.IsIn(side.m) && propagated.IsIn(side.t));
}

TEST(GenSweepSpec, AStackedTubeCarriesTheSourceDistributionThroughBothRings)
{
  // A tube of two rings stacked between the source loop b (z = 0) and the target loop t (z = 2),
  // which meet at the loop m (z = 1); each loop starts at its vertex at 0 degrees and is meshed in
  // four edges. Each ring is listed with its two vertices, so its two loops are its sides: the
  // lower ring finds m opposite its source loop, the upper ring takes m as its source side and t
  // as its target side.
  VyrTestEdgeStudio edges;
  auto circle = [](double z) {
    std::vector<VyrTestEdgeStudio::Point> points;
    for (int s = 0; s <= 72; ++s)
    {
      const double angle = 5.0 * s * std::numbers::pi / 180.0;
      points.push_back({std::cos(angle), std::sin(angle), z});
    }
    return points;
  };
  std::vector<VyrIQelStPartition*> v;
  std::vector<VyrIQelStPartition*> loops;
  for (unsigned int i = 0; i < 3; ++i)
  {
    v.push_back(edges.Vertex(1 + i, {1, 0, static_cast<double>(i)}));
    loops.push_back(edges.Edge(11 + i, circle(static_cast<double>(i)), {v[i], v[i]}));
    VyrQelStIsoDistribution distribution;
    distribution.NbEdges = 4;
    ASSERT_EQ(VyrQelStMesher1D::Mesh(loops[i], distribution, 0), S_OK);
  }
  VyrIQelStPartition* lower = MakePartition<VyrQelExtIStPartition2D>(edges.test, 21, {loops[0], loops[1]}, {1, -1});
  VyrIQelStPartition* upper = MakePartition<VyrQelExtIStPartition2D>(edges.test, 22, {loops[1], loops[2]}, {1, -1});
  VyrIQelStPartition* source = MakePartition<VyrQelExtIStPartition2D>(edges.test, 23, {loops[0]});
  VyrIQelStPartition* target = MakePartition<VyrQelExtIStPartition2D>(edges.test, 24, {loops[2]});
  VyrIQelStPartition* volume = MakePartition<VyrQelExtIStPartition3D>(edges.test, 25, {source, target, lower, upper});
  OpenGenSweep* spec = new OpenGenSweep();
  spec->SetStudio(edges.test.studio);
  ASSERT_EQ(spec->SetLocalSpecification("Source", ListOf({source})), S_OK);
  ASSERT_EQ(spec->SetLocalSpecification("Target", ListOf({target})), S_OK);
  ASSERT_EQ(spec->SetLocalSpecification("Lateral", ListOf({lower, v[0], v[1], upper, v[1], v[2]})), S_OK);
  EXPECT_EQ(spec->UpdateMesh(volume), E_UNEXPECTED);  // no specs manager: it stops at the lateral sides

  // The source loop's interior nodes moved to 30, 150 and 250 degrees.
  // The angle of a node about z, in degrees from 0 to 360.
  auto angleOf = [](VyrQelStNode* node) {
    const double* xyz = node->GetCoordinates();
    const double angle = std::atan2(xyz[1], xyz[0]) * 180.0 / std::numbers::pi;
    return angle < 0.0 ? angle + 360.0 : angle;
  };
  auto angles = [&](VyrIQelStPartition* loop) {
    VyrQelStListOfObjects nodes;
    EXPECT_EQ(loop->GetComposition(VyrQelStTypeNode, nodes), S_OK);
    std::vector<double> at;
    for (int i = 0; i < nodes.GetNumberOf(); ++i)
      at.push_back(angleOf(static_cast<VyrQelStNode*>(nodes[i])));
    std::sort(at.begin(), at.end());
    return at;
  };
  VyrQelStListOfObjects nodes;
  ASSERT_EQ(loops[0]->GetComposition(VyrQelStTypeNode, nodes), S_OK);
  ASSERT_EQ(nodes.GetNumberOf(), 3);
  std::vector<VyrQelStNode*> sorted;
  for (int i = 0; i < 3; ++i)
    sorted.push_back(static_cast<VyrQelStNode*>(nodes[i]));
  std::sort(sorted.begin(), sorted.end(), [&](VyrQelStNode* a, VyrQelStNode* c) { return angleOf(a) < angleOf(c); });
  const std::vector<double> wanted = {30.0, 150.0, 250.0};
  for (int i = 0; i < 3; ++i)
  {
    const double angle = wanted[i] * std::numbers::pi / 180.0;
    const double at[3] = {std::cos(angle), std::sin(angle), 0.0};
    sorted[i]->GetPosition()->SetCoordinates(at);
    ASSERT_EQ(sorted[i]->GetPosition()->LocateOnSupport(nullptr, 1), S_OK);
  }
  ASSERT_EQ(angles(loops[0]).size(), 3U);
  EXPECT_NEAR(angles(loops[0])[0], 30.0, 1e-6);
  EXPECT_NEAR(angles(loops[2])[0], 90.0, 1e-6);  // the target loop starts evenly meshed

  VyrQelHashPTab done;
  VyrQelStListOfPartitions propagated;
  bool complete = false;
  EXPECT_TRUE(spec->PropagatePass(done, propagated, /*firstPass=*/false, complete));
  EXPECT_TRUE(complete);
  EXPECT_TRUE(done.IsIn(lower) && done.IsIn(upper));
  EXPECT_TRUE(propagated.IsIn(loops[1]) && propagated.IsIn(loops[2]));
  for (VyrIQelStPartition* loop : {loops[1], loops[2]})
  {
    const std::vector<double> at = angles(loop);
    ASSERT_EQ(at.size(), 3U);
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(at[i], wanted[i], 0.5) << "loop " << loop->GetTag() << " node " << i;
  }
  spec->Release();
}

TEST(GenSweepSpec, ASlantedTransferBetweenCloseEndsProjectsTheSourceNodes)
{
  // A face between the source edge b (z = 0) and the target edge t (z = h), both from x = 0 to 4
  // and meshed in four edges; t climbs a narrow spike near x = 0.5 that nearly doubles its length.
  // Placed by abscissa, the first target node lands at x = 2 and the lateral line slants: the
  // transfer is bad. With the ends close (h = 1) every target node is then the projection of its
  // source node, straight above it; with the ends apart (h = 3) the transfer stays bad, the
  // abscissa placement having moved nothing but the first node.
  struct Case
  {
    double h;
    bool bad;
  };
  for (const Case c : {Case{1.0, false}, Case{3.0, true}})
  {
    SCOPED_TRACE(c.h);
    VyrTestEdgeStudio edges;
    const double h = c.h;
    VyrIQelStPartition* v0 = edges.Vertex(1, {0, 0, 0});
    VyrIQelStPartition* v1 = edges.Vertex(2, {4, 0, 0});
    VyrIQelStPartition* v2 = edges.Vertex(3, {0, 0, h});
    VyrIQelStPartition* v3 = edges.Vertex(4, {4, 0, h});
    VyrIQelStPartition* b = edges.Edge(11, {{0, 0, 0}, {4, 0, 0}}, {v0, v1});
    VyrIQelStPartition* t =
        edges.Edge(12, {{0, 0, h}, {0.4, 0, h}, {0.5, 0, h + 2}, {0.6, 0, h}, {4, 0, h}}, {v2, v3});
    VyrIQelStPartition* l = edges.Edge(13, {{0, 0, 0}, {0, 0, h}}, {v0, v2});
    VyrIQelStPartition* r = edges.Edge(14, {{4, 0, 0}, {4, 0, h}}, {v1, v3});
    for (VyrIQelStPartition* edge : {b, t})
    {
      VyrQelStIsoDistribution distribution;
      distribution.NbEdges = 4;
      ASSERT_EQ(VyrQelStMesher1D::Mesh(edge, distribution, 0), S_OK);
    }
    VyrIQelStPartition* face =
        MakePartition<VyrQelExtIStPartition2D>(edges.test, 21, {b, r, t, l}, {1, 1, -1, -1});
    OpenGenSweep* spec = new OpenGenSweep();
    spec->SetStudio(edges.test.studio);

    auto nodesOf = [](VyrIQelStPartition* edge) {
      std::vector<VyrMathVector> points;
      VyrQelStListOfObjects nodes;
      EXPECT_EQ(edge->GetComposition(VyrQelStTypeNode, nodes), S_OK);
      for (int i = 0; i < nodes.GetNumberOf(); ++i)
        points.emplace_back(static_cast<VyrQelStNode*>(nodes[i])->GetCoordinates());
      std::sort(points.begin(), points.end(),
                [](const VyrMathVector& a, const VyrMathVector& z) { return a.GetX() < z.GetX(); });
      return points;
    };
    const std::vector<VyrMathVector> before = nodesOf(t);
    ASSERT_EQ(before.size(), 3U);

    VyrQelStListOfPartitions sourceSide = ListOf({b});
    VyrQelStListOfPartitions targetSide = ListOf({t});
    bool bad = !c.bad;
    EXPECT_EQ(spec->PropagateDistribution(face, sourceSide, targetSide, bad), S_OK);
    EXPECT_EQ(bad, c.bad);
    const std::vector<VyrMathVector> after = nodesOf(t);
    ASSERT_EQ(after.size(), 3U);
    if (!c.bad)
    {
      for (int i = 0; i < 3; ++i)
        EXPECT_LT((after[i] - VyrMathVector(i + 1.0, 0.0, h)).Norm(), 1e-6) << "node " << i;
    }
    else
    {
      // The nodes on the spike keep their places; the one past it stands where the source abscissa
      // put it, at three quarters of the target's length.
      for (int i = 0; i < 2; ++i)
        EXPECT_LT((after[i] - before[i]).Norm(), 1e-9) << "node " << i;
      EXPECT_NEAR(after[2].GetZ(), h, 1e-9);
    }
    spec->Release();
  }
}

TEST(GenSweepSpec, AClosedLateralSideStartsAtTheCornerOfItsFace)
{
  // A face bounded by the closed chain of the listed edges, by the seam edge from v0 to v9 and by
  // the closed loop v9 v8 across: v0 is the chain's only corner. Unasked, the chain starts where
  // the list does; asked, it starts at v0. Without the seam the chain has no corner.
  VyrTestStudio test;
  unsigned int tag = 1;
  std::vector<VyrIQelStPartition*> v;
  for (int i = 0; i < 10; ++i)
    v.push_back(MakePartition<VyrQelExtIStPartition0D>(test, tag++, {}));
  auto edge = [&](int a, int b) { return MakePartition<VyrQelExtIStPartition1D>(test, tag++, {v[a], v[b]}); };
  VyrIQelStPartition* seam = edge(0, 9);
  VyrIQelStPartition* across0 = edge(9, 8);
  VyrIQelStPartition* across1 = edge(8, 9);
  OpenGenSweep* spec = new OpenGenSweep();
  spec->SetStudio(test.studio);
  struct Case
  {
    std::vector<std::pair<int, int>> loop;  // the chain's edges, from v0 round
    std::vector<int> listed;                // the order of the edges in the list
    std::vector<int> unasked;               // the chain without a corner start
    std::vector<int> asked;                 // the chain started at the corner
  };
  const Case cases[] = {{{{0, 1}, {1, 0}}, {1, 0}, {1, 0}, {0, 1}},
                        {{{0, 1}, {1, 4}, {4, 0}}, {1, 2, 0}, {1, 2, 0}, {0, 1, 2}},
                        {{{0, 1}, {1, 4}, {4, 5}, {5, 0}}, {2, 3, 0, 1}, {2, 3, 0, 1}, {0, 1, 2, 3}}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.loop.size());
    std::vector<VyrIQelStPartition*> loop;
    for (const auto& [a, b] : c.loop)
      loop.push_back(edge(a, b));
    auto pick = [&](const std::vector<int>& order) {
      std::vector<VyrIQelStPartition*> edges;
      for (int i : order)
        edges.push_back(loop[i]);
      return edges;
    };
    std::vector<VyrIQelStPartition*> boundary = loop;
    boundary.insert(boundary.end(), {seam, across0, across1});
    VyrIQelStPartition* face = MakePartition<VyrQelExtIStPartition2D>(test, tag++, boundary);
    VyrQelStListOfPartitions listed = ListOf(pick(c.listed));
    VyrQelStListOfPartitions chain;
    ASSERT_EQ(spec->OrderEdgeChain(face, listed, false, chain), S_OK);
    EXPECT_EQ(Entries(chain), pick(c.unasked));
    ASSERT_EQ(spec->OrderEdgeChain(face, listed, true, chain), S_OK);
    EXPECT_EQ(Entries(chain), pick(c.asked));

    boundary.erase(std::find(boundary.begin(), boundary.end(), seam));
    VyrIQelStPartition* seamless = MakePartition<VyrQelExtIStPartition2D>(test, tag++, boundary);
    EXPECT_EQ(spec->OrderEdgeChain(seamless, listed, true, chain), E_FAIL);
  }
  spec->Release();
}

TEST(GenSweepSpec, ALateralSideOfLooseOrUnmeshedEdgesGivesNoChain)
{
  // A chain needs edges with two vertices that bound the face, and its nodes need meshed edges.
  Box box;
  box.Write({box.target});
  box.FixOnVolume();
  VyrIQelStPartition* loose = MakePartition<VyrQelExtIStPartition1D>(box.test, 200, {});
  VyrQelStListOfPartitions chain;
  const std::vector<std::vector<VyrIQelStPartition*>> unchained = {
      {loose}, {box.bottom[0], loose}, {box.bottom[1]}};
  for (const std::vector<VyrIQelStPartition*>& edges : unchained)
  {
    VyrQelStListOfPartitions list = ListOf(edges);
    EXPECT_EQ(box.spec->OrderEdgeChain(box.laterals[0], list, false, chain), E_FAIL)
        << edges.back()->GetTag();
  }
  VyrQelStListOfPartitions unmeshed = ListOf({box.bottom[0], box.guides[1]});
  VyrQelStListOfObjects nodes;
  std::vector<double> abscissas;
  EXPECT_EQ(box.spec->GetChainNodes(box.laterals[0], unmeshed, false, nodes, abscissas), E_FAIL);
  EXPECT_EQ(nodes.GetNumberOf(), 0);
}
