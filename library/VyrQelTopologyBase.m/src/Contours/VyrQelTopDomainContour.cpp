// The domain contour: its domain, qualities, and the links of its uses kept up to date.
#include "VyrQelTopDomainContour.h"

#include "VyrFillDictionary.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

// Ties a domain contour to its domain, held as child 0, and to its edge uses, which carry a link
// back to the contour. The base class does the chaining; the add, insert, remove and replace
// methods here wrap it so that the back links follow. Those links also serve as the membership
// test: insert, remove and replace refuse a use whose link does not name this contour. Suppress
// drops the links and Restore fills them in again, while Check reports a link that has gone
// astray.
VYR_DEFINE_CLASS(VyrQelTopDomainContour, VyrQelTopContour);
VYR_DEFINE_POOL(VyrQelTopDomainContour);

VyrQelTopDomainContour::VyrQelTopDomainContour(VyrQelTopManager* manager, VyrQelTopDomain* domain, int initialStatus)
  : VyrQelTopContour(manager)
{
  SetDomain(domain);
  SetStatus(initialStatus);
  // The contour registers itself with the domain here, since SetDomain only stores the pointer;
  // RemoveDomain is the counterpart that unregisters it.
  if (domain)
    domain->AddContour(this);
  ResetQuality();
}

VyrQelTopDomainContour::~VyrQelTopDomainContour() = default;

VyrQelTopologicalDimension VyrQelTopDomainContour::GetDimension() const
{
  return VyrQelTopologicalDimension::DomainContour;
}

VyrQelTopDomain* VyrQelTopDomainContour::GetDomain() const
{
  return static_cast<VyrQelTopDomain*>(GetChildrenAt(0));
}

void VyrQelTopDomainContour::SetDomain(VyrQelTopDomain* domain)
{
  std::unique_ptr<VyrQelListOfTopologicalObject>& owner = ChildrenList();
  if (!owner)
    owner = VyrQelTopLists::Make(false);
  // Emptying the list before the append keeps the domain at index 0, where GetDomain reads it.
  VyrQelTopLists::Clear(*owner);
  VyrQelTopLists::Append(*owner, domain);
}

VyrQelTopDomainContour* VyrQelTopDomainContour::GetNext() const
{
  return static_cast<VyrQelTopDomainContour*>(VyrQelTopologicalObject::GetNext());
}

void VyrQelTopDomainContour::SetNext(VyrQelTopDomainContour* next) { VyrQelTopologicalObject::SetNext(next); }

// Indices other than 0 and 1 read as -1, the same value as a quality that was reset, and the
// setter ignores them.
double VyrQelTopDomainContour::GetDbleQuality(int i) const { return i == 0 || i == 1 ? _DbleQualities[i] : -1.0; }

void VyrQelTopDomainContour::SetDbleQuality(int i, double quality)
{
  if (i == 0 || i == 1)
    _DbleQualities[i] = quality;
}

int VyrQelTopDomainContour::GetIntQuality(int i) const { return i == 0 || i == 1 ? _IntQualities[i] : -1; }

void VyrQelTopDomainContour::SetIntQuality(int i, int quality)
{
  if (i == 0 || i == 1)
    _IntQualities[i] = quality;
}

void VyrQelTopDomainContour::ResetQuality()
{
  _DbleQualities[0] = _DbleQualities[1] = -1.0;
  _IntQualities[0] = _IntQualities[1] = -1;
}

// -- Links of the uses ----------------------------------------------------------------------------------

int VyrQelTopDomainContour::AddComponents(VyrQelTopEdgeUse** uses, int count)
{
  // The links are set only once the base class has accepted the uses, so a refused call leaves
  // them with their former contour.
  const int result = VyrQelTopContour::AddComponents(uses, count, 0);
  if (result >= 0 && count >= 1 && uses)
    for (int k = 0; k < count; ++k)
      if (uses[k])
        uses[k]->SetContour(this);
  return result;
}

int VyrQelTopDomainContour::InsertComponents(const VyrQelTopEdgeUse* after, VyrQelTopEdgeUse** uses, int count)
{
  // The anchor use must already be on this contour; a null anchor is refused, so this call cannot
  // insert at the head.
  if (!after || after->GetContour() != this)
    return -1;
  const int result = VyrQelTopContour::InsertComponents(after, uses, count);
  if (result >= 0 && count >= 1 && uses)
    for (int k = 0; k < count; ++k)
      if (uses[k])
        uses[k]->SetContour(this);
  return result;
}

int VyrQelTopDomainContour::RemoveComponent(VyrQelTopEdgeUse* use)
{
  if (!use || use->GetContour() != this)
    return -1;
  // The link goes first: the release may destroy the use.
  use->SetContour(nullptr);
  // The link alone is not proof of membership, so the list is searched too. When the use is not
  // found its link is put back, and the refusal changes nothing.
  if (IsComponentIn(use) < 0)
  {
    use->SetContour(this);
    return -1;
  }
  return VyrQelTopContour::RemoveComponent(use);
}

int VyrQelTopDomainContour::ReplaceComponent(VyrQelTopEdgeUse* old, VyrQelTopEdgeUse* replacement)
{
  if (!old || !replacement || old->GetContour() != this)
    return -1;
  // Both tests come before either link is touched, so a refusal leaves the two uses as they were.
  if (IsComponentIn(old) < 0)
    return -1;
  old->SetContour(nullptr);
  replacement->SetContour(this);
  return VyrQelTopContour::ReplaceComponent(old, replacement);
}

HRESULT VyrQelTopDomainContour::Restore()
{
  // Only empty links are filled: a use that has joined another contour in the meantime keeps that
  // contour.
  for (VyrQelTopEdgeUse* entry : VyrTyped<VyrQelTopEdgeUse>(GetComponents()))
    if (auto* use = entry; use && !use->GetContour())
      use->SetContour(this);
  return S_OK;
}

HRESULT VyrQelTopDomainContour::Suppress()
{
  for (VyrQelTopEdgeUse* entry : VyrTyped<VyrQelTopEdgeUse>(GetComponents()))
    if (auto* use = entry; use && use->GetContour() == this)
      use->SetContour(nullptr);
  return S_OK;
}

void VyrQelTopDomainContour::Remove(unsigned char fromMap) { RemoveDomain(fromMap, 0); }

void VyrQelTopDomainContour::RemoveDomain(unsigned char fromMap, int flag)
{
  // The domain is read first because RemoveAllChildren empties the slot GetDomain reads. Suppress
  // then runs before the base removal, while the uses can still be listed.
  if (VyrQelTopDomain* domain = GetDomain())
  {
    domain->RemoveContour(this, 0, flag);
    RemoveAllChildren();
  }
  Suppress();
  VyrQelTopContour::Remove(fromMap);
}

void VyrQelTopDomainContour::SetNotActive()
{
  VyrQelTopologicalObject::SetNotActive();
  ResetQuality();
}

void VyrQelTopDomainContour::SizeOf(unsigned& allocated, unsigned& used) const
{
  VyrQelTopContour::SizeOf(allocated, used);
  constexpr unsigned kOwnFields = sizeof(VyrQelTopDomainContour) - sizeof(VyrQelTopContour);
  allocated += kOwnFields;
  used += kOwnFields;
}

short VyrQelTopDomainContour::Check() const
{
  // The result is 0 when nothing is found, 15 without a domain, the base class's positive code for
  // bad chaining, 5 for a null or wrongly linked use, and 20 for a wrong edge degree. The first
  // finding ends the check.
  const VyrQelTopDomain* domain = GetDomain();
  if (!domain)
    return 15;
  const short chaining = VyrQelTopContour::Check();
  if (chaining > 0)
    return chaining;
  // On an inactive domain or an empty contour the uses are not examined.
  if (!domain->IsActive() || GetNumberOfComponents() == 0)
    return 0;
  for (const VyrQelTopEdgeUse* use : VyrTyped<const VyrQelTopEdgeUse>(GetComponents()))
  {
    if (!use || use->GetContour() != this)
      return 5;
    const VyrQelTopEdge* edge = use->GetEdge();
    // An edge that is not external must have degree 1 here: a degree of 0 or 2 gives 20. External
    // edges are exempt.
    if (edge && !edge->IsExternal() && edge->GetDegree(0) != 1)
      return 20;
  }
  return 0;
}
