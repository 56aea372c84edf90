// The principal radii of curvature of a face at a parameter (VyrPvqCreateFaceCurvatureAnalyzer).
#pragma once

#include "VyrResult.h"

class VyrFace;
class VyrGeoFactory;
class VyrSoftwareConfiguration;
class VyrSurParam;

constexpr double kVyrFlatRadius = 1e10;  // the radius of a direction without curvature

class VyrFaceCurvatureAnalyzer
{
public:
  explicit VyrFaceCurvatureAnalyzer(const VyrFace& face) : _face(face) {}

  // The two principal radii, the smaller first, kVyrFlatRadius where the face is flat; E_FAIL
  // where the surface has no normal.
  HRESULT GetPrincipalRadii(const VyrSurParam& parameter, double& radius1, double& radius2) const;

private:
  const VyrFace& _face;
};

// The caller deletes the analyzer; null for a face without surface.
VyrFaceCurvatureAnalyzer* VyrPvqCreateFaceCurvatureAnalyzer(VyrGeoFactory* factory,
                                                            VyrSoftwareConfiguration* configuration,
                                                            const VyrFace* face);
