// A guide record read back names its card and its guide: a record without either is refused, and a
// guide that the topology's table of bodies cannot find stops the replay with the guide's tag.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrMarshal.h"
#include "VyrQelTopOperCreateExtEdgesFromGuide.h"
#include "VyrQelTopOperatorManager.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

TEST(GuideRecordRead, ARecordWithoutCardOrGuideIsRefusedAndAnUnknownGuideStopsTheReplay)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::Rectangle(60.0, 30.0), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  ASSERT_EQ(plate.Manager().GetOperatorManager()->GetBodyTable(), nullptr);
  const struct
  {
    const char* name;
    std::int32_t identifier;
    std::uint32_t edgeTag;
    HRESULT expected;
  } cases[] = {
      {"no card", 0, 5u, E_FAIL},
      {"no guide", 1, 0u, E_FAIL},
      {"a guide that no table of bodies holds", 1, 5u, E_UNEXPECTED},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Outside a replay the record is read in the layout of the current version: card, shape and
    // edge tags, tolerance, option, one support (its shape and body tags) and the offset.
    VyrMarshal writer(VyrMarshalMode::Write);
    writer.WriteInt32(c.identifier);
    writer.WriteUInt32(3u);
    writer.WriteUInt32(c.edgeTag);
    writer.WriteDouble(1e20);
    writer.WriteInt16(1);
    writer.WriteInt32(1);
    writer.WriteUInt32(7u);
    writer.WriteUInt32(9u);
    writer.WriteDouble(10.0);
    VyrMarshal reader(VyrMarshalMode::Read);
    ASSERT_EQ(reader.OpenMemoryBuffer(writer.GetData()), S_OK);

    VyrTrace* print = VyrQelTraceServices::_Print;
    const bool wasActive = print->IsActive();
    print->SetActive(true);
    print->StartCapture();
    VyrHandle<VyrQelTopOperCreateExtEdgesFromGuide> guide;
    guide.Attach(new VyrQelTopOperCreateExtEdgesFromGuide());
    EXPECT_EQ(guide->InitFromStream(&plate.topology, &reader), c.expected);
    const std::string text = print->GetCapture();
    print->ClearCapture();
    print->SetActive(wasActive);
    EXPECT_EQ(text.find("Impossible de retrouver VyrEdge From Card 1 Tag 5,") != std::string::npos,
              c.expected == E_UNEXPECTED)
        << text;
  }
}
