// Small queries of studio objects that the meshing from the tessellation asks at every step.
#pragma once

#include "VyrIQelStPartition.h"
#include "VyrQelStEdge.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStObject.h"
#include "VyrTyped.h"

#include <array>
#include <vector>

class VyrQelTessMesherTools
{
public:
  using Point = std::array<double, 3>;

  // The coordinates of a node.
  static Point At(const VyrQelStNode* node)
  {
    const double* xyz = node->GetCoordinates();
    return {xyz[0], xyz[1], xyz[2]};
  }

  // The edge between two nodes, null when there is none.
  static VyrQelStEdge* EdgeBetween(VyrQelStNode* a, VyrQelStNode* b)
  {
    VyrQelStObject* ends[2] = {a, b};
    return VyrQelStEdge::Find(2, ends, nullptr);
  }

  // The faces of the partition around a node.
  static std::vector<VyrQelStObject*> TrianglesAround(const VyrQelStNode* node, const VyrIQelStPartition* partition)
  {
    VyrQelStListOfObjects faces(10);
    node->GetLinkedFaces(faces, partition);
    return {faces.begin(), faces.end()};
  }

  // The node positions of a triangle, with `moved` standing at `position` when given.
  static std::array<Point, 3> Corners(const VyrQelStObject* triangle, const VyrQelStNode* moved, const Point* position)
  {
    std::array<Point, 3> corners{};
    const std::vector<VyrQelStNode*> nodes = NodesOf(triangle);
    for (std::size_t i = 0; i < 3 && i < nodes.size(); ++i)
      corners[i] = nodes[i] == moved && position ? *position : At(nodes[i]);
    return corners;
  }

  // The nodes of an object, in its own order; none for a null object.
  static std::vector<VyrQelStNode*> NodesOf(const VyrQelStObject* object)
  {
    VyrQelStListOfObjects list(4);
    std::vector<VyrQelStNode*> nodes;
    if (object && SUCCEEDED(object->GetComposition(list)))
      for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(list))
        nodes.push_back(node);
    return nodes;
  }

  // The faces built on an edge, in any partition; none for a null edge.
  static std::vector<VyrQelStObject*> FacesOf(const VyrQelStObject* edge)
  {
    std::vector<VyrQelStObject*> faces;
    short n = 0;
    VyrQelStObject** sons = edge ? edge->GetSons(n) : nullptr;
    for (int i = 0; sons && i < n; ++i)
      if (sons[i] && sons[i]->GetDimension() == 2)
        faces.push_back(sons[i]);
    return faces;
  }
};
