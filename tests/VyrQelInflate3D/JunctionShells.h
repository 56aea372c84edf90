// Small shells of unit quadrangles on which sheets meet at the origin in one of the configurations
// of tee, cross and fold lines that the shell topology knows by name. Each is a list of sheets, so
// that the topology tests and the inflation tests build the same shell in their own studio.
#pragma once

#include <array>
#include <vector>

namespace JunctionShells
{
using Step = std::array<int, 3>;

// A grid of na x nb unit quadrangles from the origin point along the steps a and b; its normal is
// a x b. Sheets that share a manifold edge run it in opposite directions.
struct Sheet
{
  Step origin;
  Step a;
  Step b;
  int na;
  int nb;
};

constexpr Step kX{1, 0, 0}, kY{0, 1, 0}, kZ{0, 0, 1}, kMinusZ{0, 0, -1};

// The plate z = 0 over [-2, 2] x [-2, 2].
inline Sheet Plate() { return {{-2, -2, 0}, kX, kY, 4, 4}; }

// A wall y = 0 through the plate along -x, up and down (a cross), ending on a wall x = 0 that stands
// up along the whole y axis: tees along -y, +y and up the walls' common edge, the lower wall's edge
// below the origin free.
inline std::vector<Sheet> ThreeTeesOneCross()
{
  return {Plate(), {{-2, 0, -2}, kX, kZ, 2, 4}, {{0, -2, 0}, kY, kZ, 4, 2}};
}

// Two walls on the plate whose halves alternate: y = 0 up along the whole x axis and down along -x,
// x = 0 up along +y and down along -y. A cross along -x, tees along +x, +y, -y and up, and the two
// lower walls folded square about their common edge below the origin.
inline std::vector<Sheet> FourTeesOneCross()
{
  return {Plate(),
          {{-2, 0, 0}, kX, kZ, 4, 2},
          {{-2, 0, -2}, kX, kZ, 2, 2},
          {{0, 0, 0}, kY, kZ, 2, 2},
          {{0, -2, -2}, kZ, kY, 2, 2}};
}

// A square bracket folded down along the y axis (z = 0 over x < 0, x = 0 below) with a rib y = 0 on
// the outside of each leg: the ribs' lines on the legs are tees that meet square at the fold, whose
// two halves are sharp edges running straight through the origin; each rib ends there in a free
// edge, straight on from the other rib's tee.
inline std::vector<Sheet> TwoTeesTwoSharps()
{
  return {{{-2, -2, 0}, kX, kY, 2, 4},
          {{0, -2, 0}, kMinusZ, kY, 2, 4},
          {{-2, 0, 0}, kX, kZ, 2, 2},
          {{0, 0, -2}, kX, kZ, 2, 2}};
}

// A wall y = 0 along the whole x axis on the plate and a wall x = 0 along +y that ends on it: four
// tees (-x, +x, +y and up the walls' common edge), of which -x and +x run straight through.
inline std::vector<Sheet> WallEndingOnAWall()
{
  return {Plate(), {{-2, 0, 0}, kX, kZ, 4, 2}, {{0, 0, 0}, kY, kZ, 2, 2}};
}
// A closed box [0, 4]^3 whose faces turn outwards, with a fin in the plane of its top along the
// middle of its edge x = 4: the fin's tee runs on along that edge as a fold at both ends, and from
// there every edge of the box is traced as a fold, so each corner of the box is a vertex of three.
inline std::vector<Sheet> BoxWithAFin()
{
  return {{{0, 0, 0}, kY, kX, 4, 4}, {{0, 0, 4}, kX, kY, 4, 4}, {{0, 0, 0}, kX, kZ, 4, 4},
          {{0, 4, 0}, kZ, kX, 4, 4}, {{0, 0, 0}, kZ, kY, 4, 4}, {{4, 0, 0}, kY, kZ, 4, 4},
          {{4, 1, 4}, kX, kY, 2, 2}};
}
}  // namespace JunctionShells
