/*
 * Finds the islands of a surface mesh: inner contours of a face that have other faces attached to
 * them, and records each one found as a feature. ComputeInternalContours walks the faces, builds a
 * one-face skin to tell the outer contour from the inner ones, and hands the edges of an inner
 * contour to a work feature, whose ComputeSummit does the search. When that search finds
 * something, the data goes into a new internal contour feature. Both features come from the
 * feature manager, and the work feature has to be filled before it is copied.
 */
#include "VyrQelTopFeatureInternalContour.h"

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTimer.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopFeatureAlgorithms.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopFeatureWork.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

VYR_QEL_TOP_FEATURE_CLASS(VyrQelTopFeatureInternalContour, VyrQelTopFeatureTypeInternalContour);

namespace
{
constexpr int kSolid = 3;
constexpr int kMaxRings = 10;
constexpr int kScratchDivisor = 10;  // the scratch list is sized for a tenth of the faces
constexpr std::uint32_t kMadeForContour = 0x4;  // context bit of the work features made here
constexpr std::uint32_t kGaveContour = 0x8;     // type bit of those that gave an island
constexpr int kActive = static_cast<int>(VyrQelTopStatus::Active);
constexpr int kFilletFace = static_cast<int>(VyrQelTopFaceStatus::CreatedFromHole);
constexpr int kHoleFace = static_cast<int>(VyrQelTopFaceStatus::CreatedInHole);
constexpr int kFree = static_cast<int>(VyrQelTopEdgeStatus::Free);
constexpr int kInHole = static_cast<int>(VyrQelTopEdgeStatus::InHole);

bool Has(const VyrQelTopologicalObject* object, int flag) { return object->IsFlagged(flag) > 0; }

// The edges of a face contour, in order; E_FAIL for a missing one.
HRESULT ContourEdges(const VyrQelTopFaceContour* contour, VyrQelListOfTopologicalObject& edges)
{
  // Emptied first, so that a list used again holds the edges of this contour alone.
  edges.RemoveAll();
  for (int index = 0; index < contour->GetNumberOfComponents(); ++index)
  {
    VyrQelTopEdge* edge = contour->GetEdgeAt(index);
    if (!edge)
      return VYR_FAIL("a contour of the face has lost an edge");
    edges.Append(edge);
  }
  return S_OK;
}
}  // namespace

VyrQelTopFeatureInternalContour::VyrQelTopFeatureInternalContour(VyrQelTopFeatureManager* manager,
                                                                 VyrQelTopFeature* head, std::uint32_t key)
    : VyrQelTopFeature(manager, head, key)
{
}

VyrQelTopFeatureInternalContour::~VyrQelTopFeatureInternalContour() { Remove(); }

void VyrQelTopFeatureInternalContour::Dump() const
{
  VyrQelTraceServices::_Print->TraPrint(" \n******* Dump InternalContour = %u  ***********\n", GetTag());
  VyrQelTopFeature::Dump();
  VyrQelTraceServices::_Print->TraPrint(" ****** Fin Dump InternalContour  ********\n");
}

// Accepts any feature that exists; a null one gives E_FAIL and leaves valid false. The caller
// below tests valid and not the return code, so the two have to agree.
HRESULT VyrQelTopFeatureInternalContour::CheckInternalContourValidity(VyrQelTopFeature* feature, bool& valid)
{
  valid = false;
  if (!feature)
    return E_FAIL;
  valid = true;
  return S_OK;
}

HRESULT VyrQelTopFeatureAlgorithms::ComputeInternalContours()
{
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  if (!manager)
    return VYR_FAIL("there is no topology manager");
  // A solid, or a mesh without external contour, has nothing to search. S_FALSE tells this apart
  // from a search that ran, yet still counts as success for SUCCEEDED.
  if (manager->GetSupportDimension() == kSolid || manager->GetNumberOfExternalContours() < 1)
    return S_FALSE;

  const double start = VyrQelTimer(1);
  VyrQelListOfTopologicalObject scratch;
  // The added one keeps the size above zero on a small mesh: 7 faces give 1, 250 faces give 26.
  scratch.SetSize(manager->GetNumberOfFace() / kScratchDivisor + 1, -1);

  for (VyrQelTopFace* face = manager->GetFirstFace(); face; face = face->GetNext())
  {
    if (!Has(face, kActive) || Has(face, kFilletFace) || Has(face, kHoleFace))
      continue;
    VyrQelTopFaceContour* first = face->GetFirstContour();
    if (!first)
      return VYR_FAIL("a face has no contour");
    // With a single contour the face has an outline but no inner contour.
    if (!first->GetNext())
      continue;

    // The skin holds this face alone, so its external contour is the outline of the face, which
    // the loop below compares edges with.
    VyrQelTopSkin ring(algorithms, 1);
    ring.AddFace(face);
    const VyrQelTopWire* outer = ring.GetExternalContour();
    if (!outer)
      return VYR_FAIL("a face with several contours has no external contour");

    // The outline is not assumed to be the first contour. The walk goes over it as well, and the
    // IsIn test drops it.
    for (VyrQelTopFaceContour* contour = first; contour;
         contour = static_cast<VyrQelTopFaceContour*>(contour->GetNext()))
    {
      VyrQelListOfTopologicalObject edges(1);
      VYR_TRY(ContourEdges(contour, edges));
      // One edge that is free, in a hole or on the outline rules out the whole contour. An empty
      // contour would leave the flag true, hence the size test after the loop.
      bool attached = true;
      for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
        if (Has(edge, kFree) || Has(edge, kInHole) || outer->IsIn(edge) >= 0)
          attached = false;
      if (!attached || edges.Size() == 0)
        continue;

      VyrQelTopFeature* created = _Manager->CreateFeature(VyrQelTopFeatureTypeWork);
      if (!created)
        return E_OUTOFMEMORY;
      auto* work = static_cast<VyrQelTopFeatureWork*>(created);
      work->AddContext(kMadeForContour);
      unsigned char found = 0;
      // A failed search gives up this contour alone; the walk goes on with the next one.
      if (FAILED(work->ComputeSummit(&ring, &edges, &scratch, found, kMaxRings)))
        continue;
      if (!found)
      {
        // created and work point to the same object, so neither may be used after this call.
        _Manager->DeleteFeature(created);
        continue;
      }
      bool valid = false;
      VyrQelTopFeatureInternalContour::CheckInternalContourValidity(work, valid);
      if (!valid)
        continue;
      VyrQelTopFeature* island = _Manager->CreateFeature(VyrQelTopFeatureTypeInternalContour);
      if (!island)
        return E_OUTOFMEMORY;
      // The island takes over the result of the work feature and then drops its base skin. The
      // type bit is set on the work feature last, once the island exists.
      island->CopyData(work);
      island->RemoveBaseSkin();
      work->AddType(kGaveContour);
    }
  }
  VyrQelTraceServices::_Print->TraPrint("Time for internal contour recognition: %.3f (ms)\n", VyrQelTimer(1) - start);
  return S_OK;
}
