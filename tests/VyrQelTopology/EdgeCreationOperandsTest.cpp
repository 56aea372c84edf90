// The modifier's edge creations refuse what they cannot build: missing vertices or face, an edge from
// a vertex to itself, a curve of a single point, a count of objects that does not fit, coordinates
// that are no whole points. And a chain of existing edges becomes one wire, which refuses edges that
// do not follow each other and grows by an edge that does.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopVertex.h"
#include "VyrRawColl.h"
#include "VyrTestPrinted.h"
#include "VyrTopologyValidator.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// A 30 x 30 square with a vertex in the middle of its lower and upper sides: the edge between those
// two would cross the face, but each operand that is missing or out of range stops it before any
// operator runs, and the topology keeps its edges.
TEST(EdgeCreationOperands, AnEdgeOnAFaceRefusesOperandsItCannotBuildFrom)
{
  VyrTestBuiltTopology built(SquareWithMidSideVertices(), 5.0);
  ASSERT_EQ(built.built, S_OK);
  VyrQelTopManager& manager = built.Manager();
  VyrQelTopVertex* low = VertexAt(manager, 15.0, 0.0);
  VyrQelTopVertex* high = VertexAt(manager, 15.0, 30.0);
  ASSERT_TRUE(low && high);
  VyrQelTopFace* face = manager.GetFirstFace();
  ASSERT_NE(face, nullptr);
  VyrQelTessCurve* curve = low->GetPointOnSupport()->ComputeSymetricPath(high->GetPointOnSupport(), nullptr);
  ASSERT_NE(curve, nullptr);
  const double point[3] = {15.0, 0.0, 0.0};
  auto* dot = new VyrQelTessCurve(1, point, 1, nullptr);
  VyrQelListOfTopologicalObject three(1);
  for (VyrQelTopVertex* vertex : {low, high, VertexAt(manager, 0.0, 0.0)})
    three.Append(vertex);
  const double reals[2] = {0.0, 0.0};
  const int integers[2] = {0, 0};
  VyrRawColl<double> none;
  VyrRawColl<double> partPoint;
  partPoint.Append(15.0);
  partPoint.Append(15.0);
  VyrRawColl<double> pointAndAHalf;
  for (double value : {15.0, 15.0, 0.0, 16.0})
    pointAndAHalf.Append(value);
  VyrRawColl<double> middle;
  for (double value : {15.0, 15.0, 0.0})
    middle.Append(value);
  const int edges = built.Active(VyrQelTopologicalDimension::Edge);
  VyrQelTopModifier& modifier = *built.modifier;

  struct Case
  {
    const char* what;
    std::function<HRESULT(VyrQelTopEdge*&, int&)> create;
    bool nullCurveTrace;
  };
  const std::vector<Case> cases = {
      {"short form without its face",
       [&](VyrQelTopEdge*& edge, int&) {
         return modifier.CreateEdgeOnFace(low, high, nullptr, nullptr, curve, nullptr, edge);
       },
       false},
      {"short form from a vertex to itself without an outer edge",
       [&](VyrQelTopEdge*& edge, int&) {
         return modifier.CreateEdgeOnFace(low, low, face, nullptr, curve, nullptr, edge);
       },
       false},
      {"short form on a curve of one point",
       [&](VyrQelTopEdge*& edge, int&) {
         return modifier.CreateEdgeOnFace(low, high, face, nullptr, dot, nullptr, edge);
       },
       true},
      {"long form without its second vertex",
       [&](VyrQelTopEdge*& edge, int& found) {
         return modifier.CreateEdgeOnFace(low, nullptr, face, nullptr, curve, nullptr, 0, nullptr, nullptr,
                                          nullptr, 0, edge, found);
       },
       false},
      {"long form with a count and no objects",
       [&](VyrQelTopEdge*& edge, int& found) {
         return modifier.CreateEdgeOnFace(low, high, face, nullptr, curve, nullptr, 1, nullptr, reals,
                                          integers, 0, edge, found);
       },
       false},
      {"long form from a vertex to itself with no count",
       [&](VyrQelTopEdge*& edge, int& found) {
         return modifier.CreateEdgeOnFace(low, low, face, nullptr, curve, nullptr, 0, nullptr, nullptr,
                                          nullptr, 0, edge, found);
       },
       false},
      {"long form without its face",
       [&](VyrQelTopEdge*& edge, int& found) {
         return modifier.CreateEdgeOnFace(low, high, nullptr, nullptr, curve, nullptr, 0, nullptr, nullptr,
                                          nullptr, 0, edge, found);
       },
       false},
      {"long form on a curve of one point",
       [&](VyrQelTopEdge*& edge, int& found) {
         return modifier.CreateEdgeOnFace(low, high, face, nullptr, dot, nullptr, 0, nullptr, nullptr,
                                          nullptr, 0, edge, found);
       },
       true},
      {"long form with three objects where four are needed",
       [&](VyrQelTopEdge*& edge, int& found) {
         return modifier.CreateEdgeOnFace(low, high, face, nullptr, curve, nullptr, 1, &three, reals,
                                          integers, 0, edge, found);
       },
       false},
      {"long form with a negative count",
       [&](VyrQelTopEdge*& edge, int& found) {
         return modifier.CreateEdgeOnFace(low, high, face, nullptr, curve, nullptr, -1, &three, reals,
                                          integers, 0, edge, found);
       },
       false},
      {"coordinates form without coordinates",
       [&](VyrQelTopEdge*& edge, int&) {
         return modifier.CreateEdgeOnFaceFromCoor(low, high, face, nullptr, curve, low, high, none, edge);
       },
       false},
      {"coordinates form with part of a point",
       [&](VyrQelTopEdge*& edge, int&) {
         return modifier.CreateEdgeOnFaceFromCoor(low, high, face, nullptr, curve, low, high, partPoint,
                                                  edge);
       },
       false},
      {"coordinates form with a point and a part",
       [&](VyrQelTopEdge*& edge, int&) {
         return modifier.CreateEdgeOnFaceFromCoor(low, high, face, nullptr, curve, low, high, pointAndAHalf,
                                                  edge);
       },
       false},
      {"coordinates form without its end vertex",
       [&](VyrQelTopEdge*& edge, int&) {
         return modifier.CreateEdgeOnFaceFromCoor(low, high, face, nullptr, curve, low, nullptr, middle,
                                                  edge);
       },
       false},
      {"coordinates form on a curve of one point",
       [&](VyrQelTopEdge*& edge, int&) {
         return modifier.CreateEdgeOnFaceFromCoor(low, high, face, nullptr, dot, low, high, middle, edge);
       },
       true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    auto* stale = reinterpret_cast<VyrQelTopEdge*>(face);
    VyrQelTopEdge* edge = stale;
    int found = -1;
    HRESULT result = S_OK;
    const std::string text = VyrTestPrinted([&] { result = c.create(edge, found); });
    EXPECT_TRUE(FAILED(result));
    EXPECT_EQ(edge, nullptr);
    EXPECT_LE(found, 0);
    EXPECT_EQ(text.find("CurveOnSupport") != std::string::npos, c.nullCurveTrace) << text;
    EXPECT_EQ(built.Active(VyrQelTopologicalDimension::Edge), edges);
  }
  dot->Release();
  curve->Release();
  ExpectTopologySound(manager);
}

// The lower side of the square runs through its middle vertex in two edges; the right side is one
// edge. The two halves of the lower side become one wire holding both, with the tessellation of the
// whole side; the lower left half and the right side do not meet, and make no wire.
TEST(EdgeCreationOperands, AChainOfEdgesBecomesOneWireOnlyWhereItsEdgesFollowEachOther)
{
  VyrTestBuiltTopology built(SquareWithMidSideVertices(), 5.0);
  ASSERT_EQ(built.built, S_OK);
  VyrQelTopManager& manager = built.Manager();
  VyrQelTopEdge* left = ActiveEdgeBetween(manager, 0.0, 0.0, 15.0, 0.0);
  VyrQelTopEdge* right = ActiveEdgeBetween(manager, 15.0, 0.0, 30.0, 0.0);
  VyrQelTopEdge* side = ActiveEdgeBetween(manager, 30.0, 0.0, 30.0, 30.0);
  ASSERT_TRUE(left && right && side);
  VyrQelTopModifier& modifier = *built.modifier;
  const int edges = built.Active(VyrQelTopologicalDimension::Edge);

  const auto chain = [](std::initializer_list<VyrQelTopEdge*> edges) {
    VyrQelListOfTopologicalObject list(1);
    for (VyrQelTopEdge* edge : edges)
      list.Append(edge);
    return list;
  };
  VyrQelTopEdgeWire* wire = nullptr;
  VyrQelListOfTopologicalObject empty(1);
  EXPECT_EQ(modifier.CreateEdgeFromComponents(empty, 1, 0, wire), E_UNEXPECTED);
  VyrQelListOfTopologicalObject halves = chain({left, right});
  EXPECT_EQ(modifier.CreateEdgeFromComponents(halves, 0, 0, wire), E_UNEXPECTED);
  EXPECT_EQ(wire, nullptr);

  // The lower left half and the right side do not meet, in either direction; nor does a chain
  // whose second edge is missing go on.
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  VyrQelListOfTopologicalObject apart = chain({left, side});
  VyrQelListOfTopologicalObject broken = chain({left, nullptr});
  for (VyrQelListOfTopologicalObject* refused : {&apart, &broken})
    for (short orientation : {1, -1})
    {
      const std::string text = VyrTestPrinted(
          [&] { EXPECT_TRUE(FAILED(modifier.CreateEdgeFromComponents(*refused, orientation, 0, wire))); });
      EXPECT_EQ(wire, nullptr);
      EXPECT_NE(text.find("Inactivate Topo KO"), std::string::npos) << text;
    }
  EXPECT_EQ(built.Active(VyrQelTopologicalDimension::Edge), edges);

  left->GetCurrentVertices(start, end);
  const short leftToRight = VertexAt(manager, 15.0, 0.0) == end ? 1 : -1;
  ASSERT_EQ(modifier.CreateEdgeFromComponents(halves, leftToRight, 0, wire), S_OK);
  ASSERT_NE(wire, nullptr);
  EXPECT_EQ(wire->GetNumberOfComponents(), 2);
  ASSERT_NE(wire->GetCurveOnSupport(), nullptr);
  EXPECT_NEAR(wire->GetLengthOnTess(), 30.0, 1e-6);
  VyrQelTopVertex* first = nullptr;
  VyrQelTopVertex* last = nullptr;
  wire->GetCurrentVertices(first, last);
  EXPECT_TRUE((first == VertexAt(manager, 0.0, 0.0) && last == VertexAt(manager, 30.0, 0.0)) ||
              (first == VertexAt(manager, 30.0, 0.0) && last == VertexAt(manager, 0.0, 0.0)));
  // A wire already given back is not made again.
  EXPECT_EQ(modifier.CreateEdgeFromComponents(halves, leftToRight, 0, wire), E_UNEXPECTED);

  // The wire grows by the right side at the corner they share, and by no edge away from it.
  VyrQelTopEdge* top = ActiveEdgeBetween(manager, 15.0, 30.0, 30.0, 30.0);
  VyrQelTopVertex* corner = VertexAt(manager, 30.0, 0.0);
  ASSERT_TRUE(top && corner);
  EXPECT_TRUE(FAILED(modifier.AddEdgeInWire(side, nullptr, wire, 1)));
  const std::string text = VyrTestPrinted(
      [&] { EXPECT_TRUE(FAILED(modifier.AddEdgeInWire(top, VertexAt(manager, 30.0, 30.0), wire, 1))); });
  EXPECT_NE(text.find("Can t add"), std::string::npos) << text;
  EXPECT_EQ(wire->GetNumberOfComponents(), 2);
  ASSERT_EQ(modifier.AddEdgeInWire(side, corner, wire, 1), S_OK);
  EXPECT_EQ(wire->GetNumberOfComponents(), 3);
  EXPECT_NEAR(wire->GetLengthOnTess(), 60.0, 1e-6);
}
