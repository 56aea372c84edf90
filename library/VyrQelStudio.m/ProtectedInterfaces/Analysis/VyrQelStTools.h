// The studio's tool functions: contours and layers of face sets, quality and size measures, mesh
// fixes and the full split into quadrangles, the follow-up of the geometry, histograms and dumps,
// local configurations and hole boxes, point placement, free and frozen objects, structured
// irregularities and irregular triangles.
//
// Every function checks its arguments (E_INVALIDARG for a null studio, partition or object) and
// reports through its result code. Contour and layer results come as one flat list with a start
// array of count + 1 positions, allocated with new[]; the caller deletes it with delete[].
// Lengths are millimetres, angles degrees.
#pragma once

#include "VyrQelStFollowUpCriterion.h"
#include "VyrQelStudioPartitionCriterion.h"
#include "VyrResult.h"

// Declares free functions that work on the mesh at several levels: a single face, edge or node,
// one partition, or a whole studio, often as overloads of one name. Inputs are pointers or
// references to types that are only forward-declared here, and results come back through reference
// arguments beside the result code. Some functions only measure or print, others change the mesh
// and count what they attempted and executed. The structured-irregularity calls on a face also
// share one clean-up object, which the caller carries from call to call.
class VyrIQelCriteriaSet;
class VyrIQelStPartition;
class VyrIQelStudio;
class VyrMathVector;
class VyrQelGeometricalEngine;
class VyrQelHashPTab;
class VyrQelPointOnSupport;
class VyrQelStCondensation;
class VyrQelStCombine;
class VyrQelStEdge;
class VyrQelStFace;
class VyrQelStListOfObjects;
class VyrQelStListOfPartitions;
class VyrQelStMerge;
class VyrQelStNode;
class VyrQelStObject;
class VyrQelStQualityEvaluator;
class VyrQelStSplitEdge;
class VyrQelStStack;
class VyrQelStSwap;
class VyrQelStTopologicalCleanUp;
class VyrQelStVisu;
class VyrTrace;
struct VyrQelStQualityFilter;

// Contours and layers. The first flag cuts contours along geometric curves, the second along outer
// edges; for the domain sort, the first keeps to one partition and the second stops at
// non-manifold edges.
HRESULT VyrQelStComputeEdgesContour(VyrIQelStudio* studio, VyrQelStListOfObjects& faces,
                                    VyrQelStListOfObjects& edges, int& count, int*& starts, unsigned char cutAtCurves,
                                    unsigned char cutAtOuterEdges);
// The start array bounds each contour by its own entry and the next one. With count 2 and starts
// 0, 5, 9, the first contour has 5 nodes and the second 9 - 5 = 4; the last entry closes the last
// contour, so a loop over i below count may read starts[i + 1].
HRESULT VyrQelStComputeContours(VyrIQelStudio* studio, VyrQelStListOfObjects& faces, VyrQelStListOfObjects& nodes,
                                int& count, int*& starts, unsigned char cutAtCurves, unsigned char cutAtOuterEdges);
// Takes edge contours in the form VyrQelStComputeEdgesContour delivers them. The incoming starts
// are const and stay with the caller, while nodeStarts is a second array, so a caller that chains
// the two calls has two arrays to delete.
HRESULT VyrQelStComputeNodesContour(VyrIQelStudio* studio, VyrQelStListOfObjects& edges, int count,
                                    const int* starts, VyrQelStListOfObjects& nodes, int& nodeCount,
                                    int*& nodeStarts);
// Unlike the contour functions, this one returns its nodes through a hash table pointer that the
// function itself can set; layerStarts marks where each layer begins and has nbLayers + 1 entries.
HRESULT VyrQelStComputeLayerNodes(VyrIQelStudio* studio, VyrQelStListOfObjects& faces, VyrQelHashPTab*& nodes,
                                  int& nbLayers, int*& layerStarts);
HRESULT VyrQelStSortObjectsByCurves(VyrIQelStudio* studio, VyrQelStListOfObjects& edges, int& count, int*& starts,
                                    VyrIQelStPartition* partition = nullptr);
HRESULT SortObjectsByDomains(VyrIQelStudio* studio, VyrQelStListOfObjects& objects, int& count, int*& starts,
                             unsigned char samePartition, unsigned char stopAtNonManifold);
// Both flags have the same type and stand side by side, so exchanged arguments compile without a
// warning. They keep the order used by SortObjectsByDomains.
HRESULT GetAllSameTypeAdjacentObjects(VyrQelStObject* object, VyrQelStListOfObjects& neighbours,
                                      unsigned char samePartition, unsigned char stopAtNonManifold);

// Quality and size measures.
HRESULT VyrQelStComputeMeshQuality(VyrQelStFace* face, VyrIQelCriteriaSet* criteriaSet, double& quality,
                                   VyrQelStQualityEvaluator* evaluator, int trace);
HRESULT VyrQelStComputeMeshQuality(VyrIQelStPartition* partition, VyrIQelCriteriaSet* criteriaSet);
// The partition and studio forms differ only in the type of the first pointer, so a literal
// nullptr there is ambiguous and does not compile; a typed null pointer selects one of them.
HRESULT VyrQelStComputeMeshQuality(VyrIQelStudio* studio, VyrIQelCriteriaSet* criteriaSet);
// The order is mean, minimum, maximum, whereas VyrQelStCheckNodesPosition gives maximum, minimum,
// mean. All are double references, so the compiler does not notice a mix-up.
HRESULT VyrQelStComputeSizes(VyrQelStListOfPartitions& partitions, double& mean, double& minimum, double& maximum);
// The relative sag is the sag divided by the distance between the nodes.
HRESULT VyrQelStComputeSagBetween(VyrIQelStPartition* edgePartition, VyrQelStNode* first, VyrQelStNode* second,
                                  double& sag, double& relativeSag);
HRESULT VyrQelStEdgesBelowLength(VyrIQelStudio* studio, double length, int& count);
// No length is passed with worstHeights, so the caller and the function must agree on its size
// outside the signature. The same holds for worstWidths in VyrQelStBadWidthElements.
HRESULT VyrQelStBadHeightElements(VyrIQelStudio* studio, VyrQelStListOfPartitions& partitions,
                                  VyrQelStListOfObjects& faces, double* worstHeights);
HRESULT VyrQelStBadWidthElements(VyrIQelStudio* studio, VyrQelStListOfPartitions& partitions,
                                 VyrQelStListOfObjects& faces, double* worstWidths);
HRESULT VyrQelStGetFaceNormal(VyrQelStFace* face, VyrMathVector& normal);
// The verdict is in the flag, and its sense is the reverse of the function name: it is set for an
// invalid quadrangle. The result code is separate from that verdict.
HRESULT CheckQuadValidity(VyrQelGeometricalEngine* quadrangle, unsigned char& invalid);
HRESULT VyrQelStCheckNodesPosition(VyrIQelStudio* studio, VyrQelStListOfObjects& nodes, double& maximum,
                                   double& minimum, double& mean);
HRESULT VyrQelStCheckNodesPosition(VyrIQelStudio* studio);

// Mesh fixes and full split.
HRESULT VyrQelStFixBadElements(VyrIQelStudio* studio, int trace);
HRESULT VyrQelStCondenseNodes(VyrQelStEdge* first, VyrQelStEdge* second, double tolerance, int option, int execute);
HRESULT VyrQelStFixQuadOnlyMesh(VyrIQelStudio* studio, VyrQelStListOfPartitions& partitions, int& count,
                                int allPartitions);
// This overload takes three lists after the partition and the studio one takes a single int, so
// the argument count already tells them apart.
HRESULT VyrQelStFullSplit(VyrIQelStPartition* partition, VyrQelStListOfObjects* givenNodes,
                          VyrQelStListOfObjects* splitObjects, VyrQelStListOfObjects* keptFaces);
HRESULT VyrQelStFullSplit(VyrIQelStudio* studio, int smooth);
HRESULT VyrQelStSplitSurfaceLayers(VyrQelStEdge* edge);
// The execute flag comes before trace and both are ints: 0, 1 asks for a trace without execution,
// and 1, 0 for the opposite. The edge overload has neither flag.
HRESULT VyrQelStSplitSurfaceLayers(VyrIQelStPartition* partition, int execute, int trace);
HRESULT VyrQelStSplitSurfaceLayers(VyrIQelStudio* studio, int execute, int trace);

// Follow-up of the geometry and partition criteria.
HRESULT VyrQelStFollowUpComputeCriterion(VyrQelStFace* face, VyrQelStFollowUpCriterion kind, double& value);
// The unit of all three results follows kind. A worst value of 0.4 means 0.4 millimetres for
// VyrQelStFollowUpCentreDistance but a point on the scale from 0 to 1 for the other kinds, so
// values of different kinds must not be compared or averaged together.
HRESULT VyrQelStFollowUpComputeCriterion(VyrIQelStudio* studio, VyrQelStFollowUpCriterion kind, double& rms,
                                         double& smallest, double& worst);
HRESULT VyrQelStOpimizeFollowUpBySplit(VyrIQelStPartition* partition, int& attempted, int& executed);
HRESULT VyrQelStOpimizeFollowUpBySplit(VyrIQelStudio* studio, int& attempted, int& executed);
HRESULT VyrQelStOpimizeFollowUpBySwap(VyrIQelStPartition* partition, int& attempted, int& executed,
                                      VyrIQelCriteriaSet* criteriaSet);
HRESULT VyrQelStOpimizeFollowUpBySwap(VyrIQelStudio* studio, int& attempted, int& executed,
                                      VyrIQelCriteriaSet* criteriaSet);
// Both results are references to pointers, so the function can replace what the caller's variables
// hold; a pointer that still owns something must not be passed in.
HRESULT VyrQelStPartitionsComputeCriterion(VyrQelStudioPartitionCriterion kind, VyrIQelStudio* studio,
                                           VyrQelStListOfPartitions*& partitions, double*& values);
HRESULT VyrQelStPartitionsCriterionStats(VyrQelStudioPartitionCriterion kind, VyrIQelStudio* studio);

// Histograms and dumps.
HRESULT VyrQelStBadElementsFreedomHistogram(VyrIQelStudio* studio);
HRESULT VyrQelStTriasFreedomHistogram(VyrIQelStudio* studio);
HRESULT VyrQelStEdgesLengthHistogram(VyrIQelStudio* studio, double meshSize, double minSize);
HRESULT VyrQelStMeshDistortionHistogram(VyrIQelStudio* studio);
HRESULT VyrQelStNodesDegreesHistogram(VyrIQelStudio* studio, int showRotatingQuads);
HRESULT VyrQelStNodesRegularityHistogram(VyrIQelStudio* studio);
HRESULT VyrQelStDumpMeshFlowKPIs(VyrIQelStudio* studio, double targetSize);
HRESULT VyrQelStDumpPartition(VyrIQelStudio* studio, VyrTrace* trace);

// Local configurations and hole boxes.
HRESULT VyrQelStComputeLocalIrregularityCount(VyrIQelStPartition* partition, int& count);
HRESULT VyrQelStComputeLocalIrregularityCount(VyrIQelStPartition* partition, VyrQelStNode* node, int& count);
HRESULT VyrQelStComputeRotatingQuad(VyrQelStNode* node, VyrQelStListOfObjects& faces, int& first, int& second,
                                    int& third, int& fourth, int surfaceOnly);
HRESULT VyrQelStComputeRotatingQuads(VyrIQelStudio* studio, int& first, int& second, int& third, int& fourth);
HRESULT VyrQelStFindTrias(VyrIQelStudio* studio, VyrQelStListOfObjects& faces, VyrQelStListOfObjects& triangles,
                          int patches);
HRESULT VyrQelStAnalyzeBoxAroundHoles(VyrIQelStudio* studio, int& invalid, int& notAdjusted, int& intersected,
                                      int& valid, int& washers, int& validWashers);
HRESULT VyrQelStBuildBox(VyrIQelStudio* studio, VyrIQelStPartition* first, VyrIQelStPartition* second);

// Point placement: the centroid of a few points, placed on the studio's support.
bool VyrQelStComputePosition(VyrIQelStudio* studio, int nbPoints, VyrQelPointOnSupport* const* points,
                             VyrQelPointOnSupport* result, const double* direction, bool approximate, bool flag);

// Free and frozen objects.
void VyrQelStFixBoundary(VyrIQelStudio* studio);
// Returns nothing, so a caller cannot learn of a failure here, whereas VyrQelStDeleteFreeNodes
// gives a result code.
void VyrQelStDeleteFreeEdges(VyrIQelStudio* studio, int frozenToo);
HRESULT VyrQelStDeleteFreeNodes(VyrIQelStudio* studio, int frozenToo);
HRESULT VyrQelStShowFrozen(VyrIQelStudio* studio, VyrQelStVisu* visu);

// Structured irregularities.
HRESULT VyrQelStAnalyseStructuredIrregularities(VyrQelStFace* face, VyrQelStTopologicalCleanUp*& cleanUp, int show);
// Takes no clean-up object, so the caller gets nothing to hand on to a later optimise call, unlike
// with the face form.
HRESULT VyrQelStAnalyseStructuredIrregularities(VyrQelStNode* node, int show);
HRESULT VyrQelStAnalyseStructuredIrregularities(VyrIQelStPartition* partition, int& nbDomains, int& regular,
                                                int& irregular, int& cannotClean, int& optimisable, int trace,
                                                int show);
// The last two flags are in the opposite order to the partition form, which ends with trace, show.
// To trace without showing, pass 0, 1 here but 1, 0 there; both are ints, so a call copied from
// one form to the other still compiles.
HRESULT VyrQelStAnalyseStructuredIrregularities(VyrIQelStudio* studio, int& nbDomains, int& regular, int& irregular,
                                                int& cannotClean, int& optimisable, int show, int trace);
// Takes the same pointer that the face form of the analysis fills, so domains found there can be
// reused. The caller keeps it between calls and ends with VyrQelStDeleteStructuredIrregularities.
HRESULT VyrQelStOptimizeStructuredIrregularities(VyrQelStFace* face, VyrQelStTopologicalCleanUp*& cleanUp);
HRESULT VyrQelStOptimizeStructuredIrregularities(VyrQelStNode* node);
HRESULT VyrQelStOptimizeStructuredIrregularities(VyrIQelStPartition* partition, int& computed, int& executed,
                                                 int trace);
HRESULT VyrQelStOptimizeStructuredIrregularities(VyrIQelStudio* studio, int& computed, int& executed, int trace);
HRESULT VyrQelStCoverStructuredIrregularities(VyrIQelStudio* studio);
// The pointer is passed by reference, so the function can reset the caller's variable as well as
// free the object; other copies of the pointer are not updated.
HRESULT VyrQelStDeleteStructuredIrregularities(VyrQelStTopologicalCleanUp*& cleanUp);

// Irregular and over-connected triangles.
HRESULT VyrQelStTriasRegularity(VyrQelStFace* face, int& count, int& type, VyrQelStListOfObjects& objects);
HRESULT VyrQelStTriasRegularity(VyrIQelStPartition* partition, VyrQelStListOfObjects& faces);
// Reports only a number for the studio; the partition form delivers the faces themselves.
HRESULT VyrQelStTriasRegularity(VyrIQelStudio* studio, int& count);
HRESULT VyrQelStIsIrregularTypeCD(VyrQelStNode* node, int& count, unsigned char anyBoundary);
// The third argument is allTriangles here and in VyrQelStIsOverconnectedTria, but anyBoundary in
// VyrQelStIsIrregularTypeCD, with the same type in all three. The return value is a result code,
// not a yes or no: S_OK is 0, so using it directly as a condition reads success as false.
HRESULT VyrQelStIsOnIrregularTriangle(VyrQelStNode* node, int& count, unsigned char allTriangles,
                                      unsigned char anyBoundary);
HRESULT VyrQelStIsOverconnectedTria(VyrQelStNode* node, int& count, unsigned char allTriangles);
HRESULT VyrQelStRemoveIrregularTrias(VyrQelStFace* triangle, int& attempted, int& executed, VyrQelStCombine* combine,
                                     VyrQelStCondensation* condensation, VyrQelStMerge* merge, VyrQelStSwap* swap,
                                     VyrQelStSplitEdge* splitEdge, const VyrQelStQualityFilter* filter, int smoothing,
                                     VyrQelStStack* stack);
// Takes none of the operator objects or the stack that the triangle form expects from its caller;
// only the filter and the smoothing level are passed.
HRESULT VyrQelStRemoveIrregularTrias(VyrIQelStPartition* partition, int& attempted, int& executed,
                                     const VyrQelStQualityFilter* filter, int smoothing);
HRESULT VyrQelStRemoveIrregularTrias(VyrIQelStudio* studio, VyrQelStListOfObjects& objects, int& attempted,
                                     int& executed, const VyrQelStQualityFilter* filter, int smoothing);
HRESULT VyrQelStRemeshAroundTrias(VyrIQelStPartition* partition, int& remeshed);
// The edge comes after the two counters, away from the partition at the front.
HRESULT SplitEdgeAroundOverconnectedNode(VyrIQelStPartition* partition, int& attempted, int& executed,
                                         VyrQelStEdge* edge);
