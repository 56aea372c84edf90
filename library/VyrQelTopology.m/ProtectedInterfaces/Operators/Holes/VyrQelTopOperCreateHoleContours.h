// Operator 023: finds the holes of a freshly loaded topology. For every connected set of active
// faces it walks the free (or non-manifold) edges of their border into hole contours, recognises
// the set's outer boundary and the contours that are no real holes, counts the true holes, and
// turns every remaining hole contour into the single contour of a new hole face (a face without
// tessellation standing in the hole), left inactive unless the hole is a crack to sew. Record version
// 0 runs the first detection, 1 the detection per connected set, 2 also makes each set's outer
// boundary an external contour of the topology. There are no operands: a replay detects again.
#pragma once

#include "VyrQelTopOperator.h"

class VyrQelTopFacesConnexComponent;

class VyrQelTopOperCreateHoleContours : public VyrQelTopOperator
{
  VYR_QEL_TOP_OPERATOR(VyrQelTopOperCreateHoleContours)

public:
  VyrQelTopOperCreateHoleContours();
  ~VyrQelTopOperCreateHoleContours() override;

  // The base Reset, both counts 0 and the components of an earlier run released.
  void ResetOperator();
  int GetNumberOfHoles() const { return _NumberOfHoles; }

  void Stream() override;
  HRESULT UnStream() override;
  HRESULT InternalCheck() override;
  HRESULT Run() override;

private:
  void ReleaseComponents();
  // The chain of connected sets of the active faces, the last made first.
  HRESULT BuildConnexComponents();
  HRESULT RunPerComponent();
  HRESULT RunFirstDetection();

  VyrQelTopFacesConnexComponent* _Components = nullptr;  // owned chain
  int _NumberOfComponents = 0;
  int _NumberOfHoles = 0;
};
