// Hole and contour queries on the topology, each taking the contour as a list of topological
// stream numbers. A studio keeps one (`SetFeatureRecognitionServices`).
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"
#include "VyrRawCollint.h"

#include <span>

class VyrQelGeometricFeature;
template <class T>
class VyrQelList;

extern const IID IID_VyrIQelFeatureRecognitionServices;

class VyrIQelFeatureRecognitionServices : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelFeatureRecognitionServices)

public:
  virtual HRESULT GetDomainHoleContours(unsigned int domain, VyrRawCollint& contours, VyrRawCollint& starts) = 0;
  virtual HRESULT IsClosedContour(const VyrRawCollint& contour, bool& closed) = 0;
  virtual HRESULT IsHoleContour(const VyrRawCollint& contour, bool& hole) = 0;
  virtual HRESULT IsPlanarContour(const VyrRawCollint& contour, double tolerance, bool& planar) = 0;
  virtual HRESULT IsCircularHole(const VyrRawCollint& contour, bool& circular, double& perimeter, double& diameter) = 0;
  virtual HRESULT IsOblongHole(const VyrRawCollint& contour, bool& oblong) = 0;
  virtual HRESULT IsRectangularHole(const VyrRawCollint& contour, bool& rectangular) = 0;
  virtual HRESULT IsConvexHole(const VyrRawCollint& contour, bool& convex) = 0;
  virtual HRESULT CheckFlangeHole(const VyrRawCollint& contour, bool& flange) = 0;
  // widths: the width of each layer from the hole outwards (at least nbLayers of them).
  virtual HRESULT UpdateNbWasherLayersOnNonPlanSupport(const VyrRawCollint& contour, int& nbLayers,
                                                       std::span<const double> widths) = 0;
  // Appends to features the fillet-rib features of the domains (stream numbers) of the given
  // feature type, in the given mode.
  virtual HRESULT CreateFilletRibFeatures(const VyrRawCollint& domains, VyrQelList<VyrQelGeometricFeature>& features,
                                          int type, int mode) = 0;
};

using VyrIQelFeatureRecognitionServices_var = VyrHandle<VyrIQelFeatureRecognitionServices>;
