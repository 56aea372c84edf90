// The mesh analysis on small studio meshes: counts, ratings, edge-size deviation, angle deviation,
// closeness of defects and the mesh-flow key figures, against what geometry says of them.
#include "VyrIQelCriteriaSet.h"
#include "VyrQelCriteriaSetServicesPrivate.h"
#include "VyrQelStAnalyzeMesh.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStTools.h"
#include "VyrQelTraceServices.h"
#include "VyrTestSizeMap.h"
#include "VyrTestStudio.h"
#include "VyrTestStudioMeasures.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
struct Analysis
{
  int trias = -1;
  int quads = -1;
  int bad = -1;
  double worst = -1.0;
  double average = -2.0;
  double regularity = -1.0;
  double lambda = -1.0;
};
}  // namespace

TEST(MeshAnalysis, APerfectGridCountsItsQuadranglesAndDeviatesOnlyFromAnotherSize)
{
  VyrTestStudio test;
  VyrIQelCriteriaSet_var set = VyrTestMaxAngleCriteria();
  test.studio->SetCriteriaSet(set);
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  test.MakeQuadGrid(face, 3, 2);

  struct Case
  {
    double meshSize;
    double lambda;  // every edge has length 1: |min(1, t) / max(1, t) - 1|
  };
  for (const Case& c : {Case{1.0, 0.0}, Case{2.0, 0.5}, Case{0.5, 0.5}})
  {
    SCOPED_TRACE(c.meshSize);
    test.studio->SetMeshSize(c.meshSize);
    for (int form = 0; form < 2; ++form)
    {
      Analysis a;
      double regularitySum = -1.0;
      const HRESULT analysed =
          form == 0 ? VyrQelStAnalyzeMesh::AnalyzeMesh(face, a.trias, a.quads, a.bad, a.worst, a.average,
                                                       a.regularity, a.lambda, &regularitySum)
                    : VyrQelStAnalyzeMesh::AnalyzeMesh(test.studio, a.trias, a.quads, a.bad, a.worst, a.average,
                                                       a.regularity, a.lambda, &regularitySum);
      ASSERT_EQ(analysed, S_OK);
      EXPECT_EQ(a.trias, 0);
      EXPECT_EQ(a.quads, 6);
      EXPECT_EQ(a.bad, 0);
      EXPECT_EQ(a.regularity, 0.0);
      EXPECT_EQ(regularitySum, 0.0);
      EXPECT_NEAR(a.lambda, c.lambda, 1e-12);
      EXPECT_GE(a.average, 0.0);
    }

    int edges = 0;
    int below = 0;
    int above = 0;
    double mean = 0.0;
    double lambda = 0.0;
    ASSERT_EQ(VyrQelStAnalyzeMesh::ComputeMeshLambda(test.studio, c.meshSize, 1.5, 0.9, edges, below, above, mean,
                                                     lambda),
              S_OK);
    EXPECT_EQ(edges, 17);  // 3 x 3 + 2 x 4
    EXPECT_EQ(below, 17);
    EXPECT_EQ(above, 17);
    EXPECT_NEAR(mean, 1.0, 1e-12);
    EXPECT_NEAR(lambda, c.lambda, 1e-12);
  }
}

TEST(MeshAnalysis, AnEdgeWhoseEndsGiveNoSizeKeepsTheMeshSizeAsItsTarget)
{
  // A size map that reads no size anywhere: every edge, 1 long, is measured against the mesh size
  // of 4, as without a map (|1 / 4 - 1| = 0.75).
  struct SilentSizeMap : VyrTestSizeMap
  {
    HRESULT GetSize(const VyrQel2DPointOnSupport*, double&) override { return E_FAIL; }
  };
  VyrTestStudio test;
  VyrIQelCriteriaSet_var set = VyrTestMaxAngleCriteria();
  test.studio->SetCriteriaSet(set);
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  test.MakeQuadGrid(face, 3, 2);
  test.studio->SetMeshSize(4.0);
  auto* map = new SilentSizeMap();
  test.studio->SetSizeMap(map);

  for (int form = 0; form < 2; ++form)
  {
    SCOPED_TRACE(form);
    Analysis a;
    const HRESULT analysed =
        form == 0 ? VyrQelStAnalyzeMesh::AnalyzeMesh(face, a.trias, a.quads, a.bad, a.worst, a.average,
                                                     a.regularity, a.lambda)
                  : VyrQelStAnalyzeMesh::AnalyzeMesh(test.studio, a.trias, a.quads, a.bad, a.worst, a.average,
                                                     a.regularity, a.lambda);
    ASSERT_EQ(analysed, S_OK);
    EXPECT_NEAR(a.lambda, 0.75, 1e-12);
  }
  int edges = 0;
  int below = 0;
  int above = 0;
  double mean = 0.0;
  double lambda = 0.0;
  ASSERT_EQ(VyrQelStAnalyzeMesh::ComputeMeshLambda(test.studio, 4.0, 0.5, 2.0, edges, below, above, mean,
                                                   lambda, map),
            S_OK);
  EXPECT_EQ(edges, 17);
  EXPECT_NEAR(lambda, 0.75, 1e-12);
  test.studio->SetSizeMap(nullptr);
  map->Release();
}

TEST(MeshAnalysis, RefusesBadInputAndReadsAnEmptyPartitionAsNoElement)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* empty = test.AddFacePartition(1);
  Analysis a;
  ASSERT_EQ(VyrQelStAnalyzeMesh::AnalyzeMesh(empty, a.trias, a.quads, a.bad, a.worst, a.average, a.regularity,
                                             a.lambda),
            S_OK);
  EXPECT_EQ(a.trias, 0);
  EXPECT_EQ(a.quads, 0);
  EXPECT_EQ(a.worst, 0.0);
  EXPECT_EQ(a.average, -1.0);
  EXPECT_EQ(VyrQelStAnalyzeMesh::AnalyzeMesh(static_cast<VyrIQelStPartition*>(nullptr), a.trias, a.quads, a.bad,
                                             a.worst, a.average, a.regularity, a.lambda),
            E_INVALIDARG);

  int edges = -1;
  int below = -1;
  int above = -1;
  double mean = -1.0;
  double lambda = -1.0;
  EXPECT_EQ(VyrQelStAnalyzeMesh::ComputeMeshLambda(test.studio, 0.0, 0.0, 1.0, edges, below, above, mean, lambda),
            E_INVALIDARG);
  EXPECT_EQ(edges + below + above, 0);
  EXPECT_EQ(mean + lambda, 0.0);
  EXPECT_EQ(VyrQelStAnalyzeMesh::ComputeMeshLambda(test.studio, 1.0, 0.0, 1.0, edges, below, above, mean, lambda),
            S_FALSE);  // no edge

  double delta = -1.0;
  EXPECT_EQ(VyrQelStAnalyzeMesh::ComputeDelta(test.studio, nullptr, 0, delta, 0), E_INVALIDARG);
  EXPECT_EQ(VyrQelStAnalyzeMesh::ComputeDelta(nullptr, nullptr, 1, delta, 0), E_INVALIDARG);

  // No face: both maps stay as they were.
  VyrQelStAnalyzeMesh::IntFigures counts{{VyrString("Kept"), 7}};
  VyrQelStAnalyzeMesh::DoubleFigures ratios;
  EXPECT_EQ(VyrQelStAnalyzeMesh::ComputeMeshFlowKPIs(test.studio, counts, ratios, 1.0), S_FALSE);
  EXPECT_EQ(counts.size(), 1u);
  EXPECT_TRUE(ratios.empty());
  VyrQelStListOfObjects none(1);
  EXPECT_EQ(VyrQelStAnalyzeMesh::ComputeMeshFlowKPIs(none, counts, ratios, 1.0), E_INVALIDARG);
}

TEST(MeshAnalysis, AnglesFarFromRightAnglesRaiseOmicron)
{
  struct Case
  {
    const char* name;
    std::vector<std::vector<double>> corners;
    double omicron;
  };
  const double h = std::sqrt(3.0) / 2.0;
  const Case cases[] = {
      {"unit square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 0.0},
      // Every angle 60 degrees: (1 - 60/90)^2 = 1/9.
      {"equilateral triangle", {{0, 0}, {1, 0}, {0.5, h}}, 1.0 / 3.0},
      // 45, 90, 45: terms 1/4, 0, 1/4.
      {"right isosceles triangle", {{0, 0}, {1, 0}, {0, 1}}, std::sqrt(0.5 / 3.0)},
      // A rhombus of 60 and 120 degrees: 180 - 120 = 60 on the obtuse corners too.
      {"skewed quadrangle", {{0, 0}, {1, 0}, {1.5, h}, {0.5, h}}, 1.0 / 3.0},
      // A sliver of angles near 0, 0 and 180: terms near 1.
      {"sliver", {{0, 0}, {1, 0}, {0.5, 1e-6}}, 1.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestStudio test;
    VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
    std::vector<VyrQelStNode*> nodes;
    for (const std::vector<double>& p : c.corners)
      nodes.push_back(test.AddNode(face, p[0], p[1]));
    ASSERT_NE(test.AddFace(face, nodes), nullptr);
    double omicron = -1.0;
    ASSERT_EQ(VyrQelStAnalyzeMesh::ComputeOmicron(test.studio, nullptr, omicron), S_OK);
    EXPECT_NEAR(omicron, c.omicron, 1e-5);
    ASSERT_EQ(VyrQelStAnalyzeMesh::ComputeOmicron(test.studio, face, omicron), S_OK);
    EXPECT_NEAR(omicron, c.omicron, 1e-5);
  }
}

// A face without element type cannot be measured: the call fails and leaves the sum of the terms
// of the faces before it, whole-studio or partition alike.
TEST(MeshAnalysis, OmicronStopsAtAFaceWithoutElementTypeWithItsPartialSum)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const double h = std::sqrt(3.0) / 2.0;
  ASSERT_NE(test.AddFace(face, {test.AddNode(face, 0, 0), test.AddNode(face, 1, 0), test.AddNode(face, 0.5, h)}),
            nullptr);
  std::vector<VyrQelStNode*> pentagon;
  for (int k = 0; k < 5; ++k)
    pentagon.push_back(test.AddNode(face, 5.0 + std::cos(0.4 * M_PI * k), std::sin(0.4 * M_PI * k)));
  ASSERT_NE(test.AddFace(face, pentagon), nullptr);
  for (VyrIQelStPartition* partition : {static_cast<VyrIQelStPartition*>(nullptr),
                                        static_cast<VyrIQelStPartition*>(face)})
  {
    double omicron = -1.0;
    EXPECT_EQ(VyrQelStAnalyzeMesh::ComputeOmicron(test.studio, partition, omicron), E_UNEXPECTED);
    // Three angles of 60 degrees: three terms of 1/9, not yet averaged.
    EXPECT_NEAR(omicron, 1.0 / 3.0, 1e-9);
  }
}

TEST(MeshAnalysis, TwoTrianglesTouchingEachOtherAreOneLayerApart)
{
  // A unit square split along its diagonal: every node of a triangle sees the other triangle at
  // one layer, so each defect has a defect neighbour.
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  VyrQelStNode* n0 = test.AddNode(face, 0, 0);
  VyrQelStNode* n1 = test.AddNode(face, 1, 0);
  VyrQelStNode* n2 = test.AddNode(face, 1, 1);
  VyrQelStNode* n3 = test.AddNode(face, 0, 1);
  // Elements are what the mesh exports.
  test.AddFace(face, {n0, n1, n2})->Exportable(1);
  test.AddFace(face, {n0, n2, n3})->Exportable(1);
  double delta = -1.0;
  ASSERT_EQ(VyrQelStAnalyzeMesh::ComputeDelta(test.studio, nullptr, 1, delta, 1), S_OK);
  EXPECT_NEAR(delta, 1.0, 1e-12);

  // A perfect grid has no defect at all.
  VyrTestStudio grid;
  VyrQelExtIStPartition2D* gridFace = grid.AddFacePartition(1);
  grid.MakeQuadGrid(gridFace, 3, 3);
  ASSERT_EQ(VyrQelStAnalyzeMesh::ComputeDelta(grid.studio, nullptr, 3, delta, 0), S_OK);
  EXPECT_EQ(delta, 0.0);
  ASSERT_EQ(VyrQelStAnalyzeMesh::ComputeDelta(grid.studio, gridFace, 3, delta, 1), S_OK);
  EXPECT_EQ(delta, 0.0);
}

TEST(MeshAnalysis, TheKeyFiguresOfAPerfectGridArePerfect)
{
  VyrTestStudio test;
  VyrIQelCriteriaSet_var set = VyrTestMaxAngleCriteria();
  test.studio->SetCriteriaSet(set);
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  test.MakeQuadGrid(face, 3, 2);
  VyrQelStAnalyzeMesh::IntFigures counts;
  VyrQelStAnalyzeMesh::DoubleFigures ratios;
  ASSERT_EQ(VyrQelStAnalyzeMesh::ComputeMeshFlowKPIs(test.studio, counts, ratios, 1.0), S_OK);
  EXPECT_EQ(counts[VyrString("NbNode")], 12);
  EXPECT_EQ(counts[VyrString("NbEdge")], 17);
  EXPECT_EQ(counts[VyrString("NbElem")], 6);
  EXPECT_EQ(counts[VyrString("NbTria")], 0);
  EXPECT_EQ(counts[VyrString("NbQuad")], 6);
  EXPECT_EQ(counts[VyrString("NbBad")], 0);
  for (const char* key : {"% Bad", "% PoorSize", "% Distorded", "% Tria", "% SharedTria", "% RotatingQuad",
                          "% Irregular", "Sigma", "Lambda", "Delta", "Omicron"})
  {
    SCOPED_TRACE(key);
    ASSERT_EQ(ratios.count(VyrString(key)), 1u);
    EXPECT_NEAR(ratios[VyrString(key)], 0.0, 1e-12);
  }

  // Twice the target: every edge is poor in size, lambda 0.5; the list form agrees.
  VyrQelStListOfObjects faces(10);
  face->GetComposition(VyrQelStTypeFace, faces);
  ASSERT_EQ(VyrQelStAnalyzeMesh::ComputeMeshFlowKPIs(faces, counts, ratios, 2.0), S_OK);
  EXPECT_EQ(counts[VyrString("NbNode")], 12);
  EXPECT_EQ(counts[VyrString("NbEdge")], 17);
  EXPECT_NEAR(ratios[VyrString("% PoorSize")], 100.0, 1e-5);
  EXPECT_NEAR(ratios[VyrString("Lambda")], 0.5, 1e-12);
  EXPECT_EQ(ratios[VyrString("Delta")], 0.0);
}

// A flat triangle is bad and distorted, a rhombus of 50 degrees only distorted, a square neither:
// each share counts its own faces.
TEST(MeshAnalysis, TheKeyFiguresCountBadAndDistortedFacesApart)
{
  VyrTestStudio test;
  VyrIQelCriteriaSet_var set = VyrTestMaxAngleCriteria();
  test.studio->SetCriteriaSet(set);
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const double c = std::cos(50.0 * M_PI / 180.0);
  const double h = std::sin(50.0 * M_PI / 180.0);
  const double corners[3][4][2] = {{{0, 0}, {2, 0}, {1, 0.1}, {0, 0}},
                                   {{10, 0}, {11, 0}, {11 + c, h}, {10 + c, h}},
                                   {{20, 0}, {21, 0}, {21, 1}, {20, 1}}};
  const int sizes[3] = {3, 4, 4};
  for (int f = 0; f < 3; ++f)
  {
    std::vector<VyrQelStNode*> nodes;
    for (int k = 0; k < sizes[f]; ++k)
      nodes.push_back(test.AddNode(face, corners[f][k][0], corners[f][k][1]));
    ASSERT_NE(test.AddFace(face, nodes), nullptr);
  }
  VyrQelStAnalyzeMesh::IntFigures counts;
  VyrQelStAnalyzeMesh::DoubleFigures ratios;
  ASSERT_EQ(VyrQelStAnalyzeMesh::ComputeMeshFlowKPIs(test.studio, counts, ratios, 1.0), S_OK);
  EXPECT_EQ(counts[VyrString("NbElem")], 3);
  EXPECT_EQ(counts[VyrString("NbTria")], 1);
  EXPECT_EQ(counts[VyrString("NbQuad")], 2);
  EXPECT_EQ(counts[VyrString("NbBad")], 1);
  EXPECT_NEAR(ratios[VyrString("% Bad")], 100.0 / 3.0, 1e-4);
  EXPECT_NEAR(ratios[VyrString("% Distorded")], 200.0 / 3.0, 1e-4);
  EXPECT_NEAR(ratios[VyrString("% Tria")], 100.0 / 3.0, 1e-4);
  EXPECT_EQ(ratios[VyrString("% SharedTria")], 0.0);
}

// Three quadrangles around an inner node turn about it: each is a rotating quad, and so the whole
// mesh is irregular.
TEST(MeshAnalysis, ThreeQuadranglesAroundANodeAreRotatingQuads)
{
  VyrTestStudio test;
  VyrIQelCriteriaSet_var set = VyrTestMaxAngleCriteria();
  test.studio->SetCriteriaSet(set);
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  VyrQelStNode* centre = test.AddNode(face, 0.0, 0.0);
  std::vector<VyrQelStNode*> ring;
  for (int k = 0; k < 6; ++k)
    ring.push_back(test.AddNode(face, std::cos(k * M_PI / 3.0), std::sin(k * M_PI / 3.0)));
  for (int k = 0; k < 6; k += 2)
    ASSERT_NE(test.AddFace(face, {centre, ring[k], ring[k + 1], ring[(k + 2) % 6]}), nullptr);
  int counts[4] = {-1, -1, -1, -1};
  ASSERT_EQ(VyrQelStComputeRotatingQuads(test.studio, counts[0], counts[1], counts[2], counts[3]), S_OK);
  EXPECT_EQ(counts[0], 1);
  EXPECT_EQ(counts[1] + counts[2] + counts[3], 0);
  VyrQelStAnalyzeMesh::IntFigures figures;
  VyrQelStAnalyzeMesh::DoubleFigures ratios;
  ASSERT_EQ(VyrQelStAnalyzeMesh::ComputeMeshFlowKPIs(test.studio, figures, ratios, 1.0), S_OK);
  EXPECT_EQ(figures[VyrString("NbQuad")], 3);
  EXPECT_NEAR(ratios[VyrString("% RotatingQuad")], 100.0, 1e-4);
  EXPECT_NEAR(ratios[VyrString("% Irregular")], 100.0, 1e-4);
}

// In mode 2 a node off the surface counts as a defect near a triangle; in mode 1 only another
// triangle does.
TEST(MeshAnalysis, NodesOffTheSurfaceAreDefectsOnlyInTheSecondMode)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  VyrQelExtIStPartition1D* line = test.AddLinePartition(2);
  VyrQelStNode* a = test.AddNode(face, 0, 0);
  VyrQelStNode* b = test.AddNode(face, 1, 0);
  VyrQelStNode* c = test.AddNode(face, 0, 1);
  VyrQelStNode* d = test.AddNode(line, 2, 0);
  VyrQelStNode* e = test.AddNode(face, 2, 1);
  ASSERT_EQ(d->GetSupportDimension(), 1);
  test.AddFace(face, {a, b, c})->Exportable(1);
  test.AddFace(face, {b, d, e, c})->Exportable(1);
  double delta = -1.0;
  ASSERT_EQ(VyrQelStAnalyzeMesh::ComputeDelta(test.studio, nullptr, 2, delta, 1), S_OK);
  EXPECT_EQ(delta, 0.0);
  // The triangle's three nodes are the defects: b and c share the quadrangle with d, one layer
  // away; a sees d two layers away.
  ASSERT_EQ(VyrQelStAnalyzeMesh::ComputeDelta(test.studio, nullptr, 2, delta, 2), S_OK);
  EXPECT_NEAR(delta, std::sqrt((1.0 + 1.0 + 0.25) / 3.0), 1e-12);
}

// A square split along a diagonal, its corners on the boundary line: the face partition owns no
// node, and only with all nodes are the two corners that carry both triangles counted.
TEST(MeshAnalysis, TheRegularityOfAllNodesTakesTheBoundaryNodes)
{
  VyrTestStudio test;
  VyrQelExtIStPartition1D* line = test.AddLinePartition(1);
  VyrQelExtIStPartition2D* face = test.AddFacePartition(2, line);
  VyrQelStNode* a = test.AddNode(line, 0, 0);
  VyrQelStNode* b = test.AddNode(line, 1, 0);
  VyrQelStNode* c = test.AddNode(line, 1, 1);
  VyrQelStNode* d = test.AddNode(line, 0, 1);
  test.AddFace(face, {a, b, c});
  test.AddFace(face, {a, c, d});
  double regularity = -1.0;
  ASSERT_EQ(VyrQelStAnalyzeMesh::ComputeMeshRegularity(face, regularity, 0), S_OK);
  EXPECT_EQ(regularity, 0.0);
  // a and c turn a right angle with two faces for one: 1 each over four nodes.
  ASSERT_EQ(VyrQelStAnalyzeMesh::ComputeMeshRegularity(face, regularity, 1), S_OK);
  EXPECT_NEAR(regularity, std::sqrt(2.0 / 4.0), 1e-12);
}

// A listed face without an element type cannot be measured for the angles: the call fails, after
// the counts and shares were written.
TEST(MeshAnalysis, TheListedKeyFiguresFailOnAFaceWithoutElementType)
{
  VyrTestStudio test;
  VyrIQelCriteriaSet_var set = VyrTestMaxAngleCriteria();
  test.studio->SetCriteriaSet(set);
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  test.MakeQuadGrid(face, 1, 1);
  std::vector<VyrQelStNode*> corners;
  for (int k = 0; k < 5; ++k)
    corners.push_back(test.AddNode(face, 5.0 + std::cos(0.4 * M_PI * k), std::sin(0.4 * M_PI * k)));
  VyrQelStFace* pentagon = test.AddFace(face, corners);
  ASSERT_NE(pentagon, nullptr);
  VyrQelStListOfObjects faces(2);
  faces.Add(face->GetFirst(VyrQelStTypeFace));
  faces.Add(pentagon);
  VyrQelStAnalyzeMesh::IntFigures counts;
  VyrQelStAnalyzeMesh::DoubleFigures ratios;
  EXPECT_EQ(VyrQelStAnalyzeMesh::ComputeMeshFlowKPIs(faces, counts, ratios, 1.0), E_UNEXPECTED);
  EXPECT_EQ(counts[VyrString("NbElem")], 2);
  EXPECT_EQ(counts[VyrString("NbNode")], 9);
  EXPECT_EQ(counts[VyrString("NbQuad")], 2);
  ASSERT_EQ(ratios.count(VyrString("Omicron")), 1u);
  // The square's right angles add nothing before the pentagon stops the sum.
  EXPECT_EQ(ratios[VyrString("Omicron")], 0.0);
}

TEST(MeshAnalysis, AnInstanceStandsInTheCensusWhileItLives)
{
  VyrTestStudio test;
  const int before = VyrQelTraceServices::GetCensusCount("VyrQelStAnalyzeMesh");
  {
    VyrQelStAnalyzeMesh analysis(test.studio);
    EXPECT_EQ(VyrQelTraceServices::GetCensusCount("VyrQelStAnalyzeMesh"), before + 1);
  }
  EXPECT_EQ(VyrQelTraceServices::GetCensusCount("VyrQelStAnalyzeMesh"), before);
}
