// The two attribute words of a studio object, named bit by bit. The first word holds the stack
// membership bits, six user flags and the frozen, external, exported and modified bits; the second
// the geometric, inner-node, transaction and active marks. The three transaction marks exclude
// each other.
#pragma once

#include <cstdint>

enum class VyrQelStObjectFlag : std::uint16_t
{
  StackBits = 0x003F,      // bit i: in the studio stack of slot i
  UserFlags = 0x0FC0,      // user flag n is bit 6 + n
  Frozen = 0x1000,
  External = 0x2000,
  Exported = 0x4000,
  Modified = 0x8000,
};

enum class VyrQelStObjectExtend : std::uint16_t
{
  Outside = 0x01,
  HasInter = 0x02,
  IsInter = 0x04,
  CreatedIn = 0x08,
  DeletedIn = 0x10,
  ModifiedIn = 0x20,
  Active = 0x40,
};

inline constexpr int VyrQelStNbUFlags = 6;
inline constexpr int kVyrQelStFirstUserFlagBit = 6;
inline constexpr int kVyrQelStNbStacks = 6;
