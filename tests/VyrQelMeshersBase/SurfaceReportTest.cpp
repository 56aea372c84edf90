// The surface mesher's statistics of the methods that meshed each domain: counts, shares of the
// domains and shares of the meshed area.
#include "VyrIQelStPartition.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelSurfaceMesherADP.h"
#include "VyrQelTraceServices.h"
#include "VyrString.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>

namespace
{
class ReportMesher : public VyrQelSurfaceMesherADP
{
public:
  void Attach(VyrIQelStudio* studio) { _studio = studio; }
  void MethodStats(int domains) { WriteMeshMethodStats(domains); }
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
