// A host mesh part as the editing commands see it: a 6 x 6 grid of unit quadrangles with a 2 x 2
// hole in its middle. The studio of the part finds its free contours, shortest paths around the
// hole, propagated selections and measures, all known from the grid's geometry, and gives a
// tessellated support of its faces, which the domain of a hole can patch.
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrMathLine.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQel3DPointOnSupport.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelElement.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelExtIStSpec.h"
#include "VyrQelFEEntities.h"
#include "VyrQelList.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelNode.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelStEdge.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessMPSupport.h"
#include "VyrQelTessMPSupportManager.h"
#include "VyrTestEdgeStudio.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

namespace
{
constexpr int kN = 6;

bool InHole(int i, int j) { return i >= 2 && i < 4 && j >= 2 && j < 4; }

// A grid of n x n unit squares without those that `hole` names; only the nodes of squares exist.
// The squares that `first` names, if any, are made before the others.
struct GridWithHole
{
  // `place`, when given, puts the grid point (i, j) elsewhere than at (i, j, 0).
  explicit GridWithHole(int size = kN, bool (*hole)(int, int) = InHole, bool (*first)(int, int) = nullptr,
                        void (*place)(int, int, double*) = nullptr)
      : n(size)
  {
    VyrQelMeshManagerServices::CreateManager(manager);
    manager->CreateMeshPart("grid", "2D", nullptr, part);
    VyrIQelMesh* mesh = manager->GetMesh();
    VyrQelMeshDomain* domain = nullptr;
    mesh->CreateDomain(part, domain);
    hosts.assign(static_cast<std::size_t>((n + 1) * (n + 1)), nullptr);
    const auto used = [&](int i, int j) {
      for (int dj = -1; dj <= 0; ++dj)
        for (int di = -1; di <= 0; ++di)
          if (i + di >= 0 && i + di < n && j + dj >= 0 && j + dj < n && !hole(i + di, j + dj))
            return true;
      return false;
    };
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i)
        if (used(i, j))
        {
          double xyz[3] = {double(i), double(j), 0.0};
          if (place)
            place(i, j, xyz);
          mesh->CreateNode(part, xyz, hosts[Index(i, j)]);
        }
    for (int pass = first ? 0 : 1; pass < 2; ++pass)
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
        {
          if (hole(i, j) || (first && first(i, j) != (pass == 0)))
            continue;
          VyrQelNode* corners[4] = {hosts[Index(i, j)], hosts[Index(i + 1, j)], hosts[Index(i + 1, j + 1)],
                                    hosts[Index(i, j + 1)]};
          VyrQelElement* element = nullptr;
          mesh->CreateElement(domain, VyrQelConnectivityServices::GetConnectivity("QD4"), 4, corners, element);
          elements.push_back(element);
        }
    domain->Release();
    VyrQelStudioOfMeshServices::GetStudioFromMP(part, studio);
  }
  ~GridWithHole()
  {
    if (studio)
    {
      studio->Remove();
      studio->Release();
    }
    part->Release();
    manager->Release();
  }
  GridWithHole(const GridWithHole&) = delete;
  GridWithHole& operator=(const GridWithHole&) = delete;

  int Index(int i, int j) const { return j * (n + 1) + i; }
  VyrQelStNode* Node(int i, int j) const { return studio->FindStNode(static_cast<void*>(hosts[Index(i, j)])); }
  VyrQelStEdge* Edge(int i0, int j0, int i1, int j1) const
  {
    VyrQelStObject* ends[2] = {Node(i0, j0), Node(i1, j1)};
    return VyrQelStEdge::Find(2, ends, nullptr);
  }
  VyrQelFEEntities* NewSet(VyrQelFEEntityType type) const
  {
    VyrQelPath* path = nullptr;
    VyrQelPathFactory::BuildFromObject(manager, path);
    auto* set = new VyrQelFEEntities(path, type);
    path->Release();
    return set;
  }
  // The element edge of a studio edge, as the host names it.
  VyrQelFEEntities* EdgeSet(VyrQelStEdge* edge) const
  {
    VyrQelStListOfObjects objects;
    objects.Add(edge);
    VyrQelListOfFEEntities entities;
    VyrQelStudioOfMeshServices::StObjectsList2FEEntitiesList(studio, objects, entities, 1);
    VyrQelFEEntities* set = entities[1];
    set->AddRef();
    return set;
  }
  // The grid positions of the studio objects behind element edges.
  std::set<std::pair<std::pair<int, int>, std::pair<int, int>>> Positions(const VyrQelListOfFEEntities& entities) const
  {
    VyrQelStListOfObjects objects;
    VyrQelStudioOfMeshServices::FEEntitiesList2StObjectsList(studio, entities, objects, 1, 0);
    std::set<std::pair<std::pair<int, int>, std::pair<int, int>>> positions;
    for (VyrQelStObject* object : objects)
    {
      VyrQelStListOfObjects ends;
      object->GetComposition(ends);
      std::pair<int, int> p[2];
      for (int k = 0; k < 2 && k < ends.GetNumberOf(); ++k)
      {
        const double* xyz = static_cast<VyrQelStNode*>(ends[k])->GetCoordinates();
        p[k] = {int(std::lround(xyz[0])), int(std::lround(xyz[1]))};
      }
      positions.insert(std::minmax(p[0], p[1]));
    }
    return positions;
  }

  int n;
  VyrIQelMeshManager* manager = nullptr;
  VyrIQelMeshPart* part = nullptr;
  std::vector<VyrQelNode*> hosts;
  std::vector<VyrQelElement*> elements;
  VyrQelStudioOfMesh* studio = nullptr;
};

// The eight edges round the hole, as grid positions.
std::set<std::pair<std::pair<int, int>, std::pair<int, int>>> HoleEdges()
{
  std::set<std::pair<std::pair<int, int>, std::pair<int, int>>> edges;
  for (int k = 2; k < 4; ++k)
  {
    edges.insert({{k, 2}, {k + 1, 2}});
    edges.insert({{k, 4}, {k + 1, 4}});
    edges.insert({{2, k}, {2, k + 1}});
    edges.insert({{4, k}, {4, k + 1}});
  }
  return edges;
}
}  // namespace

TEST(StudioOfMeshScan, TheFreeContourOfTheHoleIsFoundFromOneOfItsEdgesOrFromALineThroughIt)
{
  GridWithHole grid;
  ASSERT_NE(grid.studio, nullptr);
  ASSERT_EQ(grid.studio->GetNumberOf(VyrQelStTypeFace), 32u);

  VyrQelFEEntities* picked = grid.EdgeSet(grid.Edge(2, 2, 3, 2));
  VyrQelListOfFEEntities* contour = nullptr;
  ASSERT_EQ(VyrQelStudioOfMeshServices::FindContour(grid.studio, picked, contour, 1.0), S_OK);
  ASSERT_NE(contour, nullptr);
  EXPECT_EQ(grid.Positions(*contour), HoleEdges());
  delete contour;
  picked->Release();

  // A line across the plate through the hole, upright or slanting back against the axes: the outer
  // boundary is never the answer.
  const VyrMathLine line(VyrMathPoint(3.0, 3.0, -1.0), VyrMathVector(0.0, 0.0, 1.0));
  const VyrMathLine slanted(VyrMathPoint(4.0, 4.0, 1.0), VyrMathVector(-1.0, -1.0, -1.0));
  for (const VyrMathLine* through : {&line, &slanted})
  {
    ASSERT_EQ(VyrQelStudioOfMeshServices::FindContour(grid.studio, through, contour, 1.0), S_OK);
    ASSERT_NE(contour, nullptr);
    EXPECT_EQ(grid.Positions(*contour), HoleEdges());
    delete contour;
  }
  // Without a size, the studio's mesh size, none here.
  EXPECT_EQ(VyrQelStudioOfMeshServices::FindContour(grid.studio, &line, contour, 0.0), E_INVALIDARG);
  delete contour;

  // An inner edge is not free.
  picked = grid.EdgeSet(grid.Edge(1, 1, 2, 1));
  EXPECT_EQ(VyrQelStudioOfMeshServices::FindContour(grid.studio, picked, contour, 1.0), E_FAIL);
  delete contour;
  picked->Release();
}

// Without a size of its own, a search by a picked edge takes the studio's mesh size, and refuses
// when the studio has none; an edge of another mesh is not in the studio at all.
TEST(StudioOfMeshScan, APickedEdgeTakesTheStudiosMeshSizeAndMustBeInTheStudio)
{
  GridWithHole grid;
  ASSERT_NE(grid.studio, nullptr);
  VyrQelFEEntities* picked = grid.EdgeSet(grid.Edge(2, 2, 3, 2));
  VyrQelListOfFEEntities* contour = nullptr;
  EXPECT_EQ(VyrQelStudioOfMeshServices::FindContour(grid.studio, picked, contour, 0.0), E_INVALIDARG);
  delete contour;
  contour = nullptr;
  ASSERT_EQ(grid.studio->SetMeshSize(1.0), S_OK);
  for (const double size : {0.0, -2.0})
  {
    EXPECT_EQ(VyrQelStudioOfMeshServices::FindContour(grid.studio, picked, contour, size), S_OK);
    ASSERT_NE(contour, nullptr);
    EXPECT_EQ(grid.Positions(*contour), HoleEdges());
    delete contour;
    contour = nullptr;
  }
  picked->Release();

  GridWithHole other;
  ASSERT_NE(other.studio, nullptr);
  VyrQelFEEntities* foreign = other.EdgeSet(other.Edge(2, 2, 3, 2));
  EXPECT_EQ(VyrQelStudioOfMeshServices::FindContour(grid.studio, foreign, contour, 1.0), E_FAIL);
  EXPECT_EQ(contour, nullptr);
  foreign->Release();
}

namespace
{
// A 10 x 10 grid with a 6 x 6 hole in which a 2 x 2 island of squares stands apart.
bool InRingHole(int i, int j)
{
  const bool hole = i >= 2 && i < 8 && j >= 2 && j < 8;
  const bool island = i >= 4 && i < 6 && j >= 4 && j < 6;
  return hole && !island;
}

// The edges round the square [a, b] x [a, b], as grid positions.
std::set<std::pair<std::pair<int, int>, std::pair<int, int>>> SquareEdges(int a, int b)
{
  std::set<std::pair<std::pair<int, int>, std::pair<int, int>>> edges;
  for (int k = a; k < b; ++k)
  {
    edges.insert({{k, a}, {k + 1, a}});
    edges.insert({{k, b}, {k + 1, b}});
    edges.insert({{a, k}, {a, k + 1}});
    edges.insert({{b, k}, {b, k + 1}});
  }
  return edges;
}
}  // namespace

TEST(StudioOfMeshScan, AHoleComesWithItsIslandAndAnIslandWithTheHoleAroundIt)
{
  GridWithHole grid(10, InRingHole);
  ASSERT_NE(grid.studio, nullptr);
  ASSERT_EQ(grid.studio->GetNumberOf(VyrQelStTypeFace), 68u);
  auto expected = SquareEdges(2, 8);
  const auto island = SquareEdges(4, 6);
  expected.insert(island.begin(), island.end());
  ASSERT_EQ(expected.size(), 32u);

  // Picked on the hole's side, on the island's side, or given as a line through the island: the
  // region to fill is the ring between them either way, never the plate's outer boundary.
  for (VyrQelStEdge* edge : {grid.Edge(2, 2, 3, 2), grid.Edge(4, 4, 5, 4)})
  {
    VyrQelFEEntities* picked = grid.EdgeSet(edge);
    VyrQelListOfFEEntities* contour = nullptr;
    EXPECT_EQ(VyrQelStudioOfMeshServices::FindContour(grid.studio, picked, contour, 1.0), S_OK);
    ASSERT_NE(contour, nullptr);
    EXPECT_EQ(grid.Positions(*contour), expected);
    delete contour;
    picked->Release();
  }
  const VyrMathLine line(VyrMathPoint(5.0, 5.0, -1.0), VyrMathVector(0.0, 0.0, 1.0));
  VyrQelListOfFEEntities* contour = nullptr;
  EXPECT_EQ(VyrQelStudioOfMeshServices::FindContour(grid.studio, &line, contour, 1.0), S_OK);
  ASSERT_NE(contour, nullptr);
  EXPECT_EQ(grid.Positions(*contour), expected);
  delete contour;
}

// Without edge partitions the outer boundary of a plate is a free contour: picked, it is the answer,
// but a line never chooses it, and a plate without hole leaves the line nothing to find.
TEST(StudioOfMeshScan, ThePlatesOuterBoundaryIsFoundByAPickButNeverByALine)
{
  GridWithHole grid(3, [](int, int) { return false; });
  ASSERT_NE(grid.studio, nullptr);
  VyrQelFEEntities* picked = grid.EdgeSet(grid.Edge(0, 0, 1, 0));
  VyrQelListOfFEEntities* contour = nullptr;
  EXPECT_EQ(VyrQelStudioOfMeshServices::FindContour(grid.studio, picked, contour, 1.0), S_OK);
  ASSERT_NE(contour, nullptr);
  auto outer = grid.Positions(*contour);
  EXPECT_EQ(outer.size(), 12u);
  EXPECT_EQ(outer, SquareEdges(0, 3));
  delete contour;
  picked->Release();

  const VyrMathLine line(VyrMathPoint(1.5, 1.5, -1.0), VyrMathVector(0.0, 0.0, 1.0));
  contour = nullptr;
  EXPECT_EQ(VyrQelStudioOfMeshServices::FindContour(grid.studio, &line, contour, 1.0), E_FAIL);
  ASSERT_NE(contour, nullptr);
  EXPECT_EQ(contour->GetNbOfEntities(), 0);
  delete contour;
  contour = nullptr;

  // A node is no edge to start from, and neither is a set of two edges.
  VyrQelFEEntities* node = grid.NewSet(VyrQelFEEntityType::Nodes);
  VyrQelNode* host = grid.hosts[grid.Index(1, 1)];
  node->AddNodes(1, &host);
  EXPECT_EQ(VyrQelStudioOfMeshServices::FindContour(grid.studio, node, contour, 1.0), E_INVALIDARG);
  EXPECT_EQ(contour, nullptr);
  node->Release();
  VyrQelFEEntities* two = grid.EdgeSet(grid.Edge(0, 0, 1, 0));
  VyrQelFEEntities* second = grid.EdgeSet(grid.Edge(1, 0, 2, 0));
  two->AddEdges(1, second->GetEdges());
  second->Release();
  EXPECT_EQ(VyrQelStudioOfMeshServices::FindContour(grid.studio, two, contour, 1.0), E_INVALIDARG);
  EXPECT_EQ(contour, nullptr);
  two->Release();
}

namespace
{
// A 20 x 20 grid with an 18 x 18 hole holding a 14 x 14 island, which has two holes of its own,
// each holding a 2 x 2 island.
bool In(int i, int j, int a, int b) { return i >= a && i < b && j >= a && j < b; }
bool InSmallIsland(int i, int j) { return In(i, j, 6, 8) || In(i - 6, j - 6, 6, 8); }
bool InNestedHoles(int i, int j)
{
  if (!In(i, j, 1, 19))
    return false;
  if (!In(i, j, 3, 17))
    return true;
  const bool innerHole = In(i, j, 5, 9) || In(i - 6, j - 6, 5, 9);
  return innerHole && !InSmallIsland(i, j);
}
}  // namespace

// Only the outermost curves inside the hole are its islands, whatever order the curves come in:
// with the small islands' squares made first their curves are met before the large island's,
// which encloses both of them.
TEST(StudioOfMeshScan, AnIslandEnclosingEarlierIslandsTakesThePlaceOfAllOfThem)
{
  GridWithHole grid(20, InNestedHoles, InSmallIsland);
  ASSERT_NE(grid.studio, nullptr);
  auto expected = SquareEdges(1, 19);
  const auto island = SquareEdges(3, 17);
  expected.insert(island.begin(), island.end());

  VyrQelFEEntities* picked = grid.EdgeSet(grid.Edge(1, 1, 2, 1));
  VyrQelListOfFEEntities* contour = nullptr;
  EXPECT_EQ(VyrQelStudioOfMeshServices::FindContour(grid.studio, picked, contour, 1.0), S_OK);
  ASSERT_NE(contour, nullptr);
  EXPECT_EQ(grid.Positions(*contour), expected);
  delete contour;
  picked->Release();
}

TEST(StudioOfMeshScan, TheShortestPathGoesRoundTheHole)
{
  GridWithHole grid;
  ASSERT_NE(grid.studio, nullptr);
  VyrQelStListOfObjects path;
  ASSERT_EQ(VyrQelStudioOfMeshServices::ComputeShortestNodePath(grid.Node(1, 3), grid.Node(5, 3), path, nullptr, -1,
                                                                true),
            S_OK);
  // Along the hole's side: four unit steps round it and one on either side.
  double length = 0.0;
  std::vector<VyrQelStNode*> chain{grid.Node(5, 3)};
  for (VyrQelStObject* node : path)
    chain.push_back(static_cast<VyrQelStNode*>(node));
  chain.push_back(grid.Node(1, 3));
  for (std::size_t i = 0; i + 1 < chain.size(); ++i)
    length += VyrMathPoint(chain[i]->GetCoordinates()).DistanceTo(VyrMathPoint(chain[i + 1]->GetCoordinates()));
  EXPECT_DOUBLE_EQ(length, 6.0);
  EXPECT_EQ(path.GetNumberOf(), 5);
}

TEST(StudioOfMeshScan, SelectionsGrowAlongLinesTheFreeBoundaryAndRings)
{
  GridWithHole grid;
  ASSERT_NE(grid.studio, nullptr);
  const double kStraight = 1.0 * M_PI / 180.0;

  // Along the line y = 1 the pick grows across the whole plate; along y = 3 it stops at the hole.
  struct LineCase
  {
    int j;
    std::size_t edges;
  };
  for (const LineCase& c : {LineCase{1, 6}, LineCase{3, 2}})
  {
    SCOPED_TRACE(c.j);
    VyrQelFEEntities* picked = grid.EdgeSet(grid.Edge(0, c.j, 1, c.j));
    VyrQelFEEntities* out = grid.NewSet(VyrQelFEEntityType::Edges);
    ASSERT_EQ(VyrQelStudioOfMeshServices::PropagateFEEntities(grid.studio, picked, VyrQelStPropagateStraight,
                                                              kStraight, out, 1, 0),
              S_OK);
    VyrQelListOfFEEntities list;
    list.Append(out);
    const auto positions = grid.Positions(list);
    EXPECT_EQ(positions.size(), c.edges);
    for (const auto& [a, b] : positions)
      EXPECT_TRUE(a.second == c.j && b.second == c.j);
    out->Release();
    picked->Release();
  }

  // Along the free boundary a hole edge gives the whole hole.
  {
    VyrQelFEEntities* picked = grid.EdgeSet(grid.Edge(2, 2, 3, 2));
    VyrQelFEEntities* out = grid.NewSet(VyrQelFEEntityType::Edges);
    ASSERT_EQ(VyrQelStudioOfMeshServices::PropagateFEEntities(grid.studio, picked, VyrQelStPropagateFree, 0.0, out,
                                                              1, 0),
              S_OK);
    VyrQelListOfFEEntities list;
    list.Append(out);
    EXPECT_EQ(grid.Positions(list), HoleEdges());
    out->Release();
    picked->Release();
  }

  // One ring round an inner node: its eight neighbours, and itself only when kept. A node picked
  // twice is one pick and still grows by one ring only.
  for (const int times : {1, 2})
    for (unsigned char keep : {0, 1})
    {
      SCOPED_TRACE(times);
      VyrQelFEEntities* picked = grid.NewSet(VyrQelFEEntityType::Nodes);
      VyrQelNode* node = grid.hosts[grid.Index(1, 1)];
      for (int k = 0; k < times; ++k)
        picked->AddNodes(1, &node);
      VyrQelFEEntities* out = grid.NewSet(VyrQelFEEntityType::Nodes);
      ASSERT_EQ(
          VyrQelStudioOfMeshServices::PropagateNode(grid.studio, picked, VyrQelStPropagateRing, 0.0, out, keep),
          S_OK);
      EXPECT_EQ(out->GetNumberOfEntities(), keep ? 5 : 4);  // along edges: the four joined nodes
      out->Release();
      picked->Release();
    }

  // One ring of elements round the square (1, 1): the eight around it but the hole's corner.
  {
    VyrQelFEEntities* picked = grid.NewSet(VyrQelFEEntityType::Elements);
    VyrQelElement* element = grid.elements[static_cast<std::size_t>(1 * kN + 1)];  // the square (1, 1)
    picked->AddElements(1, &element);
    VyrQelFEEntities* out = grid.NewSet(VyrQelFEEntityType::Elements);
    ASSERT_EQ(VyrQelStudioOfMeshServices::PropagateFEEntities(grid.studio, picked, VyrQelStPropagateRing, 0.0, out, 0,
                                                              0),
              S_OK);
    EXPECT_EQ(out->GetNumberOfEntities(), 7);
    out->Release();
    picked->Release();
  }

  // Along the free boundary, elements: a square beside the hole gives the ring of twelve round it,
  // the plate's corner square the twenty along the plate's border.
  struct FreeCase
  {
    int i;
    int j;
    int count;
    bool (*along)(double x, double y);
  };
  for (const FreeCase& c :
       {FreeCase{2, 1, 12, [](double x, double y) { return std::max(std::fabs(x - 3.0), std::fabs(y - 3.0)) == 1.5; }},
        FreeCase{0, 0, 20, [](double x, double y) { return x == 0.5 || x == 5.5 || y == 0.5 || y == 5.5; }}})
  {
    SCOPED_TRACE(c.count);
    VyrQelFEEntities* picked = grid.NewSet(VyrQelFEEntityType::Elements);
    // Below the hole the squares come row by row.
    VyrQelElement* element = grid.elements[static_cast<std::size_t>(c.j * kN + c.i)];
    picked->AddElements(1, &element);
    VyrQelFEEntities* out = grid.NewSet(VyrQelFEEntityType::Elements);
    ASSERT_EQ(VyrQelStudioOfMeshServices::PropagateFEEntities(grid.studio, picked, VyrQelStPropagateFree, 0.0, out, 1,
                                                              0),
              S_OK);
    VyrQelListOfFEEntities list;
    list.Append(out);
    VyrQelStListOfObjects faces;
    VyrQelStudioOfMeshServices::FEEntitiesList2StObjectsList(grid.studio, list, faces, 1, 1);
    EXPECT_EQ(faces.GetNumberOf(), c.count);
    for (VyrQelStObject* face : faces)
    {
      double centre[3];
      face->GetCenter(centre);
      EXPECT_TRUE(c.along(centre[0], centre[1])) << centre[0] << " " << centre[1];
    }
    out->Release();
    picked->Release();
  }

  VyrQelFEEntities* nothing = grid.NewSet(VyrQelFEEntityType::Nodes);
  VyrQelFEEntities* out = grid.NewSet(VyrQelFEEntityType::Nodes);
  EXPECT_EQ(VyrQelStudioOfMeshServices::PropagateNode(grid.studio, nothing, VyrQelStPropagateRing, 0.0, out, 0),
            E_INVALIDARG);
  out->Release();
  nothing->Release();
}

TEST(StudioOfMeshScan, MeasuresOfTheGridAreThoseOfItsSquares)
{
  GridWithHole grid;
  ASSERT_NE(grid.studio, nullptr);
  double size = 0.0;
  ASSERT_EQ(VyrQelStudioOfMeshServices::ComputeSizes(grid.studio, size), S_OK);
  EXPECT_DOUBLE_EQ(size, 1.0);

  VyrQelStListOfObjects faces;
  grid.studio->GetAllElements(faces);
  double area = 0.0;
  ASSERT_EQ(VyrQelStudioOfMeshServices::ComputeFacesArea(faces, area), S_OK);
  EXPECT_NEAR(area, 32.0, 1e-12);
  VyrQelStListOfObjects mixed;
  mixed.Add(faces[0]);
  mixed.Add(faces[1]);
  mixed.Add(grid.Edge(0, 0, 1, 0));
  EXPECT_EQ(VyrQelStudioOfMeshServices::ComputeFacesArea(mixed, area), E_INVALIDARG);
  EXPECT_NEAR(area, 2.0, 1e-12);
  // A studio whose one partition holds no edge has no size.
  {
    VyrTestStudio bare;
    bare.AddFacePartition(1);
    size = -1.0;
    EXPECT_EQ(VyrQelStudioOfMeshServices::ComputeSizes(bare.studio, size), S_OK);
    EXPECT_EQ(size, 0.0);
  }

  // At a corner of the plate the offset points out across both sides; at an inner node there is
  // no free boundary.
  VyrMathVector offset;
  ASSERT_EQ(VyrQelStudioOfMeshServices::ComputeOffset(grid.Node(0, 0), offset), S_OK);
  EXPECT_NEAR(offset[0], -M_SQRT1_2, 1e-12);
  EXPECT_NEAR(offset[1], -M_SQRT1_2, 1e-12);
  EXPECT_NEAR(offset[2], 0.0, 1e-12);
  EXPECT_EQ(VyrQelStudioOfMeshServices::ComputeOffset(grid.Node(1, 1), offset), E_FAIL);
  // Only a node has an offset.
  EXPECT_EQ(VyrQelStudioOfMeshServices::ComputeOffset(nullptr, offset), E_INVALIDARG);
  EXPECT_EQ(VyrQelStudioOfMeshServices::ComputeOffset(grid.Edge(0, 0, 1, 0), offset), E_INVALIDARG);
  EXPECT_EQ(offset.Norm(), 0.0);

  // The free edges: 24 round the plate and 8 round the hole.
  VyrQelFEEntities* free = grid.NewSet(VyrQelFEEntityType::Edges);
  ASSERT_EQ(VyrQelStudioOfMeshServices::ComputeFreeEdges(grid.studio, free), S_OK);
  EXPECT_EQ(free->GetNumberOfEntities(), 32);
  for (int i = 0; i < free->GetNumberOfEntities(); ++i)
    EXPECT_NE(free->GetEdges()[i].GetElement(), nullptr);
  free->Release();
  VyrQelStListOfObjects loose;
  ASSERT_EQ(VyrQelStudioOfMeshServices::GetFreeNodes(grid.studio, loose), S_OK);
  EXPECT_EQ(loose.GetNumberOf(), 0);

  // Frozen nodes, picked or not.
  grid.Node(2, 2)->Freeze(0);
  VyrQelFEEntities* none = grid.NewSet(VyrQelFEEntityType::Nodes);
  VyrQelFEEntities* frozen = grid.NewSet(VyrQelFEEntityType::Nodes);
  ASSERT_EQ(VyrQelStudioOfMeshServices::GetSelectedNodes(grid.studio, none, VyrQelStFrozenNodes, frozen), S_OK);
  ASSERT_EQ(frozen->GetNumberOfEntities(), 1);
  EXPECT_EQ(frozen->GetNodes()[0], grid.hosts[grid.Index(2, 2)]);
  EXPECT_EQ(VyrQelStudioOfMeshServices::GetSelectedNodes(grid.studio, none, static_cast<VyrQelStNodeFilter>(7),
                                                         frozen),
            E_FAIL);
  frozen->Release();
  // The nodes of a mesh part lie on no support, so none of them is off it.
  VyrQelFEEntities* off = grid.NewSet(VyrQelFEEntityType::Nodes);
  ASSERT_EQ(VyrQelStudioOfMeshServices::GetSelectedNodes(grid.studio, none, VyrQelStNodesOffSupport, off), S_OK);
  EXPECT_EQ(off->GetNumberOfEntities(), 0);
  off->Release();
  none->Release();
}

TEST(StudioOfMeshScan, TheStudioGivesATessellatedSupportOfOneFaceWhoseNodesAreShared)
{
  GridWithHole grid;
  ASSERT_NE(grid.studio, nullptr);
  VyrQelTessMPSupportManager manager;
  EXPECT_EQ(manager.AddSupport(static_cast<VyrIQelStudio*>(nullptr)), E_INVALIDARG);
  ASSERT_EQ(manager.AddSupport(grid.studio), S_OK);
  VyrQelTessMPSupport* support = manager.GetTesselatedSupport();
  ASSERT_NE(support, nullptr);
  int faceCount = 0;
  VyrQelTessFace** faces = support->GetAllFaces(faceCount);
  ASSERT_EQ(faceCount, 1);
  // 48 mesh nodes, each once; two triangles a square.
  EXPECT_EQ(faces[0]->GetNumberOfNodes(), 48);
  EXPECT_EQ(faces[0]->GetNumberOfTriangles(), 64);
  // A point of the plate is found on it; the hole is not part of it.
  const double inside[3] = {0.5, 0.5, 0.0};
  VyrQel2DPointOnSupport point(support, inside);
  EXPECT_EQ(point.LocateOnSupport(nullptr, 0), S_OK);
  // The manager keeps its first support.
  EXPECT_EQ(manager.AddSupport(grid.studio), S_FALSE);
}

TEST(StudioOfMeshScan, NormalsFollowFacesOrBareEdgesAndPickedNodesNarrowTheSelection)
{
  GridWithHole grid;
  ASSERT_NE(grid.studio, nullptr);
  VyrMathVector normal;
  EXPECT_EQ(VyrQelStudioOfMeshServices::ComputeNormal(nullptr, normal), E_INVALIDARG);
  // On the plate, a node, an inner edge and a free edge all take the normal of their faces.
  VyrQelStObject* onPlate[3] = {grid.Node(1, 1), grid.Edge(1, 1, 2, 1), grid.Edge(0, 0, 1, 0)};
  for (VyrQelStObject* object : onPlate)
  {
    ASSERT_EQ(VyrQelStudioOfMeshServices::ComputeNormal(object, normal), S_OK);
    EXPECT_NEAR(normal[0], 0.0, 1e-12);
    EXPECT_NEAR(normal[1], 0.0, 1e-12);
    EXPECT_NEAR(std::fabs(normal[2]), 1.0, 1e-12);
  }

  // A chain of two edges along x hanging from the corner, and a node on its own: off the plate,
  // the normal is a unit vector across the edges.
  VyrQelStNode* corner = grid.Node(0, 0);
  auto* partition = static_cast<VyrQelExtIStPartition*>(corner->GetPartition());
  ASSERT_NE(partition, nullptr);
  const auto node = [partition](double x) {
    const double xyz[3] = {x, 0.0, 0.0};
    VyrQel3DPointOnSupport point(xyz);
    VyrQelStNode* made = nullptr;
    partition->CreateNode(&point, made);
    return made;
  };
  const auto edge = [partition](VyrQelStNode* a, VyrQelStNode* b) {
    VyrQelStNode* ends[2] = {a, b};
    VyrQelStEdge* made = nullptr;
    partition->CreateEdge(2, ends, made);
    return made;
  };
  VyrQelStNode* first = node(-1.0);
  VyrQelStNode* second = node(-2.0);
  VyrQelStNode* lone = node(-5.0);
  ASSERT_TRUE(first && second && lone);
  VyrQelStEdge* hanging = edge(corner, first);
  VyrQelStEdge* tail = edge(first, second);
  ASSERT_TRUE(hanging && tail);
  VyrQelStObject* bare[3] = {first, hanging, tail};
  for (VyrQelStObject* object : bare)
  {
    ASSERT_EQ(VyrQelStudioOfMeshServices::ComputeNormal(object, normal), S_OK);
    EXPECT_NEAR(normal.Norm(), 1.0, 1e-12);
    EXPECT_NEAR(normal[0], 0.0, 1e-12);
  }
  VyrQelStObject* face = nullptr;
  EXPECT_EQ(VyrQelStudioOfMeshServices::GetCommonFace(first, second, face), E_FAIL);
  EXPECT_EQ(face, nullptr);
  VyrQelStListOfObjects loose;
  ASSERT_EQ(VyrQelStudioOfMeshServices::GetFreeNodes(grid.studio, loose), S_OK);
  ASSERT_EQ(loose.GetNumberOf(), 1);
  EXPECT_EQ(loose[0], lone);

  // Frozen nodes among the picked ones only.
  grid.Node(2, 2)->Freeze(0);
  grid.Node(0, 0)->Freeze(0);
  VyrQelFEEntities* picked = grid.NewSet(VyrQelFEEntityType::Nodes);
  VyrQelNode* hosts[2] = {grid.hosts[grid.Index(0, 0)], grid.hosts[grid.Index(1, 1)]};
  picked->AddNodes(2, hosts);
  VyrQelFEEntities* frozen = grid.NewSet(VyrQelFEEntityType::Nodes);
  ASSERT_EQ(VyrQelStudioOfMeshServices::GetSelectedNodes(grid.studio, picked, VyrQelStFrozenNodes, frozen),
            S_OK);
  ASSERT_EQ(frozen->GetNumberOfEntities(), 1);
  EXPECT_EQ(frozen->GetNodes()[0], grid.hosts[grid.Index(0, 0)]);
  frozen->Release();
  picked->Release();
}

// Nodes grow along a straight line of edges only where exactly one pair of their edges is straight
// (the plate's sides, the hole's sides), and along the free boundary round the hole; a ring of
// edges is every edge that touches the picked one.
TEST(StudioOfMeshScan, NodesGrowAlongStraightSidesOrTheFreeBoundaryAndEdgesByRings)
{
  GridWithHole grid;
  ASSERT_NE(grid.studio, nullptr);
  using Position = std::pair<int, int>;
  const auto place = [&grid](const VyrQelNode* node) {
    for (int j = 0; j <= grid.n; ++j)
      for (int i = 0; i <= grid.n; ++i)
        if (grid.hosts[grid.Index(i, j)] == node)
          return Position{i, j};
    return Position{-1, -1};
  };
  std::set<Position> side;
  for (int j = 0; j <= kN; ++j)
    side.insert({0, j});
  std::set<Position> hole;
  for (int k = 2; k <= 4; ++k)
    for (const Position& p : {Position{k, 2}, Position{k, 4}, Position{2, k}, Position{4, k}})
      hole.insert(p);
  struct Case
  {
    const char* what;
    VyrQelStPropagateMode mode;
    Position pick;
    std::set<Position> expected;  // the picks kept
  };
  const double kStraight = 1.0 * M_PI / 180.0;
  const Case cases[] = {
      {"the plate's side", VyrQelStPropagateStraight, {0, 2}, side},
      {"the hole's side up to its corners", VyrQelStPropagateStraight, {2, 3}, {{2, 2}, {2, 3}, {2, 4}}},
      {"an inner node, straight both ways", VyrQelStPropagateStraight, {1, 1}, {{1, 1}}},
      {"round the hole", VyrQelStPropagateFree, {2, 3}, hole},
      {"an inner node, off the boundary", VyrQelStPropagateFree, {1, 1}, {{1, 1}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    VyrQelFEEntities* picked = grid.NewSet(VyrQelFEEntityType::Nodes);
    VyrQelNode* node = grid.hosts[grid.Index(c.pick.first, c.pick.second)];
    picked->AddNodes(1, &node);
    VyrQelFEEntities* out = grid.NewSet(VyrQelFEEntityType::Nodes);
    ASSERT_EQ(
        VyrQelStudioOfMeshServices::PropagateFEEntities(grid.studio, picked, c.mode, kStraight, out, 1, 0),
        S_OK);
    std::set<Position> found;
    for (int i = 0; i < out->GetNumberOfEntities(); ++i)
      found.insert(place(out->GetNodes()[i]));
    EXPECT_EQ(static_cast<std::size_t>(out->GetNumberOfEntities()), found.size());
    EXPECT_EQ(found, c.expected);
    out->Release();
    picked->Release();
  }

  // The ring of the edge from (1, 1) to (2, 1): the three other edges at each of its nodes.
  VyrQelFEEntities* picked = grid.EdgeSet(grid.Edge(1, 1, 2, 1));
  VyrQelFEEntities* out = grid.NewSet(VyrQelFEEntityType::Edges);
  ASSERT_EQ(VyrQelStudioOfMeshServices::PropagateFEEntities(grid.studio, picked, VyrQelStPropagateRing, 0.0,
                                                            out, 0, 0),
            S_OK);
  VyrQelListOfFEEntities list;
  list.Append(out);
  EXPECT_EQ(grid.Positions(list), (std::set<std::pair<Position, Position>>{{{0, 1}, {1, 1}},
                                                                           {{1, 0}, {1, 1}},
                                                                           {{1, 1}, {1, 2}},
                                                                           {{2, 0}, {2, 1}},
                                                                           {{2, 1}, {3, 1}},
                                                                           {{2, 1}, {2, 2}}}));
  out->Release();
  picked->Release();
}

// Before it looks for a contour, the search meshes, at the size given, the edge partitions still
// empty that bound a domain holding faces; they stay meshed whatever it finds.
TEST(StudioOfMeshScan, TheContourSearchFirstMeshesTheEmptyEdgesOfDomainsWithFaces)
{
  VyrTestEdgeStudio edges;
  VyrQelExtIStPartition1D* side = edges.Segment(1, {0, 0, 0}, {10, 0, 0});
  VyrQelExtIStPartition1D* alone = edges.Segment(2, {0, 20, 0}, {10, 20, 0});
  VyrQelExtIStPartition2D* face = edges.test.AddFacePartition(5, side);
  edges.test.AddFacePartition(6, alone);  // empty, beside no meshed domain
  VyrQelStNode* p = edges.test.AddNode(face, 2, 2);
  VyrQelStNode* q = edges.test.AddNode(face, 4, 2);
  VyrQelStNode* r = edges.test.AddNode(face, 3, 4);
  ASSERT_NE(edges.test.AddFace(face, {p, q, r}), nullptr);
  ASSERT_EQ(side->GetNumberOf(VyrQelStTypeEdge), 0);

  const VyrMathLine line(VyrMathPoint(3.0, 3.0, -1.0), VyrMathVector(0.0, 0.0, 1.0));
  VyrQelListOfFEEntities* contour = nullptr;
  VyrQelStudioOfMeshServices::FindContour(edges.test.studio, &line, contour, 2.0);
  delete contour;
  EXPECT_EQ(side->GetNumberOf(VyrQelStTypeEdge), 5);
  EXPECT_EQ(alone->GetNumberOf(VyrQelStTypeEdge), 0);
}

// An edge partition whose only domain is empty is meshed too when that domain shares an edge
// partition with a domain holding faces.
TEST(StudioOfMeshScan, TheContourSearchMeshesTheEdgesOfAnEmptyDomainBesideAMeshedOne)
{
  VyrTestEdgeStudio edges;
  VyrQelExtIStPartition1D* shared = edges.Segment(1, {0, 0, 0}, {10, 0, 0});
  VyrQelExtIStPartition1D* far = edges.Segment(2, {0, -10, 0}, {10, -10, 0});
  VyrQelExtIStPartition2D* meshed = edges.test.AddFacePartition(5, shared);
  auto* empty = new VyrQelExtIStPartition2D();
  empty->SetTag(6);
  VyrIQelStPartition* fathers[2] = {shared, far};
  int orientations[2] = {-1, 1};
  ASSERT_EQ(empty->Initialize(edges.test.studio, 2, fathers, orientations), S_OK);
  empty->Release();
  VyrQelStNode* p = edges.test.AddNode(meshed, 2, 2);
  VyrQelStNode* q = edges.test.AddNode(meshed, 4, 2);
  VyrQelStNode* r = edges.test.AddNode(meshed, 3, 4);
  ASSERT_NE(edges.test.AddFace(meshed, {p, q, r}), nullptr);
  ASSERT_TRUE(empty->IsEmpty());

  const VyrMathLine line(VyrMathPoint(3.0, 3.0, -1.0), VyrMathVector(0.0, 0.0, 1.0));
  VyrQelListOfFEEntities* contour = nullptr;
  VyrQelStudioOfMeshServices::FindContour(edges.test.studio, &line, contour, 2.0);
  delete contour;
  EXPECT_EQ(shared->GetNumberOf(VyrQelStTypeEdge), 5);
  EXPECT_EQ(far->GetNumberOf(VyrQelStTypeEdge), 5);
}

namespace
{
// A spec that asks for exactly three elements on whatever it holds.
class ThreeElementsSpec : public VyrQelExtIStSpec
{
public:
  HRESULT UpdateMesh(VyrIQelStPartition*) override { return S_OK; }
  HRESULT ComputeMeshCondition(VyrIQelStPartition*, VyrQelStSpecCondition& condition) override
  {
    condition.Kind = VyrQelStConditionExclusive;
    condition.NbElements = 3;
    return S_OK;
  }
};
}  // namespace

// An empty edge whose spec imposes its number of elements gets that number, not the search's size.
TEST(StudioOfMeshScan, TheContourSearchMeshesAnEdgeWithTheCountItsSpecImposes)
{
  VyrTestEdgeStudio edges;
  VyrQelExtIStPartition1D* side = edges.Segment(1, {0, 0, 0}, {10, 0, 0});
  VyrQelExtIStPartition2D* face = edges.test.AddFacePartition(5, side);
  VyrQelStNode* p = edges.test.AddNode(face, 2, 2);
  VyrQelStNode* q = edges.test.AddNode(face, 4, 2);
  VyrQelStNode* r = edges.test.AddNode(face, 3, 4);
  ASSERT_NE(edges.test.AddFace(face, {p, q, r}), nullptr);
  auto* spec = new ThreeElementsSpec();
  spec->SetStudio(edges.test.studio);
  VyrQelStListOfPartitions held(1);
  held.Add(side);
  spec->SetPartitions(held);
  ASSERT_EQ(side->AddSpec(spec), S_OK);
  ASSERT_EQ(side->ActiveSpec(spec), S_OK);
  ASSERT_EQ(side->GetActiveSpec(), spec);

  const VyrMathLine line(VyrMathPoint(3.0, 3.0, -1.0), VyrMathVector(0.0, 0.0, 1.0));
  VyrQelListOfFEEntities* contour = nullptr;
  VyrQelStudioOfMeshServices::FindContour(edges.test.studio, &line, contour, 2.0);
  delete contour;
  EXPECT_EQ(side->GetNumberOf(VyrQelStTypeEdge), 3);
  spec->Release();
}

// A plate folded up by a right angle along y = 3: from a crease edge the sharp edges grow along the
// whole crease and nowhere else, and from a square of the flat side the smooth surface is that side.
TEST(StudioOfMeshScan, SharpEdgesGrowAlongTheCreaseAndFacesUpToIt)
{
  GridWithHole grid(
      kN, [](int, int) { return false; }, nullptr,
      [](int, int j, double* xyz) {
        xyz[1] = std::min(j, 3);
        xyz[2] = std::max(j - 3, 0);
      });
  ASSERT_NE(grid.studio, nullptr);
  VyrQelFEEntities* picked = grid.EdgeSet(grid.Edge(0, 3, 1, 3));
  VyrQelFEEntities* out = grid.NewSet(VyrQelFEEntityType::Edges);
  ASSERT_EQ(VyrQelStudioOfMeshServices::PropagateFEEntities(grid.studio, picked, VyrQelStPropagateSharp,
                                                            M_PI / 4.0, out, 1, 0),
            S_OK);
  VyrQelListOfFEEntities list;
  list.Append(out);
  VyrQelStListOfObjects edges;
  VyrQelStudioOfMeshServices::FEEntitiesList2StObjectsList(grid.studio, list, edges, 1, 0);
  EXPECT_EQ(edges.GetNumberOf(), kN);
  for (VyrQelStObject* edge : edges)
  {
    double centre[3];
    edge->GetCenter(centre);
    EXPECT_NEAR(centre[1], 3.0, 1e-12);
    EXPECT_NEAR(centre[2], 0.0, 1e-12);
  }
  out->Release();
  picked->Release();

  // Over the smooth surface, faces grow across the flat side of the fold only.
  VyrQelFEEntities* square = grid.NewSet(VyrQelFEEntityType::Elements);
  VyrQelElement* element = grid.elements[0];
  square->AddElements(1, &element);
  VyrQelFEEntities* flat = grid.NewSet(VyrQelFEEntityType::Elements);
  ASSERT_EQ(VyrQelStudioOfMeshServices::PropagateFEEntities(grid.studio, square, VyrQelStPropagateStraight,
                                                            M_PI / 18.0, flat, 1, 0),
            S_OK);
  EXPECT_EQ(flat->GetNumberOfEntities(), kN * 3);
  for (int i = 0; i < flat->GetNumberOfEntities(); ++i)
  {
    const VyrQelElement* quad = flat->GetElements()[i];
    for (int k = 0; k < quad->GetNumberOfNodes(); ++k)
      EXPECT_NEAR(quad->GetNode(k)->GetCoordinates()[2], 0.0, 1e-12);
  }
  flat->Release();
  square->Release();
}

namespace
{
// Exits 0 when the size of the grid's studio is `wanted`, whatever its squares measure.
int SizeOfTheGridIs(double wanted)
{
  int code = 0;
  {
    GridWithHole grid;
    double size = -1.0;
    if (!grid.studio || VyrQelStudioOfMeshServices::ComputeSizes(grid.studio, size) != S_OK || size != wanted)
    {
      std::fprintf(stderr, "size %g, not %g\n", size, wanted);
      code = 3;
    }
  }
  return code;
}
}  // namespace

// The mesh size switch, read once in a process, replaces the measure of the studio's edges; a value
// that is no number gives 0.
TEST(StudioOfMeshScanDeathTest, TheMeshSizeSwitchOverridesTheEdgesOfTheStudio)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::pair<const char*, double> cases[] = {{"5", 5.0}, {"2.5", 2.5}, {"wide", 0.0}};
  for (const auto& [value, wanted] : cases)
  {
    setenv("VyrQelStMeshSize", value, 1);  // read by the child, which runs this test afresh
    EXPECT_EXIT(std::_Exit(SizeOfTheGridIs(wanted)), testing::ExitedWithCode(0), "") << value;
  }
  unsetenv("VyrQelStMeshSize");
}

// The domain of a hole in the mesh, asked with a patch: the studio's support, made of the mesh's
// faces, gets one more face through the centres of the hole's edges; with an island the patch is
// bridged to it and also runs through the island's edges. Without the flag the support stays as it
// was.
TEST(StudioOfMeshScan, TheDomainOfAHoleCanPatchTheSupportOverItIslandIncluded)
{
  const struct
  {
    int size;
    bool (*hole)(int, int);
    bool island;
  } cases[] = {{kN, InHole, false}, {10, InRingHole, true}};
  for (const auto& c : cases)
    for (const unsigned char fill : {0, 1})
    {
      SCOPED_TRACE(testing::Message() << (c.island ? "island" : "hole") << ", fill " << int(fill));
      GridWithHole grid(c.size, c.hole);
      ASSERT_NE(grid.studio, nullptr);
      VyrQelTessMPSupportManager manager;
      ASSERT_EQ(manager.AddSupport(grid.studio), S_OK);
      VyrQelTessMPSupport* support = manager.GetTesselatedSupport();
      ASSERT_NE(support, nullptr);
      ASSERT_EQ(grid.studio->SetGeomSupport(support), S_OK);
      VyrIQelStudio* work = nullptr;
      ASSERT_EQ(VyrQelStudioOfMeshServices::BuildWorkStudio(grid.studio, work, nullptr, nullptr), S_OK);

      auto positions = c.island ? SquareEdges(2, 8) : HoleEdges();
      if (c.island)
      {
        const auto island = SquareEdges(4, 6);
        positions.insert(island.begin(), island.end());
      }
      VyrQelStListOfObjects edges;
      for (const auto& [from, to] : positions)
        edges.Add(grid.Edge(from.first, from.second, to.first, to.second));
      VyrQelStListOfObjects nodes;
      VyrQelList<VyrIQelStSpec> specs;
      EXPECT_EQ(VyrQelStudioOfMeshServices::BuildContourDomains(work, edges, nodes, fill, specs), S_OK);
      EXPECT_EQ(work->GetNumberOfPartitions(2), 1u);

      int count = 0;
      VyrQelTessFace** faces = support->GetAllFaces(count);
      ASSERT_EQ(count, 1 + fill);
      if (fill)
      {
        EXPECT_EQ(faces[1]->GetNumberOfNodes(), edges.GetNumberOf());
      }
      work->Remove();
      work->Release();
    }
}

namespace
{
// A host part of bars: A B C D along x, one unit apart, and a branch from C up to E.
struct Bars
{
  Bars()
  {
    VyrQelMeshManagerServices::CreateManager(manager);
    manager->CreateMeshPart("bars", "1D", nullptr, part);
    VyrIQelMesh* mesh = manager->GetMesh();
    VyrQelMeshDomain* domain = nullptr;
    mesh->CreateDomain(part, domain);
    const double at[5][3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {2, 1, 0}};
    for (const auto& xyz : at)
    {
      VyrQelNode* node = nullptr;
      mesh->CreateNode(part, xyz, node);
      nodes.push_back(node);
    }
    for (const auto& [a, b] : {std::pair{0, 1}, std::pair{1, 2}, std::pair{2, 3}, std::pair{2, 4}})
    {
      VyrQelNode* ends[2] = {nodes[a], nodes[b]};
      VyrQelElement* bar = nullptr;
      mesh->CreateElement(domain, VyrQelConnectivityServices::GetConnectivity("BAR2"), 2, ends, bar);
      bars.push_back(bar);
    }
    domain->Release();
    VyrQelStudioOfMeshServices::GetStudioFromMP(part, studio);
  }
  ~Bars()
  {
    if (studio)
    {
      studio->Remove();
      studio->Release();
    }
    part->Release();
    manager->Release();
  }
  Bars(const Bars&) = delete;
  Bars& operator=(const Bars&) = delete;

  VyrQelFEEntities* NewSet() const
  {
    VyrQelPath* path = nullptr;
    VyrQelPathFactory::BuildFromObject(manager, path);
    auto* set = new VyrQelFEEntities(path, VyrQelFEEntityType::Elements);
    path->Release();
    return set;
  }

  VyrIQelMeshManager* manager = nullptr;
  VyrIQelMeshPart* part = nullptr;
  std::vector<VyrQelNode*> nodes;
  std::vector<VyrQelElement*> bars;  // AB, BC, CD, CE
  VyrQelStudioOfMesh* studio = nullptr;
};
}  // namespace

// Picked bars grow along straight bars as bars. Where a bar reaches a node at which two bars would
// be taken, the way on is not clear and the growth stops there.
TEST(StudioOfMeshScan, PickedBarsGrowStraightUntilABranching)
{
  Bars bars;
  ASSERT_NE(bars.studio, nullptr);
  ASSERT_NE(bars.studio->FindStEdge(bars.bars[0], 0), nullptr);
  const struct
  {
    double degrees;
    std::set<int> found;
  } cases[] = {
      {1.0, {0, 1, 2}},   // on along x, not up the branch
      {100.0, {0, 1}},    // at C both CD and CE would be taken
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.degrees);
    VyrQelFEEntities* picked = bars.NewSet();
    picked->AddElements(1, &bars.bars[0]);
    VyrQelFEEntities* out = bars.NewSet();
    ASSERT_EQ(VyrQelStudioOfMeshServices::PropagateFEEntities(bars.studio, picked, VyrQelStPropagateStraight,
                                                              c.degrees * M_PI / 180.0, out, 1, 0),
              S_OK);
    std::set<int> found;
    for (int i = 0; i < out->GetNumberOfEntities(); ++i)
      found.insert(static_cast<int>(std::find(bars.bars.begin(), bars.bars.end(), out->GetElements()[i]) -
                                    bars.bars.begin()));
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(out->GetNumberOfEntities(), static_cast<int>(c.found.size()));
    out->Release();
    picked->Release();
  }
}
