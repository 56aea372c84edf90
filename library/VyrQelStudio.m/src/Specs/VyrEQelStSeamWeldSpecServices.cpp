/*
 * Keeps the supports of a seam weld in four parallel arrays, read back by a 1-based index. The
 * abscissas of the supports lie end to end in one array, and the offsets say where each support's
 * run begins and ends. AddSupport extends the arrays in step, GetSupport cuts one run out into a
 * new array, and RemoveAllSupports empties them together.
 */
#include "VyrEQelStSeamWeldSpecServices.h"

#include "VyrFillDictionary.h"
#include "VyrQelTraceServices.h"

#include <climits>
#include <new>

VYR_DEFINE_EXTENSION(VyrEQelStSeamWeldSpecServices, VyrIQelStSeamWeldSpecServices,
                     "VyrQelExternalCurveWeldLocalSpec");
VYR_REGISTER_BOA(VyrIQelStSeamWeldSpecServices, VyrEQelStSeamWeldSpecServices);

namespace
{
constexpr const char* kClassName = "VyrEQelStSeamWeldSpecServices";
// The largest unsigned value lies outside the 1 to INT_MAX range AddSupport accepts, so it cannot
// be taken for a stored tag.
constexpr unsigned int kNoTag = static_cast<unsigned int>(-1);
}  // namespace

VyrEQelStSeamWeldSpecServices::VyrEQelStSeamWeldSpecServices() { VyrQelTraceServices::RegisterObject(1, this, kClassName); }

VyrEQelStSeamWeldSpecServices::~VyrEQelStSeamWeldSpecServices()
{
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
}

int VyrEQelStSeamWeldSpecServices::GetNumberOfSupports() { return _tags.Size(); }

HRESULT VyrEQelStSeamWeldSpecServices::AddSupport(unsigned int tag, int orientation, int nbAbscissas,
                                                  const double* abscissas)
{
  // A tag is stored, and later signed by its orientation, as an integer: one beyond the integer range
  // (a negative tag passed through) would come back as a different, negative tag.
  if (tag < 1 || tag > static_cast<unsigned int>(INT_MAX) || (orientation != 1 && orientation != -1) || nbAbscissas < 1 || !abscissas)
    return E_INVALIDARG;
  // The leading 0 gives n supports n + 1 offsets. Adding supports of 3 and then 2 abscissas makes
  // the offsets 0, 3, 5; support 2 then has first = 3 and count = 2, and reads entries 4 and 5.
  if (_offsets.IsEmpty())
    _offsets.Append(0);
  _tags.Append(static_cast<int>(tag));
  _orientations.Append(orientation);
  _offsets.Append(_offsets[_offsets.Size()] + nbAbscissas);
  for (int i = 0; i < nbAbscissas; ++i)
    _abscissas.Append(abscissas[i]);
  return S_OK;
}

HRESULT VyrEQelStSeamWeldSpecServices::GetSupport(int index, unsigned int& tag, int& orientation, int& nbAbscissas,
                                                  double*& abscissas)
{
  tag = kNoTag;
  orientation = 0;
  nbAbscissas = 0;
  if (index < 1 || index > _tags.Size())
    return E_INVALIDARG;
  const int first = _offsets[index];
  const int count = _offsets[index + 1] - first;
  if (count < 1)
    return VYR_FAIL("the edge has no abscissas");
  // The array passes to the caller, who must free it with delete[].
  abscissas = new (std::nothrow) double[static_cast<std::size_t>(count)];
  if (!abscissas)
    return E_OUTOFMEMORY;
  for (int i = 0; i < count; ++i)
    abscissas[i] = _abscissas[first + i + 1];
  tag = static_cast<unsigned int>(_tags[index]);
  orientation = _orientations[index];
  nbAbscissas = count;
  return S_OK;
}

HRESULT VyrEQelStSeamWeldSpecServices::RemoveAllSupports()
{
  _tags.RemoveAll();
  _orientations.RemoveAll();
  _offsets.RemoveAll();
  _abscissas.RemoveAll();
  return S_OK;
}
