// Meshes one face partition from the tessellation under it: the triangles of the partition's tess
// faces are copied into the partition as studio nodes and "TR3" faces, then joined to the boundary
// mesh of the surrounding edges. The join is first tried node for node (`MatchMeshWithBoundary`);
// when that cannot be done, the triangles near the boundary are peeled off layer by layer until the
// rest no longer touches it, the free border left is refined to the size, and the ring between the
// boundary and the rest (the buffer area) is filled with triangles by the advancing front.
//
// The static members are the boundary operations that every generator meshing inside a prepared
// border shares: 0D and 1D meshing of the boundary, the preparation of a local boundary mesh with
// a refinement retry, support-grid activation and the clean-ups that keep only the wanted faces.
//
// Results are small integers: 0 success, 1 bad input or a failed step (see each operation).
// One object meshes one partition in one call; it borrows the support, the partition and the
// studio and owns its two grids.
#pragma once

#include "VyrQelStListOfObjects.h"

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class VyrIQelBoundaryMesh;
class VyrIQelStPartition;
class VyrIQelStudio;
class VyrQelGrid;
class VyrQelPointOnSupport;
class VyrQelStEdge;
class VyrQelStNode;
class VyrQelStObject;
class VyrQelStudioBoundaryMesh;
class VyrQelTessCurve;
class VyrQelTessSupport;
class VyrQelTessSurface;

class VyrQelStTessMesher
{
public:
  VyrQelStTessMesher();
  virtual ~VyrQelStTessMesher();
  VyrQelStTessMesher(const VyrQelStTessMesher&) = delete;
  VyrQelStTessMesher& operator=(const VyrQelStTessMesher&) = delete;

  // The boundary mesh is already computed for the partition it names, which is the one meshed.
  // 0 on success (even when the mesh state ends below complete: only the trace says so), 1 for bad
  // input or a failed step, -1 when the join finds no partition or studio.
  int Mesh(VyrIQelBoundaryMesh* boundary, double size);
  // 1 (the default) keeps what a failed `Mesh` built; 0 empties the partition on failure.
  void SetKeepOnFailure(int keep) { _keepOnFailure = keep; }
  int GetKeepOnFailure() const { return _keepOnFailure; }

  // The steps of `Mesh`, public for the generators and the tests that run them one by one.
  int ConnectMeshWithBoundary(VyrIQelBoundaryMesh* boundary);
  int ComputeAndRemoveIntersectionWithBoundaryMesh(VyrIQelBoundaryMesh* boundary);
  // Peels one layer of faces off the free border; never removes a node of the boundary mesh.
  // `removed` (may be null) receives the number of faces that went.
  int RemoveNLayers(VyrIQelBoundaryMesh* boundary, int* removed = nullptr);
  // The triangles of the partition that touch the boundary, each once.
  int ComputeIntersectionWithBoundaryMesh(VyrIQelBoundaryMesh* boundary, VyrQelStListOfObjects& faces);
  // Splits the free border's edges of at least twice the size into edges of about the size.
  int SplitBoundaryEdges();
  // The border of the buffer area: the boundary mesh's contours, then the free contours of the
  // copied triangles reversed, so that they bound the area as holes.
  int CreateBoundaryMesh(VyrIQelBoundaryMesh* boundary, VyrQelStudioBoundaryMesh* buffer);
  int MeshBufferArea(VyrQelStudioBoundaryMesh* buffer);
  // 0 matched; 2 not attempted or undone (the plain copied tessellation is back); 1 failed and
  // not undone.
  int MatchMeshWithBoundary(VyrIQelBoundaryMesh* boundary);
  int CreateGrids(VyrQelTessSurface* geometry);
  int CopyTessellation();
  int GetAndCheckOffsetFaces();

  // The operations of the matching on the triangles of the partition. Each answers 0 (done) or 1,
  // except the two checks, which answer 1 (allowed) or 0 (refused).
  // Every triangle around `old` is made again on `replacement`; then `old` goes.
  int ReplaceNode(VyrQelStNode* old, VyrQelStNode* replacement);
  // The one triangle (o, p, q) on the edge (p, q) becomes (o, p, node) and (o, node, q).
  int SplitEdgeAtNode(VyrQelStEdge* edge, VyrQelStNode* node);
  // The nodes become one node at the middle of the first and the last, and one triangle closes the
  // gap between it and the boundary side (a, b).
  int CollapseNodes(const std::vector<VyrQelStNode*>& nodes, VyrQelStNode* a, VyrQelStNode* b);
  // Whether x may move onto t without making a non-manifold edge or turning a triangle over;
  // `inner` names the inner node of the one triangle on (x, t) when it has no free edge.
  int CanMergeNodes(VyrQelStNode* x, VyrQelStNode* t, VyrQelStNode*& inner);
  // Whether the node may go to the position: the worst pair of normals around it stays above 0.4
  // and gets no worse; `angle` is that pair's angle after the move, in degrees.
  int CheckNodeMove(VyrQelStNode* node, const double position[3], double& angle);
  // The free contours of the faces; two contours that share exactly one node are one contour.
  static int ComputeContourGroups(VyrIQelStPartition* partition, const VyrQelStListOfObjects& faces,
                                  std::vector<std::vector<VyrQelStNode*>>& contours);
  // normalize(normalize(p1 - p0) x normalize(p2 - p0)).
  static void ComputeNormal(const double p0[3], const double p1[3], const double p2[3], double normal[3]);

  const VyrQelStListOfObjects& GetOffsetFaces() const { return _offsetFaces; }
  VyrQelGrid* GetFaceGrid() const { return _faceGrid.get(); }
  VyrQelGrid* GetTriangleGrid() const { return _triangleGrid.get(); }

  // ---- Boundary operations of the surface generators -------------------------------------------
  // A partition already complete is left alone (0). `reset` first resets its attributes.
  static int MeshVertexPartition(VyrIQelStPartition* vertex, int reset);
  // At least 4 edges on a closed edge, 1 on an open one; the sag law when the studio is simplex-only
  // and its size map imposes sizes, else the isometric distribution at `size`.
  static int MeshEdgePartition(VyrIQelStPartition* edge, double size, int reset);
  // Every bounding edge by its own active spec, or here when it has none or that one left it
  // empty; a failing spec execution is passed over.
  static int MeshBoundaryEdges(VyrIQelStPartition* face, double size);
  // Prepares `local` with the front left after the boundary zone (boundary layers and elements
  // imposed around holes); `kept` receives the faces that the caller keeps. With `alreadyMeshed`
  // the frozen faces go first and only the zone is meshed; otherwise the face gets an initial
  // triangle mesh, and with `allowRefinement` up to 8 retries halve the size of its free edges.
  // 0 when the partition ends with a mesh.
  static int PrepareBoundaryMesh(VyrIQelStPartition* face, VyrQelStudioBoundaryMesh*& local, double size,
                                 VyrQelStListOfObjects& kept, int alreadyMeshed, std::string specName,
                                 int allowRefinement);
  // The support's grid, activated first when the body has no exact topology; null may come out.
  static int GetSupportGrid(VyrIQelStPartition* face, VyrQelPointOnSupport* point, VyrQelGrid*& grid);
  // Keeps the largest connected set of faces and removes the faces that hang on a non-manifold edge
  // by two free edges, and the edges without face.
  static int KeepMainDomain(VyrIQelStPartition* face);
  static int RemoveFrozenFaces(VyrIQelStPartition* face);
  static int KeepOnlyFaces(VyrIQelStPartition* face, const VyrQelStListOfObjects& faces);

  // A contour of the matching: its nodes and the closed curve through them.
  struct Loop
  {
    std::vector<VyrQelStNode*> nodes;
    VyrQelTessCurve* curve = nullptr;  // one reference
  };

private:
  using NodeSet = std::unordered_set<VyrQelStNode*>;
  using Point = std::array<double, 3>;
  using Ring = std::vector<std::pair<VyrQelStNode*, double>>;

  int MatchContour(std::vector<VyrQelStNode*>& contour, const std::vector<VyrQelStNode*>& boundary,
                   const NodeSet& boundaryNodes, double scale);
  void MergeSide(std::vector<VyrQelStNode*>& side, VyrQelStNode* target, std::vector<VyrQelStNode*>& contour,
                 const NodeSet& boundaryNodes);
  int CheckManifold();
  void CollectRing(const std::vector<Loop>& boundary, const NodeSet& meshNodes, Ring& ring);
  void SmoothRing(const Ring& ring);
  void RepairOrientation(const Ring& ring, const NodeSet& meshNodes);
  bool SupportNormal(const Point& at, Point& normal);
  void MoveNode(VyrQelStNode* node, const double position[3]);
  void ReleaseGrids();
  // Enters a triangle in the face grid with the single-precision box of its nodes.
  void InsertInFaceGrid(VyrQelStObject* face);
  // Takes a face out of the face grid with the box it was entered with.
  void RemoveFromFaceGrid(VyrQelStObject* face);
  // The faces of the partition that are not offset faces.
  void GetOwnFaces(VyrQelStListOfObjects& faces);
  // The trace "... failed"/"... succeeded" of `Mesh`.
  void TraceEnd(int result, double cpu);

  VyrQelTessSupport* _support = nullptr;
  VyrIQelStPartition* _partition = nullptr;
  VyrIQelStudio* _studio = nullptr;
  std::unique_ptr<VyrQelGrid> _faceGrid;
  std::unique_ptr<VyrQelGrid> _triangleGrid;
  // The box each face of the face grid went in with; looked up only, never walked.
  std::unordered_map<VyrQelStObject*, std::array<float, 6>> _faceBoxes;
  VyrQelStListOfObjects _offsetFaces{10};
  double _size = 0.0;
  int _keepOnFailure = 1;
  int _wasEmpty = 0;
  int _wholeFaces = 0;
};
