// The reads of studio objects that the studio services share: a node's edges and an edge's faces
// as typed ranges, a face's main normal and a node's position.
#pragma once

#include "VyrIQelConnectivity.h"
#include "VyrMathVector.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrTyped.h"

namespace VyrQelInflate3DServicesAccess
{
// The sons of an object (a node's edges, an edge's faces) as a typed range; empty for a mid-side node.
template <class T>
VyrTypedRange<T, VyrQelStObject**> SonsOf(const VyrQelStObject* object)
{
  short count = 0;
  VyrQelStObject** sons = object->GetSons(count);
  return VyrTypedRange<T, VyrQelStObject**>(sons, sons ? sons + count : sons);
}

inline int SonCount(const VyrQelStObject* object)
{
  short count = 0;
  return object->GetSons(count) ? count : 0;
}

inline VyrTypedRange<VyrQelStEdge, VyrQelStObject**> EdgesOf(const VyrQelStNode* node)
{
  return SonsOf<VyrQelStEdge>(node);
}

inline VyrTypedRange<VyrQelStFace, VyrQelStObject**> FacesOf(const VyrQelStEdge* edge)
{
  return SonsOf<VyrQelStFace>(edge);
}

// The main normal of the face's geometrical engine, not made unit.
inline HRESULT MainNormal(const VyrQelStFace* face, VyrMathVector& normal)
{
  VyrIQelConnectivity* connectivity = face->GetConnectivity();
  VyrQelGeometricalEngine* engine = connectivity ? connectivity->GetGeometricalEngine() : nullptr;
  if (!engine)
    return E_FAIL;
  VyrQelStListOfObjects nodes(4);
  double main[3] = {0.0, 0.0, 0.0};
  if (FAILED(face->LoadGE(engine, nodes)) || FAILED(engine->GetMainNormal(main)))
    return E_FAIL;
  normal = VyrMathVector(main);
  return S_OK;
}

// The coordinates of the node's point on support; null without node or position.
inline const double* PositionOf(const VyrQelStNode* node)
{
  const VyrQelPointOnSupport* position = node ? node->GetPosition() : nullptr;
  return position ? position->GetCoordinates() : nullptr;
}
}  // namespace VyrQelInflate3DServicesAccess
