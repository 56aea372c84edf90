// The size map interface of the meshers: a target element size over the support, queried at located
// points and shaped by imposed sizes, a factor, a lock and a transition speed (the largest ratio of
// neighbouring sizes).
//
// Sizes are lengths in the support's model units. Imposing operations bring a map to its initialised
// state and queries to its smoothed state; a map that cannot build a state fails its calls.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"

class VyrQel2DPointOnSupport;
class VyrQelMathCuboid;
class VyrQelMathSphere;
class VyrQelTessCurve;
class VyrQelTessFace;
struct VyrQelTessTriangle;

extern const IID IID_VyrIQelSizeMap;

// States of a size map.
enum class VyrQelSizeMapState : short
{
  Empty = 0,
  Initialised = 1,  // linear values
  Smoothed = 2,     // natural logarithms of the sizes
};

class VyrIQelSizeMap : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelSizeMap)

public:
  virtual double GetTransitionSpeed() const = 0;
  virtual void SetCurrent(void* current) = 0;
  // E_INVALIDARG below 1; speeds from 1 to 1.05 become 1.05.
  virtual HRESULT SetTransitionSpeed(double speed) = 0;
  virtual HRESULT SetFactor(double factor) = 0;
  virtual HRESULT GetSize(const VyrQel2DPointOnSupport* point, double& size) = 0;
  virtual HRESULT GetSizeOnNode(int node, double& size) = 0;
  virtual HRESULT GetState(int& state) = 0;
  virtual HRESULT SetSizeOnPoint(const VyrQel2DPointOnSupport* point, double size, double minSize) = 0;
  virtual HRESULT SetSizeOnCurve(const VyrQelTessCurve* curve, double size, double unused1,
                                 double unused2, double minSize) = 0;
  virtual HRESULT SetSizeOnFace(const VyrQelTessFace* face, double size, double sag,
                                double proportionalSag, double minSize) = 0;
  virtual HRESULT SetSizeOnTria(const VyrQelTessTriangle* triangle, double size, double sag,
                                double proportionalSag, double minSize) = 0;
  virtual HRESULT SetSizeOnSphere(const VyrQelMathSphere* sphere, double size) = 0;
  virtual HRESULT SetSizeOnCuboid(const VyrQelMathCuboid* cuboid, double size) = 0;
  virtual HRESULT SetSizeOnNode(int node, double size) = 0;
  virtual HRESULT UpdateMap(VyrBaseUnknown* object) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT GetImposedSizeOnNode(int node, int& flag) = 0;
  virtual HRESULT GetImposedSizeOnPoint(const VyrQel2DPointOnSupport* point, int& flag) = 0;
  virtual HRESULT GetMinSize(double& size) = 0;
  virtual HRESULT GetAbsoluteSag(double& sag) = 0;
  virtual HRESULT GetProportionalSag(double& sag) = 0;
  virtual HRESULT IsSizeImposed(int& imposed) = 0;
  virtual HRESULT SetSizeImposed(int imposed) = 0;
  virtual void LockSize(double size) = 0;
  virtual void UnlockSize() = 0;
};

using VyrIQelSizeMap_var = VyrHandle<VyrIQelSizeMap>;
