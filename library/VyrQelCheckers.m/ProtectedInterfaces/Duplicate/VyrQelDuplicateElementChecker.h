// The duplicate element checker: two or more elements of the examined mesh parts that have as many
// nodes and use the same set of nodes, in any order, whatever their types. Nodes are compared by
// identity; coincident distinct nodes are the node checker's business.
//
// Members of a group get the interference mark 1, every other examined element 0. The counters add
// up over the checks run since the last `Init`.
#pragma once

#include "VyrQelDuplicateChecker.h"
#include "VyrQelDuplicateElement.h"

#include <cstdint>

class VyrQelElement;

class VyrQelDuplicateElementChecker : public VyrQelDuplicateChecker
{
public:
  VyrQelDuplicateElementChecker(int nbManagers, VyrIQelMeshManager* const* managers,
                                const VyrQelListOfPath* paths);
  ~VyrQelDuplicateElementChecker() override;

  // S_FALSE without any element, E_FAIL when a work slot is taken.
  HRESULT Init() override;
  // S_FALSE without any element; the hashing's failure; else S_OK.
  HRESULT Check() override;
  HRESULT BuildZones(int& nbZones, VyrMathBox**& boxes) override;
  HRESULT BuildInfos(int& nbInfos, VyrListValVyrUnicodeString*& infos) override;
  // The group of an element (shown or not); the point is not used.
  void* GetDuplicate(const void* object, const double* point) override;
  // Rows (type, centre, part), then ("", "", part) for every further part of the group.
  HRESULT GetSummary(void* group, VyrListValVyrUnicodeString& summary) override;
  HRESULT HilightZone(int zone, int& count, VyrBaseUnknown**& selections, VyrQelPath**& paths) override;

  // The hash table itself, borrowed: walk the chains, free nothing.
  HRESULT GetDuplicateElements(int& nbBuckets, VyrQelDuplicateElement**& buckets) const;

private:
  HRESULT HashElements();
  std::uint32_t HKey(int nbBuckets, const VyrQelElement* element) const;
  int Empty();
  void FreeElements();
  // The group records in zone order: bucket after bucket, along each chain.
  template <class Visit>
  void ForEachGroup(Visit visit) const;

  std::vector<VyrQelDuplicateElement*> _zoneGroups;
  VyrQelDuplicateElement** _buckets = nullptr;
  int _nbBuckets = 0;
  int _nbElements = 0;
};
