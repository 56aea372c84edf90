// Portions of the contour of a one-face domain of a loaded box, between positions on the contour.
#include "../VyrQelTopologyBase/LoadedBox.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopPositionOnContour.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWireOnContour.h"
#include "VyrQelTraceServices.h"
#include "VyrTopologyValidator.h"
#include "VyrTrace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace
{
std::unique_ptr<VyrQelTopPositionOnContour> At(VyrQelTopDomainContour* contour, double abscissa)
{
  return std::unique_ptr<VyrQelTopPositionOnContour>(
      VyrQelTopPositionOnContour::CreatePositionOnContour(contour, abscissa, nullptr));
}
}  // namespace

TEST(WireOnContour, APortionFollowsItsContourBetweenItsTwoEnds)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopDomainContour* contour = nullptr;
  ASSERT_NE(box.DomainOn(box.faces[box.CadFace(1)], contour), nullptr);
  const double length = contour->GetLengthOnTess();
  ASSERT_GT(length, 0.0);

  const auto origin = At(contour, 0.0);
  const auto middle = At(contour, 0.6 * length);
  const auto last = At(contour, length);
  ASSERT_TRUE(origin && middle && last);
  EXPECT_NE(origin->GetVertex(), nullptr);  // the contour starts at a corner
  EXPECT_EQ(middle->GetVertex(), nullptr);
  EXPECT_EQ(At(contour, length * 1.01), nullptr);
  EXPECT_EQ(VyrQelTopPositionOnContour::CreatePositionOnContour(nullptr, 0.0, nullptr), nullptr);

  std::unique_ptr<VyrQelTopWireOnContour> first(
      VyrQelTopWireOnContour::CreateWireOnContour(origin.get(), middle.get()));
  std::unique_ptr<VyrQelTopWireOnContour> second(
      VyrQelTopWireOnContour::CreateWireOnContour(middle.get(), last.get()));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->GetContour(), contour);
  EXPECT_NEAR(first->GetLengthOnTess(), 0.6 * length, 1e-6 * length);
  EXPECT_NEAR(second->GetLengthOnTess(), 0.4 * length, 1e-6 * length);
  EXPECT_EQ(first->IsAbsOnWireSide(0.0), 1);
  EXPECT_EQ(first->IsAbsOnWireSide(0.3 * length), 1);
  EXPECT_EQ(first->IsAbsOnWireSide(0.85 * length), 0);
  EXPECT_EQ(first->IsAbsOnWireSide(2.0 * length), 0);

  // 0.6 of a rectangle's perimeter from a corner lies on its third side.
  VyrQelListOfTopologicalObject edges(1);
  first->GetArrayOfEdges(edges);
  EXPECT_EQ(edges.Size(), 3);
  const auto near = At(contour, 0.6 * length + 1e-3);
  std::unique_ptr<VyrQelTopWireOnContour> short_(VyrQelTopWireOnContour::CreateWireOnContour(middle.get(), near.get()));
  ASSERT_NE(short_, nullptr);
  short_->GetArrayOfEdges(edges);
  EXPECT_EQ(edges.Size(), 1);

  VyrQelTopPositionOnContour* ofA = nullptr;
  VyrQelTopPositionOnContour* ofB = nullptr;
  EXPECT_EQ(VyrQelTopWireOnContour::AreConnected(first.get(), first.get(), ofA, ofB), 1);
  VyrQelTopPositionOnContour* start = nullptr;
  VyrQelTopPositionOnContour* end = nullptr;
  first->GetExtremities(start, end);
  EXPECT_EQ(ofA, start);
  EXPECT_EQ(ofB, end);
  // The two portions close the contour: they meet at its origin corner, the pair tried first, and
  // where the first ends the second starts.
  EXPECT_EQ(VyrQelTopWireOnContour::AreConnected(first.get(), second.get(), ofA, ofB), 1);
  EXPECT_EQ(ofA, start);
  VyrQelTopPositionOnContour* secondStart = nullptr;
  VyrQelTopPositionOnContour* secondEnd = nullptr;
  second->GetExtremities(secondStart, secondEnd);
  EXPECT_EQ(ofB, secondEnd);
  EXPECT_TRUE(VyrQelTopPositionOnContour::AreOnSameLocation(end, secondStart));
  EXPECT_EQ(VyrQelTopWireOnContour::CreateWireOnContour(nullptr, middle.get()), nullptr);
  ExpectTopologySound(*box.manager);
}

// A position on a contour dumps its contour, its abscissa, its place and the edge and vertex under
// it: the contour's start is a corner, its middle point lies inside an edge.
TEST(WireOnContour, APositionOnTheContourDumpsWhereItStands)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopDomainContour* contour = nullptr;
  ASSERT_NE(box.DomainOn(box.faces[box.CadFace(1)], contour), nullptr);
  const double length = contour->GetLengthOnTess();
  const auto dumpOf = [](const VyrQelTopPositionOnContour& position) {
    VyrTrace* print = VyrQelTraceServices::_Print;
    const bool wasActive = print->IsActive();
    print->SetActive(true);
    print->StartCapture();
    position.Dump();
    std::string text = print->GetCapture();
    print->ClearCapture();
    print->WriteToStandardOutput();
    print->SetActive(wasActive);
    return text;
  };
  char header[128];
  std::snprintf(header, sizeof header, " \n******* Begin PositionOnContour dump ***********\nContour : %u (length= %f\n",
                contour->GetTag(), length);
  for (const double ratio : {0.0, 0.6})
  {
    SCOPED_TRACE(ratio);
    const auto position = At(contour, ratio * length);
    ASSERT_NE(position, nullptr);
    const std::string dump = dumpOf(*position);
    EXPECT_EQ(dump.rfind(header, 0), 0u) << dump;
    char abscissa[64];
    std::snprintf(abscissa, sizeof abscissa, "Abscissa on contour = %f\n", ratio * length);
    EXPECT_NE(dump.find(abscissa), std::string::npos) << dump;
    double xyz[3];
    position->GetCoordinates(xyz);
    char place[128];
    std::snprintf(place, sizeof place, "Coordinates at position : x=%f, y=%f, z=%f\n", xyz[0], xyz[1], xyz[2]);
    EXPECT_NE(dump.find(place), std::string::npos) << dump;
    EXPECT_NE(dump.find("  Edge seen by pointOnEdge : " + std::to_string(position->GetEdge()->GetTag()) + "\n"),
              std::string::npos)
        << dump;
    const unsigned vertex = position->GetVertex() ? position->GetVertex()->GetTag() : 0u;
    EXPECT_NE(dump.find("  Vertex seen by pointOnEdge : " + std::to_string(vertex) + "\n"), std::string::npos) << dump;
    EXPECT_EQ(ratio == 0.0, vertex != 0u);
    EXPECT_TRUE(dump.ends_with(" ******* End   PositionOnContour dump ***********\n")) << dump;
  }
}
