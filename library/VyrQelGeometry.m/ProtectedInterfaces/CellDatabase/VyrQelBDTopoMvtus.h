// The vertex uses of the cell database: one per (vertex, face) pair.
#pragma once

#include "VyrQelBDTopoAttrb.h"

struct Mvtus
{
  Attrb* face;
  Mvtus* next;  // the next use of the same vertex
};

class VyrQelBDTopoMvtus : public VyrQelBDTopoPages<Mvtus>
{
public:
  // The use of the face in the chain from first, appended when missing.
  Mvtus* AddVertex(Mvtus* first, Attrb* face);
};
