// The topological clean-up on a flat support: contour angles, corners and kinds of patches, the
// detection of irregular clusters in a grid of quadrangles, and the refusals that leave a mesh as
// it is.
#include "VyrQelDebugger.h"
#include "VyrQelStAnalyzeMesh.h"
#include "VyrQelStCleanUpDomain.h"
#include "VyrQelMementoServices.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStRecombineTrias.h"
#include "VyrQelStStack.h"
#include "VyrQelStSwap.h"
#include "VyrQelStTools.h"
#include "VyrQelStTopologicalCleanUp.h"
#include "VyrStudioValidator.h"
#include "VyrTestFlatStudio.h"
#include "VyrTestPrinted.h"
#include "VyrTestStudioMeasures.h"
#include "VyrTestViewer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A record of all the partition's faces with their one contour, analysed by a clean-up that was
// pointed at the partition.
// Six nodes of the plane and two quadrangles on them, each given by four of the nodes' places.
std::array<VyrQelStNode*, 6> TwoQuadrangles(VyrTestFlatStudio& flat, const std::array<std::array<double, 2>, 6>& points,
                                            const std::array<int, 4>& first, const std::array<int, 4>& second)
{
  std::array<VyrQelStNode*, 6> nodes{};
  for (std::size_t k = 0; k < points.size(); ++k)
    nodes[k] = flat.Node(points[k][0], points[k][1]);
  flat.Face({nodes[first[0]], nodes[first[1]], nodes[first[2]], nodes[first[3]]});
  flat.Face({nodes[second[0]], nodes[second[1]], nodes[second[2]], nodes[second[3]]});
  return nodes;
}

std::unique_ptr<VyrQelStCleanUpDomain> Analysed(VyrTestFlatStudio& flat, VyrQelStTopologicalCleanUp& cleanUp,
                                                int strict)
{
  int count = 0;
  VyrQelStCleanUpDomain** records = nullptr;
  EXPECT_EQ(cleanUp.DetectDomains(flat.face, count, records, nullptr, nullptr, 0), S_OK);
  auto record = std::make_unique<VyrQelStCleanUpDomain>();
  flat.face->GetComposition(VyrQelStTypeFace, *record->_Faces);
  int contours = 0;
  int* starts = nullptr;
  EXPECT_EQ(VyrQelStComputeContours(flat.test.studio, *record->_Faces, *record->_Contour, contours, starts, 0, 0),
            S_OK);
  delete[] starts;
  EXPECT_EQ(contours, 1);
  VyrQelStListOfObjects pool(10);
  EXPECT_EQ(cleanUp.AnalyseDomain(record.get(), pool, 0, strict), S_OK);
  return record;
}

int Corners(const VyrQelStCleanUpDomain& record, double angle)
{
  int count = 0;
  for (int k = 0; k < record._NbCorners; ++k)
    count += std::abs(record._CornerAngles[k] - angle) < 1e-6 ? 1 : 0;
  return count;
}

// A face partition that can refuse to make elements, as a studio may when an export goes wrong.
class RefusingPartition : public VyrQelExtIStPartition2D
{
public:
  using VyrQelExtIStPartition2D::CreateObject;
  HRESULT CreateObject(VyrIQelConnectivity* connectivity, int n, VyrQelStNode** nodes, VyrQelStObject*& object,
                       unsigned char reuse) override
  {
    object = nullptr;
    if (refuse)
      return E_FAIL;
    return VyrQelExtIStPartition2D::CreateObject(connectivity, n, nodes, object, reuse);
  }
  bool refuse = false;
};

bool HasWorkStudio(VyrTestFlatStudio& flat)
{
  VyrQelStTopologicalCleanUp cleanUp(flat.test.studio);
  return SUCCEEDED(cleanUp.InitWorkStudio());
}

// A 5 by 5 grid of squares of side 8 whose two middle squares of the middle row have their
// shared edge turned: two inner nodes keep three quadrangles and two get five. Nodes of the grid,
// given by their column and row, may be placed elsewhere.
struct TurnedGrid
{
  using Moves = std::map<std::pair<int, int>, std::array<double, 2>>;

  explicit TurnedGrid(RefusingPartition* partition = nullptr, const Moves& moves = {})
  {
    if (partition && flat.IsReady())
    {
      partition->SetTag(2);
      partition->Initialize(flat.test.studio, 0, nullptr, nullptr);
      partition->Release();  // the studio keeps it
      flat.face = partition;
    }
    else if (partition)
      partition->Release();
    if (moves.empty())
      nodes = flat.Grid(5, 5, 8.0, 20.0, 5.0);
    else
    {
      for (int j = 0; j <= 5; ++j)
        for (int i = 0; i <= 5; ++i)
        {
          const auto moved = moves.find({i, j});
          nodes.push_back(moved == moves.end() ? flat.Node(20.0 + 8.0 * i, 5.0 + 8.0 * j)
                                               : flat.Node(moved->second[0], moved->second[1]));
        }
      for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i)
          flat.Face(
              {nodes[j * 6 + i], nodes[j * 6 + i + 1], nodes[(j + 1) * 6 + i + 1], nodes[(j + 1) * 6 + i]});
    }
    VyrQelStObject* ends[2] = {nodes[2 * 6 + 2], nodes[3 * 6 + 2]};
    VyrQelStEdge* shared = VyrQelStEdge::Find(2, ends, nullptr);
    VyrQelStSwap swap(flat.test.studio, VyrQelStOperatorModeEdition);
    swap.SetObject(shared);
    swap.SetSwaper(nodes[2 * 6 + 1]);
    int done = 0;
    if (swap.TopologicalStatus() >= VyrQelStOpTopologicallyValid)
      swap.Execute(done, nullptr);
    turned = done;
  }

  // Every node off the grid's border has four quadrangles around it.
  void ExpectInnerNodesRegular() const
  {
    for (VyrQelStObject* object = flat.face->GetFirst(VyrQelStTypeNode); object; object = object->GetNext())
    {
      double xyz[3];
      auto* node = static_cast<VyrQelStNode*>(object);
      node->GetCoordinates(xyz);
      if (xyz[0] < 20.5 || xyz[0] > 59.5 || xyz[1] < 5.5 || xyz[1] > 44.5)
        continue;
      int irregularity = 0;
      VyrQelStAnalyzeMesh::ComputeMeshRegularity(node, irregularity, nullptr, nullptr);
      EXPECT_EQ(irregularity, 0) << xyz[0] << ", " << xyz[1];
    }
  }

  VyrTestFlatStudio flat;
  std::vector<VyrQelStNode*> nodes;
  int turned = 0;
};

// A piece of quadrangle mesh from a freeform sheet, laid flat: two irregular clusters whose
// refinement finds patches that reach beyond both of them into the same faces.
constexpr double kPatchworkNodes[][2] = {
    {11.588, 22.187}, {10.750, 20.939}, {13.064, 21.159}, {27.393, 6.962}, {28.059, 8.391}, {25.772, 7.735},
    {20.600, 5.391}, {21.277, 6.722}, {9.952, 19.773}, {8.866, 18.091}, {12.238, 19.929}, {11.448, 18.775},
    {14.540, 20.130}, {13.726, 18.919}, {16.016, 19.102}, {29.109, 10.633}, {26.436, 9.157}, {24.149, 8.508},
    {21.901, 7.987}, {18.996, 6.207}, {19.668, 7.529}, {19.784, 3.787}, {7.674, 16.268}, {10.371, 17.107},
    {12.945, 17.778}, {15.215, 17.909}, {17.493, 18.073}, {24.431, 18.461}, {30.195, 12.759},
    {27.503, 11.429}, {24.811, 9.923}, {22.524, 9.280}, {20.283, 8.776}, {17.392, 7.024}, {18.058, 8.335},
    {18.180, 4.604}, {5.964, 13.855}, {5.000, 12.345}, {9.068, 14.612}, {8.029, 13.147}, {11.843, 15.631},
    {11.009, 14.038}, {14.490, 16.856}, {13.438, 14.801}, {16.703, 16.897}, {16.035, 15.933},
    {18.970, 17.045}, {18.190, 15.882}, {23.662, 17.423}, {25.865, 17.377}, {28.187, 17.461},
    {30.652, 17.710}, {31.384, 14.692}, {28.638, 13.646}, {25.895, 12.225}, {23.184, 10.689},
    {20.899, 10.053}, {18.665, 9.566}, {15.789, 7.841}, {16.450, 9.142}, {16.577, 5.421}, {17.365, 3.000},
    {6.344, 11.151}, {9.447, 12.041}, {12.518, 13.060}, {14.933, 14.021}, {17.436, 15.045}, {20.447, 16.015},
    {19.609, 14.775}, {22.750, 16.130}, {21.922, 14.984}, {25.118, 16.367}, {24.212, 15.082},
    {27.283, 16.304}, {26.556, 15.321}, {29.597, 16.350}, {28.707, 15.210}, {32.062, 16.602},
    {29.773, 15.476}, {26.906, 14.194}, {24.119, 12.670}, {21.556, 11.455}, {19.274, 10.826},
    {17.048, 10.355}, {14.186, 8.658}, {14.842, 9.949}, {14.975, 6.238}, {15.763, 3.817}, {7.613, 9.877},
    {8.701, 8.443}, {10.652, 10.351}, {9.850, 7.059}, {11.667, 8.634}, {12.155, 11.331}, {12.218, 12.596},
    {14.068, 12.148}, {16.531, 13.192}, {18.756, 14.153}, {20.905, 13.526}, {23.388, 13.941},
    {25.673, 14.035}, {24.418, 13.870}, {22.740, 13.163}, {19.996, 12.353}, {17.650, 11.602},
    {15.431, 11.145}, {18.462, 13.295}, {13.235, 10.757}, {13.003, 9.743}, {12.828, 7.259}, {10.958, 5.641},
    {14.184, 4.624},
};
constexpr int kPatchworkFaces[][4] = {
    {11, 10, 1, 8}, {10, 2, 0, 1}, {13, 12, 2, 10}, {16, 5, 3, 4}, {20, 19, 6, 7}, {23, 11, 8, 9},
    {24, 13, 10, 11}, {25, 14, 12, 13}, {29, 16, 4, 15}, {30, 17, 5, 16}, {32, 20, 7, 18}, {34, 33, 19, 20},
    {35, 21, 6, 19}, {39, 38, 22, 36}, {38, 23, 9, 22}, {41, 40, 23, 38}, {40, 24, 11, 23}, {43, 42, 24, 40},
    {42, 25, 13, 24}, {45, 44, 25, 42}, {44, 26, 14, 25}, {47, 46, 26, 44}, {53, 29, 15, 28},
    {54, 30, 16, 29}, {55, 31, 17, 30}, {56, 32, 18, 31}, {57, 34, 20, 32}, {59, 58, 33, 34},
    {60, 35, 19, 33}, {62, 39, 36, 37}, {63, 41, 38, 39}, {64, 43, 40, 41}, {65, 45, 42, 43},
    {66, 47, 44, 45}, {68, 67, 46, 47}, {72, 71, 48, 69}, {71, 49, 27, 48}, {74, 73, 49, 71},
    {76, 75, 50, 73}, {78, 53, 28, 52}, {79, 54, 29, 53}, {80, 55, 30, 54}, {81, 56, 31, 55},
    {82, 57, 32, 56}, {83, 59, 34, 57}, {85, 84, 58, 59}, {86, 60, 33, 58}, {87, 61, 35, 60},
    {63, 39, 62, 88}, {89, 90, 63, 88}, {91, 92, 90, 89}, {93, 41, 63, 90}, {93, 94, 64, 41},
    {95, 65, 43, 64}, {96, 66, 45, 65}, {97, 68, 47, 66}, {98, 70, 67, 68}, {99, 72, 69, 70},
    {100, 74, 71, 72}, {79, 76, 73, 74}, {100, 54, 79, 74}, {78, 51, 75, 76}, {52, 77, 51, 78},
    {100, 101, 80, 54}, {99, 101, 100, 72}, {99, 102, 80, 101}, {102, 81, 55, 80}, {103, 82, 56, 81},
    {104, 83, 57, 82}, {105, 85, 59, 83}, {70, 98, 102, 99}, {98, 103, 81, 102}, {106, 104, 82, 103},
    {96, 105, 83, 104}, {95, 107, 85, 105}, {94, 93, 95, 64}, {92, 108, 93, 90}, {110, 109, 92, 91},
    {109, 84, 108, 92}, {107, 108, 84, 85}, {109, 86, 58, 84}, {110, 111, 86, 109}, {107, 95, 93, 108},
    {76, 79, 53, 78}, {104, 106, 66, 96}, {95, 105, 96, 65}, {106, 103, 97, 66}, {68, 97, 103, 98},
    {111, 87, 60, 86},
};

// The piece, made on the plate; the nodes in the order of the table.
std::vector<VyrQelStNode*> MakePatchwork(VyrTestFlatStudio& flat)
{
  std::vector<VyrQelStNode*> nodes;
  for (const auto& xy : kPatchworkNodes)
    nodes.push_back(flat.Node(xy[0], xy[1]));
  for (const auto& corners : kPatchworkFaces)
    flat.Face({nodes[corners[0]], nodes[corners[1]], nodes[corners[2]], nodes[corners[3]]});
  return nodes;
}
}  // namespace

TEST(TopologicalCleanUp, ASquarePatchHasFourRightCornersAndEqualSides)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  flat.Grid(3, 2, 10.0, 10.0, 10.0);
  VyrQelStTopologicalCleanUp cleanUp(flat.test.studio);
  const std::unique_ptr<VyrQelStCleanUpDomain> record = Analysed(flat, cleanUp, 0);
  ASSERT_EQ(record->_Contour->GetNumberOf(), 10);
  std::vector<double> angles;
  ASSERT_EQ(cleanUp.ComputeContourAngles(*record->_Contour, angles), S_OK);
  int right = 0;
  int flat180 = 0;
  for (double angle : angles)
  {
    right += std::abs(angle - 90.0) < 1e-6 ? 1 : 0;
    flat180 += std::abs(angle - 180.0) < 1e-6 ? 1 : 0;
  }
  EXPECT_EQ(right, 4);
  EXPECT_EQ(flat180, 6);
  EXPECT_EQ(record->_NbCorners, 4);
  EXPECT_EQ(Corners(*record, 90.0), 4);
  EXPECT_EQ(record->_Kind, 2);  // sides of 3, 2, 3 and 2 edges
}

TEST(TopologicalCleanUp, AnAngleOf225DegreesIsForbiddenOnlyWhenNotStrict)
{
  // A hexagon with four right corners, one of 135 and one of 225 degrees, in two quadrangles.
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  TwoQuadrangles(flat, {{{10, 10}, {16, 10}, {16, 14}, {13, 14}, {12, 13}, {10, 13}}}, {0, 1, 2, 3}, {0, 3, 4, 5});
  for (int strict : {0, 1})
  {
    SCOPED_TRACE(strict);
    VyrQelStTopologicalCleanUp cleanUp(flat.test.studio);
    const std::unique_ptr<VyrQelStCleanUpDomain> record = Analysed(flat, cleanUp, strict);
    std::vector<double> angles;
    ASSERT_EQ(cleanUp.ComputeContourAngles(*record->_Contour, angles), S_OK);
    double sum = 0.0;
    for (double angle : angles)
      sum += angle;
    EXPECT_NEAR(sum, 720.0, 1e-6);  // a hexagon's interior angles
    EXPECT_EQ(Corners(*record, 90.0), 4);
    EXPECT_EQ(record->_Kind >= 1, strict == 1);
  }
}

TEST(TopologicalCleanUp, AnLShapedPatchHasAReflexCornerAndIsIrregular)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  std::vector<VyrQelStNode*> nodes = flat.Grid(2, 2, 10.0, 10.0, 10.0);
  // Drop the upper right square: an L of three squares.
  VyrQelStListOfObjects faces(10);
  flat.face->GetComposition(VyrQelStTypeFace, faces);
  for (VyrQelStObject* face : faces)
  {
    double centre[3];
    face->GetCenter(centre);
    if (centre[0] > 20.0 && centre[1] > 20.0)
      VyrQelStObject::Remove(face);
  }
  VyrQelStTopologicalCleanUp cleanUp(flat.test.studio);
  const std::unique_ptr<VyrQelStCleanUpDomain> record = Analysed(flat, cleanUp, 1);
  EXPECT_EQ(Corners(*record, 270.0), 1);
  EXPECT_EQ(Corners(*record, 90.0), 5);
  EXPECT_EQ(record->_Kind, 0);
}

TEST(TopologicalCleanUp, AGridHasNoDomainAndATurnedEdgeMakesOne)
{
  {
    VyrTestFlatStudio flat;
    ASSERT_TRUE(flat.IsReady());
    flat.Grid(5, 5, 8.0, 20.0, 5.0);
    VyrQelStTopologicalCleanUp cleanUp(flat.test.studio);
    int count = -1;
    VyrQelStCleanUpDomain** records = nullptr;
    EXPECT_EQ(cleanUp.DetectDomains(flat.face, count, records, nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(count, 0);
  }
  TurnedGrid grid;
  ASSERT_TRUE(grid.flat.IsReady());
  ASSERT_EQ(grid.turned, 1);
  ExpectStudioSound(*grid.flat.test.studio);
  VyrQelStTopologicalCleanUp cleanUp(grid.flat.test.studio);
  int count = 0;
  VyrQelStCleanUpDomain** records = nullptr;
  ASSERT_EQ(cleanUp.DetectDomains(grid.flat.face, count, records, nullptr, nullptr, 0), S_OK);
  ASSERT_GE(count, 1);
  // The turned edge's two faces lie in a domain, and every domain has one closed contour.
  VyrQelStObject* ends[2] = {grid.nodes[2 * 6 + 1], grid.nodes[3 * 6 + 3]};
  VyrQelStEdge* turned = VyrQelStEdge::Find(2, ends, nullptr);
  ASSERT_NE(turned, nullptr);
  short n = 0;
  VyrQelStObject** faces = turned->GetSons(n);
  ASSERT_EQ(n, 2);
  bool found = false;
  for (int i = 0; i < count; ++i)
  {
    found = found || (records[i]->_Faces->IsIn(faces[0]) && records[i]->_Faces->IsIn(faces[1]));
    EXPECT_GE(records[i]->_Contour->GetNumberOf(), 4);
  }
  EXPECT_TRUE(found);
}

// In whole-partition mode the domain is the whole partition, and only up to 20 faces.
TEST(TopologicalCleanUp, AWholePartitionIsOneDomainWhenSmallEnough)
{
  struct Case
  {
    int side;
    int domains;
  };
  for (const Case& c : {Case{4, 1}, Case{5, 0}})
  {
    SCOPED_TRACE(c.side);
    VyrTestFlatStudio flat;
    ASSERT_TRUE(flat.IsReady());
    const std::vector<VyrQelStNode*> nodes = flat.Grid(c.side, c.side, 8.0, 20.0, 5.0);
    const int row = c.side + 1;
    VyrQelStObject* ends[2] = {nodes[2 * row + 2], nodes[3 * row + 2]};
    VyrQelStSwap swap(flat.test.studio, VyrQelStOperatorModeEdition);
    swap.SetObject(VyrQelStEdge::Find(2, ends, nullptr));
    swap.SetSwaper(nodes[2 * row + 1]);
    int done = 0;
    ASSERT_GE(swap.TopologicalStatus(), VyrQelStOpTopologicallyValid);
    swap.Execute(done, nullptr);
    ASSERT_EQ(done, 1);
    VyrQelStTopologicalCleanUp cleanUp(flat.test.studio);
    int count = -1;
    VyrQelStCleanUpDomain** records = nullptr;
    ASSERT_EQ(cleanUp.DetectDomains(flat.face, count, records, nullptr, nullptr, 1), S_OK);
    ASSERT_EQ(count, c.domains);
    if (count == 0)
      continue;
    EXPECT_EQ(records[0]->_Faces->GetNumberOf(), c.side * c.side);
    EXPECT_EQ(records[0]->_Contour->GetNumberOf(), 4 * c.side);
    // Four right corners and opposite sides of as many edges.
    EXPECT_EQ(records[0]->_Kind, 2);
  }
}

// A patch with a hole has two contours: it is no domain, and a viewer shows its faces as rejected.
TEST(TopologicalCleanUp, APatchAroundAHoleIsShownRejected)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  const std::vector<VyrQelStNode*> nodes = flat.Grid(4, 4, 8.0, 20.0, 5.0);
  const int row = 5;
  VyrQelStObject* ends[2] = {nodes[2 * row + 2], nodes[3 * row + 2]};
  VyrQelStSwap swap(flat.test.studio, VyrQelStOperatorModeEdition);
  swap.SetObject(VyrQelStEdge::Find(2, ends, nullptr));
  swap.SetSwaper(nodes[2 * row + 1]);
  int done = 0;
  ASSERT_GE(swap.TopologicalStatus(), VyrQelStOpTopologicallyValid);
  swap.Execute(done, nullptr);
  ASSERT_EQ(done, 1);
  // The inner cell below the turned edge goes, leaving a hole.
  const std::vector<VyrQelStObject*> cell = {nodes[row + 2], nodes[row + 3], nodes[2 * row + 3], nodes[2 * row + 2]};
  VyrQelStObject* hole = nullptr;
  VyrQelStListOfObjects corners(4);
  for (VyrQelStObject* face = flat.face->GetFirst(VyrQelStTypeFace); face && !hole; face = face->GetNext())
  {
    corners.Reset();
    face->GetComposition(corners);
    bool all = corners.GetNumberOf() == 4;
    for (VyrQelStObject* corner : cell)
      all = all && corners.IsIn(corner);
    if (all)
      hole = face;
  }
  ASSERT_NE(hole, nullptr);
  ASSERT_EQ(VyrQelStObject::Remove(hole), S_OK);
  ASSERT_EQ(flat.face->GetNumberOf(VyrQelStTypeFace), 15);

  VyrQelStVisu_var viewer(new VyrTestViewer());
  viewer->Release();
  auto* seen = static_cast<VyrTestViewer*>(viewer.Get());
  ASSERT_EQ(flat.test.studio->SetVisu(viewer), S_OK);
  VyrQelStTopologicalCleanUp cleanUp(flat.test.studio);
  int count = -1;
  VyrQelStCleanUpDomain** records = nullptr;
  EXPECT_EQ(cleanUp.DetectDomains(flat.face, count, records, nullptr, nullptr, 1), S_OK);
  flat.test.studio->SetVisu(nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(seen->objects.size(), 15u);
  for (const auto& [object, colour] : seen->objects)
  {
    EXPECT_EQ(object->GetDimension(), 2);
    EXPECT_EQ(colour, 248);
  }
}

// The patch round the turned edge can be cleaned, unless its partition may not be smoothed or
// changed, or one of its faces is frozen.
TEST(TopologicalCleanUp, ADomainIsCleanedOnlyWhereEverythingMayChange)
{
  enum Refusal {
    None,
    NotSmoothable,
    NotOptimizable,
    FrozenFace,
  };
  for (const Refusal refusal : {None, NotSmoothable, NotOptimizable, FrozenFace})
  {
    SCOPED_TRACE(refusal);
    TurnedGrid grid;
    ASSERT_TRUE(grid.flat.IsReady());
    ASSERT_EQ(grid.turned, 1);
    if (!HasWorkStudio(grid.flat))
      GTEST_SKIP() << "no work studio can be built in this studio";
    VyrQelStTopologicalCleanUp cleanUp(grid.flat.test.studio);
    ASSERT_EQ(cleanUp.InitWorkStudio(), S_OK);
    int count = 0;
    VyrQelStCleanUpDomain** records = nullptr;
    ASSERT_EQ(cleanUp.DetectDomains(grid.flat.face, count, records, nullptr, nullptr, 0), S_OK);
    ASSERT_EQ(count, 1);
    if (refusal == NotSmoothable)
      grid.flat.face->SetSmoothable(0, 0);
    else if (refusal == NotOptimizable)
      grid.flat.face->SetTopoOptimizable(0, 0);
    else if (refusal == FrozenFace)
      (*records[0]->_Faces)[0]->Freeze(0);
    cleanUp.SetCurrentDomain(records[0]);
    if (refusal == None)
      EXPECT_GE(cleanUp.EvaluateDomain(1, 1), 2);
    else
      EXPECT_EQ(cleanUp.EvaluateDomain(1, 1), 1);
  }
}

TEST(TopologicalCleanUp, RefusalsAndPassesLeaveTheMeshAsItIs)
{
  int attempted = -1;
  int executed = -1;
  EXPECT_EQ(VyrQelStTopologicalCleanUp::CleanUpPartition(nullptr, attempted, executed, 0), E_INVALIDARG);
  EXPECT_EQ(attempted, 0);
  int domains = 0;
  int regular = 0;
  int irregular = 0;
  int cannotClean = 0;
  int optimisable = 0;
  EXPECT_EQ(VyrQelStTopologicalCleanUp::AnalysePartition(nullptr, domains, regular, irregular, cannotClean,
                                                         optimisable, 0, 0),
            E_INVALIDARG);
  EXPECT_EQ(VyrQelStTopologicalCleanUp::AnalyseNode(nullptr, domains, regular, irregular, cannotClean, 0, 0),
            E_INVALIDARG);
  VyrQelStTopologicalCleanUp* kept = nullptr;
  EXPECT_EQ(VyrQelStTopologicalCleanUp::AnalyseFace(nullptr, kept, 0, 0), E_INVALIDARG);
  EXPECT_EQ(kept, nullptr);

  // A frozen irregular patch is never cleaned, and whatever the passes do, the mesh stays sound,
  // on the plate and unfolded.
  for (bool frozen : {true, false})
  {
    SCOPED_TRACE(frozen);
    TurnedGrid grid;
    ASSERT_TRUE(grid.flat.IsReady());
    if (frozen)
      for (VyrQelStObject* face = grid.flat.face->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
        face->Freeze(0);
    const auto before = VyrTestNodePositions(grid.flat.face);
    const int faces = grid.flat.face->GetNumberOf(VyrQelStTypeFace);
    for (int level : {0, 2})
    {
      const HRESULT cleaned = VyrQelStTopologicalCleanUp::CleanUpPartition(grid.flat.face, attempted, executed, level);
      EXPECT_TRUE(SUCCEEDED(cleaned) || cleaned == E_FAIL) << cleaned;
      ExpectStudioSound(*grid.flat.test.studio);
      EXPECT_GT(VyrTestSmallestArea(grid.flat.face, grid.flat.NormalIsUp()), 0.0);
      EXPECT_LT(VyrTestLargestHeight(grid.flat.face), 1e-6);
      if (frozen)
      {
        EXPECT_EQ(executed, 0);
        EXPECT_EQ(VyrTestNodePositions(grid.flat.face), before);
        EXPECT_EQ(grid.flat.face->GetNumberOf(VyrQelStTypeFace), faces);
      }
    }
  }
}

TEST(TopologicalCleanUp, ACleanedGridStaysWholeAndAFailedCommitLeavesNoHole)
{
  // With the regularity optimisation on, the irregular nodes left after the patches are swept too.
  for (const int regularity : {0, 1})
  {
    SCOPED_TRACE(regularity);
    TurnedGrid grid;
    grid.flat.test.studio->SetOptimizeRegularity(regularity);
    ASSERT_TRUE(grid.flat.IsReady());
    if (!HasWorkStudio(grid.flat))
      GTEST_SKIP() << "no work studio can be built in this studio";
    const double area = VyrTestArea(grid.flat.face);
    EXPECT_NEAR(area, 1600.0, 1e-6);
    const auto before = VyrTestNodePositions(grid.flat.face);
    VyrQelMementoServices::ClearHistory();
    ASSERT_EQ(grid.flat.test.studio->ActivateUndo(), S_OK);
    ASSERT_EQ(VyrQelMementoServices::OpenStep(), S_OK);
    int attempted = 0;
    int executed = 0;
    EXPECT_EQ(VyrQelStTopologicalCleanUp::CleanUpPartition(grid.flat.face, attempted, executed, 0), S_OK);
    ASSERT_EQ(VyrQelMementoServices::CloseStep(), S_OK);
    // The patch around the turned edge is rebuilt as a grid: every inner node has four quadrangles.
    EXPECT_EQ(executed, 1);
    EXPECT_EQ(grid.flat.face->GetNumberOf(VyrQelStTypeFace), 25);
    grid.ExpectInnerNodesRegular();
    ExpectStudioSound(*grid.flat.test.studio);
    EXPECT_NEAR(VyrTestArea(grid.flat.face), area, 1e-6);
    EXPECT_GT(VyrTestSmallestArea(grid.flat.face, grid.flat.NormalIsUp()), 0.0);
    EXPECT_LT(VyrTestLargestHeight(grid.flat.face), 1e-6);
    ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
    EXPECT_EQ(VyrTestNodePositions(grid.flat.face), before);
    EXPECT_EQ(grid.flat.face->GetNumberOf(VyrQelStTypeFace), 25);
    ExpectStudioSound(*grid.flat.test.studio);
    grid.flat.test.studio->UnActivateUndo();
    VyrQelMementoServices::ClearHistory();
  }

  // The studio refuses the new faces: the old ones stay, and the clean-up says it failed.
  auto* refusing = new RefusingPartition();
  TurnedGrid grid(refusing);
  ASSERT_TRUE(grid.flat.IsReady());
  ASSERT_EQ(grid.turned, 1);
  const auto before = VyrTestNodePositions(grid.flat.face);
  const int faces = grid.flat.face->GetNumberOf(VyrQelStTypeFace);
  const int edges = grid.flat.face->GetNumberOf(VyrQelStTypeEdge);
  refusing->refuse = true;
  int attempted = 0;
  int executed = 0;
  const HRESULT cleaned = VyrQelStTopologicalCleanUp::CleanUpPartition(grid.flat.face, attempted, executed, 0);
  refusing->refuse = false;
  // The commit of the rebuilt patch is tried, fails, and says so.
  EXPECT_EQ(attempted, 1);
  EXPECT_EQ(executed, 1);
  EXPECT_EQ(cleaned, E_FAIL);
  ExpectStudioSound(*grid.flat.test.studio);
  EXPECT_EQ(grid.flat.face->GetNumberOf(VyrQelStTypeFace), faces);
  EXPECT_EQ(grid.flat.face->GetNumberOf(VyrQelStTypeEdge), edges);
  EXPECT_EQ(VyrTestNodePositions(grid.flat.face), before);
  EXPECT_NEAR(VyrTestArea(grid.flat.face), 1600.0, 1e-6);
}

namespace
{
// Keeps the last event it is told of.
struct LastEventDebugger : VyrQelDebugger
{
  HRESULT Notify(const VyrQelDebugEvent& record) override
  {
    last = record;
    return VyrQelDebugger::Notify(record);
  }
  VyrQelDebugEvent last;
};
}  // namespace

// A rebuilt patch is told to the debugger as an executed clean-up of the partition, with the box of
// the rebuilt faces when it asks for one; its stop request makes the clean-up fail.
TEST(TopologicalCleanUp, TheDebuggerHearsOfEachRebuiltPatchAndMayStopTheCleanUp)
{
  for (const bool stop : {false, true})
  {
    SCOPED_TRACE(stop);
    TurnedGrid grid;
    ASSERT_TRUE(grid.flat.IsReady());
    ASSERT_EQ(grid.turned, 1);
    if (!HasWorkStudio(grid.flat))
      GTEST_SKIP() << "no work studio can be built in this studio";
    LastEventDebugger debugger;
    debugger.RequestBoxes(true);
    debugger.RequestStop(stop);
    grid.flat.test.studio->SetDebugger(&debugger);
    int attempted = 0;
    int executed = 0;
    const HRESULT cleaned =
        VyrQelStTopologicalCleanUp::CleanUpPartition(grid.flat.face, attempted, executed, 0);
    grid.flat.test.studio->SetDebugger(nullptr);
    EXPECT_EQ(cleaned, stop ? E_FAIL : S_OK);
    EXPECT_EQ(executed, 1);
    EXPECT_EQ(debugger.GetNumberOfEvents(), 1);
    EXPECT_EQ(debugger.last.Kind, 5);
    EXPECT_EQ(debugger.last.Name, VyrUnicodeString("CleanUp"));
    EXPECT_EQ(debugger.last.Tag, grid.flat.face->GetTag());
    // The patch lies inside the grid, from (20, 5) to (60, 45).
    ASSERT_FALSE(debugger.last.Box1.IsEmpty());
    const VyrMathPoint low = debugger.last.Box1.GetLow();
    const VyrMathPoint high = debugger.last.Box1.GetHigh();
    EXPECT_GE(low.GetX(), 20.0 - 1e-9);
    EXPECT_GE(low.GetY(), 5.0 - 1e-9);
    EXPECT_LE(high.GetX(), 60.0 + 1e-9);
    EXPECT_LE(high.GetY(), 45.0 + 1e-9);
    EXPECT_GT(high.GetX() - low.GetX(), 0.0);
    ExpectStudioSound(*grid.flat.test.studio);
  }
}

// The sweep over the irregular nodes rebuilds the turned patch when the detection over the whole
// partition finds no domain (a 5 by 5 grid is too large to be one). A stop request of the debugger
// fails that execution after the patch was rebuilt: it still counts as executed, and the pass goes on.
TEST(TopologicalCleanUp, TheNodeSweepCountsAnExecutionThatFailsAfterTheRebuild)
{
  for (const bool stop : {false, true})
  {
    SCOPED_TRACE(stop);
    TurnedGrid grid;
    ASSERT_TRUE(grid.flat.IsReady());
    ASSERT_EQ(grid.turned, 1);
    if (!HasWorkStudio(grid.flat))
      GTEST_SKIP() << "no work studio can be built in this studio";
    LastEventDebugger debugger;
    debugger.RequestStop(stop);
    grid.flat.test.studio->SetDebugger(&debugger);
    VyrQelStStack* stack = nullptr;
    ASSERT_EQ(grid.flat.test.studio->CreateStack(stack), S_OK);
    const VyrQelStQualityFilter filter{VyrQelStQualityFilter::Bad, 1.0};
    VyrQelStTopologicalCleanUp cleanUp(grid.flat.test.studio);
    int attempted = 0;
    int executed = 0;
    const HRESULT cleaned = cleanUp.CleanDomains(grid.flat.face, attempted, executed, &filter, 1, 1, 0, stack);
    delete stack;
    grid.flat.test.studio->SetDebugger(nullptr);
    EXPECT_EQ(cleaned, S_OK);
    EXPECT_EQ(debugger.GetNumberOfEvents(), 1);
    EXPECT_EQ(attempted, 1);
    EXPECT_EQ(executed, 1);
    EXPECT_EQ(grid.flat.face->GetNumberOf(VyrQelStTypeFace), 25);
    grid.ExpectInnerNodesRegular();
    ExpectStudioSound(*grid.flat.test.studio);
  }
}

// The analysis of a face for editing takes the face out of its patch: what is left is an irregular
// domain, shown with its faces in one colour and its corners as reflex or convex.
TEST(TopologicalCleanUp, TheAnalysedDomainIsShownByItsKindAndCorners)
{
  TurnedGrid grid;
  ASSERT_TRUE(grid.flat.IsReady());
  ASSERT_EQ(grid.turned, 1);
  if (!HasWorkStudio(grid.flat))
    GTEST_SKIP() << "no work studio can be built in this studio";
  VyrQelStVisu_var viewer(new VyrTestViewer());
  viewer->Release();
  auto* seen = static_cast<VyrTestViewer*>(viewer.Get());
  ASSERT_EQ(grid.flat.test.studio->SetVisu(viewer), S_OK);
  VyrQelStListOfObjects around(8);
  grid.nodes[2 * 6 + 2]->GetLinkedFaces(around, nullptr);
  ASSERT_GT(around.GetNumberOf(), 0);
  VyrQelStTopologicalCleanUp* kept = nullptr;
  EXPECT_EQ(VyrQelStAnalyseStructuredIrregularities(static_cast<VyrQelStFace*>(around[0]), kept, 1), S_OK);
  grid.flat.test.studio->SetVisu(nullptr);
  EXPECT_EQ(VyrQelStDeleteStructuredIrregularities(kept), S_OK);
  std::map<std::pair<int, int>, int> shown;  // (dimension, colour) -> objects
  for (const auto& [object, colour] : seen->objects)
    ++shown[{object->GetDimension(), colour}];
  const int faces = shown[{2, 247}];
  const int reflex = shown[{0, 243}];
  const int convex = shown[{0, 245}];
  EXPECT_GT(faces, 0);
  EXPECT_GT(reflex, 0);
  EXPECT_GT(convex, 0);
  EXPECT_EQ(faces + reflex + convex, static_cast<int>(seen->objects.size()));
  for (const auto& [object, colour] : seen->objects)
    EXPECT_NE(object, around[0]);
}

TEST(TopologicalCleanUp, TheCoverOfAStudioRebuildsAPatchAndVisitsNoRemovedObject)
{
  // The node sweep rebuilds the patch around the turned edge, which deletes nodes and faces that
  // the later sweeps had listed; they must not be visited.
  TurnedGrid grid;
  ASSERT_TRUE(grid.flat.IsReady());
  if (!HasWorkStudio(grid.flat))
    GTEST_SKIP() << "no work studio can be built in this studio";
  ASSERT_EQ(grid.turned, 1);
  EXPECT_EQ(VyrQelStCoverStructuredIrregularities(grid.flat.test.studio), S_OK);
  ExpectStudioSound(*grid.flat.test.studio);
  EXPECT_EQ(grid.flat.face->GetNumberOf(VyrQelStTypeFace), 25);
  EXPECT_NEAR(VyrTestArea(grid.flat.face), 1600.0, 1e-6);
  grid.ExpectInnerNodesRegular();
  EXPECT_EQ(VyrQelStCoverStructuredIrregularities(nullptr), E_INVALIDARG);
}

TEST(TopologicalCleanUp, RefinedPatchesShareNoFaceAndTheCleanUpVisitsNoRemovedFace)
{
  // A patch found inside one cluster must not take faces that a patch found inside the other
  // already holds: rebuilding the first would remove the faces that the second still lists.
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  MakePatchwork(flat);
  const int faces = flat.face->GetNumberOf(VyrQelStTypeFace);
  ASSERT_EQ(faces, static_cast<int>(std::size(kPatchworkFaces)));
  ExpectStudioSound(*flat.test.studio);
  const double area = VyrTestArea(flat.face);
  if (!HasWorkStudio(flat))
    GTEST_SKIP() << "no work studio can be built in this studio";
  {
    // The patches are kept only when they can be rebuilt, which needs the work studio.
    VyrQelStTopologicalCleanUp cleanUp(flat.test.studio);
    ASSERT_EQ(cleanUp.InitWorkStudio(), S_OK);
    int count = 0;
    VyrQelStCleanUpDomain** records = nullptr;
    ASSERT_EQ(cleanUp.DetectDomains(flat.face, count, records, nullptr, nullptr, 0), S_OK);
    const int detected = count;
    ASSERT_EQ(cleanUp.RefineDomains(count, records), S_OK);
    EXPECT_GT(count, detected);
    for (int i = 0; i < count; ++i)
      for (int j = i + 1; j < count; ++j)
        for (VyrQelStObject* face : *records[i]->_Faces)
          EXPECT_FALSE(records[j]->_Faces->IsIn(face)) << "records " << i << " and " << j;
  }
  int attempted = 0;
  int executed = 0;
  const HRESULT cleaned = VyrQelStTopologicalCleanUp::CleanUpPartition(flat.face, attempted, executed, 0);
  EXPECT_TRUE(SUCCEEDED(cleaned)) << cleaned;
  EXPECT_GT(executed, 0);
  ExpectStudioSound(*flat.test.studio);
  EXPECT_NEAR(VyrTestArea(flat.face), area, 1e-6 * area);
  EXPECT_GT(VyrTestSmallestArea(flat.face, flat.NormalIsUp()), 0.0);
  EXPECT_LT(VyrTestLargestHeight(flat.face), 1e-6);
}

// What a work studio takes from the studio it is built on: the mesh sizes the local remesh meshes
// at and the criteria sets its solutions are rated with.
void ExpectWorkStudioOf(VyrIQelStudio* studio, VyrIQelStudio* work)
{
  ASSERT_NE(work, nullptr);
  double size = 0.0, smallest = 0.0, largest = 0.0;
  work->GetMeshSizes(size, smallest, largest);
  EXPECT_EQ(size, 8.0);
  EXPECT_EQ(smallest, 1.6);
  EXPECT_EQ(largest, 16.0);
  EXPECT_NE(studio->GetCriteriaSet(), nullptr);
  EXPECT_NE(work->GetCriteriaSet(), nullptr);
  EXPECT_NE(work->GetCriteriaSetForShape(), nullptr);
}

TEST(TopologicalCleanUp, TheWorkStudiosOfTheCleanUpAndTheRecombinationHaveTheStudiosSizesAndCriteria)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  ASSERT_EQ(flat.test.studio->SetMeshSizes(8.0, 1.6, 16.0), S_OK);
  VyrQelStTopologicalCleanUp cleanUp(flat.test.studio);
  if (FAILED(cleanUp.InitWorkStudio()))
    GTEST_SKIP() << "no work studio can be built in this studio";
  ExpectWorkStudioOf(flat.test.studio, cleanUp.GetWorkStudio());
  VyrQelStRecombineTrias recombination(flat.test.studio, VyrQelStOperatorModeEdition);
  ASSERT_EQ(recombination.Initialize(), S_OK);
  ExpectWorkStudioOf(flat.test.studio, recombination.GetWorkStudio());
}

// With weighting on, the irregularity sum weighs each inner node's square by its weight, and a node
// of weight 0 (any node that touches a triangle) adds nothing: a
// two by two patch whose one quadrangle is split in two triangles at the middle node has that node
// irregular by one and of weight 0.
TEST(TopologicalCleanUp, ANodeOfWeightZeroAddsNothingToTheWeightedIrregularity)
{
  for (int weighting : {0, 1})
  {
    SCOPED_TRACE(weighting);
    VyrTestFlatStudio flat;
    ASSERT_TRUE(flat.IsReady());
    VyrQelStNode* n[3][3];
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i)
        n[j][i] = flat.Node(20.0 + 10.0 * i, 5.0 + 10.0 * j);
    flat.Face({n[0][0], n[0][1], n[1][1], n[1][0]});
    flat.Face({n[0][1], n[0][2], n[1][2], n[1][1]});
    flat.Face({n[1][0], n[1][1], n[2][1], n[2][0]});
    flat.Face({n[1][1], n[1][2], n[2][2]});
    flat.Face({n[1][1], n[2][2], n[2][1]});
    int irregularity = 0;
    int weight = -1;
    VyrQelStAnalyzeMesh::ComputeMeshRegularity(n[1][1], irregularity, nullptr, &weight);
    ASSERT_EQ(irregularity, 1);
    ASSERT_EQ(weight, 0);

    VyrQelStTopologicalCleanUp cleanUp(flat.test.studio);
    cleanUp.SetWeighting(weighting);
    const std::unique_ptr<VyrQelStCleanUpDomain> record = Analysed(flat, cleanUp, 0);
    ASSERT_NE(record->_Kind, 0);
    cleanUp.SetCurrentDomain(record.get());
    cleanUp.EvaluateDomain(1, 1);
    EXPECT_EQ(cleanUp.GetIrregularitySum(), weighting == 0 ? 1 : 0);
  }
}

// The side balancing may double a patch's first corner onto the last side (the patch's only short
// side ends there and the node before it is irregular). The mapped grid is then built with the first
// corner still first and the last side closed by the doubled copy, which the rebuild accepts: the
// patch is remeshed, whole, on the plate and unfolded.
TEST(TopologicalCleanUp, APatchWhoseFirstCornerIsDoubledOntoTheLastSideIsRebuilt)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  if (!HasWorkStudio(flat))
    GTEST_SKIP() << "no work studio can be built in this studio";
  // A 4 by 4 grid of squares of side 10 without the nodes (0, 20) and (10, 20); the patch is the
  // middle 2 by 2, whose left side is then one edge from (10, 10) to (10, 30).
  std::map<std::pair<int, int>, VyrQelStNode*> nodes;
  for (int j = 0; j <= 4; ++j)
    for (int i = 0; i <= 4; ++i)
      if (!(i <= 1 && j == 2))
        nodes[{i, j}] = flat.Node(10.0 * i, 10.0 * j);
  const auto at = [&](int i, int j) { return nodes.at({i, j}); };
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i)
      if (!(i >= 1 && i < 3 && j >= 1 && j < 3) && !(i == 0 && (j == 1 || j == 2)))
        flat.Face({at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
  flat.Face({at(0, 1), at(1, 1), at(1, 3), at(0, 3)});
  VyrQelStCleanUpDomain record;
  record._Faces->Add(flat.Face({at(1, 1), at(2, 1), at(2, 2), at(1, 3)}));
  record._Faces->Add(flat.Face({at(2, 1), at(3, 1), at(3, 2), at(2, 2)}));
  record._Faces->Add(flat.Face({at(2, 2), at(3, 2), at(3, 3)}));
  record._Faces->Add(flat.Face({at(2, 2), at(3, 3), at(2, 3)}));
  record._Faces->Add(flat.Face({at(1, 3), at(2, 2), at(2, 3)}));
  ExpectStudioSound(*flat.test.studio);
  const double area = VyrTestArea(flat.face);
  ASSERT_NEAR(area, 1600.0, 1e-6);

  VyrQelStTopologicalCleanUp cleanUp(flat.test.studio);
  ASSERT_EQ(cleanUp.InitWorkStudio(), S_OK);
  int count = 0;
  VyrQelStCleanUpDomain** records = nullptr;
  ASSERT_EQ(cleanUp.DetectDomains(flat.face, count, records, nullptr, nullptr, 0), S_OK);
  int contours = 0;
  int* starts = nullptr;
  ASSERT_EQ(VyrQelStComputeContours(flat.test.studio, *record._Faces, *record._Contour, contours, starts, 0, 0),
            S_OK);
  delete[] starts;
  ASSERT_EQ(contours, 1);
  // The contour from (10, 10) on, so that (10, 10) is the first corner.
  VyrQelStListOfObjects rotated(10);
  const int size = record._Contour->GetNumberOf();
  const int first = record._Contour->Find(at(1, 1));
  ASSERT_GE(first, 0);
  for (int k = 0; k < size; ++k)
    rotated.Add((*record._Contour)[(first + k) % size]);
  *record._Contour = rotated;
  VyrQelStListOfObjects pool(10);
  ASSERT_EQ(cleanUp.AnalyseDomain(&record, pool, 0, 0), S_OK);
  ASSERT_EQ(record._Kind, 1);
  ASSERT_EQ(record._CornerPositions[0], 0);
  // The short side runs from (10, 30), irregular, to the first corner (10, 10), regular.
  int irregularity = 0;
  VyrQelStAnalyzeMesh::ComputeMeshRegularity(at(1, 3), irregularity, nullptr, nullptr);
  ASSERT_NE(irregularity, 0);
  VyrQelStAnalyzeMesh::ComputeMeshRegularity(at(1, 1), irregularity, nullptr, nullptr);
  ASSERT_EQ(irregularity, 0);

  cleanUp.SetCurrentDomain(&record);
  ASSERT_EQ(cleanUp.EvaluateDomain(1, 1), 2);
  EXPECT_EQ(cleanUp.GetMovedNodes(), 1);
  ASSERT_EQ(cleanUp.ExecuteDomain(nullptr), S_OK);
  ExpectStudioSound(*flat.test.studio);
  EXPECT_NEAR(VyrTestArea(flat.face), area, 1e-6);
  EXPECT_GT(VyrTestSmallestArea(flat.face, flat.NormalIsUp()), 0.0);
  EXPECT_LT(VyrTestLargestHeight(flat.face), 1e-6);
}

TEST(TopologicalCleanUp, TheStructuredOptimisationOfAPartitionOrAStudioRebuildsTheTurnedPatch)
{
  for (bool wholeStudio : {false, true})
  {
    SCOPED_TRACE(wholeStudio);
    TurnedGrid grid;
    ASSERT_TRUE(grid.flat.IsReady());
    if (!HasWorkStudio(grid.flat))
      GTEST_SKIP() << "no work studio can be built in this studio";
    ASSERT_EQ(grid.turned, 1);
    int computed = -1;
    int executed = -1;
    HRESULT result = E_FAIL;
    const std::string printed = VyrTestPrinted([&] {
      result = wholeStudio ? VyrQelStOptimizeStructuredIrregularities(grid.flat.test.studio, computed, executed, 1)
                           : VyrQelStOptimizeStructuredIrregularities(grid.flat.face, computed, executed, 1);
    });
    ASSERT_EQ(result, S_OK);
    EXPECT_GE(computed, 1);
    EXPECT_EQ(executed, 1);
    // The summary of the pass, with the studio's regularity around it for the whole studio.
    for (const char* line : {"Domain clean-up\n", "  - Number of executed:        1\n"})
      EXPECT_EQ(printed.find(line) != std::string::npos, !wholeStudio) << line << printed;
    for (const char* line : {"Regularity before clean-up\n", "Mesh clean-up\n",
                             "  - Number of executed:        1 \n", "Regularity after clean-up\n"})
      EXPECT_EQ(printed.find(line) != std::string::npos, wholeStudio) << line << printed;
    EXPECT_EQ(grid.flat.face->GetNumberOf(VyrQelStTypeFace), 25);
    grid.ExpectInnerNodesRegular();
    EXPECT_NEAR(VyrTestArea(grid.flat.face), 1600.0, 1e-6);
    ExpectStudioSound(*grid.flat.test.studio);
    // A second pass finds nothing more to do.
    ASSERT_EQ(VyrQelStOptimizeStructuredIrregularities(grid.flat.face, computed, executed, 0), S_OK);
    EXPECT_EQ(executed, 0);
  }
}

TEST(TopologicalCleanUp, TheAnalysisCountsTheTurnedPatchAndTheFaceOptimisationRebuildsIt)
{
  TurnedGrid grid;
  ASSERT_TRUE(grid.flat.IsReady());
  ASSERT_EQ(grid.turned, 1);
  if (!HasWorkStudio(grid.flat))
    GTEST_SKIP() << "no work studio can be built in this studio";

  // The patch round the turned edge is a domain that can be cleaned; the summary says so.
  int counts[5] = {-1, -1, -1, -1, -1};
  const std::string summary = VyrTestPrinted([&] {
    EXPECT_EQ(VyrQelStAnalyseStructuredIrregularities(grid.flat.test.studio, counts[0], counts[1], counts[2],
                                                      counts[3], counts[4], 0, 1),
              S_OK);
  });
  EXPECT_GE(counts[0], 1);
  EXPECT_GT(counts[4], 0);
  EXPECT_GT(counts[1] + counts[2] + counts[3], 0);
  EXPECT_NE(summary.find("***Irregular domain****\nNb Domaines = " + std::to_string(counts[0]) + "\n"),
            std::string::npos)
      << summary;
  // The partition form, with its trace flag before its show flag, counts and prints the same.
  int inPartition[5] = {-1, -1, -1, -1, -1};
  const std::string partitionSummary = VyrTestPrinted([&] {
    EXPECT_EQ(VyrQelStAnalyseStructuredIrregularities(grid.flat.face, inPartition[0], inPartition[1],
                                                      inPartition[2], inPartition[3], inPartition[4], 1, 0),
              S_OK);
  });
  for (int k = 0; k < 5; ++k)
    EXPECT_EQ(inPartition[k], counts[k]) << k;
  EXPECT_EQ(partitionSummary, summary);

  // Optimising from a face of the patch rebuilds it as the grid.
  VyrQelStListOfObjects around(8);
  grid.nodes[2 * 6 + 2]->GetLinkedFaces(around, nullptr);
  ASSERT_GT(around.GetNumberOf(), 0);
  VyrQelStTopologicalCleanUp* kept = nullptr;
  EXPECT_EQ(VyrQelStOptimizeStructuredIrregularities(static_cast<VyrQelStFace*>(around[0]), kept), S_OK);
  EXPECT_NE(kept, nullptr);
  EXPECT_EQ(VyrQelStDeleteStructuredIrregularities(kept), S_OK);
  EXPECT_EQ(grid.flat.face->GetNumberOf(VyrQelStTypeFace), 25);
  grid.ExpectInnerNodesRegular();
  ExpectStudioSound(*grid.flat.test.studio);
  EXPECT_GT(VyrTestSmallestArea(grid.flat.face, grid.flat.NormalIsUp()), 0.0);

  // Nothing is left to clean.
  int after[5] = {-1, -1, -1, -1, -1};
  ASSERT_EQ(VyrQelStTopologicalCleanUp::AnalysePartition(grid.flat.face, after[0], after[1], after[2], after[3],
                                                         after[4], 0, 0),
            S_OK);
  EXPECT_EQ(after[4], 0);
}

// The middle node of the turned patch's lower side pushed next to the side's first node, and the
// node below it, off the patch, raised so that the quadrangle outside beside it is nearly flat
// there. Rebuilt as a grid, the patch has no bad face, but its sides stray from the mesh size far
// more than its inner edges did: on sizes alone the grid is rejected. Smoothing it moves the pushed
// node back towards the middle, which mends the outer quadrangle and evens the side: the grid is
// then taken.
TEST(TopologicalCleanUp, AGridRejectedForItsSizesIsTakenWhenSmoothingEvensThem)
{
  const TurnedGrid::Moves moves = {{{2, 1}, {29.0, 13.0}}, {{2, 0}, {36.0, 9.0}}};
  for (const int smoothing : {0, 1})
  {
    SCOPED_TRACE(smoothing);
    TurnedGrid grid(nullptr, moves);
    ASSERT_TRUE(grid.flat.IsReady());
    ASSERT_EQ(grid.turned, 1);
    if (!HasWorkStudio(grid.flat))
      GTEST_SKIP() << "no work studio can be built in this studio";
    ASSERT_EQ(grid.flat.test.studio->SetMeshSizes(8.0, 1.6, 16.0), S_OK);
    const double area = VyrTestArea(grid.flat.face);
    const VyrQelStQualityFilter filter{VyrQelStQualityFilter::Bad, 1.0};
    VyrQelStTopologicalCleanUp cleanUp(grid.flat.test.studio);
    int attempted = 0;
    int executed = 0;
    EXPECT_EQ(cleanUp.CleanDomains(grid.flat.face, attempted, executed, &filter, smoothing, 0, 0, nullptr),
              S_OK);
    EXPECT_EQ(attempted, 1);
    EXPECT_EQ(executed, smoothing);
    EXPECT_EQ(grid.flat.face->GetNumberOf(VyrQelStTypeFace), 25);
    ExpectStudioSound(*grid.flat.test.studio);
    EXPECT_NEAR(VyrTestArea(grid.flat.face), area, 1e-6);
    EXPECT_GT(VyrTestSmallestArea(grid.flat.face, grid.flat.NormalIsUp()), 0.0);
    double pushed[3];
    grid.nodes[1 * 6 + 2]->GetCoordinates(pushed);
    if (smoothing)
      EXPECT_GT(pushed[0], 32.0);
    else
      EXPECT_EQ(pushed[0], 29.0);
  }
}

// The corners of a clean-up domain with five convex corners: the strict analysis keeps the four
// smallest when the fifth smallest is not below a right angle.
TEST(CleanUpCorners, OfFiveConvexCornersTheStrictAnalysisDropsTheLargest)
{
  // A pentagon with interior angles of 100, 100, 105, 110 and 125 degrees at p0 to p4, a node in
  // the middle of its side p4-p0, in two quadrangles.
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  // p0 to p4, then the middle node.
  const std::array<VyrQelStNode*, 6> nodes = TwoQuadrangles(flat,
                 {{{20.0, 10.0}, {30.0, 10.0}, {31.736482, 19.848078}, {22.673404, 24.074260}, {18.291055, 19.691911},
                   {19.145527, 14.845955}}},
                 {0, 1, 2, 5}, {5, 2, 3, 4});

  for (int strict : {0, 1})
  {
    SCOPED_TRACE(strict);
    VyrQelStTopologicalCleanUp cleanUp(flat.test.studio);
    const std::unique_ptr<VyrQelStCleanUpDomain> record = Analysed(flat, cleanUp, strict);
    ASSERT_EQ(record->_Contour->GetNumberOf(), 6);
    double largest = 0.0;
    for (int k = 0; k < record->_NbCorners; ++k)
      largest = std::fmax(largest, record->_CornerAngles[k]);
    if (strict)
    {
      // The 125-degree corner at p4 goes; the four left make a four-cornered domain.
      EXPECT_EQ(record->_NbCorners, 4);
      EXPECT_NEAR(largest, 110.0, 1e-4);
      for (int k = 0; k < record->_NbCorners; ++k)
        EXPECT_NE((*record->_Contour)[record->_CornerPositions[k]], nodes[4]);
      EXPECT_GE(record->_Kind, 1);
    }
    else
    {
      EXPECT_EQ(record->_NbCorners, 5);
      EXPECT_NEAR(largest, 125.0, 1e-4);
      EXPECT_EQ(record->_Kind, 0);
    }
  }
}
