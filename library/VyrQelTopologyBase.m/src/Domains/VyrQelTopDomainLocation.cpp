// Where a point of the support lies against a domain (on one of its faces, how far from its
// boundary, inside or outside), and paths on the support between two vertices of the domain.
#include "VyrMathBox.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelSort.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveSol.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopLayerServices.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTolerance.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Codes of the public inside test.
constexpr short kNoContour = 87;
// The codes from 87 up cannot be mistaken for the answers -1 (inside), 1 (outside) and 0 (no
// usable edge).
constexpr short kInactive = 88;
constexpr short kNotOnFaces = 89;
constexpr short kBadArgument = 90;
constexpr short kInternalEdge = 91;
constexpr short kNoSpecifications = 93;
// What a use answers when it cannot decide.
constexpr short kUndecided = -2;
constexpr short kNoSupport = 94;

// Larger than the distances expected, so the first real one replaces it. GetDistanceTo returns it
// when no edge was found.
constexpr double kFarAway = 1e10;
constexpr double kBoxRatio = 0.001;        // of the model scale
constexpr double kMinEdgeRatio = 0.02;     // of the topology size
constexpr double kLongestPathRatio = 6.0;  // of the straight distance
constexpr double kProjectionDistance = 1e12;
constexpr double kProjectionTolerance = 1e-05;
constexpr double kProjectionQuality = 0.99;

// The per-edge walk.
constexpr double kShortestEdgeRatio = 1e-05;  // of the topology size
constexpr double kMarginRatio = 0.05;         // of the topology size
constexpr double kMarginOfEdge = 0.25;
constexpr double kShortestPathRatio = 0.001;  // of the margin
constexpr double kTangentLimit = 0.1;
constexpr double kCrossingRatio = 0.001;   // of the topology size
constexpr double kRetryStep = 0.01;        // of the path length
constexpr double kAdvanceRatio = 1e-08;    // of the scale factor
constexpr double kParallelLimit = 0.99;    // squared cosine
constexpr double kEdgeTangentRatio = 0.2;  // of the edge length

// The per-edge walk answers.
constexpr short kConfusion = -69;
// The codes of this group lie between -99 and -69, well away from the answers -1 and 1 of the same
// method.
constexpr short kCrossUnusable = -70;
constexpr short kBadCrossing = -71;
constexpr short kOtherContour = -72;
constexpr short kTangent = -73;
constexpr short kNoMaterial = -74;
constexpr short kNoPath = -75;
constexpr short kEmptyPath = -76;
constexpr short kUseElsewhere = -80;
constexpr short kEdgeElsewhere = -81;
constexpr short kEdgeNotExternal = -82;
constexpr short kBadArguments = -83;
constexpr short kShortEdge = -86;
constexpr short kNoSpecs = -99;

// Curve validation answers.
constexpr short kCrossing = -4;
constexpr short kOffDomain = -10;
constexpr short kClear = 1;

bool IsExternal(const VyrQelTopologicalObject* object)
{
  return object->IsFlagged(VyrQelTopStatus::External) > 0;
}

double CurveLength(const VyrQelTessCurve& curve)
{
  // The length stored at the last point is the length of the whole curve; a curve without points
  // counts as 0.
  return curve.GetNumberOfPoints() > 0 ? curve.GetLength(curve.GetNumberOfPoints() - 1) : 0.0;
}

void Print(const char* format, unsigned tag) { VyrQelTraceServices::_Print->TraPrint(format, tag); }

// Makes the tess faces current, and gives the support its own current faces back on every way out.
class Activation
{
public:
  explicit Activation(VyrQelTopManager& manager) : _manager(manager) {}
  ~Activation()
  {
    // Runs on the early returns of ComputePath too. Without it the manager would keep the reduced
    // set of faces current for later callers.
    if (_active)
      _manager.ActivateAllTessFace(0, nullptr);
  }
  // A copy would reset the faces a second time, possibly while the first object still needs them.
  Activation(const Activation&) = delete;
  Activation& operator=(const Activation&) = delete;

  void Activate(VyrQelArrayOfPtr& tessFaces)
  {
    _manager.ActivateAllTessFace(tessFaces.Size(), reinterpret_cast<VyrQelTessFace**>(tessFaces.begin()));
    _active = true;
  }
  // The faces made current stay so, but every face is current again at the end.
  void ResetAtEnd() { _active = true; }
private:
  VyrQelTopManager& _manager;
  bool _active = false;
};
}  // namespace

// Answers -1 when the point lies on a face of this domain, 1 when its tess face has no owner or
// one outside the domain, and 10 when it has no tess face. A null point is logged and also answers
// -1, so callers test the point first.
short VyrQelTopDomain::CalculatePosition(const VyrQel2DPointOnSupport* point) const
{
  if (!point)
  {
    VYR_QEL_LOG_ERROR("\"Invalid argument\"", E_FAIL);
    return -1;
  }
  const VyrQelTessFace* tessFace = point->GetTessFace();
  if (!tessFace)
    return 10;
  const auto* face = static_cast<const VyrQelTopFace*>(tessFace->GetOwner());
  return face && IsIn(face) >= 0 ? -1 : 1;
}

// When no external edge with a curve exists, nearest is null, abscissa is -1 and the distance is
// kFarAway. The edge test of IsOutside refuses a negative abscissa, so that result cannot be
// passed on to it.
double VyrQelTopDomain::GetDistanceTo(const VyrQel2DPointOnSupport* point, VyrQelTopEdge*& nearest,
                                      double& abscissa) const
{
  nearest = nullptr;
  abscissa = -1.0;
  double best = kFarAway;
  if (!point)
    return best;
  double xyz[3];
  point->GetGlobalCoordinates(xyz);
  for (int c = 0; c < GetNumberOfParents(); ++c)
  {
    const VyrQelTopDomainContour* contour = GetDomainContour(c);
    const VyrQelTopEdge* previous = nullptr;
    for (int i = 0; contour && i < contour->GetNumberOfComponents(); ++i)
    {
      VyrQelTopEdge* edge = contour->GetEdgeAt(i);
      // An edge used twice in a row in the contour would give the same closest point again, so the
      // second use is skipped.
      if (!edge || !IsExternal(edge) || edge == previous)
        continue;
      previous = edge;
      const VyrQelTessCurve* curve = edge->GetCurveOnSupport();
      if (!curve)
        continue;
      double closest[3];
      double s = 0.0;
      double distance = kFarAway;
      curve->ClosestPoint(xyz, closest, s, distance);
      // On equal distances the edge met first in contour order is kept.
      if (distance < best)
      {
        best = distance;
        nearest = edge;
        abscissa = s;
      }
    }
  }
  return best;
}

// Quick rejections come first, then the long edges of the contours are asked, nearest first. The
// distance stays 0 unless at least one edge could be measured.
short VyrQelTopDomain::IsOutside(const VyrQel2DPointOnSupport* point, double& distance,
                                 unsigned char useFaces) const
{
  distance = 0.0;
  const VyrQelTopManager* manager = GetTopManager();
  if (!point || !manager)
  {
    VYR_QEL_LOG_ERROR("\"Invalid Argument\"", E_FAIL);
    return kBadArgument;
  }
  const VyrQelTessSupport* support = manager->GetTessSupport();
  if (!support)
    return kNoSupport;
  double xyz[3];
  point->GetGlobalCoordinates(xyz);
  const double scale = VyrTolerance::ConvertScaleCategoryToScale(support->GetScale());
  VyrMathBox box;
  // Comes before the tests on the domain's state, so a point far away answers 1 even for an
  // inactive domain. With a scale of 1000 the box is widened by 1. If the box cannot be computed
  // the test is skipped.
  if (SUCCEEDED(Get3DBoundingBox(box, 0.0)) && !box.IsContaining(xyz, scale * kBoxRatio))
    return 1;
  const VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  if (!specifications)
    return kNoSpecifications;
  if (useFaces)
    if (const short position = CalculatePosition(point); position != -1)
    {
      VyrQelTraceServices::_Print->TraPrint("dom %u calcPos %i \n", GetTag(), position);
      return kNotOnFaces;
    }
  if (IsActive() <= 0)
    return kInactive;
  if (GetNumberOfContour() == 0)
    return kNoContour;

  // With a topology size of 10, edges shorter than 0.2 are left out: so close to a vertex the side
  // of the edge is a poor guide.
  const double minLength = specifications->GetMaxSize() * kMinEdgeRatio;
  int longEnough = 0;
  for (int c = 0; c < GetNumberOfParents(); ++c)
  {
    const VyrQelTopDomainContour* contour = GetDomainContour(c);
    for (int i = 0; contour && i < contour->GetNumberOfComponents(); ++i)
      if (const VyrQelTopEdge* edge = contour->GetEdgeAt(i))
      {
        // One internal edge in any contour ends the test, because the answer rests on edges that
        // bound the domain.
        if (!IsExternal(edge))
          return kInternalEdge;
        longEnough += edge->GetLengthOnTess() >= minLength ? 1 : 0;
      }
  }
  // No edge is long enough to be asked, which leaves the question open rather than answering
  // inside or outside.
  if (longEnough == 0)
    return 0;

  // The long active edges of the contours, nearest first, each asked in turn.
  struct Candidate
  {
    const VyrQelTopEdgeUse* use;
    double abscissa;
  };
  std::vector<Candidate> candidates;
  std::vector<double> distances;
  const int activeExternal = Mask(VyrQelTopStatus::Active) | Mask(VyrQelTopStatus::External);
  for (int c = 0; c < GetNumberOfParents(); ++c)
  {
    const VyrQelTopDomainContour* contour = GetDomainContour(c);
    const VyrQelTopEdge* previous = nullptr;
    for (int i = 0; contour && i < contour->GetNumberOfComponents(); ++i)
    {
      const VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
      const VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
      if (!edge || !edge->HasStatus(activeExternal) || edge == previous ||
          edge->GetLengthOnTess() < minLength)
        continue;
      // An edge with two uses in a row is a candidate once, through the first of them.
      previous = edge;
      const VyrQelTessCurve* curve = edge->GetCurveOnSupport();
      if (!curve)
        continue;
      double closest[3];
      double s = 0.0;
      double d = kFarAway;
      curve->ClosestPoint(xyz, closest, s, d);
      // Both vectors grow together, so one index names the same edge in each; the distances stay
      // apart because the sort takes a plain array.
      candidates.push_back({use, s});
      distances.push_back(d);
    }
  }
  // Possible even after the count above, which took in long edges that are inactive or have no
  // curve.
  if (candidates.empty())
    return 0;
  std::vector<int> order(candidates.size());
  // The sort gives the order as indices and the distances are still read through them: 3, 1, 2
  // gives the order 1, 2, 0 and the distance 1.
  VyrQelSort::SortTab(static_cast<int>(candidates.size()), distances.data(), order.data(),
                      VyrQelSort::Ascending);
  distance = distances[static_cast<std::size_t>(order.front())];
  VyrQelTopLayerServices* services = VyrQelTopLayerServices::Get();
  // Without the topology's point-outside test no use can decide.
  if (!services)
    return kUndecided;
  short answer = 0;
  for (const int k : order)
  {
    const Candidate& candidate = candidates[static_cast<std::size_t>(k)];
    // An answer other than -1 or 1 means that this edge could not decide, and the next nearest is
    // asked. When none decides, the answer of the last one is returned.
    answer = services->IsPointOutsideNew(this, point, candidate.use, candidate.abscissa, useFaces);
    if (answer == -1 || answer == 1)
      break;
  }
  return answer;
}

// -- Paths between two vertices ----------------------------------------------------------------------------

VyrQelTessCurve* VyrQelTopDomain::ComputePath(const VyrQelTopVertex* from, const VyrQelTopVertex* to,
                                              VyrQelTopFace* face, unsigned char locate, int fallback) const
{
  // Tries a path on the narrowest set of faces first. When that fails and fallback is set, it goes
  // on to the faces of the whole domain and then to a projected straight segment. The caller owns
  // the returned curve and has to release it; null means that no path was found.
  VyrQelTopManager* manager = GetTopManager();
  if (!manager || !from || !to || IsActive() <= 0)
    return nullptr;
  // With several domains in the manager, one without neighbours in the chain is not linked in. A
  // single domain has none either and is accepted.
  if (!GetNext() && !GetPrev() && manager->GetNumberOfDomain() > 1)
  {
    Print("Invalid topological Domain %u !\n", GetTag());
    return nullptr;
  }
  VyrQelTessSupport* support = manager->GetTessSupport();
  if (!support)
    return nullptr;
  if (VyrQelTopLists::Count(_Faces.get()) == 0)
  {
    Print("No Face in Domain %u !\n", GetTag());
    return nullptr;
  }

  // The faces of the domain that each vertex sees, and those both see.
  auto facesOf = [&](const VyrQelTopVertex& vertex, VyrQelListOfTopologicalObject& faces) {
    vertex.GetConnected(VyrQelTopologicalDimension::Face, faces, 1, 0);
    faces.RemoveDuplicate();
    // Going down means that a removal does not shift the entries still to visit.
    for (int i = faces.Size() - 1; i >= 0; --i)
      if (IsIn(static_cast<const VyrQelTopFace*>(faces.GetFastAt(i))) < 0)
        VyrQelTopLists::RemoveAt(faces, i);
  };
  VyrQelListOfTopologicalObject fromFaces(1);
  VyrQelListOfTopologicalObject toFaces(1);
  facesOf(*from, fromFaces);
  if (fromFaces.IsEmpty())
  {
    VyrQelTraceServices::_Print->TraPrint("FromVertex %u not seen faces in domain  %u\n", from->GetTag(),
                                          GetTag());
    return nullptr;
  }
  facesOf(*to, toFaces);
  if (toFaces.IsEmpty())
  {
    VyrQelTraceServices::_Print->TraPrint("ToVertex %u not seen faces in domain  %u\n", to->GetTag(),
                                          GetTag());
    return nullptr;
  }
  VyrQelListOfTopologicalObject common(1);
  for (VyrQelTopologicalObject* object : fromFaces)
    if (toFaces.Contains(object))
      VyrQelTopLists::Append(common, object);
  // With faces A, B at one vertex and B, C at the other, B is the common face. If both vertices
  // see A and B, the choice is ambiguous and no face is imposed.
  const VyrQelTopFace* commonFace =
      common.Size() == 1 ? static_cast<const VyrQelTopFace*>(common.GetFastAt(0)) : nullptr;

  // The tess faces to work on; without any, a face sewn on the support stands for them.
  Activation activation(*manager);
  // Answers false when there is nothing to compute a path on. It can run twice in one call, first
  // for the initial set and again for the fallback.
  auto activateDomainFaces = [&]() {
    VyrQelArrayOfPtr tessFaces;
    GetTessFaces(tessFaces);
    if (!tessFaces.IsEmpty())
    {
      activation.Activate(tessFaces);
      return true;
    }
    Print("None active TessFace in domain  %u\n", GetTag());
    int sewn = 0;
    for (const VyrQelTopologicalObject* object : *_Faces)
      sewn += object->IsFlagged(VyrQelTopFaceStatus::SewnOnTessSupport) > 0 ? 1 : 0;
    if (sewn == 0)
      return false;
    // Needed because a sewn face may leave nothing to activate here, and the current faces must
    // still be reset on the way out.
    activation.ResetAtEnd();
    const auto* only = static_cast<const VyrQelTopFace*>(_Faces->GetFastAt(0));
    // When the sewn face is the sole face of the domain, the tess faces of its active neighbours
    // are used instead. Without such neighbours the current faces stay and the answer is still
    // true.
    if (_Faces->Size() == 1 && only->IsFlagged(VyrQelTopFaceStatus::SewnOnTessSupport) > 0)
    {
      VyrQelListOfTopologicalObject around(1);
      only->GetConnected(VyrQelTopologicalDimension::Face, around, 0, 0);
      VyrQelArrayOfPtr neighbours;
      for (const VyrQelTopFace* neighbour : VyrTyped<const VyrQelTopFace>(around))
        if (neighbour->IsActive() > 0 && neighbour->GetTessFace())
          neighbours.Append(neighbour->GetTessFace());
      if (!neighbours.IsEmpty())
        activation.Activate(neighbours);
    }
    return true;
  };
  // Making this one face current keeps the first attempt on it, even where the domain has others.
  if (face && face->GetTessFace())
  {
    VyrQelArrayOfPtr tessFaces;
    tessFaces.Append(face->GetTessFace());
    activation.Activate(tessFaces);
  }
  else if (!activateDomainFaces())
    return nullptr;

  double a[3];
  double b[3];
  from->GetCurrentCoor(a);
  to->GetCurrentCoor(b);
  const double distance = std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                                    (a[2] - b[2]) * (a[2] - b[2]));
  // Copies, because locating them again must not change the points held by the vertices, which
  // both need a point on the support at this stage.
  VyrQel2DPointOnSupport start(*from->GetPointOnSupport());
  VyrQel2DPointOnSupport end(*to->GetPointOnSupport());
  VyrQelTessFace* commonTessFace = commonFace ? commonFace->GetTessFace() : nullptr;
  // A common tess face puts both ends on the same face; when locate is set without one, the null
  // face leaves the choice to the support.
  if (locate || commonTessFace)
  {
    start.LocateOnSupport(commonTessFace, 0, 0, nullptr);
    end.LocateOnSupport(commonTessFace, 0, 0, nullptr);
  }
  VyrQelTessCurve* path = start.ComputeSymetricPath(&end, nullptr);
  if (path || !fallback)
    return path;

  // Without a given face the first attempt already ran on the domain's faces, and trying again
  // would change nothing.
  if (face)
  {
    if (!activateDomainFaces())
      return nullptr;  // the faces made current above are given back too
    path = start.ComputeSymetricPath(&end, nullptr);
    // On the wider set a path may go a long way round. For ends 10 apart, one longer than 60 is
    // released and the projection is tried.
    if (path && CurveLength(*path) > kLongestPathRatio * distance)
    {
      path->Release();
      path = nullptr;
    }
    if (path)
      return path;
  }
  // The projection is kept for vertices that share at least one face of the domain.
  if (common.IsEmpty())
    return nullptr;

  // The straight segment projected on the support, when it projects in one piece and well.
  const double segmentPoints[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
  auto* segment = new VyrQelTessCurve(2, segmentPoints, 1, static_cast<VyrEdge*>(nullptr));
  VyrQelTessCurveSol* solutions = support->Project(segment, kProjectionDistance, kProjectionTolerance, 0, 0);
  segment->Release();
  if (!solutions)
    return nullptr;
  VyrQelTessCurve* projected = nullptr;
  double stats[2] = {0.0, 0.0};
  // Several solutions mean that the projection is broken into pieces, and none of them alone would
  // join the two vertices. The numbering starts at 1.
  if (solutions->GetNbSol() == 1)
  {
    projected = solutions->GetCurve(1);
    solutions->GetStats(1, stats);
  }
  // The curve taken above is still used after this, so it must not depend on the solutions object
  // staying alive.
  delete solutions;
  // Adding 1.0 filters out values too small to count beside 1, not just an exact zero. With a
  // first statistic of 100, the second has to reach 99 for the curve to be kept.
  if (projected && (stats[0] + 1.0 == 1.0 || CurveLength(*projected) + 1.0 == 1.0 ||
                    stats[1] < kProjectionQuality * stats[0]))
  {
    projected->Release();
    projected = nullptr;
  }
  return projected;
}

// -- The per-edge inside test
// ----------------------------------------------------------------------------------

short VyrQelTopDomain::IsOutside(const VyrQel2DPointOnSupport* point, const VyrQelTopEdgeUse* use,
                                 double abscissa, unsigned char strict) const
{
  // Draws a path from the edge to the point, takes the side on which it leaves the edge, and
  // changes side at the borders it crosses. The answer is -1 for inside and 1 for outside; the
  // other codes say why this edge cannot decide.
  const VyrQelTopManager* manager = GetTopManager();
  if (!point || !use || !manager || abscissa < 0.0)
  {
    VYR_QEL_LOG_ERROR("\"Invalid arguments\"", E_FAIL);
    return kBadArguments;
  }
  const VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  if (!specifications)
    return kNoSpecs;
  VyrQelTopEdge* edge = use->GetEdge();
  if (!edge || !IsExternal(edge))
    return kEdgeNotExternal;
  if (!IsIn(edge))
    return kEdgeElsewhere;
  if (!use->GetContour() || use->GetContour()->GetDomain() != this)
    return kUseElsewhere;

  const double size = specifications->GetMaxSize();
  const double length = edge->GetLengthOnTess();
  // Also excludes a length of 0, for which the margin below would be 0 and the directions
  // meaningless.
  if (length <= size * kShortestEdgeRatio)
    return kShortEdge;
  // Keeps the start away from the ends, where the direction of the edge is unreliable. With size
  // 10 and length 1 the margin is min(0.5, 0.25) = 0.25, so an abscissa of 0 becomes 0.25 and 0.95
  // becomes 0.75. At a quarter of the length or less, the margin leaves a valid range.
  const double margin = std::min(size * kMarginRatio, length * kMarginOfEdge);
  const double s = std::min(length - margin, std::max(margin, abscissa));

  VyrQel2DPointOnSupport start;
  edge->LocatePoint(s, &start);
  VyrQelTessCurve* path = start.ComputePath(point, nullptr);
  if (!path)
    return kNoPath;
  // Releases the path on the many returns below, so none of them has to do it.
  struct Release
  {
    VyrQelTessCurve* curve;
    ~Release() { curve->Release(); }
  } const release{path};
  const double pathLength = CurveLength(*path);
  // The point practically lies on the edge, and so short a path has no usable direction. With size
  // 10 the limit is 0.0005.
  if (pathLength < size * kMarginRatio * kShortestPathRatio)
  {
    Print("Compute Path longueur nulle ds Domain %u IsOutside()\n", GetTag());
    return kEmptyPath;
  }

  // The side of the edge the path leaves to.
  const double step = size * kMarginRatio;
  double tangent[3] = {0.0, 0.0, 0.0};
  double material[3] = {0.0, 0.0, 0.0};
  path->GetTangent(0.0, tangent, step, 0);
  if (FAILED(use->GetMatDirOnTess(s, step, material, nullptr)))
  {
    VyrQelTraceServices::_Print->TraPrint("Domain %u :IsInside GetMatDir %p KO \n", GetTag(),
                                          static_cast<const void*>(use));
    return kNoMaterial;
  }
  // Positive when the path leaves towards the material of this use, negative when it leaves away
  // from it. Between -0.1 and 0.1 it runs too close to the edge to choose a side.
  const double ps = tangent[0] * material[0] + tangent[1] * material[1] + tangent[2] * material[2];
  short state = -1;
  if (ps < -kTangentLimit)
  {
    // A border used once has nothing on its other side, so a path leaving that way cannot be
    // trusted.
    if (edge->GetDegree(0) == 1)
    {
      VyrQelTraceServices::_Print->TraPrint("Domain%u:IsInside part d'un bord %u a l'envers (ps %f lim %f)\n",
                                            GetTag(), edge->GetTag(), ps, -kTangentLimit);
      return kBadCrossing;
    }
    // With the same domain on both sides of the edge, leaving against the material still stays
    // inside.
    state = edge->IsMonoDomain() ? -1 : 1;
  }
  else if (ps <= kTangentLimit)
    return kTangent;

  // Walk the path, changing side at every crossing of a border of the domain.
  const double crossing = size * kCrossingRatio;
  // The path starts on this edge, so meeting it again near the start is handled as a repeated
  // crossing.
  const VyrQelTopEdge* previous = edge;
  int repeats = 1;
  double from = 0.0;
  for (int guard = 0; guard < 10000; ++guard)
  {
    int kind = 0;
    // Goes in as the place where the search starts and comes back as the place of the crossing.
    double onPath = from;
    VyrQelTopEdge* crossed = nullptr;
    double onEdge = 0.0;
    const short answer =
        IsValidCurveOnSupportOld(path, crossing, crossing, crossing, kind, onPath, crossed, onEdge, 1);
    // The rest of the path is free of crossings but its middle is not on a face of the domain.
    // Without strict the side counted so far still stands.
    if (answer == kOffDomain)
    {
      if (!strict)
        return state;
      VyrQelTraceServices::_Print->TraPrint(" IsValid path renvoie %i : pas bon....\n", answer);
      return kNoPath;
    }
    if (answer == kClear)
      return state;
    if (answer != kCrossing)
    {
      VyrQelTraceServices::_Print->TraPrint(" IsValid path renvoie %i : pas bon....\n", answer);
      return kNoPath;
    }
    if (!crossed || !IsExternal(crossed))
    {
      VYR_QEL_LOG_ERROR("\"VyrQelTopDomain::IsOutside ( crossEdge = NULL ou !crossEdge->IsExternal ()  ) \"",
                        E_FAIL);
      return kBadCrossing;
    }
    // The path runs along an edge instead of cutting it, so it is unclear on which side it comes
    // out.
    if (kind > 0)
      return kConfusion;
    const bool flipping = crossed->IsActive() > 0 && !crossed->IsMonoDomain();
    if (crossed == previous)
    {
      if (flipping)
        state = static_cast<short>(-state);
      VyrQelTraceServices::_Print->TraPrint("le path coupe 2 fois edge %u Abs %f confus %i\n",
                                            crossed->GetTag(), onEdge, kind);
      // The restart moves further on with each repeat, to get clear of the same contact. With a
      // path of length 50, a hit at 10 restarts at 10.5, and a second one at 10.6 restarts at
      // 11.6.
      const double restart = onPath + repeats * kRetryStep * pathLength;
      VyrQelTraceServices::_Print->TraPrint("(%i) intersect ed %u absOnPath %f , prevAbsCross %f \n", repeats,
                                            crossed->GetTag(), restart, onPath);
      ++repeats;
      from = restart;
      continue;
    }
    repeats = 1;
    // The sides can be compared when the edge has exactly two uses and belongs to this domain.
    if (crossed->GetDegree(0) != 2 || !IsIn(crossed))
    {
      VyrQelTraceServices::_Print->TraPrint("crossEdge %u inexploitable degree %i external %i\n",
                                            crossed->GetTag(), crossed->GetDegree(0),
                                            IsExternal(crossed) ? 1 : 0);
      crossed->Dump();
      return kCrossUnusable;
    }
    previous = crossed;
    // An inactive or single-domain edge changes the side directly, without a look at the domains
    // of its uses.
    if (crossed->IsActive() <= 0 || crossed->IsMonoDomain())
      state = static_cast<short>(-state);
    else
    {
      // The two domains on either side of the crossed edge.
      const VyrQelTopDomain* sides[2] = {nullptr, nullptr};
      VyrQelTopEdgeUseIterator uses(crossed, 1, nullptr);
      for (int k = 0; k < 2; ++k)
        if (const VyrQelTopEdgeUse* side = uses.Next())
          sides[k] = side->GetContour() ? side->GetContour()->GetDomain() : nullptr;
      const bool first = sides[0] == this;
      const bool second = sides[1] == this;
      if (!first && !second)
      {
        VYR_QEL_LOG_ERROR(
            "\"VyrQelTopAreaManager::GetAreasOnOtherContour ( dom1 != this et dom2 != this  ) \"", E_FAIL);
        return kOtherContour;
      }
      // When both sides are this domain, the crossing stays within it and the state is kept. The
      // side changes when just one of them is.
      if (first != second)
      {
        double pathTangent[3] = {0.0, 0.0, 0.0};
        double edgeTangent[3] = {0.0, 0.0, 0.0};
        path->GetTangent(onPath, pathTangent, step, 0);
        // The step is cut to a fifth of the crossed edge, so that on a short edge the tangent is
        // not taken past its ends.
        crossed->GetTangentOnTess(onEdge, edgeTangent,
                                  std::min(step, kEdgeTangentRatio * crossed->GetLengthOnTess()), 0);
        const double dot = pathTangent[0] * edgeTangent[0] + pathTangent[1] * edgeTangent[1] +
                           pathTangent[2] * edgeTangent[2];
        // A path almost parallel to the edge, with a product above about 0.995, gives no reliable
        // crossing.
        if (std::fabs(dot) > std::sqrt(kParallelLimit))
        {
          VyrQelTraceServices::_Print->TraPrint(" path tangent au crossEdge %u : ps %f lim %f\n",
                                                crossed->GetTag(), dot, std::sqrt(kParallelLimit));
          return kTangent;
        }
        // From -1, one such border gives 1 and a second gives -1 again, so the parity of the
        // crossings decides.
        state = static_cast<short>(-state);
      }
    }
    // A tiny step past the crossing, so that the next search does not begin exactly on it.
    from = onPath + specifications->GetScaleFactor() * kAdvanceRatio;
  }
  return kNoPath;
}

// Answers kCrossing at the first accepted contact in contour order, kClear or kOffDomain when
// there is none, and -1 for a null curve or an edge that is not external. On entry curveAbscissa
// is where to start; on return it is the contact, or -1.
short VyrQelTopDomain::IsValidCurveOnSupportOld(VyrQelTessCurve* curve, double tolerance,
                                                double startTolerance, double endTolerance, int& kind,
                                                double& curveAbscissa, VyrQelTopEdge*& crossedEdge,
                                                double& edgeAbscissa, short mode) const
{
  if (!curve)
    return -1;
  // Must be read before the outputs are reset, since the same argument carries the start in and
  // the contact out.
  double start = curveAbscissa;
  kind = -1;
  curveAbscissa = -1.0;
  crossedEdge = nullptr;
  edgeAbscissa = -1.0;
  double end = CurveLength(*curve);
  float curveLow[3];
  float curveHigh[3];
  curve->GetBoundingBox(curveLow, curveHigh);

  for (int c = 0; c < GetNumberOfParents(); ++c)
  {
    const VyrQelTopDomainContour* contour = GetDomainContour(c);
    // Stands for one contour: an edge used twice in it is tested once, but is tested again if
    // another contour holds it.
    VyrQelListOfTopologicalObject seen(1);
    for (int i = 0; contour && i < contour->GetNumberOfComponents(); ++i)
    {
      VyrQelTopEdge* edge = contour->GetEdgeAt(i);
      if (!edge || seen.Contains(edge))
        continue;
      seen.Append(edge);
      if (!IsExternal(edge))
        return -1;
      // An inactive edge has to be met ten times more closely: a tolerance of 0.01 becomes 0.001.
      const double tol = edge->IsActive() > 0 ? tolerance : tolerance / 10.0;
      const VyrQelTessCurve* edgeCurve = edge->GetCurveOnSupport();
      if (!edgeCurve)
        continue;
      float edgeLow[3];
      float edgeHigh[3];
      edgeCurve->GetBoundingBox(edgeLow, edgeHigh);
      // Boxes further apart than the tolerance on one axis cannot touch, which saves the costly
      // distance computation.
      bool meets = true;
      for (int k = 0; k < 3; ++k)
        meets = meets && edgeLow[k] <= curveHigh[k] + tol && curveLow[k] <= edgeHigh[k] + tol;
      if (!meets)
        continue;
      // Contacts at the ends shrink the range from start to end, and the shorter range also serves
      // for the edges that follow.
      for (int guard = 0; guard < 1000 && end >= 0.0; ++guard)
      {
        // The contact stretch on the curve (r1 to r3, its point r2) and on the edge (r4 to r6, r5).
        double r1 = -1.0;
        double r2 = -1.0;
        double r3 = -1.0;
        double r4 = -1.0;
        double r5 = -1.0;
        double r6 = -1.0;
        kind = 0;
        const double distance =
            curve->DistanceToCurve(edgeCurve, start, end, 0.0, -1.0, tol, r1, r2, r3, r4, r5, r6);
        // Nothing on this edge lies within the tolerance in the remaining range, so the next edge
        // is taken.
        if (distance < 0.0 || distance >= tol)
          break;
        if (mode == 1)
        {
          // A contact longer than four tolerances on either curve is a run along the edge, not a
          // crossing. With 0.01, a stretch from 2.00 to 2.05 is a run and one from 2.00 to 2.03 is
          // not.
          const bool confusion = r3 - r1 > 4.0 * tolerance || r6 - r4 > 4.0 * tolerance;
          if (confusion)
          {
            // Kind 2 is a run that begins at the start of the range, reported where it ends; kind
            // 1 begins further on and is reported where it begins.
            kind = r1 <= start + startTolerance ? 2 : 1;
            curveAbscissa = kind == 2 ? r3 : r1;
          }
          // Kind 3 is a contact that covers the whole remaining range, from its start to its end.
          if ((kind == 2 || (!confusion && r1 < start + startTolerance)) && r3 > end - endTolerance)
            kind = 3;
          // A partial run along an inactive edge is not reported as such: kind goes back to 0 and
          // the stretch is judged below as an ordinary contact.
          if ((kind > 0 && edge->IsActive() > 0) || kind == 3)
          {
            crossedEdge = edge;
            double reference[3];
            double first[3];
            double second[3];
            int segment = 0;
            curve->GetCoorOnTess(r1, segment, reference);
            segment = 0;
            edgeCurve->GetCoorOnTess(r4, segment, first);
            segment = 0;
            edgeCurve->GetCoorOnTess(r6, segment, second);
            // Squared distances are enough to compare the two ends, so no root is taken.
            auto squared = [&](const double* p) {
              return (p[0] - reference[0]) * (p[0] - reference[0]) +
                     (p[1] - reference[1]) * (p[1] - reference[1]) +
                     (p[2] - reference[2]) * (p[2] - reference[2]);
            };
            // The nearer end for a crossing, the farther one for a run along the edge; the
            // stretch's second end on a tie either way.
            const double toFirst = squared(first);
            const double toSecond = squared(second);
            // With squared distances of 1 to r4 and 4 to r6, kind 1 takes r4 and kinds 2 and 3
            // take r6.
            edgeAbscissa = kind == 1 ? (toFirst < toSecond ? r4 : r6) : (toFirst > toSecond ? r4 : r6);
            return kCrossing;
          }
          kind = 0;
        }
        // A curve that begins or ends on an edge touches it there without crossing it. With start
        // 0 and a tolerance of 0.01, a contact from 0 to 0.004 is passed over and the search
        // resumes at 0.014.
        const bool atStart = r1 <= start + startTolerance && r2 < start + startTolerance;
        const bool atEnd = r3 >= end - endTolerance && r2 > end - endTolerance;
        if (!atStart && !atEnd)
        {
          curveAbscissa = r2;
          edgeAbscissa = r5;
          kind = 0;
          crossedEdge = edge;
          return kCrossing;
        }
        // May fall below 0 when the contact lies near the beginning; the loop condition then stops
        // the search on this edge.
        if (atEnd)
          end = r1 - endTolerance;
        if (atStart)
          start = r3 + startTolerance;
        if (start > end)
          break;
      }
    }
  }

  // No crossing: the middle of the curve tells whether it runs on the domain.
  VyrQel2DPointOnSupport middle;
  // Taken at half of the full length, not of the range left after the contacts at the ends were
  // cut off.
  curve->LocatePoint(&middle, 0.5 * CurveLength(*curve), nullptr);
  const VyrQelTessFace* tessFace = middle.GetTessFace();
  const auto* face = tessFace ? static_cast<const VyrQelTopFace*>(tessFace->GetOwner()) : nullptr;
  // A middle without a tess face, or on a face with no owner, counts as off the domain.
  return face && IsIn(face) >= 0 ? kClear : kOffDomain;
}
