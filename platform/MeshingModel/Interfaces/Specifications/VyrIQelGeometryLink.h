// The geometry that a connector or a local specification designates: the CAD cells with their
// support paths, and the topological objects and studio partitions that stand for them in the
// topology of a mesh part.
//
// Every answer is a new array that the caller frees with delete[]. The topological objects belong to
// their topology manager and the partitions to their studio: they come without a reference, and the
// caller gives none back. The cells and paths of the cell query each carry a reference for the
// caller. A link that keeps a list of paths of its own (the link of a topology mesher's local
// specification) also sets and gives that list; the others answer E_NOTIMPL.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"

class VyrCell;
class VyrIQelLocalSpecification;
class VyrIQelStPartition;
class VyrQelListOfPath;
class VyrQelPath;
class VyrQelTopologicalObject;

extern const IID IID_VyrIQelGeometryLink;

class VyrIQelGeometryLink : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelGeometryLink)

public:
  // The paths the link keeps: replaced by a copy of `paths`, or copied into `paths` (emptied first).
  virtual HRESULT SetLinks(const VyrQelListOfPath& paths);
  virtual HRESULT GetLinks(VyrQelListOfPath& paths);
  // The topological objects that the link designates in the topology of the specification's mesh
  // part.
  virtual HRESULT GetTopologicalObjects(VyrIQelLocalSpecification* specification, int& count,
                                        VyrQelTopologicalObject**& objects) = 0;
  // The studio partitions of those objects. A link may leave an entry null where it finds no
  // partition for an object.
  virtual HRESULT GetPartitions(VyrIQelLocalSpecification* specification, int& count,
                                VyrIQelStPartition**& partitions) = 0;
  // The cell query: cells[i] lies under paths[i].
  virtual HRESULT GetLinkedCells(int& count, VyrCell**& cells, VyrQelPath**& paths) = 0;
};

using VyrIQelGeometryLink_var = VyrHandle<VyrIQelGeometryLink>;
