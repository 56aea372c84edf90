// The interface of a mesh specification attached to studio partitions: what it demands of their
// mesh (`ComputeMeshCondition`), its named values (local specifications), its state, its
// compatibility with each of its partitions and the mesher that fills them (`UpdateMesh`). The
// specs manager registers specs, resolves their conflicts and runs them in order.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"
#include "VyrQelStMeshState.h"
#include "VyrQelStSpecCompatibility.h"
#include "VyrQelStSpecState.h"
#include "VyrString.h"

// Forward declarations are enough because these types are handled through pointers and references;
// code that looks inside one has to include its header. VyrQelStSpecState is passed and returned
// by value below, so its definition comes in through an include.
class VyrIQelLocalSpecification;
class VyrIQelSizeMap;
class VyrIQelStPartition;
class VyrIQelStudio;
class VyrQelPointOnSupport;
class VyrQelStListOfObjects;
class VyrQelStListOfPartitions;
class VyrQelStQualityFilter;
class VyrQelStSpecCondition;
class VyrTrace;

extern const IID IID_VyrIQelStSpec;

class VyrIQelStSpec : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelStSpec)

public:
  virtual VyrIQelStudio* GetStudio() const = 0;
  virtual void SetStudio(VyrIQelStudio* studio) = 0;
  // The list is the caller's, and the HRESULT says whether its content can be used. SetPartitions
  // takes the same non-const reference, so a const list or a temporary does not bind to it, and a
  // caller cannot count on getting its list back unchanged.
  virtual HRESULT GetPartitions(VyrQelStListOfPartitions& partitions) = 0;
  virtual HRESULT SetPartitions(VyrQelStListOfPartitions& partitions) = 0;
  virtual HRESULT ComputeMeshCondition(VyrIQelStPartition* partition, VyrQelStSpecCondition& condition) = 0;
  // Both results are references: count receives the length, and abscissas is the caller's own
  // pointer, which the call can point at an array. With a plain double* only a local copy would
  // change.
  virtual HRESULT ComputeAbscissa(VyrIQelStPartition* partition, int& count, double*& abscissas) = 0;
  virtual int GetImpactMode() const = 0;
  virtual HRESULT SetImpactMode(int mode) = 0;
  virtual HRESULT GetNumberOfValues(const VyrUnicodeString& name, int& count) = 0;
  virtual HRESULT SetLocalSpecification(const VyrUnicodeString& name, const VyrQelStListOfPartitions& partitions) = 0;
  // The element type selects the overload: an int array takes the int version, a double array the
  // double one, and a float array matches none. A bare nullptr fits these three equally and does
  // not compile without a cast. The pointer carries no length, so count must not exceed the array.
  virtual HRESULT SetLocalSpecification(const VyrUnicodeString& name, int count, const VyrUnicodeString* values) = 0;
  virtual HRESULT SetLocalSpecification(const VyrUnicodeString& name, int count, const int* values) = 0;
  virtual HRESULT SetLocalSpecification(const VyrUnicodeString& name, int count, const double* values) = 0;
  virtual HRESULT GetLocalSpecification(const VyrUnicodeString& name, VyrQelStListOfPartitions& partitions) = 0;
  // count goes in by value, so these calls cannot report how many values exist. Ask
  // GetNumberOfValues first: for an answer of 3, pass 3 and a buffer of at least three elements of
  // the overload's type.
  virtual HRESULT GetLocalSpecification(const VyrUnicodeString& name, int count, VyrUnicodeString* values) = 0;
  virtual HRESULT GetLocalSpecification(const VyrUnicodeString& name, int count, int* values) = 0;
  virtual HRESULT GetLocalSpecification(const VyrUnicodeString& name, int count, double* values) = 0;
  // The HRESULT tells whether the question could be answered and upToDate holds the answer; a
  // success code alone does not mean that the mesh is current.
  virtual HRESULT IsMeshUpToDate(int& upToDate) = 0;
  virtual HRESULT UpdateSizeMap(VyrIQelSizeMap* sizeMap, VyrIQelStPartition* partition) = 0;
  virtual int GetSupportDimension() = 0;
  virtual int IsMultiSupports() = 0;
  virtual int IsOptimized() = 0;
  virtual HRESULT OptimizeMesh(int mode) = 0;
  virtual HRESULT OffsetBoundaryMesh(double* offset) = 0;
  virtual HRESULT GetContent(VyrQelStListOfObjects& objects) = 0;
  virtual HRESULT UpdateMesh(VyrIQelStPartition* partition) = 0;
  virtual int IsExclusivePartition(VyrIQelStPartition* partition) = 0;
  virtual int GetPerpetuity() const = 0;
  virtual void SetPerpetuity(int perpetuity) = 0;
  virtual unsigned int GetInternalTag() const = 0;
  virtual void SetInternalTag(unsigned int tag) = 0;
  virtual unsigned int GetExternalTag() const = 0;
  // Hands out the address of a tag rather than its value. The pointer is to const, so callers read
  // through it and change the tag with SetExternalTag.
  virtual const unsigned int* GetPExternalTag() const = 0;
  virtual void SetExternalTag(unsigned int tag) = 0;
  virtual void SetAttributesStamp(unsigned int stamp) = 0;
  virtual VyrQelStSpecState GetState() = 0;
  virtual HRESULT SetState(VyrQelStSpecState state) = 0;
  virtual HRESULT ComputeState(VyrQelStSpecState& state) = 0;
  virtual HRESULT ComputeMeshState(VyrQelStMeshState& meshState) = 0;
  // The array comes without a length, here and in GetCompatibility, so the number of entries must
  // be known before indexing it.
  virtual HRESULT SetCompatibility(const VyrQelStSpecCompatibility* values) = 0;
  virtual const VyrQelStSpecCompatibility* GetCompatibility() const = 0;
  virtual void Dump(int full, VyrTrace* trace) const = 0;
  virtual HRESULT GetName(VyrUnicodeString& name) = 0;
  virtual HRESULT DeleteAttributes() = 0;
  virtual HRESULT Load() = 0;
  virtual HRESULT LoadAttributes(VyrIQelLocalSpecification* localSpecification) = 0;
  virtual VyrIQelStSpec* Clone(VyrIQelStudio* studio) = 0;
  virtual HRESULT InvalidComputation() = 0;
  virtual HRESULT MigrateData(int mode) = 0;
  virtual HRESULT Remove() = 0;
  virtual HRESULT ResetComputation() = 0;
  virtual HRESULT ResetSupport() = 0;
  virtual int IsFreeMesh(VyrIQelStPartition* partition) const = 0;
  virtual void SetVolatile(int on) = 0;
  virtual int IsVolatile() const = 0;
  virtual void SetKeepOnFailure(int on) = 0;
  virtual int GetKeepOnFailure() const = 0;
  virtual void SetRank(int rank) = 0;
  virtual int GetRank() const = 0;
  virtual HRESULT CheckMeshQuality(VyrQelStQualityFilter* filter, bool& ok, int mode) = 0;
  virtual HRESULT ComputeProximities() = 0;
  virtual HRESULT OptimizeHoles(VyrIQelStPartition* partition) = 0;
  virtual HRESULT DumpStatistics() = 0;
  virtual int GetExternal() const = 0;
  virtual void SetExternal(int external) = 0;
  virtual HRESULT CheckMeshSizes(VyrIQelStudio* studio) = 0;
  virtual unsigned char IsMeshingSpec() const = 0;
  virtual HRESULT ComputeDerivedLocalSpecs() = 0;
  virtual unsigned char CheckSpecsPostProcess() = 0;
  virtual unsigned char RemoveMeshWithRegister(VyrIQelStPartition* partition) = 0;
  virtual unsigned char LocalSpecModified() = 0;
  virtual HRESULT UpdateTopoVisualization() = 0;
  virtual HRESULT PostRedo(VyrIQelStudio* studio) = 0;
  virtual int IsActive() const = 0;
  virtual void Activate() = 0;
  virtual void Deactivate() = 0;
  virtual HRESULT GetViolatedSeed(VyrQelStListOfPartitions& partitions) = 0;
  virtual HRESULT SetViolatedSeed(VyrQelStListOfPartitions& partitions) = 0;
  virtual HRESULT ResetViolatedSeed() = 0;
  virtual HRESULT AfterUpdate() = 0;
  virtual HRESULT Get2DSupport(VyrIQelStPartition* partition, VyrQelStListOfPartitions& faces) = 0;
  // Entry i of points is itself a pointer, for 0 <= i < count. The array and the points it refers
  // to are separate objects, so their lifetimes need separate care.
  virtual HRESULT ComputeDistribution(VyrIQelStPartition* partition, int& count, VyrQelPointOnSupport**& points) = 0;
  virtual HRESULT GetMeshMethod(VyrString& method) const = 0;
  virtual HRESULT SetMeshMethod(const VyrString& method) = 0;
  virtual HRESULT BeforeRemove() = 0;
};

using VyrIQelStSpec_var = VyrHandle<VyrIQelStSpec>;
