// The boundary edges of a hole: their ring, their node and triangle, and their geometry.
#include "VyrQelTessBoundaryEdge.h"

#include "VyrFatalError.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessTriangle.h"
#include "VyrQelTraceServices.h"

namespace
{
constexpr const char* kSource = "VyrQelGeometry.m/src/VyrQelTessBoundaryEdge";
}  // namespace

VyrQelTessBoundaryEdge::VyrQelTessBoundaryEdge(VyrQelTessBoundaryEdge* ring, VyrQelTessTriangle* triangle,
                                               int sideNumber)
  : _previous(this), _next(this)
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelTessBoundaryEdge");
  Init(triangle, sideNumber);
  if (ring)
  {
    // At the end of the ring that starts at `ring`: just before it.
    _previous = ring->_previous;
    _next = ring;
    ring->_previous->_next = this;
    ring->_previous = this;
  }
}

VyrQelTessBoundaryEdge::~VyrQelTessBoundaryEdge()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrQelTessBoundaryEdge");
  _previous->_next = _next;
  _next->_previous = _previous;
  _previous = _next = this;
}

void VyrQelTessBoundaryEdge::Init(VyrQelTessTriangle* triangle, int sideNumber)
{
  if (triangle)
  {
    _face = triangle->face;
    if (!_face)
      VyrFatalErrorSimple("_Face", kSource, __LINE__);
    _triangleIndex = static_cast<int>(triangle - _face->GetTriangles());
    if (_triangleIndex < 0 || _triangleIndex >= _face->GetNumberOfTriangles())
      VyrFatalErrorSimple("_NuTria >= 0 && _NuTria< _Face -> GetNumberOfTriangles ()", kSource, __LINE__);
    if (sideNumber == 0)
      return;
  }
  if (sideNumber != 0)
    _side = sideNumber - 1;
  if (_side < 0)
    return;
  VyrQelTessTriangle* own = GetTriangle();
  if (!own)
    return;
  const VyrQelTessNode* from = own->nodes[(_side + 1) % 3];
  const VyrQelTessNode* to = own->nodes[_side];
  if (!from || !to)
    return;
  _nodeIndex = static_cast<int>(from - _face->GetNodes());
  from->Position().GetCoord(_start);
  const VyrMathVector vector = to->Position() - from->Position();
  vector.GetCoord(_vector);
  _length = vector.Norm();
}

VyrQelTessTriangle* VyrQelTessBoundaryEdge::GetTriangle() const
{
  if (!_face || _triangleIndex < 0 || _triangleIndex >= _face->GetNumberOfTriangles())
    return nullptr;
  return &_face->GetTriangles()[_triangleIndex];
}

VyrQelTessNode* VyrQelTessBoundaryEdge::GetNode() const
{
  if (_node)
    return _node;
  if (_nodeIndex < 0 || !_face)
    VyrFatalErrorSimple("_NuNod >= 0 && _Face", kSource, __LINE__);
  return &_face->GetNodes()[_nodeIndex];
}

void VyrQelTessBoundaryEdge::SetNode(VyrQelTessNode* node)
{
  if (!node)
    VyrFatalErrorSimple("Node", kSource, __LINE__);
  _node = node;
}
