// The studio's side of what the topology asks of it, registered when the studio is loaded.
#include "VyrIQelStPartition.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStObject.h"
#include "VyrQelStServices.h"
#include "VyrQelStTools.h"
#include "VyrQelTopStudioServices.h"
#include "VyrResult.h"

#include <vector>

namespace
{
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
      face->ComputePosition(work, 0);
      const double* xyz = work->GetCoordinates();
      samples.insert(samples.end(), xyz, xyz + 3);
    }
    return S_OK;
  }
  HRESULT BadHeightElements(VyrIQelStudio* studio, VyrQelStListOfPartitions& partitions,
                            VyrQelStListOfObjects& faces, double* worstHeights) override
  {
    return VyrQelStBadHeightElements(studio, partitions, faces, worstHeights);
  }
};

StudioServices studioServices;

// Registered during the loading of the library, before any studio exists.
const struct StudioServicesRegistration
{
  StudioServicesRegistration() { VyrQelTopStudioServices::Register(&studioServices); }
} studioServicesRegistration;
}  // namespace
