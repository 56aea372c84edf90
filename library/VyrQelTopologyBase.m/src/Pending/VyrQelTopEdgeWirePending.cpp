// Stubs of the wire kind's editing operations until the kind itself is written: each logs that it
// is missing and answers a refusal.
#include "VyrQelTopEdgeWire.h"
#include "VyrResult.h"

int VyrQelTopEdgeWire::ReplaceComponent(VyrQelTopEdge*, short, VyrQelTopEdge*, VyrQelTopEdge*, short)
{
  VYR_NOT_YET("kind VyrQelTopEdgeWire");
  return -1;
}

unsigned short VyrQelTopEdgeWire::CheckComponents()
{
  VYR_NOT_YET("kind VyrQelTopEdgeWire");
  return 1;
}

int VyrQelTopEdgeWire::Split(VyrQelTopVertex*, int, VyrQelTopEdge*& firstPiece, int& firstOrientation,
                             VyrQelTopEdge*& secondPiece, int& secondOrientation)
{
  VYR_NOT_YET("kind VyrQelTopEdgeWire");
  firstPiece = nullptr;
  secondPiece = nullptr;
  firstOrientation = 0;
  secondOrientation = 0;
  return -3;
}
