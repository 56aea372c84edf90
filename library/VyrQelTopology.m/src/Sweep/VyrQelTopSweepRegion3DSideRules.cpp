// The rules that pick the source and target sides of a sweep region from its side connectivity
// table, one for 3, 4 and 5 sides and one for 7 sides or more.
#include "VyrQelTopSweepRegion3D.h"

#include "VyrIQelTopology.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopSideSweep3D.h"
#include "VyrQelTopSkin.h"

#include <vector>

namespace
{
// Puts a side into the first free place of the pair; false when both are taken.
bool AssignCap(int side, int& source, int& target)
{
  // A negative index is a free place, so a pair left from an earlier rule would block a new one.
  if (source < 0)
    source = side;
  else if (target < 0)
    target = side;
  else
    return false;
  return true;
}
}  // namespace

// Accepts a closed tube, such as a cylinder: a wall with two loops that touches both ends, and two
// ends of one loop that touch only the wall. The indexes are written only on success.
HRESULT VyrQelTopSweepRegion3D::IdentifySourceTarget3Sides()
{
  if (!_Degrees || _Sides.size() != 3)
    return VYR_FAIL("the region has no degrees or not three sides");
  auto loops = [this](int i) { return _Sides[static_cast<std::size_t>(i)]->GetNumLoops(); };
  // The ring is the first side of degree 2; the two others are its caps.
  int ring = -1;
  // If the three sides all touch each other, each has degree 2. The first is then taken as ring,
  // and the degree test on the other two refuses the region.
  for (int i = 0; i < 3 && ring < 0; ++i)
    if (_Degrees[i] == 2)
      ring = i;
  if (ring < 0)
    return VYR_FAIL("no side has degree 2");
  // Picks the two remaining indexes in rising order: ring 0 gives 1 and 2, ring 1 gives 0 and 2,
  // ring 2 gives 0 and 1.
  const int first = ring == 0 ? 1 : 0;
  const int second = ring == 2 ? 1 : 2;
  if (loops(ring) != 2 || _Degrees[first] != 1 || _Degrees[second] != 1 || loops(first) != 1 ||
      loops(second) != 1)
    return VYR_FAIL("the sides are not a ring of two loops between two caps of one loop");
  _SourceIndex = first;
  _TargetIndex = second;
  return S_OK;
}

// Handles two patterns: two laterals that touch everything between two caps, or four sides that
// each touch two others. Both indexes should be -1 on entry, because the first pattern fills the
// pair through AssignCap without clearing it.
HRESULT VyrQelTopSweepRegion3D::IdentifySourceTarget4Sides()
{
  if (!_Degrees || !_Adjacency || _Sides.size() != 4)
    return VYR_FAIL("the region does not have four sides with degrees and adjacency");
  const int n = 4;
  auto adj = [this, n](int i, int j) { return _Adjacency[static_cast<std::size_t>(i * n + j)] != 0; };

  int three = 0;
  for (int i = 0; i < n; ++i) {
    if (_Degrees[i] != 2 && _Degrees[i] != 3)
      return VYR_FAIL("a side of the four-sided region touches neither two nor three others");
    if (_Degrees[i] == 3)
      ++three;
  }
  // Four sides of degree three, as in a tetrahedron, all touch one another and leave no pair apart
  // to sweep between.
  if (three > 2 || three == 1)
    return VYR_FAIL("the four-sided region does not have zero or two sides of degree three");

  // Both caps must have the same number of boundary wires.
  auto skinTest = [this]() {
    // Anything missing for the comparison counts as a mismatch, so the pair is refused rather than
    // accepted untested.
    if (_SourceIndex < 0 || _TargetIndex < 0 || !_Manager)
      return false;
    VyrIQelTopology* topology = _Manager->GetTopology();
    VyrQelTopManagerAlgorithms* algorithms = topology ? topology->GetTopologyManagerAlgorithms() : nullptr;
    VyrQelTopSideSweep3D* source = GetSide(_SourceIndex);
    VyrQelTopSideSweep3D* target = GetSide(_TargetIndex);
    if (!algorithms || !source || !target || !source->GetFaceList() || !target->GetFaceList())
      return false;
    VyrQelTopSkin sourceSkin(algorithms, 1);
    sourceSkin.AddFaces(*source->GetFaceList());
    VyrQelTopSkin targetSkin(algorithms, 1);
    targetSkin.AddFaces(*target->GetFaceList());
    return sourceSkin.GetNbBoundaryWires() == targetSkin.GetNbBoundaryWires();
  };

  // Degrees 3, 3, 2, 2 make sides 2 and 3 the caps: they touch both laterals but not each other.
  if (three == 2) {
    for (int i = 0; i < n; ++i)
      if (_Degrees[i] == 2 && !AssignCap(i, _SourceIndex, _TargetIndex))
        return VYR_FAIL("the caps of the four-sided region cannot be assigned");
    if (skinTest())
      return S_OK;
    _SourceIndex = _TargetIndex = -1;
    return VYR_FAIL("the caps of the four-sided region differ in boundary wires");
  }

  // A tube or a ring: every side touches two others.
  _SourceIndex = _TargetIndex = -1;
  std::vector<int> holed;
  std::vector<int> plain;
  for (int i = 0; i < n; ++i)
    (_Sides[static_cast<std::size_t>(i)]->SideHasHole() ? holed : plain).push_back(i);
  if (holed.size() < 2)
    return VYR_FAIL("fewer than two sides of the tube have holes");

  // The two holed sides and the two plain ones are both possible pairs. SweepTubeAcrossThickness
  // decides which is used, and true selects the plain sides.
  if (holed.size() == 2) {
    if (SweepTubeAcrossThickness(holed[0], holed[1], plain[0], plain[1])) {
      _SourceIndex = plain[0];
      _TargetIndex = plain[1];
    } else {
      _SourceIndex = holed[0];
      _TargetIndex = holed[1];
    }
  } else {
    // The ring is split into two opposite pairs, side 0 with a and side b with c. If 0 touches 1
    // and 2, and 3 touches the same two, the second case applies: a is 3, b is 1 and c is 2,
    // giving the pairs 0 with 3 and 1 with 2.
    int a = -1;
    int b = -1;
    int c = -1;
    auto firstCase = [&]() {
      if (!adj(0, 2) || !adj(1, 2) || adj(2, 3))
        return false;
      a = 1;
      b = 2;
      c = 3;
      return true;
    };
    bool found = false;
    if (!adj(0, 1)) {
      found = firstCase();
    } else if (adj(0, 2) && !adj(0, 3)) {
      a = 3;
      b = 1;
      c = 2;
      found = true;
    } else if (adj(1, 2) && !adj(1, 3)) {
      a = 2;
      b = 1;
      c = 3;
      found = true;
    } else {
      found = firstCase();
    }
    if (!found)
      return VYR_FAIL("no pair of sides of the ring lies apart");
    // The thickness test chooses between the two opposite pairs: true takes b and c, false takes 0
    // and a.
    if (SweepTubeAcrossThickness(0, a, b, c)) {
      _SourceIndex = b;
      _TargetIndex = c;
    } else {
      _SourceIndex = 0;
      _TargetIndex = a;
    }
  }

  // An adjacent pair stays in place for the caller to read.
  if (adj(_SourceIndex, _TargetIndex))
    return VYR_FAIL("the source and target of the tube are adjacent");
  // Unlike an adjacent pair, one that fails the comparison of boundary wires is cleared before
  // returning.
  if (skinTest())
    return S_OK;
  _SourceIndex = _TargetIndex = -1;
  return VYR_FAIL("the caps of the tube differ in boundary wires");
}

HRESULT VyrQelTopSweepRegion3D::IdentifySourceTarget5Sides()
{
  _SourceIndex = _TargetIndex = -1;
  if (!_Degrees || !_Adjacency || _Sides.size() != 5)
    return VYR_FAIL("the region does not have five sides with degrees and adjacency");
  const int n = 5;
  int four = 0;
  for (int i = 0; i < n; ++i) {
    if (_Degrees[i] > 4)
      return VYR_FAIL("a side of the five-sided region touches more than four others");
    if (_Degrees[i] == 4)
      ++four;
  }

  // A plate with one hole and a rim of two sides fits here: its caps have degree 3 and two loops,
  // the rim sides degree 3 and one loop, the hole wall degree 2 and two loops. For a side of
  // degree 3 the loops alone tell a cap from a lateral.
  if (four == 0) {
    for (int i = 0; i < n; ++i) {
      const int loops = _Sides[static_cast<std::size_t>(i)]->GetNumLoops();
      if (_Degrees[i] == 3 && (loops == 2 || loops == 3)) {
        if (!AssignCap(i, _SourceIndex, _TargetIndex))
          return VYR_FAIL("the caps of the five-sided region cannot be assigned");
      } else if (_Degrees[i] == 3) {
        if (loops != 1)
          return VYR_FAIL("a side of degree three has more than one loop");
      } else if (loops != 2) {
        return VYR_FAIL("a side of degree two does not have two loops");
      }
    }
  } else if (four == 3) {
    // This is the triangular prism: each lateral touches the two others and both caps, which makes
    // 4, while each cap touches the three laterals.
    for (int i = 0; i < n; ++i) {
      if (_Degrees[i] == 4)
        continue;
      if (_Degrees[i] != 3 || _Sides[static_cast<std::size_t>(i)]->GetNumLoops() != 1 ||
          !AssignCap(i, _SourceIndex, _TargetIndex))
        return VYR_FAIL("a cap of the five-sided region is not a simple triangle");
    }
  } else {
    return VYR_FAIL("the five-sided region has neither zero nor three sides of degree four");
  }

  // A half-filled or adjacent pair is cleared so that the caller cannot take it for a result.
  if (_SourceIndex < 0 || _TargetIndex < 0 ||
      _Adjacency[static_cast<std::size_t>(_SourceIndex * n + _TargetIndex)] != 0) {
    _SourceIndex = _TargetIndex = -1;
    return VYR_FAIL("the caps of the five-sided region are missing or adjacent");
  }
  return S_OK;
}

// A cap touches every side but itself and the other cap, hence degree n - 2. In a hexagonal prism
// n is 8, the caps have degree 6 and the laterals degree 4.
HRESULT VyrQelTopSweepRegion3D::IdentifySourceTargetNSides()
{
  const int n = static_cast<int>(_Sides.size());
  // From seven sides on, n - 2 is at least 5 and cannot be mistaken for a lateral. With six sides
  // it would be 4, the degree of an ordinary lateral.
  if (n < 7)
    return VYR_FAIL("the region has fewer than seven sides");
  if (!_Adjacency || !_Degrees)
    return E_INVALIDARG;
  _SourceIndex = _TargetIndex = -1;
  for (int i = 0; i < n; ++i) {
    const int loops = _Sides[static_cast<std::size_t>(i)]->GetNumLoops();
    // The loops of a cap are not tested, since a cap may have holes.
    if (_Degrees[i] == n - 2) {
      if (!AssignCap(i, _SourceIndex, _TargetIndex))
        return VYR_FAIL("the caps of the many-sided region cannot be assigned");
    } else if (_Degrees[i] == 2) {
      // A side touching only two others is a wall closed on itself, such as that of a through
      // hole, with one loop at each end.
      if (loops != 2)
        return VYR_FAIL("a side of degree two does not have two loops");
    } else if (_Degrees[i] == 3 || _Degrees[i] == 4) {
      if (loops != 1)
        return VYR_FAIL("a lateral side has more than one loop");
    } else {
      return VYR_FAIL("a side's degree fits neither a cap nor a lateral side");
    }
  }
  if (_SourceIndex < 0 || _TargetIndex < 0 ||
      _Adjacency[static_cast<std::size_t>(_SourceIndex * n + _TargetIndex)] != 0) {
    _SourceIndex = _TargetIndex = -1;
    return VYR_FAIL("the caps of the many-sided region are missing or adjacent");
  }
  return S_OK;
}
