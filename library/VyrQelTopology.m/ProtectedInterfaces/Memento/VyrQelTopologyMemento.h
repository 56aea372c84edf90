// The undo and redo step of the meshing topology.
//
// While undo is active on a topology, the host's undo framework asks the topology's memento factory
// for one memento per transaction, and the topology manager reports into it every object that an
// edit creates, modifies or deletes, every operator record the edit appends and the first stream
// number it hands out; the specification registry reports the specifications it registers, the
// partition hex mesher the meshability tags before and after its change. Undo puts the topology
// back as it was before the transaction, Redo re-applies it, and the destruction frees for good
// what the transaction left outside the topology.
//
// Objects are never copied: a deletion (and an undone creation) only unchains the object and holds
// it, referenced, in the memento. Each recorded object carries one saved status word, and Undo and
// Redo swap it with the object's own, so that one entry serves both ways. A memento without
// manager does nothing useful; registrations without manager or object answer E_FAIL.
#pragma once

#include "VyrQelMemento.h"
#include "VyrRawCollint.h"
#include "VyrResult.h"

#include <cstdint>
#include <memory>

class VyrBaseUnknown;
class VyrIQelTopologySpecification;
class VyrQelMapPtrToPtr;
class VyrQelTopDomain;
class VyrQelTopManager;
class VyrQelTopOperStream;
class VyrQelTopRegion;
class VyrQelTopologicalObject;

class VyrQelTopologyMemento : public VyrQelMemento
{
public:
  // One recorded object with its saved status word; {null, all bits set} once emptied.
  struct ObjectEntry
  {
    VyrQelTopologicalObject* object = nullptr;
    std::uint32_t status = 0xFFFFFFFF;
  };
  // One specification registered in the transaction (mark 0) or, registered before it, taken out
  // by it (mark 1); undo and redo turn the mark over as they apply it. {null, -1} once emptied.
  struct SpecificationEntry
  {
    VyrIQelTopologySpecification* specification = nullptr;
    std::int32_t mark = -1;
  };
  // The regions a domain bounded before the transaction, with its orientation in each (-1: none).
  struct RegionRecord
  {
    VyrQelTopRegion* regions[2] = {nullptr, nullptr};
    std::int32_t orientations[2] = {-1, -1};
  };

  // References the manager; owner is the topology component, handed to the base.
  VyrQelTopologyMemento(VyrBaseUnknown* owner, VyrQelTopManager* manager);
  ~VyrQelTopologyMemento() override;

  // The host's undo framework.
  HRESULT Undo() override;
  HRESULT Redo() override;
  HRESULT Compact() override;

  // Reports of the topology manager.
  HRESULT RegisterObjectCreation(VyrQelTopologicalObject* object);
  // status < 0 saves the object's current status word. An object already created or modified in
  // this transaction is not recorded again.
  HRESULT RegisterObjectModification(VyrQelTopologicalObject* object, std::int32_t status);
  // deleted is set when the object, created in this transaction, is deleted at once.
  HRESULT RegisterObjectDeletion(VyrQelTopologicalObject* object, unsigned char& deleted);
  // S_FALSE when the domain is already recorded; E_UNEXPECTED for null.
  HRESULT SaveDomainRegions(VyrQelTopDomain* domain);
  HRESULT RegisterStream(VyrQelTopOperStream* preceding, VyrQelTopOperStream* record,
                         std::uint32_t recordCount);
  HRESULT RegisterStreamNumber(std::uint32_t number);

  // Reports of the specification registry.
  HRESULT RegisterSpecification(VyrIQelTopologySpecification* specification);
  HRESULT UnRegisterSpecification(VyrIQelTopologySpecification* specification);

  // Report of the partition hex mesher: copies of the four lists.
  HRESULT SetPHMMeshabilityTags(const VyrRawCollint& meshabilityBefore, const VyrRawCollint& meshabilityAfter,
                                const VyrRawCollint& interfacesBefore, const VyrRawCollint& interfacesAfter);

  bool IsUndone() const { return _Undone != 0; }
  VyrQelTopManager* GetTopManager() const { return _Manager; }

  // The memento factory's creation function: builds the memento of a topology component.
  static VyrQelMemento* BuildNewMemento(VyrBaseUnknown* topology);

private:
  HRESULT MarkTransactionObjects();
  HRESULT InvalidateIncompatibleInterfaceEdges();
  HRESULT SwapModifiedStatus();
  HRESULT ApplySpecifications(bool registering);
  HRESULT UpdatePHMMeshabilityFromTags(const VyrRawCollint& meshability, const VyrRawCollint& interfaces);
  HRESULT UpdateMeshabilityOfRegions();
  void ReleaseLists();
  // The common end of Undo and Redo: packing, tessellation, meshability and display.
  HRESULT Finish(bool undone);

  VyrQelTopManager* _Manager = nullptr;  // one reference
  ObjectEntry* _Modified = nullptr;
  ObjectEntry* _Created = nullptr;
  ObjectEntry* _Deleted = nullptr;
  SpecificationEntry* _Specifications = nullptr;
  std::unique_ptr<VyrQelMapPtrToPtr> _DomainRegions;  // domain -> owned RegionRecord
  VyrQelTopOperStream* _PrecedingRecord = nullptr;
  VyrQelTopOperStream* _FirstRecord = nullptr;
  VyrQelTopOperStream* _LastRecord = nullptr;
  std::int32_t _CreatedCount = 0;
  std::int32_t _CreatedCapacity = 0;
  std::int32_t _ModifiedCount = 0;
  std::int32_t _ModifiedCapacity = 0;
  std::int32_t _DeletedCount = 0;
  std::int32_t _DeletedCapacity = 0;
  std::int32_t _SpecificationCount = 0;
  std::int32_t _SpecificationCapacity = 0;
  std::uint32_t _RecordCountBefore = 0;
  std::uint32_t _StreamNumberBefore = 0;  // 0: not set
  std::uint8_t _Undone = 0;
  VyrRawCollint _MeshabilityTagsBefore;
  VyrRawCollint _MeshabilityTagsAfter;
  VyrRawCollint _InterfaceTagsBefore;
  VyrRawCollint _InterfaceTagsAfter;
};
