// The dump of a thin area: the 40 x 0.4 sliver between two wide faces is one area from end to end,
// 0.4 wide, whose two sides run along the sliver's long edges in opposite senses.
#include "SimplificationSheet.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
// Turns the shared trace printer on, captures what Dump prints, and hands the printer back with
// its earlier activity, so one dump does not change tracing for whatever runs next.
std::string DumpOf(VyrQelTopArea& area)
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  area.Dump();
  // The text is copied into a string of its own before the capture is cleared.
  std::string printed = print->GetCapture();
  print->ClearCapture();
  print->WriteToStandardOutput();
  print->SetActive(wasActive);
  return printed;
}

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
}  // namespace

TEST(ThinAreaDump, TheSliversAreaIsDumpedWithItsWidthsEndsSidesAndDomain)
{
  SimplificationSheet sheet(Sliver(), 5.0, 0.5, false);
  ASSERT_TRUE(sheet.ready);
  // Exactly one area is required here, which is what makes taking the front of the live areas
  // below meaningful.
  ASSERT_EQ(sheet.Compute(), 1);
  VyrQelTopArea* area = sheet.LiveAreas().front();
  const std::string dump = DumpOf(*area);

  // Banner and tag are matched as one string, so text printed between them would fail the check.
  EXPECT_TRUE(Holds(dump, " ******   Begin Dump Area   ************* \n\n *** Thin area tag: " +
                              std::to_string(area->GetTag()) + " \n"))
      << dump;
  EXPECT_FALSE(Holds(dump, "Deleted thin area")) << dump;
  EXPECT_TRUE(Holds(dump, "MinWidth of thin area : 0.400000\nMaxWidth of thin area : 0.400000\n")) << dump;
  // Each end is looked up separately, so the check does not depend on which end of a side is
  // printed first.
  for (const char* end :
       {"side 1: 0.000000, 0.000000, 0.000000\n", "side 1: 40.000000, 0.000000, 0.000000\n",
        "side 2: 0.000000, 0.400000, 0.000000\n", "side 2: 40.000000, 0.400000, 0.000000\n"})
    EXPECT_TRUE(Holds(dump, end)) << end << "\n" << dump;
  for (int side = 1; side <= 2; ++side)
  {
    SCOPED_TRACE(side);
    const VyrQelTopEdgeUse* use = area->GetEdgeUse(side);
    ASSERT_NE(use, nullptr);
    EXPECT_TRUE(Holds(dump, " associated : " + std::to_string(use->GetEdge()->GetTag()) + " \n")) << dump;
    const VyrQelTopDomain* domain = use->GetContour()->GetDomain();
    EXPECT_TRUE(
        Holds(dump, "     Domaine" + std::to_string(side) + " : " + std::to_string(domain->GetTag()) + " \n"))
        << dump;
  }
  // Both sides are whole long edges, walked one each way round the sliver.
  const std::string whole =
      "     Edge length : 40.000000 \n     Side length : 40.000000 (1.000000 of the edge) \n";
  // A plain search would be satisfied by one side, so the matches are counted; each search resumes
  // after the previous match, and two full-length sides give 2.
  size_t wholeSides = 0;
  for (size_t at = dump.find(whole); at != std::string::npos; at = dump.find(whole, at + whole.size()))
    ++wholeSides;
  EXPECT_EQ(wholeSides, 2u) << dump;
  EXPECT_TRUE(Holds(dump, "     Orientation (+) \n")) << dump;
  EXPECT_TRUE(Holds(dump, "     Orientation (-) \n")) << dump;
  EXPECT_TRUE(Holds(dump, "\n *** Status of thin area\n")) << dump;
  EXPECT_FALSE(Holds(dump, "Les deux points ne sont pas portes")) << dump;
  EXPECT_TRUE(dump.ends_with(" ******   End Dump Area   ************* \n\n")) << dump;

  // Marking comes last because the checks above expect no deleted notice; the same area is then
  // dumped again, and the notice must appear.
  area->SetDeleted();
  EXPECT_TRUE(Holds(DumpOf(*area), " \n\n Deleted thin area\n"));
}
