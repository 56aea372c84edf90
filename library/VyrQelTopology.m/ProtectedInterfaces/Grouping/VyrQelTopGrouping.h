// The grouping optimiser: it merges domains by inactivating the edges between them when the
// merged domain has a better quality, never touching edges locked for a reason (angle, curvature
// discontinuity or inversion, small radius, constraints). Initialize, Preprocess, Compute and
// PostProcess run in that order; the destructor clears every lock mark it set.
//
// Angles are in degrees unless said; sizes in millimetres. Work lists and keys are local to one call.
#pragma once

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopGroupingDomain.h"
#include "VyrQelTopGroupingSampleCache.h"
#include "VyrResult.h"

#include <cstdint>

// The forward-declared classes appear here as pointers or references alone.
// VyrQelListOfTopologicalObject and VyrQelTopGroupingSampleCache are members by value, and the
// nested VyrQelTopGroupingDomain::Type is named below, so those three need their full headers.
class VyrIQelTopology;
class VyrMathBox;
class VyrQelMapOfTopologicalObject;
class VyrQelTopDomain;
class VyrQelTopDomainContour;
class VyrQelTopEdge;
class VyrQelTopEdgeUse;
class VyrQelTopGroupingContour;
class VyrQelTopManager;
class VyrQelTopManagerAlgorithms;
class VyrQelTopVertex;
// Naming the underlying type lets the enum be passed by value without its enumerators. The type
// has to stay the same as in the enum's definition, or the two declarations conflict.
enum class VyrQelTopologicalDimension : int;

// The options of the grouping.
enum class VyrQelTopGroupingOption : std::uint32_t {
  // One bit an option, so sets are built with | and tested with &; a further option needs a bit of
  // its own, the next free one being 0x2000. The enum is scoped: HasCStatus takes an option
  // directly, while AddCStatus and RemoveCStatus take a plain mask and need a static_cast.
  InactivateNativeVertices = 0x1,
  InactivateInternalContours = 0x2,
  UseImpactedDomains = 0x4,
  UseAngleBetweenFaces = 0x8,
  UseCurvatureDiscontinuity = 0x10,
  LockCurvatureInversion = 0x20,
  LockSmallCurvatureRadius = 0x40,
  LockFilletSides = 0x80,
  UseSmoothCurvatureDiscontinuity = 0x100,
  UseQualityCriterion = 0x200,
  UseVerticesCriterion = 0x400,
  CountCornersByAngle = 0x800,
  InactivateFlatEdges = 0x1000,
};

// Why an edge is kept (IsNeededToLock).
enum VyrQelTopLockReason : int {
  // Not zero, so a bare truth test on a reason takes "not applicable" for a lock. Compare with
  // VyrQelLockNone, or test for values above 0, to find a real reason.
  VyrQelLockNotApplicable = -2,
  VyrQelLockNone = 0,
  VyrQelLockStructural = 1,
  VyrQelLockFaceAngle = 2,
  VyrQelLockCurvatureDiscontinuity = 3,
  VyrQelLockCurvatureInversion = 4,
  VyrQelLockSmallRadius = 5,
};

// Simulation and edit are kept apart: candidate merges are first evaluated on grouping records,
// then the chosen edges are inactivated and the qualities of the touched domains brought up to
// date. Lock marks limit the candidates, and the edge inactivation also refuses edges marked as
// tangency cuts, for example by the fillet partitioning. ResetFlags clears such cut marks on every
// edge, whoever set them, so it belongs after the merges that rely on them.
class VyrQelTopGrouping
{
public:
  // The states of the optimiser.
  enum Status : int {
    // The negative value tells an empty job from a stage reached. A new object holds 0, which no
    // enumerator names: not yet initialised.
    NothingToOptimise = -1,
    Initialised = 1,
    Preprocessed = 2,
  };
  // The ways Compute works.
  enum Mode : int {
    // The modes are separate values to choose from, although 2 and 4 look like bits; Compute
    // receives them as a plain int, so the compiler does not reject another number.
    OneEdgeAtATime = 2,
    BatchBySimulation = 4,
  };
  // 7675 is 0x1dfb, the same set as kSweeperOptions below: all the options except
  // UseImpactedDomains (0x4) and UseQualityCriterion (0x200). The two constants are independent,
  // so a change to one leaves the other caller's behaviour as it was.
  static constexpr int kStandardOptions = 7675;
  static constexpr int kSweeperOptions = 0x1dfb;

  explicit VyrQelTopGrouping(VyrQelTopManagerAlgorithms* algorithms);
  // A copy would share the raw queue arrays and the held topology reference, and its destructor
  // would clear lock marks that the first object still counts on.
  VyrQelTopGrouping(const VyrQelTopGrouping&) = delete;
  VyrQelTopGrouping& operator=(const VyrQelTopGrouping&) = delete;
  virtual ~VyrQelTopGrouping();

  // The optimiser.
  HRESULT Initialize(int options, VyrQelListOfTopologicalObject* exclusions);
  HRESULT InitializeStd(VyrQelListOfTopologicalObject* exclusions)
  {
    return Initialize(kStandardOptions, exclusions);
  }
  // Differs from InitializeStd in the constant alone, which gives the sweeper a place to vary its
  // options without touching the standard grouping.
  HRESULT InitializeForSweeper(VyrQelListOfTopologicalObject* exclusions)
  {
    return Initialize(kSweeperOptions, exclusions);
  }
  HRESULT Preprocess();
  HRESULT Compute(int mode);
  HRESULT PostProcess();
  int FinalCheck();
  void GetInitiallyActiveEntities(int& nbDomains, int& nbEdges, int& nbVertices);
  HRESULT ActivateTessFaces(VyrQelListOfTopologicalObject* domains);

  // Records and quality.
  static VyrQelTopGroupingContour* CreateNewContour(VyrQelTopGroupingDomain* domain,
                                                    VyrQelTopDomainContour* contour);
  // Static, so the sizes and the corner angle come as arguments and not from an optimiser's
  // members; a caller inside the grouping has to pass its own current values to get comparable
  // qualities.
  static VyrQelTopGroupingDomain* CreateNewDomain(VyrQelTopManager* manager,
                                                  VyrQelTopGroupingDomain::Type type, double meshSize,
                                                  double maxMeshSize, double cornerAngle,
                                                  const VyrQelListOfTopologicalObject& removedEdges,
                                                  const VyrQelListOfTopologicalObject& smoothVertices);
  // Sample points and normals (three doubles each) along a contour at the mesh size, appended to the
  // arrays; a capacity below 1 allocates them. The arrays come from malloc: the caller frees them
  // with free, as it does the contour starts of DomainSampling.
  static HRESULT ComputeSamplingOnDomainContour(VyrQelTopDomainContour* contour, double meshSize,
                                                int& capacity, int& nbPoints, double*& points,
                                                double*& normals, VyrQelMapOfTopologicalObject& cornerAngles,
                                                double angleTolerance, unsigned char flag);
  // Point i occupies entries 3*i to 3*i+2 of both arrays, so point 4 is at 12, 13 and 14. Three
  // arrays come back to be freed: points, normals and contourStarts; delete[] on them would be
  // undefined behaviour.
  static HRESULT DomainSampling(VyrQelTopDomain* domain, double meshSize, int& nbPoints, double*& points,
                                double*& normals, int& nbContours, int*& contourStarts,
                                VyrQelMapOfTopologicalObject& cornerAngles);
  static HRESULT GetCornerAnglesAtInternalVertices(VyrQelTopEdgeUse* use,
                                                   VyrQelMapOfTopologicalObject& cornerAngles,
                                                   double tolerance, unsigned char flag);
  // The size 3 on middle is not enforced, as an array parameter is really a pointer: the caller
  // must provide room for three doubles. The same holds for the two-entry domain and contour
  // arrays elsewhere in this class.
  HRESULT GetOrComputeContourQuality(VyrQelTopDomainContour* contour, double meshSize, int& nbPoints,
                                     int& nbCorners, double& termA, double& termB, double middle[3]);
  HRESULT ComputeDomainQualityBis(VyrQelTopDomain* domain, int& nbCorners, double& quality, double middle[3]);
  double GetOrComputeGlobalQuality(unsigned char recompute);
  // The four arrays belong to the caller and carry no length; maxEntries is the single bound for
  // them all, so each needs at least that many entries.
  HRESULT ComputeSharingDomainsFromEdge(VyrQelTopEdge* edge, VyrQelListOfTopologicalObject& domains,
                                        unsigned char recompute, double* qualities, double* weights,
                                        int* corners, int* contourCounts, int maxEntries);
  void ResetImpactedContourQuality(VyrQelListOfTopologicalObject& contours);
  HRESULT UpdateDomainsQuality(VyrQelListOfTopologicalObject& newDomains,
                               VyrQelListOfTopologicalObject& impactedDomains,
                               VyrQelListOfTopologicalObject* removedDomains);

  // Simulated edge inactivation.
  void SearchAllInactivableEdgesOfDomain(VyrQelTopDomain* domain, VyrQelListOfTopologicalObject& candidates);
  // S_FALSE when the edge cannot be inactivated.
  HRESULT SearchEdgesToInactivate(VyrQelTopEdge* edge, VyrQelTopDomain* domains[2],
                                  VyrQelListOfTopologicalObject& edges);
  // To be called with the edges SearchEdgesToInactivate listed. Test that call against S_OK, since
  // S_FALSE also passes SUCCEEDED although the edge cannot be inactivated. Here better is the
  // verdict on the merge and gain its amount.
  HRESULT SimulateEdgeInactivation(VyrQelTopEdge* edge, VyrQelListOfTopologicalObject& edges,
                                   unsigned char recompute, VyrQelListOfTopologicalObject& sharingDomains,
                                   VyrQelListOfTopologicalObject& impactedDomains,
                                   VyrQelListOfTopologicalObject& impactedContours, double& gain,
                                   unsigned char& better);
  // The caller destroys the record.
  static VyrQelTopGroupingDomain*
  ComputeSimulatedConfiguration(VyrQelTopDomain* domains[2], VyrQelTopGroupingDomain::Type type,
                                double meshSize, double maxMeshSize, double cornerAngle,
                                const VyrQelListOfTopologicalObject& removedEdges,
                                const VyrQelListOfTopologicalObject& smoothVertices,
                                VyrQelListOfTopologicalObject& touchedContours, unsigned char& planar);
  static VyrQelTopEdgeUse* FindNextUse(VyrQelTopEdgeUse* use, VyrQelTopVertex* vertex, int key,
                                       VyrQelListOfTopologicalObject& scratch, void* pool);
  HRESULT SimulateQualityOnImpactedDomain(VyrQelTopDomain* domain,
                                          const VyrQelListOfTopologicalObject& smoothVertices,
                                          VyrQelListOfTopologicalObject& touchedContours, int& nbCorners,
                                          double& quality);
  // Hands back, beside the best edge, the lists that belong to it, so that InactivateEdges can
  // take edges and sharingDomains without a second simulation. best has to be checked for null
  // before use, as no candidate may qualify.
  HRESULT SimulateBestQuality(const VyrQelListOfTopologicalObject& candidates, unsigned char recompute,
                              VyrQelTopEdge*& best, double& bestGain, VyrQelListOfTopologicalObject& edges,
                              VyrQelListOfTopologicalObject& sharingDomains,
                              VyrQelListOfTopologicalObject& impactedDomains,
                              VyrQelListOfTopologicalObject& impactedContours);
  HRESULT SimulateQualityAndInactivateEdges(VyrQelListOfTopologicalObject& candidates, int& nbInactivated,
                                            VyrQelTopDomain* treated);
  HRESULT CheckLocalConfiguration(const VyrQelListOfTopologicalObject& twoEdges,
                                  VyrQelListOfTopologicalObject& edges);
  HRESULT InactivateEdge(VyrQelTopEdge* edge, VyrQelListOfTopologicalObject& inactivated);
  // The HRESULT and nbInactivated answer different questions: success does not by itself say that
  // an edge went. newDomains is what UpdateDomainsQuality needs next, before qualities are
  // compared again.
  HRESULT InactivateEdges(const VyrQelListOfTopologicalObject& edges,
                          const VyrQelListOfTopologicalObject& sharingDomains,
                          VyrQelListOfTopologicalObject& newDomains, int& nbInactivated);
  // Unlike InactivateEdges it returns no list of new domains, so a caller that goes on comparing
  // qualities has to find the changed domains in another way.
  HRESULT InactivateFullEdges(const VyrQelListOfTopologicalObject& edges, int& nbInactivated);

  // Locks. meshSize a length; faceAngleLimit in degrees; a negative limit switches its test off.
  static int IsNeededToLock(VyrQelTopEdge* edge, double meshSize, double faceAngleLimit, double ratioLimit,
                            unsigned char equalAlongTest);
  // The lock test with the limits of the options: -1 when it does not apply, 0 for a candidate
  // edge, 1 when the edge must stay (it then carries the lock mark). reason receives the lock reason.
  int ApplyLockTest(VyrQelTopEdge* edge, int& reason);
  // reason is written for the caller as in ApplyLockTest, whose result has three states: there -1
  // is also true in a condition, so compare it with 1 to learn that an edge must stay.
  bool IsValidEdgeForInactivation(VyrQelTopEdge* edge, int& reason);
  bool IsValidDomain(VyrQelTopDomain* domain, int& locked);
  void LockEntitiesToExclude(VyrQelListOfTopologicalObject* exclusions, int& nbDomains, int& nbEdges,
                             int& nbVertices);
  int LockUnlockEntities(VyrQelTopologicalDimension dimension, unsigned char lock);
  int ExcludeDomains();
  void ResetExludedDomains();
  // maxLength a length.
  int UnlockCurvatureRatioForSmallEdges(double maxLength);
  HRESULT LockFilletsSides(unsigned char onlyInRules, unsigned char noPropagationOnComplexFace);
  int LockAxialEdges();
  static int IsAxial(VyrQelTopEdge* edge, double meshSize);
  int IsParallelCurved(VyrQelTopEdge* edge, double limit);
  // Clears the tangency and curvature cut marks of every edge.
  static void ResetFlags(VyrQelTopManager* manager);

  // Pre- and post-treatments.
  int InactivateNativeVertices(int maxPasses, int& passes);
  int InactivateVertices();
  int InactivateInternalContours(int& nbEdges, unsigned char updateQuality);
  bool InactivateFlatEdge(VyrQelTopEdge* edge);
  int InactivateFlatEdges();
  int Identify1DCurveEdges();
  int Is1DCurved(VyrQelTopEdge* edge);
  double Get1DCurvatureRatio(VyrQelTopVertex* vertex, VyrQelTopDomainContour* contours[2]);
  int IsUsefulToPartition(VyrQelTopEdge* edge, VyrQelTopDomainContour* contours[2], double& ratio1,
                          double& ratio2);
  int Activate1DCurveEdges();
  int FollowingEdges(VyrQelTopEdge* edge, VyrQelTopVertex* vertex, VyrQelListOfTopologicalObject& edges);
  int GlobalSlantedEdges();
  int SlantedEdges(VyrQelTopEdge* edge);
  HRESULT InactivateEdgesLinkedToWashers();
  HRESULT InactivateEdgesNearWashers();

  // Diagnostics.
  void Dump() const;
  // Two counts, because a merge changes the number of domains: joining two into one gives nBefore
  // 2 and nAfter 1. Each quality array pairs with the weight array of the same side, entry by
  // entry.
  void DumpQualityCriterion(int nBefore, const double* qualitiesBefore, const double* weightsBefore,
                            int nAfter, const double* qualitiesAfter, const double* weightsAfter) const;
  void PrintSimulationQuality(VyrQelTopEdge* edge, int nbSharing,
                              const VyrQelListOfTopologicalObject& sharingDomains,
                              const VyrQelListOfTopologicalObject& edges,
                              const VyrQelListOfTopologicalObject& vertices,
                              const VyrQelListOfTopologicalObject& impactedDomains) const;
  int FinalCheckForDebug();
  void VisualizeLockEdges();
  void VisualizeLock(void* object, int colour);
  void VisualizeDomainQuality(VyrQelTopDomain* domain, int nbCorners, double quality, int colour);
  void VisualizeDomainQuality(const double middle[3], int nbCorners, double quality, int colour);
  void VisualizeSampling(VyrQelTopDomain* domain, int colour);
  // No total of points is passed, so the end of the last contour also has to come from
  // contourStarts, in the form DomainSampling fills it.
  static void VisualizePoints(VyrQelTopManager* manager, int nbContours, const int* contourStarts,
                              const double* points, const double* normals, int colour);
  static void VisualizeCorners(VyrQelTopManager* manager, VyrQelMapOfTopologicalObject& cornerAngles,
                               double cornerAngle, int colour);
  static void VisualizeVertices(VyrQelTopManager* manager, int n, const int* numbers,
                                const double* coordinates, int colour);
  static void VisualizeEdge(VyrQelTopEdge* edge, int colour, int width, void* object);
  static void VisualizeGuideEdges(VyrQelTopManager* manager, int colour, int value, void* object);
  void VisualizeInactivatedEdgesForDebug();
  void VisualizeSortedDomainsForDebug();
  static HRESULT ActivateAllEdgesForDebug(VyrIQelTopology* topology);

  // Accessors.
  const VyrQelListOfTopologicalObject& GetArrayOfEdgesToBrowse() const { return _EdgesToBrowse; }
  double GetMeshSize() const { return _MeshSize; }
  double GetMaxMeshSize() const { return _MaxMeshSize; }
  double GetCornerMaxAngle() const { return _CornerAngle; }
  VyrIQelTopology* GetTopology() const { return _Topology; }
  VyrQelTopManager* GetTopManager() const { return _TopManager; }
  // Kept as an untyped pointer, so the compiler cannot check what is put in; whoever reads it back
  // must cast to the very type that was set.
  void SetBag(void* bag) { _Bag = bag; }
  void AddCStatus(std::uint32_t mask) { _Options |= mask; }
  // True when at least one bit of the mask is set, not when all are. With the standard options,
  // mask 0x6 answers true through 0x2 although 0x4 is off, and 0x204 answers false.
  bool HasCStatus(std::uint32_t mask) const { return (_Options & mask) != 0; }
  bool HasCStatus(VyrQelTopGroupingOption option) const
  {
    return HasCStatus(static_cast<std::uint32_t>(option));
  }
  void RemoveCStatus(std::uint32_t mask) { _Options &= ~mask; }
  int GetStatus() const { return _Status; }
  int GetVerboseFlag() const { return _Verbose; }
  void SetVerboseFlag(int level) { _Verbose = level; }
  std::uint32_t GetVisuFlag() const { return _VisuFlags; }
  bool HasVisuFlag(std::uint32_t mask) const { return (_VisuFlags & mask) != 0; }
  // Replaces the whole set, where AddCStatus adds to the options; to switch one more flag on, pass
  // GetVisuFlag() | mask.
  void SetVisuFlag(std::uint32_t flags) { _VisuFlags = flags; }
  int GetCheckFlag() const { return _CheckFlag; }
  bool IsDebugModActive() const { return _DebugMode != 0; }
  void SetDebugMod(unsigned char on) { _DebugMode = on; }
  // On while Compute runs: the simulations between two edits share what they sampled. Every edit
  // the grouping makes (InactivateEdges, InactivateFullEdges) empties it.
  VyrQelTopGroupingSampleCache& GetSampleCache() { return _SampleCache; }

private:
  void Init(int options);
  HRESULT IterateOnQuality();
  HRESULT ExecuteBest(int iteration, int& nbInactivated);
  HRESULT ExecuteBestSimulation(int iteration, unsigned char resetMarks, int& nbInactivated);
  HRESULT SortDomains();
  HRESULT SuppressIsolated();
  // With fromQueue set the answer depends on _QueueCursor, hence on the calls before it; resetting
  // or moving the cursor changes which domain is treated next.
  VyrQelTopDomain* GetWorstDomain(unsigned char fromQueue);
  HRESULT UpgradeOptimizableDomains();

  // Carries an index and no domain pointer; the pointers are held in _QueueDomains, so the two
  // arrays must be replaced together.
  struct QueueEntry
  {
    double Quality;
    std::int32_t Index;
  };

  VyrQelListOfTopologicalObject _NewDomains;
  VyrQelListOfTopologicalObject _EdgesToBrowse{1};
  VyrQelListOfTopologicalObject _CurvedEdges1D;
  VyrQelListOfTopologicalObject _InitiallyLocked;
  double _MeshSize = 0.0;
  double _MinMeshSize = 0.0;
  double _MaxMeshSize = 0.0;
  // In degrees, whereas VyrQelTopFacesClustering takes radians: 30 here is about 0.524 there.
  // Convert before passing an angle across or calling a trigonometric function.
  double _CornerAngle = 30.0;
  double _AngleBetweenCurves = 0.0;
  double _AngleBetweenFaces = 0.0;
  double _CurvatureRatio = 0.0;
  VyrIQelTopology* _Topology = nullptr;  // referenced while held
  VyrQelTopManagerAlgorithms* _Algorithms = nullptr;
  VyrQelTopManager* _TopManager = nullptr;
  void* _Bag = nullptr;
  // Null with _QueueLength 0 until a queue is made; _QueueLength is the bound to test _QueueCursor
  // against before an entry is read.
  QueueEntry* _Queue = nullptr;
  VyrQelTopDomain** _QueueDomains = nullptr;
  std::int32_t _QueueLength = 0;
  std::int32_t _QueueCursor = 0;  // the next entry GetWorstDomain(1) reads
  VyrQelListOfTopologicalObject _DomainsToTreat;
  std::uint32_t _Options = 0;
  std::int32_t _Mode = 0;
  std::int32_t _Status = 0;
  std::int32_t _Verbose = 0;
  std::uint32_t _VisuFlags = 0;
  std::int32_t _CheckFlag = 2;
  unsigned char _ClosedSurface = 0;
  unsigned char _DebugMode = 0;
  // Samples hold for the topology they were taken from. A new method that edits edges during
  // Compute must empty the cache too, or later simulations would judge merges on contours that
  // have changed.
  VyrQelTopGroupingSampleCache _SampleCache;
};
