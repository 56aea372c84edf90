// A geometry link that keeps a list of paths and resolves them into the topological objects and
// studio partitions of a specification's mesh part. Paths that end on topological objects resolve
// to those objects; any other path needs the link's cell query, which this link does not offer, so
// it fails the resolution.
#pragma once

#include "VyrIQelGeometryLink.h"
#include "VyrQelListOfPath.h"

class VyrIQelStPartition;
class VyrIQelTopology;
class VyrQelListOfTopologicalObject;
class VyrQelTopologicalObject;

class VyrEQelGeometryLinkMemory : public VyrIQelGeometryLink
{
  VYR_DECLARE_CLASS(VyrEQelGeometryLinkMemory)

public:
  VyrEQelGeometryLinkMemory();
  ~VyrEQelGeometryLinkMemory() override;

  HRESULT SetLinks(const VyrQelListOfPath& paths) override;
  HRESULT GetLinks(VyrQelListOfPath& paths) override;
  // The objects of the stored paths in the topology of the specification's mesh part, each once;
  // S_FALSE and none when nothing resolves.
  HRESULT GetTopologicalObjects(VyrIQelLocalSpecification* spec, int& count,
                                VyrQelTopologicalObject**& objects) override;
  // The studio partitions of those objects (by their tags), null when there is none; an object
  // without a partition is left out.
  HRESULT GetPartitions(VyrIQelLocalSpecification* spec, int& count, VyrIQelStPartition**& partitions) override;
  // The cell query: not offered (E_NOTIMPL).
  HRESULT GetLinkedCells(int& count, VyrCell**& cells, VyrQelPath**& paths) override;

private:
  HRESULT ResolvePaths(VyrIQelTopology* topology, const VyrQelListOfPath& paths, VyrQelListOfTopologicalObject& list);

  VyrQelListOfPath _paths;
};
