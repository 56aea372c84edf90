// The errors manager of the topology meshers: failure records by partition tag.
#include "VyrEQelAdvancedMesherErrorsManager.h"

#include "VyrFillDictionary.h"

VYR_DEFINE_EXTENSION(VyrEQelAdvancedMesherErrorsManager, VyrIQelAdvancedMesherErrorsManager,
                     "VyrQelTopologyMesher");
VYR_REGISTER_BOA(VyrIQelAdvancedMesherErrorsManager, VyrEQelAdvancedMesherErrorsManager);

namespace
{
// Positions in the array count from 1, as the loops over it do, and each entry is an untyped
// pointer that has to be cast back.
VyrQelAdvancedMesherError* Record(const VyrQelArrayOfPtr& errors, int index)
{
  return static_cast<VyrQelAdvancedMesherError*>(errors[index]);
}
}  // namespace

VyrEQelAdvancedMesherErrorsManager::VyrEQelAdvancedMesherErrorsManager() = default;

// The array holds bare pointers, so the records have to be deleted here before the array itself
// goes.
VyrEQelAdvancedMesherErrorsManager::~VyrEQelAdvancedMesherErrorsManager() { RemoveAllErrors(); }

HRESULT VyrEQelAdvancedMesherErrorsManager::AddError(int id, int type, int level, const double position[3])
{
  // A non-zero id names at most one record: adding id 7 twice keeps the second one alone, while
  // two records added with id 0 both stay.
  if (id != 0)
    RemoveError(id);
  auto* error = new VyrQelAdvancedMesherError();
  for (int i = 0; i < 3; ++i)
    error->Position[i] = position ? position[i] : 0.0;
  error->Type = type;
  error->Level = level;
  error->Id = id;
  return _errors.Append(error);
}

HRESULT VyrEQelAdvancedMesherErrorsManager::RemoveError(int id)
{
  // The search stops at the first match, and an unknown id is no error. Called with 0, it removes
  // just the first of the records that have no id.
  for (int i = 1; i <= _errors.Size(); ++i)
    if (Record(_errors, i)->Id == id)
    {
      // The delete comes first because the position no longer leads to this record once it is
      // removed.
      delete Record(_errors, i);
      _errors.RemovePosition(i);
      return S_OK;
    }
  return S_OK;
}

HRESULT VyrEQelAdvancedMesherErrorsManager::RemoveAllErrors()
{
  for (int i = 1; i <= _errors.Size(); ++i)
    delete Record(_errors, i);
  _errors.RemoveAll();
  return S_OK;
}

// Copies the record out, so the caller keeps no pointer into the manager. An unknown id gives
// false with every output set to zero.
bool VyrEQelAdvancedMesherErrorsManager::GetError(int id, int& type, int& level, double position[3])
{
  for (int i = 1; i <= _errors.Size(); ++i)
  {
    const VyrQelAdvancedMesherError* error = Record(_errors, i);
    if (error->Id != id)
      continue;
    type = error->Type;
    level = error->Level;
    for (int k = 0; k < 3; ++k)
      position[k] = error->Position[k];
    return true;
  }
  type = 0;
  level = 0;
  position[0] = position[1] = position[2] = 0.0;
  return false;
}

// Adds to what the caller's array already holds, without clearing it or repeating a pointer. The
// records stay the manager's and die with RemoveError, RemoveAllErrors or a new AddError of the
// same id.
HRESULT VyrEQelAdvancedMesherErrorsManager::GetErrors(int type, VyrQelArrayOfPtr& records)
{
  for (int i = 1; i <= _errors.Size(); ++i)
  {
    VyrQelAdvancedMesherError* error = Record(_errors, i);
    if (error->Type == type && !records.Contains(error))
      VYR_TRY(records.Append(error));
  }
  return S_OK;
}
