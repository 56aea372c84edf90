// The base of every studio object: node, edge, face, region and inner node. An object belongs to
// one partition (never null: constructing one without is a fatal error), links to the objects it
// is built on (its fathers) and to those built on it (its sons) through one connectivity array,
// and carries two attribute words, a one-byte mark, a work word, its serial number and its place
// in the open transaction's record.
//
// Objects are created and removed through their partition (VyrQelExtIStPartition); the building
// operations here are for the kinds and the partition. Queries that meet a broken link stop with
// a fatal error naming it; the others answer 0, null or a result code.
#pragma once

#include "VyrQelExtIStPartition.h"
#include "VyrQelStObjectFlags.h"
#include "VyrQelStTypeOfObject.h"
#include "VyrResult.h"

#include <cstdint>
#include <string>

class VyrIQelConnectivity;
class VyrIQelStPartition;
class VyrQelExtIStPartition;
class VyrQelPointOnSupport;
class VyrQelStListOfObjects;
class VyrQelStStack;

class VyrQelStObject
{
public:
  virtual int GetDimension() const = 0;

protected:
  // Takes the object out of its fathers' sons and its sons' fathers; the partition calls it.
  virtual void Remove();
  virtual void RemoveInter();

public:
  virtual const char* IsA() const = 0;
  virtual int GetType() const = 0;
  // The dimension of the owning partition.
  virtual int GetSupportDimension() const;
  // Exports the object (and its sons when `withSons`) to the host mesh through the studio.
  // The exported host entity (opaque), or null.
  virtual void* Export(int withSons);
  // The host's element connectivity; null in the base.
  virtual VyrIQelConnectivity* GetConnectivity() const;
  // The nodes of the object, appended to the list (a node empties it first).
  virtual HRESULT GetComposition(VyrQelStListOfObjects& nodes) const = 0;
  virtual HRESULT GetNodesAndEdges(VyrQelStListOfObjects& nodes, VyrQelStListOfObjects& edges) const;
  virtual HRESULT GetEdges(VyrQelStListOfObjects& edges) const;
  // The memory footprint in bytes.
  virtual std::size_t SizeOf() const;
  virtual void GetCenter(double* center) const;
  virtual void GetCenter(float* center) const;
  virtual void GetBox(double* min, double* max) const;
  virtual void Dump() const;
  // The sum of the weights of the faults found (0 when sound).
  virtual int Check() const;
  // Defined here: no kind overrides it, so a call can be inlined where the kind is known to be this.
  virtual int IsFrozen() const { return Has(VyrQelStObjectFlag::Frozen); }
  virtual int GetOrientation(const VyrQelStObject* father) const;
  // Writes the object's position into `point`: 1 when written, 0 otherwise.
  virtual int ComputePosition(VyrQelPointOnSupport* point, int mode) const = 0;
  virtual int ComputePositionApprox(VyrQelPointOnSupport* point, int mode) const;
  virtual HRESULT ComputeSag(double& sag, double* extra) const;
  virtual void SetPosition(const VyrQelPointOnSupport* point);
  // Takes the place of `other`: its sons and inner node move here (see the source).
  virtual HRESULT Replace(VyrQelStObject* other, int exportIt);
  virtual void SetQuality(std::uint32_t status);
  virtual void GetQuality(std::uint32_t& status) const;
  virtual ~VyrQelStObject();

  // Links and counts.
  VyrQelStObject** GetSupport() const { return _Support; }
  // An inner node keeps its carrier in place of the connectivity array.
  VyrQelStObject* GetInterSupport() const
  {
    return IsInter() ? reinterpret_cast<VyrQelStObject*>(_Support) : nullptr;
  }
  VyrQelStObject** GetFathers() const { return _Support; }
  // The link queries are defined here: every operator walks them, and they must inline.
  VyrQelStObject** GetFathers(short& n) const
  {
    n = _NbOfFathers;
    return IsInter() ? nullptr : _Support;
  }
  VyrQelStObject** GetSons(short& n) const
  {
    n = _NbOfSons;
    if (IsInter() || !_Support)
      return nullptr;
    return _Support + _NbOfFathers + (Has(VyrQelStObjectExtend::HasInter) ? 1 : 0);
  }
  short GetNbOfFathers() const { return _NbOfFathers; }
  short GetNbOfSons() const { return _NbOfSons; }
  int GetNbOfObjects() const { return _NbOfFathers + _NbOfSons + (Has(VyrQelStObjectExtend::HasInter) ? 1 : 0); }
  VyrQelStObject* GetInter() const
  {
    if (IsInter() || !Has(VyrQelStObjectExtend::HasInter) || !_Support)
      return nullptr;
    return _Support[_NbOfFathers];
  }
  // 1-based positions, searched from the last; 0 when absent.
  int IsAFather(const VyrQelStObject* object) const
  {
    if (IsInter() || !_Support)
      return 0;
    for (int i = _NbOfFathers - 1; i >= 0; --i)
      if (_Support[i] == object)
        return i + 1;
    return 0;
  }
  int IsASon(const VyrQelStObject* object) const
  {
    short n = 0;
    VyrQelStObject** sons = GetSons(n);
    if (!sons)
      return 0;
    for (int i = n - 1; i >= 0; --i)
      if (sons[i] == object)
        return i + 1;
    return 0;
  }
  int IsABrother(const VyrQelStObject* object) const;
  int IsAnAncestor(const VyrQelStObject* object) const;
  void InverseOrientation();
  VyrIQelStPartition* GetPartition() const { return _Partition; }
  VyrQelExtIStPartition* GetExtPartition() const { return _Partition; }
  void SetPartition(VyrQelExtIStPartition* partition) { _Partition = partition; }

  // Removal.
  static HRESULT Remove(VyrQelStObject* object);
  static HRESULT RemoveInter(VyrQelStObject* object);

  // User flags 0..5; `Flag` answers the flag's mask when set.
  int Flag(int n) const;
  void FlagOn(int n);
  void FlagOff(int n);
  void Freeze(int recursive);
  void UnFreeze();
  void Exportable(int on);
  int IsExported() const { return Has(VyrQelStObjectFlag::Exported); }
  int IsExternal() const { return Has(VyrQelStObjectFlag::External); }
  void SetExternalBit() { _Flags |= static_cast<std::uint16_t>(VyrQelStObjectFlag::External); }
  void ClearExternalBit() { _Flags &= ~static_cast<std::uint16_t>(VyrQelStObjectFlag::External); }
  // Marks the object and its sons modified and tells the visualisation hook.
  void Modified();
  int IsModified() const { return Has(VyrQelStObjectFlag::Modified); }
  void ResetModified() { _Flags &= ~static_cast<std::uint16_t>(VyrQelStObjectFlag::Modified); }
  void SetOutsideGeometry() { _Extend |= static_cast<std::uint16_t>(VyrQelStObjectExtend::Outside); }
  void SetOnGeometry() { _Extend &= ~static_cast<std::uint16_t>(VyrQelStObjectExtend::Outside); }
  int IsOutsideGeometry() const { return Has(VyrQelStObjectExtend::Outside); }
  int IsInter() const { return Has(VyrQelStObjectExtend::IsInter); }
  int IsActive() const { return Has(VyrQelStObjectExtend::Active); }
  std::uint16_t GetFlagsWord() const { return _Flags; }
  std::uint16_t GetExtendWord() const { return _Extend; }

  // Stack bits, for the stacks only.
  int IsInStack(int slot) const { return (_Flags >> slot) & 1; }
  void SetStackBit(int slot) { _Flags |= static_cast<std::uint16_t>(1u << slot); }
  void ClearStackBit(int slot) { _Flags &= static_cast<std::uint16_t>(~(1u << slot)); }

  // Transaction marks, for the transaction record.
  void CreatedInTransaction(int position);
  void DeletedInTransaction(int position);
  void ModifiedInTransaction(int position);
  void ResetFromTransaction();
  int IsCreatedInTransaction() const { return Has(VyrQelStObjectExtend::CreatedIn); }
  int IsDeletedInTransaction() const { return Has(VyrQelStObjectExtend::DeletedIn); }
  int IsModifiedInTransaction() const { return Has(VyrQelStObjectExtend::ModifiedIn); }
  int GetPositionTransaction() const { return _PositionTransaction; }
  void SetPositionTransaction(int position) { _PositionTransaction = position; }

  // Export.
  void* GetExported() const { return _Exported; }
  // Taking the host entity away marks the partition for its next export.
  void SetExported(void* entity);
  unsigned int GetExternalTag() const;

  // Mark, work word and serial number.
  unsigned char GetMark() const { return _Mark; }
  void SetMark(unsigned char mark) { _Mark = mark; }
  std::int64_t GetWorkAsInt() const { return _Work.asInt; }
  void SetWorkAsInt(std::int64_t value) { _Work.asInt = value; }
  void* GetWorkAsPtr() const { return _Work.asPtr; }
  void SetWorkAsPtr(void* value) { _Work.asPtr = value; }
  unsigned int GetInternalTag() const { return _InternalTag; }

  // For the transaction record: an inner node forgets its carrier; a carrier gives up its inner
  // node (the inner node keeps its carrier).
  void ForgetInterSupport() { if (IsInter()) _Support = nullptr; }
  void TakeInterOut() { RemoveInter(); }

  // Chain links, kept by the partition.
  VyrQelStObject* GetNext() const { return _Next; }
  VyrQelStObject* GetPrevious() const { return _Previous; }
  void SetNext(VyrQelStObject* next) { _Next = next; }
  void SetPrevious(VyrQelStObject* previous) { _Previous = previous; }

  // Queries of the diagnostics.
  HRESULT GetAllFathers(VyrQelStListOfObjects& list) const;
  HRESULT GetAllSons(VyrQelStListOfObjects& list) const;
  HRESULT GetAllElements(VyrQelStListOfObjects& list);
  int HasLinkedElement() const;
  int AddLinkedElements(VyrQelStStack& stack);
  static int GetNbOfBoundary(const VyrQelStObject* object);
  static int GetNearest(const VyrQelStListOfObjects& list, const double point[3]);
  HRESULT GetLayerNodes(int n, VyrQelStListOfObjects& list, VyrIQelStPartition* partition, int allPartitions,
                        int* counts);
  void GetName(std::string& name) const;

  static void GetCounts(unsigned int& created, unsigned int& alive);
  static void ResetNumberOfCreated();

  // Building, for the kinds' `Initialize` and the partition.
  HRESULT SetFathers(int n, VyrQelStObject* const* fathers, int extraSons);
  HRESULT AddSon(VyrQelStObject* son, int step);
  HRESULT RemoveSon(VyrQelStObject* son);
  HRESULT AddInter(VyrQelStObject* inter);
  HRESULT SetInter(VyrQelStObject* inter);
  HRESULT SetSupport(VyrQelStObject* support);
  // The son common to the n objects (in `partition` when given), or null.
  static VyrQelStObject* FindSon(int n, VyrQelStObject* const* objects, const VyrIQelStPartition* partition);

  VyrQelStObject(const VyrQelStObject&) = delete;
  VyrQelStObject& operator=(const VyrQelStObject&) = delete;

protected:
  explicit VyrQelStObject(VyrQelExtIStPartition* partition);

  void ClearInterSupport() { _Support = nullptr; }
  void MarkInner() { _Extend |= static_cast<std::uint16_t>(VyrQelStObjectExtend::IsInter); }
  void Active() { _Extend |= static_cast<std::uint16_t>(VyrQelStObjectExtend::Active); }
  void UnActive() { _Extend &= ~static_cast<std::uint16_t>(VyrQelStObjectExtend::Active); }
  int Has(VyrQelStObjectFlag flag) const { return (_Flags & static_cast<std::uint16_t>(flag)) != 0; }
  int Has(VyrQelStObjectExtend bit) const { return (_Extend & static_cast<std::uint16_t>(bit)) != 0; }
  void SetExportedBit(int on);

private:
  friend class VyrQelExtIStPartition;
  void SetTransactionMark(VyrQelStObjectExtend mark, int position);

  VyrQelExtIStPartition* _Partition;
  void* _Exported = nullptr;
  std::uint16_t _Flags = 0;
  std::uint16_t _Extend = 0;
  unsigned char _Mark = 0;
  VyrQelStObject** _Support = nullptr;
  VyrQelStObject* _Next = nullptr;
  VyrQelStObject* _Previous = nullptr;
  union
  {
    std::int64_t asInt;
    void* asPtr;
  } _Work{0};
  std::uint32_t _InternalTag = 0;
  std::int32_t _PositionTransaction = -1;
  std::int16_t _NbOfFathers = 0;
  std::int16_t _NbOfSons = 0;
  std::int16_t _SiSupport = 0;
};
