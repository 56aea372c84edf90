// One side of a region: a connected set of its domains grown from a seed across edges whose material
// angle lies within [minimum, maximum] (135 to 210 degrees by default), with its exterior loops (one for
// a disc-like side, two for a ring), its corners and its 1D sides (wires of consecutive boundary edges
// between two corners), and the thickness between opposite 1D sides. The side owns its lists, tables
// and wires; it does not own domains, edges or vertices. A walk reserves one marking key of the
// topology and gives it back on every way out.
#pragma once

#include "VyrListPtrVyrCell.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrResult.h"

#include <cfloat>
#include <memory>
#include <vector>

// Carries one side from seed domain to measured 1D sides, in stages that share the fields at the
// end of the class. Growth fills the domain list; the edge lists, the tables and the exterior
// edges follow from those domains, the loops from the exterior edges, and the 1D sides from
// cutting the loops at corners. Thickness is measured last, between 1D sides. A change at an early
// stage therefore makes the results of the later ones out of date. Material angles go through a
// cache that the caller passes in, as the side keeps none of its own.
class VyrQelHashPTab;
class VyrQelListOfTopologicalObject;
class VyrQelMapPtrToDouble;
class VyrQelMsbMappedDomain;
class VyrQelPath;
class VyrQelTopDomain;
class VyrQelTopDomainContour;
class VyrQelTopEdge;
class VyrQelTopEdgeUse;
class VyrQelTopManager;
class VyrQelTopRegion;
class VyrQelTopVertex;
class VyrQelTopWire;

// The region, domains, edges and vertices are held as plain pointers into the topology, so they
// must outlive the side. Removing a domain from the topology while a side still lists it leaves a
// dangling pointer here.
class VyrQelMsbSideDomain
{
public:
  // Being a ratio, it holds in any unit of length: for a side of size 500 the limit is 500 x
  // 0.0001 = 0.05.
  static constexpr double kAreaRatio = 0.0001;       // of the side's size: a domain this small is tiny
  // In radians, like the growth limits: 2 x pi / 180 = 0.0349066. Around the default minimum of
  // 135 degrees (2.356194) the band runs from 2.321288 to 2.391100, or about 133 to 137 degrees.
  static constexpr double kAngleTolerance = 0.034906;  // about 2 degrees around the growth limits

  VyrQelMsbSideDomain(double minimumAngle, double maximumAngle, VyrQelTopRegion* region);
  // Without given angles the default limits apply, in radians 2.356 and 3.665. A flat edge, at pi
  // = 3.142, lies between them, with 45 degrees of room below and 30 above. The constructor is
  // explicit, so a region pointer passed where a side is expected does not silently become a new
  // side.
  explicit VyrQelMsbSideDomain(VyrQelTopRegion* region);
  // Has to be written by hand: the unique_ptr members rule out an implicit copy, and the arrays of
  // owned wires hold bare pointers, which two sides must not both free. A field added to the class
  // must be added to this copy as well.
  VyrQelMsbSideDomain(const VyrQelMsbSideDomain& other);
  VyrQelMsbSideDomain& operator=(const VyrQelMsbSideDomain&) = delete;
  // Defined in the source file because the unique_ptr members point to types that are only
  // declared here; deleting them needs the full types. Being virtual, it also lets a derived side
  // be deleted through a pointer to this class.
  virtual ~VyrQelMsbSideDomain();

  // Set-up and growth.
  HRESULT AllocateData(int capacity);
  // With the default limits, growth crosses a bend of 170 degrees but stops at a box edge of 90
  // degrees, so a plain box splits into one side per face.
  HRESULT Init(VyrQelTopDomain* seed, const VyrQelListOfTopologicalObject* barriers, VyrQelMapPtrToDouble& cache);
  HRESULT InitWithExclusion(VyrQelTopDomain* seed, const VyrQelListOfTopologicalObject* barriers,
                            VyrQelMapPtrToDouble& cache);
  HRESULT SetFaceAndExtend(VyrQelTopDomain* seed, VyrQelMapPtrToDouble& cache);
  HRESULT SetFaceAndExtendAll(VyrQelTopDomain* seed, const VyrQelListOfTopologicalObject* barriers);
  HRESULT SetFaces(const VyrQelListOfTopologicalObject& domains);
  HRESULT SetFacesFromVyrFaces(VyrQelTopManager* topManager, VyrQelPath* path);
  HRESULT AddFace(VyrQelTopDomain* domain);
  HRESULT AddFace(VyrQelTopDomain* domain, VyrQelMapPtrToDouble& cache);
  void BuildEdgeTables();
  void BuildVertexTable();
  HRESULT BuildCells();
  // This setter and the next only store their flag. Domains that are already in the side are not
  // judged again, so set both before growing.
  void SetExamineOnce(unsigned char examineOnce) { _ExamineOnce = examineOnce; }
  void SetAreaRule(unsigned char areaRule) { _AreaRule = areaRule; }
  double GetMinimumAngle() const { return _MinimumAngle; }
  // Stores the angle, in radians, without comparing it to the maximum; a value above the maximum
  // would leave an empty range that no edge can meet. Domains accepted under the old limit stay in
  // the side.
  void SetMinimumAngle(double angle) { _MinimumAngle = angle; }

  // Material angles.
  void CheckForConcaveEdge(VyrQelMapPtrToDouble& cache);
  bool BoundedByConcaveEdge(double limit, VyrQelMapPtrToDouble& cache);
  bool HasExteriorEdgeAbove(double limit, VyrQelMapPtrToDouble& cache);
  double GetMaxExteriorMatAngle(VyrQelMapPtrToDouble& cache);
  HRESULT GetInternalMatAngleRange(double& minimum, double& maximum, VyrQelMapPtrToDouble& cache);
  bool HasInternalEdgeBelow(double limit, VyrQelMapPtrToDouble& cache);
  bool HasInternalEdgeOutside(double low, double high, VyrQelMapPtrToDouble& cache);
  HRESULT GetWorstMatAngle(const VyrQelListOfTopologicalObject& edges, double& angle, VyrQelMapPtrToDouble& cache);
  // Reads a stored flag that starts at 0, so 0 can also mean that the test has not been run.
  // BoundedByConcaveEdge, in contrast, takes a limit and returns its answer directly.
  unsigned char IsBoundedByConcaveEdge() const { return _BoundedByConcaveEdge; }
  unsigned char RejectedNearMinimum() const { return _RejectedNearMinimum; }
  unsigned char AcceptedNearMinimum() const { return _AcceptedNearMinimum; }

  // Membership and topology.
  VyrQelListOfTopologicalObject* GetDomains() const { return _Domains.get(); }
  // The list remains the property of the side: callers must not delete it, and the pointer dangles
  // once the side is destroyed or replaces its list. It is null as long as the side has no such
  // list.
  VyrQelListOfTopologicalObject* GetExteriorEdges() const { return _ExteriorEdges.get(); }
  VyrQelTopRegion* GetRegion() const { return _Region; }
  const VyrListPtrVyrCell& GetCells() const { return _Cells; }
  int GetNumberOfLoops() const { return _NumberOfLoops; }
  unsigned char HasNonManifoldVertex() const { return _HasNonManifoldVertex; }
  int GetNumberOfDomains() const;
  VyrQelListOfTopologicalObject* GetEdgeList();
  VyrQelHashPTab* GetEdgeTable();
  int GetNumberOfFaces() const;
  int GetNumberEdges() const;
  int NumExteriorEdges() const;
  bool IsIn(const VyrQelTopDomain* domain) const;
  bool SameFaces(const VyrQelListOfTopologicalObject& domains) const;
  // Not const, unlike IsIn and ExteriorEdge, so code that holds a const side cannot ask this; the
  // same goes for HasVertex, GetEdgeTable and GetEdgeList.
  bool IsInSide(VyrQelTopEdge* edge);
  bool ExteriorEdge(VyrQelTopEdge* edge) const;
  bool IsEdgeOfSide(VyrQelTopEdge* edge);
  bool IsFirstExteriorEdge(const VyrQelTopEdge* edge);
  bool TouchesEdge(VyrQelTopEdge* edge) const;
  bool HasVertex(const VyrQelTopVertex* vertex);
  void CollectExteriorVertices(VyrQelHashPTab& vertices) const;
  VyrQelTopDomain* GetDomainInSide(VyrQelTopEdge* edge) const;
  VyrQelTopDomain* GetDomainNotInSide(VyrQelTopEdge* edge) const;
  unsigned char GetDomainOrientation(const VyrQelTopDomain* domain);
  VyrQelTopEdgeUse* GetOtherEdgeUse(VyrQelTopEdgeUse* use) const;
  bool CommonEdge(const VyrQelMsbSideDomain* other) const;
  HRESULT GetInternalEdges(VyrQelListOfTopologicalObject& edges);
  bool HasInternalEdges();
  bool HasSharedDomain() const;
  bool AllDomainsShared() const;
  bool IsMixedInterface() const;
  bool HasIsolatedVertex() const;
  bool HasFreeEdgeEnd();
  void GetCommonEdges(VyrQelTopDomain* first, VyrQelTopDomain* second, VyrQelTopDomainContour* contour,
                      VyrQelTopEdgeUse* start, VyrQelListOfTopologicalObject& edges) const;
  void GetEdgesWithNgbr(VyrQelTopDomainContour* contour, VyrQelTopDomain* domain,
                        VyrQelListOfTopologicalObject& edges) const;

  // Normals and thickness.
  HRESULT GetSideNormal(VyrQelTopEdge* edge, double parameter, double length, double normal[3]) const;
  bool CheckLoopNormals();
  bool IsFlatRing();
  bool IsFlatRingCached();
  HRESULT GetSideThickness(double& minimum, double& maximum, const VyrQelMsbSideDomain* sideA,
                           const VyrQelMsbSideDomain* sideB, double boundA, double boundB);
  HRESULT GetSideThicknessTwoLoops(double& minimum, double& maximum);
  HRESULT GetThinSideThickness(double& minimum, double& maximum, double boundA, double boundB);
  HRESULT Flip1DSides();
  double GetMinThickness();
  double GetMaxThickness();
  HRESULT GetDistanceRatio(double bound, double& ratio) const;
  HRESULT GetJoiningSideLengths(double& first, double& second, const VyrQelMsbSideDomain* sideA,
                                const VyrQelMsbSideDomain* sideB);
  HRESULT GetTwoLoopsLength(double& first, double& second);
  double GetArea() const;

  // Checks of the 1D sides.
  bool CheckTurningAngles(double maxTurn, double maxDifference);
  bool HasUnevenCurvature(const VyrQelTopWire* wire) const;
  bool HasValidTurningAngle() const;
  bool IsDistorted(double ratio);
  bool HasCornerOutside(const VyrQelTopWire* wire, double low, double high);
  bool HasSideCornerOutside(double low, double high);
  bool HasShortDomainRun(double limit) const;
  bool Is1DSideConvex(VyrQelMapPtrToDouble& cache, int index);
  double GetMaxCornerAngle();

  // Loops, corners and 1D sides.
  HRESULT BuildLoops();
  // Takes no value in spite of its prefix: the answer has to come from the side's own topology.
  // Until it is stored, HasNonManifoldVertex returns the initial 0.
  void SetHasNonManifoldVertex();
  VyrQelTopEdge* GetNextExteriorEdge(VyrQelTopVertex* vertex);
  VyrQelTopEdge* GetNextExteriorEdge(VyrQelTopEdge* edge);
  VyrQelTopWire* CreateExteriorClosedWire(VyrQelTopEdge* edge);
  VyrQelTopWire* CreateWire(const VyrQelListOfTopologicalObject& edges, int from, int to);
  std::vector<unsigned char>* GetConvexCornersOneLoop(double limit, int& count, std::vector<double>& angles,
                                                      VyrQelListOfTopologicalObject& vertices);
  HRESULT GetCornerAngle(VyrQelTopVertex* vertex, double& angle);
  VyrQelTopEdgeUse* GetNextEdgeUseOnDomain(VyrQelTopVertex* vertex, VyrQelTopEdgeUse* use) const;
  VyrQelTopEdgeUse* GetNextEdgeUse(VyrQelTopVertex* vertex, VyrQelTopEdgeUse* use) const;
  std::vector<double>* GetExteriorEdgeLength(double& total) const;
  void GetExteriorEdgesOnSide(const VyrQelMsbSideDomain* other, int& first, int& end) const;
  HRESULT Build1DSides(const VyrQelListOfTopologicalObject& corners);
  HRESULT Build1DSides(unsigned char fourSides, unsigned char allowTwoLoops, const VyrQelHashPTab* excluded);
  HRESULT Build1DSidesOneLoop(const VyrQelListOfTopologicalObject& corners);
  HRESULT Build1DSidesOneLoop(unsigned char fourSides, double ratioLimit, const VyrQelHashPTab* excluded);
  HRESULT Build1DSidesOneLoop(const VyrQelMsbSideDomain* sideA, const VyrQelMsbSideDomain* sideB);
  HRESULT Build1DSidesFromCorners(const std::vector<unsigned char>& cornerMask);
  HRESULT Build1DSidesTwoLoops();
  HRESULT Build1DSidesFiveEdges();
  HRESULT Build1DSidesFromShortestSide();
  HRESULT Build1DSidesFromLongestSide();
  void ClearSides1D();
  HRESULT BuildFiveCornerCandidates();
  HRESULT AddCandidateSides(const std::vector<unsigned char>& cornerMask);
  HRESULT SelectNextCandidate();
  HRESULT RestoreSides();
  HRESULT ReorderSide0As1();
  VyrQelTopWire* CreateWireBetweenSidesTwoLoops();
  VyrQelMsbMappedDomain* BuildMappedDomain(VyrQelTopDomain* domain);
  bool IsStructured();
  int GetNumberOf1DSides() const { return _Sides1D.Size(); }
  VyrQelTopWire* Get1DSide(int index) const;
  int Get1DSideIndex(const VyrQelTopEdge* edge) const;
  void Get1DSideIndices(const VyrQelTopWire* wire, unsigned char byEdges, std::vector<int>& indices) const;
  HRESULT Get1DSideLength(int index, double& length) const;
  double GetSide1DLength(const VyrQelTopWire* wire) const;
  HRESULT GetTurningAngle(int index, double& angle) const;
  int GetOppSideIndex(int index) const;
  void GetNgbrSidesIndex(int index, int& previous, int& next) const;
  void GetCornerVertices(VyrQelListOfTopologicalObject& corners) const;
  bool IsCornerVertex(const VyrQelTopVertex* vertex) const;
  bool HasWire(const VyrQelTopWire* wire) const;
  bool HasWireEdges(const VyrQelTopWire* wire) const;
  double GetLengthExteriorEdges() const;
  double GetLongestExteriorLoop();

private:
  // Growth across the edges of one contour of a side domain; accepted neighbours go on the stack.
  HRESULT ExtendToFaceNgbrs(VyrQelTopDomainContour* contour, VyrQelTopDomain* domain,
                            VyrQelListOfTopologicalObject& accepted, VyrQelMapPtrToDouble& cache,
                            std::vector<VyrQelTopDomain*>& stack);
  HRESULT ExtendToFlatNgbrs(VyrQelTopDomainContour* contour, VyrQelTopDomain* domain, VyrQelMapPtrToDouble& cache,
                            std::vector<VyrQelTopDomain*>& stack);
  // Growth with exclusion: a neighbour may push out side domains it is smoother to, and restart.
  HRESULT SetFaceAndExtendExcluding(VyrQelTopDomain* seed, VyrQelMapPtrToDouble& cache,
                                    VyrQelListOfTopologicalObject& exclusions, bool& restart);
  // The restart flag is separate from the HRESULT, so a call can succeed and still ask for the
  // growth to begin again; callers have to look at both.
  HRESULT ExtendToFaceNgbrsExcluding(VyrQelTopDomainContour* contour, VyrQelTopDomain* domain,
                                     VyrQelListOfTopologicalObject& accepted, VyrQelMapPtrToDouble& cache,
                                     std::vector<VyrQelTopDomain*>& stack, VyrQelListOfTopologicalObject& exclusions,
                                     bool& restart);
  HRESULT CollectExcludedNgbrs(VyrQelTopDomainContour* contour, VyrQelTopDomain* domain, VyrQelMapPtrToDouble& cache,
                               VyrQelHashPTab& excluded);
  HRESULT ExcludeSharpSideNgbrs(VyrQelTopDomain* neighbour, double angle, VyrQelMapPtrToDouble& cache,
                                VyrQelHashPTab& excluded);
  HRESULT CheckNgbrAgainstSide(VyrQelTopDomain* neighbour, VyrQelMapPtrToDouble& cache,
                               VyrQelListOfTopologicalObject& removals, bool& keep);
  HRESULT GetNgbrAngleRange(VyrQelTopDomain* domain, const VyrQelTopDomain* ignored, double& minimum, double& maximum,
                            VyrQelMapPtrToDouble& cache);
  bool IsSmootherToExcluded(VyrQelTopDomain* neighbour, double angle, VyrQelMapPtrToDouble& cache,
                            const VyrQelHashPTab& excluded);
  // Shared steps of the neighbour tests.
  HRESULT JudgedAngle(VyrQelTopDomainContour* contour, VyrQelTopDomain* domain, VyrQelTopDomain* neighbour,
                      VyrQelTopEdgeUse* use, VyrQelMapPtrToDouble& cache, double& angle);
  // Both angle and innerScanned are passed by reference, so what this step writes to them is still
  // there for the caller's later steps.
  HRESULT RefuseOutside(VyrQelTopDomainContour* contour, double& angle, bool& innerScanned,
                        VyrQelMapPtrToDouble& cache);
  bool AreaRuleAccepts(VyrQelTopDomain* domain, VyrQelTopDomain* neighbour);
  bool RecheckAccepts(VyrQelTopDomainContour* contour, VyrQelTopDomain* neighbour, VyrQelTopEdge* edge, double angle,
                      VyrQelMapPtrToDouble& cache);
  bool IsTiny(const VyrQelTopDomain* domain) const;
  VyrQelTopDomain* DomainAcross(VyrQelTopEdgeUse* use, const VyrQelTopDomain* domain) const;
  HRESULT Build1DSidesFiveEdges(double ratioLimit, const std::vector<double>& lengths);
  VyrQelTopWire* CreateWireBetweenSidesTwoLoops(VyrQelTopVertex* start, VyrQelTopEdge* first, VyrQelTopEdge* second,
                                                double limit, int edgeCount);
  HRESULT Build1DSidesFromShortestSide(double ratioLimit, const std::vector<double>& lengths, double perimeter,
                                       const std::vector<unsigned char>& cornerMask, bool& fallback);
  HRESULT Build1DSidesFromLongestSide(double ratioLimit, const std::vector<double>& lengths,
                                      const std::vector<unsigned char>& cornerMask);
  // One row of two integers for each of the four sides. The compiler ignores the first dimension,
  // so passing fewer than four rows would compile and be read out of bounds.
  HRESULT InstallFourSides(const int ranges[4][2]);
  HRESULT AddDomain(VyrQelTopDomain* domain);
  HRESULT ResetLoops();
  bool IsConnected() const;
  int GrowthCapacity(const VyrQelTopDomain* seed) const;
  double Deviation(double angle) const;
  // The const covers the side only; the cache belongs to the caller and can still gain entries
  // here.
  double MaterialAngle(VyrQelTopEdge* edge, VyrQelMapPtrToDouble& cache, unsigned char volumeFallback = 0) const;

  VyrQelTopRegion* _Region = nullptr;
  // Neither limit has an initializer here, so each constructor, the copy included, must set both;
  // otherwise growth would compare angles with indeterminate values.
  double _MinimumAngle;
  double _MaximumAngle;
  std::unique_ptr<VyrQelListOfTopologicalObject> _Domains;
  // Goes with _Domains: the list gives an order to walk, the table a quick membership test. The
  // two must change together, or a walk and a lookup would disagree about what is in the side.
  std::unique_ptr<VyrQelHashPTab> _DomainTable;
  std::unique_ptr<VyrQelListOfTopologicalObject> _Edges;
  std::unique_ptr<VyrQelHashPTab> _EdgeTable;
  std::unique_ptr<VyrQelListOfTopologicalObject> _ExteriorEdges;
  std::unique_ptr<VyrQelHashPTab> _ExteriorVertexTable;
  int _NumberOfLoops = 0;
  unsigned char _BoundedByConcaveEdge = 0;
  unsigned char _HasNonManifoldVertex = 0;
  unsigned char _ExamineOnce = 1;
  unsigned char _AreaRule = 0;
  double _AreaRatio = kAreaRatio;
  std::unique_ptr<VyrQelHashPTab> _TinyDomains;
  // Zero is the positive answer, so this must not be tested as a boolean: both -1 and 1 count as
  // true in C++.
  int _RingState = -1;  // -1 unknown, 0 a flat ring, 1 not one
  std::vector<unsigned char> _DomainOrientations;
  VyrListPtrVyrCell _Cells;
  VyrQelArrayOfPtr _Sides1D;  // owned wires
  // The start values form an inverted range, with the minimum above the maximum. A first thickness
  // of 4.0 is below DBL_MAX and above -1.0, so it can replace both, while a negative maximum shows
  // that nothing has been measured.
  double _MinThickness = DBL_MAX;
  double _MaxThickness = -1.0;
  unsigned char _CandidatesBuilt = 0;
  // The initial -1 means that no candidate is selected, as 0 is already a valid position.
  int _CurrentCandidate = -1;
  // With four wires per candidate, five candidates take 20 entries, and the array's size divided
  // by four gives the number of candidates.
  VyrQelArrayOfPtr _CandidateSides;  // owned wires, four per candidate
  // Clearing this array must not delete its wires, unlike the two owning arrays above.
  VyrQelArrayOfPtr _SavedSides;      // not owned
  double _AngleTolerance = kAngleTolerance;
  unsigned char _RejectedNearMinimum = 0;
  unsigned char _AcceptedNearMinimum = 0;
};
