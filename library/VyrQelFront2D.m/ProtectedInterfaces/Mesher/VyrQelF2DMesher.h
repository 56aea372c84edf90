// The advancing-front mesher of one face partition: builds the front from the boundary mesh, advances
// it with the best candidate quadrangle or triangle at each step, and writes the elements to the
// partition.
//
// Modes: 0 triangles, 1 quadrangle-dominant, 2 quadrangles only, 4 layered. Results are integers:
// 0 success, 1 bad input or a missing component, -1 a boundary that crosses itself, else the code of
// the step that failed.
#pragma once

#include <memory>

class VyrIQelBoundaryMesh;
class VyrIQelSizeMap;
class VyrQelExtIStPartition;
class VyrQelF2DFront;
class VyrQelF2DGrid;
class VyrQelF2DMesh;
class VyrQelStudioBoundaryMesh;
class VyrQelTessSupport;

// What the mesher turns a front-spec method number into.
enum VyrQelF2DMode : int {
  VyrQelF2DTriangles = 0,
  VyrQelF2DQuadDominant = 1,
  VyrQelF2DQuadsOnly = 2,
  VyrQelF2DLayered = 4,
};

class VyrQelF2DMesher
{
public:
  VyrQelF2DMesher();
  ~VyrQelF2DMesher();
  VyrQelF2DMesher(const VyrQelF2DMesher&) = delete;
  VyrQelF2DMesher& operator=(const VyrQelF2DMesher&) = delete;

  // `size` is the mesh size, a length; the size map may be null.
  int Init(VyrIQelBoundaryMesh* boundary, double size, VyrIQelSizeMap* sizeMap);
  // Methods 3, 4, 5 and 7 of the front spec.
  int Mesh(VyrIQelBoundaryMesh* boundary, double size, int method, VyrIQelSizeMap* sizeMap,
           int optimizeHoles);
  // Meshes only the boundary layers and the elements imposed around holes, and hands the rest of the
  // front to `inner`.
  int MeshBoundaryZone(VyrIQelBoundaryMesh* boundary, double size, VyrQelStudioBoundaryMesh* inner,
                       int meshZone, int optimizeHoles);
  int OptimizeHolesOnly(VyrIQelBoundaryMesh* boundary, double size, int method);
  int Conclude();
  // Sets a zero `tag` to the partition's tag; `location` is where the front stopped.
  void GetStopLocation(unsigned& tag, double location[3]) const;

  void MeshQuads(int firstPass, int optimizeHoles, int zoneStop);
  void MeshTriangles(int layerStop);

  void SetKeepOnFailure(int keep) { _keepOnFailure = keep; }
  void SetOrderedWrite(int ordered) { _orderedWrite = ordered; }
  int GetProximityState() const { return _proximity; }
  VyrQelF2DFront* GetFront() const { return _front.get(); }
  VyrQelF2DMesh* GetMesh() const { return _mesh.get(); }
  VyrQelF2DGrid* GetGrid() const { return _grid.get(); }

  // Set by the front spec for one partition: the candidates skip their loop check when it is on.
  // The destructor clears it.
  static int FilterComponents;

private:
  class QuadLoop;  // the steps of MeshQuads, over the state they share

  std::unique_ptr<VyrQelF2DMesh> _mesh;
  std::unique_ptr<VyrQelF2DFront> _front;
  std::unique_ptr<VyrQelF2DGrid> _grid;
  VyrQelTessSupport* _support = nullptr;
  VyrQelExtIStPartition* _partition = nullptr;
  VyrIQelSizeMap* _sizeMap = nullptr;
  double _size = 0.0;
  double _stop[3] = {0.0, 0.0, 0.0};
  int _mode = VyrQelF2DTriangles;
  int _proximity = 0;
  int _keepOnFailure = 1;
  int _orderedWrite = 0;
};
