#include "TopologyFixture.h"
#include "VyrListPtrVyrCell.h"
#include "VyrMarshal.h"
#include "VyrQelTopOperSetSpecFlag.h"
#include "VyrQelTopOperStep.h"
#include "VyrQelTopOperStream.h"
#include "VyrQelTopOperatorManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVertexTopo.h"
#include "VyrVertex.h"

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

// The records of the store, read back through one archive.
std::vector<unsigned char> RecordBytes(const VyrQelTopOperatorManager& store)
{
  std::vector<unsigned char> bytes;
  for (VyrQelTopOperStream* record = store.GetFirstRecord(); record; record = record->GetNext())
    bytes.insert(bytes.end(), record->GetBytes(), record->GetBytes() + record->GetLength());
  return bytes;
}

VyrQelTopVertex* NewVertex(VyrTestTopologyOf& topology, int index)
{
  VyrListPtrVyrCell vertices;
  topology.body->GetAllCells(vertices, 0);
  auto* cadVertex = static_cast<VyrVertex*>(vertices[index]);
  double xyz[3] = {0.0, 0.0, 0.0};
  cadVertex->GetPoint(xyz);
  return topology.manager->CreateVertexTopo(cadVertex, xyz);
}
}  // namespace

TEST(OperatorFrame, NumbersObjectsInCreationOrder)
{
  VyrTestTopologyOf box(VyrTestBodies::Box());
  ASSERT_EQ(box.initialized, S_OK);
  VyrQelTopVertex* first = NewVertex(box, 1);
  VyrQelTopVertex* second = NewVertex(box, 2);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->GetTag() + 1, second->GetTag());
  VyrQelTopOperatorManager* store = box.manager->GetOperatorManager();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetMaxStreamNumber(), second->GetTag());
  store->SetMaxStreamNumber(40);
  EXPECT_EQ(NewVertex(box, 3)->GetTag(), 41u);
}

TEST(OperatorFrame, RecordsARunAndReplaysItsRecord)
{
  VyrTestTopologyOf plate(VyrTestBodies::Plate());
  ASSERT_EQ(plate.initialized, S_OK);
  VyrQelTopOperatorManager* store = plate.manager->GetOperatorManager();
  ASSERT_NE(store, nullptr);
  VyrHandle<VyrQelTopOperStep> step = Bound<VyrQelTopOperStep>(&plate.topology);
  step->SetOperands(VyrQelStepTopologyComputed);
  ASSERT_EQ(step->Execute(), S_OK);
  EXPECT_EQ(plate.manager->GetStep(), VyrQelStepTopologyComputed);
  EXPECT_EQ(plate.manager->Concatenate(), 1);
  ASSERT_EQ(store->GetRecordCount(), 1u);

  // Operator number, record version, step.
  std::vector<unsigned char> bytes = RecordBytes(*store);
  VyrMarshal reader(VyrMarshalMode::Read);
  ASSERT_EQ(reader.OpenMemoryBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size())), S_OK);
  std::int32_t value = 0;
  ASSERT_TRUE(reader.ReadInt32(value));
  EXPECT_EQ(value, 99);
  ASSERT_TRUE(reader.ReadInt32(value));
  EXPECT_EQ(value, 0);

  // The rest of the record, read by a fresh operator of its number, gives the same step.
  plate.manager->SetStep(VyrQelStepTopologyDefinition);
  VyrHandle<VyrQelTopOperStep> replayed;
  replayed.Attach(new VyrQelTopOperStep());
  ASSERT_EQ(replayed->InitFromStream(&plate.topology, &reader), S_OK);
  ASSERT_EQ(replayed->Execute(), S_OK);
  EXPECT_EQ(plate.manager->GetStep(), VyrQelStepTopologyComputed);
  EXPECT_EQ(store->GetRecordCount(), 2u);  // a replayed record is stored again
}

TEST(OperatorFrame, FlagChangesAreAppliedAtOnceAndRecordedOnlyWhenSomethingChanged)
{
  VyrTestTopologyOf box(VyrTestBodies::Box());
  ASSERT_EQ(box.initialized, S_OK);
  VyrQelTopVertex* vertex = NewVertex(box, 1);
  ASSERT_NE(vertex, nullptr);
  VyrQelTopOperatorManager* store = box.manager->GetOperatorManager();
  const std::uint32_t before = store->GetRecordCount();
  VyrHandle<VyrQelTopOperSetSpecFlag> flags = Bound<VyrQelTopOperSetSpecFlag>(&box.topology);

  flags->SetOperands(0);
  ASSERT_EQ(flags->AddObject(vertex, Mask(VyrQelTopStatus::Constraint)), S_OK);
  EXPECT_TRUE(vertex->HasStatus(VyrQelTopStatus::Constraint));
  EXPECT_TRUE(vertex->HasStatus(VyrQelTopStatus::Modified));
  ASSERT_EQ(flags->Execute(), S_OK);
  EXPECT_EQ(store->GetRecordCount(), before + 1);

  // Setting it again changes nothing: no entry, nothing to record.
  flags->SetOperands(0);
  ASSERT_EQ(flags->AddObject(vertex, Mask(VyrQelTopStatus::Constraint)), S_OK);
  EXPECT_EQ(flags->GetCount(), 0);
  EXPECT_EQ(flags->Execute(), S_FALSE);
  EXPECT_EQ(store->GetRecordCount(), before + 1);

  // A negative flag clears the bits; a zero flag is refused.
  flags->SetOperands(0);
  ASSERT_EQ(flags->AddObject(vertex, -Mask(VyrQelTopStatus::Constraint)), S_OK);
  EXPECT_FALSE(vertex->HasStatus(VyrQelTopStatus::Constraint));
  EXPECT_EQ(flags->AddObject(vertex, 0), E_FAIL);
  ASSERT_EQ(flags->Execute(), S_OK);
  EXPECT_EQ(store->GetRecordCount(), before + 2);
}
