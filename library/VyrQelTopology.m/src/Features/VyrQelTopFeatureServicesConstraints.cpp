// The services shared by every feature family: a feature made its own domain or absorbed into its
// surroundings, the domain that holds it, its inside emptied, and the features that share faces.
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFeature.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopFeatureServices.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopVertex.h"
#include "VyrTyped.h"

namespace
{
constexpr int kActive = static_cast<int>(VyrQelTopStatus::Active);
constexpr int kExternal = static_cast<int>(VyrQelTopStatus::External);
constexpr int kConstraint = static_cast<int>(VyrQelTopStatus::Constraint);
// Edges that the constraints of a positive mode leave alone.
constexpr int kProtected = static_cast<int>(VyrQelTopEdgeStatus::FromSpecExternal);
constexpr int kExternalCurrentEdges = 2;  // current edges that are external

// Null answers false, as does a zero or negative IsFlagged, so a negated test is also true for
// null and callers check the pointer where that matters.
bool Has(const VyrQelTopologicalObject* object, int flag) { return object && object->IsFlagged(flag) > 0; }

VyrQelTopEdge* EdgeOf(VyrQelTopologicalObject* object) { return static_cast<VyrQelTopEdge*>(object); }

// The feature's edges: internal (shared by two of its faces) and boundary.
HRESULT SplitEdges(VyrQelTopManagerAlgorithms* algorithms, const VyrQelTopFeature* feature, int currentEdges,
                   VyrQelListOfTopologicalObject& internal, VyrQelListOfTopologicalObject& boundary)
{
  VyrQelTopSkin faces(algorithms, 0);
  VYR_TRY(feature->GetAllFaces(&faces));
  const HRESULT split = faces.GetAllEdges(internal, boundary, currentEdges);
  return FAILED(split) ? split : S_OK;
}

// The current edges standing for an edge.
VyrQelListOfTopologicalObject CurrentEdgesOf(VyrQelTopEdge* edge, int mask)
{
  VyrQelListOfTopologicalObject current(1);
  // A null edge gives an empty list. The list is returned by value, so a caller can inactivate
  // edges while walking it.
  if (edge)
    edge->GetCurrentEdges(mask, current, nullptr);
  return current;
}

// The active domain whose contours hold the first use of every current edge of the internal edges,
// all inactive and external; null when they disagree.
VyrQelTopDomain* DomainOfInternalEdges(const VyrQelListOfTopologicalObject& internal)
{
  // Stays null until the first edge use names a domain; every later one must name the same. With
  // uses in domains A, A and B the third ends the search with null.
  VyrQelTopDomain* domain = nullptr;
  for (VyrQelTopologicalObject* object : internal)
  {
    if (!object)
      continue;
    for (VyrQelTopologicalObject* current : CurrentEdgesOf(EdgeOf(object), kExternalCurrentEdges))
    {
      // One current edge that is still active, or not external, rules out a common domain. A null
      // entry also ends here, since Has answers false for it.
      if (Has(current, kActive) || !Has(current, kExternal))
        return nullptr;
      VyrQelTopEdgeUseIterator uses(EdgeOf(current), 0, nullptr);
      VyrQelTopEdgeUse* use = uses.Next();
      VyrQelTopDomainContour* contour = use ? use->GetContour() : nullptr;
      VyrQelTopDomain* found = contour ? contour->GetDomain() : nullptr;
      if (!found || (domain && found != domain))
        return nullptr;
      domain = found;
    }
  }
  // Also null when there was no internal edge or none had a current edge. One activity test is
  // enough because a single domain is left.
  return domain && Has(domain, kActive) ? domain : nullptr;
}

// Whether the domain's active contours suit the mode of ManageFeatureConstraints.
bool ContoursSuitMode(const VyrQelTopDomain* domain, int mode)
{
  VyrQelListOfTopologicalObject contours;
  domain->GetActiveContours(contours);
  switch (mode)
  {
  case 1:
  case 3: return contours.Size() == 1;
  // Mode 2 accepts two contours as well as one. The size test comes first so that index 1 is read
  // only when it exists.
  case 2: return contours.Size() == 1 || (contours.Size() == 2 && contours.GetFastAt(1) != nullptr);
  default: return true;
  }
}

void UnconstrainAndInactivate(VyrQelTopModifier* modifier, VyrQelTopEdge* edge)
{
  VyrQelTopDomain* domain = nullptr;
  modifier->StreamConstraintState(edge, 0);
  modifier->InactivateEdge(edge, domain, 0, 1, nullptr);
}
}  // namespace

// Internal edges are inactivated in each mode. Boundary edges are inactivated too for a mode of 0
// or less, activated and constrained for a positive one, and activated without a constraint for 3.
// Mode 0 spares protected internal edges one by one, whereas a positive mode gives up on the whole
// feature. S_OK with a null domain is an ordinary outcome, so callers must test both.
HRESULT VyrQelTopFeatureServices::ManageFeatureConstraints(VyrQelTopManagerAlgorithms* algorithms,
                                                           VyrQelTopFeature* feature, int mode,
                                                           VyrQelTopDomain*& domain, VyrQelHashPTab* constrainedEdges)
{
  domain = nullptr;
  if (!algorithms || !feature)
    return E_INVALIDARG;
  VyrQelTopModifier* modifier = algorithms->GetModifier();
  if (!algorithms->GetTopManager() || !modifier)
    return VYR_FAIL("the algorithms lack their topology or modifier");

  VyrQelListOfTopologicalObject internal;
  VyrQelListOfTopologicalObject boundary;
  VYR_TRY(SplitEdges(algorithms, feature, 0, internal, boundary));
  // This comes before the first change, so a feature with a protected internal edge keeps its
  // present state and the caller gets S_OK with a null domain.
  if (mode > 0)
    for (VyrQelTopologicalObject* edge : internal)
      if (Has(edge, kProtected))
        return S_OK;

  // For a half bead the end vertices of the boundary's current edges are activated first, external
  // ones excepted. They are gathered beforehand, so the topology does not change under the walk
  // over the boundary.
  if (feature->GetFeatureType() == VyrQelTopFeatureTypeHalfBead)
  {
    VyrQelListOfTopologicalObject vertices(1);
    for (VyrQelTopologicalObject* edge : boundary)
    {
      if (!edge || (mode == 0 && Has(edge, kProtected)))
        continue;
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      EdgeOf(edge)->GetCurrentVertices(start, end);
      for (VyrQelTopVertex* vertex : {start, end})
        if (vertex && !Has(vertex, kExternal))
          vertices.Append(vertex);
    }
    for (VyrQelTopVertex* vertex : VyrTyped<VyrQelTopVertex>(vertices))
    {
      VyrQelTopEdge* first = nullptr;
      VyrQelTopEdge* second = nullptr;
      modifier->ActivateVertex(vertex, first, second);
    }
    // Activating vertices can alter the edges, so both lists are taken again before the loops
    // below use them.
    VYR_TRY(SplitEdges(algorithms, feature, 0, internal, boundary));
  }

  VyrQelListOfTopologicalObject remembered(1);
  for (VyrQelTopologicalObject* edge : internal)
  {
    if (!edge || (mode == 0 && Has(edge, kProtected)))
      continue;
    remembered.Append(edge);
    for (VyrQelTopologicalObject* current : CurrentEdgesOf(EdgeOf(edge), 0))
      UnconstrainAndInactivate(modifier, EdgeOf(current));
  }
  for (VyrQelTopologicalObject* edge : boundary)
  {
    if (!edge)
      continue;
    remembered.Append(edge);
    for (VyrQelTopologicalObject* current : CurrentEdgesOf(EdgeOf(edge), 0))
    {
      if (mode <= 0)
      {
        UnconstrainAndInactivate(modifier, EdgeOf(current));
        continue;
      }
      // Has to precede StreamConstraintState: the table is to hold the edges that were not yet
      // constrained, and afterwards the flag would no longer tell them apart.
      if (constrainedEdges && !Has(current, kConstraint))
        constrainedEdges->Insert(current);
      if (mode != 3)
        modifier->StreamConstraintState(current, 1);
      modifier->ActivateEdge(EdgeOf(current), 0);
    }
  }
  // The ends come last, when the internal and boundary edges have their new state. Current edges
  // are asked for anew, since the steps above may have changed which ones stand for a remembered
  // edge.
  for (VyrQelTopologicalObject* edge : remembered)
    for (VyrQelTopologicalObject* current : CurrentEdgesOf(EdgeOf(edge), 0))
      modifier->InactivateEdgeExtremities(EdgeOf(current), nullptr, 1, 1, 0);

  if (mode != 0)
  {
    // Has to follow the loops above, because DomainOfInternalEdges refuses an edge that is still
    // active. A domain with an unsuitable contour count is dropped without an error.
    VyrQelTopDomain* found = DomainOfInternalEdges(internal);
    if (found && ContoursSuitMode(found, mode))
      domain = found;
  }
  return S_OK;
}

// Looks the domain up without changing the topology, so it finds one only where the internal
// edges' current edges are already inactive and external. The contour count is not tested, and no
// domain still gives S_OK.
HRESULT VyrQelTopFeatureServices::GetFeatureDomain(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopFeature* feature,
                                                   VyrQelTopDomain*& domain)
{
  domain = nullptr;
  if (!algorithms || !feature)
    return E_INVALIDARG;
  if (!algorithms->GetTopManager())
    return VYR_FAIL("the algorithms have no topology");
  VyrQelListOfTopologicalObject internal;
  VyrQelListOfTopologicalObject boundary;
  VYR_TRY(SplitEdges(algorithms, feature, 0, internal, boundary));
  domain = DomainOfInternalEdges(internal);
  return S_OK;
}

HRESULT VyrQelTopFeatureServices::EmptyFeature(VyrQelTopFeature* feature, VyrQelTopManagerAlgorithms* algorithms)
{
  if (!feature || !algorithms || !algorithms->GetTopManager() || !algorithms->GetModifier())
    return VYR_FAIL("no feature, or the algorithms lack their topology or modifier");
  VyrQelListOfTopologicalObject internal;
  VyrQelListOfTopologicalObject boundary;
  if (FAILED(SplitEdges(algorithms, feature, 1, internal, boundary)))
    return VYR_FAIL("the feature's edges could not be split into internal and boundary ones");
  // The split was asked for current edges, so each entry is inactivated directly instead of
  // through CurrentEdgesOf. A null entry stops the loop with the earlier edges already
  // inactivated.
  for (VyrQelTopologicalObject* edge : internal)
  {
    if (!edge)
      return VYR_FAIL("an internal edge is null");
    VyrQelTopDomain* domain = nullptr;
    algorithms->GetModifier()->InactivateEdge(EdgeOf(edge), domain, 0, 1, nullptr);
  }
  return S_OK;
}

HRESULT VyrQelTopFeatureServices::FilterFeaturesToRemove(VyrQelTopManagerAlgorithms* algorithms,
                                                         VyrQelTopFeature* first, VyrQelTopFeatureType type,
                                                         VyrQelList<VyrQelTopFeature>& found,
                                                         VyrQelListOfTopologicalObject& faces)
{
  if (!algorithms)
    return E_INVALIDARG;
  VyrQelTopFeatureManager* features = algorithms->GetFeatureManager();
  VyrQelTopManager* manager = algorithms->GetTopManager();
  if (!features || !manager)
    return VYR_FAIL("no feature manager or no topology manager");

  // Both passes share this key: faces are marked first, then looked up. The reservation must
  // outlive the last HasCurrentKey.
  const VyrQelTopKeyReservation faceKey(manager, VyrQelTopologicalDimension::Face);
  // An empty list is an output, filled with the faces of the chain that starts at first; a filled
  // one is taken as given and first is not read.
  if (faces.Size() == 0)
  {
    for (VyrQelTopFeature* feature = first; feature; feature = feature->GetNext())
    {
      VyrQelTopSkin skin(algorithms, 0);
      feature->GetAllFaces(&skin);
      for (int index = 0; index < skin.GetNbFaces(); ++index)
        if (VyrQelTopFace* face = skin.GetFace(index))
        {
          faces.Append(face);
          face->SetCurrentKey();
        }
    }
  }
  else
  {
    for (VyrQelTopologicalObject* face : faces)
      if (face)
        face->SetCurrentKey();
  }

  for (VyrQelTopFeature* feature = features->GetFirstFeature(type); feature; feature = feature->GetNext())
  {
    VyrQelTopSkin skin(algorithms, 0);
    feature->GetAllFaces(&skin);
    for (int index = 0; index < skin.GetNbFaces(); ++index)
    {
      const VyrQelTopFace* face = skin.GetFace(index);
      if (face && face->HasCurrentKey() > 0)
      {
        // One marked face is enough, and leaving the loop keeps the feature from being added
        // again. With F1 and F2 marked, a feature with faces F2, F1 and F5 is added once, at F2.
        found.Append(feature);
        break;
      }
    }
  }
  return S_OK;
}
