// Trace channels, the developer log of failures and the object census of the meshing code.
//
// Channels: `_Print` (general traces and dumps), `_MshRef` (mesh reference records), `_Ref`,
// `_Perfo` (performance), `_Exit` (failures met on the way out of an operation) and `_Stats`
// (statistics tables, null until the host switches statistics on). Every channel is off until the
// host or the environment switches it on; an off channel costs one test. Trace types (IsTraceActive)
// are numbers the code tests before costly dumps; the environment variable "VyrQelTraceTypes" lists
// those to switch on ("1,5,6"), and "VyrQelTrace" switches every channel on.
//
// The census counts live objects by class name: constructors register (kind 1) and destructors
// unregister (kind 2), so a test can check that the census returns to its start.
#pragma once

#include "VyrResult.h"
#include "VyrUnicodeString.h"

#include <string>
#include <utility>
#include <vector>

class VyrBaseUnknown;
class VyrQelStatsTraces;
class VyrTrace;

class VyrQelTraceServices
{
public:
  static VyrTrace* _Print;
  static VyrTrace* _MshRef;
  static VyrTrace* _Ref;
  static VyrTrace* _Perfo;
  static VyrTrace* _Exit;
  static VyrQelStatsTraces* _Stats;

  // Writes "file(line): text" with the result code to the developer log and returns the code. The
  // usual way to leave a function with a failure: `return VyrQelTraceServices::QelLogError(...)`.
  static HRESULT QelLogError(const char* file, int line, const char* text, HRESULT hr);
  // Writes a failure met on the way out of an operation to the exit channel and the developer log;
  // the level grades it (1 failure, 2 warning).
  static void Exit(const char* text, int level, const char* file, int line);

  static bool IsTraceActive(int type);
  static void SetTraceActive(int type, bool active);
  // Switches every channel on or off (not the statistics).
  static void SetAllChannelsActive(bool active);
  // Creates the statistics tables (active) or deletes them.
  static void SetStatisticsActive(bool active);

  // The census. kind 1 registers the object under the class name, kind 2 unregisters it; any other
  // kind is ignored. Unregistering an object that is not registered is logged and ignored.
  static void RegisterObject(int kind, const void* object, const char* className);
  // Live objects of a class, and of every class.
  static int GetCensusCount(const char* className);
  static int GetCensusTotal();
  // (class name, count) of every class with live objects, by class name.
  static std::vector<std::pair<std::string, int>> GetCensus();
  // Writes the census to the print channel.
  static void DumpCensus();

  // The display name of an object for messages: its own display name when it gives one
  // (VyrQelNamedObject), else its class name; "NONE" for null.
  static VyrUnicodeString BuildNLSName(VyrBaseUnknown* object);
};

// Registers an object in the census for the life of a member: put one in a class to count it.
class VyrQelCensusEntry
{
public:
  VyrQelCensusEntry(const void* object, const char* className) : _object(object), _className(className)
  {
    VyrQelTraceServices::RegisterObject(1, _object, _className);
  }
  ~VyrQelCensusEntry() { VyrQelTraceServices::RegisterObject(2, _object, _className); }
  VyrQelCensusEntry(const VyrQelCensusEntry&) = delete;
  VyrQelCensusEntry& operator=(const VyrQelCensusEntry&) = delete;

private:
  const void* _object;
  const char* _className;
};

// QelLogError with this source file and line.
#define VYR_QEL_LOG_ERROR(text, hr) VyrQelTraceServices::QelLogError(__FILE__, __LINE__, text, hr)
