// The partitioning specification base (work studio, boundary counts offered to the neighbours, mesh
// counts, argument checks), the dart specification while its computation is not there to cut the
// face, and the dart rule's late types.
#include "VyrTestPatternFace.h"

#include "VyrEQelStDartRule.h"
#include "VyrEQelStDartSpec.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelRule.h"
#include "VyrIQelStSpec.h"
#include "VyrObject.h"
#include "VyrListPtr.h"
#include "VyrQelCriteriaSetServicesPrivate.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelRulesSet.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelExtIStSpec.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStPartitioningSpec.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStSpecState.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStIsoDistribution.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStPartitioningComputation.h"
#include "VyrQelStudioBase.h"
#include "VyrQelTessCurve.h"
#include "VyrRawCollint.h"
#include "VyrTestAnsweringStudio.h"
#include "VyrTestFlatStudio.h"
#include "VyrTestMeshPart.h"
#include "VyrTestBoundaryMesh.h"
#include "VyrTestBodies.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelTessSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// A partitioning spec whose work studio is the plain copy of its face: the counts it offers are
// then those of the copied boundary.
class CopyingSpec : public VyrQelStPartitioningSpec
{
public:
  HRESULT UpdateMesh(VyrIQelStPartition*) override { return S_OK; }
  HRESULT UpdateMeshInWorkStudio(VyrIQelStPartition* face, VyrIQelStudio*& workStudio) override
  {
    ++calls;
    return CreateWorkStudio(face, workStudio);
  }
  int calls = 0;
};

template <class Spec>
Spec* NewSpecOn(VyrTestPatternFace& plate, VyrIQelStPartition* second = nullptr)
{
  auto* spec = new Spec();
  spec->SetStudio(plate.flat.test.studio);
  VyrQelStListOfPartitions partitions(4);
  partitions.Add(plate.face);
  if (second)
    partitions.Add(second);
  spec->SetPartitions(partitions);
  return spec;
}

VyrIQelStPartition* Father(VyrIQelStPartition* face, unsigned int i)
{
  unsigned int n = 0;
  VyrIQelStPartition** fathers = face->GetFathers(n);
  return i < n ? fathers[i] : nullptr;
}
}  // namespace

// Sides of 4, 2, 4 and 2 segments: each boundary edge is offered with its own count, the face is
// exclusive, and one work studio serves every query until the counts are reset.
TEST(PartitioningSpec, EachBoundaryEdgeIsOfferedTheCountItsCopyCarries)
{
  VyrTestPatternFace plate(VyrTestPatternFace::Even(4, 2));
  ASSERT_TRUE(plate.flat.IsReady());
  CopyingSpec* spec = NewSpecOn<CopyingSpec>(plate);

  const int expected[4] = {4, 2, 4, 2};
  for (unsigned int side = 0; side < 4; ++side)
  {
    SCOPED_TRACE(side);
    VyrQelStSpecCondition condition;
    ASSERT_EQ(spec->ComputeMeshCondition(Father(plate.face, side), condition), S_OK);
    EXPECT_EQ(condition.Kind, VyrQelStConditionShared);
    EXPECT_EQ(condition.NbElements, expected[side]);
  }
  EXPECT_EQ(spec->calls, 1);

  VyrQelStSpecCondition onFace;
  onFace.NbElements = 9;
  ASSERT_EQ(spec->ComputeMeshCondition(plate.face, onFace), S_OK);
  EXPECT_EQ(onFace.Kind, VyrQelStConditionExclusive);
  EXPECT_EQ(onFace.NbElements, 0);
  VyrQelStSpecCondition onVertex;
  ASSERT_EQ(spec->ComputeMeshCondition(plate.corners[0], onVertex), S_OK);
  EXPECT_EQ(onVertex.Kind, VyrQelStConditionNone);

  ASSERT_EQ(spec->ResetComputation(), S_OK);
  VyrQelStSpecCondition again;
  ASSERT_EQ(spec->ComputeMeshCondition(Father(plate.face, 1), again), S_OK);
  EXPECT_EQ(again.NbElements, 2);
  EXPECT_EQ(spec->calls, 2);
  // Invalidated, the spec is no longer applicable and counts again when asked.
  ASSERT_EQ(spec->InvalidComputation(), S_OK);
  EXPECT_EQ(spec->GetState(), VyrQelStSpecInvalid);
  ASSERT_EQ(spec->ComputeMeshCondition(Father(plate.face, 2), again), S_OK);
  EXPECT_EQ(again.NbElements, 4);
  EXPECT_EQ(spec->calls, 3);
  EXPECT_EQ(spec->ComputeMeshCondition(nullptr, again), E_INVALIDARG);
  spec->Release();
}

namespace
{
// A partitioning spec whose work studio meshes the copy of side 0 again in one segment.
class SideOneSegmentSpec : public CopyingSpec
{
public:
  HRESULT UpdateMeshInWorkStudio(VyrIQelStPartition* face, VyrIQelStudio*& workStudio) override
  {
    VYR_TRY(CopyingSpec::UpdateMeshInWorkStudio(face, workStudio));
    VyrIQelStPartition* copy = workStudio ? workStudio->FindStPartition(Father(face, 0)) : nullptr;
    if (!copy)
      return E_FAIL;
    copy->UnFreeze();
    copy->Empty(0);
    VyrQelStIsoDistribution one;
    one.NbEdges = 1;
    return VyrQelStMesher1D::Mesh(copy, one, 0);
  }
};
}  // namespace

// A boundary edge meshed and frozen keeps its own count; one that is only meshed is offered what
// its copy carries after the work studio's mesh.
TEST(PartitioningSpec, AFrozenMeshedBoundaryEdgeKeepsItsOwnCount)
{
  for (const bool frozen : {false, true})
  {
    SCOPED_TRACE(frozen ? "frozen" : "meshed");
    VyrTestPatternFace plate(VyrTestPatternFace::Even(4, 2));
    ASSERT_TRUE(plate.flat.IsReady());
    VyrIQelStPartition* side = Father(plate.face, 0);
    ASSERT_EQ(side->GetNumberOf(1), 4);
    if (frozen)
      side->Freeze();
    SideOneSegmentSpec* spec = NewSpecOn<SideOneSegmentSpec>(plate);
    VyrQelStSpecCondition condition;
    ASSERT_EQ(spec->ComputeMeshCondition(side, condition), S_OK);
    EXPECT_EQ(condition.Kind, VyrQelStConditionShared);
    EXPECT_EQ(condition.NbElements, frozen ? 4 : 1);
    spec->Release();
  }
}

TEST(PartitioningSpec, ASpecOnTwoFacesOffersNoCount)
{
  VyrTestPatternFace plate(VyrTestPatternFace::Even(4, 2));
  ASSERT_TRUE(plate.flat.IsReady());
  VyrQelExtIStPartition2D* other = plate.flat.test.AddFacePartition(900);
  CopyingSpec* spec = NewSpecOn<CopyingSpec>(plate, other);
  VyrQelStSpecCondition condition;
  EXPECT_EQ(spec->ComputeMeshCondition(Father(plate.face, 0), condition), E_FAIL);
  EXPECT_EQ(condition.Kind, VyrQelStConditionNone);
  EXPECT_EQ(spec->calls, 0);
  spec->Release();
}

// The face has no element yet; its boundary of 12 segments closes on 12 nodes.
TEST(PartitioningSpec, TheCountsOfAFaceTakeItsBoundaryIn)
{
  VyrTestPatternFace plate(VyrTestPatternFace::Even(4, 2));
  ASSERT_TRUE(plate.flat.IsReady());
  CopyingSpec* spec = NewSpecOn<CopyingSpec>(plate);
  int faces = -1;
  int quads = -1;
  int triangles = -1;
  int edges = -1;
  int nodes = -1;
  ASSERT_EQ(spec->ComputeMeshCounts(plate.face, faces, quads, triangles, edges, nodes), S_OK);
  EXPECT_EQ(faces, 0);
  EXPECT_EQ(quads, 0);
  EXPECT_EQ(triangles, 0);
  EXPECT_EQ(edges, 12);
  EXPECT_EQ(nodes, 12);
  EXPECT_EQ(spec->ComputeMeshCounts(Father(plate.face, 0), faces, quads, triangles, edges, nodes), E_INVALIDARG);
  EXPECT_EQ(edges, 0);
  spec->Release();
}

TEST(PartitioningSpec, ArgumentsItCannotServe)
{
  VyrTestPatternFace plate(VyrTestPatternFace::Even(4, 2));
  ASSERT_TRUE(plate.flat.IsReady());
  CopyingSpec* spec = NewSpecOn<CopyingSpec>(plate);
  VyrQelStListOfPartitions one(4);
  one.Add(plate.corners[0]);
  EXPECT_EQ(spec->MeshPart(plate.face, one), E_INVALIDARG);
  EXPECT_EQ(spec->MeshPart(plate.face, plate.cornerList), E_INVALIDARG);  // four corners
  EXPECT_EQ(spec->DefaultMesh(nullptr), E_INVALIDARG);
  EXPECT_EQ(spec->MeshBlockBoundary(nullptr), E_INVALIDARG);
  VyrIQelStudio* work = nullptr;
  EXPECT_EQ(spec->CreateWorkStudio(nullptr, work), E_INVALIDARG);
  EXPECT_EQ(work, nullptr);
  bool good = false;
  EXPECT_EQ(spec->CheckMeshQuality(nullptr, good, 0), S_OK);
  EXPECT_TRUE(good);
  VyrQelStSpecState state = VyrQelStSpecValid;
  EXPECT_EQ(spec->VyrQelStPartitioningSpec::ComputeState(state), E_NOTIMPL);
  EXPECT_EQ(state, VyrQelStSpecInvalid);
  spec->Release();
}

// A one-loop face without its four corners is no dart: its dart specification fails and leaves the
// face unmeshed, to the others.
TEST(DartSpec, AFaceWithoutItsFourCornersStaysUnmeshed)
{
  VyrTestPatternFace plate(VyrTestPatternFace::Even(4, 2));
  ASSERT_TRUE(plate.flat.IsReady());
  VyrEQelStDartSpec* spec = NewSpecOn<VyrEQelStDartSpec>(plate);
  const double size = 5.0;
  spec->SetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size);
  // A face of one loop passes the support test, but without its four corners the dart cannot be
  // placed: no work studio is left and the face stays unmeshed.
  VyrQelStSpecState state = VyrQelStSpecInvalid;
  EXPECT_EQ(spec->ComputeState(state), S_OK);
  EXPECT_NE(state, VyrQelStSpecInvalid);
  VyrIQelStudio* work = nullptr;
  EXPECT_EQ(spec->UpdateMeshInWorkStudio(plate.face, work), E_FAIL);
  EXPECT_EQ(work, nullptr);
  EXPECT_TRUE(SUCCEEDED(spec->UpdateMesh(nullptr)));
  EXPECT_EQ(plate.face->GetNumberOf(VyrQelStTypeFace), 0);
  EXPECT_EQ(spec->UpdateMeshInWorkStudio(nullptr, work), E_INVALIDARG);
  double height = 0.0;
  EXPECT_EQ(spec->RelocateEndNode(nullptr, nullptr, nullptr, nullptr, 1.0, 1.0, height), E_INVALIDARG);
  EXPECT_EQ(spec->InitQualityLimits(nullptr), E_INVALIDARG);
  EXPECT_EQ(spec->OptimizeMeshConfiguration(nullptr, nullptr, 0), E_INVALIDARG);
  EXPECT_EQ(spec->ResetComputation(), S_OK);
  spec->Release();
}

TEST(DartSpec, ASpecWithoutStudioOrWithTwoFacesRefusesToMesh)
{
  VyrTestPatternFace plate(VyrTestPatternFace::Even(4, 2));
  ASSERT_TRUE(plate.flat.IsReady());
  VyrQelExtIStPartition2D* other = plate.flat.test.AddFacePartition(901);
  VyrEQelStDartSpec* two = NewSpecOn<VyrEQelStDartSpec>(plate, other);
  EXPECT_EQ(two->UpdateMesh(nullptr), E_FAIL);
  EXPECT_EQ(two->AfterUpdate(), E_FAIL);
  EXPECT_EQ(two->DumpStatistics(), E_FAIL);
  EXPECT_EQ(two->OptimizeMesh(0), E_FAIL);
  two->Release();
  auto* alone = new VyrEQelStDartSpec();
  EXPECT_EQ(alone->UpdateMesh(nullptr), E_FAIL);
  EXPECT_EQ(alone->OptimizeMesh(0), E_FAIL);
  alone->Release();
}

// The late types of the dart rule and spec give the dart classes.
TEST(DartRule, TheLateTypesGiveTheDartClasses)
{
  for (const char* type : {VyrEQelStDartRule::kLateType, VyrEQelStDartRule::kVolatileLateType})
  {
    SCOPED_TRACE(type);
    VyrIQelRule* rule = nullptr;
    ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule(type, rule), S_OK);
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(std::string(rule->GetImpl()->IsA()), "VyrEQelStDartRule");
    EXPECT_EQ(rule->Execute(nullptr, VyrQelRulePhaseBeforeMesh), E_UNEXPECTED);
    rule->Release();
  }
  for (const char* type : {VyrEQelStDartSpec::kLateType, VyrEQelStDartSpec::kObjLateType,
                           VyrEQelStDartSpec::kMemoryLateType})
  {
    SCOPED_TRACE(type);
    auto* host = new VyrObject(type);
    void* found = nullptr;
    host->QueryInterface(IID_VyrIQelStSpec, &found);
    host->Release();
    auto* spec = static_cast<VyrIQelStSpec*>(found);
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(std::string(spec->GetImpl()->IsA()), "VyrEQelStDartSpec");
    VyrString method;
    spec->GetMeshMethod(method);
    EXPECT_EQ(method.Str(), "Dart");
    spec->Release();
  }
}

TEST(DartRule, OnlyTheFirstPhaseRuns)
{
  VyrTestPatternFace plate(VyrTestPatternFace::Even(4, 2));
  ASSERT_TRUE(plate.flat.IsReady());
  VyrIQelRule* rule = nullptr;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule(VyrEQelStDartRule::kLateType, rule), S_OK);
  EXPECT_EQ(rule->Execute(plate.flat.test.studio, VyrQelRulePhaseAfterMeshUpdate), S_FALSE);
  // A studio without rule set.
  EXPECT_EQ(rule->Execute(plate.flat.test.studio, VyrQelRulePhaseBeforeMesh), E_FAIL);
  rule->Release();
}

namespace
{
// Two triangles on the end edge (O, E) of a dart running along +x from E: O at E + (1, 0), apexes
// half-way along the edge at one unit on either side.
struct EndEdge
{
  EndEdge()
  {
    if (!flat.IsReady())
      return;
    E = flat.Node(10.0, 10.0);
    O = flat.Node(11.0, 10.0);
    VyrQelStNode* above = flat.Node(10.5, 11.0);
    VyrQelStNode* below = flat.Node(10.5, 9.0);
    flat.Face({E, O, above});
    flat.Face({O, E, below});
    VyrQelStObject* ends[2] = {E, O};
    edge = VyrQelStEdge::Find(2, ends, nullptr);
    const double xyz[6] = {10.0, 10.0, 0.0, 30.0, 10.0, 0.0};
    curve = new VyrQelTessCurve(2, xyz, 1, nullptr);
  }
  ~EndEdge()
  {
    if (curve)
      curve->Release();
  }
  double X() const { return O->GetCoordinates()[0] - 10.0; }

  VyrTestFlatStudio flat;
  VyrQelStNode* E = nullptr;
  VyrQelStNode* O = nullptr;
  VyrQelStEdge* edge = nullptr;
  VyrQelTessCurve* curve = nullptr;
};
}  // namespace

// With O at distance x from E the smallest height of each triangle is x / sqrt((x - 1/2)^2 + 1)
// (twice the area over the longest side): 0.894 at x = 1, 0.9 at the root of
// 0.19 x^2 + 0.81 x - 1.0125, x = 1.01052.
TEST(DartSpec, TheNodeNextToAnEndMovesAlongTheCurveUntilTheTrianglesAreHighEnough)
{
  const double root = (-0.81 + std::sqrt(0.81 * 0.81 + 4.0 * 0.19 * 1.0125)) / (2.0 * 0.19);
  {
    EndEdge end;
    ASSERT_TRUE(end.flat.IsReady());
    ASSERT_NE(end.edge, nullptr);
    VyrEQelStDartSpec spec;
    double height = 0.0;
    ASSERT_EQ(spec.RelocateEndNode(end.O, end.E, end.edge, end.curve, 0.9, 1.0, height), S_OK);
    EXPECT_NEAR(end.X(), root, 1e-5);
    EXPECT_NEAR(end.O->GetCoordinates()[1], 10.0, 1e-9);
    EXPECT_NEAR(height, 0.9, 1e-5);
    EXPECT_LE(height, 0.9);
  }
  {
    // A move longer than allowed is undone.
    EndEdge end;
    VyrEQelStDartSpec spec;
    double height = 0.0;
    ASSERT_EQ(spec.RelocateEndNode(end.O, end.E, end.edge, end.curve, 0.9, 0.005, height), S_OK);
    EXPECT_NEAR(end.X(), 1.0, 1e-9);
    EXPECT_NEAR(height, 1.0 / std::sqrt(1.25), 1e-9);
  }
  {
    // A frozen node stays.
    EndEdge end;
    VyrEQelStDartSpec spec;
    end.O->Freeze(0);
    double height = 0.0;
    EXPECT_EQ(spec.RelocateEndNode(end.O, end.E, end.edge, end.curve, 0.9, 1.0, height), S_FALSE);
    EXPECT_NEAR(end.X(), 1.0, 1e-9);
  }
}

// Near the far end of the curve the node stops at the curve's end rather than beyond it.
TEST(DartSpec, TheMovedNodeStaysOnTheCurve)
{
  EndEdge end;
  ASSERT_TRUE(end.flat.IsReady());
  end.curve->Release();
  const double shortCurve[6] = {10.0, 10.0, 0.0, 11.002, 10.0, 0.0};
  end.curve = new VyrQelTessCurve(2, shortCurve, 1, nullptr);
  VyrEQelStDartSpec spec;
  double height = 0.0;
  ASSERT_EQ(spec.RelocateEndNode(end.O, end.E, end.edge, end.curve, 0.9, 1.0, height), S_OK);
  EXPECT_NEAR(end.X(), 1.002, 1e-6);
}

namespace
{
VyrIQelCriteriaSet_var AngleCriteria(double minAngle, double maxAngle)
{
  const char* names[] = {"MinAngle", "MaxAngle"};
  const double errors[] = {minAngle, maxAngle};
  const double warnings[] = {minAngle + 10.0, maxAngle - 10.0};
  VyrIQelCriteriaSet* set = nullptr;
  EXPECT_EQ(VyrQelCriteriaSetServicesPrivate::BuildWithCriteria(2, names, errors, warnings, nullptr, set), S_OK);
  VyrIQelCriteriaSet_var held;
  held.Attach(set);
  return held;
}
}  // namespace

// A flat triangle of base 10 and height 0.5 has angles of 5.7, 5.7 and 168.6 degrees: it is one bad
// element that breaks both angle limits; an equilateral one breaks none. A user set, when the
// studio has one, is the judge.
TEST(PartitioningSpecQuality, ABadElementCountsOnceAndOnceForEachLimitItBreaks)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  VyrIQelCriteriaSet_var angles = AngleCriteria(15.0, 150.0);
  flat.test.studio->SetCriteriaSet(angles);
  VyrQelStFace* good = flat.Face({flat.Node(20.0, 20.0), flat.Node(30.0, 20.0), flat.Node(25.0, 28.660254)});
  VyrQelStFace* bad = flat.Face({flat.Node(40.0, 20.0), flat.Node(50.0, 20.0), flat.Node(45.0, 20.5)});
  ASSERT_NE(good, nullptr);
  ASSERT_NE(bad, nullptr);

  int c[7] = {0, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(VyrQelStPartitioningSpec::CheckPartitionQuality(flat.test.studio, flat.face, c[0], c[1], c[2], c[3],
                                                            c[4], c[5], c[6]),
            S_OK);
  const int once[7] = {1, 0, 0, 1, 1, 0, 0};  // bad, height, length, min angle, max angle, warp, jacobian
  for (int k = 0; k < 7; ++k)
    EXPECT_EQ(c[k], once[k]) << k;
  // The partition count adds to what the counters hold; the list count starts from zero.
  VyrQelStPartitioningSpec::CheckPartitionQuality(flat.test.studio, flat.face, c[0], c[1], c[2], c[3], c[4], c[5],
                                                  c[6]);
  EXPECT_EQ(c[0], 2);
  VyrQelStListOfObjects both(2);
  both.Add(good);
  both.Add(bad);
  ASSERT_EQ(VyrQelStPartitioningSpec::CheckElementsQuality(flat.test.studio, both, c[0], c[1], c[2], c[3], c[4],
                                                           c[5], c[6]),
            S_OK);
  for (int k = 0; k < 7; ++k)
    EXPECT_EQ(c[k], once[k]) << k;

  // Two nodes at one point: no angle can be measured, and each angle limit counts it as broken.
  VyrQelStFace* degenerate = flat.Face({flat.Node(60.0, 20.0), flat.Node(70.0, 20.0), flat.Node(70.0, 20.0)});
  ASSERT_NE(degenerate, nullptr);
  int d[7] = {0, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(VyrQelStPartitioningSpec::CheckElementQuality(degenerate, flat.test.studio, d[0], d[1], d[2], d[3], d[4],
                                                          d[5], d[6]),
            S_OK);
  for (int k = 0; k < 7; ++k)
    EXPECT_EQ(d[k], once[k]) << k;

  VyrIQelCriteriaSet_var lenient = AngleCriteria(1.0, 179.0);
  flat.test.studio->SetCriteriaSetForUser(lenient);
  int nbBad = 0;
  int unused[6] = {0, 0, 0, 0, 0, 0};
  ASSERT_EQ(VyrQelStPartitioningSpec::CheckElementQuality(bad, flat.test.studio, nbBad, unused[0], unused[1],
                                                          unused[2], unused[3], unused[4], unused[5]),
            S_OK);
  EXPECT_EQ(nbBad, 0);
  EXPECT_EQ(VyrQelStPartitioningSpec::CheckElementQuality(nullptr, flat.test.studio, nbBad, unused[0], unused[1],
                                                          unused[2], unused[3], unused[4], unused[5]),
            E_INVALIDARG);
}

// A studio without rule set has no nodal deviation to read: every switch stays off.
TEST(PartitioningSpecQuality, NoRuleSetMeansNoNodalDeviation)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  unsigned char switches[3] = {1, 1, 1};
  double values[3] = {1.0, 1.0, 1.0};
  EXPECT_EQ(VyrQelStPartitioningSpec::GetNodalDeviation(flat.test.studio, switches, values), E_FAIL);
  for (int k = 0; k < 3; ++k)
  {
    EXPECT_EQ(switches[k], 0);
    EXPECT_EQ(values[k], 0.0);
  }
  EXPECT_EQ(VyrQelStPartitioningSpec::GetNodalDeviation(nullptr, switches, values), E_UNEXPECTED);
}

// Of the nodal deviation rule, a limit counts only when switched on: here the one from the surface.
TEST(PartitioningSpecQuality, TheNodalDeviationTakesTheLimitsSwitchedOn)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  VyrQelRulesSet* made = nullptr;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::ReadFromBuffer("<RulesSet type=\"VyrQelRules\"></RulesSet>", made), S_OK);
  VyrQelRulesSet_var rules;
  rules.Attach(made);
  VyrIQelRule* rule = nullptr;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelStNodalDeviationRule", rule), S_OK);
  const char* names[3] = {"MaxDeviationFromConstraint", "MaxDeviationFromSurface", "MaxDeviationFromBoundary"};
  const double limits[3] = {0.5, 0.02, 0.3};
  for (int k = 0; k < 3; ++k)
  {
    ASSERT_EQ(rule->SetParameter(names[k], 1, &limits[k]), S_OK);
    ASSERT_EQ(rule->SetSwitchPosition(names[k], k == 1 ? 1 : 0), S_OK);
  }
  ASSERT_EQ(rules->AddRule(rule), S_OK);
  rule->Release();
  flat.test.studio->SetRulesSet(rules);

  unsigned char switches[3] = {1, 1, 1};
  double values[3] = {1.0, 1.0, 1.0};
  ASSERT_EQ(VyrQelStPartitioningSpec::GetNodalDeviation(flat.test.studio, switches, values), S_OK);
  EXPECT_EQ(switches[0], 0);
  EXPECT_EQ(switches[1], 1);
  EXPECT_EQ(switches[2], 0);
  EXPECT_EQ(values[0], 0.0);
  EXPECT_EQ(values[1], 0.02);
  EXPECT_EQ(values[2], 0.0);
}

namespace
{
// A spec that holds one boundary edge of another spec's face and, like a neighbouring partitioning
// spec computing its own counts, asks that spec back for the edge before it imposes 5 elements.
class AskingBack : public CopyingSpec
{
public:
  HRESULT ComputeMeshCondition(VyrIQelStPartition* partition, VyrQelStSpecCondition& condition) override
  {
    ++asked;
    answer.Kind = VyrQelStConditionWait;
    if (other)
      other->ComputeMeshCondition(partition, answer);
    condition.Remove();
    condition.Kind = VyrQelStConditionExclusive;
    condition.NbElements = 5;
    return S_OK;
  }
  VyrQelStPartitioningSpec* other = nullptr;
  VyrQelStSpecCondition answer;
  int asked = 0;
};

VyrQelExtIStPartition* ExtOf(VyrIQelStPartition* partition)
{
  return dynamic_cast<VyrQelExtIStPartition*>(partition->GetImpl());
}
}  // namespace

// The neighbour's question comes while the counts are being computed, when the edge's count is taken
// (the edge is meshed, so its copy in the work studio asks nobody): it gets a cleared condition
// rather than a second computation, and the edge is offered the neighbour's 5.
TEST(PartitioningSpec, ANeighbourAskingBackGetsAClearedCondition)
{
  VyrTestPatternFace plate(VyrTestPatternFace::Even(4, 2));
  ASSERT_TRUE(plate.flat.IsReady());
  CopyingSpec* spec = NewSpecOn<CopyingSpec>(plate);
  auto* neighbour = new AskingBack();
  neighbour->other = spec;
  VyrIQelStPartition* side = Father(plate.face, 1);
  VyrQelStListOfPartitions held(1);
  held.Add(side);
  neighbour->SetStudio(plate.flat.test.studio);
  ASSERT_EQ(neighbour->SetPartitions(held), S_OK);
  ASSERT_EQ(ExtOf(side)->AddSpec(neighbour), S_OK);
  ASSERT_EQ(ExtOf(side)->ActiveSpec(neighbour), S_OK);
  ASSERT_EQ(side->GetActiveSpec(), neighbour);

  VyrQelStSpecCondition condition;
  ASSERT_EQ(spec->ComputeMeshCondition(side, condition), S_OK);
  EXPECT_EQ(condition.Kind, VyrQelStConditionShared);
  EXPECT_EQ(condition.NbElements, 5);
  EXPECT_EQ(spec->calls, 1);
  EXPECT_EQ(neighbour->asked, 1);
  EXPECT_EQ(neighbour->answer.Kind, VyrQelStConditionNone);
  EXPECT_EQ(neighbour->answer.NbElements, 0);
  // Once computed, a question is answered from the counts.
  neighbour->answer.Kind = VyrQelStConditionWait;
  neighbour->other->ComputeMeshCondition(side, neighbour->answer);
  EXPECT_EQ(neighbour->answer.NbElements, 5);

  // The edge not meshed: the work studio asks for its copy too, and gets a cleared condition as well.
  ExtOf(side)->SetMeshState(VyrQelStMeshIncomplete);
  ASSERT_EQ(spec->ResetComputation(), S_OK);
  neighbour->asked = 0;
  ASSERT_EQ(spec->ComputeMeshCondition(side, condition), S_OK);
  EXPECT_EQ(condition.NbElements, 5);
  EXPECT_EQ(neighbour->asked, 2);
  EXPECT_EQ(neighbour->answer.Kind, VyrQelStConditionNone);

  ExtOf(side)->RemoveSpec(neighbour, 0);
  neighbour->Release();
  spec->Release();
}

namespace
{
// The boundary node of the plate's face at (x, y).
VyrQelStNode* BoundaryNode(VyrTestPatternFace& plate, double x, double y)
{
  VyrQelStListOfPartitions fathers(10);
  plate.face->GetAllFathers(fathers);
  for (VyrIQelStPartition* father : fathers)
    for (VyrQelStObject* node = father->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
    {
      const double* xyz = static_cast<VyrQelStNode*>(node)->GetCoordinates();
      if (std::abs(xyz[0] - x) < 1e-9 && std::abs(xyz[1] - y) < 1e-9)
        return static_cast<VyrQelStNode*>(node);
    }
  return nullptr;
}
}  // namespace

// Below side 0 of the face, a flat triangle on two of its boundary nodes (angles of 5.7, 5.7 and
// 168.6 degrees, past the studio's 150): it counts only once frozen; a face without one boundary loop
// has no boundary to look across.
TEST(PartitioningSpecQuality, OnlyBadFrozenElementsOutsideTheFaceConflict)
{
  VyrTestPatternFace plate(VyrTestPatternFace::Even(4, 2));
  ASSERT_TRUE(plate.flat.IsReady());
  VyrIQelStudio* studio = plate.flat.test.studio;
  VyrQelStNode* a = BoundaryNode(plate, 10.0, 10.0);
  VyrQelStNode* b = BoundaryNode(plate, 20.0, 10.0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  VyrQelStFace* outside = plate.flat.Face({a, plate.flat.Node(15.0, 9.5), b});
  ASSERT_NE(outside, nullptr);

  int count = -1;
  ASSERT_EQ(VyrQelStPartitioningSpec::CheckWithConflictingBadFrozen(plate.face, studio, count), S_OK);
  EXPECT_EQ(count, 0);
  outside->Freeze(0);
  ASSERT_EQ(VyrQelStPartitioningSpec::CheckWithConflictingBadFrozen(plate.face, studio, count), S_OK);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(VyrQelStPartitioningSpec::CheckWithConflictingBadFrozen(nullptr, studio, count), E_INVALIDARG);
  EXPECT_EQ(count, 0);
  // The flat studio's own face has no boundary at all.
  EXPECT_EQ(VyrQelStPartitioningSpec::CheckWithConflictingBadFrozen(plate.flat.face, studio, count), E_FAIL);
}

namespace
{
// A spec whose meshing lays `nbBad` flat triangles (frozen, so that no optimisation mends them) on
// the flat studio's face, and a default spec that only counts its calls.
class RemeshingSpec : public CopyingSpec
{
public:
  HRESULT UpdateMesh(VyrIQelStPartition* partition) override
  {
    ++remeshes;
    if (partition)
      return S_OK;
    for (int k = 0; k < nbBad; ++k)
      LayBad(*flat, k);
    return S_OK;
  }
  static void LayBad(VyrTestFlatStudio& flat, int k)
  {
    const double x = 10.0 + 15.0 * k;
    VyrQelStNode* nodes[3] = {flat.Node(x, 40.0), flat.Node(x + 10.0, 40.0), flat.Node(x + 5.0, 40.5)};
    VyrQelStFace* face = flat.Face({nodes[0], nodes[1], nodes[2]});
    for (VyrQelStNode* node : nodes)
      node->Freeze(0);
    if (face)
      face->Freeze(0);
  }
  VyrTestFlatStudio* flat = nullptr;
  int nbBad = 0;
  int remeshes = 0;
};
}  // namespace

// The retries after an update: a face with nothing bad is left alone; one bad element that the
// local optimisation cannot mend stays when only this spec may remesh and the count did not grow
// by 4; allowed the default spec, the face is remeshed by this spec, and by the default spec only
// when more than one bad element is left.
TEST(PartitioningSpecQuality, TheRetriesRemeshOnlyAsTheCountsAsk)
{
  struct Case
  {
    const char* name;
    int allowDefaultSpec;
    int badAtStart;  // -1: one good element
    int badRemeshed;
    int remeshes;
    int defaultRemeshes;
    int before;
    int after;
  };
  const Case cases[] = {
      {"all good", 1, -1, 0, 0, 0, 0, 0},
      {"no default spec", 0, 1, 1, 0, 0, 1, 1},
      {"one left after the remesh", 1, 1, 1, 1, 0, 1, 1},
      {"two left after the remesh", 1, 1, 2, 1, 1, 1, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestFlatStudio flat;
    ASSERT_TRUE(flat.IsReady());
    VyrIQelStudio* studio = flat.test.studio;
    auto* manager = new VyrQelStSpecsManager();
    manager->Initialize(studio);
    manager->Release();
    auto* fallback = new RemeshingSpec();
    ASSERT_EQ(studio->GetSpecManager()->SetDefaultSpec(fallback), S_OK);
    auto* spec = new RemeshingSpec();
    spec->flat = &flat;
    spec->nbBad = c.badRemeshed;
    spec->SetStudio(studio);
    if (c.badAtStart < 0)
      flat.Face({flat.Node(20.0, 20.0), flat.Node(30.0, 20.0), flat.Node(25.0, 28.660254)});
    else
      for (int k = 0; k < c.badAtStart; ++k)
        RemeshingSpec::LayBad(flat, k);

    int counts[4] = {-1, -1, -1, -1};
    ASSERT_EQ(spec->OptimizeElements(flat.face, studio, c.allowDefaultSpec, counts[0], counts[1], counts[2],
                                     counts[3]),
              S_OK);
    EXPECT_EQ(spec->remeshes, c.remeshes);
    EXPECT_EQ(fallback->remeshes, c.defaultRemeshes);
    EXPECT_EQ(counts[0], c.before);
    EXPECT_EQ(counts[1], c.after);
    EXPECT_EQ(counts[2], 0);
    EXPECT_EQ(counts[3], 0);
    if (c.badAtStart < 0)
    {
      EXPECT_EQ(flat.face->GetNumberOf(VyrQelStTypeFace), 1);
    }
    spec->Release();
    fallback->Release();
  }
}

TEST(PartitioningSpecQuality, TheRetriesNeedTheDefaultSpec)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  CopyingSpec spec;
  int counts[4] = {-1, -1, -1, -1};
  EXPECT_EQ(spec.OptimizeElements(flat.face, flat.test.studio, 0, counts[0], counts[1], counts[2], counts[3]), E_FAIL);
  EXPECT_EQ(counts[0], 0);
  EXPECT_EQ(spec.OptimizeElements(nullptr, flat.test.studio, 0, counts[0], counts[1], counts[2], counts[3]),
            E_UNEXPECTED);
}

namespace
{
using AnsweringStudio = VyrTestAnsweringStudio<VyrQelStudioBase>;

// A studio on a host mesh part, as the rules need.
struct RuleStudio
{
  RuleStudio() : test(new AnsweringStudio(), VyrTestHeld(host.part)) {}
  VyrTestMeshPart host{"plate"};
  VyrTestStudio test;
};

VyrQelGeometricFeature* Dart(const std::vector<int>& faces, const std::vector<int>& points, int shape = 12)
{
  auto* feature = new VyrQelGeometricFeature();
  feature->SetShape(shape);
  VyrRawCollint supports;
  for (int tag : faces)
    supports.Append(tag);
  feature->SetSupports(supports, VyrRawCollint(), nullptr, 1);
  VyrRawCollint tags;
  for (int tag : points)
    tags.Append(tag);
  feature->SetPoints(VyrListPtr<VyrQelPointOnSupport>(), tags, 1);
  return feature;
}
}  // namespace

// A dart across two faces, one with three point tags only and a feature of another shape get no
// spec, and the result stays S_OK. A dart on one free face with four corners does get one; the specs
// manager refuses it for as long as no dart computation accepts the face, and that refusal is the
// rule's result, the face being left to the other specs. A face that has its spec is passed over.
TEST(DartRule, OnlyADartOnOneFreeFaceWithFourCornersGetsASpec)
{
  RuleStudio part;
  VyrQelStudioBase* studio = part.test.studio;
  studio->SetMeshSizes(5.0, 1.0, 20.0);
  auto* manager = new VyrQelStSpecsManager();
  manager->Initialize(studio);
  manager->Release();
  VyrQelExtIStPartition2D* face = part.test.AddFacePartition(1);
  VyrQelExtIStPartition2D* free = part.test.AddFacePartition(2);
  const int faceTag = static_cast<int>(face->GetTag());
  const int freeTag = static_cast<int>(free->GetTag());

  VyrQelRulesSet* made = nullptr;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::ReadFromBuffer("<RulesSet type=\"VyrQelRules\"></RulesSet>", made), S_OK);
  VyrQelRulesSet_var rules;
  rules.Attach(made);
  for (VyrQelGeometricFeature* feature :
       {Dart({faceTag, freeTag}, {1, 2, 3, 4}), Dart({freeTag}, {101, 102, 103}), Dart({freeTag}, {1, 2, 3, 4}, 6)})
  {
    rules->AddGeometricFeature(feature);
    feature->Release();
  }
  studio->SetRulesSet(rules);

  VyrIQelRule* rule = nullptr;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule(VyrEQelStDartRule::kLateType, rule), S_OK);
  // No selection: nothing to work on.
  EXPECT_EQ(rule->Execute(studio, VyrQelRulePhaseBeforeMesh), E_FAIL);
  auto* selection = new VyrQelFeatureSelection();
  rule->SetSelection(selection);
  selection->Release();
  EXPECT_EQ(rule->Execute(studio, VyrQelRulePhaseBeforeMesh), S_OK);
  EXPECT_EQ(free->GetActiveSpec(), nullptr);
  EXPECT_EQ(face->GetActiveSpec(), nullptr);

  VyrQelGeometricFeature* dart = Dart({faceTag}, {101, 102, 103, 104, 105});
  rules->AddGeometricFeature(dart);
  dart->Release();
  EXPECT_EQ(rule->Execute(studio, VyrQelRulePhaseBeforeMesh), E_FAIL);
  EXPECT_EQ(face->GetActiveSpec(), nullptr);

  // The face taken by another spec.
  auto* other = new CopyingSpec();
  other->SetStudio(studio);
  VyrQelStListOfPartitions held(1);
  held.Add(face);
  ASSERT_EQ(other->SetPartitions(held), S_OK);
  ASSERT_EQ(face->AddSpec(other), S_OK);
  ASSERT_EQ(face->ActiveSpec(other), S_OK);
  EXPECT_EQ(rule->Execute(studio, VyrQelRulePhaseBeforeMesh), S_OK);
  EXPECT_EQ(face->GetActiveSpec(), other);
  face->RemoveSpec(other, 0);
  other->Release();
  rule->Release();
}

namespace
{
// A face partition on the given edges of the plate, which it has on its right.
VyrQelExtIStPartition2D* FaceOn(VyrTestPatternFace& plate, unsigned int tag, std::vector<VyrIQelStPartition*> edges)
{
  auto* face = new VyrQelExtIStPartition2D();
  face->SetTag(tag);
  std::vector<int> orientations(edges.size(), -1);
  face->Initialize(plate.flat.test.studio, static_cast<unsigned int>(edges.size()), edges.data(),
                   orientations.data());
  face->Release();
  return face;
}
}  // namespace

// Blocks C, A and D of type 1 beside the plate's face F (type 2): C on sides 0, 1 and 3 (meshed
// 40 of 80 mm), A on sides 0 and 1 (40 of 60), D on sides 0 and 2 (80 of 80). D, the most meshed,
// comes first; then the sons of side 0 not yet listed: the blocks of type 1 by decreasing ratio, then
// the others.
TEST(PartitioningSpec, TheBlocksStartFromTheMostMeshedAndSpreadAcrossTheirEdges)
{
  VyrTestPatternFace plate(VyrTestPatternFace::Even(4, 2));
  ASSERT_TRUE(plate.flat.IsReady());
  VyrIQelStPartition* side[4];
  for (unsigned int k = 0; k < 4; ++k)
    side[k] = Father(plate.face, k);
  ExtOf(side[0])->SetMeshState(VyrQelStMeshMeshed);
  ExtOf(side[1])->SetMeshState(VyrQelStMeshIncomplete);
  ExtOf(side[2])->SetMeshState(VyrQelStMeshMeshed);
  ExtOf(side[3])->SetMeshState(VyrQelStMeshIncomplete);
  VyrQelExtIStPartition2D* c = FaceOn(plate, 301, {side[0], side[1], side[3]});
  VyrQelExtIStPartition2D* a = FaceOn(plate, 302, {side[0], side[1]});
  VyrQelExtIStPartition2D* d = FaceOn(plate, 303, {side[0], side[2]});

  VyrQelStPartitioningComputation computation;
  computation.PartitionTypes.Add(plate.face, 2);
  for (VyrIQelStPartition* block : {static_cast<VyrIQelStPartition*>(c), static_cast<VyrIQelStPartition*>(a),
                                    static_cast<VyrIQelStPartition*>(d)})
    computation.PartitionTypes.Add(block, 1);
  CopyingSpec spec;
  VyrQelStListOfPartitions blocks(4);
  ASSERT_EQ(spec.SortSubPartitions(plate.flat.test.studio, &computation, blocks), S_OK);
  ASSERT_EQ(blocks.GetNumberOf(), 4);
  EXPECT_EQ(blocks[0], d);
  EXPECT_EQ(blocks[1], a);
  EXPECT_EQ(blocks[2], c);
  EXPECT_EQ(blocks[3], plate.face);

  // Nothing meshed: the first face partition of the studio leads, here the flat studio's own face,
  // which has no edge to spread across.
  ExtOf(side[0])->SetMeshState(VyrQelStMeshIncomplete);
  ExtOf(side[2])->SetMeshState(VyrQelStMeshIncomplete);
  VyrQelStListOfPartitions unmeshed(4);
  ASSERT_EQ(spec.SortSubPartitions(plate.flat.test.studio, &computation, unmeshed), S_OK);
  ASSERT_EQ(unmeshed.GetNumberOf(), 1);
  EXPECT_EQ(unmeshed[0], plate.flat.face);
  EXPECT_EQ(spec.SortSubPartitions(nullptr, &computation, unmeshed), E_INVALIDARG);
  EXPECT_EQ(spec.SortSubPartitions(plate.flat.test.studio, nullptr, unmeshed), E_INVALIDARG);
}

namespace
{
class ValidSpec : public CopyingSpec
{
public:
  HRESULT ComputeState(VyrQelStSpecState& state) override
  {
    state = VyrQelStSpecValid;
    return S_OK;
  }
  HRESULT UpdateMesh(VyrIQelStPartition* partition) override
  {
    if (!partition)
      ++updates;
    return partition ? DefaultMesh(partition) : S_OK;
  }
  int updates = 0;
};
}  // namespace

// The default meshing takes the face and its boundary edges, and meshes only a face not meshed yet.
TEST(PartitioningSpec, TheDefaultMeshLeavesAMeshedFaceAsItIs)
{
  VyrTestPatternFace plate(VyrTestPatternFace::Even(4, 2));
  ASSERT_TRUE(plate.flat.IsReady());
  auto* manager = new VyrQelStSpecsManager();
  manager->Initialize(plate.flat.test.studio);
  manager->Release();
  auto* spec = new ValidSpec();
  spec->SetStudio(plate.flat.test.studio);
  plate.face->SetMeshState(VyrQelStMeshMeshed);
  EXPECT_EQ(spec->UpdateMesh(plate.face), S_FALSE);
  EXPECT_EQ(spec->updates, 0);
  VyrQelStListOfPartitions partitions(8);
  ASSERT_EQ(spec->GetPartitions(partitions), S_OK);
  ASSERT_EQ(partitions.GetNumberOf(), 5);
  EXPECT_EQ(partitions[0], plate.face);
  EXPECT_EQ(partitions[1], Father(plate.face, 0));

  plate.face->SetMeshState(VyrQelStMeshEmpty);
  EXPECT_EQ(spec->UpdateMesh(plate.face), S_OK);
  EXPECT_EQ(spec->updates, 1);
  spec->Release();
}

namespace
{
// A dart chain along y = 25 from its end A at x = 20, through the given abscissas, with a triangle on
// either side of each chain edge, its apex 1.5 away above or below the edge's middle. Every node but
// the one next to A is frozen, so that what moves is the end treatment's doing. The studio's minimum
// size, 1, is the length threshold; an angle below 20 degrees is bad.
struct DartChain
{
  explicit DartChain(const std::vector<double>& xs, bool lastEdgeOneSided = false)
  {
    if (!flat.IsReady())
      return;
    flat.test.studio->SetMeshSizes(5.0, 1.0, 20.0);
    angles = AngleCriteria(20.0, 150.0);
    flat.test.studio->SetCriteriaSet(angles);
    for (double x : xs)
      nodes.push_back(flat.Node(x, 25.0));
    for (std::size_t i = 0; i + 1 < nodes.size(); ++i)
    {
      const double middle = (xs[i] + xs[i + 1]) / 2.0;
      VyrQelStNode* above = flat.Node(middle, 26.5);
      flat.Face({nodes[i], nodes[i + 1], above});
      above->Freeze(0);
      if (!(lastEdgeOneSided && i + 2 == nodes.size()))
      {
        VyrQelStNode* below = flat.Node(middle, 23.5);
        flat.Face({nodes[i + 1], nodes[i], below});
        below->Freeze(0);
      }
      VyrQelStObject* ends[2] = {nodes[i], nodes[i + 1]};
      spec._DartChain.Add(VyrQelStEdge::Find(2, ends, nullptr));
    }
    for (std::size_t i = 0; i < nodes.size(); ++i)
      if (i != 1)
        nodes[i]->Freeze(0);
    spec._EndA = nodes.front();
    spec._EndB = nodes.back();
    spec._Configuration = 0;
    spec._DartCurvePoints = {xs.front(), 25.0, 0.0, xs.back(), 25.0, 0.0};
  }
  struct Spec : VyrEQelStDartSpec
  {
    using VyrEQelStDartSpec::_Configuration;
    using VyrEQelStDartSpec::_DartChain;
    using VyrEQelStDartSpec::_DartCurvePoints;
    using VyrEQelStDartSpec::_EndA;
    using VyrEQelStDartSpec::_EndB;
  };
  int Bad()
  {
    int c[7] = {0, 0, 0, 0, 0, 0, 0};
    VyrQelStPartitioningSpec::CheckPartitionQuality(flat.test.studio, flat.face, c[0], c[1], c[2], c[3], c[4], c[5],
                                                    c[6]);
    return c[0];
  }
  double X(int i) const { return nodes[static_cast<std::size_t>(i)]->GetCoordinates()[0]; }

  VyrTestFlatStudio flat;
  VyrIQelCriteriaSet_var angles;
  std::vector<VyrQelStNode*> nodes;
  Spec spec;
};
}  // namespace

// Chain edges of 0.2, 2 and 2: the first end edge is short (its triangles have an apex angle of
// 7.6 degrees), the last is long (its triangles are at least 1.5 high). The node next to A moves
// away from A along the dart until the triangles at the first edge are higher than the threshold,
// by less than the 1.5 the next edge allows, and the face is left without bad element.
TEST(DartSpecEnds, TheNodeNextToAShortEndMovesAlongTheDart)
{
  DartChain dart({20.0, 20.2, 22.2, 24.2});
  ASSERT_TRUE(dart.flat.IsReady());
  ASSERT_GT(dart.Bad(), 0);
  ASSERT_EQ(dart.spec.OptimizeMeshConfiguration(dart.flat.face, dart.flat.test.studio, 0), S_OK);
  EXPECT_GT(dart.X(1), 21.0);
  EXPECT_LT(dart.X(1), 20.2 + 1.5);
  EXPECT_NEAR(dart.nodes[1]->GetCoordinates()[1], 25.0, 1e-9);
  EXPECT_EQ(dart.Bad(), 0);
}

// Chain edges of 2, 2.5 and 0.2: only the last end edge is short, and no smoothing can mend its
// triangles, their nodes all frozen. The smoothing moves the node next to A; when it does not help,
// only the node that the last chain edge holds next to its end is put back, so the node next to A
// stays where the smoothing put it, and the short end edge is collapsed.
TEST(DartSpecEnds, OnlyTheNeighbourOnTheLastChainEdgeIsPutBack)
{
  DartChain dart({20.0, 22.0, 24.5, 24.7});
  ASSERT_TRUE(dart.flat.IsReady());
  ASSERT_GT(dart.Bad(), 0);
  ASSERT_EQ(dart.spec.OptimizeMeshConfiguration(dart.flat.face, dart.flat.test.studio, 0), S_OK);
  EXPECT_GT(std::abs(dart.X(1) - 22.0), 1e-3);
  EXPECT_EQ(dart.Bad(), 0);
}

// Too short a chain to have an inner neighbour is left as it is; an end edge at least the threshold
// long must have a triangle on either side.
TEST(DartSpecEnds, AChainOfOneEdgeIsLeftAndALongEndNeedsTwoTriangles)
{
  {
    DartChain dart({20.0, 20.2});
    ASSERT_TRUE(dart.flat.IsReady());
    ASSERT_GT(dart.Bad(), 0);
    EXPECT_EQ(dart.spec.OptimizeMeshConfiguration(dart.flat.face, dart.flat.test.studio, 0), S_OK);
    EXPECT_NEAR(dart.X(1), 20.2, 1e-9);
  }
  {
    DartChain dart({20.0, 20.2, 22.2}, /*lastEdgeOneSided=*/true);
    ASSERT_TRUE(dart.flat.IsReady());
    EXPECT_EQ(dart.spec.OptimizeMeshConfiguration(dart.flat.face, dart.flat.test.studio, 0), E_FAIL);
    EXPECT_NEAR(dart.X(1), 20.2, 1e-9);
  }
}

// The work studio holds a copy of the face and of its boundary: the meshed boundary edges come with
// their segments and are frozen there.
TEST(PartitioningSpec, TheWorkStudioCopiesTheFaceAndItsBoundary)
{
  VyrTestPatternFace plate(VyrTestPatternFace::Even(4, 2));
  ASSERT_TRUE(plate.flat.IsReady());
  CopyingSpec* spec = NewSpecOn<CopyingSpec>(plate);
  VyrIQelStudio* work = nullptr;
  ASSERT_EQ(spec->CreateWorkStudio(plate.face, work), S_OK);
  ASSERT_NE(work, nullptr);
  VyrIQelStPartition* workFace = work->FindStPartition(plate.face);
  ASSERT_NE(workFace, nullptr);
  const int expected[4] = {4, 2, 4, 2};
  for (unsigned int k = 0; k < 4; ++k)
  {
    SCOPED_TRACE(k);
    VyrIQelStPartition* side = Father(plate.face, k);
    VyrIQelStPartition* copy = work->FindStPartition(side);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetNumberOf(VyrQelStTypeEdge), expected[k]);
    EXPECT_EQ(copy->IsFrozen() != 0, side->GetMeshState() >= VyrQelStMeshMeshed);
  }

  VyrQelStListOfPartitions onFace(1);
  onFace.Add(workFace);
  VyrQelStListOfPartitions noCorners(1);
  VyrIQelStSpec* made = nullptr;
  int incompatible = -1;
  EXPECT_EQ(spec->CreateSubSpec(nullptr, "VyrQelStudioFrontQuadSpecObj", onFace, 3.0, 0, 0, 0, 0, 0, 0, 0, made,
                                incompatible, noCorners, 0),
            E_INVALIDARG);
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(spec->ReleaseWorkStudio(work), S_OK);
  EXPECT_EQ(work, nullptr);
  EXPECT_EQ(spec->ReleaseWorkStudio(work), S_OK);
  spec->Release();
}

namespace
{
// A 40 x 40 square meshed every 2.5 with a hole of radius 4 at its centre meshed in 12, each contour
// a closed edge on a closed polyline, in a studio with a specs manager on the plate's support.
struct HoledSquare
{
  HoledSquare() : support(VyrTestSupportOf(VyrTestBodies::Plate()))
  {
    test.studio->SetGeomSupport(support.get());
    test.studio->SetMeshSizes(2.5, 0.5, 5.0);
    VyrQelStSpecsManager* specs = test.AddSpecsManager();
    if (!support || !specs)
      return;
    outer = VyrTestClosedEdge(test, 2, {{0, 0, 0}, {40, 0, 0}, {40, 40, 0}, {0, 40, 0}});
    hole = VyrTestClosedEdge(test, 3, VyrTestHole(20.0, 20.0, 4.0, 96));
    VyrTestBoundaryMesh* boundary = nullptr;
    const std::vector<VyrTestContourOfEdge> contours = {{outer, VyrTestRectangle(40.0, 40.0, 2.5)},
                                                        {hole, VyrTestHole(20.0, 20.0, 4.0, 12)}};
    face = VyrTestMeshedContoursFace(test, *specs, support.get(), contours, boundary);
  }
  ~HoledSquare() { test.studio->SetGeomSupport(nullptr); }

  std::unique_ptr<VyrQelTessSupport> support;
  VyrTestStudio test;
  VyrQelExtIStPartition1D* outer = nullptr;
  VyrQelExtIStPartition1D* hole = nullptr;
  VyrQelExtIStPartition2D* face = nullptr;
};
}  // namespace

// A hole spec on a boundary edge goes with the edge into the work studio: a copy on the work edge
// spreads the same rows of layers isometrically, at the work studio's size or, when the hole names a
// count, by that count with at least four edges.
TEST(PartitioningSpec, AHoleSpecOnABoundaryEdgeIsCopiedOntoItsWorkEdge)
{
  const struct
  {
    const char* name;
    int nbElements;
    int minEdges;
    bool meshed;
  } cases[] = {{"sizes", 0, 6, true}, {"a count", 8, 4, true}, {"a hole not meshed yet", 0, 6, false}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    HoledSquare plate;
    ASSERT_NE(plate.face, nullptr);
    VyrIQelStudio* studio = plate.test.studio;
    VyrIQelStPartition* side = plate.hole;
    if (!c.meshed)
      plate.hole->SetMeshState(VyrQelStMeshIncomplete);
    auto* host = new VyrObject("VyrQelStudioHoleSpecObj");
    void* found = nullptr;
    host->QueryInterface(IID_VyrIQelStSpec, &found);
    host->Release();
    auto* hole = static_cast<VyrIQelStSpec*>(found);
    ASSERT_NE(hole, nullptr);
    dynamic_cast<VyrQelExtIStSpec*>(hole->GetImpl())->SetStudio(studio);
    VyrQelStListOfPartitions on(1);
    on.Add(side);
    hole->SetPartitions(on);
    const int minEdges = 6;
    const double layers[2] = {1.0, 2.5};
    hole->SetLocalSpecification(VyrUnicodeString("NbMinEdges"), 1, &minEdges);
    hole->SetLocalSpecification(VyrUnicodeString("SizeLayers"), 2, layers);
    if (c.nbElements > 0)
      hole->SetLocalSpecification(VyrUnicodeString("NbElements"), 1, &c.nbElements);
    auto* edge = dynamic_cast<VyrQelExtIStPartition*>(side->GetImpl());
    ASSERT_NE(edge, nullptr);
    edge->AddSpec(hole);
    edge->ActiveSpec(hole);

    auto* spec = new CopyingSpec();
    spec->SetStudio(studio);
    VyrQelStListOfPartitions onFace(1);
    onFace.Add(plate.face);
    spec->SetPartitions(onFace);
    VyrIQelStudio* work = nullptr;
    ASSERT_EQ(spec->CreateWorkStudio(plate.face, work), S_OK);
    ASSERT_NE(work, nullptr);
    VyrIQelStPartition* copy = work->FindStPartition(side);
    ASSERT_NE(copy, nullptr);
    VyrIQelStSpec* copied = copy->GetActiveSpec();
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, hole);
    EXPECT_TRUE(copied->GetImpl()->IsAKindOf("VyrQelStudioHoleSpecObj"));
    VyrUnicodeString type;
    ASSERT_EQ(copied->GetLocalSpecification(VyrUnicodeString("DistributionType"), 1, &type), S_OK);
    EXPECT_EQ(type, VyrUnicodeString("Isometric"));
    int copiedMin = -1;
    ASSERT_EQ(copied->GetLocalSpecification(VyrUnicodeString("NbMinEdges"), 1, &copiedMin), S_OK);
    EXPECT_EQ(copiedMin, c.minEdges);
    double size = -1.0;
    ASSERT_EQ(copied->GetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size), S_OK);
    EXPECT_EQ(size, c.nbElements > 0 ? 0.0 : work->GetMeshSize());
    double copiedLayers[2] = {0.0, 0.0};
    ASSERT_EQ(copied->GetLocalSpecification(VyrUnicodeString("SizeLayers"), 2, copiedLayers), S_OK);
    EXPECT_EQ(copiedLayers[0], 1.0);
    EXPECT_EQ(copiedLayers[1], 2.5);
    int count = -1;
    if (c.nbElements > 0)
    {
      ASSERT_EQ(copied->GetLocalSpecification(VyrUnicodeString("NbElements"), 1, &count), S_OK);
      EXPECT_EQ(count, c.nbElements);
    }
    else
      EXPECT_TRUE(FAILED(copied->GetNumberOfValues(VyrUnicodeString("NbElements"), count)));
    // A meshed hole keeps its mesh in the work studio.
    EXPECT_EQ(copy->IsFrozen() != 0, c.meshed);
    EXPECT_EQ(spec->ReleaseWorkStudio(work), S_OK);
    spec->Release();
    edge->RemoveSpec(hole, 0);
    hole->Release();
    studio->Remove();
  }
}


// A dart face left without a configuration is made smoothable and topologically optimisable while it
// has bad elements; at the last special pass its two elements, a quadrangle 1 wide along a boundary
// edge of 1 and a wide one, are taken for the two-element condensation, which collapses a short
// boundary edge only when its checks allow it and nothing gets worse: here they refuse, both
// quadrangles and every node stay, and since bad elements remain the elements are left free.
TEST(DartSpecEnds, WithoutAConfigurationTheFaceIsFreedAndItsShortBoundaryEdgesAreTried)
{
  VyrTestPatternFace::Layout layout = VyrTestPatternFace::Even(1, 1);
  layout.abscissas[0] = {0.0, 1.0, 40.0};
  layout.abscissas[2] = {0.0, 39.0, 40.0};
  VyrTestPatternFace plate(layout);
  ASSERT_TRUE(plate.flat.IsReady());
  VyrIQelStudio* studio = plate.flat.test.studio;
  studio->SetMeshSizes(5.0, 2.0, 40.0);  // the length threshold: 2
  const char* names[] = {"MinHeight"};
  const double errors[] = {2.0};
  const double warnings[] = {3.0};
  VyrIQelCriteriaSet* set = nullptr;
  ASSERT_EQ(VyrQelCriteriaSetServicesPrivate::BuildWithCriteria(1, names, errors, warnings, nullptr, set), S_OK);
  VyrIQelCriteriaSet_var heights;
  heights.Attach(set);
  studio->SetCriteriaSet(heights);
  VyrQelStListOfObjects loop(8);
  int nbLoops = 0;
  int* starts = nullptr;
  ASSERT_EQ(plate.face->ComputeBoundaryComposition(VyrQelStTypeNode, loop, nbLoops, starts), S_OK);
  delete[] starts;
  ASSERT_EQ(loop.GetNumberOf(), 6);  // (10, 10), (11, 10), (50, 10), (50, 30), (11, 30), (10, 30)
  const auto node = [&loop](int k) { return static_cast<VyrQelStNode*>(loop[k]); };
  ASSERT_NE(plate.flat.test.AddFace(plate.face, {node(0), node(1), node(4), node(5)}), nullptr);
  ASSERT_NE(plate.flat.test.AddFace(plate.face, {node(1), node(2), node(3), node(4)}), nullptr);
  std::vector<double> xs;
  for (int k = 0; k < 6; ++k)
    xs.push_back(node(k)->GetCoordinates()[0]);

  DartChain::Spec spec;
  spec.SetStudio(studio);
  VyrQelStListOfPartitions on(1);
  on.Add(plate.face);
  spec.SetPartitions(on);
  ASSERT_EQ(spec._Configuration, VyrEQelStDartSpec::kNoConfiguration);
  for (int pass = 0; pass <= 3; ++pass)
    ASSERT_EQ(spec.OptimizeMeshConfiguration(plate.face, studio, pass), S_OK) << pass;
  EXPECT_NE(plate.face->IsSmoothable(), 0);
  int quads = 0;
  for (VyrQelStObject* element = plate.face->GetFirst(VyrQelStTypeFace); element; element = element->GetNext())
  {
    VyrQelStListOfObjects corners(4);
    element->GetComposition(corners);
    quads += corners.GetNumberOf() == 4 ? 1 : 0;
    EXPECT_FALSE(element->IsFrozen());
  }
  EXPECT_EQ(quads, 2);
  for (int k = 0; k < 6; ++k)
    EXPECT_EQ(node(k)->GetCoordinates()[0], xs[static_cast<std::size_t>(k)]) << k;
}
