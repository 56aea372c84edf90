// The thin areas found in one topology for one purpose, and what finds, measures, links and keeps
// them. It owns every area (VyrQelTopArea), registers each by the edges its sides lie on and by its
// domain, and answers where they lie. Two managers derive from it: the simplification driver
// (VyrQelTopAreaManagerSimplification), which works for the simplification size, and the strip
// manager (VyrQelTopAreaManagerMesh), which works for the topology size; each sets the width limit.
//
// Tables: a table of edges gives each edge a stable entry and a list of the areas with a side on
// it; the domains map gives each domain to treat the list of its areas (null while it has none).
// Deleted areas stay listed until DeleteArea removes them; the lookups skip them unless told
// otherwise. The arrays handed out by GetAreasOnEdgeUse (array form), GetAreasOnContour and
// GetAreasOnOtherContour are allocated with new[] and freed by the caller with delete[]; the lists of
// GetAreasOnDomain and GetAreasOnEdge stay the manager's.
//
// Positions are compared with the manager's tolerance, 1e-6 times its scale factor. The facing-position
// tests measure a couple of positions walked along two edge uses: side 1 forward along its use,
// side 2 backward, direction +1 being forward along side 1.
#pragma once

#include "VyrQelArrayOfPtr.h"
#include "VyrQelHashPTab.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrResult.h"

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class VyrMathBox;
class VyrQelDebugger;
class VyrQelListOfTopologicalObject;
class VyrQelTopArea;
class VyrQelTopDomain;
class VyrQelTopDomainContour;
class VyrQelTopEdge;
class VyrQelTopEdgeUse;
class VyrQelTopManagerAlgorithms;
class VyrQelTopPositionOnArea;

// The bits of the evolution status, the state of a walk of two facing positions that detection,
// prolongation and the collision treatment carry. The five first are exclusive, and progressing
// excludes create.
enum VyrQelTopAreaEvolution : int {
  VyrQelTopAreaEvolutionInitial = 0x1,
  VyrQelTopAreaEvolutionSearching = 0x2,    // the walk cannot go on inside an area
  VyrQelTopAreaEvolutionRestart = 0x4,      // after an area was created
  VyrQelTopAreaEvolutionProgressing = 0x8,  // the walk extends the current area
  VyrQelTopAreaEvolutionAdvanced = 0x10,    // advanced outside an area
  VyrQelTopAreaEvolutionCreate = 0x20,      // the current area ends here
  VyrQelTopAreaEvolutionExtended1 = 0x40,   // set with Extended2 each time the area was extended
  VyrQelTopAreaEvolutionNotExtended1 = 0x80,
  VyrQelTopAreaEvolutionExtended2 = 0x100,
  VyrQelTopAreaEvolutionNotExtended2 = 0x200,
  VyrQelTopAreaEvolutionEntered = 0x400,    // just moved into progressing
  VyrQelTopAreaEvolutionBackStep = 0x800,   // undo the last step before creating
  VyrQelTopAreaEvolutionProlongation = 0x1000,
  VyrQelTopAreaEvolutionSide1Blocked = 0x2000,
  VyrQelTopAreaEvolutionSide2Blocked = 0x4000,
  VyrQelTopAreaEvolutionOneSideBlocked = 0x8000,  // only the free side moves
  VyrQelTopAreaEvolutionBlockedByLimit = 0x10000, // by a neighbour's limit point
};

class VyrQelTopAreaManager
{
public:
  static constexpr int kStopDebug = 0x4;  // the debug-mode bit of a stop asked for

  // The marking keys: type 1 serves the passes over areas.
  enum KeyType : int {
    DomainKey = 0,
    AreaKey = 1,
  };

  // Reserves a key type for a pass and gives it back on every way out; a key already reserved is
  // logged and left to its holder.
  class KeyReservation
  {
  public:
    KeyReservation(VyrQelTopAreaManager& manager, KeyType type);
    ~KeyReservation();
    KeyReservation(const KeyReservation&) = delete;
    KeyReservation& operator=(const KeyReservation&) = delete;

  private:
    VyrQelTopAreaManager& _Manager;
    KeyType _Type;
    bool _Held = false;
  };

  explicit VyrQelTopAreaManager(VyrQelTopManagerAlgorithms* algorithms);
  VyrQelTopAreaManager(const VyrQelTopAreaManager&) = delete;
  VyrQelTopAreaManager& operator=(const VyrQelTopAreaManager&) = delete;
  virtual ~VyrQelTopAreaManager();

  // The element size the derived manager works for.
  virtual double GetReferenceSize() const = 0;
  // Whether an area must be dropped (RemoveBadAreas).
  virtual unsigned char IsAreaBad(VyrQelTopArea* area) = 0;

  // Forgets every area and sets up the tables for the active domains of the topology, less the
  // excluded ones (may be null). E_FAIL without topology, for an exclusion list longer than the
  // topology's domains or holding a domain that is not active.
  HRESULT Initialize(const VyrQelListOfTopologicalObject* domainsToExclude);

  // Areas. CreateArea copies the four positions (p1, p2 on side 1, p3, p4 on side 2, in either
  // order along each side), puts the new area at the head of the list and registers it; null when a
  // side does not lie on one edge use.
  VyrQelTopArea* CreateArea(VyrQelTopPositionOnArea* p1, VyrQelTopPositionOnArea* p2, VyrQelTopPositionOnArea* p3,
                            VyrQelTopPositionOnArea* p4, int wideAngle);
  HRESULT InsertInList(VyrQelTopArea* area, VyrQelTopEdge* edge, VyrQelTopDomain* domain);
  HRESULT RemoveInList(VyrQelTopArea* area, VyrQelTopEdge* edge, VyrQelTopDomain* domain);
  unsigned char AddThinAreaInDomainMap(VyrQelTopDomain* domain, VyrQelTopArea* area);
  void RemoveThinAreaInDomainMap(VyrQelTopDomain* domain, VyrQelTopArea* area);
  // Marks deleted the live areas of the domain that IsAreaBad refuses.
  HRESULT RemoveBadAreas(VyrQelTopDomain* domain);
  // Sets the working value of every area of the list, of an array, or of a domain.
  HRESULT SetAllWorkingValues(int value);
  HRESULT SetAllWorkingValues(int value, VyrQelArrayOfPtr* areas);
  HRESULT SetAllWorkingValues(int value, VyrQelTopDomain* domain);

  // Lookups.
  unsigned char GetAreasOnDomain(VyrQelTopDomain* domain, VyrQelArrayOfPtr*& list) const;
  VyrQelArrayOfPtr* GetAreasOnEdge(VyrQelTopEdge* edge) const;
  void GetActiveAreasOnEdge(VyrQelTopEdge* edge, VyrQelArrayOfPtr& out, unsigned char check);
  HRESULT GetAreasOnEdgeUse(VyrQelTopEdgeUse* edgeUse, VyrQelArrayOfPtr* out, unsigned char reset) const;
  // The (area, side) pairs on an edge use, sorted along it by a point of each side at ratio between
  // its two ends: increasing with direction > 0, decreasing with direction < 0, by the middle with 0.
  VyrQelTopArea** GetAreasOnEdgeUse(VyrQelTopEdgeUse* edgeUse, int& count, int direction, double ratio, int*& sides,
                                    unsigned char withDeleted) const;
  VyrQelTopArea* GetBoundaryArea(VyrQelTopEdgeUse* edgeUse, int& end);
  VyrQelTopArea* GetLongitudinalBoundaryArea(VyrQelTopEdgeUse* edgeUse, int& end);
  static short AreEqual(double a, double b, double tolerance);

  // Keys.
  void SetKeyReserved(KeyType type, int reserve);
  int IsKeyReserved(KeyType type) const { return _KeyReserved[type]; }
  unsigned int GetCurrentKey(KeyType type) const { return _CurrentKeys[type]; }

  // Facing positions: couple and geometry properties, angle and direction tests.
  int GetCoupleProperty(VyrQelTopPositionOnArea* a1, VyrQelTopPositionOnArea* b1, VyrQelTopPositionOnArea* c1,
                        VyrQelTopPositionOnArea* a2, VyrQelTopPositionOnArea* b2, VyrQelTopPositionOnArea* c2,
                        double tol);
  int GetGeometryProperty(VyrQelTopPositionOnArea& cur1, VyrQelTopPositionOnArea& next1,
                          VyrQelTopPositionOnArea& cur2, VyrQelTopPositionOnArea& next2, int dir, double tol);
  unsigned char CheckValidAngle(VyrQelTopPositionOnArea& a1, VyrQelTopPositionOnArea& b1,
                                VyrQelTopPositionOnArea& a2, VyrQelTopPositionOnArea& b2, double cosLimit,
                                double& cosine);
  short CheckAngleDeformation(VyrQelTopPositionOnArea& p1, VyrQelTopPositionOnArea& q1,
                              VyrQelTopPositionOnArea& p2, VyrQelTopPositionOnArea& q2, int dir);
  short CheckDegeneration(VyrQelTopPositionOnArea& a1, VyrQelTopPositionOnArea& b1, VyrQelTopPositionOnArea& c1,
                          VyrQelTopPositionOnArea& a2, VyrQelTopPositionOnArea& b2, VyrQelTopPositionOnArea& c2,
                          double tol);
  short CheckDistance(VyrQelTopPositionOnArea& a1, VyrQelTopPositionOnArea& c1, VyrQelTopPositionOnArea& a2,
                      VyrQelTopPositionOnArea& c2, VyrQelTopPositionOnArea& b1, VyrQelTopPositionOnArea& b2,
                      double& squaredDistance);
  // 1 when the two points face each other across the domain, 2 when they coincide, 4 when no path
  // between them can be built, 0 otherwise.
  short CheckDirection(VyrQelTopPositionOnArea& p1, VyrQelTopPositionOnArea& p2, double* cos1, double* cos2,
                       double cosMin, double cosMax);
  // Checking mode of the normals that a walk keeps (see _WalkNormals): each normal given again is
  // also measured afresh, the two are compared to the bit and the fresh one is used. For tests.
  static void SetWalkNormalsChecked(bool checked);
  static long GetWalkNormalsChecked();
  static long GetWalkNormalMismatches();
  // The cosine of the angle p-apex-q; -2 when a point lies on the apex.
  double GetCosinus(VyrQelTopPositionOnArea* apex, VyrQelTopPositionOnArea* p, VyrQelTopPositionOnArea* q);
  double GetLimitCosAngleOnArea() const;
  // Facing positions: moving a couple.
  short ComputeFirstCouple(VyrQelTopPositionOnArea& p1, VyrQelTopPositionOnArea& p2, int dir, double& distance);
  int FindOptimalPosition(VyrQelTopPositionOnArea& a1, VyrQelTopPositionOnArea& b1, VyrQelTopPositionOnArea& c1,
                          VyrQelTopPositionOnArea& a2, VyrQelTopPositionOnArea& b2, VyrQelTopPositionOnArea& c2,
                          int dir, double tol, double share, double angleTolerance);
  int FindLimitPosition(VyrQelTopPositionOnArea& a1, VyrQelTopPositionOnArea& b1, VyrQelTopPositionOnArea& c1,
                        VyrQelTopPositionOnArea& a2, VyrQelTopPositionOnArea& b2, VyrQelTopPositionOnArea& c2,
                        int dir, double tol);
  int ComputeProlongationLimit(VyrQelTopPositionOnArea& a1, VyrQelTopPositionOnArea& b1,
                               VyrQelTopPositionOnArea& c1, VyrQelTopPositionOnArea& a2,
                               VyrQelTopPositionOnArea& b2, VyrQelTopPositionOnArea& c2,
                               VyrQelTopPositionOnArea& lim1, VyrQelTopPositionOnArea& lim2, int& status, int check,
                               int dir, double tol);
  // The point of the opposite side that corresponds to p by interpolation of abscissas; a new
  // position, the caller's, or null when p lies on neither side.
  VyrQelTopPositionOnArea* ComputeEquivalentPoint(VyrQelTopPositionOnArea& s1a, VyrQelTopPositionOnArea& s1b,
                                                  VyrQelTopPositionOnArea& s2a, VyrQelTopPositionOnArea& s2b,
                                                  VyrQelTopPositionOnArea& p, double* distance, double angle);
  // In a contour area list, the first point of the neighbours of areas[index] toward step (+1 or -1).
  void FindNearestPointOnArea(int index, VyrQelTopArea** areas, int* sides, int count, int step,
                              VyrQelTopPositionOnArea*& point, VyrQelTopArea*& owner, int sameEdgeUse);

  // Prolongation.
  HRESULT ProlongAreas(const VyrQelMapPtrToPtr* domainAreas, double width);
  void ProlongAreas(VyrQelTopDomainContour* contour, VyrQelTopArea* onlyArea, unsigned char geometryFlag);
  int ProlongArea(int i1, int i2, int dir, VyrQelTopPositionOnArea*& maxPt1, VyrQelTopArea*& areaOwningMaxPt1,
                  VyrQelTopArea** areas1, int* sides1, int count1, VyrQelTopPositionOnArea*& maxPt2,
                  VyrQelTopArea*& areaOwningMaxPt2, VyrQelTopArea** areas2, int* sides2, int count2,
                  double contourLength1, double contourLength2, unsigned char geometryFlag);
  void ProlongThreeFacingBigAngleAreas(VyrQelTopArea* area, VyrQelTopArea* neighbour1, VyrQelTopArea* neighbour2,
                                       int side, VyrQelTopPositionOnArea* maxPt1, VyrQelTopPositionOnArea* maxPt2);
  VyrQelTopPositionOnArea* GetNextPtOnContourAfterArea(int k, VyrQelTopArea& area, int s);
  int IsPtOnArea(VyrQelTopPositionOnArea* position);
  void SetEvolutionStatus(int bits, int& status, short clear);
  void UpdateEvolutionStatus(short advanced, int limitResult, int check, int& status, int dir);

  // Overlaps and collisions.
  void DetectOverlappingAreas(VyrQelTopDomain* domain);
  void CleanSimplificationAreas(VyrQelTopDomain* domain);
  void TreatInitializationCollisions(VyrQelTopPositionOnArea& pt1Deb, VyrQelTopPositionOnArea& pt1Fin,
                                     VyrQelTopPositionOnArea& pt2Deb, VyrQelTopPositionOnArea& pt2Fin,
                                     int& evolutionStatus, int check);
  void TreatProgressionCollisions(VyrQelTopPositionOnArea& pt1Deb, VyrQelTopPositionOnArea& pt1Fin,
                                  VyrQelTopPositionOnArea& pt2Deb, VyrQelTopPositionOnArea& pt2Fin,
                                  int& evolutionStatus, int check);
  void SimplificationCases(VyrQelTopArea*& old, VyrQelTopPositionOnArea& pt1Deb, VyrQelTopPositionOnArea& pt1Fin,
                           VyrQelTopPositionOnArea& pt2Deb, VyrQelTopPositionOnArea& pt2Fin,
                           VyrQelTopPositionOnArea& p, VyrQelTopPositionOnArea& q, int oldSide, int newSide,
                           int collisionCase);
  void Modify(VyrQelTopPositionOnArea& pt1Deb, VyrQelTopPositionOnArea& pt1Fin, VyrQelTopPositionOnArea& pt2Deb,
              VyrQelTopPositionOnArea& pt2Fin, int option, int debFin, VyrQelTopPositionOnArea& p1,
              VyrQelTopPositionOnArea& p2);
  void ManageSimplificationAreasCollision(VyrQelTopArea*& first, int firstSide, VyrQelTopArea*& second,
                                          int secondSide);
  short UpdateCollision(VyrQelTopPositionOnArea& a1, VyrQelTopPositionOnArea& a2, VyrQelTopPositionOnArea& b1,
                        VyrQelTopPositionOnArea& b2, int dir);
  void VerifyPresenceCollision(VyrQelTopDomain* domain, int unused);
  void RemoveOverlappingAreas(VyrQelTopArea*& first, VyrQelTopArea*& second, VyrQelTopArea*& removed);

  // Detection.
  void BuildThinArea(VyrQelTopDomain* domain, double size);
  HRESULT DefineThinAreaInCrack(VyrQelTopDomainContour* contour, double size);
  void DefineThinAreaInLens(VyrQelTopDomain* domain, VyrQelTopArea*& area);

  // Connections.
  HRESULT ComputeRadialConnections();
  VyrQelArrayOfPtr* GetAreasRadiallyConnected(VyrQelTopArea* area, int side, int*& sides,
                                              unsigned char sameExtentOnly);
  int CheckRadialValidity();
  HRESULT GetAreaLongitudinallyContiguous(VyrQelTopArea* area, int end, VyrQelTopArea*& contiguous,
                                          int& contiguousEnd);
  HRESULT GetAreasLongitudinallyConnected(VyrQelTopArea* area, VyrQelTopPositionOnArea* position,
                                          VyrQelArrayOfPtr* positions, VyrQelArrayOfPtr* areas,
                                          VyrQelArrayOfPtr& work, unsigned char withRepeats);
  HRESULT AdjustPositions(double snap);
  HRESULT ComputeContiguousConnections(VyrQelTopDomain* domain);
  HRESULT GetEdgeBoundingRatio(VyrQelTopEdge* edge, double& ratio);
  HRESULT GetEdgeUseBoundingRatio(VyrQelTopEdgeUse* edgeUse, int& count, double& ratio);
  // Repair of connections.
  HRESULT SolveRadialType2(VyrQelTopArea* inner, int innerSide, int innerLowEnd, VyrQelTopArea* outer, int outerSide,
                           int outerLowEnd, VyrQelTopPositionOnArea* p1, VyrQelTopPositionOnArea* p2,
                           VyrQelTopPositionOnArea* p3, VyrQelTopPositionOnArea* p4, VyrQelTopPositionOnArea* p5,
                           VyrQelTopPositionOnArea* p6, VyrQelTopPositionOnArea* p7, VyrQelTopPositionOnArea* p8,
                           int split, VyrQelArrayOfPtr* impacted);
  HRESULT SolveRadialType4(VyrQelTopArea* a, int aSide, int aOuterEnd, VyrQelTopArea* b, int bSide, int bInnerEnd,
                           VyrQelTopPositionOnArea* q1, VyrQelTopPositionOnArea* q2, VyrQelTopPositionOnArea* q3,
                           VyrQelTopPositionOnArea* q4, VyrQelTopPositionOnArea* q5, VyrQelTopPositionOnArea* q6,
                           VyrQelTopPositionOnArea* q7, VyrQelTopPositionOnArea* q8, int split,
                           VyrQelArrayOfPtr* impacted);
  HRESULT ImproveQuality(VyrQelTopArea* area);
  HRESULT ImproveContiguousAreas(VyrQelTopArea* area, unsigned char snapToVertex);
  HRESULT ImproveLongitudinalAngle(VyrQelTopArea* first, VyrQelTopArea* second, VyrQelTopPositionOnArea* p1,
                                   VyrQelTopPositionOnArea* p2, VyrQelTopPositionOnArea* p3,
                                   VyrQelTopPositionOnArea* p4, VyrQelTopPositionOnArea* p5,
                                   VyrQelTopPositionOnArea* p6);
  HRESULT ImproveWithNearestVertex(VyrQelTopArea* first, VyrQelTopArea* second, VyrQelTopPositionOnArea* p1,
                                   VyrQelTopPositionOnArea* p2, VyrQelTopPositionOnArea* p3,
                                   VyrQelTopPositionOnArea* p4, VyrQelTopPositionOnArea* p5,
                                   VyrQelTopPositionOnArea* p6);

  // Sampling and height.
  HRESULT GetPointsAndSteps(VyrQelTopArea* area, double width, int& count1, double& step1, int& count2,
                            double& step2);
  // count points (three coordinates each, new[]) from first toward last by step; null on bad input.
  static double* GetPoints(int count, double step, VyrQelTopPositionOnArea* first, VyrQelTopPositionOnArea* last,
                           double tol);
  HRESULT GetMaxHeight(VyrQelTopPositionOnArea* p1, VyrQelTopPositionOnArea* p2, int dir, double& height, int mode);
  int GetSortedCoupleAbsc(VyrQelTopPositionOnArea& a, VyrQelTopPositionOnArea& b, double& first, double& second,
                          short descending);

  // Accessors.
  int GetTotalNbTreatedEdgeUses() const { return _TotalTreatedEdgeUses; }
  VyrQelMapPtrToPtr* GetDomainsMap() { return &_Domains; }
  const VyrQelMapPtrToPtr* GetDomainsMap() const { return &_Domains; }
  void SetMinSize(double size) { _MinSize = size; }
  double GetMinSize() const { return _MinSize; }
  double GetMaxSize() const { return _MaxSize; }
  double GetMaxMeshSize() const { return _MaxMeshSize; }
  double GetScaleFactor() const { return _ScaleFactor; }
  double GetStepFactor() const { return _StepFactor; }
  double GetWidthLimit() const { return _WidthLimit; }
  // The position tolerance, 1e-6 times the scale factor.
  double GetTolerance() const;
  VyrQelTopManagerAlgorithms* GetTopManagerAlgorithms() const { return _Algorithms; }
  VyrQelTopArea* GetFirstArea() const { return _FirstArea; }
  void SetFirstArea(VyrQelTopArea* area) { _FirstArea = area; }
  VyrQelDebugger* GetDebugger() const { return _Debugger; }
  // Releases the debugger held and keeps a reference to the new one (may be null).
  HRESULT SetDebugger(VyrQelDebugger* debugger);
  int GetNumberArea() const { return _NumberOfAreas; }
  int GetTagManager() const { return _LastTag; }
  int AllocateTagManager();
  int IsCollapseMode() const { return _CollapseMode; }
  int GetDebugMode() const { return _DebugMode; }
  void SetStopDebug() { _DebugMode |= kStopDebug; }
  int GetDebugValue() const { return _DebugValue; }
  VyrQelTopAreaManager* GetAreaManager() { return this; }
  // 0 once Initialize met an external edge of degree 1 (the topology is not closed).
  int IsClosed() const { return _Closed; }

protected:
  // Forgets every area and table; the table of excluded domains stays.
  void Remove();
  // Removes the area from every list that holds it, unlinks it, destroys it and nulls the pointer.
  void DeleteArea(VyrQelTopArea*& area);

  VyrQelTopArea** GetAreasOnContour(VyrQelTopDomainContour* contour, int& count, int*& sides) const;
  void GetAreasOnOtherContour(int index, VyrQelTopArea** areas, int* sides, int count, int& indexOnOther,
                              VyrQelTopArea**& otherAreas, int*& otherSides, int& otherCount) const;
  void InsertAreaInList(VyrQelTopArea* newArea, int& index, VyrQelTopArea**& areas, int*& sides, int& count) const;
  unsigned char AreComparable(VyrQelTopEdgeUse* eu1, VyrMathBox* box1, VyrQelTopEdgeUse* eu2,
                              VyrMathBox* box2) const;

  int AreInCollision(VyrQelTopArea* old, int oldSide, VyrQelTopPositionOnArea& start1, VyrQelTopPositionOnArea& end1,
                     VyrQelTopPositionOnArea& start2, VyrQelTopPositionOnArea& end2, int newSide,
                     VyrQelTopPositionOnArea*& p, VyrQelTopPositionOnArea*& q, int mode);
  int CheckAreasOverlapping(VyrQelTopArea** areas1, int* sides1, int count1, int index1, VyrQelTopArea** areas2,
                            int* sides2, int count2, int index2);

  void DefineThinArea(VyrQelTopEdgeUse* eu1, VyrQelTopEdgeUse* eu2, int dir, double length1, double length2,
                      unsigned char geometryFlag);
  short ComputeNextPosition(VyrQelTopPositionOnArea& cur1, VyrQelTopPositionOnArea& next1,
                            VyrQelTopPositionOnArea& cur2, VyrQelTopPositionOnArea& next2, int status, int& check,
                            int dir, double length1, double length2, VyrQelTopPositionOnArea* limit1,
                            VyrQelTopPositionOnArea* limit2);
  int CheckGeometry(VyrQelTopPositionOnArea& a1, VyrQelTopPositionOnArea& b1, VyrQelTopPositionOnArea& c1,
                    VyrQelTopPositionOnArea& a2, VyrQelTopPositionOnArea& b2, VyrQelTopPositionOnArea& c2, int dir,
                    int status, int& limitResult, int check, double tol, unsigned char geometryFlag);
  int ComputeLimit(VyrQelTopPositionOnArea& a1, VyrQelTopPositionOnArea& b1, VyrQelTopPositionOnArea& c1,
                   VyrQelTopPositionOnArea& a2, VyrQelTopPositionOnArea& b2, VyrQelTopPositionOnArea& c2,
                   VyrQelTopPositionOnArea& start1, VyrQelTopPositionOnArea& end1, VyrQelTopPositionOnArea& start2,
                   VyrQelTopPositionOnArea& end2, int& status, int check, int dir, double tol);

  short FindRadialConnectionType(VyrQelTopPositionOnArea* a1, VyrQelTopPositionOnArea* a2,
                                 VyrQelTopPositionOnArea* b1, VyrQelTopPositionOnArea* b2);
  HRESULT AdjustRadialConnection(VyrQelTopArea* a, int sideA, VyrQelTopArea* b, int sideB, int flag,
                                 VyrQelArrayOfPtr* impacted);
  HRESULT FixePtAndLongitudinalyConnected(VyrQelTopArea* area, VyrQelTopPositionOnArea* position, int state);

  // Fields, in the order of the record.
  int _TotalTreatedEdgeUses = 0;
  int _OverlapsByContour = 0;   // overlap tests decided from the contours alone
  int _OverlapsByGeometry = 0;  // overlap tests that compared the geometry
  VyrQelMapPtrToPtr _Domains;   // domain -> VyrQelArrayOfPtr* of its areas, owned, or null
  std::unique_ptr<VyrQelHashPTab> _ExcludedDomains;
  double _WidthLimit = 0.0;
  double _MinSize = 0.0;
  double _MaxSize = 0.0;
  double _MaxMeshSize = 0.0;
  double _ScaleFactor = 1.0;
  double _StepFactor = 1.0;
  VyrQelTopManagerAlgorithms* _Algorithms = nullptr;
  VyrQelTopArea* _FirstArea = nullptr;
  std::unique_ptr<VyrQelHashPTab> _Edges;
  std::vector<std::unique_ptr<VyrQelArrayOfPtr>> _EdgeLists;  // by the edge's entry in _Edges
  int _Closed = 1;
  VyrQelDebugger* _Debugger = nullptr;  // one reference held
  int _NumberOfAreas = 0;
  int _LastTag = 0;
  int _CollapseMode = 0;
  int _DebugMode = 0;
  int _DebugValue = 0;
  unsigned int _CurrentKeys[2] = {0, 0};
  int _KeyReserved[2] = {0, 0};

private:
  friend class VyrQelTopArea;
  // The steps of the contour prolongation, which read the contour lists and insert seeded areas.
  friend struct VyrQelTopAreaManagerProlongationAccess;

  // The normal of the support under the position (VyrQelTopEdgeUse::GetNormalOnTess), kept while a
  // walk runs.
  void NormalAt(const VyrQelTopPositionOnArea& position, double normal[3]);

  // The list of an edge, made when make is set; null when the edge has no entry.
  VyrQelArrayOfPtr* EdgeList(VyrQelTopEdge* edge, bool make);

  // The support's normals under the positions that the walk between two edge uses asks for, from
  // its start to its end (DefineThinArea), by edge use and abscissa: a walk edits no edge and no
  // support, and asks about most of its positions more than once. Outside a walk each is measured.
  struct WalkKey
  {
    const VyrQelTopEdgeUse* use = nullptr;
    std::uint64_t abscissa = 0;  // the bits of the abscissa
    bool operator==(const WalkKey&) const = default;
  };
  struct WalkKeyHash
  {
    std::size_t operator()(const WalkKey& key) const;
  };
  std::unordered_map<WalkKey, std::array<double, 3>, WalkKeyHash> _WalkNormals;
  bool _InWalk = false;
  // Removes the area from an edge's list, whatever its sides lie on now.
  void Unregister(VyrQelTopArea* area, VyrQelTopEdge* edge);
};
