#include "VyrQelBDTopoMedus.h"

#include "VyrQelBDTopoMfcus.h"
#include "VyrQelBDTopoRequire.h"

#include <cstdlib>

Medus* VyrQelBDTopoMedus::AddEdge(Attrb* edge, Attrb* face, VyrPCurve* pcurve, int ordered)
{
  VYR_QEL_BD_REQUIRE(edge, "Edge");
  Medus* use = GetNew();
  VYR_QEL_BD_REQUIRE(use, "medus");
  use->edge = edge;
  use->face = face;
  use->pcurve = pcurve;
  use->start = nullptr;
  use->end = nullptr;
  use->loop = 0;
  use->nextOfEdge = nullptr;
  use->nextOfFace = nullptr;

  // Every use of an edge runs between the same two vertices.
  if (auto* last = static_cast<Medus*>(edge->firstUse))
  {
    while (last->nextOfEdge)
      last = last->nextOfEdge;
    last->nextOfEdge = use;
    use->start = last->start;
    use->end = last->end;
  }
  if (!face)
    return use;

  auto* faceUse = static_cast<Mfcus*>(face->firstUse);
  VYR_QEL_BD_REQUIRE(faceUse, "ffus");
  Medus* head = faceUse->firstEdgeUse;
  if (!head)
  {
    faceUse->firstEdgeUse = use;
    return use;
  }
  if (!ordered)
  {
    Medus* last = head;
    while (last->nextOfFace)
      last = last->nextOfFace;
    last->nextOfFace = use;
    return use;
  }
  const int loop = face->count;
  if (loop <= 1)
  {
    use->nextOfFace = head;
    faceUse->firstEdgeUse = use;
    return use;
  }
  // Grouped by loop: the new use goes before the first use of this loop or a later one.
  Medus* previous = head;
  while (previous->nextOfFace && std::abs(previous->nextOfFace->loop) < loop)
    previous = previous->nextOfFace;
  use->nextOfFace = previous->nextOfFace;
  previous->nextOfFace = use;
  return use;
}
