// The common body of the size maps: values per support node (and per extra point an implementation
// adds), imposed flags, factor, lock and transition speed.
//
// Values are floats; arithmetic on them is done in double. Imposing operations ask for the
// initialised state and queries for the smoothed one through BuildUpToState, which an implementation
// provides: the adaptor alone cannot leave the empty state and its calls fail until one does. The
// switch "VyrQelOldSizeMapMode", read once per process, turns imposed flags off in every map.
#pragma once

#include "VyrIQelSizeMap.h"

class VyrQelTessSupport;

class VyrQelSizeMapAdaptor : public VyrIQelSizeMap
{
  VYR_DECLARE_CLASS(VyrQelSizeMapAdaptor)

public:
  VyrQelSizeMapAdaptor(VyrQelTessSupport* support, double minSize, double meshSize);
  ~VyrQelSizeMapAdaptor() override;

  double GetTransitionSpeed() const override;
  void SetCurrent(void* current) override;
  HRESULT SetTransitionSpeed(double speed) override;
  HRESULT SetFactor(double factor) override;
  // The size at a located point, interpolated on its triangle, times the factor, bounded by the lock.
  HRESULT GetSize(const VyrQel2DPointOnSupport* point, double& size) override;
  HRESULT GetSizeOnNode(int node, double& size) override;
  HRESULT GetState(int& state) override;
  HRESULT SetSizeOnPoint(const VyrQel2DPointOnSupport* point, double size, double minSize) override;
  HRESULT SetSizeOnCurve(const VyrQelTessCurve* curve, double size, double unused1, double unused2,
                         double minSize) override;
  HRESULT SetSizeOnFace(const VyrQelTessFace* face, double size, double sag, double proportionalSag,
                        double minSize) override;
  HRESULT SetSizeOnTria(const VyrQelTessTriangle* triangle, double size, double sag,
                        double proportionalSag, double minSize) override;
  HRESULT SetSizeOnSphere(const VyrQelMathSphere* sphere, double size) override;
  HRESULT SetSizeOnCuboid(const VyrQelMathCuboid* cuboid, double size) override;
  // Lowers a node's value; never marks it imposed.
  HRESULT SetSizeOnNode(int node, double size) override;
  HRESULT UpdateMap(VyrBaseUnknown* object) override;
  HRESULT Reset() override;
  HRESULT GetImposedSizeOnNode(int node, int& flag) override;
  HRESULT GetImposedSizeOnPoint(const VyrQel2DPointOnSupport* point, int& flag) override;
  HRESULT GetMinSize(double& size) override;
  HRESULT GetAbsoluteSag(double& sag) override;
  HRESULT GetProportionalSag(double& sag) override;
  HRESULT IsSizeImposed(int& imposed) override;
  HRESULT SetSizeImposed(int imposed) override;
  void LockSize(double size) override;
  void UnlockSize() override;

  // Stores an imposed flag whatever the switch says; S_FALSE without flags or for a negative index.
  HRESULT SetImposedSizeOnNode(int index, int flag);

protected:
  virtual HRESULT BuildUpToState(int state);
  virtual void StoreImposedValue(int index, double size);
  HRESULT SetSizeOnPointInternal(const VyrQel2DPointOnSupport* point, double size, double minSize,
                                 int imposed);

  VyrQelTessSupport* _support;
  float* _values = nullptr;
  int* _splitTable = nullptr;
  int* _imposed = nullptr;
  double _meshSize;
  double _minSize;
  double _lockSize = -1.0;
  double _rate;  // transition speed minus 1
  int _numberOfNodes = 0;
  int _numberOfSplitTriangles = 0;
  int _numberOfMidpoints = 0;
  int _sizeImposed = 0;
  short _state = 0;
  short _imposedActive = 1;
  double _factor = 1.0;
};
