// Helpers shared by the sources of the faces clustering: the continuation angle, the cut marks of
// an edge, its face degree, and the edges of a list.
#pragma once

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"

namespace VyrQelTopFacesClusteringLocal
{
  constexpr double kPi = 3.14159265358979323846;
  // cos(π/4): a continuation may turn by at most 45 degrees.
  constexpr double kProlongCosine = 0.707106781;
  constexpr int kCutBits = Mask(VyrQelTopEdgeStatus::TangencyCut) | Mask(VyrQelTopEdgeStatus::CurvatureCut);

  inline bool IsMarked(const VyrQelTopEdge* edge) { return edge->IsFlagged(kCutBits) != 0; }

  inline short FaceDegree(const VyrQelTopEdge* edge) { return edge->GetDegree(1); }

  // Sets or clears bits of an edge; a change marks the edge modified.
  inline void SetBits(VyrQelTopEdge* edge, int bits, bool on)
  {
    const int before = edge->GetStatus();
    if (on)
      edge->SetFlag(bits);
    else
      edge->SetNotFlag(bits);
    if (edge->GetStatus() != before)
      edge->SetModified(1);
  }

  inline VyrQelTopEdge* EdgeAt(const VyrQelListOfTopologicalObject& edges, int i)
  {
    return static_cast<VyrQelTopEdge*>(edges.GetFastAt(i));
  }
}  // namespace VyrQelTopFacesClusteringLocal
