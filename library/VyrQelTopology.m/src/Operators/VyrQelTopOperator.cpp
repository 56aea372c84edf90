/*
 * Carries one topology operation through check, run, record and replay. Execute asks Check, which
 * keeps the verdict of the derived class's InternalCheck, then calls Run and, when that returns 0,
 * Stream. The Stream helpers write into the archive of the operator manager, and RegisterStream
 * hands it the finished record. InitFromStream goes the other way: it binds a topology, takes an
 * archive to read and lets UnStream fetch the operands for a later Execute. SetTopology has to
 * come first, since the manager, the store and the write archive are all reached through the
 * topology.
 */
#include "VyrQelTopOperator.h"

#include "VyrEQelTopologyStream.h"
#include "VyrFillDictionary.h"
#include "VyrIQelTopology.h"
#include "VyrMarshal.h"
#include "VyrQelError.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopOperatorManager.h"
#include "VyrQelTopologicalObject.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

VYR_DEFINE_CLASS(VyrQelTopOperator, VyrIQelTopOperator);

namespace
{
constexpr const char* kCatalog = "VyrQelTopologyErrors";
constexpr const char* kRunFailedKey = "TopologyERR_0101";
}  // namespace

VyrQelTopOperator::VyrQelTopOperator(std::uint32_t operatorNumber) : _OperatorNumber(operatorNumber) {}

// Gives back the two references this class holds, the unreported error and the topology. The store
// and both archives are borrowed and are not released.
VyrQelTopOperator::~VyrQelTopOperator()
{
  if (_PendingError)
    _PendingError->Release();
  if (_Topology)
    _Topology->Release();
}

void VyrQelTopOperator::SetRecordVersions(int current, int defaultVersion)
{
  _RecordVersion = current;
  _DefaultRecordVersion = defaultVersion;
}

// Takes the new reference before dropping the old one, so passing the topology already held cannot
// destroy it in between. A null topology, or one without a manager, leaves the store and the write
// archive null; the operator can then still run, but keeps no record.
void VyrQelTopOperator::SetTopology(VyrIQelTopology* topology)
{
  if (topology)
    topology->AddRef();
  if (_Topology)
    _Topology->Release();
  _Topology = topology;
  _Store = nullptr;
  _WriteArchive = nullptr;
  if (VyrQelTopManager* manager = GetTopologyManager())
  {
    _Store = manager->GetOperatorManager();
    if (_Store)
      _WriteArchive = _Store->GetArchive();
  }
}

VyrQelTopManager* VyrQelTopOperator::GetTopologyManager() const
{
  return _Topology ? _Topology->GetTopologyManager() : nullptr;
}

VyrQelTopManagerAlgorithms* VyrQelTopOperator::GetTopologyManagerAlgorithms() const
{
  return _Topology ? _Topology->GetTopologyManagerAlgorithms() : nullptr;
}

std::uint32_t VyrQelTopOperator::GetMaxStreamNumber() const
{
  return _Store ? _Store->GetMaxStreamNumber() : 0;
}

bool VyrQelTopOperator::IsUnStreamActive() const { return _Store && _Store->GetReplayTable(); }

// Makes the next Check call InternalCheck again and the next item open a new record. The topology,
// the store and the record versions stay as they are.
void VyrQelTopOperator::Reset()
{
  _RecordStarted = 0;
  _CheckState = NotChecked;
  _ReportError = 1;
  _StreamFailed = false;
  if (_PendingError)
  {
    _PendingError->Release();
    _PendingError = nullptr;
  }
}

// May return with _PendingError still null, which is why Execute tests the pointer again after
// each call.
void VyrQelTopOperator::CreateError(const char* key, int severity, const char* text)
{
  // A failure that the host already explained keeps the host's error, and ours is not made.
  if (VyrError* last = VyrError::VyrGetLastError(E_FAIL))
  {
    last->Release();
    return;
  }
  if (_PendingError)
  {
    _PendingError->Release();
    _PendingError = nullptr;
  }
  _PendingError = new VyrQelError(key, kCatalog);
  _PendingError->SetInformationOnErrorType(severity);
  if (text)
    _PendingError->SetNLSDiagnosticParams(1, VyrUnicodeString(text));
}

// Both bounds are included: with 0 and 0 only step 0 passes, and step 1 gives E_FAIL.
HRESULT VyrQelTopOperator::CheckStep(int minimumStep, int maximumStep)
{
  VyrQelTopManager* manager = GetTopologyManager();
  if (!manager)
    return E_FAIL;
  const int step = manager->GetStep();
  return step >= minimumStep && step <= maximumStep ? S_OK : E_FAIL;
}

// The verdict is kept until Reset or InitFromStream clears it. A missing topology is refused
// before that and not remembered, so the same operator can be checked again once it has one.
HRESULT VyrQelTopOperator::Check()
{
  if (!_Topology)
  {
    VyrQelTraceServices::_Print->TraPrint("! No Topology for Operator : %s !\n", IsA());
    return E_INVALIDARG;
  }
  // Covers verdicts above 1. A 2, for example, fails this call but leaves the state at NotChecked,
  // so the next call asks InternalCheck again.
  bool uncachedFailure = false;
  if (_CheckState == NotChecked)
  {
    const HRESULT verdict = InternalCheck();
    if (verdict < 0)
      _CheckState = CheckFailed;
    else if (verdict == 0)
      _CheckState = CheckPassed;
    else if (verdict == 1)
      _CheckState = NothingToDo;
    else
      uncachedFailure = true;
  }
  if (_CheckState == NothingToDo)
    return S_FALSE;
  if (_CheckState == CheckFailed || uncachedFailure)
  {
    VyrQelTraceServices::_Print->TraPrint("\n*** WARNING *** Check FAILED for Operator : %s\n", IsA());
    return VYR_FAIL("the operator's check failed");
  }
  return S_OK;
}

HRESULT VyrQelTopOperator::Execute()
{
  const HRESULT checked = Check();
  // S_FALSE is a success code, so FAILED would let it through to Run; it has to be caught first.
  if (checked == S_FALSE)
    return S_FALSE;
  if (FAILED(checked))
  {
    // During a replay a refused record is the user's business; outside it only the trace stays.
    if (IsUnStreamActive())
    {
      if (_ReportError == 1)
      {
        if (!_PendingError)
          CreateError(kRunFailedKey, 2, IsA());
        if (_PendingError)
        {
          // The error is registered against the topology before our own reference is dropped, and
          // the pointer is cleared so that neither Reset nor the destructor releases it twice.
          _PendingError->Register(_Topology);
          _PendingError->Release();
          _PendingError = nullptr;
        }
      }
      VyrQelTraceServices::Exit("\"Check Operator FAILED\"", 1, __FILE__, __LINE__);
    }
    return checked;
  }

  HRESULT ran = E_FAIL;
  if (_Store && _Store->IsOperatorRunning())
  {
    // Refused without running: the outer run goes on, and nothing is reported against the topology.
    VyrQelTraceServices::_Print->TraPrint("\n*** ERROR *** Operator %s call by another operator\n", IsA());
    return E_FAIL;
  }
  if (_Store)
  {
    // The flag is raised just around Run, so an operator on the same store that is executed from
    // inside Run is turned away by the test above. Without a store there is no such guard.
    _Store->SetOperatorRunning(true);
    ran = Run();
    _Store->SetOperatorRunning(false);
  }
  else
  {
    ran = Run();
  }

  if (ran < 0)
  {
    VyrQelTraceServices::_Print->TraPrint("\n*** ERROR *** Run FAILED for Operator : %s\n", IsA());
    if (!_PendingError)
      CreateError(kRunFailedKey, 2, IsA());
    if (_PendingError)
    {
      _PendingError->Register(_Topology);
      _PendingError->Release();
      _PendingError = nullptr;
    }
    VyrQelTraceServices::Exit("\"Run Operator FAILED\"", 1, __FILE__, __LINE__);
    return ran;
  }
  // A positive result such as S_FALSE goes to the caller unchanged, and no record is written for
  // it.
  if (ran > 0)
    return ran;

  // The first item streamed opens the record by way of BeginItem. An operator that streams nothing
  // gets its record from the InitStream call below, holding the operator number alone. Execute
  // does not clear _RecordStarted, so Reset belongs between two runs of one object.
  Stream();
  if (!_RecordStarted)
    InitStream();
  // A record with a missing operand would shift every later item of a replay: keep it out.
  if (_StreamFailed)
    return VyrQelTraceServices::QelLogError(__FILE__, __LINE__,
                                            "\"Record not stored: an operand is missing or has no stream number\"",
                                            E_FAIL);
  if (_Store && _WriteArchive)
    return _Store->RegisterStream(_WriteArchive);
  return S_OK;
}

// Clears the same state as Reset, then reads the operands. The load operator's UnStream starts at
// the version, so the archive must already stand past the operator number that InitStream wrote.
HRESULT VyrQelTopOperator::InitFromStream(VyrIQelTopology* topology, VyrMarshal* archive)
{
  if (!topology || !archive)
    return E_FAIL;
  SetTopology(topology);
  _ReadArchive = archive;
  _RecordStarted = 0;
  _CheckState = NotChecked;
  _ReportError = 1;
  _StreamFailed = false;
  if (_PendingError)
  {
    _PendingError->Release();
    _PendingError = nullptr;
  }
  return UnStream();
}

void VyrQelTopOperator::InitStream()
{
  // Set even without an archive, so BeginItem does not come back here for each item while the
  // operands are still being checked.
  _RecordStarted = 1;
  if (!_WriteArchive)
    return;
  _WriteArchive->CloseArchiving();
  _WriteArchive->OpenArchiving();
  const std::int32_t number = static_cast<std::int32_t>(_OperatorNumber);
  _WriteArchive->WriteInt32(number);
}

void VyrQelTopOperator::StreamOperatorVersion()
{
  const int version = _RecordVersion;
  StreamInt(&version);
}

// A null item spoils the whole record, not just itself: later items may still be written, but
// Execute sees _StreamFailed and does not register the result. True does not promise an archive,
// so callers test for one themselves.
bool VyrQelTopOperator::BeginItem(const void* item)
{
  if (!item)
  {
    _StreamFailed = true;
    return false;
  }
  if (!_RecordStarted)
    InitStream();
  return true;
}

void VyrQelTopOperator::StreamShort(const short* value)
{
  if (BeginItem(value) && _WriteArchive)
    _WriteArchive->WriteInt16(*value);
}

void VyrQelTopOperator::StreamInt(const int* value)
{
  if (BeginItem(value) && _WriteArchive)
    _WriteArchive->WriteInt32(*value);
}

void VyrQelTopOperator::StreamUnsignedInt(const unsigned* value)
{
  if (BeginItem(value) && _WriteArchive)
    _WriteArchive->WriteUInt32(*value);
}

void VyrQelTopOperator::StreamDouble(const double* value)
{
  if (BeginItem(value) && _WriteArchive)
    _WriteArchive->WriteDouble(*value);
}

// An operand is stored as its tag, which UnStreamTopObject turns back into an object. Tag 0 means
// it has no number, so nothing is written and the record is given up.
void VyrQelTopOperator::StreamTopObject(const VyrQelTopologicalObject* object)
{
  if (!BeginItem(object))
    return;
  const unsigned number = object->GetTag();
  if (number == 0)
  {
    VyrQelTraceServices::_Print->TraPrint("\n** ERROR ** %s : Stream NULL OperandNumber for %s \n", IsA(),
                                          object->IsA());
    object->Dump();
    _StreamFailed = true;
    return;
  }
  if (_WriteArchive)
    _WriteArchive->WriteUInt32(number);
}

// Streams older than minimumFormat have no version item, and reading one would swallow the operand
// that follows. The load operator passes 4, so a format 3 stream gets the default version and its
// first integer stays for _Reserved.
void VyrQelTopOperator::UnStreamOperatorVersion(int minimumFormat)
{
  VyrEQelTopologyStream* replay = _Store ? _Store->GetReplayTable() : nullptr;
  if (!replay || replay->GetFormatVersion() < minimumFormat)
  {
    _RecordVersion = _DefaultRecordVersion;
    return;
  }
  _RecordVersion = UnStreamInt();
}

// A failed read and a stored -1 look the same to the caller. The int and double readers follow the
// same convention, and the unsigned one returns 0xFFFFFFFF.
short VyrQelTopOperator::UnStreamShort()
{
  std::int16_t value = -1;
  if (!_ReadArchive || !_ReadArchive->ReadInt16(value))
    return -1;
  return value;
}

int VyrQelTopOperator::UnStreamInt()
{
  std::int32_t value = -1;
  if (!_ReadArchive || !_ReadArchive->ReadInt32(value))
    return -1;
  return value;
}

unsigned VyrQelTopOperator::UnStreamUnsignedInt()
{
  std::uint32_t value = 0xFFFFFFFF;
  if (!_ReadArchive || !_ReadArchive->ReadUInt32(value))
    return 0xFFFFFFFF;
  return value;
}

double VyrQelTopOperator::UnStreamDouble()
{
  double value = -1.0;
  if (!_ReadArchive || !_ReadArchive->ReadDouble(value))
    return -1.0;
  return value;
}

// Returns null both when the number cannot be read and when the store does not know it; just the
// second case is traced.
VyrQelTopologicalObject* VyrQelTopOperator::UnStreamTopObject()
{
  std::uint32_t number = 0;
  if (!_Store || !_ReadArchive || !_ReadArchive->ReadUInt32(number))
    return nullptr;
  VyrQelTopologicalObject* object = _Store->GetObjectFromStreamNumber(number);
  if (!object)
    VyrQelTraceServices::_Print->TraPrint(
        "\n********* ERROR ********* Invalid Operand Number %d for Unstream of Operator : %s\n",
        static_cast<int>(number), IsA());
  return object;
}

// The result tells a failed read from a genuine count of 0, as count is 0 in both cases. Values
// above 0x7FFFFFFF are refused because they would turn negative as an int.
bool VyrQelTopOperator::UnStreamCount(std::uint32_t bytesPerItem, int& count)
{
  count = 0;
  std::uint32_t read = 0;
  if (!_ReadArchive || !_ReadArchive->ReadCount(bytesPerItem, read) || read > 0x7FFFFFFFu)
    return false;
  count = static_cast<int>(read);
  return true;
}
