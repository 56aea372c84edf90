// What a topology vertex and each of its copies share: the studio node and the kind, so that a copy
// stands wherever a vertex's node and kind are read (the sides of a junction end at copies).
#pragma once

#include <cstdint>

class VyrQelInflate3DVertex;
class VyrQelStNode;

class VyrQelInflate3DVertexRecord
{
public:
  virtual ~VyrQelInflate3DVertexRecord() = default;

  VyrQelStNode* GetNode() const { return _node; }
  void SetNode(VyrQelStNode* node) { _node = node; }
  std::int32_t GetKind() const { return _kind; }
  void SetKind(std::int32_t kind) { _kind = kind; }

  // The topology vertex: the record itself for a vertex, the owner for a copy (null without one).
  virtual VyrQelInflate3DVertex* GetInflateVertex() = 0;

  // Prints "    Vertex coordinates: ..." on the print and mesh-reference channels when the node has
  // coordinates.
  void PrintCoordinates() const;

protected:
  VyrQelInflate3DVertexRecord(VyrQelStNode* node, std::int32_t kind) : _node(node), _kind(kind) {}

  VyrQelStNode* _node = nullptr;  // borrowed
  std::int32_t _kind = 0;
};
