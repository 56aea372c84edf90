/*
 * Builds vertex and edge partitions in a test studio: a vertex gets its node at once, an edge gets
 * a curve but no mesh. The partitions are returned without a reference for the caller, since the
 * studio keeps them.
 */
#include "VyrTestEdgeStudio.h"

#include "VyrQel0DPointOnSupport.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelTessCurve.h"

VyrQelExtIStPartition0D* VyrTestEdgeStudio::Vertex(unsigned int tag, const Point& at)
{
  auto* vertex = new VyrQelExtIStPartition0D();
  vertex->SetTag(tag);
  vertex->Initialize(test.studio, 0, nullptr, nullptr);
  vertex->Release();  // the studio keeps it
  VyrQel0DPointOnSupport point;
  point.SetCoordinates(at.data());
  VyrQelStNode* node = nullptr;
  vertex->CreateNode(&point, node);
  return vertex;
}

VyrQelExtIStPartition1D* VyrTestEdgeStudio::Edge(unsigned int tag, const std::vector<Point>& polyline,
                                                 std::vector<VyrIQelStPartition*> ends)
{
  std::vector<double> xyz;
  for (const Point& p : polyline)
    xyz.insert(xyz.end(), p.begin(), p.end());
  auto* curve = new VyrQelTessCurve(static_cast<int>(polyline.size()), xyz.data(), 1, nullptr);
  // The ends are compared exactly, so a loop must repeat the very values of its first point. The
  // polyline must not be empty.
  if (polyline.front() == polyline.back())
    curve->SetClose();
  auto* edge = new VyrQelExtIStPartition1D();
  edge->SetTag(tag);
  std::vector<int> orientations(ends.size(), 1);
  edge->Initialize(test.studio, static_cast<unsigned int>(ends.size()), ends.empty() ? nullptr : ends.data(),
                   orientations.empty() ? nullptr : orientations.data());
  edge->SetGeometry(curve);
  curve->Release();
  edge->Release();
  return edge;
}

VyrQelExtIStPartition1D* VyrTestEdgeStudio::Segment(unsigned int tag, const Point& a, const Point& b)
{
  // Edge 3 gets the vertices 31 and 32, tags that nothing else in the studio should use.
  return Edge(tag, {a, b}, {Vertex(tag * 10 + 1, a), Vertex(tag * 10 + 2, b)});
}
