// The manager algorithms' treatments of rib fillets (tri-tangent domains, U-shaped ends, suitcase
// faces at fillet ends), the fillet-side query, degenerated domains and the medial axis of a domain.
#include "VyrBaseUnknown.h"
#include "VyrBody.h"
#include "VyrFace.h"
#include "VyrIQelTopology.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelGeomToolsServices.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfPath.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapOfObject.h"
#include "VyrQelMedialAxisComputation.h"
#include "VyrQelMedialSkeleton.h"
#include "VyrQelPath.h"
#include "VyrQelPathServices.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFeature.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopFillet.h"
#include "VyrQelTopFilletManager.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopManagerAlgorithmsServices.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopShape.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
constexpr VyrQelTopFeatureType kTriTangentRibFillet = VyrQelTopFeatureTypeFilletTriTgt;
constexpr VyrQelTopFeatureType kBiTangentRibFillet = VyrQelTopFeatureTypeFilletBiTgt;
constexpr int kTableSize = 100;
constexpr int kUnconstrainedFlag = -16;  // recorded with an edge the treatment inactivates
constexpr int kActivatedFlag = -32;      // recorded with an edge a treatment activates
constexpr int kCurrentEdges = 2;         // wires' current edges that stand in the topology
constexpr double kLongSideFactor = 1.5;  // a long main side is longer than this many end sides
constexpr double kDminFactor = 0.1;      // of the topology size, without simplification
constexpr int kSuitcaseSides = 3;
constexpr double kMedialAngle = 30.0;

// The internal and boundary edges of a feature's skin, current edges in place of replaced ones.
void FeatureEdges(VyrQelTopManagerAlgorithms* algorithms, const VyrQelTopFeature* feature,
                  VyrQelListOfTopologicalObject& internal, VyrQelListOfTopologicalObject& boundary)
{
  // The skin is a temporary grouping of the feature's faces; it only has to live until both lists
  // are filled.
  VyrQelTopSkin skin(algorithms, 1);
  feature->GetAllFaces(&skin);
  skin.GetAllEdges(internal, boundary, 1);
}

// The two end vertices of every component of an edge.
void AddComponentVertices(const VyrQelTopEdge* edge, VyrQelHashPTab& vertices)
{
  // Going through the components also collects the vertices inside a merged edge, not just its two
  // ends. An internal edge that stops at such an inner vertex is then still recognised as reaching
  // the boundary.
  for (int i = 0; i < edge->GetNumberOfComponents(); ++i)
  {
    VyrQelTopEdge* component = nullptr;
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* second = nullptr;
    int orientation = 1;
    if (FAILED(edge->GetComponentAt(i, component, first, second, orientation)))
      continue;
    for (VyrQelTopVertex* vertex : {first, second})
      if (vertex)
        vertices.FindOrAdd(vertex);
  }
}

void AddAll(const VyrQelListOfTopologicalObject& objects, VyrQelHashPTab& table)
{
  for (VyrQelTopologicalObject* object : objects)
    if (object)
      table.FindOrAdd(object);
}

double Distance(const VyrQelTopVertex* a, const VyrQelTopVertex* b)
{
  double p[3];
  double q[3];
  // Current coordinates are used, so a vertex that has been merged is measured where it stands
  // now.
  a->GetCurrentCoor(p);
  b->GetCurrentCoor(q);
  return (VyrMathPoint(p) - VyrMathPoint(q)).Norm();
}

// Along an edge from v, the first component whose far vertex has an inactive edge between two
// vertices of the set, at a distance from v within [minimum, maximum].
VyrQelTopEdge* FindClosingEdge(const VyrQelTopEdge* edge, const VyrQelTopVertex* v, const VyrQelHashPTab& vertices,
                               double minimum, double maximum, double& distance)
{
  // A distance of -1 goes with a null result, so the caller must look at the returned edge before
  // it compares distances.
  distance = -1.0;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  const int count = edge->GetNumberOfComponents();
  // The walk must move away from v, so it starts at whichever end v is. With four components and v
  // at the start, i runs 0, 1, 2, 3; otherwise it runs 3, 2, 1, 0.
  const bool forward = start == v;
  for (int k = 0; k < count; ++k)
  {
    const int i = forward ? k : count - 1 - k;
    VyrQelTopEdge* component = nullptr;
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* second = nullptr;
    int orientation = 1;
    if (FAILED(edge->GetComponentAt(i, component, first, second, orientation)))
      continue;
    // The far end of the component in the walking direction.
    const bool along = forward == (orientation > 0);
    // The far vertex depends on both the walk and the component's own orientation. Walking forward
    // over a component of orientation 1 gives second; walking backward over the same component
    // gives first; walking backward over a reversed one gives second again.
    VyrQelTopVertex* w = along ? second : first;
    if (!w || w == v)
      continue;
    // This is the straight distance between the two vertices, not the length run along the edge.
    // It need not grow steadily on a curved edge, so a vertex out of range is passed over and the
    // walk goes on. With a range of 1 to 10, a vertex at 0.4 is skipped and the next one at 3 is
    // examined.
    const double d = Distance(v, w);
    if (d < minimum || d > maximum)
      continue;
    VyrQelListOfTopologicalObject around;
    w->GetConnected(VyrQelTopologicalDimension::Edge, around, 0, 0);
    for (VyrQelTopEdge* candidate : VyrTyped<VyrQelTopEdge>(around))
    {
      if (!candidate || candidate->IsActive())
        continue;
      VyrQelTopVertex* a = nullptr;
      VyrQelTopVertex* b = nullptr;
      candidate->GetCurrentVertices(a, b);
      // Both ends must be in the set, so the edge found runs from boundary to boundary. The first
      // match ends the search, which makes the result the nearest in walking order, not by
      // comparing all distances.
      if (a && b && vertices.Locate(a) && vertices.Locate(b))
      {
        distance = d;
        return candidate;
      }
    }
  }
  return nullptr;
}

void ActivateEdges(VyrQelTopModifier* modifier, VyrQelListOfTopologicalObject& edges, const char* trace)
{
  // Callers append freely while they explore, so the same edge may have been collected from
  // several places. Duplicates go here, and an edge that is already active is neither activated
  // nor recorded again.
  edges.RemoveDuplicate();
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
  {
    if (!edge || edge->IsActive())
      continue;
    modifier->ActivateEdge(edge, 0);
    modifier->StreamTopologicalFlag(edge, kActivatedFlag, 0);
    VyrQelTraceServices::_Print->TraPrint(trace, edge->GetTag());
  }
}

void AddFacesDomains(VyrQelTopManagerAlgorithms* algorithms, const VyrQelTopFeature* feature, VyrQelHashPTab& domains,
                     VyrQelHashPTab* faces)
{
  // The domains and faces are added to what the tables already hold, each once even when several
  // faces share a domain. A null faces pointer means that only domains are wanted.
  VyrQelTopSkin skin(algorithms, 1);
  feature->GetAllFaces(&skin);
  for (int i = 0; i < skin.GetNbFaces(); ++i)
  {
    VyrQelTopFace* face = skin.GetFace(i);
    if (!face)
      continue;
    if (faces)
      faces->FindOrAdd(face);
    for (int k = 0; k < face->GetNumberOfDomain(); ++k)
      if (VyrQelTopDomain* domain = face->GetIemeDomain(k))
        domains.FindOrAdd(domain);
  }
}

// The comparison is made with the wire's current edges, so a replaced edge is matched through the
// edge that stands in its place. A null wire holds nothing, which lets callers pass a missing side
// directly.
bool Holds(const VyrQelTopWire* wire, const VyrQelTopEdge* edge)
{
  if (!wire)
    return false;
  VyrQelListOfTopologicalObject current;
  wire->GetCurrentEdges(kCurrentEdges, &current);
  return current.Locate(edge) > 0;
}

// A fillet has one entry, and the last side recorded wins. IsInFilletSide records end sides before
// main sides, so an edge found on both ends up as MainSide.
void Record(VyrQelMapOfObject& fillets, const VyrQelTopFillet* fillet, int side)
{
  int recorded = 0;
  if (fillets.Lookup(fillet, recorded) >= 0)
    fillets.ModifyValue(fillet, side);
  else
    fillets.Add(fillet, side);
}
}  // namespace

// ---- Rib fillets ---------------------------------------------------------------------------------

HRESULT VyrQelTopManagerAlgorithms::TriTangentDomainTreatment()
{
  if (!_FeatureManager || !_Modifier)
    return E_UNEXPECTED;
  if (!_Topology || !GetTopManager())
    return VYR_FAIL("no topology or no topology manager");

  // The tables are filled from all the tri-tangent features before any edge is judged. An internal
  // edge of one fillet may thus end on the boundary of another and still be kept.
  VyrQelHashPTab internal(kTableSize);
  VyrQelHashPTab vertices(kTableSize);
  for (VyrQelTopFeature* feature = _FeatureManager->GetFirstFeature(kTriTangentRibFillet); feature;
       feature = feature->GetNext())
  {
    VyrQelListOfTopologicalObject inner;
    VyrQelListOfTopologicalObject boundary;
    FeatureEdges(this, feature, inner, boundary);
    AddAll(inner, internal);
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(boundary))
      if (edge)
        AddComponentVertices(edge, vertices);
  }

  // Only the internal edges that run from boundary to boundary stay.
  int count = 0;
  for (int i = 0; i < internal.Size(); ++i)
  {
    auto* edge = static_cast<VyrQelTopEdge*>(internal.Get(i));
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    if (edge)
      edge->GetCurrentVertices(start, end);
    if (!edge || !edge->IsActive() || !start || !end)
      continue;
    // An edge across the fillet has both ends in the table and stays. An edge with one end or both
    // ends inside the fillet is inactivated.
    if (vertices.Locate(start) && vertices.Locate(end))
      continue;
    // The flag is recorded while the edge is still active; the inactivation follows.
    _Modifier->StreamTopologicalFlag(edge, kUnconstrainedFlag, 0);
    VyrQelTopDomain* domain = nullptr;
    _Modifier->InactivateEdge(edge, domain, 1, 1, nullptr);
    VyrQelTraceServices::_Print->TraPrint("TriTangentDomainTreatment: edge=%u unconstrained & deactivated\n",
                                          edge->GetTag());
    ++count;
  }
  VyrQelTraceServices::_Print->TraPrint("TriTangentDomainTreatment: total unconstrained edges=%d\n", count);
  return S_OK;
}

HRESULT VyrQelTopManagerAlgorithms::ActivateUShapeBoundaryEdges()
{
  if (!_FeatureManager || !_Modifier)
    return E_UNEXPECTED;
  VyrQelTopManager* manager = GetTopManager();
  VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!_Topology || !specifications)
    return VYR_FAIL("no topology or no mesh specifications");
  const double maximum = specifications->GetMaxSize();
  // Bounds on the distance between a wire end and the vertex where a closing edge may start. With
  // a maximum of 10 and no simplification they are 1 and 10; with a simplification size of 0.5
  // they are 0.5 and 10.
  const double minimum =
      specifications->IsSimplificationRequested() ? specifications->GetSimplificationSize() : kDminFactor * maximum;

  // These tables cover every bi-tangent fillet and must be complete before the loop on tri-tangent
  // ones, because a tri-tangent fillet may touch any of them.
  VyrQelHashPTab biBoundary(kTableSize);
  VyrQelHashPTab biVertices(kTableSize);
  VyrQelHashPTab biInternal(kTableSize);
  for (VyrQelTopFeature* feature = _FeatureManager->GetFirstFeature(kBiTangentRibFillet); feature;
       feature = feature->GetNext())
  {
    VyrQelListOfTopologicalObject inner;
    VyrQelListOfTopologicalObject boundary;
    FeatureEdges(this, feature, inner, boundary);
    AddAll(boundary, biBoundary);
    AddAll(inner, biInternal);
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(boundary))
      if (edge)
        AddComponentVertices(edge, biVertices);
  }

  VyrQelListOfTopologicalObject toActivate;
  VyrTrace& print = *VyrQelTraceServices::_Print;
  for (VyrQelTopFeature* feature = _FeatureManager->GetFirstFeature(kTriTangentRibFillet); feature;
       feature = feature->GetNext())
  {
    VyrQelListOfTopologicalObject triInternal;
    VyrQelListOfTopologicalObject triBoundary;
    FeatureEdges(this, feature, triInternal, triBoundary);
    VyrQelListOfTopologicalObject shared;
    // The edges common to both kinds of fillet are the junctions. They are grouped into wires
    // below because the treatment concerns the ends of a junction, not each vertex along it.
    for (VyrQelTopologicalObject* edge : triBoundary)
      if (edge && biBoundary.Locate(edge))
        shared.Append(edge);
    VyrQelArrayOfPtr wires;
    VyrQelTopManagerAlgorithmsServices::GroupEdgesInWire(shared, wires, 0, 1);
    for (VyrQelTopWire* wire : VyrTyped<VyrQelTopWire>(wires))
    {
      VyrQelTopVertex* ends[2] = {nullptr, nullptr};
      if (wire)
        wire->GetCurrentVertices(ends[0], ends[1]);
      for (VyrQelTopVertex* v : ends)
      {
        if (!v)
          continue;
        VyrQelListOfTopologicalObject around;
        v->GetConnected(VyrQelTopologicalDimension::Edge, around, 0, 2);
        around.RemoveDuplicate();
        std::vector<VyrQelTopEdge*> biActive;
        int inBiInternal = 0;
        for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(around))
        {
          if (!edge)
            continue;
          // The order of these tests matters. An active bi-tangent boundary edge is a direction to
          // search and is never queued. Internal edges of this tri-tangent fillet are ignored.
          // Whatever remains is queued if inactive, and that includes inactive bi-tangent boundary
          // edges.
          if (biBoundary.Locate(edge) && edge->IsActive())
            biActive.push_back(edge);
          else if (triInternal.Locate(edge) > 0)
            continue;
          else
          {
            if (biInternal.Locate(edge))
              ++inBiInternal;
            if (!edge->IsActive())
              toActivate.Append(edge);
          }
        }
        // The search is needed only where exactly two active bi-tangent boundary edges meet and no
        // bi-tangent internal edge arrives. An internal edge at v, active or not, already closes
        // the fillet there: if it was inactive, the loop above has just queued it.
        if (inBiInternal != 0 || biActive.size() != 2)
          continue;
        double distances[2] = {-1.0, -1.0};
        // Both boundary edges are walked from v, since a closing edge may be reachable from only
        // one of them.
        VyrQelTopEdge* closing[2] = {FindClosingEdge(biActive[0], v, biVertices, minimum, maximum, distances[0]),
                                     FindClosingEdge(biActive[1], v, biVertices, minimum, maximum, distances[1])};
        VyrQelTopEdge* chosen = closing[0];
        // The nearer closing edge is chosen, and the first one on a tie. Distances of 4 and 2.5
        // choose the second. If only one search succeeds its edge is taken, and if neither does,
        // chosen is null. The test of closing[1] keeps its -1 from passing for the smaller
        // distance.
        if (!chosen || (closing[1] && distances[1] < distances[0]))
          chosen = closing[1];
        if (chosen)
        {
          toActivate.Append(chosen);
          print.TraPrint("VyrQelTopManagerAlgorithms::ActivateUShapeBoundaryEdges: Edge activated from close vertex = "
                         "%u\n",
                         chosen->GetTag());
        }
        else
          print.TraPrint("VyrQelTopManagerAlgorithms::ActivateUShapeBoundaryEdges: No internal edge found to activate "
                         "for vertex = %u\n",
                         v->GetTag());
      }
      // The wires made by the grouping belong to this method, and each is freed once both of its
      // ends are treated.
      delete wire;
    }
  }
  // Activation waits until all the fillets have been explored, so every IsActive test above sees
  // the state on entry and the result does not depend on the order of the features.
  ActivateEdges(_Modifier, toActivate, "VyrQelTopManagerAlgorithms::ActivateUShapeBoundaryEdges: Activation of edge = %u\n");
  return S_OK;
}

// Looks at the domains of the given faces and activates the inactive boundary edges of
// three-sided, single-face shapes that stand at either end of a fillet. Having no such shape is
// not an error: the result is S_OK and nothing changes.
HRESULT VyrQelTopManagerAlgorithms::ActivateSuitcaseFacesEdgesInFilletExtremity(VyrQelTopFace** faces, int nbFaces)
{
  if (!faces || nbFaces <= 0)
    return E_INVALIDARG;
  if (!_Modifier)
    return E_UNEXPECTED;
  VyrQelTopManager* manager = GetTopManager();
  if (!_Topology || !manager || !manager->GetMeshSpecs() || !_FilletManager)
    return VYR_FAIL("no topology, manager, mesh specifications or fillet manager");

  VyrQelListOfTopologicalObject domains(1);
  // Null entries of the array are skipped by the inner loop's condition. Only domains that answer
  // yes to IsFacesEquivalent are kept.
  for (int i = 0; i < nbFaces; ++i)
    for (int k = 0; faces[i] && k < faces[i]->GetNumberOfDomain(); ++k)
      if (VyrQelTopDomain* domain = faces[i]->GetIemeDomain(k); domain && domain->IsFacesEquivalent(0))
        domains.Append(domain);

  VyrQelListOfTopologicalObject toActivate;
  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(domains))
  {
    for (int i = 0; i < domain->GetNumberOfFaces(1); ++i)
    {
      VyrQelTopFace* face = domain->GetIemeFace(i);
      VyrQelTopShape* shape = nullptr;
      // The order of the tests is needed: the shape is read only after the lookup has succeeded
      // and given a shape.
      if (!face || FAILED(_FilletManager->GetShapeFromFace(face, shape)) || !shape || shape->GetNbFaces() != 1 ||
          shape->GetNbSides() != kSuitcaseSides)
        continue;
      VyrQelTopFillet* fillet = _FilletManager->GetFilletFromFace(face);
      if (!fillet)
        continue;
      VyrQelTopShape** shapes = nullptr;
      int count = 0;
      fillet->GetShapes(shapes, count);
      // The shape must be the first or the last of several. A fillet made of one shape has no
      // separate end piece, so it does not qualify.
      const bool atEnd = count > 1 && shapes && (shapes[0] == shape || shapes[count - 1] == shape);
      // Only the array of pointers is released, and with free; the shapes themselves are not
      // deleted and shape is still used below.
      std::free(shapes);
      if (!atEnd)
        continue;
      VyrQelListOfTopologicalObject internal;
      VyrQelListOfTopologicalObject boundary;
      shape->GetAllEdges(internal, boundary, 1);
      for (VyrQelTopologicalObject* edge : boundary)
        if (edge && !edge->IsActive())
          toActivate.Append(edge);
    }
  }
  ActivateEdges(_Modifier, toActivate,
                "VyrQelTopManagerAlgorithms::ActivateSuitcaseFacesEdgesInFilletExtremity: Activation of edge = %u\n");
  return S_OK;
}

// Adds to the caller's table without emptying it, so a caller who wants only these domains must
// pass an empty one.
HRESULT VyrQelTopManagerAlgorithms::GetAllBiTgtDomains(VyrQelHashPTab& domains)
{
  if (!_FeatureManager)
    return E_UNEXPECTED;
  for (VyrQelTopFeature* feature = _FeatureManager->GetFirstFeature(kBiTangentRibFillet); feature;
       feature = feature->GetNext())
    AddFacesDomains(this, feature, domains, nullptr);
  return S_OK;
}

// Works like GetAllBiTgtDomains on the tri-tangent fillets, and also collects their faces; neither
// table is emptied first.
HRESULT VyrQelTopManagerAlgorithms::GetAllTriTgtDomains(VyrQelHashPTab& domains, VyrQelHashPTab& faces)
{
  if (!_FeatureManager)
    return E_UNEXPECTED;
  for (VyrQelTopFeature* feature = _FeatureManager->GetFirstFeature(kTriTangentRibFillet); feature;
       feature = feature->GetNext())
    AddFacesDomains(this, feature, domains, &faces);
  return S_OK;
}

// Maps each fillet that has the edge on a requested side to StartOrEndSide or MainSide. A side of
// 1 asks for main sides, 2 for start and end sides, 3 for both. The map is emptied first, so a
// null edge, a side out of range or a missing fillet manager leaves it empty. The three options
// only narrow the answer.
void VyrQelTopManagerAlgorithms::IsInFilletSide(VyrQelTopEdge* edge, int side, VyrQelMapOfObject& fillets,
                                                unsigned char inRulesRangeOnly, unsigned char withoutEndVertices,
                                                unsigned char longMainSidesOnly)
{
  fillets.Reset();
  if (!edge)
    return;
  if (side < 1 || side > 3)
  {
    VYR_QEL_LOG_ERROR("\"invalid input parameter\"", E_FAIL);
    return;
  }
  if (!_FilletManager)
    return;
  const bool ends = side == 2 || side == 3;
  const bool mains = side == 1 || side == 3;

  // The fillets are reached through the faces connected to each use of the edge. A face met
  // through several uses is examined again, but Record keeps a single entry for its fillet.
  VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
  while (VyrQelTopEdgeUse* use = uses.Next())
  {
    VyrQelListOfTopologicalObject faces;
    use->GetConnectedFaces(faces, 0, 0);
    faces.RemoveDuplicate();
    for (VyrQelTopFace* object : VyrTyped<VyrQelTopFace>(faces))
    {
      VyrQelTopFillet* fillet = _FilletManager->GetFilletFromFace(object);
      if (!fillet)
        continue;
      // One end vertex, at the start or at the end, is enough to leave the fillet out.
      if (withoutEndVertices && (fillet->GetStartVertex() || fillet->GetEndVertex()))
        continue;
      if (inRulesRangeOnly && !fillet->IsInRulesRange())
        continue;
      if (ends && (Holds(fillet->GetStartSide(), edge) || Holds(fillet->GetEndSide(), edge)))
        Record(fillets, fillet, StartOrEndSide);
      if (!mains)
        continue;
      VyrQelTopWire* sides[2] = {nullptr, nullptr};
      int orientations[2] = {0, 0};
      if (FAILED(fillet->GetMainSides(sides, orientations)))
        continue;
      for (VyrQelTopWire* mainSide : sides)
      {
        if (!Holds(mainSide, edge))
          continue;
        if (longMainSidesOnly)
        {
          const VyrQelTopWire* start = fillet->GetStartSide();
          const VyrQelTopWire* end = fillet->GetEndSide();
          // The main side must exceed both end sides by the factor, equality excluded. With end
          // sides of 10 and 8 the thresholds are 15 and 12: a main side of 16 passes and one of 14
          // fails. The continue only moves on to the other main side, so the deletes below are
          // still reached.
          if (!start || !end || !(mainSide->GetLength() > kLongSideFactor * start->GetLength()) ||
              !(mainSide->GetLength() > kLongSideFactor * end->GetLength()))
            continue;
        }
        Record(fillets, fillet, MainSide);
      }
      // The two wires from GetMainSides are freed here on every pass that obtained them. Those
      // from GetStartSide and GetEndSide are only read and must not be deleted.
      delete sides[0];
      delete sides[1];
    }
  }
}

// ---- Degenerated domains -------------------------------------------------------------------------

HRESULT VyrQelTopManagerAlgorithms::RemoveDegeneratedDomains()
{
  VyrQelTopManager* manager = GetTopManager();
  if (!_Topology || !manager || !_Modifier)
    return E_UNEXPECTED;
  // Domains are collected during the walk and inactivated after it, so the chain followed by
  // GetNext is not changed while it is being read.
  std::vector<VyrQelTopDomain*> degenerated;
  for (VyrQelTopDomain* domain = manager->GetFirstDomain(); domain; domain = domain->GetNext())
  {
    if (!domain->IsActive())
      continue;
    VyrQelListOfTopologicalObject contours;
    domain->GetActiveContours(contours);
    // Only a domain with a single active contour is a candidate; one with a hole, for instance, is
    // left alone.
    if (contours.Size() != 1)
      continue;
    // An edge run twice cancels out: a contour that runs every edge twice encloses nothing.
    const auto* contour = static_cast<const VyrQelTopDomainContour*>(contours.GetFastAt(0));
    VyrQelListOfTopologicalObject once;
    for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
    {
      VyrQelTopEdge* edge = contour->GetEdgeAt(i);
      if (!edge)
        continue;
      // The list works as a toggle: RemoveValue answers S_OK when the edge was there, and
      // otherwise the edge is added. A contour a, b, b, a ends with an empty list, while a, b, a
      // leaves b and keeps the domain.
      if (once.RemoveValue(edge) != S_OK)
        once.Append(edge);
    }
    if (once.Size() != 0)
      continue;
    VyrQelTopSkin skin(this, 1);
    skin.AddFaces(domain->GetFaces());
    // A skin without boundary edges is a closed surface. A sphere cut along a seam also runs its
    // edge twice, yet it encloses a real area, so such a domain must stay active.
    if (skin.GetNbBoundaryEdges() != 0)
      degenerated.push_back(domain);
  }
  for (VyrQelTopDomain* domain : degenerated)
  {
    VyrQelTraceServices::_Print->TraPrint("VyrQelTopManagerAlgorithms::RemoveDegeneratedDomains: domain=%u \n",
                                          domain->GetTag());
    _Modifier->ModifyDomainActivity(domain, 0);
  }
  return S_OK;
}

// ---- Medial axis ---------------------------------------------------------------------------------

HRESULT VyrQelTopManagerAlgorithms::GetMedialAxis(VyrQelTopDomain* domain, VyrQelMedialSkeleton*& skeleton)
{
  // The output is cleared first, so every early failure below leaves the caller with a null
  // skeleton.
  skeleton = nullptr;
  if (!domain)
    return VYR_FAIL("no domain is given");
  // A parent of dimension Vertex marks a point standing alone in the domain. The contour arrays
  // built below carry only edges, so such a domain is refused.
  for (int i = 0; i < domain->GetNumberOfParents(); ++i)
    if (const VyrQelTopologicalObject* parent = domain->GetParentAt(i);
        parent && parent->GetDimension() == VyrQelTopologicalDimension::Vertex)
      return VYR_FAIL("the domain holds an isolated vertex");
  VyrQelTopManager* manager = GetTopManager();
  VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  VyrQelPath* supportPath =
      support && support->GetSupportDefinition() ? support->GetSupportDefinition()->GetSupport() : nullptr;
  if (!manager || !manager->GetMeshSpecs() || !supportPath)
    return VYR_FAIL("no topology manager, mesh specifications or support path");

  static const VyrSwitch facesOnly("VyrQelSCEMedialAxis");
  // An absent switch or value, or text that atoi cannot read as a number, gives 0, the mode that
  // sends the contours. With any other number the arrays below stay empty and the computation gets
  // the face paths with a contour count of zero.
  const int mode = facesOnly.IsOn() && facesOnly.Value() ? std::atoi(facesOnly.Value()) : 0;

  VyrQelListOfPath paths;
  VyrBody* body = nullptr;
  VyrQelPathServices::GetBody(supportPath, body);
  for (int i = 0; i < domain->GetNumberOfFaces(1); ++i)
  {
    VyrQelTopFace* face = domain->GetIemeFace(i);
    VyrFace* cadFace = face ? face->GetVyrFace() : nullptr;
    VyrBaseUnknown* access = nullptr;
    // A face without a CAD face or without access in the body is skipped, and the others still
    // give their paths.
    if (!cadFace || FAILED(VyrQelGeomToolsServices::GetBRepAccess(cadFace, body, access)) || !access)
      continue;
    if (VyrQelPath* path = VyrQelPathServices::BuildSubPath(supportPath, access))
    {
      paths.Append(path);
      // The path is released once the list has it, and the access object once the sub-path is
      // built; this method keeps no reference of its own to either.
      path->Release();
    }
    access->Release();
  }

  VyrQelListOfTopologicalObject contours;
  domain->GetActiveContours(contours);
  // This is required in every mode, even when the contours are not sent.
  if (contours.Size() == 0)
    return VYR_FAIL("the domain has no active contour");

  // These are flat parallel arrays: the first two have one entry per contour, the next four data
  // sets but the coordinates one per component, and coordinates three values per point. One
  // contour of four edges with five points each gives 20, then 4, then 5, 5, 5, 5, and 60
  // coordinates.
  std::vector<int> pointsPerContour;
  std::vector<int> componentsPerContour;
  std::vector<int> pointsPerComponent;
  std::vector<int> orientations;
  std::vector<const void*> edges;
  std::vector<const void*> vertices;
  std::vector<double> coordinates;
  if (mode == 0)
    for (VyrQelTopDomainContour* contour : VyrTyped<VyrQelTopDomainContour>(contours))
    {
      if (!contour || contour->GetDimension() != VyrQelTopologicalDimension::DomainContour)
        continue;
      int contourPoints = 0;
      int components = 0;
      for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
      {
        VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
        VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
        VyrQelTessCurve* curve = edge && edge->IsActive() ? edge->GetCurveOnSupport() : nullptr;
        VyrQelTopVertex* start = nullptr;
        VyrQelTopVertex* end = nullptr;
        if (use)
          use->GetCurrentVertices(start, end);
        // A component that is inactive or lacks a curve or an end is skipped before anything is
        // stored, so the arrays stay aligned and the counts cover only what was sent.
        if (!curve || !start || !end)
          continue;
        double* xyz = nullptr;
        const int count = curve->GetCompactedCoordinates(xyz, nullptr);
        const bool positive = use->IsPositive() != 0;
        for (int k = 0; k < count; ++k)
        {
          // Points are stored in the direction in which the contour runs the edge. For a reversed
          // use with five points, k = 0 reads point 4 and k = 4 reads point 0.
          const int p = positive ? k : count - 1 - k;
          coordinates.insert(coordinates.end(), xyz + 3 * p, xyz + 3 * p + 3);
        }
        // The coordinates come back in an array that this method must free, after the copy above
        // has been made.
        delete[] xyz;
        edges.push_back(edge);
        vertices.push_back(start);
        orientations.push_back(positive ? 1 : -1);
        pointsPerComponent.push_back(count);
        contourPoints += count;
        ++components;
      }
      pointsPerContour.push_back(contourPoints);
      componentsPerContour.push_back(components);
    }

  // The computation receives pointers into the local vectors and the address of paths. These must
  // stay alive and unchanged until Compute has returned, since growing a vector could move its
  // data.
  VyrQelMedialAxisComputation computation(&paths, static_cast<int>(pointsPerContour.size()), pointsPerContour.data(),
                                          coordinates.data(), 0.0);
  // The boundary data and the simplification setting are given before Compute, which uses the
  // state prepared so far.
  computation.AddBoundaryData(componentsPerContour.data(), pointsPerComponent.data(), orientations.data(),
                              edges.data(), vertices.data());
  computation.SetSimplification(1, kMedialAngle);
  computation.Compute(skeleton);
  // Success is judged by the skeleton itself: a null pointer after Compute gives E_FAIL.
  return skeleton ? S_OK : E_FAIL;
}
