// The two halves of a cut edge take over what the edge was: constraint or free to go, locked, in a
// hole.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopVertex.h"
#include "VyrTopologyValidator.h"

#include <cstdint>
#include <gtest/gtest.h>

// The lower side of a 60 by 30 plate, marked, cut in the middle. A constraint edge gives constraint
// halves and nothing else of the pair; an edge left free to go gives halves free to go; the locks
// and the in-hole mark are copied as they are.
TEST(CutEdgeFlags, TheHalvesOfACutEdgeTakeItsConstraintItsLocksAndItsHoleMark)
{
  const int constraint = static_cast<int>(VyrQelTopStatus::Constraint);
  const int unconstraint = static_cast<int>(VyrQelTopStatus::Unconstraint);
  const int temporary = static_cast<int>(VyrQelTopStatus::TemporarilyLocked);
  const int permanent = static_cast<int>(VyrQelTopStatus::PermanentlyLocked);
  const int inHole = static_cast<int>(VyrQelTopEdgeStatus::InHole);
  const struct
  {
    int marks;   // set on the edge
    int halves;  // found on both halves, of the marks above
  } cases[] = {
      {constraint, constraint},
      {unconstraint, unconstraint},
      {constraint | unconstraint, constraint},
      {temporary | inHole, temporary | inHole},
      {permanent, permanent},
      {0, 0},
  };
  const int every = constraint | unconstraint | temporary | permanent | inHole;
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "marks 0x" << std::hex << c.marks);
    VyrTestBuiltTopology plate(VyrBodyBuilder::Rectangle(60.0, 30.0), 5.0);
    ASSERT_EQ(plate.built, S_OK);
    plate.base.topology.SetAlgorithms(&plate.algorithms);
    VyrQelTopEdge* side = ActiveEdgeBetween(plate.Manager(), 0.0, 0.0, 60.0, 0.0);
    ASSERT_NE(side, nullptr);
    side->SetNotFlag(every);
    if (c.marks)
      side->SetFlag(c.marks);
    VyrQelTopVertex* vertex = nullptr;
    VyrQelTopEdge* halves[2] = {nullptr, nullptr};
    int kind = 0;
    ASSERT_EQ(plate.modifier->CutEdgeNew(side, 30.0, vertex, halves[0], halves[1], kind), S_OK);
    ASSERT_TRUE(vertex && halves[0] && halves[1]);
    for (VyrQelTopEdge* half : halves)
    {
      EXPECT_EQ(half->GetStatus() & every, c.halves);
      EXPECT_NEAR(half->GetLengthOnTess(), 30.0, 1e-6);
    }
    ExpectTopologySound(plate.Manager());
  }
}
