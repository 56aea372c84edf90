// Operator 083: creates a vertex on the support at an external vertex's position, in the domain of
// the face that owns that position.
#pragma once

#include "VyrQelTopOperator.h"

class VyrQelTopDomain;
class VyrQelTopVertex;
class VyrQelTopVertexExternal;

class VyrQelTopOperCreateVertexExplicit : public VyrQelTopOperator
{
  VYR_QEL_TOP_OPERATOR(VyrQelTopOperCreateVertexExplicit)

public:
  VyrQelTopOperCreateVertexExplicit();

  void SetOperands(VyrQelTopVertexExternal* external, int newDomain);
  VyrQelTopVertex* GetCreatedVertex() const { return _CreatedVertex; }

  void Stream() override;
  HRESULT UnStream() override;
  HRESULT InternalCheck() override;
  HRESULT Run() override;

private:
  VyrQelTopVertexExternal* _External = nullptr;
  VyrQelTopVertex* _CreatedVertex = nullptr;
  VyrQelTopDomain* _Domain = nullptr;  // found by the check
  int _NewDomain = 0;
};
