// The layer machinery of the sweep: the least-squares map, the quality model and the layer sweep,
// on a grid of quadrangles swept through layers that rise and shrink.
#include "VyrQelBasicSweepStSpec.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelHashPTab.h"
#include "VyrQelStNode.h"
#include "VyrQelStudioBase.h"
#include "VyrQelSweep3DLUMatrix.h"
#include "VyrQelSweep3DLayerQuality.h"
#include "VyrQelSweep3DLeastSqr.h"
#include "VyrTestStudio.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
constexpr int kCells = 4;  // a 4 × 4 grid of unit squares: 16 boundary nodes, 9 interior ones

// The grid's nodes in sweep order: the boundary loop first, then the interior row by row.
struct SourceGrid
{
  SourceGrid()
  {
    face = test.AddFacePartition(1);
    const std::vector<VyrQelStNode*> grid = test.MakeQuadGrid(face, kCells, kCells);
    auto at = [&](int i, int j) { return grid[static_cast<std::size_t>(j * (kCells + 1) + i)]; };
    for (int i = 0; i < kCells; ++i)
      order.push_back(at(i, 0));
    for (int j = 0; j < kCells; ++j)
      order.push_back(at(kCells, j));
    for (int i = kCells; i > 0; --i)
      order.push_back(at(i, kCells));
    for (int j = kCells; j > 0; --j)
      order.push_back(at(0, j));
    boundary = static_cast<int>(order.size());
    for (int j = 1; j < kCells; ++j)
      for (int i = 1; i < kCells; ++i)
        order.push_back(at(i, j));
    for (VyrQelStNode* node : order)
    {
      sourceNodes.FindOrAdd(node);
      const double* xyz = node->GetCoordinates();
      positions.insert(positions.end(), xyz, xyz + 3);
    }
    for (int i = 0; i < boundary; ++i)
      lateralNodes.FindOrAdd(order[static_cast<std::size_t>(i)]);
  }

  int Count() const { return static_cast<int>(order.size()); }

  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = nullptr;
  std::vector<VyrQelStNode*> order;
  int boundary = 0;
  VyrQelHashPTab sourceNodes;
  VyrQelHashPTab lateralNodes;
  std::vector<double> positions;  // the source layer
};

// The source layer shrunk by `scale` about the grid's centre and raised by `height`.
std::vector<double> Tapered(const std::vector<double>& source, double scale, double height)
{
  std::vector<double> layer(source.size());
  const double centre = kCells / 2.0;
  for (std::size_t i = 0; i < source.size(); i += 3)
  {
    layer[i] = centre + scale * (source[i] - centre);
    layer[i + 1] = centre + scale * (source[i + 1] - centre);
    layer[i + 2] = source[i + 2] + height;
  }
  return layer;
}

// The layer machinery with its arrays open to the test and uniform layer abscissas.
class OpenSweep : public VyrQelBasicSweepStSpec
{
public:
  HRESULT UpdateMesh(VyrIQelStPartition* /*partition*/) override { return E_NOTIMPL; }
  HRESULT ComputeLayerAbscissas(double*& abscissas) override
  {
    abscissas = new double[static_cast<std::size_t>(_NbLayers) + 1];
    for (int k = 0; k <= _NbLayers; ++k)
      abscissas[k] = static_cast<double>(k) / _NbLayers;
    return S_OK;
  }

  // Layers k = 0 to `layers` of the grid, each the tapered source; the target is given.
  void Fill(SourceGrid& grid, int layers, double taper)
  {
    SetStudio(grid.test.studio);
    _NbLayers = layers;
    _NbNodes = grid.Count();
    _NbBoundaryNodes = grid.boundary;
    _TargetGiven = 1;
    ASSERT_EQ(AllocateLayers(), S_OK);
    _SourceNodes = std::make_unique<VyrQelHashPTab>();
    _LateralNodes = std::make_unique<VyrQelHashPTab>();
    for (VyrQelStNode* node : grid.order)
      _SourceNodes->FindOrAdd(node);
    for (int k = 0; k <= layers; ++k)
    {
      expected.push_back(Tapered(grid.positions, 1.0 - taper * k / layers, k));
      std::copy(expected[k].begin(), expected[k].end(), PositionOf(k, 0));
    }
    // The boundary columns of the lateral meshes: the inner layers keep their boundary, and the
    // interior of every inner layer starts far from its place.
    for (int k = 0; k <= layers; ++k)
      for (int i = 0; i < _NbBoundaryNodes; ++i)
        _LateralNodes->FindOrAdd(k == 0 ? grid.order[static_cast<std::size_t>(i)]
                                        : grid.test.AddNode(grid.face, expected[k][3 * i],
                                                            expected[k][3 * i + 1], expected[k][3 * i + 2]));
    for (int k = 1; k < layers; ++k)
      std::fill(PositionOf(k, _NbBoundaryNodes), PositionOf(k + 1, 0), 0.0);
  }

  double LargestError() const
  {
    double largest = 0.0;
    for (int k = 0; k <= _NbLayers; ++k)
      for (int c = 0; c < 3 * _NbNodes; ++c)
        largest = std::max(
            largest, std::fabs(_Positions[3 * static_cast<std::size_t>(k) * _NbNodes + c] - expected[k][c]));
    return largest;
  }

  using VyrQelBasicSweepStSpec::AllocateLayers;
  using VyrQelBasicSweepStSpec::PositionOf;
  std::vector<double>& Positions() { return _Positions; }
  int& Layers() { return _NbLayers; }
  int& Nodes() { return _NbNodes; }
  bool QualityMode() const { return _QualityMode != 0; }

  std::vector<std::vector<double>> expected;
};
}  // namespace

TEST(LUMatrix, SolvesWithPivotingAndFactorisesOnce)
{
  // A zero leading entry forces a row exchange.
  double values[3][3] = {{0.0, 2.0, 1.0}, {1.0, 1.0, 0.0}, {3.0, 0.0, 1.0}};
  double* rows[3] = {values[0], values[1], values[2]};
  const double x[3] = {1.0, -2.0, 3.0};
  const double rhs[3] = {0.0 * 1 + 2.0 * -2 + 1.0 * 3, 1.0 - 2.0, 3.0 + 3.0};
  VyrQelSweep3DLUMatrix matrix;
  matrix.SetMatrix(rows, 3);
  double solution[3];
  ASSERT_TRUE(matrix.Solve(rhs, solution));
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(solution[i], x[i], 1e-12);
  // The factors and the parity give the determinant, −5.
  EXPECT_NEAR(matrix.GetParity() * rows[0][0] * rows[1][1] * rows[2][2], -5.0, 1e-12);
  EXPECT_FALSE(matrix.IsSingular());
  // The rows now hold the factors; a second solve uses them as they are.
  ASSERT_TRUE(matrix.Solve(rhs, solution));
  EXPECT_NEAR(solution[1], x[1], 1e-12);
  EXPECT_FALSE(matrix.Solve(nullptr, solution));

  double zero[3][3] = {};
  double* zeroRows[3] = {zero[0], zero[1], zero[2]};
  matrix.SetMatrix(zeroRows, 3);
  EXPECT_FALSE(matrix.Solve(rhs, solution));
  EXPECT_TRUE(matrix.IsSingular());
}

TEST(LeastSquaresLayerMap, CarriesTranslationsAndShrinkingLayersExactly)
{
  SourceGrid grid;
  VyrQelSweep3DLeastSqr map(grid.Count(), grid.boundary);
  for (const auto& [scale, height] : {std::pair{1.0, 2.5}, std::pair{0.6, 1.0}, std::pair{1.3, -4.0}})
  {
    SCOPED_TRACE(scale);
    const std::vector<double> expected = Tapered(grid.positions, scale, height);
    std::vector<double> layer = expected;
    std::fill(layer.begin() + 3 * grid.boundary, layer.end(), 0.0);
    ASSERT_EQ(map.Fit(grid.positions.data(), layer.data()), S_OK);
    for (std::size_t c = 0; c < layer.size(); ++c)
      EXPECT_NEAR(layer[c], expected[c], 1e-9);
  }
}

TEST(LeastSquaresLayerMap, RefusesABoundaryWithoutExtent)
{
  // Every boundary point at one place: the normal matrix vanishes entirely.
  std::vector<double> reference(3 * 5, 1.0), layer(3 * 5, 1.0);
  VyrQelSweep3DLeastSqr map(5, 4);
  EXPECT_EQ(map.Fit(reference.data(), layer.data()), E_FAIL);
  VyrQelSweep3DLeastSqr empty(5, 0);
  double centroid[3];
  EXPECT_EQ(empty.ComputeCentroid(reference.data(), centroid), E_UNEXPECTED);
}

TEST(LayerQuality, AcceptsSimilarLayersAndRefusesFoldedOnes)
{
  SourceGrid grid;
  VyrQelSweep3DLayerQuality quality(&grid.sourceNodes, &grid.lateralNodes, grid.Count(), grid.boundary);
  ASSERT_EQ(quality.Initialize(grid.positions.data()), S_OK);
  EXPECT_NEAR(quality.GetReferenceLargestAngle(), std::numbers::pi / 2, 1e-12);
  EXPECT_NEAR(quality.GetReferenceSmallestWarp(), 1.0, 1e-12);
  EXPECT_FALSE(quality.IsReferenceInverted());

  EXPECT_TRUE(quality.CheckLayer(grid.positions.data()));
  std::vector<double> layer = Tapered(grid.positions, 0.5, 3.0);
  EXPECT_TRUE(quality.CheckLayer(layer.data()));
  EXPECT_NEAR(quality.GetLargestAngle(), std::numbers::pi / 2, 1e-9);

  // The centre node pushed over its neighbour at (3, 2): its corners fold.
  const int centre = grid.boundary + 4;
  layer = grid.positions;
  layer[3 * centre] = 3.6;
  EXPECT_FALSE(quality.CheckLayer(layer.data()));
  EXPECT_TRUE(quality.IsInverted());
  EXPECT_GT(quality.GetLargestAngle(), std::numbers::pi);
}

TEST(LayerQuality, RelaxationPutsDisplacedNodesBackInPlace)
{
  SourceGrid grid;
  VyrQelSweep3DLayerQuality quality(&grid.sourceNodes, &grid.lateralNodes, grid.Count(), grid.boundary);
  ASSERT_EQ(quality.Initialize(grid.positions.data()), S_OK);
  const std::vector<double> expected = Tapered(grid.positions, 0.8, 2.0);
  std::vector<double> layer = expected;
  for (int i = grid.boundary; i < grid.Count(); ++i)
  {
    layer[3 * i] += 0.15 * std::sin(i);
    layer[3 * i + 1] -= 0.1 * std::cos(i);
  }
  bool converged = false;
  ASSERT_EQ(quality.OptimizeLayer(layer.data(), 1e-6, nullptr, converged), S_OK);
  EXPECT_TRUE(quality.IsRelaxed());
  double largest = 0.0;
  for (std::size_t c = 0; c < layer.size(); ++c)
    largest = std::max(largest, std::fabs(layer[c] - expected[c]));
  EXPECT_LT(largest, 0.02);
  EXPECT_TRUE(quality.CheckLayer(layer.data()));

  // A layer already in place does not move and converges in one pass.
  layer = expected;
  ASSERT_EQ(quality.OptimizeLayer(layer.data(), 1e-6, nullptr, converged), S_OK);
  EXPECT_TRUE(converged);
  EXPECT_FALSE(quality.IsRelaxed());
}

TEST(LayerSweep, PlacesTheInteriorOfShrinkingLayersAndBlendKeepsThem)
{
  for (const double taper : {0.0, 0.5})
  {
    SCOPED_TRACE(taper);
    SourceGrid grid;
    OpenSweep sweep;
    sweep.Fill(grid, 5, taper);
    VyrQelSweep3DLeastSqr map(grid.Count(), grid.boundary);
    VyrQelSweep3DLayerQuality quality(&grid.sourceNodes, &grid.lateralNodes, grid.Count(), grid.boundary);
    ASSERT_EQ(quality.Initialize(grid.positions.data()), S_OK);
    bool relaxed = false;
    ASSERT_EQ(sweep.SweepLayers(map, quality, relaxed), S_OK);
    EXPECT_LT(sweep.LargestError(), 1e-9);
    EXPECT_TRUE(sweep.CheckLayerProgression(sweep.Positions().data()));
    EXPECT_TRUE(sweep.CheckBoundaryDirections());
    EXPECT_FALSE(sweep.HasIrregularInteriorSteps(sweep.Positions().data()));
    ASSERT_EQ(sweep.BlendWithTarget(map, quality), S_OK);
    EXPECT_LT(sweep.LargestError(), 1e-9);
  }
}

TEST(LayerSweep, JudgesStepsThatTurnBack)
{
  SourceGrid grid;
  OpenSweep sweep;
  sweep.Fill(grid, 4, 0.0);
  // The centre node of layer 2 steps above layer 3.
  const int centre = grid.boundary + 4;
  sweep.PositionOf(2, centre)[2] = 3.5;
  EXPECT_FALSE(sweep.CheckLayerProgression(sweep.Positions().data()));
  EXPECT_TRUE(sweep.CheckBoundaryDirections());
  // A boundary node of layer 1 below the source.
  sweep.PositionOf(1, 0)[2] = -0.5;
  EXPECT_FALSE(sweep.CheckBoundaryDirections());
}

TEST(LayerSweep, ComparesQualitiesByAnglesAndWarps)
{
  constexpr double deg = std::numbers::pi / 180.0;
  struct Case
  {
    double a1, a2, c1, c2;
    bool better, clearlyLoose, clearlyStrict;
  };
  const Case cases[] = {
      {100 * deg, 120 * deg, 0.99, 0.98, true, true, false},    // smaller angle and flatter
      {120 * deg, 100 * deg, 0.98, 0.99, false, false, false},  // the reverse
      {160 * deg, 178 * deg, 0.9, 0.9, true, true, true},       // the other one above 175°
      {178 * deg, 160 * deg, 0.9, 0.9, false, false, false},
      {100 * deg, 130 * deg, 0.95, 0.95, true, true, false},  // 30° better: loosely clear only
      {100 * deg, 150 * deg, 0.95, 0.95, true, true, true},   // 50° better: clear either way
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.a1 / deg);
    OpenSweep sweep;
    EXPECT_EQ(sweep.IsBetterQuality(c.a1, c.a2, c.c1, c.c2), c.better);
    EXPECT_EQ(sweep.IsClearlyBetterQuality(c.a1, c.a2, c.c1, c.c2, false), c.clearlyLoose);
    EXPECT_EQ(sweep.IsClearlyBetterQuality(c.a1, c.a2, c.c1, c.c2, true), c.clearlyStrict);
  }
}

TEST(LayerSweep, RefusesLayerArraysBeyondWhatCanBeHeld)
{
  OpenSweep sweep;
  sweep.Layers() = INT_MAX;
  sweep.Nodes() = INT_MAX;
  EXPECT_EQ(sweep.AllocateLayers(), E_OUTOFMEMORY);
  EXPECT_TRUE(sweep.Positions().empty());
}
