// A size map that answers `size` everywhere, on points, on nodes and as its smallest size, with
// `imposed` as the flag of every size and `state` as its state; what is put on it is ignored. A
// test's own map derives from it and overrides only what it records or answers otherwise. It is
// counted like any component: made with `new`, it goes with its last `Release`.
#pragma once

#include "VyrIQelSizeMap.h"

class VyrTestSizeMap : public VyrIQelSizeMap
{
public:
  double GetTransitionSpeed() const override { return 1.05; }
  void SetCurrent(void*) override {}
  HRESULT SetTransitionSpeed(double) override { return S_OK; }
  HRESULT SetFactor(double) override { return S_OK; }
  HRESULT GetSize(const VyrQel2DPointOnSupport*, double& value) override { return value = size, S_OK; }
  HRESULT GetSizeOnNode(int, double& value) override { return value = size, S_OK; }
  HRESULT GetState(int& value) override { return value = state, S_OK; }
  HRESULT SetSizeOnPoint(const VyrQel2DPointOnSupport*, double, double) override { return S_OK; }
  HRESULT SetSizeOnCurve(const VyrQelTessCurve*, double, double, double, double) override { return S_OK; }
  HRESULT SetSizeOnFace(const VyrQelTessFace*, double, double, double, double) override { return S_OK; }
  HRESULT SetSizeOnTria(const VyrQelTessTriangle*, double, double, double, double) override { return S_OK; }
  HRESULT SetSizeOnSphere(const VyrQelMathSphere*, double) override { return S_OK; }
  HRESULT SetSizeOnCuboid(const VyrQelMathCuboid*, double) override { return S_OK; }
  HRESULT SetSizeOnNode(int, double) override { return S_OK; }
  HRESULT UpdateMap(VyrBaseUnknown*) override { return S_OK; }
  HRESULT Reset() override { return S_OK; }
  HRESULT GetImposedSizeOnNode(int, int& flag) override { return flag = imposed, S_OK; }
  HRESULT GetImposedSizeOnPoint(const VyrQel2DPointOnSupport*, int& flag) override
  {
    return flag = imposed, S_OK;
  }
  HRESULT GetMinSize(double& value) override { return value = size, S_OK; }
  HRESULT GetAbsoluteSag(double& sag) override { return sag = 0.0, S_OK; }
  HRESULT GetProportionalSag(double& sag) override { return sag = 0.0, S_OK; }
  HRESULT IsSizeImposed(int& flag) override { return flag = imposed, S_OK; }
  HRESULT SetSizeImposed(int flag) override { return imposed = flag, S_OK; }
  void LockSize(double) override {}
  void UnlockSize() override {}

  double size = 0.0;
  int imposed = 0;
  int state = static_cast<int>(VyrQelSizeMapState::Initialised);
};
