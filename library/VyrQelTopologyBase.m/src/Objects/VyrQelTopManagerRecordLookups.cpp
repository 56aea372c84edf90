// The typed lookups of the topology manager: the faces, regions, domains, contours, vertices and
// edges that a list of geometry records names. They answer a count and an array from the runtime
// heap that the caller frees.
#include "VyrHandOut.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopContour.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeExternal.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopGeometryData.h"
#include "VyrQelTopGeometryLimitStatus.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerServices.h"
#include "VyrQelTopRecordChecks.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVolume.h"
#include "VyrQelTraceServices.h"
#include "VyrTolerance.h"
#include "VyrTrace.h"
#include "VyrTyped.h"
#include "VyrVolume.h"

#include <cfloat>
#include <cstdlib>
#include <vector>

namespace
{
using Record = VyrQelTopGeometryData;
using VyrQelTopRecords::AllUsable;
using VyrQelTopRecords::Destroy;
using VyrQelTopRecords::IsEdge;
using VyrQelTopRecords::IsEdgeOfKind;
using VyrQelTopRecords::IsVertex;

constexpr double kScaleTolerance = 1e-3;  // of the support's scale

// The -1 stands for "no cell" and equals no real cell dimension, so a record without a cell cannot
// pass for a vertex, whose dimension is 0.
int CellDimension(const Record& record) { return record.GetCell() ? record.GetCell()->GetDimension() : -1; }

// Every record names a cell of that dimension or, without a cell, a topology tag.
bool AllOfDimension(const VyrQelArrayOfPtr& records, int dimension)
{
  // A record with a cell is judged by the cell's dimension alone and its tag is not looked at. A
  // record without a cell passes on a nonzero tag, whatever object the tag names, so callers still
  // have to check what the tag leads to.
  for (const Record* record : VyrTyped<const Record>(records))
    if (!record || (record->GetCell() ? CellDimension(*record) != dimension : !record->GetTopologyTag()))
      return false;
  // An empty array also gets here, which is why the callers reject empty arrays before they ask.
  return true;
}

std::vector<VyrQelTopologicalObject*> Objects(const VyrQelListOfTopologicalObject& list)
{
  return {list.begin(), list.end()};
}

// Turns the scale category of the support into a length. Without a support the result is 0.0, and
// since the caller tests with a strict "less than", no distance can then qualify.
double ScaleTolerance(const VyrQelTessSupport* support)
{
  return support ? kScaleTolerance * VyrTolerance::ConvertScaleCategoryToScale(support->GetScale()) : 0.0;
}

// The text goes through "%s", so a percent sign in a message is printed and not read as a format.
void Print(const char* text) { VyrQelTraceServices::_Print->TraPrint("%s", text); }
}  // namespace

// -- Faces, regions, domains and contours
// ---------------------------------------------------------------------

HRESULT VyrQelTopManager::GetTopFace(VyrQelArrayOfPtr& records, int, short, int& count,
                                     VyrQelTopologicalObject**& objects) const
{
  // Both outputs are cleared before the first check, so a caller that gets a failure sees a zero
  // count and a null array and has nothing to free.
  count = 0;
  objects = nullptr;
  if (records.IsEmpty())
    return VYR_FAIL("no records");
  // After this check a record without a cell is known to carry a nonzero tag, which the last
  // branch of the loop relies on.
  if (!AllOfDimension(records, 2))
    return VYR_FAIL("a record is not of a face");
  // The recovery methods are called on a non-const manager while this lookup is const, hence the
  // cast.
  auto* self = const_cast<VyrQelTopManager*>(this);
  std::vector<VyrQelTopologicalObject*> faces;
  // Each record is resolved in one of three ways: cell and support through the owner of the cell,
  // cell alone through its coordinates, no cell through the topology tag.
  for (const Record* record : VyrTyped<const Record>(records))
  {
    VyrQelTopologicalObject* face = nullptr;
    if (record->GetCell() && record->GetSupport())
    {
      auto* owner = _TessSupport
                        ? static_cast<VyrQelTopologicalObject*>(_TessSupport->GetOwner(record->GetCell()))
                        : nullptr;
      const VyrQelPath* support = owner ? owner->GetSupport() : nullptr;
      // Owning the cell is not enough: the owner's own support path must match the one in the
      // record, otherwise the record stays without a face and the whole call fails.
      if (support && record->GetSupport()->IsMatching(support))
        face = owner;
    }
    else if (record->GetCell())
    {
      double point[3] = {record->GetCoordinates()[0], record->GetCoordinates()[1],
                         record->GetCoordinates()[2]};
      // Coordinates that are not marked as secured are not used for a search. The face then stays
      // null and the call fails below.
      if (record->IsCoordinatesSecured())
        face = self->RecoverTopFaceFromCoordinates(point);
    }
    else if ((face = self->GetObjectFromStreamNumber(record->GetTopologyTag())))
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelTopManager::GetTopFace: Solution rattrap\351e pour la face = %u \n", face->GetTag());
    // One unresolved record fails the whole call. Nothing has been handed out at this point, so
    // the early return leaves no array behind.
    if (!face)
      return VYR_FAIL("no face recovered from a record");
    // There is one entry per record, in record order, so two records on the same face give that
    // face twice. GetTopDomain compares this count with the number of faces in a domain.
    faces.push_back(face);
  }
  VyrHandOut(faces, objects, count);
  return count ? S_OK : E_FAIL;
}

HRESULT VyrQelTopManager::GetTopRegion(VyrQelArrayOfPtr& records, int, short, int& count,
                                       VyrQelTopologicalObject**& objects) const
{
  count = 0;
  objects = nullptr;
  if (records.IsEmpty())
    return VYR_FAIL("no records");
  if (!AllOfDimension(records, 3))
    return VYR_FAIL("a record is not of a volume");
  auto* self = const_cast<VyrQelTopManager*>(this);
  std::vector<VyrQelTopologicalObject*> regions;
  // Works in two steps for each record: first the volume, from cell and support or from the tag,
  // then the region that sits on that volume. A record with a cell but no support gives no volume
  // and fails.
  for (const Record* record : VyrTyped<const Record>(records))
  {
    VyrQelTopologicalObject* volume = nullptr;
    if (record->GetCell() && record->GetSupport())
      volume = self->GetTopVolume(static_cast<const VyrVolume*>(record->GetCell()), record->GetSupport());
    else if (!record->GetCell() && (volume = self->GetObjectFromStreamNumber(record->GetTopologyTag())))
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelTopManager::GetTopRegion: Solution rattrap\351e pour le volume = %u \n", volume->GetTag());
    // The tag can name an object of another kind, so the dimension is checked before the object is
    // compared with the volumes of the regions.
    if (!volume || volume->GetDimension() != VyrQelTopologicalDimension::Volume)
      return VYR_FAIL("no volume recovered from a record");
    VyrQelTopologicalObject* region = nullptr;
    // Walks the manager's chain of regions and stops at the first active one on this volume.
    // Inactive regions are passed over even when their volume matches.
    for (VyrQelTopologicalObject* candidate = _FirstRegion; candidate && !region;
         candidate = candidate->GetNext())
      if (candidate->IsActive() > 0 && static_cast<VyrQelTopRegion*>(candidate)->GetVolume() == volume)
        region = candidate;
    if (!region)
      return VYR_FAIL("no active region on the recovered volume");
    regions.push_back(region);
  }
  VyrHandOut(regions, objects, count);
  return count ? S_OK : E_FAIL;
}

HRESULT VyrQelTopManager::GetTopDomain(VyrQelArrayOfPtr& records, int faceMode, short faceFlag, int& count,
                                       VyrQelTopologicalObject**& objects) const
{
  count = 0;
  objects = nullptr;
  if (records.IsEmpty())
    return VYR_FAIL("no records");
  int faceCount = 0;
  VyrQelTopologicalObject** faces = nullptr;
  // The face lookup does the checking of the records, and its failure code is passed on unchanged.
  // On success the array of faces belongs to this method until it is freed below.
  const HRESULT found = GetTopFace(records, faceMode, faceFlag, faceCount, faces);
  if (FAILED(found))
    return found;

  // One domain that holds exactly these faces, all equivalent, is the answer; else ask the services.
  VyrQelTopDomain* domain = nullptr;
  bool single = true;
  for (int i = 0; i < faceCount && single; ++i)
  {
    // A face with no domain or with several gives a null here and ends the loop. For faces in
    // domains D1, D1, D2 the first two keep the flag and the third clears it, because D2 differs
    // from the domain carried over from the second.
    const auto* face = static_cast<const VyrQelTopFace*>(faces[i]);
    VyrQelTopDomain* only = face->GetNumberOfDomain() == 1 ? face->GetIemeDomain(0) : nullptr;
    single = only && (!domain || only == domain);
    domain = only;
  }
  // The shared domain is taken only if it has exactly as many faces as were recovered. Two faces
  // out of a domain of three therefore go to the services, and so does a face named twice in a
  // domain of one.
  if (!single || !domain || !domain->IsFacesEquivalent(0) || domain->GetNumberOfFaces(0) != faceCount)
  {
    VyrQelListOfTopologicalObject distinct(1);
    for (int i = 0; i < faceCount; ++i)
      VyrQelTopLists::Append(distinct, faces[i]);
    domain = VyrQelTopManagerServices::IdentifyDomain(const_cast<VyrQelTopManager*>(this), &distinct);
  }
  // Freed before the null test so that the failing and the successful path both release the array.
  std::free(faces);
  if (!domain)
    return VYR_FAIL("the recovered faces identify no domain");
  VyrHandOut({domain}, objects, count);
  return count ? S_OK : E_FAIL;
}

HRESULT VyrQelTopManager::GetTopContour(VyrQelArrayOfPtr& records, int, short, int& count,
                                        VyrQelTopologicalObject**& objects) const
{
  count = 0;
  objects = nullptr;
  if (records.IsEmpty() || !AllUsable(records))
    return VYR_FAIL("no records or a record cannot be used");
  auto* self = const_cast<VyrQelTopManager*>(this);
  // A single topology record can name the contour itself, on a domain or on a face, and is then
  // answered at once. A tag that leads to anything else falls through to the search by edges.
  if (records.Size() == 1)
  {
    const auto* record = static_cast<const Record*>(records.GetFirst());
    VyrQelTopologicalObject* object =
        record->IsTopology() ? self->GetObjectFromStreamNumber(record->GetTopologyTag()) : nullptr;
    if (object && (object->GetDimension() == VyrQelTopologicalDimension::DomainContour ||
                   object->GetDimension() == VyrQelTopologicalDimension::FaceContour))
    {
      VyrHandOut({object}, objects, count);
      return count ? S_OK : E_FAIL;
    }
  }

  VyrQelListOfTopologicalObject found;
  // The general search recovers the objects of the records, takes the contours that use the
  // current edges of each recovered edge, and keeps the contours common to them.
  self->RecoverTopObjects(records, found);
  VyrQelListOfTopologicalObject recordEdges(1);
  VyrQelListOfTopologicalObject candidates(1);
  bool first = true;
  for (VyrQelTopologicalObject* object : found)
  {
    if (!IsEdge(object))
      continue;
    VyrQelListOfTopologicalObject current;
    static_cast<VyrQelTopEdge*>(object)->GetCurrentEdges(0, current, nullptr);
    VyrQelListOfTopologicalObject contours(1);
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(current))
    {
      VyrQelTopLists::Append(recordEdges, edge);
      VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
      // A use without a contour adds nothing, so an edge may end up with an empty set of contours.
      while (VyrQelTopEdgeUse* use = uses.Next())
        if (use->GetContour())
          VyrQelTopLists::Append(contours, use->GetContour());
    }
    // The first edge sets the candidates and later edges can only narrow them. With {C1, C2} from
    // the first edge and {C2, C3} from the second, C2 is left. A later edge that has no contour is
    // ignored instead of emptying the set.
    if (first)
    {
      candidates = contours;
      first = false;
    }
    else if (!contours.IsEmpty())
      for (int i = candidates.Size() - 1; i >= 0; --i)
        if (!contours.Contains(candidates.GetFastAt(i)))
          VyrQelTopLists::RemoveAt(candidates, i);
  }
  // Applied only while the answer is still ambiguous. A contour is dropped if it has an edge that
  // is neither among the current edges of the records nor drawn on a face. The index runs
  // downwards so that a removal does not shift the entries still to be visited.
  if (candidates.Size() >= 2)
    for (int i = candidates.Size() - 1; i >= 0; --i)
    {
      VyrQelListOfTopologicalObject edges;
      static_cast<VyrQelTopContour*>(candidates.GetFastAt(i))->GetCurrentEdges(2, edges);
      bool drawnOnFaces = true;
      for (VyrQelTopologicalObject* object : edges)
      {
        if (recordEdges.Contains(object))
          continue;
        auto* edge = static_cast<VyrQelTopEdge*>(object);
        bool onFace = edge->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::OnFace)) != 0;
        // An edge that is not itself of the on-face kind still counts as such if it is made of
        // several components and at least one of them is.
        for (int k = 0; !onFace && edge->GetNumberOfComponents() > 1 && k < edge->GetNumberOfComponents();
             ++k)
        {
          VyrQelTopEdge* component = nullptr;
          VyrQelTopVertex* from = nullptr;
          VyrQelTopVertex* to = nullptr;
          int orientation = 1;
          if (SUCCEEDED(edge->GetComponentAt(k, component, from, to, orientation)))
            onFace = IsEdgeOfKind(component, VyrQelTopEdgeKind::OnFace);
        }
        if (!onFace)
        {
          drawnOnFaces = false;
          break;
        }
      }
      if (!drawnOnFaces)
        VyrQelTopLists::RemoveAt(candidates, i);
    }
  if (candidates.IsEmpty())
  {
    Print(" Probleme GetTopContour : on n'a pas retrouve le contour \n");
    return VYR_FAIL("no contour is drawn on the recovered faces");
  }
  // Several contours can survive the filter, and all of them are handed out. The caller has to
  // look at the count.
  VyrHandOut(Objects(candidates), objects, count);
  return count ? S_OK : E_FAIL;
}

// -- Vertices and edges
// --------------------------------------------------------------------------------------

namespace
{
// The vertices of one side of a vertex record: the current vertices of its current edges, and the
// current vertices of their internal vertices that lie on the side's own objects.
void SideVertices(VyrQelTopManager& manager, const VyrQelListOfTopologicalObject& own,
                  VyrQelListOfTopologicalObject& vertices)
{
  VyrQelListOfTopologicalObject edges(1);
  for (VyrQelTopologicalObject* object : own)
    if (IsEdge(object))
    {
      VyrQelListOfTopologicalObject current;
      static_cast<VyrQelTopEdge*>(object)->GetCurrentEdges(0, current, nullptr);
      for (VyrQelTopologicalObject* edge : current)
        VyrQelTopLists::Append(edges, edge);
    }
  // Runs after all current edges are gathered. For each edge it adds the two current end vertices
  // without condition, then tests the internal ones one by one.
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    VyrQelTopLists::Append(vertices, start);
    VyrQelTopLists::Append(vertices, end);
    VyrQelListOfTopologicalObject internal;
    edge->GetInternalVertices(internal, 1);
    const VyrQelTessCurve* curve = edge->GetCurveOnSupport();
    for (VyrQelTopVertex* inner : VyrTyped<VyrQelTopVertex>(internal))
    {
      // An internal vertex is located by its position on the edge's curve, so without a curve the
      // internal vertices are left out and only the ends count.
      VyrQelTopVertex* current = inner ? inner->GetCurrentVertex() : nullptr;
      if (!current || !curve)
        continue;
      double xyz[3];
      double closest[3];
      double abscissa = 0.0;
      double distance = DBL_MAX;
      current->GetCoor(xyz);
      // Only the abscissa of the closest point matters here: it tells which ancestor edge the
      // current edge follows at that place.
      curve->ClosestPoint(xyz, closest, abscissa, distance);
      VyrQelTopEdge* ancestor = nullptr;
      VyrQelTopEdge* specEdge = nullptr;
      double ancestorAbscissa = 0.0;
      edge->GetAncestorEdge(abscissa, ancestor, ancestorAbscissa, specEdge, 1, nullptr);
      // The first external edge among the links of the specification edge, when it carries them.
      const VyrQelTopologicalObject* external = specEdge ? manager.GetEdgeExternal(specEdge) : nullptr;
      // A current edge can run over several ancestors, and only those of this side matter. If it
      // covers R1 and R2 and the side holds R1, an internal vertex whose abscissa leads to R2 is
      // left out, unless the external edge linked to the specification edge belongs to the side.
      if ((ancestor && own.Contains(ancestor)) || (external && own.Contains(external)))
        VyrQelTopLists::Append(vertices, current);
    }
  }
}
}  // namespace

HRESULT VyrQelTopManager::GetTopVertex(VyrQelArrayOfPtr& records, int mode, short, VyrQelTopVertex*& hint,
                                       int& index, int& count, VyrQelTopologicalObject**& objects) const
{
  count = 0;
  objects = nullptr;
  // The index works in two directions. Without a hint it is read and selects the n-th common
  // vertex. With a hint it is written: the rank of the hint among the common vertices, or 0 if it
  // is not met.
  if (hint)
    index = 0;
  if (!_TessSupport || !AllUsable(records))
    return VYR_FAIL("the manager has no support, or a record cannot be used");
  auto* self = const_cast<VyrQelTopManager*>(this);
  const int n = records.Size();
  VyrQelTopologicalObject* single = nullptr;
  bool resolvedSingle = false;
  for (const Record* record : VyrTyped<const Record>(records))
  {
    // In the lower modes the dimension of a cell with support must fit the number of records: one
    // record must be a vertex (1 - 1 = 0), two records must be edges (2 - 1 = 1).
    if (mode < 3 && record->GetCell() && record->GetSupport() && record->GetDimension() != n - 1)
      return VYR_FAIL("a record's cell does not have the dimension the search needs");
    // A reference record is resolved from the whole array and not from itself alone, so the loop
    // ends here. If that gives no object or several, the search goes on only when there are two
    // records.
    if (mode >= 3 && record->IsAReference())
    {
      VyrQelListOfTopologicalObject found;
      self->RecoverTopObjectFromReference(records, found);
      if (found.Size() == 1)
        single = found.GetFastAt(0);
      resolvedSingle = true;
      break;
    }
  }
  if (!resolvedSingle && n == 1)
  {
    VyrQelListOfTopologicalObject found;
    if (FAILED(self->RecoverTopObjects(static_cast<Record*>(records.GetFirst()), found)) || found.Size() != 1)
      return VYR_FAIL("the single record recovers no single object");
    single = found.GetFastAt(0);
  }
  if (single && IsVertex(single))
  {
    auto* vertex = static_cast<VyrQelTopVertex*>(single);
    // From mode 3 on, a vertex that is not external is answered as found, without moving to its
    // current vertex.
    if (mode < 3 || vertex->IsVertexType(static_cast<int>(VyrQelTopVertexKind::External)))
      vertex = vertex->GetCurrentVertex();
    // A hint that names another vertex rejects this answer. With one record the call then fails
    // just below; with two the pair search follows.
    if (!hint || hint == vertex)
    {
      index = 0;
      VyrHandOut({vertex}, objects, count);
      return count ? S_OK : E_FAIL;
    }
  }

  // Two records: the vertex where the objects of both meet.
  if (n != 2)
    return VYR_FAIL("the vertex search needs one or two records");
  VyrQelListOfTopologicalObject sides[2];
  VyrQelListOfTopologicalObject vertices[2] = {VyrQelListOfTopologicalObject(1),
                                               VyrQelListOfTopologicalObject(1)};
  for (int side = 0; side < 2; ++side)
  {
    // The record array counts from 1, so side 0 is record 1 and side 1 is record 2.
    if (FAILED(self->RecoverTopObjects(static_cast<Record*>(records[side + 1]), sides[side])) ||
        sides[side].IsEmpty())
      return VYR_FAIL("a record of the pair recovers no object");
    SideVertices(*self, sides[side], vertices[side]);
  }
  // The curve serves only to rank common vertices by distance, and only when the second record
  // gave exactly one edge. Otherwise no nearest vertex is known and an ambiguous result fails.
  const VyrQelTessCurve* curve = sides[1].Size() == 1 && IsEdge(sides[1].GetFastAt(0))
                                     ? static_cast<VyrQelTopEdge*>(sides[1].GetFastAt(0))->GetCurveOnSupport()
                                     : nullptr;
  std::vector<VyrQelTopVertex*> solutions;
  VyrQelTopVertex* nearest = nullptr;
  double nearestDistance = DBL_MAX;
  // Vertices are numbered in the order in which the first record yields them, so swapping the two
  // records can change which vertex a given index selects.
  for (VyrQelTopVertex* vertex : VyrTyped<VyrQelTopVertex>(vertices[0]))
  {
    if (!vertices[1].Contains(vertex))
      continue;
    solutions.push_back(vertex);
    const int number = static_cast<int>(solutions.size());
    if (curve)
    {
      double xyz[3];
      double closest[3];
      double abscissa = 0.0;
      double distance = DBL_MAX;
      vertex->GetCoor(xyz);
      curve->ClosestPoint(xyz, closest, abscissa, distance);
      if (distance < nearestDistance)
      {
        nearestDistance = distance;
        nearest = vertex;
      }
    }
    // Numbers start at 1. If V3 and V7 are common, index 2 answers V7, while index 0 selects
    // nothing and lets the loop count all solutions.
    if (!hint && number == index)
    {
      VyrHandOut({vertex}, objects, count);
      return count ? S_OK : E_FAIL;
    }
    if (hint && vertex == hint)
      index = number;
  }
  // A unique common vertex is the answer even if the index asked for a higher number.
  if (solutions.size() == 1)
  {
    VyrHandOut({solutions.front()}, objects, count);
    return count ? S_OK : E_FAIL;
  }
  if (solutions.empty())
  {
    Print(" Probleme GetTopVertex : pas de solution \n");
    return VYR_FAIL("the records give no vertex");
  }
  // Last way out of an ambiguous result: the vertex closest to the curve of the second record is
  // taken if it lies within a small fraction of the model scale.
  if (nearest && nearestDistance < ScaleTolerance(_TessSupport))
  {
    Print(" Probleme GetTopVertex : Rattrap de la solution non unique \n");
    VyrHandOut({nearest}, objects, count);
    return count ? S_OK : E_FAIL;
  }
  Print(" Probleme GetTopVertex : la solution n'est pas unique \n");
  return VYR_FAIL("the records give more than one vertex");
}

namespace
{
// The number of ends that a limit status says are limited.
int LimitedEnds(int limits)
{
  if (limits == VyrQelTopBothEndsLimited)
    return 2;
  // Any status other than the three limited ones counts as no limited end.
  return limits == VyrQelTopStartLimited || limits == VyrQelTopEndLimited ? 1 : 0;
}

bool SameVertex(const VyrQelTopVertex* given, const VyrQelTopVertex* current, const VyrQelTopVertex* native,
                int mode)
{
  // Higher modes accept more. The current vertex always counts, the edge's native vertex from mode
  // 3, and from mode 5 also a given vertex whose own current vertex is the edge's. The given
  // vertex must not be null.
  return given == current || (mode >= 3 && given == native) ||
         (mode >= 5 && given->GetCurrentVertex() == current);
}
}  // namespace

HRESULT VyrQelTopManager::GetTopEdge(VyrQelArrayOfPtr& records, int mode, short partial, int* const,
                                     int* const endRecordCounts, int* const endIndices, int& count,
                                     VyrQelTopologicalObject**& objects, int keepAll)
{
  count = 0;
  objects = nullptr;
  if (records.IsEmpty() || !_GlobalSpecifications || !AllUsable(records))
    return VYR_FAIL("no records, no global specifications, or a record cannot be used");
  const double tolerance = _GlobalSpecifications->GetGeomTolerance();

  // A preferred edge named by a last coordinates record, which the lookup consumes.
  VyrQelTopologicalObject* preferred = nullptr;
  // This has to come before the record counts are worked out, because the extra record sits at the
  // end of the array and would otherwise be counted as an edge record.
  if (mode > 5)
  {
    auto* last = static_cast<Record*>(records.GetLast());
    if (last->IsCoordinates() && last->GetDimension() == 1 && last->GetTopologyTag())
    {
      VyrQelArrayOfPtr alone;
      alone.Append(last);
      VyrQelListOfTopologicalObject found;
      RecoverTopObjects(alone, found);
      if (found.Size() == 1 && IsEdge(found.GetFastAt(0)))
        preferred = found.GetFastAt(0);
      // The caller's array gets shorter and the record is deleted, whether or not it led to an
      // edge. The caller must not keep a pointer to it.
      records.RemovePosition(records.Size());
      delete last;
    }
  }

  const int startRecords = endRecordCounts ? endRecordCounts[0] : 0;
  const int endRecords = endRecordCounts ? endRecordCounts[1] : 0;
  // The array holds the edge records first, then those of the start vertex, then those of the end
  // vertex. Five records with end counts {1, 1} give m = 3: records 1 to 3 describe the edge, 4
  // the start and 5 the end.
  const int m = records.Size() - startRecords - endRecords;
  if (m < 1)
    return VYR_FAIL("no records left between the end records");
  const int expectedEnds = (startRecords ? 1 : 0) + (endRecords ? 1 : 0);

  // The end vertices, each from its records (completed by the neighbouring edge record when one
  // edge record alone describes it).
  VyrQelTopVertex* ends[2] = {nullptr, nullptr};
  const int endCounts[2] = {startRecords, endRecords};
  int firstRecord = m + 1;
  for (int end = 0; end < 2; ++end)
  {
    // An end without records keeps a null vertex, which the matching below reads as an end that
    // was not given.
    if (!endCounts[end])
      continue;
    VyrQelArrayOfPtr sub;
    for (int k = 0; k < endCounts[end]; ++k)
      sub.Append(records[firstRecord + k]);
    firstRecord += endCounts[end];
    const auto* alone = static_cast<const Record*>(sub.GetFirst());
    // One edge does not determine a vertex, but two edges that meet do. The start is completed
    // with the first edge record and the end with the last, which turns the vertex lookup into its
    // two-record search.
    if (endCounts[end] == 1 && alone->GetCell() && alone->GetSupport() && alone->GetDimension() == 1 &&
        !alone->IsOnAbscissa())
      sub.Append(records[end == 0 ? 1 : m]);
    VyrQelTopVertex* noHint = nullptr;
    int vertexCount = 0;
    VyrQelTopologicalObject** vertex = nullptr;
    int dummyIndex = 0;
    int& index = endIndices ? endIndices[end] : dummyIndex;
    // No hint is passed, so the index of this end is an input that selects among several common
    // vertices. Without indices from the caller it is 0 and selects none.
    const HRESULT found = GetTopVertex(sub, mode, 0, noHint, index, vertexCount, vertex);
    if (FAILED(found))
      return found;
    ends[end] = static_cast<VyrQelTopVertex*>(vertex[0]);
    std::free(vertex);
  }

  VyrQelArrayOfPtr edgeRecords;
  for (int k = 1; k <= m; ++k)
    edgeRecords.Append(records[k]);
  VyrQelListOfTopologicalObject found;
  RecoverTopObjects(records, found);
  VyrQelListOfTopologicalObject recorded(1);  // E
  for (VyrQelTopologicalObject* object : found)
    if (IsEdge(object))
      VyrQelTopLists::Append(recorded, object);
  VyrQelListOfTopologicalObject current(1);  // CE
  VyrQelListOfTopologicalObject crossed(1);
  for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(recorded))
  {
    VyrQelListOfTopologicalObject edges;
    VyrQelListOfTopologicalObject others;
    object->GetCurrentEdges(2, edges, &others);
    for (VyrQelTopologicalObject* edge : edges)
      VyrQelTopLists::Append(current, edge);
    for (VyrQelTopologicalObject* edge : others)
      VyrQelTopLists::Append(crossed, edge);
  }
  // The current edges must come first in this list: the loop below uses the last of them to tell
  // when it has moved on to the wider candidates.
  VyrQelListOfTopologicalObject candidates(1);
  for (VyrQelTopologicalObject* edge : current)
    VyrQelTopLists::Append(candidates, edge);
  // Widens the search with the recorded edges and the crossed ones, except external edges. With
  // several edge records it also adds the composite edges that meet at the ends of a crossed edge.
  if (!keepAll)
  {
    for (VyrQelTopologicalObject* edge : recorded)
      if (edge->IsFlagged(VyrQelTopStatus::External) <= 0)
        VyrQelTopLists::Append(candidates, edge);
    for (VyrQelTopologicalObject* object : crossed)
    {
      if (object->IsFlagged(VyrQelTopStatus::External) > 0)
        continue;
      VyrQelTopLists::Append(candidates, object);
      if (m <= 1)
        continue;
      VyrQelTopVertex* natives[2] = {nullptr, nullptr};
      static_cast<VyrQelTopEdge*>(object)->GetVertices(natives[0], natives[1]);
      for (VyrQelTopVertex* native : natives)
        for (VyrQelTopVertex* vertex : {native, native ? native->GetCurrentVertex() : nullptr})
        {
          if (!vertex)
            continue;
          VyrQelListOfTopologicalObject connected;
          vertex->GetConnected(VyrQelTopologicalDimension::Edge, connected, 0, 0);
          for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(connected))
            if (edge->GetNumberOfComponents() > 1)
              VyrQelTopLists::Append(candidates, edge);
        }
    }
  }

  // Once the current edges are examined, a single accepted edge ends the search unless all are kept.
  const VyrQelTopologicalObject* lastCurrent =
      current.IsEmpty() ? nullptr : current.GetFastAt(current.Size() - 1);
  bool pastCurrent = current.IsEmpty();
  const VyrQelTopologicalObject* previous = nullptr;
  VyrQelListOfTopologicalObject accepted(1);
  bool firstCandidate = true;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(candidates))
  {
    // The flag is raised on the candidate after the last current edge. With current edges A and B
    // and a wider candidate C, B is still examined after A was accepted, and the loop stops at C.
    if (previous && previous == lastCurrent)
      pastCurrent = true;
    previous = edge;
    if (!keepAll && pastCurrent && accepted.Size() == 1)
      break;
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    edge->GetCurrentVertices(a, b);
    // Noted before the vertices are tested, so the privilege of the first candidate is not passed
    // on to the next one when the first is skipped.
    const bool isFirst = firstCandidate;
    firstCandidate = false;
    if (!a || !b)
      continue;
    VyrQelTopVertex* na = nullptr;
    VyrQelTopVertex* nb = nullptr;
    edge->GetVertices(na, nb);
    VyrQelArrayOfPtr supports;
    VyrQelTopGeometryLimitStatus limits = VyrQelTopBothEndsLimited;
    // The support records produced here belong to this loop and are destroyed at the end of each
    // pass. A new early exit placed before that point would leak them.
    edge->GetSupports(mode, supports, limits, 0);
    int edgeLimits = limits;
    const int k = LimitedEnds(edgeLimits);
    // The edge must be limited at as many ends as were given. With partial set to 1, an edge
    // limited at one end is also examined when two ends were given.
    bool examined = k == expectedEnds || (partial == 1 && k == 1 && expectedEnds == 2);
    // An edge that closes on one vertex is examined whatever its limits say and is then treated as
    // unlimited. This is how a closed edge is found when no end records are given.
    if (!examined && partial != 1 && a == b)
    {
      examined = true;
      edgeLimits = VyrQelTopNoEndLimited;
    }
    bool accept = examined && supports.Size() == m;
    if (accept)
    {
      // Every support must be one of the edge records; the first candidate may carry tag records.
      int tagged = 0;
      for (const Record* support : VyrTyped<const Record>(supports))
      {
        bool matched = false;
        for (const Record* recordEntry : VyrTyped<const Record>(edgeRecords))
          if (support && support->IsEqual(recordEntry, tolerance))
          {
            matched = true;
            break;
          }
        if (matched)
          continue;
        // Only the first candidate may have supports that are bare topology tags matching no
        // record. With three supports, one tag and two matches pass, but three tags are refused
        // below because nothing would tie the edge to the records.
        if (isFirst && support && support->IsTopology())
          ++tagged;
        else
        {
          accept = false;
          break;
        }
      }
      if (accept && tagged && tagged == supports.Size())
        accept = false;
    }
    if (accept)
    {
      VyrQelTopVertex* v0 = ends[0];
      VyrQelTopVertex* v1 = ends[1];
      // Without a start vertex, and with no end vertex or an edge not limited at its end only,
      // there is nothing to compare, so only an unlimited edge is accepted.
      if (!v0 && (!v1 || edgeLimits != VyrQelTopEndLimited))
        accept = edgeLimits == VyrQelTopNoEndLimited;
      else if (!v0)
        accept = SameVertex(v1, b, nb, mode);
      else if (!v1)
        accept = edgeLimits == VyrQelTopStartLimited || partial == 1 ? SameVertex(v0, a, na, mode)
                                                                     : edgeLimits == VyrQelTopNoEndLimited;
      else
      {
        // With both vertices given, the edge may run either way for the current vertices and, from
        // mode 3, for the native ones. The comparison added from mode 5 holds in one direction
        // only and does not depend on the limits.
        const bool limited = edgeLimits == VyrQelTopBothEndsLimited || partial == 1;
        accept = (limited && ((v0 == a && v1 == b) || (v0 == b && v1 == a))) ||
                 (mode >= 3 && limited && ((v0 == na && v1 == nb) || (v0 == nb && v1 == na))) ||
                 (mode >= 5 && v0->GetCurrentVertex() == a && v1->GetCurrentVertex() == b);
      }
    }
    Destroy(supports);
    if (accept)
      VyrQelTopLists::Append(accepted, edge);
  }

  // Fallback for several edge records when no candidate fitted: any edge of the manager made of
  // exactly m components, each of them a recorded edge. The end vertices are not compared in this
  // pass.
  if (accepted.IsEmpty() && mode >= 3 && m > 1)
    for (VyrQelTopEdge* edge = _FirstEdge; edge; edge = edge->GetNext())
    {
      if (edge->GetNumberOfComponents() != m)
        continue;
      bool allRecorded = true;
      for (int i = 0; i < m && allRecorded; ++i)
      {
        VyrQelTopEdge* component = nullptr;
        VyrQelTopVertex* from = nullptr;
        VyrQelTopVertex* to = nullptr;
        int orientation = 1;
        allRecorded = SUCCEEDED(edge->GetComponentAt(i, component, from, to, orientation)) &&
                      recorded.Contains(component);
      }
      if (allRecorded)
        VyrQelTopLists::Append(accepted, edge);
    }

  if (accepted.Size() == 1)
  {
    VyrHandOut(Objects(accepted), objects, count);
    return count ? S_OK : E_FAIL;
  }
  if (accepted.IsEmpty())
  {
    Print(" Probleme GetTopEdge : pas de solution \n");
    return VYR_FAIL("no edge fits the records");
  }
  // Several edges fit, so the ends are now compared strictly from start to end through the current
  // vertices. An edge accepted above in the reverse direction is dropped here, and an end that was
  // not given excludes nothing.
  for (int i = accepted.Size() - 1; i >= 0; --i)
  {
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    static_cast<VyrQelTopEdge*>(accepted.GetFastAt(i))->GetCurrentVertices(a, b);
    if ((ends[0] && a != ends[0]->GetCurrentVertex()) || (ends[1] && b != ends[1]->GetCurrentVertex()))
      VyrQelTopLists::RemoveAt(accepted, i);
  }
  // Among the remaining edges the preferred one wins, then the first external one, then simply the
  // first. A single edge is handed out even when the caller asked to keep all candidates.
  VyrQelTopologicalObject* result = nullptr;
  if (accepted.Size() >= 2 && preferred && accepted.Contains(preferred))
    result = preferred;
  for (VyrQelTopologicalObject* edge : accepted)
    if (!result && edge->IsFlagged(VyrQelTopStatus::External) > 0)
      result = edge;
  if (!result && !accepted.IsEmpty())
    result = accepted.GetFastAt(0);
  // Reached only when the strict comparison of the ends removed every edge that had been accepted.
  if (!result)
  {
    Print(" Probleme GetTopEdge : la solution n'est pas unique \n");
    return VYR_FAIL("no single edge among those that fit the records");
  }
  VyrHandOut({result}, objects, count);
  return count ? S_OK : E_FAIL;
}
