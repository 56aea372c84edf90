// The steps of the cut of a domain by an activated edge that the tests call on their own: the side
// skins of the old domain, the contours on a child's side skin, the closest pairs between the old
// domain's contours and the children's, and the face a contour is tested on.
#pragma once

#include "VyrQelMapPtrToPtr.h"
#include "VyrQelTopOperActivateEdge.h"

struct VyrTestActivateEdgeAccess
{
  using Pairs = VyrQelTopOperActivateEdge::ClosestPairs;

  static HRESULT BuildSideSkins(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopDomain* old,
                                VyrQelMapPtrToPtr& faceToSkin, VyrQelListOfTopologicalObject& skins)
  {
    return VyrQelTopOperActivateEdge::BuildSideSkins(algorithms, old, faceToSkin, skins);
  }

  static HRESULT GetCandidateContours(VyrQelTopDomain* old, VyrQelTopDomainContour* child,
                                      VyrQelMapPtrToPtr& faceToSkin, int& applies,
                                      VyrQelListOfTopologicalObject& candidates)
  {
    return VyrQelTopOperActivateEdge::GetCandidateContours(old, child, faceToSkin, applies, candidates);
  }

  static HRESULT ComputeClosestPairs(VyrQelTopDomain* old, VyrQelTopDomain* first, VyrQelTopDomain* second,
                                     int mode, Pairs& pairs)
  {
    return VyrQelTopOperActivateEdge::ComputeClosestPairs(old, first, second, mode, pairs);
  }

  static VyrQelTopFace* GetReferenceFace(VyrQelTopDomainContour* contour, VyrQelTopDomain* first,
                                        VyrQelTopDomain* second)
  {
    return VyrQelTopOperActivateEdge::GetReferenceFace(contour, first, second);
  }

  // Frees the arrays of the pairs; the boxes of their map are the caller's.
  static void Free(Pairs& pairs)
  {
    delete[] pairs.oldUses;
    delete[] pairs.oldAbscissas;
    delete[] pairs.childUses;
    delete[] pairs.childAbscissas;
    delete[] pairs.distances;
    delete[] pairs.order;
    pairs = Pairs{};
  }
};
