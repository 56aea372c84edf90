// The studio that extends a host mesh part: its partitions are grouped into the host's mesh
// domains and its objects become host nodes and elements. The export is incremental (an object
// already exported and not modified since is left alone), the associativity of the mesh with the
// CAD cells is exported after it, and existing host meshes can be imported into the studio. A
// studio built on a piece of an existing mesh keeps the nodes it shares with the rest of it as
// external objects.
//
// `Initialize` needs a base object that answers the mesh part's private interface (else E_FAIL).
#pragma once

#include "VyrQelStudioBase.h"

class VyrIQelAssociativity;
class VyrIQelFullAssociativity;
class VyrIQelMesh;
class VyrIQelMeshManager;
class VyrIQelMeshPart;
class VyrIQelMeshPartPrivate;
class VyrQelElement;
class VyrQelFEEntities;
class VyrQelFullAssociativity;
class VyrQelHashBPTab;
class VyrQelHashITab;
class VyrQelListOfFEEntities;
class VyrQelListOfMeshPart;
class VyrQelMapPtrToPtr;
class VyrQelMeshDomain;
class VyrQelMeshDomainsAccess;

class VyrQelStudioOfMesh : public VyrQelStudioBase
{
  VYR_DECLARE_CLASS(VyrQelStudioOfMesh)

public:
  VyrQelStudioOfMesh();
  explicit VyrQelStudioOfMesh(VyrIQelMeshManager* manager);
  ~VyrQelStudioOfMesh() override;

  VyrBaseUnknown* CreateItself() const override;

  HRESULT Initialize(VyrBaseUnknown* base, VyrQelPath* path) override;
  HRESULT Remove() override;
  HRESULT Empty(int keepFrozen) override;
  HRESULT UnFreeze() override;
  VyrQelStNode* FindStNode(VyrBaseUnknown* component) override;
  VyrQelStEdge* FindStEdge(VyrBaseUnknown* component) override;
  VyrQelStFace* FindStFace(VyrBaseUnknown* component) override;
  HRESULT Register(VyrQelStObject* object) override;
  void* Export(VyrQelStObject* object) override;
  HRESULT Export(VyrQelStListOfPartitions& partitions, int force) override;
  HRESULT Export(int force) override;
  HRESULT SetExternal(VyrQelStObject* object, void* external) override;
  HRESULT ExportAssociativity() override;
  unsigned int GetExternalTag(VyrQelStObject* object) override;
  HRESULT DeleteExportedEntity(VyrQelStObject* object) override;
  HRESULT ReplaceExternal(VyrQelStObject* object, void* external) override;
  VyrIQelStPartition* FindStPartition(void* exported) override;
  HRESULT OpenEdition() override;
  void ResetExported(VyrIQelStPartition* partition) override;
  HRESULT FlagExternalObjects(unsigned char withEdges) override;
  HRESULT ResetExportedEntities(unsigned char keepExternal) override;
  HRESULT AddQuadraticPartition(VyrIQelStPartition* partition) override;
  void ClearQuadraticPartitions() override;
  VyrQelHashPTab* GetQuadraticPartitions() override;
  int ElementOrder(VyrQelStObject* object) override;
  HRESULT AddActive(VyrIQelStPartition* partition) override;
  HRESULT RemoveActive(VyrIQelStPartition* partition) override;
  HRESULT CheckInterNode() override;
  using VyrQelStudioBase::FindStNode;
  using VyrQelStudioBase::FindElement;

  // The associativity of one partition's objects: parallel arrays of cell index, full flag and
  // object (owned by the caller), the objects without cell apart.
  virtual HRESULT ComputeAssociativity(VyrIQelStPartition* partition, VyrIQelAssociativity* associativity,
                                       VyrQelFullAssociativity* fullAssociativity, VyrQelHashBPTab& cellPairs,
                                       int& count, int*& cellIndices, int*& fullFlags, VyrQelStObject**& objects,
                                       VyrQelMapPtrToPtr* objectRecords, VyrQelStListOfObjects& noGeometry);
  virtual VyrQelMeshDomain* GetMeshDomain(VyrIQelStPartition* partition);

  VyrIQelMesh* GetMesh() const { return _Mesh; }
  VyrIQelMeshPartPrivate* GetMeshPart() const { return _MeshPartPrivate; }
  VyrBaseUnknown* GetMeshPart(VyrQelStObject* object);
  VyrQelNode* GetMshNode(int i) const { return _ExportNodes[i]; }
  void SetMeshDomain(VyrIQelStPartition* partition, VyrQelMeshDomain* domain);
  HRESULT GetDomainStamps(int& count, int*& tags, int*& stamps);
  VyrQelStEdge* FindStEdge(VyrQelElement* element, int localEdge);
  bool FindStEdges(VyrQelElement* element, int localFace, int& count, VyrQelStEdge** edges);
  VyrQelStFace* FindStFace(VyrQelElement* element, int localFace);
  VyrQelStObject* FindElement(VyrQelElement* element);
  HRESULT FindMeshNodes(VyrQelStObject* object, int& edgeCount, int& nodeCount, int* tags);
  VyrIQelConnectivity* ComputeConnectivity(int type, int edges, int nodes) const;
  HRESULT CheckInterNodeLargeProj();
  HRESULT WriteFullAssociativity(VyrIQelFullAssociativity* fullAssociativity, VyrIQelStPartition* partition,
                                 VyrQelPath* path, int cellCount, VyrQelHashBPTab& cellPairs,
                                 VyrQelStListOfObjects* objectLists, VyrQelMapPtrToPtr* objectRecords);

  // Import of host meshes.
  HRESULT CreateElement(VyrIQelStPartition* partition, VyrQelElement* element, VyrQelStObject*& object,
                        int facesOnly, int reuse, int dimension);
  HRESULT CreateElementFaces(VyrIQelStPartition* partition, VyrQelElement* element, VyrQelStListOfObjects& faces);
  HRESULT CreateStFace(VyrIQelStPartition* partition, VyrQelElement* element, int localFace, VyrQelStFace*& face);
  HRESULT CreateNodesFromTag(VyrIQelStPartition* partition, int n, const int* tags, VyrQelStListOfObjects& nodes,
                             int* kinds, int locateMode, int linkMode);
  HRESULT DeleteNodesFromTag(int n, const int* tags);
  static HRESULT ImportFEEntities(VyrQelStudioOfMesh* studio, VyrQelListOfFEEntities& entities,
                                  VyrIQelStPartition* partition, int reuse);
  static HRESULT ImportMeshParts(VyrQelStudioOfMesh* studio, VyrQelListOfMeshPart& meshParts,
                                 VyrIQelStPartition* partition, int reuse, int dimension,
                                 VyrQelHashITab* filter);
  static HRESULT ImportMesh(VyrQelStudioOfMesh* studio, VyrIQelMesh* mesh);
  HRESULT ImportMeshDomain(VyrIQelStPartition* partition, unsigned int tag, int load,
                           VyrQelMeshDomainsAccess* access);
  HRESULT LoadMeshDomain(VyrIQelStPartition* partition, VyrQelMeshDomain* domain, VyrQelMeshDomainsAccess* access);
  HRESULT ImportObject(VyrIQelStPartition* partition, VyrQelStObject* source, VyrQelStObject*& object,
                       VyrQelPointOnSupport* point, int mode);
  HRESULT Export(VyrQelStudioOfMesh* other);

private:
  // An object whose host entity could not be made: logged and counted, so that the export of the
  // whole studio reports the failure once it has exported the rest.
  void* ExportFailed(VyrQelStObject* object);
  HRESULT FinishExport(int force);
  // Exports one partition's objects, or nothing when none of them can have changed.
  void ExportPartition(VyrIQelStPartition* partition);

  VyrIQelMesh* _Mesh = nullptr;  // referenced
  VyrIQelMeshPartPrivate* _MeshPartPrivate = nullptr;  // referenced
  VyrQelNode** _ExportNodes = nullptr;  // owned
  unsigned int _ExportNodesSize = 0;
  VyrQelHashPTab* _QuadraticPartitions = nullptr;  // owned
  unsigned int _FailedExports = 0;  // objects of the running export left without host entity
};
