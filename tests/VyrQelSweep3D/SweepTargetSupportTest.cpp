// The target face of the sweep 3D spec computed on a real support: a 10 × 20 × 30 box whose faces the
// host's surface mesher meshed in 5 mm quadrangles, swept from its bottom to its top. The new target
// mesh and the thin placement put every target node straight above its source node, on the top.
#include "VyrBodyBuilder.h"
#include "VyrEQelSweep3DStSpec.h"
#include "VyrHostOptions.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathVector.h"
#include "VyrQelExtIStPartition3D.h"
#include "VyrQelHashPTab.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelSweep3DLayerQuality.h"
#include "VyrQelSweep3DLeastSqr.h"
#include "VyrTestOpenStudio.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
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

// The box's studio with the sweep 3D spec on all its partitions and a volume over its faces, the
// bottom as source and the top as target, in six layers.
struct SweptBox
{
  SweptBox() : open(VyrBodyBuilder::Box(10.0, 20.0, kTop), Quadrangles())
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
    const int layers = static_cast<int>(kTop / kSize);
    const int uniform = -1;
    EXPECT_EQ(spec->SetLocalSpecification("UseNbElements", 1, &one), S_OK);
    EXPECT_EQ(spec->SetLocalSpecification("NbLayers", 1, &layers), S_OK);
    EXPECT_EQ(spec->SetLocalSpecification("Type", 1, &uniform), S_OK);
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
