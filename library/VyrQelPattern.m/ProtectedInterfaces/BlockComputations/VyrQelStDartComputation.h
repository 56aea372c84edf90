// Cuts the face of a dart into blocks that a fixed pattern or a mapped mesh can each mesh, records the
// type and corners of every block and fixes the numbers of elements of the edges between them. A dart
// is a face of one boundary loop with two or four corners (given as four vertex tags, TopStart, TopEnd,
// BottomStart, BottomEnd, in the order the loop meets them; missing ones are made). A vertical curve
// runs across from the top side to the bottom side, lines go from centre points on it to the corners,
// and the face is split along them: with two corners into four three-sided blocks around one centre,
// with four into four three-sided blocks and two four-sided ones in the middle.
//
// Side 0 runs from TopStart to TopEnd (the top), side 1 from TopEnd to BottomStart, side 2 from
// BottomStart to BottomEnd (the bottom), side 3 back to TopStart; with two corners only sides 0 and 2.
//
// Init, Compute once, read (GetPartitionType, GetSubPartitions, GetNbElements, NbCorners,
// Configuration, GetPartition, GetMeshData), destroy. The splits stay in the studio.
#pragma once

#include "VyrQelMapUIntToPtr.h"
#include "VyrQelStMultiBlockComputation.h"
#include "VyrRawCollint.h"

class VyrQelStListOfObjects;
class VyrQelStObject;
class VyrQelTessCurve;

class VyrQelStDartComputation : public VyrQelStMultiBlockComputation
{
public:
  // Keys of Points and PointPartitions.
  enum PointType : unsigned int {
    TopStart = 19,
    TopEnd = 20,
    BottomStart = 21,
    BottomEnd = 22,
    VerticalTop = 23,     // end of the vertical curve on side 0
    VerticalBottom = 24,  // on side 2
    Centre = 25,          // on the vertical curve at the height of the top corners
    LowerCentre = 26,     // four corners: at the height of the bottom corners
  };
  // Keys of Curves and CurvePartitionTags, indices of NbEdges.
  enum CurveType : unsigned int {
    Side0 = 0,
    Side1 = 1,
    Side2 = 2,
    Side3 = 3,
    Side0Start = 4,  // side 0 up to point 23
    Side0End = 5,
    Side2Start = 6,  // side 2 up to point 24
    Side2End = 7,
    Vertical = 8,
    TopHorizontal = 9,
    BottomHorizontal = 10,
    MainHorizontal = 11,
    ToTopStartAndBottomEnd = 12,  // tag lists only
    ToTopEndAndBottomStart = 13,  // tag lists only
    CentreToTopStart = 14,
    CentreToTopEnd = 15,
    LowerCentreToBottomStart = 16,
    LowerCentreToBottomEnd = 17,
    VerticalUpper = 18,   // 23 to 25
    VerticalLower = 19,   // 25 to 24 (two corners) or 26 to 24 (four)
    VerticalMiddle = 20,  // 25 to 26
  };
  // Block types recorded in PartitionTypes.
  enum BlockType : int {
    FourSided = 2,   // meshed mapped-free
    ThreeSided = 3,  // meshed by the dart pattern
    NoPattern = 4,   // left without a specification
  };
  // The split steps, run in this order when their flag is set; RecordCurvePartitions also takes
  // BeforeSplits and HalfSides.
  enum Step : int {
    BeforeSplits = 0,
    VerticalStep = 1,
    TopStep = 2,
    BottomStep = 3,
    HalfSides = 4,  // the vertices of step 1 made, its cut not yet
  };
  static constexpr int kNbCurveTypes = 21;  // entries of NbEdges

  // The curve types of the columns of the configurations, and of their sums, for two corners.
  static constexpr int kTwoCornerTypes[8] = {4, 5, 6, 7, 18, 19, 14, 15};
  static constexpr int kTwoCornerSumTypes[4] = {0, 2, 8, 11};  // 4 + 5, 6 + 7, 18 + 19, 14 + 15
  static constexpr int kNbTwoCornerConfigurations = 24;
  static constexpr int kNbTwoCornerSums = 18;  // configurations 0 to 17 have sums
  static constexpr int kTwoCornerConfigurations[kNbTwoCornerConfigurations][8] = {
      {1, 1, 1, 1, 1, 1, 1, 1}, {2, 2, 2, 2, 1, 1, 2, 2}, {2, 2, 2, 2, 2, 2, 1, 1}, {2, 2, 2, 2, 2, 2, 2, 2},
      {3, 3, 2, 2, 3, 1, 2, 2}, {3, 3, 3, 3, 1, 1, 3, 3}, {3, 3, 3, 3, 3, 3, 1, 1}, {3, 3, 3, 3, 2, 2, 3, 3},
      {3, 3, 3, 3, 3, 3, 2, 2}, {3, 3, 3, 3, 3, 3, 3, 3}, {4, 4, 4, 4, 1, 1, 4, 4}, {4, 4, 4, 4, 4, 4, 1, 1},
      {1, 1, 2, 2, 1, 2, 1, 1}, {2, 2, 1, 1, 2, 1, 1, 1}, {1, 1, 3, 3, 1, 3, 1, 1}, {3, 3, 1, 1, 3, 1, 1, 1},
      {2, 2, 3, 3, 2, 3, 2, 2}, {3, 3, 2, 2, 3, 2, 2, 2}, {1, 2, 2, 1, 1, 1, 1, 2}, {2, 1, 1, 2, 1, 1, 2, 1},
      {1, 3, 3, 1, 1, 1, 1, 3}, {3, 1, 1, 3, 1, 1, 3, 1}, {2, 3, 3, 2, 2, 2, 2, 3}, {3, 2, 2, 3, 2, 2, 3, 2},
  };
  static constexpr int kTwoCornerSums[kNbTwoCornerSums][4] = {
      {2, 2, 2, 2}, {4, 4, 2, 4}, {4, 4, 4, 2}, {4, 4, 4, 4}, {6, 4, 4, 4}, {6, 6, 2, 6},
      {6, 6, 6, 2}, {6, 6, 4, 6}, {6, 6, 6, 4}, {6, 6, 6, 6}, {8, 8, 2, 8}, {8, 8, 8, 2},
      {2, 4, 3, 2}, {4, 2, 3, 2}, {2, 6, 4, 2}, {6, 2, 4, 2}, {4, 6, 5, 4}, {6, 4, 5, 4},
  };
  // The same for four corners.
  static constexpr int kFourCornerTypes[10] = {4, 5, 6, 7, 18, 19, 14, 15, 17, 16};
  static constexpr int kFourCornerSumTypes[5] = {0, 2, 18, 19, 11};  // 4 + 5, 6 + 7, 18, 19, 14 + 15
  static constexpr int kNbFourCornerConfigurations = 33;
  static constexpr int kFourCornerConfigurations[kNbFourCornerConfigurations][10] = {
      {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {2, 2, 2, 2, 1, 1, 2, 2, 2, 2}, {2, 2, 2, 2, 2, 2, 1, 1, 1, 1},
      {2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 2, 2, 1, 2, 2, 2, 2, 2}, {2, 2, 2, 2, 2, 1, 2, 2, 2, 2},
      {2, 2, 2, 2, 2, 1, 1, 1, 1, 1}, {2, 2, 2, 2, 1, 2, 1, 1, 1, 1}, {3, 3, 3, 3, 1, 1, 3, 3, 3, 3},
      {3, 3, 3, 3, 3, 3, 1, 1, 1, 1}, {3, 3, 3, 3, 2, 2, 3, 3, 3, 3}, {3, 3, 3, 3, 3, 3, 2, 2, 2, 2},
      {3, 3, 2, 2, 2, 1, 2, 2, 2, 2}, {2, 2, 3, 3, 1, 2, 2, 2, 2, 2}, {3, 3, 2, 2, 3, 1, 2, 2, 2, 2},
      {2, 2, 3, 3, 1, 3, 2, 2, 2, 2}, {3, 3, 3, 3, 1, 2, 3, 3, 3, 3}, {3, 3, 3, 3, 2, 1, 3, 3, 3, 3},
      {3, 3, 3, 3, 3, 3, 3, 3, 3, 3}, {4, 4, 4, 4, 1, 1, 4, 4, 4, 4}, {4, 4, 4, 4, 4, 4, 1, 1, 1, 1},
      {1, 1, 2, 2, 1, 2, 1, 1, 1, 1}, {2, 2, 1, 1, 2, 1, 1, 1, 1, 1}, {1, 1, 3, 3, 1, 3, 1, 1, 1, 1},
      {3, 3, 1, 1, 3, 1, 1, 1, 1, 1}, {2, 2, 3, 3, 2, 3, 2, 2, 2, 2}, {3, 3, 2, 2, 3, 2, 2, 2, 2, 2},
      {1, 2, 2, 1, 1, 1, 1, 2, 1, 2}, {2, 1, 1, 2, 1, 1, 2, 1, 2, 1}, {1, 3, 3, 1, 1, 1, 1, 3, 1, 3},
      {3, 1, 1, 3, 1, 1, 3, 1, 3, 1}, {2, 3, 3, 2, 2, 2, 2, 3, 2, 3}, {3, 2, 2, 3, 2, 2, 3, 2, 3, 2},
  };
  static constexpr int kFourCornerSums[kNbFourCornerConfigurations][5] = {
      {2, 2, 1, 1, 2}, {4, 4, 1, 1, 4}, {4, 4, 2, 2, 2}, {4, 4, 2, 2, 4}, {4, 4, 1, 2, 4}, {4, 4, 2, 1, 4},
      {4, 4, 2, 1, 2}, {4, 4, 1, 2, 2}, {6, 6, 1, 1, 6}, {6, 6, 3, 3, 2}, {6, 6, 2, 2, 6}, {6, 6, 3, 3, 4},
      {6, 4, 2, 1, 4}, {4, 6, 1, 2, 4}, {6, 4, 3, 1, 4}, {4, 6, 1, 3, 4}, {6, 6, 1, 2, 6}, {6, 6, 2, 1, 6},
      {6, 6, 3, 3, 6}, {8, 8, 1, 1, 8}, {8, 8, 4, 4, 2}, {2, 4, 1, 2, 2}, {4, 2, 2, 1, 2}, {2, 6, 1, 3, 2},
      {6, 2, 3, 1, 2}, {4, 6, 2, 3, 4}, {6, 4, 3, 2, 4}, {3, 3, 1, 1, 3}, {3, 3, 1, 1, 3}, {4, 4, 1, 1, 4},
      {4, 4, 1, 1, 4}, {5, 5, 2, 2, 5}, {5, 5, 2, 2, 5},
  };

  VyrQelStDartComputation();
  ~VyrQelStDartComputation() override;

  // Whether a face partition can be a dart.
  static HRESULT CheckSupportValidity(VyrIQelStPartition* partition, bool& valid);
  // The partition stands for the dart face in the specification's work studio, which becomes
  // WorkStudio; cornerTags holds exactly four vertex tags of that studio.
  HRESULT Init(VyrIQelStudio* studio, VyrIQelStPartition* partition, double meshSize,
               const VyrRawCollint& cornerTags);
  HRESULT Compute();
  // The vertex recorded for the point type, or null; always S_OK.
  HRESULT GetPartition(unsigned int pointType, VyrIQelStPartition*& partition);
  // The dart curve (not a new reference), the chain of studio edges along it (emptied, then filled)
  // and its two end nodes.
  HRESULT GetMeshData(VyrQelTessCurve*& curve, VyrQelStListOfObjects& edges, VyrQelStObject*& start,
                      VyrQelStObject*& end);

  // Corners.
  HRESULT ComputeCorners();
  HRESULT CreateMissingCorners();
  // A vertex for a new corner on the boundary, reusing an edge's end vertex near it.
  HRESULT FindOrCreateCornerVertex(const double point[3], VyrQelStListOfPartitions& edges, double tolerance,
                                   VyrIQelStPartition*& vertex);

  // Construction curves and points.
  HRESULT ComputeContourCurves(VyrIQelStPartition* face, VyrQelStListOfPartitions& edges,
                               VyrQelStListOfPartitions& corners, VyrQelArrayOfPtr& curves);
  HRESULT ComputeSideCurves();
  HRESULT ComputeHorizontalCurves();
  HRESULT ComputeVerticalCurves();
  HRESULT ComputeCentrePoints();

  // Numbers of edges.
  HRESULT ComputeEdgeDistribution();
  HRESULT GetDistributionCurves(int& count, int types[10]);
  HRESULT CheckSymmetry(bool& across, bool& along);
  HRESULT CheckNbEdges(int count, VyrQelTessCurve* const* curves, const int* numbers, const double* lengths,
                       const int* types);
  // One count a partition, in list order.
  HRESULT ComputeImposedNumberOfEdges(VyrQelStListOfPartitions& partitions, VyrRawCollint& counts);
  HRESULT DistributeEdges();

  // Split steps.
  HRESULT CreateSplitPoint(int pointType, VyrQelStListOfPartitions& partitions, double tolerance,
                           VyrQelStSplitPoint*& record);
  HRESULT CollectSplitPoints(VyrQelArrayOfPtr& starts, VyrQelArrayOfPtr& ends, int step);
  HRESULT CreateSplitVertices(VyrRawCollint& splitTypes, VyrQelMapPtrToPtr& connections, int step);
  HRESULT RecordCurvePartitions(int step);
  HRESULT AddTypedPartition(int curveType, VyrIQelStPartition* partition);

  VyrIQelStudio* WorkStudio = nullptr;  // borrowed: the studio of the face
  int Verbose = 0;                      // 1 when "VyrQelStDartComputationVerbose" is set
  int NbCorners = 0;
  int Configuration = -1;                 // the edge-distribution configuration that matched, -1 none
  VyrRawCollint CornerTags;               // TopStart, TopEnd, BottomStart, BottomEnd
  VyrQelMapUIntToPtr Points;              // point type -> owned VyrQel2DPointOnSupport
  VyrQelMapUIntToPtr PointPartitions;     // point type -> borrowed vertex
  VyrQelMapUIntToPtr Curves;              // curve type -> VyrQelTessCurve, one reference held
  VyrQelMapUIntToPtr CurvePartitionTags;  // curve type -> owned VyrRawCollint of edge tags
  int NbEdges[kNbCurveTypes] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  bool VerticalSplit = true;
  bool TopSplit = false;
  bool BottomSplit = false;

private:
  // The block types and corner lists of the faces once the splits are done.
  HRESULT RecordBlocks(VyrQelStListOfPartitions& faces);
};
