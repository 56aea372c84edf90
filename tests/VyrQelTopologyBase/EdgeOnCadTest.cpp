// The topological edge on its CAD edge, between two faces of a tessellated test body.
#include "LoadedBox.h"
#include "VyrBody.h"
#include "VyrEdge.h"
#include "VyrFace.h"
#include "VyrListPtrVyrCell.h"
#include "VyrMathTransformation.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrPvqTopTools.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessFace.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopEdgeTopo.h"
#include "VyrQelTopEdgeUseTopo.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertexTopo.h"
#include "VyrQelWdnServices.h"
#include "VyrSurParam.h"
#include "VyrSurface.h"
#include "VyrTestBodies.h"
#include "VyrTopologyValidator.h"
#include "VyrVertex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

namespace
{
// One CAD edge of a body that bounds two faces, with its topological edge, faces and uses.
class EdgeBetweenTwoFaces
{
public:
  // Built on the first edge of the body whose faces meet smoothly (wantTangent) or at an angle.
  EdgeBetweenTwoFaces(VyrBody_var body, bool wantTangent) : _body(body)
  {
    VyrQelPath* path = nullptr;
    if (FAILED(VyrQelPathFactory::BuildFromObject(_body.operator->(), path)))
      return;
    auto* definition = new VyrQelSupportDefinition(path, 0, nullptr);
    path->Release();
    _support->SetSupport(definition);
    definition->Release();
    if (FAILED(_support->SetParameters(0.0, 0.1, 1.0, 0, 0.0, 3.14159265358979323846 / 4.0)))
      return;
    _support->UpdateEdges();
    _manager->SetSoftwareConfig(VyrQelWdnServices::GetSoftwareConfiguration());

    for (int e = 1; e <= _body->GetNumberOfCells(1) && !_edge; ++e)
    {
      auto* cadEdge = static_cast<VyrEdge*>(_body->GetCell(1, e));
      VyrListPtrVyrCell cells;
      cadEdge->GetIncidentCells(2, cells);
      if (cells.Size() != 2)
        continue;
      auto* f1 = static_cast<VyrFace*>(cells[1]);
      auto* f2 = static_cast<VyrFace*>(cells[2]);
      const bool tangent = VyrPvqTopTools::GetContinuity(nullptr, cadEdge, f1, f2, 0.0087266463) == 2;
      if (tangent == wantTangent)
        Build(cadEdge, f1, f2);
    }
  }

  ~EdgeBetweenTwoFaces()
  {
    for (VyrQelTopEdgeUseTopo* use : _uses)
      if (use)
        use->Release();
    _manager->Remove();
    _manager->Release();
    if (_curve)
      _curve->Release();
  }

  VyrQelTopEdgeTopo* edge() const { return _edge; }
  VyrQelTopFace* face(int i) const { return _faces[i]; }
  VyrQelTopManager& manager() const { return *_manager; }
  VyrQelTopVertex* vertex(int i) const { return _vertices[i]; }

private:
  void Build(VyrEdge* cadEdge, VyrFace* f1, VyrFace* f2)
  {
    double a[3];
    double b[3];
    cadEdge->GetVertex(0)->GetPoint(a);
    cadEdge->GetVertex(1)->GetPoint(b);
    _vertices[0] = _manager->CreateVertexTopo(cadEdge->GetVertex(0), a);
    _vertices[1] = _manager->CreateVertexTopo(cadEdge->GetVertex(1), b);
    const float xyz[6] = {static_cast<float>(a[0]), static_cast<float>(a[1]), static_cast<float>(a[2]),
                          static_cast<float>(b[0]), static_cast<float>(b[1]), static_cast<float>(b[2])};
    _curve = new VyrQelTessCurve(2, xyz, 1, cadEdge);
    _edge = _manager->CreateEdgeTopo(_curve, _vertices[0], _vertices[1]);
    _faces[0] = _manager->CreateFace(_support->GetTessFace(f1), 1, 1);
    _faces[1] = _manager->CreateFace(_support->GetTessFace(f2), 1, 1);
    _uses[0] = VyrQelTopEdgeUseTopo::Create(_faces[0], _edge, 1, cadEdge->GetPCurve(f1));
    _uses[1] = VyrQelTopEdgeUseTopo::Create(_faces[1], _edge, 0, cadEdge->GetPCurve(f2));
  }

  VyrBody_var _body;
  std::unique_ptr<VyrQelTessSupport> _support = std::make_unique<VyrQelTessSupport>();
  VyrQelTopManager* _manager = new VyrQelTopManager();
  VyrQelTessCurve* _curve = nullptr;
  VyrQelTopVertexTopo* _vertices[2] = {nullptr, nullptr};
  VyrQelTopEdgeTopo* _edge = nullptr;
  VyrQelTopFace* _faces[2] = {nullptr, nullptr};
  VyrQelTopEdgeUseTopo* _uses[2] = {nullptr, nullptr};
};
}  // namespace

TEST(EdgeOnCad, TheSeamOfASplitTubeIsSmoothAndABoxEdgeSharp)
{
  EdgeBetweenTwoFaces seam(VyrTestBodies::Tube(), true);
  ASSERT_NE(seam.edge(), nullptr);
  ASSERT_NE(seam.face(0), nullptr);
  ASSERT_NE(seam.face(1), nullptr);
  ExpectTopologySound(seam.manager());
  unsigned char continuous = 0;
  VyrQelTopFace* face1 = nullptr;
  VyrQelTopFace* face2 = nullptr;
  ASSERT_EQ(seam.edge()->CheckTangencyContinuity(continuous, face1, face2), S_OK);
  EXPECT_EQ(continuous, 1);
  EXPECT_TRUE((face1 == seam.face(0) && face2 == seam.face(1)) || (face1 == seam.face(1) && face2 == seam.face(0)));
  // Both halves of the tube have the same curvatures along the seam.
  ASSERT_EQ(seam.edge()->CheckCurvatureContinuity(1e-6, 0, continuous, face1, face2, 4), S_OK);
  EXPECT_EQ(continuous, 1);
  double small = 0.0, large = 0.0, min1 = 0.0, max1 = 0.0, min2 = 0.0, max2 = 0.0;
  ASSERT_EQ(seam.edge()->CheckCurvatureContinuity2(continuous, face1, face2, small, large, min1, max1, min2, max2, 4,
                                                   1e-6),
            S_OK);
  EXPECT_EQ(continuous, 1);
  EXPECT_NEAR(small, 1.0, 1e-9);
  EXPECT_NEAR(large, 1.0, 1e-9);

  EdgeBetweenTwoFaces corner(VyrTestBodies::Box(), false);
  ASSERT_NE(corner.edge(), nullptr);
  face1 = face2 = nullptr;
  ASSERT_EQ(corner.edge()->CheckTangencyContinuity(continuous, face1, face2), S_OK);
  EXPECT_EQ(continuous, 0);
  EXPECT_EQ(face1, nullptr);
  ASSERT_EQ(corner.edge()->CheckCurvatureContinuity(1e-6, 0, continuous, face1, face2, 4), S_OK);
  EXPECT_EQ(continuous, 0);
}

TEST(EdgeOnCad, WithoutSupportFrameTheTangentIsRefusedAndZero)
{
  EdgeBetweenTwoFaces corner(VyrTestBodies::Box(), false);
  ASSERT_NE(corner.edge(), nullptr);
  double tangent[3] = {1.0, 1.0, 1.0};
  // The manager has no tessellated support: no frame for the tangent, which stays zero.
  EXPECT_EQ(corner.edge()->GetGeomTangent(corner.vertex(0), tangent), E_FAIL);
  EXPECT_EQ(tangent[0], 0.0);
  EXPECT_EQ(tangent[1], 0.0);
  EXPECT_EQ(tangent[2], 0.0);
}

TEST(FaceRadii, APlaneIsFlatAndTheTubeBendsWithItsRadius)
{
  EdgeBetweenTwoFaces corner(VyrTestBodies::Box(), false);
  ASSERT_NE(corner.face(0), nullptr);
  double minimum = 0.0;
  double maximum = 0.0;
  double mean = -1.0;
  EXPECT_EQ(corner.face(0)->ComputeRadii(minimum, maximum, &mean), S_OK);
  EXPECT_EQ(minimum, DBL_MAX);
  EXPECT_EQ(maximum, DBL_MAX);

  double frame[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  double along[3] = {1, 0, 0};
  float normal[3];
  float radius1 = 0.0f;
  float radius2 = 0.0f;
  const VyrSurface* plane = corner.face(0)->GetVyrFace()->GetSurface();
  const VyrQelTessNode& onPlane = corner.face(0)->GetTessFace()->GetNodes()[0];
  const VyrSurParam planeAt(onPlane.uv[0], onPlane.uv[1], plane);
  ASSERT_EQ(corner.face(0)->EvaluateCurvatures(plane, 1, planeAt, frame, along, normal, radius1, radius2), S_OK);
  EXPECT_EQ(radius1, 1e10f);
  EXPECT_EQ(radius2, 1e10f);
  const float forward[3] = {normal[0], normal[1], normal[2]};
  EXPECT_NEAR(std::hypot(forward[0], forward[1], forward[2]), 1.0, 1e-6);
  // The other orientation turns the normal round; flat radii stay positive.
  ASSERT_EQ(corner.face(0)->EvaluateCurvatures(plane, -1, planeAt, frame, along, normal, radius1, radius2), S_OK);
  for (int j = 0; j < 3; ++j)
    EXPECT_EQ(normal[j], -forward[j]);
  EXPECT_EQ(radius1, 1e10f);

  EdgeBetweenTwoFaces seam(VyrTestBodies::Tube(), true);
  ASSERT_NE(seam.face(0), nullptr);
  EXPECT_EQ(seam.face(0)->ComputeRadii(minimum, maximum, &mean), S_OK);
  EXPECT_NEAR(std::fabs(minimum), 10.0, 1e-6);
  EXPECT_NEAR(std::fabs(maximum), 10.0, 1e-6);
  EXPECT_NEAR(mean, 10.0, 1e-6);
  // Along the circle the radius is the tube's, along the axis the face is flat.
  const VyrSurface* cylinder = seam.face(0)->GetVyrFace()->GetSurface();
  const VyrQelTessNode& onTube = seam.face(0)->GetTessFace()->GetNodes()[0];
  const VyrSurParam tubeAt(onTube.uv[0], onTube.uv[1], cylinder);
  double xyz[3];
  cylinder->EvalPoint(tubeAt, xyz);
  double circle[3] = {-xyz[1] / 10.0, xyz[0] / 10.0, 0.0};
  ASSERT_EQ(seam.face(0)->EvaluateCurvatures(cylinder, 1, tubeAt, frame, circle, normal, radius1, radius2), S_OK);
  EXPECT_NEAR(std::fabs(radius1), 10.0, 1e-4);
  EXPECT_EQ(radius2, 1e10f);
}

TEST(FaceRadii, TheNormalTurnsWithThePlacementAsThePlacedTessellationDoes)
{
  // The frame comes by rows from the placement; the normal must turn with it as the placed points
  // do, not with its transpose.
  EdgeBetweenTwoFaces seam(VyrTestBodies::Tube(), true);
  ASSERT_NE(seam.face(0), nullptr);
  const VyrSurface* cylinder = seam.face(0)->GetVyrFace()->GetSurface();
  const VyrQelTessNode& onTube = seam.face(0)->GetTessFace()->GetNodes()[0];
  const VyrSurParam at(onTube.uv[0], onTube.uv[1], cylinder);
  double along[3] = {0.0, 0.0, 1.0};
  double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  float plain[3];
  float radius1 = 0.0f;
  float radius2 = 0.0f;
  ASSERT_EQ(seam.face(0)->EvaluateCurvatures(cylinder, 1, at, identity, along, plain, radius1, radius2),
            S_OK);
  // A third of a turn about (1, 1, 1): x goes to y, y to z, z to x.
  const double coefficients[12] = {0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0};
  double turn[9];
  std::copy(coefficients, coefficients + 9, turn);
  const VyrMathTransformation placement(coefficients);
  double expected[3];
  const double unturned[3] = {plain[0], plain[1], plain[2]};
  placement.ApplyToPoint(unturned, expected);
  float turned[3];
  ASSERT_EQ(seam.face(0)->EvaluateCurvatures(cylinder, 1, at, turn, along, turned, radius1, radius2), S_OK);
  for (int j = 0; j < 3; ++j)
    EXPECT_NEAR(turned[j], expected[j], 1e-6) << j;
}

TEST(DomainArea, TheAreaOfAOneFaceDomainIsThatOfItsFace)
{
  EdgeBetweenTwoFaces corner(VyrTestBodies::Box(), false);
  ASSERT_NE(corner.face(0), nullptr);
  VyrQelTopDomain* domain = corner.manager().CreateDomain(corner.face(0), 1);
  ASSERT_NE(domain, nullptr);
  const double exact = VyrQelWdnServices::GetWetArea(corner.face(0)->GetVyrFace(), corner.manager().GetSoftwareConfig());
  ASSERT_GT(exact, 0.0);
  EXPECT_NEAR(domain->GetAreaFromGeom(), exact, 1e-9 * exact);
  EXPECT_NEAR(domain->GetArea(), corner.face(0)->GetArea(), 1e-9 * exact);
  EXPECT_NEAR(domain->GetArea(), exact, 1e-3 * exact);
}

// A body that its path turns a quarter about z and moves: the tangent and the point that an edge takes
// on its CAD edge, and the CAD tangent at its vertices, are those of the tessellation, in the same frame.
TEST(EdgeOnCad, TangentsAndPointsOnTheCadEdgeAreInThePlacedFrame)
{
  const double coefficients[12] = {0.0, -1.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 5.0, -3.0, 2.0};
  const VyrMathTransformation placement(coefficients);
  LoadedBox box(VyrTestBodies::Box(), true, &placement);
  ASSERT_TRUE(box.Built());
  ASSERT_FALSE(box.edges.empty());
  for (const auto& [cadEdge, edge] : box.edges)
  {
    SCOPED_TRACE(edge->GetTag());
    const double length = edge->GetLengthOnTess();
    ASSERT_GT(length, 0.0);
    double onTess[3];
    double onCad[3];
    ASSERT_EQ(edge->GetTangentOnTess(0.5 * length, onTess, -1.0, 0), S_OK);
    ASSERT_EQ(edge->GetTangentOnGeom(0.5, onCad), S_OK);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(onCad[k], onTess[k], 1e-6) << "tangent " << k;

    VyrQel2DPointOnSupport located;
    ASSERT_EQ(edge->LocatePoint(0.5 * length, &located), S_OK);
    double onSupport[3];
    located.GetCoordinates(onSupport);
    double onEdge[3];
    ASSERT_EQ(edge->LocatePointUseGeometry(0.5, onEdge), S_OK);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(onEdge[k], onSupport[k], 1e-6 * length) << "point " << k;

    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetVertices(start, end);
    ASSERT_EQ(edge->GetTangentOnTess(start, onTess, -1.0, 0), S_OK);
    ASSERT_EQ(edge->GetGeomTangent(start, onCad), S_OK);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(onCad[k], onTess[k], 1e-6) << "tangent at the start " << k;
  }
}

// An edge laid against the sense of its CAD edge (from the CAD end vertex to the CAD start vertex)
// takes its tangent at each of its ends from the CAD edge at that end, turned to run from the edge's
// start to its end, as along its tessellation. On a half circle the two ends' tangents are opposite,
// so the end asked for matters as much as the sense. A vertex of another edge is no end of it.
TEST(EdgeOnCad, AnEdgeAgainstItsCadEdgeTakesTheTangentAtItsOwnEnds)
{
  // The CAD edge's tessellation backwards, as a support tessellated against the edge's parameter
  // gives it; it outlives the topology laid on it.
  const auto release = [](VyrQelTessCurve* curve) { curve->Release(); };
  std::unique_ptr<VyrQelTessCurve, decltype(release)> backwards(nullptr, release);
  LoadedBox plate(VyrTestBodies::PlateWithHole());
  ASSERT_TRUE(plate.Built());
  VyrEdge* cadEdge = nullptr;
  VyrQelTopEdgeTopo* along = nullptr;
  for (const auto& [cad, edge] : plate.edges)
    if (!along || edge->GetLengthOnTess() < along->GetLengthOnTess())
    {
      cadEdge = const_cast<VyrEdge*>(cad);
      along = edge;
    }
  ASSERT_NE(along, nullptr);
  ASSERT_NEAR(along->GetLengthOnTess(), 10.0 * M_PI, 0.02 * along->GetLengthOnTess());
  VyrQelTopVertex* cadStart = nullptr;
  VyrQelTopVertex* cadEnd = nullptr;
  along->GetVertices(cadStart, cadEnd);
  const VyrQelTessCurve* forwards = plate.support->GetTessCurve(cadEdge);
  ASSERT_NE(forwards, nullptr);
  backwards.reset(new VyrQelTessCurve(forwards->GetNumberOfPoints(), forwards->GetCoordinates(), -1, cadEdge));
  VyrQelTopEdgeTopo* against = plate.manager->CreateEdgeTopo(backwards.get(), cadEnd, cadStart);
  ASSERT_NE(against, nullptr);
  against->SetFlag(VyrQelTopEdgeTopoStatus::AgainstCadEdge);
  ASSERT_NE(against->GetCurveOnSupport(), nullptr);
  double first[3];
  int segment = 0;
  against->GetCurveOnSupport()->GetCoorOnTess(0.0, segment, first);
  double at[3];
  cadEnd->GetCoor(at);
  ASSERT_NEAR(std::hypot(first[0] - at[0], first[1] - at[1], first[2] - at[2]), 0.0, 1e-6);

  for (VyrQelTopVertex* vertex : {cadEnd, cadStart})
  {
    SCOPED_TRACE(vertex == cadEnd ? "at the edge's start" : "at the edge's end");
    double onTess[3];
    double onCad[3];
    ASSERT_EQ(against->GetTangentOnTess(vertex, onTess, -1.0, 0), S_OK);
    ASSERT_EQ(against->GetGeomTangent(vertex, onCad), S_OK);
    // The polyline's tangent is taken over a little width of the circle: within a few degrees.
    EXPECT_GT(onCad[0] * onTess[0] + onCad[1] * onTess[1] + onCad[2] * onTess[2], 0.99);
    // Along the CAD edge's own sense the tangent at that vertex is the opposite.
    double cadSense[3];
    ASSERT_EQ(along->GetGeomTangent(vertex, cadSense), S_OK);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(onCad[k], -cadSense[k], 1e-9) << k;
  }

  VyrQelTopVertex* elsewhere = nullptr;
  for (const auto& [cad, vertex] : plate.vertices)
    if (vertex != cadStart && vertex != cadEnd)
      elsewhere = vertex;
  ASSERT_NE(elsewhere, nullptr);
  double tangent[3] = {1.0, 1.0, 1.0};
  EXPECT_EQ(against->GetGeomTangent(elsewhere, tangent), E_FAIL);
  EXPECT_EQ(tangent[0], 0.0);
}
