// Portions of the contour of a one-face domain of a loaded box, between positions on the contour.
#include "../VyrQelTopologyBase/LoadedBox.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopPositionOnContour.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopWireOnContour.h"
#include "VyrQelTopVertex.h"
#include "VyrTestDevLog.h"
#include "VyrTestPrinted.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace
{
// Hands the caller ownership of the position the factory makes. A null from the factory stays a
// null pointer here, so a test can check for a refused abscissa with the same call.
std::unique_ptr<VyrQelTopPositionOnContour> At(VyrQelTopDomainContour* contour, double abscissa)
{
  return std::unique_ptr<VyrQelTopPositionOnContour>(
      VyrQelTopPositionOnContour::CreatePositionOnContour(contour, abscissa, nullptr));
}
}  // namespace

// Cuts one closed contour at 0.6 of its length into two portions that share the cut, then checks
// their lengths, the edges they cover and how they meet. With a length of 100 they run from 0 to
// 60 and from 60 to 100.
TEST(WireOnContour, APortionFollowsItsContourBetweenItsTwoEnds)
{
  // Declared first and so destroyed last: the positions and portions made on the box's contour are
  // gone before the box is.
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopDomainContour* contour = nullptr;
  // The contour comes back through the second argument; the returned domain only tells whether
  // there is one.
  ASSERT_NE(box.DomainOn(box.faces[box.CadFace(1)], contour), nullptr);
  const double length = contour->GetLengthOnTess();
  ASSERT_GT(length, 0.0);

  const auto origin = At(contour, 0.0);
  const auto middle = At(contour, 0.6 * length);
  // The full length is still a valid abscissa, while one percent more is refused below and not
  // wrapped round to the start. On this closed contour it is the same corner as abscissa 0, held
  // as a separate position.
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
  // The portion covers 0 to 0.6 of the length, its start included, so 0.3 is on it and 0.85 is on
  // the other portion. Twice the length would land on the origin if abscissae wrapped round; the
  // answer 0 shows that they do not.
  EXPECT_EQ(first->IsAbsOnWireSide(0.0), 1);
  EXPECT_EQ(first->IsAbsOnWireSide(0.3 * length), 1);
  EXPECT_EQ(first->IsAbsOnWireSide(0.85 * length), 0);
  EXPECT_EQ(first->IsAbsOnWireSide(2.0 * length), 0);

  // 0.6 of a rectangle's perimeter from a corner lies on its third side.
  VyrQelListOfTopologicalObject edges(1);
  // For sides a and b the third side runs from a+b to 2a+b, and the cut lies at 1.2(a+b). It falls
  // on that side as long as b is less than 4a: with 100 and 60, 192 lies between 160 and 260.
  first->GetArrayOfEdges(edges);
  EXPECT_EQ(edges.Size(), 3);
  const auto near = At(contour, 0.6 * length + 1e-3);
  std::unique_ptr<VyrQelTopWireOnContour> short_(VyrQelTopWireOnContour::CreateWireOnContour(middle.get(), near.get()));
  ASSERT_NE(short_, nullptr);
  // The list still holds the three edges of the first portion. A size of 1 afterwards shows that
  // the call replaces the contents and does not append to them.
  short_->GetArrayOfEdges(edges);
  EXPECT_EQ(edges.Size(), 1);

  VyrQelTopPositionOnContour* ofA = nullptr;
  VyrQelTopPositionOnContour* ofB = nullptr;
  // Asked about itself, a portion is connected, and the pair given back is its own start and end,
  // although these two lie at different places.
  EXPECT_EQ(VyrQelTopWireOnContour::AreConnected(first.get(), first.get(), ofA, ofB), 1);
  VyrQelTopPositionOnContour* start = nullptr;
  VyrQelTopPositionOnContour* end = nullptr;
  first->GetExtremities(start, end);
  // Compared as pointers: the positions given back are the very objects that GetExtremities
  // returns.
  EXPECT_EQ(ofA, start);
  EXPECT_EQ(ofB, end);
  // The two portions close the contour: they meet at its origin corner, the pair tried first, and
  // where the first ends the second starts.
  EXPECT_EQ(VyrQelTopWireOnContour::AreConnected(first.get(), second.get(), ofA, ofB), 1);
  EXPECT_EQ(ofA, start);
  VyrQelTopPositionOnContour* secondStart = nullptr;
  VyrQelTopPositionOnContour* secondEnd = nullptr;
  second->GetExtremities(secondStart, secondEnd);
  // The start at abscissa 0 and the end at the full length count as meeting, so the connection is
  // judged by place and not by equal abscissae. Only this pair is reported; the meeting at the cut
  // is checked separately below.
  EXPECT_EQ(ofB, secondEnd);
  EXPECT_TRUE(VyrQelTopPositionOnContour::AreOnSameLocation(end, secondStart));
  EXPECT_EQ(VyrQelTopWireOnContour::CreateWireOnContour(nullptr, middle.get()), nullptr);
  ExpectTopologySound(*box.manager);
}

// The print of a portion from the contour's first corner to 0.6 of its length: its length, its
// contour, where it starts (at the corner, abscissa 0) and ends (inside the third side), and the
// three sides it covers, all active.
TEST(WireOnContour, APortionPrintsItsEndsAndTheEdgesItCovers)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopDomainContour* contour = nullptr;
  ASSERT_NE(box.DomainOn(box.faces[box.CadFace(1)], contour), nullptr);
  const double length = contour->GetLengthOnTess();
  const auto origin = At(contour, 0.0);
  const auto middle = At(contour, 0.6 * length);
  ASSERT_TRUE(origin && middle);
  std::unique_ptr<VyrQelTopWireOnContour> portion(
      VyrQelTopWireOnContour::CreateWireOnContour(origin.get(), middle.get()));
  ASSERT_NE(portion, nullptr);
  const std::string dump = VyrTestPrinted([&] { portion->Dump(); });
  char expected[256];
  std::snprintf(expected, sizeof expected,
                " \n******* Begin TopWireOnContour dump ***********\nTag of wire : %u\nlength of : %f\n"
                "wire on contour: %u (length=%f)\nFirst position on contour\n  absOnContour= %f\n",
                portion->GetTag(), 0.6 * length, contour->GetTag(), length, 0.0);
  // Searching backwards from index 0 can match only at the very beginning, so this is a
  // starts-with test.
  EXPECT_EQ(dump.rfind(expected, 0), 0u) << dump;
  std::snprintf(expected, sizeof expected, "  First vertex on wire on contour : %u\n  First point coordinates  ",
                origin->GetVertex()->GetTag());
  EXPECT_NE(dump.find(expected), std::string::npos) << dump;
  // The cut lies inside an edge, so there is no vertex and its tag prints as 0.
  std::snprintf(expected, sizeof expected,
                "\nLast position on contour\n  absOnContour= %f\n  Last edge on wire on contour : %u\n"
                "  Last vertex on wire on contour : 0\n",
                0.6 * length, middle->GetEdge()->GetTag());
  EXPECT_NE(dump.find(expected), std::string::npos) << dump;
  EXPECT_NE(dump.find("\nDump list of 3 current edges seen in wireOnContour:\n"), std::string::npos) << dump;
  int active = 0;
  // The space after "edge" keeps the heading "current edges" out of the count. For each hit, the
  // five characters from the next bracket on give the state, and either accepted form adds one.
  for (std::size_t at = dump.find(" current edge "); at != std::string::npos; at = dump.find(" current edge ", at + 1))
    active += dump.compare(dump.find('(', at), 5, "(A,N)") == 0 || dump.compare(dump.find('(', at), 5, "(A,E)") == 0;
  EXPECT_EQ(active, 3);
  const std::string last = " ******* End   TopWireOnContour dump ***********\n";
  EXPECT_EQ(dump.compare(dump.size() - last.size(), last.size(), last), 0);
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
  char header[128];
  std::snprintf(header, sizeof header, " \n******* Begin PositionOnContour dump ***********\nContour : %u (length= %f\n",
                contour->GetTag(), length);
  // One position on a vertex and one inside an edge, so both forms of the vertex line are covered.
  for (const double ratio : {0.0, 0.6})
  {
    SCOPED_TRACE(ratio);
    const auto position = At(contour, ratio * length);
    ASSERT_NE(position, nullptr);
    const std::string dump = VyrTestPrinted([&] { position->Dump(); });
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
    // The exact comparison is sound because the ratio is the literal from the list, not a computed
    // value.
    EXPECT_EQ(ratio == 0.0, vertex != 0u);
    EXPECT_TRUE(dump.ends_with(" ******* End   PositionOnContour dump ***********\n")) << dump;
  }
}

// A portion runs along one contour: ends on the contours of two faces make none, and say why.
TEST(WireOnContour, EndsOnTwoContoursMakeNoPortion)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopDomainContour* one = nullptr;
  VyrQelTopDomainContour* other = nullptr;
  ASSERT_NE(box.DomainOn(box.faces[box.CadFace(1)], one), nullptr);
  ASSERT_NE(box.DomainOn(box.faces[box.CadFace(2)], other), nullptr);
  // Without two distinct contours the refusal below would prove nothing about ends on different
  // ones.
  ASSERT_NE(one, other);
  const auto first = At(one, 0.3 * one->GetLengthOnTess());
  const auto last = At(other, 0.3 * other->GetLengthOnTess());
  ASSERT_TRUE(first && last);
  // Has to exist before the call, since the reason for the refusal is read from what is logged
  // during it.
  const VyrTestDevLogCapture log;
  EXPECT_EQ(VyrQelTopWireOnContour::CreateWireOnContour(first.get(), last.get()), nullptr);
  EXPECT_TRUE(log.Holds("First and last position of wireOnContour are not in same contour")) << log.Text();
  ExpectTopologySound(*box.manager);
}
