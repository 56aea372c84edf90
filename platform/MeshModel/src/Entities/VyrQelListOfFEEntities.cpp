/*
 * Holds one reference on each non-null set in the list: Append takes it, and RemoveAll, which the
 * destructor calls, gives it back. Copying goes through Append, so each list owns its own
 * references. Null entries are accepted and keep their position.
 */
#include "VyrQelListOfFEEntities.h"

#include "VyrFatalError.h"
#include "VyrQelFEEntities.h"

VyrQelListOfFEEntities::VyrQelListOfFEEntities(const VyrQelListOfFEEntities& other)
{
  for (VyrQelFEEntities* set : other._sets)
    Append(set);
}

VyrQelListOfFEEntities& VyrQelListOfFEEntities::operator=(const VyrQelListOfFEEntities& other)
{
  if (this != &other)
  {
    // The old references are dropped only after the new ones are taken, so for a set in both lists
    // the count rises before it falls.
    std::vector<VyrQelFEEntities*> previous = std::move(_sets);
    _sets.clear();
    for (VyrQelFEEntities* set : other._sets)
      Append(set);
    for (VyrQelFEEntities* set : previous)
      if (set)
        set->Release();
  }
  return *this;
}

VyrQelListOfFEEntities::~VyrQelListOfFEEntities() { RemoveAll(); }

VyrQelFEEntities* VyrQelListOfFEEntities::operator[](int index) const
{
  // Positions run from 1 to Size(); 0 is an error, not the first entry.
  if (index < 1 || index > Size())
    VyrFatalErrorSimple(kVyrInvalidArgument, __FILE__, __LINE__);
  return _sets[static_cast<std::size_t>(index - 1)];
}

void VyrQelListOfFEEntities::Append(VyrQelFEEntities* set)
{
  if (set)
    set->AddRef();
  _sets.push_back(set);
}

int VyrQelListOfFEEntities::GetNbOfEntities() const
{
  int count = 0;
  for (const VyrQelFEEntities* set : _sets)
    if (set)
      count += set->GetNumberOfEntities();
  return count;
}

void VyrQelListOfFEEntities::RemoveAll()
{
  for (VyrQelFEEntities* set : _sets)
    if (set)
      set->Release();
  _sets.clear();
}
