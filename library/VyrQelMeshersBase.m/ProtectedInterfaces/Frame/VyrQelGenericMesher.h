// The frame of every topology-based mesher: the request sequence from a mesh part to a mesh.
//
// A host calls `Mesh(part)`; the frame keeps the part (`Init`), builds the working structures
// (topology, tessellated support, studio) and replays or rebuilds the topology (`BuildSupport`),
// hands over to `GlobalMesh`, closes the request (`CloseEdition`: associativity, streams) and always
// releases everything (`Remove`). Derived meshers fill in `GlobalMesh` and the other operations that
// answer E_NOTIMPL here. Operations return E_FAIL without a mesh part, E_UNEXPECTED where a working
// structure is missing, and otherwise the first failure of what they call.
#pragma once

#include "VyrEQelMesherAdaptor.h"
#include "VyrQelStreamStatus.h"
#include "VyrString.h"
#include "VyrUnicodeString.h"

class VyrIQelMeshPart;
class VyrIQelStudio;
class VyrIQelTessSupport;
class VyrIQelTopology;
class VyrQelListOfPath;
class VyrQelListOfTopologicalObject;
class VyrQelPath;
class VyrQelStListOfPartitions;
class VyrQelSupportDefinition;
class VyrQelTessSupport;

class VyrQelGenericMesher : public VyrEQelMesherAdaptor
{
  VYR_DECLARE_CLASS(VyrQelGenericMesher)

public:
  VyrQelGenericMesher();
  ~VyrQelGenericMesher() override;

  // The host's mesher operations.
  HRESULT CloseEdition() override;
  HRESULT Remove() override;
  HRESULT IsConnecting(VyrIQelMeshPart* part, VyrQelPath* path) override;
  HRESULT BeforeUpdating(VyrIQelMeshPart* part) override;
  HRESULT AfterUpdating(VyrIQelMeshPart* part) override;
  HRESULT GetParentMeshParts(VyrIQelMeshPart* part, VyrQelListOfPath*& parents) override;
  VyrBaseUnknown* GetImplementation() override;
  HRESULT OnMeshPartRemove(VyrIQelMeshPart* part) override;
  // Drops the stored topology stream of the part, then marks its mesh out of date.
  HRESULT Invalidate(VyrIQelMeshPart* part) override;
  HRESULT IsMeshingShapes(VyrIQelMeshPart* part, unsigned char& meshingShapes) override;
  HRESULT IsMeshingBodies(VyrIQelMeshPart* part, unsigned char& meshingBodies) override;
  HRESULT GetMeshedBodies(VyrIQelMeshPart* part, VyrQelListOfPath*& bodies) override;

  // The frame's own operations, in the order derived meshers replace them.
  // 1 when `type` is "2D"; the part is not looked at.
  virtual int IsATypeOf(VyrIQelMeshPart* part, const VyrUnicodeString& type);
  virtual HRESULT Check(VyrIQelMeshPart* part);
  // Checks the support of the part; E_INVALIDARG for a null part.
  virtual HRESULT InternalCheck(VyrIQelMeshPart* part, unsigned char full);
  virtual HRESULT CheckParameters(VyrIQelMeshPart* part);
  // The whole request; E_FAIL for a null part.
  virtual HRESULT Mesh(VyrIQelMeshPart* part);
  // The topology interface of the part's "Topology" component, kept once found; null without part.
  virtual VyrIQelTopology* GetTopology();
  // Keeps `part` with a reference of its own; always S_OK.
  virtual HRESULT Init(VyrIQelMeshPart* part);
  // The part kept by `Init`, borrowed; null between requests.
  VyrIQelMeshPart* GetMeshPartBeingMeshed() const { return _meshPart; }
  // Initialises and tessellates without building the topology.
  virtual HRESULT LoadSupport();
  virtual HRESULT LoadInitTopology();
  virtual HRESULT LoadStreamedTopology();
  // Builds the working structures and replays or rebuilds topology and studio.
  virtual HRESULT BuildSupport(unsigned char replay, unsigned char withStudio);
  virtual HRESULT UpdateDefaultMesh();
  virtual HRESULT OnClose(unsigned char flag);
  virtual HRESULT OnEdit();
  virtual HRESULT GlobalMesh();
  virtual HRESULT LocalMesh(VyrQelListOfTopologicalObject& objects);
  virtual HRESULT GlobalUnMesh();
  virtual HRESULT LocalUnMesh(VyrQelListOfTopologicalObject& objects, int mode);
  // Creates the topology, support and studio of the request.
  virtual HRESULT Initialize();
  virtual VyrString GetWorkshopString();
  virtual HRESULT UpdateMeshCapture(int mode);
  virtual unsigned char GetAutoRemesh();
  virtual HRESULT SetAutoRemesh(unsigned char autoRemesh);
  virtual unsigned char GetForceRemesh();
  virtual HRESULT SetForceRemesh(unsigned char forceRemesh);
  // Streams topology and studio into the part.
  virtual HRESULT OnSave();
  // 3, 2, 1 or 0 from the part's type ("3D", "2D", "1D").
  virtual int GetDimension();
  // The context code handed to the path services with the support path.
  virtual int GetContextDimension();
  virtual HRESULT ReplayMeshSpecs(int withRefinements);
  virtual HRESULT UpdateParameters();
  virtual HRESULT UpdateMeshability(unsigned char force);
  virtual HRESULT RewireMeshSpecsStudio();
  virtual HRESULT VerifySurfMeshConsistency(VyrQelStListOfPartitions& partitions, int mode,
                                            unsigned char& consistent, VyrUnicodeString& message);
  virtual HRESULT GetMeshReport(VyrUnicodeString& report, int& failedDomains, int& hasFailures);
  virtual int RemoveMeshGuides();
  virtual HRESULT RemoveMeshSpecs();
  // The part's support path with a reference for the caller; null without part.
  virtual VyrQelPath* GetSupport();
  // A new support definition that the caller releases, or null.
  virtual VyrQelSupportDefinition* GetSupportDefinition();
  virtual HRESULT InitializeStudio();
  virtual HRESULT UnstreamTopology(VyrQelStreamStatus& status);
  virtual HRESULT UnstreamStudio(VyrQelStreamStatus& status);
  virtual HRESULT StreamTopology(VyrQelStreamStatus& status);
  virtual HRESULT StreamStudio(VyrQelStreamStatus& status);

  VyrIQelStudio* GetStudio() const { return _studio; }
  int IsInitialized() const { return _initialized; }
  // The support object of the tessellation support, or null.
  VyrQelTessSupport* GetTessSupport() const;
  // The part's component named `name` (no reference is added), or E_FAIL and null.
  HRESULT GetFeature(const VyrString& name, VyrBaseUnknown*& out);

  // Support, tessellation and versions.
  HRESULT SetTesselationParameters(int mode);
  // Records the tessellation mode and stamp with which the topology was built.
  HRESULT UpdateTesselationValidity();
  unsigned GetTopologyVersion();
  HRESULT UpdateSoftwareConfiguration();

  // Streams and replay.
  HRESULT UnstreamTopologyResult(VyrQelStreamStatus& status);
  // Whether stored topology specifications apply before (1) or after (0) simplification.
  bool HasTopoSpecs(unsigned char before);
  HRESULT ReplayTopoSpecs(unsigned char before);

protected:
  HRESULT BuildSupportInternal(unsigned char replay, unsigned char withStudio);
  HRESULT BuildSupportInternalOld(unsigned char replay);
  // Releases studio, topology and tessellation support; the part stays.
  void ResetComponent();
  // The remesh flags of the host preferences.
  void ReadRemeshFlagFromSettings();

  VyrIQelMeshPart* _meshPart = nullptr;
  VyrIQelTopology* _topology = nullptr;
  VyrIQelStudio* _studio = nullptr;
  VyrIQelTessSupport* _tessSupport = nullptr;
  int _initialized = 0;
  unsigned char _autoRemesh = 0;
  unsigned char _forceRemesh = 0;
};
