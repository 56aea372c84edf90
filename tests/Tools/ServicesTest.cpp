/*
 * Exercises the shared services around a mesh tool: error reporting, progress and interruption,
 * undo history, paths, units, events and debugger requests. Much of the state sits behind static
 * calls, so it outlives a single test; the tests clear or restore what they change there, such as
 * listeners, the length unit and the undo history. Two helpers make the results visible: one
 * collects the errors attached to it, the other edits a global list that the mementos roll back
 * and replay. Objects made with plain new are reference counted, and a test releases its own
 * reference once another holder has taken one or the object is no longer needed.
 */
#include "VyrIQelMementoFactory.h"
#include "VyrQelError.h"
#include "VyrQelErrorHolder.h"
#include "VyrQelErrorServices.h"
#include "VyrQelEventsServices.h"
#include "VyrQelGeomError.h"
#include "VyrQelListOfPath.h"
#include "VyrQelMemento.h"
#include "VyrQelMementoServices.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelPathServices.h"
#include "VyrQelProgressManager.h"
#include "VyrQelUnitsServices.h"

#include "VyrObject.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

namespace
{
// A component that keeps the errors given to it, as a mesh part does.
class ErrorKeeper : public VyrBaseUnknown, public VyrQelErrorHolder
{
public:
  HRESULT AttachError(VyrError* error, const VyrUnicodeString& name) override
  {
    // The list needs a reference of its own, because the tests release theirs right after
    // registering the error.
    error->AddRef();
    errors.push_back(error);
    names.push_back(name.Str());
    return S_OK;
  }
  // Both arguments are ignored and the whole list goes, giving back the one reference taken per
  // entry in AttachError. An empty list also returns S_OK.
  HRESULT RemoveErrors(int, int) override
  {
    for (VyrError* error : errors)
      error->Release();
    // The released pointers must leave the list here: the destructor calls this method again and
    // would otherwise release them a second time.
    errors.clear();
    return S_OK;
  }
  ~ErrorKeeper() override { RemoveErrors(0, 0); }

  std::vector<VyrError*> errors;
  std::vector<std::string> names;
};

// The state that the mementos below undo and redo: a list of values.
std::vector<int> document;

// Undoes and redoes one step of appends to the global list. Undo cuts values off the tail, so
// mementos have to be undone in the reverse order of their edits; the undone flag makes Undo and
// Redo alternate.
class AppendMemento : public VyrQelMemento
{
public:
  explicit AppendMemento(VyrBaseUnknown* owner) : VyrQelMemento(owner) { ++alive; }
  ~AppendMemento() override { --alive; }
  void Append(int value)
  {
    // The value goes both to the list and to this memento's record; the record's length tells Undo
    // how much to cut, its contents tell Redo what to put back.
    document.push_back(value);
    values.push_back(value);
  }
  HRESULT Undo() override
  {
    // A second Undo in a row would cut values that belong to an earlier step.
    if (undone)
      return E_FAIL;
    // Only the count matters: with {1, 2, 3} in the list and {3} recorded, the new size is 3 - 1 =
    // 2, which leaves {1, 2}. The record itself is kept for Redo.
    document.resize(document.size() - values.size());
    undone = true;
    return S_OK;
  }
  HRESULT Redo() override
  {
    if (!undone)
      return E_FAIL;
    document.insert(document.end(), values.begin(), values.end());
    undone = false;
    return S_OK;
  }
  HRESULT Compact() override
  {
    ++compacted;
    return S_OK;
  }

  static VyrQelMemento* Create(VyrBaseUnknown* owner) { return new AppendMemento(owner); }

  std::vector<int> values;
  bool undone = false;
  int compacted = 0;
  // Constructions minus destructions, which lets the test see when the history lets go of a
  // memento.
  static int alive;
};
int AppendMemento::alive = 0;

// Runs one complete step: open, append, close. The current memento is fetched again for each
// value, yet a step gets a single one. The cast holds only for a factory built with
// AppendMemento::Create. A failed ASSERT leaves this function but not the calling test.
void Edit(VyrIQelMementoFactory* factory, std::initializer_list<int> values)
{
  ASSERT_EQ(VyrQelMementoServices::OpenStep(), S_OK);
  for (int value : values)
    static_cast<AppendMemento*>(factory->GetCurrentMemento())->Append(value);
  ASSERT_EQ(VyrQelMementoServices::CloseStep(), S_OK);
}
}  // namespace

TEST(UserErrors, RegisteredOnTheirObjectAndListed)
{
  VyrQelErrorServices::ClearReportedErrors();
  auto* part = new ErrorKeeper;
  auto* error = new VyrQelError("TopologyERR_0011", "VyrQelTopologyErrors");
  error->SetInformationOnErrorType(2);
  error->SetNLSDiagnosticParams(1, VyrUnicodeString("Part1"));
  ASSERT_EQ(error->Register(part), S_OK);
  // The part now holds its own reference, so the error stays readable through the list below.
  error->Release();
  ASSERT_EQ(part->errors.size(), 1u);
  EXPECT_EQ(part->errors[0]->GetKey(), "TopologyERR_0011");
  EXPECT_EQ(part->errors[0]->GetCatalog(), "VyrQelTopologyErrors");
  EXPECT_EQ(part->errors[0]->GetInformationOnErrorType(), 2);
  ASSERT_EQ(part->errors[0]->GetNLSDiagnosticParams().size(), 1u);
  EXPECT_FALSE(part->errors[0]->GetNLSMessage().IsEmpty());

  ASSERT_EQ(VyrQelError::ReportError("RuleERR_0005", "VyrQelRulesError", part, 3), S_OK);
  EXPECT_EQ(part->errors.back()->GetInformationOnErrorType(), 3);
  // An object without errors of its own: the error is only listed.
  auto* plain = new VyrObject("VyrQelTestObject");
  EXPECT_EQ(VyrQelError::ReportError("StudioERR_0001", "VyrQelStudioError", plain, 2), S_OK);
  // Two errors on the part and one on the plain object: being listed does not depend on the object
  // keeping errors.
  EXPECT_EQ(VyrQelErrorServices::GetNumberOfReportedErrors(), 3);

  // The key is the prefix followed by the number padded to four digits, so 10 gives
  // InflateERR_0010.
  auto* geometric = new VyrQelGeomError(10, "InflateERR_", "VyrQelMeshersError", 3, 2.5, {VyrMathPoint(1, 2, 3)});
  EXPECT_EQ(geometric->GetKey(), "InflateERR_0010");
  // The empty second slot is passed over: the part had two errors and ends with three, although
  // the count given is 2.
  VyrError* errors[2] = {geometric, nullptr};
  ASSERT_EQ(VyrQelErrorServices::CreateErrors("", part, 2, errors, 0), S_OK);
  geometric->Release();
  EXPECT_EQ(part->errors.size(), 3u);
  ASSERT_EQ(VyrQelErrorServices::RemoveErrors(part, 0, 0), S_OK);
  EXPECT_TRUE(part->errors.empty());
  // An object that keeps no errors is not a failure; S_FALSE still passes SUCCEEDED.
  EXPECT_EQ(VyrQelErrorServices::RemoveErrors(plain, 0, 0), S_FALSE);
  VyrQelErrorServices::ClearReportedErrors();
  EXPECT_EQ(VyrQelErrorServices::GetNumberOfReportedErrors(), 0);
  part->Release();
  plain->Release();
}

TEST(Progress, InterruptionSeenByAPollingLoop)
{
  VyrQelProgressManager::ResetInterruption();
  int polled = 0;
  // The host asks for interruption when the work passes 40 %.
  VyrQelProgressManager::SetListener([](VyrBaseUnknown*, const VyrUnicodeString&, int percent) { return percent < 40; });
  HRESULT result = S_OK;
  // The loop stops through the result alone: E_ABORT fails SUCCEEDED, so the remaining steps up to
  // 100 % are not reported.
  for (int step = 0; step <= 10 && SUCCEEDED(result); ++step)
  {
    ++polled;
    result = VyrQelProgressManager::UpdateProgressBar(nullptr, "Meshing", 10 * step, 1);
  }
  EXPECT_EQ(result, E_ABORT);
  EXPECT_EQ(polled, 5);  // 0, 10, 20, 30, then 40 refused
  EXPECT_FALSE(VyrQelProgressManager::GetContinueStatus());
  // The refusal is remembered, so code that polls later without reporting progress is stopped too,
  // until the interruption is reset.
  EXPECT_EQ(VyrQelProgressManager::CheckInterruption(), E_ABORT);
  // The refused value is stored as well, not the last accepted 30.
  EXPECT_EQ(VyrQelProgressManager::GetLastPercent(), 40);
  VyrQelProgressManager::SetListener(nullptr);
  VyrQelProgressManager::ResetInterruption();
  EXPECT_TRUE(VyrQelProgressManager::GetContinueStatus());
  VyrQelProgressManager::RequestInterruption();
  // With no listener set, the request alone is enough to abort. The percentage is still recorded,
  // and 150 is limited to 100.
  EXPECT_EQ(VyrQelProgressManager::UpdateProgressBar(nullptr, "Meshing", 150, 0), E_ABORT);
  EXPECT_EQ(VyrQelProgressManager::GetLastPercent(), 100);
  VyrQelProgressManager::ResetInterruption();
}

TEST(Mementos, UndoAndRedoRestoreEachStep)
{
  VyrQelMementoServices::ClearHistory();
  document.clear();
  auto* owner = new VyrObject("VyrQelTestOwner");
  VyrIQelMementoFactory* factory = VyrQelMementoServices::BuildFactory(AppendMemento::Create, owner);
  EXPECT_EQ(factory->GetCurrentMemento(), nullptr);  // no step open

  Edit(factory, {1, 2});
  Edit(factory, {3});
  ASSERT_EQ(document, (std::vector<int>{1, 2, 3}));
  // Three values were appended, but {1, 2} share a memento.
  EXPECT_EQ(AppendMemento::alive, 2);  // one memento per step
  EXPECT_EQ(VyrQelMementoServices::GetNumberOfUndoSteps(), 2);

  ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
  EXPECT_EQ(document, (std::vector<int>{1, 2}));
  ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
  EXPECT_TRUE(document.empty());
  // Running out of steps gives S_FALSE, not an error, and the same holds for Redo below.
  EXPECT_EQ(VyrQelMementoServices::Undo(), S_FALSE);
  ASSERT_EQ(VyrQelMementoServices::Redo(), S_OK);
  EXPECT_EQ(document, (std::vector<int>{1, 2}));
  // Taking the same step back and forth again checks that a memento can be reused after a full
  // undo and redo cycle.
  ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
  ASSERT_EQ(VyrQelMementoServices::Redo(), S_OK);
  ASSERT_EQ(VyrQelMementoServices::Redo(), S_OK);
  EXPECT_EQ(document, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(VyrQelMementoServices::Redo(), S_FALSE);

  // A new edit after an undo drops the undone step for good.
  ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
  Edit(factory, {7});
  EXPECT_EQ(document, (std::vector<int>{1, 2, 7}));
  EXPECT_EQ(VyrQelMementoServices::GetNumberOfRedoSteps(), 0);
  // The memento of {3} was destroyed with its redo step; those of {1, 2} and {7} remain.
  EXPECT_EQ(AppendMemento::alive, 2);

  // A step without memento leaves no trace; undo is refused while a step is open.
  ASSERT_EQ(VyrQelMementoServices::OpenStep(), S_OK);
  // Steps do not nest. The refused call leaves the first step open, which is why the single
  // CloseStep below succeeds.
  EXPECT_EQ(VyrQelMementoServices::OpenStep(), E_FAIL);
  EXPECT_EQ(VyrQelMementoServices::Undo(), E_FAIL);
  ASSERT_EQ(VyrQelMementoServices::CloseStep(), S_OK);
  EXPECT_EQ(VyrQelMementoServices::GetNumberOfUndoSteps(), 2);

  // The history owns the mementos, so it is emptied while the factory and the owner they were
  // created for still exist.
  VyrQelMementoServices::ClearHistory();
  EXPECT_EQ(AppendMemento::alive, 0);
  factory->Release();
  owner->Release();
}

TEST(Paths, EqualityListsAndCells)
{
  auto* root = new VyrObject("VyrQelTestProduct");
  auto* part = new VyrObject("VyrQelTestPart");
  VyrQelPath* a = new VyrQelPath({root, part});
  // The clone is a separate path with its own reference: moving it below changes the comparison
  // but not the original.
  VyrQelPath* b = a->Clone();
  EXPECT_TRUE(a->IsEqual(b));
  EXPECT_TRUE(a->IsIdentity());
  VyrMathTransformation moved(VyrMathVector(0, 0, 5));
  b->SetTransformation(moved);
  EXPECT_FALSE(a->IsEqual(b));
  VyrMathTransformation read;
  ASSERT_EQ(b->GetTransformation(read), S_OK);
  EXPECT_EQ(read, moved);
  EXPECT_EQ(a->GetLastObject(), part);
  // An index beyond the two objects gives null.
  EXPECT_EQ(a->GetObject(3), nullptr);

  VyrQelListOfPath list;
  list.Append(a);
  list.Append(b);
  list.Append(nullptr);
  a->Release();  // the list keeps both alive
  b->Release();
  // A null entry counts like a path.
  EXPECT_EQ(list.Size(), 3);
  // Locate returns the same index that operator[] takes.
  EXPECT_EQ(list.Locate(list[2]), 2);
  VyrQelListOfPath copy = list;
  // The creators' references are already gone, so the paths survive this only through the
  // references held by the copy.
  list.RemoveAll();
  EXPECT_TRUE(copy[1]->IsEqual(copy[1]));
  EXPECT_EQ(copy[1]->GetNumberOfObjects(), 2);

  VyrQelPath* built = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(part, built), S_OK);
  EXPECT_EQ(built->GetLastObject(), part);
  VyrListPtrVyrCell cells;
  // The objects here have no geometry to take cells from, so the call fails, and the dimension
  // below is reported as -1.
  EXPECT_EQ(VyrQelPathServices::GetCellsOfSupport(built, cells, nullptr, -1, 1, 0, 0), E_FAIL);  // no geometry
  EXPECT_EQ(VyrQelPathServices::GetDimension(built), -1);
  built->Release();
  EXPECT_EQ(VyrQelPathFactory::BuildFromObject(nullptr, built), E_INVALIDARG);
  part->Release();
  root->Release();
}

// A path that goes on through an object inside the geometry of another leads to that geometry; a
// path through another product, or one that stops short of the other's chain, does not.
TEST(Paths, MatchingThroughAnObjectInsideTheGeometry)
{
  auto* root = new VyrObject("VyrQelTestProduct");
  auto* part = new VyrObject("VyrQelTestPart");
  auto* other = new VyrObject("VyrQelTestPart");
  auto* inside = new VyrObject("VyrQelTestGeometry");
  VyrQelPath* support = new VyrQelPath({root, part});
  VyrQelPath* deeper = new VyrQelPath({root, part, inside});
  VyrQelPath* elsewhere = new VyrQelPath({root, other, inside});
  EXPECT_TRUE(support->IsMatching(support));
  EXPECT_TRUE(deeper->IsMatching(support));
  // The relation is one way: the path asked must run through the whole chain of the other, and
  // support ends before inside.
  EXPECT_FALSE(support->IsMatching(deeper));
  // Both parts were made with the same name; it is the object itself that has to agree.
  EXPECT_FALSE(elsewhere->IsMatching(support));
  VyrMathTransformation moved(VyrMathVector(0, 0, 5));
  deeper->SetTransformation(moved);
  // The same chain no longer matches once the two paths place it differently.
  EXPECT_FALSE(deeper->IsMatching(support));
  // The element type is spelled out because paths and plain objects are mixed, and only their
  // common base fits both. The paths are released before the objects they run through.
  for (VyrBaseUnknown* object : std::initializer_list<VyrBaseUnknown*>{support, deeper, elsewhere, inside, other, part, root})
    object->Release();
}

TEST(UnitsAndEvents, ShownInTheUsersUnitAndDispatched)
{
  VyrUnicodeString unit, text;
  double converted = 0;
  ASSERT_EQ(VyrQelUnitsServices::ConvertValueWithMagnitude("Length", 25.4, 1, 1, unit, converted, nullptr), S_OK);
  EXPECT_EQ(unit.Str(), "mm");
  EXPECT_EQ(converted, 25.4);
  // The factor is the length of the unit in millimetres, so 50.8 is shown as 50.8 / 25.4 = 2.00
  // in.
  ASSERT_EQ(VyrQelUnitsServices::SetLengthUnit("in", 25.4), S_OK);
  ASSERT_EQ(VyrQelUnitsServices::ShowValueWithMagnitude("Length", 50.8, 1, text, nullptr, 2), S_OK);
  EXPECT_EQ(text.Str(), "2.00 in");
  // The unit is shared by later callers, so it is put back to millimetres.
  ASSERT_EQ(VyrQelUnitsServices::SetLengthUnit("mm", 1.0), S_OK);
  EXPECT_EQ(VyrQelUnitsServices::ConvertValueWithMagnitude("Mass", 1, 1, 1, unit, converted, nullptr), E_INVALIDARG);
  EXPECT_EQ(VyrQelUnitsServices::SetLengthUnit("", 1.0), E_INVALIDARG);

  auto* spec = new VyrObject("VyrQelTestSpec");
  int events = 0;
  // The comparisons add as 0 or 1: a matching modify event counts 1 and a matching delete event
  // 10. The total of 11 therefore means one of each, with the right object and target.
  VyrQelEventsServices::SetListener([&](VyrQelEventsServices::Kind kind, VyrBaseUnknown* object, VyrBaseUnknown*, int target) {
    events += kind == VyrQelEventsServices::Kind::Modify && object == spec && target == 3;
    events += 10 * (kind == VyrQelEventsServices::Kind::Delete && object == spec && target == 1);
  });
  EXPECT_EQ(VyrQelEventsServices::DispatchModifyEvent(spec, 3, nullptr, 0), S_OK);
  EXPECT_EQ(VyrQelEventsServices::DispatchModifyEvent(nullptr, 3, nullptr, 0), E_INVALIDARG);
  EXPECT_EQ(VyrQelEventsServices::DispatchDeleteEvent(spec, 1, nullptr), S_OK);
  EXPECT_EQ(VyrQelEventsServices::DispatchDeleteEvent(nullptr, 1, nullptr), E_INVALIDARG);
  EXPECT_EQ(events, 11);
  // The listener refers to locals of this test and must be gone before they are.
  VyrQelEventsServices::SetListener(nullptr);
  int mode = -1;
  ASSERT_EQ(VyrQelEventsServices::GetShowMode(spec, nullptr, mode), S_OK);
  EXPECT_EQ(mode, 1);
  VyrQelEventsServices::SetShowMode(spec, 0);
  ASSERT_EQ(VyrQelEventsServices::GetShowMode(spec, nullptr, mode), S_OK);
  EXPECT_EQ(mode, 0);
  VyrQelEventsServices::SetShowMode(spec, 1);
  spec->Release();
}

// The host's modes belong to an object: once it is destroyed, a new object built at its address
// starts shown and visible.
TEST(UnitsAndEvents, ModesGoWithTheirObject)
{
  struct Plain : VyrBaseUnknown
  {
  };
  // Building both objects in one buffer guarantees the same address, which two separate
  // allocations would not.
  alignas(Plain) unsigned char storage[sizeof(Plain)];
  Plain* hidden = new (storage) Plain();
  VyrQelEventsServices::SetShowMode(hidden, 0);
  VyrQelEventsServices::SetVisibilityMode(hidden, 0);
  VyrQelEventsServices::SetShowMode(hidden, 0);  // asked twice, forgotten once
  int mode = -1;
  int visibility = -1;
  ASSERT_EQ(VyrQelEventsServices::GetShowMode(hidden, nullptr, mode), S_OK);
  ASSERT_EQ(VyrQelEventsServices::GetVisibilityMode(hidden, nullptr, visibility), S_OK);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(visibility, 0);
  // The memory belongs to the array, so the object is ended by its destructor and not by delete.
  hidden->~Plain();

  Plain* next = new (storage) Plain();
  ASSERT_EQ(static_cast<void*>(next), static_cast<void*>(storage));
  ASSERT_EQ(VyrQelEventsServices::GetShowMode(next, nullptr, mode), S_OK);
  ASSERT_EQ(VyrQelEventsServices::GetVisibilityMode(next, nullptr, visibility), S_OK);
  // A mode of 0 here would mean that the settings of the destroyed object were still found under
  // its address.
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(visibility, 1);
  next->~Plain();
}

#include "VyrQelDebugger.h"

TEST(Debugger, PollGivesTheHostsRequestsAndOptionsRoundTrip)
{
  VyrQelDebugger debugger;
  VyrQelDebugEvent event;
  event.Kind = 5;
  event.Name = "Swap";
  ASSERT_EQ(debugger.Poll(event), S_OK);
  EXPECT_EQ(event.StopRequest, 0);
  debugger.RequestStop(true);
  ASSERT_EQ(debugger.Notify(event), S_OK);
  ASSERT_EQ(debugger.Poll(event), S_OK);
  EXPECT_EQ(event.StopRequest, 1);
  EXPECT_EQ(event.Name.Str(), "Swap");
  // Two polls and one notification were made, and only the notification counts.
  EXPECT_EQ(debugger.GetNumberOfEvents(), 1);

  VyrQelDebugOptions options;
  options.Mode = 3;
  options.KeepFailedMeshes = 1;
  options.StepName = "Optim_Free_Smooth";
  ASSERT_EQ(debugger.SetState(options), S_OK);
  VyrQelDebugOptions read;
  ASSERT_EQ(debugger.GetState(read), S_OK);
  EXPECT_EQ(read.Mode, 3);
  EXPECT_EQ(read.KeepFailedMeshes, 1);
  EXPECT_EQ(read.StepName.Str(), "Optim_Free_Smooth");
  read.Clear();
  EXPECT_EQ(read.Mode, 0);
  EXPECT_TRUE(read.Box1.IsEmpty());
}

TEST(Debugger, AnswersInTheFlagsAndLivesWhileReferenced)
{
  // A debugger that tells when it goes.
  struct Watched : VyrQelDebugger
  {
    // The flag lives in the test, outside the object, so it can still be read after the destructor
    // has set it.
    explicit Watched(bool& gone) : _gone(gone) {}
    ~Watched() override { _gone = true; }
    bool& _gone;
  };
  bool gone = false;
  auto* debugger = new Watched(gone);
  VyrQelDebugEvent event;
  // A bit set by the caller: the answers are added to it, and Poll must not wipe it.
  event.Flags = 0x1000000;
  event.Step = 7;
  ASSERT_EQ(debugger->Poll(event), S_OK);
  EXPECT_EQ(event.Flags, 0x1000000u);
  debugger->RequestSimplification(true);
  debugger->RequestStop(true);
  ASSERT_EQ(debugger->Poll(event), S_OK);
  EXPECT_EQ(event.Flags, 0x1000000u | VyrQelDebugger::SimplifyAnswer | VyrQelDebugger::StopAnswer);
  EXPECT_EQ(event.Step, 7);
  ASSERT_EQ(debugger->Acknowledge(event), S_OK);
  EXPECT_EQ(debugger->GetNumberOfAcknowledgements(), 1);
  debugger->RequestStop(false);
  // The event still carries the stop bit from the previous poll, so Poll has to clear a withdrawn
  // answer as well as set a new one.
  ASSERT_EQ(debugger->Poll(event), S_OK);
  EXPECT_EQ(event.Flags & VyrQelDebugger::StopAnswer, 0u);

  // The creator's reference and one more: the last release deletes it.
  EXPECT_EQ(debugger->AddRef(), 2u);
  EXPECT_EQ(debugger->Release(), 1u);
  EXPECT_FALSE(gone);
  EXPECT_EQ(debugger->Release(), 0u);
  EXPECT_TRUE(gone);
}
