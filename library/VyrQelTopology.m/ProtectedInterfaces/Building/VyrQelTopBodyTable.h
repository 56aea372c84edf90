// The bodies that a replayed topology stream names: for each a path, its geometric container, the
// card identifier (positive for the parent geometry, the negated number of a topology
// specification for connector geometry) and the body tag. FindCell finds a CAD cell by tag,
// remembering the last entry that answered.
#pragma once

#include "VyrRawCollint.h"
#include "VyrResult.h"

#include <vector>

class VyrBody;
class VyrCell;
class VyrQelHashITab;
class VyrQelListOfPath;
class VyrQelMapUIntToPtr;
class VyrQelPath;

class VyrQelTopBodyTable
{
public:
  VyrQelTopBodyTable() = default;
  VyrQelTopBodyTable(const VyrQelTopBodyTable&) = delete;
  VyrQelTopBodyTable& operator=(const VyrQelTopBodyTable&) = delete;
  ~VyrQelTopBodyTable();

  // The four lists must have the same size and the tag table (body tag -> body) must exist, else
  // E_FAIL. Returns 0.
  HRESULT Build(VyrQelMapUIntToPtr* tagTable, const VyrQelListOfPath& paths,
                const std::vector<VyrBody*>& bodies, const VyrRawCollint& cardIdentifiers,
                const std::vector<unsigned>& bodyTags);
  // The cell of that tag in the body named by card identifier and body tag (0: any), with its path;
  // both outputs carry a reference for the caller. E_FAIL when no entry answers.
  HRESULT FindCell(int cardIdentifier, unsigned bodyTag, unsigned cellTag, VyrCell*& cell, VyrQelPath*& path);
  int GetCount() const { return _Count; }

private:
  struct Entry
  {
    VyrQelPath* Path = nullptr;    // referenced
    VyrBody* Container = nullptr;  // referenced: its cells are found by tag
    int CardIdentifier = 0;
    unsigned BodyTag = 0;
  };

  std::vector<Entry> _Entries;
  int _Count = 0;
  int _LastCardIdentifier = 0;
  unsigned _LastBodyTag = 0;
  int _LastIndex = -1;
};
