// The switch of the topology's extra traces: while a current print object exists, the traces that
// the topology code marks as print traces are written.
//
// Each initialisation of a topology manager makes a new current one when the environment variable
// "VyrQelTopPrint" is set (read once per process); they are never destroyed, so Get stays valid.
#pragma once

class VyrQelTopPrint
{
public:
  // Becomes the current print object.
  VyrQelTopPrint();
  ~VyrQelTopPrint() = default;
  VyrQelTopPrint(const VyrQelTopPrint&) = delete;
  VyrQelTopPrint& operator=(const VyrQelTopPrint&) = delete;

  // The current print object, null when topology printing is off.
  static VyrQelTopPrint* Get();
  // Makes a current print object when the environment asks for one; called by the manager.
  static void CreateFromEnvironment();

private:
  static VyrQelTopPrint* _Current;
};
