// Operator 032: makes an inactive edge active, a boundary that the mesh must follow.
//
// The edge lies inside one domain, as a slit that a contour runs along and back. A contour that
// touches the edge at one end is merged into the edge's contour; one that touches it at both ends is
// cut in two, and the domain with it; a closed loop edge separates the part of the domain it
// encloses. When a domain is cut, CutUpdate shares out the old domain's other contours, faces and
// isolated vertices between the two children: by contour propagation and by the faces contours
// carry, then geometrically by testing on which side of a child contour a point of the contour lies.
// Record version 1 first tries the edge-activation algorithm object; version 0 replays the contour
// propagation. The domains created are no operands: a replay creates them again in the same order.
#pragma once

#include "VyrQelTopOperator.h"

class VyrQel2DPointOnSupport;
class VyrQelListOfTopologicalObject;
class VyrQelMapPtrToPtr;
class VyrQelTopDomain;
class VyrQelTopDomainContour;
class VyrQelTopEdge;
class VyrQelTopEdgeUse;
class VyrQelTopFace;
class VyrQelTopVertex;

class VyrQelTopOperActivateEdge : public VyrQelTopOperator
{
  VYR_QEL_TOP_OPERATOR(VyrQelTopOperActivateEdge)

public:
  // The codes of Cut (0 success).
  enum CutCode : short {
    CutDone = 0,
    CutMissingArgument = -1,
    CutMissingUse = -4,
    CutUseNotAtVertex = -5,
    CutUseNotOnContour = -6,
    CutWalkMissingUse = -7,
    CutWalkBackAtStart = -8,
    CutContourWithoutDomain = -9,
    CutDomainNotCreated = -10,
    CutNoDomain = -11,
    CutContourNotCreated = -12,
    CutPreviousNotOnContour = -13,
    CutNextNotOnContour = -14,
    CutNoLoopBack = 29,
  };
  // The answer of CutUpdate when contours of the old domain were left undistributed.
  static constexpr short kUndistributedContours = -94;

  VyrQelTopOperActivateEdge();

  void SetEdge(VyrQelTopEdge* edge, int undoFlag);
  VyrQelTopDomain* GetFirstDomain() const { return _FirstDomain; }
  VyrQelTopDomain* GetSecondDomain() const { return _SecondDomain; }

  void Stream() override;
  HRESULT UnStream() override;
  HRESULT InternalCheck() override;
  HRESULT Run() override;

  // Whether the inactive edge may be activated (not frozen, its end vertices activable).
  static bool IsTopologicallyActivable(VyrQelTopEdge* edge);
  // Cuts a domain contour at a vertex from the given use into two contours; with withDomains the
  // new contour gets a new domain.
  static short Cut(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopDomainContour* contour,
                   VyrQelTopVertex* vertex, short withDomains, VyrQelTopEdgeUse* use,
                   VyrQelTopDomainContour*& newContour, short mode);
  // Two domains from the halves of a contour between two uses.
  static HRESULT SplitContourInDomains(VyrQelTopDomainContour* contour, VyrQelTopEdgeUse* firstUse,
                                       VyrQelTopEdgeUse* secondUse, VyrQelTopDomain*& firstDomain,
                                       VyrQelTopDomain*& secondDomain);

  // Shares out what the old domain held between its children; the Check code of second (0 when
  // sound), kUndistributedContours, or -1 for missing arguments.
  static short CutUpdate(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopDomain* old, VyrQelTopDomain* first,
                         VyrQelTopDomain* second);
  // Walks a path on the support from the point of use at abscissa (a length on its edge) to point;
  // inside 1 inside use's domain, -1 outside, 0 undecided. 1 when no verdict was reached.
  static HRESULT IsPointInside(const VyrQelTopEdgeUse* use, double abscissa,
                               const VyrQel2DPointOnSupport* point, const VyrQelTopEdgeUse* pointUse,
                               double pointAbscissa, int& inside);
  static HRESULT GetLocalDomain(VyrQelTopEdge* edge, double abscissa, VyrQelTopVertex* vertex,
                                const VyrQel2DPointOnSupport* point, const VyrQelTopEdgeUse* pointUse,
                                double pointAbscissa, VyrQelTopDomain*& domain);

private:
  friend struct VyrTestActivateEdgeAccess;  // the tests of the side skins and the closest pairs

  // The candidate pairs of the geometric rule of CutUpdate, by increasing distance.
  struct ClosestPairs
  {
    VyrQelTopEdgeUse** oldUses = nullptr;
    double* oldAbscissas = nullptr;
    VyrQelTopEdgeUse** childUses = nullptr;
    double* childAbscissas = nullptr;
    double* distances = nullptr;
    int* order = nullptr;
    int count = 0;
    int capacity = 0;
    VyrQelMapPtrToPtr* edgeBoxes = nullptr;
  };

  class CutShare;  // the steps of CutUpdate, over the state they share

  HRESULT Activate();
  static HRESULT ComputeClosestPairs(VyrQelTopDomain* old, VyrQelTopDomain* first, VyrQelTopDomain* second,
                                     int mode, ClosestPairs& pairs);
  static VyrQelTopFace* GetReferenceFace(VyrQelTopDomainContour* contour, VyrQelTopDomain* first,
                                         VyrQelTopDomain* second);
  static HRESULT BuildSideSkins(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopDomain* old,
                                VyrQelMapPtrToPtr& faceToSkin, VyrQelListOfTopologicalObject& skins);
  static HRESULT GetCandidateContours(VyrQelTopDomain* old, VyrQelTopDomainContour* child,
                                      VyrQelMapPtrToPtr& faceToSkin, int& applies,
                                      VyrQelListOfTopologicalObject& candidates);

  VyrQelTopEdge* _Edge = nullptr;
  VyrQelTopDomain* _FirstDomain = nullptr;
  VyrQelTopDomain* _SecondDomain = nullptr;
  int _UndoFlag = 0;
};
