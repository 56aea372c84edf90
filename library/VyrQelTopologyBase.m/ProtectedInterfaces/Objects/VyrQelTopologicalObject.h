// The base of every object of the virtual topology: vertices, edges, domains, face and domain
// contours, faces, volumes and regions. Edge uses and face or domain uses are not topological
// objects.
//
// An object knows the manager that created it, its place in the manager's chain of its kind, two
// incidence lists (parents and children: what each kind keeps there is said by the kind), a scratch
// work value, two marking keys, its stream number (the tag), its place in the current undo
// transaction and its status word. Only the manager creates objects (VyrQelTopManager::Create...);
// an object without manager has tag 0, no key and no studio partition, and every operation
// tolerates that. Failures are logged to the developer log and answered with a result code, a null
// pointer or -1; nothing here throws.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrQelTopStatusBits.h"
#include "VyrResult.h"

#include <cstdint>
#include <memory>

class VyrCell;
class VyrIQelStPartition;
class VyrIQelStSpec;
class VyrMathBox;
class VyrQelListOfTopologicalObject;
class VyrQelPath;
class VyrQelTopManager;
class VyrUnicodeString;

// The kind of an object as GetDimension reports it. The manager keeps a chain for every kind but
// the two contours.
enum class VyrQelTopologicalDimension : int
{
  Vertex = 0,
  Edge = 1,
  Domain = 2,
  FaceContour = 3,
  DomainContour = 4,
  Face = 5,
  Volume = 6,
  Region = 7,
};

inline constexpr int kVyrQelTopNumberOfDimensions = 8;

// The bits of the status word that mean the same for every kind. The kinds name their own bits,
// from 0x800 up, beside their class (VyrQelTopVertexStatus, VyrQelTopEdgeStatus ...).
enum class VyrQelTopStatus : std::uint32_t
{
  Active = 0x1,
  External = 0x2,  // vertices and edges
  Modified = 0x4,
  Removed = 0x8,
  Constraint = 0x10,
  Unconstraint = 0x20,
  PermanentlyLocked = 0x40,
  TemporarilyLocked = 0x80,
  Frozen = 0x100,  // frozen while the simplification runs
  Guiding = 0x200,
};
VYR_QEL_TOP_STATUS_BITS(VyrQelTopStatus);

// What kind of studio spec meshes an object (HasASpec).
enum class VyrQelSpecOfType : int
{
  None = 0,
  Distribution = 5,
  Propagation = 6,
  Capture = 7,
  CaptureObject = 8,
  Hole = 9,
  Surface = 10,  // bead, mapped, advancing-front, face capture and fillet specs
  BoundaryLayer = 23,  // also the external-curve weld spec
};

class VyrQelTopologicalObject : public VyrBaseUnknown
{
  VYR_DECLARE_CLASS(VyrQelTopologicalObject)

public:
  // The list of the current undo transaction that holds the object.
  enum TransactionAttribute : std::int32_t
  {
    NotInTransaction = -1,
    Created = 0,
    Modified = 1,
    Deleted = 2,
  };

  // Virtual operations, in the order every kind keeps.
  virtual VyrQelTopologicalDimension GetDimension() const = 0;
  // The support path of the manager's support definition; null without either.
  virtual VyrQelPath* GetSupport() const;
  // Consistency check of the kind: 0 when sound.
  virtual short Check() const = 0;
  // Set or clear the active bit; vertices, edges and domains also invalidate the studio
  // partitions and set the modified bit.
  virtual void SetActive();
  virtual void SetNotActive();
  virtual unsigned char IsFrozen() const;
  // Appends the objects of a dimension connected to this one whose status holds every bit of
  // filter (0: all). E_NOTIMPL for a dimension the kind does not answer.
  virtual HRESULT GetConnected(VyrQelTopologicalDimension dimension, VyrQelListOfTopologicalObject& objects,
                               int filter, int option) const = 0;
  virtual HRESULT Get3DBoundingBox(VyrMathBox& box, double margin) const;
  // Kinds print their own dump and call this body first.
  virtual void Dump() const = 0;
  virtual void DumpStatus() const = 0;
  virtual unsigned char IsToVisualize() const;
  // Drops the object's stream number from the manager's map (when fromMap) and sets the removed
  // bit. Kinds release what they hold and call this body.
  virtual void Remove(unsigned char fromMap) = 0;
  // Chain the object again, or take it out of its chain into the manager's unchained list (undo
  // and redo). E_FAIL without manager.
  virtual HRESULT Restore();
  virtual HRESULT Suppress();
  virtual void SizeOf(unsigned& allocated, unsigned& used) const;

  // Construction and identity.
  VyrQelTopManager* GetTopManager() const { return _Manager; }
  VyrQelTopologicalObject* GetNext() const { return _Next; }
  VyrQelTopologicalObject* GetPrev() const { return _Prev; }
  void SetNext(VyrQelTopologicalObject* next) { _Next = next; }
  void SetPrev(VyrQelTopologicalObject* prev) { _Prev = prev; }
  unsigned GetTag() const { return _Tag; }
  const unsigned* GetStreamNumber() const { return &_Tag; }
  VyrIQelStPartition* GetStudioPartition() const;
  // The kind's name from the catalog "VyrQelTopologyName"; empty for faces and volumes.
  VyrUnicodeString GetAlias();
  // The CAD cell and support path behind a vertex, an edge (through its ancestor at half its
  // length) or a face; E_NOTIMPL for other kinds.
  HRESULT GetGeometry(VyrCell*& cell, VyrQelPath*& path);
  // The active spec of the object's studio partition and its kind; mode 1 drops the kinds that a
  // caller may replace. VyrQelSpecOfType::None and a null spec when there is none.
  VyrQelSpecOfType HasASpec(VyrIQelStSpec*& spec, int mode) const;
  unsigned char IsInBead() const;

  // Status word. These touch the word only: no modified bit, no invalidation. Masks of 0 or below
  // are ignored, and IsFlagged answers -1 for them.
  int GetStatus() const { return _Status; }
  void SetStatus(int status) { _Status = status; }
  unsigned char HasStatus(int mask) const;
  int IsFlagged(int mask) const;
  void SetFlag(int mask);
  void SetNotFlag(int mask);
  template <VyrQelTopStatusBits Bits>
  unsigned char HasStatus(Bits bits) const { return HasStatus(Mask(bits)); }
  template <VyrQelTopStatusBits Bits>
  int IsFlagged(Bits bits) const { return IsFlagged(Mask(bits)); }
  template <VyrQelTopStatusBits Bits>
  void SetFlag(Bits bits) { SetFlag(Mask(bits)); }
  template <VyrQelTopStatusBits Bits>
  void SetNotFlag(Bits bits) { SetNotFlag(Mask(bits)); }

  int IsActive() const;
  int IsConstraint() const;
  int IsUnconstraint() const;
  int IsGuiding() const;
  // These invalidate the studio partitions and set the modified bit.
  void SetConstraint();
  void SetNotConstraint();
  void SetUnconstraint();
  void SetNotUnconstraint();
  void SetModified(unsigned char invalidate);

  // Incidence lists, zero-based; null or -1 out of range or without list.
  int GetNumberOfParents() const;
  int GetNumberOfChildren() const;
  VyrQelTopologicalObject* GetParentAt(int i) const;
  VyrQelTopologicalObject* GetChildrenAt(int i) const;
  int IsChild(const VyrQelTopologicalObject* object) const;

  // Scratch value of one algorithm at a time (see VyrQelTopManager::InitTopObjectWorkAsInt).
  std::int64_t GetWorkAsInt() const { return _Work.asInt; }
  void* GetWorkAsPtr() const { return _Work.asPtr; }
  void SetWorkAsInt(std::int64_t value) { _Work.asInt = value; }
  void SetWorkAsPtr(void* pointer) { _Work.asPtr = pointer; }

  // Undo bookkeeping. An object is in at most one list of the current transaction: setting another
  // list or position while one is set is refused and logged; (NotInTransaction, -1) takes it out.
  void SetInCurrentTransaction(TransactionAttribute attribute, int position);
  TransactionAttribute IsInCurrentTransaction() const { return _TransactionAttribute; }
  int GetPositionInCurrentTransaction() const { return _TransactionPosition; }

  // Marking keys of the object's dimension (VyrQelTopManager::SetKeyReserved). Nothing happens,
  // and 0 is answered, without manager.
  void SetCurrentKey();
  void SetCurrentKey(unsigned key);
  void SetNotCurrentKey();
  int HasCurrentKey() const;
  int HasCurrentKey(unsigned key) const;

protected:
  // Puts the object at the head of the chain that starts at next and takes its stream number.
  VyrQelTopologicalObject(VyrQelTopManager* manager, VyrQelTopologicalObject* next, int initialStatus);
  // Neither unchains the object nor drops its stream number: the manager does that first.
  ~VyrQelTopologicalObject() override;

  VyrQelTopologicalObject(const VyrQelTopologicalObject&) = delete;
  VyrQelTopologicalObject& operator=(const VyrQelTopologicalObject&) = delete;

  // Appends the parents of object (null: only answers the count); returns the count after.
  int AppendParents(VyrQelTopologicalObject* object);
  void RemoveParent(VyrQelTopologicalObject* object, int from);
  void RemoveChild(VyrQelTopologicalObject* object);
  void RemoveAllParents();
  void RemoveAllChildren();

  // The kinds read and create the two lists themselves, in the mode they need.
  std::unique_ptr<VyrQelListOfTopologicalObject>& ParentsList() { return _Parents; }
  VyrQelListOfTopologicalObject* ParentsList() const { return _Parents.get(); }
  std::unique_ptr<VyrQelListOfTopologicalObject>& ChildrenList() { return _Children; }
  VyrQelListOfTopologicalObject* ChildrenList() const { return _Children.get(); }

private:
  union WorkValue
  {
    std::int64_t asInt;
    void* asPtr;
  };

  // What the walks over the topology read on every object they pass (the status, the tag, the
  // chain, the incidence lists) comes first, within the first 64 bytes of the object with the
  // virtual table pointer, so that passing an object costs as few cache lines as it can.
  std::int32_t _Status = 0;
  std::uint32_t _Tag = 0;
  VyrQelTopManager* _Manager = nullptr;
  VyrQelTopologicalObject* _Next = nullptr;
  std::unique_ptr<VyrQelListOfTopologicalObject> _Parents;  // null until first needed
  std::unique_ptr<VyrQelListOfTopologicalObject> _Children;
  std::uint32_t _Keys[2] = {0, 0};  // one slot per key pool
  TransactionAttribute _TransactionAttribute = NotInTransaction;
  std::int32_t _TransactionPosition = -1;
  VyrQelTopologicalObject* _Prev = nullptr;
  WorkValue _Work{0};
};
