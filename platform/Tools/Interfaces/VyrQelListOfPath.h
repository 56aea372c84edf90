// A one-based list of paths; the list holds one reference on each path it holds (null entries are
// allowed). Indices outside 1..Size() are the fatal error "Invalid argument".
#pragma once

#include "VyrResult.h"

#include <vector>

class VyrQelPath;

class VyrQelListOfPath
{
public:
  VyrQelListOfPath() = default;
  VyrQelListOfPath(const VyrQelListOfPath& other);
  VyrQelListOfPath& operator=(const VyrQelListOfPath& other);
  ~VyrQelListOfPath();

  int Size() const { return static_cast<int>(_paths.size()); }
  bool IsEmpty() const { return _paths.empty(); }
  VyrQelPath* operator[](int index) const;

  void Append(VyrQelPath* path);
  void Append(const VyrQelListOfPath& other);
  // The one-based index of the first path equal to this one (VyrQelPath::IsEqual) or the same
  // pointer, 0 when none.
  int Locate(const VyrQelPath* path) const;
  void RemovePosition(int index);
  void RemoveAll();

  VyrQelPath* const* begin() const { return _paths.data(); }
  VyrQelPath* const* end() const { return _paths.data() + _paths.size(); }

private:
  std::vector<VyrQelPath*> _paths;
};
