// The records of the fillet removal and the small shape queries its passes share.
#pragma once

#include "VyrQelTopFilletRemoval.h"
#include "VyrQelTopShape.h"
#include "VyrQelTopWire.h"

#include <algorithm>
#include <vector>

// Which removed shapes hold an edge on one of their sides, and as what kind of side.
struct VyrQelTopFilletRemoval::SideEdgeRecord
{
  struct Slot
  {
    VyrQelTopShape* shape = nullptr;
    VyrQelTopWire* side = nullptr;
    int kind = NoSide;
  };
  Slot slots[2];
  // The filled slot of another shape, or null.
  const Slot* Other(const VyrQelTopShape* shape) const;
};

// What the passes computed for one shape, and what the edits made of it.
struct VyrQelTopFilletRemoval::ShapeRecord
{
  ShapeRecord() = default;
  ShapeRecord(const ShapeRecord&) = delete;
  ShapeRecord& operator=(const ShapeRecord&) = delete;
  ~ShapeRecord();
  void AddSide(VyrQelTopWire* side);

  VyrQelTopPositionOnEdge* positions[2] = {nullptr, nullptr};  // owned
  VyrQelTessCurve* middle = nullptr;                            // one reference
  VyrQelArrayOfPtr connectionPositions;                         // owned positions
  VyrQelArrayOfPtr connectionCurves;                            // one reference each
  VyrRawColldouble connectionPoints;                            // x, y, z each
  VyrQelListOfTopologicalObject createdEdges;
  int sideCount = 0;
  VyrQelTopWire* sides[3] = {nullptr, nullptr, nullptr};
};

namespace VyrQelTopFilletRemovalTools
{
inline std::vector<VyrQelTopWire*> SidesOf(const VyrQelTopShape* shape)
{
  VyrQelTopWire** sides = nullptr;
  int count = -1;
  shape->GetSides(sides, count, 0);
  std::vector<VyrQelTopWire*> result;
  if (sides && count > 0)
    result.assign(sides, sides + count);
  delete[] sides;
  return result;
}

inline std::vector<VyrQelTopWire*> SpecialSidesOf(const VyrQelTopShape* shape)
{
  VyrQelTopWire** sides = nullptr;
  int count = -1;
  shape->GetSpecialSides(sides, count);
  std::vector<VyrQelTopWire*> result;
  if (sides && count > 0)
    result.assign(sides, sides + count);
  delete[] sides;
  return result;
}

inline bool IsOneOf(const VyrQelTopWire* side, const std::vector<VyrQelTopWire*>& wires)
{
  for (const VyrQelTopWire* wire : wires)
    if (wire && side && (wire == side || wire->IsEqual(side, 1)))
      return true;
  return false;
}

// Adds a side to at most three, without repetition.
inline void AddSideWire(VyrQelTopWire* side, int& count, VyrQelTopWire* sides[3])
{
  if (!side || count >= 3)
    return;
  for (int i = 0; i < count; ++i)
    if (sides[i] == side || sides[i]->IsEqual(side, 1))
      return;
  sides[count++] = side;
}

// A strip: 3 or 4 sides and 1 or 2 special sides, all present.
inline bool IsStrip(const std::vector<VyrQelTopWire*>& sides, const std::vector<VyrQelTopWire*>& specials)
{
  if (sides.size() != 3 && sides.size() != 4)
    return false;
  if (specials.empty() || specials.size() > 2)
    return false;
  return std::all_of(specials.begin(), specials.end(), [](const VyrQelTopWire* wire) { return wire != nullptr; });
}
}  // namespace VyrQelTopFilletRemovalTools
