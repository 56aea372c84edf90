// The creation of topological objects by the topology manager: each kind made at the head of its
// chain, or released with its stream number when its kind refuses the arguments.
#include "VyrQelTopManager.h"

#include "VyrQelTessFace.h"
#include "VyrQelTopChains.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeCut.h"
#include "VyrQelTopEdgeExternal.h"
#include "VyrQelTopEdgeMerge.h"
#include "VyrQelTopEdgeOnFace.h"
#include "VyrQelTopEdgeOnTess.h"
#include "VyrQelTopEdgeTopo.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopProjectCurve.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVertexCut.h"
#include "VyrQelTopVertexExternal.h"
#include "VyrQelTopVertexMerge.h"
#include "VyrQelTopVertexOnFace.h"
#include "VyrQelTopVertexOnTess.h"
#include "VyrQelTopVertexTopo.h"
#include "VyrQelTopVolume.h"

#include <cstdlib>
#include <vector>

using VyrQelTopChains::ChainAtHead;

// -- Creation --------------------------------------------------------------------------------------
// The object is made with the chain head as next and takes its stream number in its constructor.
// When its kind refuses the arguments, its number leaves the map and the object is released: the
// chains and counts stay as they were.

namespace
{
// An edge's constructor has already entered it in the edge lists of its vertices and taken a
// reference of each; a refused edge leaves them again, so that no vertex keeps a released edge.
void UnlinkRefused(VyrQelTopologicalObject* object)
{
  // Only an edge has constructor links to undo, so a refused object of another dimension returns
  // here.
  if (object->GetDimension() != VyrQelTopologicalDimension::Edge)
    return;
  auto* edge = static_cast<VyrQelTopEdge*>(object);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  // Either end may be null, as with the wire edges made below, hence the tests in the loops. A
  // closed edge can give one vertex twice; it then gets two AddRef calls here and two Release
  // calls at the end, so its count stays balanced.
  edge->GetVertices(start, end);
  for (VyrQelTopVertex* vertex : {start, end})
    if (vertex)
      vertex->DeleteEdge(edge);
  // The references go last: the vertices stay alive while their state is set back.
  if (start)
    start->AddRef();
  if (end)
    end->AddRef();
  // With no vertices left, the edge has nothing to give back to them when Adopt releases it.
  edge->SetVertices(nullptr, nullptr);
  for (VyrQelTopVertex* vertex : {start, end})
    if (vertex)
    {
      // The state is set only once the edge is out of the vertex's list and has dropped its
      // vertices, so the refused edge has no part in it. Release comes last because it may drop
      // the final reference.
      vertex->SetTopologicalState();
      vertex->Release();
    }
}
}  // namespace

// Common end of the creations. The caller passes the result of Init as an argument, so Init has
// already run when the body starts. On success the object becomes the chain head, and first, last
// and count are updated through the references; on failure none of the three is written and null
// comes back for the caller to pass on.
template <class Kind, class Head>
Kind* VyrQelTopManager::Adopt(Kind* object, HRESULT initialised, Head*& first, Head*& last, int& count)
{
  if (FAILED(initialised))
  {
    // The constructor linked the old head back to the object; the head has no predecessor again.
    if (VyrQelTopologicalObject* next = object->GetNext())
      next->SetPrev(nullptr);
    // The refused object lets go of the old head too, so no link is left between it and the chain
    // in either direction when it is released.
    object->SetNext(nullptr);
    UnlinkRefused(object);
    // The number has to leave the map while the object still exists; after Release the map could
    // hold a pointer to a destroyed object.
    RemoveFromStreamNumberMap(object);
    object->Release();
    return nullptr;
  }
  // The head passed here must be the one the object received as next in its constructor, so
  // nothing may be added to the same chain between the construction and this call.
  ChainAtHead(object, first, last, count);
  return object;
}

// Every vertex creation ends here, since vertices are also kept in the grid when there is one. A
// refused vertex returns before the insertion, so the grid never receives it.
VyrQelTopVertex* VyrQelTopManager::AdoptVertex(VyrQelTopVertex* vertex, HRESULT initialised)
{
  if (!Adopt(vertex, initialised, _FirstVertex, _LastVertex, _NumberOfVertices))
    return nullptr;
  // The grid files a vertex under its current coordinates, so the insertion has to wait until Init
  // has succeeded. Without a grid the call does nothing.
  InsertTopObjectInGrid(vertex);
  return vertex;
}

namespace
{
constexpr int kActiveExternal = 3;
constexpr int kExternalCreatedByCapture = 0x400003;

// Zero stands for a status not given: StatusOr(0, 3) gives 3 and StatusOr(5, 3) gives 5. A caller
// of the methods that use it therefore cannot ask for a status of zero.
int StatusOr(int status, int fallback) { return status ? status : fallback; }
constexpr int kWireInitKind = 3;  // what a wire edge is initialised with
}  // namespace

VyrQelTopVertexTopo* VyrQelTopManager::CreateVertexTopo(VyrVertex* cadVertex, double coordinates[3])
{
  auto* vertex = new VyrQelTopVertexTopo(_FirstVertex, this, kActiveExternal);
  // The cast holds because AdoptVertex returns either the pointer it was given or null, and a null
  // pointer stays null through static_cast.
  return static_cast<VyrQelTopVertexTopo*>(AdoptVertex(vertex, vertex->Init(cadVertex, coordinates)));
}

VyrQelTopVertexCut* VyrQelTopManager::CreateVertexCut(VyrQelTopEdge* edge, double ratio, int mode)
{
  auto* vertex = new VyrQelTopVertexCut(_FirstVertex, this, kActiveExternal);
  return static_cast<VyrQelTopVertexCut*>(AdoptVertex(vertex, vertex->Init(edge, ratio, mode)));
}

VyrQelTopVertexMerge* VyrQelTopManager::CreateVertexMerge(VyrQelTopVertex* mother, VyrQelTopVertex* father,
                                                          short mergeStatus, VyrQelTopEdge* supportEdge)
{
  auto* vertex = new VyrQelTopVertexMerge(_FirstVertex, this, kActiveExternal);
  return static_cast<VyrQelTopVertexMerge*>(
    AdoptVertex(vertex, vertex->Init(mother, father, mergeStatus, supportEdge)));
}

VyrQelTopVertexOnFace* VyrQelTopManager::CreateVertexOnFace(const VyrQel2DPointOnSupport* point)
{
  // This kind takes its point in the constructor and has no Init, so S_OK is passed and the
  // refusal branch of Adopt is not taken.
  auto* vertex = new VyrQelTopVertexOnFace(_FirstVertex, this, point, Mask(VyrQelTopStatus::Active));
  return static_cast<VyrQelTopVertexOnFace*>(AdoptVertex(vertex, S_OK));
}

VyrQelTopVertexOnTess* VyrQelTopManager::CreateVertexOnTess(const VyrQel2DPointOnSupport* point)
{
  auto* vertex = new VyrQelTopVertexOnTess(_FirstVertex, this, point, kActiveExternal);
  return static_cast<VyrQelTopVertexOnTess*>(AdoptVertex(vertex, S_OK));
}

VyrQelTopVertexExternal* VyrQelTopManager::CreateVertexExternal(int flags, VyrCell* cell, VyrQelPath* path,
                                                                double tolerance, short status, int reserved,
                                                                int externalNumber)
{
  auto* vertex = new VyrQelTopVertexExternal(_FirstVertex, this, StatusOr(status, kActiveExternal));
  // Init takes its arguments in another order than this method: reserved comes second, and path
  // stands before cell.
  return static_cast<VyrQelTopVertexExternal*>(
    AdoptVertex(vertex, vertex->Init(flags, reserved, path, cell, tolerance, externalNumber)));
}

VyrQelTopEdgeTopo* VyrQelTopManager::CreateEdgeTopo(VyrQelTessCurve* curve, VyrQelTopVertex* start,
                                                    VyrQelTopVertex* end)
{
  // A missing curve is refused before anything is constructed, so no stream number is taken and
  // the vertices are not touched.
  if (!curve)
    return nullptr;
  auto* edge = new VyrQelTopEdgeTopo(_FirstEdge, this, kActiveExternal, start, end);
  // The constructor has linked the edge to start and end by now; if Init fails, Adopt undoes those
  // links through UnlinkRefused.
  return Adopt(edge, edge->Init(curve), _FirstEdge, _LastEdge, _NumberOfEdges);
}

namespace
{
// A new edge takes the connex component of what it was made from, when that has one.
template <class Edge, class Source>
Edge* WithConnexComponent(Edge* edge, const Source* source)
{
  // A refused edge arrives as null and the source may be null as well. Both are accepted, so the
  // result of Adopt can be passed straight in.
  if (edge && source && source->GetConnexComponent())
    edge->SetConnexComponent(source->GetConnexComponent());
  return edge;
}
}  // namespace

VyrQelTopEdgeCut* VyrQelTopManager::CreateEdgeCut(VyrQelTopEdge* parent, int status, VyrQelTopVertex* start,
                                                  VyrQelTopVertex* end)
{
  auto* edge = new VyrQelTopEdgeCut(_FirstEdge, this, StatusOr(status, Mask(VyrQelTopStatus::Active)), start, end);
  return WithConnexComponent(Adopt(edge, edge->Init(parent), _FirstEdge, _LastEdge, _NumberOfEdges), parent);
}

VyrQelTopEdgeMerge* VyrQelTopManager::CreateEdgeMerge(VyrQelTopEdge* first, VyrQelTopEdge* second, int mergeStatus,
                                                      int status, VyrQelTopVertex* start, VyrQelTopVertex* end)
{
  auto* edge = new VyrQelTopEdgeMerge(_FirstEdge, this, StatusOr(status, Mask(VyrQelTopStatus::Active)), start, end);
  // The component comes from the first edge alone; that of the second is not looked at.
  return WithConnexComponent(Adopt(edge, edge->Init(first, second, mergeStatus), _FirstEdge, _LastEdge,
                                   _NumberOfEdges),
                             first);
}

VyrQelTopEdgeOnFace* VyrQelTopManager::CreateEdgeOnFace(VyrQelTopFace* face, int status, VyrQelTopVertex* start,
                                                        VyrQelTopVertex* end, VyrQelTessCurve* curve)
{
  // Edges on a face fall back to the External status when none is given, where cut, merged and
  // wire edges fall back to Active.
  auto* edge = new VyrQelTopEdgeOnFace(_FirstEdge, this, StatusOr(status, Mask(VyrQelTopStatus::External)), start, end);
  return WithConnexComponent(Adopt(edge, edge->Init(face, curve), _FirstEdge, _LastEdge, _NumberOfEdges), face);
}

VyrQelTopEdgeOnTess* VyrQelTopManager::CreateEdgeOnTess(VyrQelTopFace* face, int status, VyrQelTopVertex* start,
                                                        VyrQelTopVertex* end, VyrQelTessCurve* curve)
{
  auto* edge = new VyrQelTopEdgeOnTess(_FirstEdge, this, StatusOr(status, Mask(VyrQelTopStatus::External)), start, end);
  return WithConnexComponent(Adopt(edge, edge->Init(face, curve), _FirstEdge, _LastEdge, _NumberOfEdges), face);
}

VyrQelTopEdgeExternal* VyrQelTopManager::CreateEdgeExternal(VyrQelTopProjectCurve* projection,
                                                            VyrQelTopVertex* start, VyrQelTopVertex* end,
                                                            VyrQelTessCurve* curve, unsigned char creationFlag,
                                                            int sourceNumber)
{
  // The status follows from creationFlag alone, and the caller cannot pass one. Unlike the cut,
  // merged and on-face edges, this one is given no connex component here.
  auto* edge = new VyrQelTopEdgeExternal(_FirstEdge, this, creationFlag ? kExternalCreatedByCapture : kActiveExternal,
                                         start, end);
  return Adopt(edge, edge->Init(projection, curve, sourceNumber), _FirstEdge, _LastEdge, _NumberOfEdges);
}

VyrQelTopEdgeWire* VyrQelTopManager::CreateEdgeWire(int status, VyrQelTopEdge* first, short orientation)
{
  // A wire edge starts without vertices, so if its Init fails there is no vertex to unlink.
  auto* edge = new VyrQelTopEdgeWire(_FirstEdge, this, StatusOr(status, Mask(VyrQelTopStatus::Active)), nullptr,
                                     nullptr);
  return WithConnexComponent(
      Adopt(edge, edge->Init(kWireInitKind, first, orientation), _FirstEdge, _LastEdge, _NumberOfEdges),
      first);
}

VyrQelTopFace* VyrQelTopManager::CreateFace(VyrQelTessFace* tessFace, int status, short orientation)
{
  // The status goes through as given: zero stays zero here and in CreateRegion, as neither uses
  // StatusOr.
  auto* face = new VyrQelTopFace(_FirstFace, this, tessFace, status, orientation);
  return Adopt(face, S_OK, _FirstFace, _LastFace, _NumberOfFaces);
}

VyrQelTopDomain* VyrQelTopManager::CreateDomain(VyrQelTopFace* face, int status)
{
  auto* domain = new VyrQelTopDomain(_FirstDomain, this, StatusOr(status, Mask(VyrQelTopStatus::Active)));
  // The result can be ignored because S_OK is never refused, so domain stays valid for the lines
  // below.
  Adopt(domain, S_OK, _FirstDomain, _LastDomain, _NumberOfDomains);
  // The face is added once the domain is in its chain; a null face gives a domain without faces.
  if (face)
    domain->AddFace(face);
  return domain;
}

VyrQelTopVolume* VyrQelTopManager::CreateVolume(VyrVolume* cadVolume, short orientation)
{
  auto* volume = new VyrQelTopVolume(_FirstVolume, this, cadVolume, Mask(VyrQelTopStatus::Active), orientation);
  return Adopt(volume, S_OK, _FirstVolume, _LastVolume, _NumberOfVolumes);
}

VyrQelTopRegion* VyrQelTopManager::CreateRegion(VyrQelTopVolume* volume, int status)
{
  auto* region = new VyrQelTopRegion(_FirstRegion, this, volume, status);
  return Adopt(region, S_OK, _FirstRegion, _LastRegion, _NumberOfRegions);
}

VyrQelTopProjectCurve* VyrQelTopManager::CreateCurveProjection(VyrEdge* cadEdge, VyrQelPath* path, int mode,
                                                               double tolerance)
{
  // Projections bypass Adopt: no last pointer or count is updated here. The constructor receives
  // the old head before the assignment replaces it, so the newest projection comes first in the
  // searches that walk this chain.
  _FirstCurveProjection = new VyrQelTopProjectCurve(_FirstCurveProjection, this, mode, cadEdge, path, tolerance);
  return _FirstCurveProjection;
}
