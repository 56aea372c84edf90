// A path to the geometry that a mesh is built on: the chain of host objects from the root of the
// product to the object that carries the geometry, the CAD body it designates and, when it designates
// only some of the body's cells, those cells, with the transformation that places the geometry in the
// product.
//
// Reference counted; the creator holds the first reference. Two paths are equal when they designate
// the same objects, body and cells with the same placement.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrMathTransformation.h"
#include "VyrUnicodeString.h"

#include <vector>

class VyrBody;
class VyrCell;

class VyrQelPath : public VyrBaseUnknown
{
public:
  VyrQelPath() = default;
  // A path through these objects (root first), each referenced by the path.
  explicit VyrQelPath(const std::vector<VyrBaseUnknown*>& objects);

  // The chain of objects: their number, the object at a one-based index (null outside 1..count),
  // the last one (the designated object, null for an empty chain).
  int GetNumberOfObjects() const { return static_cast<int>(_objects.size()); }
  VyrBaseUnknown* GetObject(int index) const;
  VyrBaseUnknown* GetLastObject() const { return _objects.empty() ? nullptr : _objects.back(); }
  HRESULT AddObject(VyrBaseUnknown* object);

  // The designated body (referenced by the path; null when none) and the designated cells (empty
  // when the path designates the whole body), which the body owns.
  VyrBody* GetBody() const { return _body; }
  void SetBody(VyrBody* body);
  const std::vector<VyrCell*>& GetCells() const { return _cells; }
  void SetCells(std::vector<VyrCell*> cells) { _cells = std::move(cells); }

  // The placement of the geometry in the product; the identity unless set.
  HRESULT GetTransformation(VyrMathTransformation& transformation) const;
  const VyrMathTransformation& GetTransformation() const { return _transformation; }
  void SetTransformation(const VyrMathTransformation& transformation) { _transformation = transformation; }
  bool IsIdentity() const { return _transformation.IsIdentity(); }

  // Same objects, body, cells and placement. A null path is equal to nothing.
  bool IsEqual(const VyrQelPath* other) const;
  // Whether this path leads to the geometry of the other: the other's chain of objects, possibly
  // followed by objects inside the last of them, the same body and placement, and this path's cells
  // among the other's (or the other designating the whole body).
  bool IsMatching(const VyrQelPath* other) const;

  // The context the path is read in (set by VyrQelPathServices::SetContext).
  void SetContext(int loading, int dimension)
  {
    _loading = loading;
    _contextDimension = dimension;
  }
  int GetContextLoading() const { return _loading; }
  int GetContextDimension() const { return _contextDimension; }

  // A copy with the same objects (referenced again), body, cells and placement.
  VyrQelPath* Clone() const;

protected:
  ~VyrQelPath() override;

private:
  std::vector<VyrBaseUnknown*> _objects;
  VyrBody* _body = nullptr;
  std::vector<VyrCell*> _cells;
  VyrMathTransformation _transformation;
  int _loading = 0;
  int _contextDimension = 0;
};
