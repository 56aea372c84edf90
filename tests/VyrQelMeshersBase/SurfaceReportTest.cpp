// The surface mesher's statistics of the methods that meshed each domain: counts, shares of the
// domains and shares of the meshed area.
#include "VyrIQelAdvancedMesherErrorsManager.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelParameterAccess.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMetaClass.h"
#include "VyrObject.h"
#include "VyrQelGeomError.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelSurfaceMesherADP.h"
#include "VyrQelTraceServices.h"
#include "VyrQelTessSupport.h"
#include "VyrString.h"
#include "VyrTestBodies.h"
#include "VyrTestBoundaryMesh.h"
#include "VyrTestNoParameters.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>

namespace
{
class ReportMesher : public VyrQelSurfaceMesherADP
{
public:
  void Attach(VyrIQelStudio* studio) { _studio = studio; }
  void MethodStats(int domains) { WriteMeshMethodStats(domains); }
};

// The two parameters the report reads; every other one is absent.
class ReportParameters : public VyrTestNoParameters
{
public:
  using VyrTestNoParameters::GetParameter;
  double size = 5.0;
  int shape = 1;
  HRESULT GetParameter(const char* name, double& value) override
  {
    if (std::string_view(name) != "MeshSizeValue")
      return E_FAIL;
    value = size;
    return S_OK;
  }
  HRESULT GetParameter(const char* name, int& value) override
  {
    if (std::string_view(name) != "ElementShape")
      return E_FAIL;
    value = shape;
    return S_OK;
  }
};

// A mesher on a studio and a mesh part whose parameters come from a bag of the test's.
class ParameterisedMesher : public VyrQelSurfaceMesherADP
{
public:
  void Attach(VyrIQelStudio* studio, VyrIQelMeshPart* part)
  {
    _studio = studio;
    _meshPart = part;
  }
  HRESULT QueryInterface(const IID& iid, void** out) override
  {
    if (iid == IID_VyrIQelParameterAccess && parameters)
    {
      parameters->AddRef();
      *out = parameters;
      return S_OK;
    }
    return VyrQelSurfaceMesherADP::QueryInterface(iid, out);
  }
  ReportParameters* parameters = nullptr;
};

double Column(int column, int* count = nullptr)
{
  double value = -1.0;
  EXPECT_EQ(VyrQelTraceServices::_Stats->GetColumnValue("Meshers", column, value, count), S_OK) << column;
  return value;
}
}  // namespace

TEST(SurfaceReport, MethodStatisticsCountTheMeshedDomainsAndTheirShareOfTheArea)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* frontal = test.AddFacePartition(1);
  VyrQelExtIStPartition2D* mapped = test.AddFacePartition(2);
  VyrQelExtIStPartition2D* unmeshed = test.AddFacePartition(3);
  test.MakeQuadGrid(frontal, 4, 1);  // area 4
  test.MakeQuadGrid(mapped, 3, 2);   // area 6
  test.MakeQuadGrid(unmeshed, 5, 2);  // not meshed: no method, no area
  frontal->SetMeshState(VyrQelStMeshMeshed);
  mapped->SetMeshState(VyrQelStMeshMeshed);
  VyrString frontalMethod("Frontal");
  VyrString mappedMethod("Mapped");
  VyrString otherMethod("Frontal");
  ASSERT_EQ(test.studio->AddDomainInfo(frontal, frontalMethod), S_OK);
  ASSERT_EQ(test.studio->AddDomainInfo(mapped, mappedMethod), S_OK);
  ASSERT_EQ(test.studio->AddDomainInfo(unmeshed, otherMethod), S_OK);

  auto* mesher = new ReportMesher();
  mesher->Attach(test.studio);
  VyrQelTraceServices::SetStatisticsActive(true);
  ASSERT_NE(VyrQelTraceServices::_Stats, nullptr);
  mesher->MethodStats(4);
  EXPECT_EQ(Column(1), 4.0);    // NbDom
  EXPECT_EQ(Column(2), 1.0);    // Frontal: the unmeshed one does not count
  EXPECT_DOUBLE_EQ(Column(3), 25.0);  // %Frontal
  EXPECT_DOUBLE_EQ(Column(4), 40.0);  // %AreaFrontal: 4 of 10
  // Mapped comes after the four methods with an area: Frontal, NewFrontal, InstantMesh and Planyx
  // take three columns each, from column 2.
  EXPECT_EQ(Column(14), 1.0);
  EXPECT_DOUBLE_EQ(Column(15), 25.0);
  EXPECT_DOUBLE_EQ(Column(30), 10.0);  // totArea, after the eight other methods
  EXPECT_EQ(VyrQelTraceServices::_Stats->GetMaxColumnNumber("Meshers"), 30);

  // A second request of one domain: the shares of the two are weighed by their domain counts.
  mesher->MethodStats(1);
  EXPECT_EQ(Column(1), 5.0);
  EXPECT_DOUBLE_EQ(Column(3), 40.0);  // %Frontal: (25 x 4 + 100 x 1) / 5, two of the five domains
  EXPECT_DOUBLE_EQ(Column(4), 40.0);  // %AreaFrontal

  // Without a mesh part there is no feature whose warnings could be shown.
  EXPECT_EQ(mesher->DisplayAlgoError(), E_FAIL);

  // No domain, no statistics.
  VyrQelTraceServices::_Stats->Reset();
  mesher->MethodStats(0);
  EXPECT_EQ(VyrQelTraceServices::_Stats->GetMaxColumnNumber("Meshers"), 0);
  VyrQelTraceServices::SetStatisticsActive(false);
  mesher->Attach(nullptr);
  mesher->Release();
  test.studio->Remove();
}

TEST(SurfaceReport, TheUsersReportGivesShapeSizeCountsAndTheFacesLeftUnmeshed)
{
  VyrIQelMeshManager* manager = nullptr;
  VyrQelMeshManagerServices::CreateManager(manager);
  VyrIQelMeshPart* part = nullptr;
  manager->CreateMeshPart("plate", "2D", nullptr, part);
  {
    VyrTestStudio test;
    VyrQelExtIStPartition2D* meshed = test.AddFacePartition(1);
    test.MakeQuadGrid(meshed, 2, 2);  // 9 nodes, 4 faces
    meshed->SetMeshState(VyrQelStMeshMeshed);

    auto* parameters = new ReportParameters();
    auto* mesher = new ParameterisedMesher();
    VyrUnicodeString report("kept");
    int failed = -1;
    int hasFailures = -1;
    EXPECT_EQ(mesher->GetMeshReport(report, failed, hasFailures), E_FAIL);  // no studio, no part
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(hasFailures, 0);
    mesher->Attach(test.studio, part);
    EXPECT_EQ(mesher->GetMeshReport(report, failed, hasFailures), E_FAIL);  // no parameters
    mesher->parameters = parameters;

    struct Case
    {
      int shape;
      bool withFailure;
      const char* expected;
    };
    const Case cases[] = {
        {1, false, "Frontal triangle, size 5 mm\n9 nodes created\n4 elements created\nThe mesh is complete."},
        {4, false,
         "Frontal quadrangle, size 5 mm\n9 nodes created\n4 elements created\nThe mesh is complete."},
        // A shape of no known name keeps the start the caller gave.
        {5, false, "kept, size 5 mm\n9 nodes created\n4 elements created\nThe mesh is complete."},
        {1, true,
         "Frontal triangle, size 5 mm\n15 nodes created\n6 elements created\n1 faces could not be meshed"},
    };
    for (const Case& c : cases)
    {
      SCOPED_TRACE(c.expected);
      if (c.withFailure)
        test.MakeQuadGrid(test.AddFacePartition(2), 2, 1);  // 6 nodes and 2 faces more, not meshed
      parameters->shape = c.shape;
      report = VyrUnicodeString("kept");
      ASSERT_EQ(mesher->GetMeshReport(report, failed, hasFailures), S_OK);
      EXPECT_EQ(std::string(report.ConvertToChar()), c.expected);
      EXPECT_EQ(failed, c.withFailure ? 1 : 0);
      EXPECT_EQ(hasFailures, c.withFailure ? 1 : 0);
    }
    mesher->parameters = nullptr;
    parameters->Release();
    mesher->Attach(nullptr, nullptr);
    mesher->Release();
    test.studio->Remove();
  }
  part->Release();
  manager->Release();
}

// The failures that the errors manager of a topology mesher's studio holds are told in the report:
// a single one by a line of its own, several by their number.
TEST(SurfaceReport, TheReportTellsTheSeedViolationsAndTrianglesLeft)
{
  VyrIQelMeshManager* manager = nullptr;
  VyrQelMeshManagerServices::CreateManager(manager);
  VyrIQelMeshPart* part = nullptr;
  manager->CreateMeshPart("plate", "2D", nullptr, part);
  auto* host = new VyrObject("VyrQelTopologyMesher");
  VyrIQelStudio* studio = nullptr;
  ASSERT_EQ(host->QueryInterface(IID_VyrIQelStudio, reinterpret_cast<void**>(&studio)), S_OK);
  VyrIQelAdvancedMesherErrorsManager* errors = nullptr;
  ASSERT_EQ(studio->QueryInterface(IID_VyrIQelAdvancedMesherErrorsManager, reinterpret_cast<void**>(&errors)), S_OK);
  auto* parameters = new ReportParameters();
  auto* mesher = new ParameterisedMesher();
  mesher->Attach(studio, part);
  mesher->parameters = parameters;

  struct Case
  {
    int seedViolations;
    int triangles;
    const char* expected;
  };
  const std::string head = "Frontal triangle, size 5 mm\n0 nodes created\n0 elements created\n";
  const Case cases[] = {
      {0, 0, "The mesh is complete."},
      {1, 3, "1 node distribution could not be kept\n3 triangles left in the quadrangle mesh\nThe mesh is complete."},
      {2, 1, "2 node distributions could not be kept\n1 triangle left in the quadrangle mesh\nThe mesh is complete."},
  };
  const double here[3] = {1.0, 2.0, 3.0};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.expected);
    errors->RemoveAllErrors();
    for (int i = 0; i < c.seedViolations; ++i)
      errors->AddError(0, 5, 2, here);
    for (int i = 0; i < c.triangles; ++i)
      errors->AddError(0, 4, 2, here);
    VyrUnicodeString report;
    int failed = -1;
    int hasFailures = -1;
    ASSERT_EQ(mesher->GetMeshReport(report, failed, hasFailures), S_OK);
    EXPECT_EQ(std::string(report.ConvertToChar()), head + c.expected);
    EXPECT_EQ(hasFailures, 0);
  }
  mesher->parameters = nullptr;
  parameters->Release();
  mesher->Attach(nullptr, nullptr);
  mesher->Release();
  errors->Release();
  studio->Release();
  host->Release();
  part->Release();
  manager->Release();
}

// The warnings that a quadrangle mesher recorded become geometric errors of the part: one for each
// kind of record, shown at the records' positions, in a zone that also holds the partitions they
// name. The edge-length warnings name a length, the others how many records there are.
TEST(SurfaceReport, TheMeshersWarningsBecomeGeometricErrorsOfThePart)
{
  // The face partition lies on the plate of 100 by 50, whose box is its box.
  const std::unique_ptr<VyrQelTessSupport> support = VyrTestSupportOf(VyrTestBodies::Plate());
  VyrTestStudio test;
  test.studio->SetGeomSupport(support.get());
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  test.MakeQuadGrid(face, 4, 1);
  VyrIQelMeshManager* manager = nullptr;
  VyrQelMeshManagerServices::CreateManager(manager);
  VyrIQelMeshPart* part = nullptr;
  ASSERT_EQ(manager->CreateMeshPart("warned", "2D", nullptr, part), S_OK);
  // The quadrangle mesher's feature, with its late types as the host declares them.
  VyrMetaClass::LateType("VyrQelTopologyMesher", "VyrQelMesher_Memory");
  VyrMetaClass::LateType("VyrQelSurfQuadMesher", "VyrQelTopologyMesher");
  VyrMetaClass::LateType("VyrQelSurfQuadMesher_Memory", "VyrQelSurfQuadMesher");
  auto* feature = new VyrObject("VyrQelSurfQuadMesher_Memory");
  ASSERT_EQ(part->SetComponent("Mesh", feature), S_OK);
  VyrIQelAdvancedMesherErrorsManager* errors = nullptr;
  ASSERT_EQ(feature->QueryInterface(IID_VyrIQelAdvancedMesherErrorsManager, reinterpret_cast<void**>(&errors)),
            S_OK);
  const double onFace[3] = {10.0, 10.0, 0.0};
  const double first[3] = {0.0, 0.0, 0.0};
  const double second[3] = {3.0, 4.0, 0.0};
  errors->AddError(1, 2, 2, onFace);  // names the face partition
  errors->AddError(0, 3, 2, first);
  errors->AddError(0, 3, 2, second);
  errors->AddError(0, 5, 2, second);

  auto* mesher = new ParameterisedMesher();
  mesher->Attach(test.studio, part);
  ASSERT_EQ(mesher->DisplayAlgoError(), S_OK);

  struct Expected
  {
    const char* key;
    double size;  // twice the diagonal of the zone
    std::size_t positions;
    std::vector<int> integers;
  };
  const Expected expected[] = {
      {"StudioERR_0010", 2.0 * std::hypot(100.0, 50.0), 1, {}},  // the point inside the plate's box
      {"StudioERR_0011", 10.0, 2, {}},  // the two points, 5 apart
      {"StudioERR_0014", 0.0, 1, {1}},
  };
  ASSERT_EQ(part->GetNumberOfErrors(), 3);
  for (int i = 0; i < 3; ++i)
  {
    const Expected& e = expected[i];
    SCOPED_TRACE(e.key);
    const auto* error = dynamic_cast<const VyrQelGeomError*>(part->GetError(i));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->GetKey(), e.key);
    EXPECT_NEAR(error->GetSize(), e.size, 1e-9);
    EXPECT_EQ(error->GetPositions().size(), e.positions);
    EXPECT_EQ(error->GetIntegers(), e.integers);
    EXPECT_EQ(error->GetNLSDiagnosticParams().size(), 1u);
  }
  // Both lengths are the grid's unit edges.
  EXPECT_EQ(part->GetError(0)->GetNLSDiagnosticParams()[0].c_str(),
            std::string(part->GetError(1)->GetNLSDiagnosticParams()[0].c_str()));
  EXPECT_EQ(std::string(part->GetError(2)->GetNLSDiagnosticParams()[0].c_str()), "1");

  mesher->Attach(nullptr, nullptr);
  mesher->Release();
  errors->Release();
  part->RemoveComponent("Mesh");
  feature->Release();
  part->Release();
  manager->Release();
  test.studio->SetGeomSupport(nullptr);
  test.studio->Remove();
}
