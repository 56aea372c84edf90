/*
 * Prepares and runs the activation of one edge whose two uses lie in a single domain. The order is
 * Initialize for the manager and the tolerance, then InitEdgeToActivate, which refuses
 * configurations that the sub-face model cannot handle, then Execute. Execute groups the boundary
 * uses of the domain by face, has sub-faces built from each group, then filters them and computes
 * domains and contours from them, stopping at the first stage that fails. The maps from a use to
 * its sub-face, contour and face are members shared by the stages and last until Reset.
 */
#include "VyrQelTopActivateEdgeAlgorithms.h"

#include "VyrQelTopActivateEdgeTools.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace
{
constexpr double kToleranceOfSize = 0.01;
constexpr int kFaceCreatedFromHole = 0x2000;
constexpr int kFaceSewnOnSupport = 0x8000;
constexpr const char* kSourceHeader = "VyrQelTopActivateEdgeAlgorithms.h";

using VyrQelTopActivateEdgeLocal::BoundedComponents;
using VyrQelTopActivateEdgeLocal::IsMergeBounded;
}  // namespace

VyrQelTopActivateEdgeAlgorithms::SubFace::SubFace() = default;

// A sub-face owns its contours. Code that hands a contour to another sub-face must take it out of
// this list first, or the contour is deleted here while the new owner still points to it.
VyrQelTopActivateEdgeAlgorithms::SubFace::~SubFace()
{
  for (SubFaceContour* contour : VyrTyped<SubFaceContour>(Contours))
    delete contour;
}

VyrQelTopActivateEdgeAlgorithms::VyrQelTopActivateEdgeAlgorithms(unsigned sizeHint)
    : _KnownInternalEdgeUses(100, 8),
      _SubFaces(100, 8)
{
  // The hint goes to the face map as it is and five times over to the maps keyed by edge use: a
  // hint of 200 asks for 1000 there.
  _ProcessedFaces.Initialize(280, static_cast<int>(sizeHint));
  _SubFaceOfEdgeUse.Initialize(80, static_cast<int>(5 * sizeHint));
  _ContourOfEdgeUse.Initialize(80, static_cast<int>(5 * sizeHint));
  _FaceOfEdgeUse.Initialize(80, static_cast<int>(5 * sizeHint));
}

VyrQelTopActivateEdgeAlgorithms::~VyrQelTopActivateEdgeAlgorithms()
{
  // The edge, the domain and the manager are not owned and are just forgotten; Reset then frees
  // the sub-faces, which are.
  _Edge = nullptr;
  _InitialDomain = nullptr;
  _Manager = nullptr;
  _RecordCounter = 0;
  _OwnKeyCounter = 0;
  _Enabled = 0;
  Reset();
}

long VyrQelTopActivateEdgeAlgorithms::Initialize(VyrQelTopManager* manager)
{
  if (!manager)
    return E_INVALIDARG;
  _Manager = manager;
  const VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  if (!specifications)
    return E_UNEXPECTED;
  // One hundredth of the largest mesh size: a size of 50 gives a tolerance of 0.5. The steps along
  // edges used to compare directions at a vertex are multiples of it.
  _Tolerance = kToleranceOfSize * specifications->GetMaxSize();
  return S_OK;
}

// Deletes the sub-faces, and their contours with them, and empties the maps that point to them.
// The manager, the tolerance, the edge and its domain are kept, so another edge can follow without
// a new Initialize.
void VyrQelTopActivateEdgeAlgorithms::Reset()
{
  for (const SubFace* subFace : VyrTyped<const SubFace>(_SubFaces))
    delete subFace;
  // The table still lists the sub-faces just deleted, so it is replaced before anything can look
  // them up.
  _SubFaces = VyrQelHashPTab(100, 8);
  _KnownInternalEdgeUses = VyrQelHashPTab(100, 8);
  _ProcessedFaces.Reset();
  _SubFaceOfEdgeUse.Reset();
  _ContourOfEdgeUse.Reset();
  _FaceOfEdgeUse.Reset();
  for (VyrQelArrayOfPtr& group : _DomainGroups)
    group.RemoveAll();
  for (VyrQelArrayOfPtr& contour : _NewContours)
    contour.RemoveAll();
}

// The counter goes up here and stays as it is on release, so two successive reservations work with
// different values.
void VyrQelTopActivateEdgeAlgorithms::ReserveOwnKey()
{
  if (_OwnKeyReserved)
    VyrQelTraceServices::QelLogError(kSourceHeader, __LINE__, "\"Key already reserved\"", E_FAIL);
  if (_OwnKeyCounter == 0xFFFFFFFFu)
    VyrQelTraceServices::QelLogError(kSourceHeader, __LINE__, "\"MAX key Number reached\"", E_FAIL);
  _OwnKeyReserved = 1;
  ++_OwnKeyCounter;
}

void VyrQelTopActivateEdgeAlgorithms::ReleaseOwnKey()
{
  if (!_OwnKeyReserved)
    VyrQelTraceServices::QelLogError(kSourceHeader, __LINE__, "\"Freeing not reserved key\"", E_FAIL);
  _OwnKeyReserved = 0;
}

// Stores the edge, finds its domain and checks that the activation can be described. Execute only
// tests that the edge and the domain are present and repeats none of these checks, so a failure
// answered here must stop the caller.
long VyrQelTopActivateEdgeAlgorithms::InitEdgeToActivate(VyrQelTopEdge* edge)
{
  _Edge = edge;
  if (!edge)
    return E_INVALIDARG;
  // Cleared so that the first use sets the domain and the second is compared with it, not with the
  // domain of an earlier edge.
  _InitialDomain = nullptr;

  // Both uses of the edge must lie in contours of one domain.
  int uses = 0;
  VyrQelTopEdgeUseIterator iterator(edge, 0, nullptr);
  for (VyrQelTopEdgeUse* use = iterator.Next(); use; use = iterator.Next())
  {
    VyrQelTopDomainContour* contour = use->GetContour();
    VyrQelTopDomain* domain = contour ? contour->GetDomain() : nullptr;
    if (!domain)
      return VYR_FAIL("a use of the edge to activate lies in no domain");
    if (!_InitialDomain)
      _InitialDomain = domain;
    else if (domain != _InitialDomain)
      return VYR_FAIL("the uses of the edge to activate lie in different domains");
    ++uses;
  }
  if (uses != 2)
    return VYR_FAIL("the edge to activate does not have two uses");

  // The boundary of the domain must hold no merge edge and no merge vertex.
  for (int i = 0; i < _InitialDomain->GetNumberOfParents(); ++i)
  {
    VyrQelTopDomainContour* contour = _InitialDomain->GetDomainContour(i);
    if (!contour)
      continue;
    for (int j = 0; j < contour->GetNumberOfComponents(); ++j)
    {
      VyrQelTopEdgeUse* use = contour->GetComponentAt(j);
      VyrQelTopEdge* external = use ? use->GetEdge() : nullptr;
      if (!external || !external->IsExternal())
        continue;
      // A wire edge stands for several components, each tested between its own vertices; another
      // edge counts as one component, itself.
      const int components = external->IsEdgeType(kVyrActivationWireEdge) ? external->GetNumberOfComponents() : 1;
      for (int k = 0; k < components; ++k)
      {
        VyrQelTopEdge* component = external;
        VyrQelTopVertex* first = nullptr;
        VyrQelTopVertex* second = nullptr;
        if (external->IsEdgeType(kVyrActivationWireEdge))
        {
          int orientation = 0;
          // Set to null so that a component which cannot be fetched is passed over, instead of the
          // wire edge being tested in its place.
          component = nullptr;
          external->GetComponentAt(k, component, first, second, orientation);
        }
        else
          external->GetCurrentVertices(first, second);
        if (component && first && second && IsMergeBounded(component, first, second))
          return VYR_FAIL("the edge to activate ends on a merge-bounded component");
      }
    }
  }

  // The faces of the domain must be ones the sub-face model can describe.
  const int faces = _InitialDomain->GetNumberOfFaces(1);
  // Without faces there is nothing left to check, and the edge is accepted.
  if (faces == 0)
    return S_OK;
  VyrQelHashPTab vertices(100, 192);
  for (int i = 0; i < faces; ++i)
  {
    VyrQelTopFace* face = _InitialDomain->GetIemeFace(i);
    // Both flags are needed for a refusal; a face with one of them passes.
    if (face && face->IsFlagged(kFaceCreatedFromHole) && face->IsFlagged(kFaceSewnOnSupport))
      return VYR_FAIL("the domain holds a face made from a hole and sewn on the support");
    // A lone face skips the validity check, and a null one is tolerated there. With two faces or
    // more, each must exist and be valid.
    if (faces > 1)
    {
      if (!face)
        return VYR_FAIL("the domain has lost a face");
      unsigned char valid = 0;
      if (FAILED(IsValidFaceForComputation(face, vertices, 0, valid)) || !valid)
        return VYR_FAIL("a face of the domain cannot be computed on");
    }
  }
  return S_OK;
}

// Collects, for each face of the domain, the boundary components and the uses that lie on it, then
// runs the stages on them in turn. The first failure is traced with the tag of the face or edge
// and returned.
long VyrQelTopActivateEdgeAlgorithms::Execute()
{
  if (!_Manager || !_Edge || !_InitialDomain)
    return E_UNEXPECTED;

  // Stamp the faces of the domain, so that the faces of the uses can be told apart.
  _Manager->SetKeyReserved(VyrQelTopologicalDimension::Face);
  const int faceCount = _InitialDomain->GetNumberOfFaces(1);
  for (int i = 0; i < faceCount; ++i)
    if (VyrQelTopFace* face = _InitialDomain->GetIemeFace(i))
      face->SetCurrentKey();

  VyrQelMapPtrToPtr edgesOfFace(80, 8);
  VyrQelMapPtrToPtr usesOfFace(80, 8);
  // These vectors own the sets and arrays, while the two maps above hold plain pointers to them.
  // Growing a vector moves the unique pointers and not what they point to, so the map values stay
  // good.
  std::vector<std::unique_ptr<VyrQelHashPTab>> edgeSets;
  std::vector<std::unique_ptr<VyrQelArrayOfPtr>> useArrays;
  VyrQelMapPtrToPtr useFaces(80, 8);
  VyrQelHashPTab processedEdges(100, 8);
  VyrQelHashPTab initialDomainUses(100, 8);
  VyrQelArrayOfPtr faceSubFaces;
  VyrQelArrayOfPtr allSubFaces;
  VyrQelArrayOfPtr scratch(1024);

  for (int i = 0; i < _InitialDomain->GetNumberOfParents(); ++i)
  {
    VyrQelTopDomainContour* contour = _InitialDomain->GetDomainContour(i);
    if (!contour)
      continue;
    for (int j = 0; j < contour->GetNumberOfComponents(); ++j)
    {
      VyrQelTopEdgeUse* domainUse = contour->GetComponentAt(j);
      VyrQelTopEdge* edge = domainUse ? domainUse->GetEdge() : nullptr;
      // An edge can come up again through its other use in the domain. It is handled the first
      // time, since the iterator below already goes over all its uses.
      if (!edge || !edge->IsExternal() || processedEdges.FindOrAdd(edge) != 1)
        continue;
      for (VyrQelTopEdge* component : BoundedComponents(edge))
      {
        VyrQelTopEdgeUseIterator uses(component, 0, nullptr);
        for (VyrQelTopEdgeUse* use = uses.Next(); use; use = uses.Next())
        {
          VyrQelTopFace* face = FaceOfUse(use, component);
          // A face without the stamp belongs to another domain, on the far side of the boundary.
          if (!face || !face->HasCurrentKey())
            continue;
          void* found = nullptr;
          if (edgesOfFace.Lookup(face, found) < 0)
          {
            edgeSets.push_back(std::make_unique<VyrQelHashPTab>(100, 8));
            useArrays.push_back(std::make_unique<VyrQelArrayOfPtr>());
            edgesOfFace.Add(face, edgeSets.back().get());
            usesOfFace.Add(face, useArrays.back().get());
            found = edgeSets.back().get();
          }
          // The set holds a component once, whereas the array takes each use: an edge with both
          // uses on this face gives one entry here and two there.
          static_cast<VyrQelHashPTab*>(found)->FindOrAdd(component);
          void* faceUses = nullptr;
          usesOfFace.Lookup(face, faceUses);
          static_cast<VyrQelArrayOfPtr*>(faceUses)->Append(use);
          useFaces.Add(use, face);
          // Uses whose current use still lies in the initial domain are noted for
          // FilterUselessDomains.
          VyrQelTopEdgeUse* current = use->GetCurrentEdgeUse();
          VyrQelTopDomainContour* currentContour = current ? current->GetContour() : nullptr;
          if (currentContour && currentContour->GetDomain() == _InitialDomain)
            initialDomainUses.FindOrAdd(use);
        }
      }
    }
  }
  // Released after the last stamp test of the loop above, which depends on the reservation.
  _Manager->SetKeyReleased(VyrQelTopologicalDimension::Face);

  long result = S_OK;
  for (int i = 0; i < edgesOfFace.Size() && SUCCEEDED(result); ++i)
  {
    void* key = nullptr;
    void* value = nullptr;
    if (!edgesOfFace.GetElement(i, key, value))
      continue;
    auto* face = static_cast<VyrQelTopFace*>(key);
    auto* faceEdges = static_cast<VyrQelHashPTab*>(value);
    faceSubFaces.RemoveAll();
    void* faceUses = nullptr;
    if (usesOfFace.Lookup(face, faceUses) < 0 || !faceUses)
      continue;
    // Starts at the number of distinct edges of the face, not of uses, and is handed to both
    // stages below.
    int remaining = faceEdges->Size();
    result = UpdateListOfSubFaces(face, *static_cast<VyrQelArrayOfPtr*>(faceUses), *faceEdges, remaining,
                                  faceSubFaces, scratch);
    if (FAILED(result))
    {
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelTopActivateEdgeAlgorithms::Execute : UpdateListOfSubFaces failed for face = %u\n", face->GetTag());
      break;
    }
    result = BuildDomainsFromFaces(face, *faceEdges, remaining, faceSubFaces, useFaces);
    if (FAILED(result))
    {
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelTopActivateEdgeAlgorithms::Execute : BuildDomainFromFaces failed for face = %u\n", face->GetTag());
      break;
    }
    allSubFaces.Append(faceSubFaces);
  }

  if (SUCCEEDED(result))
  {
    // A sub-face can carry several faces and so may have been appended for more than one of them.
    allSubFaces.RemoveDuplicate();
    // Read before the stages change the model, so that the messages need neither the edge nor the
    // domain afterwards.
    const unsigned edgeTag = _Edge->GetTag();
    const unsigned domainTag = _InitialDomain->GetTag();
    result = FilterUselessDomains(allSubFaces, initialDomainUses);
    if (FAILED(result))
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelTopActivateEdgeAlgorithms::Execute : FilterUselessDomains failed for edge = %u and initial domain = "
          "%u\n",
          edgeTag, domainTag);
    if (SUCCEEDED(result))
    {
      result = ComputeDomains(allSubFaces, processedEdges);
      if (FAILED(result))
        VyrQelTraceServices::_Print->TraPrint(
            "VyrQelTopActivateEdgeAlgorithms::Execute : ComputeDomains failed for edge = %u and initial domain = %u\n",
            edgeTag, domainTag);
    }
    if (SUCCEEDED(result))
    {
      result = ComputeContours();
      if (FAILED(result))
        VyrQelTraceServices::_Print->TraPrint(
            "VyrQelTopActivateEdgeAlgorithms::Execute : ComputeContours failed for edge = %u and initial domain = %u\n",
            edgeTag, domainTag);
    }
    if (SUCCEEDED(result))
    {
      // Made once on either path: here ahead of the last stage, whose result is returned directly,
      // or at the end of the method when an earlier stage failed.
      _Manager->ActivateAllTessFace(0, nullptr);
      result = ComputeFinalDomainsAndContours();
      if (FAILED(result))
        VyrQelTraceServices::_Print->TraPrint(
            "VyrQelTopActivateEdgeAlgorithms::Execute : ComputeFinalDomainsAndContours failed for edge = %u and initial "
            "domain = %u\n",
            edgeTag, domainTag);
      return result;
    }
  }
  _Manager->ActivateAllTessFace(0, nullptr);
  return result;
}

// The face is looked for at the middle of the tessellated edge, abscissa 4 for a length of 8, away
// from the ends where other faces can meet. A face found is kept in the map until Reset; a null
// answer is not kept, so the next call searches again.
VyrQelTopFace* VyrQelTopActivateEdgeAlgorithms::FaceOfUse(VyrQelTopEdgeUse* use, VyrQelTopEdge* edge)
{
  void* cached = nullptr;
  if (_FaceOfEdgeUse.Lookup(use, cached) >= 0 && cached)
    return static_cast<VyrQelTopFace*>(cached);
  VyrQelTopEdgeUse* local = nullptr;
  double localAbscissa = -1.0;
  VyrQelTopFace* face = use->GetFace(0.5 * edge->GetLengthOnTess(), local, localAbscissa);
  if (face)
    _FaceOfEdgeUse.Add(use, face);
  return face;
}
