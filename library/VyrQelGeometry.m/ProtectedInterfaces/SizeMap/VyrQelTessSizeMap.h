// A size map on the tessellation: starting sizes from the curvature and the sags at nodes and at the
// midpoints of split triangles, imposed sizes on faces, triangles, points, curves and volumes, then a
// smoothing that keeps neighbouring sizes within the transition speed.
//
// While it lives it writes its split numbering into the mark field of every triangle of the support.
// Going back from the smoothed state (an imposing operation, Reset or a new speed) discards the
// imposed sizes and initialises afresh.
#pragma once

#include "VyrQelSizeMapAdaptor.h"

class VyrQelTessSizeMap : public VyrQelSizeMapAdaptor
{
  VYR_DECLARE_CLASS(VyrQelTessSizeMap)

public:
  // Negative sags become 0; a positive sag makes the map carry imposed sizes.
  VyrQelTessSizeMap(VyrQelTessSupport* support, double minSize, double meshSize, double absoluteSag,
                    double proportionalSag);
  ~VyrQelTessSizeMap() override;

  // No object: a tess size map cannot be made without its support.
  VyrBaseUnknown* CreateItself() const override;

  HRESULT SetSizeOnFace(const VyrQelTessFace* face, double size, double sag, double proportionalSag,
                        double minSize) override;
  HRESULT SetSizeOnTria(const VyrQelTessTriangle* triangle, double size, double sag,
                        double proportionalSag, double minSize) override;
  HRESULT SetSizeOnSphere(const VyrQelMathSphere* sphere, double size) override;
  HRESULT SetSizeOnCuboid(const VyrQelMathCuboid* cuboid, double size) override;
  // Smooths the map; a lack of memory reports "SizeMapERR_0001" on the object.
  HRESULT UpdateMap(VyrBaseUnknown* object) override;
  HRESULT GetMinSize(double& size) override;
  HRESULT GetAbsoluteSag(double& sag) override;
  HRESULT GetProportionalSag(double& sag) override;

protected:
  HRESULT BuildUpToState(int state) override;
  void StoreImposedValue(int index, double size) override;

private:
  void Remove();
  HRESULT GlobalInitialize();
  HRESULT SplitAllEdges();
  HRESULT BuildSplitEdges();
  HRESULT InitializeValueWithSag();
  double ComputeSizeFromCurvature(double curvature, double size, double sag, double proportionalSag) const;
  HRESULT GlobalSmooth();
  HRESULT ComputeNbOfLinks(int*& starts);
  HRESULT BuildLinks(const int* starts, int*& targets, float*& lengths);
  void Smooth(const int* starts, const int* targets, const float* lengths);
  HRESULT StoreSizes();
  double ReadValue(int index) const;
  void WriteValue(int index, double size);
  HRESULT ImposeOnTriangle(const VyrQelTessTriangle* triangle, double size, double sag,
                           double proportionalSag, double minSize);

  double _absoluteSag;
  double _proportionalSag;
  unsigned char _logForm = 0;
};
