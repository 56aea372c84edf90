// The quality model of the layer sweep: node stars built once from the source face mesh, the
// judgement of a layer against them and the relaxation of a layer's interior nodes towards the
// barycentric places their source stars give them.
#include "VyrQelSweep3DLayerQuality.h"

#include "VyrIQelStPartition.h"
#include "VyrMathVector.h"
#include "VyrQelHashPTab.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace
{
constexpr double kPi = std::numbers::pi;
constexpr double kShortVector = 1e-12;
constexpr int kRelaxationPasses = 10;
// The plane of a relaxation triangle is trusted while the node lies within a tenth of its shortest
// source edge of it (100·d² below the squared edge).
constexpr double kPlaneOffsetFactor = 100.0;
constexpr double kSpreadTrigger = 1.1;  // of the source's largest angle: try the spread stars

// The limits of CheckLayer, in radians and cosines.
constexpr double kSmallAngle = kPi / 4.0;
constexpr double kLargeAngle = 3.0 * kPi / 4.0;
constexpr double kSmallAngleLoss = 0.3333333;  // of the source's smallest angle
constexpr double kNearLargest = 0.0872665;     // 5°: a corner near the source's largest angle
constexpr double kBigAllowance = 0.6981316;    // 40°
constexpr double kBigAllowanceSlope = 0.2222222;
constexpr double kAllowance = 1.0471902;  // 60°
constexpr double kAllowanceSlope = 0.3333333;
constexpr double kAllowanceMargin = 0.0174533;  // 1°
constexpr double kWarpLimit = 0.866;            // cos 30°
constexpr double kWarpSlope = 1.1371914;
constexpr double kWarpMargin = 0.0174524;

// The choice between the fan and the spread relaxation.
constexpr double kFlatCorner = 35.0 * kPi / 36.0;  // 175°
constexpr double kWarpAngle = 4.0 * kPi / 9.0;     // 80°
constexpr double kWarpWeight = 0.9;

// Node i occupies three consecutive doubles starting at 3·i, in the same order as the source node
// table.
VyrMathVector At(const double* positions, int i) { return VyrMathVector(positions + 3 * i); }

// Rounding can push a cosine slightly outside [-1, 1], where acos would return NaN.
double ClampedAcos(double cosine) { return std::acos(std::clamp(cosine, -1.0, 1.0)); }

// The other node of an edge, or null when the edge does not hold `node`.
VyrQelStNode* OtherNode(VyrQelStObject* edge, const VyrQelStNode* node)
{
  VyrQelStListOfObjects ends(2);
  if (!edge || FAILED(edge->GetComposition(ends)) || ends.GetNumberOf() < 2)
    return nullptr;
  if (ends[0] == node)
    return static_cast<VyrQelStNode*>(ends[1]);
  if (ends[1] == node)
    return static_cast<VyrQelStNode*>(ends[0]);
  return nullptr;
}

// Holds one relaxation's ratings while the next one overwrites the members that
// ComputeLayerQuality fills.
struct LayerValues
{
  double largestAngle;
  double smallestWarp;
  bool inverted;
};
}  // namespace

// Indices below boundaryCount are the fixed boundary nodes and the rest, up to nodeCount, are the
// interior nodes that relaxation may move. Both star sets are sized here, so later steps index
// them directly by node.
VyrQelSweep3DLayerQuality::VyrQelSweep3DLayerQuality(VyrQelHashPTab* sourceNodes,
                                                     VyrQelHashPTab* lateralNodes, int nodeCount,
                                                     int boundaryCount)
    : _SourceNodes(sourceNodes),
      _LateralNodes(lateralNodes),
      _NodeCount(nodeCount),
      _BoundaryCount(boundaryCount),
      _FanStars(std::max(nodeCount, 0)),
      _SpreadStars(std::max(nodeCount, 0)),
      _CurrentStars(&_FanStars)
{}

VyrQelSweep3DLayerQuality::~VyrQelSweep3DLayerQuality() = default;

// Gives the index shared by the stars and the position arrays; callers treat a negative result as
// a node outside the source face.
int VyrQelSweep3DLayerQuality::SourceIndex(VyrQelStNode* node) const
{
  return node && _SourceNodes ? _SourceNodes->Find(node) : -1;
}

HRESULT VyrQelSweep3DLayerQuality::Initialize(const double* sourcePositions)
{
  if (!_SourceNodes || !sourcePositions)
    return E_UNEXPECTED;
  // The fan stars come first because the spread stars copy their reference values further down.
  VYR_TRY(BuildStars(_FanStars, sourcePositions, /*spread=*/false));
  for (int i = _BoundaryCount; i < _NodeCount; ++i)
    VYR_TRY(BuildTriangles(_SpreadStars[i], sourcePositions, static_cast<VyrQelStNode*>(_SourceNodes->Get(i)),
                           /*spread=*/true));
  for (int i = 0; i < _NodeCount; ++i)
  {
    auto* node = static_cast<VyrQelStNode*>(_SourceNodes->Get(i));
    if (!node)
      return VYR_FAIL("a source node of the layer sweep is missing");
    VyrQelSweep3DNodeStar& spread = _SpreadStars[i];
    const VyrQelSweep3DNodeStar& fan = _FanStars[i];
    (void)BuildCorners(spread, node);
    // The reference angles and warp depend on the faces around the node, not on the relaxation
    // triangles, so they are copied from the fan star instead of being measured twice. The spread
    // star needs its own corners because the quality methods read them from whichever star set is
    // current.
    spread.referenceSmallestAngle = fan.referenceSmallestAngle;
    spread.referenceLargestAngle = fan.referenceLargestAngle;
    spread.referenceSmallestWarp = fan.referenceSmallestWarp;
    spread.referenceInverted = fan.referenceInverted;
  }
  return S_OK;
}

// Builds the triangles and corners of each node, then measures the source mesh with the same
// methods that later judge a layer, so the two sets of numbers are directly comparable.
HRESULT VyrQelSweep3DLayerQuality::BuildStars(std::vector<VyrQelSweep3DNodeStar>& stars,
                                              const double* positions, bool spread)
{
  for (int i = 0; i < _NodeCount; ++i)
  {
    auto* node = static_cast<VyrQelStNode*>(_SourceNodes->Get(i));
    if (!node)
      return VYR_FAIL("a source node of the layer sweep is missing");
    VyrQelSweep3DNodeStar& star = stars[i];
    // Boundary nodes are not moved by RelaxLayer, so they need corners for the quality check but
    // no triangles.
    if (i >= _BoundaryCount)
      VYR_TRY(BuildTriangles(star, positions, node, spread));
    // A step that fails leaves the remaining reference values at their defaults.
    if (FAILED(BuildCorners(star, node)))
      continue;
    // The reference values are measured in place: what a failing measure reached stays.
    const double* p = node->GetCoordinates();
    bool inverted = false;
    const HRESULT angles = ComputeCornerAngles(star, positions, p, star.referenceSmallestAngle,
                                               star.referenceLargestAngle, inverted);
    star.referenceInverted = inverted ? 1 : 0;
    if (FAILED(angles))
      continue;
    (void)ComputeWarp(star, positions, p, star.referenceSmallestWarp);
  }
  for (int i = 0; i < _NodeCount; ++i)
  {
    // Besides the per-node references, the extremes over the whole source face are kept:
    // CheckLayer uses the largest angle to pick an allowance, and OptimizeLayer uses it to decide
    // whether to try the spread stars.
    _ReferenceLargestAngle = std::max(_ReferenceLargestAngle, stars[i].referenceLargestAngle);
    _ReferenceSmallestWarp = std::min(_ReferenceSmallestWarp, stars[i].referenceSmallestWarp);
    if (stars[i].referenceInverted)
      _ReferenceInverted = 1;
  }
  return S_OK;
}

// Stores three indices per usable face: the two nodes joined to this one by an edge of the face,
// then the opposite node of a quadrangle or -1. A face with a neighbour outside the source table
// is skipped. Success can therefore still leave the list empty, which the measuring methods report
// as an error.
HRESULT VyrQelSweep3DLayerQuality::BuildCorners(VyrQelSweep3DNodeStar& star, VyrQelStNode* node)
{
  star.corners.RemoveAll();
  VyrQelStListOfObjects faces;
  if (!node || node->GetLinkedFaces(faces, nullptr) <= 0 || faces.GetNumberOf() == 0)
    return E_UNEXPECTED;
  if (!node->GetCoordinates())
    return E_UNEXPECTED;
  for (int f = 0; f < faces.GetNumberOf(); ++f)
  {
    VyrQelStObject* face = faces[f];
    VyrQelStListOfObjects edges(4);
    if (!face || FAILED(face->GetEdges(edges)))
      continue;
    VyrQelStNode* ends[2] = {nullptr, nullptr};
    int found = 0;
    // Only two edges of a face meet at the node, so the search ends once both far ends are found.
    for (int e = 0; e < edges.GetNumberOf() && found < 2; ++e)
      if (VyrQelStNode* other = OtherNode(edges[e], node))
        ends[found++] = other;
    const int a = SourceIndex(ends[0]);
    const int b = SourceIndex(ends[1]);
    if (found < 2 || a < 0 || b < 0)
      continue;
    // Stays -1 for a triangle, which tells ComputeCornerAngles to measure one plain angle and
    // ComputeWarp to skip the face.
    int opposite = -1;
    if (edges.GetNumberOf() == 4)
    {
      VyrQelStListOfObjects nodes(4);
      if (SUCCEEDED(face->GetComposition(nodes)))
        for (int k = 0; k < nodes.GetNumberOf(); ++k)
        {
          VyrQelStObject* candidate = nodes[k];
          if (candidate != node && candidate != ends[0] && candidate != ends[1])
          {
            opposite = SourceIndex(static_cast<VyrQelStNode*>(candidate));
            break;
          }
        }
    }
    star.corners.Append(a);
    star.corners.Append(b);
    star.corners.Append(opposite);
  }
  return S_OK;
}

HRESULT VyrQelSweep3DLayerQuality::BuildTriangles(VyrQelSweep3DNodeStar& star, const double* positions,
                                                  VyrQelStNode* node, bool spread)
{
  // Raised before any step that can fail, so a star left half built is passed over by RelaxLayer.
  // It is cleared only at the end, once at least one triangle is valid.
  star.noTriangle = 1;
  if (!node)
    return VYR_FAIL("a source node of the layer sweep is missing");

  // The face neighbours that are source nodes, ordered into a ring by edges.
  VyrQelStListOfObjects neighbours;
  // Neighbours by faces include the opposite corners of quadrangles. A node surrounded by four
  // quadrangles has eight of them, not just the four it shares edges with.
  VYR_TRY(node->GetLinkedNodesByFaces(neighbours, static_cast<const VyrIQelStPartition*>(nullptr)));
  std::vector<VyrQelStNode*> around;
  for (int k = 0; k < neighbours.GetNumberOf(); ++k)
  {
    auto* neighbour = static_cast<VyrQelStNode*>(neighbours[k]);
    if (SourceIndex(neighbour) >= 0)
      around.push_back(neighbour);
  }
  if (around.size() < 3)
    return VYR_FAIL("a node of the source face has fewer than three face neighbours");

  // Walks from neighbour to neighbour along mesh edges to put them in cyclic order. The centre
  // node is excluded because it is linked to ring nodes too, and the node before the last one
  // because the walk would otherwise turn straight back.
  std::vector<VyrQelStNode*> ring{around[0]};
  while (ring.size() < around.size())
  {
    VyrQelStNode* last = ring.back();
    VyrQelStNode* before = ring.size() > 1 ? ring[ring.size() - 2] : nullptr;
    VyrQelStListOfObjects linked;
    last->GetLinkedNodes(linked);
    VyrQelStNode* next = nullptr;
    for (int k = 0; k < linked.GetNumberOf() && !next; ++k)
    {
      auto* candidate = static_cast<VyrQelStNode*>(linked[k]);
      if (candidate != node && candidate != before &&
          std::find(around.begin(), around.end(), candidate) != around.end())
        next = candidate;
    }
    if (!next)
      return VYR_FAIL("the neighbours of a source node do not close into a ring");
    ring.push_back(next);
  }

  const int n = static_cast<int>(ring.size());
  std::vector<int> r(n);
  for (int k = 0; k < n; ++k)
    r[k] = SourceIndex(ring[k]);

  // One slot more than a spread star needs. The lambda below writes only within this size but
  // keeps counting, so a wrong count is caught by the checks that follow instead of overrunning
  // the array.
  star.triangles.assign(n + 1, VyrQelSweep3DStarTriangle());
  int made = 0;
  int planned = 0;
  auto add = [&](int a, int b, int c) {
    if (made <= n)
    {
      star.triangles[made].vertices[0] = a;
      star.triangles[made].vertices[1] = b;
      star.triangles[made].vertices[2] = c;
    }
    ++made;
  };
  if (!spread)
  {
    // A fan from the first ring node on the lateral boundary, so that the fan leans on fixed nodes.
    planned = n - 2;
    int b = 0;
    for (int k = 0; k < n; ++k)
      if (_LateralNodes && _LateralNodes->IsIn(ring[k]))
      {
        b = k;
        break;
      }
    for (int j = b + 1; j <= n - 2; ++j)
      add(r[b], r[j], r[j + 1]);
    if (b > 0 && b < n - 1)
      add(r[b], r[n - 1], r[0]);
    for (int j = 0; j <= b - 2; ++j)
      add(r[b], r[j], r[j + 1]);
    if (made > planned)
      return VYR_FAIL("a relaxation fan has more triangles than its ring allows");
  }
  else
  {
    // One triangle starts at each ring node and takes its other corners about a third of the ring
    // further on. With n = 8 the step is 2, so the first is (0,2,4) and the last (7,1,3). Such
    // triangles surround the node more evenly than those of a fan, and no single ring node is
    // favoured.
    planned = n;
    const int step = std::max(n / 3, 1);
    for (int j = 0; j < n; ++j)
      add(r[j], r[(j + step) % n], r[(j + 2 * step) % n]);
  }
  if (made != planned)
    return VYR_FAIL("a node star has not the triangles its ring plans");
  star.triangles.resize(made);
  star.triangleCount = made;

  const double* p = node->GetCoordinates();
  if (!p)
    return E_UNEXPECTED;
  bool anyValid = false;
  for (VyrQelSweep3DStarTriangle& triangle : star.triangles)
  {
    // The coordinates are computed once from the source mesh; RelaxLayer later applies them to the
    // moved vertices of the layer.
    if (SUCCEEDED(triangle.ComputeCoordinates(positions, p)))
      triangle.UpdateValidity();
    anyValid = anyValid || triangle.valid;
  }
  if (anyValid)
    star.noTriangle = 0;
  return S_OK;
}

// Measures the unsigned angle at p between the directions to nodes i and j, from 0 to π. A side
// shorter than kShortVector has no usable direction and is an error.
HRESULT VyrQelSweep3DLayerQuality::ComputeAngle(const double* positions, const double* p, int i, int j,
                                                double& angle)
{
  const VyrMathVector centre(p);
  VyrMathVector u = At(positions, i) - centre;
  VyrMathVector v = At(positions, j) - centre;
  const double lu = u.Norm();
  const double lv = v.Norm();
  if (lu < kShortVector || lv < kShortVector)
    return VYR_FAIL("a corner of the layer has a zero-length side");
  const double cosine = (u * v) / (lu * lv);
  angle = cosine > 1.0 ? 0.0 : cosine < -1.0 ? kPi : std::acos(cosine);
  return S_OK;
}

// Returns the extremes over the corners at p and whether a quadrangle among them is inverted. It
// stops at the first corner that cannot be measured, leaving in the outputs what was found up to
// then.
HRESULT VyrQelSweep3DLayerQuality::ComputeCornerAngles(const VyrQelSweep3DNodeStar& star,
                                                       const double* positions, const double* p,
                                                       double& smallest, double& largest, bool& inverted)
{
  smallest = kPi;
  largest = 0.0;
  inverted = false;
  const VyrRawCollint& corners = star.corners;
  if (corners.Size() < 3)
    return E_UNEXPECTED;
  const VyrMathVector centre(p);
  // The corner list is read from index 1 in steps of three, so t + 2 may equal the size.
  for (int t = 1; t + 2 <= corners.Size(); t += 3)
  {
    const int a = corners[t], b = corners[t + 1], c = corners[t + 2];
    double theta = 0.0;
    if (c >= 0)
    {
      // A quadrangle's corner is the sum of the angles on both sides of its diagonal, so it can
      // exceed 180° where a direct angle could not. A square gives 45° + 45° = 90°.
      double first = 0.0, second = 0.0;
      VYR_TRY(ComputeAngle(positions, p, a, c, first));
      VYR_TRY(ComputeAngle(positions, p, b, c, second));
      theta = first + second;
      // The diagonal to the opposite node must lie between the two sides of the corner.
      const VyrMathVector A = At(positions, a) - centre;
      const VyrMathVector B = At(positions, b) - centre;
      const VyrMathVector K = At(positions, c) - centre;
      // The two cross products point the same way when the diagonal runs between the sides. With
      // sides along (1,0) and (0,1) and the opposite node at (-1,1) they are opposed, and the
      // corner becomes 135° + 45° + 180° = 360°. The added half turn makes an inverted corner
      // stand out as the largest angle.
      if ((K ^ B) * (A ^ K) < 0.0)
      {
        inverted = true;
        theta += kPi;
      }
    }
    else
      VYR_TRY(ComputeAngle(positions, p, a, b, theta));
    smallest = std::min(smallest, theta);
    largest = std::max(largest, theta);
  }
  return S_OK;
}

// Gives the smallest warp cosine over the quadrangles at p. 1 means flat, and a node with only
// triangles around it keeps that value.
HRESULT VyrQelSweep3DLayerQuality::ComputeWarp(const VyrQelSweep3DNodeStar& star, const double* positions,
                                               const double* p, double& warp)
{
  warp = 1.0;
  const VyrRawCollint& corners = star.corners;
  if (corners.Size() < 3)
    return E_UNEXPECTED;
  HRESULT result = S_OK;
  for (int t = 1; t + 2 <= corners.Size(); t += 3)
  {
    const int c = corners[t + 2];
    if (c < 0)
      continue;
    double w = 1.0;
    result = ComputeCornerWarp(p, positions + 3 * corners[t], positions + 3 * c,
                               positions + 3 * corners[t + 1], w);
    if (SUCCEEDED(result))
      warp = std::min(warp, w);
  }
  return result;
}

HRESULT VyrQelSweep3DLayerQuality::ComputeCornerWarp(const double* P, const double* A, const double* O,
                                                     const double* B, double& warp)
{
  const VyrMathVector p(P), a(A), o(O), b(B);
  // The four normals belong to the triangles PAB, PAO, OAB and OBP, which are the halves of the
  // quadrangle under both of its diagonals. They are parallel when the quadrangle is flat.
  VyrMathVector normals[4] = {(p - a) ^ (p - b), (p - a) ^ (o - a), (o - b) ^ (o - a), (o - b) ^ (p - b)};
  for (VyrMathVector& normal : normals)
  {
    const double length = normal.Norm();
    if (length < kShortVector)
      return VYR_FAIL("a quadrangle corner of the layer is degenerate");
    normal /= length;
  }
  // The absolute value removes the effect of each triangle's orientation. For the unit square with
  // P at the origin and O lifted by 1, the three cosines are 0.707, 0.577 and 0.707, so the warp
  // is 0.577, an angle of about 55°.
  warp = std::min({std::fabs(normals[0] * normals[1]), std::fabs(normals[0] * normals[2]),
                   std::fabs(normals[0] * normals[3])});
  return S_OK;
}

// Compares each node with its own source references, so a layer is refused for getting worse than
// the source and not for inheriting its poor corners. The loop goes on after a refusal so that the
// stored extremes describe the whole layer.
bool VyrQelSweep3DLayerQuality::CheckLayer(const double* positions)
{
  std::vector<VyrQelSweep3DNodeStar>* stars = _CurrentStars ? _CurrentStars : &_FanStars;
  if (!positions || static_cast<int>(stars->size()) < _NodeCount)
    return false;
  _Inverted = 0;
  _LargestAngle = 0.0;
  _SmallestWarp = 1.0;
  bool accepted = true;
  for (int i = 0; i < _NodeCount; ++i)
  {
    const VyrQelSweep3DNodeStar& star = (*stars)[i];
    const double rMin = star.referenceSmallestAngle;
    const double rMax = star.referenceLargestAngle;
    const double rWarp = star.referenceSmallestWarp;
    const double* p = positions + 3 * i;

    // A node whose corners cannot be measured is refused; what was measured of it still counts.
    double smallest = 0.0, largest = 0.0, warp = 1.0;
    bool inverted = false;
    bool refused = FAILED(ComputeCornerAngles(star, positions, p, smallest, largest, inverted)) ||
                   FAILED(ComputeWarp(star, positions, p, warp));
    if (!refused)
    {
      // An angle is questioned only when it is both below 45° and smaller than the source had at
      // this node. It is then refused if more than a third was lost: a source angle of 30° may
      // shrink to about 20°. The large-angle test runs only when this one does not apply.
      const bool smallChecked = smallest < kSmallAngle && smallest < rMin;
      if (smallChecked)
        refused = smallest < rMin - kSmallAngleLoss * rMin;
      else if (largest > kLargeAngle && largest > rMax)
      {
        // The permitted growth shrinks as the source angle nears 180°, where only the 1° margin is
        // left. For a source angle of 150° it is 40° - 33.3° + 1° = 7.7° if the corner is near or
        // above the largest source angle, and 60° - 50° + 1° = 11° otherwise.
        const bool big = largest > _ReferenceLargestAngle - kNearLargest;
        const double allowed =
            (big ? kBigAllowance - kBigAllowanceSlope * rMax : kAllowance - kAllowanceSlope * rMax) +
            kAllowanceMargin;
        refused = largest - rMax > allowed;
      }
      if (!refused && warp < kWarpLimit && warp < rWarp)
        refused = rWarp - (kWarpSlope * warp + kWarpMargin) > warp;
    }
    _LargestAngle = std::max(_LargestAngle, largest);
    _SmallestWarp = std::min(_SmallestWarp, warp);
    if (inverted)
      _Inverted = 1;
    if (refused)
      accepted = false;
  }
  return accepted;
}

// Rates the layer without judging it. A node that cannot be measured adds nothing to the extremes,
// and its error is returned after the remaining nodes have been rated.
HRESULT VyrQelSweep3DLayerQuality::ComputeLayerQuality(const double* positions)
{
  _LargestAngle = 0.0;
  _SmallestWarp = 1.0;
  _Inverted = 0;
  if (!positions || !_CurrentStars || _CurrentStars->empty())
    return E_INVALIDARG;
  HRESULT result = S_OK;
  for (int i = 0; i < _NodeCount; ++i)
  {
    const VyrQelSweep3DNodeStar& star = (*_CurrentStars)[i];
    const double* p = positions + 3 * i;
    double smallest = 0.0, largest = 0.0, warp = 1.0;
    bool inverted = false;
    HRESULT measured = ComputeCornerAngles(star, positions, p, smallest, largest, inverted);
    if (SUCCEEDED(measured))
      measured = ComputeWarp(star, positions, p, warp);
    if (FAILED(measured))
    {
      result = measured;
      continue;
    }
    _LargestAngle = std::max(_LargestAngle, largest);
    _SmallestWarp = std::min(_SmallestWarp, warp);
    if (inverted)
      _Inverted = 1;
  }
  _SmallestWarp = std::clamp(_SmallestWarp, -1.0, 1.0);
  return result;
}

// Moves interior nodes in place, so a node handled later in a pass already sees the new places of
// earlier ones. Running out of passes is not an error: the result is still S_OK, with converged
// left false.
HRESULT VyrQelSweep3DLayerQuality::RelaxLayer(std::vector<VyrQelSweep3DNodeStar>& stars, double* positions,
                                              double tolerance, VyrIQelStPartition* partition,
                                              bool& converged)
{
  if (!positions)
    return E_INVALIDARG;
  if (stars.empty())
    return E_UNEXPECTED;
  converged = false;
  std::vector<unsigned char> moved(_NodeCount, 0);
  std::unique_ptr<VyrQelPointOnSupport> work(partition ? partition->CreatePoint() : nullptr);

  // Each interior node starts dirty so that the first pass has work to do; boundary nodes stay
  // clean because they do not move.
  for (int i = 0; i < _NodeCount; ++i)
    stars[i].dirty = i >= _BoundaryCount ? 1 : 0;
  _Relaxed = 0;

  const double tolerance2 = tolerance * tolerance;
  for (int pass = 0; pass < kRelaxationPasses; ++pass)
  {
    if (_NodeCount <= _BoundaryCount)
    {
      converged = true;
      break;
    }
    std::fill(moved.begin() + _BoundaryCount, moved.end(), 0);
    bool moving = false;
    for (int i = _BoundaryCount; i < _NodeCount; ++i)
    {
      VyrQelSweep3DNodeStar& star = stars[i];
      if (star.noTriangle)
        continue;
      // A star is recomputed only if one of its vertices moved in the previous pass; otherwise its
      // proposals would hardly change.
      bool nearMove = false;
      for (const VyrQelSweep3DStarTriangle& triangle : star.triangles)
        for (const int v : triangle.vertices)
          nearMove = nearMove || (v >= 0 && v < _NodeCount && stars[v].dirty);
      if (!nearMove)
        continue;

      const VyrMathVector p = At(positions, i);
      VyrMathVector sum;
      int proposals = 0;
      for (VyrQelSweep3DStarTriangle& triangle : star.triangles)
      {
        if (!triangle.valid)
          continue;
        const VyrMathVector a = At(positions, triangle.vertices[0]);
        const VyrMathVector b = At(positions, triangle.vertices[1]);
        const VyrMathVector c = At(positions, triangle.vertices[2]);
        VyrMathVector n = (b - a) ^ (c - a);
        const double length = n.Norm();
        // A collapsed triangle keeps its tiny normal undivided, which avoids dividing by nearly
        // zero.
        if (length >= kShortVector)
          n /= length;
        n.GetCoord(triangle.normal);
        const double* w = triangle.coordinates;
        // A flipped triangle still helps while the node's projection lies inside it.
        if (n * VyrMathVector(triangle.referenceNormal) < 0.0 &&
            !(w[0] > 0.0 && w[0] < 1.0 && w[1] > 0.0 && w[1] < 1.0 && w[2] > 0.0 && w[2] < 1.0))
          continue;
        // Signed height of the node above the triangle's present plane. With a shortest source
        // edge of 2, the stored square is 4 and the triangle is used while the height stays under
        // 0.2.
        const double d = (p - a) * n;
        if (kPlaneOffsetFactor * d * d < triangle.smallestEdge)
        {
          // Each proposal keeps the node's height over the triangle and replaces its place within
          // the plane by the one it had in the source. Weights of one third each would put it
          // above the centroid. The accepted proposals are averaged with equal weight.
          sum += d * n + w[0] * a + w[1] * b + w[2] * c;
          ++proposals;
        }
      }
      if (proposals == 0)
        continue;
      VyrMathVector target = sum / proposals;
      // The move is measured before projection onto the support. A shorter move is still written
      // below, but it does not keep the iteration going.
      if ((target - p).SquareNorm() > tolerance2)
      {
        moved[i] = 1;
        moving = true;
      }
      if (work)
      {
        // With a partition given, the averaged point is pulled back onto the support, since a mean
        // of points on a curved surface generally lies off it.
        work->SetCoordinates(target.Data());
        work->LocateOnSupport(nullptr, 0);
        target = VyrMathVector(work->GetCoordinates());
      }
      target.GetCoord(positions + 3 * i);
    }
    if (!moving)
    {
      converged = true;
      break;
    }
    _Relaxed = 1;
    // The flags change only after the pass, so the decisions within a pass rest on the moves of
    // the previous one.
    for (int i = _BoundaryCount; i < _NodeCount; ++i)
      if (!stars[i].noTriangle)
        stars[i].dirty = moved[i];
  }
  return S_OK;
}

HRESULT VyrQelSweep3DLayerQuality::OptimizeLayer(double* positions, double tolerance,
                                                 VyrIQelStPartition* partition, bool& converged)
{
  if (!positions)
    return E_INVALIDARG;
  // Taken before the fan relaxation changes the positions, so that the spread relaxation starts
  // from the same layer and the two results can be compared.
  std::vector<double> copy(positions, positions + 3 * static_cast<std::size_t>(std::max(_NodeCount, 0)));
  _CurrentStars = &_FanStars;
  VYR_TRY(RelaxLayer(_FanStars, positions, tolerance, partition, converged));
  VYR_TRY(ComputeLayerQuality(positions));
  // With a largest source angle of 120°, the fan result is kept outright up to 132°.
  if (!(_LargestAngle > kSpreadTrigger * _ReferenceLargestAngle))
    return S_OK;

  const LayerValues fan{_LargestAngle, _SmallestWarp, _Inverted != 0};
  const bool fanConverged = converged;
  _CurrentStars = &_SpreadStars;
  bool spreadConverged = false;
  const HRESULT relaxed = RelaxLayer(_SpreadStars, copy.data(), tolerance, partition, spreadConverged);
  const HRESULT rated = SUCCEEDED(relaxed) ? ComputeLayerQuality(copy.data()) : relaxed;
  if (FAILED(rated))
  {
    // The spread run worked on the copy, so positions still hold the fan result; only the ratings
    // it overwrote have to be put back.
    SetLayerValues(fan.largestAngle, fan.smallestWarp);
    _Inverted = fan.inverted ? 1 : 0;
    return S_OK;
  }
  const LayerValues spread{_LargestAngle, _SmallestWarp, _Inverted != 0};
  const double aA = fan.largestAngle, aB = spread.largestAngle;
  const double alphaA = ClampedAcos(fan.smallestWarp), alphaB = ClampedAcos(spread.smallestWarp);
  // The tests run in order of weight: first a nearly flat corner that only one result has, then a
  // strong warp that only one has, then inversion. If none of them separates the two, the weighted
  // sum of angle changes decides.
  bool takeSpread = false;
  if (aB < kFlatCorner && kFlatCorner < aA)
    takeSpread = true;
  else if (aB > kFlatCorner && kFlatCorner > aA)
    takeSpread = false;
  else if (alphaB < kWarpAngle && kWarpAngle < alphaA)
    takeSpread = true;
  else if (alphaB > kWarpAngle && kWarpAngle > alphaA)
    takeSpread = false;
  else if (fan.inverted != spread.inverted)
    takeSpread = fan.inverted;
  else
    takeSpread = kWarpWeight * (alphaB - alphaA) + (aB - aA) < 0.0;

  if (takeSpread)
  {
    std::copy(copy.begin(), copy.end(), positions);
    converged = spreadConverged;
  }
  else
  {
    SetLayerValues(fan.largestAngle, fan.smallestWarp);
    _Inverted = fan.inverted ? 1 : 0;
    converged = fanConverged;
  }
  return rated;
}
