// Operator 084: creates a vertex on a domain at given coordinates; with the new-domain option the
// vertex gets a domain of its own.
#pragma once

#include "VyrQelTopOperator.h"

class VyrQelTopDomain;
class VyrQelTopVertex;

class VyrQelTopOperCreateVertexOnFace : public VyrQelTopOperator
{
  VYR_QEL_TOP_OPERATOR(VyrQelTopOperCreateVertexOnFace)

public:
  VyrQelTopOperCreateVertexOnFace();

  void SetOperands(VyrQelTopDomain* domain, const double coordinates[3], int newDomain);
  VyrQelTopVertex* GetCreatedVertex() const { return _CreatedVertex; }
  VyrQelTopDomain* GetResultDomain() const { return _ResultDomain; }

  void Stream() override;
  HRESULT UnStream() override;
  HRESULT InternalCheck() override;
  HRESULT Run() override;

private:
  double _Coordinates[3] = {0.0, 0.0, 0.0};
  VyrQelTopVertex* _CreatedVertex = nullptr;
  VyrQelTopDomain* _Domain = nullptr;
  VyrQelTopDomain* _ResultDomain = nullptr;
  int _NewDomain = 0;
};
