// The record that the meshing code and a host's debugger (VyrQelDebugger) exchange about an operation:
// what was done (kind, flags, step, name, partition tag, boxes), and what the debugger asks for in
// return (the box of the operation, a stop, and the answers it sets in the flags).
#pragma once

#include "VyrMathBox.h"
#include "VyrUnicodeString.h"

#include <cstddef>
#include <cstdint>

struct VyrQelDebugEvent
{
  std::int32_t Kind = 0;  // 5: an operation was executed
  std::uint32_t Flags = 0;  // what the event is; the debugger's answers (VyrQelDebugger) set bits here
  std::int64_t Value = 0;
  // A 128-bit block in which the debugger sets its two requests, at bytes 22 and 24 of the record.
  std::int16_t Reserved[3] = {0, 0, 0};
  std::int16_t BoxRequest = 0;   // set by the debugger: compute the operation's box into Box1
  std::int16_t StopRequest = 0;  // set by the debugger: stop
  std::int16_t Spare[3] = {0, 0, 0};
  VyrUnicodeString Name;
  VyrMathBox Box1;
  VyrMathBox Box2;
  std::uint32_t Tag = 0;  // the partition's tag
  std::int32_t Step = 0;  // the number of the step the event belongs to

  void Clear() { *this = VyrQelDebugEvent(); }
};

static_assert(offsetof(VyrQelDebugEvent, BoxRequest) == 22 && offsetof(VyrQelDebugEvent, StopRequest) == 24 &&
                  offsetof(VyrQelDebugEvent, Name) == 32,
              "the debugger reads its requests at fixed places of the record");
