// The topology edits of the feature interaction solver: the requests of a reference wire cut the
// nearby edges at the band border and remove their inner parts, then the planned vertices are made
// and joined by paths along the border (or across it, for a weld's connections), and hanging edges
// may be joined again to the weld's nodes. After every reference wire, the wire vertices that are
// not needed as corners are inactivated.
#include "VyrQelTopFeatureInteractions.h"

#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMath.h"
#include "VyrQelTessCurveServices.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopInteractionGeometry.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperInactivateVertex.h"
#include "VyrQelTopSeamWeld.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrRawColldouble.h"
#include "VyrSwitch.h"
#include "VyrTolerance.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>

namespace
{
using Geometry = VyrQelTopInteractionGeometry;
using Dim = VyrQelTopologicalDimension;
using Position = VyrQelTopFeatureInteractions::Position;

// For a mesh size of 10 the cut tolerance is 0.05, and the tolerance for creating paths, 0.2 of
// it, is 0.01.
constexpr double kCutRatio = 0.005;            // of the mesh size
constexpr double kPathCreationRatio = 0.2;     // of the cut tolerance
constexpr double kSamePathRatio = 0.05;        // of the mesh size
constexpr unsigned kTopologyVersionWithSharedVertices = 4;
constexpr int kUnconstrained = 0x20;
constexpr double kReconnectStepRatio = 0.001;  // of the mesh size
constexpr double kReconnectSnapRatio = 0.1;    // of the mesh size
constexpr double kReconnectEndRatio = 1e-08;   // of the mesh size
// Cosine of 30 degrees: a hanging edge is joined again only if its tangent is within that angle of
// the line from the weld curve to its end.
constexpr double kReconnectAcrossCosine = 0.866;
constexpr double kReconnectOffsetFactor = 1.1;  // of the layers' height
constexpr double kShortWireRatio = 2.0;         // of the mesh size: a loop this short keeps its vertices
constexpr double kSmallEdgeRatio = 0.02;        // of the mesh size
constexpr int kActiveExternal = 0x1 | 0x2;
constexpr int kMaxNodeCount = 100000;

VyrTrace* Print() { return VyrQelTraceServices::_Print; }

// Does nothing when no trace is set. The arguments must match the format in number and order, as
// they are passed on unchecked.
template <typename... Args>
void Trace(const char* format, Args... args)
{
  if (VyrTrace* print = Print())
    print->TraPrint(format, args...);
}

// Cuts the current piece of an ancestor edge at the abscissa; the vertex there, or null.
VyrQelTopVertex* CutAt(VyrQelTopModifier* modifier, VyrQelTopEdge* ancestor, double abscissa, double tolerance,
                       int& edits)
{
  // The requested edge may have been split by earlier cuts, so the piece that now holds the
  // abscissa is looked up first, and the cut is given as a ratio of that piece's length.
  VyrQelTopEdge* piece = nullptr;
  double at = 0.0;
  ancestor->GetCurrentAbsc(abscissa, piece, at);
  if (!piece)
    return nullptr;
  const double length = piece->GetLengthOnTess();
  // Written as a negation so that a length that is not a number is refused along with zero; the
  // ratio below would otherwise be meaningless.
  if (!(length > 0.0))
    return nullptr;
  VyrQelTopVertex* vertex = nullptr;
  VyrQelTopEdge* first = nullptr;
  VyrQelTopEdge* second = nullptr;
  int kind = 0;
  modifier->CutEdgeOrBetter(piece, at / length, tolerance, vertex, first, second, kind);
  // Counted for each cut that was tried, even if it gave no vertex; callers have to test the
  // returned pointer.
  ++edits;
  return vertex;
}

struct PathTraces
{
  const char* created;
  const char* failed;
};

// The two formats take different arguments: the one for success expects the number of created
// edges between the vertex tags and the mesh part, the one for failure does not.
PathTraces TracesOf(int kind)
{
  switch (kind)
  {
  case Position::Orthogonal:
    return {"VyrQelTopFeatureInteractions::ExecuteTopologyModification: Geometric modification orthogonale between "
            "vtDeb=%u and vtFin=%u, %i edges created, meshPart=%s\n",
            "VyrQelTopFeatureInteractions::ExecuteTopologyModification: Geometric modification orthogonale failed "
            "between vtDeb=%u and vtFin=%u, meshPart=%s\n"};
  case Position::DeviationOne:
    return {"VyrQelTopFeatureInteractions::ExecuteTopologyModification: Geometric modification deviation 1 between "
            "vtDeb=%u and vtFin=%u, %i edges created, meshPart=%s\n",
            "VyrQelTopFeatureInteractions::ExecuteTopologyModification: Geometric modification deviation 1 failed "
            "between vtDeb=%u and vtFin=%u, meshPart=%s\n"};
  case Position::DeviationTwo:
    return {"VyrQelTopFeatureInteractions::ExecuteTopologyModification: Geometric modification deviation 2 between "
            "vtDeb=%u and vtFin=%u, %i edges created, meshPart=%s\n",
            "VyrQelTopFeatureInteractions::ExecuteTopologyModification: Geometric modification deviation 2 failed "
            "between vtDeb=%u and vtFin=%u, meshPart=%s\n"};
  default:
    return {"VyrQelTopFeatureInteractions::ExecuteTopologyModification: Geometric modification between vtDeb=%u and "
            "vtFin=%u, %i edges created, meshPart=%s\n",
            "VyrQelTopFeatureInteractions::ExecuteTopologyModification: Geometric modification failed between "
            "vtDeb=%u and vtFin=%u, meshPart=%s\n"};
  }
}
}  // namespace

// One planned join between a hanging edge and a weld node. Both places are kept as abscissas on
// ancestor edges, since the cuts made for one record may split the edges another one refers to.
struct VyrQelTopFeatureInteractions::Reconnection
{
  VyrQelTopVertex* vertex = nullptr;
  VyrQelTopEdge* edgeAncestor = nullptr;
  double edgeAbscissa = 0.0;
  VyrQelTopEdge* wireAncestor = nullptr;
  double wireAbscissa = 0.0;
  VyrMathVector point;
};

// Applies what was planned for one reference wire in a fixed order: cuts and removals first, then
// the vertices and paths, then the optional joins to the weld's nodes. The paths come after the
// removals so that they find the band already emptied, and the planned lists are empty again when
// it succeeds.
HRESULT VyrQelTopFeatureInteractions::ExecuteTopologyModification(VyrQelTopWire* wire)
{
  if (!wire)
    return E_INVALIDARG;
  VyrQelTopManager* manager = _Algorithms ? _Algorithms->GetTopManager() : nullptr;
  VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  VyrQelTopModifier* modifier = _Algorithms ? _Algorithms->GetModifier() : nullptr;
  if (!manager || !manager->GetMeshPart() || !support || !modifier || !manager->GetMeshSpecs())
    return E_UNEXPECTED;
  const std::string part = Geometry::MeshPartName(manager);
  const double M = MeshSize();
  const double tau = kCutRatio * M;
  // From this topology version on, one vertex may serve several planned positions; before it, each
  // position without an edge gets its own vertex.
  const bool shared = manager->GetTopologyVersion() >= kTopologyVersionWithSharedVertices;

  // Where a planned position sits on an edge, for the pieces that the new paths will join.
  auto nearPlannedPosition = [&](const VyrQelTopVertex* vertex) {
    // Looks for a planned position on an edge within tau of the vertex. Each one is mapped to the
    // current piece of its edge, because the cuts made so far may have split it.
    const VyrMathVector p = Geometry::Coordinates(vertex);
    for (const Position& planned : _Positions)
    {
      if (!planned.edge)
        continue;
      VyrQelTopEdge* piece = nullptr;
      double at = 0.0;
      planned.edge->GetCurrentAbsc(planned.edgeAbscissa, piece, at);
      if (piece && piece->GetCurveOnSupport() && (Geometry::PointAt(piece->GetCurveOnSupport(), at) - p).Norm() < tau)
        return true;
    }
    return false;
  };

  std::vector<VyrQelTopEdge*> inactivated;
  std::vector<VyrQelTopVertex*> candidates;
  // The first pass does the cuts and the removals inside the band, the second the removals between
  // the band parts. The second needs the first finished: only then does the degree of a vertex
  // show whether its end hangs. A request whose edge has no current piece stays unconsumed and is
  // tried again in the second pass.
  std::vector<bool> consumed(_Requests.size(), false);
  for (int pass = 0; pass < 2; ++pass)
    for (std::size_t i = 0; i < _Requests.size(); ++i)
    {
      const Position& request = _Requests[i];
      if (consumed[i] || !request.edge)
        continue;
      VyrQelTopEdge* piece = nullptr;
      double at = 0.0;
      // The sign of the abscissa only marks the side of the band, so the place on the edge is its
      // absolute value.
      request.edge->GetCurrentAbsc(std::fabs(request.edgeAbscissa), piece, at);
      if (!piece)
        continue;
      if (request.kind == Position::Cut)
      {
        consumed[i] = true;
        const double length = piece->GetLengthOnTess();
        if (!(length > 0.0))
          continue;
        VyrQelTopVertex* vertex = nullptr;
        VyrQelTopEdge* first = nullptr;
        VyrQelTopEdge* second = nullptr;
        int kind = 0;
        modifier->CutEdgeOrBetter(piece, at / length, tau, vertex, first, second, kind);
        ++_Interactions;
        continue;
      }
      const bool insideBand = request.edgeAbscissa > 0.0;
      if (pass == 0 && !insideBand)
        continue;
      consumed[i] = true;
      // In the second pass only pieces shorter than the mesh size are removed; longer ones stay in
      // the topology.
      if (pass == 1 && !(piece->GetLength(0) < M))
        continue;
      VyrQelTopVertex* a = nullptr;
      VyrQelTopVertex* b = nullptr;
      Geometry::Ends(piece, a, b);
      // The ends are collected before it is decided whether the piece stays, so a piece that is
      // kept also offers its ends for the joins to the weld's nodes.
      for (VyrQelTopVertex* end : {a, b})
        if (end)
          candidates.push_back(end);
      if (!insideBand)
      {
        // A piece between the band parts whose hanging ends the new paths will reach stays.
        bool hanging = false, allJoined = true;
        for (VyrQelTopVertex* end : {a, b})
          if (end && end->GetDegree(0) == 1)
          {
            hanging = true;
            allJoined = allJoined && nearPlannedPosition(end);
          }
        // One hanging end that no planned position reaches is enough to have the piece removed, as
        // is a piece without hanging ends.
        if (hanging && allJoined)
          continue;
      }
      VyrQelTopDomain* domain = nullptr;
      modifier->InactivateEdge(piece, domain, 0, 1, nullptr);
      ++_Interactions;
      modifier->StreamConstraintState(piece, 0);
      // Remembered because a path built below may coincide with an edge removed here, which is
      // then activated again instead of being doubled.
      if (std::find(inactivated.begin(), inactivated.end(), piece) == inactivated.end())
        inactivated.push_back(piece);
    }
  _Requests.clear();

  // The new paths, group by group.
  const Geometry::CurveHandle reference(wire->BuildCurve(1));
  // A loop needs its curve marked as closed before the offset paths are computed along it; the
  // direction of a group is likewise used for loops only.
  const bool loop = Geometry::IsLoopWire(wire);
  if (reference && loop)
    reference->SetClose();
  const double R = BandRadius();
  // Runs on over all groups and is not reset between them: the positions form one flat list, and
  // the group sizes tell where each path starts and ends.
  std::size_t index = 0;
  for (std::size_t group = 0; group < _GroupSizes.size() && reference; ++group)
  {
    const int direction = loop ? _GroupDirections[group] : 0;
    VyrQelTopVertex* previous = nullptr;
    int previousInside = 0;
    for (int k = 0; k < _GroupSizes[group] && index < _Positions.size(); ++k, ++index)
    {
      Position& p = _Positions[index];
      VyrQelTopVertex* vertex = nullptr;
      // The vertex comes from one of three sources: a cut of the planned edge, a vertex shared
      // from an earlier position, or a new vertex on the face found under the point.
      if (p.edge)
        vertex = CutAt(modifier, p.edge, p.edgeAbscissa, tau, _Interactions);
      else if (shared && p.vertex)
        vertex = p.vertex;
      else
      {
        VyrQel2DPointOnSupport located(support, p.point.Data());
        double distance = 0.0;
        const auto* face = SUCCEEDED(located.LocateOnSupport(&distance, 0))
                               ? static_cast<const VyrQelTopFace*>(located.GetOwner())
                               : nullptr;
        VyrQelTopDomain* domain = face ? face->GetDomainNew(&located) : nullptr;
        // A point that is not located on a face, or whose domain is inactive, gives no vertex,
        // which is handled below like a failed cut.
        if (domain && domain->IsActive())
        {
          VyrQelTopDomain* result = nullptr;
          modifier->CreateVertexOnFace(domain, p.point.Data(), vertex, result);
          ++_Interactions;
        }
        // Later positions within tau of this point take the same vertex, in other groups too;
        // otherwise two vertices would be created almost on top of each other.
        if (vertex && shared)
          for (std::size_t later = index + 1; later < _Positions.size(); ++later)
            if (!_Positions[later].edge && !_Positions[later].vertex &&
                (_Positions[later].point - p.point).Norm() < tau)
              _Positions[later].vertex = vertex;
      }
      if (!vertex)
      {
        Trace("VyrQelTopFeatureInteractions::ExecuteTopologyModification: Vertex[%i] not created, meshPart=%s\n",
              static_cast<int>(index), part.c_str());
        // The stretches on either side need this vertex: neither is built. A stretch joining the
        // vertices around it would pass by a planned point, over the edge that was to be cut there.
        previous = nullptr;
        continue;
      }

      // The stretch ending at this position is built with this position's kind, while the inside
      // mark is read from the position before it. previousInside may be out of date after a failed
      // vertex, but it is read only when previous is set.
      if (previous)
      {
        const PathTraces traces = TracesOf(p.kind);
        // An offset stretch that starts outside is only traced, and the path goes on from its end
        // vertex.
        if (p.kind == Position::Offset && previousInside == 0)
          Trace("VyrQelTopFeatureInteractions::ExecuteTopologyModification: Geometric modification between vtDeb=%u "
                "and vtFin=%u wire not inside, meshPart=%s\n",
                previous->GetTag(), vertex->GetTag(), part.c_str());
        else
        {
          VyrQelListOfTopologicalObject domains(1);
          previous->GetCommonObjects(vertex, Dim::Domain, domains, 1, nullptr);
          // Domains may share tessellation faces, so the set lets each face through once. The
          // faces common to both vertices are activated before the offset computations that
          // follow.
          std::vector<VyrQelTessFace*> faces;
          std::unordered_set<const VyrQelTessFace*> seen;
          for (VyrQelTopDomain* object : VyrTyped<VyrQelTopDomain>(domains))
            for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(object->GetFaces()))
              if (VyrQelTessFace* tess = face->GetTessFace(); tess && seen.insert(tess).second)
                faces.push_back(tess);
          if (!faces.empty())
            manager->ActivateAllTessFace(static_cast<int>(faces.size()), faces.data());

          // Local copies are passed by address to the computations, instead of the points that
          // belong to the vertices.
          VyrQel2DPointOnSupport from(*previous->GetPointOnSupport());
          VyrQel2DPointOnSupport to(*vertex->GetPointOnSupport());
          VyrRawColldouble coordinates;
          switch (p.kind)
          {
          case Position::Orthogonal:
            VyrQelTessCurveServices::ComputeOffsetOrthogonalFromCurve(support, &from, &to, reference.get(), _Height,
                                                                      coordinates);
            break;
          case Position::DeviationOne:
          case Position::DeviationTwo:
            VyrQelTessCurveServices::ComputeOffsetDeviationFromCurve(support, &from, &to, reference.get(), _Height,
                                                                     p.kind == Position::DeviationOne ? 1 : 2,
                                                                     coordinates);
            break;
          default:
            VyrQelTessCurveServices::ComputeOffsetCoordinatesFromCurve(&from, &to, reference.get(), R, direction,
                                                                       coordinates);
            break;
          }
          // Coordinates come in threes, so fewer than six values do not make even two points. The
          // stretch is then left out, but the next one still starts from this vertex.
          if (coordinates.Size() < 6)
            Trace(traces.failed, previous->GetTag(), vertex->GetTag(), part.c_str());
          else
          {
            bool reused = false;
            // Only offset stretches look for an existing edge, and only when exactly one joins the
            // two vertices; with several, the choice would be ambiguous and a new edge is made.
            if (p.kind == Position::Offset)
            {
              VyrQelListOfTopologicalObject common(1);
              previous->GetCommonObjects(vertex, Dim::Edge, common, 2, nullptr);
              auto* edge = common.Size() == 1 ? static_cast<VyrQelTopEdge*>(common.GetAt(0)) : nullptr;
              if (edge && edge->GetCurveOnSupport())
              {
                const int n = coordinates.Size() / 3;
                std::vector<double> xyz(coordinates.Size());
                // The collection counts from 1 and the plain array from 0, hence the shift.
                for (int i = 0; i < coordinates.Size(); ++i)
                  xyz[i] = coordinates[i + 1];
                VyrQelTessCurve* built = new VyrQelTessCurve(n, xyz.data(), 1, nullptr);
                const Geometry::CurveHandle path(built);
                // With a mesh size of 10, the existing edge is taken for the path when the curves
                // agree within 0.5.
                if (edge->GetCurveOnSupport()->IsEqual(path.get(), kSamePathRatio * M))
                {
                  reused = true;
                  if (!edge->IsActive())
                  {
                    // The flag is changed only on edges that this call inactivated itself; one
                    // that was inactive before keeps its flag when it is activated.
                    if (std::find(inactivated.begin(), inactivated.end(), edge) != inactivated.end())
                      modifier->StreamTopologicalFlag(edge, -kUnconstrained, 0);
                    modifier->ActivateEdge(edge, 0);
                    ++_Interactions;
                    Trace("VyrQelTopFeatureInteractions::ExecuteTopologyModification: Geometric modification between "
                          "vtDeb=%u and vtFin=%u by edge=%u activation, meshPart=%s\n",
                          previous->GetTag(), vertex->GetTag(), edge->GetTag(), part.c_str());
                  }
                }
              }
            }
            if (!reused)
            {
              VyrQelListOfTopologicalObject created;
              modifier->CreateEdgesFromVertices(previous, vertex, nullptr, coordinates, kPathCreationRatio * tau,
                                                created, nullptr);
              ++_Interactions;
              Trace(traces.created, previous->GetTag(), vertex->GetTag(), created.Size(), part.c_str());
            }
          }
        }
      }
      previous = vertex;
      previousInside = p.inside;
    }
  }

  static const VyrSwitch reconnect("VyrQelSeamWeldReconnect");
  if (reconnect.IsOn() && _Weld && _Seed && reference)
  {
    // The ends of neighbouring pieces repeat in the candidates. Each vertex is kept once, in the
    // order first met, so that it cannot get two records and be joined twice.
    std::vector<VyrQelTopVertex*> unique;
    std::unordered_set<const VyrQelTopVertex*> seen;
    for (VyrQelTopVertex* vertex : candidates)
      if (seen.insert(vertex).second)
        unique.push_back(vertex);
    ReconnectedVertices(wire, reference.get(), unique, manager->GetMeshSpecs()->GetMaxVertexTangencyAngle(), M,
                        _Height);
  }
  // Sizes, directions and positions belong together and are emptied together; leftovers would
  // shift the groups of the next reference wire.
  _Positions.clear();
  _GroupSizes.clear();
  _GroupDirections.clear();
  return S_OK;
}

// Joins hanging edges to the nodes of the weld in two stages: for each hanging vertex it first
// looks for a node and a place on the edge that can be linked without too sharp a turn, then it
// carries out all the joins found. No edit is made during the search, so every candidate is judged
// on the same topology.
HRESULT VyrQelTopFeatureInteractions::ReconnectedVertices(VyrQelTopWire* wire, VyrQelTessCurve* curve,
                                                          const std::vector<VyrQelTopVertex*>& candidates, double angle,
                                                          double meshSize, double height)
{
  if (candidates.empty())
    return S_OK;
  if (!wire || !curve)
    return E_INVALIDARG;
  VyrQelTopManager* manager = _Algorithms ? _Algorithms->GetTopManager() : nullptr;
  VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  VyrQelTopModifier* modifier = _Algorithms ? _Algorithms->GetModifier() : nullptr;
  if (!manager || !support || !modifier || !_Weld || !_Seed)
    return E_UNEXPECTED;
  if (wire->GetNbEdge() == 0)
    return VYR_FAIL("a weld wire without edges");
  const double sigma = kReconnectStepRatio * meshSize;
  const double snap = kReconnectSnapRatio * meshSize;
  const double eta = kReconnectEndRatio * meshSize;

  // The weld's nodes along its curve.
  VyrQelArrayOfPtr objects;
  for (VyrQelTopologicalObject* edge : wire->GetEdges())
    objects.Append(edge);
  int count = 0;
  double* points = nullptr;
  // The points come back in an array that this method must free, also when the call fails. A weld
  // without nodes leaves nothing to join and is not an error.
  if (FAILED(_Weld->ComputeProjectionPoints(objects, 0, *_Seed, 0, count, points, nullptr)) || !points || count == 0)
  {
    delete[] points;
    return S_OK;
  }
  const std::unique_ptr<double[]> ownPoints(points);
  const double L = Geometry::Length(curve);
  // Closure is judged by the distance between the curve's ends. On a closed curve the last point
  // is left out of the count, since it falls on the first.
  const bool closed = (Geometry::PointAt(curve, 0.0) - Geometry::PointAt(curve, L)).Norm() < eta;
  if (closed)
    --count;
  double* parameters = nullptr;
  const double scale = VyrTolerance::ConvertScaleCategoryToScale(support->GetScale());
  if (FAILED(VyrQelTopSeamWeld::ProjectOnSupport(curve, closed ? 1 : 0, count, 0, scale, points, parameters)) ||
      !parameters)
    return S_OK;
  // The parameters are copied so that the returned array can be released at once.
  const std::vector<double> nodes(parameters, parameters + count);
  delete[] parameters;

  std::vector<Reconnection> records;
  for (VyrQelTopVertex* vertex : candidates)
  {
    // Only a vertex that is both active and external and has a single edge is hanging; the
    // candidates may have been joined by the new paths since they were collected.
    if (!vertex || (vertex->GetStatus() & kActiveExternal) != kActiveExternal || vertex->GetDegree(0) != 1)
      continue;
    VyrQelListOfTopologicalObject connected;
    vertex->GetConnected(Dim::Edge, connected, kActiveExternal, 0);
    auto* edge = connected.Size() == 1 ? static_cast<VyrQelTopEdge*>(connected.GetAt(0)) : nullptr;
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    if (!edge || !Geometry::Ends(edge, a, b) || !edge->GetCurveOnSupport())
      continue;
    const double edgeLength = edge->GetLengthOnTess();
    // An edge of no length gives no step to walk by.
    if (!(edgeLength > 0.0))
      continue;
    // The edge is walked in k + 1 equal steps: with 4 nodes on a length of 10, lambda is 2. The
    // cap bounds the walk on a very long edge.
    const int k = std::min(VyrQelMath::ComputeNumberOfNode(edgeLength, meshSize), kMaxNodeCount);
    const double lambda = edgeLength / (k + 1);
    const VyrMathVector P = Geometry::Coordinates(vertex);
    const Geometry::Foot Q = Geometry::Closest(curve, P);
    // A foot at the end of the curve is refused, as the vertex may then lie beyond the wire and
    // not beside it.
    if (Q.s < eta || Q.s > L - eta)
      continue;
    const VyrMathVector towards = (P - Q.point).Normalized();
    if (std::fabs(Geometry::EdgeTangentAt(edge, vertex, lambda) * towards) < kReconnectAcrossCosine)
      continue;

    std::vector<double> around;
    for (std::size_t j = 0; j + 1 < nodes.size(); ++j)
      if (nodes[j] <= Q.s && Q.s <= nodes[j + 1])
      {
        // The nearer of the two surrounding nodes is tried first, because the loop below stops at
        // the first one that works. Between nodes 0 and 10, a foot at 7 gives 10, then 0.
        around = Q.s - nodes[j] <= nodes[j + 1] - Q.s ? std::vector<double>{nodes[j], nodes[j + 1]}
                                                       : std::vector<double>{nodes[j + 1], nodes[j]};
        break;
      }
    if (around.empty())
    {
      if (!closed || nodes.empty())
        continue;
      // Across the curve's closing point: the first and the last node, the nearer one along the
      // curve first.
      const auto along = [&](double node) {
        // The distance is taken the shorter way around. With L = 100 and a foot at 98, a node at 5
        // is 7 away and one at 90 is 8 away, so the first node is tried first.
        const double gap = std::fabs(Q.s - node);
        return std::min(gap, L - gap);
      };
      around = along(nodes.front()) <= along(nodes.back()) ? std::vector<double>{nodes.front(), nodes.back()}
                                                           : std::vector<double>{nodes.back(), nodes.front()};
    }
    const bool fromStart = a == vertex;
    for (double x : around)
    {
      VyrQelTopEdge* wireEdge = nullptr;
      double wireAbscissa = 0.0;
      if (FAILED(wire->GetAbscissa(x, wireEdge, wireAbscissa)) || !wireEdge)
        continue;
      const double wireEdgeLength = wireEdge->GetLengthOnTess();
      // Near an end, the nearer one: on a wire edge shorter than twice the snap both ends are near.
      const double toEnd = wireEdgeLength - wireAbscissa;
      if (std::min(wireAbscissa, toEnd) < snap)
        wireAbscissa = wireAbscissa <= toEnd ? 0.0 : wireEdgeLength;
      // Tangent of the curve from two points one step either side of the node, held within the
      // curve so that an end still gives a direction.
      const VyrMathVector T =
          (Geometry::PointAt(curve, std::min(x + sigma, L)) - Geometry::PointAt(curve, std::max(x - sigma, 0.0)))
              .Normalized();
      const VyrMathVector N = Geometry::PointAt(curve, x);
      VyrQel2DPointOnSupport best;
      double bestSide = -1.0;
      VyrMathVector across;
      // Each use of the wire edge gives a surface normal, and its cross product with T lies in
      // that surface, square to the wire. The use whose direction is best aligned with the hanging
      // vertex is kept, with the sign turned towards it.
      for (VyrQelTopEdgeUse* use = wireEdge->GetFirstUse(); use; use = use->GetNextRadial())
      {
        VyrQel2DPointOnSupport onUse;
        VyrMathVector normal;
        if (FAILED(wireEdge->PlacePointOnSupportFromUse(onUse, use, wireAbscissa)) ||
            FAILED(onUse.EvalDirection(normal.Data())))
          continue;
        const VyrMathVector cross = normal ^ T;
        const double side = std::fabs(cross * towards);
        if (side > bestSide)
        {
          bestSide = side;
          best = onUse;
          across = cross * towards < 0.0 ? -cross : cross;
        }
      }
      // A negative bestSide means that no use gave both a point and a normal.
      if (bestSide < 0.0 || across.Normalize() != 0)
        continue;
      // The path first leaves the wire along the surface by 1.1 times the layers' height, for
      // example 2.2 for a height of 2, so that its bend lies just beyond the layers.
      best.Displace(across.Data(), kReconnectOffsetFactor * height, nullptr, VyrQelPointOnSupport::Geodesic);
      VyrMathVector D0;
      best.GetCoordinates(D0.Data());
      const VyrMathVector g = (D0 - N).Normalized();

      VyrQelTessCurve* edgeCurve = edge->GetCurveOnSupport();
      bool found = false;
      double hit = 0.0;
      // Walks from the hanging vertex into the edge until a path node, D0, X turns little enough.
      // a1 is the turn at D0 and a2 the turn at X from the path into the edge; both are compared
      // with the vertex tangency angle.
      for (double along = 0.0; along + lambda <= edgeLength; along += lambda)
      {
        const double s = fromStart ? along : edgeLength - along;
        const double next = fromStart ? along + lambda : edgeLength - along - lambda;
        const VyrMathVector X = Geometry::PointAt(edgeCurve, s);
        const VyrMathVector X1 = Geometry::PointAt(edgeCurve, next);
        VyrMathVector toX = X - D0;
        VyrMathVector step = X1 - X;
        if (toX.Normalize() != 0 || step.Normalize() != 0)
          break;
        // Rounding can push the product of two unit vectors just past 1, where acos would give no
        // number; the clamp prevents that.
        const double a1 = std::acos(std::clamp(g * toX, -1.0, 1.0));
        const double a2 = std::acos(std::clamp(step * toX, -1.0, 1.0));
        if (a1 <= angle && a2 <= angle)
        {
          found = a1 < angle && a2 < angle;
          hit = s;
          break;
        }
      }
      if (!found)
        continue;
      Reconnection record;
      record.vertex = vertex;
      record.point = D0;
      VyrQelTopEdge* specEdge = nullptr;
      // Stored on the ancestor so that the place can still be found after other records have cut
      // the edge; without an ancestor the edge itself serves.
      if (FAILED(edge->GetAncestorEdge(hit, record.edgeAncestor, record.edgeAbscissa, specEdge, 0, nullptr)) ||
          !record.edgeAncestor)
      {
        record.edgeAncestor = edge;
        record.edgeAbscissa = hit;
      }
      if (FAILED(wireEdge->GetAncestorEdge(wireAbscissa, record.wireAncestor, record.wireAbscissa, specEdge, 0,
                                           nullptr)) ||
          !record.wireAncestor)
      {
        record.wireAncestor = wireEdge;
        record.wireAbscissa = wireAbscissa;
      }
      records.push_back(record);
      // One join for each hanging vertex: the second node is tried only if the first one failed.
      break;
    }
  }

  for (const Reconnection& record : records)
  {
    // The tolerance is the small step and not the cut tolerance of the band, so the cut stays
    // close to the node.
    VyrQelTopVertex* node = CutAt(modifier, record.wireAncestor, record.wireAbscissa, sigma, _Interactions);
    if (!node)
      continue;
    VyrQelTopEdge* hanging = nullptr;
    double at = 0.0;
    record.edgeAncestor->GetCurrentAbsc(record.edgeAbscissa, hanging, at);
    const double length = hanging ? hanging->GetLengthOnTess() : 0.0;
    if (!(length > 0.0))
      continue;
    VyrQelTopVertex* cut = nullptr;
    VyrQelTopEdge* first = nullptr;
    VyrQelTopEdge* second = nullptr;
    int kind = 0;
    modifier->CutEdgeOrBetter(hanging, at / length, sigma, cut, first, second, kind);
    ++_Interactions;
    if (!cut)
      continue;
    // The piece that holds the hanging vertex goes; an existing vertex other than the hanging one
    // leaves the whole edge to go, and the hanging vertex itself is joined as it is. A cut that falls
    // on an existing vertex hands back the whole edge as its first piece: that is no split.
    VyrQelTopEdge* piece = nullptr;
    if (kind != VyrQelTopModifier::ExistingVertex && (first || second))
    {
      for (VyrQelTopEdge* candidate : {first, second})
      {
        VyrQelTopVertex* v0 = nullptr;
        VyrQelTopVertex* v1 = nullptr;
        if (candidate && Geometry::Ends(candidate, v0, v1) && (v0 == record.vertex || v1 == record.vertex))
          piece = candidate;
      }
    }
    else if (cut != record.vertex)
      piece = hanging;
    // Without a piece to remove, the join goes on only if the cut fell on the hanging vertex
    // itself; otherwise the hanging part would stay beside the new path.
    if (!piece && cut != record.vertex)
      continue;
    // Handed to the inactivation to receive a domain, then given to the creation of the path. It
    // stays null when no piece was removed.
    VyrQelTopDomain* domain = nullptr;
    if (piece)
    {
      modifier->InactivateEdge(piece, domain, 0, 1, nullptr);
      ++_Interactions;
      modifier->StreamConstraintState(piece, 0);
    }
    VyrRawColldouble coordinates;
    // The single point between the two ends makes the path leave the node by D0 before it turns to
    // the cut.
    for (int i = 0; i < 3; ++i)
      coordinates.Append(record.point[i]);
    VyrQelListOfTopologicalObject created;
    modifier->CreateEdgesFromVertices(node, cut, domain, coordinates, sigma, created, nullptr);
    ++_Interactions;
    for (VyrQelTopologicalObject* edge : created)
      Trace("VyrQelTopFeatureInteractions::ReconnectedVertices: edge = %u has been created \n", edge->GetTag());
  }
  return S_OK;
}

// Decides for each recorded wire vertex whether it is needed as a corner and inactivates the rest.
// All decisions are taken before the first edit, so inactivating one vertex does not change the
// geometry on which another is judged.
HRESULT VyrQelTopFeatureInteractions::InactivateVertices()
{
  VyrQelTopModifier* modifier = _Algorithms ? _Algorithms->GetModifier() : nullptr;
  if (!_Algorithms || !modifier)
    return E_UNEXPECTED;
  VyrQelTopManager* manager = _Algorithms->GetTopManager();
  if (!manager || !manager->GetMeshSpecs())
    return VYR_FAIL("vertex inactivation needs the topology and its specifications");
  const double M = MeshSize();
  const double A = manager->GetMeshSpecs()->GetMaxVertexTangencyAngle();

  auto keeps = [&](VyrQelTopVertex* vertex, VyrQelTopWire* wire) {
    // Returns true when the vertex must stay. Cases that cannot be judged, such as a missing curve
    // or a direction of no length, keep the vertex.
    if (!VyrQelTopOperInactivateVertex::IsTopologicallyInactivable(vertex, 1, 2))
      return true;
    const Geometry::CurveHandle curve(wire->BuildCurve(1));
    if (!curve)
      return true;
    const bool closed = Geometry::IsLoopWire(wire);
    const double L = Geometry::Length(curve.get());
    if (closed && L < kShortWireRatio * M)
      return true;
    const VyrMathVector V = Geometry::Coordinates(vertex);
    const double s = Geometry::Closest(curve.get(), V).s;
    // On a loop the abscissa wraps around: with L = 100, s = 3 and M = 10, s - M is -7 and becomes
    // 93. The inner fmod can be negative, hence the added L and the second fmod. On an open wire
    // it stops at the ends.
    auto place = [&](double at) {
      if (closed)
        return std::fmod(std::fmod(at, L) + L, L);
      return std::clamp(at, 0.0, L);
    };
    VyrMathVector before = V - Geometry::PointAt(curve.get(), place(s - M));
    VyrMathVector after = Geometry::PointAt(curve.get(), place(s + M)) - V;
    // At the end of an open wire the clamped point falls on the vertex itself, so one direction
    // has no length and the vertex is kept.
    if (before.Normalize() != 0 || after.Normalize() != 0)
      return true;
    // Angle between the chords that reach one mesh size before and after the vertex: 0 on a
    // straight wire. Up to the tangency angle the vertex is no corner and may go.
    const double turning = std::acos(std::clamp(before * after, -1.0, 1.0));
    if (turning <= A)
      return false;
    VyrQelListOfTopologicalObject edges;
    wire->GetCurrentEdges(kActiveExternal, &edges);
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
    {
      VyrQelTopVertex* a = nullptr;
      VyrQelTopVertex* b = nullptr;
      edge->GetCurrentVertices(a, b);
      // A sharp vertex still goes when it ends a very small wire edge, under 0.2 for a mesh size
      // of 10, since keeping it would force that edge on the mesh.
      if ((a == vertex || b == vertex) && edge->GetLengthOnTess() < kSmallEdgeRatio * M)
        return false;
    }
    return true;
  };

  std::vector<VyrQelTopVertex*> remaining;
  for (auto entry = _WireVertices.rbegin(); entry != _WireVertices.rend(); ++entry)
    if (!keeps(entry->first, entry->second))
      remaining.push_back(entry->first);
  // The vertices were tested from the last recorded to the first; this puts them back in the order
  // of recording for the edits.
  std::reverse(remaining.begin(), remaining.end());
  for (VyrQelTopVertex* vertex : remaining)
  {
    VyrQelTopEdgeWire* edgeWire = nullptr;
    modifier->InactivateVertex(vertex, edgeWire, 1, nullptr);
    Trace("VyrQelTopFeatureInteractions::InactivateVertices: Inactivate vertex = %u connected to small edge \n",
          vertex->GetTag());
  }
  // The list and the set describe the same vertices and must be emptied together, so that a later
  // run can record them anew.
  _WireVertices.clear();
  _WireVertexSet.clear();
  _Algorithms->ConcateEdge(nullptr);
  return S_OK;
}
