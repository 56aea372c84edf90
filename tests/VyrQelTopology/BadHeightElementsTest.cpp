// The elements of too small a height that lie in thin areas: the topology must bring its manager,
// its algorithm layer and a studio; a studio without low elements has none. The classification of
// low elements against the thin areas is in ThinAreaManagersTest.cpp.
#include "StudioOnTopology.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopologyServices.h"
#include "VyrTestBodies.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
// The elements of the studio that lie in thin areas, with both lists holding an element before the
// call, so that what the call leaves in them shows.
struct Asked
{
  explicit Asked(VyrQelStObject* stale)
  {
    work.Add(stale);
    bad.Add(stale);
  }
  HRESULT Run(VyrIQelTopology* topology)
  {
    return VyrQelTopologyServices::GetListOfBadHeightElements(topology, 0, work, bad);
  }
  VyrQelStListOfObjects work;
  VyrQelStListOfObjects bad;
};

// The domain's face partition meshed with a 2 x 1 grid of unit squares; with low, a flat quadrangle
// of height 0.2 on top of the second square.
VyrQelStFace* MeshDomain(StudioOnTopology& fixture, bool low)
{
  VyrQelTopDomain* domain = fixture.built.Manager().GetFirstDomain();
  if (!domain)
    return nullptr;
  VyrQelExtIStPartition2D* face = fixture.studio.AddFacePartition(domain->GetTag());
  const std::vector<VyrQelStNode*> grid = fixture.studio.MakeQuadGrid(face, 2, 1);
  if (!low)
    return nullptr;
  VyrQelStNode* a = fixture.studio.AddNode(face, 1.0, 1.2);
  VyrQelStNode* b = fixture.studio.AddNode(face, 2.0, 1.2);
  return fixture.studio.AddFace(face, {grid[4], grid[5], b, a});
}
}  // namespace

TEST(BadHeightElements, ATopologyWithoutManagerLayerOrStudioIsRefused)
{
  StudioOnTopology fixture(VyrTestBodies::Plate());
  ASSERT_TRUE(fixture.ready);
  VyrQelStNode* stale = fixture.studio.AddNode(fixture.studio.AddFacePartition(999u), 0.0, 0.0);

  Asked none(stale);
  EXPECT_EQ(none.Run(nullptr), E_FAIL);
  EXPECT_EQ(none.work.GetNumberOf(), 0);
  EXPECT_EQ(none.bad.GetNumberOf(), 0);

  // The fixture's component answers the manager but no algorithm layer.
  Asked withoutLayer(stale);
  EXPECT_EQ(withoutLayer.Run(fixture.topology), E_FAIL);
  EXPECT_EQ(withoutLayer.bad.GetNumberOf(), 0);

  // A component with both but no partition manager, hence no studio.
  VyrTestTopology lone;
  lone.SetManager(&fixture.built.Manager());
  lone.SetAlgorithms(&fixture.built.algorithms);
  Asked withoutStudio(stale);
  EXPECT_EQ(withoutStudio.Run(&lone), E_FAIL);
  EXPECT_EQ(withoutStudio.bad.GetNumberOf(), 0);
}

TEST(BadHeightElements, AStudioWithoutLowElementsHasNone)
{
  StudioOnTopology fixture(VyrTestBodies::Plate());
  ASSERT_TRUE(fixture.ready);
  static_cast<VyrTestTopology*>(fixture.topology)->SetAlgorithms(&fixture.built.algorithms);
  fixture.studio.studio->SetMinMeshSize(0.5);
  MeshDomain(fixture, false);

  Asked asked(fixture.studio.AddNode(fixture.studio.AddFacePartition(999u), 0.0, 0.0));
  EXPECT_EQ(asked.Run(fixture.topology), S_OK);
  EXPECT_EQ(asked.work.GetNumberOf(), 0);
  EXPECT_EQ(asked.bad.GetNumberOf(), 0);
}
