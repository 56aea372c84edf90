// Outside curves projected on the topology, and the external edges kept for them.
#include "LoadedBox.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessFace.h"
#include "VyrQelTopEdgeExternal.h"
#include "VyrQelTopGeometryData.h"
#include "VyrQelTopGeometryLimitStatus.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopProjectCurve.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <cmath>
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

  for (const int maximum : {1, 3})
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

  VyrQelTopEdge* firstPiece = onPlate;
  VyrQelTopEdge* secondPiece = onPlate;
  int firstNumber = 1;
  int secondNumber = 1;
  EXPECT_EQ(external->Cut(start, firstPiece, secondPiece, firstNumber, secondNumber), 0);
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
  external->SetFlag(VyrQelTopEdgeExternalStatus::Explicit);
  EXPECT_NE(external->IsExplicit(), 0);
  VyrQelListOfTopologicalObject current(1);
  VyrQelListOfTopologicalObject others(1);
  EXPECT_EQ(external->GetCurrentEdges(0, current, &others), S_OK);
  EXPECT_GE(VyrQelTopLists::Find(&current, onPlate), 0);
  EXPECT_LT(VyrQelTopLists::Find(&others, onPlate), 0);  // it is external: not among the others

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
