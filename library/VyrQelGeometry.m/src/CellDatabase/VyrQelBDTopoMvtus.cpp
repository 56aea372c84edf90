/*
 * Returns the chain's use for a face, appending one only when the walk finds none; with a null
 * first, the new use starts a chain.
 */
#include "VyrQelBDTopoMvtus.h"

#include "VyrQelBDTopoRequire.h"

Mvtus* VyrQelBDTopoMvtus::AddVertex(Mvtus* first, Attrb* face)
{
  Mvtus* last = nullptr;
  for (Mvtus* use = first; use; use = use->next)
  {
    if (use->face == face)
      return use;
    last = use;
  }
  Mvtus* use = GetNew();
  VYR_QEL_BD_REQUIRE(use, "mvtus");
  use->face = face;
  use->next = nullptr;
  if (last)
    last->next = use;
  return use;
}
