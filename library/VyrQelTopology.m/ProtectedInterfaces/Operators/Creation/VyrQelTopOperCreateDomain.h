// Operator 020: turns one face into a domain with its domain contours; the modifier runs it for
// every face that is not collapsed. The domain is no operand: a replay creates it again.
#pragma once

#include "VyrQelTopOperator.h"

class VyrQelTopDomain;
class VyrQelTopFace;

class VyrQelTopOperCreateDomain : public VyrQelTopOperator
{
  VYR_QEL_TOP_OPERATOR(VyrQelTopOperCreateDomain)

public:
  VyrQelTopOperCreateDomain();

  void SetOperands(VyrQelTopFace* face);
  VyrQelTopDomain* GetDomain() const { return _Domain; }

  void Stream() override;
  HRESULT UnStream() override;
  HRESULT InternalCheck() override;
  HRESULT Run() override;

private:
  VyrQelTopFace* _Face = nullptr;
  VyrQelTopDomain* _Domain = nullptr;
};
