// An edge of the shell topology: its type, the faces around it and its sides.
#include "VyrQelInflate3DJunction.h"

#include "VyrMathConstants.h"
#include "VyrMathVector.h"
#include "VyrQelInflate3DJunctionSide.h"
#include "VyrQelInflate3DServices.h"
#include "VyrQelInflate3DServicesAccess.h"
#include "VyrQelInflate3DVertexRecord.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
using Type = VyrQelInflate3DJunctionType;
using Access = VyrQelInflate3DServices;

constexpr int kFaceRoom = 10;              // faces at either end of a junction, to start with
constexpr std::size_t kFirstSideRoom = 5;  // sides, before the array doubles
constexpr double kFlatLow = 0.75 * VyrPI;  // an opening angle inside (low, high) is nearly flat
constexpr double kFlatHigh = 1.25 * VyrPI;
constexpr double kCrossAbsolute = 0.001;  // the stems of a cross lie apart by more than this
constexpr double kCrossRelative = 0.01;   // or by this share of their angle difference
constexpr double kProbeStep = 0.2;        // of the first edge's length, into each face
constexpr double kProbeHeight = 0.2;      // of the distance between the two in-face points
constexpr double kNoAngle = 2 * VyrPI;    // above every opening angle

VyrQelStFace* FaceAt(const VyrQelStListOfObjects& faces, int i)
{
  return static_cast<VyrQelStFace*>(faces[i]);
}

// The opening angle of two faces of the list.
HRESULT AngleOf(const VyrQelStListOfObjects& faces, int i, int j, double& angle)
{
  return Access::ComputeOpeningAngle(FaceAt(faces, i), FaceAt(faces, j), angle);
}

// Pairwise opening angles of all the faces; fails on the first angle that cannot be computed.
HRESULT AngleTable(const VyrQelStListOfObjects& faces, std::vector<std::vector<double>>& table)
{
  const int n = faces.GetNumberOf();
  table.assign(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n), 0.0));
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
    {
      double angle = 0.0;
      if (FAILED(AngleOf(faces, i, j, angle)))
        return VYR_FAIL("the opening angle of two junction faces cannot be computed");
      table[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = angle;
      table[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] = angle;
    }
  return S_OK;
}

// The first pair (i < j, i then j ascending) of strictly largest angle; with every angle equal, the
// first pair.
std::pair<int, int> WidestPair(const std::vector<std::vector<double>>& table)
{
  std::pair<int, int> best{0, 1};
  double widest = -1.0;
  const int n = static_cast<int>(table.size());
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if (table[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] > widest)
      {
        widest = table[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
        best = {i, j};
      }
  return best;
}

// The first pair whose angle is strictly nearest to flat.
std::pair<int, int> FlattestPair(const std::vector<std::vector<double>>& table)
{
  std::pair<int, int> best{0, 1};
  double nearest = kNoAngle;
  const int n = static_cast<int>(table.size());
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
    {
      const double deviation =
          std::fabs(VyrPI - table[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]);
      if (deviation < nearest)
      {
        nearest = deviation;
        best = {i, j};
      }
    }
  return best;
}

// The two indices of 0..3 outside the pair, ascending.
std::pair<int, int> OtherTwo(std::pair<int, int> pair)
{
  std::vector<int> rest;
  for (int k = 0; k < 4; ++k)
    if (k != pair.first && k != pair.second)
      rest.push_back(k);
  return {rest[0], rest[1]};
}

// The faces of a junction of five or more, each next to the one it opens least onto, starting from
// the widest pair, then turned so that the narrowest consecutive pair comes first.
std::vector<int> GeneralOrder(const std::vector<std::vector<double>>& table)
{
  const int n = static_cast<int>(table.size());
  const auto angle = [&](int a, int b) {
    return table[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)];
  };
  const auto [first, widest] = WidestPair(table);
  std::vector<int> order{first};
  std::vector<bool> placed(static_cast<std::size_t>(n), false);
  placed[static_cast<std::size_t>(first)] = true;
  int current = first;
  int previous = widest;
  for (int step = 0; step < n - 1; ++step)
  {
    // The nearest face that lies closer to the current face than to the previous one.
    int next = -1;
    double smallest = kNoAngle;
    for (int k = 0; k < n; ++k)
      if (!placed[static_cast<std::size_t>(k)] && k != previous && angle(previous, k) > angle(current, k) &&
          angle(current, k) < smallest)
      {
        smallest = angle(current, k);
        next = k;
      }
    if (next < 0)
    {
      // None does: the unplaced face nearest to the current one, so that every face is placed once.
      for (int k = 0; k < n; ++k)
        if (!placed[static_cast<std::size_t>(k)] && (next < 0 || angle(current, k) < angle(current, next)))
          next = k;
    }
    order.push_back(next);
    placed[static_cast<std::size_t>(next)] = true;
    previous = current;
    current = next;
  }

  // The angle at each position, to the next face; the last closes onto the first.
  int start = 0;
  double narrowest = kNoAngle;
  for (int m = 0; m < n; ++m)
  {
    const double at = angle(order[static_cast<std::size_t>(m)], order[static_cast<std::size_t>((m + 1) % n)]);
    if (at < narrowest)
    {
      narrowest = at;
      start = m;
    }
  }
  std::rotate(order.begin(), order.begin() + start, order.end());
  return order;
}

HRESULT Rebuild(VyrQelStListOfObjects& faces, const std::vector<int>& order)
{
  VyrQelStListOfObjects sorted(faces.GetNumberOf() > 0 ? faces.GetNumberOf() : 1);
  for (const int i : order)
    if (FAILED(sorted.Add(faces[i])))
      return E_OUTOFMEMORY;
  faces = sorted;
  return S_OK;
}

// The sons of the edge, appended to the emptied list.
HRESULT TakeFacesOf(const VyrQelStEdge* edge, VyrQelStListOfObjects& faces)
{
  faces.Reset();
  for (VyrQelStFace* face : VyrQelInflate3DServicesAccess::FacesOf(edge))
    if (FAILED(faces.Add(face)))
      return E_OUTOFMEMORY;
  return S_OK;
}

bool ReplaceIn(VyrQelStListOfObjects& faces, VyrQelStFace* oldFace, VyrQelStFace* newFace)
{
  const int at = faces.Find(oldFace);
  return at >= 0 && SUCCEEDED(faces.Replace(at, newFace));
}
}  // namespace

VyrQelInflate3DJunction::VyrQelInflate3DJunction() : _firstFaces(kFaceRoom), _lastFaces(kFaceRoom) {}

VyrQelInflate3DJunction::~VyrQelInflate3DJunction()
{
  _sides.clear();
  _orientations.clear();
  Reset();
}

HRESULT VyrQelInflate3DJunction::SetEnds(const std::vector<VyrQelStEdge*>& edges,
                                         VyrQelInflate3DVertexRecord* start, VyrQelInflate3DVertexRecord* end)
{
  if (!start || !end)
    return E_INVALIDARG;
  VYR_TRY(SetEdges(edges, start->GetNode(), end->GetNode()));
  SetRecords(start, end);
  return S_OK;
}

HRESULT VyrQelInflate3DJunction::AddSide(VyrQelInflate3DJunctionSide* side)
{
  if (!side)
    return E_INVALIDARG;
  try
  {
    if (_sides.size() == _sides.capacity())
      _sides.reserve(std::max(kFirstSideRoom, 2 * _sides.capacity()));
    _sides.emplace_back(side);
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT VyrQelInflate3DJunction::GetNeighbourSides(const VyrQelInflate3DJunctionSide* side,
                                                   std::array<VyrQelInflate3DJunctionSide*, 2>& neighbours,
                                                   int& count) const
{
  if (!side)
    return E_INVALIDARG;
  if (_sides.capacity() == 0)
    return VYR_FAIL("the junction has no sides");
  count = 0;
  neighbours = {nullptr, nullptr};
  const int n = static_cast<int>(_sides.size());
  if (n == 1)
    return S_OK;
  if (n == 0 || _type == Type::Unclassified)
    return VYR_FAIL("the junction has no sides or no type");
  const auto found =
      std::find_if(_sides.begin(), _sides.end(), [side](const auto& owned) { return owned.get() == side; });
  if (found == _sides.end())
    return VYR_FAIL("the side is not a side of the junction");
  const int at = static_cast<int>(found - _sides.begin());
  const auto sideAt = [this](int i) { return _sides[static_cast<std::size_t>(i)].get(); };

  if (n == 2)
  {
    neighbours[0] = sideAt(1 - at);
    count = 1;
  }
  else if (_type == Type::Tee || _type == Type::ClosedFork)
  {
    // The odd sheet is the middle side: it meets both others, they meet only it.
    if (at == 1)
    {
      neighbours = {sideAt(0), sideAt(2)};
      count = 2;
    }
    else
    {
      neighbours[0] = sideAt(1);
      count = 1;
    }
  }
  else
  {
    neighbours = {sideAt((at + n - 1) % n), sideAt((at + 1) % n)};
    count = 2;
  }
  return S_OK;
}

HRESULT VyrQelInflate3DJunction::ComputeType()
{
  VyrQelStListOfObjects faces(kFaceRoom);
  if (_edges.empty() || !_edges.front() || FAILED(TakeFacesOf(_edges.front(), faces)))
    return S_OK;
  const int n = faces.GetNumberOf();
  if (n == 2)
  {
    double angle = 0.0;
    if (SUCCEEDED(AngleOf(faces, 0, 1, angle)))
      _type = angle > kFlatLow && angle < kFlatHigh ? Type::Smooth : Type::Sharp;
  }
  else if (n == 3)
  {
    std::vector<std::vector<double>> table;
    if (FAILED(AngleTable(faces, table)))
      return S_OK;
    const double angles[3] = {table[0][1], table[0][2], table[1][2]};
    const int flat = static_cast<int>(
        std::count_if(std::begin(angles), std::end(angles), [](double angle) { return angle > kFlatLow; }));
    if (flat == 1)
      _type = Type::Tee;
    else
      _type = angles[0] + angles[1] + angles[2] > VyrPI ? Type::OpenFork : Type::ClosedFork;
  }
  else if (n == 4)
    ComputeFourFaceType();
  else
    _type = Type::Other;
  return S_OK;
}

HRESULT VyrQelInflate3DJunction::ComputeFourFaceType()
{
  VyrQelStListOfObjects faces(kFaceRoom);
  if (_edges.empty() || !_edges.front())
    return E_UNEXPECTED;
  VYR_TRY(TakeFacesOf(_edges.front(), faces));
  if (faces.GetNumberOf() != 4)
    return VYR_FAIL("a four-face junction has not four faces");
  std::vector<std::vector<double>> table;
  VYR_TRY(AngleTable(faces, table));
  const std::pair<int, int> through = FlattestPair(table);
  const auto [k1, k2] = OtherTwo(through);
  const auto angle = [&](int a, int b) {
    return table[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)];
  };
  const double a = angle(through.first, k1);
  const double b = angle(through.first, k2);
  const double c = angle(k1, k2);
  const double d = std::fabs(a - b);
  // The stems of a cross open onto each other across the through sheet; those of a double T do not.
  _type = std::fabs(d - c) > std::max(kCrossAbsolute, kCrossRelative * d) ? Type::Cross : Type::OneSided;
  return S_OK;
}

HRESULT VyrQelInflate3DJunction::CollectFaces()
{
  if (_edges.empty() || _nodes.empty() || !_edges.front())
    return E_UNEXPECTED;
  VYR_TRY(TakeFacesOf(_edges.front(), _firstFaces));
  return SortFaces();
}

HRESULT VyrQelInflate3DJunction::SortFaces()
{
  const int n = _firstFaces.GetNumberOf();
  std::vector<std::vector<double>> table;
  std::vector<int> order;
  switch (_type)
  {
  case Type::Tee:
  case Type::ClosedFork:
  {
    if (n != 3)
      return VYR_FAIL("a tee or closed fork has not three faces");
    VYR_TRY(AngleTable(_firstFaces, table));
    // The widest pair is the through sheet: the stem goes between them.
    const auto [i, j] = WidestPair(table);
    order = {i, 3 - i - j, j};
    break;
  }
  case Type::Cross:
  {
    if (n != 4)
      return VYR_FAIL("a cross has not four faces");
    VYR_TRY(AngleTable(_firstFaces, table));
    const std::pair<int, int> through = WidestPair(table);
    const auto [k1, k2] = OtherTwo(through);
    order = {through.first, k1, through.second, k2};
    break;
  }
  case Type::OneSided:
  {
    if (n != 4)
      return VYR_FAIL("a one-sided junction has not four faces");
    VYR_TRY(AngleTable(_firstFaces, table));
    const std::pair<int, int> through = FlattestPair(table);
    const auto [k1, k2] = OtherTwo(through);
    const bool secondNearer = table[static_cast<std::size_t>(through.first)][static_cast<std::size_t>(k2)] <
                              table[static_cast<std::size_t>(through.first)][static_cast<std::size_t>(k1)];
    order = {through.first, secondNearer ? k2 : k1, secondNearer ? k1 : k2, through.second};
    break;
  }
  case Type::Other:
    if (n < 5)
      return S_OK;
    VYR_TRY(AngleTable(_firstFaces, table));
    order = GeneralOrder(table);
    break;
  default:
    return S_OK;
  }
  return Rebuild(_firstFaces, order);
}

HRESULT VyrQelInflate3DJunction::OrderFaces()
{
  VYR_TRY(SortFaces());
  if (_edges.empty() || !_edges.front())
    return E_UNEXPECTED;
  VyrQelStEdge* first = _edges.front();
  const int n = _firstFaces.GetNumberOf();
  std::vector<std::int32_t> orientations;
  try
  {
    orientations.reserve(static_cast<std::size_t>(n));
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }
  for (int i = 0; i < n; ++i)
  {
    const VyrQelStFace* face = FaceAt(_firstFaces, i);
    if (!face)
      return VYR_FAIL("a junction face is missing");
    orientations.push_back(face->GetOrientation(first));
  }
  _orientations = std::move(orientations);

  // The consecutive pair (the last wrapping to the first) of smallest opening angle.
  _smallestAngle = -1;
  double narrowest = kNoAngle;
  for (int i = 0; n >= 2 && i < n; ++i)
  {
    double angle = 0.0;
    if (SUCCEEDED(AngleOf(_firstFaces, i, (i + 1) % n, angle)) && angle < narrowest)
    {
      narrowest = angle;
      _smallestAngle = i;
    }
  }

  switch (_type)
  {
  case Type::Tee:
  case Type::Sharp:
  case Type::ClosedFork:
  case Type::OneSided:
    return ComputeFacingSides(0, 1);
  case Type::Free:
    return S_OK;
  default:
    if (_smallestAngle < 0)
      return S_OK;  // no two faces to face each other
    return ComputeFacingSides(_smallestAngle, (_smallestAngle + 1) % n);
  }
}

HRESULT VyrQelInflate3DJunction::ComputeFacingSides(int i, int j)
{
  VyrQelStFace* faceI = FaceAt(_firstFaces, i);
  VyrQelStFace* faceJ = FaceAt(_firstFaces, j);
  if (!faceI || !faceJ || _nodes.size() < 2 || _edges.empty())
    return VYR_FAIL("the facing faces or the chain are missing");
  VyrQelStNode* node = _nodes[1];
  VyrQelStEdge* edge = _edges.front();
  const double length = Access::GetEdgeLength(edge);
  if (length <= 0.0)
    return VYR_FAIL("the first edge of the junction has no length");
  const double* at = VyrQelInflate3DServicesAccess::PositionOf(node);
  if (!at)
    return VYR_FAIL("the junction node has no position");

  VyrMathVector inI;
  VyrMathVector inJ;
  VYR_TRY(Access::ComputeInPlaneNormal(node, edge, faceI, inI));
  VYR_TRY(Access::ComputeInPlaneNormal(node, edge, faceJ, inJ));
  const VyrMathVector p(at);
  const VyrMathVector a = p + kProbeStep * length * inI;
  const VyrMathVector b = p + kProbeStep * length * inJ;
  VyrMathVector normalI;
  VyrMathVector normalJ;
  VYR_TRY(Access::ComputeFaceNormal(faceI, normalI));
  VYR_TRY(Access::ComputeFaceNormal(faceJ, normalJ));
  const double h = kProbeHeight * (a - b).Norm();

  // Of the four probe pairs, the closest tells which side of each face looks at the other.
  struct Probe
  {
    std::uint8_t sideI;
    std::uint8_t sideJ;
  };
  std::array<std::uint8_t, 2> chosen{1, 1};
  double closest = -1.0;
  for (const Probe probe : {Probe{1, 1}, Probe{1, 0}, Probe{0, 1}, Probe{0, 0}})
  {
    const VyrMathVector pointI = a + (probe.sideI ? h : -h) * normalI;
    const VyrMathVector pointJ = b + (probe.sideJ ? h : -h) * normalJ;
    const double distance = (pointI - pointJ).SquareNorm();
    if (closest < 0.0 || distance < closest)
    {
      closest = distance;
      chosen = {probe.sideI, probe.sideJ};
    }
  }
  _facing = chosen;
  return S_OK;
}

HRESULT VyrQelInflate3DJunction::ComputeFaces(bool order)
{
  if (_edges.empty() || _nodes.empty() || !_edges.front())
    return E_UNEXPECTED;
  _lastFaces.Reset();
  VYR_TRY(TakeFacesOf(_edges.front(), _firstFaces));
  if (order)
    VYR_TRY(OrderFaces());

  // Follow each first face along the chain, node by node, to the face it reaches on the last edge.
  const bool closed = _start && _start == _end;
  const int edgeCount = static_cast<int>(_edges.size());
  for (int f = 0; f < _firstFaces.GetNumberOf(); ++f)
  {
    VyrQelStFace* face = FaceAt(_firstFaces, f);
    for (int k = 1; k < edgeCount; ++k)
    {
      VyrQelStEdge* const stop[1] = {_edges[static_cast<std::size_t>(k)]};
      VyrQelStListOfObjects fan(kFaceRoom);
      VYR_TRY(Access::GetFan(_nodes[static_cast<std::size_t>(k)], _edges[static_cast<std::size_t>(k - 1)],
                             face, stop, fan));
      const int count = fan.GetNumberOf();
      if (count == 0)
        continue;
      face = FaceAt(fan, count - 1);
      // Back at the start of a closed chain, a walk that stopped short of the last edge takes the
      // latest face that is not one the chain started from. A face on the last edge is kept even
      // when it is a start face too: where the chain turns at its vertex, one face of a sheet can
      // lie on both its first and its last edge.
      if (closed && k == edgeCount - 1 && !face->IsAFather(stop[0]))
      {
        for (int back = count - 1; back >= 0; --back)
          if (!_firstFaces.IsIn(fan[back]))
          {
            face = FaceAt(fan, back);
            break;
          }
      }
    }
    if (FAILED(_lastFaces.Add(face)))
      return E_OUTOFMEMORY;
  }
  return S_OK;
}

bool VyrQelInflate3DJunction::ReplaceFace(VyrQelStFace* oldFace, VyrQelStFace* newFace)
{
  return ReplaceIn(_firstFaces, oldFace, newFace);
}

bool VyrQelInflate3DJunction::ReplaceEndFace(VyrQelStFace* oldFace, VyrQelStFace* newFace)
{
  return ReplaceIn(_lastFaces, oldFace, newFace);
}
