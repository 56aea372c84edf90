// The thin areas of a domain found on a discretization of its contours, apart from the thin-area
// objects of the simplification.
//
// Every active contour becomes a closed chain of points; every point is projected across the
// domain on the nearest admissible segment of a chain and the projection inserted; pairs of points
// closer than the simplification size are tagged with thin-area numbers; each thin area is bounded
// by two or four points whose ends are then placed where the width reaches that size. The topology
// layer runs ComputeWidths2, SuppressUselessPoints, ReorderPointsInComp, SetTags2, BuildThinArea
// and SetExactExtremity in that order on every active domain when "VyrQelNewThinArea" is set.
//
// Static services; records are the caller's to free. Required arguments missing: E_INVALIDARG;
// no global specifications: E_FAIL. A broken chain (missing point, neighbour, component or
// segment link) is a fault of ours and stops through VyrFatalErrorSimple.
#pragma once

#include "VyrListPtrVyrQelTopPoint.h"
#include "VyrResult.h"

struct VyrQelThinArea;
struct VyrQelThinAreaEdge;
class VyrQelTessSupport;
struct VyrQelTopComp;
class VyrQelTopDomain;
class VyrQelTopDomainContour;
class VyrQelTopManager;
struct VyrQelTopPoint;

class VyrQelTopPointServices
{
public:
  // Record set-up.
  static HRESULT Init(VyrQelTopPoint* point);
  static HRESULT InitComp(VyrQelTopComp* component);
  static HRESULT InitEdge(VyrQelThinAreaEdge* segment);
  static HRESULT InitThinArea(VyrQelThinArea* area);
  static HRESULT CheckComp(const VyrQelTopComp* component, int& valid);
  // same = 1 when first and third share a component and second and fourth share one.
  static HRESULT AreInSameComp(const VyrQelTopPoint* first, const VyrQelTopPoint* second,
                               const VyrQelTopPoint* third, const VyrQelTopPoint* fourth, int& same);

  // Chains.
  static HRESULT SetPositions(VyrListPtrVyrQelTopPoint& points);
  static HRESULT ChainPointsInContour(VyrQelTopComp*& component, VyrListPtrVyrQelTopPoint& points);
  static HRESULT CreateAndChainEdges(VyrQelTopComp* component);
  static HRESULT FilterPoints(VyrListPtrVyrQelTopPoint& points);
  static HRESULT GetContourDiscretization(const VyrQelTopDomainContour* contour, int ignored, int& count,
                                          double*& coordinates, VyrQelTopComp*& component,
                                          VyrListPtrVyrQelTopPoint& points);
  static HRESULT InsertPoint(VyrQelTopPoint* point, VyrQelThinAreaEdge* segment);
  static HRESULT InsertEdge(VyrQelTopPoint* point, VyrQelThinAreaEdge* segment,
                            VyrQelThinAreaEdge* newSegment);

  // Widths and projections. parameter is the fraction of the segment at the projection.
  static HRESULT ComputeWidths2(const VyrQelTopDomain* domain, int& count, int& numberOfComponents,
                                double*& coordinates, double*& widths, VyrQelTopComp**& components);
  static HRESULT Widths2(int count, const double* coordinates, VyrQelTopComp** components,
                         int numberOfComponents, VyrQelTessSupport* support, double*& widths);
  static HRESULT CreateProjPoint2(VyrQelTessSupport* support, VyrQelTopPoint* point,
                                  VyrQelThinAreaEdge* segment, double parameter, const double projection[3],
                                  VyrQelTopPoint*& newPoint, VyrQelTopComp*& component, int& counter);

  // Thin areas.
  static HRESULT SuppressUselessPoints(VyrQelTopManager* manager, VyrQelTopComp** components, int count);
  static HRESULT ReorderPointsInComp(VyrQelTopManager* manager, VyrQelTopComp** components, int count);
  static HRESULT SetTags2(VyrQelTopManager* manager, VyrQelTopComp** components, int count,
                          int& numberOfAreas);
  static HRESULT BuildThinArea(VyrQelTopComp** components, int count, int numberOfAreas,
                               VyrQelThinArea**& areas);
  static HRESULT RedefineThinArea(int count, VyrQelThinArea** areas);
  static HRESULT FilterThinArea(VyrQelThinArea* area, double size, int& filtered);
  static HRESULT TestQuadrilateral(const VyrQelTopPoint* a, const VyrQelTopPoint* b, const VyrQelTopPoint* c,
                                   const VyrQelTopPoint* d, int& convex);
  static HRESULT SearchQuadrilateral(VyrQelTopManager* manager, VyrQelThinArea* area);
  static HRESULT SearchExtremity(VyrQelTopManager* manager, VyrQelTopPoint* a, VyrQelTopPoint* b,
                                 VyrQelTopPoint* c, VyrQelTopPoint* d, VyrQelTopPoint*& newP,
                                 VyrQelTopPoint*& newQ);
  static HRESULT SearchExtremityByIteration(VyrQelTopManager* manager, VyrQelTopPoint* a, VyrQelTopPoint* b,
                                            VyrQelTopPoint* c, VyrQelTopPoint* d, double p[3], double q[3],
                                            int& found);
  static HRESULT SetExactExtremity(VyrQelTopManager* manager, VyrQelThinArea* area);
};
