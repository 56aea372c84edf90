// The fillet specification of a user: what it loads from the host, when it is applicable, what it
// demands of its faces and edges, and the frontal mesh of a face on which no fillet was recognised.
#include "VyrBodyBuilder.h"
#include "VyrCell.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelLocalSpecificationPrivate.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelLocalSpecificationServices.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStudioBoundaryMesh.h"
#include "VyrQelStudioSubsetManager.h"
#include "VyrQelTessCurve.h"
#include "VyrMathBox.h"
#include "VyrMathPoint.h"
#include "VyrTestConnector.h"
#include "VyrTestHostPart.h"
#include "VyrTestMeshPart.h"
#include "VyrTestPatternFace.h"
#include "VyrTestStudio.h"
#include "VyrTestStudioMeasures.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The edges that bound a face.
VyrQelStListOfPartitions EdgesOf(VyrIQelStPartition* face)
{
  VyrQelStListOfPartitions edges(4);
  unsigned int n = 0;
  VyrIQelStPartition** fathers = face->GetFathers(n);
  for (unsigned int i = 0; i < n; ++i)
    if (fathers[i]->GetDimension() == 1)
      edges.Add(fathers[i]);
  return edges;
}

int Integer(VyrIQelStSpec* spec, const char* name)
{
  int value = -99;
  spec->GetLocalSpecification(VyrUnicodeString(name), 1, &value);
  return value;
}
}  // namespace

TEST(FilletSpec, LoadsTheUsersLayersRatioAndCondensationAndIsApplicableOnlyWithSoundOnes)
{
  struct Case
  {
    int layers;
    double ratio;
    int condense;  // the host's "CondenseLayers"
    VyrQelStSpecState state;
  };
  // The spec condenses by "CondenseLayers" - 1, which must be 0 or 1.
  const Case cases[] = {{3, 5.0, 1, VyrQelStSpecValid},   {3, 5.0, 2, VyrQelStSpecValid},
                        {3, 5.0, 3, VyrQelStSpecInvalid}, {3, 5.0, 0, VyrQelStSpecInvalid},
                        {3, 0.5, 1, VyrQelStSpecInvalid}, {0, 5.0, 1, VyrQelStSpecInvalid}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(::testing::Message() << c.layers << " " << c.ratio << " " << c.condense);
    VyrTestMeshPart host("fillets");
    VyrTestStudio test;
    VyrIQelStPartition* face = test.AddFacePartition(1);
    VyrIQelLocalSpecification* local = nullptr;
    ASSERT_EQ(VyrQelLocalSpecificationServices::Create("VyrQelStudioFilletSpec", nullptr, "Mesh", "fillet",
                                                       host.part, local),
              S_OK);
    VyrIQelLocalSpecification_var held;
    held.Attach(local);
    local->SetAttribute("NbLayers", c.layers);
    local->SetAttribute("AspectRatio", c.ratio);
    local->SetAttribute("CondenseLayers", c.condense);
    VyrIQelStSpec_var spec;
    spec.CastTo(local, IID_VyrIQelStSpec);
    ASSERT_TRUE(spec);
    spec->SetStudio(test.studio);
    ASSERT_EQ(spec->LoadAttributes(local), S_OK);
    EXPECT_EQ(Integer(spec, "NbLayers"), c.layers);
    EXPECT_EQ(Integer(spec, "CondenseForQuality"), c.condense - 1);
    EXPECT_EQ(spec->GetImpactMode(), 1);
    VyrString method;
    spec->GetMeshMethod(method);
    EXPECT_STREQ(method.c_str(), "Fillet");

    VyrQelStListOfPartitions faces(1);
    faces.Add(face);
    ASSERT_EQ(spec->SetPartitions(faces), S_OK);
    VyrQelStSpecState state = VyrQelStSpecUndetermined;
    ASSERT_EQ(spec->ComputeState(state), S_OK);
    EXPECT_EQ(state, c.state);
    EXPECT_EQ(spec->LoadAttributes(nullptr), E_INVALIDARG);
  }
}

TEST(FilletSpec, AFaceWithoutFilletsIsMeshedWholeByAFrontalSpecThatIsNeverRegistered)
{
  VyrTestPatternFace plate(VyrTestPatternFace::Even(8, 4));
  ASSERT_TRUE(plate.flat.IsReady());
  VyrTestStudio& test = plate.flat.test;
  test.studio->SetMeshSizes(5.0, 1.0, 20.0);
  auto* manager = new VyrQelStSpecsManager();
  manager->Initialize(test.studio);
  manager->Release();
  auto* boundary = new VyrQelStudioBoundaryMesh();  // what the frontal fall-back meshes from
  ASSERT_EQ(manager->SetBoundaryMesh(boundary), S_OK);
  boundary->Release();
  auto* subsets = new VyrQelStudioSubsetManager();
  ASSERT_EQ(subsets->Initialize(test.studio), S_OK);
  subsets->Release();

  VyrIQelStSpec* made = nullptr;
  ASSERT_EQ(manager->CreateSpec("VyrQelStudioFilletSpecObj", made), S_OK);
  VyrIQelStSpec_var spec;
  spec.Attach(made);
  spec->SetStudio(test.studio);
  const int layers = 3;
  const double ratio = 5.0;
  const int condense = 1;
  spec->SetLocalSpecification(VyrUnicodeString("NbLayers"), 1, &layers);
  spec->SetLocalSpecification(VyrUnicodeString("MaxAspectRatio"), 1, &ratio);
  spec->SetLocalSpecification(VyrUnicodeString("CondenseForQuality"), 1, &condense);
  VyrQelStListOfPartitions partitions = EdgesOf(plate.face);
  partitions.Add(plate.face);
  ASSERT_EQ(spec->SetPartitions(partitions), S_OK);

  VyrQelStSpecState state = VyrQelStSpecUndetermined;
  ASSERT_EQ(spec->ComputeState(state), S_OK);
  EXPECT_EQ(state, VyrQelStSpecValid);
  // No fillet: the face is the spec's alone and its edges carry no imposed count.
  VyrQelStSpecCondition condition;
  ASSERT_EQ(spec->ComputeMeshCondition(plate.face, condition), S_OK);
  EXPECT_EQ(condition.Kind, VyrQelStConditionExclusive);
  for (VyrIQelStPartition* edge : EdgesOf(plate.face))
  {
    ASSERT_EQ(spec->ComputeMeshCondition(edge, condition), S_OK);
    EXPECT_EQ(condition.Kind, VyrQelStConditionShared);
    EXPECT_EQ(condition.NbElements, 0);
  }
  EXPECT_EQ(spec->ComputeMeshCondition(nullptr, condition), E_INVALIDARG);

  const std::vector<std::string> faultsBefore = VyrValidateStudio(*test.studio);  // of the fixture's edges
  EXPECT_EQ(spec->UpdateMesh(plate.face), E_FAIL);  // all faces at once, or none
  ASSERT_EQ(spec->UpdateMesh(nullptr), S_OK);
  EXPECT_EQ(plate.face->GetMeshState(), VyrQelStMeshMeshed);
  EXPECT_GT(plate.face->GetNumberOf(2), 0);
  EXPECT_NEAR(VyrTestArea(plate.face), 40.0 * 20.0, 1e-6 * 800.0);
  EXPECT_GT(VyrTestSmallestArea(plate.face), 0.0);
  EXPECT_EQ(VyrValidateStudio(*test.studio), faultsBefore);  // the mesh adds no fault
  EXPECT_EQ(manager->GetNumberOfRegisteredSpecs(), 0u);
  ASSERT_EQ(spec->ComputeState(state), S_OK);
  EXPECT_EQ(state, VyrQelStSpecMeshed);
}

namespace
{
// A 10 x 10 square on four corners and four straight sides, in a studio of size 2 and minimum size
// 0.5, with its subset manager, one fillet feature on it, and a fillet specification over the
// square and its sides.
struct FilletSquare
{
  FilletSquare(int variant, double width, int layers)
  {
    test.studio->SetMeshSizes(2.0, 0.5, 4.0);
    manager = new VyrQelStSpecsManager();
    manager->Initialize(test.studio);
    manager->Release();
    const double xy[4][2] = {{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {0.0, 10.0}};
    unsigned int tag = 0;
    VyrQelExtIStPartition0D* corners[4] = {};
    for (int i = 0; i < 4; ++i)
    {
      corners[i] = new VyrQelExtIStPartition0D();
      const double xyz[3] = {xy[i][0], xy[i][1], 0.0};
      corners[i]->SetGeometry(xyz, nullptr);
      corners[i]->SetTag(++tag);
      corners[i]->Initialize(test.studio, 0, nullptr, nullptr);
      corners[i]->Release();
      std::unique_ptr<VyrQelPointOnSupport> point(corners[i]->CreatePoint());
      point->LocateOnSupport(nullptr, 1);
      VyrQelStNode* node = nullptr;
      corners[i]->CreateNode(point.get(), node);
    }
    for (int i = 0; i < 4; ++i)
    {
      const int j = (i + 1) % 4;
      const double xyz[6] = {xy[i][0], xy[i][1], 0.0, xy[j][0], xy[j][1], 0.0};
      auto* curve = new VyrQelTessCurve(2, xyz, 1, nullptr);
      auto* side = new VyrQelExtIStPartition1D();
      side->SetTag(++tag);
      VyrIQelStPartition* ends[2] = {corners[i], corners[j]};
      int orientations[2] = {-1, 1};
      side->Initialize(test.studio, 2, ends, orientations);
      side->Release();
      side->SetGeometry(curve);
      curve->Release();
      sides[i] = side;
      partitions.Add(side);
    }
    square = new VyrQelExtIStPartition2D();
    square->SetTag(++tag);
    int orientations[4] = {1, 1, 1, 1};
    square->Initialize(test.studio, 4, sides, orientations);
    square->Release();
    partitions.Add(square);

    subsets = new VyrQelStudioSubsetManager();
    subsets->Initialize(test.studio);
    subsets->Release();
    auto* fillet = new VyrQelGeometricFeature();
    fillet->SetShape(6);
    fillet->SetVariant(variant);
    const double widths[2] = {width, width};
    fillet->SetGeometricParameters(1, widths);
    const double reference[3] = {5.0, 5.0, 0.0};
    fillet->SetSupports(VyrRawCollint{static_cast<int>(square->GetTag())}, VyrRawCollint{}, reference, 1);
    VyrRawCollint cornerTags;
    for (VyrQelExtIStPartition0D* corner : corners)
      cornerTags.Append(static_cast<int>(corner->GetTag()));
    fillet->SetPoints(VyrListPtr<VyrQelPointOnSupport>(), cornerTags, 1);
    subsets->AddGeometricFeature(fillet);
    fillet->Release();
    updated = subsets->Update();

    VyrIQelStSpec* made = nullptr;
    manager->CreateSpec("VyrQelStudioFilletSpecObj", made);
    spec.Attach(made);
    const double ratio = 5.0;
    const int condense = 1;
    spec->SetLocalSpecification(VyrUnicodeString("NbLayers"), 1, &layers);
    spec->SetLocalSpecification(VyrUnicodeString("MaxAspectRatio"), 1, &ratio);
    spec->SetLocalSpecification(VyrUnicodeString("CondenseForQuality"), 1, &condense);
    spec->SetPartitions(partitions);
  }

  // Whether the library makes specs of that late type.
  bool Makes(const char* lateType) const
  {
    VyrIQelStSpec* made = nullptr;
    const bool answered = SUCCEEDED(manager->CreateSpec(lateType, made)) && made;
    if (made)
      made->Release();
    return answered;
  }

  // The specs registered in the work studio.
  VyrQelList<VyrIQelStSpec> SubSpecs() const
  {
    VyrQelList<VyrIQelStSpec> specs;
    subsets->GetWorkStudio()->GetSpecManager()->GetSpecs(specs, nullptr);
    return specs;
  }

  VyrTestStudio test;
  VyrQelStSpecsManager* manager = nullptr;
  VyrIQelStPartition* sides[4] = {};
  VyrQelExtIStPartition2D* square = nullptr;
  VyrQelStListOfPartitions partitions{5};
  VyrQelStudioSubsetManager* subsets = nullptr;
  HRESULT updated = E_FAIL;
  VyrIQelStSpec_var spec;
};
}  // namespace

TEST(FilletSpec, AnUnmappableFilletGetsAFrontalSubSpecWhoseCountsTheSpecImposesOnItsEdges)
{
  FilletSquare square(/*variant=*/-1, /*width=*/0.0, /*layers=*/3);
  ASSERT_EQ(square.updated, S_OK);
  ASSERT_TRUE(square.spec);

  VyrQelStSpecState state = VyrQelStSpecUndetermined;
  ASSERT_EQ(square.spec->ComputeState(state), S_OK);
  EXPECT_EQ(state, VyrQelStSpecValid);
  // The work studio holds the fillet's frontal sub-spec, at the studio's sizes.
  VyrQelList<VyrIQelStSpec> subSpecs = square.SubSpecs();
  ASSERT_EQ(subSpecs.Size(), 1);
  VyrString method;
  subSpecs[0]->GetMeshMethod(method);
  EXPECT_STREQ(method.c_str(), "Frontal");
  double size = 0.0;
  subSpecs[0]->GetLocalSpecification(VyrUnicodeString("MeshSize"), 1, &size);
  EXPECT_EQ(size, 2.0);
  // Each side of 10 at size 2 takes 5 edges, which the spec imposes on the side of the main studio.
  for (VyrIQelStPartition* side : square.sides)
  {
    VyrQelStSpecCondition condition;
    ASSERT_EQ(square.spec->ComputeMeshCondition(side, condition), S_OK);
    EXPECT_EQ(condition.Kind, VyrQelStConditionShared);
    EXPECT_EQ(condition.NbElements, 5);
  }

  // A reset of the computation takes the sub-spec back out of the work studio.
  ASSERT_EQ(square.spec->ResetComputation(), S_OK);
  EXPECT_EQ(square.SubSpecs().Size(), 0);
}

TEST(FilletSpec, ASideThatAnotherSpecHoldsKeepsItsCountMeshedOrNot)
{
  // Side 0 of the square is given 7 edges by a distribution of the main studio: the fillet spec
  // imposes those 7, before the side is meshed as after, where the others take the 5 of the
  // fillet's frontal sub-spec.
  FilletSquare square(/*variant=*/-1, /*width=*/0.0, /*layers=*/3);
  ASSERT_EQ(square.updated, S_OK);
  ASSERT_TRUE(square.spec);
  VyrIQelStSpec* distribution = nullptr;
  ASSERT_EQ(square.manager->CreateSpec("VyrQelStudioDistributionSpecObj", distribution), S_OK);
  VyrQelStListOfPartitions on(1);
  on.Add(square.sides[0]);
  ASSERT_EQ(distribution->SetPartitions(on), S_OK);
  const VyrUnicodeString isometric("Isometric");
  const int seven = 7;
  ASSERT_EQ(distribution->SetLocalSpecification(VyrUnicodeString("DistributionType"), 1, &isometric), S_OK);
  ASSERT_EQ(distribution->SetLocalSpecification(VyrUnicodeString("NbElements"), 1, &seven), S_OK);
  const VyrQelStSpecCompatibility alone[] = {VyrQelStSpecAlone};
  ASSERT_EQ(distribution->SetCompatibility(alone), S_OK);
  ASSERT_EQ(square.manager->RegisterSpec(distribution), S_OK);
  distribution->Release();  // the specs manager keeps it
  ASSERT_EQ(square.sides[0]->GetActiveSpec(), distribution);

  const auto counts = [&] {
    std::vector<int> n;
    for (VyrIQelStPartition* side : square.sides)
    {
      VyrQelStSpecCondition condition;
      EXPECT_EQ(square.spec->ComputeMeshCondition(side, condition), S_OK);
      n.push_back(condition.NbElements);
    }
    return n;
  };
  VyrQelStSpecState state = VyrQelStSpecUndetermined;
  ASSERT_EQ(square.spec->ComputeState(state), S_OK);
  EXPECT_EQ(state, VyrQelStSpecValid);
  EXPECT_EQ(counts(), (std::vector<int>{7, 5, 5, 5}));
  ASSERT_EQ(square.manager->ExecuteSpec(distribution), S_OK);
  ASSERT_EQ(square.sides[0]->GetNumberOf(1), 7);
  ASSERT_EQ(square.spec->ResetComputation(), S_OK);
  ASSERT_EQ(square.spec->ComputeState(state), S_OK);
  EXPECT_EQ(counts(), (std::vector<int>{7, 5, 5, 5}));
}

TEST(FilletSpec, AMappableFilletGetsAMappedFreeSubSpecWithLayersTheMinimumSizeAllows)
{
  if (!FilletSquare(-1, 0.0, 3).Makes("VyrQelStudioMappedFreeSpecObj"))
    GTEST_SKIP() << "no mapped-free spec in this build";
  struct Case
  {
    double width;
    int layers;    // of the spec
    double ratio;  // the spec's largest aspect ratio
    int expected;  // of the sub-spec
    double size;   // of the sub-spec
  };
  // At the minimum size 0.5, three layers across a width of 3 stay; across a width of 1 they would
  // be 1/3 high, so the count becomes the integer part of 1 / (1.1 x 0.5), one layer. Layers 1
  // high along elements of the studio's 2 stay within a ratio of 5; within 1.5 the size along
  // them becomes sqrt(1.5^2 - 1) x 1.
  const Case cases[] = {{3.0, 3, 5.0, 3, 2.0}, {1.0, 3, 5.0, 1, 2.0}, {3.0, 3, 1.5, 3, std::sqrt(1.25)}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "width " << c.width << ", ratio " << c.ratio);
    FilletSquare square(/*variant=*/0, c.width, c.layers);
    ASSERT_EQ(square.updated, S_OK);
    square.spec->SetLocalSpecification(VyrUnicodeString("MaxAspectRatio"), 1, &c.ratio);
    VyrQelStSpecState state = VyrQelStSpecUndetermined;
    ASSERT_EQ(square.spec->ComputeState(state), S_OK);
    VyrQelList<VyrIQelStSpec> subSpecs = square.SubSpecs();
    ASSERT_EQ(subSpecs.Size(), 1);
    VyrIQelStSpec* sub = subSpecs[0];
    VyrString method;
    sub->GetMeshMethod(method);
    EXPECT_STREQ(method.c_str(), "Fillet");
    EXPECT_EQ(Integer(sub, "Layers"), c.expected);
    EXPECT_EQ(Integer(sub, "PropagationMode"), 2);
    EXPECT_EQ(Integer(sub, "ForceMapped"), 1);
    EXPECT_EQ(Integer(sub, "IncrementalMode"), 1);
    EXPECT_EQ(Integer(sub, "CondenseForQuality"), 1);
    double size = 0.0;
    double minSize = 0.0;
    sub->GetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size);
    sub->GetLocalSpecification(VyrUnicodeString("MinSizeValue"), 1, &minSize);
    EXPECT_NEAR(size, c.size, 1e-12);
    EXPECT_EQ(minSize, 0.5);
  }
}

TEST(FilletSpec, AUsersFilletSpecOnABendWithoutRecognisedFilletStillMeshesItInAWholeRequest)
{
  // A sheet bent about the line x = 40, z = 5 with an inner radius of 5, meshed at 2: the user's
  // fillet specification holds the bend; no fillet was recognised, so the bend is meshed whole by
  // the frontal fall-back, nodes inside it as well as on its two straight edges.
  VyrTestHostPart part(VyrBodyBuilder::BentSheet(40.0, 30.0, 20.0, 5.0), "bent", 2.0);
  std::vector<VyrCell*> bend;
  for (int i = 1; i <= part.Body()->GetNumberOfCells(2); ++i)
  {
    VyrCell* face = part.Body()->GetCell(2, i);
    VyrMathBox box;
    face->GetBoundingBox(box);
    if (box.GetLow()[0] > 39.0 && box.GetHigh()[2] < 6.0)
      bend.push_back(face);
  }
  ASSERT_EQ(bend.size(), 1u);
  VyrTestDeclareSavedSpecificationType("VyrQelStudioFilletSpec");
  VyrIQelLocalSpecification* spec = part.Create("VyrQelStudioFilletSpec");
  ASSERT_NE(spec, nullptr);
  part.AddSupport(spec, "ConnectorList", bend);
  spec->SetAttribute("NbLayers", 3);
  spec->SetAttribute("AspectRatio", 5.0);
  spec->SetAttribute("CondenseLayers", 1);

  ASSERT_TRUE(SUCCEEDED(part.Mesh())) << part.ReportedKeys();
  EXPECT_GT(part.Elements(), 0);
  int onBend = 0;
  for (const VyrTestHostPart::Point& p : part.Nodes())
  {
    const bool inside = p[0] > 40.0 + 1e-3 && p[2] > 1e-3 && p[2] < 5.0 - 1e-3 && p[1] > 1e-3 && p[1] < 20.0 - 1e-3;
    if (inside)
    {
      EXPECT_NEAR(std::hypot(p[0] - 40.0, p[2] - 5.0), 5.0, 0.05);
      ++onBend;
    }
  }
  EXPECT_GT(onBend, 0);
  const VyrIQelLocalSpecificationPrivate_var state(spec);
  ASSERT_TRUE(state);
  EXPECT_NE(state->IsMeshed(), 0);
}
