// What a host asks of a topology-based mesher beyond meshing a part: the steps of a request one by
// one, local meshing, the working topology and studio, the remesh flags and the mesh report.
//
// The mesher objects answer it through a tie adapter that forwards every operation to the mesher
// operation of the same name; the results are those of the mesher frame.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"
#include "VyrString.h"
#include "VyrTie.h"
#include "VyrUnicodeString.h"

// Forward declarations are enough here because these types appear only as pointers or references.
// Code that reads one of the lists or calls through one of the pointers must include its full
// header, while VyrString is returned by value and so needs its include above.
class VyrIQelMeshPart;
class VyrIQelStudio;
class VyrIQelTopology;
class VyrQelListOfTopologicalObject;
class VyrQelStListOfPartitions;

// Declared only: one source file has to define the identifier, or code that uses it fails to link.
extern const IID IID_VyrIQelAdvancedMesher;

// Operations report failure through their HRESULT and hand further results back through reference
// parameters, while the plain getters have no way to tell a failure from an ordinary answer.
// Callers reach each operation by its place in the virtual table, so inserting or reordering one
// means rebuilding implementers and callers together.
class VyrIQelAdvancedMesher : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelAdvancedMesher)

public:
  // The only operation that takes the part. The steps below have no parameter for it, so they
  // depend on this call having been made first.
  virtual HRESULT Init(VyrIQelMeshPart* part) = 0;
  virtual HRESULT LoadSupport() = 0;
  virtual HRESULT LoadInitTopology() = 0;
  virtual HRESULT LoadStreamedTopology() = 0;
  virtual HRESULT BuildSupport(unsigned char replay, unsigned char withStudio) = 0;
  virtual HRESULT UpdateDefaultMesh() = 0;
  virtual HRESULT GlobalMesh() = 0;
  // The list is passed by non-const reference, so an implementation may change it; a caller that
  // needs its selection afterwards should keep a copy.
  virtual HRESULT LocalMesh(VyrQelListOfTopologicalObject& objects) = 0;
  virtual HRESULT GlobalUnMesh() = 0;
  virtual HRESULT LocalUnMesh(VyrQelListOfTopologicalObject& objects, int mode) = 0;
  virtual HRESULT OnClose(unsigned char flag) = 0;
  virtual HRESULT Remove() = 0;
  virtual VyrIQelTopology* GetTopology() = 0;
  virtual VyrIQelStudio* GetStudio() = 0;
  virtual HRESULT UpdateMeshCapture(int mode) = 0;
  virtual VyrBaseUnknown* GetImplementation() = 0;
  virtual VyrString GetWorkshopString() = 0;
  virtual unsigned char GetAutoRemesh() = 0;
  // The flag is one byte wide, so an int narrows on the way in: a masked value such as 0x100
  // arrives as 0 and would turn the flag off. Pass 0 or 1. SetForceRemesh has the same limit.
  virtual HRESULT SetAutoRemesh(unsigned char autoRemesh) = 0;
  virtual unsigned char GetForceRemesh() = 0;
  virtual HRESULT SetForceRemesh(unsigned char forceRemesh) = 0;
  // Not offered by the library's meshers: E_NOTIMPL.
  virtual HRESULT UpdateMeshability(VyrQelStListOfPartitions& changed,
                                    VyrQelStListOfPartitions& updated) const = 0;
  // Chosen over the overload above by its single argument. It is not const, so it cannot be called
  // through a pointer to a const mesher.
  virtual HRESULT UpdateMeshability(unsigned char force) = 0;
  virtual HRESULT RewireMeshSpecsStudio() = 0;
  // The return code and the verdict are separate: a successful HRESULT only says that the check
  // ran, and the caller must still read consistent.
  virtual HRESULT VerifySurfMeshConsistency(VyrQelStListOfPartitions& partitions, int mode,
                                            unsigned char& consistent, VyrUnicodeString& message) = 0;
  virtual HRESULT OnEdit() = 0;
  virtual HRESULT UpdateParameters() = 0;
  virtual HRESULT GetMeshReport(VyrUnicodeString& report, int& failedDomains, int& hasFailures) = 0;
  // Whether local meshing may run without undo; the library's meshers answer false.
  virtual bool LocalMeshingDeactivateUndo(VyrQelListOfTopologicalObject& objects) = 0;
};

using VyrIQelAdvancedMesher_var = VyrHandle<VyrIQelAdvancedMesher>;

// Forwards to the mesher operations of the same names.
template <class Class>
class VyrTieForward<VyrIQelAdvancedMesher, Class> : public VyrTieBase<VyrIQelAdvancedMesher, Class>
{
public:
  // The this-> is required because Target comes from a base that depends on the template
  // parameters; an unqualified call would not be looked up there. Target is used without a null
  // test, so the tie must be bound to a mesher before any call.
  HRESULT Init(VyrIQelMeshPart* part) override { return this->Target()->Init(part); }
  HRESULT LoadSupport() override { return this->Target()->LoadSupport(); }
  HRESULT LoadInitTopology() override { return this->Target()->LoadInitTopology(); }
  HRESULT LoadStreamedTopology() override { return this->Target()->LoadStreamedTopology(); }
  HRESULT BuildSupport(unsigned char replay, unsigned char withStudio) override
  {
    return this->Target()->BuildSupport(replay, withStudio);
  }
  HRESULT UpdateDefaultMesh() override { return this->Target()->UpdateDefaultMesh(); }
  HRESULT GlobalMesh() override { return this->Target()->GlobalMesh(); }
  HRESULT LocalMesh(VyrQelListOfTopologicalObject& objects) override
  {
    return this->Target()->LocalMesh(objects);
  }
  HRESULT GlobalUnMesh() override { return this->Target()->GlobalUnMesh(); }
  HRESULT LocalUnMesh(VyrQelListOfTopologicalObject& objects, int mode) override
  {
    return this->Target()->LocalUnMesh(objects, mode);
  }
  HRESULT OnClose(unsigned char flag) override { return this->Target()->OnClose(flag); }
  HRESULT Remove() override { return this->Target()->Remove(); }
  VyrIQelTopology* GetTopology() override { return this->Target()->GetTopology(); }
  VyrIQelStudio* GetStudio() override { return this->Target()->GetStudio(); }
  HRESULT UpdateMeshCapture(int mode) override { return this->Target()->UpdateMeshCapture(mode); }
  // Answers with whatever the mesher returns, not with the tie itself.
  VyrBaseUnknown* GetImplementation() override { return this->Target()->GetImplementation(); }
  VyrString GetWorkshopString() override { return this->Target()->GetWorkshopString(); }
  unsigned char GetAutoRemesh() override { return this->Target()->GetAutoRemesh(); }
  HRESULT SetAutoRemesh(unsigned char autoRemesh) override
  {
    return this->Target()->SetAutoRemesh(autoRemesh);
  }
  unsigned char GetForceRemesh() override { return this->Target()->GetForceRemesh(); }
  HRESULT SetForceRemesh(unsigned char forceRemesh) override
  {
    return this->Target()->SetForceRemesh(forceRemesh);
  }
  // Never reaches the mesher, so Class does not need a two-list overload. Both lists are left as
  // the caller passed them, and the caller must test the code before reading them.
  HRESULT UpdateMeshability(VyrQelStListOfPartitions&, VyrQelStListOfPartitions&) const override
  {
    return E_NOTIMPL;
  }
  HRESULT UpdateMeshability(unsigned char force) override { return this->Target()->UpdateMeshability(force); }
  HRESULT RewireMeshSpecsStudio() override { return this->Target()->RewireMeshSpecsStudio(); }
  HRESULT VerifySurfMeshConsistency(VyrQelStListOfPartitions& partitions, int mode, unsigned char& consistent,
                                    VyrUnicodeString& message) override
  {
    return this->Target()->VerifySurfMeshConsistency(partitions, mode, consistent, message);
  }
  HRESULT OnEdit() override { return this->Target()->OnEdit(); }
  HRESULT UpdateParameters() override { return this->Target()->UpdateParameters(); }
  HRESULT GetMeshReport(VyrUnicodeString& report, int& failedDomains, int& hasFailures) override
  {
    return this->Target()->GetMeshReport(report, failedDomains, hasFailures);
  }
  // Answered here without asking the mesher: an operation of this name in Class would not be
  // called through the tie.
  bool LocalMeshingDeactivateUndo(VyrQelListOfTopologicalObject&) override { return false; }
};
