// An edge of the virtual topology: a curve on the tessellated support between two vertices, the
// chain of its uses, and its history.
//
// The object's parents list holds the native start and end vertices (both the same vertex for a
// closed edge), each referenced; each vertex lists the edge among its edges. The uses of the edge
// form a radial chain headed by GetFirstUse. Cuts, merges and wires replace an edge by others: the
// replacing edges are its child edges, the edges it was made from its parent edges; the current
// edges and vertices are those that stand for it now, and most queries work on them. The kinds
// (Cut, Topo, External, Merge, OnFace, Wire, OnTess) say what the edge stands on; only the manager
// creates them.
//
// Positions along an edge come in two forms, and every parameter says which:
//   abscissa  a length along the edge's curve on support, from 0 at its start to GetLengthOnTess;
//   ratio     a fraction of that length, from 0 at the start to 1 at the end.
// An edge without curve has length -1. Arrays returned through pointer outputs come from malloc and
// are freed by the caller; they are null on failure. Queries that need two sides answer E_NOTIMPL on
// a third active use (a non-manifold edge).
#pragma once

#include "VyrListPtrVyrCell.h"
#include "VyrQelTopologicalObject.h"
#include "VyrQelTopStatusBits.h"
#include "VyrRawColldouble.h"
#include "VyrResult.h"

#include <cstdint>
#include <memory>

class VyrCell;
class VyrEdge;
class VyrQel2DPointOnSupport;
class VyrQelArrayOfPtr;
class VyrQelListOfPath;
class VyrQelStListOfPartitions;
class VyrQelTessCurve;
class VyrQelTessFace;
class VyrQelTopBoundaryIterator;
class VyrQelTopBoundedIterator;
class VyrQelTopDomainContour;
class VyrQelTopEdgeCut;
class VyrQelTopEdgeTopo;
class VyrQelTopEdgeUse;
class VyrQelTopFace;
class VyrQelTopFaceContour;
class VyrQelTopGeometryData;
class VyrQelTopVertex;
template <class T>
class VyrQelList;
enum VyrQelTopGeometryLimitStatus : int;

// The bits of the status word that are the edge's own (the kinds add theirs from 0x200000 up).
enum class VyrQelTopEdgeStatus : std::uint32_t
{
  Free = 0x800,  // one use: kept by SetTopologicalState
  Double = 0x1000,  // two uses on the same face: kept by SetTopologicalState
  TangencyCut = 0x2000,
  CurvatureCut = 0x4000,
  FromSpecExternal = 0x8000,  // "Edge from spec external"
  Collapsed = 0x10000,
  InHole = 0x20000,
  ColorCode = 0x40000,  // set by the algorithms, read by the colour code
  NotVisualized = 0x80000,
  OnCadEdge = 0x800000,  // built on a CAD edge
};
VYR_QEL_TOP_STATUS_BITS(VyrQelTopEdgeStatus);

// The kind number that IsEdgeType answers.
enum class VyrQelTopEdgeKind : int
{
  Cut = 0,
  Topo = 1,
  External = 2,
  Merge = 3,
  OnFace = 4,
  Wire = 5,
  OnTess = 6,
};

class VyrQelTopEdge : public VyrQelTopologicalObject
{
  VYR_DECLARE_CLASS(VyrQelTopEdge)

public:
  // Virtual operations of the object base.
  VyrQelTopologicalDimension GetDimension() const override;
  short Check() const override;
  unsigned char IsFrozen() const override;
  // The last argument is not read.
  HRESULT GetConnected(VyrQelTopologicalDimension dimension, VyrQelListOfTopologicalObject& objects, int filter,
                       int ignored) const override;
  // Extends box with the curve's box; margin is not read.
  HRESULT Get3DBoundingBox(VyrMathBox& box, double margin) const override;
  void Dump() const override;
  void DumpStatus() const override;
  unsigned char IsToVisualize() const override;
  void Remove(unsigned char fromMap) override;
  HRESULT Restore() override;
  HRESULT Suppress() override;
  void SizeOf(unsigned& allocated, unsigned& used) const override;

  // Virtual operations of the edge, in the order the kinds keep.
  virtual void SetOwner(void* owner);
  virtual int GetNumberOfComponents() const;
  // Component i (0-based), its current vertices in its own direction and its orientation in this
  // edge (+1 or -1).
  virtual HRESULT GetComponentAt(int i, VyrQelTopEdge*& component, VyrQelTopVertex*& first,
                                 VyrQelTopVertex*& second, int& orientation) const;
  virtual VyrQelTessCurve* GetGeomTessellation() const;
  // Rebuilds the curve on support with ComputeTessellation.
  virtual void StoreTessellation(unsigned char option);
  virtual HRESULT GetInternalVertices(VyrQelListOfTopologicalObject& vertices, int mode) const;
  // The component that holds vertex inside it, and where (ratio, negative against the component).
  virtual VyrQelTopEdge* IsInternalVertex(VyrQelTopVertex* vertex, short mode, double* ratio) const;
  // The length on the tessellation, or the CAD length when onGeometry and the edge is one CAD edge.
  virtual double GetLength(unsigned char onGeometry) const;
  // The unit tangent at a current vertex, oriented from start to end.
  virtual HRESULT GetTangent(const VyrQelTopVertex* vertex, double* tangent, unsigned char onGeometry) const;
  virtual HRESULT GetGeomTangent(const VyrQelTopVertex* vertex, double* tangent) const = 0;
  virtual HRESULT GetTangentOnGeom(double ratio, double* tangent) const;
  virtual HRESULT GetDistanceUseGeometry(const double* point, double& distance) const;
  // The quick dihedral measure between the two faces, in radians; -1 when non-manifold.
  virtual double GetAngleBetweenFaces();
  // The angle of the material across the edge, in radians, over samples positions.
  virtual HRESULT GetMaterialAngle(int samples, double& minimum, double& maximum, double& mean,
                                   unsigned char onGeometry, VyrQelTopologicalObject* object) const;
  virtual HRESULT GetTangencyAngle(double& minimum, double& maximum, double& mean);
  virtual VyrCell* GetVyrCell(double abscissa) const;
  virtual HRESULT GetLinkedCell(double abscissa, VyrCell*& cell, VyrQelPath*& path) const;
  virtual HRESULT GetParentEdges(VyrQelListOfTopologicalObject& edges) const;
  // The edge of the initial topology under abscissa, and the abscissa on it.
  virtual VyrQelTopEdge* GetLinkedObject(double abscissa, unsigned char flag, double& linkedAbscissa,
                                         VyrQelTopEdge*& specEdge) const;
  // Climbs the history to the root edge under abscissa; with wantSpecEdge, also the edge made from
  // an external spec on the way (all of them into specEdges when given).
  virtual HRESULT GetAncestorEdge(double abscissa, VyrQelTopEdge*& ancestor, double& ancestorAbscissa,
                                  VyrQelTopEdge*& specEdge, int wantSpecEdge,
                                  VyrQelListOfTopologicalObject* specEdges) const;
  // Geometry records of the supports; the records belong to the caller.
  virtual HRESULT GetSupports(int mode, VyrQelArrayOfPtr& records, VyrQelTopGeometryLimitStatus& status,
                              unsigned char flag) const;
  virtual HRESULT GetSupports(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const;
  virtual HRESULT LocatePoint(double abscissa, VyrQel2DPointOnSupport* point) const;
  virtual HRESULT LocatePointUseGeometry(double ratio, double* xyz) const;
  virtual VyrQelTopEdgeTopo* GetEdgeTopo() const;
  virtual VyrQelTopEdgeCut* GetBrother() const;
  // The current edges that stand for this one, whose status holds mask; the edges met on the way
  // that are not external go to others when given.
  virtual HRESULT GetCurrentEdges(int mask, VyrQelListOfTopologicalObject& edges,
                                  VyrQelListOfTopologicalObject* others) const;
  // The component under abscissa, the abscissa on it and its index (1-based).
  virtual VyrQelTopEdge* GetComponent(double abscissa, double& componentAbscissa, int* index) const;
  virtual int IsExplicit() const;
  virtual short UpdateCurveOnSupport();
  virtual unsigned char IsEdgeType(int kind) const = 0;
  // Curvature radii at the polyline points: the ratios and the points (three doubles each) go with
  // them.
  virtual HRESULT ComputeRadii(int& count, double*& radii, double*& ratios, double*& points,
                               unsigned char projectOnTess) const;
  // The same at count positions given as ratios; the ratios of the points kept are written back.
  virtual HRESULT ComputeRadiiFromAbs(int& count, double*& ratios, double*& radii, double*& points,
                                      unsigned char projectOnTess) const;
  // Can the edge be cut at ratio: 0 when it can.
  virtual short VerifyCutEdge(double ratio, double tolerance, VyrQelTopVertex*& vertex);
  virtual HRESULT CheckTangencyContinuity(unsigned char& continuous, VyrQelTopFace*& face1,
                                          VyrQelTopFace*& face2) const;
  virtual HRESULT CheckCurvatureContinuity(double tolerance, int sameSurfaceIsContinuous, unsigned char& continuous,
                                           VyrQelTopFace*& face1, VyrQelTopFace*& face2, int samples) const;
  virtual HRESULT CheckCurvatureContinuity2(unsigned char& continuous, VyrQelTopFace*& face1, VyrQelTopFace*& face2,
                                            double& smallRadiiRatio, double& largeRadiiRatio, double& minAngle1,
                                            double& maxAngle1, double& minAngle2, double& maxAngle2, int samples,
                                            double minCurvature) const;
  // A new curve on support, moved onto the vertices at its ends; the caller owns it.
  virtual VyrQelTessCurve* ComputeTessellation(unsigned char option) = 0;

  // Vertices and uses.
  void SetVertices(VyrQelTopVertex* start, VyrQelTopVertex* end);
  void GetVertices(VyrQelTopVertex*& start, VyrQelTopVertex*& end) const;
  void GetCurrentVertices(VyrQelTopVertex*& start, VyrQelTopVertex*& end) const;
  short IsLoop() const;
  VyrQelTopEdgeUse* GetFirstUse() const { return _FirstUse; }
  void SetFirstUse(VyrQelTopEdgeUse* use) { _FirstUse = use; }
  void RemoveEdgeUse(VyrQelTopEdgeUse* use);
  int GetNumberOfEdgeUse() const;
  short GetDegree(short mode) const;
  VyrQelTopEdge* GetNext() const;

  // History.
  void SetParentEdge(VyrQelTopEdge* parent);
  VyrQelTopEdge* GetParentEdge(int i) const;
  VyrQelListOfTopologicalObject* GetParentEdgeList() const { return _ParentEdges.get(); }
  void SetChild(VyrQelTopEdge* child);
  VyrQelTopEdge* GetChild() const;
  VyrQelListOfTopologicalObject* GetHChildren() { return _ChildEdges.get(); }
  int IsCutted() const;
  int IsMerged() const;
  int IsInWire() const;
  // The current edge under abscissa, and the abscissa on it; null and -1 out of the edge.
  void GetCurrentAbsc(double abscissa, VyrQelTopEdge*& current, double& currentAbscissa) const;

  // External links: the external edges laid on this edge, each referenced.
  HRESULT AddExternalLink(VyrQelTopologicalObject* object);
  HRESULT RemoveExternalLink(VyrQelTopologicalObject* object);
  VyrQelListOfTopologicalObject* GetExternalLink() const { return _ExternalLinks.get(); }

  // Status and numbering.
  int IsExternal() const;
  int IsFree() const;
  int IsDouble() const;
  int IsCollapsed() const;
  void SetExternal();
  void SetNotExternal();
  // Keeps the free and double bits after a change of the uses.
  void SetTopologicalState();
  unsigned short GetConnexComponent() const { return _ConnexComponent; }
  void SetConnexComponent(unsigned short component) { _ConnexComponent = component; }

  // Connectivity.
  HRESULT GetCommonObjects(const VyrQelTopologicalObject* other, VyrQelTopologicalDimension dimension,
                           VyrQelListOfTopologicalObject& objects) const;
  HRESULT RegisterChildren();
  HRESULT CopyChildren(VyrQelListOfTopologicalObject& domains, VyrQelListOfTopologicalObject& copies);

  // Lengths.
  double GetLengthOnTess() const;
  // The length the edge had as an edge of the CAD body; 0 for edges that do not come from one.
  double GetNativeLength() const;

  // Curve on support. SetTessellation takes over the caller's reference of curve.
  void SetTessellation(VyrQelTessCurve* curve, unsigned char refuseNull);
  VyrQelTessCurve* GetCurveOnSupport() const { return _CurveOnSupport; }

  // Tangents, unit vectors oriented from start to end.
  HRESULT GetTangentOnTess(double abscissa, double* tangent, double step, unsigned char flag) const;
  HRESULT GetTangentOnTess(const VyrQelTopVertex* vertex, double* tangent, double step, unsigned char flag) const;

  // Points and distances.
  // GetPointOnSupportFromUse locates the point where it stands and only takes the face from the use
  // and the abscissa. PlacePointOnSupportFromUse first puts the point at the abscissa of the curve,
  // starting from the current start vertex's place: what a caller with a fresh point needs. E_FAIL
  // without a curve or a start vertex on the support.
  HRESULT GetPointOnSupportFromUse(VyrQel2DPointOnSupport* point, VyrQelTopEdgeUse* use, double abscissa) const;
  HRESULT PlacePointOnSupportFromUse(VyrQel2DPointOnSupport& point, VyrQelTopEdgeUse* use, double abscissa) const;
  HRESULT GetDistanceUseTesselation(const double* point, double& distance) const;

  // Radii; radius 1e10 or DBL_MAX stands for a straight line.
  HRESULT GetRadius(double fromAbscissa, double toAbscissa, double& minimum, double& maximum, double& mean) const;
  HRESULT GetCurveRadius(double fromAbscissa, double toAbscissa, double& minimum, double& maximum,
                         double& mean) const;
  double GetCurvatureRatio(double limit, double threshold, unsigned char& inverted);
  int IsCurvatureInverted(double threshold) const;
  int IsCurvatureInverted(double fromAbscissa, double toAbscissa, double threshold, int useLargest) const;

  // Tessellation nodes.
  HRESULT GetTessNodesRelAbscissa(int& count, double*& ratios, double*& points) const;
  HRESULT GetBasicTessCurves(int& count, VyrQelTessCurve**& curves) const;
  // Smooths the ends of a new polyline of count points (three doubles each) whose first and last
  // points are the vertices.
  static HRESULT ModifyTessellationOnEntremities(VyrQelTopEdge* edge, double* polyline, int count,
                                                 int insertedPerEnd, int firstCadNode, int lastCadNode,
                                                 double startGap, double endGap, int locateMode, double scaleFactor,
                                                 double minimumGap, int strict);

  // CAD links.
  VyrEdge* GetOverlappingVyrEdge() const;
  HRESULT GetGeometries(double abscissa, VyrQelList<VyrQelTopGeometryData>& records) const;

  // Angles between the faces and the material; radians unless said.
  HRESULT GetAngleBetweenFaces(int samples, double& minimum, double& maximum, double& mean, double displacement,
                               unsigned char direction, double* fromAbscissa, double* toAbscissa,
                               unsigned char debug) const;
  // The share of the edge along which the normals of the two faces make more than thresholdDegrees.
  HRESULT GetAngleBetweenNormals(int samples, double displacement, double thresholdDegrees, double& ratio,
                                 VyrRawColldouble*& angles, double* fromAbscissa, double* toAbscissa,
                                 unsigned char debug) const;
  HRESULT GetInnerAngleBetweenFaces(double& minimum, double& maximum, double& mean) const;
  // In degrees.
  HRESULT GetFacesAngleBetweenMatDir(int samples, double distance, double* fromAbscissa, double* toAbscissa,
                                     double& minimum, double& maximum, double& mean) const;
  // The mean angle of the polyline between two abscissas, in degrees (180 is straight).
  int Get3DAngle(double fromAbscissa, double toAbscissa, double& angle) const;
  double GetAngleAround(VyrQelTopVertex* vertex, double tolerance) const;
  double GetAngleOnTess(double abscissa, double halfWidth, unsigned char wide) const;
  double GetTurningAngleUseGeom(double minimumSquaredDistance) const;

  // Predicates, cut checks and reports.
  unsigned char IsMicroEdge(double size, double referenceLength);
  // Whether edge may be cut at ratio, or one of its vertices (handed back) should serve instead.
  static short IsCutEdgeOrBetterPossible(VyrQelTopEdge* edge, double ratio, double tolerance,
                                         VyrQelTopVertex*& vertex);
  unsigned char IsInCrack() const;
  unsigned char IsInCleanedHole() const;
  unsigned char IsFiltered() const;
  int IsActivable();
  VyrQelTopFaceContour* IsInHoleContour(unsigned char strict) const;
  VyrQelTopFaceContour* IsAFaceContour() const;
  VyrQelTopFaceContour* GetHoleContourContaining() const;
  VyrQelTopDomainContour* IsInCircularContour() const;
  VyrQelTopDomainContour* IsMonoContour() const;
  short IsMonoDomain() const;
  // The end vertex within distance of abscissa, which moves onto it.
  VyrQelTopVertex* IsClosedToVertex(double& abscissa, double distance);
  VyrQelTopVertex* SearchNearestInternalVertex(double abscissa, double& distance, double* point,
                                               double& nearestAbscissa) const;
  VyrQelTopVertex* SearchNearestInternalVertex(VyrQelTopVertex* vertex, double& distance, double* point,
                                               double& nearestAbscissa) const;
  std::uint64_t GetColorAttributes() const;
  void StoreDomainPartitionsInSource(VyrQelStListOfPartitions& partitions);

  // Iterators, deleted by the caller; null when they cannot be allocated.
  VyrQelTopBoundaryIterator* CreateTopBoundaryIterator(int filter) const;
  VyrQelTopBoundedIterator* CreateTopBoundedIterator(VyrQelTopologicalDimension dimension,
                                                     VyrQelTopologicalObject* context) const;

  // The selection interface answers the edge itself.
  VyrQelTopEdge* GetSelectedTopEdge() { return this; }

protected:
  VyrQelTopEdge(VyrQelTopEdge* next, VyrQelTopManager* manager, int initialStatus, VyrQelTopVertex* start,
                VyrQelTopVertex* end);
  // Detaches the remaining uses and releases the owned lists.
  ~VyrQelTopEdge() override;

  HRESULT GetEdgeUse(VyrQelTopologicalObject* object, VyrQelTopEdgeUse*& first, VyrQelTopEdgeUse*& second,
                     short& firstOrientation, short& secondOrientation) const;
  HRESULT GetConnectedContours(VyrQelListOfTopologicalObject& contours, int filter) const;
  HRESULT GetConnectedDomains(VyrQelListOfTopologicalObject& domains, int filter) const;
  HRESULT GetConnectedRegions(VyrQelListOfTopologicalObject& regions, int filter) const;
  HRESULT GetConnectedVolumes(VyrQelListOfTopologicalObject& volumes, int filter) const;
  HRESULT GetCommonVertex(const VyrQelTopEdge* other, VyrQelTopVertex*& first, VyrQelTopVertex*& second) const;
  short GetCommonContour(const VyrQelTopEdge* other, VyrQelListOfTopologicalObject& contours) const;
  HRESULT GetCommonDomain(const VyrQelTopEdge* other, VyrQelListOfTopologicalObject& domains) const;
  HRESULT GetCommonDomain(const VyrQelTopVertex* other, VyrQelListOfTopologicalObject& domains) const;

  // The material angle sampled on the tessellation, and on the geometry at ratio.
  HRESULT GetMaterialAngleOnTess(int samples, double& minimum, double& maximum, double& mean,
                                 VyrQelTopologicalObject* object) const;
  HRESULT GetMaterialAngleOnGeom(int samples, double& minimum, double& maximum, double& mean,
                                 VyrQelTopologicalObject* object) const;
  HRESULT GetMaterialAngleOnGeom(double ratio, double& angle, VyrQelTopologicalObject* object) const;
  HRESULT GetMaterialAngleOnGeom(double ratio, VyrQelTopEdgeUse* first, VyrQelTopEdgeUse* second, short orientation,
                                 VyrQelTopologicalObject* object, double& angle) const;
  // The material angle sampled on the geometry where a CAD edge lies under every sample, else on the
  // tessellation: the answer of the edges that lie over other edges.
  HRESULT GetMaterialAngleGeometryFirst(int samples, double& minimum, double& maximum, double& mean,
                                        VyrQelTopologicalObject* object) const;

private:
  HRESULT GetProjectedDirOnTess(double ratio, double step, double* direction, VyrQelTessFace* tessFace,
                                double* result) const;
  unsigned char IsInCrackToVisualize() const;
  void DumpGeometricInfo() const;

  VyrQelTopEdgeUse* _FirstUse = nullptr;  // the chain holds one reference on each use
  std::unique_ptr<VyrQelListOfTopologicalObject> _ExternalLinks;  // unique; one reference on each
  std::unique_ptr<VyrQelListOfTopologicalObject> _ParentEdges;
  std::unique_ptr<VyrQelListOfTopologicalObject> _ChildEdges;  // unique
  std::uint16_t _ConnexComponent = 0;
  VyrQelTessCurve* _CurveOnSupport = nullptr;  // one reference; the edge is its owner
};
