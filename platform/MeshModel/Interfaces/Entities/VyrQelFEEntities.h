// A set of finite-element entities of one kind, within the mesh that a path names.
//
// Sets are reference counted: `new` gives the creator's reference, `Release` deletes the set with the
// last one. The set holds a reference to its path. Entities keep the order in which they were added.
#pragma once

#include "VyrQelEdge.h"
#include "VyrQelFEEntityType.h"
#include "VyrQelFace.h"
#include "VyrResult.h"

#include <cstdint>
#include <vector>

class VyrQelElement;
class VyrQelNode;
class VyrQelPath;

class VyrQelFEEntities
{
public:
  VyrQelFEEntities(VyrQelPath* path, VyrQelFEEntityType type);
  VyrQelFEEntities(const VyrQelFEEntities&) = delete;
  VyrQelFEEntities& operator=(const VyrQelFEEntities&) = delete;

  std::uint32_t AddRef() { return ++_references; }
  std::uint32_t Release();

  VyrQelFEEntityType GetType() const { return _type; }
  // No reference is added.
  VyrQelPath* GetPath() const { return _path; }
  int GetNumberOfEntities() const;

  // The entities, by kind; empty arrays (null) for a set of another kind.
  VyrQelNode* const* GetNodes() const { return _nodes.data(); }
  const VyrQelEdge* GetEdges() const { return _edges.data(); }
  const VyrQelFace* GetFaces() const { return _faces.data(); }
  VyrQelElement* const* GetElements() const { return _elements.data(); }

  // Adds entities of the set's kind (E_INVALIDARG for another kind, or a null array with a count).
  // With `unique` 1 an entity already in the set is not added again.
  HRESULT AddNodes(int count, VyrQelNode* const* nodes, int unique = 0);
  HRESULT AddEdges(int count, const VyrQelEdge* edges, int unique = 0);
  HRESULT AddFaces(int count, const VyrQelFace* faces, int unique = 0);
  HRESULT AddElements(int count, VyrQelElement* const* elements, int unique = 0);
  void RemoveAll();

private:
  ~VyrQelFEEntities();

  VyrQelPath* _path;
  VyrQelFEEntityType _type;
  std::uint32_t _references = 1;
  std::vector<VyrQelNode*> _nodes;
  std::vector<VyrQelEdge> _edges;
  std::vector<VyrQelFace> _faces;
  std::vector<VyrQelElement*> _elements;
};
