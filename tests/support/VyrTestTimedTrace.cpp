#include "VyrTestTimedTrace.h"

#include "VyrQelTimer.h"
#include "VyrTrace.h"

#include <gtest/gtest.h>

void VyrTestExpectTimeInTimerUnit(VyrTrace* channel, int kind, const std::string& line, const std::string& marker,
                                  const std::function<void()>& call)
{
  ASSERT_NE(channel, nullptr);
  const bool wasActive = channel->IsActive();
  channel->SetActive(true);
  channel->StartCapture();
  channel->ClearCapture();
  const double before = VyrQelTimer(kind);
  call();
  const double spent = VyrQelTimer(kind) - before;
  const std::string traced = channel->GetCapture();
  channel->ClearCapture();
  channel->WriteToStandardOutput();
  channel->SetActive(wasActive);

  const std::size_t at = traced.find(line);
  ASSERT_NE(at, std::string::npos) << traced;
  const std::size_t number = traced.find(marker, at);
  ASSERT_NE(number, std::string::npos) << traced;
  const double reported = std::stod(traced.substr(number + marker.size()));
  ASSERT_GT(spent, 0.0);
  // A figure in seconds is at most a thousandth of the call's time. The bound refuses only that: on a
  // loaded machine the steps of the call outside the span can cost several times a short span.
  EXPECT_LE(reported, spent + 1e-6);  // printed to six decimals
  EXPECT_GT(reported, spent / 100.0) << "reported " << reported << " of " << spent;
}
