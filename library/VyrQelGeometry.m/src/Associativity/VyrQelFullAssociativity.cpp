// The faces and edges under a finished element or edge, found step by step: the geometry under the
// probe point, then the faces crossed by the element's sides (or the curves its bar overlaps), then
// the faces that its center covers.
#include "VyrQelFullAssociativity.h"

#include "VyrCell.h"
#include "VyrEdge.h"
#include "VyrFace.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQel1DPointOnSupport.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelListOfPath.h"
#include "VyrQelMath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveServices.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessGeometry.h"
#include "VyrQelTessGeometryCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTessSurface.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
// More nodes than this are cut off in SetObject; the largest rows of kPieces and kBoundaries use
// eight.
constexpr int kMaxNodes = 8;
constexpr int kSides = 4;
constexpr double kRangeMargin = 0.001;    // of a curve's length, kept off each end of a range
constexpr double kCurveEnds = 1e-6;       // of a candidate curve's length, in its projected range
constexpr double kCenterTolerance = 1e-6;  // of the model scale
// Compared with the cosine between the face direction and the element normal, so -0.5 rejects
// angles above 120 degrees: a face at 100 degrees (about -0.17) still counts, an opposite one (-1)
// does not.
constexpr double kFacing = -0.5;          // a face turned this much against the element is not under it
constexpr double kClearance = 0.0011;     // of the mesh size: how far a covered point keeps from sides and corners

// The pieces of each element kind beyond piece 0 (the whole object): segments or triangles.
struct Pieces
{
  int dimension;
  int nodes;
  // GetFEObjectAt numbers pieces from 0 but the table starts with piece 1, so a row fills (count -
  // 1) * 3 slots: 12 for six nodes, and the full 18 for eight.
  int count;  // pieces, piece 0 included
  int table[18];
};
// A row is chosen by dimension and node count. Each piece takes three slots, and a bar segment
// pads its third with -1. Node numbers put the corners first and the mid-side nodes after them.
constexpr Pieces kPieces[] = {
  {0, 1, 1, {}},
  {1, 2, 1, {}},
  {1, 3, 3, {0, 2, -1, 2, 1, -1}},
  {2, 3, 1, {}},
  {2, 4, 3, {0, 1, 2, 3, 0, 2}},
  {2, 6, 5, {0, 3, 5, 3, 1, 4, 5, 4, 2, 3, 4, 5}},
  {2, 8, 7, {0, 4, 7, 4, 1, 5, 5, 2, 6, 6, 3, 7, 4, 5, 6, 6, 7, 4}},
};

// Nodes of the boundary in order, and the side each boundary segment starting there belongs to.
struct Boundary
{
  int nodes;
  int order[8];
  int side[8];
};
// With mid-side nodes, two consecutive segments share one side. For six nodes, entry 1 runs from
// node 3 to node 1 and still belongs to side 0, the side of entry 0.
constexpr Boundary kBoundaries[] = {
  {3, {0, 1, 2}, {0, 1, 2}},
  {4, {0, 1, 2, 3}, {0, 1, 2, 3}},
  {6, {0, 3, 1, 4, 2, 5}, {0, 0, 1, 1, 2, 2}},
  {8, {0, 4, 1, 5, 2, 6, 3, 7}, {0, 0, 1, 1, 2, 2, 3, 3}},
};

const char* StatusWord(int status)
{
  switch (status)
  {
  case 2:
    return "FullGeometry";
  case 1:
    return "PartialGeometry";
  default:
    return "NoGeometry";
  }
}

VyrMathVector ToVector(const double* xyz)
{
  return {xyz[0], xyz[1], xyz[2]};
}

VyrMathVector PointAt(const VyrQelTessCurve* curve, double s)
{
  int segment = 0;
  double xyz[3] = {0.0, 0.0, 0.0};
  curve->GetCoorOnTess(s, segment, xyz);
  return ToVector(xyz);
}

double Project(const VyrQelTessCurve* curve, const double* p, double* distance = nullptr)
{
  double closest[3] = {0.0, 0.0, 0.0};
  double s = 0.0;
  double d = 0.0;
  curve->ClosestPoint(p, closest, s, d);
  if (distance)
    *distance = d;
  return s;
}

// Gives null unless the flag is set and the trace is active, so callers declare and test the trace
// in one condition and do no tracing work otherwise.
VyrTrace* Verbose(int verbose)
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  return verbose && print && print->IsActive() ? print : nullptr;
}

struct Range
{
  double from;
  double to;
};

// The ranges of a closed or open curve between the projections w1 <= w2 of two ends a straight
// distance d apart, kept `share` of the curve's length off the ends: round through the start of a
// closed curve when that fits d better.
std::vector<Range> RangesBetween(const VyrQelTessCurve* curve, double w1, double w2, double d, double share)
{
  // Example: on a closed curve of length 10 with w1 = 1, w2 = 9 and d = 2, the way through the
  // start is 2 long and the direct way 8, so the result is 9 to 10 and 0 to 1, each pulled in by
  // the margin at the w end. An open curve gives the single range 1 to 9, less the margins. Ends
  // closer than two margins give a range with from above to, which callers must skip.
  const double length = curve->GetLength(-1);
  const double margin = share * length;
  if (curve->IsClose() && std::fabs(d - ((length - w2) + w1)) < std::fabs(d - (w2 - w1)))
    return {{w2 + margin, length}, {0.0, w1 - margin}};
  return {{w1 + margin, w2 - margin}};
}
}  // namespace

// What one search has found so far, and what may still be found.
struct VyrQelFullAssociativity::Search
{
  VyrQelListOfPath* paths = nullptr;
  VyrListPtrVyrCell* cells = nullptr;
  // Tess faces for an element, tess curves for a bar, compared by address. Pointers must be stored
  // as exactly the type they are later cast back to, because the void pointer keeps no type.
  std::vector<const void*> found;
  std::vector<const void*> candidates;
  int foundCount = 0;
  // Those of the found ones that have no CAD face or edge behind them; they are included in
  // foundCount too.
  int missingCount = 0;
  int total = 0;  // faces or curves of the geometry

  bool IsFound(const void* geometry) const { return std::find(found.begin(), found.end(), geometry) != found.end(); }
  bool IsCandidate(const void* geometry) const
  {
    return std::find(candidates.begin(), candidates.end(), geometry) != candidates.end();
  }
  // Dropping changes the candidate list, so the steps loop over the face, curve or owner arrays
  // and merely ask the list for membership.
  void Drop(const void* geometry) { std::erase(candidates, geometry); }
  // The search stops as soon as the whole geometry is found or nothing is left to try, for example
  // with 1 of 3 faces found and no candidate remaining.
  bool Ended() const { return foundCount >= total || candidates.empty(); }
};

VyrQelFullAssociativity::VyrQelFullAssociativity()
{
  ResetObject();
}

VyrQelFullAssociativity::~VyrQelFullAssociativity()
{
  // The geometry is reference counted and the working point is owned here, while the probe, nodes,
  // side curves and support stay with the caller.
  if (_geometry)
    _geometry->Release();
  delete _work;
  ClearGeometry();
  ResetObject();
}

void VyrQelFullAssociativity::ResetObject()
{
  for (auto& node : _coordinates)
    node[0] = node[1] = node[2] = 0.0;
  // DBL_MAX marks values not computed yet; ComputeObjectBox replaces them, though the normal is
  // set for dimension 2 alone.
  _center[0] = _center[1] = _center[2] = DBL_MAX;
  _normal[0] = _normal[1] = _normal[2] = DBL_MAX;
  _longestSide = DBL_MAX;
  std::fill(std::begin(_subObjects), std::end(_subObjects), -1);
  // Zero makes the next ComputeFEObject read the nodes again instead of keeping its earlier
  // result.
  _numberOfSubObjects = 0;
  _box.SetToEmpty();
}

void VyrQelFullAssociativity::ClearGeometry()
{
  // The array of curves is freed here but not the curves in it. The array of faces belongs to the
  // surface, so its pointer is just dropped.
  delete[] _curves;
  _curves = nullptr;
  _numberOfCurves = 0;
  _faces = nullptr;
  _numberOfFaces = 0;
  _abscissas.RemoveAll();
}

HRESULT VyrQelFullAssociativity::Initialize(VyrQelTessSupport* support, double meshSize)
{
  if (!support)
    return E_INVALIDARG;
  // Makes the faces of the support current again, so a restriction left by an earlier activation
  // does not limit the search.
  support->SetAllCurrentFaces();
  _support = support;
  _meshSize = meshSize;
  int count = 0;
  support->GetAllFaces(count);
  // 2 for a support with faces, 1 for one without. SetGeometry reads it, so Initialize has to come
  // first.
  _supportKind = count >= 1 ? 2 : 1;
  return S_OK;
}

HRESULT VyrQelFullAssociativity::SetGeometry(VyrQelTessGeometry* geometry, int dimension, VyrQelPointOnSupport* probe)
{
  if (_geometry)
    _geometry->Release();
  _geometry = nullptr;
  // Without faces on the support a null geometry passes this test, but dimensions 1 and 2 still
  // refuse it below, since the cast of a null pointer gives null.
  if ((!geometry && _supportKind == 2) || dimension > 2 || !probe)
    return E_INVALIDARG;
  _geometry = geometry;
  if (_geometry)
    _geometry->AddRef();
  ClearGeometry();
  _probe = probe;
  delete _work;
  _work = nullptr;
  _dimension = dimension;
  _verbose = 0;
  if (dimension == 1)
  {
    auto* curves = dynamic_cast<VyrQelTessGeometryCurve*>(geometry);
    if (!curves || FAILED(curves->GetTessCurves(_numberOfCurves, _curves)) || _numberOfCurves <= 0 || !_curves)
    {
      ClearGeometry();
      return VYR_FAIL("the geometry is not a set of curves or gives no tessellated curves");
    }
    // Running lengths, one entry more than there are curves: lengths 2, 3 and 5 give 0, 2, 5, 10.
    // A null curve adds 0 but still gets its entry, which keeps the entries in step with the curve
    // indices. AddGeometries uses them to turn an abscissa into a curve.
    double sum = 0.0;
    _abscissas.Append(sum);
    for (int i = 0; i < _numberOfCurves; ++i)
    {
      sum += _curves[i] ? _curves[i]->GetLength(-1) : 0.0;
      _abscissas.Append(sum);
    }
  }
  else if (dimension == 2)
  {
    // A second movable point is needed because the search of a side stands on both of its ends at
    // once: the probe on one, this clone on the other.
    _work = probe->Clone();
    auto* surface = dynamic_cast<VyrQelTessSurface*>(geometry);
    if (!_work || !surface || FAILED(surface->GetTessFaces(_numberOfFaces, _faces)) || _numberOfFaces <= 0 || !_faces)
    {
      _faces = nullptr;
      _numberOfFaces = 0;
      return VYR_FAIL("the probe could not be cloned, or the geometry gives no tessellated faces");
    }
  }
  return S_OK;
}

HRESULT VyrQelFullAssociativity::SetObject(int nodeCount, VyrQelPointOnSupport** nodes, VyrQelTessCurve** sideCurves,
                                           int* sideFlags)
{
  // Both side arrays are read for four entries whatever the node count, so the caller must supply
  // four even for a triangle or a bar. Null nodes are accepted here and refused later by
  // ComputeFEObject.
  if (nodeCount <= 0 || !nodes || !sideCurves || !sideFlags)
    return E_INVALIDARG;
  _numberOfNodes = std::min(nodeCount, kMaxNodes);
  for (int i = 0; i < kMaxNodes; ++i)
    _nodes[i] = i < _numberOfNodes ? nodes[i] : nullptr;
  for (int i = 0; i < kSides; ++i)
  {
    _sideCurves[i] = sideCurves[i];
    _sideFlags[i] = sideFlags[i];
  }
  // Drops the coordinates, box and pieces of the previous object, so that the next search works
  // from the new nodes.
  ResetObject();
  return S_OK;
}

// -- The object ---------------------------------------------------------------------------------------

HRESULT VyrQelFullAssociativity::ComputeFEObject()
{
  if (_numberOfNodes <= 0)
    return VYR_FAIL("no nodes to associate");
  for (int i = 0; i < _numberOfNodes; ++i)
    if (!_nodes[i])
      return VYR_FAIL("a node to associate is null");
  // The coordinates are kept until ResetObject runs: nodes that move afterwards are not read again
  // unless SetObject is called.
  if (_numberOfSubObjects > 0)
    return S_OK;
  for (int i = 0; i < _numberOfNodes; ++i)
    _nodes[i]->GetCoordinates(_coordinates[i]);
  // A dimension and node count without a row leaves the number of pieces at 0 and still succeeds;
  // IsCovered then has no piece to test and accepts no face.
  for (const Pieces& pieces : kPieces)
    if (pieces.dimension == _dimension && pieces.nodes == _numberOfNodes)
    {
      _numberOfSubObjects = pieces.count;
      std::copy(std::begin(pieces.table), std::end(pieces.table), std::begin(_subObjects));
      // Unused slots of a table are -1.
      const int used = (pieces.count - 1) * 3;
      // The initialisation of a short row leaves zeros in its tail, and 0 is a valid node, so the
      // tail is overwritten. The bar with three nodes keeps its first 6 slots.
      std::fill(std::begin(_subObjects) + used, std::end(_subObjects), -1);
    }
  return S_OK;
}

int VyrQelFullAssociativity::NumberOfCorners() const
{
  if (_dimension == 0)
    return 0;
  if (_dimension == 1)
    return 2;
  // Corners are the first entries of the coordinates, so this number also bounds the loops over
  // corners and sides.
  return _numberOfNodes == 3 || _numberOfNodes == 6 ? 3 : 4;
}

HRESULT VyrQelFullAssociativity::GetFEObjectAt(int i, int& count, double points[4][3]) const
{
  count = 0;
  if (i < 0 || i >= _numberOfSubObjects)
    return E_INVALIDARG;
  auto take = [&](int node) {
    std::copy(_coordinates[node], _coordinates[node] + 3, points[count]);
    ++count;
  };
  // Piece 0 uses the corners alone and ignores mid-side nodes: one point, two for a bar, three or
  // four for an element.
  if (i == 0)
  {
    const int corners = _dimension == 0 ? 1 : NumberOfCorners();
    for (int k = 0; k < corners; ++k)
      take(k);
    return S_OK;
  }
  const int size = _dimension == 1 ? 2 : 3;
  // Piece 3 of a triangle with six nodes reads slots 6 to 8, which gives nodes 5, 4 and 2.
  for (int k = 0; k < size; ++k)
    take(_subObjects[3 * (i - 1) + k]);
  return S_OK;
}

HRESULT VyrQelFullAssociativity::ComputeObjectBox()
{
  if (_numberOfNodes <= 0)
    return E_UNEXPECTED;
  _box.SetToEmpty();
  VyrMathVector center(0, 0, 0);
  for (int i = 0; i < _numberOfNodes; ++i)
  {
    _box.AddInside(_coordinates[i]);
    center += ToVector(_coordinates[i]);
  }
  // This center averages all the nodes, mid-side ones included, and is where step 2 starts from; g
  // below averages the corners alone and serves the normal.
  center /= _numberOfNodes;
  center.GetCoord(_center);
  const int corners = NumberOfCorners();
  _longestSide = 0.0;
  VyrMathVector g(0, 0, 0);
  for (int i = 0; i < corners; ++i)
    g += ToVector(_coordinates[i]);
  if (corners > 0)
    g /= corners;
  // Sums the cross products of the triangles formed by g and each side, so a warped quad gets a
  // mean direction, with the sense given by the node order. A unit square yields four vectors of
  // length 0.5, then a unit normal after scaling.
  VyrMathVector normal(0, 0, 0);
  for (int i = 0; i < corners; ++i)
  {
    const VyrMathVector a = ToVector(_coordinates[i]);
    const VyrMathVector b = ToVector(_coordinates[(i + 1) % corners]);
    _longestSide = std::max(_longestSide, (b - a).Norm());
    normal += (a - g) ^ (b - g);
  }
  if (_dimension == 2)
  {
    normal.Normalize();
    normal.GetCoord(_normal);
  }
  // An element lying in a coordinate plane has a box without thickness; widening it by the longest
  // side lets geometry somewhat off that plane pass the box tests.
  _box.Inflate(_longestSide);
  return S_OK;
}

// -- Geometries of one point ------------------------------------------------------------------------------

HRESULT VyrQelFullAssociativity::AddGeometries(VyrQelPointOnSupport* point, const void* geometry, int step, Search& search)
{
  if (!point)
    return E_INVALIDARG;
  // Runs before the check for duplicates, so the output lists are handed to the point even when
  // its face or curve was already found.
  const HRESULT hr = point->GetGeometries(*search.paths, *search.cells);
  if (FAILED(hr))
    return hr;
  if (_dimension == 2 && point->Is2DPointOnSupport())
  {
    const VyrQelTessFace* face = static_cast<const VyrQelTessFace*>(geometry);
    // A null geometry is passed for the probe in step 0, whose face is then taken from the point
    // itself; later steps name the face they located the point on.
    if (!face)
      face = static_cast<VyrQel2DPointOnSupport*>(point)->GetTessFace();
    if (!face || search.IsFound(face))
      return S_OK;
    search.found.push_back(face);
    VyrFace* cad = face->GetFace(false);
    if (VyrTrace* print = Verbose(_verbose))
      print->TraPrint("VyrQelFullAssociativity::AddGeometries:Step %i VyrFace=%u found\n", step,
                      cad ? cad->GetTag() : 0u);
    ++search.foundCount;
    if (!cad)
      ++search.missingCount;
  }
  else if (_dimension == 1 && point->Is1DPointOnSupport())
  {
    const VyrQelTessCurve* curve = static_cast<const VyrQelTessCurve*>(geometry);
    double s = -1.0;
    // Finds the curve whose stretch of the running lengths contains the abscissa. At a joint
    // between two curves both tests hold and the earlier curve wins.
    if (!curve && VyrQelGetAbscissaOnCurve(point, s))
      for (int i = 0; i < _numberOfCurves && !curve; ++i)
        if (_abscissas[i + 1] <= s && s <= _abscissas[i + 2])
          curve = _curves[i];
    if (!curve || search.IsFound(curve))
      return S_OK;
    search.found.push_back(curve);
    VyrEdge* edge = curve->GetEdge();
    if (VyrTrace* print = Verbose(_verbose))
      print->TraPrint("VyrQelFullAssociativity::AddGeometries:Step %i VyrEdge=%u found\n", step,
                      edge ? edge->GetTag() : 0u);
    ++search.foundCount;
    if (!edge)
      ++search.missingCount;
  }
  return S_OK;
}

// -- Step 1 of a bar: the curves it overlaps -------------------------------------------------------------------

HRESULT VyrQelFullAssociativity::AddGeometriesFrom1DFEObject(Search& search)
{
  // The bar's own curve serves as the common ruler: the bar ends and the candidate ends are
  // projected onto it, and the overlaps are intervals of its abscissa.
  VyrQelTessCurve* own = _sideCurves[0];
  if (!own || _dimension != 1 || _numberOfNodes < 2)
    return E_UNEXPECTED;
  double lo = Project(own, _coordinates[0]);
  double hi = Project(own, _coordinates[1]);
  if (lo > hi)
    std::swap(lo, hi);
  // The straight length of the bar decides which way round a closed curve it runs.
  const double chord = (ToVector(_coordinates[0]) - ToVector(_coordinates[1])).Norm();
  // The bar covers its whole projected range; only the candidates' ranges are pulled in.
  const std::vector<Range> ranges = RangesBetween(own, lo, hi, chord, 0.0);
  for (int i = 0; i < _numberOfCurves && !search.Ended(); ++i)
  {
    VyrQelTessCurve* candidate = _curves[i];
    if (!candidate || !search.IsCandidate(candidate))
      continue;
    const double length = candidate->GetLength(-1);
    double lo2 = Project(own, PointAt(candidate, 0.0).Data());
    double hi2 = Project(own, PointAt(candidate, length).Data());
    if (lo2 > hi2)
      std::swap(lo2, hi2);
    const double e = length * kCurveEnds;
    lo2 *= 1.0 + e;
    hi2 *= 1.0 - e;
    for (const Range& range : ranges)
    {
      // Example: a bar range of 2 to 6 and a candidate of 5 to 9 overlap from 5 to 6, and the
      // probe is placed at 5.5.
      const double from = std::max(range.from, lo2);
      const double to = std::min(range.to, hi2);
      if (from > to)
        continue;
      // This moves the caller's probe, which therefore does not keep its starting position through
      // a search.
      _probe->SetCoordinates(PointAt(own, (from + to) / 2.0).Data());
      _probe->LocateOnSupport(nullptr, 0);
      VYR_TRY(AddGeometries(_probe, candidate, 1, search));
      // One overlap is enough: leaving the loop keeps a candidate from being handled twice when it
      // meets both ranges of a closed curve.
      search.Drop(candidate);
      break;
    }
  }
  return S_OK;
}

// -- Step 1 of an element: the faces its sides cross ------------------------------------------------------------

HRESULT VyrQelFullAssociativity::AddGeometriesFromOwners(VyrQelTessCurve* curve, double w1, double w2,
                                                         VyrQelPointOnSupport* point, int step, Search& search)
{
  if (!curve || !point || w1 > w2)
    return E_INVALIDARG;
  int count = 0;
  void** owners = nullptr;
  double* ends = nullptr;
  curve->GetAllOwners(count, owners, ends, 1);
  // The two arrays come from GetAllOwners and are freed here on each way out, the early return of
  // a failed step included.
  const std::unique_ptr<void*[]> ownedOwners(owners);
  const std::unique_ptr<double[]> ownedEnds(ends);
  double s = 0.0;
  for (int i = 0; i < count && !search.Ended(); ++i)
  {
    auto* face = static_cast<VyrQelTessFace*>(owners[i]);
    const double e = ends[i];
    const double start = s;
    // Each stretch starts where the previous one ends, so this must be updated before any owner is
    // skipped.
    s = e;
    if (!face || search.IsFound(face) || !search.IsCandidate(face) || e < w1 || start > w2)
      continue;
    // The sample is taken in the part of the stretch inside the range. With ends 2, 5, 9 and a
    // range of 1 to 7, the three owners are sampled at 1.5, 3.5 and 6.
    double sample = (start + e) / 2.0;
    if (w1 > start)
      sample = (e + w1) / 2.0;
    else if (e > w2)
      sample = (start + w2) / 2.0;
    point->SetCoordinates(PointAt(curve, sample).Data());
    // Locating on the named face matters near a border, where a free search could settle on a
    // neighbouring face.
    if (point->Is2DPointOnSupport())
      static_cast<VyrQel2DPointOnSupport*>(point)->LocateOnSupport(face, 0, 1, nullptr);
    VYR_TRY(AddGeometries(point, face, step, search));
    search.Drop(face);
  }
  return S_OK;
}

HRESULT VyrQelFullAssociativity::AddGeometriesFrom2DFEObject(Search& search)
{
  const Boundary* boundary = nullptr;
  for (const Boundary& b : kBoundaries)
    if (b.nodes == _numberOfNodes)
      boundary = &b;
  // Leaving with success lets GetGeometries go on to the center step when the sides cannot be
  // searched.
  if (!boundary || !_probe->Is2DPointOnSupport() || !_work || !_work->Is2DPointOnSupport())
    return S_OK;
  auto* probe = static_cast<VyrQel2DPointOnSupport*>(_probe);
  auto* work = static_cast<VyrQel2DPointOnSupport*>(_work);
  // A side counts as lying on a curve when bit 0 of its flag is set and a curve is given;
  // otherwise a path between its two nodes has to be computed.
  auto onCurve = [&](int side) { return (_sideFlags[side] & 1) != 0 && _sideCurves[side]; };
  // Puts a working point at a node, with a triangle to stand on.
  auto seat = [](VyrQel2DPointOnSupport* at, VyrQelPointOnSupport* node) {
    at->Copy(node);
    at->FindAllowablePosition();
    if (!at->GetTessFace())
      at->LocateOnSupport(nullptr, 0);
  };
  for (int k = 0; k < boundary->nodes && !search.Ended(); ++k)
  {
    VyrQelPointOnSupport* a = _nodes[boundary->order[k]];
    VyrQelPointOnSupport* b = _nodes[boundary->order[(k + 1) % boundary->nodes]];
    if (!a || !b || !a->Is2DPointOnSupport() || !b->Is2DPointOnSupport())
      continue;
    const int side = boundary->side[k];
    const double chord = (ToVector(a->GetCoordinates()) - ToVector(b->GetCoordinates())).Norm();
    std::vector<std::pair<VyrQelTessCurve*, std::vector<Range>>> pieces;
    std::vector<VyrQelTessCurve*> made;
    if (!onCurve(side))
    {
      seat(probe, a);
      seat(work, b);
      // The direct path between the two ends is tried first. If it fails, two curves through a
      // middle point replace it, and if just one of them succeeds, that half of the side is
      // searched and the other is not.
      VyrQelTessCurve* path = probe->ComputeSymetricPath(work, nullptr);
      if (path)
        made.push_back(path);
      else
      {
        if (VyrTrace* print = Verbose(_verbose))
        {
          double na[3] = {0, 0, 0};
          double nb[3] = {0, 0, 0};
          probe->EvalDirection(na);
          work->EvalDirection(nb);
          const VyrMathVector u = (ToVector(work->GetCoordinates()) - ToVector(probe->GetCoordinates())).Normalized();
          const double* p = probe->GetCoordinates();
          const double* q = work->GetCoordinates();
          print->TraPrint("VyrQelFullAssociativity::AddGeometriesFromEdges:ComputeCurveBetween failed (%i, %i), psa=%f, "
                          "psa1=%f, psa2=%f between (%f, %f, %f) and (%f, %f, %f)\n",
                          onCurve(side) ? 1 : 0, onCurve(boundary->side[(k + 1) % boundary->nodes]) ? 1 : 0,
                          ToVector(na) * ToVector(nb), std::fabs(ToVector(na) * u), std::fabs(ToVector(nb) * u), p[0],
                          p[1], p[2], q[0], q[1], q[2]);
        }
        VyrQel2DPointOnSupport middle(*probe);
        middle.PositionBetween(probe, work, 0.5, 0);
        VyrQelTessCurve* first = nullptr;
        VyrQelTessCurve* second = nullptr;
        VyrQelTessCurveServices::ComputeCurveBetween(_support, probe, &middle, first, 0);
        VyrQelTessCurveServices::ComputeCurveBetween(_support, &middle, work, second, 0);
        const int halves = (first ? 1 : 0) + (second ? 1 : 0);
        if (halves < 2)
          if (VyrTrace* print = Verbose(_verbose))
          {
            const double* p = probe->GetCoordinates();
            const double* q = work->GetCoordinates();
            print->TraPrint("VyrQelFullAssociativity::AddGeometriesFromEdges: Curve partially computed (%i/2) between "
                            "(%f, %f, %f) and (%f, %f, %f)\n",
                            halves, p[0], p[1], p[2], q[0], q[1], q[2]);
          }
        if (first)
          made.push_back(first);
        if (second)
          made.push_back(second);
      }
      // A computed curve covers just this segment, so its whole length less 0.1 percent at each
      // end is searched: 0.05 to 49.95 for a length of 50. Faces met solely within these margins
      // are not taken.
      for (VyrQelTessCurve* curve : made)
      {
        const double length = curve->GetLength(-1);
        pieces.push_back({curve, {{kRangeMargin * length, (1.0 - kRangeMargin) * length}}});
      }
    }
    else
    {
      // A given curve may extend beyond the segment or be closed, so the segment is found on it by
      // projecting both nodes.
      VyrQelTessCurve* curve = _sideCurves[side];
      double w1 = Project(curve, a->GetCoordinates());
      double w2 = Project(curve, b->GetCoordinates());
      if (w1 > w2)
        std::swap(w1, w2);
      pieces.push_back({curve, RangesBetween(curve, w1, w2, chord, kRangeMargin)});
    }
    // A failure is held instead of returned at once, because the computed curves must be released
    // first. Given side curves are not released.
    HRESULT hr = S_OK;
    for (const auto& [curve, ranges] : pieces)
      for (const Range& range : ranges)
        if (SUCCEEDED(hr) && !search.Ended() && range.from <= range.to)
          hr = AddGeometriesFromOwners(curve, range.from, range.to, work, 1, search);
    for (VyrQelTessCurve* curve : made)
      curve->Release();
    VYR_TRY(hr);
  }
  return S_OK;
}

// -- Step 2 of an element: the faces its center covers --------------------------------------------------------------

bool VyrQelFullAssociativity::IsCovered(VyrQelPointOnSupport* point, VyrQelTessFace* face, double tolerance) const
{
  if (!point->Is2DPointOnSupport())
    return false;
  auto* at = static_cast<VyrQel2DPointOnSupport*>(point);
  // The caller puts the point at the element's center; this call brings it onto the face, and the
  // tests below use the resulting position.
  if (FAILED(at->LocateOnSupport(face, 0, 1, nullptr)))
    return false;
  double direction[3] = {0, 0, 0};
  at->EvalDirection(direction);
  if (ToVector(direction) * ToVector(_normal) < kFacing)
    return false;

  double foot[3] = {0, 0, 0};
  double corners[4][3];
  int cornerCount = 0;
  bool accepted = false;
  // The whole element is tried first, then its triangles, which follow the mid-side nodes. The
  // loop stops at the first piece that accepts the point, so the corners and foot used further
  // down are those of that piece.
  for (int piece = 0; piece < _numberOfSubObjects && !accepted; ++piece)
  {
    if (FAILED(GetFEObjectAt(piece, cornerCount, corners)) || cornerCount < 3)
      continue;
    double distance[3] = {0, 0, 0};
    const int result =
      cornerCount == 3
        ? VyrQelMath::TrianglePointProjection(corners[0], corners[1], corners[2], at->GetCoordinates(), foot, distance)
        : VyrQelMath::QuadPointProjection(corners[0], corners[1], corners[2], corners[3], at->GetCoordinates(), foot,
                                          distance);
    accepted = result >= 0 && tolerance > distance[2] && _longestSide * _longestSide > distance[1];
  }
  if (!accepted)
    return false;

  // A mesh size of 10 gives 0.011. The distance is tested against side curves where there are any,
  // then against the corners of the accepted piece.
  const double clearance = kClearance * _meshSize;
  for (int side = 0; side < NumberOfCorners(); ++side)
  {
    if (!(_sideFlags[side] & 1) || !_sideCurves[side])
      continue;
    double d = 0.0;
    Project(_sideCurves[side], at->GetCoordinates(), &d);
    // Written as a negated comparison so that a distance that is not a number is rejected as well.
    if (!(d > clearance))
      return false;
  }
  for (int k = 0; k < cornerCount; ++k)
    if (!((ToVector(foot) - ToVector(corners[k])).Norm() > clearance))
      return false;
  return true;
}

HRESULT VyrQelFullAssociativity::AddGeometriesFrom2DFEObjectCenter(VyrQelPointOnSupport* point, double tolerance,
                                                                   Search& search)
{
  if (!_faces)
    return E_UNEXPECTED;
  if (!point)
    return E_INVALIDARG;
  // Faces whose box misses the element's box are skipped before the costlier location and
  // projection.
  for (int i = 0; i < _numberOfFaces && !search.Ended(); ++i)
  {
    VyrQelTessFace* face = _faces[i];
    if (!face || search.IsFound(face))
      continue;
    VyrMathBox box;
    if (FAILED(face->GetBox(box)) || !box.IsIntersecting(_box))
      continue;
    // Has to be set again for each face, because IsCovered leaves the point where it was located
    // on the previous one.
    point->SetCoordinates(_center);
    if (!IsCovered(point, face, tolerance))
      continue;
    VYR_TRY(AddGeometries(point, face, 2, search));
    search.Drop(face);
  }
  return S_OK;
}

// -- The steps -------------------------------------------------------------------------------------------------------

HRESULT VyrQelFullAssociativity::GetGeometries(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells, int& count, int& status)
{
  // The outputs are reset before the checks, so a failed call does not leave the results of an
  // earlier one in them.
  count = 0;
  status = static_cast<int>(VyrQelAssociativityStatus::NoGeometry);
  paths.RemoveAll();
  cells.RemoveAll();
  if (!_support)
    return VYR_FAIL("no support to search");
  if (!_probe)
    return E_UNEXPECTED;

  Search search;
  search.paths = &paths;
  search.cells = &cells;
  // Step 0 records what lies under the probe, which keeps that face or curve out of the candidates
  // collected below.
  VYR_TRY(AddGeometries(_probe, nullptr, 0, search));
  // Taken after step 0 and not updated by the later steps.
  count = cells.Size();
  if (_dimension == 0)
  {
    status = static_cast<int>(VyrQelAssociativityStatus::FullGeometry);
    return S_OK;
  }

  // The order matters: the box is built from the coordinates read here, and the candidates are
  // then selected with the box.
  VYR_TRY(ComputeFEObject());
  VYR_TRY(ComputeObjectBox());
  if (_dimension == 2)
  {
    search.total = _numberOfFaces;
    for (int i = 0; i < _numberOfFaces; ++i)
    {
      VyrMathBox box;
      // A face left out here is also ignored when a side crosses it, since step 1 accepts
      // candidates alone.
      if (_faces[i] && !search.IsFound(_faces[i]) && SUCCEEDED(_faces[i]->GetBox(box)) && box.IsIntersecting(_box))
        search.candidates.push_back(_faces[i]);
    }
  }
  else
  {
    search.total = _numberOfCurves;
    for (int i = 0; i < _numberOfCurves; ++i)
    {
      VyrMathBox box;
      if (!_curves[i] || search.IsFound(_curves[i]))
        continue;
      _curves[i]->Get3DBoundingBox(box);
      if (box.IsIntersecting(_box))
        search.candidates.push_back(_curves[i]);
    }
  }

  int step = 0;
  if (!search.Ended())
  {
    if (_dimension == 1 && _probe->Is1DPointOnSupport())
    {
      step = 1;
      VYR_TRY(AddGeometriesFrom1DFEObject(search));
    }
    else if (_dimension == 2 && _probe->Is2DPointOnSupport())
    {
      if (!_work)
        return E_UNEXPECTED;
      step = 1;
      VYR_TRY(AddGeometriesFrom2DFEObject(search));
      if (!search.Ended())
      {
        step = 2;
        // The tolerance follows the size of the model: a scale factor of 1000 gives 0.001.
        VYR_TRY(AddGeometriesFrom2DFEObjectCenter(_work, kCenterTolerance * _support->GetScaleFactor(), search));
      }
    }
  }

  // With 3 found, none missing gives full, 1 missing gives partial and 3 missing gives none.
  if (search.missingCount == 0)
    status = static_cast<int>(VyrQelAssociativityStatus::FullGeometry);
  else if (search.missingCount == search.foundCount)
    status = static_cast<int>(VyrQelAssociativityStatus::NoGeometry);
  else
    status = static_cast<int>(VyrQelAssociativityStatus::PartialGeometry);
  if (VyrTrace* print = Verbose(_verbose))
  {
    bool overlap = false;
    if (_dimension == 2)
      overlap = search.foundCount >= 2;
    else
    {
      // Several tess curves can come from one edge, so an overlap for a bar means two distinct
      // edges, whereas for an element two found faces suffice.
      std::vector<VyrEdge*> edges;
      for (const VyrQelTessCurve* curve : VyrTyped<const VyrQelTessCurve>(search.found))
        if (VyrEdge* edge = curve->GetEdge();
            edge && std::find(edges.begin(), edges.end(), edge) == edges.end())
          edges.push_back(edge);
      overlap = edges.size() >= 2;
    }
    const char* overlapWord = overlap ? "Overlap" : "NoOverlap";
    if (search.candidates.empty() || search.foundCount >= search.total)
      print->TraPrint("VyrQelFullAssociativity::GetGeometries solved at Step %i, status=%s, overlap status=%s\n", step,
                      StatusWord(status), overlapWord);
    else
      print->TraPrint("VyrQelFullAssociativity::GetGeometries: %i remaining tessFaces after Step %i, status=%s, overlap "
                      "status=%s\n",
                      static_cast<int>(search.candidates.size()), step, StatusWord(status), overlapWord);
  }
  return S_OK;
}
