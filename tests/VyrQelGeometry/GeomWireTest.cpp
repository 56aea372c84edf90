// Wires of CAD edges: chains through shared vertices, branch points, closed rings, joined gaps, the
// wire's curve and its tangent breaks.
#include "VyrEdge.h"
#include "VyrGeoFactory.h"
#include "VyrListPtrVyrCell.h"
#include "VyrMathTransformation.h"
#include "VyrQelGeomOperCreateWire.h"
#include "VyrQelGeomWire.h"
#include "VyrQelListOfPath.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelTessCurve.h"
#include "VyrQelWdnServices.h"
#include "VyrRawColldouble.h"
#include "VyrRawCollint.h"
#include "VyrTestBodies.h"
#include "VyrTestPrinted.h"
#include "VyrVertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
constexpr double kPi = 3.14159265358979323846;

// The edges of a body, each on the body's path (translated when asked).
struct Edges
{
  explicit Edges(VyrBody_var from, const double* shift = nullptr) : body(from)
  {
    EXPECT_EQ(VyrQelPathFactory::BuildFromObject(body.operator->(), path), S_OK);
    if (shift)
    {
      path->SetTransformation(VyrMathTransformation(VyrMathVector(shift)));
    }
    body->GetAllCells(cells, 1);
    for (int i = 1; i <= cells.Size(); ++i)
      paths.Append(path);
  }
  ~Edges() { path->Release(); }
  VyrBody_var body;
  VyrQelPath* path = nullptr;
  VyrListPtrVyrCell cells;
  VyrQelListOfPath paths;
};

int Ends(VyrQelGeomWire* wire)
{
  return wire->GetNumberOfEdges();
}
}  // namespace

TEST(GeomWire, SharedVerticesMakeOneChainAndBranchPointsStopIt)
{
  Edges wire(VyrTestBodies::Wire());
  VyrQelGeomOperCreateWire oper;
  ASSERT_EQ(oper.Initialize(wire.cells, wire.paths, nullptr), S_OK);
  ASSERT_EQ(oper.Compute(0.0), S_OK);
  ASSERT_EQ(oper.GetNumberOfWires(), 1);
  EXPECT_EQ(oper.GetWireAt(1), nullptr);
  VyrQelGeomWire* chain = oper.GetWireAt(0);
  ASSERT_EQ(chain->GetNumberOfEdges(), 2);
  EXPECT_FALSE(chain->IsLoop());
  EXPECT_NEAR(chain->GetLength(), 50.0 + 10.0 * kPi, 1e-3);
  // End to end: where one edge leaves off in wire order, the next begins.
  auto endOf = [&](int i, int last) {
    auto* edge = static_cast<VyrEdge*>(chain->GetCells()[i]);
    const int o = chain->GetOrientations()[i];
    return edge->GetVertex(last ? (o == 1 ? 1 : 0) : (o == 1 ? 0 : 1));
  };
  EXPECT_EQ(endOf(1, 1), endOf(2, 0));

  // The segment and the arc meet tangentially: no break.
  VyrRawColldouble breaks;
  EXPECT_EQ(chain->GetTangencyDiscontinuities(kPi / 18.0, 0.0, breaks), S_OK);
  EXPECT_EQ(breaks.Size(), 0);

  VyrQelTessCurve* curve = chain->GetCurve(0.01);
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(chain->GetCurve(0.5), curve);  // built once
  const int n = curve->GetNumberOfPoints();
  ASSERT_GT(n, 2);
  double first[3];
  double last[3];
  ASSERT_TRUE(endOf(1, 0)->GetPoint(first));
  ASSERT_TRUE(endOf(2, 1)->GetPoint(last));
  for (int k = 0; k < 3; ++k)
  {
    EXPECT_NEAR(curve->GetCoordinates()[k], first[k], 1e-4);
    EXPECT_NEAR(curve->GetCoordinates()[3 * (n - 1) + k], last[k], 1e-4);
  }
  EXPECT_FALSE(curve->IsClose());

  // Every corner of a box has three edges: twelve wires of one edge.
  Edges box(VyrTestBodies::Box());
  VyrQelGeomOperCreateWire boxOper;
  ASSERT_EQ(boxOper.Initialize(box.cells, box.paths, nullptr), S_OK);
  ASSERT_EQ(boxOper.Compute(0.0), S_OK);
  ASSERT_EQ(boxOper.GetNumberOfWires(), 12);
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(Ends(boxOper.GetWireAt(i)), 1);

  VyrQelListOfPath shorter;
  EXPECT_EQ(boxOper.Initialize(box.cells, shorter, nullptr), E_INVALIDARG);
  EXPECT_EQ(boxOper.GetNumberOfWires(), 0);
  EXPECT_EQ(boxOper.Compute(0.0), E_FAIL);
}

TEST(GeomWire, ARingIsOneLoopWithBreaksAtItsCorners)
{
  Edges plate(VyrTestBodies::Plate());
  VyrQelGeomOperCreateWire oper;
  ASSERT_EQ(oper.Initialize(plate.cells, plate.paths, nullptr), S_OK);
  ASSERT_EQ(oper.Compute(0.0), S_OK);
  ASSERT_EQ(oper.GetNumberOfWires(), 1);
  VyrQelGeomWire* ring = oper.GetWireAt(0);
  ASSERT_EQ(ring->GetNumberOfEdges(), 4);
  EXPECT_TRUE(ring->IsLoop());
  // It starts at its edge of the largest tag, run forwards.
  std::uint32_t largest = 0;
  for (int i = 1; i <= 4; ++i)
    largest = std::max(largest, ring->GetCells()[i]->GetTag());
  EXPECT_EQ(ring->GetCells()[1]->GetTag(), largest);
  EXPECT_EQ(ring->GetOrientations()[1], 1);

  VyrRawColldouble breaks;
  ring->GetTangencyDiscontinuities(kPi / 6.0, 0.0, breaks);
  ASSERT_EQ(breaks.Size(), 3);  // the closing corner is not between two edges in wire order
  EXPECT_GT(breaks[1], 0.0);
  EXPECT_LT(breaks[3], 300.0);
  ring->GetTangencyDiscontinuities(kPi / 6.0, 1000.0, breaks);
  EXPECT_EQ(breaks.Size(), 0);

  VyrQelTessCurve* curve = ring->GetCurve(0.1);
  ASSERT_NE(curve, nullptr);
  EXPECT_TRUE(curve->IsClose());

  // A copy has the same edges on the same paths; wires of other edges differ.
  auto* copy = new VyrQelGeomWire();
  ASSERT_EQ(copy->Copy(ring), S_OK);
  EXPECT_TRUE(copy->IsEqual(ring));
  EXPECT_EQ(copy->Copy(nullptr), E_FAIL);
  Edges wire(VyrTestBodies::Wire());
  VyrQelGeomOperCreateWire other;
  other.Initialize(wire.cells, wire.paths, nullptr);
  other.Compute(0.0);
  EXPECT_FALSE(ring->IsEqual(other.GetWireAt(0)));
  EXPECT_FALSE(ring->IsEqual(nullptr));
  // A wire kept beyond its operator lives on its own reference.
  ring->AddRef();
  oper.Initialize(wire.cells, wire.paths, nullptr);
  EXPECT_EQ(ring->GetNumberOfEdges(), 4);
  EXPECT_EQ(ring->Release(), 0);
  EXPECT_EQ(copy->Release(), 0);
}

TEST(GeomWire, NarrowGapsCloseOnlyBetweenEndsThatContinueEachOther)
{
  // The straight edge of two wire bodies, the second moved along it.
  auto straight = [](Edges& edges) {
    for (int i = 1; i <= edges.cells.Size(); ++i)
      if (std::fabs(VyrQelWdnServices::GetLength(static_cast<VyrEdge*>(edges.cells[i]), nullptr) - 50.0) < 1e-6)
        return edges.cells[i];
    return static_cast<VyrCell*>(nullptr);
  };
  struct Case
  {
    double shift;  // the second segment runs from shift to shift + 50 along x
    double tolerance;
    int wires;
  };
  const Case cases[] = {
    {50.01, 0.1, 1},   // its start 0.01 after the first one's end, same way: joined
    {50.01, 0.0, 2},   // no tolerance, no joining
    {50.5, 0.1, 2},    // too wide a gap
    {0.01, 0.1, 2},    // lying along the first one: the ends fold back
  };
  for (const Case& c : cases)
  {
    Edges first(VyrTestBodies::Wire());
    const double shift[3] = {c.shift, 0, 0};
    Edges second(VyrTestBodies::Wire(), shift);
    VyrListPtrVyrCell cells;
    cells.Append(straight(first));
    cells.Append(straight(second));
    VyrQelListOfPath paths;
    paths.Append(first.path);
    paths.Append(second.path);
    VyrQelGeomOperCreateWire oper;
    ASSERT_EQ(oper.Initialize(cells, paths, nullptr), S_OK);
    HRESULT computed = E_FAIL;
    const std::string printed = VyrTestPrinted([&] { computed = oper.Compute(c.tolerance); });
    ASSERT_EQ(computed, S_OK);
    EXPECT_EQ(oper.GetNumberOfWires(), c.wires) << c.shift << " " << c.tolerance;
    // Only ends that fold back are refused, each pair of them with a line on the trace channel.
    const std::string refused = "VyrQelGeomOperCreateWire::OrderEdges: Opposite tangent between edge=4 and "
                                "edge=4, pscal=-1.000000 \n";
    EXPECT_EQ(printed, c.shift < 1.0 ? refused + refused : std::string()) << c.shift;
    if (c.wires == 1)
    {
      EXPECT_EQ(oper.GetWireAt(0)->GetNumberOfEdges(), 2);
      EXPECT_FALSE(oper.GetWireAt(0)->IsLoop());
    }
  }
}

// A wire keeps only the edges it can use, in their order and with their own sense; lists of
// different sizes are refused and leave the wire empty.
TEST(GeomWire, InitializeKeepsOnlyEdgesWithAPathAndASense)
{
  Edges box(VyrTestBodies::Box());
  ASSERT_GE(box.cells.Size(), 4);
  VyrListPtrVyrCell vertices;
  box.body->GetAllCells(vertices, 0);
  ASSERT_GE(vertices.Size(), 1);
  VyrListPtrVyrCell cells;
  VyrQelListOfPath paths;
  VyrRawCollint orientations;
  const struct
  {
    VyrCell* cell;
    bool path;
    int orientation;
  } entries[] = {
      {box.cells[1], true, 1},  {vertices[1], true, 1}, {box.cells[2], true, 0},
      {box.cells[3], false, 1}, {nullptr, true, 1},     {box.cells[4], true, -1},
  };
  for (const auto& entry : entries)
  {
    cells.Append(entry.cell);
    paths.Append(entry.path ? box.path : nullptr);
    orientations.Append(entry.orientation);
  }
  auto* wire = new VyrQelGeomWire();
  ASSERT_EQ(wire->Initialize(cells, paths, orientations, 1, nullptr), S_OK);
  ASSERT_EQ(wire->GetNumberOfEdges(), 2);
  EXPECT_EQ(wire->GetCells()[1], box.cells[1]);
  EXPECT_EQ(wire->GetCells()[2], box.cells[4]);
  EXPECT_EQ(wire->GetOrientations()[1], 1);
  EXPECT_EQ(wire->GetOrientations()[2], -1);
  EXPECT_EQ(wire->GetSupports()[2], box.path);
  EXPECT_EQ(wire->IsLoop(), 1);
  EXPECT_GT(wire->GetLength(), 0.0);

  orientations.RemoveAll();
  orientations.Append(1);
  EXPECT_EQ(wire->Initialize(cells, paths, orientations, 0, nullptr), E_INVALIDARG);
  EXPECT_EQ(wire->GetNumberOfEdges(), 0);
  EXPECT_EQ(wire->Release(), 0);
}

// A ring of which one edge comes from a copy of the plate moved a little off it: the gaps at that
// edge's ends close, and the ring is a loop although it ends on another vertex than it starts on.
TEST(GeomWire, ARingClosedAcrossNarrowGapsIsALoop)
{
  Edges plate(VyrTestBodies::Plate());
  const double shift[3] = {0, 0, 0.01};
  Edges moved(VyrTestBodies::Plate(), shift);
  ASSERT_EQ(plate.cells.Size(), 4);
  for (int replaced = 1; replaced <= 4; ++replaced)
  {
    VyrListPtrVyrCell cells;
    VyrQelListOfPath paths;
    for (int i = 1; i <= 4; ++i)
    {
      cells.Append(i == replaced ? moved.cells[i] : plate.cells[i]);
      paths.Append(i == replaced ? moved.path : plate.path);
    }
    VyrQelGeomOperCreateWire oper;
    ASSERT_EQ(oper.Initialize(cells, paths, nullptr), S_OK);
    ASSERT_EQ(oper.Compute(0.1), S_OK);
    ASSERT_EQ(oper.GetNumberOfWires(), 1) << replaced;
    EXPECT_EQ(oper.GetWireAt(0)->GetNumberOfEdges(), 4) << replaced;
    EXPECT_TRUE(oper.GetWireAt(0)->IsLoop()) << replaced;
  }
}

// A sag finer than the modeller's resolution is not asked of the tessellation: the wire's curve is
// the one of a sag just above the resolution.
TEST(GeomWire, TheCurveIsNeverFinerThanTheResolution)
{
  auto points = [](double sag) {
    Edges wire(VyrTestBodies::Wire());
    VyrQelGeomOperCreateWire oper;
    EXPECT_EQ(oper.Initialize(wire.cells, wire.paths, nullptr), S_OK);
    EXPECT_EQ(oper.Compute(0.0), S_OK);
    VyrQelTessCurve* curve = oper.GetNumberOfWires() == 1 ? oper.GetWireAt(0)->GetCurve(sag) : nullptr;
    return curve ? curve->GetNumberOfPoints() : -1;
  };
  Edges wire(VyrTestBodies::Wire());
  const double resolution = static_cast<VyrEdge*>(wire.cells[1])->GetFactory()->GetResolution(0);
  ASSERT_GT(resolution, 0.0);
  const int atResolution = points(1.01 * resolution);
  ASSERT_GT(atResolution, 2);
  EXPECT_EQ(points(1e-12), atResolution);
  EXPECT_EQ(points(0.5 * resolution), atResolution);
}
