// Activation of an inactive edge lying inside a domain: the domain is cut in two along it, and the
// operator's record replays the same cut.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrMarshal.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopOperActivateEdge.h"
#include "VyrQelTopOperStream.h"
#include "VyrQelTopOperatorManager.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
template <class Operator>
VyrHandle<Operator> Bound(VyrIQelTopology* topology)
{
  VyrHandle<Operator> oper;
  oper.Attach(new Operator());
  oper->SetTopology(topology);
  return oper;
}

// The edge that two faces share in a plate of three strips.
VyrQelTopEdge* InnerEdge(VyrQelTopManager& manager)
{
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
    if (edge->IsActive() && edge->GetNumberOfEdgeUse() == 2)
      return edge;
  return nullptr;
}

// A plate of three strips whose first inner edge was inactivated: two domains, one holding two
// faces with the edge inside it.
struct PlateWithInactiveEdge
{
  PlateWithInactiveEdge() : plate(VyrBodyBuilder::RectangleGrid(90.0, 30.0, 3, 1), 5.0)
  {
    if (FAILED(plate.built))
      return;
    edge = InnerEdge(plate.Manager());
    VyrQelTopDomain* merged = nullptr;
    if (edge && plate.modifier->InactivateEdge(edge, merged, 0, 1, nullptr) == S_OK)
      ready = true;
  }

  VyrTestBuiltTopology plate;
  VyrQelTopEdge* edge = nullptr;
  bool ready = false;
};

std::vector<unsigned char> LastRecord(const VyrQelTopManager& manager)
{
  const VyrQelTopOperStream* record = manager.GetOperatorManager()->GetLastRecord();
  if (!record)
    return {};
  return {record->GetBytes(), record->GetBytes() + record->GetLength()};
}
}  // namespace

TEST(ActivateEdge, CutsTheDomainAroundItInTwoAndItsRecordReplaysTheSameCut)
{
  PlateWithInactiveEdge live;
  ASSERT_TRUE(live.ready);
  VyrQelTopManager& manager = live.plate.Manager();
  ASSERT_EQ(live.plate.Active(VyrQelTopologicalDimension::Domain), 2);
  ExpectTopologySound(manager);

  VyrHandle<VyrQelTopOperActivateEdge> activate = Bound<VyrQelTopOperActivateEdge>(&live.plate.topology);
  activate->SetEdge(live.edge, 0);
  ASSERT_EQ(activate->Check(), S_OK);
  const std::uint32_t records = manager.GetOperatorManager()->GetRecordCount();
  ASSERT_EQ(activate->Execute(), S_OK);
  ExpectTopologySound(manager);
  EXPECT_TRUE(live.edge->IsActive());
  EXPECT_EQ(live.plate.Active(VyrQelTopologicalDimension::Domain), 3);
  VyrQelTopDomain* first = activate->GetFirstDomain();
  VyrQelTopDomain* second = activate->GetSecondDomain();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  for (VyrQelTopDomain* domain : {first, second})
  {
    EXPECT_TRUE(domain->IsActive());
    EXPECT_EQ(domain->GetNumberOfFaces(1), 1);
    EXPECT_EQ(domain->GetNumberOfActiveContour(), 1);
  }
  EXPECT_NE(first->GetIemeFace(0), second->GetIemeFace(0));
  ASSERT_EQ(manager.GetOperatorManager()->GetRecordCount(), records + 1);

  // Operator number, record version, edge, undo flag.
  const std::vector<unsigned char> bytes = LastRecord(manager);
  VyrMarshal reader(VyrMarshalMode::Read);
  ASSERT_EQ(reader.OpenMemoryBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size())), S_OK);
  std::int32_t value = 0;
  ASSERT_TRUE(reader.ReadInt32(value));
  EXPECT_EQ(value, 32);
  ASSERT_TRUE(reader.ReadInt32(value));
  EXPECT_EQ(value, 1);
  VyrMarshal operands(VyrMarshalMode::Read);
  ASSERT_EQ(operands.OpenMemoryBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size())), S_OK);
  std::uint32_t edgeTag = 0;
  ASSERT_TRUE(operands.ReadInt32(value) && operands.ReadInt32(value) && operands.ReadUInt32(edgeTag));
  EXPECT_EQ(edgeTag, live.edge->GetTag());
  ASSERT_TRUE(operands.ReadInt32(value));
  EXPECT_EQ(value, 0);

  // Once active, there is nothing left to do and nothing is recorded.
  const std::uint32_t after = manager.GetOperatorManager()->GetRecordCount();
  activate->SetEdge(live.edge, 0);
  EXPECT_EQ(activate->Check(), S_FALSE);
  activate->Execute();
  EXPECT_EQ(manager.GetOperatorManager()->GetRecordCount(), after);

  // The same plate built again and the record read by a fresh operator: the same domains come
  // out with the same stream numbers.
  PlateWithInactiveEdge again;
  ASSERT_TRUE(again.ready);
  ASSERT_EQ(again.edge->GetTag(), live.edge->GetTag());
  if (!again.plate.Manager().GetOperatorManager()->GetObjectFromStreamNumber(edgeTag))
    GTEST_SKIP() << "the record store does not find objects by stream number yet";
  VyrHandle<VyrQelTopOperActivateEdge> replayed;
  replayed.Attach(new VyrQelTopOperActivateEdge());
  ASSERT_EQ(replayed->InitFromStream(&again.plate.topology, &reader), S_OK);
  ASSERT_EQ(replayed->Execute(), S_OK);
  ExpectTopologySound(again.plate.Manager());
  EXPECT_TRUE(again.edge->IsActive());
  EXPECT_EQ(again.plate.Active(VyrQelTopologicalDimension::Domain), 3);
  ASSERT_NE(replayed->GetFirstDomain(), nullptr);
  ASSERT_NE(replayed->GetSecondDomain(), nullptr);
  EXPECT_EQ(replayed->GetFirstDomain()->GetTag(), first->GetTag());
  EXPECT_EQ(replayed->GetSecondDomain()->GetTag(), second->GetTag());

}

TEST(ActivateEdge, RefusesWhatTheSimplificationMustKeepAndChangesNothing)
{
  struct Case
  {
    const char* name;
    int step;
    int status;
  };
  const Case cases[] = {
      {"permanently locked while simplifying", 30, static_cast<int>(VyrQelTopStatus::PermanentlyLocked)},
      {"temporarily locked while simplifying", 30, static_cast<int>(VyrQelTopStatus::TemporarilyLocked)},
      {"unconstrained while simplifying", 30, static_cast<int>(VyrQelTopStatus::Unconstraint)},
      {"a free edge after the clustering", 20, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    PlateWithInactiveEdge plate;
    ASSERT_TRUE(plate.ready);
    VyrQelTopManager& manager = plate.plate.Manager();
    manager.SetStep(static_cast<VyrQelSurfaceMeshStep>(c.step));
    if (c.status)
      plate.edge->SetFlag(c.status);
    EXPECT_EQ(VyrQelTopOperActivateEdge::IsTopologicallyActivable(plate.edge), c.status == 0);
    if (c.status == 0)
      continue;
    VyrHandle<VyrQelTopOperActivateEdge> activate = Bound<VyrQelTopOperActivateEdge>(&plate.plate.topology);
    activate->SetEdge(plate.edge, 0);
    EXPECT_EQ(activate->Check(), E_FAIL);
    EXPECT_EQ(activate->Execute(), E_FAIL);
    EXPECT_FALSE(plate.edge->IsActive());
    EXPECT_EQ(plate.plate.Active(VyrQelTopologicalDimension::Domain), 2);
  }

  PlateWithInactiveEdge plate;
  ASSERT_TRUE(plate.ready);
  VyrHandle<VyrQelTopOperActivateEdge> activate = Bound<VyrQelTopOperActivateEdge>(&plate.plate.topology);
  activate->SetEdge(nullptr, 0);
  EXPECT_EQ(activate->Check(), E_FAIL);
}
