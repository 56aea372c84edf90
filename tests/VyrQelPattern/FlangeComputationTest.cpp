// The flange computation on flat faces of the plate's support: a strip whose bottom is attached to
// the rest of the part (its edges bound a second face of the source studio) and whose other edges
// are free, a trapezoid that widens across a rule's limit, and a tab with a rounded end. Work
// partitions stand for source partitions, as in a work studio. Expected values come from the
// faces' geometry: widths, corner angles, the height of the cap's section.
#include "VyrIQelRule.h"
#include "VyrMathPoint.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelExtIStSpec.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelMapPtrToDouble.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelStFlangeComputation.h"
#include "VyrQelStFlangeRowSetting.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStNode.h"
#include "VyrQelStSpecCompatibility.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStSplitPoint.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTessSurface.h"
#include "VyrRawCollint.h"
#include "VyrStudioValidator.h"
#include "VyrTestBodies.h"
#include "VyrTestBoundaryMesh.h"
#include "VyrTestPartitionLayout.h"
#include "VyrTestPrinted.h"
#include "VyrTestStudio.h"
#include "VyrTestStudioMeasures.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
using Xy = std::array<double, 2>;

// A point every half millimetre along the given corners.
VyrQelTessCurve* Polyline(const std::vector<Xy>& corners)
{
  std::vector<double> xyz;
  for (std::size_t c = 0; c + 1 < corners.size(); ++c)
  {
    const Xy a = corners[c];
    const Xy b = corners[c + 1];
    const int n = std::max(1, static_cast<int>(std::lround(2.0 * std::hypot(b[0] - a[0], b[1] - a[1]))));
    for (int k = c == 0 ? 0 : 1; k <= n; ++k)
      xyz.insert(xyz.end(), {a[0] + (b[0] - a[0]) * k / n, a[1] + (b[1] - a[1]) * k / n, 0.0});
  }
  return new VyrQelTessCurve(static_cast<int>(xyz.size() / 3), xyz.data(), 1, nullptr);
}

// The polyline of an arc about c of radius r from angle a0 to a1 (radians), a point every 0.05.
std::vector<Xy> Arc(Xy c, double r, double a0, double a1)
{
  std::vector<Xy> points;
  const int n = std::max(2, static_cast<int>(std::lround(std::fabs(a1 - a0) / 0.05)));
  for (int k = 0; k <= n; ++k)
  {
    const double a = a0 + (a1 - a0) * k / n;
    points.push_back({c[0] + r * std::cos(a), c[1] + r * std::sin(a)});
  }
  return points;
}

// One face of vertices and edges; each edge runs from its first vertex to its second over the
// polyline through the given points, and the face takes the edges in loop order, all along it.
struct Layout : VyrTestPartitionLayout
{

  struct EdgeShape
  {
    int from;
    int to;
    std::vector<Xy> inner;  // points between the two vertices
  };

  Layout(const std::vector<Xy>& corners, const std::vector<EdgeShape>& shapes, bool withNodes)
  {
    for (const Xy p : corners)
      Vertex(p, withNodes);
    for (const EdgeShape& shape : shapes)
    {
      std::vector<Xy> points{corners[static_cast<std::size_t>(shape.from)]};
      points.insert(points.end(), shape.inner.begin(), shape.inner.end());
      points.push_back(corners[static_cast<std::size_t>(shape.to)]);
      Edge(static_cast<std::size_t>(shape.from), static_cast<std::size_t>(shape.to), Polyline(points));
    }
    Face();
  }
};

// A work face on the plate's support over a source face; the source edges listed as attached bound
// a second face of the part as well.
struct Flange
{
  Flange(const std::vector<Xy>& corners, const std::vector<Layout::EdgeShape>& shapes,
         const std::vector<int>& attached, double h)
      : support(VyrTestSupportOf(VyrTestBodies::Plate())), source(corners, shapes, true), work(corners, shapes, false)
  {
    work.StandFor(source);
    // The rest of the part, beyond the attached edges.
    std::vector<VyrIQelStPartition*> shared;
    for (const int e : attached)
      shared.push_back(source.edges[static_cast<std::size_t>(e)]);
    std::vector<int> senses(shared.size(), -1);
    neighbour = new VyrQelExtIStPartition2D();
    neighbour->SetTag(1000);
    neighbour->Initialize(rest.studio, static_cast<unsigned int>(shared.size()), shared.data(), senses.data());
    neighbour->Release();

    studio()->SetGeomSupport(support.get());
    studio()->SetMeshSizes(h, 0.5, 8.0);
    criteria = VyrTestMaxAngleCriteria();
    studio()->SetCriteriaSet(criteria);
  }
  ~Flange() { studio()->SetGeomSupport(nullptr); }

  // Initialised with the given row settings in place of the local one; the quadrangle angle
  // window of 30 to 150 degrees.
  HRESULT Init(VyrQelStFlangeComputation& flange, double h, const std::vector<VyrQelStFlangeRowSetting>& rules)
  {
    const HRESULT result = flange.Init(studio(), face(), h, 3, 1);
    for (int i = 1; i <= flange.RowRules.Size(); ++i)
      delete static_cast<VyrQelStFlangeRowSetting*>(flange.RowRules[i]);
    flange.RowRules.RemoveAll();
    for (const VyrQelStFlangeRowSetting& rule : rules)
      flange.RowRules.Append(new VyrQelStFlangeRowSetting(rule));
    flange.MinAngleQD4Value = 30.0;
    flange.MaxAngleQD4Value = 150.0;
    return result;
  }

  // Meshes work edge i with n equal edges between the nodes of its vertices.
  void Mesh(int i, int n)
  {
    VyrQelExtIStPartition1D* line = work.edges[static_cast<std::size_t>(i)];
    unsigned int nbEnds = 0;
    VyrIQelStPartition** ends = line->GetFathers(nbEnds);
    const VyrQelTessCurve* curve = line->GetCurve();
    const double length = curve->GetLength(-1);
    std::vector<VyrQelStNode*> nodes = {static_cast<VyrQelStNode*>(ends[0]->GetFirst(VyrQelStTypeNode))};
    for (int k = 1; k < n; ++k)
    {
      double xyz[3] = {};
      int segment = 0;
      curve->GetCoorOnTess(length * k / n, segment, xyz);
      std::unique_ptr<VyrQelPointOnSupport> point(line->CreatePoint());
      point->SetCoordinates(xyz);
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

  VyrQelStudioBase* studio() { return work.test.studio; }
  VyrIQelStPartition* edge(int i) { return work.edges[static_cast<std::size_t>(i)]; }
  VyrIQelStPartition* face() { return work.face; }

  std::unique_ptr<VyrQelTessSupport> support;
  Layout source;
  VyrTestStudio rest;
  VyrQelExtIStPartition2D* neighbour = nullptr;
  Layout work;
  VyrIQelCriteriaSet_var criteria;
};

constexpr double kLargest = std::numeric_limits<double>::max();

// A 100 x 10 strip: bottom attached, right, top and left free.
Flange Strip(double h)
{
  return Flange({{0, 0}, {100, 0}, {100, 10}, {0, 10}}, {{0, 1, {}}, {1, 2, {}}, {2, 3, {}}, {3, 0, {}}}, {0}, h);
}

VyrMathPoint PointOf(const VyrQelStSplitPoint* record) { return VyrMathPoint(record->Point); }

VyrMathPoint VertexPoint(VyrIQelStPartition* vertex)
{
  double xyz[3] = {};
  dynamic_cast<VyrQelExtIStPartition0D*>(vertex->GetImpl())->EstimateCenter(xyz);
  return VyrMathPoint(xyz);
}
}  // namespace

TEST(FlangeComputation, AStripTakesTheRowsOfTheRuleOfItsWidthWithItsSharedSideAcross)
{
  constexpr double h = 5.0;
  Flange strip = Strip(h);
  ASSERT_TRUE(strip.support);
  VyrQelStFlangeComputation flange;
  ASSERT_EQ(strip.Init(flange, h, {{0.0, 8.0, 2, false}, {8.0, kLargest, 3, false}}), S_OK);

  // The strip's sides: the bottom attached, the top free, 10 apart.
  VyrQelStListOfPartitions sides[2] = {VyrQelStListOfPartitions(10), VyrQelStListOfPartitions(10)};
  VyrRawCollint orientations[2];
  bool found = false;
  ASSERT_EQ(flange.FindBlockSides(strip.face(), &found, sides, orientations), S_OK);
  ASSERT_TRUE(found);
  EXPECT_EQ(sides[0][0], strip.edge(0));
  EXPECT_EQ(sides[1][0], strip.edge(2));
  int rule = -1;
  ASSERT_EQ(flange.SelectRowRule(sides, orientations, &rule), S_OK);
  EXPECT_EQ(rule, 1);  // a width of 10 lies in [8, largest)

  ASSERT_EQ(flange.CreateDataForMeshSpecifications(strip.studio()), S_OK);
  int type = -1;
  ASSERT_EQ(flange.GetPartitionType(strip.face(), type), S_OK);
  EXPECT_EQ(type, VyrQelStFlangeComputation::ForcedMapped);
  VyrQelStListOfPartitions corners(10);
  ASSERT_EQ(flange.GetSubPartitions(strip.face(), corners), S_OK);
  ASSERT_EQ(corners.GetNumberOf(), 4);
  // The attached side runs between corners 1 and 2 or between corners 3 and 0.
  const auto isBottom = [&](int a, int b) {
    return VertexPoint(corners[a]).GetY() < 1e-9 && VertexPoint(corners[b]).GetY() < 1e-9;
  };
  EXPECT_TRUE(isBottom(1, 2) || isBottom(3, 0));
  int minimum = -1;
  int rows = -1;
  ASSERT_EQ(flange.GetNbRows(strip.face(), &minimum, &rows), S_OK);
  EXPECT_EQ(minimum, 0);
  EXPECT_EQ(rows, 3);

  // Nothing recorded for an edge; no block at all for a null one.
  EXPECT_EQ(flange.GetNbRows(strip.edge(1), &minimum, &rows), S_OK);
  EXPECT_EQ(minimum + rows, 0);
  EXPECT_EQ(flange.GetNbRows(nullptr, &minimum, &rows), E_INVALIDARG);
  VyrQelStListOfPartitions partitions(10);
  int nbStraight = -1;
  EXPECT_EQ(flange.GetPartitions(partitions, &nbStraight), S_OK);
  EXPECT_EQ(partitions.GetNumberOf() + nbStraight, 0);
  EXPECT_TRUE(StudioIsSound(*strip.studio()));
}

TEST(FlangeComputation, ABlockIsMappedOnlyWithFourCornersAndOppositeSidesLessThanFiveTimesApart)
{
  // Trapezoids 80 high on an attached bottom 100 long, sizes of 5: a top of 21 maps (the rows
  // cannot be forced, as its 4 elements would be 25 long across the bottom); a top of 20, a fifth
  // of the bottom, does not; a triangle has three corners and does not either. A block 10 wide
  // whose free top rises at 47 degrees from the attached bottom has balanced sides and fair corners,
  // but its two long sides part by more than 45 degrees all along: no mapping either.
  constexpr double h = 5.0;
  const struct
  {
    const char* name;
    std::vector<Xy> corners;
    int type;
  } cases[] = {
      {"top of 21", {{0, 0}, {100, 0}, {60.5, 80}, {39.5, 80}}, VyrQelStFlangeComputation::Mapped},
      {"top of 20", {{0, 0}, {100, 0}, {60, 80}, {40, 80}}, VyrQelStFlangeComputation::NoSpecification},
      {"triangle", {{0, 0}, {100, 0}, {50, 80}}, VyrQelStFlangeComputation::NoSpecification},
      {"top rising at 47 degrees",
       {{0, 0}, {10, 0}, {10, 10}, {0, 10.0 + 10.0 * std::tan(47.0 * std::numbers::pi / 180.0)}},
       VyrQelStFlangeComputation::NoSpecification},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::vector<Layout::EdgeShape> shapes;
    const int n = static_cast<int>(c.corners.size());
    for (int k = 0; k < n; ++k)
      shapes.push_back({k, (k + 1) % n, {}});
    Flange block(c.corners, shapes, {0}, h);
    ASSERT_TRUE(block.support);
    VyrQelStFlangeComputation flange;
    ASSERT_EQ(block.Init(flange, h, {}), S_OK);
    ASSERT_EQ(flange.CreateDataForMeshSpecifications(block.studio()), S_OK);
    int type = -1;
    ASSERT_EQ(flange.GetPartitionType(block.face(), type), S_OK);
    EXPECT_EQ(type, c.type);
    VyrQelStListOfPartitions corners(10);
    ASSERT_EQ(flange.GetSubPartitions(block.face(), corners), S_OK);
    EXPECT_EQ(corners.GetNumberOf(), c.type == VyrQelStFlangeComputation::Mapped ? 4 : 0);
  }
}

namespace
{
// A specification of one edge that names its number of elements.
class NamedCount : public VyrQelExtIStSpec
{
public:
  NamedCount(VyrIQelStPartition* edge, int count) : _edge(edge), _count(count) {}
  HRESULT UpdateMesh(VyrIQelStPartition*) override { return S_OK; }
  HRESULT ComputeMeshCondition(VyrIQelStPartition* partition, VyrQelStSpecCondition& condition) override
  {
    condition.Initialize();
    if (partition == _edge)
    {
      condition.Kind = VyrQelStConditionExclusive;
      condition.NbElements = _count;
    }
    return S_OK;
  }

private:
  VyrIQelStPartition* _edge;
  int _count;
};
}  // namespace

TEST(FlangeComputation, AnUnmeshedSideCountsTheElementsItsSpecificationNames)
{
  // The strip's top, 100 long, would take 20 elements of 5 like its bottom. Its specification names
  // 21, which the 2 across still balance, so the rows are forced as without it; or 30, which they do
  // not: the block is then not mapped.
  constexpr double h = 5.0;
  for (const auto& [named, type] : {std::pair{21, int{VyrQelStFlangeComputation::ForcedMapped}},
                                    std::pair{30, int{VyrQelStFlangeComputation::NoSpecification}}})
  {
    SCOPED_TRACE(named);
    Flange strip = Strip(h);
    ASSERT_TRUE(strip.support);
    VyrQelExtIStPartition1D* top = strip.work.edges[2];
    auto* spec = new NamedCount(top, named);
    spec->SetStudio(strip.studio());
    VyrQelStListOfPartitions on(1);
    on.Add(top);
    ASSERT_EQ(spec->SetPartitions(on), S_OK);
    ASSERT_EQ(top->AddSpec(spec), S_OK);
    const VyrQelStSpecCompatibility alone[1] = {VyrQelStSpecAlone};
    spec->SetCompatibility(alone);
    ASSERT_EQ(top->GetActiveSpec(), spec);
    spec->Release();

    VyrQelStFlangeComputation flange;
    ASSERT_EQ(strip.Init(flange, h, {}), S_OK);
    ASSERT_EQ(flange.CreateDataForMeshSpecifications(strip.studio()), S_OK);
    int found = -1;
    ASSERT_EQ(flange.GetPartitionType(strip.face(), found), S_OK);
    EXPECT_EQ(found, type);
  }
}

TEST(FlangeComputation, TheMappingTestRefusesMissingDataAndCornersOutsideTheWindow)
{
  // The strip's own corner data map; without a block, without angles, with fewer than four
  // vertices, or with its right angles outside the corner window, it is refused.
  constexpr double h = 5.0;
  Flange strip = Strip(h);
  ASSERT_TRUE(strip.support);
  VyrQelStFlangeComputation flange;
  ASSERT_EQ(strip.Init(flange, h, {}), S_OK);
  const struct
  {
    const char* name;
    bool block;
    bool angles;
    int nbVertices;
    double minCorner;
    HRESULT result;
    bool mappable;
  } cases[] = {
      {"the strip", true, true, 4, 30.0, S_OK, true},
      {"no block", false, true, 4, 30.0, E_INVALIDARG, false},
      {"no angles", true, false, 4, 30.0, E_UNEXPECTED, false},
      {"three vertices", true, true, 3, 30.0, S_OK, false},
      {"corners from 100 degrees", true, true, 4, 100.0, S_OK, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrQelStListOfPartitions vertices(10);
    VyrQelStListOfPartitions corners(10);
    VyrQelStListOfPartitions edges(10);
    VyrRawCollint orientations;
    VyrRawCollint positions;
    VyrQelMapPtrToDouble angles;
    ASSERT_EQ(flange.ComputeCorners(strip.face(), 60.0, vertices, corners, edges, orientations, positions, angles,
                                    30.0, 150.0),
              S_OK);
    ASSERT_EQ(vertices.GetNumberOf(), 4);
    ASSERT_EQ(positions.Size(), 5);
    if (!c.angles)
      angles.Reset();
    VyrQelStListOfPartitions kept(10);
    for (int v = 0; v < c.nbVertices; ++v)
      kept.Add(vertices[v]);
    bool forcible = !c.mappable;
    bool mappable = !c.mappable;
    EXPECT_EQ(flange.IsMappableBlock(c.block ? strip.face() : nullptr, kept, edges, orientations, positions, angles,
                                     c.minCorner, 150.0, 60.0, true, &forcible, &mappable),
              c.result);
    EXPECT_EQ(mappable, c.mappable);
    if (!c.mappable)
    {
      EXPECT_FALSE(forcible);
    }
  }

  VyrQelStListOfPartitions none(10);
  VyrRawCollint noInts;
  VyrQelMapPtrToDouble noAngles;
  EXPECT_EQ(flange.ComputeCorners(nullptr, 60.0, none, none, none, noInts, noInts, noAngles, 30.0, 150.0),
            E_INVALIDARG);
  EXPECT_EQ(flange.ComputeCorners(strip.edge(0), 60.0, none, none, none, noInts, noInts, noAngles, 30.0, 150.0),
            E_INVALIDARG);
  VyrQelStListOfPartitions sides[2] = {VyrQelStListOfPartitions(10), VyrQelStListOfPartitions(10)};
  VyrRawCollint sideOrientations[2];
  bool found = true;
  EXPECT_EQ(flange.FindBlockSides(nullptr, &found, sides, sideOrientations), E_INVALIDARG);
  EXPECT_FALSE(found);
}

TEST(FlangeComputation, TheWidthCutRefusesWhatIsNoBlockAndNeedsWidthLimits)
{
  // Both operations empty the arrays first, without releasing what they held.
  constexpr double h = 5.0;
  Flange strip = Strip(h);
  ASSERT_TRUE(strip.support);
  VyrQelStFlangeComputation flange;
  ASSERT_EQ(strip.Init(flange, h, {}), S_OK);
  VyrQelStListOfPartitions sides[2] = {VyrQelStListOfPartitions(10), VyrQelStListOfPartitions(10)};
  VyrRawCollint orientations[2];
  bool found = false;
  ASSERT_EQ(flange.FindBlockSides(strip.face(), &found, sides, orientations), S_OK);
  ASSERT_TRUE(found);
  VyrQelStSplitPoint held;
  VyrRawColldouble limits;
  for (VyrIQelStPartition* block : {static_cast<VyrIQelStPartition*>(nullptr), strip.edge(0), strip.face()})
  {
    SCOPED_TRACE(block == strip.face() ? "the strip" : block ? "an edge" : "no block");
    VyrQelArrayOfPtr A;
    VyrQelArrayOfPtr B;
    if (block != strip.face())
    {
      A.Append(&held);
      B.Append(&held);
      EXPECT_EQ(flange.ComputeWidthSplitPoints(block, A, B), E_INVALIDARG);
      EXPECT_EQ(A.Size() + B.Size(), 0);
    }
    A.Append(&held);
    B.Append(&held);
    EXPECT_EQ(flange.SplitByWidthRanges(block, sides, orientations, limits, A, B),
              block == strip.face() ? S_FALSE : E_INVALIDARG);
    EXPECT_EQ(A.Size() + B.Size(), 0);
  }
}

TEST(FlangeComputation, AWidthWalkedFarFromTheWidthAtTheEndsGivesWayToIt)
{
  // The free top dips to 4 above the attached bottom in the middle, from 10 at its ends: the width
  // walked between the sides, below 8, is more than three quarters of a size off the 10 at the
  // ends, which is traced and chosen.
  constexpr double h = 2.0;
  std::vector<Xy> arc;
  const double R = (50.0 * 50.0 + 6.0 * 6.0) / 12.0;  // through (100, 10), (50, 4) and (0, 10)
  const double a = std::asin(50.0 / R);
  for (const Xy& p : Arc({50, 4 + R}, R, -std::numbers::pi / 2.0 + a, -std::numbers::pi / 2.0 - a))
    arc.push_back(p);
  arc.erase(arc.begin());
  arc.pop_back();
  Flange dip({{0, 0}, {100, 0}, {100, 10}, {0, 10}}, {{0, 1, {}}, {1, 2, {}}, {2, 3, arc}, {3, 0, {}}}, {0}, h);
  ASSERT_TRUE(dip.support);
  VyrQelStFlangeComputation flange;
  ASSERT_EQ(dip.Init(flange, h, {{0.0, 8.0, 2, false}, {8.0, kLargest, 4, false}}), S_OK);
  VyrQelStListOfPartitions sides[2] = {VyrQelStListOfPartitions(10), VyrQelStListOfPartitions(10)};
  VyrRawCollint orientations[2];
  bool found = false;
  ASSERT_EQ(flange.FindBlockSides(dip.face(), &found, sides, orientations), S_OK);
  ASSERT_TRUE(found);
  EXPECT_EQ(sides[1][0], dip.edge(2));
  int rule = -1;
  HRESULT result = E_FAIL;
  const std::string traced = VyrTestPrinted([&] { result = flange.SelectRowRule(sides, orientations, &rule); });
  ASSERT_EQ(result, S_OK);
  EXPECT_EQ(rule, 1);
  // The walked width first, then the width at the ends.
  const std::string head = "AMU4 Pb Spec : on ne parcourt pas tout le domaine. Largeur moyenne ref : ";
  ASSERT_EQ(traced.find(head), 0u) << traced;
  EXPECT_LT(std::stod(traced.substr(head.size())), 8.0);
  EXPECT_NE(traced.find(". Largeur moy reelle : 10.0"), std::string::npos) << traced;
}

TEST(FlangeComputation, AnEdgeThatBoundsNoFaceOfThePartIsNeitherSharedNorFree)
{
  // The strip's bottom now stands for a loose edge of the part, one that bounds no face: the bottom
  // is neither attached nor free, and the strip is taken across its two free ends instead.
  constexpr double h = 5.0;
  Flange strip = Strip(h);
  auto* loose = new VyrQelExtIStPartition1D();
  loose->SetTag(500);
  VyrIQelStPartition* ends[2] = {strip.source.vertices[0], strip.source.vertices[1]};
  int orientations[2] = {-1, 1};
  loose->Initialize(strip.source.test.studio, 2, ends, orientations);
  loose->Release();
  ASSERT_EQ(loose->GetNumberOfSons(), 0u);
  strip.edge(0)->SetExported(loose);

  VyrQelStFlangeComputation flange;
  ASSERT_EQ(strip.Init(flange, h, {{0.0, kLargest, 2, false}}), S_OK);
  VyrQelStListOfPartitions sides[2] = {VyrQelStListOfPartitions(10), VyrQelStListOfPartitions(10)};
  VyrRawCollint senses[2];
  bool found = false;
  ASSERT_EQ(flange.FindBlockSides(strip.face(), &found, sides, senses), S_OK);
  ASSERT_TRUE(found);
  ASSERT_EQ(sides[0].GetNumberOf(), 1);
  ASSERT_EQ(sides[1].GetNumberOf(), 1);
  EXPECT_EQ(sides[0][0], strip.edge(1));
  EXPECT_EQ(sides[1][0], strip.edge(3));
}

TEST(FlangeComputation, ALocalNumberOfRowsIsImposedOnlyWhenFixed)
{
  constexpr double h = 5.0;
  for (const int fixed : {1, 0})
  {
    SCOPED_TRACE(fixed);
    Flange strip = Strip(h);
    VyrQelStFlangeComputation flange;
    ASSERT_EQ(flange.Init(strip.studio(), strip.face(), h, 4, fixed), S_OK);
    flange.MinAngleQD4Value = 30.0;
    flange.MaxAngleQD4Value = 150.0;
    ASSERT_EQ(flange.CreateDataForMeshSpecifications(strip.studio()), S_OK);
    int minimum = -1;
    int rows = -1;
    ASSERT_EQ(flange.GetNbRows(strip.face(), &minimum, &rows), S_OK);
    EXPECT_EQ(minimum, fixed ? 0 : 4);
    EXPECT_EQ(rows, fixed ? 4 : 0);
    int type = -1;
    flange.GetPartitionType(strip.face(), type);
    EXPECT_EQ(type, fixed ? VyrQelStFlangeComputation::ForcedMapped : VyrQelStFlangeComputation::Mapped);
  }
}

TEST(FlangeComputation, TheFlangeRulesGiveTheRowSettingsAndTheDefaultRulesStandInWhenThereAreNone)
{
  struct Rule
  {
    const char* type;
    std::array<unsigned char, 2> bounded;
    std::array<double, 2> widths;
    int nbRows;     // 0: not given
    int nbMinRows;  // 0: not given
  };
  const auto setUp = [](VyrQelRulesSet& set, const std::vector<Rule>& rules) {
    for (const Rule& r : rules)
    {
      VyrIQelRule* rule = nullptr;
      ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule(r.type, rule), S_OK);
      rule->SetActivity(1);
      auto* selection = new VyrQelFeatureSelection();
      selection->SetParameterRange(0, r.bounded.data(), r.widths.data());
      rule->SetSelection(selection);
      selection->Release();
      if (r.nbRows > 0)
        rule->SetParameter("NbRows", 1, &r.nbRows);
      if (r.nbMinRows > 0)
        rule->SetParameter("NbMinRows", 1, &r.nbMinRows);
      set.AddRule(rule);
      rule->Release();
    }
  };
  const char* const own = VyrQelStFlangeComputation::kRuleType;
  const char* const fallback = VyrQelStFlangeComputation::kDefaultRuleType;
  const struct
  {
    const char* name;
    std::vector<Rule> rules;
    std::vector<VyrQelStFlangeRowSetting> expected;
    int usedDefault;
  } cases[] = {
      {"the flange rules, in order; a minimum wins over the number",
       {{own, {0, 1}, {0.0, 8.0}, 2, 0},
        {fallback, {1, 1}, {0.0, 50.0}, 7, 0},
        {own, {1, 0}, {8.0, 0.0}, 5, 2}},
       {{0.0, 8.0, 2, false}, {8.0, kLargest, 2, true}},
       -1},
      {"the default rules alone", {{fallback, {1, 1}, {3.0, 9.0}, 0, 4}}, {{3.0, 9.0, 4, true}}, 1},
      {"a rule without rows imposes none",
       {{own, {0, 0}, {0.0, 0.0}, 0, 0}},
       {{0.0, kLargest, 0, false}},
       -1},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    Flange strip = Strip(5.0);
    VyrQelRulesSet_var set;
    set.Attach(new VyrQelRulesSet);
    setUp(*set, c.rules);
    strip.studio()->SetRulesSet(set.Get());
    VyrQelStFlangeComputation flange;
    int usedDefault = -1;
    ASSERT_EQ(flange.InitFromRules(strip.studio(), strip.face(), 5.0, &usedDefault), S_OK);
    EXPECT_EQ(usedDefault, c.usedDefault);
    EXPECT_FALSE(flange.UShape);
    ASSERT_EQ(flange.RowRules.Size(), static_cast<int>(c.expected.size()));
    for (int i = 1; i <= flange.RowRules.Size(); ++i)
    {
      const auto* setting = static_cast<const VyrQelStFlangeRowSetting*>(flange.RowRules[i]);
      const VyrQelStFlangeRowSetting& expected = c.expected[static_cast<std::size_t>(i - 1)];
      EXPECT_EQ(setting->MinWidth, expected.MinWidth);
      EXPECT_EQ(setting->MaxWidth, expected.MaxWidth);
      EXPECT_EQ(setting->NbRows, expected.NbRows);
      EXPECT_EQ(setting->IsMinimum, expected.IsMinimum);
    }
    EXPECT_EQ(flange.Studio, strip.studio());
    strip.studio()->SetRulesSet(nullptr);
  }

  // No flange rule of either kind: nothing is initialised, and the computation refuses to run.
  Flange strip = Strip(5.0);
  VyrQelRulesSet_var empty;
  empty.Attach(new VyrQelRulesSet);
  strip.studio()->SetRulesSet(empty.Get());
  VyrQelStFlangeComputation flange;
  int usedDefault = -1;
  EXPECT_EQ(flange.InitFromRules(strip.studio(), strip.face(), 5.0, &usedDefault), S_OK);
  EXPECT_EQ(usedDefault, 1);
  EXPECT_EQ(flange.RowRules.Size(), 0);
  EXPECT_EQ(flange.Compute(), E_UNEXPECTED);
  EXPECT_EQ(flange.InitFromRules(nullptr, strip.face(), 5.0, nullptr), E_INVALIDARG);
  strip.studio()->SetRulesSet(nullptr);
  EXPECT_EQ(flange.InitFromRules(strip.studio(), strip.face(), 5.0, nullptr), E_FAIL);
}

TEST(FlangeComputation, TheAngleAtAPointIsThatOfItsTwoDirections)
{
  VyrQelStFlangeComputation flange;
  const double X[3] = {1, 1, 0};
  const struct
  {
    std::array<double, 3> Y, Z;
    double expected;
  } cases[] = {
      {{2, 1, 0}, {1, 3, 0}, std::numbers::pi / 2},
      {{2, 1, 0}, {0, 1, 0}, std::numbers::pi},
      {{3, 1, 0}, {5, 1, 0}, 0.0},
      {{1, 1, 0}, {1, 3, 0}, -1.0},  // no direction toward Y
      {{1 + 1e-9, 1, 0}, {1, 3, 0}, -1.0},  // a direction toward Y too short to tell
  };
  for (const auto& c : cases)
    EXPECT_NEAR(flange.ComputeAngleAtPoint(X, c.Y.data(), c.Z.data()), c.expected, 1e-12);
}

TEST(FlangeComputation, TheSupportCheckRefusesWhatIsNoFace)
{
  Flange strip = Strip(5.0);
  bool valid = true;
  EXPECT_EQ(VyrQelStFlangeComputation::CheckSupportValidity(nullptr, &valid), E_INVALIDARG);
  EXPECT_FALSE(valid);
  valid = true;
  EXPECT_EQ(VyrQelStFlangeComputation::CheckSupportValidity(strip.edge(0), &valid), E_UNEXPECTED);
  EXPECT_FALSE(valid);
}

TEST(FlangeComputation, TheSupportCheckRefusesASurfaceThatRunsAnEdgeTwiceTheSameWay)
{
  // The strip on the plate's first face, whose triangles turn alike: a manifold support. The same
  // tessellated face listed twice runs every edge twice in one direction.
  Flange strip = Strip(5.0);
  ASSERT_TRUE(strip.support);
  int nbFaces = 0;
  VyrQelTessFace** faces = strip.support->GetAllFaces(nbFaces);
  ASSERT_GT(nbFaces, 0);
  for (const int copies : {1, 2})
  {
    SCOPED_TRACE(copies);
    VyrQelTessFace* listed[2] = {faces[0], faces[0]};
    auto* surface = new VyrQelTessSurface(strip.support.get());
    surface->SetTessFaces(copies, listed);
    strip.work.face->SetGeometry(surface);
    surface->Release();
    bool valid = copies == 1 ? false : true;
    EXPECT_EQ(VyrQelStFlangeComputation::CheckSupportValidity(strip.face(), &valid), S_OK);
    EXPECT_EQ(valid, copies == 1);
  }
  // Without a surface there is nothing to judge the face on.
  strip.work.face->SetGeometry(static_cast<VyrQelTessSurface*>(nullptr));
  bool valid = true;
  EXPECT_EQ(VyrQelStFlangeComputation::CheckSupportValidity(strip.face(), &valid), S_OK);
  EXPECT_FALSE(valid);
}

TEST(FlangeComputation, AWideningBlockIsCutOnceWhereItsWidthMeetsTheRuleLimit)
{
  // Attached along the bottom; the free top from (100, 25) back to (0, 15): 15 wide at the left,
  // 25 at the right, so the distance across reaches 20 near x = 50.
  constexpr double h = 5.0;
  Flange trapezoid({{0, 0}, {100, 0}, {100, 25}, {0, 15}}, {{0, 1, {}}, {1, 2, {}}, {2, 3, {}}, {3, 0, {}}}, {0}, h);
  ASSERT_TRUE(trapezoid.support);
  VyrQelStFlangeComputation flange;
  ASSERT_EQ(trapezoid.Init(flange, h, {{0.0, 20.0, 3, false}, {20.0, kLargest, 4, false}}), S_OK);

  VyrQelArrayOfPtr A;
  VyrQelArrayOfPtr B;
  ASSERT_EQ(flange.ComputeWidthSplitPoints(trapezoid.face(), A, B), S_OK);
  ASSERT_EQ(A.Size(), 1);
  ASSERT_EQ(B.Size(), 1);
  const auto* start = static_cast<VyrQelStSplitPoint*>(A[1]);
  const auto* end = static_cast<VyrQelStSplitPoint*>(B[1]);
  EXPECT_EQ(start->SplitType, VyrQelStSplitPoint::WidthStart);
  EXPECT_EQ(end->SplitType, VyrQelStSplitPoint::WidthEnd);
  EXPECT_EQ(start->Partition, trapezoid.edge(0));
  EXPECT_EQ(end->Partition, trapezoid.edge(2));
  // The distance from (x, 0) to the top is (15 + x / 10) cos(atan 0.1): 20 at x = 51.
  const double x20 = (20.0 / std::cos(std::atan(0.1)) - 15.0) * 10.0;
  EXPECT_NEAR(PointOf(start).GetX(), x20, 0.6 * h);
  delete start;
  delete end;

  // With the free top meshed, the far end moves onto the nearest node of the top, and the record
  // stands where that node is: its point is the node's and the top's point at its abscissa.
  {
    Flange meshed({{0, 0}, {100, 0}, {100, 25}, {0, 15}}, {{0, 1, {}}, {1, 2, {}}, {2, 3, {}}, {3, 0, {}}},
                  {0}, h);
    meshed.Mesh(2, 37);
    VyrQelStFlangeComputation cut;
    ASSERT_EQ(meshed.Init(cut, h, {{0.0, 20.0, 3, false}, {20.0, kLargest, 4, false}}), S_OK);
    VyrQelArrayOfPtr ends[2];
    ASSERT_EQ(cut.ComputeWidthSplitPoints(meshed.face(), ends[0], ends[1]), S_OK);
    ASSERT_EQ(ends[1].Size(), 1);
    const std::unique_ptr<VyrQelStSplitPoint> onTop(static_cast<VyrQelStSplitPoint*>(ends[1][1]));
    const std::unique_ptr<VyrQelStSplitPoint> onBottom(static_cast<VyrQelStSplitPoint*>(ends[0][1]));
    ASSERT_EQ(onTop->Partition, meshed.edge(2));
    ASSERT_NE(onTop->Node, nullptr);
    double at[3] = {};
    onTop->Node->GetCoordinates(at);
    EXPECT_LT(PointOf(onTop.get()).DistanceTo(VyrMathPoint(at)), 1e-9);
    const VyrQelTessCurve* top = meshed.work.edges[2]->GetCurve();
    int segment = 0;
    top->GetCoorOnTess(onTop->Abscissa, segment, at);
    EXPECT_LT(PointOf(onTop.get()).DistanceTo(VyrMathPoint(at)), 1e-9);
  }

  // A block of constant width gets no line.
  Flange strip = Strip(h);
  VyrQelStFlangeComputation constant;
  ASSERT_EQ(strip.Init(constant, h, {{0.0, 20.0, 3, false}, {20.0, kLargest, 4, false}}), S_OK);
  VyrQelArrayOfPtr none[2];
  EXPECT_EQ(constant.ComputeWidthSplitPoints(strip.face(), none[0], none[1]), S_OK);
  EXPECT_EQ(none[0].Size() + none[1].Size(), 0);
}

namespace
{
// A tab 10 wide: the straight edge (0, 0)-(10, 0) attached, then the U from (10, 0) up to (10, 25),
// round the half circle of radius 5 about (5, 25) and down to (0, 0).
Flange Tab(double h)
{
  std::vector<Xy> u{{10, 25}};
  const std::vector<Xy> arc = Arc({5, 25}, 5.0, 0.0, std::numbers::pi);
  u.insert(u.end(), arc.begin() + 1, arc.end());
  return Flange({{0, 0}, {10, 0}}, {{0, 1, {}}, {1, 0, u}}, {0}, h);
}
}  // namespace

TEST(FlangeComputation, ATabWithARoundEndIsAUShapeWhoseCapIsCutBelowItsApex)
{
  constexpr double h = 2.0;
  Flange tab = Tab(h);
  ASSERT_TRUE(tab.support);
  VyrQelStFlangeComputation flange;
  ASSERT_EQ(tab.Init(flange, h, {}), S_OK);
  ASSERT_EQ(flange.IsUShape(tab.face()), S_OK);
  EXPECT_TRUE(flange.UShape);
  VyrQelStListOfPartitions partitions(10);
  int nbStraight = -1;
  ASSERT_EQ(flange.GetPartitions(partitions, &nbStraight), S_OK);
  ASSERT_EQ(partitions.GetNumberOf(), 2);
  EXPECT_EQ(nbStraight, 1);
  EXPECT_EQ(partitions[0], tab.edge(0));
  EXPECT_EQ(partitions[1], tab.edge(1));

  // The apex (5, 30) lies 30 above the middle of the straight side; the polyline's nearest point to
  // it lies a quarter of its step to the side.
  double depth = 0.0;
  double t0 = -1.0;
  double t1 = -1.0;
  double apexAngle = 0.0;
  ASSERT_EQ(flange.ComputeApexSection(tab.face(), h, &depth, &t0, &t1, &apexAngle), S_OK);
  const double sag = 5.0 * (1.0 - std::cos(0.025));
  EXPECT_NEAR(depth, 30.0, 2.0 * sag);
  // At the middle of the straight side, between the apex straight above and the side's start.
  EXPECT_NEAR(apexAngle, 90.0, std::atan(5.0 * 0.025 / 30.0) * 180.0 / std::numbers::pi + 1e-6);

  // Rows of h fit below the cap (n = 14 of 2): the line lies h below the apex, where the half
  // circle is 8 wide.
  VyrQelArrayOfPtr A;
  VyrQelArrayOfPtr B;
  ASSERT_EQ(flange.ComputeUSplitPoints(tab.face(), A, B), S_OK);
  ASSERT_EQ(A.Size(), 1);
  ASSERT_EQ(B.Size(), 1);
  const auto* start = static_cast<VyrQelStSplitPoint*>(A[1]);
  const auto* end = static_cast<VyrQelStSplitPoint*>(B[1]);
  EXPECT_EQ(start->SplitType, 4);
  EXPECT_EQ(end->SplitType, 12);
  for (const auto* record : {start, end})
  {
    EXPECT_NEAR(PointOf(record).GetY(), 28.0, 0.05);
    EXPECT_NEAR(std::fabs(PointOf(record).GetX() - 5.0), 4.0, 0.05 + sag);
    EXPECT_EQ(record->Partition, tab.edge(1));
  }
  delete start;
  delete end;
}

TEST(FlangeComputation, AHalfDiscAndARectangleAreNoUShapes)
{
  // Chord 20 and depth 10: the chord is wider than 1.8 depths.
  constexpr double h = 2.0;
  std::vector<Xy> arc = Arc({10, 0}, 10.0, 0.0, std::numbers::pi);
  arc.erase(arc.begin());
  arc.pop_back();
  Flange disc({{0, 0}, {20, 0}}, {{0, 1, {}}, {1, 0, arc}}, {0}, h);
  VyrQelStFlangeComputation flange;
  ASSERT_EQ(disc.Init(flange, h, {}), S_OK);
  EXPECT_EQ(flange.IsUShape(disc.face()), S_OK);
  EXPECT_FALSE(flange.UShape);

  // Four right angles: no U at all, and nothing kept of the sides.
  Flange strip = Strip(5.0);
  VyrQelStFlangeComputation square;
  ASSERT_EQ(strip.Init(square, 5.0, {}), S_OK);
  EXPECT_EQ(square.IsUShape(strip.face()), S_OK);
  EXPECT_FALSE(square.UShape);
  EXPECT_EQ(square.StraightSide.GetNumberOf() + square.BentSide.GetNumberOf(), 0);
}

TEST(FlangeComputation,
     ATabWithTwoRightCornersIsNoUShapeWhenItsEndIsSquareItsLegsUnequalOrLeaningOrItsRoofLow)
{
  // Each tab stands 10 wide on its straight side, with right angles at both corners and its other
  // side turning by half a turn, but fails one of the measures of a U: a square end with small
  // fillets is still 9.8 wide just below its top (at least 7 rejects); legs of 24 and 11 differ by
  // more than the ratio 0.65 allows; a gable roof sloping 25 degrees meets the section a size below
  // its ridge at 25 degrees, less than 29.5, which is traced; legs leaning far to one side put the
  // apex too far off the middle of the straight side.
  constexpr double h = 2.0;
  std::vector<Xy> squareEnd = Arc({9, 24}, 1.0, 0.0, std::numbers::pi / 2.0);
  const std::vector<Xy> fillet = Arc({1, 24}, 1.0, std::numbers::pi / 2.0, std::numbers::pi);
  squareEnd.insert(squareEnd.end(), fillet.begin(), fillet.end());
  const double ridge = 25.0 + 5.0 * std::tan(25.0 * std::numbers::pi / 180.0);
  // Legs leaning 39 degrees, 60 and 66.3 long, under a half circle square to them: the apex stands
  // off the middle of the straight side at 127 degrees from it, more than 125.
  const double lean = 39.0 * std::numbers::pi / 180.0;
  const double legs = 60.0 + 5.0 * std::sin(lean);
  const std::vector<Xy> leaning = Arc({5.0 + legs * std::sin(lean), legs * std::cos(lean)},
                                      5.0 * std::cos(lean), -lean, std::numbers::pi - lean);
  const struct
  {
    const char* name;
    std::vector<Xy> inner;  // of the bent side, from (10, 0) round to (0, 0)
    bool traced;
  } cases[] = {
      {"square end", squareEnd, false},
      {"unequal legs", {{10, 10}, {0, 25}}, false},
      {"low roof", {{10, 25}, {5, ridge}, {0, 25}}, true},
      {"leaning", leaning, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    Flange tab({{0, 0}, {10, 0}}, {{0, 1, {}}, {1, 0, c.inner}}, {0}, h);
    ASSERT_TRUE(tab.support);
    VyrQelStFlangeComputation flange;
    ASSERT_EQ(tab.Init(flange, h, {}), S_OK);
    HRESULT result = E_UNEXPECTED;
    const std::string traced = VyrTestPrinted([&] { result = flange.IsUShape(tab.face()); });
    EXPECT_EQ(result, S_OK);
    EXPECT_FALSE(flange.UShape);
    // The sides found are kept.
    EXPECT_EQ(flange.StraightSide.GetNumberOf(), 1);
    EXPECT_EQ(flange.BentSide.GetNumberOf(), 1);
    EXPECT_EQ(traced.find("VyrQelStFlangeComputation::IsUShape Test6 ( angle<29.5. ou angle>90. ) Angle = 25.") !=
                  std::string::npos,
              c.traced)
        << traced;
  }
}

TEST(FlangeComputation, ACornerOfNeitherARightAngleNorAStraightRunIsNoUShape)
{
  // The tab's right leg turns by 40 degrees at (10, 20), a vertex of 140 degrees, before its round
  // end comes down the left leg: besides its two right angles the face has another corner, and
  // nothing is kept of its sides.
  constexpr double h = 2.0;
  const double a = 130.0 * std::numbers::pi / 180.0;
  const Xy kink{10.0 + 6.0 * std::cos(a), 20.0 + 6.0 * std::sin(a)};
  std::vector<Xy> inner{kink};
  const std::vector<Xy> end = Arc({kink[0] / 2.0, kink[1]}, kink[0] / 2.0, 0.0, std::numbers::pi);
  inner.insert(inner.end(), end.begin() + 1, end.end());
  inner.push_back({0.0, 20.0});
  Flange tab({{0, 0}, {10, 0}, {10, 20}}, {{0, 1, {}}, {1, 2, {}}, {2, 0, inner}}, {0}, h);
  ASSERT_TRUE(tab.support);
  VyrQelStFlangeComputation flange;
  ASSERT_EQ(tab.Init(flange, h, {}), S_OK);
  EXPECT_EQ(flange.IsUShape(tab.face()), S_OK);
  EXPECT_FALSE(flange.UShape);
  EXPECT_EQ(flange.StraightSide.GetNumberOf() + flange.BentSide.GetNumberOf(), 0);
  EXPECT_EQ(flange.StraightCurve, nullptr);
}

TEST(FlangeComputation, ALensWithTwoRightCornersHasNoStraightSide)
{
  // Two arcs between the right-angled corners (0, 0) and (10, 0): the lower one turns by 60
  // degrees, neither straight nor bent, the upper one by 120, a bent side. Met first, the lower arc
  // ends the search with one side measured, which fails; met second, it is passed over and the U
  // lacks its straight side. Either way there is no U. Which arc comes first follows where the loop
  // starts, and the two orders of the loop's edges give one of each.
  constexpr double h = 2.0;
  const double degree = std::numbers::pi / 180.0;
  std::vector<Xy> lower = Arc({5.0, 10.0 * std::sin(60.0 * degree)}, 10.0, 240.0 * degree, 300.0 * degree);
  std::vector<Xy> upper = Arc({5.0, -5.0 * std::tan(30.0 * degree)}, 5.0 / std::cos(30.0 * degree), 30.0 * degree,
                              150.0 * degree);
  for (std::vector<Xy>* arc : {&lower, &upper})
  {
    arc->erase(arc->begin());
    arc->pop_back();
  }
  int outcomes[2] = {0, 0};  // failed, passed over
  for (const bool lowerListedFirst : {true, false})
  {
    SCOPED_TRACE(lowerListedFirst ? "lower listed first" : "upper listed first");
    const std::vector<Layout::EdgeShape> shapes =
        lowerListedFirst ? std::vector<Layout::EdgeShape>{{0, 1, lower}, {1, 0, upper}}
                         : std::vector<Layout::EdgeShape>{{1, 0, upper}, {0, 1, lower}};
    Flange lens({{0, 0}, {10, 0}}, shapes, {0}, h);
    ASSERT_TRUE(lens.support);
    VyrQelStFlangeComputation flange;
    ASSERT_EQ(lens.Init(flange, h, {}), S_OK);
    const HRESULT result = flange.IsUShape(lens.face());
    EXPECT_FALSE(flange.UShape);
    EXPECT_EQ(flange.StraightCurve, nullptr);
    EXPECT_EQ(flange.StraightSide.GetNumberOf(), 0);
    if (result == E_FAIL)
    {
      ++outcomes[0];
      EXPECT_EQ(flange.BentSide.GetNumberOf(), 0);
      EXPECT_EQ(flange.BentCurve, nullptr);
    }
    else
    {
      ++outcomes[1];
      EXPECT_EQ(result, S_OK);
      ASSERT_EQ(flange.BentSide.GetNumberOf(), 1);
      EXPECT_EQ(flange.BentSide[0], lens.edge(lowerListedFirst ? 1 : 0));
    }
  }
  EXPECT_EQ(outcomes[0], 1);
  EXPECT_EQ(outcomes[1], 1);
}

TEST(FlangeComputation, RecognisingTheTabAgainFindsTheSameU)
{
  // A second recognition on the same computation starts afresh: the same two sides, once each,
  // and the same section below the apex.
  constexpr double h = 2.0;
  Flange tab = Tab(h);
  ASSERT_TRUE(tab.support);
  VyrQelStFlangeComputation flange;
  ASSERT_EQ(tab.Init(flange, h, {}), S_OK);
  double sections[2][3] = {};
  for (double* section : sections)
  {
    ASSERT_EQ(flange.IsUShape(tab.face()), S_OK);
    EXPECT_TRUE(flange.UShape);
    ASSERT_EQ(flange.StraightSide.GetNumberOf(), 1);
    ASSERT_EQ(flange.BentSide.GetNumberOf(), 1);
    EXPECT_EQ(flange.StraightSide[0], tab.edge(0));
    EXPECT_EQ(flange.BentSide[0], tab.edge(1));
    ASSERT_EQ(flange.ComputeApexSection(tab.face(), h, &section[0], &section[1], &section[2], nullptr), S_OK);
  }
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(sections[0][k], sections[1][k]);
  EXPECT_NEAR(sections[1][0], 30.0, 0.01);
}

TEST(FlangeComputation, ATwoSidedBlockHasFlangeSidesOnlyWhenOneIsAttachedAndTheOtherFree)
{
  // The tab's two sides between its right-angled corners: attached by its straight side, that
  // side is the shared one and the U the free one; attached nowhere, both are free and there are
  // no flange sides.
  constexpr double h = 2.0;
  for (const bool attached : {true, false})
  {
    SCOPED_TRACE(attached ? "attached" : "loose");
    std::vector<Xy> u{{10, 25}};
    const std::vector<Xy> arc = Arc({5, 25}, 5.0, 0.0, std::numbers::pi);
    u.insert(u.end(), arc.begin() + 1, arc.end());
    Flange tab({{0, 0}, {10, 0}}, {{0, 1, {}}, {1, 0, u}}, attached ? std::vector<int>{0} : std::vector<int>{}, h);
    ASSERT_TRUE(tab.support);
    VyrQelStFlangeComputation flange;
    ASSERT_EQ(tab.Init(flange, h, {}), S_OK);
    VyrQelStListOfPartitions vertices(10);
    VyrQelStListOfPartitions corners(10);
    VyrQelStListOfPartitions edges(10);
    VyrRawCollint orientations;
    VyrRawCollint positions;
    VyrQelMapPtrToDouble angles;
    ASSERT_EQ(flange.ComputeCorners(tab.face(), 60.0, vertices, corners, edges, orientations, positions, angles,
                                    30.0, 150.0),
              S_OK);
    ASSERT_EQ(corners.GetNumberOf(), 2);
    ASSERT_EQ(positions.Size(), 3);
    VyrQelStListOfPartitions sides[2] = {VyrQelStListOfPartitions(10), VyrQelStListOfPartitions(10)};
    VyrRawCollint sideOrientations[2];
    int indices[2] = {-2, -2};
    bool found = !attached;
    EXPECT_EQ(flange.FindFlangeSides(edges, orientations, positions, &found, sides, sideOrientations, indices),
              attached ? S_OK : S_FALSE);
    EXPECT_EQ(found, attached);
    if (!attached)
    {
      EXPECT_EQ(indices[0], -1);
      EXPECT_EQ(indices[1], -1);
      EXPECT_EQ(sides[0].GetNumberOf() + sides[1].GetNumberOf(), 0);
      continue;
    }
    ASSERT_EQ(sides[0].GetNumberOf(), 1);
    ASSERT_EQ(sides[1].GetNumberOf(), 1);
    EXPECT_EQ(sides[0][0], tab.edge(0));
    EXPECT_EQ(sides[1][0], tab.edge(1));
    EXPECT_EQ(edges[positions[indices[0] + 1]], tab.edge(0));
  }
}

TEST(FlangeComputation, TheApexSectionNeedsTheSidesOfTheUAndADepthBeyondItsStep)
{
  constexpr double h = 2.0;
  Flange tab = Tab(h);
  ASSERT_TRUE(tab.support);
  VyrQelStFlangeComputation flange;
  ASSERT_EQ(tab.Init(flange, h, {}), S_OK);
  double depth = -1.0;
  double t0 = -1.0;
  double t1 = -1.0;
  double angle = 0.0;
  VyrQelArrayOfPtr A;
  VyrQelArrayOfPtr B;
  // Before the recognition the sides of the U are not known: no section and no line.
  EXPECT_EQ(flange.ComputeApexSection(tab.face(), h, &depth, &t0, &t1, &angle), E_FAIL);
  EXPECT_EQ(depth, 0.0);
  EXPECT_EQ(angle, -1.0);
  EXPECT_EQ(flange.ComputeUSplitPoints(tab.face(), A, B), E_FAIL);
  EXPECT_EQ(A.Size() + B.Size(), 0);

  ASSERT_EQ(flange.IsUShape(tab.face()), S_OK);
  ASSERT_TRUE(flange.UShape);
  EXPECT_EQ(flange.ComputeApexSection(tab.face(), 0.0, &depth, &t0, &t1, &angle), E_INVALIDARG);
  EXPECT_EQ(flange.ComputeApexSection(tab.edge(0), h, &depth, &t0, &t1, &angle), E_INVALIDARG);
  EXPECT_EQ(flange.ComputeUSplitPoints(tab.edge(0), A, B), E_INVALIDARG);
  // A section deeper than the U, 30 deep, is refused; the depth is told all the same.
  EXPECT_EQ(flange.ComputeApexSection(tab.face(), 31.0, &depth, &t0, &t1, &angle), E_FAIL);
  EXPECT_NEAR(depth, 30.0, 0.01);
  EXPECT_EQ(t0, 0.0);
  EXPECT_EQ(t1, 0.0);
}

TEST(FlangeComputation, AUShallowerThanOneAndAHalfSizesIsCutAtHalfItsDepthAndATenthOfTheSize)
{
  // The tab is 30 deep: with a size of 30 / 1.3 no row of that size fits below the cap, so the cap
  // takes half the depth plus a tenth of the size, and its line meets both legs there. When that
  // size is above the largest size allowed, the line is refused and traced.
  constexpr double h = 2.0;
  for (const double largest : {40.0, 8.0})
  {
    SCOPED_TRACE(largest);
    Flange tab = Tab(h);
    ASSERT_TRUE(tab.support);
    VyrQelStFlangeComputation flange;
    ASSERT_EQ(tab.Init(flange, h, {}), S_OK);
    ASSERT_EQ(flange.IsUShape(tab.face()), S_OK);
    ASSERT_TRUE(flange.UShape);
    double depth = 0.0;
    ASSERT_EQ(flange.ComputeApexSection(tab.face(), h, &depth, nullptr, nullptr, nullptr), S_OK);
    flange.MeshSize = depth / 1.3;
    flange.MaxMeshSize = largest;
    const double size = depth / 2.0 + flange.MeshSize / 10.0;

    VyrQelArrayOfPtr A;
    VyrQelArrayOfPtr B;
    HRESULT result = S_OK;
    const std::string traced = VyrTestPrinted([&] { result = flange.ComputeUSplitPoints(tab.face(), A, B); });
    if (largest < size)
    {
      EXPECT_EQ(result, E_FAIL);
      EXPECT_EQ(A.Size() + B.Size(), 0);
      EXPECT_NE(traced.find("VyrQelStFlangeComputation::ComputeUSplitPoints newMeshSize incorrect"),
                std::string::npos)
          << traced;
      continue;
    }
    ASSERT_EQ(result, S_OK);
    ASSERT_EQ(A.Size(), 1);
    ASSERT_EQ(B.Size(), 1);
    const auto* start = static_cast<VyrQelStSplitPoint*>(A[1]);
    const auto* end = static_cast<VyrQelStSplitPoint*>(B[1]);
    EXPECT_EQ(start->SplitType, 4);
    EXPECT_EQ(end->SplitType, 12);
    // Along v from the apex's side the line meets the leg at x = 10 first.
    EXPECT_NEAR(PointOf(start).GetX(), 10.0, 1e-6);
    EXPECT_NEAR(PointOf(end).GetX(), 0.0, 1e-6);
    for (const auto* record : {start, end})
    {
      EXPECT_NEAR(PointOf(record).GetY(), depth - size, 1e-3);
      EXPECT_EQ(record->Partition, tab.edge(1));
    }
    delete start;
    delete end;
  }
}

TEST(FlangeComputation, TheCapsEdgeCountsFollowItsEndAnglesAndItsRoomNextToTheEnds)
{
  // A half disc of radius 10 as the cap: its chord of 20 takes e0 edges of the size, and the arc's
  // corners next to its ends, with e0 + 2 edges on it, turn by 180 / (e0 + 2) degrees. With the
  // quadrangle window up to 150 (end angles up to 163) both end angles are too flat and the arc
  // (d = e1 - e0 edges more than the chord at the size, 3 or more) takes e0 like the chord; up to
  // 160 both fit, and the arc takes e0 + 2 edges when each is at least a quarter size plus the
  // minimum size long, else e0 + 1 when those are, else neither edge gets a count. The cap's edges
  // listed arc first come out the same.
  constexpr double h = 2.0;
  const struct
  {
    double maxAngle;
    double minSize;
    int arcMore;  // edges of the arc beyond e0, or -1 for no counts; -2 for the chord's count
  } cases[] = {{150.0, 0.5, -2}, {160.0, 0.5, 2}, {160.0, 2.2, 1}, {160.0, 2.5, -1}};
  for (const bool arcFirst : {false, true})
    for (const auto& c : cases)
    {
      SCOPED_TRACE(::testing::Message() << c.maxAngle << " " << c.minSize << (arcFirst ? " arc first" : ""));
      std::vector<Xy> arc = Arc({10, 0}, 10.0, 0.0, std::numbers::pi);
      arc.erase(arc.begin());
      arc.pop_back();
      Flange cap = arcFirst ? Flange({{20, 0}, {0, 0}}, {{0, 1, arc}, {1, 0, {}}}, {1}, h)
                            : Flange({{0, 0}, {20, 0}}, {{0, 1, {}}, {1, 0, arc}}, {0}, h);
      ASSERT_TRUE(cap.support);
      VyrQelStFlangeComputation flange;
      ASSERT_EQ(cap.Init(flange, h, {}), S_OK);
      flange.MaxAngleQD4Value = c.maxAngle;
      flange.MinMeshSize = c.minSize;
      flange.PartitionTypes.Add(cap.face(), VyrQelStFlangeComputation::UCap);
      VyrIQelStPartition* chord = cap.edge(arcFirst ? 1 : 0);
      VyrIQelStPartition* rim = cap.edge(arcFirst ? 0 : 1);
      double length = 0.0;
      int e0 = 0;
      int e1 = 0;
      int minEdges = 0;
      ASSERT_EQ(VyrQelStMesher1D::GetNbEdges(chord, h, length, e0, minEdges, 0.0, 0), S_OK);
      ASSERT_EQ(VyrQelStMesher1D::GetNbEdges(rim, h, length, e1, minEdges, 0.0, 0), S_OK);
      ASSERT_GE(e1 - e0, 3);
      // The arc's steps of e0 + 2 and e0 + 1 edges against the room the cases ask for.
      ASSERT_GE(length / (e0 + 2), 0.25 * h + 0.5);
      ASSERT_LT(length / (e0 + 2), 0.25 * h + 2.2);
      ASSERT_GE(length / (e0 + 1), 0.25 * h + 2.2);
      ASSERT_LT(length / (e0 + 1), 0.25 * h + 2.5);

      flange.ComputeArcElementCounts();
      const bool counted = flange.NbElements.IsIn(chord);
      EXPECT_EQ(flange.NbElements.IsIn(rim), counted);
      if (c.arcMore == -1)
      {
        EXPECT_FALSE(counted);
        continue;
      }
      ASSERT_TRUE(counted);
      int chordCount = -1;
      int rimCount = -1;
      ASSERT_EQ(flange.GetNbElements(chord, chordCount), S_OK);
      ASSERT_EQ(flange.GetNbElements(rim, rimCount), S_OK);
      EXPECT_EQ(chordCount, e0);
      EXPECT_EQ(rimCount, c.arcMore == -2 ? e0 : e0 + c.arcMore);
    }
}

TEST(FlangeComputation, TheBlockDataFailWithoutAFaceOrWhenNoBlockOfAUTouchesItsStraightSide)
{
  VyrTestStudio empty;
  VyrQelStFlangeComputation none;
  EXPECT_EQ(none.CreateDataForMeshSpecifications(empty.studio), E_FAIL);
  EXPECT_EQ(none.CreateDataForMeshSpecifications(nullptr), E_INVALIDARG);

  // The U-shaped tab cut into its cap and its base; without its straight side neither block is
  // the base, and the cap is not found.
  constexpr double h = 2.0;
  Flange tab = Tab(h);
  ASSERT_TRUE(tab.support);
  VyrQelStFlangeComputation flange;
  ASSERT_EQ(tab.Init(flange, h, {{0.0, kLargest, 5, false}}), S_OK);
  ASSERT_EQ(flange.Compute(), S_OK);
  ASSERT_TRUE(flange.UShape);
  flange.StraightSide.Reset();
  HRESULT result = S_OK;
  const std::string traced =
      VyrTestPrinted([&] { result = flange.CreateDataForMeshSpecifications(tab.studio()); });
  EXPECT_EQ(result, E_FAIL);
  EXPECT_NE(traced.find("VyrQelStFlangeComputation::CreateDataForMeshSpecifications Probleme pas de part2d Arc"),
            std::string::npos)
      << traced;
}

TEST(FlangeComputation, AUShapedFlangeIsCutIntoItsCapAndABlockOfRows)
{
  constexpr double h = 2.0;
  Flange tab = Tab(h);
  VyrQelStFlangeComputation flange;
  ASSERT_EQ(tab.Init(flange, h, {{0.0, kLargest, 5, false}}), S_OK);
  ASSERT_EQ(flange.Compute(), S_OK);
  EXPECT_TRUE(flange.UShape);
  EXPECT_TRUE(StudioIsSound(*tab.studio()));

  VyrQelStListOfPartitions faces(10);
  tab.studio()->GetAllPartitions(faces);
  faces.FilterDimension(2);
  ASSERT_EQ(faces.GetNumberOf(), 2);
  int nbCaps = 0;
  for (VyrIQelStPartition* block : faces)
  {
    int type = -1;
    flange.GetPartitionType(block, type);
    if (type != VyrQelStFlangeComputation::UCap)
      continue;
    ++nbCaps;
    VyrQelStListOfPartitions corners(10);
    ASSERT_EQ(flange.GetSubPartitions(block, corners), S_OK);
    EXPECT_EQ(corners.GetNumberOf(), 2);
    // The cap's line and arc both take a number of elements.
    unsigned int nbFathers = 0;
    VyrIQelStPartition** fathers = block->GetFathers(nbFathers);
    int nbCounted = 0;
    for (unsigned int i = 0; i < nbFathers; ++i)
    {
      int count = 0;
      if (fathers[i]->GetDimension() == 1 && SUCCEEDED(flange.GetNbElements(fathers[i], count)) && count > 0)
        ++nbCounted;
    }
    EXPECT_EQ(nbCounted, 2);
  }
  EXPECT_EQ(nbCaps, 1);
}

TEST(FlangeComputation, ABlockWhoseFreeSideBendsIsFannedFromTheMiddleOfItsSharedSide)
{
  // Attached along the bottom (0, 0)-(40, 0); free up the sides and over the roof (40, 10)-(20, 20)-
  // (0, 10), which bends by 53 degrees at its ridge: too little for a corner.
  constexpr double h = 5.0;
  Flange roof({{0, 0}, {40, 0}, {40, 10}, {20, 20}, {0, 10}},
              {{0, 1, {}}, {1, 2, {}}, {2, 3, {}}, {3, 4, {}}, {4, 0, {}}}, {0}, h);
  ASSERT_TRUE(roof.support);
  VyrQelStFlangeComputation flange;
  ASSERT_EQ(roof.Init(flange, h, {}), S_OK);

  // From (20, 0) square to each roof edge: the feet (28, 16) and (12, 16).
  VyrQelArrayOfPtr A;
  VyrQelArrayOfPtr B;
  ASSERT_EQ(flange.ComputeFanSplitPoints(roof.face(), A, B), S_OK);
  ASSERT_EQ(A.Size(), 2);
  ASSERT_EQ(B.Size(), 2);
  EXPECT_EQ(A[1], A[2]);
  const auto* start = static_cast<VyrQelStSplitPoint*>(A[1]);
  EXPECT_EQ(start->SplitType, 17);
  EXPECT_NEAR(PointOf(start).DistanceTo(VyrMathPoint(20, 0, 0)), 0.0, 1e-6);
  const VyrMathPoint feet[2] = {VyrMathPoint(28, 16, 0), VyrMathPoint(12, 16, 0)};
  for (int j = 0; j < 2; ++j)
  {
    const auto* end = static_cast<VyrQelStSplitPoint*>(B[j + 1]);
    EXPECT_EQ(end->SplitType, 18);
    EXPECT_EQ(end->Partition, roof.edge(2 + j));
    EXPECT_NEAR(PointOf(end).DistanceTo(feet[j]), 0.0, 1e-3);
    delete end;
  }
  delete start;

  // The whole cut: one vertex at each end, two lines from the first, three blocks.
  VyrRawCollint types;
  VyrQelMapPtrToPtr connections;
  ASSERT_EQ(flange.CreateFanSplitLines(roof.studio(), types, connections), S_OK);
  ASSERT_EQ(types.Size(), 2);
  EXPECT_EQ(connections.Count(), 1);
  VyrQelStListOfPartitions created(10);
  ASSERT_EQ(flange.Split2D(connections, types, created), S_OK);
  EXPECT_EQ(created.GetNumberOf(), 2);
  EXPECT_EQ(roof.studio()->GetNumberOfPartitions(2), 3u);
  EXPECT_TRUE(StudioIsSound(*roof.studio()));
  flange.ClearConnections(connections);
  EXPECT_EQ(connections.Count(), 0);

  // The attached side in two edges, split at x = 10: the fan still starts at the side's middle,
  // on the edge that holds it, 10 along it.
  Flange split({{0, 0}, {10, 0}, {40, 0}, {40, 10}, {20, 20}, {0, 10}},
               {{0, 1, {}}, {1, 2, {}}, {2, 3, {}}, {3, 4, {}}, {4, 5, {}}, {5, 0, {}}}, {0, 1}, h);
  VyrQelStFlangeComputation twoEdges;
  ASSERT_EQ(split.Init(twoEdges, h, {}), S_OK);
  VyrQelArrayOfPtr splitA;
  VyrQelArrayOfPtr splitB;
  ASSERT_EQ(twoEdges.ComputeFanSplitPoints(split.face(), splitA, splitB), S_OK);
  ASSERT_EQ(splitA.Size(), 2);
  ASSERT_EQ(splitB.Size(), 2);
  const auto* middle = static_cast<VyrQelStSplitPoint*>(splitA[1]);
  EXPECT_NEAR(PointOf(middle).DistanceTo(VyrMathPoint(20, 0, 0)), 0.0, 1e-6);
  EXPECT_EQ(middle->Partition, split.edge(1));
  EXPECT_NEAR(middle->Abscissa, 10.0, 1e-6);
  for (int j = 0; j < 2; ++j)
  {
    const auto* end = static_cast<VyrQelStSplitPoint*>(splitB[j + 1]);
    EXPECT_EQ(end->Partition, split.edge(3 + j));
    EXPECT_NEAR(PointOf(end).DistanceTo(feet[j]), 0.0, 1e-3);
    delete end;
  }
  delete middle;

  // The ridge moved right: square from the middle, the first roof edge is met 3.3 from the ridge,
  // closer than 0.75 h to its end; on a lower ridge it is not met at all, the perpendicular leaving
  // over the other roof edge, 5.9 inside it. Either way the block is left uncut.
  for (const Xy ridge : {Xy{28, 18}, Xy{28.5, 12.5}})
  {
    SCOPED_TRACE(testing::Message() << "ridge at " << ridge[0] << ", " << ridge[1]);
    Flange leaning({{0, 0}, {40, 0}, {40, 10}, ridge, {0, 10}},
                   {{0, 1, {}}, {1, 2, {}}, {2, 3, {}}, {3, 4, {}}, {4, 0, {}}}, {0}, h);
    VyrQelStFlangeComputation uncut;
    ASSERT_EQ(leaning.Init(uncut, h, {}), S_OK);
    VyrQelArrayOfPtr leanA;
    VyrQelArrayOfPtr leanB;
    EXPECT_EQ(uncut.ComputeFanSplitPoints(leaning.face(), leanA, leanB), S_OK);
    EXPECT_EQ(leanA.Size() + leanB.Size(), 0);
  }
  VyrQelArrayOfPtr noBlock[2];
  EXPECT_EQ(flange.ComputeFanSplitPoints(nullptr, noBlock[0], noBlock[1]), E_INVALIDARG);

  // A single free edge gets no fan.
  Flange strip = Strip(h);
  VyrQelStFlangeComputation straight;
  ASSERT_EQ(strip.Init(straight, h, {}), S_OK);
  VyrQelArrayOfPtr none[2];
  EXPECT_EQ(straight.ComputeFanSplitPoints(strip.face(), none[0], none[1]), S_OK);
  EXPECT_EQ(none[0].Size() + none[1].Size(), 0);
}

namespace
{
// The trapezoid's outline, and its mirror: the shared bottom slanting down from (0, 0) to
// (100, -10) under a level free top at 15. Both widen from 15 to 25 from left to right.
const std::vector<Xy> kWidening{{0, 0}, {100, 0}, {100, 25}, {0, 15}};
const std::vector<Xy> kSlantedBottom{{0, 0}, {100, -10}, {100, 15}, {0, 15}};
const std::vector<Layout::EdgeShape> kFourSides{{0, 1, {}}, {1, 2, {}}, {2, 3, {}}, {3, 0, {}}};

// Makes the block one that earlier cuts left: the listed edges lie inside the source face.
void Cut(Flange& block, const std::vector<int>& cuts)
{
  for (const int e : cuts)
    block.edge(e)->SetExported(block.source.face);
}

struct Transition
{
  HRESULT result = S_OK;
  double value = kLargest;
  std::vector<std::unique_ptr<VyrQelStSplitPoint>> starts;
  std::vector<std::unique_ptr<VyrQelStSplitPoint>> ends;
};

// One run of the transition in a mode over the block's sides, with a single width limit.
Transition RunTransition(Flange& block, double h, int mode, bool probe, double limit = 20.2)
{
  VyrQelStFlangeComputation flange;
  Transition run;
  EXPECT_EQ(block.Init(flange, h, {}), S_OK);
  bool found = false;
  VyrQelStListOfPartitions sides[2] = {VyrQelStListOfPartitions(10), VyrQelStListOfPartitions(10)};
  VyrRawCollint orientations[2];
  EXPECT_EQ(flange.FindBlockSides(block.face(), &found, sides, orientations), S_OK);
  EXPECT_TRUE(found);
  flange.ComputeCurveShapes(block.face(), h);
  VyrRawColldouble limits;
  limits.Append(limit);
  VyrQelArrayOfPtr A;
  VyrQelArrayOfPtr B;
  run.result = flange.ComputeWidthTransition(block.face(), block.support.get(), limits, sides, A, B, probe, mode,
                                             &run.value);
  for (int i = 1; i <= A.Size(); ++i)
    run.starts.emplace_back(static_cast<VyrQelStSplitPoint*>(A[i]));
  for (int i = 1; i <= B.Size(); ++i)
    run.ends.emplace_back(static_cast<VyrQelStSplitPoint*>(B[i]));
  return run;
}

double DegreesFromVertical(const VyrQelStSplitPoint* a, const VyrQelStSplitPoint* b)
{
  VyrMathVector u = PointOf(b) - PointOf(a);
  u.Normalize();
  return std::acos(std::fabs(u.GetY())) * 180.0 / std::numbers::pi;
}
}  // namespace

TEST(FlangeComputation, AWidthTransitionIsCastFromTheSideThatMeetsTheBlockSquare)
{
  // Steps of 5 from the walked side's start; the width passes the limit 20.2 between 20 and 20.5.
  // Cut at its left end, the trapezoid's probes score 0 for the line cast square from its shared
  // bottom (mode 1) and about 3 degrees for the balanced one (mode 3); its top meets the ends at no
  // right angle (mode 2 fails). So the line is cast from (55, 0) up to the top at 20.5, where the
  // walk alone would have refined it to (51.75, 20.17). With the bottom slanted and the top level,
  // only the top meets an end square: the line is cast down from the top at x = 50, where the
  // width first falls below the limit, and squared on the shared bottom.
  constexpr double h = 5.0;
  struct Case
  {
    const char* name;
    const std::vector<Xy>& corners;
    int walked;
    int hit;
    Xy start;
    Xy end;
  };
  for (const Case& c : {Case{"widening top", kWidening, 0, 2, {55, 0}, {55, 20.5}},
                        Case{"slanted bottom", kSlantedBottom, 2, 0, {50, 15}, {50, -5}}})
  {
    SCOPED_TRACE(c.name);
    Flange block(c.corners, kFourSides, {0}, h);
    Cut(block, {3});
    VyrQelStFlangeComputation flange;
    ASSERT_EQ(block.Init(flange, h, {{0.0, 20.2, 3, false}, {20.2, kLargest, 4, false}}), S_OK);
    VyrQelArrayOfPtr A;
    VyrQelArrayOfPtr B;
    ASSERT_EQ(flange.ComputeWidthSplitPoints(block.face(), A, B), S_OK);
    ASSERT_EQ(A.Size(), 1);
    ASSERT_EQ(B.Size(), 1);
    const std::unique_ptr<VyrQelStSplitPoint> start(static_cast<VyrQelStSplitPoint*>(A[1]));
    const std::unique_ptr<VyrQelStSplitPoint> end(static_cast<VyrQelStSplitPoint*>(B[1]));
    EXPECT_EQ(start->SplitType, VyrQelStSplitPoint::WidthStart);
    EXPECT_EQ(end->SplitType, VyrQelStSplitPoint::WidthEnd);
    EXPECT_EQ(start->Partition, block.edge(c.walked));
    EXPECT_EQ(end->Partition, block.edge(c.hit));
    EXPECT_LT(PointOf(start.get()).DistanceTo(VyrMathPoint(c.start[0], c.start[1], 0.0)), 1e-5);
    EXPECT_LT(PointOf(end.get()).DistanceTo(VyrMathPoint(c.end[0], c.end[1], 0.0)), 1e-5);
  }

  // On a meshed top the line ends on the top's node nearest the cast.
  Flange meshed(kWidening, kFourSides, {0}, h);
  Cut(meshed, {3});
  meshed.Mesh(2, 37);
  const Transition cast = RunTransition(meshed, h, 1, false);
  ASSERT_EQ(cast.ends.size(), 1U);
  ASSERT_NE(cast.ends[0]->Node, nullptr);
  double at[3] = {};
  cast.ends[0]->Node->GetCoordinates(at);
  EXPECT_LT(PointOf(cast.ends[0].get()).DistanceTo(VyrMathPoint(at)), 1e-9);
  EXPECT_LT(std::fabs(at[0] - 55.0), 0.5 * 100.5 / 37);
}

TEST(FlangeComputation, ASquareCastIsNotMadeFromASideOfOneCurvedEdge)
{
  // The shared bottom is one arc of radius 20, leaving the left end square at (0, 0) and turning by
  // 45 degrees: the casts square from a straight side do not walk it, and say so with -1.
  constexpr double h = 5.0;
  const double r = 20.0;
  std::vector<Xy> arc = Arc({0.0, r}, r, -std::numbers::pi / 2.0, -std::numbers::pi / 4.0);
  const Xy end = arc.back();
  arc.erase(arc.begin());
  arc.pop_back();
  Flange block({{0, 0}, end, {end[0], 25}, {0, 20}}, {{0, 1, arc}, {1, 2, {}}, {2, 3, {}}, {3, 0, {}}}, {0},
               h);
  ASSERT_TRUE(block.support);
  const Transition cast = RunTransition(block, h, 1, false);
  EXPECT_EQ(cast.result, S_OK);
  EXPECT_EQ(cast.value, -1.0);
  EXPECT_TRUE(cast.starts.empty());
  EXPECT_TRUE(cast.ends.empty());
}

TEST(FlangeComputation, TheTransitionProbeScoresHowItsLinesTurnFromTheCutsBesideThem)
{
  // The balanced line (mode 3) of the widening block meets bottom and top at equal angles: it leans
  // from the vertical by half the top's slope, atan 0.1 / 2, to within one candidate step of 0.5.
  // Its probe scores its turn from the cut it starts beside, and with both ends cut its turn from
  // the cut it ends beside too. The square cast (mode 1) turns from neither; the top meets no end
  // square (mode 2 fails and leaves its score). Without cuts no probe scores, and no probe makes a
  // line.
  constexpr double h = 5.0;
  Flange balanced(kWidening, kFourSides, {0}, h);
  const Transition line = RunTransition(balanced, h, 3, false);
  ASSERT_EQ(line.starts.size(), 1U);
  ASSERT_EQ(line.ends.size(), 1U);
  const double lean = DegreesFromVertical(line.starts[0].get(), line.ends[0].get());
  const double width = PointOf(line.ends[0].get()).GetY();
  EXPECT_NEAR(lean, std::atan(0.1) * 90.0 / std::numbers::pi, std::atan(0.5 / width) * 180.0 / std::numbers::pi);
  EXPECT_LT(PointOf(line.ends[0].get()).GetX(), 55.0);

  struct Case
  {
    const char* name;
    std::vector<int> cuts;
    int mode;
    HRESULT result;
    double value;
  };
  for (const Case& c : {Case{"square, left cut", {3}, 1, S_OK, 0.0},
                        Case{"square, both cut", {3, 1}, 1, S_OK, 0.0},
                        Case{"balanced, left cut", {3}, 3, S_OK, lean},
                        Case{"balanced, both cut", {3, 1}, 3, S_OK, 2.0 * lean},
                        Case{"from the top", {3, 1}, 2, E_FAIL, kLargest},
                        Case{"square, no cut", {}, 1, S_OK, kLargest},
                        Case{"balanced, no cut", {}, 3, S_OK, kLargest}})
  {
    SCOPED_TRACE(c.name);
    Flange block(kWidening, kFourSides, {0}, h);
    Cut(block, c.cuts);
    const Transition probe = RunTransition(block, h, c.mode, true);
    EXPECT_EQ(probe.result, c.result);
    EXPECT_NEAR(probe.value, c.value, 1e-6 * std::max(1.0, c.value));
    EXPECT_TRUE(probe.starts.empty());
    EXPECT_TRUE(probe.ends.empty());
  }
}

TEST(FlangeComputation, ASquaredTransitionWhoseFootLandsOnTheNextEdgeIsStillMade)
{
  // The free top at y = 25 is two straight edges meeting at x = 57.6 above a shared bottom rising
  // from (0, 0) to (100, 10): the width, 25 - x / 10, grows as the top is walked from the right, cut
  // at its left end. The first step of the top's left edge (width 19.24) passes the limit 19.26;
  // the hit is snapped to the bottom's distribution at x = 60, and squaring the line from there puts
  // its top end back on the right edge, at its end. The line is made there, and its probe scores
  // its turn from the cut beside it.
  constexpr double h = 5.0;
  const std::vector<Xy> corners{{0, 0}, {100, 10}, {100, 25}, {57.6, 25}, {0, 25}};
  const std::vector<Layout::EdgeShape> sides{{0, 1, {}}, {1, 2, {}}, {2, 3, {}}, {3, 4, {}}, {4, 0, {}}};
  Flange block(corners, sides, {0}, h);
  Cut(block, {4});
  const Transition cast = RunTransition(block, h, 2, false, 19.26);
  EXPECT_EQ(cast.result, S_OK);
  ASSERT_EQ(cast.starts.size(), 1U);
  ASSERT_EQ(cast.ends.size(), 1U);
  EXPECT_EQ(cast.starts[0]->Partition, block.edge(2));
  EXPECT_EQ(cast.ends[0]->Partition, block.edge(0));
  EXPECT_LT(PointOf(cast.starts[0].get()).DistanceTo(VyrMathPoint(57.6, 25.0, 0.0)), 1e-5);
  EXPECT_LT(PointOf(cast.ends[0].get()).DistanceTo(VyrMathPoint(60.0, 6.0, 0.0)), 1e-5);

  Flange probed(corners, sides, {0}, h);
  Cut(probed, {4});
  const Transition probe = RunTransition(probed, h, 2, true, 19.26);
  EXPECT_EQ(probe.result, S_OK);
  EXPECT_NEAR(probe.value, DegreesFromVertical(cast.starts[0].get(), cast.ends[0].get()), 1e-6);
  EXPECT_TRUE(probe.starts.empty());
}

TEST(FlangeComputation, OnAThreeSidedBlockTheLoneSideIsPairedWithTheOtherOfTheClosestLength)
{
  // The triangle (0, 0), (100, 0), (80, 20): bottom 100, right side 28.3, left side 82.5 long. The
  // side alone of its kind is paired with the one of the other kind whose length is nearest its
  // own (by their ratio), wherever that one comes in the loop.
  struct Case
  {
    const char* name;
    std::vector<int> attached;
    int shared;
    int free;
  };
  for (const Case& c : {Case{"bottom attached", {0}, 0, 2}, Case{"both slopes attached", {1, 2}, 2, 0},
                        Case{"right slope attached", {1}, 1, 2}})
  {
    SCOPED_TRACE(c.name);
    Flange block({{0, 0}, {100, 0}, {80, 20}}, {{0, 1, {}}, {1, 2, {}}, {2, 0, {}}}, c.attached, 5.0);
    VyrQelStFlangeComputation flange;
    ASSERT_EQ(block.Init(flange, 5.0, {}), S_OK);
    bool found = false;
    VyrQelStListOfPartitions sides[2] = {VyrQelStListOfPartitions(10), VyrQelStListOfPartitions(10)};
    VyrRawCollint orientations[2];
    ASSERT_EQ(flange.FindBlockSides(block.face(), &found, sides, orientations), S_OK);
    ASSERT_TRUE(found);
    ASSERT_EQ(sides[0].GetNumberOf(), 1);
    ASSERT_EQ(sides[1].GetNumberOf(), 1);
    EXPECT_EQ(sides[0][0], block.edge(c.shared));
    EXPECT_EQ(sides[1][0], block.edge(c.free));
  }
}
