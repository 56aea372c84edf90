/*
 * Keeps one process-wide environment number, 1 until set, in an atomic.
 */
#include "VyrQelEnvironment.h"

#include <atomic>

namespace
{
std::atomic<int> environmentKind{1};
}

int VyrQelEnvironment::GetEnvironment() { return environmentKind.load(); }

void VyrQelEnvironment::SetEnvironment(int kind) { environmentKind.store(kind); }
