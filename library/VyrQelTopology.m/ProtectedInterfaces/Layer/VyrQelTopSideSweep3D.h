// A side of a swept volume: faces of the volume's boundary joined across smooth edges (material
// angle at or above minFlatAngle and not above concavityLimit), with their exterior edges in loops,
// the concave-edge and non-manifold-vertex flags, the hole test, and the view of the side as a
// quadrilateral (four 1D sides at convex corners) or an annulus (one closed 1D side a loop), with
// its corners, turning angles and thickness between opposite 1D sides.
//
// A side takes the uses of an edge within its volume: the first two uses whose face lists the
// volume among its volumes, or the first two uses without a volume. The material-angle maps are a
// cache shared by all sides of a region. Every change of the face set clears the 1D sides and the
// thickness cache. Angles are in radians.
#pragma once

#include "VyrResult.h"

#include <memory>
#include <vector>

class VyrQelHashPTab;
class VyrQelListOfTopologicalObject;
class VyrQelMapPtrToDouble;
class VyrQelTopEdge;
class VyrQelTopEdgeUse;
class VyrQelTopFace;
class VyrQelTopVertex;
class VyrQelTopVolume;
class VyrQelTopWire;
class VyrQelTopologicalObject;

class VyrQelTopSideSweep3D
{
public:
  // No containers yet.
  VyrQelTopSideSweep3D(double minFlatAngle, double concavityLimit, VyrQelTopVolume* volume);
  virtual ~VyrQelTopSideSweep3D();
  VyrQelTopSideSweep3D(const VyrQelTopSideSweep3D&) = delete;
  VyrQelTopSideSweep3D& operator=(const VyrQelTopSideSweep3D&) = delete;

  // Growth. The side becomes the seed face and all that is reachable from it; a null seed is E_FAIL.
  HRESULT SetFaceAndExtend(VyrQelTopFace* seed, VyrQelMapPtrToDouble& angles);
  // The same, never taking in the faces of `excluded`; a null seed is S_OK and nothing done.
  HRESULT SetFaceAndExtend(VyrQelTopFace* seed, VyrQelListOfTopologicalObject* excluded,
                           VyrQelMapPtrToDouble& angles);
  // One face without growth.
  HRESULT AddFace(VyrQelTopFace* face, VyrQelMapPtrToDouble& angles);
  void SetStopAtSharpEdge(unsigned char stop) { _StopAtSharpEdge = stop; }
  void SetMinThickness(double value) { _MinThickness = value; }
  void SetMaxThickness(double value) { _MaxThickness = value; }
  // Maximum −1, minimum the largest double.
  void InitThickness();

  // Queries. The lists may be null before the first face.
  VyrQelListOfTopologicalObject* GetFaceList() const { return _FaceList.get(); }
  VyrQelListOfTopologicalObject* GetExteriorEdges() const { return _ExteriorEdges.get(); }
  int GetNumberFaces() const;
  int GetNumLoops() const { return _NumLoops; }
  int NumExteriorEdges() const;
  bool IsFaceInSide(VyrQelTopFace* face) const;
  bool IsIn(VyrQelTopFace* face) const;
  bool IsInSide(VyrQelTopEdge* edge) const;
  VyrQelTopFace* GetFaceNotInSide(VyrQelTopEdge* edge) const;
  bool BoundedByConcaveEdge() const { return _BoundedByConcaveEdge != 0; }
  bool HasNonManifoldVertex() const { return _HasNonManifoldVertex != 0; }
  // Cached: whether the side has a hole.
  bool SideHasHole();
  // −1 when a face has no positive area, 0 without faces.
  double GetArea() const;
  // Interior edges counted once, exterior edges once.
  int GetNumberEdges() const;
  bool CommonEdge(const VyrQelTopSideSweep3D& other) const;

  // Edge uses within the volume.
  VyrQelTopEdgeUse* GetEdgeUse(VyrQelTopEdge* edge) const;
  bool GetEdgeUse(VyrQelTopEdge* edge, VyrQelTopEdgeUse*& first, VyrQelTopEdgeUse*& second) const;
  VyrQelTopEdgeUse* GetOtherEdgeUse(VyrQelTopEdgeUse* use) const;
  VyrQelTopEdgeUse* GetNextEdgeUse(VyrQelTopEdgeUse* use) const;
  VyrQelTopEdgeUse* GetNextEdgeUseOnFace(VyrQelTopVertex* vertex, VyrQelTopEdgeUse* use) const;
  VyrQelTopVertex* GetCommonVertex(VyrQelTopEdge* first, VyrQelTopEdge* second) const;
  VyrQelTopEdge* GetExteriorEdge(VyrQelTopVertex* vertex) const;
  VyrQelTopEdge* GetNextExteriorEdge(VyrQelTopVertex* vertex) const;
  VyrQelTopEdge* GetNextExteriorEdge(VyrQelTopEdge* edge) const;
  // The mean material angle of an edge, through the shared cache.
  HRESULT GetMatAngle(VyrQelTopEdge* edge, double& angle, VyrQelMapPtrToDouble& angles) const;

  // 1D sides: 0 to 3 with one loop (0 opposite 2, 1 opposite 3), 0 and 1 with two loops.
  HRESULT Build1DSides();
  VyrQelTopWire* Get1DSide(int index) const;
  int Get1DSideIndex(VyrQelTopEdge* edge) const;
  static int GetOppSideIndex(int index);
  static void GetNgbrSidesIndex(int index, int& first, int& second);
  HRESULT Flip1DSides();
  void ReorderSide0As1();
  void ClearSides1D();
  double GetMinThickness();
  double GetMaxThickness();
  HRESULT GetSideThickness(double& min, double& max, VyrQelTopSideSweep3D* first,
                           VyrQelTopSideSweep3D* second, double minLimit, double maxLimit);
  HRESULT GetThinSideThickness(double& min, double& max, double ratio, double limit);
  HRESULT GetTurningAngle(int index, double& angle);
  bool Is1DSideConvex(VyrQelMapPtrToDouble& angles, int index);
  HRESULT GetTwoLoopsLength(double& first, double& second);
  double GetSide1DLength(VyrQelTopWire* wire) const;
  // One length an exterior edge (−1 for a null edge), the total in `total`; the caller frees them.
  double* GetExteriorEdgeLength(double& total) const;
  double GetLengthExteriorEdges() const;
  double GetLongestExteriorLoop() const;
  HRESULT GetCornerAngle(VyrQelTopVertex* vertex, double& angle);
  HRESULT GetCornerAngle(VyrQelTopVertex* vertex, VyrQelTopEdgeUse* first, VyrQelTopEdgeUse* second,
                         double& angle);
  // One flag an exterior edge (set: a convex corner where edge i − 1 meets edge i); the caller frees them.
  unsigned char* GetConvexCornersOneLoop(double angle, int& count);
  HRESULT GetShortest1DSideOneLoop(const unsigned char* corners, const double* lengths, int& first, int& last,
                                   double& length);
  HRESULT GetExteriorEdgesOnSide(VyrQelTopSideSweep3D* other, int& first, int& last);
  VyrQelTopWire* CreateWire(VyrQelListOfTopologicalObject& edges, int first, int last);
  VyrQelTopWire* CreateExteriorClosedWire(VyrQelTopEdge* edge);
  // The seam wire of an annulus, from one loop to the other along edges of the side; the caller
  // owns it. Null when an edge comes again or after as many steps as the side has edges.
  VyrQelTopWire* CreateWireBetweenSidesTwoLoops();
  HRESULT GetSideNormal(VyrQelTopEdge* edge, double parameter, double step, double* normal);

private:
  HRESULT AllocateData();
  bool ExteriorEdge(VyrQelTopEdge* edge) const;
  HRESULT ExtendToFaceNgbrs(VyrQelTopFace* face, VyrQelListOfTopologicalObject* excluded,
                            VyrQelMapPtrToDouble& angles);
  HRESULT ResetExteriorEdges();
  HRESULT SetExteriorEdges();
  HRESULT IdentifyExteriorLoop(VyrQelTopEdge* start);
  void CheckForConcaveEdge(VyrQelTopFace* face, VyrQelMapPtrToDouble& angles);
  void SetHasNonManifioldVertex();
  bool NonManifioldVertex(VyrQelTopVertex* vertex) const;

  HRESULT Build1DSidesOneLoop(double ratio);
  HRESULT Build1DSidesOneLoop(VyrQelTopSideSweep3D* first, VyrQelTopSideSweep3D* second);
  HRESULT Build1DSidesOneLoop4Corners(const unsigned char* corners, int count);
  HRESULT Build1DSidesTwoLoops();
  HRESULT GetSideThicknessTwoLoops(double& min, double& max, double minLimit, double maxLimit);
  HRESULT GetSideThicknessOneLoop(double& min, double& max, VyrQelTopSideSweep3D* first,
                                  VyrQelTopSideSweep3D* second, double minLimit, double maxLimit);
  HRESULT GetThinSideThicknessOneLoop(double& min, double& max, double ratio, double limit);
  // The straightest continuation at `vertex` of `previous`, at least `tolerance` in |cos|.
  VyrQelTopEdge* GetNextShallowEdge(VyrQelTopVertex* vertex, VyrQelTopEdge* previous, double tolerance);
  // The seam from a vertex of the shorter loop, whose loop edges there are first and second.
  VyrQelTopWire* CreateWireBetweenSidesTwoLoops(VyrQelTopVertex* vertex, VyrQelTopEdge* first,
                                                VyrQelTopEdge* second, double tolerance);
  // The model scale of the object's topology, 1 without a tessellated support.
  static double TopologyScale(const VyrQelTopologicalObject* object);

  VyrQelTopVolume* _Volume;  // borrowed, may be null
  double _MinFlatAngle;
  double _ConcavityLimit;
  std::unique_ptr<VyrQelListOfTopologicalObject> _FaceList;
  std::unique_ptr<VyrQelHashPTab> _FaceTable;
  std::unique_ptr<VyrQelListOfTopologicalObject> _ExteriorEdges;
  int _NumLoops = 0;
  unsigned char _BoundedByConcaveEdge = 0;
  unsigned char _HasNonManifoldVertex = 0;
  unsigned char _StopAtSharpEdge = 1;
  int _HoleState = -1;  // -1 not computed, 0 a hole, 1 none
  std::unique_ptr<VyrQelTopWire> _Sides1D[4];
  double _MinThickness;
  double _MaxThickness = -1.0;
  std::vector<VyrQelTopFace*> _GrowthStack;  // faces still to extend from, while growing
};
