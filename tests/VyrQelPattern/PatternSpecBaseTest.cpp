// The pattern specification base: whether its face can take the pattern (state, corners, domain),
// the conditions it imposes on its boundary edges, its loop in sides and its work partition.
#include "PatternSpecFace.h"

#include "VyrError.h"
#include "VyrIQelStSpec.h"
#include "VyrObject.h"
#include "VyrQelErrorServices.h"
#include "VyrQelExtIStSpec.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStSpecState.h"
#include "VyrQelStudioBase.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A pattern specification on the fixture's face, in its studio.
TestPatternSpec* NewSpec(PatternSpecFace& plate, int nbCorners = 4)
{
  // The new specification carries its creator's reference, which passes to the caller: each test
  // that calls this ends with spec->Release().
  auto* spec = new TestPatternSpec(nbCorners);
  spec->SetStudio(plate.test.studio);
  VyrQelStListOfPartitions support(10);
  support.Add(plate.face);
  spec->SetPartitions(support);
  return spec;
}

// A boundary-layer specification of the late type made active on the edge.
VyrIQelStSpec* ActiveSpecOn(PatternSpecFace& plate, VyrQelExtIStPartition1D* edge, const char* lateType)
{
  // The interface pointer asked for here brings a reference of its own, so the host's can be
  // dropped at once. If the late type does not give the interface, found stays null and the caller
  // gets nullptr.
  auto* host = new VyrObject(lateType);
  void* found = nullptr;
  host->QueryInterface(IID_VyrIQelStSpec, &found);
  host->Release();
  auto* spec = static_cast<VyrIQelStSpec*>(found);
  if (!spec)
    return nullptr;
  // SetStudio is reached through the implementation class, so the late type has to be one whose
  // implementation derives from VyrQelExtIStSpec.
  dynamic_cast<VyrQelExtIStSpec*>(spec->GetImpl())->SetStudio(plate.test.studio);
  VyrQelStListOfPartitions around(10);
  around.Add(edge);
  spec->SetPartitions(around);
  // The specification is first attached to the edge, then chosen as its active one. A caller that
  // wants the edge free again calls RemoveSpec before it releases its own reference.
  edge->AddSpec(spec);
  edge->ActiveSpec(spec);
  return spec;
}
}  // namespace

TEST(PatternSpecBase, AFourCorneredFaceIsApplicableAndTakesItsBoundaryEdges)
{
  PatternSpecFace plate;
  TestPatternSpec* spec = NewSpec(plate);
  ASSERT_EQ(spec->SetLocalSpecification(VyrUnicodeString("Corners"), plate.cornerList), S_OK);
  // Starting from Undetermined shows that Valid was written by the call.
  VyrQelStSpecState state = VyrQelStSpecUndetermined;
  EXPECT_EQ(spec->ComputeState(state), S_OK);
  EXPECT_EQ(state, VyrQelStSpecValid);
  // An impacting specification holds the face and its four edges.
  VyrQelStListOfPartitions partitions(10);
  // NewSpec handed over the face alone. The edges are expected because TestPatternSpec passes
  // notImpacting = 0 by default.
  ASSERT_EQ(spec->GetPartitions(partitions), S_OK);
  EXPECT_EQ(partitions.GetNumberOf(), 5);
  for (VyrQelExtIStPartition1D* edge : plate.edges)
    EXPECT_TRUE(partitions.IsIn(edge));

  // The stored corners are kept as they are.
  EXPECT_EQ(spec->CheckCorners(plate.face), S_OK);
  VyrQelStListOfPartitions corners(10);
  spec->GetLocalSpecification(VyrUnicodeString("Corners"), corners);
  ASSERT_EQ(corners.GetNumberOf(), 4);
  // Compared index by index, so the order of the given corners has to survive too, not just their
  // presence.
  for (int c = 0; c < 4; ++c)
    EXPECT_EQ(corners[c], plate.corners[static_cast<std::size_t>(c)]);
  spec->Release();
}

TEST(PatternSpecBase, CornersAndLayersAreChecked)
{
  PatternSpecFace plate;
  struct Case
  {
    const char* name;
    int nbCorners;
    // A negative value means that a count of zero is really set, since 0 already means leaving the
    // attribute out: -1 becomes layers = 0 below and must give E_FAIL.
    int nbLayers;  // 0: not set
    bool cornerOfAnotherFace;
    HRESULT result;
  };
  // The three layer cases expect no corners, so that the layer count alone decides their result;
  // the last case leaves the layers unset so that the foreign corner alone decides.
  for (const Case& c : {Case{"no corner expected", 0, 0, false, S_OK}, Case{"one layer", 0, 1, false, S_OK},
                        Case{"no layer", 0, -1, false, E_FAIL},
                        Case{"a corner that does not bound the face", 4, 0, true, E_FAIL}})
  {
    SCOPED_TRACE(c.name);
    TestPatternSpec* spec = NewSpec(plate, c.nbCorners);
    const double size = 5.0;
    spec->SetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size);
    if (c.nbLayers != 0)
    {
      const int layers = c.nbLayers < 0 ? 0 : c.nbLayers;
      spec->SetLocalSpecification(VyrUnicodeString("NbLayers"), 1, &layers);
    }
    if (c.cornerOfAnotherFace)
    {
      // The list is copied because plate is shared by all the cases, and its own corner list must
      // stay whole. The replacement stands at (5, 5), inside the 40 by 20 rectangle, and bounds no
      // edge. Its tag 900 is well above those Build gives out, which start at 101.
      VyrQelStListOfPartitions corners(plate.cornerList);
      corners.Replace(3, plate.Vertex(900, {5.0, 5.0}));
      spec->SetLocalSpecification(VyrUnicodeString("Corners"), corners);
    }
    EXPECT_EQ(spec->CheckCorners(plate.face), c.result);
    spec->Release();
  }

  // Without corners given, the face's own are found and kept; without any size none can be.
  {
    TestPatternSpec* spec = NewSpec(plate, 4);
    const double size = 5.0;
    spec->SetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size);
    EXPECT_EQ(spec->CheckCorners(plate.face), S_OK);
    VyrQelStListOfPartitions corners(10);
    spec->GetLocalSpecification(VyrUnicodeString("Corners"), corners);
    ASSERT_EQ(corners.GetNumberOf(), 4);
    // Corners the specification finds by itself are tested for presence only; their order is left
    // open here.
    for (VyrQelExtIStPartition0D* corner : plate.corners)
      EXPECT_TRUE(corners.IsIn(corner));
    spec->Release();
  }
  {
    TestPatternSpec* spec = NewSpec(plate, 4);
    // This specification has no SizeValue, so with the studio's size at zero there is nothing left
    // to search corners with. The size is put back afterwards because the studio belongs to the
    // shared plate.
    plate.test.studio->SetMeshSize(0.0);
    EXPECT_EQ(spec->CheckCorners(plate.face), E_FAIL);
    plate.test.studio->SetMeshSize(PatternSpecFace::kMeshSize);
    spec->Release();
  }
}

TEST(PatternSpecBase, ABoundaryLayerOnAnEdgeForbidsThePatternAndSaysWhy)
{
  PatternSpecFace plate;
  VyrIQelStSpec* layers = ActiveSpecOn(plate, plate.edges[1], "VyrQelStudioBoundaryLayerSpec");
  ASSERT_NE(layers, nullptr);
  TestPatternSpec* spec = NewSpec(plate);
  spec->SetLocalSpecification(VyrUnicodeString("Corners"), plate.cornerList);
  // The reported errors are kept outside the specification, so the list is emptied first;
  // otherwise the count of one below could include errors reported earlier.
  VyrQelErrorServices::ClearReportedErrors();
  VyrQelStSpecState state = VyrQelStSpecUndetermined;
  // The return value tells only that the state could be computed. The refusal itself comes back in
  // state, so S_OK goes together with Invalid.
  EXPECT_EQ(spec->ComputeState(state), S_OK);
  EXPECT_EQ(state, VyrQelStSpecInvalid);
  const std::vector<VyrError*> errors = VyrQelErrorServices::GetReportedErrors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0]->GetKey(), "MeshAroundHoleERR_0003");
  EXPECT_EQ(errors[0]->GetCatalog(), "VyrQelStudioError");
  VyrUnicodeString name;
  layers->GetName(name);
  ASSERT_FALSE(errors[0]->GetNLSDiagnosticParams().empty());
  // The first parameter of the message names the specification in the way; one without a name is
  // replaced by a fixed text.
  EXPECT_EQ(errors[0]->GetNLSDiagnosticParams()[0],
            name.IsEmpty() ? VyrUnicodeString("Mesh boundary layer specification") : name);
  // Emptied again because the second half of the test expects no error at all.
  VyrQelErrorServices::ClearReportedErrors();
  spec->Release();

  // The object form of a boundary layer stands in the way only around a hole.
  plate.edges[1]->RemoveSpec(layers, 0);
  layers->Release();
  VyrIQelStSpec* object = ActiveSpecOn(plate, plate.edges[1], "VyrQelStudioBoundaryLayerSpecObj");
  ASSERT_NE(object, nullptr);
  TestPatternSpec* beside = NewSpec(plate);
  beside->SetLocalSpecification(VyrUnicodeString("Corners"), plate.cornerList);
  // state still holds Invalid from the first half, so Valid can only come from this call.
  EXPECT_EQ(beside->ComputeState(state), S_OK);
  EXPECT_EQ(state, VyrQelStSpecValid);
  EXPECT_TRUE(VyrQelErrorServices::GetReportedErrors().empty());
  beside->Release();
  plate.edges[1]->RemoveSpec(object, 0);
  object->Release();
}

TEST(PatternSpecBase, TheEdgeConditionIsTheImposedCountOfTheEdge)
{
  PatternSpecFace plate;
  TestPatternSpec* spec = NewSpec(plate);
  VyrQelStSpecCondition condition;
  // Before any count is computed an edge cannot be answered.
  EXPECT_EQ(spec->ComputeMeshCondition(plate.edges[0], condition), E_FAIL);
  // The counts follow the loop, one for each edge: 8 on the sides of length 40 and 4 on those of
  // length 20, which is 40 / 5 and 20 / 5 at the fixture's mesh size. Impose fails if their number
  // differs from that of the edges.
  ASSERT_EQ(spec->Impose(plate.face, plate.cornerList, {8, 4, 8, 4}), S_OK);

  EXPECT_EQ(spec->ComputeMeshCondition(plate.face, condition), S_OK);
  EXPECT_EQ(condition.Kind, VyrQelStConditionExclusive);
  for (int e = 0; e < 4; ++e)
  {
    EXPECT_EQ(spec->ComputeMeshCondition(plate.edges[static_cast<std::size_t>(e)], condition), S_OK);
    EXPECT_EQ(condition.Kind, VyrQelStConditionShared);
    EXPECT_EQ(condition.NbElements, e % 2 == 0 ? 8 : 4);
  }
  // A second fixture has edges with the same tags and positions as the first, yet they get no
  // condition: an edge counts only if it is itself in the loop. NbElements is set to 9 beforehand
  // to show that it is brought back to 0.
  PatternSpecFace other;
  condition.NbElements = 9;
  EXPECT_EQ(spec->ComputeMeshCondition(other.edges[0], condition), S_OK);
  EXPECT_EQ(condition.Kind, VyrQelStConditionNone);
  EXPECT_EQ(condition.NbElements, 0);
  EXPECT_EQ(spec->ComputeMeshCondition(plate.corners[0], condition), S_OK);
  EXPECT_EQ(condition.Kind, VyrQelStConditionNone);
  EXPECT_EQ(spec->ComputeMeshCondition(nullptr, condition), E_INVALIDARG);

  // Reset: no counts any more.
  EXPECT_EQ(spec->ResetComputation(), S_OK);
  EXPECT_EQ(spec->ComputeMeshCondition(plate.edges[0], condition), E_FAIL);
  spec->Release();
}

TEST(PatternSpecBase, TheLoopIsCutIntoSidesAtTheCornersWithEachEdgesDirection)
{
  for (const bool reversed : {false, true})
  {
    SCOPED_TRACE(reversed ? "side 2 against the loop" : "side 2 along the loop");
    // The cut lies 15 from corner 2, at x = 40 - 15 = 25, which makes five edges, two of them on
    // side 2.
    PatternSpecFace plate({.split = 15.0, .reverseSide2 = reversed});
    TestPatternSpec* spec = NewSpec(plate);
    ASSERT_EQ(spec->OrderBoundaryLoop(plate.face, plate.cornerList, 4), S_OK);
    ASSERT_EQ(spec->NbSides(), 4);
    // Side k runs from SideStart(k) up to, but not including, SideStart(k + 1). Side 2 thus holds
    // edges 2 and 3, and the fifth entry is the total of five edges.
    EXPECT_EQ(std::vector<int>({spec->SideStart(0), spec->SideStart(1), spec->SideStart(2), spec->SideStart(3),
                                spec->SideStart(4)}),
              (std::vector<int>{0, 1, 2, 4, 5}));
    for (int e = 0; e < spec->NbLoopEdges(); ++e)
    {
      const bool onSide2 = e == 2 || e == 3;
      EXPECT_EQ(spec->Orientation(e) < 0, onSide2 && reversed) << "edge " << e;
    }
    // A loop of another side count than the pattern's is refused.
    VyrQelStListOfPartitions three(plate.cornerList);
    three.Remove(plate.corners[3], 1);
    EXPECT_EQ(spec->OrderBoundaryLoop(plate.face, three, 4), E_FAIL);
    spec->Release();
  }
}

TEST(PatternSpecBase, TheWorkPartitionIsBuiltOnceAndReleasedOnce)
{
  PatternSpecFace plate;
  TestPatternSpec* spec = NewSpec(plate);
  ASSERT_EQ(spec->Impose(plate.face, plate.cornerList, {8, 4, 8, 4}), S_OK);
  EXPECT_EQ(spec->BuildWorkPartition(plate.face), S_OK);
  // S_FALSE is a success code in COM, so the exact value has to be compared: it alone tells a
  // repeated call from the one that did the work.
  EXPECT_EQ(spec->BuildWorkPartition(plate.face), S_FALSE);
  EXPECT_EQ(spec->ReleaseWorkPartition(), S_OK);
  EXPECT_EQ(spec->ReleaseWorkPartition(), S_FALSE);
  spec->Release();
}

TEST(PatternSpecBase, TheDomainCheckGivesTheCorners)
{
  PatternSpecFace plate;
  TestPatternSpec* spec = NewSpec(plate);
  const double size = 5.0;
  spec->SetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size);
  VyrQelStListOfPartitions corners(10);
  // The odd starting value proves that the call writes status.
  int status = 7;
  EXPECT_EQ(spec->CheckDomain(plate.face, 1, corners, status), S_OK);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(corners.GetNumberOf(), 4);
  for (VyrQelExtIStPartition0D* corner : plate.corners)
    EXPECT_TRUE(corners.IsIn(corner));
  EXPECT_EQ(spec->CheckDomain(nullptr, 1, corners, status), E_INVALIDARG);
  spec->Release();
}

TEST(PatternSpecBase, ACrackedFaceIsRefusedAndSaidSoOnlyWhenAsked)
{
  // The rectangle's face with an edge from its first corner into the face, run there and back: a
  // crack. The domain check refuses it, and reports it only when asked; the face cannot take a
  // pattern.
  PatternSpecFace plate;
  VyrQelExtIStPartition0D* tip = plate.Vertex(900, {10.0, 10.0});
  VyrQelExtIStPartition1D* crack = plate.Line(901, plate.corners[0], tip, {0.0, 0.0}, {10.0, 10.0});
  // The four sides bring the loop back to corner 0, where the crack starts. Listing the same edge
  // twice, with +1 and then -1, goes to the tip and back, so the face has six boundary entries but
  // five distinct edges.
  std::vector<VyrIQelStPartition*> fathers(plate.edges.begin(), plate.edges.end());
  std::vector<int> orientations(fathers.size(), 1);
  fathers.push_back(crack);
  orientations.push_back(1);
  fathers.push_back(crack);
  orientations.push_back(-1);
  auto* cracked = new VyrQelExtIStPartition2D();
  cracked->SetTag(902);
  cracked->Initialize(plate.test.studio, static_cast<unsigned int>(fathers.size()), fathers.data(),
                      orientations.data());
  // The pointer is still used below, as the fixture's own partitions are after their release, so
  // it does not rely on the creator's reference.
  cracked->Release();

  for (const int report : {1, 0})
  {
    SCOPED_TRACE(report ? "reported" : "not reported");
    auto* spec = new TestPatternSpec(4);
    spec->SetStudio(plate.test.studio);
    VyrQelStListOfPartitions support(10);
    support.Add(cracked);
    spec->SetPartitions(support);
    const double size = 5.0;
    spec->SetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size);
    spec->SetLocalSpecification(VyrUnicodeString("Corners"), plate.cornerList);
    VyrQelErrorServices::ClearReportedErrors();
    // The list goes in with four corners, so the count of 0 below shows that a refusal empties it.
    VyrQelStListOfPartitions corners(plate.cornerList);
    int status = 7;
    EXPECT_EQ(spec->CheckDomain(cracked, report, corners, status), E_FAIL);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(corners.GetNumberOf(), 0);
    const std::vector<VyrError*> errors = VyrQelErrorServices::GetReportedErrors();
    ASSERT_EQ(errors.size(), report ? 1u : 0u);
    if (report)
    {
      EXPECT_EQ(errors[0]->GetKey(), "DomainMesherERR_0002");
      EXPECT_EQ(errors[0]->GetCatalog(), "VyrQelStudioError");
    }
    VyrQelErrorServices::ClearReportedErrors();
    VyrQelStSpecState state = VyrQelStSpecUndetermined;
    EXPECT_EQ(spec->ComputeState(state), S_OK);
    EXPECT_EQ(state, VyrQelStSpecInvalid);
    spec->Release();
  }
}

TEST(PatternSpecBase, ABridgedFaceTakesOnlyAFourCorneredPattern)
{
  // The rectangle's loop from its first corner O, a bridge from O to a vertex I inside, and a loop
  // round I: the boundary runs out along the bridge, round the inner loop against its direction and
  // back. One bridge chain leaves the face to a pattern of four corners, O, I, I and O; a pattern of
  // three corners, or of none, cannot take it.
  PatternSpecFace plate;
  VyrQelExtIStPartition0D* o = plate.corners[0];
  VyrQelExtIStPartition0D* inside = plate.Vertex(900, {10.0, 10.0});
  VyrQelExtIStPartition1D* bridge = plate.Line(901, o, inside, {0.0, 0.0}, {10.0, 10.0});
  // Both ends are the same vertex and both curve points are (10, 10), so this loop exists in the
  // topology only and has no length.
  VyrQelExtIStPartition1D* inner = plate.Line(902, inside, inside, {10.0, 10.0}, {10.0, 10.0});
  std::vector<VyrIQelStPartition*> fathers(plate.edges.begin(), plate.edges.end());
  std::vector<int> orientations(fathers.size(), 1);
  // The order matters: the sides end at O, the bridge leads to I, the inner edge starts and ends
  // there, and the bridge leads back to O. That gives seven entries, 4 + 3.
  for (const auto& [father, orientation] :
       std::vector<std::pair<VyrIQelStPartition*, int>>{{bridge, 1}, {inner, -1}, {bridge, -1}})
  {
    fathers.push_back(father);
    orientations.push_back(orientation);
  }
  auto* bridged = new VyrQelExtIStPartition2D();
  bridged->SetTag(903);
  bridged->Initialize(plate.test.studio, static_cast<unsigned int>(fathers.size()), fathers.data(),
                      orientations.data());
  bridged->Release();

  for (const int nbCorners : {4, 3, 0})
  {
    SCOPED_TRACE(nbCorners);
    auto* spec = new TestPatternSpec(nbCorners);
    spec->SetStudio(plate.test.studio);
    VyrQelStListOfPartitions support(10);
    support.Add(bridged);
    spec->SetPartitions(support);
    const double size = 5.0;
    spec->SetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size);
    VyrQelStListOfPartitions corners(10);
    for (VyrIQelStPartition* corner : {o, inside, inside, o})
      corners.Add(corner);
    spec->SetLocalSpecification(VyrUnicodeString("Corners"), corners);
    VyrQelStSpecState state = VyrQelStSpecUndetermined;
    EXPECT_EQ(spec->ComputeState(state), S_OK);
    EXPECT_EQ(state, nbCorners == 4 ? VyrQelStSpecValid : VyrQelStSpecInvalid);
    spec->Release();
  }
}
