// The kind of host environment the library runs in. Kind 0 is a host that keeps its objects in
// documents of its own; any other kind keeps them in memory only, so the library serves the
// "_Memory" variants of the host objects it needs. The example host runs in memory (kind 1).
#pragma once

class VyrQelEnvironment
{
public:
  static int GetEnvironment();
  static void SetEnvironment(int kind);
};
