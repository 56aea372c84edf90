// The target face of the sweep 3D spec and the thin-sweep placement, on a meshed box swept from its
// bottom to its top: an existing target mesh reused when it matches the source node for node and
// refused when its boundary or its interior differs, and the whole layer road from the reused target.
#include "VyrEQelSweep3DStSpec.h"
#include "VyrMathVector.h"
#include "VyrQel0DPointOnSupport.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelExtIStPartition3D.h"
#include "VyrQelHashPTab.h"
#include "VyrQelStEdge.h"
#include "VyrQelStIsoDistribution.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStModifNotification.h"
#include "VyrQelStNode.h"
#include "VyrQelStudioBase.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSurface.h"
#include "VyrTestBoxSide.h"
#include "VyrTestStudio.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

namespace
{
constexpr int kLayers = 3;
constexpr double kSide = 2.0;
constexpr double kHeight = 3.0;

// The distribution of the layers: -1 uniform, 0 arithmetic, 1 geometric, as the spec's "Type".
struct Layers
{
  int count = kLayers;
  double height = kHeight;
  int type = -1;
  double ratio = 0.0;
  int symmetric = 0;
};

using Point = std::array<double, 3>;

class TolerantStudio : public VyrQelStudioBase
{
public:
  double GetGeometricTolerance() override { return 1e-6; }
  double GetMeshSize() override { return 1.0; }
};

// The sweep 3D spec with its layer arrays open to the test.
class OpenSweep3D : public VyrEQelSweep3DStSpec
{
public:
  using VyrEQelSweep3DStSpec::PositionOf;
  std::vector<VyrQelStNode*>& LayerNodes() { return _LayerNodes; }
  VyrQelHashPTab* TargetNodes() { return _TargetNodes.get(); }
  VyrQelHashPTab* SourceNodes() { return _SourceNodes.get(); }
  bool TargetGiven() const { return _TargetGiven != 0; }
  int Boundary() const { return _NbBoundaryNodes; }
  int Nodes() const { return _NbNodes; }
  bool IsThinSweep() override { return thin || VyrEQelSweep3DStSpec::IsThinSweep(); }
  bool thin = false;
};

// How the target face is meshed.
enum class Target {
  Copy,         // as the source, raised to the top
  ExtraEdge,    // its first edge cut in three, the face a fan of triangles
  StarInterior  // the source's boundary, the interior a fan of eight triangles
};

// A 2 × 2 × 3 box: vertices c0..c3 at the bottom and c4..c7 at the top, the bottom (source) and the
// top (target) meshed in 2 × 2 quadrangles, the guides in three edges, the sides in 2 × 3
// quadrangles. Edges and faces are oriented as the loops of the faces they bound run.
struct Box
{
  explicit Box(Target target, bool meshLaterals = true, Layers layers = {})
      : studio(new TolerantStudio()),
        test(studio, new VyrQelStModifNotification()),
        layers(layers)
  {
    const double top = layers.height;
    unsigned int tag = 1;
    std::vector<Point> corners;
    for (double z : {0.0, top})
      for (const auto& [x, y] : {std::pair{0.0, 0.0}, {kSide, 0.0}, {kSide, kSide}, {0.0, kSide}})
        corners.push_back({x, y, z});
    for (const Point& p : corners)
      vertices.push_back(Vertex(tag++, p));
    for (int i = 0; i < 4; ++i)
      sourceEdges.push_back(
          Edge(tag++, corners[i], corners[(i + 1) % 4], vertices[i], vertices[(i + 1) % 4], 2));
    for (int i = 0; i < 4; ++i)
      targetEdges.push_back(Edge(tag++, corners[4 + i], corners[4 + (i + 1) % 4], vertices[4 + i],
                                 vertices[4 + (i + 1) % 4], target == Target::ExtraEdge && i == 0 ? 3 : 2));
    for (int i = 0; i < 4; ++i)
      guides.push_back(
          Edge(tag++, corners[i], corners[4 + i], vertices[i], vertices[4 + i], layers.count, &layers));
    source = Face(tag++, {sourceEdges[0], sourceEdges[1], sourceEdges[2], sourceEdges[3]}, {1, 1, 1, 1});
    this->target =
        Face(tag++, {targetEdges[0], targetEdges[1], targetEdges[2], targetEdges[3]}, {1, 1, 1, 1});
    for (int i = 0; i < 4; ++i)
      laterals.push_back(
          Face(tag++, {sourceEdges[i], guides[(i + 1) % 4], targetEdges[i], guides[i]}, {1, 1, -1, -1}));
    volume = new VyrQelExtIStPartition3D();
    volume->SetTag(tag++);
    std::vector<VyrIQelStPartition*> sides = {source,      this->target, laterals[0],
                                              laterals[1], laterals[2],  laterals[3]};
    std::vector<int> ones(sides.size(), 1);
    volume->Initialize(studio, static_cast<unsigned int>(sides.size()), sides.data(), ones.data());
    volume->Release();

    MeshCap(source, sourceEdges, 0.0, false);  // the caps come before the sides
    if (target == Target::Copy)
      MeshCap(this->target, targetEdges, top, false);
    else
      MeshCap(this->target, targetEdges, top, true);
    if (meshLaterals)
      for (int i = 0; i < 4; ++i)
        MeshLateral(i);

    spec = new OpenSweep3D();
    spec->SetStudio(studio);
    VyrQelStListOfPartitions all;
    for (VyrIQelStPartition* p : vertices)
      all.Add(p);
    for (auto* list : {&sourceEdges, &targetEdges, &guides})
      for (VyrIQelStPartition* p : *list)
        all.Add(p);
    all.Add(source);
    all.Add(this->target);
    for (VyrIQelStPartition* p : laterals)
      all.Add(p);
    all.Add(volume);
    EXPECT_EQ(spec->SetPartitions(all), S_OK);
    VyrQelStListOfPartitions sources;
    sources.Add(source);
    VyrQelStListOfPartitions targets;
    targets.Add(this->target);
    EXPECT_EQ(spec->SetLocalSpecification("Source", sources), S_OK);
    EXPECT_EQ(spec->SetLocalSpecification("Target", targets), S_OK);
    const int one = 1;
    EXPECT_EQ(spec->SetLocalSpecification("UseNbElements", 1, &one), S_OK);
    EXPECT_EQ(spec->SetLocalSpecification("NbLayers", 1, &layers.count), S_OK);
    EXPECT_EQ(spec->SetLocalSpecification("Type", 1, &layers.type), S_OK);
    EXPECT_EQ(spec->SetLocalSpecification("Ratio21", 1, &layers.ratio), S_OK);
    EXPECT_EQ(spec->SetLocalSpecification("Symmetric", 1, &layers.symmetric), S_OK);
    VyrQelStSpecState state = VyrQelStSpecUndetermined;
    EXPECT_EQ(spec->ComputeState(state), S_OK);
    EXPECT_GE(state, VyrQelStSpecValid);
  }
  ~Box() { spec->Release(); }

  VyrQelExtIStPartition0D* Vertex(unsigned int tag, const Point& at)
  {
    auto* vertex = new VyrQelExtIStPartition0D();
    vertex->SetTag(tag);
    vertex->Initialize(studio, 0, nullptr, nullptr);
    vertex->Release();
    VyrQel0DPointOnSupport point;
    point.SetCoordinates(at.data());
    VyrQelStNode* node = nullptr;
    vertex->CreateNode(&point, node);
    vertex->SetMeshState(VyrQelStMeshMeshed);
    return vertex;
  }

  // A straight edge between two vertices, meshed in `count` equal edges or in the distribution.
  VyrQelExtIStPartition1D* Edge(unsigned int tag, const Point& a, const Point& b, VyrIQelStPartition* from,
                                VyrIQelStPartition* to, int count, const Layers* distribution = nullptr)
  {
    const double xyz[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
    auto* curve = new VyrQelTessCurve(2, xyz, 1, nullptr);
    auto* edge = new VyrQelExtIStPartition1D();
    edge->SetTag(tag);
    VyrIQelStPartition* ends[2] = {from, to};
    int orientations[2] = {1, 1};
    edge->Initialize(studio, 2, ends, orientations);
    edge->SetGeometry(curve);
    curve->Release();
    edge->Release();
    if (distribution && distribution->type != -1)
    {
      VyrQelStMesher1D::ProgressSpec progression;
      progression.Ratio = distribution->ratio;
      progression.NbEdges = count;
      progression.Symmetric = distribution->symmetric;
      progression.Law = distribution->type;
      EXPECT_EQ(VyrQelStMesher1D::Mesh(edge, progression), S_OK);
    }
    else
    {
      VyrQelStIsoDistribution iso;
      iso.Size = 0.0;
      iso.NbEdges = count;
      EXPECT_EQ(VyrQelStMesher1D::Mesh(edge, iso, 0), S_OK);
    }
    edge->SetMeshState(VyrQelStMeshMeshed);
    return edge;
  }

  VyrQelExtIStPartition2D* Face(unsigned int tag, std::vector<VyrIQelStPartition*> fathers,
                                std::vector<int> signs)
  {
    auto* face = new VyrQelExtIStPartition2D();
    face->SetTag(tag);
    face->Initialize(studio, static_cast<unsigned int>(fathers.size()), fathers.data(), signs.data());
    face->Release();
    return face;
  }

  // The nodes of an edge partition from its first vertex to its second.
  static std::vector<VyrQelStNode*> Chain(VyrIQelStPartition* edge)
  {
    unsigned int n = 0;
    VyrIQelStPartition** ends = edge->GetFathers(n);
    std::vector<VyrQelStNode*> chain = {static_cast<VyrQelStNode*>(ends[0]->GetFirst(VyrQelStTypeNode))};
    VyrQelStListOfObjects inner;
    edge->GetComposition(VyrQelStTypeNode, inner);
    for (int i = 0; i < inner.GetNumberOf(); ++i)
      chain.push_back(static_cast<VyrQelStNode*>(inner[i]));
    chain.push_back(static_cast<VyrQelStNode*>(ends[1]->GetFirst(VyrQelStTypeNode)));
    return chain;
  }

  // A face on the nodes; the edges are found anywhere or made in the partition.
  void AddFace(VyrQelExtIStPartition* partition, const std::vector<VyrQelStNode*>& nodes)
  {
    std::vector<VyrQelStEdge*> edges;
    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
      VyrQelStObject* pair[2] = {nodes[i], nodes[(i + 1) % nodes.size()]};
      VyrQelStEdge* edge = VyrQelStEdge::Find(2, pair, nullptr);
      if (!edge)
      {
        VyrQelStNode* ends[2] = {nodes[i], nodes[(i + 1) % nodes.size()]};
        partition->CreateEdge(2, ends, edge);
      }
      edges.push_back(edge);
    }
    VyrQelStFace* face = nullptr;
    ASSERT_EQ(partition->CreateFace(static_cast<int>(edges.size()), edges.data(), face), S_OK);
  }

  // The boundary loop of a cap from its four edges, then its faces: four quadrangles around the
  // centre, or a fan of triangles from the centre.
  void MeshCap(VyrQelExtIStPartition2D* cap, const std::vector<VyrQelExtIStPartition1D*>& edges, double z,
               bool fan)
  {
    std::vector<VyrQelStNode*> loop;
    for (VyrQelExtIStPartition1D* edge : edges)
    {
      const std::vector<VyrQelStNode*> chain = Chain(edge);
      loop.insert(loop.end(), chain.begin(), chain.end() - 1);
    }
    VyrQelStNode* centre = test.AddNode(cap, kSide / 2, kSide / 2, z);
    const int n = static_cast<int>(loop.size());
    if (fan)
      for (int i = 0; i < n; ++i)
        AddFace(cap, {centre, loop[i], loop[(i + 1) % n]});
    else
      for (int i = 0; i < n; i += 2)
        AddFace(cap, {centre, loop[i], loop[i + 1], loop[(i + 2) % n]});
    cap->SetMeshState(VyrQelStMeshMeshed);
  }

  // Side i: rows k = 0 (the source edge) to the layer count (the target edge), three nodes a row;
  // the faces of the first `meshed` layers only when it is given.
  void MeshLateral(int i, int meshed = -1)
  {
    const int count = layers.count;
    const std::vector<VyrQelStNode*> left = Chain(guides[i]);
    const std::vector<VyrQelStNode*> right = Chain(guides[(i + 1) % 4]);
    const std::vector<VyrQelStNode*> bottom = Chain(sourceEdges[i]);
    const std::vector<VyrQelStNode*> top = Chain(targetEdges[i]);
    std::vector<std::vector<VyrQelStNode*>> rows(count + 1);
    for (int k = 0; k <= count; ++k)
    {
      VyrQelStNode* middle = k == 0 ? bottom[1] : k == count ? top[1] : nullptr;
      if (!middle)
      {
        const VyrMathVector a(left[k]->GetCoordinates());
        const VyrMathVector b(right[k]->GetCoordinates());
        const VyrMathVector m = 0.5 * (a + b);
        middle = test.AddNode(laterals[i], m[0], m[1], m[2]);
      }
      rows[k] = {left[k], middle, right[k]};
    }
    for (int k = 0; k < (meshed < 0 ? count : meshed); ++k)
      for (int c = 0; c < 2; ++c)
        AddFace(laterals[i], {rows[k][c], rows[k][c + 1], rows[k + 1][c + 1], rows[k + 1][c]});
    laterals[i]->SetMeshState(VyrQelStMeshMeshed);
  }

  TolerantStudio* studio;
  VyrTestStudio test;
  Layers layers;
  std::vector<VyrIQelStPartition*> vertices;
  std::vector<VyrQelExtIStPartition1D*> sourceEdges, targetEdges, guides;
  VyrQelExtIStPartition2D* source = nullptr;
  VyrQelExtIStPartition2D* target = nullptr;
  std::vector<VyrQelExtIStPartition2D*> laterals;
  VyrQelExtIStPartition3D* volume = nullptr;
  OpenSweep3D* spec = nullptr;
};

// The signed volume of a hexahedron or wedge from its corners (bottom face, then top face), as
// the sum of the tetrahedra that fan from its first corner.
double CellVolume(const std::vector<VyrMathVector>& p)
{
  auto tetra = [](const VyrMathVector& a, const VyrMathVector& b, const VyrMathVector& c,
                  const VyrMathVector& d) { return ((b - a) ^ (c - a)) * (d - a) / 6.0; };
  if (p.size() == 8)
    return tetra(p[0], p[1], p[2], p[6]) + tetra(p[0], p[2], p[3], p[6]) + tetra(p[0], p[3], p[7], p[6]) +
           tetra(p[0], p[7], p[4], p[6]) + tetra(p[0], p[4], p[5], p[6]) + tetra(p[0], p[5], p[1], p[6]);
  return tetra(p[0], p[1], p[2], p[5]) + tetra(p[0], p[4], p[5], p[1]) + tetra(p[0], p[3], p[4], p[5]);
}
}  // namespace

TEST(SweepTarget, AMatchingTargetMeshIsKeptAndCarriesTheLayers)
{
  Box box(Target::Copy);
  OpenSweep3D& spec = *box.spec;
  ASSERT_EQ(spec.ComputePartitionStatuses(), S_OK);
  int status = 0;
  ASSERT_EQ(spec.GetPartitionStatus(box.target, status), S_OK);
  EXPECT_EQ(status, VyrQelSweepStatusReusable);
  ASSERT_TRUE(spec.TargetGiven());
  ASSERT_EQ(spec.Nodes(), 9);
  ASSERT_EQ(spec.Boundary(), 8);
  // Every target node stands straight above its source node.
  for (int i = 0; i < spec.Nodes(); ++i)
  {
    const VyrMathVector s(static_cast<VyrQelStNode*>(spec.SourceNodes()->Get(i))->GetCoordinates());
    const VyrMathVector t(static_cast<VyrQelStNode*>(spec.TargetNodes()->Get(i))->GetCoordinates());
    EXPECT_NEAR((t - s - VyrMathVector(0, 0, kHeight)).Norm(), 0.0, 1e-12) << i;
  }

  const int targetNodes = box.target->GetNumberOf(VyrQelStTypeNode);
  ASSERT_EQ(spec.ComputeTarget(), S_OK);
  EXPECT_EQ(spec.TargetSmoothing(), S_FALSE);  // no smoothing asked
  ASSERT_EQ(spec.ComputeInnerLayers(), S_OK);
  ASSERT_EQ(spec.CreateVolumeMesh(box.volume), S_OK);
  EXPECT_EQ(box.target->GetNumberOf(VyrQelStTypeNode), targetNodes);  // kept, not remeshed

  // Layer k lies in the plane z = k·H/L, and the cells fill the box.
  for (int k = 0; k <= kLayers; ++k)
    for (int i = 0; i < spec.Nodes(); ++i)
      EXPECT_NEAR(spec.PositionOf(k, i)[2], k * kHeight / kLayers, 1e-9) << k << " " << i;
  EXPECT_EQ(box.volume->GetNumberOf(VyrQelStTypeRegion), 4 * kLayers);
  VyrQelStListOfObjects cells;
  ASSERT_EQ(box.volume->GetComposition(VyrQelStTypeRegion, cells), S_OK);
  double total = 0.0;
  int positive = 0;
  VyrQelStListOfObjects corners;
  for (int c = 0; c < cells.GetNumberOf(); ++c)
  {
    corners.Reset();
    ASSERT_EQ(cells[c]->GetComposition(corners), S_OK);
    std::vector<VyrMathVector> p;
    for (int m = 0; m < corners.GetNumberOf(); ++m)
      p.emplace_back(static_cast<VyrQelStNode*>(corners[m])->GetCoordinates());
    const double v = CellVolume(p);
    total += v;
    positive += v > 0.0 ? 1 : 0;
  }
  EXPECT_TRUE(positive == 0 || positive == cells.GetNumberOf());
  EXPECT_NEAR(std::fabs(total), kSide * kSide * kHeight, 1e-9);
}

TEST(SweepTarget, SideMeshesAreKeptOnlyWhenTheyHoldTheLayers)
{
  auto status = [](Box& box, VyrIQelStPartition* partition) {
    int value = -1;
    EXPECT_EQ(box.spec->GetPartitionStatus(partition, value), S_OK);
    return value;
  };
  auto lateralFailed = [](Box& box) {
    int failed = -1;
    (void)box.spec->GetLocalSpecification("LateralCaptureFailed", 1, &failed);
    return failed;
  };

  // Every side of the box carries its two columns in three layers: all is kept.
  {
    Box box(Target::Copy);
    ASSERT_EQ(box.spec->ComputePartitionStatuses(), S_OK);
    for (int i = 0; i < 4; ++i)
    {
      EXPECT_EQ(status(box, box.guides[i]), VyrQelSweepStatusReusable) << i;
      EXPECT_EQ(status(box, box.targetEdges[i]), VyrQelSweepStatusReusable) << i;
      EXPECT_EQ(status(box, box.laterals[i]), VyrQelSweepStatusReusable) << i;
    }
    EXPECT_EQ(lateralFailed(box), -1);
  }
  // A target edge of three mesh edges above a source edge of two is remeshed, and so is its side.
  {
    Box box(Target::ExtraEdge);
    ASSERT_EQ(box.spec->ComputePartitionStatuses(), S_OK);
    EXPECT_EQ(status(box, box.targetEdges[0]), VyrQelSweepStatusNotReusable);
    EXPECT_EQ(status(box, box.laterals[0]), VyrQelSweepStatusNotReusable);
    EXPECT_EQ(status(box, box.laterals[1]), VyrQelSweepStatusReusable);
  }
  // A side meshed in two layers of three: remeshed, and the sweep records that a lateral capture failed.
  {
    Box box(Target::Copy, /*meshLaterals=*/false);
    for (int i = 0; i < 4; ++i)
      box.MeshLateral(i, i == 0 ? kLayers - 1 : -1);
    ASSERT_EQ(box.spec->ComputePartitionStatuses(), S_OK);
    EXPECT_EQ(status(box, box.laterals[0]), VyrQelSweepStatusNotReusable);
    EXPECT_EQ(status(box, box.laterals[3]), VyrQelSweepStatusReusable);
    EXPECT_EQ(lateralFailed(box), 1);
  }
  // A meshed side whose boundary changes role six times lies outside the layered pattern: it is
  // remeshed without being taken for a failed capture.
  {
    Box box(Target::Copy);
    VyrQelExtIStPartition2D* odd = box.Face(100,
                                            {box.sourceEdges[0], box.guides[1], box.targetEdges[0], box.guides[0],
                                             box.sourceEdges[2], box.guides[3]},
                                            {1, 1, 1, 1, 1, 1});
    odd->SetMeshState(VyrQelStMeshMeshed);
    VyrQelStListOfPartitions all;
    for (VyrIQelStPartition* p : box.vertices)
      all.Add(p);
    for (auto* list : {&box.sourceEdges, &box.targetEdges, &box.guides})
      for (VyrIQelStPartition* p : *list)
        all.Add(p);
    for (VyrIQelStPartition* p : {box.source, box.target, box.laterals[0], box.laterals[1], box.laterals[2],
                                  box.laterals[3], static_cast<VyrQelExtIStPartition2D*>(odd)})
      all.Add(p);
    all.Add(box.volume);
    ASSERT_EQ(box.spec->SetPartitions(all), S_OK);
    ASSERT_EQ(box.spec->ComputePartitionStatuses(), S_OK);
    EXPECT_EQ(status(box, box.guides[1]), VyrQelSweepStatusReusable);
    EXPECT_EQ(status(box, odd), VyrQelSweepStatusNotReusable);
    EXPECT_EQ(status(box, box.laterals[0]), VyrQelSweepStatusReusable);
    EXPECT_EQ(lateralFailed(box), -1);
  }
}

TEST(SweepTarget, ATargetMeshThatDiffersIsRefused)
{
  // One edge more on a target edge: refused at the boundary; a centre of another valence: refused
  // in the first ring, with the table of matches dropped.
  for (const Target kind : {Target::ExtraEdge, Target::StarInterior})
  {
    SCOPED_TRACE(kind == Target::ExtraEdge ? "extra edge" : "star interior");
    Box box(kind, /*meshLaterals=*/false);
    OpenSweep3D& spec = *box.spec;
    ASSERT_EQ(spec.ComputeSourceLayerNodes(), S_OK);
    EXPECT_EQ(spec.LoadTargetMesh(), S_FALSE);
    EXPECT_FALSE(spec.TargetGiven());
    if (kind == Target::StarInterior)
      EXPECT_EQ(spec.TargetNodes(), nullptr);
    else
      EXPECT_LT(spec.TargetNodes()->Size(), spec.Nodes());
  }
}

TEST(SweepTarget, TwoSourcesAreNeverMatched)
{
  Box box(Target::Copy, /*meshLaterals=*/false);
  OpenSweep3D& spec = *box.spec;
  ASSERT_EQ(spec.ComputeSourceLayerNodes(), S_OK);
  VyrQelStListOfPartitions sources;
  sources.Add(box.source);
  sources.Add(box.laterals[0]);
  ASSERT_EQ(spec.SetLocalSpecification("Source", sources), S_OK);
  VyrQelStSpecState state = VyrQelStSpecUndetermined;
  ASSERT_EQ(spec.ComputeState(state), S_OK);
  EXPECT_EQ(spec.LoadTargetMesh(), S_FALSE);
  EXPECT_FALSE(spec.TargetGiven());
}

TEST(SweepThinTarget, BoundaryDeviationIsTheSidewaysOffsetAndNormalsAreTheSourceNormal)
{
  Box box(Target::StarInterior);
  OpenSweep3D& spec = *box.spec;
  ASSERT_EQ(spec.ComputePartitionStatuses(), S_OK);
  ASSERT_FALSE(spec.TargetGiven());
  ASSERT_EQ(spec.BuildLateralNodeColumns(), S_OK);
  ASSERT_EQ(spec.BuildSourceFaces(), S_OK);
  const int B = spec.Boundary();
  const int N = spec.Nodes();
  const double* S = spec.PositionOf(0, 0);

  // A target boundary sheared sideways by d stands d away from the lines of the guide edges.
  for (const double d : {0.0, 0.25, 1.0})
  {
    std::vector<double> T(S, S + 3 * N);
    for (int j = 0; j < N; ++j)
    {
      T[3 * j] += d;
      T[3 * j + 2] += kHeight;
    }
    for (int j = 0; j < B; ++j)
      EXPECT_NEAR(spec.ComputeBoundaryDeviation(S, T.data(), j), d * d, 1e-9) << d << " " << j;
  }

  for (int i = 0; i < N; ++i)
  {
    double normal[3] = {0.0, 0.0, 0.0};
    EXPECT_EQ(spec.ComputeSourceNormal(i, normal), S_FALSE) << i;
    EXPECT_NEAR(std::fabs(normal[2]), 1.0, 1e-12) << i;
  }
  double normal[3];
  EXPECT_EQ(spec.ComputeSourceNormal(N, normal), E_FAIL);
}

TEST(SweepThinTarget, AnInteriorOutOfReachOfTheBoundaryFails)
{
  // Without a tessellated support no target boundary point lies on a triangle: the propagation
  // reaches no interior node, and the placement refuses the unreached slots.
  Box box(Target::StarInterior);
  OpenSweep3D& spec = *box.spec;
  ASSERT_EQ(spec.ComputePartitionStatuses(), S_OK);
  ASSERT_EQ(spec.BuildLateralNodeColumns(), S_OK);
  ASSERT_EQ(spec.BuildSourceFaces(), S_OK);
  VyrQelStListOfPartitions targets;
  targets.Add(box.target);
  ASSERT_EQ(spec.InitializeTargetLayer(targets), S_OK);
  const int B = spec.Boundary();
  const int N = spec.Nodes();
  std::vector<int> order(static_cast<std::size_t>(N), -1);
  std::vector<int> parent(static_cast<std::size_t>(N), -1);
  ASSERT_EQ(spec.ComputePropagationOrder(order.data(), parent.data()), S_OK);
  for (int i = 0; i < N; ++i)
  {
    EXPECT_EQ(order[static_cast<std::size_t>(i)], i < B ? i : -1) << i;
    EXPECT_EQ(parent[static_cast<std::size_t>(i)], i < B ? i : -1) << i;
  }
  EXPECT_EQ(spec.PlaceThinTarget(), E_FAIL);
}

TEST(SweepThinTarget, AFailedPlacementLeavesTheTargetToItsSmoothing)
{
  // The least-squares road of a thin sweep places the target before it smooths it; a placement that
  // cannot reach the interior is no reason to give up: the smoothing places every point again.
  Box box(Target::StarInterior);
  OpenSweep3D& spec = *box.spec;
  spec.thin = true;
  box.target->Empty(0);
  ASSERT_EQ(spec.ComputePartitionStatuses(), S_OK);
  ASSERT_FALSE(spec.TargetGiven());
  ASSERT_EQ(spec.SetTargetMesh(), S_OK);
  EXPECT_EQ(box.target->GetNumberOf(VyrQelStTypeFace), box.source->GetNumberOf(VyrQelStTypeFace));
}

TEST(SweepTarget, InnerLayersFollowTheGuideDistribution)
{
  // Five layers on a height of 10, the guides meshed in the spec's distribution: every node layer is
  // a plane, and the heights between planes grow as the distribution says. "Ratio21" is the last
  // layer's height over the first's; a reversed ratio, as the rules write for "Reverse", turns the
  // layers round; the symmetric one grows from both ends to the middle.
  constexpr int kCount = 5;
  constexpr double kTall = 10.0;
  auto heights = [&](const Layers& layers) {
    Box box(Target::Copy, true, layers);
    OpenSweep3D& spec = *box.spec;
    EXPECT_EQ(spec.ComputePartitionStatuses(), S_OK);
    EXPECT_TRUE(spec.TargetGiven());
    EXPECT_EQ(spec.ComputeTarget(), S_OK);
    EXPECT_EQ(spec.ComputeInnerLayers(), S_OK);
    std::vector<double> steps;
    for (int k = 0; k < kCount; ++k)
    {
      // The interior follows through single-precision displacements.
      for (int i = 1; i < spec.Nodes(); ++i)
        EXPECT_NEAR(spec.PositionOf(k, i)[2], spec.PositionOf(k, 0)[2], 1e-6) << k << " " << i;
      steps.push_back(spec.PositionOf(k + 1, 0)[2] - spec.PositionOf(k, 0)[2]);
    }
    double sum = 0.0;
    for (double h : steps)
      sum += h;
    EXPECT_NEAR(sum, kTall, 1e-9);
    return steps;
  };

  const std::vector<double> growing = heights({kCount, kTall, 1, 1.2, 0});
  ASSERT_EQ(growing.size(), 5U);
  EXPECT_NEAR(growing[4] / growing[0], 1.2, 1e-9);
  for (int k = 1; k < kCount; ++k)
    EXPECT_NEAR(growing[k] / growing[k - 1], std::pow(1.2, 0.25), 1e-9) << k;

  const std::vector<double> reversed = heights({kCount, kTall, 1, 1.0 / 1.2, 0});
  for (int k = 0; k < kCount; ++k)
    EXPECT_NEAR(reversed[k], growing[kCount - 1 - k], 1e-9) << k;

  const std::vector<double> symmetric = heights({kCount, kTall, 1, 1.2, 1});
  for (int k = 0; k < kCount; ++k)
    EXPECT_NEAR(symmetric[k], symmetric[kCount - 1 - k], 1e-9) << k;
  EXPECT_NEAR(symmetric[2] / symmetric[0], 1.2, 1e-9);
  EXPECT_NEAR(symmetric[1] / symmetric[0], std::sqrt(1.2), 1e-9);
}

TEST(SweepTarget, SmoothingAskedForBringsTheTargetCentreBack)
{
  // The reused target of the box with its centre pushed aside: smoothed from level 2, the centre
  // comes back towards the middle of the cap; below, the target is left as it is.
  const VyrMathVector middle(kSide / 2, kSide / 2, kHeight);
  const VyrMathVector pushed(kSide / 2 + 0.4, kSide / 2 + 0.2, kHeight);
  for (const int level : {1, 2})
  {
    SCOPED_TRACE(level);
    Box box(Target::Copy);
    OpenSweep3D& spec = *box.spec;
    auto* centre = static_cast<VyrQelStNode*>(box.target->GetFirst(VyrQelStTypeNode));
    ASSERT_NE(centre, nullptr);
    centre->GetPosition()->SetCoordinates(pushed.Data());
    ASSERT_EQ(spec.SetLocalSpecification("Smoothing", 1, &level), S_OK);
    VyrQelStSpecState state = VyrQelStSpecUndetermined;
    ASSERT_EQ(spec.ComputeState(state), S_OK);
    ASSERT_EQ(spec.ComputePartitionStatuses(), S_OK);
    ASSERT_TRUE(spec.TargetGiven());
    ASSERT_EQ(spec.ComputeTarget(), S_OK);
    const HRESULT smoothed = spec.TargetSmoothing();
    const double off = (VyrMathVector(centre->GetCoordinates()) - middle).Norm();
    if (level < 2)
    {
      EXPECT_EQ(smoothed, S_FALSE);
      EXPECT_NEAR(off, (pushed - middle).Norm(), 1e-12);
    }
    else
    {
      EXPECT_TRUE(SUCCEEDED(smoothed)) << smoothed;
      EXPECT_LT(off, 0.5 * (pushed - middle).Norm());
    }
  }
}

TEST(SweepTarget, ATargetEmptiedSinceItMatchedIsNoLongerGiven)
{
  Box box(Target::Copy, /*meshLaterals=*/false);
  OpenSweep3D& spec = *box.spec;
  ASSERT_EQ(spec.ComputeSourceLayerNodes(), S_OK);
  ASSERT_EQ(spec.LoadTargetMesh(), S_OK);
  ASSERT_TRUE(spec.TargetGiven());
  box.target->Empty(0);
  box.target->SetMeshState(VyrQelStMeshEmpty);
  EXPECT_EQ(spec.LoadTargetMesh(), S_FALSE);
  EXPECT_FALSE(spec.TargetGiven());
  EXPECT_EQ(spec.TargetNodes()->Size(), 0);
}

TEST(SweepTarget, ASweepIsThinBelowATenthOfItsEquivalentRadius)
{
  // The caps stand on one side of a test box (area A) or on all six; the sweep is thin when its
  // height is below c·sqrt(mean area / π), c = 0.1 for caps of one area, and never when the two
  // areas differ by more than a factor 2.
  VyrTestBoxSide side;
  ASSERT_TRUE(side.IsReady());
  double area = 0.0;
  ASSERT_EQ(side.surface->EstimateSurface(area), S_OK);
  ASSERT_GT(area, 0.0);
  struct Surface
  {
    ~Surface() { surface->Release(); }
    VyrQelTessSurface* surface;
  } all{new VyrQelTessSurface(side.support.get())};
  ASSERT_EQ(all.surface->SetTessFaces(side.count, side.faces), S_OK);
  const double radius = std::sqrt(area / std::numbers::pi);
  struct Case
  {
    const char* name;
    VyrQelTessSurface* target;
    double height;  // of the sweep, in equivalent radii
    bool thin;
  };
  const Case cases[] = {
      {"low", side.surface, 0.09, true},
      {"tall", side.surface, 0.11, false},
      {"low, target six times the source", all.surface, 0.01, false},
      {"low, target without geometry", nullptr, 0.01, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Box box(Target::Copy, true, {kLayers, c.height * radius});
    OpenSweep3D& spec = *box.spec;
    ASSERT_EQ(spec.ComputePartitionStatuses(), S_OK);
    ASSERT_EQ(spec.ComputeTarget(), S_OK);
    ASSERT_EQ(spec.ComputeInnerLayers(), S_OK);
    ASSERT_EQ(box.source->SetGeometry(side.surface), S_OK);
    if (c.target)
    {
      ASSERT_EQ(box.target->SetGeometry(c.target), S_OK);
    }
    EXPECT_EQ(spec.IsThinSweep(), c.thin);
    EXPECT_EQ(spec.IsThinSweep(), c.thin);  // the answer is kept
  }
}
