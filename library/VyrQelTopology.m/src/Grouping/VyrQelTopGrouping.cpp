#include "VyrQelTopGrouping.h"

#include "VyrIQelTopology.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"

namespace
{
constexpr int kCutMarks = 0x2000 | 0x4000;  // tangency and curvature cuts of the clustering
}

VyrQelTopGrouping::VyrQelTopGrouping(VyrQelTopManagerAlgorithms* algorithms) : _Algorithms(algorithms) {}

VyrQelTopGrouping::~VyrQelTopGrouping()
{
  delete[] _Queue;
  delete[] _QueueDomains;
  if (_Topology)
    _Topology->Release();
  _Topology = nullptr;
}

void VyrQelTopGrouping::ResetFlags(VyrQelTopManager* manager)
{
  if (!manager)
    return;
  for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge;
       edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
    edge->SetStatus(edge->GetStatus() & ~kCutMarks);
}

HRESULT VyrQelTopGrouping::Initialize(int options, VyrQelListOfTopologicalObject*)
{
  _Options = static_cast<std::uint32_t>(options);
  return VYR_NOT_YET("domain grouping");
}

HRESULT VyrQelTopGrouping::Preprocess() { return VYR_NOT_YET("domain grouping"); }

HRESULT VyrQelTopGrouping::Compute(int mode)
{
  _Mode = mode;
  return VYR_NOT_YET("domain grouping");
}

HRESULT VyrQelTopGrouping::PostProcess() { return VYR_NOT_YET("domain grouping"); }
