/*
 * Remembers sampled points with their normals, oriented angles and corner angles, so that asking
 * again for the same edge use does not run the geometry again. Each of the three lookups builds a
 * key from the use, the tag of its present edge and the exact bits of the floating-point
 * arguments, answers from its map on a hit, and otherwise runs the plain call and stores a
 * successful result. While disabled, the lookups go straight to the plain calls. Nothing here
 * notices a change of geometry under an unchanged use and edge tag, so whoever makes one has to
 * call Clear.
 */
#include "VyrQelTopGroupingSampleCache.h"

#include "VyrQelMapOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopGrouping.h"
#include "VyrQelTopGroupingSamples.h"

#include <bit>
#include <functional>

namespace
{
// The tag is part of the keys so that a use that has come to carry an edge with another tag misses
// its old entries. A use without an edge gets 0; the use itself must not be null.
std::uint32_t EdgeTagOf(const VyrQelTopEdgeUse* use) { return use->GetEdge() ? use->GetEdge()->GetTag() : 0u; }

// The shifts of seed make the result depend on the order of the calls, so the angle from a to b
// and the angle from b to a normally hash apart.
std::size_t Mix(std::size_t seed, std::size_t value)
{
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// The point of the edge's curve at abscissa and the use's normal there.
HRESULT Evaluate(VyrQelTopEdgeUse* use, double abscissa, double point[3], double normal[3])
{
  VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
  VyrQelTessCurve* curve = edge ? edge->GetCurveOnSupport() : nullptr;
  if (!curve)
    return E_FAIL;
  int segment = 0;
  curve->GetCoorOnTess(abscissa, segment, point);
  // The point is already written when the normal is asked for, so a failure here leaves point
  // filled and the caller must go by the result.
  return use->GetNormalOnTess(abscissa, normal, nullptr);
}
}  // namespace

std::size_t VyrQelTopGroupingSampleCache::Hash::operator()(const SampleKey& key) const
{
  std::size_t seed = std::hash<const void*>()(key.use);
  seed = Mix(seed, key.edgeTag);
  return Mix(seed, std::hash<std::uint64_t>()(key.abscissa));
}

std::size_t VyrQelTopGroupingSampleCache::Hash::operator()(const AngleKey& key) const
{
  std::size_t seed = std::hash<const void*>()(key.use);
  seed = Mix(seed, std::hash<const void*>()(key.next));
  seed = Mix(seed, key.edgeTag);
  seed = Mix(seed, key.nextEdgeTag);
  seed = Mix(seed, std::hash<std::uint64_t>()(key.step));
  // The two byte-sized arguments share one word without overlapping: sameContour 1 and mode 2 give
  // 0x102.
  return Mix(seed, static_cast<std::size_t>(key.sameContour) << 8 | key.mode);
}

std::size_t VyrQelTopGroupingSampleCache::Hash::operator()(const CornerKey& key) const
{
  std::size_t seed = std::hash<const void*>()(key.use);
  seed = Mix(seed, key.edgeTag);
  seed = Mix(seed, std::hash<std::uint64_t>()(key.tolerance));
  return Mix(seed, key.flag);
}

void VyrQelTopGroupingSampleCache::Enable(bool on)
{
  // Entries are dropped on switching off as well as on, so a later run cannot meet samples of an
  // earlier one.
  Clear();
  _Enabled = on;
}

void VyrQelTopGroupingSampleCache::Clear()
{
  _Samples.clear();
  _Angles.clear();
  _Corners.clear();
}

HRESULT VyrQelTopGroupingSampleCache::Sample(VyrQelTopEdgeUse* use, double abscissa, double point[3],
                                             double normal[3])
{
  if (!_Enabled || !use)
    return Evaluate(use, abscissa, point, normal);
  // Abscissas are compared by their bits, without a tolerance: 0.3 and 0.1 + 0.2 are two entries,
  // and so are 0.0 and -0.0.
  const SampleKey key{use, EdgeTagOf(use), std::bit_cast<std::uint64_t>(abscissa)};
  if (const auto found = _Samples.find(key); found != _Samples.end())
  {
    for (int i = 0; i < 3; ++i)
    {
      point[i] = found->second.point[i];
      normal[i] = found->second.normal[i];
    }
    return S_OK;
  }
  const HRESULT result = Evaluate(use, abscissa, point, normal);
  // A failure ends the sampling that asked; it is not kept.
  if (SUCCEEDED(result))
  {
    SampleValue& value = _Samples[key];
    for (int i = 0; i < 3; ++i)
    {
      value.point[i] = point[i];
      value.normal[i] = normal[i];
    }
  }
  return result;
}

double VyrQelTopGroupingSampleCache::Oriented3DAngle(VyrQelTopEdgeUse* use, VyrQelTopEdgeUse* next,
                                                     unsigned char sameContour, double step, unsigned char mode)
{
  if (!_Enabled || !use || !next)
    return use->GetOriented3DAngle(next, sameContour, step, mode);
  const AngleKey key{use, next, EdgeTagOf(use), EdgeTagOf(next), std::bit_cast<std::uint64_t>(step), sameContour,
                    mode};
  if (const auto found = _Angles.find(key); found != _Angles.end())
    return found->second;
  const double angle = use->GetOriented3DAngle(next, sameContour, step, mode);
  // No angle is not kept: asked again, the plain call runs and logs why, as it did this time.
  if (angle >= 0.0)
    _Angles.emplace(key, angle);
  return angle;
}

HRESULT VyrQelTopGroupingSampleCache::CornerAnglesAtInternalVertices(VyrQelTopEdgeUse* use,
                                                                   VyrQelMapOfTopologicalObject& angles,
                                                                   double tolerance, unsigned char flag)
{
  if (!_Enabled || !use)
    return VyrQelTopGrouping::GetCornerAnglesAtInternalVertices(use, angles, tolerance, flag);
  const CornerKey key{use, EdgeTagOf(use), std::bit_cast<std::uint64_t>(tolerance), flag};
  auto found = _Corners.find(key);
  if (found == _Corners.end())
  {
    // The angles as the plain call records them, even those of a call that fails halfway.
    VyrQelMapOfTopologicalObject recorded(1);
    // Recorded into a map of its own rather than into angles, which may already hold vertices of
    // other uses; those would otherwise end up in this entry.
    CornerValue value{VyrQelTopGrouping::GetCornerAnglesAtInternalVertices(use, recorded, tolerance, flag), {}};
    for (int i = 0; i < recorded.GetCount(); ++i)
    {
      const VyrQelTopologicalObject* vertex = nullptr;
      double angle = -1.0;
      if (recorded.GetElement(i, vertex, angle))
        value.angles.emplace_back(vertex, angle);
    }
    // A failure is not kept: asked again, the plain call runs and logs why, as it did this time.
    if (FAILED(value.result))
    {
      // The caller still receives the angles found before the failure, just as the plain call
      // would have left them.
      for (const auto& [vertex, angle] : value.angles)
        VyrQelTopGroupingSamples::RecordAngle(angles, vertex, angle);
      return value.result;
    }
    found = _Corners.emplace(key, std::move(value)).first;
  }
  // A fresh entry and a hit both come through here. RecordAngle overwrites, so a vertex already in
  // angles takes the value from this use.
  for (const auto& [vertex, angle] : found->second.angles)
    VyrQelTopGroupingSamples::RecordAngle(angles, vertex, angle);
  return found->second.result;
}
