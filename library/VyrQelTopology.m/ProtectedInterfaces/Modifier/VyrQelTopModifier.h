// The command layer through which the topology code edits the virtual topology of one manager.
//
// Every edit runs a numbered topology operator, so that it is checked, performed and recorded in
// the topology stream, from which it can be replayed and undone. The modifier owns one instance of
// each operator it drives (made by InitOperators); an edit fills the instance through its setter,
// checks it where the edit says so, executes it and reads its outputs back. While undo is active
// the operators register what they change for the memento; inactivations do so also in steps 60
// and 80. The manager algorithms create one modifier on themselves.
//
// Results: S_FALSE when the object was already in the requested state; E_INVALIDARG for a null
// object, logged first; E_UNEXPECTED when the manager, the algorithm layer or a needed operator is
// missing; E_FAIL for a refused configuration; otherwise the operator's own failure. The cut and
// collapse helpers that answer int16 codes say which. Abscissas are lengths along an edge's
// tessellation unless named relative (a fraction in [0, 1]); angles are radians unless named in
// degrees; sizes and tolerances are lengths.
#pragma once

#include "VyrResult.h"

#include <cstdint>

class VyrEdge;
class VyrQelArrayOfPtr;
class VyrQelGeometricFeature;
class VyrQelHashPTab;
class VyrQelListOfTopologicalObject;
class VyrQelMapOfTopologicalObject;
class VyrQelPath;
class VyrQelTessCurve;
class VyrQelTopAreaManager;
class VyrQelTopConstructData;
class VyrQelTopDomain;
class VyrQelTopDomainContour;
class VyrQelTopEdge;
class VyrQelTopEdgeExternal;
class VyrQelTopEdgeUse;
class VyrQelTopEdgeWire;
class VyrQelTopFace;
class VyrQelTopFaceContour;
class VyrQelTopManager;
class VyrQelTopManagerAlgorithms;
class VyrQelTopOperActivateEdge;
class VyrQelTopOperActivateHole;
class VyrQelTopOperActivateVertex;
class VyrQelTopOperCollapseEdge;
class VyrQelTopOperComputeFeatures;
class VyrQelTopOperCreateDomain;
class VyrQelTopOperCreateEdgeBetween;
class VyrQelTopOperCreateEdgeCoor;
class VyrQelTopOperCreateEdgeExt;
class VyrQelTopOperCreateEdgeSplit;
class VyrQelTopOperCreateExtEdgesFromBoundaries;
class VyrQelTopOperCreateExtEdgesFromGuide;
class VyrQelTopOperCreateExtEdgesFromVyrEdge;
class VyrQelTopOperCreateExternalEdge;
class VyrQelTopOperCreateExternalVertex;
class VyrQelTopOperCreateFilletPropagation;
class VyrQelTopOperCreateFillets;
class VyrQelTopOperCreateGeometricFeature;
class VyrQelTopOperCreateHoleContours;
class VyrQelTopOperCreateRegion;
class VyrQelTopOperCreateVertexExplicit;
class VyrQelTopOperCreateVertexOnFace;
class VyrQelTopOperCutEdge;
class VyrQelTopOperDeleteEdge;
class VyrQelTopOperDeleteFaces;
class VyrQelTopOperDeleteFillets;
class VyrQelTopOperExplicitEdgeExternal;
class VyrQelTopOperExplicitVertexExternal;
class VyrQelTopOperFillHole;
class VyrQelTopOperIdentify2DHoles;
class VyrQelTopOperInactivateEdge;
class VyrQelTopOperInactivateHole;
class VyrQelTopOperInactivateInclusions;
class VyrQelTopOperInactivateVertex;
class VyrQelTopOperMergeEdge;
class VyrQelTopOperMergeVertex;
class VyrQelTopOperModifyDomainActivity;
class VyrQelTopOperOrderComponents;
class VyrQelTopOperSetSpecFlag;
class VyrQelTopOperStep;
class VyrQelTopOperUpdateGeomSupport;
class VyrQelTopOperatorLoad;
class VyrQelTopPositionOnEdge;
class VyrQelTopProjectCurve;
class VyrQelTopSplitStep;
class VyrQelTopVertex;
class VyrQelTopVertexExternal;
class VyrQelTopWireData;
class VyrQelTopologicalObject;
class VyrVertex;
template <class T>
class VyrRawColl;
enum VyrQelGeometricFeatureShape : int;
enum VyrQelSurfaceMeshStep : int;

class VyrQelTopModifier
{
public:
  // The kinds a cut reports (beyond the cut status of operator 060).
  enum CutKind : int {
    VertexActivated = 2,  // an existing vertex inside the edge's wire was activated
    ExistingVertex = 3,   // an existing vertex of the edge is the result; nothing cut
  };
  // The verdicts of CheckEdgeForInactivation and CheckVertexForInactivation.
  enum InactivationVerdict : int {
    Inactivable = 1,
    NotChecked = 0,
    TopologicallyRefused = -1,
    GeometricallyRefused = -2,
  };

  explicit VyrQelTopModifier(VyrQelTopManagerAlgorithms* algorithms);
  virtual ~VyrQelTopModifier();
  VyrQelTopModifier(const VyrQelTopModifier&) = delete;
  VyrQelTopModifier& operator=(const VyrQelTopModifier&) = delete;

  // Construction and operator set. A failed creation reports "TopoERR_0001" of catalog
  // "VyrQelMeshersError" and answers E_OUTOFMEMORY.
  HRESULT InitOperators();
  VyrQelTopManager* GetTopManager() const;
  VyrQelTopManagerAlgorithms* GetAlgorithms() const { return _Algorithms; }
  // The load operator's counters: 0 and -1.0 without it.
  int GetNumberOfVertices() const;
  double GetTotalLength1D() const;

  // Load pipeline and build steps.
  HRESULT LoadTopology();
  HRESULT CreateDomainsFromFaces();
  HRESULT CreateRegionsFromVolumes();
  HRESULT DeleteSmallFaces();
  HRESULT SewInternalCrack();
  HRESULT OrderComponents();
  HRESULT ComputeFeatures(std::uint32_t mask);
  HRESULT CreateFilletPropagation();
  HRESULT DeleteFilletsFromFaces(const VyrQelListOfTopologicalObject* faces);
  // The face output is not written.
  HRESULT CreateFaceWithHole(const VyrQelListOfTopologicalObject& objects, VyrQelTopFace*& face);
  // The feature held by operator 090 (borrowed), or null. parameters: count pairs; tag null: none.
  VyrQelGeometricFeature*
  CreateGeometricFeature(VyrQelGeometricFeatureShape shape, int count, const double* parameters,
                         const VyrRawColl<int>* topologyTags, const VyrRawColl<int>* geometryTags,
                         const double* supportValues, const VyrRawColl<double>* points,
                         const VyrRawColl<int>* pointTags, const VyrRawColl<int>* curvePointCounts,
                         const VyrRawColl<double>* curves, const VyrRawColl<int>* curveTags, const int* tag);

  // Recording.
  HRESULT StreamStep(VyrQelSurfaceMeshStep step);
  // state 1 constrains (clears 0x20, sets 0x10), any other state unconstrains.
  HRESULT StreamConstraintState(VyrQelTopologicalObject* object, std::uint8_t state);
  // A positive flag sets those bits, a negative one clears the bits of minus it; force records an
  // object whose status does not change.
  HRESULT StreamTopologicalFlag(VyrQelTopologicalObject* object, int flag, std::uint8_t force);

  // Activation and inactivation. ActivateEdge mode 0 only activates; 1 then inactivates the end
  // vertices where possible; 2 does so with the relaxed topological test.
  HRESULT ActivateEdge(VyrQelTopEdge* edge, int mode);
  HRESULT ActivateVertex(VyrQelTopVertex* vertex, VyrQelTopEdge*& first, VyrQelTopEdge*& second);
  HRESULT ActivateHole(VyrQelTopFaceContour* hole);
  HRESULT ActivateComponents(VyrQelTopFaceContour* contour, std::uint8_t activate);
  HRESULT ModifyDomainActivity(VyrQelTopDomain* domain, std::uint8_t active);
  // domains, when given, receives the domains created (once each).
  HRESULT InactivateEdge(VyrQelTopEdge* edge, VyrQelTopDomain*& domain, int extremities, std::uint8_t check,
                         VyrQelListOfTopologicalObject* domains);
  HRESULT InactivateVertex(VyrQelTopVertex* vertex, VyrQelTopEdgeWire*& wire, int skipGeometricTest,
                           VyrQelListOfTopologicalObject* created);
  HRESULT InactivateEdgeExtremities(VyrQelTopEdge* edge, VyrQelListOfTopologicalObject* created,
                                    std::uint8_t clearList, int skipGeometricTest, std::uint8_t relaxed);
  HRESULT InactivateHole(VyrQelTopFaceContour* hole);
  // Cleans every hole whose diameter (a length) lies in [minimum, maximum) and, unless cleanOnly,
  // reactivates the others.
  HRESULT InactivateHole(double minimumDiameter, double maximumDiameter, std::uint8_t cleanOnly);
  HRESULT InactivateOblongHole(const double lengthRange[2], const double widthRange[2],
                               std::uint8_t cleanOnly);
  HRESULT InactivateFeatureContour(int faceStatusMask);
  // minimumAngle in degrees, against the mean angle between the faces along the edge.
  HRESULT InactivateInternalEdge(VyrQelTopEdge* edge, VyrQelTopAreaManager* areaManager,
                                 std::uint8_t extremities, VyrQelTopDomain*& domain, double minimumAngle);
  HRESULT UnconstrainEdge(VyrQelTopEdge* edge, VyrQelTopDomain*& domain, int extremities);
  // An InactivationVerdict; the second argument has no effect.
  int CheckEdgeForInactivation(VyrQelTopEdge* edge, std::uint8_t unused, std::uint8_t geometric);
  int CheckVertexForInactivation(VyrQelTopVertex* vertex, std::uint8_t geometric, double angleInDegrees);
  static std::uint8_t IsGeometricallyInactivable(VyrQelTopEdge* edge);
  static std::uint8_t IsGeometricallyInactivable(VyrQelTopVertex* vertex, VyrQelTopEdge* first,
                                                 VyrQelTopEdge* second);
  static std::uint8_t IsTopologicallyInactivable(VyrQelTopEdge* edge);
  // Inactivates, pass after pass, the vertices of degree two whose edges continue each other within
  // maximumAngle; a negative sizeLimit becomes 0.1 x the topology size.
  HRESULT ConcateEdge(double maximumAngle, double tangentDistance, int& count, double sizeLimit,
                      std::int16_t skipGeometricTest, std::uint8_t skipFree, std::uint8_t trace,
                      VyrQelHashPTab* vertices);

  // Cut, merge and collapse. The int16 results are 0 to 2 on success.
  std::int16_t CutEdge(VyrQelTopEdge* edge, const double point[3], VyrQelTopVertex*& vertex,
                       VyrQelTopEdge*& first, VyrQelTopEdge*& second, int& kind);
  HRESULT CutEdgeNew(VyrQelTopEdge* edge, double abscissa, VyrQelTopVertex*& vertex, VyrQelTopEdge*& first,
                     VyrQelTopEdge*& second, int& kind);
  std::int16_t CutEdgeOrBetter(VyrQelTopPositionOnEdge* position, double tolerance, VyrQelTopVertex*& vertex,
                               VyrQelTopEdge*& first, VyrQelTopEdge*& second, int& kind);
  std::int16_t CutEdgeOrBetter(VyrQelTopEdge* edge, double relativeAbscissa, double tolerance,
                               VyrQelTopVertex*& vertex, VyrQelTopEdge*& first, VyrQelTopEdge*& second,
                               int& kind);
  HRESULT MergeEdge(VyrQelTopEdge* first, VyrQelTopEdge* second, std::int16_t mode, VyrQelTopDomain* domain,
                    VyrQelTopEdge*& merged);
  HRESULT MergeEdgeOrBetter(VyrQelTopEdge* first, VyrQelTopEdge* second, std::int16_t mode,
                            VyrQelTopDomain* domain, std::int16_t& status, VyrQelTopEdge*& merged);
  HRESULT MergeEdgeBetter(VyrQelTopEdge* first, VyrQelTopEdge* second, std::int16_t mode,
                          VyrQelTopDomain* domain, std::int16_t& status, VyrQelTopEdge*& merged);
  HRESULT MergeVertex(VyrQelTopVertex* first, VyrQelTopVertex* second, std::int16_t mode,
                      VyrQelTopDomain* domain, VyrQelTopVertex*& merged);
  HRESULT MergeVertexGeom(VyrQelTopVertex* first, VyrQelTopVertex* second, std::int16_t mode,
                          VyrQelTopDomain* domain, VyrQelTopEdgeUse* firstUse, VyrQelTopEdgeUse* secondUse,
                          VyrQelTopVertex*& merged);
  // The last argument has no effect.
  HRESULT MergeVertexOrBetter(VyrQelTopVertex* first, VyrQelTopVertex* second, std::int16_t mode,
                              VyrQelTopDomain* domain, VyrQelTopEdgeUse* firstUse,
                              VyrQelTopEdgeUse* secondUse, VyrQelTopVertex*& merged, std::int16_t unused);
  // The passages of the two vertices through the domain's contours: uses[8] (mother 1 arriving and
  // following, mother 2, father 1, father 2) and contours[4].
  HRESULT DefineEdgeUseForMergeVertex(VyrQelTopDomain* domain, VyrQelTopEdgeUse* firstUse,
                                      VyrQelTopEdgeUse* secondUse, std::int16_t countOnly,
                                      VyrQelTopVertex* first, VyrQelTopVertex* second,
                                      VyrQelTopEdgeUse* uses[8], VyrQelTopDomainContour* contours[4],
                                      int& motherCount, int& fatherCount);
  std::int16_t MakeEdgeCollapsable(VyrQelTopEdge*& edge, int& action);
  HRESULT CollapseEdge(VyrQelTopEdge* edge, VyrQelTopVertex*& vertex, std::int16_t mode);
  HRESULT CollapseNullEdge();

  // Creation of edges and vertices. count, objects, reals and integers are the inputs of the
  // multi-domain edge; the path search only takes count 0.
  HRESULT CreateEdgeBetweenVertices(VyrQelTopDomain* domain, VyrQelTopVertex* first, VyrQelTopVertex* second,
                                    int count, VyrQelListOfTopologicalObject* objects, const double reals[2],
                                    const int integers[2], int reuse, VyrQelListOfTopologicalObject& created,
                                    VyrQelMapOfTopologicalObject& createdMap, VyrQelTessCurve*& curve,
                                    double step, std::uint8_t mode);
  HRESULT CreateEdgesInDomain(VyrQelTopSplitStep*& path, VyrQelTopDomain* domain, double tolerance,
                              VyrQelTopEdgeExternal* external, int count,
                              VyrQelListOfTopologicalObject* objects, const double reals[2],
                              const int integers[2], int reuse, VyrQelMapOfTopologicalObject& created);
  HRESULT CreateEdgesFromVertices(VyrQelTopVertex* first, VyrQelTopVertex* second, VyrQelTopDomain* domain,
                                  VyrRawColl<double>& coordinates, double step,
                                  VyrQelListOfTopologicalObject& created,
                                  VyrQelMapOfTopologicalObject* createdMap);
  HRESULT CreateEdgeOnFace(VyrQelTopVertex* first, VyrQelTopVertex* second, VyrQelTopFace* face,
                           VyrQelTopDomain* domain, VyrQelTessCurve* curve, VyrQelTopEdgeExternal* external,
                           VyrQelTopEdge*& edge);
  HRESULT CreateEdgeOnFace(VyrQelTopVertex* first, VyrQelTopVertex* second, VyrQelTopFace* face,
                           VyrQelTopDomain* domain, VyrQelTessCurve* curve, VyrQelTopEdgeExternal* external,
                           int count, VyrQelListOfTopologicalObject* objects, const double reals[2],
                           const int integers[2], int reuse, VyrQelTopEdge*& edge, int& found);
  HRESULT CreateEdgeOnFaceFromCoor(VyrQelTopVertex* first, VyrQelTopVertex* second, VyrQelTopFace* face,
                                   VyrQelTopDomain* domain, VyrQelTessCurve* curve, VyrQelTopVertex* start,
                                   VyrQelTopVertex* end, const VyrRawColl<double>& coordinates,
                                   VyrQelTopEdge*& edge);
  HRESULT CreateEdgeFromComponents(VyrQelListOfTopologicalObject& edges, std::int16_t orientation,
                                   int keepTessellation, VyrQelTopEdgeWire*& wire);
  HRESULT AddEdgeInWire(VyrQelTopEdge* edge, VyrQelTopVertex* vertex, VyrQelTopEdgeWire* wire,
                        int storeTessellation);
  HRESULT CreateExternalEdgesFromBoundaries(int identifier, double tolerance, int option,
                                            const VyrQelTopConstructData& construct,
                                            const VyrQelTopWireData& wire, VyrQelArrayOfPtr& projections);
  HRESULT CreateExternalEdgesFromVyrEdge(int identifier, std::uint32_t shapeTag, std::uint8_t flag,
                                         VyrEdge* edge, VyrQelPath* path, VyrQelArrayOfPtr* projections,
                                         double tolerance, int option,
                                         const VyrQelTopConstructData& construct,
                                         const VyrQelTopWireData& wire, VyrQelTopProjectCurve*& projection);
  HRESULT CreateExternalEdgesFromGuide(int identifier, std::uint32_t shapeTag, VyrEdge* edge,
                                       VyrQelPath* path, double tolerance, int option,
                                       const VyrQelTopConstructData& construct, const VyrQelTopWireData& wire,
                                       VyrQelTopProjectCurve*& projection);
  HRESULT CreateVertexExternal(int cardIdentifier, std::uint32_t shapeTag, int vertexTag, VyrVertex* vertex,
                               VyrQelPath* path, double tolerance, std::int16_t fromEdge,
                               VyrQelTopVertexExternal*& external, int last);
  HRESULT CreateVertexOnFace(VyrQelTopDomain* domain, const double point[3], VyrQelTopVertex*& vertex,
                             VyrQelTopDomain*& resultDomain);
  HRESULT CreateExplicitVertex(VyrQelTopVertexExternal* external, VyrQelTopVertex*& vertex);
  HRESULT ExplicitVertexExternal(VyrQelTopVertexExternal* external, double tolerance);
  HRESULT ExplicitVertexExternal(VyrQelTopVertexExternal* external, VyrQelTopVertex* vertex);
  HRESULT ExplicitEdgeExternal(VyrQelTopEdgeExternal* external, const VyrQelListOfTopologicalObject& edges);
  HRESULT ExplicitVertices();

private:
  class ChainMerge;  // the steps of MergeEdgeBetter, over the state they share

  HRESULT ComputePath2(VyrQelTopVertex* first, VyrQelTopVertex* second, int count,
                       VyrQelListOfTopologicalObject* objects, const double reals[2], const int integers[2],
                       double tolerance, std::uint8_t mode, VyrQelTopDomain*& domain,
                       VyrQelTopSplitStep*& path, VyrQelTessCurve*& curve);
  // The undo flag of the operators: the manager's undo state, and for inactivations also steps 60
  // and 80.
  int UndoFlag() const;
  int InactivationUndoFlag() const;

  VyrQelTopManagerAlgorithms* _Algorithms = nullptr;  // not owned
  VyrQelTopOperStep* _OperStep = nullptr;             // each operator: one reference held
  VyrQelTopOperatorLoad* _OperLoad = nullptr;
  VyrQelTopOperInactivateInclusions* _OperInactivateInclusions = nullptr;
  VyrQelTopOperIdentify2DHoles* _OperIdentify2DHoles = nullptr;
  VyrQelTopOperCreateFillets* _OperCreateFillets = nullptr;
  VyrQelTopOperDeleteFillets* _OperDeleteFillets = nullptr;
  VyrQelTopOperCreateFilletPropagation* _OperCreateFilletPropagation = nullptr;
  VyrQelTopOperCreateDomain* _OperCreateDomain = nullptr;
  VyrQelTopOperCreateRegion* _OperCreateRegion = nullptr;
  VyrQelTopOperCreateEdgeSplit* _OperCreateEdgeSplit = nullptr;
  VyrQelTopOperCreateEdgeExt* _OperCreateEdgeExt = nullptr;
  VyrQelTopOperCreateEdgeCoor* _OperCreateEdgeCoor = nullptr;
  VyrQelTopOperCreateEdgeBetween* _OperCreateEdgeBetween = nullptr;
  VyrQelTopOperSetSpecFlag* _OperSetSpecFlag = nullptr;
  VyrQelTopOperActivateVertex* _OperActivateVertex = nullptr;
  VyrQelTopOperInactivateVertex* _OperInactivateVertex = nullptr;
  VyrQelTopOperActivateEdge* _OperActivateEdge = nullptr;
  VyrQelTopOperInactivateEdge* _OperInactivateEdge = nullptr;
  VyrQelTopOperCollapseEdge* _OperCollapseEdge = nullptr;
  VyrQelTopOperDeleteEdge* _OperDeleteEdge = nullptr;
  VyrQelTopOperDeleteFaces* _OperDeleteFaces = nullptr;
  VyrQelTopOperCutEdge* _OperCutEdge = nullptr;
  VyrQelTopOperActivateHole* _OperActivateHole = nullptr;
  VyrQelTopOperInactivateHole* _OperInactivateHole = nullptr;
  VyrQelTopOperModifyDomainActivity* _OperModifyDomainActivity = nullptr;
  VyrQelTopOperFillHole* _OperFillHole = nullptr;
  VyrQelTopOperMergeEdge* _OperMergeEdge = nullptr;
  VyrQelTopOperMergeVertex* _OperMergeVertex = nullptr;
  VyrQelTopOperCreateExternalVertex* _OperCreateExternalVertex = nullptr;
  VyrQelTopOperExplicitEdgeExternal* _OperExplicitEdgeExternal = nullptr;
  VyrQelTopOperExplicitVertexExternal* _OperExplicitVertexExternal = nullptr;
  VyrQelTopOperCreateVertexOnFace* _OperCreateVertexOnFace = nullptr;
  VyrQelTopOperCreateVertexExplicit* _OperCreateVertexExplicit = nullptr;
  VyrQelTopOperCreateExternalEdge* _OperCreateExternalEdge = nullptr;
  VyrQelTopOperCreateHoleContours* _OperCreateHoleContours = nullptr;
  VyrQelTopOperUpdateGeomSupport* _OperUpdateGeomSupport = nullptr;
  VyrQelTopOperCreateExtEdgesFromVyrEdge* _OperCreateExtEdgesFromVyrEdge = nullptr;
  VyrQelTopOperCreateExtEdgesFromGuide* _OperCreateExtEdgesFromGuide = nullptr;
  VyrQelTopOperCreateExtEdgesFromBoundaries* _OperCreateExtEdgesFromBoundaries = nullptr;
  VyrQelTopOperCreateGeometricFeature* _OperCreateGeometricFeature = nullptr;
  VyrQelTopOperComputeFeatures* _OperComputeFeatures = nullptr;
  VyrQelTopOperOrderComponents* _OperOrderComponents = nullptr;
};
