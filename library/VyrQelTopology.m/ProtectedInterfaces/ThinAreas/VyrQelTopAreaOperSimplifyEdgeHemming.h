// The operator that simplifies around a hemming edge, where a sheet folds back tightly onto itself
// so that thin areas cover both sides of the fold and the edges across them run against each
// other. The fold edge stays: the edges facing it are cut at the ends of the stretch that faces it,
// and the pieces between the cuts are inactivated, so that the folded flange merges with the faces
// along the fold. It acts only in steps whose first parameter is exactly the both-sides-covered
// configuration.
#pragma once

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopAreaOperOnEdge.h"
#include "VyrRawColldouble.h"

class VyrQelTopAreaOperSimplifyEdgeHemming : public VyrQelTopAreaOperOnEdge
{
public:
  VyrQelTopAreaOperSimplifyEdgeHemming();
  ~VyrQelTopAreaOperSimplifyEdgeHemming() override;

  // The base binding, its result unchanged.
  HRESULT Init(VyrQelTopAreaManagerSimplification* manager);

  // E_INVALIDARG without manager or edge; binds the edge and empties the lists.
  HRESULT Reset(void* edge) override;
  int SizeOf() const override { return static_cast<int>(sizeof(*this)); }
  // Every active, external double edge, unless the step's first parameter excludes edges.
  void InitListToSimplify(VyrQelTopAreaSimplificationStep* step, VyrQelMapPtrToPtr& candidates) override;
  // An edge whose metric under the step's configuration is 0 or more.
  bool IsToTreat(void* edge, double& key, int flag) override;
  // Cuts and inactivates the edges facing the fold. E_UNEXPECTED without manager, edge or step;
  // S_FALSE when no edge faces it; the code of the first failed inactivation.
  HRESULT Execute() override;

  // The edges that face the fold across its thin areas, each with the stretch (lo, hi) of its
  // abscissas that faces the fold.
  HRESULT ComputeFacingEdges();

  const VyrQelListOfTopologicalObject& GetFacingEdges() const { return _FacingEdges; }
  const VyrRawColldouble& GetFacingStretches() const { return _FacingStretches; }

private:
  VyrQelListOfTopologicalObject _FacingEdges;
  VyrRawColldouble _FacingStretches;  // entries 2i - 1 and 2i for the i-th facing edge
};
