/*
 * Appends a new use of a face to the chain of that face and, when a volume is given, to the chain
 * of that volume. A volume's first use is hung on the volume here, but a face's first use is only
 * returned: face->firstUse is not written.
 */
#include "VyrQelBDTopoMfcus.h"

#include "VyrQelBDTopoRequire.h"

Mfcus* VyrQelBDTopoMfcus::AddFace(Attrb* face, Attrb* volume)
{
  VYR_QEL_BD_REQUIRE(face, "Face");
  Mfcus* use = GetNew();
  VYR_QEL_BD_REQUIRE(use, "mfcus");
  use->face = face;
  use->volume = volume;
  use->firstEdgeUse = nullptr;
  use->nextOfFace = nullptr;
  use->orientation = 0;
  use->nextOfVolume = nullptr;

  // All uses of one face share its edge chain.
  if (auto* last = static_cast<Mfcus*>(face->firstUse))
  {
    while (last->nextOfFace)
      last = last->nextOfFace;
    last->nextOfFace = use;
    use->firstEdgeUse = last->firstEdgeUse;
  }
  if (volume)
  {
    auto* last = static_cast<Mfcus*>(volume->firstUse);
    if (!last)
      volume->firstUse = use;
    else
    {
      while (last->nextOfVolume)
        last = last->nextOfVolume;
      last->nextOfVolume = use;
    }
  }
  return use;
}
