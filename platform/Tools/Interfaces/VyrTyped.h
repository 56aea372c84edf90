// A typed view of a pointer array or list whose entries all point to one kind of object, so that a
// range-for names the type once instead of casting each entry in the loop body:
//
//   for (const VyrQelTopEdgeUse* use : VyrTyped<VyrQelTopEdgeUse>(uses))
//
// The view borrows the container: it reads each entry when the loop reaches it, and must not outlive
// the container, so a view of a temporary is refused at compile time. Each entry is converted from
// the container's own element type (void* for VyrQelArrayOfPtr, the common base class for the lists
// that hold one) by static_cast: the caller states what the entries are and nothing checks it, as
// with a cast written by hand. A null entry yields a null pointer.
#pragma once

#include <cstddef>
#include <iterator>
#include <type_traits>

template <class T, class Iterator>
class VyrTypedRange
{
public:
  class iterator
  {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T*;
    using difference_type = std::ptrdiff_t;
    using pointer = T* const*;
    using reference = T*;

    iterator() = default;
    explicit iterator(Iterator at) : _at(at) {}

    T* operator*() const { return static_cast<T*>(*_at); }
    iterator& operator++()
    {
      ++_at;
      return *this;
    }
    iterator operator++(int)
    {
      iterator before = *this;
      ++_at;
      return before;
    }
    bool operator==(const iterator& other) const { return _at == other._at; }
    bool operator!=(const iterator& other) const { return _at != other._at; }

  private:
    Iterator _at{};
  };

  VyrTypedRange(Iterator first, Iterator last) : _first(first), _last(last) {}

  iterator begin() const { return iterator(_first); }
  iterator end() const { return iterator(_last); }
  bool empty() const { return _first == _last; }

private:
  Iterator _first;
  Iterator _last;
};

// The entries of `range` (anything whose begin() and end() run over pointers) seen as T*.
template <class T, class Range>
auto VyrTyped(const Range& range)
{
  using Iterator = decltype(range.begin());
  static_assert(std::is_pointer_v<std::remove_cvref_t<decltype(*range.begin())>>,
                "VyrTyped views a container of pointers");
  return VyrTypedRange<T, Iterator>(range.begin(), range.end());
}

// A view of a temporary would dangle inside the range-for that uses it.
template <class T, class Range>
void VyrTyped(const Range&& range) = delete;
