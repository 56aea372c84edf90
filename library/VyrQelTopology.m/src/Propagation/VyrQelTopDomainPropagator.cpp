/*
 * Spreads from a start domain to its neighbours across external edges where the faces meet at a
 * small enough angle. The constructor does the whole walk, and GetListOfDomains then appends the
 * result to the caller's list. For each new edge it asks GetPropagatedDomainOnEdge for a domain to
 * add. That method reads the list being built, so a domain already reached is not proposed again.
 * Unless propagation is free, a neighbour must also be nearly tangent and have a mean curvature
 * below the limit.
 */
#include "VyrQelTopDomainPropagator.h"

#include "VyrQelArrayOfPtr.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopManager.h"
#include "VyrQelWdnServices.h"
#include "VyrTyped.h"

namespace
{
constexpr int kExternal = 0x2;
constexpr int kActive = 0x1;
// Radians between the faces: below the limit by more than this to be crossed at all, and below
// this alone to be a tangent crossing.
constexpr double kLimitMargin = 0.001;
constexpr double kTangentCrossing = 0.01;
}  // namespace

VyrQelTopDomainPropagator::VyrQelTopDomainPropagator(VyrQelTopDomain* domain, unsigned char freePropagation,
                                                     double limit)
    : _StartDomain(domain),
      _FreePropagation(freePropagation),
      _Limit(limit)
{
  if (!_StartDomain)
    return;
  _Domains.Append(_StartDomain);
  // The list grows while it is walked: every domain reached is looked at in turn.
  for (int i = 0; i < _Domains.Size(); ++i)
  {
    auto* current = static_cast<VyrQelTopDomain*>(_Domains.GetFastAt(i));
    if (!current)
      continue;
    VyrQelListOfTopologicalObject edges;
    current->GetEdges(edges, 1, kExternal);
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
    {
      if (!edge || _CrossedEdges.Contains(edge))
        continue;
      // Noted before it is tested, so an edge is tried once, even when the answer is a refusal or
      // a failure.
      _CrossedEdges.Append(edge);
      VyrQelTopDomain* next = nullptr;
      if (SUCCEEDED(GetPropagatedDomainOnEdge(edge, current, next)) && next)
        _Domains.Append(next);
    }
  }
}

VyrQelTopDomainPropagator::~VyrQelTopDomainPropagator() = default;

HRESULT VyrQelTopDomainPropagator::GetListOfDomains(VyrQelListOfTopologicalObject& domains)
{
  if (!_StartDomain || _Domains.Size() == 0)
    return E_INVALIDARG;
  for (VyrQelTopologicalObject* domain : _Domains)
    if (domain)
      domains.Append(domain);
  return S_OK;
}

HRESULT VyrQelTopDomainPropagator::GetPropagatedDomainOnEdge(VyrQelTopEdge* edge, VyrQelTopDomain* domain,
                                                             VyrQelTopDomain*& next)
{
  next = nullptr;
  if (!edge || !domain)
    return E_INVALIDARG;
  if (!edge->IsDouble())
    return S_OK;
  const double angle = edge->GetAngleBetweenFaces();
  // With a limit of 0.5, an angle of 0.49 leaves 0.01 and passes, while 0.4995 leaves 0.0005 and
  // stops here. The negated form also stops an angle that is not a number.
  if (!(_Limit - angle > kLimitMargin))
    return S_OK;

  VyrQelListOfTopologicalObject neighbours;
  edge->GetConnected(VyrQelTopologicalDimension::Domain, neighbours, kActive, 0);
  VyrQelTopDomain* candidate = nullptr;
  for (VyrQelTopDomain* object : VyrTyped<VyrQelTopDomain>(neighbours))
    if (object && object != domain && !_Domains.Contains(object))
    {
      candidate = object;
      break;
    }
  if (!candidate)
    return S_OK;
  // Free propagation needs nothing beyond the angle limit; the tangency and curvature tests below
  // are for the other mode.
  if (_FreePropagation)
  {
    next = candidate;
    return S_OK;
  }
  if (!(angle < kTangentCrossing))
    return S_OK;
  double curvature = 0.0;
  const HRESULT computed = ComputeDomainCurvature(candidate, curvature);
  // The constructor takes a failure here as an edge not crossed and goes on with the others.
  if (FAILED(computed))
    return computed;
  // S_FALSE: the domain gave no value to average, so it has no mean curvature.
  if (computed == S_OK && curvature < _Limit)
    next = candidate;
  return S_OK;
}

HRESULT VyrQelTopDomainPropagator::ComputeDomainCurvature(VyrQelTopDomain* domain, double& curvature)
{
  curvature = 0.0;
  if (!domain)
    return E_INVALIDARG;
  VyrQelArrayOfPtr tessFaces;
  domain->GetTessFaces(tessFaces);
  VyrQelTopManager* manager = domain->GetTopManager();
  VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  if (tessFaces.Size() == 0 || !support)
    return VYR_FAIL("the domain has no tessellated faces, or there is no support");

  double sum = 0.0;
  int count = 0;
  // The value 0 selects CAD curvature. A face without a CAD face, or whose computation fails, is
  // left out of both sum and count, so it does not pull the mean towards zero.
  if (support->GetCurvatureComputation() == 0)
  {
    // A support of CAD faces: the curvature of each CAD face under the domain.
    for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(domain->GetFaces()))
    {
      const VyrFace* cadFace = face ? face->GetVyrFace() : nullptr;
      double value = 0.0;
      if (cadFace && SUCCEEDED(VyrQelWdnServices::ComputeFaceCurvature(cadFace, value)))
      {
        sum += value;
        ++count;
      }
    }
  }
  else
  {
    // A support of a polyhedral body: the curvature its points carry.
    for (const VyrQelTessFace* tessFace : VyrTyped<const VyrQelTessFace>(tessFaces))
    {
      if (!tessFace || !tessFace->IsActive())
        continue;
      const VyrQelTessNode* nodes = tessFace->GetNodes();
      for (int i = 0; nodes && i < tessFace->GetNumberOfNodes(); ++i)
      {
        // Added face by face, so a point listed by several active faces weighs once for each of
        // them.
        sum += nodes[i].curvature;
        ++count;
      }
    }
  }
  if (count == 0)
    return S_FALSE;
  curvature = sum / count;
  return S_OK;
}
