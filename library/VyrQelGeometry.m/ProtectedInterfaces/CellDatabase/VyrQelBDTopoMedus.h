// The edge uses of the cell database: one per (edge, face) pair, or per wire edge.
#pragma once

#include "VyrQelBDTopoAttrb.h"

class VyrPCurve;

struct Medus
{
  Attrb* edge;
  Attrb* start;
  Attrb* end;
  Attrb* face;          // null for an edge of a wire
  Medus* nextOfEdge;    // the next use of the same edge
  std::int32_t loop;    // |loop| is the 1-based face loop, its sign the orientation; 0 for a wire
  Medus* nextOfFace;    // the next edge use in the face's chain
  VyrPCurve* pcurve;
};

class VyrQelBDTopoMedus : public VyrQelBDTopoPages<Medus>
{
public:
  Medus* AddEdge(Attrb* edge, Attrb* face, VyrPCurve* pcurve, int ordered);
};
