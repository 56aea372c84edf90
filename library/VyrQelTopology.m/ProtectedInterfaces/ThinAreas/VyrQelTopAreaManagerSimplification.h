// The thin-area manager that simplifies a topology for its minimum size. Its thin areas are the
// strips narrower than 1.01 x the simplification size, less what nodes may move off their
// constraints. A run computes them for every domain not left out, then drains the sorted
// candidates of each step through the step's operators, and ends with the post steps; the
// compute-only mode only computes the areas, which the bad-height service reads.
#pragma once

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelTopAreaManager.h"
#include "VyrQelTopAreaOperSimplifyInternalContours.h"
#include "VyrQelTopAreaOperator.h"

#include <memory>
#include <span>

class VyrIQelStPartition;
class VyrQelArrayOfPtr;
class VyrQelTopAreaOperOnEdge;
class VyrQelStListOfObjects;
class VyrQelTopArea;
class VyrQelTopAreaInternalContour;
class VyrQelTopAreaPropagation;
class VyrQelTopAreaOperCloseDomain;
class VyrQelTopAreaOperMicroEdge;
class VyrQelTopAreaSimplificationStep;
class VyrQelTopDomain;
class VyrQelTopDomainContour;
class VyrQelTopEdge;
class VyrQelTopEdgeUse;
class VyrQelTopPositionOnArea;
class VyrQelTopSortList;
class VyrQelTopVertex;

class VyrQelTopAreaManagerSimplification : public VyrQelTopAreaManager
{
public:
  explicit VyrQelTopAreaManagerSimplification(VyrQelTopManagerAlgorithms* algorithms);
  ~VyrQelTopAreaManagerSimplification() override;

  // The simplification size of the global specifications; 0 without them.
  double GetReferenceSize() const override;
  // The bad-area test: an area to leave out of the simplification.
  unsigned char IsAreaBad(VyrQelTopArea* area) override;

  // Deletes the operators, the steps, the sort list and the topology's grid, and clears the sizes.
  void Reset();
  // Makes the manager ready for a run: sizes, width limit, operators. E_FAIL without algorithm
  // layer, topology manager, topology or global specifications.
  HRESULT Initialize();
  using VyrQelTopAreaManager::Initialize;
  // Suppresses inactive features and activates their boundaries (objects may be null).
  HRESULT PrepareFeatures(VyrQelListOfTopologicalObject* objects);
  // Deletes the internal-contour features that fit in a disc of the width limit (their edges
  // inactivated) or whose single-face boundary is all inactive. E_FAIL without topology or modifier.
  HRESULT SuppressInactiveFeatures();
  // Activates the boundaries of the internal-contour features and the sides of the fillet
  // propagations.
  HRESULT ActivateFeatureBoundaries();
  // Locks (mode 1) or unlocks (any other mode) the boundaries of the internal-contour features.
  HRESULT ConstrainFeatureBoundaries(int mode);
  // Clears (mode 0) or sets (mode 1) the lock flag on the sides of the fillet propagations.
  HRESULT LockFilletPropagationBoundaries(int mode);
  HRESULT UnconstrainFilletPropagationVertices();
  // Computes the thin areas of every active domain but the excluded ones and, when simplification
  // is asked for and computeOnly is 0, runs the steps and the post steps. Answers the result of the
  // thin-area computation: a failing step does not fail the run, and what was edited stays.
  HRESULT Simplify(const VyrQelListOfTopologicalObject* excluded, unsigned char computeOnly);
  // The thin areas and their report; active receives the number of live areas.
  HRESULT ComputeThinAreas(const VyrQelListOfTopologicalObject* excluded, int& active);

  using StepBuilder = HRESULT (VyrQelTopAreaManagerSimplification::*)();
  HRESULT RunSteps(StepBuilder builder);
  HRESULT ExecuteStep(VyrQelTopAreaSimplificationStep* step);
  // Rates the candidates (object to operator) and adds those to treat to the sort list.
  HRESULT InsertInSortList(VyrQelMapPtrToPtr& candidates, int capacity);
  // Whether the run stops after this step: asked of the host's debugger, or set by
  // "VyrQelNewSimplificationStep".
  bool IsStopRequested(int step);
  // The number of areas left to simplify, printed; written in group when one is given.
  int WriteThinAreaStatistics(const char* group, unsigned char banner);
  void WriteGuidesStatistics();
  // Clears the lock bits of every vertex and edge unless "VyrQelTopKeepLocked" is set.
  void ReleaseLocks();

  // The step lists: a step appended with its five parameters (null when it cannot be made), the
  // two builders and the deletion of the list (not of the operators).
  VyrQelTopAreaSimplificationStep* AddStep(const char* name, unsigned first, unsigned second, unsigned third,
                                           unsigned fourth, unsigned fifth);
  HRESULT BuildSteps();
  HRESULT BuildClosedSurfaceSteps();
  void DeleteSteps();
  // The post steps after the step list: micro-edge passes, the close-domain steps, small domains,
  // folded and short dangling edges, concatenation, then the final statistics. activeAreas is the
  // number of thin areas counted before the steps; with none, only the micro-edge passes run. S_OK
  // also when stopped by IsStopRequested; E_FAIL without topology, E_UNEXPECTED without modifier.
  HRESULT RunPostSteps(int activeAreas);
  // A close-domain step: the close-domain operator with the vertex degree (1 or 2) and close mode
  // (0 or 3) on every candidate vertex, the vertices each treatment touches queued again, each
  // vertex treated at most 11 times. E_FAIL without sort list or topology.
  HRESULT CloseDomainsAtVertices(int step, const char* name, int degree, int closeMode, void* vertexMap);
  // Appends to candidates the ends of the impacted edges (of every edge without impacted) that the
  // operator rates as candidates.
  void AddCloseDomainCandidates(VyrQelTopAreaOperCloseDomain* oper, VyrQelListOfTopologicalObject& candidates,
                                VyrQelListOfTopologicalObject* impacted);
  // Whether a free vertex of a single active contour faces another contour across its domain.
  bool IsFreeVertexFacingOtherContour(VyrQelTopVertex* vertex);
  // The side counters of the fillet-loop operator in the statistics section.
  void WriteFilletLoopSideStats(const char* section);
  // A micro-edge pass: the micro-edge operator with limitAngle (degrees) and options over every
  // micro edge, smallest first; with collect, the edges each treatment touches are queued again.
  // path and section name the traces and the statistics columns (section may be null).
  HRESULT SuppressMicroEdgeStep(int path, const char* section, double limitAngle, unsigned char collect,
                                int options);
  // Queues, by the operator's metric, the micro edges of objects (less the operator's current
  // object), or of the whole topology when objects is null.
  HRESULT FillMicroEdgeSortList(VyrQelTopAreaOperMicroEdge* oper, VyrQelListOfTopologicalObject* objects);
  // Inactivates the shorter of two consecutive edges of a contour that run on top of each other
  // from their shared vertex, over more than a mesh edge. The number inactivated, -1 without
  // topology, modifier or specifications.
  int RemoveSelfIntersections();
  // Inactivates, with their ends, the active edges no longer than 4 x the width limit that dangle
  // (an end of degree 1) and fold by at most 60 degrees, chains of them included. E_FAIL without
  // topology, E_UNEXPECTED without modifier or specifications.
  HRESULT SuppressSmallEdges();
  // The small domains: each lens of two equal edges between junctions merged into one edge, each
  // tiny triangle cleaned, each other one joined to its neighbour of shortest contour. Answers the
  // number of merges, -1 without topology, modifier or specifications.
  int CleanSmallDomains();
  // The first active domain with one active contour, not left out, not marked by the running
  // clean-up, that is too small for the simplification size; contour receives its contour.
  VyrQelTopDomain* GetNextSmallDomain(VyrQelTopDomainContour*& contour);
  // Cleans a triangle of three short edges whose smallest height is within the simplification
  // size: the number of edges inactivated, -1 when it is no such triangle.
  int CleanTriangleMicroDomains(VyrQelTopDomainContour* contour);
  HRESULT InactivateSmallMonoContourDomain(const VyrQelListOfTopologicalObject* excluded);

  // The bad-area tests, and the clean-ups of the thin-area computation.
  unsigned char IsAreaBadOpen(VyrQelTopArea* area);
  unsigned char IsAreaBadPointeNew(VyrQelTopArea* area);
  unsigned char IsAreaBadQuality(VyrQelTopArea* area, VyrQelTopAreaPropagation* chain);
  HRESULT RemoveBadAreasOfDomains(VyrQelMapPtrToPtr* domains);
  HRESULT SolveConflictingPointedAreas();
  // Marks deleted the areas between two edges that can change in no way; -1 without topology.
  int CountUnusableAreas();

  // The pre-treatments of the simplification, none of which touches the domains of skip (may be
  // null): the corner patches of subdivided blends of a solid merged into one domain; the small
  // stiffeners inside fillet loops of a surface merged into one domain; the contours of darts too
  // small or too close to another freed of their constraint; the holes whose washer layers reach
  // a fillet handed to the interaction solver.
  static void InactivatePatterns(VyrQelTopManagerAlgorithms* algorithms, VyrQelListOfTopologicalObject* skip);
  static HRESULT CleanSmallStiffeners(VyrQelTopManagerAlgorithms* algorithms,
                                      VyrQelListOfTopologicalObject* skip);
  static HRESULT ManageDartConstraintForMeshQuality(VyrQelTopManagerAlgorithms* algorithms);
  HRESULT ManageHoleFeaturesInteractions();
  // On solids and closed surfaces, activates again the middle vertex of both edges of a two-edge
  // contour whose edges would each get one mesh edge. E_FAIL without algorithm layer, topology
  // manager, specifications or modifier.
  static HRESULT ReactivateVertexForMeshQuality(VyrQelTopManagerAlgorithms* algorithms);
  // Appends to bad those of the partition's candidate elements (triangles and quadrangles) with a
  // sample point inside a thin area of its domain. E_FAIL without topology, partition or
  // candidates, or when no topological object has the partition's tag.
  HRESULT GetListOfBadHeightElements(VyrIQelStPartition* partition, VyrQelStListOfObjects& candidates,
                                     VyrQelStListOfObjects& bad);

  // The propagations of the run, owned through the area-to-propagation map. CreatePropagation
  // builds one from an area not yet in any (null otherwise, or when the build fails); an area of
  // the chain already held by another propagation stays with it. DeletePropagation takes the
  // propagation out of the map and the sort list, deletes it and nulls the pointer; with impacted,
  // the live areas of a chain of two or more are appended to it.
  VyrQelTopAreaPropagation* CreatePropagation(VyrQelTopArea* area, int mode, double value);
  VyrQelTopAreaPropagation* GetPropagation(VyrQelTopArea* area);
  void DeletePropagation(VyrQelTopAreaPropagation*& propagation, VyrQelArrayOfPtr* impacted);
  // Deletes every propagation of the map once and empties the map.
  void DeleteAllPropagations();
  // Deletes the propagations that hold an impacted area, adds their other live areas to impacted
  // and, unless the step builds none, puts the propagations built anew from them into output.
  HRESULT UpdateListOfPropagations(VyrQelTopAreaSimplificationStep* step, VyrQelArrayOfPtr& modifiedAreas,
                                   VyrQelArrayOfPtr& propagations);
  // Brings the impacted areas up to date after an edit of the modified objects: improved, cut
  // where they stop being thin, prolonged, and new areas in the lenses that the edit made.
  HRESULT UpdateAreasAfterModification(VyrQelArrayOfPtr& modifiedAreas, VyrQelListOfTopologicalObject& modifiedEdges);
  HRESULT DefineAreasInModifiedLenses(VyrQelArrayOfPtr* impacted, const VyrQelListOfTopologicalObject& domains,
                                      double meshSize, double widthLimit);
  // Re-adjusts the radial connections of the areas on edge, recording the areas it changes.
  HRESULT AdjustRadialConnections(VyrQelTopEdge* edge, VyrQelArrayOfPtr& modifiedAreas);
  // The sort key of a propagation from the heights at its ends; -1.0 for none (switch 0 included).
  double GetMetric(VyrQelTopAreaPropagation* propagation, int metricSwitch);
  // Whether an end area of the propagation is bad; a bad one is marked deleted.
  bool IsPropagationBad(VyrQelTopAreaPropagation* propagation);
  // The two positions of the area on the edge, by abscissa.
  HRESULT GetOrderedPositionsOnEdge(VyrQelTopEdge* edge, VyrQelTopArea* area, VyrQelTopPositionOnArea*& first,
                                    VyrQelTopPositionOnArea*& second);
  // The share of the edge use bordered by thin areas, -1.0 on failure.
  double GetEdgeUseBoundingRatio(VyrQelTopEdgeUse* edgeUse, int& count);
  using VyrQelTopAreaManager::GetEdgeUseBoundingRatio;
  // The edge simplification operator, null until it exists.
  VyrQelTopAreaOperOnEdge* GetOperEdgeSimplif() const;
  // The forced edge operator, which no step names; null until Initialize.
  VyrQelTopAreaOperator* GetOperForceSimplifyEdge() const { return _Operators.forceSimplifyEdge.get(); }
  VyrQelTopAreaOperSimplifyInternalContours* GetOperInternalContours() const
  {
    return _Operators.internalContours.get();
  }
  // The logo treatment before the first step: the recognition passes, the statistics and the
  // locks of the internal contours. Always S_OK.
  HRESULT TreatLogos();
  // Whether every face along the boundary edges of the record is plane; false without edges.
  bool CheckFacesBoundaryEdges(VyrQelTopAreaInternalContour* record);

  int GetStepNumber() const { return _StepNumber; }
  VyrQelTopAreaSimplificationStep* GetFirstStep() const { return _FirstStep; }
  double GetAngleLimit() const { return _AngleLimit; }
  double GetMinAngle() const { return _MinAngle; }
  double GetNodeDisplacement() const { return _NodeDisplacement; }
  unsigned char IsClosedSurface() const { return _ClosedSurface; }
  VyrQelMapPtrToPtr& GetAreaPropagations() { return _AreaPropagations; }
  VyrQelListOfTopologicalObject& GetMicroEdgeCandidates() { return _MicroEdgeCandidates; }

private:
  // The twelve area operators of the steps, owned; the internal-contour operator has no base of
  // the others.
  struct Operators
  {
    std::unique_ptr<VyrQelTopAreaOperator> filletLoop;
    std::unique_ptr<VyrQelTopAreaOperator> filletPropagation;
    std::unique_ptr<VyrQelTopAreaOperator> simplifyEdge;
    std::unique_ptr<VyrQelTopAreaOperator> forceSimplifyEdge;
    std::unique_ptr<VyrQelTopAreaOperator> propagation;
    std::unique_ptr<VyrQelTopAreaOperator> cutEdges;
    std::unique_ptr<VyrQelTopAreaOperator> propagationLoop;
    std::unique_ptr<VyrQelTopAreaOperSimplifyInternalContours> internalContours;
    std::unique_ptr<VyrQelTopAreaOperator> fullPropagation;
    std::unique_ptr<VyrQelTopAreaOperator> edgeHemming;
    std::unique_ptr<VyrQelTopAreaOperator> guides;
    std::unique_ptr<VyrQelTopAreaOperator> microEdgeGuides;
    void Clear() { *this = Operators(); }
  };

  // Takes the propagation's own entries out of the map and the propagation out of the sort list.
  void ForgetPropagation(VyrQelTopAreaPropagation* propagation);
  // A row of a step list; builds the steps of a list, one operator each.
  struct StepRow;
  HRESULT BuildStepList(std::span<const StepRow> rows);
  // The lock actions of a step and the candidates of its operators.
  HRESULT PrepareStep(VyrQelTopAreaSimplificationStep* step, VyrQelMapPtrToPtr& candidates);

  VyrQelListOfTopologicalObject _MicroEdgeCandidates;
  VyrQelMapPtrToPtr _AreaPropagations;
  double _MinAngle = 0.0;
  double _AngleLimit = 0.0;
  double _NodeDisplacement = 0.0;
  VyrQelTopAreaSimplificationStep* _FirstStep = nullptr;
  Operators _Operators;
  std::unique_ptr<VyrQelTopSortList> _SortList;
  int _StepNumber = 0;
  unsigned char _ClosedSurface = 0;
};
