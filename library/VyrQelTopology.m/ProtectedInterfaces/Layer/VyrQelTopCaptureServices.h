// What the topology access asks of the mesh capture, which lives above the topology: the partitions
// of a studio that may capture existing meshes. The capture implements it and registers its
// implementation when it is loaded, so that the topology includes nothing of the module above it.
#pragma once

#include "VyrResult.h"

class VyrIQelStudio;
class VyrQelStListOfPartitions;

class VyrQelTopCaptureServices
{
public:
  virtual ~VyrQelTopCaptureServices() = default;

  // The registered services; null until the capture is loaded.
  static VyrQelTopCaptureServices* Get();
  // Makes services the registered ones; the caller keeps them alive for the process.
  static void Register(VyrQelTopCaptureServices* services);

  // The candidate partitions of studio into partitions, as the capture's mesh tools find them.
  virtual HRESULT GetCandidatePartitions(VyrIQelStudio* studio, VyrQelStListOfPartitions& partitions,
                                         int onlyCreated) = 0;
};
