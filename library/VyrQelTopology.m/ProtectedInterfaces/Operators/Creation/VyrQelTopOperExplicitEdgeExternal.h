// Operator 082: links an external edge to the topological edges that realise it.
#pragma once

#include "VyrQelTopOperator.h"

#include <memory>

class VyrQelListOfTopologicalObject;
class VyrQelTopEdgeExternal;

class VyrQelTopOperExplicitEdgeExternal : public VyrQelTopOperator
{
  VYR_QEL_TOP_OPERATOR(VyrQelTopOperExplicitEdgeExternal)

public:
  VyrQelTopOperExplicitEdgeExternal();
  ~VyrQelTopOperExplicitEdgeExternal() override;

  // Copies the list.
  void SetOperands(VyrQelTopEdgeExternal* external, const VyrQelListOfTopologicalObject& edges);

  void Stream() override;
  HRESULT UnStream() override;
  HRESULT InternalCheck() override;
  HRESULT Run() override;

private:
  VyrQelTopEdgeExternal* _External = nullptr;
  std::unique_ptr<VyrQelListOfTopologicalObject> _Edges;
  int _EdgeCount = 0;
};
