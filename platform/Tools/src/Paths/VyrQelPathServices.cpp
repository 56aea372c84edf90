/*
 * Answers questions about a path and derives new paths from it. Where a path has cells they take
 * precedence over its body, which stands for all of its cells when none are listed. Derived paths
 * start from a clone or a new path, so the source keeps its chain, body and cells, and the caller
 * owns the result. Only the context setters change the path they are given.
 */
#include "VyrQelPathServices.h"

#include "VyrBody.h"
#include "VyrCell.h"
#include "VyrQelListOfPath.h"
#include "VyrQelPath.h"
#include "VyrQelTraceServices.h"

#include <algorithm>
#include <string>
#include <unordered_set>

HRESULT VyrQelPathServices::SetContext(VyrQelPath* path, int loading, int dimension)
{
  if (!path)
    return E_INVALIDARG;
  path->SetContext(loading, dimension);
  return S_OK;
}

HRESULT VyrQelPathServices::SetLoadingMode(VyrQelPath* path)
{
  if (!path)
    return E_INVALIDARG;
  // The context dimension is read back and passed on, so only the loading changes.
  path->SetContext(1, path->GetContextDimension());
  return S_OK;
}

HRESULT VyrQelPathServices::GetBody(VyrQelPath* path, VyrBody*& body)
{
  body = path ? path->GetBody() : nullptr;
  if (!path)
    return E_INVALIDARG;
  return body ? S_OK : E_FAIL;
}

// Appends to `cells` without clearing it. The source is the path's own cells, those cells with
// their borders when `boundaryCells` is set, or every cell of the body when the path lists none. A
// `dimension` below 0 asks for all dimensions.
HRESULT VyrQelPathServices::GetCellsOfSupport(VyrQelPath* path, VyrListPtrVyrCell& cells, VyrQelPath* scope,
                                              int dimension, int boundaryCells, int /*unused1*/, int /*unused2*/)
{
  if (!path)
    return E_INVALIDARG;
  VyrBody* body = path->GetBody();
  if (!body && path->GetCells().empty())
    return E_FAIL;
  // The cells the scope designates, when it designates some: only those are kept.
  const std::vector<VyrCell*>* within = scope && !scope->GetCells().empty() ? &scope->GetCells() : nullptr;
  // One filter serves all three cases: a cell must be non-null, of the dimension asked, in the
  // scope's body if it has one, and among the scope's cells if it lists some.
  const auto keep = [&](VyrCell* cell) {
    if (!cell || (dimension >= 0 && cell->GetDimension() != dimension))
      return false;
    if (scope && scope->GetBody() && cell->GetBody() != scope->GetBody())
      return false;
    return !within || std::find(within->begin(), within->end(), cell) != within->end();
  };
  if (!path->GetCells().empty() && !boundaryCells)
  {
    // Cells are taken in the path's order, and one listed twice is appended twice.
    for (VyrCell* cell : path->GetCells())
      if (keep(cell))
        cells.Append(cell);
    return S_OK;
  }
  if (!path->GetCells().empty())
  {
    // The path's cells and, down to the dimension asked (every lower one for -1), the cells that
    // bound them; a cell that bounds several of them, or is one of them, is listed once.
    std::unordered_set<VyrCell*> listed;
    const auto append = [&](VyrCell* cell) {
      if (keep(cell) && listed.insert(cell).second)
        cells.Append(cell);
    };
    for (VyrCell* cell : path->GetCells())
    {
      if (!cell)
        continue;
      append(cell);
      // For a cell of dimension 2 with dimension 0 asked, the cell itself fails the filter, d = 1
      // is skipped and d = 0 gathers the bounding cells of dimension 0.
      for (int d = cell->GetDimension() - 1; d >= 0; --d)
      {
        if (dimension >= 0 && d != dimension)
          continue;
        VyrListPtrVyrCell border;
        cell->GetBorderCells(d, border);
        for (VyrCell* bounding : border)
          append(bounding);
      }
    }
    return S_OK;
  }
  if (!body)
    return E_FAIL;
  for (int d = 0; d <= 3; ++d)
  {
    if (dimension >= 0 && d != dimension)
      continue;
    VyrListPtrVyrCell all;
    body->GetAllCells(all, d);
    for (VyrCell* cell : all)
      if (keep(cell))
        cells.Append(cell);
  }
  return S_OK;
}

// Splits a path into one clone per cell. A path without cells is appended itself, not as a copy.
HRESULT VyrQelPathServices::GetAllSupports(VyrQelPath* path, VyrQelListOfPath& supports)
{
  if (!path)
    return E_INVALIDARG;
  if (path->GetCells().empty())
  {
    supports.Append(path);
    return S_OK;
  }
  for (VyrCell* cell : path->GetCells())
  {
    VyrQelPath* support = path->Clone();
    support->SetCells({cell});
    supports.Append(support);
    // The list holds its own reference by now, so the one from Clone is given up.
    support->Release();
  }
  return S_OK;
}

// The clone loses its cells, so that it designates the whole body; a path without a body has no
// scope.
VyrQelPath* VyrQelPathServices::GetScope(VyrQelPath* path, int /*mode*/)
{
  if (!path || !path->GetBody())
    return nullptr;
  VyrQelPath* scope = path->Clone();
  scope->SetCells({});
  return scope;
}

// Gives the highest dimension among the path's cells, or, when it lists none, the highest for
// which the body has cells. The result is -1 if neither gives one, as for a path whose cells are
// all null.
int VyrQelPathServices::GetDimension(VyrQelPath* path)
{
  if (!path)
    return -1;
  int dimension = -1;
  if (!path->GetCells().empty())
  {
    for (VyrCell* cell : path->GetCells())
      if (cell)
        dimension = std::max(dimension, cell->GetDimension());
    return dimension;
  }
  if (VyrBody* body = path->GetBody())
    for (int d = 3; d >= 0; --d)
      if (body->GetNumberOfCells(d) > 0)
        return d;
  return -1;
}

// 0 means the path designates something, be it a body, cells or a chain object; 1 means it is null
// or empty.
int VyrQelPathServices::GetStatus(VyrQelPath* path, int /*mode*/)
{
  if (!path)
    return 1;
  return path->GetBody() || !path->GetCells().empty() || path->GetNumberOfObjects() > 0 ? 0 : 1;
}

// `depth` is the position, from 1, where the name begins. For objects A, B, C with depth 2 and C
// as `element`, only B is named; the separator is added between names, so a skipped object leaves
// no stray one.
VyrUnicodeString VyrQelPathServices::BuildName(VyrQelPath* path, int depth, VyrBaseUnknown* element)
{
  if (!path)
    return VyrUnicodeString();
  std::string name;
  const int first = depth < 1 ? 1 : depth;
  for (int i = first; i <= path->GetNumberOfObjects(); ++i)
  {
    VyrBaseUnknown* object = path->GetObject(i);
    if (object == element)
      continue;
    if (!name.empty())
      name += "/";
    name += VyrQelTraceServices::BuildNLSName(object).Str();
  }
  return VyrUnicodeString(name);
}

VyrQelPath* VyrQelPathServices::BuildSubPath(VyrQelPath* path, VyrBaseUnknown* object)
{
  if (!path || !object)
    return nullptr;
  // A cell narrows the geometry and leaves the chain as it is. It is refused if it lies in another
  // body, and lends its own body to a path that has none.
  if (auto* cell = dynamic_cast<VyrCell*>(object))
  {
    if (path->GetBody() && cell->GetBody() != path->GetBody())
      return nullptr;
    VyrQelPath* sub = path->Clone();
    if (!sub->GetBody())
      sub->SetBody(cell->GetBody());
    sub->SetCells({cell});
    return sub;
  }
  // Any other object lengthens the chain by one and keeps the cells.
  VyrQelPath* sub = path->Clone();
  sub->AddObject(object);
  return sub;
}

VyrQelPath* VyrQelPathServices::BuildRelationalPath(VyrQelPath* path, int /*mode*/)
{
  if (!path)
    return nullptr;
  // Only the chain and the transformation are carried over; body and cells are left out, so the
  // result designates objects rather than geometry.
  std::vector<VyrBaseUnknown*> objects;
  for (int i = 1; i <= path->GetNumberOfObjects(); ++i)
    objects.push_back(path->GetObject(i));
  auto* relational = new VyrQelPath(objects);
  relational->SetTransformation(path->GetTransformation());
  return relational;
}
