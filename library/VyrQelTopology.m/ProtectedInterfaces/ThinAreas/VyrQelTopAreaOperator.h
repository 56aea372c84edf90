// What the simplification driver asks of the area operators that its steps run: each collects its
// candidates for a step, rates them, treats one, brings the thin areas up to date after its edits
// and names what it changed so that the driver rates those again.
#pragma once

#include "VyrResult.h"

class VyrQelMapPtrToPtr;
class VyrQelTopAreaSimplificationStep;

class VyrQelTopAreaOperator
{
public:
  VyrQelTopAreaOperator() = default;
  VyrQelTopAreaOperator(const VyrQelTopAreaOperator&) = delete;
  VyrQelTopAreaOperator& operator=(const VyrQelTopAreaOperator&) = delete;
  virtual ~VyrQelTopAreaOperator() = default;

  // 0 for an operator on edges, 1 on thin areas, 2 on chains of thin areas.
  virtual int GetKind() const = 0;
  // Binds the object about to be treated; the driver skips it on a failure.
  virtual HRESULT Reset(void* object) = 0;
  // The size of the operator's own class: it sizes the step's work maps.
  virtual int SizeOf() const = 0;
  // Adds to candidates, with itself as value, what it considers in the step.
  virtual HRESULT InitListToSimplify(VyrQelTopAreaSimplificationStep* step, VyrQelMapPtrToPtr& candidates) = 0;
  // Whether it treats the object in the current step; metric receives the object's sort key.
  virtual bool IsToTreat(void* object, double& metric, int flag) = 0;
  virtual HRESULT Execute() = 0;
  // Brings the thin areas up to date after the last Execute.
  virtual HRESULT UpdateAreas() = 0;
  // Empties impacted, then adds what the last Execute changed, each with the operator to rate it.
  virtual HRESULT GetImpactedObjects(VyrQelMapPtrToPtr& impacted) = 0;
  virtual void WriteStats() {}
  virtual void EndStep() {}
};
