// The undo record of one registration (mode 1) or unregistration (mode 2) of a specification:
// undo takes the specification out or puts it back, redo does the other.
#pragma once

#include "VyrQelMemento.h"

class VyrIQelStSpec;
class VyrIQelStudio;

class VyrQelStSpecMemento : public VyrQelMemento
{
public:
  enum Mode : int
  {
    Registration = 1,
    Unregistration = 2,
  };

  VyrQelStSpecMemento(int mode, VyrIQelStSpec* spec, VyrBaseUnknown* owner);
  ~VyrQelStSpecMemento() override;

  virtual HRESULT Refuse();
  HRESULT Redo() override;
  HRESULT Undo() override { return Refuse(); }
  HRESULT Compact() override { return 0; }

private:
  HRESULT Place();
  HRESULT TakeOut();

  int _Mode;
  VyrIQelStudio* _Studio = nullptr;
  VyrIQelStSpec* _Spec = nullptr;  // referenced
};
