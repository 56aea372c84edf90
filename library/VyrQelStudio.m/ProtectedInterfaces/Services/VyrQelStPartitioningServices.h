// Changes to the partition structure of a studio: `Split1D` cuts an edge partition at a length
// along its curve into a new vertex partition and one or two edge partitions, `Split2D` cuts an
// empty face partition along a curve into a new edge partition and one or two face partitions.
// Both rebuild the partitions that stand on the split one, then remove the old partitions. The
// other operations decide on which side of a cut a contour lies and measure the nearest points
// between sets of edge partitions; locations are +1 inside, -1 outside, 0 undecided.
//
// Every partition created takes the next value of the caller's tag counter. `Split2D` with the
// same vertex at both ends of an open cut is refused before anything changes.
#pragma once

#include "VyrRawCollint.h"
#include "VyrResult.h"

class VyrIQelStPartition;
class VyrQel2DPointOnSupport;
class VyrQelMapPtrToPtr;
class VyrQelStListOfObjects;
class VyrQelStListOfPartitions;
class VyrQelStNode;
class VyrQelTessCurve;

class VyrQelStPartitioningServices
{
public:
  // `abscissa` is a length along the curve, from 0 to the curve's length. `parts` receives the
  // new vertex partition, then the first piece, then the second (absent for a closed edge).
  static HRESULT Split1D(VyrIQelStPartition* edge, double abscissa, VyrQelStNode* node, unsigned int& tag,
                         VyrQelStListOfPartitions& parts, VyrQelMapPtrToPtr& sons, int importLevel);
  // `parts`, expected empty, receives the cut, then the face of each side.
  static HRESULT Split2D(VyrIQelStPartition* face, VyrQelTessCurve* cut, VyrIQelStPartition* start,
                         VyrIQelStPartition* end, unsigned int& tag, VyrQelStListOfPartitions& parts);
  // The start (`which` -1) or end (+1) vertex of an edge used with `orientation`, with its
  // abscissa on the curve.
  static VyrIQelStPartition* GetExtremity(VyrIQelStPartition* edge, int orientation, int which, double& abscissa);

  // Contours of a split.
  static HRESULT UpdateContours(VyrIQelStPartition* face, VyrIQelStPartition* cut, VyrIQelStPartition* ends[2],
                                VyrQelStListOfPartitions& list1, VyrRawCollint& orientations1,
                                VyrQelStListOfPartitions& list2, VyrRawCollint& orientations2);
  static HRESULT Include(VyrIQelStPartition* vertex, const VyrQelStListOfPartitions& insert,
                         const VyrRawCollint& insertOrientations, VyrQelStListOfPartitions& contour,
                         VyrRawCollint& contourOrientations);
  static HRESULT Cut(VyrIQelStPartition* vertex, const VyrQelStListOfPartitions& list,
                     VyrQelStListOfPartitions& contour, VyrRawCollint& contourOrientations,
                     VyrQelStListOfPartitions& list2, VyrRawCollint& orientations2);

  // Contour localisation.
  static HRESULT OrganizeContours(VyrIQelStPartition* face, VyrQelStListOfPartitions& side1,
                                  VyrRawCollint& orientations1, VyrQelStListOfPartitions& side2,
                                  VyrRawCollint& orientations2);
  static HRESULT LocalizeContour(VyrIQelStPartition* face, const VyrQelStListOfPartitions& contour,
                                 const VyrQelStListOfPartitions& side, VyrRawCollint orientations, int& location);
  static HRESULT LocalizeContour(VyrIQelStPartition* face, const VyrQelStListOfPartitions& contour,
                                 const VyrRawCollint& contourOrientations, const VyrQelStListOfPartitions& side1,
                                 const VyrRawCollint& orientations1, const VyrQelStListOfPartitions& side2,
                                 const VyrRawCollint& orientations2, VyrQelMapPtrToPtr& boxes, int& location1,
                                 int& location2);
  static HRESULT SelectPointToLocalize(VyrIQelStPartition* a, VyrIQelStPartition* b, double point[3],
                                       double& abscissa);
  static HRESULT LocatePoint(const VyrQelStListOfPartitions& side, VyrIQelStPartition* face, VyrIQelStPartition* b,
                             int orientation, VyrQel2DPointOnSupport point, double abscissa, double tolerance,
                             int& location);
  static HRESULT ComputeIntersections(const VyrQelStListOfPartitions& side, VyrQelTessCurve* path,
                                      double tolerance, int& location);

  // Nearest points between two oriented lists of edge partitions; distances are squared.
  static HRESULT GetMinDistanceBetween(const VyrQelStListOfPartitions& listA, const VyrRawCollint& orientationsA,
                                       const VyrQelStListOfPartitions& listB, const VyrRawCollint& orientationsB,
                                       int k, VyrQelMapPtrToPtr& boxes, int& count, VyrQelStListOfPartitions& edgesA,
                                       int* edgeOrientationsA, double* abscissasA, VyrQelStListOfPartitions& edgesB,
                                       int* edgeOrientationsB, double* abscissasB, double* distances);
  static HRESULT GetSortedDistanceBetween(const VyrQelStListOfPartitions& listA, const VyrRawCollint& orientationsA,
                                          const VyrQelStListOfPartitions& listB, const VyrRawCollint& orientationsB,
                                          VyrQelMapPtrToPtr& boxes, int& count, VyrQelStListOfPartitions& edgesA,
                                          VyrQelStListOfPartitions& edgesB, int*& edgeOrientationsA,
                                          int*& edgeOrientationsB, double*& abscissasA, double*& abscissasB);
};
