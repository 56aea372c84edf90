// The interference checker: among the shell and solid elements of placed meshes, the elements that
// intersect another element, those closer to another element than a clearance (interference), and,
// with the thickness check, the shells whose thickness volumes meet (penetration).
//
// Each mesh comes from a mesh manager and may be placed by a transformation, so a mesh can be checked
// against its own instances. Every element gets its worst state (`VyrQelElementServices`: 0 none,
// 1 interference, 2 penetration, 3 intersection), the states are counted, grouped into zones and
// reported. After a check the checker may listen to one of the meshes and bring its result up to
// date after edits (`Update`); it must be removed from the mesh before it is destroyed.
//
// Calling order: construct; set options; test `IsPossible`; `Initialize`; `Check`; read the results;
// optionally listen and `Update`. While initialised the checker owns the work slots 0, 1 and 4 of the
// meshes. Mesh parts carry a work mark: 0 not checked, 1 checked as an obstacle (never reported),
// 2 checked and reported, 3 element of a thickness solid. Arrays handed out belong to the caller, who
// frees them with `delete[]`.
#pragma once

#include "VyrIQelMeshListener.h"
#include "VyrListPtrVyrMathTransformation.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrRawCollint.h"
#include "VyrQelElementTessellation.h"

#include <memory>
#include <vector>

class VyrIPolyMesh;
class VyrIQelMesh;
class VyrIQelMeshManager;
class VyrIQelMeshPart;
class VyrMathBox;
class VyrMathTransformation;
class VyrQelBasicTria;
class VyrQelElement;
class VyrQelGrid;
class VyrQelInterferencePoint;
class VyrQelInterferencePointPool;
class VyrQelListOfFEEntities;
class VyrQelListOfPath;
class VyrQelManagerBasicTria;
class VyrQelMapPtrToPtr;
class VyrQelNode;
class VyrQelPenetrationZone;
class VyrQelThicknessModelManager;
class VyrQelWorkAccess;

class VyrQelInterferenceChecker : public VyrIQelMeshListener
{
  VYR_DECLARE_CLASS(VyrQelInterferenceChecker)

public:
  // One mesh per manager; path i, when given, places mesh i.
  VyrQelInterferenceChecker(int nbManagers, VyrIQelMeshManager* const* managers, const VyrQelListOfPath* placements);
  ~VyrQelInterferenceChecker() override;
  VyrQelInterferenceChecker(const VyrQelInterferenceChecker&) = delete;
  VyrQelInterferenceChecker& operator=(const VyrQelInterferenceChecker&) = delete;

  // The host cannot make a checker by name.
  VyrBaseUnknown* CreateItself() const override { return nullptr; }

  // -- Set-up --------------------------------------------------------------------------------------
  // Selects the parts to check (every part of the meshes when none is given) and builds the search
  // structures. 0 on success; -1 when a work slot is taken, nothing is selected or the element sizes
  // are not in order; E_OUTOFMEMORY.
  int Initialize(int nbParts, VyrIQelMeshPart* const* parts);
  // 1 when the work slots 0, 1 and 4 are free on every mesh.
  int IsPossible();

  void SetDistance(double clearance) { _clearance = clearance; }
  void SetActiveOnly(short value) { _activeOnly = value; }
  void SetShownOnly(short value) { _shownOnly = value; }
  // 0 all parts, 1 parts that are not connections, 2 connections only.
  void SetConnections(short value) { _connections = value; }
  void SetVerboseMode(short value) { _verbose = value; }
  void SetLinearizedCheck(unsigned char value) { _linearizedCheck = value; }
  void SetThicknessCheck(unsigned char value) { _thicknessCheck = value; }
  void SetSharedFaceCheck(unsigned char value) { _sharedFaceCheck = value; }
  void SetAutoIntersection(unsigned char value) { _autoIntersection = value; }
  void SetThicknessValue(double value) { _thicknessValue = value; }
  void SetThicknessRatioValue(double value) { _thicknessRatio = value; }
  // Maps a part's mesh to the object that gives its reference mesh; not owned. Null is ignored.
  void SetMap(VyrQelMapPtrToPtr* map);

  unsigned char GetAutoIntersection() const { return _autoIntersection; }
  unsigned char GetThicknessCheck() const { return _thicknessCheck; }
  unsigned char GetLinearizedCheck() const { return _linearizedCheck; }
  unsigned char GetNewPenetrationCheck() const { return _newPenetrationCheck; }
  short GetVerboseMode() const { return _verbose; }
  short GetActiveOnly() const { return _activeOnly; }
  short GetShownOnly() const { return _shownOnly; }
  double GetThicknessValue() const { return _thicknessValue; }
  double GetThicknessRatioValue() const { return _thicknessRatio; }
  double GetMinSize() const { return _minSize; }
  double GetCellSize() const { return _cellSize; }
  int GetNumberOfElements() const { return _nbElements; }
  int GetNbIntersectionElements() const { return _nbIntersections; }
  int GetNbInterferenceElements() const { return _nbInterferences; }
  int GetNbPenetrationElements() const { return _nbPenetrations; }

  // -- Check -----------------------------------------------------------------------------------------
  // Gives every element of the checked meshes its state and counts them. E_FAIL when an element
  // cannot be inserted, or a part does not answer its private interface (thickness road).
  HRESULT Check();

  // -- Results -------------------------------------------------------------------------------------
  // Boxes of the zones: six doubles each, and a host box each.
  void BuildZones(int& nbZones, double*& boxes, int& nbBoxes, VyrMathBox**& boxObjects);
  // The reported elements by zone, with their numbers; with a vector per zone (three doubles).
  HRESULT GetIntersectionElements(int& nbReported, int& nbZones, int*& counts, VyrQelElement***& elements,
                                  unsigned int**& numbers);
  HRESULT GetIntersectionElements(int& nbReported, int& nbZones, int*& counts, VyrQelElement***& elements,
                                  unsigned int**& numbers, double*& vectors);
  // Three polyhedral meshes of the faulty elements: interferences, penetrations, intersections.
  HRESULT GetIntersectionElements(VyrIPolyMesh*& interferences, VyrIPolyMesh*& penetrations,
                                  VyrIPolyMesh*& intersections);
  // Flat list by kind: 1 interferences, 2 intersections, 3 both, 4 penetrations, 5 all three.
  HRESULT GetIntersectionElements(int& count, VyrQelElement**& elements, int kind) const;
  // The nodes of a zone with the move vectors that would separate it (thickness road).
  HRESULT GetInterferenceNodes(int zone, int& nbNodes, VyrQelNode**& nodes, unsigned int*& numbers,
                               double*& vectors, int nbLayers);
  // Per zone: its elements, its nodes and a vector per node (three doubles).
  HRESULT GetInterferenceVectors(int& nbZones, int*& elementCounts, VyrQelElement***& elements, int*& nodeCounts,
                                 VyrQelNode***& nodes, double**& vectors, int mode);
  HRESULT GetMeshParts(VyrQelListOfMeshPart& parts, VyrListPtrVyrMathTransformation& placements,
                       VyrQelListOfMeshPart* references, VyrRawCollint* works);
  // Every mesh with a reference for the caller, and a copy of its placement or null.
  HRESULT GetMeshes(int& count, VyrIQelMesh**& meshes, VyrMathTransformation**& placements);

  // -- Thickness mesh --------------------------------------------------------------------------------
  // The solid mesh or part made from a shell mesh or part, referenced for the caller; null without a
  // thickness model.
  VyrIQelMesh* Get3DMesh(VyrIQelMesh* mesh);
  VyrIQelMeshPart* Get3DMeshPart(VyrIQelMeshPart* part);

  // -- Incremental update ----------------------------------------------------------------------------
  void ReceiveDoEvent(VyrQelElement* element, VyrQelMeshEvent event) override;
  void ReceiveDoEvent(VyrQelNode* node, VyrQelMeshEvent event) override;
  void ReceiveUndoEvent(VyrQelElement* element, VyrQelMeshEvent event) override;
  void ReceiveUndoEvent(VyrQelNode* node, VyrQelMeshEvent event) override;
  void ReceiveRedoEvent(VyrQelElement* element, VyrQelMeshEvent event) override;
  void ReceiveRedoEvent(VyrQelNode* node, VyrQelMeshEvent event) override;
  // Re-checks the region changed since the last update, or everything when the incremental result is
  // not valid.
  void Update() override;
  // Every state back to 0, zones removed; the counters stay.
  void ResetComputation();
  // Re-checks the given elements with the thickness road.
  HRESULT UpdateInterferences(int count, VyrQelElement* const* elements, int*& states, int& nbInterferences,
                              int& nbPenetrations, int& nbIntersections, int keepStates);
  // 1 while the incremental result is valid.
  short IsListening() const { return _listening; }

private:
  friend struct VyrTestThicknessAccess;  // the tests of solids standing on several shells

  struct Zone;

  void Empty();
  VyrIQelMeshPart* GetReferenceMeshPart(VyrIQelMeshPart* part);
  VyrIQelMeshPart* ReferenceOrSelf(VyrIQelMeshPart* part);
  bool PassesConnections(VyrIQelMeshPart* part) const;
  VyrQelWorkAccess* PartAccess(VyrIQelMesh* mesh) const;
  int SelectParts(int meshIndex, VyrQelListOfMeshPart& importParts);
  int SizeSharedFaceTable();
  HRESULT CreateThicknessMesh(int buildMapping);
  // The thickness check handed to the penetration checker: no grid, no triangle of ours.
  bool ThePenetrationCheckerChecks() const { return _newPenetrationCheck && _thicknessCheck; }
  // The shells behind a thickness solid, as the thickness model answers: one is written into
  // shells[0]; with several, `shells` is pointed at the model's own array of them.
  int GetShellElements(VyrQelElement* element, VyrQelElement**& shells);
  VyrMathTransformation* TransformationOf(VyrIQelMesh* mesh);

  int InsertElement(VyrQelElement* element, const VyrMathTransformation* placement);
  int InsertTriangle(VyrQelElement* element, int bucket, const double* c0, const double* c1, const double* c2,
                     int visibleFaces);
  const double* NodeCorner(VyrQelNode* node, int bucket, const VyrMathTransformation* placement);
  int RemoveElement(VyrQelElement* element);
  void CheckBasicTria(VyrQelBasicTria* triangle);
  void CheckElement(VyrQelElement* element);
  HRESULT AddSharedFaces(VyrQelElement* element, int& count);
  int Hkey(int size, int count, VyrQelNode* const* nodes) const;
  int Hkey(const VyrQelElement* element) const;
  int GetCommonNodes(const VyrQelElement* a, const VyrQelElement* b) const;
  void MatchNodes(const VyrQelElement* element, int nbPoints, const float* points, int* indices) const;
  void ResetElementNodesWorkData(VyrQelElement* element);
  void LowerCounter(int state);
  void Recount();
  void PrintReport(double cpuStart, double elapsedStart) const;
  HRESULT CheckThickness();

  void RemoveZones();
  HRESULT ComputeZones(const VyrQelListOfMeshPart& parts, const VyrListPtrVyrMathTransformation& placements,
                       int nbZones, const VyrQelPenetrationZone* zones);
  void BuildElementBoxes(std::vector<double>& boxes);
  const double* NodePosition(const VyrQelNode* node, const VyrMathTransformation* placement,
                             double placed[3]) const;
  bool IsReported(const VyrQelElement* element) const;

  void UpdateElement(VyrQelElement* element, VyrQelMeshEvent event);
  int UpdateNewBox(VyrQelElement* element);

  double _clearance = 0.0;
  double _minSize = 0.0;
  double _cellSize = 0.0;
  double _epsilon = 0.0;
  double _thicknessValue = 0.0;
  double _thicknessRatio = 0.99;
  double _previousBox[6];
  double _newBox[6];
  VyrQelElementTessellation _tessellation;
  std::vector<int> _pointNodes;  // the node index of each tessellation point, or -1

  std::vector<VyrIQelMeshManager*> _managers;  // referenced
  std::vector<VyrIQelMesh*> _meshes;           // one per manager, then the thickness meshes
  std::vector<std::unique_ptr<VyrQelWorkAccess>> _works;  // three slots per distinct mesh
  std::vector<VyrIQelMesh*> _workMeshes;
  VyrQelListOfMeshPart _partsGiven;
  VyrQelListOfMeshPart _importParts;
  VyrQelListOfMeshPart _checkedParts;
  VyrQelListOfMeshPart _referenceParts;
  VyrListPtrVyrMathTransformation _checkedPlacements;  // owned copies or null
  VyrRawCollint _checkedWorks;
  VyrQelMapPtrToPtr* _referenceMap = nullptr;
  std::unique_ptr<VyrQelGrid> _grid;
  std::vector<VyrQelInterferencePoint*> _pointBuckets;
  std::vector<VyrQelBasicTria*> _triangleBuckets;
  std::unique_ptr<VyrQelManagerBasicTria> _trianglePool;
  std::unique_ptr<VyrQelInterferencePointPool> _pointPool;
  std::vector<VyrMathTransformation*> _placements;  // owned; null for the identity
  std::unique_ptr<VyrQelThicknessModelManager> _thicknessModel;  // from Initialize to Empty
  VyrIQelMesh* _eventMesh = nullptr;
  VyrMathTransformation* _eventPlacement = nullptr;
  struct SharedFace
  {
    VyrQelNode* nodes[8];
    int count = 0;
  };
  std::vector<std::vector<SharedFace>> _sharedFaces;
  bool _sharedFacePool = false;
  std::vector<std::unique_ptr<Zone>> _zones;
  int _zoneState = 0;
  int _nbManagers = 0;
  int _nbElements = 0;
  int _totalElements = 0;
  int _nbIntersections = 0;
  int _nbInterferences = 0;
  int _nbPenetrations = 0;
  short _activeOnly = 1;
  short _shownOnly = 1;
  short _listening = 0;
  short _connections = 0;
  short _sharedFaceMode = 0;
  short _verbose = 1;
  unsigned char _linearizedCheck = 0;
  unsigned char _thicknessCheck = 0;
  unsigned char _sharedFaceCheck = 0;
  unsigned char _newPenetrationCheck = 1;
  unsigned char _autoIntersection = 0;
};
