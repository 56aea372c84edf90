// One ply of a laminate: its name, the caller's identifier, its thickness and side, the plies that
// must be inflated before it, and the solids generated for it.
#pragma once

#include "VyrQelStListOfObjects.h"
#include "VyrResult.h"
#include "VyrString.h"

#include <cstdint>
#include <vector>

class VyrQelCHMPlyData
{
public:
  // `identifier` is only compared, never read.
  VyrQelCHMPlyData(const VyrUnicodeString& name, const void* identifier, double thickness,
                   std::uint8_t drapingOrientation, std::uint8_t core);
  ~VyrQelCHMPlyData();
  VyrQelCHMPlyData(const VyrQelCHMPlyData&) = delete;
  VyrQelCHMPlyData& operator=(const VyrQelCHMPlyData&) = delete;

  const VyrUnicodeString& GetName() const { return _name; }
  const void* GetIdentifier() const { return _identifier; }
  double GetThickness() const { return _thickness; }
  std::uint8_t GetDrapingOrientation() const { return _drapingOrientation; }
  std::uint8_t IsCore() const { return _core; }
  bool IsInflated() const { return _inflated != 0; }
  void SetInflated(bool inflated) { _inflated = inflated ? 1 : 0; }
  bool IsActive() const { return _active != 0; }
  void SetActive(bool active) { _active = active ? 1 : 0; }

  // The plies lying directly below this one in some stack; each appears once.
  const std::vector<VyrQelCHMPlyData*>& GetDependencies() const { return _dependencies; }
  // S_FALSE when `ply` is already a dependency; a null ply is refused with E_INVALIDARG.
  HRESULT AddDependency(VyrQelCHMPlyData* ply);

  // The solids of this ply, in creation order.
  VyrQelStListOfObjects& GetElements() { return _elements; }
  const VyrQelStListOfObjects& GetElements() const { return _elements; }

private:
  VyrUnicodeString _name;
  const void* _identifier = nullptr;
  std::uint8_t _drapingOrientation = 0;
  std::uint8_t _core = 0;
  std::uint8_t _inflated = 0;
  std::uint8_t _active = 1;
  std::vector<VyrQelCHMPlyData*> _dependencies;
  VyrQelStListOfObjects _elements{10};
  double _thickness = 0.0;
};
