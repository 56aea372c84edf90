// The combine operator on small patches: four quadrangles around an edge, and a quadrangle with two
// triangles, refilled with fewer quadrangles; patches that may not change are left as they are.
#include "VyrIQelCriteriaSet.h"
#include "VyrQelCriteriaSetServicesPrivate.h"
#include "VyrQelStCombine.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStStack.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrStudioValidator.h"
#include "VyrTestDevLog.h"
#include "VyrTestStudio.h"
#include "VyrTestStudioMeasures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
const VyrQelStQualityFilter kBad{VyrQelStQualityFilter::Bad, 1.0};

struct Patch
{
  Patch()
  {
    set = VyrTestMaxAngleCriteria();
    test.studio->SetCriteriaSet(set);
    face = test.AddFacePartition(1);
  }
  VyrQelStNode* Node(double x, double y) { return test.AddNode(face, x, y); }
  VyrQelStFace* Face(const std::vector<VyrQelStNode*>& nodes)
  {
    VyrQelStFace* made = test.AddFace(face, nodes);
    made->Exportable(1);
    return made;
  }

  VyrTestStudio test;
  VyrIQelCriteriaSet_var set;
  VyrQelExtIStPartition2D* face = nullptr;
};

// A hexagon around an inner edge whose two nodes have three edges each, filled by four quadrangles;
// its upper and lower corners stand at (±x, ±y), its side corners at (±1.5, 0).
struct EdgePatch : Patch
{
  explicit EdgePatch(double x = 0.75, double y = 1.3)
  {
    a = Node(-1.5, 0);
    b = Node(-x, y);
    VyrQelStNode* c = Node(x, y);
    d = Node(1.5, 0);
    VyrQelStNode* e = Node(x, -y);
    VyrQelStNode* f = Node(-x, -y);
    left = Node(-0.5, 0);
    right = Node(0.5, 0);
    Face({left, right, c, b});
    Face({right, left, f, e});
    Face({left, b, a, f});
    Face({right, e, d, c});
    edge = test.EdgeBetween(face, left, right);
  }
  VyrQelStNode* a = nullptr;  // the side corners
  VyrQelStNode* d = nullptr;
  VyrQelStNode* b = nullptr;  // the upper left corner
  VyrQelStNode* left = nullptr;
  VyrQelStNode* right = nullptr;
  VyrQelStEdge* edge = nullptr;
};

// A unit quadrangle q0 q1 q2 q3 with a triangle below its side q0-q1 and another beside its side q1-q2.
struct QuadWithTwoTriangles : Patch
{
  QuadWithTwoTriangles()
  {
    q0 = Node(0, 0);
    q1 = Node(1, 0);
    q2 = Node(1, 1);
    q3 = Node(0, 1);
    VyrQelStNode* below = Node(0.5, -0.6);
    VyrQelStNode* beside = Node(1.6, 0.5);
    quad = Face({q0, q1, q2, q3});
    Face({q1, q0, below});
    Face({q2, q1, beside});
  }
  VyrQelStNode* q0 = nullptr;
  VyrQelStNode* q1 = nullptr;
  VyrQelStNode* q2 = nullptr;
  VyrQelStNode* q3 = nullptr;
  VyrQelStFace* quad = nullptr;
};
}  // namespace

TEST(Combine, FourQuadranglesAroundAnEdgeBecomeTwoOrThree)
{
  for (int triple : {0, 1})
  {
    SCOPED_TRACE(triple);
    EdgePatch patch;
    ASSERT_NE(patch.edge, nullptr);
    ExpectStudioSound(*patch.test.studio);
    VyrQelStCombine combine(patch.test.studio);
    combine.SetTripleMode(triple);
    combine.SetObject(patch.edge);
    ASSERT_EQ(combine.TopologicalStatus(), VyrQelStOpTopologicallyValid);
    // The test studio has no support to orient against, so the quality test alone decides.
    ASSERT_EQ(combine.GeometricalStatus(0, 0, 1, &kBad, 0), VyrQelStOpValid);
    // A work stack that holds the patch is left with only what outlives the combination: a corner.
    VyrQelStStack* made = nullptr;
    ASSERT_EQ(patch.test.studio->CreateStack(made), S_OK);
    std::unique_ptr<VyrQelStStack> stack(made);
    for (VyrQelStObject* object : std::vector<VyrQelStObject*>{patch.edge, patch.left, patch.right, patch.a})
      stack->PushTop(object);
    for (VyrQelStObject* face = patch.face->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
      stack->PushTop(face);
    ASSERT_EQ(stack->GetNumberOfObjects(), 8);
    int count = 0;
    {
      // The combination takes its objects off the stack before it removes them.
      const VyrTestDevLogCapture log;
      ASSERT_EQ(combine.Execute(count, stack.get()), S_OK);
      EXPECT_FALSE(log.Holds("Remove of VyrQelStObject in a Stack"));
    }
    EXPECT_EQ(count, 1);
    std::vector<VyrQelStObject*> kept;
    for (int i = 0; i < stack->GetNumberOfObjects(); ++i)
      if ((*stack)[i])
        kept.push_back((*stack)[i]);
    EXPECT_EQ(kept, std::vector<VyrQelStObject*>{patch.a});
    // The edge and its two nodes are gone; a centre node stands in their place in the triple mode.
    EXPECT_EQ(patch.face->GetNumberOf(VyrQelStTypeNode), triple ? 7 : 6);
    EXPECT_EQ(VyrTestCountFaces(patch.face, 4), triple ? 3 : 2);
    EXPECT_EQ(VyrTestCountFaces(patch.face, 3), 0);
    EXPECT_EQ(VyrTestEuler(patch.face), 1);
    ExpectStudioSound(*patch.test.studio);
  }
}

TEST(Combine, AQuadrangleWithTwoTrianglesOnAdjacentSidesKeepsItsLowDegreeCorners)
{
  QuadWithTwoTriangles patch;

  // The cut through q1 and q3 would leave the corners q0 and q2 with three edges only: refused.
  VyrQelStCombine combine(patch.test.studio);
  VyrQelStObject* next = nullptr;
  int attempted = -1;
  int executed = -1;
  EXPECT_EQ(VyrQelStCombine::CombineAroundObject(patch.quad, next, &combine, attempted, executed, &kBad, 0,
                                                 nullptr, 0),
            S_FALSE);
  EXPECT_EQ(attempted, 0);
  EXPECT_EQ(executed, 0);
  EXPECT_EQ(patch.face->GetNumberOf(VyrQelStTypeNode), 6);
  EXPECT_EQ(VyrTestCountFaces(patch.face, 4), 1);
  EXPECT_EQ(VyrTestCountFaces(patch.face, 3), 2);
  EXPECT_EQ(VyrTestEuler(patch.face), 1);
  ExpectStudioSound(*patch.test.studio);
}

TEST(Combine, AGridOfQuadranglesHasNothingToCombine)
{
  Patch patch;
  patch.test.MakeQuadGrid(patch.face, 3, 3);
  int attempted = -1;
  int executed = -1;
  ASSERT_EQ(VyrQelStCombine::CombineElements(patch.face, attempted, executed, &kBad, 1), S_OK);
  EXPECT_EQ(attempted, 0);
  EXPECT_EQ(executed, 0);
  ASSERT_EQ(VyrQelStCombine::Combines(patch.face, attempted, executed, 0, nullptr), S_OK);
  EXPECT_EQ(attempted, 0);
  EXPECT_EQ(VyrTestCountFaces(patch.face, 4), 9);
  ExpectStudioSound(*patch.test.studio);
}

TEST(Combine, RegularityRefusesToSpoilTheHexagonCorners)
{
  // Only the six corners' irregularity counts. In a regular hexagon the four corners that hold two
  // quadrangles at 120 degrees are irregular, and any cut mends two of them. In a hexagon stretched
  // along x every corner starts regular and any cut spoils two: the quality test alone still takes
  // it, the regularity test refuses it and the patch stays.
  struct Case
  {
    double sharp;  // |x| of the two corners on the axis
    double wide;   // |x| and |y| of the four others
    bool regularFirst;
  };
  for (const Case& c : {Case{1.5, 0.75, true}, Case{2.2, 0.8, false}})
    for (unsigned char regularity : {0, 1})
    {
      SCOPED_TRACE(testing::Message() << c.sharp << " " << static_cast<int>(regularity));
      Patch patch;
      const double y = c.regularFirst ? 1.3 : 1.2;
      VyrQelStNode* a = patch.Node(-c.sharp, 0);
      VyrQelStNode* b = patch.Node(-c.wide, y);
      VyrQelStNode* d = patch.Node(c.wide, y);
      VyrQelStNode* e = patch.Node(c.sharp, 0);
      VyrQelStNode* f = patch.Node(c.wide, -y);
      VyrQelStNode* g = patch.Node(-c.wide, -y);
      VyrQelStNode* left = patch.Node(-0.5, 0);
      VyrQelStNode* right = patch.Node(0.5, 0);
      patch.Face({left, right, d, b});
      patch.Face({right, left, g, f});
      patch.Face({left, b, a, g});
      patch.Face({right, f, e, d});
      VyrQelStCombine combine(patch.test.studio);
      combine.SetObject(patch.test.EdgeBetween(patch.face, left, right));
      ASSERT_EQ(combine.TopologicalStatus(), VyrQelStOpTopologicallyValid);
      const bool combines = !regularity || c.regularFirst;
      ASSERT_EQ(combine.GeometricalStatus(regularity, 0, 1, &kBad, 0),
                combines ? VyrQelStOpValid : VyrQelStOpGeometricallyInvalid);
      if (combines)
      {
        int count = 0;
        ASSERT_EQ(combine.Execute(count, nullptr), S_OK);
        EXPECT_EQ(count, 1);
      }
      EXPECT_EQ(VyrTestCountFaces(patch.face, 4), combines ? 2 : 4);
      ExpectStudioSound(*patch.test.studio);
    }
}

TEST(Combine, ACutAlongAnEdgeOfAnotherFacePartitionIsRefusedWithTheEdgeDumped)
{
  // Triangles on the sides q0-q1 and q1-q2 make the cut through q1 and q3, and an edge of another
  // face partition already joins them: the combination would duplicate it.
  QuadWithTwoTriangles patch;
  VyrQelExtIStPartition2D* other = patch.test.AddFacePartition(2);
  VyrQelStEdge* existing = patch.test.EdgeBetween(other, patch.q1, patch.q3);
  ASSERT_NE(existing, nullptr);
  ASSERT_EQ(existing->GetSupportDimension(), 2);

  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  VyrQelStCombine combine(patch.test.studio);
  combine.SetObject(patch.quad);
  const VyrQelStCombine::OpStatus status = combine.TopologicalStatus();
  const std::string text = print->GetCapture();
  print->ClearCapture();
  print->SetActive(wasActive);

  EXPECT_EQ(status, VyrQelStOpTopologicallyInvalid);
  const std::size_t warning = text.find("Invalid Combine Detected !!!\n");
  ASSERT_NE(warning, std::string::npos) << text;
  EXPECT_NE(text.find("Dump of ", warning), std::string::npos) << text;
  EXPECT_EQ(VyrTestCountFaces(patch.face, 4), 1);
  EXPECT_EQ(VyrTestCountFaces(patch.face, 3), 2);
}

// A caller's filter may be stricter than the studio's: with every cut above its threshold, the
// cut with the lowest worst value is smoothed and taken once its two quadrangles pass, and the
// combination moves the hexagon nodes to where the smoothing put them; without smoothing the
// patch stays.
TEST(Combine, SmoothingTakesTheBestCutOnceItsQuadranglesPassTheFilter)
{
  const VyrQelStQualityFilter strict{VyrQelStQualityFilter::WorstAboveThreshold, 0.5};
  for (const int smoothing : {0, 1})
  {
    SCOPED_TRACE(smoothing);
    EdgePatch patch(1, 1.5);
    VyrQelStNode* a = patch.a;
    VyrQelStNode* b = patch.b;
    VyrQelStNode* d = patch.d;
    VyrQelStCombine combine(patch.test.studio);
    combine.SetObject(patch.edge);
    ASSERT_EQ(combine.TopologicalStatus(), VyrQelStOpTopologicallyValid);
    ASSERT_EQ(combine.GeometricalStatus(0, 0, 1, &strict, smoothing),
              smoothing ? VyrQelStOpValid : VyrQelStOpGeometricallyInvalid);
    if (!smoothing)
    {
      EXPECT_EQ(VyrTestCountFaces(patch.face, 4), 4);
      continue;
    }
    int count = 0;
    ASSERT_EQ(combine.Execute(count, nullptr), S_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(VyrTestCountFaces(patch.face, 4), 2);
    // The smoothing draws in the two corners on the axis; the others stay.
    EXPECT_GT(a->GetPosition()->GetCoordinates()[0], -1.4);
    EXPECT_LT(d->GetPosition()->GetCoordinates()[0], 1.4);
    EXPECT_DOUBLE_EQ(b->GetPosition()->GetCoordinates()[1], 1.5);
    ExpectStudioSound(*patch.test.studio);
  }
}
