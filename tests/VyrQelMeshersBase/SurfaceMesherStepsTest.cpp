// The surface mesher's steps refuse what is missing, and the global-mesh error names the part.
#include "VyrBody.h"
#include "VyrError.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMesherFeature.h"
#include "VyrQelErrorServices.h"
#include "VyrQelExtIRulesMesher.h"
#include "VyrQelListOfPath.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrTestBodies.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace
{
// Drives VyrQelSurfaceMesherADP with no studio attached and checks the result codes, the outputs
// and the errors it reports. Small subclasses open up its parameters and let it hand out a fake
// mesher feature through QueryInterface, so a test decides what the mesher finds. Reported errors
// are state shared through VyrQelErrorServices, so a test that compares keys clears them just
// before the call it checks. Objects are reference counted and released by hand at the end of each
// test.
class SurfaceSteps : public VyrQelSurfaceMesherADP
{
public:
  VyrQelStMesherParameters& Parameters() { return _parameters; }
};

// The host's mesher feature of a part, which knows one parent path and may refuse the part.
class ParentsFeature : public VyrIQelMesherFeature
{
public:
  HRESULT SetMeshPart(VyrIQelMeshPart* part) override
  {
    given = part;
    return setResult;
  }
  HRESULT GetParentPaths(VyrQelListOfPath*& paths) override
  {
    // Counting the calls lets a test prove that a refused part stops the mesher before it asks for
    // parents.
    ++asked;
    // Each call makes a new list, which passes to the caller to delete.
    paths = new VyrQelListOfPath();
    paths->Append(parent);
    return S_OK;
  }
  HRESULT setResult = S_OK;
  // Borrowed: the test holds the reference and must keep it until the last case has run.
  VyrQelPath* parent = nullptr;
  VyrIQelMeshPart* given = nullptr;
  int asked = 0;
};

// A surface mesher that lives on a mesher feature, when it is given one.
class FeatureMesher : public VyrQelSurfaceMesherADP
{
public:
  HRESULT QueryInterface(const IID& iid, void** out) override
  {
    // While feature is null the request falls through to the base class, which is how the test
    // gets a mesher without a feature.
    if (iid == IID_VyrIQelMesherFeature && feature)
    {
      // QueryInterface hands out a counted reference, so without this the caller's Release would
      // use up the test's own.
      feature->AddRef();
      *out = feature;
      return S_OK;
    }
    return VyrQelSurfaceMesherADP::QueryInterface(iid, out);
  }
  ParentsFeature* feature = nullptr;
};

// Joins the keys in reporting order, each followed by a space: one error gives "RuleERR_0005 ",
// none gives an empty string. Expected values therefore need the trailing space.
std::string ReportedKeys()
{
  std::string keys;
  for (VyrError* error : VyrQelErrorServices::GetReportedErrors())
    keys += error->GetKey() + " ";
  return keys;
}
}  // namespace

TEST(SurfaceMesherSteps, RefuseWhatIsMissing)
{
  // Init is not called, so the mesher has no part and each step below has to refuse by its result
  // code.
  auto* mesher = new SurfaceSteps();
  EXPECT_EQ(mesher->GlobalMesh(), E_UNEXPECTED);
  EXPECT_EQ(mesher->GlobalUnMesh(), E_UNEXPECTED);
  EXPECT_EQ(mesher->SetRefinements(), E_UNEXPECTED);
  EXPECT_EQ(mesher->ReadMesherParameters(), E_UNEXPECTED);
  EXPECT_EQ(mesher->InitializeStudioParameters(mesher->GetParameters()), E_UNEXPECTED);
  EXPECT_EQ(mesher->ReplayMeshSpecs(1), E_FAIL);
  EXPECT_EQ(mesher->RemoveMeshSpecs(), E_FAIL);
  EXPECT_EQ(mesher->RemoveMeshGuides(), -1);
  EXPECT_EQ(mesher->InternalCheck(nullptr, 1), E_INVALIDARG);
  EXPECT_EQ(mesher->BeforeUpdating(nullptr), S_OK);
  EXPECT_EQ(mesher->GetWorkshopString(), VyrString("VyrQelSurfaceWorkshop"));
  VyrQelListOfPath* paths = nullptr;
  EXPECT_EQ(mesher->GetParentMeshParts(nullptr, paths), E_INVALIDARG);
  // Without a studio nothing is checked or remeshed, and no failure is counted.
  VyrQelStListOfPartitions failed(10);
  // Starts at a value other than zero, so the zero expected below shows that the failing call
  // wrote the output.
  int count = 3;
  EXPECT_EQ(mesher->UnconstrainInvalidMeshes(failed, count), E_FAIL);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(mesher->CheckMesh(), E_FAIL);
  EXPECT_EQ(mesher->ReMeshInvalidMeshes(1, nullptr), E_FAIL);
  EXPECT_EQ(mesher->ReMeshFailedDomains(0), E_UNEXPECTED);

  // The growth ratio is the progression asked for, or the square root of 2.
  VyrQelStMesherParameters& parameters = mesher->Parameters();
  parameters.Initialize();
  EXPECT_DOUBLE_EQ(mesher->GetGrowthRatio(), std::sqrt(2.0));
  parameters.SizeProgression = true;
  // The value was not set here, so 1.4 is what Initialize left in SizeProgressionValue; the switch
  // alone brings it into use.
  EXPECT_DOUBLE_EQ(mesher->GetGrowthRatio(), 1.4);
  // With the switch still on, a zero progression falls back to the square root of 2, about 1.414,
  // which the exact comparison tells apart from 1.4.
  parameters.SizeProgressionValue = 0.0;
  EXPECT_DOUBLE_EQ(mesher->GetGrowthRatio(), std::sqrt(2.0));
  mesher->Release();
}

TEST(SurfaceMesherSteps, TheGlobalMeshErrorNamesThePart)
{
  VyrIQelMeshManager* manager = nullptr;
  VyrQelMeshManagerServices::CreateManager(manager);
  struct Case
  {
    const char* name;
    const char* surfaceKey;
    const char* rulesKey;
  };
  const Case cases[] = {{"bracket", "SurfaceMeshERR_0003 ", "RuleERR_0020 "}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrIQelMeshPart* part = nullptr;
    manager->CreateMeshPart(c.name, "2D", nullptr, part);
    ASSERT_NE(part, nullptr);
    part->SetDisplayName(c.name);

    auto* surface = new SurfaceSteps();
    surface->Init(part);
    // Cleared after Init, so that the keys compared below come from the registration alone.
    VyrQelErrorServices::ClearReportedErrors();
    EXPECT_EQ(surface->RegisterGlobalMeshError(), S_OK);
    EXPECT_EQ(ReportedKeys(), c.surfaceKey);
    surface->Remove();
    surface->Release();

    auto* rules = new VyrQelExtIRulesMesher();
    rules->Init(part);
    VyrQelErrorServices::ClearReportedErrors();
    EXPECT_EQ(rules->RegisterGlobalMeshError(), S_OK);
    EXPECT_EQ(ReportedKeys(), c.rulesKey);
    // A part without rules fails its rule set and the request says so.
    VyrQelErrorServices::ClearReportedErrors();
    EXPECT_EQ(rules->BuildRulesSet(part), E_FAIL);
    EXPECT_EQ(rules->UpdateParameters(), E_FAIL);
    // Both calls above fail but a single key is left, so a second report of the same failure would
    // break this comparison.
    EXPECT_EQ(ReportedKeys(), "RuleERR_0005 ");
    rules->Remove();
    rules->Release();
    part->Release();
  }
  manager->Release();
}

TEST(SurfaceMesherSteps, TheMinimumSizeComesFromTheSagTheSettingOrTheSimplification)
{
  struct Case
  {
    const char* name;
    int shape;
    bool sag;
    double sagMinimum;
    bool simplification;
    double simplificationSize;
    const char* imposed;
    double expected;
  };
  // With a mesh size of 10 the fallback is 10 / 10 = 1. A sag minimum of 8 exceeds 0.6 * 10, so it
  // is cut to 6, while 2 passes unchanged. The imposed text "0.5" beats a sag minimum of 2.
  const Case cases[] = {
      {"nothing: a tenth of the size", 2, false, -1.0, false, 0.0, nullptr, 1.0},
      {"triangles with a sag", 1, true, 2.0, false, 0.0, nullptr, 2.0},
      {"a sag minimum above 0.6 of the size", 1, true, 8.0, false, 0.0, nullptr, 6.0},
      {"a sag on quadrangles is not a minimum", 2, true, 2.0, false, 0.0, nullptr, 1.0},
      {"the setting wins over the sag", 1, true, 2.0, false, 0.0, "0.5", 0.5},
      {"the simplification when nothing else", 2, false, -1.0, true, 2.0, nullptr, 2.0},
      {"a simplification switched off", 2, false, -1.0, false, 2.0, nullptr, 1.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Built anew for each row, so no setting carries over from the row before.
    VyrQelStMesherParameters parameters;
    parameters.Initialize();
    parameters.MeshSize = 10.0;
    parameters.ElementShape = c.shape;
    parameters.AbsoluteSag = c.sag;
    parameters.MinSizeForSagsValue = c.sagMinimum;
    EXPECT_DOUBLE_EQ(
        VyrQelSurfaceMesherADP::DeriveMinSize(parameters, c.simplification, c.simplificationSize, c.imposed),
        c.expected);
  }
}

TEST(SurfaceMesherSteps, TheFullCheckOfTheSupportWantsASurfaceBody)
{
  VyrIQelMeshManager* manager = nullptr;
  VyrQelMeshManagerServices::CreateManager(manager);
  VyrIQelMeshPart* part = nullptr;
  manager->CreateMeshPart("bracket", "2D", nullptr, part);
  ASSERT_NE(part, nullptr);
  part->SetDisplayName("bracket");
  auto* mesher = new SurfaceSteps();
  EXPECT_EQ(mesher->InternalCheck(part, 1), E_FAIL);  // no support

  struct Case
  {
    const char* name;
    VyrBaseUnknown* support;
    unsigned char full;
    HRESULT expected;
    const char* keys;
  };
  // The rows below keep plain pointers to these bodies, so the handles must outlive the table.
  const VyrBody_var plate = VyrTestBodies::Plate();
  const VyrBody_var wire = VyrTestBodies::Wire();
  const Case cases[] = {
      {"a plate", plate, 1, S_OK, ""},
      {"a wire", wire, 1, E_FAIL, "ERR_0005 "},
      {"a wire, the light check", wire, 0, S_OK, ""},
      // A support that is no body has no private path to say what it is.
      {"the part itself", part, 1, E_FAIL, ""},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrQelPath* path = nullptr;
    ASSERT_EQ(VyrQelPathFactory::BuildFromObject(c.support, path), S_OK);
    ASSERT_EQ(part->SetSupport(path), S_OK);
    // The test gives up its reference here, so the check below relies on the part keeping the path
    // itself.
    path->Release();
    VyrQelErrorServices::ClearReportedErrors();
    EXPECT_EQ(mesher->InternalCheck(part, c.full), c.expected);
    EXPECT_EQ(ReportedKeys(), c.keys);
    // The wire's error names the support and then the part.
    for (VyrError* error : VyrQelErrorServices::GetReportedErrors())
      EXPECT_EQ(error->GetNLSDiagnosticParams().size(), 2u);
  }
  // The last row made the part its own support; clearing it first keeps the part from holding a
  // path to itself when it is released.
  part->SetSupport(nullptr);
  mesher->Release();
  part->Release();
  manager->Release();
}

TEST(SurfaceMesherSteps, TheParentPartsAreThoseTheMesherFeatureGivesForThePart)
{
  VyrIQelMeshManager* manager = nullptr;
  VyrQelMeshManagerServices::CreateManager(manager);
  VyrIQelMeshPart* part = nullptr;
  manager->CreateMeshPart("plate", "2D", nullptr, part);
  ASSERT_NE(part, nullptr);
  const VyrBody_var plate = VyrTestBodies::Plate();
  VyrQelPath* parent = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(plate, parent), S_OK);

  auto* mesher = new FeatureMesher();
  VyrQelListOfPath stale;  // what the output held before each call
  // Pointing at a real list shows that a failing call resets the output to null instead of leaving
  // it alone.
  VyrQelListOfPath* paths = &stale;
  // Without a mesher feature the adapter cannot ask for parents.
  EXPECT_EQ(mesher->GetParentMeshParts(part, paths), E_FAIL);
  EXPECT_EQ(paths, nullptr);

  struct Case
  {
    const char* name;
    HRESULT setResult;
    int asked;
  };
  const Case cases[] = {
      {"the feature takes the part", S_OK, 1},
      {"the feature refuses the part", E_INVALIDARG, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    auto* feature = new ParentsFeature();
    feature->setResult = c.setResult;
    feature->parent = parent;
    mesher->feature = feature;
    paths = &stale;
    // The feature's own code comes back unchanged, so a refusal gives E_INVALIDARG and not a
    // general E_FAIL.
    EXPECT_EQ(mesher->GetParentMeshParts(part, paths), c.setResult);
    EXPECT_EQ(feature->given, part);
    EXPECT_EQ(feature->asked, c.asked);
    if (c.asked)
    {
      ASSERT_NE(paths, nullptr);
      ASSERT_EQ(paths->Size(), 1);
      // This list counts from 1, so index 1 is its first element and, at size 1, its last.
      EXPECT_EQ((*paths)[1], parent);
      // Frees the list the feature made; the parent path stays alive for the next case.
      delete paths;
    }
    else
    {
      EXPECT_EQ(paths, nullptr);
    }
    // Unhooked before the release, so the mesher cannot hand out a feature that is gone.
    mesher->feature = nullptr;
    feature->Release();
  }
  mesher->Release();
  parent->Release();
  part->Release();
  manager->Release();
}
