// Builds the equations of the midpoint volumes into the equation system: each logical edge's count
// equals the sum of the offsets of its two end faces. Short-lived.
#pragma once

#include "VyrQelArrayOfPtr.h"
#include "VyrResult.h"

class VyrQelIntproEquationSystem;
class VyrQelPHMSeedBalancer;
class VyrQelTopWire;

class VyrQelIntproMidpointConstraints
{
public:
  VyrQelIntproMidpointConstraints(VyrQelIntproEquationSystem& equations, VyrQelPHMSeedBalancer& balancer);
  virtual ~VyrQelIntproMidpointConstraints();

  VyrQelIntproMidpointConstraints(const VyrQelIntproMidpointConstraints&) = delete;
  VyrQelIntproMidpointConstraints& operator=(const VyrQelIntproMidpointConstraints&) = delete;

  HRESULT Build();

private:
  HRESULT BuildUniqueLogicalEdges();
  HRESULT AddLogicalEdge(VyrQelTopWire* wire, int volume, int edge);
  HRESULT MergeSharedFaceOffsets();
  HRESULT CollectOffsetPairs();
  HRESULT MoveDependentPairs();
  HRESULT AddOffset3DEquations();
  HRESULT AddOffset2DEquations();

  VyrQelIntproEquationSystem& _Equations;  // not owned
  VyrQelPHMSeedBalancer& _Balancer;        // not owned
  VyrQelArrayOfPtr _LogicalEdges;          // owns its VyrQelPHMMidpointLogicalEdge entries
};
