// Operator 090: records the creation of a geometric feature (a hole, a fillet, a bead ...) with its
// parameters, supporting objects, points and curves, so that a replayed topology gives the rules
// the same features without recognising them again. The topology manager keeps the features
// recreated from the stream. At most three parameter pairs are held; counts that do not fit the
// room or the data are refused.
#pragma once

#include "VyrListPtr.h"
#include "VyrQelTopOperator.h"
#include "VyrRawColldouble.h"
#include "VyrRawCollint.h"

class VyrBaseUnknown;
class VyrQelGeometricFeature;
class VyrQelPointOnSupport;
class VyrQelRulesSet;
enum VyrQelGeometricFeatureShape : int;

class VyrQelTopOperCreateGeometricFeature : public VyrQelTopOperator
{
  VYR_QEL_TOP_OPERATOR(VyrQelTopOperCreateGeometricFeature)

public:
  static constexpr int kMaxParameters = 3;

  VyrQelTopOperCreateGeometricFeature();
  ~VyrQelTopOperCreateGeometricFeature() override;

  // parameters: count pairs (2 x count doubles). E_INVALIDARG for more than kMaxParameters pairs or
  // point and curve data that do not match their counts. tag: -1 for none.
  HRESULT SetOperands(VyrQelGeometricFeatureShape shape, int count, const double* parameters,
                      const VyrRawCollint* topologyTags, const VyrRawCollint* geometryTags,
                      const double* supportValues, const VyrRawColldouble* points,
                      const VyrRawCollint* pointTags, const VyrRawCollint* curvePointCounts,
                      const VyrRawColldouble* curves, const VyrRawCollint* curveTags, int tag,
                      unsigned char newFeature);
  // The feature held (borrowed).
  VyrQelGeometricFeature* GetFeature() const { return _Feature; }

  void Stream() override;
  HRESULT UnStream() override;
  HRESULT InternalCheck() override;
  HRESULT Run() override;

  // A new feature with these data (one reference for the caller); null when a setter fails. Points
  // and curves are those of the support (the feature keeps clones of the points and references the
  // curves); tag null: none.
  static VyrQelGeometricFeature* CreateFeature(VyrQelGeometricFeatureShape shape, int count,
                                               const double* parameters, const VyrRawCollint* topologyTags,
                                               const VyrRawCollint* geometryTags, const double* supportValues,
                                               const VyrListPtr<VyrQelPointOnSupport>* points,
                                               const VyrRawCollint* pointTags, const VyrListPtr<VyrBaseUnknown>* curves,
                                               const VyrRawCollint* curveTags, const int* tag);

private:
  VyrQelRulesSet* _RulesSet = nullptr;
  VyrQelGeometricFeature* _Feature = nullptr;  // one reference
  double _Parameters[kMaxParameters][2] = {};
  VyrRawCollint _TopologyTags;
  VyrRawCollint _GeometryTags;
  double _SupportValues[3] = {0.0, 0.0, 0.0};
  VyrRawColldouble _Points;
  VyrRawCollint _PointTags;
  VyrRawCollint _CurvePointCounts;
  VyrRawColldouble _Curves;
  VyrRawCollint _CurveTags;
  int _Shape = 0;
  int _NumberOfParameters = 0;
  int _NumberOfPointTags = 0;
  int _NumberOfCurveTags = 0;
  int _NumberOfGeometryTags = 0;
  int _NumberOfTopologyTags = 0;
  int _NumberOfPoints = 0;
  int _NumberOfCurves = 0;
  int _Tag = -1;
  int _HasSupportValues = 0;
};
