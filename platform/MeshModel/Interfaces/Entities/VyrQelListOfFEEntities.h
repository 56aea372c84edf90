// A one-based list of entity sets; it holds a reference to each set.
#pragma once

#include <vector>

class VyrQelFEEntities;

class VyrQelListOfFEEntities
{
public:
  VyrQelListOfFEEntities() = default;
  VyrQelListOfFEEntities(const VyrQelListOfFEEntities& other);
  VyrQelListOfFEEntities& operator=(const VyrQelListOfFEEntities& other);
  ~VyrQelListOfFEEntities();

  // Number of sets.
  int Size() const { return static_cast<int>(_sets.size()); }
  // One-based; out of range is the fatal "Invalid argument".
  VyrQelFEEntities* operator[](int index) const;
  // Adds a reference to the set.
  void Append(VyrQelFEEntities* set);
  // The entities of all sets together.
  int GetNbOfEntities() const;
  // Releases every set.
  void RemoveAll();

  auto begin() const { return _sets.begin(); }
  auto end() const { return _sets.end(); }

private:
  std::vector<VyrQelFEEntities*> _sets;
};
