// A circular list of objects kept sorted by a double key, ascending or descending, closed by a
// sentinel. The simplification takes its best candidate from the head (the node after the
// sentinel), removes it, and re-inserts what an edit changed with new keys.
//
// Among equal keys a node inserted later comes first. Operations on a list that is not initialised
// log "Initialisation not done" and change nothing (Insert does nothing, silently). Insertion walks
// from the head; the batch Sort finds listed objects through a hash map.
#pragma once

#include "VyrQelTopSortListNode.h"
#include "VyrResult.h"

#include <cstdint>

class VyrQelTopSortList
{
public:
  enum SortOption : int {
    NotSorted = -1,
    Ascending = 2,
    Descending = 4,
  };

  VyrQelTopSortList() = default;
  ~VyrQelTopSortList();
  VyrQelTopSortList(const VyrQelTopSortList&) = delete;
  VyrQelTopSortList& operator=(const VyrQelTopSortList&) = delete;

  // Frees every node, then makes the sentinel; E_FAIL, logged "Invalid sorted option", for an
  // option other than 2 or 4.
  HRESULT Initialize(int option);
  void RemoveAll();
  // A node not yet inserted; null for a null object.
  VyrQelTopSortListNode* CreateNode(void* object, int value, double key);
  // A node that would sit just before a node of the same object is refused and stays the caller's.
  void Insert(VyrQelTopSortListNode* node);
  void RemoveObject(const void* object);
  // For a null node: null object and value, and the sentinel's key.
  void GetNodeData(const VyrQelTopSortListNode* node, void*& object, void*& value, double& key) const;
  void GetNodeValues(const VyrQelTopSortListNode* node, void*& object, int& value, double& key) const;
  // Nodes whose int value is filter (0: all).
  int GetNumberOfNodes(int filter) const;
  // Inserts a batch; exactly one of pointerValues and intValues is given. An object already listed
  // moves to its new key, or keeps its node when the key differs by less than the double epsilon.
  void Sort(int count, void* const* objects, void* const* pointerValues, const int* intValues,
            const double* keys, int hashSize);

  // The best candidate (null for an empty list) and the walk to the sentinel.
  VyrQelTopSortListNode* GetHead() const;
  VyrQelTopSortListNode* GetSentinel() const { return _Sentinel; }
  int GetCount() const { return _Count; }
  bool IsInitialized() const { return _Initialized != 0; }

private:
  VyrQelTopSortListNode* _Sentinel = nullptr;
  int _Option = NotSorted;
  int _Count = 0;
  int _Initialized = 0;
};
