// The base of every studio specification: named attributes, the support partitions kept by tag
// with the time stamp each had when recorded, the compatibility with each of them, the violated
// seeds, the mesh method, the tags given by the specs manager and the host, and the flags that
// the specs manager reads (volatile, active, keep on failure, rank, meshing spec). Each concrete
// spec gives its mesher (`UpdateMesh`) and reads its host local specification
// (`LoadAttributes`); the base answers the other operations with neutral defaults.
//
// Attribute names are compared exactly and the first with the name wins. A spec that is
// registered cannot change its values or impact mode without being invalidated first.
#pragma once

#include "VyrIQelStSpec.h"
#include "VyrQelAttributeType.h"

#include <cstdint>

class VyrQelStMesher1D;
class VyrQelStSpecAttribute;

class VyrQelExtIStSpec : public VyrIQelStSpec
{
  VYR_DECLARE_CLASS(VyrQelExtIStSpec)

public:
  VyrQelExtIStSpec();
  ~VyrQelExtIStSpec() override;

  VyrIQelStudio* GetStudio() const override;
  void SetStudio(VyrIQelStudio* studio) override;
  HRESULT GetPartitions(VyrQelStListOfPartitions& partitions) override;
  HRESULT SetPartitions(VyrQelStListOfPartitions& partitions) override;
  HRESULT ComputeMeshCondition(VyrIQelStPartition* partition, VyrQelStSpecCondition& condition) override;
  HRESULT ComputeAbscissa(VyrIQelStPartition* partition, int& count, double*& abscissas) override;
  int GetImpactMode() const override;
  HRESULT SetImpactMode(int mode) override;
  HRESULT GetNumberOfValues(const VyrUnicodeString& name, int& count) override;
  HRESULT SetLocalSpecification(const VyrUnicodeString& name, const VyrQelStListOfPartitions& partitions) override;
  HRESULT SetLocalSpecification(const VyrUnicodeString& name, int count, const VyrUnicodeString* values) override;
  HRESULT SetLocalSpecification(const VyrUnicodeString& name, int count, const int* values) override;
  HRESULT SetLocalSpecification(const VyrUnicodeString& name, int count, const double* values) override;
  HRESULT GetLocalSpecification(const VyrUnicodeString& name, VyrQelStListOfPartitions& partitions) override;
  HRESULT GetLocalSpecification(const VyrUnicodeString& name, int count, VyrUnicodeString* values) override;
  HRESULT GetLocalSpecification(const VyrUnicodeString& name, int count, int* values) override;
  HRESULT GetLocalSpecification(const VyrUnicodeString& name, int count, double* values) override;
  HRESULT IsMeshUpToDate(int& upToDate) override;
  HRESULT UpdateSizeMap(VyrIQelSizeMap* sizeMap, VyrIQelStPartition* partition) override;
  int GetSupportDimension() override;
  int IsMultiSupports() override;
  int IsOptimized() override;
  HRESULT OptimizeMesh(int mode) override;
  HRESULT OffsetBoundaryMesh(double* offset) override;
  HRESULT GetContent(VyrQelStListOfObjects& objects) override;
  int IsExclusivePartition(VyrIQelStPartition* partition) override;
  int GetPerpetuity() const override;
  void SetPerpetuity(int perpetuity) override;
  unsigned int GetInternalTag() const override;
  void SetInternalTag(unsigned int tag) override;
  unsigned int GetExternalTag() const override;
  const unsigned int* GetPExternalTag() const override;
  void SetExternalTag(unsigned int tag) override;
  void SetAttributesStamp(unsigned int stamp) override;
  VyrQelStSpecState GetState() override;
  HRESULT SetState(VyrQelStSpecState state) override;
  HRESULT ComputeState(VyrQelStSpecState& state) override;
  HRESULT ComputeMeshState(VyrQelStMeshState& meshState) override;
  HRESULT SetCompatibility(const VyrQelStSpecCompatibility* values) override;
  const VyrQelStSpecCompatibility* GetCompatibility() const override;
  void Dump(int full, VyrTrace* trace) const override;
  HRESULT GetName(VyrUnicodeString& name) override;
  HRESULT DeleteAttributes() override;
  HRESULT Load() override;
  HRESULT LoadAttributes(VyrIQelLocalSpecification* localSpecification) override;
  VyrIQelStSpec* Clone(VyrIQelStudio* studio) override;
  HRESULT InvalidComputation() override;
  HRESULT MigrateData(int mode) override;
  HRESULT Remove() override;
  HRESULT ResetComputation() override;
  HRESULT ResetSupport() override;
  int IsFreeMesh(VyrIQelStPartition* partition) const override;
  void SetVolatile(int on) override;
  int IsVolatile() const override;
  void SetKeepOnFailure(int on) override;
  int GetKeepOnFailure() const override;
  void SetRank(int rank) override;
  int GetRank() const override;
  HRESULT CheckMeshQuality(VyrQelStQualityFilter* filter, bool& ok, int mode) override;
  HRESULT ComputeProximities() override;
  HRESULT OptimizeHoles(VyrIQelStPartition* partition) override;
  HRESULT DumpStatistics() override;
  int GetExternal() const override;
  void SetExternal(int external) override;
  HRESULT CheckMeshSizes(VyrIQelStudio* studio) override;
  unsigned char IsMeshingSpec() const override;
  HRESULT ComputeDerivedLocalSpecs() override;
  unsigned char CheckSpecsPostProcess() override;
  unsigned char RemoveMeshWithRegister(VyrIQelStPartition* partition) override;
  unsigned char LocalSpecModified() override;
  HRESULT UpdateTopoVisualization() override;
  HRESULT PostRedo(VyrIQelStudio* studio) override;
  int IsActive() const override;
  void Activate() override;
  void Deactivate() override;
  HRESULT GetViolatedSeed(VyrQelStListOfPartitions& partitions) override;
  HRESULT SetViolatedSeed(VyrQelStListOfPartitions& partitions) override;
  HRESULT ResetViolatedSeed() override;
  HRESULT AfterUpdate() override;
  HRESULT Get2DSupport(VyrIQelStPartition* partition, VyrQelStListOfPartitions& faces) override;
  HRESULT ComputeDistribution(VyrIQelStPartition* partition, int& count, VyrQelPointOnSupport**& points) override;
  HRESULT GetMeshMethod(VyrString& method) const override;
  HRESULT SetMeshMethod(const VyrString& method) override;
  HRESULT BeforeRemove() override;

  virtual HRESULT ComputeProximities(double distance, int mode, double* result, const char* name);
  virtual HRESULT ComputeProximities(const char* name);
  virtual HRESULT ComputePartitions();
  virtual HRESULT CheckMeshOrientation(bool& ok);
  virtual HRESULT CheckMeshFlow(bool& ok);
  virtual HRESULT ComputeDistribution(VyrQelStMesher1D& mesher);
  virtual int IsLoading();
  using VyrIQelStSpec::ComputeDistribution;
  using VyrIQelStSpec::ComputeProximities;

  void ResetSizeMapApplicable();
  unsigned int GetNumberOfPartitions() const { return _NbPartitions; }
  const unsigned int* GetPartitionTags() const { return _PartitionTags; }

protected:
  HRESULT AddAttribute(VyrQelStSpecAttribute* attribute);
  VyrQelStSpecAttribute* FindAttribute(const VyrUnicodeString& name) const;
  VyrQelStSpecAttribute* FindOrCreateAttribute(const VyrUnicodeString& name, VyrQelAttributeType type);
  HRESULT DeleteAttribute(const VyrUnicodeString& name);
  HRESULT ReadPartitions(const VyrUnicodeString& name, VyrQelStListOfPartitions& partitions);
  HRESULT ReadPartitionsSupport(VyrQelStListOfPartitions& partitions);
  // The time stamps of the partitions as they are now; E_FAIL for a partition that is gone.
  HRESULT UpdateTimeStamp();
  // True when a change of values or of impact mode must wait (see the source).
  bool IsInvalidModification() const;

  VyrQelStSpecAttribute** _Attributes = nullptr;  // owned
  VyrIQelStudio* _Studio = nullptr;
  VyrQelStSpecCompatibility* _Compatibility = nullptr;  // owned
  std::uint32_t* _PartitionTags = nullptr;  // owned
  std::uint32_t* _PartitionStamps = nullptr;  // owned
  std::uint32_t* _ViolatedSeeds = nullptr;  // owned
  VyrString _MeshMethod{"NewMesh"};
  std::uint32_t _AttributesStamp = 0;
  std::uint32_t _InternalTag = 0;
  std::uint32_t _ExternalTag = 0;
  std::uint32_t _NbPartitions = 0;
  std::uint32_t _NbViolatedSeeds = 0;
  std::uint16_t _NbAttributes = 0;
  std::uint8_t _ImpactMode = 0;
  std::int32_t _Perpetuity = -1;  // -1 until GetPerpetuity decides it from the host object
  VyrQelStSpecState _State = VyrQelStSpecUndetermined;
  std::int32_t _Volatile = 0;
  std::int32_t _External = 0;
  std::int32_t _Active = 1;
  std::int32_t _KeepOnFailure = 1;
  std::int32_t _Rank = 0;
  std::uint8_t _MeshingSpec = 1;
};
