// Whether a connected set of faces is closed: no free edge on the contours of its faces.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopFacesConnexComponent.h"
#include "VyrQelTopManager.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
// The faces of the topology, each once, or each twice, as one component.
bool ClosedWithAllFaces(VyrBody_var body, bool twice)
{
  VyrTestBuiltTopology built(body, 5.0);
  EXPECT_EQ(built.built, S_OK);
  VyrQelTopFacesConnexComponent component(nullptr, &built.Manager(), 1);
  for (VyrQelTopFace* face = built.Manager().GetFirstFace(); face; face = face->GetNext())
    for (int k = twice ? 2 : 1; k > 0; --k)
      component.AddFace(face);
  const bool closed = component.IsClosed();
  EXPECT_EQ(component.IsClosed(), closed);  // the cached answer
  ExpectTopologySound(built.Manager());
  return closed;
}
}  // namespace

TEST(FacesConnexComponent, AShellWithoutFreeEdgeIsClosedAndASheetIsNot)
{
  EXPECT_TRUE(ClosedWithAllFaces(VyrBodyBuilder::Box(10.0, 20.0, 30.0), false));
  EXPECT_TRUE(ClosedWithAllFaces(VyrBodyBuilder::Box(10.0, 20.0, 30.0), true));
  EXPECT_FALSE(ClosedWithAllFaces(VyrBodyBuilder::RectangleGrid(20.0, 10.0, 2, 1), false));
  EXPECT_FALSE(ClosedWithAllFaces(VyrBodyBuilder::RectangleGrid(20.0, 10.0, 2, 1), true));

  // Without faces nothing is free; without a manager nothing is known.
  VyrTestBuiltTopology plate(VyrBodyBuilder::Rectangle(10.0, 10.0), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopFacesConnexComponent empty(nullptr, &plate.Manager(), 1);
  EXPECT_TRUE(empty.IsClosed());
  EXPECT_EQ(empty.GetArea(), -1.0);
  VyrQelTopFacesConnexComponent unmanaged(nullptr, nullptr, 2);
  unmanaged.AddFace(plate.Manager().GetFirstFace());
  EXPECT_FALSE(unmanaged.IsClosed());
}

// The free edges of a square plate's contour, its face listed twice, come once each; once its
// contour is inactive, the active-only search and the closedness leave its edges out, while the
// search of every contour still finds them.
TEST(FacesConnexComponent, TheEdgesOfAnInactiveContourAreNeitherListedNorCounted)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::Rectangle(10.0, 10.0), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopFace* face = plate.Manager().GetFirstFace();
  ASSERT_NE(face, nullptr);
  VyrQelTopFaceContour* contour = face->GetFirstContour();
  ASSERT_NE(contour, nullptr);
  ASSERT_TRUE(contour->IsActive());
  const auto component = [&](int number) {
    auto made = std::make_unique<VyrQelTopFacesConnexComponent>(nullptr, &plate.Manager(), number);
    made->AddFace(face);
    made->AddFace(face);
    return made;
  };
  constexpr unsigned kFree = static_cast<unsigned>(VyrQelTopEdgeStatus::Free);

  VyrQelListOfTopologicalObject all;
  component(1)->GetContourEdges(0, 0, 0, all);
  ASSERT_GE(all.Size(), 4);
  VyrQelListOfTopologicalObject free;
  component(1)->GetContourEdges(kFree, 1, 1, free);
  EXPECT_EQ(free.Size(), all.Size());
  for (int i = 0; i < free.Size(); ++i)
  {
    EXPECT_NE(static_cast<VyrQelTopEdge*>(free.GetFastAt(i))->HasStatus(VyrQelTopEdgeStatus::Free), 0);
    for (int j = 0; j < i; ++j)
      EXPECT_NE(free.GetFastAt(i), free.GetFastAt(j));
  }
  EXPECT_FALSE(component(2)->IsClosed());

  contour->SetNotFlag(Mask(VyrQelTopStatus::Active));
  VyrQelListOfTopologicalObject activeOnly;
  component(3)->GetContourEdges(kFree, 1, 1, activeOnly);
  EXPECT_EQ(activeOnly.Size(), 0);
  VyrQelListOfTopologicalObject everyContour;
  component(3)->GetContourEdges(kFree, 1, 0, everyContour);
  EXPECT_EQ(everyContour.Size(), free.Size());
  EXPECT_TRUE(component(4)->IsClosed());
  contour->SetFlag(Mask(VyrQelTopStatus::Active));
  ExpectTopologySound(plate.Manager());
}
