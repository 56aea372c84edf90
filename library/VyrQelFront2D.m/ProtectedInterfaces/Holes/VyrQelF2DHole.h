// A washer around a hole of the front: the contour points of the hole, a ring of outer points and
// the quadrangles between them that the mesh flow optimiser imposes. The shape classes give the
// tables; the base answers that it has none (result 1).
#pragma once

#include "VyrMathBox.h"
#include "VyrResult.h"

class VyrQel2DPointOnSupport;
class VyrQelF2DFront;
class VyrQelF2DFrontComp;
class VyrQelF2DFrontNode;
class VyrQelF2DGrid;
class VyrQelF2DMesh;
class VyrQelHashPTab;
class VyrQelStVisu;

// States of an outer point; every value below Free rejects it.
enum VyrQelF2DOuterState : int {
  VyrQelF2DOuterFree = -1,
  VyrQelF2DOuterInsideHole = -2,
  VyrQelF2DOuterCrossing = -3,
  VyrQelF2DOuterNearFront = -4,
  VyrQelF2DOuterIsolated = -5,
};

class VyrQelF2DHole;

struct VyrQelF2DOuterRecord
{
  int State = VyrQelF2DOuterFree;
  int LinkIndex = -1;
  VyrQelF2DHole* LinkWasher = nullptr;
  VyrQelF2DFrontNode* BoundaryNode = nullptr;
};

class VyrQelF2DHole
{
public:
  static constexpr int kMinContour = 4;
  static constexpr int kMaxContour = 24;
  static constexpr int kMaxOuter = 32;

  VyrQelF2DHole();
  virtual ~VyrQelF2DHole();
  VyrQelF2DHole(const VyrQelF2DHole&) = delete;
  VyrQelF2DHole& operator=(const VyrQelF2DHole&) = delete;

  virtual void Clear();
  // E_INVALIDARG for a count outside 4 to 24.
  virtual HRESULT SetContour(int count, VyrQelF2DFrontNode** nodes, const double (*coordinates)[3],
                             double size);
  // Pairs (contour index, outer index) in a new array (delete[]).
  virtual int GetContourOuterPairs(int count, int& pairCount, int*& pairs);
  // Four node pointers per imposed element, corner elements first, in a new array (delete[]).
  virtual int GetElementTable(int& count, VyrQelF2DFrontNode**& nodes);
  virtual int GetSideOuterPoints(int side, int& count, int buffer[kMaxOuter]);
  virtual int GetSide(int side, int& count, int buffer[kMaxOuter]);

  HRESULT ProjectContourPoints(VyrQel2DPointOnSupport* position);
  HRESULT UpdateOuterPoints(VyrQel2DPointOnSupport* position);
  void GetBox(VyrMathBox& box) const;
  void FlagContourNodes();
  void UnflagContourNodes();
  int MarkPointsInsideHole(VyrQelF2DHole* other, VyrQel2DPointOnSupport* position, double tolerance);
  int MarkCrossingHoles(VyrQelF2DHole* other, double tolerance, double size);
  int MarkPointsNearFront(VyrQelF2DFrontComp* loop, double tolerance, double size);
  int MarkSpokesCrossingFront(VyrQelF2DFrontComp* loop, double tolerance);
  int MarkIsolatedPoints();
  int LinkOuterPoints(int index, VyrQelF2DHole* other, int otherIndex);
  int MergeLinkedOuterPoints(VyrQel2DPointOnSupport* position);
  int CreateOuterNodes(VyrQelF2DFront* front, VyrQelF2DMesh* mesh, VyrQelF2DGrid* grid,
                       VyrQel2DPointOnSupport* position, double size, VyrQelHashPTab& shared,
                       VyrQelHashPTab& created);
  void Show(int washerIndex, VyrQelStVisu* visu) const;
  // Whether a walk along the chain of outer point `index` (ten steps at most) meets `other`.
  bool IsChainedTo(int index, const VyrQelF2DHole* other) const;
  bool IsContourNode(const VyrQelF2DFrontNode* node) const;

  // Side matching between washers and with the front.
  int ComputeSideDirection(int side, double direction[3]) const;
  double SignedDistanceToSide(int side, const double point[3], int useLines, int& segment) const;
  double SignedDistanceToCornerLine(int side, const double point[3], double foot[3]) const;
  int FindFacingSides(VyrQelF2DHole* other, double maxSize, int& side, int& otherSide);
  int MatchNodesBetweenSides(int side, VyrQelF2DHole* other, int otherSide, double size, double minSize,
                             double maxSize);
  int MatchNodesBetweenSideAndBoundary(int washerIndex, int side, VyrQelF2DGrid* grid, double size,
                                       double minSize, double maxSize, double tolerance);

  VyrQelF2DFrontNode* ContourNodes[kMaxContour] = {};
  double ContourCoordinates[kMaxContour][3] = {};
  VyrQelF2DFrontNode* OuterNodes[kMaxOuter] = {};
  VyrQelF2DOuterRecord OuterRecords[kMaxOuter];
  double OuterCoordinates[kMaxOuter][3] = {};
  double CornerCoordinates[4][3] = {};
  double Size = -1.0;
  int CornerIndices[4] = {-1, -1, -1, -1};
  int ContourCount = 0;
  int OuterCount = 0;
  VyrMathBox Box;
};
