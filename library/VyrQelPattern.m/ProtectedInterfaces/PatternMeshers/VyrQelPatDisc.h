// Meshes a face partition bounded by one closed loop of meshed boundary nodes (a small disc or oval)
// by a fixed pattern: one quadrangle, a few quadrangles around a centre node, a fan of triangles or,
// for larger boundaries, rings of quadrangles around a structured inner grid. It makes only nodes and
// elements of the given partition and keeps nothing between calls.
#pragma once

class VyrQelExtIStPartition2D;
struct VyrQelPatDiscData;

class VyrQelPatDisc
{
public:
  VyrQelPatDisc() = default;
  virtual ~VyrQelPatDisc() = default;

  // elementKind 4 asks for quadrangles, 3 for triangles (any other value makes nothing and gives 0);
  // minimize 1 takes the variants with fewer elements for six and eight boundary nodes.
  // 0 on success, -1 on failure.
  int Mesh(VyrQelExtIStPartition2D* partition, int elementKind, int minimize);
  // 1 when the quadrilateral of the corners moved inwards by the thickness is convex.
  int IsInsetQuadValid(const double c0[3], const double c1[3], const double c2[3], const double c3[3],
                       double thickness);

private:
  // The steps of the ring-and-grid pattern: 0 on success, -1 on failure.
  int ComputeRings(VyrQelPatDiscData& data);
  int ComputeNodePositions(VyrQelPatDiscData& data, int regular);
  int FillElements(VyrQelPatDiscData& data, int* elements, int regular);
  int FillElements10(VyrQelPatDiscData& data, int* elements);
};
