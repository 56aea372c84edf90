#include "VyrModule.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace
{
struct Table
{
  std::recursive_mutex guard;
  std::vector<VyrModule::Registration> functions;
  std::size_t run = 0;               // the functions before this index have run
  std::atomic<bool> pending{false};  // some have not run: lets every lookup skip the lock
};

Table& TheTable()
{
  static auto* const table = new Table();  // lives until the process ends
  return *table;
}
}  // namespace

void VyrModule::Add(Registration function)
{
  Table& table = TheTable();
  const std::lock_guard lock(table.guard);
  table.functions.push_back(function);
  table.pending.store(true, std::memory_order_release);
}

void VyrModule::Load()
{
  Table& table = TheTable();
  if (!table.pending.load(std::memory_order_acquire))
    return;
  const std::lock_guard lock(table.guard);
  // A registration that itself adds one (a library loaded from it) is run in the same pass.
  while (table.run < table.functions.size())
  {
    const Registration function = table.functions[table.run++];
    function();
  }
  table.pending.store(false, std::memory_order_release);
}

std::size_t VyrModule::Size()
{
  Table& table = TheTable();
  const std::lock_guard lock(table.guard);
  return table.functions.size();
}
