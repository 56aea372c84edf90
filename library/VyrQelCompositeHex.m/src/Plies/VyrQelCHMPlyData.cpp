// One ply of a laminate.
#include "VyrQelCHMPlyData.h"

#include <algorithm>

// Holds the data of one ply and the plies below it, which must be inflated before it.
VyrQelCHMPlyData::VyrQelCHMPlyData(const VyrUnicodeString& name, const void* identifier, double thickness,
                                   std::uint8_t drapingOrientation, std::uint8_t core)
    : _name(name),
      _identifier(identifier),
      _drapingOrientation(drapingOrientation),
      _core(core),
      _thickness(thickness)
{}

VyrQelCHMPlyData::~VyrQelCHMPlyData() = default;

HRESULT VyrQelCHMPlyData::AddDependency(VyrQelCHMPlyData* ply)
{
  if (!ply)
    return E_INVALIDARG;
  // Two plies may lie on each other in many stacks; the repeat is dropped with S_FALSE, still a
  // success.
  if (std::find(_dependencies.begin(), _dependencies.end(), ply) != _dependencies.end())
    return S_FALSE;
  _dependencies.push_back(ply);
  return S_OK;
}
