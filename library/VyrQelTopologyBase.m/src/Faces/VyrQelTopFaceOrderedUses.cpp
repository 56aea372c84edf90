// The uses of a face around a point of its boundary (a vertex, or a point inside an edge), ordered
// by angle into the sectors the face occupies there, and the sector that holds a point of the face.
//
// uses reads: the reference use, then for each further use in increasing angle the use leaving the
// point and the use arriving at it; positions 2j and 2j + 1 bound one sector.
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMath.h"
#include "VyrQelSort.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessFace.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
// Builds the ordered list of uses around a boundary point and, on request, finds the sector that
// holds a given point of the face. One short-lived object carries the state from step to step:
// candidate uses are collected inside an edge or at a vertex, one becomes the reference, and the
// others are sorted by their angle to it. The sorted uses are then written out in pairs, in step
// with their current uses and sample abscissas. The point is located partly by topology, from a
// use the caller names, and partly by comparing angles. A failing step empties the lists and ends
// the sequence.
constexpr double kEpsilonRatio = 0.01;  // of the topology size
constexpr double kSampleFactor = 5.0;   // sampling distance in epsilons
constexpr double kAngleTolerance = 1e-06;
constexpr double kFullTurn = 360.0;
constexpr double kOnFaceShift = 0.1;  // degrees

// Traces and their arguments are skipped unless a print object is set.
bool Debug() { return VyrQelTopPrint::Get() != nullptr; }

unsigned TagOf(const VyrQelTopologicalObject* object) { return object ? object->GetTag() : 0u; }

void Ends(const VyrQelTopEdge* edge, VyrQelTopVertex*& start, VyrQelTopVertex*& end)
{
  // Both ends are null for a missing edge, so the null tests of the callers cover that case too.
  start = end = nullptr;
  if (edge)
    edge->GetCurrentVertices(start, end);
}

// Asks the use and not its edge, because the two uses of one edge must answer differently for
// OutgoingUse and AppendSector to tell leaving from arriving.
VyrQelTopVertex* UseStart(const VyrQelTopEdgeUse& use)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  use.GetCurrentVertices(start, end);
  return start;
}

VyrQelTopVertex* UseEnd(const VyrQelTopEdgeUse& use)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  use.GetCurrentVertices(start, end);
  return end;
}

VyrMathVector PointOf(const VyrQelTessCurve& curve, double abscissa)
{
  double xyz[3];
  int segment = 0;
  curve.GetCoorOnTess(abscissa, segment, xyz);
  return {xyz[0], xyz[1], xyz[2]};
}

VyrMathVector Unit(const VyrMathVector& vector)
{
  // A null vector comes back unchanged, which avoids a division by zero when a sample falls on the
  // point.
  const double norm = vector.Norm();
  return norm > 0.0 ? vector / norm : vector;
}

// Null on failure, so callers test one pointer instead of a result code.
VyrQelTopEdgeUse* CurrentUse(const VyrQelTopEdgeUse& use, double abscissa)
{
  VyrQelTopEdgeUse* current = nullptr;
  double currentAbscissa = 0.0;
  return SUCCEEDED(use.GetCurrentEdgeUse(abscissa, current, currentAbscissa)) ? current : nullptr;
}

VyrQelTopFace* FaceAt(const VyrQelTopEdgeUse& use, double abscissa, VyrQelTopEdgeUse*& local,
                      double& localAbscissa)
{
  // Cleared first, so a lookup that finds nothing cannot leave an earlier use behind.
  local = nullptr;
  localAbscissa = 0.0;
  return use.GetFace(abscissa, local, localAbscissa);
}

// The local uses of the face at the point with their abscissas, in the order they were found.
struct Candidates
{
  struct Entry
  {
    VyrQelTopEdgeUse* use;
    double abscissa;
  };
  std::vector<Entry> entries;

  int Find(const VyrQelTopEdgeUse* use) const
  {
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (entries[i].use == use)
        return static_cast<int>(i);
    return -1;
  }
  // A use already present keeps the abscissa it was first given.
  void Add(VyrQelTopEdgeUse* use, double abscissa)
  {
    if (Find(use) < 0)
      entries.push_back({use, abscissa});
  }
  void Remove(const VyrQelTopEdgeUse* use)
  {
    if (const int i = Find(use); i >= 0)
      entries.erase(entries.begin() + i);
  }
  // The new use takes the old one's place in the list, or goes to the end when the old one is not
  // there.
  void Replace(const VyrQelTopEdgeUse* old, VyrQelTopEdgeUse* use, double abscissa)
  {
    if (const int i = Find(old); i >= 0)
      entries[static_cast<std::size_t>(i)] = {use, abscissa};
    else
      Add(use, abscissa);
  }
};

// The abscissa near the point at which a candidate edge is sampled.
double CandidateSample(const VyrQelTopEdge& edge, const VyrQelTopEdgeUse& use, const VyrQelTopVertex* vertex,
                       double mapAbscissa, double s)
{
  // With a length of 10 and s of 0.5, a vertex at the start gives 0.5 and one at the end 9.5. For
  // a point inside the edge at 4, a positive use gives 4.5 and another use 3.5, that is, ahead of
  // the point along the use.
  const double length = edge.GetLengthOnTess();
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  Ends(&edge, start, end);
  if (vertex && vertex == start)
    return s;
  if (vertex && vertex == end)
    return length - s;
  return std::clamp(use.IsPositive() ? mapAbscissa + s : mapAbscissa - s, 0.0, length);
}

// An active use of edge on face, at the vertex or at abscissa, chosen by test.
template <class Test>
VyrQelTopEdgeUse* ActiveUseOnFace(VyrQelTopEdge& edge, const VyrQelTopFace* face,
                                  const VyrQelTopVertex* vertex, double abscissa, Test test)
{
  VyrQelTopEdgeUseIterator uses(&edge, 1, nullptr);
  while (VyrQelTopEdgeUse* use = uses.Next())
  {
    VyrQelTopEdgeUse* local = nullptr;
    double localAbscissa = 0.0;
    // A vertex takes precedence: the abscissa counts only when there is none.
    const VyrQelTopFace* on = vertex ? use->GetFace(vertex) : FaceAt(*use, abscissa, local, localAbscissa);
    if (on == face && test(*use))
      return use;
  }
  return nullptr;
}

constexpr double kLargeEpsilon = 1.0;  // mm: above it the epsilon alone is the sampling distance

// The steps of VyrQelTopFace::GetOrderedListOfEdgeUse, over the state they share: the local uses of
// the face at the point, the reference among them, their angles around the point, then the uses in
// order with their current uses and sample abscissas.
class UsesAroundPoint
{
public:
  // Binds the caller's outputs by reference and computes nothing; Order does the work, once for
  // each object, since the fields are not reset between runs.
  UsesAroundPoint(const VyrQelTopFace& face, VyrQelTopEdge* edge, double abscissa, VyrQelTopVertex* vertex,
                  VyrQelArrayOfPtr& uses, VyrQelArrayOfPtr& currentUses, double*& abscissas,
                  unsigned char& inside, const VyrQel2DPointOnSupport* point,
                  const VyrQelTopEdgeUse* referenceUse, double referenceAbscissa, int* sector)
      : face_(face), edge_(edge), abscissa_(abscissa), vertex_(vertex), uses_(uses), currentUses_(currentUses),
        abscissas_(abscissas), inside_(inside), point_(point), referenceUse_(referenceUse),
        referenceAbscissa_(referenceAbscissa), sector_(sector)
  {
  }

  // The order is fixed by the fields: directions need the reference, angles need the directions,
  // and the sector numbers come from the number of uses already written. The sector may be written
  // before a later step fails, so it counts only with S_OK.
  HRESULT Order()
  {
    VYR_TRY(CheckArguments());
    if (const HRESULT collected = CollectCandidates(); collected != S_OK)
      return collected;  // a failure, or nothing connected to the vertex
    VYR_TRY(ChooseReference());  // and whether the point is on the border or inside
    MeasureReferenceDirection();
    LocatePointByTopology();
    VYR_TRY(SortCandidatesByAngle());
    VYR_TRY(Assemble());
    VYR_TRY(Check());
    VYR_TRY(HandOut());
    Report();
    return S_OK;
  }

private:
  // A candidate with the abscissa where it was sampled, not where the point lies, and the angle
  // measured there.
  struct Measured
  {
    VyrQelTopEdgeUse* use;
    double abscissa;
    double angle;
  };

  HRESULT Fail(HRESULT result)
  {
    // The abscissas need no reset here: they stay null until HandOut, the last step that can fail.
    uses_.RemoveAll();
    currentUses_.RemoveAll();
    inside_ = 0;
    if (Debug())
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelTopFace::GetOrderedListOfEdgeUse KO pour Edge = %u, Vertex %u\n", TagOf(edge_),
          TagOf(vertex_));
    return result;
  }

  HRESULT CheckArguments()
  {
    // The outputs are emptied before the first test, so refused arguments or an unconnected vertex
    // leave nothing from an earlier call.
    uses_.RemoveAll();
    currentUses_.RemoveAll();
    abscissas_ = nullptr;
    inside_ = 0;
    // A point without somewhere to write its sector, or the reverse, is refused.
    if ((point_ != nullptr) != (sector_ != nullptr))
      return E_INVALIDARG;
    manager_ = face_.GetTopManager();
    specifications_ = manager_ ? manager_->GetMeshSpecs() : nullptr;
    if (!specifications_)
      return VYR_FAIL("the face has no topology specifications");
    if (point_ && static_cast<const VyrQelTopFace*>(point_->GetTessFace() ? point_->GetTessFace()->GetOwner()
                                                                          : nullptr) != &face_)
      return VYR_FAIL("the point to locate does not lie on the face");
    return S_OK;
  }

  // Sizes and the local uses of the face at the point.
  HRESULT CollectCandidates()
  {
    // A hundredth of the largest size in the specifications; the sampling distance is built from
    // it.
    epsilon_ = kEpsilonRatio * specifications_->GetMaxSize();
    degree_ = vertex_ ? vertex_->GetDegree(0) : 0;
    if (!vertex_)
      CollectInsideEdge();
    else if (const HRESULT collected = CollectAtVertex(); collected != S_OK)
      return collected;
    // Also reached when there is neither a vertex nor an edge, since CollectInsideEdge then adds
    // nothing.
    if (candidates_.entries.empty())
      return Fail(VYR_FAIL("the face has no use at the point"));
    return S_OK;
  }

  // Every active use of the edge is asked for its local use at the abscissa, and only those on
  // this face become candidates. The reference is chosen here, so ReadContour later only has to
  // tell which kind of contour it is on.
  void CollectInsideEdge()
  {
    if (!edge_)
      return;
    length_ = edge_->GetLengthOnTess();
    VyrQelTopEdgeUseIterator active(edge_, 1, nullptr);
    while (VyrQelTopEdgeUse* use = active.Next())
    {
      VyrQelTopEdgeUse* local = nullptr;
      double localAbscissa = 0.0;
      if (FaceAt(*use, abscissa_, local, localAbscissa) != &face_ || !local)
        continue;
      // Of an opposite pair on the face, the positive use is the reference.
      const bool positiveOfPair = referenceLocal_ && !referenceLocal_->IsPositive() && local->IsPositive() &&
                                  referenceLocal_->GetEdge() == local->GetEdge();
      if (positiveOfPair)
        candidates_.Remove(referenceLocal_);
      candidates_.Add(local, localAbscissa);
      referenceLocal_ = local;
      referenceCurrent_ = CurrentUse(*use, abscissa_);
      if (positiveOfPair)
        break;
    }
  }

  HRESULT CollectAtVertex()
  {
    VyrQelListOfTopologicalObject connected(1);
    vertex_->GetConnected(VyrQelTopologicalDimension::Edge, connected, 0, 0);
    if (connected.IsEmpty())
      return S_FALSE;
    // The key marks local edges already met, so a second use of the same edge is recognised in
    // CollectUseAtVertex. There is no way out between here and the release.
    manager_->SetKeyReserved(VyrQelTopologicalDimension::Edge);
    lastAdded_ = nullptr;
    for (VyrQelTopEdge* connectedEdge : VyrTyped<VyrQelTopEdge>(connected))
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      Ends(connectedEdge, start, end);
      // A connected edge that does not currently end at the vertex is passed over.
      if (vertex_ != start && vertex_ != end)
        continue;
      // The shortest edge sets the limit, so that half of it can bound the sampling distance for
      // the others too.
      length_ = std::min(length_, connectedEdge->GetLengthOnTess());
      // An edge that both starts and ends at the vertex is read at its start.
      const double at = vertex_ == start ? 0.0 : connectedEdge->GetLengthOnTess();
      VyrQelTopEdgeUseIterator active(connectedEdge, 1, nullptr);
      while (VyrQelTopEdgeUse* use = active.Next())
        CollectUseAtVertex(*use, at);
    }
    manager_->SetKeyReleased(VyrQelTopologicalDimension::Edge);
    return S_OK;
  }

  // One active use of an edge ending at the vertex, sampled at abscissa at.
  void CollectUseAtVertex(VyrQelTopEdgeUse& use, double at)
  {
    if (use.GetFace(vertex_) != &face_)
      return;
    VyrQelTopEdgeUse* local = nullptr;
    double localAbscissa = 0.0;
    if (FaceAt(use, at, local, localAbscissa) != &face_ || !local || !local->GetEdge())
      return;
    VyrQelTopEdge* localEdge = local->GetEdge();
    // With degree 1 the key is ignored and both uses of the edge become entries. Otherwise the
    // second would only replace the first, and nothing would be left to measure besides the
    // reference.
    if (degree_ == 1 || !localEdge->HasCurrentKey())
    {
      localEdge->SetCurrentKey();
      VyrQelTopVertex* localStart = nullptr;
      VyrQelTopVertex* localEnd = nullptr;
      Ends(localEdge, localStart, localEnd);
      if (!localStart || !localEnd)
        return;
      if (vertex_ != localStart && vertex_ != localEnd)
      {
        // The vertex lies inside a merged or wire edge: that edge's use is the reference.
        if (!referenceLocal_ || referenceLocal_ == local)
        {
          referenceLocal_ = local;
          referenceCurrent_ = CurrentUse(use, at);
        }
        else if (Debug())
          VyrQelTraceServices::_Print->TraPrint("VyrQelTopFace::GetOrderedListOfEdgeUse: edgeUse de "
                                                "reference non unique: Edge = %u, Edge = %u, "
                                                "Vertex %u\n",
                                                TagOf(referenceLocal_->GetEdge()), TagOf(localEdge),
                                                TagOf(vertex_));
      }
      candidates_.Add(local, localAbscissa);
      // Remembered so that a later use arriving at the vertex can take this entry's place.
      lastAdded_ = local;
    }
    else
    {
      // The edge was met before: when the reference is its opposite use, the positive one takes
      // over both the entry and the reference.
      if (referenceLocal_ && !referenceLocal_->IsPositive() && local->IsPositive() &&
          referenceLocal_->GetEdge() == local->GetEdge())
      {
        candidates_.Replace(referenceLocal_, local, localAbscissa);
        referenceLocal_ = local;
        referenceCurrent_ = CurrentUse(use, at);
      }
      // An arriving use replaces the last entry, because ReadContour accepts as reference only a
      // candidate that ends at the vertex.
      if (lastAdded_ && UseEnd(*local) == vertex_)
      {
        candidates_.Replace(lastAdded_, local, localAbscissa);
        lastAdded_ = local;
      }
    }
  }

  // The reference use, and where the point lies on the face.
  HRESULT ChooseReference()
  {
    // Kept apart from referenceLocal_, which ReadContour may fill later: the two cases differ in
    // what ReadContour looks for and in whether the reference is measured again.
    referenceGiven_ = referenceLocal_ != nullptr;
    for (const VyrQelTopFaceContour* contour = face_.GetFirstContour(); contour;
         contour = static_cast<const VyrQelTopFaceContour*>(contour->GetNext()))
      ReadContour(*contour);
    if (!referenceLocal_ || !referenceCurrent_)
    {
      if (Debug())
        VyrQelTraceServices::_Print->TraPrint(
            "VyrQelTopFace::GetOrderedListOfEdgeUse: pas d'edgeUse de reference au "
            "Vertex %u\n",
            TagOf(vertex_));
      return Fail(VYR_FAIL("no reference use at the point"));
    }
    referenceEdge_ = referenceLocal_->GetEdge();
    Ends(referenceEdge_, referenceStart_, referenceEnd_);
    referenceCurve_ = referenceEdge_ ? referenceEdge_->GetCurveOnSupport() : nullptr;
    // The curve is dereferenced and both ends are compared in the next step, so none of them may
    // be null.
    if (!referenceStart_ || !referenceEnd_ || !referenceCurve_)
      return Fail(VYR_FAIL("the reference edge has lost a current vertex or its curve"));
    // True when the reference lies on an internal edge contour; the uses then go all the way round
    // the point and need a closing one.
    pointInside_ = edgeInside_ || vertexInside_;
    return S_OK;
  }

  void ReadContour(const VyrQelTopFaceContour& contour)
  {
    const bool internalEdges = contour.IsAnEdgeAR() > 0;
    for (int i = 0; i < contour.GetNumberOfComponents(); ++i)
    {
      VyrQelTopEdgeUse* use = contour.GetComponentAt(i);
      const int found = candidates_.Find(use);
      if (found < 0)
        continue;
      // With the reference already known, its contour only tells whether the edge is a boundary or
      // an internal edge of the face.
      if (referenceGiven_)
      {
        if (use == referenceLocal_)
          (internalEdges ? edgeInside_ : edgeBorder_) = true;
        continue;
      }
      // Without a given reference, a candidate arriving at the vertex is taken. One on an internal
      // edge contour is provisional and gives way to a later one; one on a boundary contour is
      // final.
      if (vertexBorder_ || UseEnd(*use) != vertex_)
        continue;
      referenceLocal_ = use;
      referenceCurrent_ = CurrentUse(*use, candidates_.entries[static_cast<std::size_t>(found)].abscissa);
      if (internalEdges)
        vertexInside_ = true;
      else
      {
        // Boundary wins over inside, whichever contour is read first.
        vertexBorder_ = true;
        vertexInside_ = false;
      }
    }
  }

  // The sampling distance and the reference direction.
  void MeasureReferenceDirection()
  {
    // With a largest size of 10, epsilon is 0.1 and the distance 0.5; if the shortest edge
    // measures 0.6, half of it, 0.3, is used instead.
    step_ = std::min(0.5 * length_, kSampleFactor * epsilon_);
    // A largest size of 200 gives an epsilon of 2, which then replaces the value above, the limit
    // of half the shortest edge included.
    if (epsilon_ > kLargeEpsilon)
      step_ = epsilon_;
    const double referenceLength = referenceEdge_->GetLengthOnTess();
    const int referenceEntry = candidates_.Find(referenceLocal_);
    const double referenceMapAbscissa =
        referenceEntry >= 0 ? candidates_.entries[static_cast<std::size_t>(referenceEntry)].abscissa : 0.0;
    double atVertex = referenceMapAbscissa;
    if (vertex_ && vertex_ == referenceStart_)
      atVertex = 0.0;
    else if (vertex_ && vertex_ == referenceEnd_)
      atVertex = referenceLength;
    if (vertex_ && (vertex_ == referenceStart_ || vertex_ == referenceEnd_))
    {
      // A step of 0.5 on an edge of length 10 gives 0.5 at its start and 9.5 at its end.
      referenceSample_ = vertex_ == referenceStart_ ? step_ : referenceLength - step_;
      // A step longer than the edge itself falls back to the middle of the edge.
      if (referenceSample_ < 0.0 || referenceSample_ > referenceLength)
        referenceSample_ = 0.5 * referenceLength;
    }
    else
      referenceSample_ = std::clamp(referenceLocal_->IsPositive() ? referenceMapAbscissa - step_
                                                                  : referenceMapAbscissa + step_,
                                    0.0, referenceLength);
    c0_ = PointOf(*referenceCurve_, atVertex);
    VyrQel2DPointOnSupport onSupport;
    // The z direction remains in force if the point cannot be placed on the support.
    double normalXyz[3] = {0.0, 0.0, 1.0};
    if (SUCCEEDED(referenceEdge_->PlacePointOnSupportFromUse(onSupport, referenceLocal_, atVertex)))
      onSupport.EvalDirection(normalXyz);
    normal_ = VyrMathVector(normalXyz[0], normalXyz[1], normalXyz[2]);
    reference_ = Unit(PointOf(*referenceCurve_, referenceSample_) - c0_);
  }

  // Candidates and the point to locate go through the same call with the same normal and the same
  // order of arguments, which is what makes their angles comparable in LocaliseBefore.
  double AngleOf(const VyrMathVector& direction) const
  {
    return VyrQelMath::GetAngle(VyrMathPoint(c0_), VyrMathPoint(c0_ + direction), VyrMathPoint(c0_ + reference_),
                                normal_, kAngleTolerance);
  }

  void TraceLocalisation(const char* name, double computed) const
  {
    if (Debug())
      VyrQelTraceServices::_Print->TraPrint("VyrQelTopFace::GetOrderedListOfEdgeUse: localisation "
                                            "topologique (%s) angle = %f, angle calcule = %f, Edge "
                                            "= %u, Vertex %u\n",
                                            name, pointAngle_, computed, TagOf(edge_), TagOf(vertex_));
  }

  // The use the caller expects the point next to, the angle of the point, and its degenerate
  // positions.
  void LocatePointByTopology()
  {
    // Both given edges stay null without a use from the caller, and the location then rests on
    // angles and on the implicit cases.
    if (referenceUse_)
      FaceAt(*referenceUse_, referenceAbscissa_, givenLocal_, givenLocalAbscissa_);
    givenEdge_ = referenceUse_ ? referenceUse_->GetEdge() : nullptr;
    givenLocalEdge_ = givenLocal_ ? givenLocal_->GetEdge() : nullptr;
    const bool border = edgeBorder_ || vertexBorder_;
    // At a vertex of degree 1 a point beside the reference keeps its computed angle unless the use
    // itself matches.
    const bool insideForPoint = edgeInside_ || (vertexInside_ && degree_ != 1);
    if (!point_)
      return;
    double xyz[3];
    point_->GetGlobalCoordinates(xyz);
    const VyrMathVector p = Unit(VyrMathVector(xyz[0], xyz[1], xyz[2]) - c0_);
    pointAngle_ = AngleOf(p);
    const double computed = pointAngle_;
    const int count = static_cast<int>(candidates_.entries.size());
    if (givenLocalEdge_ && givenLocalEdge_ == referenceEdge_)
    {
      // A point close to the reference edge may compute as almost 0 or almost 360. The use named
      // by the caller settles it: a computed 359.9 becomes 0 when that use is the reference, which
      // leads to sector 0, and 360 when it is the other side of an internal edge, which leads
      // towards the closing sector.
      if (p.Dot(reference_) > 0.0)
      {
        if (referenceLocal_ == givenLocal_ || border)
          pointAngle_ = 0.0;
        else if (insideForPoint)
          pointAngle_ = kFullTurn;
      }
      TraceLocalisation("edge de reference", computed);
    }
    else if (givenEdge_ && referenceCurrent_->GetEdge() == givenEdge_)
    {
      // The same decision as for the local edge, made on the current edges when the local ones
      // differ.
      if (p.Dot(reference_) > 0.0)
      {
        if (referenceCurrent_ == referenceUse_ || border)
          pointAngle_ = 0.0;
        else if (insideForPoint)
          pointAngle_ = kFullTurn;
      }
      TraceLocalisation("edge courant de reference", computed);
    }
    else if ((count == 1 && edgeBorder_) || (count == 2 && vertexBorder_))
    {
      *sector_ = 0;
      // These counts leave a single sector, the one from the reference to the only measured use,
      // so no angle is needed.
      localised_ = true;
      TraceLocalisation("localisation implicite", computed);
    }
    else if (pointAngle_ >= kFullTurn && border)
    {
      *sector_ = 0;
      // On a boundary no sector closes the turn, so an angle of a full turn is read as the
      // reference direction.
      localised_ = true;
      TraceLocalisation("rectification forcee", computed);
    }
  }

  // The angles of the candidates, and their order.
  HRESULT SortCandidatesByAngle()
  {
    for (const Candidates::Entry& entry : candidates_.entries)
    {
      VyrQelTopEdge* candidateEdge = entry.use->GetEdge();
      const VyrQelTessCurve* curve = candidateEdge ? candidateEdge->GetCurveOnSupport() : nullptr;
      // A reference found by ReadContour arrives at the vertex and is already first in the list. A
      // reference given during collection is measured like the others, since it may also leave the
      // point.
      if (!curve || (!referenceGiven_ && entry.use == referenceLocal_))
        continue;
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      Ends(candidateEdge, start, end);
      if (!start || !end)
        continue;
      const double t = CandidateSample(*candidateEdge, *entry.use, vertex_, entry.abscissa, step_);
      measured_.push_back({entry.use, t, AngleOf(Unit(PointOf(*curve, t) - c0_))});
    }
    // Done before sorting, because it changes angles in order to change the order.
    ShiftEdgeDrawnOnFace();
    const int m = static_cast<int>(measured_.size());
    // A sector needs a second use to bound it.
    if (m == 0)
      return Fail(VYR_FAIL("no use at the point besides the reference"));
    // Only positions are sorted: order_ holds indices into measured_, whose entries stay where
    // they are.
    std::vector<double> angles;
    for (const Measured& entry : measured_)
      angles.push_back(entry.angle);
    order_.resize(static_cast<std::size_t>(m));
    VyrQelSort::SortTab(m, angles.data(), order_.data(), VyrQelSort::Ascending);
    return S_OK;
  }

  // An edge drawn on the face goes neither at the reference direction nor after the other edge.
  void ShiftEdgeDrawnOnFace()
  {
    const std::size_t candidateCount = candidates_.entries.size();
    // These are the boundary cases with two measured uses, hence two sectors, where the order of
    // the two decides which sector is which.
    if (!((edgeBorder_ && candidateCount == 2) || (vertexBorder_ && candidateCount == 3)) || measured_.size() != 2)
      return;
    for (std::size_t onFace = 0; onFace < 2; ++onFace)
    {
      Measured& drawn = measured_[onFace];
      const Measured& other = measured_[1 - onFace];
      const bool drawnOnFace = drawn.use->GetEdge()->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::OnFace));
      const bool otherOnFace = other.use->GetEdge()->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::OnFace));
      // If both edges are drawn on the face, or neither is, there is no reason to prefer an order
      // and the angles stand.
      if (!drawnOnFace || otherOnFace || drawn.angle < 0.0 || other.angle < 0.0)
        continue;
      // A drawn edge at 0 moves to 0.1; one at 180 with the other edge at 120 moves to 119.9 and
      // so sorts before it.
      if (drawn.angle == 0.0 || other.angle <= drawn.angle)
        drawn.angle = drawn.angle == 0.0 ? kOnFaceShift : other.angle - kOnFaceShift;
      break;
    }
  }

  // The two lists and the abscissas grow together, and only once the current use is known, so one
  // index is valid in all three.
  bool Append(VyrQelTopEdgeUse* use, double t)
  {
    VyrQelTopEdgeUse* current = use ? CurrentUse(*use, t) : nullptr;
    if (!current)
      return false;
    uses_.Append(use);
    currentUses_.Append(current);
    work_.push_back(t);
    return true;
  }

  // The uses in order, each with its current use and sample abscissa.
  HRESULT Assemble()
  {
    // The reference takes position 0 and opens the first sector.
    if (!Append(referenceLocal_, referenceSample_))
      return Fail(VYR_FAIL("the reference use has no current use"));
    // A point on the reference direction belongs to the first sector, whatever the angles of the
    // others.
    if (point_ && !localised_ && pointAngle_ == 0.0)
    {
      *sector_ = 0;
      localised_ = true;
    }
    const int m = static_cast<int>(measured_.size());
    for (int k = 0; k < m; ++k)
    {
      const Measured& entry = measured_[static_cast<std::size_t>(order_[static_cast<std::size_t>(k)])];
      const bool last = k == m - 1;
      // Must come before the uses of this entry are appended, since the sector number is derived
      // from the size of the list.
      if (point_ && !localised_)
        LocaliseBefore(entry, last);
      VYR_TRY(AppendSector(entry, last));
    }
    if (pointInside_)
    {
      // The point lies beyond the last measured angle, so it is in the closing sector: with two
      // entries the list holds 5 uses and the sector is 4, bounded by positions 4 and 5.
      if (point_ && !localised_)
      {
        *sector_ = uses_.Size() - 1;
        localised_ = true;
      }
      // The turn ends on the other use of the reference edge, at the same sample as position 0.
      VyrQelTopEdgeUse* closing =
          ActiveUseOnFace(*referenceEdge_, &face_, vertex_, referenceSample_,
                          [&](const VyrQelTopEdgeUse& use) { return &use != referenceLocal_; });
      if (!closing || !Append(closing, referenceSample_))
        return Fail(VYR_FAIL("the sector around the point could not be closed"));
    }
    return S_OK;
  }

  // Whether the point lies in the sector that ends at entry. A use given beside the point names the
  // sector it bounds: the use leaving along entry's edge bounds the sector before the edge, the use
  // arriving along it the sector after. At a vertex the entry holds the arriving use of an edge run
  // there and back, so the leaving one is the use to compare with.
  void LocaliseBefore(const Measured& entry, bool last)
  {
    VyrQelTopEdge* entryEdge = entry.use->GetEdge();
    // The count is odd here, 1, 3 or 5: count - 1 is the sector this entry ends and count + 1 the
    // one that starts after it.
    const int count = uses_.Size();
    VyrQelTopEdgeUse* leaving = OutgoingUse(entry);
    if (!leaving)
      leaving = entry.use;  // the assembly fails on it in any case
    VyrQelTopEdgeUse* entryCurrent = CurrentUse(*leaving, entry.abscissa);
    VyrQelTopEdgeUse* local = nullptr;
    double localAbscissa = 0.0;
    // The point counts as localised only once a sector is written: otherwise a later entry or
    // the fall-back at the end gives it one.
    const auto localise = [&](int value) {
      *sector_ = value;
      localised_ = true;
    };
    if (referenceUse_ && givenLocal_ && entryEdge == givenLocalEdge_)
    {
      // After the last entry on a boundary there is no further sector, so the one before is taken
      // even for the arriving side.
      if (leaving == givenLocal_ || (last && !pointInside_))
        localise(count - 1);
      else if (FaceAt(*givenLocal_, givenLocalAbscissa_, local, localAbscissa) == &face_)
        localise(count + 1);
    }
    else if (referenceUse_ && givenLocal_ && entryCurrent && entryCurrent->GetEdge() == givenEdge_)
    {
      // The same rule on the current edges, for a caller's use whose local edge is not the
      // entry's.
      if (entryCurrent == referenceUse_ || (last && !pointInside_))
        localise(count - 1);
      else if (FaceAt(*referenceUse_, referenceAbscissa_, local, localAbscissa) == &face_)
        localise(count + 1);
    }
    else if (pointAngle_ <= entry.angle)
    {
      *sector_ = count - 1;
      localised_ = true;
    }
  }

  // False without a vertex, which sends a point inside an edge down the other branch in both
  // callers.
  bool AtEndOf(const VyrQelTopEdge* entryEdge) const
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    Ends(entryEdge, start, end);
    return vertex_ && (vertex_ == start || vertex_ == end);
  }

  // The use of the face leaving the point along entry's edge: at an end of the edge, its use on the
  // face that starts at the vertex; inside the edge, the entry's own use.
  VyrQelTopEdgeUse* OutgoingUse(const Measured& entry) const
  {
    VyrQelTopEdge* entryEdge = entry.use->GetEdge();
    if (!AtEndOf(entryEdge))
      return entry.use;
    // Null when no active use on the face starts at the vertex; AppendSector then fails, while
    // LocaliseBefore falls back on the entry's use.
    return ActiveUseOnFace(*entryEdge, &face_, vertex_, entry.abscissa,
                           [&](const VyrQelTopEdgeUse& use) { return UseStart(use) == vertex_; });
  }

  // The uses leaving and arriving at the point along entry's edge.
  HRESULT AppendSector(const Measured& entry, bool last)
  {
    VyrQelTopEdge* entryEdge = entry.use->GetEdge();
    const bool atEnd = AtEndOf(entryEdge);
    VyrQelTopEdgeUse* outgoing = OutgoingUse(entry);
    if (!outgoing || !Append(outgoing, entry.abscissa))
      return Fail(VYR_FAIL("no use of the face leaves the point along an edge"));
    // On a boundary the last entry only closes its sector. With two entries the list is the
    // reference, leaving, arriving, leaving: 4 uses and 2 sectors.
    if (last && !pointInside_)
      return S_OK;
    // The arriving use opens the next sector. At an end of the edge it is recognised by the vertex
    // it ends at; inside the edge, by not being the reference.
    VyrQelTopEdgeUse* incoming =
        atEnd ? ActiveUseOnFace(*entryEdge, &face_, vertex_, entry.abscissa,
                                [&](const VyrQelTopEdgeUse& use) { return UseEnd(use) == vertex_; })
              : ActiveUseOnFace(*entryEdge, &face_, vertex_, entry.abscissa,
                                [&](const VyrQelTopEdgeUse& use) { return &use != referenceLocal_; });
    if (!incoming || !Append(incoming, entry.abscissa))
      return Fail(VYR_FAIL("no use of the face arrives at the point along an edge"));
    return S_OK;
  }

  HRESULT Check()
  {
    // Two uses bound a sector, so an odd number means a bound is missing.
    if (uses_.Size() % 2)
    {
      if (Debug())
        VyrQelTraceServices::_Print->TraPrint(
            "VyrQelTopFace::GetOrderedListOfEdgeUse: Nombre d'edgeUse impair pour Edge = %u, Vertex %u\n",
            TagOf(edge_), TagOf(vertex_));
      return Fail(VYR_FAIL("an odd number of uses around the point"));
    }
    // Callers get only current uses with both ends known, or the whole result is refused.
    for (const VyrQelTopEdgeUse* entry : VyrTyped<const VyrQelTopEdgeUse>(currentUses_))
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      entry->GetCurrentVertices(start, end);
      if (!start || !end)
        return Fail(VYR_FAIL("a current use around the point has lost a current vertex"));
    }
    if (point_ && !localised_)
    {
      if (Debug())
        VyrQelTraceServices::_Print->TraPrint("VyrQelTopFace::GetOrderedListOfEdgeUse: point non localise, "
                                              "angle = %f, Edge = %u, Vertex %u, Edge donne = "
                                              "%u\n",
                                              pointAngle_, TagOf(edge_), TagOf(vertex_), TagOf(givenEdge_));
      *sector_ = uses_.Size() - 2;
    }
    return S_OK;
  }

  HRESULT HandOut()
  {
    const std::size_t m = measured_.size();
    // Holds the longest case: a reference, two uses for each measured entry and a closing use. A
    // boundary fills two places fewer. The block comes from malloc and passes to the caller, who
    // has to return it with free.
    abscissas_ = static_cast<double*>(std::malloc((2 * m + 2) * sizeof(double)));
    if (!abscissas_)
      return Fail(E_OUTOFMEMORY);
    std::copy(work_.begin(), work_.end(), abscissas_);
    inside_ = pointInside_ ? 1 : 0;
    return S_OK;
  }

  void Report() const
  {
    if (!Debug())
      return;
    VyrTrace& print = *VyrQelTraceServices::_Print;
    const unsigned edgeTag = TagOf(edge_);
    const unsigned vertexTag = TagOf(vertex_);
    if (vertexBorder_)
      print.TraPrint("VyrQelTopFace::GetOrderedListOfEdgeUse: Vertex border pour Edge = %u, Vertex %u\n",
                     edgeTag, vertexTag);
    if (vertexInside_)
      print.TraPrint("VyrQelTopFace::GetOrderedListOfEdgeUse: Vertex inside pour Edge = %u, Vertex %u\n",
                     edgeTag, vertexTag);
    if (edgeBorder_)
      print.TraPrint("VyrQelTopFace::GetOrderedListOfEdgeUse: Edge border pour Edge = %u, Vertex %u\n",
                     edgeTag, vertexTag);
    if (edgeInside_)
      print.TraPrint("VyrQelTopFace::GetOrderedListOfEdgeUse: Edge inside pour Edge = %u, Vertex %u\n",
                     edgeTag, vertexTag);
    // The array is read from 1 to its size, while the trace numbers the uses from 0 as the sector
    // values do.
    for (int i = 1; i <= currentUses_.Size(); ++i)
    {
      const auto* current = static_cast<const VyrQelTopEdgeUse*>(currentUses_[i]);
      print.TraPrint(
          "VyrQelTopFace::GetOrderedListOfEdgeUse ListOfEdgeUse [%d] = %u, Contour = %u, Vertex vu = %u\n",
          i - 1, TagOf(current->GetEdge()), TagOf(current->GetContour()), TagOf(UseStart(*current)));
    }
  }

  const VyrQelTopFace& face_;
  VyrQelTopEdge* edge_;
  double abscissa_;
  VyrQelTopVertex* vertex_;
  // The caller's own lists, filled while the uses are assembled and emptied again by Fail.
  VyrQelArrayOfPtr& uses_;
  VyrQelArrayOfPtr& currentUses_;
  double*& abscissas_;
  unsigned char& inside_;
  const VyrQel2DPointOnSupport* point_;
  const VyrQelTopEdgeUse* referenceUse_;
  double referenceAbscissa_;
  int* sector_;

  VyrQelTopManager* manager_ = nullptr;
  const VyrQelTopGlobalSpecifications* specifications_ = nullptr;
  std::vector<double> work_;  // the abscissas output, copied out on success
  double epsilon_ = 0.0;
  short degree_ = 0;
  Candidates candidates_;
  // Meaningful only while the uses at a vertex are being collected.
  VyrQelTopEdgeUse* lastAdded_ = nullptr;
  VyrQelTopEdgeUse* referenceLocal_ = nullptr;
  // What CurrentUse gives for the use that led to the reference; it is compared with the caller's
  // use when the local edges do not match.
  VyrQelTopEdgeUse* referenceCurrent_ = nullptr;
  double length_ = DBL_MAX;  // the shortest edge at the point

  bool edgeBorder_ = false;
  bool edgeInside_ = false;
  bool vertexBorder_ = false;
  bool vertexInside_ = false;
  bool referenceGiven_ = false;
  VyrQelTopEdge* referenceEdge_ = nullptr;
  VyrQelTopVertex* referenceStart_ = nullptr;
  VyrQelTopVertex* referenceEnd_ = nullptr;
  const VyrQelTessCurve* referenceCurve_ = nullptr;
  bool pointInside_ = false;

  double step_ = 0.0;  // the sampling distance from the point along each edge
  double referenceSample_ = 0.0;
  VyrMathVector c0_;  // the point
  VyrMathVector normal_;
  VyrMathVector reference_;  // the unit direction of the reference use from the point

  // The caller's use translated to its local use at the given abscissa, so that it can be compared
  // with the candidates.
  VyrQelTopEdgeUse* givenLocal_ = nullptr;
  double givenLocalAbscissa_ = 0.0;
  const VyrQelTopEdge* givenEdge_ = nullptr;
  const VyrQelTopEdge* givenLocalEdge_ = nullptr;
  // In degrees; topology may replace the computed value by exactly 0 or 360.
  double pointAngle_ = 0.0;
  bool localised_ = false;

  // In the order of collection; reading it by angle goes through order_.
  std::vector<Measured> measured_;
  std::vector<int> order_;
};
}  // namespace

HRESULT VyrQelTopFace::GetOrderedListOfEdgeUse(VyrQelTopEdge* edge, double abscissa, VyrQelTopVertex* vertex,
                                               VyrQelArrayOfPtr& uses, VyrQelArrayOfPtr& currentUses,
                                               double*& abscissas, unsigned char& inside,
                                               const VyrQel2DPointOnSupport* point,
                                               const VyrQelTopEdgeUse* referenceUse, double referenceAbscissa,
                                               int* sector) const
{
  // A point and a sector output go together or are both left out. With S_OK the lists and the
  // abscissas run in parallel; S_FALSE means that no edge is connected to the vertex, and the
  // outputs are then empty.
  UsesAroundPoint around(*this, edge, abscissa, vertex, uses, currentUses, abscissas, inside, point, referenceUse,
                         referenceAbscissa, sector);
  return around.Order();
}
