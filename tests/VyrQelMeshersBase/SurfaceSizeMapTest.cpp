// The surface mesher's size map: what the global parameters make of it for triangles and for
// quadrangles, the sizes it refuses, and the local sizes that need a support and a feature.
#include "VyrError.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelSizeMap.h"
#include "VyrQelErrorServices.h"
#include "VyrQelListOfPath.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelPath.h"
#include "VyrQelSurfaceMesherADP.h"
#include "VyrQelTessSupport.h"
#include "VyrTestBodies.h"
#include "VyrTestBoundaryMesh.h"
#include "VyrTestCoatingSpecAccess.h"
#include "VyrTestConnector.h"
#include "VyrTestStudio.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace
{
// The mesher on a test studio and a plate's support, without a host feature.
class SizedMesher : public VyrQelSurfaceMesherADP
{
public:
  VyrQelStMesherParameters& Parameters() { return _parameters; }
  void Attach(VyrIQelStudio* studio, VyrIQelMeshPart* part)
  {
    _studio = studio;
    _meshPart = part;
  }
  void Detach()
  {
    _studio = nullptr;
    _meshPart = nullptr;
  }
  using VyrQelSurfaceMesherADP::CreateSizeMap;
};

// A mesher whose host feature, when it has one, holds local specifications as a host's does.
class LocalSizesMesher : public SizedMesher
{
public:
  LocalSizesMesher() : access(new VyrTestCoatingSpecAccess()) {}
  ~LocalSizesMesher() override { access->Release(); }
  HRESULT QueryInterface(const IID& iid, void** out) override
  {
    if (iid == IID_VyrIQelLocalSpecificationAccess && withFeature)
    {
      access->AddRef();
      *out = access;
      return S_OK;
    }
    return SizedMesher::QueryInterface(iid, out);
  }
  VyrIQelLocalSpecificationAccess* access;
  bool withFeature = false;
};

// The smallest and largest sizes of the map over the nodes of the support.
std::pair<double, double> SizeRange(VyrIQelSizeMap* map, const VyrQelTessSupport& support)
{
  double smallest = 1e300;
  double largest = 0.0;
  for (int i = 0; i < support.GetNumberOfNodes(); ++i)
  {
    double size = 0.0;
    EXPECT_EQ(map->GetSizeOnNode(i, size), S_OK);
    smallest = std::min(smallest, size);
    largest = std::max(largest, size);
  }
  return {smallest, largest};
}

struct SizeMapFixture
{
  SizeMapFixture()
  {
    VyrQelMeshManagerServices::CreateManager(manager);
    manager->CreateMeshPart("plate", "2D", nullptr, part);
    support = VyrTestSupportOf(VyrTestBodies::Plate());
    studio.studio->SetGeomSupport(support.get());
    mesher = new LocalSizesMesher();
    mesher->Attach(studio.studio, part);
    mesher->Parameters().Initialize();
    mesher->Parameters().MeshSize = 10.0;
    VyrQelErrorServices::ClearReportedErrors();
  }
  ~SizeMapFixture()
  {
    mesher->Detach();
    mesher->Release();
    studio.studio->SetSizeMap(nullptr);
    studio.studio->SetGeomSupport(nullptr);
    part->Release();
    manager->Release();
    VyrQelErrorServices::ClearReportedErrors();
  }
  SizeMapFixture(const SizeMapFixture&) = delete;
  SizeMapFixture& operator=(const SizeMapFixture&) = delete;

  static std::string ReportedKeys()
  {
    std::string keys;
    for (VyrError* error : VyrQelErrorServices::GetReportedErrors())
      keys += error->GetKey() + " ";
    return keys;
  }

  VyrIQelMeshManager* manager = nullptr;
  VyrIQelMeshPart* part = nullptr;
  std::unique_ptr<VyrQelTessSupport> support;
  VyrTestStudio studio;
  LocalSizesMesher* mesher = nullptr;
};

// A local size specification of the mesher's feature on the plate's face; false when it cannot be made.
bool AddLocalSize(SizeMapFixture& f, VyrBody* plate, double size)
{
  VyrTestDeclareSpecificationType("VyrQelLocalSpecLocalSize");
  VyrIQelLocalSpecification* spec = nullptr;
  if (f.mesher->access->CreateSpecification(f.part, "VyrQelLocalSpecLocalSize", nullptr, spec) != S_OK)
    return false;
  spec->SetAttribute("SizeValue", size);
  auto* bodyPath = new VyrQelPath();
  bodyPath->SetBody(plate);
  VyrQelPath* facePath = VyrTestCellsPath(bodyPath, {plate->GetCell(2, 1)});
  bodyPath->Release();
  VyrQelListOfPath paths;
  paths.Append(facePath);
  facePath->Release();
  const HRESULT added = spec->AddSupports("ConnectorList", paths);
  spec->Release();  // the access keeps it
  return added == S_OK;
}
}  // namespace

TEST(SurfaceSizeMap, TrianglesAndQuadranglesGetTheirMinimumSpeedAndLimitRatio)
{
  struct Case
  {
    const char* name;
    int shape;
    bool absoluteSag;
    double sag;
    bool progression;
    double progressionValue;
    double minimum;  // the record's minimum size; -1: no map
    double speed;    // of the map; 0: its default
    double limitRatio;  // of the studio; 0: left as it was
  };
  const double root2 = std::sqrt(2.0);
  const Case cases[] = {
      {"triangles without sag: a hundredth of the size", 1, false, 0.0, false, 0.0, 0.1, 0.0, 0.0},
      {"triangles with a progression", 1, false, 0.0, true, 1.2, 0.1, 1.2, 0.0},
      {"triangles with a sag keep the sag minimum", 1, true, 0.5, false, 0.0, 2.0, 0.0, 0.0},
      {"quadrangles: the square root of 2 and 2.5", 3, false, 0.0, false, 0.0, 0.1, root2, 2.5},
      {"quadrangles with a sag: still a hundredth", 2, true, 0.5, false, 0.0, 0.1, root2, 2.5},
      {"another shape makes no map", 4, false, 0.0, false, 0.0, -1.0, 0.0, 0.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    SizeMapFixture f;
    VyrQelStMesherParameters& p = f.mesher->Parameters();
    p.ElementShape = c.shape;
    p.AbsoluteSag = c.absoluteSag;
    p.AbsoluteSagValue = c.sag;
    p.MinSizeForSagsValue = 2.0;
    p.SizeProgression = c.progression;
    p.SizeProgressionValue = c.progressionValue;
    f.studio.studio->SetLimitRatioForSizeMap(7.0);
    ASSERT_EQ(f.mesher->CreateSizeMap(), S_OK);
    VyrIQelSizeMap* map = f.studio.studio->GetSizeMap();
    if (c.minimum < 0.0)
    {
      EXPECT_EQ(map, nullptr);
      continue;
    }
    ASSERT_NE(map, nullptr);
    EXPECT_DOUBLE_EQ(p.MinSize, c.minimum);
    double sag = -1.0;
    map->GetAbsoluteSag(sag);
    EXPECT_DOUBLE_EQ(sag, c.absoluteSag ? c.sag : 0.0);
    if (c.speed > 0.0)
    {
      EXPECT_DOUBLE_EQ(map->GetTransitionSpeed(), c.speed);
    }
    EXPECT_DOUBLE_EQ(f.studio.studio->GetLimitRatioForSizeMap(), c.limitRatio > 0.0 ? c.limitRatio : 7.0);
    EXPECT_EQ(f.ReportedKeys(), "");
  }
}

TEST(SurfaceSizeMap, InconsistentSizesAreRefusedOnThePart)
{
  struct Case
  {
    const char* name;
    int shape;
    double size;
    bool absoluteSag;
    double sag;
    double sagMinimum;
    double progression;
  };
  const Case cases[] = {
      {"a growth ratio below 1", 1, 10.0, false, 0.0, 0.0, 0.8},
      {"quadrangles growing by 0.8", 3, 10.0, false, 0.0, 0.0, 0.8},
      {"a size of 0", 1, 0.0, false, 0.0, 0.0, 0.0},
      {"a sag minimum above the size", 1, 10.0, true, 0.5, 12.0, 0.0},
      {"a sag minimum of 0", 1, 10.0, true, 0.5, 0.0, 0.0},
      {"a sag of 0", 1, 10.0, true, 0.0, 2.0, 0.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    SizeMapFixture f;
    VyrQelStMesherParameters& p = f.mesher->Parameters();
    p.ElementShape = c.shape;
    p.MeshSize = c.size;
    p.AbsoluteSag = c.absoluteSag;
    p.AbsoluteSagValue = c.sag;
    p.MinSizeForSagsValue = c.sagMinimum;
    p.SizeProgression = c.progression > 0.0;
    p.SizeProgressionValue = c.progression;
    EXPECT_EQ(f.mesher->CreateSizeMap(), E_FAIL);
    EXPECT_EQ(f.studio.studio->GetSizeMap(), nullptr);
    EXPECT_EQ(f.ReportedKeys(), "SurfaceMeshERR_0007 ");
  }
}

TEST(SurfaceSizeMap, LocalSizesNeedAStudioASupportAndTheFeaturesSpecifications)
{
  SizeMapFixture f;
  f.mesher->Parameters().ElementShape = 1;
  ASSERT_EQ(f.mesher->CreateSizeMap(), S_OK);
  // Without a host feature there is no local-specification access.
  EXPECT_EQ(f.mesher->SetLocalSizes(), E_FAIL);
  f.studio.studio->SetGeomSupport(nullptr);
  EXPECT_EQ(f.mesher->SetLocalSizes(), E_FAIL);
  f.mesher->Detach();
  EXPECT_EQ(f.mesher->SetLocalSizes(), E_UNEXPECTED);
  EXPECT_EQ(f.mesher->CreateSizeMap(), E_UNEXPECTED);
}

// A local size reaches the map on the faces it names, a size of 0 is no size, and the smallest
// local minimum becomes the studio's.
TEST(SurfaceSizeMap, LocalSizesSizeTheirFacesAndLowerTheStudiosMinimum)
{
  struct Case
  {
    const char* name;
    double size;
    double expected;  // on every node of the plate
  };
  const Case cases[] = {
      {"a local size of 2", 2.0, 2.0},
      {"a local size of 0 is skipped", 0.0, 10.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const VyrBody_var plate = VyrTestBodies::Plate();
    const std::unique_ptr<VyrQelTessSupport> support = VyrTestSupportOf(plate);
    SizeMapFixture f;
    f.mesher->withFeature = true;
    f.studio.studio->SetGeomSupport(support.get());
    f.studio.studio->SetMinMeshSize(1.0);
    ASSERT_EQ(f.studio.studio->GetSizeMap(), nullptr);

    ASSERT_TRUE(AddLocalSize(f, plate, c.size));

    // The studio had no map: the local sizes make one and hand it over, imposed.
    ASSERT_EQ(f.mesher->SetLocalSizes(), S_OK);
    VyrIQelSizeMap* map = f.studio.studio->GetSizeMap();
    ASSERT_NE(map, nullptr);
    int imposed = 0;
    map->IsSizeImposed(imposed);
    EXPECT_EQ(imposed, 1);
    const auto [smallest, largest] = SizeRange(map, *support);
    // The map keeps its sizes in single precision.
    EXPECT_NEAR(smallest, c.expected, 1e-6 * c.expected);
    EXPECT_NEAR(largest, c.expected, 1e-6 * c.expected);
    // A tenth of the local size, when it is below the studio's minimum.
    EXPECT_DOUBLE_EQ(f.studio.studio->GetMinMeshSize(1), c.size > 0.0 ? 0.1 * c.size : 1.0);

    f.mesher->access->RemoveSpecification(nullptr);
  }
}

// With cells per gap asked, the sizes across the box's 10 wide gap give that many elements; without,
// the refinements leave the studio without a size map.
TEST(SurfaceSizeMap, RefinementsImposeTheCellsPerGapOnlyWhenAsked)
{
  struct Case
  {
    const char* name;
    bool perGap;
    int cells;
  };
  const Case cases[] = {{"not asked", false, 3}, {"three across", true, 3}, {"five across", true, 5}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<VyrQelTessSupport> support = VyrTestSupportOf(VyrTestBodies::Box(), 2.5);
    SizeMapFixture f;
    f.mesher->withFeature = true;
    f.studio.studio->SetGeomSupport(support.get());
    VyrQelStMesherParameters& p = f.mesher->Parameters();
    p.MinCellsPerGap = c.perGap;
    p.MinCellsPerGapValue = c.cells;
    ASSERT_EQ(f.mesher->SetRefinements(), S_OK);
    VyrIQelSizeMap* map = f.studio.studio->GetSizeMap();
    if (!c.perGap)
    {
      EXPECT_EQ(map, nullptr);
      continue;
    }
    ASSERT_NE(map, nullptr);
    const auto [smallest, largest] = SizeRange(map, *support);
    EXPECT_NEAR(smallest, 10.0 / c.cells, 1e-5);
    EXPECT_LE(largest, 10.0 + 1e-9);
  }
}

namespace
{
// Under "VyrQelWithNoSizeMap" and "VyrQelLocalMinSize" (read once a process, so in a process of its
// own): triangles without a sag get no size map, quadrangles one all the same, and a local size
// takes the minimum the setting gives instead of its tenth. 0 when they do.
int SizeMapUnderTheSwitches()
{
  ::setenv("VyrQelWithNoSizeMap", "1", 1);
  ::setenv("VyrQelLocalMinSize", "0.05", 1);
  for (const int shape : {1, 2})
  {
    SizeMapFixture f;
    f.mesher->Parameters().ElementShape = shape;
    if (f.mesher->CreateSizeMap() != S_OK || (f.studio.studio->GetSizeMap() != nullptr) != (shape == 2))
      return shape;
  }
  const VyrBody_var plate = VyrTestBodies::Plate();
  const std::unique_ptr<VyrQelTessSupport> support = VyrTestSupportOf(plate);
  SizeMapFixture f;
  f.mesher->withFeature = true;
  f.studio.studio->SetGeomSupport(support.get());
  f.studio.studio->SetMinMeshSize(1.0);
  if (!AddLocalSize(f, plate, 2.0) || f.mesher->SetLocalSizes() != S_OK)
    return 3;
  const double minimum = f.studio.studio->GetMinMeshSize(1);
  f.mesher->access->RemoveSpecification(nullptr);
  return std::fabs(minimum - 0.05) < 1e-12 ? 0 : 4;
}
}  // namespace

TEST(SurfaceSizeMapDeathTest, TheSwitchesDropTheTrianglesMapAndSetTheLocalMinimum)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(SizeMapUnderTheSwitches()), testing::ExitedWithCode(0), "");
}
