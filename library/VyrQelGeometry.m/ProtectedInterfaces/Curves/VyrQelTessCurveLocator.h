// The closest point on one tessellated curve for many points in turn: boxes over runs of its
// segments let a query skip the runs that cannot hold the answer. The answers are those of
// VyrQelTessCurve::ScanClosestPoint over the whole curve, to the bit, ties included. A curve keeps
// one for its own whole-curve queries.
//
// The locator reads the curve's points as they are when it is made: it must not outlive a change of
// the curve's points, so make it for one series of queries over a tessellation that stays put.
#pragma once

#include <vector>

class VyrQelTessCurve;

class VyrQelTessCurveLocator
{
public:
  explicit VyrQelTessCurveLocator(const VyrQelTessCurve* curve);

  const VyrQelTessCurve* GetCurve() const { return _curve; }
  // Whether the curve is long enough to have boxes; a shorter one is scanned whole.
  bool HasBoxes() const { return !_levels.empty(); }
  // As curve->ClosestPoint(p, closest, s, d); does nothing without a curve.
  void ClosestPoint(const double* p, double* closest, double& s, double& d) const;
  // The squared distance from p to the box of the whole curve, and to its farthest corner; false
  // when the curve has no boxes (then every query is a plain scan).
  bool BoxDistances(const double* p, double& nearest2, double& farthest2) const;

private:
  struct Box
  {
    double low[3];
    double high[3];
  };
  class Search;

  const VyrQelTessCurve* _curve;
  int _segments = 0;
  // _levels[0] holds one box per run of segments, each level above one box per two below.
  std::vector<std::vector<Box>> _levels;
};
