// Small-entity suppression: edges far shorter than the modeller's resolution are collapsed, and the
// faces that lose every edge go with them. Removed records keep their numbers with type 0.
#include "VyrQelGeomOperators.h"

#include "VyrCell.h"
#include "VyrQelBDTopoEdgeBlock.h"
#include "VyrQelBDTopoFaceBlock.h"
#include "VyrQelBDTopoRequire.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
// Collapses short edges of the cell database into one of their end vertices and removes faces that
// are left with no edge. FilterSmallEdges drives the work: GetNextSmallEdge hands it one edge at a
// time, in passes with their own length limit, and SupressEdge unlinks that edge and moves the
// links of the vertex that goes to the one that stays. Suppressed records stay in the record
// chains while these loops run; ReBuildChain takes them out at the end and corrects the counts. A
// _pass of zero makes GetNextSmallEdge collect its candidates anew.
constexpr int kNumberOfPasses = 3;

// The counter of suppressed edges that a vertex record keeps in its block field.
std::intptr_t SuppressedEdges(const Attrb* vertex) { return reinterpret_cast<std::intptr_t>(vertex->block); }
// The block pointer of a vertex holds a plain integer, null being zero, so it must not be
// dereferenced or deleted as a block. Clear leaves the field alone, and the count outlives the
// vertex's suppression.
void CountSuppressedEdge(Attrb* vertex) { vertex->block = reinterpret_cast<void*>(SuppressedEdges(vertex) + 1); }

int CountVertexUses(const Attrb* vertex)
{
  int count = 0;
  for (auto* use = static_cast<const Mvtus*>(vertex->firstUse); use; use = use->next)
    ++count;
  return count;
}

Medus* EdgeChainOf(const Attrb* face)
{
  // The first face use is enough, since SupressEdge keeps the same chain head in all uses of a
  // face.
  auto* faceUse = static_cast<Mfcus*>(face->firstUse);
  return faceUse ? faceUse->firstEdgeUse : nullptr;
}

bool ChainTouches(const Medus* chain, const Attrb* vertex)
{
  for (const Medus* use = chain; use; use = use->nextOfFace)
    if (use->start == vertex || use->end == vertex)
      return true;
  return false;
}

// Clears a record of its uses, type, attribute, cell and geometry.
void Clear(VyrQelBDTopoAttrb& attributes, Attrb* record)
{
  // Only the pointer to the uses goes, so a caller that still needs them saves the head first. The
  // next link and the block stay as they are: running loops over the chains depend on the link.
  record->firstUse = nullptr;
  VyrQelBDTopoAttrb::SetGeomType(record, VyrQelGeomSuppressed);
  attributes.DeleteCellAttribute(record->cell);
  record->cell = nullptr;
  record->geometry = nullptr;
}

// Relinks a chain without its removed records; answers how many were dropped.
int DropSuppressed(Attrb*& first, Attrb*& last)
{
  // For a chain of records 1, 2 and 3 with 2 suppressed, 1 is linked to 3 and the answer is 1.
  // When nothing is kept, first and last both become null.
  int dropped = 0;
  Attrb* kept = nullptr;
  Attrb* head = nullptr;
  for (Attrb* record = first; record; record = record->next)
  {
    if (VyrQelBDTopoAttrb::GetGeomType(record) == VyrQelGeomSuppressed)
    {
      ++dropped;
      continue;
    }
    if (kept)
      kept->next = record;
    else
      head = record;
    kept = record;
  }
  // The last kept record may still point at a dropped one, so the chain is ended explicitly.
  if (kept)
    kept->next = nullptr;
  first = head;
  last = kept;
  return dropped;
}
}  // namespace

// Works as a resumable scan: the members hold the pass, the position and the remaining candidates
// between calls. The lengths are those found at the collection and are not measured again as
// vertices merge.
Attrb* VyrQelGeomOperators::GetNextSmallEdge()
{
  if (_pass == 0)
  {
    const int size = _attributes->GetSize();
    delete[] _candidates;
    delete[] _lengths;
    _candidates = new Attrb*[static_cast<std::size_t>(size) + 1];
    _lengths = new double[static_cast<std::size_t>(size) + 1]();
    const double resolution = GetTolerance();
    _smallLength = resolution * _smallEdgeFactor;
    // The three passes use the factor to the powers 0.25, 0.5 and 1. With a factor of 16 the
    // limits are 2, 4 and 16 times the resolution, so the shortest edges go first. With a factor
    // below one, the first limit already exceeds _smallLength and the first pass takes every
    // candidate.
    _passThreshold = resolution * std::pow(_smallEdgeFactor, 0.25);
    _pass = kNumberOfPasses;
    _numberOfCandidates = 0;
    for (Attrb* edge = _firstEdge; edge; edge = edge->next)
    {
      const auto* block = static_cast<const VyrQelBDTopoEdgeBlock*>(edge->block);
      // An edge without a block counts as having length zero, which makes it a candidate whenever
      // _smallLength is positive.
      const double length = block ? block->length : 0.0;
      _lengths[edge->number] = length;
      if (length < _smallLength)
        _candidates[_numberOfCandidates++] = edge;
    }
    _scanPosition = _numberOfCandidates;
  }
  while (_pass > 0)
  {
    while (_scanPosition > 0)
    {
      --_scanPosition;
      Attrb* edge = _candidates[_scanPosition];
      if (_passThreshold > _lengths[edge->number])
      {
        // The last candidate fills the gap. As the scan runs downwards, that one was already
        // rejected in this pass, or is the edge itself, so none is skipped and no edge is handed
        // out twice.
        _candidates[_scanPosition] = _candidates[--_numberOfCandidates];
        return edge;
      }
    }
    // The pass is over: the next one takes longer edges.
    --_pass;
    _scanPosition = _numberOfCandidates;
    _passThreshold = _pass == 2 ? GetTolerance() * std::sqrt(_smallEdgeFactor) : _smallLength;
  }
  // _pass is zero again here, so a further call would start a new collection; the caller has to
  // stop at the null.
  delete[] _candidates;
  delete[] _lengths;
  _candidates = nullptr;
  _lengths = nullptr;
  return nullptr;
}

// removed and kept are the two end vertices of the edge, and are the same record for a closed
// edge. The edge leaves its faces first, because both vertex cases below read the face chains
// without it.
void VyrQelGeomOperators::SupressEdge(Attrb* removed, Attrb* kept, Attrb* edge)
{
  VYR_QEL_BD_REQUIRE(edge, "Edge");
  VYR_QEL_BD_REQUIRE(removed, "Vtx1");
  VYR_QEL_BD_REQUIRE(kept, "Vtx2");
  auto* uses = static_cast<Medus*>(edge->firstUse);
  edge->firstUse = nullptr;
  if (!_attributes)
    return;

  Clear(*_attributes, edge);
  delete static_cast<VyrQelBDTopoEdgeBlock*>(edge->block);
  edge->block = nullptr;
  // A closed edge raises the counter of its single vertex by two, as both calls reach the same
  // record.
  CountSuppressedEdge(removed);
  CountSuppressedEdge(kept);

  for (Medus* use = uses; use;)
  {
    Medus* next = use->nextOfEdge;
    if (use->face)
    {
      auto* faceUse = static_cast<Mfcus*>(use->face->firstUse);
      VYR_QEL_BD_REQUIRE(faceUse, "fuse");
      // The chain is singly linked, so a use that is not the head is taken out through its
      // predecessor.
      if (faceUse->firstEdgeUse == use)
        faceUse->firstEdgeUse = use->nextOfFace;
      else
        for (Medus* at = faceUse->firstEdgeUse; at; at = at->nextOfFace)
          if (at->nextOfFace == use)
          {
            at->nextOfFace = use->nextOfFace;
            break;
          }
      // The other uses of the face copied the chain's head.
      for (Mfcus* other = faceUse->nextOfFace; other; other = other->nextOfFace)
        other->firstEdgeUse = faceUse->firstEdgeUse;
    }
    use->edge = nullptr;
    use->face = nullptr;
    use->nextOfFace = nullptr;
    use->nextOfEdge = nullptr;
    use = next;
  }

  if (removed == kept)
  {
    // A closed edge: the vertex stays where a face still runs through it.
    Mvtus* keptFirst = nullptr;
    Mvtus* keptLast = nullptr;
    for (auto* use = static_cast<Mvtus*>(removed->firstUse); use;)
    {
      Mvtus* next = use->next;
      use->next = nullptr;
      // The closed edge is already out of the chain, so only another edge of the face can keep
      // this use alive.
      if (use->face && ChainTouches(EdgeChainOf(use->face), removed))
      {
        if (keptLast)
          keptLast->next = use;
        else
          keptFirst = use;
        keptLast = use;
      }
      use = next;
    }
    removed->firstUse = keptFirst;
    if (keptFirst)
      return;
    Clear(*_attributes, removed);
    VyrQelTraceServices::_Print->TraPrint("Destruction vertex isol\351: %d\n", removed->number);
    return;
  }

  // The head is saved before Clear nulls it; the loop below hands these uses over to the kept
  // vertex.
  auto* vertexUses = static_cast<Mvtus*>(removed->firstUse);
  Clear(*_attributes, removed);
  for (Mvtus* use = vertexUses; use;)
  {
    Mvtus* next = use->next;
    Attrb* face = use->face;
    VYR_QEL_BD_REQUIRE(face, "fac");
    use->face = nullptr;
    for (Medus* at = EdgeChainOf(face); at; at = at->nextOfFace)
    {
      if (at->start != removed && at->end != removed)
        continue;
      // All uses of the neighbouring edge change together, on other faces too. An edge with one
      // end at the removed vertex is thus finished at once, and the test above skips it when
      // another of its faces is walked.
      for (auto* x = static_cast<Medus*>(at->edge ? at->edge->firstUse : nullptr); x; x = x->nextOfEdge)
      {
        if (x->start == removed)
          x->start = kept;
        else
          x->end = kept;
      }
    }
    // The kept vertex takes over a use only for a face it does not list yet. With removed on F1
    // and F2 and kept on F1, only the use for F2 is appended.
    bool known = false;
    Mvtus* last = nullptr;
    for (auto* own = static_cast<Mvtus*>(kept->firstUse); own; own = own->next)
    {
      known = known || own->face == face;
      last = own;
    }
    if (!known)
    {
      use->face = face;
      use->next = nullptr;
      if (last)
        last->next = use;
      else
        kept->firstUse = use;
    }
    use = next;
  }
}

// Volumes are not filtered, and the answer is always zero. It has to run after the last
// suppression, since it recognises records to drop by their type alone.
int VyrQelGeomOperators::ReBuildChain()
{
  _numberOfVertices -= DropSuppressed(_firstVertex, _lastVertex);
  _numberOfEdges -= DropSuppressed(_firstEdge, _lastEdge);
  _numberOfFaces -= DropSuppressed(_firstFace, _lastFace);
  return 0;
}

// The record stays in its chain until ReBuildChain drops it, and links from other records to it
// are not changed.
void VyrQelGeomOperators::SupressAtt(Attrb* record)
{
  VYR_QEL_BD_REQUIRE(record, "Vtx");
  if (_attributes)
    Clear(*_attributes, record);
}

void VyrQelGeomOperators::FilterSmallEdges()
{
  _pass = 0;
  // Faces with an empty chain before any collapse are remembered by cell, so that they are not
  // mistaken below for faces that lost their edges.
  std::vector<const VyrCell*> facesWithoutEdges;
  for (Attrb* face = _firstFace; face; face = face->next)
    if (!EdgeChainOf(face))
      facesWithoutEdges.push_back(face->cell);

  // The ends are read afresh for each edge, because earlier collapses may have moved them. Of two
  // short edges joining A and B, the first merges the vertices and the second then arrives closed,
  // with the same vertex as both arguments.
  while (Attrb* edge = GetNextSmallEdge())
  {
    auto* use = static_cast<Medus*>(edge->firstUse);
    VYR_QEL_BD_REQUIRE(use, "euse");
    VYR_QEL_BD_REQUIRE(use->start, "vtx1");
    VYR_QEL_BD_REQUIRE(use->end, "vtx2");
    // The vertex that fewer faces use goes; on a tie the start vertex.
    if (CountVertexUses(use->end) < CountVertexUses(use->start))
      SupressEdge(use->end, use->start, edge);
    else
      SupressEdge(use->start, use->end, edge);
  }

  for (Attrb* face = _firstFace; face && _attributes; face = face->next)
  {
    auto* first = static_cast<Mfcus*>(face->firstUse);
    VYR_QEL_BD_REQUIRE(first, "fuse1");
    if (first->firstEdgeUse)
      continue;
    bool hadNoEdge = false;
    for (const VyrCell* cell : facesWithoutEdges)
      hadNoEdge = hadNoEdge || cell == face->cell;
    if (hadNoEdge)
      continue;
    // Each use is taken out of its volume's chain through nextOfVolume, while nextOfFace leads on
    // to the next use. The walk ends at the first use without a volume.
    for (Mfcus* use = first; use && use->volume;)
    {
      Mfcus* next = use->nextOfFace;
      Attrb* volume = use->volume;
      auto* at = static_cast<Mfcus*>(volume->firstUse);
      if (at == use)
        volume->firstUse = use->nextOfVolume;
      else
      {
        while (at && at->nextOfVolume != use)
          at = at->nextOfVolume;
        VYR_QEL_BD_REQUIRE(at, "fuse2");
        at->nextOfVolume = use->nextOfVolume;
      }
      use->face = nullptr;
      use->volume = nullptr;
      use->nextOfFace = nullptr;
      use->nextOfVolume = nullptr;
      use = next;
    }
    face->firstUse = nullptr;
    VyrQelBDTopoAttrb::SetGeomType(face, VyrQelGeomSuppressed);
    delete static_cast<VyrQelBDTopoFaceBlock*>(face->block);
    face->block = nullptr;
  }

  // ReBuildChain lowers the members, so the old counts are needed for the differences: 10 vertices
  // before and 8 after are reported as 2.
  const int vertices = _numberOfVertices;
  const int edges = _numberOfEdges;
  const int faces = _numberOfFaces;
  ReBuildChain();
  VyrQelTraceServices::_Print->TraPrint(
      "\nSMALL ENTITIES SUPRESSION\n-------------------------\n\n TOLERANCES = %g\n POINTS     = %d\n CURVES     = "
      "%d\n SURFACES   = %d\n",
      _smallLength, vertices - _numberOfVertices, edges - _numberOfEdges, faces - _numberOfFaces);
}
