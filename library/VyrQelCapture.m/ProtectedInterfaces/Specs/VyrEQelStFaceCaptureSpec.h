// The face-capture spec: face partitions take over given faces of the elements of another mesh part
// instead of being meshed. The faces are named by element tag and face number ("FacesTag",
// "FacesNumber"), matched onto the partitions within "Tolerance" by the capture of given faces, with
// "ManualMeshCaptureMode" as the import mode. The capture is first tried in a capture studio of its
// own, which tells the mesh conditions, the sizes and whether the capture is complete; `UpdateMesh`
// then captures into the studio itself.
//
// A partition that the trial leaves incomplete is reported as a geometric error at its centre; a
// negative tolerance reports "FaceCaptureERR_0001". Inconsistent face lists, a missing host mesh or
// a missing source mesh part answer E_FAIL.
#pragma once

#include "VyrQelExtIStSpec.h"

class VyrQelStudioOfMesh;

class VyrEQelStFaceCaptureSpec : public VyrQelExtIStSpec
{
  VYR_DECLARE_CLASS(VyrEQelStFaceCaptureSpec)

public:
  VyrEQelStFaceCaptureSpec();
  ~VyrEQelStFaceCaptureSpec() override;

  HRESULT ComputeMeshCondition(VyrIQelStPartition* partition, VyrQelStSpecCondition& condition) override;
  HRESULT UpdateSizeMap(VyrIQelSizeMap* sizeMap, VyrIQelStPartition* partition) override;
  int GetSupportDimension() override { return 1; }
  int IsMultiSupports() override { return 1; }
  // Captures into the studio as a whole: E_FAIL for a given partition.
  HRESULT UpdateMesh(VyrIQelStPartition* partition) override;
  HRESULT ComputeState(VyrQelStSpecState& state) override;
  HRESULT LoadAttributes(VyrIQelLocalSpecification* localSpecification) override;
  HRESULT ResetComputation() override;
  HRESULT ComputePartitions() override;

private:
  // Runs the capture into the capture studio (made here; S_FALSE when it exists already) or into the
  // studio itself.
  HRESULT BuildCaptures(bool inCaptureStudio);
  void DeleteCaptureStudio();

  VyrQelStudioOfMesh* _CaptureStudio = nullptr;  // owned
};
