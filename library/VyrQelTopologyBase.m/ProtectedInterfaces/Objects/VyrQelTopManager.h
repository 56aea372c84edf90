// The owner of every topological object of one topology.
//
// The topology component creates one manager, initialises it with the topology, the mesh part and
// the tessellated support, and removes it with the topology. The manager creates the objects of
// every kind (from the kind's pool, at the head of the kind's chain, with the next stream number:
// 1, 2, 3 ... in creation order, never reused), chains, unchains, suppresses and deletes them,
// records their creation, modification and deletion in the current undo transaction, and holds the
// context that every topological algorithm reads: support, software configuration, global
// specifications, operator record store, studio partitions, processing step, flags, and the marking
// keys and work locks of each dimension.
//
// A creation returns null, and chains nothing, when the kind refuses its arguments. Null arguments
// are answered with E_UNEXPECTED, E_FAIL or E_INVALIDARG as each operation says. One thread uses a
// topology at a time; nothing here locks.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrQelTopologicalObject.h"
#include "VyrQelTopStatusBits.h"
#include "VyrQelTopVisualizationWithFilter.h"
#include "VyrRawCollint.h"
#include "VyrResult.h"

#include <cstdint>
#include <memory>

class VyrCell;
class VyrEdge;
class VyrFace;
class VyrGeoFactory;
class VyrIQelMementoFactory;
class VyrIQelMeshPart;
class VyrIQelStPartition;
class VyrIQelStPartitionManager;
class VyrIQelStudio;
class VyrIQelTopology;
class VyrMathTransformation;
class VyrPvqTopMathEvalToolKit;
class VyrQel2DPointOnSupport;
class VyrQelArrayOfPtr;
class VyrQelGeometricFeature;
class VyrQelGrid;
class VyrQelHashITab;
class VyrQelListOfTopologicalObject;
class VyrQelMapPtrToPtr;
class VyrQelMapUIntToPtr;
class VyrQelTopMeshability;
class VyrQelPath;
class VyrQelSupportDefinition;
class VyrQelTessCurve;
class VyrQelTessFace;
class VyrQelTessSupport;
class VyrQelTopDomain;
class VyrQelTopDomainContour;
class VyrQelTopEdge;
class VyrQelTopEdgeCut;
class VyrQelTopEdgeExternal;
class VyrQelTopEdgeMerge;
class VyrQelTopEdgeOnFace;
class VyrQelTopEdgeOnTess;
class VyrQelTopEdgeTopo;
class VyrQelTopEdgeWire;
class VyrQelTopFace;
class VyrQelTopFaceContour;
class VyrQelTopGeometryData;
class VyrQelTopGlobalSpecifications;
class VyrQelTopOperStream;
class VyrQelTopOperatorManager;
class VyrQelTopProjectCurve;
class VyrQelTopRegion;
class VyrQelTopSkin;
class VyrQelTopVertex;
class VyrQelTopVertexCut;
class VyrQelTopVertexExternal;
class VyrQelTopVertexMerge;
class VyrQelTopVertexOnFace;
class VyrQelTopVertexOnTess;
class VyrQelTopVertexTopo;
class VyrQelTopVolume;
class VyrQelTopologyMemento;
class VyrQelTopologyStreamResult;
class VyrSoftwareConfiguration;
class VyrTopData;
class VyrVertex;
class VyrVolume;
template <class T>
class VyrQelList;
enum VyrQelGeometricFeatureShape : int;
enum VyrQelTopGeometryLimitStatus : int;

// The processing step of a topology.
enum VyrQelSurfaceMeshStep : int
{
  VyrQelStepInitialized = 0,
  VyrQelStepTopologyDefinition = 10,
  VyrQelStepClusteringDone = 20,  // and above: faces clustered or domains grouped
  VyrQelStepAutoSimplifRunning = 30,  // objects then report frozen from their own frozen bit
  VyrQelStepAutoSimplifDone = 40,  // and above
  VyrQelStepPostMeshSimplifRunning = 60,
  VyrQelStepPostMeshSimplifDone = 70,  // and above
  // The same steps under the names that callers written earlier use.
  VyrQelStepTopologyComputed = VyrQelStepClusteringDone,
  VyrQelStepSimplificationRunning = VyrQelStepAutoSimplifRunning,
  VyrQelStepSimplificationComputed = VyrQelStepAutoSimplifDone,
  VyrQelStepPostMeshSimplificationRunning = VyrQelStepPostMeshSimplifRunning,
  VyrQelStepPostMeshSimplificationComputed = VyrQelStepPostMeshSimplifDone,
  VyrQelStepRemoveGuidesRunning = 80,
  VyrQelStepRemoved = 100,
};

// The manager's flag word.
enum class VyrQelTopManagerFlag : std::uint32_t
{
  RemeshRequested = 0x1,
  Deleted = 0x2,
  NoConcatenation = 0x4,
  RemovalInProgress = 0x20,
};
VYR_QEL_TOP_STATUS_BITS(VyrQelTopManagerFlag);

inline constexpr unsigned kVyrQelDefaultTopologyVersion = 7;

class VyrQelTopManager : public VyrBaseUnknown
{
public:
  VyrQelTopManager();
  ~VyrQelTopManager() override;

  VyrQelTopManager(const VyrQelTopManager&) = delete;
  VyrQelTopManager& operator=(const VyrQelTopManager&) = delete;

  // Lifecycle. Initialize: E_INVALIDARG without topology or support, E_FAIL when the support has
  // no support definition, E_UNEXPECTED without body, E_OUTOFMEMORY when an allocation fails.
  HRESULT Initialize(VyrIQelTopology* topology, VyrIQelMeshPart* meshPart, VyrQelTessSupport* support);
  // Destroys every object and releases the context; the destructor calls it again.
  void Remove();

  // Creation. Each returns the new object at the head of its chain, or null.
  VyrQelTopVertexTopo* CreateVertexTopo(VyrVertex* cadVertex, double coordinates[3]);
  VyrQelTopVertexCut* CreateVertexCut(VyrQelTopEdge* edge, double ratio, int mode);
  VyrQelTopVertexMerge* CreateVertexMerge(VyrQelTopVertex* mother, VyrQelTopVertex* father, short mergeStatus,
                                          VyrQelTopEdge* supportEdge);
  VyrQelTopVertexOnFace* CreateVertexOnFace(const VyrQel2DPointOnSupport* point);
  VyrQelTopVertexOnTess* CreateVertexOnTess(const VyrQel2DPointOnSupport* point);
  VyrQelTopVertexExternal* CreateVertexExternal(int flags, VyrCell* cell, VyrQelPath* path, double tolerance,
                                                short status, int reserved, int externalNumber);
  VyrQelTopEdgeTopo* CreateEdgeTopo(VyrQelTessCurve* curve, VyrQelTopVertex* start, VyrQelTopVertex* end);
  VyrQelTopEdgeCut* CreateEdgeCut(VyrQelTopEdge* parent, int status, VyrQelTopVertex* start, VyrQelTopVertex* end);
  VyrQelTopEdgeMerge* CreateEdgeMerge(VyrQelTopEdge* first, VyrQelTopEdge* second, int mergeStatus, int status,
                                      VyrQelTopVertex* start, VyrQelTopVertex* end);
  VyrQelTopEdgeOnFace* CreateEdgeOnFace(VyrQelTopFace* face, int status, VyrQelTopVertex* start,
                                        VyrQelTopVertex* end, VyrQelTessCurve* curve);
  VyrQelTopEdgeOnTess* CreateEdgeOnTess(VyrQelTopFace* face, int status, VyrQelTopVertex* start,
                                        VyrQelTopVertex* end, VyrQelTessCurve* curve);
  VyrQelTopEdgeExternal* CreateEdgeExternal(VyrQelTopProjectCurve* projection, VyrQelTopVertex* start,
                                            VyrQelTopVertex* end, VyrQelTessCurve* curve,
                                            unsigned char creationFlag, int sourceNumber);
  VyrQelTopEdgeWire* CreateEdgeWire(int status, VyrQelTopEdge* first, short orientation);
  VyrQelTopFace* CreateFace(VyrQelTessFace* tessFace, int status, short orientation);
  VyrQelTopDomain* CreateDomain(VyrQelTopFace* face, int status);
  VyrQelTopVolume* CreateVolume(VyrVolume* cadVolume, short orientation);
  VyrQelTopRegion* CreateRegion(VyrQelTopVolume* volume, int status);
  VyrQelTopProjectCurve* CreateCurveProjection(VyrEdge* cadEdge, VyrQelPath* path, int mode, double tolerance);
  VyrQelTopProjectCurve* GetFirstCurveProjection() const { return _FirstCurveProjection; }

  // Chains. Suppressing with keep moves the chain's reference into the unchained list.
  unsigned CreateStreamNumber(VyrQelTopologicalObject* object);
  HRESULT ChainObject(VyrQelTopologicalObject* object);
  HRESULT UnChain(VyrQelTopologicalObject* object);
  HRESULT UnChainObject(VyrQelTopologicalObject* object, unsigned char keep);
  HRESULT DeleteObject(VyrQelTopologicalObject* object, unsigned char removeFromMap, unsigned char keep);
  HRESULT DeleteAll(VyrQelTopologicalObject*& head);
  HRESULT RemoveFace(VyrQelTopFace*& face);
  HRESULT RemoveDomain(VyrQelTopDomain*& domain);
  void AddExternalContour(VyrQelTopFaceContour* contour);

  // Stream numbers.
  void AddStreamNumberInMap(unsigned number, VyrQelTopologicalObject* object);
  void RemoveFromStreamNumberMap(VyrQelTopologicalObject* object);
  HRESULT InitSreamNumberMap(int size);
  VyrQelTopologicalObject* GetObjectFromStreamNumber(unsigned number);

  // Undo. The current memento is the memento factory's; S_FALSE when there is none.
  HRESULT SetMementoFactory(VyrIQelMementoFactory* factory);
  VyrQelTopologyMemento* GetCurrentMemento();
  unsigned char IsUndoActive();
  void ForceUndoRedoContext();
  void ResetUndoRedoContext();
  HRESULT RegisterObjectCreation(VyrQelTopologicalObject* object, int status);
  HRESULT RegisterObjectModification(VyrQelTopologicalObject* object, int status);
  HRESULT RegisterObjectDeletion(VyrQelTopologicalObject* object, int status, unsigned char& deleted);
  HRESULT RegisterStream(VyrQelTopOperStream* precedingRecord, VyrQelTopOperStream* firstRecord, int recordCount);
  HRESULT RegisterStreamNumber(unsigned number);

  // Studio partitions.
  HRESULT SetPartitionManager(VyrIQelStPartitionManager* partitionManager);
  VyrIQelStPartitionManager* GetPartitionManager() const { return _PartitionManager; }
  HRESULT InvalidatePartitionManager();
  VyrIQelStudio* GetStudio() const;
  VyrIQelStPartition* GetPartitionFromTag(unsigned tag) const;

  // Chains and counts. The head is the object chained most recently, the tail the first one.
  VyrQelTopVertex* GetFirstVertex() const { return _FirstVertex; }
  VyrQelTopEdge* GetFirstEdge() const { return _FirstEdge; }
  VyrQelTopFace* GetFirstFace() const { return _FirstFace; }
  VyrQelTopVolume* GetFirstVolume() const { return _FirstVolume; }
  VyrQelTopRegion* GetFirstRegion() const { return _FirstRegion; }
  VyrQelTopDomain* GetFirstDomain() const { return _FirstDomain; }
  VyrQelTopVertex* GetLastVertex() const { return _LastVertex; }
  VyrQelTopEdge* GetLastEdge() const { return _LastEdge; }
  VyrQelTopFace* GetLastFace() const { return _LastFace; }
  VyrQelTopVolume* GetLastVolume() const { return _LastVolume; }
  VyrQelTopRegion* GetLastRegion() const { return _LastRegion; }
  VyrQelTopDomain* GetLastDomain() const { return _LastDomain; }
  VyrQelTopologicalObject* GetFirstObject(VyrQelTopologicalDimension dimension) const;
  int GetNumberOfVertex() const { return _NumberOfVertices; }
  int GetNumberOfEdge() const { return _NumberOfEdges; }
  int GetNumberOfFace() const { return _NumberOfFaces; }
  int GetNumberOfVolume() const { return _NumberOfVolumes; }
  int GetNumberOfRegion() const { return _NumberOfRegions; }
  int GetNumberOfDomain() const { return _NumberOfDomains; }
  int GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension dimension) const;
  int GetNumberOfContours() const;
  int GetNumberOfFreeOrNonManifoldEdges(unsigned char stopAtFirst) const;
  unsigned char IsInDatabase(VyrQelTopologicalDimension dimension, const VyrQelTopologicalObject* object) const;
  HRESULT GetListOfUnChained(VyrQelTopologicalDimension dimension, VyrQelListOfTopologicalObject& objects) const;
  VyrQelListOfTopologicalObject* GetExternalContours() const { return _ExternalContours.get(); }
  int GetNumberOfExternalContours() const { return _NumberOfExternalContours; }
  void SetNumberOfExternalContours(int number) { _NumberOfExternalContours = number; }
  unsigned char IsClosedSurfaceTopology() const;
  // The true holes that the hole detection of the load counted.
  int GetNumberOfHoles() const { return _NumberOfHoles; }
  void SetNumberOfHoles(int number) { _NumberOfHoles = number; }

  // Context.
  VyrIQelTopology* GetTopology() const { return _Topology; }
  VyrIQelMeshPart* GetMeshPart() const { return _MeshPart; }
  VyrQelTopologyStreamResult* GetTopologyStreamResult() const { return _TopologyStreamResult.get(); }
  // Takes ownership of result and deletes the previous one.
  void SetTopologyStreamResult(VyrQelTopologyStreamResult* result);
  void UpdateStreamResultMap();
  VyrQelTessSupport* GetTessSupport() const { return _TessSupport; }
  VyrQelSupportDefinition* GetSupportDefinition() const { return _SupportDefinition; }
  VyrSoftwareConfiguration* GetSoftwareConfig() const { return _SoftwareConfiguration; }
  // Takes over the caller's reference of configuration. E_INVALIDARG for null.
  HRESULT SetSoftwareConfig(VyrSoftwareConfiguration* configuration);
  VyrTopData* GetTopData() const { return _TopData.get(); }
  VyrPvqTopMathEvalToolKit* GetPolyEval() const { return _EvalToolKit.get(); }
  VyrQelTopGlobalSpecifications* GetMeshSpecs() const { return _GlobalSpecifications.get(); }
  VyrQelTopOperatorManager* GetOperatorManager() const { return _OperatorManager.get(); }
  VyrQelTopMeshability* GetMeshabilityMgr() const { return _MeshabilityManager; }
  void SetMeshabilityMgr(VyrQelTopMeshability* manager) { _MeshabilityManager = manager; }
  unsigned char Apply3DHoleFeature(VyrQelTopSkin& skin) const;
  int GetKeyForGeomAttribute() const { return _GeometricAttributeKey; }
  int GetSupportDimension() const { return _SupportDimension; }
  void SetSupportDimension(int dimension) { _SupportDimension = dimension; }
  int GetTopologyDimension() const { return _TopologyDimension; }
  void SetTopologyDimension(int dimension) { _TopologyDimension = dimension; }
  unsigned GetTopologyVersion() const { return _TopologyVersion; }
  // The environment ("VyrQelTopologyVersion", "VyrQelForceTopologyUpgrade") may override version.
  void SetTopologyVersion(unsigned version);
  VyrQelSurfaceMeshStep GetStep() const { return _Step; }
  void SetStep(VyrQelSurfaceMeshStep step) { _Step = step; }
  unsigned char IsOnTopologyDefinition() const;
  unsigned char IsTopologyComputed() const;
  unsigned char IsSimplificationRunning() const;
  unsigned char IsSimplificationComputed() const;
  unsigned char IsPostMeshSimplificationRunning() const;
  unsigned char IsPostMeshSimplificationComputed() const;
  unsigned char IsStepRemoveGuidesRunning() const;
  VyrQelTopVisualizationWithFilter GetVisuFilter() const { return _VisualizationFilter; }
  void SetVisuFilter(VyrQelTopVisualizationWithFilter filter) { _VisualizationFilter = filter; }
  int IsCompositeGrid() const { return _CompositeGrid; }
  unsigned char IsSimplificationRequested() const;

  // Flag word, with the rules of the objects' status word.
  int IsFlagged(int mask) const;
  void SetFlag(int mask);
  void SetNotFlag(int mask);
  int IsFlagged(VyrQelTopManagerFlag flag) const { return IsFlagged(Mask(flag)); }
  void SetFlag(VyrQelTopManagerFlag flag) { SetFlag(Mask(flag)); }
  void SetNotFlag(VyrQelTopManagerFlag flag) { SetNotFlag(Mask(flag)); }
  void SetRemeshRequested();
  void SetRemeshNotRequested();
  unsigned char IsRemeshRequested() const;
  unsigned char IsDeleted() const;
  void DoNotConcatenation();
  void DoConcatenation();
  int Concatenate() const;

  // Marking keys: two pools per dimension, so that one reservation may nest in another. Keys run
  // from 1 to 4294967294; a fresh object carries no valid key. A dimension outside 0 to 7 is
  // logged and answered with 0.
  unsigned SetKeyReserved(VyrQelTopologicalDimension dimension);
  void SetKeyReleased(VyrQelTopologicalDimension dimension);
  unsigned GetCurrentKey(VyrQelTopologicalDimension dimension, int& pool) const;
  int GetCurrentKeyPool(VyrQelTopologicalDimension dimension) const;
  int IsKeyReserved(VyrQelTopologicalDimension dimension) const;

  // Work values: one algorithm at a time writes the work value of every chained object of a
  // dimension, and unlocks when done. E_FAIL for the contours, or when the work is locked.
  HRESULT InitTopObjectWorkAsInt(VyrQelTopologicalDimension dimension, std::int64_t value);
  HRESULT InitTopObjectWorkAsPtr(VyrQelTopologicalDimension dimension, void* pointer);
  void LockTopObjectWork(VyrQelTopologicalDimension dimension);
  void UnlockTopObjectWork(VyrQelTopologicalDimension dimension);
  unsigned char IsTopObjectWorkLocked(VyrQelTopologicalDimension dimension) const;

  // Maintenance.
  void ActivateAllTessFace(int count, VyrQelTessFace** faces);
  HRESULT UpdateTessellation();
  HRESULT UpdateRegions(VyrQelTopDomain* domain, VyrQelTopDomain* newDomains[2]);
  void Dump(unsigned char full) const;
  void SizeOf(double& allocated, double& used, unsigned char print) const;

  // Lookups by stream number, studio partition, CAD cell, coordinates and abscissa. Output lists
  // are emptied first unless said otherwise.
  VyrQelTopFace* GetTopFaceFromVyrFace(const VyrFace* cadFace, VyrQelPath* path);
  VyrQelTopVolume* GetTopVolume(const VyrVolume* cadVolume, VyrQelPath* path);
  VyrQelTopVertex* GetTopVertex(const VyrVertex* cadVertex, VyrQelPath* path, int id, unsigned char byCoordinates);
  HRESULT GetVertexCoordinates(VyrVertex* cadVertex, VyrQelPath* path, double* xyz);
  HRESULT GetVertexCoordinates(VyrVertex* cadVertex, const VyrMathTransformation& transformation, double* xyz);
  void GetBasicTopEdges(const VyrEdge* cadEdge, VyrQelPath* path, VyrQelListOfTopologicalObject& edges,
                        unsigned char noOwnerFallback, VyrQelMapPtrToPtr* cache);
  // Appends to edges (not emptied): the owner's component at abscissa (a length along the owner),
  // or for a negative abscissa the owner and then, as without owner, the edges of the first valid
  // projection of the CAD edge, which replace the list's content.
  void GetTopEdgesFromVyrEdge(const VyrEdge* cadEdge, double abscissa, VyrQelListOfTopologicalObject& edges,
                              VyrQelPath* path);
  unsigned char Project1D(VyrVertex* cadVertex, VyrQelPath* path, double tolerance);
  VyrQelTopVertexExternal* GetVertexExternal(const VyrQelTopVertex* vertex);
  VyrQelTopEdgeExternal* GetEdgeExternal(const VyrQelTopEdge* edge);
  VyrQelTopFaceContour* GetHoleContourContaining(const VyrQelTopEdge* edge, int mode);
  void GetEdgesOfHole(VyrQelTopEdge* edge, VyrQelListOfTopologicalObject& edges);
  VyrQelTopDomain* GetDomain(const double* uv, VyrFace* cadFace);
  VyrQelTopDomain* GetDomainFromContours(int numberOfContours, VyrQelTopDomainContour** contours, int* offsets);
  VyrQelTopVertex* RecoverTopVertexFromCoordinates(double* xyz, int check);
  VyrQelTopFace* RecoverTopFaceFromCoordinates(double* xyz);
  VyrQelTopEdge* RecoverTopEdgeFromCoordinates(double* xyz);
  // ratio: a fraction of the edge's length on the tessellation, from 0 to 1.
  VyrQelTopVertex* RecoverTopVertexFromAbscissa(VyrQelTopEdge* edge, double ratio);

  // The grid of vertices, by their current coordinates. Not kept up to date by itself: the vertex
  // creations and removals insert and remove, InsertOrRemoveTopObjectsInGrid does all at once.
  VyrQelGrid* CreateGrid(double size);
  void ReleaseGrid();
  VyrQelGrid* GetGrid() const { return _Grid.get(); }
  void InsertTopObjectInGrid(const VyrQelTopologicalObject* object);
  void RemoveTopObjectFromGrid(const VyrQelTopologicalObject* object);
  void InsertOrRemoveTopObjectsInGrid(VyrQelTopologicalDimension dimension, unsigned char insert);

  // Geometric features streamed with the topology, found again by the tags of their supports.
  void AddStreamedGeometricFeature(VyrQelGeometricFeature* feature);
  void GetStreamedGeometricFeatures(VyrQelGeometricFeatureShape shape, VyrQelList<VyrQelGeometricFeature>& features);
  VyrQelGeometricFeature* GetStreamedGeometryFeature(const VyrRawCollint& firstTags, const VyrRawCollint& secondTags);
  void ResetStreamedGeometricFeatures();
  void AddFilteredStreamNumberInMap(unsigned number, int unused);
  unsigned char IsFilteredStreamNumberInMap(unsigned number, int unused);

  // Recovery of objects from geometry records after a rebuild. The typed lookups answer a count
  // and a new array of objects that the caller frees; both are 0 and null on failure. mode grades
  // how far the recovery may depart from the records (see the operations).
  HRESULT RecoverTopObjects(VyrQelTopGeometryData* record, VyrQelListOfTopologicalObject& objects);
  HRESULT RecoverTopObjects(VyrQelArrayOfPtr& records, VyrQelListOfTopologicalObject& objects);
  HRESULT RecoverTopObjectFromReference(VyrQelTopGeometryData* record, VyrQelTopologicalObject** const objects,
                                        VyrQelTopologicalObject*& result);
  HRESULT RecoverTopObjectFromReference(VyrQelArrayOfPtr& records, VyrQelListOfTopologicalObject& objects);
  HRESULT GetTopFace(VyrQelArrayOfPtr& records, int unused, short unusedFlag, int& count,
                     VyrQelTopologicalObject**& objects) const;
  HRESULT GetTopRegion(VyrQelArrayOfPtr& records, int unused, short unusedFlag, int& count,
                       VyrQelTopologicalObject**& objects) const;
  HRESULT GetTopContour(VyrQelArrayOfPtr& records, int unused, short unusedFlag, int& count,
                        VyrQelTopologicalObject**& objects) const;
  HRESULT GetTopDomain(VyrQelArrayOfPtr& records, int faceMode, short faceFlag, int& count,
                       VyrQelTopologicalObject**& objects) const;
  HRESULT GetTopVertex(VyrQelArrayOfPtr& records, int mode, short flag, VyrQelTopVertex*& hint, int& index,
                       int& count, VyrQelTopologicalObject**& objects) const;
  HRESULT GetTopEdge(VyrQelArrayOfPtr& records, int mode, short partial, int* const unused,
                     int* const endRecordCounts, int* const endIndices, int& count,
                     VyrQelTopologicalObject**& objects, int keepAll);
  HRESULT GetSupports(int numberOfEdges, VyrQelTopEdge** edges, int* orientations, int mode, int openEnds,
                      VyrQelArrayOfPtr& supports, VyrQelTopGeometryLimitStatus& limits, short& partial,
                      int* const endIndices, int* const endRecordCounts) const;

private:
  HRESULT Init();
  // Chains a new object at the head of its chain when its kind accepted the arguments; releases it
  // and answers null otherwise.
  template <class Kind, class Head>
  Kind* Adopt(Kind* object, HRESULT initialised, Head*& first, Head*& last, int& count);
  VyrQelTopVertex* AdoptVertex(VyrQelTopVertex* vertex, HRESULT initialised);

  struct KeyPools
  {
    std::uint32_t counters[2] = {0, 0};
    std::uint8_t reserved[2] = {0, 0};
    std::uint8_t current = 0;
    std::uint8_t workLocked = 0;
  };

  // The operator manager and the stream results are the topology's, a module above: the registered
  // layer services make and delete them.
  struct TopologyOwnedDeleter
  {
    void operator()(VyrQelTopOperatorManager* operators) const;
    void operator()(VyrQelTopologyStreamResult* result) const;
  };

  std::unique_ptr<VyrQelMapUIntToPtr> _StreamNumberMap;
  std::unique_ptr<VyrQelMapUIntToPtr> _FeaturesByFirstSupport;
  std::unique_ptr<VyrQelMapUIntToPtr> _FeaturesBySecondSupport;
  std::unique_ptr<VyrQelHashITab> _FilteredStreamNumbers;  // a set of stream numbers
  VyrIQelTopology* _Topology = nullptr;  // referenced
  VyrIQelMeshPart* _MeshPart = nullptr;  // referenced
  std::unique_ptr<VyrQelTopologyStreamResult, TopologyOwnedDeleter> _TopologyStreamResult;
  VyrQelTessSupport* _TessSupport = nullptr;
  VyrQelSupportDefinition* _SupportDefinition = nullptr;  // referenced
  VyrSoftwareConfiguration* _SoftwareConfiguration = nullptr;  // one reference owned
  std::unique_ptr<VyrTopData> _TopData;
  VyrGeoFactory* _GeometryFactory = nullptr;  // referenced
  std::unique_ptr<VyrPvqTopMathEvalToolKit> _EvalToolKit;
  std::unique_ptr<VyrQelTopGlobalSpecifications> _GlobalSpecifications;
  std::unique_ptr<VyrQelTopOperatorManager, TopologyOwnedDeleter> _OperatorManager;
  VyrIQelStPartitionManager* _PartitionManager = nullptr;  // referenced
  VyrIQelMementoFactory* _MementoFactory = nullptr;  // referenced
  VyrQelTopVertex* _FirstVertex = nullptr;
  VyrQelTopVertex* _LastVertex = nullptr;
  VyrQelTopEdge* _FirstEdge = nullptr;
  VyrQelTopEdge* _LastEdge = nullptr;
  VyrQelTopFace* _FirstFace = nullptr;
  VyrQelTopFace* _LastFace = nullptr;
  VyrQelTopVolume* _FirstVolume = nullptr;
  VyrQelTopVolume* _LastVolume = nullptr;
  VyrQelTopRegion* _FirstRegion = nullptr;
  VyrQelTopRegion* _LastRegion = nullptr;
  VyrQelTopDomain* _FirstDomain = nullptr;
  VyrQelTopDomain* _LastDomain = nullptr;
  std::unique_ptr<VyrQelListOfTopologicalObject> _ExternalContours;  // one reference on each
  std::unique_ptr<VyrQelListOfTopologicalObject> _UnchainedObjects;  // one reference on each
  VyrQelTopVisualizationWithFilter _VisualizationFilter{kVyrQelTopInitialVisualizationFilter};
  VyrQelTopProjectCurve* _FirstCurveProjection = nullptr;  // one reference on each of the chain
  std::unique_ptr<VyrQelGrid> _Grid;
  int _GeometricAttributeKey = 0;
  int _SupportDimension = 0;
  int _TopologyDimension = 0;
  int _NumberOfRegions = 0;
  int _NumberOfVolumes = 0;
  int _NumberOfFaces = 0;
  int _NumberOfDomains = 0;
  int _NumberOfEdges = 0;
  int _NumberOfVertices = 0;
  int _NumberOfExternalContours = -1;  // not yet counted
  int _NumberOfHoles = 0;
  int _Flags = 0;
  VyrQelSurfaceMeshStep _Step = VyrQelStepInitialized;
  unsigned _TopologyVersion = kVyrQelDefaultTopologyVersion;
  unsigned _DefaultTopologyVersion = kVyrQelDefaultTopologyVersion;
  int _CompositeGrid = 0;
  KeyPools _Keys[kVyrQelTopNumberOfDimensions];
  VyrQelTopMeshability* _MeshabilityManager = nullptr;  // not owned
  unsigned char _ForcedUndoContext = 0;
};
