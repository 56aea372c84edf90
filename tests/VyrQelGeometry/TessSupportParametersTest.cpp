// The tessellation parameters that each kind of topology derives from its mesher's and its own
// parameters: sag, repair tolerance, offset and curvature option given to the support, the versions
// recorded and the stamps answered.
#include "GeometryFixtures.h"
#include "VyrEQelLocalSpecificationAccessMemory.h"
#include "VyrFillDictionary.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelLocalSpecificationAccess.h"
#include "VyrIQelParameterAccess.h"
#include "VyrIQelTessSupport.h"
#include "VyrObject.h"
#include "VyrTestBodies.h"
#include "VyrTestConnector.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace
{
// The parameters of one host object, by name.
struct Values
{
  std::map<std::string, double> doubles;
  std::map<std::string, int> ints;
  std::map<std::string, unsigned char> switches;
  std::map<std::string, unsigned int> stamps;
};

std::map<const VyrBaseUnknown*, Values>& AllValues()
{
  static std::map<const VyrBaseUnknown*, Values> values;
  return values;
}
}  // namespace

// The parameter access of the test's host objects: it answers what the test gave its host.
class VyrEQelTestParameters : public VyrIQelParameterAccess
{
  VYR_DECLARE_CLASS(VyrEQelTestParameters)

public:
  HRESULT GetParameter(const char*, VyrQelListOfPath&) override { return E_FAIL; }
  HRESULT GetParameter(const char* name, unsigned char& value) override { return Find(Own().switches, name, value); }
  HRESULT GetParameter(const char*, VyrUnicodeString&) override { return E_FAIL; }
  HRESULT GetParameter(const char* name, double& value) override { return Find(Own().doubles, name, value); }
  HRESULT GetParameter(const char* name, int& value) override { return Find(Own().ints, name, value); }
  HRESULT GetParameterStamp(const char* name, unsigned int& stamp) override { return Find(Own().stamps, name, stamp); }
  HRESULT GetBagStamp(unsigned int& stamp) override
  {
    stamp = 0;
    return S_OK;
  }
  HRESULT RemoveParameters() override { return S_OK; }
  HRESULT UpdateBag() override { return S_OK; }
  unsigned char IsBagUpToDate() override { return 1; }
  HRESULT GetBagUpdateStamp(unsigned int& stamp) override
  {
    stamp = 0;
    return S_OK;
  }

private:
  Values& Own() const { return AllValues()[GetExtendedObject()]; }
  template <class T>
  static HRESULT Find(const std::map<std::string, T>& values, const char* name, T& value)
  {
    value = T{};
    const auto found = values.find(name);
    if (found == values.end())
      return E_FAIL;
    value = found->second;
    return S_OK;
  }
};

VYR_DEFINE_EXTENSION(VyrEQelTestParameters, VyrIQelParameterAccess, "VyrQelTestMesher",
                     "VyrQelTestTopology3DRules", "VyrQelTestTopologySurfaceRules",
                     "VyrQelTestTopologySurface", "VyrQelTestTopologyBeam", "VyrQelTestTopologyObj",
                     "VyrQelTestTopologyPartitionHex", "VyrQelTestTopologySweep",
                     "VyrQelTestMesherWithSpecifications");
VYR_REGISTER_BOA(VyrIQelParameterAccess, VyrEQelTestParameters);

// A mesher that also holds local specifications.
class VyrEQelTestMesherSpecifications : public VyrEQelLocalSpecificationAccessMemory
{
  VYR_DECLARE_CLASS(VyrEQelTestMesherSpecifications)
};
VYR_DEFINE_EXTENSION(VyrEQelTestMesherSpecifications, VyrEQelLocalSpecificationAccessMemory,
                     "VyrQelTestMesherWithSpecifications");
VYR_REGISTER_BOA(VyrIQelLocalSpecificationAccess, VyrEQelTestMesherSpecifications);

namespace
{
// A topology of a kind (its late type derived from the kind's), its support made on a body, and a
// mesher beside it.
struct Topology
{
  Topology(const char* testLateType, const char* kindLateType, VyrBody_var body)
    : host(new VyrObject(testLateType, kindLateType)), mesher(new VyrObject("VyrQelTestMesher"))
  {
    void* found = nullptr;
    if (FAILED(host->QueryInterface(IID_VyrIQelTessSupport, &found)) || !found)
      return;
    extension = static_cast<VyrIQelTessSupport*>(found);
    VyrQelPath* path = nullptr;
    if (FAILED(VyrQelPathFactory::BuildFromObject(body.operator->(), path)))
      return;
    auto* definition = new VyrQelSupportDefinition(path, 0, nullptr);
    path->Release();
    created = extension->CreateSupport(definition);
    definition->Release();
  }
  ~Topology()
  {
    AllValues().erase(host);
    AllValues().erase(mesher);
    if (extension)
      extension->Release();
    mesher->Release();
    host->Release();
  }
  Values& Own() { return AllValues()[host]; }
  Values& Mesher() { return AllValues()[mesher]; }
  double Sag() const { return std::sqrt(extension->GetSupport()->GetSag2()); }
  double RepairTolerance() const { return std::sqrt(extension->GetSupport()->GetRepairTolerance2()); }

  VyrObject* host;
  VyrObject* mesher;
  VyrIQelTessSupport* extension = nullptr;
  HRESULT created = E_FAIL;
};
}  // namespace

TEST(TessSupportParameters, EachKindDerivesSagAndRepairToleranceFromItsSizes)
{
  struct Case
  {
    const char* test;
    const char* kind;
    // Topology: "GeometrySizeValue", "OffsetValue"; mesher: "MeshSizeValue", "MinSizeForSagsValue",
    // and whether the mesher asks for sags (element shape 1, absolute sag on).
    double geometrySize;
    double offset;
    double meshSize;
    double minSizeForSags;
    bool sags;
    int version;
    double sag;
    double repairTolerance;
    double offsetGiven;
    int curvature;
  };
  const double boxDiagonal = std::sqrt(1400.0);
  const Case cases[] = {
    {"VyrQelTestTopology3DRules", "VyrQel3DRulesTopology", 10.0, 0.5, 0.0, 0.0, false, 2, 0.1, 1.0, 0.5, 0},
    {"VyrQelTestTopologySurfaceRules", "VyrQelSurfaceRulesTopology", 10.0, 0.25, 0.0, 0.4, true, 3, 0.02, 1.0, 0.25,
     1},
    {"VyrQelTestTopologySurface", "VyrQelSurfaceTopology", 20.0, 0.0, 0.0, 0.4, false, 1, 0.2, 2.0, 0.0, 0},
    {"VyrQelTestTopologyBeam", "VyrQelBeamRulesTopology", 0.0, 0.0, 30.0, 0.0, false, 1, 0.3, 0.0, 0.0, 0},
    {"VyrQelTestTopologyObj", "VyrQelTopologyObj", 10.0, 0.5, 0.0, 0.0, false, 1, 0.1, 1.0, 0.0, 0},
    {"VyrQelTestTopologyPartitionHex", "VyrQelPartitionHexTopology", 0.0, 0.0, 50.0, 0.0, false, 2, 0.5, 5.0, 0.0,
     0},
    // The mesh size of 50 is bounded by a fifth of the box's diagonal, the size the geometry suggests.
    {"VyrQelTestTopologySweep", "VyrQelSweep3DTopology", 0.0, 0.0, 50.0, 0.0, false, 1, 0.002 * boxDiagonal,
     0.02 * boxDiagonal, 0.0, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.kind);
    Topology topology(c.test, c.kind, VyrTestBodies::Box());
    ASSERT_NE(topology.extension, nullptr);
    ASSERT_EQ(topology.created, S_OK);
    topology.Own().doubles = {{"GeometrySizeValue", c.geometrySize}, {"OffsetValue", c.offset}};
    topology.Mesher().doubles = {{"MeshSizeValue", c.meshSize}, {"MinSizeForSagsValue", c.minSizeForSags}};
    if (c.sags)
    {
      topology.Mesher().ints["ElementShape"] = 1;
      topology.Mesher().switches["AbsoluteSag"] = 1;
    }
    ASSERT_EQ(topology.extension->SetTessellationParameters(topology.mesher, 0, std::atan(1.0)), S_OK);
    EXPECT_EQ(topology.extension->GetSagVersion(), c.version);
    EXPECT_NEAR(topology.Sag(), c.sag, 1e-6);
    EXPECT_NEAR(topology.RepairTolerance(), c.repairTolerance, 1e-6);
    EXPECT_DOUBLE_EQ(topology.extension->GetSupport()->GetOffset(), c.offsetGiven);
    EXPECT_EQ(topology.extension->GetSupport()->GetCurvatureComputation(), c.curvature);
    // Once set, the parameters are not set again until the version is reset.
    EXPECT_EQ(topology.extension->SetTessellationParameters(topology.mesher, 0, std::atan(1.0)), E_FAIL);
    topology.extension->RemoveSupport();
    EXPECT_EQ(topology.extension->GetSupport(), nullptr);
    EXPECT_EQ(topology.extension->GetSagVersion(), -1);
  }
}

TEST(TessSupportParameters, VersionsBeyondAKindsRangeAreRefusedAndStampsFollowTheVersion)
{
  // Version 3 is the surface rules' own but beyond the 3D rules'.
  {
    Topology rules3D("VyrQelTestTopology3DRules", "VyrQel3DRulesTopology", VyrTestBodies::Box());
    ASSERT_NE(rules3D.extension, nullptr);
    rules3D.Own().doubles = {{"GeometrySizeValue", 10.0}};
    EXPECT_EQ(rules3D.extension->SetTessellationParameters(rules3D.mesher, 3, std::atan(1.0)), E_FAIL);
    EXPECT_EQ(rules3D.extension->GetSagVersion(), -1);
  }
  Topology surface("VyrQelTestTopologySurfaceRules", "VyrQelSurfaceRulesTopology", VyrTestBodies::Box());
  ASSERT_NE(surface.extension, nullptr);
  surface.Own().doubles = {{"GeometrySizeValue", 10.0}};
  surface.Mesher().stamps = {{"Rules", 11}, {"MeshRule", 12}, {"SurfaceMeshRule", 13}, {"MeshSizeValue", 14}};
  EXPECT_EQ(surface.extension->SetTessellationParameters(surface.mesher, 3, std::atan(1.0)), S_OK);
  EXPECT_EQ(surface.extension->GetSagVersion(), 3);
  // Surface rules: the rules' stamp up to version 1, the mesh rule's at 2 (this mesher is no surface
  // rules mesher), nothing beyond.
  EXPECT_EQ(surface.extension->GetSagStamp(surface.mesher, 1), 11u);
  EXPECT_EQ(surface.extension->GetSagStamp(surface.mesher, 2), 12u);
  EXPECT_EQ(surface.extension->GetSagStamp(surface.mesher, 5), 0u);
  EXPECT_EQ(surface.extension->GetSagStamp(nullptr, 1), 0u);

  Topology beam("VyrQelTestTopologyBeam", "VyrQelBeamRulesTopology", VyrTestBodies::Box());
  ASSERT_NE(beam.extension, nullptr);
  beam.Mesher().doubles = {{"MeshSizeValue", 30.0}};
  beam.Mesher().stamps = {{"MeshSizeValue", 14}};
  ASSERT_EQ(beam.extension->SetTessellationParameters(beam.mesher, 0, std::atan(1.0)), S_OK);
  EXPECT_EQ(beam.extension->GetSagStamp(beam.mesher, 0), 14u);  // the recorded version, 1
  EXPECT_EQ(beam.extension->GetSagStamp(beam.mesher, 5), 0xFFFFFFFFu);

  Topology hex("VyrQelTestTopologyPartitionHex", "VyrQelPartitionHexTopology", VyrTestBodies::Box());
  ASSERT_NE(hex.extension, nullptr);
  EXPECT_EQ(hex.extension->GetSagStamp(hex.mesher, 5), 0u);
}

// The stamp a kind answers is that of the parameter its sag came from, so that a replay can tell
// whether the support would be tessellated alike; the kinds whose sag no stamp follows answer the
// adaptor's "always different".
TEST(TessSupportParameters, EachKindsStampIsThatOfTheParameterItsSagCameFrom)
{
  Topology surface("VyrQelTestTopologySurface", "VyrQelSurfaceTopology", VyrTestBodies::Box());
  ASSERT_NE(surface.extension, nullptr);
  surface.Own().doubles = {{"GeometrySizeValue", 20.0}};
  surface.Own().stamps = {{"GeometrySizeValue", 21}};
  surface.Mesher().doubles = {{"MinSizeForSagsValue", 0.4}};
  surface.Mesher().stamps = {{"MinSizeForSagsValue", 22}};
  ASSERT_EQ(surface.extension->SetTessellationParameters(surface.mesher, 0, std::atan(1.0)), S_OK);
  EXPECT_EQ(surface.extension->GetSagStamp(surface.mesher, 0), 21u);  // the recorded version, 1
  EXPECT_EQ(surface.extension->GetSagStamp(surface.mesher, 2), 0xFFFFFFFFu);
  EXPECT_EQ(surface.extension->GetSagStamp(nullptr, 1), static_cast<std::uint32_t>(E_FAIL));
  surface.Mesher().ints["ElementShape"] = 1;
  surface.Mesher().switches["ProportionalSag"] = 1;
  EXPECT_EQ(surface.extension->GetSagStamp(surface.mesher, 1), 22u);

  Topology rules3D("VyrQelTestTopology3DRules", "VyrQel3DRulesTopology", VyrTestBodies::Box());
  ASSERT_NE(rules3D.extension, nullptr);
  rules3D.Mesher().stamps = {{"MeshRule", 31}};
  EXPECT_EQ(rules3D.extension->GetSagStamp(rules3D.mesher, 1), 31u);
  EXPECT_EQ(rules3D.extension->GetSagStamp(rules3D.mesher, 2), 0u);
  EXPECT_EQ(rules3D.extension->GetSagStamp(nullptr, 1), static_cast<std::uint32_t>(E_FAIL));

  for (const auto& [test, kind] : {std::pair{"VyrQelTestTopologyObj", "VyrQelTopologyObj"},
                                   std::pair{"VyrQelTestTopologySweep", "VyrQelSweep3DTopology"}})
  {
    SCOPED_TRACE(kind);
    Topology topology(test, kind, VyrTestBodies::Box());
    ASSERT_NE(topology.extension, nullptr);
    topology.Mesher().stamps = {{"MeshSizeValue", 41}, {"GeometrySizeValue", 42}};
    EXPECT_EQ(topology.extension->GetSagStamp(topology.mesher, 1), 0xFFFFFFFFu);
  }
}

// Reset, the version is open again and the parameters are asked of the support once more, which
// refuses them once it is tessellated; the version recorded stands whatever the support answers.
TEST(TessSupportParameters, AResetVersionLetsTheParametersBeSetAgain)
{
  Topology obj("VyrQelTestTopologyObj", "VyrQelTopologyObj", VyrTestBodies::Box());
  ASSERT_NE(obj.extension, nullptr);
  obj.Own().doubles = {{"GeometrySizeValue", 10.0}};
  ASSERT_EQ(obj.extension->SetTessellationParameters(obj.mesher, 0, std::atan(1.0)), S_OK);
  EXPECT_EQ(obj.extension->SetTessellationParameters(obj.mesher, 0, std::atan(1.0)), E_FAIL);
  obj.extension->ResetSagVersion();
  EXPECT_EQ(obj.extension->GetSagVersion(), -1);
  EXPECT_NE(obj.extension->GetSupport(), nullptr);
  const double sag = obj.Sag();
  EXPECT_EQ(obj.extension->SetTessellationParameters(obj.mesher, 0, std::atan(1.0)), E_FAIL);
  EXPECT_EQ(obj.extension->GetSagVersion(), 1);
  EXPECT_EQ(obj.Sag(), sag);
}

// With layers asked ("LayerControl" 3) the 3D rules' step is 200 times the sag and at most the size
// that the body's proportions advise, a fifth of the box's smallest side; without, it is 1000 times
// the sag and no triangle side of the box comes near the advised size. The surface rules do the same
// when two cells are asked across each gap ("MinCellsPerGap" 2).
TEST(TessSupportParameters, LayersCapTheStepAtTheSizeTheBodyAdvises)
{
  const struct
  {
    const char* testLateType;
    const char* kindLateType;
    const char* parameter;
    int capping;  // the value that asks for the cap
  } kinds[] = {
    {"VyrQelTestTopology3DRules", "VyrQel3DRulesTopology", "LayerControl", 3},
    {"VyrQelTestTopologySurfaceRules", "VyrQelSurfaceRulesTopology", "MinCellsPerGap", 2},
  };
  for (const auto& kind : kinds)
  {
    SCOPED_TRACE(kind.parameter);
    double longest[2] = {0.0, 0.0};
    for (const int value : {kind.capping, 0})
    {
      SCOPED_TRACE(value);
      Topology topology(kind.testLateType, kind.kindLateType, VyrTestBodies::Box());
      ASSERT_NE(topology.extension, nullptr);
      topology.Own().doubles = {{"GeometrySizeValue", 10.0}};
      topology.Mesher().ints = {{kind.parameter, value}};
      ASSERT_EQ(topology.extension->SetTessellationParameters(topology.mesher, 0, std::atan(1.0)), S_OK);
      VyrQelTessSupport& support = *topology.extension->GetSupport();
      int count = 0;
      VyrQelTessFace** faces = support.GetAllFaces(count);
      double& side = longest[value == kind.capping ? 0 : 1];
      for (int f = 0; f < count; ++f)
        for (int t = 0; faces[f] && t < faces[f]->GetNumberOfTriangles(); ++t)
        {
          const VyrQelTessTriangle& triangle = faces[f]->GetTriangles()[t];
          for (int k = 0; k < 3; ++k)
            side = std::max(side, (triangle.nodes[k]->Position() - triangle.nodes[(k + 1) % 3]->Position()).Norm());
        }
    }
    EXPECT_GT(longest[0], 0.0);
    EXPECT_LE(longest[0], 2.0 + 1e-5);
    EXPECT_GT(longest[1], 5.0);
  }
}

// A mesher of element shape 1 without a sag switch asks for sags exactly when it holds a local size
// specification: the surface topology then takes its sag from "MinSizeForSagsValue" and asks the
// support for curvature, else from "GeometrySizeValue".
TEST(TessSupportParameters, ALocalSizeOfTheMesherMakesItAskForSags)
{
  VyrTestDeclareSpecificationType("VyrQelLocalSpecLocalSize");
  VyrTestDeclareSpecificationType("VyrQelTestOtherSpecification");
  struct Case
  {
    const char* specification;  // created on the mesher, or none
    double sag;
    int curvature;
  };
  const Case cases[] = {
      {nullptr, 0.2, 0},
      {"VyrQelTestOtherSpecification", 0.2, 0},
      {"VyrQelLocalSpecLocalSize", 0.02, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.specification ? c.specification : "none");
    Topology topology("VyrQelTestTopologySurface", "VyrQelSurfaceTopology", VyrTestBodies::Box());
    ASSERT_NE(topology.extension, nullptr);
    AllValues().erase(topology.mesher);
    topology.mesher->Release();
    topology.mesher = new VyrObject("VyrQelTestMesherWithSpecifications");
    topology.Own().doubles = {{"GeometrySizeValue", 20.0}};
    topology.Mesher().doubles = {{"MinSizeForSagsValue", 0.4}};
    topology.Mesher().ints = {{"ElementShape", 1}};
    if (c.specification)
    {
      void* found = nullptr;
      ASSERT_EQ(topology.mesher->QueryInterface(IID_VyrIQelLocalSpecificationAccess, &found), S_OK);
      auto* access = static_cast<VyrIQelLocalSpecificationAccess*>(found);
      VyrIQelLocalSpecification* spec = nullptr;
      ASSERT_EQ(access->CreateSpecification(topology.mesher, c.specification, nullptr, spec), S_OK);
      spec->Release();
      access->Release();
    }
    ASSERT_EQ(topology.extension->SetTessellationParameters(topology.mesher, 0, std::atan(1.0)), S_OK);
    EXPECT_NEAR(topology.Sag(), c.sag, 1e-6);
    EXPECT_EQ(topology.extension->GetSupport()->GetCurvatureComputation(), c.curvature);
  }
}
