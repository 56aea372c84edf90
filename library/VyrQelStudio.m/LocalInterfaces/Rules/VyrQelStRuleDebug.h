// What the studio's debugger asks of the rules that improve a finished mesh: whether to stop at
// once and whether to trace, and the two closing trace lines of such a rule.
#pragma once

#include "VyrIQelStudio.h"
#include "VyrQelDebugOptions.h"
#include "VyrQelDebugger.h"
#include "VyrQelTimer.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

namespace VyrQelStRuleDebug
{
constexpr int kStopMode = 1;

struct Request
{
  bool stop = false;
  bool trace = false;
};

inline Request Read(VyrIQelStudio* studio)
{
  Request request;
  VyrQelDebugger* debugger = studio ? studio->GetDebugger() : nullptr;
  VyrQelDebugOptions options;
  if (!debugger || FAILED(debugger->GetState(options)))
    return request;
  request.stop = options.OptimizationStop != 0 || options.Mode == kStopMode;
  request.trace = options.Trace != 0;
  return request;
}

// The processor time of the process, in milliseconds: the start of a rule's execution.
inline double Start() { return VyrQelTimer(0); }

// The rule's result, and its result with the processor seconds it took.
struct EndLines
{
  const char* result;
  const char* timed;
};

inline void TraceEnd(bool trace, const EndLines& lines, HRESULT result, double start)
{
  if (!trace)
    return;
  const double cpu = (VyrQelTimer(0) - start) / 1000.0;
  VyrQelTraceServices::_Print->TraPrint(lines.result, static_cast<int>(result));
  VyrQelTraceServices::_Perfo->TraPrint(lines.timed, static_cast<int>(result), cpu);
}
}  // namespace VyrQelStRuleDebug
