#include "VyrModule.h"

#include <mutex>
#include <vector>

namespace
{
struct Table
{
  std::recursive_mutex guard;
  std::vector<VyrModule::Registration> functions;
  std::size_t run = 0;  // the functions before this index have run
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
}

void VyrModule::Load()
{
  Table& table = TheTable();
  const std::lock_guard lock(table.guard);
  // A registration that itself adds one (a library loaded from it) is run in the same pass.
  while (table.run < table.functions.size())
  {
    const Registration function = table.functions[table.run++];
    function();
  }
}

std::size_t VyrModule::Size()
{
  Table& table = TheTable();
  const std::lock_guard lock(table.guard);
  return table.functions.size();
}
