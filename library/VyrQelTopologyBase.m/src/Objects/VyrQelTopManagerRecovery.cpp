// The recovery of topological objects from geometry records after a rebuild, and the records that
// describe a chain of edges so that its edge can be found again. The typed lookups of faces,
// regions, domains, contours, vertices and edges are in VyrQelTopManagerRecordLookups.cpp.
//
// A record names a CAD cell under a support path (with an abscissa on a CAD edge, a point or an
// external id), or the stream number the object had, or two other records (a reference record).
#include "VyrCell.h"
#include "VyrEdge.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelPath.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeExternal.h"
#include "VyrQelTopGeometryData.h"
#include "VyrQelTopGeometryLimitStatus.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRecordChecks.h"
#include "VyrQelTopVertex.h"
#include "VyrTyped.h"
#include "VyrVertex.h"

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

// Drops, when more than one edge was found and the record names an external id, the external edges
// made from another source.
void KeepExternalId(VyrQelListOfTopologicalObject& edges, int id)
{
  // A single edge is kept even when its source differs from the id, and an id of 0 means that no
  // filter applies. With several edges the filter may drop all of them, so callers have to cope
  // with an empty list afterwards.
  if (edges.Size() == 1 || !id)
    return;
  // Walking from the end keeps the indices still to be visited valid while entries are removed.
  for (int i = edges.Size() - 1; i >= 0; --i)
  {
    VyrQelTopologicalObject* edge = edges.GetFastAt(i);
    // The kind is tested before the cast, since only an external edge has a source number. Edges
    // of other kinds stay whatever the id is.
    if (IsEdgeOfKind(edge, VyrQelTopEdgeKind::External) &&
        static_cast<const VyrQelTopEdgeExternal*>(edge)->GetSourceNumber() != id)
      VyrQelTopLists::RemoveAt(edges, i);
  }
}
}  // namespace

// -- Single records -------------------------------------------------------------------------------------

HRESULT VyrQelTopManager::RecoverTopObjects(VyrQelTopGeometryData* record,
                                            VyrQelListOfTopologicalObject& objects)
{
  // The output is cleared before the checks, so a failing call leaves an empty list and not the
  // objects of an earlier one.
  objects.RemoveAll();
  // A reference record is refused because it can be resolved only once the objects of the records
  // it refers to are known. RecoverTopObjectFromReference does that.
  if (!record || record->IsAReference())
    return E_INVALIDARG;
  double point[3];
  for (int i = 0; i < 3; ++i)
    point[i] = record->GetCoordinates()[i];

  VyrCell* cell = record->GetCell();
  VyrQelPath* path = record->GetSupport();
  // Without both a cell and a path the record can be found only by its point or by its stream
  // number. Coordinates are tried first, and the dimension then decides between a vertex and an
  // edge.
  if (!cell || !path)
  {
    VyrQelTopologicalObject* found = nullptr;
    if (record->IsCoordinates())
    {
      if (record->GetDimension() == 0)
        found = RecoverTopVertexFromCoordinates(point, 0);
      else if (record->GetDimension() == 1)
        found = RecoverTopEdgeFromCoordinates(point);
      else
        return VYR_FAIL("a record by coordinates is neither a vertex nor an edge");
    }
    else if (record->IsTopology())
      found = GetObjectFromStreamNumber(record->GetTopologyTag());
    else
      return VYR_FAIL("the record is neither by coordinates nor by topology");
    if (!found)
      return VYR_FAIL("the record names no object");
    VyrQelTopLists::Append(objects, found);
    return S_OK;
  }

  switch (record->GetDimension())
  {
  case 0:
  {
    VyrQelTopVertex* vertex = nullptr;
    // A record of a vertex takes one of two routes: a CAD vertex is looked up directly, while a
    // CAD edge needs an abscissa to place the vertex along the topological edge found on it.
    if (cell->GetDimension() == 0)
      vertex = GetTopVertex(static_cast<VyrVertex*>(cell), path, record->GetProjId(), 0);
    else if (cell->GetDimension() == 1 && record->IsOnAbscissa())
    {
      VyrQelListOfTopologicalObject edges;
      GetBasicTopEdges(static_cast<VyrEdge*>(cell), path, edges, 0, nullptr);
      KeepExternalId(edges, record->GetProjId());
      // An abscissa has a meaning along one edge only. When the lookup and the id filter leave
      // none or several, no vertex is chosen here and the secured coordinates are the last resort.
      if (edges.Size() == 1)
        vertex = RecoverTopVertexFromAbscissa(static_cast<VyrQelTopEdge*>(edges.GetFastAt(0)),
                                              record->GetAbscissa());
    }
    // The point is used only when the record declares its coordinates secured. Otherwise a failed
    // lookup is reported and not replaced by whatever vertex lies near the point.
    if (!vertex && record->IsCoordinatesSecured())
      vertex = RecoverTopVertexFromCoordinates(point, 1);
    if (!vertex)
      return VYR_FAIL("the record's abscissa gives no vertex");
    VyrQelTopLists::Append(objects, vertex);
    return S_OK;
  }
  case 1:
  {
    VyrQelListOfTopologicalObject edges;
    if (cell->GetDimension() == 1)
      GetBasicTopEdges(static_cast<VyrEdge*>(cell), path, edges, 0, nullptr);
    // The filter comes before the test for an empty list, so that secured coordinates also serve
    // when every edge found came from another source.
    KeepExternalId(edges, record->GetProjId());
    if (edges.IsEmpty() && record->IsCoordinatesSecured())
      if (VyrQelTopEdge* nearest = RecoverTopEdgeFromCoordinates(point))
        VyrQelTopLists::Append(objects, nearest);
    // One CAD edge may carry several topological edges, and all that remain are returned. Finding
    // none is still a success here, unlike the vertex case, so the caller has to look at the size
    // of the list.
    for (VyrQelTopologicalObject* edge : edges)
      VyrQelTopLists::Append(objects, edge);
    return S_OK;
  }
  case 2:
  {
    // The object comes from the tessellated support, which knows the owner of each cell. A missing
    // support gives a null owner and ends in the same failure as a path that does not match.
    auto* owner =
        _TessSupport ? static_cast<VyrQelTopologicalObject*>(_TessSupport->GetOwner(cell)) : nullptr;
    const VyrQelPath* support = owner ? owner->GetSupport() : nullptr;
    if (!support || !path->IsMatching(support))
      return VYR_FAIL("the record's path does not match the cell's owner");
    VyrQelTopLists::Append(objects, owner);
    return S_OK;
  }
  default:
    return VYR_FAIL("the record has an unknown kind");
  }
}

// Recovers an array in two steps: plain records one by one, then the reference records together
// with the base records they need. A record that fails is passed over, and the result is still
// S_OK, so success does not mean that every record gave an object.
HRESULT VyrQelTopManager::RecoverTopObjects(VyrQelArrayOfPtr& records, VyrQelListOfTopologicalObject& objects)
{
  objects.RemoveAll();
  bool setAside = false;
  for (Record* record : VyrTyped<Record>(records))
  {
    // Base records are set aside as well, because they only help to resolve a reference and their
    // own objects are not wanted in the result. A null record passes this test and is then refused
    // by the single-record call.
    if (record && (record->IsAReference() || record->IsReferenced()))
    {
      setAside = true;
      continue;
    }
    VyrQelListOfTopologicalObject found;
    if (SUCCEEDED(RecoverTopObjects(record, found)))
      for (VyrQelTopologicalObject* object : found)
        VyrQelTopLists::Append(objects, object);
  }
  if (setAside)
  {
    VyrQelListOfTopologicalObject referenced;
    // The whole array is handed over, not only the records set aside, and that call walks it in
    // its own order.
    if (SUCCEEDED(RecoverTopObjectFromReference(records, referenced)))
      for (VyrQelTopologicalObject* object : referenced)
        VyrQelTopLists::Append(objects, object);
  }
  // Several records can lead to the same object, for instance two CAD edges under one topological
  // edge.
  objects.RemoveDuplicate();
  return S_OK;
}

// -- Reference records ------------------------------------------------------------------------------------

namespace
{
// The edges common to two vertices, without duplicates.
void CommonEdges(const VyrQelTopVertex* first, const VyrQelTopVertex* second,
                 VyrQelListOfTopologicalObject& edges)
{
  edges.RemoveAll();
  first->GetCommonObjects(second, VyrQelTopologicalDimension::Edge, edges, 0, nullptr);
  edges.RemoveDuplicate();
}
}  // namespace

// Resolves one reference record from the objects already found for the records it refers to. The
// objects array must have two entries: the first may not be null, and a null second one means a
// single reference. S_OK can come with a null result when the pair has no meaning for the record's
// dimension, so callers must test both.
HRESULT VyrQelTopManager::RecoverTopObjectFromReference(VyrQelTopGeometryData* record,
                                                        VyrQelTopologicalObject** const objects,
                                                        VyrQelTopologicalObject*& result)
{
  result = nullptr;
  if (!record || !record->IsAReference() || !objects || !objects[0])
    return E_INVALIDARG;
  VyrQelTopologicalObject* first = objects[0];
  VyrQelTopologicalObject* second = objects[1];
  // One reference alone can only describe a vertex placed at an abscissa on an edge.
  if (!second)
  {
    if (!record->IsOnAbscissa() || !IsEdge(first))
      return VYR_FAIL("a single reference is not an edge with an abscissa");
    result = RecoverTopVertexFromAbscissa(static_cast<VyrQelTopEdge*>(first), record->GetAbscissa());
    return result ? S_OK : E_FAIL;
  }

  if (IsVertex(first) && IsVertex(second))
  {
    auto* a = static_cast<VyrQelTopVertex*>(first);
    auto* b = static_cast<VyrQelTopVertex*>(second);
    if (record->GetDimension() == 0)
    {
      // The vertex that replaced both, or one that replaced the other.
      if (a->GetHChild() && a->GetHChild() == b->GetHChild())
        result = a->GetHChild();
      else if (a->GetHChild() == b)
        result = b;
      else if (b->GetHChild() == a)
        result = a;
      return result ? S_OK : E_FAIL;
    }
    if (record->GetDimension() != 1)
      return S_OK;
    VyrQelListOfTopologicalObject edges;
    // The edge is sought between the vertices as given first, and their current vertices are tried
    // only if that finds nothing. The order is a with b, a with current b, current a with b, then
    // both current, and the first pair with a common edge wins.
    CommonEdges(a, b, edges);
    if (edges.IsEmpty())
    {
      VyrQelTopVertex* currentB = b->GetCurrentVertex();
      if (!currentB)
        return VYR_FAIL("the second reference has no current vertex");
      CommonEdges(a, currentB, edges);
      VyrQelTopVertex* currentA = a->GetCurrentVertex();
      if (edges.IsEmpty())
      {
        // A missing current vertex of the first reference matters only when no edge has been found
        // yet. If a and the current b already share one, it is never used.
        if (!currentA)
          return VYR_FAIL("the first reference has no current vertex");
        CommonEdges(currentA, b, edges);
      }
      if (edges.IsEmpty())
        CommonEdges(currentA, currentB, edges);
      if (edges.IsEmpty())
        return VYR_FAIL("no edge joins the two references");
    }
    if (edges.Size() == 1)
    {
      result = edges.GetFastAt(0);
      return S_OK;
    }
    // Several: the single edge drawn on a face among them.
    VyrQelTopologicalObject* onFace = nullptr;
    int onFaceCount = 0;
    for (VyrQelTopologicalObject* edge : edges)
      if (IsEdgeOfKind(edge, VyrQelTopEdgeKind::OnFace))
      {
        onFace = edge;
        ++onFaceCount;
      }
    // With several common edges, exactly one on a face settles the choice. For example, one edge
    // on a face and two of other kinds gives the first, while two on faces are ambiguous and fail.
    if (onFaceCount != 1)
      return VYR_FAIL("the two references do not share a single edge on a face");
    result = onFace;
    return S_OK;
  }
  if (IsEdge(first) && IsEdge(second))
  {
    if (record->GetDimension() != 1)
      return VYR_FAIL("two edge references do not make an edge record");
    // The second edge only has to be an edge: the result is the child of the first, and it is null
    // when that edge has none.
    result = static_cast<VyrQelTopEdge*>(first)->GetChild();
    return S_OK;
  }
  return S_OK;
}

// Resolves the reference records of an array by repeated passes, because a reference may stand
// before the records it needs or refer to another reference. Base records are recovered directly,
// and only references that no other record uses give objects to the caller.
HRESULT VyrQelTopManager::RecoverTopObjectFromReference(VyrQelArrayOfPtr& records,
                                                        VyrQelListOfTopologicalObject& objects)
{
  objects.RemoveAll();
  if (records.IsEmpty())
    return E_UNEXPECTED;
  if (!_GlobalSpecifications)
    return VYR_FAIL("the global specifications are missing");
  if (!AllUsable(records))
    return VYR_FAIL("a record cannot be used");

  // The map only borrows the records and objects: it holds the object found for each record, and a
  // record missing from it is still unresolved.
  VyrQelMapPtrToPtr resolved(records.Size());
  int references = 0;  // reference records that are not base records
  for (const Record* record : VyrTyped<const Record>(records))
  {
    if (record->IsAReference() && !record->IsReferenced())
      ++references;
  }
  // A resolved referenced record stands for its object; an unresolved one holds its reference back.
  auto objectOf = [&](Record* referenced, VyrQelTopologicalObject*& object) {
    object = nullptr;
    if (!referenced)
      return true;
    void* value = nullptr;
    if (resolved.Lookup(referenced, value) < 0)
      return false;
    object = static_cast<VyrQelTopologicalObject*>(value);
    return true;
  };

  // Every pass checks and resolves what it can; the walk ends after the pass that leaves no reference
  // unresolved, so an array without references is still walked once.
  int resolvedReferences = 0;
  // Take R, A, B, where R refers to A and B. The first pass holds R back and resolves A and B, the
  // second resolves R, the count reaches 1 of 1 and the walk ends. The bound on the passes stops
  // it when a reference can never be resolved.
  for (int pass = 0; pass < records.Size(); ++pass)
  {
    for (Record* record : VyrTyped<Record>(records))
    {
      // Skipping resolved records keeps a later pass from recovering them again and from counting
      // a reference twice.
      if (resolved.IsIn(record))
        continue;
      if (record->IsAReference())
      {
        Record* referenced[2] = {nullptr, nullptr};
        record->GetReferences(referenced[0], referenced[1]);
        VyrQelTopologicalObject* pair[2] = {nullptr, nullptr};
        if (!objectOf(referenced[0], pair[0]) || !objectOf(referenced[1], pair[1]))
          continue;
        VyrQelTopologicalObject* result = nullptr;
        // A failure is not final here: the record stays out of the map and is tried again in the
        // next pass. One that never succeeds is left out of the result without an error.
        if (FAILED(RecoverTopObjectFromReference(record, pair, result)))
          continue;
        resolved.Add(record, result);
        if (!record->IsReferenced())
          ++resolvedReferences;
      }
      else if (record->IsReferenced())
      {
        VyrQelListOfTopologicalObject found;
        // A base record has to stand for one definite object, since the reference built on it
        // takes a single object per side. None or several ends the whole call.
        if (FAILED(RecoverTopObjects(record, found)) || found.Size() != 1)
          return VYR_FAIL("a referenced record does not recover exactly one object");
        resolved.Add(record, found.GetFastAt(0));
      }
      else
        return VYR_FAIL("a record neither refers to others nor is referred to");
    }
    if (resolvedReferences >= references)
      break;
  }
  // The objects are collected after the passes, in the order of the array and not in the order in
  // which the records were resolved.
  for (Record* record : VyrTyped<Record>(records))
  {
    void* value = nullptr;
    if (record->IsAReference() && !record->IsReferenced() && resolved.Lookup(record, value) >= 0)
      VyrQelTopLists::Append(objects, static_cast<VyrQelTopologicalObject*>(value));
  }
  objects.RemoveDuplicate();
  return S_OK;
}

// -- Records of a chain of edges
// ----------------------------------------------------------------------------------

namespace
{
bool IsPlainEdgeSupport(const Record* record)
{
  return record && record->GetCell() && record->GetSupport() && !record->IsOnAbscissa() &&
         !record->IsTopology() && !record->IsAReference() && !record->IsCoordinates() &&
         !record->IsReferenced();
}
}  // namespace

// Builds the records that describe a chain of edges: first the supports of the edges along the
// chain, then, for each limited end, those of its end vertex. The records are appended to
// supports. On a failure part way, those already appended stay there.
HRESULT VyrQelTopManager::GetSupports(int numberOfEdges, VyrQelTopEdge** edges, int* orientations, int mode,
                                      int openEnds, VyrQelArrayOfPtr& supports,
                                      VyrQelTopGeometryLimitStatus& limits, short& partial,
                                      int* const endIndices, int* const endRecordCounts) const
{
  limits = VyrQelTopBothEndsLimited;
  if (!_GlobalSpecifications)
    return VYR_FAIL("the global specifications are missing");
  partial = openEnds ? 1 : 0;
  if (numberOfEdges <= 0 || !edges || !orientations)
    return VYR_FAIL("no edges or orientations");
  // The per-end outputs are optional and start at 0, so an end that is not described below reports
  // no index and no records.
  for (int end = 0; end < 2; ++end)
  {
    if (endIndices)
      endIndices[end] = 0;
    if (endRecordCounts)
      endRecordCounts[end] = 0;
  }
  const double tolerance = _GlobalSpecifications->GetGeomTolerance();

  // The supports of the edges, in the chain's direction, a support shared by two neighbours once.
  int firstLimits = VyrQelTopNoEndLimited;
  int lastLimits = VyrQelTopNoEndLimited;
  int firstOrientation = 1;
  int lastOrientation = 1;
  const VyrQelTopEdge* firstEdge = nullptr;
  const VyrQelTopEdge* lastEdge = nullptr;
  for (int i = 0; i < numberOfEdges; ++i)
  {
    VyrQelTopEdge* edge = edges[i];
    if (!edge)
      continue;
    VyrQelArrayOfPtr own;
    VyrQelTopGeometryLimitStatus edgeLimits = VyrQelTopBothEndsLimited;
    edge->GetSupports(mode, own, edgeLimits, 0);
    if (own.IsEmpty())
      return VYR_FAIL("an edge has no supports");
    // An edge run backwards lists its supports from its own end to its start, so they are reversed
    // to follow the chain.
    if (orientations[i] == -1)
      own.Reverse();
    for (Record* support : VyrTyped<Record>(own))
    {
      const auto* previous = static_cast<const Record*>(supports.GetLast());
      // Supports F1, F2 followed by F2, F3 give F1, F2, F3. The repeated record is deleted here
      // because it belongs to this call and nobody else would receive it. Reference records and
      // base records are kept even when equal, since other records may be tied to that very
      // instance.
      if (!support->IsAReference() && !support->IsReferenced() && previous &&
          support->IsEqual(previous, tolerance))
        delete support;
      else
        supports.Append(support);
    }
    // The first and last edges are the ones that are not null, so null entries at either end of
    // the array do not hide the true ends of the chain.
    if (!firstEdge)
    {
      firstEdge = edge;
      firstLimits = edgeLimits;
      firstOrientation = orientations[i];
    }
    lastEdge = edge;
    lastLimits = edgeLimits;
    lastOrientation = orientations[i];
  }
  if (!firstEdge)
    return VYR_FAIL("every edge of the chain is null");

  // Bit 1 marks the start of an edge as limited and bit 2 its end. For a reversed edge the two
  // change places: a first edge with limits 1 and orientation -1 is limited at the end that
  // touches the next edge, so the start of the chain is not limited.
  const bool startLimited = (firstLimits & (firstOrientation == -1 ? 2 : 1)) != 0;
  const bool endLimited = (lastLimits & (lastOrientation == -1 ? 1 : 2)) != 0;
  if (!openEnds && !(startLimited && endLimited))
    limits = startLimited ? VyrQelTopStartLimited : endLimited ? VyrQelTopEndLimited : VyrQelTopNoEndLimited;
  else
    limits = VyrQelTopBothEndsLimited;

  VyrQelTopVertex* chainEnds[2] = {nullptr, nullptr};
  VyrQelTopVertex* a = nullptr;
  VyrQelTopVertex* b = nullptr;
  firstEdge->GetCurrentVertices(a, b);
  chainEnds[0] = firstOrientation == -1 ? b : a;
  lastEdge->GetCurrentVertices(a, b);
  chainEnds[1] = lastOrientation == -1 ? a : b;
  // A chain that closes on itself has no ends to describe, which overrides the limits found above,
  // even with open ends requested.
  if (chainEnds[0] == chainEnds[1])
    limits = VyrQelTopNoEndLimited;

  for (int end = 0; end < 2; ++end)
  {
    const bool wanted = end == 0 ? (limits == VyrQelTopStartLimited || limits == VyrQelTopBothEndsLimited)
                                 : (limits == VyrQelTopEndLimited || limits == VyrQelTopBothEndsLimited);
    VyrQelTopVertex* vertex = chainEnds[end];
    if (!wanted || !vertex)
      continue;
    VyrQelArrayOfPtr own;
    VyrQelTopGeometryLimitStatus vertexLimits = VyrQelTopNoEndLimited;
    short vertexFlag = 0;
    vertex->GetSupports(mode, own, vertexLimits, vertexFlag, 0);
    auto* reference = static_cast<Record*>(end == 0 ? supports.GetFirst() : supports.GetLast());
    bool plain = IsPlainEdgeSupport(reference);
    for (const Record* entry : VyrTyped<const Record>(own))
      plain = plain && IsPlainEdgeSupport(entry);
    if (mode < 3 || plain)
    {
      if (own.Size() == 2 && !static_cast<const Record*>(own[2])->IsEqual(reference, tolerance))
        own.Swap(1, 2);
      VyrQelTopVertex* hint = vertex;
      int index = 0;
      int found = 0;
      VyrQelTopologicalObject** objects = nullptr;
      GetTopVertex(own, mode, vertexFlag, hint, index, found, objects);
      // The entry is read only when exactly one vertex was found, so an empty result is not
      // dereferenced. Any other outcome means that the supports alone do not single out this
      // vertex, and the index is handed back to tell them apart.
      const bool exactly = found == 1 && objects[0] == vertex;
      // The array of objects comes from the C allocator and is released here, while the objects in
      // it are not touched.
      std::free(objects);
      if (!exactly && endIndices)
        endIndices[end] = index;
      if (!reference)
        limits = VyrQelTopLimitSupportsIncomplete;
      else
      {
        // The vertex's supports other than the reference describe the end.
        int moved = 0;
        for (int k = 1; k <= own.Size(); ++k)
        {
          auto* support = static_cast<Record*>(own[k]);
          if (!support)
          {
            limits = VyrQelTopLimitSupportsIncomplete;
            break;
          }
          if (support->IsEqual(reference, tolerance))
            continue;
          supports.Append(support);
          // Clearing the slot passes the ownership to supports. Without it, Destroy below would
          // delete a record that the caller now holds.
          own[k] = nullptr;
          ++moved;
        }
        if (endRecordCounts)
          endRecordCounts[end] = moved;
      }
      // What is left in the array was not moved, such as the records equal to the reference, and
      // has to be deleted here.
      Destroy(own);
    }
    else
    {
      // All the vertex's records are passed on whole, including those that equal the reference,
      // and the count covers all of them.
      supports.Append(own);
      if (endRecordCounts)
        endRecordCounts[end] = own.Size();
    }
  }
  return S_OK;
}
