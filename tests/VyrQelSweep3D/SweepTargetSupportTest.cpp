// The sweep 3D spec on a real support: a 10 × 20 × 30 box whose faces the host's surface mesher
// meshed in 5 mm quadrangles, swept from its bottom to its top. The new target mesh and the thin
// placement put every target node straight above its source node, on the top; a whole sweep in
// fewer layers than the faces' size would give keeps its guides and lateral meshes on those layers.
#include "VyrBodyBuilder.h"
#include "VyrEQelSweep3DStSpec.h"
#include "VyrHostOptions.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelExtIStPartition3D.h"
#include "VyrQelHashPTab.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelSweep3DLayerQuality.h"
#include "VyrQelSweep3DLeastSqr.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTessTriangle.h"
#include "VyrTestOpenStudio.h"
#include "VyrVolumeMeshCheck.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace
{
constexpr double kSize = 5.0;
constexpr double kTop = 30.0;

class OpenSweep3D : public VyrEQelSweep3DStSpec
{
public:
  using VyrEQelSweep3DStSpec::PositionOf;
  bool TargetGiven() const { return _TargetGiven != 0; }
  int Boundary() const { return _NbBoundaryNodes; }
  int Nodes() const { return _NbNodes; }
  VyrQelStNode* LayerNode(int layer, int i) const
  {
    return _LayerNodes[static_cast<std::size_t>(layer) * _NbNodes + i];
  }
  VyrQelPointOnSupport* TargetPoint(int i) const { return _TargetPoints[static_cast<std::size_t>(i)]; }
  void AllocateDisplacements() { _Displacements.assign(3 * static_cast<std::size_t>(_NbNodes), 0.0F); }
  // What an earlier computation whose target projection was refused leaves behind.
  void LeaveRefusedProjection()
  {
    _TargetProjected = 1;
    _ProjectionFailed = 1;
  }
  std::unique_ptr<VyrQelSweep3DLayerQuality> MakeQuality()
  {
    auto quality = std::make_unique<VyrQelSweep3DLayerQuality>(_SourceNodes.get(), _LateralNodes.get(),
                                                               _NbNodes, _NbBoundaryNodes);
    EXPECT_EQ(quality->Initialize(_Positions.data()), S_OK);
    return quality;
  }
};

VyrHostOptions Quadrangles()
{
  VyrHostOptions options;
  options.Size = kSize;
  options.Shape = VyrHostShape::Quadrangles;
  return options;
}

// The z of a face partition's first node.
double HeightOf(VyrIQelStPartition* face)
{
  VyrQelStListOfObjects nodes;
  face->GetComposition(VyrQelStTypeNode, nodes);
  return nodes.GetNumberOf() > 0 ? static_cast<VyrQelStNode*>(nodes[0])->GetCoordinates()[2] : -1.0;
}

// The signed volume of a hexahedron from its corners (bottom face, then top face), as the sum of
// the tetrahedra around its diagonal from the first corner.
double HexahedronVolume(const std::vector<VyrMathVector>& p)
{
  if (p.size() != 8)
    return 0.0;
  auto tetra = [](const VyrMathVector& a, const VyrMathVector& b, const VyrMathVector& c,
                  const VyrMathVector& d) { return ((b - a) ^ (c - a)) * (d - a) / 6.0; };
  return tetra(p[0], p[1], p[2], p[6]) + tetra(p[0], p[2], p[3], p[6]) + tetra(p[0], p[3], p[7], p[6]) +
         tetra(p[0], p[7], p[4], p[6]) + tetra(p[0], p[4], p[5], p[6]) + tetra(p[0], p[5], p[1], p[6]);
}

// The layers of the sweep: their count and distribution, as the spec's "NbLayers", "Type" (-1
// uniform, 1 geometric) and "Ratio21".
struct Layering
{
  int count = static_cast<int>(kTop / kSize);
  int type = -1;
  double ratio = 0.0;
};

// The box's studio with the sweep 3D spec on all its partitions and a volume over its faces, the
// bottom as source and the top as target, in six uniform layers unless told otherwise.
struct SweptBox
{
  explicit SweptBox(Layering layering = {}) : open(VyrBodyBuilder::Box(10.0, 20.0, kTop), Quadrangles())
  {
    if (!open.studio)
      return;
    for (VyrIQelStPartition* face : open.faces)
    {
      const double z = HeightOf(face);
      if (std::fabs(z) < 1e-9 && !source)
        source = face;
      else if (std::fabs(z - kTop) < 1e-9 && !target)
        target = face;
    }
    VyrQelStListOfPartitions all;
    open.studio->GetAllPartitions(all);
    volume = new VyrQelExtIStPartition3D();
    volume->SetTag(1000);
    std::vector<int> ones(open.faces.size(), 1);
    volume->Initialize(open.studio, static_cast<unsigned int>(open.faces.size()), open.faces.data(),
                       ones.data());
    volume->Release();
    all.Add(volume);

    spec = new OpenSweep3D();
    spec->SetStudio(open.studio);
    EXPECT_EQ(spec->SetPartitions(all), S_OK);
    VyrQelStListOfPartitions sources;
    sources.Add(source);
    VyrQelStListOfPartitions targets;
    targets.Add(target);
    EXPECT_EQ(spec->SetLocalSpecification("Source", sources), S_OK);
    EXPECT_EQ(spec->SetLocalSpecification("Target", targets), S_OK);
    const int one = 1;
    EXPECT_EQ(spec->SetLocalSpecification("UseNbElements", 1, &one), S_OK);
    EXPECT_EQ(spec->SetLocalSpecification("NbLayers", 1, &layering.count), S_OK);
    EXPECT_EQ(spec->SetLocalSpecification("Type", 1, &layering.type), S_OK);
    EXPECT_EQ(spec->SetLocalSpecification("Ratio21", 1, &layering.ratio), S_OK);
    // What the sweep mesher writes besides: the areas of the caps and the lateral faces' size.
    const double area = 10.0 * 20.0;
    EXPECT_EQ(spec->SetLocalSpecification("SourceArea", 1, &area), S_OK);
    EXPECT_EQ(spec->SetLocalSpecification("TargetArea", 1, &area), S_OK);
    EXPECT_EQ(spec->SetLocalSpecification("MaxHeight", 1, &kSize), S_OK);
  }
  ~SweptBox()
  {
    if (spec)
      spec->Release();
  }

  bool Ready()
  {
    VyrQelStSpecState state = VyrQelStSpecUndetermined;
    return open.studio && source && target && spec && SUCCEEDED(spec->ComputeState(state)) &&
           state >= VyrQelStSpecValid;
  }

  // An emptied target, the lateral node columns, the source faces and the boundary layers: what
  // the target placements start from.
  void LoadTargetLayer()
  {
    target->Empty(0);
    ASSERT_EQ(spec->ComputePartitionStatuses(), S_OK);
    ASSERT_EQ(spec->BuildLateralNodeColumns(), S_OK);
    ASSERT_EQ(spec->BuildSourceFaces(), S_OK);
    VyrQelStListOfPartitions targets;
    targets.Add(target);
    ASSERT_EQ(spec->InitializeTargetLayer(targets), S_OK);
    ASSERT_EQ(spec->LoadBoundaryLayers(), S_OK);
  }

  // Every target node of layer L straight above the source node of its index, on the top.
  void ExpectTargetAboveSource(const double* layer, double within = 1e-6)
  {
    for (int i = 0; i < spec->Nodes(); ++i)
    {
      const VyrMathVector s(spec->PositionOf(0, i));
      const VyrMathVector t(layer + 3 * i);
      EXPECT_NEAR((t - s - VyrMathVector(0.0, 0.0, kTop)).Norm(), 0.0, within) << i;
      EXPECT_NEAR(t.GetZ(), kTop, 1e-9) << i;
    }
  }

  // The volume elements made from the layers: one hexahedron a source face and layer, each of
  // positive volume, together the box's.
  void ExpectFilled()
  {
    const int L = static_cast<int>(kTop / kSize);
    ASSERT_EQ(spec->CreateVolumeMesh(volume), S_OK);
    VyrQelStListOfObjects cells;
    ASSERT_EQ(volume->GetComposition(VyrQelStTypeRegion, cells), S_OK);
    EXPECT_EQ(cells.GetNumberOf(), L * source->GetNumberOf(VyrQelStTypeFace));
    double total = 0.0;
    VyrQelStListOfObjects corners;
    for (int c = 0; c < cells.GetNumberOf(); ++c)
    {
      corners.Reset();
      ASSERT_EQ(cells[c]->GetComposition(corners), S_OK);
      std::vector<VyrMathVector> p;
      for (int m = 0; m < corners.GetNumberOf(); ++m)
        p.emplace_back(static_cast<VyrQelStNode*>(corners[m])->GetCoordinates());
      const double v = HexahedronVolume(p);
      EXPECT_GT(v, 0.0) << c;
      total += v;
    }
    EXPECT_NEAR(total, 10.0 * 20.0 * kTop, 1e-6 * 6000.0);
  }

  VyrTestOpenStudio open;
  VyrIQelStPartition* source = nullptr;
  VyrIQelStPartition* target = nullptr;
  VyrQelExtIStPartition3D* volume = nullptr;
  OpenSweep3D* spec = nullptr;
};
}  // namespace

TEST(SweepTargetOnSupport, ANewTargetMeshStandsAboveTheSource)
{
  SweptBox box;
  ASSERT_TRUE(box.Ready());
  OpenSweep3D& spec = *box.spec;
  // The top's own mesh is taken away: the target is computed.
  box.target->Empty(0);
  ASSERT_EQ(spec.ComputePartitionStatuses(), S_OK);
  ASSERT_FALSE(spec.TargetGiven());
  ASSERT_EQ(spec.ComputeTarget(), S_OK);
  ASSERT_GT(spec.Nodes(), spec.Boundary());
  const int L = static_cast<int>(kTop / kSize);
  std::vector<double> target;
  for (int i = 0; i < spec.Nodes(); ++i)
  {
    VyrQelStNode* node = spec.LayerNode(L, i);
    ASSERT_NE(node, nullptr) << i;
    const double* xyz = node->GetCoordinates();
    target.insert(target.end(), xyz, xyz + 3);
  }
  box.ExpectTargetAboveSource(target.data());
  EXPECT_EQ(box.target->GetNumberOf(VyrQelStTypeFace), box.source->GetNumberOf(VyrQelStTypeFace));

  // On to the hexahedra: they fill the box, each with a positive volume.
  EXPECT_EQ(spec.TargetSmoothing(), S_FALSE);
  ASSERT_EQ(spec.ComputeInnerLayers(), S_OK);
  box.ExpectFilled();
}

TEST(SweepTargetOnSupport, TheThinPlacementProjectsEverySourceNodeOnTheTop)
{
  SweptBox box;
  ASSERT_TRUE(box.Ready());
  OpenSweep3D& spec = *box.spec;
  ASSERT_NO_FATAL_FAILURE(box.LoadTargetLayer());
  ASSERT_EQ(spec.PlaceThinTarget(), S_OK);
  const int L = static_cast<int>(kTop / kSize);
  box.ExpectTargetAboveSource(spec.PositionOf(L, 0));
}

TEST(SweepTargetOnSupport, TheThinPlacementRefinesAShortOrBackwardProjectionAndKeepsTheSupportsStop)
{
  // The interior of the source layer is lifted off the bottom: at 20 a node's projection on the top
  // is short next to its boundary neighbour's height of 30, at 40 it points back against the guide
  // direction. Both send the placement through its searches with a widened and a narrowed stop
  // distance of the top's support; each node still lands straight above its source node on the top,
  // and the support's stop distance is the one it had before.
  for (const double lift : {20.0, 40.0})
  {
    SweptBox box;
    ASSERT_TRUE(box.Ready());
    OpenSweep3D& spec = *box.spec;
    ASSERT_NO_FATAL_FAILURE(box.LoadTargetLayer());
    ASSERT_EQ(spec.PlaceThinTarget(), S_OK);  // locates every target point on the top
    ASSERT_GT(spec.Nodes(), spec.Boundary());
    const auto* located = static_cast<const VyrQel2DPointOnSupport*>(spec.TargetPoint(spec.Boundary()));
    ASSERT_TRUE(located->Is2DPointOnSupport());
    ASSERT_TRUE(located->GetTessTriangle() && located->GetTessTriangle()->face);
    VyrQelTessSupport* support = located->GetTessTriangle()->face->GetSupport();
    ASSERT_NE(support, nullptr);
    const double sag2 = support->GetSag2();

    for (int i = spec.Boundary(); i < spec.Nodes(); ++i)
      spec.PositionOf(0, i)[2] = lift;
    ASSERT_EQ(spec.PlaceThinTarget(), S_OK) << lift;
    EXPECT_EQ(support->GetSag2(), sag2) << lift;
    const int L = static_cast<int>(kTop / kSize);
    for (int i = spec.Boundary(); i < spec.Nodes(); ++i)
    {
      const VyrMathVector s(spec.PositionOf(0, i));
      const VyrMathVector t(spec.PositionOf(L, i));
      EXPECT_NEAR((t - VyrMathVector(s.GetX(), s.GetY(), kTop)).Norm(), 0.0, 1e-6) << lift << " " << i;
    }
  }
}

TEST(SweepTargetOnSupport, AProjectionOnTheTopIsTakenUntilANodeWouldTurnBack)
{
  // Layer L − 1 stands at 25 and the computed target interior at 30.5, half a unit above the top:
  // every node comes down onto the top. With the second interior node computed at 31 after a step
  // of a half from 30.5, its projection would undo twice its last step: it is refused there, the
  // node before keeps its projection, that node its computed place and the nodes after theirs.
  for (const bool turning : {false, true})
  {
    SCOPED_TRACE(turning ? "a node turns back" : "every node comes down");
    SweptBox box;
    ASSERT_TRUE(box.Ready());
    OpenSweep3D& spec = *box.spec;
    ASSERT_NO_FATAL_FAILURE(box.LoadTargetLayer());
    const int L = static_cast<int>(kTop / kSize);
    const int B = spec.Boundary();
    ASSERT_GT(spec.Nodes(), B + 2);
    const int refused = turning ? B + 1 : -1;
    for (int i = B; i < spec.Nodes(); ++i)
    {
      const VyrMathVector s(spec.PositionOf(0, i));
      const double below = i == refused ? 30.5 : 25.0;
      const double computed = i == refused ? 31.0 : 30.5;
      VyrMathVector(s.GetX(), s.GetY(), below).GetCoord(spec.PositionOf(L - 1, i));
      VyrMathVector(s.GetX(), s.GetY(), computed).GetCoord(spec.PositionOf(L, i));
    }
    bool failed = !turning;
    EXPECT_EQ(spec.ProjectTargetLayer(failed), turning ? E_FAIL : S_OK);
    EXPECT_EQ(failed, turning);
    for (int i = B; i < spec.Nodes(); ++i)
    {
      const double expected = i < refused || refused < 0 ? kTop : (i == refused ? 31.0 : 30.5);
      EXPECT_NEAR(spec.PositionOf(L, i)[2], expected, 1e-9) << i;
    }
  }
}

TEST(SweepTargetOnSupport, ARelaxationOnTheTopPutsEachRelaxedNodeBackOnIt)
{
  // The top layer's interior stands 0.3 above the top and 0.4 off to the side along x. Relaxed with
  // the top as support, every rebuilt node is located on it and comes back above its source node;
  // without a support the rebuilt nodes keep their height off the plane of their triangles.
  for (const bool onTop : {true, false})
  {
    SCOPED_TRACE(onTop ? "on the top" : "without a support");
    SweptBox box;
    ASSERT_TRUE(box.Ready());
    OpenSweep3D& spec = *box.spec;
    ASSERT_NO_FATAL_FAILURE(box.LoadTargetLayer());
    const std::unique_ptr<VyrQelSweep3DLayerQuality> quality = spec.MakeQuality();
    const int B = spec.Boundary();
    ASSERT_GT(spec.Nodes(), B);
    std::vector<double> layer;
    for (int i = 0; i < spec.Nodes(); ++i)
    {
      VyrMathVector p = VyrMathVector(spec.PositionOf(0, i)) + VyrMathVector(0.0, 0.0, kTop);
      if (i >= B)
        p = p + VyrMathVector(0.4, 0.0, 0.3);
      layer.insert(layer.end(), p.Data(), p.Data() + 3);
    }
    bool converged = false;
    ASSERT_EQ(quality->OptimizeLayer(layer.data(), 1e-6, onTop ? box.target : nullptr, converged), S_OK);
    EXPECT_TRUE(quality->IsRelaxed());
    for (int i = B; i < spec.Nodes(); ++i)
    {
      const VyrMathVector s(spec.PositionOf(0, i));
      const VyrMathVector t(layer.data() + 3 * i);
      if (onTop)
      {
        EXPECT_NEAR(t.GetZ(), kTop, 1e-9) << i;
        EXPECT_NEAR((t - s - VyrMathVector(0.0, 0.0, kTop)).Norm(), 0.0, 0.01) << i;
      }
      else
        EXPECT_GT(t.GetZ(), kTop + 0.1) << i;
    }
  }
}

TEST(SweepTargetOnSupport, TheLeastSquaresRoadFillsTheBoxAsWell)
{
  SweptBox box;
  ASSERT_TRUE(box.Ready());
  OpenSweep3D& spec = *box.spec;
  box.target->Empty(0);
  ASSERT_EQ(spec.ComputePartitionStatuses(), S_OK);
  ASSERT_EQ(spec.SetTargetMesh(), S_OK);
  const int L = static_cast<int>(kTop / kSize);
  box.ExpectTargetAboveSource(spec.PositionOf(L, 0));
  for (int k = 0; k <= L; ++k)
    for (int i = 0; i < spec.Nodes(); ++i)
      EXPECT_NEAR(spec.PositionOf(k, i)[2], k * kSize, 1e-6) << k << " " << i;
  box.ExpectFilled();
}

TEST(SweepTargetOnSupport, TheTargetIterationSpreadsTheBoundaryOverTheTop)
{
  // The target's interior starts a millimetre off to the side of where it belongs along x and y;
  // spreading the boundary's rise of 30, each node located on the top at every update, brings it
  // above the source, to within what the iteration's stop (no node moving by twice the geometric
  // tolerance) leaves.
  SweptBox box;
  ASSERT_TRUE(box.Ready());
  OpenSweep3D& spec = *box.spec;
  ASSERT_NO_FATAL_FAILURE(box.LoadTargetLayer());
  const std::unique_ptr<VyrQelSweep3DLayerQuality> quality = spec.MakeQuality();
  EXPECT_EQ(spec.SmoothTargetWeightedDistance(*quality), E_UNEXPECTED);  // no displacements yet

  spec.AllocateDisplacements();
  const int L = static_cast<int>(kTop / kSize);
  ASSERT_GT(spec.Nodes(), spec.Boundary());
  for (int i = spec.Boundary(); i < spec.Nodes(); ++i)
  {
    const VyrMathVector start = VyrMathVector(spec.PositionOf(0, i)) + VyrMathVector(1.0, 1.0, kTop);
    start.GetCoord(spec.PositionOf(L, i));
  }
  ASSERT_EQ(spec.SmoothTargetWeightedDistance(*quality), S_OK);
  box.ExpectTargetAboveSource(spec.PositionOf(L, 0), 0.01);
}

TEST(SweepTargetOnSupport, ALayerSweepProjectsItsOwnTargetWhateverAnEarlierOneLeft)
{
  // The swept layers of the box step forward everywhere: the first progression check of the sweep
  // projects their target on the top, and the projection is judged for this target alone.
  SweptBox box;
  ASSERT_TRUE(box.Ready());
  OpenSweep3D& spec = *box.spec;
  ASSERT_NO_FATAL_FAILURE(box.LoadTargetLayer());
  spec.AllocateDisplacements();
  const std::unique_ptr<VyrQelSweep3DLayerQuality> quality = spec.MakeQuality();
  VyrQelSweep3DLeastSqr map(spec.Nodes(), spec.Boundary());
  spec.LeaveRefusedProjection();
  bool relaxed = false;
  ASSERT_EQ(spec.SweepLayers(map, *quality, relaxed), S_OK);
  bool refused = true;
  ASSERT_EQ(spec.ProjectTargetLayer(refused), S_OK);
  EXPECT_FALSE(refused);
  box.ExpectTargetAboveSource(spec.PositionOf(static_cast<int>(kTop / kSize), 0));
}

namespace
{
// The studio nodes of a partition's mesh objects of one type (faces or regions), one list each.
std::vector<std::vector<VyrQelStObject*>> CornersOf(VyrIQelStPartition* partition, VyrQelStTypeOfObject type)
{
  std::vector<std::vector<VyrQelStObject*>> all;
  VyrQelStListOfObjects objects;
  if (FAILED(partition->GetComposition(type, objects)))
    return all;
  VyrQelStListOfObjects corners;
  for (int c = 0; c < objects.GetNumberOf(); ++c)
  {
    corners.Reset();
    EXPECT_EQ(objects[c]->GetComposition(corners), S_OK);
    all.emplace_back(corners.begin(), corners.end());
  }
  return all;
}
}  // namespace

TEST(SweepLateralSides, FewerLayersThanTheFacesSizeKeepTheGuidesAndTheVolumeConforming)
{
  // Four geometric layers on guides of 30, the lateral faces meshed at 5: the guides keep the four
  // segments the sweep gave them, every lateral face is a strip of four rows on them, and the
  // hexahedra meet the lateral faces node for node and each other face for face.
  constexpr int kCount = 4;
  SweptBox box({kCount, 1, 3.0});
  ASSERT_TRUE(box.Ready());
  ASSERT_EQ(box.spec->UpdateMesh(box.volume), S_OK);

  VyrQelStListOfPartitions all;
  ASSERT_EQ(box.spec->GetPartitions(all), S_OK);
  std::vector<VyrIQelStPartition*> guides;
  std::vector<VyrIQelStPartition*> laterals;
  for (VyrIQelStPartition* partition : all)
    if (partition && box.spec->GetSweepRole(partition) == VyrQelSweepRoleLateral)
      (partition->GetDimension() == 1 ? guides : laterals).push_back(partition);
  ASSERT_EQ(guides.size(), 4u);
  ASSERT_EQ(laterals.size(), 4u);

  // The heights of the node layers, from a guide: five of them, the last layer three times the first.
  std::vector<double> heights;
  for (const auto& segment : CornersOf(guides[0], VyrQelStTypeEdge))
    for (VyrQelStObject* node : segment)
      heights.push_back(static_cast<VyrQelStNode*>(node)->GetCoordinates()[2]);
  std::sort(heights.begin(), heights.end());
  heights.erase(std::unique(heights.begin(), heights.end(), [](double a, double b) { return b - a < 1e-9; }),
                heights.end());
  EXPECT_EQ(heights.size(), static_cast<std::size_t>(kCount + 1));
  ASSERT_GE(heights.size(), 2u);
  EXPECT_NEAR(heights.front(), 0.0, 1e-9);
  EXPECT_NEAR(heights.back(), kTop, 1e-9);
  const double first = heights[1] - heights[0];
  const double last = heights.back() - heights[heights.size() - 2];
  EXPECT_NEAR(std::max(first, last) / std::min(first, last), 3.0, 1e-6);
  for (VyrIQelStPartition* guide : guides)
  {
    EXPECT_EQ(guide->GetNumberOf(VyrQelStTypeEdge), kCount);
    EXPECT_EQ(guide->IsFrozen(), 0);  // held for the lateral meshing only
    unsigned int nbEnds = 0;
    VyrIQelStPartition** ends = guide->GetFathers(nbEnds);
    for (unsigned int i = 0; i < nbEnds; ++i)
      EXPECT_EQ(ends[i]->IsFrozen(), 0) << "an end of a guide stays frozen";
  }
  const auto onALayer = [&](const VyrQelStObject* node) {
    const double z = static_cast<const VyrQelStNode*>(node)->GetCoordinates()[2];
    return std::any_of(heights.begin(), heights.end(), [z](double h) { return std::fabs(z - h) < 1e-6; });
  };

  // The hexahedra, as a grid for the tests' own judge of solids.
  VyrVolumeGrid grid;
  std::map<VyrQelStObject*, long> numbers;
  for (const auto& cell : CornersOf(box.volume, VyrQelStTypeRegion))
  {
    std::vector<long> corners;
    for (VyrQelStObject* node : cell)
    {
      const auto [at, added] = numbers.emplace(node, static_cast<long>(grid.points.size()));
      if (added)
      {
        const double* xyz = static_cast<VyrQelStNode*>(node)->GetCoordinates();
        grid.points.push_back({xyz[0], xyz[1], xyz[2]});
      }
      corners.push_back(at->second);
    }
    grid.cells.push_back(corners);
    grid.types.push_back(corners.size() == 8 ? 12 : 13);
  }
  const int sourceFaces = box.source->GetNumberOf(VyrQelStTypeFace);
  const VyrVolumeReport report = VyrCheckVolumeGrid(grid);
  EXPECT_EQ(report.hexahedra, kCount * sourceFaces);
  EXPECT_TRUE(report.Sound());
  EXPECT_EQ(report.openSkinEdges, 0);
  EXPECT_NEAR(report.volume, 10.0 * 20.0 * kTop, 1e-6);
  EXPECT_NEAR(report.enclosedVolume, report.volume, 1e-6);

  // Each lateral face is a strip of kCount rows on the layers, made of nodes of the hexahedra's skin.
  const std::set<long> skin(report.skinNodes.begin(), report.skinNodes.end());
  int lateralFaces = 0;
  for (VyrIQelStPartition* lateral : laterals)
  {
    SCOPED_TRACE(lateral->GetTag());
    const auto faces = CornersOf(lateral, VyrQelStTypeFace);
    lateralFaces += static_cast<int>(faces.size());
    int along = 0;
    VyrQelStListOfPartitions fathers;
    ASSERT_EQ(lateral->GetFathers(fathers), S_OK);
    for (VyrIQelStPartition* edge : fathers)
      if (edge && box.spec->GetSweepRole(edge) == VyrQelSweepRoleSource)
        along += edge->GetNumberOf(VyrQelStTypeEdge);
    EXPECT_EQ(static_cast<int>(faces.size()), kCount * along);
    int offLayers = 0;
    int offSkin = 0;
    for (const auto& face : faces)
      for (VyrQelStObject* node : face)
      {
        offLayers += onALayer(node) ? 0 : 1;
        const auto found = numbers.find(node);
        offSkin += found != numbers.end() && skin.count(found->second) == 1 ? 0 : 1;
      }
    EXPECT_EQ(offLayers, 0);
    EXPECT_EQ(offSkin, 0);
  }
  // The skin is the two caps and the lateral strips, face for face.
  EXPECT_EQ(report.freeFaces, 2 * sourceFaces + lateralFaces);
}

TEST(SweepLateralSides, AnEndOfAGuideFrozenBeforeTheSweepStaysFrozen)
{
  // One end of a guide is frozen on its own, none of its edges with it: holding the guides for the
  // lateral meshing and letting them go again leaves that end frozen and every other end free.
  SweptBox box({4, 1, 3.0});
  ASSERT_TRUE(box.Ready());
  VyrQelStListOfPartitions all;
  ASSERT_EQ(box.spec->GetPartitions(all), S_OK);
  std::vector<VyrIQelStPartition*> ends;
  for (VyrIQelStPartition* partition : all)
    if (partition && partition->GetDimension() == 1 &&
        box.spec->GetSweepRole(partition) == VyrQelSweepRoleLateral)
    {
      unsigned int n = 0;
      VyrIQelStPartition** fathers = partition->GetFathers(n);
      ends.insert(ends.end(), fathers, fathers + n);
    }
  ASSERT_EQ(ends.size(), 8u);
  VyrIQelStPartition* held = ends[0];
  held->Freeze();

  ASSERT_EQ(box.spec->UpdateMesh(box.volume), S_OK);
  for (VyrIQelStPartition* end : ends)
    EXPECT_EQ(end->IsFrozen(), end == held ? 1 : 0) << end->GetTag();
  held->UnFreeze();
}

TEST(SweepLateralSides, TheLateralMeshingNeedsBothAreasAndTheMaximumHeight)
{
  // What the sweep mesher writes on the spec besides its layers: without a positive source area,
  // target area or maximum height the lateral faces are not meshed and the sweep fails.
  for (const char* attribute : {"SourceArea", "TargetArea", "MaxHeight"})
  {
    SCOPED_TRACE(attribute);
    SweptBox box;
    ASSERT_TRUE(box.Ready());
    const double none = 0.0;
    ASSERT_EQ(box.spec->SetLocalSpecification(attribute, 1, &none), S_OK);
    EXPECT_EQ(box.spec->UpdateMesh(box.volume), E_FAIL);
    EXPECT_EQ(box.volume->GetNumberOf(VyrQelStTypeRegion), 0);
  }
}
