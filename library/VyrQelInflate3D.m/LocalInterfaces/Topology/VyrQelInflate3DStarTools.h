// Reads of a topology vertex's star that the completion of the vertices shares: the studio edges
// of its edges at it, angles between studio edges, the most collinear pair of a list, the node's
// free edge.
#pragma once

#include "VyrMathConstants.h"
#include "VyrQelInflate3DJunction.h"
#include "VyrQelInflate3DServices.h"
#include "VyrQelInflate3DServicesAccess.h"
#include "VyrQelInflate3DVertex.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

namespace VyrQelInflate3DStarTools
{
using Kind = VyrQelInflate3DJunctionType;

constexpr double kFeatureLimit = 0.75 * VyrPI;  // traces follow folds sharper than this

inline bool IsClosed(const VyrQelInflate3DJunction* edge)
{
  return edge && edge->GetStart() == edge->GetEnd();
}

inline bool Is(const VyrQelInflate3DJunction* edge, Kind kind) { return edge && edge->GetType() == kind; }

// The studio edge of the topology edge at the vertex.
inline VyrQelStEdge* StudioEdgeAt(VyrQelInflate3DVertex* vertex, const VyrQelInflate3DJunction* edge)
{
  return edge ? edge->GetEndEdge(vertex) : nullptr;
}

// The studio edges of the vertex's edges at it, in the vertex's order (null where one is missing).
inline std::vector<VyrQelStEdge*> StudioEdgesAt(VyrQelInflate3DVertex* vertex)
{
  std::vector<VyrQelStEdge*> edges;
  for (const VyrQelInflate3DJunction* edge : vertex->GetEdges())
    edges.push_back(StudioEdgeAt(vertex, edge));
  return edges;
}

// Every studio edge at the vertex that one of its edges takes: both ends of a closed chain count.
inline std::vector<VyrQelStEdge*> UsedStudioEdges(VyrQelInflate3DVertex* vertex)
{
  std::vector<VyrQelStEdge*> used;
  for (const VyrQelInflate3DJunction* edge : vertex->GetEdges())
  {
    if (!edge || edge->GetEdges().empty())
      continue;
    const auto at = [vertex](VyrQelInflate3DVertexRecord* end) {
      return end && end->GetInflateVertex() == vertex;
    };
    if (at(edge->GetStart()))
      used.push_back(edge->GetEdges().front());
    if (at(edge->GetEnd()))
      used.push_back(edge->GetEdges().back());
  }
  return used;
}

inline bool Contains(std::span<VyrQelStEdge* const> edges, const VyrQelStEdge* edge)
{
  return std::find(edges.begin(), edges.end(), edge) != edges.end();
}

// The other end of the edge from the vertex (the vertex itself for a closed chain).
inline VyrQelInflate3DVertex* FarVertex(const VyrQelInflate3DJunction* edge,
                                        const VyrQelInflate3DVertex* vertex)
{
  if (!edge)
    return nullptr;
  VyrQelInflate3DVertexRecord* start = edge->GetStart();
  VyrQelInflate3DVertexRecord* far = start && start->GetInflateVertex() == vertex ? edge->GetEnd() : start;
  return far ? far->GetInflateVertex() : nullptr;
}

inline HRESULT Angle(VyrQelStEdge* a, VyrQelStEdge* b, double& angle)
{
  angle = VyrPI;
  if (!a || !b)
    return E_INVALIDARG;
  return VyrQelInflate3DServices::ComputeEdgeAngle(a, b, angle);
}

// How far two edges at a node are from continuing each other straight.
inline HRESULT Deviation(VyrQelStEdge* a, VyrQelStEdge* b, double& deviation)
{
  double angle = VyrPI;
  const HRESULT hr = Angle(a, b, angle);
  deviation = std::abs(VyrPI - angle);
  return hr;
}

struct Pair
{
  int first = -1;
  int second = -1;
  double angle = 0.0;
};

// The pair of the list, earlier index first, whose angle is closest to pi (the first on ties).
// `first` stays -1 when no angle can be computed.
inline Pair MostCollinearPair(std::span<VyrQelStEdge* const> edges)
{
  Pair best;
  for (int i = 0; i < static_cast<int>(edges.size()); ++i)
    for (int j = i + 1; j < static_cast<int>(edges.size()); ++j)
    {
      double angle = 0.0;
      if (FAILED(Angle(edges[i], edges[j], angle)))
        continue;
      if (best.first < 0 || std::abs(VyrPI - angle) < std::abs(VyrPI - best.angle))
        best = {i, j, angle};
    }
  return best;
}

// The node's only edge with one face; null when it has none or several.
inline VyrQelStEdge* OnlyFreeEdge(VyrQelStNode* node)
{
  VyrQelStEdge* free = nullptr;
  for (VyrQelStEdge* edge : VyrQelInflate3DServicesAccess::EdgesOf(node))
  {
    if (!edge || VyrQelInflate3DServicesAccess::SonCount(edge) != 1)
      continue;
    if (free)
      return nullptr;
    free = edge;
  }
  return free;
}

inline int EdgeCount(const VyrQelStNode* node) { return VyrQelInflate3DServicesAccess::SonCount(node); }

inline bool IsFaceOf(const VyrQelStObject* face, const VyrQelStEdge* edge)
{
  for (const VyrQelStFace* candidate : VyrQelInflate3DServicesAccess::FacesOf(edge))
    if (candidate == face)
      return true;
  return false;
}
}  // namespace VyrQelInflate3DStarTools
