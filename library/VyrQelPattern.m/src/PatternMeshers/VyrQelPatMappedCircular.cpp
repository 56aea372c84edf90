// The mapped-circular pattern: an annulus opened along a seam of twin nodes, meshed as a four-sided
// domain, and closed again by condensing each twin onto its partner.
#include "VyrQelPatMappedCircular.h"

#include "VyrIQelStudio.h"
#include "VyrMathPoint.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelPatContour.h"
#include "VyrQelPatContourList.h"
#include "VyrQelPatContourSegment.h"
#include "VyrQelPatContourVertex.h"
#include "VyrQelPatMapped.h"
#include "VyrQelPatMappedFree.h"
#include "VyrQelPatStNode.h"
#include "VyrQelPatStPartition.h"
#include "VyrQelStCondensation.h"
#include "VyrQelStNode.h"
#include "VyrQelTessCurve.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace
{
// The first segment of the contour whose start is a corner, or null.
VyrQelPatContourSegment* FirstCorner(const VyrQelPatContour* contour)
{
  for (VyrQelPatContourSegment* segment = contour->First; segment; segment = segment->NextSegment)
    if (segment->Start && segment->Start->Kind == VyrQelPatContourVertex::Corner)
      return segment;
  return nullptr;
}

struct ReleaseCurve
{
  void operator()(VyrQelTessCurve* curve) const { curve->Release(); }
};
}  // namespace

VyrQelPatMappedCircular::~VyrQelPatMappedCircular()
{
  delete[] LayerAbscissas;
  LayerAbscissas = nullptr;
}

HRESULT VyrQelPatMappedCircular::SetAbscissas(int count, const double* values)
{
  if (count < 2 || !values)
    return E_INVALIDARG;
  auto* copy = new (std::nothrow) double[static_cast<std::size_t>(count)];
  if (!copy)
    return E_OUTOFMEMORY;
  std::copy(values, values + count, copy);
  delete[] LayerAbscissas;
  LayerAbscissas = copy;
  NbLayerAbscissas = count;
  return S_OK;
}

int VyrQelPatMappedCircular::Mesh(std::int16_t option)
{
  VyrIQelStudio* studio = Support ? Support->GetStudio() : nullptr;
  if (!studio)
    return -1;
  studio->ActivateSupport(Support);
  auto* partition = dynamic_cast<VyrQelPatStPartition*>(Support->GetImpl());
  VyrQelPatContour* outer = Contours && Contours->Count > 0 ? Contours->Contours[0] : nullptr;
  VyrQelPatContour* inner = Contours && Contours->Count > 1 ? Contours->Contours[1] : nullptr;
  const auto* work = dynamic_cast<const VyrQel2DPointOnSupport*>(Support->GetWorkPoint());
  if (!partition || !outer || !inner || !work || !outer->First || !inner->First)
    return -1;
  // Both ends of the seam in one slot would make no seam at all.
  const int n = NbLayers;
  if (n < 1)
    return -1;

  outer->StartAt(FirstCorner(outer));
  inner->StartAt(FirstCorner(inner));

  // A node of the pattern at a place, located on the support from the work point; tagged to stay.
  const auto nodeAt = [partition, work](const double* xyz) -> VyrQelStNode* {
    VyrQel2DPointOnSupport point(*work);
    point.SetCoordinates(xyz);
    point.LocateOnSupport(nullptr, 0);
    VyrQelPatStNode* node = partition->CreateFreeNode(&point, 0);
    if (node)
      node->Tag = 1;
    return node;
  };
  std::vector<VyrQelStNode*> seam(static_cast<std::size_t>(n + 1), nullptr);
  std::vector<VyrQelStNode*> copy(static_cast<std::size_t>(n + 1), nullptr);
  seam[0] = outer->First->Start->Node;
  seam[static_cast<std::size_t>(n)] = inner->First->Start->Node;
  if (!seam[0] || !seam[static_cast<std::size_t>(n)] || !seam[0]->GetCoordinates() ||
      !seam[static_cast<std::size_t>(n)]->GetCoordinates())
    return -1;
  copy[0] = nodeAt(seam[0]->GetCoordinates());
  copy[static_cast<std::size_t>(n)] = nodeAt(seam[static_cast<std::size_t>(n)]->GetCoordinates());
  if (!copy[0] || !copy[static_cast<std::size_t>(n)])
    return -1;

  // The layer lines at their abscissas along the seam, when there are enough of them.
  const bool imposed = LayerAbscissas && NbLayerAbscissas >= n;
  VyrQel2DPointOnSupport start(*work);
  VyrQel2DPointOnSupport end(*work);
  start.SetCoordinates(copy[0]->GetCoordinates());
  end.SetCoordinates(copy[static_cast<std::size_t>(n)]->GetCoordinates());
  start.LocateOnSupport(nullptr, 0);
  end.LocateOnSupport(nullptr, 0);
  const std::unique_ptr<VyrQelTessCurve, ReleaseCurve> path(start.ComputePath(&end, nullptr));
  if (path && path->GetNumberOfPoints() > 0)
  {
    const double length = path->GetLength(path->GetNumberOfPoints() - 1);
    double abscissa = 0.0;
    for (int k = 1; k < n; ++k)
    {
      abscissa += length / n;
      VyrQel2DPointOnSupport point(*work);
      path->LocatePoint(&point, imposed ? length * LayerAbscissas[k] : abscissa, nullptr);
      VyrQelPatStNode* a = partition->CreateFreeNode(&point, 0);
      VyrQelPatStNode* b = partition->CreateFreeNode(&point, 0);
      if (!a || !b)
        return -1;
      a->Tag = 1;
      b->Tag = 1;
      seam[static_cast<std::size_t>(k)] = a;
      copy[static_cast<std::size_t>(k)] = b;
    }
  }
  else
  {
    const VyrMathPoint a0(seam[0]->GetCoordinates());
    const VyrMathPoint an(seam[static_cast<std::size_t>(n)]->GetCoordinates());
    const VyrMathPoint b0(copy[0]->GetCoordinates());
    const VyrMathPoint bn(copy[static_cast<std::size_t>(n)]->GetCoordinates());
    for (int k = 1; k < n; ++k)
    {
      const double w = static_cast<double>(k) / n;
      const VyrMathPoint a = a0 + (an - a0) * w;
      const VyrMathPoint b = b0 + (bn - b0) * w;
      seam[static_cast<std::size_t>(k)] = nodeAt(a.Data());
      copy[static_cast<std::size_t>(k)] = nodeAt(b.Data());
      if (!seam[static_cast<std::size_t>(k)] || !copy[static_cast<std::size_t>(k)])
        return -1;
    }
  }

  const bool sameCounts = outer->Count == inner->Count;
  VyrQelPatContour* merged = Contours->MergeContours(outer, inner, seam.data(), copy.data(), n + 1);
  if (!merged)
    return -1;

  int meshed = 0;
  if (sameCounts)
  {
    VyrQelPatMapped mapped(Support);
    mapped.Contours->Add(merged);
    meshed = mapped.MeshCircular(option);
  }
  else
  {
    VyrQelPatMappedFree free(Support, Size, MaxMeshSize, -1.0);
    free.Contours->Add(merged);
    meshed = free.Mesh(option);
  }

  // Zero-area quadrangles across the seam give each pair of twins an edge; condensing the copy onto
  // the seam then removes them and closes the ring.
  VyrIQelConnectivity* quadrangle = VyrQelConnectivityServices::GetConnectivity("QD4");
  for (int k = 0; k < n; ++k)
  {
    VyrQelStNode* const quad[4] = {seam[static_cast<std::size_t>(k)], copy[static_cast<std::size_t>(k)],
                                   copy[static_cast<std::size_t>(k + 1)], seam[static_cast<std::size_t>(k + 1)]};
    int created = 0;
    partition->CreateElement(quadrangle, 4, quad, created);
  }
  for (int k = 0; k <= n; ++k)
  {
    VyrQelStCondensation condensation(studio, VyrQelStOperatorModeOptimization);
    condensation.SetNodes(copy[static_cast<std::size_t>(k)], seam[static_cast<std::size_t>(k)]);
    int count = 0;
    condensation.Execute(count, nullptr);
  }
  // An unmeshed ring is no success, even with its seam closed.
  return meshed == 0 ? 0 : -1;
}
