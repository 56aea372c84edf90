#include "VyrQelTraceServices.h"

#include "VyrBaseUnknown.h"
#include "VyrDevLog.h"
#include "VyrGetEnv.h"
#include "VyrQelNamedObject.h"
#include "VyrQelStatsTraces.h"
#include "VyrTrace.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace
{
// The channels live as long as the process: statics referenced through the public pointers.
VyrTrace printChannel("Print");
VyrTrace meshReferenceChannel("MshRef");
VyrTrace referenceChannel("Ref");
VyrTrace performanceChannel("Perfo");
VyrTrace exitChannel("Exit");

std::unique_ptr<VyrQelStatsTraces>& StatisticsTables()
{
  static std::unique_ptr<VyrQelStatsTraces> tables;
  return tables;
}

// Trace types switched on, read from "VyrQelTraceTypes" on first use.
std::set<int>& ActiveTypes()
{
  static std::set<int> types = [] {
    std::set<int> read;
    if (const char* text = VyrGetEnv("VyrQelTraceTypes"))
    {
      const char* cursor = text;
      while (*cursor)
      {
        char* end = nullptr;
        const long value = std::strtol(cursor, &end, 10);
        if (end == cursor)
        {
          ++cursor;
          continue;
        }
        read.insert(static_cast<int>(value));
        cursor = end;
      }
    }
    return read;
  }();
  return types;
}

// Environment switches of the channels, read once when the library loads.
const bool channelsFromEnvironment = [] {
  if (VyrGetEnv("VyrQelTrace"))
    VyrQelTraceServices::SetAllChannelsActive(true);
  if (VyrGetEnv("VyrQelStatistics"))
    VyrQelTraceServices::SetStatisticsActive(true);
  return true;
}();

// The live objects, each under every class name it registered: a class and its base may both count
// the same object, which then stands once under each name. Objects are made and dropped in great
// numbers, so a registration finds its class by the text without copying it, and an object is kept
// by its address and its class's counter, which the class keeps for the life of the process.
struct Census
{
  // By class name, for a repeatable dump; a class without live objects stays with 0.
  std::map<std::string, int, std::less<>> counts;
  std::unordered_map<std::string_view, int*> counters;  // views of the names in `counts`

  struct LiveHash
  {
    std::size_t operator()(const std::pair<const void*, int*>& key) const
    {
      const std::hash<const void*> hash;
      return hash(key.first) * 31 + hash(key.second);
    }
  };
  std::unordered_set<std::pair<const void*, int*>, LiveHash> live;

  int* CounterOf(const char* className)
  {
    const std::string_view name = className ? className : "";
    if (const auto found = counters.find(name); found != counters.end())
      return found->second;
    const auto made = counts.emplace(std::string(name), 0).first;
    return counters.emplace(std::string_view(made->first), &made->second).first->second;
  }
};

Census& TheCensus()
{
  static Census census;
  return census;
}
}  // namespace

VyrTrace* VyrQelTraceServices::_Print = &printChannel;
VyrTrace* VyrQelTraceServices::_MshRef = &meshReferenceChannel;
VyrTrace* VyrQelTraceServices::_Ref = &referenceChannel;
VyrTrace* VyrQelTraceServices::_Perfo = &performanceChannel;
VyrTrace* VyrQelTraceServices::_Exit = &exitChannel;
VyrQelStatsTraces* VyrQelTraceServices::_Stats = nullptr;

HRESULT VyrQelTraceServices::QelLogError(const char* file, int line, const char* text, HRESULT hr)
{
  if (!VyrDevLog::IsOn())
    return hr;
  char buffer[1200];
  std::snprintf(buffer, sizeof buffer, "%s(%d): %s [0x%08X]", file ? file : "?", line, text ? text : "",
                static_cast<unsigned>(hr));
  VyrDevLog::Write(buffer);
  return hr;
}

void VyrQelTraceServices::Exit(const char* text, int level, const char* file, int line)
{
  if (_Exit->IsActive())
    _Exit->TraPrint("%s(%d): level %d: %s\n", file ? file : "?", line, level, text ? text : "");
  if (VyrDevLog::IsOn())
  {
    char buffer[1200];
    std::snprintf(buffer, sizeof buffer, "%s(%d): exit level %d: %s", file ? file : "?", line, level,
                  text ? text : "");
    VyrDevLog::Write(buffer);
  }
}

bool VyrQelTraceServices::IsTraceActive(int type)
{
  return ActiveTypes().count(type) != 0;
}

void VyrQelTraceServices::SetTraceActive(int type, bool active)
{
  if (active)
    ActiveTypes().insert(type);
  else
    ActiveTypes().erase(type);
}

void VyrQelTraceServices::SetAllChannelsActive(bool active)
{
  for (VyrTrace* channel : {_Print, _MshRef, _Ref, _Perfo, _Exit})
    channel->SetActive(active);
}

void VyrQelTraceServices::SetStatisticsActive(bool active)
{
  std::unique_ptr<VyrQelStatsTraces>& tables = StatisticsTables();
  if (active && !tables)
    tables = std::make_unique<VyrQelStatsTraces>();
  if (!active)
    tables.reset();
  _Stats = tables.get();
}

void VyrQelTraceServices::RegisterObject(int kind, const void* object, const char* className)
{
  if (!object || (kind != 1 && kind != 2))
    return;
  Census& census = TheCensus();
  int* counter = census.CounterOf(className);
  const std::pair<const void*, int*> key(object, counter);
  if (kind == 1)
  {
    // An address reused under the same name without its unregistration: the earlier object is taken
    // as gone, so the count does not grow.
    if (census.live.insert(key).second)
      ++*counter;
    return;
  }
  if (census.live.erase(key) == 0)
  {
    QelLogError(__FILE__, __LINE__, "\"Unregistering an object that is not registered\"", E_UNEXPECTED);
    return;
  }
  --*counter;
}

int VyrQelTraceServices::GetCensusCount(const char* className)
{
  const Census& census = TheCensus();
  const auto where = census.counts.find(std::string_view(className ? className : ""));
  return where == census.counts.end() ? 0 : where->second;
}

int VyrQelTraceServices::GetCensusTotal()
{
  return static_cast<int>(TheCensus().live.size());
}

std::vector<std::pair<std::string, int>> VyrQelTraceServices::GetCensus()
{
  std::vector<std::pair<std::string, int>> classes;
  for (const auto& [name, count] : TheCensus().counts)
    if (count > 0)
      classes.emplace_back(name, count);
  return classes;
}

void VyrQelTraceServices::DumpCensus()
{
  if (!_Print->IsActive())
    return;
  _Print->TraPrint("Object census: %d live objects\n", GetCensusTotal());
  for (const auto& [name, count] : TheCensus().counts)
    if (count > 0)
      _Print->TraPrint("  %-40s %d\n", name.c_str(), count);
}

VyrUnicodeString VyrQelTraceServices::BuildNLSName(VyrBaseUnknown* object)
{
  if (!object)
    return VyrUnicodeString("NONE");
  if (const auto* named = dynamic_cast<const VyrQelNamedObject*>(object))
    return named->GetDisplayName();
  if (VyrBaseUnknown* host = object->GetExtendedObject())
    if (const auto* named = dynamic_cast<const VyrQelNamedObject*>(host))
      return named->GetDisplayName();
  const char* className = object->IsA();
  return VyrUnicodeString(className ? className : "");
}
