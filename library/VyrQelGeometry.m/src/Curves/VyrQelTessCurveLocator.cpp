// Boxes over runs of a tessellated curve's segments, searched nearest first for the closest point.
// The search keeps the curve's own rule for the answer: the least squared distance over the
// segments, the first segment reaching it on a tie, and none unless it beats the first point.
#include "VyrQelTessCurveLocator.h"

#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveClosestSteps.h"

#include <algorithm>

namespace
{
using VyrQelTessCurveClosest::PointAt;

constexpr int kRun = 8;          // segments under one box of the lowest level
constexpr int kScanLimit = 32;   // a curve of fewer segments is scanned whole
// The distances to a segment carry rounding; a box is passed over only when it lies farther than the
// best distance by more than that rounding could make up, relative to the box's farthest corner.
constexpr double kMargin = 1e-9;
}  // namespace

class VyrQelTessCurveLocator::Search
{
public:
  Search(const VyrQelTessCurveLocator& locator, const VyrMathVector& point, double best)
      : _locator(locator), _coordinates(locator._curve->GetCoordinates()), _point(point), _best(best)
  {
  }

  void Visit(int level, int index)
  {
    if (Farther(_locator._levels[level][index]))
      return;
    if (level == 0)
    {
      const int first = index * kRun;
      const int last = std::min(first + kRun, _locator._segments) - 1;
      for (int k = first; k <= last; ++k)
      {
        double distance2 = 0.0;
        double t = 0.0;
        if (VyrQelTessCurveClosest::SegmentCandidate(_coordinates, k, _point, distance2, t))
          Offer(k, distance2, t);
      }
      return;
    }
    const int left = 2 * index;
    const int right = left + 1;
    const std::vector<Box>& below = _locator._levels[level - 1];
    if (right >= static_cast<int>(below.size()))
    {
      Visit(level - 1, left);
      return;
    }
    const bool leftFirst = Nearest2(below[left], _point) <= Nearest2(below[right], _point);
    Visit(level - 1, leftFirst ? left : right);
    Visit(level - 1, leftFirst ? right : left);
  }

  static double Nearest2(const Box& box, const VyrMathVector& point)
  {
    double sum = 0.0;
    for (int c = 0; c < 3; ++c)
    {
      const double gap = std::max({box.low[c] - point[c], point[c] - box.high[c], 0.0});
      sum += gap * gap;
    }
    return sum;
  }

  static double Farthest2(const Box& box, const VyrMathVector& point)
  {
    double sum = 0.0;
    for (int c = 0; c < 3; ++c)
    {
      const double gap = std::max(std::abs(point[c] - box.low[c]), std::abs(box.high[c] - point[c]));
      sum += gap * gap;
    }
    return sum;
  }

  int _winner = -1;
  double _winnerT = 0.0;
  double Best() const { return _best; }

private:
  bool Farther(const Box& box) const
  {
    return Nearest2(box, _point) - kMargin * Farthest2(box, _point) > _best;
  }

  // The scan in order keeps the first segment that comes strictly closer than all before it: over
  // the segments visited in any order, that is the least distance, the first segment on a tie, and
  // none when nothing beats the first point.
  void Offer(int k, double distance2, double t)
  {
    if (distance2 < _best || (distance2 == _best && _winner >= 0 && k < _winner))
    {
      _best = distance2;
      _winner = k;
      _winnerT = t;
    }
  }

  const VyrQelTessCurveLocator& _locator;
  const float* _coordinates;
  VyrMathVector _point;
  double _best;
};

VyrQelTessCurveLocator::VyrQelTessCurveLocator(const VyrQelTessCurve* curve) : _curve(curve)
{
  if (!curve || !curve->GetCoordinates() || !curve->GetAbscissa() || curve->GetNumberOfPoints() - 1 < kScanLimit)
    return;
  _segments = curve->GetNumberOfPoints() - 1;
  std::vector<Box> runs;
  runs.reserve(static_cast<std::size_t>((_segments + kRun - 1) / kRun));
  for (int first = 0; first < _segments; first += kRun)
  {
    const int lastPoint = std::min(first + kRun, _segments);
    Box box{};
    const VyrMathVector start = PointAt(curve->GetCoordinates(), first);
    for (int c = 0; c < 3; ++c)
      box.low[c] = box.high[c] = start[c];
    for (int i = first + 1; i <= lastPoint; ++i)
    {
      const VyrMathVector p = PointAt(curve->GetCoordinates(), i);
      for (int c = 0; c < 3; ++c)
      {
        box.low[c] = std::min(box.low[c], p[c]);
        box.high[c] = std::max(box.high[c], p[c]);
      }
    }
    runs.push_back(box);
  }
  _levels.push_back(std::move(runs));
  while (_levels.back().size() > 1)
  {
    const std::vector<Box>& below = _levels.back();
    std::vector<Box> above;
    above.reserve((below.size() + 1) / 2);
    for (std::size_t i = 0; i < below.size(); i += 2)
    {
      Box box = below[i];
      if (i + 1 < below.size())
        for (int c = 0; c < 3; ++c)
        {
          box.low[c] = std::min(box.low[c], below[i + 1].low[c]);
          box.high[c] = std::max(box.high[c], below[i + 1].high[c]);
        }
      above.push_back(box);
    }
    _levels.push_back(std::move(above));
  }
}

void VyrQelTessCurveLocator::ClosestPoint(const double* p, double* closest, double& s, double& d) const
{
  if (!_curve)
    return;
  if (_levels.empty())
  {
    _curve->ScanClosestPoint(p, closest, s, d);
    return;
  }
  if (!p)
    return;
  const VyrMathVector point(p[0], p[1], p[2]);
  const double fromFirst = (point - PointAt(_curve->GetCoordinates(), 0)).SquareNorm();
  Search search(*this, point, fromFirst);
  search.Visit(static_cast<int>(_levels.size()) - 1, 0);
  VyrQelTessCurveClosest::FinishClosestPoint(*_curve, point, 0, _segments - 1, search._winner, search._winnerT,
                                             search.Best(), closest, s, d);
}

bool VyrQelTessCurveLocator::BoxDistances(const double* p, double& nearest2, double& farthest2) const
{
  if (_levels.empty() || !p)
    return false;
  const VyrMathVector point(p[0], p[1], p[2]);
  nearest2 = Search::Nearest2(_levels.back()[0], point);
  farthest2 = Search::Farthest2(_levels.back()[0], point);
  return true;
}
