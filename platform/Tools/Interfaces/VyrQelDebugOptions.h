// The options that a host's debugger (VyrQelDebugger) gives to the meshing code and takes back from
// it. A cleared record has every number and flag 0, an empty step name and empty boxes.
#pragma once

#include "VyrMathBox.h"
#include "VyrUnicodeString.h"

#include <cstdint>

struct VyrQelDebugOptions
{
  // The step a caller announces: 1 before meshing, 3 front meshing of a face, 4 after meshing, 5 after
  // the optimisation of the specs.
  std::int32_t Mode = 0;
  // Fourteen switches; those without a name are the host's own.
  std::int16_t OptimizationStop = 0;          // 1st: the optimisation rules stop at once
  std::int16_t KeepFailedMeshes = 0;          // 2nd
  std::int16_t FrontMesherDebug = 0;          // 3rd: also the trace lines of the pattern rules
  std::int16_t KeepInvalidMeshes = 0;         // 4th
  std::int16_t Trace = 0;                     // 5th: traces of the studio's rules, partitioning, smoothing
  std::int16_t Switch6 = 0;
  std::int16_t Switch7 = 0;
  std::int16_t SkipInterferenceCleaning = 0;  // 8th
  std::int16_t Statistics = 0;                // 9th
  std::int16_t Switch10 = 0;
  std::int16_t StopRequested = 0;             // 11th
  std::int16_t Switch12 = 0;
  std::int16_t Switch13 = 0;
  std::int16_t ShowDomainInfos = 0;           // 14th
  VyrUnicodeString StepName;
  VyrMathBox Box1;
  VyrMathBox Box2;
  std::int32_t StepNumber = 0;

  void Clear() { *this = VyrQelDebugOptions(); }
};
