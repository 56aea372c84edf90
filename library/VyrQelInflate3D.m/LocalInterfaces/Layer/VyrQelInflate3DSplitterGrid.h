// The grid of one element being divided by the splitter, and the small helpers that read an
// element's corners, edges and faces, shared by the sources of the splitter.
#pragma once

#include "VyrQelInflate3DSplitter.h"
#include "VyrQelStEdge.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrResult.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <vector>

namespace VyrQelInflate3DSplitterLocal
{
using Position = std::array<int, 4>;

// The element's faces (its fathers of dimension 2).
inline std::vector<VyrQelStObject*> FacesOf(VyrQelStObject* element)
{
  std::vector<VyrQelStObject*> faces;
  short count = 0;
  VyrQelStObject** fathers = element->GetFathers(count);
  for (int i = 0; fathers && i < count; ++i)
    if (fathers[i] && fathers[i]->GetDimension() == 2)
      faces.push_back(fathers[i]);
  return faces;
}

inline std::vector<VyrQelStNode*> CornersOf(const VyrQelStObject* object, std::size_t count)
{
  VyrQelStListOfObjects nodes(8);
  std::vector<VyrQelStNode*> corners;
  if (FAILED(object->GetComposition(nodes)) || nodes.GetNumberOf() < static_cast<int>(count))
    return corners;
  for (std::size_t i = 0; i < count; ++i)
    corners.push_back(static_cast<VyrQelStNode*>(nodes[static_cast<int>(i)]));
  return corners;
}

inline VyrQelStEdge* EdgeBetween(const std::vector<VyrQelStEdge*>& edges, const VyrQelStNode* a,
                                 const VyrQelStNode* b)
{
  for (VyrQelStEdge* edge : edges)
    if ((edge->GetStartNode() == a && edge->GetEndNode() == b) ||
        (edge->GetStartNode() == b && edge->GetEndNode() == a))
      return edge;
  return nullptr;
}

// The face that holds every given corner.
inline VyrQelStObject* FaceHolding(const std::vector<VyrQelStObject*>& faces,
                                   std::initializer_list<VyrQelStNode*> corners)
{
  for (VyrQelStObject* face : faces)
  {
    VyrQelStListOfObjects nodes(4);
    if (FAILED(face->GetComposition(nodes)))
      continue;
    if (std::all_of(corners.begin(), corners.end(), [&](VyrQelStNode* c) { return nodes.IsIn(c) != 0; }))
      return face;
  }
  return nullptr;
}

inline int TriangleIndex(int row, int i, int perSide)
{
  return row * (perSide + 1) - row * (row - 1) / 2 + i;
}
}  // namespace VyrQelInflate3DSplitterLocal

// Only the splitter's sources include this header, and they read its helpers unqualified.
using namespace VyrQelInflate3DSplitterLocal;

// One element being divided: its corners, edges and faces, its counts and the grid of its nodes.
// Positions are whole numbers: (i, j, k) on a hexahedron, (weight of c0, of c1, of c2, level) on a
// wedge, (place along the divided side, -, -, level) on a fan, the apex after the side's end.
struct VyrQelInflate3DSplitter::Grid
{
  enum class Kind { Hexahedron, Wedge, Fan };

  Kind kind = Kind::Hexahedron;
  std::vector<VyrQelStNode*> corners;
  std::vector<VyrQelStEdge*> edges;
  std::vector<VyrQelStObject*> faces;
  std::vector<Position> cornerPositions;
  int nU = 1, nV = 1, nW = 1;  // a wedge's triangle count and a fan's side count are nU
  std::vector<VyrQelStNode*> nodes;

  int Index(const Position& p) const
  {
    switch (kind)
    {
      case Kind::Hexahedron:
        return p[0] + (nU + 1) * (p[1] + (nV + 1) * p[2]);
      case Kind::Wedge:
        return p[3] * ((nU + 1) * (nU + 2) / 2) + TriangleIndex(p[2], p[1], nU);
      case Kind::Fan:
        break;
    }
    return p[3] * (nU + 2) + p[0];
  }
  VyrQelStNode*& At(const Position& p) { return nodes[static_cast<std::size_t>(Index(p))]; }
  VyrQelStNode* Corner(int c) const { return corners[static_cast<std::size_t>(c)]; }
  const Position& Place(int c) const { return cornerPositions[static_cast<std::size_t>(c)]; }
  VyrQelStEdge* Edge(int a, int b) const { return EdgeBetween(edges, Corner(a), Corner(b)); }
  bool IsDivided(const NodeStore& store, int a, int b) const
  {
    VyrQelStEdge* edge = Edge(a, b);
    return edge && store.Holds(edge);
  }

  // Takes the element's corners, edges and faces; false when they cannot be read.
  bool Read(VyrQelStObject* element, std::size_t cornerCount)
  {
    corners = CornersOf(element, cornerCount);
    VyrQelStListOfObjects list(12);
    if (corners.size() != cornerCount || FAILED(element->GetEdges(list)))
      return false;
    for (int i = 0; i < list.GetNumberOf(); ++i)
      if (list[i] && list[i]->GetDimension() == 1)
        edges.push_back(static_cast<VyrQelStEdge*>(list[i]));
    faces = FacesOf(element);
    return true;
  }
  void LayOut()
  {
    int size = 0;
    switch (kind)
    {
      case Kind::Hexahedron:
        size = (nU + 1) * (nV + 1) * (nW + 1);
        cornerPositions = {{0, 0, 0, 0},  {nU, 0, 0, 0},  {nU, nV, 0, 0},  {0, nV, 0, 0},
                           {0, 0, nW, 0}, {nU, 0, nW, 0}, {nU, nV, nW, 0}, {0, nV, nW, 0}};
        break;
      case Kind::Wedge:
        size = (nW + 1) * (nU + 1) * (nU + 2) / 2;
        cornerPositions = {{nU, 0, 0, 0},  {0, nU, 0, 0},  {0, 0, nU, 0},
                           {nU, 0, 0, nW}, {0, nU, 0, nW}, {0, 0, nU, nW}};
        break;
      case Kind::Fan:
        size = (nW + 1) * (nU + 2);
        break;
    }
    nodes.assign(static_cast<std::size_t>(size), nullptr);
    for (std::size_t c = 0; c < cornerPositions.size() && c < corners.size(); ++c)
      At(cornerPositions[c]) = corners[c];
  }
};
