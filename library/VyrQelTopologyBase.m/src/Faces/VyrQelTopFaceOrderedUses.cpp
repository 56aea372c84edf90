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

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
constexpr double kEpsilonRatio = 0.01;  // of the topology size
constexpr double kSampleFactor = 5.0;   // sampling distance in epsilons
constexpr double kAngleTolerance = 1e-06;
constexpr double kFullTurn = 360.0;
constexpr double kOnFaceShift = 0.1;  // degrees

bool Debug() { return VyrQelTopPrint::Get() != nullptr; }

unsigned TagOf(const VyrQelTopologicalObject* object) { return object ? object->GetTag() : 0u; }

void Ends(const VyrQelTopEdge* edge, VyrQelTopVertex*& start, VyrQelTopVertex*& end)
{
  start = end = nullptr;
  if (edge)
    edge->GetCurrentVertices(start, end);
}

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
  const double norm = vector.Norm();
  return norm > 0.0 ? vector / norm : vector;
}

VyrQelTopEdgeUse* CurrentUse(const VyrQelTopEdgeUse& use, double abscissa)
{
  VyrQelTopEdgeUse* current = nullptr;
  double currentAbscissa = 0.0;
  return SUCCEEDED(use.GetCurrentEdgeUse(abscissa, current, currentAbscissa)) ? current : nullptr;
}

VyrQelTopFace* FaceAt(const VyrQelTopEdgeUse& use, double abscissa, VyrQelTopEdgeUse*& local,
                      double& localAbscissa)
{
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
    const VyrQelTopFace* on = vertex ? use->GetFace(vertex) : FaceAt(*use, abscissa, local, localAbscissa);
    if (on == face && test(*use))
      return use;
  }
  return nullptr;
}
}  // namespace

HRESULT VyrQelTopFace::GetOrderedListOfEdgeUse(VyrQelTopEdge* edge, double abscissa, VyrQelTopVertex* vertex,
                                               VyrQelArrayOfPtr& uses, VyrQelArrayOfPtr& currentUses,
                                               double*& abscissas, unsigned char& inside,
                                               const VyrQel2DPointOnSupport* point,
                                               const VyrQelTopEdgeUse* referenceUse, double referenceAbscissa,
                                               int* sector) const
{
  uses.RemoveAll();
  currentUses.RemoveAll();
  abscissas = nullptr;
  inside = 0;
  if ((point != nullptr) != (sector != nullptr))
    return E_INVALIDARG;
  VyrQelTopManager* manager = GetTopManager();
  const VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!specifications)
    return E_FAIL;
  if (point && static_cast<const VyrQelTopFace*>(point->GetTessFace() ? point->GetTessFace()->GetOwner()
                                                                      : nullptr) != this)
    return E_FAIL;

  std::vector<double> work;  // the abscissas output, copied out on success
  auto fail = [&](HRESULT result) {
    uses.RemoveAll();
    currentUses.RemoveAll();
    inside = 0;
    if (Debug())
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelTopFace::GetOrderedListOfEdgeUse KO pour Edge = %u, Vertex %u\n", TagOf(edge),
          TagOf(vertex));
    return result;
  };

  // Sizes and the local uses of the face at the point.
  const double epsilon = kEpsilonRatio * specifications->GetMaxSize();
  const short degree = vertex ? vertex->GetDegree(0) : 0;
  Candidates candidates;
  VyrQelTopEdgeUse* referenceLocal = nullptr;
  VyrQelTopEdgeUse* referenceCurrent = nullptr;
  double length = DBL_MAX;
  if (!vertex)
  {
    if (edge)
    {
      length = edge->GetLengthOnTess();
      VyrQelTopEdgeUseIterator active(edge, 1, nullptr);
      while (VyrQelTopEdgeUse* use = active.Next())
      {
        VyrQelTopEdgeUse* local = nullptr;
        double localAbscissa = 0.0;
        if (FaceAt(*use, abscissa, local, localAbscissa) != this || !local)
          continue;
        // Of an opposite pair on the face, the positive use is the reference.
        const bool positiveOfPair = referenceLocal && !referenceLocal->IsPositive() && local->IsPositive() &&
                                    referenceLocal->GetEdge() == local->GetEdge();
        if (positiveOfPair)
          candidates.Remove(referenceLocal);
        candidates.Add(local, localAbscissa);
        referenceLocal = local;
        referenceCurrent = CurrentUse(*use, abscissa);
        if (positiveOfPair)
          break;
      }
    }
  }
  else
  {
    VyrQelListOfTopologicalObject connected(1);
    vertex->GetConnected(VyrQelTopologicalDimension::Edge, connected, 0, 0);
    if (connected.IsEmpty())
      return S_FALSE;
    manager->SetKeyReserved(VyrQelTopologicalDimension::Edge);
    VyrQelTopEdgeUse* lastAdded = nullptr;
    for (VyrQelTopologicalObject* object : connected)
    {
      auto* connectedEdge = static_cast<VyrQelTopEdge*>(object);
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      Ends(connectedEdge, start, end);
      if (vertex != start && vertex != end)
        continue;
      length = std::min(length, connectedEdge->GetLengthOnTess());
      const double at = vertex == start ? 0.0 : connectedEdge->GetLengthOnTess();
      VyrQelTopEdgeUseIterator active(connectedEdge, 1, nullptr);
      while (VyrQelTopEdgeUse* use = active.Next())
      {
        if (use->GetFace(vertex) != this)
          continue;
        VyrQelTopEdgeUse* local = nullptr;
        double localAbscissa = 0.0;
        if (FaceAt(*use, at, local, localAbscissa) != this || !local || !local->GetEdge())
          continue;
        VyrQelTopEdge* localEdge = local->GetEdge();
        if (degree == 1 || !localEdge->HasCurrentKey())
        {
          localEdge->SetCurrentKey();
          VyrQelTopVertex* localStart = nullptr;
          VyrQelTopVertex* localEnd = nullptr;
          Ends(localEdge, localStart, localEnd);
          if (!localStart || !localEnd)
            continue;
          if (vertex != localStart && vertex != localEnd)
          {
            // The vertex lies inside a merged or wire edge: that edge's use is the reference.
            if (!referenceLocal || referenceLocal == local)
            {
              referenceLocal = local;
              referenceCurrent = CurrentUse(*use, at);
            }
            else if (Debug())
              VyrQelTraceServices::_Print->TraPrint("VyrQelTopFace::GetOrderedListOfEdgeUse: edgeUse de "
                                                    "reference non unique: Edge = %u, Edge = %u, "
                                                    "Vertex %u\n",
                                                    TagOf(referenceLocal->GetEdge()), TagOf(localEdge),
                                                    TagOf(vertex));
          }
          candidates.Add(local, localAbscissa);
          lastAdded = local;
        }
        else
        {
          if (referenceLocal && !referenceLocal->IsPositive() && local->IsPositive() &&
              referenceLocal->GetEdge() == local->GetEdge())
          {
            candidates.Replace(referenceLocal, local, localAbscissa);
            referenceLocal = local;
            referenceCurrent = CurrentUse(*use, at);
          }
          if (lastAdded && UseEnd(*local) == vertex)
          {
            candidates.Replace(lastAdded, local, localAbscissa);
            lastAdded = local;
          }
        }
      }
    }
    manager->SetKeyReleased(VyrQelTopologicalDimension::Edge);
  }
  if (candidates.entries.empty())
    return fail(E_FAIL);

  // The reference use, and where the point lies on the face.
  bool edgeBorder = false;
  bool edgeInside = false;
  bool vertexBorder = false;
  bool vertexInside = false;
  const bool referenceGiven = referenceLocal != nullptr;
  for (const VyrQelTopFaceContour* contour = GetFirstContour(); contour;
       contour = static_cast<const VyrQelTopFaceContour*>(contour->GetNext()))
  {
    const bool internalEdges = contour->IsAnEdgeAR() > 0;
    for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
    {
      VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
      const int found = candidates.Find(use);
      if (found < 0)
        continue;
      if (referenceGiven)
      {
        if (use == referenceLocal)
          (internalEdges ? edgeInside : edgeBorder) = true;
        continue;
      }
      if (vertexBorder || UseEnd(*use) != vertex)
        continue;
      referenceLocal = use;
      referenceCurrent = CurrentUse(*use, candidates.entries[static_cast<std::size_t>(found)].abscissa);
      if (internalEdges)
        vertexInside = true;
      else
      {
        vertexBorder = true;
        vertexInside = false;
      }
    }
  }
  if (!referenceLocal || !referenceCurrent)
  {
    if (Debug())
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelTopFace::GetOrderedListOfEdgeUse: pas d'edgeUse de reference au "
          "Vertex %u\n",
          TagOf(vertex));
    return fail(E_FAIL);
  }
  VyrQelTopEdge* referenceEdge = referenceLocal->GetEdge();
  VyrQelTopVertex* referenceStart = nullptr;
  VyrQelTopVertex* referenceEnd = nullptr;
  Ends(referenceEdge, referenceStart, referenceEnd);
  const VyrQelTessCurve* referenceCurve = referenceEdge ? referenceEdge->GetCurveOnSupport() : nullptr;
  if (!referenceStart || !referenceEnd || !referenceCurve)
    return fail(E_FAIL);
  const bool pointInside = edgeInside || vertexInside;

  // The sampling distance and the reference direction.
  double s = std::min(0.5 * length, kSampleFactor * epsilon);
  if (epsilon > 1.0)
    s = epsilon;
  const double referenceLength = referenceEdge->GetLengthOnTess();
  const int referenceEntry = candidates.Find(referenceLocal);
  const double referenceMapAbscissa =
      referenceEntry >= 0 ? candidates.entries[static_cast<std::size_t>(referenceEntry)].abscissa : 0.0;
  double atVertex = referenceMapAbscissa;
  double referenceSample = 0.0;
  if (vertex && vertex == referenceStart)
    atVertex = 0.0;
  else if (vertex && vertex == referenceEnd)
    atVertex = referenceLength;
  if (vertex && (vertex == referenceStart || vertex == referenceEnd))
  {
    referenceSample = vertex == referenceStart ? s : referenceLength - s;
    if (referenceSample < 0.0 || referenceSample > referenceLength)
      referenceSample = 0.5 * referenceLength;
  }
  else
    referenceSample =
        std::clamp(referenceLocal->IsPositive() ? referenceMapAbscissa - s : referenceMapAbscissa + s, 0.0,
                   referenceLength);
  const VyrMathVector c0 = PointOf(*referenceCurve, atVertex);
  VyrQel2DPointOnSupport onSupport;
  double normalXyz[3] = {0.0, 0.0, 1.0};
  if (SUCCEEDED(referenceEdge->GetPointOnSupportFromUse(&onSupport, referenceLocal, atVertex)))
    onSupport.EvalDirection(normalXyz);
  const VyrMathVector normal(normalXyz[0], normalXyz[1], normalXyz[2]);
  const VyrMathVector reference = Unit(PointOf(*referenceCurve, referenceSample) - c0);
  auto angleOf = [&](const VyrMathVector& direction) {
    return VyrQelMath::GetAngle(VyrMathPoint(c0), VyrMathPoint(c0 + direction), VyrMathPoint(c0 + reference),
                                normal, kAngleTolerance);
  };

  // The use the caller expects the point next to.
  VyrQelTopEdgeUse* givenLocal = nullptr;
  double givenLocalAbscissa = 0.0;
  if (referenceUse)
    FaceAt(*referenceUse, referenceAbscissa, givenLocal, givenLocalAbscissa);
  const VyrQelTopEdge* givenEdge = referenceUse ? referenceUse->GetEdge() : nullptr;
  const VyrQelTopEdge* givenLocalEdge = givenLocal ? givenLocal->GetEdge() : nullptr;

  // The angle of the point, and its degenerate positions.
  double a = 0.0;
  bool localised = false;
  const bool border = edgeBorder || vertexBorder;
  const bool insideForPoint = edgeInside || (vertexInside && degree != 1);
  auto traceLocalisation = [&](const char* name, double computed) {
    if (Debug())
      VyrQelTraceServices::_Print->TraPrint("VyrQelTopFace::GetOrderedListOfEdgeUse: localisation "
                                            "topologique (%s) angle = %f, angle calcule = %f, Edge "
                                            "= %u, Vertex %u\n",
                                            name, a, computed, TagOf(edge), TagOf(vertex));
  };
  if (point)
  {
    double xyz[3];
    point->GetGlobalCoordinates(xyz);
    const VyrMathVector p = Unit(VyrMathVector(xyz[0], xyz[1], xyz[2]) - c0);
    a = angleOf(p);
    const double computed = a;
    const int count = static_cast<int>(candidates.entries.size());
    if (givenLocalEdge && givenLocalEdge == referenceEdge)
    {
      if (p.Dot(reference) > 0.0)
      {
        if (referenceLocal == givenLocal || border)
          a = 0.0;
        else if (insideForPoint)
          a = kFullTurn;
      }
      traceLocalisation("edge de reference", computed);
    }
    else if (givenEdge && referenceCurrent->GetEdge() == givenEdge)
    {
      if (p.Dot(reference) > 0.0)
      {
        if (referenceCurrent == referenceUse || border)
          a = 0.0;
        else if (insideForPoint)
          a = kFullTurn;
      }
      traceLocalisation("edge courant de reference", computed);
    }
    else if ((count == 1 && edgeBorder) || (count == 2 && vertexBorder))
    {
      *sector = 0;
      localised = true;
      traceLocalisation("localisation implicite", computed);
    }
    else if (a >= kFullTurn && border)
    {
      *sector = 0;
      localised = true;
      traceLocalisation("rectification forcee", computed);
    }
  }

  // The angles of the candidates, and their order.
  struct Measured
  {
    VyrQelTopEdgeUse* use;
    double abscissa;
    double angle;
  };
  std::vector<Measured> measured;
  for (const Candidates::Entry& entry : candidates.entries)
  {
    VyrQelTopEdge* candidateEdge = entry.use->GetEdge();
    const VyrQelTessCurve* curve = candidateEdge ? candidateEdge->GetCurveOnSupport() : nullptr;
    if (!curve || (!referenceGiven && entry.use == referenceLocal))
      continue;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    Ends(candidateEdge, start, end);
    if (!start || !end)
      continue;
    const double t = CandidateSample(*candidateEdge, *entry.use, vertex, entry.abscissa, s);
    measured.push_back({entry.use, t, angleOf(Unit(PointOf(*curve, t) - c0))});
  }
  const std::size_t candidateCount = candidates.entries.size();
  if (((edgeBorder && candidateCount == 2) || (vertexBorder && candidateCount == 3)) && measured.size() == 2)
  {
    // An edge drawn on the face goes neither at the reference direction nor after the other edge.
    for (std::size_t onFace = 0; onFace < 2; ++onFace)
    {
      Measured& drawn = measured[onFace];
      const Measured& other = measured[1 - onFace];
      const bool drawnOnFace = drawn.use->GetEdge()->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::OnFace));
      const bool otherOnFace = other.use->GetEdge()->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::OnFace));
      if (!drawnOnFace || otherOnFace || drawn.angle < 0.0 || other.angle < 0.0)
        continue;
      if (drawn.angle == 0.0 || other.angle <= drawn.angle)
        drawn.angle = drawn.angle == 0.0 ? kOnFaceShift : other.angle - kOnFaceShift;
      break;
    }
  }
  const int m = static_cast<int>(measured.size());
  if (m == 0)
    return fail(E_FAIL);
  std::vector<double> angles;
  for (const Measured& entry : measured)
    angles.push_back(entry.angle);
  std::vector<int> order(static_cast<std::size_t>(m));
  VyrQelSort::SortTab(m, angles.data(), order.data(), VyrQelSort::Ascending);

  // The uses in order, each with its current use and sample abscissa.
  auto append = [&](VyrQelTopEdgeUse* use, double t) {
    VyrQelTopEdgeUse* current = use ? CurrentUse(*use, t) : nullptr;
    if (!current)
      return false;
    uses.Append(use);
    currentUses.Append(current);
    work.push_back(t);
    return true;
  };
  if (!append(referenceLocal, referenceSample))
    return fail(E_FAIL);
  if (point && !localised && a == 0.0)
  {
    *sector = 0;
    localised = true;
  }
  for (int k = 0; k < m; ++k)
  {
    const Measured& entry = measured[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])];
    VyrQelTopEdge* entryEdge = entry.use->GetEdge();
    const bool last = k == m - 1;
    const int count = uses.Size();
    if (point && !localised)
    {
      VyrQelTopEdgeUse* entryCurrent = CurrentUse(*entry.use, entry.abscissa);
      VyrQelTopEdgeUse* local = nullptr;
      double localAbscissa = 0.0;
      // The point counts as localised only once a sector is written: otherwise a later entry or
      // the fall-back at the end gives it one.
      const auto localise = [&](int value) {
        *sector = value;
        localised = true;
      };
      if (referenceUse && givenLocal && entryEdge == givenLocalEdge)
      {
        if (entry.use == givenLocal || (last && !pointInside))
          localise(count - 1);
        else if (FaceAt(*givenLocal, givenLocalAbscissa, local, localAbscissa) == this)
          localise(count + 1);
      }
      else if (referenceUse && givenLocal && entryCurrent && entryCurrent->GetEdge() == givenEdge)
      {
        if (entryCurrent == referenceUse || (last && !pointInside))
          localise(count - 1);
        else if (FaceAt(*referenceUse, referenceAbscissa, local, localAbscissa) == this)
          localise(count + 1);
      }
      else if (a <= entry.angle)
      {
        *sector = count - 1;
        localised = true;
      }
    }
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    Ends(entryEdge, start, end);
    const bool atEnd = vertex && (vertex == start || vertex == end);
    VyrQelTopEdgeUse* outgoing =
        atEnd ? ActiveUseOnFace(*entryEdge, this, vertex, entry.abscissa,
                                [&](const VyrQelTopEdgeUse& use) { return UseStart(use) == vertex; })
              : entry.use;
    if (!outgoing || !append(outgoing, entry.abscissa))
      return fail(E_FAIL);
    if (last && !pointInside)
      continue;
    VyrQelTopEdgeUse* incoming =
        atEnd ? ActiveUseOnFace(*entryEdge, this, vertex, entry.abscissa,
                                [&](const VyrQelTopEdgeUse& use) { return UseEnd(use) == vertex; })
              : ActiveUseOnFace(*entryEdge, this, vertex, entry.abscissa,
                                [&](const VyrQelTopEdgeUse& use) { return &use != referenceLocal; });
    if (!incoming || !append(incoming, entry.abscissa))
      return fail(E_FAIL);
  }
  if (pointInside)
  {
    if (point && !localised)
    {
      *sector = uses.Size() - 1;
      localised = true;
    }
    VyrQelTopEdgeUse* closing =
        ActiveUseOnFace(*referenceEdge, this, vertex, referenceSample,
                        [&](const VyrQelTopEdgeUse& use) { return &use != referenceLocal; });
    if (!closing || !append(closing, referenceSample))
      return fail(E_FAIL);
  }

  // Checks and reports.
  if (uses.Size() % 2)
  {
    if (Debug())
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelTopFace::GetOrderedListOfEdgeUse: Nombre d'edgeUse impair pour Edge = %u, Vertex %u\n",
          TagOf(edge), TagOf(vertex));
    return fail(E_FAIL);
  }
  for (void* entry : currentUses)
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    static_cast<const VyrQelTopEdgeUse*>(entry)->GetCurrentVertices(start, end);
    if (!start || !end)
      return fail(E_FAIL);
  }
  if (point && !localised)
  {
    if (Debug())
      VyrQelTraceServices::_Print->TraPrint("VyrQelTopFace::GetOrderedListOfEdgeUse: point non localise, "
                                            "angle = %f, Edge = %u, Vertex %u, Edge donne = "
                                            "%u\n",
                                            a, TagOf(edge), TagOf(vertex), TagOf(givenEdge));
    *sector = uses.Size() - 2;
  }
  abscissas = static_cast<double*>(std::malloc((2 * static_cast<std::size_t>(m) + 2) * sizeof(double)));
  if (!abscissas)
    return fail(E_OUTOFMEMORY);
  std::copy(work.begin(), work.end(), abscissas);
  inside = pointInside ? 1 : 0;
  if (Debug())
  {
    VyrTrace& print = *VyrQelTraceServices::_Print;
    const unsigned edgeTag = TagOf(edge);
    const unsigned vertexTag = TagOf(vertex);
    if (vertexBorder)
      print.TraPrint("VyrQelTopFace::GetOrderedListOfEdgeUse: Vertex border pour Edge = %u, Vertex %u\n",
                     edgeTag, vertexTag);
    if (vertexInside)
      print.TraPrint("VyrQelTopFace::GetOrderedListOfEdgeUse: Vertex inside pour Edge = %u, Vertex %u\n",
                     edgeTag, vertexTag);
    if (edgeBorder)
      print.TraPrint("VyrQelTopFace::GetOrderedListOfEdgeUse: Edge border pour Edge = %u, Vertex %u\n",
                     edgeTag, vertexTag);
    if (edgeInside)
      print.TraPrint("VyrQelTopFace::GetOrderedListOfEdgeUse: Edge inside pour Edge = %u, Vertex %u\n",
                     edgeTag, vertexTag);
    for (int i = 1; i <= currentUses.Size(); ++i)
    {
      const auto* current = static_cast<const VyrQelTopEdgeUse*>(currentUses[i]);
      print.TraPrint(
          "VyrQelTopFace::GetOrderedListOfEdgeUse ListOfEdgeUse [%d] = %u, Contour = %u, Vertex vu = %u\n",
          i - 1, TagOf(current->GetEdge()), TagOf(current->GetContour()), TagOf(UseStart(*current)));
    }
  }
  return S_OK;
}
