// The debugger that a host may set on a studio or a thin-area manager to follow and steer meshing.
//
// The meshing code reads and writes the debugger's options, polls it for its requests (Poll fills a
// record with them) and tells it what it did (Notify). This base keeps the options and the requests
// that the host sets and records nothing else; a host derives from it to show or log the events.
#pragma once

#include "VyrQelDebugEvent.h"
#include "VyrQelDebugOptions.h"
#include "VyrResult.h"

class VyrQelDebugger
{
public:
  virtual ~VyrQelDebugger() = default;

  virtual HRESULT GetOptions(VyrQelDebugOptions& options) const;
  virtual HRESULT SetOptions(const VyrQelDebugOptions& options);
  // Writes the debugger's current requests (box and stop) into the record.
  virtual HRESULT Poll(VyrQelDebugEvent& record);
  // Receives an event; the base counts them.
  virtual HRESULT Notify(const VyrQelDebugEvent& record);

  // What a host uses to steer.
  void RequestBoxes(bool on) { _boxRequest = on ? 1 : 0; }
  void RequestStop(bool on) { _stopRequest = on ? 1 : 0; }
  int GetNumberOfEvents() const { return _events; }

private:
  VyrQelDebugOptions _options;
  std::int16_t _boxRequest = 0;
  std::int16_t _stopRequest = 0;
  int _events = 0;
};
