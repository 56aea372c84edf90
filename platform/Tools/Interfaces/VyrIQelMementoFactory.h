// The memento factory of one owner: while an undo step is open it answers the owner's memento of
// that step, building it on the first question; outside a step it answers null.
//
// Reference counted. Built by VyrQelMementoServices::BuildFactory.
#pragma once

#include "VyrBaseUnknown.h"

class VyrQelMemento;

class VyrIQelMementoFactory : public VyrBaseUnknown
{
public:
  // The owner's memento of the open step (owned by the step), or null when no step is open or the
  // creation function gives none.
  virtual VyrQelMemento* GetCurrentMemento() = 0;
  virtual VyrBaseUnknown* GetOwner() const = 0;

protected:
  ~VyrIQelMementoFactory() override = default;
};
