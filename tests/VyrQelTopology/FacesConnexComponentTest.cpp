// Whether a connected set of faces is closed: no free edge on the contours of its faces.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFacesConnexComponent.h"
#include "VyrQelTopManager.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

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
