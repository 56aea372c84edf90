// The walk over the objects that a topological object bounds: the edges of a vertex, the domains or
// the faces of an edge, the volumes of a face, the regions of a domain. The object kinds create the
// iterators (CreateTopBoundedIterator); the caller deletes them.
//
// A context (a volume or a region, as each iterator accepts) restricts the walk to the objects that
// belong to it. Next gives the orientation of each object and answers null at the end.
#pragma once

class VyrQelTopologicalObject;

class VyrQelTopBoundedIterator
{
public:
  VyrQelTopBoundedIterator() = default;
  virtual ~VyrQelTopBoundedIterator();

  VyrQelTopBoundedIterator(const VyrQelTopBoundedIterator&) = delete;
  VyrQelTopBoundedIterator& operator=(const VyrQelTopBoundedIterator&) = delete;

  virtual VyrQelTopologicalObject* GetTopObject() const = 0;
  // object must have the iterator's dimension and a non-null context the dimension it accepts,
  // else nothing changes.
  virtual void SetTopObject(VyrQelTopologicalObject* object, VyrQelTopologicalObject* context) = 0;
  virtual void Reset() = 0;
  virtual VyrQelTopologicalObject* Next(short* orientation) = 0;

  VyrQelTopologicalObject* GetContext() const { return _Context; }

protected:
  VyrQelTopologicalObject* _Context = nullptr;
};
