// Brings an existing mesh, loaded into a captured studio, onto the partitions of the studio being
// meshed: it decides object by object which partition captures each node, edge and face (by the
// host's associativity, then by proximity with the capture tolerance), records the decisions in
// capture tables, and imports the captured objects into their partitions. A captured node or edge
// belongs to one partition: the one of lower dimension wins; a captured face keeps its first.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrMathBox.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStTypeOfObject.h"

#include <memory>
#include <vector>

class VyrIQelAssociativity;
class VyrQelFace;
class VyrQelListOfFEEntities;
class VyrIQelStPartition;
class VyrIQelStudio;
class VyrQelHashPTab;
class VyrQelListOfMeshPart;
class VyrQelPointOnSupport;
class VyrQelStObject;
class VyrQelStSpecsManager;
class VyrQelStudioOfMesh;

struct VyrQelStCapturedNode
{
  VyrIQelStPartition* Partition = nullptr;
  VyrQelPointOnSupport* Point = nullptr;  // owned
  VyrQelStObject* Imported = nullptr;
  int Next = -1;
};

struct VyrQelStCapturedElement
{
  VyrIQelStPartition* Partition = nullptr;
  VyrQelStObject* Imported = nullptr;
  int Next = -1;
};

struct VyrQelStCapturedPartition
{
  int FirstNode = -1;
  int FirstEdge = -1;
  int FirstFace = -1;
  int Unused = 0;
};

class VyrQelStCaptures : public VyrBaseUnknown
{
  VYR_DECLARE_CLASS(VyrQelStCaptures)

public:
  VyrQelStCaptures();
  ~VyrQelStCaptures() override;

  HRESULT Initialize(double tolerance, VyrIQelStudio* studio, VyrIQelStudio* capturedStudio,
                     VyrIQelAssociativity* associativity);
  HRESULT ExcludePartition(VyrIQelStPartition* partition);
  HRESULT Remove();
  HRESULT CaptureByAssociativity();
  HRESULT CaptureByProximity();
  HRESULT ExportCaptured(int mode);
  HRESULT GetCapturedMesh(VyrIQelStPartition* partition, VyrQelStTypeOfObject kind, VyrQelStListOfObjects& list);

  static HRESULT CapturesFathersParts(VyrIQelStudio* studio, VyrQelStListOfPartitions& excluded, double tolerance,
                                      VyrQelStudioOfMesh*& capturedStudio, VyrQelStCaptures*& captures,
                                      VyrIQelAssociativity* associativity);
  static HRESULT ComputeCaptures(VyrIQelStudio* studio, VyrQelStListOfPartitions& partitions, int nbFaces,
                                 const VyrQelFace* faces, double tolerance, int mode);
  static HRESULT SetMeshPartsToCapture(VyrQelStSpecsManager* manager, VyrQelHashPTab* meshParts);

private:
  // Recording of the decisions; a node or edge moves only to a partition of lower dimension.
  HRESULT AddCapturedNode(VyrQelStObject* node, VyrIQelStPartition* partition, VyrQelPointOnSupport* point);
  HRESULT AddCapturedEdge(VyrQelStObject* edge, VyrIQelStPartition* partition);
  HRESULT AddCapturedFace(VyrQelStObject* face, VyrIQelStPartition* partition);
  HRESULT AddCapturedPartition(VyrIQelStPartition* partition, int& index);
  // The captured objects of one kind of a partition, newest first; null when it captured nothing.
  const VyrQelStCapturedPartition* FindPartitionRecord(VyrIQelStPartition* partition) const;
  HRESULT AppendChain(int first, VyrQelStTypeOfObject kind, VyrQelStListOfObjects& list) const;
  bool IsExcluded(VyrIQelStPartition* partition) const;
  VyrIQelStPartition* CapturingPartition(VyrQelStObject* object, VyrQelStTypeOfObject kind) const;

  HRESULT CaptureByAssociativity0D(VyrIQelStPartition* partition, int& complete);
  HRESULT CaptureByAssociativity1D(VyrIQelStPartition* partition, int& complete);
  HRESULT CaptureByAssociativity2D(VyrIQelStPartition* partition, int& complete);
  HRESULT GetAssociatedFEEntities(VyrIQelStPartition* partition, VyrQelStListOfObjects& objects);
  // Locates the work point at a node and captures it there when locating succeeds.
  HRESULT LocateAndCapture(VyrQelStObject* node, VyrIQelStPartition* partition, VyrQelPointOnSupport* point);

  HRESULT BuildCandidateNodes();
  HRESULT CaptureNodes();
  HRESULT CaptureSortedNodes(VyrIQelStPartition* partition, const VyrMathBox& box);
  HRESULT CaptureNodesOn2D(VyrIQelStPartition* partition);
  HRESULT CaptureEdges();
  HRESULT CaptureEdgesOn2D();
  HRESULT CaptureFaces();

  int NeedToImportFace(VyrIQelStPartition* partition, VyrQelStObject* face, VyrQelStObject*& existing) const;
  void Check();
  HRESULT SetCapturedMeshParts();
  HRESULT GetMeshPart(VyrQelStObject* object, VyrBaseUnknown*& meshPart);

  VyrMathBox _PartitionBox;
  VyrQelStListOfPartitions _ExcludedPartitions{10};
  VyrQelStListOfObjects _WorkObjects{10};
  double _Tolerance = 0.0;
  double _SearchDistance = 0.0;
  double _ProjectionDistance = 0.0;
  VyrIQelStudio* _Studio = nullptr;  // referenced
  VyrIQelStudio* _CapturedStudio = nullptr;  // referenced
  std::unique_ptr<VyrQelStListOfObjects> _CandidateNodes;
  std::unique_ptr<VyrQelHashPTab> _NodeTable;
  std::unique_ptr<VyrQelHashPTab> _EdgeTable;
  std::unique_ptr<VyrQelHashPTab> _FaceTable;
  std::unique_ptr<VyrQelHashPTab> _PartitionTable;
  std::vector<VyrQelStCapturedNode> _NodeRecords;  // indexed like _NodeTable
  std::vector<VyrQelStCapturedElement> _EdgeRecords;  // indexed like _EdgeTable
  std::vector<VyrQelStCapturedElement> _FaceRecords;  // indexed like _FaceTable
  std::vector<VyrQelStCapturedPartition> _PartitionRecords;  // indexed like _PartitionTable
  VyrIQelAssociativity* _Associativity = nullptr;  // referenced
  int _NbCapturedNodes = 0;
  int _NbCapturedEdges = 0;
  int _NbCapturedFaces = 0;
};
