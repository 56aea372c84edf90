// The topology edits of the fillet removal: the computed curves become active edges, the strips'
// sides are inactivated, the cross sides trimmed and the side vertices inactivated.
#include "VyrQelTopFilletRemoval.h"

#include "VyrQel2DPointOnSupport.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFilletRemovalRecords.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopShape.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"
#include "VyrUnicodeString.h"

#include <cfloat>
#include <string>

namespace
{
using namespace VyrQelTopFilletRemovalTools;

constexpr double kEdgeCreationRatio = 1.1;  // of the vertex tolerance

enum Mask : int
{
  // TrimCrossSides asks with this wider mask because it has to see inactive edges as well as
  // active ones.
  kCurrent = 0x2,
  kCurrentActive = 0x3,
};

enum TopologicalFlag : int
{
  kFlagActivated = 0x10,
  kFlagInactivated = 0x20,
};

const char* const kMiddleFailed = "VyrQelTopFilletRemoval::ModifyTopology (middle edges): Geometric modification "
                                  "between vtDeb=%u and vtFin=%u FAILED (no edge middle created), meshPart=%s\n";
const char* const kMiddleActivated = "VyrQelTopFilletRemoval::ModifyTopology (middle edges): Geometric modification "
                                     "between vtDeb=%u and vtFin=%u by edge=%u activation, meshPart=%s\n";
const char* const kSecondaryFailed =
    "VyrQelTopFilletRemoval::ModifyTopology (secondary edges): Geometric modification between vtDeb=%u and "
    "vtFin=%u FAILED (no edge middle created), meshPart=%s\n";
const char* const kSecondaryActivated =
    "VyrQelTopFilletRemoval::ModifyTopology (secondary edges): Geometric modification between vtDeb=%u and "
    "vtFin=%u by edge=%u activation, meshPart=%s\n";

// Does nothing when no trace output is set.
void Trace(const char* format, unsigned first, unsigned second, const std::string& part)
{
  if (VyrTrace* print = VyrQelTraceServices::_Print)
    print->TraPrint(format, first, second, part.c_str());
}

void Trace(const char* format, unsigned first, unsigned second, unsigned edge, const std::string& part)
{
  if (VyrTrace* print = VyrQelTraceServices::_Print)
    print->TraPrint(format, first, second, edge, part.c_str());
}

// What every edit of the topology needs, checked once.
struct EditContext
{
  // Borrowed from the manager algorithms; the context does not own it.
  VyrQelTopModifier* modifier = nullptr;
  std::string partName;
  double vertexTolerance = 0.0;
  double creationTolerance = 0.0;
  double curveTolerance = 0.0;
};

// Gives 0 for null, so a failed edit can still be traced when a vertex is missing.
unsigned TagOf(const VyrQelTopologicalObject* object) { return object ? object->GetTag() : 0u; }

// Checks the objects the edits depend on and derives the tolerances from the mesh size. A size of
// 10 gives 0.05 for vertices, 1.1 * 0.05 = 0.055 for creating edges and 0.5 for comparing curves.
HRESULT MakeContext(VyrQelTopManagerAlgorithms* algorithms, EditContext& context)
{
  if (!algorithms)
    return VYR_FAIL("fillet removal edits without manager algorithms");
  VyrQelTopManager* manager = algorithms->GetTopManager();
  if (!manager || !manager->GetMeshPart() || !algorithms->GetModifier() || !manager->GetMeshSpecs())
    return E_UNEXPECTED;
  context.modifier = algorithms->GetModifier();
  context.partName =
      VyrQelTraceServices::BuildNLSName(reinterpret_cast<VyrBaseUnknown*>(manager->GetMeshPart())).ConvertToChar();
  double size = 0.0;
  double minimum = 0.0;
  double maximum = 0.0;
  manager->GetMeshSpecs()->GetMeshSizes(size, minimum, maximum);
  context.vertexTolerance = 0.005 * size;
  context.creationTolerance = kEdgeCreationRatio * context.vertexTolerance;
  context.curveTolerance = 0.05 * size;
  return S_OK;
}

VyrQelListOfTopologicalObject CurrentEdgesOf(const VyrQelTopWire* wire, int mask)
{
  VyrQelListOfTopologicalObject edges;
  wire->GetCurrentEdges(mask, &edges);
  return edges;
}
}  // namespace

// Flattens the curve to x, y, z triples, the layout that both edge creation and the comparison in
// FindEdgeBetween take.
HRESULT VyrQelTopFilletRemoval::GetCurveCoordinates(VyrQelTessCurve* curve, VyrRawColldouble& points)
{
  points.RemoveAll();
  if (!curve)
    return E_INVALIDARG;
  const int count = curve->GetNumberOfPoints();
  points.Reserve(3 * count);
  for (int i = 0; i < count; ++i)
  {
    double xyz[3] = {0.0, 0.0, 0.0};
    curve->GetCoordinatesAt(i, xyz);
    for (double c : xyz)
      points.Append(c);
  }
  return S_OK;
}

// Turns a stored position into a vertex, which may change the topology: a position without a
// vertex is realised by cutting its edge. The vertex can still be null after S_OK, so callers test
// the pointer and not the result code.
HRESULT VyrQelTopFilletRemoval::GetVertexAtPosition(VyrQelTopPositionOnEdge* position, VyrQelTopModifier* modifier,
                                                    double tolerance, VyrQelTopVertex*& vertex)
{
  vertex = nullptr;
  if (!position || !modifier)
    return E_INVALIDARG;
  if (position->GetVertex())
  {
    // The vertex was noted before the edits began, so its current counterpart is used.
    vertex = position->GetVertex()->GetCurrentVertex();
    return S_OK;
  }
  const VyrQelTopEdge* edge = position->GetEdge();
  const double abscissa = position->GetAbscissa();
  if (!edge || abscissa < 0.0 || abscissa > edge->GetLengthOnTess())
    return S_FALSE;
  VyrQelTopEdge* current = nullptr;
  double currentAbscissa = -1.0;
  // Earlier cuts may have replaced the edge, so the stored abscissa is carried over to the edge
  // that is current now. The cut takes a ratio: abscissa 3 on a current edge of length 6 is passed
  // as 0.5. The length test below protects that division.
  edge->GetCurrentAbsc(abscissa, current, currentAbscissa);
  const double length = current ? current->GetLengthOnTess() : 0.0;
  if (!current || length <= 0.0)
    return S_FALSE;
  VyrQelTopEdge* first = nullptr;
  VyrQelTopEdge* second = nullptr;
  int kind = 0;
  modifier->CutEdgeOrBetter(current, currentAbscissa / length, tolerance, vertex, first, second, kind);
  return S_OK;
}

// Looks for an edge that already follows the wanted curve. A null edge with S_OK means that there
// is none to reuse.
HRESULT VyrQelTopFilletRemoval::FindEdgeBetween(VyrQelTopVertex* first, VyrQelTopVertex* second,
                                                VyrRawColldouble& points, double tolerance, VyrQelTopEdge*& edge)
{
  edge = nullptr;
  if (!first || !second)
    return E_INVALIDARG;
  VyrQelListOfTopologicalObject common;
  first->GetCommonObjects(second, VyrQelTopologicalDimension::Edge, common, 2, nullptr);
  // With several common edges none is chosen, and the caller goes on to create a new one, just as
  // when there is no common edge.
  if (common.Size() != 1)
    return S_OK;
  auto* candidate = static_cast<VyrQelTopEdge*>(common.GetAt(0));
  if (!candidate || !candidate->GetCurveOnSupport() || points.Size() < 3)
    return S_OK;
  // A temporary curve made only for the comparison, from a third as many points as there are
  // coordinates. It is released whether or not the curves match.
  auto* curve = new VyrQelTessCurve(points.Size() / 3, points.Data(), 1, nullptr);
  if (candidate->GetCurveOnSupport()->IsEqual(curve, tolerance))
    edge = candidate;
  curve->Release();
  return S_OK;
}

// Has three outcomes: a new edge is made, a matching inactive edge is activated, or a matching
// active edge is left alone. In the last case nothing is appended to created, so an empty list
// does not by itself mean failure.
HRESULT VyrQelTopFilletRemoval::CreateEdgeAlong(VyrQelTopVertex* start, VyrQelTopVertex* end, VyrQelTessCurve* curve,
                                                bool secondary, VyrQelListOfTopologicalObject& created)
{
  EditContext context;
  VYR_TRY(MakeContext(_Algorithms, context));
  VyrRawColldouble points;
  GetCurveCoordinates(curve, points);
  VyrQelTopEdge* existing = nullptr;
  FindEdgeBetween(start, end, points, context.curveTolerance, existing);
  if (!existing)
  {
    context.modifier->CreateEdgesFromVertices(start, end, nullptr, points, context.creationTolerance, created,
                                              nullptr);
    if (created.Size() == 0)
      Trace(secondary ? kSecondaryFailed : kMiddleFailed, TagOf(start), TagOf(end), context.partName);
    return S_OK;
  }
  if (existing->IsActive())
    return S_OK;
  context.modifier->ActivateEdge(existing, 0);
  // Only a reused middle edge is reported with this flag; a reused secondary edge is activated
  // without it.
  if (!secondary)
    context.modifier->StreamTopologicalFlag(existing, kFlagActivated, 0);
  created.Append(existing);
  Trace(secondary ? kSecondaryActivated : kMiddleActivated, TagOf(start), TagOf(end), TagOf(existing),
        context.partName);
  return S_OK;
}

// Applies the computed curves to the topology, and the order of the steps matters. The middle
// edges come first because trimming needs their end vertices and the secondary edges start on
// them. The individual results are ignored, so S_OK does not mean that every edit succeeded.
HRESULT VyrQelTopFilletRemoval::ModifyTopology()
{
  if (_Shapes.IsEmpty())
    return S_FALSE;
  ModifyTopologyMiddleEdges();
  InactivateSideWires();
  VyrQelTopModifier* modifier = _Algorithms ? _Algorithms->GetModifier() : nullptr;
  if (modifier)
    for (VyrQelTopEdge* boundaryEdge : VyrTyped<VyrQelTopEdge>(_BoundaryEdges))
    {
      // Boundary edges whose first slot is a cross side are activated again. This follows
      // InactivateSideWires, which would otherwise undo it for edges of recorded sides.
      const SideEdgeRecord* record = SideEdgeOf(boundaryEdge);
      if (!record || !record->slots[0].shape || !record->slots[0].side || record->slots[0].kind != CrossSide)
        continue;
      VyrQelListOfTopologicalObject current;
      boundaryEdge->GetCurrentEdges(kCurrent, current, nullptr);
      for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(current))
        modifier->ActivateEdge(edge, 0);
    }
  TrimCrossSides();
  ModifyTopologySecondaryEdges();
  // Left to the end because the secondary edges look up vertices and cut edges along the sides
  // until then.
  if (modifier)
    for (const void* item : _SideVertices)
    {
      VyrQelTopEdgeWire* wire = nullptr;
      modifier->InactivateVertex(static_cast<VyrQelTopVertex*>(const_cast<void*>(item)), wire, 1, nullptr);
    }
  return S_OK;
}

// Makes the middle curve of each strip into edges and lists them in the record. TrimCrossSides and
// ModifyTopologySecondaryEdges both work from that list.
HRESULT VyrQelTopFilletRemoval::ModifyTopologyMiddleEdges()
{
  if (_Shapes.IsEmpty())
    return S_FALSE;
  EditContext context;
  VYR_TRY(MakeContext(_Algorithms, context));
  for (const VyrQelTopShape* item : VyrTyped<const VyrQelTopShape>(_Shapes))
  {
    ShapeRecord* record = RecordOf(item);
    if (!record || !record->positions[0] || !record->positions[1] || !record->middle)
      continue;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    // The first call may cut an edge that the second position also refers to. That is fine,
    // because each call translates its position to the current edge.
    GetVertexAtPosition(record->positions[0], context.modifier, context.vertexTolerance, start);
    GetVertexAtPosition(record->positions[1], context.modifier, context.vertexTolerance, end);
    if (!start || !end)
      continue;
    VyrQelListOfTopologicalObject created;
    CreateEdgeAlong(start, end, record->middle, false, created);
    for (VyrQelTopologicalObject* edge : created)
      record->createdEdges.Append(edge);
  }
  return S_OK;
}

// Goes through the records and not the shapes, so it covers the sides noted for strips and for
// corners alike.
HRESULT VyrQelTopFilletRemoval::InactivateSideWires()
{
  if (_Shapes.IsEmpty())
    return S_FALSE;
  if (!_Algorithms)
    return VYR_FAIL("side wires without manager algorithms");
  VyrQelTopModifier* modifier = _Algorithms->GetModifier();
  if (!modifier)
    return E_UNEXPECTED;
  for (const std::unique_ptr<ShapeRecord>& record : _OwnedShapeRecords)
    for (int i = 0; i < record->sideCount; ++i)
    {
      VyrQelTopWire* side = record->sides[i];
      VyrQelTopVertex* ends[2] = {nullptr, nullptr};
      side->GetCurrentVertices(ends[0], ends[1]);
      // End vertices without the External status are activated while the edges of the side have
      // not yet been inactivated.
      for (VyrQelTopVertex* vertex : ends)
        if (vertex && !(vertex->GetStatus() & static_cast<int>(VyrQelTopStatus::External)))
        {
          VyrQelTopEdge* first = nullptr;
          VyrQelTopEdge* second = nullptr;
          modifier->ActivateVertex(vertex, first, second);
        }
      // Read after the vertices have been activated, since that step hands back edges and may
      // alter what is current. The list is a separate copy, so inactivating edges does not disturb
      // the loop over it.
      const VyrQelListOfTopologicalObject edges = CurrentEdgesOf(side, kCurrentActive);
      for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
      {
        VyrQelTopDomain* domain = nullptr;
        modifier->InactivateEdge(edge, domain, 0, 1, nullptr);
        modifier->StreamTopologicalFlag(edge, kFlagInactivated, 0);
      }
    }
  return S_OK;
}

// Removes or restores the parts of a strip's cross sides that dangle once the middle edge is in
// place, working inwards from the loose ends until it meets a vertex that is not loose.
HRESULT VyrQelTopFilletRemoval::TrimCrossSides()
{
  if (_Shapes.IsEmpty())
    return S_FALSE;
  if (!_Algorithms)
    return VYR_FAIL("cross sides without manager algorithms");
  VyrQelTopModifier* modifier = _Algorithms->GetModifier();
  if (!modifier)
    return E_UNEXPECTED;
  for (const void* item : _Shapes)
  {
    auto* shape = static_cast<VyrQelTopShape*>(const_cast<void*>(item));
    const ShapeRecord* record = RecordOf(shape);
    const std::vector<VyrQelTopWire*> sides = SidesOf(shape);
    if (!record || !record->middle || (sides.size() != 3 && sides.size() != 4))
      continue;
    // Holds the ends of the strip's middle edges, where trimming has to stop. The secondary edges
    // have not been created yet, so their vertices are not among them.
    VyrQelHashPTab kept;
    for (VyrQelTopEdge* createdEdge : VyrTyped<VyrQelTopEdge>(record->createdEdges))
    {
      VyrQelTopVertex* first = nullptr;
      VyrQelTopVertex* last = nullptr;
      createdEdge->GetCurrentVertices(first, last);
      kept.FindOrAdd(first);
      kept.FindOrAdd(last);
    }
    // A loose vertex has degree 1 and is no end of a middle edge. Null is not loose, so a missing
    // end never starts a trim.
    auto isLoose = [&](const VyrQelTopVertex* vertex) {
      return vertex && vertex->GetDegree(0) == 1 && !kept.IsIn(vertex);
    };
    for (VyrQelTopWire* side : SpecialSidesOf(shape))
    {
      if (!side)
        continue;
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      side->GetCurrentVertices(start, end);
      if (!isLoose(start) && !isLoose(end))
        continue;
      const VyrQelListOfTopologicalObject edges = CurrentEdgesOf(side, kCurrent);
      int active = 0;
      for (VyrQelTopologicalObject* edge : edges)
        active += edge->IsActive() ? 1 : 0;
      // The starting state sets the direction. For a side of three edges, three active ones mean
      // that loose edges are inactivated, none active means that they are activated, and one or
      // two leave the side untouched. An empty side gets no passes at all.
      const bool inactivate = active == edges.Size();
      if (!inactivate && active != 0)
        continue;  // partly active: left as it is
      // Each pass takes off the dangling ends; a side of n edges needs at most n passes.
      for (int pass = 0; pass < edges.Size(); ++pass)
      {
        bool changed = false;
        for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
        {
          // Passes over edges already switched, whose state no longer matches the one the side
          // started with.
          if ((edge->IsActive() != 0) != inactivate)
            continue;
          VyrQelTopVertex* first = nullptr;
          VyrQelTopVertex* last = nullptr;
          edge->GetCurrentVertices(first, last);
          if (!isLoose(first) && !isLoose(last))
            continue;
          if (inactivate)
          {
            VyrQelTopDomain* domain = nullptr;
            modifier->InactivateEdge(edge, domain, 0, 1, nullptr);
          }
          else
            modifier->ActivateEdge(edge, 0);
          changed = true;
        }
        if (!changed)
          break;
      }
    }
  }
  return S_OK;
}

// Creates the connecting edges of strips and corners from the stored curves. The number of stored
// positions, curves and coordinates tells which layout a record holds; a record that fits none of
// them is skipped.
HRESULT VyrQelTopFilletRemoval::ModifyTopologySecondaryEdges()
{
  if (_Shapes.IsEmpty())
    return S_FALSE;
  EditContext context;
  VYR_TRY(MakeContext(_Algorithms, context));
  if (!_FirstPoint || !_SecondPoint)
    return VYR_FAIL("secondary edges without work points");
  for (const void* item : _Shapes)
  {
    auto* shape = static_cast<VyrQelTopShape*>(const_cast<void*>(item));
    ShapeRecord* record = RecordOf(shape);
    if (!record)
      continue;
    // The same test that ComputeCornerCurve applies: three sides and no cross side.
    const bool corner = shape->GetNbSides() == 3 && SpecialSidesOf(shape).empty();
    const int positions = record->connectionPositions.Size();
    const int curves = record->connectionCurves.Size();
    const int coordinates = record->connectionPoints.Size();
    std::vector<VyrQelTopVertex*> starts;
    std::vector<VyrQelTopVertex*> ends;
    std::vector<VyrQelTessCurve*> paths;
    // These arrays count from 1, unlike the lists of topological objects, which are read from 0.
    // The helpers take a zero-based k.
    auto positionAt = [&](int k) { return static_cast<VyrQelTopPositionOnEdge*>(record->connectionPositions.GetAt(k + 1)); };
    auto curveAt = [&](int k) { return static_cast<VyrQelTessCurve*>(record->connectionCurves.GetAt(k + 1)); };
    if (corner && positions == 3 && curves == 3 && coordinates == 3)
    {
      // Placing the point on the support gives the face that owns it, and from that the domain in
      // which the centre vertex is made. Without an active domain the centre stays null and none
      // of the branches is created.
      PutPoint(_FirstPoint.get(), record->connectionPoints.Data());
      auto* face = static_cast<VyrQelTopFace*>(_FirstPoint->GetOwner());
      VyrQelTopDomain* domain = face ? face->GetDomainNew(_FirstPoint.get()) : nullptr;
      VyrQelTopVertex* centre = nullptr;
      if (domain && domain->IsActive())
      {
        VyrQelTopDomain* made = nullptr;
        context.modifier->CreateVertexOnFace(domain, record->connectionPoints.Data(), centre, made);
      }
      for (int k = 0; centre && k < 3; ++k)
      {
        VyrQelTopVertex* branch = nullptr;
        GetVertexAtPosition(positionAt(k), context.modifier, context.vertexTolerance, branch);
        // A branch that cannot be resolved is left out alone; the other two are still made.
        if (branch && curveAt(k))
        {
          starts.push_back(centre);
          ends.push_back(branch);
          paths.push_back(curveAt(k));
        }
      }
    }
    else if (corner && positions == 2 && curves == 1)
    {
      VyrQelTopVertex* first = nullptr;
      VyrQelTopVertex* second = nullptr;
      GetVertexAtPosition(positionAt(0), context.modifier, context.vertexTolerance, first);
      GetVertexAtPosition(positionAt(1), context.modifier, context.vertexTolerance, second);
      // Null vertices may be stored here. They keep the three lists equally long and are filtered
      // out just before the edges are created.
      starts.push_back(first);
      ends.push_back(second);
      paths.push_back(curveAt(0));
    }
    else if (!corner && positions > 0 && curves == positions && coordinates == 3 * positions)
      for (int k = 0; k < positions; ++k)
      {
        // Foot of connection k on the middle curve; for k = 2 it starts at coordinate 6.
        const double* point = record->connectionPoints.Data() + 3 * k;
        VyrQelTopEdge* nearestEdge = nullptr;
        double nearestAbscissa = 0.0;
        double best = DBL_MAX;
        // The middle curve may have become several edges, so the one closest to the foot is
        // picked. Edges without a curve on the support cannot be compared and are passed over.
        for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(record->createdEdges))
        {
          if (!edge->GetCurveOnSupport())
            continue;
          double closest[3] = {0.0, 0.0, 0.0};
          double s = 0.0;
          double d = DBL_MAX;
          edge->GetCurveOnSupport()->ClosestPoint(point, closest, s, d);
          if (d < best)
          {
            best = d;
            nearestEdge = edge;
            nearestAbscissa = s;
          }
        }
        VyrQelTopVertex* start = nullptr;
        if (nearestEdge)
        {
          // An earlier connection may already have cut this edge. The lookup translates the
          // abscissa to the current piece, so the stored middle edges can still be used.
          VyrQelTopPositionOnEdge onMiddle(nearestEdge, nearestAbscissa, nullptr);
          GetVertexAtPosition(&onMiddle, context.modifier, context.vertexTolerance, start);
        }
        VyrQelTopVertex* end = nullptr;
        GetVertexAtPosition(positionAt(k), context.modifier, context.vertexTolerance, end);
        starts.push_back(start);
        ends.push_back(end);
        paths.push_back(curveAt(k));
      }
    if (starts.empty() || starts.size() != ends.size() || starts.size() != paths.size())
      continue;
    // Creation waits until all vertices of the shape are known. The new edges go into
    // createdEdges, and adding them earlier would make them candidates in the search for the
    // nearest middle edge.
    for (std::size_t k = 0; k < starts.size(); ++k)
    {
      if (!starts[k] || !ends[k] || !paths[k])
        continue;
      VyrQelListOfTopologicalObject created;
      CreateEdgeAlong(starts[k], ends[k], paths[k], true, created);
      for (VyrQelTopologicalObject* edge : created)
        record->createdEdges.Append(edge);
    }
  }
  return S_OK;
}
