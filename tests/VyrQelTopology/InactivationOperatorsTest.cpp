/*
 * Checks the operators that switch off or delete faces, holes, edges, vertices and inclusions, by
 * the codes they return and by what is left in the topology. Most tests share a box that the
 * fixture puts in the load step as a solid; they set flags, steps or activation by hand, run an
 * operator or one of its static tests, then count faces, edges and vertices. A face's edge uses
 * must be forgotten by the fixture before that face is deleted. The last test loads its own body
 * of two nested boxes, because an inclusion needs a second closed solid.
 */
#include "../VyrQelTopologyBase/LoadedBox.h"
#include "TopologyFixture.h"
#include "VyrBodyBuilder.h"
#include "VyrMathBox.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperDeleteFaces.h"
#include "VyrQelTopOperInactivateEdge.h"
#include "VyrQelTopOperInactivateHole.h"
#include "VyrQelTopOperInactivateInclusions.h"
#include "VyrQelTopOperInactivateVertex.h"
#include "VyrQelTopOperatorLoad.h"
#include "VyrQelTopVertex.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

namespace
{
// Makes an operator of the given type, held by the handle and tied to the topology before it is
// returned, so a caller has only operands to set or a reset to do before Check or Execute.
template <class Operator>
VyrHandle<Operator> Bound(VyrIQelTopology* topology)
{
  VyrHandle<Operator> oper;
  oper.Attach(new Operator());
  oper->SetTopology(topology);
  return oper;
}

// The box after the load: step 10, a solid, its topology size taken from the body.
class LoadedSolid : public ::testing::Test
{
protected:
  // A fatal failure here makes GoogleTest skip the test body, so the tests use the box, its
  // manager and its sizes without checking them again.
  void SetUp() override
  {
    ASSERT_TRUE(box.Built());
    // The step decides what the operators accept: the search for inclusions, for one, is refused
    // once the step is VyrQelStepTopologyComputed.
    box.manager->SetStep(VyrQelStepTopologyDefinition);
    box.manager->SetSupportDimension(3);
    ASSERT_NE(box.manager->GetMeshSpecs(), nullptr);
    box.manager->GetMeshSpecs()->LoadParameters();
    ASSERT_GT(box.manager->GetMeshSpecs()->GetMaxSize(), 0.0);
  }

  // The two faces that share the box's first edge.
  void FacesOfFirstEdge(VyrQelTopFace*& first, VyrQelTopFace*& second)
  {
    // Both outputs start at null because the loop below uses first to tell whether it has had a
    // hit; a caller that asserts second is not null has proved both.
    first = second = nullptr;
    VyrQelTopEdge* edge = box.edges.at(box.CadEdge(1));
    // IsEdgeIn answers with a position, so 0 is a hit and only a negative value is a miss. The
    // first hit goes to first and a later one to second, in the order of box.faces.
    for (auto& [cadFace, face] : box.faces)
      if (face->GetFirstContour()->IsEdgeIn(edge, 0) >= 0)
        (first ? second : first) = face;
  }

  // The deletion hands the uses of a face back with the edges' references, which the fixture took
  // over at creation: it must not release them again.
  void ForgetUsesOf(VyrQelTopFace* face)
  {
    VyrQelTopFaceContour* contour = face->GetFirstContour();
    // This has to run while the contour still lists its components, so before the deletion. The
    // inner loop takes each entry by reference: that is what lets it null the fixture's own
    // pointer and not a copy.
    for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
      for (VyrQelTopEdgeUse*& use : box.uses)
        if (use == contour->GetComponentAt(i))
          use = nullptr;
  }

  // GoogleTest builds a new fixture for each test, so a test may delete faces or leave the step
  // and flags changed without touching the next one.
  LoadedBox box{false};
};
}  // namespace

// The box starts with 6 faces, 12 edges and 8 vertices. An edge goes only when it loses its last
// use: the first deletion takes the shared edge from two uses to one, the second from one to none,
// which gives 12 and then 11 edges.
TEST_F(LoadedSolid, DeletingTwoFacesDeletesTheirSharedEdgeWithTheSecond)
{
  VyrQelTopFace* first = nullptr;
  VyrQelTopFace* second = nullptr;
  FacesOfFirstEdge(first, second);
  ASSERT_NE(second, nullptr);
  VyrQelTopEdge* shared = box.edges.at(box.CadEdge(1));
  // The tag is copied while the edge exists, since after the second deletion the edge can only be
  // asked for by its number and not through the pointer.
  const unsigned sharedTag = shared->GetTag();

  ForgetUsesOf(first);
  ForgetUsesOf(second);
  VyrQelListOfTopologicalObject faces;
  faces.Append(first);
  ASSERT_EQ(VyrQelTopOperInactivateInclusions::DeleteFaces(faces, 0), S_OK);
  ExpectTopologySound(*box.manager);
  EXPECT_EQ(box.manager->GetNumberOfFace(), 5);
  EXPECT_EQ(box.manager->GetNumberOfEdge(), 12);  // every edge of the first face still bounds another
  EXPECT_EQ(shared->GetNumberOfEdgeUse(), 1);

  // The list is emptied before it is used again, so that the second call does not name the face
  // already deleted.
  faces.RemoveAll();
  faces.Append(second);
  ASSERT_EQ(VyrQelTopOperInactivateInclusions::DeleteFaces(faces, 0), S_OK);
  ExpectTopologySound(*box.manager);
  EXPECT_EQ(box.manager->GetNumberOfFace(), 4);
  EXPECT_EQ(box.manager->GetNumberOfEdge(), 11);
  EXPECT_EQ(box.manager->GetObjectFromStreamNumber(sharedTag), nullptr);
  // Both ends of the shared edge still have two other edges: no vertex goes.
  EXPECT_EQ(box.manager->GetNumberOfVertex(), 8);

  // An empty list is a success with nothing to do here, whereas the deletion operator's own Check
  // answers S_FALSE to one.
  faces.RemoveAll();
  EXPECT_EQ(VyrQelTopOperInactivateInclusions::DeleteFaces(faces, 0), S_OK);
}

// A face that the list names twice is deleted once, and its neighbours stay.
TEST_F(LoadedSolid, AFaceListedTwiceIsDeletedOnce)
{
  VyrQelTopFace* first = nullptr;
  VyrQelTopFace* second = nullptr;
  FacesOfFirstEdge(first, second);
  ASSERT_NE(first, nullptr);
  ForgetUsesOf(first);
  VyrQelListOfTopologicalObject faces;
  faces.Append(first);
  faces.Append(first);
  // The counts below are those of a single deletion: 6 - 1 = 5 faces, with the 12 edges and 8
  // vertices still held by the five that remain.
  ASSERT_EQ(VyrQelTopOperInactivateInclusions::DeleteFaces(faces, 0), S_OK);
  ExpectTopologySound(*box.manager);
  EXPECT_EQ(box.manager->GetNumberOfFace(), 5);
  EXPECT_EQ(box.manager->GetNumberOfEdge(), 12);
  EXPECT_EQ(box.manager->GetNumberOfVertex(), 8);
}

// Drives the deletion operator itself, first with no face and then with all six. Once both faces
// of an edge are gone the edge has no use left, and once its edges are gone a vertex goes too, so
// all three counts fall to 0.
TEST_F(LoadedSolid, DeletingEveryFaceLeavesNothing)
{
  VyrHandle<VyrQelTopOperDeleteFaces> deletion = Bound<VyrQelTopOperDeleteFaces>(&box.topology);
  VyrQelListOfTopologicalObject none;
  deletion->SetFaces(none);
  // S_FALSE is a success code in COM, so SUCCEEDED would not tell it from S_OK; the comparison has
  // to be with the exact value.
  EXPECT_EQ(deletion->Check(), S_FALSE);

  VyrQelListOfTopologicalObject faces;
  for (auto& [cadFace, face] : box.faces)
  {
    // All the uses are forgotten in this loop, before the one Execute that deletes the six faces
    // together.
    ForgetUsesOf(face);
    faces.Append(face);
  }
  deletion->SetFaces(faces);
  ASSERT_EQ(deletion->Check(), S_OK);
  ASSERT_EQ(deletion->Execute(), S_OK);
  ExpectTopologySound(*box.manager);
  EXPECT_EQ(box.manager->GetNumberOfFace(), 0);
  EXPECT_EQ(box.manager->GetNumberOfEdge(), 0);
  EXPECT_EQ(box.manager->GetNumberOfVertex(), 0);
}

TEST_F(LoadedSolid, OneConnexComponentHoldsNoInclusion)
{
  VyrHandle<VyrQelTopOperInactivateInclusions> inclusions =
      Bound<VyrQelTopOperInactivateInclusions>(&box.topology);
  inclusions->ResetOperator();
  ASSERT_EQ(inclusions->Check(), S_OK);
  ASSERT_EQ(inclusions->Execute(), S_OK);
  ExpectTopologySound(*box.manager);
  EXPECT_EQ(inclusions->GetNumberOfInclusions(), 0);
  EXPECT_EQ(box.manager->GetNumberOfFace(), 6);
  for (auto& [cadFace, face] : box.faces)
    EXPECT_EQ(face->GetConnexComponent(), 1);
  for (auto& [cadEdge, edge] : box.edges)
    EXPECT_EQ(edge->GetConnexComponent(), 1);

  // Outside the load step the search is refused.
  box.manager->SetStep(VyrQelStepTopologyComputed);
  // The operator is reset as before the first run, so the step is the only thing that differs
  // between the check that passed and this one.
  inclusions->ResetOperator();
  EXPECT_EQ(inclusions->Check(), E_FAIL);
}

TEST_F(LoadedSolid, TwoOpenSheetsOfTheBoxAreNoInclusions)
{
  // Only the top and the bottom stay active: two components, neither closed nor inside the other.
  for (auto& [cadFace, face] : box.faces)
  {
    VyrMathBox faceBox;
    face->Get3DBoundingBox(faceBox, 0.0);
    double xmin, xmax, ymin, ymax, zmin, zmax;
    faceBox.GetLimits(xmin, xmax, ymin, ymax, zmin, zmax);
    // A side face spans the height of the box in z, while the top and the bottom span next to
    // nothing, so 1.0 separates them as long as the box is higher than that.
    if (zmax - zmin > 1.0)
      face->SetNotActive();
  }
  VyrHandle<VyrQelTopOperInactivateInclusions> inclusions =
      Bound<VyrQelTopOperInactivateInclusions>(&box.topology);
  inclusions->ResetOperator();
  ASSERT_EQ(inclusions->Execute(), S_OK);
  EXPECT_EQ(inclusions->GetNumberOfInclusions(), 0);
  // The manager's count includes inactive faces: four of these six were switched off above.
  EXPECT_EQ(box.manager->GetNumberOfFace(), 6);
  ExpectTopologySound(*box.manager);
}

TEST_F(LoadedSolid, SuppressingAHoleSwitchesItsFaceOnOnce)
{
  VyrQelTopFace* face = box.faces.at(box.CadFace(1));
  VyrQelTopFaceContour* contour = face->GetFirstContour();
  ASSERT_EQ(contour->GetFace(), face);
  // The face stands in the hole, switched off.
  ASSERT_EQ(VyrQelTopOperInactivateHole::InactivateFace(face, 1, 0), 0);
  EXPECT_FALSE(face->IsActive());
  EXPECT_FALSE(contour->IsActive());
  ExpectTopologySound(*box.manager);

  VyrHandle<VyrQelTopOperInactivateHole> hole = Bound<VyrQelTopOperInactivateHole>(&box.topology);
  hole->SetOperands(contour, 0);
  ASSERT_EQ(hole->Execute(), S_OK);
  EXPECT_TRUE(face->IsActive());
  EXPECT_TRUE(contour->IsActive());
  EXPECT_TRUE(contour->HasStatus(VyrQelTopFaceContourStatus::HoleCleaned));
  ExpectTopologySound(*box.manager);

  // A cleaned contour is not suppressed again.
  hole->SetOperands(contour, 0);
  // The status HoleCleaned, left by the first run, is what marks the contour as done; the refusal
  // leaves the face on.
  EXPECT_EQ(hole->Check(), E_FAIL);
  EXPECT_EQ(hole->Execute(), E_FAIL);
  EXPECT_TRUE(face->IsActive());

  // A missing contour is told apart from a refused one: E_INVALIDARG against E_FAIL.
  hole->SetOperands(nullptr, 0);
  EXPECT_EQ(hole->InternalCheck(), E_INVALIDARG);
}

TEST_F(LoadedSolid, AHoleFaceWithoutTessellationFailsAfterItsContourWentOff)
{
  VyrQelTopFace* face = box.faces.at(box.CadFace(2));
  VyrQelTopFaceContour* contour = face->GetFirstContour();
  ASSERT_EQ(VyrQelTopOperInactivateHole::InactivateFace(face, 0, 0), 0);
  contour->SetActivation(1);
  // The tessellation is kept aside and given back on the last line. The checks in between are
  // EXPECTs, which do not leave the test, so a failure cannot skip that line.
  VyrQelTessFace* tessFace = face->GetTessFace();
  face->SetTessFace(nullptr);

  VyrHandle<VyrQelTopOperInactivateHole> hole = Bound<VyrQelTopOperInactivateHole>(&box.topology);
  hole->SetOperands(contour, 0);
  // The face passes no activation test any more: refused by the check.
  EXPECT_EQ(hole->Check(), E_FAIL);
  hole->SetOperands(contour, 0);
  // Run is called directly although Check has just refused. It fails as well, and the contour is
  // off afterwards: a failed run does not put the contour back on.
  EXPECT_EQ(hole->Run(), E_FAIL);
  EXPECT_FALSE(contour->IsActive());
  EXPECT_FALSE(face->IsActive());
  face->SetTessFace(tessFace);
}

TEST_F(LoadedSolid, TheLastActiveFaceIsNotSwitchedOff)
{
  VyrQelTopFace* last = nullptr;
  for (auto& [cadFace, face] : box.faces)
  {
    // The first face met is kept and the other five are switched off. The assertion can stand
    // without braces before the else because GoogleTest's macros do not capture an else that
    // follows them.
    if (last)
      ASSERT_EQ(VyrQelTopOperInactivateHole::InactivateFace(face, 0, 0), 0);
    else
      last = face;
  }
  EXPECT_FALSE(VyrQelTopOperInactivateHole::IsInActivable(last));
  // A return of 0 does not prove that the face went off: here the call answers 0 and leaves the
  // last face active, so a caller has to look at IsActive. Only the null face gets -1.
  EXPECT_EQ(VyrQelTopOperInactivateHole::InactivateFace(last, 1, 0), 0);
  EXPECT_TRUE(last->IsActive());
  EXPECT_EQ(VyrQelTopOperInactivateHole::InactivateFace(nullptr, 1, 0), -1);
}

TEST_F(LoadedSolid, AFaceSeesTheDomainThatCoversItExactly)
{
  VyrQelTopFace* face = box.faces.at(box.CadFace(3));
  EXPECT_EQ(face->GetEquivalentDomain(), nullptr);
  VyrQelTopDomainContour* contour = nullptr;
  VyrQelTopDomain* domain = box.DomainOn(face, contour);
  ASSERT_NE(domain, nullptr);
  EXPECT_EQ(face->GetEquivalentDomain(), domain);
  // A domain that covers it no more is not its equivalent.
  contour->RemoveComponent(contour->GetComponentAt(0));
  // The answer follows the contour as it stands at the call: the domain found a moment ago is no
  // longer given once one component has been taken out.
  EXPECT_EQ(face->GetEquivalentDomain(), nullptr);
}

// Each block changes one condition and asks again, so a changed answer has one cause. The second
// argument turns on the rule about the last external edge of a component; the third, when 1,
// overlooks a temporary lock but not a permanent one.
TEST_F(LoadedSolid, TheEdgeTestsFollowTheStepStatusAndComponent)
{
  VyrQelTopEdge* edge = box.edges.at(box.CadEdge(1));
  VyrQelTopEdge* other = box.edges.at(box.CadEdge(2));
  for (VyrQelTopEdge* each : {edge, other})
    each->SetNotFlag(VyrQelTopStatus::External);
  EXPECT_FALSE(VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(edge, 1, 0));
  edge->SetFlag(VyrQelTopStatus::External);
  edge->SetFlag(VyrQelTopEdgeStatus::Double);
  EXPECT_TRUE(VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(edge, 1, 0));
  edge->SetFlag(VyrQelTopStatus::Constraint);
  EXPECT_FALSE(VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(edge, 1, 0));
  // Cleared again, or the constraint would refuse the edge in the blocks below and hide what they
  // test.
  edge->SetNotFlag(VyrQelTopStatus::Constraint);

  // Locks count while the simplifications run; the temporary one not after the mesh.
  edge->SetFlag(VyrQelTopStatus::TemporarilyLocked);
  box.manager->SetStep(VyrQelStepSimplificationRunning);
  EXPECT_FALSE(VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(edge, 1, 0));
  EXPECT_TRUE(VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(edge, 1, 1));
  box.manager->SetStep(VyrQelStepPostMeshSimplificationRunning);
  EXPECT_TRUE(VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(edge, 1, 0));
  edge->SetFlag(VyrQelTopStatus::PermanentlyLocked);
  EXPECT_FALSE(VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(edge, 1, 1));
  edge->SetNotFlag(VyrQelTopStatus::PermanentlyLocked);
  // TemporarilyLocked is still set from here on. The edge can pass below all the same, because
  // that lock does not count in the definition step.
  box.manager->SetStep(VyrQelStepTopologyDefinition);

  // Never the last active external edge of its connex component.
  for (auto& [cadEdge, each] : box.edges)
    each->SetConnexComponent(each == edge || each == other ? 5 : 1);
  // Component 5 holds just the two edges and only one of them is external, so the edge is the last
  // and is refused. With the second argument 0 the rule is not applied, and once the other edge is
  // external too there are two and the edge may go.
  EXPECT_FALSE(VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(edge, 1, 0));
  EXPECT_TRUE(VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(edge, 0, 0));
  other->SetFlag(VyrQelTopStatus::External);
  EXPECT_TRUE(VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(edge, 1, 0));

  // The quick test: an unconstrained end lets a cut edge go at the load step only.
  edge->SetFlag(VyrQelTopEdgeStatus::CurvatureCut);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  ASSERT_NE(end, nullptr);
  // The flag is put on one end only; the edge itself keeps the cut status set above.
  end->SetFlag(VyrQelTopStatus::Unconstraint);
  EXPECT_TRUE(VyrQelTopOperInactivateEdge::IsInactivable(edge));
  // The modifier's geometric test of an edge is the same quick test.
  EXPECT_EQ(VyrQelTopModifier::IsGeometricallyInactivable(edge), 1);
  box.manager->SetStep(VyrQelStepTopologyComputed);
  EXPECT_FALSE(VyrQelTopOperInactivateEdge::IsInactivable(edge));
  EXPECT_EQ(VyrQelTopModifier::IsGeometricallyInactivable(edge), 0);
  // A null edge is simply not inactivable: the quick test answers false, with no error code.
  EXPECT_FALSE(VyrQelTopOperInactivateEdge::IsInactivable(nullptr));
}

TEST_F(LoadedSolid, AnEdgeThatFailsTheTopologicalTestIsRefused)
{
  VyrQelTopEdge* edge = box.edges.at(box.CadEdge(3));
  edge->SetNotFlag(VyrQelTopEdgeStatus::Double);
  VyrHandle<VyrQelTopOperInactivateEdge> inactivation = Bound<VyrQelTopOperInactivateEdge>(&box.topology);
  // The third operand asks for the topological test. The same edge, not marked Double, is refused
  // with 1 and accepted with 0. InternalCheck only judges, so the edge is still active at the end.
  inactivation->SetOperands(edge, 0, 1);
  EXPECT_EQ(inactivation->InternalCheck(), E_FAIL);
  inactivation->SetOperands(edge, 0, 0);
  EXPECT_EQ(inactivation->InternalCheck(), S_OK);
  inactivation->SetOperands(nullptr, 0, 1);
  EXPECT_EQ(inactivation->InternalCheck(), E_INVALIDARG);
  EXPECT_TRUE(edge->IsActive());
  ExpectTopologySound(*box.manager);
}

TEST_F(LoadedSolid, AVertexCountsItsActiveExternalEdges)
{
  VyrQelTopVertex* corner = box.vertices.at(box.CadVertex(1));
  for (auto& [cadEdge, edge] : box.edges)
    edge->SetFlag(VyrQelTopStatus::External);
  corner->SetFlag(VyrQelTopStatus::External);
  VyrQelTopEdge* first = nullptr;
  VyrQelTopEdge* second = nullptr;
  // A box corner joins three edges: the outputs mean nothing then.
  EXPECT_EQ(VyrQelTopOperInactivateVertex::GetActiveEdges(corner, first, second), 3);
  // With three active edges two outputs cannot name them all, so the count has to be read before
  // the pointers.
  EXPECT_EQ(first, nullptr);

  VyrQelListOfTopologicalObject edges;
  corner->GetConnected(VyrQelTopologicalDimension::Edge, edges, 0, 0);
  ASSERT_EQ(edges.Size(), 3);
  edges.GetFastAt(0)->SetNotActive();
  EXPECT_EQ(VyrQelTopOperInactivateVertex::GetActiveEdges(corner, first, second), 2);
  EXPECT_NE(first, nullptr);
  EXPECT_NE(second, nullptr);
  EXPECT_NE(first, second);

  corner->SetNotFlag(VyrQelTopStatus::External);
  // The vertex must be external itself, or none of its edges count. The pointer still held an edge
  // from the call before, so the null below shows that the function resets its output.
  EXPECT_EQ(VyrQelTopOperInactivateVertex::GetActiveEdges(corner, first, second), 0);
  EXPECT_EQ(first, nullptr);

  VyrHandle<VyrQelTopOperInactivateVertex> inactivation = Bound<VyrQelTopOperInactivateVertex>(&box.topology);
  inactivation->SetOperands(nullptr, 0);
  EXPECT_EQ(inactivation->InternalCheck(), E_INVALIDARG);
}

// A closed solid inside another, smaller than the topology size, is an inclusion whose faces go with
// their edges and vertices; a larger one stays, though it is counted as an inclusion.
TEST(InclusionsOperator, ASmallClosedSolidInsideAnotherIsDeletedALargerOneStays)
{
  // The two sides lie on either side of the topology size, which is asserted further down to be
  // between 0.2 and 20. The small box is deleted and leaves 6 faces, the large one stays and
  // leaves 12.
  const struct
  {
    const char* name;
    double side;
    int facesLeft;
  } cases[] = {
      {"small inner box", 0.2, 6},
      {"large inner box", 20.0, 12},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    // The inner box runs from 40 to 40.2 or to 60, so in both cases it lies wholly inside the
    // outer one, which runs from 0 to 100.
    const double far = 40.0 + c.side;
    VyrBody_var body = VyrBodyBuilder::Boxes(
        {{{{0.0, 0.0, 0.0}, {100.0, 100.0, 100.0}}}, {{{40.0, 40.0, 40.0}, {far, far, far}}}});
    ASSERT_NE(body.operator->(), nullptr);
    VyrTestTopologyOf solids(body, 0.05, 5.0, false);
    ASSERT_EQ(solids.initialized, S_OK);
    VyrHandle<VyrQelTopOperatorLoad> load = Bound<VyrQelTopOperatorLoad>(&solids.topology);
    ASSERT_EQ(load->Execute(), S_OK);
    VyrQelTopManager& manager = *solids.manager;
    // Here the dimension comes from the load operator, where the fixture sets it by hand.
    ASSERT_EQ(manager.GetSupportDimension(), 3);
    manager.GetMeshSpecs()->LoadParameters();
    const double size = manager.GetMeshSpecs()->GetMaxSize();
    // Without these two bounds a changed topology size could put both boxes on the same side of
    // the limit, and one of the cases would no longer test what its name says.
    ASSERT_GT(size, 0.2);
    ASSERT_LT(size, 20.0);
    ASSERT_EQ(manager.GetNumberOfFace(), 12);

    VyrHandle<VyrQelTopOperInactivateInclusions> inclusions =
        Bound<VyrQelTopOperInactivateInclusions>(&solids.topology);
    inclusions->ResetOperator();
    ASSERT_EQ(inclusions->Execute(), S_OK);
    EXPECT_EQ(inclusions->GetNumberOfInclusions(), 1);
    // Both boxes are counted as one inclusion, but only the small one is inactivated, so the two
    // counters differ in the second case: 1 found, 0 inactivated.
    EXPECT_EQ(inclusions->GetNumberOfInactivated(), c.facesLeft == 6 ? 1 : 0);
    EXPECT_EQ(manager.GetNumberOfFace(), c.facesLeft);
    // A box has 2 edges and 4/3 vertices per face: 6 faces give 12 edges and 8 vertices, 12 faces
    // give 24 and 16. The product is formed before the division by 3, which keeps the integer
    // result exact.
    EXPECT_EQ(manager.GetNumberOfEdge(), 2 * c.facesLeft);
    EXPECT_EQ(manager.GetNumberOfVertex(), 4 * c.facesLeft / 3);
    ExpectTopologySound(manager);
  }
}
