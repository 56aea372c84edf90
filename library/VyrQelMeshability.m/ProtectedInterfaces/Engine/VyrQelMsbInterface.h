// The record of one domain shared by two regions, with its dependency state. The start region is the
// one whose record existed first. Created and owned by the engine.
#pragma once

#include "VyrListPtrVyrCell.h"
#include "VyrResult.h"

#include <cstdint>

class VyrQelMsbRegionMeshability;
class VyrQelPath;
class VyrQelTopDomain;
class VyrQelTopManager;

// The dependency states of an interface; the names are those of the dump.
enum class VyrQelMsbInterfaceState : std::int32_t {
  StartDependent = 0,  // the start region takes the domain's mesh from the end region
  EndDependent = 1,    // the end region takes it from the start region
  Independent = 2,
  IndependentNgbrMap = 3,
  Conflict = 4,
  Undecided = 5,
};

class VyrQelMsbInterface
{
public:
  VyrQelMsbInterface(VyrQelMsbRegionMeshability* startRecord, VyrQelMsbRegionMeshability* endRecord,
                     VyrQelTopDomain* domain, VyrQelMsbInterfaceState state);
  VyrQelMsbInterface(const VyrQelMsbInterface&) = delete;
  VyrQelMsbInterface& operator=(const VyrQelMsbInterface&) = delete;
  ~VyrQelMsbInterface();

  // The word of a state in the dump, "" for a state without a name.
  static const char* StateName(VyrQelMsbInterfaceState state);

  VyrQelMsbRegionMeshability* GetOtherRecord(const VyrQelMsbRegionMeshability* record) const;
  HRESULT CollectCells();
  HRESULT RebindFromCells(VyrQelTopManager* topManager, VyrQelPath* path, unsigned char& changed);

  VyrQelMsbRegionMeshability* _StartRecord = nullptr;
  VyrQelMsbRegionMeshability* _EndRecord = nullptr;
  VyrQelTopDomain* _Domain = nullptr;
  VyrListPtrVyrCell _Cells;
  VyrQelMsbInterfaceState _State = VyrQelMsbInterfaceState::Undecided;
  VyrQelMsbInterfaceState _PreviousState = VyrQelMsbInterfaceState::Undecided;
  unsigned char _Fixed = 0;
};
