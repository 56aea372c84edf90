// Operator 039: creates the region of a volume.
#pragma once

#include "VyrQelTopOperator.h"

class VyrQelTopRegion;
class VyrQelTopVolume;

class VyrQelTopOperCreateRegion : public VyrQelTopOperator
{
  VYR_QEL_TOP_OPERATOR(VyrQelTopOperCreateRegion)

public:
  VyrQelTopOperCreateRegion();

  void SetOperands(VyrQelTopVolume* volume);
  // Null on a fresh operator; the caller gets the bare pointer, with no reference added.
  VyrQelTopRegion* GetRegion() const { return _Region; }

  void Stream() override;
  HRESULT UnStream() override;
  HRESULT InternalCheck() override;
  HRESULT Run() override;

private:
  // Both pointers are plain and the class declares no destructor, so destroying the operator
  // releases neither object.
  VyrQelTopVolume* _Volume = nullptr;
  VyrQelTopRegion* _Region = nullptr;
};
