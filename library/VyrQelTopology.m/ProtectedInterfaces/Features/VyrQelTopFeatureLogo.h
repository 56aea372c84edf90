// A logo: a small raised or sunken pattern (lettering, a mark) on a face of the part, enclosed by
// one closed contour of sharp edges that all turn the same way, drawn on a region of nearly
// tangent faces, no wider than a maximum size and no further than a maximum height from its base.
// Its faces are in the base skin.
//
// The recogniser is VyrQelTopFeatureAlgorithms::ComputeLogos, which runs only when the global
// specifications ask for logo suppression; the removal is VyrQelTopFeatureServices::ProcessLogosRemoval.
// Every test answers S_OK with its flag false for a geometric rejection.
#pragma once

#include "VyrListPtrVyrCell.h"
#include "VyrQelTopFeature.h"

class VyrMathPlane;
class VyrMathPoint;
class VyrQelTessSupport;
class VyrQelTopManager;

class VyrQelTopFeatureLogo : public VyrQelTopFeature
{
public:
  VyrQelTopFeatureLogo(VyrQelTopFeatureManager* manager, VyrQelTopFeature* head, std::uint32_t key);
  ~VyrQelTopFeatureLogo() override;

  VyrQelTopFeatureType GetFeatureType() const override { return VyrQelTopFeatureTypeLogo; }
  void Dump() const override;
  // Every logo is in scope, whatever the rules.
  int IsInScope(VyrQelList<VyrIQelRule> rules) override;

  // Whether the closed contour of the region encloses a logo; result receives its faces.
  static HRESULT CheckLogoValidity(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopWire* contour,
                                   VyrQelTopSkin* region, double maxHeight, double maxSize, VyrQelTopSkin& result,
                                   bool& valid);
  // The contour's sharp edges turning one way, the region lying outside it: base faces (region
  // side) and first logo faces (other side), and the base plane when the base is flat. S_FALSE for
  // a contour wider than maxSize.
  static HRESULT CheckBaseValidity(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopWire* contour,
                                   VyrQelTopSkin* region, double maxSize, VyrMathPlane& plane, bool& ok,
                                   VyrQelListOfTopologicalObject& baseFaces,
                                   VyrQelListOfTopologicalObject& logoFaces);
  // Whether the contour is the rim of a revolved hole or boss rather than a logo.
  static HRESULT CheckIfHole(VyrQelTopManagerAlgorithms* algorithms, VyrQelListOfTopologicalObject& baseFaces,
                             VyrQelListOfTopologicalObject& logoFaces, bool& hole);
  // Grows the logo from the faces inside the contour while every new point stays within maxHeight
  // of the base.
  static HRESULT CheckAndPropagate(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopWire* contour, double maxHeight,
                                   double maxSize, VyrQelListOfTopologicalObject& baseFaces, VyrMathPlane& plane,
                                   bool& ok, VyrQelListOfTopologicalObject& logoFaces);
  static HRESULT CheckGeomValidity(VyrQelTopManager* manager, VyrQelListOfTopologicalObject& faces,
                                   VyrQelListOfTopologicalObject& edges, VyrQelListOfTopologicalObject& vertices,
                                   VyrListPtrVyrCell& baseCells, double maxHeight, double maxSize,
                                   VyrMathPlane& plane, bool& ok);
  // The distance from the point to the nearest base surface, when one is within limit (else
  // DBL_MAX).
  static HRESULT CheckDistanceValidity(VyrQelTessSupport* support, VyrMathPoint& point, VyrListPtrVyrCell& cells,
                                       double limit, double& distance);
  // Whether the faces along the logo's outline all face within about 45 degrees of each other.
  static HRESULT CheckFacePlanarity(VyrQelTopManagerAlgorithms* algorithms, VyrQelListOfTopologicalObject& faces,
                                    bool& planar);
  // The modeller faces of the faces.
  static HRESULT ExtractCells(VyrQelListOfTopologicalObject& faces, VyrListPtrVyrCell& cells);
};
