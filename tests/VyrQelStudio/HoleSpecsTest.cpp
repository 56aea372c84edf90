// The washer around a round hole of a plate: the hole spec's number of edges (from the rows, an
// imposed count, parity), the boundary-layer spec's load and shared counts, and the washer rule
// that puts one or the other on the hole.
#include "VyrBodyBuilder.h"
#include "VyrEQelStBoundaryLayerSpec.h"
#include "VyrEQelStMeshAroundHoleSpec.h"
#include "VyrEQelStRule.h"
#include "VyrError.h"
#include "VyrIQelFeatureRecognitionServices.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelRule.h"
#include "VyrObject.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelDebugOptions.h"
#include "VyrQelDebugger.h"
#include "VyrQelError.h"
#include "VyrQelErrorServices.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelList.h"
#include "VyrQelListOfPath.h"
#include "VyrQelLocalSpecificationServices.h"
#include "VyrQelMath.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelPath.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelStBoxAroundHoleManager.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStHoleBox.h"
#include "VyrQelStHoleLayerTable.h"
#include "VyrQelStHolePartitionning.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMoveNode.h"
#include "VyrQelStNode.h"
#include "VyrQelStServices.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStTools.h"
#include "VyrQelStTypeOfObject.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelStudioBoundaryMesh.h"
#include "VyrQelStudioSubsetManager.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopologyServices.h"
#include "VyrQelTraceServices.h"
#include "VyrSysPreferenceRepository.h"
#include "VyrStudioValidator.h"
#include "VyrTestAnsweringStudio.h"
#include "VyrTestBodies.h"
#include "VyrTestBoundaryMesh.h"
#include "VyrTestConnector.h"
#include "VyrTestFlatStudio.h"
#include "VyrTestMeshPart.h"
#include "VyrTestStudio.h"
#include "VyrTestTimedTrace.h"
#include "VyrTestViewer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kCentre[3] = {50.0, 30.0, 0.0};
constexpr double kMeshSize = 5.0;
constexpr double kMinSize = 1.0;

// The studio of the plate; a partition may be given a stand-in as its support partition, which is
// where an edge learns its shape.
struct AnsweringStudio : VyrTestAnsweringStudio<VyrQelStudioBase>
{
  using VyrTestAnsweringStudio<VyrQelStudioBase>::GetSupport;
  VyrIQelStPartition* GetSupport(VyrIQelStPartition* partition) override
  {
    const auto found = supports.find(partition);
    return found != supports.end() ? found->second
                                   : VyrTestAnsweringStudio<VyrQelStudioBase>::GetSupport(partition);
  }
  std::map<VyrIQelStPartition*, VyrIQelStPartition*> supports;
};

// A support partition that says its contour is a circle.
class CircularSupport : public VyrQelExtIStPartition1D
{
public:
  bool IsCircularContour() override { return true; }
};

// What the recognition answers of the plate's holes: round, of the given diameter, planar, no flange,
// the washer's rows kept; `round`, `fit` and `layers` (when positive) change the answers.
class RoundHoles : public VyrIQelFeatureRecognitionServices
{
public:
  explicit RoundHoles(double diameter) : _diameter(diameter) {}
  bool round = true;
  bool fit = true;
  int layers = 0;
  HRESULT QueryInterface(const IID& iid, void** out) override
  {
    if (out && iid == IID_VyrIQelFeatureRecognitionServices)
    {
      AddRef();
      *out = this;
      return S_OK;
    }
    return VyrBaseUnknown::QueryInterface(iid, out);
  }
  HRESULT GetDomainHoleContours(unsigned int, VyrRawCollint&, VyrRawCollint&) override { return E_NOTIMPL; }
  HRESULT IsClosedContour(const VyrRawCollint&, bool& closed) override { return closed = true, S_OK; }
  HRESULT IsHoleContour(const VyrRawCollint&, bool& hole) override { return hole = true, S_OK; }
  HRESULT IsPlanarContour(const VyrRawCollint&, double, bool& planar) override { return planar = true, S_OK; }
  HRESULT IsCircularHole(const VyrRawCollint&, bool& circular, double& perimeter, double& diameter) override
  {
    circular = round;
    diameter = _diameter;
    perimeter = kPi * _diameter;
    return S_OK;
  }
  HRESULT IsOblongHole(const VyrRawCollint&, bool& oblong) override { return oblong = false, S_OK; }
  HRESULT IsRectangularHole(const VyrRawCollint&, bool& rectangular) override { return rectangular = false, S_OK; }
  HRESULT IsConvexHole(const VyrRawCollint&, bool& convex) override { return convex = true, S_OK; }
  HRESULT CheckFlangeHole(const VyrRawCollint&, bool& answer) override { return answer = fit, S_OK; }
  HRESULT UpdateNbWasherLayersOnNonPlanSupport(const VyrRawCollint&, int& count, std::span<const double>) override
  {
    if (layers > 0)
      count = layers;
    return S_OK;
  }
  HRESULT CreateFilletRibFeatures(const VyrRawCollint&, VyrQelList<VyrQelGeometricFeature>&, int, int) override
  {
    return E_NOTIMPL;
  }

private:
  double _diameter;
};

// The host mesh part of the studios here.
struct HostPart : VyrTestMeshPart
{
  HostPart() : VyrTestMeshPart("plate") {}
};

// The 100 x 60 plate with a round hole of radius `radius` about (50, 30): four straight edges,
// the hole as one closed edge on one vertex, or as two half circles, and the face inside.
class Plate : public ::testing::Test
{
protected:
  // `split`: the polyline point at which a hole of two edges is cut (half of the 96 by default);
  // `second`: the centre of a second round hole of the same radius, of one edge; `centre`: that of
  // the first hole, whose support is then a polygon of 96 sides (the plate's support has none of
  // the second hole); `points`: the number of points of the hole's polyline, whose corners lie on
  // the circle (the support's polygon then has as many sides); `slit`: a straight edge of the face
  // from the plate's first corner to the hole's vertex.
  explicit Plate(double radius = 10.0, int halves = 1, int split = 48, const double* second = nullptr,
                 const double* centre = kCentre, int points = 96, bool slit = false)
      : support(VyrTestSupportOf(centre == kCentre ? VyrTestBodies::PlateWithHole()
                                                   : PolygonHole(radius, centre, points))),
        test(new AnsweringStudio(), VyrTestHeld(host.part)),
        services(new RoundHoles(2.0 * radius))
  {
    test.studio->SetGeomSupport(support.get());
    test.studio->SetMeshSizes(kMeshSize, kMinSize, 20.0);
    manager = new VyrQelStSpecsManager();
    manager->Initialize(test.studio);
    manager->Release();
    test.studio->SetFeatureRecognitionServices(services);

    const double corners[4][3] = {{0, 0, 0}, {100, 0, 0}, {100, 60, 0}, {0, 60, 0}};
    VyrIQelStPartition* c[4];
    for (int i = 0; i < 4; ++i)
      c[i] = Vertex(corners[i]);
    std::vector<VyrIQelStPartition*> bounds;
    for (int i = 0; i < 4; ++i)
      bounds.push_back(Edge({{corners[i][0], corners[i][1]}, {corners[(i + 1) % 4][0], corners[(i + 1) % 4][1]}},
                            c[i], c[(i + 1) % 4]));

    // The hole walked clockwise, with the face on the left of its edges.
    auto at = [&](int i) {
      const double angle = -2.0 * kPi * i / points;
      return std::array<double, 2>{centre[0] + radius * std::cos(angle), centre[1] + radius * std::sin(angle)};
    };
    const double start[3] = {centre[0] + radius, centre[1], 0.0};
    VyrIQelStPartition* v = Vertex(start);
    if (halves == 1)
    {
      std::vector<std::array<double, 2>> circle;
      for (int i = 0; i <= points; ++i)
        circle.push_back(at(i));
      holes.push_back(Edge(circle, v, v));
    }
    else
    {
      const std::array<double, 2> cut = at(split);
      const double across[3] = {cut[0], cut[1], 0.0};
      VyrIQelStPartition* w = Vertex(across);
      std::vector<std::array<double, 2>> first;
      std::vector<std::array<double, 2>> second;
      for (int i = 0; i <= split; ++i)
        first.push_back(at(i));
      for (int i = split; i <= points; ++i)
        second.push_back(at(i));
      holes.push_back(Edge(first, v, w));
      holes.push_back(Edge(second, w, v));
    }
    if (second)
    {
      std::vector<std::array<double, 2>> circle;
      for (int i = 0; i <= points; ++i)
      {
        const std::array<double, 2> p = at(i);
        circle.push_back({p[0] - centre[0] + second[0], p[1] - centre[1] + second[1]});
      }
      const double from[3] = {circle[0][0], circle[0][1], 0.0};
      VyrIQelStPartition* w = Vertex(from);
      holes.push_back(Edge(circle, w, w));
    }
    bounds.insert(bounds.end(), holes.begin(), holes.end());
    if (slit)
      bounds.push_back(Edge({{corners[0][0], corners[0][1]}, {start[0], start[1]}}, c[0], v));
    face = new VyrQelExtIStPartition2D();
    face->SetTag(++tag);
    std::vector<int> orientations(bounds.size(), 1);
    face->Initialize(test.studio, static_cast<unsigned int>(bounds.size()), bounds.data(), orientations.data());
    face->Release();
  }

  ~Plate() override
  {
    for (VyrIQelStSpec* spec : specs)
      spec->Release();
    services->Release();
    VyrQelErrorServices::ClearReportedErrors();
  }

  static VyrBody_var PolygonHole(double radius, const double* centre, int points)
  {
    std::vector<std::array<double, 2>> corners;
    for (int i = 0; i < points; ++i)
      corners.push_back({centre[0] + radius * std::cos(2.0 * kPi * i / points),
                         centre[1] + radius * std::sin(2.0 * kPi * i / points)});
    return VyrBodyBuilder::RectangleWithPolygonHole(100.0, 60.0, corners);
  }

  VyrIQelStPartition* Vertex(const double xyz[3])
  {
    auto* vertex = new VyrQelExtIStPartition0D();
    vertex->SetGeometry(xyz, nullptr);
    vertex->SetTag(++tag);
    vertex->Initialize(test.studio, 0, nullptr, nullptr);
    vertex->Release();
    return vertex;
  }

  VyrIQelStPartition* Edge(const std::vector<std::array<double, 2>>& polyline, VyrIQelStPartition* a,
                           VyrIQelStPartition* b)
  {
    std::vector<double> xyz;
    for (const auto& p : polyline)
      xyz.insert(xyz.end(), {p[0], p[1], 0.0});
    auto* curve = new VyrQelTessCurve(static_cast<int>(polyline.size()), xyz.data(), 1, nullptr);
    if (a == b)
      curve->SetClose();
    auto* edge = new VyrQelExtIStPartition1D();
    edge->SetTag(++tag);
    VyrIQelStPartition* fathers[2] = {a, b};
    int orientations[2] = {-1, 1};
    edge->Initialize(test.studio, 2, fathers, orientations);
    edge->Release();
    edge->SetGeometry(curve);
    curve->Release();
    return edge;
  }

  VyrIQelStSpec* Spec(const char* type)
  {
    VyrIQelStSpec* spec = nullptr;
    EXPECT_EQ(manager->CreateSpec(type, spec), S_OK);
    if (!spec)
      return nullptr;
    specs.push_back(spec);
    spec->SetStudio(test.studio);
    VyrQelStListOfPartitions on;
    for (VyrIQelStPartition* hole : holes)
      on.Add(hole);
    EXPECT_EQ(spec->SetPartitions(on), S_OK);
    return spec;
  }

  static void Reals(VyrIQelStSpec* spec, const char* name, std::vector<double> values)
  {
    ASSERT_EQ(spec->SetLocalSpecification(VyrUnicodeString(name), static_cast<int>(values.size()), values.data()),
              S_OK);
  }
  static void Set(VyrIQelStSpec* spec, const char* name, int value)
  {
    ASSERT_EQ(spec->SetLocalSpecification(VyrUnicodeString(name), 1, &value), S_OK);
  }

  static int EdgeCount(VyrIQelStSpec* spec, VyrIQelStPartition* partition)
  {
    VyrQelStSpecCondition condition;
    EXPECT_EQ(spec->ComputeMeshCondition(partition, condition), S_OK);
    return condition.NbElements;
  }

  // The largest distance of a node of the partitions from the circle of that radius.
  double LargestGapToCircle(double radius) const
  {
    double gap = 0.0;
    for (VyrIQelStPartition* hole : holes)
    {
      VyrQelStListOfObjects nodes;
      VyrQelExtIStPartition1D::GetAllNodes(hole, nodes);
      for (VyrQelStObject* object : nodes)
      {
        const double* p = static_cast<VyrQelStNode*>(object)->GetPosition()->GetCoordinates();
        gap = std::max(gap, std::fabs(std::hypot(p[0] - kCentre[0], p[1] - kCentre[1]) - radius));
      }
    }
    return gap;
  }

  HostPart host;
  // Declared before the studio: its points point into it.
  std::unique_ptr<VyrQelTessSupport> support;
  VyrTestStudio test;
  RoundHoles* services;
  VyrQelStSpecsManager* manager = nullptr;
  std::vector<VyrIQelStPartition*> holes;
  VyrQelExtIStPartition2D* face = nullptr;
  std::vector<VyrIQelStSpec*> specs;
  unsigned int tag = 0;
};

class TwoHalves : public Plate
{
protected:
  TwoHalves() : Plate(10.0, 2) {}
};

// A hole cut into a third and two thirds of its circle.
class UnequalHalves : public Plate
{
protected:
  UnequalHalves() : Plate(10.0, 2, 32) {}
};

// The x and y of a box's corners, to a millionth, sorted.
std::vector<std::pair<double, double>> Corners(const VyrQelStHoleBox& box)
{
  std::vector<std::pair<double, double>> corners;
  for (int i = 0; i < box.NbPoints; ++i)
    corners.emplace_back(std::round(box.Points[i][0] * 1e6) / 1e6, std::round(box.Points[i][1] * 1e6) / 1e6);
  std::sort(corners.begin(), corners.end());
  return corners;
}

// Reads the layers in that mode and builds the boxes of the whole studio: success when there is
// exactly one.
testing::AssertionResult OneBox(VyrQelStBoxAroundHoleManager& manager, int mode)
{
  if (FAILED(manager.Initialize(mode)))
    return testing::AssertionFailure() << "the layers cannot be read";
  if (FAILED(manager.Compute(nullptr, nullptr)))
    return testing::AssertionFailure() << "the boxes cannot be built";
  if (manager.GetNumberOfBoxes() != 1)
    return testing::AssertionFailure() << manager.GetNumberOfBoxes() << " boxes";
  return testing::AssertionSuccess();
}
}  // namespace

TEST_F(Plate, TheHoleGetsTheEdgesItsRowsNeedAndIsMeshedOnItsCircle)
{
  VyrIQelStSpec* spec = Spec("VyrQelStudioHoleSpecObj");
  ASSERT_NE(spec, nullptr);
  Reals(spec, "SizeValue", {kMeshSize});
  Set(spec, "NbMinEdges", 4);
  Reals(spec, "SizeLayers", {2.0});
  VyrQelStSpecState state = VyrQelStSpecUndetermined;
  ASSERT_EQ(spec->ComputeState(state), S_OK);
  ASSERT_EQ(state, VyrQelStSpecValid);

  // The circle halfway through the row, of radius 11, at the mesh size 5: 2 pi 11 / 5 = 13.8, so
  // 14 edges.
  EXPECT_EQ(EdgeCount(spec, holes[0]), 14);
  EXPECT_EQ(EdgeCount(spec, face), 0);  // not the spec's
  int count = 0;
  double* abscissas = nullptr;
  ASSERT_EQ(spec->ComputeAbscissa(holes[0], count, abscissas), S_OK);
  ASSERT_EQ(count, 13);
  for (int i = 0; i < count; ++i)
    EXPECT_NEAR(abscissas[i], (i + 1) / 14.0, 1e-3);
  delete[] abscissas;

  EXPECT_EQ(spec->UpdateMesh(holes[0]), E_FAIL);  // the spec meshes as a whole
  ASSERT_EQ(spec->UpdateMesh(nullptr), S_OK);
  EXPECT_EQ(holes[0]->GetNumberOf(VyrQelStTypeEdge), 14);
  // The studio allows no offset: the nodes stay on the hole's polyline.
  EXPECT_LT(LargestGapToCircle(10.0), 10.0 * (1.0 - std::cos(kPi / 96)) + 1e-9);
  EXPECT_FALSE(holes[0]->IsSmoothable());
}

TEST_F(Plate, APersistentHoleSpecCountsItsEdgesFromItsSizeAlongTheHole)
{
  // The hole of 96 sides on the circle of radius 10 is 62.80 long. A persistent spec takes as many
  // edges as the size leaves interior nodes on that length, in place of the count of the washer's
  // middle circle (14 at the size 5).
  struct Case
  {
    double size;
    int edges;
  };
  for (const Case& c : {Case{5.0, 12}, Case{2.5, 24}})
  {
    SCOPED_TRACE(testing::Message() << "size " << c.size);
    VyrIQelStSpec* spec = Spec("VyrQelStudioHoleSpecObj");
    ASSERT_NE(spec, nullptr);
    Reals(spec, "SizeValue", {c.size});
    Set(spec, "NbMinEdges", 4);
    Reals(spec, "SizeLayers", {2.0});
    spec->SetPerpetuity(1);
    VyrQelStSpecState state = VyrQelStSpecUndetermined;
    ASSERT_EQ(spec->ComputeState(state), S_OK);
    ASSERT_EQ(state, VyrQelStSpecValid);
    EXPECT_EQ(EdgeCount(spec, holes[0]), c.edges);
  }
}

// The hole nodes move out along the face by the offset given, cut to the studio's largest offset,
// or, without one, by what makes the hole's edges as long as the minimum size; a studio without a
// largest offset moves nothing.
TEST_F(Plate, TheHoleNodesMoveOutByTheOffsetTheStudioAllows)
{
  VyrIQelStSpec* spec = Spec("VyrQelStudioHoleSpecObj");
  ASSERT_NE(spec, nullptr);
  Reals(spec, "SizeValue", {kMeshSize});
  Set(spec, "NbMinEdges", 4);
  Reals(spec, "SizeLayers", {2.0});
  VyrQelStSpecState state = VyrQelStSpecUndetermined;
  ASSERT_EQ(spec->ComputeState(state), S_OK);
  ASSERT_EQ(state, VyrQelStSpecValid);
  ASSERT_EQ(spec->UpdateMesh(nullptr), S_OK);
  VyrQelStListOfObjects nodes;
  VyrQelExtIStPartition1D::GetAllNodes(holes[0], nodes);
  ASSERT_EQ(nodes.GetNumberOf(), 15);  // the vertex's node at both ends
  const auto radii = [&nodes] {
    std::vector<double> r;
    for (VyrQelStObject* object : nodes)
    {
      const double* p = static_cast<VyrQelStNode*>(object)->GetPosition()->GetCoordinates();
      r.push_back(std::hypot(p[0] - kCentre[0], p[1] - kCentre[1]));
    }
    return r;
  };
  const auto expectMoved = [&](const std::vector<double>& before, double by) {
    const std::vector<double> after = radii();
    for (std::size_t i = 0; i < after.size(); ++i)
      EXPECT_NEAR(after[i], before[i] + by, 0.02 * std::max(by, 1.0)) << i;
  };

  // The hole's support says it is round.
  auto* round = new CircularSupport();
  auto* studio = dynamic_cast<AnsweringStudio*>(test.studio);
  ASSERT_NE(studio, nullptr);
  studio->supports[holes[0]] = round;

  double offset = 3.0;
  std::vector<double> before = radii();
  test.studio->SetDeviationSizes(0.0, 0.0, 0.0);
  ASSERT_EQ(spec->OffsetBoundaryMesh(&offset), S_OK);
  expectMoved(before, 0.0);

  test.studio->SetDeviationSizes(0.0, 1.0, 0.0);
  ASSERT_EQ(spec->OffsetBoundaryMesh(&offset), S_OK);
  expectMoved(before, 1.0);
  for (VyrQelStObject* node : nodes)
    EXPECT_TRUE(node->IsOutsideGeometry());

  // Edges shorter than a minimum size of 5: the offset that brings their mean up to 1.03 of it.
  test.studio->SetDeviationSizes(0.0, 10.0, 0.0);
  before = radii();
  const auto meanEdge = [this] {
    double total = 0.0;
    int k = 0;
    for (VyrQelStObject* edge = holes[0]->GetFirst(VyrQelStTypeEdge); edge; edge = edge->GetNext(), ++k)
    {
      double direction[3];
      total += static_cast<VyrQelStEdge*>(edge)->Direction(direction);
    }
    return total / k;
  };
  const double mean = meanEdge();
  ASSERT_LT(mean, 5.0);
  test.studio->SetMeshSizes(kMeshSize, 5.0, 20.0);
  ASSERT_EQ(spec->OffsetBoundaryMesh(nullptr), S_OK);
  expectMoved(before, (1.03 * 5.0 - mean) * 0.5 / std::sin(kPi / 14));
  // Long enough now: nothing moves.
  EXPECT_GT(meanEdge(), 5.0);
  before = radii();
  ASSERT_EQ(spec->OffsetBoundaryMesh(nullptr), S_OK);
  expectMoved(before, 0.0);
  studio->supports.clear();
  round->Release();
}

// A ring of quadrangles with one on each hole edge is a washer in the statistics, and with the hole
// nodes the content of a one-row washer; a triangle at the hole makes it no washer.
TEST_F(Plate, ARingOfQuadranglesRoundTheHoleIsAWasherAndItsContent)
{
  VyrIQelStSpec* spec = Spec("VyrQelStudioHoleSpecObj");
  ASSERT_NE(spec, nullptr);
  Reals(spec, "SizeValue", {kMeshSize});
  Set(spec, "NbMinEdges", 4);
  Reals(spec, "SizeLayers", {2.0});
  VyrQelStSpecState state = VyrQelStSpecUndetermined;
  ASSERT_EQ(spec->ComputeState(state), S_OK);
  ASSERT_EQ(spec->UpdateMesh(nullptr), S_OK);
  VyrQelStListOfObjects nodes;
  VyrQelExtIStPartition1D::GetAllNodes(holes[0], nodes);
  ASSERT_EQ(nodes.GetNumberOf(), 15);  // closed: the first node again at the end
  std::vector<VyrQelStNode*> outer;
  for (int i = 0; i < 14; ++i)
  {
    const double* p = static_cast<VyrQelStNode*>(nodes[i])->GetPosition()->GetCoordinates();
    outer.push_back(
        test.AddNode(face, kCentre[0] + 1.2 * (p[0] - kCentre[0]), kCentre[1] + 1.2 * (p[1] - kCentre[1])));
  }
  for (int i = 0; i < 14; ++i)
    ASSERT_NE(test.AddFace(
                  face, {static_cast<VyrQelStNode*>(nodes[i]), static_cast<VyrQelStNode*>(nodes[i + 1]),
                         outer[static_cast<std::size_t>((i + 1) % 14)], outer[static_cast<std::size_t>(i)]}),
              nullptr);

  VyrQelTraceServices::SetStatisticsActive(true);
  ASSERT_NE(VyrQelTraceServices::_Stats, nullptr);
  const auto columns = [&] {
    VyrQelTraceServices::_Stats->Reset();
    EXPECT_EQ(spec->DumpStatistics(), S_OK);
    std::vector<double> values;
    for (int column = 1; column <= 4; ++column)
    {
      double value = -1.0;
      EXPECT_EQ(VyrQelTraceServices::_Stats->GetColumnValue("MESH_AROUND_HOLE", column, value), S_OK);
      values.push_back(value);
    }
    return values;
  };
  EXPECT_EQ(columns(), (std::vector<double>{1, 1, 14, 0}));
  VyrQelStNode* beyond = test.AddNode(face, kCentre[0] + 9.0, kCentre[1] + 6.0);
  ASSERT_NE(test.AddFace(face, {static_cast<VyrQelStNode*>(nodes[2]), beyond, outer[2]}), nullptr);
  EXPECT_EQ(columns(), (std::vector<double>{1, 0, 15, 1}));
  VyrQelTraceServices::_Stats->Reset();
  VyrQelTraceServices::SetStatisticsActive(false);

  // One row: the content is the hole's nodes and the faces of the first ring, each once.
  VyrQelStListOfObjects content;
  ASSERT_EQ(spec->GetContent(content), S_OK);
  int contentNodes = 0;
  int contentFaces = 0;
  for (VyrQelStObject* object : content)
  {
    contentNodes += object->GetType() == VyrQelStTypeNode ? 1 : 0;
    contentFaces += object->GetType() == VyrQelStTypeFace ? 1 : 0;
  }
  EXPECT_EQ(contentNodes, 14);
  EXPECT_EQ(contentFaces, 15);
  EXPECT_EQ(content.GetNumberOf(), 29);
}

TEST_F(Plate, TheWasherBorderLiesTheRowsHeightOutOfTheHoleAndItsContentStartsWithTheHoleNodes)
{
  VyrIQelStSpec* spec = Spec("VyrQelStudioHoleSpecObj");
  ASSERT_NE(spec, nullptr);
  Reals(spec, "SizeValue", {kMeshSize});
  Set(spec, "NbMinEdges", 4);
  Reals(spec, "SizeLayers", {2.0, 1.0});
  VyrQelStSpecState state = VyrQelStSpecUndetermined;
  ASSERT_EQ(spec->ComputeState(state), S_OK);
  auto* washer = dynamic_cast<VyrEQelStMeshAroundHoleSpec*>(spec);
  ASSERT_NE(washer, nullptr);

  // The outer border: the hole's distribution moved out by both rows, 10 + 2 + 1 from the centre.
  VyrQelTessCurve* border = nullptr;
  unsigned int tag = 0;
  ASSERT_EQ(washer->ComputeBoundingCurve(border, tag), S_OK);
  ASSERT_NE(border, nullptr);
  EXPECT_EQ(tag, face->GetTag());
  EXPECT_GE(border->GetNumberOfPoints(), 14);
  for (int i = 0; i < border->GetNumberOfPoints(); ++i)
  {
    double xyz[3];
    border->GetCoordinatesAt(i, xyz);
    EXPECT_NEAR(std::hypot(xyz[0] - kCentre[0], xyz[1] - kCentre[1]), 13.0, 0.05) << i;
  }
  border->Release();

  // No content before the hole is meshed; then its nodes, the face around being still empty.
  VyrQelStListOfObjects content;
  EXPECT_EQ(washer->GetContent(content), S_OK);
  EXPECT_EQ(content.GetNumberOf(), 0);
  ASSERT_EQ(spec->UpdateMesh(nullptr), S_OK);
  EXPECT_EQ(washer->GetContent(content), S_OK);
  // A closed hole has as many nodes as edges.
  EXPECT_GE(holes[0]->GetNumberOf(VyrQelStTypeEdge), 14);
  EXPECT_EQ(content.GetNumberOf(), static_cast<int>(holes[0]->GetNumberOf(VyrQelStTypeEdge)));
  for (VyrQelStObject* object : content)
    EXPECT_EQ(object->GetType(), VyrQelStTypeNode);
  EXPECT_EQ(washer->DumpStatistics(), S_OK);
  EXPECT_EQ(washer->IsOptimized(), 0);
}

TEST_F(Plate, AnImposedCountIsMadeEvenWhenParityIsAsked)
{
  struct Case
  {
    int imposed;
    bool parity;
    int edges;
  };
  // 62.8 mm of hole at the size 5: 12 edges of 5.2 are closer than 14 of 4.5.
  for (const Case& c : {Case{13, false, 13}, Case{13, true, 12}, Case{16, true, 16}})
  {
    SCOPED_TRACE(c.imposed);
    VyrIQelStSpec* spec = Spec("VyrQelStudioHoleSpecObj");
    Set(spec, "NbElements", c.imposed);
    Reals(spec, "SizeLayers", {2.0});
    if (c.parity)
      Set(spec, "ForceParity", 1);
    EXPECT_EQ(EdgeCount(spec, holes[0]), c.edges);
    VyrQelStListOfPartitions violated;
    spec->GetViolatedSeed(violated);
    EXPECT_EQ(violated.GetNumberOf(), c.edges != c.imposed ? 1 : 0);
  }
}

// A persistent spec whose count from its size does not exceed the minimum (3 interior nodes at the
// size 15 on the 62.8 mm of hole, made even: 4) meshes the hole at its own size as the row shrinks
// it, here 5 edges with a row 4.3 high. Where parity is asked that count is made even as the
// washer's is: of the two even counts beside it, 6 edges of 10.5 come closer to the mesh size 5 than
// 4 of 15.7.
TEST_F(Plate, APersistentHoleSpecAtItsMinimumCountKeepsItEvenWhenParityIsAsked)
{
  for (const bool parity : {false, true})
  {
    SCOPED_TRACE(parity ? "parity" : "no parity");
    VyrIQelStSpec* spec = Spec("VyrQelStudioHoleSpecObj");
    ASSERT_NE(spec, nullptr);
    Reals(spec, "SizeValue", {15.0});
    Set(spec, "NbMinEdges", 4);
    Reals(spec, "SizeLayers", {4.3});
    spec->SetPerpetuity(1);
    if (parity)
      Set(spec, "ForceParity", 1);
    VyrQelStSpecState state = VyrQelStSpecUndetermined;
    ASSERT_EQ(spec->ComputeState(state), S_OK);
    ASSERT_EQ(state, VyrQelStSpecValid);
    EXPECT_EQ(EdgeCount(spec, holes[0]), parity ? 6 : 5);
  }
}

// A size given with an imposed count meshes the hole by that size, whatever the count: 23 edges on
// the 62.8 mm of hole at the size 3, which the row 2 high brings to 2.74. Where parity is asked that
// count is made even as the washer's is: 22 edges of 2.85 come closer to the mesh size 5 than 24 of
// 2.62.
TEST_F(Plate, AnImposedCountGivenWithASizeKeepsTheHoleEvenWhenParityIsAsked)
{
  for (const bool parity : {false, true})
  {
    SCOPED_TRACE(parity ? "parity" : "no parity");
    VyrIQelStSpec* spec = Spec("VyrQelStudioHoleSpecObj");
    ASSERT_NE(spec, nullptr);
    Set(spec, "NbElements", 12);
    Reals(spec, "SizeValue", {3.0});
    Reals(spec, "SizeLayers", {2.0});
    if (parity)
      Set(spec, "ForceParity", 1);
    VyrQelStSpecState state = VyrQelStSpecUndetermined;
    ASSERT_EQ(spec->ComputeState(state), S_OK);
    ASSERT_EQ(state, VyrQelStSpecValid);
    EXPECT_EQ(EdgeCount(spec, holes[0]), parity ? 22 : 23);
  }
}

TEST_F(Plate, TheHoleSpecHandsBackItsNodesOnTheHoleFromStartToEnd)
{
  // 16 edges of the closed hole: its start, the 15 inner nodes and its end, all on the circle and
  // 2 pi 10 / 16 apart along it.
  VyrIQelStSpec* spec = Spec("VyrQelStudioHoleSpecObj");
  Set(spec, "NbElements", 16);
  int count = 0;
  VyrQelPointOnSupport** points = nullptr;
  ASSERT_EQ(spec->ComputeDistribution(holes[0], count, points), S_OK);
  ASSERT_EQ(count, 17);
  ASSERT_NE(points, nullptr);
  const double chord = 2.0 * 10.0 * std::sin(kPi / 16.0);
  for (int i = 0; i < count; ++i)
  {
    ASSERT_NE(points[i], nullptr);
    const double* p = points[i]->GetCoordinates();
    EXPECT_NEAR(std::hypot(p[0] - kCentre[0], p[1] - kCentre[1]), 10.0, 0.01) << i;
    if (i > 0)
    {
      const double* q = points[i - 1]->GetCoordinates();
      EXPECT_NEAR(std::hypot(p[0] - q[0], p[1] - q[1]), chord, 0.05) << i;
    }
  }
  const double* first = points[0]->GetCoordinates();
  const double* last = points[count - 1]->GetCoordinates();
  EXPECT_NEAR(std::hypot(first[0] - last[0], first[1] - last[1]), 0.0, 1e-9);
  for (int i = 0; i < count; ++i)
    delete points[i];
  delete[] points;

  EXPECT_EQ(spec->ComputeDistribution(nullptr, count, points), E_INVALIDARG);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(points, nullptr);
}

// The face round the hole is left to a front mesher: a spec of any other kind that holds it, unless
// it is volatile, makes the hole spec unusable and is named in its error.
TEST_F(Plate, AHoleFaceHeldByASpecOtherThanAFrontIsNamedInTheHoleSpecsError)
{
  struct Case
  {
    const char* faceSpec;
    bool isVolatile;
    VyrQelStSpecState state;
  };
  for (const Case& c : {Case{nullptr, false, VyrQelStSpecValid},
                        Case{"VyrQelStudioDistributionSpecObj", false, VyrQelStSpecInvalid},
                        Case{"VyrQelStudioDistributionSpecObj", true, VyrQelStSpecValid},
                        Case{"VyrQelStudioFrontQuadSpecObj", false, VyrQelStSpecValid},
                        Case{"VyrQelStudioFrontTriaSpecObj", false, VyrQelStSpecValid}})
  {
    SCOPED_TRACE(testing::Message() << (c.faceSpec ? c.faceSpec : "no face spec") << (c.isVolatile ? " volatile" : ""));
    VyrIQelStSpec* hole = Spec("VyrQelStudioHoleSpecObj");
    ASSERT_NE(hole, nullptr);
    Reals(hole, "SizeValue", {kMeshSize});
    Reals(hole, "SizeLayers", {2.0});
    std::vector<std::string> expected;
    if (c.faceSpec)
    {
      VyrIQelStSpec* other = nullptr;
      ASSERT_EQ(manager->CreateSpec(c.faceSpec, other), S_OK);
      specs.push_back(other);
      other->SetStudio(test.studio);
      VyrQelStListOfPartitions on;
      on.Add(face);
      ASSERT_EQ(other->SetPartitions(on), S_OK);
      ASSERT_EQ(face->AddSpec(other), S_OK);
      face->ActiveSpec(other);
      other->SetVolatile(c.isVolatile ? 1 : 0);
      ASSERT_EQ(face->GetActiveSpec(), other);
      if (c.state == VyrQelStSpecInvalid)
      {
        VyrUnicodeString name;
        other->GetName(name);
        expected.push_back(name.Str());
      }
    }
    VyrQelErrorServices::ClearReportedErrors();
    VyrQelStSpecState state = VyrQelStSpecUndetermined;
    ASSERT_EQ(hole->ComputeState(state), S_OK);
    EXPECT_EQ(state, c.state);
    std::vector<std::string> parameters;
    for (VyrError* error : VyrQelErrorServices::GetReportedErrors())
      if (error->GetKey() == "MeshAroundHoleERR_0002")
        for (const VyrUnicodeString& parameter : error->GetNLSDiagnosticParams())
          parameters.push_back(parameter.Str());
    EXPECT_EQ(parameters, expected);
  }
}

// A face that meets the hole's vertex along one more edge: the hole does not bound it alone there.
class SlitPlate : public Plate
{
protected:
  SlitPlate() : Plate(10.0, 1, 48, nullptr, kCentre, 96, true) {}
};

TEST_F(SlitPlate, AHoleWhoseVertexTheFaceMeetsAlongAnotherEdgeIsReported)
{
  VyrIQelStSpec* spec = Spec("VyrQelStudioHoleSpecObj");
  ASSERT_NE(spec, nullptr);
  Reals(spec, "SizeValue", {kMeshSize});
  Reals(spec, "SizeLayers", {2.0});
  VyrQelErrorServices::ClearReportedErrors();
  VyrQelStSpecState state = VyrQelStSpecUndetermined;
  ASSERT_EQ(spec->ComputeState(state), S_OK);
  EXPECT_EQ(state, VyrQelStSpecInvalid);
  int reported = 0;
  for (VyrError* error : VyrQelErrorServices::GetReportedErrors())
    reported += error->GetKey() == "MeshAroundHoleERR_0001" ? 1 : 0;
  EXPECT_EQ(reported, 1);
}

// The washer stands on the face that the hole bounds, asked of the hole's edge only.
TEST_F(Plate, TheWashersFaceIsAskedOfAnEdgeOnly)
{
  VyrIQelStSpec* spec = Spec("VyrQelStudioHoleSpecObj");
  ASSERT_NE(spec, nullptr);
  VyrQelStListOfPartitions faces;
  EXPECT_EQ(spec->Get2DSupport(face, faces), E_INVALIDARG);
  EXPECT_EQ(spec->Get2DSupport(nullptr, faces), E_INVALIDARG);
  EXPECT_EQ(faces.GetNumberOf(), 0);
  ASSERT_EQ(spec->Get2DSupport(holes[0], faces), S_OK);
  ASSERT_EQ(faces.GetNumberOf(), 1);
  EXPECT_EQ(faces[0], face);
}

// Only the hole spec's own edge has abscissas to hand out.
TEST_F(Plate, TheHoleSpecGivesAbscissasOnlyForItsOwnEdge)
{
  VyrIQelStSpec* spec = Spec("VyrQelStudioHoleSpecObj");
  ASSERT_NE(spec, nullptr);
  Set(spec, "NbElements", 16);
  int count = -1;
  double* abscissas = nullptr;
  EXPECT_EQ(spec->ComputeAbscissa(nullptr, count, abscissas), E_INVALIDARG);
  EXPECT_EQ(spec->ComputeAbscissa(face, count, abscissas), E_FAIL);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(abscissas, nullptr);
  ASSERT_EQ(spec->ComputeAbscissa(holes[0], count, abscissas), S_OK);
  EXPECT_EQ(count, 15);
  ASSERT_NE(abscissas, nullptr);
  EXPECT_NEAR(abscissas[0], 1.0 / 16.0, 1e-3);
  delete[] abscissas;
}

// A link may fail once it has begun its answer: the array it handed over is freed all the same when
// the partitions of a support or the sources of a propagation are read (the leak checker sees it).
TEST_F(Plate, APartitionReadingWhoseLinkFailsFreesTheLinksAnswer)
{
  struct Case
  {
    const char* lateType;
    const char* list;
  };
  const Case cases[] = {{"VyrQelStudioBoundaryLayerSpec", "ConnectorList"},
                        {"VyrQelStudioPropagationSpec", "Sources"}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.lateType);
    VyrIQelLocalSpecification* local = nullptr;
    ASSERT_EQ(VyrQelLocalSpecificationServices::Create(c.lateType, nullptr, "Mesh", "failing", host.part, local),
              S_OK);
    VyrIQelLocalSpecification_var held;
    held.Attach(local);
    VyrBaseUnknown* connector = VyrTestMakeFailingConnector();
    VyrQelPath* path = VyrTestConnectorPath(connector);
    connector->Release();
    VyrQelListOfPath paths;
    paths.Append(path);
    path->Release();
    ASSERT_EQ(local->AddSupports(c.list, paths), S_OK);
    VyrIQelStSpec_var spec;
    spec.CastTo(local, IID_VyrIQelStSpec);
    ASSERT_TRUE(spec);
    spec->SetStudio(test.studio);
    VyrQelStListOfPartitions partitions(1);
    const HRESULT result = c.list == std::string("Sources") ? spec->LoadAttributes(local)
                                                              : spec->GetPartitions(partitions);
    EXPECT_EQ(result, E_FAIL);
    EXPECT_EQ(partitions.GetNumberOf(), 0);
  }
}

TEST_F(Plate, TheLayerSpecLoadsAtMostThreeRowsFromTheHost)
{
  struct Case
  {
    int rows;
    HRESULT result;
    std::vector<double> heights;
  };
  const Case cases[] = {{1, S_OK, {1.5}}, {3, S_OK, {1.5, 2.5, 3.5}}, {4, E_FAIL, {}}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.rows);
    VyrIQelLocalSpecification* local = nullptr;
    ASSERT_EQ(VyrQelLocalSpecificationServices::Create("VyrQelStudioBoundaryLayerSpec", nullptr, "Mesh", "layers",
                                                       host.part, local),
              S_OK);
    VyrIQelLocalSpecification_var held;
    held.Attach(local);
    local->SetAttribute("Type", 3);
    local->SetAttribute("Size", 4.0);
    local->SetAttribute("NbRows", c.rows);
    local->SetAttribute("Heigth1", 1.5);
    local->SetAttribute("Heigth2", 2.5);
    local->SetAttribute("Heigth3", 3.5);
    // The host's specification answers as the studio's spec.
    VyrIQelStSpec_var spec;
    spec.CastTo(local, IID_VyrIQelStSpec);
    ASSERT_TRUE(spec);
    spec->SetStudio(test.studio);
    EXPECT_EQ(spec->LoadAttributes(local), c.result);
    if (FAILED(c.result))
      continue;
    double size = 0.0;
    EXPECT_EQ(spec->GetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size), S_OK);
    EXPECT_EQ(size, 4.0);
    std::vector<double> heights(c.heights.size());
    ASSERT_EQ(spec->GetLocalSpecification(VyrUnicodeString("SizeLayers"), static_cast<int>(heights.size()),
                                          heights.data()),
              S_OK);
    EXPECT_EQ(heights, c.heights);
  }
}

TEST_F(Plate, ACurvedExtraLayerIsAFourthRowAfterThreeOnly)
{
  // The extra layer is read once a process: the check runs in a process of its own, which sets
  // it first. Three rows get a fourth of 0.5; two rows stay two.
  const auto loads = [this]() {
    ::setenv("VyrQelStudioCurvedExtraLayer", "0.5", 1);
    for (const int rows : {3, 2})
    {
      VyrIQelLocalSpecification* local = nullptr;
      if (FAILED(VyrQelLocalSpecificationServices::Create("VyrQelStudioBoundaryLayerSpec", nullptr, "Mesh",
                                                          "layers", host.part, local)))
        return 1;
      VyrIQelLocalSpecification_var held;
      held.Attach(local);
      local->SetAttribute("Type", 3);
      local->SetAttribute("Size", 4.0);
      local->SetAttribute("NbRows", rows);
      local->SetAttribute("Heigth1", 1.5);
      local->SetAttribute("Heigth2", 2.5);
      local->SetAttribute("Heigth3", 3.5);
      VyrIQelStSpec_var spec;
      spec.CastTo(local, IID_VyrIQelStSpec);
      if (!spec)
        return 2;
      spec->SetStudio(test.studio);
      if (spec->LoadAttributes(local) != S_OK)
        return 3;
      const std::vector<double> expected =
          rows == 3 ? std::vector<double>{1.5, 2.5, 3.5, 0.5} : std::vector<double>{1.5, 2.5};
      std::vector<double> heights(expected.size());
      int count = 0;
      if (FAILED(spec->GetLocalSpecification(VyrUnicodeString("SizeLayers"), static_cast<int>(heights.size()),
                                             heights.data())) ||
          heights != expected)
        return 4;
      if (FAILED(spec->GetLocalSpecification(VyrUnicodeString("NbRows"), 1, &count)) ||
          count != static_cast<int>(expected.size()))
        return 5;
    }
    return 0;
  };
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child ends without the exit handlers: the fixture's plate is still held then, and a leak
  // check at exit would count it.
  EXPECT_EXIT(std::_Exit(loads()), testing::ExitedWithCode(0), "");
}

TEST_F(TwoHalves, AWasherCountIsSharedBetweenTheHalvesOfAHole)
{
  VyrIQelStSpec* spec = Spec("VyrQelStudioBoundaryLayerSpecObj");
  Reals(spec, "SizeLayers", {2.0});
  Set(spec, "WasherMode", 1);
  // 9 imposed edges (no size, as the washer rule writes them): made even, then halved.
  Set(spec, "NbElements", 9);
  EXPECT_EQ(EdgeCount(spec, holes[0]), 5);
  EXPECT_EQ(EdgeCount(spec, holes[1]), 5);

  // From the rows: 14 edges around the hole, 7 on each half.
  VyrIQelStSpec* rows = Spec("VyrQelStudioBoundaryLayerSpecObj");
  Reals(rows, "SizeValue", {kMeshSize});
  Reals(rows, "SizeLayers", {2.0});
  Set(rows, "WasherMode", 1);
  EXPECT_EQ(EdgeCount(rows, holes[0]), 7);
  // Those of the first half, from its start at (60, 30) to its end across the hole.
  int count = 0;
  VyrQelPointOnSupport** points = nullptr;
  ASSERT_EQ(rows->ComputeDistribution(holes[0], count, points), S_OK);
  ASSERT_EQ(count, 8);
  std::vector<std::array<double, 2>> nodes;
  for (int i = 0; i < count; ++i)
  {
    const double* p = points[i]->GetCoordinates();
    nodes.push_back({p[0], p[1]});
    EXPECT_NEAR(std::hypot(p[0] - kCentre[0], p[1] - kCentre[1]), 10.0, 0.01) << i;
    delete points[i];
  }
  delete[] points;
  EXPECT_NEAR(nodes.front()[0], 60.0, 1e-9);
  EXPECT_NEAR(nodes.front()[1], 30.0, 1e-9);
  EXPECT_NEAR(nodes.back()[0], 40.0, 1e-9);
  EXPECT_NEAR(nodes.back()[1], 30.0, 1e-9);
  EXPECT_EQ(rows->ComputeDistribution(nullptr, count, points), E_INVALIDARG);
  ASSERT_EQ(rows->UpdateMesh(nullptr), S_OK);
  EXPECT_EQ(holes[0]->GetNumberOf(VyrQelStTypeEdge) + holes[1]->GetNumberOf(VyrQelStTypeEdge), 14);
  // On the polyline of the hole: within its chords' sag of the circle.
  EXPECT_LT(LargestGapToCircle(10.0), 10.0 * (1.0 - std::cos(kPi / 96)) + 1e-9);
}

namespace
{
// The washer rule of round holes, run on the plate's studio with one recognised hole feature.
struct WasherRun
{
  explicit WasherRun(Plate& plate, VyrIQelStudio* studio, const std::vector<VyrIQelStPartition*>& holes,
                     int nbRows, double height)
  {
    VyrQelRulesSet* made = nullptr;
    EXPECT_EQ(VyrQelRulesSetServicesPrivate::ReadFromBuffer("<RulesSet type=\"VyrQelRules\"></RulesSet>", made), S_OK);
    rules.Attach(made);
    auto* feature = new VyrQelGeometricFeature();
    feature->SetShape(1);
    const double diameter[2] = {20.0, 20.0};
    feature->SetGeometricParameters(1, diameter);
    VyrRawCollint tags;
    for (VyrIQelStPartition* hole : holes)
      tags.Append(static_cast<int>(hole->GetTag()));
    feature->SetSupports(tags, VyrRawCollint(), nullptr, 1);
    rules->AddGeometricFeature(feature);
    feature->Release();
    studio->SetRulesSet(rules);

    EXPECT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelStMeshAroundHoleRule", rule), S_OK);
    auto* selection = new VyrQelFeatureSelection();
    selection->SetType(1);
    const unsigned char flags[2] = {1, 1};
    const double range[2] = {0.0, 30.0};
    selection->SetParameterRange(0, flags, range);
    rule->SetSelection(selection);
    selection->Release();
    rule->SetParameter("NbRows", 1, &nbRows);
    rule->SetParameter("Heigth1", 1, &height);
    rule->SetSwitchPosition("Heigth1", 1);
    const int minEdges = 4;
    rule->SetParameter("NbMinElements", 1, &minEdges);
    (void)plate;
  }
  ~WasherRun()
  {
    if (rule)
      rule->Release();
  }
  WasherRun(const WasherRun&) = delete;
  WasherRun& operator=(const WasherRun&) = delete;

  VyrQelRulesSet_var rules;
  VyrIQelRule* rule = nullptr;
};

std::vector<double> Heights(VyrIQelStSpec* spec)
{
  int count = 0;
  spec->GetNumberOfValues(VyrUnicodeString("SizeLayers"), count);
  std::vector<double> heights(static_cast<std::size_t>(count));
  if (count > 0)
    spec->GetLocalSpecification(VyrUnicodeString("SizeLayers"), count, heights.data());
  return heights;
}

int Integer(VyrIQelStSpec* spec, const char* name)
{
  int value = -1;
  spec->GetLocalSpecification(VyrUnicodeString(name), 1, &value);
  return value;
}
}  // namespace

TEST_F(Plate, TheWasherRulePutsAHoleSpecWithItsRowsOnARoundHole)
{
  WasherRun run(*this, test.studio, holes, 2, 1.5);
  EXPECT_EQ(run.rule->Execute(test.studio, VyrQelRulePhaseAfterMeshUpdate), S_FALSE);
  EXPECT_EQ(holes[0]->GetActiveSpec(), nullptr);
  ASSERT_EQ(run.rule->Execute(test.studio, VyrQelRulePhaseBeforeMesh), S_OK);
  VyrIQelStSpec* spec = holes[0]->GetActiveSpec();
  ASSERT_NE(spec, nullptr);
  EXPECT_TRUE(spec->GetImpl()->IsAKindOf("VyrQelStudioHoleSpec"));
  EXPECT_EQ(Heights(spec), (std::vector<double>{1.5, kMinSize}));  // the second row is not switched on
  EXPECT_EQ(Integer(spec, "NbMinEdges"), 4);
  // A hole that has its spec gets no second one.
  ASSERT_EQ(run.rule->Execute(test.studio, VyrQelRulePhaseBeforeMesh), S_OK);
  EXPECT_EQ(holes[0]->GetActiveSpec(), spec);
}

TEST_F(Plate, TheWasherRuleTracesItsProcessorTimeAsTheTimerGivesIt)
{
  WasherRun run(*this, test.studio, holes, 2, 1.5);
  VyrQelDebugger debugger;
  VyrQelDebugOptions options;
  options.Trace = 1;
  debugger.SetState(options);
  test.studio->SetDebugger(&debugger);
  VyrTestExpectTimeInTimerUnit(VyrQelTraceServices::_Print, 0, "::Execute: holes in scope", "Cpu ", [&] {
    EXPECT_EQ(run.rule->Execute(test.studio, VyrQelRulePhaseBeforeMesh), S_OK);
  });
  test.studio->SetDebugger(nullptr);
}

TEST_F(Plate, AWasherAsksForAtMostThreeRowsAndNothingOnASmallHole)
{
  // A minimum size of 11: the hole's 62.8 mm are not more than six of it.
  test.studio->SetMeshSizes(20.0, 11.0, 40.0);
  {
    WasherRun run(*this, test.studio, holes, 1, 1.5);
    ASSERT_EQ(run.rule->Execute(test.studio, VyrQelRulePhaseBeforeMesh), S_OK);
    EXPECT_EQ(holes[0]->GetActiveSpec(), nullptr);
  }
  test.studio->SetMeshSizes(kMeshSize, kMinSize, 20.0);
  WasherRun run(*this, test.studio, holes, 5, 1.5);
  ASSERT_EQ(run.rule->Execute(test.studio, VyrQelRulePhaseBeforeMesh), S_OK);
  ASSERT_NE(holes[0]->GetActiveSpec(), nullptr);
  EXPECT_EQ(Heights(holes[0]->GetActiveSpec()).size(), 3u);
}

TEST_F(TwoHalves, AHoleOfTwoEdgesGetsALayerSpecInWasherMode)
{
  // Rows are built only next to a face mesher that makes quadrangles.
  VyrIQelStSpec* front = nullptr;
  ASSERT_EQ(manager->CreateSpec("VyrQelStudioFrontQuadSpecObj", front), S_OK);
  specs.push_back(front);
  manager->SetDefaultSpec(front);
  WasherRun run(*this, test.studio, holes, 1, 1.5);
  ASSERT_EQ(run.rule->Execute(test.studio, VyrQelRulePhaseBeforeMesh), S_OK);
  VyrIQelStSpec* spec = holes[0]->GetActiveSpec();
  ASSERT_NE(spec, nullptr);
  EXPECT_EQ(holes[1]->GetActiveSpec(), spec);
  EXPECT_TRUE(spec->GetImpl()->IsAKindOf("VyrQelStudioBoundaryLayerSpec"));
  EXPECT_EQ(Integer(spec, "WasherMode"), 1);
  EXPECT_EQ(Integer(spec, "ForceParity"), 1);
  EXPECT_EQ(Heights(spec), std::vector<double>{1.5});

  // A row of no height is as high as the minimum size in a layer spec.
  ASSERT_EQ(manager->DeleteSpec(spec, 0, 1), S_OK);
  const double flat = 0.0;
  run.rule->SetParameter("Heigth1", 1, &flat);
  ASSERT_EQ(run.rule->Execute(test.studio, VyrQelRulePhaseBeforeMesh), S_OK);
  spec = holes[0]->GetActiveSpec();
  ASSERT_NE(spec, nullptr);
  EXPECT_EQ(Heights(spec), std::vector<double>{kMinSize});
}

TEST_F(Plate, ABoxAroundTheHoleFollowsTheStraightEdgesNearItAndSnapsToTheirCorners)
{
  // The hole is known round from its recognised feature.
  WasherRun run(*this, test.studio, holes, 1, 1.5);
  // Without an edge near enough the box finds no direction and is not kept.
  {
    VyrQelStBoxAroundHoleManager manager(test.studio);
    ASSERT_EQ(manager.Initialize(1), S_OK);
    ASSERT_EQ(manager.Compute(nullptr, nullptr), S_OK);
    ASSERT_EQ(manager.GetNumberOfBoxes(), 1);
    EXPECT_EQ(manager.GetBox(0)->State, VyrQelStHoleBoxInvalid);
    // The hole of diameter 20 and twice the mesh size of 5.
    EXPECT_NEAR(manager.GetBox(0)->GlobalSize, 30.0, 0.1);
    int counts[6] = {};
    ASSERT_EQ(manager.Dump(counts[0], counts[1], counts[2], counts[3], counts[4], counts[5]), S_OK);
    EXPECT_EQ(counts[0], 1);
    EXPECT_EQ(counts[3], 0);
  }

  // At the mesh size 25 the box of side 70 reaches the long edges: it turns along them, and its
  // corners go onto the edges and then onto the plate's corners, 15 mm away.
  test.studio->SetMeshSizes(25.0, 1.0, 50.0);
  VyrQelStBoxAroundHoleManager manager(test.studio);
  ASSERT_EQ(manager.Initialize(1), S_OK);
  ASSERT_EQ(manager.Compute(nullptr, nullptr), S_OK);
  ASSERT_EQ(manager.GetNumberOfBoxes(), 1);
  const VyrQelStHoleBox* box = manager.GetBox(0);
  EXPECT_EQ(box->State, VyrQelStHoleBoxValid);
  ASSERT_EQ(box->NbPoints, 4);
  EXPECT_EQ(Corners(*box), (std::vector<std::pair<double, double>>{{0, 0}, {0, 60}, {100, 0}, {100, 60}}));
  ASSERT_EQ(box->PointPartitions.GetNumberOf(), 4);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(box->PointPartitions[i]->GetDimension(), 0);
  ASSERT_EQ(box->SideTypes.Size(), 4);
  for (int i = 1; i <= 4; ++i)
    EXPECT_EQ(box->SideTypes[i], 1);
  double center[3];
  ASSERT_EQ(VyrQelStBoxAroundHoleManager::GetHoleCenter(box, center), S_OK);
  EXPECT_NEAR(center[0], 50.0, 1e-6);
  EXPECT_NEAR(center[1], 30.0, 1e-6);
  EXPECT_EQ(VyrQelStBoxAroundHoleManager::GetHoleCenter(nullptr, center), E_INVALIDARG);
}

TEST_F(Plate, ABoxCornerThatFindsNoConstraintKeepsItsSlotInThePointPartitions)
{
  WasherRun run(*this, test.studio, holes, 1, 1.5);
  test.studio->SetMeshSizes(25.0, 1.0, 50.0);
  VyrQelStBoxAroundHoleManager manager(test.studio);
  ASSERT_EQ(manager.Initialize(1), S_OK);
  ASSERT_EQ(manager.Compute(nullptr, nullptr), S_OK);
  ASSERT_EQ(manager.GetNumberOfBoxes(), 1);
  VyrQelStHoleBox* box = manager.GetBox(0);
  ASSERT_EQ(box->State, VyrQelStHoleBoxValid);
  ASSERT_EQ(box->NbPoints, 4);

  // Adjusted again with a small size, the plate's edges 20 mm from the hole are out of reach: no
  // corner is placed, and each still owns the slot of its index, empty.
  test.studio->SetMeshSizes(kMeshSize, kMinSize, 20.0);
  box->State = VyrQelStHoleBoxNotAdjusted;
  box->GlobalSize = 1.0;
  box->PointPartitions.Reset();
  ASSERT_EQ(manager.ComputeBoxAdjustement(), S_OK);
  ASSERT_EQ(box->PointPartitions.GetNumberOf(), 4);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(box->PointPartitions[i], nullptr) << i;
}

TEST_F(Plate, ABoxAskedForOneContourHighlightsTheEdgeThatTurnsIt)
{
  WasherRun run(*this, test.studio, holes, 1, 1.5);
  test.studio->SetMeshSizes(25.0, 1.0, 50.0);
  VyrQelStVisu_var viewer(new VyrTestViewer());
  auto* seen = static_cast<VyrTestViewer*>(viewer.Get());
  ASSERT_EQ(test.studio->SetVisu(viewer), S_OK);
  viewer->Release();  // the handle and the studio hold it
  {
    // Asked for the contour alone, the manager traces what it does and keeps doing so for the
    // whole studio, where the hole is known round from its recognised feature.
    VyrQelStBoxAroundHoleManager manager(test.studio);
    ASSERT_EQ(manager.Initialize(1), S_OK);
    ASSERT_EQ(manager.Compute(face, holes[0]), S_OK);
    seen->partitions.clear();
    seen->coloured.clear();
    ASSERT_EQ(manager.Compute(nullptr, nullptr), S_OK);
    ASSERT_EQ(manager.GetNumberOfBoxes(), 1);
    EXPECT_EQ(manager.GetBox(0)->Circular, 1);
    EXPECT_EQ(manager.GetBox(0)->State, VyrQelStHoleBoxValid);
  }
  // The straight edge that gave the box its direction is shown as a partition, in its own colour.
  ASSERT_EQ(seen->partitions.size(), 1U);
  EXPECT_EQ(seen->partitions[0].second, 247);
  EXPECT_EQ(seen->partitions[0].first->GetDimension(), 1);
  EXPECT_NE(seen->partitions[0].first, holes[0]);
  for (const auto& [entity, colour] : seen->coloured)
    EXPECT_NE(entity, static_cast<void*>(seen->partitions[0].first));
  test.studio->SetVisu(nullptr);
}

// A round hole's box follows the first edge nearby with a straight run longer than the box, within
// 0.7 box of the hole's centre, whether the run is drawn in several pieces or ends at a corner of the
// edge; an edge of short runs, or one whose runs lead away from the hole, gives nothing and the next
// edge is tried.
TEST_F(Plate, ARoundHolesBoxFollowsTheFirstNearEdgeWithAStraightRunLongerThanTheBox)
{
  WasherRun run(*this, test.studio, holes, 1, 1.5);
  // At the mesh size 25 the box has the side 73; the bottom and top edges are near the hole.
  test.studio->SetMeshSizes(25.0, 1.0, 50.0);
  VyrQelStVisu_var viewer(new VyrTestViewer());
  auto* seen = static_cast<VyrTestViewer*>(viewer.Get());
  ASSERT_EQ(test.studio->SetVisu(viewer), S_OK);
  viewer->Release();  // the handle and the studio hold it
  unsigned int n = 0;
  VyrIQelStPartition** bounds = face->GetFathers(n);
  ASSERT_GE(n, 4u);
  auto* bottom = dynamic_cast<VyrQelExtIStPartition1D*>(bounds[0]);
  VyrIQelStPartition* top = bounds[2];
  ASSERT_NE(bottom, nullptr);
  // Gives the bottom edge that polyline as its shape.
  const auto lay = [bottom](const std::vector<std::array<double, 2>>& polyline) {
    std::vector<double> xyz;
    for (const auto& p : polyline)
      xyz.insert(xyz.end(), {p[0], p[1], 0.0});
    auto* curve = new VyrQelTessCurve(static_cast<int>(polyline.size()), xyz.data(), 1, nullptr);
    bottom->SetGeometry(curve);
    curve->Release();
  };

  struct Case
  {
    const char* what;
    std::vector<std::array<double, 2>> bottom;
    bool followed;  // the bottom edge turns the box, else the top edge does
  };
  const Case cases[] = {
      {"in four pieces", {{0, 0}, {25, 0}, {50, 0}, {75, 0}, {100, 0}}, true},
      {"up to a corner", {{0, 0}, {100, 0}, {100, 60}}, true},
      {"in short zigzags", {{0, 0}, {20, 4}, {40, 0}, {60, 4}, {80, 0}, {100, 4}}, false},
      // The second run leads away from the hole: the walk stops there and never reaches the long
      // run that follows.
      {"turning away from the hole", {{50, 0}, {60, 0}, {65, -5}, {15, 0}, {-35, 5}}, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    lay(c.bottom);

    // Asked for the contour first, the manager keeps showing the edge that turns a box.
    VyrQelStBoxAroundHoleManager manager(test.studio);
    ASSERT_EQ(manager.Initialize(1), S_OK);
    ASSERT_EQ(manager.Compute(face, holes[0]), S_OK);
    seen->partitions.clear();
    seen->coloured.clear();
    ASSERT_EQ(manager.Compute(nullptr, nullptr), S_OK);
    ASSERT_EQ(manager.GetNumberOfBoxes(), 1);
    EXPECT_EQ(manager.GetBox(0)->Circular, 1);
    EXPECT_NE(manager.GetBox(0)->State, VyrQelStHoleBoxNotAdjusted);
    ASSERT_EQ(seen->partitions.size(), 1U);
    EXPECT_EQ(seen->partitions[0].first, c.followed ? static_cast<VyrIQelStPartition*>(bottom) : top);
    EXPECT_EQ(seen->partitions[0].second, 247);
    // The run is walked point by point, each step shown in its own colour.
    std::set<int> colours;
    for (const auto& [entity, colour] : seen->coloured)
      colours.insert(colour);
    EXPECT_TRUE(colours.count(245) && colours.count(248));
  }
  // Drawn in pieces along the plate's side, the bottom edge gives the box that reaches the plate's
  // corners, as a single segment does.
  lay(cases[0].bottom);
  VyrQelStBoxAroundHoleManager manager(test.studio);
  ASSERT_EQ(manager.Initialize(1), S_OK);
  ASSERT_EQ(manager.Compute(nullptr, nullptr), S_OK);
  ASSERT_EQ(manager.GetNumberOfBoxes(), 1);
  EXPECT_EQ(manager.GetBox(0)->State, VyrQelStHoleBoxValid);
  EXPECT_EQ(Corners(*manager.GetBox(0)), (std::vector<std::pair<double, double>>{{0, 0}, {0, 60}, {100, 0}, {100, 60}}));
  test.studio->SetVisu(nullptr);
}

TEST_F(Plate, AHoleGetsABoxOnlyWhenItsLayersWereReadAndItHasAShape)
{
  WasherRun run(*this, test.studio, holes, 1, 1.5);
  test.studio->SetMeshSizes(25.0, 1.0, 50.0);
  // Before the layers are read no hole can size its box: none is built, and the stages have
  // nothing to resolve.
  {
    VyrQelStBoxAroundHoleManager manager(test.studio);
    ASSERT_EQ(manager.Compute(nullptr, nullptr), S_OK);
    EXPECT_EQ(manager.GetNumberOfBoxes(), 0);
    EXPECT_EQ(manager.GetBox(0), nullptr);
  }

  // A recognised feature that names the face is listed as a hole but has no curve to lay a box
  // around: it is passed over and the round hole still gets its box.
  auto* onFace = new VyrQelGeometricFeature();
  onFace->SetShape(1);
  VyrRawCollint tags;
  tags.Append(static_cast<int>(face->GetTag()));
  onFace->SetSupports(tags, VyrRawCollint(), nullptr, 1);
  run.rules->AddGeometricFeature(onFace);
  onFace->Release();
  VyrQelStBoxAroundHoleManager manager(test.studio);
  ASSERT_EQ(manager.Initialize(1), S_OK);
  ASSERT_EQ(manager.GetLayerTable()->NbHoles, 2);
  ASSERT_EQ(manager.Compute(nullptr, nullptr), S_OK);
  ASSERT_EQ(manager.GetNumberOfBoxes(), 1);
  EXPECT_EQ(manager.GetBox(0)->Hole, holes[0]);
  EXPECT_EQ(manager.GetBox(0)->State, VyrQelStHoleBoxValid);
}

TEST_F(Plate, AHoleContourBetweenTwoFacesGetsNoBox)
{
  // Alone on the plate the contour is a hole and gets a box, even without direction.
  {
    VyrQelStBoxAroundHoleManager boxes(test.studio);
    ASSERT_TRUE(OneBox(boxes, 1));
  }
  // A second face that fills the hole makes the contour an edge between two faces: it is reported
  // and left without box.
  auto* plug = new VyrQelExtIStPartition2D();
  plug->SetTag(++tag);
  int orientation = -1;
  plug->Initialize(test.studio, 1, holes.data(), &orientation);
  plug->Release();
  ASSERT_EQ(holes[0]->GetNumberOfSons(), 2u);
  VyrQelStBoxAroundHoleManager boxes(test.studio);
  ASSERT_EQ(boxes.Initialize(1), S_OK);
  EXPECT_EQ(boxes.GetLayerTable(), nullptr);
  ASSERT_EQ(boxes.Compute(nullptr, nullptr), S_OK);
  EXPECT_EQ(boxes.GetNumberOfBoxes(), 0);
}

namespace
{
// The key and type of the error that the rule's definition check gives, "" without one.
std::string CheckKey(VyrIQelRule* rule, VyrIQelStudio* studio, int* type = nullptr)
{
  VyrQelError* error = nullptr;
  EXPECT_EQ(rule->CheckDefinition(nullptr, error, studio), S_OK);
  if (!error)
    return "";
  if (type)
    *type = error->GetInformationOnErrorType();
  const std::string key = error->GetKey();
  error->Release();
  return key;
}
}  // namespace

TEST_F(Plate, TheWasherRuleChecksItsCountsRangesAndRowDiameters)
{
  WasherRun run(*this, test.studio, holes, 2, 1.5);
  VyrIQelRule* rule = run.rule;
  EXPECT_EQ(CheckKey(rule, test.studio), "");
  VyrQelError* none = nullptr;
  EXPECT_EQ(rule->CheckDefinition(nullptr, none, nullptr), E_FAIL);  // no studio

  const int two = 2;
  rule->SetParameter("NbMinElements", 1, &two);
  EXPECT_EQ(CheckKey(rule, test.studio), "RuleERR_0017");
  const int zero = 0;
  rule->SetParameter("NbMinElements", 1, &zero);
  EXPECT_EQ(CheckKey(rule, test.studio), "RuleERR_0017");  // neither count given
  const int imposed = 12;
  rule->SetParameter("NbElements", 1, &imposed);
  EXPECT_EQ(CheckKey(rule, test.studio), "");

  // Row diameters must lie beyond the range's smallest hole and grow outwards.
  struct Case
  {
    double first;
    double second;
    const char* key;
  };
  for (const Case& c : {Case{24.0, 30.0, ""}, Case{24.0, 24.0, "RuleERR_0046"}, Case{-1.0, 30.0, "RuleERR_0001"}})
  {
    SCOPED_TRACE(c.key);
    rule->SetParameter("Diameter1", 1, &c.first);
    rule->SetParameter("Diameter2", 1, &c.second);
    rule->SetSwitchPosition("Diameter1", 1);
    rule->SetSwitchPosition("Diameter2", 1);
    int type = 0;
    EXPECT_EQ(CheckKey(rule, test.studio, &type), c.key);
    if (std::string(c.key) == "RuleERR_0046")
    {
      EXPECT_EQ(type, 3);
    }
  }
  rule->SetSwitchPosition("Diameter1", 0);
  rule->SetSwitchPosition("Diameter2", 0);
  VyrQelFeatureSelection* selection = nullptr;
  rule->GetSelection(selection);
  const unsigned char flags[2] = {1, 1};
  const double crossed[2] = {30.0, 10.0};
  selection->SetParameterRange(0, flags, crossed);
  EXPECT_EQ(CheckKey(rule, test.studio), "RuleERR_0015");

  // A row no wider than the smallest hole of the range, and a rule without a range.
  const double from[2] = {25.0, 40.0};
  selection->SetParameterRange(0, flags, from);
  const double narrow = 24.0;
  rule->SetParameter("Diameter1", 1, &narrow);
  rule->SetSwitchPosition("Diameter1", 1);
  int type = 0;
  EXPECT_EQ(CheckKey(rule, test.studio, &type), "RuleERR_0045");
  EXPECT_EQ(type, 3);
  const double wide = 26.0;
  rule->SetParameter("Diameter1", 1, &wide);
  EXPECT_EQ(CheckKey(rule, test.studio), "");
  rule->SetSelection(nullptr);
  EXPECT_EQ(CheckKey(rule, test.studio, &type), "RuleERR_0007");
  EXPECT_EQ(type, 2);
}

TEST_F(Plate, ARowGivenByItsDiameterIsAsHighAsTheRingBeyondTheHoleAndTheRowsBeforeIt)
{
  // The hole is 20 across. A row diameter inside it leaves the hole without a spec.
  WasherRun run(*this, test.studio, holes, 2, 1.5);
  const double inside = 16.0;
  run.rule->SetParameter("Diameter1", 1, &inside);
  run.rule->SetSwitchPosition("Diameter1", 1);
  ASSERT_EQ(run.rule->Execute(test.studio, VyrQelRulePhaseBeforeMesh), S_OK);
  EXPECT_EQ(holes[0]->GetActiveSpec(), nullptr);

  // Rows out to 26 and 30: 3 mm, then the 2 mm left to 30. A mesh of triangles keeps the heights;
  // any other is measured between the sides of the ring of 12 nodes, cos(pi / 12) of the corners.
  const double diameters[2] = {26.0, 30.0};
  run.rule->SetParameter("Diameter1", 1, &diameters[0]);
  run.rule->SetParameter("Diameter2", 1, &diameters[1]);
  run.rule->SetSwitchPosition("Diameter2", 1);
  const int count = 12;
  run.rule->SetParameter("NbElements", 1, &count);
  for (const int simplexOnly : {1, 0})
  {
    SCOPED_TRACE(simplexOnly);
    test.studio->SetSimplexOnly(simplexOnly);
    ASSERT_EQ(run.rule->Execute(test.studio, VyrQelRulePhaseBeforeMesh), S_OK);
    VyrIQelStSpec* spec = holes[0]->GetActiveSpec();
    ASSERT_NE(spec, nullptr);
    const double ratio = simplexOnly ? 1.0 : std::cos(kPi / count);
    const std::vector<double> heights = Heights(spec);
    ASSERT_EQ(heights.size(), 2u);
    EXPECT_NEAR(heights[0], 3.0 / ratio, 1e-9);
    EXPECT_NEAR(heights[1], 2.0 / ratio, 1e-9);
    ASSERT_EQ(manager->DeleteSpec(spec, 0, 1), S_OK);
    ASSERT_EQ(holes[0]->GetActiveSpec(), nullptr);
  }
}

TEST_F(Plate, WithoutAnImposedCountARowGivenByItsDiameterIsMeasuredOnTheWashersOwnCount)
{
  // The node count that turns the ring's height into a height between sides comes from the washer
  // of a round hole, else from the perimeter at the mesh size, made even where the studio asks.
  struct Case
  {
    bool round;
    int parity;
    int rows;  // 2: a first row of height 1.5, then one out to diameter 30; 1: one out to 26
  };
  // At a size of 4 the perimeter of 62.8 makes an odd count of 15.
  const double size = 4.0;
  test.studio->SetMeshSizes(size, kMinSize, 20.0);
  double perimeter = 0.0;
  ASSERT_EQ(VyrQelStServices::ComputeLength(holes[0], perimeter), S_OK);
  const double smallest = kMinSize + 5.0 * test.studio->GetGeometricTolerance();
  for (const Case& c : {Case{true, 0, 2}, Case{false, 0, 1}, Case{false, 1, 1}})
  {
    SCOPED_TRACE(testing::Message() << c.round << c.parity << c.rows);
    services->round = c.round;
    test.studio->SetParityMode(c.parity);
    WasherRun run(*this, test.studio, holes, c.rows, 1.5);
    const double outer = c.rows == 2 ? 30.0 : 26.0;
    const char* row = c.rows == 2 ? "Diameter2" : "Diameter1";
    run.rule->SetParameter(row, 1, &outer);
    run.rule->SetSwitchPosition(row, 1);
    ASSERT_EQ(run.rule->Execute(test.studio, VyrQelRulePhaseBeforeMesh), S_OK);
    VyrIQelStSpec* spec = holes[0]->GetActiveSpec();
    ASSERT_NE(spec, nullptr);

    // Only rows given by their diameter are taken from what lies before them.
    const double ring = VyrQelMath::DiameterToHeight(20.0, outer);
    double heights[3] = {kMinSize, kMinSize, kMinSize};
    heights[0] = c.rows == 2 ? 1.5 : ring;
    if (c.rows == 2)
      heights[1] = ring;
    int n = c.round ? VyrQelMath::NbNodesForWasher(10.0, c.rows, heights, size, smallest)
                    : VyrQelMath::ComputeNumberOfNode(perimeter, size);
    if (c.parity)
      n = VyrQelMath::Parity(n, perimeter, size, 1);
    ASSERT_GT(n, 0);
    const std::vector<double> got = Heights(spec);
    ASSERT_EQ(got.size(), static_cast<std::size_t>(c.rows));
    EXPECT_NEAR(got.back(), ring / VyrQelMath::HeightToLength(n), 1e-9);
    if (c.rows == 2)
    {
      EXPECT_EQ(got[0], 1.5);
    }
    ASSERT_EQ(manager->DeleteSpec(spec, 0, 1), S_OK);
  }
  test.studio->SetParityMode(0);
  test.studio->SetMeshSizes(kMeshSize, kMinSize, 20.0);
}

TEST_F(Plate, OnAFaceContourTheRecognitionSaysHowManyRowsAWasherKeepsAndAFlangeHoleGetsNone)
{
  WasherRun run(*this, test.studio, holes, 3, 1.5);
  struct Case
  {
    bool round;
    bool fit;
    int layers;
    std::size_t rows;  // 0: no spec
  };
  // A round hole keeps the count the support allows, three at most; any other keeps one row.
  for (const Case& c : {Case{true, true, 0, 3}, Case{true, true, 2, 2}, Case{true, true, 5, 3},
                        Case{false, true, 0, 1}, Case{true, false, 0, 0}})
  {
    SCOPED_TRACE(testing::Message() << c.round << c.fit << c.layers);
    services->round = c.round;
    services->fit = c.fit;
    services->layers = c.layers;
    ASSERT_EQ(run.rule->Execute(test.studio, VyrQelRulePhaseBeforeMesh), S_OK);
    VyrIQelStSpec* spec = holes[0]->GetActiveSpec();
    if (c.rows == 0)
    {
      EXPECT_EQ(spec, nullptr);
      continue;
    }
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(Heights(spec).size(), c.rows);
    ASSERT_EQ(manager->DeleteSpec(spec, 0, 1), S_OK);
  }
}

TEST_F(Plate, TheWasherRuleTakesItsDefaultsFromThePreferencesAndSaysWhatItDoes)
{
  VyrIQelRule* rule = nullptr;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelStMeshAroundHoleRule", rule), S_OK);
  auto* selection = new VyrQelFeatureSelection();
  selection->SetType(1);
  rule->SetSelection(selection);
  selection->Release();
  VyrSysPreferenceRepository* preferences = VyrSysPreferenceRepository::Create("HoleRuleTest");
  preferences->WritePreference("VyrQelStMeshAroundHoleRuleMaxDiameterValue", 12.0);
  preferences->WritePreference("VyrQelStMeshAroundHoleRuleNbRows", 2);
  EXPECT_EQ(rule->InitializeFromSetting(nullptr), E_INVALIDARG);
  ASSERT_EQ(rule->InitializeFromSetting(preferences), S_OK);

  unsigned char flags[2] = {};
  double range[2] = {};
  ASSERT_EQ(selection->GetParameterRange(0, flags, range), S_OK);
  EXPECT_EQ(flags[0], 1);
  EXPECT_EQ(flags[1], 1);
  EXPECT_EQ(range[0], 0.0);
  EXPECT_EQ(range[1], 12.0);
  double height = 0.0;
  ASSERT_EQ(rule->GetParameter("Heigth1", 1, &height), S_OK);
  EXPECT_EQ(height, 3.9);
  unsigned char on = 1;
  rule->IsSwitchOn("Heigth1", on);
  EXPECT_EQ(on, 0);  // the first row takes the minimum size
  rule->IsSwitchOn("Heigth2", on);
  EXPECT_EQ(on, 1);

  VyrUnicodeString help;
  ASSERT_EQ(rule->BuildShortHelp(help, nullptr), S_OK);
  const std::string text = help.Str();
  EXPECT_EQ(text.find("Mesh around hole: Diameter=["), 0u) << text;
  EXPECT_NE(text.find("12"), std::string::npos) << text;
  EXPECT_NE(text.find(")"), std::string::npos) << text;
  rule->Release();
}

namespace
{
// The washer rule of oblong holes, run on the plate's studio with one recognised oblong feature.
struct OblongRun
{
  OblongRun(VyrIQelStudio* studio, VyrIQelStPartition* hole, int nbRows)
  {
    VyrQelRulesSet* made = nullptr;
    EXPECT_EQ(VyrQelRulesSetServicesPrivate::ReadFromBuffer("<RulesSet type=\"VyrQelRules\"></RulesSet>", made), S_OK);
    rules.Attach(made);
    auto* feature = new VyrQelGeometricFeature();
    feature->SetShape(11);
    const double sizes[4] = {20.0, 20.0, 20.0, 20.0};
    feature->SetGeometricParameters(2, sizes);
    VyrRawCollint tags;
    tags.Append(static_cast<int>(hole->GetTag()));
    feature->SetSupports(tags, VyrRawCollint(), nullptr, 1);
    rules->AddGeometricFeature(feature);
    feature->Release();
    studio->SetRulesSet(rules);

    EXPECT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelStMeshAroundOblongHoleRule", rule), S_OK);
    auto* selection = new VyrQelFeatureSelection();
    selection->SetType(11);
    const unsigned char flags[2] = {1, 1};
    const double range[2] = {0.0, 30.0};
    selection->SetParameterRange(0, flags, range);
    selection->SetParameterRange(1, flags, range);
    rule->SetSelection(selection);
    selection->Release();
    rule->SetParameter("NbRows", 1, &nbRows);
  }
  ~OblongRun()
  {
    if (rule)
      rule->Release();
  }
  OblongRun(const OblongRun&) = delete;
  OblongRun& operator=(const OblongRun&) = delete;

  VyrQelRulesSet_var rules;
  VyrIQelRule* rule = nullptr;
};
}  // namespace

TEST_F(Plate, TheOblongRuleAsksForParityOnAOneEdgeHoleAndWritesNoWasherMode)
{
  OblongRun run(test.studio, holes[0], 1);
  VyrIQelRule* rule = run.rule;
  EXPECT_EQ(rule->Execute(test.studio, VyrQelRulePhaseBeforeMesh), S_OK);
  VyrIQelStSpec* spec = holes[0]->GetActiveSpec();
  ASSERT_NE(spec, nullptr);
  EXPECT_TRUE(spec->GetImpl()->IsAKindOf("VyrQelStudioHoleSpec"));
  EXPECT_EQ(Integer(spec, "ForceParity"), 1);
  int washer = 0;
  spec->GetNumberOfValues(VyrUnicodeString("WasherMode"), washer);
  EXPECT_EQ(washer, 0);
  EXPECT_EQ(Heights(spec), std::vector<double>{kMinSize});  // no height switched on

  VyrUnicodeString text;
  ASSERT_EQ(rule->DisplayText(text, nullptr), S_OK);
  EXPECT_EQ(text.Str().find("diameter=["), 0u) << text.Str();
  EXPECT_NE(text.Str().find("width=["), std::string::npos) << text.Str();
}

TEST_F(Plate, TheOblongRuleChecksItsCountsRowsHeightsAndBothRangesWithoutAStudio)
{
  OblongRun run(test.studio, holes[0], 1);
  VyrIQelRule* rule = run.rule;
  const auto key = [rule]()
  {
    VyrQelError* error = nullptr;
    EXPECT_EQ(rule->CheckDefinition(nullptr, error, nullptr), S_OK);
    if (!error)
      return std::string();
    const std::string found = error->GetKey();
    error->Release();
    return found;
  };
  EXPECT_EQ(key(), "RuleERR_0017");  // neither edge count given
  const int imposed = 12;
  rule->SetParameter("NbElements", 1, &imposed);
  EXPECT_EQ(key(), "");

  // A height switched on must be positive; one switched off is not looked at.
  const double negative = -1.0;
  rule->SetParameter("Heigth3", 1, &negative);
  EXPECT_EQ(key(), "");
  rule->SetSwitchPosition("Heigth3", 1);
  EXPECT_EQ(key(), "RuleERR_0001");
  rule->SetSwitchPosition("Heigth3", 0);

  // The length range is checked before the width range.
  VyrQelFeatureSelection* selection = nullptr;
  rule->GetSelection(selection);
  ASSERT_NE(selection, nullptr);
  const unsigned char flags[2] = {1, 1};
  struct Case
  {
    std::array<double, 2> length;
    std::array<double, 2> width;
    const char* key;
  };
  for (const Case& c : {Case{{0, 30}, {30, 10}, "RuleERR_0015"}, Case{{-2, 30}, {30, 10}, "RuleERR_0014"},
                        Case{{0, 30}, {-2, 10}, "RuleERR_0014"}, Case{{30, 10}, {0, 30}, "RuleERR_0015"},
                        Case{{0, 30}, {0, 30}, ""}})
  {
    SCOPED_TRACE(c.key);
    selection->SetParameterRange(0, flags, c.length.data());
    selection->SetParameterRange(1, flags, c.width.data());
    EXPECT_EQ(key(), c.key);
  }
  // Without ranges at all the rule says so.
  selection->AddRef();
  rule->SetSelection(nullptr);
  EXPECT_EQ(key(), "RuleERR_0007");
  rule->SetSelection(selection);
  selection->Release();

  // Rows must be positive too.
  const int none = 0;
  rule->SetParameter("NbRows", 1, &none);
  EXPECT_EQ(key(), "RuleERR_0001");
}

TEST_F(Plate, TheOblongRuleTakesItsRangesAndRowsFromThePreferencesAndSaysWhatItDoes)
{
  VyrIQelRule* rule = nullptr;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelStMeshAroundOblongHoleRule", rule), S_OK);
  auto* selection = new VyrQelFeatureSelection();
  selection->SetType(11);
  rule->SetSelection(selection);
  selection->Release();
  VyrSysPreferenceRepository* preferences = VyrSysPreferenceRepository::Create("OblongHoleRuleTest");
  preferences->WritePreference("VyrQelStMeshAroundOblongHoleRuleMaxWidthValue", 6.0);
  preferences->WritePreference("VyrQelStMeshAroundOblongHoleRuleMinLength", 0);
  preferences->WritePreference("VyrQelStMeshAroundOblongHoleRuleNbRows", 2);
  preferences->WritePreference("VyrQelStMeshAroundOblongHoleRuleHeigth2", 2.5);
  EXPECT_EQ(rule->InitializeFromSetting(nullptr), E_INVALIDARG);
  ASSERT_EQ(rule->InitializeFromSetting(preferences), S_OK);

  // The length keeps its default maximum of 10 and loses its minimum; the width takes 6.
  unsigned char flags[2] = {};
  double range[2] = {};
  ASSERT_EQ(selection->GetParameterRange(0, flags, range), S_OK);
  EXPECT_EQ(flags[0], 0);
  EXPECT_EQ(flags[1], 1);
  EXPECT_EQ(range[1], 10.0);
  ASSERT_EQ(selection->GetParameterRange(1, flags, range), S_OK);
  EXPECT_EQ(flags[0], 1);
  EXPECT_EQ(flags[1], 1);
  EXPECT_EQ(range[0], 0.0);
  EXPECT_EQ(range[1], 6.0);
  int rows = 0;
  ASSERT_EQ(rule->GetParameter("NbRows", 1, &rows), S_OK);
  EXPECT_EQ(rows, 2);
  double height = 0.0;
  ASSERT_EQ(rule->GetParameter("Heigth2", 1, &height), S_OK);
  EXPECT_EQ(height, 2.5);
  ASSERT_EQ(rule->GetParameter("Heigth1", 1, &height), S_OK);
  EXPECT_EQ(height, 3.9);
  unsigned char on = 1;
  rule->IsSwitchOn("Heigth1", on);
  EXPECT_EQ(on, 0);
  rule->IsSwitchOn("Heigth3", on);
  EXPECT_EQ(on, 1);

  VyrUnicodeString help;
  ASSERT_EQ(rule->BuildShortHelp(help, nullptr), S_OK);
  const std::string text = help.Str();
  EXPECT_EQ(text.find("Mesh around oblong hole: diameter=["), 0u) << text;
  EXPECT_NE(text.find("width=["), std::string::npos) << text;
  EXPECT_NE(text.find("6"), std::string::npos) << text;
  rule->Release();
}

TEST_F(Plate, TheOblongRuleKeepsItsRowsOnTheContourOfAFace)
{
  // The hole is the contour of a face: an oblong hole keeps its rows without a roundness test.
  OblongRun run(test.studio, holes[0], 2);
  const double height = 2.5;
  run.rule->SetParameter("Heigth2", 1, &height);
  run.rule->SetSwitchPosition("Heigth2", 1);
  ASSERT_EQ(run.rule->Execute(test.studio, VyrQelRulePhaseBeforeMesh), S_OK);
  VyrIQelStSpec* spec = holes[0]->GetActiveSpec();
  ASSERT_NE(spec, nullptr);
  EXPECT_EQ(Heights(spec), (std::vector<double>{kMinSize, 2.5}));
}

TEST_F(Plate, TheHolePartitioningLoadsTheHoleDomainAndCutsABoxThatFollowsEdges)
{
  WasherRun run(*this, test.studio, holes, 1, 1.5);
  test.studio->SetMeshSizes(25.0, 1.0, 50.0);
  auto* subsets = new VyrQelStudioSubsetManager();
  ASSERT_EQ(subsets->Initialize(test.studio), S_OK);
  subsets->Release();  // the studio keeps it

  VyrQelStHolePartitionning partitioning(test.studio);
  EXPECT_EQ(partitioning.ComputeHolePartitionning(), E_FAIL);  // nothing analysed yet
  ASSERT_EQ(partitioning.Analyze(nullptr, nullptr), S_OK);
  EXPECT_EQ(partitioning.GetNumberOfHoleBoxes(), 1);
  EXPECT_EQ(partitioning.Analyze(nullptr, nullptr), S_OK);  // once only
  ASSERT_EQ(partitioning.LoadDomains(), S_OK);
  VyrIQelStudio* work = subsets->GetWorkStudio();
  ASSERT_NE(work, nullptr);
  int loaded = 0;
  for (VyrIQelStPartition* piece = work->GetFirstPartition(); piece; piece = piece->GetNext())
    loaded += piece->GetExported() == face ? 1 : 0;
  EXPECT_EQ(loaded, 1);
  // Loaded once: a second load finds the piece.
  ASSERT_EQ(partitioning.LoadDomains(), S_OK);
  loaded = 0;
  for (VyrIQelStPartition* piece = work->GetFirstPartition(); piece; piece = piece->GetNext())
    loaded += piece->GetExported() == face ? 1 : 0;
  EXPECT_EQ(loaded, 1);
  // The box's sides all run along the plate's edges and its corners are the plate's vertices:
  // nothing is cut.
  const unsigned int partitions = work->GetNumberOfPartitions(1);
  EXPECT_EQ(partitioning.ComputeHolePartitionning(), S_OK);
  EXPECT_EQ(work->GetNumberOfPartitions(1), partitions);
  EXPECT_EQ(partitioning.AddHoleSpecs(), S_OK);
}

TEST_F(Plate, AHolePartitioningWhoseAnalysisFailsSaysSoAndDoesNotAnalyseAgain)
{
  // Without a rule set the washer layers of the plate's hole cannot be read.
  ASSERT_EQ(test.studio->GetRulesSet(), nullptr);
  auto* subsets = new VyrQelStudioSubsetManager();
  ASSERT_EQ(subsets->Initialize(test.studio), S_OK);
  subsets->Release();  // the studio keeps it

  VyrQelStHolePartitionning analysed(test.studio);
  EXPECT_EQ(analysed.Analyze(nullptr, nullptr), E_FAIL);
  // The box manager stays: the analysis is not run again.
  EXPECT_EQ(analysed.Analyze(nullptr, nullptr), S_OK);
  EXPECT_EQ(analysed.GetNumberOfHoleBoxes(), 0);

  // The whole run goes on past the failed analysis and says it did not all succeed.
  VyrQelStHolePartitionning run(test.studio);
  EXPECT_EQ(run.Compute(nullptr, nullptr), S_FALSE);
  EXPECT_EQ(run.GetNumberOfHoleBoxes(), 0);
  EXPECT_EQ(run.Compute(nullptr, nullptr), S_OK);
}

namespace
{
// Gives the studio a subset manager of its own, which the studio keeps; null when it refuses it.
VyrQelStudioSubsetManager* GiveSubsetManager(VyrIQelStudio* studio)
{
  auto* subsets = new VyrQelStudioSubsetManager();
  const HRESULT given = subsets->Initialize(studio);
  EXPECT_EQ(given, S_OK);
  subsets->Release();  // the studio keeps it
  return given == S_OK ? subsets : nullptr;
}

// Loads the hole partitioning's domains into the subset manager's work studio and finds there the
// piece that stands for the hole.
void LoadHolePiece(VyrQelStHolePartitionning& partitioning, VyrQelStudioSubsetManager& subsets,
                   VyrIQelStPartition* hole, VyrIQelStudio*& work, VyrIQelStPartition*& piece)
{
  ASSERT_EQ(partitioning.Analyze(nullptr, nullptr), S_OK);
  ASSERT_EQ(partitioning.LoadDomains(), S_OK);
  work = subsets.GetWorkStudio();
  ASSERT_NE(work, nullptr);
  for (VyrIQelStPartition* p = work->GetFirstPartition(); p && !piece; p = p->GetNext())
    if (p->GetExported() == hole)
      piece = p;
  ASSERT_NE(piece, nullptr);
}
}  // namespace

TEST_F(Plate, TheHolePartitioningCarriesHoleSpecsAndFeaturesOverToThePieces)
{
  WasherRun run(*this, test.studio, holes, 1, 1.5);
  test.studio->SetMeshSizes(25.0, 1.0, 50.0);
  VyrQelStudioSubsetManager* subsets = GiveSubsetManager(test.studio);
  ASSERT_NE(subsets, nullptr);
  VyrQelStHolePartitionning partitioning(test.studio);
  VyrIQelStudio* work = nullptr;
  VyrIQelStPartition* piece = nullptr;
  ASSERT_NO_FATAL_FAILURE(LoadHolePiece(partitioning, *subsets, holes[0], work, piece));

  // A hole spec on the hole's piece reaches the hole, which has none, with its values.
  VyrIQelStSpec* old = nullptr;
  ASSERT_EQ(manager->CreateSpec("VyrQelStudioHoleSpecObj", old), S_OK);
  ASSERT_NE(old, nullptr);
  specs.push_back(old);
  old->SetStudio(work);
  VyrQelStListOfPartitions on;
  on.Add(piece);
  ASSERT_EQ(old->SetPartitions(on), S_OK);
  auto* held = dynamic_cast<VyrQelExtIStPartition*>(piece);
  ASSERT_NE(held, nullptr);
  ASSERT_EQ(held->AddSpec(old), S_OK);
  ASSERT_EQ(piece->ActiveSpec(old), S_OK);
  Reals(old, "SizeValue", {2.5});
  Set(old, "NbElements", 24);
  Set(old, "NbMinEdges", 6);
  Reals(old, "SizeLayers", {1.0, 1.5});
  ASSERT_EQ(piece->GetActiveSpec(), old);
  ASSERT_EQ(holes[0]->GetActiveSpec(), nullptr);
  EXPECT_EQ(partitioning.AddHoleSpecs(), S_OK);
  VyrIQelStSpec* carried = holes[0]->GetActiveSpec();
  ASSERT_NE(carried, nullptr);
  EXPECT_NE(carried, old);
  double size = 0.0;
  ASSERT_EQ(carried->GetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size), S_OK);
  EXPECT_EQ(size, 2.5);
  EXPECT_EQ(Integer(carried, "NbElements"), 24);
  EXPECT_EQ(Integer(carried, "NbMinEdges"), 6);
  EXPECT_EQ(Heights(carried), (std::vector<double>{1.0, 1.5}));
  // The hole has a spec now: nothing more is carried over.
  EXPECT_EQ(partitioning.AddHoleSpecs(), S_OK);
  EXPECT_EQ(holes[0]->GetActiveSpec(), carried);

  // The hole feature now stands on the hole's piece.
  ASSERT_EQ(partitioning.UpdateFeatureSupports(), S_OK);
  VyrQelList<VyrQelGeometricFeature> features;
  run.rules->GetGeometricFeatures(features, 1);
  ASSERT_EQ(features.Size(), 1);
  VyrRawCollint tags;
  VyrRawCollint second;
  ASSERT_EQ(features[0]->GetSupports(tags, second, nullptr, 0), S_OK);
  ASSERT_EQ(tags.Size(), 1);
  EXPECT_EQ(static_cast<unsigned int>(tags[1]), piece->GetTag());
}

TEST_F(Plate, AHoleFeatureWithoutASingleSupportStopsTheMoveOfTheFeatures)
{
  WasherRun run(*this, test.studio, holes, 1, 1.5);
  test.studio->SetMeshSizes(25.0, 1.0, 50.0);
  VyrQelStudioSubsetManager* subsets = GiveSubsetManager(test.studio);
  ASSERT_NE(subsets, nullptr);
  VyrQelStHolePartitionning partitioning(test.studio);
  VyrIQelStudio* work = nullptr;
  VyrIQelStPartition* piece = nullptr;
  ASSERT_NO_FATAL_FAILURE(LoadHolePiece(partitioning, *subsets, holes[0], work, piece));

  // A second hole feature that stands on the hole and on the face.
  auto* both = new VyrQelGeometricFeature();
  both->SetShape(1);
  VyrRawCollint two;
  two.Append(static_cast<int>(holes[0]->GetTag()));
  two.Append(static_cast<int>(face->GetTag()));
  both->SetSupports(two, VyrRawCollint(), nullptr, 1);
  run.rules->AddGeometricFeature(both);
  both->Release();

  // The washer's feature, the first, is moved; the second one stops the move and keeps its supports.
  EXPECT_EQ(partitioning.UpdateFeatureSupports(), E_FAIL);
  VyrQelList<VyrQelGeometricFeature> features;
  run.rules->GetGeometricFeatures(features, 1);
  ASSERT_EQ(features.Size(), 2);
  std::vector<std::vector<unsigned int>> supports;
  for (int i = 0; i < features.Size(); ++i)
  {
    VyrRawCollint tags;
    VyrRawCollint second;
    ASSERT_EQ(features[i]->GetSupports(tags, second, nullptr, 0), S_OK);
    std::vector<unsigned int> of;
    for (int k = 1; k <= tags.Size(); ++k)
      of.push_back(static_cast<unsigned int>(tags[k]));
    supports.push_back(of);
  }
  EXPECT_EQ(supports[0], (std::vector<unsigned int>{piece->GetTag()}));
  EXPECT_EQ(supports[1], (std::vector<unsigned int>{holes[0]->GetTag(), face->GetTag()}));
}

TEST_F(Plate, TheLayersOfABoxComeFromTheWasherRuleOfItsHole)
{
  WasherRun run(*this, test.studio, holes, 3, 1.5);
  const double heights[2] = {2.5, 3.5};
  run.rule->SetParameter("Heigth2", 1, &heights[0]);
  run.rule->SetParameter("Heigth3", 1, &heights[1]);
  run.rule->SetSwitchPosition("Heigth2", 1);
  run.rule->SetSwitchPosition("Heigth3", 1);
  ASSERT_EQ(run.rules->AddRule(run.rule), S_OK);

  // Eligibility for a washer: a feature that recognition marked unfit has none.
  VyrQelList<VyrQelGeometricFeature> features;
  run.rules->GetGeometricFeatures(features, 1);
  ASSERT_EQ(features.Size(), 1);
  EXPECT_TRUE(VyrQelTopologyServices::IsEligibleForWasher(features[0], holes[0], 2));
  EXPECT_FALSE(VyrQelTopologyServices::IsEligibleForWasher(nullptr, holes[0], 2));

  VyrQelStBoxAroundHoleManager manager(test.studio);
  ASSERT_EQ(manager.Initialize(2), S_OK);
  const VyrQelStHoleLayerTable* table = manager.GetLayerTable();
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->NbHoles, 1);
  const int index = table->FindHoleInd(holes[0]->GetTag());
  ASSERT_EQ(index, 0);
  EXPECT_EQ(table->FindHoleInd(holes[0]->GetTag() + 1000), -1);
  // The contour is not known to be round here: of the three rows only the first is kept.
  EXPECT_EQ(table->LayerCounts[index], 1);
  EXPECT_EQ(table->LayerHeights[index][0], 1.5);
  EXPECT_EQ(table->LayerHeights[index][1], 0.0);
  ASSERT_EQ(manager.Compute(nullptr, nullptr), S_OK);
  ASSERT_EQ(manager.GetNumberOfBoxes(), 1);
  // Hole 20, two mesh sizes of 5 and twice the row of 1.5.
  EXPECT_NEAR(manager.GetBox(0)->GlobalSize, 33.0, 0.1);
  EXPECT_NEAR(manager.GetBox(0)->WasherSize, 23.0, 0.1);

  features[0]->SetVariant(1);
  EXPECT_FALSE(VyrQelTopologyServices::IsEligibleForWasher(features[0], holes[0], 2));
  VyrQelStBoxAroundHoleManager unfit(test.studio);
  ASSERT_EQ(unfit.Initialize(2), S_OK);
  EXPECT_EQ(unfit.GetLayerTable()->LayerCounts[0], 0);
}

TEST_F(Plate, TheFirstWasherRuleThatCoversAHolesFeatureGivesItsLayers)
{
  WasherRun run(*this, test.studio, holes, 1, 1.5);
  // A rule that holds its selection's range of diameters and asks for one row of that height.
  std::vector<VyrIQelRule*> made;
  const auto rule = [&](double from, double to, double height, bool selected = true) {
    VyrIQelRule* r = nullptr;
    EXPECT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelStMeshAroundHoleRule", r), S_OK);
    if (!r)
      return;
    made.push_back(r);
    if (selected)
    {
      auto* selection = new VyrQelFeatureSelection();
      selection->SetType(1);
      const unsigned char flags[2] = {1, 1};
      const double range[2] = {from, to};
      selection->SetParameterRange(0, flags, range);
      r->SetSelection(selection);
      selection->Release();
    }
    const int rows = 1;
    r->SetParameter("NbRows", 1, &rows);
    r->SetParameter("Heigth1", 1, &height);
    r->SetSwitchPosition("Heigth1", 1);
    EXPECT_EQ(run.rules->AddRule(r), S_OK);
  };
  const auto feature = [&](std::vector<int> supports) {
    auto* f = new VyrQelGeometricFeature();
    f->SetShape(1);
    const double diameter[2] = {20.0, 20.0};
    f->SetGeometricParameters(1, diameter);
    VyrRawCollint tags;
    for (const int t : supports)
      tags.Append(t);
    f->SetSupports(tags, VyrRawCollint(), nullptr, 1);
    run.rules->AddGeometricFeature(f);
    f->Release();
  };
  const auto layers = [&](double& height) {
    VyrQelStBoxAroundHoleManager manager(test.studio);
    const HRESULT read = manager.Initialize(2);
    const VyrQelStHoleLayerTable* table = manager.GetLayerTable();
    const int index = table ? table->FindHoleInd(holes[0]->GetTag()) : -1;
    height = index >= 0 ? table->LayerHeights[index][0] : -1.0;
    return std::make_pair(read, index >= 0 ? table->LayerCounts[index] : -1);
  };

  // A rule without selection cannot be read.
  rule(0.0, 0.0, 1.0, false);
  double height = 0.0;
  EXPECT_EQ(layers(height).first, E_FAIL);
  ASSERT_EQ(run.rules->RemoveRule(made.back()), S_OK);

  // A rule for holes of 30 to 40 does not cover the hole of 20: the next rule decides. A feature
  // on no partition of the studio is passed over.
  rule(30.0, 40.0, 4.0);
  rule(0.0, 30.0, 2.5);
  rule(0.0, 30.0, 3.5);
  feature({9999});
  EXPECT_EQ(layers(height), std::make_pair(S_OK, 1));
  EXPECT_EQ(height, 2.5);

  // Nor can a feature on two partitions.
  feature({static_cast<int>(holes[0]->GetTag()), static_cast<int>(face->GetTag())});
  EXPECT_EQ(layers(height).first, E_FAIL);
  for (VyrIQelRule* r : made)
    r->Release();
}

TEST_F(Plate, ABoxKeepsAtMostThreeLayersWhateverTheSpecOrRuleAsks)
{
  WasherRun run(*this, test.studio, holes, 5, 1.5);
  ASSERT_EQ(run.rules->AddRule(run.rule), S_OK);
  ASSERT_EQ(run.rule->Execute(test.studio, VyrQelRulePhaseBeforeMesh), S_OK);
  VyrIQelStSpec* spec = holes[0]->GetActiveSpec();
  ASSERT_NE(spec, nullptr);

  // The hole's specification refuses five layer heights and keeps the three the rule gave it.
  const double five[5] = {1.0, 2.0, 3.0, 4.0, 5.0};
  EXPECT_TRUE(FAILED(spec->SetLocalSpecification(VyrUnicodeString("SizeLayers"), 5, five)));
  const std::vector<double> heights = Heights(spec);
  ASSERT_EQ(heights.size(), 3u);
  {
    VyrQelStBoxAroundHoleManager manager(test.studio);
    ASSERT_EQ(manager.Initialize(1), S_OK);
    const VyrQelStHoleLayerTable* table = manager.GetLayerTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->LayerCounts[0], 3);
    EXPECT_EQ(table->LayerHeights[0][2], heights[2]);
    ASSERT_EQ(manager.Compute(nullptr, nullptr), S_OK);
    ASSERT_EQ(manager.GetNumberOfBoxes(), 1);
    // Hole 20, two mesh sizes of 5 and twice the three layers.
    const double layers = heights[0] + heights[1] + heights[2];
    EXPECT_NEAR(manager.GetBox(0)->GlobalSize, 30.0 + 2.0 * layers, 0.1);
    EXPECT_NEAR(manager.GetBox(0)->WasherSize, 20.0 + 2.0 * layers, 0.1);
    // Run again, the manager builds its boxes anew instead of adding to them.
    ASSERT_EQ(manager.Compute(nullptr, nullptr), S_OK);
    EXPECT_EQ(manager.GetNumberOfBoxes(), 1);
  }

  // Five rows asked by the rule: never more than three are read, and on this contour one is kept.
  VyrQelStBoxAroundHoleManager manager(test.studio);
  ASSERT_EQ(manager.Initialize(2), S_OK);
  const VyrQelStHoleLayerTable* table = manager.GetLayerTable();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->LayerCounts[0], 1);
  EXPECT_EQ(table->LayerHeights[0][0], 1.5);
}

TEST_F(UnequalHalves, EachEdgeOfAHoleSpecHasItsOwnAbscissas)
{
  // A size drives the two edges of 20.9 and 41.9 mm: they get different counts, and each edge
  // answers its own abscissas, evenly spaced along it.
  VyrIQelStSpec* spec = Spec("VyrQelStudioHoleSpecObj");
  Reals(spec, "SizeValue", {5.0});
  Set(spec, "NbElements", 1);
  Reals(spec, "SizeLayers", {2.0});
  const int first = EdgeCount(spec, holes[0]);
  const int second = EdgeCount(spec, holes[1]);
  EXPECT_LT(first, second);
  for (VyrIQelStPartition* hole : holes)
  {
    const int edges = EdgeCount(spec, hole);
    int count = 0;
    double* abscissas = nullptr;
    ASSERT_EQ(spec->ComputeAbscissa(hole, count, abscissas), S_OK);
    ASSERT_EQ(count, edges - 1);
    for (int i = 0; i < count; ++i)
      EXPECT_NEAR(abscissas[i], (i + 1.0) / edges, 2e-3) << i;
    delete[] abscissas;
  }
}

TEST_F(Plate, TheHoleSpecLoadsItsCountAndAtMostThreeRows)
{
  struct Case
  {
    int rows;
    HRESULT result;
    int heights;
  };
  for (const Case& c : {Case{2, S_OK, 2}, Case{3, S_OK, 3}, Case{4, E_FAIL, 0}, Case{-1, E_FAIL, 0}})
  {
    SCOPED_TRACE(c.rows);
    VyrIQelLocalSpecification* local = nullptr;
    ASSERT_EQ(VyrQelLocalSpecificationServices::Create("VyrQelStudioHoleSpec", nullptr, "Mesh", "hole", host.part,
                                                       local),
              S_OK);
    VyrIQelLocalSpecification_var held;
    held.Attach(local);
    local->SetAttribute("NbElements", 18);
    local->SetAttribute("NbRows", c.rows);
    local->SetAttribute("Heigth1", 1.0);
    local->SetAttribute("Heigth2", 2.0);
    local->SetAttribute("Heigth3", 3.0);
    VyrIQelStSpec_var spec;
    spec.CastTo(local, IID_VyrIQelStSpec);
    ASSERT_TRUE(spec);
    spec->SetStudio(test.studio);
    EXPECT_EQ(spec->LoadAttributes(local), c.result);
    if (FAILED(c.result))
      continue;
    EXPECT_EQ(Integer(spec, "NbElements"), 18);
    EXPECT_EQ(Heights(spec).size(), static_cast<std::size_t>(c.heights));
  }
}

TEST_F(Plate, TheHoleSpecsExtraLayerIsAFourthRowAfterThreeOnly)
{
  // The extra layer is read once a process: the check runs in a process of its own, which sets it
  // first. Three rows get a fourth of 0.5; two rows stay two.
  const auto loads = [this]() {
    ::setenv("VyrQelStudioHoleExtraLayer", "0.5", 1);
    for (const int rows : {3, 2})
    {
      VyrIQelLocalSpecification* local = nullptr;
      if (FAILED(VyrQelLocalSpecificationServices::Create("VyrQelStudioHoleSpec", nullptr, "Mesh", "hole", host.part,
                                                          local)))
        return 1;
      VyrIQelLocalSpecification_var held;
      held.Attach(local);
      local->SetAttribute("NbElements", 18);
      local->SetAttribute("NbRows", rows);
      local->SetAttribute("Heigth1", 1.0);
      local->SetAttribute("Heigth2", 2.0);
      local->SetAttribute("Heigth3", 3.0);
      VyrIQelStSpec_var spec;
      spec.CastTo(local, IID_VyrIQelStSpec);
      if (!spec)
        return 2;
      spec->SetStudio(test.studio);
      if (spec->LoadAttributes(local) != S_OK)
        return 3;
      const std::vector<double> expected =
          rows == 3 ? std::vector<double>{1.0, 2.0, 3.0, 0.5} : std::vector<double>{1.0, 2.0};
      if (Heights(spec) != expected)
        return 4;
      if (Integer(spec, "NbRows") != static_cast<int>(expected.size()))
        return 5;
    }
    return 0;
  };
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child ends without the exit handlers: the fixture's plate is still held then, and a leak
  // check at exit would count it.
  EXPECT_EXIT(std::_Exit(loads()), testing::ExitedWithCode(0), "");
}

// The host's type chooses what drives the hole's edges: a count (types 0 and 2), the studio's mesh
// size (type 1, which needs the studio) or a size of its own (type 3).
TEST_F(Plate, TheHoleSpecTakesItsCountOrItsSizeByTheHostsType)
{
  struct Case
  {
    const char* what;
    int type;
    bool studio;
    HRESULT result;
    int count;    // -1: none written
    double size;  // -1: none written
  };
  const Case cases[] = {
      {"a count", 2, true, S_OK, 18, -1.0},
      {"the mesh size", 1, true, S_OK, -1, kMeshSize},
      {"the mesh size without a studio", 1, false, E_FAIL, -1, -1.0},
      {"a size of its own", 3, true, S_OK, -1, 2.5},
      {"another type", 7, true, S_OK, -1, -1.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    VyrIQelLocalSpecification* local = nullptr;
    ASSERT_EQ(VyrQelLocalSpecificationServices::Create("VyrQelStudioHoleSpec", nullptr, "Mesh", "hole",
                                                       host.part, local),
              S_OK);
    VyrIQelLocalSpecification_var held;
    held.Attach(local);
    local->SetAttribute("Type", c.type);
    local->SetAttribute("NbElements", 18);
    local->SetAttribute("Size", 2.5);
    local->SetAttribute("NbRows", 1);
    local->SetAttribute("Heigth1", 1.0);
    VyrIQelStSpec_var spec;
    spec.CastTo(local, IID_VyrIQelStSpec);
    ASSERT_TRUE(spec);
    spec->SetStudio(c.studio ? test.studio : nullptr);
    EXPECT_EQ(spec->LoadAttributes(local), c.result);
    EXPECT_EQ(Integer(spec, "NbElements"), c.count);
    double size = -1.0;
    spec->GetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size);
    EXPECT_EQ(size, c.size);
    if (SUCCEEDED(c.result))
    {
      EXPECT_EQ(Heights(spec), std::vector<double>{1.0});
    }
  }
}

// A hole spec reloaded after its host specification changed from a size to a count holds the count
// only: a size left from the first load would mesh the hole by that size and ignore the count.
TEST_F(Plate, AHoleSpecReloadedFromItsHostKeepsOnlyWhatTheHostNowAsks)
{
  VyrIQelLocalSpecification* local = nullptr;
  ASSERT_EQ(VyrQelLocalSpecificationServices::Create("VyrQelStudioHoleSpec", nullptr, "Mesh", "hole",
                                                     host.part, local),
            S_OK);
  VyrIQelLocalSpecification_var held;
  held.Attach(local);
  local->SetAttribute("NbElements", 18);
  local->SetAttribute("Size", 2.5);
  local->SetAttribute("NbRows", 1);
  local->SetAttribute("Heigth1", 1.0);
  VyrIQelStSpec_var spec;
  spec.CastTo(local, IID_VyrIQelStSpec);
  ASSERT_TRUE(spec);
  spec->SetStudio(test.studio);
  const auto size = [&]() {
    double value = -1.0;
    spec->GetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &value);
    return value;
  };

  local->SetAttribute("Type", 3);
  ASSERT_EQ(spec->Load(), S_OK);
  EXPECT_EQ(size(), 2.5);
  EXPECT_EQ(Integer(spec, "NbElements"), -1);

  local->SetAttribute("Type", 2);
  ASSERT_EQ(spec->Load(), S_OK);
  EXPECT_EQ(Integer(spec, "NbElements"), 18);
  EXPECT_EQ(size(), -1.0);
  EXPECT_EQ(Heights(spec), std::vector<double>{1.0});
}

TEST_F(TwoHalves, ALayerSpecStandsOnlyBesideAFaceMesherThatMakesQuadrangles)
{
  VyrIQelStSpec* layers = Spec("VyrQelStudioBoundaryLayerSpecObj");
  Reals(layers, "SizeValue", {kMeshSize});
  Reals(layers, "SizeLayers", {1.0, 1.5});
  VyrQelStSpecState state = VyrQelStSpecUndetermined;
  ASSERT_EQ(layers->ComputeState(state), S_OK);
  EXPECT_EQ(state, VyrQelStSpecInvalid);  // no face mesher at all

  struct Case
  {
    const char* faceSpec;
    VyrQelStSpecState state;
    bool reported;
  };
  for (const Case& c : {Case{"VyrQelStudioDistributionSpecObj", VyrQelStSpecInvalid, true},
                        Case{"VyrQelStudioFrontQuadSpecObj", VyrQelStSpecValid, false}})
  {
    SCOPED_TRACE(c.faceSpec);
    VyrQelErrorServices::ClearReportedErrors();
    VyrIQelStSpec* face = nullptr;
    ASSERT_EQ(manager->CreateSpec(c.faceSpec, face), S_OK);
    specs.push_back(face);
    manager->SetDefaultSpec(face);
    layers->ResetComputation();
    ASSERT_EQ(layers->ComputeState(state), S_OK);
    EXPECT_EQ(state, c.state);
    bool reported = false;
    for (VyrError* error : VyrQelErrorServices::GetReportedErrors())
      reported = reported || error->GetKey() == "BoundaryLayerERR_0001";
    EXPECT_EQ(reported, c.reported);
  }
  // Valid, the specification reads its two rows and counts the edges of each half.
  EXPECT_EQ(EdgeCount(layers, holes[0]), EdgeCount(layers, holes[1]));
  EXPECT_EQ(layers->UpdateMesh(holes[0]), E_FAIL);
}

TEST_F(TwoHalves, AFaceBesideTheLayersThatCarriesAnotherSpecIsNamedInTheError)
{
  VyrIQelStSpec* quads = nullptr;
  ASSERT_EQ(manager->CreateSpec("VyrQelStudioFrontQuadSpecObj", quads), S_OK);
  specs.push_back(quads);
  manager->SetDefaultSpec(quads);
  VyrIQelStSpec* layers = Spec("VyrQelStudioBoundaryLayerSpecObj");
  Reals(layers, "SizeValue", {kMeshSize});
  Reals(layers, "SizeLayers", {1.0});

  VyrIQelStSpec* other = nullptr;
  ASSERT_EQ(manager->CreateSpec("VyrQelStudioDistributionSpecObj", other), S_OK);
  specs.push_back(other);
  other->SetStudio(test.studio);
  VyrQelStListOfPartitions on;
  on.Add(face);
  ASSERT_EQ(other->SetPartitions(on), S_OK);
  ASSERT_EQ(face->AddSpec(other), S_OK);
  face->ActiveSpec(other);
  ASSERT_EQ(face->GetActiveSpec(), other);
  ASSERT_FALSE(other->IsVolatile());

  VyrQelErrorServices::ClearReportedErrors();
  VyrQelStSpecState state = VyrQelStSpecUndetermined;
  ASSERT_EQ(layers->ComputeState(state), S_OK);
  EXPECT_EQ(state, VyrQelStSpecInvalid);
  VyrUnicodeString name;
  other->GetName(name);
  std::vector<std::string> parameters;
  for (VyrError* error : VyrQelErrorServices::GetReportedErrors())
    if (error->GetKey() == "BoundaryLayerERR_0002")
      for (const VyrUnicodeString& parameter : error->GetNLSDiagnosticParams())
        parameters.push_back(parameter.Str());
  EXPECT_EQ(parameters, std::vector<std::string>{name.Str()});
}

// A seam weld keeps rows of quadrangles too: without a face mesher that makes them it reports so,
// and a face beside it held by another spec is named in the error.
TEST_F(TwoHalves, ASeamWeldNeedsAQuadrangleMesherAndFacesFreeOfOtherSpecs)
{
  VyrBaseUnknown_var host;
  host.Attach(new VyrObject("VyrQelExternalCurveWeldLocalSpec", "VyrQelLocalSpecification_Memory"));
  VyrIQelStSpec_var weld(host.Get());
  ASSERT_TRUE(weld);
  weld->SetStudio(test.studio);
  VyrQelStListOfPartitions on;
  for (VyrIQelStPartition* hole : holes)
    on.Add(hole);
  ASSERT_EQ(weld->SetPartitions(on), S_OK);
  const int rows = 1;
  weld->SetLocalSpecification(VyrUnicodeString("NbRows"), 1, &rows);
  Reals(weld.Get(), "SizeLayers", {1.0});
  const auto keys = [&] {
    VyrQelErrorServices::ClearReportedErrors();
    VyrQelStSpecState state = VyrQelStSpecUndetermined;
    EXPECT_EQ(weld->ComputeState(state), S_OK);
    EXPECT_EQ(state, VyrQelStSpecInvalid);
    std::vector<std::string> found;
    for (VyrError* error : VyrQelErrorServices::GetReportedErrors())
      found.push_back(error->GetKey());
    return found;
  };
  EXPECT_EQ(keys(), std::vector<std::string>{"SeamWeldERR_0001"});  // no face mesher at all
  VyrIQelStSpec* distribution = nullptr;
  ASSERT_EQ(manager->CreateSpec("VyrQelStudioDistributionSpecObj", distribution), S_OK);
  specs.push_back(distribution);
  manager->SetDefaultSpec(distribution);
  EXPECT_EQ(keys(), std::vector<std::string>{"SeamWeldERR_0001"});

  VyrIQelStSpec* quads = nullptr;
  ASSERT_EQ(manager->CreateSpec("VyrQelStudioFrontQuadSpecObj", quads), S_OK);
  specs.push_back(quads);
  manager->SetDefaultSpec(quads);
  VyrIQelStSpec* other = nullptr;
  ASSERT_EQ(manager->CreateSpec("VyrQelStudioDistributionSpecObj", other), S_OK);
  specs.push_back(other);
  other->SetStudio(test.studio);
  VyrQelStListOfPartitions onFace;
  onFace.Add(face);
  ASSERT_EQ(other->SetPartitions(onFace), S_OK);
  ASSERT_EQ(face->AddSpec(other), S_OK);
  face->ActiveSpec(other);
  ASSERT_EQ(keys(), std::vector<std::string>{"SeamWeldERR_0002"});
  VyrUnicodeString name;
  other->GetName(name);
  std::vector<std::string> parameters;
  for (VyrError* error : VyrQelErrorServices::GetReportedErrors())
    for (const VyrUnicodeString& parameter : error->GetNLSDiagnosticParams())
      parameters.push_back(parameter.Str());
  EXPECT_EQ(parameters, std::vector<std::string>{name.Str()});
}

TEST_F(Plate, TheBoundaryMeshKeepsAtMostFourLayerSizesForAHole)
{
  VyrIQelStSpec* spec = Spec("VyrQelStudioHoleSpecObj");
  ASSERT_NE(spec, nullptr);
  Reals(spec, "SizeValue", {kMeshSize});
  Set(spec, "NbMinEdges", 4);
  Reals(spec, "SizeLayers", {2.0});
  VyrQelStSpecState state = VyrQelStSpecUndetermined;
  ASSERT_EQ(spec->ComputeState(state), S_OK);
  ASSERT_EQ(spec->UpdateMesh(nullptr), S_OK);
  ASSERT_GT(holes[0]->GetNumberOf(VyrQelStTypeEdge), 0);
  // The hole meshed, the specification now asks for more layers than the boundary tables hold.
  Reals(spec, "SizeLayers", {1.0, 2.0, 3.0, 4.0, 5.0, 6.0});

  auto* hole = dynamic_cast<VyrQelExtIStPartition*>(holes[0]->GetImpl());
  ASSERT_NE(hole, nullptr);
  ASSERT_EQ(hole->AddSpec(spec), S_OK);
  hole->ActiveSpec(spec);
  ASSERT_EQ(holes[0]->GetActiveSpec(), spec);
  auto* boundary = new VyrQelStudioBoundaryMesh();
  ASSERT_EQ(boundary->SetStudio(test.studio), S_OK);
  int status = -1;
  ASSERT_EQ(boundary->Compute(face->GetTag(), status), S_OK);
  int count = 0;
  int* layerCounts = nullptr;
  double* layerSizes = nullptr;
  boundary->GetContourLayers(count, layerCounts, layerSizes);
  ASSERT_EQ(count, 2);
  // The outer contour asks for nothing; the hole keeps its first four sizes and no more.
  const int inner = layerCounts[0] > 0 ? 0 : 1;
  EXPECT_EQ(layerCounts[1 - inner], 0);
  EXPECT_EQ(layerCounts[inner], VyrQelStudioBoundaryMesh::kMaxLayers);
  EXPECT_EQ(std::vector<double>(layerSizes + 4 * inner, layerSizes + 4 * inner + 4),
            (std::vector<double>{1.0, 2.0, 3.0, 4.0}));
  EXPECT_EQ(std::vector<double>(layerSizes + 4 * (1 - inner), layerSizes + 4 * (1 - inner) + 4),
            (std::vector<double>(4, 0.0)));
  boundary->Release();
}

namespace
{
constexpr double kSecondCentre[3] = {75.0, 30.0, 0.0};

// Two round holes of radius 5 on the plate, about (50, 30) and (75, 30).
class TwoHoles : public Plate
{
protected:
  TwoHoles() : Plate(5.0, 1, 48, kSecondCentre) {}

  // The boxes of both holes, in the order of the holes; each laid again as an axis-aligned square
  // whose lower left corner is `at`, of that side and state, with no contact recorded.
  struct Boxes
  {
    // `face`: the boxes of that face's holes only, which the manager's debug traces then follow.
    explicit Boxes(TwoHoles& plate, int mode = 1, VyrIQelStPartition* face = nullptr) : manager(plate.test.studio)
    {
      EXPECT_EQ(manager.Initialize(mode), S_OK);
      EXPECT_EQ(manager.Compute(face, nullptr), S_OK);
      EXPECT_EQ(manager.GetNumberOfBoxes(), 2);
      for (int i = 0; i < manager.GetNumberOfBoxes(); ++i)
        (manager.GetBox(i)->Hole == plate.holes[0] ? box[0] : box[1]) = manager.GetBox(i);
    }
    void Square(int which, double x, double y, double side, int state)
    {
      VyrQelStHoleBox* b = box[which];
      ASSERT_NE(b, nullptr);
      ASSERT_EQ(b->NbPoints, 4);
      const double corners[4][2] = {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
      for (int k = 0; k < 4; ++k)
      {
        b->Points[k][0] = corners[k][0];
        b->Points[k][1] = corners[k][1];
        b->Points[k][2] = 0.0;
      }
      b->GlobalSize = side;
      b->WasherSize = 10.0;
      b->State = state;
      b->IntersectedBoxes.RemoveAll();
      b->IntersectionCounts.RemoveAll();
    }
    // The smallest and largest x and y of a box's corners.
    std::array<double, 4> Bounds(int which) const
    {
      std::array<double, 4> bounds = {1e300, 1e300, -1e300, -1e300};
      for (int k = 0; k < box[which]->NbPoints; ++k)
      {
        bounds[0] = std::min(bounds[0], box[which]->Points[k][0]);
        bounds[1] = std::min(bounds[1], box[which]->Points[k][1]);
        bounds[2] = std::max(bounds[2], box[which]->Points[k][0]);
        bounds[3] = std::max(bounds[3], box[which]->Points[k][1]);
      }
      return bounds;
    }
    int Contacts(int which) const
    {
      const VyrQelStHoleBox* b = box[which];
      return b->IntersectionCounts.Size() == 1 ? b->IntersectionCounts[1] : -b->IntersectionCounts.Size();
    }

    VyrQelStBoxAroundHoleManager manager;
    VyrQelStHoleBox* box[2] = {nullptr, nullptr};
  };
};

void ExpectBounds(const std::array<double, 4>& bounds, const std::array<double, 4>& expected)
{
  for (int k = 0; k < 4; ++k)
    EXPECT_NEAR(bounds[k], expected[k], 1e-9) << "bound " << k;
}
}  // namespace

TEST_F(TwoHoles, BoxesThatTouchAreShrunkAndTakenBackOnceApart)
{
  // Both boxes of side 20, the second beside the first and `dy` higher, `gap` to its right (a
  // negative gap overlaps). Sides that face each other across a gap never touch: only the ends of
  // the sides across them do; sides on one line that overlap touch at an end of each, and a
  // contact point met twice counts once.
  struct Case
  {
    double gap;
    double dy;
    int contacts;  // 0: the boxes do not touch
  };
  const Case cases[] = {{0.3, 0.0, 2}, {0.49, 0.0, 2}, {0.6, 0.0, 0}, {0.0, 5.0, 2}, {-2.0, 0.0, 4}, {0.3, 25.0, 0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "gap " << c.gap << " dy " << c.dy);
    Boxes boxes(*this);
    boxes.Square(0, 0.0, 0.0, 20.0, VyrQelStHoleBoxNotAdjusted);
    boxes.Square(1, 20.0 + c.gap, c.dy, 20.0, VyrQelStHoleBoxNotAdjusted);
    ASSERT_EQ(boxes.manager.ComputeIntersection(), S_OK);
    if (c.contacts == 0)
    {
      EXPECT_EQ(boxes.Contacts(0), 0);
      EXPECT_EQ(boxes.box[0]->State, VyrQelStHoleBoxNotAdjusted);
      EXPECT_EQ(boxes.box[1]->State, VyrQelStHoleBoxNotAdjusted);
      continue;
    }
    EXPECT_EQ(boxes.Contacts(0), c.contacts);
    EXPECT_EQ(boxes.Contacts(1), c.contacts);
    EXPECT_EQ(boxes.box[0]->State, VyrQelStHoleBoxIntersected);
    EXPECT_EQ(boxes.box[1]->State, VyrQelStHoleBoxIntersected);

    // Two mesh sizes off would leave 10, not more than the washer: both go to 0.95 of the washer,
    // about the same centre, then no longer touch and wait for their adjustment again.
    ASSERT_EQ(boxes.manager.ProcessIntersection(), S_OK);
    for (int i = 0; i < 2; ++i)
    {
      EXPECT_DOUBLE_EQ(boxes.box[i]->GlobalSize, 9.5);
      EXPECT_EQ(boxes.box[i]->State, VyrQelStHoleBoxNotAdjusted);
    }
    ExpectBounds(boxes.Bounds(0), {5.25, 5.25, 14.75, 14.75});
    ExpectBounds(boxes.Bounds(1), {25.25 + c.gap, 5.25 + c.dy, 34.75 + c.gap, 14.75 + c.dy});
  }

  // A box that still touches after its shrink stays intersected: at the mesh size 1 both shrink
  // by 2 to 18 and overlap still.
  test.studio->SetMeshSizes(1.0, 1.0, 20.0);
  Boxes boxes(*this);
  boxes.Square(0, 0.0, 0.0, 20.0, VyrQelStHoleBoxNotAdjusted);
  boxes.Square(1, 15.0, 0.0, 20.0, VyrQelStHoleBoxNotAdjusted);
  ASSERT_EQ(boxes.manager.ComputeIntersection(), S_OK);
  ASSERT_EQ(boxes.manager.ProcessIntersection(), S_OK);
  for (int i = 0; i < 2; ++i)
  {
    EXPECT_DOUBLE_EQ(boxes.box[i]->GlobalSize, 18.0);
    EXPECT_EQ(boxes.box[i]->State, VyrQelStHoleBoxIntersected);
  }
  ExpectBounds(boxes.Bounds(0), {1.0, 1.0, 19.0, 19.0});
}

TEST_F(TwoHoles, ABoxWithoutWasherGivesWayToOneWithAndAWasherBoxTakesTheDirectionOfTheBoxItTouches)
{
  // The first hole gets a washer row of 1.5 from the rule, the second none.
  WasherRun run(*this, test.studio, {holes[0]}, 1, 1.5);
  ASSERT_EQ(run.rules->AddRule(run.rule), S_OK);
  {
    Boxes boxes(*this, 2);
    ASSERT_NE(boxes.box[0], nullptr);
    ASSERT_EQ(boxes.manager.GetLayerTable()->LayerCounts[boxes.manager.GetLayerTable()->FindHoleInd(
                  holes[0]->GetTag())],
              1);
    boxes.Square(0, 0.0, 0.0, 20.0, VyrQelStHoleBoxNotAdjusted);
    boxes.Square(1, 20.3, 0.0, 20.0, VyrQelStHoleBoxNotAdjusted);
    ASSERT_EQ(boxes.manager.ComputeIntersection(), S_OK);
    EXPECT_EQ(boxes.box[0]->State, VyrQelStHoleBoxNotAdjusted);
    EXPECT_EQ(boxes.box[1]->State, VyrQelStHoleBoxInvalid);
    // Listed first or second, the box without washer is the one that goes.
    boxes.Square(0, 20.3, 0.0, 20.0, VyrQelStHoleBoxNotAdjusted);
    boxes.Square(1, 0.0, 0.0, 20.0, VyrQelStHoleBoxNotAdjusted);
    ASSERT_EQ(boxes.manager.ComputeIntersection(), S_OK);
    EXPECT_EQ(boxes.box[0]->State, VyrQelStHoleBoxNotAdjusted);
    EXPECT_EQ(boxes.box[1]->State, VyrQelStHoleBoxInvalid);
  }

  // The washer box found no direction of its own: turned by 30 degrees it touches the second box,
  // takes that box's sides about its own centre and keeps its size; both are intersected.
  Boxes boxes(*this, 2);
  boxes.Square(1, 20.0, 0.0, 20.0, VyrQelStHoleBoxNotAdjusted);
  boxes.Square(0, 0.0, 0.0, 20.0, VyrQelStHoleBoxInvalid);
  const double angle = kPi / 6.0;
  const double centre[2] = {10.0, 10.0};
  for (int k = 0; k < 4; ++k)
  {
    double* p = boxes.box[0]->Points[k];
    const double x = p[0] - centre[0];
    const double y = p[1] - centre[1];
    p[0] = centre[0] + 1.1 * (x * std::cos(angle) - y * std::sin(angle));
    p[1] = centre[1] + 1.1 * (x * std::sin(angle) + y * std::cos(angle));
  }
  ASSERT_EQ(boxes.manager.ComputeIntersection(), S_OK);
  EXPECT_GT(boxes.Contacts(0), 0);
  EXPECT_EQ(boxes.box[0]->State, VyrQelStHoleBoxIntersected);
  EXPECT_EQ(boxes.box[1]->State, VyrQelStHoleBoxIntersected);
  EXPECT_DOUBLE_EQ(boxes.box[0]->GlobalSize, 20.0);
  ExpectBounds(boxes.Bounds(0), {0.0, 0.0, 20.0, 20.0});
  for (int k = 0; k < 4; ++k)
  {
    const double* p = boxes.box[0]->Points[k];
    const double* q = boxes.box[0]->Points[(k + 1) % 4];
    EXPECT_NEAR(std::fabs(p[0] - q[0]) * std::fabs(p[1] - q[1]), 0.0, 1e-9) << "side " << k;
  }

  // A layerless box in no state takes part in nothing.
  Boxes idle(*this, 2);
  idle.Square(0, 0.0, 0.0, 20.0, VyrQelStHoleBoxNotAdjusted);
  idle.Square(1, 10.0, 0.0, 20.0, VyrQelStHoleBoxInvalid);
  ASSERT_EQ(idle.manager.ComputeIntersection(), S_OK);
  EXPECT_EQ(idle.Contacts(0), 0);
  EXPECT_EQ(idle.box[0]->State, VyrQelStHoleBoxNotAdjusted);
}

// The box of a washer wins over a layerless box it touches, whichever of the two is listed first:
// here the layerless hole comes first, its layers read from the specs.
TEST_F(TwoHoles, ALayerlessBoxListedBeforeTheWasherBoxItTouchesGivesWay)
{
  VyrIQelStSpec* spec = nullptr;
  ASSERT_EQ(manager->CreateSpec("VyrQelStudioHoleSpecObj", spec), S_OK);
  specs.push_back(spec);
  spec->SetStudio(test.studio);
  VyrQelStListOfPartitions on(1);
  on.Add(holes[1]);
  ASSERT_EQ(spec->SetPartitions(on), S_OK);
  Reals(spec, "SizeLayers", {1.5});
  auto* washer = dynamic_cast<VyrQelExtIStPartition*>(holes[1]->GetImpl());
  ASSERT_NE(washer, nullptr);
  ASSERT_EQ(washer->AddSpec(spec), S_OK);
  washer->ActiveSpec(spec);
  ASSERT_EQ(holes[1]->GetActiveSpec(), spec);

  Boxes boxes(*this, 1);
  ASSERT_EQ(boxes.manager.GetBox(0), boxes.box[0]);  // the layerless box is listed first
  boxes.Square(0, 0.0, 0.0, 20.0, VyrQelStHoleBoxNotAdjusted);
  boxes.Square(1, 20.3, 0.0, 20.0, VyrQelStHoleBoxNotAdjusted);
  ASSERT_EQ(boxes.manager.ComputeIntersection(), S_OK);
  EXPECT_EQ(boxes.box[0]->State, VyrQelStHoleBoxInvalid);
  EXPECT_EQ(boxes.box[1]->State, VyrQelStHoleBoxNotAdjusted);
}

TEST_F(TwoHoles, EachBoxIsShownInTheColourOfItsStateAndEachContactInItsOwn)
{
  VyrQelStVisu_var viewer(new VyrTestViewer());
  auto* seen = static_cast<VyrTestViewer*>(viewer.Get());
  ASSERT_EQ(test.studio->SetVisu(viewer), S_OK);
  viewer->Release();  // the handle and the studio hold it
  struct Case
  {
    int states[2];
    std::vector<int> colours;
  };
  // Invalid, not adjusted, intersected, valid; a state out of these is not shown.
  for (const Case& c : {Case{{0, 1}, {247, 248}}, Case{{2, 3}, {242, 245}}, Case{{7, 3}, {245}}})
  {
    Boxes boxes(*this);
    boxes.Square(0, 0.0, 0.0, 20.0, c.states[0]);
    boxes.Square(1, 30.0, 0.0, 20.0, c.states[1]);
    seen->shown.clear();
    ASSERT_EQ(boxes.manager.Visualize(), S_OK);
    std::vector<int> colours;
    for (const auto& [entity, colour] : seen->shown)
      colours.push_back(colour);
    EXPECT_EQ(colours, c.colours);
  }

  // Asked for one face, the manager shows each contact point it finds at the work point of the
  // face beside the hole: the two corners of the first box that touch the second.
  Boxes boxes(*this, 1, face);
  boxes.Square(0, 0.0, 0.0, 20.0, VyrQelStHoleBoxNotAdjusted);
  boxes.Square(1, 20.3, 0.0, 20.0, VyrQelStHoleBoxNotAdjusted);
  seen->coloured.clear();
  ASSERT_EQ(boxes.manager.ComputeIntersection(), S_OK);
  EXPECT_EQ(boxes.Contacts(0), 2);
  ASSERT_FALSE(seen->coloured.empty());
  for (const auto& [entity, colour] : seen->coloured)
  {
    EXPECT_EQ(entity, static_cast<void*>(face->GetWorkPoint()));
    EXPECT_EQ(colour, 246);
  }
  test.studio->SetVisu(nullptr);
}

TEST_F(TwoHoles, BoxesThatNearlyTouchGrowUntilTheyMeet)
{
  // At the mesh size 2 boxes closer than 1.05 and farther than 0.05 each grow by their gap.
  test.studio->SetMeshSizes(2.0, 1.0, 20.0);
  for (const double gap : {0.6, 1.0, 0.04, 1.06, 1.2})
  {
    SCOPED_TRACE(testing::Message() << "gap " << gap);
    Boxes boxes(*this);
    boxes.Square(0, 0.0, 0.0, 20.0, VyrQelStHoleBoxNotAdjusted);
    boxes.Square(1, 20.0 + gap, 0.0, 20.0, VyrQelStHoleBoxNotAdjusted);
    ASSERT_EQ(boxes.manager.ComputeBoxProximities(), S_OK);
    const bool near = gap > 0.05 && gap < 1.05;
    const double grow = near ? gap : 0.0;
    for (int i = 0; i < 2; ++i)
    {
      EXPECT_DOUBLE_EQ(boxes.box[i]->GlobalSize, 20.0 + grow);
      EXPECT_EQ(boxes.box[i]->State, VyrQelStHoleBoxNotAdjusted);
    }
    ExpectBounds(boxes.Bounds(0), {-grow / 2, -grow / 2, 20.0 + grow / 2, 20.0 + grow / 2});
    ExpectBounds(boxes.Bounds(1), {20.0 + gap - grow / 2, -grow / 2, 40.0 + gap + grow / 2, 20.0 + grow / 2});
  }

  // Boxes of two holes on different faces are never compared.
  Boxes apart(*this);
  apart.Square(0, 0.0, 0.0, 20.0, VyrQelStHoleBoxNotAdjusted);
  apart.Square(1, 20.5, 0.0, 20.0, VyrQelStHoleBoxNotAdjusted);
  apart.box[1]->Face = holes[1];
  ASSERT_EQ(apart.manager.ComputeBoxProximities(), S_OK);
  ASSERT_EQ(apart.manager.ComputeIntersection(), S_OK);
  EXPECT_DOUBLE_EQ(apart.box[0]->GlobalSize, 20.0);
  EXPECT_EQ(apart.Contacts(0), 0);
}

TEST_F(TwoHoles, TheReportCountsTheBoxesByStateAndTheWashersAmongThem)
{
  // The first hole has a washer row, the second none.
  WasherRun run(*this, test.studio, {holes[0]}, 1, 1.5);
  ASSERT_EQ(run.rules->AddRule(run.rule), S_OK);
  struct Case
  {
    int states[2];
    // invalid, not adjusted, intersected, valid, washers, valid washers
    std::array<int, 6> counts;
  };
  // A state out of the four counts as intersected.
  const Case cases[] = {{{1, 2}, {0, 1, 1, 0, 1, 0}},
                        {{3, 3}, {0, 0, 0, 2, 1, 1}},
                        {{0, 7}, {1, 0, 1, 0, 1, 0}},
                        {{2, 3}, {0, 0, 1, 1, 1, 0}}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "states " << c.states[0] << " " << c.states[1]);
    Boxes boxes(*this, 2);
    boxes.Square(0, 0.0, 0.0, 20.0, c.states[0]);
    boxes.Square(1, 30.0, 0.0, 20.0, c.states[1]);
    std::array<int, 6> counts{};
    ASSERT_EQ(boxes.manager.Dump(counts[0], counts[1], counts[2], counts[3], counts[4], counts[5]), S_OK);
    EXPECT_EQ(counts, c.counts);
  }
}

TEST_F(TwoHoles, ASideWhoseMiddleLiesNearTheEndOfItsEdgeLiesOnThatVertex)
{
  // At the mesh size 10 a vertex within 8.5 of a side's middle takes the side. The box of the
  // second hole, of side 15, laid in the plate's corner at (100, 60).
  test.studio->SetMeshSizes(10.0, 1.0, 20.0);
  Boxes boxes(*this);
  boxes.Square(0, 0.0, 0.0, 20.0, VyrQelStHoleBoxInvalid);
  boxes.Square(1, 85.0, 45.0, 15.0, VyrQelStHoleBoxNotAdjusted);
  boxes.box[1]->PointPartitions.Reset();
  boxes.box[1]->SideTypes.RemoveAll();
  ASSERT_EQ(boxes.manager.ComputeBoxAdjustement(), S_OK);
  const VyrQelStHoleBox* box = boxes.box[1];
  EXPECT_EQ(box->State, VyrQelStHoleBoxValid);
  // The corner inside the plate is out of reach of the edges and stays on the face; the others
  // go onto the right edge, the plate's corner and the top edge.
  ASSERT_EQ(box->PointPartitions.GetNumberOf(), 4);
  const int dimensions[4] = {2, 1, 0, 1};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(box->PointPartitions[i]->GetDimension(), dimensions[i]) << i;
  // The two sides along the edges end 7.5 from their middle at the plate's corner; the two across
  // the face lie 7.5 from any edge.
  ASSERT_EQ(box->SideTypes.Size(), 4);
  const int types[4] = {2, 0, 0, 2};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(box->SideTypes[i + 1], types[i]) << i;
  EXPECT_EQ(boxes.box[0]->SideTypes.Size(), 0);
}

TEST_F(Plate, TheHolePartitioningCutsTheFaceAlongTheSidesOfABoxThatCrossIt)
{
  // At the mesh size 20 the box of side 60 turns along the long edges and reaches them: its sides
  // along them run on edges, its two other sides cross the face at x = 20 and x = 80 (the hole's
  // polyline centre lies 0.1 off the circle's).
  WasherRun run(*this, test.studio, holes, 1, 1.5);
  test.studio->SetMeshSizes(20.0, 1.0, 50.0);
  {
    VyrQelStBoxAroundHoleManager boxes(test.studio);
    ASSERT_TRUE(OneBox(boxes, 2));
    const VyrQelStHoleBox* box = boxes.GetBox(0);
    EXPECT_EQ(box->State, VyrQelStHoleBoxValid);
    ASSERT_EQ(box->SideTypes.Size(), 4);
    EXPECT_EQ((std::vector<int>{box->SideTypes[1], box->SideTypes[2], box->SideTypes[3], box->SideTypes[4]}),
              (std::vector<int>{1, 2, 1, 2}));
  }
  auto* subsets = new VyrQelStudioSubsetManager();
  ASSERT_EQ(subsets->Initialize(test.studio), S_OK);
  subsets->Release();  // the studio keeps it

  // The whole run: the corners split both long edges, and each crossing side cuts the face
  // between its two corner vertices.
  VyrQelStHolePartitionning partitioning(test.studio);
  ASSERT_EQ(partitioning.Compute(nullptr, nullptr), S_OK);
  EXPECT_EQ(partitioning.GetNumberOfHoleBoxes(), 1);
  VyrIQelStudio* work = subsets->GetWorkStudio();
  ASSERT_NE(work, nullptr);
  EXPECT_EQ(work->GetNumberOfPartitions(0), 9u);
  EXPECT_EQ(work->GetNumberOfPartitions(1), 11u);
  EXPECT_EQ(work->GetNumberOfPartitions(2), 3u);
  std::vector<double> cuts;
  for (VyrIQelStPartition* p = work->GetFirstPartition(); p; p = p->GetNext())
  {
    double centre[3] = {0.0, 0.0, 0.0};
    // A cut stands for the face it was cut from.
    auto* from = static_cast<VyrIQelStPartition*>(p->GetExported());
    if (p->GetDimension() != 1 || from != face || FAILED(p->EstimateCenter(centre)))
      continue;
    EXPECT_NEAR(centre[1], 30.0, 1e-6);
    cuts.push_back(centre[0]);
  }
  std::sort(cuts.begin(), cuts.end());
  ASSERT_EQ(cuts.size(), 2u);
  EXPECT_NEAR(cuts[0], 20.1, 0.01);
  EXPECT_NEAR(cuts[1], 80.1, 0.01);
  // The main studio itself is not cut.
  EXPECT_EQ(test.studio->GetNumberOfPartitions(2), 1u);
  // Its viewer is shown every piece of the work studio.
  VyrQelStVisu_var viewer(new VyrTestViewer());
  viewer->Release();  // the handle holds it
  ASSERT_EQ(test.studio->SetVisu(viewer), S_OK);
  ASSERT_EQ(subsets->Visualize(), S_OK);
  const auto& shown = static_cast<VyrTestViewer*>(viewer.Get())->partitions;
  EXPECT_EQ(shown.size(), 23u);
  std::set<VyrIQelStPartition*> pieces;
  for (const auto& [partition, colour] : shown)
  {
    EXPECT_EQ(partition->GetStudio(), work);
    EXPECT_EQ(colour, 0);
    pieces.insert(partition);
  }
  EXPECT_EQ(pieces.size(), 23u);
  test.studio->SetVisu(nullptr);

  // Run again, the sides exist already: nothing more is cut.
  ASSERT_EQ(partitioning.ComputeHolePartitionning(), S_OK);
  EXPECT_EQ(work->GetNumberOfPartitions(1), 11u);
  EXPECT_EQ(work->GetNumberOfPartitions(2), 3u);
}

namespace
{
constexpr double kCornerCentre[3] = {80.0, 40.0, 0.0};

// A hole of radius 8 about (80, 40), near the plate's corner at (100, 60).
class CornerHole : public Plate
{
protected:
  CornerHole() : Plate(8.0, 1, 48, nullptr, kCornerCentre) {}

  // Partitions the box of the hole at that mesh size; the number of faces of the work studio and
  // the ends of each cut (the edges that stand for the face), sorted.
  std::pair<unsigned int, std::vector<std::vector<std::array<double, 2>>>> Cut(double meshSize,
                                                                                 std::vector<int>& types)
  {
    WasherRun run(*this, test.studio, holes, 1, 1.5);
    test.studio->SetMeshSizes(meshSize, 1.0, 50.0);
    {
      VyrQelStBoxAroundHoleManager boxes(test.studio);
      const bool one = OneBox(boxes, 2);
      EXPECT_TRUE(one);
      const VyrQelStHoleBox* box = one ? boxes.GetBox(0) : nullptr;
      EXPECT_TRUE(box && box->State == VyrQelStHoleBoxValid);
      for (int i = 1; box && i <= box->SideTypes.Size(); ++i)
        types.push_back(box->SideTypes[i]);
    }
    auto* subsets = new VyrQelStudioSubsetManager();
    EXPECT_EQ(subsets->Initialize(test.studio), S_OK);
    subsets->Release();  // the studio keeps it
    VyrQelStHolePartitionning partitioning(test.studio);
    EXPECT_EQ(partitioning.Compute(nullptr, nullptr), S_OK);
    VyrIQelStudio* work = subsets->GetWorkStudio();
    if (!work)
      return {};
    // Partitioned again, the cuts exist already: nothing more is cut.
    const unsigned int edges = work->GetNumberOfPartitions(1);
    const unsigned int faces = work->GetNumberOfPartitions(2);
    EXPECT_EQ(partitioning.ComputeHolePartitionning(), S_OK);
    EXPECT_EQ(work->GetNumberOfPartitions(1), edges);
    EXPECT_EQ(work->GetNumberOfPartitions(2), faces);
    std::vector<std::vector<std::array<double, 2>>> cuts;
    for (VyrIQelStPartition* p = work->GetFirstPartition(); p; p = p->GetNext())
    {
      if (p->GetDimension() != 1 || static_cast<VyrIQelStPartition*>(p->GetExported()) != face)
        continue;
      std::vector<std::array<double, 2>> ends;
      unsigned int n = 0;
      VyrIQelStPartition** fathers = p->GetFathers(n);
      for (unsigned int k = 0; fathers && k < n; ++k)
      {
        double xyz[3] = {0.0, 0.0, 0.0};
        fathers[k]->EstimateCenter(xyz);
        ends.push_back({std::round(xyz[0] * 100) / 100, std::round(xyz[1] * 100) / 100});
      }
      std::sort(ends.begin(), ends.end());
      cuts.push_back(ends);
    }
    std::sort(cuts.begin(), cuts.end());
    return {work->GetNumberOfPartitions(2), cuts};
  }

  // At that mesh size the box has those side types and the face is cut in two by those cuts; the
  // main studio keeps its one face.
  void ExpectCuts(double meshSize, const std::vector<int>& expectedTypes,
                  const std::vector<std::vector<std::array<double, 2>>>& expectedCuts)
  {
    std::vector<int> types;
    const auto [faces, cuts] = Cut(meshSize, types);
    EXPECT_EQ(types, expectedTypes);
    EXPECT_EQ(faces, 2u);
    EXPECT_EQ(cuts, expectedCuts);
    EXPECT_EQ(test.studio->GetNumberOfPartitions(2), 1u);
  }
};
}  // namespace

TEST_F(CornerHole, TwoNeighbouringSidesThatCrossTheFaceAreCutAsOneCurve)
{
  // At the mesh size 10 the box of side 36 reaches the top edge and is drawn onto the right one:
  // its sides 3 and 4 cross the face, from the top edge at x = 62.08 by an inner corner to the
  // right edge at y = 22. They are cut as one curve; the inner corner, which lay on the face and
  // now lies on the cut, then becomes a vertex like the corners on the plate's edges.
  ExpectCuts(10.0, {1, 1, 2, 2}, {{{62.08, 22.0}, {62.08, 60.0}}, {{62.08, 22.0}, {100.0, 22.0}}});
}

TEST_F(CornerHole, ASingleSideThatCrossesTheFaceIsCutBetweenItsCorners)
{
  // At the mesh size 20 the box of side 52 spans the plate's height from its right edge: only its
  // third side crosses the face, at x = 52.08.
  ExpectCuts(20.0, {1, 1, 2, 1}, {{{52.08, 0.0}, {52.08, 60.0}}});
}

namespace
{
constexpr double kDiamondCentre[3] = {50.0, 30.0, 0.0};

// The hole as a square of diagonal 20 about (50, 30), its corners on the axes through the centre.
class DiamondHole : public Plate
{
protected:
  DiamondHole() : Plate(10.0, 1, 48, nullptr, kDiamondCentre, 4) {}
};

// The square hole is not round: its edges come from the size (14 at the size 5 on its 56.6 mm), and
// while some edge is shorter than the minimum size, or the count is odd where parity is asked, one
// edge less is tried, four tries at most. Tries that run out on an odd count where parity is asked
// end on one edge more: at the minimum 5.5 every count down to 11 is too short.
TEST_F(DiamondHole, AHoleThatIsNotRoundLosesAnEdgeWhileOneIsTooShortOrTheCountIsOdd)
{
  struct Case
  {
    double minSize;
    bool parity;
    int edges;
  };
  for (const Case& c : {Case{1.0, false, 14}, Case{3.0, false, 13}, Case{3.0, true, 12}, Case{4.0, false, 12},
                        Case{4.8, false, 11}, Case{5.5, false, 11}, Case{5.5, true, 12}})
  {
    SCOPED_TRACE(testing::Message() << "minimum " << c.minSize << (c.parity ? " parity" : ""));
    // The studio takes a minimum only below its mesh size; the hole's size is the spec's own.
    test.studio->SetMeshSizes(c.minSize < kMeshSize ? kMeshSize : 2.0 * c.minSize, c.minSize, 20.0);
    VyrIQelStSpec* spec = Spec("VyrQelStudioHoleSpecObj");
    ASSERT_NE(spec, nullptr);
    Reals(spec, "SizeValue", {kMeshSize});
    if (c.parity)
      Set(spec, "ForceParity", 1);
    VyrQelStSpecState state = VyrQelStSpecUndetermined;
    ASSERT_EQ(spec->ComputeState(state), S_OK);
    ASSERT_EQ(state, VyrQelStSpecValid);
    EXPECT_EQ(EdgeCount(spec, holes[0]), c.edges);
  }
}

// At that mesh size the studio's one hole, not known as round, gets a box without direction,
// which is not kept and never adjusted.
void ExpectABoxWithoutDirection(VyrIQelStudio* studio, double meshSize)
{
  studio->SetMeshSizes(meshSize, 1.0, 50.0);
  VyrQelStBoxAroundHoleManager boxes(studio);
  ASSERT_TRUE(OneBox(boxes, 1));
  EXPECT_EQ(boxes.GetBox(0)->Circular, 0);
  EXPECT_EQ(boxes.GetBox(0)->State, VyrQelStHoleBoxInvalid);
  EXPECT_EQ(boxes.GetBox(0)->SideTypes.Size(), 0);
}
}  // namespace

TEST_F(DiamondHole, AHoleThatIsNotRoundTurnsItsBoxAlongItsLongestStraightSide)
{
  // No rule says the hole is round. Far from the plate's edges the box finds nothing to follow and
  // is not kept.
  ExpectABoxWithoutDirection(test.studio, 15.0);

  // With edges near, the box of side 60 turns along the hole's sides (a quarter of its contour
  // each): a diamond about the polyline's centre (52, 30), whose corners land on the middles of
  // the plate's sides. Its sides all cross the face, and its corners, 120 and 60 degrees, leave it
  // unfit.
  test.studio->SetMeshSizes(20.0, 1.0, 50.0);
  VyrQelStBoxAroundHoleManager boxes(test.studio);
  ASSERT_TRUE(OneBox(boxes, 1));
  const VyrQelStHoleBox* box = boxes.GetBox(0);
  EXPECT_DOUBLE_EQ(box->GlobalSize, 60.0);
  ASSERT_EQ(box->NbPoints, 4);
  EXPECT_EQ(Corners(*box), (std::vector<std::pair<double, double>>{{0, 30}, {52, 0}, {52, 60}, {100, 30}}));
  ASSERT_EQ(box->SideTypes.Size(), 4);
  for (int i = 1; i <= 4; ++i)
    EXPECT_EQ(box->SideTypes[i], 2);
  EXPECT_EQ(box->State, VyrQelStHoleBoxInvalid);
}

TEST_F(Plate, ARoundHoleNotKnownAsRoundGetsNoDirectionFromItsShortSides)
{
  // Without a rule the circle of 96 points is not known as round: no side of it is long enough to
  // give a direction, and the bounding box of its flat contour gives none either.
  ExpectABoxWithoutDirection(test.studio, 20.0);
}

TEST_F(Plate, TheHoleBoxReportCountsTheBoxesOfTheStudio)
{
  int c[6] = {};
  // Without a rule set the washer layers cannot be read: the report fails instead of finding no
  // hole.
  test.studio->SetMeshSizes(20.0, 1.0, 50.0);
  EXPECT_TRUE(FAILED(VyrQelStAnalyzeBoxAroundHoles(test.studio, c[0], c[1], c[2], c[3], c[4], c[5])));

  // The box of side 60 reaches the long edges and is valid; with the washer rule's row it is
  // a valid washer box.
  WasherRun run(*this, test.studio, holes, 1, 1.5);
  ASSERT_EQ(VyrQelStAnalyzeBoxAroundHoles(test.studio, c[0], c[1], c[2], c[3], c[4], c[5]), S_OK);
  EXPECT_EQ(std::vector<int>(c, c + 6), (std::vector<int>{0, 0, 0, 1, 0, 0}));
  ASSERT_EQ(run.rules->AddRule(run.rule), S_OK);
  ASSERT_EQ(VyrQelStAnalyzeBoxAroundHoles(test.studio, c[0], c[1], c[2], c[3], c[4], c[5]), S_OK);
  EXPECT_EQ(std::vector<int>(c, c + 6), (std::vector<int>{0, 0, 0, 1, 1, 1}));
}

TEST_F(Plate, TheBoxCommandBuildsTheBoxesAndCutsThemOutOfTheWorkStudio)
{
  EXPECT_EQ(VyrQelStBuildBox(nullptr, nullptr, nullptr), E_INVALIDARG);
  WasherRun run(*this, test.studio, holes, 1, 1.5);
  test.studio->SetMeshSizes(20.0, 1.0, 50.0);
  // Without a work studio the boxes are built and reported but nothing can be cut: the command
  // still ends well.
  EXPECT_EQ(VyrQelStBuildBox(test.studio, nullptr, nullptr), S_OK);
  auto* subsets = new VyrQelStudioSubsetManager();
  ASSERT_EQ(subsets->Initialize(test.studio), S_OK);
  subsets->Release();  // the studio keeps it

  // Asked for the face alone, the hole is not known as round there and its box is not kept:
  // nothing is cut.
  ASSERT_EQ(VyrQelStBuildBox(test.studio, face, nullptr), S_OK);
  VyrIQelStudio* work = subsets->GetWorkStudio();
  ASSERT_NE(work, nullptr);
  EXPECT_EQ(work->GetNumberOfPartitions(2), 1u);
  // The whole studio: the box of side 60 is cut out along its two sides that cross the face.
  ASSERT_EQ(VyrQelStBuildBox(test.studio, nullptr, nullptr), S_OK);
  EXPECT_EQ(work->GetNumberOfPartitions(2), 3u);
  EXPECT_EQ(test.studio->GetNumberOfPartitions(2), 1u);
}

namespace
{
// A circle of radius 10 on the flat plate as a closed edge partition without vertex, twelve nodes on
// it, a ring of quadrangles out to radius 16; the recognition says the contour is a round hole.
class HoleRing : public ::testing::Test
{
protected:
  static constexpr int kNodes = 12;

  static std::array<double, 3> At(double radius, int k)
  {
    const double angle = 2.0 * kPi * k / kNodes;
    return std::array<double, 3>{kCentre[0] + radius * std::cos(angle), kCentre[1] + radius * std::sin(angle), 0.0};
  }

  static double AngleOf(const VyrQelStNode* node)
  {
    const double* xyz = node->GetCoordinates();
    return std::atan2(xyz[1] - kCentre[1], xyz[0] - kCentre[0]);
  }

  void SetUp() override
  {
    ASSERT_TRUE(flat.IsReady() && flat.NormalIsUp());
    VyrTestStudio& test = flat.test;
    VyrQelTessSupport* support = flat.support.get();
    test.studio->SetMeshSizes(5.0, 1.0, 20.0);
    services = new RoundHoles(20.0);
    test.studio->SetFeatureRecognitionServices(services);
    constexpr int kPoints = 96;
    std::vector<double> circle;
    for (int i = 0; i <= kPoints; ++i)
    {
      const double angle = 2.0 * kPi * i / kPoints;
      circle.insert(circle.end(), {kCentre[0] + 10.0 * std::cos(angle), kCentre[1] + 10.0 * std::sin(angle), 0.0});
    }
    auto* curve = new VyrQelTessCurve(kPoints + 1, circle.data(), 1, nullptr);
    curve->SetClose();
    auto* hole = new VyrQelExtIStPartition1D();
    hole->SetTag(1);
    hole->Initialize(test.studio, 0, nullptr, nullptr);
    hole->Release();
    hole->SetGeometry(curve);
    curve->Release();
    auto* face = new VyrQelExtIStPartition2D();
    face->SetTag(2);
    VyrIQelStPartition* fathers[1] = {hole};
    int orientations[1] = {1};
    face->Initialize(test.studio, 1, fathers, orientations);
    face->Release();

    for (int k = 0; k < kNodes; ++k)
    {
      std::array<double, 3> xyz = At(10.0, k);
      VyrQelStNode* node = nullptr;
      hole->CreateNode(xyz.data(), node, 1);
      ASSERT_NE(node, nullptr);
      inner.push_back(node);
      xyz = At(16.0, k);
      VyrQel2DPointOnSupport point(support, xyz.data());
      ASSERT_TRUE(SUCCEEDED(point.LocateOnSupport(nullptr, 0)));
      VyrQelStNode* around = nullptr;
      face->CreateNode(&point, around);
      ASSERT_NE(around, nullptr);
      outer.push_back(around);
    }
    for (int k = 0; k < kNodes; ++k)
      test.EdgeBetween(hole, inner[static_cast<std::size_t>(k)], inner[static_cast<std::size_t>((k + 1) % kNodes)]);
    for (int k = 0; k < kNodes; ++k)
    {
      const auto a = static_cast<std::size_t>(k);
      const auto b = static_cast<std::size_t>((k + 1) % kNodes);
      // The face on the left of the hole.
      std::vector<VyrQelStNode*> corners = {inner[a], outer[a], outer[b], inner[b]};
      std::vector<VyrQelStEdge*> edges;
      for (std::size_t e = 0; e < 4; ++e)
      {
        VyrQelStObject* ends[2] = {corners[e], corners[(e + 1) % 4]};
        VyrQelStEdge* edge = VyrQelStEdge::Find(2, ends, nullptr);
        edges.push_back(edge ? edge : test.EdgeBetween(face, corners[e], corners[(e + 1) % 4]));
      }
      VyrQelStFace* quad = nullptr;
      ASSERT_EQ(face->CreateFace(4, edges.data(), quad), S_OK);
      quad->Exportable(1);
    }
  }

  void TearDown() override
  {
    if (!services)
      return;
    flat.test.studio->SetFeatureRecognitionServices(nullptr);
    services->Release();
  }

  VyrTestFlatStudio flat;
  RoundHoles* services = nullptr;
  std::vector<VyrQelStNode*> inner;
  std::vector<VyrQelStNode*> outer;
};
}  // namespace

TEST_F(HoleRing, EveryNodeOfARoundHoleSlidesAlongItByTheSameDistance)
{
  ASSERT_EQ(VyrQelStMoveNode::IsRotateMeshAroundHole(inner[0]), 1);
  EXPECT_EQ(VyrQelStMoveNode::IsRotateMeshAroundHole(outer[0]), 0);  // a face node

  // A pull at node 0 whose part along the contour (+y there) is 2 turns every hole node by 2 along
  // it; the ring's outer nodes stay.
  std::vector<double> before;
  for (VyrQelStNode* node : inner)
    before.push_back(AngleOf(node));
  const double pull[3] = {0.5, 2.0, 0.0};
  VyrQelStListOfObjects moved(kNodes);
  VyrQelStMoveNode move(flat.test.studio);
  ASSERT_EQ(move.RotateMeshAroundHole(inner[0], pull, moved), S_OK);
  EXPECT_EQ(moved.GetNumberOf(), kNodes);
  for (int k = 0; k < kNodes; ++k)
  {
    SCOPED_TRACE(k);
    const VyrQelStNode* node = inner[static_cast<std::size_t>(k)];
    const double* xyz = node->GetCoordinates();
    EXPECT_NEAR(std::hypot(xyz[0] - kCentre[0], xyz[1] - kCentre[1]), 10.0, 0.01);
    double turned = AngleOf(node) - before[static_cast<std::size_t>(k)];
    turned = std::remainder(turned, 2.0 * kPi);
    EXPECT_NEAR(10.0 * std::fabs(turned), 2.0, 0.02);
    EXPECT_GT(turned, 0.0);  // all the way the pull goes at node 0: anticlockwise
  }
  for (int k = 0; k < kNodes; ++k)
  {
    const std::array<double, 3> xyz = At(16.0, k);
    EXPECT_NEAR(outer[static_cast<std::size_t>(k)]->GetCoordinates()[0], xyz[0], 1e-9);
    EXPECT_NEAR(outer[static_cast<std::size_t>(k)]->GetCoordinates()[1], xyz[1], 1e-9);
  }
  ExpectStudioSound(*flat.test.studio);
}

TEST_F(HoleRing, TheOperatorsUpdateModeRepairsTheRingAfterEachStepOfTheTurn)
{
  // The same turn with smoothing in the operator's update mode: each contour node's steps are
  // followed by the repair, which moves the ring's outer nodes after the sheared quadrangles.
  VyrQelStMoveNode move(flat.test.studio);
  VyrQelStMoveNode::Mode mode;
  mode._Passes = 5;
  mode._Freeze = 1;
  mode._SmoothingLayers = 5;
  move.SetMode(mode);
  const double pull[3] = {0.5, 2.0, 0.0};
  VyrQelStListOfObjects moved(kNodes);
  ASSERT_EQ(move.RotateMeshAroundHole(inner[0], pull, moved), S_OK);
  EXPECT_EQ(moved.GetNumberOf(), kNodes);
  double largest = 0.0;
  for (int k = 0; k < kNodes; ++k)
  {
    const std::array<double, 3> xyz = At(16.0, k);
    const double* now = outer[static_cast<std::size_t>(k)]->GetCoordinates();
    largest = std::max(largest, std::hypot(now[0] - xyz[0], now[1] - xyz[1]));
  }
  EXPECT_GT(largest, 0.01);
  ExpectStudioSound(*flat.test.studio);
}

struct VyrTestHolePartitionningAccess
{
  // The runs of the sides of those types (1 along an edge, 2 across the face): their sides, then
  // their first and last sides.
  static HRESULT Runs(VyrIQelStudio* studio, const std::vector<int>& types,
                      std::vector<std::vector<int>>& runs, std::vector<std::pair<int, int>>& ends)
  {
    VyrQelStHoleBox box;
    box.NbPoints = 4;
    for (int type : types)
      box.SideTypes.Append(type);
    VyrQelStHolePartitionning partitioning(studio);
    VyrQelStHolePartitionning::Runs found;
    const HRESULT result = partitioning.ComputeCurveToSplit(&box, found);
    runs.clear();
    ends.clear();
    for (int r = 0; r < found.count; ++r)
    {
      std::vector<int> sides;
      for (int side : found.sides[r])
        if (side != 0)
          sides.push_back(side);
      runs.push_back(sides);
      ends.emplace_back(found.ends[r][0], found.ends[r][1]);
    }
    return result;
  }
};

// The sides that cross the face are cut in runs of consecutive sides; a run through the fourth
// side goes on into the first, and two runs stay apart only between sides along edges.
TEST(HolePartitioning, TheSidesAcrossTheFaceAreCutInRunsThatGoRoundTheBox)
{
  struct Case
  {
    std::vector<int> types;
    HRESULT result;
    std::vector<std::vector<int>> runs;
    std::vector<std::pair<int, int>> ends;
  };
  const Case cases[] = {
      {{1, 1, 1, 1}, S_OK, {}, {}},
      {{2, 1, 2, 1}, S_OK, {{1}, {3}}, {{1, 1}, {3, 3}}},
      {{1, 2, 2, 1}, S_OK, {{2, 3}}, {{2, 3}}},
      {{2, 2, 1, 2}, S_OK, {{4, 1, 2}}, {{4, 2}}},
      {{2, 1, 1, 2}, S_OK, {{4, 1}}, {{4, 1}}},
      {{2, 2, 2, 2}, S_OK, {{1, 2, 3, 4}}, {{1, 4}}},
      {{2, 2, 2}, S_FALSE, {}, {}},  // a side without type
  };
  VyrTestStudio test;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::PrintToString(c.types));
    std::vector<std::vector<int>> runs;
    std::vector<std::pair<int, int>> ends;
    EXPECT_EQ(VyrTestHolePartitionningAccess::Runs(test.studio, c.types, runs, ends), c.result);
    EXPECT_EQ(runs, c.runs);
    EXPECT_EQ(ends, c.ends);
  }
}
