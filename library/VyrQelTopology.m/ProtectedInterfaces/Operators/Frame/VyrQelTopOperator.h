// The base of every numbered topology operator: an edit of the virtual topology that is checked
// once, run, and recorded as an operator record in the topology's record store, so that the
// topology can be rebuilt by replaying the records and undone edit by edit.
//
// A concrete operator gives InternalCheck (0 can run, 1 nothing to do, negative must not run), Run
// (0 done, positive nothing changed, negative failed), Stream (writes its record version and
// operands) and UnStream (reads exactly what Stream wrote for the record version in force). The
// modifier fills an operator through its setter, which calls Reset so that each use is checked
// afresh; the replay creates it by late type "VyrQelTopOperator%3.3d" and calls InitFromStream,
// then Execute. A run from inside another operator's run is refused. A failed run (and, during a
// replay, a failed check) reports "TopologyERR_0101" unless the operator prepared its own error.
//
// A record is: operator number (4 bytes), record version (4 bytes), then the operands, each one
// archive item: shorts 2 bytes, ints and unsigned ints 4, doubles 8, objects their 4-byte stream
// number. A read item of another length gives -1 (0xFFFFFFFF, -1.0, no object).
#pragma once

#include "VyrIQelTopOperator.h"

#include <cstdint>

class VyrIQelTopology;
class VyrMarshal;
class VyrQelError;
class VyrQelTopManager;
class VyrQelTopManagerAlgorithms;
class VyrQelTopOperatorManager;
class VyrQelTopologicalObject;

class VyrQelTopOperator : public VyrIQelTopOperator
{
  VYR_DECLARE_CLASS(VyrQelTopOperator)

public:
  // The cached verdict of InternalCheck.
  enum CheckState : std::uint16_t {
    NotChecked = 0,
    CheckPassed = 1,
    NothingToDo = 2,
    CheckFailed = 3,
  };

  // The operator's own operations, in slot order after InitFromStream and Execute.
  HRESULT InitFromStream(VyrIQelTopology* topology, VyrMarshal* archive) override;
  HRESULT Execute() override;
  virtual void Stream() = 0;
  virtual HRESULT UnStream() = 0;
  virtual HRESULT InternalCheck() = 0;
  virtual HRESULT Run() = 0;

  // 0 passed, 1 nothing to do, E_FAIL failed, E_INVALIDARG without topology.
  HRESULT Check();
  // S_OK when the manager's step lies in [minimumStep, maximumStep].
  HRESULT CheckStep(int minimumStep, int maximumStep);
  // Prepares the pending error of catalog "VyrQelTopologyErrors"; text, when given, is its argument.
  void CreateError(const char* key, int severity, const char* text);
  void Reset();
  // Binds the topology (referenced), its store and the store's archive; null only unbinds.
  void SetTopology(VyrIQelTopology* topology);
  VyrIQelTopology* GetTopology() const { return _Topology; }
  VyrQelTopManager* GetTopologyManager() const;
  VyrQelTopManagerAlgorithms* GetTopologyManagerAlgorithms() const;
  std::uint32_t GetMaxStreamNumber() const;
  bool IsUnStreamActive() const;
  std::uint32_t GetOperatorNumber() const { return _OperatorNumber; }
  int GetRecordVersion() const { return _RecordVersion; }
  void SetReportError(bool report) { _ReportError = report ? 1 : 0; }

  // Record writing. The record opens on the first item. A null address writes nothing, and the
  // record is then not stored (Execute answers the failure).
  void InitStream();
  void StreamOperatorVersion();
  void StreamShort(const short* value);
  void StreamInt(const int* value);
  void StreamUnsignedInt(const unsigned* value);
  void StreamDouble(const double* value);
  // A null object or one without stream number is not written, and the record is not stored.
  void StreamTopObject(const VyrQelTopologicalObject* object);

  // Record reading. The version is read only from streams of format version minimumFormat or more;
  // older streams take the default record version.
  void UnStreamOperatorVersion(int minimumFormat);
  short UnStreamShort();
  int UnStreamInt();
  unsigned UnStreamUnsignedInt();
  double UnStreamDouble();
  VyrQelTopologicalObject* UnStreamTopObject();
  // A count of items that follow, each at least bytesPerItem bytes of the record: false (count 0)
  // when it is missing, negative or more than the record can hold.
  bool UnStreamCount(std::uint32_t bytesPerItem, int& count);

protected:
  explicit VyrQelTopOperator(std::uint32_t operatorNumber);
  ~VyrQelTopOperator() override;

  // Set by the derived constructor.
  void SetRecordVersions(int current, int defaultVersion);
  // Whether the last Stream* item failed (an operand that cannot be written).
  bool HasStreamFailed() const { return _StreamFailed; }

private:
  // Whether an item can go into the record, which it starts when needed: false for a missing item,
  // which fails the stream, since the items after it would be read out of place.
  bool BeginItem(const void* item);

  VyrIQelTopology* _Topology = nullptr;  // referenced
  VyrQelTopOperatorManager* _Store = nullptr;
  int _RecordVersion = 0;
  int _DefaultRecordVersion = 0;
  std::uint16_t _ReportError = 1;
  VyrMarshal* _WriteArchive = nullptr;
  VyrMarshal* _ReadArchive = nullptr;
  VyrQelError* _PendingError = nullptr;  // owned until registered
  std::uint32_t _OperatorNumber = 0;
  std::uint16_t _RecordStarted = 0;
  std::uint16_t _CheckState = NotChecked;
  bool _StreamFailed = false;
};

// The frame of a concrete operator class, in its header: meta-object and class name.
#define VYR_QEL_TOP_OPERATOR(Class) VYR_DECLARE_CLASS(Class)
