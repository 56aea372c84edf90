// The operator record store of one topology: the archive into which operators write their records,
// the chain of stored records in execution order, and the stream-number counter that numbers the
// topological objects (1, 2, 3 ... in creation order, never reused).
//
// It lends a replay the place of its stream-number table (the topology stream component being
// replayed) and holds the body table that lets replayed operators find the CAD cells of external
// specifications. The topology manager creates one when it is initialised. The topology stream
// writer reads the chain, the counter and the record count; the memento changes them on undo and
// redo through the setters below.
#pragma once

#include "VyrResult.h"

#include <cstdint>
#include <memory>

class VyrBaseUnknown;
class VyrEQelTopologyStream;
class VyrIQelMeshPart;
class VyrMarshal;
class VyrQelTopBodyTable;
class VyrQelTopManager;
class VyrQelTopOperStream;
class VyrQelTopologicalObject;

class VyrQelTopOperatorManager
{
public:
  explicit VyrQelTopOperatorManager(VyrQelTopManager* manager);
  virtual ~VyrQelTopOperatorManager();
  VyrQelTopOperatorManager(const VyrQelTopOperatorManager&) = delete;
  VyrQelTopOperatorManager& operator=(const VyrQelTopOperatorManager&) = delete;

  // Appends the record held by archive; E_FAIL for null or without manager.
  HRESULT RegisterStream(VyrMarshal* archive);
  // The next stream number for object (0 for null or without manager); reported to the memento and
  // entered in the replay table during a replay.
  std::uint32_t CreateStreamNumber(VyrQelTopologicalObject* object);
  VyrQelTopologicalObject* GetObjectFromStreamNumber(std::uint32_t number) const;
  void SetObjectFromStreamNumber(std::uint32_t number, VyrQelTopologicalObject* object);
  HRESULT SetMaxStreamNumber(std::uint32_t number);
  // Builds the body table before a replay; S_FALSE without specifications and parent geometry.
  HRESULT CollectExternalSpecGeometries(VyrIQelMeshPart* meshPart, VyrBaseUnknown* specificationHolder);

  VyrMarshal* GetArchive() const { return _Archive.get(); }
  VyrQelTopOperStream* GetFirstRecord() const { return _FirstRecord; }
  VyrQelTopOperStream* GetLastRecord() const { return _LastRecord; }
  void SetFirstRecord(VyrQelTopOperStream* record) { _FirstRecord = record; }
  void SetLastRecord(VyrQelTopOperStream* record) { _LastRecord = record; }
  // The replay in progress, or null.
  VyrEQelTopologyStream* GetReplayTable() const { return _ReplayTable; }
  void SetReplayTable(VyrEQelTopologyStream* table) { _ReplayTable = table; }
  VyrQelTopBodyTable* GetBodyTable() const { return _BodyTable.get(); }
  VyrQelTopManager* GetTopManager() const { return _Manager; }
  std::uint32_t GetMaxStreamNumber() const { return _MaxStreamNumber; }
  std::uint32_t GetRecordCount() const { return _RecordCount; }
  void SetRecordCount(std::uint32_t count) { _RecordCount = count; }
  // The nested-run guard of the operators.
  bool IsOperatorRunning() const { return _OperatorRunning != 0; }
  void SetOperatorRunning(bool running) { _OperatorRunning = running ? 1 : 0; }

private:
  std::unique_ptr<VyrMarshal> _Archive;
  VyrQelTopOperStream* _FirstRecord = nullptr;  // owned chain
  VyrQelTopOperStream* _LastRecord = nullptr;
  VyrEQelTopologyStream* _ReplayTable = nullptr;  // not owned
  std::unique_ptr<VyrQelTopBodyTable> _BodyTable;
  VyrQelTopManager* _Manager = nullptr;
  std::uint32_t _MaxStreamNumber = 0;
  std::uint32_t _RecordCount = 0;
  std::int32_t _OperatorRunning = 0;
};
