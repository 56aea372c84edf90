// A user's disc specification saved with a part, through a whole request of the surface mesher: the
// cap of radius 10 of a cylinder takes its boundary count from its size, raised to a multiple of
// four, and the disc pattern meshes it in quadrangles. Next to a hole specification on its circle the
// disc specification stands back and, when it is the user's, says why.
#include "VyrBody.h"
#include "VyrBodyBuilder.h"
#include "VyrCell.h"
#include "VyrEQelSt3DHoleSpec.h"
#include "VyrEQelStDartSpec.h"
#include "VyrEQelStDiscSpec.h"
#include "VyrEQelStFlangeSpec.h"
#include "VyrError.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelLocalSpecificationPrivate.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrMathBox.h"
#include "VyrObject.h"
#include "VyrQelElement.h"
#include "VyrQelErrorServices.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelExtIStSpec.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelNode.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMeshState.h"
#include "VyrQelStNode.h"
#include "VyrQelStSpecState.h"
#include "VyrTestConnector.h"
#include "VyrTestHostPart.h"
#include "VyrTestOpenStudio.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr double kRadius = 10.0;
constexpr double kHeight = 20.0;
constexpr double kSize = 2.5;
constexpr double kNear = 1e-3;

// The cap at z = height.
VyrCell* TopCap(VyrBody* body)
{
  for (int i = 1; i <= body->GetNumberOfCells(2); ++i)
  {
    VyrMathBox box;
    body->GetCell(2, i)->GetBoundingBox(box);
    if (box.GetLow().GetZ() > kHeight - kNear)
      return body->GetCell(2, i);
  }
  return nullptr;
}

// The part's elements on the cap: quadrangles, others, the nodes on the rim and the area covered.
struct CapMesh
{
  int quadrangles = 0;
  int others = 0;
  std::set<VyrQelNode*> rim;
  double area = 0.0;
};

CapMesh MeshOnCap(const VyrTestHostPart& part)
{
  CapMesh cap;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(part.Part()))
  {
    const int count = element->GetNumberOfNodes();
    bool onCap = true;
    for (int k = 0; k < count; ++k)
      onCap = onCap && std::fabs(element->GetNode(k)->GetCoordinates()[2] - kHeight) < kNear;
    if (!onCap)
      continue;
    (count == 4 ? cap.quadrangles : cap.others) += 1;
    double area = 0.0;
    for (int k = 0; k < count; ++k)
    {
      const double* p = element->GetNode(k)->GetCoordinates();
      const double* q = element->GetNode((k + 1) % count)->GetCoordinates();
      area += 0.5 * (p[0] * q[1] - q[0] * p[1]);
      if (std::fabs(std::hypot(p[0], p[1]) - kRadius) < kNear)
        cap.rim.insert(element->GetNode(k));
    }
    cap.area += std::fabs(area);
  }
  return cap;
}
}  // namespace

TEST(DiscSpecRequest, AUsersDiscIsMeshedInQuadranglesOnAMultipleOfFour)
{
  // The circle of 20 pi at 2.5 takes round(25.1) = 25 segments, raised to 28; the pattern makes
  // quadrangles only.
  VyrTestHostPart part(VyrBodyBuilder::Cylinder(kRadius, kHeight), "disc", kSize);
  VyrCell* disc = TopCap(part.Body());
  ASSERT_NE(disc, nullptr);
  VyrTestDeclareSavedSpecificationType(VyrEQelStDiscSpec::kLateType);

  // The surface mesher drops its specifications when a request ends, so the part is given the
  // same specification again for the next request, which replays the studio the first one stored.
  // After each the host is told that the specification's mesh is made.
  for (const char* request : {"first request", "replayed request"})
  {
    SCOPED_TRACE(request);
    VyrIQelLocalSpecification* spec = part.Create(VyrEQelStDiscSpec::kLateType);
    ASSERT_NE(spec, nullptr);
    part.AddSupport(spec, "ConnectorList", {disc});
    spec->SetAttribute("MeshSize", kSize);
    const VyrIQelLocalSpecificationPrivate_var shown(spec);
    ASSERT_TRUE(shown);
    bool replayed = false;
    ASSERT_TRUE(SUCCEEDED(part.Mesh(replayed))) << part.ReportedKeys();
    EXPECT_EQ(replayed, request != std::string("first request"));
    const CapMesh cap = MeshOnCap(part);
    EXPECT_EQ(cap.rim.size(), 28u);
    EXPECT_GT(cap.quadrangles, 0);
    EXPECT_EQ(cap.others, 0);
    EXPECT_EQ(shown->IsMeshed(), 1);
  }
}

// At a size of 8 the cap's circle of 20 pi takes 8 elements, already a multiple of four. With the
// pattern of four elements on eight points allowed, the disc is meshed both ways and one mesh kept;
// either way the cap is quadrangles only on its 8 rim nodes, covering the octagon they make.
TEST(DiscSpecRequest, ACapOfEightEdgesKeepsOneOfItsTwoPatterns)
{
  for (const int allow : {0, 1})
  {
    SCOPED_TRACE(allow);
    constexpr double kCoarse = 8.0;
    VyrTestHostPart part(VyrBodyBuilder::Cylinder(kRadius, kHeight), "disc", kCoarse);
    VyrCell* disc = TopCap(part.Body());
    ASSERT_NE(disc, nullptr);
    VyrTestDeclareSavedSpecificationType(VyrEQelStDiscSpec::kLateType);
    VyrIQelLocalSpecification* spec = part.Create(VyrEQelStDiscSpec::kLateType);
    ASSERT_NE(spec, nullptr);
    part.AddSupport(spec, "ConnectorList", {disc});
    spec->SetAttribute("MeshSize", kCoarse);
    spec->SetAttribute("Allow4Elem8PtPattern", allow);
    ASSERT_TRUE(SUCCEEDED(part.Mesh())) << part.ReportedKeys();
    const CapMesh cap = MeshOnCap(part);
    EXPECT_EQ(cap.rim.size(), 8u);
    EXPECT_EQ(cap.others, 0);
    const double octagon = 0.5 * 8 * kRadius * kRadius * std::sin(std::numbers::pi / 4.0);
    EXPECT_NEAR(cap.area, octagon, 1e-6 * octagon);
  }
}

namespace
{
// A spec made by the object model on a host object of the late type, in the studio, on the face.
VyrIQelStSpec* SpecOn(VyrIQelStudio* studio, VyrIQelStPartition* partition, const char* lateType)
{
  auto* host = new VyrObject(lateType);
  void* found = nullptr;
  host->QueryInterface(IID_VyrIQelStSpec, &found);
  host->Release();
  auto* spec = static_cast<VyrIQelStSpec*>(found);
  if (!spec)
    return nullptr;
  dynamic_cast<VyrQelExtIStSpec*>(spec->GetImpl())->SetStudio(studio);
  VyrQelStListOfPartitions on(1);
  on.Add(partition);
  spec->SetPartitions(on);
  return spec;
}
}  // namespace

TEST(DiscSpecRequest, AHoleWeldOrBoundaryLayerOnTheRimOfAUsersDiscMakesItUnmeshableAndIsNamed)
{
  // The cap of the cylinder with a user's disc specification: meshable (state 3) until a hole, a
  // curve-weld or a boundary-layer specification is active on its circle; then state 1, and one
  // error against that specification names it. A disc specification that a
  // rule made says nothing.
  VyrHostOptions options;
  options.Size = kSize;
  options.Shape = VyrHostShape::QuadDominant;
  const VyrBody_var body = VyrBodyBuilder::Cylinder(kRadius, kHeight);
  VyrTestOpenStudio meshed(body.Get(), options);
  ASSERT_NE(meshed.studio, nullptr);
  VyrIQelStPartition* cap = nullptr;
  for (VyrIQelStPartition* face : meshed.faces)
  {
    // The cap is the face whose nodes all lie at the top.
    bool top = face->GetFirst(VyrQelStTypeNode) != nullptr;
    for (VyrQelStObject* node = face->GetFirst(VyrQelStTypeNode); node && top; node = node->GetNext())
      top = std::fabs(static_cast<VyrQelStNode*>(node)->GetCoordinates()[2] - kHeight) < kNear;
    if (top)
      cap = face;
  }
  ASSERT_NE(cap, nullptr);
  cap->Empty(0);
  unsigned int nbFathers = 0;
  VyrIQelStPartition* rim = cap->GetFathers(nbFathers)[0];

  for (const char* lateType : {"VyrQelStudioDiscSpec", "VyrQelStudioDiscSpecObj"})
  {
    SCOPED_TRACE(lateType);
    const bool user = std::string(lateType).find("SpecObj") == std::string::npos;
    VyrIQelStSpec* disc = SpecOn(meshed.studio, cap, lateType);
    ASSERT_NE(disc, nullptr);
    const double none = 0.0;  // the sizes' limits follow the mesh size
    disc->SetLocalSpecification(VyrUnicodeString("MeshSize"), 1, &kSize);
    disc->SetLocalSpecification(VyrUnicodeString("MinSize"), 1, &none);
    disc->SetLocalSpecification(VyrUnicodeString("MaxSize"), 1, &none);
    VyrQelStSpecState state = VyrQelStSpecInvalid;
    ASSERT_EQ(disc->ComputeState(state), S_OK);
    EXPECT_EQ(state, VyrQelStSpecValid);

    for (const char* conflict :
         {"VyrQelStudioHoleSpecObj", "VyrQelExternalCurveWeldLocalSpec", "VyrQelStudioBoundaryLayerSpec"})
    {
      SCOPED_TRACE(conflict);
      VyrIQelStSpec* hole = SpecOn(meshed.studio, rim, conflict);
      ASSERT_NE(hole, nullptr);
      auto* edge = dynamic_cast<VyrQelExtIStPartition*>(rim);
      ASSERT_NE(edge, nullptr);
      VyrIQelStSpec* before = rim->GetActiveSpec();
      edge->AddSpec(hole);
      edge->ActiveSpec(hole);
      VyrQelErrorServices::ClearReportedErrors();
      ASSERT_EQ(disc->ComputeState(state), S_OK);
      EXPECT_EQ(state, VyrQelStSpecInvalid);
      const std::vector<VyrError*> errors = VyrQelErrorServices::GetReportedErrors();
      ASSERT_EQ(errors.size(), user ? 1u : 0u);
      if (user)
      {
        EXPECT_EQ(errors[0]->GetKey(), "MeshAroundHoleERR_0003");
        EXPECT_EQ(errors[0]->GetCatalog(), "VyrQelStudioError");
        VyrUnicodeString name;
        hole->GetName(name);
        ASSERT_EQ(errors[0]->GetNLSDiagnosticParams().size(), 1u);
        EXPECT_FALSE(name.IsEmpty());
        EXPECT_EQ(errors[0]->GetNLSDiagnosticParams()[0], name);
      }
      VyrQelErrorServices::ClearReportedErrors();
      edge->RemoveSpec(hole, 0);
      if (before)
        edge->ActiveSpec(before);
      hole->Release();
    }

    // Without it the pattern meshes the cap in quadrangles, and the disc is meshed (state 4).
    ASSERT_EQ(disc->ComputeState(state), S_OK);
    EXPECT_EQ(state, VyrQelStSpecValid);
    EXPECT_TRUE(SUCCEEDED(disc->UpdateMesh(nullptr)));
    EXPECT_EQ(cap->GetMeshState(), VyrQelStMeshMeshed);
    int quadrangles = 0;
    int others = 0;
    for (VyrQelStObject* element = cap->GetFirst(VyrQelStTypeFace); element; element = element->GetNext())
    {
      VyrQelStListOfObjects corners(4);
      element->GetComposition(corners);
      (corners.GetNumberOf() == 4 ? quadrangles : others) += 1;
    }
    EXPECT_GT(quadrangles, 0);
    EXPECT_EQ(others, 0);
    ASSERT_EQ(disc->ComputeState(state), S_OK);
    EXPECT_EQ(state, VyrQelStSpecMeshed);
    cap->Empty(0);
    disc->Release();
  }
}

TEST(DiscSpecRequest, ASpecificationTornDownAfterItsMeshStaysShownMeshed)
{
  // The studio's teardown removes each registered specification, which resets its computation:
  // the host keeps being told that the mesh it made is there. The disc and the specifications that
  // mesh their faces in a work studio reset alike.
  VyrTestHostPart part(VyrBodyBuilder::Rectangle(40.0, 20.0), "teardown", kSize);
  for (const char* lateType : {VyrEQelStDiscSpec::kLateType, VyrEQelStDartSpec::kLateType,
                               VyrEQelSt3DHoleSpec::kLateType, VyrEQelStFlangeSpec::kLateType})
  {
    SCOPED_TRACE(lateType);
    VyrTestDeclareSavedSpecificationType(lateType);
    VyrIQelLocalSpecification* local = part.Create(lateType);
    ASSERT_NE(local, nullptr);
    const VyrIQelLocalSpecificationPrivate_var shown(local);
    const VyrIQelStSpec_var spec(local);
    ASSERT_TRUE(shown);
    ASSERT_TRUE(spec);
    auto* base = dynamic_cast<VyrQelExtIStSpec*>(spec->GetImpl());
    ASSERT_NE(base, nullptr);
    base->SetState(VyrQelStSpecMeshed);
    EXPECT_EQ(shown->IsMeshed(), 1);
    EXPECT_EQ(base->ResetComputation(), S_OK);
    EXPECT_EQ(shown->IsMeshed(), 1);
    EXPECT_EQ(base->Remove(), S_OK);
    EXPECT_EQ(shown->IsMeshed(), 1);
    // A failed update still tells the host.
    base->SetState(VyrQelStSpecFailed);
    EXPECT_EQ(shown->IsMeshed(), 0);
  }
}
