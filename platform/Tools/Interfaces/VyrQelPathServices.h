// Queries on paths: the body and cells they designate, their context, names and supports.
#pragma once

#include "VyrListPtrVyrCell.h"
#include "VyrResult.h"
#include "VyrUnicodeString.h"

class VyrBaseUnknown;
class VyrBody;
class VyrQelListOfPath;
class VyrQelPath;

class VyrQelPathServices
{
public:
  // Sets the context the path is read in: a loading flag and a context dimension (2 edges, 4 faces,
  // 8 volumes, 12 faces and volumes, 1 vertices: the codes of the callers). E_INVALIDARG for null.
  static HRESULT SetContext(VyrQelPath* path, int loading, int dimension);
  // Puts the path in loading mode (its objects are being read back).
  static HRESULT SetLoadingMode(VyrQelPath* path);
  // The designated body (not referenced); E_FAIL when the path designates none.
  static HRESULT GetBody(VyrQelPath* path, VyrBody*& body);
  // Appends the designated cells of a dimension (-1: all) to `cells`: the path's own cells, or every
  // cell of that dimension of its body when the path designates the whole body. `boundaryCells`
  // non-zero also descends from the path's own cells to the cells of that dimension that bound them
  // (an edge's vertices, a face's edges and vertices), each listed once, in the order of the path's
  // cells and of their boundaries. `scope`, when given, keeps only the cells of the scope's path.
  // The last two arguments are kept for the callers' sake. E_INVALIDARG for a null path, E_FAIL when
  // the path designates neither body nor cells.
  static HRESULT GetCellsOfSupport(VyrQelPath* path, VyrListPtrVyrCell& cells, VyrQelPath* scope, int dimension,
                                   int boundaryCells, int unused1, int unused2);
  // The supports of a path: the paths of its own cells, one a cell, or the path itself when it
  // designates a whole body. Each is appended to `supports`.
  static HRESULT GetAllSupports(VyrQelPath* path, VyrQelListOfPath& supports);
  // The scope of the path: the path of its body (a new reference), or null without body.
  static VyrQelPath* GetScope(VyrQelPath* path, int mode);
  // The largest dimension of the designated cells (3 for a whole body with volumes, ...); -1 when it
  // designates nothing.
  static int GetDimension(VyrQelPath* path);
  // 0 when the path designates something that exists, 1 otherwise.
  static int GetStatus(VyrQelPath* path, int mode);
  // The display name of the path: the display names of its objects (VyrQelTraceServices::BuildNLSName)
  // joined by "/", from the one-based element `depth` (-1: from the root); `element` (may be null) is
  // left out.
  static VyrUnicodeString BuildName(VyrQelPath* path, int depth, VyrBaseUnknown* element);
  // The path, within a support path, of an object reached through it (GetBRepAccess): for a cell of
  // the path's body, the path narrowed to that cell; for any other object, the path with the object
  // appended to its chain. The caller holds one reference; null for a null path or object, or a cell
  // of another body.
  static VyrQelPath* BuildSubPath(VyrQelPath* path, VyrBaseUnknown* object);
  // The path with only its objects (no cells): what a path that designates no object relates to.
  // The caller holds one reference.
  static VyrQelPath* BuildRelationalPath(VyrQelPath* path, int mode);
};
