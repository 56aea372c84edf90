// The modifier's edits of external objects: external vertices created, explicit vertices made for
// them, vertices placed on domains, and external vertices and edges bound to the topology.
#include "VyrQelTopModifier.h"

#include "VyrSysLogAbend.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeExternal.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopOperCreateExternalVertex.h"
#include "VyrQelTopOperCreateVertexExplicit.h"
#include "VyrQelTopOperCreateVertexOnFace.h"
#include "VyrQelTopOperExplicitEdgeExternal.h"
#include "VyrQelTopOperExplicitVertexExternal.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVertexExternal.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"
#include "VyrVertex.h"

#include <algorithm>

namespace
{
// Active, external, and 0x4000: an external vertex not created from an external edge. The "from
// edge" argument that asks for it is given 1 by the user points made from a CAD vertex
// (CreateIsolatedVertex).
constexpr std::int16_t kFromEdgeStatus = 0x4003;
constexpr double kCutShare = 1e-5;                // of the model scale
// With a geometry size of 500 this gives a search tolerance of 20.
constexpr double kExplicitationShare = 0.04;      // of the geometry size

VyrTrace* Print() { return VyrQelTraceServices::_Print; }

// The test goes by run-time class, since a pointer typed as external may come from a static_cast,
// as in ExplicitVertices. Null answers false.
bool IsExternalVertex(const VyrQelTopVertex* vertex) { return vertex && vertex->IsAKindOf("VyrQelTopVertexExternal"); }
}  // namespace

HRESULT VyrQelTopModifier::CreateVertexExternal(int cardIdentifier, std::uint32_t shapeTag, int vertexTag,
                                                VyrVertex* vertex, VyrQelPath* path, double tolerance,
                                                std::int16_t fromEdge, VyrQelTopVertexExternal*& external, int last)
{
  external = nullptr;
  // A card identifier of 0 is refused like a missing vertex or support, before the operator is
  // touched.
  if (!vertex || !path || cardIdentifier == 0)
  {
    VyrSysLogAbend("Invalid VyrVertex and/or Support");
    return E_INVALIDARG;
  }
  if (!_OperCreateExternalVertex)
    return E_UNEXPECTED;
  // Any positive fromEdge gives the full status, 0x4003; zero or a negative value gives 0. The
  // 0x4000 bit decides later whether ExplicitVertices picks the vertex up.
  _OperCreateExternalVertex->SetOperands(vertex, path, cardIdentifier, shapeTag, tolerance, vertexTag,
                                         fromEdge > 0 ? kFromEdgeStatus : std::int16_t{0}, last);
  VYR_TRY(_OperCreateExternalVertex->Execute());
  external = _OperCreateExternalVertex->GetCreatedVertex();
  return external ? S_OK : E_FAIL;
}

HRESULT VyrQelTopModifier::CreateVertexOnFace(VyrQelTopDomain* domain, const double point[3], VyrQelTopVertex*& vertex,
                                              VyrQelTopDomain*& resultDomain)
{
  vertex = nullptr;
  resultDomain = nullptr;
  if (!domain)
    return E_INVALIDARG;
  if (!GetTopManager() || !_OperCreateVertexOnFace)
    return E_UNEXPECTED;
  _OperCreateVertexOnFace->SetOperands(domain, point, UndoFlag());
  const HRESULT executed = _OperCreateVertexOnFace->Execute();
  if (FAILED(executed))
  {
    Print()->TraPrint("VyrQelTopModifier::CreateVertexOnFace : Execute Operateur CreateVertexOnFace KO pour Domain =%u\n",
                      domain->GetTag());
    return executed;
  }
  // The operator is shared by later calls, so its results are read straight after Execute. The
  // caller should go on with resultDomain and not assume that the domain it passed is still the
  // current one.
  vertex = _OperCreateVertexOnFace->GetCreatedVertex();
  resultDomain = _OperCreateVertexOnFace->GetResultDomain();
  return S_OK;
}

// Gives the explicit vertex of an external one, creating it only when there is none yet. It
// neither binds the vertex to existing topology nor activates it; the ExplicitVertexExternal
// methods do that.
HRESULT VyrQelTopModifier::CreateExplicitVertex(VyrQelTopVertexExternal* external, VyrQelTopVertex*& vertex)
{
  vertex = nullptr;
  if (!external)
    return E_INVALIDARG;
  if (!GetTopManager() || !_OperCreateVertexExplicit)
    return E_UNEXPECTED;
  // An object that is not external by its run-time class is no error, but vertex stays null with
  // S_OK, so callers must test both.
  if (!IsExternalVertex(external))
    return S_OK;
  // A child already present is handed back, so repeated calls do not make duplicates.
  if (VyrQelTopVertex* explicitVertex = external->GetHChild())
  {
    vertex = explicitVertex;
    return S_OK;
  }
  _OperCreateVertexExplicit->SetOperands(external, UndoFlag());
  const HRESULT executed = _OperCreateVertexExplicit->Execute();
  if (FAILED(executed))
  {
    Print()->TraPrint("VyrQelTopModifier::CreateExplicitVertex : Execute Operateur CreateExplicitVertex KO pour Vertex "
                      "External =%u\n",
                      external->GetTag());
    return executed;
  }
  vertex = _OperCreateVertexExplicit->GetCreatedVertex();
  return executed;
}

// Ties an external vertex to the topology in a fixed order: constrain it, find or make the vertex
// that will carry it, bind the two, constrain the carrier if needed, then activate it. The carrier
// is an existing vertex within reach, else a vertex on a nearby edge, else a new one.
HRESULT VyrQelTopModifier::ExplicitVertexExternal(VyrQelTopVertexExternal* external, double tolerance)
{
  if (!external)
    return E_INVALIDARG;
  VyrQelTopManager* manager = GetTopManager();
  if (!manager || !_OperCreateVertexExplicit || !_OperExplicitVertexExternal)
    return E_UNEXPECTED;
  if (!IsExternalVertex(external))
    return S_OK;
  const unsigned tag = external->GetTag();
  HRESULT result = S_OK;
  if (!external->IsConstraint())
  {
    external->SetActive();
    if (FAILED(StreamConstraintState(external, 1)))
    {
      Print()->TraPrint("ExplicitVertexExternal %u : SetConstrainVertex  renvoie  10\n", tag);
      // A constraint that cannot be set does not stop the binding; the failure is kept and
      // returned at the end.
      result = E_FAIL;
    }
  }

  // An external vertex that already has a child skips the search and the binding, and only the
  // constraint and the activation below are run again.
  VyrQelTopVertex* bound = external->GetHChild();
  if (!bound)
  {
    double coordinates[3] = {0.0, 0.0, 0.0};
    VyrQelTopVertex* located = nullptr;
    VyrQelTopEdge* edge = nullptr;
    // The answer selects one of three ways: a vertex found, an edge found, or neither. The vertex
    // is tested first and so wins over an edge.
    external->LocateOnTopology(tolerance, coordinates, located, edge);
    if (located)
    {
      // An inner vertex of a wire must be activated before it can carry the external one. The
      // current vertex is read only afterwards, so that it reflects the activation.
      if (located->IsInWire() && !located->HasStatus(VyrQelTopStatus::Active | VyrQelTopStatus::External))
      {
        VyrQelTopEdge* first = nullptr;
        VyrQelTopEdge* second = nullptr;
        if (FAILED(ActivateVertex(located, first, second)))
          return VYR_FAIL("the vertex of the wire under the outer vertex could not be activated");
      }
      bound = located->GetCurrentVertex();
    }
    else if (edge)
    {
      VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
      const double step = specifications ? kCutShare * specifications->GetScaleFactor() : 0.0;
      const double length = edge->GetLengthOnTess();
      VyrQelTessCurve* curve = edge->GetCurveOnSupport();
      // The answer stays -1 when the edge does not qualify for a cut, which leads to the failure
      // below without a separate test.
      std::int16_t answer = -1;
      VyrQelTopVertex* cut = nullptr;
      // The length test also protects the division below: with a positive scale, an edge that
      // passes has a length above zero.
      if (edge->IsExternal() && specifications && curve && length >= step)
      {
        double closest[3] = {0.0, 0.0, 0.0};
        double abscissa = 0.0;
        double distance = 0.0;
        curve->ClosestPoint(coordinates, closest, abscissa, distance);
        VyrQelTopEdge* pieces[2] = {nullptr, nullptr};
        int kind = 0;
        // The share is capped at 1: an abscissa of 6 on a length of 8 gives 0.75, one of 8.001
        // gives 1.
        answer = CutEdgeOrBetter(edge, std::min(abscissa, length) / length, step, cut, pieces[0], pieces[1], kind);
      }
      // Codes 1 and 2 are refusals to cut that can still bring an existing vertex near the place,
      // and that vertex serves as well as a new one.
      if (answer == 0 || ((answer == 1 || answer == 2) && cut))
        bound = cut;
      else
      {
        Print()->TraPrint("Cut Impossible dans Explicit ExternalVertex sur Edge =  %u renvoie 53 \n", edge->GetTag());
        return VYR_FAIL("the edge under the outer vertex cannot be cut");
      }
    }
    else
    {
      _OperCreateVertexExplicit->SetOperands(external, UndoFlag());
      const HRESULT created = _OperCreateVertexExplicit->Execute();
      if (FAILED(created))
      {
        Print()->TraPrint(" CreateVertexExplicit %u KO 3\n", tag);
        return created;
      }
      bound = _OperCreateVertexExplicit->GetCreatedVertex();
    }
    // One test covers all three ways, since each can end without a vertex, and the binding must
    // not receive a null one.
    if (!bound)
      return VyrQelTraceServices::QelLogError(__FILE__, __LINE__,
                                              "\"VyrQelTopModifier::CreateVertexExplicit ( explicitVertex = NULL || "
                                              "status = 0 ) \"",
                                              E_FAIL);
    _OperExplicitVertexExternal->SetOperands(external, bound, UndoFlag());
    const HRESULT explicited = _OperExplicitVertexExternal->Execute();
    if (FAILED(explicited))
    {
      Print()->TraPrint("ExplicitVertexExternal %u Run KO 7\n", tag);
      return explicited;
    }
  }

  // An external vertex with this status passes its constraint on to the vertex that carries it;
  // without the status, the carrier's constraint state is left alone.
  if (external->HasStatus(VyrQelTopVertexStatus::NotCreatedFromEdge) && FAILED(StreamConstraintState(bound, 1)))
  {
    Print()->TraPrint("ExplicitVertexExternal %u : SetConstrainVertex explicitVt %u renvoie  22\n", tag, bound->GetTag());
    result = E_FAIL;
  }
  VyrQelTopEdge* first = nullptr;
  VyrQelTopEdge* second = nullptr;
  // Activation comes last, on the bound vertex, and also runs when the binding existed before. The
  // two edges are required by the call but not used here.
  if (FAILED(ActivateVertex(bound, first, second)))
  {
    Print()->TraPrint("ExplicitVertexExternal %u : ActivateVertex explicitVertex %u renvoie  99\n", tag, bound->GetTag());
    result = E_FAIL;
  }
  // E_FAIL can mean that only a constraint or the activation failed while the binding was made, so
  // it does not prove that the external vertex is still unbound.
  return result;
}

// The form for a caller that has already chosen the carrier: there is no search, no cut and no
// creation. The HRESULT reports the binding or the activation; the answers of the constraint calls
// are not part of it.
HRESULT VyrQelTopModifier::ExplicitVertexExternal(VyrQelTopVertexExternal* external, VyrQelTopVertex* vertex)
{
  if (!external || !vertex)
    return E_INVALIDARG;
  if (!GetTopManager() || !_OperExplicitVertexExternal)
    return E_UNEXPECTED;
  if (!IsExternalVertex(external))
    return S_OK;
  if (!external->IsConstraint())
    StreamConstraintState(external, 1);
  // An earlier binding wins: the vertex passed in is then ignored, and the existing child is the
  // one constrained and activated.
  VyrQelTopVertex* bound = external->GetHChild();
  if (!bound)
  {
    _OperExplicitVertexExternal->SetOperands(external, vertex, UndoFlag());
    const HRESULT executed = _OperExplicitVertexExternal->Execute();
    if (FAILED(executed))
    {
      Print()->TraPrint("VyrQelTopModifier::ExplicitVertexExternal : Execute Operateur ExplicitVertexExternal KO pour "
                        "Vertex External =%u\n",
                        external->GetTag());
      return executed;
    }
    bound = vertex;
  }
  if (external->HasStatus(VyrQelTopVertexStatus::NotCreatedFromEdge))
    StreamConstraintState(bound, 1);
  VyrQelTopEdge* first = nullptr;
  VyrQelTopEdge* second = nullptr;
  const HRESULT activated = ActivateVertex(bound, first, second);
  if (FAILED(activated))
    Print()->TraPrint("VyrQelTopModifier::ExplicitVertexExternal : Activate Explicit Vertex KO =%u\n", bound->GetTag());
  return activated;
}

HRESULT VyrQelTopModifier::ExplicitEdgeExternal(VyrQelTopEdgeExternal* external,
                                                const VyrQelListOfTopologicalObject& edges)
{
  if (!external)
    return E_INVALIDARG;
  if (!_OperExplicitEdgeExternal)
    return VYR_FAIL("the modifier has no explicit external edge operator");
  // This operator takes no undo flag, unlike the vertex operators above.
  _OperExplicitEdgeExternal->SetOperands(external, edges);
  return _OperExplicitEdgeExternal->Execute();
}

// Binds the constrained external vertices that have no explicit vertex yet, with one tolerance
// derived from the geometry size. Vertices already explicit are skipped, so a second run takes up
// only what is left.
HRESULT VyrQelTopModifier::ExplicitVertices()
{
  VyrQelTopManager* manager = GetTopManager();
  VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!_Algorithms || !manager || !specifications)
    return E_UNEXPECTED;
  const double tolerance = kExplicitationShare * specifications->GetMaxSize();
  HRESULT result = S_OK;
  for (VyrQelTopVertex* vertex = manager->GetFirstVertex(); vertex; vertex = vertex->GetNext())
  {
    // These tests also justify the downcast below, and ExplicitVertexExternal checks the run-time
    // class again before it works on the vertex.
    if (!vertex->IsConstraint() || vertex->IsExplicit() || !vertex->HasStatus(VyrQelTopVertexStatus::NotCreatedFromEdge))
      continue;
    const HRESULT explicited = ExplicitVertexExternal(static_cast<VyrQelTopVertexExternal*>(vertex), tolerance);
    // Only the first failure is kept, and the loop goes on, so one vertex that cannot be bound
    // does not hold back the others.
    if (FAILED(explicited) && SUCCEEDED(result))
      result = explicited;
  }
  return result;
}
