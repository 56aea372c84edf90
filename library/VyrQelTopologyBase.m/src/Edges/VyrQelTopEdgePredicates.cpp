// The edge's predicates, display code and reports.
#include "VyrQelTopEdge.h"

#include "VyrMathPoint.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopOutsideLinks.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
// GetColorAttributes puts this bit above the low sixteen, so the colour code under it keeps its
// value: code 3 with the bit is 0x10003, and masking with kCodeMask in IsFiltered gives 3 back.
constexpr std::uint64_t kNotActiveSourceBit = 0x10000;
constexpr std::uint64_t kCodeMask = 0xffff;

// Accepts a null use and a use without a contour, and answers null for both, so callers can chain
// it along the radial list and test only the result.
VyrQelTopDomain* DomainOf(const VyrQelTopEdgeUse* use)
{
  return use && use->GetContour() ? use->GetContour()->GetDomain() : nullptr;
}

// Whether one of the domains of the uses' contours is visualised; always with fewer than two domains.
bool SeenInADomain(const VyrQelTopEdge& edge)
{
  // The manager is used without a test here, so callers must have checked it first. IsToVisualize
  // and IsFiltered both leave early when it is null.
  const VyrQelTopManager* manager = edge.GetTopManager();
  if (manager->GetNumberOfDomain() < 2)
    return true;
  // Follows the radial chain and stops at the first visualised domain; a use without a contour has
  // no domain and does not count.
  for (const VyrQelTopEdgeUse* use = edge.GetFirstUse(); use; use = use->GetNextRadial())
    if (const VyrQelTopDomain* domain = DomainOf(use); domain && domain->HasStatus(VyrQelTopDomainStatus::Visualized))
      return true;
  return false;
}
}  // namespace

// The answers are tried in a fixed order: the edge's own Frozen status, then the base class when
// the edge has a partition, then the domains on either side. An edge without a manager is not
// frozen.
unsigned char VyrQelTopEdge::IsFrozen() const
{
  const VyrQelTopManager* manager = GetTopManager();
  if (!manager)
    return 0;
  // The Frozen status counts only while a simplification runs; outside of it the flag is ignored
  // and the later tests decide.
  if (manager->IsSimplificationRunning() && HasStatus(VyrQelTopStatus::Frozen))
    return 1;
  // An edge with a partition of its own takes the base class's answer as final, so its domains are
  // not consulted.
  if (GetStudioPartition())
    return VyrQelTopologicalObject::IsFrozen();
  const VyrQelTopEdgeUse* first = _FirstUse;
  if (const VyrQelTopDomain* domain = DomainOf(first); domain && domain->IsFrozen())
    return 1;
  // Only the first two uses are looked at, and the second only for an active edge. An inactive
  // edge beside an unfrozen first domain is therefore not frozen, whatever its second domain says.
  const VyrQelTopEdgeUse* second = first ? first->GetNextRadial() : nullptr;
  if (IsActive() && second)
    if (const VyrQelTopDomain* domain = DomainOf(second))
      return domain->IsFrozen();
  return 0;
}

unsigned char VyrQelTopEdge::IsToVisualize() const
{
  // The manager test has to stay in front, because SeenInADomain dereferences the manager. An edge
  // without a curve on the support is not shown either.
  if (!GetTopManager() || HasStatus(VyrQelTopStatus::Removed) || HasStatus(VyrQelTopEdgeStatus::NotVisualized) ||
      !_CurveOnSupport || !IsExternal())
    return 0;
  return SeenInADomain(*this) ? 1 : 0;
}

// Returns a colour code in the low sixteen bits, plus kNotActiveSourceBit where it applies.
// IsFiltered switches on the code, so a new or changed value here needs its case checked there
// too.
std::uint64_t VyrQelTopEdge::GetColorAttributes() const
{
  const VyrQelTopManager* manager = GetTopManager();
  if (!manager || !IsExternal())
    return 0;
  const short degree = GetDegree(0);
  std::uint64_t code = 0;
  VyrQelTopMeshability* meshability = manager->GetMeshabilityMgr();
  const bool sourceFlag = VyrQelTopOutside::SourceFlag(meshability);
  // The source test runs only with the source flag on. With the flag off activeSource is false,
  // yet the bit is not added at the end because that step tests the flag as well.
  const bool activeSource = sourceFlag && VyrQelTopOutside::IsActiveSourceEdge(meshability, this);
  // Before the topology is computed only edges of degree 2 and above get a code. Degrees 0 and 1
  // keep code 0, which IsFiltered hides.
  if (manager->GetStep() < VyrQelStepTopologyComputed)
  {
    if (degree == 2)
      code = IsConstraint() ? 4 : (IsUnconstraint() ? 6 : 11);
    else if (degree >= 3)
      code = 1;
  }
  else if (degree == 0)
    code = manager->GetFirstFace() ? 0 : 4;
  else if (degree == 1)
    code = IsInCrackToVisualize() ? 8 : 3;
  else if (degree == 2)
    code = HasStatus(VyrQelTopEdgeStatus::ColorCode) ? 1 : (IsActive() ? 4 : 6);
  else if (!meshability)
    code = 1;
  else if (VyrQelTopOutside::BoundsIncompatibleInterface(meshability, this))
    code = 9;
  else
    code = activeSource ? 1 : 2;
  // An edge of degree 3 in the last branch, with the flag on and not an active source, gets code 2
  // and returns 0x10002.
  if (sourceFlag && !activeSource)
    code |= kNotActiveSourceBit;
  return code;
}

// Answers 1 for an edge to hide. The colour code picks which filter bit must be set, then the
// domains have the last word. Codes without a case, such as 2, 8, 9 and 11, pass the filter and
// depend on the domains alone.
unsigned char VyrQelTopEdge::IsFiltered() const
{
  const VyrQelTopManager* manager = GetTopManager();
  if (!manager)
    return 1;
  // The source bit has to be masked off before the switch; with it, 0x10003 would miss case 3 and
  // slip past the filter.
  const std::uint64_t code = GetColorAttributes() & kCodeMask;
  const std::uint32_t filter = manager->GetVisuFilter().word;
  const auto has = [filter](std::uint32_t bit) { return (filter & bit) != 0; };
  switch (code)
  {
  case 0: return 1;
  case 1:
    if (!has(0x80))
      return 1;
    break;
  case 3:
    if (!has(0x1))
      return 1;
    break;
  case 4:
    // Bit 0x20 alone shows the edge wherever it lies; bit 0x8 is a second way in, for edges in a
    // cleaned hole only.
    if (!has(0x20) && !(IsInCleanedHole() && has(0x8)))
      return 1;
    break;
  case 6:
    // Unlike code 4, the two bits exclude each other here. With a filter of 0x40 alone, an edge
    // outside a cleaned hole is shown and one inside it is hidden.
    if (IsInCleanedHole() ? !has(0x8) : !has(0x40))
      return 1;
    break;
  default: break;
  }
  // Passing the filter is not enough: with two or more domains, an edge that touches no visualised
  // one is still hidden.
  return SeenInADomain(*this) ? 0 : 1;
}

// Looks for a face to sew on the tessellation support among the faces of the edge's uses. Only a
// free edge qualifies, and the answer is 0 when the specifications sew all button holes.
unsigned char VyrQelTopEdge::IsInCrack() const
{
  const VyrQelTopManager* manager = GetTopManager();
  if (!manager || !IsFree() || (manager->GetMeshSpecs() && manager->GetMeshSpecs()->IsSewAllButtonHoles() == 1))
    return 0;
  // The iterator takes a non-const edge, hence the cast in this const method.
  VyrQelTopEdgeUseIterator uses(const_cast<VyrQelTopEdge*>(this), 1, nullptr);
  while (VyrQelTopEdgeUse* use = uses.Next())
  {
    VyrQelTopEdgeUse* local = nullptr;
    double localAbscissa = 0.0;
    // The face is taken at abscissa 0, the start of the use. The local use and its abscissa are
    // outputs the call requires and are not read.
    const VyrQelTopFace* face = use->GetFace(0.0, local, localAbscissa);
    if (face && face->HasStatus(VyrQelTopFaceStatus::ToSewOnTessSupport))
      return 1;
  }
  return 0;
}

// The variant used for the colour of edges of degree 1. Unlike IsInCrack it does not ask for a
// free edge, and it goes through the connected faces, where it wants an inactive face made from a
// hole and marked for sewing.
unsigned char VyrQelTopEdge::IsInCrackToVisualize() const
{
  const VyrQelTopManager* manager = GetTopManager();
  if (!manager || (manager->GetMeshSpecs() && manager->GetMeshSpecs()->IsSewAllButtonHoles() == 1))
    return 0;
  const auto faces = VyrQelTopLists::Make(false);
  GetConnected(VyrQelTopologicalDimension::Face, *faces, 0, 0);
  for (int i = 0; i < VyrQelTopLists::Count(faces.get()); ++i)
  {
    const VyrQelTopologicalObject* face = VyrQelTopLists::At(*faces, i);
    if (face && !face->IsActive() && face->HasStatus(VyrQelTopFaceStatus::CreatedFromHole) &&
        face->HasStatus(VyrQelTopFaceStatus::ToSewOnTessSupport))
      return 1;
  }
  return 0;
}

// The first active connected face that was created from a hole decides the answer; the faces after
// it are not examined, so the order in which GetConnected lists them matters when there are
// several.
unsigned char VyrQelTopEdge::IsInCleanedHole() const
{
  const VyrQelTopManager* manager = GetTopManager();
  if (!manager)
    return 0;
  const auto faces = VyrQelTopLists::Make(false);
  GetConnected(VyrQelTopologicalDimension::Face, *faces, 0, 0);
  for (int i = 0; i < VyrQelTopLists::Count(faces.get()); ++i)
  {
    const VyrQelTopologicalObject* face = VyrQelTopLists::At(*faces, i);
    if (!face || !face->IsActive() || !face->HasStatus(VyrQelTopFaceStatus::CreatedFromHole))
      continue;
    if (!face->HasStatus(VyrQelTopFaceStatus::ToSewOnTessSupport))
      return 1;
    const bool sewAll = manager->GetMeshSpecs() && manager->GetMeshSpecs()->IsSewAllButtonHoles() == 1;
    // A face marked for sewing counts as a cleaned hole only if it is not collapsed and the
    // specifications do not sew all button holes.
    return !face->HasStatus(VyrQelTopFaceStatus::Collapsed) && !sewAll ? 1 : 0;
  }
  return 0;
}

// Returns the first contour of the hole face shared by the edge's components, or null. Strict
// mode, asked for with exactly 1, also wants an active, external, free edge and leaves active
// faces out of the search.
VyrQelTopFaceContour* VyrQelTopEdge::IsInHoleContour(unsigned char strict) const
{
  if (strict == 1 && (!IsActive() || !IsExternal() || !IsFree()))
    return nullptr;
  // Every component must lie on one and the same face that fills a hole.
  VyrQelTopFace* hole = nullptr;
  for (int i = 0; i < GetNumberOfComponents(); ++i)
  {
    VyrQelTopEdge* component = nullptr;
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* second = nullptr;
    int orientation = 0;
    if (FAILED(GetComponentAt(i, component, first, second, orientation)) || !component)
      return nullptr;
    // The face is looked up at the middle of the component, measured on its tessellation, so that
    // the position belongs to this component and not to a neighbour at its ends.
    const double middle = 0.5 * component->GetLengthOnTess();
    bool counted = false;
    for (VyrQelTopEdgeUse* use = component->GetFirstUse(); use; use = use->GetNextRadial())
    {
      VyrQelTopEdgeUse* local = nullptr;
      double localAbscissa = 0.0;
      VyrQelTopFace* face = use->GetFace(middle, local, localAbscissa);
      // Faces that do not qualify are passed over rather than refused, so an ordinary face on the
      // other side of the edge does no harm.
      if (!face || !face->HasStatus(VyrQelTopFaceStatus::CreatedFromHole) ||
          face->HasStatus(VyrQelTopFaceStatus::Collapsed) || (strict == 1 && face->IsActive()))
        continue;
      // Two different hole faces make the answer ambiguous, so the search gives up, even when both
      // lie around the same component.
      if (hole && face != hole)
        return nullptr;
      hole = face;
      counted = true;
    }
    // One component without a hole face is enough to refuse the whole edge.
    if (!counted)
      return nullptr;
  }
  // An edge with no components leaves the loop with no hole and ends here with null.
  VyrQelTopFaceContour* contour = hole ? hole->GetFirstContour() : nullptr;
  if (!contour || contour->HasStatus(VyrQelTopFaceContourStatus::EdgeAR))
    return nullptr;
  return contour;
}

VyrQelTopFaceContour* VyrQelTopEdge::GetHoleContourContaining() const
{
  VyrQelTopManager* manager = GetTopManager();
  if (!manager)
    return nullptr;
  // The last argument follows the manager's step: 0 before the topology is computed, 1 from then
  // on.
  return manager->GetHoleContourContaining(this, manager->GetStep() < VyrQelStepTopologyComputed ? 0 : 1);
}

int VyrQelTopEdge::IsActivable()
{
  return IsFlagged(VyrQelTopEdgeStatus::Free | VyrQelTopEdgeStatus::TangencyCut | VyrQelTopEdgeStatus::CurvatureCut);
}

// Returns the contour when the edge has a single use, or when its first two uses lie on the same
// contour, as on a seam. Uses beyond the second are not compared.
VyrQelTopDomainContour* VyrQelTopEdge::IsMonoContour() const
{
  if (!_FirstUse || !_FirstUse->GetContour())
    return nullptr;
  const VyrQelTopEdgeUse* second = _FirstUse->GetNextRadial();
  return !second || second->GetContour() == _FirstUse->GetContour() ? _FirstUse->GetContour() : nullptr;
}

// Tells two ways of lying in one domain apart: 1 for an edge of degree 1, 2 for an edge whose uses
// share a domain. It returns 0 when the domains differ or there is no use.
short VyrQelTopEdge::IsMonoDomain() const
{
  if (GetDegree(0) == 1)
    return 1;
  if (!_FirstUse)
    return 0;
  const VyrQelTopDomain* first = DomainOf(_FirstUse);
  // Uses without a contour are skipped and so do not break the agreement.
  for (const VyrQelTopEdgeUse* use = _FirstUse; use; use = use->GetNextRadial())
    if (use->GetContour() && DomainOf(use) != first)
      return 0;
  return 2;
}

// Adds the partitions of the active domains around the edge to the caller's list, which is not
// emptied first.
void VyrQelTopEdge::StoreDomainPartitionsInSource(VyrQelStListOfPartitions& partitions)
{
  for (const VyrQelTopEdgeUse* use = _FirstUse; use; use = use->GetNextRadial())
  {
    const VyrQelTopDomain* domain = DomainOf(use);
    if (!domain || !domain->IsActive())
      continue;
    VyrQelTopManager* manager = domain->GetTopManager();
    VyrIQelStPartition* partition = manager ? manager->GetPartitionFromTag(domain->GetTag()) : nullptr;
    if (!partition)
    {
      // All or nothing: one active domain without a partition empties the list, including what the
      // caller had put in it, so an empty list is the sign that the answer is incomplete.
      VyrQelTopOutside::Clear(partitions);
      return;
    }
    VyrQelTopOutside::Add(partitions, partition);
  }
  // An edge used twice by the same domain has added its partition twice, so duplicates are dropped
  // at the end.
  VyrQelTopOutside::RemoveDuplicates(partitions);
}

void VyrQelTopEdge::DumpStatus() const
{
  VyrTrace& print = *VyrQelTraceServices::_Print;
  const short degree = GetDegree(0);
  print.TraPrint("\nEdge status:\n");
  print.TraPrint(IsActive() ? "Active, " : "Inactive, ");
  print.TraPrint(IsExternal() ? "External, " : "Not External, ");
  print.TraPrint(IsConstraint() ? "Constraint, " : (IsUnconstraint() ? "Unconstraint, " : "Not Constraint/Unconstraint, "));
  print.TraPrint(IsExplicit() ? "IsExplicit, " : "Not IsExplicit, ");
  if (HasStatus(VyrQelTopStatus::Modified))
    print.TraPrint("Modified, ");
  if (IsGuiding())
    print.TraPrint("IsGuiding, ");
  if (IsInWire())
    print.TraPrint("InWire, ");
  // Degree is tested first, so an edge with three or more uses prints as non manifold whatever
  // IsDouble or IsFree say; an edge that fits none of the three prints nothing.
  print.TraPrint(degree >= 3 ? "Non manifold, " : (IsDouble() ? "Double, " : (IsFree() ? "Free, " : "")));
  if (IsCollapsed())
    print.TraPrint("Collapsed, ");
  if (IsLoop())
    print.TraPrint("Loop, ");
  VyrIQelStSpec* spec = nullptr;
  // Only the returned type matters here; the specification pointer is there to receive the output.
  if (HasASpec(spec, 0) != VyrQelSpecOfType::None)
    print.TraPrint("UserMesh, ");
  if (HasStatus(VyrQelTopEdgeStatus::CurvatureCut))
    print.TraPrint("CurvatureCut, ");
  if (HasStatus(VyrQelTopEdgeStatus::TangencyCut))
    print.TraPrint("TangencyCut, ");
  print.TraPrint("Number of connex component: %d\n", static_cast<int>(_ConnexComponent));
  if (HasStatus(VyrQelTopStatus::TemporarilyLocked))
    print.TraPrint("Temporay Locked, ");
  if (HasStatus(VyrQelTopStatus::PermanentlyLocked))
    print.TraPrint("Permanent Locked, ");
  if (IsMerged())
    print.TraPrint("has a child \n");
  VyrIQelStPartition* partition = GetStudioPartition();
  print.TraPrint(!partition ? "Without partition\n"
                            : (VyrQelTopOutside::MeshState(partition) == 1 ? "With partition empty\n"
                                                                           : "With partition meshed\n"));
  print.TraPrint("Edge MonoDomain : %i\n", static_cast<int>(IsMonoDomain()));
  // The contour printed comes from the loose test. The letter tells whether the strict test finds
  // one too: S if it does, N if not.
  if (const VyrQelTopFaceContour* hole = IsInHoleContour(0))
    print.TraPrint("Edge in Hole (%c) tag:%u of %d Components\n", IsInHoleContour(1) ? 'S' : 'N', hole->GetTag(),
                   hole->GetNumberOfComponents());
  else if (IsFree())
    print.TraPrint("Edge free: in internal or external Hole \n");
  // This prints the stored flag, next to the hole just computed above, so that a disagreement
  // between the two shows in the trace.
  print.TraPrint(HasStatus(VyrQelTopEdgeStatus::InHole) ? "*** Edge flagged is in Hole\n"
                                                        : "*** Edge not flagged is in hole\n");
}

void VyrQelTopEdge::Dump() const
{
  VyrTrace& print = *VyrQelTraceServices::_Print;
  VyrQelTopologicalObject::Dump();
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  // A null object prints as tag 0, and stateOf gives it I, so a missing vertex reads 0(I) and the
  // report goes on.
  const auto tagOf = [](const VyrQelTopologicalObject* object) { return object ? object->GetTag() : 0u; };
  const auto stateOf = [](const VyrQelTopologicalObject* object) { return object && object->IsActive() ? 'A' : 'I'; };
  // The same two pointers are filled twice: first with the native vertices, then with the current
  // ones, which differ once a vertex has been merged. The first line must be printed before the
  // second call overwrites them.
  GetVertices(start, end);
  print.TraPrint("Edge vertices: native= %u(%c) %u(%c) \n", tagOf(start), stateOf(start), tagOf(end), stateOf(end));
  GetCurrentVertices(start, end);
  print.TraPrint(" current= %u(%c) %u(%c) \n", tagOf(start), stateOf(start), tagOf(end), stateOf(end));
  print.TraPrint("Degree : %d\n", static_cast<int>(GetDegree(0)));
  if (_CurveOnSupport)
    print.TraPrint("CurveOnSupport %p : %d nodes, length %f\n", static_cast<const void*>(_CurveOnSupport),
                   _CurveOnSupport->GetNumberOfPoints(), GetLengthOnTess());
  else
    print.TraPrint("without CurveOnSupport !!!!!!!\n");
  for (const VyrQelTopEdgeUse* use = _FirstUse; use; use = use->GetNextRadial())
    print.TraPrint("EdgeUse %c contour %u domain %u\n", use->IsPositive() ? '+' : '-', tagOf(use->GetContour()),
                   tagOf(DomainOf(use)));
  print.TraPrint("First child : %u\n", tagOf(GetChild()));
  if (HasStatus(VyrQelTopEdgeStatus::FromSpecExternal))
    for (int i = 0; i < VyrQelTopLists::Count(GetExternalLink()); ++i)
      print.TraPrint("External link : %u\n", tagOf(VyrQelTopLists::At(*GetExternalLink(), i)));
  const auto faces = VyrQelTopLists::Make(false);
  GetConnected(VyrQelTopologicalDimension::Face, *faces, 0, 0);
  for (int i = 0; i < VyrQelTopLists::Count(faces.get()); ++i)
  {
    // The cast is unchecked and relies on GetConnected having been asked for faces only. The null
    // test can wait until after the print because both lambdas accept null.
    const auto* face = static_cast<const VyrQelTopFace*>(VyrQelTopLists::At(*faces, i));
    print.TraPrint("Face : %u(%c)\n", tagOf(face), stateOf(face));
    if (!face || !face->HasStatus(VyrQelTopFaceStatus::CreatedFromHole))
      continue;
    // The hole behind the face: its contour and how round it is.
    VyrQelTopFaceContour* hole = face->GetFirstContour();
    if (!hole)
      continue;
    double first = 0.0;
    double second = 0.0;
    double third = 0.0;
    hole->ComputeDimensions(first, second, third);
    print.TraPrint("Hole contour %u : perimeter %f, diameter %f, circle shape factor %f, dimensions %f %f %f\n",
                   hole->GetTag(), hole->ComputePerimeter(0), hole->GetDiameterOnTess(),
                   hole->ComputeCircleShapeFactor(), first, second, third);
  }
  DumpGeometricInfo();
  print.TraPrint("\nCheck edge return code: %d \n", static_cast<int>(Check()));
}

namespace
{
// A radius as the reports print it: "Infinity" for the unbounded ones.
void PrintRadius(VyrTrace& print, const char* name, double radius)
{
  // The sign is ignored, so -1e10 prints as Infinity as well. The DBL_MAX that GetRadius reports
  // for a straight polyline falls under the same rule.
  constexpr double kUnbounded = 1e10;
  if (std::fabs(radius) >= kUnbounded)
    print.TraPrint("%s Infinity", name);
  else
    print.TraPrint("%s %f", name, radius);
}
}  // namespace

// Prints one measure after another, each on its own success, so a failing computation drops its
// line and not the report. The three result variables are reused throughout, which is why they are
// read only inside the branch of the call that filled them.
void VyrQelTopEdge::DumpGeometricInfo() const
{
  constexpr double kDegrees = 180.0 / 3.14159265358979323846;
  constexpr int kSamples = 5;
  constexpr double kRadiusCap = 1e10;
  VyrTrace& print = *VyrQelTraceServices::_Print;
  const double length = GetLengthOnTess();
  double minimum = 0.0;
  double maximum = 0.0;
  double mean = 0.0;
  if (SUCCEEDED(GetFacesAngleBetweenMatDir(kSamples, 0.0, nullptr, nullptr, minimum, maximum, mean)))
    print.TraPrint("Angle between material directions: min %f max %f mean %f\n", minimum, maximum, mean);
  // These angles come in radians and are scaled for printing: 1.5708 appears as about 90.
  if (SUCCEEDED(GetAngleBetweenFaces(kSamples, minimum, maximum, mean, 0.0, 0, nullptr, nullptr, 0)))
    print.TraPrint("Angle between normals: min %f max %f mean %f\n", minimum * kDegrees, maximum * kDegrees,
                   mean * kDegrees);
  // A zero length would leave no range to measure. GetCurveRadius may answer S_FALSE when too few
  // points remain, which still counts as success and prints Infinity.
  if (length > 0.0 && SUCCEEDED(GetCurveRadius(0.0, length, minimum, maximum, mean)))
  {
    print.TraPrint("Curve radius:");
    PrintRadius(print, " min", minimum);
    PrintRadius(print, " max", maximum);
    PrintRadius(print, " mean", mean);
    print.TraPrint("\n");
  }
  print.TraPrint("Turning angle: %f\n", GetTurningAngleUseGeom(0.0) * kDegrees);
  double angle = 0.0;
  if (length > 0.0 && Get3DAngle(0.0, length, angle) >= 0)
    print.TraPrint("Mean 3D angle: %f\n", angle);
  int side = 0;
  for (VyrQelTopEdgeUse* use = _FirstUse; use; use = use->GetNextRadial(), ++side)
  {
    unsigned char consistent = 0;
    print.TraPrint("Side %d:", side + 1);
    // The cap passed here equals the limit in PrintRadius, so a radius held at the cap prints as
    // Infinity.
    if (SUCCEEDED(use->GetPerRadii(minimum, maximum, mean, consistent, 0, kRadiusCap)))
    {
      PrintRadius(print, " per min", minimum);
      PrintRadius(print, " max", maximum);
      PrintRadius(print, " mean", mean);
    }
    if (SUCCEEDED(use->GetParRadii(minimum, maximum, mean, consistent)))
    {
      PrintRadius(print, " par min", minimum);
      PrintRadius(print, " max", maximum);
      PrintRadius(print, " mean", mean);
    }
    print.TraPrint("\n");
  }
  unsigned char inverted = 0;
  // The cast is needed because GetCurvatureRatio is not declared const. It also fills inverted, so
  // the call must come before the line that prints it. A ratio of -1 means that there were not
  // exactly two sides to compare.
  const double ratio = const_cast<VyrQelTopEdge*>(this)->GetCurvatureRatio(kRadiusCap, kRadiusCap, inverted);
  print.TraPrint("Curvature ratio: %f\n", ratio);
  print.TraPrint("Curvature inversion: %d, for fillet ribs: %d\n", IsCurvatureInverted(kRadiusCap),
                 static_cast<int>(inverted));
  int count = 0;
  double* radii = nullptr;
  double* ratios = nullptr;
  double* points = nullptr;
  // ComputeRadii sets the count to 0 and the pointers to null before anything can fail, so the
  // three frees below are valid after a failure too. The caller owns the arrays and releases them
  // with free, not delete.
  if (SUCCEEDED(ComputeRadii(count, radii, ratios, points, 0)))
    for (int i = 0; i < count; ++i)
    {
      print.TraPrint("Radius at %f:", ratios[i]);
      PrintRadius(print, "", radii[i]);
      print.TraPrint("\n");
    }
  std::free(radii);
  std::free(ratios);
  std::free(points);
}

// Returns the first active circular contour along the radial chain. Inactive and internal edges
// get null without their contours being tested.
VyrQelTopDomainContour* VyrQelTopEdge::IsInCircularContour() const
{
  if (!IsActive() || !IsExternal())
    return nullptr;
  for (const VyrQelTopEdgeUse* use = _FirstUse; use; use = use->GetNextRadial())
    if (VyrQelTopDomainContour* contour = use->GetContour();
        contour && contour->IsActive() && contour->IsCircular(0.0, -1.0) == 1)
      return contour;
  return nullptr;
}

// The abscissa is both input and output: it moves to exactly 0 or the full length when a vertex is
// returned and stays as given when the answer is null.
VyrQelTopVertex* VyrQelTopEdge::IsClosedToVertex(double& abscissa, double distance)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  GetCurrentVertices(start, end);
  const double length = GetLength(0);
  // An abscissa outside the edge is refused, not clamped, even when it misses an end by less than
  // the distance.
  if (!start || !end || abscissa < 0.0 || abscissa > length)
    return nullptr;
  const bool nearStart = abscissa <= distance;
  const bool nearEnd = length - abscissa <= distance;
  // Near both ends the nearer one wins, the end on a tie.
  const bool toStart = nearStart && (!nearEnd || abscissa < length - abscissa);
  if (toStart)
  {
    abscissa = 0.0;
    return start;
  }
  if (nearEnd)
  {
    abscissa = length;
    return end;
  }
  return nullptr;
}

// -- Cut checks --------------------------------------------------------------------------------------------

namespace
{
// Negative answers are failures, and 1 or 2 names the vertex to use in place of a cut. Other
// values of IsCutEdgeOrBetterPossible come straight from VerifyCutEdge.
enum CutAnswer : short
{
  kCutNullEdge = -1,
  kCutNoNativeVertex = -11,
  kCutNoCurrentVertex = -12,
  kUseStartVertex = 1,
  kUseEndVertex = 2,
};
// A cosine under -0.2 is an angle of more than about 101 degrees at the cut point.
constexpr double kSnappingCosine = -0.2;  // with a positive tolerance
// Lies below any real cosine and serves twice. As the result of CosineAt it passes the -0.2 test
// and forces the snap; as the threshold it can't be undercut, so without a positive tolerance the
// snap to a merged vertex is off.
constexpr double kLowestCosine = -2.0;
constexpr double kEndRatio = 1e-5;        // a relative abscissa this near an end is the end

// The cosine at p between p->current and p->native; kLowestCosine when p lies on the current vertex.
double CosineAt(const double* p, const double* current, const double* native, double tolerance)
{
  const double toCurrent = VyrMathPoint(p).DistanceTo(current);
  const double toNative = VyrMathPoint(p).DistanceTo(native);
  // Besides marking a coincident point, this keeps the division below away from a zero distance.
  if (toCurrent <= tolerance || toCurrent == 0.0 || toNative == 0.0)
    return kLowestCosine;
  double dot = 0.0;
  for (int k = 0; k < 3; ++k)
    dot += (current[k] - p[k]) * (native[k] - p[k]);
  return dot / (toCurrent * toNative);
}
}  // namespace

// Cheap length tests come first, and only the edges they leave open are measured in space. Every
// distance is compared with the size or with a ball one percent larger.
unsigned char VyrQelTopEdge::IsMicroEdge(double size, double referenceLength)
{
  const double length = GetLengthOnTess();
  const double ball = 1.01 * size;
  // This comes before the size test, so a long edge is not micro even when the size is larger
  // still: with a reference length of 1, a length of 5.5 answers 0.
  if (length > 5.0 * referenceLength)
    return 0;
  if (length < ball)
    return 1;
  VyrQelTessCurve* curve = GetCurveOnSupport();
  if (!curve)
    return 0;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  GetCurrentVertices(start, end);
  if (!start || !end)
    return 0;
  double a[3];
  start->GetCurrentCoor(a);
  const auto distance = [](const double* p, const double* q) {
    return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
  };
  int segment = 0;
  if (start != end)
  {
    double b[3];
    end->GetCurrentCoor(b);
    // Close ends are not enough, as the edge may run out and back. With size 1 and reference
    // length 1, an edge of length 4 whose ends are 0.2 apart passes here, but its middle, 1.9
    // away, fails the ball test below.
    if (distance(a, b) > size)
      return 0;
    double middle[3];
    curve->GetCoorOnTess(0.5 * length, segment, middle);
    return distance(a, middle) < ball && distance(b, middle) < ball ? 1 : 0;
  }
  // A closed edge fits when the triangle of its vertex and its thirds is flat within the ball.
  if (3.0 * size > length)
    return 1;
  double p[3];
  double q[3];
  curve->GetCoorOnTess(0.33 * length, segment, p);
  curve->GetCoorOnTess(0.66 * length, segment, q);
  // A loop that runs out and returns along nearly the same path gives an almost flat triangle,
  // whose smallest height is near 0 however long the loop is.
  return VyrQelMath::ComputeMinTriangleHeight(a, p, q) < ball ? 1 : 0;
}

// Prefers an existing vertex to a cut. On answers 1 and 2 vertex is replaced by the current start
// or end; on the negative answers it is left alone. If no end suits, VerifyCutEdge decides.
short VyrQelTopEdge::IsCutEdgeOrBetterPossible(VyrQelTopEdge* edge, double ratio, double tolerance,
                                               VyrQelTopVertex*& vertex)
{
  if (!edge)
    return kCutNullEdge;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetVertices(start, end);
  if (!start || !end)
    return kCutNoNativeVertex;
  VyrQelTopVertex* currentStart = nullptr;
  VyrQelTopVertex* currentEnd = nullptr;
  edge->GetCurrentVertices(currentStart, currentEnd);
  if (!currentStart || !currentEnd)
    return kCutNoCurrentVertex;
  // The vertex given may be the native or the current one, and the current one is handed back. The
  // start is tested first, so a closed edge answers 1.
  if (vertex && (vertex == start || vertex == currentStart))
  {
    vertex = currentStart;
    return kUseStartVertex;
  }
  if (vertex && (vertex == end || vertex == currentEnd))
  {
    vertex = currentEnd;
    return kUseEndVertex;
  }

  // A negative ratio carries no position, so the geometric tests are skipped and VerifyCutEdge
  // receives it as it is.
  if (ratio >= 0.0)
  {
    const VyrQelTessCurve* curve = edge->GetCurveOnSupport();
    if (curve)
    {
      double p[3];
      int segment = 0;
      curve->GetCoorOnTess(ratio * edge->GetLengthOnTess(), segment, p);
      double a[3];
      double b[3];
      // Distances are taken to the native vertices, where the edge's own curve ends; merged ones
      // are handled separately further down.
      start->GetCoor(a);
      end->GetCoor(b);
      const double d1 = VyrMathPoint(p).DistanceTo(a);
      const double d2 = VyrMathPoint(p).DistanceTo(b);
      const bool nearStart = d1 <= tolerance;
      const bool nearEnd = d2 <= tolerance;
      short answer = 0;
      // Within tolerance of both ends the nearer one wins, and a tie goes to the end.
      if (nearStart && nearEnd)
        answer = d1 < d2 ? kUseStartVertex : kUseEndVertex;
      else if (nearStart)
        answer = kUseStartVertex;
      else if (nearEnd)
        answer = kUseEndVertex;

      // A vertex merged away: snap to the vertex that stands for it when the cut lies beyond it.
      const double snapping = tolerance > 0.0 ? kSnappingCosine : kLowestCosine;
      if (answer == 0 && currentStart != start)
      {
        double current[3];
        currentStart->GetCoor(current);
        // Take the current vertex at 0, the cut at 3 and the native vertex at 5 on a line: the
        // cosine is (-3 * 2) / (3 * 2) = -1, so the cut snaps. With the native vertex at 1 it is
        // +1 and the cut stays.
        if (CosineAt(p, current, a, tolerance) < snapping)
          answer = kUseStartVertex;
      }
      if (answer == 0 && currentEnd != end)
      {
        double current[3];
        currentEnd->GetCoor(current);
        if (CosineAt(p, current, b, tolerance) < snapping)
          answer = kUseEndVertex;
      }
      // Last resort, for a ratio at an end that no distance test caught, for instance with a zero
      // tolerance: 0.000005 counts as the start.
      if (answer == 0 && std::fabs(ratio) < kEndRatio)
        answer = kUseStartVertex;
      if (answer == 0 && std::fabs(ratio - 1.0) < kEndRatio)
        answer = kUseEndVertex;
      if (answer != 0)
      {
        vertex = answer == kUseStartVertex ? currentStart : currentEnd;
        return answer;
      }
    }
    else if (std::fabs(ratio) < kEndRatio || std::fabs(ratio - 1.0) < kEndRatio)
    {
      // Without a curve there is no point to measure, so the ratio alone can choose an end.
      vertex = std::fabs(ratio) < kEndRatio ? currentStart : currentEnd;
      return std::fabs(ratio) < kEndRatio ? kUseStartVertex : kUseEndVertex;
    }
  }
  const short verified = edge->VerifyCutEdge(ratio, tolerance, vertex);
  if (verified != 0)
    VyrQelTraceServices::_Print->TraPrint("CutEdgePossible : VerifyCutEdge edge tag %u renvoie ier %i\n",
                                          edge->GetTag(), static_cast<int>(verified));
  return verified;
}

namespace
{
// The face of a use at the middle of the component that carries it.
VyrQelTopFace* FaceAtMiddle(const VyrQelTopEdgeUse& use, const VyrQelTopEdge& component)
{
  VyrQelTopEdgeUse* local = nullptr;
  double localAbscissa = 0.0;
  return use.GetFace(0.5 * component.GetLengthOnTess(), local, localAbscissa);
}

// Whether the contour's current external edges, each once, are exactly edge.
bool IsContourOfEdgeAlone(const VyrQelTopFaceContour& contour, const VyrQelTopEdge* edge)
{
  VyrQelListOfTopologicalObject edges(1);
  contour.GetCurrentEdges(2, edges);
  return VyrQelTopLists::Count(&edges) == 1 && VyrQelTopLists::At(edges, 0) == edge;
}
}  // namespace

// Finds the face contour that consists of this edge only. The edge must be a closed loop with two
// sides; the faces along its components narrow the choice before the contours are compared.
VyrQelTopFaceContour* VyrQelTopEdge::IsAFaceContour() const
{
  if (!IsLoop() || !IsDouble())
    return nullptr;
  // The faces of the uses of every component; the first face seen and that of the second use.
  std::vector<VyrQelTopFace*> faces;
  const int components = GetNumberOfComponents();
  for (int i = 0; i < components; ++i)
  {
    VyrQelTopEdge* component = nullptr;
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* second = nullptr;
    int orientation = 0;
    GetComponentAt(i, component, first, second, orientation);
    if (!component)
      continue;
    for (const VyrQelTopEdgeUse* use = component->GetFirstUse(); use; use = use->GetNextRadial())
      if (VyrQelTopFace* face = FaceAtMiddle(*use, *component);
          face && !face->HasStatus(VyrQelTopFaceStatus::Collapsed))
        faces.push_back(face);
  }
  // Faces were collected component by component, so these are normally the two sides of the first
  // component. A face that borders the whole loop has to be one of them.
  VyrQelTopFace* candidates[2] = {faces.empty() ? nullptr : faces[0], faces.size() < 2 ? nullptr : faces[1]};
  for (VyrQelTopFace* face : candidates)
  {
    // The face must appear once per component. With three components a face on one side counts 3
    // and passes, while a face on both sides counts 6 and is refused.
    if (!face || std::count(faces.begin(), faces.end(), face) != components)
      continue;
    for (VyrQelTopFaceContour* contour = face->GetFirstContour(); contour;
         contour = static_cast<VyrQelTopFaceContour*>(contour->GetNext()))
      if (contour->IsActive() && !contour->IsAnEdgeAR() && IsContourOfEdgeAlone(*contour, this))
        return contour;
  }
  return nullptr;
}
