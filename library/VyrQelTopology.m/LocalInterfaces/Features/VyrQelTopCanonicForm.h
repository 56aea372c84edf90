// The canonical form of a face's surface as the revolute checks read it: an elementary surface
// stands for itself; another is asked of the modeller's canonic search, and stands for itself when
// the search finds nothing. With the search off the surface is typed as it is.
#pragma once

#include "VyrMathPoint.h"
#include "VyrMathVector.h"

#include <memory>

class VyrMathTransformation;
class VyrSoftwareConfiguration;
class VyrSurface;

class VyrQelTopCanonicForm
{
public:
  VyrQelTopCanonicForm(const VyrSurface* surface, VyrSoftwareConfiguration* configuration, bool search = true);
  ~VyrQelTopCanonicForm();
  VyrQelTopCanonicForm(const VyrQelTopCanonicForm&) = delete;
  VyrQelTopCanonicForm& operator=(const VyrQelTopCanonicForm&) = delete;

  bool IsPlane() const;
  bool IsCylinder() const;
  bool IsCone() const;
  bool IsSphere() const;
  bool IsTorus() const;

  // Data of the form mapped into the support's space by the transformation (points as points,
  // vectors as vectors): the axis origin and direction and the (first) radius of a cylinder, cone,
  // sphere or torus, a cone's apex, a plane's origin and normal. False for another kind.
  bool GetAxis(const VyrMathTransformation& transformation, VyrMathPoint& origin, VyrMathVector& direction,
               double& radius) const;
  bool GetApex(const VyrMathTransformation& transformation, VyrMathPoint& apex) const;
  bool GetPlane(const VyrMathTransformation& transformation, VyrMathPoint& origin, VyrMathVector& normal) const;

private:
  std::unique_ptr<VyrSurface> _Found;
  const VyrSurface* _Typed = nullptr;
};
