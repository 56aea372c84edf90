// The medial skeleton of a domain: polylines of points that lie halfway between two sides of the
// domain's boundary (VyrQelMedialAxisComputation computes it).
//
// Edges run between branch points and ends; each point of an edge knows the two boundary points it
// is nearest to. Reference counted: the creator holds the first reference.
#pragma once

#include "VyrQelMedialBoundaryPoint.h"

#include <atomic>
#include <cstdint>
#include <vector>

class VyrQelMedialSkeleton
{
public:
  VyrQelMedialSkeleton() = default;
  VyrQelMedialSkeleton(const VyrQelMedialSkeleton&) = delete;
  VyrQelMedialSkeleton& operator=(const VyrQelMedialSkeleton&) = delete;

  std::uint32_t AddRef() { return ++_references; }
  virtual std::uint32_t Release();

  int GetNumberOfEdges() const { return static_cast<int>(_edges.size()); }
  // The coordinates of an edge's points (3 doubles each, borrowed until the skeleton goes), and their
  // number of doubles; 0 for an edge out of range (edges from 0).
  int GetEdgeCoordinates(int edge, const double*& coordinates) const;
  // The number of points of an edge (0 out of range).
  int GetEdgeNumberOfBoundaryPoints(int edge) const;
  // The point `index` (from 0) of an edge with its boundary points; returns how many sides were
  // reached (2 for a point between two sides), 0 out of range.
  int GetEdgeBoundaryPoints(int edge, int index, VyrQelMedialBoundaryPoint& point) const;

  // What the computation fills.
  struct Edge
  {
    std::vector<double> coordinates;
    std::vector<VyrQelMedialBoundaryPoint> points;
    std::vector<int> reached;
  };
  void AddEdge(Edge edge) { _edges.push_back(std::move(edge)); }

protected:
  virtual ~VyrQelMedialSkeleton() = default;

private:
  std::atomic<std::uint32_t> _references{1};
  std::vector<Edge> _edges;
};
