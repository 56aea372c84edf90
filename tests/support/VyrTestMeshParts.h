// Host meshes built in code: parts of one new mesh manager, each with one domain, and sheets of
// quadrangles or triangles and blocks of hexahedra on unit steps in them.
#pragma once

#include <array>
#include <string>
#include <vector>

class VyrIQelMesh;
class VyrIQelMeshManager;
class VyrIQelMeshPart;
class VyrQelElement;
class VyrQelMeshDomain;
class VyrQelNode;

// The nodes of a sheet in row order and its elements.
struct VyrTestSheet
{
  std::vector<VyrQelNode*> nodes;
  std::vector<VyrQelElement*> elements;
};

// The manager and the parts made in it; the domains, the parts and the manager are released at the end.
struct VyrTestMeshParts
{
  using Point = std::array<double, 3>;

  VyrTestMeshParts();
  ~VyrTestMeshParts();
  VyrTestMeshParts(const VyrTestMeshParts&) = delete;
  VyrTestMeshParts& operator=(const VyrTestMeshParts&) = delete;

  VyrIQelMesh* Mesh() const;
  // A new part of the kind ("2D", "3D" …) with one domain; returns the domain.
  VyrQelMeshDomain* AddDomain(const std::string& name, const char* kind = "2D");
  // The domain of a part made here, null for any other.
  VyrQelMeshDomain* DomainOf(const VyrIQelMeshPart* part) const;
  // An n x m sheet at origin + i u + j v in the part: a quadrangle a cell, or two triangles split
  // along the cell's diagonal from (i, j).
  VyrTestSheet AddSheet(VyrIQelMeshPart* part, Point origin, Point u, Point v, int n, int m, bool triangles = false);
  // An n x m x l block of unit hexahedra from `low` in the part, on shared nodes.
  void AddBlock(VyrIQelMeshPart* part, Point low, int n, int m, int l);

  VyrIQelMeshManager* manager = nullptr;
  std::vector<VyrIQelMeshPart*> parts;
  std::vector<VyrQelMeshDomain*> domains;
};

// The elements and the nodes of a part, in the order of its iterators.
std::vector<VyrQelElement*> VyrTestElementsOf(VyrIQelMeshPart* part);
std::vector<VyrQelNode*> VyrTestNodesOf(VyrIQelMeshPart* part);
