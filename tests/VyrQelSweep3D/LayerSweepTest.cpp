// The layer machinery of the sweep: the least-squares map, the quality model and the layer sweep,
// on a grid of quadrangles swept through layers that rise and shrink.
#include "GridSweepOrder.h"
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
    const VyrTestGridSweepOrder sweepOrder(test.MakeQuadGrid(face, kCells, kCells), kCells);
    order = sweepOrder.order;
    boundary = sweepOrder.boundary;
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

  bool IsThinSweep() override { return thin; }

  // Layers k = 0 to `layers` of the grid, each the tapered source; the target is given.
  void Fill(SourceGrid& grid, int layers, double taper)
  {
    FillWith(grid, layers, [&](const std::vector<double>& source, int k) {
      return Tapered(source, 1.0 - taper * k / layers, k);
    });
  }

  // Layers k = 0 to `layers` of the grid given by `layerOf` (the source and k); the interior of
  // every inner layer, and of the target when it is not given, starts at the origin.
  template <typename LayerOf>
  void FillWith(SourceGrid& grid, int layers, LayerOf layerOf, bool targetGiven = true)
  {
    SetStudio(grid.test.studio);
    _NbLayers = layers;
    _NbNodes = grid.Count();
    _NbBoundaryNodes = grid.boundary;
    _TargetGiven = targetGiven ? 1 : 0;
    ASSERT_EQ(AllocateLayers(), S_OK);
    _SourceNodes = std::make_unique<VyrQelHashPTab>();
    _LateralNodes = std::make_unique<VyrQelHashPTab>();
    for (VyrQelStNode* node : grid.order)
      _SourceNodes->FindOrAdd(node);
    for (int k = 0; k <= layers; ++k)
    {
      expected.push_back(layerOf(grid.positions, k));
      std::copy(expected[k].begin(), expected[k].end(), PositionOf(k, 0));
    }
    // The boundary columns of the lateral meshes: the inner layers keep their boundary, and the
    // interior of every inner layer starts far from its place.
    for (int k = 0; k <= layers; ++k)
      for (int i = 0; i < _NbBoundaryNodes; ++i)
        _LateralNodes->FindOrAdd(k == 0 ? grid.order[static_cast<std::size_t>(i)]
                                        : grid.test.AddNode(grid.face, expected[k][3 * i],
                                                            expected[k][3 * i + 1], expected[k][3 * i + 2]));
    for (int k = 1; k < layers + (targetGiven ? 0 : 1); ++k)
      std::fill(PositionOf(k, _NbBoundaryNodes),
                PositionOf(k, _NbBoundaryNodes) + 3 * (_NbNodes - _NbBoundaryNodes), 0.0);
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
  bool thin = false;
};

// The source layer turned by `angle` about the line x = −2 in the plane y = 0 and shrunk by
// `scale` towards that line: a revolved section whose layers bend and narrow.
std::vector<double> Revolved(const std::vector<double>& source, double angle, double scale)
{
  constexpr double axis = -2.0;
  std::vector<double> layer(source.size());
  for (std::size_t i = 0; i < source.size(); i += 3)
  {
    const double radius = scale * (source[i] - axis);
    layer[i] = axis + radius * std::cos(angle);
    layer[i + 1] = source[i + 1];
    layer[i + 2] = radius * std::sin(angle);
  }
  return layer;
}

// The source layer sheared along x by `shear`·y and raised by `height`.
std::vector<double> Sheared(const std::vector<double>& source, double shear, double height)
{
  std::vector<double> layer(source);
  for (std::size_t i = 0; i < source.size(); i += 3)
  {
    layer[i] += shear * source[i + 1];
    layer[i + 2] += height;
  }
  return layer;
}

struct Machinery
{
  explicit Machinery(SourceGrid& grid)
      : map(grid.Count(), grid.boundary),
        quality(&grid.sourceNodes, &grid.lateralNodes, grid.Count(), grid.boundary)
  {
    EXPECT_EQ(quality.Initialize(grid.positions.data()), S_OK);
  }
  VyrQelSweep3DLeastSqr map;
  VyrQelSweep3DLayerQuality quality;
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

  // Rows of rank one: the vanishing second pivot is replaced by the tiny value and the solve goes
  // on, to a solution of the consistent system x + 2y = 3 (the rows tie and the later one leads).
  double rankOne[2][2] = {{1.0, 2.0}, {2.0, 4.0}};
  double* rankOneRows[2] = {rankOne[0], rankOne[1]};
  VyrQelSweep3DLUMatrix degenerate;
  degenerate.SetMatrix(rankOneRows, 2);
  const double consistent[2] = {3.0, 6.0};
  double pair[2] = {-1.0, -1.0};
  ASSERT_TRUE(degenerate.Solve(consistent, pair));
  EXPECT_TRUE(degenerate.IsSingular());
  EXPECT_NEAR(pair[0], 3.0, 1e-12);
  EXPECT_NEAR(pair[1], 0.0, 1e-12);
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

  // Without a tolerance every pass moves the displaced nodes a little: the ten passes run out.
  std::vector<double> displaced = expected;
  for (int i = grid.boundary; i < grid.Count(); ++i)
    displaced[3 * i] += 0.15 * std::sin(i);
  converged = true;
  ASSERT_EQ(quality.OptimizeLayer(displaced.data(), 0.0, nullptr, converged), S_OK);
  EXPECT_FALSE(converged);
  EXPECT_TRUE(quality.IsRelaxed());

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

TEST(LayerSweep, BentAndNarrowingLayersComeOutAtTheirPlaces)
{
  // None of these is a straight interpolation between source and target: the inner layers of a
  // revolved section lie on arcs, not on chords.
  constexpr double quarter = std::numbers::pi / 2;
  struct Case
  {
    const char* name;
    double angle;
    double scale;  // of the target, against the source
    bool targetGiven;
  };
  const Case cases[] = {
      {"revolved", quarter, 1.0, true},
      {"revolved and narrowing", quarter, 0.5, true},
      {"revolved, target computed", quarter, 1.0, false},
      {"narrowing, target computed", 0.0, 0.5, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    constexpr int layers = 6;
    SourceGrid grid;
    OpenSweep sweep;
    sweep.FillWith(
        grid, layers,
        [&](const std::vector<double>& source, int k) {
          if (c.angle == 0.0)
            return Tapered(source, 1.0 - (1.0 - c.scale) * k / layers, k);
          return Revolved(source, c.angle * k / layers, 1.0 - (1.0 - c.scale) * k / layers);
        },
        c.targetGiven);
    Machinery machinery(grid);
    bool relaxed = false;
    ASSERT_EQ(sweep.SweepLayers(machinery.map, machinery.quality, relaxed), S_OK);
    EXPECT_LT(sweep.LargestError(), 1e-9);
    ASSERT_EQ(sweep.BlendWithTarget(machinery.map, machinery.quality), S_OK);
    EXPECT_LT(sweep.LargestError(), 1e-9);
    // The middle layer of the quarter turn stands at 45°, far off the chord between source and target.
    if (c.angle != 0.0)
    {
      const int centre = grid.boundary + 4;
      EXPECT_GT(sweep.PositionOf(layers / 2, centre)[2], 2.0);
    }
  }
}

TEST(LayerSweep, ThePassKeptFollowsProgressionAndQuality)
{
  // Every layer below is an affine image of the source, which both passes reproduce exactly; what
  // differs is which pass is kept.
  struct Case
  {
    const char* name;
    std::vector<double> shears;   // of each layer k = 0 to 5
    std::vector<double> heights;  // of each layer
    bool relaxed;                 // the relaxation pass is kept
  };
  const Case cases[] = {
      // Every layer accepted and stepping forward: the first pass stands.
      {"straight", {0, 0, 0, 0, 0, 0}, {0, 1, 2, 3, 4, 5}, true},
      // Layer 2 below layer 1: both passes step back, and with equal qualities the smoothing pass
      // is not worse, so it is kept.
      {"stepping back", {0, 0, 0, 0, 0, 0}, {0, 2, 1, 3, 4, 5}, false},
      // A shear that grows to 48° and 60°: the quality model refuses those layers, the first pass
      // stops there, and the smoothing pass is kept for its like qualities.
      {"sheared", {0, 0.2126, 0.4452, 0.7265, 1.1106, 1.7321}, {0, 1, 2, 3, 4, 5}, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    SourceGrid grid;
    OpenSweep sweep;
    sweep.FillWith(grid, 5, [&](const std::vector<double>& source, int k) {
      return Sheared(source, c.shears[static_cast<std::size_t>(k)], c.heights[static_cast<std::size_t>(k)]);
    });
    Machinery machinery(grid);
    bool relaxed = !c.relaxed;
    ASSERT_EQ(sweep.SweepLayers(machinery.map, machinery.quality, relaxed), S_OK);
    EXPECT_EQ(relaxed, c.relaxed);
    EXPECT_EQ(sweep.QualityMode(), c.relaxed);
    EXPECT_LT(sweep.LargestError(), 1e-9);
  }
}

TEST(LayerSweep, TheBlendWithTheTargetCorrectsOrKeepsTheForwardLayers)
{
  // A taper to half size in five layers. Pushing the forward layer 1 sideways by 0.3 leaves the
  // layer carried back from the target in place: blending at abscissa 0.2 corrects a fifth of the
  // push, unless the sweep is thin, where the turn of the blended step (about 30°) sends every
  // inner layer onto the line from source to target, exact for a straight taper. A target whose
  // centre node is pushed past its neighbour folds the layers carried back, which the relaxation
  // of the quality model unfolds: the forward layers stay in place within the relaxation's reach.
  struct Case
  {
    const char* name;
    double push;  // of the forward layer 1, along x
    double fold;  // of the target's centre node, along x
    bool thin;
    double error;  // the largest distance of a node from its place afterwards
    double within;
  };
  const Case cases[] = {
      {"pushed", 0.3, 0.0, false, 0.8 * 0.3, 1e-9},
      {"pushed, thin", 0.3, 0.0, true, 0.0, 1e-9},
      {"folded target", 0.0, 0.8, false, 0.0, 1e-3},
  };
  constexpr int layers = 5;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    SourceGrid grid;
    OpenSweep sweep;
    const int centre = grid.boundary + 4;
    sweep.FillWith(grid, layers, [&](const std::vector<double>& source, int k) {
      std::vector<double> layer = Tapered(source, 1.0 - 0.5 * k / layers, k);
      if (k == layers)
        layer[3 * centre] += c.fold;
      return layer;
    });
    sweep.thin = c.thin;
    Machinery machinery(grid);
    bool relaxed = false;
    ASSERT_EQ(sweep.SweepLayers(machinery.map, machinery.quality, relaxed), S_OK);
    ASSERT_LT(sweep.LargestError(), 1e-9);
    for (int i = grid.boundary; i < grid.Count(); ++i)
      sweep.PositionOf(1, i)[0] += c.push;
    ASSERT_EQ(sweep.BlendWithTarget(machinery.map, machinery.quality), S_OK);
    EXPECT_NEAR(sweep.LargestError(), c.error, c.within);
  }
}

TEST(LayerQuality, ALayerWithoutNodesIsAccepted)
{
  VyrQelHashPTab none;
  VyrQelSweep3DLayerQuality quality(&none, &none, 0, 0);
  const double nothing[3] = {0.0, 0.0, 0.0};
  EXPECT_TRUE(quality.CheckLayer(nothing));
  EXPECT_FALSE(quality.CheckLayer(nullptr));
}
