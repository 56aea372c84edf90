// Turns around one mesh edge: the start triangle, then every triangle of the edge's ring whose face is
// current, each with its side on the edge. The iteration ends when the ring leads back to the start
// or no further current triangle exists; after that Next keeps answering null.
#pragma once

struct VyrQelTessTriangle;

class VyrQelTessEdgeTriangleIterator
{
public:
  VyrQelTessEdgeTriangleIterator(VyrQelTessTriangle* start, int side);
  ~VyrQelTessEdgeTriangleIterator();

  VyrQelTessEdgeTriangleIterator(const VyrQelTessEdgeTriangleIterator&) = delete;
  VyrQelTessEdgeTriangleIterator& operator=(const VyrQelTessEdgeTriangleIterator&) = delete;

  VyrQelTessTriangle* Next(int& side);

private:
  VyrQelTessTriangle* _start;
  VyrQelTessTriangle* _current = nullptr;
  int _startSide;
  int _side;
  bool _over = false;
};
