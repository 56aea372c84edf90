// A user's flange specification saved with a part, through a whole request of the surface mesher:
// the flange stands up at right angles along the side y = 40 of a plate, the rest of its boundary
// free. The flange face is copied into a work studio, cut into its blocks, meshed there in rows
// across its width and exported back. The same flange found by recognition and given its
// specification by the flange rule. A round tab, whose cap is a transition block (recorded for
// smoothing, or a plain one that is not), in an open studio.
#include "VyrBody.h"
#include "VyrBodyBuilder.h"
#include "VyrCell.h"
#include "VyrEQelStFlangeSpec.h"
#include "VyrHostOptions.h"
#include "VyrHostRules.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelLocalSpecificationPrivate.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelRule.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrMathBox.h"
#include "VyrObject.h"
#include "VyrQelElement.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelNode.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMeshState.h"
#include "VyrQelStNode.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTraceServices.h"
#include "VyrTestConnector.h"
#include "VyrTestFlatStudio.h"
#include "VyrTestHostPart.h"
#include "VyrTestOpenStudio.h"
#include "VyrTestPrinted.h"
#include "VyrTrace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <set>
#include <vector>

namespace
{
constexpr double kLength = 100.0;
constexpr double kPlateWidth = 40.0;
constexpr double kFlangeWidth = 10.0;
constexpr double kSize = 5.0;
constexpr double kNear = 1e-3;

struct FlangeMesh
{
  int quadrangles = 0;
  int others = 0;
  double area = 0.0;
  double offPlane = 0.0;    // the largest distance of a node from the plane y = 40
  std::set<long> rowLines;  // the heights (z) of the flange's nodes, in thousandths
};

// The elements whose centre lies on the flange, and the heights of their nodes.
FlangeMesh MeshOfTheFlange(const VyrTestHostPart& part)
{
  FlangeMesh mesh;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(part.Part()))
  {
    const int count = element->GetNumberOfNodes();
    double z = 0.0;
    for (int k = 0; k < count; ++k)
      z += element->GetNode(k)->GetCoordinates()[2] / count;
    if (z < kNear)
      continue;
    (count == 4 ? mesh.quadrangles : mesh.others) += 1;
    // In the plane y = 40 an element's area is that of its polygon in (x, z).
    double twice = 0.0;
    for (int k = 0; k < count; ++k)
    {
      const double* a = element->GetNode(k)->GetCoordinates();
      const double* b = element->GetNode((k + 1) % count)->GetCoordinates();
      twice += a[0] * b[2] - b[0] * a[2];
      mesh.offPlane = std::max(mesh.offPlane, std::fabs(a[1] - kPlateWidth));
      mesh.rowLines.insert(std::lround(a[2] * 1000.0));
    }
    mesh.area += 0.5 * std::fabs(twice);
  }
  return mesh;
}

VyrCell* FlangeFace(VyrBody* body)
{
  for (int i = 1; i <= body->GetNumberOfCells(2); ++i)
  {
    VyrMathBox box;
    body->GetCell(2, i)->GetBoundingBox(box);
    if (box.GetHigh().GetZ() > kNear)
      return body->GetCell(2, i);
  }
  return nullptr;
}
}  // namespace

TEST(FlangeSpecRequest, AUsersFlangeIsMeshedInTheRowsItImposesAcrossItsWidth)
{
  // Rows imposed: 3 rows across the width of 10 (where the size alone would give 2), 100 / 5 = 20
  // elements along: 60 quadrangles, their nodes on the four lines z = 0, 10/3, 20/3 and 10. With a
  // minimum of 3 rows and no imposed count, at least those rows of 20 quadrangles.
  struct Case
  {
    const char* name;
    int nbRows;
    int nbMinRows;
  };
  for (const Case& c : {Case{"three rows imposed", 3, 0}, Case{"a minimum of three rows", 0, 3}})
  {
    SCOPED_TRACE(c.name);
    VyrTestHostPart part(
        VyrBodyBuilder::PolygonSheets(
            {{{0.0, 0.0, 0.0}, {kLength, 0.0, 0.0}, {kLength, kPlateWidth, 0.0}, {0.0, kPlateWidth, 0.0}},
             {{0.0, kPlateWidth, 0.0},
              {kLength, kPlateWidth, 0.0},
              {kLength, kPlateWidth, kFlangeWidth},
              {0.0, kPlateWidth, kFlangeWidth}}}),
        "flange", kSize);
    ASSERT_EQ(part.Body()->GetNumberOfCells(2), 2);
    VyrCell* flange = FlangeFace(part.Body());
    ASSERT_NE(flange, nullptr);
    VyrTestDeclareSavedSpecificationType(VyrEQelStFlangeSpec::kLateType);
    VyrIQelLocalSpecification* spec = part.Create(VyrEQelStFlangeSpec::kLateType);
    ASSERT_NE(spec, nullptr);
    part.AddSupport(spec, "ConnectorList", {flange});
    spec->SetAttribute("SizeValue", kSize);
    spec->SetAttribute("NbRows", c.nbRows);
    spec->SetAttribute("NbMinRows", c.nbMinRows);

    ASSERT_TRUE(SUCCEEDED(part.Mesh())) << part.ReportedKeys();
    const VyrIQelLocalSpecificationPrivate_var state(spec);
    ASSERT_TRUE(state);
    EXPECT_NE(state->IsMeshed(), 0);
    const FlangeMesh mesh = MeshOfTheFlange(part);
    EXPECT_NEAR(mesh.area, 1000.0, 1e-6 * 1000.0);
    EXPECT_EQ(mesh.others, 0);
    EXPECT_EQ(mesh.quadrangles % 20, 0);
    EXPECT_GE(mesh.quadrangles, 60);
    if (c.nbRows > 0)
    {
      EXPECT_EQ(mesh.quadrangles, 20 * c.nbRows);
      EXPECT_EQ(mesh.rowLines, (std::set<long>{0, 3333, 6667, 10000}));
    }
  }
}

TEST(FlangeSpecRequest, ARoofShapedFlangeIsCutIntoBlocksThatCoverItWhole)
{
  // Standing on the 40 long side y = 40 of a 40 x 40 plate: free up its sides and over a roof whose
  // ridge bends by 53 degrees, too little for a corner. Cut from the middle of its foot towards the
  // roof, its blocks meshed apart and exported cover its 40 x 10 + 40 x 10 / 2 = 600 exactly, in
  // its plane.
  VyrTestHostPart part(
      VyrBodyBuilder::PolygonSheets(
          {{{0.0, 0.0, 0.0}, {40.0, 0.0, 0.0}, {40.0, kPlateWidth, 0.0}, {0.0, kPlateWidth, 0.0}},
           {{0.0, kPlateWidth, 0.0},
            {40.0, kPlateWidth, 0.0},
            {40.0, kPlateWidth, 10.0},
            {20.0, kPlateWidth, 20.0},
            {0.0, kPlateWidth, 10.0}}}),
      "roof", kSize);
  VyrCell* flange = FlangeFace(part.Body());
  ASSERT_NE(flange, nullptr);
  VyrTestDeclareSavedSpecificationType(VyrEQelStFlangeSpec::kLateType);
  VyrIQelLocalSpecification* spec = part.Create(VyrEQelStFlangeSpec::kLateType);
  ASSERT_NE(spec, nullptr);
  part.AddSupport(spec, "ConnectorList", {flange});
  spec->SetAttribute("SizeValue", kSize);
  spec->SetAttribute("NbRows", 2);
  spec->SetAttribute("NbMinRows", 0);

  ASSERT_TRUE(SUCCEEDED(part.Mesh())) << part.ReportedKeys();
  const VyrIQelLocalSpecificationPrivate_var state(spec);
  ASSERT_TRUE(state);
  EXPECT_NE(state->IsMeshed(), 0);
  const FlangeMesh mesh = MeshOfTheFlange(part);
  EXPECT_GT(mesh.quadrangles + mesh.others, 0);
  EXPECT_NEAR(mesh.area, 600.0, 1e-6 * 600.0);
  EXPECT_LT(mesh.offPlane, 1e-9);
}

namespace
{
// A rule of the late type on flanges (shape 5) of widths [0, 20).
VyrIQelRule* AddFlangeRule(VyrQelRulesSet& rules, const char* lateType)
{
  VyrIQelRule* rule = nullptr;
  if (FAILED(VyrQelRulesSetServicesPrivate::CreateRule(lateType, rule)) || !rule)
    return nullptr;
  rule->Initialize();
  rule->SetActivity(1);
  VyrQelFeatureSelection_var selection;
  selection.Attach(new VyrQelFeatureSelection);
  selection->SetType(VyrQelShapeFlange);
  const unsigned char both[2] = {1, 1};
  const double widths[2] = {0.0, 20.0};
  selection->SetParameterRange(0, both, widths);
  rule->SetSelection(selection.Get());
  rules.AddRule(rule);
  rule->Release();
  return rule;
}
}  // namespace

// The flange found by the recognition rule and meshed by the flange rule's specification: the
// recognition takes each face that runs along a free border and meets the rest on one side (here
// the flange and the plate alike), the meshing rule puts a flange specification on each, and the
// flange gets its 3 imposed rows of 100 / 5 = 20 quadrangles. The feature engine counts flanges
// only while a flange rule is active, and the meshing rule sees only the features that the
// recognition rule registers: without it the rule finds none.
TEST(FlangeSpecRequest, TheFlangeRuleMeshesARecognisedFlangeInItsRows)
{
  VyrTestHostPart part(
      VyrBodyBuilder::PolygonSheets(
          {{{0.0, 0.0, 0.0}, {kLength, 0.0, 0.0}, {kLength, kPlateWidth, 0.0}, {0.0, kPlateWidth, 0.0}},
           {{0.0, kPlateWidth, 0.0},
            {kLength, kPlateWidth, 0.0},
            {kLength, kPlateWidth, kFlangeWidth},
            {0.0, kPlateWidth, kFlangeWidth}}}),
      "flange", kSize);
  VyrHostOptions options;
  options.Command = VyrHostCommand::Surface;
  options.Size = kSize;
  VyrQelRulesSet_var rules;
  std::string message;
  ASSERT_EQ(VyrHostRules::Build(options, rules, message), S_OK) << message;
  ASSERT_NE(AddFlangeRule(*rules, "VyrQelTopRuleRecognizeFlanges"), nullptr);
  VyrIQelRule* rule = AddFlangeRule(*rules, "VyrQelStMeshFlangesRule");
  ASSERT_NE(rule, nullptr);
  const int none = 0;
  const int three = 3;
  rule->SetParameter("NbMinRows", 1, &none);
  rule->SetParameter("NbRows", 1, &three);
  VyrUnicodeString text;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::WriteToBuffer(rules.Get(), text), S_OK);
  part.Part()->SetParameter("Mesh", VyrHostRules::RulesParameter(VyrHostCommand::Surface), text);

  VyrTrace* reference = VyrQelTraceServices::_MshRef;
  const bool wasActive = reference->IsActive();
  reference->SetActive(true);
  reference->StartCapture();
  VyrQelTraceServices::SetStatisticsActive(true);
  VyrQelTraceServices::_Stats->Reset();
  const HRESULT result = part.Mesh();
  const std::string traced = reference->GetCapture();
  reference->ClearCapture();
  reference->WriteToStandardOutput();
  reference->SetActive(wasActive);
  double areas[3] = {-1.0, -1.0, -1.0};
  const char* columns[3] = {"FlangeMeshArea", "UFlangeMeshArea", "FlangeSpecArea"};
  for (int k = 0; k < 3; ++k)
    VyrQelTraceServices::_Stats->GetColumnValue("RECOGNIZE_FLANGE", columns[k], areas[k]);
  VyrQelTraceServices::_Stats->Reset();
  VyrQelTraceServices::SetStatisticsActive(false);

  ASSERT_TRUE(SUCCEEDED(result)) << part.ReportedKeys();
  EXPECT_NE(traced.find("VyrEQelTopRuleRecognizeFlange nbFlanges = 2\n"), std::string::npos) << traced;
  EXPECT_NE(traced.find("Rule:VyrQelStMeshFlangesRule NbFeature:2 NbInScope:2 NbRegister:2\n"),
            std::string::npos)
      << traced;
  // The statistics add up the flange's mesh, 100 x 10, all of it under the specs of its blocks; it is
  // no U-shaped flange.
  EXPECT_NEAR(areas[0], 1000.0, 1e-6 * 1000.0);
  EXPECT_EQ(areas[1], 0.0);
  EXPECT_NEAR(areas[2], 1000.0, 1e-6 * 1000.0);
  const FlangeMesh mesh = MeshOfTheFlange(part);
  EXPECT_EQ(mesh.others, 0);
  EXPECT_EQ(mesh.quadrangles, 60);
  EXPECT_EQ(mesh.rowLines, (std::set<long>{0, 3333, 6667, 10000}));
  EXPECT_NEAR(mesh.area, 1000.0, 1e-6 * 1000.0);
  EXPECT_LT(mesh.offPlane, 1e-9);
}

namespace
{
// A plate with a tab standing up from its side y = 40: 10 wide, straight up to z = 15 and closed by
// a half circle of radius 5 drawn as straight edges.
VyrBody_var PlateWithATab(int arcEdges)
{
  constexpr double kTabHeight = 15.0;
  constexpr double kTabRadius = 5.0;
  std::vector<std::array<double, 3>> tab{
      {45.0, kPlateWidth, 0.0}, {55.0, kPlateWidth, 0.0}, {55.0, kPlateWidth, kTabHeight}};
  for (int k = 1; k < arcEdges; ++k)
  {
    const double a = std::numbers::pi * k / arcEdges;
    tab.push_back({50.0 + kTabRadius * std::cos(a), kPlateWidth, kTabHeight + kTabRadius * std::sin(a)});
  }
  tab.push_back({45.0, kPlateWidth, kTabHeight});
  return VyrBodyBuilder::PolygonSheets({{{0.0, 0.0, 0.0},
                                         {kLength, 0.0, 0.0},
                                         {kLength, kPlateWidth, 0.0},
                                         {55.0, kPlateWidth, 0.0},
                                         {45.0, kPlateWidth, 0.0},
                                         {0.0, kPlateWidth, 0.0}},
                                        tab});
}

struct TabNodes
{
  int frozen = 0;
  std::vector<std::array<double, 3>> at;
};

// The face of the studio whose nodes all lie above the plate.
VyrIQelStPartition* RaisedFace(const VyrTestOpenStudio& meshed)
{
  VyrIQelStPartition* raised = nullptr;
  for (VyrIQelStPartition* face : meshed.faces)
  {
    bool up = face->GetFirst(VyrQelStTypeNode) != nullptr;
    for (VyrQelStObject* node = face->GetFirst(VyrQelStTypeNode); node && up; node = node->GetNext())
      up = static_cast<VyrQelStNode*>(node)->GetCoordinates()[2] > kNear;
    if (up)
      raised = face;
  }
  return raised;
}

// A flange specification extending a host object of the late type; null when none can be made.
VyrIQelStSpec_var NewFlangeSpec(const char* lateType, VyrEQelStFlangeSpec*& flange)
{
  flange = nullptr;
  auto* host = new VyrObject(lateType);
  void* found = nullptr;
  host->QueryInterface(IID_VyrIQelStSpec, &found);
  host->Release();
  const VyrIQelStSpec_var spec(static_cast<VyrIQelStSpec*>(found));
  if (found)
    static_cast<VyrIQelStSpec*>(found)->Release();
  if (spec)
    flange = dynamic_cast<VyrEQelStFlangeSpec*>(spec->GetImpl());
  return spec;
}

// A flange specification of the late type on the one face, in the studio. Check with
// ASSERT_NO_FATAL_FAILURE: a specification that cannot be made or take the face stops the test.
void FlangeSpecOn(VyrIQelStudio* studio, VyrIQelStPartition* face, const char* lateType, VyrIQelStSpec_var& spec,
                  VyrEQelStFlangeSpec*& flange)
{
  spec = NewFlangeSpec(lateType, flange);
  ASSERT_NE(flange, nullptr);
  flange->SetStudio(studio);
  VyrQelStListOfPartitions on(1);
  on.Add(face);
  ASSERT_EQ(flange->SetPartitions(on), S_OK);
}

// A size of 2 with no imposed rows.
void SizeTwoWithoutRows(VyrEQelStFlangeSpec* flange)
{
  const double size = 2.0;
  const int none = 0;
  flange->SetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size);
  flange->SetLocalSpecification(VyrUnicodeString("NbRows"), 1, &none);
  flange->SetLocalSpecification(VyrUnicodeString("NbMinRows"), 1, &none);
}

// The nodes inside the face: how many are frozen, and where they lie.
TabNodes NodesInside(VyrIQelStPartition* face)
{
  TabNodes nodes;
  for (VyrQelStObject* node = face->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
  {
    nodes.frozen += node->IsFrozen() ? 1 : 0;
    const double* p = static_cast<VyrQelStNode*>(node)->GetCoordinates();
    nodes.at.push_back({p[0], p[1], p[2]});
  }
  return nodes;
}
}  // namespace

TEST(FlangeSpecRequest, TheTransitionOfARoundTabIsSmoothedAfterTheUpdateThatMeshedItEvenPastAReset)
{
  // At 2 the tab's cap above its rows is a transition block, meshed at once. With four edges a
  // side its boundary nodes are recorded, so that the optimisation smooths the tab and freezes
  // them; a reset of the computation keeps them, so that the optimisation after the next update
  // still smooths around the transition. With sides of four
  // and six edges the cap is a plain transition, two edges apart: nothing is recorded and the
  // optimisation leaves the tab as it is from the start.
  for (const int arcEdges : {8, 10})
  {
    SCOPED_TRACE(arcEdges);
    const bool recorded = arcEdges == 8;
    VyrHostOptions options;
    options.Size = 2.0;
    options.Shape = VyrHostShape::QuadDominant;
    const VyrBody_var body = PlateWithATab(arcEdges);
    VyrTestOpenStudio meshed(body.Get(), options);
    ASSERT_NE(meshed.studio, nullptr);
    VyrIQelStPartition* tab = RaisedFace(meshed);
    ASSERT_NE(tab, nullptr);

    VyrIQelStSpec_var spec;
    VyrEQelStFlangeSpec* flange = nullptr;
    ASSERT_NO_FATAL_FAILURE(FlangeSpecOn(meshed.studio, tab, VyrEQelStFlangeSpec::kLateType, spec, flange));
    SizeTwoWithoutRows(flange);

    // Emptied, the tab can be meshed; meshed, the specification reports it so.
    const auto update = [&]() {
      tab->Empty(0);
      VyrQelStSpecState state = VyrQelStSpecInvalid;
      ASSERT_EQ(flange->ComputeState(state), S_OK);
      EXPECT_EQ(state, VyrQelStSpecValid);
      ASSERT_TRUE(SUCCEEDED(flange->UpdateMesh(nullptr)));
      ASSERT_EQ(tab->GetMeshState(), VyrQelStMeshMeshed);
      ASSERT_EQ(flange->ComputeState(state), S_OK);
      EXPECT_EQ(state, VyrQelStSpecMeshed);
    };
    update();
    const TabNodes before = NodesInside(tab);
    ASSERT_EQ(flange->OptimizeMesh(0), S_OK);
    const TabNodes smoothed = NodesInside(tab);
    if (!recorded)
    {
      EXPECT_EQ(smoothed.frozen, before.frozen);
      EXPECT_EQ(smoothed.at, before.at);
      flange->Remove();
      continue;
    }
    EXPECT_GT(smoothed.frozen, before.frozen);
    EXPECT_NE(smoothed.at, before.at);

    update();
    const TabNodes again = NodesInside(tab);
    ASSERT_EQ(flange->ResetComputation(), S_OK);
    ASSERT_EQ(flange->OptimizeMesh(0), S_OK);
    const TabNodes after = NodesInside(tab);
    EXPECT_GT(after.frozen, again.frozen);
    EXPECT_NE(after.at, again.at);
    flange->Remove();
  }
}

// What the update refuses, and what it leaves alone: a specification without a studio or with
// other than one face fails; without a size the face is left unmeshed, and the update still
// succeeds, so that the specs manager's later passes find the face to mesh. Given a partition, the
// update takes it with its fathers and meshes it.
TEST(FlangeSpecRequest, AnUpdateWithoutAStudioOneFaceOrASizeMeshesNothing)
{
  VyrHostOptions options;
  options.Size = 2.0;
  options.Shape = VyrHostShape::QuadDominant;
  const VyrBody_var body = PlateWithATab(8);
  VyrTestOpenStudio meshed(body.Get(), options);
  ASSERT_NE(meshed.studio, nullptr);
  VyrIQelStPartition* tab = RaisedFace(meshed);
  ASSERT_NE(tab, nullptr);
  VyrIQelStPartition* plate = meshed.faces.front() == tab ? meshed.faces.back() : meshed.faces.front();
  const double size = 2.0;

  {
    VyrEQelStFlangeSpec* flange = nullptr;
    const VyrIQelStSpec_var spec = NewFlangeSpec(VyrEQelStFlangeSpec::kLateType, flange);
    ASSERT_NE(flange, nullptr);
    EXPECT_EQ(flange->UpdateMesh(nullptr), E_FAIL) << "no studio";
    flange->SetStudio(meshed.studio);
    VyrQelStListOfPartitions on(2);
    on.Add(tab);
    on.Add(plate);
    ASSERT_EQ(flange->SetPartitions(on), S_OK);
    EXPECT_EQ(flange->UpdateMesh(nullptr), E_FAIL) << "two faces";
    flange->Remove();
  }

  VyrIQelStSpec_var spec;
  VyrEQelStFlangeSpec* flange = nullptr;
  ASSERT_NO_FATAL_FAILURE(FlangeSpecOn(meshed.studio, tab, VyrEQelStFlangeSpec::kLateType, spec, flange));
  VyrIQelStudio* work = nullptr;
  EXPECT_EQ(flange->UpdateMeshInWorkStudio(nullptr, work), E_INVALIDARG);
  EXPECT_EQ(work, nullptr);
  tab->Empty(0);
  EXPECT_EQ(flange->UpdateMeshInWorkStudio(tab, work), E_FAIL) << "no size";
  EXPECT_EQ(work, nullptr);
  EXPECT_TRUE(SUCCEEDED(flange->UpdateMesh(nullptr)));
  EXPECT_LT(tab->GetMeshState(), VyrQelStMeshMeshed);
  EXPECT_EQ(tab->GetFirst(VyrQelStTypeFace), nullptr);

  flange->SetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size);
  ASSERT_TRUE(SUCCEEDED(flange->UpdateMesh(tab)));
  EXPECT_EQ(tab->GetMeshState(), VyrQelStMeshMeshed);
  VyrQelStListOfPartitions taken(10);
  ASSERT_EQ(flange->GetPartitions(taken), S_OK);
  EXPECT_EQ(taken.GetNumberOf(), 1 + static_cast<int>(tab->GetNumberOfFathers()));
  EXPECT_TRUE(taken.IsIn(tab));
  flange->Remove();
}

// The statistics count every linear shell element of the work studio, also in a block left
// partly meshed, and the share of it whose block carries a spec.
TEST(FlangeSpecRequest, TheStatisticsAreaIsThatOfEveryLinearShellElementOfTheStudio)
{
  for (const bool meshed : {false, true})
  {
    VyrTestFlatStudio flat;
    ASSERT_TRUE(flat.IsReady());
    flat.Grid(2, 1, 10.0);
    ASSERT_NE(flat.Face({flat.Node(30.0, 0.0), flat.Node(40.0, 0.0), flat.Node(30.0, 10.0)}), nullptr);
    flat.face->SetMeshState(meshed ? VyrQelStMeshMeshed : VyrQelStMeshIncomplete);
    double meshArea = -1.0;
    double specArea = -1.0;
    VyrEQelStFlangeSpec::SumShellAreas(flat.test.studio, meshArea, specArea);
    EXPECT_NEAR(meshArea, 250.0, 1e-9) << meshed;
    EXPECT_EQ(specArea, 0.0) << meshed;
    VyrIQelStSpec* spec = VyrTestActiveSpecOn(flat.test.studio, flat.face, VyrEQelStFlangeSpec::kObjLateType);
    ASSERT_NE(spec, nullptr);
    VyrEQelStFlangeSpec::SumShellAreas(flat.test.studio, meshArea, specArea);
    spec->Release();
    EXPECT_NEAR(meshArea, 250.0, 1e-9) << meshed;
    EXPECT_NEAR(specArea, 250.0, 1e-9) << meshed;
  }
}

// A triangular flange is one block without four corners, left to the default spec. When only the
// default flange rule applies to a flange that is no U, such a cut is given up: the face is meshed
// whole in a fresh work studio whose default spec is a best-mesh one. With a flange rule of its own
// the block stays, meshed by the work studio's default spec.
TEST(FlangeSpecRequest, AFlangeCutWithoutRowsIsMeshedWholeWhenOnlyTheDefaultRuleApplies)
{
  for (const char* ruleType : {"VyrQelStMeshFlangesRule_Default", "VyrQelStMeshFlangesRule"})
  {
    SCOPED_TRACE(ruleType);
    const bool whole = std::string(ruleType).ends_with("_Default");
    VyrHostOptions options;
    options.Size = 2.0;
    options.Shape = VyrHostShape::QuadDominant;
    const VyrBody_var body = VyrBodyBuilder::PolygonSheets(
        {{{0.0, 0.0, 0.0}, {40.0, 0.0, 0.0}, {40.0, kPlateWidth, 0.0}, {0.0, kPlateWidth, 0.0}},
         {{0.0, kPlateWidth, 0.0}, {40.0, kPlateWidth, 0.0}, {20.0, kPlateWidth, 15.0}}});
    VyrTestOpenStudio meshed(body.Get(), options,
                             [&](VyrQelRulesSet& rules) { AddFlangeRule(rules, ruleType); });
    ASSERT_NE(meshed.studio, nullptr);
    VyrIQelStPartition* triangle = RaisedFace(meshed);
    ASSERT_NE(triangle, nullptr);
    VyrIQelStSpec_var spec;
    VyrEQelStFlangeSpec* flange = nullptr;
    ASSERT_NO_FATAL_FAILURE(FlangeSpecOn(meshed.studio, triangle, VyrEQelStFlangeSpec::kObjLateType, spec, flange));
    const double size = 2.0;
    flange->SetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size);
    triangle->Empty(0);

    HRESULT result = E_FAIL;
    const std::string traced = VyrTestPrinted([&] { result = flange->UpdateMesh(nullptr); });
    EXPECT_TRUE(SUCCEEDED(result));
    EXPECT_NE(traced.find("Status : NoSpec\n"), std::string::npos) << traced;
    EXPECT_EQ(traced.find("Default Spec: VyrQelStBestMeshSpecObj") != std::string::npos, whole) << traced;
    EXPECT_EQ(triangle->GetMeshState(), VyrQelStMeshMeshed);
    EXPECT_NE(triangle->GetFirst(VyrQelStTypeFace), nullptr);
    flange->Remove();
  }
}

// A tab whose round end is one arc is a U whose cap the computation gives imposed counts on its cut
// and its arc: in the work studio the cut, shared with the rows below, carries an isometric
// distribution of that many elements, and the mesh there keeps them.
TEST(FlangeSpecRequest, TheImposedCountsOfAUsCapAreDistributedOnItsEdgesInTheWorkStudio)
{
  VyrHostOptions options;
  options.Size = 2.0;
  options.Shape = VyrHostShape::QuadDominant;
  const VyrBody_var body = PlateWithATab(90);
  VyrTestOpenStudio meshed(body.Get(), options);
  ASSERT_NE(meshed.studio, nullptr);
  VyrIQelStPartition* tab = RaisedFace(meshed);
  ASSERT_NE(tab, nullptr);
  VyrIQelStSpec_var spec;
  VyrEQelStFlangeSpec* flange = nullptr;
  ASSERT_NO_FATAL_FAILURE(FlangeSpecOn(meshed.studio, tab, VyrEQelStFlangeSpec::kLateType, spec, flange));
  SizeTwoWithoutRows(flange);
  tab->Empty(0);

  VyrIQelStudio* work = nullptr;
  ASSERT_EQ(flange->UpdateMeshInWorkStudio(tab, work), S_OK);
  ASSERT_NE(work, nullptr);
  int distributed = 0;
  for (VyrIQelStPartition* p = work->GetFirstPartition(); p; p = p->GetNext())
  {
    VyrIQelStSpec* active = p->GetDimension() == 1 ? p->GetActiveSpec() : nullptr;
    if (!active || !active->GetImpl()->IsAKindOf("VyrQelStudioDistributionSpecObj"))
      continue;
    ++distributed;
    int imposed = 0;
    ASSERT_EQ(active->GetLocalSpecification(VyrUnicodeString("NbElements"), 1, &imposed), S_OK);
    EXPECT_GT(imposed, 0);
    EXPECT_EQ(p->GetNumberOf(1), imposed) << p->GetTag();
  }
  EXPECT_GE(distributed, 1);
  flange->ReleaseWorkStudio(work);
  flange->Remove();
}
