// The marking keys and work locks that the manager keeps for each dimension.
#include "VyrQelTopManager.h"

#include "VyrQelTraceServices.h"

namespace
{
constexpr std::uint32_t kLastKey = 4294967294u;  // keys run from 1 to this value

int Index(VyrQelTopologicalDimension dimension) { return static_cast<int>(dimension); }

bool IsValid(VyrQelTopologicalDimension dimension)
{
  // Checked before _Keys is indexed, as the dimension is used directly as the array index.
  return Index(dimension) >= 0 && Index(dimension) < kVyrQelTopNumberOfDimensions;
}

bool HasChain(VyrQelTopologicalDimension dimension)
{
  // The two contour dimensions have keys and locks like the others but are refused by the methods
  // that walk a chain of objects.
  return IsValid(dimension) && dimension != VyrQelTopologicalDimension::FaceContour &&
         dimension != VyrQelTopologicalDimension::DomainContour;
}
}  // namespace

// Each dimension has two pools, so two markings can be under way at once. The first reservation
// takes pool 0 and a second one, nested in it, pool 1; a third logs an error and still returns the
// next key of pool 1.
unsigned VyrQelTopManager::SetKeyReserved(VyrQelTopologicalDimension dimension)
{
  if (!IsValid(dimension))
  {
    VYR_QEL_LOG_ERROR("\"Invalid dimension Key\"", E_FAIL);
    return 0;
  }
  KeyPools& keys = _Keys[Index(dimension)];
  keys.current = 0;
  if (keys.reserved[0])
  {
    if (keys.reserved[1])
      VYR_QEL_LOG_ERROR("\"Key already reserved\"", E_FAIL);
    keys.current = 1;
  }
  std::uint32_t& counter = keys.counters[keys.current];
  // The counter restarts before it is incremented, so 4294967294 is followed by 1. Zero is never
  // handed out as a key and can stand for an invalid dimension.
  if (counter >= kLastKey)
    counter = 0;
  keys.reserved[keys.current] = 1;
  return ++counter;
}

void VyrQelTopManager::SetKeyReleased(VyrQelTopologicalDimension dimension)
{
  if (!IsValid(dimension))
  {
    VYR_QEL_LOG_ERROR("\"Invalid dimension Key\"", E_FAIL);
    return;
  }
  KeyPools& keys = _Keys[Index(dimension)];
  if (keys.reserved[keys.current])
    keys.reserved[keys.current] = 0;
  else
    VYR_QEL_LOG_ERROR("\"Freeing not reserved key\"", E_FAIL);
  // Releases go in reverse order of reservation. With pools 0 and 1 reserved, the first release
  // frees pool 1 and makes pool 0 current again, so the outer marking finds its own key through
  // GetCurrentKey; the second frees pool 0.
  keys.current = 0;
}

unsigned VyrQelTopManager::GetCurrentKey(VyrQelTopologicalDimension dimension, int& pool) const
{
  if (!IsValid(dimension))
  {
    VYR_QEL_LOG_ERROR("\"Invalid dimension Key\"", E_FAIL);
    return 0;
  }
  // The counter is returned whether or not the pool is reserved; IsKeyReserved tells that. For an
  // invalid dimension, pool is left unwritten.
  const KeyPools& keys = _Keys[Index(dimension)];
  pool = keys.current;
  return keys.counters[keys.current];
}

int VyrQelTopManager::GetCurrentKeyPool(VyrQelTopologicalDimension dimension) const
{
  if (!IsValid(dimension))
  {
    VYR_QEL_LOG_ERROR("\"Invalid dimension Key\"", E_FAIL);
    return 0;
  }
  return _Keys[Index(dimension)].current;
}

int VyrQelTopManager::IsKeyReserved(VyrQelTopologicalDimension dimension) const
{
  if (!IsValid(dimension))
  {
    VYR_QEL_LOG_ERROR("\"Invalid dimension Key\"", E_FAIL);
    return 0;
  }
  const KeyPools& keys = _Keys[Index(dimension)];
  return keys.reserved[keys.current];
}

HRESULT VyrQelTopManager::InitTopObjectWorkAsInt(VyrQelTopologicalDimension dimension, std::int64_t value)
{
  if (!HasChain(dimension))
    return E_FAIL;
  if (IsTopObjectWorkLocked(dimension))
    return VYR_QEL_LOG_ERROR("\"Topological Object Work already Locked\"", E_FAIL);
  // The lock is still held on return. The caller must call UnlockTopObjectWork when done with the
  // values, or the next initialisation of this dimension fails.
  LockTopObjectWork(dimension);
  for (VyrQelTopologicalObject* object = GetFirstObject(dimension); object; object = object->GetNext())
    object->SetWorkAsInt(value);
  return S_OK;
}

HRESULT VyrQelTopManager::InitTopObjectWorkAsPtr(VyrQelTopologicalDimension dimension, void* pointer)
{
  if (!HasChain(dimension))
    return E_FAIL;
  // Integers and pointers share one lock per dimension, so work initialised as integers also
  // blocks this method until it is unlocked.
  if (IsTopObjectWorkLocked(dimension))
    return VYR_QEL_LOG_ERROR("\"Topological Object Work already Locked\"", E_FAIL);
  LockTopObjectWork(dimension);
  for (VyrQelTopologicalObject* object = GetFirstObject(dimension); object; object = object->GetNext())
    object->SetWorkAsPtr(pointer);
  return S_OK;
}

void VyrQelTopManager::LockTopObjectWork(VyrQelTopologicalDimension dimension)
{
  if (IsValid(dimension))
    _Keys[Index(dimension)].workLocked = 1;
}

void VyrQelTopManager::UnlockTopObjectWork(VyrQelTopologicalDimension dimension)
{
  if (IsValid(dimension))
    _Keys[Index(dimension)].workLocked = 0;
}

unsigned char VyrQelTopManager::IsTopObjectWorkLocked(VyrQelTopologicalDimension dimension) const
{
  return IsValid(dimension) ? _Keys[Index(dimension)].workLocked : 0;
}
