/*
 * Gathers faces into one component and answers questions about the whole: its area, bounding box,
 * contour edges and whether it is closed. Components form a singly linked chain through their next
 * pointers, and DeleteChain frees such a chain. The area, the box and the closed state are kept
 * once computed, and adding a face does not reset them, so a component should be filled before it
 * is asked. The closed test also borrows the edge key of the manager.
 */
#include "VyrQelTopFacesConnexComponent.h"

#include "VyrFace.h"
#include "VyrMathBox.h"
#include "VyrQelTessFace.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopManager.h"
#include "VyrTyped.h"

namespace
{
  constexpr int kFreeEdge = 0x800;
  constexpr std::uint16_t kTessFaceWithoutGeometry = 0x1;

  VyrQelTopFaceContour* NextContour(const VyrQelTopFaceContour* contour)
  {
    return static_cast<VyrQelTopFaceContour*>(contour->GetNext());
  }
}

VyrQelTopFacesConnexComponent::VyrQelTopFacesConnexComponent(VyrQelTopFacesConnexComponent* next,
                                                             VyrQelTopManager* manager, unsigned number)
  : VyrQelListOfTopologicalObject(0), _Next(next), _Manager(manager), _Number(number)
{
}

VyrQelTopFacesConnexComponent::~VyrQelTopFacesConnexComponent()
{
  // The next component is only forgotten here, not deleted; DeleteChain walks the chain to free
  // the rest.
  _Next = nullptr;
  _Manager = nullptr;
  _Box.reset();
}

void VyrQelTopFacesConnexComponent::DeleteChain(VyrQelTopFacesConnexComponent*& first)
{
  while (first)
  {
    // The successor is read before the delete, since the link goes with the component. The
    // caller's pointer is null at the end.
    VyrQelTopFacesConnexComponent* next = first->GetNext();
    delete first;
    first = next;
  }
}

void VyrQelTopFacesConnexComponent::AddFace(VyrQelTopFace* face)
{
  if (face)
    Append(face);
}

double VyrQelTopFacesConnexComponent::GetArea()
{
  // A value below -1.0 means that the area has not been computed yet.
  if (_Area >= -1.0)
    return _Area;
  // The answer for an empty component is not stored, so faces added afterwards still count.
  if (Size() == 0)
    return -1.0;
  double area = 0.0;
  for (VyrQelTopFace* object : VyrTyped<VyrQelTopFace>(*this))
  {
    if (!object)
      break;
    const double faceArea = object->GetArea();
    if (faceArea < 0.0)
      break;
    area += faceArea;
  }
  _Area = area;
  return _Area;
}

// The component owns the box it returns. Null means that some face has no usable geometry; nothing
// is stored then, and the next call tries again. A component without faces gives an empty box, not
// null.
VyrMathBox* VyrQelTopFacesConnexComponent::GetBoundingBox()
{
  if (_Box)
    return _Box.get();
  auto box = std::make_unique<VyrMathBox>();
  box->SetToEmpty();
  for (VyrQelTopFace* object : VyrTyped<VyrQelTopFace>(*this))
  {
    if (!object)
      continue;
    VyrQelTessFace* tessFace = object->GetTessFace();
    if (!tessFace || (tessFace->GetFlags() & kTessFaceWithoutGeometry))
      return nullptr;
    VyrFace* geometricFace = tessFace->GetFace();
    if (!geometricFace)
      return nullptr;
    VyrMathBox faceBox;
    geometricFace->GetBoundingBox(faceBox);
    if (!faceBox.IsEmpty())
      box->AddInside(faceBox);
  }
  _Box = std::move(box);
  return _Box.get();
}

// Collects the current edges of the faces' contours that carry statusMask; a zero mask takes every
// edge. With nonManifold set, edges of degree above 2 are taken even without the status: under a
// nonzero mask, an edge lacking it is kept at degree 3 and left out at degree 2.
void VyrQelTopFacesConnexComponent::GetContourEdges(unsigned statusMask, unsigned char nonManifold,
                                                    unsigned char activeOnly,
                                                    VyrQelListOfTopologicalObject& edges) const
{
  edges.RemoveAll();
  for (VyrQelTopFace* object : VyrTyped<VyrQelTopFace>(*this))
  {
    if (!object)
      continue;
    for (VyrQelTopFaceContour* contour = object->GetFirstContour(); contour; contour = NextContour(contour))
    {
      if (activeOnly && !contour->IsActive())
        continue;
      const int count = contour->GetNumberOfComponents();
      for (int i = 0; i < count; ++i)
      {
        VyrQelTopEdge* edge = contour->GetEdgeAt(i);
        if (!edge)
          continue;
        VyrQelListOfTopologicalObject current;
        edge->GetCurrentEdges(0, current, nullptr);
        for (VyrQelTopEdge* currentEdge : VyrTyped<VyrQelTopEdge>(current))
        {
          if (!currentEdge)
            continue;
          const bool holdsMask =
              statusMask == 0 || currentEdge->HasStatus(static_cast<int>(statusMask)) != 0;
          const bool nonManifoldEdge = nonManifold && statusMask != 0 && currentEdge->GetDegree(0) > 2;
          if (holdsMask || nonManifoldEdge)
            edges.Append(currentEdge);
        }
      }
    }
  }
  // An edge shared by two faces of the component is reached once from each, so it is in the list
  // twice until here.
  edges.RemoveDuplicate();
}

// A second contour on any face, or a null entry, makes the answer false. A face with no contour
// passes, and so does an empty component.
bool VyrQelTopFacesConnexComponent::HasOnlyOuterContours() const
{
  for (VyrQelTopFace* object : VyrTyped<VyrQelTopFace>(*this))
  {
    if (!object)
      return false;
    VyrQelTopFaceContour* first = object->GetFirstContour();
    if (first && NextContour(first))
      return false;
  }
  return true;
}

bool VyrQelTopFacesConnexComponent::IsClosed()
{
  // -1 stands for not yet known, 0 for open and 1 for closed.
  if (_Closed != -1)
    return _Closed == 1;
  // Without a manager there is no key to mark edges with; this answer is not stored.
  if (!_Manager)
    return false;
  _Manager->SetKeyReserved(VyrQelTopologicalDimension::Edge);
  int freeEdges = 0;
  for (VyrQelTopFace* object : VyrTyped<VyrQelTopFace>(*this))
  {
    if (!object)
      continue;
    for (VyrQelTopFaceContour* contour = object->GetFirstContour(); contour; contour = NextContour(contour))
    {
      if (!contour->IsActive())
        continue;
      const int count = contour->GetNumberOfComponents();
      for (int i = 0; i < count; ++i)
      {
        VyrQelTopEdge* edge = contour->GetEdgeAt(i);
        if (!edge)
          continue;
        VyrQelListOfTopologicalObject current;
        edge->GetCurrentEdges(0, current, nullptr);
        for (VyrQelTopologicalObject* piece : current)
        {
          // The key makes an edge reached from several contours count once.
          if (!piece || piece->HasCurrentKey())
            continue;
          piece->SetCurrentKey();
          if (piece->HasStatus(kFreeEdge))
            ++freeEdges;
        }
      }
    }
  }
  _Manager->SetKeyReleased(VyrQelTopologicalDimension::Edge);
  // One free edge on an active contour is enough to make the component open. With no faces the
  // count stays 0 and the component is closed.
  _Closed = freeEdges == 0 ? 1 : 0;
  return _Closed == 1;
}
