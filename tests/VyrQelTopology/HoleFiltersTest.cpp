// The modifier's hole filters: the holes of a plate whose size lies in a range are cleaned (their
// edges switched off), those outside it that were cleaned are given back, unless only cleaning is
// asked; with the topology checked after every pass.
#include "BuiltTopology.h"
#include "MadePart.h"
#include "VyrBodyBuilder.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperUpdateGeomSupport.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The plate's holes with their faces and a tessellation of their own, and one domain per face; the
// topology is not clustered yet.
struct PlateWithHoleFaces
{
  explicit PlateWithHoleFaces(VyrBody_var body)
    : plate(body, 5.0, nullptr, /*holeContours=*/true, 0.05, 5.0, /*updateEdges=*/false)
  {
    if (FAILED(plate.built))
      return;
    plate.base.topology.SetAlgorithms(&plate.algorithms);
    VyrHandle<VyrQelTopOperUpdateGeomSupport> fill;
    fill.Attach(new VyrQelTopOperUpdateGeomSupport());
    fill->SetTopology(&plate.base.topology);
    filled = fill->Execute();
  }

  VyrTestBuiltTopology plate;
  HRESULT filled = E_FAIL;
};

VyrQelTopFaceContour* HoleContour(VyrQelTopManager& manager)
{
  for (VyrQelTopFace* face = manager.GetFirstFace(); face; face = face->GetNext())
    if (face->HasStatus(VyrQelTopFaceStatus::CreatedFromHole))
      return face->GetFirstContour();
  return nullptr;
}

// Whether the hole is cleaned, its edges all switched off, or given back. Before the topology is
// clustered a hole given back leaves its edges as they are.
::testing::AssertionResult Cleaned(const VyrQelTopFaceContour& hole, bool cleaned)
{
  if (hole.HasStatus(VyrQelTopFaceContourStatus::HoleCleaned) != cleaned)
    return ::testing::AssertionFailure() << "the hole is " << (cleaned ? "not " : "") << "marked cleaned";
  for (int i = 0; cleaned && i < hole.GetNumberOfComponents(); ++i)
    if (hole.GetEdgeAt(i)->IsActive())
      return ::testing::AssertionFailure() << "edge " << i << " is active";
  return ::testing::AssertionSuccess();
}
}  // namespace

// A round hole of diameter 10: cleaned in [5, 20], kept cleaned out of [0, 5] when only cleaning is
// asked, given back otherwise; the filter by face status cleans it again. Before the topology is
// clustered the edges of a hole given back stay off, so the face that filled it has no domain of
// its own to switch off with it: the give-back counts as a failure.
TEST(HoleFilters, ARoundHoleIsCleanedInsideTheDiameterRangeAndGivenBackOutsideIt)
{
  PlateWithHoleFaces fixture(VyrBodyBuilder::RectangleWithHole(100.0, 60.0, 5.0));
  ASSERT_EQ(fixture.filled, S_OK);
  VyrTestBuiltTopology& plate = fixture.plate;
  VyrQelTopManager& manager = plate.Manager();
  VyrQelTopFaceContour* hole = HoleContour(manager);
  ASSERT_NE(hole, nullptr);
  ASSERT_TRUE(Cleaned(*hole, false));
  VyrQelTopModifier& modifier = *plate.modifier;

  const struct
  {
    double from, to;
    std::uint8_t cleanOnly;
    bool cleaned;
    HRESULT result;
  } passes[] = {{12.0, 20.0, 0, false, S_OK}, {5.0, 20.0, 0, true, S_OK},    {5.0, 20.0, 0, true, S_OK},
                {0.0, 5.0, 1, true, S_OK},    {0.0, 5.0, 0, false, S_FALSE}, {0.0, 10.0, 0, false, S_OK}};
  for (const auto& pass : passes)
  {
    SCOPED_TRACE(testing::Message() << "[" << pass.from << ", " << pass.to << "] clean only " << int{pass.cleanOnly});
    EXPECT_EQ(modifier.InactivateHole(pass.from, pass.to, pass.cleanOnly), pass.result);
    EXPECT_TRUE(Cleaned(*hole, pass.cleaned));
    ExpectTopologySound(manager);
  }
  // The upper bound is left out: a diameter of 10 is not in [0, 10].

  EXPECT_EQ(modifier.InactivateFeatureContour(static_cast<int>(VyrQelTopFaceStatus::CreatedFromHole)), S_OK);
  EXPECT_TRUE(Cleaned(*hole, true));
  ExpectTopologySound(manager);
}

// A slot 30 long and 10 wide: cleaned when both its length and its width lie in their ranges, given
// back when its length does not (a failure before clustering, as for the round hole).
TEST(HoleFilters, AnOblongHoleIsCleanedWhenItsLengthAndWidthLieInTheirRanges)
{
  PlateWithHoleFaces fixture(VyrBodyBuilder::RectangleWithRoundedHole(100.0, 60.0, 30.0, 10.0, 5.0));
  ASSERT_EQ(fixture.filled, S_OK);
  VyrTestBuiltTopology& plate = fixture.plate;
  VyrQelTopManager& manager = plate.Manager();
  VyrQelTopFaceContour* hole = HoleContour(manager);
  ASSERT_NE(hole, nullptr);
  VyrQelTopModifier& modifier = *plate.modifier;

  const struct
  {
    double lengths[2];
    double widths[2];
    bool cleaned;
    HRESULT result;
  } passes[] = {{{20.0, 40.0}, {12.0, 15.0}, false, S_OK},
                {{20.0, 40.0}, {5.0, 15.0}, true, S_OK},
                {{40.0, 50.0}, {5.0, 15.0}, false, S_FALSE}};
  for (const auto& pass : passes)
  {
    SCOPED_TRACE(testing::Message() << "length [" << pass.lengths[0] << ", " << pass.lengths[1] << "] width ["
                                    << pass.widths[0] << ", " << pass.widths[1] << "]");
    EXPECT_EQ(modifier.InactivateOblongHole(pass.lengths, pass.widths, 0), pass.result);
    EXPECT_TRUE(Cleaned(*hole, pass.cleaned));
    ExpectTopologySound(manager);
  }
}

// Once the topology is clustered a hole given back gets its edges back and its filling face goes: a
// round hole of diameter 10 cleaned in [5, 20] is given back by [12, 20] without failure, and
// cleaned again by [5, 20].
TEST(HoleFilters, AfterClusteringAHoleOutOfTheRangeIsGivenBackWithItsEdges)
{
  BuiltPart part = BuiltPart::FromBody(VyrBodyBuilder::RectangleWithHole(100.0, 60.0, 5.0), 5.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  VyrQelTopManager& manager = *part.Manager();
  VyrQelTopFaceContour* hole = HoleContour(manager);
  ASSERT_NE(hole, nullptr);
  VyrQelTopModifier& modifier = *part.Algorithms()->GetModifier();
  const struct
  {
    double from, to;
    bool cleaned;
  } passes[] = {{5.0, 20.0, true}, {12.0, 20.0, false}, {5.0, 20.0, true}};
  for (const auto& pass : passes)
  {
    SCOPED_TRACE(testing::Message() << "[" << pass.from << ", " << pass.to << "]");
    EXPECT_EQ(modifier.InactivateHole(pass.from, pass.to, 0), S_OK);
    EXPECT_TRUE(Cleaned(*hole, pass.cleaned));
    for (int i = 0; !pass.cleaned && i < hole->GetNumberOfComponents(); ++i)
      EXPECT_TRUE(hole->GetEdgeAt(i)->IsActive()) << "edge " << i;
    // The face that fills a cleaned hole is on, and off again once the hole is given back.
    EXPECT_EQ(hole->GetFace()->IsActive() != 0, pass.cleaned);
    ExpectTopologySound(manager);
  }
}
