// One node of a pattern contour. Records are chained into the pool of the contour list that made
// them; the node is the studio's.
#pragma once

class VyrQelStNode;

class VyrQelPatContourVertex
{
public:
  // The kinds of a contour vertex.
  enum VertexKind : int {
    Plain = 0,
    Corner = 1,
    Tip = 2,  // the pointed end of a half-bead
  };

  VyrQelPatContourVertex(VyrQelStNode* node, int kind) : Node(node), Kind(kind) {}
  virtual ~VyrQelPatContourVertex();

  VyrQelPatContourVertex* Next = nullptr;  // the next record of the list's pool
  VyrQelStNode* Node = nullptr;            // borrowed
  int Kind = Plain;
};
