/*
 * Wraps the cells that a list of paths designates, and the cells on their boundaries, in
 * VyrQelGeomCell objects kept by dimension from 0 to 3. SetSupports fills the database through
 * AddCell; the queries then go from model cells to wrappers by way of the _byCell map and leave
 * out neighbours that have no wrapper. The database owns the wrappers, which its factory makes and
 * deletes, and holds a reference to each path until Clear.
 */
#include "VyrQelGeomDatabase.h"

#include "VyrBoundaryIterator.h"
#include "VyrCell.h"
#include "VyrEdge.h"
#include "VyrFace.h"
#include "VyrListPtrVyrCell.h"
#include "VyrQelGeomCell.h"
#include "VyrQelGeomDatabaseCellFactory.h"
#include "VyrQelListOfPath.h"
#include "VyrQelPath.h"
#include "VyrQelPathServices.h"

#include <memory>

int VyrQelGeomCell::GetDimension() const
{
  return _cell ? _cell->GetDimension() : -1;
}

VyrCurve* VyrQelGeomCell::GetCurve() const
{
  const auto* edge = dynamic_cast<const VyrEdge*>(_cell);
  return edge ? edge->GetCurve() : nullptr;
}

VyrSurface* VyrQelGeomCell::GetSurface() const
{
  const auto* face = dynamic_cast<const VyrFace*>(_cell);
  return face ? face->GetSurface() : nullptr;
}

// What carries the geometry depends on the dimension: the cell itself for 0, its curve for 1, its
// surface for 2. A cell of dimension 3, or a wrapper without a cell (dimension -1), gives null.
const void* VyrQelGeomCell::GetGeometricObject() const
{
  switch (GetDimension())
  {
  case 0:
    return _cell;
  case 1:
    return GetCurve();
  case 2:
    return GetSurface();
  default:
    return nullptr;
  }
}

void VyrQelGeomDatabaseCellFactory::DeleteCell(VyrQelGeomCell* cell)
{
  delete cell;
}

VyrQelGeomDatabase::VyrQelGeomDatabase(VyrQelGeomDatabaseCellFactory* factory) : _factory(factory) {}

VyrQelGeomDatabase::~VyrQelGeomDatabase()
{
  Clear();
}

void VyrQelGeomDatabase::Clear()
{
  // The wrappers refer to the paths through _path, so they go first, while the paths are still
  // held.
  for (int dimension = 0; dimension < 4; ++dimension)
    RemoveCells(dimension);
  for (VyrQelPath* path : _paths)
    path->Release();
  _paths.clear();
  _hasTransformation = false;
}

HRESULT VyrQelGeomDatabase::AddCell(VyrCell* cell, VyrQelPath* path)
{
  const int dimension = cell->GetDimension();
  // A cell already known keeps its first wrapper and path: an edge shared by two faces is added
  // once, with the path that came first.
  if (dimension < 0 || dimension > 3 || _byCell.count(cell))
    return S_OK;
  VyrQelGeomCell* made = _factory->CreateCell(dimension);
  if (!made)
    return E_FAIL;
  made->_cell = cell;
  made->_path = path;
  made->_database = this;
  if (auto* edge = dynamic_cast<VyrEdge*>(cell))
  {
    // The sense starts at 1 and is reduced to its sign, so the orientation of an edge or a face is
    // either 1 or -1. Cells of other dimensions keep the orientation their wrapper was made with.
    short sense = 1;
    edge->GetCurve(&sense);
    made->_orientation = sense < 0 ? -1 : 1;
  }
  else if (auto* face = dynamic_cast<VyrFace*>(cell))
  {
    short sense = 1;
    face->GetSurface(&sense);
    made->_orientation = sense < 0 ? -1 : 1;
  }
  // List and map have to change together: RemoveCells walks the list to find which map entries to
  // erase.
  _cells[dimension].push_back(made);
  _byCell.emplace(cell, made);
  return S_OK;
}

HRESULT VyrQelGeomDatabase::SetSupports(const VyrQelListOfPath& paths)
{
  if (!_factory)
    return E_FAIL;
  if (paths.IsEmpty())
    return E_INVALIDARG;
  // The old content goes only once the arguments are accepted; from here on, a failure leaves the
  // database empty, not half filled.
  Clear();
  for (VyrQelPath* path : paths)
  {
    if (!path)
      continue;
    VyrListPtrVyrCell cells;
    if (FAILED(VyrQelPathServices::GetCellsOfSupport(path, cells, nullptr, -1, 0, 0, 0)) || cells.IsEmpty())
    {
      Clear();
      return E_FAIL;
    }
    // Recorded together with its reference before a cell is added, so that Clear gives the
    // reference back if AddCell fails.
    path->AddRef();
    _paths.push_back(path);
    // The first path that is not null sets the transformation for the whole database; those of
    // later paths are not looked at.
    if (!_hasTransformation)
    {
      _transformation = path->GetTransformation();
      _hasTransformation = true;
    }
    // The designated cells by decreasing dimension, then what lies on their boundaries.
    for (int dimension = 3; dimension >= 0; --dimension)
      for (VyrCell* cell : cells)
        if (cell && cell->GetDimension() == dimension && FAILED(AddCell(cell, path)))
        {
          Clear();
          return E_FAIL;
        }
    // Boundaries come after all the designated cells of this path. If a face and one of its edges
    // are both designated, the edge is already there and AddCell passes over it.
    for (VyrCell* cell : cells)
    {
      if (!cell)
        continue;
      for (int lower = cell->GetDimension() - 1; lower >= 0; --lower)
      {
        VyrListPtrVyrCell border;
        cell->GetBorderCells(lower, border);
        for (VyrCell* bound : border)
          if (bound && FAILED(AddCell(bound, path)))
          {
            Clear();
            return E_FAIL;
          }
      }
    }
  }
  return S_OK;
}

int VyrQelGeomDatabase::GetNumberOfCells(int dimension) const
{
  return dimension < 0 || dimension > 3 ? 0 : static_cast<int>(_cells[dimension].size());
}

VyrQelGeomCell* VyrQelGeomDatabase::GetCell(int dimension, int index) const
{
  // Indices start at 1: with three cells, 1 to 3 are valid, while 0 and 4 give null.
  if (index < 1 || index > GetNumberOfCells(dimension))
    return nullptr;
  return _cells[dimension][static_cast<std::size_t>(index - 1)];
}

std::span<VyrQelGeomCell* const> VyrQelGeomDatabase::GetCells(int dimension) const
{
  if (dimension < 0 || dimension > 3)
    return {};
  // The span looks straight into the stored vector, so it must not be used after SetSupports,
  // RemoveCells or Clear.
  return {_cells[dimension].data(), _cells[dimension].size()};
}

VyrQelGeomCell* VyrQelGeomDatabase::GetFirstCell() const
{
  for (int dimension = 3; dimension >= 0; --dimension)
    if (!_cells[dimension].empty())
      return _cells[dimension].front();
  return nullptr;
}

VyrQelGeomCell* VyrQelGeomDatabase::Find(const VyrCell* cell) const
{
  const auto found = _byCell.find(cell);
  return found == _byCell.end() ? nullptr : found->second;
}

void VyrQelGeomDatabase::RemoveCells(int dimension)
{
  if (dimension < 0 || dimension > 3)
    return;
  for (VyrQelGeomCell* cell : _cells[dimension])
  {
    // The key is read from the wrapper, so the map entry has to go before the wrapper is deleted.
    _byCell.erase(cell->_cell);
    if (_factory)
      _factory->DeleteCell(cell);
    else
      delete cell;
  }
  _cells[dimension].clear();
}

std::vector<VyrQelGeomDatabase::Bound> VyrQelGeomDatabase::GetBoundary(const VyrQelGeomCell* cell) const
{
  std::vector<Bound> bounds;
  if (!cell || !cell->_cell)
    return bounds;
  const std::unique_ptr<VyrBoundaryIterator> iterator(cell->_cell->CreateBoundaryIterator());
  if (!iterator)
    return bounds;
  VyrOrientation orientation = VyrOrientationSame;
  // Bounds stay in the iterator's order and are not merged: one that it returns twice gives two
  // entries, each with its own sense.
  while (VyrCell* bound = iterator->Next(&orientation))
    if (VyrQelGeomCell* found = Find(bound))
      bounds.push_back(Bound{found, orientation == VyrOrientationReversed ? -1 : 1});
  return bounds;
}

std::vector<VyrQelGeomCell*> VyrQelGeomDatabase::GetBorderCells(const VyrQelGeomCell* cell, int dimension) const
{
  std::vector<VyrQelGeomCell*> found;
  if (!cell || !cell->_cell)
    return found;
  VyrListPtrVyrCell cells;
  cell->_cell->GetBorderCells(dimension, cells);
  for (VyrCell* border : cells)
    if (VyrQelGeomCell* known = Find(border))
      found.push_back(known);
  return found;
}

std::vector<VyrQelGeomCell*> VyrQelGeomDatabase::GetIncidentCells(const VyrQelGeomCell* cell, int dimension) const
{
  std::vector<VyrQelGeomCell*> found;
  if (!cell || !cell->_cell)
    return found;
  VyrListPtrVyrCell cells;
  cell->_cell->GetIncidentCells(dimension, cells);
  for (VyrCell* incident : cells)
    if (VyrQelGeomCell* known = Find(incident))
      found.push_back(known);
  return found;
}
