// The answer of a validator: success without problems, otherwise their count and list.
#pragma once

#include <gtest/gtest.h>
#include <string>
#include <vector>

// Success when `problems` is empty; otherwise "N problem(s) in the <what>:" and one problem a line.
::testing::AssertionResult VyrTestSoundUnless(const char* what, const std::vector<std::string>& problems);
