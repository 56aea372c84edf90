#include "VyrQelElementShape.h"

#include "VyrIQelConnectivity.h"
#include "VyrOfThread.h"
#include "VyrQelGeometricalEngine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr double kDegree = 180.0 / std::numbers::pi;

// The interior angle of a corner in degrees from the norm of its sides' cross product, their dot
// product and whether it turns against the face's normal.
double CornerAngle(double crossNorm, double dot, bool reflex)
{
  const double angle = (crossNorm == 0.0 && dot == 0.0 ? 0.0 : std::atan2(crossNorm, dot)) * kDegree;
  return reflex ? 360.0 - angle : angle;
}

// A number that grows with the corner's angle, from 0 at 0 to 2 at a straight angle and 4 at a full
// turn, without an arc tangent: a slope between 1/2 and 1 against the angle in radians.
double Ordering(double crossNorm, double dot, bool reflex)
{
  const double sum = crossNorm + std::abs(dot);
  const double half = sum == 0.0 ? 0.0 : 1.0 - dot / sum;
  return reflex ? 4.0 - half : half;
}

// Ordering numbers this close may come from angles whose arc tangents round the other way: both are
// measured. Far above the rounding of the numbers themselves (a few units of 1e-16) and of the
// angles (below 1e-13 degrees).
constexpr double kOrderingTie = 1e-9;
// Sums of the terms within these bounds keep the ordering numbers' relative rounding at a few units.
constexpr double kSmallestSum = 1e-250;
constexpr double kLargestSum = 1e250;
constexpr int kRangeCorners = 8;

// The loops over a face's corners below take the count from `Count` when it is above 0, known when
// compiling (the triangles and quadrangles that most ratings measure), and from `count` otherwise;
// both run the same expressions in the same order, the first unrolled. `at` gives the corner at a
// position along the face.

template <int Count, class CornerAt>
bool RangeOfAngles(const CornerAt& at, int count, const VyrMathVector& normal, double& smallest, double& largest)
{
  if constexpr (Count > 0)
    count = Count;
  double crossNorms[kRangeCorners], dots[kRangeCorners], orderings[kRangeCorners];
  bool reflexes[kRangeCorners];
  double lowest = 0.0, highest = 0.0;
#pragma GCC unroll 4
  for (int i = 0; i < count; ++i)
  {
    // The terms of FaceAngles, in the same expressions.
    const VyrMathVector& here = at(i);
    const VyrMathVector previous = at((i + count - 1) % count) - here;
    const VyrMathVector next = at((i + 1) % count) - here;
    const VyrMathVector cross = previous ^ next;
    crossNorms[i] = cross.Norm();
    dots[i] = previous * next;
    reflexes[i] = (cross * normal) > 0.0;
    const double sum = crossNorms[i] + std::abs(dots[i]);
    // NaN fails both tests.
    if (!(sum == 0.0 || (sum >= kSmallestSum && sum <= kLargestSum)))
      return false;
    orderings[i] = Ordering(crossNorms[i], dots[i], reflexes[i]);
    lowest = i == 0 ? orderings[i] : std::min(lowest, orderings[i]);
    highest = i == 0 ? orderings[i] : std::max(highest, orderings[i]);
  }
  bool firstLow = true, firstHigh = true;
#pragma GCC unroll 4
  for (int i = 0; i < count; ++i)
  {
    const bool low = orderings[i] <= lowest + kOrderingTie;
    const bool high = orderings[i] >= highest - kOrderingTie;
    if (!low && !high)
      continue;
    const double angle = CornerAngle(crossNorms[i], dots[i], reflexes[i]);
    if (low)
      smallest = firstLow ? angle : std::min(smallest, angle);
    if (high)
      largest = firstHigh ? angle : std::max(largest, angle);
    firstLow = firstLow && !low;
    firstHigh = firstHigh && !high;
  }
  return true;
}

// At each corner of a face, next ^ previous along `unit`, into `determinants`.
template <int Count, class CornerAt>
void FillCornerDeterminants(const CornerAt& at, int count, const VyrMathVector& unit, std::vector<double>& determinants)
{
  if constexpr (Count > 0)
    count = Count;
  determinants.resize(static_cast<std::size_t>(count));
#pragma GCC unroll 4
  for (int i = 0; i < count; ++i)
  {
    const VyrMathVector& here = at(i);
    const VyrMathVector previous = at((i + count - 1) % count) - here;
    const VyrMathVector next = at((i + 1) % count) - here;
    determinants[static_cast<std::size_t>(i)] = (next ^ previous) * unit;
  }
}

// For each side of a surface element, the largest squared distance of the other corners from its
// line; the smallest of these. The sides' lengths come from `sideLengths` when it is given.
template <int Count>
double SmallestSquaredHeight(const VyrMathVector* corners, int count, const double* sideLengths)
{
  if constexpr (Count > 0)
    count = Count;
  double smallest = -1.0;
#pragma GCC unroll 4
  for (int side = 0; side < count; ++side)
  {
    const VyrMathVector& origin = corners[side];
    const VyrMathVector toNext = corners[(side + 1) % count] - origin;
    // As VyrMathVector::Normalized does it: a zero side stays as it is.
    const double length = sideLengths ? sideLengths[side] : toNext.Norm();
    const VyrMathVector along = length == 0.0 ? toNext : toNext / length;
    double height = 0.0;
#pragma GCC unroll 4
    for (int other = 0; other < count; ++other)
    {
      if (other == side || other == (side + 1) % count)
        continue;
      const VyrMathVector offset = corners[other] - origin;
      height = std::max(height, (offset - along * (offset * along)).SquareNorm());
    }
    smallest = smallest < 0.0 ? height : std::min(smallest, height);
  }
  return smallest;
}

// The length of each side of a surface element whose edge i runs from corner i to the next.
template <int Count>
void SideLengthsOf(const VyrMathVector* corners, double* lengths)
{
#pragma GCC unroll 4
  for (int side = 0; side < Count; ++side)
    lengths[side] = (corners[side + 1 == Count ? 0 : side + 1] - corners[side]).Norm();
}

// The corners of a surface element's one face, which lists them in order: read in place.
struct InOrder
{
  const VyrMathVector* corners;
  const VyrMathVector& operator()(int i) const { return corners[i]; }
};

int FaceCornerCount(const VyrIQelConnectivity& connectivity, int face)
{
  const VyrIQelConnectivity* faceShape = connectivity.GetFaceConnectivity(face);
  return faceShape ? faceShape->GetNumberOfCornerNodes() : 0;
}
}  // namespace

void VyrQelElementShape::Forget() const
{
  _anglesFace = _determinantsFace = _normalsFace = _faceNormalFace = _rangeFace = -1;
  _lengthsTaken = _heightTaken = _volumeDeterminantsTaken = false;
}

VyrQelElementShape& VyrQelElementShape::Shared()
{
  return VyrOfThread<VyrQelElementShape>([](VyrQelElementShape&) {});
}

bool VyrQelElementShape::Load(VyrQelGeometricalEngine& engine)
{
  if (_stamp != 0 && engine.GetStamp() == _stamp && engine.IsLoaded())
    return true;  // the same element as loaded: corners and measures hold
  _stamp = 0;
  Forget();
  const bool sameTopology = _topologyOf && engine.GetConnectivity() == _topologyOf;
  _connectivity = engine.GetConnectivity();
  _corners.clear();
  if (!_connectivity || !engine.IsLoaded())
  {
    _edges.clear();
    _sidesAreEdges = false;
    _faceCount = 0;
    _topologyOf = nullptr;
    return false;
  }
  _dimension = _connectivity->GetDimension();
  const int corners = _connectivity->GetNumberOfCornerNodes();
  for (int node = 0; node < corners; ++node)
    _corners.emplace_back(engine.GetCoordinates(node));
  if (sameTopology)
  {
    _stamp = engine.GetStamp();
    return true;  // the edges and faces of the same connectivity as before
  }
  _edges.clear();
  _faceCount = 0;
  for (int edge = 0; edge < _connectivity->GetNumberOfEdges(); ++edge)
  {
    int count = 0;
    const int* nodes = nullptr;
    if (SUCCEEDED(_connectivity->GetEdgeNodes(edge, count, nodes)) && count >= 2)
      _edges.emplace_back(nodes[0], nodes[count - 1]);
  }
  _sidesAreEdges = _dimension == 2 && static_cast<int>(_edges.size()) == corners;
  for (int side = 0; side < corners && _sidesAreEdges; ++side)
    _sidesAreEdges = _edges[static_cast<std::size_t>(side)] == std::pair<int, int>(side, (side + 1) % corners);
  // The face lists are refilled in place: their storage stays from one element to the next.
  auto nextFace = [this]() -> std::vector<int>& {
    if (static_cast<int>(_faces.size()) <= _faceCount)
      _faces.emplace_back();
    std::vector<int>& face = _faces[static_cast<std::size_t>(_faceCount++)];
    face.clear();
    return face;
  };
  if (_dimension == 2)
  {
    std::vector<int>& face = nextFace();
    for (int node = 0; node < corners; ++node)
      face.push_back(node);
  }
  else if (_dimension == 3)
  {
    for (int index = 0; index < _connectivity->GetNumberOfFaces(); ++index)
    {
      int count = 0;
      const int* nodes = nullptr;
      if (FAILED(_connectivity->GetFaceNodes(index, count, nodes)))
        continue;
      const int faceCorners = std::min(count, FaceCornerCount(*_connectivity, index));
      nextFace().assign(nodes, nodes + faceCorners);
    }
  }
  _topologyOf = _connectivity;
  _stamp = engine.GetStamp();
  return true;
}

void VyrQelElementShape::TakeFaceNormal(int face) const
{
  const std::vector<int>& nodes = _faces[static_cast<std::size_t>(face)];
  VyrMathVector normal;
  if (nodes.size() == 3)
    normal = (Corner(nodes[1]) - Corner(nodes[0])) ^ (Corner(nodes[2]) - Corner(nodes[0]));
  else if (nodes.size() == 4)
    normal = (Corner(nodes[2]) - Corner(nodes[0])) ^ (Corner(nodes[3]) - Corner(nodes[1]));
  _faceNormal = normal;
  // As VyrMathVector::Normalized does it: the zero vector stays as it is.
  _faceNormalNorm = normal.Norm();
  _unitFaceNormal = _faceNormalNorm == 0.0 ? normal : normal / _faceNormalNorm;
  _faceNormalFace = face;
}

const std::vector<double>& VyrQelElementShape::FaceAngles(int face) const
{
  if (_anglesFace == face)
    return _angles;
  const std::vector<int>& nodes = _faces[static_cast<std::size_t>(face)];
  const VyrMathVector normal = FaceNormal(face);
  const int count = static_cast<int>(nodes.size());
  std::vector<double>& angles = _angles;
  _anglesFace = face;
  angles.clear();
  for (int i = 0; i < count; ++i)
  {
    const VyrMathVector& here = Corner(nodes[static_cast<std::size_t>(i)]);
    const VyrMathVector previous = Corner(nodes[static_cast<std::size_t>((i + count - 1) % count)]) - here;
    const VyrMathVector next = Corner(nodes[static_cast<std::size_t>((i + 1) % count)]) - here;
    // As VyrMathVector::GetAngleTo, whose cross product tells the turn too: next ^ previous is its
    // opposite to the bit, so the corner turns against the normal where this one turns with it.
    const VyrMathVector cross = previous ^ next;
    angles.push_back(CornerAngle(cross.Norm(), previous * next, (cross * normal) > 0.0));
  }
  return angles;
}

bool VyrQelElementShape::FaceAngleRange(int face, double& smallest, double& largest) const
{
  if (_rangeFace != face)
  {
    _rangeFace = face;
    _rangeTaken = TakeFaceAngleRange(face);
  }
  smallest = _rangeSmallest;
  largest = _rangeLargest;
  return _rangeTaken;
}

bool VyrQelElementShape::TakeFaceAngleRange(int face) const
{
  const std::vector<int>& nodes = _faces[static_cast<std::size_t>(face)];
  const int count = static_cast<int>(nodes.size());
  if (count == 0 || count > kRangeCorners)
    return false;
  const VyrMathVector normal = FaceNormal(face);
  if (_dimension == 2 && count == 4)
    return RangeOfAngles<4>(InOrder{_corners.data()}, count, normal, _rangeSmallest, _rangeLargest);
  if (_dimension == 2 && count == 3)
    return RangeOfAngles<3>(InOrder{_corners.data()}, count, normal, _rangeSmallest, _rangeLargest);
  const auto at = [&](int i) -> const VyrMathVector& { return Corner(nodes[static_cast<std::size_t>(i)]); };
  return RangeOfAngles<0>(at, count, normal, _rangeSmallest, _rangeLargest);
}

const std::vector<double>& VyrQelElementShape::CornerDeterminants(int face) const
{
  if (_determinantsFace == face)
    return _determinants;
  const std::vector<int>& nodes = _faces[static_cast<std::size_t>(face)];
  const VyrMathVector& unit = UnitFaceNormal(face);
  const int count = static_cast<int>(nodes.size());
  _determinantsFace = face;
  if (_dimension == 2 && count == 4)
    FillCornerDeterminants<4>(InOrder{_corners.data()}, count, unit, _determinants);
  else if (_dimension == 2 && count == 3)
    FillCornerDeterminants<3>(InOrder{_corners.data()}, count, unit, _determinants);
  else
  {
    const auto at = [&](int i) -> const VyrMathVector& { return Corner(nodes[static_cast<std::size_t>(i)]); };
    FillCornerDeterminants<0>(at, count, unit, _determinants);
  }
  return _determinants;
}

const std::vector<VyrMathVector>& VyrQelElementShape::CornerNormals(int face) const
{
  if (_normalsFace == face)
    return _normals;
  const std::vector<int>& nodes = _faces[static_cast<std::size_t>(face)];
  const int count = static_cast<int>(nodes.size());
  std::vector<VyrMathVector>& normals = _normals;
  _normalsFace = face;
  normals.clear();
  for (int i = 0; i < count; ++i)
  {
    const VyrMathVector& here = Corner(nodes[static_cast<std::size_t>(i)]);
    const VyrMathVector previous = Corner(nodes[static_cast<std::size_t>((i + count - 1) % count)]) - here;
    const VyrMathVector next = Corner(nodes[static_cast<std::size_t>((i + 1) % count)]) - here;
    normals.push_back((next ^ previous).Normalized());
  }
  return normals;
}

const std::vector<double>& VyrQelElementShape::EdgeLengths() const
{
  std::vector<double>& lengths = _lengths;
  if (_lengthsTaken)
    return lengths;
  _lengthsTaken = true;
  const int count = CornerCount();
  if (_sidesAreEdges && (count == 3 || count == 4))
  {
    // Edge i runs from corner i to the next: the loop below with its ends known.
    lengths.resize(static_cast<std::size_t>(count));
    if (count == 4)
      SideLengthsOf<4>(_corners.data(), lengths.data());
    else
      SideLengthsOf<3>(_corners.data(), lengths.data());
    return lengths;
  }
  lengths.clear();
  for (const auto& [first, last] : _edges)
    if (first < count && last < count)
      lengths.push_back((Corner(last) - Corner(first)).Norm());
  return lengths;
}

double VyrQelElementShape::SmallestHeight() const
{
  if (_dimension != 2 || _corners.size() < 3)
    return 0.0;
  if (_heightTaken)
    return _height;
  const int count = CornerCount();
  // The sides' lengths are those of the edges when the edges run along the sides.
  const double* sideLengths = _sidesAreEdges ? EdgeLengths().data() : nullptr;
  // Heights are compared squared, and the root taken of the smallest alone: the root is rounded
  // correctly, so it keeps the order of its arguments and the root of the extreme is the extreme
  // of the roots, to the bit.
  const double smallest = count == 4   ? SmallestSquaredHeight<4>(_corners.data(), count, sideLengths)
                          : count == 3 ? SmallestSquaredHeight<3>(_corners.data(), count, sideLengths)
                                       : SmallestSquaredHeight<0>(_corners.data(), count, sideLengths);
  _height = std::max(std::sqrt(smallest), 0.0);
  _heightTaken = true;
  return _height;
}

double VyrQelElementShape::TetraVolume(int a, int b, int c, int d) const
{
  return ((Corner(b) - Corner(a)) ^ (Corner(c) - Corner(a))) * (Corner(d) - Corner(a)) / 6.0;
}

const std::vector<double>& VyrQelElementShape::VolumeCornerDeterminants() const
{
  std::vector<double>& determinants = _volumeDeterminants;
  if (_volumeDeterminantsTaken)
    return determinants;
  _volumeDeterminantsTaken = true;
  determinants.clear();
  if (_dimension != 3)
    return determinants;
  for (int corner = 0; corner < CornerCount(); ++corner)
  {
    std::vector<int> neighbours;
    for (const auto& [first, last] : _edges)
    {
      if (first == corner)
        neighbours.push_back(last);
      else if (last == corner)
        neighbours.push_back(first);
    }
    if (neighbours.size() != 3)
    {
      determinants.clear();  // a pyramid's apex: no corner frame
      return determinants;
    }
    // A face through the corner gives its two neighbours in counterclockwise order seen from
    // outside; the third neighbour then points inside.
    for (int index = 0; index < _faceCount; ++index)
    {
      const std::vector<int>& face = _faces[static_cast<std::size_t>(index)];
      const auto at = std::find(face.begin(), face.end(), corner);
      if (at == face.end())
        continue;
      const std::size_t position = static_cast<std::size_t>(at - face.begin());
      const int next = face[(position + 1) % face.size()];
      const int previous = face[(position + face.size() - 1) % face.size()];
      int inner = -1;
      for (const int neighbour : neighbours)
        if (neighbour != next && neighbour != previous)
          inner = neighbour;
      if (inner < 0)
      {
        determinants.clear();
        return determinants;
      }
      const VyrMathVector& here = Corner(corner);
      const VyrMathVector outward = (Corner(next) - here) ^ (Corner(previous) - here);
      determinants.push_back(-(outward * (Corner(inner) - here)));
      break;
    }
  }
  return determinants;
}
