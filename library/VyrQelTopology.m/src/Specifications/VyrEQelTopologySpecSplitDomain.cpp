/*
 * Splits a domain by joining two ends, each given as a vertex or as a relative position on an
 * edge, and can afterwards find the joining edges again. Apply works in two phases: the
 * preparation turns the ends into vertices, cutting edges where needed, and the second phase
 * creates the joining edge or the orthogonal split. SplitEnds carries the state between them, so
 * that a failed split can take back the vertices it made and a successful one can inactivate those
 * left over on closed edges. GetTopologicalObjects locates the ends again without cutting and
 * picks the edge between them.
 */
#include "VyrEQelTopologySpecSplitDomain.h"

#include "VyrFillDictionary.h"
#include "VyrIQelGeometryLink.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelTopology.h"
#include "VyrIQelTopologyEdit.h"
#include "VyrQelError.h"
#include "VyrQelListOfPath.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopSpecificationTools.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"

#include <limits>

VYR_DEFINE_EXTENSION(VyrEQelTopologySpecSplitDomain, VyrQelExtITopologySpecification, "VyrQelSplitDomainLocalSpec");
VYR_REGISTER_BOA(VyrIQelTopologySpecification, VyrEQelTopologySpecSplitDomain);

namespace
{
constexpr const char* kErrorCatalog = "VyrQelTopologyErrors";
constexpr int kEditSeverity = 2;
constexpr int kOrthogonalSplit = 2;
constexpr int kDesignatedVertex = 3;  // the state of an end that was not cut
constexpr double kShortestPiece = 2.220446049250313e-16;
constexpr double kOrthogonalToleranceRatio = 1e-05;  // of the scale factor

// Both bounds are allowed. The -1.0 that callers start from fails the test, so a position left
// unset is refused like one out of range, and NaN fails as well.
bool IsRelativePosition(double x) { return x >= 0.0 && x <= 1.0; }

// The one object that a geometry link designates for the specification, or null. An edge that a cut
// has split (the split's own, or an earlier edit's) is listed as its current pieces: they stand for it.
VyrQelTopologicalObject* SingleObject(VyrIQelGeometryLink* link, VyrIQelLocalSpecification* local,
                                      VyrIQelTopology* topology)
{
  VyrQelListOfTopologicalObject objects;
  if (FAILED(VyrQelTopSpecificationTools::GetLinkedObjects(link, local, objects)) || objects.Size() == 0)
    return nullptr;
  if (objects.Size() > 1)
    return VyrQelTopSpecificationTools::EdgeOfPieces(link, topology, objects);
  return objects.GetAt(0);
}

// The one object that the first path of "SecondSupport" designates, or null (E_FAIL); a failing read
// is returned.
HRESULT SecondObject(VyrIQelLocalSpecification* local, VyrIQelTopology* topology, VyrQelTopologicalObject*& object)
{
  object = nullptr;
  VyrQelListOfPath paths;
  VYR_TRY(local->GetSupports("SecondSupport", paths));
  VyrQelPath* first = paths.Size() > 0 ? paths[1] : nullptr;
  VyrBaseUnknown* leaf = first ? first->GetLastObject() : nullptr;
  const VyrIQelGeometryLink_var link(leaf);
  if (!link)
    return E_FAIL;
  object = SingleObject(link, local, topology);
  return object ? S_OK : E_FAIL;
}

// A closed edge whose only vertex has degree 2 leaves that vertex to be inactivated after the split.
void AddClosingVertex(const VyrQelTopEdge* edge, VyrQelListOfTopologicalObject& closing)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  // The same vertex at both ends means that the edge is closed. At any degree other than 2 the
  // vertex is not collected and so stays active.
  if (start && start == end && start->GetDegree(0) == 2)
    closing.Append(start);
}

// The relative position x of the edge moved onto its current piece (an external edge is its own piece).
VyrQelTopEdge* CurrentPiece(VyrQelTopEdge* edge, double& x, VyrQelListOfTopologicalObject& closing)
{
  // On an external edge x keeps its value and no closing vertex is collected here.
  if (edge->IsExternal())
    return edge;
  VyrQelTopEdge* current = nullptr;
  double abscissa = -1.0;
  // For x = 0.75 on an edge of length 40, the abscissa looked up is 30. If the current piece has
  // length 20 and holds that point at abscissa 10, x becomes 0.5. Callers must therefore multiply
  // x by the length of the returned piece, not by that of the edge they passed in.
  edge->GetCurrentAbsc(x * edge->GetLengthOnTess(), current, abscissa);
  if (!current)
    return nullptr;
  const double length = current->GetLengthOnTess();
  // A piece of practically no length would make this a division by zero; its start stands for the
  // whole piece instead.
  x = length < kShortestPiece ? 0.0 : abscissa / length;
  AddClosingVertex(current, closing);
  return current;
}

// The second end's point at its relative position "x2" on the edge, on the current piece that holds it.
HRESULT PlaceSecondEnd(VyrIQelLocalSpecification* local, VyrQelTopEdge* edge,
                       VyrQelListOfTopologicalObject& closing, VyrQelTopEdge*& piece, double point[3])
{
  piece = nullptr;
  double x = -1.0;
  if (FAILED(local->GetAttribute("x2", x)) || !IsRelativePosition(x))
    return VYR_FAIL("the split's second abscissa is missing or not relative");
  piece = CurrentPiece(edge, x, closing);
  if (!piece || !VyrQelTopSpecificationTools::PointAt(piece, x * piece->GetLengthOnTess(), point))
    return VYR_FAIL("no point of the second edge lies at the split's abscissa");
  return S_OK;
}

// What the preparation leaves for the split.
struct SplitEnds
{
  VyrQelTopVertex* firstVertex = nullptr;
  VyrQelTopologicalObject* second = nullptr;  // a vertex, or the edge of an orthogonal split
  int firstState = 0;
  int secondState = 0;
  double point[3] = {0.0, 0.0, 0.0};
  VyrQelListOfTopologicalObject closing{1};
};

HRESULT CutAt(VyrIQelTopologyEdit* edit, VyrQelTopEdge* edge, const double point[3], VyrQelTopVertex*& vertex,
              VyrQelTopEdge*& first, VyrQelTopEdge*& second, int& state)
{
  vertex = nullptr;
  first = second = nullptr;
  state = 0;
  const HRESULT cut = edit->CutEdge(edge, point, 0.0, vertex, first, second, state);
  // A cut that reports success but yields no vertex counts as a failure, so callers can use the
  // vertex without a test of their own. The state is handed back in either case.
  return FAILED(cut) || !vertex ? E_FAIL : S_OK;
}

HRESULT PrepareSplit(VyrIQelTopologyEdit* edit, VyrIQelTopology* topology, VyrIQelLocalSpecification* local,
                     VyrIQelGeometryLink* firstLink, bool orthogonal, SplitEnds& ends)
{
  VyrQelTopologicalObject* firstObject = SingleObject(firstLink, local, topology);
  if (!firstObject)
    return VYR_FAIL("the split's first link names no single object");
  VyrQelTopologicalObject* secondObject = nullptr;
  VYR_TRY(SecondObject(local, topology, secondObject));
  const bool firstIsVertex = firstObject->GetDimension() == VyrQelTopologicalDimension::Vertex;
  const bool secondIsVertex = secondObject->GetDimension() == VyrQelTopologicalDimension::Vertex;
  // Tested before any cut, so this refusal leaves the topology as it was and there is nothing to
  // take back.
  if (orthogonal && firstIsVertex && secondIsVertex)
  {
    VyrQelError::ReportError("TopologyERR_0066", kErrorCatalog, edit, kEditSeverity);
    return VYR_FAIL("an orthogonal split cannot run between two vertices");
  }
  auto* firstEdge = dynamic_cast<VyrQelTopEdge*>(firstObject);
  auto* secondEdge = dynamic_cast<VyrQelTopEdge*>(secondObject);
  if (firstEdge)
    AddClosingVertex(firstEdge, ends.closing);
  // The comparison keeps the closing vertex of a shared edge from being collected a second time
  // here.
  if (secondEdge && secondEdge != firstEdge)
    AddClosingVertex(secondEdge, ends.closing);

  // Both ends on one edge: the first cut may replace that edge by its pieces (a wire gives way to
  // them and keeps neither its length nor its curve), so the second end is placed on it beforehand.
  const bool oneEdge = secondEdge && secondEdge == firstEdge;
  VyrQelTopEdge* secondPiece = nullptr;
  if (oneEdge)
    VYR_TRY(PlaceSecondEnd(local, secondEdge, ends.closing, secondPiece, ends.point));

  VyrQelTopEdge* firstHalves[2] = {nullptr, nullptr};
  if (firstIsVertex)
  {
    ends.firstVertex = static_cast<VyrQelTopVertex*>(firstObject);
    ends.firstState = kDesignatedVertex;
  }
  else if (firstEdge)
  {
    double x1 = -1.0;
    if (FAILED(local->GetAttribute("x1", x1)) || !IsRelativePosition(x1))
      return VYR_FAIL("the split's first abscissa is missing or not relative");
    VyrQelTopEdge* piece = CurrentPiece(firstEdge, x1, ends.closing);
    double point[3];
    if (!piece || !VyrQelTopSpecificationTools::PointAt(piece, x1 * piece->GetLengthOnTess(), point))
      return VYR_FAIL("no point of the first edge lies at the split's abscissa");
    // From here on the topology may have changed. The new vertex and its state go straight into
    // ends, because a later failure in this function relies on Apply to undo the cut.
    VYR_TRY(CutAt(edit, piece, point, ends.firstVertex, firstHalves[0], firstHalves[1], ends.firstState));
  }
  else
    return VYR_FAIL("the split's first object is neither a vertex nor an edge");

  if (secondIsVertex)
  {
    ends.second = secondObject;
    ends.secondState = kDesignatedVertex;
    return S_OK;
  }
  if (!secondEdge)
    return VYR_FAIL("the split's second object is neither a vertex nor an edge");
  // When both ends share an edge, the piece found beforehand is only a starting value: the first
  // cut may have replaced it, and the search below puts one of the halves in its place. With two
  // different edges the second end has not been placed yet, and that happens now.
  VyrQelTopEdge* piece = secondPiece;
  if (!oneEdge)
    VYR_TRY(PlaceSecondEnd(local, secondEdge, ends.closing, piece, ends.point));
  if (oneEdge)
  {
    // Both ends on one edge: the second lies on whichever half of the first cut is nearer.
    if (!ends.firstVertex)
      return VYR_FAIL("the cut of the split's edge made no vertex");
    VyrQelTopEdge* nearest = nullptr;
    double best = std::numeric_limits<double>::max();
    double closest[3] = {0.0, 0.0, 0.0};
    for (VyrQelTopEdge* half : firstHalves)
    {
      // A half that is null or has no curve cannot hold the second end and is left out of the
      // comparison.
      const VyrQelTessCurve* curve = half ? half->GetCurveOnSupport() : nullptr;
      if (!curve)
        continue;
      double foot[3];
      double abscissa = 0.0;
      double distance = 0.0;
      curve->ClosestPoint(ends.point, foot, abscissa, distance);
      // Take a straight edge of length 10, cut at 3, with the second end at 8. The first half is 5
      // away from that point and the second half 0, so the second half is chosen. At equal
      // distances the first half wins, because the comparison is strict.
      if (distance < best)
      {
        best = distance;
        nearest = half;
        closest[0] = foot[0];
        closest[1] = foot[1];
        closest[2] = foot[2];
      }
    }
    if (!nearest)
      return VYR_FAIL("no half of the cut edge has a curve");
    piece = nearest;
    // The foot on the chosen half replaces the point computed before the cut, so the next step
    // works with a position on the curve of the piece it receives.
    ends.point[0] = closest[0];
    ends.point[1] = closest[1];
    ends.point[2] = closest[2];
  }
  // An orthogonal split needs the edge itself and a point on it, so the second end is not cut here
  // and secondState stays 0.
  if (orthogonal)
  {
    ends.second = piece;
    return S_OK;
  }
  VyrQelTopVertex* vertex = nullptr;
  VyrQelTopEdge* first = nullptr;
  VyrQelTopEdge* second = nullptr;
  VYR_TRY(CutAt(edit, piece, ends.point, vertex, first, second, ends.secondState));
  ends.second = vertex;
  return S_OK;
}

// Takes back a vertex that the preparation made for a split that did not happen.
void TakeBack(VyrIQelTopologyEdit* edit, VyrQelTopModifier* modifier, VyrQelTopVertex* vertex, int state)
{
  // State 0 means there is nothing to undo, and state 3 passes this test but matches neither
  // branch below, so a vertex that the user designated survives a failed split. Only states 1 and
  // 2 lead to inactivation.
  if (!vertex || (state & 0x3) == 0)
    return;
  // The flag is handled before the inactivation, while the vertex is still active, and only for
  // state 1.
  if (state == 1 && vertex->HasStatus(VyrQelTopStatus::Constraint))
    modifier->StreamTopologicalFlag(vertex, -16, 0);
  if (state == 1 || state == 2)
  {
    VyrQelTopEdgeWire* wire = nullptr;
    edit->InactivateVertex(vertex, 0, wire);
  }
}
}  // namespace

VyrEQelTopologySpecSplitDomain::VyrEQelTopologySpecSplitDomain()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelTopologySpecSplitDomain");
}
VyrEQelTopologySpecSplitDomain::~VyrEQelTopologySpecSplitDomain()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelTopologySpecSplitDomain");
}

HRESULT VyrEQelTopologySpecSplitDomain::Apply()
{
  ClearErrors();
  VyrIQelTopology* topology = GetTopology();
  if (!topology)
    return E_UNEXPECTED;
  VyrIQelTopologyEdit_var edit;
  // Attach takes over the reference that GetEdit returns, so edit releases it on every way out of
  // Apply.
  edit.Attach(VyrQelTopSpecificationTools::GetEdit(topology));
  VyrQelTopManagerAlgorithms* algorithms = topology->GetTopologyManagerAlgorithms();
  topology->Release();
  VyrQelTopModifier* modifier = algorithms ? algorithms->GetModifier() : nullptr;
  if (!edit || !modifier)
    return E_UNEXPECTED;
  VyrQelTopManager* manager = GetTopologyManager();
  VyrIQelLocalSpecification* local = GetLocalSpecification();
  if (!manager || !local)
    return VYR_FAIL("no topology manager or no local specification");
  int orthogonalValue = 0;
  VYR_TRY(local->GetAttribute("IsOrthogonal", orthogonalValue));
  const bool orthogonal = orthogonalValue == kOrthogonalSplit;
  const bool before = IsBeforeSimplification();

  SplitEnds ends;
  HRESULT prepared = E_FAIL;
  {
    VyrIQelGeometryLink* link = nullptr;
    // Starts as 1, so the preparation runs only if GetGeometryLink clears it. In all other cases
    // prepared keeps its E_FAIL.
    unsigned char onSpecification = 1;
    const HRESULT found = GetGeometryLink(link, onSpecification);
    VyrIQelGeometryLink_var held;
    held.Attach(link);
    VyrIQelTopology_var current;
    current.Attach(GetTopology());
    // This context lasts for the preparation only and ends with the block, before the second one
    // is set up for the split itself.
    VyrQelTopSpecificationTools::ForcedContext context(manager, before);
    if (SUCCEEDED(found) && link && !onSpecification)
      prepared = PrepareSplit(edit, current, local, link, orthogonal, ends);
  }
  // Without a first vertex there is nothing that TakeBack could work on, so returning here skips
  // no clean-up.
  if (!ends.firstVertex || ends.firstVertex->GetDimension() != VyrQelTopologicalDimension::Vertex)
    return VYR_FAIL("the split gives no first vertex");
  VyrQelTopVertex* secondVertex = nullptr;
  VyrQelTopEdge* secondEdge = nullptr;
  HRESULT result = prepared;
  // A preparation that failed after the first cut leaves second null, which ends in the last
  // branch with E_FAIL and then in the take-back below.
  if (ends.second && ends.second->GetDimension() == VyrQelTopologicalDimension::Vertex)
    secondVertex = static_cast<VyrQelTopVertex*>(ends.second);
  else if (ends.second && ends.second->GetDimension() == VyrQelTopologicalDimension::Edge)
    secondEdge = static_cast<VyrQelTopEdge*>(ends.second);
  else
    result = E_FAIL;

  VyrQelTopSpecificationTools::ForcedContext context(manager, before);
  bool split = false;
  if (SUCCEEDED(result))
  {
    if (!orthogonal)
    {
      if (!secondVertex)
        result = E_FAIL;
      else
      {
        VyrQelListOfTopologicalObject created;
        result = edit->CreateEdgeInDomain(ends.firstVertex, secondVertex, nullptr, created);
      }
    }
    else if (!secondEdge)
    {
      // Reached when the first end is on an edge and the second is a designated vertex. Two
      // designated vertices were already refused in PrepareSplit.
      if (secondVertex)
        VyrQelError::ReportError("TopologyERR_0067", kErrorCatalog, edit, kEditSeverity);
      result = E_FAIL;
    }
    else
    {
      VyrQelTopVertex* created = nullptr;
      result = edit->CreateOrthogonalSplit(secondEdge, ends.firstVertex, ends.point, created);
    }
    split = SUCCEEDED(result);
  }
  if (split)
  {
    // The closing vertices wait until the split has succeeded, so a failed one leaves them
    // untouched. The cast holds because AddClosingVertex appends nothing but vertices. Unlike the
    // path lists, this list counts from 0.
    for (int i = 0; i < ends.closing.Size(); ++i)
    {
      VyrQelTopEdgeWire* wire = nullptr;
      edit->InactivateVertex(static_cast<VyrQelTopVertex*>(ends.closing.GetAt(i)), 0, wire);
    }
  }
  else
  {
    TakeBack(edit, modifier, ends.firstVertex, ends.firstState);
    // The second end has a vertex to take back only if it was cut or designated; for an orthogonal
    // split on an edge just the first end is undone.
    if (secondVertex)
      TakeBack(edit, modifier, secondVertex, ends.secondState);
  }
  return result;
}

bool VyrEQelTopologySpecSplitDomain::IsValidSelection(int, VyrBaseUnknown**) { return true; }

// Takes a length along the edge, not a relative position: x1 = 0.25 on an edge of length 8 must
// arrive as 2. The point is found on the current piece, and the vertex of that piece nearest to it
// is returned. Success means only that the point was found, so callers still test the vertex for
// null.
HRESULT VyrEQelTopologySpecSplitDomain::GetVertexAtAbscissa(VyrQelTopEdge* edge, double abscissa,
                                                            VyrQelTopVertex*& vertex)
{
  vertex = nullptr;
  if (!edge)
    return E_INVALIDARG;
  VyrQelTopEdge* current = nullptr;
  double onCurrent = -1.0;
  edge->GetCurrentAbsc(abscissa, current, onCurrent);
  double point[3];
  if (!current || !VyrQelTopSpecificationTools::PointAt(current, onCurrent, point))
    return VYR_FAIL("no point on the edge at the abscissa");
  vertex = VyrQelTopSpecificationTools::NearestVertex(current, point);
  return S_OK;
}

HRESULT VyrEQelTopologySpecSplitDomain::GetTopologicalObjects(VyrQelListOfTopologicalObject& objects)
{
  // The list is filled only in the last step, so after any failure the caller gets it back empty.
  objects.RemoveAll();
  VyrIQelLocalSpecification* local = GetLocalSpecification();
  if (!local)
    return VYR_FAIL("the split has no local specification");
  int orthogonalValue = 0;
  VYR_TRY(local->GetAttribute("IsOrthogonal", orthogonalValue));
  // Read as Apply reads it: only the value 2 asks for an orthogonal split.
  const bool orthogonal = orthogonalValue == kOrthogonalSplit;

  VyrIQelTopology_var topology;
  topology.Attach(GetTopology());
  VyrQelTopVertex* firstVertex = nullptr;
  {
    VyrIQelGeometryLink* link = nullptr;
    unsigned char onSpecification = 1;
    if (FAILED(GetGeometryLink(link, onSpecification)) || !link)
      return VYR_FAIL("the split has no geometry link");
    VyrIQelGeometryLink_var held;
    held.Attach(link);
    if (onSpecification)
      return VYR_FAIL("the split's link is held by the specification itself");
    VyrQelTopologicalObject* first = SingleObject(link, local, topology);
    if (!first)
      return VYR_FAIL("the split's first link names no single object");
    if (first->GetDimension() == VyrQelTopologicalDimension::Vertex)
      firstVertex = static_cast<VyrQelTopVertex*>(first);
    else if (auto* edge = dynamic_cast<VyrQelTopEdge*>(first))
    {
      double x1 = -1.0;
      // A missing or out-of-range x1 is not reported here; it leaves the vertex null, and the test
      // after the block turns that into a failure.
      if (SUCCEEDED(local->GetAttribute("x1", x1)) && IsRelativePosition(x1))
        VYR_TRY(GetVertexAtAbscissa(edge, x1 * edge->GetLengthOnTess(), firstVertex));
    }
  }
  // A first end that locates no vertex fails like a link that names none.
  if (!firstVertex)
    return VYR_FAIL("the split's first end locates no vertex");

  VyrQelTopManager* manager = GetTopologyManager();
  const VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!specifications)
    return VYR_FAIL("the topology has no mesh specifications");
  // The tolerance grows with the model: a scale factor of 1000 gives 0.01.
  const double tolerance = specifications->GetScaleFactor() * kOrthogonalToleranceRatio;

  VyrQelTopologicalObject* second = nullptr;
  VYR_TRY(SecondObject(local, topology, second));
  VyrQelTopVertex* secondVertex = nullptr;
  if (second->GetDimension() == VyrQelTopologicalDimension::Vertex)
    secondVertex = static_cast<VyrQelTopVertex*>(second);
  else if (auto* edge = dynamic_cast<VyrQelTopEdge*>(second))
  {
    double x2 = -1.0;
    if (SUCCEEDED(local->GetAttribute("x2", x2)) && IsRelativePosition(x2))
    {
      const double length = edge->GetLengthOnTess();
      double abscissa = x2 * length;
      // In an orthogonal split the second vertex need not lie at x2. It is looked for at the foot
      // of the perpendicular from the first vertex, with the point at x2 as the reference for the
      // projection, and abscissa is overwritten by the result.
      if (orthogonal)
      {
        const VyrQelTessCurve* curve = edge->GetCurveOnSupport();
        if (!curve)
          return VYR_FAIL("the second edge of an orthogonal split has no curve");
        double reference[3];
        VyrQelTopSpecificationTools::PointAt(edge, abscissa, reference);
        double from[3];
        firstVertex->GetCurrentCoor(from);
        double foot[3];
        double squared = 0.0;
        if (curve->OrthogonalProjection(from, reference, tolerance, foot, abscissa, squared) <= 0)
        {
          VyrQelTopVertex* start = nullptr;
          VyrQelTopVertex* end = nullptr;
          edge->GetCurrentVertices(start, end);
          double distance = 0.0;
          // With no perpendicular foot, the closest point of the curve stands in. If the first
          // vertex is itself an end of this edge, that closest point would lead back to the first
          // vertex, so the negative abscissa suppresses the lookup and the function fails further
          // down.
          curve->ClosestPoint(from, foot, abscissa, distance);
          if (firstVertex == start || firstVertex == end)
            abscissa = -1.0;
        }
      }
      if (abscissa >= 0.0)
        VYR_TRY(GetVertexAtAbscissa(edge, abscissa, secondVertex));
    }
  }
  if (!secondVertex)
    return VYR_FAIL("the split's second end locates no vertex");

  VyrQelListOfTopologicalObject common;
  firstVertex->GetCommonObjects(secondVertex, VyrQelTopologicalDimension::Edge, common, 0, nullptr);
  common.RemoveDuplicate();
  VyrQelTopEdge* chosen = nullptr;
  // Starting below zero lets an edge made of several components be chosen even if none of them
  // lies on a face, as long as nothing better turns up.
  int mostOnFace = -1;
  for (int i = 0; i < common.Size(); ++i)
  {
    auto* edge = dynamic_cast<VyrQelTopEdge*>(common.GetAt(i));
    if (!edge)
      continue;
    const int count = edge->GetNumberOfComponents();
    // A simple edge on a face settles the search at once, even against a composite found earlier.
    // A simple edge of another kind is never chosen.
    if (count == 1)
    {
      if (edge->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::OnFace)))
      {
        chosen = edge;
        break;
      }
      continue;
    }
    int onFace = 0;
    for (int k = 0; k < count; ++k)
    {
      VyrQelTopEdge* component = nullptr;
      VyrQelTopVertex* from = nullptr;
      VyrQelTopVertex* to = nullptr;
      int orientation = 1;
      edge->GetComponentAt(k, component, from, to, orientation);
      if (component && component->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::OnFace)))
        ++onFace;
    }
    // Among composites the one with the most components on a face wins, and a later one wins a
    // tie: with counts 2, 3 and 3 the third edge is kept.
    if (onFace >= mostOnFace)
    {
      mostOnFace = onFace;
      chosen = edge;
    }
  }
  if (!chosen || chosen->GetDimension() != VyrQelTopologicalDimension::Edge)
    return VYR_FAIL("no edge joins the split's two vertices");
  // An external edge is returned as itself, while any other is replaced by its current edges,
  // since later edits may have divided it.
  if (chosen->IsExternal())
    objects.Append(chosen);
  else
    chosen->GetCurrentEdges(0, objects, nullptr);
  return S_OK;
}
