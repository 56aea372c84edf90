// Operator 066: external edges along the boundary of another part that runs beside a guide. The
// guide is a CAD edge of the meshed body (or a chain of them); the supports are one or two other
// bodies. The operator looks on the boundaries of the supports' faces for one that stays within the
// offset of the guide all along, projects it onto the topology's support, cuts it to the part of the
// chain the guide covers and, where asked, moves it to the offset position; the base's Run makes the
// external edges.
//
// The static services are shared with operator 067. Offsets, distances and steps are lengths; the
// guide range is a pair of fractions (0 to 1) of the chain curve.
#pragma once

#include "VyrQelListOfPath.h"
#include "VyrQelTopOperCreateExtEdgesFromVyrEdge.h"

class VyrBody;
class VyrMathBox;
class VyrQelArrayOfPtr;
class VyrQelTessSupport;
class VyrQelTopGlobalSpecifications;

class VyrQelTopOperCreateExtEdgesFromGuide : public VyrQelTopOperCreateExtEdgesFromVyrEdge
{
  VYR_QEL_TOP_OPERATOR(VyrQelTopOperCreateExtEdgesFromGuide)

public:
  VyrQelTopOperCreateExtEdgesFromGuide();
  ~VyrQelTopOperCreateExtEdgesFromGuide() override;

  void SetInputs(VyrEdge* guide, VyrQelPath* guidePath, double projectionTolerance, int identifier,
                 std::uint32_t shapeTag, int projectionOption, const VyrQelTopConstructData& construct,
                 const VyrQelTopWireData& wire);

  void Stream() override;
  HRESULT UnStream() override;
  HRESULT InternalCheck() override;
  HRESULT Run() override;

  // The search of the check.
  static HRESULT PrepareGuide(VyrQelTopOperCreateExtEdgesFromGuide* oper);
  // The tessellated curve of a CAD edge in the path's frame (one reference for the caller). Its
  // deviation is the step (a 50000th of the length for a longer edge), or just over the curve's own
  // tolerance when that is wider; null without an edge, a path, a curve or either vertex, or when
  // the tessellation fails.
  static VyrQelTessCurve* TessellateVyrEdge(VyrEdge* edge, VyrQelPath* path, double step);
  // The composite curve of a chain of CAD edges, and the curve of each (references for the caller).
  static HRESULT BuildChainCurve(int count, VyrEdge** cells, VyrQelPath** paths, const int* orientations,
                                 double step, VyrQelTessCurve*& chain, VyrQelTessCurve**& parts);
  // Where one cell (the guide) lies on its chain curve, as fractions of the chain's length.
  static HRESULT ComputeGuideRange(VyrEdge* guide, int count, VyrEdge** cells, const int* orientations,
                                   VyrQelPath** paths, VyrQelTessCurve* cellCurve,
                                   VyrQelTessCurve* chainCurve, double& rangeStart, double& rangeEnd);
  // The boundary edges of a support near a box, chained.
  static HRESULT CollectSupportBoundaries(VyrQelTopManager* manager, VyrBody* body, VyrQelPath* path,
                                          const VyrMathBox& box, VyrListPtrVyrCell& edges, int& chainCount,
                                          VyrRawCollint& orientations, VyrRawCollint& chainSizes);
  // Orders edges into chains: open ends first, then branches, then loops. Each edge starts at most
  // one chain, but a chain may run on through the edges of earlier ones; it stops at an edge that it
  // already holds (a loop, or a tail that ends in a loop).
  static HRESULT ChainBoundaryEdges(VyrQelTopManager* manager, VyrListPtrVyrCell& edges, int& chainCount,
                                    VyrRawCollint& orientations, VyrRawCollint& chainSizes);
  // 0 when the boundary follows the curve within offset; the facing portion and the mean distance.
  static int IsInProximity(VyrQelTessCurve* curve, VyrQelTessCurve* boundary, double offset, double size,
                           double scale, VyrQelTessCurve*& facing, double& meanDistance);
  // A temporary tessellated support of another body (owned by the caller).
  static VyrQelTessSupport* CreateTemporarySupport(VyrQelPath* path, double size);
  // What the split of projected curves needs beside the curves: the search that found the chosen
  // curve, the sizes and the construct data's options (option1, option2 and option4 are the first,
  // second and fourth integer option).
  struct SplitSettings
  {
    VyrQelTopManager* manager = nullptr;
    double size = 0.0;
    VyrQelTessSupport* support = nullptr;  // the topology's support
    VyrQelTessCurve* chosen = nullptr;     // the support boundary that was projected
    VyrQelTessCurve* working = nullptr;    // the guide or chain curve
    VyrQelPath* supportPath = nullptr;
    VyrQelPath* otherPath = nullptr;
    bool ownSupport = false;  // the chosen boundary lies on the meshed body
    double sideDistance = 0.0;
    int supportCount = 0;
    bool recordFlag = false;  // the offset routine's newer mode
    double tolerance = -1.0;
    int option1 = 1;
    int option2 = 1;
    int option4 = 1;
    double projectionTolerance = 1e20;
    double secondReal = -1.0;
    double thirdReal = -1.0;
    int mode = 1;  // 2: a second projection try in projection mode 2
  };
  // Prepares the groups of projected curves (solutions, each an array of curves) for the range of
  // one cell of the chain: the guide-side and other-side curves are found, offset where asked and
  // cut to the range. A temporary support made on the way is left in temporary for the caller.
  // 0, 1 without group, E_FAIL (with "TopologyERR_0071") when a group is left with no curve.
  static HRESULT BuildExternalCurves(VyrEdge* guide, double rangeStart, double rangeEnd, VyrQelArrayOfPtr& groups,
                                     int count, VyrEdge** cells, const int* orientations,
                                     const SplitSettings& settings, VyrQelTessSupport*& temporary);
  // Iterated offset of a curve at a target distance from a boundary on the other support; without
  // an offset, a copy of the boundary is the projected boundary.
  static HRESULT ComputeBoundaryOffsetCurve(VyrQelTessSupport* support, VyrQelTessCurve* curve,
                                            VyrQelTessSupport* otherSupport, VyrQelTessCurve* boundary,
                                            int supportCount, bool recordFlag, double tolerance, int kind,
                                            double projectionTolerance, double offset,
                                            VyrQelTessCurve*& offsetCurve, VyrQelTessCurve*& projectedBoundary);
  // Distances and normal angles (degrees) between a curve and a boundary.
  static HRESULT ComputeOffsetStatistics(VyrQelTessSupport* support, VyrQelTessCurve* curve,
                                         VyrQelTessSupport* otherSupport, VyrQelTessCurve* boundary,
                                         double& minOffset, double& maxOffset, double& meanOffset,
                                         double& minAngle, double& maxAngle, double& meanAngle);
  // Offsets of a boundary on support B, to one side or both, projected back on B (count of them in
  // count, references for the caller). unused is accepted and not read.
  static HRESULT BuildOffsetCurves(VyrQelTopManager* manager, VyrQelTessSupport* supportA,
                                   VyrQelTessCurve* curve, VyrQelTessSupport* supportB,
                                   VyrQelTessCurve* boundary, VyrQelTessCurve* working, double sideDistance,
                                   bool recordFlag, double tolerance, int mode, int kind,
                                   double projectionTolerance, double offset, double unused,
                                   VyrQelTessCurve* offsets[2], int& count);
  // The side (+1 or -1) of the offset from two curves across a reference curve; reports
  // "TopologyERR_0068" when it cannot be told.
  static HRESULT ComputeOffsetSideFromCurves(VyrQelTopManager* manager, VyrQelTessSupport* support,
                                             VyrQelTessCurve* curveA, VyrQelTessCurve* reference,
                                             VyrQelTessCurve* curveB, double distance, int& side);
  static HRESULT ComputeOffsetSideFromSupport(VyrQelTessSupport* supportA, VyrQelTessCurve* curve,
                                              VyrQelTessSupport* supportB, VyrQelTessCurve* reference,
                                              double distance, int& side);
  // The part of a chain curve covered by a cell, oriented like it (one reference for the caller).
  static VyrQelTessCurve* ExtractGuidePortion(VyrEdge* guide, double rangeStart, double rangeEnd, int count,
                                              VyrEdge** cells, const int* orientations,
                                              VyrQelTessCurve* curve);

private:
  void ClearSupports();

  double _Offset = 0.0;
  double _RangeStart = 0.0;
  double _RangeEnd = 1.0;
  int _SupportCount = 0;
  VyrQelListOfPath _SupportPaths;
  VyrBody* _SupportBodies[2] = {nullptr, nullptr};  // referenced
  std::uint32_t _SupportShapeTags[2] = {0, 0};
  std::uint32_t _SupportBodyTags[2] = {0, 0};
  VyrQelTopGlobalSpecifications* _GlobalSpecifications = nullptr;
};
