// The base of every thin-area operator that the simplification steps run. An operator treats one
// kind of object (edges, thin areas or chains of thin areas): it lists its candidates for a step,
// rates them, treats one at a time through the area-aware edits, brings the thin areas up to date
// after each treatment and names the objects that the treatment touched, so that the driver rates
// them again. It owns no topological object and no area.
//
// The driver, for each step: InitListToSimplify of every operator, IsToTreat (flag 0, key preset to
// -1.0) of every candidate; then, best key first, IsToTreat again, Reset (skipped on failure),
// Execute, UpdateAreas (a failure ends the step) and GetImpactedObjects; EndStep of every operator
// once the step's list is empty, and WriteStats of every operator at the end of the run.
#pragma once

#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrResult.h"

class VyrQelMapPtrToPtr;
class VyrQelTopAreaManagerSimplification;
class VyrQelTopAreaSimplificationStep;
class VyrQelTopVertex;

class VyrQelTopAreaOperator
{
public:
  // The kind of object an operator treats.
  enum ObjectKind : int
  {
    kEdges = 0,
    kAreas = 1,
    kPropagations = 2,
  };

  VyrQelTopAreaOperator(int operatorType, int objectKind);
  VyrQelTopAreaOperator(const VyrQelTopAreaOperator&) = delete;
  VyrQelTopAreaOperator& operator=(const VyrQelTopAreaOperator&) = delete;
  // Clears manager and step; deletes no object or area.
  virtual ~VyrQelTopAreaOperator();

  // Binds the object about to be treated and empties the modified lists. Fails without manager or
  // object; the driver then skips the object.
  virtual HRESULT Reset(void* object) = 0;
  // A positive size of the operator (its object size in bytes); it sizes the step's work maps.
  virtual int SizeOf() const = 0;
  // Stores the step, then adds every candidate of the operator's kind to candidates, with itself
  // as value.
  virtual void InitListToSimplify(VyrQelTopAreaSimplificationStep* step, VyrQelMapPtrToPtr& candidates) = 0;
  // Whether the object is to be treated now; key receives its sort key. The driver passes flag 0.
  virtual bool IsToTreat(void* object, double& key, int flag) = 0;
  // Treats the current object, recording what it changed in the modified lists.
  virtual HRESULT Execute() = 0;
  // Empties impacted, then adds what the last treatment touched, each object with the operator of
  // the step that treats its kind: modified edges for kind 0, live modified areas for kind 1, the
  // chains rebuilt over the modified areas for kind 2. Nothing for a null map.
  virtual void GetImpactedObjects(VyrQelMapPtrToPtr* impacted);
  // Statistics at the end of the run, and the end of each step that holds the operator.
  virtual void WriteStats() {}
  virtual void EndStep() {}

  // Binds the operator to the manager (kept even when null) and copies the sizes and angles of the
  // global specifications. E_INVALIDARG for a null manager; E_FAIL without algorithm layer,
  // topology manager or global specifications.
  HRESULT Init(VyrQelTopAreaManagerSimplification* manager);
  // The manager's update of the thin areas after a treatment, from the modified lists.
  // E_INVALIDARG without manager.
  HRESULT UpdateAreas();
  // Inactivates the dangling micro edges hanging at the listed vertices, and those that hang once
  // these are gone; with flag 1 it also merges the two edges of flat degree-2 vertices (3/4 of a
  // half turn). The list is empty at the end. Individual failures are passed over.
  void CleanUpSmallEdges(VyrQelListOfTopologicalObject& vertices, int flag);
  // Merges the two edges of an active degree-2 vertex whose angle exceeds angleLimit (radians).
  // E_INVALIDARG for a null vertex, one of another degree or an inactive one; E_FAIL when the
  // angle is unknown, not above the limit, or the merge fails.
  HRESULT InactivateVtxFromAngle(VyrQelTopVertex* vertex, double angleLimit);

  int GetOperatorType() const { return _OperatorType; }
  int GetObjectKind() const { return _ObjectKind; }
  VyrQelTopAreaManagerSimplification* GetManager() const { return _Manager; }
  VyrQelTopAreaSimplificationStep* GetStep() const { return _Step; }
  double GetMinSize() const { return _MinSize; }
  double GetMeshSize() const { return _MeshSize; }
  double GetMaxSize() const { return _MaxSize; }
  double GetEdgeTangencyAngle() const { return _EdgeTangencyAngle; }
  double GetAngleLimit() const { return _AngleLimit; }
  double GetMaxDisplacementFromConstraint() const { return _MaxDisplacementFromConstraint; }
  double GetMaxDeviationFromBoundary() const { return _MaxDeviationFromBoundary; }
  double GetScaleFactor() const { return _ScaleFactor; }
  unsigned char IsClosedSurface() const { return _ClosedSurface; }
  VyrQelListOfTopologicalObject& GetModifiedEdges() { return _ModifiedEdges; }
  VyrQelArrayOfPtr& GetModifiedAreas() { return _ModifiedAreas; }

protected:
  VyrQelListOfTopologicalObject _WorkList;       // scratch: the edges of a vertex
  VyrQelListOfTopologicalObject _ModifiedEdges;  // edges created, activated or inactivated by a treatment
  VyrQelArrayOfPtr _ModifiedAreas;               // thin areas created, split or changed by a treatment
  double _MinSize = -1.0;                        // the simplification size
  double _MeshSize = -1.0;                       // the topology size
  double _MaxSize = -1.0;                        // 1.5 x the topology size
  double _EdgeTangencyAngle = 0.0;               // radians
  double _AngleLimit = 0.0;                      // degrees, the manager's
  double _MaxDisplacementFromConstraint = -1.0;
  double _MaxDeviationFromBoundary = -1.0;
  double _ScaleFactor = 1.0;
  VyrQelTopAreaManagerSimplification* _Manager = nullptr;
  VyrQelTopAreaSimplificationStep* _Step = nullptr;  // set by the operator when a step begins
  int _OperatorType = 0;
  unsigned char _ClosedSurface = 0;
  int _ObjectKind = 0;
};
