// A set of placed polyhedral bodies, each with a bounding-volume tree over its triangles, for the
// interference operators.
//
// A body enters with an identifier of the caller's (the operators' results name bodies by it), a
// placement (null for none) and the kind of its entities. Its triangles are those of the meshes of its
// faces' surfaces, taken at their placed positions when the set builds its trees (the first time an
// operator asks, or `Build`): a body changed after that is not seen. The set holds one reference to
// each body.
//
// Settings, to be made before the first body enters:
// - type: 1, bodies in one space, each moved by its placement (the only type);
// - spatial optimisation mode: 0 a node splits at the middle of its longest side, 1 at the median of
//   its triangles' centres along the axis whose halves have the smallest boxes, which keeps the trees
//   balanced on uneven meshes and parts the two sides of thin slabs;
// - bounding volume type: 1 spheres (around each node's box), 2 axis-aligned boxes;
// - the maximal number of triangles in a leaf (at least 1).
#pragma once

#include "VyrResult.h"

#include <memory>
#include <vector>

class VyrMathTransformation;
class VyrPolyBody;
struct VyrPolyPlacedBody;

enum class VyrPolyBVType : int
{
  Sphere = 1,
  Box = 2,
};

class VyrPolyBodyBVHTreeSet
{
public:
  // An entry of the set, as the set's iterator gives it.
  class Entry
  {
  public:
    int GetId() const;
    VyrPolyBody* GetBody() const;
    // The placement; null for none.
    const VyrMathTransformation* GetPlacement() const;
    int GetEntityType() const;
    // The number of triangles of the body and of the leaves of its tree (0 before the trees are built).
    int GetNbTriangles() const;
    int GetNbLeaves() const;

  private:
    friend class VyrPolyBodyBVHTreeSet;
    explicit Entry(const VyrPolyPlacedBody* body) : _body(body) {}
    const VyrPolyPlacedBody* _body;
  };

  class Iterator
  {
  public:
    Entry operator*() const;
    Iterator& operator++()
    {
      ++_at;
      return *this;
    }
    bool operator==(const Iterator& other) const { return _set == other._set && _at == other._at; }
    bool operator!=(const Iterator& other) const { return !(*this == other); }

  private:
    friend class VyrPolyBodyBVHTreeSet;
    Iterator(const VyrPolyBodyBVHTreeSet* set, std::size_t at) : _set(set), _at(at) {}
    const VyrPolyBodyBVHTreeSet* _set;
    std::size_t _at;
  };

  // `type` 1 (see above).
  explicit VyrPolyBodyBVHTreeSet(int type = 1);
  ~VyrPolyBodyBVHTreeSet();
  VyrPolyBodyBVHTreeSet(const VyrPolyBodyBVHTreeSet&) = delete;
  VyrPolyBodyBVHTreeSet& operator=(const VyrPolyBodyBVHTreeSet&) = delete;

  int GetType() const { return _type; }
  // E_INVALIDARG for a mode other than 0 or 1.
  HRESULT SetSpatialOptimizationMode(int mode);
  int GetSpatialOptimizationMode() const { return _spatialMode; }
  // E_INVALIDARG for a type other than 1 or 2 (VyrPolyBVType).
  HRESULT SetBVType(int type);
  int GetBVType() const { return _bvType; }
  // E_INVALIDARG below 1.
  HRESULT SetNbMaxTrianglesPerNode(int count);
  int GetNbMaxTrianglesPerNode() const { return _maxTriangles; }

  // Adds a body (referenced by the set) under an identifier, with a copy of its placement. Entity type
  // 1: the triangles of the body's faces (the only kind). E_INVALIDARG for no body, a negative
  // identifier, another entity type or a set of another type; E_FAIL once the trees are built.
  HRESULT AddPolyBody(VyrPolyBody* body, int id, const VyrMathTransformation* placement, int entityType);

  int GetNbBodies() const { return static_cast<int>(_bodies.size()); }
  Iterator Begin() const { return Iterator(this, 0); }
  Iterator End() const { return Iterator(this, _bodies.size()); }
  Iterator begin() const { return Begin(); }
  Iterator end() const { return End(); }

  // Builds the trees of the bodies that have none yet. The operators call it; S_OK.
  HRESULT Build();
  bool IsBuilt() const { return _built; }

  // The placed bodies, for the operators.
  const std::vector<std::unique_ptr<VyrPolyPlacedBody>>& GetPlacedBodies() const { return _bodies; }

private:
  int _type;
  int _spatialMode = 0;
  int _bvType = static_cast<int>(VyrPolyBVType::Box);
  int _maxTriangles = 8;
  bool _built = false;
  std::vector<std::unique_ptr<VyrPolyPlacedBody>> _bodies;
};
