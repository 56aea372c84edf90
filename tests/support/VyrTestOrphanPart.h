// A mesh part on a polyhedral surface, as a host gives it to the orphan mesher: a "2D" part whose
// support ends on a VyrQelPolySurface, with the triangle rules of the meshers without topology at a
// given size, and a mesher feature of the orphan mesher's late type. The triangle meshes of a flat
// square, the surface of a cube and a sphere are there to put on it.
#pragma once

#include "VyrIPolyMesh.h"

#include <array>
#include <memory>
#include <vector>

class VyrIPolySurface;
class VyrIQelMeshManager;
class VyrIQelMeshPart;
class VyrIQelMesher;
class VyrObject;
class VyrQelPath;
class VyrQelPolySurface;

struct VyrTestOrphanPart
{
  VyrTestOrphanPart(std::unique_ptr<VyrIPolyMesh> triangles, double size);
  ~VyrTestOrphanPart();
  VyrTestOrphanPart(const VyrTestOrphanPart&) = delete;
  VyrTestOrphanPart& operator=(const VyrTestOrphanPart&) = delete;

  // The orphan mesher of the part's feature, with one reference for the caller.
  VyrIQelMesher* Mesher() const;
  // The area of the part's surface elements, and whether every node of the part lies within
  // `tolerance` of a triangle of the surface.
  double ElementArea() const;
  bool NodesOnSurface(double tolerance) const;

  VyrIQelMeshManager* manager = nullptr;
  VyrIQelMeshPart* part = nullptr;
  VyrIPolySurface* surface = nullptr;  // one reference
  VyrQelPolySurface* holder = nullptr;
  VyrQelPath* support = nullptr;
  VyrObject* feature = nullptr;
};

// A unit square in z = 0 of n x n cells, two triangles each.
std::unique_ptr<VyrIPolyMesh> VyrTestSquareMesh(int n);
// The surface of the unit cube, n x n cells a side, two triangles each, turning outwards.
std::unique_ptr<VyrIPolyMesh> VyrTestCubeMesh(int n);
// A sphere of the given radius about the origin from a subdivided octahedron (`levels` times); the
// first vertex lies on the first axis.
std::unique_ptr<VyrIPolyMesh> VyrTestSphereMesh(double radius, int levels);
