// The debugger that a host may set on a studio or a thin-area manager to follow and steer meshing.
//
// The meshing code reads and writes the debugger's options, polls it for its requests (Poll fills a
// record with them), tells it what it did (Notify) and acknowledges a stop it obeyed (Acknowledge).
// This base keeps the options and the requests that the host sets and records nothing else; a host
// derives from it to show or log the events.
//
// A debugger starts with one reference, its creator's. Whoever keeps it (a studio, a thin-area
// manager) takes a reference with AddRef and gives it back with Release; the last Release deletes
// it. A debugger the host keeps on the stack is never released to zero, since the host's own
// reference stays.
#pragma once

#include "VyrQelDebugEvent.h"
#include "VyrQelDebugOptions.h"
#include "VyrResult.h"

#include <cstdint>

class VyrQelDebugger
{
public:
  // The answers that Poll sets in a record's flags.
  enum Answer : std::uint32_t {
    SimplifyAnswer = 0x100,  // run the topology simplification
    StopAnswer = 0x4000,     // stop before the next step
  };

  VyrQelDebugger() = default;
  VyrQelDebugger(const VyrQelDebugger&) = delete;
  VyrQelDebugger& operator=(const VyrQelDebugger&) = delete;
  virtual ~VyrQelDebugger() = default;

  std::uint32_t AddRef();
  std::uint32_t Release();

  virtual HRESULT GetState(VyrQelDebugOptions& options) const;
  virtual HRESULT SetState(const VyrQelDebugOptions& options);
  // Writes the debugger's current requests into the record: the box and stop fields, and in the
  // flags the simplify and stop answers (each set or cleared).
  virtual HRESULT Poll(VyrQelDebugEvent& record);
  // Receives an event; the base counts them.
  virtual HRESULT Notify(const VyrQelDebugEvent& record);
  // Receives the record of a stop that the caller obeyed; the base counts them.
  virtual HRESULT Acknowledge(const VyrQelDebugEvent& record);

  // What a host uses to steer.
  void RequestBoxes(bool on) { _boxRequest = on ? 1 : 0; }
  void RequestStop(bool on) { _stopRequest = on ? 1 : 0; }
  void RequestSimplification(bool on) { _simplifyRequest = on; }
  int GetNumberOfEvents() const { return _events; }
  int GetNumberOfAcknowledgements() const { return _acknowledgements; }

private:
  VyrQelDebugOptions _options;
  std::int16_t _boxRequest = 0;
  std::int16_t _stopRequest = 0;
  bool _simplifyRequest = false;
  int _events = 0;
  int _acknowledgements = 0;
  std::uint32_t _references = 1;
};
