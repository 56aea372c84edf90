// A work studio over another studio, its base studio: partitions of the base are imported into it
// with their fathers, each keeping its source as its exported partition, and its objects are
// exported back into the base studio node by node and element by element, each object keeping its
// counterpart in the base as its external link. It is what the host gives for a host object of late
// type "QelStudioOfStudio" asked for `VyrIQelStudio`, and is initialised on its base studio.
//
// `Initialize` without a base studio, and `Export` before it, are broken invariants. Deleting an
// exported entity is not allowed (E_FAIL).
#pragma once

#include "VyrQelStListOfObjects.h"
#include "VyrQelStudioBase.h"

class VyrEQelStudioOfStudio : public VyrQelStudioBase
{
  VYR_DECLARE_CLASS(VyrEQelStudioOfStudio)

public:
  VyrEQelStudioOfStudio();
  ~VyrEQelStudioOfStudio() override;

  VyrBaseUnknown* CreateItself() const override;

  // `owner` must answer `VyrIQelStudio`: it becomes the base studio, whose criteria sets, support,
  // verbose and editing modes are taken over.
  HRESULT Initialize(VyrBaseUnknown* owner, VyrQelPath* path) override;
  // The base studio's base.
  VyrBaseUnknown* GetBase() override;
  int ActivateSupport(VyrIQelStPartition* partition) override;
  // Empties every partition, the frozen ones too unless `keepFrozen`.
  HRESULT Empty(int keepFrozen) override;
  // Dumps the objects whose counterpart lies outside the partition's exported partition.
  int Check(int level) override;
  void ResetActivePartition(int force) override;
  std::size_t SizeOf(unsigned char print) override;
  // Exports every partition into the base studio, vertices first, then edges, faces and volumes.
  HRESULT Export(int force) override;
  // The object's counterpart in the base studio, made or moved as needed; null when the object is
  // not exportable or a node has no position or target.
  void* Export(VyrQelStObject* object) override;
  unsigned int GetExternalTag(VyrQelStObject* object) override;
  HRESULT DeleteExportedEntity(VyrQelStObject* object) override;
  // Imports a base partition with its fathers (S_FALSE when it is here already). The new partition
  // takes the source's tag with `keepTag`, else the next value of `tag` when given, and the source's
  // objects with `withObjects`.
  HRESULT Import(VyrIQelStPartition* source, VyrIQelStPartition*& partition, unsigned char keepTag,
                 unsigned char withObjects, unsigned int* tag) override;
  // A copy of a base partition with its boundary and its mesh, under the source's tag.
  HRESULT CopyPartition(VyrIQelStPartition* source, VyrIQelStPartition*& copy) { return Import(source, copy, 1, 1, nullptr); }
  // The base studio's partition that a partition, or an object, stands for.
  VyrIQelStPartition* GetSupport(VyrIQelStPartition* partition) override;
  VyrIQelStPartition* GetSupport(VyrQelStObject* object) override;
  HRESULT AddDomainInfo(VyrIQelStPartition* partition, VyrString& info) override;

  VyrIQelStudio* GetBaseStudio() const { return _BaseStudio; }

private:
  void* ExportNode(VyrQelStObject* node);
  // Marks the object updated and hands its flags to its counterpart.
  void* Settle(VyrQelStObject* object, void* exported);
  void* ExportElement(VyrQelStObject* element);

  VyrIQelStudio* _BaseStudio = nullptr;  // referenced
  VyrQelStListOfObjects _Nodes{10};  // the nodes of the element being exported
};
