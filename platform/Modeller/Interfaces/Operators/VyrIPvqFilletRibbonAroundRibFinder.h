// The fillet ribbons of a body (VyrPvqCreateFilletRibbonAroundRibFinder): the blend faces that a
// rib meets its walls through. A blend is a face that is not plane and joins its neighbours
// smoothly (tangent along the edges they share). A blend tangent to three or more faces is
// tri-tangent (where a rib meets two walls, or a wall and its own top); one tangent to exactly two
// faces, one of them plane, is bi-tangent; a blend tangent only to blends, and touching a ribbon
// face, lies between ribbons and is given apart.
#pragma once

#include "VyrListPtrVyrCell.h"

class VyrBody;

class VyrIPvqFilletRibbonAroundRibFinder
{
public:
  explicit VyrIPvqFilletRibbonAroundRibFinder(VyrBody* body) : _body(body) {}

  // Sorts the faces of the body. Throws VyrModellerError when the kernel cannot analyse it.
  void Run();
  // Each fills the list with faces of the body, in tag order.
  void GetTriTangentFaces(VyrListPtrVyrCell& faces) const { faces = _tri; }
  void GetBiTangentFaces(VyrListPtrVyrCell& faces) const { faces = _bi; }
  void GetOtherFaces(VyrListPtrVyrCell& faces) const { faces = _other; }

private:
  VyrBody* _body;  // borrowed
  VyrListPtrVyrCell _tri;
  VyrListPtrVyrCell _bi;
  VyrListPtrVyrCell _other;
};

// The caller deletes the finder; null without body. The configuration may be null.
class VyrGeoFactory;
class VyrSoftwareConfiguration;
VyrIPvqFilletRibbonAroundRibFinder* VyrPvqCreateFilletRibbonAroundRibFinder(VyrGeoFactory* factory,
                                                                            VyrSoftwareConfiguration* configuration,
                                                                            VyrBody* body);
