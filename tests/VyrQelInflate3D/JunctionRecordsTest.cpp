// The junction records on small books of sheets: quadrangles that share a line of studio edges on
// the y axis, each sheet a half-plane at its own angle about the axis.
#include "VyrMathConstants.h"
#include "VyrMathVector.h"
#include "VyrQelInflate3DJunction.h"
#include "VyrQelInflate3DJunctionSide.h"
#include "VyrQelInflate3DServices.h"
#include "VyrQelInflate3DVertex.h"
#include "VyrQelInflate3DVertexCopy.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStNode.h"
#include "VyrQelTraceServices.h"
#include "VyrTestStudio.h"
#include "VyrTrace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Type = VyrQelInflate3DJunctionType;
constexpr double kPi = VyrPI;

// Rounded, so that sheets on the axes lie exactly flat or square to one another.
double Round(double value) { return std::round(value * 1e9) / 1e9; }

// Sheets at the given angles about the y axis (angle 0 along +x, pi / 2 along +z), each of `length`
// quadrangles along the axis from y = 0.
struct Book
{
  Book(const std::vector<double>& angles, int length = 1)
  {
    for (int j = 0; j <= length; ++j)
      line.push_back(studio.AddNode(partition, 0, j, 0));
    for (int j = 0; j < length; ++j)
      edges.push_back(studio.EdgeBetween(partition, line[static_cast<std::size_t>(j)],
                                         line[static_cast<std::size_t>(j + 1)]));
    for (const double angle : angles)
    {
      std::vector<VyrQelStNode*> outer;
      for (int j = 0; j <= length; ++j)
        outer.push_back(studio.AddNode(partition, Round(std::cos(angle)), j, Round(std::sin(angle))));
      std::vector<VyrQelStFace*> row;
      for (std::size_t j = 0; j < static_cast<std::size_t>(length); ++j)
        row.push_back(studio.AddFace(partition, {line[j], line[j + 1], outer[j + 1], outer[j]}));
      sheets.push_back(row);
    }
    start = std::make_unique<VyrQelInflate3DVertex>(line.front());
    end = std::make_unique<VyrQelInflate3DVertex>(line.back());
  }

  // The junction along the whole line.
  std::unique_ptr<VyrQelInflate3DJunction> Junction()
  {
    auto junction = std::make_unique<VyrQelInflate3DJunction>();
    EXPECT_EQ(junction->SetEnds(edges, start.get(), end.get()), S_OK);
    return junction;
  }

  // The sheet of a face, or -1.
  int SheetOf(const VyrQelStObject* face) const
  {
    for (std::size_t s = 0; s < sheets.size(); ++s)
      if (std::find(sheets[s].begin(), sheets[s].end(), face) != sheets[s].end())
        return static_cast<int>(s);
    return -1;
  }
  std::vector<int> Sheets(const VyrQelStListOfObjects& faces) const
  {
    std::vector<int> order;
    for (int i = 0; i < faces.GetNumberOf(); ++i)
      order.push_back(SheetOf(faces[i]));
    return order;
  }

  VyrTestStudio studio;
  VyrQelExtIStPartition2D* partition = studio.AddFacePartition(1);
  std::vector<VyrQelStNode*> line;
  std::vector<VyrQelStEdge*> edges;
  std::vector<std::vector<VyrQelStFace*>> sheets;
  std::unique_ptr<VyrQelInflate3DVertex> start;
  std::unique_ptr<VyrQelInflate3DVertex> end;
};
}  // namespace

TEST(InflateJunction, AChainRunsFromItsStartWhicheverWayItIsGiven)
{
  Book book({0.0}, 3);
  const std::vector<VyrQelStEdge*>& edges = book.edges;
  VyrQelStNode* a = book.line.front();
  VyrQelStNode* b = book.line.back();

  VyrQelInflate3DEdgeChain chain;
  ASSERT_EQ(chain.SetEdges(edges, a, b), S_OK);
  EXPECT_EQ(chain.GetNodes(), book.line);
  // Given backwards: stored reversed, the start node still first.
  std::vector<VyrQelStEdge*> reversed(edges.rbegin(), edges.rend());
  ASSERT_EQ(chain.SetEdges(reversed, a, b), S_OK);
  EXPECT_EQ(chain.GetEdges(), edges);
  EXPECT_EQ(chain.GetNodes(), book.line);
  // From the other end.
  ASSERT_EQ(chain.SetEdges(edges, b, a), S_OK);
  EXPECT_EQ(chain.GetEdges(), reversed);
  EXPECT_EQ(chain.GetNodes().front(), b);
  EXPECT_EQ(chain.GetNodes().back(), a);

  // Refusals.
  EXPECT_EQ(chain.SetEdges(edges, nullptr, b), E_INVALIDARG);
  EXPECT_EQ(chain.SetEdges({}, a, b), E_INVALIDARG);
  EXPECT_EQ(chain.SetEdges({nullptr}, a, b), E_FAIL);
  EXPECT_EQ(chain.SetEdges(edges, book.line[1], book.line[2]), E_FAIL);      // the far edge misses the end
  EXPECT_EQ(chain.SetEdges({edges[1], edges[2]}, a, b), E_FAIL);             // neither end on the first edge
  EXPECT_EQ(chain.SetEdges({edges[0], edges[2], edges[1]}, a, b), E_FAIL);   // broken
  EXPECT_EQ(chain.SetEdges({edges[0], edges[1]}, a, book.line[1]), E_FAIL);  // both ends on the first edge
  // An open chain whose far edge also holds the start node.
  EXPECT_EQ(chain.SetEdges({edges[0], edges[0]}, a, b), E_FAIL);
  // A refused chain leaves the last one.
  EXPECT_EQ(chain.GetNodes(), std::vector<VyrQelStNode*>(book.line.rbegin(), book.line.rend()));
}

TEST(InflateJunction, AClosedChainEndsWhereItStarts)
{
  // A square loop of four edges in z = 0.
  VyrTestStudio studio;
  VyrQelExtIStPartition2D* partition = studio.AddFacePartition(1);
  VyrQelStNode* corners[4] = {studio.AddNode(partition, 0, 0), studio.AddNode(partition, 1, 0),
                              studio.AddNode(partition, 1, 1), studio.AddNode(partition, 0, 1)};
  std::vector<VyrQelStEdge*> loop;
  for (int i = 0; i < 4; ++i)
    loop.push_back(studio.EdgeBetween(partition, corners[i], corners[(i + 1) % 4]));
  VyrQelInflate3DVertex vertex(corners[0]);
  VyrQelInflate3DJunction junction;
  ASSERT_EQ(junction.SetEnds(loop, &vertex, &vertex), S_OK);
  EXPECT_EQ(junction.GetEdges(), loop);
  ASSERT_EQ(junction.GetNodes().size(), 5u);
  EXPECT_EQ(junction.GetNodes().front(), corners[0]);
  EXPECT_EQ(junction.GetNodes()[1], corners[1]);
  EXPECT_EQ(junction.GetNodes().back(), corners[0]);
  EXPECT_EQ(junction.GetStart(), &vertex);
  EXPECT_EQ(junction.GetEnd(), &vertex);
  EXPECT_EQ(junction.SetEnds(loop, nullptr, &vertex), E_INVALIDARG);
}

TEST(InflateJunction, EndsAreFoundByRecordNodeAndVertex)
{
  Book book({0.0}, 2);
  std::unique_ptr<VyrQelInflate3DJunction> junction = book.Junction();
  const std::vector<VyrQelStNode*>& line = book.line;
  EXPECT_EQ(junction->GetNextNode(book.start.get()), line[1]);
  EXPECT_EQ(junction->GetNextNode(book.end.get()), line[1]);
  EXPECT_EQ(junction->GetNextNode(nullptr), nullptr);
  EXPECT_EQ(junction->GetNeighbourNode(line[0]), line[1]);
  EXPECT_EQ(junction->GetNeighbourNode(line[2]), line[1]);
  EXPECT_EQ(junction->GetNeighbourNode(line[1]), nullptr);
  EXPECT_EQ(junction->GetEndEdge(book.start.get()), book.edges[0]);
  EXPECT_EQ(junction->GetEndEdge(book.end.get()), book.edges[1]);
  VyrQelInflate3DVertex inner(line[1]);
  EXPECT_EQ(junction->GetEndEdge(&inner), book.edges[0]);  // on the first edge too
  VyrQelInflate3DVertex elsewhere(book.studio.AddNode(book.partition, 5, 5, 5));
  EXPECT_EQ(junction->GetEndEdge(&elsewhere), nullptr);
  EXPECT_EQ(junction->GetEndVertex(line[0]), book.start.get());
  EXPECT_EQ(junction->GetEndVertex(line[2]), book.end.get());
  EXPECT_EQ(junction->GetEndVertex(line[1]), nullptr);

  // A side ends at copies: their vertex finds their own node.
  VyrQelStNode* split = book.studio.AddNode(book.partition, 0, 2, 0);
  auto* copy = new VyrQelInflate3DVertexCopy(split, book.end.get());
  VyrQelInflate3DJunctionSide side(nullptr);
  side.SetRecords(book.start.get(), copy);
  EXPECT_EQ(side.GetEndNodeAt(book.end.get()), split);
  EXPECT_EQ(side.GetEndNodeAt(book.start.get()), line[0]);
  EXPECT_EQ(side.GetEndNodeAt(&inner), nullptr);

  // Both end nodes are printed.
  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  print->ClearCapture();
  junction->Dump();
  const std::string printed = print->GetCapture();
  print->ClearCapture();
  print->SetActive(wasActive);
  EXPECT_EQ(printed, "    Start Vertex: 0.000000,   0.000000, 0.000000\n"
                     "    End Vertex: 0.000000,   2.000000, 0.000000\n");
}

TEST(InflateJunction, TypesFollowTheOpeningAnglesOfTheSheets)
{
  struct Case
  {
    const char* name;
    std::vector<double> angles;
    Type type;
  };
  const std::vector<Case> cases = {
      {"nearly flat", {0, 0.8 * kPi}, Type::Smooth},
      {"folded", {0, 0.7 * kPi}, Type::Sharp},
      {"a tee", {0, kPi / 2, kPi}, Type::Tee},
      {"a Y", {0, 2 * kPi / 3, 4 * kPi / 3}, Type::OpenFork},
      {"a fan", {0, 0.3, 0.6}, Type::ClosedFork},
      {"two pairs above 0.75 pi", {0, 0.8 * kPi, 1.6 * kPi}, Type::OpenFork},
      {"a cross", {0, kPi / 2, kPi, 3 * kPi / 2}, Type::Cross},
      {"a double tee", {0, kPi, kPi / 3, 2 * kPi / 3}, Type::OneSided},
      {"one sheet", {0}, Type::Other},
      {"five sheets", {0, 1, 2, 3, 4}, Type::Other},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Book book(c.angles);
    std::unique_ptr<VyrQelInflate3DJunction> junction = book.Junction();
    EXPECT_EQ(junction->GetType(), Type::Unclassified);
    EXPECT_EQ(junction->ComputeType(), S_OK);
    EXPECT_EQ(junction->GetType(), c.type);
  }
}

TEST(InflateJunction, FacesAreOrderedSheetBySheetAroundTheJunction)
{
  struct Case
  {
    const char* name;
    std::vector<double> angles;
    std::vector<int> order;  // the sheets, in the junction's order
  };
  const std::vector<Case> cases = {
      // The stem goes between the two halves of the through sheet.
      {"a tee", {kPi / 2, 0, kPi}, {1, 0, 2}},
      // The flattest pair become opposite.
      {"a cross", {0, kPi, kPi / 2, 3 * kPi / 2}, {0, 2, 1, 3}},
      // The stems between the through halves, nearest first.
      {"a double tee", {0, 2 * kPi / 3, kPi, kPi / 3}, {0, 3, 1, 2}},
      // Around the axis, from the narrowest consecutive pair.
      {"five sheets", {0, 0.95 * kPi, 0.3 * kPi, 1.4 * kPi, 1.6 * kPi}, {3, 4, 0, 2, 1}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Book book(c.angles);
    std::unique_ptr<VyrQelInflate3DJunction> junction = book.Junction();
    ASSERT_EQ(junction->ComputeType(), S_OK);
    ASSERT_EQ(junction->CollectFaces(), S_OK);
    EXPECT_EQ(book.Sheets(junction->GetFirstFaces()), c.order);
  }

  // Five sheets after ordering: the narrowest consecutive pair is the first.
  Book five({0, 0.95 * kPi, 0.3 * kPi, 1.4 * kPi, 1.6 * kPi});
  std::unique_ptr<VyrQelInflate3DJunction> junction = five.Junction();
  ASSERT_EQ(junction->ComputeType(), S_OK);
  ASSERT_EQ(junction->ComputeFaces(true), S_OK);
  EXPECT_EQ(junction->GetSmallestAngleIndex(), 0);
  ASSERT_EQ(junction->GetOrientations().size(), 5u);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(junction->GetOrientations()[static_cast<std::size_t>(i)],
              static_cast<VyrQelStFace*>(junction->GetFirstFaces()[i])->GetOrientation(five.edges[0]));
}

TEST(InflateJunction, SheetsLyingOnOneAnotherAreEachPlacedOnce)
{
  // Every opening angle is zero: no pair is wider or nearer than another.
  for (const int count : {3, 5, 6})
  {
    SCOPED_TRACE(count);
    Book book(std::vector<double>(static_cast<std::size_t>(count), 0.5));
    std::unique_ptr<VyrQelInflate3DJunction> junction = book.Junction();
    ASSERT_EQ(junction->ComputeType(), S_OK);
    EXPECT_EQ(junction->GetType(), count == 3 ? Type::ClosedFork : Type::Other);
    ASSERT_EQ(junction->CollectFaces(), S_OK);
    std::vector<int> sheets = book.Sheets(junction->GetFirstFaces());
    std::sort(sheets.begin(), sheets.end());
    std::vector<int> all(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
      all[static_cast<std::size_t>(i)] = i;
    EXPECT_EQ(sheets, all);
  }
}

TEST(InflateJunction, TheFacesAtTheLastEdgeContinueTheFirstOnes)
{
  Book book({kPi / 2, 0, kPi}, 3);
  std::unique_ptr<VyrQelInflate3DJunction> junction = book.Junction();
  ASSERT_EQ(junction->ComputeType(), S_OK);
  ASSERT_EQ(junction->ComputeFaces(true), S_OK);
  ASSERT_EQ(junction->GetLastFaces().GetNumberOf(), 3);
  EXPECT_EQ(book.Sheets(junction->GetFirstFaces()), (std::vector<int>{1, 0, 2}));
  for (int i = 0; i < 3; ++i)
  {
    const int sheet = book.SheetOf(junction->GetFirstFaces()[i]);
    EXPECT_EQ(junction->GetFirstFaces()[i], book.sheets[static_cast<std::size_t>(sheet)][0]);
    EXPECT_EQ(junction->GetLastFaces()[i], book.sheets[static_cast<std::size_t>(sheet)][2]);
  }

  // Faces are replaced in one list or the other.
  VyrQelStFace* first = book.sheets[1][0];
  VyrQelStFace* last = book.sheets[1][2];
  EXPECT_TRUE(junction->ReplaceFace(first, last));
  EXPECT_FALSE(junction->ReplaceFace(first, last));
  EXPECT_TRUE(junction->ReplaceEndFace(last, first));
  EXPECT_EQ(junction->GetFirstFaces()[0], last);
  EXPECT_EQ(junction->GetLastFaces()[0], first);

  // Without edges nothing is collected.
  VyrQelInflate3DJunction empty;
  EXPECT_EQ(empty.ComputeFaces(true), E_UNEXPECTED);
  EXPECT_EQ(empty.CollectFaces(), E_UNEXPECTED);
}

// A closed chain round the middle 2 x 2 quadrangles of a 4 x 4 plate, from one of its corners: the
// inner corner quadrangle lies on both the first and the last edge, so it is its sheet's face at
// either end, and the outer sheet reaches the quadrangle beside the last edge.
TEST(InflateJunction, AClosedChainTurningAtItsVertexEndsOnTheFacesOfItsLastEdge)
{
  VyrTestStudio studio;
  VyrQelExtIStPartition2D* partition = studio.AddFacePartition(1);
  VyrQelStNode* grid[5][5];
  for (int x = 0; x <= 4; ++x)
    for (int y = 0; y <= 4; ++y)
      grid[x][y] = studio.AddNode(partition, x, y);
  VyrQelStFace* quads[4][4];
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 4; ++y)
      quads[x][y] =
          studio.AddFace(partition, {grid[x][y], grid[x + 1][y], grid[x + 1][y + 1], grid[x][y + 1]});
  const int ring[9][2] = {{1, 1}, {2, 1}, {3, 1}, {3, 2}, {3, 3}, {2, 3}, {1, 3}, {1, 2}, {1, 1}};
  std::vector<VyrQelStEdge*> loop;
  for (int i = 0; i < 8; ++i)
    loop.push_back(
        studio.EdgeBetween(partition, grid[ring[i][0]][ring[i][1]], grid[ring[i + 1][0]][ring[i + 1][1]]));
  VyrQelInflate3DVertex vertex(grid[1][1]);
  VyrQelInflate3DJunction junction;
  ASSERT_EQ(junction.SetEnds(loop, &vertex, &vertex), S_OK);
  ASSERT_EQ(junction.ComputeFaces(false), S_OK);

  const VyrQelStListOfObjects& first = junction.GetFirstFaces();
  ASSERT_EQ(first.GetNumberOf(), 2);
  ASSERT_EQ(junction.GetLastFaces().GetNumberOf(), 2);
  for (int i = 0; i < 2; ++i)
  {
    const bool inner = first[i] == quads[1][1];
    EXPECT_TRUE(inner || first[i] == quads[1][0]);
    EXPECT_EQ(junction.GetLastFaces()[i], inner ? quads[1][1] : quads[0][1]);
  }
}

TEST(InflateJunction, TheFacingSidesLookIntoTheAngleBetweenTwoSheets)
{
  // A tee: sheet 0 along +x, the stem along +z, sheet 2 along -x; the stem and sheet 0 face each
  // other in the quarter x > 0, z > 0.
  Book book({0, kPi / 2, kPi}, 2);
  std::unique_ptr<VyrQelInflate3DJunction> junction = book.Junction();
  ASSERT_EQ(junction->ComputeType(), S_OK);
  ASSERT_EQ(junction->ComputeFaces(true), S_OK);
  ASSERT_EQ(book.Sheets(junction->GetFirstFaces()), (std::vector<int>{0, 1, 2}));
  VyrMathVector flat, stem;
  ASSERT_EQ(VyrQelInflate3DServices::ComputeFaceNormal(book.sheets[0][0], flat), S_OK);
  ASSERT_EQ(VyrQelInflate3DServices::ComputeFaceNormal(book.sheets[1][0], stem), S_OK);
  // Each looks into the quarter on the side its normal points to, or on the other.
  EXPECT_EQ(junction->GetFacingFlag(0), flat * VyrMathVector(0, 0, 1) > 0 ? 1 : 0);
  EXPECT_EQ(junction->GetFacingFlag(1), stem * VyrMathVector(1, 0, 0) > 0 ? 1 : 0);
  // The faces of sheets 1 and 2: the stem's other side.
  ASSERT_EQ(junction->ComputeFacingSides(1, 2), S_OK);
  EXPECT_EQ(junction->GetFacingFlag(0), stem * VyrMathVector(-1, 0, 0) > 0 ? 1 : 0);
}

TEST(InflateJunction, SidesKnowTheirNeighboursAndKeepADirectionANode)
{
  Book book({0, kPi / 2, kPi}, 2);
  std::unique_ptr<VyrQelInflate3DJunction> junction = book.Junction();
  std::array<VyrQelInflate3DJunctionSide*, 2> neighbours{};
  int count = -1;
  EXPECT_EQ(junction->GetNeighbourSides(nullptr, neighbours, count), E_INVALIDARG);
  auto* lone = new VyrQelInflate3DJunctionSide(junction.get());
  EXPECT_EQ(junction->GetNeighbourSides(lone, neighbours, count), S_OK);
  EXPECT_EQ(count, 0);
  auto* second = new VyrQelInflate3DJunctionSide(junction.get());
  EXPECT_EQ(junction->GetNeighbourSides(lone, neighbours, count), E_FAIL);  // not classified
  junction->SetType(Type::OpenFork);
  ASSERT_EQ(junction->GetNeighbourSides(lone, neighbours, count), S_OK);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(neighbours[0], second);
  VyrQelInflate3DJunctionSide stranger(nullptr);
  EXPECT_EQ(junction->GetNeighbourSides(&stranger, neighbours, count), E_FAIL);

  // Three sides of a tee: the middle one is the stem and meets both others; they meet only it.
  auto* third = new VyrQelInflate3DJunctionSide(junction.get());
  junction->SetType(Type::Tee);
  ASSERT_EQ(junction->GetNeighbourSides(lone, neighbours, count), S_OK);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(neighbours[0], second);
  ASSERT_EQ(junction->GetNeighbourSides(second, neighbours, count), S_OK);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(neighbours[0], lone);
  EXPECT_EQ(neighbours[1], third);
  // Of a Y: the two sides around, cyclically.
  junction->SetType(Type::OpenFork);
  ASSERT_EQ(junction->GetNeighbourSides(lone, neighbours, count), S_OK);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(neighbours[0], third);
  EXPECT_EQ(neighbours[1], second);
  // Many sides: the array grows past its first room, the junction owns them all.
  for (int i = 0; i < 8; ++i)
    new VyrQelInflate3DJunctionSide(junction.get());
  EXPECT_EQ(junction->GetSides().size(), 11u);
  EXPECT_EQ(junction->AddSide(nullptr), E_INVALIDARG);
  // A side takes the junction's type when it is made.
  EXPECT_EQ(junction->GetSides().back()->GetType(), Type::OpenFork);

  // Directions a node of a side, the ends by their records.
  ASSERT_EQ(lone->SetEdges(book.edges, book.line.front(), book.line.back()), S_OK);
  lone->SetRecords(book.start.get(), book.end.get());
  std::array<double, 3> vector{};
  EXPECT_EQ(lone->GetVector(0, vector), E_FAIL);  // nothing stored yet
  EXPECT_EQ(lone->SetVector(3, 1, 0, 0), E_FAIL);
  EXPECT_EQ(lone->SetVector(-1, 1, 0, 0), E_FAIL);
  ASSERT_EQ(lone->SetVector(1, 0.0, 0.5, 1.0), S_OK);
  ASSERT_EQ(lone->GetVector(1, vector), S_OK);
  EXPECT_EQ(vector, (std::array<double, 3>{0.0, 0.5, 1.0}));
  ASSERT_EQ(lone->GetVector(0, vector), S_OK);  // the others start at zero
  EXPECT_EQ(vector, (std::array<double, 3>{0.0, 0.0, 0.0}));
  ASSERT_EQ(lone->SetEndVector(book.end.get(), {1.0, 2.0, 3.0}), S_OK);
  ASSERT_EQ(lone->GetVector(2, vector), S_OK);
  EXPECT_EQ(vector, (std::array<double, 3>{1.0, 2.0, 3.0}));
  ASSERT_EQ(lone->SetEndVector(book.start.get(), {4.0, 5.0, 6.0}), S_OK);
  ASSERT_EQ(lone->GetVector(0, vector), S_OK);
  EXPECT_EQ(vector, (std::array<double, 3>{4.0, 5.0, 6.0}));
  EXPECT_EQ(lone->SetEndVector(nullptr, {7.0, 7.0, 7.0}), S_OK);
  VyrQelInflate3DVertex other(book.line[1]);
  EXPECT_EQ(lone->SetEndVector(&other, {7.0, 7.0, 7.0}), E_FAIL);
  EXPECT_EQ(lone->GetVector(3, vector), E_FAIL);
}
