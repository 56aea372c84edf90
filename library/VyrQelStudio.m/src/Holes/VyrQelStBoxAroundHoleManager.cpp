// The boxes around holes: the holes of a studio, their washer layers, and one square box per hole
// in its mean plane, turned to follow a straight edge of the face nearby.
#include "VyrQelStBoxAroundHoleManager.h"

#include "VyrIQelRule.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathBox.h"
#include "VyrMathOBB.h"
#include "VyrMathPlane.h"
#include "VyrMathVector.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelList.h"
#include "VyrQelMath.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelRuleFilter.h"
#include "VyrQelRulesSet.h"
#include "VyrQelStHoleBox.h"
#include "VyrQelStHoleLayerTable.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStServices.h"
#include "VyrQelStSpecValues.h"
#include "VyrQelStVisu.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopologyServices.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace
{
constexpr double kRadianToDegree = 57.29577951308232;
constexpr double kNearSquaredFactor = 20.0;  // of the mesh size, on squared box distances
constexpr double kNearFactor = 2.0;          // of the mesh size, beyond the given distance
constexpr double kMinContourFactor = 6.0;    // of the minimum size: shorter holes get no washer
constexpr double kPlanarTolerance = 0.01;
constexpr double kSegmentTolerance = 0.05;
constexpr double kStraightRatio = 0.7;       // of the threshold, on the distance to the centre
constexpr double kLongestRunRatio = 0.2;     // of the contour, for a run to give the direction
constexpr double kUnitTolerance = 1.05;
constexpr int kBoxCorners = 4;
constexpr int kMaxLayers = VyrQelStHoleLayerTable::kMaxLayers;

void Print(const char* text)
{
  VyrQelTraceServices::_Print->TraPrint("%s", text);
}

void Print(const char* format, int value)
{
  VyrQelTraceServices::_Print->TraPrint(format, value);
}

// Collinear within 1.5 degree, either way round.
bool Collinear(double angle)
{
  return angle < 1.5 || (angle > 178.5 && angle < 181.5) || (angle > 358.5 && angle < 361.5);
}

void Normalise(double v[3])
{
  const double n = VyrMathVector(v).Norm();
  if (n > 0.0)
    for (int k = 0; k < 3; ++k)
      v[k] /= n;
}

// The squared distance from `point` to the segment [a, b].
double SegmentGap(const double a[3], const double b[3], const double point[3])
{
  double t = 0.0;
  double u = 0.0;
  double foot[3];
  double squared = 0.0;
  VyrQelMath::ProjectPointOnSegment(a, b, point, kSegmentTolerance, t, u, foot, squared);
  return squared;
}

VyrQelExtIStPartition1D* AsEdge(VyrIQelStPartition* partition)
{
  return partition && partition->GetDimension() == 1 ? dynamic_cast<VyrQelExtIStPartition1D*>(partition) : nullptr;
}

VyrIQelStPartition* FirstSon(VyrIQelStPartition* partition)
{
  unsigned int n = 0;
  VyrIQelStPartition** sons = partition ? partition->GetSons(n) : nullptr;
  return n > 0 && sons ? sons[0] : nullptr;
}
}  // namespace

VyrQelStBoxAroundHoleManager::VyrQelStBoxAroundHoleManager(VyrIQelStudio* studio) : _Studio(studio) {}

VyrQelStBoxAroundHoleManager::~VyrQelStBoxAroundHoleManager()
{
  ReleaseBoxes();
  if (_LayerTable)
  {
    delete[] _LayerTable->LayerCounts;
    delete[] _LayerTable->HoleTags;
    delete[] _LayerTable->LayerHeights;
    delete _LayerTable;
  }
}

void VyrQelStBoxAroundHoleManager::ReleaseBoxes()
{
  for (int i = 0; i < _NbBoxes && _Boxes; ++i)
    if (_Boxes[i])
    {
      delete[] _Boxes[i]->Points;
      delete _Boxes[i];
    }
  delete[] _Boxes;
  _Boxes = nullptr;
  _NbBoxes = 0;
}

VyrQelStHoleBox* VyrQelStBoxAroundHoleManager::GetBox(int i) const
{
  return i >= 0 && i < _NbBoxes && _Boxes ? _Boxes[i] : nullptr;
}

HRESULT VyrQelStBoxAroundHoleManager::GetHoleCenter(const VyrQelStHoleBox* box, double center[3])
{
  if (!box)
    return E_INVALIDARG;
  if (box->NbPoints <= 0 || !box->Points)
    return VYR_FAIL("the hole box has no points");
  center[0] = center[1] = center[2] = 0.0;
  for (int i = 0; i < box->NbPoints; ++i)
    for (int k = 0; k < 3; ++k)
      center[k] += box->Points[i][k] / box->NbPoints;
  return S_OK;
}

// Holes -----------------------------------------------------------------------------------------

HRESULT VyrQelStBoxAroundHoleManager::ComputeListOfHoles(VyrQelStListOfPartitions& holes,
                                                         std::vector<unsigned char>& circular,
                                                         VyrIQelStPartition* face, VyrIQelStPartition* contour)
{
  holes.Reset();
  circular.clear();
  if (!_Studio)
    return VYR_FAIL("the box manager has no studio");
  VyrQelStListOfPartitions candidates(10);
  if (!face && !contour)
    _Studio->GetAllPartitions(candidates);
  else if (face && !contour)
    face->GetFathers(candidates);
  else if (contour)
    candidates.Add(contour);
  if (candidates.GetNumberOf() == 0)
    return VYR_FAIL("there are no candidate hole contours");

  if (!face && !contour)
    if (VyrQelRulesSet* rules = _Studio->GetRulesSet())
    {
      VyrQelList<VyrQelGeometricFeature> features;
      rules->GetGeometricFeatures(features, 1);
      for (int i = 0; i < features.Size(); ++i)
      {
        VyrRawCollint tags;
        VyrRawCollint second;
        if (!features[i] || FAILED(features[i]->GetSupports(tags, second, nullptr, 1)) || tags.Size() != 1)
          continue;
        VyrIQelStPartition* hole = _Studio->GetPartition(static_cast<unsigned int>(tags[1]));
        if (hole && !holes.IsIn(hole))
        {
          holes.Add(hole);
          circular.push_back(1);
        }
      }
    }

  for (VyrIQelStPartition* candidate : candidates)
  {
    if (!candidate || candidate->GetDimension() != 1 || holes.IsIn(candidate))
      continue;
    bool free = false;
    bool round = false;
    if (!VyrQelExtIStPartition1D::IsHoleContour(candidate, free, round, nullptr, nullptr, nullptr))
      continue;
    if (candidate->GetNumberOfSons() != 1)
    {
      Print(" Invalid hole tag : %d \n", static_cast<int>(candidate->GetTag()));
      continue;
    }
    holes.Add(candidate);
    circular.push_back(round ? 1 : 0);
  }
  return S_OK;
}

// Layers ----------------------------------------------------------------------------------------

HRESULT VyrQelStBoxAroundHoleManager::Initialize(int mode)
{
  if (!_Studio)
    return VYR_FAIL("the box manager has no studio");
  VyrQelStListOfPartitions holes(10);
  std::vector<unsigned char> circular;
  ComputeListOfHoles(holes, circular, nullptr, nullptr);
  const int n = holes.GetNumberOf();
  if (n == 0)
    return S_OK;
  auto* table = new (std::nothrow) VyrQelStHoleLayerTable();
  if (!table)
    return E_OUTOFMEMORY;
  table->LayerCounts = new (std::nothrow) int[static_cast<std::size_t>(n)]();
  table->HoleTags = new (std::nothrow) unsigned int[static_cast<std::size_t>(n)]();
  table->LayerHeights = new (std::nothrow) double[static_cast<std::size_t>(n)][kMaxLayers]();
  _LayerTable = table;
  if (!table->LayerCounts || !table->HoleTags || !table->LayerHeights)
    return E_OUTOFMEMORY;
  table->NbHoles = n;
  for (int i = 0; i < n; ++i)
    table->HoleTags[i] = holes[i]->GetTag();

  if (mode == 1)
  {
    for (int i = 0; i < n; ++i)
    {
      VyrIQelStSpec* spec = holes[i]->GetActiveSpec();
      if (!spec)
        continue;
      std::vector<double> heights;
      VyrQelStSpecValues::ReadDoubles(spec, "SizeLayers", heights);
      // A washer has at most three layers: the further values are not kept.
      const int count = std::min(static_cast<int>(heights.size()), kMaxLayers);
      table->LayerCounts[i] = count;
      for (int k = 0; k < count; ++k)
        table->LayerHeights[i][k] = heights[static_cast<std::size_t>(k)];
    }
    return S_OK;
  }
  if (mode != 2)
    return S_OK;

  VyrQelRulesSet* rules = _Studio->GetRulesSet();
  if (!rules)
    return VYR_FAIL("the studio has no rules set");
  const double minSize = _Studio->GetMinMeshSize(1);
  VyrQelList<VyrQelGeometricFeature> features;
  rules->GetGeometricFeatures(features, 1);
  VyrQelList<VyrIQelRule> washerRules;
  VyrQelRuleFilter filter;
  filter.Component = "Mesh";
  filter.Type = "VyrQelStMeshAroundHoleRule";
  rules->GetRules(washerRules, filter);
  static const char* const heightNames[kMaxLayers] = {"Heigth1", "Heigth2", "Heigth3"};

  for (int f = 0; f < features.Size(); ++f)
  {
    VyrQelGeometricFeature* feature = features[f];
    if (!feature)
      continue;
    for (int r = 0; r < washerRules.Size(); ++r)
    {
      VyrIQelRule* rule = washerRules[r];
      VyrQelFeatureSelection* selection = nullptr;
      if (rule)
        rule->GetSelection(selection);
      VyrRawCollint tags;
      VyrRawCollint second;
      if (!selection || FAILED(feature->GetSupports(tags, second, nullptr, 1)) || tags.Size() != 1)
        return VYR_FAIL("a hole feature has no selection or not one support");
      const int index = table->FindHoleInd(static_cast<unsigned int>(tags[1]));
      if (index < 0)
      {
        VyrQelTraceServices::_Print->TraPrint("nbhole detected : %d, indice found : %d \n", n, -1);
        continue;
      }
      VyrIQelStPartition* hole = _Studio->GetPartition(static_cast<unsigned int>(tags[1]));
      if (!feature->IsInScope(selection) || !hole)
        continue;
      int rows = 0;
      if (FAILED(rule->GetParameter("NbRows", 1, &rows)))
        continue;
      double length = 0.0;
      VyrQelStServices::ComputeLength(hole, length);
      if (!VyrQelTopologyServices::IsEligibleForWasher(feature, hole, rows) || length <= kMinContourFactor * minSize)
      {
        table->LayerCounts[index] = 0;
        for (double& height : table->LayerHeights[index])
          height = 0.0;
        break;
      }
      // The layers are counted where they come in: a washer keeps at most three.
      rows = std::clamp(rows, 0, kMaxLayers);
      double heights[kMaxLayers] = {};
      bool readable = true;
      for (int k = 0; k < kMaxLayers && rows != 0; ++k)
      {
        int values = 0;
        if (SUCCEEDED(rule->GetNumberOfValues(heightNames[k], values)) && values > 0 &&
            FAILED(rule->GetParameter(heightNames[k], 1, &heights[k])))
          readable = false;
      }
      if (!readable)
        continue;
      double sum = 0.0;
      for (int k = 0; k < rows; ++k)
        sum += heights[k];
      if (rows > 1 && (!hole->IsCircularContour() || !hole->IsOnPlanarSupportAroundHoleContour(-1, sum, kPlanarTolerance)))
      {
        rows = 1;
        heights[1] = heights[2] = 0.0;
      }
      table->LayerCounts[index] = rows;
      for (int k = 0; k < kMaxLayers; ++k)
        table->LayerHeights[index][k] = heights[k];
      break;
    }
  }
  return S_OK;
}

// Geometry of a hole ------------------------------------------------------------------------------

HRESULT VyrQelStBoxAroundHoleManager::ComputePointsOfTessCurv(VyrIQelStPartition* partition, int& count,
                                                              double*& coordinates)
{
  count = 0;
  coordinates = nullptr;
  VyrQelExtIStPartition1D* edge = AsEdge(partition);
  VyrQelTessCurve* curve = edge ? edge->GetCurve() : nullptr;
  if (!curve)
    return VYR_FAIL("the partition is not an edge with a curve");
  double* compacted = nullptr;
  const int n = curve->GetCompactedCoordinates(compacted, nullptr);
  if (!compacted)
    return E_OUTOFMEMORY;
  coordinates = compacted;
  count = n;
  return S_OK;
}

HRESULT VyrQelStBoxAroundHoleManager::ComputeGlobalBoxSize(VyrIQelStPartition* hole, double diameter,
                                                           double& globalSize, double& washerSize)
{
  if (!_Studio || !hole || !_LayerTable)
    return VYR_FAIL("the box manager has no studio or layer table, or no hole is given");
  const int index = _LayerTable->FindHoleInd(hole->GetTag());
  if (index < 0)
    return VYR_FAIL("the hole is not in the layer table");
  double layers = 0.0;
  for (int k = 0; k < std::min(_LayerTable->LayerCounts[index], kMaxLayers); ++k)
    layers += _LayerTable->LayerHeights[index][k];
  washerSize = diameter + 2.0 * layers;
  globalSize = diameter + 2.0 * _Studio->GetMeshSize() + 2.0 * layers;
  return S_OK;
}

HRESULT VyrQelStBoxAroundHoleManager::ComputeConstraintProximity(double distance, VyrIQelStPartition* hole,
                                                                 VyrQelStListOfPartitions& constraints)
{
  if (!hole)
    return E_INVALIDARG;
  VyrMathBox holeBox;
  if (const HRESULT boxed = hole->ComputeBox(holeBox); FAILED(boxed))
  {
    Print("    Failed VyrQelStBoxAroundHoleManager::ComputeConstraintProximity::ComputeBox \n");
    return boxed;
  }
  VyrIQelStPartition* face = FirstSon(hole);
  if (!face)
    return VYR_FAIL("the hole has no face");
  unsigned int n = 0;
  VyrIQelStPartition** fathers = face->GetFathers(n);
  if (n == 0 || !fathers)
    return VYR_FAIL("the hole's face has no bounding edges");
  const double meshSize = _Studio ? _Studio->GetMeshSize() : 0.0;
  for (unsigned int i = 0; i < n; ++i)
  {
    VyrIQelStPartition* candidate = fathers[i];
    if (!candidate)
      return VYR_FAIL("a bounding edge of the hole's face is missing");
    bool free = false;
    bool round = false;
    if (candidate == hole ||
        (candidate->GetDimension() == 1 &&
         VyrQelExtIStPartition1D::IsHoleContour(candidate, free, round, nullptr, nullptr, nullptr)))
      continue;
    VyrMathBox box;
    if (const HRESULT boxed = candidate->ComputeBox(box); FAILED(boxed))
    {
      Print("    Failed VyrQelStBoxAroundHoleManager::ComputeConstraintProximity::ComputeBox \n");
      return boxed;
    }
    const double squared = holeBox.SquareDistanceTo(box);
    const bool near = distance == 0.0 ? squared <= kNearSquaredFactor * meshSize
                      : distance > 0.0 ? std::sqrt(squared) <= kNearFactor * meshSize + distance
                                       : false;
    if (near)
      constraints.Add(candidate);
  }
  if (_Mode == 1)
    VyrQelTraceServices::_Print->TraPrint("\n    ---> Number of candidate's constraints : %d \n \n",
                                          constraints.GetNumberOf());
  return S_OK;
}

double VyrQelStBoxAroundHoleManager::ComputeAngle(const double u[3], const double v[3])
{
  const double nu = VyrMathVector(u).Norm();
  const double nv = VyrMathVector(v).Norm();
  if (nu == 0.0 || nv == 0.0)
    return DBL_MAX;
  double c = (u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) / (nu * nv);
  c = std::max(-1.0, std::min(1.0, c));
  return std::acos(c) * kRadianToDegree;
}

HRESULT VyrQelStBoxAroundHoleManager::FindStraigthPortionOnPartition(VyrIQelStPartition* partition,
                                                                     const double center[3], double direction[3],
                                                                     double& portionLength, bool& found,
                                                                     double& partitionLength, double threshold)
{
  if (!partition)
    return E_INVALIDARG;
  direction[0] = direction[1] = direction[2] = 0.0;
  portionLength = 0.0;
  found = false;
  partitionLength = 0.0;
  int n = 0;
  double* xyz = nullptr;
  if (const HRESULT read = ComputePointsOfTessCurv(partition, n, xyz); FAILED(read))
  {
    VyrQelTraceServices::_Print->TraPrint(
        "    Failed VyrQelStBoxAroundHoleManager::FindStraigthPortionOnPartition::ComputePointsOfTessCurv : %d \n",
        static_cast<int>(read));
    return read;
  }
  const std::unique_ptr<double[]> owned(xyz);
  if (n < 2)
    return S_OK;
  const auto point = [xyz](int i) { return xyz + 3 * i; };
  const double* a = point(0);
  double d[3] = {point(1)[0] - a[0], point(1)[1] - a[1], point(1)[2] - a[2]};
  partitionLength += VyrMathVector(d).Norm();
  const auto setDirection = [&]() {
    for (int k = 0; k < 3; ++k)
      direction[k] = d[k];
    Normalise(direction);
  };
  if (threshold == 0.0)
    setDirection();
  if (n == 2)
  {
    if (VyrMathVector(d).Norm() > threshold || threshold == 0.0)
    {
      found = true;
      portionLength = VyrMathVector(d).Norm();
      setDirection();
    }
    return S_OK;
  }

  double reference = threshold == 0.0 ? 1.0 : SegmentGap(a, point(1), center);
  portionLength = VyrMathVector(d).Norm();
  double run = VyrMathVector(d).Norm();
  double best = run;
  const double* previous = point(1);
  VyrIQelStPartition* son = FirstSon(partition);
  for (int i = 2; i < n; ++i)
  {
    const double* p = point(i);
    if (_Mode == 1)
    {
      if (!_Studio || !son || !son->GetWorkPoint())
        return VYR_FAIL("there is no studio, face or work point to show the portion on");
      const double* shown[4] = {a, point(1), previous, p};
      for (int k = 0; k < 4; ++k)
        ShowPoint(partition, shown[k], 245 + k);
    }
    const double step[3] = {p[0] - previous[0], p[1] - previous[1], p[2] - previous[2]};
    partitionLength += VyrMathVector(step).Norm();
    const double angle = std::fabs(ComputeAngle(step, d));
    if (_Mode == 1)
      VyrQelTraceServices::_Print->TraPrint(" L'angle est de : %f \n", angle);
    const bool last = i + 1 == n;
    if (Collinear(angle))
    {
      run += VyrMathVector(step).Norm();
      const double gap = threshold != 0.0 ? SegmentGap(a, p, center) : 0.0;
      if (gap <= reference || last)
      {
        if (threshold == 0.0)
        {
          if (run > best)
          {
            best = run;
            portionLength = run;
            setDirection();
          }
        }
        else
        {
          reference = gap;
          if (run > threshold && std::sqrt(gap) < kStraightRatio * threshold)
          {
            portionLength = run;
            setDirection();
            found = true;
            return S_OK;
          }
        }
      }
      previous = p;
      continue;
    }
    // A corner ends the run.
    if (threshold != 0.0)
    {
      const double gap = SegmentGap(a, previous, center);
      if (gap > reference)
        break;
      reference = gap;
      if (run > threshold && std::sqrt(gap) < kStraightRatio * threshold)
      {
        portionLength = run;
        setDirection();
        found = true;
        return S_OK;
      }
    }
    else if (run > best)
    {
      best = run;
      portionLength = run;
      setDirection();
    }
    if (!last)
    {
      a = previous;
      for (int k = 0; k < 3; ++k)
        d[k] = p[k] - previous[k];
      run = VyrMathVector(d).Norm();
      previous = p;
    }
  }
  return S_OK;
}

HRESULT VyrQelStBoxAroundHoleManager::ComputeDirectionNotCircularHole(VyrIQelStPartition* hole, double direction[3],
                                                                      double& size)
{
  direction[0] = direction[1] = direction[2] = 0.0;
  size = 0.0;
  if (!hole)
    return E_INVALIDARG;
  double run = 0.0;
  double contour = 0.0;
  bool found = false;
  const double origin[3] = {0.0, 0.0, 0.0};
  if (const HRESULT searched = FindStraigthPortionOnPartition(hole, origin, direction, run, found, contour, 0.0);
      FAILED(searched))
  {
    Print("    Failed VyrQelStBoxAroundHoleManager::ComputeDirectionNotCircularHole::FindStraigthPortionOnPartition \n");
    return searched;
  }
  if (_Mode == 1)
    VyrQelTraceServices::_Print->TraPrint("length portion : %f , length partition : %f ( %f ) \n", run, contour,
                                          contour > 0.0 ? run / contour : 0.0);
  if (run > kLongestRunRatio * contour)
    return S_OK;
  int n = 0;
  double* xyz = nullptr;
  if (const HRESULT read = ComputePointsOfTessCurv(hole, n, xyz); FAILED(read))
  {
    Print("    Failed VyrQelStBoxAroundHoleManager::ComputeDirectionNotCircularHole::ComputePointsOfTessCurv \n");
    return read;
  }
  const std::unique_ptr<double[]> owned(xyz);
  const VyrMathOBB box(n, xyz);
  box.GetAxis(2).GetCoord(direction);
  for (int i = 0; i < 3; ++i)
  {
    double axis[3];
    box.GetAxis(i).GetCoord(axis);
    size = std::max(size, VyrMathVector(axis).Norm());
  }
  return S_OK;
}

HRESULT VyrQelStBoxAroundHoleManager::ComputeBoxPoints(double size, const double center[3], const double d1[3],
                                                       const double d2[3], const double normal[3], int& pointCount,
                                                       double (*&points)[3])
{
  delete[] points;
  points = new (std::nothrow) double[kBoxCorners][3];
  pointCount = 0;
  if (!points)
    return E_OUTOFMEMORY;
  double u[3] = {d1[0], d1[1], d1[2]};
  double v[3] = {d2[0], d2[1], d2[2]};
  if (VyrMathVector(u).Norm() > kUnitTolerance)
    Normalise(u);
  if (VyrMathVector(v).Norm() > kUnitTolerance)
    Normalise(v);
  const double half = size / 2.0;
  const double signs[kBoxCorners][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (int i = 0; i < kBoxCorners; ++i)
  {
    double corner[3];
    for (int k = 0; k < 3; ++k)
      corner[k] = center[k] + (signs[i][0] * u[k] + signs[i][1] * v[k]) * half;
    if (VyrQelMath::ProjectPointOnPlane(corner, center, normal, points[i]) != 0)
      return VYR_FAIL("a box corner cannot be projected on the hole's plane");
  }
  pointCount = kBoxCorners;
  return S_OK;
}

HRESULT VyrQelStBoxAroundHoleManager::ComputeGlobalBoxPoints(double size, int count, const double* coordinates,
                                                             const double center[3], const double direction[3],
                                                             double normal[3], int& pointCount, double (*&points)[3],
                                                             int& noDirection)
{
  VyrMathPlane plane;
  double mean[3];
  if (const HRESULT planed = VyrQelMath::ComputeMeanPlane(count, coordinates, mean, plane, nullptr); FAILED(planed))
  {
    Print("    Failed VyrQelStBoxAroundHoleManager::ComputeGlobalBoxPoints::VyrQelMath::ComputeMeanPlane \n");
    return planed;
  }
  plane.GetNormal().GetCoord(normal);
  double first[3];
  double second[3];
  if (VyrMathVector(direction).Norm() == 0.0)
  {
    VyrMathVector u;
    VyrMathVector v;
    plane.GetDirections(u, v);
    u.GetCoord(first);
    v.GetCoord(second);
    ++noDirection;
  }
  else
  {
    for (int k = 0; k < 3; ++k)
      first[k] = direction[k];
    second[0] = normal[1] * direction[2] - normal[2] * direction[1];
    second[1] = normal[2] * direction[0] - normal[0] * direction[2];
    second[2] = normal[0] * direction[1] - normal[1] * direction[0];
  }
  if (_Mode == 1)
    VyrQelTraceServices::_Print->TraPrint("\n               ---> Directions : Second direction ( %f %f %f ) \n \n",
                                          second[0], second[1], second[2]);
  return ComputeBoxPoints(size, center, first, second, normal, pointCount, points);
}

HRESULT VyrQelStBoxAroundHoleManager::ShowPoint(VyrIQelStPartition* hole, const double point[3], int colour)
{
  VyrIQelStPartition* son = FirstSon(hole);
  VyrQelPointOnSupport* work = son ? son->GetWorkPoint() : nullptr;
  if (!_Studio || !work)
    return E_FAIL;
  if (VyrQelStVisu* visu = _Studio->GetVisu())
  {
    work->SetCoordinates(point);
    visu->ShowEntityColoured(work, colour);
  }
  return S_OK;
}

// Boxes -----------------------------------------------------------------------------------------

HRESULT VyrQelStBoxAroundHoleManager::Compute(VyrIQelStPartition* face, VyrIQelStPartition* contour)
{
  if (face && contour)
    _Mode = 1;
  else if (face)
    _Mode = 2;
  VyrQelStListOfPartitions holes(10);
  std::vector<unsigned char> circular;
  if (FAILED(ComputeListOfHoles(holes, circular, face, contour)))
  {
    Print(" Failed VyrQelStBoxAroundHoleManager::Compute::ComputeListOfHoles \n");
    return VYR_FAIL("the holes cannot be listed");
  }
  // A second run builds its boxes anew: the array is sized for this run's holes only.
  ReleaseBoxes();
  const int n = holes.GetNumberOf();
  if (n == 0)
    return S_OK;
  _Boxes = new (std::nothrow) VyrQelStHoleBox*[static_cast<std::size_t>(n)]();
  if (!_Boxes)
    return E_OUTOFMEMORY;

  for (int i = 0; i < n; ++i)
  {
    VyrIQelStPartition* hole = holes[i];
    if (!hole)
      return VYR_FAIL("the list of holes holds a null hole");
    const int tag = static_cast<int>(hole->GetTag());
    int count = 0;
    double* xyz = nullptr;
    if (FAILED(ComputePointsOfTessCurv(hole, count, xyz)))
    {
      Print(" Failed VyrQelStBoxAroundHoleManager::Compute::ComputePointsOfTessCurv holepart : %d \n", tag);
      continue;
    }
    const std::unique_ptr<double[]> owned(xyz);
    double center[3];
    if (FAILED(VyrQelMath::Barycenter(count, xyz, center)))
    {
      Print("    Failed VyrQelStBoxAroundHoleManager::ComputeCenterAndDiameter::Barycenter \n");
      Print(" Failed VyrQelStBoxAroundHoleManager::Compute::ComputeCenterAndDiameter holepart : %d \n", tag);
      continue;
    }
    const double diameter = VyrQelMath::Diameter(count, xyz);
    double globalSize = 0.0;
    double washerSize = 0.0;
    if (FAILED(ComputeGlobalBoxSize(hole, diameter, globalSize, washerSize)))
    {
      Print(" Failed VyrQelStBoxAroundHoleManager::Compute::ComputeGlobalBoxSize holepart : %d \n", tag);
      continue;
    }
    VyrQelStListOfPartitions constraints(10);
    if (FAILED(ComputeConstraintProximity(0.0, hole, constraints)))
    {
      Print(" Failed VyrQelStBoxAroundHoleManager::Compute::ComputeConstraintProximity holepart : %d \n", tag);
      continue;
    }

    // A straight edge of the face nearby turns the box.
    double direction[3] = {0.0, 0.0, 0.0};
    bool skipped = false;
    if (circular[static_cast<std::size_t>(i)] && constraints.GetNumberOf() > 0)
    {
      for (VyrIQelStPartition* constraint : constraints)
      {
        double found[3];
        double run = 0.0;
        double length = 0.0;
        bool straight = false;
        if (FAILED(FindStraigthPortionOnPartition(constraint, center, found, run, straight, length, globalSize)))
        {
          Print("    Failed VyrQelStBoxAroundHoleManager::ComputeDirectionByFiltering::FindStraigthPortionOnPartition \n");
          Print(" Failed VyrQelStBoxAroundHoleManager::Compute::ComputeDirectionByFiltering holepart : %d \n", tag);
          skipped = true;
          break;
        }
        if (!straight)
          continue;
        for (int k = 0; k < 3; ++k)
          direction[k] = found[k];
        Normalise(direction);
        if (_Mode == 1)
        {
          if (VyrQelStVisu* visu = _Studio->GetVisu())
            visu->ShowEntityColoured(constraint, 247);
          VyrQelTraceServices::_Print->TraPrint(
              "\n               ---> Directions : Constraint direction ( %f %f %f ) \n", direction[0], direction[1],
              direction[2]);
        }
        break;
      }
    }
    else if (constraints.GetNumberOf() > 0)
    {
      double size = 0.0;
      if (FAILED(ComputeDirectionNotCircularHole(hole, direction, size)))
      {
        Print(" Failed VyrQelStBoxAroundHoleManager::Compute::ComputeDirectionNotCircularHole holepart : %d \n", tag);
        skipped = true;
      }
    }
    if (skipped)
      continue;

    double normal[3];
    int pointCount = 0;
    double(*points)[3] = nullptr;
    int noDirection = 0;
    if (FAILED(ComputeGlobalBoxPoints(globalSize, count, xyz, center, direction, normal, pointCount, points,
                                      noDirection)))
    {
      delete[] points;
      Print(" Failed VyrQelStBoxAroundHoleManager::Compute::ComputeGlobalBoxPoints holepart : %d \n", tag);
      continue;
    }
    VyrIQelStPartition* holder = face ? face : FirstSon(hole);
    if (!holder)
    {
      delete[] points;
      Print(" Failed VyrQelStBoxAroundHoleManager::Compute holepart got 0 or no sons \n");
      continue;
    }
    auto* box = new (std::nothrow) VyrQelStHoleBox();
    if (!box)
    {
      delete[] points;
      return E_OUTOFMEMORY;
    }
    box->Face = holder;
    box->Hole = hole;
    box->Circular = circular[static_cast<std::size_t>(i)];
    box->GlobalSize = globalSize;
    box->WasherSize = washerSize;
    box->NbPoints = pointCount;
    for (int k = 0; k < 3; ++k)
      box->Normal[k] = normal[k];
    box->Points = points;
    box->State = noDirection == 0 ? VyrQelStHoleBoxNotAdjusted : VyrQelStHoleBoxInvalid;
    _Boxes[_NbBoxes++] = box;
  }

  struct Stage
  {
    HRESULT (VyrQelStBoxAroundHoleManager::*run)();
    const char* failure;
  };
  const Stage stages[] = {
      {&VyrQelStBoxAroundHoleManager::ComputeIntersection, " Failed VyrQelStBoxAroundHoleManager::Compute::ComputeIntersection \n"},
      {&VyrQelStBoxAroundHoleManager::ProcessIntersection, " Failed VyrQelStBoxAroundHoleManager::Compute::ProcessIntersection \n"},
      {&VyrQelStBoxAroundHoleManager::ComputeBoxProximities,
       " Failed VyrQelStBoxAroundHoleManager::Compute::ComputeBoxProximities \n"},
      {&VyrQelStBoxAroundHoleManager::ComputeBoxAdjustement,
       " Failed VyrQelStBoxAroundHoleManager::Compute::ComputeBoxAdjustement \n"},
  };
  for (const Stage& stage : stages)
    if (const HRESULT result = (this->*stage.run)(); FAILED(result))
    {
      Print(stage.failure);
      return result;
    }
  return S_OK;
}
