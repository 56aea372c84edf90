/*
 * Keeps an ordered list of paths, with one reference held for each non-null entry and positions
 * counted from 1. Copying a list shares its paths rather than cloning them.
 */
#include "VyrQelListOfPath.h"

#include "VyrFatalError.h"
#include "VyrQelPath.h"

VyrQelListOfPath::VyrQelListOfPath(const VyrQelListOfPath& other)
{
  Append(other);
}

VyrQelListOfPath& VyrQelListOfPath::operator=(const VyrQelListOfPath& other)
{
  if (this != &other)
  {
    // The copy takes its references before the old ones are released, so a path in both lists does
    // not drop to zero in between.
    VyrQelListOfPath copy(other);
    RemoveAll();
    _paths.swap(copy._paths);
  }
  return *this;
}

VyrQelListOfPath::~VyrQelListOfPath()
{
  RemoveAll();
}

VyrQelPath* VyrQelListOfPath::operator[](int index) const
{
  if (index < 1 || index > Size())
    VyrFatalErrorSimple(kVyrInvalidArgument, __FILE__, __LINE__);
  return _paths[static_cast<std::size_t>(index - 1)];
}

void VyrQelListOfPath::Append(VyrQelPath* path)
{
  if (path)
    path->AddRef();
  _paths.push_back(path);
}

void VyrQelListOfPath::Append(const VyrQelListOfPath& other)
{
  const std::vector<VyrQelPath*> paths = other._paths;  // `other` may be this list
  for (VyrQelPath* path : paths)
    Append(path);
}

// Returns a position from 1, or 0 when nothing matches; a null path finds the first null entry.
int VyrQelListOfPath::Locate(const VyrQelPath* path) const
{
  for (std::size_t i = 0; i < _paths.size(); ++i)
    if (_paths[i] == path || (_paths[i] && _paths[i]->IsEqual(path)))
      return static_cast<int>(i) + 1;
  return 0;
}

void VyrQelListOfPath::RemovePosition(int index)
{
  VyrQelPath* path = (*this)[index];
  _paths.erase(_paths.begin() + (index - 1));
  if (path)
    path->Release();
}

void VyrQelListOfPath::RemoveAll()
{
  // The list is already empty when the releases run, so code they set off cannot meet a released
  // path in it.
  std::vector<VyrQelPath*> paths;
  paths.swap(_paths);
  for (VyrQelPath* path : paths)
    if (path)
      path->Release();
}
