// The face uses of the cell database: one per (face, volume) pair, or per face of a shell.
#pragma once

#include "VyrQelBDTopoAttrb.h"

struct Mfcus
{
  Attrb* face;
  Medus* firstEdgeUse;  // all uses of one face share the chain
  Attrb* volume;        // null for a face of a shell
  Mfcus* nextOfFace;
  std::int32_t orientation;
  Mfcus* nextOfVolume;
};

class VyrQelBDTopoMfcus : public VyrQelBDTopoPages<Mfcus>
{
public:
  Mfcus* AddFace(Attrb* face, Attrb* volume);
};
