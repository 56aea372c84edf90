// Distances from points to CAD curves, edges, surfaces and vertices and between curves, the box of the support and the genus of a set of faces.
#include "VyrQelTessSupport.h"

#include "VyrMathBox.h"
#include "VyrMathPoint.h"
#include "VyrMathTransformation.h"
#include "VyrQelPath.h"
#include "VyrQelUV.h"
#include "VyrSurLimits.h"
#include "VyrSurParam.h"
#include "VyrSurface.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessTriangle.h"
#include "VyrVertex.h"
#include "VyrCell.h"
#include "VyrCrvLimits.h"
#include "VyrCrvParam.h"
#include "VyrCurve.h"
#include "VyrEdge.h"
#include "VyrGeoFactory.h"
#include "VyrIPvqDistancePointBody.h"
#include "VyrListPtrVyrCell.h"
#include "VyrMathVector.h"
#include "VyrPvqDistanceMinCrvCrv.h"
#include "VyrPvqDistanceMinPtCrv.h"
#include "VyrPvqDistanceMinPtSur.h"
#include "VyrQelTraceServices.h"
#include "VyrQelWdnServices.h"
#include "VyrTrace.h"
#include "WdnTkCompatCtx.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace
{
// The distance that stands for "not computed": ClearResult writes it, and DistancePointEdge passes
// it as the maximum when the caller gives no usable tolerance.
constexpr double kLargest = std::numeric_limits<double>::max();
// Start of the box search in double. It exceeds every finite float, so the first node or curve
// point met replaces it on both sides.
constexpr double kFar = 1e50;
// Beyond every float: the start of a search for extremes in single precision.
constexpr float kFloatFar = std::numeric_limits<float>::infinity();
// A tolerance below this counts as no tolerance in DistancePointEdge.
constexpr double kEpsilon = 2.220446049250313e-16;
constexpr double kAgreement = 1e-6;  // the modeller's distance and ours may differ by this much unnoticed

// The switch and the two counters are shared by all supports in the process. Relaxed ordering is
// enough because no other data is published through them; each is read and written on its own.
std::atomic<bool> keptAnswersChecked{false};
std::atomic<long> keptAnswerChecks{0};
std::atomic<long> keptAnswerMismatches{0};

// In checking mode, counts a kept answer compared with the fresh one; true when they differ.
bool KeptDiffers(bool differs)
{
  // The comparison is counted whether or not it differs, so the mismatches can be read against the
  // number of checks made.
  keptAnswerChecks.fetch_add(1, std::memory_order_relaxed);
  if (differs)
    keptAnswerMismatches.fetch_add(1, std::memory_order_relaxed);
  return differs;
}

// Gives null when tracing is absent or inactive, so callers test the result once and build no
// message otherwise.
VyrTrace* Print()
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  return print && print->IsActive() ? print : nullptr;
}

// The outputs as every distance sets them on entry and keeps them when it fails; a missing point
// array is left alone.
void ClearResult(double closest[3], double& distance)
{
  if (closest)
    closest[0] = closest[1] = closest[2] = 0.0;
  // The largest double rather than zero, so that a failed call cannot pass for a point lying
  // exactly on the object.
  distance = kLargest;
}

// A point of the global frame in the body's: by the inverse of the path's placement, else by the
// support's inverse transformation.
VyrMathPoint ToBodyFrame(const VyrMathPoint& point, const VyrQelPath* path, const VyrMathTransformation* inverse)
{
  const double global[3] = {point[0], point[1], point[2]};
  // Starts as a copy of the input, so without a path and without an inverse the point comes back
  // unchanged. A path takes precedence: the support's inverse is not applied on top of it.
  double local[3] = {global[0], global[1], global[2]};
  if (path)
    path->GetTransformation().Inverse().ApplyToPoint(global, local);
  else if (inverse)
    inverse->ApplyToPoint(global, local);
  return VyrMathPoint(local);
}

// And back: by the path's placement, else by the support's transformation.
void ToGlobalFrame(const double local[3], const VyrQelPath* path, const VyrMathTransformation* transformation,
                   double global[3])
{
  // The copy is the result when neither a path nor a transformation is given. This choice must
  // mirror ToBodyFrame: a point brought in by the path has to go back out by the same path.
  for (int k = 0; k < 3; ++k)
    global[k] = local[k];
  if (path)
    path->GetTransformation().ApplyToPoint(local, global);
  else if (transformation)
    transformation->ApplyToPoint(local, global);
}

double DistanceBetween(const VyrMathPoint& point, const double xyz[3]) { return point.DistanceTo(xyz); }

// Runs a minimum-distance operator under the support's configuration. A failed run, an error the
// modeller raises during it or a run that finds nothing releases the operator and gives false.
bool RunOperator(VyrPvqDistanceMin& distanceOperator, VyrSoftwareConfiguration* configuration)
{
  // Stays in force until the function returns, so the run, the test of its result and the release
  // on failure all happen under this configuration.
  WdnTkCompatCtx context(configuration);
  int result = 1;
  try
  {
    result = distanceOperator.Run();
  }
  catch (...)
  {
    // An exception becomes an ordinary failure code here, so it does not leave this function and
    // the operator is still released below.
    result = 1;
  }
  if (result != 0 || !distanceOperator.IsFound())
  {
    // Ownership depends on the answer: after false the operator is already released and the caller
    // must not touch it, after true the caller reads the results and then releases it.
    distanceOperator.Release();
    return false;
  }
  return true;
}
}  // namespace

// Needs no operator: the vertex is moved out into the global frame and measured there, whereas the
// curve, edge and surface distances bring the point into the body's frame.
HRESULT VyrQelTessSupport::DistancePointVertex(const VyrMathPoint& point, VyrVertex* vertex, VyrQelPath* path,
                                               double closest[3], double& distance) const
{
  // Done before the arguments are tested, so even a call refused for a null vertex leaves defined
  // outputs.
  ClearResult(closest, distance);
  if (!vertex || !closest)
    return E_INVALIDARG;
  double xyz[3];
  if (!vertex->GetPoint(xyz))
    return VYR_FAIL("the vertex has no point");
  // Into the global frame by the path's placement, or by the support's own.
  const VyrMathTransformation* placement = path ? &path->GetTransformation() : _transformation;
  // Without any placement the vertex's own coordinates are taken as global ones.
  double global[3] = {xyz[0], xyz[1], xyz[2]};
  if (placement)
    placement->ApplyToPoint(xyz, global);
  for (int k = 0; k < 3; ++k)
    closest[k] = global[k];
  distance = (VyrMathVector(global) - VyrMathVector(point[0], point[1], point[2])).Norm();
  return S_OK;
}

// Searches in the curve's frame, then evaluates the curve at the parameter found and moves that
// point back to the global frame. The closest point and the distance returned are both derived
// from that evaluation, not from the operator's own figures.
HRESULT VyrQelTessSupport::DistancePointCurve(const VyrMathPoint& point, VyrEdge* edge, VyrQelPath* path,
                                              double closest[3], double& distance, double* option,
                                              VyrCrvParam* initial, VyrCrvLimits* limits, double* parameter) const
{
  ClearResult(closest, distance);
  if (!closest || !edge)
    return E_INVALIDARG;
  VyrCurve* curve = edge->GetCurve();
  if (!curve || !curve->GetFactory())
    return VYR_FAIL("the edge has no curve or geometry factory");
  const VyrMathPoint local = ToBodyFrame(point, path, _inverse);
  VyrPvqDistanceMinPtCrv* distanceOperator = VyrPvqCreateDistanceMin(curve->GetFactory(), _configuration, local, curve);
  if (!distanceOperator)
    return VYR_FAIL("no distance operator for the curve");
  // Option, limits and starting parameter are each optional, and have to be set before the run to
  // have a part in it.
  if (option)
    distanceOperator->SetOption(*option);
  if (limits)
    distanceOperator->SetLimits(*limits);
  if (initial)
    distanceOperator->SetInitialParam(*initial);
  if (!RunOperator(*distanceOperator, _configuration))
    return VYR_FAIL("the distance to the curve could not be computed");
  // Distance and parameter are copied out before the release, after which the operator may no
  // longer be read.
  const double found = distanceOperator->GetDistance();
  VyrCrvParam result;
  distanceOperator->GetParam(result);
  distanceOperator->Release();
  double onCurve[3];
  // Only the number of the operator's parameter is kept; it is tied again to this curve for the
  // evaluation.
  curve->Eval(VyrCrvParam(result.GetParam(), curve), VyrCrvEvalCommand::EvalPoint, onCurve);
  ToGlobalFrame(onCurve, path, _transformation, closest);
  // Measured between the caller's point and the placed closest point, so the two outputs agree
  // with each other. The operator's value serves only for the comparison below, and a disagreement
  // is traced without failing the call.
  distance = DistanceBetween(point, closest);
  if (std::fabs(distance - found) > kAgreement)
    if (VyrTrace* print = Print())
      print->TraPrint("VyrQelTessSupport::DistancePointCurve: distWdn = %e  distQel = %e\n", found, distance);
  if (parameter)
    *parameter = result.GetParam();
  return S_OK;
}

// Treats the edge as a body of a single cell, so the nearest place may be reported on the edge
// itself or on one of its end vertices. That is why the curve parameter needs a separate step at
// the end.
HRESULT VyrQelTessSupport::DistancePointEdge(const VyrMathPoint& point, VyrEdge* edge, VyrQelPath* path,
                                             double closest[3], double& distance, double* tolerance,
                                             double* parameter) const
{
  ClearResult(closest, distance);
  if (!closest || !edge)
    return E_INVALIDARG;
  const VyrMathPoint local = ToBodyFrame(point, path, _inverse);
  // A null tolerance or one of 0 gives the largest double, that is no practical limit, while 0.01
  // is passed on as 0.01.
  const double maximum = tolerance && *tolerance >= kEpsilon ? *tolerance : kLargest;
  VyrListPtrVyrCell cells;
  cells.Append(edge);
  VyrIPvqDistancePointBody* distanceOperator = nullptr;
  if (FAILED(VyrQelWdnServices::InitDistancePointBodyOperator(cells, nullptr, maximum, distanceOperator)) ||
      !distanceOperator)
  {
    if (VyrTrace* print = Print())
      print->TraPrint("VyrQelTessSupport::DistancePointEdge: Echec Init VyrIPvqDistancePointBody, Tolerance = %e \n",
                      maximum);
    // Setting up may have failed with or without an operator handed back; deleting a null pointer
    // does nothing, so both cases are covered. This operator is deleted, not released like those
    // of the other distances.
    delete distanceOperator;
    return VYR_FAIL("the distance operator for the edge could not be set up");
  }
  double xyz[3];
  local.GetCoord(xyz);
  // Found point and distance go to locals first, so a failed run leaves the caller's cleared
  // outputs as they were.
  double found[3] = {0.0, 0.0, 0.0};
  double foundDistance = kLargest;
  VyrCell* cell = nullptr;
  double curveParameter = 0.0;
  bool onCurve = false;
  if (FAILED(VyrQelWdnServices::RunDistancePointBodyOperator(distanceOperator, xyz, found, foundDistance, cell,
                                                             curveParameter, onCurve)))
  {
    if (VyrTrace* print = Print())
      print->TraPrint("VyrQelTessSupport::DistancePointEdge: Echec Run VyrIPvqDistancePointBody, Tolerance = %e \n",
                      maximum);
    // Nothing was written: the caller must not read the cleared outputs as a distance.
    delete distanceOperator;
    return VYR_FAIL("the distance to the edge could not be computed");
  }
  ToGlobalFrame(found, path, _transformation, closest);
  distance = DistanceBetween(point, closest);
  if (std::fabs(distance - foundDistance) > kAgreement)
    if (VyrTrace* print = Print())
      print->TraPrint("VyrQelTessSupport::DistancePointEdge: distWdn = %e  dist = %e\n", foundDistance, distance);
  // The parameter is written only when the cell found settles it; in the remaining cases the
  // caller's value stays, so a caller can recognise this by presetting it.
  if (parameter && cell)
  {
    if (cell->GetDimension() == 0)
    {
      // At an end: the edge's own parameter there.
      for (int end = 0; end < 2; ++end)
      {
        VyrCrvParam atEnd;
        VyrVertex* vertex = edge->GetVertex(end, &atEnd);
        // Compared with IsEqual rather than by address, since two objects may denote the same
        // vertex. On a closed edge, where both ends are one vertex, the first end wins and its
        // parameter is returned.
        if (vertex && vertex->IsEqual(cell))
        {
          *parameter = atEnd.GetParam();
          break;
        }
      }
    }
    else if (cell->GetDimension() == 1 && onCurve)
      *parameter = curveParameter;
  }
  delete distanceOperator;
  return S_OK;
}

// Same course as DistancePointCurve, with a pair of parameters in place of one: search in the
// support's frame, evaluate the surface, place the point, measure again.
HRESULT VyrQelTessSupport::DistancePointSurface(const VyrMathPoint& point, VyrSurface* surface, double closest[3],
                                                double& distance, double* option, VyrSurParam* initial,
                                                VyrSurLimits* limits, VyrQelUV* parameters) const
{
  ClearResult(closest, distance);
  if (!surface || !closest)
    return E_INVALIDARG;
  // This one has no path: the support's own transformations bring the point in and out.
  const VyrMathPoint local = ToBodyFrame(point, nullptr, _inverse);
  // The factory is the support's own here, while the curve distances ask the curve for its
  // factory.
  VyrPvqDistanceMinPtSur* distanceOperator = VyrPvqCreateDistanceMin(_factory, _configuration, local, surface);
  if (!distanceOperator)
    return VYR_FAIL("no distance operator for the surface");
  // The option is set in every case, to zero unless the caller gives one; DistancePointCurve
  // leaves the operator's own setting when none is given.
  distanceOperator->SetOption(0.0);
  if (option)
    distanceOperator->SetOption(*option);
  if (limits)
    distanceOperator->SetLimits(*limits);
  if (initial)
    distanceOperator->SetInitialParam(*initial);
  if (!RunOperator(*distanceOperator, _configuration))
    return VYR_FAIL("the distance to the surface could not be computed");
  const double found = distanceOperator->GetDistance();
  VyrSurParam result;
  distanceOperator->GetParam(result);
  distanceOperator->Release();
  const double u = result.GetU();
  const double v = result.GetV();
  double onSurface[3];
  surface->EvalPoint(VyrSurParam(u, v, surface), onSurface);
  ToGlobalFrame(onSurface, nullptr, _transformation, closest);
  distance = DistanceBetween(point, closest);
  if (std::fabs(distance - found) > kAgreement)
    if (VyrTrace* print = Print())
      print->TraPrint("VyrQelTessSupport::DistancePointSurface: distWdn = %e  distQel = %e\n", found, distance);
  // The surface's own parameters, to which no transformation applies.
  if (parameters)
    *parameters = {u, v};
  return S_OK;
}

HRESULT VyrQelTessSupport::DistanceCurveCurve(VyrCurve* curve1, VyrCurve* curve2, VyrQelPath* path1,
                                              VyrQelPath* path2, double closest1[3], double closest2[3],
                                              double& distance, double* option, VyrCrvLimits* limits1,
                                              VyrCrvLimits* limits2) const
{
  ClearResult(closest1, distance);
  ClearResult(closest2, distance);
  if (!curve1 || !curve2 || !closest1 || !closest2)
    return E_INVALIDARG;
  VyrGeoFactory* factory = curve1->GetFactory();
  // A single operator works on both curves, so they must belong to the same factory, by IsEqual
  // and not by address.
  if (!factory || !factory->IsEqual(curve2->GetFactory()))
    return VYR_FAIL("the curves have no common geometry factory");
  VyrPvqDistanceMinCrvCrv* distanceOperator = VyrPvqCreateDistanceMin(factory, _configuration, curve1, curve2);
  if (!distanceOperator)
    return VYR_FAIL("no distance operator for the two curves");
  if (option)
    distanceOperator->SetOption(*option);
  // Limits are set for both curves at once; if only one is given, neither is used.
  if (limits1 && limits2)
    distanceOperator->SetLimits(*limits1, *limits2);
  if (!RunOperator(*distanceOperator, _configuration))
    return VYR_FAIL("the distance between the curves could not be computed");
  // Distance and both parameters must be read before the release. The curves themselves remain
  // usable for the evaluations that follow.
  distance = distanceOperator->GetDistance();
  VyrCrvParam t1;
  VyrCrvParam t2;
  distanceOperator->GetParams(t1, t2);
  distanceOperator->Release();
  double onCurve[3];
  // One buffer serves both curves, so the first point has to be placed into closest1 before the
  // second evaluation overwrites it.
  curve1->Eval(VyrCrvParam(t1.GetParam(), curve1), VyrCrvEvalCommand::EvalPoint, onCurve);
  ToGlobalFrame(onCurve, path1, _transformation, closest1);
  curve2->Eval(VyrCrvParam(t2.GetParam(), curve2), VyrCrvEvalCommand::EvalPoint, onCurve);
  ToGlobalFrame(onCurve, path2, _transformation, closest2);
  return S_OK;
}

void VyrQelTessSupport::SetKeptAnswersChecked(bool checked)
{
  keptAnswersChecked.store(checked, std::memory_order_relaxed);
}

bool VyrQelTessSupport::KeptAnswersAreChecked()
{
  return keptAnswersChecked.load(std::memory_order_relaxed);
}

// Lets the support's other methods, such as the location searches, count their comparisons in the
// same two counters as the box and the genus. The argument comes back unchanged, so the call can
// stand as a condition.
bool VyrQelTessSupport::KeptAnswerDiffers(bool differs)
{
  return KeptDiffers(differs);
}

long VyrQelTessSupport::GetKeptAnswersChecked()
{
  return keptAnswerChecks.load(std::memory_order_relaxed);
}

long VyrQelTessSupport::GetKeptAnswerMismatches()
{
  return keptAnswerMismatches.load(std::memory_order_relaxed);
}

// Returns the kept box while the revision has not moved, otherwise computes it and keeps it if the
// support has a face. In checking mode the box is computed anyway and replaces the kept one in the
// answer when they differ.
VyrMathBox VyrQelTessSupport::Get3DBoundingBox(short onlyCurrent) const
{
  bool anyFace = false;
  // A box of the current faces alone is computed at each call and never kept, because it depends
  // on which faces are active and not just on the revision.
  if (onlyCurrent || !_boxKept || _boxRevision != _revision)
  {
    VyrMathBox box = ComputeBoundingBox(onlyCurrent, anyFace);
    // Without faces the box is the curves' points, whose writers the revision does not follow.
    if (!onlyCurrent && anyFace)
    {
      // The box takes its limits axis by axis, low then high, while the kept array holds the three
      // lows and then the three highs; hence the indices 0, 3, 1, 4, 2, 5. Every read or write of
      // the array must keep this order.
      box.GetLimits(_boxExtremes[0], _boxExtremes[3], _boxExtremes[1], _boxExtremes[4], _boxExtremes[2],
                    _boxExtremes[5]);
      _boxKept = true;
      _boxRevision = _revision;
    }
    return box;
  }
  VyrMathBox box;
  box.SetExtremities(_boxExtremes[0], _boxExtremes[3], _boxExtremes[1], _boxExtremes[4], _boxExtremes[2],
                     _boxExtremes[5]);
  if (keptAnswersChecked.load(std::memory_order_relaxed))
  {
    VyrMathBox fresh = ComputeBoundingBox(0, anyFace);
    double limits[6];
    fresh.GetLimits(limits[0], limits[3], limits[1], limits[4], limits[2], limits[5]);
    // Compared exactly, without tolerance: the same nodes must give the same extremes to the bit.
    if (KeptDiffers(!std::equal(limits, limits + 6, _boxExtremes)))
      return fresh;
  }
  return box;
}

VyrMathBox VyrQelTessSupport::ComputeBoundingBox(short onlyCurrent, bool& anyFace) const
{
  // Starts inverted, low above high, so that the first value met sets both ends.
  double low[3] = {kFar, kFar, kFar};
  double high[3] = {-kFar, -kFar, -kFar};
  auto extend = [&low, &high](const float* xyz) {
    for (int k = 0; k < 3; ++k)
    {
      low[k] = std::min(low[k], static_cast<double>(xyz[k]));
      high[k] = std::max(high[k], static_cast<double>(xyz[k]));
    }
  };
  // The faces' nodes in single precision, as they are kept: widening keeps the order of values, so
  // the extremes widened at the end are those found in double, to the bit (ties keep the first met,
  // as there).
  float nodeLow[3] = {kFloatFar, kFloatFar, kFloatFar};
  float nodeHigh[3] = {-kFloatFar, -kFloatFar, -kFloatFar};
  anyFace = false;
  for (int f = 0; f < _numberOfFaces; ++f)
  {
    const VyrQelTessFace* face = _faces[f];
    if (!face)
      continue;
    // Set before the test for an active face: a support whose faces are all inactive still counts
    // as having faces, so its box of current faces comes out empty instead of falling back on the
    // curves.
    anyFace = true;
    if (onlyCurrent && !face->IsActive())
      continue;
    const VyrQelTessNode* nodes = face->GetNodes();
    const int count = face->GetNumberOfNodes();
    for (int k = 0; k < count; ++k)
    {
      const float* xyz = nodes[k].xyz;
      for (int c = 0; c < 3; ++c)
      {
        nodeLow[c] = std::min(nodeLow[c], xyz[c]);
        nodeHigh[c] = std::max(nodeHigh[c], xyz[c]);
      }
    }
  }
  for (int c = 0; c < 3; ++c)
  {
    // If no node was met, nodeLow is still infinite and the minimum with 1e50 leaves 1e50. The
    // infinity therefore never reaches the box.
    low[c] = std::min(low[c], static_cast<double>(nodeLow[c]));
    high[c] = std::max(high[c], static_cast<double>(nodeHigh[c]));
  }
  if (!anyFace)
    for (int c = 0; c < _numberOfCurves; ++c)
    {
      const VyrQelTessCurve* curve = _curves[c];
      if (!curve || !curve->GetCoordinates())
        continue;
      // Coordinates are packed as three floats per point, so point 2 starts at index 6.
      for (int i = 0; i < curve->GetNumberOfPoints(); ++i)
        extend(curve->GetCoordinates() + 3 * i);
    }
  // An inverted box (nothing met) stays as it is: the caller sees it empty.
  VyrMathBox box;
  box.SetExtremities(low[0], high[0], low[1], high[1], low[2], high[2]);
  return box;
}

// Answers from the kept genera when the same faces, in the same order and with the same active
// flags, were asked about at this revision; otherwise computes and keeps the answer. Returns -1
// for an empty request.
int VyrQelTessSupport::GetGenus(int count, VyrQelTessFace** faces) const
{
  if (!faces || count <= 0)
    return -1;
  // Any change of revision drops all kept genera at once, so the entries searched below belong to
  // the present revision.
  if (_generaRevision != _revision)
  {
    _genera.clear();
    _generaRevision = _revision;
  }
  std::vector<bool> current(static_cast<std::size_t>(count));
  // The flags are part of the key because ComputeGenus skips inactive faces: the same list with
  // another face switched off is another question. A null face counts as inactive.
  for (int f = 0; f < count; ++f)
    current[static_cast<std::size_t>(f)] = faces[f] && faces[f]->IsActive();
  const auto kept = std::find_if(_genera.begin(), _genera.end(), [&](const KeptGenus& entry) {
    return entry.current == current && std::equal(entry.faces.begin(), entry.faces.end(), faces, faces + count);
  });
  if (kept == _genera.end())
  {
    const int genus = ComputeGenus(count, faces);
    _genera.push_back({std::vector<const VyrQelTessFace*>(faces, faces + count), std::move(current), genus});
    return genus;
  }
  if (keptAnswersChecked.load(std::memory_order_relaxed))
  {
    const int fresh = ComputeGenus(count, faces);
    if (KeptDiffers(fresh != kept->genus))
      return fresh;
  }
  return kept->genus;
}

// Counts triangles, distinct sides and distinct nodes for the Euler number, then the loops of the
// boundary, and solves for the genus. Nodes are told apart by their numbers, so faces join
// wherever their triangles use the same node numbers.
int VyrQelTessSupport::ComputeGenus(int count, VyrQelTessFace** faces) const
{
  // Every node and every side met, as sorted lists: a side is its two node numbers, lower first,
  // packed into one key, and appears once for each triangle on it.
  std::vector<int> nodes;
  std::vector<std::uint64_t> sides;
  long long triangles = 0;
  for (int f = 0; f < count; ++f)
  {
    const VyrQelTessFace* face = faces[f];
    if (!face || !face->IsActive() || face->GetNumberOfTriangles() == 0)
      continue;
    const VyrQelTessTriangle* list = face->GetTriangles();
    for (int t = 0; t < face->GetNumberOfTriangles(); ++t)
    {
      const VyrQelTessTriangle& triangle = list[t];
      if (!triangle.nodes[0] || !triangle.nodes[1] || !triangle.nodes[2])
        continue;
      ++triangles;
      for (int i = 0; i < 3; ++i)
      {
        const int a = triangle.nodes[i]->number;
        const int b = triangle.nodes[(i + 1) % 3]->number;
        nodes.push_back(a);
        // Sides 7-3 and 3-7 both become 3 in the upper half and 7 in the lower half, so two
        // triangles sharing a side give equal keys that sorting brings together. The casts to
        // unsigned stop a sign from spreading into the other half.
        sides.push_back((static_cast<std::uint64_t>(static_cast<std::uint32_t>(std::min(a, b))) << 32) |
                        static_cast<std::uint32_t>(std::max(a, b)));
      }
    }
  }
  // Nothing to measure: no genus either, rather than the 1 that the formula would give.
  if (triangles == 0)
    return -1;
  std::sort(nodes.begin(), nodes.end());
  const auto distinctNodes = std::unique(nodes.begin(), nodes.end()) - nodes.begin();
  std::sort(sides.begin(), sides.end());

  // Boundary edges: the sides met once.
  std::vector<std::pair<int, int>> boundary;
  long long distinctSides = 0;
  for (std::size_t i = 0; i < sides.size();)
  {
    // Equal keys are adjacent after sorting, so j - i is the number of triangles on the side: 1 on
    // the boundary, 2 inside, more where several sheets meet.
    std::size_t j = i + 1;
    while (j < sides.size() && sides[j] == sides[i])
      ++j;
    ++distinctSides;
    if (j - i == 1)
      boundary.emplace_back(static_cast<int>(static_cast<std::int64_t>(sides[i]) >> 32),
                            static_cast<int>(static_cast<std::uint32_t>(sides[i] & 0xffffffffu)));
    i = j;
  }
  // A closed tetrahedron gives 4 - 6 + 4 = 2, a single triangle 1 - 3 + 3 = 1.
  const long long euler = triangles - distinctSides + static_cast<long long>(distinctNodes);

  // Boundary loops: boundary edges joined through nodes that carry at most two of them. The
  // boundary edges at each node, found by a sorted list of (node, edge).
  std::vector<std::pair<int, int>> edgesAt;
  edgesAt.reserve(2 * boundary.size());
  for (int e = 0; e < static_cast<int>(boundary.size()); ++e)
  {
    // Each boundary edge is listed under both of its nodes, so after sorting all the edges at a
    // node form one run.
    edgesAt.emplace_back(boundary[static_cast<std::size_t>(e)].first, e);
    edgesAt.emplace_back(boundary[static_cast<std::size_t>(e)].second, e);
  }
  std::sort(edgesAt.begin(), edgesAt.end());
  int loops = 0;
  std::vector<char> visited(boundary.size(), 0);
  for (std::size_t start = 0; start < boundary.size(); ++start)
  {
    if (visited[start])
      continue;
    ++loops;
    // Everything reachable from this edge belongs to its loop. An edge is marked when it is
    // pushed, not when it is popped, so it enters the stack once.
    std::vector<std::size_t> stack{start};
    visited[start] = 1;
    while (!stack.empty())
    {
      const std::size_t e = stack.back();
      stack.pop_back();
      for (int end : {boundary[e].first, boundary[e].second})
      {
        // Edge indices start at 0, so INT_MIN sorts before all of them and the search lands on the
        // node's first entry.
        const auto first = std::lower_bound(edgesAt.begin(), edgesAt.end(), std::make_pair(end, INT_MIN));
        auto last = first;
        while (last != edgesAt.end() && last->first == end)
          ++last;
        // Where loops touch at a node they must not merge. Two triangles sharing only one node
        // have four boundary edges there; each triangle's edges still connect through its other
        // two nodes, which gives 2 loops and not 1.
        if (last - first > 2)
          continue;
        for (auto other = first; other != last; ++other)
          if (!visited[static_cast<std::size_t>(other->second)])
          {
            visited[static_cast<std::size_t>(other->second)] = 1;
            stack.push_back(static_cast<std::size_t>(other->second));
          }
      }
    }
  }
  // For a connected orientable surface, Euler number = 2 - 2 * genus - loops. The tetrahedron
  // gives (2 - 0 - 2) / 2 = 0, the single triangle (2 - 1 - 1) / 2 = 0, and a closed torus, with
  // Euler number 0, gives 1.
  return static_cast<int>((2 - loops - euler) / 2);
}
