// The split-quadrangle operator and its batches on small patches: the better diagonal is taken, a
// folded split is refused, frozen and foreign objects are left, and undo gives the patch back.
#include "VyrIQelCriteriaSet.h"
#include "VyrQel3DPointOnSupport.h"
#include "VyrQelCriteriaSetServicesPrivate.h"
#include "VyrQelDebugEvent.h"
#include "VyrQelDebugger.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelMementoServices.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStSplit.h"
#include "VyrQelStStack.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrStudioValidator.h"
#include "VyrTestFlatStudio.h"
#include "VyrTestStudio.h"
#include "VyrTestStudioMeasures.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
bool Joined(VyrQelStNode* a, VyrQelStNode* b)
{
  VyrQelStObject* ends[2] = {a, b};
  return VyrQelStEdge::Find(2, ends, nullptr) != nullptr;
}

// A studio with the max-angle criteria set and one face partition.
struct Patch
{
  Patch()
  {
    set = VyrTestMaxAngleCriteria();
    test.studio->SetCriteriaSet(set);
    test.studio->SetCriteriaSetForShape(set);
    face = test.AddFacePartition(1);
  }

  VyrQelStNode* Node(double x, double y) { return test.AddNode(face, x, y); }
  VyrQelStFace* Quad(const std::array<VyrQelStNode*, 4>& nodes)
  {
    VyrQelStFace* quad = test.AddFace(face, {nodes[0], nodes[1], nodes[2], nodes[3]});
    quad->Exportable(1);
    return quad;
  }

  VyrTestStudio test;
  VyrIQelCriteriaSet_var set;
  VyrQelExtIStPartition2D* face = nullptr;
};

const VyrQelStQualityFilter kBad{VyrQelStQualityFilter::Bad, 1.0};

// A good square, frozen, beside an unfrozen quad with an almost flat corner at d; every node is
// frozen. The corners c and d are those of the other quad alone.
struct SquareBesideAFlatCorner
{
  explicit SquareBesideAFlatCorner(Patch& patch)
  {
    VyrQelStNode* a = patch.Node(0, 0);
    VyrQelStNode* b = patch.Node(2, 0);
    c = patch.Node(4, 0);
    d = patch.Node(3.05, 1.05);
    VyrQelStNode* f = patch.Node(2, 2);
    VyrQelStNode* g = patch.Node(0, 2);
    square = patch.Quad({a, b, f, g});
    patch.Quad({b, c, d, f});
    for (VyrQelStNode* node : {a, b, c, d, f, g})
      node->Freeze(0);
    square->Freeze(0);
  }

  VyrQelStNode* c = nullptr;
  VyrQelStNode* d = nullptr;
  VyrQelStFace* square = nullptr;
};

// Remembers the names it was shown and asks to stop once it is shown the given one, if any.
struct RecordingDebugger : VyrQelDebugger
{
  explicit RecordingDebugger(const char* at = "") : stopAt(at) {}
  HRESULT Notify(const VyrQelDebugEvent& record) override
  {
    names.push_back(record.Name);
    if (!stopAt.IsEmpty() && record.Name == stopAt)
      RequestStop(true);
    return VyrQelDebugger::Notify(record);
  }
  VyrUnicodeString stopAt;
  std::vector<VyrUnicodeString> names;
};
}  // namespace

TEST(SplitQuad, TakesTheDiagonalThatAvoidsTheFlatCorner)
{
  Patch patch;
  // The corner at d is almost flat: the diagonal a-c would leave a sliver, b-d two good triangles.
  VyrQelStNode* a = patch.Node(0, 0);
  VyrQelStNode* b = patch.Node(2, 0);
  VyrQelStNode* c = patch.Node(2, 2);
  VyrQelStNode* d = patch.Node(1, 1.1);
  VyrQelStFace* quad = patch.Quad({a, b, c, d});

  VyrQelStSplit split(patch.test.studio, VyrQelStOperatorModeOptimization);
  split.SetObject(quad);
  EXPECT_EQ(split.IsValidForSplit(&kBad, 0, 0), 0);  // the quad itself is bad
  ASSERT_EQ(split.TopologicalStatus(), VyrQelStOpTopologicallyValid);
  ASSERT_EQ(split.GeometricalStatus(0, 1, 1, &kBad, 0), VyrQelStOpValid);
  EXPECT_EQ(split.GetInfos()._Diagonal, 1);

  double orientation = -1.0;
  double maxAngle = -1.0;
  ASSERT_EQ(VyrQelStSplit::CheckSplitValidty(&split, orientation, maxAngle), S_OK);
  EXPECT_NEAR(orientation, 0.0, 1e-9);  // both triangles face the same way
  EXPECT_GT(maxAngle, 60.0);
  EXPECT_LT(maxAngle, 120.0);

  int count = 0;
  ASSERT_EQ(split.Execute(count, nullptr), S_OK);
  EXPECT_EQ(count, 1);
  EXPECT_NE(split.GetInfos()._NewTriangles[0], nullptr);
  EXPECT_NE(split.GetInfos()._NewTriangles[1], nullptr);
  EXPECT_TRUE(Joined(b, d));
  EXPECT_FALSE(Joined(a, c));
  EXPECT_EQ(VyrTestCountFaces(patch.face, 3), 2);
  EXPECT_EQ(VyrTestCountFaces(patch.face, 4), 0);
  EXPECT_EQ(VyrTestEuler(patch.face), 1);
  ExpectStudioSound(*patch.test.studio);
}

TEST(SplitQuad, RefusesTheDiagonalThatFoldsAndTakesTheOther)
{
  Patch patch;
  // A dart with its reflex corner at b: the diagonal a-c gives two triangles facing apart.
  VyrQelStNode* a = patch.Node(0, 0);
  VyrQelStNode* b = patch.Node(2, 1);
  VyrQelStNode* c = patch.Node(4, 0);
  VyrQelStNode* d = patch.Node(2, 3);
  VyrQelStFace* quad = patch.Quad({a, b, c, d});

  VyrQelStSplit split(patch.test.studio, VyrQelStOperatorModeOptimization);
  split.SetObject(quad);
  split.SetSpliter(a);  // forces the diagonal through a
  EXPECT_EQ(split.GeometricalStatus(0, 1, 0, nullptr, 0), VyrQelStOpGeometricallyInvalid);
  EXPECT_EQ(patch.face->GetNumberOf(VyrQelStTypeFace), 1);

  // The flag form chooses by regularity or quality; orientation alone only drops the folded one.
  split.SetObject(quad);
  EXPECT_EQ(split.GeometricalStatus(0, 1, 0, nullptr, 0), VyrQelStOpGeometricallyInvalid);
  split.SetObject(quad);
  ASSERT_EQ(split.GeometricalStatus(0, 1, 1, nullptr, 0), VyrQelStOpValid);
  EXPECT_EQ(split.GetInfos()._Diagonal, 1);
  const int levels[3] = {1, 0, 0};
  split.SetObject(quad);
  ASSERT_EQ(split.GeometricalStatus(levels, nullptr, 0), VyrQelStOpValid);
  EXPECT_EQ(split.GetInfos()._Diagonal, 1);
  int count = 0;
  ASSERT_EQ(split.Execute(count, nullptr), S_OK);
  EXPECT_TRUE(Joined(b, d));
  ExpectStudioSound(*patch.test.studio);
}

TEST(SplitQuad, TopologicalRefusals)
{
  Patch patch;
  VyrQelStNode* a = patch.Node(0, 0);
  VyrQelStNode* b = patch.Node(1, 0);
  VyrQelStNode* c = patch.Node(1, 1);
  VyrQelStNode* d = patch.Node(0, 1);
  VyrQelStNode* e = patch.Node(2, 0);
  VyrQelStFace* quad = patch.Quad({a, b, c, d});
  VyrQelStFace* triangle = patch.test.AddFace(patch.face, {b, e, c});
  triangle->Exportable(1);

  VyrQelStSplit optimisation(patch.test.studio, VyrQelStOperatorModeOptimization);
  VyrQelStSplit edition(patch.test.studio, VyrQelStOperatorModeEdition);

  optimisation.SetObject(triangle);
  EXPECT_EQ(optimisation.TopologicalStatus(), VyrQelStOpTopologicallyInvalid);

  optimisation.SetObject(quad);
  optimisation.SetSpliter(e);  // not a node of the quad
  EXPECT_EQ(optimisation.TopologicalStatus(), VyrQelStOpTopologicallyInvalid);
  optimisation.SetObject(quad);
  optimisation.SetSpliter(d);
  EXPECT_EQ(optimisation.TopologicalStatus(), VyrQelStOpTopologicallyValid);
  EXPECT_EQ(optimisation.GetInfos()._Diagonal, 1);

  quad->Freeze(0);
  optimisation.SetObject(quad);
  EXPECT_EQ(optimisation.TopologicalStatus(), VyrQelStOpTopologicallyInvalid);
  edition.SetObject(quad);
  EXPECT_EQ(edition.TopologicalStatus(), VyrQelStOpTopologicallyValid);
  quad->UnFreeze();

  quad->Exportable(0);
  optimisation.SetObject(quad);
  EXPECT_EQ(optimisation.TopologicalStatus(), VyrQelStOpTopologicallyInvalid);
  int count = -1;
  EXPECT_EQ(optimisation.Execute(count, nullptr), S_FALSE);
  EXPECT_EQ(count, 0);
  quad->Exportable(1);

  // Once a diagonal exists as an edge, only the other one is free.
  ASSERT_NE(patch.test.EdgeBetween(patch.face, b, d), nullptr);
  optimisation.SetObject(quad);
  ASSERT_EQ(optimisation.TopologicalStatus(), VyrQelStOpTopologicallyValid);
  ASSERT_EQ(optimisation.GeometricalStatus(0, 0, 1, nullptr, 0), VyrQelStOpValid);
  EXPECT_EQ(optimisation.GetInfos()._Diagonal, 0);
  ASSERT_NE(patch.test.EdgeBetween(patch.face, a, c), nullptr);
  optimisation.SetObject(quad);
  EXPECT_EQ(optimisation.TopologicalStatus(), VyrQelStOpTopologicallyInvalid);
}

TEST(SplitQuads, APartitionLosesItsBadQuadOnlyAndUndoGivesItBack)
{
  VyrQelMementoServices::ClearHistory();
  Patch patch;
  // Two quads side by side; the right one has an almost flat corner at d.
  VyrQelStNode* a = patch.Node(0, 0);
  VyrQelStNode* b = patch.Node(2, 0);
  VyrQelStNode* c = patch.Node(4, 0);
  VyrQelStNode* d = patch.Node(3.05, 1.05);
  VyrQelStNode* f = patch.Node(2, 2);
  VyrQelStNode* g = patch.Node(0, 2);
  patch.Quad({a, b, f, g});
  patch.Quad({b, c, d, f});
  // Every node is on the patch's boundary: no smoothing may help the flat corner.
  for (VyrQelStNode* node : {a, b, c, d, f, g})
    node->Freeze(0);
  ExpectStudioSound(*patch.test.studio);
  const int nodes = patch.face->GetNumberOf(VyrQelStTypeNode);
  const int edges = patch.face->GetNumberOf(VyrQelStTypeEdge);

  ASSERT_EQ(patch.test.studio->ActivateUndo(), S_OK);
  ASSERT_EQ(VyrQelMementoServices::OpenStep(), S_OK);
  int attempted = -1;
  int executed = -1;
  ASSERT_EQ(VyrQelStSplit::SplitQuads(patch.face, attempted, executed, &kBad, 0, 0), S_OK);
  ASSERT_EQ(VyrQelMementoServices::CloseStep(), S_OK);
  EXPECT_EQ(attempted, 2);
  EXPECT_EQ(executed, 1);
  EXPECT_EQ(VyrTestCountFaces(patch.face, 4), 1);
  EXPECT_EQ(VyrTestCountFaces(patch.face, 3), 2);
  EXPECT_TRUE(Joined(b, d));
  EXPECT_FALSE(Joined(c, f));
  EXPECT_EQ(VyrTestEuler(patch.face), 1);
  ExpectStudioSound(*patch.test.studio);

  ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
  EXPECT_EQ(VyrTestCountFaces(patch.face, 4), 2);
  EXPECT_EQ(VyrTestCountFaces(patch.face, 3), 0);
  EXPECT_EQ(patch.face->GetNumberOf(VyrQelStTypeNode), nodes);
  EXPECT_EQ(patch.face->GetNumberOf(VyrQelStTypeEdge), edges);
  EXPECT_FALSE(Joined(b, d));
  ExpectStudioSound(*patch.test.studio);
  patch.test.studio->UnActivateUndo();
  VyrQelMementoServices::ClearHistory();

  // The studio form leaves nothing more to split; a missing filter is refused.
  ASSERT_EQ(VyrQelStSplit::SplitQuads(patch.test.studio, attempted, executed, &kBad, 0, 0), S_OK);
  EXPECT_EQ(VyrQelStSplit::SplitQuads(patch.face, attempted, executed, nullptr, 0, 0), E_INVALIDARG);
  EXPECT_EQ(attempted, 0);
}

TEST(SplitQuads, TheListFormSplitsAQuadOnlyWhenItsTrianglesAreNoWorse)
{
  for (const bool ownSet : {false, true})
  {
    SCOPED_TRACE(ownSet);
    Patch patch;
    // A square beside a quad with an almost flat corner at d, every node held.
    VyrQelStNode* a = patch.Node(0, 0);
    VyrQelStNode* b = patch.Node(2, 0);
    VyrQelStNode* c = patch.Node(4, 0);
    VyrQelStNode* d = patch.Node(3.05, 1.05);
    VyrQelStNode* f = patch.Node(2, 2);
    VyrQelStNode* g = patch.Node(0, 2);
    VyrQelStFace* square = patch.Quad({a, b, f, g});
    VyrQelStFace* flat = patch.Quad({b, c, d, f});
    for (VyrQelStNode* node : {a, b, c, d, f, g})
      node->Freeze(0);
    // Entries that are not faces are passed over.
    VyrQelStListOfObjects faces;
    faces.Add(square);
    faces.Add(VyrTestJoining(b, f));
    faces.Add(flat);

    VyrTrace* print = VyrQelTraceServices::_Print;
    const bool wasActive = print->IsActive();
    print->SetActive(true);
    print->StartCapture();
    const HRESULT result = VyrQelStSplit::SplitQuads(patch.test.studio, faces, ownSet ? patch.set.Get() : nullptr);
    const std::string text = print->GetCapture();
    print->ClearCapture();
    print->SetActive(wasActive);

    ASSERT_EQ(result, S_OK);
    EXPECT_NE(text.find("Split testes: 2 Split executes: 1\n"), std::string::npos) << text;
    EXPECT_EQ(VyrTestCountFaces(patch.face, 4), 1);
    EXPECT_EQ(VyrTestCountFaces(patch.face, 3), 2);
    EXPECT_TRUE(Joined(b, d));
    EXPECT_FALSE(Joined(a, f) || Joined(b, g));
    ExpectStudioSound(*patch.test.studio);
  }
  VyrQelStListOfObjects none;
  EXPECT_EQ(VyrQelStSplit::SplitQuads(nullptr, none, nullptr), E_INVALIDARG);
}

TEST(SplitRotatingQuads, ThreeQuadNodesAreTreatedAndAGridIsLeft)
{
  {
    Patch patch;
    patch.test.MakeQuadGrid(patch.face, 3, 3);
    int treated = -1;
    int executed = -1;
    // Inner nodes of a grid have four quadrangles, boundary nodes fewer than three.
    ASSERT_EQ(VyrQelStSplit::SplitRotatingQuads(patch.face, treated, executed, &kBad, 1), S_OK);
    EXPECT_EQ(treated, 0);
    EXPECT_EQ(executed, 0);
    EXPECT_EQ(VyrTestCountFaces(patch.face, 4), 9);
    EXPECT_EQ(VyrQelStSplit::SplitRotatingQuads(patch.face, treated, executed, nullptr, 1), E_INVALIDARG);
  }
  {
    // Four quadrangles in a hexagon: the two inner nodes have three quadrangles each.
    Patch patch;
    VyrQelStNode* a = patch.Node(-1.5, 0);
    VyrQelStNode* b = patch.Node(-0.75, 1.3);
    VyrQelStNode* c = patch.Node(0.75, 1.3);
    VyrQelStNode* d = patch.Node(1.5, 0);
    VyrQelStNode* e = patch.Node(0.75, -1.3);
    VyrQelStNode* f = patch.Node(-0.75, -1.3);
    VyrQelStNode* left = patch.Node(-0.5, 0);
    VyrQelStNode* right = patch.Node(0.5, 0);
    patch.Quad({left, right, c, b});
    patch.Quad({right, left, f, e});
    patch.Quad({left, b, a, f});
    patch.Quad({right, e, d, c});
    int treated = -1;
    int executed = -1;
    ASSERT_EQ(VyrQelStSplit::SplitRotatingQuads(patch.face, treated, executed, &kBad, 0), S_OK);
    // Once one inner node is split around, the other one touches a triangle and is left.
    EXPECT_EQ(treated, executed == 1 ? 1 : 2);
    EXPECT_EQ(VyrTestCountFaces(patch.face, 3), 2 * executed);
    EXPECT_EQ(VyrTestEuler(patch.face), 1);
    ExpectStudioSound(*patch.test.studio);
  }
}

TEST(SplitRotatingQuads, AThreeQuadNodeIsSplitThroughItsWorstQuadWhenThatMakesTheMeshMoreRegular)
{
  // Three kites round a node n, each with 120 degrees at n, its far corner c blunt (about 150
  // degrees, so c wants two elements) and sharp corners shared with the next kite. Splitting a
  // kite from n to c gives n its fourth element and c its second. In the second patch the first
  // kite's far corner is the bluntest, which makes it the worst.
  constexpr double kPi = 3.141592653589793;
  for (const double first : {1.5, 1.4})
  {
    SCOPED_TRACE(first);
    Patch patch;
    VyrQelStNode* n = patch.Node(0, 0);
    std::vector<VyrQelStNode*> sharp;
    std::vector<VyrQelStNode*> blunt;
    for (int i = 0; i < 3; ++i)
    {
      const double angle = 2.0 * kPi * i / 3.0;
      const double radius = i == 0 ? first : 1.5;
      blunt.push_back(patch.Node(radius * std::cos(angle), radius * std::sin(angle)));
      sharp.push_back(patch.Node(2.0 * std::cos(angle + kPi / 3.0), 2.0 * std::sin(angle + kPi / 3.0)));
    }
    for (int i = 0; i < 3; ++i)
      patch.Quad({n, sharp[(i + 2) % 3], blunt[i], sharp[i]});
    int treated = -1;
    int executed = -1;
    ASSERT_EQ(VyrQelStSplit::SplitRotatingQuads(patch.face, treated, executed, &kBad, 0), S_OK);
    EXPECT_EQ(treated, 1);
    EXPECT_EQ(executed, 1);
    EXPECT_EQ(VyrTestCountFaces(patch.face, 4), 2);
    EXPECT_EQ(VyrTestCountFaces(patch.face, 3), 2);
    // All three give the same regularity: when the first kite is the worst it is the one split.
    int joined = 0;
    for (VyrQelStNode* corner : blunt)
      joined += Joined(n, corner) ? 1 : 0;
    EXPECT_EQ(joined, 1);
    if (first < 1.5)
    {
      EXPECT_TRUE(Joined(n, blunt[0]));
    }
    EXPECT_EQ(VyrTestEuler(patch.face), 1);
    ExpectStudioSound(*patch.test.studio);
  }
}

TEST(SplitRotatingQuads, AFiveQuadNodeIsTreatedOnceAndARefusedMoveLeavesItsQuadsAsTheyWere)
{
  // Five quadrangles round a centre node, each on two ring nodes and one outer node; the ring
  // nodes and then the outer ones are returned.
  constexpr double kPi = 3.141592653589793;
  const auto fan = [](Patch& patch, double radius = 1.6) {
    VyrQelStNode* centre = patch.Node(0, 0);
    std::vector<VyrQelStNode*> ring;
    std::vector<VyrQelStNode*> outer;
    for (int i = 0; i < 5; ++i)
    {
      const double angle = 2.0 * kPi * i / 5.0;
      ring.push_back(patch.Node(std::cos(angle), std::sin(angle)));
      outer.push_back(patch.Node(radius * std::cos(angle + kPi / 5.0), radius * std::sin(angle + kPi / 5.0)));
    }
    for (int i = 0; i < 5; ++i)
      patch.Quad({centre, ring[i], outer[i], ring[(i + 1) % 5]});
    return std::pair{ring, outer};
  };

  Patch patch;
  fan(patch);
  const int edges = patch.face->GetNumberOf(VyrQelStTypeEdge);
  int treated = -1;
  int executed = -1;
  ASSERT_EQ(VyrQelStSplit::SplitRotatingQuads(patch.face, treated, executed, &kBad, 0), S_OK);
  // Only the centre has five quadrangles, and none of their other nodes has three.
  EXPECT_EQ(treated, 1);
  // No triangle cut off at the rim can be moved on: whatever was split is merged back, and the
  // same five quadrangles stand on the same edges.
  EXPECT_EQ(executed, 0);
  EXPECT_EQ(VyrTestCountFaces(patch.face, 4), 5);
  EXPECT_EQ(VyrTestCountFaces(patch.face, 3), 0);
  EXPECT_EQ(patch.face->GetNumberOf(VyrQelStTypeEdge), edges);
  EXPECT_EQ(VyrTestEuler(patch.face), 1);
  ExpectStudioSound(*patch.test.studio);

  // With the outer nodes further out, each ring node has 235 degrees for two quadrangles: cutting a
  // corner off the centre gives the two ring nodes of that quadrangle their third element, and the
  // cut is made. The triangle it leaves at the rim cannot be moved on: it is merged back.
  Patch wide;
  fan(wide, 2.0);
  RecordingDebugger debugger;
  wide.test.studio->SetDebugger(&debugger);
  ASSERT_EQ(VyrQelStSplit::SplitRotatingQuads(wide.face, treated, executed, &kBad, 0), S_OK);
  wide.test.studio->SetDebugger(nullptr);
  // Each of the five quadrangles is cut and merged back in turn.
  ASSERT_EQ(debugger.names.size(), 10u);
  for (std::size_t i = 0; i < debugger.names.size(); ++i)
    EXPECT_EQ(debugger.names[i], VyrUnicodeString(i % 2 ? "Merge" : "Split"));
  EXPECT_EQ(treated, 1);
  EXPECT_EQ(executed, 0);
  EXPECT_EQ(VyrTestCountFaces(wide.face, 4), 5);
  EXPECT_EQ(VyrTestCountFaces(wide.face, 3), 0);
  EXPECT_EQ(wide.face->GetNumberOf(VyrQelStTypeEdge), edges);
  EXPECT_EQ(VyrTestEuler(wide.face), 1);
  ExpectStudioSound(*wide.test.studio);

  // The same wide fan whose rim edges lie on a line partition: no quadrangle off the boundary is
  // left to cut, and nothing is tried.
  {
    Patch bounded;
    VyrQelExtIStPartition1D* rim = bounded.test.AddLinePartition(2);
    VyrQelStNode* centre = bounded.Node(0, 0);
    std::vector<VyrQelStNode*> ring;
    std::vector<VyrQelStNode*> outer;
    for (int i = 0; i < 5; ++i)
    {
      const double angle = 2.0 * kPi * i / 5.0;
      ring.push_back(bounded.Node(std::cos(angle), std::sin(angle)));
      outer.push_back(bounded.Node(2.0 * std::cos(angle + kPi / 5.0), 2.0 * std::sin(angle + kPi / 5.0)));
    }
    for (int i = 0; i < 5; ++i)
    {
      VyrQelStNode* next = ring[static_cast<std::size_t>((i + 1) % 5)];
      VyrQelStEdge* sides[4] = {bounded.test.EdgeBetween(bounded.face, centre, ring[i]),
                                bounded.test.EdgeBetween(rim, ring[i], outer[i]),
                                bounded.test.EdgeBetween(rim, outer[i], next),
                                bounded.test.EdgeBetween(bounded.face, next, centre)};
      VyrQelStFace* quad = nullptr;
      ASSERT_EQ(bounded.face->CreateFace(4, sides, quad), S_OK);
      quad->Exportable(1);
    }
    RecordingDebugger watcher;
    bounded.test.studio->SetDebugger(&watcher);
    ASSERT_EQ(VyrQelStSplit::SplitRotatingQuads(bounded.face, treated, executed, &kBad, 0), S_OK);
    bounded.test.studio->SetDebugger(nullptr);
    EXPECT_EQ(treated, 1);
    EXPECT_EQ(executed, 0);
    EXPECT_TRUE(watcher.names.empty());
    EXPECT_EQ(VyrTestCountFaces(bounded.face, 4), 5);
  }

  // A sixth quadrangle on the second ring node, between its two outer nodes, gives that node
  // three: the centre is passed over for it, and it alone is treated.
  Patch beside;
  const auto [ring, outer] = fan(beside);
  VyrQelStNode* far = beside.Node(2.2 * std::cos(2.0 * kPi / 5.0), 2.2 * std::sin(2.0 * kPi / 5.0));
  beside.Quad({ring[1], outer[0], far, outer[1]});
  ASSERT_EQ(VyrQelStSplit::SplitRotatingQuads(beside.face, treated, executed, &kBad, 0), S_OK);
  EXPECT_EQ(treated, 1);
  EXPECT_EQ(VyrTestEuler(beside.face), 1);
  ExpectStudioSound(*beside.test.studio);
}

TEST(SplitQuad, TheQualityLevelKeepsTheDiagonalsNoWorseThanTheQuadAndOrdersThemFromLevelTwo)
{
  // The quad with an almost flat corner at d: split along a-c it keeps that corner in a triangle
  // (no worse than the quad), along b-d it gives two good triangles.
  struct Case
  {
    const char* name;
    int quality;
    const VyrQelStQualityFilter* filter;
    int diagonal;
  };
  for (const Case& c : {Case{"level 1 keeps both in their order", 1, nullptr, 0},
                        Case{"level 2 puts the better first", 2, nullptr, 1},
                        Case{"a filter takes the first that it does not find bad", 1, &kBad, 1}})
  {
    SCOPED_TRACE(c.name);
    Patch patch;
    VyrQelStNode* a = patch.Node(0, 0);
    VyrQelStNode* b = patch.Node(2, 0);
    VyrQelStNode* cc = patch.Node(2, 2);
    VyrQelStNode* d = patch.Node(1, 1.1);
    VyrQelStFace* quad = patch.Quad({a, b, cc, d});
    VyrQelStSplit split(patch.test.studio, VyrQelStOperatorModeOptimization);
    split.SetObject(quad);
    const int levels[3] = {0, 0, c.quality};
    ASSERT_EQ(split.GeometricalStatus(levels, c.filter, 0), VyrQelStOpValid);
    EXPECT_EQ(split.GetInfos()._Diagonal, c.diagonal);
  }
}

TEST(SplitQuad, RegularityTakesOnlyTheDiagonalThatGivesItsBluntCornersTheirSecondElement)
{
  // A lone rhombus with corners of 140 degrees at a and c and 40 at b and d: a and c want two
  // elements each. The split a-c gives them that (sum 0 from 2); the split b-d leaves them short
  // and gives b and d one element too many (sum 4).
  const double s = 1.0;
  const double l = s * std::tan(70.0 * M_PI / 180.0);
  struct Case
  {
    const char* name;
    int spliter;  // index of the node the split must pass through, -1 for none
    int levels[3];
    int status;
    int diagonal;
  };
  for (const Case& c : {Case{"through a", 0, {-1, -1, -1}, VyrQelStOpValid, 0},
                        Case{"through b", 1, {-1, -1, -1}, VyrQelStOpGeometricallyInvalid, -1},
                        Case{"level 1", -1, {0, 1, 0}, VyrQelStOpValid, 0},
                        Case{"level 2", -1, {0, 2, 0}, VyrQelStOpValid, 0},
                        Case{"level 1 through b", 1, {0, 1, 0}, VyrQelStOpGeometricallyInvalid, -1}})
  {
    SCOPED_TRACE(c.name);
    Patch patch;
    std::array<VyrQelStNode*, 4> nodes = {patch.Node(-s, 0), patch.Node(0, -l), patch.Node(s, 0),
                                          patch.Node(0, l)};
    VyrQelStFace* quad = patch.Quad(nodes);
    VyrQelStSplit split(patch.test.studio, VyrQelStOperatorModeOptimization);
    for (int round = 0; round < 2; ++round)  // a repeated check gives the same answer
    {
      SCOPED_TRACE(round);
      if (round == 0)
      {
        split.SetObject(quad);
        if (c.spliter >= 0)
          split.SetSpliter(nodes[c.spliter]);
      }
      const VyrQelStSplit::OpStatus status = c.levels[0] < 0 ? split.GeometricalStatus(1, 0, 0, nullptr, 0)
                                                             : split.GeometricalStatus(c.levels, nullptr, 0);
      EXPECT_EQ(status, c.status);
      if (status == VyrQelStOpValid)
      {
        EXPECT_EQ(split.GetInfos()._Diagonal, c.diagonal);
        EXPECT_EQ(split.GetInfos()._Regularity, 0.0);
      }
    }
    if (c.status != VyrQelStOpValid)
      continue;
    int count = 0;
    ASSERT_EQ(split.Execute(count, nullptr), S_OK);
    EXPECT_TRUE(Joined(nodes[0], nodes[2]));
    ExpectStudioSound(*patch.test.studio);
  }
}

TEST(SplitQuads, TheForcedPartitionFormSplitsEveryQuadAndRefreezesTheTrianglesOfAFrozenOne)
{
  Patch patch;
  const SquareBesideAFlatCorner two(patch);

  // Unforced, the frozen square is not even tried.
  int attempted = -1;
  int executed = -1;
  ASSERT_EQ(VyrQelStSplit::SplitQuads(patch.face, attempted, executed, &kBad, 0, 0), S_OK);
  EXPECT_EQ(attempted, 1);
  EXPECT_EQ(executed, 1);
  EXPECT_EQ(VyrTestCountFaces(patch.face, 4), 1);

  ASSERT_EQ(VyrQelStSplit::SplitQuads(patch.face, attempted, executed, &kBad, 0, 1), S_OK);
  EXPECT_EQ(attempted, 1);
  EXPECT_EQ(executed, 1);
  EXPECT_EQ(VyrTestCountFaces(patch.face, 4), 0);
  EXPECT_EQ(VyrTestCountFaces(patch.face, 3), 4);
  // The square's two triangles are frozen as the square was; those of the other quad are not.
  int frozen = 0;
  for (VyrQelStObject* face = patch.face->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
  {
    VyrQelStListOfObjects corners(3);
    face->GetComposition(corners);
    const bool inSquare = !corners.IsIn(two.c) && !corners.IsIn(two.d);
    EXPECT_EQ(face->IsFrozen() != 0, inSquare);
    frozen += face->IsFrozen() ? 1 : 0;
  }
  EXPECT_EQ(frozen, 2);
  EXPECT_EQ(VyrTestEuler(patch.face), 1);
  ExpectStudioSound(*patch.test.studio);
}

// In a partition that may hold no triangle, a forced run still judges each quad alone: the good
// square is left whole and frozen as it was, the quad with the almost flat corner is split.
TEST(SplitQuads, TheForcedRunLeavesAGoodFrozenSquareOfANoSimplexPartitionWholeAndFrozen)
{
  Patch patch;
  const SquareBesideAFlatCorner two(patch);
  patch.face->SetNoSimplex(1);

  int attempted = -1;
  int executed = -1;
  ASSERT_EQ(VyrQelStSplit::SplitQuads(patch.face, attempted, executed, &kBad, 0, 1), S_OK);
  EXPECT_EQ(attempted, 2);
  EXPECT_EQ(executed, 1);
  EXPECT_EQ(VyrTestCountFaces(patch.face, 3), 2);
  ASSERT_EQ(VyrTestCountFaces(patch.face, 4), 1);
  EXPECT_TRUE(two.square->IsFrozen());
  for (VyrQelStObject* face = patch.face->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    EXPECT_EQ(face->IsFrozen() != 0, face == two.square);
  ExpectStudioSound(*patch.test.studio);
}

TEST(SplitQuads, TheStudioFormPassesADebuggerStopToTheStudio)
{
  Patch patch;
  VyrQelStNode* b = patch.Node(2, 0);
  VyrQelStNode* c = patch.Node(4, 0);
  VyrQelStNode* d = patch.Node(3.05, 1.05);
  VyrQelStNode* f = patch.Node(2, 2);
  patch.Quad({b, c, d, f});
  for (VyrQelStNode* node : {b, c, d, f})
    node->Freeze(0);
  RecordingDebugger debugger("Optim_Split_Bads");
  patch.test.studio->SetDebugger(&debugger);
  int attempted = -1;
  int executed = -1;
  const HRESULT hr = VyrQelStSplit::SplitQuads(patch.test.studio, attempted, executed, &kBad, 0, 0);
  patch.test.studio->SetDebugger(nullptr);
  EXPECT_EQ(hr, S_FALSE);
  EXPECT_EQ(attempted, 1);
  EXPECT_EQ(executed, 1);
  EXPECT_EQ(VyrTestCountFaces(patch.face, 3), 2);
  EXPECT_EQ(patch.test.studio->IsExitRequested(), 1);
  EXPECT_EQ(debugger.names, (std::vector<VyrUnicodeString>{"Split", "Optim_Split_Bads"}));
}

TEST(SplitQuad, ASplitThatOnlySmoothingMakesGoodIsTakenWithTheSmoothedNodeAndRefusedWithoutSmoothing)
{
  // A 2 by 2 grid whose middle node m is pulled almost onto the right side: each diagonal of the
  // upper right quad leaves a triangle with an angle near 180 degrees at m, until m is smoothed back.
  struct Case
  {
    const char* name;
    bool spliter;
    int form;  // 0 flag form with quality only, 1 flag form with every check, 2 level form
    int smoothing;
    VyrQelStSplit::OpStatus status;
  };
  for (const Case& c : {Case{"through m, unsmoothed, the filter is not asked", true, 0, 0, VyrQelStOpValid},
                        Case{"through m, smoothed", true, 0, 1, VyrQelStOpValid},
                        Case{"both diagonals, smoothed", false, 1, 1, VyrQelStOpValid},
                        Case{"levels, smoothed", false, 2, 1, VyrQelStOpValid},
                        Case{"levels, unsmoothed", false, 2, 0, VyrQelStOpGeometricallyInvalid}})
  {
    SCOPED_TRACE(c.name);
    Patch patch;
    const std::vector<VyrQelStNode*> nodes = patch.test.MakeQuadGrid(patch.face, 2, 2);
    VyrQelStNode* m = nodes[4];
    for (VyrQelStNode* node : nodes)
      if (node != m)
        node->Freeze(0);
    const double pulled[3] = {1.97, 1.5, 0.0};
    VyrQel3DPointOnSupport point(pulled);
    m->SetPosition(&point);
    VyrQelStFace* quad = nullptr;
    std::vector<VyrQelStFace*> others;
    for (VyrQelStObject* face = patch.face->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    {
      static_cast<VyrQelStFace*>(face)->Exportable(1);
      VyrQelStListOfObjects corners(4);
      face->GetComposition(corners);
      if (corners.IsIn(nodes[8]))
        quad = static_cast<VyrQelStFace*>(face);
      else
        others.push_back(static_cast<VyrQelStFace*>(face));
    }
    ASSERT_NE(quad, nullptr);

    VyrQelStSplit split(patch.test.studio, VyrQelStOperatorModeOptimization);
    split.SetObject(quad);
    if (c.spliter)
      split.SetSpliter(m);
    const int levels[3] = {1, 0, 1};
    const VyrQelStSplit::OpStatus status = c.form == 0 ? split.GeometricalStatus(0, 0, 1, &kBad, c.smoothing)
                                           : c.form == 1
                                               ? split.GeometricalStatus(1, 1, 1, &kBad, c.smoothing)
                                               : split.GeometricalStatus(levels, &kBad, c.smoothing);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(split.GetInfos()._NodesMoved, c.smoothing);

    VyrQelStStack* created = nullptr;
    ASSERT_EQ(patch.test.studio->CreateStack(created), S_OK);
    std::unique_ptr<VyrQelStStack> stack(created);
    stack->PushTop(quad);
    int count = -1;
    const HRESULT executed = split.Execute(count, stack.get());
    if (c.status != VyrQelStOpValid)
    {
      EXPECT_EQ(executed, S_FALSE);
      EXPECT_EQ(count, 0);
      EXPECT_EQ(VyrTestCountFaces(patch.face, 4), 4);
      continue;
    }
    ASSERT_EQ(executed, S_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(VyrTestCountFaces(patch.face, 3), 2);
    const double* at = m->GetCoordinates();
    if (c.smoothing)
    {
      // m is back inside, and the faces around it wait on the stack; the split quad does not.
      EXPECT_LT(at[0], 1.8);
      for (VyrQelStFace* other : others)
        EXPECT_TRUE(stack->IsIn(other));
      int waiting = 0;
      while (VyrQelStObject* popped = stack->PopBottom())
        waiting += popped->GetDimension() == 2 ? 1 : 0;
      EXPECT_EQ(waiting, 3);
    }
    else
    {
      EXPECT_EQ(at[0], pulled[0]);
      EXPECT_EQ(at[1], pulled[1]);
      EXPECT_EQ(stack->GetNumberOfObjects() > 0 ? stack->PopBottom() : nullptr, nullptr);
    }
    EXPECT_EQ(VyrTestEuler(patch.face), 1);
    ExpectStudioSound(*patch.test.studio);
  }
}

TEST(SplitQuad, AnInvalidQuadIsSplitAlongTheDiagonalThatTurnsLeastAndOnlyWhenOrientationIsChecked)
{
  // A dart with its reflex corner at b, which fails the quad validity test. Its split a-c folds but
  // has the smaller largest angle (90 degrees against 135), so quality alone takes it. With the
  // invalid-quad flag set the folded split is not dropped, but the diagonal taken must then be the
  // one of least orientation measure, b-d, which only the orientation check can tell.
  struct Case
  {
    const char* name;
    bool invalidFlag;
    unsigned char orientation;
    VyrQelStSplit::OpStatus status;
    int diagonal;
  };
  for (const Case& c :
       {Case{"quality alone", false, 0, VyrQelStOpValid, 0},
        Case{"invalid, orientation checked", true, 1, VyrQelStOpValid, 1},
        Case{"invalid, orientation not checked", true, 0, VyrQelStOpGeometricallyInvalid, -1}})
  {
    SCOPED_TRACE(c.name);
    Patch patch;
    VyrQelStNode* a = patch.Node(0, 0);
    VyrQelStNode* b = patch.Node(2, 2);
    VyrQelStNode* cc = patch.Node(4, 0);
    VyrQelStNode* d = patch.Node(2, 3);
    VyrQelStFace* quad = patch.Quad({a, b, cc, d});
    VyrQelStSplit split(patch.test.studio, VyrQelStOperatorModeOptimization);
    split.SetObject(quad);
    if (c.invalidFlag)
    {
      split.IsValidForSplit(&kBad, 0, 1);
      ASSERT_EQ(split.GetInfos()._InvalidQuad, 1);
    }
    EXPECT_EQ(split.GeometricalStatus(0, c.orientation, 1, nullptr, 0), c.status);
    EXPECT_EQ(split.GetInfos()._Diagonal, c.diagonal);
  }
}

TEST(SplitQuad, ABadQuadAcrossAStripNarrowerThanTheSmallestSizeIsLeftWhole)
{
  // A skewed quad between two lines 0.5 apart, its bottom edge on one, its top edge on the other:
  // it has a corner of about 177 degrees, but when trying harder it is taken as it is once the
  // smallest size the geometry allows exceeds 1.01 times the width of the strip.
  struct Case
  {
    const char* name;
    double minGeomSize;
    int tryHarder;
    int acceptable;
  };
  for (const Case& c : {Case{"wider than the strip", 0.6, 1, 1}, Case{"as wide as the strip", 0.5, 1, 0},
                        Case{"not trying harder", 0.6, 0, 0}})
  {
    SCOPED_TRACE(c.name);
    VyrTestFlatStudio flat;
    ASSERT_TRUE(flat.IsReady());
    VyrQelExtIStPartition1D* lines[2] = {};
    for (int k = 0; k < 2; ++k)
    {
      lines[k] = flat.test.AddLinePartition(static_cast<unsigned int>(10 + k));
      const double ends[6] = {10.0, 10.0 + 0.5 * k, 0.0, 60.0, 10.0 + 0.5 * k, 0.0};
      auto* curve = new VyrQelTessCurve(2, ends, 1, nullptr);
      lines[k]->SetGeometry(curve);
      curve->Release();
    }
    VyrQelStNode* a = VyrTestFlatStudio::NodeOnLine(lines[0], 20.0, 10.0);
    VyrQelStNode* b = VyrTestFlatStudio::NodeOnLine(lines[0], 30.0, 10.0);
    VyrQelStNode* cc = VyrTestFlatStudio::NodeOnLine(lines[1], 39.0, 10.5);
    VyrQelStNode* d = VyrTestFlatStudio::NodeOnLine(lines[1], 29.0, 10.5);
    ASSERT_TRUE(a && b && cc && d);
    VyrQelStEdge* edges[4] = {flat.test.EdgeBetween(lines[0], a, b), flat.test.EdgeBetween(flat.face, b, cc),
                              flat.test.EdgeBetween(lines[1], cc, d), flat.test.EdgeBetween(flat.face, d, a)};
    if (!flat.NormalIsUp())
    {
      std::swap(edges[0], edges[3]);
      std::swap(edges[1], edges[2]);
    }
    VyrQelStFace* quad = nullptr;
    ASSERT_EQ(flat.face->CreateFace(4, edges, quad), S_OK);
    ASSERT_NE(quad, nullptr);
    quad->Exportable(1);
    flat.test.studio->SetMinGeomSize(c.minGeomSize);

    VyrQelStSplit split(flat.test.studio, VyrQelStOperatorModeOptimization);
    split.SetObject(quad);
    EXPECT_EQ(split.IsValidForSplit(&kBad, c.tryHarder, 0), c.acceptable);
  }
}
