// The undo framework of the host: undo steps made of mementos, and the history of closed steps.
//
// A step is opened by the host (`OpenStep`) around an edit and closed (`CloseStep`) after it. While
// it is open, each owner's factory builds at most one memento for it, and other code may record
// mementos of its own (`RecordMemento`). Closing compacts every memento of the step and puts the step
// on the history; `Undo` undoes the last closed step (its mementos from last to first), `Redo` redoes
// the last undone one (first to last). Opening a step drops the undone steps. A step without memento
// leaves no trace in the history.
#pragma once

#include "VyrResult.h"

class VyrBaseUnknown;
class VyrIQelMementoFactory;
class VyrQelMemento;

using VyrQelMementoCreator = VyrQelMemento* (*)(VyrBaseUnknown* owner);

class VyrQelMementoServices
{
public:
  // A factory that builds its mementos with `creator` on `owner`. The caller holds one reference.
  static VyrIQelMementoFactory* BuildFactory(VyrQelMementoCreator creator, VyrBaseUnknown* owner);
  // Adds a memento to the open step, which owns it from then on (it is deleted when no step is
  // open). `mode` is kept for the callers' sake. E_INVALIDARG for null, S_FALSE without open step.
  static HRESULT RecordMemento(VyrQelMemento* memento, int mode);

  // E_FAIL when a step is already open.
  static HRESULT OpenStep();
  // Compacts and keeps the step; E_FAIL without open step.
  static HRESULT CloseStep();
  static bool IsStepOpen();
  // Undo and redo of one step. S_FALSE when there is nothing to undo or redo; E_FAIL while a step
  // is open; the first failure of a memento otherwise (the others still run).
  static HRESULT Undo();
  static HRESULT Redo();
  static int GetNumberOfUndoSteps();
  static int GetNumberOfRedoSteps();
  // Destroys every step of the history (and an open step).
  static void ClearHistory();
};
