// The stream component of a topology: it saves a built topology into the mesh part's "Topology"
// stream (a versioned header, the table of the active objects and the operator records in
// execution order) and replays it, record by record, on the next request.
//
// Counts read from a stream are bounded by the bytes that are left; a stream that is absent,
// empty, unreadable, or written for another parameter set or rules text has status 2 (not usable);
// a replay that stops on a failing record has status 1 and leaves the topology partly restored.
#pragma once

#include "VyrIQelStreamComponent.h"

#include <cstdint>
#include <memory>
#include <vector>

class VyrIQelTopology;
class VyrMarshal;
class VyrQelTopManager;
class VyrQelTopologicalObject;
class VyrQelTopologyStreamResult;

// The format versions of the topology stream; every stream is written in the current one.
enum class VyrQelTopologyStreamVersion : std::int32_t {
  RecordVersions = 4,     // records carry their own version
  RulesText = 5,          // rules text stored
  ParameterSetIndex = 6,  // parameter set index stored
  SoftwareConfiguration = 7,
  ObjectTable = 8,
  TopologyVersion = 9,
  EdgeLengths = 10,  // object table entries carry the edge length
  Current = 10,
};

class VyrEQelTopologyStream : public VyrIQelStreamComponent
{
  VYR_DECLARE_CLASS(VyrEQelTopologyStream)

public:
  VyrEQelTopologyStream();
  ~VyrEQelTopologyStream() override;

  // VyrIQelStreamComponent
  HRESULT CheckStream(VyrIQelStreamAccess* stream, VyrQelStreamStatus& status) override;
  HRESULT UnStream(VyrIQelStreamAccess* stream, VyrQelStreamStatus& status) override;
  HRESULT Stream(VyrIQelStreamAccess* stream, VyrQelStreamStatus& status) override;
  HRESULT SetSourceObject(VyrBaseUnknown* object, int flag) override;  // E_NOTIMPL
  HRESULT ResetSource() override;                                      // E_NOTIMPL
  HRESULT UnStreamSoftwareConfiguration(VyrIQelStreamAccess* stream) override;
  HRESULT UnStreamResult(VyrIQelStreamAccess* stream, VyrQelStreamStatus& status) override;
  unsigned GetStreamTopologyVersion(VyrIQelStreamAccess* stream) override;

  // Replays records operator records, written under formatVersion, read in sequence from archive
  // into topology: an operator of each record's late type reads its record and executes. The
  // objects they create are entered in the table under their stream numbers, up to highest. Undo
  // is suspended meanwhile. The result of the first record that fails to read or run, which ends
  // the replay; else S_OK.
  HRESULT ReplayRecords(VyrIQelTopology* topology, VyrMarshal& archive, std::int32_t formatVersion,
                        std::uint32_t highest, std::uint32_t records);

  // The table of replayed objects (stream numbers from 1): empty, with room for capacity of them.
  void PrepareStreamedObjects(std::uint32_t capacity);
  // The object takes the entry after the last counted one. E_FAIL when the table is full.
  HRESULT AddStreamedObject(VyrQelTopologicalObject* object);
  VyrQelTopologicalObject* GetStreamedObject(unsigned number) const;
  void SetStreamedObject(unsigned number, VyrQelTopologicalObject* object);
  // The table counts count entries, at most its capacity: an undo during a replay lowers the
  // stream numbers, so that the next object replaces the first entry undone, and a redo raises them.
  void SetNumberOfStreamedObjects(unsigned count);
  // The format version of the stream last read (0 on a new component).
  std::int32_t GetFormatVersion() const { return _FormatVersion; }

private:
  HRESULT StreamResult(std::int32_t version, VyrMarshal& archive);
  HRESULT ReadObjectTable(std::int32_t version, VyrMarshal& archive);
  VyrQelTopManager* GetTopManager();
  // Whether the topology asked for its saved stream to be dropped; the request is then cleared.
  bool TakeStreamInvalidation();
  // Opens archive on the stream when it may be reused as it is (status 2 so far); else false, with
  // status and result what the caller answers.
  bool OpenReusableStream(VyrIQelStreamAccess* stream, VyrQelStreamStatus& status, VyrMarshal& archive,
                          HRESULT& result);

  std::vector<VyrQelTopologicalObject*> _StreamedObjects;  // entry n - 1 holds stream number n
  std::uint32_t _TableCount = 0;
  std::uint32_t _TableCapacity = 0;
  std::int32_t _FormatVersion = 0;
  std::unique_ptr<VyrQelTopologyStreamResult> _StreamResult;
};
