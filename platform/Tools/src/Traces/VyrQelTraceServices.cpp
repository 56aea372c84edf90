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
#include <unordered_map>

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

struct Census
{
  std::map<std::string, int> counts;                   // by class name, for a repeatable dump
  // The live objects, each under every class name it registered: a class and its base may both
  // count the same object, which then stands once under each name.
  std::set<std::pair<const void*, std::string>> names;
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
  const std::pair<const void*, std::string> key(object, className ? className : "");
  if (kind == 1)
  {
    // An address reused under the same name without its unregistration: the earlier object is taken
    // as gone, so the count does not grow.
    if (census.names.insert(key).second)
      ++census.counts[key.second];
    return;
  }
  const auto where = census.names.find(key);
  if (where == census.names.end())
  {
    QelLogError(__FILE__, __LINE__, "\"Unregistering an object that is not registered\"", E_UNEXPECTED);
    return;
  }
  if (--census.counts[key.second] == 0)
    census.counts.erase(key.second);
  census.names.erase(where);
}

int VyrQelTraceServices::GetCensusCount(const char* className)
{
  const Census& census = TheCensus();
  const auto where = census.counts.find(className ? className : "");
  return where == census.counts.end() ? 0 : where->second;
}

int VyrQelTraceServices::GetCensusTotal()
{
  return static_cast<int>(TheCensus().names.size());
}

std::vector<std::pair<std::string, int>> VyrQelTraceServices::GetCensus()
{
  const Census& census = TheCensus();
  return {census.counts.begin(), census.counts.end()};
}

void VyrQelTraceServices::DumpCensus()
{
  if (!_Print->IsActive())
    return;
  _Print->TraPrint("Object census: %d live objects\n", GetCensusTotal());
  for (const auto& [name, count] : TheCensus().counts)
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
