// Small services of the studio used across meshers and specs: criteria sets by name, work
// studios over a list of partitions, lengths of edge partitions (millimetres), copies of
// partitions, the partitions a geometry link designates and the trivial meshes of vertices and
// edges.
#pragma once

#include "VyrResult.h"

class VyrIQelCriteriaSet;
class VyrIQelGeometryLink;
class VyrIQelLocalSpecification;
class VyrIQelStPartition;
class VyrIQelStudio;
class VyrQelStListOfPartitions;

class VyrQelStServices
{
public:
  static HRESULT BuildCriteriaSet(const char* name, VyrIQelCriteriaSet*& set, unsigned char dump);
  static HRESULT BuildCriteriaSetForGeometry(VyrIQelCriteriaSet* source, VyrIQelCriteriaSet*& set);
  static HRESULT BuildWorkStudio(VyrIQelStudio* studio, VyrQelStListOfPartitions& partitions,
                                 VyrIQelStudio*& workStudio);
  // A new work studio, not yet initialised: the host object of late type "QelStudioOfStudio" asked
  // for `VyrIQelStudio`. `workStudio` is null first and set only on success; E_OUTOFMEMORY when
  // the object cannot be made, the query's failure when it does not answer.
  static HRESULT NewWorkStudio(VyrIQelStudio*& workStudio);
  static HRESULT ComputeLength(const VyrIQelStPartition* edge, double& length);
  static HRESULT CopyPartitions(VyrQelStListOfPartitions& sources, VyrQelStListOfPartitions& targets,
                                unsigned char withMesh);
  // Appends to `partitions` the studio partitions that `link` designates for `specification`,
  // null entries passed over; the link's array is freed whatever it answers, and its failure is
  // returned as it stands.
  static HRESULT AppendLinkedPartitions(VyrIQelGeometryLink* link, VyrIQelLocalSpecification* specification,
                                        VyrQelStListOfPartitions& partitions);
  static HRESULT Mesh0D(VyrIQelStPartition* vertex);
  static HRESULT Mesh1D(VyrIQelStPartition* edge, int numberOfElements);
};
