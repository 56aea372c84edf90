// The choice of the use that precedes a given use at a vertex, so that a domain contour turns the
// right way around the vertex: by the turning angle of the tangents, refined by the faces around
// the vertex, and on faces that are not plane by turning face by face around the vertex.
//
// The question is asked with a vertex V and a use U starting at V's current vertex Vc; the
// candidates are this contour's uses that end at Vc, except U's present predecessor.
#include "VyrCell.h"
#include "VyrMathConstants.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrQelMath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessFace.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
// Codes of ChoosePrev.
constexpr short kChosen = 0;
// Shared by three cases in ChoosePrev: a null vertex, a use whose edge has no curve, and a vertex
// without a current vertex. Negative codes report missing or unsuitable input, positive ones a
// geometric step that gave no result.
constexpr short kBadVertexOrCurve = -1;
constexpr short kNoUse = -2;
constexpr short kNoContour = -3;
constexpr short kNotStartingAtVertex = -5;
constexpr short kNoEdge = -6;
constexpr short kNoManager = -7;
constexpr short kNoSpecifications = -8;
constexpr short kNoNormal = 1;
constexpr short kNoTangent = 22;
constexpr short kNoCandidate = 24;

constexpr double kEpsilonRatio = 1e-5;        // of the scale factor
constexpr double kTangentStepRatio = 0.01;    // of the mesh size
constexpr double kReachRatio = 0.1;           // of the mesh size
constexpr double kFaceStepRatio = 0.001;      // of the mesh size, for turning face by face
constexpr double kShortEdgeStepRatio = 0.01;  // of the use's edge length
// A side value must exceed this in magnitude before a loop edge's tangent is accepted without
// another try.
constexpr double kFinalSide = 1e-10;
// Slightly below zero, so that rounding noise on a tangent in line with U's does not turn an angle
// near 0 into one near 360 degrees.
constexpr double kNegativeSide = -1e-12;
constexpr double kAngleTolerance = 1e-6;
constexpr double kNoAngle = 720.0;  // degrees, above every sum of two angles
// The first attempt plus ten more, for loop edges only.
constexpr int kLoopTries = 11;
constexpr int kFaceMapSize = 280;
constexpr int kFaceMapGrowth = 100;
constexpr int kEdgeARBit = 0x400000;

bool Debug() { return VyrQelTopPrint::Get() != nullptr; }

// Writes whether or not debug is on; DebugTrace is the variant that stays silent without it.
void Trace(const char* text) { VyrQelTraceServices::_Print->TraPrint("%s", text); }

void DebugTrace(const char* text)
{
  if (Debug())
    Trace(text);
}

double CurveLength(const VyrQelTopEdge* edge)
{
  const VyrQelTessCurve* curve = edge ? edge->GetCurveOnSupport() : nullptr;
  // The value -1 stands for no edge, no curve or a curve without points. ChooseByFaces relies on
  // it, skipping candidates whose length is negative.
  return curve && curve->GetNumberOfPoints() > 0 ? curve->GetLength(curve->GetNumberOfPoints() - 1) : -1.0;
}

VyrQelTopVertex* CurrentStart(const VyrQelTopEdgeUse& use)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  use.GetCurrentVertices(start, end);
  return start;
}

VyrQelTopVertex* CurrentEnd(const VyrQelTopEdgeUse& use)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  use.GetCurrentVertices(start, end);
  return end;
}

// The point of the use's edge curve at abscissa.
VyrMathPoint PointAt(const VyrQelTopEdgeUse& use, double abscissa)
{
  // A use without an edge curve yields the origin, not an error, so callers check the curve or its
  // length beforehand.
  double xyz[3] = {0.0, 0.0, 0.0};
  if (const VyrQelTessCurve* curve = use.GetEdge() ? use.GetEdge()->GetCurveOnSupport() : nullptr)
  {
    int segment = 0;
    curve->GetCoorOnTess(abscissa, segment, xyz);
  }
  return VyrMathPoint(xyz);
}

// The reach from the vertex along an edge of curve length: d, or half the edge when shorter.
double Reach(double length, double d) { return length < d ? 0.5 * length : d; }

VyrQelTopFace* FaceAt(const VyrQelTopEdgeUse& use, double abscissa)
{
  VyrQelTopEdgeUse* local = nullptr;
  double localAbscissa = 0.0;
  return use.GetFace(abscissa, local, localAbscissa);
}

// The topological face under the point of the use's edge at abscissa, placed through the use.
VyrQelTopFace* SupportFaceAt(const VyrQelTopEdgeUse& use, double abscissa)
{
  VyrQelTopEdge* edge = use.GetEdge();
  if (!edge)
    return nullptr;
  // The point is placed on the support through the use, and the owner of the tessellated face
  // found there is the topological face. A failed placement or a missing tessellated face gives
  // null.
  VyrQel2DPointOnSupport point;
  if (FAILED(edge->PlacePointOnSupportFromUse(point, const_cast<VyrQelTopEdgeUse*>(&use), abscissa)))
    return nullptr;
  const VyrQelTessFace* tessFace = point.GetTessFace();
  return tessFace ? static_cast<VyrQelTopFace*>(tessFace->GetOwner()) : nullptr;
}

// What the refinement by faces needs to know about the question.
struct Question
{
  // The pointers are borrowed for the duration of one question; nothing here owns them.
  const VyrQelTopVertex* vertex;  // V
  VyrQelTopVertex* current;       // Vc
  const VyrQelTopEdgeUse* use;    // U
  double meshSize;
  double epsilon;
};

// How the refinement by faces reports itself: ChoosePrev prints its traces in debug only,
// FindPrev prints the rejections always and says nothing of an unusable map.
struct Traces
{
  // Whether ChooseByFaces reports, in debug, that U's face could not be found and the groups are
  // therefore ignored.
  bool unusableMap;
  bool alwaysRejections;
};

void Rejection(const Traces& traces, const char* text)
{
  if (traces.alwaysRejections)
    Trace(text);
  else
    DebugTrace(text);
}

// The faces around the vertex, their mean support normal (count of normals taken) and planarity.
struct AroundVertex
{
  VyrQelListOfTopologicalObject faces{1};
  VyrMathVector normal;
  // Can be smaller than the number of faces, because faces whose normal cannot be evaluated are
  // skipped. At 0 the mean normal was never computed and must not be used.
  int normals = 0;
  unsigned char plane = 0;
};

HRESULT FacesAround(VyrQelTopVertex& current, AroundVertex& around)
{
  // Only a failure to list the faces is returned as an error. Success can still leave normals at
  // 0, so both callers test that count.
  const HRESULT listed = current.GetConnected(VyrQelTopologicalDimension::Face, around.faces, 0, 0);
  if (FAILED(listed))
    return listed;
  // A face listed twice would weigh twice in the mean normal.
  around.faces.RemoveDuplicate();
  VyrMathVector sum;
  for (VyrQelTopFace* object : VyrTyped<VyrQelTopFace>(around.faces))
  {
    VyrQel2DPointOnSupport point;
    double direction[3];
    if (SUCCEEDED(current.GetPointOnSupport(object, point, 0)) && SUCCEEDED(point.EvalDirection(direction)))
    {
      sum += VyrMathVector(direction[0], direction[1], direction[2]);
      ++around.normals;
    }
  }
  // The mean is not brought back to unit length: normals (0,0,1) and (1,0,0) give (0.5,0,0.5). The
  // test also avoids dividing by zero.
  if (around.normals)
    around.normal = sum / static_cast<double>(around.normals);
  around.plane = VyrQelTopDomain::IsOnPlane(&around.faces);
  return S_OK;
}
}  // namespace

// -- The refinement by the faces around the vertex
// -------------------------------------------------------------

namespace
{
// The candidate whose turn, measured in the mean plane of the faces, is smallest; null when none is
// measured. best receives the smallest sum of angles in degrees (720 when none).
VyrQelTopEdgeUse* ChooseByFaces(const VyrQelTopDomainContour& contour, const Question& question,
                                const std::vector<int>& candidates, const AroundVertex& around,
                                const VyrQelMapPtrToInt& groups, bool usable, const Traces& traces,
                                double& best)
{
  // Each candidate K is weighed together with its follower N on the contour, since U would be
  // taking its place between the two. The groups only filter candidates; the sum of angles decides
  // among those left.
  best = kNoAngle;
  const double d = kReachRatio * question.meshSize;
  const VyrQelTopEdgeUse& use = *question.use;
  const double useLength = CurveLength(use.GetEdge());
  const double useReach = Reach(useLength, d);
  // A reversed use starts at the far end of its edge. With a mesh size of 10, d is 1: on an edge
  // of length 8 the sample lies at 1 for a positive use and at 7 for a reversed one. An edge of
  // length 0.6 is sampled at its middle, 0.3, so the point stays on it.
  const double useAbscissa = use.IsPositive() ? useReach : useLength - useReach;
  const VyrMathPoint pointU = PointAt(use, useAbscissa);
  const VyrQelTopFace* faceU = usable ? SupportFaceAt(use, useAbscissa) : nullptr;
  // Without U's face there is no group to compare with, so the filter is switched off and the
  // angles alone decide.
  if (usable && !faceU)
  {
    usable = false;
    if (traces.unusableMap)
      DebugTrace("ChoosePrev: useFaceMap non utilisable \n");
  }
  double xyz[3];
  question.current->GetCoor(xyz);
  const VyrMathPoint pointV(xyz);
  auto groupOf = [&](const VyrQelTopFace* face) {
    // Starts at -1 so that a face outside the map counts as being in no group.
    int group = -1;
    groups.Lookup(const_cast<VyrQelTopFace*>(face), group);
    return group;
  };

  VyrQelTopEdgeUse* winner = nullptr;
  for (const int i : candidates)
  {
    VyrQelTopEdgeUse* candidate = contour.GetComponentAt(i);
    VyrQelTopDomainContour* candidateContour = candidate->GetContour();
    const double length = CurveLength(candidate->GetEdge());
    // A negative length also covers a candidate without an edge or a curve, so the calls on its
    // edge below have something to work on.
    if (!candidateContour || length < 0.0)
      continue;
    // The face just before the candidate reaches the vertex. With a length of 5 and an epsilon of
    // 0.001 that is abscissa 4.999 on a positive use and 0.001 on a reversed one.
    const VyrQelTopFace* first =
        FaceAt(*candidate, candidate->IsPositive() ? length - question.epsilon : question.epsilon);
    if (!first)
      continue;
    // The index i counts in this contour. It names the same use in candidateContour because a
    // use's link points back to the contour that lists it, which the add, insert and replace
    // methods maintain.
    const VyrQelTopEdgeUse* next = candidateContour->GetNextComponentAt(i);
    const double nextLength = next ? CurveLength(next->GetEdge()) : -1.0;
    if (nextLength < 0.0)
      continue;
    // The face just after the vertex, on the use that now follows the candidate; the abscissas are
    // mirrored because that use leaves the vertex.
    const VyrQelTopFace* second =
        FaceAt(*next, next->IsPositive() ? question.epsilon : nextLength - question.epsilon);
    if (!second)
      continue;
    if (usable)
    {
      const int firstGroup = groupOf(first);
      const int secondGroup = groupOf(second);
      // With both faces in group 2, the candidate is kept if U's face is also in group 2 and
      // rejected if it is in group 0. Faces in groups 2 and 3 pass, with a trace only.
      if (firstGroup == secondGroup)
      {
        // Kept only when U's own face lies in that group (a face outside the map is in none).
        const int groupU = groupOf(faceU);
        if (groupU < 0 || groupU != firstGroup)
        {
          Rejection(traces, "ChoosePrev: Rejet d'edgeUse \n");
          continue;
        }
      }
      else
        Rejection(traces, "ChoosePrev: Faces dans 2 groupes differents \n");
    }
    const double reach = Reach(length, d);
    const double nextReach = Reach(nextLength, d);
    const VyrMathPoint pointK = PointAt(*candidate, candidate->IsPositive() ? length - reach : reach);
    const VyrMathPoint pointN = PointAt(*next, next->IsPositive() ? nextReach : nextLength - nextReach);
    // The sum runs from U to K and from N back to U. Counting degrees in the sense of GetAngle
    // with U at 0, K at 100 and N at 200 give 100 + 160 = 260, while K at 200 and N at 100 give
    // 200 + 260 = 460, so the first corner wins.
    const double beta = VyrQelMath::GetAngle(pointV, pointU, pointK, around.normal, kAngleTolerance) +
                        VyrQelMath::GetAngle(pointV, pointN, pointU, around.normal, kAngleTolerance);
    // The strict comparison keeps the earlier candidate when two sums are equal.
    if (beta < best)
    {
      best = beta;
      winner = candidate;
    }
  }
  return winner;
}
}  // namespace

// -- ChoosePrev --------------------------------------------------------------------------------------------

short VyrQelTopDomainContour::ChoosePrev(const VyrQelTopVertex* vertex, const VyrQelTopEdgeUse* use,
                                         VyrQelTopEdgeUse*& prev) const
{
  // The choice is made in up to three passes: tangent angles give a first answer, ChooseByFaces
  // may replace it, and ChoosePrevFromFace has the last word when the faces are not plane. The
  // output is cleared first so that the refusals below leave it null.
  prev = nullptr;
  if (!vertex)
    return kBadVertexOrCurve;
  if (!use)
    return kNoUse;
  const VyrQelTopEdge* edge = use->GetEdge();
  if (!edge)
    return kNoEdge;
  if (!edge->GetCurveOnSupport())
    return kBadVertexOrCurve;
  VyrQelTopManager* manager = GetTopManager();
  if (!manager)
    return kNoManager;
  const VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  if (!specifications)
    return kNoSpecifications;
  VyrQelTopVertex* current = vertex->GetCurrentVertex();
  if (!current)
    return kBadVertexOrCurve;
  // From here on, uses are matched against the current vertex, not the vertex passed in, because
  // the ends of the uses are read as current vertices too.
  if (CurrentStart(*use) != current)
    return kNotStartingAtVertex;
  const VyrQelTopDomainContour* useContour = use->GetContour();
  if (!useContour)
    return kNoContour;

  // The predecessor is looked up on U's own contour, which need not be this one.
  const VyrQelTopEdgeUse* present = useContour->GetPrevComponent(use);
  // Positions are stored instead of pointers because ChooseByFaces needs the index to find the use
  // that follows each candidate.
  std::vector<int> candidates;
  for (int i = 0; i < GetNumberOfComponents(); ++i)
  {
    const VyrQelTopEdgeUse* candidate = GetComponentAt(i);
    if (candidate && candidate != present && CurrentEnd(*candidate) == current)
      candidates.push_back(i);
  }
  // A lone candidate is the answer without any geometry, so neither tangents nor normals need to
  // exist in this case. With no candidate the code goes on, and prev is still null after the
  // tangent loop.
  if (candidates.size() == 1)
  {
    prev = GetComponentAt(candidates.front());
    return kChosen;
  }

  // The turning angle from U's tangent to each candidate's, around U's normal.
  const double meshSize = specifications->GetMaxSize();
  double tangentU[3];
  double normalU[3];
  if (FAILED(use->GetTangentOnTess(vertex, tangentU, -1.0, 0, nullptr)))
  {
    Trace("GetTangentOnTess KO!\n");
    return kNoTangent;
  }
  if (FAILED(use->GetNormalOnTess(vertex, normalU, nullptr)))
  {
    Trace("GetNormalOnTess renvoie 1!\n");
    return kNoNormal;
  }
  const VyrMathVector tu(tangentU[0], tangentU[1], tangentU[2]);
  const VyrMathVector nu(normalU[0], normalU[1], normalU[2]);
  // Above the largest possible angle, 2 pi, so the first candidate measured is taken.
  double best = 4.0 * VyrPI;
  for (const int i : candidates)
  {
    VyrQelTopEdgeUse* candidate = GetComponentAt(i);
    VyrQelTopEdge* candidateEdge = candidate->GetEdge();
    const double length = CurveLength(candidateEdge);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    if (candidateEdge)
      candidateEdge->GetCurrentVertices(start, end);
    // A loop edge has the same current vertex at both ends, so the vertex cannot tell which end is
    // meant. Its tangent is therefore asked from the edge by abscissa.
    const bool loop = candidateEdge && start == end;
    VyrMathVector into;
    double side = 0.0;
    double step = -1.0;
    for (int attempt = 0; attempt < (loop ? kLoopTries : 1); ++attempt)
    {
      double t[3];
      HRESULT got = E_FAIL;
      if (loop)
      {
        if (attempt == 0)
          DebugTrace("ChoosePrev traitement Edge Loop!\n");
        // A positive use arrives at the end of the edge, a reversed one at abscissa 0. The
        // reversed use runs against the edge, hence the change of sign below.
        got = candidateEdge->GetTangentOnTess(candidate->IsPositive() ? length : 0.0, t, step, 0);
        if (!candidate->IsPositive())
          for (double& c : t)
            c = -c;
        step += length / 100.0;
      }
      else
        got = candidate->GetTangentOnTess(vertex, t, kTangentStepRatio * meshSize, 0, nullptr);
      if (FAILED(got))
      {
        Trace("GetTangentOnTess 2  KO");
        return kNoTangent;
      }
      // The candidate's tangent points into the vertex. Negated, it leaves the vertex as U's does,
      // and the two can be compared as directions from one point.
      into = -VyrMathVector(t[0], t[1], t[2]);
      // The sign tells on which side of U the candidate lies, seen along U's normal. Near zero the
      // directions are almost in line and the side is undecided, which is why a loop edge is tried
      // again.
      side = tu.Cross(into).Dot(nu);
      const bool final = std::fabs(side) > kFinalSide;
      if (Debug() && attempt == 0 && !final && loop)
        VyrQelTraceServices::_Print->TraPrint("ChoosePrev debut iteration  signe0=, %d \n",
                                              side > 0.0 ? 1 : -1);
      if (Debug() && attempt > 0 && final)
        VyrQelTraceServices::_Print->TraPrint("ChoosePrev fin iteration=, signe=,  %i, %d \n", attempt,
                                              side > 0.0 ? 1 : -1);
      if (final)
        break;
    }
    // Rounding can push the dot product just past 1 or -1, where acos would return NaN; the clamp
    // prevents that.
    double alpha = std::acos(std::clamp(tu.Dot(into), -1.0, 1.0));
    // acos covers only 0 to 180 degrees, so the side extends it to a full turn. With U along
    // (1,0,0) and normal (0,0,1), a candidate leaving along (0,1,0) has side 1 and stays at 90
    // degrees; along (0,-1,0) the side is -1 and the angle becomes 270.
    if (side < kNegativeSide)
      alpha = 2.0 * VyrPI - alpha;
    if (alpha < best)
    {
      best = alpha;
      prev = candidate;
    }
  }
  // Fixed from the tangent pass alone: the refinements below may change prev but leave this code
  // as it is.
  const short code = prev ? kChosen : kNoCandidate;

  // The faces around the vertex refine the choice.
  AroundVertex around;
  if (FAILED(FacesAround(*current, around)))
    return kChosen;
  // Without a normal there is no mean plane to measure in, so the choice by tangents stands.
  if (around.normals > 0)
  {
    VyrQelMapPtrToInt groups;
    unsigned char usable = 0;
    // The result of the grouping call is not read; usable carries the outcome and stays 0 if
    // either step fails. ChooseByFaces then works by angles only.
    if (SUCCEEDED(groups.Initialize(kFaceMapSize, kFaceMapGrowth)))
      GroupBoundingFaces(manager, current, use, &around.faces, &groups, usable);
    if (!usable)
      DebugTrace("ChoosePrev: useFaceMap non utilisable \n");
    const Question question{vertex, current, use, meshSize, specifications->GetScaleFactor() * kEpsilonRatio};
    double angle = kNoAngle;
    VyrQelTopEdgeUse* winner =
        ChooseByFaces(*this, question, candidates, around, groups, usable != 0, Traces{true, false}, angle);
    // A null winner means that no candidate could be measured, and the earlier choice is kept.
    if (winner && winner != prev)
    {
      DebugTrace("ChoosePrev: Changement d'edgeUse \n");
      prev = winner;
    }
  }

  // Faces that are not plane: turn around the vertex face by face.
  if (!around.plane)
  {
    VyrQelTopEdgeUse* other = nullptr;
    // A failed walk is only traced, and the choice made so far remains.
    if (FAILED(ChoosePrevFromFace(vertex, use, other)) || !other)
      VyrQelTraceServices::_Print->TraPrint("VyrQelTopDomainContour::ChoosePrev : Echec de calcul de "
                                            "l'edgeUse dans ChoosePrevNew au vertex = %u, edge = "
                                            "%u\n",
                                            vertex->GetTag(), edge->GetTag());
    else if (other != prev)
    {
      VyrQelTraceServices::_Print->TraPrint("VyrQelTopDomainContour::ChoosePrev : R\351sultat de calcul de "
                                            "l'edgeUse diff\351rent dans ChoosePrevNew au vertex "
                                            "= %u, edge = %u, edgeNew = %u \n",
                                            vertex->GetTag(),
                                            prev && prev->GetEdge() ? prev->GetEdge()->GetTag() : 0u,
                                            other->GetEdge() ? other->GetEdge()->GetTag() : 0u);
      // Assigned after the trace, which still prints the edge of the choice being replaced.
      prev = other;
    }
  }
  return code;
}

HRESULT VyrQelTopDomainContour::FindPrev(const VyrQelTopVertex* vertex, const VyrQelTopEdgeUse* use,
                                         VyrQelTopEdgeUse*& prev, double& angle) const
{
  // Unlike ChoosePrev, this uses the sum of angles alone: no tangent pass, no shortcut for a lone
  // candidate and no walk over faces. On failure prev is null and angle is -1.
  prev = nullptr;
  angle = -1.0;
  const VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
  VyrQelTopManager* manager = GetTopManager();
  const VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  VyrQelTopVertex* current = vertex ? vertex->GetCurrentVertex() : nullptr;
  // The order of the tests matters: edge is null whenever use is null, so the chain stops before
  // use is dereferenced.
  if (!vertex || !edge || !edge->GetCurveOnSupport() || !specifications || !current ||
      CurrentStart(*use) != current || !use->GetContour())
    return VYR_FAIL("missing vertex, edge, curve, contour or specifications, or the use starts elsewhere");
  AroundVertex around;
  // Missing normals are an error here, because there is no tangent choice to fall back on.
  if (FAILED(FacesAround(*current, around)) || around.normals == 0)
    return VYR_FAIL("the faces around the vertex give no normals");

  const VyrQelTopEdgeUse* present = use->GetContour()->GetPrevComponent(use);
  std::vector<int> candidates;
  for (int i = 0; i < GetNumberOfComponents(); ++i)
  {
    const VyrQelTopEdgeUse* candidate = GetComponentAt(i);
    if (candidate && candidate != present && CurrentEnd(*candidate) == current)
      candidates.push_back(i);
  }
  VyrQelMapPtrToInt groups;
  const HRESULT prepared = groups.Initialize(kFaceMapSize, kFaceMapGrowth);
  if (FAILED(prepared))
    return prepared;
  unsigned char usable = 0;
  // The grouping may fail without ending the search; usable then stays 0 and no candidate is
  // rejected by group.
  GroupBoundingFaces(manager, current, use, &around.faces, &groups, usable);
  const Question question{vertex, current, use, specifications->GetMaxSize(),
                          specifications->GetScaleFactor() * kEpsilonRatio};
  double best = kNoAngle;
  prev = ChooseByFaces(*this, question, candidates, around, groups, usable != 0, Traces{false, true}, best);
  // Converts degrees to radians, so 90 becomes about 1.571. When no candidate was measured, prev
  // is null, the angle is 720 degrees, about 12.566, and the result is still S_OK, so callers have
  // to test prev.
  angle = best * VyrDegreeToRadian;
  return S_OK;
}

// -- Turning face by face
// ------------------------------------------------------------------------------------

namespace
{
// The ordered uses of a face around a vertex, with the current use of each.
struct Sectors
{
  VyrQelArrayOfPtr uses;
  VyrQelArrayOfPtr currentUses;
  // Filled in by GetOrderedListOfEdgeUse and owned by this struct, which frees it on the next Read
  // and on destruction. A copy would share the block, so the struct must not be copied.
  double* abscissas = nullptr;
  unsigned char inside = 0;

  ~Sectors() { std::free(abscissas); }

  HRESULT Read(const VyrQelTopFace& face, VyrQelTopVertex* vertex)
  {
    // One instance serves face after face during the walk, so the previous face's contents are
    // dropped before the next ones are read.
    uses.RemoveAll();
    currentUses.RemoveAll();
    std::free(abscissas);
    abscissas = nullptr;
    return face.GetOrderedListOfEdgeUse(nullptr, 0.0, vertex, uses, currentUses, abscissas, inside, nullptr,
                                        nullptr, 0.0, nullptr);
  }
  int Count() const { return uses.Size(); }
  VyrQelTopEdgeUse* CurrentAt(int k) const
  {
    // Sectors are counted from 0 while the array is indexed from 1: sector 0 is element 1. The
    // caller keeps k between 0 and Count() - 1.
    return currentUses.IsEmpty() ? nullptr : static_cast<VyrQelTopEdgeUse*>(currentUses[k + 1]);
  }
};
}  // namespace

HRESULT VyrQelTopDomainContour::ChoosePrevFromFace(const VyrQelTopVertex* vertex, const VyrQelTopEdgeUse* use,
                                                   VyrQelTopEdgeUse*& prev) const
{
  // Finds the predecessor by topology, without comparing angles. Starting from U on the face where
  // it leaves the vertex, the walk goes from sector to sector and across border edges until it
  // meets a use of this contour that ends at the vertex.
  prev = nullptr;
  if (!vertex || !use)
    return E_INVALIDARG;
  VyrQelTopManager* manager = GetTopManager();
  if (!manager)
    return E_UNEXPECTED;
  const VyrQelTopEdge* edge = use->GetEdge();
  const VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  VyrQelTopVertex* current = vertex->GetCurrentVertex();
  if (!edge || !edge->GetCurveOnSupport() || !specifications || !current || CurrentStart(*use) != current ||
      !use->GetContour())
    return VYR_FAIL("the use does not leave the vertex on a contour along a curve");

  // The face on which U leaves the vertex.
  const double length = CurveLength(edge);
  // With a mesh size of 10 the step is 0.01. An edge of length 0.005 is shorter than that, so the
  // step becomes a hundredth of its length, 0.00005, and the sample stays on the edge near the
  // vertex.
  double d = kFaceStepRatio * specifications->GetMaxSize();
  if (length < d)
    d = kShortEdgeStepRatio * length;
  const VyrQelTopFace* start = SupportFaceAt(*use, use->IsPositive() ? d : length - d);
  VyrQelListOfTopologicalObject faces(1);
  const HRESULT listed = current->GetConnected(VyrQelTopologicalDimension::Face, faces, 0, 0);
  if (FAILED(listed))
    return listed;
  // The face under the sample must be one of those around the vertex, or the sectors read from it
  // would not belong to this question.
  if (!start || !faces.Contains(start))
    return VYR_FAIL("the use leaves the vertex on no face around it");

  const VyrQelTopFace* face = start;
  Sectors sectors;
  HRESULT read = sectors.Read(*face, current);
  if (FAILED(read))
    return read;
  int m = sectors.Count();
  int k = -1;
  int direction = 1;
  // Entries are taken in pairs, 2j and 2j + 1, and the walk starts at U's partner. With U at 2 it
  // visits 3, 5 and onwards; with U at 3 it goes the other way, 2, 0 and then below the start.
  for (int j = 0; 2 * j < m && k < 0; ++j)
  {
    if (sectors.CurrentAt(2 * j) == use)
    {
      direction = 1;
      k = 2 * j + 1;
    }
    else if (2 * j + 1 < m && sectors.CurrentAt(2 * j + 1) == use)
    {
      direction = -1;
      k = 2 * j;
    }
  }
  if (m == 0 || k < 0)
    return VYR_FAIL("the use is in no sector of its face at the vertex");

  // Walk the sectors, and the faces across the border edges, until a use of this contour ends at Vc.
  int wraps = 0;
  // The bound stops a walk that would circle without end. With 10 edges and m at 4 it allows 60
  // steps; m is that of the face being walked.
  for (int steps = 0; steps < 4 * (manager->GetNumberOfEdge() + m + 1); ++steps)
  {
    if (k >= 0 && k < m)
    {
      VyrQelTopEdgeUse* candidate = sectors.CurrentAt(k);
      if (!candidate || !candidate->GetContour())
        return VYR_FAIL("a sector at the vertex has no use on a contour");
      // Both conditions count: a use that ends at the vertex but belongs to another contour is
      // passed over.
      if (CurrentEnd(*candidate) == current && candidate->GetContour() == this)
      {
        prev = candidate;
        break;
      }
      // Two at a time, so the walk stays on the same member of each pair.
      k += 2 * direction;
      continue;
    }
    // In this case there is no border to cross and the walk wraps round within the face. With m at
    // 6, going up from 5 gives 7 and resumes at 1; going down from 0 gives -2 and resumes at 4. A
    // second wrap means that every reachable sector was tried.
    if (sectors.inside)
    {
      if (++wraps >= 2)
        return VYR_FAIL("the walk round the vertex wrapped twice inside a face");
      k = k < 0 ? m - 2 : 1;
      continue;
    }
    // Leave the face across the border use the walk went past.
    const bool pastEnd = k > m - 1;
    if (sectors.uses.IsEmpty())
      return VYR_FAIL("the face at the vertex has no border uses");
    // Going past the end leaves by the last use, going below the start by the first.
    auto* border = static_cast<VyrQelTopEdgeUse*>(pastEnd ? sectors.uses.GetLast() : sectors.uses.GetFirst());
    VyrQelTopEdge* borderEdge = border ? border->GetEdge() : nullptr;
    if (!borderEdge)
      return VYR_FAIL("a border use at the vertex has no edge");
    const VyrQelTopFace* across = nullptr;
    const VyrQelTopEdgeUse* through = nullptr;
    VyrQelTopEdgeUseIterator others(borderEdge, 1, nullptr);
    while (const VyrQelTopEdgeUse* other = others.Next())
    {
      if (other == border)
        continue;
      // The neighbour is sampled at the middle of the edge, away from its ends, where several
      // faces may meet.
      const VyrQelTopFace* candidateFace = FaceAt(*other, 0.5 * borderEdge->GetLengthOnTess());
      if (candidateFace && candidateFace->IsActive() > 0 && candidateFace != face)
      {
        across = candidateFace;
        through = other;
        break;
      }
    }
    // Coming back to the first face means the round is complete without an answer, so the walk
    // fails instead of starting over.
    if (!across || across == start)
      return VYR_FAIL("no other active face lies across the border edge");
    face = across;
    read = sectors.Read(*face, current);
    if (FAILED(read))
      return read;
    m = sectors.Count();
    const bool sameOrientation = (through->IsPositive() != 0) == (border->IsPositive() != 0);
    // The new face is entered next to the border just crossed: backwards from m - 2, or forwards
    // from 1. Leaving past the end with both uses running the same way gives the backward walk,
    // and so does leaving below the start with opposite uses. The two other cases go forwards.
    if (sameOrientation == pastEnd)
    {
      direction = -1;
      k = m - 2;
    }
    else
    {
      direction = 1;
      k = 1;
    }
    // Wraps are counted per face, so the count starts again after a crossing.
    wraps = 0;
  }
  // Reached without a result when the step limit ran out.
  if (!prev)
    return VYR_FAIL("no use of the contour ends at the vertex");
  // A predecessor already in place is no answer.
  if (const VyrQelTopDomainContour* useContour = use->GetContour(); useContour->GetNextComponent(prev) == use)
  {
    // Cleared so that a failed call does not hand back a use.
    prev = nullptr;
    return VYR_FAIL("the only predecessor at the vertex is already in place");
  }
  return S_OK;
}

// -- Groups of faces around a vertex
// --------------------------------------------------------------------------

HRESULT VyrQelTopDomainContour::GroupBoundingFaces(VyrQelTopManager* manager, VyrQelTopVertex* vertex,
                                                   const VyrQelTopEdgeUse* use,
                                                   VyrQelListOfTopologicalObject* faces,
                                                   VyrQelMapPtrToInt* groups, unsigned char& usable)
{
  // Set to 1 only at the very end, so an early return leaves the groups marked as unusable, even
  // when it returns S_OK.
  usable = 0;
  const int activeExternal = Mask(VyrQelTopStatus::Active) | Mask(VyrQelTopStatus::External);
  if (!manager || !vertex || !use || !faces || !groups || !vertex->HasStatus(activeExternal))
    return E_INVALIDARG;
  VyrQelTopEdge* useEdge = use->GetEdge();
  if (!useEdge || useEdge->IsFlagged(VyrQelTopStatus::External) <= 0)
    return VYR_FAIL("the use's edge is missing or is not external");
  VyrQelListOfTopologicalObject edges(1);
  if (FAILED(
          vertex->GetConnected(VyrQelTopologicalDimension::Edge, edges, Mask(VyrQelTopStatus::External), 0)))
    return VYR_FAIL("the external edges at the vertex could not be listed");

  // Only a vertex on a CAD vertex or a CAD edge lies on borders of faces.
  VyrQelTopEdge* linkedEdge = nullptr;
  VyrQelTopEdge* externalEdge = nullptr;
  VyrQelTopVertex* explicitation = nullptr;
  double abscissa = 0.0;
  // The answer is the vertex that stands for V on the CAD; the vertex argument only receives its
  // explicitation vertex.
  const VyrQelTopVertex* linkedVertex =
      vertex->GetLinkedObject(1, linkedEdge, abscissa, explicitation, externalEdge);
  VyrCell* cell = nullptr;
  VyrQelPath* path = nullptr;
  // The CAD cell is looked for through the linked vertex first, and through the linked edge at the
  // abscissa only if that gives none.
  if (linkedVertex)
    linkedVertex->GetLinkedCell(cell, path);
  if (!cell && linkedEdge)
    linkedEdge->GetLinkedCell(abscissa, cell, path);
  const int cellDimension = cell ? cell->GetDimension() : -1;
  // Without a cell of dimension 0 or 1 there is nothing to group. This is not an error: S_OK is
  // returned with usable at 0.
  if (cellDimension != 0 && cellDimension != 1)
  {
    if (Debug())
      VyrQelTraceServices::_Print->TraPrint("GroupBoundingFaces: Vertex %u non bord de face \n",
                                            vertex->GetTag());
    return S_OK;
  }

  // Current keys mark the faces and edges of this question, so that membership can be tested
  // without searching the lists. The reservation has to be matched by the releases at the end; a
  // return added in between must release both kinds first.
  manager->SetKeyReserved(VyrQelTopologicalDimension::Edge);
  manager->SetKeyReserved(VyrQelTopologicalDimension::Face);
  for (int i = 0; i < faces->Size(); ++i)
  {
    VyrQelTopologicalObject* face = faces->GetFastAt(i);
    face->SetCurrentKey();
    // Every face starts in a group of its own, numbered by its position: three faces begin as 0,
    // 1, 2.
    groups->Add(face, i);
  }
  for (VyrQelTopologicalObject* edge : edges)
    edge->SetCurrentKey();

  // Faces across an edge at the vertex that is inactive, or is U's edge, join one group.
  for (int entry = 0; entry < groups->Size(); ++entry)
  {
    void* key = nullptr;
    int group = -1;
    if (!groups->GetElement(entry, key, group))
      continue;
    const auto* face = static_cast<const VyrQelTopFace*>(key);
    for (const VyrQelTopFaceContour* contour = face->GetFirstContour(); contour;
         contour = static_cast<const VyrQelTopFaceContour*>(contour->GetNext()))
    {
      if (contour->IsFlagged(kEdgeARBit) > 0)
        continue;
      for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
      {
        const VyrQelTopEdgeUse* component = contour->GetComponentAt(i);
        VyrQelTopEdge* edge = component ? component->GetEdge() : nullptr;
        if (!edge)
          continue;
        VyrQelTopEdgeUseIterator uses(edge, 1, nullptr);
        const VyrQelTopEdgeUse* across = nullptr;
        while (const VyrQelTopEdgeUse* other = uses.Next())
          if (other != component)
          {
            across = other;
            break;
          }
        const VyrQelTopFace* acrossFace = across ? FaceAt(*across, 0.5 * edge->GetLengthOnTess()) : nullptr;
        // A neighbour without the current key is not one of the listed faces and takes no part in
        // the grouping.
        if (!acrossFace || !acrossFace->HasCurrentKey())
          continue;
        VyrQelListOfTopologicalObject current(1);
        // The vertex and activity tests are made on the current edges obtained from the border
        // edge, not on the border edge itself.
        edge->GetCurrentEdges(2, current, nullptr);
        for (VyrQelTopEdge* currentEdge : VyrTyped<VyrQelTopEdge>(current))
        {
          VyrQelTopVertex* start = nullptr;
          VyrQelTopVertex* end = nullptr;
          currentEdge->GetCurrentVertices(start, end);
          // Faces are joined only across a marked external edge that touches the vertex and is
          // either inactive or U's own. Another active edge keeps the two sides apart, which is
          // what separates the groups.
          if (!currentEdge->HasCurrentKey() || (start != vertex && end != vertex) ||
              (currentEdge->IsActive() > 0 && currentEdge != useEdge))
            continue;
          int acrossGroup = -1;
          groups->Lookup(const_cast<VyrQelTopFace*>(acrossFace), acrossGroup);
          // The neighbour's whole group is renumbered, not just the neighbour, so joins carry
          // over. From 0, 1, 2, joining the first face with the third gives 0, 1, 0; joining the
          // second with the third then gives 1, 1, 1.
          for (int other = 0; other < groups->Size(); ++other)
          {
            void* otherKey = nullptr;
            int otherGroup = -1;
            if (groups->GetElement(other, otherKey, otherGroup) && otherGroup == acrossGroup)
              groups->ModifyValueAt(other, group);
          }
        }
      }
    }
  }
  manager->SetKeyReleased(VyrQelTopologicalDimension::Edge);
  manager->SetKeyReleased(VyrQelTopologicalDimension::Face);
  usable = 1;
  return S_OK;
}
