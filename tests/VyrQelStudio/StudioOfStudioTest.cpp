// A work studio over a studio: partitions come in with their fathers, objects made in the work
// studio reach the base studio once, moves follow, and free smoothing runs through one.
#include "VyrEQelStudioOfStudio.h"
#include "VyrFillDictionary.h"
#include "VyrIQelStudio.h"
#include "VyrModule.h"
#include "VyrObject.h"
#include "VyrQel3DPointOnSupport.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelStFreeSmooth.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStServices.h"
#include "VyrQelTessCurve.h"
#include "VyrStudioValidator.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The work studio the host gives for a "QelStudioOfStudio", initialised on `base`.
VyrIQelStudio* MakeWorkStudio(VyrIQelStudio* base)
{
  auto* host = new VyrObject("QelStudioOfStudio");
  void* found = nullptr;
  host->QueryInterface(IID_VyrIQelStudio, &found);
  host->Release();
  auto* work = static_cast<VyrIQelStudio*>(found);
  if (work)
    work->Initialize(base, nullptr);
  return work;
}

struct WorkStudio
{
  VyrIQelStudio* studio;
  explicit WorkStudio(VyrIQelStudio* base) : studio(MakeWorkStudio(base)) {}
  ~WorkStudio()
  {
    if (studio)
    {
      studio->Remove();
      studio->Release();
    }
  }
};

// A face partition bounded by one closed edge partition, in the test studio.
struct Disc
{
  VyrTestStudio test;
  VyrQelExtIStPartition1D* rim = nullptr;
  VyrQelExtIStPartition2D* face = nullptr;

  Disc()
  {
    const double xyz[] = {0, 0, 0, 4, 0, 0, 4, 4, 0, 0, 4, 0, 0, 0, 0};
    auto* curve = new VyrQelTessCurve(5, xyz, 1, nullptr);
    curve->SetClose();
    rim = new VyrQelExtIStPartition1D();
    rim->SetTag(7);
    rim->Initialize(test.studio, 0, nullptr, nullptr);
    rim->Release();
    rim->SetGeometry(curve);
    curve->Release();
    face = new VyrQelExtIStPartition2D();
    face->SetTag(8);
    VyrIQelStPartition* fathers[1] = {rim};
    int orientations[1] = {1};
    face->Initialize(test.studio, 1, fathers, orientations);
    face->Release();
  }
};

unsigned int CountPartitions(VyrIQelStudio* studio)
{
  unsigned int count = 0;
  for (VyrIQelStPartition* p = studio->GetFirstPartition(); p; p = p->GetNext())
    ++count;
  return count;
}
}  // namespace

TEST(StudioOfStudio, ImportsAPartitionWithItsFathersOnce)
{
  Disc disc;
  WorkStudio work(disc.test.studio);
  ASSERT_NE(work.studio, nullptr);
  EXPECT_EQ(work.studio->GetBase(), disc.test.studio->GetBase());

  VyrIQelStPartition* rim = nullptr;
  ASSERT_EQ(work.studio->Import(disc.rim, rim, 1, 0, nullptr), S_OK);
  EXPECT_EQ(rim->GetExported(), disc.rim);
  EXPECT_EQ(rim->GetTag(), 7u);

  // The face finds its father already there: only the face is made, tagged from the counter.
  unsigned int counter = 40;
  VyrIQelStPartition* face = nullptr;
  ASSERT_EQ(work.studio->Import(disc.face, face, 0, 0, &counter), S_OK);
  EXPECT_EQ(CountPartitions(work.studio), 2u);
  EXPECT_EQ(face->GetTag(), 41u);
  EXPECT_EQ(counter, 41u);
  unsigned int n = 0;
  VyrIQelStPartition** fathers = face->GetFathers(n);
  ASSERT_EQ(n, 1u);
  EXPECT_EQ(fathers[0], rim);
  EXPECT_EQ(face->GetFatherOrientation(0), 1);
  EXPECT_EQ(work.studio->GetSupport(face), disc.face);

  VyrIQelStPartition* again = nullptr;
  EXPECT_EQ(work.studio->Import(disc.face, again, 0, 0, &counter), S_FALSE);
  EXPECT_EQ(again, face);
  EXPECT_EQ(counter, 41u);
  EXPECT_EQ(work.studio->DeleteExportedEntity(nullptr), E_FAIL);
}

TEST(StudioOfStudio, ExportsAnElementWithItsNodesOnceAndMovesFollow)
{
  Disc disc;
  WorkStudio work(disc.test.studio);
  VyrIQelStPartition* face = nullptr;
  ASSERT_EQ(work.studio->Import(disc.face, face, 1, 0, nullptr), S_OK);
  auto* workFace = dynamic_cast<VyrQelExtIStPartition2D*>(face->GetImpl());
  ASSERT_NE(workFace, nullptr);

  // A quadrangle made in the work studio, by the meshers' way, exportable.
  std::vector<VyrQelStNode*> nodes;
  for (const auto& xy : {std::pair{1.0, 1.0}, {3.0, 1.0}, {3.0, 3.0}, {1.0, 3.0}})
    nodes.push_back(disc.test.AddNode(workFace, xy.first, xy.second));
  VyrQelStObject* quad = nullptr;
  ASSERT_GE(workFace->CreateObject(VyrQelStFace::GetConnectivity(VyrQelStFace::Qd4), 4, nodes.data(), quad, 1), 0);
  ASSERT_NE(quad, nullptr);
  ASSERT_TRUE(quad->IsExported());
  // Before the export a node has no counterpart: its support is what its partition stands for.
  EXPECT_EQ(work.studio->GetSupport(static_cast<VyrQelStObject*>(nodes[0])), disc.face);
  EXPECT_EQ(work.studio->GetExternalTag(nodes[0]), 0u);

  ASSERT_EQ(work.studio->Export(1), S_OK);
  EXPECT_EQ(work.studio->GetSupport(static_cast<VyrQelStObject*>(nodes[0])), disc.face);
  EXPECT_EQ(disc.face->GetNumberOf(VyrQelStTypeNode), 4);
  EXPECT_EQ(disc.face->GetNumberOf(VyrQelStTypeEdge), 4);
  EXPECT_EQ(disc.face->GetNumberOf(VyrQelStTypeFace), 1);
  auto* counterpart = static_cast<VyrQelStObject*>(quad->GetExported());
  ASSERT_NE(counterpart, nullptr);
  EXPECT_EQ(counterpart->GetPartition(), disc.face);
  VyrQelStListOfObjects exportedNodes(4);
  counterpart->GetComposition(exportedNodes);
  ASSERT_EQ(exportedNodes.GetNumberOf(), 4);
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_EQ(exportedNodes[i], nodes[static_cast<std::size_t>(i)]->GetExported());
    const double* xyz = static_cast<VyrQelStNode*>(exportedNodes[i])->GetCoordinates();
    EXPECT_NEAR(xyz[0], nodes[static_cast<std::size_t>(i)]->GetCoordinates()[0], 1e-12);
    EXPECT_NEAR(xyz[1], nodes[static_cast<std::size_t>(i)]->GetCoordinates()[1], 1e-12);
  }

  // Nothing changed: nothing new. A moved exportable node moves its counterpart.
  ASSERT_EQ(work.studio->Export(1), S_OK);
  EXPECT_EQ(disc.face->GetNumberOf(VyrQelStTypeNode), 4);
  EXPECT_EQ(disc.face->GetNumberOf(VyrQelStTypeFace), 1);
  nodes[2]->Exportable(1);
  const double moved[3] = {3.5, 3.25, 0.0};
  VyrQel3DPointOnSupport to(moved);
  nodes[2]->SetPosition(&to);
  ASSERT_TRUE(nodes[2]->IsModified());
  ASSERT_EQ(work.studio->Export(1), S_OK);
  const double* now = static_cast<VyrQelStNode*>(nodes[2]->GetExported())->GetCoordinates();
  EXPECT_NEAR(now[0], 3.5, 1e-12);
  EXPECT_NEAR(now[1], 3.25, 1e-12);
  EXPECT_EQ(disc.face->GetNumberOf(VyrQelStTypeNode), 4);
  ExpectStudioSound(*disc.test.studio);
}

TEST(StudioOfStudio, FreeSmoothingRunsThroughAWorkStudio)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  std::vector<VyrQelStNode*> grid = test.MakeQuadGrid(face, 2, 2);
  for (VyrQelStNode* node : grid)
    node->Exportable(1);
  // The free smoothing works, and reports that this studio has no support to project on.
  const HRESULT smoothed = VyrQelStFreeSmooth::FreeSmoothing(test.studio, 1, 0.1, nullptr);
  EXPECT_TRUE(SUCCEEDED(smoothed)) << smoothed;
  ExpectStudioSound(*test.studio);
  EXPECT_EQ(test.studio->GetNumberOf(VyrQelStTypeNode), 9u);
  EXPECT_EQ(test.studio->GetNumberOf(VyrQelStTypeFace), 4u);
}

TEST(StudioOfStudio, ANewWorkStudioThatTheHostDoesNotAnswerHandsBackTheQueryFailure)
{
  // For a while the extension gives no studio interface; its own creator is put back at the end.
  struct Restore
  {
    ~Restore()
    {
      VyrFillDictionary::Register(VyrEQelStudioOfStudio::MetaObject(), IID_VyrIQelStudio, VyrCreatorKind::BOA,
                                  &VyrCreateBOA<VyrIQelStudio, VyrEQelStudioOfStudio>);
    }
  } restore;
  VyrModule::Load();  // the registrations run first, so that they do not put the creator back
  VyrFillDictionary::Register(VyrEQelStudioOfStudio::MetaObject(), IID_VyrIQelStudio, VyrCreatorKind::BOA,
                              [](VyrBaseUnknown*) -> void* { return nullptr; });
  VyrTestStudio test;
  VyrIQelStudio* work = test.studio;  // any earlier value must not survive the failure
  EXPECT_EQ(VyrQelStServices::NewWorkStudio(work), E_NOINTERFACE);
  EXPECT_EQ(work, nullptr);
}

TEST(StudioOfStudio, ANewWorkStudioIsAStudioOfItsOwn)
{
  VyrIQelStudio* work = nullptr;
  ASSERT_EQ(VyrQelStServices::NewWorkStudio(work), S_OK);
  ASSERT_NE(work, nullptr);
  work->Release();
}
