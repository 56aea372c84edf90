// The edge operator of the topology simplification: an area operator that treats edges, one step
// of the simplification after another. Only the question that the topology services put to it is
// declared here.
#pragma once

class VyrQelTopologicalObject;

class VyrQelTopAreaOperOnEdge
{
public:
  VyrQelTopAreaOperOnEdge() = default;
  VyrQelTopAreaOperOnEdge(const VyrQelTopAreaOperOnEdge&) = delete;
  VyrQelTopAreaOperOnEdge& operator=(const VyrQelTopAreaOperOnEdge&) = delete;
  virtual ~VyrQelTopAreaOperOnEdge() = default;

  // Whether the operator treats the object in the current step; metric receives the object's sort
  // metric (-1.0 when there is none). The driver passes flag 0.
  virtual bool IsToTreat(VyrQelTopologicalObject* object, double& metric, int flag) = 0;
};
