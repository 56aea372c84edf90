// The capture's side of what the topology access asks of it, registered when the capture is loaded.
#include "VyrQelCaptureMeshTools.h"
#include "VyrQelTopCaptureServices.h"

namespace
{
class CaptureTopServices final : public VyrQelTopCaptureServices
{
public:
  HRESULT GetCandidatePartitions(VyrIQelStudio* studio, VyrQelStListOfPartitions& partitions,
                                 int onlyCreated) override
  {
    VyrQelCaptureMeshTools tools(studio);
    tools.Initialize();
    return tools.GetCandidatePartitions(partitions, onlyCreated);
  }
};

CaptureTopServices captureTopServices;

// Registered during the loading of the library, before any topology exists.
const struct CaptureServicesRegistration
{
  CaptureServicesRegistration() { VyrQelTopCaptureServices::Register(&captureTopServices); }
} captureServicesRegistration;
}  // namespace
