// The studio's side of what the topology asks of it, registered when the studio is loaded.
#include "VyrIQelStPartition.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStObject.h"
#include "VyrQelStServices.h"
#include "VyrQelStTools.h"
#include "VyrQelStTypeOfObject.h"
#include "VyrQelTopStudioServices.h"
#include "VyrResult.h"

#include <vector>

namespace
{
// Forwards the topology's requests to the studio library, so the caller needs no more than the
// abstract interface. Copying, length and corner requests go straight to the matching static
// service. The other methods walk partitions, lists or elements here and hand back plain numbers,
// vectors or pointers. One instance without data members serves all callers, and the registration
// at the end of the namespace publishes it.
class StudioServices final : public VyrQelTopStudioServices
{
public:
  HRESULT CopyPartitions(VyrQelStListOfPartitions& sources, VyrQelStListOfPartitions& targets,
                         unsigned char withMesh) override
  {
    return VyrQelStServices::CopyPartitions(sources, targets, withMesh);
  }
  HRESULT ComputeLength(const VyrIQelStPartition* edge, double& length) override
  {
    return VyrQelStServices::ComputeLength(edge, length);
  }
  HRESULT ComputeCorners(VyrIQelStPartition* partition, int count, double step, VyrQelStListOfPartitions& corners,
                         int reportErrors) override
  {
    return VyrQelExtIStPartition2D::ComputeCorners(partition, count, step, corners, reportErrors);
  }
  // Appends three doubles per sampled face and counts what samples already holds towards wanted.
  // With step 3, wanted 2 and an empty vector, faces 0 and 3 are taken and the walk ends at face
  // 4. A step of zero is not allowed, as it is the divisor of the modulo.
  HRESULT SampleFaces(VyrIQelStPartition* partition, int wanted, int step,
                      std::vector<double>& samples) override
  {
    int position = 0;
    for (VyrQelStObject* face = partition->GetFirst(2); face && static_cast<int>(samples.size() / 3) < wanted;
         face = face->GetNext(), ++position)
    {
      if (position % step != 0)
        continue;
      VyrQelPointOnSupport* work = partition->GetWorkPoint();
      if (!work)
        return VYR_FAIL("a face partition has no work point to sample its mesh");
      // The work point belongs to the partition and is overwritten for the next face, so its
      // coordinates are copied out at once.
      face->ComputePosition(work, 0);
      const double* xyz = work->GetCoordinates();
      samples.insert(samples.end(), xyz, xyz + 3);
    }
    return S_OK;
  }
  HRESULT BadHeightElements(VyrIQelStudio* studio, VyrQelStListOfPartitions& partitions,
                            std::vector<VyrQelStObject*>& faces, double* worstHeights) override
  {
    VyrQelStListOfObjects found(10);
    const HRESULT result = VyrQelStBadHeightElements(studio, partitions, found, worstHeights);
    // The faces are handed over even when the search failed, so the caller must look at the result
    // before using them.
    faces.assign(found.begin(), found.end());
    return result;
  }

  int ListSize(const VyrQelStListOfObjects& list) override { return list.GetNumberOf(); }
  std::vector<VyrQelStObject*> ListItems(const VyrQelStListOfObjects& list) override
  {
    return {list.begin(), list.end()};
  }
  HRESULT AddToList(VyrQelStListOfObjects& list, VyrQelStObject* object) override { return list.Add(object); }
  void ResetList(VyrQelStListOfObjects& list) override { list.Reset(); }
  VyrIQelStPartition* GetPartition(const VyrQelStObject* element) override
  {
    return element ? element->GetPartition() : nullptr;
  }
  int GetFaceCorners(VyrQelStObject* element, double centre[3], double corners[4][3]) override
  {
    // Zero means that the element is no usable face. Otherwise the answer is 3 or 4, and for a
    // triangle corners[3] is left untouched.
    if (!element || element->GetType() != VyrQelStTypeFace)
      return 0;
    VyrQelStListOfObjects nodes;
    VyrQelStListOfObjects edges;
    if (FAILED(element->GetNodesAndEdges(nodes, edges)))
      return 0;
    const int count = nodes.GetNumberOf();
    if (count != 3 && count != 4)
      return 0;
    // All nodes are checked before the first coordinate is written, so a refused face leaves the
    // caller's arrays as they were.
    for (int i = 0; i < count; ++i)
      if (!nodes[i])
        return 0;
    for (int i = 0; i < count; ++i)
      static_cast<VyrQelStNode*>(nodes[i])->GetCoordinates(corners[i]);
    element->GetCenter(centre);
    return count;
  }
};

// Must stay above the registration object: objects of one source file are initialised in the order
// of their definitions.
StudioServices studioServices;

// Registered during the loading of the library, before any studio exists.
const struct StudioServicesRegistration
{
  StudioServicesRegistration() { VyrQelTopStudioServices::Register(&studioServices); }
} studioServicesRegistration;
}  // namespace
