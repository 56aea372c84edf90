// The geometric queries of an edge use that cannot answer: without an edge, without a face, at a
// vertex it does not reach, across contours it does not join. Each fails as its result says and
// leaves its outputs reset.
#include "LoadedBox.h"
#include "VyrMathVector.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdgeUseCut.h"
#include "VyrQelTopEdgeUseMerge.h"
#include "VyrQelTopEdgeUseOnFace.h"
#include "VyrQelTopEdgeUseOnTess.h"
#include "VyrQelTopEdgeUseTopo.h"
#include "VyrQelTopEdgeUseWire.h"
#include "VyrTestDevLog.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <functional>

namespace
{
constexpr double kJunk = 7.0;

void Fill(double* v) { v[0] = v[1] = v[2] = kJunk; }
bool IsZero(const double* v) { return v[0] == 0.0 && v[1] == 0.0 && v[2] == 0.0; }
}  // namespace

TEST(EdgeUseFailures, AUseWithoutEdgeFailsEveryQueryAndResetsItsOutputs)
{
  // A topological use takes its normal on the CAD itself; a merge use, which has no CAD of its own,
  // on the tessellation, and says that its edge is missing as a missing component.
  VyrQelTopEdgeUse* topological = VyrQelTopEdgeUseTopo::Create(nullptr, nullptr, 1, nullptr);
  VyrQelTopEdgeUse* merged = VyrQelTopEdgeUseMerge::Create(nullptr, nullptr, 1);
  for (VyrQelTopEdgeUse* orphan : {topological, merged})
  {
    const bool isMerge = orphan == merged;
    SCOPED_TRACE(isMerge ? "merge" : "topological");
    using Query = std::function<HRESULT(double*)>;
    struct Case
    {
      const char* name;
      Query query;
      HRESULT expected;
    };
    const Case cases[] = {
        {"normal at an abscissa", [&](double* v) { return orphan->GetNormalOnTess(1.0, v, nullptr); }, E_FAIL},
        // Without an edge there is no manager, hence no mesh specifications for the tangent's step.
        {"tangent", [&](double* v) { return orphan->GetTangentOnTess(nullptr, v, 1.0, 0, nullptr); }, E_UNEXPECTED},
        {"material direction", [&](double* v) { return orphan->GetMatDirOnTess(1.0, 1.0, v, nullptr); }, E_FAIL},
        {"normal on the CAD", [&](double* v) { return orphan->GetNormalOnGeom(0.5, v, nullptr); },
         isMerge ? E_UNEXPECTED : E_FAIL},
        {"material direction on the CAD", [&](double* v) { return orphan->GetMatDirOnGeom(0.5, v, nullptr); },
         isMerge ? E_UNEXPECTED : E_FAIL},
    };
    for (const Case& one : cases)
    {
      SCOPED_TRACE(one.name);
      double v[3];
      Fill(v);
      EXPECT_EQ(one.query(v), one.expected);
      EXPECT_TRUE(IsZero(v));
    }
    // The radii, along, across and across on the tessellation, fail and leave the empty range, the
    // topological kind's own ones as the shared ones.
    const std::function<HRESULT(double&, double&, double&, unsigned char&)> radii[] = {
        [&](double& a, double& b, double& c, unsigned char& d) { return orphan->GetParRadii(a, b, c, d); },
        [&](double& a, double& b, double& c, unsigned char& d) { return orphan->GetPerRadii(a, b, c, d, 0, 1e10); },
        [&](double& a, double& b, double& c, unsigned char& d) {
          return orphan->GetPerRadiiOnTess(3, 0.0, 1.0, a, b, c, d);
        },
    };
    for (const auto& query : radii)
    {
      double minimum = kJunk;
      double maximum = kJunk;
      double average = kJunk;
      unsigned char consistent = 0;
      EXPECT_EQ(query(minimum, maximum, average, consistent), E_FAIL);
      EXPECT_EQ(minimum, DBL_MAX);
      EXPECT_EQ(maximum, -DBL_MAX);
      EXPECT_EQ(average, 0.0);
      EXPECT_EQ(consistent, 1);
    }

    const double point[3] = {1.0, 2.0, 3.0};
    EXPECT_EQ(orphan->IsGeometricallyIn(point, 0.5, 1.0), 0.0);
    EXPECT_EQ(orphan->GetOriented3DAngle(0.0, 1.0, 0), -1.0);
    EXPECT_EQ(orphan->IsCurvatureInverted(nullptr, 1.0), 0);
    VyrQelListOfTopologicalObject faces;
    EXPECT_EQ(orphan->GetConnectedFaces(faces, 1, 0), S_OK);
    EXPECT_EQ(faces.Size(), 0);

    // No vertices, no point to follow to a current use, and no current use at all: a use without
    // edge is dropped from the set of uses that replace it.
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    orphan->GetCurrentVertices(start, end);
    EXPECT_EQ(start, nullptr);
    EXPECT_EQ(end, nullptr);
    VyrQelTopEdgeUse* current = orphan;
    double usedAbscissa = kJunk;
    EXPECT_EQ(orphan->GetCurrentEdgeUse(1.0, current, usedAbscissa), E_FAIL);
    EXPECT_EQ(current, nullptr);
    EXPECT_EQ(usedAbscissa, 0.0);
    EXPECT_EQ(orphan->GetCurrentEdgeUse(), orphan);
    VyrQelArrayOfPtr replacing;
    VyrQelArrayOfPtr work;
    EXPECT_EQ(orphan->GetCurrentEdgeUses(replacing, work), S_OK);
    EXPECT_EQ(replacing.Size(), 0);
  }
  topological->Release();
  merged->Release();
}

// The kinds that answer "on the geometry" on the tessellation say that their edge is missing as a
// missing component, and like every query leave a null vector behind.
TEST(EdgeUseFailures, TheTessellatedKindsWithoutEdgeResetTheirDirectionsOnTheGeometry)
{
  const struct
  {
    const char* kind;
    VyrQelTopEdgeUse* use;
  } kinds[] = {
      {"cut", VyrQelTopEdgeUseCut::Create(nullptr, nullptr, 1, nullptr)},
      {"on a face", VyrQelTopEdgeUseOnFace::Create(nullptr, 1)},
      {"on the tessellation", VyrQelTopEdgeUseOnTess::Create(nullptr, 1, nullptr)},
      {"wire", VyrQelTopEdgeUseWire::Create(nullptr, 1)},
  };
  for (const auto& one : kinds)
  {
    SCOPED_TRACE(one.kind);
    ASSERT_NE(one.use, nullptr);
    for (const double ratio : {0.0, 0.5, 1.0})
    {
      double v[3];
      Fill(v);
      EXPECT_EQ(one.use->GetNormalOnGeom(ratio, v, nullptr), E_UNEXPECTED);
      EXPECT_TRUE(IsZero(v));
      Fill(v);
      EXPECT_EQ(one.use->GetMatDirOnGeom(ratio, v, nullptr), E_UNEXPECTED);
      EXPECT_TRUE(IsZero(v));
    }
    one.use->Release();
  }
}

// A use laid on an edge of the box without a face has no CAD face to take a normal or a material
// direction from; the box's own use answers the normal only at the vertices it reaches.
TEST(EdgeUseFailures, AUseWithoutFaceOrAtAnotherVertexAnswersNoNormal)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopEdgeUse* use = box.uses.front();
  VyrQelTopEdge* edge = use->GetEdge();
  VyrQelTopEdgeUse* head = edge->GetFirstUse();
  VyrQelTopEdgeUseTopo* faceless = VyrQelTopEdgeUseTopo::Create(nullptr, edge, 1, nullptr);
  ASSERT_NE(faceless, nullptr);
  ASSERT_EQ(edge->GetFirstUse(), faceless);
  double v[3];
  Fill(v);
  EXPECT_EQ(faceless->GetNormalOnGeom(0.5, v, nullptr), E_FAIL);
  EXPECT_TRUE(IsZero(v));
  Fill(v);
  EXPECT_EQ(faceless->GetMatDirOnGeom(0.5, v, nullptr), E_FAIL);
  EXPECT_TRUE(IsZero(v));
  faceless->Release();
  EXPECT_EQ(edge->GetFirstUse(), head);

  // A vertex of the box off this use's edge.
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  use->GetCurrentVertices(start, end);
  VyrQelTopVertex* away = nullptr;
  for (const auto& [cadVertex, vertex] : box.vertices)
    if (vertex != start && vertex != end)
      away = vertex;
  ASSERT_NE(away, nullptr);
  Fill(v);
  EXPECT_EQ(use->GetNormalOnTess(away, v, nullptr), E_FAIL);
  EXPECT_TRUE(IsZero(v));
  Fill(v);
  EXPECT_EQ(use->GetNormalOnTess(static_cast<const VyrQelTopVertex*>(nullptr), v, nullptr), E_FAIL);
  EXPECT_TRUE(IsZero(v));
}

// The angle between two uses is taken only where the first ends and the second begins, and, when
// asked, only inside one contour; each refusal is logged with its reason.
TEST(EdgeUseFailures, TheAngleBetweenUsesNeedsTheirJoiningVertexAndTheirContour)
{
  LoadedBox box;
  BoxDomain bottom;
  BoxDomain side;
  ASSERT_NO_FATAL_FAILURE(BottomAndSideDomains(box, bottom, side));
  ASSERT_EQ(bottom.contour->GetNumberOfComponents(), 4);
  VyrQelTopEdgeUse* first = bottom.contour->GetComponentAt(0);
  VyrQelTopEdgeUse* opposite = bottom.contour->GetComponentAt(2);
  VyrQelTopEdgeUse* onSide = side.contour->GetComponentAt(0);
  {
    const VyrTestDevLogCapture log;
    EXPECT_EQ(first->GetOriented3DAngle(onSide, 1, 1.0, 0), -1.0);
    EXPECT_EQ(log.Count("\"invalid contour\""), 1);
  }
  {
    // The opposite side of the rectangle neither starts where the first ends nor shares a vertex.
    const VyrTestDevLogCapture log;
    EXPECT_EQ(first->GetOriented3DAngle(opposite, 1, 1.0, 0), -1.0);
    EXPECT_EQ(log.Count("\"invalid vertex\""), 1);
    EXPECT_EQ(first->GetOrientedAngle(nullptr, opposite, 1.0), -1.0);
  }
}
