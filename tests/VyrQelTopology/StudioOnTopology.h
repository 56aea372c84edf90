// A built topology, a studio of dimension 2 on its support and the topology's partition manager
// given to the studio; edit, when given, changes the built topology first. The topology component is of the
// late type "VyrTestPartitionsTopologyObj", which the partition manager extends; PartitionManagerTest.cpp
// registers it for the whole program.
#pragma once

#include "BuiltTopology.h"
#include "VyrEQelTopologyPartitionManager.h"
#include "VyrIQelStPartition.h"
#include "VyrObject.h"
#include "VyrTestStudio.h"

struct StudioOnTopology
{
  explicit StudioOnTopology(VyrBody_var body, bool (*edit)(VyrTestBuiltTopology&) = nullptr,
                            VyrIQelMeshPart* meshPart = nullptr, bool holeContours = false)
      : built(body, 5.0, meshPart, holeContours)
  {
    if (FAILED(built.built) || (edit && !edit(built)))
      return;
    built.Manager().SetStep(VyrQelStepTopologyComputed);
    host = new VyrObject("VyrTestPartitionsTopologyObj", "VyrQelTopology_Memory");
    if (FAILED(host->QueryInterface(IID_VyrIQelTopology, reinterpret_cast<void**>(&topology))) || !topology)
      return;
    static_cast<VyrTestTopology*>(topology)->SetManager(&built.Manager());
    VyrIQelStPartitionManager* asked = nullptr;
    if (FAILED(host->QueryInterface(IID_VyrIQelStPartitionManager, reinterpret_cast<void**>(&asked))) ||
        !asked)
      return;
    partitions = dynamic_cast<VyrEQelTopologyPartitionManager*>(asked);
    studio.studio->SetDimension(2);
    studio.studio->SetGeomSupport(built.base.support.get());
    ready = partitions && SUCCEEDED(studio.studio->SetPartitionManager(asked));
    asked->Release();
  }
  ~StudioOnTopology()
  {
    studio.studio->SetPartitionManager(nullptr);
    if (topology)
      topology->Release();
    if (host)
      host->Release();
  }

  VyrIQelStPartition* PartitionOf(const VyrQelTopologicalObject* object)
  {
    return studio.studio->GetPartition(object->GetTag());
  }
  unsigned Count(int dimension) { return studio.studio->GetNumberOfPartitions(dimension); }

  VyrTestBuiltTopology built;
  VyrTestStudio studio;
  VyrBaseUnknown* host = nullptr;
  VyrIQelTopology* topology = nullptr;
  VyrEQelTopologyPartitionManager* partitions = nullptr;
  bool ready = false;
};
