// The sweep 3D mesher's frame answers and its guards: a "3D" mesher in a context of dimension 8 that
// never streams, and queries that refuse to run before a request has set it up.
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelErrorServices.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfPath.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStreamStatus.h"
#include "VyrQelSweep3DMesherADP.h"
#include "VyrQelSweep3DServices.h"

#include <gtest/gtest.h>

namespace
{
class SweepMesher : public ::testing::Test
{
protected:
  void SetUp() override
  {
    VyrQelMeshManagerServices::CreateManager(_manager);
    _manager->CreateMeshPart("solid", "3D", nullptr, _part);
  }
  void TearDown() override
  {
    _mesher->Release();
    _part->Release();
    _manager->Release();
    VyrQelErrorServices::ClearReportedErrors();
  }

  VyrIQelMeshManager* _manager = nullptr;
  VyrIQelMeshPart* _part = nullptr;
  VyrQelSweep3DMesherADP* _mesher = new VyrQelSweep3DMesherADP();
};
}  // namespace

TEST_F(SweepMesher, AnswersForVolumesAndNeverStreams)
{
  EXPECT_EQ(_mesher->IsATypeOf(_part, "3D"), 1);
  EXPECT_EQ(_mesher->IsATypeOf(nullptr, "3D"), 1);
  EXPECT_EQ(_mesher->IsATypeOf(_part, "2D"), 0);
  EXPECT_EQ(_mesher->GetDimension(), 3);
  EXPECT_EQ(_mesher->GetContextDimension(), 8);
  EXPECT_EQ(_mesher->GetImplementation(), _mesher);
  EXPECT_EQ(_mesher->UpdateMeshCapture(0), S_FALSE);
  VyrQelStreamStatus status;
  EXPECT_EQ(_mesher->StreamTopology(status), E_NOTIMPL);
  EXPECT_EQ(_mesher->StreamStudio(status), E_NOTIMPL);
  EXPECT_EQ(_mesher->UnstreamTopology(status), E_NOTIMPL);
  EXPECT_EQ(_mesher->UnstreamStudio(status), E_NOTIMPL);
}

TEST_F(SweepMesher, RefusesToWorkWithoutPartOrStudio)
{
  EXPECT_EQ(_mesher->Mesh(nullptr), E_FAIL);
  EXPECT_EQ(_mesher->Initialize(), E_FAIL);
  EXPECT_EQ(_mesher->InitializeStudio(), E_UNEXPECTED);
  EXPECT_EQ(_mesher->LoadInitTopology(), E_UNEXPECTED);
  EXPECT_EQ(_mesher->GlobalMesh(), E_UNEXPECTED);
  EXPECT_EQ(_mesher->AddDefaultRulesForMappedMeshing(), E_UNEXPECTED);
  VyrQelStListOfPartitions partitions;
  int count = 0;
  EXPECT_EQ(_mesher->UnconstrainInvalidMeshes(partitions, count), E_FAIL);
  _mesher->UpdatePartitioning();  // nothing to bring up to date without a studio
}

TEST_F(SweepMesher, QueriesBeforeARequestFindNothing)
{
  VyrQelStListOfPartitions sources;
  VyrQelStListOfPartitions guides;
  VyrQelStListOfPartitions imposed;
  VyrQelListOfPath paths;
  // Not initialised: the source, guide and computed-face queries answer S_FALSE with empty lists; the
  // target query has no such test and needs a part and a studio.
  EXPECT_EQ(_mesher->GetSourcePartitions(sources), S_FALSE);
  EXPECT_EQ(sources.GetNumberOf(), 0);
  EXPECT_EQ(_mesher->GetGuidePartitions(guides, imposed), S_FALSE);
  EXPECT_EQ(_mesher->GetComputedFaces("Source", paths), S_FALSE);
  EXPECT_TRUE(paths.IsEmpty());
  VyrQelStListOfPartitions targets;
  EXPECT_EQ(_mesher->GetTargetPartitions(targets), E_UNEXPECTED);

  // No capture report before a request: the outputs are emptied and the counts stay 0.
  VyrQelHashPTab stale;
  VyrQelHashPTab* table = &stale;
  unsigned int codes[1] = {7};
  unsigned int* handed = codes;
  EXPECT_EQ(_mesher->GetMeshCaptureStatus(table, targets, handed), E_UNEXPECTED);
  EXPECT_EQ(table, nullptr);
  EXPECT_EQ(handed, nullptr);
  int kept = -1;
  int replaced = -1;
  int other = -1;
  EXPECT_EQ(_mesher->GetMeshCaptureNumber(kept, replaced, other), S_OK);
  EXPECT_EQ(kept + replaced + other, 0);
  EXPECT_EQ(VyrQelSweep3DServices::ReadCaptures(nullptr, kept, replaced, other), E_INVALIDARG);
  EXPECT_EQ(VyrQelSweep3DServices::ReadCaptures(nullptr, table, targets, handed), E_INVALIDARG);
}
