// The topology's side of what the data model asks of it, registered when the topology is loaded:
// among it the cut of closed wires and the dummy edges of the manager services.
#include "VyrIQelTopology.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopLayerServices.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopManagerServices.h"
#include "VyrQelTopMath.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperatorManager.h"
#include "VyrQelTopRulesServices.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTopologyMemento.h"
#include "VyrQelTopologyServices.h"
#include "VyrQelTopologyStreamResult.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

namespace
{
// Tracing is optional: with no _Print object installed the call does nothing. The arguments are
// evaluated by the caller all the same, so an object whose tag or length is traced must exist even
// when nothing is printed.
void Print(const char* format, auto... values)
{
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(format, values...);
}

// The edge at index with its orientation and current vertices in the wire's sense; null for a
// missing, unoriented, vertex-less or marked edge.
VyrQelTopEdge* UsableEdge(const VyrQelTopWire& wire, int index, VyrQelTopVertex*& first, VyrQelTopVertex*& second)
{
  int orientation = 0;
  VyrQelTopEdge* edge = wire.GetEdge(index, &orientation);
  // The key mark stands for two things here, an edge given as a cut and an edge already taken by a
  // walk; both keep the edge out of a piece. The two outputs are written only when an edge is
  // returned.
  if (!edge || orientation == 0 || edge->HasCurrentKey())
    return nullptr;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  if (!start || !end)
    return nullptr;
  // An edge stored from A to B with a negative orientation gives first = B and second = A, so
  // callers can follow the wire without looking at the orientation again.
  first = orientation > 0 ? start : end;
  second = orientation > 0 ? end : start;
  return edge;
}

// The edges from the start edge on, in the walking sense, up to the first that ends at a cut.
VyrQelTopWire* WalkPiece(const VyrQelTopWire& wire, int startIndex, int step)
{
  const int count = wire.GetNbEdge();
  VyrQelListOfTopologicalObject piece(1);
  int index = startIndex;
  // Adding count before the modulo keeps a backward step from going negative: with 5 edges, (0 - 1
  // + 5) % 5 = 4. An unusable edge still uses up a visit, so the walk ends after one full turn
  // even when it meets no cut vertex.
  for (int visited = 0; visited < count && piece.Size() < count; ++visited, index = (index + step + count) % count)
  {
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* second = nullptr;
    VyrQelTopEdge* edge = UsableEdge(wire, index, first, second);
    if (!edge)
      continue;
    piece.Append(edge);
    // The mark is set as soon as the edge is taken, so a later walk under the same key passes over
    // it; the second walk of CutWire relies on this.
    edge->SetCurrentKey();
    // A backward walk leaves an edge through its first vertex, so that is the end to test. The
    // edge that reaches the cut has already been appended and belongs to the piece.
    VyrQelTopVertex* far = step > 0 ? second : first;
    if (far->HasCurrentKey())
      break;
  }
  if (piece.Size() == 0)
    return nullptr;
  auto* result = new VyrQelTopWire(static_cast<VyrQelTopEdge*>(piece.GetFastAt(0)), piece.Size(), 1);
  for (int i = 1; i < piece.Size(); ++i)
    result->AddEdge(static_cast<VyrQelTopEdge*>(piece.GetFastAt(i)), 0);
  return result;
}
// The manager services' cut of a closed wire into at most two pieces.
HRESULT CutWire(VyrQelTopManager* manager, VyrQelTopWire* wire, VyrQelListOfTopologicalObject* cuts, int direction,
                VyrQelTopVertex* vertices[2], VyrQelTopWire* pieces[2])
{
  // Both slots are cleared before the arguments are checked, so pieces must point to two writable
  // slots on every call, and a caller finds nulls there after a failure.
  pieces[0] = pieces[1] = nullptr;
  if (!manager || !wire || !cuts || !vertices || direction < -1 || direction > 1 || cuts->Size() < 1)
    return E_INVALIDARG;
  // The whole list is checked before a mark is set, so a list with a wrong kind of object is
  // refused untouched. Null entries pass here and are skipped by the marking loop.
  for (const VyrQelTopologicalObject* object : *cuts)
    if (object && object->GetDimension() != VyrQelTopologicalDimension::Vertex &&
        object->GetDimension() != VyrQelTopologicalDimension::Edge)
      return VYR_FAIL("a cut is neither a vertex nor an edge");
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  wire->GetCurrentVertices(start, end);
  // Only a closed wire is accepted, one whose start and end are the same vertex object; a wire
  // without a start vertex gets the same answer.
  if (!start || start != end)
    return E_INVALIDARG;

  // The reservations must come before the first SetCurrentKey and stay in scope until the return,
  // because the search for the start edge and both walks read the marks set under them.
  const VyrQelTopKeyReservation edgeKey(manager, VyrQelTopologicalDimension::Edge);
  const VyrQelTopKeyReservation vertexKey(manager, VyrQelTopologicalDimension::Vertex);
  for (VyrQelTopologicalObject* object : *cuts)
  {
    if (!object)
      continue;
    object->SetCurrentKey();
    // A cut edge marks its end vertices as well as itself. If the edge from B to C is a cut,
    // UsableEdge refuses it, and a walk that arrives at B or C stops there.
    if (object->GetDimension() == VyrQelTopologicalDimension::Edge)
    {
      VyrQelTopVertex* first = nullptr;
      VyrQelTopVertex* second = nullptr;
      static_cast<VyrQelTopEdge*>(object)->GetCurrentVertices(first, second);
      for (VyrQelTopVertex* vertex : {first, second})
        if (vertex)
          vertex->SetCurrentKey();
    }
  }

  // The start edge: the first whose end on the walking side is one of the given vertices.
  int startIndex = -1;
  for (int i = 0; i < wire->GetNbEdge() && startIndex < 0; ++i)
  {
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* second = nullptr;
    if (!UsableEdge(*wire, i, first, second))
      continue;
    VyrQelTopVertex* candidate = direction == -1 ? second : first;
    // Being a cut is not enough: the vertex must also be one of the two given. A vertex given but
    // not marked by the cuts does not start a walk either.
    if (candidate->HasCurrentKey() && (candidate == vertices[0] || candidate == vertices[1]))
      startIndex = i;
  }
  // Finding no start is not an error, so the caller has to look at the pieces and not only at the
  // result.
  if (startIndex < 0)
    return S_OK;

  // Take a wire AB, BC, CD, DA with A and C both as cuts and as the given vertices. Direction 0
  // starts at AB, and the forward walk takes AB and BC, ending at C.
  int stored = 0;
  if (VyrQelTopWire* piece = WalkPiece(*wire, startIndex, direction == -1 ? -1 : 1))
    pieces[stored++] = piece;
  // The backward walk begins at the same index but passes over AB, now marked, and takes DA and CD
  // up to C. With A as the only cut the forward walk has used up the wire, so the second slot
  // stays null.
  if (direction == 0)
    if (VyrQelTopWire* piece = WalkPiece(*wire, startIndex, -1))
      pieces[stored++] = piece;
  return S_OK;
}

// The manager services' straight dummy edge between two vertices of one face, made and activated by
// the modifier.
VyrQelTopEdge* MakeDummyEdge(VyrQelTopVertex* first, VyrQelTopVertex* second, VyrQelTopFace* face)
{
  if (!first || !second)
    return nullptr;
  // Each link of the chain is tested before the next is asked for, so a vertex without a manager,
  // topology, algorithms or modifier gives null and leaves the model unchanged.
  VyrQelTopManager* manager = first->GetTopManager();
  VyrIQelTopology* topology = manager ? manager->GetTopology() : nullptr;
  VyrQelTopManagerAlgorithms* algorithms = topology ? topology->GetTopologyManagerAlgorithms() : nullptr;
  VyrQelTopModifier* modifier = algorithms ? algorithms->GetModifier() : nullptr;
  if (!modifier)
    return nullptr;

  // Without a given face, the one face connected to both vertices is used. The parameter itself
  // serves as the found marker: it is null on entry to this block, so a second match shows up as a
  // face already set.
  if (!face)
  {
    VyrQelListOfTopologicalObject firstFaces(1);
    VyrQelListOfTopologicalObject secondFaces(1);
    first->GetConnected(VyrQelTopologicalDimension::Face, firstFaces, 0, 0);
    second->GetConnected(VyrQelTopologicalDimension::Face, secondFaces, 0, 0);
    for (VyrQelTopFace* candidate : VyrTyped<VyrQelTopFace>(firstFaces))
    {
      if (!candidate || !secondFaces.Contains(candidate))
        continue;
      if (face)
        return nullptr;  // more than one common face
      face = candidate;
    }
    if (!face)
      return nullptr;
  }

  VyrQelListOfTopologicalObject common(1);
  first->GetCommonObjects(second, VyrQelTopologicalDimension::Domain, common, 0, nullptr);
  VyrQelTopDomain* domain = nullptr;
  for (VyrQelTopDomain* candidate : VyrTyped<VyrQelTopDomain>(common))
  {
    // The first active common domain for which IsIn accepts the face wins, and a negative answer
    // rejects it. A given face is therefore checked against the vertices too, through their
    // domains.
    if (candidate && candidate->IsActive() && candidate->IsIn(face) >= 0)
    {
      domain = candidate;
      break;
    }
  }
  if (!domain)
    return nullptr;

  // One array holds both ends, the first vertex at 0 to 2 and the second at 3 to 5, as the two
  // points of the curve.
  double points[6];
  first->GetCoor(points);
  second->GetCoor(points + 3);
  auto* curve = new VyrQelTessCurve(2, points, 1, nullptr);
  VyrQelTopEdge* edge = nullptr;
  const HRESULT created = modifier->CreateEdgeOnFace(first, second, face, domain, curve, nullptr, edge);
  // This function's own reference is dropped before the result is looked at, so the failure and
  // the success path both give it up exactly once.
  curve->Release();
  if (FAILED(created) || !edge)
  {
    Print("Fail to create dummy edge for merge of vertices (%u, %u)\n", first->GetTag(), second->GetTag());
    return nullptr;
  }
  Print("Dummy edge created %u (l=%f) betwwen vertices (%u, %u)\n", edge->GetTag(), edge->GetLengthOnTess(),
        first->GetTag(), second->GetTag());
  // A failed activation is only traced, and the edge is returned all the same; a null result means
  // that no edge was made.
  if (FAILED(modifier->ActivateEdge(edge, 0)))
    Print("Fail to activate dummy edge for merge of vertices (%u, %u)\n", first->GetTag(), second->GetTag());
  return edge;
}

// This adapter holds no state: its methods forward to the topology's classes or to CutWire and
// MakeDummyEdge above, so one shared instance can serve all callers.
class TopologyLayerServices final : public VyrQelTopLayerServices
{
public:
  double GetLensMaxDistance(const VyrQelTessCurve* first, const VyrQelTessCurve* second, double size,
                            double limit) override
  {
    return VyrQelTopologyServices::GetLensMaxDistance(first, second, size, limit);
  }

  short IsPointOutsideNew(const VyrQelTopDomain* domain, const VyrQel2DPointOnSupport* point,
                          const VyrQelTopEdgeUse* use, double abscissa, unsigned char check) override
  {
    return VyrQelTopologyServices::IsPointOutsideNew(domain, point, use, abscissa, check);
  }

  HRESULT ComputeCurvature(VyrEdge* edge, const VyrMathTransformation* transformation,
                           const VyrCrvParam& parameter, double& curvature, double* point) override
  {
    return VyrQelTopMath::ComputeCurvature(edge, transformation, parameter, curvature, point);
  }

  // The skin and both lists live on the stack, so the visitor may use the boundary list only
  // during the call. It is called once, also when the boundary is empty.
  void VisitSkinBoundary(VyrQelTopManagerAlgorithms* algorithms, const VyrQelListOfTopologicalObject& faces,
                         const BoundaryVisit& visit) override
  {
    VyrQelTopSkin skin(algorithms, 1);
    skin.AddFaces(faces);
    // The flag has to be reset after the faces are added and before the edges are asked for, so
    // that GetAllEdges does not take the boundary as already up to date.
    VyrQelTopManagerServices::SetNotFlag(VyrQelTopSkin::kBoundaryUpToDate, skin.GetFlags());
    VyrQelListOfTopologicalObject internal(1);
    VyrQelListOfTopologicalObject boundary(1);
    skin.GetAllEdges(internal, boundary, 0);
    visit(boundary);
  }

  // The manager is handed out as a plain pointer and has to come back through
  // DeleteOperatorManager, which keeps creation and deletion in the same library.
  VyrQelTopOperatorManager* NewOperatorManager(VyrQelTopManager* manager) override
  {
    return new VyrQelTopOperatorManager(manager);
  }
  void DeleteOperatorManager(VyrQelTopOperatorManager* operators) override { delete operators; }
  std::uint32_t CreateStreamNumber(VyrQelTopOperatorManager* operators,
                                   VyrQelTopologicalObject* object) override
  {
    return operators->CreateStreamNumber(object);
  }
  void SetObjectFromStreamNumber(VyrQelTopOperatorManager* operators, std::uint32_t number,
                                 VyrQelTopologicalObject* object) override
  {
    operators->SetObjectFromStreamNumber(number, object);
  }

  HRESULT UpdateStreamResultMap(VyrQelTopologyStreamResult* result) override { return result->UpdateMap(); }
  void DeleteStreamResult(VyrQelTopologyStreamResult* result) override { delete result; }

  // The answer is null for a null memento or one of another class. The registering methods below
  // use their memento without a test, so a caller must check this answer before passing it on.
  VyrQelTopologyMemento* TopologyMementoOf(VyrQelMemento* memento) override
  {
    return dynamic_cast<VyrQelTopologyMemento*>(memento);
  }

  HRESULT RegisterObjectCreation(VyrQelTopologyMemento* memento, VyrQelTopologicalObject* object) override
  {
    return memento->RegisterObjectCreation(object);
  }

  HRESULT RegisterObjectModification(VyrQelTopologyMemento* memento, VyrQelTopologicalObject* object,
                                     std::int32_t status) override
  {
    return memento->RegisterObjectModification(object, status);
  }

  HRESULT RegisterObjectDeletion(VyrQelTopologyMemento* memento, VyrQelTopologicalObject* object,
                                 unsigned char& deleted) override
  {
    return memento->RegisterObjectDeletion(object, deleted);
  }

  HRESULT SaveDomainRegions(VyrQelTopologyMemento* memento, VyrQelTopDomain* domain) override
  {
    return memento->SaveDomainRegions(domain);
  }

  HRESULT RegisterStream(VyrQelTopologyMemento* memento, VyrQelTopOperStream* preceding,
                         VyrQelTopOperStream* record, std::uint32_t recordCount) override
  {
    return memento->RegisterStream(preceding, record, recordCount);
  }

  HRESULT RegisterStreamNumber(VyrQelTopologyMemento* memento, std::uint32_t number) override
  {
    return memento->RegisterStreamNumber(number);
  }

  HRESULT DisAssembleWire(VyrQelTopManager* manager, VyrQelTopWire* wire, VyrQelListOfTopologicalObject* cuts,
                          int direction, VyrQelTopVertex* vertices[2], VyrQelTopWire* pieces[2]) override
  {
    return CutWire(manager, wire, cuts, direction, vertices, pieces);
  }

  VyrQelTopEdge* CreateDummyEdgeBetweenVertices(VyrQelTopVertex* first, VyrQelTopVertex* second,
                                                VyrQelTopFace* face) override
  {
    return MakeDummyEdge(first, second, face);
  }

  // The outputs are not preset here, so each holds what its own rule query leaves in it.
  void GetNodalDeviations(VyrIQelTopology* topology, double& fromConstraint, double& fromSurface,
                          double& fromBoundary) override
  {
    VyrQelTopRulesServices::GetMaxNodeDisplacementValue(topology, fromConstraint);
    VyrQelTopRulesServices::GetMaxDeviationFromSurfaceValue(topology, fromSurface);
    VyrQelTopRulesServices::GetMaxDeviationFromBoundaryValue(topology, fromBoundary);
  }
};

// It is defined ahead of the registration object because objects of one source file are
// initialized in the order of their definitions; the address registered then belongs to a finished
// object.
TopologyLayerServices topologyLayerServices;

// Registered during the loading of the library, before any topology exists.
const struct LayerServicesRegistration
{
  // Only the address is handed over, which works because the services object has static storage
  // and stays in place while the library is loaded.
  LayerServicesRegistration() { VyrQelTopLayerServices::Register(&topologyLayerServices); }
} layerServicesRegistration;
}  // namespace
