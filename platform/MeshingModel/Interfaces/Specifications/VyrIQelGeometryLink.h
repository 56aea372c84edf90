// The geometry that a connector or a local specification designates: the CAD cells with their
// support paths, and the topological objects that stand for them in the topology of a mesh part.
//
// Both answers are new arrays that the caller frees with delete[]; every cell and path, and every
// object, carries a reference for the caller. E_FAIL when nothing can be designated. A link that
// keeps a list of paths of its own (the link of a topology mesher's local specification) also sets
// and gives that list; the others answer E_NOTIMPL.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"

class VyrCell;
class VyrIQelLocalSpecification;
class VyrQelListOfPath;
class VyrQelPath;

extern const IID IID_VyrIQelGeometryLink;

class VyrIQelGeometryLink : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelGeometryLink)

public:
  // cells[i] lies under paths[i].
  virtual HRESULT GetLinkedCells(int& count, VyrCell**& cells, VyrQelPath**& paths) = 0;
  // The topological objects that the link designates in the topology of the specification's mesh
  // part.
  virtual HRESULT GetLinkedObjects(VyrIQelLocalSpecification* specification, int& count,
                                   VyrBaseUnknown**& objects) = 0;
  // The paths the link keeps: replaced by a copy of `paths`, or copied into `paths` (emptied first).
  virtual HRESULT SetLinks(const VyrQelListOfPath& paths);
  virtual HRESULT GetLinks(VyrQelListOfPath& paths);
};

using VyrIQelGeometryLink_var = VyrHandle<VyrIQelGeometryLink>;
