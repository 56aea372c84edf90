// Queries of studio objects: the element common to two objects and the normal at an object.
#include "VyrIQelConnectivity.h"
#include "VyrMathVector.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelMath.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrTyped.h"

#include <memory>

// Returns in face the one element that bounds every node of both objects, found by intersecting
// the elements around each node. The name says face, but the dimension of the result is not
// checked.
HRESULT VyrQelStudioOfMeshServices::GetCommonFace(VyrQelStObject* first, VyrQelStObject* second,
                                                  VyrQelStObject*& face)
{
  face = nullptr;
  if (!first || !second)
    return E_INVALIDARG;
  VyrQelStListOfObjects firstNodes(4);
  VyrQelStListOfObjects secondNodes(4);
  if (FAILED(first->GetComposition(firstNodes)) || FAILED(second->GetComposition(secondNodes)) ||
      firstNodes.GetNumberOf() == 0)
    return VYR_FAIL("the objects' nodes cannot be listed");
  VyrQelStListOfObjects candidates(10);
  if (!firstNodes[0])
    return VYR_FAIL("the first object has lost a node");
  // The elements around the first node are the starting set, and each later node can only take
  // some away. For edges 1-2 and 2-3 of triangle 1-2-3, the elements around node 1 are cut down by
  // those around 2, 2 again and 3, which leaves the triangle.
  firstNodes[0]->GetAllElements(candidates);
  if (candidates.GetNumberOf() == 0)
    return VYR_FAIL("the first object's node bounds no element");
  VyrQelStListOfObjects around(10);
  const auto keepAround = [&](VyrQelStListOfObjects& nodes, int from) {
    for (int i = from; i < nodes.GetNumberOf(); ++i)
    {
      if (!nodes[i])
        return false;
      // The list is shared by all passes, so it is emptied first to keep the previous node's
      // elements out of this intersection.
      around.Reset();
      nodes[i]->GetAllElements(around);
      candidates &= around;
    }
    return true;
  };
  if (!keepAround(firstNodes, 1) || !keepAround(secondNodes, 0))
    return VYR_FAIL("an object has lost a node");
  // None and several both fail. Passing the same interior edge of a surface mesh twice leaves the
  // elements on both its sides, so there is no single answer.
  if (candidates.GetNumberOf() != 1)
    return VYR_FAIL("the objects do not share a single face");
  face = candidates[0];
  return S_OK;
}

HRESULT VyrQelStudioOfMeshServices::ComputeNormal(VyrQelStObject* object, VyrMathVector& normal)
{
  normal.SetCoord(0.0, 0.0, 0.0);
  if (!object)
    return E_INVALIDARG;
  VyrQelStListOfObjects faces(10);
  VyrQelStListOfObjects edges(10);
  switch (object->GetDimension())
  {
  case 0:
  {
    auto* node = static_cast<VyrQelStNode*>(object);
    node->GetLinkedFaces(faces, nullptr);
    // Edges are a fallback for a node without linked faces; when it has faces, its edges do not
    // influence the normal.
    if (faces.GetNumberOf() == 0)
    {
      short n = 0;
      VyrQelStObject** sons = node->GetSons(n);
      for (int i = 0; sons && i < n; ++i)
        if (sons[i] && sons[i]->GetDimension() == 1)
          edges.Add(sons[i]);
    }
    break;
  }
  case 1:
  {
    short n = 0;
    VyrQelStObject** sons = object->GetSons(n);
    for (int i = 0; sons && i < n; ++i)
      if (sons[i] && sons[i]->GetDimension() == 2)
        faces.Add(sons[i]);
    // An edge with no face among its sons stands for itself and goes through the edge loop below.
    if (faces.GetNumberOf() == 0)
      edges.Add(object);
    break;
  }
  case 2:
    faces.Add(object);
    break;
  default:
    break;
  }

  VyrMathVector sum;
  VyrQelStListOfObjects nodes(4);
  for (VyrQelStFace* face : VyrTyped<VyrQelStFace>(faces))
  {
    VyrIQelConnectivity* connectivity = face->GetConnectivity();
    if (!connectivity)
      continue;
    std::unique_ptr<VyrQelGeometricalEngine> engine(connectivity->CreateGeometricalEngine());
    double main[3] = {0.0, 0.0, 0.0};
    // A face whose geometry cannot be loaded or evaluated is left out and the others still count.
    // No weight by area is applied here.
    if (engine && SUCCEEDED(face->LoadGE(engine.get(), nodes)) && SUCCEEDED(engine->GetMainNormal(main)))
      sum = sum + VyrMathVector(main);
  }
  for (VyrQelStEdge* object : VyrTyped<VyrQelStEdge>(edges))
  {
    double direction[3] = {0.0, 0.0, 0.0};
    double u[3] = {0.0, 0.0, 0.0};
    double v[3] = {0.0, 0.0, 0.0};
    // An edge gives no unique normal, so the first of the two directions of the plane
    // perpendicular to it is taken. An edge whose Direction is not positive adds nothing.
    if (object->Direction(direction) > 0.0 &&
        SUCCEEDED(VyrQelMath::ComputePlaneDirectionsFromNormal(direction, u, v)))
      sum = sum + VyrMathVector(u);
  }
  // The sum is scaled rather than averaged: (0,0,1) and (0,1,0) give about (0, 0.707, 0.707).
  sum.Normalize();
  normal = sum;
  return S_OK;
}
