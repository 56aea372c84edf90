// The topology's work after a mesh, on a plate of two faces: the internal edge that the studio names
// goes and the two domains merge; a guide edge is removed; the manager's step tells how far the work
// went, and the remesh request is left as it was found.
#include "StudioOnTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrIQelOptimizeConstraints.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

namespace
{
using Dimension = VyrQelTopologicalDimension;

// A 60 × 30 plate of two faces, each its own domain, with the algorithm layer on its topology.
struct SplitPlate
{
  SplitPlate() : fixture(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1))
  {
    if (!fixture.ready)
      return;
    static_cast<VyrTestTopology*>(fixture.topology)->SetAlgorithms(&fixture.built.algorithms);
    void* found = nullptr;
    if (SUCCEEDED(fixture.host->QueryInterface(IID_VyrIQelOptimizeConstraints, &found)) && found)
      constraints.Attach(static_cast<VyrIQelOptimizeConstraints*>(found));
    for (VyrQelTopEdge* edge = Manager().GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
      if (edge->IsActive() && edge->GetDegree(0) == 2)
        internal = edge;
  }
  VyrQelTopManager& Manager() { return fixture.built.Manager(); }
  int Domains() { return fixture.built.Active(Dimension::Domain); }
  VyrRawCollint Internal() const
  {
    VyrRawCollint tags;
    tags.Append(static_cast<int>(internal->GetTag()));
    return tags;
  }

  StudioOnTopology fixture;
  VyrIQelOptimizeConstraints_var constraints;
  VyrQelTopEdge* internal = nullptr;
};
}  // namespace

TEST(ConstraintOptimization, TheNamedEdgeGoesAndTheRemeshRequestStaysAsItWas)
{
  for (const bool requested : {true, false})
  {
    SCOPED_TRACE(requested);
    SplitPlate plate;
    ASSERT_TRUE(plate.fixture.ready);
    ASSERT_TRUE(plate.constraints);
    ASSERT_NE(plate.internal, nullptr);
    ASSERT_EQ(plate.Domains(), 2);
    if (requested)
      plate.Manager().SetRemeshRequested();
    else
      plate.Manager().SetRemeshNotRequested();

    int count = -1;
    VyrRawCollint none;
    EXPECT_EQ(plate.constraints->OptimizeConstraints(0, none, count), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(plate.Manager().GetStep(), VyrQelStepTopologyComputed);  // nothing recorded

    VyrRawCollint tags = plate.Internal();
    // A failure after the request was cleared: a negative step refuses the inactivation.
    EXPECT_EQ(plate.constraints->OptimizeConstraints(-1, tags, count), E_FAIL);
    EXPECT_EQ(plate.Manager().IsRemeshRequested() != 0, requested);
    EXPECT_EQ(plate.Domains(), 2);

    EXPECT_EQ(plate.constraints->OptimizeConstraints(0, tags, count), S_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(plate.Domains(), 1);
    EXPECT_FALSE(plate.internal->IsActive());
    EXPECT_EQ(plate.Manager().GetStep(), VyrQelStepPostMeshSimplifDone);
    EXPECT_EQ(plate.Manager().IsRemeshRequested() != 0, requested);
    ExpectTopologySound(plate.Manager());
  }
}

TEST(ConstraintOptimization, RemoveGuidesInactivatesTheGuideEdgesAndCountsThem)
{
  SplitPlate plate;
  ASSERT_TRUE(plate.fixture.ready);
  ASSERT_TRUE(plate.constraints);
  ASSERT_NE(plate.internal, nullptr);
  EXPECT_EQ(plate.constraints->RemoveGuides(), 0);  // no guide yet
  EXPECT_EQ(plate.Manager().GetStep(), VyrQelStepRemoveGuidesRunning);
  EXPECT_EQ(plate.Domains(), 2);

  plate.internal->SetFlag(VyrQelTopStatus::Guiding);
  EXPECT_EQ(plate.constraints->RemoveGuides(), 1);
  EXPECT_FALSE(plate.internal->IsActive());
  EXPECT_EQ(plate.Domains(), 1);
  ExpectTopologySound(plate.Manager());
}
