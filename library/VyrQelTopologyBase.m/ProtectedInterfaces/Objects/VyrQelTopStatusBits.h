// Typed status bits of the topology.
//
// Every status word of a topological object, an edge use or the manager is a plain integer in
// memory and in streams. Its bits are named once, by enumerations declared beside the class that
// owns them (VyrQelTopStatus for the bits every object shares, VyrQelTopEdgeStatus for edges ...).
// An enumeration marked here as a set of status bits can be combined with | and handed to the
// typed overloads of HasStatus, SetFlag, SetNotFlag and IsFlagged; Mask() gives back the integer.
#pragma once

#include <concepts>
#include <cstdint>
#include <type_traits>

// Specialise to std::true_type, beside the enumeration, to mark it as a set of status bits.
template <class Bits>
struct VyrQelIsTopStatusBits : std::false_type
{
};

template <class Bits>
concept VyrQelTopStatusBits = std::is_enum_v<Bits> && VyrQelIsTopStatusBits<Bits>::value;

// The bits as the integer mask that the status words store.
template <VyrQelTopStatusBits Bits>
constexpr int Mask(Bits bits)
{
  return static_cast<int>(static_cast<std::underlying_type_t<Bits>>(bits));
}

template <VyrQelTopStatusBits Bits>
constexpr Bits operator|(Bits a, Bits b)
{
  using U = std::underlying_type_t<Bits>;
  return static_cast<Bits>(static_cast<U>(a) | static_cast<U>(b));
}

// Declares Bits, already defined, to be a set of status bits.
#define VYR_QEL_TOP_STATUS_BITS(Bits)                      \
  template <>                                              \
  struct VyrQelIsTopStatusBits<Bits> : std::true_type      \
  {                                                        \
  }
