// The inverse-distance weights of the source face, the loops that spread a layer's boundary
// displacement into its interior, the source face rows, the projection test of the target layer
// and the volume elements, on a grid of quadrangles.
#include "GridSweepOrder.h"
#include "VyrQelBasicSweepStSpec.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelExtIStPartition3D.h"
#include "VyrQelHashPTab.h"
#include "VyrQelStModifNotification.h"
#include "VyrQelStNode.h"
#include "VyrQelStudioBase.h"
#include "VyrQelSweep3DLayerQuality.h"
#include "VyrQelSweep3DLeastSqr.h"
#include "VyrQelTraceServices.h"
#include "VyrTestStudio.h"
#include "VyrTrace.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
constexpr int kCells = 4;  // 16 boundary nodes, 9 interior ones

// A studio whose geometric tolerance and mesh size the test sets.
class TolerantStudio : public VyrQelStudioBase
{
public:
  double GetGeometricTolerance() override { return tolerance; }
  double GetMeshSize() override { return size; }
  double tolerance = 1e-6;
  double size = 1.0;
};

// The weighted-distance machinery with its arrays open to the test; the grid's face partition is
// the source.
class OpenSweep : public VyrQelBasicSweepStSpec
{
public:
  HRESULT UpdateMesh(VyrIQelStPartition* /*partition*/) override { return E_NOTIMPL; }
  int GetSweepRole(VyrIQelStPartition* partition) override
  {
    return partition == source ? VyrQelSweepRoleSource : VyrQelSweepRoleNone;
  }

  using VyrQelBasicSweepStSpec::AllocateLayers;
  using VyrQelBasicSweepStSpec::PositionOf;

  void SetBoundary(int b) { _NbBoundaryNodes = b; }
  void SetSources(const std::vector<VyrQelStNode*>& nodes, VyrIQelStPartition* partition)
  {
    _SourceNodes = std::make_unique<VyrQelHashPTab>();
    for (VyrQelStNode* node : nodes)
      _SourceNodes->FindOrAdd(node);
    (void)_SourcePartitions.Add(partition);
  }

  VyrIQelStPartition* source = nullptr;
  std::vector<int>& Rows() { return _WeightRows; }
  std::vector<int>& Columns() { return _WeightColumns; }
  std::vector<float>& Weights() { return _Weights; }
  std::vector<int>& FaceStarts() { return _FaceStarts; }
  std::vector<int>& FaceNodes() { return _FaceNodes; }
  std::vector<VyrQelStNode*>& LayerNodes() { return _LayerNodes; }
  int& Layers() { return _NbLayers; }
  int& Nodes() { return _NbNodes; }
  int& Rings() { return _NbRings; }
  int& Faces() { return _NbFaces; }
};

// A grid source face in sweep order (boundary loop, then the interior row by row) on a studio
// whose tolerance is set, with the spec's counts, source set and layer arrays filled.
struct Grid
{
  explicit Grid(int layers, double tolerance = 1e-6)
      : studio(new TolerantStudio()),
        test(studio, new VyrQelStModifNotification())
  {
    studio->tolerance = tolerance;
    face = test.AddFacePartition(1);
    const VyrTestGridSweepOrder sweepOrder(test.MakeQuadGrid(face, kCells, kCells), kCells);
    order = sweepOrder.order;
    boundary = sweepOrder.boundary;

    sweep.SetStudio(studio);
    sweep.source = face;
    sweep.Layers() = layers;
    sweep.Nodes() = static_cast<int>(order.size());
    sweep.Rings() = 0;
    Open().SetBoundary(boundary);
    EXPECT_EQ(sweep.AllocateLayers(), S_OK);
    for (std::size_t i = 0; i < order.size(); ++i)
    {
      order[i]->GetCoordinates(sweep.PositionOf(0, static_cast<int>(i)));
      sweep.LayerNodes()[i] = order[i];
    }
  }

  OpenSweep& Open() { return sweep; }

  int Count() const { return static_cast<int>(order.size()); }

  TolerantStudio* studio;
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = nullptr;
  std::vector<VyrQelStNode*> order;
  int boundary = 0;
  OpenSweep sweep;
};

// Layer `to` as the source shrunk by `scale` about the grid's centre and raised by `height`.
std::vector<double> Tapered(Grid& grid, double scale, double height)
{
  std::vector<double> layer(3 * static_cast<std::size_t>(grid.Count()));
  const double centre = kCells / 2.0;
  const double* source = grid.sweep.PositionOf(0, 0);
  for (std::size_t c = 0; c < layer.size(); c += 3)
  {
    layer[c] = centre + scale * (source[c] - centre);
    layer[c + 1] = centre + scale * (source[c + 1] - centre);
    layer[c + 2] = source[c + 2] + height;
  }
  return layer;
}
}  // namespace

TEST(LayerWeights, AreInverseDistancesSummingToOneWithSharedEdgesCountedTwice)
{
  Grid grid(1);
  grid.Open().SetSources(grid.order, grid.face);
  ASSERT_EQ(grid.sweep.ComputeWeights(), S_OK);
  const std::vector<int>& rows = grid.sweep.Rows();
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(grid.Count()) + 1);
  for (int i = 0; i <= grid.boundary; ++i)
    EXPECT_EQ(rows[i], 0);
  for (int i = grid.boundary; i < grid.Count(); ++i)
  {
    float sum = 0.0F;
    for (int e = rows[i]; e < rows[i + 1]; ++e)
      sum += grid.sweep.Weights()[e];
    EXPECT_NEAR(sum, 1.0F, 1e-6F);
  }
  // The centre node sees its four edge neighbours in two faces each (2 / 1) and its four diagonal
  // ones in one face (1 / √2): eight entries in the ratio 2√2.
  const int centre = grid.boundary + 4;
  ASSERT_EQ(rows[centre + 1] - rows[centre], 8);
  float smallest = 1.0F, largest = 0.0F;
  for (int e = rows[centre]; e < rows[centre + 1]; ++e)
  {
    smallest = std::min(smallest, grid.sweep.Weights()[e]);
    largest = std::max(largest, grid.sweep.Weights()[e]);
  }
  EXPECT_NEAR(largest / smallest, 2.0 * std::sqrt(2.0), 1e-5);
  EXPECT_NEAR(largest, 2.0 / (8.0 + 2.0 * std::sqrt(2.0)), 1e-6);

  // Without a tolerance, or without the source node set, there are no weights.
  Grid untolerant(1, 0.0);
  untolerant.Open().SetSources(untolerant.order, untolerant.face);
  EXPECT_EQ(untolerant.sweep.ComputeWeights(), E_UNEXPECTED);
  Grid unset(1);
  EXPECT_EQ(unset.sweep.ComputeWeights(), E_UNEXPECTED);
}

TEST(LayerWeights, SweepLayerCarriesTranslationsAndTapersAndTracesItsLimit)
{
  for (const double scale : {1.0, 0.5})
  {
    SCOPED_TRACE(scale);
    Grid grid(1);
    grid.Open().SetSources(grid.order, grid.face);
    ASSERT_EQ(grid.sweep.ComputeWeights(), S_OK);
    const std::vector<double> expected = Tapered(grid, scale, 2.0);
    std::vector<double> layer = expected;
    std::fill(layer.begin() + 3 * grid.boundary, layer.end(), 0.0);
    grid.sweep.Rings() = 3;
    EXPECT_EQ(grid.sweep.SweepLayer(grid.sweep.PositionOf(0, 0), layer.data()), S_OK);
    for (std::size_t c = 0; c < layer.size(); ++c)
      EXPECT_NEAR(layer[c], expected[c], 1e-5);

    // Starting from the answer, the smoothing keeps it.
    EXPECT_EQ(grid.sweep.SmoothLayerWeightedDistance(grid.sweep.PositionOf(0, 0), layer.data()), S_OK);
    for (std::size_t c = 0; c < layer.size(); ++c)
      EXPECT_NEAR(layer[c], expected[c], 1e-5);
  }

  // A tolerance no single-precision change can meet: the ten sweeps of a ring count of 0 run out.
  Grid grid(1, 1e-30);
  grid.Open().SetSources(grid.order, grid.face);
  ASSERT_EQ(grid.sweep.ComputeWeights(), S_OK);
  EXPECT_EQ(grid.sweep.SmoothLayerWeightedDistance(grid.sweep.PositionOf(0, 0), grid.sweep.PositionOf(1, 0)),
            E_UNEXPECTED);  // no displacements before a first sweep
  std::vector<double> layer = Tapered(grid, 0.5, 1.0);
  std::fill(layer.begin() + 3 * grid.boundary, layer.end(), 0.0);
  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool active = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  EXPECT_EQ(grid.sweep.SweepLayer(grid.sweep.PositionOf(0, 0), layer.data()), S_FALSE);
  // The smoothing, started again from an interior at the origin, runs out the same way.
  std::fill(layer.begin() + 3 * grid.boundary, layer.end(), 0.0);
  EXPECT_EQ(grid.sweep.SmoothLayerWeightedDistance(grid.sweep.PositionOf(0, 0), layer.data()), S_FALSE);
  const std::string trace = print->GetCapture();
  print->ClearCapture();
  print->WriteToStandardOutput();
  print->SetActive(active);
  EXPECT_NE(trace.find("VyrQelBasicSweep3DStSpec::SweepLayer Iterations:10 NbLayers:0"), std::string::npos)
      << trace;
  EXPECT_NE(trace.find("VyrQelBasicSweepStSpec::SmoothLayerWeightedDistance Iterations:10 NbLayers:0"),
            std::string::npos)
      << trace;
}

TEST(SourceFaceRows, HoldEachFaceReversedOnceAndRefuseForeignOrOddFaces)
{
  Grid grid(1);
  grid.Open().SetSources(grid.order, grid.face);
  ASSERT_EQ(grid.sweep.BuildSourceFaces(), S_OK);
  ASSERT_EQ(grid.sweep.Faces(), kCells * kCells);
  EXPECT_EQ(grid.sweep.FaceStarts().back(), 4 * kCells * kCells);
  // Every row is a face of the grid in reverse: consecutive entries are grid neighbours.
  const std::vector<int>& rows = grid.sweep.FaceNodes();
  for (int f = 0; f < grid.sweep.Faces(); ++f)
    for (int m = 0; m < 4; ++m)
    {
      const double* a = grid.sweep.PositionOf(0, rows[4 * f + m]);
      const double* b = grid.sweep.PositionOf(0, rows[4 * f + (m + 1) % 4]);
      EXPECT_NEAR(std::hypot(a[0] - b[0], a[1] - b[1]), 1.0, 1e-12);
    }
  EXPECT_EQ(grid.sweep.BuildSourceFaces(), S_FALSE);

  // A face whose nodes are not source nodes, and a pentagon: no rows at all.
  for (const int sides : {3, 5})
  {
    SCOPED_TRACE(sides);
    Grid odd(1);
    std::vector<VyrQelStNode*> corners;
    for (int s = 0; s < sides; ++s)
      corners.push_back(odd.test.AddNode(odd.face, 10.0 + std::cos(s), std::sin(s), 0.0));
    odd.test.AddFace(odd.face, corners);
    std::vector<VyrQelStNode*> all = odd.order;
    if (sides == 5)
      all.insert(all.end(), corners.begin(), corners.end());
    odd.Open().SetSources(all, odd.face);
    EXPECT_EQ(odd.sweep.BuildSourceFaces(), E_FAIL);
    EXPECT_TRUE(odd.sweep.FaceStarts().empty());
    EXPECT_TRUE(odd.sweep.FaceNodes().empty());
  }
}

TEST(TargetProjection, AcceptsNearOrOnwardProjectionsAndRampsOnlyWithAMeshSize)
{
  // A node stepping from (0,0,0) in layer L − 1 to (0,0,1); `source` is its place on the source.
  struct Case
  {
    double source[3];
    double size;
    double projected[3];
    bool accepted;
  };
  const Case cases[] = {
      {{0, 0, -9}, 1.0, {0.5, 0, 1}, true},   // within √0.5 of the step
      {{0, 0, -9}, 1.0, {1.2, 0, 1}, true},   // far from the source: twice the step allowed
      {{0, 0, 1}, 10.0, {1.2, 0, 1}, false},  // hardly swept: half the step, and sideways
      {{0, 0, 1}, 10.0, {0, 0, 3}, true},     // hardly swept but onwards along the step
      {{0, 0, 1}, 0.0, {1.2, 0, 1}, true},    // no mesh size: no ramp, twice the step
      {{0, 0, -9}, 1.0, {2.0, 0, 1}, false},  // beyond twice the step, sideways
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.projected[0] + 10 * c.size);
    Grid grid(1);
    grid.studio->size = c.size;
    std::copy(c.source, c.source + 3, grid.sweep.PositionOf(0, grid.boundary));
    const double previous[3] = {0, 0, 0};
    const double computed[3] = {0, 0, 1};
    EXPECT_EQ(grid.sweep.IsProjectionAcceptable(grid.boundary, previous, computed, c.projected), c.accepted);
  }
}

TEST(VolumeElements, OneHexahedronASourceFaceAndLayerAndNodesOnlyInInnerLayers)
{
  for (const int layers : {1, 3})
  {
    SCOPED_TRACE(layers);
    Grid grid(layers);
    grid.Open().SetSources(grid.order, grid.face);
    ASSERT_EQ(grid.sweep.BuildSourceFaces(), S_OK);
    auto* volume = new VyrQelExtIStPartition3D();
    volume->SetTag(2);
    VyrIQelStPartition* fathers[1] = {grid.face};
    int orientations[1] = {1};
    volume->Initialize(grid.test.studio, 1, fathers, orientations);
    volume->Release();
    // Boundary columns and the target interior stand as the lateral and target meshes would.
    for (int k = 1; k <= layers; ++k)
    {
      const std::vector<double> layer = Tapered(grid, 1.0, k);
      std::copy(layer.begin(), layer.end(), grid.sweep.PositionOf(k, 0));
      for (int i = 0; i < grid.Count(); ++i)
        if (i < grid.boundary || k == layers)
          grid.sweep.LayerNodes()[static_cast<std::size_t>(k) * grid.Count() + i] =
              grid.test.AddNode(grid.face, layer[3 * i], layer[3 * i + 1], layer[3 * i + 2]);
    }
    ASSERT_EQ(grid.sweep.CreateVolumeMesh(volume), S_OK);
    EXPECT_EQ(volume->GetNumberOf(VyrQelStTypeRegion), layers * kCells * kCells);
    EXPECT_EQ(volume->GetNumberOf(VyrQelStTypeNode), (layers - 1) * (grid.Count() - grid.boundary));
  }
  OpenSweep none;
  EXPECT_EQ(none.CreateVolumeMesh(nullptr), E_UNEXPECTED);
}

TEST(LayerWeights, ALayerTheLinearMapCannotCarryIsSpreadFromItsBoundary)
{
  // The previous layer's interior lies 50 to the side of its boundary, and the next boundary is
  // that boundary grown by 10 % about its centre: the linear map would move the interior 25 times
  // as far as the boundary, so it is refused, with its shifted retry, and the boundary's
  // displacement is spread instead. That displacement is linear, which the symmetric weights of a
  // regular grid reproduce: every interior node moves by a tenth of its source offset from the centre.
  Grid grid(1);
  grid.Open().SetSources(grid.order, grid.face);
  ASSERT_EQ(grid.sweep.ComputeWeights(), S_OK);
  grid.sweep.Rings() = 3;
  std::vector<double> from(grid.sweep.PositionOf(0, 0), grid.sweep.PositionOf(1, 0));
  for (int i = grid.boundary; i < grid.Count(); ++i)
    from[3 * i] += 50.0;
  std::vector<double> to = Tapered(grid, 1.1, 0.0);
  std::fill(to.begin() + 3 * grid.boundary, to.end(), 0.0);

  VyrQelSweep3DLeastSqr map(grid.Count(), grid.boundary);
  VyrQelSweep3DLayerQuality quality(nullptr, nullptr, grid.Count(), grid.boundary);
  bool accepted = true;
  EXPECT_EQ(grid.sweep.ComputeLayerLeastSquares(from.data(), to.data(), map, quality, accepted), E_FAIL);
  ASSERT_EQ(grid.sweep.ComputeLayer(from.data(), to.data(), map, quality, accepted), S_OK);
  const double centre = kCells / 2.0;
  for (int i = grid.boundary; i < grid.Count(); ++i)
  {
    const double* source = grid.sweep.PositionOf(0, i);
    EXPECT_NEAR(to[3 * i], from[3 * i] + 0.1 * (source[0] - centre), 1e-5) << i;
    EXPECT_NEAR(to[3 * i + 1], from[3 * i + 1] + 0.1 * (source[1] - centre), 1e-5) << i;
    EXPECT_NEAR(to[3 * i + 2], from[3 * i + 2], 1e-5) << i;
  }
}
