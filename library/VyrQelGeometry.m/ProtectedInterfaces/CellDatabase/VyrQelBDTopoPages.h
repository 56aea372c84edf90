// Paged record arrays of the cell database: records live in pages of 1000 that never move once made,
// numbered from 1 in creation order. A copy shares the pages: only one of the two may be destroyed.
#pragma once

#include <cstdint>

template <class Record>
class VyrQelBDTopoPages
{
public:
  static constexpr std::int32_t kPageSize = 1000;
  static constexpr std::int32_t kPageTableStep = 10;

  VyrQelBDTopoPages() = default;
  VyrQelBDTopoPages(const VyrQelBDTopoPages&) = default;
  VyrQelBDTopoPages& operator=(const VyrQelBDTopoPages&) = default;
  virtual ~VyrQelBDTopoPages()
  {
    for (std::int32_t i = 0; i < _numberOfPages; ++i)
      delete[] _pages[i];
    delete[] _pages;
  }

  // A new record, counted in, not cleared.
  Record* GetNew()
  {
    if (_usedInLastPage == _pageSize)
      Extend();
    ++_total;
    return &_pages[_numberOfPages - 1][_usedInLastPage++];
  }

  // Opens a page, growing the page table by 10 slots when it is full.
  void Extend()
  {
    if (_numberOfPages == _pageTableCapacity)
    {
      Record** table = new Record*[_pageTableCapacity + kPageTableStep];
      for (std::int32_t i = 0; i < _numberOfPages; ++i)
        table[i] = _pages[i];
      delete[] _pages;
      _pages = table;
      _pageTableCapacity += kPageTableStep;
    }
    _pages[_numberOfPages++] = new Record[_pageSize];
    _usedInLastPage = 0;
  }

  // Record n (1 .. GetSize()); null for 0.
  Record* GetInfo(std::int32_t n) const
  {
    if (n == 0)
      return nullptr;
    return &_pages[(n - 1) / _pageSize][(n - 1) % _pageSize];
  }

  std::int32_t GetSize() const { return _total; }
  void Dump() const {}

private:
  Record** _pages = nullptr;
  std::int32_t _pageTableCapacity = 0;
  std::int32_t _numberOfPages = 0;
  std::int32_t _usedInLastPage = kPageSize;
  std::int32_t _pageSize = kPageSize;
  std::int32_t _total = 0;
};
