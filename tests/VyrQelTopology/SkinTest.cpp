// Skins: sets of faces of a loaded box or plate, their internal and boundary edges, their boundary
// wires, corners and the uses on either side of the boundary.
#include "TopologyFixture.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopOperatorLoad.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopWire.h"
#include "VyrTestDevLog.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

namespace
{
struct Loaded
{
  explicit Loaded(VyrBody_var body) : base(body)
  {
    VyrHandle<VyrQelTopOperatorLoad> load;
    load.Attach(new VyrQelTopOperatorLoad());
    load->SetTopology(&base.topology);
    loaded = load->Execute();
    algorithms.Initialize(&base.topology);
    base.topology.SetAlgorithms(&algorithms);
  }

  std::vector<VyrQelTopFace*> Faces() const
  {
    std::vector<VyrQelTopFace*> faces;
    for (auto* face = static_cast<VyrQelTopFace*>(base.manager->GetFirstFace()); face;
         face = static_cast<VyrQelTopFace*>(face->GetNext()))
      faces.push_back(face);
    return faces;
  }

  VyrTestTopologyOf base;
  VyrQelTopManagerAlgorithms algorithms;
  HRESULT loaded = E_FAIL;
};

// Two faces of the box that share an edge.
std::pair<VyrQelTopFace*, VyrQelTopFace*> Neighbours(const std::vector<VyrQelTopFace*>& faces)
{
  for (VyrQelTopFace* a : faces)
  {
    VyrQelListOfTopologicalObject edges(1);
    a->GetBorderEdges(edges, 0);
    for (VyrQelTopFace* b : faces)
    {
      if (b == a)
        continue;
      VyrQelListOfTopologicalObject other(1);
      b->GetBorderEdges(other, 0);
      for (VyrQelTopologicalObject* edge : edges)
        if (other.Contains(edge))
          return {a, b};
    }
  }
  return {nullptr, nullptr};
}
}  // namespace

TEST(Skin, AnEmptySkinHasNoBoundary)
{
  Loaded box(VyrTestBodies::Box());
  ASSERT_EQ(box.loaded, S_OK);
  VyrQelTopSkin skin(&box.algorithms, 1);
  VyrQelListOfTopologicalObject internal(1);
  VyrQelListOfTopologicalObject boundary(1);
  EXPECT_EQ(skin.GetAllEdges(internal, boundary, 0), S_FALSE);
  EXPECT_EQ(skin.GetExternalContour(), nullptr);
  EXPECT_EQ(skin.GetNbBoundaryWires(), 0);
  EXPECT_EQ(skin.GetNbBoundaryEdges(), 0);
  EXPECT_EQ(skin.ComputeNumberOfCorners(0.1), 0);
  EXPECT_EQ(skin.GetArea(), 0.0);
  EXPECT_EQ(skin.AreIn(nullptr), -1);
  VyrQelTopSkin orphan(nullptr, 1);
  EXPECT_EQ(orphan.IsEqual(&orphan), 0);
  EXPECT_EQ(orphan.GetAllEdges(internal, boundary, 0), E_FAIL);
}

// Two faces of the box along their shared edge: that edge is internal, the six others bound the skin
// in one wire; the area is that of both faces.
TEST(Skin, TwoFacesOfTheBoxShareOneInternalEdge)
{
  Loaded box(VyrTestBodies::Box());
  ASSERT_EQ(box.loaded, S_OK);
  const auto [a, b] = Neighbours(box.Faces());
  ASSERT_NE(a, nullptr);
  VyrQelTopSkin skin(&box.algorithms, 1);
  skin.AddFace(a);
  skin.AddFace(b);
  skin.AddFace(a);  // already there: not added again
  EXPECT_EQ(skin.GetNbFaces(), 2);
  EXPECT_EQ(skin.IsIn(b), 1);
  VyrQelListOfTopologicalObject internal(1);
  VyrQelListOfTopologicalObject boundary(1);
  EXPECT_EQ(skin.GetAllEdges(internal, boundary, 0), S_OK);
  EXPECT_EQ(internal.Size(), 1);
  EXPECT_EQ(boundary.Size(), 6);
  EXPECT_NEAR(skin.GetArea(), a->GetArea() + b->GetArea(), 1e-9 * skin.GetArea());
  EXPECT_EQ(skin.GetNbBoundaryWires(), 1);
  EXPECT_EQ(skin.GetNbBoundaryEdges(), 6);
  VyrQelTopWire* outer = skin.GetExternalContour();
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(outer->GetNbEdge(), 6);
  auto* shared = static_cast<VyrQelTopEdge*>(internal.GetAt(0));
  EXPECT_FALSE(skin.IsBoundary(shared));
  EXPECT_TRUE(skin.IsBoundary(static_cast<VyrQelTopEdge*>(boundary.GetAt(0))));

  // Inside, each boundary edge is used by a face of the skin; outside, by one of the other faces.
  VyrQelArrayOfPtr inside;
  VyrQelArrayOfPtr outside;
  EXPECT_EQ(skin.GetEdgeUse(outer, 1, inside), S_OK);
  EXPECT_EQ(skin.GetEdgeUse(outer, 0, outside), S_OK);
  EXPECT_EQ(inside.Size(), 6);
  EXPECT_EQ(outside.Size(), 6);
  for (void* use : inside)
    EXPECT_GE(skin.IsIn(static_cast<VyrQelTopEdgeUse*>(use)->GetFace()), 0);
  for (void* use : outside)
    EXPECT_LT(skin.IsIn(static_cast<VyrQelTopEdgeUse*>(use)->GetFace()), 0);
  // The boundary runs the way the faces' contours run along it.
  int orientation = 0;
  VyrQelTopEdge* first = outer->GetEdge(0, &orientation);
  const VyrQelTopEdgeUse* use = skin.GetEdgeUse(first, 1, 1);
  ASSERT_NE(use, nullptr);
  EXPECT_EQ(use->IsPositive() != 0, orientation == 1);

  VyrQelTopSkin same(&box.algorithms, 1);
  same.AddFace(b);
  same.AddFace(a);
  EXPECT_EQ(skin.IsEqual(&same), 1);
  EXPECT_EQ(skin.AreIn(&same), 2);
  same.RemoveFace(a);
  EXPECT_EQ(skin.IsEqual(&same), 0);
  ExpectTopologySound(*box.base.manager);
}

// The whole box is closed: every edge is internal and there is no boundary.
TEST(Skin, TheWholeBoxHasNoBoundaryAndThePlateFourCorners)
{
  Loaded box(VyrTestBodies::Box());
  ASSERT_EQ(box.loaded, S_OK);
  VyrQelTopSkin whole(&box.algorithms, 1);
  VyrQelListOfTopologicalObject faces(1);
  for (VyrQelTopFace* face : box.Faces())
    faces.VyrQelArrayOfPtr::Append(static_cast<VyrQelTopologicalObject*>(face));
  whole.AddFaces(faces);
  EXPECT_EQ(whole.GetNbFaces(), 6);
  VyrQelListOfTopologicalObject internal(1);
  VyrQelListOfTopologicalObject boundary(1);
  EXPECT_EQ(whole.GetAllEdges(internal, boundary, 0), S_OK);
  EXPECT_EQ(internal.Size(), 12);
  EXPECT_EQ(boundary.Size(), 0);
  EXPECT_EQ(whole.GetNbBoundaryWires(), 0);
  EXPECT_NEAR(whole.GetArea(), 2200.0, 1.0);

  Loaded plate(VyrTestBodies::Plate());
  ASSERT_EQ(plate.loaded, S_OK);
  VyrQelTopSkin sheet(&plate.algorithms, 1);
  sheet.AddFace(plate.Faces().front());
  EXPECT_EQ(sheet.GetNbBoundaryEdges(), 4);
  EXPECT_EQ(sheet.ComputeNumberOfCorners(std::numbers::pi / 4.0), 4);
  ASSERT_NE(sheet.GetExternalContour(), nullptr);
  EXPECT_NEAR(sheet.GetExternalContour()->GetLength(), 300.0, 0.5);
}

// A skin's faces given back to it are refused by the face array, whose own entry in the developer log
// says why; the boundary is out of date all the same.
TEST(Skin, ItsOwnFacesAddedAgainAreRefusedByTheArray)
{
  Loaded box(VyrTestBodies::Box());
  ASSERT_EQ(box.loaded, S_OK);
  VyrQelTopSkin skin(&box.algorithms, 1);
  skin.AddFace(box.Faces().front());
  VyrQelTopWire* before = skin.GetExternalContour();
  ASSERT_NE(before, nullptr);
  ASSERT_TRUE(skin.IsBoundary(before->GetEdge(0, nullptr)));

  VyrTestDevLogCapture log;
  skin.AddFaces(*skin.GetListOfTopFaces());
  EXPECT_EQ(skin.GetNbFaces(), 1);
  EXPECT_TRUE(log.Holds("VyrQelArrayOfPtr.cpp("));
  EXPECT_EQ(log.Count("\"Cannot Append itself\""), 1);
  EXPECT_EQ(skin.GetNbBoundaryWires(), 1);  // computed again
  EXPECT_EQ(skin.GetNbBoundaryEdges(), 4);
}
