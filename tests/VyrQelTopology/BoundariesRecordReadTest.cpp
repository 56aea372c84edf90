// A record of the external edges laid along the boundaries of a connector read back: it names its
// card, at most two supports and its wire's cells, each found again by tag; a record that names
// none of them replays to nothing.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrMarshal.h"
#include "VyrQelTopOperCreateExtEdgesFromBoundaries.h"
#include "VyrQelTopOperatorManager.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

TEST(BoundariesRecordRead, ACardSupportsAndCellsAreReadAndEachMustBeFoundAgain)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::Rectangle(60.0, 30.0), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  ASSERT_EQ(plate.Manager().GetOperatorManager()->GetBodyTable(), nullptr);
  struct Cell
  {
    std::uint32_t tag;
    std::int32_t shape;
    std::int32_t orientation;
  };
  const struct
  {
    const char* name;
    std::int32_t identifier;
    std::int32_t supports;
    std::vector<std::int32_t> offsets;
    std::vector<Cell> cells;
    HRESULT expected;
    const char* traced;  // the start of the trace of a cell or body not found again
  } cases[] = {
      {"no card", 0, 0, {}, {}, E_FAIL, nullptr},
      {"three supports", -4, 3, {}, {}, E_FAIL, nullptr},
      {"a negative support count", -4, -1, {}, {}, E_FAIL, nullptr},
      {"a support that no table of bodies holds", -4, 1, {}, {}, E_UNEXPECTED,
       "Impossible de retrouver VyrBody From Card -4 Tag 9,"},
      {"a cell that no table of bodies holds", -4, 0, {1}, {{5u, 3, 1}}, E_UNEXPECTED,
       "Impossible de retrouver VyrEdge From Card -4 Tag 5,"},
      {"nothing to lay", -4, 0, {}, {}, S_OK, nullptr},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Outside a replay the record is read in the layout of the current version: card, tolerance,
    // option, the supports' shape tags then their body tags, the maximal distance, the second,
    // third, fourth and first options, two reals, then the wire.
    VyrMarshal writer(VyrMarshalMode::Write);
    writer.WriteInt32(c.identifier);
    writer.WriteDouble(0.01);
    writer.WriteInt16(1);
    writer.WriteInt32(c.supports);
    for (int i = 0; i < c.supports; ++i)
      writer.WriteUInt32(7u);
    for (int i = 0; i < c.supports; ++i)
      writer.WriteUInt32(9u);
    writer.WriteDouble(2.0);
    for (const std::int32_t option : {1, 1, 1, 1})
      writer.WriteInt32(option);
    writer.WriteDouble(0.0);
    writer.WriteDouble(0.0);
    writer.WriteInt32(static_cast<std::int32_t>(c.offsets.size()));
    writer.WriteInt32(static_cast<std::int32_t>(c.cells.size()));
    for (const std::int32_t offset : c.offsets)
      writer.WriteInt32(offset);
    for (const Cell& cell : c.cells)
    {
      writer.WriteUInt32(cell.tag);
      writer.WriteInt32(cell.shape);
      writer.WriteInt32(cell.orientation);
    }
    VyrMarshal reader(VyrMarshalMode::Read);
    ASSERT_EQ(reader.OpenMemoryBuffer(writer.GetData()), S_OK);

    VyrTrace* print = VyrQelTraceServices::_Print;
    const bool wasActive = print->IsActive();
    print->SetActive(true);
    print->StartCapture();
    VyrHandle<VyrQelTopOperCreateExtEdgesFromBoundaries> boundaries;
    boundaries.Attach(new VyrQelTopOperCreateExtEdgesFromBoundaries());
    EXPECT_EQ(boundaries->InitFromStream(&plate.topology, &reader), c.expected);
    const std::string text = print->GetCapture();
    print->ClearCapture();
    print->SetActive(wasActive);
    if (c.traced)
      EXPECT_NE(text.find(c.traced), std::string::npos) << text;
    else
      EXPECT_EQ(text.find("Impossible de retrouver"), std::string::npos) << text;
    if (c.expected == S_OK)
    {
      // Read whole, and run: nothing is laid.
      EXPECT_FALSE(reader.IsFailed());
      EXPECT_EQ(boundaries->InternalCheck(), S_OK);
      EXPECT_EQ(boundaries->Run(), S_OK);
      EXPECT_EQ(boundaries->GetCreatedEdges().Size(), 0);
    }
  }
}

TEST(BoundariesRecordRead, ACellCountBeyondTheRecordFailsTheArchive)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::Rectangle(60.0, 30.0), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrMarshal writer(VyrMarshalMode::Write);
  writer.WriteInt32(-4);
  writer.WriteDouble(0.01);
  writer.WriteInt16(1);
  writer.WriteInt32(0);
  writer.WriteDouble(2.0);
  for (const std::int32_t option : {1, 1, 1, 1})
    writer.WriteInt32(option);
  writer.WriteDouble(0.0);
  writer.WriteDouble(0.0);
  writer.WriteInt32(0);
  writer.WriteInt32(1000);  // a thousand cells of twelve bytes in a record that ends here
  VyrMarshal reader(VyrMarshalMode::Read);
  ASSERT_EQ(reader.OpenMemoryBuffer(writer.GetData()), S_OK);
  VyrHandle<VyrQelTopOperCreateExtEdgesFromBoundaries> boundaries;
  boundaries.Attach(new VyrQelTopOperCreateExtEdgesFromBoundaries());
  boundaries->InitFromStream(&plate.topology, &reader);
  // No cell is looked for past the record's end, and the replay sees the damaged archive.
  EXPECT_TRUE(reader.IsFailed());
}
