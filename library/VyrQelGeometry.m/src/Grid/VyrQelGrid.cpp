// The spatial grid: sizing, registration of objects by their boxes, and box queries.
#include "VyrQelGrid.h"

#include "VyrQelBasicEdge.h"
#include "VyrQelBasicTria.h"
#include "VyrQelGridCell.h"
#include "VyrQelObjectP.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>

namespace
{
// Divides a box into equal cells and keeps in each cell a linked list of holders for the objects
// whose boxes reach it. InsertObject makes a cell when it is first reached and puts one holder in
// each cell of the object's range. The queries turn their box into such a range and walk the
// lists; those for triangles and edges mark each object with _stamp, so that it is handled once
// however many cells hold it. Empty drops cells and holders together and does not touch the
// objects.
constexpr double kEpsilon = 2.220446049250313e-16;
constexpr int kFirstResults = 1024;
constexpr int kFirstEdges = 128;
// A cell array of at least this many bytes takes pages of its own from the system, which come
// zeroed and cost no memory until a cell on them is first written: a grid over a whole part has
// some two million cells, of which a surface's objects reach only a few.
constexpr std::size_t kOwnPagesBytes = std::size_t{1} << 20;

VyrQelGridCell** NewCells(std::size_t count)
{
  const std::size_t bytes = count * sizeof(VyrQelGridCell*);
  // The parentheses zero the array: a null entry is how the grid knows that a cell is not made
  // yet.
  if (bytes < kOwnPagesBytes)
    return new VyrQelGridCell*[count]();
  void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED)
    throw std::bad_alloc();
  return static_cast<VyrQelGridCell**>(pages);
}

// Needs the same count as NewCells, since the size alone decides between delete[] and munmap.
void DeleteCells(VyrQelGridCell** cells, std::size_t count)
{
  const std::size_t bytes = count * sizeof(VyrQelGridCell*);
  if (bytes < kOwnPagesBytes)
    delete[] cells;
  else if (cells)
    munmap(cells, bytes);
}

// Appends to a malloc'd array that doubles when full.
template <class T>
bool Append(T*& array, int& count, int& capacity, T value)
{
  // A capacity of 0 becomes 1024, then 2048 and so on. Elements are moved as plain bytes, so T
  // must be trivially copyable. If malloc fails, the array and its count stay as they were.
  if (count == capacity)
  {
    const int grown = capacity > 0 ? 2 * capacity : kFirstResults;
    auto* bigger = static_cast<T*>(std::malloc(sizeof(T) * static_cast<std::size_t>(grown)));
    if (!bigger)
      return false;
    if (count > 0)
      std::memcpy(bigger, array, sizeof(T) * static_cast<std::size_t>(count));
    std::free(array);
    array = bigger;
    capacity = grown;
  }
  array[count++] = value;
  return true;
}

// Boxes of six floats overlap unless one ends before the other starts on an axis.
bool Overlaps(const float* object, const double* box)
{
  for (int k = 0; k < 3; ++k)
    if (object[k] > box[k + 3] || box[k] > object[k + 3])
      return false;
  return true;
}
}  // namespace

VyrQelGrid::VyrQelGrid(double box[6], double sizes[3], int nbObjects)
{
  std::copy(box, box + 6, _box);
  double extents[3];
  for (int k = 0; k < 3; ++k)
    extents[k] = box[k + 3] - box[k];
  const double n = static_cast<double>(std::max(nbObjects, 0));
  const double volume = extents[0] * extents[1] * extents[2];
  double fill = 1.0;
  if (volume > 0.0)
    fill = std::min(1.0, std::pow(n * sizes[0] * sizes[1] * sizes[2] / volume, 1.0 / 3.0));
  // Limits each axis to the cube root of the object count, which keeps the total near that count.
  // For 3000 objects of size 2 in a box of 400 x 100 x 25, fill is 0.288 and the axes want 57, 14
  // and 3 cells; the limit of 14 makes that 14, 14 and 3.
  const int maximumCells = std::max(1, static_cast<int>(std::pow(n, 1.0 / 3.0)));
  int counts[3];
  double cellSizes[3];
  for (int k = 0; k < 3; ++k)
  {
    if (sizes[k] < kEpsilon)
      sizes[k] = 1.0;
    // A box that is flat along an axis gets one cell there, not a cell size of 0.
    if (extents[k] <= 0.0)
    {
      counts[k] = 1;
      cellSizes[k] = 1.0;
      continue;
    }
    const double wanted = std::trunc(extents[k] * fill / sizes[k]);
    // Limited before the cast, because converting a double beyond the range of int is undefined.
    counts[k] = std::min(maximumCells, std::max(1, static_cast<int>(std::min(wanted, 2147483647.0))));
    cellSizes[k] = extents[k] / counts[k];
  }
  _nx = counts[0];
  _ny = counts[1];
  _nz = counts[2];
  _dx = cellSizes[0];
  _dy = cellSizes[1];
  _dz = cellSizes[2];
  _cells = NewCells(static_cast<std::size_t>(_nx) * _ny * _nz);
  _results = static_cast<void**>(std::malloc(sizeof(void*) * kFirstResults));
  // With a capacity of 0 after a failed malloc, GrowResults tries again at the first triangle
  // found.
  _resultsCapacity = _results ? kFirstResults : 0;
}

VyrQelGrid::~VyrQelGrid()
{
  Empty();
  DeleteCells(_cells, static_cast<std::size_t>(_nx) * _ny * _nz);
  std::free(_results);
}

void VyrQelGrid::Empty()
{
  // Only the cells between the first and the last one made can be set.
  if (_firstMade <= _lastMade)
    std::fill(_cells + _firstMade, _cells + _lastMade + 1, nullptr);
  // First above last marks the range as empty until InsertObject widens it again.
  _firstMade = static_cast<std::size_t>(_nx) * _ny * _nz;
  _lastMade = 0;
  _cellManager.FreeAll();
  _holderManager.FreeAll();
}

int VyrQelGrid::GetBoxIndices(double box[6], int& i0, int& j0, int& k0, int& i1, int& j1, int& k1) const
{
  // The cast truncates towards zero, so a box ending less than one cell below the grid still
  // counts as reaching cell 0: with cells of 10, an end at -5 gives -0.5 and then 0. This only
  // adds candidates, which the triangle and edge queries drop by their box test.
  i0 = static_cast<int>((box[0] - _box[0]) / _dx);
  i1 = static_cast<int>((box[3] - _box[0]) / _dx);
  j0 = static_cast<int>((box[1] - _box[1]) / _dy);
  j1 = static_cast<int>((box[4] - _box[1]) / _dy);
  k0 = static_cast<int>((box[2] - _box[2]) / _dz);
  k1 = static_cast<int>((box[5] - _box[2]) / _dz);
  if (i0 >= _nx || i1 < 0 || j0 >= _ny || j1 < 0 || k0 >= _nz || k1 < 0)
    return -1;
  i0 = std::max(i0, 0);
  j0 = std::max(j0, 0);
  k0 = std::max(k0, 0);
  i1 = std::min(i1, _nx - 1);
  j1 = std::min(j1, _ny - 1);
  k1 = std::min(k1, _nz - 1);
  return 0;
}

int VyrQelGrid::CellNumber(int i, int j, int k) const
{
  // Cells run along x first, then y, then z: in a grid 4 wide and 3 deep, (1, 2, 1) is (3 * 1 + 2)
  // * 4 + 1 = 21. Only the total is checked, so an i of 4 would land in the next row; callers pass
  // clamped indices.
  const long long index = (static_cast<long long>(_ny) * k + j) * _nx + i;
  if (index < 0 || index >= static_cast<long long>(_nx) * _ny * _nz)
    return -1;
  return static_cast<int>(index);
}

int VyrQelGrid::InsertObject(void* object, const float box[6])
{
  double range[6];
  for (int k = 0; k < 6; ++k)
    range[k] = box[k];
  int i0, j0, k0, i1, j1, k1;
  if (GetBoxIndices(range, i0, j0, k0, i1, j1, k1) < 0)
    return -1;
  for (int k = k0; k <= k1; ++k)
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i)
      {
        const auto index = static_cast<std::size_t>(CellNumber(i, j, k));
        VyrQelGridCell*& cell = _cells[index];
        if (!cell)
        {
          cell = _cellManager.Allocate();
          if (!cell)
            return -1;
          cell->SetFirstObjectP(nullptr);
          _firstMade = std::min(_firstMade, index);
          _lastMade = std::max(_lastMade, index);
        }
        // A holder carries the link to the next one and can be in one list only, hence a new one
        // for each cell.
        VyrQelObjectP* holder = _holderManager.Allocate();
        if (!holder)
          return -1;
        holder->SetObject(object);
        cell->InsertObject(holder);
      }
  return 0;
}

// The box must be the one given to InsertObject, or holders stay behind in cells that are not
// visited. One holder is taken from each cell, so an object inserted twice needs two removals.
// Cells left empty are kept.
int VyrQelGrid::RemoveObject(void* object, const float box[6])
{
  double range[6];
  for (int k = 0; k < 6; ++k)
    range[k] = box[k];
  int i0, j0, k0, i1, j1, k1;
  if (GetBoxIndices(range, i0, j0, k0, i1, j1, k1) < 0)
    return -1;
  for (int k = k0; k <= k1; ++k)
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i)
        if (VyrQelGridCell* cell = _cells[CellNumber(i, j, k)])
          _holderManager.Free(cell->RemoveObject(object));
  return 0;
}

// Objects are untyped here and cannot be stamped, so one that spans several cells is listed once
// for each, without a box test. The array is malloc'd for the caller to free. It is null when the
// box misses the grid, but allocated with a count of 0 when the cells hold nothing.
void VyrQelGrid::GetNeighborObjects(double box[6], int& count, void**& objects)
{
  count = 0;
  objects = nullptr;
  int i0, j0, k0, i1, j1, k1;
  if (GetBoxIndices(box, i0, j0, k0, i1, j1, k1) < 0)
    return;
  int capacity = 0;
  for (int k = k0; k <= k1; ++k)
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i)
        if (const VyrQelGridCell* cell = _cells[CellNumber(i, j, k)])
          for (const VyrQelObjectP* holder = cell->GetFirstObjectP(); holder; holder = holder->GetNext())
            Append(objects, count, capacity, holder->GetObjectW());
  if (!objects)
  {
    objects = static_cast<void**>(std::malloc(sizeof(void*) * kFirstResults));
  }
}

void VyrQelGrid::GrowResults(int needed)
{
  if (needed <= _resultsCapacity)
    return;
  int capacity = std::max(_resultsCapacity, kFirstResults);
  while (capacity < needed)
    capacity *= 2;
  auto* bigger = static_cast<void**>(std::realloc(_results, sizeof(void*) * static_cast<std::size_t>(capacity)));
  // The old array stays valid after a failed realloc, and its unchanged capacity is what the
  // caller checks before it writes.
  if (!bigger)
    return;
  _results = bigger;
  _resultsCapacity = capacity;
}

// The answer lies in _results, which belongs to the grid: the next triangle query overwrites it
// and the caller must not free it. The stored objects must all be triangles, as the cast is
// unchecked.
void VyrQelGrid::GetNeighborBasicTrias(double box[6], int& count, VyrQelBasicTria**& trias)
{
  count = 0;
  trias = nullptr;
  int i0, j0, k0, i1, j1, k1;
  if (GetBoxIndices(box, i0, j0, k0, i1, j1, k1) < 0)
    return;
  ++_stamp;
  for (int k = k0; k <= k1; ++k)
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i)
        if (const VyrQelGridCell* cell = _cells[CellNumber(i, j, k)])
          for (const VyrQelObjectP* holder = cell->GetFirstObjectP(); holder; holder = holder->GetNext())
          {
            auto* tria = static_cast<VyrQelBasicTria*>(holder->GetObjectW());
            if (!tria || tria->GetColor() == _stamp)
              continue;
            // Stamped before the box test, so a rejected triangle is not tested again in another cell.
            tria->SetColor(_stamp);
            if (!Overlaps(tria->GetBox(), box))
              continue;
            GrowResults(count + 1);
            if (count < _resultsCapacity)
              _results[count++] = tria;
          }
  // Set only after the walk, since GrowResults may have moved the array.
  trias = reinterpret_cast<VyrQelBasicTria**>(_results);
}

// Unlike the triangles, the edges come in a malloc'd array of their own, which outlasts the next
// query and is the caller's to free.
void VyrQelGrid::GetNeighborBasicEdges(double box[6], int& count, VyrQelBasicEdge**& edges)
{
  count = 0;
  edges = nullptr;
  int i0, j0, k0, i1, j1, k1;
  if (GetBoxIndices(box, i0, j0, k0, i1, j1, k1) < 0)
    return;
  ++_stamp;
  int capacity = kFirstEdges;
  edges = static_cast<VyrQelBasicEdge**>(std::malloc(sizeof(VyrQelBasicEdge*) * kFirstEdges));
  if (!edges)
    return;
  for (int k = k0; k <= k1; ++k)
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i)
        if (const VyrQelGridCell* cell = _cells[CellNumber(i, j, k)])
          for (const VyrQelObjectP* holder = cell->GetFirstObjectP(); holder; holder = holder->GetNext())
          {
            auto* edge = static_cast<VyrQelBasicEdge*>(holder->GetObjectW());
            if (!edge || edge->GetStamp() == _stamp)
              continue;
            edge->SetStamp(_stamp);
            if (Overlaps(edge->GetBox(), box))
              Append(edges, count, capacity, edge);
          }
}

void VyrQelGrid::GetBox(double box[6]) const
{
  std::copy(_box, _box + 6, box);
}

// -- Cells ------------------------------------------------------------------------------------------

void VyrQelGridCell::InsertObject(VyrQelObjectP* holder)
{
  if (!holder)
    return;
  holder->SetNext(GetFirstObjectP());
  SetFirstObjectP(holder);
}

// Unlinks the first holder of the object and hands it back, so that the grid can return it to its
// manager.
VyrQelObjectP* VyrQelGridCell::RemoveObject(void* object)
{
  if (!object)
    return nullptr;
  VyrQelObjectP* previous = nullptr;
  for (VyrQelObjectP* holder = GetFirstObjectP(); holder; holder = holder->GetNext())
  {
    if (holder->GetObjectW() != object)
    {
      previous = holder;
      continue;
    }
    if (previous)
      previous->SetNext(holder->GetNext());
    else
      SetFirstObjectP(holder->GetNext());
    return holder;
  }
  return nullptr;
}
