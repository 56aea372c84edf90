// A clash between two bodies, with its penetration data when the operator computed penetration
// vectors: how far and along which line the first body must move to leave the second.
//
// The direction is a unit vector given with its first non-zero coordinate positive; which way along
// it the first body leaves is `GetDepthPenetrationDirection`: 0 along the direction, 1 against it.
// The depth includes the margin (sag) of the first body. The point is the deepest point of the
// penetration, placed.
#pragma once

#include "VyrPolyInterference.h"

class VyrPolyClashInterf : public VyrPolyInterference
{
public:
  VyrPolyClashInterf(int id1, VyrPolyBody* body1, int id2, VyrPolyBody* body2)
      : VyrPolyInterference(VyrPolyInterferenceKind::Clash, id1, body1, id2, body2)
  {}

  VyrPolyClashInterf* AsClash() override { return this; }

  // Depth, direction and deepest point. S_FALSE and zeros when no penetration vector was computed.
  HRESULT GetPenetrationData(double& depth, double direction[3], double point[3]) const;
  // 0: the first body leaves the second along +direction; 1: along -direction.
  int GetDepthPenetrationDirection() const { return _sense; }
  bool HasPenetrationData() const { return _hasData; }
  // A self-intersection: the body crosses itself (both identifiers are its own).
  bool IsSelfIntersection() const { return GetFirstBody() == GetSecondBody() && GetFirstBodyId() == GetSecondBodyId(); }

  // Set by the operator.
  void SetPenetrationData(double depth, const double direction[3], const double point[3], int sense);

private:
  bool _hasData = false;
  double _depth = 0.0;
  double _direction[3] = {0.0, 0.0, 0.0};
  double _point[3] = {0.0, 0.0, 0.0};
  int _sense = 0;
};
