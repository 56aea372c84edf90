// Operator 086: links an external vertex to the topological vertex that realises it. With the
// new-domain option, an explicit vertex isolated in its single domain gets a new domain. A version-0
// record of a topology without faces refuses a vertex farther than twice the sag, silently during a
// replay.
#pragma once

#include "VyrQelTopOperator.h"

class VyrQelTopVertex;
class VyrQelTopVertexExternal;

class VyrQelTopOperExplicitVertexExternal : public VyrQelTopOperator
{
  VYR_QEL_TOP_OPERATOR(VyrQelTopOperExplicitVertexExternal)

public:
  VyrQelTopOperExplicitVertexExternal();

  void SetOperands(VyrQelTopVertexExternal* external, VyrQelTopVertex* vertex, int newDomain);

  void Stream() override;
  HRESULT UnStream() override;
  HRESULT InternalCheck() override;
  HRESULT Run() override;

private:
  VyrQelTopVertexExternal* _External = nullptr;
  VyrQelTopVertex* _Vertex = nullptr;
  int _NewDomain = 0;
};
