// The logical structure of a midpoint technique that its constraints need: the sides along each
// logical edge and at its ends, and the caps of a prism-like volume.
#include "VyrQelPHMMidpointVolume.h"

#include "VyrQelMsbStructuredSide.h"
#include "VyrQelMsbStructuredVol.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

#include <new>

namespace
{
// Read when the library loads: setting one afterwards changes nothing in the process.
const VyrSwitch debug("VyrQelIntproDebug");

constexpr int kQuadrilateralWires = 4;  // side wires of a quadrilateral side

bool IsQuadrilateral(const VyrQelMsbStructuredSide* side)
{
  return side->GetWires().Size() == kQuadrilateralWires;
}

bool HasCorner(const VyrQelMsbStructuredSide* side, const VyrQelTopVertex* vertex)
{
  for (const VyrQelTopologicalObject* corner : side->GetCorners())
    if (corner == vertex)
      return true;
  return false;
}
}  // namespace

HRESULT VyrQelPHMMidpointVolume::Init()
{
  if (!_Technique)
    return E_UNEXPECTED;
  const int sides = _Technique->GetNumberOfSides();
  const int edges = _Technique->GetNumberOfEdgeWires();
  for (int s = 0; s < sides; ++s)
    if (!_Technique->GetSide(s))
      return E_UNEXPECTED;

  int polygonal = 0;
  for (int s = 0; s < sides; ++s)
    polygonal += IsQuadrilateral(_Technique->GetSide(s)) ? 0 : 1;
  _PrismLike = polygonal == 2 ? 1 : 0;

  try
  {
    _AdjacentFaces.assign(2 * static_cast<std::size_t>(edges), -1);
    _EndFaces.assign(2 * static_cast<std::size_t>(edges), -1);
    _Lateral.assign(static_cast<std::size_t>(edges), 0);
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }

  for (int e = 0; e < edges; ++e)
  {
    VyrQelTopWire* wire = _Technique->GetEdgeWire(e);
    if (!wire)
      return E_UNEXPECTED;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    wire->GetVertices(start, end);
    int adjacent = 0;
    int ends = 0;
    for (int s = 0; s < sides && (adjacent < 2 || ends < 2); ++s)
    {
      const VyrQelMsbStructuredSide* side = _Technique->GetSide(s);
      const int held = (HasCorner(side, start) ? 1 : 0) + (HasCorner(side, end) ? 1 : 0);
      // A third side along the edge or at one of its ends, met before the scan is complete,
      // means the block's topology is broken.
      if (held == 2)
      {
        if (adjacent == 2)
          return E_UNEXPECTED;
        _AdjacentFaces[2 * e + adjacent++] = s;
      }
      else if (held == 1)
      {
        if (ends == 2)
          return E_UNEXPECTED;
        _EndFaces[2 * e + ends++] = s;
      }
    }
    if (adjacent != 2 || ends != 2)
      return E_UNEXPECTED;
  }

  if (debug.IsOn())
  {
    VyrTrace& print = *VyrQelTraceServices::_Print;
    print.TraPrint("Midpoint Volume:\n");
    for (int e = 0; e < edges; ++e)
      print.TraPrint("Logical edge %d: Adjacent logical faces = %d, %d;  End logical faces = %d, %d\n", e,
                     _AdjacentFaces[2 * e], _AdjacentFaces[2 * e + 1], _EndFaces[2 * e], _EndFaces[2 * e + 1]);
    print.TraPrint("\n");
  }

  if (!_PrismLike)
    return S_OK;
  for (int s = 0; s < sides; ++s)
  {
    if (IsQuadrilateral(_Technique->GetSide(s)))
      continue;
    if (_Cap1 < 0)
      _Cap1 = s;
    else if (_Cap2 < 0)
      _Cap2 = s;
  }
  if (_Cap1 < 0 || _Cap2 < 0)
    return E_UNEXPECTED;
  const int k = _Technique->GetSide(_Cap1)->GetWires().Size();
  if (_Technique->GetSide(_Cap2)->GetWires().Size() != k)
    return E_UNEXPECTED;
  int laterals = 0;
  for (int e = 0; e < edges; ++e)
  {
    const int first = _EndFaces[2 * e];
    if (first != _Cap1 && first != _Cap2)
      continue;
    const int other = first == _Cap1 ? _Cap2 : _Cap1;
    if (_EndFaces[2 * e + 1] != other)
      return E_UNEXPECTED;
    _Lateral[e] = 1;
    ++laterals;
  }
  return laterals == edges - 2 * k ? S_OK : E_UNEXPECTED;
}
