// The domain's checks and lifecycle: its consistency checks, suppression, restoration and removal,
// its size, and the areas of its faces.
#include "VyrQelTopDomain.h"

#include "VyrFace.h"

#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopDomainUse.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopLayerServices.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrQelWdnServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <climits>
#include <utility>

namespace
{
// The code of a face at the head of the list that does not list the domain: the rule of the other
// positions (minus the position) would give the success code there.
constexpr short kFirstFaceWithoutDomain = SHRT_MIN;

// A null object answers false, so Remove can cast a parent to VyrQelTopDomainContour as soon as
// this test passes.
bool IsDomainContour(const VyrQelTopologicalObject* object)
{
  return object && object->GetDimension() == VyrQelTopologicalDimension::DomainContour;
}
}  // namespace

// -- Check and lifecycle ---------------------------------------------------------------------------------------

short VyrQelTopDomain::Check() const
{
  // Contours are checked before faces, and the first inconsistency found gives the code: 1 for a
  // contour that names another domain, -1000 - i for a repeated face, -i for a face that does not
  // list this domain, 99 for an active domain without an active contour, 0 when nothing is found.
  int activeContours = 0;
  for (int i = 0; i < GetNumberOfParents(); ++i)
  {
    const VyrQelTopDomainContour* contour = GetDomainContour(i);
    if (!contour)
      continue;
    if (contour->GetDomain() != this)
      return 1;
    activeContours += contour->IsActive() ? 1 : 0;
  }
  VyrQelHashPTab met;
  for (int i = 0; i < VyrQelTopLists::Count(_Faces.get()); ++i)
  {
    auto* face = static_cast<VyrQelTopFace*>(VyrQelTopLists::At(*_Faces, i));
    // A face already met is a duplicate in the list. The same face at positions 1 and 3 gives
    // -1003, the later position.
    if (!met.FindOrAdd(face))
      return static_cast<short>(-1000 - i);
    // The link must hold both ways: a face in _Faces has to find this domain in its own list.
    // Position 4 gives -4.
    if (face && face->IsIn(this) < 0)
      return i == 0 ? kFirstFaceWithoutDomain : static_cast<short>(-i);
  }
  // An inactive domain may have no active contour, since Suppress also suppresses the contours.
  if (IsActive() && activeContours == 0)
    return 99;
  return 0;
}

// Looks around both end vertices of the contour edges for neighbours tied to another active
// domain. The walk goes on after a problem, so the trace can show several, and the returned code
// is that of the last one found: 1, 2 or 3, or 0 when there is none.
int VyrQelTopDomain::CheckValidity(unsigned char trace) const
{
  // The trace flag controls the printing alone; the code is set by the callers of this lambda
  // whether or not it prints.
  const auto report = [trace](const char* format, unsigned edge, unsigned domain) {
    if (trace)
      VyrQelTraceServices::_Print->TraPrint(format, edge, domain);
  };
  // The domain of a use's contour, when it is active.
  const auto activeDomainOf = [](const VyrQelTopEdgeUse* use) -> const VyrQelTopDomain* {
    const VyrQelTopDomainContour* contour = use ? use->GetContour() : nullptr;
    const VyrQelTopDomain* domain = contour ? contour->GetDomain() : nullptr;
    return domain && domain->IsActive() ? domain : nullptr;
  };
  const int external = Mask(VyrQelTopStatus::External);
  int code = 0;
  for (int i = 0; i < GetNumberOfParents(); ++i)
  {
    const VyrQelTopDomainContour* contour = GetDomainContour(i);
    for (int k = 0; contour && k < contour->GetNumberOfComponents(); ++k)
    {
      const VyrQelTopEdgeUse* component = contour->GetComponentAt(k);
      VyrQelTopEdge* edge = component ? component->GetEdge() : nullptr;
      if (!edge)
        continue;
      VyrQelTopVertex* ends[2] = {nullptr, nullptr};
      edge->GetCurrentVertices(ends[0], ends[1]);
      // Stays empty unless the edge is inactive and external, which turns off the test for code 3
      // further down.
      VyrQelListOfTopologicalObject domains(1);
      if (!edge->IsActive() && edge->HasStatus(VyrQelTopStatus::External))
        edge->GetConnected(VyrQelTopologicalDimension::Domain, domains, 1, 0);
      for (VyrQelTopVertex* vertex : ends)
      {
        if (!vertex)
          continue;
        const bool externalVertex = vertex->HasStatus(VyrQelTopStatus::External) != 0;
        VyrQelListOfTopologicalObject edges;
        // Stays null for an external vertex, so code 3 concerns internal vertices lying in a wire.
        VyrQelTopEdge* wire = nullptr;
        if (externalVertex && vertex->GetDegree(0) <= 1)
          vertex->GetConnected(VyrQelTopologicalDimension::Edge, edges, external, 0);
        else if (!externalVertex && vertex->IsInWire())
        {
          wire = vertex->GetCurrentEdgeWire();
          // A wire that is not free is left out of the neighbour search but is kept in the
          // variable for the test on the domains below.
          if (wire && wire->HasStatus(VyrQelTopEdgeStatus::Free))
            edges.Append(wire);
        }
        for (VyrQelTopEdge* other : VyrTyped<VyrQelTopEdge>(edges))
        {
          if (!other || other == edge)
            continue;
          for (const VyrQelTopEdgeUse* use = other->GetFirstUse(); use; use = use->GetNextRadial())
          {
            const VyrQelTopDomain* domain = activeDomainOf(use);
            // A use in this domain, or in no active domain, is what is expected here; another
            // active domain is the problem to report.
            if (!domain || domain == this)
              continue;
            if (externalVertex)
            {
              code = 1;
              report("VyrQelTopDomain::CheckValidity: edge non connecte au domaine par les vertex de degre <= 1: edge "
                     "= %u ,domain = %u \n",
                     other->GetTag(), GetTag());
            }
            else
            {
              code = 2;
              report("VyrQelTopDomain::CheckValidity: free edge non connecte au domaine : edge = %u ,domain = %u \n",
                     other->GetTag(), GetTag());
            }
          }
        }
        if (wire && wire->IsActive() && domains.Size() > 0)
        {
          // The first domain connected to the inactive edge is the one compared. One radial use of
          // the active wire that belongs to it is enough to pass.
          const VyrQelTopologicalObject* first = domains.GetFastAt(0);
          bool seen = false;
          for (const VyrQelTopEdgeUse* use = wire->GetFirstUse(); use && !seen; use = use->GetNextRadial())
            seen = activeDomainOf(use) == first;
          if (!seen)
          {
            code = 3;
            report("VyrQelTopDomain::CheckValidity: domaine d'une edge non active non vu des edges actives "
                   "connectes: edge = %u ,domain = %u \n",
                   wire->GetTag(), first->GetTag());
          }
        }
      }
    }
  }
  return code;
}

// The contours go first, then the links from the regions, and the manager unchains the domain
// last. The result is that of the unchaining, or E_FAIL without a manager.
HRESULT VyrQelTopDomain::Suppress()
{
  for (int i = 0; i < GetNumberOfParents(); ++i)
    if (VyrQelTopDomainContour* contour = GetDomainContour(i))
      contour->Suppress();
  if (_FirstUse && _FirstUse->GetRegion())
    _FirstUse->GetRegion()->RemoveFather(this, _FirstUse->GetDomainOrientation());
  if (_SecondUse && _SecondUse->GetRegion())
  {
    VyrQelTopRegion* region = _SecondUse->GetRegion();
    // The orientation is asked from the region here, after the link of the first use has been
    // taken away.
    region->RemoveFather(this, GetOrientation(region));
  }
  VyrQelTopManager* manager = GetTopManager();
  return manager ? manager->UnChainObject(this, 1) : E_FAIL;
}

// Brings back the contours and then chains the domain again, in the same order as Suppress. The
// method itself does not touch the regions.
HRESULT VyrQelTopDomain::Restore()
{
  for (int i = 0; i < GetNumberOfParents(); ++i)
    if (VyrQelTopDomainContour* contour = GetDomainContour(i))
      contour->Restore();
  VyrQelTopManager* manager = GetTopManager();
  return manager ? manager->ChainObject(this) : E_FAIL;
}

void VyrQelTopDomain::Remove(unsigned char fromMap)
{
  VyrQelTopManager* manager = GetTopManager();
  // When the manager is removing its objects, the faces' own domain lists are left as they are and
  // just the references on the faces are released.
  const bool managerRemoving = manager && manager->IsFlagged(VyrQelTopManagerFlag::RemovalInProgress) > 0;
  // Walking the addresses of the two fields lets the loop reset the field itself, so no released
  // use stays reachable from the domain.
  for (VyrQelTopDomainUse** slot : {&_FirstUse, &_SecondUse})
    if (*slot)
    {
      (*slot)->Release();
      *slot = nullptr;
    }
  for (int i = 0; i < VyrQelTopLists::Count(_Faces.get()); ++i)
  {
    auto* face = static_cast<VyrQelTopFace*>(VyrQelTopLists::At(*_Faces, i));
    if (!face)
      continue;
    if (!managerRemoving)
    {
      // The face's back link is erased by position, so a face that does not list the domain is
      // logged and still released below.
      const int position = face->IsIn(this);
      if (position < 0)
        VYR_QEL_LOG_ERROR("\"Invalid argument\"", E_FAIL);
      else
        VyrQelTopLists::RemoveAt(face->Domains(), position);
    }
    face->Release();
  }
  // The references were given back in the loop, so the list must be emptied before anything reads
  // it again.
  VyrQelTopLists::Clear(*_Faces);
  // Going down keeps the positions still to visit valid if a contour drops out of the parent list
  // on the way.
  for (int i = GetNumberOfParents() - 1; i >= 0; --i)
  {
    VyrQelTopologicalObject* parent = GetParentAt(i);
    if (IsDomainContour(parent))
    {
      auto* contour = static_cast<VyrQelTopDomainContour*>(parent);
      // A contour that names another domain ends the removal here, with the uses and faces already
      // released and the parent list not yet emptied.
      if (contour->GetDomain() != this)
      {
        VYR_QEL_LOG_ERROR("\" Inconsistent Domain father \"", E_FAIL);
        return;
      }
      contour->RemoveDomain(fromMap, i);
      contour->Release();
    }
    else if (parent)
      parent->Release();
  }
  RemoveAllParents();
  VyrQelTopologicalObject::Remove(fromMap);
  SetNotFlag(VyrQelTopDomainStatus::Visualized);
  SetNotActive();
  // During a replay, later records must not resolve to the removed domain.
  VyrQelTopLayerServices* services = VyrQelTopLayerServices::Get();
  if (services && manager && manager->GetOperatorManager())
    services->SetObjectFromStreamNumber(manager->GetOperatorManager(), GetTag(), nullptr);
}

void VyrQelTopDomain::SizeOf(unsigned& allocated, unsigned& used) const
{
  VyrQelTopologicalObject::SizeOf(allocated, used);
  unsigned listAllocated = 0;
  unsigned listUsed = 0;
  _Faces->SizeOf(listAllocated, listUsed);
  // The base class counts its own part, so the domain adds the difference alone. With 200 bytes
  // for the domain and 120 for the base, 80 are added to both totals.
  constexpr unsigned kOwnFields = sizeof(VyrQelTopDomain) - sizeof(VyrQelTopologicalObject);
  allocated += listAllocated + kOwnFields;
  used += listUsed + kOwnFields;
  // The contours count as part of the domain, so a caller that also sizes them separately would
  // count them twice.
  for (int i = 0; i < GetNumberOfParents(); ++i)
    if (const VyrQelTopDomainContour* contour = GetDomainContour(i))
    {
      unsigned contourAllocated = 0;
      unsigned contourUsed = 0;
      contour->SizeOf(contourAllocated, contourUsed);
      allocated += contourAllocated;
      used += contourUsed;
    }
}

// -- Areas of the faces ---------------------------------------------------------------------------------

double VyrQelTopDomain::GetArea() const
{
  // Faces with a zero or negative area are skipped: 2, -1 and 3 give 5. An empty domain gives 0.
  double area = 0.0;
  for (int i = 0; i < VyrQelTopLists::Count(_Faces.get()); ++i)
    if (const auto* face = static_cast<const VyrQelTopFace*>(VyrQelTopLists::At(*_Faces, i)))
      if (const double faceArea = face->GetArea(); faceArea > 0.0)
        area += faceArea;
  return area;
}

double VyrQelTopDomain::GetAreaFromGeom() const
{
  // Here -1.0 means that no area can be given: no faces, faces that are not equivalent, or one
  // face with a negative area. Unlike GetArea, no partial sum is returned.
  if (VyrQelTopLists::Count(_Faces.get()) == 0 || !IsFacesEquivalent(0))
    return -1.0;
  const VyrQelTopManager* manager = GetTopManager();
  double area = 0.0;
  for (int i = 0; i < VyrQelTopLists::Count(_Faces.get()); ++i)
  {
    const auto* face = static_cast<const VyrQelTopFace*>(VyrQelTopLists::At(*_Faces, i));
    if (!face)
      continue;
    const VyrFace* cadFace = face->GetVyrFace();
    // A face without a CAD face falls back on its own area, so the total can mix both sources.
    const double faceArea = cadFace ? VyrQelWdnServices::GetWetArea(cadFace, manager ? manager->GetSoftwareConfig() : nullptr)
                                    : face->GetArea();
    if (faceArea < 0.0)
      return -1.0;
    area += faceArea;
  }
  return area;
}
