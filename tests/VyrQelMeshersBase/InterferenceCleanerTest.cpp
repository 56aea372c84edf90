// The local repair of interfering triangles on a studio exported to its host mesh part: a sound mesh
// is left alone, and a fin through a sheet is repaired, leaving fewer interfering elements and a sound
// studio.
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelElement.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelInterferenceChecker.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelMeshServices.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStInterferenceCleaner.h"
#include "VyrQelStNode.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelSurfaceMesherADP.h"
#include "VyrQelTessCurve.h"
#include "VyrStudioValidator.h"
#include "VyrTestMeshPart.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
// A studio of mesh on a "2D" part of a new manager, with one face partition of triangles.
struct ExportedStudio : VyrTestPartStudio
{
  ExportedStudio() : VyrTestPartStudio("skin") {}

  // An n x n sheet of right triangles at z, from (x0, y0) with unit steps.
  void AddSheet(double x0, double y0, double z, int n)
  {
    std::vector<VyrQelStNode*> nodes;
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i)
        nodes.push_back(test->AddNode(face, x0 + i, y0 + j, z));
    auto at = [&](int i, int j) { return nodes[static_cast<std::size_t>(j * (n + 1) + i)]; };
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i)
      {
        test->AddFace(face, {at(i, j), at(i + 1, j), at(i + 1, j + 1)});
        test->AddFace(face, {at(i, j), at(i + 1, j + 1), at(i, j + 1)});
      }
  }

  int Export()
  {
    for (VyrQelStObject* object = face->GetFirst(VyrQelStTypeFace); object; object = object->GetNext())
      object->Exportable(1);
    return test->studio->Export(0);
  }

  // Interfering elements of the host mesh, by a checker of its own.
  int Interfering(double clearance)
  {
    VyrQelInterferenceChecker checker(1, &manager, nullptr);
    checker.SetVerboseMode(0);
    checker.SetDistance(clearance);
    if (checker.Initialize(1, &part) != 0 || FAILED(checker.Check()))
      return -1;
    return checker.GetNbIntersectionElements() + checker.GetNbInterferenceElements();
  }
};

class AttachedMesher : public VyrQelSurfaceMesherADP
{
public:
  void Attach(VyrIQelStudio* studio, VyrIQelMeshPart* part)
  {
    _studio = studio;
    _meshPart = part;
  }
};


// Two face partitions on either side of the straight curve from (0, 0) to (2, 0), which runs
// between two vertices: a curve without ends would be a loop, too short to collapse.
struct CurveBetweenFaces
{
  VyrQelExtIStPartition1D* curve = nullptr;
  VyrQelExtIStPartition2D* sides[2] = {nullptr, nullptr};
};

CurveBetweenFaces AddCurveBetweenFaces(VyrQelStudioBase* studio)
{
  CurveBetweenFaces made;
  const double line[6] = {0, 0, 0, 2, 0, 0};
  auto* geometry = new VyrQelTessCurve(2, line, 1, nullptr);
  VyrIQelStPartition* ends[2] = {nullptr, nullptr};
  for (unsigned int v = 0; v < 2; ++v)
  {
    auto* vertex = new VyrQelExtIStPartition0D();
    vertex->SetTag(6 + v);
    vertex->Initialize(studio, 0, nullptr, nullptr);
    vertex->Release();
    ends[v] = vertex;
  }
  int endOrientations[2] = {1, 1};
  made.curve = new VyrQelExtIStPartition1D();
  made.curve->SetTag(5);
  made.curve->Initialize(studio, 2, ends, endOrientations);
  made.curve->SetGeometry(geometry);
  geometry->Release();
  made.curve->Release();
  VyrIQelStPartition* bounded[1] = {made.curve};
  int orientation[1] = {1};
  for (unsigned int s = 0; s < 2; ++s)
  {
    made.sides[s] = new VyrQelExtIStPartition2D();
    made.sides[s]->SetTag(2 + s);
    made.sides[s]->Initialize(studio, 1, bounded, orientation);
    made.sides[s]->Release();
  }
  return made;
}

// A cleaner at work on a pass of three, as its run sets it up before it turns to the groups: its
// checker has checked the part, and follows the mesh while the cleaner lives.
struct WorkingCleaner
{
  WorkingCleaner(ExportedStudio& mesh, int pass) : host(mesh.manager->GetMesh()), cleaner(mesh.part, mesh.test->studio)
  {
    cleaner.Tolerance = 1e-4;
    cleaner.PassCount = 3;
    cleaner.Pass = pass;
    cleaner.Checker = std::make_unique<VyrQelInterferenceChecker>(1, &mesh.manager, nullptr);
    cleaner.Checker->SetVerboseMode(0);
    EXPECT_EQ(cleaner.Checker->Initialize(1, &mesh.part), 0);
    cleaner.Checker->SetDistance(cleaner.Tolerance);
    EXPECT_EQ(cleaner.Checker->Check(), S_OK);
    VyrQelMeshServices::AddListener(host, cleaner.Checker.get());
  }
  ~WorkingCleaner() { VyrQelMeshServices::RemoveListener(host, cleaner.Checker.get()); }
  WorkingCleaner(const WorkingCleaner&) = delete;
  WorkingCleaner& operator=(const WorkingCleaner&) = delete;

  VyrIQelMesh* host;
  VyrQelStInterferenceCleaner cleaner;
};

}  // namespace

TEST(InterferenceCleaner, LeavesASoundMeshAlone)
{
  ExportedStudio mesh;
  mesh.AddSheet(0, 0, 0, 3);
  ASSERT_EQ(mesh.Export(), S_OK);
  const int before = mesh.manager->GetMesh()->GetNumberOfElements();
  VyrQelStInterferenceCleaner cleaner(mesh.part, mesh.test->studio);
  cleaner.Tolerance = 1e-4;
  ASSERT_EQ(cleaner.Run(3, 40), S_OK);
  EXPECT_EQ(cleaner.TotalCount, 0);
  ASSERT_TRUE(cleaner.Checker);
  int count = -1;
  VyrQelElement** elements = nullptr;
  EXPECT_EQ(cleaner.Checker->GetIntersectionElements(count, elements, 3), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(elements, nullptr);
  EXPECT_EQ(mesh.manager->GetMesh()->GetNumberOfElements(), before);
  ExpectStudioSound(*mesh.test->studio);
}

TEST(InterferenceCleaner, RepairsAFinThroughASheet)
{
  ExportedStudio mesh;
  mesh.AddSheet(0, 0, 0, 3);
  // A fin of two triangles standing through the sheet.
  VyrQelStNode* a = mesh.test->AddNode(mesh.face, 1.3, 0.4, -0.3);
  VyrQelStNode* b = mesh.test->AddNode(mesh.face, 1.3, 2.6, -0.3);
  VyrQelStNode* c = mesh.test->AddNode(mesh.face, 1.3, 2.6, 0.6);
  VyrQelStNode* d = mesh.test->AddNode(mesh.face, 1.3, 0.4, 0.6);
  mesh.test->AddFace(mesh.face, {a, b, c});
  mesh.test->AddFace(mesh.face, {a, c, d});
  ASSERT_EQ(mesh.Export(), S_OK);
  const int before = mesh.Interfering(1e-4);
  ASSERT_GT(before, 2);

  {
    // The checker keeps the mesh's work slots while the cleaner lives.
    VyrQelStInterferenceCleaner cleaner(mesh.part, mesh.test->studio);
    cleaner.Tolerance = 1e-4;
    ASSERT_EQ(cleaner.Run(3, 40), S_OK);
  }
  const int after = mesh.Interfering(1e-4);
  EXPECT_GE(after, 0);
  EXPECT_LT(after, before);
  ExpectStudioSound(*mesh.test->studio);
  std::printf("interfering elements: %d before the repair, %d after\n", before, after);
}

TEST(InterferenceCleaner, TheTopologyUpdateNeedsAStudioAndSomethingToWorkOn)
{
  ExportedStudio mesh;
  mesh.AddSheet(0, 0, 0, 2);
  ASSERT_EQ(mesh.Export(), S_OK);
  auto* mesher = new AttachedMesher();
  int remeshed = -1;
  EXPECT_EQ(mesher->UpdateTopology(1, 1e-4, 0, nullptr, remeshed), E_INVALIDARG);
  EXPECT_EQ(remeshed, 0);
  mesher->Attach(mesh.test->studio, mesh.part);
  // No failure, no interfering element: nothing to update and nothing remeshed.
  remeshed = -1;
  EXPECT_EQ(mesher->UpdateTopology(0, 1e-4, 0, nullptr, remeshed), S_OK);
  EXPECT_EQ(remeshed, 0);
  mesher->Attach(nullptr, nullptr);
  mesher->Release();
}

TEST(InterferenceCleaner, AnUndoneCondensationOfABoundaryEdgeLeavesOneEdgeBetweenItsNodes)
{
  // Two faces meet on a straight curve through n0, n1 and n2; collapsing n1 onto n2 would lay the
  // new edge n2-a across the foot of a small wall that stands inside one triangle, so the count of
  // interfering elements rises and the collapse is undone.
  ExportedStudio mesh;
  VyrQelStudioBase* studio = mesh.test->studio;
  const CurveBetweenFaces border = AddCurveBetweenFaces(studio);
  VyrQelExtIStPartition1D* curve = border.curve;
  VyrQelExtIStPartition2D* const* sides = border.sides;
  VyrTestStudio& t = *mesh.test;
  // The nodes lie in the first face; the curve holds the edges between them.
  VyrQelStNode* n0 = t.AddNode(sides[0], 0, 0);
  VyrQelStNode* n1 = t.AddNode(sides[0], 1, 0);
  VyrQelStNode* n2 = t.AddNode(sides[0], 2, 0);
  t.EdgeBetween(curve, n0, n1);
  VyrQelStEdge* condensed = t.EdgeBetween(curve, n1, n2);
  VyrQelStNode* a = t.AddNode(sides[0], 0, 1);
  VyrQelStNode* b = t.AddNode(sides[0], 2, 1);
  VyrQelStNode* d = t.AddNode(sides[1], 0, -1);
  VyrQelStNode* e = t.AddNode(sides[1], 2, -1);
  t.AddFace(sides[0], {n0, n1, a});
  t.AddFace(sides[0], {n1, b, a});
  t.AddFace(sides[0], {n1, n2, b});
  t.AddFace(sides[1], {n0, d, n1});
  t.AddFace(sides[1], {n1, d, e});
  t.AddFace(sides[1], {n1, e, n2});
  // The wall, across the line from n2 to a at (1, 0.5).
  t.AddFace(mesh.face, {t.AddNode(mesh.face, 0.955, 0.41, -0.2), t.AddNode(mesh.face, 1.045, 0.59, -0.2),
                        t.AddNode(mesh.face, 1.0, 0.5, 0.3)});
  for (VyrQelExtIStPartition* partition : {static_cast<VyrQelExtIStPartition*>(sides[0]),
                                           static_cast<VyrQelExtIStPartition*>(sides[1])})
    for (VyrQelStObject* object = partition->GetFirst(VyrQelStTypeFace); object; object = object->GetNext())
      object->Exportable(1);
  ASSERT_EQ(mesh.Export(), S_OK);
  ASSERT_EQ(mesh.Interfering(1e-4), 2);

  VyrQelArrayOfPtr edges(1);
  edges.Append(condensed);
  VyrQelArrayOfPtr others(1);
  {
    WorkingCleaner working(mesh, 0);
    EXPECT_EQ(working.cleaner.CondenseEdge(0, edges, others), 1);
  }

  // The node standing in for n1 is joined to n2 by one edge, and that edge is the curve's.
  VyrQelStListOfObjects linked;
  n2->GetLinkedNodes(linked);
  for (int i = 0; i < linked.GetNumberOf(); ++i)
  {
    short count = 0;
    VyrQelStObject** sons = n2->GetSons(count);
    int joining = 0;
    for (int k = 0; k < count; ++k)
    {
      short m = 0;
      VyrQelStObject** ends = sons[k]->GetFathers(m);
      joining += m == 2 && (ends[0] == linked[i] || ends[1] == linked[i]) ? 1 : 0;
    }
    EXPECT_EQ(joining, 1) << "edges from n2 to one neighbour";
  }
  VyrQelStObject* nodes[2] = {n2, nullptr};
  for (int i = 0; i < linked.GetNumberOf(); ++i)
  {
    const double* at = static_cast<VyrQelStNode*>(linked[i])->GetCoordinates();
    if (at && at[0] == 1.0 && at[1] == 0.0)
      nodes[1] = linked[i];
  }
  ASSERT_NE(nodes[1], nullptr);
  EXPECT_NE(nodes[1], n1) << "the collapse was undone on a copy of n1";
  VyrQelStEdge* rebuilt = VyrQelStEdge::Find(2, nodes, nullptr);
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_EQ(rebuilt->GetPartition(), curve);
}

TEST(InterferenceCleaner, ASwapThatWouldLayATriangleFlatAlongTheBorderIsUndone)
{
  // Two triangles meet at q, halfway along the straight border p-q-r, and a small wall stands
  // across their common edge q-a. Swapping that edge would join p to r: the wall would then cross
  // the one triangle a, p, r, and the triangle p, q, r, with no area, would be counted with it in
  // place of the two that interfered. The count stays as it was, which the next to last pass
  // accepts, but the border is left with a flat triangle.
  ExportedStudio mesh;
  VyrTestStudio& t = *mesh.test;
  VyrQelStNode* p = t.AddNode(mesh.face, 0, 0);
  VyrQelStNode* q = t.AddNode(mesh.face, 1, 0);
  VyrQelStNode* r = t.AddNode(mesh.face, 2, 0);
  VyrQelStNode* a = t.AddNode(mesh.face, 1, 1);
  t.AddFace(mesh.face, {p, q, a});
  t.AddFace(mesh.face, {q, r, a});
  t.AddFace(mesh.face, {t.AddNode(mesh.face, 0.8, 0.5, -0.2), t.AddNode(mesh.face, 1.2, 0.5, -0.2),
                        t.AddNode(mesh.face, 1.0, 0.5, 0.3)});
  VyrQelStEdge* common = t.EdgeBetween(mesh.face, q, a);
  ASSERT_EQ(mesh.Export(), S_OK);
  const int before = mesh.Interfering(1e-4);
  ASSERT_EQ(before, 3);

  VyrQelArrayOfPtr edges(1);
  edges.Append(common);
  {
    // The checker keeps the mesh's work slots while the cleaner lives.
    WorkingCleaner working(mesh, /*pass=*/2);
    EXPECT_EQ(working.cleaner.TryEdgeOperator(0, 0, edges), 1);
  }

  // The two triangles are back on q-a, and nothing joins p to r.
  VyrQelStObject* diagonal[2] = {p, r};
  EXPECT_EQ(VyrQelStEdge::Find(2, diagonal, nullptr), nullptr);
  VyrQelStObject* kept[2] = {q, a};
  VyrQelStEdge* back = VyrQelStEdge::Find(2, kept, nullptr);
  ASSERT_NE(back, nullptr);
  VyrQelStListOfObjects faces;
  back->GetAllElements(faces);
  EXPECT_EQ(faces.GetNumberOf(), 2);
  EXPECT_EQ(edges.Size(), 1);
  EXPECT_EQ(mesh.Interfering(1e-4), before);
  ExpectStudioSound(*mesh.test->studio);
}

TEST(InterferenceCleaner, AnUndoneCondensationKeepsATriangleThatJoinedThreeOfTheNeighbours)
{
  // As above, n1 would collapse onto n2 and the wall at (1, 0.5) would then cross the new edge
  // n2-a. Above the fan of n1, a sliver a, m, b joins three of its neighbours without touching n1:
  // none of the condensation's work, it must outlive the undo.
  ExportedStudio mesh;
  const CurveBetweenFaces border = AddCurveBetweenFaces(mesh.test->studio);
  VyrQelExtIStPartition2D* top = border.sides[0];
  VyrQelExtIStPartition2D* bottom = border.sides[1];
  VyrTestStudio& t = *mesh.test;
  VyrQelStNode* n0 = t.AddNode(border.curve, 0, 0);
  VyrQelStNode* n1 = t.AddNode(border.curve, 1, 0);
  VyrQelStNode* n2 = t.AddNode(border.curve, 2, 0);
  t.EdgeBetween(border.curve, n0, n1);
  VyrQelStEdge* condensed = t.EdgeBetween(border.curve, n1, n2);
  VyrQelStNode* a = t.AddNode(top, 0, 1);
  VyrQelStNode* m = t.AddNode(top, 1.3, 0.95);
  VyrQelStNode* b = t.AddNode(top, 2, 1);
  VyrQelStNode* d = t.AddNode(bottom, 0, -1);
  VyrQelStNode* e = t.AddNode(bottom, 2, -1);
  for (const std::vector<VyrQelStNode*>& corners :
       {std::vector{n0, n1, a}, {n1, m, a}, {n1, b, m}, {n1, n2, b}, {a, m, b}})
    t.AddFace(top, corners);
  for (const std::vector<VyrQelStNode*>& corners : {std::vector{n0, d, n1}, {n1, d, e}, {n1, e, n2}})
    t.AddFace(bottom, corners);
  t.AddFace(mesh.face, {t.AddNode(mesh.face, 0.955, 0.41, -0.2), t.AddNode(mesh.face, 1.045, 0.59, -0.2),
                        t.AddNode(mesh.face, 1.0, 0.5, 0.3)});
  for (VyrQelExtIStPartition* partition : {static_cast<VyrQelExtIStPartition*>(top),
                                           static_cast<VyrQelExtIStPartition*>(bottom)})
    for (VyrQelStObject* object = partition->GetFirst(VyrQelStTypeFace); object; object = object->GetNext())
      object->Exportable(1);
  ASSERT_EQ(mesh.Export(), S_OK);
  ASSERT_EQ(mesh.Interfering(1e-4), 2);

  VyrQelArrayOfPtr edges(1);
  edges.Append(condensed);
  VyrQelArrayOfPtr others(1);
  {
    WorkingCleaner working(mesh, 0);
    EXPECT_EQ(working.cleaner.CondenseEdge(0, edges, others), 1);
  }

  EXPECT_EQ(top->GetNumberOf(VyrQelStTypeFace), 5);
  EXPECT_EQ(bottom->GetNumberOf(VyrQelStTypeFace), 3);
  VyrQelStObject* outer[2] = {a, b};
  VyrQelStEdge* across = VyrQelStEdge::Find(2, outer, nullptr);
  ASSERT_NE(across, nullptr);
  VyrQelStListOfObjects faces;
  across->GetAllElements(faces);
  EXPECT_EQ(faces.GetNumberOf(), 1) << "the sliver on a-b";
  EXPECT_EQ(mesh.Interfering(1e-4), 2);
  ExpectStudioSound(*mesh.test->studio);
}

TEST(InterferenceCleaner, TheTriangleFanCaseWorksOnTheOuterEdgeJoiningTheFirstInnerEdgesNeighbours)
{
  // Three triangles around c, the shortest spoke c-p first: its two triangles have q and r
  // opposite, and q-r is an outer edge. A wall crosses the triangle on q-r.
  ExportedStudio mesh;
  VyrTestStudio& t = *mesh.test;
  VyrQelStNode* p = t.AddNode(mesh.face, 0, 0);
  VyrQelStNode* q = t.AddNode(mesh.face, 3, 0);
  VyrQelStNode* r = t.AddNode(mesh.face, 0, 3);
  VyrQelStNode* c = t.AddNode(mesh.face, 0.8, 0.8);
  t.AddFace(mesh.face, {p, q, c});
  t.AddFace(mesh.face, {q, r, c});
  t.AddFace(mesh.face, {r, p, c});
  t.AddFace(mesh.face, {t.AddNode(mesh.face, 1.2, 1.4, -0.2), t.AddNode(mesh.face, 1.6, 1.0, -0.2),
                        t.AddNode(mesh.face, 1.4, 1.2, 0.3)});
  VyrQelArrayOfPtr inner(3);
  for (VyrQelStNode* spoke : {p, q, r})
    inner.Append(t.EdgeBetween(mesh.face, c, spoke));
  VyrQelArrayOfPtr outer(3);
  outer.Append(t.EdgeBetween(mesh.face, p, q));
  outer.Append(t.EdgeBetween(mesh.face, q, r));
  outer.Append(t.EdgeBetween(mesh.face, r, p));
  ASSERT_EQ(mesh.Export(), S_OK);
  const int before = mesh.Interfering(1e-4);
  ASSERT_GT(before, 0);

  {
    VyrQelStInterferenceCleaner bare(mesh.part, mesh.test->studio);
    EXPECT_EQ(bare.CleanTriangleFan(outer, inner), E_UNEXPECTED);  // no checker yet
  }
  {
    WorkingCleaner working(mesh, /*pass=*/0);
    working.cleaner.GroupCount = 3;
    // No inner edge, or an inner edge whose neighbours are joined by no outer edge: nothing done.
    VyrQelArrayOfPtr none(1);
    EXPECT_EQ(working.cleaner.CleanTriangleFan(outer, none), 1);
    VyrQelArrayOfPtr others(1);
    others.Append(outer[1]);
    EXPECT_EQ(working.cleaner.CleanTriangleFan(others, inner), 1);
    // The fan itself: tried on q-r, never made worse.
    EXPECT_GE(working.cleaner.CleanTriangleFan(outer, inner), 0);
  }
  EXPECT_LE(mesh.Interfering(1e-4), before);
  ExpectStudioSound(*mesh.test->studio);
}
