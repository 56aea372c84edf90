// A tess face: the triangles and nodes of one CAD face of the support (or of a face that a repair
// created), owned by the face in two flat arrays.
//
// Triangles point into the face's own node array and at each other through the adjacency rings of
// their sides; the operations that move records (deleting a triangle, growing the arrays) relink every
// ring that reaches a moved record, inside the face and across faces. Pointers held elsewhere
// (locations of points, boundary edges) are not updated.
//
// A face is current, and takes part in searches, while its stamp equals its support's stamp; stamp 0
// switches it off. A face without a CAD face of its own (flag NoCadFace) may be lent one by
// ComputeFace; GetFace(false) still answers null for it.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "VyrQelTessSupport.h"
#include "VyrResult.h"

class VyrFace;
class VyrMathBox;
class VyrMathOBB;
class VyrQelTessBoundaryEdge;
struct VyrQelTessNode;
struct VyrQelTessTriangle;
struct VyrQelTessTriangleEdge;

// Bits of a tess face's flags.
enum class VyrQelTessFaceFlag : std::uint16_t
{
  NoCadFace = 0x1,    // the face stands for no CAD face of its own
  GeomBoxMask = 0x6,  // bits 1-2: which geometric box the face keeps (VyrQelTessFaceBox)
};

// The kind of geometric box of a face, as stored in bits 1-2 of its flags.
enum class VyrQelTessFaceBox : std::uint16_t
{
  NotBuilt = 0,
  Aligned = 2,   // a VyrMathBox
  Oriented = 4,  // a VyrMathOBB
  None = 6,      // the modeller gave neither
};

class VyrQelTessFace
{
public:
  // The stamp of a new face: the stamp of a freshly reset support, so that a new face is current.
  static constexpr std::uint32_t kNewStamp = 2;

  // With a CAD face the orientation is that face's orientation on its surface times the sign, and a
  // reference is taken on it; without one the face is marked NoCadFace. The arrays get the given
  // capacities; they are filled with AddNode and AddTriangle.
  VyrQelTessFace(VyrQelTessSupport* support, VyrFace* face, int nodeCapacity, int triangleCapacity,
                 int orientationSign);
  virtual ~VyrQelTessFace();

  VyrQelTessFace(const VyrQelTessFace&) = delete;
  VyrQelTessFace& operator=(const VyrQelTessFace&) = delete;

  // -- Container ----------------------------------------------------------------------------------
  VyrQelTessSupport* GetSupport() const { return _support; }
  // The CAD face; null for a face without one of its own unless evenWithoutCadFace is true.
  VyrFace* GetFace(bool evenWithoutCadFace = false) const;
  // Replaces the CAD face, moving the reference.
  void SetFace(VyrFace* face);
  void* GetOwner() const { return _owner; }
  void SetOwner(void* owner) { _owner = owner; }

  VyrQelTessNode* GetNodes() const { return _nodes; }
  VyrQelTessTriangle* GetTriangles() const { return _triangles; }
  int GetNumberOfNodes() const { return _numberOfNodes; }
  int GetNumberOfTriangles() const { return _numberOfTriangles; }
  // The next free record, counted in; the caller stays within the capacity given at construction
  // and notes the change (NoteChange) once it has filled the record.
  VyrQelTessNode* AddNode();
  VyrQelTessTriangle* AddTriangle();

  int GetOrientation() const { return _orientation; }
  std::uint16_t GetFlags() const { return _flags; }
  bool HasCadFace() const;

  std::uint32_t GetState() const { return _state; }
  void SetState(std::uint32_t state)
  {
    _state = state;
    if (_support)
      _support->NoteCurrentFacesChange();
  }
  // Current: the face has a support and its stamp equals the support's stamp. Inline: the searches
  // ask it of every face of the support at each step.
  bool IsActive() const { return _support && _state == _support->GetState(); }
  // Takes the support's current stamp (nothing without support).
  void SetActive();

  // -- Adjacency, checks and repairs ----------------------------------------------------------------
  // Builds the rings inside the face and writes the number of free sides. E_FAIL for a face with a
  // CAD face that has a non-manifold or inconsistently oriented edge; a created face leaves such
  // edges open.
  HRESULT ComputeAdjacencies(int& freeSides);
  // Marks and reports bad triangles (mode 1 or 3: distorted; 2: flat below 1e-8, 3: below 1e-6);
  // E_FAIL when any was found. Never changes the mesh.
  HRESULT Check(int mode);
  // Deletes triangles with two equal nodes, keeping at least one; returns how many.
  int CheckAndRepair1();
  // Swaps bad diagonals, then removes flat triangles, keeping at least one; returns how many were
  // removed.
  int CheckAndRepair2();
  // Deviation (mean cosine of node normals and unit normal, -1 when degenerate), quality (twice the
  // area over the longest side squared), squared side lengths and the order of the sides from the
  // shortest to the longest.
  static void ComputeQuality(VyrQelTessNode* const nodes[3], double& deviation, double& quality,
                             double squaredSides[3], int order[3]);
  // Flips the diagonal shared by side i of t1 and side j of t2: 0 refused (nothing changed), 1 swapped
  // but still poor, 2 swapped and good. Null triangles are fatal.
  int SwapEdge(VyrQelTessTriangle* t1, int i, VyrQelTessTriangle* t2, int j, double deviation,
               double& quality);
  // Collapses a triangle with a negligible free side; true when done.
  bool CondenseTriangle(int index);
  void UpdateCondensation(int removed, int target);
  // The node number that a condensed node was merged into, else the number itself.
  int GetTarget(int node) const;

  // Remove one triangle, keeping the array dense and every ring consistent.
  void DeleteTriangle(int index);
  void DeleteTriangle(VyrQelTessTriangle* triangle);
  // Deletes the boundary edge's triangle and moves the later boundary edges of its chain one slot
  // down with their triangles; a null or broken chain is fatal.
  void DeleteTriangle(VyrQelTessBoundaryEdge* edge);
  // Makes room for that many more nodes and triangles, moving an array only when it is too small;
  // the rings and the triangles' nodes follow, pointers held elsewhere into a moved array go stale.
  void Grow(int extraNodes, int extraTriangles);
  // Grows both arrays by one and hands out the new, cleared records (the node's content is the
  // caller's).
  void Extend(VyrQelTessNode*& node, VyrQelTessTriangle*& triangle);

  // The triangle with a side running from node j to node i (positions in the node array), with that
  // side's 1-based number; null and 0 when none. Of several such sides, the first in the triangle
  // array and, in a triangle, the first side. Answered from a table of the face's directed sides,
  // built on first demand and dropped by every change of the triangles (see ReleaseSideLookup).
  VyrQelTessTriangle* FindEdgeFromNodes(int i, int j, int& side);
  // Drops the table of directed sides and notes the change with the support (see
  // VyrQelTessSupport::NoteChange). Whoever adds, deletes or moves triangles, or points a triangle's
  // corners at other nodes, calls it once done (the face's own operations do).
  void ReleaseSideLookup();
  // Notes a change of the face's nodes with its support; whoever writes a node's coordinates or
  // number calls it once done (nothing without support).
  void NoteChange();
  // Checking mode: every FindEdgeFromNodes also walks the triangles and counts the answers that
  // differ from the table's (the walk's answer is then returned).
  static void SetSideLookupChecked(bool checked);
  static long GetSideLookupMismatches();
  // A triangle using the node and the node's 1-based position in it; null and 0 when none.
  VyrQelTessTriangle* FindTriangleFromNode(int node, int& position);
  void ComputeNodesToTrias();
  void ReleaseNodesToTrias();

  // -- Geometry -------------------------------------------------------------------------------------
  // Node normals from the triangles around them; returns twice the face area.
  double ComputeNormals();
  // The area, computed once and kept.
  double GetArea();
  // True when every node normal agrees with the first one within the tolerance.
  bool IsPlane(double tolerance) const;
  // The float box of the nodes enlarged by the support's sag (nothing without nodes or support).
  void ComputeBox();
  // The stored box; S_FALSE when the face has no node.
  HRESULT GetBox(VyrMathBox& box) const;
  // The six floats of the stored box: minimum x, y, z, then maximum x, y, z.
  const float* GetFloatBox() const { return _box; }
  // The CAD face's axis-aligned or oriented box, built on first demand; null when the face keeps the
  // other kind or none.
  VyrMathBox* GetGeomStdBox();
  VyrMathOBB* GetGeomAdvBox();
  // A face without CAD face takes the CAD face of a neighbouring face.
  void ComputeFace();
  // Unlinks the face from every triangle of another face.
  void Suppress();
  // The boundary contours: a new array of sides and, per contour c, its first entry starts[c - 1] and
  // its end starts[c]; returns the number of contours (0 and null arrays without triangles). The
  // caller frees both arrays with delete[].
  int GetBoundaryEdges(VyrQelTessTriangleEdge*& edges, int*& starts);

private:
  void BuildGeometricBox();
  VyrQelTessTriangle* ScanEdgeFromNodes(int i, int j, int& side) const;
  VyrQelTessTriangle* LookUpEdgeFromNodes(int i, int j, int& side);
  bool IsSideLookupCurrent() const;
  void BuildSideLookup();
  VyrQelTessFaceBox GetGeomBoxKind() const;
  void RelinkMoved(VyrQelTessTriangle* from, VyrQelTessTriangle* to);
  // Moves the triangles that follow deleted slots down over them, in order, as deleting the slots
  // one by one would have.
  void CloseUpDeletedSlots();

  VyrQelTessSupport* _support;
  VyrFace* _face = nullptr;
  void* _owner = nullptr;
  VyrQelTessNode* _nodes = nullptr;
  VyrQelTessTriangle* _triangles = nullptr;
  int* _nodesToTrias = nullptr;
  int (*_condensations)[2] = nullptr;  // (removed node number, target node number)
  int _numberOfNodes = 0;
  int _numberOfTriangles = 0;
  int _numberOfCondensations = 0;
  int _orientation = 0;
  std::uint32_t _state = kNewStamp;
  float _box[6] = {0, 0, 0, 0, 0, 0};
  float _area = -1.0f;
  void* _geomBox = nullptr;  // a VyrMathBox or a VyrMathOBB, as the flags tell
  std::uint16_t _flags = 0;
  // Capacities of the two arrays and of the condensation pairs (implementation bookkeeping).
  int _nodeCapacity = 0;
  int _triangleCapacity = 0;
  int _condensationCapacity = 0;
  // While the flat triangles are removed: deleted slots are only taken out of their rings and
  // listed here, and the array is closed up once at the end.
  bool _deferDeletions = false;
  std::vector<int> _deletedSlots;
  // The directed sides, (start node position << 32 | end node position, 3 * triangle + side), sorted,
  // first the first of equal keys; with the arrays and counts it was built from, so that a change of
  // size or a moved array is noticed even without ReleaseSideLookup.
  std::vector<std::pair<std::uint64_t, int>> _sideLookup;
  bool _sideLookupBuilt = false;
  const VyrQelTessTriangle* _sideLookupTriangles = nullptr;
  const VyrQelTessNode* _sideLookupNodes = nullptr;
  int _sideLookupTriangleCount = 0;
  int _sideLookupNodeCount = 0;
};
