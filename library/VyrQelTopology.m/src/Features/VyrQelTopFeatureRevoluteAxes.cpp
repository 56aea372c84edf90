// Axes, apexes and centres of revolved faces rebuilt from their tessellation: node positions and
// support normals (and principal curvatures for fillets), for surfaces whose canonical form the
// modeller does not give.
#include "VyrMathLine.h"
#include "VyrMathPlane.h"
#include "VyrMathTransformation.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopCanonicForm.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFeatureRevolute.h"
#include "VyrQelTopNodeNormals.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopVertex.h"
#include "VyrTolerance.h"

#include <cfloat>
#include <cmath>

namespace
{
constexpr double kParallel = 0.001;         // | |n1.n2| - 1 | below it: parallel normals
constexpr double kIntersectionRatio = 0.001;  // of the scale: lines that meet
constexpr double kApexClearance = 0.1;        // of the scale: nodes too close to the apex
constexpr double kApexAgreement = 0.2;        // of the squared scale: two faces on one apex
// Gap between 1 and the absolute cosine of two axes: about 8 degrees.
constexpr double kAxisAgreement = 0.01;
// A much wider angle than for normals, about 26 degrees, since planes closer than this meet in a
// poorly determined line.
constexpr double kFilletPlaneParallel = 0.1;
constexpr double kFilletLineDistance = 0.1;  // of the scale
constexpr double kFilletLineParallel = 0.005;
// A fillet axis needs both this number of votes and the share below, so that a few chance
// agreements do not decide it.
constexpr int kMinVotes = 3;
constexpr double kVoteRatio = 0.95;

// The length tolerances of this file are fractions of this value: at a scale of 100, lines meet if
// they pass within 0.1 of each other.
double Scale(VyrQelTessSupport* support) { return VyrTolerance::ConvertScaleCategoryToScale(support->GetScale()); }

void Store(const VyrMathVector& from, double to[3])
{
  for (int i = 0; i < 3; ++i)
    to[i] = from[i];
}

void Store(const VyrMathPoint& from, double to[3])
{
  for (int i = 0; i < 3; ++i)
    to[i] = from[i];
}

// Only meaningful for unit vectors. Opposite vectors also count as parallel, and the limit is an
// angle of about 2.6 degrees.
bool Parallel(const VyrMathVector& a, const VyrMathVector& b) { return std::fabs(std::fabs(a * b) - 1.0) <= kParallel; }

// The first two usable node normals that are not parallel, in node order, with their indices:
// S_FALSE when no such pair exists, or the failure of reading a normal.
HRESULT FirstNonParallelPair(VyrQelTopNodeNormals& normals, int& first, int& second, VyrMathVector& ni,
                             VyrMathVector& nj)
{
  // A usable node is tried against all the others before the next one takes its place: if 0 and 1
  // are parallel and 2 is not, the result is 0 and 2.
  for (int i = 0; i < normals.Count(); ++i)
  {
    bool usable = false;
    VYR_TRY(normals.Normal(i, true, ni, usable));
    if (!usable)
      continue;
    for (int j = 0; j < normals.Count(); ++j)
    {
      if (j == i)
        continue;
      VYR_TRY(normals.Normal(j, true, nj, usable));
      if (!usable || Parallel(ni, nj))
        continue;
      // The indices are written only on success, while the two normals may have been overwritten
      // by rejected candidates.
      first = i;
      second = j;
      return S_OK;
    }
  }
  return S_FALSE;
}

// The line where the planes through the point spanned by (u1, v1) and by (u2, v2) meet.
bool MeetOfPlanes(const VyrMathPoint& origin1, const VyrMathVector& u1, const VyrMathVector& v1,
                  const VyrMathPoint& origin2, const VyrMathVector& u2, const VyrMathVector& v2, VyrMathLine& line)
{
  const VyrMathPlane first(origin1, u1, v1);
  const VyrMathPlane second(origin2, u2, v2);
  // Any result other than 1 means that there is no single line, so the line may be used only after
  // true.
  return first.Intersect(second, line) == 1;
}

// The apex plane of a cone node: through the apex, spanned by the node's normal and the way from
// the node to the apex.
bool AxisThroughApex(const VyrMathPoint& apex, const VyrMathPoint& p1, const VyrMathVector& n1,
                     const VyrMathPoint& p2, const VyrMathVector& n2, VyrMathVector& direction)
{
  VyrMathLine line;
  // On a cone, the normal at a node and the generator from the node to the apex span a plane that
  // contains the axis, so two such planes meet in it. A node lying on the apex gives no generator
  // and hence no plane.
  if (!MeetOfPlanes(apex, n1, apex - p1, apex, n2, apex - p2, line))
    return false;
  // The sense of the direction depends on the order of the nodes, so callers should compare it by
  // absolute value.
  direction = line.GetDirection().Normalized();
  return true;
}

bool Missing(const void* a, const void* b, const void* c, const void* d, const void* e, const void* f)
{
  return !a || !b || !c || !d || !e || !f;
}
}  // namespace

HRESULT VyrQelTopFeatureRevolute::ComputeCylinderAxis(const VyrMathTransformation* transformation,
                                                      const VyrSurface* surface,
                                                      VyrSoftwareConfiguration* configuration,
                                                      VyrQelTessSupport* support, VyrQelTessFace* tessFace,
                                                      const VyrQelTessNode* nodes, int count, unsigned char shortcut,
                                                      double direction[3], double point[3])
{
  if (Missing(transformation, surface, configuration, support, tessFace, nodes))
    return E_INVALIDARG;
  // The canonic form is tried first when allowed. A surface that is not recognised as a cylinder
  // falls through to the tessellation.
  if (shortcut)
  {
    const VyrQelTopCanonicForm form(surface, configuration);
    VyrMathPoint origin;
    VyrMathVector axis;
    double radius = 0.0;
    if (form.IsCylinder() && form.GetAxis(*transformation, origin, axis, radius))
    {
      Store(axis, direction);
      Store(origin, point);
      return S_OK;
    }
  }
  VyrQelTopNodeNormals normals(support, tessFace, nodes, count);
  int i = 0;
  int j = 0;
  VyrMathVector ni;
  VyrMathVector nj;
  const HRESULT found = FirstNonParallelPair(normals, i, j, ni, nj);
  // S_FALSE means that no two usable normals differ enough, as on a nearly flat strip; the outputs
  // are then untouched.
  if (found != S_OK)
    return found;
  // Normals of a cylinder are perpendicular to its axis, so their cross product runs along it:
  // (1,0,0) and (0,1,0) give (0,0,1). The result is not normalised and gets shorter as the normals
  // come closer to parallel.
  Store(ni ^ nj, direction);
  const VyrMathLine lineI(normals.Position(i), ni), lineJ(normals.Position(j), nj);
  double distance = 0.0, ti = 0.0, tj = 0.0;
  // Both normal lines cross the axis, but at different heights if the nodes are, so they need not
  // meet. The nearest point on the first line still lies on the axis: nodes (5,0,0) and (0,5,8) on
  // a cylinder about z give (0,0,0).
  lineI.DistanceTo(lineJ, distance, ti, tj);
  Store(lineI.EvalPoint(ti), point);
  return S_OK;
}

HRESULT VyrQelTopFeatureRevolute::ComputeSphereCenter(const VyrMathTransformation* transformation,
                                                      const VyrSurface* surface,
                                                      VyrSoftwareConfiguration* configuration,
                                                      VyrQelTessSupport* support, VyrQelTessFace* tessFace,
                                                      const VyrQelTessNode* nodes, int count, unsigned char shortcut,
                                                      double centre[3])
{
  if (!transformation || !surface || !support || !tessFace || !nodes)
    return E_INVALIDARG;
  if (shortcut)
  {
    const VyrQelTopCanonicForm form(surface, configuration);
    VyrMathPoint origin;
    VyrMathVector axis;
    double radius = 0.0;
    if (form.IsSphere() && form.GetAxis(*transformation, origin, axis, radius))
    {
      Store(origin, centre);
      return S_OK;
    }
  }
  const double tolerance = kIntersectionRatio * Scale(support);
  VyrQelTopNodeNormals normals(support, tessFace, nodes, count);
  int i = 0;
  int j = 0;
  VyrMathVector ni;
  VyrMathVector nj;
  const HRESULT found = FirstNonParallelPair(normals, i, j, ni, nj);
  if (found != S_OK)
    return found;
  // The first pair of non-parallel normals decides.
  const VyrMathLine lineI(normals.Position(i), ni), lineJ(normals.Position(j), nj);
  double ti = 0.0, tj = 0.0;
  // Unlike the normals of a cylinder, those of a sphere all run through one point, so the lines
  // must really meet within the tolerance. If they do not, the face is no sphere and the centre is
  // left alone.
  if (lineI.Intersect(lineJ, ti, tj, tolerance) != 1)
    return S_FALSE;
  Store(lineI.EvalPoint(ti), centre);
  return S_OK;
}

HRESULT VyrQelTopFeatureRevolute::ComputeConeApex(unsigned char firstFaceDone,
                                                  const VyrMathTransformation* transformation,
                                                  const VyrSurface* surface, VyrSoftwareConfiguration* configuration,
                                                  VyrQelTessSupport* support, VyrQelTessFace* tessFace,
                                                  const VyrQelTessNode* nodes, int count, int faceCount,
                                                  unsigned char shortcut, VyrMathPoint& apex,
                                                  unsigned char& apexFound, VyrMathPoint& point1,
                                                  VyrMathPoint& point2, VyrMathVector& normal1,
                                                  VyrMathVector& normal2)
{
  if (Missing(transformation, surface, configuration, support, tessFace, nodes))
    return E_INVALIDARG;
  // S_OK alone does not promise an apex: three nodes with parallel normals can end in S_OK with
  // this flag still 0, so the caller must test it.
  apexFound = 0;
  if (shortcut)
  {
    const VyrQelTopCanonicForm form(surface, configuration);
    if (form.IsCone() && form.GetApex(*transformation, apex))
    {
      // This way out leaves the two points and normals unset; a caller that needs them must pass
      // no shortcut.
      apexFound = 1;
      return S_OK;
    }
  }
  if (count < 3)
    return S_FALSE;
  VyrQelTopNodeNormals normals(support, tessFace, nodes, count);
  int chosen[3] = {-1, -1, -1};
  VyrMathVector n[3];
  // With just three nodes there is no choice: all must be usable and are taken in order. Whether
  // they are parallel is judged later, since the answer then depends on the other faces.
  if (count == 3)
  {
    for (int k = 0; k < 3; ++k)
    {
      bool usable = false;
      VYR_TRY(normals.Normal(k, true, n[k], usable));
      if (!usable)
        return S_FALSE;
      chosen[k] = k;
    }
  }
  else
  {
    // All three pairs must pass this test, because two parallel tangent planes would leave the
    // apex undetermined.
    const auto notParallel = [](const VyrMathVector& a, const VyrMathVector& b) {
      return std::fabs(1.0 - std::fabs(a * b)) >= kParallel;
    };
    for (int i = 0; i < count && chosen[0] < 0; ++i)
    {
      bool usable = false;
      VYR_TRY(normals.Normal(i, true, n[0], usable));
      if (!usable)
        continue;
      for (int j = 0; j < count && chosen[0] < 0; ++j)
      {
        if (j == i)
          continue;
        VYR_TRY(normals.Normal(j, true, n[1], usable));
        if (!usable || !notParallel(n[0], n[1]))
          continue;
        // The break only leaves this loop; the two outer ones stop because chosen[0] is then no
        // longer negative.
        for (int k = 0; k < count; ++k)
        {
          if (k == i || k == j)
            continue;
          VYR_TRY(normals.Normal(k, true, n[2], usable));
          if (!usable || !notParallel(n[0], n[2]) || !notParallel(n[1], n[2]))
            continue;
          chosen[0] = i;
          chosen[1] = j;
          chosen[2] = k;
          break;
        }
      }
    }
    if (chosen[0] < 0)
      return S_FALSE;
  }
  // The first two nodes are handed out before the apex is computed, so the caller can use them
  // with an apex known from another face.
  point1 = normals.Position(chosen[0]);
  normal1 = n[0];
  point2 = normals.Position(chosen[1]);
  normal2 = n[1];
  if (count == 3)
  {
    // Compares the pairs 0-1, 0-2 and 1-2. A parallel pair is a failure only for a first face that
    // has no other to help it; otherwise the call ends in S_OK without an apex.
    for (int a = 0; a < 3; ++a)
      for (int b = a + 1; b < 3; ++b)
        if (std::fabs(1.0 - std::fabs(n[a] * n[b])) < kParallel)
          return !firstFaceDone && faceCount < 2 ? VYR_FAIL("a lone cone face of three nodes has parallel normals")
                                                 : S_OK;
  }
  // The apex is where three tangent planes meet.
  const VyrMathPlane ti(normals.Position(chosen[0]), n[0]);
  const VyrMathPlane tj(normals.Position(chosen[1]), n[1]);
  const VyrMathPlane tk(normals.Position(chosen[2]), n[2]);
  VyrMathLine l1, l2;
  // Each tangent plane of a cone passes through the apex, so the first two planes meet in a line
  // through it, and so do the last two.
  if (ti.Intersect(tj, l1) != 1 || tj.Intersect(tk, l2) != 1)
    return VYR_FAIL("two tangent planes of a cone do not meet");
  double t1 = 0.0, t2 = 0.0;
  // The two lines lie in the shared middle plane, so they cross unless they are parallel, as they
  // would be on a cylinder.
  if (l1.Intersect(l2, t1, t2, kIntersectionRatio * Scale(support)) != 1)
    return VYR_FAIL("the tangent planes of a cone meet in no point");
  apex = l1.EvalPoint(t1);
  apexFound = 1;
  return S_OK;
}

HRESULT VyrQelTopFeatureRevolute::ComputeConeAxis(unsigned char firstFaceDone, VyrQelTopSkin* skin,
                                                  const VyrMathTransformation* transformation,
                                                  const VyrSurface* surface, VyrSoftwareConfiguration* configuration,
                                                  VyrQelTessSupport* support, VyrQelTessFace* tessFace,
                                                  const VyrQelTessNode* nodes, int count, int faceCount,
                                                  unsigned char shortcut, double direction[3], double point[3],
                                                  unsigned char& apexKnown, unsigned char& apexFar,
                                                  unsigned char& axisComputed)
{
  if (Missing(transformation, surface, configuration, support, tessFace, nodes))
    return E_INVALIDARG;
  // Several faces of one cone are handled by successive calls that share direction, point,
  // apexKnown and apexFar. The first face proposes an apex and an axis, and a later face confirms
  // or corrects them. This flag is set only for a canonic cone or after such a later face.
  axisComputed = 0;
  if (shortcut)
  {
    const VyrQelTopCanonicForm form(surface, configuration);
    VyrMathPoint origin;
    VyrMathVector axis;
    double radius = 0.0;
    if (form.IsCone() && form.GetAxis(*transformation, origin, axis, radius))
    {
      Store(axis, direction);
      Store(origin, point);
      axisComputed = 1;
      apexKnown = 1;
      return S_OK;
    }
  }
  const double scale = Scale(support);
  VyrMathPoint apex, p1, p2;
  VyrMathVector n1, n2;
  unsigned char found = 0;
  // The shortcut is switched off here because the nodes and normals are needed, not just the apex.
  const HRESULT result = ComputeConeApex(firstFaceDone, transformation, surface, configuration, support, tessFace,
                                         nodes, count, faceCount, 0, apex, found, p1, p2, n1, n2);
  if (FAILED(result))
    return result;
  // A face without an apex of its own borrows the one that an earlier face left in point; a first
  // face has none to borrow and stops here.
  if (!found)
  {
    if (!firstFaceDone)
      return result;
    apex = VyrMathPoint(point);
  }

  // Without three usable normals the apex search gives no nodes: the pair is then looked for here,
  // as for nodes too close to the apex, rather than taken from unset points.
  const bool paired = result == S_OK;
  const double clearance = kApexClearance * scale;
  // Close to the apex the way from node to apex is too short to fix a plane. At a scale of 100,
  // nodes nearer than 10 are replaced.
  if (!paired || p1.DistanceTo(apex) < clearance || p2.DistanceTo(apex) < clearance)
  {
    VyrQelTopNodeNormals normals(support, tessFace, nodes, count);
    bool replaced = false;
    for (int i = 0; i < count && !replaced; ++i)
    {
      VyrMathVector ni;
      bool usable = false;
      if (normals.Position(i).DistanceTo(apex) < clearance)
        continue;
      VYR_TRY(normals.Normal(i, true, ni, usable));
      if (!usable)
        continue;
      for (int j = 0; j < count; ++j)
      {
        VyrMathVector nj;
        if (j == i || normals.Position(j).DistanceTo(apex) < clearance)
          continue;
        VYR_TRY(normals.Normal(j, true, nj, usable));
        // For unit normals this is the squared sine of their angle, so the limit is about 1.8
        // degrees, a little tighter than in Parallel.
        if (!usable || (ni ^ nj).SquareNorm() < kParallel)
          continue;
        p1 = normals.Position(i);
        n1 = ni;
        p2 = normals.Position(j);
        n2 = nj;
        replaced = true;
        break;
      }
    }
    // No usable pair far enough from the apex: the axis stays unconfirmed, which the caller sees
    // from axisComputed and not from the result.
    if (!replaced)
      return result;
  }

  if (!apexKnown)
  {
    Store(apex, point);
    VyrMathVector axis;
    if (!AxisThroughApex(apex, p1, n1, p2, n2, axis))
      return VYR_FAIL("the apex planes of a cone face do not meet");
    Store(axis, direction);
    apexKnown = 1;
    // A single face only proposes the axis, so axisComputed is still 0 here.
    return result;
  }

  bool recomputed = false;
  const double d2 = apex.SquareDistanceTo(VyrMathPoint(point));
  // Both sides are squared lengths, so the apexes may lie about 0.45 of the scale apart. At a
  // scale of 10 the limit is 20: a distance of 4 gives 16 and agrees, a distance of 5 gives 25 and
  // does not.
  if (d2 > kApexAgreement * scale * scale)
  {
    if (faceCount != 2 || !skin)
      return result;
    // Two cone faces whose apexes disagree: the axis passes where the lines of their two shared
    // edges meet.
    VyrQelListOfTopologicalObject internal, boundary;
    if (FAILED(skin->GetAllEdges(internal, boundary, 0)))
      return VYR_FAIL("the edges of a cone skin cannot be listed");
    // Two faces that close up into a full cone share exactly two edges; with another number there
    // is no pair of lines to intersect.
    if (internal.Size() != 2)
      return result;
    VyrMathLine lines[2];
    for (int k = 0; k < 2; ++k)
    {
      auto* edge = static_cast<VyrQelTopEdge*>(internal.GetAt(k));
      VyrQelTopVertex *start = nullptr, *end = nullptr;
      if (edge)
        edge->GetVertices(start, end);
      if (!start || !end)
        return result;
      double a[3], b[3];
      start->GetCoor(a);
      end->GetCoor(b);
      // Only the end vertices count: a shared edge of a cone is taken as a straight generator,
      // whose line runs on to the apex.
      lines[k].Set(VyrMathPoint(a), VyrMathPoint(b));
    }
    double t1 = 0.0, t2 = 0.0;
    if (lines[0].Intersect(lines[1], t1, t2, kIntersectionRatio * scale) != 1)
      return result;
    Store(lines[0].EvalPoint(t1), point);
    apexFar = 0;
    // From here the direction found below replaces the stored one instead of being checked against
    // it.
    recomputed = true;
  }
  else if (apexFar)
    return result;

  // With four or more nodes the pair was already chosen for its angle. With fewer it may come
  // unchecked from the apex search, and parallel normals cannot confirm an axis.
  if (count < 4 && std::fabs(1.0 - std::fabs(n2 * n1)) <= kParallel)
    return result;
  VyrMathVector axis;
  if (!AxisThroughApex(apex, p1, n1, p2, n2, axis))
    return VYR_FAIL("the apex planes of a cone face do not meet");
  // The absolute value lets the two faces give opposite senses for the same axis.
  if (!recomputed && std::fabs(std::fabs(axis * VyrMathVector(direction)) - 1.0) > kAxisAgreement)
    return VYR_FAIL("two faces of a cone disagree on its axis");
  if (recomputed)
    Store(axis, direction);
  axisComputed = 1;
  // The result is still that of the apex search, so it may be S_FALSE even though the axis has
  // just been confirmed.
  return result;
}

HRESULT VyrQelTopFeatureRevolute::ComputeFilletAxis(const VyrMathTransformation* transformation,
                                                    const VyrSurface* surface, VyrSoftwareConfiguration* configuration,
                                                    VyrQelTessSupport* support, VyrQelTessFace* tessFace,
                                                    const VyrQelTessNode* nodes, int count, unsigned char shortcut,
                                                    double direction[3], double point[3], double& minCurvature,
                                                    double& maxCurvature)
{
  if (Missing(transformation, surface, configuration, support, tessFace, nodes))
    return E_INVALIDARG;
  // On success this way out leaves minCurvature and maxCurvature as they were.
  if (shortcut)
  {
    const VyrQelTopCanonicForm form(surface, configuration);
    VyrMathPoint origin;
    VyrMathVector axis;
    double radius = 0.0;
    if (form.IsTorus() && form.GetAxis(*transformation, origin, axis, radius))
    {
      Store(axis, direction);
      Store(origin, point);
      return S_OK;
    }
  }
  const double scale = Scale(support);
  // One guess at which principal direction follows the profile. On a surface of revolution, that
  // direction and the normal span a plane holding the axis, so the planes of the right guess share
  // one line. The reference plane comes from the first usable node, and each later plane is
  // intersected with it.
  struct Candidate
  {
    VyrMathPlane reference;
    VyrMathLine line;
    bool hasLine = false;
    int votes = 0;
    int tries = 0;
  };
  Candidate candidates[2];
  bool haveReference = false;
  VyrQelTopNodeNormals normals(support, tessFace, nodes, count);
  for (int k = 0; k < normals.Count(); ++k)
  {
    const VyrMathPoint position = normals.Position(k);
    VyrQel2DPointOnSupport located(support, position.Data());
    VYR_TRY(located.LocateOnSupport(tessFace, 0, 0, nullptr));
    double k1 = 0.0, k2 = 0.0;
    VyrMathVector d1, d2;
    unsigned char surfaceFlag = 0;
    VYR_TRY(located.EvalMainCurvatureAndDirection(k1, k2, d1, d2, surfaceFlag));
    // The curvatures are signed against the face's normal: the smaller one is the smaller in
    // magnitude, whichever side the normal points to, and each direction follows its curvature.
    if (std::fabs(k1) > std::fabs(k2))
    {
      // For example, -0.5 and 0.1 become 0.1 and -0.5, and the directions change places with them.
      std::swap(k1, k2);
      std::swap(d1, d2);
    }
    const double kmin = std::fabs(k1), kmax = std::fabs(k2);
    const VyrMathVector directions[2] = {*transformation * d1, *transformation * d2};
    // Without curvature in either direction the surface is flat at this node, so the face is no
    // fillet.
    if (kmax < DBL_EPSILON)
      return S_FALSE;
    // Node 0 sets the curvatures that the other nodes must repeat, even if its normal turns out
    // unusable. At a scale of 100 the allowed difference is 0.01: 0.505 agrees with 0.5, while
    // 0.52 ends the search.
    if (k == 0)
    {
      minCurvature = kmin;
      maxCurvature = kmax;
    }
    else if (std::fabs(kmin - minCurvature) > 1.0 / scale || std::fabs(kmax - maxCurvature) > 1.0 / scale)
      return S_FALSE;
    VyrMathVector n;
    bool usable = false;
    VYR_TRY(normals.Normal(k, false, n, usable));
    if (!usable)
      continue;
    // The first usable node only supplies the two reference planes; it casts no vote.
    if (!haveReference)
    {
      for (int c = 0; c < 2; ++c)
        candidates[c].reference = VyrMathPlane(position, directions[c], n);
      haveReference = true;
      continue;
    }
    for (int c = 0; c < 2; ++c)
    {
      Candidate& candidate = candidates[c];
      const VyrMathPlane plane(position, directions[c], n);
      const VyrMathVector nRef = candidate.reference.GetNormal().Normalized();
      const VyrMathVector nK = plane.GetNormal().Normalized();
      // Planes this close to the reference are passed over before the try is counted, so they do
      // not lower the share of votes.
      if (std::fabs(std::fabs(nRef * nK) - 1.0) < kFilletPlaneParallel)
        continue;
      VyrMathLine line;
      if (candidate.reference.Intersect(plane, line) != 1)
        return S_FALSE;
      ++candidate.tries;
      if (!candidate.hasLine)
      {
        candidate.line = line;
        candidate.hasLine = true;
        // The first line becomes the one that later lines are compared with, and counts as a vote
        // for itself.
        candidate.votes = 1;
        continue;
      }
      double distance = 0.0, t1 = 0.0, t2 = 0.0;
      line.DistanceTo(candidate.line, distance, t1, t2);
      const double alignment =
          1.0 - std::fabs(line.GetDirection().Normalized() * candidate.line.GetDirection().Normalized());
      // A vote needs both nearness and direction: at a scale of 100, a distance of at most 10 and
      // an angle of at most about 5.7 degrees.
      if (distance <= kFilletLineDistance * scale && alignment <= kFilletLineParallel)
        ++candidate.votes;
    }
  }
  // The votes are judged once every node has been seen, whether or not the last one was usable.
  bool valid[2];
  // Three votes out of three tries pass, but three out of four do not, as 3.8 would be needed. At
  // least four usable nodes are therefore required: the reference and three that vote.
  for (int c = 0; c < 2; ++c)
    valid[c] = candidates[c].hasLine && candidates[c].votes >= kMinVotes &&
               candidates[c].votes >= kVoteRatio * candidates[c].tries;
  // Exactly one guess must hold. If neither does there is no axis, and if both do nothing tells
  // which is the right one.
  if (valid[0] == valid[1])
    return S_FALSE;
  const Candidate& chosen = valid[0] ? candidates[0] : candidates[1];
  Store(chosen.line.GetDirection().Normalized(), direction);
  VyrMathPoint foot;
  // The line has no natural origin, so the foot of the first node is stored, which keeps the point
  // close to the face.
  chosen.line.Project(normals.Position(0), &foot);
  Store(foot, point);
  return S_OK;
}
