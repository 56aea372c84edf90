// The tessellated meshing support of a body: the triangle mesh on which every mesher locates, moves
// and projects points.
//
// It owns its tess faces (one per CAD face, and those that repairs create) and holds one reference on
// each tess curve (one per CAD edge). Faces are stitched: triangles of neighbouring faces are linked
// across shared mesh edges and all copies of one point carry one global node number. A support is
// built once: construct, SetSupport, SetParameters, then repairs and SuppressFace, then UpdateEdges;
// from then on the meshers only read it, except for the current-face stamps and the path work store,
// which every displacement and path overwrites. One thread at a time.
//
// Searches honour the current faces: a face takes part only while its stamp equals the support's.
// Location searches answer the distance found, or DBL_MAX when they find nothing. Broken invariants
// (a null face or cell where one is required) are fatal; refused calls return E_FAIL and change
// nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "VyrQelTessCoordinates.h"
#include "VyrQelTessTriangleEdge.h"
#include "VyrResult.h"
#include "VyrWdnScaleCategory.h"

class VyrBody;
class VyrCell;
class VyrCrvLimits;
class VyrCrvParam;
class VyrCurve;
class VyrEdge;
class VyrFace;
class VyrGeoFactory;
class VyrIQelMeshPart;
class VyrIQelTessProvider;
class VyrMathBox;
class VyrMathPoint;
class VyrMathTransformation;
class VyrQel2DPointOnSupport;
class VyrQelGrid;
class VyrQelPath;
class VyrQelTessContourTours;
class VyrQelTessFaceGrids;
class VyrQelTessKeptTours;
class VyrQelSupportDefinition;
class VyrQelTessBoundaryEdge;
class VyrQelTessCurve;
class VyrQelTessCurveSol;
class VyrQelTessFace;
class VyrSoftwareConfiguration;
class VyrSurface;
class VyrSurLimits;
class VyrSurParam;
class VyrVertex;
struct VyrQelTessNode;
struct VyrQelTessTriangle;
struct VyrQelUV;

// How far a support is built.
enum class VyrQelTessBuildState : std::int32_t
{
  Empty = -1,
  Defined = 0,   // the support definition is set
  Built = 1,     // SetParameters ran (also after a failed build); faces may still be suppressed
  Finished = 2,  // the curves were updated by UpdateEdges, or a support of edges was initialised
};

// The kind of map from the body's frame to the global frame.
enum class VyrQelTessTransformationType : std::int16_t
{
  Identity = 1,
  Translation = 2,
  General = 3,
};

// Search modes of GetLocalCoordinates.
enum class VyrQelTessSearchMode : int
{
  Full = 0,          // walk, boundary tour and, when still not found, exhaustive search
  FullOnInternal = 1,  // as Full, the exhaustive search only when the walk ended between two faces
  Walk = 2,
  Exhaustive = 3,
};

// Where the projection of a point falls on a triangle: 0 inside, 1 to 3 on side 0 to 2, -1 to -3 at
// node 0 to 2 (after clamping).
enum class VyrQelTessPosition : int
{
  NodeTwo = -3,
  NodeOne = -2,
  NodeZero = -1,
  Inside = 0,
  SideZero = 1,
  SideOne = 2,
  SideTwo = 3,
};

// Results of the repairs.
enum class VyrQelTessRepair : int
{
  Done = 0,
  Failed = 1,
  NotFound = 2,     // no boundary at the given place
  InvalidData = 3,  // reported on the developer log
};

class VyrQelTessSupport
{
public:
  // The work record of one input point of a curve projection.
  struct VyrQelProjectCurve
  {
    double projection[3];
    VyrQelTessCoordinates location;
    std::int16_t boundary;  // the boundary code of the point
    std::int16_t validity;  // 1 within the allowed distance and not beyond the boundary, -1 otherwise
  };

  VyrQelTessSupport();
  virtual ~VyrQelTessSupport();

  VyrQelTessSupport(const VyrQelTessSupport&) = delete;
  VyrQelTessSupport& operator=(const VyrQelTessSupport&) = delete;

  // -- Lookups of outside mesh entities; only a support built from a mesh answers them ------------
  virtual HRESULT LocateOnSupport(void* handle, VyrQel2DPointOnSupport*& point);
  virtual HRESULT LocateTessNode(void* handle, int& index);
  virtual VyrQelTessNode* GetTessNode(void* handle);
  virtual VyrQelTessTriangle* GetTessTri(void* handle, int& index);
  virtual int IsOutsideGeometry();

  // -- Building ------------------------------------------------------------------------------------
  // Keeps the definition (one reference) and builds the transformation of its path. E_FAIL for a null
  // definition or when a definition is already set.
  HRESULT SetSupport(VyrQelSupportDefinition* definition);
  // Tessellates the body, repairs and stitches the faces. Runs only once a definition is set and
  // ends in state Built even when it fails; a failure of the tessellation registers the user error
  // "SurfaceMeshERR_0006" on the body's object. Lengths in model units, the angle in radians.
  HRESULT SetParameters(double offset, double sag, double repairTolerance, int curvatureOption,
                        double maximumStep, double angle);
  // Links triangles across faces; traces only when verbose.
  HRESULT MergeEdges(int verbose);
  // Removes a tess face from the support (state Built only; fatal otherwise), leaving a null entry.
  void SuppressFace(VyrQelTessFace* face);
  // Turns the curves of CAD edges into curves on triangles; Built to Finished, nothing otherwise.
  void UpdateEdges();
  // Writes the support as "TR3" elements of a mesh part; a null part is fatal.
  void StoreAsMesh(VyrIQelMeshPart* meshPart);
  // Creates the grid over all triangles (none when no face has a triangle). S_OK also when creating
  // it failed; E_FAIL when the support has no box.
  HRESULT CreateGrid();
  void SetGridActive();

  // Called by the tessellation provider while SetParameters runs.
  void SetTessSizes(int faces, int curves);
  void AddFaces(int count);
  void AddTessFace(VyrQelTessFace* face);
  void AddTessCurve(VyrQelTessCurve* curve);

  // -- What the support holds ------------------------------------------------------------------------
  VyrQelSupportDefinition* GetSupportDefinition() const { return _definition; }
  VyrQelTessFace** GetAllFaces(int& count) const;
  VyrQelTessCurve** GetAllCurves(int& count) const;
  // The tess face of a CAD face; traces and answers null when it has none. A null face is fatal.
  VyrQelTessFace* GetTessFace(VyrFace* face) const;
  // The tess curve of a CAD edge, or null.
  VyrQelTessCurve* GetTessCurve(VyrEdge* edge) const;
  // The owner of the tess curve (edges) or tess face (other cells) of a cell. A null cell is fatal.
  void* GetOwner(VyrCell* cell) const;
  void FreeOwners();
  // The cell's index in the faces or curves array; -3 for a null cell, -2 without one.
  int GetPosition(VyrCell* cell) const;

  VyrQelTessBuildState GetBuildState() const { return _buildState; }
  double GetSag2() const { return _sag2; }
  void SetSag2(double sag2) { _sag2 = sag2; }
  double GetDiscretisationSag() const;
  double GetRepairTolerance2() const { return _repairTolerance2; }
  double GetOffset() const { return _offset; }
  int GetNumberOfNodes() const { return _numberOfNodes; }
  int GetNbTriangles() const { return _numberOfTriangles; }
  int GetBoundarySize() const { return _boundarySize; }
  int GetCurvatureComputation() const { return _curvatureComputation; }
  void SetCurvatureComputation(int on) { _curvatureComputation = on; }
  bool IsExactTopology() const { return _exactTopology != 0; }
  VyrWdnScaleCategory GetScale() const { return _scaleCategory; }
  double GetScaleFactor() const;
  // The resolution of the body's geometric factory; -1 without definition, body or factory.
  double GetGeometricResolution() const;
  // The body genus, computed on first demand, and whether the body has exact topology.
  int GetBodyGenus(unsigned char& exactTopology);
  int GetAttributeKey() const { return _attributeKey; }

  const VyrMathTransformation* GetTransformation() const { return _transformation; }
  const VyrMathTransformation* GetTransformationInverse() const { return _inverse; }
  // c0 to c11: (x, y, z) maps to (c0 x + c3 y + c6 z + c9, c1 x + c4 y + c7 z + c10, c2 x + c5 y + c8 z + c11).
  const double* GetTransformationCoefficients() const { return _coefficients; }
  VyrQelTessTransformationType GetTransformationType() const { return _transformationType; }
  bool IsTransformationIndirect() const { return _indirect != 0; }

  VyrQelGrid* GetGrid() const { return _grid; }
  bool IsGridActive() const { return _gridActive != 0; }
  void SetGridNotActive() { _gridActive = 0; }

  // -- Current faces -----------------------------------------------------------------------------------
  std::uint32_t GetState() const { return _stamp; }
  // Every face not switched off becomes current.
  void SetAllCurrentFaces();
  // Exactly the given non-null faces become current (a switched-off face is switched on this way).
  void SetCurrentFaces(int count, VyrQelTessFace* const* faces);
  // Off switches the face off (stamp 0); on gives it the current stamp. A null face is fatal.
  void SetFaceActivity(VyrQelTessFace* face, int on);
  // Counts the changes of the stamp and of the faces' stamps: while it stays, the same faces are
  // current. Every write of a stamp notes one.
  std::uint64_t GetCurrentFacesChanges() const { return _currentFacesChanges; }
  void NoteCurrentFacesChange() { ++_currentFacesChanges; }

  // -- Distances to CAD cells, box and genus ------------------------------------------------------------
  // On entry the closest point is (0, 0, 0) and the distance the largest double, which a failed query
  // keeps. A path brings the CAD cell into the global frame; without one the support's own
  // transformation does.
  HRESULT DistancePointCurve(const VyrMathPoint& point, VyrEdge* edge, VyrQelPath* path,
                             double closest[3], double& distance, double* option = nullptr,
                             VyrCrvParam* initial = nullptr, VyrCrvLimits* limits = nullptr,
                             double* parameter = nullptr) const;
  HRESULT DistancePointEdge(const VyrMathPoint& point, VyrEdge* edge, VyrQelPath* path,
                            double closest[3], double& distance, double* tolerance = nullptr,
                            double* parameter = nullptr) const;
  HRESULT DistancePointSurface(const VyrMathPoint& point, VyrSurface* surface, double closest[3],
                               double& distance, double* option = nullptr,
                               VyrSurParam* initial = nullptr, VyrSurLimits* limits = nullptr,
                               VyrQelUV* parameters = nullptr) const;
  HRESULT DistancePointVertex(const VyrMathPoint& point, VyrVertex* vertex, VyrQelPath* path,
                              double closest[3], double& distance) const;
  HRESULT DistanceCurveCurve(VyrCurve* curve1, VyrCurve* curve2, VyrQelPath* path1,
                             VyrQelPath* path2, double closest1[3], double closest2[3],
                             double& distance, double* option = nullptr,
                             VyrCrvLimits* limits1 = nullptr, VyrCrvLimits* limits2 = nullptr) const;
  // The box of the nodes of all faces, or of the current ones only. The box of all faces is kept
  // for the revision it was computed at (without faces, the box of the curves' points is not).
  VyrMathBox Get3DBoundingBox(short onlyCurrent) const;
  // The genus of the surface made by the current faces among those given; -1 without faces or when
  // none of them is current with triangles. Kept for the revision, the face list and which of its
  // faces were current.
  int GetGenus(int count, VyrQelTessFace** faces) const;

  // -- Revision ------------------------------------------------------------------------------------
  // Counts the changes of what the support holds: its faces, their nodes' coordinates and numbers,
  // their triangles' corners. The support's and the faces' own operations note their changes;
  // whoever else writes a node or a triangle's corners calls NoteChange once done (or the face's
  // NoteChange or ReleaseSideLookup).
  std::uint64_t GetRevision() const { return _revision; }
  void NoteChange() { ++_revision; }
  // Checking mode: every kept box, genus or contour tour answered is also computed afresh, and the
  // answers checked and those that differ are counted (the fresh one is then returned).
  static void SetKeptAnswersChecked(bool checked);
  static long GetKeptAnswersChecked();
  static long GetKeptAnswerMismatches();

  // -- Location ------------------------------------------------------------------------------------
  // Recomputes a located point's local coordinates on its triangle from its coordinates.
  HRESULT ComputePositionOnTriangle(VyrQel2DPointOnSupport* point) const;
  // Moves a location onto a triangle of a current face around it.
  void FindAllowablePosition(VyrQelTessCoordinates* location) const;
  // The first triangle of the free boundary near a point, or null.
  VyrQelTessTriangle* GetBoundaryTriangle(const double p[3]);
  // Searches within radius of p for a location closer than the given one.
  HRESULT FindCloserPosition(double p[3], double radius, double acceptance, int mode,
                             VyrQelTessCoordinates& location);
  // The solid angle at a node, in radians, or -1.
  static double GetSolidAngle(VyrQelTessNode* node, VyrQelTessTriangle* first);

  // -- Projection of CAD cells and curves -------------------------------------------------------------
  // A new point at the vertex's projection (the caller deletes it), or null.
  VyrQel2DPointOnSupport* Project(VyrQelPath* path, VyrVertex* vertex, double maxDistance);
  // The solution curves of an edge or a curve projected on the current faces (the caller deletes
  // them), or null when nothing projects.
  VyrQelTessCurveSol* Project(VyrQelPath* path, VyrEdge* edge, double maxDistance, double tolerance,
                              int mode);
  VyrQelTessCurveSol* Project(VyrQelTessCurve* curve, double maxDistance, double tolerance, int mode,
                              int check);

  // -- Repair ------------------------------------------------------------------------------------------
  // Fill a hole with a new tess face (state Built). Results are VyrQelTessRepair values.
  int FillHole(int nbEdges, VyrEdge** edges, short* orientations, int sewMode, VyrQelTessFace*& face);
  VyrQelTessFace* FillHole(int nbPoints, const double* points, int corners[2]);
  int FillZip(const double point[3], VyrQelTessFace*& face, int extraNodes);
  int FillHoleBetweenBoundaries(VyrQelTessTriangleEdge& first, VyrQelTessTriangleEdge& second,
                                VyrQelTessFace*& face, int extraNodes);
  VyrQelTessFace* CreateEmptyTessFace();
  // The area enclosed by the curves taken in order, each forwards or backwards; null curves skipped.
  static double ComputeHoleSurface(int nbCurves, VyrQelTessCurve** curves, short* orientations);

protected:
  friend class VyrQel0DPointOnSupport;
  friend class VyrQel1DPointOnSupport;
  friend class VyrQel2DPointOnSupport;
  friend class VyrQelTessBoundaryEdge;
  friend class VyrQelTessCurve;
  friend class VyrQelTessCurveServices;
  friend class VyrQelFullAssociativity;
  friend class VyrQelTessMPSupport;
  class PathWalk;  // the steps of ComputePathInternal, over the state they share

  // -- Building ----------------------------------------------------------------------------------------
  void BuildTransformation(VyrQelPath* path);
  void ComputeBodyGenus(int& genus, unsigned char& exactTopology);
  HRESULT MergeNodes();
  bool SetActiveGridForPolyhedralBody(int minimumGenus);
  int CountFreeSides() const;
  int CountUsedNodes() const;
  // Path work store: appends a location, growing the store first; 1 when it stays full.
  int AddPoint(VyrQelTessTriangle* triangle, double u, double v);
  void ExtendPoints();
  // The capacity the store grows to from `capacity`: four times it and 100 more, or 536870910 when
  // that, or four times that, passes the largest int (a store already that large or larger stays full).
  static int NextPathCapacity(int capacity);

  // -- Location ----------------------------------------------------------------------------------------
  int ComputePositionOnTriangle(const double p[3], VyrQelTessTriangle* triangle, double weights[3]) const;
  void GetGlobalCoordinates(const VyrQelTessCoordinates* location, double xyz[3]) const;
  // The point of the triangle nearest p, taken as the best location (with its point in `projection`)
  // when its squared distance is below `best`, which it then becomes; true when it was taken.
  bool TakeNearerOnTriangle(const double p[3], VyrQelTessTriangle* triangle, double& best,
                            VyrQelTessCoordinates* location, double projection[3]) const;
  // The squared distance from p to the point of the triangle nearest it, that point at `at` with its
  // coordinates in `q`.
  double NearestOnTriangle(const double p[3], VyrQelTessTriangle* triangle, VyrQelTessCoordinates& at,
                           double q[3]) const;
  // Squared distance from p to side number 1 to 3 of the triangle.
  double ComputeEdgeDistance(const double p[3], VyrQelTessTriangle* triangle, int sideNumber) const;
  void ComputeLocalCoordinates(const double p[3], VyrQelTessCoordinates* location) const;
  double GetLocalCoordinates(const double p[3], VyrQelTessCoordinates* location, VyrQelTessFace* face,
                             int mode, double projection[3], int adjust);
  double GetLocalCoordinates(const double p[3], VyrQelTessFace* face, VyrQelGrid* grid,
                             VyrQelTessCoordinates* location, double projection[3]);
  void SetActiveFace(VyrQelTessFace* face);
  void ResetActiveFace();
  VyrQelTessTriangle* GetInitialTriangle(VyrQelTessFace* face) const;
  unsigned char IsOnInternalEdge(const VyrQelTessCoordinates* location) const;
  VyrQelTessTriangle* GetNextTriangleOnBoundary(VyrQelTessTriangle* triangle, int sideNumber,
                                                int& nextSideNumber, int direction, int* unused) const;
  VyrQelTessTriangle* GetPositionOnBoundary(const VyrQelTessCoordinates* location,
                                            int& sideNumber) const;
  HRESULT FindCloserPositionOnFace(double p[3], VyrQelTessFace* face, double acceptance,
                                   double& best, VyrQelTessCoordinates& location);
  // The contours toured on the faces current now, kept until the support, its rings or which of its
  // faces are current change.
  VyrQelTessContourTours& ToursOfCurrentFaces();
  // The grids of the faces' triangles for the full search, kept until the support changes.
  VyrQelTessFaceGrids& GridsOfFaces();
  // The first free side of the start's contour after the free side, nearer to p than the bound (a
  // squared distance), walked side after side; null when none is.
  VyrQelTessTriangle* WalkTourForNearerSide(const double p[3], VyrQelTessTriangle* start, int freeSide,
                                            double bound) const;

  // -- Displacement and paths ------------------------------------------------------------------------
  double Displace(VyrQelTessCoordinates* location, const double vector[3], double distance, int mode);
  int ComputePath(const VyrQelTessCoordinates* start, const VyrQelTessCoordinates* end, int& count,
                  VyrQelTessCoordinates*& points, double* length);
  int ComputePathInternal(const VyrQelTessCoordinates* start, double* startPoint,
                          const VyrQelTessCoordinates* end, double* endPoint, double* length, int mode,
                          int passedOn, double scale);
  int PositionBetween(const VyrQelTessCoordinates* a, const VyrQelTessCoordinates* b, double ratio,
                      VyrQelTessCoordinates* result);
  // The largest distance of the inner points of the last path from its chord.
  double GetSag();

  // -- Directional projection ----------------------------------------------------------------------------
  double GetDirProjCoordinates(const double p[3], double direction[3], double reach,
                               VyrQelTessCoordinates* location, double projection[3]);
  double GetDirProjCoordinates(const double p[3], double direction[3], double reach, VyrQelGrid* grid,
                               VyrQelTessCoordinates* location, double projection[3]);
  double GetLocalDirCoordinates(const double p[3], double vector[3], double tolerance,
                                VyrQelTessCoordinates* location, double projection[3]);
  int ComputeProjectionDirections(int n, double* points, double length, double*& directions);

  // -- Normals and refinement ------------------------------------------------------------------------
  void EvalNormal(const VyrQelTessCoordinates& location, double n[3]) const;
  void AdjustLocalCoordinates(const double p[3], VyrQelTessCoordinates* location, double projection[3]);
  double Cost(double s, const double a[3], const double da[3], const double b[3], const double db[3]);

  // -- Triangle choice at an edge or node ---------------------------------------------------------------
  double ComputeAngleWithTriangleOnEdge(const double d[3], VyrQelTessTriangle* triangle, int sideNumber,
                                        int& sense, int unused) const;
  double ComputeAngleWithTriangleOnNode(const double d[3], VyrQelTessTriangle* triangle, int nodeNumber,
                                        int& sense, int unused) const;
  double GetBestTriangleOnEdge(const double d[3], VyrQelTessTriangle* triangle, int sideNumber,
                               VyrQelTessTriangle*& best, int& bestSideNumber) const;
  int FindBestTriangleAroundEdge(VyrQelTessCoordinates* location, int side, const double target[3],
                                 int unused) const;
  int FindBestTriangleAroundNode(VyrQelTessCoordinates* location, int node, const double target[3],
                                 int unused) const;
  int FindBetterPosition(VyrQelTessCoordinates* location, const double target[3], int mode) const;

  // -- Projection of curves --------------------------------------------------------------------------------
  int UnitProject(VyrQelTessCurveSol* solutions, int& count, double* points, double* directions,
                  double maxDistance, double tolerance, int mode, int check);
  int GetPositionOnBoundary(const double p[3], const double* unused, VyrQelTessCoordinates* location,
                            double tolerance) const;
  void GetPreciseIntersection(int first, int& index, int stop, int step, double*& points,
                              VyrQelProjectCurve* work);
  VyrQelTessCurve* GetProjectedCurve(double tolerance);

  // -- Repair ---------------------------------------------------------------------------------------------
  int FillHoleBoundary(VyrQelTessBoundaryEdge* start, VyrQelTessFace*& face, int sewMode,
                       int createTriangles, int extraNodes);
  int IsValidSew(VyrQelTessBoundaryEdge*& edge, int& count);
  int IsValidTriangle(VyrQelTessBoundaryEdge* edge, int level);
  int CanSuppressEdge(VyrQelTessBoundaryEdge*& start, int& count, int mode);
  int FindHole(int nbEdges, VyrEdge** edges, VyrQelTessFace*& face);
  int FindHole(int nbEdges, VyrEdge** edges, short* orientations, VyrQelTessBoundaryEdge*& ring);
  // The fill by points between two corners: a bridge of two triangles across the gap between their
  // boundary positions, then the loop it leaves.
  VyrQelTessFace* FillHoleByCorners(int nbPoints, const double* points, const int corners[2]);
  void ComputeTriangleParams(VyrQelTessBoundaryEdge* edge);
  void ComputeNormal(VyrQelTessBoundaryEdge* start);
  VyrQelTessBoundaryEdge* SplitEdge(VyrQelTessBoundaryEdge* edge, double distance,
                                    VyrQelTessBoundaryEdge* other);
  int CondenseNodes(VyrQelTessBoundaryEdge* edge1, VyrQelTessBoundaryEdge* edge2);

  // The datum that a cell carries under the attribute key, or -1 without one.
  int GetDatum(VyrCell* cell) const;
  void SetDatum(VyrCell* cell, int index);
  void RemoveDatum(VyrCell* cell);
  void Reset();

  double _sag2 = 0.0;
  double _repairTolerance2 = 0.0;
  double _coefficients[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  double _offset = 0.0;
  VyrQelSupportDefinition* _definition = nullptr;
  VyrQelTessFace* _activeFace = nullptr;
  VyrQelTessFace** _faces = nullptr;
  VyrQelTessCurve** _curves = nullptr;
  int* _nodeMergeMap = nullptr;
  int* _firstNodes = nullptr;
  VyrGeoFactory* _factory = nullptr;
  VyrSoftwareConfiguration* _configuration = nullptr;
  VyrMathTransformation* _transformation = nullptr;
  VyrMathTransformation* _inverse = nullptr;
  VyrQelTessCoordinates* _pathLocations = nullptr;
  float (*_pathCoordinates)[3] = nullptr;
  VyrQelTessTriangle** _pathTriangles = nullptr;
  VyrIQelTessProvider* _provider = nullptr;
  VyrQelGrid* _grid = nullptr;
  VyrQelTessBuildState _buildState = VyrQelTessBuildState::Empty;
  std::uint32_t _stamp = 2;
  std::uint32_t _savedStamp = 0;
  int _attributeKey = 0;
  int _numberOfFaces = 0;
  int _numberOfCurves = 0;
  int _facesCapacity = 0;
  int _numberOfNodes = 0;
  int _numberOfTriangles = 0;
  int _boundarySize = 0;
  int _genus = -1;
  int _curvatureComputation = 0;
  unsigned char _exactTopology = 0;
  unsigned char _gridActive = 0;
  int _numberOfPathPoints = 0;
  int _pathCapacity = 0;
  VyrQelTessTransformationType _transformationType = VyrQelTessTransformationType::Identity;
  std::int16_t _repair = 0;
  unsigned char _indirect = 0;
  VyrWdnScaleCategory _scaleCategory;
  int _curvesCapacity = 0;  // size of the curves array (implementation bookkeeping)

  // The answers kept for one revision (implementation bookkeeping): the box of all faces as its
  // extremes, and the genus of each face list asked, with which of its faces were current.
  struct KeptGenus
  {
    std::vector<const VyrQelTessFace*> faces;
    std::vector<bool> current;
    int genus = -1;
  };
  VyrMathBox ComputeBoundingBox(short onlyCurrent, bool& anyFace) const;
  int ComputeGenus(int count, VyrQelTessFace** faces) const;
  std::uint64_t _revision = 0;
  std::uint64_t _currentFacesChanges = 0;
  mutable bool _boxKept = false;
  mutable std::uint64_t _boxRevision = 0;
  mutable double _boxExtremes[6] = {0, 0, 0, 0, 0, 0};  // minimum x, y, z, then maximum x, y, z
  mutable std::uint64_t _generaRevision = 0;
  mutable std::vector<KeptGenus> _genera;
  std::unique_ptr<VyrQelTessKeptTours> _keptTours;
  std::unique_ptr<VyrQelTessFaceGrids> _keptGrids;
  std::uint64_t _keptGridsRevision = 0;
  // Checking mode (SetKeptAnswersChecked): whether it is on, and the count of one kept answer
  // checked against a fresh one; true when they differ.
  static bool KeptAnswersAreChecked();
  static bool KeptAnswerDiffers(bool differs);
};
