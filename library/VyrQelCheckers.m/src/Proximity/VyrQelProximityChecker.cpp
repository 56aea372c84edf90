/*
 * Lowers the wanted element size at the nodes of a triangle mesh where another triangle or edge
 * lies close, so that a given number of elements fits across the gap. Init builds node, edge and
 * triangle objects and a grid sized from the mesh. Check searches triangles, then edges, puts tiny
 * sizes back to the maximum and, on request, evens out sizes along triangle sides. The sizes live
 * on the node objects, from which GetSizes copies them. Both searches share the grid, so each
 * empties it afterwards. The coordinate and triangle arrays are kept by pointer and must outlive
 * Check.
 */
#include "VyrQelProximityChecker.h"

#include "VyrMallocPtr.h"
#include "VyrMathVector.h"
#include "VyrQelBasicEdge.h"
#include "VyrQelBasicNode.h"
#include "VyrQelBasicTria.h"
#include "VyrQelCheckerServices.h"
#include "VyrQelGrid.h"
#include "VyrQelMath.h"
#include "VyrQelTimer.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>
#include <vector>

namespace
{
constexpr int kMaxGridCells = 0x200000;
constexpr double kSmallSizeRatio = 0.001;
constexpr int kMaxSmoothSweeps = 100;
constexpr double kSmoothStop = 0.01;
constexpr float kSmoothTrigger = 0.99f;

void Print(const char* format, auto... values)
{
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(format, values...);
}

// A triangle's edges for the search: its float box, widened.
void WidenedBox(const float* box, double margin, double out[6])
{
  for (int k = 0; k < 3; ++k)
  {
    out[k] = static_cast<double>(box[k]) - margin;
    out[k + 3] = static_cast<double>(box[k + 3]) + margin;
  }
}

// Whether the shortest segment between the two edges leaves both nearly square (within `angle`
// degrees), as it does across a gap; along a polyline, or round a corner of two polylines, it runs
// along one of them instead.
bool MeetsSquare(const VyrQelBasicEdge& edge, const VyrQelBasicEdge& other, double angle)
{
  const double* a = edge.GetNode1()->GetCoordinates();
  const double* b = edge.GetNode2()->GetCoordinates();
  const double* c = other.GetNode1()->GetCoordinates();
  const double* d = other.GetNode2()->GetCoordinates();
  double onEdge[3];
  double onOther[3];
  VyrQelMath::EdgeEdgeDistance2(a, b, c, d, 1e-6, onEdge, onOther);
  const VyrMathVector across = VyrMathVector(onOther) - VyrMathVector(onEdge);
  // The dot product over the lengths is the cosine of the angle to the edge, which equals the sine
  // of the deviation from square. At 30 degrees the limit is 0.5: collinear pieces with a space
  // between them give 1 and are refused, parallel edges side by side give 0 and pass.
  const double tolerance = std::sin(angle * 3.14159265358979323846 / 180.0);
  for (const VyrMathVector& along : {VyrMathVector(b) - VyrMathVector(a), VyrMathVector(d) - VyrMathVector(c)})
  {
    const double lengths = along.Norm() * across.Norm();
    // A zero length has no direction, so the comparison is skipped instead of dividing by zero.
    if (lengths > 0.0 && std::fabs(along * across) / lengths > tolerance)
      return false;
  }
  return true;
}

double Normalize(double v[3])
{
  const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (length > 0.0)
    for (int k = 0; k < 3; ++k)
      v[k] /= length;
  return length;
}
}  // namespace

VyrQelProximityChecker::VyrQelProximityChecker(double maximalSize, double growthRatio, double angle,
                                               int minNbElements)
    : _MaximalSize(maximalSize), _GrowthRatio(std::max(growthRatio, 1.0)), _Angle(angle),
      _MinNbElements(minNbElements)
{
  // r + r^2 + ... + r^n: how far a node of size s may still be reached by the growth from a gap.
  const double n = _MinNbElements;
  // The closed form divides by r - 1, so a ratio of 1 is handled apart: the sum is then n. For r =
  // 2 and n = 3 the other branch gives (8 - 1) * 2 / 1 = 14, which is 2 + 4 + 8.
  if (_GrowthRatio == 1.0)
    _SizeFactor = n;
  else
    _SizeFactor = (std::exp(n * std::log(_GrowthRatio)) - 1.0) * _GrowthRatio / (_GrowthRatio - 1.0);
}

VyrQelProximityChecker::~VyrQelProximityChecker() = default;

// Edges and sizes may be null; coordinates and triangles may not. The node indices in both tables
// are used directly and must lie between 0 and nbNodes - 1. The node objects are made first
// because the edges and the node normals refer to them.
HRESULT VyrQelProximityChecker::Init(int nbNodes, const double* coordinates, int nbTrias, const int* trias,
                                     int nbEdges, const int* edges, const float* sizes)
{
  if (nbNodes < 1 || nbTrias < 1 || !coordinates || !trias)
    return E_INVALIDARG;
  _Coordinates = coordinates;
  _TriaNodes = trias;
  _EdgeNodes = edges;
  try
  {
    _Nodes.clear();
    _Nodes.reserve(static_cast<std::size_t>(nbNodes));
    for (int i = 0; i < nbNodes; ++i)
    {
      // Incoming sizes are capped: with a maximum of 10, 4 stays 4 and 25 becomes 10.
      const double size = sizes ? std::min(static_cast<double>(sizes[i]), _MaximalSize) : _MaximalSize;
      _Nodes.push_back(std::make_unique<VyrQelBasicNode>(coordinates + 3 * i, size));
    }
    _NbNodes = nbNodes;
    _Edges.clear();
    if (edges)
      for (int e = 0; e < nbEdges; ++e)
        _Edges.push_back(std::make_unique<VyrQelBasicEdge>(_Nodes[static_cast<std::size_t>(edges[2 * e])].get(),
                                                           _Nodes[static_cast<std::size_t>(edges[2 * e + 1])].get()));
    _NbEdges = static_cast<int>(_Edges.size());
    _Trias.clear();
    _Trias.reserve(static_cast<std::size_t>(nbTrias));
    for (int t = 0; t < nbTrias; ++t)
    {
      auto tria = std::make_unique<VyrQelBasicTria>();
      const int* corners = trias + 3 * t;
      tria->Initialize(coordinates + 3 * corners[0], coordinates + 3 * corners[1], coordinates + 3 * corners[2],
                       nullptr, 0);
      double* normal = tria->GetNormal();
      // Scaled to length 1 before it is added, so a large triangle weighs no more than a small one
      // in the node normals.
      Normalize(normal);
      for (int c = 0; c < 3; ++c)
      {
        double* nodeNormal = _Nodes[static_cast<std::size_t>(corners[c])]->GetNormal();
        for (int k = 0; k < 3; ++k)
          nodeNormal[k] += normal[k];
      }
      _Trias.push_back(std::move(tria));
    }
    _NbTrias = nbTrias;
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }
  for (const auto& node : _Nodes)
    Normalize(node->GetNormal());
  return InitGrid();
}

HRESULT VyrQelProximityChecker::GetMeshSizes(double& averageEdge, double& longestEdge, double box[6]) const
{
  averageEdge = 0.0;
  longestEdge = 0.0;
  VyrQelCheckerServices::ResetBox(box);
  if (!_Coordinates || !_TriaNodes)
    return E_FAIL;
  double sum = 0.0;
  // A side between two triangles is measured from both, so it counts twice in the average. A
  // single 3-4-5 triangle gives an average of 4 and a longest edge of 5.
  for (int t = 0; t < _NbTrias; ++t)
    for (int c = 0; c < 3; ++c)
    {
      const double* a = _Coordinates + 3 * _TriaNodes[3 * t + c];
      const double* b = _Coordinates + 3 * _TriaNodes[3 * t + (c + 1) % 3];
      const double length = (VyrMathVector(b) - VyrMathVector(a)).Norm();
      sum += length;
      longestEdge = std::max(longestEdge, length);
    }
  averageEdge = sum / (3.0 * _NbTrias);
  for (int i = 0; i < _NbNodes; ++i)
    VyrQelCheckerServices::UpdateBox(box, _Coordinates + 3 * i, 0.0);
  return S_OK;
}

HRESULT VyrQelProximityChecker::InitGrid()
{
  double average = 0.0;
  double longest = 0.0;
  double box[6];
  VYR_TRY(GetMeshSizes(average, longest, box));
  // The negated comparisons refuse NaN along with zero.
  if (!(average > 0.0) || !(longest > 0.0) || average > longest)
    return VYR_FAIL("the mesh sizes cannot size the grid");
  for (int k = 0; k < 3; ++k)
  {
    // The margin gives even a flat mesh a box with some thickness. With an average edge of 4 and a
    // longest of 5, the box grows by 10 on each side and cells of 8 are asked for.
    box[k] -= 2.0 * longest;
    box[k + 3] += 2.0 * longest;
  }
  double sizes[3] = {2.0 * average, 2.0 * average, 2.0 * average};
  try
  {
    _Grid = std::make_unique<VyrQelGrid>(box, sizes, kMaxGridCells);
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT VyrQelProximityChecker::Check(unsigned char smooth)
{
  Print("\nVyrQelProximityChecker::Check...\n");
  const double start = VyrQelTimer(0);
  HRESULT result = ProximityTrias();
  if (SUCCEEDED(result))
    result = ProximityEdges();
  // Comes before the smoothing, which would otherwise spread a tiny size to the nodes around it.
  if (SUCCEEDED(result))
    result = FilterSmallSizes();
  if (SUCCEEDED(result) && smooth)
    result = Smooth();
  if (FAILED(result))
    return result;
  const double spent = VyrQelTimer(0) - start;
  Print("VyrQelProximityChecker::Check Cpu Check = %lf\n\n", spent);
  if (VyrQelTraceServices::_Perfo)
    VyrQelTraceServices::_Perfo->TraPrint("VyrQelProximityChecker::Check Cpu Check = %lf\n\n", spent);
  return result;
}

double VyrQelProximityChecker::Radius(double size) const
{
  // With growth ratio 1 and 3 elements, a node of size 10 looks 30 away, unless GetDistanceMax is
  // smaller.
  return std::min(GetDistanceMax(), size * _SizeFactor);
}

void VyrQelProximityChecker::Apply(VyrQelBasicNode* node, double distance) const
{
  // Sizes only go down here: for distance 6 and 3 elements a node of size 5 drops to 2, while one
  // of size 1.5 stays. A distance at or beyond GetDistanceMax changes nothing. Distance 0 gives
  // size 0, which FilterSmallSizes later puts back to the maximum.
  const double n = _MinNbElements;
  if (n <= 0.0 || !(GetDistanceMax() > distance) || !(node->GetSize() > distance / n))
    return;
  node->SetSize(static_cast<float>(distance) / static_cast<float>(n));
}

HRESULT VyrQelProximityChecker::ProximityTrias()
{
  if (!_Grid)
    return E_UNEXPECTED;
  Print("  VyrQelProximityChecker::ProximityTrias\n");
  Print("    _NbNodes = %d\n", _NbNodes);
  Print("    _NbTrias = %d\n", _NbTrias);
  // The triangles must all be in the grid before the first node is searched, or near ones would be
  // missed.
  for (const auto& tria : _Trias)
    _Grid->InsertObject(tria.get(), tria->GetBox());
  for (const auto& node : _Nodes)
  {
    double box[6];
    VyrQelCheckerServices::CenteredBox(box, node->GetCoordinates(), Radius(node->GetSize()));
    int count = 0;
    VyrQelBasicTria** found = nullptr;
    _Grid->GetNeighborBasicTrias(box, count, found);
    VyrQelBasicTria* closest = nullptr;
    double distance = DBL_MAX;
    node->GetClosestTria(count, found, _Angle, closest, distance);
    if (closest)
      Apply(node.get(), distance);
  }
  if (!_Grid)
    return VYR_FAIL("the grid went away during the search");
  _Grid->Empty();
  return S_OK;
}

HRESULT VyrQelProximityChecker::ProximityEdges()
{
  if (!_Grid)
    return E_UNEXPECTED;
  Print("  VyrQelProximityChecker::ProximityEdges\n");
  Print("    _NbEdges = %d\n", _NbEdges);
  for (const auto& edge : _Edges)
    _Grid->InsertObject(edge.get(), edge->GetBox());

  // The first pass searches from the end nodes. A node on several edges is searched once per edge,
  // with that edge's direction, and its radius follows the size as already lowered.
  for (const auto& edge : _Edges)
  {
    VyrQelBasicNode* ends[2] = {edge->GetNode1(), edge->GetNode2()};
    if (!ends[0] || !ends[1])
      continue;
    double direction[3];
    for (int k = 0; k < 3; ++k)
      direction[k] = ends[1]->GetCoordinates()[k] - ends[0]->GetCoordinates()[k];
    Normalize(direction);
    for (VyrQelBasicNode* node : ends)
    {
      double box[6];
      VyrQelCheckerServices::CenteredBox(box, node->GetCoordinates(), Radius(node->GetSize()));
      int count = 0;
      VyrQelBasicEdge** found = nullptr;
      _Grid->GetNeighborBasicEdges(box, count, found);
      // Frees the array of pointers at the end of the pass; the edges themselves belong to _Edges.
      const VyrMallocPtr<VyrQelBasicEdge*[]> owned(found);
      VyrQelBasicEdge* closest = nullptr;
      double distance = DBL_MAX;
      node->GetClosestEdge(count, found, _Angle, closest, distance, direction);
      if (closest)
        Apply(node, distance);
    }
  }

  // The second pass measures from the whole edge, for gaps whose nearest point lies between the
  // end nodes.
  for (const auto& edge : _Edges)
  {
    VyrQelBasicNode* ends[2] = {edge->GetNode1(), edge->GetNode2()};
    if (!ends[0] || !ends[1])
      continue;
    // The larger end size decides, so neither end's reach is cut short: sizes 2 and 5 with factor
    // 3 search 15 away, not 6.
    const double radius = std::min(GetDistanceMax(), std::max<double>(ends[0]->GetSize(), ends[1]->GetSize()) * _SizeFactor);
    double box[6];
    WidenedBox(edge->GetBox(), radius, box);
    int count = 0;
    VyrQelBasicEdge** found = nullptr;
    _Grid->GetNeighborBasicEdges(box, count, found);
    const VyrMallocPtr<VyrQelBasicEdge*[]> owned(found);
    // The next pieces of the same polyline are no gap: only an edge met square counts.
    std::vector<VyrQelBasicEdge*> facing;
    for (int i = 0; i < count; ++i)
      if (found[i] && found[i] != edge.get() && MeetsSquare(*edge, *found[i], _Angle))
        facing.push_back(found[i]);
    VyrQelBasicEdge* closest = nullptr;
    double distance = DBL_MAX;
    int end = 0;
    edge->GetClosestEdge(static_cast<int>(facing.size()), facing.data(), closest, distance, end);
    if (closest)
      Apply(ends[end], distance);
  }
  _Grid->Empty();
  return S_OK;
}

HRESULT VyrQelProximityChecker::FilterSmallSizes()
{
  if (_NbNodes == 0)
    return S_OK;
  if (_Nodes.empty())
    return E_FAIL;
  bool reset = false;
  // With a maximum of 50, a size below 0.05 goes up to 50 itself, not to the limit.
  for (const auto& node : _Nodes)
    if (node->GetSize() < kSmallSizeRatio * _MaximalSize)
    {
      node->SetSize(_MaximalSize);
      reset = true;
    }
  if (reset)
    Print("\nVyrQelProximityChecker::FilterSmallSizes !!! WARNING !!! Small size(s) set back to _MaximalSize\n\n");
  return S_OK;
}

HRESULT VyrQelProximityChecker::Smooth()
{
  // Each sweep goes over the triangle sides and lowers the larger of the two sizes in place, so a
  // small size spreads outward through the mesh. The sweeps end when the largest relative drop is
  // under 1 percent, or after 100 of them.
  for (int sweep = 0; sweep < kMaxSmoothSweeps; ++sweep)
  {
    double largestChange = 0.0;
    for (int t = 0; t < _NbTrias; ++t)
      for (int c = 0; c < 3; ++c)
      {
        VyrQelBasicNode* first = _Nodes[static_cast<std::size_t>(_TriaNodes[3 * t + c])].get();
        VyrQelBasicNode* second = _Nodes[static_cast<std::size_t>(_TriaNodes[3 * t + (c + 1) % 3])].get();
        VyrQelBasicNode* small = first->GetSize() <= second->GetSize() ? first : second;
        VyrQelBasicNode* big = small == first ? second : first;
        const float s = small->GetSize();
        const float bigSize = big->GetSize();
        if (!(kSmoothTrigger * bigSize > s))
          continue;
        const double gap = (VyrMathVector(big->GetCoordinates()) - VyrMathVector(small->GetCoordinates())).Norm();
        // The size may grow by the ratio less 1 per unit of distance. From size 1 across a gap of
        // 10 at ratio 1.2 the bound is 3, so 8 becomes 3, a relative change of 0.625. The
        // constructor keeps the ratio at 1 or more, so the bound does not fall below the smaller
        // size.
        const double bound = s + gap * (_GrowthRatio - 1.0);
        if (bigSize > bound)
        {
          big->SetSize(bound);
          largestChange = std::max(largestChange, (bigSize - bound) / bigSize);
        }
      }
    if (largestChange < kSmoothStop)
      break;
  }
  return S_OK;
}

HRESULT VyrQelProximityChecker::GetSizes(float*& sizes)
{
  sizes = nullptr;
  if (_Nodes.empty())
    return VYR_FAIL("the checker has no nodes");
  // The caller owns the array and frees it with delete[]. The values follow the node order given
  // to Init.
  sizes = new (std::nothrow) float[_Nodes.size()];
  if (!sizes)
    return E_OUTOFMEMORY;
  for (std::size_t i = 0; i < _Nodes.size(); ++i)
    sizes[i] = _Nodes[i]->GetSize();
  return S_OK;
}
