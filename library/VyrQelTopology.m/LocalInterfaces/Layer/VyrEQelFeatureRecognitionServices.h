// The topology's answers to code that knows topological objects only by their stream numbers (the
// tags of studio partitions): whether tags form a hole contour and of which kind, the fillet-rib
// features of domains, and how many washer layers a hole on a curved support keeps. An extension of
// the topology component; it holds no state.
#pragma once

#include "VyrIQelFeatureRecognitionServices.h"

#include <span>

class VyrQelTopContour;
class VyrQelTopManager;

class VyrEQelFeatureRecognitionServices : public VyrIQelFeatureRecognitionServices
{
  VYR_DECLARE_CLASS(VyrEQelFeatureRecognitionServices)

public:
  VyrEQelFeatureRecognitionServices();
  ~VyrEQelFeatureRecognitionServices() override;

  // The tags of the current edges of the domain's inner active contours, one contour after the
  // other; starts receives the one-based position of each contour's first tag. E_FAIL for an
  // unknown or inactive domain.
  HRESULT GetDomainHoleContours(unsigned int domain, VyrRawCollint& contours, VyrRawCollint& starts) override;
  // The active edges chained in tag order close on themselves.
  HRESULT IsClosedContour(const VyrRawCollint& contour, bool& closed) override;
  // The active edges form a washer contour that is a hole of a face.
  HRESULT IsHoleContour(const VyrRawCollint& contour, bool& hole) override;
  HRESULT IsPlanarContour(const VyrRawCollint& contour, double tolerance, bool& planar) override;
  // perimeter and diameter are -1.0 when the tags give no washer contour.
  HRESULT IsCircularHole(const VyrRawCollint& contour, bool& circular, double& perimeter, double& diameter) override;
  HRESULT IsOblongHole(const VyrRawCollint& contour, bool& oblong) override;
  HRESULT IsRectangularHole(const VyrRawCollint& contour, bool& rectangular) override;
  HRESULT IsConvexHole(const VyrRawCollint& contour, bool& convex) override;
  // false for a flange hole (a collar of sharp edges) and for tags that are no hole of a face.
  HRESULT CheckFlangeHole(const VyrRawCollint& contour, bool& flange) override;
  // nbLayers becomes the number of layers kept (at least one, never more than given; -1 for a
  // negative count): outer layers go while the hole offset by their widths leaves its plane.
  HRESULT UpdateNbWasherLayersOnNonPlanSupport(const VyrRawCollint& contour, int& nbLayers,
                                               std::span<const double> widths) override;
  HRESULT CreateFilletRibFeatures(const VyrRawCollint& domains, VyrQelList<VyrQelGeometricFeature>& features,
                                  int type, int mode) override;

  // The layers kept (UpdateNbWasherLayersOnNonPlanSupport) as an integer.
  int UpdateNbWasherLayers(const VyrRawCollint& contour, int nbLayers, std::span<const double> widths);

private:
  VyrQelTopManager* Manager();
  // The washer contour that the active edges of the tags form, or null.
  VyrQelTopContour* WasherContour(const VyrRawCollint& tags);
};
