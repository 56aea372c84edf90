// The vertex's CAD geometry, its geometry records, its visualisation and its traces.
#include "VyrQelTopVertex.h"

#include "VyrCell.h"
#include "VyrFace.h"
#include "VyrIQelStSpec.h"
#include "VyrListPtrVyrCell.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelList.h"
#include "VyrQelListOfPath.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessFace.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeExternal.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopGeometryData.h"
#include "VyrQelTopGeometryLimitStatus.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopOutsideLinks.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertexExternal.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrVertex.h"

#include <numbers>

namespace
{
// Finds the CAD cell and path behind a topological vertex, turns them into geometry records,
// decides whether and how the vertex is drawn, and prints its state. Several geometry queries ask
// the manager for an external vertex first and fall back on the vertex itself. The record list
// follows the vertex's links and then its incident external edges, with the manager's edge key
// marking the edges already treated. The visibility test and the filter both rest on one count of
// visualised edges, whose negative values are codes and not counts.
constexpr int kRecordsWithCoordinates = 4;  // from this mode on a vertex record carries its point

// The external vertex that the manager keeps for vertex, or null.
VyrQelTopVertexExternal* ExternalOf(const VyrQelTopVertex* vertex)
{
  // Accepts a null vertex or one without a manager, so callers have only the returned pointer to
  // test.
  VyrQelTopManager* manager = vertex ? vertex->GetTopManager() : nullptr;
  return manager ? manager->GetVertexExternal(vertex) : nullptr;
}

const char* Flag(bool on, const char* yes, const char* no) { return on ? yes : no; }

constexpr double kEndOffset = 1e-10;  // of the edge's length: an abscissa just inside the edge

// Appends the record of a linked cell (cell dimension, no tag, no abscissa), flagged external with
// its number when number >= 0; answers whether the cell is a face.
bool AppendRecord(VyrQelList<VyrQelTopGeometryData>& records, VyrCell* cell, VyrQelPath* path, int number)
{
  // A link without both its cell and its path adds nothing and answers false, so it cannot set the
  // caller's face flag.
  if (!cell || !path)
    return false;
  auto* record = new VyrQelTopGeometryData(cell, path, cell->GetDimension(), 0u, -1.0);
  // Number 0 still means external; callers pass -1 for a cell of the vertex's own topology.
  if (number >= 0)
  {
    record->SetGeometryExternal(true);
    record->SetProjId(number);
  }
  records.Append(record);
  return cell->GetDimension() == 2;
}

// The record of an external edge's cell at its start, once per key.
bool AppendExternalEdge(VyrQelList<VyrQelTopGeometryData>& records, VyrQelTopEdgeExternal* external)
{
  if (!external || external->HasCurrentKey())
    return false;
  // The key is set before the cell is looked up, so an external edge that yields no cell is not
  // tried again either.
  external->SetCurrentKey();
  VyrCell* cell = nullptr;
  VyrQelPath* path = nullptr;
  external->GetLinkedCell(0.0, cell, path);
  return AppendRecord(records, cell, path, external->GetSourceNumber());
}
}  // namespace

// -- CAD geometry ------------------------------------------------------------------------------------

VyrCell* VyrQelTopVertex::GetGeometry() const
{
  // The point's owner is the topological face; the CAD face is the tessellated face's.
  const VyrQelTessFace* tessFace = _Point.IsLocatedOnSupport() ? _Point.GetTessFace() : nullptr;
  // Null when the point is not located on a support or has no tessellated face; the callers below
  // read this as having no geometry.
  return tessFace ? tessFace->GetFace() : nullptr;
}

// The path is given only along with a face. The result is S_OK even when both outputs stay null,
// so callers must test the outputs and not the return value.
HRESULT VyrQelTopVertex::GetLinkedCell(VyrCell*& cell, VyrQelPath*& path) const
{
  cell = nullptr;
  path = nullptr;
  if (VyrCell* face = GetGeometry())
  {
    cell = face;
    path = GetSupport();
  }
  return S_OK;
}

// Cell and path are filled independently: unlike GetLinkedCell, the support comes back even when
// there is no cell. Without a manager both stay null and the result is still S_OK.
HRESULT VyrQelTopVertex::GetGeometry(VyrCell*& cell, VyrQelPath*& path) const
{
  cell = nullptr;
  path = nullptr;
  if (!GetTopManager())
    return S_OK;
  const VyrQelTopVertex* source = ExternalOf(this);
  // The fallback applies only when there is no external vertex at all. An external vertex that has
  // no geometry is still the source, and this vertex's own geometry is not tried.
  if (!source)
    source = this;
  path = source->GetSupport();
  cell = source->GetGeometry();
  return S_OK;
}

void VyrQelTopVertex::GetCoorFromGeom(double xyz[3]) const
{
  // Filling the output first means that each exit below leaves usable coordinates, even when no
  // CAD vertex is found.
  GetCoor(xyz);
  VyrQelTopManager* manager = GetTopManager();
  if (!manager)
    return;
  const VyrQelTopVertex* source = ExternalOf(this);
  if (!source)
    source = this;
  VyrQelPath* path = source->GetSupport();
  VyrCell* cell = source->GetGeometry();
  // The cast holds only for a cell of dimension 0. A face or a curve leaves the coordinates from
  // GetCoor in place.
  if (path && cell && cell->GetDimension() == 0)
    manager->GetVertexCoordinates(static_cast<VyrVertex*>(cell), path, xyz);
}

void VyrQelTopVertex::GetGeometricCoor(double xyz[3]) const
{
  GetCoor(xyz);
  const VyrQelTopVertex* explicitation = GetExplicitationVertex();
  // Two conditions must meet before the CAD position replaces GetCoor: the explicitation vertex is
  // marked NotProjected, and its external vertex is marked GeometricPosition. If either is
  // missing, the coordinates already written stand.
  if (!explicitation || !explicitation->HasStatus(VyrQelTopVertexStatus::NotProjected))
    return;
  const VyrQelTopVertexExternal* external = ExternalOf(explicitation);
  if (!external || !external->HasStatus(VyrQelTopVertexStatus::GeometricPosition))
    return;
  VyrQelPath* path = external->GetSupport();
  VyrCell* cell = external->GetGeometry();
  if (path && cell && cell->GetDimension() == 0)
    GetTopManager()->GetVertexCoordinates(static_cast<VyrVertex*>(cell), path, xyz);
}

HRESULT VyrQelTopVertex::GetGeometries(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const
{
  if (!GetTopManager())
    return E_FAIL;
  // The two lists run in parallel, so a path and its cell share an index. The vertex's own pair
  // comes first, then that of the external vertex of its explicitation, if any. The pair is
  // appended without a null test, so callers must expect null entries.
  paths.Append(GetSupport());
  cells.Append(GetGeometry());
  if (const VyrQelTopVertex* explicitation = GetExplicitationVertex())
    if (const VyrQelTopVertexExternal* external = ExternalOf(explicitation))
    {
      paths.Append(external->GetSupport());
      cells.Append(external->GetGeometry());
    }
  // The sizes compared are those of the whole lists, which are not cleared on entry: lists that
  // come in with unequal sizes end in E_FAIL.
  return !paths.IsEmpty() && paths.Size() == cells.Size() ? S_OK : E_FAIL;
}

short VyrQelTopVertex::IsValidVextexExplicitation() const
{
  if (IsExternal() || HasStatus(VyrQelTopVertexStatus::NotCreatedFromEdge))
    return 1;
  const VyrQelTopVertex* current = GetCurrentVertex();
  // The answer can be 0 only when the current vertex is external and marked FromSpecExternal, and
  // even then one external edge among its children makes it 1.
  if (!current->IsExternal() || !current->HasStatus(VyrQelTopVertexStatus::FromSpecExternal))
    return 1;
  for (int i = 0; i < current->GetNumberOfChildren(); ++i)
    if (const VyrQelTopEdge* edge = current->GetChildrenAt(i); edge && edge->IsExternal())
      return 1;
  return 0;
}

// -- Geometry records ---------------------------------------------------------------------------------------

HRESULT VyrQelTopVertex::GetGeometries(VyrQelList<VyrQelTopGeometryData>& records) const
{
  VyrQelTopManager* manager = GetTopManager();
  // The edge key records which edges this call has treated. If someone else holds it, their marks
  // would mix with ours, so the method gives up before touching the list.
  if (!manager || manager->IsKeyReserved(VyrQelTopologicalDimension::Edge))
    return E_FAIL;
  // A named local, so that the reservation object lives until the method returns; all the key
  // marks below fall within its lifetime.
  const VyrQelTopKeyReservation edgeKey(manager, VyrQelTopologicalDimension::Edge);
  const int before = records.Size();
  bool faceFound = false;

  // What carries the vertex in the initial topology: a vertex, or an edge at an abscissa.
  VyrQelTopEdge* edge = nullptr;
  double abscissa = -1.0;
  VyrQelTopVertex* explicitation = nullptr;
  VyrQelTopEdge* specEdge = nullptr;
  // One call yields up to four carriers: the returned vertex, an edge with its abscissa, an
  // explicitation vertex and a spec edge. Each is handled on its own below, so one vertex may give
  // several records.
  if (const VyrQelTopVertex* linked = GetLinkedObject(1, edge, abscissa, explicitation, specEdge))
  {
    VyrCell* cell = nullptr;
    VyrQelPath* path = nullptr;
    linked->GetLinkedCell(cell, path);
    faceFound |= AppendRecord(records, cell, path, -1);
  }
  if (explicitation)
    if (const VyrQelTopVertexExternal* external = manager->GetVertexExternal(explicitation))
    {
      VyrCell* cell = nullptr;
      VyrQelPath* path = nullptr;
      external->GetLinkedCell(cell, path);
      faceFound |= AppendRecord(records, cell, path, static_cast<int>(external->GetExternalNumber()));
    }
  if (edge)
  {
    VyrCell* cell = nullptr;
    VyrQelPath* path = nullptr;
    edge->GetLinkedCell(abscissa, cell, path);
    // Marks the edge so that the loop over incident edges does not record it again when it turns
    // up as an ancestor.
    edge->SetCurrentKey();
    faceFound |= AppendRecord(records, cell, path, -1);
  }
  if (specEdge)
    faceFound |= AppendExternalEdge(records, manager->GetEdgeExternal(specEdge));

  // The ancestors of the incident external edges just inside their end at this vertex; a face is
  // taken only when none was found yet.
  const VyrQelTopVertex* current = GetCurrentVertex();
  for (int i = 0; i < GetNumberOfChildren(); ++i)
  {
    const VyrQelTopEdge* incident = GetChildrenAt(i);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    if (incident)
      incident->GetVertices(start, end);
    if (!incident || !incident->IsExternal() || !start || !end)
      continue;
    const double length = incident->GetLengthOnTess();
    // For an edge of length 50 the offset is 5e-9: the query is made at 49.999999995 when this
    // vertex is the end, and at 5e-9 otherwise. When both ends share the current vertex, the far
    // end is taken.
    const double at = end->GetCurrentVertex() == current ? length - length * kEndOffset : length * kEndOffset;
    double linkedAbscissa = -1.0;
    VyrQelTopEdge* external = nullptr;
    VyrQelTopEdge* ancestor = incident->GetLinkedObject(at, 1, linkedAbscissa, external);
    if (ancestor && !ancestor->HasCurrentKey())
    {
      VyrCell* cell = nullptr;
      VyrQelPath* path = nullptr;
      ancestor->GetLinkedCell(linkedAbscissa, cell, path);
      // Once a face has been recorded, ancestors whose cell is a face are dropped, while other
      // cells are still added. A dropped ancestor is left without the key. The external edges
      // below do not go through this test.
      if (cell && path && !(cell->GetDimension() == 2 && faceFound))
      {
        ancestor->SetCurrentKey();
        faceFound |= AppendRecord(records, cell, path, -1);
      }
    }
    if (external)
      faceFound |= AppendExternalEdge(records, manager->GetEdgeExternal(external));
  }
  // Success means that this call added something; records already in the list on entry do not
  // count.
  return records.Size() > before ? S_OK : E_FAIL;
}

HRESULT VyrQelTopVertex::GetSupportVertex(int mode, VyrQelTopGeometryData*& record) const
{
  record = nullptr;
  if (!GetTopManager())
    return S_OK;
  const VyrQelTopVertexExternal* external = ExternalOf(this);
  const VyrQelTopVertex* source = external;
  // The external vertex serves only if it has both a support and a CAD vertex; otherwise this
  // vertex replaces it entirely, so path and cell come from the same object.
  if (!source || !source->GetSupport() || !source->GetVyrVertex())
    source = this;
  VyrQelPath* path = source->GetSupport();
  VyrVertex* cadVertex = source->GetVyrVertex();
  // Having no CAD vertex is not an error: the result is S_OK with a null record, which GetSupports
  // takes as the sign to look at the edges.
  if (!path || !cadVertex)
    return S_OK;
  if (mode < kRecordsWithCoordinates)
    record = new VyrQelTopGeometryData(cadVertex, path, 0, 0u, -1.0);
  else
  {
    double xyz[3];
    source->GetCoor(xyz);
    record = new VyrQelTopGeometryData(cadVertex, path, 0, xyz, 0u, -1.0);
  }
  // True only when the external vertex was really used: without one, the source is this vertex and
  // external is null, so they differ.
  if (source == external)
  {
    record->SetGeometryExternal(true);
    // The mode adds detail in steps. For an external source, mode 1 gives the external flag alone,
    // mode 2 adds the number, and mode 4 also carries the coordinates.
    if (mode > 1)
      record->SetProjId(static_cast<int>(external->GetExternalNumber()));
  }
  return S_OK;
}

HRESULT VyrQelTopVertex::GetSupports(int mode, VyrQelArrayOfPtr& records, VyrQelTopGeometryLimitStatus& status,
                                     short& flag, int option) const
{
  status = VyrQelTopNoEndLimited;
  flag = 0;
  VyrQelTopGeometryData* record = nullptr;
  GetSupportVertex(mode, record);
  // A record on a CAD vertex ends the search: it is appended to what the array holds, and the
  // status stays VyrQelTopNoEndLimited.
  if (record)
  {
    records.Append(record);
    return S_OK;
  }
  GetSupportEdges(mode, records, option);
  // The status is read from the size of the whole array: exactly two records mean that both ends
  // are limited, any other number that the supports are incomplete.
  status = records.Size() == 2 ? VyrQelTopBothEndsLimited : VyrQelTopLimitSupportsIncomplete;
  return S_OK;
}

HRESULT VyrQelTopVertex::GetSupportEdges(int, VyrQelArrayOfPtr& records, int) const
{
  records.RemoveAll();
  return S_OK;
}

// -- Visualisation --------------------------------------------------------------------------------------------

int VyrQelTopVertex::GetNumberOfVisualizedEdges() const
{
  // A positive result is the number of edge ends drawn at the vertex, and 0 means nothing to show.
  // The codes -2, -3 and -4 are special cases: IsToVisualize takes them as visible, and IsFiltered
  // lets them past the filter.
  const VyrQelTopManager* manager = GetTopManager();
  if (!manager)
    return -4;
  // A vertex without edges gets its code from its status alone: -3 when active, -2 when inactive
  // but FromSpecExternal, -4 otherwise.
  if (GetNumberOfChildren() == 0)
  {
    if (IsActive())
      return -3;
    return HasStatus(VyrQelTopVertexStatus::FromSpecExternal) ? -2 : -4;
  }
  int count = 0;
  int active = 0;
  bool visualisable = false;
  bool closedCounted = false;
  for (int i = 0; i < GetNumberOfChildren(); ++i)
  {
    const VyrQelTopEdge* edge = GetChildrenAt(i);
    if (!edge || !edge->IsToVisualize())
      continue;
    // Set before the skips below, so that a vertex whose visible edges are all skipped returns 0
    // and does not reach the test for isolated vertices at the end.
    visualisable = true;
    if (edge->IsFiltered() || (edge->GetNumberOfEdgeUse() == 1 && edge->IsInCleanedHole()))
      continue;
    if (!edge->IsActive() && IsExplicit() &&
        !HasStatus(Mask(VyrQelTopStatus::Active) | Mask(VyrQelTopVertexStatus::FromSpecExternal)))
      continue;
    // Counted before the test on Double edges, so an active edge can raise this number and still
    // be left out of the count.
    if (edge->IsActive())
      ++active;
    // Until the topology is computed, an edge marked Double counts only if it is a constraint.
    if (manager->GetStep() < VyrQelStepTopologyComputed && edge->HasStatus(VyrQelTopEdgeStatus::Double) &&
        !edge->IsConstraint())
      continue;
    // A loop meets the vertex with both its ends and so counts twice: a loop and one open edge
    // give 3.
    if (edge->IsLoop())
    {
      count += 2;
      closedCounted = true;
    }
    else
      ++count;
  }
  if (count > 0)
  {
    // The plain count is returned unless a loop was counted and exactly one edge is active. A lone
    // active loop, with count 2, goes on: it returns 2 if the vertex is a constraint and -4 if
    // not, or -4 at once when the vertex is FromSpecExternal and its external vertex came from an
    // edge.
    if (active != 1 || !closedCounted)
      return count;
    const VyrQelTopVertexExternal* external = ExternalOf(this);
    if (HasStatus(VyrQelTopVertexStatus::FromSpecExternal) && external &&
        !external->HasStatus(VyrQelTopVertexStatus::NotCreatedFromEdge))
      return -4;
    return IsConstraint() ? count : -4;
  }
  constexpr int kShowWireVertices = 8;  // the manager's flag that shows the vertices inside wires
  // Reached only with a count of 0. With this flag on, the wire alone decides: -2 when the vertex
  // is its own current vertex and lies in a wire with the status asked for, 0 otherwise.
  if (manager->IsFlagged(kShowWireVertices) > 0)
  {
    const VyrQelTopEdge* wire = nullptr;
    if (GetCurrentVertex() == this && IsInWire())
      wire = GetCurrentEdgeWire();
    if (!wire || !wire->HasStatus(Mask(VyrQelTopStatus::Active | VyrQelTopStatus::External)))
      return 0;
    return -2;
  }
  if (visualisable)
    return 0;
  const VyrQelTopVertexExternal* external = ExternalOf(this);
  // False once the topology is computed and the external vertex came from an edge; such a vertex
  // gets no code of its own and returns 0.
  const bool plain = !(manager->GetStep() >= VyrQelStepTopologyComputed && external &&
                       !external->HasStatus(VyrQelTopVertexStatus::NotCreatedFromEdge));
  if (plain && IsActive() && (HasStatus(VyrQelTopVertexStatus::FromSpecExternal) || IsConstraint()))
    return -3;
  return 0;
}

// Only external vertices, or vertices in a wire while the manager's flag is on, can be shown. The
// cheap status tests come before the walk over the edges.
unsigned char VyrQelTopVertex::IsToVisualize() const
{
  const VyrQelTopManager* manager = GetTopManager();
  if (!manager || HasStatus(VyrQelTopStatus::Removed) || HasStatus(VyrQelTopVertexStatus::Hidden))
    return 0;
  constexpr int kShowWireVertices = 8;
  if (!IsExternal() && !(IsInWire() && manager->IsFlagged(kShowWireVertices) > 0))
    return 0;
  // Compares with 0 and not with a positive number, because the negative codes also mean that the
  // vertex is shown.
  return GetNumberOfVisualizedEdges() != 0 ? 1 : 0;
}

// Answers 1 when the vertex must not be drawn. The number of visualised edges picks which bit of
// the filter word is looked at, and a clear bit hides the vertex.
unsigned char VyrQelTopVertex::IsFiltered() const
{
  const VyrQelTopManager* manager = GetTopManager();
  if (!manager)
    return 1;
  const int count = GetNumberOfVisualizedEdges();
  if (count == 0)
    return 1;
  // Negative codes are not counts and have no bit in the filter, so these vertices are never
  // filtered out.
  if (count < 0)
    return 0;
  const std::uint32_t filter = manager->GetVisuFilter().word;
  const auto lacks = [filter](std::uint32_t bit) { return (filter & bit) == 0; };
  if (count == 1)
    return lacks(0x100);
  if (count == 2)
  {
    // Once the topology is computed, a single bit decides for two edges. Before that, bits add up:
    // a constrained vertex is hidden by a word of 0x200 and shown by 0x600.
    if (manager->GetStep() >= VyrQelStepTopologyComputed)
      return lacks(0x400);
    // Every vertex between two edges needs its bit; a constrained or unconstrained one needs its own too.
    if ((IsConstraint() && lacks(0x400)) || (IsUnconstraint() && lacks(0x800)))
      return 1;
    return lacks(0x200);
  }
  // Three or more edge ends share this one bit.
  return lacks(0x1000);
}

// -- Traces ------------------------------------------------------------------------------------------------

void VyrQelTopVertex::Dump() const
{
  VyrTrace& print = *VyrQelTraceServices::_Print;
  VyrQelTopologicalObject::Dump();
  if (const VyrQelTopVertexExternal* external = ExternalOf(this))
  {
    print.TraPrint("\n Vertex link to external vertex: %u \n", external->GetTag());
    print.TraPrint(external->HasStatus(VyrQelTopVertexStatus::NotCreatedFromEdge)
                     ? "External vertex not created from Edge\n"
                     : "External vertex created from external Edge\n");
  }
  const auto edges = VyrQelTopLists::Make(true);
  GetConnectedEdges(0, *edges);
  print.TraPrint("Connected Edges: %d\n", VyrQelTopLists::Count(edges.get()));
  for (int i = 0; i < VyrQelTopLists::Count(edges.get()); ++i)
  {
    const VyrQelTopologicalObject* edge = VyrQelTopLists::At(*edges, i);
    // The letters stand for active or inactive, then external or not: "(A/N)" is an active edge
    // that is not external.
    print.TraPrint("edge= %u (%c/%c), ", edge->GetTag(), edge->IsActive() ? 'A' : 'I',
                   edge->HasStatus(VyrQelTopStatus::External) ? 'E' : 'N');
  }
  const auto domains = VyrQelTopLists::Make(true);
  GetConnectedDomains(*domains, Mask(VyrQelTopStatus::Active));
  print.TraPrint("Active domains seen: %d\n", VyrQelTopLists::Count(domains.get()));
  for (int i = 0; i < VyrQelTopLists::Count(domains.get()); ++i)
    print.TraPrint("dom= %u,\n", VyrQelTopLists::At(*domains, i)->GetTag());
  print.TraPrint("\n\nDegree of Vertex : %i \n", static_cast<int>(GetDegree(0)));
  // Tag 0 is printed when the vertex has no child.
  print.TraPrint("Child vertex/Current vertex : %u / %u\n", GetHChild() ? GetHChild()->GetTag() : 0u,
                 GetCurrentVertex()->GetTag());
  double xyz[3];
  GetCoor(xyz);
  print.TraPrint("Coordinates: x=%f, y=%f, z=%f \n", xyz[0], xyz[1], xyz[2]);
  const auto faces = VyrQelTopLists::Make(true);
  GetConnectedFaces(*faces, 0);
  print.TraPrint("%d Faces seen by vertex:\n", VyrQelTopLists::Count(faces.get()));
  for (int i = 0; i < VyrQelTopLists::Count(faces.get()); ++i)
  {
    const VyrQelTopologicalObject* face = VyrQelTopLists::At(*faces, i);
    print.TraPrint(" facTag %u (%c) , \n", face->GetTag(), face->IsActive() ? 'A' : 'I');
  }
  DumpGeometricInfo();
}

void VyrQelTopVertex::DumpGeometricInfo() const
{
  VyrTrace& print = *VyrQelTraceServices::_Print;
  print.TraPrint("Solid angle : %f\n", GetSolidAngle());
  const auto edges = VyrQelTopLists::Make(true);
  GetConnectedEdges(Mask(VyrQelTopStatus::Active | VyrQelTopStatus::External), *edges);
  const int count = VyrQelTopLists::Count(edges.get());
  // An angle is worked out only for one or two edges; with any other number the dump ends after
  // the solid angle.
  if (count != 1 && count != 2)
    return;
  auto* first = static_cast<VyrQelTopEdge*>(VyrQelTopLists::At(*edges, 0));
  // With a single edge, count - 1 is 0, so the same edge is passed on both sides.
  auto* second = static_cast<VyrQelTopEdge*>(VyrQelTopLists::At(*edges, count - 1));
  const double onTess = GetAngle(first, second, -1.0, 0, 0, 0);
  // -1.0 marks a failure, so it is tested on the raw value before the conversion from radians to
  // degrees.
  if (onTess == -1.0)
  {
    print.TraPrint("Fail to compute angle at vertex\n");
    return;
  }
  print.TraPrint("Tesselation angle between connected edges: %f\n", onTess * 180.0 / std::numbers::pi);
  // The angle on the geometry is asked for only when the vertex and both edges are of the Topo
  // kind.
  const bool topo = IsVertexType(static_cast<int>(VyrQelTopVertexKind::Topo)) &&
                    first->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::Topo)) &&
                    second->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::Topo));
  if (topo)
    print.TraPrint("Geometry    angle between connected edges: %f\n",
                   GetAngle(first, second, -1.0, 1, 0, 0) * 180.0 / std::numbers::pi);
}

void VyrQelTopVertex::DumpStatus() const
{
  VyrTrace& print = *VyrQelTraceServices::_Print;
  print.TraPrint("\nVertex status:\n");
  print.TraPrint(Flag(IsActive(), "Active, ", "Inactive, "));
  print.TraPrint(Flag(IsExternal(), " External, \n", " Not External, \n"));
  print.TraPrint(IsConstraint() ? "Constraint, \n"
                                : (IsUnconstraint() ? "Unconstraint, \n" : "Not Constraint/Unconstraint, \n"));
  print.TraPrint(Flag(IsExplicit(), "IsExplicit, \n", "Not IsExplicit, \n"));
  print.TraPrint(Flag(IsGuiding(), "IsGuiding, \n", "Not IsGuiding, \n"));
  if (HasStatus(VyrQelTopStatus::Modified))
    print.TraPrint("Modified, \n");
  if (HasStatus(VyrQelTopVertexStatus::FromSpecExternal))
    print.TraPrint("FromSpecExternal, \n");
  if (IsVertexType(static_cast<int>(VyrQelTopVertexKind::External)))
    print.TraPrint(Flag(HasStatus(VyrQelTopVertexStatus::NotCreatedFromEdge),
                        "External vertex not created from Edge, \n", "External vertex created from external Edge, \n"));
  if (IsInWire())
    print.TraPrint("InWire, \n");
  print.TraPrint(Flag(HasStatus(VyrQelTopStatus::TemporarilyLocked), "Temporary Lock, \n",
                      "Not temporary Lock/Unlock, \n"));
  print.TraPrint(Flag(HasStatus(VyrQelTopStatus::PermanentlyLocked), "Permanently Lock,\n",
                      "Not permanently Lock/Unlock, \n"));
  if (GetHChild())
    print.TraPrint("Has a child, \n");
  VyrIQelStPartition* partition = GetStudioPartition();
  // A mesh state of 1 prints as an empty partition, any other state as a meshed one.
  print.TraPrint(!partition ? "Without partition\n"
                            : (VyrQelTopOutside::MeshState(partition) == 1 ? "With partition empty\n"
                                                                           : "With partition meshed\n"));
  VyrIQelStSpec* spec = nullptr;
  HasASpec(spec, 0);
  if (spec)
    print.TraPrint("Vertex UserMesh : %s \n", spec->IsA());
  else
    print.TraPrint("Vertex UserMesh\n");
}

void VyrQelTopVertex::SizeOf(unsigned& allocated, unsigned& used) const
{
  VyrQelTopologicalObject::SizeOf(allocated, used);
  // The base call has already counted the inherited fields, so only the difference in size is
  // added.
  constexpr unsigned kOwnFields = sizeof(VyrQelTopVertex) - sizeof(VyrQelTopologicalObject);
  allocated += kOwnFields;
  used += kOwnFields;
  for (const VyrQelListOfTopologicalObject* list : {_HChildren.get(), _HParents.get(), _ExternalLinks.get()})
  {
    if (!list)
      continue;
    // Fresh zero totals for each list keep the sums right whether the list's SizeOf sets its
    // arguments or adds to them.
    unsigned listAllocated = 0;
    unsigned listUsed = 0;
    list->SizeOf(listAllocated, listUsed);
    allocated += listAllocated;
    used += listUsed;
  }
}
