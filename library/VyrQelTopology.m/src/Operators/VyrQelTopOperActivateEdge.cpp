#include "VyrQelTopOperActivateEdge.h"

#include "VyrFillDictionary.h"
#include "VyrMarshal.h"
#include "VyrMathBox.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMapUIntToPtr.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopBodyTable.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopologyStreamResult.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"

#include <cstdint>
#include <memory>
#include <vector>

VYR_DEFINE_EXTENSION(VyrQelTopOperActivateEdge, VyrQelTopOperator, "VyrQelTopOperator032");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperActivateEdge);

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopOperActivateEdge::VyrQelTopOperActivateEdge() : VyrQelTopOperator(32)
{
  SetRecordVersions(1, 0);
  Reset();
  VYR_NOT_YET("topology operators");
}

void VyrQelTopOperActivateEdge::SetEdge(VyrQelTopEdge*, int) { VYR_NOT_YET("topology operators"); }

void VyrQelTopOperActivateEdge::Stream() { VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperActivateEdge::UnStream() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperActivateEdge::InternalCheck() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperActivateEdge::Run() { return VYR_NOT_YET("topology operators"); }

bool VyrQelTopOperActivateEdge::IsTopologicallyActivable(VyrQelTopEdge*)
{
  VYR_NOT_YET("topology operators");
  return false;
}

namespace
{
VyrTrace* Print() { return VyrQelTraceServices::_Print; }

// A contour check that a cut accepts.
bool AcceptedCutCheck(short code) { return code == 0 || code == 12 || code == 13; }

// The other use of the edge of use.
VyrQelTopEdgeUse* OtherUse(const VyrQelTopEdgeUse* use)
{
  const VyrQelTopEdge* edge = use->GetEdge();
  for (VyrQelTopEdgeUse* other = edge ? edge->GetFirstUse() : nullptr; other; other = other->GetNextRadial())
    if (other != use)
      return other;
  return nullptr;
}

VyrQelTopVertex* CurrentEnd(const VyrQelTopEdgeUse* use)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  use->GetCurrentVertices(start, end);
  return end;
}
}  // namespace

short VyrQelTopOperActivateEdge::Cut(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopDomainContour* contour,
                                     VyrQelTopVertex* vertex, short withDomains, VyrQelTopEdgeUse* use,
                                     VyrQelTopDomainContour*& newContour, short mode)
{
  newContour = nullptr;
  if (!algorithms || !contour || !vertex)
    return -1;
  if (!use)
    return -4;
  VyrQelTopManager* manager = contour->GetTopManager();
  if (!manager)
    return -1;
  VyrQelTopVertex* first = nullptr;
  VyrQelTopVertex* last = nullptr;
  use->GetVertices(first, last);
  if (first && first != vertex && first->GetCurrentVertex() != vertex)
    return -5;
  const int position = contour->IsComponentIn(use);
  if (position < 0)
    return -6;

  // The use that comes back to the vertex before use.
  VyrQelTopEdgeUse* previous = nullptr;
  if (mode != 0)
  {
    previous = OtherUse(use);
    for (int i = contour->GetNextAt(position);; i = contour->GetNextAt(i))
    {
      VyrQelTopEdgeUse* walked = i >= 0 ? contour->GetComponentAt(i) : nullptr;
      if (!walked)
        return -7;
      if (walked == use)
        return -8;
      if (CurrentEnd(walked) == vertex)
      {
        if (walked != previous)
          Print()->TraPrint("Probleme de Coherence avNewCont dans le Cut %x\n",
                            static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(walked)));
        break;
      }
    }
  }
  else
  {
    const short chosen = contour->ChoosePrev(vertex, use, previous);
    if (chosen != 0)
      Print()->TraPrint("ChoosePrev choisit EU %x renvoie %i \n",
                        static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(previous)), chosen);
  }
  if (!previous)
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    use->GetEdge()->GetCurrentVertices(start, end);
    const VyrQelTopEdgeUse* before = contour->GetPrevComponent(use);
    if (start != end || !before || before->GetEdge() != use->GetEdge())
    {
      Print()->TraPrint("perdu ds les EdgeUses....NextForCut %x\n",
                        static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(use)));
      contour->Dump();
      return 29;
    }
    Print()->TraPrint("Le contour est un aller retour sur une edge en boucle\n");
    previous = use;
  }

  VyrQelTopDomain* domain = nullptr;
  VyrQelTopDomain* halves[2] = {nullptr, nullptr};
  if (withDomains)
  {
    domain = contour->GetDomain();
    if (!domain)
      return -9;
    halves[0] = manager->CreateDomain(nullptr, domain->GetStatus());
    domain->RemoveContour(contour, 0, 0);
    if (!halves[0])
      return -10;
    halves[0]->AddContour(contour);
    halves[1] = manager->CreateDomain(nullptr, domain->GetStatus());
  }
  else
    halves[1] = contour->GetDomain();
  if (!halves[1])
    return -11;

  newContour = halves[1]->CreateContour(contour->GetStatus());
  if (!newContour)
    return -12;
  if (contour->IsActive())
    newContour->SetActive();
  else
    newContour->SetNotActive();
  if (contour->IsComponentIn(previous) < 0)
    return -13;
  VyrQelTopEdgeUse* next = contour->GetNextComponent(previous);
  const int startAt = next ? contour->IsComponentIn(next) : -1;
  const int endAt = contour->IsComponentIn(use);
  if (startAt < 0)
    return -14;
  std::vector<int> moved;
  for (int i = startAt; i != endAt && i >= 0 && static_cast<int>(moved.size()) < contour->GetNumberOfComponents();
       i = contour->GetNextAt(i))
    moved.push_back(i);
  contour->TransfertComponents(newContour, moved.data(), static_cast<int>(moved.size()));

  if (withDomains)
  {
    const short update = CutUpdate(algorithms, domain, halves[0], halves[1]);
    if (update != 0)
    {
      Print()->TraPrint("oldDomain %u->CutUpdate ier = %i \n", domain->GetTag(), update);
      domain->SetActive();
      domain->Include(halves[0], 1);
      domain->Include(halves[1], 0);
      const short included = contour->Include(newContour, previous, next);
      domain->Dump();
      contour->Dump();
      if (included != 0)
        VyrQelTraceServices::QelLogError(__FILE__, __LINE__, "\"VyrQelTopOperActivateEdge::Cut ( iertmp = 0 ) \"",
                                         E_FAIL);
      return update;
    }
    manager->UpdateRegions(domain, halves);
    domain->SetNotActive();
  }

  const short kept = contour->Check();
  if (!AcceptedCutCheck(kept))
  {
    Print()->TraPrint("Cut : Check Contour this failed with return code %i \n", kept);
    contour->Dump();
  }
  const short made = newContour->Check();
  if (AcceptedCutCheck(made))
    return 0;
  Print()->TraPrint("Cut : Check NewContour failed  with return code %i \n", made);
  newContour->Dump();
  return made;
}

HRESULT VyrQelTopOperActivateEdge::SplitContourInDomains(VyrQelTopDomainContour*, VyrQelTopEdgeUse*,
                                                         VyrQelTopEdgeUse*, VyrQelTopDomain*&,
                                                         VyrQelTopDomain*&)
{
  return VYR_NOT_YET("topology operators");
}

short VyrQelTopOperActivateEdge::CutUpdate(VyrQelTopManagerAlgorithms*, VyrQelTopDomain*, VyrQelTopDomain*,
                                           VyrQelTopDomain*)
{
  // A failure, so that a cut with domains is undone rather than left with its domains unfilled.
  VYR_NOT_YET("topology operators");
  return -1;
}

HRESULT VyrQelTopOperActivateEdge::IsPointInside(const VyrQelTopEdgeUse*, double,
                                                 const VyrQel2DPointOnSupport*, const VyrQelTopEdgeUse*,
                                                 double, int&)
{
  return VYR_NOT_YET("topology operators");
}

HRESULT VyrQelTopOperActivateEdge::GetLocalDomain(VyrQelTopEdge*, double, VyrQelTopVertex*,
                                                  const VyrQel2DPointOnSupport*, const VyrQelTopEdgeUse*,
                                                  double, VyrQelTopDomain*&)
{
  return VYR_NOT_YET("topology operators");
}

HRESULT VyrQelTopOperActivateEdge::Activate() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperActivateEdge::ComputeClosestPairs(VyrQelTopDomain*, VyrQelTopDomain*, VyrQelTopDomain*,
                                                       int, ClosestPairs&)
{
  return VYR_NOT_YET("topology operators");
}

VyrQelTopFace* VyrQelTopOperActivateEdge::GetReferenceFace(VyrQelTopDomainContour*, VyrQelTopDomain*,
                                                           VyrQelTopDomain*)
{
  VYR_NOT_YET("topology operators");
  return nullptr;
}

HRESULT VyrQelTopOperActivateEdge::BuildSideSkins(VyrQelTopManagerAlgorithms*, VyrQelTopDomain*,
                                                  VyrQelMapPtrToPtr&, VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("topology operators");
}

HRESULT VyrQelTopOperActivateEdge::GetCandidateContours(VyrQelTopDomain*, VyrQelTopDomainContour*,
                                                        VyrQelMapPtrToPtr&, int&,
                                                        VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("topology operators");
}
