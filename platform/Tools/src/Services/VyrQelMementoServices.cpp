/*
 * Keeps undo and redo history as steps, each a group of mementos. OpenStep starts a step,
 * factories and RecordMemento fill it, and CloseStep compacts it and puts it on the undo stack.
 * Undo and Redo run a whole step and move it to the other stack, and are refused while a step is
 * open. The history owns the mementos, and each memento holds a reference on its owner.
 */
#include "VyrQelMementoServices.h"

#include "VyrBaseUnknown.h"
#include "VyrIQelMementoFactory.h"
#include "VyrQelMemento.h"

#include <algorithm>
#include <memory>
#include <vector>

VyrQelMemento::VyrQelMemento(VyrBaseUnknown* owner) : _owner(owner)
{
  if (_owner)
    _owner->AddRef();
}

VyrQelMemento::~VyrQelMemento()
{
  if (_owner)
    _owner->Release();
}

namespace
{
class Factory;

// One undo step: its mementos in order of creation, and which factory made which.
struct Step
{
  std::vector<std::unique_ptr<VyrQelMemento>> mementos;
  // Plain pointers into `mementos`, needed only while the step is open.
  std::vector<std::pair<const Factory*, VyrQelMemento*>> made;
};

struct History
{
  // Null when no step is open.
  std::unique_ptr<Step> open;
  std::vector<std::unique_ptr<Step>> undo;  // closed steps, oldest first
  std::vector<std::unique_ptr<Step>> redo;  // undone steps, the last undone last
};

// Kept to the end of the process: mementos reach into their owners, which may be gone by the time
// statics are destroyed.
History& TheHistory()
{
  static History* history = new History;
  return *history;
}

class Factory final : public VyrIQelMementoFactory
{
public:
  Factory(VyrQelMementoCreator creator, VyrBaseUnknown* owner) : _creator(creator), _owner(owner)
  {
    if (_owner)
      _owner->AddRef();
  }

  // Makes the memento at the first call within a step and returns the same one at later calls. It
  // stays owned by the step, so the caller must not delete it. Null means that no step is open or
  // that there is nothing to make one with.
  VyrQelMemento* GetCurrentMemento() override
  {
    Step* step = TheHistory().open.get();
    if (!step || !_creator)
      return nullptr;
    for (const auto& [factory, memento] : step->made)
      if (factory == this)
        return memento;
    VyrQelMemento* memento = _creator(_owner);
    if (!memento)
      return nullptr;
    step->mementos.emplace_back(memento);
    step->made.emplace_back(this, memento);
    return memento;
  }

  VyrBaseUnknown* GetOwner() const override { return _owner; }

protected:
  ~Factory() override
  {
    // Steps keep their mementos; only this factory's claim on them goes.
    History& history = TheHistory();
    // Entries are compared by factory address. One left behind could match a new factory built at
    // the same address and hand it this one's memento.
    const auto forget = [this](Step* step) {
      if (!step)
        return;
      auto& made = step->made;
      made.erase(std::remove_if(made.begin(), made.end(), [this](const auto& entry) { return entry.first == this; }),
                 made.end());
    };
    // Only the open step needs this, as closing a step clears its entries.
    forget(history.open.get());
    if (_owner)
      _owner->Release();
  }

private:
  VyrQelMementoCreator _creator;
  VyrBaseUnknown* _owner;
};

// Runs one operation on every memento of a step, in the given direction; the first failure wins.
template <class Operation>
HRESULT RunAll(Step& step, bool backwards, Operation operation)
{
  HRESULT result = S_OK;
  // A failure does not stop the run: the remaining mementos still get their turn, so the step is
  // not abandoned halfway.
  const auto run = [&](VyrQelMemento& memento) {
    const HRESULT hr = operation(memento);
    if (FAILED(hr) && SUCCEEDED(result))
      result = hr;
  };
  if (backwards)
    for (auto it = step.mementos.rbegin(); it != step.mementos.rend(); ++it)
      run(**it);
  else
    for (auto& memento : step.mementos)
      run(*memento);
  return result;
}
}  // namespace

VyrIQelMementoFactory* VyrQelMementoServices::BuildFactory(VyrQelMementoCreator creator, VyrBaseUnknown* owner)
{
  return new Factory(creator, owner);
}

// Takes ownership of a non-null memento even when no step is open: it is then deleted and S_FALSE
// returned, so the caller must not use the pointer afterwards.
HRESULT VyrQelMementoServices::RecordMemento(VyrQelMemento* memento, int /*mode*/)
{
  if (!memento)
    return E_INVALIDARG;
  Step* step = TheHistory().open.get();
  if (!step)
  {
    delete memento;
    return S_FALSE;
  }
  step->mementos.emplace_back(memento);
  return S_OK;
}

HRESULT VyrQelMementoServices::OpenStep()
{
  History& history = TheHistory();
  if (history.open)
    return E_FAIL;
  // A new edit drops what was undone: those mementos are destroyed in their undone state.
  history.redo.clear();
  history.open = std::make_unique<Step>();
  return S_OK;
}

HRESULT VyrQelMementoServices::CloseStep()
{
  History& history = TheHistory();
  if (!history.open)
    return E_FAIL;
  std::unique_ptr<Step> step = std::move(history.open);
  // The factories' claims end with the step, so the next one gets fresh mementos.
  step->made.clear();
  // An empty step is dropped, sparing the user an undo that does nothing; the redo steps were
  // already cleared when it opened.
  if (step->mementos.empty())
    return S_OK;
  const HRESULT compacted = RunAll(*step, false, [](VyrQelMemento& memento) { return memento.Compact(); });
  // The step enters the history even if compacting failed; the failure is only reported.
  history.undo.push_back(std::move(step));
  return compacted;
}

bool VyrQelMementoServices::IsStepOpen()
{
  return TheHistory().open != nullptr;
}

HRESULT VyrQelMementoServices::Undo()
{
  History& history = TheHistory();
  if (history.open)
    return E_FAIL;
  if (history.undo.empty())
    return S_FALSE;
  std::unique_ptr<Step> step = std::move(history.undo.back());
  history.undo.pop_back();
  // Runs backwards because a later memento may rest on the state an earlier one left: recorded A,
  // B, undone B, A. Redo goes forwards again.
  const HRESULT result = RunAll(*step, true, [](VyrQelMemento& memento) { return memento.Undo(); });
  // The step changes stacks whatever the result, so a failed undo is not offered again as an undo.
  history.redo.push_back(std::move(step));
  return result;
}

HRESULT VyrQelMementoServices::Redo()
{
  History& history = TheHistory();
  if (history.open)
    return E_FAIL;
  if (history.redo.empty())
    return S_FALSE;
  std::unique_ptr<Step> step = std::move(history.redo.back());
  history.redo.pop_back();
  const HRESULT result = RunAll(*step, false, [](VyrQelMemento& memento) { return memento.Redo(); });
  history.undo.push_back(std::move(step));
  return result;
}

int VyrQelMementoServices::GetNumberOfUndoSteps()
{
  return static_cast<int>(TheHistory().undo.size());
}

int VyrQelMementoServices::GetNumberOfRedoSteps()
{
  return static_cast<int>(TheHistory().redo.size());
}

void VyrQelMementoServices::ClearHistory()
{
  History& history = TheHistory();
  // An open step is discarded too, without being undone; a later CloseStep then fails.
  history.open.reset();
  history.redo.clear();
  history.undo.clear();
}
