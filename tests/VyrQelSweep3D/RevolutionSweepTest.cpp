// The revolution sweep of the layer machinery: a rectangle in the x–z plane turned a quarter turn
// about z in layers, its lateral meshes standing about the turned boundary. Every inner and target
// node must come out at its exact turned place; stretched lateral edges refuse the turn and leave
// every node where it was.
#include "VyrQelBasicSweepStSpec.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelHashPTab.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStFace.h"
#include "VyrQelStModifNotification.h"
#include "VyrQelStNode.h"
#include "VyrQelStudioBase.h"
#include "VyrStudioValidator.h"
#include "VyrTestStudio.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace
{
constexpr int kCells = 3;  // a 3 × 3 grid: 12 boundary nodes, 4 interior ones
constexpr double kQuarterTurn = std::numbers::pi / 2.0;

class TolerantStudio : public VyrQelStudioBase
{
public:
  double GetGeometricTolerance() override { return 1e-6; }
};

// The point turned by `angle` about the z axis through the origin.
std::vector<double> Turned(const double* p, double angle)
{
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  return {c * p[0] - s * p[1], s * p[0] + c * p[1], p[2]};
}

class OpenRevolution : public VyrQelBasicSweepStSpec
{
public:
  HRESULT UpdateMesh(VyrIQelStPartition* /*partition*/) override { return E_NOTIMPL; }
  int GetSweepRole(VyrIQelStPartition* partition) override
  {
    return partition == face ? VyrQelSweepRoleSource : VyrQelSweepRoleLateral;
  }
  using VyrQelBasicSweepStSpec::PositionOf;

  // The rectangle x ∈ [2, 4], z ∈ [0, 2] of the plane y = 0 as the source, in sweep order
  // (boundary loop, then the interior), and `layers` node layers of lateral quadrangles about its
  // boundary, layer k at the angle θk = k·90°/L (negative with `sense` −1), its radius scaled by
  // `stretch` on the inner layers.
  void Build(VyrTestStudio& test, int layers, double stretch, double sense)
  {
    face = test.AddFacePartition(1);
    lateral = test.AddFacePartition(2);
    const std::vector<VyrQelStNode*> grid = test.MakeQuadGrid(face, kCells, kCells);
    for (VyrQelStNode* node : grid)
    {
      const double* xy = node->GetCoordinates();
      const double xyz[3] = {2.0 + 2.0 * xy[0] / kCells, 0.0, 2.0 * xy[1] / kCells};
      node->GetPosition()->SetCoordinates(xyz);
    }
    auto at = [&](int i, int j) { return grid[static_cast<std::size_t>(j * (kCells + 1) + i)]; };
    for (int i = 0; i < kCells; ++i)
      order.push_back(at(i, 0));
    for (int j = 0; j < kCells; ++j)
      order.push_back(at(kCells, j));
    for (int i = kCells; i > 0; --i)
      order.push_back(at(i, kCells));
    for (int j = kCells; j > 0; --j)
      order.push_back(at(0, j));
    const int B = static_cast<int>(order.size());
    for (int j = 1; j < kCells; ++j)
      for (int i = 1; i < kCells; ++i)
        order.push_back(at(i, j));

    SetStudio(test.studio);
    _NbLayers = layers;
    _NbNodes = static_cast<int>(order.size());
    _NbBoundaryNodes = B;
    ASSERT_EQ(AllocateLayers(), S_OK);
    _SourceNodes = std::make_unique<VyrQelHashPTab>();
    _LateralNodes = std::make_unique<VyrQelHashPTab>();
    (void)_SourcePartitions.Add(face);
    for (int i = 0; i < _NbNodes; ++i)
    {
      _SourceNodes->FindOrAdd(order[i]);
      _LayerNodes[static_cast<std::size_t>(i)] = order[i];
      order[i]->GetCoordinates(PositionOf(0, i));
    }
    for (int i = 0; i < B; ++i)
      _LateralNodes->FindOrAdd(order[i]);
    for (int k = 0; k <= layers; ++k)
      _LayerAngles.push_back(sense * k * kQuarterTurn / layers);
    std::vector<VyrQelStNode*> below(order.begin(), order.begin() + B);
    for (int k = 1; k <= layers; ++k)
    {
      std::vector<VyrQelStNode*> above;
      const double scale = k < layers ? stretch : 1.0;
      for (int i = 0; i < B; ++i)
      {
        const std::vector<double> p = Turned(PositionOf(0, i), _LayerAngles[k]);
        above.push_back(test.AddNode(lateral, scale * p[0], scale * p[1], p[2]));
        _LateralNodes->FindOrAdd(above.back());
      }
      for (int i = 0; i < B; ++i)
        laterals.push_back(
            test.AddFace(lateral, {below[i], below[(i + 1) % B], above[(i + 1) % B], above[i]}));
      below = above;
    }
    ASSERT_EQ(LoadBoundaryLayers(), S_OK);
    _Revolution = 1;
    _AxisDirection[2] = 1.0;
  }

  // The exact place of node i in layer k.
  std::vector<double> Exact(int k, int i) { return Turned(PositionOf(0, i), _LayerAngles[k]); }
  VyrQelStNode* NodeAt(int k, int i) { return _LayerNodes[static_cast<std::size_t>(k) * _NbNodes + i]; }
  const double* NodeCoordinates(int k, int i) { return NodeAt(k, i)->GetCoordinates(); }
  // The lateral quadrangle between layers k − 1 and k from boundary node i to i + 1.
  VyrQelStFace* LateralFace(int k, int i)
  {
    return laterals[static_cast<std::size_t>((k - 1) * _NbBoundaryNodes + i)];
  }
  std::vector<double> BoundaryCoordinates()
  {
    std::vector<double> all;
    for (int k = 1; k < _NbLayers; ++k)
      for (int i = 0; i < _NbBoundaryNodes; ++i)
        all.insert(all.end(), NodeCoordinates(k, i), NodeCoordinates(k, i) + 3);
    return all;
  }
  int Count() const { return _NbNodes; }
  int Boundary() const { return _NbBoundaryNodes; }
  unsigned char& TargetGiven() { return _TargetGiven; }
  std::vector<double>& Angles() { return _LayerAngles; }

  VyrQelExtIStPartition2D* face = nullptr;
  VyrQelExtIStPartition2D* lateral = nullptr;
  std::vector<VyrQelStNode*> order;
  std::vector<VyrQelStFace*> laterals;
};

// The studio outlives the spec that borrows its nodes.
struct RevolvedRectangle
{
  RevolvedRectangle(int layers, double stretch, double sense = 1.0)
      : studio(new TolerantStudio()),
        test(studio, new VyrQelStModifNotification())
  {
    sweep.Build(test, layers, stretch, sense);
  }
  TolerantStudio* studio;
  VyrTestStudio test;
  OpenRevolution sweep;
};

void ExpectNear(const double* actual, const std::vector<double>& expected, double tolerance)
{
  for (int c = 0; c < 3; ++c)
    EXPECT_NEAR(actual[c], expected[static_cast<std::size_t>(c)], tolerance);
}
}  // namespace

TEST(RevolutionSweep, PutsEveryNodeAtItsExactTurnedPlaceWhicheverTheSense)
{
  // The inner boundary nodes stand 1 % off their turned place, as a mapped lateral mesh leaves them.
  for (const double sense : {1.0, -1.0})
  {
    SCOPED_TRACE(sense);
    const int layers = 4;
    RevolvedRectangle rectangle(layers, 1.01, sense);
    OpenRevolution& sweep = rectangle.sweep;
    // The hand-made laterals share the source's boundary nodes without edge partitions between
    // them: the turn must add no fault of its own to those the validator finds there.
    const std::vector<std::string> faults = VyrValidateStudio(*rectangle.studio);
    ASSERT_TRUE(sweep.IsRevolution());
    ASSERT_EQ(sweep.SweepByRevolution(), S_OK);
    for (int k = 1; k <= layers; ++k)
      for (int i = 0; i < sweep.Count(); ++i)
      {
        SCOPED_TRACE(100 * k + i);
        ExpectNear(sweep.PositionOf(k, i), sweep.Exact(k, i), 1e-9);
        if (i < sweep.Boundary() && k < layers)
          ExpectNear(sweep.NodeCoordinates(k, i), sweep.Exact(k, i), 1e-9);
      }
    EXPECT_EQ(VyrValidateStudio(*rectangle.studio), faults);
  }
}

TEST(RevolutionSweep, StretchedLateralEdgesRefuseTheTurnAndMoveNothing)
{
  RevolvedRectangle rectangle(4, 1.5);
  const std::vector<double> before = rectangle.sweep.BoundaryCoordinates();
  EXPECT_EQ(rectangle.sweep.SweepByRevolution(), E_FAIL);
  EXPECT_EQ(rectangle.sweep.BoundaryCoordinates(), before);
}

TEST(RevolutionSweep, GivenTargetKeepsItsInterior)
{
  const int layers = 3;
  RevolvedRectangle rectangle(layers, 1.0);
  OpenRevolution& sweep = rectangle.sweep;
  sweep.TargetGiven() = 1;
  const double kept[3] = {7.0, 8.0, 9.0};
  std::copy(kept, kept + 3, sweep.PositionOf(layers, sweep.Boundary()));
  ASSERT_EQ(sweep.SweepByRevolution(), S_OK);
  ExpectNear(sweep.PositionOf(layers, sweep.Boundary()), {7.0, 8.0, 9.0}, 0.0);
  ExpectNear(sweep.PositionOf(layers - 1, sweep.Boundary()), sweep.Exact(layers - 1, sweep.Boundary()), 1e-9);
}

TEST(RevolutionSweep, NeedsThreeLayersAndAngles)
{
  EXPECT_FALSE(RevolvedRectangle(2, 1.0).sweep.IsRevolution());
  RevolvedRectangle rectangle(3, 1.0);
  EXPECT_TRUE(rectangle.sweep.IsRevolution());
  rectangle.sweep.Angles().clear();
  EXPECT_FALSE(rectangle.sweep.IsRevolution());
  EXPECT_EQ(rectangle.sweep.SweepByRevolution(), E_UNEXPECTED);
}

TEST(RevolutionSweep, CornerAnglesOfCoincidentOrOpposedSides)
{
  OpenRevolution spec;
  const double apex[3] = {0, 0, 0};
  const double x[3] = {1, 0, 0};
  const double y[3] = {0, 2, 0};
  const double minusX[3] = {-3, 0, 0};
  struct Case
  {
    const double* p1;
    const double* p2;
    HRESULT result;
    double angle;
  };
  const Case cases[] = {
      {x, y, S_OK, std::numbers::pi / 2.0},
      {x, minusX, S_OK, std::numbers::pi},
      {x, x, S_OK, 0.0},
      {apex, y, E_FAIL, 0.0},  // a side of no length
      {nullptr, y, E_UNEXPECTED, 0.0},
  };
  for (const Case& c : cases)
  {
    double angle = -1.0;
    EXPECT_EQ(spec.ComputeAngle(apex, c.p1, c.p2, angle), c.result);
    EXPECT_NEAR(angle, c.angle, 1e-12);
  }
}

// Inner boundary nodes 5 % off their turned place move by more than a quarter of their shortest
// lateral edge, so the corners of the source's interior are tested at every layer: turned copies keep
// their angles and the turn stands; against a source node that no longer stands where its layer
// position says, the corners open and every boundary node is put back.
TEST(RevolutionSweep, MovedBoundaryNodesStandOnlyWhileTheInnerCornersKeepTheirAngles)
{
  for (const bool displaced : {false, true})
  {
    SCOPED_TRACE(displaced ? "source node displaced" : "source as laid");
    const int layers = 4;
    RevolvedRectangle rectangle(layers, 1.05);
    OpenRevolution& sweep = rectangle.sweep;
    if (displaced)
    {
      const double corner[3] = {2.1, 0.0, 0.1};
      sweep.order[static_cast<std::size_t>(sweep.Boundary())]->GetPosition()->SetCoordinates(corner);
    }
    const std::vector<double> before = sweep.BoundaryCoordinates();
    if (displaced)
    {
      EXPECT_EQ(sweep.SweepByRevolution(), E_FAIL);
      EXPECT_EQ(sweep.BoundaryCoordinates(), before);
      continue;
    }
    ASSERT_EQ(sweep.SweepByRevolution(), S_OK);
    for (int k = 1; k < layers; ++k)
      for (int i = 0; i < sweep.Boundary(); ++i)
      {
        SCOPED_TRACE(100 * k + i);
        ExpectNear(sweep.NodeCoordinates(k, i), sweep.Exact(k, i), 1e-9);
      }
  }
}

TEST(RevolutionSweep, LayerAnglesOfTheOtherSenseTurnAboutTheReversedAxis)
{
  // The layers stand a quarter turn about +z while their angles count the other way: only the
  // reversed axis brings node 0 onto its place in layer 1, and every node still comes out at its
  // place.
  const int layers = 4;
  RevolvedRectangle rectangle(layers, 1.01);
  OpenRevolution& sweep = rectangle.sweep;
  for (double& angle : sweep.Angles())
    angle = -angle;
  ASSERT_EQ(sweep.SweepByRevolution(), S_OK);
  for (int k = 1; k <= layers; ++k)
    for (int i = 0; i < sweep.Count(); ++i)
    {
      SCOPED_TRACE(100 * k + i);
      const std::vector<double> place = Turned(sweep.PositionOf(0, i), -sweep.Angles()[k]);
      ExpectNear(sweep.PositionOf(k, i), place, 1e-9);
      if (i < sweep.Boundary() && k < layers)
        ExpectNear(sweep.NodeCoordinates(k, i), place, 1e-9);
    }
}

// A lateral quadrangle that a volume element already stands on (here a stand-in son) fixes its four
// nodes: they keep their places while the others turn. An edge from a fixed node that runs close to
// the guide direction, here a diagonal to the previous layer, makes the turn give up and puts every
// boundary node back.
TEST(RevolutionSweep, FixedLateralNodesStayAndAnEdgeAlongTheGuideUndoesTheTurn)
{
  for (const bool diagonal : {false, true})
  {
    SCOPED_TRACE(diagonal ? "diagonal along the guide" : "quadrangles only");
    const int layers = 4;
    RevolvedRectangle rectangle(layers, 1.01);
    OpenRevolution& sweep = rectangle.sweep;
    VyrQelStFace* standing = sweep.LateralFace(3, 3);  // nodes [2, 3], [2, 4], [3, 3] and [3, 4]
    VyrQelStObject* element = sweep.LateralFace(1, 0);
    ASSERT_EQ(standing->AddSon(element, 2), S_OK);
    struct Unstand
    {
      ~Unstand() { (void)face->RemoveSon(son); }
      VyrQelStFace* face;
      VyrQelStObject* son;
    } unstand{standing, element};
    if (diagonal)
    {
      ASSERT_NE(rectangle.test.EdgeBetween(sweep.lateral, sweep.NodeAt(2, 3), sweep.NodeAt(1, 2)), nullptr);
    }
    const std::vector<double> before = sweep.BoundaryCoordinates();
    if (diagonal)
    {
      EXPECT_EQ(sweep.SweepByRevolution(), E_FAIL);
      EXPECT_EQ(sweep.BoundaryCoordinates(), before);
      continue;
    }
    ASSERT_EQ(sweep.SweepByRevolution(), S_OK);
    for (int k = 1; k < layers; ++k)
      for (int i = 0; i < sweep.Boundary(); ++i)
      {
        SCOPED_TRACE(100 * k + i);
        const bool fixed = (k == 2 || k == 3) && (i == 3 || i == 4);
        const double* at = before.data() + 3 * ((k - 1) * sweep.Boundary() + i);
        ExpectNear(sweep.NodeCoordinates(k, i), fixed ? std::vector<double>(at, at + 3) : sweep.Exact(k, i),
                   1e-9);
        ExpectNear(sweep.PositionOf(k, i),
                   std::vector<double>(sweep.NodeCoordinates(k, i), sweep.NodeCoordinates(k, i) + 3), 0.0);
      }
  }
}
