// Topological queries on the cell database: incidences, common cells, related cells and the
// compressed adjacencies that the octree mesher reads. They walk records and links only.
#include "VyrQelGeomOperators.h"

#include "VyrQelBDTopoRequire.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// Answers which cells bound, share or contain others, and writes the adjacencies into arrays
// supplied by the caller. A vertex leads through its uses to faces, an edge through its uses to
// faces, and a face use links a face with a volume; the edge chain hanging on a face use leads
// back down to edges and vertices. GetCommonCell builds on IsBoundaryOf, GetCommonFace and LiesOn,
// and compares type codes, so it relies on them rising from vertex to volume. GetAssociativitySize
// has to run before GetAssociativityLinks, which consumes the arrays it prepares.
std::uint32_t TypeOf(const Attrb* record) { return VyrQelBDTopoAttrb::GetGeomType(record); }

Medus* EdgeChainOf(const Attrb* face)
{
  auto* faceUse = static_cast<Mfcus*>(face->firstUse);
  return faceUse ? faceUse->firstEdgeUse : nullptr;
}

// The use of the face in the volume, or null.
const Mfcus* FaceUseIn(const Attrb* face, const Attrb* volume)
{
  for (auto* use = static_cast<const Mfcus*>(face->firstUse); use; use = use->nextOfFace)
    if (use->volume == volume)
      return use;
  return nullptr;
}

// Whether the edge use touches the record: starts or ends at a vertex, is a use of an edge, lies on
// any other record.
bool Touches(const Medus* use, const Attrb* record)
{
  switch (TypeOf(record))
  {
  case VyrQelGeomVertex:
    return use->start == record || use->end == record;
  case VyrQelGeomEdge:
    return use->edge == record;
  // A volume ends up here too and never matches, since a use names a face.
  default:
    return use->face == record;
  }
}

bool ChainTouches(const Attrb* face, const Attrb* record)
{
  for (const Medus* use = EdgeChainOf(face); use; use = use->nextOfFace)
    if (Touches(use, record))
      return true;
  return false;
}

// Whether a face through the vertex or edge, or the face itself, has a use in the volume.
bool LiesOn(const Attrb* record, const Attrb* volume)
{
  if (record == volume)
    return true;
  switch (TypeOf(record))
  {
  case VyrQelGeomVertex:
    for (auto* use = static_cast<const Mvtus*>(record->firstUse); use; use = use->next)
      if (use->face && FaceUseIn(use->face, volume))
        return true;
    return false;
  case VyrQelGeomEdge:
    for (auto* use = static_cast<const Medus*>(record->firstUse); use; use = use->nextOfEdge)
      if (use->face && FaceUseIn(use->face, volume))
        return true;
    return false;
  case VyrQelGeomFace:
  {
    // A face needs a nonzero orientation in the volume, while a vertex or edge is accepted through
    // any face use in it.
    const Mfcus* use = FaceUseIn(record, volume);
    return use && use->orientation != 0;
  }
  default:
    return false;
  }
}
}  // namespace

// The answer is signed, and zero means that x does not bound y. An edge gives 1 for its start and
// -1 for its end, a face gives the loop number of the edge, and a volume gives the orientation of
// the face. Callers that only want incidence test for nonzero.
int VyrQelGeomOperators::IsBoundaryOf(const Attrb* x, const Attrb* y) const
{
  VYR_QEL_BD_REQUIRE(x && y, "Attr1 && Attr2");
  if (x == y)
    return 1;
  const std::uint32_t xType = TypeOf(x);
  switch (TypeOf(y))
  {
  case VyrQelGeomEdge:
  {
    // Only the first use is read, so the sign follows its direction. On a closed edge the start
    // test wins and the answer is 1.
    const auto* use = static_cast<const Medus*>(y->firstUse);
    if (xType != VyrQelGeomVertex || !use)
      return 0;
    if (use->start == x)
      return 1;
    return use->end == x ? -1 : 0;
  }
  case VyrQelGeomFace:
    if (xType == VyrQelGeomVertex)
    {
      for (auto* use = static_cast<const Mvtus*>(x->firstUse); use; use = use->next)
        if (use->face == y)
          return 1;
      return 0;
    }
    if (xType == VyrQelGeomEdge)
    {
      // An edge used twice by the same face answers with the loop of the use met first.
      for (auto* use = static_cast<const Medus*>(x->firstUse); use; use = use->nextOfEdge)
        if (use->face == y)
          return use->loop;
    }
    return 0;
  case VyrQelGeomVolume:
    if (xType == VyrQelGeomVertex || xType == VyrQelGeomEdge)
      return LiesOn(x, y) ? 1 : 0;
    if (xType == VyrQelGeomFace)
    {
      const Mfcus* use = FaceUseIn(x, y);
      return use ? use->orientation : 0;
    }
    return 0;
  default:
    return 0;
  }
}

// Searches from the closest relation outwards: the same record, one bounding the other, a shared
// lower cell, an edge joining two vertices, a common face and finally a common volume. The first
// hit is returned, and null means that none was found.
Attrb* VyrQelGeomOperators::GetCommonCell(const Attrb* a, const Attrb* b) const
{
  VYR_QEL_BD_REQUIRE(a && b && _attributes, "Attr1 && Attr2 && _Pattrb");
  if (a == b)
    return const_cast<Attrb*>(a);
  // Ordering the pair by type halves the cases: from here on lo is never of a higher type than hi.
  const bool aLower = TypeOf(a) <= TypeOf(b);
  const Attrb* lo = aLower ? a : b;
  const Attrb* hi = aLower ? b : a;

  if (TypeOf(lo) < TypeOf(hi) && IsBoundaryOf(lo, hi))
    return const_cast<Attrb*>(lo);
  if (TypeOf(lo) == VyrQelGeomEdge)
  {
    const auto* use = static_cast<const Medus*>(lo->firstUse);
    if (use && use->start && IsBoundaryOf(use->start, hi))
      return use->start;
    if (use && use->end && IsBoundaryOf(use->end, hi))
      return use->end;
  }
  else if (TypeOf(lo) == VyrQelGeomFace)
  {
    // A shared edge is returned at once, but a shared vertex is only remembered, since an edge may
    // still follow in the chain. Without a shared edge, the last shared vertex found is the
    // answer.
    Attrb* lastVertex = nullptr;
    for (const Medus* use = EdgeChainOf(lo); use; use = use->nextOfFace)
    {
      if (use->edge && IsBoundaryOf(use->edge, hi))
        return use->edge;
      if (use->start && IsBoundaryOf(use->start, hi))
        lastVertex = use->start;
      if (use->end && IsBoundaryOf(use->end, hi))
        lastVertex = use->end;
    }
    if (lastVertex)
      return lastVertex;
  }

  // When hi is a face and lo a vertex or edge, only hi itself could match, and IsBoundaryOf was
  // already asked about it.
  bool askFace = TypeOf(hi) != VyrQelGeomFace;
  if (TypeOf(hi) == VyrQelGeomVertex)
  {
    bool joinedByRemovedEdge = false;
    for (auto* vertexUse = static_cast<const Mvtus*>(lo->firstUse); vertexUse && !joinedByRemovedEdge;
         vertexUse = vertexUse->next)
    {
      if (!vertexUse->face)
        continue;
      for (const Medus* use = EdgeChainOf(vertexUse->face); use; use = use->nextOfFace)
      {
        if (!((use->start == lo && use->end == hi) || (use->start == hi && use->end == lo)))
          continue;
        // A use that joins both vertices but has no edge ends the search for one, and the common
        // face is tried next.
        if (!use->edge)
        {
          joinedByRemovedEdge = true;
          break;
        }
        return use->edge;
      }
    }
  }
  if (askFace)
    if (Attrb* face = GetCommonFace(lo, hi))
      return face;

  if (_numberOfVolumes == 0 || !_firstVolume)
    return nullptr;
  // A single volume is returned without any incidence test; the tests in the loop below only serve
  // to choose among several.
  if (_numberOfVolumes == 1)
    return _firstVolume;
  for (Attrb* volume = _firstVolume; volume; volume = volume->next)
    if (LiesOn(lo, volume) && LiesOn(hi, volume))
      return volume;
  return nullptr;
}

// Finds the edge by looking through the chains of the faces around a, in either direction. With
// several edges between the two vertices the first one met wins, and with a equal to b only a
// closed edge at that vertex can match. If b is not a vertex, no use matches and the answer is
// null.
Attrb* VyrQelGeomOperators::GetCommonEdge(const Attrb* a, const Attrb* b) const
{
  VYR_QEL_BD_REQUIRE(a && b, "Attr1 && Attr2");
  if (TypeOf(a) != VyrQelGeomVertex)
    return nullptr;
  for (auto* vertexUse = static_cast<const Mvtus*>(a->firstUse); vertexUse; vertexUse = vertexUse->next)
  {
    if (!vertexUse->face)
      continue;
    for (const Medus* use = EdgeChainOf(vertexUse->face); use; use = use->nextOfFace)
      if ((use->start == a && use->end == b) || (use->start == b && use->end == a))
        return use->edge;
  }
  return nullptr;
}

// The first face in the use order of a whose chain touches b is returned. When a is itself a face,
// the answer is a or null, so it is never another face that the two share.
Attrb* VyrQelGeomOperators::GetCommonFace(const Attrb* a, const Attrb* b) const
{
  VYR_QEL_BD_REQUIRE(a && b, "Attr1 && Attr2");
  switch (TypeOf(a))
  {
  case VyrQelGeomVertex:
    for (auto* use = static_cast<const Mvtus*>(a->firstUse); use; use = use->next)
      if (use->face && ChainTouches(use->face, b))
        return use->face;
    return nullptr;
  case VyrQelGeomEdge:
    for (auto* use = static_cast<const Medus*>(a->firstUse); use; use = use->nextOfEdge)
      if (use->face && ChainTouches(use->face, b))
        return use->face;
    return nullptr;
  case VyrQelGeomFace:
    return ChainTouches(a, b) ? const_cast<Attrb*>(a) : nullptr;
  default:
    return nullptr;
  }
}

// Flags are indexed by record number minus one, and the array must hold GetNumberOfCell(0)
// entries, all of which are reset. The loop argument matters only for faces: zero takes every
// loop, any other value just that one.
int VyrQelGeomOperators::GetDownwardLinks(const Attrb* record, int loop, int* flags) const
{
  VYR_QEL_BD_REQUIRE(record && _attributes, "Attr && _Pattrb");
  const int total = GetNumberOfCell(0);
  std::fill(flags, flags + total, 0);
  flags[record->number - 1] = 1;
  auto flagUse = [flags](const Medus* use) {
    if (use->edge)
      flags[use->edge->number - 1] = 1;
    if (use->start)
      flags[use->start->number - 1] = 1;
    if (use->end)
      flags[use->end->number - 1] = 1;
  };
  switch (TypeOf(record))
  {
  case VyrQelGeomEdge:
    if (const auto* use = static_cast<const Medus*>(record->firstUse))
    {
      if (use->start)
        flags[use->start->number - 1] = 1;
      if (use->end)
        flags[use->end->number - 1] = 1;
    }
    return 1;
  case VyrQelGeomFace:
    for (const Medus* use = EdgeChainOf(record); use; use = use->nextOfFace)
      if (loop == 0 || std::abs(use->loop) == loop)
        flagUse(use);
    // One tells the caller that no further loop follows. For a face whose count is 2, loop 1
    // answers 0 and loop 2 answers 1.
    return loop == 0 || loop == record->count ? 1 : 0;
  case VyrQelGeomVolume:
    for (auto* faceUse = static_cast<const Mfcus*>(record->firstUse); faceUse; faceUse = faceUse->nextOfVolume)
    {
      if (!faceUse->face)
        continue;
      flags[faceUse->face->number - 1] = 1;
      for (const Medus* use = EdgeChainOf(faceUse->face); use; use = use->nextOfFace)
        flagUse(use);
    }
    return 1;
  default:
    return 1;
  }
}

// Reads the first use only, so for a face between two volumes the orientation is the one in the
// volume of that use.
int VyrQelGeomOperators::GetFaceOrientation(const Attrb* face) const
{
  VYR_QEL_BD_REQUIRE(face, "Face");
  const auto* use = static_cast<const Mfcus*>(face->firstUse);
  return use ? use->orientation : 0;
}

// Start with a null iterator and pass the same record and mode on each call, because the iterator
// points to a different kind of use for each. The end is reached when the iterator becomes null; a
// null answer alone may also come from a use without a face, edge or volume. Calling again after
// the end starts over.
Attrb* VyrQelGeomOperators::GetNextUse(const Attrb* record, int mode, void*& iterator) const
{
  VYR_QEL_BD_REQUIRE(record, "attr");
  switch (TypeOf(record))
  {
  case VyrQelGeomVertex:
  {
    auto* use = iterator ? static_cast<Mvtus*>(iterator)->next : static_cast<Mvtus*>(record->firstUse);
    iterator = use;
    return use ? use->face : nullptr;
  }
  case VyrQelGeomEdge:
  {
    auto* use = iterator ? static_cast<Medus*>(iterator)->nextOfEdge : static_cast<Medus*>(record->firstUse);
    iterator = use;
    return use ? use->face : nullptr;
  }
  case VyrQelGeomFace:
    // Mode 1 walks the volumes of the face, any other mode its edge chain.
    if (mode == 1)
    {
      auto* use = iterator ? static_cast<Mfcus*>(iterator)->nextOfFace : static_cast<Mfcus*>(record->firstUse);
      iterator = use;
      return use ? use->volume : nullptr;
    }
    else
    {
      Medus* use = iterator ? static_cast<Medus*>(iterator)->nextOfFace : EdgeChainOf(record);
      iterator = use;
      return use ? use->edge : nullptr;
    }
  case VyrQelGeomVolume:
  {
    auto* use = iterator ? static_cast<Mfcus*>(iterator)->nextOfVolume : static_cast<Mfcus*>(record->firstUse);
    iterator = use;
    return use ? use->face : nullptr;
  }
  default:
    iterator = nullptr;
    return nullptr;
  }
}

// Positions count from one in use order. For an edge on F1 and F2, asking for F2 gives 2, and an
// unrelated face gives 0. A null other gives the number of uses, provided that none of them lacks
// a face.
int VyrQelGeomOperators::GetRadialPosition(const Attrb* record, const Attrb* other) const
{
  VYR_QEL_BD_REQUIRE(record, "attr");
  int count = 0;
  switch (TypeOf(record))
  {
  case VyrQelGeomVertex:
    for (auto* use = static_cast<const Mvtus*>(record->firstUse); use; use = use->next)
    {
      ++count;
      if (use->face == other)
        return count;
    }
    break;
  case VyrQelGeomEdge:
    for (auto* use = static_cast<const Medus*>(record->firstUse); use; use = use->nextOfEdge)
    {
      ++count;
      if (use->face == other)
        return count;
    }
    break;
  default:
    return 0;
  }
  return other ? 0 : count;
}

// Fills a compressed table: vertices list their edges, edges their faces and faces their volumes.
// On return the links of record k lie from offsets[k - 1] up to, but not including, offsets[k], so
// offsets needs one entry more than there are records. The answer is the longest list.
int VyrQelGeomOperators::GetUpwardLinks(int* offsets, int* links) const
{
  VYR_QEL_BD_REQUIRE(_attributes, "_Pattrb");
  const int total = GetNumberOfCell(0);
  for (Attrb* vertex = _firstVertex; vertex; vertex = vertex->next)
    offsets[vertex->number] = 0;
  for (Attrb* edge = _firstEdge; edge; edge = edge->next)
  {
    const auto* use = static_cast<const Medus*>(edge->firstUse);
    // Both ends are needed here and again in the last loop, so suppressed edges must have been
    // dropped from the chain beforehand.
    VYR_QEL_BD_REQUIRE(use && use->start && use->end, "euse");
    // Edges are counted per vertex first, because a vertex has no direct list of them. A closed
    // edge counts twice and is also written twice.
    ++offsets[use->start->number];
    ++offsets[use->end->number];
  }
  offsets[0] = 0;

  int position = 0;
  int largest = 0;
  for (int k = 1; k <= total; ++k)
  {
    const Attrb* record = _attributes->GetInfo(k);
    const int from = position;
    switch (TypeOf(record))
    {
    case VyrQelGeomVertex:
    {
      const int slots = offsets[k];
      // The count is replaced by the start of the vertex's range, which stays reserved until the
      // last loop fills it. The continue keeps the end of the range from being stored here.
      offsets[k] = position;
      position += slots;
      largest = std::max(largest, slots);
      continue;
    }
    case VyrQelGeomEdge:
      for (auto* use = static_cast<const Medus*>(record->firstUse); use; use = use->nextOfEdge)
        if (use->face)
          links[position++] = use->face->number;
      break;
    case VyrQelGeomFace:
      for (auto* use = static_cast<const Mfcus*>(record->firstUse); use; use = use->nextOfFace)
        if (use->volume)
          links[position++] = use->volume->number;
      break;
    default:
      break;
    }
    // Suppressed records and volumes add nothing, so their range is empty.
    offsets[k] = position;
    largest = std::max(largest, position - from);
  }

  for (Attrb* edge = _firstEdge; edge; edge = edge->next)
  {
    const auto* use = static_cast<const Medus*>(edge->firstUse);
    // Each write moves the vertex's start forward, until it has become the end of its range. For
    // vertices 1 and 2 joined by edge 3 on face 4, without a volume, links become 3, 3, 4 and
    // offsets 0, 1, 2, 3, 3.
    links[offsets[use->start->number]++] = edge->number;
    links[offsets[use->end->number]++] = edge->number;
  }
  return largest;
}

// Numbers the remaining records without gaps and prepares the offsets for GetAssociativityLinks.
// The answer is the number of entries that links must hold.
int VyrQelGeomOperators::GetAssociativitySize(int* association, int* offsets, int& n, int* list) const
{
  VYR_QEL_BD_REQUIRE(_attributes, "_Pattrb");
  const int total = GetNumberOfCell(0);
  n = 0;
  int volumes = 0;
  for (int k = 1; k <= total; ++k)
  {
    const Attrb* record = _attributes->GetInfo(k);
    const std::uint32_t type = TypeOf(record);
    if (type == VyrQelGeomSuppressed)
    {
      association[k - 1] = 0;
      continue;
    }
    list[n++] = k;
    // Volumes get their own negative numbers but still take a place in list. For a vertex, a
    // suppressed record, an edge and a volume, list is 1, 3, 4, association is 1, 0, 2, -1 and n
    // is 3.
    association[k - 1] = type == VyrQelGeomVolume ? -++volumes : n;
  }
  std::fill(offsets, offsets + total + 1, 0);
  for (const Attrb* chain : {_firstVertex, _firstEdge, _firstFace})
    for (const Attrb* record = chain; record; record = record->next)
      if (association[record->number - 1] != 0)
        ++offsets[record->number];
  int running = 0;
  for (int k = 1; k <= total; ++k)
  {
    const int count = offsets[k];
    // Counts turn into start positions. In the example above offsets become 0, 0, 1, 1, 2 and the
    // answer is 2.
    offsets[k] = running;
    running += count;
  }
  return running;
}

// Call it once for each GetAssociativitySize, with the same arrays, because the writing moves
// every used offset from the start to the end of its range. The example then ends with links 1, 2
// and offsets 0, 1, 1, 2, 2. Volumes are not walked and get no link.
void VyrQelGeomOperators::GetAssociativityLinks(const int* association, int* offsets, int* links) const
{
  for (const Attrb* chain : {_firstVertex, _firstEdge, _firstFace})
    for (const Attrb* record = chain; record; record = record->next)
      if (const int a = association[record->number - 1])
        links[offsets[record->number]++] = a;
}
