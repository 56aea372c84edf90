/*
 * Builds the first domain of a face from the face's own contours. Run makes one domain contour per
 * face contour, fills it with the current edge uses, then joins contours that meet at a vertex and
 * finally updates the state of the edges. The vertex key marks vertices already reached, and a
 * table collects those reached again for the joining pass. A record holds just the face, since Run
 * can derive the domain from it again.
 */
#include "VyrQelTopOperCreateDomain.h"

#include "VyrFillDictionary.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <vector>

VYR_DEFINE_EXTENSION(VyrQelTopOperCreateDomain, VyrQelTopOperator, "VyrQelTopOperator020");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperCreateDomain);

namespace
{
// The uses of the domain's contours that arrive at the vertex, each once, in contour order.
std::vector<VyrQelTopEdgeUse*> UsesArrivingAt(VyrQelTopDomain* domain, VyrQelTopVertex* vertex)
{
  std::vector<VyrQelTopEdgeUse*> uses;
  const int entries = domain->GetNumberOfParents();
  for (int c = 0; c < entries; ++c)
  {
    VyrQelTopDomainContour* contour = domain->GetDomainContour(c);
    if (!contour)
      continue;
    const int count = contour->GetNumberOfComponents();
    for (int i = 0; i < count; ++i)
    {
      VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      if (use)
        use->GetCurrentVertices(start, end);
      // A use listed twice would be paired with itself in the joining loop of Run, hence the
      // search before adding.
      if (use && end == vertex && std::find(uses.begin(), uses.end(), use) == uses.end())
        uses.push_back(use);
    }
  }
  return uses;
}
}  // namespace

VyrQelTopOperCreateDomain::VyrQelTopOperCreateDomain() : VyrQelTopOperator(20)
{
  SetRecordVersions(0, 0);
  Reset();
}

void VyrQelTopOperCreateDomain::SetOperands(VyrQelTopFace* face)
{
  _Face = face;
  // A domain left from an earlier run belongs to the previous operand and must not reach Stream.
  _Domain = nullptr;
  Reset();
}

// Tests the operand alone: a null face gives E_INVALIDARG, a face with tag 0 gives E_FAIL. Whether
// the face already has a domain is tested in Run.
HRESULT VyrQelTopOperCreateDomain::InternalCheck()
{
  if (!_Face)
    return E_INVALIDARG;
  return _Face->GetTag() == 0 ? E_FAIL : S_OK;
}

HRESULT VyrQelTopOperCreateDomain::Run()
{
  if (!_Face || _Face->GetNumberOfDomain() > 0)
    return VYR_FAIL("the operator has no face, or the face already has a domain");
  VyrQelTopManager* manager = _Face->GetTopManager();
  if (!manager)
    return E_UNEXPECTED;
  _Domain = manager->CreateDomain(_Face, 0);
  if (!_Domain)
    return VYR_FAIL("the domain could not be created");
  if (_Face->IsActive())
    _Domain->SetActive();
  else
    _Domain->SetNotActive();

  // Vertices reached twice belong to several contours, or twice to one: only faces with more
  // than one contour can have them.
  int contours = 0;
  for (VyrQelTopologicalObject* contour = _Face->GetFirstContour(); contour; contour = contour->GetNext())
    ++contours;
  const bool detect = contours >= 2;
  VyrQelHashPTab shared(10, 192);
  // The key stays reserved while the contours are filled, so an exit from the loop below has to
  // release it first, as the failure branch does.
  if (detect)
    manager->SetKeyReserved(VyrQelTopologicalDimension::Vertex);

  for (VyrQelTopologicalObject* object = _Face->GetFirstContour(); object; object = object->GetNext())
  {
    auto* faceContour = static_cast<VyrQelTopFaceContour*>(object);
    VyrQelTopDomainContour* contour = _Domain->CreateContour(0);
    if (!contour)
    {
      if (detect)
        manager->SetKeyReleased(VyrQelTopologicalDimension::Vertex);
      return VYR_FAIL("a domain contour could not be created");
    }
    const int count = faceContour->GetNumberOfComponents();
    for (int i = 0; i < count; ++i)
    {
      VyrQelTopEdgeUse* faceUse = faceContour->GetComponentAt(i);
      VyrQelTopEdgeUse* use = faceUse ? faceUse->GetCurrentEdgeUse() : nullptr;
      if (!use)
        continue;
      contour->AddComponents(&use, 1);
      if (VyrQelTopEdge* edge = use->GetEdge())
        edge->SetActive();
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      // In a closed contour each passage through a vertex ends one use, so looking at end vertices
      // alone counts a passage once.
      use->GetCurrentVertices(start, end);
      if (!end)
        continue;
      end->SetActive();
      if (detect)
      {
        // The test must come before the key is set, or a first visit would look like a second.
        // With end vertices 1, 2, 3 in one contour and 3, 4, 5 in the next, vertex 3 already has
        // the key when the second contour reaches it and is the one put in the table.
        if (end->HasCurrentKey())
          shared.Insert(end);
        end->SetCurrentKey();
      }
    }
    if (_Domain->IsActive())
      contour->SetActive();
    else
      contour->SetNotActive();
  }

  if (detect)
  {
    manager->SetKeyReleased(VyrQelTopologicalDimension::Vertex);
    // Contours that touch at a vertex become one contour through it.
    for (int s = 0; s < shared.Size(); ++s)
    {
      auto* vertex = static_cast<VyrQelTopVertex*>(shared.Get(s));
      if (!vertex)
        continue;
      // The uses are collected anew for each vertex, because joining at an earlier vertex may have
      // changed the contours.
      const std::vector<VyrQelTopEdgeUse*> uses = UsesArrivingAt(_Domain, vertex);
      for (std::size_t j = 0; j < uses.size(); ++j)
        for (std::size_t k = j + 1; k < uses.size(); ++k)
        {
          // Use k arrives at the vertex, so the use after it leaves from there. That makes it the
          // place where the other contour can be opened and spliced in behind use j.
          VyrQelTopEdgeUse* next = uses[k]->GetNextInContour();
          // Uses already in the same contour need no joining. With three contours A, B and C at
          // one vertex, A takes in B and then C, and the last pair is skipped because both its
          // uses now lie in A.
          if (!next || next->GetContour() == uses[j]->GetContour() || !uses[j]->GetContour())
            continue;
          // The contour of use j takes in the other contour between use j and the next use.
          uses[j]->GetContour()->Include(next->GetContour(), uses[j], next);
          VyrQelTraceServices::_Print->TraPrint("Traitement d'une face possedant des vertex partag\xe9s par "
                                                "plusieurs contours: Face = %i Domain %i \n",
                                                static_cast<int>(_Face->GetTag()),
                                                static_cast<int>(_Domain->GetTag()));
        }
    }
  }

  // The domain's contours are in its contour list, with its isolated vertices.
  const int entries = _Domain->GetNumberOfParents();
  // The edge states are set last, once the uses have their final contours.
  for (int c = 0; c < entries; ++c)
  {
    VyrQelTopDomainContour* contour = _Domain->GetDomainContour(c);
    if (!contour)
      continue;
    const int count = contour->GetNumberOfComponents();
    for (int i = 0; i < count; ++i)
      if (VyrQelTopEdge* edge = contour->GetEdgeAt(i))
        edge->SetTopologicalState();
  }
  return S_OK;
}

void VyrQelTopOperCreateDomain::Stream()
{
  // Without a created domain nothing is written, not even the version.
  if (!_Face || !_Domain)
    return;
  StreamOperatorVersion();
  StreamTopObject(_Face);
  VyrQelTraceServices::_MshRef->TraPrint("Stream   %-40s Fa%9u Do%9u MaxOp%9u\n", IsA(), _Face->GetTag(),
                                         _Domain->GetTag(), GetMaxStreamNumber());
}

HRESULT VyrQelTopOperCreateDomain::UnStream()
{
  UnStreamOperatorVersion(4);
  VyrQelTopologicalObject* object = UnStreamTopObject();
  // The dimension is tested before the cast below, which does no check of its own.
  if (!object || object->GetTopManager() != GetTopologyManager() ||
      object->GetDimension() != VyrQelTopologicalDimension::Face)
    return E_FAIL;
  SetOperands(static_cast<VyrQelTopFace*>(object));
  VyrQelTraceServices::_MshRef->TraPrint("UnStream %-40s Fa%9u MaxOp%9u\n", IsA(), object->GetTag(),
                                         GetMaxStreamNumber());
  return S_OK;
}
