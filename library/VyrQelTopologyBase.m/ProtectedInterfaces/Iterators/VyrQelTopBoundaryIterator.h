// The walk over the boundary of a topological object: the vertices of an edge, the edges of a face's
// or a domain's contours (and a domain's isolated vertices), the faces of a volume, the domains of a
// region. The object kinds create the iterators (CreateTopBoundaryIterator); the caller deletes them.
//
// Only objects whose status holds every bit of the filter are returned (0: all). Next gives the
// orientation of each object in the boundary and marks the first object of each loop; it answers
// null at the end, and logs and answers null for a missing object.
#pragma once

class VyrQelTopologicalObject;

class VyrQelTopBoundaryIterator
{
public:
  VyrQelTopBoundaryIterator() = default;
  virtual ~VyrQelTopBoundaryIterator();

  VyrQelTopBoundaryIterator(const VyrQelTopBoundaryIterator&) = delete;
  VyrQelTopBoundaryIterator& operator=(const VyrQelTopBoundaryIterator&) = delete;

  virtual VyrQelTopologicalObject* GetTopObject() const = 0;
  // Walks object (which must have the iterator's dimension, else nothing changes) from its start.
  virtual void SetTopObject(VyrQelTopologicalObject* object, int filter) = 0;
  virtual void Reset() = 0;
  // orientation: 1, -1 or 0; newLoop: 1 on the first object of a loop. Both optional.
  virtual VyrQelTopologicalObject* Next(short* orientation, short* newLoop) = 0;

protected:
  int _Filter = 0;
};
