// The surface mesher's size map: what the global parameters make of it for triangles and for
// quadrangles, the sizes it refuses, and the local sizes that need a support and a feature.
#include "VyrError.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelSizeMap.h"
#include "VyrQelErrorServices.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelSurfaceMesherADP.h"
#include "VyrQelTessSupport.h"
#include "VyrTestBodies.h"
#include "VyrTestBoundaryMesh.h"
#include "VyrTestStudio.h"

#include <cmath>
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

struct SizeMapFixture
{
  SizeMapFixture()
  {
    VyrQelMeshManagerServices::CreateManager(manager);
    manager->CreateMeshPart("plate", "2D", nullptr, part);
    support = VyrTestSupportOf(VyrTestBodies::Plate());
    studio.studio->SetGeomSupport(support.get());
    mesher = new SizedMesher();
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
  SizedMesher* mesher = nullptr;
};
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
