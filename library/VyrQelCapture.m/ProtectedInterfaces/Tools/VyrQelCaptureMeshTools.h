// The automatic capture of existing meshes: every mesh edge of the captured mesh parts goes into
// a spatial grid, the studio's edge partitions are walked chain by chain, one capture data per
// chain decides what lies along each curve, conflicts between chains are settled in global
// capture maps (a mesh node or edge has one owner; the partition of lower dimension wins), every
// result passes the consistency checks, and one capture spec per edge partition is written.
#pragma once

#include "VyrQelEdge.h"
#include "VyrQelStCaptureSpecMode.h"
#include "VyrResult.h"

#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class VyrIQelMeshPartPrivate;
class VyrIQelStPartition;
class VyrIQelStSpec;
class VyrIQelStudio;
class VyrQelCaptureData;
class VyrQelEdge;
class VyrQelElement;
class VyrQelGrid;
class VyrQelHashPTab;
class VyrQelListOfMeshPart;
class VyrQelNode;
class VyrQelStListOfPartitions;
class VyrQelTessCurve;
class VyrQelTessSupport;
struct VyrQelCaptureResult;

class VyrQelCaptureMeshTools
{
public:
  explicit VyrQelCaptureMeshTools(VyrIQelStudio* studio);
  virtual ~VyrQelCaptureMeshTools();

  HRESULT Initialize();
  void Remove();
  double GetCaptureTolerance() const { return _CaptureTolerance; }
  void SetCaptureTolerance(double tolerance) { _CaptureTolerance = tolerance; }
  int IsMeshCaptureAuto() const { return _MeshCaptureAuto; }
  void SetMeshCaptureAuto(int on) { _MeshCaptureAuto = on; }
  int GetComputeMode() const { return _ComputeMode; }
  void SetComputeMode(int mode) { _ComputeMode = mode; }
  VyrQelGrid* GetGrid() const { return _Grid.get(); }

  HRESULT UpdateCaptureMeshAuto(double tolerance, int automatic, int captureMode, int computeMode);
  HRESULT CaptureMeshAuto(int capture, int resetGrid, int computeMode);
  HRESULT ComputeCaptureMeshAuto();
  HRESULT DeleteCaptureMeshAuto();

  HRESULT DefineGrid(double tolerance, int mode, VyrQelTessSupport* support);
  HRESULT GetOrCreateGrid(double tolerance, VyrQelTessSupport* support);
  void DeleteGrid();
  HRESULT ComputeAllMeshEdges();
  HRESULT InsertObjectInGrid(int index);
  HRESULT DeleteMeshEdge(int index);

  HRESULT GetCandidatePartitions(VyrQelStListOfPartitions& partitions, int onlyCreated);
  HRESULT CreateAllCaptureData(int computeMode, int& count, VyrQelCaptureData**& data);
  HRESULT CreateCaptureData(VyrQelCaptureData*& data, VyrQelTessCurve* const* curves, const unsigned int* tags,
                            int count, const int* orientations, short closed);
  HRESULT CreateAllCaptureSpecs(int count, VyrQelCaptureData* const* data, double tolerance, int captureMode);
  HRESULT ComputeCapture(const VyrQelStListOfPartitions& edges, double tolerance, int captureMode, double meshSize,
                         int& count, VyrQelCaptureResult*& results);
  static HRESULT InitializeStCapture(VyrIQelStSpec* spec, const VyrQelCaptureResult& result, double tolerance,
                                     int captureMode);
  static HRESULT InitializeStCapture(VyrIQelStSpec* spec, VyrIQelStPartition* edge, VyrIQelStPartition* first,
                                     VyrQelNode* firstNode, VyrIQelStPartition* last, VyrQelNode* lastNode,
                                     int nbEdges, const VyrQelEdge* edges, const int* orientations, int nbNodes,
                                     VyrQelNode* const* nodes, double meshSize, double tolerance, int captureMode);

  // Consistency of the captures.
  HRESULT BuildInvalidCaptureNode(double distance);
  HRESULT GetCapturedMesh(VyrQelCaptureData* data, int curve, VyrIQelStPartition*& edge,
                          VyrIQelStPartition*& first, VyrQelNode*& firstNode, VyrIQelStPartition*& last,
                          VyrQelNode*& lastNode, int& nbEdges, VyrQelEdge*& edges, int& nbNodes, VyrQelNode**& nodes,
                          int*& orientations, int captureMode);
  HRESULT CheckConsistency(VyrIQelStPartition* edge, int captureMode, int& nbEdges, int& nbNodes, VyrQelEdge* edges,
                           int* orientations, VyrQelNode** nodes, VyrQelStListOfPartitions& nodePartitions);
  int IsNodeCaptureCoherent(VyrQelNode* node, VyrIQelStPartition* partition, int captureMode, VyrQelHashPTab* nodes,
                            VyrQelStListOfPartitions* partitions);
  int IsEdgeCaptureCoherent(VyrQelElement* element, int localEdge, VyrIQelStPartition* partition);
  static int IsNodeCaptureAlreadyDefined(VyrQelNode* node, VyrIQelStPartition* vertex);

  VyrQelCaptureMeshTools(const VyrQelCaptureMeshTools&) = delete;
  VyrQelCaptureMeshTools& operator=(const VyrQelCaptureMeshTools&) = delete;

private:
  friend struct VyrTestCaptureMeshToolsAccess;  // the tests of the invalid capture nodes

  HRESULT BuildGlobalCaptureMap(int count, VyrQelCaptureData* const* data);
  HRESULT BuildGlobalCaptureMap(VyrQelCaptureData* data);
  // Whether a node may go to `partition` as far as the existing capture specs, the work table and the
  // global maps say (the traces of the consistency check are printed on the way).
  bool PassesPartitionChecks(VyrQelNode* node, VyrIQelStPartition* partition, VyrQelHashPTab* specNodes,
                             VyrQelStListOfPartitions* specPartitions, bool checkWorkTable);
  void AddToWorkTable(VyrQelNode* node, VyrIQelStPartition* partition);
  // The chain of an edge partition list: curves, tags and orientations, and whether it closes.
  HRESULT WalkChain(const VyrQelStListOfPartitions& chain, std::vector<VyrQelTessCurve*>& curves,
                    std::vector<unsigned int>& tags, std::vector<int>& orientations, short& closed);
  // The captured mesh parts that the mesh part names; S_FALSE when the first one that cannot be
  // reached left the list empty.
  HRESULT GetCapturedMeshParts(VyrIQelMeshPartPrivate* part, VyrQelListOfMeshPart& parts);

  using EdgeKey = std::pair<int, int>;  // element identifier, local edge number

  double _CaptureTolerance = 0.0;
  VyrIQelStudio* _Studio = nullptr;  // referenced
  std::unique_ptr<VyrQelGrid> _Grid;
  std::unique_ptr<VyrQelHashPTab> _WorkNodeTable;
  std::unique_ptr<VyrQelStListOfPartitions> _WorkNodePartitions;  // the partition of each work node
  std::unique_ptr<std::unordered_map<VyrQelNode*, VyrIQelStPartition*>> _GlobalCaptureNodeMap;
  std::unique_ptr<std::unordered_map<VyrIQelStPartition*, VyrQelNode*>> _GlobalCaptureVertexMap;
  std::unique_ptr<std::map<EdgeKey, unsigned int>> _GlobalCaptureEdgeMap;  // to the partition's tag
  std::unique_ptr<VyrQelHashPTab> _InvalidCaptureNodes;
  std::vector<VyrQelEdge> _MeshEdges;
  int _MeshCaptureAuto = 0;
  VyrQelStCaptureSpecMode _CaptureMode = VyrQelStCaptureProject;
  int _ComputeMode = 0;
};
