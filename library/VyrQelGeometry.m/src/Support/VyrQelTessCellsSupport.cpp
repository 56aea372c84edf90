// A support made only of the curves of some CAD edges: the edges are tessellated together and their
// polylines become the support's tess curves, in the global frame of the path.
#include "VyrQelTessCellsSupport.h"

#include "VyrCell.h"
#include "VyrCellTessellator.h"
#include "VyrEdge.h"
#include "VyrFatalError.h"
#include "VyrGeoFactory.h"
#include "VyrGiveUniqueAttributeKey.h"
#include "VyrMathTransformation.h"
#include "VyrMathVector.h"
#include "VyrOrientation.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTraceServices.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
constexpr const char* kSource = "VyrQelGeometry.m\\src\\VyrQelTessCellsSupport";
// The value is pi / 4, about 0.785 radians or 45 degrees.
constexpr double kQuarterTurn = 3.14159265358979323846 / 4.0;  // the angle the edges are cut to

// The dimension test is what makes the static cast valid; null and cells of another dimension give
// null.
VyrEdge* EdgeOf(VyrCell* cell)
{
  return cell && cell->GetDimension() == 1 ? static_cast<VyrEdge*>(cell) : nullptr;
}
}  // namespace

VyrQelTessCellsSupport::VyrQelTessCellsSupport()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelTessCellsSupport");
}

VyrQelTessCellsSupport::~VyrQelTessCellsSupport()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrQelTessCellsSupport");
}

// Runs only while the build state is Empty and sets it to Finished at the very end. An early
// return leaves it Empty, so a later call may start over; that is why the definition and the curve
// array are replaced rather than assumed absent.
HRESULT VyrQelTessCellsSupport::Initialize(VyrQelPath* path, VyrListPtrVyrCell* edges, double sag)
{
  if (!edges || !path || _buildState != VyrQelTessBuildState::Empty)
    return VYR_FAIL("no edges or path, or the support is already built");
  if (_definition)
    _definition->Release();
  _definition = new VyrQelSupportDefinition(path, 0, nullptr);
  if (edges->IsEmpty())
    return VYR_FAIL("no edges");
  // The list counts from 1. The first edge supplies the factory and opens the tessellator, so the
  // loop that adds edges starts at 2.
  VyrEdge* first = EdgeOf((*edges)[1]);
  VyrGeoFactory* factory = first ? first->GetFactory() : nullptr;
  if (!factory)
    return VYR_FAIL("the first edge has no geometry factory");

  const int count = edges->Size();
  delete[] _curves;
  _curves = new VyrQelTessCurve*[static_cast<std::size_t>(count)]();
  _curvesCapacity = count;
  _numberOfCurves = 0;
  BuildTransformation(path);
  _attributeKey = VyrGiveUniqueAttributeKey();

  // The sag is kept a little above the model's resolution: with a resolution of 0.001, a requested
  // 0.0005 becomes 0.0011.
  const double effectiveSag = std::max(1.1 * factory->GetResolution(0), sag);
  _sag2 = effectiveSag * effectiveSag;
  // Both tolerances are squared lengths, so the factor 100 stands for ten sags: a sag of 0.1 gives
  // 0.01 and 1.0.
  _repairTolerance2 = 100.0 * effectiveSag * effectiveSag;
  _scaleCategory = static_cast<VyrWdnScaleCategory>(factory->GetScaleCategory());

  // All the edges are cut together, so that edges sharing a vertex share its point.
  auto tessellator = std::make_unique<VyrCellTessellator>(first, effectiveSag, kQuarterTurn);
  for (int i = 2; i <= count; ++i)
    if (VyrEdge* edge = EdgeOf((*edges)[i]))
      tessellator->AddEdge(edge);
  tessellator->Run();

  const VyrMathVector translation = _transformation ? _transformation->GetTranslation() : VyrMathVector();
  std::vector<double> mapped;
  for (int i = 1; i <= count; ++i)
  {
    VyrEdge* edge = EdgeOf((*edges)[i]);
    if (!edge)
      VyrFatalErrorSimple("edge", kSource, __LINE__);
    int n = 0;
    const double* points = nullptr;
    // An edge without points still gets a curve, an empty one, so curves and list entries stay in
    // step.
    if (!tessellator->GetEdge(edge, n, points))
    {
      n = 0;
      points = nullptr;
    }
    short sense = 0;
    edge->GetCurve(&sense);
    const VyrOrientation orientation =
      sense > 0 ? VyrOrientationSame : (sense < 0 ? VyrOrientationReversed : VyrOrientationUnknown);
    if (orientation == VyrOrientationUnknown)
      VyrFatalErrorSimple("orient!=VyrOrientationUnknown", kSource, __LINE__);
    // The tessellator's points are read-only, so the frame change is made on a copy. For the
    // identity the copy is used as it is.
    mapped.assign(points, points + 3 * n);
    if (_transformationType == VyrQelTessTransformationType::Translation)
    {
      for (int k = 0; k < n; ++k)
        for (int c = 0; c < 3; ++c)
          mapped[static_cast<std::size_t>(3 * k + c)] += translation[c];
    }
    else if (_transformationType != VyrQelTessTransformationType::Identity && _transformation)
    {
      for (int k = 0; k < n; ++k)
        _transformation->ApplyToPoint(points + 3 * k, &mapped[static_cast<std::size_t>(3 * k)]);
    }
    auto* curve = new VyrQelTessCurve(n, mapped.data(), static_cast<int>(orientation), edge);
    // The datum is the curve's index in _curves, so it is set before the counter moves on.
    SetDatum(edge, _numberOfCurves);
    _curves[_numberOfCurves++] = curve;
  }
  tessellator.reset();
  _buildState = VyrQelTessBuildState::Finished;
  return S_OK;
}
