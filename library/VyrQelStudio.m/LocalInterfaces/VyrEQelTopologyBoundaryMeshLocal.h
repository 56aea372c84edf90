// Helpers shared by the sources of the boundary tables: the log and trace lines, the active contours
// of a domain and the uses of a contour, the nodes an edge use walks, and the layer sizes of a spec.
#pragma once

#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrUnicodeString.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace VyrEQelTopologyBoundaryMeshLocal
{
constexpr int kNotNumbered = -1;

inline HRESULT Log(const char* text, HRESULT hr = E_FAIL)
{
  return VyrQelTraceServices::QelLogError(__FILE__, __LINE__, text, hr);
}

template <class... Args>
void Trace(const char* format, Args... args)
{
  if (VyrQelTraceServices::_Print && VyrQelTraceServices::_Print->IsActive())
    VyrQelTraceServices::_Print->TraPrint(format, args...);
}

// The active contours of a domain, from its last component to its first.
inline std::vector<VyrQelTopDomainContour*> ActiveContours(const VyrQelTopDomain* domain)
{
  std::vector<VyrQelTopDomainContour*> contours;
  for (int i = domain->GetNumberOfParents() - 1; i >= 0; --i)
    if (VyrQelTopDomainContour* contour = domain->GetDomainContour(i); contour && contour->IsActive())
      contours.push_back(contour);
  return contours;
}

// The uses of a contour's components, null entries left out.
inline std::vector<VyrQelTopEdgeUse*> UsesOf(const VyrQelTopDomainContour* contour)
{
  std::vector<VyrQelTopEdgeUse*> uses;
  for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
    if (VyrQelTopEdgeUse* use = contour->GetComponentAt(i))
      uses.push_back(use);
  return uses;
}

// The nodes of an edge's partition, vertex nodes included, in the direction of the use.
inline bool WalkedNodes(VyrIQelStPartition* partition, const VyrQelTopEdgeUse* use,
                        std::vector<VyrQelStNode*>& walked)
{
  walked.clear();
  VyrQelStListOfObjects nodes;
  if (!partition || FAILED(VyrQelExtIStPartition1D::GetAllNodes(partition, nodes)) || nodes.GetNumberOf() < 1)
    return false;
  for (int i = 0; i < nodes.GetNumberOf(); ++i)
    walked.push_back(static_cast<VyrQelStNode*>(nodes[i]));
  if (!use->IsPositive())
    std::reverse(walked.begin(), walked.end());
  return true;
}

inline VyrIQelStPartition* EdgePartition(VyrQelTopManager* manager, const VyrQelTopEdge* edge)
{
  return manager && edge ? manager->GetPartitionFromTag(*edge->GetStreamNumber()) : nullptr;
}

inline bool IsKindOfAny(VyrIQelStSpec* spec, std::initializer_list<const char*> kinds)
{
  VyrBaseUnknown* implementation = spec ? spec->GetImpl() : nullptr;
  if (!implementation)
    return false;
  for (const char* kind : kinds)
    if (implementation->IsAKindOf(kind))
      return true;
  return false;
}

inline int NumberOfLayerSizes(VyrIQelStSpec* spec)
{
  int count = 0;
  if (!spec || FAILED(spec->GetNumberOfValues(VyrUnicodeString("SizeLayers"), count)))
    return 0;
  return count;
}

inline bool IsVertexComponent(VyrQelTopologicalObject* object)
{
  return dynamic_cast<VyrQelTopVertex*>(object) != nullptr;
}
}  // namespace VyrEQelTopologyBoundaryMeshLocal
