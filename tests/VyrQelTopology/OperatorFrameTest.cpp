#include "TopologyFixture.h"
#include "VyrEQelTopologyStream.h"
#include "VyrError.h"
#include "VyrIQelTopOperator.h"
#include "VyrListPtrVyrCell.h"
#include "VyrMarshal.h"
#include "VyrObject.h"
#include "VyrQelErrorServices.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopOperActivateEdge.h"
#include "VyrQelTopOperActivateHole.h"
#include "VyrQelTopOperActivateVertex.h"
#include "VyrQelTopOperCollapseEdge.h"
#include "VyrQelTopOperComputeFeatures.h"
#include "VyrQelTopOperCreateDomain.h"
#include "VyrQelTopOperCreateEdgeBetween.h"
#include "VyrQelTopOperCreateEdgeCoor.h"
#include "VyrQelTopOperCreateEdgeExt.h"
#include "VyrQelTopOperCreateEdgeSplit.h"
#include "VyrQelTopOperCreateExtEdgesFromBoundaries.h"
#include "VyrQelTopOperCreateExtEdgesFromGuide.h"
#include "VyrQelTopOperCreateExtEdgesFromVyrEdge.h"
#include "VyrQelTopOperCreateExternalEdge.h"
#include "VyrQelTopOperCreateExternalVertex.h"
#include "VyrQelTopOperCreateFilletPropagation.h"
#include "VyrQelTopOperCreateFillets.h"
#include "VyrQelTopOperCreateGeometricFeature.h"
#include "VyrQelTopOperCreateHoleContours.h"
#include "VyrQelTopOperCreateRegion.h"
#include "VyrQelTopOperCreateVertexExplicit.h"
#include "VyrQelTopOperCreateVertexOnFace.h"
#include "VyrQelTopOperCutEdge.h"
#include "VyrQelTopOperDeleteEdge.h"
#include "VyrQelTopOperDeleteFaces.h"
#include "VyrQelTopOperDeleteFillets.h"
#include "VyrQelTopOperExplicitEdgeExternal.h"
#include "VyrQelTopOperExplicitVertexExternal.h"
#include "VyrQelTopOperFillHole.h"
#include "VyrQelTopOperIdentify2DHoles.h"
#include "VyrQelTopOperInactivateEdge.h"
#include "VyrQelTopOperInactivateHole.h"
#include "VyrQelTopOperInactivateInclusions.h"
#include "VyrQelTopOperInactivateVertex.h"
#include "VyrQelTopOperMergeEdge.h"
#include "VyrQelTopOperMergeVertex.h"
#include "VyrQelTopOperModifyDomainActivity.h"
#include "VyrQelTopOperOrderComponents.h"
#include "VyrQelTopOperReserveKey.h"
#include "VyrQelTopOperSetSpecFlag.h"
#include "VyrQelTopOperStep.h"
#include "VyrQelTopOperStream.h"
#include "VyrQelTopOperUpdateGeomSupport.h"
#include "VyrQelTopOperatorLoad.h"
#include "VyrQelTopOperatorManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVertexTopo.h"
#include "VyrQelTraceServices.h"
#include "VyrTestReportedErrors.h"
#include "VyrTrace.h"
#include "VyrVertex.h"

#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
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

// An operator whose verdict, run and operand are set by the test; it counts its checks and runs,
// and may execute another operator from inside its run.
class ProbeOperator : public VyrQelTopOperator
{
public:
  ProbeOperator() : VyrQelTopOperator(98) { Reset(); }

  HRESULT verdict = S_OK;
  HRESULT result = S_OK;
  const VyrQelTopologicalObject* operand = nullptr;
  VyrQelTopOperator* inner = nullptr;
  std::vector<HRESULT> innerResults;
  int checks = 0;
  int runs = 0;

  HRESULT InternalCheck() override
  {
    ++checks;
    return verdict;
  }
  HRESULT Run() override
  {
    ++runs;
    // Twice: the second call from the same run is refused as well.
    for (int i = 0; inner && i < 2; ++i)
      innerResults.push_back(inner->Execute());
    return result;
  }
  bool streamsNull = false;     // streams the operand even when there is none
  bool streamsNothing = false;  // writes no item at all

  void Stream() override
  {
    if (streamsNothing)
      return;
    StreamOperatorVersion();
    if (operand || streamsNull)
      StreamTopObject(operand);
  }
  HRESULT UnStream() override { return S_OK; }
};

std::string Printed(const std::function<void()>& action, VyrTrace* print = VyrQelTraceServices::_Print)
{
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  action();
  std::string printed = print->GetCapture();
  print->ClearCapture();
  print->WriteToStandardOutput();
  print->SetActive(wasActive);
  return printed;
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

// During a replay the table of replayed objects follows the counter: after an undo lowers it, the
// object made next is found under its own number, not the one undone.
TEST(OperatorFrame, AfterTheCounterIsLoweredInAReplayTheNextObjectIsFoundUnderItsNumber)
{
  VyrTestTopologyOf box(VyrTestBodies::Box());
  ASSERT_EQ(box.initialized, S_OK);
  VyrQelTopOperatorManager* store = box.manager->GetOperatorManager();
  ASSERT_NE(store, nullptr);
  VyrHandle<VyrEQelTopologyStream> replay;
  replay.Attach(new VyrEQelTopologyStream());
  replay->PrepareStreamedObjects(4);
  // As at the start of a replay, the topology holds no numbered object yet.
  ASSERT_EQ(store->GetMaxStreamNumber(), 0u);
  store->SetReplayTable(replay.operator->());
  VyrQelTopVertex* first = NewVertex(box, 1);
  VyrQelTopVertex* undone = NewVertex(box, 2);
  ASSERT_TRUE(first && undone);
  EXPECT_EQ(store->GetObjectFromStreamNumber(2), undone);

  store->SetMaxStreamNumber(1);
  EXPECT_EQ(store->GetObjectFromStreamNumber(2), nullptr);
  VyrQelTopVertex* again = NewVertex(box, 3);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetTag(), 2u);
  EXPECT_EQ(store->GetObjectFromStreamNumber(2), again);
  EXPECT_EQ(store->GetObjectFromStreamNumber(1), first);
  // The count never passes the table's room.
  store->SetMaxStreamNumber(9);
  EXPECT_EQ(store->GetObjectFromStreamNumber(4), nullptr);
  EXPECT_EQ(replay->AddStreamedObject(again), E_FAIL);
  store->SetReplayTable(nullptr);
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

TEST(OperatorFrame, ExecuteChecksOnceRunsAndRecordsByTheVerdictAndTheRunResult)
{
  VyrTestTopologyOf box(VyrTestBodies::Box());
  ASSERT_EQ(box.initialized, S_OK);
  VyrQelTopOperatorManager* store = box.manager->GetOperatorManager();
  ASSERT_NE(store, nullptr);
  struct Case
  {
    const char* name;
    HRESULT verdict;
    HRESULT result;
    HRESULT first;   // the first Execute
    HRESULT second;  // a second Execute without Reset
    int checks;      // InternalCheck calls over both
    int runs;
    std::uint32_t records;
  };
  const Case cases[] = {
      {"passes and runs", S_OK, S_OK, S_OK, S_OK, 1, 2, 2},
      {"nothing to do", S_FALSE, S_OK, S_FALSE, S_FALSE, 1, 0, 0},
      {"refused", E_FAIL, S_OK, E_FAIL, E_FAIL, 1, 0, 0},
      {"an unknown verdict is checked again", 2, S_OK, E_FAIL, E_FAIL, 2, 0, 0},
      {"a run that changes nothing", S_OK, S_FALSE, S_FALSE, S_FALSE, 1, 2, 0},
      {"a failed run", S_OK, E_FAIL, E_FAIL, E_FAIL, 1, 2, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrHandle<ProbeOperator> probe = Bound<ProbeOperator>(&box.topology);
    probe->verdict = c.verdict;
    probe->result = c.result;
    const std::uint32_t before = store->GetRecordCount();
    std::string printed = Printed([&] {
      EXPECT_EQ(probe->Execute(), c.first);
      EXPECT_EQ(probe->Execute(), c.second);
    });
    EXPECT_EQ(probe->checks, c.checks);
    EXPECT_EQ(probe->runs, c.runs);
    EXPECT_EQ(store->GetRecordCount(), before + c.records);
    EXPECT_EQ(printed.find("Check FAILED") != std::string::npos, c.first == E_FAIL && c.verdict != S_OK) << printed;
    EXPECT_EQ(printed.find("Run FAILED") != std::string::npos, c.result == E_FAIL) << printed;
  }

  // Without topology nothing is checked.
  VyrHandle<ProbeOperator> unbound;
  unbound.Attach(new ProbeOperator());
  EXPECT_EQ(unbound->Execute(), E_INVALIDARG);
  EXPECT_EQ(unbound->Check(), E_INVALIDARG);
  EXPECT_EQ(unbound->checks, 0);
}

TEST(OperatorFrame, AMissingOrUnnumberedOperandKeepsTheRecordOut)
{
  VyrTestTopologyOf box(VyrTestBodies::Box());
  ASSERT_EQ(box.initialized, S_OK);
  VyrQelTopOperatorManager* store = box.manager->GetOperatorManager();
  VyrQelTopVertex* numbered = NewVertex(box, 1);
  ASSERT_NE(numbered, nullptr);
  // Made outside any topology: it was never numbered.
  VyrHandle<VyrQelTopVertexTopo> loose;
  loose.Attach(new VyrQelTopVertexTopo(nullptr, nullptr, 0));
  ASSERT_EQ(loose->GetTag(), 0u);

  VyrHandle<ProbeOperator> probe = Bound<ProbeOperator>(&box.topology);
  const std::uint32_t before = store->GetRecordCount();
  probe->operand = loose.operator->();
  const std::string printed = Printed([&] { EXPECT_EQ(probe->Execute(), E_FAIL); });
  EXPECT_NE(printed.find("Stream NULL OperandNumber"), std::string::npos) << printed;
  EXPECT_EQ(store->GetRecordCount(), before);
  // No object at all is no better.
  probe->Reset();
  probe->operand = nullptr;
  probe->streamsNull = true;
  EXPECT_EQ(probe->Execute(), E_FAIL);
  EXPECT_EQ(store->GetRecordCount(), before);
  probe->streamsNull = false;

  // The same operator with a numbered operand records operator number, version and the number.
  probe->Reset();
  probe->operand = numbered;
  ASSERT_EQ(probe->Execute(), S_OK);
  ASSERT_EQ(store->GetRecordCount(), before + 1);
  const VyrQelTopOperStream* record = store->GetLastRecord();
  VyrMarshal reader(VyrMarshalMode::Read);
  ASSERT_EQ(reader.OpenMemoryBuffer(record->GetBytes(), static_cast<std::int64_t>(record->GetLength())), S_OK);
  std::int32_t value = 0;
  ASSERT_TRUE(reader.ReadInt32(value));
  EXPECT_EQ(value, 98);
  ASSERT_TRUE(reader.ReadInt32(value));
  std::uint32_t number = 0;
  ASSERT_TRUE(reader.ReadUInt32(number));
  EXPECT_EQ(number, numbered->GetTag());
  EXPECT_LT(reader.ReadNextLength(), 0);
}

TEST(OperatorFrame, AnOperatorRunFromInsideAnotherIsRefusedAndTheOuterRunGoesOn)
{
  VyrTestTopologyOf box(VyrTestBodies::Box());
  ASSERT_EQ(box.initialized, S_OK);
  VyrQelTopOperatorManager* store = box.manager->GetOperatorManager();
  VyrHandle<ProbeOperator> outer = Bound<ProbeOperator>(&box.topology);
  VyrHandle<ProbeOperator> inner = Bound<ProbeOperator>(&box.topology);
  outer->inner = inner.operator->();
  const std::uint32_t before = store->GetRecordCount();
  const std::string printed = Printed([&] { EXPECT_EQ(outer->Execute(), S_OK); });
  EXPECT_EQ(outer->innerResults, (std::vector<HRESULT>{E_FAIL, E_FAIL}));
  EXPECT_EQ(inner->runs, 0);
  EXPECT_NE(printed.find("call by another operator"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("Run FAILED"), std::string::npos) << printed;
  EXPECT_EQ(store->GetRecordCount(), before + 1);  // the outer run alone

  // Once the outer run is over the inner operator runs.
  inner->Reset();
  EXPECT_EQ(inner->Execute(), S_OK);
  EXPECT_EQ(inner->runs, 1);
}

// A change of several bits at once: clearing acts when the object holds any of them, setting only
// when it holds none; force acts always. What acts is recorded, what does not is not.
TEST(OperatorFrame, AFlagChangeOfSeveralBitsActsOnAnyOfThem)
{
  const int constraint = Mask(VyrQelTopStatus::Constraint);
  const int both = constraint | Mask(VyrQelTopStatus::Unconstraint);
  const struct
  {
    const char* name;
    int flag;
    unsigned char force;
    int entries;
    bool constraintAfter;
    bool unconstraintAfter;
  } cases[] = {
      {"clear two bits, one held", -both, 0, 1, false, false},
      {"set two bits, one held", both, 0, 0, true, false},
      {"set two bits, one held, forced", both, 1, 1, true, true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestTopologyOf box(VyrTestBodies::Box());
    ASSERT_EQ(box.initialized, S_OK);
    VyrQelTopVertex* vertex = NewVertex(box, 1);
    ASSERT_NE(vertex, nullptr);
    vertex->SetFlag(constraint);
    vertex->SetNotFlag(Mask(VyrQelTopStatus::Unconstraint));
    VyrHandle<VyrQelTopOperSetSpecFlag> flags = Bound<VyrQelTopOperSetSpecFlag>(&box.topology);
    flags->SetOperands(c.force);
    ASSERT_EQ(flags->AddObject(vertex, c.flag), S_OK);
    EXPECT_EQ(flags->GetCount(), c.entries);
    EXPECT_EQ(vertex->HasStatus(VyrQelTopStatus::Constraint) != 0, c.constraintAfter);
    EXPECT_EQ(vertex->HasStatus(VyrQelTopStatus::Unconstraint) != 0, c.unconstraintAfter);
  }
}

// A replay makes each operator from its number alone, by the late type that number names: each of
// the 43 operators is made from its own number and carries that number into its records, and every
// other number makes none.
TEST(OperatorFrame, EachOperatorIsMadeFromTheLateTypeOfItsNumber)
{
  const struct
  {
    int number;
    const char* className;
  } operators[] = {
      {1, VyrQelTopOperatorLoad::ClassName()},
      {3, VyrQelTopOperInactivateInclusions::ClassName()},
      {4, VyrQelTopOperDeleteFaces::ClassName()},
      {5, VyrQelTopOperCreateFillets::ClassName()},
      {6, VyrQelTopOperDeleteFillets::ClassName()},
      {7, VyrQelTopOperCreateFilletPropagation::ClassName()},
      {10, VyrQelTopOperUpdateGeomSupport::ClassName()},
      {12, VyrQelTopOperIdentify2DHoles::ClassName()},
      {15, VyrQelTopOperComputeFeatures::ClassName()},
      {16, VyrQelTopOperFillHole::ClassName()},
      {20, VyrQelTopOperCreateDomain::ClassName()},
      {23, VyrQelTopOperCreateHoleContours::ClassName()},
      {25, VyrQelTopOperCreateEdgeSplit::ClassName()},
      {26, VyrQelTopOperCreateEdgeExt::ClassName()},
      {27, VyrQelTopOperReserveKey::ClassName()},
      {28, VyrQelTopOperSetSpecFlag::ClassName()},
      {30, VyrQelTopOperActivateVertex::ClassName()},
      {31, VyrQelTopOperInactivateVertex::ClassName()},
      {32, VyrQelTopOperActivateEdge::ClassName()},
      {33, VyrQelTopOperInactivateEdge::ClassName()},
      {34, VyrQelTopOperActivateHole::ClassName()},
      {35, VyrQelTopOperInactivateHole::ClassName()},
      {39, VyrQelTopOperCreateRegion::ClassName()},
      {40, VyrQelTopOperCollapseEdge::ClassName()},
      {45, VyrQelTopOperDeleteEdge::ClassName()},
      {48, VyrQelTopOperModifyDomainActivity::ClassName()},
      {50, VyrQelTopOperMergeEdge::ClassName()},
      {51, VyrQelTopOperMergeVertex::ClassName()},
      {52, VyrQelTopOperOrderComponents::ClassName()},
      {60, VyrQelTopOperCutEdge::ClassName()},
      {61, VyrQelTopOperCreateEdgeBetween::ClassName()},
      {62, VyrQelTopOperCreateEdgeCoor::ClassName()},
      {65, VyrQelTopOperCreateExtEdgesFromVyrEdge::ClassName()},
      {66, VyrQelTopOperCreateExtEdgesFromGuide::ClassName()},
      {67, VyrQelTopOperCreateExtEdgesFromBoundaries::ClassName()},
      {82, VyrQelTopOperExplicitEdgeExternal::ClassName()},
      {83, VyrQelTopOperCreateVertexExplicit::ClassName()},
      {84, VyrQelTopOperCreateVertexOnFace::ClassName()},
      {86, VyrQelTopOperExplicitVertexExternal::ClassName()},
      {87, VyrQelTopOperCreateExternalEdge::ClassName()},
      {88, VyrQelTopOperCreateExternalVertex::ClassName()},
      {90, VyrQelTopOperCreateGeometricFeature::ClassName()},
      {99, VyrQelTopOperStep::ClassName()},
  };
  ASSERT_EQ(std::size(operators), 43u);
  const auto make = [](int number, VyrIQelTopOperator_var& oper) {
    char lateType[32];
    std::snprintf(lateType, sizeof lateType, "VyrQelTopOperator%3.3d", number);
    VyrBaseUnknown_var object;
    object.Attach(new VyrObject(lateType));
    void* found = nullptr;
    const HRESULT asked = object->QueryInterface(IID_VyrIQelTopOperator, &found);
    oper.Attach(static_cast<VyrIQelTopOperator*>(found));
    return asked;
  };
  std::size_t next = 0;
  for (int number = 0; number < 1000; ++number)
  {
    SCOPED_TRACE(number);
    VyrIQelTopOperator_var oper;
    const HRESULT asked = make(number, oper);
    if (next < std::size(operators) && operators[next].number == number)
    {
      ASSERT_EQ(asked, S_OK);
      ASSERT_NE(oper.operator->(), nullptr);
      EXPECT_STREQ(oper->GetImpl()->IsA(), operators[next].className);
      const auto* made = dynamic_cast<const VyrQelTopOperator*>(oper->GetImpl());
      ASSERT_NE(made, nullptr);
      EXPECT_EQ(made->GetOperatorNumber(), static_cast<std::uint32_t>(number));
      ++next;
      continue;
    }
    EXPECT_TRUE(FAILED(asked));
    EXPECT_EQ(oper.operator->(), nullptr);
  }
  EXPECT_EQ(next, std::size(operators));
}

// A record refused during a replay is reported to the user once, unless the operator asked to fail
// silently; outside a replay only the trace stays.
TEST(OperatorFrame, ACheckRefusedDuringAReplayIsReportedUnlessTheOperatorIsSilent)
{
  VyrTestTopologyOf box(VyrTestBodies::Box());
  ASSERT_EQ(box.initialized, S_OK);
  VyrQelTopOperatorManager* store = box.manager->GetOperatorManager();
  ASSERT_NE(store, nullptr);
  VyrHandle<VyrEQelTopologyStream> replay;
  replay.Attach(new VyrEQelTopologyStream());
  replay->PrepareStreamedObjects(4);
  const struct
  {
    const char* name;
    bool replaying;
    bool report;
    bool reported;
  } cases[] = {
      {"replay", true, true, true},
      {"replay, silent operator", true, false, false},
      {"outside a replay", false, true, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrQelErrorServices::ClearReportedErrors();
    store->SetReplayTable(c.replaying ? replay.operator->() : nullptr);
    VyrHandle<ProbeOperator> probe = Bound<ProbeOperator>(&box.topology);
    probe->verdict = E_FAIL;
    probe->SetReportError(c.report);
    std::string exited;
    const std::string printed = Printed([&] {
      exited = Printed([&] { EXPECT_EQ(probe->Execute(), E_FAIL); }, VyrQelTraceServices::_Exit);
    });
    store->SetReplayTable(nullptr);
    EXPECT_NE(printed.find("Check FAILED"), std::string::npos) << printed;
    EXPECT_EQ(exited.find("Check Operator FAILED") != std::string::npos, c.replaying) << exited;
    const std::vector<std::string> errors = VyrTestReportedErrors();
    EXPECT_EQ(errors, c.reported ? std::vector<std::string>{std::string("TopologyERR_0101 ") + probe->IsA()}
                                 : std::vector<std::string>{});
    EXPECT_EQ(probe->runs, 0);
  }
  VyrQelErrorServices::ClearReportedErrors();
}

TEST(OperatorFrame, AnOperatorWithoutOperandsRecordsItsNumberAlone)
{
  VyrTestTopologyOf box(VyrTestBodies::Box());
  ASSERT_EQ(box.initialized, S_OK);
  VyrQelTopOperatorManager* store = box.manager->GetOperatorManager();
  VyrHandle<ProbeOperator> probe = Bound<ProbeOperator>(&box.topology);
  probe->streamsNothing = true;
  const std::uint32_t before = store->GetRecordCount();
  ASSERT_EQ(probe->Execute(), S_OK);
  ASSERT_EQ(store->GetRecordCount(), before + 1);
  const VyrQelTopOperStream* record = store->GetLastRecord();
  VyrMarshal reader(VyrMarshalMode::Read);
  ASSERT_EQ(reader.OpenMemoryBuffer(record->GetBytes(), static_cast<std::int64_t>(record->GetLength())), S_OK);
  std::int32_t value = 0;
  ASSERT_TRUE(reader.ReadInt32(value));
  EXPECT_EQ(value, 98);
  EXPECT_LT(reader.ReadNextLength(), 0);
}

// A list longer than the room first made for it keeps every entry: each change is applied and
// recorded, in the order given.
TEST(OperatorFrame, AFlagChangeOfManyObjectsRecordsThemAll)
{
  VyrTestTopologyOf box(VyrTestBodies::Box());
  ASSERT_EQ(box.initialized, S_OK);
  VyrHandle<VyrQelTopOperatorLoad> load = Bound<VyrQelTopOperatorLoad>(&box.topology);
  ASSERT_EQ(load->Execute(), S_OK);
  std::vector<VyrQelTopologicalObject*> objects;
  for (VyrQelTopologicalObject* edge = box.manager->GetFirstEdge(); edge; edge = edge->GetNext())
    objects.push_back(edge);
  for (VyrQelTopologicalObject* vertex = box.manager->GetFirstVertex(); vertex; vertex = vertex->GetNext())
    objects.push_back(vertex);
  ASSERT_EQ(objects.size(), 20u);
  const int constraint = Mask(VyrQelTopStatus::Constraint);
  for (VyrQelTopologicalObject* object : objects)
    object->SetNotFlag(constraint);

  VyrQelTopOperatorManager* store = box.manager->GetOperatorManager();
  VyrHandle<VyrQelTopOperSetSpecFlag> flags = Bound<VyrQelTopOperSetSpecFlag>(&box.topology);
  flags->SetOperands(1);
  for (VyrQelTopologicalObject* object : objects)
    ASSERT_EQ(flags->AddObject(object, constraint), S_OK);
  EXPECT_EQ(flags->GetCount(), 20);
  ASSERT_EQ(flags->Execute(), S_OK);
  for (VyrQelTopologicalObject* object : objects)
    EXPECT_TRUE(object->HasStatus(VyrQelTopStatus::Constraint));

  const VyrQelTopOperStream* record = store->GetLastRecord();
  ASSERT_NE(record, nullptr);
  VyrMarshal reader(VyrMarshalMode::Read);
  ASSERT_EQ(reader.OpenMemoryBuffer(record->GetBytes(), static_cast<std::int64_t>(record->GetLength())), S_OK);
  std::int32_t value = 0;
  ASSERT_TRUE(reader.ReadInt32(value));
  EXPECT_EQ(value, 28);
  ASSERT_TRUE(reader.ReadInt32(value));
  std::int16_t count = 0;
  ASSERT_TRUE(reader.ReadInt16(count));
  EXPECT_EQ(count, -20);  // negated: forced
  for (VyrQelTopologicalObject* object : objects)
  {
    std::uint32_t number = 0;
    ASSERT_TRUE(reader.ReadUInt32(number));
    EXPECT_EQ(number, object->GetTag());
    ASSERT_TRUE(reader.ReadInt32(value));
    EXPECT_EQ(value, constraint);
  }
  EXPECT_LT(reader.ReadNextLength(), 0);
}

// A run that fails after the host explained the failure keeps the host's error: the operator makes
// none of its own, and the host's is taken so that it is not reported twice.
TEST(OperatorFrame, AFailedRunAfterTheHostExplainedItReportsNoErrorOfItsOwn)
{
  VyrTestTopologyOf box(VyrTestBodies::Box());
  ASSERT_EQ(box.initialized, S_OK);
  for (const bool hostExplained : {false, true})
  {
    SCOPED_TRACE(hostExplained);
    VyrQelErrorServices::ClearReportedErrors();
    if (hostExplained)
    {
      auto* error = new VyrError("HostERR_0001", "HostErrors");
      VyrError::VyrSetLastError(E_FAIL, error);
      error->Release();
    }
    VyrHandle<ProbeOperator> probe = Bound<ProbeOperator>(&box.topology);
    probe->result = E_FAIL;
    Printed([&] { EXPECT_EQ(probe->Execute(), E_FAIL); });
    EXPECT_EQ(VyrTestReportedErrors(),
              hostExplained ? std::vector<std::string>{}
                            : std::vector<std::string>{std::string("TopologyERR_0101 ") + probe->IsA()});
    EXPECT_EQ(VyrError::VyrGetLastError(E_FAIL), nullptr);
  }
  VyrQelErrorServices::ClearReportedErrors();
}
