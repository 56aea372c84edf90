// Arc lengths along a curve (VyrWdnDynCreateMassProperties1D).
#pragma once

class VyrCurve;
class VyrCrvParam;
class VyrSoftwareConfiguration;

class VyrWdnMassProperties1D
{
public:
  explicit VyrWdnMassProperties1D(const VyrCurve& curve) : _curve(curve) {}

  // The length of the curve between two parameters (negative when `to` comes before `from`).
  double GetLength(const VyrCrvParam& from, const VyrCrvParam& to) const;
  // The parameter at the signed arc length `length` from `from`.
  void GetParamAtLength(const VyrCrvParam& from, double length, VyrCrvParam& result) const;

  void Release() { delete this; }

private:
  const VyrCurve& _curve;
};

VyrWdnMassProperties1D* VyrWdnDynCreateMassProperties1D(const VyrCurve* curve,
                                                        VyrSoftwareConfiguration* configuration);
