/*
 * Recognises holes thin enough to count as slits and closes them by sewing their two lips together
 * from a tip. Contours and closed wires are judged on the shape factor 4*pi*area/perimeter^2,
 * together with size limits taken from the mesh specifications. Sewing is a loop: ComputeSewStep
 * chooses a code from the geometry alone, SewButtonOneStep carries it out through the modifier and
 * moves the tip, and SewInternalCrack then finds the two lips that leave the new tip. Each step
 * changes the topology in place, so the lips and the domain are looked up again after a change
 * instead of being carried over.
 */
#include "VyrQelTopInternalCracks.h"

#include "VyrMathPoint.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopContour.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace
{
constexpr double kPi = std::numbers::pi;
// The factor is 1 for a disc and about 0.785 for a square. A flat rectangle falls to 0.18 at
// roughly 15 to 1, and to 0.018 at roughly 172 to 1.
constexpr double kSlitShapeFactor = 0.18;     // at or above: round enough to be a real hole
constexpr double kThinShapeFactor = 0.018;    // above: thin, but a slit's proportions are needed too
constexpr int kMaximumSewSteps = 100;
constexpr double kTipAngle = kPi / 4.0;      // lips meeting under this angle are sewn next
constexpr double kTipAngleSampleRatio = 0.2;  // of the shorter lip, where the angle is measured
constexpr double kLensLengthTolerance = 0.05; // lips of a lens this close in length: drop the longer

// The step codes of one sewing step.
enum SewCode : short
{
  // Both ComputeSewStep and SewButtonOneStep return these values as a short. Failures are negative
  // and lie outside the enum, so a caller can test for code < 0 before comparing with a step code.
  MergeFarEnds = 0,
  CutFirst = 1,
  CutSecond = 2,
  Closed = 3,
  CollapseFirst = 4,
  CollapseSecond = 5,
  InactivateFirst = 6,
  InactivateSecond = 7,
};

VyrTrace& Print() { return *VyrQelTraceServices::_Print; }

VyrQelTopGlobalSpecifications* SpecificationsOf(const VyrQelTopologicalObject* object)
{
  VyrQelTopManager* manager = object ? object->GetTopManager() : nullptr;
  return manager ? manager->GetMeshSpecs() : nullptr;
}

// The use of edge that lies on face: its first use, or its second one.
VyrQelTopEdgeUse* UseOnFace(const VyrQelTopEdge* edge, const VyrQelTopFace* face)
{
  if (!edge || !face)
    return nullptr;
  // Two uses are examined, the first and its radial neighbour. When both lie on the face, the
  // first one is returned.
  VyrQelTopEdgeUse* first = edge->GetFirstUse();
  if (!first)
    return nullptr;
  if (first->GetFace() == face)
    return first;
  VyrQelTopEdgeUse* second = first->GetNextRadial();
  if (second && second->GetFace() == face)
    return second;
  return nullptr;
}

// The domain that the contour holding edge's use on face bounds.
VyrQelTopDomain* CrackDomain(const VyrQelTopEdge* edge, const VyrQelTopFace* face)
{
  VyrQelTopEdgeUse* use = UseOnFace(edge, face);
  VyrQelTopDomainContour* contour = use ? use->GetContour() : nullptr;
  if (!contour)
    return nullptr;
  // Child 0 of the contour is taken as its domain through an unchecked cast, so this relies on
  // that order of children.
  VyrQelTopologicalObject* owner = contour->GetChildrenAt(0);
  return owner ? static_cast<VyrQelTopDomain*>(owner) : nullptr;
}

double CurveLength(const VyrQelTessCurve* curve)
{
  // GetLength takes a point index, so the last index gives the length of the whole curve. An empty
  // curve has no last index and counts as length 0.
  const int count = curve->GetNumberOfPoints();
  return count > 0 ? curve->GetLength(count - 1) : 0.0;
}

// The end of edge away from vertex; null when vertex is at neither end.
VyrQelTopVertex* FarEnd(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  // An edge closed on vertex gives vertex itself back, since its other end is the same one.
  edge->GetCurrentVertices(start, end);
  if (start == vertex)
    return end;
  if (end == vertex)
    return start;
  return nullptr;
}

bool EndsAt(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  // The null test keeps a null vertex from matching an edge that has a null end.
  return vertex && (start == vertex || end == vertex);
}

// Merges a and b across the crack, first drawing a straight edge between them on the hole face
// when none joins them there. The merged vertex replaces vertex, and domain is looked up again.
short MergeAcross(VyrQelTopModifier* modifier, VyrQelTopFace* holeFace, VyrQelTopVertex* a, VyrQelTopVertex* b,
                  VyrQelTopEdge* edge1, VyrQelTopDomain*& domain, VyrQelTopVertex*& vertex)
{
  // The ends already coincide, as when a lens closes: nothing is modified, the tip just moves to
  // the shared vertex and domain stays valid as it is.
  if (a && a == b)
  {
    vertex = a;
    return 0;
  }
  if (!a || !b)
  {
    VYR_QEL_LOG_ERROR("\"vertexMerge1 or vertexMerge2 null\"", E_FAIL);
    return -1;
  }
  // An edge joining a and b elsewhere is not enough: it must have a use on the hole face, because
  // the merge is made across the hole.
  VyrQelListOfTopologicalObject common;
  a->GetCommonObjects(b, VyrQelTopologicalDimension::Edge, common, 2, holeFace);
  bool joined = false;
  for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(common))
    if (object && UseOnFace(object, holeFace))
      joined = true;
  if (!joined)
  {
    double xyz[6];
    // The six values hold both points end to end, a in 0 to 2 and b in 3 to 5, as the coordinates
    // of a two-point curve.
    a->GetCurrentCoor(xyz);
    b->GetCurrentCoor(xyz + 3);
    auto* curve = new VyrQelTessCurve(2, xyz, 1, nullptr);
    VyrQelTopEdge* dummy = nullptr;
    const HRESULT created = modifier->CreateEdgeOnFace(a, b, holeFace, domain, curve, nullptr, dummy);
    // The reference obtained from new is given up before the result is tested, so the failure path
    // releases it too.
    curve->Release();
    if (FAILED(created) || !dummy)
    {
      Print().TraPrint("Fail to create dummy edge for merge of vertices (%u, %u)\n", a->GetTag(), b->GetTag());
      return -1;
    }
  }
  VyrQelTopVertex* merged = nullptr;
  const HRESULT result = modifier->MergeVertex(a, b, 0, nullptr, merged);
  if (FAILED(result) || !merged)
  {
    Print().TraPrint("SewButtonOneStep : MergeVertex FAILED\n");
    return -1;
  }
  vertex = merged;
  // The merge can alter the contours of the hole, so the caller's domain is replaced by the one
  // found through edge1. That edge must still have a use on the hole face, otherwise the result is
  // -1 although vertex has already moved.
  domain = CrackDomain(edge1, holeFace);
  return domain ? 0 : -1;
}

// Merges the far ends of the two lips, far2 with far1; the shorter lip (the second when they are
// of one length) must run from the tip.
short MergeFarEndsAt(VyrQelTopModifier* modifier, VyrQelTopFace* holeFace, VyrQelTopVertex* far1,
                     VyrQelTopVertex* far2, VyrQelTopEdge* edge1, VyrQelTopEdge* edge2, VyrQelTopDomain*& domain,
                     VyrQelTopVertex*& tip)
{
  // With lips of 3 and 5 the one of 3 is checked against the tip; at equal lengths it is edge2.
  // The check does not choose what is merged: both far ends go to MergeAcross either way.
  const bool secondShorter = edge2->GetLengthOnTess() <= edge1->GetLengthOnTess();
  if (!EndsAt(secondShorter ? edge2 : edge1, tip))
  {
    VYR_QEL_LOG_ERROR("\"Vertex not found\"", E_FAIL);
    return -1;
  }
  return MergeAcross(modifier, holeFace, far2, far1, edge1, domain, tip);
}
}  // namespace

bool VyrQelTopInternalCracks::IsApplicable(VyrQelTopManager* manager)
{
  if (!manager || manager->GetSupportDimension() == 3)
    return false;
  const int activeFaces = manager->GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Face);
  if (activeFaces <= 0)
    return false;
  // Several active faces are enough for a yes, without looking at their contours.
  if (activeFaces > 1)
    return true;
  for (VyrQelTopFace* face = manager->GetFirstFace(); face; face = face->GetNext())
  {
    if (!face->IsActive())
      continue;
    int activeContours = 0;
    for (VyrQelTopologicalObject* contour = face->GetFirstContour(); contour; contour = contour->GetNext())
      if (contour->IsActive())
        ++activeContours;
    // The single active face decides by its active contours. A lone outer boundary gives 1 and
    // false; an outer boundary plus one hole gives 2 and true; a face with no active contour gives
    // 0 and also true.
    return activeContours != 1;
  }
  return false;
}

double VyrQelTopInternalCracks::ComputeMinimalGap(VyrQelTopFaceContour* contour)
{
  constexpr double kLargest = std::numeric_limits<double>::max();
  // Each edge is measured against the contour without itself and its two neighbours. Five
  // components leave two others to measure against; with fewer the largest double is returned,
  // meaning that no gap was measured.
  if (!contour || contour->GetNumberOfComponents() < 5)
    return kLargest;
  double gap = kLargest;
  const int count = contour->GetNumberOfComponents();
  for (int i = 0; i < count; ++i)
  {
    VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
    VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
    VyrQelTessCurve* curve = edge ? edge->GetCurveOnSupport() : nullptr;
    VyrQelTopEdgeUse* previous = contour->GetPrevComponentAt(i);
    VyrQelTopEdgeUse* next = contour->GetNextComponentAt(i);
    VyrQelTopEdge* previousEdge = previous ? previous->GetEdge() : nullptr;
    VyrQelTopEdge* nextEdge = next ? next->GetEdge() : nullptr;
    // An edge without a curve or without both neighbours is left out of the minimum, which can
    // therefore stay at the largest double.
    if (!curve || !previousEdge || !nextEdge)
      continue;
    double middle[3];
    int segment = 0;
    curve->GetCoorOnTess(0.5 * edge->GetLengthOnTess(), segment, middle);
    VyrQelListOfTopologicalObject excluded;
    excluded.Append(edge);
    excluded.Append(previousEdge);
    excluded.Append(nextEdge);
    VyrQelTopEdgeUse* closestUse = nullptr;
    double closest[3];
    double ratio = 0.0;
    double distance = kLargest;
    contour->ClosestPointOnContour(middle, &excluded, closestUse, closest, ratio, distance, 0);
    // Without a closest use, distance holds no measurement and must not enter the minimum.
    if (closestUse)
      gap = std::min(gap, distance);
  }
  return gap;
}

bool VyrQelTopInternalCracks::TouchesSeveralFaces(VyrQelTopFaceContour* contour)
{
  // Works in two passes, across the edges and then around the vertices. The first face met that
  // has a VyrFace becomes the reference, and any other such face ends the search with true. A slit
  // bordered by one face along all its edges can still qualify if a second face meets it at a
  // vertex.
  if (!contour || contour->GetNumberOfComponents() <= 1)
    return false;
  VyrQelTopFace* reference = nullptr;
  const int count = contour->GetNumberOfComponents();
  for (int i = 0; i < count; ++i)
  {
    VyrQelTopEdge* edge = contour->GetEdgeAt(i);
    if (!edge)
      continue;
    const double middle = 0.5 * edge->GetLengthOnTess();
    VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
    while (VyrQelTopEdgeUse* use = uses.Next())
    {
      VyrQelTopEdgeUse* local = nullptr;
      double localAbscissa = 0.0;
      VyrQelTopFace* face = use->GetFace(middle, local, localAbscissa);
      if (!face || !face->GetVyrFace())
        continue;
      if (!reference)
        reference = face;
      else if (face != reference)
        return true;
    }
  }
  // No edge led to a face with a VyrFace, so there is nothing to compare the faces around the
  // vertices with.
  if (!reference)
    return false;
  VyrQelListOfTopologicalObject vertices(1);
  for (int i = 0; i < count; ++i)
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    // On a closed contour each start is the end of the component before it, so collecting the ends
    // covers the vertices.
    if (SUCCEEDED(contour->GetCurrentVerticesAt(i, start, end)) && end)
      vertices.Append(end);
  }
  for (VyrQelTopologicalObject* vertex : vertices)
  {
    VyrQelListOfTopologicalObject faces;
    vertex->GetConnected(VyrQelTopologicalDimension::Face, faces, 0, 0);
    for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(faces))
    {
      if (face && face != reference && face->GetVyrFace())
        return true;
    }
  }
  return false;
}

bool VyrQelTopInternalCracks::IsContourInternalCrack(VyrQelTopFaceContour* contour)
{
  if (!contour || !contour->GetTopManager() || contour->GetNumberOfComponents() <= 1)
    return false;
  VyrQelTopGlobalSpecifications* specifications = SpecificationsOf(contour);
  if (!specifications)
    return false;
  const double size = specifications->GetMaxSize();
  const double perimeter = contour->GetLengthOnTess();
  double length = 0.0;
  double width = 0.0;
  double height = 0.0;
  // The negated comparison refuses a NaN perimeter as well as zero or a negative one; the
  // perimeter is squared and divided by below.
  if (!(perimeter > 0.0) || FAILED(contour->ComputeDimensions(length, width, height)))
    return false;
  height = std::max(height, 1e-12);
  const int edges = contour->GetNumberOfComponents();
  // A slit 10 long and 0.1 wide has a perimeter of 20.2, about twice its length, which is why the
  // hole test below wants a perimeter outside 1.5 to 3 lengths. With size 10, width and height
  // must also exceed 2.5 and the gap 0.1. ComputeMinimalGap stands last so that its search over
  // the contour runs once the simple comparisons have passed.
  const double quarter = 0.25 * size;

  // Thick in two directions, with a perimeter unlike a slit's and no narrow gap: a real hole.
  if (100.0 * height > width && width > quarter && height > quarter &&
      (perimeter < 1.5 * length || perimeter > 3.0 * length) && edges > 4 &&
      ComputeMinimalGap(contour) > 0.01 * size)
    return false;

  const double area = contour->ComputeFilledArea();
  // A negative area cannot be turned into a shape factor, so the contour is traced, dumped and
  // reported as no crack.
  if (area < 0.0)
  {
    Print().TraPrint("Trou %u de surface negative %e \n", contour->GetTag(), area);
    contour->Dump();
    return false;
  }
  // A slit of 100 by 1 has perimeter 202 and area 100, giving about 0.031: below 0.18, but above
  // 0.018, so the proportions are checked as well. The area limit is absolute: with size 4 it is
  // 64 and refuses this slit, with size 10 it is 400 and lets it through.
  const double factor = 4.0 * kPi * area / (perimeter * perimeter);
  if (factor >= kSlitShapeFactor || area > 4.0 * size * size)
    return false;
  if (factor > kThinShapeFactor &&
      (perimeter < 1.5 * length || perimeter > 2.5 * length || (width > quarter && height > quarter)))
    return false;
  // Thinness alone does not make a crack: a thin hole lying inside one face is kept as a hole.
  return TouchesSeveralFaces(contour);
}

bool VyrQelTopInternalCracks::IsInternalCrack(VyrQelTopWire* wire)
{
  if (!wire)
    return false;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  wire->GetCurrentVertices(start, end);
  // The wire must close on one vertex. The edge count is tested here because the specifications
  // are read from edge 0 below.
  if (!start || start != end || wire->GetNbEdge() <= 0)
    return false;
  VyrQelTopGlobalSpecifications* specifications = SpecificationsOf(wire->GetEdges().GetAt(0));
  if (!specifications)
    return false;
  const double size = specifications->GetMaxSize();
  const double length = wire->GetLength();
  const double surface = wire->ComputeHoleSurface();
  if (surface < 0.0)
  {
    Print().TraPrint("Trou de surface negative %e \n", surface);
    wire->Dump();
    return false;
  }
  // The offset band along the wire does not count as hole.
  const double reduced = std::max(0.0, surface - std::numbers::sqrt2 / 2.0 * specifications->GetOffset() * length);
  // With length 100, surface 50 and offset 0.2 the band takes about 14.1, leaving 35.9 and a
  // factor near 0.045. A wire of zero length gets factor 0 and so ends up as a crack.
  const double factor = length > 0.0 ? 4.0 * kPi * reduced / (length * length) : 0.0;
  if (factor < kSlitShapeFactor)
  {
    // Since factor * length is 4*pi*area/length, a slit of width w gives roughly 2*pi*w, so this
    // compares the opening with the mesh size. The value 0.045 over length 100 gives 4.5: a crack
    // for size 10, too large for size 4. At or below 0.018 the opening is not tested.
    if (factor > kThinShapeFactor && factor * length > size)
    {
      Print().TraPrint("VyrQelTopInternalCracks::IsInternalCrack: shape factor correct but hole too large: "
                       "surface=%f, factor=%f\n",
                       reduced, factor);
      return false;
    }
    return true;
  }
  // From here on the hole is round enough to be real. When holes are to be suppressed it is not
  // reported as a crack, however small; otherwise, with size 10, a reduced surface below 1 still
  // is.
  if (specifications->IsSuppressHoles())
    return false;
  if (reduced < 0.01 * size * size)
  {
    Print().TraPrint("VyrQelTopInternalCracks::IsInternalCrack Micro hole considered a crack of surface=%f \n",
                     reduced);
    return true;
  }
  return false;
}

// Chooses the next step without modifying anything. On success far1 and far2 hold the ends of the
// lips away from the tip, and cut is set for CutFirst and CutSecond alone. Note that far2 precedes
// far1 in the parameters: both have the same type, so a swapped call would still compile.
short VyrQelTopInternalCracks::ComputeSewStep(VyrQelTopFace* holeFace, VyrQelTopVertex* tip, VyrQelTopVertex*,
                                              VyrQelTopEdge* edge1, VyrQelTopEdge* edge2, double lengthTolerance,
                                              VyrQelTopPositionOnEdge& cut, VyrQelTopVertex*& far2,
                                              VyrQelTopVertex*& far1, int step)
{
  cut.Reset(nullptr, 0.0, nullptr);
  far1 = nullptr;
  far2 = nullptr;
  if (!holeFace || !tip || !edge1 || !edge2 || !holeFace->GetTopManager())
    return -1;
  VyrQelTessCurve* curve1 = edge1->GetCurveOnSupport();
  VyrQelTessCurve* curve2 = edge2->GetCurveOnSupport();
  if (!curve1 || !curve2)
    return -1;
  far1 = FarEnd(edge1, tip);
  if (!far1)
  {
    VYR_QEL_LOG_ERROR("\"StartVertex unknown for Edge1\"", E_FAIL);
    return -1;
  }
  far2 = FarEnd(edge2, tip);
  if (!far2)
  {
    VYR_QEL_LOG_ERROR("\"StartVertex unknown for Edge2\"", E_FAIL);
    return -1;
  }
  const double length1 = CurveLength(curve1);
  const double length2 = CurveLength(curve2);

  // The two lips close on one vertex: a lens.
  if (far1 == far2)
  {
    // Dropping a lip is offered at step 0 only. Lips of 10 and 9.8 differ by 0.2, under the limit
    // of 0.5, so the first, longer one is inactivated; equal lengths also drop the first. Other
    // lenses are closed by merging the lips.
    if (step == 0 && std::fabs(length1 - length2) < kLensLengthTolerance * std::max(length1, length2))
      return length1 < length2 ? InactivateSecond : InactivateFirst;
    return Closed;
  }

  double tipXyz[3];
  double far1Xyz[3];
  double far2Xyz[3];
  tip->GetCurrentCoor(tipXyz);
  far1->GetCurrentCoor(far1Xyz);
  far2->GetCurrentCoor(far2Xyz);
  // The three distances are kept squared, so they must be compared with t2 and not with the
  // tolerance itself.
  const double d12 = VyrMathPoint(far1Xyz).SquareDistanceTo(far2Xyz);
  const double d1 = VyrMathPoint(tipXyz).SquareDistanceTo(far1Xyz);
  const double d2 = VyrMathPoint(tipXyz).SquareDistanceTo(far2Xyz);
  const double t2 = lengthTolerance * lengthTolerance;
  // The far ends are within tolerance and nearer to each other than to the tip. With tolerance 1,
  // far ends 0.5 apart and tip distances of 3 and 4, the test reads 9 > 0.25, 16 > 0.25 and 1 >
  // 0.25.
  if (d1 > d12 && d2 > d12 && t2 > d12)
    return MergeFarEnds;
  // A lip whose far end lies within tolerance of the tip is collapsed, the nearer far end first.
  // The distance is the straight one, not the length along the curve.
  if (d1 < t2 && d1 <= d2)
    return CollapseFirst;
  if (d2 < t2 && d2 <= d1)
    return CollapseSecond;

  double projection[3];
  double a1 = 0.0;
  double a2 = 0.0;
  double distance = 0.0;
  // The projections cross over: a2 is where far1 falls on lip 2, and a1 is where far2 falls on lip
  // 1.
  curve2->ClosestPoint(far1Xyz, projection, a2, distance);
  curve1->ClosestPoint(far2Xyz, projection, a1, distance);
  // Inside means more than the tolerance from both ends, so a cut there leaves no piece shorter
  // than that. For lips of 10 and 4 with tolerance 1, far2 may fall at a1 = 4, inside 1 to 9,
  // while far1 falls at the end of lip 2, a2 = 4, outside 1 to 3: lip 1 is cut at 4.
  const bool insideFirst = lengthTolerance < a1 && a1 < length1 - lengthTolerance;
  const bool insideSecond = lengthTolerance < a2 && a2 < length2 - lengthTolerance;
  if (insideFirst)
  {
    if (insideSecond)
      return MergeFarEnds;
    cut.Reset(edge1, a1, nullptr);
    return CutFirst;
  }
  if (insideSecond)
  {
    cut.Reset(edge2, a2, nullptr);
    return CutSecond;
  }
  // The squared gap is set against the product of the lengths. Lips of 2 and 8 whose far ends are
  // 4 or more apart open too wide to be merged, so the shorter one is collapsed.
  if (d12 >= length1 * length2)
    return length2 < length1 ? CollapseSecond : CollapseFirst;
  return MergeFarEnds;
}

// Returns the step code on success, -5 when the cut fails, -7 when the final edge merge fails and
// -1 for other failures. The tip is updated for the caller, but edge1 and edge2 are local copies,
// so after a cut the caller has to look up the lips again.
short VyrQelTopInternalCracks::SewButtonOneStep(VyrQelTopModifier* modifier, VyrQelTopVertex*& tip,
                                                VyrQelTopFace* holeFace, VyrQelTopEdge* edge1, VyrQelTopEdge* edge2,
                                                int step)
{
  if (!modifier || !tip || !holeFace || !edge1 || !edge2)
    return -1;
  VyrQelTopGlobalSpecifications* specifications = SpecificationsOf(tip);
  if (!specifications)
    return -1;
  VyrQelTopDomain* domain = CrackDomain(edge1, holeFace);
  if (!domain)
    return -1;
  // Both lips must bound the same domain, since the final merge is given that single domain.
  if (CrackDomain(edge2, holeFace) != domain)
  {
    VYR_QEL_LOG_ERROR("\"invalid Domain\"", E_FAIL);
    return -1;
  }

  VyrQelTopPositionOnEdge cut;
  VyrQelTopVertex* far1 = nullptr;
  VyrQelTopVertex* far2 = nullptr;
  const double tolerance = specifications->GetGroupingSize();
  short code = ComputeSewStep(holeFace, tip, tip, edge1, edge2, tolerance, cut, far2, far1, step);

  switch (code)
  {
  case CutFirst:
  case CutSecond:
  {
    VyrQelTopVertex* cutVertex = nullptr;
    VyrQelTopEdge* first = nullptr;
    VyrQelTopEdge* second = nullptr;
    int kind = 0;
    const std::int16_t result = modifier->CutEdgeOrBetter(&cut, tolerance, cutVertex, first, second, kind);
    if (result != 0)
    {
      Print().TraPrint("SewButtonOneStep  : CutEdge : %d vertexCut %u \n", result,
                       cutVertex ? cutVertex->GetTag() : 0u);
      return -5;
    }
    if (!first || !second)
    {
      VYR_QEL_LOG_ERROR("\"edgeCut1 null\"", E_FAIL);
      return -1;
    }
    // Just the piece that touches the tip is sewn now; the rest of the cut lip is left for later
    // steps.
    VyrQelTopEdge* adjacent = EndsAt(first, tip) ? first : second;
    if (code == CutFirst)
    {
      edge1 = adjacent;
      // The vertex from lip 2 is passed first and the one from lip 1 second, here, in the other
      // branch and in MergeFarEndsAt. The domain is looked up through edge1, so edge1 must already
      // be the piece next to the tip.
      if (MergeAcross(modifier, holeFace, far2, cutVertex, edge1, domain, tip) < 0)
        return -1;
    }
    else
    {
      edge2 = adjacent;
      if (MergeAcross(modifier, holeFace, cutVertex, far1, edge1, domain, tip) < 0)
        return -1;
    }
    break;
  }
  case CollapseFirst:
  case CollapseSecond:
  {
    VyrQelTopVertex* collapsed = nullptr;
    if (FAILED(modifier->CollapseEdge(code == CollapseFirst ? edge1 : edge2, collapsed, 0)))
    {
      Print().TraPrint("SewButtonOneStep : CollapseEdge KO \n");
      return -1;
    }
    // A collapse removes one lip, so there is no pair of edges to merge and the step ends here.
    // The caller tests the new tip for null.
    tip = collapsed;
    return code;
  }
  case InactivateFirst:
  case InactivateSecond:
  {
    VyrQelTopDomain* remaining = nullptr;
    // With one side of the lens gone nothing remains to sew, so success is reported as Closed,
    // which stops the loop.
    if (SUCCEEDED(modifier->InactivateEdge(code == InactivateFirst ? edge1 : edge2, remaining, 1, 1, nullptr)))
      return Closed;
    // The lip may not go: the far ends are merged as a merging step merges them, and the step keeps
    // its code, so that the two lips are merged by a later step, not by this one.
    if (MergeFarEndsAt(modifier, holeFace, far1, far2, edge1, edge2, domain, tip) < 0)
      return -1;
    return code;
  }
  case MergeFarEnds:
  case Closed:
    if (MergeFarEndsAt(modifier, holeFace, far1, far2, edge1, edge2, domain, tip) < 0)
      return -1;
    break;
  default: return code;
  }

  VyrQelTopEdge* merged = nullptr;
  // The two lips now run between the same vertices and become one edge. This needs the domain
  // refreshed by MergeAcross, so it has to follow the vertex merge.
  if (FAILED(modifier->MergeEdge(edge1, edge2, 0, domain, merged)))
  {
    Print().TraPrint("SewButtonOneStep : MergeEdge KO\n");
    code = -7;
  }
  return code;
}

HRESULT VyrQelTopInternalCracks::SewInternalCrack(VyrQelTopModifier* modifier, VyrQelTopFace* holeFace)
{
  VyrQelTopFaceContour* crack = holeFace ? holeFace->GetFirstContour() : nullptr;
  if (!modifier || !crack)
    return VYR_FAIL("no modifier, or the hole face has no contour");
  Print().TraPrint("\n\n*** Start to Sew internal crack in hole: %u\n", crack->GetTag());

  VyrQelTopVertex* tip = nullptr;
  VyrQelTopEdgeUse* use1 = nullptr;
  VyrQelTopEdgeUse* use2 = nullptr;
  // A negative angle means that no tip was found. The tip goes in as null so that the search
  // covers the whole contour.
  if (crack->FindMinAngle(tip, use1, use2) < 0.0 || !tip || !use1 || !use2)
  {
    Print().TraPrint("VyrQelTopGenericFace::SewInternalCrack : face %u Impossible de trouver le startVertex\n",
                     holeFace->GetTag());
    return VYR_FAIL("the crack's tip could not be found");
  }
  VyrQelTopEdge* edge1 = use1->GetEdge();
  VyrQelTopEdge* edge2 = use2->GetEdge();
  tip->SetModified(1);

  int steps = 0;
  for (int step = 0; step < kMaximumSewSteps; ++step)
  {
    // The step may consume edge1 and edge2, so neither is used again until it has been assigned
    // from the new tip.
    const short code = SewButtonOneStep(modifier, tip, holeFace, edge1, edge2, step);
    if (code < 0)
    {
      Print().TraPrint("SewInternalCrack : SewOneStep failed with return code %d\n", code);
      return VYR_FAIL("a sewing step failed");
    }
    if (code == Closed)
    {
      ++steps;
      break;
    }

    // The two lips that leave the new tip on the hole face.
    VyrQelTopEdge* lips[2] = {nullptr, nullptr};
    VyrQelTopDomainContour* contours[2] = {nullptr, nullptr};
    int found = 0;
    bool failed = !tip;
    if (!tip)
      VYR_QEL_LOG_ERROR("\"Invalid vertex\"", E_FAIL);
    else
    {
      VyrQelListOfTopologicalObject edges;
      tip->GetConnected(VyrQelTopologicalDimension::Edge, edges, 3, 0);
      for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
      {
        VyrQelTopEdgeUse* onFace = UseOnFace(edge, holeFace);
        // The first two edges with a use on the hole face are kept as lips and further ones are
        // passed over.
        if (!onFace || found == 2)
          continue;
        lips[found] = edge;
        contours[found] = onFace->GetContour();
        ++found;
      }
      // Nothing of the crack is left at the tip: it is closed. Only the steps the sewing went on from count.
      if (found == 0)
        break;
      // A single lip, or two lips on different contours, cannot be sewn together.
      if (found == 1 || !contours[0] || contours[0] != contours[1])
      {
        Print().TraPrint(">>>>>>nbCon=%d, tagdomCont=%u\n", found, contours[0] ? contours[0]->GetTag() : 0u);
        VYR_QEL_LOG_ERROR("\"Invalid topology\"", E_FAIL);
        failed = true;
      }
      else if (!lips[0] || !lips[1])
      {
        VYR_QEL_LOG_ERROR("\"Invalid topology\"", E_FAIL);
        failed = true;
      }
    }

    if (!failed)
    {
      edge1 = lips[0];
      edge2 = lips[1];
      const double shorter = std::min(edge1->GetLengthOnTess(), edge2->GetLengthOnTess());
      // For lips of 5 and 10 the angle is measured 1 away from the tip. Under 45 degrees the
      // sewing goes on from here; otherwise it jumps to another tip.
      const double angle = tip->GetAngle(edge1, edge2, kTipAngleSampleRatio * shorter, 0, 1, 0);
      if (angle < 0.0)
      {
        VYR_QEL_LOG_ERROR("\"Invalid angle between edges\"", E_FAIL);
        failed = true;
      }
      else if (angle >= kTipAngle)
      {
        // The lips open too wide here: go on from the sharpest tip left (a tip given to the
        // search would ask for the angle at that tip alone).
        tip = nullptr;
        if (contours[0]->FindMinAngle(tip, use1, use2) < 0.0 || !tip || !use1 || !use2)
        {
          VYR_QEL_LOG_ERROR("\"Invalid topology\"", E_FAIL);
          failed = true;
        }
        else
        {
          edge1 = use1->GetEdge();
          edge2 = use2->GetEdge();
        }
      }
    }

    // Leaving here keeps what was sewn so far: the contour is marked as modified and S_OK is
    // returned, whereas a negative step code returns a failure.
    if (failed)
    {
      Print().TraPrint("Fail to Sew internal domaine contour : %u\n", contours[0] ? contours[0]->GetTag() : 0u);
      VYR_QEL_LOG_ERROR("\"Sewing failed\"", E_FAIL);
      break;
    }
    ++steps;
  }

  Print().TraPrint("*** End to Sew internal crack in hole : %u (%d/%d)\n", crack->GetTag(), steps,
                   kMaximumSewSteps);
  crack->SetModified();
  return S_OK;
}
