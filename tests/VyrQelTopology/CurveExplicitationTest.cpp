// The meetings of a path with the topology of the 100 x 50 plate: crossings of its edges, a crossing
// at a corner shared by two edges, and confusions along an edge, kept or filtered.
#include "BuiltTopology.h"
#include "TopologyFixture.h"
#include "VyrBodyBuilder.h"
#include "VyrEdge.h"
#include "VyrMathBox.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelPathFactory.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveInt.h"
#include "VyrQelTopCurveExplicitation.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeExternal.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopExternalCurveExplicitation.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperCreateExternalEdge.h"
#include "VyrQelTopOperCreateVertexOnFace.h"
#include "VyrQelTopOperatorLoad.h"
#include "VyrQelTopOperatorManager.h"
#include "VyrQelTopSplitStep.h"
#include "VyrQelTopVertex.h"
#include "VyrTestPrinted.h"
#include "VyrTopologyValidator.h"

#include <array>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace
{
// Opens the search of meetings to the test.
class Explicitation : public VyrQelTopCurveExplicitation
{
public:
  using VyrQelTopCurveExplicitation::ComputeIntersections;
  using VyrQelTopCurveExplicitation::FilterIntersections;
  using VyrQelTopCurveExplicitation::VyrQelTopCurveExplicitation;
  void SetPathOf(VyrQelTopEdgeExternal* edge) { _ExternalEdge = edge; }
};

struct Meeting
{
  VyrQelTopologicalObject* object;
  int type;
  double a[3];
  double b[3];
  int orientation;
};

// The meetings of a polyline path (three coordinates a point) with the explicit external edges of the
// topology, filtered.
std::vector<Meeting> MeetingsOf(VyrQelTopManager& manager, const std::vector<double>& points,
                                double vertexTolerance, double intersection, double confusion,
                                unsigned char externalPath, HRESULT& result,
                                VyrQelTopEdgeExternal* pathOf = nullptr)
{
  VyrQelTessCurve* path = new VyrQelTessCurve(static_cast<int>(points.size() / 3), points.data(), 1, nullptr);
  VyrQelTopVertex* vertex = manager.GetFirstVertex();
  Explicitation explicitation(&manager, 0);
  EXPECT_EQ(explicitation.SetPath(path, vertex, vertex, nullptr, vertexTolerance, intersection, confusion, nullptr, 0,
                                  0),
            S_OK);
  path->Release();
  explicitation.SetPathOf(pathOf);
  VyrQelArrayOfPtr found;
  result = explicitation.ComputeIntersections(nullptr, nullptr, externalPath, 0, found);
  std::vector<Meeting> meetings;
  for (void* item : found)
  {
    auto* meeting = static_cast<VyrQelTessCurveInt*>(item);
    EXPECT_EQ(meeting->GetNbInt(), 1);
    VyrQelTessCurve* first = nullptr;
    VyrQelTessCurve* second = nullptr;
    void* object = nullptr;
    TessCurveIntersectionType type = TessCurvePointIntersection;
    meeting->GetData(first, second, object, type);
    Meeting m{static_cast<VyrQelTopologicalObject*>(object), type, {}, {}, 0};
    double distance = 0.0;
    int kind = 0;
    meeting->GetInt(1, m.a, m.b, distance, m.orientation, kind);
    meetings.push_back(m);
    delete meeting;
  }
  return meetings;
}

class PlateMeetings : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_EQ(plate.initialized, S_OK);
    VyrHandle<VyrQelTopOperatorLoad> load;
    load.Attach(new VyrQelTopOperatorLoad());
    load->SetTopology(&plate.topology);
    ASSERT_EQ(load->Execute(), S_OK);
    plate.manager->GetMeshSpecs()->LoadParameters();
    size = plate.manager->GetMeshSpecs()->GetMaxSize();
    ASSERT_GT(size, 0.0);
    ExpectTopologySound(*plate.manager);
  }

  // The meetings of the straight path from one point to another.
  std::vector<Meeting> Meet(const double from[3], const double to[3], double intersection, double confusion,
                            unsigned char externalPath, HRESULT& result)
  {
    const std::vector<double> points = {from[0], from[1], from[2], to[0], to[1], to[2]};
    return Meet(points, intersection, confusion, externalPath, result);
  }

  // The meetings of a polyline path (three coordinates a point).
  std::vector<Meeting> Meet(const std::vector<double>& points, double intersection, double confusion,
                            unsigned char externalPath, HRESULT& result)
  {
    return MeetingsOf(*plate.manager, points, 0.005 * size, intersection, confusion, externalPath, result);
  }

  VyrTestTopologyOf plate{VyrTestBodies::Plate()};
  double size = 0.0;
};
}  // namespace

TEST_F(PlateMeetings, APathAcrossAnEdgeCrossesItOnce)
{
  const double from[3] = {30.0, 25.0, 0.0};
  const double to[3] = {30.0, 70.0, 0.0};
  HRESULT result = E_FAIL;
  const std::vector<Meeting> meetings = Meet(from, to, 0.005 * size, 0.0, 0, result);
  ASSERT_EQ(result, S_OK);
  ASSERT_EQ(meetings.size(), 1u);
  const Meeting& crossing = meetings.front();
  EXPECT_EQ(crossing.type, TessCurvePointIntersection);
  ASSERT_NE(crossing.object, nullptr);
  EXPECT_EQ(crossing.object->GetDimension(), VyrQelTopologicalDimension::Edge);
  // The path reaches y = 50 after 25; the edge y = 50 runs 100 long, met 30 from one end.
  EXPECT_NEAR(crossing.a[2], 25.0, 1e-3);
  EXPECT_NEAR(std::min(crossing.b[2], 100.0 - crossing.b[2]), 30.0, 1e-3);
  ExpectTopologySound(*plate.manager);
}

TEST_F(PlateMeetings, ACurvedPathOutAndBackCrossesTheEdgeTwiceInPathOrder)
{
  // A half circle of radius 20 about (50, 45): it leaves the plate through y = 50 and comes back.
  std::vector<double> points;
  constexpr int kSegments = 64;
  for (int i = 0; i <= kSegments; ++i)
  {
    const double angle = 3.14159265358979323846 * i / kSegments;
    points.insert(points.end(), {50.0 - 20.0 * std::cos(angle), 45.0 + 20.0 * std::sin(angle), 0.0});
  }
  HRESULT result = E_FAIL;
  const std::vector<Meeting> meetings = Meet(points, 0.005 * size, 0.0, 0, result);
  ASSERT_EQ(result, S_OK);
  ASSERT_EQ(meetings.size(), 2u);
  EXPECT_EQ(meetings[0].object, meetings[1].object);
  EXPECT_LT(meetings[0].a[2], meetings[1].a[2]);
  // Where y = 50: sin(angle) = 1/4, at x = 50 -+ 20 cos(asin(1/4)).
  const double half = 20.0 * std::sqrt(1.0 - 1.0 / 16.0);
  const double along[2] = {50.0 - half, 50.0 + half};
  for (int k = 0; k < 2; ++k)
    EXPECT_NEAR(std::min(meetings[k].b[2], 100.0 - meetings[k].b[2]), std::min(along[k], 100.0 - along[k]), 0.05);
  ExpectTopologySound(*plate.manager);
}

TEST_F(PlateMeetings, APathThroughACornerMeetsItOnce)
{
  // Through the corner (0, 0), which the bottom and the left edge share.
  const double from[3] = {-10.0, -10.0, 0.0};
  const double to[3] = {10.0, 10.0, 0.0};
  HRESULT result = E_FAIL;
  const std::vector<Meeting> meetings = Meet(from, to, 0.005 * size, 0.0, 0, result);
  ASSERT_EQ(result, S_OK);
  ASSERT_EQ(meetings.size(), 1u);
  EXPECT_NEAR(meetings.front().a[2], std::hypot(10.0, 10.0), 1e-3);
}

// The path of an external edge that pokes just across the edge y = 50 and comes back meets it twice,
// close together and crossing it: the first crossing of the pair goes, on the topology versions that
// look for such pairs.
TEST_F(PlateMeetings, AnExternalPathThatOnlyGrazesAnEdgeKeepsOneOfItsTwoCloseCrossings)
{
  VyrBody_var outside = VyrBodyBuilder::Polyline({{0.0, 0.0, 0.0}, {100.0, 50.0, 0.0}});
  VyrQelPath* cadPath = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(outside.operator->(), cadPath), S_OK);
  VyrHandle<VyrQelTopOperCreateExternalEdge> create;
  create.Attach(new VyrQelTopOperCreateExternalEdge());
  create->SetTopology(&plate.topology);
  VyrQelTopVertex* first = plate.manager->GetFirstVertex();
  VyrQelTopVertex* second = first ? first->GetNext() : nullptr;
  ASSERT_NE(second, nullptr);
  create->SetOperands(first, second, static_cast<VyrEdge*>(outside->GetCell(1, 1)), cadPath, nullptr, 1, 0, 0,
                      1e20);
  cadPath->Release();
  ASSERT_EQ(create->Execute(), S_OK);
  VyrQelTopEdgeExternal* external = create->GetCreatedEdge();
  ASSERT_NE(external, nullptr);

  const double h = 0.002 * size;
  const double w = 0.004 * size;
  const struct
  {
    const char* name;
    unsigned version;
    VyrQelTopEdgeExternal* pathOf;
    double w;
    std::size_t kept;
  } cases[] = {
      {"version 6, one way", 6, external, w, 1},
      {"version 6, the other way", 6, external, -w, 1},
      {"version 5", 5, external, w, 2},
      {"no external edge's path", 6, nullptr, w, 2},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    plate.manager->SetTopologyVersion(c.version);
    ASSERT_EQ(plate.manager->GetTopologyVersion(), c.version);
    const std::vector<double> points = {30.0,       40.0,     0.0, 30.0,       50.0 + h, 0.0,
                                        30.0 + c.w, 50.0 + h, 0.0, 30.0 + c.w, 40.0,     0.0};
    HRESULT result = E_FAIL;
    const std::vector<Meeting> meetings =
        MeetingsOf(*plate.manager, points, 0.005 * size, 0.0005 * size, 0.0, 0, result, c.pathOf);
    ASSERT_EQ(result, S_OK);
    ASSERT_EQ(meetings.size(), c.kept);
    // The crossing on the way back, 10 + 2 h + |w| along the path, stays.
    EXPECT_NEAR(meetings.back().a[2], 10.0 + 2.0 * h + std::abs(c.w), 1e-4);
    if (c.kept == 2)
    {
      EXPECT_NEAR(meetings.front().a[2], 10.0, 1e-4);
    }
  }
}

TEST_F(PlateMeetings, NothingToSearchWithoutTolerances)
{
  const double from[3] = {30.0, 25.0, 0.0};
  const double to[3] = {30.0, 70.0, 0.0};
  HRESULT result = E_FAIL;
  EXPECT_TRUE(Meet(from, to, 0.0, 0.0, 0, result).empty());
  EXPECT_EQ(result, S_FALSE);
}

TEST_F(PlateMeetings, AConfusionAlongAWholeEdgeStaysAndOneInsideItGoes)
{
  const double offset = 0.001 * size;
  const double confusion = 5.0 * 0.005 * size;
  {
    SCOPED_TRACE("along the whole bottom edge");
    const double from[3] = {0.0, offset, 0.0};
    const double to[3] = {100.0, offset, 0.0};
    HRESULT result = E_FAIL;
    const std::vector<Meeting> meetings = Meet(from, to, 0.005 * size, confusion, 1, result);
    ASSERT_EQ(result, S_OK);
    ASSERT_EQ(meetings.size(), 1u);
    const Meeting& along = meetings.front();
    EXPECT_EQ(along.type, TessCurveConfusion);
    EXPECT_NEAR(along.a[0], 0.0, 0.01);
    EXPECT_NEAR(along.a[1], 100.0, 0.01);
    EXPECT_NEAR(along.b[1] - along.b[0], 100.0, 0.01);
  }
  {
    // The path comes from inside the plate, runs along the edge for less than seven topology sizes
    // and goes back: the stretch along lies strictly inside both curves and is no confusion.
    SCOPED_TRACE("a short stretch inside the bottom edge");
    const double along = 3.0 * size;
    const std::vector<double> points = {40.0, 10.0, 0.0, 42.0, offset, 0.0, 42.0 + along, offset, 0.0,
                                        44.0 + along, 10.0, 0.0};
    HRESULT result = E_FAIL;
    const std::vector<Meeting> meetings = Meet(points, 0.005 * size, confusion, 1, result);
    ASSERT_EQ(result, S_OK);
    for (const Meeting& meeting : meetings)
      EXPECT_NE(meeting.type, TessCurveConfusion);
  }
  ExpectTopologySound(*plate.manager);
}


// A vertex-to-vertex path passes its faces in turn and may come back into one; a crossing of an edge
// of such a face stays when it lies in any of the face's passages, and goes when it lies only in
// another face's.
TEST_F(PlateMeetings, ACrossingStaysWhenItLiesInAnyPassageOfItsFace)
{
  VyrQelTopFace* face = plate.manager->GetFirstFace();
  VyrQelTopologicalObject* other = plate.manager->GetFirstVertex();  // stands for another face
  ASSERT_NE(face, nullptr);
  ASSERT_NE(other, nullptr);
  // The path from (30, 25) to (30, 70) crosses the edge y = 50 at 25 along it.
  const struct
  {
    const char* name;
    double ranges[6];
    bool kept;
  } cases[] = {{"in the face's second passage", {0.0, 5.0, 5.0, 20.0, 20.0, 45.0}, true},
               {"in the other face's passage only", {0.0, 5.0, 5.0, 30.0, 30.0, 45.0}, false}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    const double points[6] = {30.0, 25.0, 0.0, 30.0, 70.0, 0.0};
    VyrQelTessCurve* path = new VyrQelTessCurve(2, points, 1, nullptr);
    VyrQelTopVertex* vertex = plate.manager->GetFirstVertex();
    Explicitation explicitation(plate.manager.get(), 0);
    ASSERT_EQ(explicitation.SetPath(path, vertex, vertex, nullptr, 0.005 * size, 0.005 * size, 0.0, nullptr, 0, 0),
              S_OK);
    path->Release();
    VyrQelArrayOfPtr found;
    ASSERT_EQ(explicitation.ComputeIntersections(nullptr, nullptr, 0, 0, found), S_OK);
    ASSERT_EQ(found.Size(), 1);
    VyrQelTessCurve* first = nullptr;
    VyrQelTessCurve* second = nullptr;
    void* edge = nullptr;
    TessCurveIntersectionType type = TessCurvePointIntersection;
    static_cast<VyrQelTessCurveInt*>(found[1])->GetData(first, second, edge, type);

    VyrQelListOfTopologicalObject owners;
    for (VyrQelTopologicalObject* owner : {static_cast<VyrQelTopologicalObject*>(face), other,
                                           static_cast<VyrQelTopologicalObject*>(face)})
      owners.VyrQelArrayOfPtr::Append(owner);
    VyrQelListOfTopologicalObject edgeFaceList(1);
    edgeFaceList.VyrQelArrayOfPtr::Append(face);
    VyrQelMapPtrToPtr edgeFaces(4, 4);
    edgeFaces.Add(edge, &edgeFaceList);
    EXPECT_EQ(explicitation.FilterIntersections(nullptr, nullptr, owners, c.ranges, edgeFaces, found), S_OK);
    EXPECT_EQ(found.Size(), c.kept ? 1 : 0);
    for (void* item : found)
      delete static_cast<VyrQelTessCurveInt*>(item);
  }
}

// An external vertex standing alone in the plate's domain is met where the path passes over it, as a
// crossing of its own at the closest point; one off the path, or one without the external status, is
// not met.
TEST(CurveExplicitation, APathOverAnIsolatedExternalVertexMeetsIt)
{
  VyrTestBuiltTopology plate{VyrTestBodies::Plate()};
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  const double size = manager.GetMeshSpecs()->GetMaxSize();
  VyrQelTopDomain* domain = manager.GetFirstDomain();
  ASSERT_NE(domain, nullptr);
  const auto isolatedAt = [&](double x, double y, bool external) -> VyrQelTopVertex* {
    VyrHandle<VyrQelTopOperCreateVertexOnFace> create;
    create.Attach(new VyrQelTopOperCreateVertexOnFace());
    create->SetTopology(&plate.topology);
    const double at[3] = {x, y, 0.0};
    create->SetOperands(domain, at, 0);
    EXPECT_EQ(create->Execute(), S_OK);
    VyrQelTopVertex* vertex = create->GetCreatedVertex();
    if (!vertex)
      return nullptr;
    domain->AddIsolatedVertex(vertex);
    if (external)
      vertex->SetFlag(Mask(VyrQelTopStatus::External));
    else
      vertex->SetNotFlag(Mask(VyrQelTopStatus::External));
    return vertex;
  };
  VyrQelTopVertex* onPath = isolatedAt(30.0, 40.0, true);
  ASSERT_NE(onPath, nullptr);
  ASSERT_NE(isolatedAt(60.0, 40.0, true), nullptr);
  ASSERT_NE(isolatedAt(30.0, 10.0, false), nullptr);
  ASSERT_EQ(onPath->GetDegree(0), 0);

  // From (30, 5) up across y = 50: over the vertex after 35, over the edge after 45.
  const double from[3] = {30.0, 5.0, 0.0};
  const double to[3] = {30.0, 70.0, 0.0};
  HRESULT result = E_FAIL;
  const std::vector<double> points = {from[0], from[1], from[2], to[0], to[1], to[2]};
  const std::vector<Meeting> meetings =
      MeetingsOf(manager, points, 0.005 * size, 0.005 * size, 0.0, 0, result);
  ASSERT_EQ(result, S_OK);
  ASSERT_EQ(meetings.size(), 2u);
  EXPECT_EQ(meetings[0].object, onPath->GetCurrentVertex());
  EXPECT_EQ(meetings[0].type, TessCurvePointIntersection);
  for (int k = 0; k < 3; ++k)
  {
    EXPECT_NEAR(meetings[0].a[k], 35.0, 1e-3);
    EXPECT_EQ(meetings[0].b[k], 0.0);
  }
  ASSERT_NE(meetings[1].object, nullptr);
  EXPECT_EQ(meetings[1].object->GetDimension(), VyrQelTopologicalDimension::Edge);
  EXPECT_NEAR(meetings[1].a[2], 45.0, 1e-3);
}

TEST(CurveExplicitation, APathHeldInADomainThatLeavesItMakesNothing)
{
  // The L-bracket: a flat leg in z = 0 up to x = 40, a bend, a leg rising in x = 45. A path from a
  // corner of the flat leg to the top of the rising one, held in the flat leg's domain, crosses the
  // edge that the flat leg shares with the bend.
  VyrTestBuiltTopology bracket(VyrTestBodies::LBracket());
  ASSERT_EQ(bracket.built, S_OK);
  bracket.base.topology.SetAlgorithms(&bracket.algorithms);
  VyrQelTopManager& manager = bracket.Manager();
  VyrQelTopVertex* start = VertexNear(manager, 0.0, 0.0, 0.0);
  VyrQelTopVertex* end = VertexNear(manager, 45.0, 20.0, 35.0);
  ASSERT_NE(start, nullptr);
  ASSERT_NE(end, nullptr);
  VyrQelTopDomain* flat = nullptr;
  for (VyrQelTopDomain* domain = manager.GetFirstDomain(); domain; domain = domain->GetNext())
    if (domain->IsIn(start) >= 0 && !flat && domain->IsActive())
    {
      VyrMathBox box;
      domain->Get3DBoundingBox(box, 0.0);
      if (box.GetSize(2) < 1e-3)
        flat = domain;
    }
  ASSERT_NE(flat, nullptr);
  const double size = manager.GetMeshSpecs()->GetMaxSize();
  const double points[9] = {0.0, 0.0, 0.0, 42.0, 10.0, 0.0, 45.0, 20.0, 35.0};
  VyrQelTessCurve* path = new VyrQelTessCurve(3, points, 1, nullptr);
  const int edges = manager.GetNumberOfEdge();
  const int vertices = manager.GetNumberOfVertex();
  const std::uint32_t records = manager.GetOperatorManager()->GetRecordCount();

  VyrQelTopCurveExplicitation explicitation(&manager, 0);
  ASSERT_EQ(explicitation.SetPath(path, start, end, flat, 0.005 * size, 0.005 * size, 0.05 * size, nullptr, 0, 0),
            S_OK);
  path->Release();
  EXPECT_EQ(explicitation.ExplicitPath(), S_OK);
  EXPECT_EQ(explicitation.GetResult().GetCount(), 0);
  EXPECT_EQ(manager.GetNumberOfEdge(), edges);
  EXPECT_EQ(manager.GetNumberOfVertex(), vertices);
  EXPECT_EQ(manager.GetOperatorManager()->GetRecordCount(), records);
  ExpectTopologySound(manager);

  // The ends must be consistent: a vertex-to-vertex path names both.
  EXPECT_EQ(explicitation.SetPath(nullptr, start, end, nullptr, 1.0, 1.0, 1.0, nullptr, 0, 0), E_INVALIDARG);
}

TEST(CurveExplicitation, ATopologyWithoutExternalEdgesHasNothingToExplicitOrClean)
{
  VyrTestBuiltTopology plate(VyrTestBodies::Plate());
  ASSERT_EQ(plate.built, S_OK);
  plate.base.topology.SetAlgorithms(&plate.algorithms);
  VyrQelTopManager& manager = plate.Manager();
  const std::uint32_t records = manager.GetOperatorManager()->GetRecordCount();
  VyrQelTopExternalCurveExplicitation explicitation(&manager, 0);
  VyrQelListOfTopologicalObject none;
  EXPECT_EQ(explicitation.SetExternalEdges(nullptr), 0);
  VyrQelListOfTopologicalObject made;
  made.VyrQelArrayOfPtr::Append(manager.GetFirstEdge());
  EXPECT_EQ(explicitation.ExplicitExternalEdges(&made), S_OK);
  EXPECT_EQ(made.Size(), 0);
  EXPECT_EQ(explicitation.SetExternalEdge(nullptr), E_INVALIDARG);
  EXPECT_EQ(VyrQelTopExternalCurveExplicitation::CleanExternalCurveExplicitation(&manager, 1.0), S_OK);
  EXPECT_EQ(VyrQelTopExternalCurveExplicitation::CleanExternalCurveExplicitation(nullptr, 1.0), E_INVALIDARG);
  EXPECT_EQ(manager.GetOperatorManager()->GetRecordCount(), records);
  ExpectTopologySound(manager);

  // Without the algorithm layer nothing can be recorded.
  VyrQelTopExternalCurveExplicitation orphan(nullptr, 0);
  EXPECT_EQ(orphan.ExplicitExternalEdges(nullptr), E_UNEXPECTED);
  EXPECT_EQ(orphan.SetExternalEdge(nullptr), E_FAIL);  // before the edge is even looked at
}

namespace
{
// Opens the making of the chain's vertices to the test.
class ChainExplicitation : public VyrQelTopCurveExplicitation
{
public:
  using VyrQelTopCurveExplicitation::CheckUpdatePathTopology;
  using VyrQelTopCurveExplicitation::CreateAllEdges;
  using VyrQelTopCurveExplicitation::CreateAllVertices;
  using VyrQelTopCurveExplicitation::CutSplitStep;
  using VyrQelTopCurveExplicitation::VyrQelTopCurveExplicitation;
  void UseModifier(VyrQelTopModifier* modifier) { _Modifier = modifier; }
};

// The plate, built with its algorithms in reach, with its corners (0, 0), (100, 0) and (100, 50),
// its side x = 100 between the last two and the vertex that side starts from.
struct PlateSide
{
  VyrTestBuiltTopology topology{VyrTestBodies::Plate()};
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* corner = nullptr;
  VyrQelTopVertex* end = nullptr;
  VyrQelTopEdge* side = nullptr;
  VyrQelTopVertex* first = nullptr;

  void Find()
  {
    ASSERT_EQ(topology.built, S_OK);
    topology.base.topology.SetAlgorithms(&topology.algorithms);
    VyrQelTopManager& manager = topology.Manager();
    start = VertexNear(manager, 0.0, 0.0, 0.0);
    corner = VertexNear(manager, 100.0, 0.0, 0.0);
    end = VertexNear(manager, 100.0, 50.0, 0.0);
    ASSERT_TRUE(start && corner && end);
    for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = edge->GetNext())
    {
      VyrQelTopVertex* a = nullptr;
      VyrQelTopVertex* b = nullptr;
      edge->GetCurrentVertices(a, b);
      if ((a == corner && b == end) || (a == end && b == corner))
        side = edge;
    }
    ASSERT_NE(side, nullptr);
    VyrQelTopVertex* second = nullptr;
    side->GetCurrentVertices(first, second);
  }
};
}  // namespace

// A path from corner (0, 0) to corner (100, 50) of the plate by way of corner (100, 0) crosses the
// side x = 100 right at its end vertex: that vertex is taken and nothing is cut.
TEST(CurveExplicitation, ACrossingAtAnEndOfTheEdgeTakesThatVertex)
{
  PlateSide plate;
  ASSERT_NO_FATAL_FAILURE(plate.Find());
  VyrQelTopManager& manager = plate.topology.Manager();
  const double atCorner = plate.first == plate.corner ? 0.0 : plate.side->GetLengthOnTess();
  const int edges = manager.GetNumberOfEdge();
  const int vertices = manager.GetNumberOfVertex();

  const double points[9] = {0.0, 0.0, 0.0, 100.0, 0.0, 0.0, 100.0, 50.0, 0.0};
  ChainExplicitation explicitation(&manager, 0);
  explicitation.UseModifier(plate.topology.modifier);
  const double size = manager.GetMeshSpecs()->GetMaxSize();
  auto* chain = new VyrQelTopSplitStep(plate.start, plate.end, new VyrQelTessCurve(3, points, 1, nullptr));
  int status = -1;
  ASSERT_EQ(explicitation.CutSplitStep(chain, 100.0, plate.side, atCorner, nullptr, status), S_OK);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(explicitation.CreateAllVertices(&manager, chain, 0.005 * size, 0.05 * size), S_OK);
  ASSERT_NE(chain->GetNext(), nullptr);
  EXPECT_EQ(chain->GetNext()->GetVertex(), plate.corner);
  EXPECT_EQ(chain->GetNext()->GetCrossedEdge(), nullptr);
  EXPECT_EQ(manager.GetNumberOfEdge(), edges);
  EXPECT_EQ(manager.GetNumberOfVertex(), vertices);
  ExpectTopologySound(manager);
  chain->RemoveSteps();
  chain->GetCurve()->Release();
  delete chain;
}

TEST(CurveExplicitation, TheIntersectionToleranceFollowsTheTopologySize)
{
  struct Case
  {
    double size, low, high;
  };
  const Case cases[] = {{2e6, 1.0, 10.0}, {1e4, 0.1, 1.0}, {100.0, 0.01, 0.1}, {0.5, 1e-4, 0.01},
                        {1e-3, 1e-6, 1e-4}, {1e-5, 1e-7, 1e-6}};
  for (const Case& c : cases)
  {
    double low = 0.0;
    double high = 0.0;
    VyrQelTopExternalCurveExplicitation::GetIntersectionToleranceRange(c.size, low, high);
    EXPECT_EQ(low, c.low) << c.size;
    EXPECT_EQ(high, c.high) << c.size;
  }
}

namespace
{
// Loads two sheets that are not joined, checks that none of their eight edges was sewn to another,
// and gives their mesh size.
void LoadUnsewnSheets(VyrTestTopologyOf& sheets, double& size)
{
  ASSERT_EQ(sheets.initialized, S_OK);
  VyrHandle<VyrQelTopOperatorLoad> load;
  load.Attach(new VyrQelTopOperatorLoad());
  load->SetTopology(&sheets.topology);
  ASSERT_EQ(load->Execute(), S_OK);
  ASSERT_EQ(sheets.manager->GetNumberOfEdge(), 8);  // nothing sewn
  sheets.manager->GetMeshSpecs()->LoadParameters();
  size = sheets.manager->GetMeshSpecs()->GetMaxSize();
}

// The height of the start vertex of an edge met by a path.
double HeightOfEdge(const VyrQelTopologicalObject* object)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  static_cast<const VyrQelTopEdge*>(object)->GetCurrentVertices(start, end);
  double xyz[3];
  start->GetCurrentCoor(xyz);
  return xyz[1];
}
}  // namespace

// Two sheets that are not joined: the top edge of the first, y = 30 from x = 0 to 60, and the bottom
// edge of the second, 0.2 above it from x = 30 to 90, overlap from x = 30 to 60. A path along both,
// from x = 0 to 90, meets each in one confusion; where they overlap the path goes with the nearer
// edge, so the two confusions meet at x = 60 when the path runs nearer the first edge and at x = 30
// when it runs nearer the second, and together they cover the path once.
TEST(CurveExplicitation, WhereTwoEdgesAlongThePathOverlapItGoesWithTheNearer)
{
  constexpr double kGap = 0.2;
  VyrTestTopologyOf sheets(VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {60, 0, 0}, {60, 30, 0}, {0, 30, 0}},
                                                          {{30, 30 + kGap, 0}, {90, 30 + kGap, 0}, {90, 60, 0},
                                                           {30, 60, 0}}}));
  double size = 0.0;
  ASSERT_NO_FATAL_FAILURE(LoadUnsewnSheets(sheets, size));

  const struct
  {
    const char* name;
    double height;
    double junction;
  } cases[] = {{"nearer the first", 30.0 + 0.25 * kGap, 60.0}, {"nearer the second", 30.0 + 0.75 * kGap, 30.0}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    HRESULT result = E_FAIL;
    const std::vector<Meeting> meetings =
        MeetingsOf(*sheets.manager, {0.0, c.height, 0.0, 90.0, c.height, 0.0}, 0.005 * size, 0.005 * size, 4.0 * kGap,
                   1, result);
    ASSERT_EQ(result, S_OK);
    ASSERT_EQ(meetings.size(), 2u);
    const double ends[3] = {0.0, c.junction, 90.0};
    const double heights[2] = {30.0, 30.0 + kGap};
    for (int k = 0; k < 2; ++k)
    {
      SCOPED_TRACE(k);
      const Meeting& along = meetings[static_cast<std::size_t>(k)];
      EXPECT_EQ(along.type, TessCurveConfusion);
      EXPECT_NEAR(HeightOfEdge(along.object), heights[k], 1e-9);
      EXPECT_NEAR(along.a[0], ends[k], 0.01);
      EXPECT_NEAR(along.a[1], ends[k + 1], 0.01);
      // The stretch of the edge met is the one beside the stretch of the path (the path's abscissa is
      // its x).
      VyrQelTessCurve* curve = static_cast<VyrQelTopEdge*>(along.object)->GetCurveOnSupport();
      double first[3];
      double second[3];
      int segment = 0;
      curve->GetCoorOnTess(along.b[0], segment, first);
      segment = 0;
      curve->GetCoorOnTess(along.b[1], segment, second);
      EXPECT_NEAR(std::min(first[0], second[0]), ends[k], 0.01);
      EXPECT_NEAR(std::max(first[0], second[0]), ends[k + 1], 0.01);
    }
  }
  ExpectTopologySound(*sheets.manager);
}

// A chain that the cuts cannot have left is refused before anything is cut: a middle step without a
// piece of curve, with neither vertex nor crossed edge or with both, a crossed edge other than the
// step's confusion edge, a confusion edge that does not end at the step's vertex, a last step
// without vertex, and an active confusion edge that does not lead to the next step's vertex.
TEST(CurveExplicitation, AChainTheCutsCannotHaveLeftIsRefusedAndNothingIsCut)
{
  VyrTestBuiltTopology plate(VyrTestBodies::Plate());
  ASSERT_EQ(plate.built, S_OK);
  plate.base.topology.SetAlgorithms(&plate.algorithms);
  VyrQelTopManager& manager = plate.Manager();
  VyrQelTopVertex* start = VertexNear(manager, 0.0, 0.0, 0.0);
  VyrQelTopVertex* corner = VertexNear(manager, 100.0, 0.0, 0.0);
  VyrQelTopVertex* end = VertexNear(manager, 100.0, 50.0, 0.0);
  ASSERT_TRUE(start && corner && end);
  VyrQelTopEdge* bottom = nullptr;  // from (0, 0) to (100, 0)
  VyrQelTopEdge* side = nullptr;    // from (100, 0) to (100, 50)
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = edge->GetNext())
  {
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* second = nullptr;
    edge->GetCurrentVertices(first, second);
    if ((first == corner && second == end) || (first == end && second == corner))
      side = edge;
    if ((first == corner && second == start) || (first == start && second == corner))
      bottom = edge;
  }
  ASSERT_TRUE(bottom && side);
  const double size = manager.GetMeshSpecs()->GetMaxSize();
  const int edges = manager.GetNumberOfEdge();
  const int vertices = manager.GetNumberOfVertex();
  const double points[6] = {0.0, 0.0, 0.0, 100.0, 50.0, 0.0};
  const auto curve = [&points]() { return new VyrQelTessCurve(2, points, 1, nullptr); };

  struct Case
  {
    const char* name;
    // Gets the chain start -> middle -> end, the middle step crossing the side at its middle.
    std::function<void(VyrQelTopSplitStep* middle)> spoil;
  };
  const Case cases[] = {
      {"a middle step without curve",
       [&](VyrQelTopSplitStep* middle) {
         middle->GetCurve()->Release();
         middle->SetCurve(nullptr);
       }},
      {"a middle step with neither vertex nor edge",
       [&](VyrQelTopSplitStep* middle) { middle->SetCrossedEdge(nullptr); }},
      {"a middle step with both vertex and edge",
       [&](VyrQelTopSplitStep* middle) { middle->SetVertex(corner); }},
      {"a crossed edge that is not the confusion edge",
       [&](VyrQelTopSplitStep* middle) { middle->SetConfusionEdge(bottom); }},
      {"a crossed edge that was removed",
       [&](VyrQelTopSplitStep* middle) { middle->GetCrossedEdge()->SetFlag(VyrQelTopStatus::Removed); }},
      {"a crossed edge that is not external",
       [&](VyrQelTopSplitStep*) { side->SetNotFlag(VyrQelTopStatus::External); }},
      {"a middle vertex that is not external",
       [&](VyrQelTopSplitStep* middle) {
         middle->SetCrossedEdge(nullptr);
         middle->SetVertex(corner);
         corner->SetNotFlag(VyrQelTopStatus::External);
       }},
      {"a confusion edge that does not end at the vertex",
       [&](VyrQelTopSplitStep* middle) {
         // The end (100, 50) as a middle vertex, running along the bottom, which does not reach it.
         middle->SetCrossedEdge(nullptr);
         middle->SetVertex(end);
         middle->SetConfusionEdge(bottom);
       }},
      {"a last step without vertex",
       [&](VyrQelTopSplitStep* middle) { middle->GetNext()->SetVertex(nullptr); }},
      {"an active confusion edge away from the next vertex",
       [&](VyrQelTopSplitStep* middle) {
         // From corner (100, 0) along the bottom, which leads back to (0, 0) and not to (100, 50).
         middle->SetCrossedEdge(nullptr);
         middle->SetVertex(corner);
         middle->SetConfusionEdge(bottom);
       }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    auto* chain = new VyrQelTopSplitStep(start, end, curve());
    auto* middle = new VyrQelTopSplitStep(curve(), nullptr, side, 0.5 * side->GetLengthOnTess());
    middle->SetNext(chain->GetNext());
    chain->SetNext(middle);
    c.spoil(middle);
    ChainExplicitation explicitation(&manager, 0);
    explicitation.UseModifier(plate.modifier);
    EXPECT_EQ(explicitation.CreateAllVertices(&manager, chain, 0.005 * size, 0.05 * size), E_FAIL);
    side->SetNotFlag(VyrQelTopStatus::Removed);
    side->SetFlag(VyrQelTopStatus::External);
    corner->SetFlag(VyrQelTopStatus::External);
    EXPECT_EQ(manager.GetNumberOfEdge(), edges);
    EXPECT_EQ(manager.GetNumberOfVertex(), vertices);
    chain->RemoveSteps();
    chain->GetCurve()->Release();
    delete chain;
  }
  ExpectTopologySound(manager);
}

// Three crossings of the side x = 100 of the plate, at y = 25, a hair further and at y = 40: the first
// cut gives the second crossing its vertex, and the third moves to the piece of the side it lies on,
// where it is cut at y = 40.
TEST(CurveExplicitation, LaterCrossingsOfACutEdgeMoveToItsPieces)
{
  PlateSide plate;
  ASSERT_NO_FATAL_FAILURE(plate.Find());
  VyrQelTopManager& manager = plate.topology.Manager();
  const double length = plate.side->GetLengthOnTess();
  const auto at = [&](double y) { return plate.first == plate.corner ? y : length - y; };
  const VyrQelTopGlobalSpecifications* specifications = manager.GetMeshSpecs();
  const double size = specifications->GetMaxSize();
  // Two cuts of one edge closer than this are one; the vertex tolerance is kept well below it, so
  // that the second crossing does not merely find the first one's vertex nearby.
  const double oneCut = std::min(10.0 * specifications->GetGeomTolerance(), 0.01 * size);
  const double hair = 0.5 * oneCut;
  const int vertices = manager.GetNumberOfVertex();

  const double points[6] = {0.0, 0.0, 0.0, 100.0, 50.0, 0.0};
  const auto curve = [&points]() { return new VyrQelTessCurve(2, points, 1, nullptr); };
  auto* chain = new VyrQelTopSplitStep(plate.start, plate.end, curve());
  VyrQelTopSplitStep* last = chain->GetNext();
  VyrQelTopSplitStep* crossings[3] = {new VyrQelTopSplitStep(curve(), nullptr, plate.side, at(25.0)),
                                      new VyrQelTopSplitStep(curve(), nullptr, plate.side, at(25.0 + hair)),
                                      new VyrQelTopSplitStep(curve(), nullptr, plate.side, at(40.0))};
  chain->SetNext(crossings[0]);
  crossings[0]->SetNext(crossings[1]);
  crossings[1]->SetNext(crossings[2]);
  crossings[2]->SetNext(last);
  ChainExplicitation explicitation(&manager, 0);
  explicitation.UseModifier(plate.topology.modifier);
  EXPECT_EQ(explicitation.CreateAllVertices(&manager, chain, 0.05 * oneCut, 0.05 * size), S_OK);

  VyrQelTopVertex* at25 = VertexNear(manager, 100.0, 25.0, 0.0);
  VyrQelTopVertex* at40 = VertexNear(manager, 100.0, 40.0, 0.0);
  ASSERT_TRUE(at25 && at40);
  EXPECT_EQ(crossings[0]->GetVertex(), at25);
  EXPECT_EQ(crossings[1]->GetVertex(), at25);
  EXPECT_EQ(crossings[2]->GetVertex(), at40);
  for (VyrQelTopSplitStep* step = chain; step; step = step->GetNext())
    EXPECT_EQ(step->GetCrossedEdge(), nullptr);
  EXPECT_EQ(manager.GetNumberOfVertex(), vertices + 2);
  ExpectTopologySound(manager);
  chain->RemoveSteps();
  chain->GetCurve()->Release();
  delete chain;
}

// The side x = 100 of a 100 x 50 sheet holds an inactive vertex at y = 20. A crossing of the side
// there takes that vertex, made active again, and cuts nothing; a crossing at y = 35 cuts the side.
TEST(CurveExplicitation, ACrossingAtAnInactiveVertexOfTheEdgeTakesIt)
{
  for (const double y : {20.0, 35.0})
  {
    SCOPED_TRACE(y);
    VyrTestBuiltTopology sheet(
        VyrBodyBuilder::PolygonSheet({{0, 0, 0}, {100, 0, 0}, {100, 20, 0}, {100, 50, 0}, {0, 50, 0}}), 5.0);
    ASSERT_EQ(sheet.built, S_OK);
    sheet.base.topology.SetAlgorithms(&sheet.algorithms);
    VyrQelTopManager& manager = sheet.Manager();
    VyrQelTopVertex* start = VertexNear(manager, 0.0, 0.0, 0.0);
    VyrQelTopVertex* inner = VertexNear(manager, 100.0, 20.0, 0.0);
    VyrQelTopVertex* end = VertexNear(manager, 100.0, 50.0, 0.0);
    ASSERT_TRUE(start && inner && end);
    VyrQelTopEdgeWire* side = nullptr;
    ASSERT_EQ(sheet.modifier->InactivateVertex(inner, side, 1, nullptr), S_OK);
    ASSERT_NE(side, nullptr);
    ASSERT_FALSE(inner->IsActive());
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* second = nullptr;
    side->GetCurrentVertices(first, second);
    double xyz[3];
    first->GetCurrentCoor(xyz);
    const double at = xyz[1] < 1.0 ? y : side->GetLengthOnTess() - y;
    const int vertices = manager.GetNumberOfVertex();

    const double points[6] = {0.0, 0.0, 0.0, 100.0, 50.0, 0.0};
    auto* chain = new VyrQelTopSplitStep(start, end, new VyrQelTessCurve(2, points, 1, nullptr));
    auto* crossing = new VyrQelTopSplitStep(new VyrQelTessCurve(2, points, 1, nullptr), nullptr, side, at);
    crossing->SetNext(chain->GetNext());
    chain->SetNext(crossing);
    ChainExplicitation explicitation(&manager, 0);
    explicitation.UseModifier(sheet.modifier);
    const double size = manager.GetMeshSpecs()->GetMaxSize();
    EXPECT_EQ(explicitation.CreateAllVertices(&manager, chain, 0.005 * size, 0.05 * size), S_OK);
    VyrQelTopVertex* taken = crossing->GetVertex();
    ASSERT_NE(taken, nullptr);
    taken->GetCurrentCoor(xyz);
    EXPECT_NEAR(xyz[0], 100.0, 1e-6);
    EXPECT_NEAR(xyz[1], y, 1e-6);
    EXPECT_TRUE(taken->IsActive());
    EXPECT_EQ(taken == inner, y == 20.0);
    EXPECT_EQ(manager.GetNumberOfVertex(), vertices + (y == 20.0 ? 0 : 1));
    ExpectTopologySound(manager);
    chain->RemoveSteps();
    chain->GetCurve()->Release();
    delete chain;
  }
}

// Two strips of a 100 x 50 plate whose shared edge x = 50 was inactivated. A step at (50, 0) that
// runs along that inactive edge, which does not lead to the next step's vertex (100, 50), only
// loses its confusion edge.
TEST(CurveExplicitation, AnInactiveConfusionEdgeAwayFromTheNextVertexIsDropped)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(100.0, 50.0, 2, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  plate.base.topology.SetAlgorithms(&plate.algorithms);
  VyrQelTopManager& manager = plate.Manager();
  VyrQelTopVertex* start = VertexNear(manager, 0.0, 0.0, 0.0);
  VyrQelTopVertex* middle = VertexNear(manager, 50.0, 0.0, 0.0);
  VyrQelTopVertex* end = VertexNear(manager, 100.0, 50.0, 0.0);
  ASSERT_TRUE(start && middle && end);
  VyrQelTopEdge* shared = nullptr;
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = edge->GetNext())
    if (edge->IsActive() && edge->GetNumberOfEdgeUse() == 2)
      shared = edge;
  ASSERT_NE(shared, nullptr);
  VyrQelTopDomain* merged = nullptr;
  ASSERT_EQ(plate.modifier->InactivateEdge(shared, merged, 0, 0, nullptr), S_OK);
  ASSERT_FALSE(shared->IsActive());
  ASSERT_TRUE(middle->IsExplicit());

  const double points[6] = {0.0, 0.0, 0.0, 100.0, 50.0, 0.0};
  auto* chain = new VyrQelTopSplitStep(start, end, new VyrQelTessCurve(2, points, 1, nullptr));
  auto* along = new VyrQelTopSplitStep(new VyrQelTessCurve(2, points, 1, nullptr), middle, nullptr, -1.0);
  along->SetConfusionEdge(shared);
  along->SetNext(chain->GetNext());
  chain->SetNext(along);
  const int vertices = manager.GetNumberOfVertex();
  ChainExplicitation explicitation(&manager, 0);
  explicitation.UseModifier(plate.modifier);
  const double size = manager.GetMeshSpecs()->GetMaxSize();
  EXPECT_EQ(explicitation.CreateAllVertices(&manager, chain, 0.005 * size, 0.05 * size), S_OK);
  EXPECT_EQ(along->GetVertex(), middle);
  EXPECT_EQ(along->GetConfusionEdge(), nullptr);
  EXPECT_EQ(chain->GetNbSteps(), 3);
  EXPECT_EQ(manager.GetNumberOfVertex(), vertices);
  chain->RemoveSteps();
  chain->GetCurve()->Release();
  delete chain;
}

// A vertex-to-vertex chain from (0, 0) to (100, 50) of the plate that reaches corner (100, 0) twice in
// a row keeps only the longer of the two pieces of path that start there; the chain start and its
// last step stay.
TEST(CurveExplicitation, TwoStepsInARowAtOneVertexKeepTheLongerPiece)
{
  PlateSide plate;
  ASSERT_NO_FATAL_FAILURE(plate.Find());
  const double toCorner[6] = {0.0, 0.0, 0.0, 100.0, 0.0, 0.0};
  const double around[9] = {100.0, 0.0, 0.0, 100.0, 10.0, 0.0, 100.0, 0.0, 0.0};  // 20 long
  const double up[6] = {100.0, 0.0, 0.0, 100.0, 50.0, 0.0};                       // 50 long
  for (const bool longerFirst : {false, true})
  {
    SCOPED_TRACE(longerFirst);
    auto* chain = new VyrQelTopSplitStep(plate.start, plate.end, new VyrQelTessCurve(2, toCorner, 1, nullptr));
    VyrQelTopSplitStep* last = chain->GetNext();
    auto* first = new VyrQelTopSplitStep(longerFirst ? new VyrQelTessCurve(2, up, 1, nullptr)
                                                     : new VyrQelTessCurve(3, around, 1, nullptr),
                                         plate.corner, nullptr, 1.0);
    auto* second = new VyrQelTopSplitStep(longerFirst ? new VyrQelTessCurve(3, around, 1, nullptr)
                                                      : new VyrQelTessCurve(2, up, 1, nullptr),
                                          plate.corner, nullptr, 1.0);
    chain->SetNext(first);
    first->SetNext(second);
    second->SetNext(last);
    ChainExplicitation explicitation(&plate.topology.Manager(), 0);
    EXPECT_EQ(explicitation.CheckUpdatePathTopology(chain), S_OK);
    ASSERT_EQ(chain->GetNbSteps(), 3);
    VyrQelTopSplitStep* kept = chain->GetNext();
    EXPECT_EQ(kept, longerFirst ? first : second);
    EXPECT_EQ(kept->GetVertex(), plate.corner);
    EXPECT_NEAR(kept->GetCurve()->GetLength(-1), 50.0, 1e-9);
    EXPECT_EQ(kept->GetNext(), last);
    EXPECT_EQ(last->GetVertex(), plate.end);
    chain->RemoveSteps();
    chain->GetCurve()->Release();
    delete chain;
  }
  ChainExplicitation explicitation(&plate.topology.Manager(), 0);
  EXPECT_EQ(explicitation.CheckUpdatePathTopology(nullptr), E_INVALIDARG);
}

// Two strips of 50 x 50 whose shared edge x = 50 was inactivated, and 0.2 above them two narrow strips
// whose shared edge runs along it and stays active. A path between the two edges, nearer the
// inactive one, meets both over its whole length; of two confusions that cover the same stretch, the
// one on the active edge stays, however near the other one lies.
TEST(CurveExplicitation, OfTwoConfusionsOverOneStretchTheActiveEdgeStays)
{
  constexpr double kGap = 0.2;
  VyrTestBuiltTopology sheets(
      VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {50, 0, 0}, {50, 50, 0}, {0, 50, 0}},
                                     {{50, 0, 0}, {100, 0, 0}, {100, 50, 0}, {50, 50, 0}},
                                     {{40, 0, kGap}, {50, 0, kGap}, {50, 50, kGap}, {40, 50, kGap}},
                                     {{50, 0, kGap}, {60, 0, kGap}, {60, 50, kGap}, {50, 50, kGap}}}),
      5.0);
  ASSERT_EQ(sheets.built, S_OK);
  VyrQelTopManager& manager = sheets.Manager();
  const auto along = [&](double z) -> VyrQelTopEdge* {
    for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = edge->GetNext())
    {
      VyrQelTopVertex* ends[2] = {nullptr, nullptr};
      edge->GetCurrentVertices(ends[0], ends[1]);
      double a[3];
      double b[3];
      ends[0]->GetCurrentCoor(a);
      ends[1]->GetCurrentCoor(b);
      if (std::abs(a[0] - 50.0) < 1e-9 && std::abs(b[0] - 50.0) < 1e-9 && std::abs(a[2] - z) < 1e-9 &&
          std::abs(b[2] - z) < 1e-9)
        return edge;
    }
    return nullptr;
  };
  VyrQelTopEdge* shared = along(0.0);
  VyrQelTopEdge* above = along(kGap);
  ASSERT_TRUE(shared && above);
  ASSERT_EQ(shared->GetNumberOfEdgeUse(), 2);
  ASSERT_EQ(above->GetNumberOfEdgeUse(), 2);
  VyrQelTopDomain* merged = nullptr;
  ASSERT_EQ(sheets.modifier->InactivateEdge(shared, merged, 0, 0, nullptr), S_OK);
  ASSERT_FALSE(shared->IsActive());
  ASSERT_TRUE(above->IsActive());
  ASSERT_EQ(shared->IsDouble() != 0, above->IsDouble() != 0);  // only the activity tells them apart

  const double size = manager.GetMeshSpecs()->GetMaxSize();
  const double z = 0.25 * kGap;
  HRESULT result = E_FAIL;
  const std::vector<Meeting> meetings =
      MeetingsOf(manager, {50.0, 5.0, z, 50.0, 45.0, z}, 0.005 * size, 0.005 * size, 4.0 * kGap, 1, result);
  ASSERT_EQ(result, S_OK);
  ASSERT_EQ(meetings.size(), 1u);
  EXPECT_EQ(meetings[0].type, TessCurveConfusion);
  EXPECT_EQ(meetings[0].object, above);
  EXPECT_NEAR(meetings[0].a[0], 0.0, 0.01);
  EXPECT_NEAR(meetings[0].a[1], 40.0, 0.01);
  ExpectTopologySound(manager);
}

// Two sheets that are not joined: the top edge of one, y = 30 from x = 0 to 60, and the bottom edge
// of the other, 0.2 above it, from x = 0 to 30 (they start together) or from x = 20 to 40 (inside
// the long one). A path along them from x = 0 to 60 goes with the nearer edge where both run: with
// the long one over its whole length when it runs nearer the long edge, else with the short edge
// where it runs and the long one elsewhere. The order in which the two edges are met makes no
// difference.
TEST(CurveExplicitation, TwoConfusionsOverlappingAlongThePathShareItByNearness)
{
  constexpr double kGap = 0.2;
  using Polygon = std::vector<std::array<double, 3>>;
  const Polygon low = {{0, 0, 0}, {60, 0, 0}, {60, 30, 0}, {0, 30, 0}};
  const double nearLong = 30.0 + 0.25 * kGap;
  const double nearShort = 30.0 + 0.75 * kGap;
  const struct
  {
    const char* name;
    double from;
    double to;
  } layouts[] = {{"starting together", 0.0, 30.0}, {"inside the long edge", 20.0, 40.0}};
  for (const auto& layout : layouts)
  {
    const Polygon high = {{layout.from, 30 + kGap, 0}, {layout.to, 30 + kGap, 0}, {layout.to, 60, 0},
                          {layout.from, 60, 0}};
    // Along the path: the ends of its confusions, and the height of each one's edge.
    struct Expected
    {
      double height;
      std::vector<double> ends;
      std::vector<double> heights;
    };
    const std::vector<Expected> expectations = {
        {nearLong, {0.0, 60.0}, {30.0}},
        layout.from == 0.0
            ? Expected{nearShort, {0.0, layout.to, 60.0}, {30.0 + kGap, 30.0}}
            : Expected{nearShort, {0.0, layout.from, layout.to, 60.0}, {30.0, 30.0 + kGap, 30.0}}};
    for (const bool longFirst : {true, false})
    {
      SCOPED_TRACE(testing::Message() << layout.name << (longFirst ? ", the long edge made first" : ""));
      VyrTestTopologyOf sheets(longFirst ? VyrBodyBuilder::PolygonSheets({low, high})
                                         : VyrBodyBuilder::PolygonSheets({high, low}));
      double size = 0.0;
      ASSERT_NO_FATAL_FAILURE(LoadUnsewnSheets(sheets, size));
      for (const Expected& c : expectations)
      {
        SCOPED_TRACE(c.height == nearLong ? "nearer the long edge" : "nearer the short edge");
        HRESULT result = E_FAIL;
        const std::vector<Meeting> meetings =
            MeetingsOf(*sheets.manager, {0.0, c.height, 0.0, 60.0, c.height, 0.0}, 0.005 * size, 0.005 * size,
                       4.0 * kGap, 1, result);
        ASSERT_EQ(result, S_OK);
        ASSERT_EQ(meetings.size(), c.heights.size());
        for (std::size_t k = 0; k < meetings.size(); ++k)
        {
          SCOPED_TRACE(k);
          EXPECT_EQ(meetings[k].type, TessCurveConfusion);
          EXPECT_NEAR(HeightOfEdge(meetings[k].object), c.heights[k], 1e-9);
          EXPECT_NEAR(meetings[k].a[0], c.ends[k], 0.01);
          EXPECT_NEAR(meetings[k].a[1], c.ends[k + 1], 0.01);
        }
      }
      ExpectTopologySound(*sheets.manager);
    }
  }
}

// A split step is cut only strictly inside its piece of path: at or before its start it answers 1,
// at or beyond its end 2, and nothing changes; inside, the step keeps the first part and a new step
// after it takes the second with the met vertex (parameter 1) or the crossed edge and its parameter.
TEST(CurveExplicitation, ASplitStepIsCutOnlyInsideItsPieceOfPath)
{
  PlateSide plate;
  ASSERT_NO_FATAL_FAILURE(plate.Find());
  ChainExplicitation explicitation(&plate.topology.Manager(), 0);
  const double points[6] = {0.0, 0.0, 0.0, 100.0, 0.0, 0.0};
  const struct
  {
    const char* name;
    double abscissa;
    bool withVertex;
    int status;
  } cases[] = {{"before the start", -1.0, false, 1}, {"at the start", 0.0, false, 1},
               {"at the end", 100.0, false, 2},      {"beyond the end", 150.0, true, 2},
               {"across an edge", 40.0, false, 0},   {"at a vertex", 40.0, true, 0}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    auto* chain = new VyrQelTopSplitStep(plate.start, plate.end, new VyrQelTessCurve(2, points, 1, nullptr));
    VyrQelTopSplitStep* last = chain->GetNext();
    int status = -1;
    ASSERT_EQ(explicitation.CutSplitStep(chain, c.abscissa, plate.side, 12.5, c.withVertex ? plate.corner : nullptr,
                                         status),
              S_OK);
    EXPECT_EQ(status, c.status);
    if (c.status != 0)
    {
      EXPECT_EQ(chain->GetNext(), last);
      EXPECT_NEAR(chain->GetCurve()->GetLength(-1), 100.0, 1e-9);
    }
    else
    {
      VyrQelTopSplitStep* cut = chain->GetNext();
      ASSERT_NE(cut, last);
      EXPECT_EQ(cut->GetNext(), last);
      EXPECT_NEAR(chain->GetCurve()->GetLength(-1), 40.0, 1e-9);
      ASSERT_NE(cut->GetCurve(), nullptr);
      EXPECT_NEAR(cut->GetCurve()->GetLength(-1), 60.0, 1e-9);
      EXPECT_EQ(cut->GetVertex(), c.withVertex ? plate.corner : nullptr);
      EXPECT_EQ(cut->GetCrossedEdge(), c.withVertex ? nullptr : plate.side);
      EXPECT_EQ(cut->GetAbscissa(), c.withVertex ? 1.0 : 12.5);
    }
    chain->RemoveSteps();
    chain->GetCurve()->Release();
    delete chain;
  }

  // Neither a missing step nor a step without its piece of path can be cut.
  int status = -1;
  EXPECT_EQ(explicitation.CutSplitStep(nullptr, 40.0, plate.side, 12.5, nullptr, status), E_INVALIDARG);
  VyrQelTopSplitStep bare(nullptr, plate.corner, nullptr, 1.0);
  EXPECT_EQ(explicitation.CutSplitStep(&bare, 40.0, plate.side, 12.5, nullptr, status), E_FAIL);
}

// A chain along the side x = 100 of the plate, from corner (100, 0) up to (100, 50), runs along the
// side and reuses it, already active; a chain that goes up the side and straight back down leaves it
// out of the result. Neither creates an edge.
TEST(CurveExplicitation, AChainAlongAnEdgeReusesItUnlessItComesStraightBack)
{
  PlateSide plate;
  ASSERT_NO_FATAL_FAILURE(plate.Find());
  VyrQelTopManager& manager = plate.topology.Manager();
  const double size = manager.GetMeshSpecs()->GetMaxSize();
  const int edges = manager.GetNumberOfEdge();
  // A piece of path up or down the side located on the plate's support, so that it lies on the
  // plate's face.
  const auto along = [&manager](bool up) {
    const double points[6] = {100.0, 0.0, 0.0, 100.0, 50.0, 0.0};
    VyrQelTessCurve* free = new VyrQelTessCurve(2, points, up ? 1 : -1, nullptr);
    VyrQel2DPointOnSupport point(manager.GetTessSupport(), points);
    auto* located = new VyrQelTessCurve(&point, free);
    free->Release();
    return located;
  };
  for (const bool back : {false, true})
  {
    SCOPED_TRACE(back ? "up and back" : "up");
    auto* chain = new VyrQelTopSplitStep(plate.corner, back ? plate.corner : plate.end, along(true));
    ASSERT_NE(chain->GetCurve()->GetMainOwner(), nullptr);
    chain->SetConfusionEdge(plate.side);
    if (back)
    {
      auto* down = new VyrQelTopSplitStep(along(false), plate.end, nullptr, 1.0);
      down->SetConfusionEdge(plate.side);
      down->SetNext(chain->GetNext());
      chain->SetNext(down);
    }
    ChainExplicitation explicitation(&manager, 0);
    explicitation.UseModifier(plate.topology.modifier);
    VyrQelMapOfTopologicalObject result;
    EXPECT_EQ(explicitation.CreateAllEdges(&manager, chain, 0.005 * size, 0.05 * size, result), S_OK);
    if (back)
      EXPECT_EQ(result.GetCount(), 0);
    else
    {
      ASSERT_EQ(result.GetCount(), 1);
      const VyrQelTopologicalObject* entered = nullptr;
      int origin = -1;
      ASSERT_TRUE(result.GetElement(0, entered, origin));
      EXPECT_EQ(entered, plate.side);
      EXPECT_EQ(origin, 2);  // an existing edge, already active
    }
    EXPECT_TRUE(plate.side->IsActive());
    EXPECT_EQ(manager.GetNumberOfEdge(), edges);
    ExpectTopologySound(manager);
    chain->RemoveSteps();
    chain->GetCurve()->Release();
    delete chain;
  }
}

// Steps for which no edge can be had are passed over, each with its reason, and nothing is made:
// on three strips 30 wide, a piece of path that lies on no face, a loop that runs along an open
// edge, and a path between two corners that no domain holds both of.
TEST(CurveExplicitation, AStepThatCannotHaveAnEdgeIsPassedOver)
{
  VyrTestBuiltTopology strips(VyrBodyBuilder::RectangleGrid(90.0, 30.0, 3, 1), 5.0);
  ASSERT_EQ(strips.built, S_OK);
  strips.base.topology.SetAlgorithms(&strips.algorithms);
  VyrQelTopManager& manager = strips.Manager();
  VyrQelTopVertex* origin = VertexNear(manager, 0.0, 0.0, 0.0);
  VyrQelTopVertex* near = VertexNear(manager, 30.0, 30.0, 0.0);
  VyrQelTopVertex* far = VertexNear(manager, 90.0, 30.0, 0.0);
  VyrQelTopEdge* bottom = ActiveEdgeBetween(manager, 0.0, 0.0, 30.0, 0.0);
  ASSERT_TRUE(origin && near && far && bottom);
  const double size = manager.GetMeshSpecs()->GetMaxSize();
  const int edges = manager.GetNumberOfEdge();
  // A straight piece of path, located on the support or left free.
  const auto piece = [&manager](double x0, double y0, double x1, double y1, bool onSupport) {
    const double points[6] = {x0, y0, 0.0, x1, y1, 0.0};
    VyrQelTessCurve* free = new VyrQelTessCurve(2, points, 1, nullptr);
    if (!onSupport)
      return free;
    VyrQel2DPointOnSupport point(manager.GetTessSupport(), points);
    auto* located = new VyrQelTessCurve(&point, free);
    free->Release();
    return located;
  };
  struct Case
  {
    const char* name;
    VyrQelTopVertex* from;
    VyrQelTopVertex* to;
    std::array<double, 4> ends;
    bool onSupport;
    VyrQelTopEdge* confusion;
    const char* trace;
  };
  const Case cases[] = {
      {"on no face", origin, near, {0.0, 0.0, 30.0, 30.0}, false, nullptr, "Pas de face support du path"},
      {"a loop along an open edge", origin, origin, {0.0, 0.0, 30.0, 0.0}, true, bottom,
       "Vertex de l'edge de confusion pas compatible avec les vertex du path"},
      {"no domain holding both ends", origin, far, {0.0, 0.0, 90.0, 30.0}, true, nullptr,
       "Pas de domain commun entre les vertex"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    auto* chain = new VyrQelTopSplitStep(c.from, c.to, piece(c.ends[0], c.ends[1], c.ends[2], c.ends[3], c.onSupport));
    ASSERT_EQ(chain->GetCurve()->GetMainOwner() != nullptr, c.onSupport);
    chain->SetConfusionEdge(c.confusion);
    ChainExplicitation explicitation(&manager, 0);
    explicitation.UseModifier(strips.modifier);
    VyrQelMapOfTopologicalObject result;
    HRESULT made = E_UNEXPECTED;
    const std::string printed = VyrTestPrinted(
        [&] { made = explicitation.CreateAllEdges(&manager, chain, 0.005 * size, 0.05 * size, result); });
    EXPECT_EQ(made, S_OK);
    EXPECT_NE(printed.find(c.trace), std::string::npos) << printed;
    EXPECT_EQ(result.GetCount(), 0);
    EXPECT_EQ(manager.GetNumberOfEdge(), edges);
    chain->RemoveSteps();
    chain->GetCurve()->Release();
    delete chain;
  }
  ExpectTopologySound(manager);
}
