// What a dump writes on the trace channel: the channel is switched on and captured while the dump
// runs, and left as it was found.
#pragma once

#include <functional>
#include <string>

std::string VyrTestPrinted(const std::function<void()>& dump);
