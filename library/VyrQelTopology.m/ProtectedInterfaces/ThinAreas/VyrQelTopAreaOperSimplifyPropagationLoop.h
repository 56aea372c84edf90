// The operator that treats a ring of thin areas: a chain whose two sides are each a closed loop of
// edges, such as the narrow band between a hole and the contour around it. Giving up one side of
// one area would cut the ring, so the two loops are compared as wholes. The analysis step locks
// both loops of a ring that cannot be simplified and takes the other chains of a ring that can out
// of the queue; the simplification step inactivates the chosen loop and cleans up the small edges
// left behind. It counts what it meets and writes the counts once, at the end of the run.
#pragma once

#include "VyrQelArrayOfPtr.h"
#include "VyrQelTopAreaOperOnPropagation.h"
#include "VyrResult.h"

class VyrQelMapPtrToPtr;
class VyrQelTopAreaPropagation;
class VyrQelTopAreaSimplificationStep;
class VyrQelTopFaceContour;
class VyrQelTopWire;

class VyrQelTopAreaOperSimplifyPropagationLoop : public VyrQelTopAreaOperOnPropagation
{
public:
  static constexpr int kOperatorType = 5;

  // The statistics counters, in the column order of their table.
  enum Counter : int {
    TreatmentsStarted = 0,
    PositiveNormalProduct,
    NegativeNormalProduct,
    EqualSideLengths,
    NullNormalProduct,
    SharpAngles,
    NotALoop,
    SmallInnerRatio,
    SameSides,
    NotMonoDomain,
    ValidPropagations,
    kNumberOfCounters,
  };

  VyrQelTopAreaOperSimplifyPropagationLoop();
  ~VyrQelTopAreaOperSimplifyPropagationLoop() override;
  VyrQelTopAreaOperSimplifyPropagationLoop(const VyrQelTopAreaOperSimplifyPropagationLoop&) = delete;
  VyrQelTopAreaOperSimplifyPropagationLoop&
  operator=(const VyrQelTopAreaOperSimplifyPropagationLoop&) = delete;

  // E_FAIL for a null chain or without manager; otherwise binds it, empties the modified lists and
  // the count of loops locked.
  HRESULT Reset(void* object) override;
  int SizeOf() const override { return static_cast<int>(sizeof(*this)); }
  // Every live area not yet in a chain becomes a chain of its own.
  void InitListToSimplify(VyrQelTopAreaSimplificationStep* step, VyrQelMapPtrToPtr& candidates) override;
  bool IsToTreat(void* object, double& key, int flag) override;
  // Treats the ring, then deletes the chain from the manager; E_FAIL, logged, when more than two
  // loops were locked.
  HRESULT Execute() override;
  void WriteStats() override;

  int GetCounter(Counter counter) const { return _Counters[counter]; }
  int GetLockedLoops() const { return _LockedLoops; }

  // The measures of one loop against its side of the ring.
  struct WireRatio
  {
    int activeEdges = 0;
    int edges = 0;
    double length = 0.0;
    double useRatio = 0.0;      // of the side's uses covered by thin areas
    double partnerRatio = 0.0;  // of their partner uses
    double edgeRatio = 0.0;
    double angle = 0.0;  // mean angle between the faces, degrees
    double notInactivableRatio = 0.0;
  };

private:
  // The working state of one ring: the chain, the two loops and their hole contours.
  struct Ring;

  HRESULT SimplifyLoop();
  void ReplaceWiresByHoleContours(Ring& ring);
  HRESULT GetAreasOfLoop(VyrQelTopAreaPropagation* propagation, VyrQelArrayOfPtr& areas);
  HRESULT GetWireRatio(int side, VyrQelTopWire* wire, WireRatio& ratio);
  HRESULT GetWireToInactivate(Ring& ring, VyrQelTopWire*& chosen, VyrQelArrayOfPtr& areas);
  double GetMeanNormalProduct(Ring& ring);
  unsigned StepBits() const;

  VyrQelArrayOfPtr _SideUses[2];
  unsigned char _ClosedRing = 0;
  int _Counters[kNumberOfCounters] = {};
  int _LockedLoops = 0;
};
