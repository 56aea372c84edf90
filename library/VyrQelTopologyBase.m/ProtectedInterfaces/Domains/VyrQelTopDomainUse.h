// The use of a domain by a region, with the side of the domain that faces the region. Not a
// topological object: reference counted, on the runtime heap; made by the region (AddFather) and
// held by the domain.
#pragma once

#include <cstdint>

class VyrQelTopDomain;
class VyrQelTopRegion;

class VyrQelTopDomainUse
{
public:
  VyrQelTopDomainUse(VyrQelTopDomain* domain, VyrQelTopRegion* region, int orientation);
  virtual ~VyrQelTopDomainUse();

  VyrQelTopDomainUse(const VyrQelTopDomainUse&) = delete;
  VyrQelTopDomainUse& operator=(const VyrQelTopDomainUse&) = delete;

  VyrQelTopDomain* GetDomain() const { return _Domain; }
  VyrQelTopRegion* GetRegion() const { return _Region; }
  int GetDomainOrientation() const { return _Orientation; }
  unsigned AddRef();
  // Destroys the use at the last reference and answers 0.
  unsigned Release();
  void Remove() {}
  void Dump() const;

private:
  VyrQelTopRegion* _Region = nullptr;
  VyrQelTopDomain* _Domain = nullptr;
  std::uint32_t _ReferenceCount = 1;
  std::int32_t _Orientation = 1;
};
