#include "VyrQelElementShape.h"

#include "VyrIQelConnectivity.h"
#include "VyrQelGeometricalEngine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr double kDegree = 180.0 / std::numbers::pi;

int FaceCornerCount(const VyrIQelConnectivity& connectivity, int face)
{
  const VyrIQelConnectivity* faceShape = connectivity.GetFaceConnectivity(face);
  return faceShape ? faceShape->GetNumberOfCornerNodes() : 0;
}
}  // namespace

void VyrQelElementShape::Forget() const
{
  _anglesFace = _determinantsFace = _normalsFace = _faceNormalFace = -1;
  _lengthsTaken = _heightTaken = _volumeDeterminantsTaken = false;
}

VyrQelElementShape& VyrQelElementShape::Shared()
{
  thread_local VyrQelElementShape shape;
  return shape;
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
    const double crossNorm = cross.Norm();
    const double dot = previous * next;
    double angle = (crossNorm == 0.0 && dot == 0.0 ? 0.0 : std::atan2(crossNorm, dot)) * kDegree;
    if ((cross * normal) > 0.0)
      angle = 360.0 - angle;
    angles.push_back(angle);
  }
  return angles;
}

const std::vector<double>& VyrQelElementShape::CornerDeterminants(int face) const
{
  if (_determinantsFace == face)
    return _determinants;
  const std::vector<int>& nodes = _faces[static_cast<std::size_t>(face)];
  const VyrMathVector& unit = UnitFaceNormal(face);
  const int count = static_cast<int>(nodes.size());
  std::vector<double>& determinants = _determinants;
  _determinantsFace = face;
  determinants.clear();
  for (int i = 0; i < count; ++i)
  {
    const VyrMathVector& here = Corner(nodes[static_cast<std::size_t>(i)]);
    const VyrMathVector previous = Corner(nodes[static_cast<std::size_t>((i + count - 1) % count)]) - here;
    const VyrMathVector next = Corner(nodes[static_cast<std::size_t>((i + 1) % count)]) - here;
    determinants.push_back((next ^ previous) * unit);
  }
  return determinants;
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
  lengths.clear();
  for (const auto& [first, last] : _edges)
    if (first < CornerCount() && last < CornerCount())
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
  double smallest = -1.0;
  for (int side = 0; side < count; ++side)
  {
    const VyrMathVector& origin = Corner(side);
    const VyrMathVector toNext = Corner((side + 1) % count) - origin;
    // As VyrMathVector::Normalized does it: a zero side stays as it is.
    const double length = sideLengths ? sideLengths[side] : toNext.Norm();
    const VyrMathVector along = length == 0.0 ? toNext : toNext / length;
    double height = 0.0;
    for (int other = 0; other < count; ++other)
    {
      if (other == side || other == (side + 1) % count)
        continue;
      const VyrMathVector offset = Corner(other) - origin;
      height = std::max(height, (offset - along * (offset * along)).SquareNorm());
    }
    smallest = smallest < 0.0 ? height : std::min(smallest, height);
  }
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
