// What the managers of a shell's solid share, the inflation's and the composite hex mesher's: the
// kinds of studio objects, the walk over the shell's partitions, the checks of the shell, the
// volume partition, the mid-side nodes and export flags of the shell, and the host elements of
// solids.
#pragma once

#include "VyrIQelStPartition.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelStudioBase.h"
#include "VyrResult.h"

#include <cstdint>
#include <vector>

class VyrIQelMeshPart;
class VyrQelHashITab;
class VyrQelListOfFEEntities;
class VyrQelListOfMeshPart;
class VyrQelStListOfObjects;

namespace VyrQelInflate3DManagerSteps
{
// Kinds of studio objects, as the partitions list them.
constexpr int kNodes = 0;
constexpr int kEdges = 1;
constexpr int kFaces = 2;
constexpr int kRegions = 3;
constexpr int kMidNodes = 4;

// The partitions of dimension 2, in the studio's order.
inline std::vector<VyrQelExtIStPartition*> ShellPartitions(VyrQelStudioBase* studio)
{
  std::vector<VyrQelExtIStPartition*> shells;
  for (VyrIQelStPartition* partition = studio ? studio->GetFirstPartition() : nullptr; partition;
       partition = partition->GetNext())
    if (partition->GetDimension() == 2)
      shells.push_back(static_cast<VyrQelExtIStPartition*>(partition));
  return shells;
}

// A user error of catalog "VyrQelMeshersError" registered on the part; E_FAIL, the result of a
// refused check.
HRESULT RefuseShell(const char* key, VyrIQelMeshPart* part);
// Whether solid elements are among the support parts' elements at the positions of `filter` (all
// when it is null): the import of the shell leaves them out.
bool HoldsSolids(const VyrQelListOfMeshPart& supports, VyrQelHashITab* filter);
// Each refuses the shell with `key` on `part`, E_UNEXPECTED without a studio: edges with and without
// mid-side nodes; a solid in a partition, or among the supports' elements (`solidsInSupport`); two
// faces that run an edge the same way, so that their normals disagree.
HRESULT CheckMeshOrder(VyrQelStudioBase* studio, VyrIQelMeshPart* part, const char* key);
HRESULT CheckElemShape(VyrQelStudioBase* studio, VyrIQelMeshPart* part, const char* key,
                       bool solidsInSupport);
HRESULT CheckElemOrientation(VyrQelStudioBase* studio, VyrIQelMeshPart* part, const char* key);

// A volume partition whose fathers are the shell partitions, tagged after the largest tag; E_FAIL
// when the studio holds one already. `oriented` gives every father the orientation 1, else none.
HRESULT Create3DPartition(VyrQelStudioBase* studio, bool oriented);
// A mid-side node, not exported, at the middle of every shell edge without one. With `required` a
// node that cannot be made is a failure; without, the edge stays straight.
HRESULT AddMidSideNodes2D(VyrQelStudioBase* studio, bool required);
// Every object of a kind in the shell partitions loses its exported entity and gets `exportable`.
HRESULT SetExported2D(VyrQelStudioBase* studio, int kind, std::uint8_t exportable);
// The exported host elements of `solids` as one entity set on the part's path, appended to `list`;
// nothing for an empty list, E_UNEXPECTED without a path, E_FAIL for a solid not exported.
HRESULT GetQelElemFromStElem(VyrIQelMeshPart* part, const VyrQelStListOfObjects& solids,
                             VyrQelListOfFEEntities& list);
}  // namespace VyrQelInflate3DManagerSteps
