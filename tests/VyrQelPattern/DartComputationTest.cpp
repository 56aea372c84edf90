// The dart computation on flat faces of the plate's support: a lens of two corners whose sides peak
// at their middles, and a hexagon of four corners whose top and bottom sides peak. Work partitions
// stand for source partitions, as in the work studio of the dart specification. The expected values
// come from the shapes (where the vertical line runs, which triangles and quadrangles it leaves) and
// from the table of edge configurations.
#include "DartSheet.h"

#include "VyrIQelCriteriaSet.h"
#include "VyrMathPoint.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelExtIStSpec.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStDartComputation.h"
#include "VyrQelStEdge.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStServices.h"
#include "VyrQelStSpecCompatibility.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStudioSubsetManager.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrRawCollint.h"
#include "VyrStudioValidator.h"
#include "VyrTestBodies.h"
#include "VyrTestBoundaryMesh.h"
#include "VyrTestPartitionLayout.h"
#include "VyrTestPrinted.h"
#include "VyrTestStudio.h"
#include "VyrTestStudioMeasures.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

namespace
{
constexpr double kSize = 5.0;  // h
constexpr double kMinSize = 2.5;
using Dart = VyrQelStDartComputation;

// A work layout whose partitions stand for those of a source layout, on the plate's support.
struct Sheet
{
  Sheet(const std::vector<Xy>& corners, const std::vector<std::vector<Xy>>& through, double maxSize)
      : support(VyrTestSupportOf(VyrTestBodies::Plate())),
        source(corners, through, true),
        work(corners, through, false)
  {
    work.StandFor(source);
    studio()->SetGeomSupport(support.get());
    studio()->SetMeshSizes(kSize, kMinSize, maxSize);
    criteria = VyrTestMaxAngleCriteria();
    studio()->SetCriteriaSet(criteria);
  }
  ~Sheet() { studio()->SetGeomSupport(nullptr); }

  // Meshes edge i with n equal edges between the nodes of its vertices, which hold those of their
  // sources.
  void Mesh(int i, int n)
  {
    VyrQelExtIStPartition1D* line = work.edges[static_cast<std::size_t>(i)];
    unsigned int nbEnds = 0;
    VyrIQelStPartition** ends = line->GetFathers(nbEnds);
    const VyrMathPoint from = CentreOf(ends[0]);
    const VyrMathPoint to = CentreOf(ends[1]);
    std::vector<VyrQelStNode*> nodes = {static_cast<VyrQelStNode*>(ends[0]->GetFirst(VyrQelStTypeNode))};
    for (int k = 1; k < n; ++k)
    {
      std::unique_ptr<VyrQelPointOnSupport> point(line->CreatePoint());
      const VyrMathPoint at = from + (to - from) * (static_cast<double>(k) / n);
      point->SetCoordinates(at.Data());
      point->LocateOnSupport(nullptr, 1);
      VyrQelStNode* node = nullptr;
      line->CreateNode(point.get(), node);
      nodes.push_back(node);
    }
    nodes.push_back(static_cast<VyrQelStNode*>(ends[1]->GetFirst(VyrQelStTypeNode)));
    for (std::size_t k = 1; k < nodes.size(); ++k)
      work.test.EdgeBetween(line, nodes[k - 1], nodes[k]);
    line->SetMeshState(VyrQelStMeshMeshed);
  }

  static VyrMathPoint CentreOf(VyrIQelStPartition* vertex)
  {
    VyrMathPoint centre;
    vertex->EstimateCenter(centre.Data());
    return centre;
  }

  VyrQelStudioBase* studio() { return work.test.studio; }
  VyrIQelStPartition* face() { return work.face; }
  // The tags of the corner vertices, 0 for a corner not given.
  VyrRawCollint Tags(const std::vector<int>& corners)
  {
    VyrRawCollint tags;
    for (const int c : corners)
      tags.Append(c < 0 ? 0 : static_cast<int>(work.vertices[static_cast<std::size_t>(c)]->GetTag()));
    return tags;
  }

  std::unique_ptr<VyrQelTessSupport> support;
  Layout source;
  Layout work;
  VyrIQelCriteriaSet_var criteria;
};

// The lens and the hexagon of the dart sheet, with sizes from 2.5.
Sheet Lens(Xy peak = {50, 35})
{
  const DartShape lens = LensShape(peak);
  return Sheet(lens.corners, lens.through, lens.maxSize);
}

Sheet Hexagon()
{
  const DartShape hexagon = HexagonShape();
  return Sheet(hexagon.corners, hexagon.through, hexagon.maxSize);
}

VyrMathPoint CentreOf(VyrIQelStPartition* vertex)
{
  VyrMathPoint centre;
  vertex->EstimateCenter(centre.Data());
  return centre;
}

void ExpectAt(Dart& dart, unsigned int type, Xy expected, double tolerance)
{
  VyrIQelStPartition* vertex = nullptr;
  ASSERT_EQ(dart.GetPartition(type, vertex), S_OK);
  ASSERT_NE(vertex, nullptr) << type;
  const VyrMathPoint at = CentreOf(vertex);
  EXPECT_NEAR(at[0], expected[0], tolerance) << type;
  EXPECT_NEAR(at[1], expected[1], tolerance) << type;
}

VyrIQelStPartition* VertexOf(Dart& dart, unsigned int type)
{
  VyrIQelStPartition* vertex = nullptr;
  dart.GetPartition(type, vertex);
  return vertex;
}

// The faces of the studio.
std::vector<VyrIQelStPartition*> Faces(VyrIQelStudio* studio)
{
  VyrQelStListOfPartitions all(10);
  studio->GetAllPartitions(all);
  all.FilterDimension(2);
  return std::vector<VyrIQelStPartition*>(all.begin(), all.end());
}

// The sum of the element counts recorded on the edges of a curve type.
int CountOn(Dart& dart, unsigned int type, int& nbEdges, int& least)
{
  void* value = nullptr;
  nbEdges = 0;
  least = 1 << 30;
  if (dart.CurvePartitionTags.Lookup(type, value) < 0 || !value)
    return -1;
  int sum = 0;
  for (const int tag : *static_cast<VyrRawCollint*>(value))
  {
    VyrIQelStPartition* edge = dart.WorkStudio->GetPartition(static_cast<unsigned int>(tag));
    int count = 0;
    EXPECT_EQ(dart.GetNbElements(edge, count), S_OK);
    sum += count;
    least = std::min(least, count);
    ++nbEdges;
  }
  return sum;
}
}  // namespace

TEST(DartComputation, ALensOfTwoCornersBecomesFourTrianglesAroundItsCentre)
{
  Sheet sheet = Lens();
  ASSERT_TRUE(sheet.support);
  bool valid = false;
  EXPECT_EQ(Dart::CheckSupportValidity(sheet.face(), valid), S_OK);
  EXPECT_TRUE(valid);

  Dart dart;
  ASSERT_EQ(dart.Init(sheet.studio(), sheet.face(), kSize, sheet.Tags({0, 1, -1, -1})), S_OK);
  ASSERT_EQ(dart.Compute(), S_OK);
  EXPECT_EQ(dart.NbCorners, 2);
  EXPECT_TRUE(StudioIsSound(*sheet.studio()));

  // The vertical line joins the peaks; the centre lies on it at the corners' height.
  ExpectAt(dart, Dart::VerticalTop, {50, 35}, 0.05);
  ExpectAt(dart, Dart::VerticalBottom, {50, 20}, 0.05);
  ExpectAt(dart, Dart::Centre, {50, 30}, 0.05);
  VyrIQelStPartition* none = sheet.face();
  EXPECT_EQ(dart.GetPartition(Dart::LowerCentre, none), S_OK);
  EXPECT_EQ(none, nullptr);

  // Four three-sided blocks, each with the centre among its corners.
  VyrIQelStPartition* centre = nullptr;
  dart.GetPartition(Dart::Centre, centre);
  const std::vector<VyrIQelStPartition*> faces = Faces(sheet.studio());
  ASSERT_EQ(faces.size(), 4u);
  for (VyrIQelStPartition* face : faces)
  {
    int type = -1;
    EXPECT_EQ(dart.GetPartitionType(face, type), S_OK);
    EXPECT_EQ(type, Dart::ThreeSided);
    VyrQelStListOfPartitions corners(10);
    EXPECT_EQ(dart.GetSubPartitions(face, corners), S_OK);
    EXPECT_EQ(corners.GetNumberOf(), 3);
    EXPECT_TRUE(corners.IsIn(centre));
  }

  // Top halves 11.2 long, bottom quarter circles 15.7, vertical parts 5 and 10, lines to the
  // corners 10: with sizes 2.5 to 12 no row of single edges fits (a quarter circle's chord is 14.1)
  // and the first that does is two edges on the halves and lines, one on the vertical parts.
  EXPECT_EQ(dart.Configuration, 1);
  for (int i = 0; i < 8; ++i)
  {
    const auto type = static_cast<unsigned int>(Dart::kTwoCornerTypes[i]);
    SCOPED_TRACE(type);
    int nbEdges = 0;
    int least = 0;
    EXPECT_EQ(CountOn(dart, type, nbEdges, least), Dart::kTwoCornerConfigurations[1][i]);
    EXPECT_GE(nbEdges, 1);
    EXPECT_GE(least, 1);
  }
}

TEST(DartComputation, TheMeshDataFollowTheVerticalLineFromItsTopNodeToItsBottomNode)
{
  Sheet sheet = Lens();
  Dart dart;
  ASSERT_EQ(dart.Init(sheet.studio(), sheet.face(), kSize, sheet.Tags({0, 1, -1, -1})), S_OK);
  ASSERT_EQ(dart.Compute(), S_OK);

  // Mesh the two parts of the vertical line as the dart specification would, two edges each.
  std::map<unsigned int, VyrQelStNode*> ends;
  for (const unsigned int type : {Dart::VerticalTop, Dart::Centre, Dart::VerticalBottom})
  {
    VyrIQelStPartition* vertex = VertexOf(dart, type);
    ASSERT_NE(vertex, nullptr);
    auto* node = static_cast<VyrQelStNode*>(vertex->GetFirst(VyrQelStTypeNode));
    if (!node)
    {
      VyrMathPoint at = Sheet::CentreOf(vertex);
      vertex->CreateNode(at.Data(), node, 0);
    }
    ASSERT_NE(node, nullptr);
    ends[type] = node;
  }
  for (const auto& [type, from, to] : {std::tuple{Dart::VerticalUpper, Dart::VerticalTop, Dart::Centre},
                                       std::tuple{Dart::VerticalLower, Dart::Centre, Dart::VerticalBottom}})
  {
    void* tags = nullptr;
    ASSERT_GE(dart.CurvePartitionTags.Lookup(type, tags), 0);
    ASSERT_EQ(static_cast<VyrRawCollint*>(tags)->Size(), 1);
    auto* line = dynamic_cast<VyrQelExtIStPartition*>(
        sheet.studio()->GetPartition(static_cast<unsigned int>((*static_cast<VyrRawCollint*>(tags))[1])));
    ASSERT_NE(line, nullptr);
    const VyrMathPoint a = Sheet::CentreOf(VertexOf(dart, from));
    const VyrMathPoint b = Sheet::CentreOf(VertexOf(dart, to));
    VyrMathPoint middle = a + (b - a) * 0.5;
    VyrQelStNode* inner = nullptr;
    line->CreateNode(middle.Data(), inner, 0);
    ASSERT_NE(inner, nullptr);
    sheet.work.test.EdgeBetween(line, ends[from], inner);
    sheet.work.test.EdgeBetween(line, inner, ends[to]);
  }

  VyrQelTessCurve* curve = nullptr;
  VyrQelStListOfObjects edges(10);
  VyrQelStObject* start = nullptr;
  VyrQelStObject* end = nullptr;
  ASSERT_EQ(dart.GetMeshData(curve, edges, start, end), S_OK);
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(start, ends[Dart::VerticalTop]);
  EXPECT_EQ(end, ends[Dart::VerticalBottom]);
  // The curve runs from the top peak down to the bottom of the half circle.
  double xyz[3];
  curve->GetCoordinatesAt(0, xyz);
  EXPECT_NEAR(xyz[1], 35.0, 0.05);
  curve->GetCoordinatesAt(curve->GetNumberOfPoints() - 1, xyz);
  EXPECT_NEAR(xyz[1], 20.0, 0.05);
  // Four edges in a chain: the end nodes in one, every other node in two.
  ASSERT_EQ(edges.GetNumberOf(), 4);
  std::map<VyrQelStObject*, int> uses;
  for (int k = 0; k < edges.GetNumberOf(); ++k)
  {
    VyrQelStListOfObjects nodes(2);
    static_cast<VyrQelStEdge*>(edges[k])->GetComposition(nodes);
    ASSERT_EQ(nodes.GetNumberOf(), 2);
    for (int n = 0; n < 2; ++n)
      ++uses[nodes[n]];
  }
  EXPECT_EQ(uses.size(), 5u);
  for (const auto& [node, count] : uses)
    EXPECT_EQ(count, node == start || node == end ? 1 : 2);
}

TEST(DartComputation, TheVerticalLineLeavesTheTopSideAtItsPeakOrAtItsMiddleWhenThePeakIsNear)
{
  // The lens's top side from (60, 30) over the peak to (40, 30). A peak within 45 % to 55 % of the
  // side's length moves to the side's middle; one farther out is kept.
  const auto middleOf = [](Xy a, Xy peak, Xy b) {
    const double first = std::hypot(peak[0] - a[0], peak[1] - a[1]);
    const double second = std::hypot(b[0] - peak[0], b[1] - peak[1]);
    const double half = 0.5 * (first + second);
    const auto along = [](Xy from, Xy to, double s, double length) {
      return Xy{from[0] + (to[0] - from[0]) * s / length, from[1] + (to[1] - from[1]) * s / length};
    };
    return half <= first ? along(a, peak, half, first) : along(peak, b, half - first, second);
  };
  const Xy start{60, 30};
  const Xy end{40, 30};
  const struct
  {
    Xy peak;
    Xy expected;
  } cases[] = {
      {{50.8, 35}, middleOf(start, {50.8, 35}, end)},  // at 46.8 % of the side
      {{49.2, 35}, middleOf(start, {49.2, 35}, end)},  // at 53.2 %
      {{52.5, 35}, {52.5, 35}},                        // at 40.1 %
      {{47.5, 35}, {47.5, 35}},                        // at 59.9 %
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.peak[0]);
    Sheet sheet = Lens(c.peak);
    Dart dart;
    ASSERT_EQ(dart.Init(sheet.studio(), sheet.face(), kSize, sheet.Tags({0, 1, -1, -1})), S_OK);
    ASSERT_EQ(dart.Compute(), S_OK);
    ExpectAt(dart, Dart::VerticalTop, c.expected, 0.05);
    EXPECT_TRUE(StudioIsSound(*sheet.studio()));
  }
}

TEST(DartComputation, AHexagonOfFourCornersBecomesFourTrianglesAndTwoQuadrangles)
{
  Sheet sheet = Hexagon();
  ASSERT_TRUE(sheet.support);
  Dart dart;
  ASSERT_EQ(dart.Init(sheet.studio(), sheet.face(), kSize, sheet.Tags({0, 1, 2, 3})), S_OK);
  ASSERT_EQ(dart.Compute(), S_OK);
  EXPECT_EQ(dart.NbCorners, 4);
  EXPECT_TRUE(StudioIsSound(*sheet.studio()));
  ExpectAt(dart, Dart::VerticalTop, {50, 50}, 0.05);
  ExpectAt(dart, Dart::VerticalBottom, {50, 10}, 0.05);
  ExpectAt(dart, Dart::Centre, {50, 40}, 0.05);
  ExpectAt(dart, Dart::LowerCentre, {50, 20}, 0.05);

  const std::vector<VyrIQelStPartition*> faces = Faces(sheet.studio());
  ASSERT_EQ(faces.size(), 6u);
  std::map<int, int> byType;
  for (VyrIQelStPartition* face : faces)
  {
    int type = -1;
    dart.GetPartitionType(face, type);
    ++byType[type];
    VyrQelStListOfPartitions corners(10);
    dart.GetSubPartitions(face, corners);
    EXPECT_EQ(corners.GetNumberOf(), type == Dart::FourSided ? 4 : 3);
  }
  EXPECT_EQ(byType[Dart::ThreeSided], 4);
  EXPECT_EQ(byType[Dart::FourSided], 2);

  // Half sides 18 long, vertical parts 10 (one edge: at most 1.2 times the largest size), lines 15:
  // the row of two edges on the half sides and lines, one on the vertical parts.
  EXPECT_EQ(dart.Configuration, 1);
  for (int i = 0; i < 10; ++i)
  {
    const auto type = static_cast<unsigned int>(Dart::kFourCornerTypes[i]);
    SCOPED_TRACE(type);
    int nbEdges = 0;
    int least = 0;
    EXPECT_EQ(CountOn(dart, type, nbEdges, least), Dart::kFourCornerConfigurations[1][i]);
  }
}

TEST(DartComputation, WithoutTopOrBottomSplitTheCentreIsPlacedButTheVerticalCurveStaysWhole)
{
  // The lens's construction, step by step: the centre lies on the vertical curve at the corners'
  // height, which is cut there, with lines to both corners. Asked again with neither the top nor
  // the bottom to be split, the centre is placed anew at the same height, and the parts of the
  // vertical curve and the lines are left as they were.
  Sheet sheet = Lens();
  ASSERT_TRUE(sheet.support);
  Dart dart;
  ASSERT_EQ(dart.Init(sheet.studio(), sheet.face(), kSize, sheet.Tags({0, 1, -1, -1})), S_OK);
  dart.WorkStudio->ActivateSupport(dart.Partition);
  ASSERT_EQ(dart.ComputeCorners(), S_OK);
  ASSERT_EQ(dart.ComputeSideCurves(), S_OK);
  ASSERT_EQ(dart.ComputeHorizontalCurves(), S_OK);
  ASSERT_EQ(dart.ComputeVerticalCurves(), S_OK);
  ASSERT_TRUE(dart.VerticalSplit);
  ASSERT_TRUE(dart.TopSplit);
  ASSERT_EQ(dart.ComputeCentrePoints(), S_OK);

  const auto centre = [&] {
    void* point = nullptr;
    EXPECT_GE(dart.Points.Lookup(Dart::Centre, point), 0);
    VyrMathPoint at;
    if (point)
      static_cast<VyrQel2DPointOnSupport*>(point)->GetCoordinates(at.Data());
    return at;
  };
  const auto curves = [&] {
    std::vector<void*> held;
    for (const unsigned int type :
         {Dart::VerticalUpper, Dart::VerticalLower, Dart::CentreToTopStart, Dart::CentreToTopEnd})
    {
      void* curve = nullptr;
      dart.Curves.Lookup(type, curve);
      held.push_back(curve);
    }
    return held;
  };
  const VyrMathPoint first = centre();
  EXPECT_NEAR(first[0], 50.0, 0.05);
  EXPECT_NEAR(first[1], 30.0, 0.05);
  const std::vector<void*> cut = curves();
  for (void* curve : cut)
    EXPECT_NE(curve, nullptr);

  dart.TopSplit = false;
  dart.BottomSplit = false;
  ASSERT_EQ(dart.ComputeCentrePoints(), S_OK);
  EXPECT_LT(centre().DistanceTo(first), 1e-9);
  EXPECT_EQ(curves(), cut);
}

TEST(DartComputation, TheMainCurvesAreRefusedAndTracedWhenOneOfTheirSidesIsMissing)
{
  // The main horizontal curve joins the middles of the two lateral sides, and the vertical curve the
  // ends found on the top and bottom sides: without one of them the curve is not made.
  const auto takeOut = [](Dart& dart, unsigned int type) {
    void* curve = nullptr;
    ASSERT_GE(dart.Curves.Lookup(type, curve), 0);
    ASSERT_EQ(dart.Curves.Remove(type), S_OK);
    static_cast<VyrQelTessCurve*>(curve)->Release();
  };
  {
    Sheet sheet = Hexagon();
    ASSERT_TRUE(sheet.support);
    Dart dart;
    ASSERT_EQ(dart.Init(sheet.studio(), sheet.face(), kSize, sheet.Tags({0, 1, 2, 3})), S_OK);
    ASSERT_EQ(dart.Compute(), S_OK);
    takeOut(dart, Dart::Side1);
    HRESULT result = S_OK;
    const std::string traced = VyrTestPrinted([&] { result = dart.ComputeHorizontalCurves(); });
    EXPECT_EQ(result, E_FAIL);
    EXPECT_NE(traced.find("VyrQelStDartComputation::ComputeHorizontalCurves: mainHorizontalCurve = NULL\n"),
              std::string::npos)
        << traced;
  }
  {
    Sheet sheet = Lens();
    ASSERT_TRUE(sheet.support);
    Dart dart;
    ASSERT_EQ(dart.Init(sheet.studio(), sheet.face(), kSize, sheet.Tags({0, 1, -1, -1})), S_OK);
    ASSERT_EQ(dart.Compute(), S_OK);
    takeOut(dart, Dart::Side0);
    HRESULT result = S_OK;
    std::string traced = VyrTestPrinted([&] { result = dart.ComputeVerticalCurves(); });
    EXPECT_EQ(result, E_FAIL);
    EXPECT_NE(traced.find("VyrQelStDartComputation::ComputeVerticalCurves: mainVerticalCurve = NULL\n"),
              std::string::npos)
        << traced;
    takeOut(dart, Dart::MainHorizontal);
    traced = VyrTestPrinted([&] { result = dart.ComputeVerticalCurves(); });
    EXPECT_EQ(result, E_FAIL);
    EXPECT_EQ(traced, "");
  }
}

TEST(DartComputation, WithoutAFittingConfigurationTheFourCornerTrianglesGetNoPattern)
{
  // Sizes between 0.5 and 0.505 fit no configuration of the hexagon's curves, 10 to 18 long: the
  // numbers of edges follow the lengths, and the four triangles are left without pattern while the
  // two quadrangles keep theirs.
  Sheet sheet = Hexagon();
  ASSERT_TRUE(sheet.support);
  Dart dart;
  ASSERT_EQ(dart.Init(sheet.studio(), sheet.face(), kSize, sheet.Tags({0, 1, 2, 3})), S_OK);
  dart.MinMeshSize = 0.5;
  dart.MaxMeshSize = 0.505;
  HRESULT result = E_FAIL;
  const std::string traced = VyrTestPrinted([&] { result = dart.Compute(); });
  ASSERT_EQ(result, S_OK);
  EXPECT_EQ(dart.Configuration, -1);
  EXPECT_NE(traced.find("VyrQelStDartComputation::ComputeEdgeDistribution for 4 Corners: No matching distribution "
                        "found ="),
            std::string::npos)
      << traced;
  EXPECT_TRUE(StudioIsSound(*sheet.studio()));
  const std::vector<VyrIQelStPartition*> faces = Faces(sheet.studio());
  ASSERT_EQ(faces.size(), 6u);
  std::map<int, int> byType;
  for (VyrIQelStPartition* face : faces)
  {
    int type = -1;
    dart.GetPartitionType(face, type);
    ++byType[type];
  }
  EXPECT_EQ(byType[Dart::NoPattern], 4);
  EXPECT_EQ(byType[Dart::FourSided], 2);
}

TEST(DartComputation, TheMiddleOfTheVerticalLineTakesTheMeanOfTheCountsOnTheLateralSides)
{
  // Lateral sides meshed with 5 and 6 edges: they keep them, and the part of the vertical line
  // between the centres, parallel to them, gets their mean rounded down.
  Sheet sheet = Hexagon();
  sheet.Mesh(1, 5);
  sheet.Mesh(3, 6);
  Dart dart;
  ASSERT_EQ(dart.Init(sheet.studio(), sheet.face(), kSize, sheet.Tags({0, 1, 2, 3})), S_OK);
  ASSERT_EQ(dart.Compute(), S_OK);
  EXPECT_TRUE(StudioIsSound(*sheet.studio()));
  EXPECT_EQ(dart.NbEdges[Dart::VerticalMiddle], 5);
  int nbEdges = 0;
  int least = 0;
  EXPECT_EQ(CountOn(dart, Dart::Side1, nbEdges, least), 5);
  EXPECT_EQ(CountOn(dart, Dart::Side3, nbEdges, least), 6);
  EXPECT_EQ(CountOn(dart, Dart::VerticalMiddle, nbEdges, least), 5);
  EXPECT_EQ(nbEdges, 1);
}

namespace
{
// The specification of a neighbouring face: on its edge, the condition of an edge shared with a
// neighbour and the given number of elements (0: none named).
class NeighbourSpec : public VyrQelExtIStSpec
{
public:
  NeighbourSpec(VyrIQelStPartition* edge, int count, int kind = VyrQelStConditionShared)
      : _edge(edge),
        _count(count),
        _kind(kind)
  {}
  HRESULT UpdateMesh(VyrIQelStPartition*) override { return S_OK; }
  HRESULT ComputeMeshCondition(VyrIQelStPartition* partition, VyrQelStSpecCondition& condition) override
  {
    condition.Initialize();
    if (partition == _edge)
    {
      condition.Kind = _kind;
      condition.NbElements = _count;
    }
    return S_OK;
  }

private:
  VyrIQelStPartition* _edge;
  int _count;
  int _kind;
};
}  // namespace

TEST(DartComputation, ALateralSideTakesTheCountThatTheNeighbouringFacesSpecificationNames)
{
  // Lateral side 1 of the hexagon also bounds a face of another studio, whose subset work studio
  // holds the counterparts of that edge and face; the counterpart face's specification names 7
  // elements for the edge, or none. Named, the side takes 7 and the middle of the vertical line the
  // mean with side 3; unnamed, side 1 is counted by its length as side 3 is (both 20 long).
  for (const int named : {7, 0})
  {
    SCOPED_TRACE(named);
    Sheet sheet = Hexagon();
    ASSERT_TRUE(sheet.support);
    VyrTestStudio rest;
    VyrIQelStPartition* shared[1] = {sheet.source.edges[1]};
    int senses[1] = {-1};
    auto* neighbour = new VyrQelExtIStPartition2D();
    neighbour->SetTag(1000);
    neighbour->Initialize(rest.studio, 1, shared, senses);
    neighbour->Release();
    auto* subsets = new VyrQelStudioSubsetManager();
    ASSERT_EQ(subsets->Initialize(rest.studio), S_OK);
    subsets->Release();
    VyrIQelStudio* other = subsets->GetWorkStudio();
    ASSERT_NE(other, nullptr);
    auto* edge = new VyrQelExtIStPartition1D();
    edge->SetTag(2000);
    edge->Initialize(other, 0, nullptr, nullptr);
    edge->Release();
    edge->SetExported(sheet.source.edges[1]);
    VyrIQelStPartition* fathers[1] = {edge};
    int orientations[1] = {1};
    auto* face = new VyrQelExtIStPartition2D();
    face->SetTag(2001);
    face->Initialize(other, 1, fathers, orientations);
    face->Release();
    face->SetExported(neighbour);
    auto* spec = new NeighbourSpec(edge, named);
    spec->SetStudio(other);
    VyrQelStListOfPartitions on(1);
    on.Add(face);
    ASSERT_EQ(spec->SetPartitions(on), S_OK);
    ASSERT_EQ(face->AddSpec(spec), S_OK);
    const VyrQelStSpecCompatibility alone[1] = {VyrQelStSpecAlone};
    spec->SetCompatibility(alone);
    ASSERT_EQ(face->GetActiveSpec(), spec);
    spec->Release();

    Dart dart;
    ASSERT_EQ(dart.Init(sheet.studio(), sheet.face(), kSize, sheet.Tags({0, 1, 2, 3})), S_OK);
    ASSERT_EQ(dart.Compute(), S_OK);
    int nbEdges = 0;
    int least = 0;
    const int side3 = CountOn(dart, Dart::Side3, nbEdges, least);
    EXPECT_GT(side3, 0);
    const int side1 = CountOn(dart, Dart::Side1, nbEdges, least);
    EXPECT_EQ(side1, named > 0 ? named : side3);
    EXPECT_EQ(dart.NbEdges[Dart::VerticalMiddle], (side1 + side3) / 2);
    EXPECT_TRUE(StudioIsSound(*sheet.studio()));
  }
}

TEST(DartComputation, ALateralSideTakesTheCountItsOwnSpecificationImposesAndOnlyThat)
{
  // The hexagon's lateral sides are both 20 long. Side 3 carries a specification naming 7 elements:
  // as an imposed count it is taken, as the count of an edge shared with a neighbour it is not, and
  // side 3 is then counted by its length as side 1 is.
  for (const int kind :
       {static_cast<int>(VyrQelStConditionExclusive), static_cast<int>(VyrQelStConditionShared)})
  {
    SCOPED_TRACE(kind);
    Sheet sheet = Hexagon();
    ASSERT_TRUE(sheet.support);
    VyrQelExtIStPartition1D* side3 = sheet.work.edges[3];
    auto* spec = new NeighbourSpec(side3, 7, kind);
    spec->SetStudio(sheet.studio());
    VyrQelStListOfPartitions on(1);
    on.Add(side3);
    ASSERT_EQ(spec->SetPartitions(on), S_OK);
    ASSERT_EQ(side3->AddSpec(spec), S_OK);
    const VyrQelStSpecCompatibility alone[1] = {VyrQelStSpecAlone};
    spec->SetCompatibility(alone);
    ASSERT_EQ(side3->GetActiveSpec(), spec);
    spec->Release();

    Dart dart;
    ASSERT_EQ(dart.Init(sheet.studio(), sheet.face(), kSize, sheet.Tags({0, 1, 2, 3})), S_OK);
    VyrQelStListOfPartitions sides(2);
    sides.Add(sheet.work.edges[1]);
    sides.Add(side3);
    VyrRawCollint counts;
    ASSERT_EQ(dart.ComputeImposedNumberOfEdges(sides, counts), S_OK);
    ASSERT_EQ(counts.Size(), 2);
    EXPECT_EQ(counts[2], kind == VyrQelStConditionExclusive ? 7 : counts[1]);
    EXPECT_NE(counts[1], 7);

    // A face among the lateral partitions is refused.
    sides.Add(sheet.face());
    EXPECT_EQ(dart.ComputeImposedNumberOfEdges(sides, counts), E_FAIL);
  }
}

TEST(DartComputation, TheCurvesToDistributeFollowTheCornersAndTheSplitFlags)
{
  const struct
  {
    const char* name;
    int nbCorners;
    bool vertical;
    bool top;
    bool bottom;
    HRESULT expected;
    int count;
  } cases[] = {
      {"two corners cut by the vertical line and the bottom split", 2, true, false, true, S_OK, 8},
      {"two corners, the vertical line without a split of its end", 2, true, false, false, E_FAIL, 0},
      {"two corners uncut", 2, false, false, false, S_OK, 2},
      {"two corners, a top split without the vertical line", 2, false, true, false, E_FAIL, 0},
      {"four corners cut by all three", 4, true, true, true, S_OK, 10},
      {"four corners, the vertical line and the top split only", 4, true, true, false, E_FAIL, 0},
      {"four corners uncut", 4, false, false, false, S_OK, 2},
      {"four corners, a bottom split without the vertical line", 4, false, false, true, E_FAIL, 0},
      {"three corners", 3, true, true, true, E_FAIL, 0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    Dart dart;
    dart.NbCorners = c.nbCorners;
    dart.VerticalSplit = c.vertical;
    dart.TopSplit = c.top;
    dart.BottomSplit = c.bottom;
    int count = -1;
    int types[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    EXPECT_EQ(dart.GetDistributionCurves(count, types), c.expected);
    ASSERT_EQ(count, c.count);
    const int* expected = count == 8 ? Dart::kTwoCornerTypes : Dart::kFourCornerTypes;
    for (int i = 0; i < count; ++i)
      EXPECT_EQ(types[i], count == 2 ? 2 * i : expected[i]) << i;
  }
  Dart dart;
  int count = -1;
  EXPECT_EQ(dart.GetDistributionCurves(count, nullptr), E_INVALIDARG);
  EXPECT_EQ(count, 0);
  // Without its studio nothing is distributed.
  VyrQelStListOfPartitions none(1);
  VyrRawCollint counts;
  EXPECT_EQ(dart.ComputeEdgeDistribution(), E_FAIL);
  EXPECT_EQ(dart.ComputeImposedNumberOfEdges(none, counts), E_FAIL);
  EXPECT_EQ(dart.DistributeEdges(), E_FAIL);
}

TEST(DartComputation, AFourCornerDistributionFailsAndIsTracedWhenALateralSideIsNoEdge)
{
  // Every curve of the four-corner blocks given, straight; the tags of lateral side 3 name the face.
  const auto straight = [](double length) {
    const double xyz[6] = {0.0, 0.0, 0.0, length, 0.0, 0.0};
    return new VyrQelTessCurve(2, xyz, 1, nullptr);
  };
  Sheet sheet = Hexagon();
  ASSERT_TRUE(sheet.support);
  Dart dart;
  ASSERT_EQ(dart.Init(sheet.studio(), sheet.face(), kSize, sheet.Tags({0, 1, 2, 3})), S_OK);
  dart.NbCorners = 4;
  dart.VerticalSplit = dart.TopSplit = dart.BottomSplit = true;
  for (const int type : Dart::kFourCornerTypes)
    dart.Curves.Add(static_cast<unsigned int>(type), straight(10.0));
  for (const int type : {Dart::Side0, Dart::Side2, Dart::MainHorizontal})
    dart.Curves.Add(type, straight(20.0));
  auto* side1 = new VyrRawCollint;
  side1->Append(static_cast<int>(sheet.work.edges[1]->GetTag()));
  dart.CurvePartitionTags.Add(Dart::Side1, side1);
  auto* side3 = new VyrRawCollint;
  side3->Append(static_cast<int>(sheet.face()->GetTag()));
  dart.CurvePartitionTags.Add(Dart::Side3, side3);
  HRESULT result = S_OK;
  const std::string traced = VyrTestPrinted([&] { result = dart.ComputeEdgeDistribution(); });
  EXPECT_EQ(result, E_FAIL);
  EXPECT_NE(traced.find("VyrQelStDartComputation::ComputeEdgeDistribution for 4 Corners: "
                        "ComputeImposedNumberOfEdges Failed\n"),
            std::string::npos)
      << traced;
}

TEST(DartComputation, CornersThatCannotMakeADartFailAndLeaveTheStudioSound)
{
  // One corner only: nothing is added and the count is refused.
  {
    Sheet sheet = Lens();
    Dart dart;
    ASSERT_EQ(dart.Init(sheet.studio(), sheet.face(), kSize, sheet.Tags({0, -1, -1, -1})), S_OK);
    EXPECT_EQ(dart.Compute(), E_FAIL);
    EXPECT_EQ(dart.NbCorners, 1);
    EXPECT_EQ(Faces(sheet.studio()).size(), 1u);
    EXPECT_TRUE(StudioIsSound(*sheet.studio()));
  }
  // Three corners of the hexagon, whichever is left out: the fourth goes where the lateral side it
  // closes is as long as the other (20), which is the hexagon's own corner: its vertex is reused,
  // and the dart is whole.
  for (int left = 0; left < 4; ++left)
  {
    SCOPED_TRACE(left);
    Sheet sheet = Hexagon();
    Dart dart;
    std::vector<int> given{0, 1, 2, 3};
    given[static_cast<std::size_t>(left)] = -1;
    ASSERT_EQ(dart.Init(sheet.studio(), sheet.face(), kSize, sheet.Tags(given)), S_OK);
    EXPECT_EQ(dart.Compute(), S_OK);
    EXPECT_EQ(dart.NbCorners, 4);
    VyrIQelStPartition* vertex = nullptr;
    dart.GetPartition(Dart::TopStart + static_cast<unsigned int>(left), vertex);
    EXPECT_EQ(vertex, sheet.work.vertices[static_cast<std::size_t>(left)]);
    EXPECT_EQ(Faces(sheet.studio()).size(), 6u);
    EXPECT_TRUE(StudioIsSound(*sheet.studio()));
  }
  // The lens's two corners given as those of one lateral side: the other lateral side, half a
  // circle round, cannot take two corners half its length either side of the one facing the middle
  // of the given side. The pair stays a lateral one, which no dart of two corners is.
  {
    Sheet sheet = Lens();
    Dart dart;
    ASSERT_EQ(dart.Init(sheet.studio(), sheet.face(), kSize, sheet.Tags({0, -1, -1, 1})), S_OK);
    HRESULT result = S_OK;
    const std::string traced = VyrTestPrinted([&] { result = dart.Compute(); });
    EXPECT_EQ(result, E_FAIL);
    EXPECT_EQ(dart.NbCorners, 2);
    EXPECT_NE(
        traced.find("VyrQelStDartComputation::ComputeCorners: Configuration not supported for 2 corners\n"),
        std::string::npos)
        << traced;
    EXPECT_EQ(Faces(sheet.studio()).size(), 1u);
    EXPECT_TRUE(StudioIsSound(*sheet.studio()));
  }
  // The bottom pair only: it moves onto the top types.
  {
    Sheet sheet = Lens();
    Dart dart;
    ASSERT_EQ(dart.Init(sheet.studio(), sheet.face(), kSize, sheet.Tags({-1, -1, 0, 1})), S_OK);
    ASSERT_EQ(dart.ComputeCorners(), S_OK);
    EXPECT_EQ(dart.NbCorners, 2);
    EXPECT_TRUE(dart.TopSplit);
    EXPECT_FALSE(dart.BottomSplit);
    VyrIQelStPartition* vertex = nullptr;
    dart.GetPartition(Dart::TopStart, vertex);
    EXPECT_EQ(vertex, sheet.work.vertices[0]);
    dart.GetPartition(Dart::BottomStart, vertex);
    EXPECT_EQ(vertex, nullptr);
  }
  // Not a face, and a list that does not hold four tags.
  {
    Sheet sheet = Lens();
    bool valid = true;
    EXPECT_EQ(Dart::CheckSupportValidity(sheet.work.edges[0], valid), E_UNEXPECTED);
    EXPECT_FALSE(valid);
    Dart dart;
    VyrRawCollint three = sheet.Tags({0, 1, -1});
    EXPECT_EQ(dart.Init(sheet.studio(), sheet.face(), kSize, three), E_UNEXPECTED);
  }
}

TEST(DartComputation, TwoTopCornersOverAVShapedSideMeetOneNewCornerAtItsKinkAndAreRefused)
{
  // The far side runs straight down from (40, 30) to a kink at (50, 10) and up to (60, 30): it bends
  // at its middle, where both bottom corners are sought. They fall a tenth of a step either side of
  // the kink, closer than half the minimum size, so the second finds the first one's vertex and is
  // skipped: three corners, which no dart has.
  Sheet sheet({{60, 30}, {40, 30}}, {{{50, 35}}, {{50, 10}}}, 12.0);
  Dart dart;
  ASSERT_EQ(dart.Init(sheet.studio(), sheet.face(), kSize, sheet.Tags({0, 1, -1, -1})), S_OK);
  EXPECT_EQ(dart.Compute(), E_FAIL);
  EXPECT_EQ(dart.NbCorners, 3);
  ExpectAt(dart, Dart::BottomStart, {50, 10}, 0.5);
  EXPECT_EQ(VertexOf(dart, Dart::BottomEnd), nullptr);
  // The new corner's vertex stays; nothing is cut.
  EXPECT_EQ(Faces(sheet.studio()).size(), 1u);
  EXPECT_TRUE(StudioIsSound(*sheet.studio()));
}

TEST(DartComputation, TheTwoCornersOfOneLateralSideGiveTheOtherSideItsTwo)
{
  // The hexagon's right side (or its left) given alone: the ray across from its middle meets the
  // other lateral side at its middle, and the new corners lie half the given side's length either
  // way along the far side: the hexagon's own corners, whose vertices are reused.
  const struct
  {
    const char* name;
    std::vector<int> given;
    unsigned int first;
    unsigned int second;
    int firstVertex;
    int secondVertex;
  } cases[] = {
      {"TopStart and BottomEnd", {0, -1, -1, 3}, Dart::TopEnd, Dart::BottomStart, 1, 2},
      {"TopEnd and BottomStart", {-1, 1, 2, -1}, Dart::TopStart, Dart::BottomEnd, 0, 3},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    Sheet sheet = Hexagon();
    Dart dart;
    ASSERT_EQ(dart.Init(sheet.studio(), sheet.face(), kSize, sheet.Tags(c.given)), S_OK);
    ASSERT_EQ(dart.ComputeCorners(), S_OK);
    EXPECT_EQ(dart.NbCorners, 4);
    EXPECT_EQ(VertexOf(dart, c.first), sheet.work.vertices[static_cast<std::size_t>(c.firstVertex)]);
    EXPECT_EQ(VertexOf(dart, c.second), sheet.work.vertices[static_cast<std::size_t>(c.secondVertex)]);
    EXPECT_TRUE(dart.TopSplit && dart.BottomSplit);
    EXPECT_TRUE(StudioIsSound(*sheet.studio()));
  }
}

TEST(DartComputation, TwoOppositeCornersAreCompletedOnlyOnABoundaryOfTwoFreeEdges)
{
  // The lens's corners given as TopStart (60, 30) and BottomStart (40, 30). The rays across from
  // next to them do not mirror each other (the one from the half circle leaves by the top side
  // close to (40, 30)), so each new corner goes one minimum size (2.5) along its side: TopEnd up
  // the top side from (40, 30), BottomEnd back round the half circle from (60, 30).
  {
    Sheet sheet = Lens();
    Dart dart;
    ASSERT_EQ(dart.Init(sheet.studio(), sheet.face(), kSize, sheet.Tags({0, -1, 1, -1})), S_OK);
    ASSERT_EQ(dart.ComputeCorners(), S_OK);
    EXPECT_EQ(dart.NbCorners, 4);
    const double along = kMinSize / std::hypot(10.0, 5.0);
    ExpectAt(dart, Dart::TopEnd, {40.0 + 10.0 * along, 30.0 + 5.0 * along}, 0.05);
    const double back = kMinSize / 10.0;  // radians round the half circle
    ExpectAt(dart, Dart::BottomEnd, {50.0 + 10.0 * std::cos(back), 30.0 - 10.0 * std::sin(back)}, 0.05);
    EXPECT_TRUE(StudioIsSound(*sheet.studio()));
  }
  // Given as TopEnd (60, 30) and BottomEnd (40, 30), the rays do not mirror each other either:
  // BottomStart goes one minimum size down the top side from (60, 30), TopStart round the half
  // circle from (40, 30). The new corners are made in the order of their types, TopStart first.
  {
    Sheet sheet = Lens();
    Dart dart;
    ASSERT_EQ(dart.Init(sheet.studio(), sheet.face(), kSize, sheet.Tags({-1, 0, -1, 1})), S_OK);
    ASSERT_EQ(dart.ComputeCorners(), S_OK);
    EXPECT_EQ(dart.NbCorners, 4);
    const double along = kMinSize / std::hypot(10.0, 5.0);
    ExpectAt(dart, Dart::BottomStart, {60.0 - 10.0 * along, 30.0 + 5.0 * along}, 0.05);
    const double round = kMinSize / 10.0;
    ExpectAt(dart, Dart::TopStart, {50.0 - 10.0 * std::cos(round), 30.0 - 10.0 * std::sin(round)}, 0.05);
    ASSERT_NE(VertexOf(dart, Dart::TopStart), nullptr);
    ASSERT_NE(VertexOf(dart, Dart::BottomStart), nullptr);
    EXPECT_LT(VertexOf(dart, Dart::TopStart)->GetTag(), VertexOf(dart, Dart::BottomStart)->GetTag());
    EXPECT_TRUE(StudioIsSound(*sheet.studio()));
  }
  // On the hexagon, whose four edges are free, nothing is added: the pair becomes TopStart and
  // TopEnd of a two-corner dart.
  {
    Sheet sheet = Hexagon();
    Dart dart;
    ASSERT_EQ(dart.Init(sheet.studio(), sheet.face(), kSize, sheet.Tags({0, -1, 2, -1})), S_OK);
    ASSERT_EQ(dart.ComputeCorners(), S_OK);
    EXPECT_EQ(dart.NbCorners, 2);
    EXPECT_EQ(VertexOf(dart, Dart::TopEnd), sheet.work.vertices[2]);
    EXPECT_EQ(VertexOf(dart, Dart::BottomStart), nullptr);
    EXPECT_EQ(VertexOf(dart, Dart::BottomEnd), nullptr);
    EXPECT_TRUE(dart.TopSplit);
    EXPECT_FALSE(dart.BottomSplit);
  }
  // The other opposite pair, TopEnd and BottomEnd: BottomEnd becomes TopStart.
  {
    Sheet sheet = Hexagon();
    Dart dart;
    ASSERT_EQ(dart.Init(sheet.studio(), sheet.face(), kSize, sheet.Tags({-1, 0, -1, 2})), S_OK);
    ASSERT_EQ(dart.ComputeCorners(), S_OK);
    EXPECT_EQ(dart.NbCorners, 2);
    EXPECT_EQ(VertexOf(dart, Dart::TopStart), sheet.work.vertices[2]);
    EXPECT_EQ(VertexOf(dart, Dart::TopEnd), sheet.work.vertices[0]);
    EXPECT_EQ(VertexOf(dart, Dart::BottomStart), nullptr);
    EXPECT_EQ(VertexOf(dart, Dart::BottomEnd), nullptr);
    void* point = nullptr;
    EXPECT_TRUE(dart.Points.Lookup(Dart::BottomEnd, point) < 0 || point == nullptr);
    ASSERT_GE(dart.Points.Lookup(Dart::TopStart, point), 0);
    ASSERT_NE(point, nullptr);
    VyrMathPoint at;
    static_cast<VyrQel2DPointOnSupport*>(point)->GetCoordinates(at.Data());
    EXPECT_LT(at.DistanceTo(Sheet::CentreOf(sheet.work.vertices[2])), 1e-9);
    EXPECT_TRUE(dart.TopSplit);
    EXPECT_FALSE(dart.BottomSplit);
  }
}

TEST(DartComputation, ASideTooShortToCutLeavesEveryFaceWithoutPattern)
{
  // The top side peaks 2 from its start: the vertical line would cut off less than the minimum size.
  Sheet sheet = Lens({59.5, 32});
  Dart dart;
  ASSERT_EQ(dart.Init(sheet.studio(), sheet.face(), kSize, sheet.Tags({0, 1, -1, -1})), S_OK);
  EXPECT_EQ(dart.Compute(), S_OK);
  EXPECT_FALSE(dart.VerticalSplit);
  const std::vector<VyrIQelStPartition*> faces = Faces(sheet.studio());
  ASSERT_EQ(faces.size(), 1u);
  int type = -1;
  dart.GetPartitionType(faces[0], type);
  EXPECT_EQ(type, Dart::NoPattern);
  VyrQelTessCurve* curve = nullptr;
  VyrQelStListOfObjects edges(10);
  VyrQelStObject* start = nullptr;
  VyrQelStObject* end = nullptr;
  EXPECT_EQ(dart.GetMeshData(curve, edges, start, end), S_FALSE);
  EXPECT_EQ(curve, nullptr);
  EXPECT_EQ(edges.GetNumberOf(), 0);
  EXPECT_TRUE(StudioIsSound(*sheet.studio()));
}

TEST(DartComputation, ANumberOfEdgesFitsACurveWhenItsEdgesStayBetweenTheSizes)
{
  // Sizes 2 to 4. Straight curves and a half circle of radius 2.76 (length 8.67, chords of its
  // halves 3.90): the length alone, the allowances for one edge, or else the chords decide.
  const auto straight = [](double length) {
    const double xyz[6] = {0.0, 0.0, 0.0, length, 0.0, 0.0};
    return new VyrQelTessCurve(2, xyz, 1, nullptr);
  };
  const auto halfCircle = [](double radius) {
    std::vector<double> xyz;
    for (int k = 0; k <= 200; ++k)
    {
      const double a = std::acos(-1.0) * k / 200;
      xyz.insert(xyz.end(), {radius * std::cos(a), radius * std::sin(a), 0.0});
    }
    return new VyrQelTessCurve(201, xyz.data(), 1, nullptr);
  };
  const struct
  {
    const char* name;
    VyrQelTessCurve* curve;
    int nbEdges;
    int type;  // -1: no type given
    int nbCorners;
    HRESULT expected;
  } cases[] = {
      {"one edge on a curve shorter than the minimum", straight(1.0), 1, -1, 2, S_OK},
      {"no edge", straight(3.0), 0, -1, 2, E_FAIL},
      {"one edge 1.1 maximum long on a vertical part of four corners", straight(4.4), 1, Dart::VerticalUpper,
       4, S_OK},
      {"the same on the lower vertical part", straight(4.4), 1, Dart::VerticalLower, 4, S_OK},
      {"the same on a half side", straight(4.4), 1, Dart::Side0Start, 4, E_FAIL},
      {"the same on a vertical part of two corners", straight(4.4), 1, Dart::VerticalUpper, 2, E_FAIL},
      {"the same without a type", straight(4.4), 1, -1, 4, E_FAIL},
      {"three edges within the sizes", straight(9.0), 3, -1, 2, S_OK},
      {"two edges too long, but short chords", halfCircle(2.76), 2, -1, 2, S_OK},
      {"two edges too long on a straight curve", straight(8.67), 2, -1, 2, E_FAIL},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    Dart dart;
    dart.MinMeshSize = 2.0;
    dart.MaxMeshSize = 4.0;
    dart.NbCorners = c.nbCorners;
    VyrQelTessCurve* curves[1] = {c.curve};
    const int numbers[1] = {c.nbEdges};
    const double lengths[1] = {c.curve->GetLength(-1)};
    const int types[1] = {c.type};
    EXPECT_EQ(dart.CheckNbEdges(1, curves, numbers, lengths, c.type < 0 ? nullptr : types), c.expected);
    c.curve->Release();
  }
  Dart dart;
  EXPECT_EQ(dart.CheckNbEdges(0, nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);
}

TEST(DartComputation, AConfigurationMatchesThroughItsSumsUnlessItIsTheFourthOfAnAsymmetricDart)
{
  // Sizes 2 to 4 and straight construction curves: block curves of 50 or 100 take no row of the
  // table, so only the sums over the whole sides (0, 2), the vertical line (8) and the main
  // horizontal (11) can match. Whole lengths (20, 10, 9, 10) fit the sums (6, 4, 4, 4) of row 4
  // first; (6, 12, 9, 6) fit only (2, 4, 3, 2) of row 12. Row 4 is skipped when the halves and the
  // vertical parts differ in length (50 against 100), and then nothing after it fits.
  const struct
  {
    const char* name;
    bool symmetric;
    std::array<double, 4> wholes;
    int expected;
  } cases[] = {
      {"row 4 through its sums", true, {20, 10, 9, 10}, 4},
      {"row 4 skipped", false, {20, 10, 9, 10}, -1},
      {"row 12 through its sums", true, {6, 12, 9, 6}, 12},
  };
  const auto straight = [](double length) {
    const double xyz[6] = {0.0, 0.0, 0.0, length, 0.0, 0.0};
    return new VyrQelTessCurve(2, xyz, 1, nullptr);
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    Sheet sheet = Lens();
    Dart dart;
    ASSERT_EQ(dart.Init(sheet.studio(), sheet.face(), kSize, sheet.Tags({0, 1, -1, -1})), S_OK);
    dart.MinMeshSize = 2.0;
    dart.MaxMeshSize = 4.0;
    dart.NbCorners = 2;
    dart.TopSplit = true;
    for (int i = 0; i < 8; ++i)
    {
      const double length = c.symmetric || i % 2 == 0 ? 100.0 : 50.0;
      dart.Curves.Add(static_cast<unsigned int>(Dart::kTwoCornerTypes[i]), straight(length));
    }
    for (int i = 0; i < 4; ++i)
      dart.Curves.Add(static_cast<unsigned int>(Dart::kTwoCornerSumTypes[i]),
                      straight(c.wholes[static_cast<std::size_t>(i)]));
    bool across = false;
    bool along = false;
    ASSERT_EQ(dart.CheckSymmetry(across, along), S_OK);
    EXPECT_EQ(across, c.symmetric);
    EXPECT_EQ(along, c.symmetric);

    ASSERT_EQ(dart.ComputeEdgeDistribution(), S_OK);
    EXPECT_EQ(dart.Configuration, c.expected);
    if (c.expected >= 0)
      for (int i = 0; i < 8; ++i)
        EXPECT_EQ(dart.NbEdges[Dart::kTwoCornerTypes[i]], Dart::kTwoCornerConfigurations[c.expected][i]);
    else
      for (int i = 0; i < 8; ++i)
        EXPECT_GT(dart.NbEdges[Dart::kTwoCornerTypes[i]], 4);  // from the lengths, 50 or 100 at size 5
  }
}

TEST(DartComputation, TwoRunsOnIdenticalStudiosAgree)
{
  const auto run = [] {
    Sheet sheet = Hexagon();
    Dart dart;
    dart.Init(sheet.studio(), sheet.face(), kSize, sheet.Tags({0, 1, 2, 3}));
    dart.Compute();
    std::vector<int> outcome = {dart.Configuration};
    for (VyrIQelStPartition* face : Faces(sheet.studio()))
    {
      int type = -1;
      dart.GetPartitionType(face, type);
      outcome.insert(outcome.end(), {static_cast<int>(face->GetTag()), type});
    }
    for (const int n : dart.NbEdges)
      outcome.push_back(n);
    return outcome;
  };
  EXPECT_EQ(run(), run());
}
