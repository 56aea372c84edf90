// Logos: a sheet with a raised sharp-edged pad, 6 × 4 × 0.5 mm, is one logo of the pad's five
// faces when the logo limits take it; removed on load it leaves one geometric feature of shape 8.
#include "MadePart.h"
#include "VyrBodyBuilder.h"
#include "VyrFace.h"
#include "VyrListPtrVyrCell.h"
#include "VyrMathPoint.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopFaceRegions.h"
#include "VyrQelTopManager.h"
#include "VyrMathBox.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFeature.h"
#include "VyrQelTopFeature3DHole.h"
#include "VyrQelTopFeatureAlgorithms.h"
#include "VyrQelTopFeatureLogo.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopFeatureServices.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopWire.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrMathPlane.h"
#include "VyrFillDictionary.h"
#include "VyrIQelParameterAccess.h"
#include "VyrTestMeshPart.h"
#include "VyrTestNoParameters.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string_view>
#include <utility>
#include <vector>

namespace
{
constexpr const char* kHostType = "VyrTestLogoPartObj";

// The logo parameters that the test's topology hands out.
struct LogoParameters
{
  unsigned char suppression = 1;
  double maxHeight = 1.0;
  double maxSize = 10.0;
};

LogoParameters& CurrentParameters()
{
  static LogoParameters parameters;
  return parameters;
}
}  // namespace

// The parameter access of the test's topology: the logo parameters, nothing else.
class VyrEQelLogoTestParameters : public VyrTestNoParameters
{
  VYR_DECLARE_CLASS(VyrEQelLogoTestParameters)

public:
  VyrEQelLogoTestParameters() { bagStamps = S_OK; }
  using VyrTestNoParameters::GetParameter;
  HRESULT GetParameter(const char* name, unsigned char& value) override
  {
    value = 0;
    if (std::string_view(name) != "LogosSuppression")
      return E_FAIL;
    value = CurrentParameters().suppression;
    return S_OK;
  }
  HRESULT GetParameter(const char* name, double& value) override
  {
    value = 0.0;
    const std::string_view asked(name);
    if (asked == "LogosMaxHeigthValue")
      value = CurrentParameters().maxHeight;
    else if (asked == "LogosMaxSizeValue")
      value = CurrentParameters().maxSize;
    else
      return E_FAIL;
    return S_OK;
  }
  HRESULT GetParameter(const char*, int& value) override
  {
    value = 0;
    return E_FAIL;
  }
};

VYR_DEFINE_EXTENSION(VyrEQelLogoTestParameters, VyrIQelParameterAccess, "VyrTestLogoPartObj");
VYR_REGISTER_BOA(VyrIQelParameterAccess, VyrEQelLogoTestParameters);

namespace
{
constexpr double kPadLength = 6.0;
constexpr double kPadWidth = 4.0;
constexpr double kPadHeight = 0.5;

// A 40 × 30 sheet in z = 0 with the pad at its middle: four frame faces around the pad's foot, the
// pad's four walls and its top.
VyrBody_var SheetWithPad()
{
  const double x0 = 17.0;
  const double x1 = x0 + kPadLength;
  const double y0 = 13.0;
  const double y1 = y0 + kPadWidth;
  const double h = kPadHeight;
  using Corners = std::vector<std::array<double, 3>>;
  const std::vector<Corners> faces = {
      {{0, 0, 0}, {40, 0, 0}, {40, y0, 0}, {x1, y0, 0}, {x0, y0, 0}, {0, y0, 0}},
      {{0, y1, 0}, {x0, y1, 0}, {x1, y1, 0}, {40, y1, 0}, {40, 30, 0}, {0, 30, 0}},
      {{0, y0, 0}, {x0, y0, 0}, {x0, y1, 0}, {0, y1, 0}},
      {{x1, y0, 0}, {40, y0, 0}, {40, y1, 0}, {x1, y1, 0}},
      {{x0, y0, 0}, {x1, y0, 0}, {x1, y0, h}, {x0, y0, h}},
      {{x1, y0, 0}, {x1, y1, 0}, {x1, y1, h}, {x1, y0, h}},
      {{x1, y1, 0}, {x0, y1, 0}, {x0, y1, h}, {x1, y1, h}},
      {{x0, y1, 0}, {x0, y0, 0}, {x0, y0, h}, {x0, y1, h}},
      {{x0, y0, h}, {x1, y0, h}, {x1, y1, h}, {x0, y1, h}},
  };
  return VyrBodyBuilder::PolygonSheets(faces);
}

// The pad's faces: those standing off the sheet's plane.
std::vector<VyrQelTopFace*> PadFaces(const VyrQelTopManager* manager)
{
  std::vector<VyrQelTopFace*> pad;
  for (VyrQelTopFace* face = manager->GetFirstFace(); face; face = face->GetNext())
  {
    VyrMathBox box;
    face->Get3DBoundingBox(box, 0.0);
    double x0, x1, y0, y1, z0, z1;
    box.GetLimits(x0, x1, y0, y1, z0, z1);
    if (z1 > 0.25 * kPadHeight)
      pad.push_back(face);
  }
  return pad;
}

// The sheet built with the given logo parameters.
BuiltPart BuildSheet(VyrIQelMeshPart* meshPart, bool suppression, double maxHeight, double maxSize)
{
  CurrentParameters() = LogoParameters{static_cast<unsigned char>(suppression ? 1 : 0), maxHeight, maxSize};
  return BuiltPart::FromBody(SheetWithPad(), 1.0, meshPart, kHostType);
}

struct SheetWithLogo
{
  SheetWithLogo(double maxHeight, double maxSize) : part(BuildSheet(meshPart.part, true, maxHeight, maxSize))
  {
    if (FAILED(part.built))
      return;
    rules.Attach(new VyrQelRulesSet);
    part.topology->SetRulesSet(rules.Get());
    features = part.Algorithms()->GetFeatureManager();
    features->DeleteAllFeatures();
    VyrQelTopFeatureAlgorithms driver;
    if (SUCCEEDED(driver.Initialize(features, 0x40)))
      recognised = driver.ComputeLogos();
  }
  ~SheetWithLogo()
  {
    if (part.topology)
      part.topology->SetRulesSet(nullptr);
  }
  VyrTestMeshPart meshPart{"2D"};
  BuiltPart part;
  VyrQelRulesSet_var rules;
  VyrQelTopFeatureManager* features = nullptr;
  HRESULT recognised = E_FAIL;
};
}  // namespace

// Height 1 and size 10 take the pad: one logo of its five faces; removed, they are inactive and one
// shape-8 feature carries (0, H / 2) and (0, S / 2).
TEST(Logos, ARaisedPadIsOneLogoAndGoesOnLoad)
{
  SheetWithLogo sheet(1.0, 10.0);
  ASSERT_TRUE(SUCCEEDED(sheet.part.built));
  ASSERT_EQ(sheet.recognised, S_OK);
  ASSERT_TRUE(sheet.part.Manager()->GetMeshSpecs()->IsLogoSuppression());
  ASSERT_EQ(sheet.features->GetNumberOfFeature(VyrQelTopFeatureTypeLogo), 1);
  VyrQelTopFeature* logo = sheet.features->GetFirstFeature(VyrQelTopFeatureTypeLogo);
  const std::vector<VyrQelTopFace*> pad = PadFaces(sheet.part.Manager());
  ASSERT_EQ(pad.size(), 5u);
  EXPECT_EQ(logo->GetBaseSkin()->GetNbFaces(), 5);
  for (const VyrQelTopFace* face : pad)
    EXPECT_GE(logo->GetBaseSkin()->IsIn(face), 0) << face->GetTag();
  EXPECT_EQ(logo->IsInScope({}), 1);

  ASSERT_EQ(VyrQelTopFeatureServices::ProcessLogosRemoval(sheet.part.Algorithms()), S_OK);
  ExpectTopologySound(*sheet.part.Manager());
  EXPECT_EQ(sheet.features->GetNumberOfFeature(VyrQelTopFeatureTypeLogo), 0);
  for (const VyrQelTopFace* face : pad)
    EXPECT_LE(face->IsActive(), 0) << face->GetTag();
  VyrQelList<VyrQelGeometricFeature> streamed;
  sheet.part.Manager()->GetStreamedGeometricFeatures(VyrQelShapeLogo, streamed);
  ASSERT_EQ(streamed.Size(), 1);
  double heights[2] = {-1.0, -1.0};
  double sizes[2] = {-1.0, -1.0};
  ASSERT_EQ(streamed[0]->GetGeometricParameter(0, heights), S_OK);
  ASSERT_EQ(streamed[0]->GetGeometricParameter(1, sizes), S_OK);
  EXPECT_DOUBLE_EQ(heights[0], 0.0);
  EXPECT_DOUBLE_EQ(heights[1], 0.5);
  EXPECT_DOUBLE_EQ(sizes[0], 0.0);
  EXPECT_DOUBLE_EQ(sizes[1], 5.0);
}

// A pad wider than the size limit, or higher than the height limit, is no logo; without logo
// suppression nothing is looked at.
TEST(Logos, LimitsAndTheSwitchDecide)
{
  {
    SheetWithLogo narrow(1.0, 3.0);
    ASSERT_TRUE(SUCCEEDED(narrow.part.built));
    EXPECT_EQ(narrow.recognised, S_OK);
    EXPECT_EQ(narrow.features->GetNumberOfFeature(VyrQelTopFeatureTypeLogo), 0);
  }
  {
    SheetWithLogo low(0.25, 10.0);
    ASSERT_TRUE(SUCCEEDED(low.part.built));
    EXPECT_EQ(low.features->GetNumberOfFeature(VyrQelTopFeatureTypeLogo), 0);
  }
  {
    VyrTestMeshPart meshPart("2D");
    BuiltPart part = BuildSheet(meshPart.part, false, 1.0, 10.0);
    ASSERT_TRUE(SUCCEEDED(part.built));
    ASSERT_FALSE(part.Manager()->GetMeshSpecs()->IsLogoSuppression());
    VyrQelTopFeatureManager* features = part.Algorithms()->GetFeatureManager();
    features->DeleteAllFeatures();
    VyrQelTopFeatureAlgorithms driver;
    ASSERT_EQ(driver.Initialize(features, 0x40), S_OK);
    EXPECT_EQ(driver.ComputeLogos(), S_OK);
    EXPECT_EQ(features->GetNumberOfFeature(VyrQelTopFeatureTypeLogo), 0);
  }
}

// Every logo of the chain goes, each with its geometric feature, though deleting one unlinks it.
TEST(Logos, TheRemovalTakesEveryLogoOfTheChain)
{
  SheetWithLogo sheet(1.0, 10.0);
  ASSERT_TRUE(SUCCEEDED(sheet.part.built));
  sheet.features->DeleteAllFeatures();
  const std::vector<VyrQelTopFace*> pad = PadFaces(sheet.part.Manager());
  ASSERT_EQ(pad.size(), 5u);
  VyrQelTopFeature* walls = sheet.features->CreateFeature(VyrQelTopFeatureTypeLogo);
  VyrQelTopFeature* top = sheet.features->CreateFeature(VyrQelTopFeatureTypeLogo);
  ASSERT_TRUE(walls && top);
  for (VyrQelTopFace* face : pad)
  {
    VyrMathBox box;
    face->Get3DBoundingBox(box, 0.0);
    double x0, x1, y0, y1, z0, z1;
    box.GetLimits(x0, x1, y0, y1, z0, z1);
    (z0 > 0.25 * kPadHeight ? top : walls)->GetBaseSkin()->AddFace(face);
  }
  ASSERT_EQ(VyrQelTopFeatureServices::ProcessLogosRemoval(sheet.part.Algorithms()), S_OK);
  EXPECT_EQ(sheet.features->GetNumberOfFeature(VyrQelTopFeatureTypeLogo), 0);
  VyrQelList<VyrQelGeometricFeature> streamed;
  sheet.part.Manager()->GetStreamedGeometricFeatures(VyrQelShapeLogo, streamed);
  EXPECT_EQ(streamed.Size(), 2);
  for (const VyrQelTopFace* face : pad)
    EXPECT_LE(face->IsActive(), 0) << face->GetTag();
}

// A 3D hole that shares a face with the logo goes with the revolutes it is made of, even one that
// lies off the logo.
TEST(Logos, TheRemovalTakesTheSharing3DHoleWithItsRevolutes)
{
  SheetWithLogo sheet(1.0, 10.0);
  ASSERT_TRUE(SUCCEEDED(sheet.part.built));
  ASSERT_EQ(sheet.features->GetNumberOfFeature(VyrQelTopFeatureTypeLogo), 1);
  const std::vector<VyrQelTopFace*> pad = PadFaces(sheet.part.Manager());
  ASSERT_FALSE(pad.empty());
  VyrQelTopFace* offLogo = sheet.part.Manager()->GetFirstFace();
  while (offLogo && std::find(pad.begin(), pad.end(), offLogo) != pad.end())
    offLogo = offLogo->GetNext();
  ASSERT_NE(offLogo, nullptr);

  VyrQelTopFeature* revolute = sheet.features->CreateFeature(VyrQelTopFeatureTypeRevolute);
  auto* hole = static_cast<VyrQelTopFeature3DHole*>(sheet.features->CreateFeature(VyrQelTopFeatureType3DHole));
  ASSERT_TRUE(revolute && hole);
  revolute->GetBaseSkin()->AddFace(offLogo);
  hole->GetBaseSkin()->AddFace(pad[0]);
  VyrQelList<VyrQelTopFeature> elementary;
  elementary.Append(revolute);
  hole->SetElementaryFeatures(&elementary);

  ASSERT_EQ(VyrQelTopFeatureServices::ProcessLogosRemoval(sheet.part.Algorithms()), S_OK);
  EXPECT_EQ(sheet.features->GetNumberOfFeature(VyrQelTopFeatureType3DHole), 0);
  EXPECT_EQ(sheet.features->GetNumberOfFeature(VyrQelTopFeatureTypeRevolute), 0);
  EXPECT_GT(offLogo->IsActive(), 0);
}

// With "VyrQelRemoveLogos" set the removal leaves the logo and its faces. The switch is read once
// per process, so the case runs in a process of its own.
TEST(LogosDeathTest, TheRemoveLogosSwitchKeepsTheLogos)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("VyrQelRemoveLogos", "1", 1);
        bool kept = false;
        {  // the sheet goes before the exit, which runs no destructor of a local
          SheetWithLogo sheet(1.0, 10.0);
          kept = SUCCEEDED(sheet.part.built) && sheet.features->GetNumberOfFeature(VyrQelTopFeatureTypeLogo) == 1 &&
                 VyrQelTopFeatureServices::ProcessLogosRemoval(sheet.part.Algorithms()) == S_OK &&
                 sheet.features->GetNumberOfFeature(VyrQelTopFeatureTypeLogo) == 1;
          for (const VyrQelTopFace* face : PadFaces(sheet.part.Manager()))
            kept = kept && face->IsActive() > 0;
        }
        std::exit(kept ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The faces around a counterbore are one revolved hole: the annulus at its step with the Ø8 bore
// inside it and the Ø16 wall around it. A flat side wall of the block, no revolute, is none.
TEST(Logos, TheRimOfARevolvedHoleIsNoLogoContour)
{
  constexpr double kBlock = 40.0, kDepth = 20.0, kStep = 4.0;
  VyrBodyBuilder::Hole counterbore;
  counterbore.x = 0.5 * kBlock;
  counterbore.y = 0.5 * kBlock;
  counterbore.diameter = 8.0;
  counterbore.counterboreDiameter = 16.0;
  counterbore.counterboreDepth = kStep;
  BuiltPart part = BuiltPart::FromBody(VyrBodyBuilder::DrilledBlock(kBlock, kBlock, kDepth, {counterbore}), 2.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  VyrQelListOfTopologicalObject annulus(1), bore(1), side(1);
  for (VyrQelTopFace* face = part.Manager()->GetFirstFace(); face; face = face->GetNext())
  {
    VyrMathBox box;
    face->Get3DBoundingBox(box, 0.0);
    double x0, x1, y0, y1, z0, z1;
    box.GetLimits(x0, x1, y0, y1, z0, z1);
    const bool flat = z1 - z0 < 1e-6;
    if (flat && std::abs(z0 - (kDepth - kStep)) < 1e-6)
      annulus.Append(face);
    else if (x1 - x0 < 1e-6 && x0 < 1e-6)
      side.Append(face);
    else if (!flat && x1 - x0 < 8.5 && z1 < kDepth - kStep + 1e-6)
      bore.Append(face);
  }
  ASSERT_EQ(annulus.Size(), 1);
  ASSERT_EQ(side.Size(), 1);
  ASSERT_GE(bore.Size(), 1);

  struct Case
  {
    const char* name;
    VyrQelListOfTopologicalObject* base;
    VyrQelListOfTopologicalObject* inside;
    bool hole;
  };
  for (const Case& c : {Case{"bore in the step", &annulus, &bore, true}, Case{"a side wall against the step", &annulus, &side, false}})
  {
    SCOPED_TRACE(c.name);
    bool hole = !c.hole;
    EXPECT_EQ(VyrQelTopFeatureLogo::CheckIfHole(part.Algorithms(), *c.base, *c.inside, hole), S_OK);
    EXPECT_EQ(hole, c.hole);
  }
}

// How far a point 2 above a 40 x 20 plate lies from the plate's surface, within a limit: the walk
// from the middle of the surface stops at its first point within the limit (so between 2 and a
// limit of 3); a limit just over 2, which the walk's twenty steps do not reach, is met by the
// support's own distance, exactly 2; under 2 nothing is within it.
TEST(Logos, APointIsWithinTheLimitOfItsBaseSurfaceOrNot)
{
  BuiltPart part = BuiltPart::FromBody(VyrBodyBuilder::Rectangle(40.0, 20.0), 5.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  VyrQelTessSupport* support = part.Manager()->GetTessSupport();
  VyrListPtrVyrCell cells;
  for (VyrQelTopFace* face = part.Manager()->GetFirstFace(); face; face = face->GetNext())
    if (face->GetVyrFace())
      cells.Append(face->GetVyrFace());
  ASSERT_EQ(cells.Size(), 1);
  constexpr double kAbove = 2.0;
  struct Case
  {
    double limit;
    double low, high;  // the distance found
  };
  for (const Case& c : {Case{3.0, kAbove, 3.0}, Case{kAbove + 1e-12, kAbove - 1e-9, kAbove + 1e-9},
                        Case{1.5, DBL_MAX, DBL_MAX}})
  {
    SCOPED_TRACE(c.limit);
    VyrMathPoint point(10.0, 5.0, kAbove);
    double distance = 0.0;
    EXPECT_EQ(VyrQelTopFeatureLogo::CheckDistanceValidity(support, point, cells, c.limit, distance), S_OK);
    EXPECT_GE(distance, c.low);
    EXPECT_LE(distance, c.high);
  }
  VyrMathPoint point(10.0, 5.0, kAbove);
  double distance = 0.0;
  EXPECT_EQ(VyrQelTopFeatureLogo::CheckDistanceValidity(nullptr, point, cells, 3.0, distance), E_INVALIDARG);
  EXPECT_EQ(distance, DBL_MAX);
}

// A funnel of 64 faces sloping at 45° from a flat bottom of radius 5 up to radius 10; the bottom is
// one 64-gon or two halves along a diameter.
VyrBody_var FunnelOnAFlatBottom(bool halved)
{
  constexpr int kSides = 64;
  constexpr double kBottom = 5.0;
  constexpr double kRise = 5.0;
  using Corners = std::vector<std::array<double, 3>>;
  const auto at = [](int k, double radius, double z) {
    const double angle = 2.0 * std::numbers::pi * k / kSides;
    return std::array<double, 3>{radius * std::cos(angle), radius * std::sin(angle), z};
  };
  std::vector<Corners> faces;
  for (int k = 0; k < kSides; ++k)
    faces.push_back({at(k, kBottom, 0.0), at(k + 1, kBottom, 0.0), at(k + 1, kBottom + kRise, kRise),
                     at(k, kBottom + kRise, kRise)});
  Corners whole;
  Corners first;
  Corners second;
  for (int k = 0; k < kSides; ++k)
  {
    whole.push_back(at(k, kBottom, 0.0));
    if (k <= kSides / 2)
      first.push_back(at(k, kBottom, 0.0));
    if (k >= kSides / 2)
      second.push_back(at(k, kBottom, 0.0));
  }
  second.push_back(at(0, kBottom, 0.0));
  if (halved)
  {
    faces.push_back(first);
    faces.push_back(second);
  }
  else
    faces.push_back(whole);
  return VyrBodyBuilder::PolygonSheets(faces);
}

// The contour between the funnel and its bottom, seen from the funnel: a bottom of one plane face
// with one contour is no logo; the same bottom in two faces passes the base test, with the funnel's
// faces along the contour on the base side and the two halves on the other.
TEST(Logos, ASinglePlaneFaceInsideTheContourIsNoLogo)
{
  for (const bool halved : {false, true})
  {
    SCOPED_TRACE(halved ? "two halves" : "one face");
    BuiltPart part = BuiltPart::FromBody(FunnelOnAFlatBottom(halved), 1.0);
    ASSERT_TRUE(SUCCEEDED(part.built));
    VyrQelTopSkin funnel(part.Algorithms(), 1);
    for (VyrQelTopFace* face = part.Manager()->GetFirstFace(); face; face = face->GetNext())
    {
      VyrMathBox box;
      face->Get3DBoundingBox(box, 0.0);
      double x0, x1, y0, y1, z0, z1;
      box.GetLimits(x0, x1, y0, y1, z0, z1);
      if (face->IsActive() > 0 && z1 > 1.0)
        funnel.AddFace(face);
    }
    ASSERT_EQ(funnel.GetNbFaces(), 64);
    ASSERT_EQ(funnel.GetNbBoundaryWires(), 2);
    const VyrQelArrayOfPtr* wires = funnel.GetBoundaryWires();
    auto* contour = static_cast<VyrQelTopWire*>((*wires)[1]);
    auto* other = static_cast<VyrQelTopWire*>((*wires)[2]);
    if (other->GetLength() < contour->GetLength())
      std::swap(contour, other);
    VyrMathPlane plane;
    bool ok = !halved;
    VyrQelListOfTopologicalObject base;
    VyrQelListOfTopologicalObject inside;
    ASSERT_EQ(VyrQelTopFeatureLogo::CheckBaseValidity(part.Algorithms(), contour, &funnel, 100.0, plane, ok, base,
                                                      inside),
              S_OK);
    EXPECT_EQ(ok, halved);
    EXPECT_EQ(base.Size(), halved ? 64 : 0);
    EXPECT_EQ(inside.Size(), halved ? 2 : 0);
  }
}

// The regions of faces that logos and flanges grow: a face joined to a region takes its number;
// two regions that meet become one, the smaller one's faces moving into the larger, and on equal
// counts the faces of the region being grown moving into the other.
TEST(FaceRegions, TwoRegionsThatMeetBecomeTheLargerOne)
{
  // Five unit squares in a row along x.
  std::vector<std::vector<std::array<double, 3>>> squares;
  for (int k = 0; k < 5; ++k)
    squares.push_back({{double(k), 0, 0}, {k + 1.0, 0, 0}, {k + 1.0, 1, 0}, {double(k), 1, 0}});
  BuiltPart part = BuiltPart::FromBody(VyrBodyBuilder::PolygonSheets(squares), 2.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  std::array<VyrQelTopFace*, 5> faces{};
  for (VyrQelTopFace* face = part.Manager()->GetFirstFace(); face; face = face->GetNext())
  {
    double xyz[3] = {0.0, 0.0, 0.0};
    const VyrQelTessFace* tess = face->GetTessFace();
    ASSERT_NE(tess, nullptr);
    for (int n = 0; n < tess->GetNumberOfNodes(); ++n)
      xyz[0] += tess->GetNodes()[n].xyz[0] / tess->GetNumberOfNodes();
    faces[static_cast<std::size_t>(std::clamp(static_cast<int>(xyz[0]), 0, 4))] = face;
  }
  for (VyrQelTopFace* face : faces)
    ASSERT_NE(face, nullptr);

  const auto regionsOf = [](const VyrQelTopFaceRegions& regions) {
    std::vector<int> sizes;
    for (const auto& [number, skin] : regions.Regions())
      sizes.push_back(skin->GetNbFaces());
    return sizes;
  };
  using R = VyrQelTopFaceRegions;
  {
    SCOPED_TRACE("smaller into larger");
    VyrQelTopFaceRegions regions(part.Algorithms());
    regions.ClearAll(part.Manager());
    EXPECT_EQ(R::RegionOf(faces[0]), -1);
    regions.Start(faces[0]);
    regions.Join(faces[0], faces[1]);
    regions.Join(faces[1], faces[2]);
    regions.Start(faces[4]);
    EXPECT_NE(R::RegionOf(faces[4]), R::RegionOf(faces[0]));
    regions.Join(faces[4], faces[3]);
    EXPECT_EQ(regionsOf(regions), (std::vector<int>{3, 2}));
    const int larger = R::RegionOf(faces[0]);
    regions.Join(faces[2], faces[3]);  // the three-face region is grown and meets the other
    EXPECT_EQ(regionsOf(regions), (std::vector<int>{5}));
    for (VyrQelTopFace* face : faces)
      EXPECT_EQ(R::RegionOf(face), larger);
    ASSERT_EQ(regions.Regions().count(larger), 1u);
    for (VyrQelTopFace* face : faces)
      EXPECT_GE(regions.Regions().at(larger)->IsIn(face), 0);
  }
  {
    SCOPED_TRACE("equal counts");
    VyrQelTopFaceRegions regions(part.Algorithms());
    regions.ClearAll(part.Manager());
    regions.Start(faces[0]);
    regions.Join(faces[0], faces[1]);
    regions.Start(faces[3]);
    regions.Join(faces[3], faces[2]);
    const int other = R::RegionOf(faces[3]);
    regions.Join(faces[1], faces[2]);
    EXPECT_EQ(regionsOf(regions), (std::vector<int>{4}));
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(R::RegionOf(faces[static_cast<std::size_t>(k)]), other) << k;
    EXPECT_EQ(R::RegionOf(faces[4]), -1);
    regions.Join(faces[1], faces[2]);  // already one region: nothing moves
    EXPECT_EQ(regionsOf(regions), (std::vector<int>{4}));
  }
}
