// A host mesh part filled by hand: the part of a new manager, of a kind ("2D", "3D"), with one mesh
// domain, nodes made at given points and elements of given connectivities on them.
#pragma once

#include <array>
#include <vector>

class VyrIQelMesh;
class VyrIQelMeshManager;
class VyrIQelMeshPart;
class VyrQelElement;
class VyrQelMeshDomain;
class VyrQelNode;

struct VyrTestHandPart
{
  explicit VyrTestHandPart(const char* kind = "3D");
  ~VyrTestHandPart();
  VyrTestHandPart(const VyrTestHandPart&) = delete;
  VyrTestHandPart& operator=(const VyrTestHandPart&) = delete;

  // One node at each point, appended to `nodes`.
  void Nodes(const std::vector<std::array<double, 3>>& points);
  // An element of the connectivity on the nodes of those indices in `nodes`, appended to `elements`.
  VyrQelElement* Element(const char* name, const std::vector<int>& corners);
  // Two unit hexahedra side by side along x, filling [0, 2] x [0, 1] x [0, 1]: twelve nodes, and
  // the face x = 1 shared.
  void TwoHexahedra();

  VyrIQelMeshManager* manager = nullptr;
  VyrIQelMeshPart* part = nullptr;
  VyrIQelMesh* mesh = nullptr;
  VyrQelMeshDomain* domain = nullptr;
  std::vector<VyrQelNode*> nodes;
  std::vector<VyrQelElement*> elements;
};
