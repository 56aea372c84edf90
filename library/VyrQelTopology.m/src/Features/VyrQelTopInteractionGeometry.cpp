// The measures that the sources of the feature interaction solver share.
#include "VyrQelTopInteractionGeometry.h"

#include "VyrQelTessSupport.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrTolerance.h"

#include <cmath>

// A null list gives an empty result, because the loop condition tests the pointer. Intersections
// are numbered from 1, and one whose GetInt fails is left out, so a position in the result may not
// match the number in the list.
std::vector<VyrQelTopInteractionGeometry::Record> VyrQelTopInteractionGeometry::Records(
    const VyrQelTessCurveInt* intersections)
{
  std::vector<Record> all;
  for (int i = 1; intersections && i <= intersections->GetNbInt(); ++i)
  {
    Record r;
    if (SUCCEEDED(intersections->GetInt(i, r.a, r.b, r.distance, r.k1, r.k2)))
      all.push_back(r);
  }
  return all;
}

// The new list is built apart and moved into target only after every Append has succeeded, so a
// failure leaves target as it was.
HRESULT VyrQelTopInteractionGeometry::Replace(std::unique_ptr<VyrQelTessCurveInt>& target, VyrQelTessCurve* reference,
                                              VyrQelTessCurve* edgeCurve, VyrQelTessSupport* support,
                                              TessCurveIntersectionType type, const std::vector<Record>& records)
{
  auto replaced = std::make_unique<VyrQelTessCurveInt>();
  VYR_TRY(replaced->Initialize(reference, edgeCurve, support, type));
  for (const Record& r : records)
    VYR_TRY(replaced->Append(r.a[0], r.a[1], r.a[2], r.b[0], r.b[1], r.b[2], r.distance, r.k1, r.k2));
  target = std::move(replaced);
  return S_OK;
}

// Takes the absolute difference, so a reversed interval counts too: b of (2, 5) and (9, 7) gives 3
// + 2 = 5. Overlapping stretches are counted twice.
double VyrQelTopInteractionGeometry::CoveredLength(const VyrQelTessCurveInt* intersections)
{
  double covered = 0.0;
  for (const Record& r : Records(intersections))
    covered += std::fabs(r.b[1] - r.b[0]);
  return covered;
}

// The edge and its abscissa change together or not at all, since the abscissa has a meaning only
// on its own edge.
void VyrQelTopInteractionGeometry::ToAncestor(VyrQelTopEdge*& edge, double& abscissa)
{
  VyrQelTopEdge* ancestor = nullptr;
  VyrQelTopEdge* specEdge = nullptr;
  double ancestorAbscissa = 0.0;
  if (SUCCEEDED(edge->GetAncestorEdge(abscissa, ancestor, ancestorAbscissa, specEdge, 0, nullptr)) && ancestor)
  {
    edge = ancestor;
    abscissa = ancestorAbscissa;
  }
}

bool VyrQelTopInteractionGeometry::IsLoopWire(const VyrQelTopWire* wire)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  wire->GetCurrentVertices(start, end);
  // The test on start keeps a wire with two null vertices from counting as a loop.
  return start && start == end;
}

VyrQelTopInteractionGeometry::CurveHandle VyrQelTopInteractionGeometry::WireCurve(const VyrQelTopWire* wire)
{
  CurveHandle curve(wire->BuildCurve(1));
  if (curve && IsLoopWire(wire))
    curve->SetClose();
  return curve;
}

std::string VyrQelTopInteractionGeometry::MeshPartName(VyrQelTopManager* manager)
{
  // Without a manager or a mesh part the name is empty.
  if (!manager || !manager->GetMeshPart())
    return {};
  return VyrQelTraceServices::BuildNLSName(reinterpret_cast<VyrBaseUnknown*>(manager->GetMeshPart())).ConvertToChar();
}

double VyrQelTopInteractionGeometry::Scale(VyrQelTessSupport* support)
{
  return VyrTolerance::ConvertScaleCategoryToScale(support->GetScale());
}
