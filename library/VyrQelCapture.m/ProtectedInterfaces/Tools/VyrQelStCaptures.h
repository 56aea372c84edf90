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

class VyrIQelAssociativity;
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
                                      VyrQelStudioOfMesh*& capturedStudio, VyrQelStCaptures*& captures);
  static HRESULT ComputeCaptures(VyrIQelStudio* studio, VyrQelStListOfPartitions& partitions, int nbFaces,
                                 VyrBaseUnknown* const* faces, double tolerance, int mode);
  static HRESULT SetMeshPartsToCapture(VyrQelStSpecsManager* manager, VyrQelHashPTab* meshParts);

protected:
  HRESULT AddCapturedNode(VyrQelStObject* node, VyrIQelStPartition* partition);
  HRESULT AddCapturedEdge(VyrQelStObject* edge, VyrIQelStPartition* partition);
  HRESULT AddCapturedFace(VyrQelStObject* face, VyrIQelStPartition* partition);
  HRESULT AddCapturedPartition(VyrIQelStPartition* partition, int& index);
  int NeedToImportFace(VyrQelStObject* face) const;
  VyrBaseUnknown* GetMeshPart(VyrQelStObject* object);

private:
  VyrMathBox _PartitionBox;
  VyrQelStListOfPartitions _ExcludedPartitions{10};
  VyrQelStListOfObjects _WorkObjects{10};
  double _Tolerance = 0.0;
  double _SearchDistance = 0.0;
  double _ProjectionDistance = 0.0;
  VyrIQelStudio* _Studio = nullptr;  // referenced
  VyrIQelStudio* _CapturedStudio = nullptr;  // referenced
  VyrQelStListOfObjects* _CandidateNodes = nullptr;  // owned
  VyrQelHashPTab* _NodeTable = nullptr;  // owned
  VyrQelHashPTab* _EdgeTable = nullptr;  // owned
  VyrQelHashPTab* _FaceTable = nullptr;  // owned
  VyrQelHashPTab* _PartitionTable = nullptr;  // owned
  VyrQelStCapturedNode* _NodeRecords = nullptr;
  VyrQelStCapturedElement* _EdgeRecords = nullptr;
  VyrQelStCapturedElement* _FaceRecords = nullptr;
  VyrQelStCapturedPartition* _PartitionRecords = nullptr;
  VyrIQelAssociativity* _Associativity = nullptr;  // referenced
  int _NbCapturedNodes = 0;
  int _NbCapturedEdges = 0;
  int _NbCapturedFaces = 0;
};
