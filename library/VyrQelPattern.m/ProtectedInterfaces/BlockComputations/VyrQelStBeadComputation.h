// Cuts the face of a bead (a long narrow face with a rounded cap at each end) or of a half bead (one
// cap and an open straight side) into blocks that take a controlled number of element rows, and fixes
// the numbers of elements of the edges between them. On the boundary it finds the peak of every cap
// and two hook points beside it, cuts each cap off along the curve between its hooks, then cuts each
// cap into two three-sided blocks (even number of layers) or two three-sided and one four-sided block
// (odd). Every construction point and curve has a fixed type; the blocks are recorded with their
// corners and block types.
//
// End 0 ("left") is the cap computed first, end 1 ("right") the other; a half bead has end 0 only.
// "Top" runs from hook 36 to hook 38, "bottom" from 37 to 39.
//
// Init, Compute once, read (GetPartitionType, GetSubPartitions, GetNbElements, GetPeakNodes), destroy.
#pragma once

#include "VyrQelMapUIntToPtr.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMultiBlockComputation.h"
#include "VyrRawCollint.h"
#include "VyrString.h"

class VyrQelTessCurve;

class VyrQelStBeadComputation : public VyrQelStMultiBlockComputation
{
public:
  // Keys of Points and PointPartitions.
  enum PointType : unsigned int {
    TopHook0 = 36,
    BottomHook0 = 37,
    TopHook1 = 38,  // for a half bead the two corners of the open side
    BottomHook1 = 39,
    CutMid0 = 40,
    CutMid1 = 41,
    Peak0 = 42,
    Peak1 = 43,
    TopArc0 = 44,  // arc and cut points exist in the odd case
    BottomArc0 = 45,
    TopArc1 = 46,
    BottomArc1 = 47,
    TopCut0 = 48,
    BottomCut0 = 49,
    TopCut1 = 50,
    BottomCut1 = 51,
  };
  // Keys of Curves and CurvePartitions, indices of NbEdges.
  enum CurveType : unsigned int {
    Cut0 = 1,  // between the two hooks
    Cut1 = 2,  // for a half bead, the open side
    CapArc0 = 3,
    CapArc1 = 4,
    TopSide = 5,
    BottomSide = 6,
    TopPeak0 = 7,
    BottomPeak0 = 8,
    PeakMid0 = 9,
    TopCutPart0 = 10,
    BottomCutPart0 = 11,
    CutMiddle0 = 12,
    TopPeak1 = 13,
    BottomPeak1 = 14,
    PeakMid1 = 15,
    TopCutPart1 = 16,
    BottomCutPart1 = 17,
    CutMiddle1 = 18,
    MidToPeak0 = 19,
    MidToPeak1 = 20,
    TopInner0 = 21,
    BottomInner0 = 22,
    TopInner1 = 23,
    BottomInner1 = 24,
  };
  // Construction steps, the values of Steps.
  enum Step : int {
    NoStep = -1,
    HookVertices = 0,  // the boundary split at the four hooks, the face not cut
    RightEven = 1,
    LeftEven = 2,
    RightOdd = 3,
    LeftOdd = 4,
    CapCuts = 5,
  };
  // Block types recorded in PartitionTypes.
  enum BlockType : int {
    FourSided = 2,
    ThreeSided = 3,
  };
  static constexpr int kNbCurveTypes = 24;  // entries of NbEdges

  VyrQelStBeadComputation() = default;
  ~VyrQelStBeadComputation() override;

  // name "Bead" or "HalfBead"; corners, the two vertices of a half bead's open side, are kept only
  // when there are two. E_FAIL without studio, partition or partition's studio.
  HRESULT Init(VyrIQelStudio* studio, VyrIQelStPartition* partition, double meshSize, VyrString name,
               VyrQelStListOfPartitions& corners, int nbLayers, int splitMode);
  HRESULT Compute();
  // The studio nodes of the two peak vertices, or null (they exist for an end built even).
  HRESULT GetPeakNodes(VyrQelStNode*& node0, VyrQelStNode*& node1);
  // Appends the edge to the list of the curve type.
  HRESULT AddTypedPartition(int curveType, VyrIQelStPartition* partition);

  // Points and curves of the construction.
  HRESULT ComputePointsAndTessCurves();
  // Split points of one step, pairwise in starts and ends.
  HRESULT ComputeSplitPoints(VyrQelArrayOfPtr& starts, VyrQelArrayOfPtr& ends, int step);
  // Their vertices, and the connections (vertex -> list of vertices) that Split2D cuts along.
  HRESULT CreateSplitVertices(VyrRawCollint& startTypes, VyrQelMapPtrToPtr& vertexPairs, int step);
  // Fills (allocating when null) the record of the point of the type on the edges.
  HRESULT CreateSplitPoint(int type, VyrQelStListOfPartitions& partitions, double tolerance, int update,
                           VyrQelStSplitPoint*& record);
  HRESULT SeparateSplitPoints(VyrQelStSplitPoint* record1, VyrQelStSplitPoint* record2,
                              VyrQelStListOfPartitions& partitions, double tolerance);
  HRESULT SnapSplitPointToVertex(VyrQelStSplitPoint* record);
  // Only for the mid and cut points (40, 41, 48 to 51).
  HRESULT ReplacePointOnCut(int type);
  HRESULT MovePoint(int type, const double position[3]);
  // Layers and pattern of each cap and the number of edges of every curve type.
  HRESULT ComputeEdgeDistribution();
  // Those numbers spread over the edges of each type into NbElements.
  HRESULT SetEdgeDistribution();
  HRESULT CheckNbEdges(int n, VyrQelTessCurve* const* curves, const int* numbers, const double* lengths);
  // The edges that now carry the step's curves, under their types.
  HRESULT UpdatePart1DTypes(int step);
  HRESULT GetCommonPart1D(int startPoint, int endPoint, int curveType, VyrIQelStPartition*& partition);
  HRESULT GetCommonPart2D(int curveType1, int curveType2, VyrIQelStPartition*& face);
  // The blocks with their corners and types into SubPartitions and PartitionTypes.
  HRESULT RecordBlocks();

  VyrIQelStudio* PartitionStudio = nullptr;  // borrowed: the studio of the face
  VyrString Name;
  VyrQelMapUIntToPtr Points;           // point type -> owned VyrQel2DPointOnSupport
  VyrQelMapUIntToPtr PointPartitions;  // point type -> borrowed vertex
  VyrQelMapUIntToPtr Curves;           // curve type -> VyrQelTessCurve, one reference held
  VyrQelMapUIntToPtr CurvePartitions;  // curve type -> owned VyrQelStListOfPartitions
  int Steps[4] = {NoStep, NoStep, NoStep, NoStep};
  int NbEdges[kNbCurveTypes] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int NbEnds = 0;     // 2 for "Bead", 1 otherwise
  int NbLayers = 0;   // 2 forces two layers at every cap; 0 lets the distribution correct by one
  int SplitMode = 0;  // kept, not used
  VyrQelStListOfPartitions Corners{10};
};
