// Outside curves projected on the topology, and the external edges kept for them.
#include "LoadedBox.h"
#include "SupportRecords.h"
#include "VyrBodyBuilder.h"
#include "VyrListPtrVyrCell.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfPath.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveSol.h"
#include "VyrQelTessFace.h"
#include "VyrQelTopEdgeExternal.h"
#include "VyrQelTopEdgeOnFace.h"
#include "VyrQelTopEdgeOnTess.h"
#include "VyrQelTopEdgeTopo.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopGeometryData.h"
#include "VyrQelTopGeometryLimitStatus.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopProjectCurve.h"
#include "VyrQelTopVertexOnFace.h"
#include "VyrQelTraceServices.h"
#include "VyrTestDevLog.h"
#include "VyrTestPrinted.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace
{
// A straight polyline of n points from a to b, owned by the test.
VyrQelTessCurve* Segment(const double a[3], const double b[3], int n)
{
  std::vector<double> points;
  for (int i = 0; i < n; ++i)
  {
    const double t = static_cast<double>(i) / (n - 1);
    for (int k = 0; k < 3; ++k)
      points.push_back(a[k] + t * (b[k] - a[k]));
  }
  return new VyrQelTessCurve(n, points.data(), 1, nullptr);
}

int CurrentFaces(const VyrQelTessSupport& support)
{
  int count = 0;
  VyrQelTessFace** faces = support.GetAllFaces(count);
  int current = 0;
  for (int i = 0; i < count; ++i)
    current += faces[i] && faces[i]->IsActive() ? 1 : 0;
  return current;
}

void ReleaseSolutions(VyrQelArrayOfPtr& solutions)
{
  for (void* list : solutions)
  {
    auto* pass = static_cast<VyrQelArrayOfPtr*>(list);
    for (void* curve : *pass)
      static_cast<VyrQelTessCurve*>(curve)->Release();
    delete pass;
  }
  solutions.RemoveAll();
}
}  // namespace

// A straight curve above the plate projects onto it as a curve of the same length; a second pass on
// the faces left finds nothing, and every face is current again afterwards.
TEST(ProjectCurve, ACurveAboveThePlateProjectsOntoIt)
{
  LoadedBox plate(VyrTestBodies::Plate());
  ASSERT_TRUE(plate.Built());
  const double a[3] = {20.0, 10.0, 0.0};
  const double b[3] = {80.0, 40.0, 0.0};
  VyrQelTessCurve* curve = Segment(a, b, 11);
  const double length = std::sqrt(60.0 * 60.0 + 30.0 * 30.0);
  VyrQelArrayOfPtr solutions;
  VyrQelTessSupport& support = *plate.support;
  const int current = CurrentFaces(support);

  VyrEdge* cadEdge = plate.CadEdge(1);
  EXPECT_EQ(VyrQelTopProjectCurve::Project(&support, cadEdge, plate.path, curve, 1.0, 0, solutions, 1, 0),
            E_INVALIDARG);
  EXPECT_EQ(VyrQelTopProjectCurve::Project(nullptr, nullptr, nullptr, curve, 1.0, 0, solutions, 1, 0),
            E_INVALIDARG);
  EXPECT_EQ(solutions.Size(), 0);

  // A maximum of 0 still makes the first pass.
  for (const int maximum : {0, 1, 3})
  {
    SCOPED_TRACE(maximum);
    EXPECT_EQ(VyrQelTopProjectCurve::Project(&support, nullptr, nullptr, curve, 1.0, 1, solutions, maximum, 0),
              S_OK);
    ASSERT_EQ(solutions.Size(), 1);
    auto* pass = static_cast<VyrQelArrayOfPtr*>(solutions[1]);
    ASSERT_GE(pass->Size(), 1);
    const auto* projected = static_cast<const VyrQelTessCurve*>((*pass)[1]);
    EXPECT_NEAR(projected->GetLength(projected->GetNumberOfPoints() - 1), length, 1e-3 * length);
    EXPECT_EQ(CurrentFaces(support), current);
    ReleaseSolutions(solutions);
  }
  curve->Release();
}

// With every face of the support switched off, a curve just above a face finds no place on it: the
// search starts on a switched-off face, and what it finds there is not a projection.
TEST(ProjectCurve, FindsNothingWhenNoFaceIsCurrent)
{
  LoadedBox sheets(VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}},
                                                  {{10, 0, 0}, {20, 0, 0}, {20, 10, 0}, {10, 10, 0}}}));
  ASSERT_TRUE(sheets.Built());
  VyrQelTessSupport& support = *sheets.support;
  const double a[3] = {2.0, 5.0, 0.3};
  const double b[3] = {9.97, 5.0, 0.3};
  VyrQelTessCurve* curve = Segment(a, b, 11);
  VyrQelTessCurveSol* found = support.Project(curve, 0.5, 1.0, 0, 0);
  EXPECT_NE(found, nullptr);
  delete found;

  int count = 0;
  VyrQelTessFace** faces = support.GetAllFaces(count);
  for (int i = 0; i < count; ++i)
    if (faces[i])
      support.SetFaceActivity(faces[i], 0);
  for (const int mode : {0, 1})
  {
    SCOPED_TRACE(mode);
    VyrQelTessCurveSol* none = support.Project(curve, 0.5, 1.0, mode, 0);
    EXPECT_EQ(none, nullptr);
    delete none;
  }
  support.SetAllCurrentFaces();
  for (int i = 0; i < count; ++i)
    if (faces[i])
      support.SetFaceActivity(faces[i], 1);
  curve->Release();
}

// A curve that turns back on itself projects as it is, unless the strict mode is asked, which refuses
// a folded solution.
TEST(ProjectCurve, TheStrictModeRefusesACurveThatTurnsBack)
{
  LoadedBox plate(VyrTestBodies::Plate());
  ASSERT_TRUE(plate.Built());
  std::vector<double> points;
  for (const double x : {20.0, 30.0, 40.0, 50.0, 60.0, 50.0, 40.0, 30.0})
    points.insert(points.end(), {x, 20.0, 0.0});
  auto* curve = new VyrQelTessCurve(static_cast<int>(points.size() / 3), points.data(), 1, nullptr);
  VyrQelTessSupport& support = *plate.support;
  for (const int mode : {0, 1})
  {
    SCOPED_TRACE(mode);
    VyrQelArrayOfPtr solutions;
    EXPECT_EQ(VyrQelTopProjectCurve::Project(&support, nullptr, nullptr, curve, 1.0, mode, solutions, 1, 0),
              mode == 1 ? S_FALSE : S_OK);
    EXPECT_EQ(solutions.Size(), mode == 1 ? 0 : 1);
    ReleaseSolutions(solutions);
  }
  curve->Release();
}

TEST(ProjectCurve, TheManagerKeepsEveryProjectionNewestFirst)
{
  LoadedBox plate(VyrTestBodies::Plate());
  ASSERT_TRUE(plate.Built());
  VyrEdge* cadEdge = plate.CadEdge(1);
  VyrQelTopProjectCurve* older = plate.manager->CreateCurveProjection(cadEdge, plate.path, 0, 0.1);
  VyrQelTopProjectCurve* newer = plate.manager->CreateCurveProjection(cadEdge, plate.path, 0, 0.1);
  ASSERT_NE(older, nullptr);
  ASSERT_NE(newer, nullptr);
  EXPECT_EQ(plate.manager->GetFirstCurveProjection(), newer);
  EXPECT_EQ(newer->GetNext(), older);
  EXPECT_TRUE(older->IsSameProjection(cadEdge, plate.path));
  EXPECT_FALSE(older->IsSameProjection(plate.CadEdge(2), plate.path));
  older->SetDead(1);
  EXPECT_FALSE(older->IsSameProjection(cadEdge, plate.path));
}

// The external edge of a projection: its cell and path are the projection's while the projection lives,
// it cannot be cut, and once explicit its current edges are those that explicit it.
TEST(ExternalEdge, AnswersThroughItsProjectionAndItsExplicitation)
{
  LoadedBox plate(VyrTestBodies::Plate());
  ASSERT_TRUE(plate.Built());
  VyrEdge* cadEdge = plate.CadEdge(1);
  VyrQelTopEdgeTopo* onPlate = plate.edges[cadEdge];
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  onPlate->GetVertices(start, end);
  VyrQelTopProjectCurve* projection = plate.manager->CreateCurveProjection(cadEdge, plate.path, 0, 0.1);
  ASSERT_NE(projection, nullptr);
  const int edges = plate.manager->GetNumberOfEdge();
  const int startEdges = start->GetNumberOfChildren();
  EXPECT_EQ(plate.manager->CreateEdgeExternal(nullptr, start, end, nullptr, 0, 7), nullptr);
  EXPECT_EQ(plate.manager->GetNumberOfEdge(), edges);
  EXPECT_EQ(start->GetNumberOfChildren(), startEdges);

  VyrQelTessCurve* curve = onPlate->GetCurveOnSupport()->Clone();
  VyrQelTopEdgeExternal* external = plate.manager->CreateEdgeExternal(projection, start, end, curve, 0, 7);
  ASSERT_NE(external, nullptr);
  EXPECT_TRUE(external->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::External)));
  EXPECT_TRUE(external->IsActive());
  EXPECT_TRUE(external->IsExternal());
  EXPECT_EQ(external->GetCreationFlag(), 0);
  EXPECT_NEAR(external->GetLengthOnTess(), onPlate->GetLengthOnTess(), 1e-9);
  EXPECT_EQ(external->GetVyrCell(0.0), cadEdge);
  EXPECT_EQ(external->GetSupport(), plate.path);

  VyrQelArrayOfPtr records;
  VyrQelTopGeometryLimitStatus status = static_cast<VyrQelTopGeometryLimitStatus>(3);
  EXPECT_EQ(external->GetSupports(2, records, status, 0), S_OK);
  ASSERT_EQ(records.Size(), 1);
  const auto* record = static_cast<VyrQelTopGeometryData*>(records[1]);
  EXPECT_EQ(record->GetCell(), cadEdge);
  EXPECT_TRUE(record->IsGeometryExternal());
  EXPECT_EQ(record->GetProjId(), 7);
  EXPECT_EQ(static_cast<int>(status), 0);
  delete record;
  // The lowest modes leave the source number out; the highest add the middle of the edge.
  double from[3];
  double to[3];
  start->GetCoor(from);
  end->GetCoor(to);
  for (const int mode : {1, 4})
  {
    SCOPED_TRACE(mode);
    const OwnedRecords own = RecordsOf(external, mode, 0);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0]->GetCell(), cadEdge);
    EXPECT_TRUE(own[0]->IsGeometryExternal());
    EXPECT_EQ(own[0]->GetProjId(), mode > 1 ? 7 : 0);
    for (int k = 0; mode == 4 && k < 3; ++k)
      EXPECT_NEAR(own[0]->GetCoordinates()[k], 0.5 * (from[k] + to[k]), 1e-6) << k;
    DeleteRecords({&own});
  }

  VyrQelTopEdge* firstPiece = onPlate;
  VyrQelTopEdge* secondPiece = onPlate;
  int firstNumber = 1;
  int secondNumber = 1;
  {
    VyrTestDevLogCapture log;
    EXPECT_EQ(external->Cut(start, firstPiece, secondPiece, firstNumber, secondNumber), 0);
    EXPECT_TRUE(log.Holds("): VyrQelTopEdgeExternal CANNOT BE CUTTED !!! [")) << log.Text();
  }
  EXPECT_EQ(firstPiece, nullptr);
  EXPECT_EQ(secondPiece, nullptr);

  // A new curve replaces the stored one; the curve on support follows at the next store.
  const double a[3] = {0.0, 0.0, 0.0};
  const double b[3] = {0.0, 50.0, 0.0};
  external->SetTessCurve(Segment(a, b, 5));
  VyrQelTessCurve* rebuilt = external->ComputeTessellation(0);
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_EQ(rebuilt->GetNumberOfPoints(), 5);
  rebuilt->Release();

  // Explicit: its current edges are those of its explicitation edges.
  external->ExplicitationEdges().VyrQelArrayOfPtr::Append(static_cast<VyrQelTopologicalObject*>(onPlate));
  onPlate->AddRef();
  onPlate->AddExternalLink(external);
  external->SetFlag(VyrQelTopEdgeExternalStatus::Explicit);
  EXPECT_NE(external->IsExplicit(), 0);
  VyrQelListOfTopologicalObject current(1);
  VyrQelListOfTopologicalObject others(1);
  EXPECT_EQ(external->GetCurrentEdges(0, current, &others), S_OK);
  EXPECT_GE(VyrQelTopLists::Find(&current, onPlate), 0);
  EXPECT_LT(VyrQelTopLists::Find(&others, onPlate), 0);  // it is external: not among the others
  // Its dump names its CAD edge and the edges its explicitation made.
  const std::string printed = VyrTestPrinted([&] { external->Dump(); });
  EXPECT_NE(printed.find(" \n******* Begin EdgeExternal dump ***********\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("EdgeExternal VyrCell " + std::to_string(cadEdge->GetPersistentTag()) + ", Support "),
            std::string::npos)
      << printed;
  EXPECT_NE(printed.find("Edges issues de l'explicitation:1\nedge[0]=" + std::to_string(onPlate->GetTag()) +
                         "\n******* End   EdgeExternal dump ***********\n"),
            std::string::npos)
      << printed;

  // Undo marks the projection, redo clears the mark.
  EXPECT_EQ(external->Suppress(), S_OK);
  EXPECT_EQ(external->GetVyrCell(0.0), nullptr);
  EXPECT_EQ(external->GetSupport(), nullptr);
  EXPECT_EQ(external->Restore(), S_OK);
  EXPECT_EQ(external->GetVyrCell(0.0), cadEdge);
  ExpectTopologySound(*plate.manager);

  external->RemoveExternalEdge();
  EXPECT_EQ(external->ExplicitationEdges().Size(), 0);
  EXPECT_FALSE(external->IsActive());
}

// A suppressed edge waits outside its chain until its topology goes, and never gets Remove: the external
// edges laid on it, whether their explicitation lists it back or not, go with the topology all the same.
TEST(ExternalEdge, TheExternalEdgesLaidOnASuppressedEdgeGoWithTheTopology)
{
  const int before = VyrQelTraceServices::GetCensusCount("VyrQelTopEdgeExternal");
  {
    LoadedBox plate(VyrTestBodies::Plate());
    ASSERT_TRUE(plate.Built());
    VyrEdge* cadEdge = plate.CadEdge(1);
    VyrQelTopEdgeTopo* onPlate = plate.edges[cadEdge];
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    onPlate->GetVertices(start, end);
    VyrQelTopProjectCurve* projection = plate.manager->CreateCurveProjection(cadEdge, plate.path, 0, 0.1);
    ASSERT_NE(projection, nullptr);
    VyrQelTopEdgeExternal* explicited =
      plate.manager->CreateEdgeExternal(projection, start, end, onPlate->GetCurveOnSupport()->Clone(), 0, 7);
    VyrQelTopEdgeExternal* former =
      plate.manager->CreateEdgeExternal(projection, start, end, onPlate->GetCurveOnSupport()->Clone(), 0, 8);
    ASSERT_NE(explicited, nullptr);
    ASSERT_NE(former, nullptr);
    EXPECT_EQ(VyrQelTraceServices::GetCensusCount("VyrQelTopEdgeExternal"), before + 2);
    // One explicitation lists the edge with a reference; the other has since been given other edges.
    explicited->ExplicitationEdges().VyrQelArrayOfPtr::Append(static_cast<VyrQelTopologicalObject*>(onPlate));
    onPlate->AddRef();
    ASSERT_EQ(onPlate->AddExternalLink(explicited), S_OK);
    ASSERT_EQ(onPlate->AddExternalLink(former), S_OK);

    ASSERT_EQ(onPlate->Suppress(), S_OK);
    VyrQelListOfTopologicalObject unchained;
    ASSERT_EQ(plate.manager->GetListOfUnChained(VyrQelTopologicalDimension::Edge, unchained), S_OK);
    ASSERT_EQ(unchained.Size(), 1);
    EXPECT_EQ(unchained[1], onPlate);
    EXPECT_EQ(VyrQelTopLists::Count(onPlate->GetExternalLink()), 2);
  }
  EXPECT_EQ(VyrQelTraceServices::GetCensusCount("VyrQelTopEdgeExternal"), before);
}

// However the edge and the external edge laid on it come to wait outside their chain (either or both, in
// either order, suppressed twice, or put back and suppressed again), each goes once with the topology.
TEST(ExternalEdge, AnEdgeAndItsExternalEdgeGoOnceWhicheverOfThemWaitsSuppressed)
{
  // 'e' suppresses the edge and 'x' the external edge; upper case puts them back.
  for (const std::string steps : {"x", "ex", "xe", "eexx", "eEe", "xXx", "xX", "exE"})
  {
    SCOPED_TRACE(steps);
    const int before = VyrQelTraceServices::GetCensusCount("VyrQelTopEdgeExternal");
    VyrQelTopEdgeTopo* onPlate = nullptr;
    {
      LoadedBox plate(VyrTestBodies::Plate());
      ASSERT_TRUE(plate.Built());
      VyrEdge* cadEdge = plate.CadEdge(1);
      onPlate = plate.edges[cadEdge];
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      onPlate->GetVertices(start, end);
      VyrQelTopProjectCurve* projection = plate.manager->CreateCurveProjection(cadEdge, plate.path, 0, 0.1);
      ASSERT_NE(projection, nullptr);
      VyrQelTopEdgeExternal* external =
        plate.manager->CreateEdgeExternal(projection, start, end, onPlate->GetCurveOnSupport()->Clone(), 0, 7);
      ASSERT_NE(external, nullptr);
      external->ExplicitationEdges().VyrQelArrayOfPtr::Append(static_cast<VyrQelTopologicalObject*>(onPlate));
      onPlate->AddRef();
      ASSERT_EQ(onPlate->AddExternalLink(external), S_OK);
      onPlate->AddRef();  // the test's, to see the edge go once

      bool edgeWaits = false;
      bool externalWaits = false;
      for (const char step : steps)
      {
        const bool onEdge = std::tolower(step) == 'e';
        VyrQelTopEdge* edge = onEdge ? static_cast<VyrQelTopEdge*>(onPlate) : external;
        ASSERT_EQ(std::islower(step) ? edge->Suppress() : edge->Restore(), S_OK);
        (onEdge ? edgeWaits : externalWaits) = std::islower(step) != 0;
      }
      VyrQelListOfTopologicalObject unchained;
      ASSERT_EQ(plate.manager->GetListOfUnChained(VyrQelTopologicalDimension::Edge, unchained), S_OK);
      EXPECT_EQ(unchained.Size(), static_cast<int>(edgeWaits) + static_cast<int>(externalWaits));
    }
    EXPECT_EQ(VyrQelTraceServices::GetCensusCount("VyrQelTopEdgeExternal"), before);
    EXPECT_EQ(onPlate->Release(), 0u);
  }
}

namespace
{
// Two opposite corners of the plate and the CAD face.
struct Diagonal
{
  explicit Diagonal(LoadedBox& plate)
  {
    face = plate.faces.begin()->second;
    for (const auto& [cadVertex, vertex] : plate.vertices)
    {
      double xyz[3];
      vertex->GetCoor(xyz);
      if (xyz[0] < 1.0 && xyz[1] < 1.0)
        start = vertex;
      if (xyz[0] > 99.0 && xyz[1] > 49.0)
        end = vertex;
    }
  }
  VyrQelTopFace* face = nullptr;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
};
}  // namespace

// An edge drawn across the plate on a curve of its own measures and places as that curve does, lies on
// the plate's CAD face, and takes its supports from its vertices unless another edge joins them too.
TEST(EdgeOnFace, AnswersOnItsOwnCurve)
{
  LoadedBox plate(VyrTestBodies::Plate());
  ASSERT_TRUE(plate.Built());
  Diagonal diagonal(plate);
  ASSERT_NE(diagonal.start, nullptr);
  ASSERT_NE(diagonal.end, nullptr);
  const double a[3] = {0.0, 0.0, 0.0};
  const double b[3] = {100.0, 50.0, 0.0};
  const double length = std::sqrt(100.0 * 100.0 + 50.0 * 50.0);
  EXPECT_EQ(plate.manager->CreateEdgeOnFace(nullptr, 0, diagonal.start, diagonal.end, Segment(a, b, 11)), nullptr);
  VyrQelTopEdgeOnFace* edge =
    plate.manager->CreateEdgeOnFace(diagonal.face, 0, diagonal.start, diagonal.end, Segment(a, b, 11));
  ASSERT_NE(edge, nullptr);
  VyrQelTopEdgeOnTess* onTess =
    plate.manager->CreateEdgeOnTess(diagonal.face, 0, diagonal.start, diagonal.end, Segment(a, b, 6));
  ASSERT_NE(onTess, nullptr);
  for (VyrQelTopEdge* drawn : {static_cast<VyrQelTopEdge*>(edge), static_cast<VyrQelTopEdge*>(onTess)})
  {
    EXPECT_TRUE(drawn->IsExternal());
    drawn->StoreTessellation(0);
    EXPECT_NEAR(drawn->GetLengthOnTess(), length, 1e-6 * length);
    EXPECT_NEAR(drawn->GetLength(1), length, 1e-6 * length);
    double xyz[3];
    EXPECT_EQ(drawn->LocatePointUseGeometry(0.5, xyz), S_OK);
    EXPECT_NEAR(xyz[0], 50.0, 1e-6);
    EXPECT_NEAR(xyz[1], 25.0, 1e-6);
    double tangent[3];
    EXPECT_EQ(drawn->GetTangentOnGeom(0.3, tangent), S_OK);
    EXPECT_NEAR(tangent[0], 100.0 / length, 1e-6);
    EXPECT_NEAR(tangent[1], 50.0 / length, 1e-6);
    EXPECT_EQ(drawn->GetVyrCell(0.5 * length), plate.CadFace(1));
    VyrCell* cell = nullptr;
    VyrQelPath* path = nullptr;
    EXPECT_EQ(drawn->GetLinkedCell(0.5 * length, cell, path), S_OK);
    EXPECT_EQ(cell, plate.CadFace(1));
    // Its geometry is its own curve: a point 10 above the middle of the plate is 10 from it.
    ASSERT_NE(drawn->GetGeomTessellation(), nullptr);
    const double above[3] = {50.0, 25.0, 10.0};
    double distance = -1.0;
    EXPECT_EQ(drawn->GetDistanceUseGeometry(above, distance), S_OK);
    EXPECT_NEAR(distance, 10.0, 1e-6);
  }
  // At its start the edge on the tessellation runs along the diagonal; it leaves the topology and
  // comes back as any edge does.
  double along[3];
  ASSERT_EQ(onTess->GetTangent(diagonal.start, along, 1), S_OK);
  EXPECT_NEAR(std::fabs(along[0] * 100.0 + along[1] * 50.0), length, 1e-6 * length);
  const int edges = plate.manager->GetNumberOfEdge();
  EXPECT_EQ(onTess->Suppress(), S_OK);
  EXPECT_EQ(plate.manager->GetNumberOfEdge(), edges - 1);
  EXPECT_EQ(onTess->Restore(), S_OK);
  EXPECT_EQ(plate.manager->GetNumberOfEdge(), edges);
  // It stands on no CAD edge: no topological edge, no brother, no support of its own, and its curve
  // keeps its owner; a topological edge hands its owner to its CAD curve.
  EXPECT_EQ(onTess->GetEdgeTopo(), nullptr);
  EXPECT_EQ(onTess->GetBrother(), nullptr);
  VyrQelListOfPath paths;
  VyrListPtrVyrCell cells;
  EXPECT_EQ(onTess->GetSupports(paths, cells), S_OK);
  EXPECT_EQ(cells.Size(), 0);
  void* const owner = onTess->GetGeomTessellation()->GetOwner();
  onTess->SetOwner(&paths);
  EXPECT_EQ(onTess->GetGeomTessellation()->GetOwner(), owner);
  VyrQelTopEdgeTopo* topological = plate.edges.begin()->second;
  ASSERT_NE(topological->GetGeomTessellation(), nullptr);
  topological->SetOwner(&cells);
  EXPECT_EQ(topological->GetGeomTessellation()->GetOwner(), &cells);
  topological->SetOwner(topological);
  EXPECT_TRUE(edge->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::OnFace)));
  EXPECT_TRUE(onTess->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::OnTess)));
  EXPECT_EQ(edge->GetVyrCell(-1.0), nullptr);
  EXPECT_EQ(onTess->GetVyrCell(-1.0), plate.CadFace(1));

  // Two edges on the face join the corners: the vertices do not tell them apart, the middle of the
  // curve does; with one edge on the face (and one on the tessellation) the vertices do.
  VyrQelTopEdgeOnFace* twin =
    plate.manager->CreateEdgeOnFace(diagonal.face, 0, diagonal.start, diagonal.end, Segment(a, b, 3));
  ASSERT_NE(twin, nullptr);
  twin->StoreTessellation(0);
  VyrQelArrayOfPtr records;
  VyrQelTopGeometryLimitStatus status = static_cast<VyrQelTopGeometryLimitStatus>(3);
  EXPECT_EQ(edge->GetSupports(3, records, status, 0), S_OK);
  ASSERT_EQ(records.Size(), 1);
  const auto* middle = static_cast<VyrQelTopGeometryData*>(records[1]);
  EXPECT_TRUE(middle->IsCoordinates());
  EXPECT_NEAR(middle->GetCoordinates()[0], 50.0, 1e-6);
  delete middle;
  records.RemoveAll();
  EXPECT_EQ(twin->Suppress(), S_OK);
  EXPECT_EQ(edge->GetSupports(3, records, status, 0), S_OK);
  EXPECT_GE(records.Size(), 3);  // both vertices' records and the pair of their last ones
  for (void* record : records)
    delete static_cast<VyrQelTopGeometryData*>(record);
  EXPECT_EQ(twin->Restore(), S_OK);

  // The edge on the tessellation gives its tag below the modes that record coordinates (or when asked
  // for tags), and there the point at its middle.
  struct Case
  {
    int mode;
    unsigned char flag;
    bool point;
  };
  for (const Case c : {Case{0, 0, false}, Case{3, 1, false}, Case{3, 0, true}, Case{4, 0, true}})
  {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " flag " << int{c.flag});
    const OwnedRecords own = RecordsOf(onTess, c.mode, c.flag);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0]->GetCell(), nullptr);
    if (c.point)
    {
      ASSERT_TRUE(own[0]->IsCoordinates());
      EXPECT_NEAR(own[0]->GetCoordinates()[0], 50.0, 1e-6);
      EXPECT_NEAR(own[0]->GetCoordinates()[1], 25.0, 1e-6);
    }
    else
      EXPECT_EQ(own[0]->GetTopologyTag(), onTess->GetTag());
    DeleteRecords({&own});
  }
  ExpectTopologySound(*plate.manager);
}

// An edge drawn between two points of the plate has no CAD vertex at either end: each end vertex gives
// only its point, so the edge answers its vertices' limit status, supports incomplete, beside their
// records and the pair of them.
TEST(EdgeOnFace, AnswersTheLimitStatusOfItsEndVertices)
{
  LoadedBox plate(VyrTestBodies::Plate());
  ASSERT_TRUE(plate.Built());
  const double a[3] = {20.0, 10.0, 0.0};
  const double b[3] = {80.0, 40.0, 0.0};
  VyrQel2DPointOnSupport atA(plate.support.get(), a);
  VyrQel2DPointOnSupport atB(plate.support.get(), b);
  ASSERT_EQ(atA.LocateOnSupport(nullptr, 0), S_OK);
  ASSERT_EQ(atB.LocateOnSupport(nullptr, 0), S_OK);
  VyrQelTopVertexOnFace* start = plate.manager->CreateVertexOnFace(&atA);
  VyrQelTopVertexOnFace* end = plate.manager->CreateVertexOnFace(&atB);
  ASSERT_NE(start, nullptr);
  ASSERT_NE(end, nullptr);
  VyrQelTopEdgeOnFace* edge =
    plate.manager->CreateEdgeOnFace(plate.faces.begin()->second, 0, start, end, Segment(a, b, 11));
  ASSERT_NE(edge, nullptr);
  edge->StoreTessellation(0);
  VyrQelArrayOfPtr records;
  VyrQelTopGeometryLimitStatus status = VyrQelTopNoEndLimited;
  EXPECT_EQ(edge->GetSupports(3, records, status, 0), S_OK);
  EXPECT_EQ(records.Size(), 3);  // the two points and their pair
  EXPECT_EQ(status, VyrQelTopLimitSupportsIncomplete);
  for (void* record : records)
    delete static_cast<VyrQelTopGeometryData*>(record);
}

// An edge on the plate third in its external edge's explicitation, after edges of lengths 100 and 50:
// its position 1 climbs to the external edge at 151, clamped to that edge's length; without the bit
// of an edge from an external spec it does not climb.
TEST(EdgeOnFace, ClimbsIntoTheExternalEdgeItExplicits)
{
  LoadedBox plate(VyrTestBodies::Plate());
  ASSERT_TRUE(plate.Built());
  Diagonal diagonal(plate);
  const double a[3] = {0.0, 0.0, 0.0};
  const double b[3] = {100.0, 50.0, 0.0};
  VyrQelTopEdgeOnFace* edge =
    plate.manager->CreateEdgeOnFace(diagonal.face, 0, diagonal.start, diagonal.end, Segment(a, b, 11));
  ASSERT_NE(edge, nullptr);
  edge->StoreTessellation(0);
  VyrQelTopProjectCurve* projection = plate.manager->CreateCurveProjection(plate.CadEdge(1), plate.path, 0, 0.1);
  VyrQelTopEdgeExternal* external =
    plate.manager->CreateEdgeExternal(projection, diagonal.start, diagonal.end, Segment(a, b, 11), 0, 1);
  ASSERT_NE(external, nullptr);
  std::vector<VyrQelTopEdge*> before;
  for (const double wanted : {100.0, 50.0})
    for (const auto& [cadEdge, side] : plate.edges)
      if (std::fabs(side->GetLengthOnTess() - wanted) < 1e-6 && before.size() < (wanted > 75.0 ? 1u : 2u))
        before.push_back(side);
  ASSERT_EQ(before.size(), 2u);
  for (VyrQelTopEdge* explicitation : {before[0], before[1], static_cast<VyrQelTopEdge*>(edge)})
  {
    // As the explicitation does: the list references the edge, the edge links back to the external edge.
    external->ExplicitationEdges().VyrQelArrayOfPtr::Append(static_cast<VyrQelTopologicalObject*>(explicitation));
    explicitation->AddRef();
    explicitation->AddExternalLink(external);
  }
  external->SetFlag(VyrQelTopEdgeExternalStatus::Explicit);

  VyrQelTopEdge* ancestor = nullptr;
  VyrQelTopEdge* spec = nullptr;
  double onAncestor = -1.0;
  EXPECT_EQ(edge->GetAncestorEdge(1.0, ancestor, onAncestor, spec, 0, nullptr), S_OK);
  EXPECT_EQ(ancestor, edge);  // not an edge from an external spec
  edge->SetFlag(VyrQelTopEdgeStatus::FromSpecExternal);
  VyrQelTopEdgeExternal* found = nullptr;
  double onExternal = -1.0;
  EXPECT_EQ(edge->GetExternalEdgeAbscissa(1.0, found, onExternal), S_OK);
  EXPECT_EQ(found, external);
  EXPECT_NEAR(onExternal, external->GetLengthOnTess(), 1e-9);  // 151 lies beyond its length
  EXPECT_EQ(edge->GetAncestorEdge(1.0, ancestor, onAncestor, spec, 1, nullptr), S_OK);
  EXPECT_EQ(ancestor, external);
  EXPECT_EQ(spec, edge);
  // Without its link back the edge is still found, in the explicitation of its projection's external
  // edge; once that edge is no longer explicit, nowhere.
  ASSERT_EQ(edge->RemoveExternalLink(external), S_OK);
  ASSERT_EQ(VyrQelTopLists::Count(edge->GetExternalLink()), 0);
  // The projection lists the external edge made from it, as the projecting operator leaves it.
  projection->Edges().VyrQelArrayOfPtr::Append(static_cast<VyrQelTopologicalObject*>(external));
  found = nullptr;
  onExternal = -1.0;
  EXPECT_EQ(edge->GetExternalEdgeAbscissa(1.0, found, onExternal), S_OK);
  EXPECT_EQ(found, external);
  EXPECT_NEAR(onExternal, external->GetLengthOnTess(), 1e-9);
  external->SetNotFlag(VyrQelTopEdgeExternalStatus::Explicit);
  found = external;
  edge->GetExternalEdgeAbscissa(1.0, found, onExternal);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(onExternal, -1.0);
  external->SetFlag(VyrQelTopEdgeExternalStatus::Explicit);
  projection->Edges().RemoveAll();  // it holds no reference on the edge about to go
  // The removal unlinks every edge of the explicitation: the link is given back first.
  ASSERT_EQ(edge->AddExternalLink(external), S_OK);
  external->RemoveExternalEdge();
  EXPECT_EQ(VyrQelTopLists::Count(edge->GetExternalLink()), 0);
}

// Edges drawn on the plate along an external edge answer that edge's supports, limited at the ends
// they share with it on CAD corners; an edge drawn on its own gives its tag below the modes that record
// coordinates.
TEST(EdgeOnFace, AlongAnExternalEdgeAnswersItsSupportsAndTheEndsItShares)
{
  LoadedBox plate(VyrTestBodies::Plate());
  ASSERT_TRUE(plate.Built());
  Diagonal diagonal(plate);
  const double a[3] = {0.0, 0.0, 0.0};
  const double b[3] = {100.0, 50.0, 0.0};
  VyrQelTopProjectCurve* projection = plate.manager->CreateCurveProjection(plate.CadEdge(1), plate.path, 0, 0.1);
  VyrQelTopEdgeExternal* external =
    plate.manager->CreateEdgeExternal(projection, diagonal.start, diagonal.end, Segment(a, b, 11), 0, 1);
  ASSERT_NE(external, nullptr);
  // Two points on the diagonal, a third and two thirds along it: no CAD vertex under them.
  VyrQelTopVertex* inner[2] = {nullptr, nullptr};
  double at[2][3];
  for (int i = 0; i < 2; ++i)
  {
    for (int k = 0; k < 3; ++k)
      at[i][k] = a[k] + (b[k] - a[k]) * (i + 1) / 3.0;
    VyrQel2DPointOnSupport point(plate.support.get(), at[i]);
    ASSERT_EQ(point.LocateOnSupport(nullptr, 0), S_OK);
    inner[i] = plate.manager->CreateVertexOnFace(&point);
    ASSERT_NE(inner[i], nullptr);
  }
  struct Case
  {
    const char* what;
    VyrQelTopVertex* start;
    VyrQelTopVertex* end;
    const double* from;
    const double* to;
    VyrQelTopGeometryLimitStatus status;
  };
  for (const Case& c : {Case{"the whole of it", diagonal.start, diagonal.end, a, b, VyrQelTopBothEndsLimited},
                        Case{"from its start", diagonal.start, inner[0], a, at[0], static_cast<VyrQelTopGeometryLimitStatus>(2)},
                        Case{"up to its end", inner[1], diagonal.end, at[1], b, static_cast<VyrQelTopGeometryLimitStatus>(1)},
                        Case{"inside it", inner[0], inner[1], at[0], at[1], VyrQelTopBothEndsLimited}})
  {
    SCOPED_TRACE(c.what);
    VyrQelTopEdgeOnFace* edge =
      plate.manager->CreateEdgeOnFace(diagonal.face, 0, c.start, c.end, Segment(c.from, c.to, 5));
    ASSERT_NE(edge, nullptr);
    edge->StoreTessellation(0);
    edge->AddExternalLink(external);
    edge->SetFlag(VyrQelTopEdgeStatus::FromSpecExternal);
    ASSERT_EQ(plate.manager->GetEdgeExternal(edge), external);
    VyrQelArrayOfPtr records;
    VyrQelTopGeometryLimitStatus status = VyrQelTopNoEndLimited;
    EXPECT_EQ(edge->GetSupports(2, records, status, 0), S_OK);
    ASSERT_EQ(records.Size(), 1);
    const auto* record = static_cast<VyrQelTopGeometryData*>(records[1]);
    EXPECT_EQ(record->GetCell(), plate.CadEdge(1));
    EXPECT_EQ(record->GetProjId(), 1);
    EXPECT_EQ(status, c.status);
    delete record;
    VyrQelListOfPath paths;
    VyrListPtrVyrCell cells;
    EXPECT_EQ(edge->GetSupports(paths, cells), S_OK);
    ASSERT_EQ(cells.Size(), 1);
    EXPECT_EQ(cells[1], plate.CadEdge(1));
  }

  VyrQelTopEdgeOnFace* alone =
    plate.manager->CreateEdgeOnFace(diagonal.face, 0, inner[0], inner[1], Segment(at[0], at[1], 5));
  ASSERT_NE(alone, nullptr);
  for (const auto& [mode, flag] : {std::pair<int, unsigned char>{0, 0}, std::pair<int, unsigned char>{3, 1}})
  {
    SCOPED_TRACE(mode);
    VyrQelTopGeometryLimitStatus status = VyrQelTopBothEndsLimited;
    VyrQelArrayOfPtr records;
    EXPECT_EQ(alone->GetSupports(mode, records, status, flag), S_OK);
    ASSERT_EQ(records.Size(), 1);
    const auto* record = static_cast<VyrQelTopGeometryData*>(records[1]);
    EXPECT_EQ(record->GetCell(), nullptr);
    EXPECT_EQ(record->GetTopologyTag(), alone->GetTag());
    EXPECT_EQ(static_cast<int>(status), 0);
    delete record;
  }
  external->RemoveExternalEdge();
}

// An edge deleted for good leaves the explicitation of the external edge it realised, and gives back
// the reference that the explicitation held on it.
TEST(EdgeOnFace, LeavesTheExplicitationOfItsExternalEdgeWhenDeleted)
{
  LoadedBox plate(VyrTestBodies::Plate());
  ASSERT_TRUE(plate.Built());
  Diagonal diagonal(plate);
  const double a[3] = {0.0, 0.0, 0.0};
  const double b[3] = {100.0, 50.0, 0.0};
  VyrQelTopEdgeOnFace* edge =
    plate.manager->CreateEdgeOnFace(diagonal.face, 0, diagonal.start, diagonal.end, Segment(a, b, 11));
  ASSERT_NE(edge, nullptr);
  VyrQelTopProjectCurve* projection = plate.manager->CreateCurveProjection(plate.CadEdge(1), plate.path, 0, 0.1);
  VyrQelTopEdgeExternal* external =
    plate.manager->CreateEdgeExternal(projection, diagonal.start, diagonal.end, Segment(a, b, 11), 0, 1);
  ASSERT_NE(external, nullptr);
  external->ExplicitationEdges().VyrQelArrayOfPtr::Append(static_cast<VyrQelTopologicalObject*>(edge));
  edge->AddRef();
  edge->AddExternalLink(external);

  edge->Remove(1);
  EXPECT_EQ(external->ExplicitationEdges().Size(), 0);
  EXPECT_EQ(VyrQelTopLists::Count(edge->GetExternalLink()), 0);
  // Only the chain's reference is left.
  edge->AddRef();
  EXPECT_EQ(edge->Release(), 1u);
  EXPECT_EQ(plate.manager->UnChainObject(edge, 0), S_OK);
  ExpectTopologySound(*plate.manager);
}
