// The registry of the specifications of a studio: it creates specs by late type, registers them
// (a spec's internal tag is its slot plus one), keeps specs on standby until their partitions
// exist, resolves conflicts between specs on shared partitions, runs them in order to mesh the
// studio, lets the default spec mesh what no spec took, and remeshes the partitions that changed.
// Registrations are recorded in the open undo transaction.
//
// Operations answer E_INVALIDARG for a null spec and E_UNEXPECTED without studio.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrListValVyrBaseUnknown_var.h"
#include "VyrQelList.h"
#include "VyrQelRuleProcessPhase.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrRawCollint.h"

#include <cstdint>

class VyrIQelBoundaryMesh;
class VyrIQelMeshPart;
class VyrIQelStPartition;
class VyrIQelStSpec;
class VyrIQelStudio;
class VyrIQelStudioSpecVisuManager;
class VyrQelListOfMeshPart;
class VyrQelSt1DMesherManager;
class VyrQelStCaptureSpecManager;
class VyrQelStFilletSpecManager;
class VyrQelStSpecCondition;
class VyrQelStudioBase;

class VyrQelStSpecsManager : public VyrBaseUnknown
{
  VYR_DECLARE_CLASS(VyrQelStSpecsManager)

public:
  VyrQelStSpecsManager();
  ~VyrQelStSpecsManager() override;

  virtual HRESULT CreateSpec(const char* type, VyrIQelStSpec*& spec);
  virtual HRESULT ComputeCompatibility(VyrIQelStSpec* spec, int& conflicts);
  virtual HRESULT UnRegisterSpec(VyrIQelStSpec* spec, int mode, int toStandby);
  virtual HRESULT ExecuteSpec(VyrIQelStSpec* spec);
  virtual HRESULT AddStandbySpec(VyrIQelStSpec* spec);
  virtual HRESULT RegisterStandbySpec(VyrIQelStSpec* spec, int withPriority);
  virtual void SetDedicatedMode(int mode);
  virtual int GetDedicatedMode() const;
  virtual void SetStripOptimization(int on);
  virtual int GetStripOptimization() const;
  virtual HRESULT SetDedicatedSpec(VyrIQelStSpec* spec);
  virtual HRESULT UpdateVisuSpec(VyrIQelStSpec* spec);
  virtual HRESULT DisconnectSpec(VyrIQelStSpec* spec, int mode);
  virtual HRESULT DeleteSpec(VyrIQelStSpec* spec, int mode, int deleteLocalSpecification);
  virtual int WithUndo() const;
  virtual HRESULT SortSpecs(VyrQelList<VyrIQelStSpec>& specs);
  virtual void SetResilientMode(int mode);
  virtual int GetResilientMode() const;
  virtual HRESULT AppendSpec(VyrIQelStSpec* spec);
  virtual HRESULT UnAppendSpec(VyrIQelStSpec* spec);

protected:
  virtual HRESULT FurtiveExecuteSpec(VyrIQelStSpec* spec);

public:
  // Set-up and accessors.
  HRESULT Initialize(VyrIQelStudio* studio);
  VyrIQelStudio* GetStudio() const { return _Studio; }
  VyrIQelMeshPart* GetMeshPart() const { return _MeshPart; }
  HRESULT SetCaptureManager(VyrQelStCaptureSpecManager* manager);
  VyrQelStCaptureSpecManager* GetCaptureManager() const { return _CaptureManager; }
  HRESULT SetFilletSpecManager(VyrQelStFilletSpecManager* manager);
  VyrQelStFilletSpecManager* GetFilletSpecManager() const { return _FilletSpecManager; }
  HRESULT Set1DMesherManager(VyrQelSt1DMesherManager* manager);
  VyrQelSt1DMesherManager* Get1DMesherManager() const { return _1DMesherManager; }
  HRESULT SetBoundaryMesh(VyrIQelBoundaryMesh* boundaryMesh);
  VyrIQelBoundaryMesh* GetBoundaryMesh() const { return _BoundaryMesh; }
  HRESULT SetDefaultSpec(VyrIQelStSpec* spec);
  VyrIQelStSpec* GetDefaultSpec() const { return _DefaultSpec; }
  VyrIQelStSpec* GetDedicatedSpec() const { return _DedicatedSpec; }
  VyrIQelStSpec* GetModifiedSpec() const { return _ModifiedSpec; }
  HRESULT SetCapturedMeshParts(VyrQelListOfMeshPart* parts);
  VyrQelListOfMeshPart* GetCapturedMeshParts() const { return _CapturedMeshParts; }
  void SetLocalMeshingPartitions(const VyrQelStListOfPartitions& partitions);
  void ResetLocalMeshingPartitions() { _LocalMeshingPartitions.Reset(); }
  const VyrQelStListOfPartitions& GetLocalMeshingPartitions() const { return _LocalMeshingPartitions; }
  void SetListOfPartitionsForSizeMap(const VyrQelStListOfPartitions& partitions);
  void ResetListOfPartitionsForSizeMap() { _SizeMapPartitions.Reset(); }
  HRESULT GetSpecs(VyrQelList<VyrIQelStSpec>& specs, const char* type);
  HRESULT GetPartitionsFromSpecType(const char* type, VyrQelStListOfPartitions& partitions);
  HRESULT GetPartitionsToRemesh(VyrQelStListOfPartitions& partitions);
  bool IsInLocalMeshingPartitions(VyrIQelStPartition* partition) const;
  bool IsInLocalMeshingPartitions(const VyrQelStListOfPartitions& partitions) const;
  void SetLocalMeshing(unsigned char on) { _LocalMeshing = on; }
  unsigned char LocalMeshing() const { return _LocalMeshing; }
  int OnClose() const { return _OnClose; }
  int GetOnStream() const { return _OnStream; }
  void SetOnStream(int on) { _OnStream = on; }
  unsigned int GetNumberOfRegisteredSpecs() const { return _NbRegistered; }

  // Whether the specification is also a host local specification, and whether two pointers are one component.
  static bool IsLocalSpecification(VyrIQelStSpec* spec);
  static bool SameComponent(VyrBaseUnknown* a, VyrBaseUnknown* b);
  // The local specifications of a component of the mesh part ("Mesh", "Topology") of a late type
  // (all for an empty one); S_FALSE when the component has none.
  static HRESULT ListLocalSpecifications(VyrIQelMeshPart* part, const char* component, const char* type,
                                         VyrListValVyrBaseUnknown_var& specs);


  // Registration.
  HRESULT AddSpec(VyrIQelStSpec* spec);
  HRESULT RegisterSpec(VyrIQelStSpec* spec);
  HRESULT RemoveSpec(VyrIQelStSpec* spec, int mode);
  HRESULT MergeConditions(const VyrQelStSpecCondition& c1, const VyrQelStSpecCondition& c2, int& merged,
                          VyrQelStSpecCondition& result);
  HRESULT LoadSpecs(int minDimension, int maxDimension);
  HRESULT RewireMeshSpecsStudio();
  HRESULT GetSpecsSupports(unsigned int& count, unsigned int*& tags, int rebuild);
  HRESULT SetSpecsSupports(unsigned int count, const unsigned int* tags);
  HRESULT CleanUpSupports();
  HRESULT Remove();
  HRESULT RemoveAllSpecs();

  // Meshing by specification.
  HRESULT ExecuteRules(VyrQelRuleProcessPhase phase);
  HRESULT MeshSpecifications();
  HRESULT Mesh(VyrQelStListOfPartitions& partitions);
  HRESULT Mesh(VyrIQelStPartition* partition, unsigned char showProgress, int index, unsigned char withSpecs);
  HRESULT MeshAutoDedicated(VyrQelStListOfPartitions& partitions);
  HRESULT UpdateMesh(VyrBaseUnknown* progressOwner, int withSpecs);
  HRESULT ReMesh();
  HRESULT OptimizeSpecifications(int mode);
  HRESULT AfterUpdate();
  HRESULT UpdateSizeMap();
  HRESULT CheckMeshSizes();
  HRESULT WriteCapturedMeshParts();
  void DumpStatistics() const;

protected:
  HRESULT SetModifiedSpec(VyrIQelStSpec* spec);

private:
  VyrQelStudioBase* StudioBase() const;
  // The partition manager's build (partitions made once) and update (missing ones made).
  HRESULT BuildPartitions();
  HRESULT UpdatePartitions();
  // What every meshing request does first: the checks of the manager and its studio, the partitions
  // brought up to date, the start time and the count of local specifications when verbose.
  HRESULT StartMeshing(double& start);
  // One occurrence of each partition's tag leaves the supports, two for a persistent spec.
  void RemoveSupports(VyrIQelStSpec* spec);
  void RemoveStandbySpecs(bool show);
  void RemoveRegisteredSpecs(bool show);
  // A debugger step of that mode; true when the debugger asks to stop.
  bool DebuggerStep(int mode, const char* stepName = nullptr) const;
  // Whether the studio's debugger keeps failed meshes.
  bool KeepsFailedMeshes() const;
  // Reports progress to the host; a negative answer means interruption.
  HRESULT ShowProgress(int percent) const;
  bool IsVerbose() const;
  HRESULT MeshWithDefaultSpec(VyrIQelStPartition* partition);
  HRESULT RemovingConflictsByPrecedence(VyrIQelStSpec* spec, int& conflicts);
  HRESULT RemovingConflictsByPriority(VyrIQelStSpec* spec, int& conflicts);
  void ResetStat();

  VyrIQelStudio* _Studio = nullptr;
  VyrIQelMeshPart* _MeshPart = nullptr;
  VyrQelStCaptureSpecManager* _CaptureManager = nullptr;
  VyrQelStFilletSpecManager* _FilletSpecManager = nullptr;
  VyrIQelStSpec* _DefaultSpec = nullptr;
  VyrIQelStSpec* _DedicatedSpec = nullptr;
  VyrIQelStSpec* _ModifiedSpec = nullptr;
  VyrQelListOfMeshPart* _CapturedMeshParts = nullptr;  // owned
  VyrQelSt1DMesherManager* _1DMesherManager = nullptr;
  VyrIQelBoundaryMesh* _BoundaryMesh = nullptr;
  VyrIQelStudioSpecVisuManager* _VisuManager = nullptr;
  VyrIQelStSpec** _Registered = nullptr;
  VyrQelList<VyrIQelStSpec> _Standby;
  VyrQelList<VyrIQelStSpec> _Deferred;
  VyrRawCollint _Supports;
  VyrQelStListOfPartitions _SizeMapPartitions{10};
  std::uint32_t _NbRegistered = 0;
  std::uint32_t _Capacity = 0;
  std::int16_t _DedicatedMode = 0;
  std::int32_t _StripOptimization = 0;
  std::int16_t _OnClose = 0;
  std::int32_t _OnStream = 0;
  std::int16_t _LocalSpecsModified = 0;
  std::int16_t _ResilientMode = 0;
  std::uint8_t _LocalMeshing = 0;
  VyrQelStListOfPartitions _LocalMeshingPartitions{10};
};
