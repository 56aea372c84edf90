// One entry of the seed balancer's list of mapped domains: a mapped domain of the meshability
// analysis, or a map-meshable source domain of a sweep. Exactly one of the two is set.
#pragma once

class VyrQelMsbMappedDomain;
class VyrQelPHMIntproSourceDomain;
class VyrQelTopDomain;
class VyrQelTopWire;

class VyrQelIntproMappedDomain
{
public:
  explicit VyrQelIntproMappedDomain(VyrQelMsbMappedDomain* mapped) : _Mapped(mapped) {}
  explicit VyrQelIntproMappedDomain(VyrQelPHMIntproSourceDomain* source) : _Source(source) {}
  virtual ~VyrQelIntproMappedDomain() = default;

  int GetNumberOfSides() const;
  // Side wire `side`, or null outside the sides.
  VyrQelTopWire* GetSide(int side) const;
  VyrQelTopDomain* GetDomain() const;
  bool IsFromMappedDomain() const { return _Mapped != nullptr; }
  bool IsFromSourceDomain() const { return _Source != nullptr; }

private:
  VyrQelMsbMappedDomain* _Mapped = nullptr;        // not owned
  VyrQelPHMIntproSourceDomain* _Source = nullptr;  // not owned
};
