#include "VyrQelTopPrint.h"

#include "VyrSwitch.h"

VyrQelTopPrint* VyrQelTopPrint::_Current = nullptr;

VyrQelTopPrint::VyrQelTopPrint() { _Current = this; }

VyrQelTopPrint* VyrQelTopPrint::Get() { return _Current; }

void VyrQelTopPrint::CreateFromEnvironment()
{
  static const VyrSwitch topPrint("VyrQelTopPrint");
  // Each one stays for the process: the newest is current, and Get never dangles.
  if (topPrint.IsOn())
    new VyrQelTopPrint();
}
