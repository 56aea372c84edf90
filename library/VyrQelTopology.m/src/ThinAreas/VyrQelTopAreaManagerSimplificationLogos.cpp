// The logo treatment of the simplification driver: the passes of the recognition of the patterns
// behind internal contours, then the locks of the contours that stay.

#include "VyrFace.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTessFace.h"
#include "VyrQelTopAreaInternalContour.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopAreaOperSimplifyInternalContours.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTraceServices.h"
#include "VyrSurface.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

namespace
{
// Upper bound on the passes when the NbMaxPasses switch supplies no other value.
constexpr int kDefaultPasses = 10;

// Does nothing unless a statistics collector exists and is active, so callers need not test for
// it. The operation names how values of the same column combine, here SUM or MAX.
void AddLogoPassStat(int column, const char* name, double value, const char* operation)
{
  VyrQelStatsTraces* stats = VyrQelTraceServices::_Stats;
  if (stats && stats->IsActive())
    stats->AddColumnAttrValue("ITERATION_LOGO", column, name, value, operation, "", 1, true);
}

// The plane test of a face from its CAD surface; a face without one answers nothing.
bool IsOnPlane(const VyrQelTopFace* face, bool& plane)
{
  // The return value tells whether the question could be answered, and plane holds the answer. On
  // false, plane is left untouched, so it must not be read as "not a plane".
  const VyrQelTessFace* tess = face ? face->GetTessFace() : nullptr;
  if (!tess || (tess->GetFlags() & static_cast<std::uint16_t>(VyrQelTessFaceFlag::NoCadFace)))
    return false;
  const VyrFace* cadFace = tess->GetFace();
  const VyrSurface* surface = cadFace ? cadFace->GetSurface() : nullptr;
  if (!surface)
    return false;
  plane = surface->IsATypeOf(kVyrPlaneType);
  return true;
}
}  // namespace

// Repeats the recognition until a pass finds nothing or the limit is reached, then locks the faces
// of the internal contours. If the passes find 5, 2 and 0 patterns, total is 7, run is 3 and
// PassMax is recorded as 2. Without the operator, or with recognition switched off, the locking is
// skipped as well.
HRESULT VyrQelTopAreaManagerSimplification::TreatLogos()
{
  VyrQelTopAreaOperSimplifyInternalContours* logos = _Operators.internalContours.get();
  if (!logos)
    return S_OK;
  static const VyrSwitch noRecognition("NotRecognizePattern");
  if (noRecognition.IsOn())
    return S_OK;
  static const VyrSwitch maxPasses("NbMaxPasses");
  const int passes = maxPasses.IntValue(kDefaultPasses);

  int total = 0, run = 0;
  int found[3] = {0, 0, 0};
  while (run < passes)
  {
    const int recognised = logos->RecognizeSmallPattern(run);
    // Only the first three passes have a column of their own; later ones count in the total alone.
    // Passes that never ran keep their zero.
    if (run < 3)
      found[run] = recognised;
    total += recognised;
    ++run;
    if (recognised == 0)
      break;
  }
  logos->WriteStats();
  if (VyrTrace* print = VyrQelTraceServices::_Print)
    print->TraPrint("Traitement des %u logos en %u passes\n", total, run);
  // Locking waits for the end of the loop, so that it applies to the contours as the last pass
  // left them.
  logos->LockFacesInternalContours();
  AddLogoPassStat(11, "1stPass", found[0], "SUM");
  AddLogoPassStat(12, "2ndPass", found[1], "SUM");
  AddLogoPassStat(13, "3rdPass", found[2], "SUM");
  AddLogoPassStat(14, "PassMax", run - 1, "MAX");
  return S_OK;
}

// Answers whether the faces met along the record's boundary are all planar, as far as their CAD
// surface is known. A null record or an empty boundary answers false.
bool VyrQelTopAreaManagerSimplification::CheckFacesBoundaryEdges(VyrQelTopAreaInternalContour* record)
{
  if (!record)
    return false;
  const VyrQelListOfTopologicalObject& boundary = record->GetListOfBoundaryEdges(0);
  if (boundary.Size() == 0)
    return false;
  VyrQelListOfTopologicalObject components(1);
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(boundary))
  {
    // The null test sits in the loop condition, so a null edge simply contributes no components.
    for (int i = 0; edge && i < edge->GetNumberOfComponents(); ++i)
    {
      VyrQelTopEdge* component = nullptr;
      VyrQelTopVertex* first = nullptr;
      VyrQelTopVertex* second = nullptr;
      int orientation = 0;
      if (SUCCEEDED(edge->GetComponentAt(i, component, first, second, orientation)) && component)
        components.Append(component);
    }
  }
  VyrQelListOfTopologicalObject faces(1);
  for (VyrQelTopEdge* component : VyrTyped<VyrQelTopEdge>(components))
  {
    // Each component is sampled at half its length, away from its ends where other faces meet: a
    // length of 8 is probed at abscissa 4. Each use of the edge gives the face on its own side.
    const double middle = 0.5 * component->GetLengthOnTess();
    VyrQelTopEdgeUseIterator uses(component, 0, nullptr);
    while (VyrQelTopEdgeUse* use = uses.Next())
    {
      VyrQelTopEdgeUse* local = nullptr;
      double localAbscissa = 0.0;
      if (VyrQelTopFace* face = use->GetFace(middle, local, localAbscissa))
        faces.Append(face);
    }
  }
  for (VyrQelTopFace* object : VyrTyped<VyrQelTopFace>(faces))
  {
    bool plane = false;
    // One face known not to be a plane is enough to refuse. A face whose surface cannot be found
    // does not count against the record, so a boundary made only of such faces is accepted.
    if (IsOnPlane(object, plane) && !plane)
      return false;
  }
  return true;
}
