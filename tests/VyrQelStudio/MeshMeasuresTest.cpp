// Quality and size measures, local configurations and the reports of small studio meshes, against
// what their geometry says.
#include "VyrIQelConnectivity.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelCriterion.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelCriteriaSetServicesPrivate.h"
#include "VyrQelCriterionRecord.h"
#include "VyrQelElement.h"
#include "VyrQelElementServices.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStSmooth.h"
#include "VyrQelStTools.h"
#include "VyrQelStTopologicalCleanUp.h"
#include "VyrQelTessFace.h"
#include "VyrQelTraceServices.h"
#include "VyrStudioValidator.h"
#include "VyrTestEdgeStudio.h"
#include "VyrTestFlatStudio.h"
#include "VyrTestMeshParts.h"
#include "VyrTestPrinted.h"
#include "VyrTestStudio.h"
#include "VyrTestStudioMeasures.h"
#include "VyrTestViewer.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
void MakeElements(VyrIQelStPartition* partition)
{
  for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    face->Exportable(1);
}

// A face on the edges that already join its nodes, in whatever partition they lie.
VyrQelStFace* FaceOnExistingEdges(VyrTestStudio& test, VyrQelExtIStPartition* partition,
                                  const std::vector<VyrQelStNode*>& nodes)
{
  std::vector<VyrQelStEdge*> edges;
  for (std::size_t k = 0; k < nodes.size(); ++k)
  {
    VyrQelStObject* pair[2] = {nodes[k], nodes[(k + 1) % nodes.size()]};
    VyrQelStEdge* edge = VyrQelStEdge::Find(2, pair, nullptr);
    edges.push_back(edge ? edge : test.EdgeBetween(partition, nodes[k], nodes[(k + 1) % nodes.size()]));
  }
  VyrQelStFace* face = nullptr;
  partition->CreateFace(static_cast<int>(edges.size()), edges.data(), face);
  return face;
}

VyrQelStListOfObjects AllFaces(VyrIQelStPartition* partition)
{
  VyrQelStListOfObjects faces(10);
  partition->GetComposition(VyrQelStTypeFace, faces);
  return faces;
}

// A face partition (tag 2) whose one corner is a vertex partition (tag 1).
std::pair<VyrQelExtIStPartition0D*, VyrQelExtIStPartition2D*> CornerFace(VyrTestStudio& test)
{
  auto* vertex = new VyrQelExtIStPartition0D();
  vertex->SetTag(1);
  vertex->Initialize(test.studio, 0, nullptr, nullptr);
  vertex->Release();
  auto* face = new VyrQelExtIStPartition2D();
  face->SetTag(2);
  VyrIQelStPartition* corners[1] = {vertex};
  int orientation[1] = {1};
  face->Initialize(test.studio, 1, corners, orientation);
  face->Release();
  return {vertex, face};
}
}  // namespace

TEST(MeshMeasures, EdgeLengthsOfAUnitGrid)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  test.MakeQuadGrid(face, 2, 1);
  int count = -1;
  EXPECT_EQ(VyrQelStEdgesBelowLength(test.studio, 0.0, count), E_INVALIDARG);
  ASSERT_EQ(VyrQelStEdgesBelowLength(test.studio, 1.0, count), S_OK);
  EXPECT_EQ(count, 0);  // an edge as long as the length is not below it
  ASSERT_EQ(VyrQelStEdgesBelowLength(test.studio, 1.5, count), S_OK);
  EXPECT_EQ(count, 7);

  VyrQelStListOfPartitions partitions(1);
  double mean = -1.0;
  double minimum = -1.0;
  double maximum = -1.0;
  EXPECT_EQ(VyrQelStComputeSizes(partitions, mean, minimum, maximum), E_INVALIDARG);
  partitions.Add(face);
  ASSERT_EQ(VyrQelStComputeSizes(partitions, mean, minimum, maximum), S_OK);
  EXPECT_DOUBLE_EQ(mean, 1.0);
  EXPECT_DOUBLE_EQ(minimum, 1.0);
  EXPECT_DOUBLE_EQ(maximum, 1.0);
}

TEST(MeshMeasures, QuadrangleValidityByMaximumAngleAndWarp)
{
  struct Case
  {
    const char* name;
    double corners[4][3];
    bool invalid;
  };
  // The angle at the second corner of the dented square is 180 - 2 atan(t).
  const double t179_5 = std::tan(0.25 * M_PI / 180.0);
  const double t178 = std::tan(1.0 * M_PI / 180.0);
  const Case cases[] = {
      {"unit square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, false},
      {"178 degrees", {{0, 0, 0}, {1, -t178, 0}, {2, 0, 0}, {1, 1, 0}}, false},
      {"179.5 degrees", {{0, 0, 0}, {1, -t179_5, 0}, {2, 0, 0}, {1, 1, 0}}, true},
      {"folded over its diagonal", {{0, 0, 0}, {1, 0, 0}, {1, 1, 5}, {0, 1, 0}}, true},
  };
  VyrIQelConnectivity* qd4 = VyrQelConnectivityServices::GetConnectivity("QD4");
  ASSERT_NE(qd4, nullptr);
  std::unique_ptr<VyrQelGeometricalEngine> engine(qd4->CreateGeometricalEngine());
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const double* coordinates[4] = {c.corners[0], c.corners[1], c.corners[2], c.corners[3]};
    ASSERT_EQ(engine->Init(coordinates), S_OK);
    unsigned char invalid = 2;
    ASSERT_EQ(CheckQuadValidity(engine.get(), invalid), S_OK);
    EXPECT_EQ(invalid != 0, c.invalid);
  }
  unsigned char invalid = 0;
  EXPECT_EQ(CheckQuadValidity(nullptr, invalid), E_INVALIDARG);
}

TEST(MeshMeasures, LowElementsAreThoseBelowTheMinimumSize)
{
  VyrTestStudio test;
  test.studio->SetMinMeshSize(0.5);
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> grid = test.MakeQuadGrid(face, 2, 1);
  // A flat quadrangle of height 0.2 on top of the grid's second square.
  VyrQelStNode* a = test.AddNode(face, 1.0, 1.2);
  VyrQelStNode* b = test.AddNode(face, 2.0, 1.2);
  VyrQelStFace* low = test.AddFace(face, {grid[4], grid[5], b, a});
  ASSERT_NE(low, nullptr);

  VyrQelStListOfPartitions partitions(1);
  VyrQelStListOfObjects faces(1);
  std::vector<double> worst(4, -1.0);
  ASSERT_EQ(VyrQelStBadHeightElements(test.studio, partitions, faces, worst.data()), S_OK);
  ASSERT_EQ(faces.GetNumberOf(), 1);
  EXPECT_EQ(faces[0], low);
  ASSERT_EQ(partitions.GetNumberOf(), 1);
  EXPECT_NEAR(worst[0], 0.2, 1e-9);
  EXPECT_EQ(VyrQelStBadHeightElements(nullptr, partitions, faces, worst.data()), E_UNEXPECTED);

  // A lower one in the same partition lowers its slot; a second partition with a still lower one
  // gets the next slot and gives the worst height of the report.
  VyrQelStFace* lower =
      test.AddFace(face, {grid[3], grid[4], test.AddNode(face, 1.0, 1.1), test.AddNode(face, 0.0, 1.1)});
  VyrQelExtIStPartition2D* other = test.AddFacePartition(2);
  VyrQelStFace* lowest = test.AddFace(other, {test.AddNode(other, 10.0, 0.0), test.AddNode(other, 11.0, 0.0),
                                              test.AddNode(other, 11.0, 0.05), test.AddNode(other, 10.0, 0.05)});
  ASSERT_TRUE(lower && lowest);
  const std::string reported = VyrTestPrinted(
      [&] { ASSERT_EQ(VyrQelStBadHeightElements(test.studio, partitions, faces, worst.data()), S_OK); });
  ASSERT_EQ(faces.GetNumberOf(), 3);
  EXPECT_EQ(faces[2], lowest);
  ASSERT_EQ(partitions.GetNumberOf(), 2);
  EXPECT_EQ(partitions[1], other);
  EXPECT_NEAR(worst[0], 0.1, 1e-9);
  EXPECT_NEAR(worst[1], 0.05, 1e-9);
  EXPECT_EQ(reported, "VyrQelStBadHeightElements MinSize: 0.500000  Nb Small Partitions: 2 Worst Height: 0.050000 \n");

  VyrMathVector normal;
  ASSERT_EQ(VyrQelStGetFaceNormal(low, normal), S_OK);
  EXPECT_NEAR(normal.GetZ(), 1.0, 1e-12);
  EXPECT_EQ(VyrQelStGetFaceNormal(nullptr, normal), E_INVALIDARG);
}

// The studio's sizes set the length and height thresholds in single precision, in every build: an
// optimised build that kept them in double would rate elements against other limits.
TEST(MeshMeasures, SizeThresholdsAreRoundedToSinglePrecision)
{
  VyrTestStudio test;
  const char* names[] = {"MaxLength", "MinHeight"};
  const double errors[] = {1.0, 1.0};
  const double warnings[] = {1.0, 1.0};
  VyrIQelCriteriaSet* built = nullptr;
  ASSERT_EQ(VyrQelCriteriaSetServicesPrivate::BuildWithCriteria(2, names, errors, warnings, nullptr, built), S_OK);
  VyrIQelCriteriaSet_var set;
  set.Attach(built);
  ASSERT_EQ(test.studio->SetCriteriaSet(set), S_OK);
  test.studio->SetMeshSize(4.0);
  test.studio->SetMinMeshSize(0.8);

  struct Case
  {
    const char* criterion;
    float first;
    float second;
  };
  for (const Case& expected : {Case{"MaxLength", 8.0f, 7.2f}, Case{"MinHeight", 0.8f, 0.816f}})
  {
    SCOPED_TRACE(expected.criterion);
    VyrIQelCriteriaSet* used = test.studio->GetCriteriaSet();
    ASSERT_NE(used, nullptr);
    VyrIQelCriterion* criterion = nullptr;
    for (int i = 1; i <= used->GetNumberOfCriteria(); ++i)
      if (std::string(used->GetCriterion(i)->GetName()) == expected.criterion)
        criterion = used->GetCriterion(i);
    ASSERT_NE(criterion, nullptr);
    int count = 0;
    const VyrQelCriterionRecord* records = nullptr;
    ASSERT_EQ(used->GetRecords(criterion, count, records), S_OK);
    ASSERT_GE(count, 1);
    for (int k = 0; k < count; ++k)
    {
      EXPECT_EQ(records[k].FirstLimit, static_cast<double>(expected.first));
      EXPECT_EQ(records[k].SecondLimit, static_cast<double>(expected.second));
    }
  }
}

TEST(MeshMeasures, TheQualityOfAFaceIsItsWorstRating)
{
  VyrTestStudio test;
  VyrIQelCriteriaSet_var set = VyrTestMaxAngleCriteria();
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  test.MakeQuadGrid(face, 1, 1);
  auto* square = static_cast<VyrQelStFace*>(face->GetFirst(VyrQelStTypeFace));
  double quality = -1.0;
  ASSERT_EQ(VyrQelStComputeMeshQuality(square, set, quality, nullptr, 0), S_OK);
  EXPECT_GE(quality, 0.0);
  EXPECT_EQ(VyrQelStComputeMeshQuality(square, nullptr, quality, nullptr, 0), E_INVALIDARG);
  EXPECT_EQ(quality, 0.0);
  EXPECT_EQ(VyrQelStComputeMeshQuality(face, set), S_OK);
  EXPECT_EQ(VyrQelStComputeMeshQuality(test.studio, set), S_OK);
}

// With the trace flag the face's rating is listed: its counts, its quality and each active
// criterion with its value and limit.
TEST(MeshMeasures, TheTracedQualityOfAFaceListsItsActiveCriteria)
{
  VyrTestStudio test;
  VyrIQelCriteriaSet_var set = VyrTestMaxAngleCriteria();
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  // A triangle with a 135-degree corner: poor, not bad.
  VyrQelStFace* triangle = test.AddFace(face, {test.AddNode(face, 0.0, 0.0), test.AddNode(face, 2.0, 0.0),
                                               test.AddNode(face, 1.0, std::tan(M_PI / 8.0))});
  ASSERT_NE(triangle, nullptr);
  double quality = -1.0;
  HRESULT hr = E_FAIL;
  const std::string text =
      VyrTestPrinted([&] { hr = VyrQelStComputeMeshQuality(triangle, set, quality, nullptr, 1); });
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(text, "\nFace Quality\n-----------------------\nConnec TR3\n\tBad:     0\n\tPoor:    1\n"
                  "\tQuality:    1.50000\n\tActive criteria:\n"
                  "\t\tMaxAngle                      :  135.00000  150.00000\n-----------------------\n");
  EXPECT_EQ(quality, 1.5);
}

// The quality block of a partition and of the studio: the faces rated, the root mean square of
// their qualities and the worst of them.
TEST(MeshMeasures, TheQualityOfAPartitionIsItsFacesRootMeanSquareAndWorst)
{
  VyrTestStudio test;
  VyrIQelCriteriaSet_var set = VyrTestMaxAngleCriteria();
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  test.MakeQuadGrid(face, 1, 1);
  test.AddFace(face, {test.AddNode(face, 5.0, 0.0), test.AddNode(face, 7.0, 0.0),
                      test.AddNode(face, 6.0, std::tan(M_PI / 8.0))});
  for (const bool wholeStudio : {false, true})
  {
    const std::string printed = VyrTestPrinted([&] {
      EXPECT_EQ(wholeStudio ? VyrQelStComputeMeshQuality(test.studio, set)
                            : VyrQelStComputeMeshQuality(face, set),
                S_OK);
    });
    // The square rates 0 and the triangle 1.5: the root mean square is 1.5 / sqrt(2).
    const std::string head = std::string("\n") + (wholeStudio ? "Mesh Quality\n" : "Domain Quality\n") +
                             "-----------------------\n  - Number of computed:        2\n"
                             "  - Standard deviation:   1.0607 \n  - Worst:                1.5000 \n  - CPU:";
    EXPECT_EQ(printed.rfind(head, 0), 0u) << printed;
  }
}

// The rating of a face is written to the host element it was exported to: 0 good, 1 poor, 2 bad,
// by the face form and by the partition and studio forms alike; a face exported nowhere is skipped.
TEST(MeshMeasures, TheQualityFlagOfAFaceGoesToItsHostElement)
{
  VyrTestMeshParts host;
  VyrQelMeshDomain* domain = host.AddDomain("plate");
  const VyrTestSheet sheet = host.AddSheet(domain->GetMeshPart(), {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 3, 1);
  ASSERT_EQ(sheet.elements.size(), 3u);
  VyrTestStudio test;
  VyrIQelCriteriaSet_var set = VyrTestMaxAngleCriteria();
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  // A square (good), a triangle with a corner of 135 degrees (poor) and one of 160 degrees (bad).
  VyrQelStFace* square = test.AddFace(face, {test.AddNode(face, 0.0, 0.0), test.AddNode(face, 1.0, 0.0),
                                             test.AddNode(face, 1.0, 1.0), test.AddNode(face, 0.0, 1.0)});
  VyrQelStFace* poor = test.AddFace(face, {test.AddNode(face, 3.0, 0.0), test.AddNode(face, 5.0, 0.0),
                                           test.AddNode(face, 4.0, std::tan(M_PI / 8.0))});
  VyrQelStFace* bad = test.AddFace(face, {test.AddNode(face, 6.0, 0.0), test.AddNode(face, 8.0, 0.0),
                                          test.AddNode(face, 7.0, std::tan(M_PI / 18.0))});
  VyrQelStFace* alone = test.AddFace(face, {test.AddNode(face, 9.0, 0.0), test.AddNode(face, 11.0, 0.0),
                                            test.AddNode(face, 10.0, std::tan(M_PI / 18.0))});
  ASSERT_TRUE(square && poor && bad && alone);
  const std::vector<std::pair<VyrQelStFace*, int>> expected = {{square, 0}, {poor, 1}, {bad, 2}};
  auto reset = [&] {
    for (std::size_t k = 0; k < expected.size(); ++k)
    {
      expected[k].first->SetExported(sheet.elements[k]);
      VyrQelElementServices::SetQuality(sheet.elements[k], expected[k].second == 2 ? 0 : 2);
    }
  };
  for (int form : {0, 1, 2})
  {
    SCOPED_TRACE(form);
    reset();
    double quality = 0.0;
    if (form == 0)
      for (const auto& [rated, flag] : expected)
        ASSERT_EQ(VyrQelStComputeMeshQuality(rated, set, quality, nullptr, 0), S_OK);
    else if (form == 1)
      ASSERT_EQ(VyrQelStComputeMeshQuality(face, set), S_OK);
    else
      ASSERT_EQ(VyrQelStComputeMeshQuality(test.studio, set), S_OK);
    for (std::size_t k = 0; k < expected.size(); ++k)
      EXPECT_EQ(sheet.elements[k]->GetQuality(), expected[k].second) << k;
    EXPECT_EQ(alone->GetExported(), nullptr);
  }
  for (const auto& rated : expected)
    rated.first->SetExported(nullptr);
}

// A pentagon has no element type: the evaluator cannot rate it, and that is a failure, not a
// perfect quality.
TEST(MeshMeasures, AFaceThatCannotBeRatedFails)
{
  VyrTestStudio test;
  VyrIQelCriteriaSet_var set = VyrTestMaxAngleCriteria();
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  std::vector<VyrQelStNode*> nodes;
  for (int k = 0; k < 5; ++k)
    nodes.push_back(test.AddNode(face, std::cos(0.4 * M_PI * k), std::sin(0.4 * M_PI * k)));
  VyrQelStFace* pentagon = test.AddFace(face, nodes);
  ASSERT_NE(pentagon, nullptr);
  double quality = -1.0;
  EXPECT_EQ(VyrQelStComputeMeshQuality(pentagon, set, quality, nullptr, 0), E_FAIL);
  EXPECT_EQ(quality, 0.0);
  // Nor does the freedom histogram of bad faces count it as a good face, nor the height search
  // pass it by, nor has it a normal.
  EXPECT_EQ(VyrQelStBadElementsFreedomHistogram(test.studio), E_UNEXPECTED);
  VyrQelStListOfPartitions partitions;
  VyrQelStListOfObjects low(1);
  EXPECT_EQ(VyrQelStBadHeightElements(test.studio, partitions, low, nullptr), E_UNEXPECTED);
  VyrMathVector normal(1.0, 1.0, 1.0);
  EXPECT_EQ(VyrQelStGetFaceNormal(pentagon, normal), E_FAIL);
  EXPECT_EQ(normal.Norm(), 0.0);
}

TEST(LocalConfigurations, APerfectGridHasNoIrregularityAndNoTriangle)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 3, 3);
  int count = -1;
  ASSERT_EQ(VyrQelStComputeLocalIrregularityCount(face, count), S_OK);
  EXPECT_EQ(count, 0);
  ASSERT_EQ(VyrQelStComputeLocalIrregularityCount(face, nodes[5], count), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(VyrQelStComputeLocalIrregularityCount(nullptr, count), E_INVALIDARG);
  // A node without face adds nothing to the partition's count, and has no irregularity of its own.
  VyrQelStNode* lone = test.AddNode(face, 10.0, 10.0);
  ASSERT_EQ(VyrQelStComputeLocalIrregularityCount(face, count), S_OK);
  EXPECT_EQ(count, 0);
  count = -1;
  EXPECT_EQ(VyrQelStComputeLocalIrregularityCount(face, lone, count), E_FAIL);
  EXPECT_EQ(count, 0);

  VyrQelStListOfObjects faces = AllFaces(face);
  VyrQelStListOfObjects triangles(1);
  ASSERT_EQ(VyrQelStFindTrias(test.studio, faces, triangles, 1), S_OK);
  EXPECT_EQ(triangles.GetNumberOf(), 0);
}

TEST(LocalConfigurations, TwoTrianglesInAQuadMeshMakeAnEvenPatch)
{
  // A 3 x 3 grid whose centre square is cut along its diagonal.
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  std::vector<VyrQelStNode*> n;
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i)
      n.push_back(test.AddNode(face, i, j));
  std::vector<VyrQelStFace*> trias;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
    {
      VyrQelStNode* a = n[j * 4 + i];
      VyrQelStNode* b = n[j * 4 + i + 1];
      VyrQelStNode* c = n[(j + 1) * 4 + i + 1];
      VyrQelStNode* d = n[(j + 1) * 4 + i];
      if (i == 1 && j == 1)
      {
        trias.push_back(test.AddFace(face, {a, b, c}));
        trias.push_back(test.AddFace(face, {a, c, d}));
      }
      else
        test.AddFace(face, {a, b, c, d});
    }
  MakeElements(face);
  VyrQelStListOfObjects faces = AllFaces(face);

  VyrQelStListOfObjects found(1);
  ASSERT_EQ(VyrQelStFindTrias(test.studio, faces, found, 0), S_OK);
  EXPECT_EQ(found.GetNumberOf(), 2);
  ASSERT_EQ(VyrQelStFindTrias(test.studio, faces, found, 1), S_OK);
  EXPECT_TRUE(found.IsIn(trias[0]));
  EXPECT_TRUE(found.IsIn(trias[1]));
  // Without faces given every element of the studio is searched for triangles, but a patch is
  // taken only from the faces given; only patches are shown.
  VyrQelStVisu_var viewer(new VyrTestViewer());
  viewer->Release();
  auto* seen = static_cast<VyrTestViewer*>(viewer.Get());
  ASSERT_EQ(test.studio->SetVisu(viewer), S_OK);
  VyrQelStListOfObjects none(1);
  ASSERT_EQ(VyrQelStFindTrias(test.studio, none, found, 0), S_OK);
  EXPECT_EQ(found.GetNumberOf(), 2);
  EXPECT_TRUE(found.IsIn(trias[0]) && found.IsIn(trias[1]));
  ASSERT_EQ(VyrQelStFindTrias(test.studio, none, found, 1), S_OK);
  EXPECT_EQ(found.GetNumberOf(), 0);
  EXPECT_TRUE(seen->objects.empty());
  ASSERT_EQ(VyrQelStFindTrias(test.studio, faces, found, 1), S_OK);
  test.studio->SetVisu(nullptr);
  std::vector<std::pair<VyrQelStObject*, int>> shown;
  for (VyrQelStObject* face : found)
    shown.emplace_back(face, 0);
  EXPECT_EQ(seen->objects, shown);

  // The diagonal's ends carry five faces for an ideal four: one each.
  int count = 0;
  ASSERT_EQ(VyrQelStComputeLocalIrregularityCount(face, count), S_OK);
  EXPECT_EQ(count, 2);
}

TEST(LocalConfigurations, ALoneTriangleInItsPartitionGivesNoPatch)
{
  VyrTestStudio test;
  VyrQelStListOfObjects faces(2);
  for (unsigned int tag = 1; tag <= 2; ++tag)
  {
    VyrQelExtIStPartition2D* face = test.AddFacePartition(tag);
    const double x = 3.0 * tag;
    VyrQelStFace* tria = test.AddFace(face, {test.AddNode(face, x, 0), test.AddNode(face, x + 1, 0),
                                             test.AddNode(face, x, 1)});
    tria->Exportable(1);
    faces.Add(tria);
  }
  VyrQelStListOfObjects found(1);
  ASSERT_EQ(VyrQelStFindTrias(test.studio, faces, found, 1), S_OK);
  EXPECT_EQ(found.GetNumberOf(), 0);
}

TEST(LocalConfigurations, AClosedEvenPatchHasNoOddContourAndIsKept)
{
  // The four triangles of a tetrahedron's surface: every edge lies between two of them, so the
  // patch has no contour at all.
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  VyrQelStNode* a = test.AddNode(face, 0, 0, 0);
  VyrQelStNode* b = test.AddNode(face, 1, 0, 0);
  VyrQelStNode* c = test.AddNode(face, 0, 1, 0);
  VyrQelStNode* d = test.AddNode(face, 0, 0, 1);
  for (const std::vector<VyrQelStNode*>& corners :
       {std::vector<VyrQelStNode*>{a, c, b}, {a, b, d}, {b, c, d}, {c, a, d}})
    test.AddFace(face, corners);
  MakeElements(face);
  VyrQelStListOfObjects faces = AllFaces(face);

  VyrQelStListOfObjects found(1);
  ASSERT_EQ(VyrQelStFindTrias(test.studio, faces, found, 1), S_OK);
  EXPECT_EQ(found.GetNumberOf(), 4);
}

TEST(MeshReports, RefuseANullStudioAndReportOnAGrid)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  test.MakeQuadGrid(face, 2, 2);
  using Report = HRESULT (*)(VyrIQelStudio*);
  const Report reports[] = {
      VyrQelStBadElementsFreedomHistogram, VyrQelStTriasFreedomHistogram, VyrQelStMeshDistortionHistogram,
      VyrQelStNodesRegularityHistogram,    VyrQelStCheckNodesPosition,
  };
  for (Report report : reports)
  {
    EXPECT_EQ(report(nullptr), E_INVALIDARG);
    EXPECT_EQ(report(test.studio), S_OK);
  }
  EXPECT_EQ(VyrQelStNodesDegreesHistogram(test.studio, 1), S_OK);
  EXPECT_EQ(VyrQelStEdgesLengthHistogram(test.studio, 1.0, 0.5), S_OK);
  EXPECT_EQ(VyrQelStEdgesLengthHistogram(test.studio, 0.0, 0.5), S_FALSE);
  EXPECT_EQ(VyrQelStDumpMeshFlowKPIs(test.studio, 1.0), S_OK);
  EXPECT_EQ(VyrQelStDumpMeshFlowKPIs(nullptr, 1.0), E_INVALIDARG);
}

// Nodes moved off the plate are kept with their distances to it; the report counts them among
// all nodes of the studio.
TEST(MeshReports, NodesOffTheirSupportAreKeptWithTheirDistances)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  const std::vector<VyrQelStNode*> nodes = flat.Grid(2, 2, 10.0, 10.0, 10.0);
  ASSERT_EQ(nodes.size(), 9u);
  const double heights[] = {3.0, 2.0, 5.0};
  VyrQelStListOfObjects listed(9);
  for (int i = 0; i < 3; ++i)
  {
    std::unique_ptr<VyrQelPointOnSupport> lifted(nodes[2 * i + 1]->GetPosition()->Clone());
    double at[3];
    std::copy_n(lifted->GetCoordinates(), 3, at);
    at[2] = heights[i];
    lifted->SetCoordinates(at);
    nodes[2 * i + 1]->SetPosition(lifted.get());
  }
  for (VyrQelStNode* node : nodes)
    listed.Add(node);
  double maximum = -1.0;
  double minimum = -1.0;
  double mean = -1.0;
  ASSERT_EQ(VyrQelStCheckNodesPosition(flat.test.studio, listed, maximum, minimum, mean), S_OK);
  ASSERT_EQ(listed.GetNumberOf(), 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(listed[i], nodes[2 * i + 1]);
  EXPECT_NEAR(minimum, 2.0, 1e-9);
  EXPECT_NEAR(maximum, 5.0, 1e-9);
  EXPECT_NEAR(mean, 10.0 / 3.0, 1e-9);

  // The kept nodes are shown, in the colour of rejected things, where the studio has a viewer.
  VyrQelStVisu_var viewer(new VyrTestViewer());
  viewer->Release();
  auto* seen = static_cast<VyrTestViewer*>(viewer.Get());
  ASSERT_EQ(flat.test.studio->SetVisu(viewer), S_OK);
  const std::string printed =
      VyrTestPrinted([&] { EXPECT_EQ(VyrQelStCheckNodesPosition(flat.test.studio), S_OK); });
  flat.test.studio->SetVisu(nullptr);
  EXPECT_EQ(printed, "\nNodes distance to support\n-----------------------\n"
                     "  nb relaxed nodes =        3  (  33.33 % nodes )\n"
                     "  min displacement = 2.000000\n  max displacement = 5.000000\n"
                     "  mid displacement = 3.333333\n");
  const std::vector<std::pair<VyrQelStObject*, int>> relaxed = {
      {nodes[1], 248}, {nodes[3], 248}, {nodes[5], 248}};
  EXPECT_EQ(seen->objects, relaxed);
}

namespace
{
// Faces around a centre node at (x, 0) of a partition of its own, one after the other round a ring:
// a face of size 3 takes one ring side, of size 4 two; the ring closes on its first node.
void AddFan(VyrTestStudio& test, unsigned int tag, double x, const std::vector<int>& sizes)
{
  VyrQelExtIStPartition2D* face = test.AddFacePartition(tag);
  int sides = 0;
  for (int size : sizes)
    sides += size - 2;
  VyrQelStNode* centre = test.AddNode(face, x, 0.0);
  std::vector<VyrQelStNode*> ring;
  for (int k = 0; k < sides; ++k)
    ring.push_back(
        test.AddNode(face, x + std::cos(2.0 * M_PI * k / sides), std::sin(2.0 * M_PI * k / sides)));
  int at = 0;
  for (int size : sizes)
  {
    std::vector<VyrQelStNode*> corners{centre};
    for (int k = 0; k < size - 1; ++k)
      corners.push_back(ring[(at + k) % sides]);
    test.AddFace(face, corners);
    at += size - 2;
  }
}
}  // namespace

// The degree histogram shows the faces of three rotating-quad configurations, each in its colour,
// and leaves out one triangle with four quadrangles.
TEST(MeshReports, TheDegreeHistogramShowsRotatingQuadsByConfiguration)
{
  VyrTestStudio test;
  AddFan(test, 1, 0.0, {4, 4, 4});
  AddFan(test, 2, 10.0, {4, 4, 4, 4, 4});
  AddFan(test, 3, 20.0, {4, 4, 3});
  AddFan(test, 4, 30.0, {4, 4, 4, 4, 3});
  VyrQelStVisu_var viewer(new VyrTestViewer());
  viewer->Release();
  auto* seen = static_cast<VyrTestViewer*>(viewer.Get());
  ASSERT_EQ(test.studio->SetVisu(viewer), S_OK);
  EXPECT_EQ(VyrQelStNodesDegreesHistogram(test.studio, 0), S_OK);
  EXPECT_TRUE(seen->objects.empty());
  EXPECT_EQ(VyrQelStNodesDegreesHistogram(test.studio, 1), S_OK);
  test.studio->SetVisu(nullptr);
  std::map<unsigned int, std::map<int, int>> shown;  // partition tag -> colour -> faces
  for (const auto& [object, colour] : seen->objects)
    ++shown[object->GetPartition()->GetTag()][colour];
  EXPECT_EQ(shown,
            (std::map<unsigned int, std::map<int, int>>{{1, {{242, 3}}}, {2, {{243, 5}}}, {3, {{247, 3}}}}));
}

// The boundary of a 2 by 2 grid is frozen, edges and nodes, and the inner ones stay free; the
// frozen objects are shown each in the colour of its kind.
TEST(FrozenObjects, TheFrozenBoundaryIsCountedAndShownByKind)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 2, 2);
  const std::string printed = VyrTestPrinted([&] { VyrQelStFixBoundary(test.studio); });
  EXPECT_EQ(printed, " VyrQelStFixBoundary  NbFrozen Nodes:        8  \n");
  EXPECT_FALSE(nodes[4]->IsFrozen());
  VyrQelStObject* square = face->GetFirst(VyrQelStTypeFace);
  square->Freeze(0);

  VyrQelStVisu_var viewer(new VyrTestViewer());
  viewer->Release();
  auto* seen = static_cast<VyrTestViewer*>(viewer.Get());
  EXPECT_EQ(VyrQelStShowFrozen(test.studio, nullptr), E_INVALIDARG);
  ASSERT_EQ(VyrQelStShowFrozen(test.studio, viewer), S_OK);
  std::map<int, int> byColour;
  for (const auto& [entity, colour] : seen->shown)
  {
    EXPECT_TRUE(static_cast<VyrQelStObject*>(entity)->IsFrozen());
    ++byColour[colour];
  }
  EXPECT_EQ(byColour, (std::map<int, int>{{0, 8}, {3, 1}, {97, 8}}));
}

// Unit edges against a size of 0.8 lie in (1.2, 1.4] and all are below a minimum size of 1.5; the
// angles of a rhombus of 50 degrees all deviate by 40 from the right angle and all are distorted.
TEST(MeshReports, EdgeLengthsAndDistortionsAreBinnedAndCounted)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  test.MakeQuadGrid(face, 2, 1);
  std::string printed =
      VyrTestPrinted([&] { EXPECT_EQ(VyrQelStEdgesLengthHistogram(test.studio, 0.8, 1.5), S_OK); });
  EXPECT_NE(printed.find("Edges length ( normalized ) histogram\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("-----------------------\n    1.2 < L <= 1.4 :        7  ( 100.00 % )\n"
                         "            nb edges :        7  \n"
                         "  nb edges < MinSize :        7  ( 100.00 % )\n\n"
                         "   [ Min, Max, Avg, Lambda ] : [   1.0000,    1.0000,    1.0000, 0.20000 ] \n"),
            std::string::npos)
      << printed;

  VyrTestStudio rhombus;
  VyrQelExtIStPartition2D* skewed = rhombus.AddFacePartition(1);
  const double c = std::cos(50.0 * M_PI / 180.0);
  const double h = std::sin(50.0 * M_PI / 180.0);
  rhombus.AddFace(skewed, {rhombus.AddNode(skewed, 0, 0), rhombus.AddNode(skewed, 1, 0),
                           rhombus.AddNode(skewed, 1 + c, h), rhombus.AddNode(skewed, c, h)});
  printed = VyrTestPrinted([&] { EXPECT_EQ(VyrQelStMeshDistortionHistogram(rhombus.studio), S_OK); });
  EXPECT_NE(printed.find("    35.0 < D <= 40.0 :        4  ( 100.00 % )\n"), std::string::npos) << printed;
  EXPECT_NE(
      printed.find("           nb angles :        4  \n nb distorded angles :        4  ( 100.00 % ) \n"),
      std::string::npos)
      << printed;
  EXPECT_NE(printed.find("[ Min, Max, Avg, Omicron ] : [   40.00,   40.00,   40.00, "), std::string::npos)
      << printed;
}

// Without a trace of its own the dump writes on the print channel, and without that it fails.
TEST(MeshReports, ThePartitionDumpFallsBackOnThePrintChannel)
{
  VyrTestStudio test;
  test.AddLinePartition(1);
  VyrQelExtIStPartition2D* face = test.AddFacePartition(2);
  test.MakeQuadGrid(face, 1, 1);
  test.AddFacePartition(3);
  const std::string printed =
      VyrTestPrinted([&] { EXPECT_EQ(VyrQelStDumpPartition(test.studio, nullptr), S_OK); });
  // The square's partition, with no boundary to close it, is partly meshed; the other two are empty.
  EXPECT_EQ(printed, "Number of EmptyMeshed Partition0D  : 00000 Number of EmptyMeshed Partition1D  : 00001 "
                     "Number of EmptyMeshed Partition2D  : 00001\n"
                     "Number of PartlyMeshed Partition0D : 00000 Number of PartlyMeshed Partition1D : 00000 "
                     "Number of PartlyMeshed Partition2D : 00001\n"
                     "Number of FullMeshed Partition0D   : 00000 Number of FullMeshed Partition1D   : 00000 "
                     "Number of FullMeshed Partition2D   : 00000\n"
                     "Number of Partition0D              : 00000 Number of Partition1D              : 00001 "
                     "Number of Partition2D              : 00002\n");
  VyrTrace* print = VyrQelTraceServices::_Print;
  VyrQelTraceServices::_Print = nullptr;
  const HRESULT missing = VyrQelStDumpPartition(test.studio, nullptr);
  VyrQelTraceServices::_Print = print;
  EXPECT_EQ(missing, E_UNEXPECTED);
}

TEST(MeshReports, TheKeyFiguresFollowTheirTitleWithoutAHistogramRule)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  test.MakeQuadGrid(face, 2, 2);
  const std::string printed =
      VyrTestPrinted([&] { EXPECT_EQ(VyrQelStDumpMeshFlowKPIs(test.studio, 1.0), S_OK); });
  EXPECT_EQ(printed.rfind("Mesh flow KPIs\nNbBads  :  ", 0), 0u) << printed;
  EXPECT_EQ(printed.find("-----"), std::string::npos) << printed;
}

TEST(FollowUp, AStudioWithoutFacesHasNothingToFollow)
{
  VyrTestStudio test;
  test.AddFacePartition(1);
  double rms = -1.0;
  double smallest = -1.0;
  double worst = -1.0;
  ASSERT_EQ(VyrQelStFollowUpComputeCriterion(test.studio, VyrQelStFollowUpCentreNormal, rms, smallest, worst), S_OK);
  EXPECT_EQ(rms, 0.0);
  EXPECT_EQ(smallest, 1.0);
  EXPECT_EQ(worst, 0.0);
  EXPECT_EQ(VyrQelStFollowUpComputeCriterion(nullptr, VyrQelStFollowUpCentreNormal, rms, smallest, worst),
            E_INVALIDARG);
  double value = -1.0;
  EXPECT_EQ(VyrQelStFollowUpComputeCriterion(static_cast<VyrQelStFace*>(nullptr), VyrQelStFollowUpNodeNormals, value),
            E_INVALIDARG);
  EXPECT_EQ(value, 0.0);
}

// A quadrangle upright on the plate between another upright one and one turned over against it.
TEST(FollowUp, AFaceTurnedOverAgainstThePlateScoresOneAndItsUprightNeighboursLittleOrNothing)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  VyrQelStNode* a = flat.Node(10, 10);
  VyrQelStNode* b = flat.Node(20, 10);
  VyrQelStNode* c = flat.Node(20, 20);
  VyrQelStNode* d = flat.Node(10, 20);
  VyrQelStNode* e = flat.Node(30, 10);
  VyrQelStNode* f = flat.Node(30, 20);
  VyrQelStNode* g = flat.Node(0, 10);
  VyrQelStNode* h = flat.Node(0, 20);
  VyrQelStFace* left = flat.Face({g, a, d, h});
  VyrQelStFace* upright = flat.Face({a, b, c, d});
  const std::vector<VyrQelStNode*> against =
      flat.NormalIsUp() ? std::vector<VyrQelStNode*>{b, c, f, e} : std::vector<VyrQelStNode*>{b, e, f, c};
  VyrQelStFace* turned = flat.test.AddFace(flat.face, against);
  ASSERT_TRUE(left && upright && turned);

  struct Case
  {
    VyrQelStFollowUpCriterion kind;
    double left;
    double upright;
    double turned;
  };
  // Across the edge to the turned face both normals turn over while the plate's stay: |(-1) - 1| / 2;
  // the middle face takes the mean over its two inner edges.
  const Case cases[] = {{VyrQelStFollowUpNodeNormals, 0.0, 0.0, 1.0},
                        {VyrQelStFollowUpEdgeNormals, 0.0, 0.5, 1.0},
                        {VyrQelStFollowUpCentreNormal, 0.0, 0.0, 1.0},
                        {VyrQelStFollowUpCentreDistance, 0.0, 0.0, 0.0},
                        {VyrQelStFollowUpQuadFold, 0.0, 0.0, 1.0},
                        // A kind the follow-up does not know measures nothing, even on the turned face.
                        {static_cast<VyrQelStFollowUpCriterion>(9), 0.0, 0.0, 0.0}};
  for (const Case& c : cases)
  {
    double value = -1.0;
    ASSERT_EQ(VyrQelStFollowUpComputeCriterion(left, c.kind, value), S_OK) << c.kind;
    EXPECT_NEAR(value, c.left, 1e-9) << c.kind;
    ASSERT_EQ(VyrQelStFollowUpComputeCriterion(upright, c.kind, value), S_OK) << c.kind;
    EXPECT_NEAR(value, c.upright, 1e-9) << c.kind;
    ASSERT_EQ(VyrQelStFollowUpComputeCriterion(turned, c.kind, value), S_OK) << c.kind;
    EXPECT_NEAR(value, c.turned, 1e-9) << c.kind;
  }
  // Over the studio: the root mean square of 0, 0 and 1, the smallest and the worst.
  double rms = 0.0;
  double smallest = 0.0;
  double worst = 0.0;
  ASSERT_EQ(VyrQelStFollowUpComputeCriterion(flat.test.studio, VyrQelStFollowUpNodeNormals, rms, smallest, worst),
            S_OK);
  EXPECT_NEAR(rms, std::sqrt(1.0 / 3.0), 1e-9);
  EXPECT_NEAR(smallest, 0.0, 1e-9);
  EXPECT_NEAR(worst, 1.0, 1e-9);

  // The passes that mend the following run on the studio and on its face partition.
  int attempted = -1;
  int executed = -1;
  EXPECT_EQ(VyrQelStOpimizeFollowUpBySwap(flat.test.studio, attempted, executed, nullptr), S_OK);
  EXPECT_GE(attempted, executed);
  EXPECT_EQ(VyrQelStOpimizeFollowUpBySplit(flat.face, attempted, executed), S_OK);
  EXPECT_GE(attempted, executed);
  EXPECT_EQ(VyrQelStOpimizeFollowUpBySplit(flat.test.studio, attempted, executed), S_OK);
  EXPECT_EQ(VyrQelStOpimizeFollowUpBySwap(static_cast<VyrIQelStudio*>(nullptr), attempted, executed, nullptr),
            E_INVALIDARG);
  EXPECT_EQ(VyrQelStOpimizeFollowUpBySplit(static_cast<VyrIQelStPartition*>(nullptr), attempted, executed),
            E_INVALIDARG);
  auto* alone = new VyrQelExtIStPartition2D();
  EXPECT_EQ(VyrQelStOpimizeFollowUpBySwap(alone, attempted, executed, nullptr), E_FAIL);
  alone->Release();
}

// Nodes of a line that bounds the face partition are no surface points: their support normal is taken
// where the plate locates them, so an upright face on the line follows the plate and a turned one not.
TEST(FollowUp, NodesOffTheSurfaceAreLocatedOnThePlateForTheirNormal)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  auto* line = new VyrQelExtIStPartition1D();
  line->SetTag(7);
  line->Initialize(flat.test.studio, 0, nullptr, nullptr);
  line->Release();
  auto* bounded = new VyrQelExtIStPartition2D();
  bounded->SetTag(8);
  VyrIQelStPartition* fathers[1] = {line};
  int orientations[1] = {1};
  bounded->Initialize(flat.test.studio, 1, fathers, orientations);
  bounded->Release();
  flat.face = bounded;
  VyrQelStNode* a = VyrTestFlatStudio::NodeOnLine(line, 10.0, 10.0);
  VyrQelStNode* b = VyrTestFlatStudio::NodeOnLine(line, 20.0, 10.0);
  VyrQelStNode* e = VyrTestFlatStudio::NodeOnLine(line, 30.0, 10.0);
  ASSERT_FALSE(a->GetPosition()->Is2DPointOnSupport());
  flat.test.EdgeBetween(line, a, b);
  flat.test.EdgeBetween(line, b, e);
  VyrQelStNode* c = flat.Node(20, 20);
  VyrQelStNode* d = flat.Node(10, 20);
  VyrQelStNode* f = flat.Node(30, 20);
  VyrQelStFace* upright = flat.Face({a, b, c, d});
  const std::vector<VyrQelStNode*> against =
      flat.NormalIsUp() ? std::vector<VyrQelStNode*>{b, c, f, e} : std::vector<VyrQelStNode*>{b, e, f, c};
  VyrQelStFace* turned = flat.test.AddFace(bounded, against);
  ASSERT_TRUE(upright && turned);
  double value = -1.0;
  ASSERT_EQ(VyrQelStFollowUpComputeCriterion(upright, VyrQelStFollowUpNodeNormals, value), S_OK);
  EXPECT_NEAR(value, 0.0, 1e-9);
  ASSERT_EQ(VyrQelStFollowUpComputeCriterion(turned, VyrQelStFollowUpNodeNormals, value), S_OK);
  EXPECT_NEAR(value, 1.0, 1e-9);
}

TEST(PartitionCriteria, RegularGridsRankFirstAndBadKindsAreRefused)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* regular = test.AddFacePartition(1);
  test.MakeQuadGrid(regular, 2, 2);
  VyrQelExtIStPartition2D* split = test.AddFacePartition(2);
  VyrQelStNode* a = test.AddNode(split, 5, 0);
  VyrQelStNode* b = test.AddNode(split, 6, 0);
  VyrQelStNode* c = test.AddNode(split, 6, 1);
  VyrQelStNode* d = test.AddNode(split, 5, 1);
  test.AddFace(split, {a, b, c});
  test.AddFace(split, {a, c, d});

  VyrQelStListOfPartitions* partitions = nullptr;
  double* values = nullptr;
  ASSERT_EQ(VyrQelStPartitionsComputeCriterion(VyrQelStudioPartitionRegularity, test.studio, partitions, values),
            S_OK);
  std::unique_ptr<VyrQelStListOfPartitions> releaseList(partitions);
  std::unique_ptr<double[]> releaseValues(values);
  ASSERT_EQ(partitions->GetNumberOf(), 2);
  // Sorted decreasing: the split square's corners are off their ideal degree, the grid is not.
  EXPECT_EQ((*partitions)[0], static_cast<VyrIQelStPartition*>(split));
  EXPECT_GT(values[0], 0.0);
  EXPECT_EQ(values[1], 0.0);

  // Without a mesh size no contour angle is measured.
  double* angles = nullptr;
  ASSERT_TRUE(SUCCEEDED(
      VyrQelStPartitionsComputeCriterion(VyrQelStudioPartitionSmallestContourAngle, test.studio, partitions, angles)));
  std::unique_ptr<double[]> releaseAngles(angles);
  EXPECT_EQ(partitions->GetNumberOf(), 0);

  double* none = nullptr;
  EXPECT_EQ(VyrQelStPartitionsComputeCriterion(static_cast<VyrQelStudioPartitionCriterion>(9), test.studio,
                                               partitions, none),
            E_INVALIDARG);
  delete[] none;
  EXPECT_EQ(VyrQelStPartitionsCriterionStats(static_cast<VyrQelStudioPartitionCriterion>(9), test.studio),
            E_INVALIDARG);
  EXPECT_EQ(VyrQelStPartitionsCriterionStats(VyrQelStudioPartitionRegularity, test.studio), S_OK);
}

// The stats name each kind and count its partitions; a failed criterion counts none and reports its
// code; a partition without contour angles keeps 360 degrees as its smallest angle.
TEST(PartitionCriteria, StatsNameTheirKindAndReportTheirResult)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* regular = test.AddFacePartition(1);
  test.MakeQuadGrid(regular, 2, 2);
  test.studio->SetMeshSize(1.0);
  struct Case
  {
    VyrQelStudioPartitionCriterion kind;
    HRESULT result;
    const char* tail;
  };
  const Case cases[] = {
      // A partition without topology has no shape factor.
      {VyrQelStudioPartitionShapeFactor, E_FAIL, "\nPartitions Shape Factor Stats:0 HR:-2147467259\n"},
      {VyrQelStudioPartitionSmallestContourAngle, S_OK,
       "\nPartition2D 1 NumberOfVertices:0 MinAngle:360.000000 \n"
       "Average :360.000000 Max:360.000000 Min:360.000000\nPartitions Min Angle Stats:1 HR:0\n"},
      {VyrQelStudioPartitionRegularity, S_OK,
       "\nAverage :0.000000 Max:0.000000 Min:0.000000\nPartitions Regularity Stats:1 HR:0\n"},
      {VyrQelStudioPartitionRegularity2, S_OK,
       "\nAverage :0.000000 Max:0.000000 Min:0.000000\nPartitions Regularity All Nodes Stats:1 HR:0\n"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(static_cast<int>(c.kind));
    HRESULT hr = E_UNEXPECTED;
    const std::string printed =
        VyrTestPrinted([&] { hr = VyrQelStPartitionsCriterionStats(c.kind, test.studio); });
    EXPECT_EQ(hr, c.result);
    EXPECT_EQ(printed, c.tail);
  }
  for (const auto& [kind, name] : {std::pair{VyrQelStudioPartitionSmallHeight, "Min Lenght"},
                                   std::pair{VyrQelStudioPartitionSmallWidth, "Min Width"}})
  {
    const std::string printed = VyrTestPrinted([&] { VyrQelStPartitionsCriterionStats(kind, test.studio); });
    EXPECT_NE(printed.find(std::string("\nPartitions ") + name + " Stats:0 HR:1\n"), std::string::npos)
        << printed;
  }
}

TEST(FreezeByConstraints, ElementsAlongAShortConstraintEdgeAreFrozenWithTheirNodes)
{
  VyrTestStudio test;
  VyrQelStListOfObjects frozen(1);
  EXPECT_EQ(VyrQelStSmooth::FreezeNodesByConstraints(nullptr, frozen), E_INVALIDARG);
  EXPECT_EQ(VyrQelStSmooth::FreezeNodesByConstraints(test.studio, frozen), S_FALSE);  // no mesh sizes

  test.studio->SetMeshSizes(1.0, 0.5, 2.0);
  auto* edge = test.AddLinePartition(1);
  VyrQelExtIStPartition2D* face = test.AddFacePartition(2);
  VyrQelStNode* a = test.AddNode(edge, 0.0, 0.0);
  VyrQelStNode* b = test.AddNode(edge, 0.2, 0.0);
  test.EdgeBetween(edge, a, b);
  VyrQelStNode* c = test.AddNode(face, 0.1, 1.0);
  VyrQelStNode* d = test.AddNode(face, 1.1, 1.0);
  VyrQelStFace* pinned = FaceOnExistingEdges(test, face, {a, b, c});
  VyrQelStFace* free = FaceOnExistingEdges(test, face, {b, d, c});
  MakeElements(face);
  ASSERT_EQ(VyrQelStSmooth::FreezeNodesByConstraints(test.studio, frozen), S_OK);
  EXPECT_TRUE(pinned->IsFrozen());
  EXPECT_FALSE(free->IsFrozen());
  EXPECT_TRUE(c->IsFrozen());
  EXPECT_FALSE(d->IsFrozen());
  EXPECT_EQ(frozen.GetNumberOf(), 4);  // the triangle and its three nodes
}

// Along a short constraint edge, a quadrangle that folds (concave at one corner) stays free, so
// that the clean-up may still split or swap it; the sound triangle on the other side is pinned.
TEST(FreezeByConstraints, AFoldedElementAlongAShortConstraintEdgeStaysFree)
{
  VyrTestStudio test;
  test.studio->SetMeshSizes(1.0, 0.5, 2.0);
  auto* edge = test.AddLinePartition(1);
  VyrQelExtIStPartition2D* face = test.AddFacePartition(2);
  VyrQelStNode* a = test.AddNode(edge, 0.0, 0.0);
  VyrQelStNode* b = test.AddNode(edge, 0.2, 0.0);
  test.EdgeBetween(edge, a, b);
  VyrQelStNode* below = test.AddNode(face, 0.1, -1.0);
  VyrQelStNode* apex = test.AddNode(face, 0.1, 1.0);
  VyrQelStNode* dent = test.AddNode(face, 0.1, 0.3);  // inside the triangle a, b, apex
  VyrQelStFace* sound = FaceOnExistingEdges(test, face, {b, a, below});
  VyrQelStFace* folded = FaceOnExistingEdges(test, face, {a, b, apex, dent});
  MakeElements(face);

  VyrQelStListOfObjects frozen(1);
  ASSERT_EQ(VyrQelStSmooth::FreezeNodesByConstraints(test.studio, frozen), S_OK);
  EXPECT_TRUE(sound->IsFrozen());
  EXPECT_FALSE(folded->IsFrozen());
  EXPECT_TRUE(below->IsFrozen());
  EXPECT_FALSE(apex->IsFrozen());
  EXPECT_FALSE(dent->IsFrozen());
  EXPECT_EQ(frozen.GetNumberOf(), 4);  // the triangle and its three nodes
}

// A quadrangle alone in a sharp corner of its face is split into two triangles, unless triangles
// are forbidden there: then it keeps its corner.
TEST(FreezeByConstraints, AQuadrangleInASharpCornerIsSplitWhereTrianglesAreAllowed)
{
  struct Case
  {
    const char* forbidden;
    bool studio;
    bool partition;
    int quadrangles;
    int triangles;
  };
  const Case cases[] = {
      {"nowhere", false, false, 0, 3},
      {"in the studio", true, false, 1, 1},
      {"in the face", false, true, 1, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.forbidden);
    VyrTestStudio test;
    test.studio->SetMeshSizes(1.0, 0.5, 2.0);
    test.studio->SetNoSimplex(c.studio ? 1 : 0);
    auto [vertex, face] = CornerFace(test);
    face->SetNoSimplex(c.partition ? 1 : 0);
    // The corner at the vertex opens 11.3 degrees.
    VyrQelStNode* corner = test.AddNode(vertex, 0.0, 0.0);
    VyrQelStNode* a = test.AddNode(face, 4.0, 0.0);
    VyrQelStNode* b = test.AddNode(face, 5.0, 0.5);
    VyrQelStNode* d = test.AddNode(face, 4.0, 0.8);
    VyrQelStNode* e = test.AddNode(face, 6.0, 0.0);
    test.AddFace(face, {corner, a, b, d});
    test.AddFace(face, {a, e, b});
    MakeElements(face);

    VyrQelStListOfObjects frozen(1);
    ASSERT_EQ(VyrQelStSmooth::FreezeNodesByConstraints(test.studio, frozen), S_OK);
    int quadrangles = 0;
    int triangles = 0;
    for (VyrQelStObject* element : AllFaces(face))
      (element->GetNbOfFathers() == 4 ? quadrangles : triangles) += 1;
    EXPECT_EQ(quadrangles, c.quadrangles);
    EXPECT_EQ(triangles, c.triangles);
  }
}

// A triangle alone in a sharp corner of its face is frozen when smoothing it alone cannot make it
// good: here when its three nodes are held. A free corner node lets the smoothing mend it, and it is
// left free; so it is when the corner opens more than 15 degrees, or when one of its nodes is the
// only node of an edge partition.
TEST(FreezeByConstraints, ATriangleAloneInASharpCornerIsFrozenWhenSmoothingCannotMendIt)
{
  struct Case
  {
    const char* name;
    double height;  // of the far side, 4 from the corner
    bool cornerHeld;
    bool loneEdgeNode;
    bool frozen;
  };
  const Case cases[] = {
      {"11.3 degrees, held", 0.8, true, false, true},
      {"11.3 degrees, free corner", 0.8, false, false, false},
      {"16.7 degrees, held", 1.2, true, false, false},
      {"a node alone on an edge", 0.8, true, true, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestStudio test;
    test.studio->SetMeshSizes(1.0, 0.5, 2.0);
    // Triangles with an angle below 14 degrees are bad.
    const char* names[] = {"MinAngle"};
    const double errors[] = {14.0};
    const double warnings[] = {30.0};
    VyrIQelCriteriaSet* made = nullptr;
    ASSERT_EQ(VyrQelCriteriaSetServicesPrivate::BuildWithCriteria(1, names, errors, warnings, nullptr, made), S_OK);
    VyrIQelCriteriaSet_var criteria;
    criteria.Attach(made);
    test.studio->SetCriteriaSet(criteria);
    auto [vertex, face] = CornerFace(test);
    VyrQelStNode* corner = test.AddNode(vertex, 0.0, 0.0);
    VyrQelStNode* a = c.loneEdgeNode ? test.AddNode(test.AddLinePartition(3), 4.0, 0.0) : test.AddNode(face, 4.0, 0.0);
    VyrQelStNode* b = test.AddNode(face, 4.0, c.height);
    a->Freeze(0);
    b->Freeze(0);
    if (c.cornerHeld)
      corner->Freeze(0);
    VyrQelStFace* triangle = test.AddFace(face, {corner, a, b});
    MakeElements(face);

    VyrQelStListOfObjects frozen(1);
    ASSERT_EQ(VyrQelStSmooth::FreezeNodesByConstraints(test.studio, frozen), S_OK);
    EXPECT_EQ(triangle->IsFrozen(), c.frozen);
    EXPECT_EQ(frozen.GetNumberOf(), c.frozen ? 1 : 0);  // the triangle; its nodes were held already
    EXPECT_EQ(corner->IsFrozen(), c.cornerHeld);
  }
}

TEST(IrregularTriangles, TrianglesTouchingEachOtherOrTheBoundaryAreRated)
{
  // Two triangles splitting the middle square of a 3 x 1 strip: inside the surface, they share an
  // edge; two of their nodes each see both.
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  std::vector<VyrQelStNode*> n;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 4; ++i)
      n.push_back(test.AddNode(face, i, j));
  VyrQelStFace* square = test.AddFace(face, {n[0], n[1], n[5], n[4]});
  VyrQelStFace* first = test.AddFace(face, {n[1], n[2], n[6]});
  VyrQelStFace* second = test.AddFace(face, {n[1], n[6], n[5]});
  test.AddFace(face, {n[2], n[3], n[7], n[6]});
  MakeElements(face);

  int count = -1;
  int type = -1;
  VyrQelStListOfObjects objects(4);
  ASSERT_EQ(VyrQelStTriasRegularity(square, count, type, objects), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(objects.GetNumberOf(), 0);
  for (VyrQelStFace* triangle : {first, second})
  {
    ASSERT_EQ(VyrQelStTriasRegularity(triangle, count, type, objects), S_OK);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(type, 4);
  }
  VyrQelStListOfObjects irregular(2);
  ASSERT_EQ(VyrQelStTriasRegularity(face, irregular), S_OK);
  EXPECT_EQ(irregular.GetNumberOf(), 2);
  int nbIrregular = 0;
  ASSERT_EQ(VyrQelStTriasRegularity(test.studio, nbIrregular), S_OK);
  EXPECT_EQ(nbIrregular, 2);
  EXPECT_EQ(VyrQelStTriasRegularity(static_cast<VyrQelStFace*>(nullptr), count, type, objects), E_INVALIDARG);

  // The node of the diagonal sees both triangles; the count adds up across calls.
  int seen = 0;
  ASSERT_EQ(VyrQelStIsOverconnectedTria(n[1], seen, 1), S_OK);
  EXPECT_EQ(seen, 2);
  ASSERT_EQ(VyrQelStIsOverconnectedTria(n[1], seen, 0), S_OK);
  EXPECT_EQ(seen, 1);
  int total = 0;
  VyrQelStIsOnIrregularTriangle(n[1], total, 0, 1);
  VyrQelStIsOnIrregularTriangle(n[1], total, 0, 1);
  EXPECT_EQ(total, 2);
  int boundary = -1;
  ASSERT_EQ(VyrQelStIsIrregularTypeCD(n[1], boundary, 1), S_OK);
  EXPECT_EQ(boundary, 0);  // no edge partition in this studio
}

TEST(IrregularTriangles, ATriangleOnAnEdgePartitionHasTheBoundaryBit)
{
  VyrTestStudio test;
  auto* edge = test.AddLinePartition(1);
  VyrQelExtIStPartition2D* face = test.AddFacePartition(2);
  VyrQelStNode* a = test.AddNode(edge, 0, 0);
  VyrQelStNode* b = test.AddNode(edge, 1, 0);
  test.EdgeBetween(edge, a, b);
  VyrQelStFace* triangle = FaceOnExistingEdges(test, face, {a, b, test.AddNode(face, 0.5, 1)});
  MakeElements(face);
  int count = 0;
  int type = 0;
  VyrQelStListOfObjects objects(4);
  ASSERT_EQ(VyrQelStTriasRegularity(triangle, count, type, objects), S_OK);
  EXPECT_EQ(type & 1, 1);
  EXPECT_EQ(count, 2);  // its two nodes on the edge
  int onBoundary = 0;
  ASSERT_EQ(VyrQelStIsIrregularTypeCD(a, onBoundary, 1), S_OK);
  EXPECT_EQ(onBoundary, 1);
}

TEST(IrregularTriangles, APartitionWithoutTrianglesNeedsNoRemeshing)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  test.MakeQuadGrid(face, 2, 2);
  int remeshed = -1;
  ASSERT_EQ(VyrQelStRemeshAroundTrias(face, remeshed), S_OK);
  EXPECT_EQ(remeshed, 0);
  EXPECT_EQ(VyrQelStRemeshAroundTrias(nullptr, remeshed), E_INVALIDARG);
}

// The two triangles in the middle of a grid make an even patch: the quadrangle mesher remeshes it
// and the partition keeps its area with quadrangles only.
TEST(IrregularTriangles, APatchOfTrianglesIsRemeshedWithQuadrangles)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  flat.test.studio->SetMeshSize(10.0);
  std::vector<VyrQelStNode*> n;
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i)
      n.push_back(flat.Node(10.0 + 10.0 * i, 5.0 + 10.0 * j));
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
    {
      VyrQelStNode* a = n[j * 4 + i];
      VyrQelStNode* b = n[j * 4 + i + 1];
      VyrQelStNode* c = n[(j + 1) * 4 + i + 1];
      VyrQelStNode* d = n[(j + 1) * 4 + i];
      if (i == 1 && j == 1)
      {
        flat.Face({a, b, c});
        flat.Face({a, c, d});
      }
      else
        flat.Face({a, b, c, d});
    }
  int remeshed = -1;
  ASSERT_EQ(VyrQelStRemeshAroundTrias(flat.face, remeshed), S_OK);
  EXPECT_EQ(remeshed, 1);
  int trias = 0;
  for (VyrQelStObject* f = flat.face->GetFirst(VyrQelStTypeFace); f; f = f->GetNext())
    trias += f->GetNbOfFathers() == 3 ? 1 : 0;
  EXPECT_EQ(trias, 0);
  EXPECT_NEAR(VyrTestArea(flat.face), 900.0, 1e-6);
  EXPECT_GT(VyrTestSmallestArea(flat.face, flat.NormalIsUp()), 0.0);
  ExpectStudioSound(*flat.test.studio);
}

TEST(IrregularTriangles, AnEdgeWithoutOverconnectedNodeIsNotSplit)
{
  // Without an over-connected node the given edge is the only candidate, which is never split on
  // its own: nothing is tried and the grid stays as it is.
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  test.MakeQuadGrid(face, 2, 2);
  auto* edge = static_cast<VyrQelStEdge*>(face->GetFirst(VyrQelStTypeEdge));
  const int faces = face->GetNumberOf(VyrQelStTypeFace);
  int attempted = -1;
  int executed = -1;
  EXPECT_EQ(SplitEdgeAroundOverconnectedNode(face, attempted, executed, edge), S_OK);
  EXPECT_EQ(attempted, 0);
  EXPECT_EQ(executed, 0);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), faces);
  face->SetNoSimplex(1);
  EXPECT_EQ(SplitEdgeAroundOverconnectedNode(face, attempted, executed, edge), S_FALSE);
  EXPECT_EQ(SplitEdgeAroundOverconnectedNode(nullptr, attempted, executed, edge), E_INVALIDARG);
  ExpectStudioSound(*test.studio);
}

TEST(StructuredIrregularities, RefuseWhatTheyCannotCleanUp)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  test.MakeQuadGrid(face, 2, 2);
  int counts[5] = {-1, -1, -1, -1, -1};
  test.studio->SetSimplexOnly(1);
  EXPECT_EQ(VyrQelStAnalyseStructuredIrregularities(test.studio, counts[0], counts[1], counts[2], counts[3],
                                                    counts[4], 0, 1),
            S_FALSE);
  for (int count : counts)
    EXPECT_EQ(count, 0);
  int computed = -1;
  int executed = -1;
  EXPECT_EQ(VyrQelStOptimizeStructuredIrregularities(test.studio, computed, executed, 1), S_FALSE);
  EXPECT_EQ(computed + executed, 0);
  EXPECT_EQ(VyrQelStOptimizeStructuredIrregularities(static_cast<VyrIQelStudio*>(nullptr), computed, executed, 0),
            E_INVALIDARG);
  auto* edge = test.AddLinePartition(5);
  EXPECT_EQ(VyrQelStAnalyseStructuredIrregularities(edge, counts[0], counts[1], counts[2], counts[3], counts[4], 0,
                                                    0),
            E_INVALIDARG);
  EXPECT_EQ(VyrQelStAnalyseStructuredIrregularities(static_cast<VyrQelStNode*>(nullptr), 0), E_INVALIDARG);
  VyrQelStTopologicalCleanUp* kept = new VyrQelStTopologicalCleanUp(test.studio);
  EXPECT_EQ(VyrQelStDeleteStructuredIrregularities(kept), S_OK);
  EXPECT_EQ(kept, nullptr);
}

TEST(IrregularTriangles, TheRemovalTriesTheMergeOfTwoTrianglesAndKeepsTheMeshSound)
{
  VyrTestStudio test;
  VyrIQelCriteriaSet_var set = VyrTestMaxAngleCriteria();
  test.studio->SetCriteriaSet(set);
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  face->SetTopoOptimizable(1, 0);
  std::vector<VyrQelStNode*> n;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 4; ++i)
      n.push_back(test.AddNode(face, i, j));
  test.AddFace(face, {n[0], n[1], n[5], n[4]});
  test.AddFace(face, {n[1], n[2], n[6]});
  test.AddFace(face, {n[1], n[6], n[5]});
  test.AddFace(face, {n[2], n[3], n[7], n[6]});
  MakeElements(face);
  const VyrQelStQualityFilter bad{VyrQelStQualityFilter::Bad, 1.0};
  int attempted = 0;
  int executed = 0;
  ASSERT_EQ(VyrQelStRemoveIrregularTrias(face, attempted, executed, &bad, 0), S_OK);
  EXPECT_GE(attempted, 1);
  // Either both triangles went into one square or both stay.
  int triangles = 0;
  for (VyrQelStObject* each = face->GetFirst(VyrQelStTypeFace); each; each = each->GetNext())
    triangles += each->GetNbOfFathers() == 3 ? 1 : 0;
  EXPECT_EQ(triangles, executed > 0 ? 0 : 2);
  ExpectStudioSound(*test.studio);
  EXPECT_EQ(VyrQelStRemoveIrregularTrias(face, attempted, executed, nullptr, 0), E_INVALIDARG);
}

// The sag between a vertex and a node of a quarter circle is that of the chord over an eighth; the
// vertex is measured at its end of the curve, and its node keeps the position it had.
TEST(MeshMeasures, TheSagBetweenTwoNodesOfACurveMovesNeither)
{
  constexpr double kRadius = 10.0;
  constexpr int kPolylineSegments = 720;
  VyrTestEdgeStudio studio;
  studio.test.studio->SetMinMeshSize(0.1);
  std::vector<VyrTestEdgeStudio::Point> arc;
  for (int i = 0; i <= kPolylineSegments; ++i)
  {
    const double t = M_PI / 2.0 * i / kPolylineSegments;
    arc.push_back({kRadius * std::cos(t), kRadius * std::sin(t), 0.0});
  }
  VyrQelExtIStPartition0D* start = studio.Vertex(11, arc.front());
  VyrQelExtIStPartition0D* end = studio.Vertex(12, arc.back());
  VyrQelExtIStPartition1D* edge = studio.Edge(1, arc, {start, end});
  VyrQelStIsoDistribution halves;
  halves.Size = 0.0;
  halves.NbEdges = 2;
  ASSERT_EQ(VyrQelStMesher1D::Mesh(edge, halves, 0), S_OK);
  auto* vertexNode = static_cast<VyrQelStNode*>(start->GetFirst(0));
  auto* middle = static_cast<VyrQelStNode*>(edge->GetFirst(0));
  ASSERT_TRUE(vertexNode && middle);
  const VyrQelPointOnSupport* before = vertexNode->GetPosition();

  double sag = 0.0;
  double relativeSag = 0.0;
  ASSERT_EQ(VyrQelStComputeSagBetween(edge, vertexNode, middle, sag, relativeSag), S_OK);
  const double half = M_PI / 8.0;  // half the angle of the chord
  const double chord = 2.0 * kRadius * std::sin(half);
  EXPECT_NEAR(sag, kRadius * (1.0 - std::cos(half)), 1e-3);
  EXPECT_NEAR(relativeSag, sag / chord, 1e-9);
  EXPECT_EQ(vertexNode->GetPosition(), before);
  EXPECT_EQ(vertexNode->GetPartition(), start);
  ExpectStudioSound(*studio.test.studio);
}

TEST(MeshMeasures, TheSagBetweenTheEndsOfAHalfCircleIsItsRadius)
{
  // Both nodes on the end vertices of a half circle of radius 1 from (-1, 0) over (0, 1) to (1, 0).
  VyrTestEdgeStudio edges;
  VyrQelExtIStPartition0D* left = edges.Vertex(1, {-1.0, 0.0, 0.0});
  VyrQelExtIStPartition0D* right = edges.Vertex(2, {1.0, 0.0, 0.0});
  VyrQelExtIStPartition0D* apart = edges.Vertex(4, {0.0, 5.0, 0.0});
  std::vector<VyrTestEdgeStudio::Point> polyline;
  constexpr int nbPoints = 65;
  for (int i = 0; i < nbPoints; ++i)
  {
    const double angle = M_PI * (1.0 - static_cast<double>(i) / (nbPoints - 1));
    polyline.push_back({std::cos(angle), std::sin(angle), 0.0});
  }
  VyrQelExtIStPartition1D* arc = edges.Edge(3, polyline, {left, right});
  auto* start = static_cast<VyrQelStNode*>(left->GetFirst(VyrQelStTypeNode));
  auto* end = static_cast<VyrQelStNode*>(right->GetFirst(VyrQelStTypeNode));
  auto* elsewhere = static_cast<VyrQelStNode*>(apart->GetFirst(VyrQelStTypeNode));
  ASSERT_NE(start, nullptr);
  ASSERT_NE(end, nullptr);

  // The arc, pi long, is more than twice the minimum size: the sag is also relative to the chord of 2.
  edges.test.studio->SetMeshSizes(0.5, 0.1, 1.0);
  double sag = -1.0;
  double relative = -1.0;
  ASSERT_EQ(VyrQelStComputeSagBetween(arc, start, end, sag, relative), S_OK);
  EXPECT_NEAR(sag, 1.0, 1e-3);
  EXPECT_NEAR(relative, 0.5, 1e-3);
  // Not more than twice the minimum size of 2: the sag alone.
  edges.test.studio->SetMeshSizes(5.0, 2.0, 10.0);
  ASSERT_EQ(VyrQelStComputeSagBetween(arc, start, end, sag, relative), S_FALSE);
  EXPECT_NEAR(sag, 1.0, 1e-3);
  EXPECT_EQ(relative, 0.0);

  struct Case
  {
    const char* what;
    VyrIQelStPartition* partition;
    VyrQelStNode* second;
    HRESULT expected;
  };
  for (const Case& c : {Case{"no partition", nullptr, end, E_INVALIDARG}, Case{"no node", arc, nullptr, E_INVALIDARG},
                        Case{"a vertex for the edge", left, end, E_INVALIDARG},
                        Case{"a node off the edge and its ends", arc, elsewhere, E_FAIL}})
  {
    sag = relative = -1.0;
    EXPECT_EQ(VyrQelStComputeSagBetween(c.partition, start, c.second, sag, relative), c.expected) << c.what;
    EXPECT_EQ(sag, 0.0) << c.what;
    EXPECT_EQ(relative, 0.0) << c.what;
  }
}

namespace
{
// The lines of a report that hold the text.
std::vector<std::string> LinesWith(const std::string& report, const std::string& text)
{
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < report.size())
  {
    const std::size_t end = std::min(report.find('\n', start), report.size());
    const std::string line = report.substr(start, end - start);
    if (line.find(text) != std::string::npos)
      lines.push_back(line);
    start = end + 1;
  }
  return lines;
}
}  // namespace

TEST(MeshReports, TheFreedomHistogramsCountTheNodesAndEdgesOnCurvesOfEachTriangle)
{
  // Two triangles on an edge partition along y = 10 (two nodes and an edge on the curve each), the
  // first a flat cap of 157 degrees, which the studio rates bad; a third triangle inside the face.
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  auto* line = new VyrQelExtIStPartition1D();
  line->SetTag(7);
  line->Initialize(flat.test.studio, 0, nullptr, nullptr);
  line->Release();
  const std::vector<VyrQelStNode*> onLine = {VyrTestFlatStudio::NodeOnLine(line, 10.0, 10.0),
                                             VyrTestFlatStudio::NodeOnLine(line, 20.0, 10.0),
                                             VyrTestFlatStudio::NodeOnLine(line, 30.0, 10.0)};
  for (int i = 0; i < 2; ++i)
    flat.test.EdgeBetween(line, onLine[static_cast<std::size_t>(i)], onLine[static_cast<std::size_t>(i) + 1]);
  // The face partition of the triangles is bounded by the line.
  auto* bounded = new VyrQelExtIStPartition2D();
  bounded->SetTag(8);
  VyrIQelStPartition* fathers[1] = {line};
  int orientations[1] = {1};
  bounded->Initialize(flat.test.studio, 1, fathers, orientations);
  bounded->Release();
  flat.face = bounded;
  const auto triangle = [&](std::vector<VyrQelStNode*> nodes) {
    std::vector<VyrQelStEdge*> edges;
    for (std::size_t k = 0; k < 3; ++k)
    {
      VyrQelStObject* ends[2] = {nodes[k], nodes[(k + 1) % 3]};
      VyrQelStEdge* edge = VyrQelStEdge::Find(2, ends, nullptr);
      edges.push_back(edge ? edge : flat.test.EdgeBetween(flat.face, nodes[k], nodes[(k + 1) % 3]));
    }
    VyrQelStFace* made = nullptr;
    flat.face->CreateFace(3, edges.data(), made);
    ASSERT_NE(made, nullptr);
  };
  VyrQelStNode* cap = flat.Node(15, 11);
  VyrQelStNode* top = flat.Node(25, 18);
  triangle({onLine[0], onLine[1], cap});
  triangle({onLine[1], onLine[2], top});
  triangle({cap, top, flat.Node(12, 25)});

  const std::string bad = VyrTestPrinted([&] { EXPECT_EQ(VyrQelStBadElementsFreedomHistogram(flat.test.studio), S_OK); });
  EXPECT_EQ(LinesWith(bad, "nb bad's"), std::vector<std::string>{"  nb bad's =        1  (  33.33 % faces )"}) << bad;
  EXPECT_EQ(LinesWith(bad, "constrained"),
            std::vector<std::string>{"    2 V + 1 E constrained :        1  ( 100.00 % bad's /  33.33 % faces )"})
      << bad;
  const std::string trias = VyrTestPrinted([&] { EXPECT_EQ(VyrQelStTriasFreedomHistogram(flat.test.studio), S_OK); });
  EXPECT_EQ(LinesWith(trias, "constrained"),
            (std::vector<std::string>{"    0 V + 0 E constrained :        1  (  33.33 % trias /  33.33 % faces )",
                                      "    2 V + 1 E constrained :        2  (  66.67 % trias /  66.67 % faces )"}))
      << trias;
  ASSERT_EQ(LinesWith(trias, "nb trias").size(), 1u) << trias;
  EXPECT_EQ(LinesWith(trias, "nb trias")[0].rfind("  nb trias =        3  ( 100.00 % faces including ", 0), 0u) << trias;
}

TEST(PointPlacement, ACentroidOffThePlateIsPlacedOnItUnlessItsFaceIsNoLongerCurrent)
{
  // Two points of the plate lifted by 1 above it, keeping their location: their centroid lies off
  // the plate, so the placement goes through the best candidate of the search.
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  const double a[3] = {10.0, 10.0, 0.0};
  const double b[3] = {20.0, 10.0, 0.0};
  VyrQel2DPointOnSupport first(flat.support.get(), a);
  VyrQel2DPointOnSupport second(flat.support.get(), b);
  ASSERT_EQ(first.LocateOnSupport(nullptr, 0), S_OK);
  ASSERT_EQ(second.LocateOnSupport(nullptr, 0), S_OK);
  const double liftedA[3] = {10.0, 10.0, 1.0};
  const double liftedB[3] = {20.0, 10.0, 1.0};
  first.SetCoordinates(liftedA);
  second.SetCoordinates(liftedB);
  VyrQelPointOnSupport* points[2] = {&first, &second};

  VyrQel2DPointOnSupport result(flat.support.get(), a);
  ASSERT_EQ(result.LocateOnSupport(nullptr, 0), S_OK);
  ASSERT_TRUE(VyrQelStComputePosition(flat.test.studio, 2, points, &result, nullptr, false, false));
  EXPECT_NEAR(result.GetCoordinates()[0], 15.0, 1e-9);
  EXPECT_NEAR(result.GetCoordinates()[1], 10.0, 1e-9);
  EXPECT_NEAR(result.GetCoordinates()[2], 0.0, 1e-9);

  VyrQelTessFace* face = result.GetTessFace();
  ASSERT_NE(face, nullptr);
  flat.support->SetFaceActivity(face, 0);
  // The walk from the candidates still ends on the switched-off face: that placement is refused.
  EXPECT_FALSE(VyrQelStComputePosition(flat.test.studio, 2, points, &result, nullptr, false, false));
  EXPECT_EQ(result.GetTessFace(), face);
  flat.support->SetAllCurrentFaces();
}

// A missing point among the given ones is no candidate and has no place: the centroid is the one of
// the points that are there, not pulled towards the origin.
TEST(PointPlacement, AMissingPointLeavesTheCentroidOfTheOthers)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  const double a[3] = {10.0, 10.0, 0.0};
  const double b[3] = {20.0, 10.0, 0.0};
  VyrQel2DPointOnSupport first(flat.support.get(), a);
  VyrQel2DPointOnSupport second(flat.support.get(), b);
  ASSERT_EQ(first.LocateOnSupport(nullptr, 0), S_OK);
  ASSERT_EQ(second.LocateOnSupport(nullptr, 0), S_OK);
  VyrQelPointOnSupport* points[3] = {&first, nullptr, &second};

  VyrQel2DPointOnSupport result(flat.support.get(), a);
  ASSERT_EQ(result.LocateOnSupport(nullptr, 0), S_OK);
  ASSERT_TRUE(VyrQelStComputePosition(flat.test.studio, 3, points, &result, nullptr, false, false));
  EXPECT_NEAR(result.GetCoordinates()[0], 15.0, 1e-9);
  EXPECT_NEAR(result.GetCoordinates()[1], 10.0, 1e-9);
  EXPECT_NEAR(result.GetCoordinates()[2], 0.0, 1e-9);

  // With no point at all there is nothing to place.
  VyrQelPointOnSupport* none[2] = {nullptr, nullptr};
  EXPECT_FALSE(VyrQelStComputePosition(flat.test.studio, 2, none, &result, nullptr, false, false));
}

// A fan of twelve triangles: the centre's twelve edges count on the line of eight and more and set
// the largest degree; each rim node has three.
TEST(MeshReports, ANodeOfTwelveEdgesCountsAmongEightAndMore)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  VyrQelStNode* centre = test.AddNode(face, 0, 0);
  std::vector<VyrQelStNode*> rim;
  for (int k = 0; k < 12; ++k)
    rim.push_back(test.AddNode(face, std::cos(k * M_PI / 6.0), std::sin(k * M_PI / 6.0)));
  for (int k = 0; k < 12; ++k)
    test.AddFace(face, {centre, rim[k], rim[(k + 1) % 12]});
  ASSERT_EQ(centre->GetNbOfSons(), 12);
  const std::string printed = VyrTestPrinted([&] { EXPECT_EQ(VyrQelStNodesDegreesHistogram(test.studio, 0), S_OK); });
  EXPECT_EQ(LinesWith(printed, "nb nodes"), std::vector<std::string>{"  nb nodes =       13"}) << printed;
  EXPECT_EQ(LinesWith(printed, "    degree "),
            (std::vector<std::string>{"    degree 3  :       12  (  92.31 % )", "    degree 8+ :        1  (   7.69 % )"}))
      << printed;
  EXPECT_EQ(LinesWith(printed, " degree = "), (std::vector<std::string>{"  min degree =  3", "  max degree = 12"}))
      << printed;
}
