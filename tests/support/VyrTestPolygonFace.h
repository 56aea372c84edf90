// A face partition on the flat test plate over a counterclockwise polygon, bounded by one edge
// partition from each of its corner vertices (each standing at its point) to the next, whose nodes
// are located on the plate, as the topology mesher leaves a face before its inside is meshed; and a
// work studio on the same plate with a pattern partition standing for the face.
#pragma once

#include "VyrQel2DPointOnSupport.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelPatStPartition.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelTessCurve.h"
#include "VyrQelStListOfObjects.h"
#include "VyrTestFlatStudio.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>
#include <memory>
#include <vector>

// `cornerAt` lists the indices of the points that are corners, in polygon order; the edge partition
// from corner k runs against the polygon (from corner k + 1 to corner k) when `against` holds k.
struct VyrTestPolygonFace
{
  using Points = std::vector<std::array<double, 2>>;

  VyrTestPolygonFace(const Points& points, const std::vector<int>& cornerAt, const std::vector<int>& against = {})
  {
    if (!flat.IsReady())
      return;
    VyrTestStudio& test = flat.test;
    const int n = static_cast<int>(points.size());
    unsigned int tag = 100;
    std::vector<VyrQelStNode*> nodes(points.size(), nullptr);
    std::vector<VyrQelExtIStPartition0D*> vertices;
    for (const int c : cornerAt)
    {
      auto* vertex = new VyrQelExtIStPartition0D();
      vertex->SetTag(++tag);
      vertex->Initialize(test.studio, 0, nullptr, nullptr);
      vertex->Release();
      const auto& at = points[static_cast<std::size_t>(c)];
      const double xyz[3] = {at[0], at[1], 0.0};
      vertex->SetGeometry(xyz, nullptr);  // where the vertex stands, as the topology gives it
      vertices.push_back(vertex);
      nodes[static_cast<std::size_t>(c)] = Node(vertex, points[static_cast<std::size_t>(c)]);
      corners.Add(vertex);
    }
    std::vector<VyrIQelStPartition*> fathers;
    std::vector<int> orientations;
    const int nbCorners = static_cast<int>(cornerAt.size());
    for (int k = 0; k < nbCorners; ++k)
    {
      const int from = cornerAt[static_cast<std::size_t>(k)];
      int to = cornerAt[static_cast<std::size_t>((k + 1) % nbCorners)];
      if (to <= from)
        to += n;
      const bool back = std::find(against.begin(), against.end(), k) != against.end();
      auto* line = new VyrQelExtIStPartition1D();
      line->SetTag(++tag);
      VyrIQelStPartition* ends[2] = {vertices[static_cast<std::size_t>(k)],
                                     vertices[static_cast<std::size_t>((k + 1) % nbCorners)]};
      if (back)
        std::swap(ends[0], ends[1]);
      int both[2] = {1, 1};
      line->Initialize(test.studio, 2, ends, both);
      line->Release();
      std::vector<double> xyz;
      for (int p = from; p <= to; ++p)
      {
        const auto& q = points[static_cast<std::size_t>((back ? from + to - p : p) % n)];
        xyz.insert(xyz.end(), {q[0], q[1], 0.0});
      }
      auto* curve = new VyrQelTessCurve(static_cast<int>(xyz.size() / 3), xyz.data(), 1, nullptr);
      line->SetGeometry(curve);
      curve->Release();
      // The line's nodes are made in its own direction, as its mesher leaves them.
      const int start = back ? to % n : from;
      const int end = back ? from : to % n;
      std::vector<VyrQelStNode*> chain = {nodes[static_cast<std::size_t>(start)]};
      for (int step = 1; step < to - from; ++step)
      {
        const int p = (back ? to - step : from + step) % n;
        nodes[static_cast<std::size_t>(p)] = OnLine(line, points[static_cast<std::size_t>(p)]);
        chain.push_back(nodes[static_cast<std::size_t>(p)]);
      }
      chain.push_back(nodes[static_cast<std::size_t>(end)]);
      for (std::size_t e = 0; e + 1 < chain.size(); ++e)
        test.EdgeBetween(line, chain[e], chain[e + 1]);
      fathers.push_back(line);
      orientations.push_back(back ? -1 : 1);
    }
    face = new VyrQelExtIStPartition2D();
    face->SetTag(++tag);
    face->Initialize(test.studio, static_cast<unsigned int>(fathers.size()), fathers.data(), orientations.data());
    face->Release();

    work.studio->SetGeomSupport(flat.support.get());
    pattern = new VyrQelPatStPartition(work.studio, face);
  }

  VyrQelStNode* Node(VyrQelExtIStPartition* partition, const std::array<double, 2>& p)
  {
    return flat.NodeOn(partition, p[0], p[1]);
  }

  // A node of the line at the place, located on its curve.
  static VyrQelStNode* OnLine(VyrQelExtIStPartition1D* line, const std::array<double, 2>& p)
  {
    return VyrTestFlatStudio::NodeOnLine(line, p[0], p[1]);
  }

  VyrTestFlatStudio flat;
  VyrTestStudio work;
  VyrQelExtIStPartition2D* face = nullptr;
  VyrQelPatStPartition* pattern = nullptr;  // the work studio keeps it
  VyrQelStListOfPartitions corners{10};
};

// The elements of a face partition: their numbers, their signed area along +z turned by the plate's
// normal, and the smallest signed area of a triangle of their fans.
struct VyrTestCensus
{
  int triangles = 0;
  int quadrangles = 0;
  double area = 0.0;
  double smallest = 1e300;
};

inline double VyrTestSigned(const double* a, const double* b, const double* c)
{
  return 0.5 * ((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
}

inline VyrTestCensus VyrTestTakeCensus(VyrIQelStPartition* face, bool up)
{
  VyrTestCensus census;
  VyrQelStListOfObjects nodes(10);
  const double sign = up ? 1.0 : -1.0;
  for (VyrQelStObject* element = face->GetFirst(VyrQelStTypeFace); element; element = element->GetNext())
  {
    nodes.Reset();
    element->GetComposition(nodes);
    std::vector<const double*> p;
    for (int k = 0; k < nodes.GetNumberOf(); ++k)
      p.push_back(static_cast<VyrQelStNode*>(nodes[k])->GetCoordinates());
    (p.size() == 3 ? census.triangles : census.quadrangles) += 1;
    for (std::size_t k = 1; k + 1 < p.size(); ++k)
    {
      const double a = sign * VyrTestSigned(p[0], p[k], p[k + 1]);
      census.area += a;
      census.smallest = std::min(census.smallest, a);
    }
  }
  return census;
}

// Every boundary segment of the polygon in one element, every other edge in two.
inline bool VyrTestCloses(VyrIQelStPartition* face, int n)
{
  std::map<std::pair<const void*, const void*>, int> uses;
  VyrQelStListOfObjects nodes(10);
  for (VyrQelStObject* element = face->GetFirst(VyrQelStTypeFace); element; element = element->GetNext())
  {
    nodes.Reset();
    element->GetComposition(nodes);
    const int m = nodes.GetNumberOf();
    for (int k = 0; k < m; ++k)
    {
      const void* a = nodes[k];
      const void* b = nodes[(k + 1) % m];
      ++uses[a < b ? std::pair{a, b} : std::pair{b, a}];
    }
  }
  int boundary = 0;
  for (const auto& [edge, count] : uses)
  {
    if (count == 1)
      ++boundary;
    else if (count != 2)
      return false;
  }
  return boundary == n;
}
