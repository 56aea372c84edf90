// The laminate of a composite hex request: its plies, the element stacks (for every shell element the
// plies on it from the shell outward, and their direction), what derives from them (dependencies,
// active plies, the plies of each side), the order in which plies are inflated, and the drop-off
// solids of the generation.
//
// Created empty and filled by the host (`CreatePly`, `CreateElemStack`, the reserves and flag
// setters), then handed to `VyrQelCHMManager::SetStackingMgr`, which deletes it with itself. It serves
// one generation: side lists, dependencies and the inflated and completed flags are never reset.
#pragma once

#include "VyrQelHashPTab.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrResult.h"
#include "VyrString.h"

#include <cstdint>
#include <memory>
#include <vector>

class VyrQelCHMElemStack;
class VyrQelCHMLayer;
class VyrQelCHMLayerFace;
class VyrQelCHMLayerNode;
class VyrQelCHMPlyData;
class VyrQelCHMVirtualPlyData;
class VyrQelElement;
class VyrQelStObject;
class VyrQelStudioOfMesh;

class VyrQelCHMStackingMgr
{
public:
  VyrQelCHMStackingMgr();
  ~VyrQelCHMStackingMgr();
  VyrQelCHMStackingMgr(const VyrQelCHMStackingMgr&) = delete;
  VyrQelCHMStackingMgr& operator=(const VyrQelCHMStackingMgr&) = delete;

  // Filling, by the host.
  // Appends a ply; E_INVALIDARG for a null identifier. A ply with `drapingOrientation` set marks the
  // laminate as having top stacks, one without as having bottom stacks.
  HRESULT CreatePly(const VyrUnicodeString& name, const void* identifier, double thickness,
                    std::uint8_t drapingOrientation, std::uint8_t core);
  // Appends the stack of `element`: `count` ply indices from the shell outward and the direction
  // (three components); E_INVALIDARG for a null element, indices or direction.
  HRESULT CreateElemStack(VyrQelElement* element, const int* plyIndices, int count, const double* direction,
                          std::uint8_t top);
  void SetNumPlies(int count);
  // Reserves room for twice `count` stacks.
  void SetNumElemStacks(int count);
  void SetHasTopStacks(std::uint8_t flag) { _hasTopStacks = flag; }
  void SetHasBottomStacks(std::uint8_t flag) { _hasBottomStacks = flag; }

  // Queries.
  const std::vector<std::unique_ptr<VyrQelCHMPlyData>>& GetPlies() const { return _plies; }
  const std::vector<std::unique_ptr<VyrQelCHMElemStack>>& GetStacks() const { return _stacks; }
  int GetNumOfPlies() const { return static_cast<int>(_plies.size()); }
  int GetNumPlies() const { return GetNumOfPlies(); }
  int GetNumElemStacks() const { return static_cast<int>(_stacks.size()); }
  int GetNumTopElemStacks() const { return _topStackCount; }
  int GetNumBottomElemStacks() const { return _bottomStackCount; }
  bool HasTopStacks() const { return _hasTopStacks != 0; }
  bool HasBottomStacks() const { return _hasBottomStacks != 0; }
  bool HasCore() const { return _hasCore != 0; }
  // Null outside 0..count - 1, which the developer log reports.
  VyrQelCHMPlyData* GetPly(int index) const;
  VyrQelCHMElemStack* GetStack(int index) const;
  // The first ply of that name; null when none.
  VyrQelCHMPlyData* GetPly(const VyrUnicodeString& name) const;
  VyrQelCHMPlyData* GetPly(const char* name) const { return GetPly(VyrUnicodeString(name)); }
  // -1 when no ply has that name or identifier.
  int GetPlyIndex(const VyrUnicodeString& name) const;
  int GetPlyIndex(const char* name) const { return GetPlyIndex(VyrUnicodeString(name)); }
  int GetPlyIndex(const void* identifier) const;
  // 0 outside the plies.
  std::uint8_t GetPlyDrapingOrientation(int index) const;
  // The plies of each side, once `IdentifyTopBottomPlies` has run.
  const std::vector<VyrQelCHMPlyData*>& GetTopPlies() const { return _topPlies; }
  const std::vector<VyrQelCHMPlyData*>& GetBottomPlies() const { return _bottomPlies; }

  // Links to the studio, before a generation.
  // Gives every stack the studio face of its element; E_FAIL at the first that has none.
  HRESULT SetStudioFaces(VyrQelStudioOfMesh* studio);
  // Adds the element of every stack to `elements`.
  HRESULT GetActiveQelElements(VyrQelHashPTab& elements) const;

  // Preparation of a generation, in this order.
  void SetActivePlies();
  void BuildPlyDependencies();
  HRESULT IdentifyTopBottomPlies();
  void InitializeDropOffSolidElements(int faceCount);

  // Inflation order: the next ply of a side, or the next plies that lie side by side on the shell
  // and become ready together (none left: a virtual ply without plies).
  VyrQelCHMPlyData* GetPlyToInflate(bool top, VyrQelCHMLayer* layer);
  void GetVirtualPlyToInflate(VyrQelCHMVirtualPlyData& virtualPly, VyrQelCHMLayer* layer, bool top);

  // Drop-off solids.
  HRESULT AppendDropOffElement(VyrQelStObject* element);
  HRESULT AppendFirstLayerDropOffElement(VyrQelStObject* element);
  bool IsDropOffElement(const VyrQelStObject* object) const { return _dropOffElements.IsIn(object); }
  const VyrQelHashPTab& GetDropOffElements() const { return _dropOffElements; }
  const VyrQelHashPTab& GetFirstLayerDropOffElements() const { return _firstLayerDropOffElements; }
  // Deletes the drop-off solids of `layer` from the studio and reports in `next` their drop-off
  // neighbours outside it.
  HRESULT RemoveExteriorLayerDropOffElements(VyrQelHashPTab& layer, VyrQelHashPTab& next);
  // Deletes the first-layer drop-off solids.
  HRESULT RemoveExteriorDropOffElements();

private:
  // The side lists refuse to grow past the largest 32-bit count.
  static HRESULT AppendToSide(std::vector<VyrQelCHMPlyData*>& side, VyrQelCHMPlyData* ply);

  // Inflation order.
  VyrQelCHMPlyData* GetPlyToInflate(std::vector<VyrQelCHMPlyData*>& plies, VyrQelCHMLayer* layer);
  void GetVirtualPlyToInflate(std::vector<VyrQelCHMPlyData*>& plies, VyrQelCHMLayer* layer,
                              VyrQelCHMVirtualPlyData& virtualPly);
  HRESULT SetNextLayerOfPliesToInflate(const std::vector<VyrQelCHMPlyData*>& plies, VyrQelCHMLayer* layer);
  HRESULT SetMappingLayerFaceToPlyData(VyrQelCHMLayer* layer);
  HRESULT IdentifyNextPliesToInflate(VyrQelCHMLayer* layer, VyrQelCHMVirtualPlyData& virtualPly);
  HRESULT ExtendVirtualPlyToLayerNgbrPlies(VyrQelCHMLayer* layer, VyrQelCHMVirtualPlyData& virtualPly,
                                           bool& extended);
  HRESULT ExtendVirtualPlyToLayerNgbrPliesAtLayeNode(VyrQelCHMLayer* layer, VyrQelCHMLayerNode* node,
                                                     VyrQelCHMVirtualPlyData& virtualPly,
                                                     VyrQelHashPTab& members, VyrQelHashPTab& seen,
                                                     std::vector<VyrQelCHMLayerFace*>& around);

  std::vector<std::unique_ptr<VyrQelCHMElemStack>> _stacks;
  std::vector<std::unique_ptr<VyrQelCHMPlyData>> _plies;
  std::vector<VyrQelCHMPlyData*> _topPlies;  // may hold empty entries for bad indices
  std::vector<VyrQelCHMPlyData*> _bottomPlies;
  std::vector<VyrQelCHMPlyData*> _queue;  // plies ready to inflate, in the order found
  VyrQelMapPtrToPtr _layerFaceMap;        // layer face to the queued ply on it
  std::uint8_t _layerFaceMapReady = 0;
  std::uint8_t _hasTopStacks = 0;
  std::uint8_t _hasBottomStacks = 0;
  std::uint8_t _hasCore = 0;
  std::int32_t _topStackCount = 0;
  std::int32_t _bottomStackCount = 0;
  VyrQelHashPTab _dropOffElements;
  VyrQelHashPTab _firstLayerDropOffElements;
};
