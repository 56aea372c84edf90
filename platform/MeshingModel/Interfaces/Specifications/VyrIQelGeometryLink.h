// The geometry that a connector or a local specification designates: the CAD cells with their
// support paths, and the topological objects that stand for them in the topology of a mesh part.
//
// Both answers are new arrays that the caller frees with delete[]; every cell and path, and every
// object, carries a reference for the caller. E_FAIL when nothing can be designated.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"

class VyrCell;
class VyrIQelLocalSpecification;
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
};

using VyrIQelGeometryLink_var = VyrHandle<VyrIQelGeometryLink>;
