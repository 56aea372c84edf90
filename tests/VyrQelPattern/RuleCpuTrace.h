// The processor time that a feature rule traces at the end of its execution, beside the time that
// the execution took by the same timer: the rule's trace switch is turned on through a debugger on
// the studio for the one execution.
#pragma once

#include "VyrIQelRule.h"
#include "VyrIQelStudio.h"
#include "VyrQelDebugOptions.h"
#include "VyrQelDebugger.h"
#include "VyrQelRuleProcessPhase.h"
#include "VyrQelTimer.h"
#include "VyrTrace.h"

#include <gtest/gtest.h>

#include <string>

// Executes the rule in phase 1 and expects the line of `channel` that begins with `line` to give,
// after "Cpu: ", the difference of two timer readings as the timer gives it, no change of unit.
inline void VyrTestExpectCpuInTimerUnit(VyrIQelRule* rule, VyrIQelStudio* studio, VyrTrace* channel,
                                        const std::string& line)
{
  VyrQelDebugger debugger;
  VyrQelDebugOptions options;
  options.FrontMesherDebug = 1;  // the rules' trace switch, the third of the record
  debugger.SetState(options);
  studio->SetDebugger(&debugger);
  const bool wasActive = channel->IsActive();
  channel->SetActive(true);
  channel->StartCapture();
  channel->ClearCapture();
  const double before = VyrQelTimer(0);
  rule->Execute(studio, VyrQelRulePhaseBeforeMesh);
  const double spent = VyrQelTimer(0) - before;
  const std::string traced = channel->GetCapture();
  channel->ClearCapture();
  channel->WriteToStandardOutput();
  channel->SetActive(wasActive);
  studio->SetDebugger(nullptr);

  const std::size_t at = traced.find(line);
  ASSERT_NE(at, std::string::npos) << traced;
  const std::size_t cpu = traced.find("Cpu: ", at);
  ASSERT_NE(cpu, std::string::npos) << traced;
  const double reported = std::stod(traced.substr(cpu + 5));
  ASSERT_GT(spent, 0.0);
  EXPECT_LE(reported, spent + 1e-6);  // printed to six decimals
  EXPECT_GT(reported, spent / 10.0) << "reported " << reported << " of " << spent;
}
