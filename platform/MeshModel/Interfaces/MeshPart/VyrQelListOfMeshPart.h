// A one-based list of mesh parts; it does not hold references.
#pragma once

#include <vector>

class VyrIQelMeshPart;

class VyrQelListOfMeshPart
{
public:
  int Size() const { return static_cast<int>(_parts.size()); }
  bool IsEmpty() const { return _parts.empty(); }
  // One-based; an index out of range is the fatal "Invalid argument".
  VyrIQelMeshPart* operator[](int index) const;
  void Append(VyrIQelMeshPart* part) { _parts.push_back(part); }
  // Appends the part unless it is in the list already; returns whether it was appended.
  bool AppendUnique(VyrIQelMeshPart* part);
  // The one-based position of the part, or 0.
  int Locate(const VyrIQelMeshPart* part) const;
  void RemovePosition(int index);
  void RemoveAll() { _parts.clear(); }

  auto begin() const { return _parts.begin(); }
  auto end() const { return _parts.end(); }

private:
  std::vector<VyrIQelMeshPart*> _parts;
};
