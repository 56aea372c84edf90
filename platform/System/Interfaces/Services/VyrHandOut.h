// Hands an array out through a C-shaped output, `double*& radii` and its kind, whose receiver frees
// it with std::free. The work is done in a std::vector or a span; only the last line copies it out:
//
//   return VyrHandOut(radii, outRadii, count);
//
// `out` receives a malloc'd copy of the values, or null when there are none, and `count`, where
// given, their number. When the copy cannot be had, `out` is null, `count` 0, and the result
// E_OUTOFMEMORY. What `out` held before is not freed: an output is assigned, never reused.
#pragma once

#include "VyrResult.h"

#include <algorithm>
#include <concepts>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <ranges>
#include <span>
#include <type_traits>

template <std::ranges::contiguous_range Values, class T>
  requires std::convertible_to<std::ranges::range_value_t<Values>, T> && std::is_trivially_copyable_v<T>
HRESULT VyrHandOut(const Values& values, T*& out)
{
  out = nullptr;
  const auto size = static_cast<std::size_t>(std::ranges::size(values));
  if (size == 0)
    return S_OK;
  out = static_cast<T*>(std::malloc(size * sizeof(T)));
  if (!out)
    return E_OUTOFMEMORY;
  std::copy(std::ranges::begin(values), std::ranges::end(values), out);
  return S_OK;
}

template <std::ranges::contiguous_range Values, class T>
  requires std::convertible_to<std::ranges::range_value_t<Values>, T> && std::is_trivially_copyable_v<T>
HRESULT VyrHandOut(const Values& values, T*& out, int& count)
{
  const HRESULT result = VyrHandOut(values, out);
  count = out ? static_cast<int>(std::ranges::size(values)) : 0;
  return result;
}

// A few values named in place: VyrHandOut({vertex}, objects, count).
template <class T>
  requires std::is_trivially_copyable_v<T>
HRESULT VyrHandOut(std::initializer_list<std::type_identity_t<T>> values, T*& out, int& count)
{
  return VyrHandOut(std::span<const T>(values.begin(), values.size()), out, count);
}
