// What a developer follows a grouping run with: dumps of the optimiser and of its contour records,
// the traces of a simulation, a final check over every candidate, and debug drawings through the
// host's debug visualisation. Nothing here changes the topology, except ActivateAllEdgesForDebug.

#include "VyrIQelTopology.h"
#include "VyrIQelTopologyVisuDebug.h"
#include "VyrMathBox.h"
#include "VyrMathPoint.h"
#include "VyrQelMapOfTopologicalObject.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopGrouping.h"
#include "VyrQelTopGroupingDomain.h"
#include "VyrQelTopGroupingTrace.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopVertex.h"
#include "VyrSwitch.h"
#include "VyrTyped.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
using Colour = VyrIQelTopologyVisuDebug::VyrQelVisuDedugColor;
using VyrQelTopGroupingTrace::YesNo;

// Status bit that IsLocked tests; FinalCheckForDebug passes over the edges that carry it.
constexpr int kLockMark = 0x40;
// Status bits that ActivateAllEdgesForDebug clears on each edge before activating any.
constexpr int kCutMarks = 0x2000 | 0x4000;
// Used for the quality labels that VisualizeSortedDomainsForDebug writes on domains.
constexpr int kLockedColour = 242;
constexpr int kCurrentColour = 247;
constexpr int kBrowsedWidth = 6;

Colour AsColour(int colour) { return static_cast<Colour>(colour); }

bool IsLocked(const VyrQelTopologicalObject* object) { return object->HasStatus(kLockMark) != 0; }

// The file and line handed on are those of this helper, so the text has to tell the callers apart.
HRESULT Log(const char* text, HRESULT hr)
{
  return VyrQelTraceServices::QelLogError(__FILE__, __LINE__, text, hr);
}

// The debug drawing behind an object, or null when it offers none.
VyrIQelTopologyVisuDebug_var VisuOf(void* object)
{
  // The result of QueryInterface is not looked at: a null visu is the sign that there is no
  // drawing, and callers test for it. The pointer must be the address of a VyrBaseUnknown, because
  // a cast from void* cannot adjust it.
  VyrIQelTopologyVisuDebug_var visu;
  if (auto* unknown = static_cast<VyrBaseUnknown*>(object))
    unknown->QueryInterface(IID_VyrIQelTopologyVisuDebug, reinterpret_cast<void**>(&visu));
  return visu;
}

// A manager pointer selects this overload, which queries the topology behind the manager. The
// void* overload would query the manager itself.
VyrIQelTopologyVisuDebug_var VisuOf(VyrQelTopManager* manager)
{
  return VisuOf(manager ? static_cast<void*>(manager->GetTopology()) : nullptr);
}

// The format must consume exactly one double. Text that does not fit in the buffer is cut off, not
// overrun.
void Label(VyrIQelTopologyVisuDebug* visu, const double point[3], const char* format, double value,
           int colour)
{
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  visu->DrawText(point, text, AsColour(colour), VyrIQelTopologyVisuDebug::MiddleCenter);
}

// The number is padded on the right to three characters, so 7 is written as 7 followed by two
// blanks. Sixteen characters hold any 32-bit integer with its sign and terminator.
void Number(VyrIQelTopologyVisuDebug* visu, const double point[3], int number, int colour)
{
  char text[16];
  std::snprintf(text, sizeof text, "%-3d", number);
  visu->DrawText(point, text, AsColour(colour), VyrIQelTopologyVisuDebug::TopLeft);
}

// This is the centre of the bounding box, so on a curved domain a label may float off the surface.
void Middle(const VyrQelTopDomain* domain, double middle[3])
{
  VyrMathBox box;
  domain->Get3DBoundingBox(box, 0.0);
  box.GetCenter().GetCoord(middle);
}
}  // namespace

// --- Dumps and traces --------------------------------------------------------------------------------

void VyrQelTopGrouping::Dump() const
{
  using Option = VyrQelTopGroupingOption;
  VYR_GROUPING_PRINT(
      "\n============================ Begin dump of grouping object ============================\n");
  VYR_GROUPING_PRINT("\nGrouping parameters:\n");
  VYR_GROUPING_PRINT("Mesh Size                            : %f mm\n", _MeshSize);
  VYR_GROUPING_PRINT("Min. mesh size                       : %f mm\n", _MinMeshSize);
  VYR_GROUPING_PRINT("Max. mesh size                       : %f mm\n", _MaxMeshSize);
  VYR_GROUPING_PRINT("Curvature Ratio                      : %f   \n", _CurvatureRatio);
  // The figures are printed whether or not the option that uses them is on, so read them together
  // with the statuses below. VisualizeLockEdges, for one, replaces this angle by -1.0 when
  // UseAngleBetweenFaces is off.
  VYR_GROUPING_PRINT("Angle between faces                  : %f degrees\n", _AngleBetweenFaces);
  VYR_GROUPING_PRINT("Angle between curves                 : %f degrees\n", _AngleBetweenCurves);
  VYR_GROUPING_PRINT("\nGrouping status:\n");
  VYR_GROUPING_PRINT("Use impacted domains                 : %s\n",
                     YesNo(HasCStatus(Option::UseImpactedDomains)));
  VYR_GROUPING_PRINT("Inactivate internal contours         : %s\n",
                     YesNo(HasCStatus(Option::InactivateInternalContours)));
  VYR_GROUPING_PRINT("Use Angle between faces parameter    : %s\n",
                     YesNo(HasCStatus(Option::UseAngleBetweenFaces)));
  VYR_GROUPING_PRINT("Use curvature discontinuity parameter: %s\n",
                     YesNo(HasCStatus(Option::UseCurvatureDiscontinuity)));
  VYR_GROUPING_PRINT("Use smooth curvature discontinuity   : %s\n",
                     YesNo(HasCStatus(Option::UseSmoothCurvatureDiscontinuity)));
  VYR_GROUPING_PRINT("Lock curvature inversion             : %s\n",
                     YesNo(HasCStatus(Option::LockCurvatureInversion)));
  VYR_GROUPING_PRINT("Lock small curvature radius          : %s\n",
                     YesNo(HasCStatus(Option::LockSmallCurvatureRadius)));
  VYR_GROUPING_PRINT("\nGrouping criteria:\n");
  VYR_GROUPING_PRINT("Use quality criterion                : %s\n",
                     YesNo(HasCStatus(Option::UseQualityCriterion)));
  VYR_GROUPING_PRINT("Use vertices criterion               : %s\n",
                     YesNo(HasCStatus(Option::UseVerticesCriterion)));
  VYR_GROUPING_PRINT(
      "\n============================  End dump of grouping object  ============================\n\n");
}

void VyrQelTopGrouping::DumpQualityCriterion(int nBefore, const double* qualitiesBefore,
                                             const double* weightsBefore, int nAfter,
                                             const double* qualitiesAfter, const double* weightsAfter) const
{
  // The count is printed even when an array is null, in which case the loop prints no entries.
  // Qualities and weights are read in parallel, so both arrays need at least as many entries as
  // the count.
  VYR_GROUPING_PRINT("Quality before: NbQualityBefore=%d\n", nBefore);
  for (int i = 0; qualitiesBefore && weightsBefore && i < nBefore; ++i)
    VYR_GROUPING_PRINT("QualityBefore[%d]=%f, WeightQualityBefore[%d]=%f\n", i, qualitiesBefore[i], i,
                       weightsBefore[i]);
  VYR_GROUPING_PRINT("Quality after: NbQualityAfter=%d\n", nAfter);
  for (int i = 0; qualitiesAfter && weightsAfter && i < nAfter; ++i)
    VYR_GROUPING_PRINT("QualityAfter[%d]=%f, WeightQualityAfter[%d]=%f\n", i, qualitiesAfter[i], i,
                       weightsAfter[i]);
}

// Simulates the inactivation of each unlocked, valid edge on its own and gathers those that would
// still improve the result. Returns -1 without a manager, 0 when no such edge is found and 1 when
// at least one is.
int VyrQelTopGrouping::FinalCheckForDebug()
{
  if (!_TopManager)
    return -1;
  VYR_GROUPING_PRINT("\nFinal check on edges inactivation:\n----------------------------------\n");
  std::vector<VyrQelTopEdge*> inactivable;
  for (VyrQelTopEdge* edge = _TopManager->GetFirstEdge(); edge;
       edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
  {
    int reason = 0;
    if (IsLocked(edge) || !IsValidEdgeForInactivation(edge, reason))
      continue;
    VyrQelListOfTopologicalObject edges;
    VyrQelListOfTopologicalObject sharing;
    VyrQelListOfTopologicalObject impacted;
    VyrQelListOfTopologicalObject contours;
    double gain = 0.0;
    unsigned char better = 0;
    if (FAILED(SimulateEdgeInactivation(edge, edges, 0, sharing, impacted, contours, gain, better)))
    {
      VYR_GROUPING_PRINT("SimulateEdgeInactivation return E_FAIL for edge %u\n", edge->GetTag());
      // With a check flag above 1 the first failed simulation ends the search, and the edges
      // gathered so far are still reported and decide the return value. Otherwise the failing edge
      // is just passed over.
      if (_CheckFlag > 1)
      {
        Log("SimulateEdgeInactivation failed", E_FAIL);
        break;
      }
      continue;
    }
    if (better)
      inactivable.push_back(edge);
  }
  VYR_GROUPING_PRINT("Number of edges always inactivable after Grouping: %d\n",
                     static_cast<int>(inactivable.size()));
  VYR_GROUPING_PRINT("Array of always inactivable edges:\n");
  for (std::size_t i = 0; i < inactivable.size(); ++i)
    VYR_GROUPING_PRINT("Edge[%d]=%u\n", static_cast<int>(i), inactivable[i]->GetTag());
  return inactivable.empty() ? 0 : 1;
}

// --- Drawings ----------------------------------------------------------------------------------------

void VyrQelTopGrouping::VisualizeLockEdges()
{
  VyrIQelTopologyVisuDebug_var visu = VisuOf(_Bag);
  if (!visu || !_TopManager)
    return;
  // One colour per group of lock reasons: structural, face angle, curvature.
  struct Group
  {
    std::uint32_t flag;
    int colour;
  };
  // When its option is off, a criterion is handed to IsNeededToLock as -1.0 instead of its
  // threshold, so the drawing follows the current settings. The curvature ratio below is treated
  // in the same way.
  const double faceAngle =
      HasCStatus(VyrQelTopGroupingOption::UseAngleBetweenFaces) ? _AngleBetweenFaces : -1.0;
  const double ratio = HasCStatus(0x10 | 0x20 | 0x40) ? _CurvatureRatio : -1.0;
  for (VyrQelTopEdge* edge = _TopManager->GetFirstEdge(); edge;
       edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
  {
    if (!edge->IsActive())
      continue;
    // IsNeededToLock answers with a single reason, so an edge is drawn in one colour at most.
    const int reason = IsNeededToLock(edge, _MeshSize, faceAngle, ratio, 1);
    Group group{0, 0};
    // The two curvature flags can be switched separately but share one colour, so with both on
    // they look alike. A reason outside these groups leaves the flag at 0, and the edge is not
    // drawn.
    if (reason == VyrQelLockStructural)
      group = {0x1, VyrIQelTopologyVisuDebug::Red};
    else if (reason == VyrQelLockFaceAngle)
      group = {0x2, VyrIQelTopologyVisuDebug::Blue};
    else if (reason >= VyrQelLockCurvatureDiscontinuity)
      group = {reason == VyrQelLockCurvatureDiscontinuity ? 0x4u : 0x8u, VyrIQelTopologyVisuDebug::Magenta};
    if (group.flag && HasVisuFlag(group.flag))
      visu->DrawObject(edge, AsColour(group.colour), 3);
  }
}

void VyrQelTopGrouping::VisualizeLock(void* object, int colour)
{
  VyrIQelTopologyVisuDebug_var visu = VisuOf(_Bag);
  // The caller must pass the address of a VyrQelTopologicalObject; the cast from void* cannot
  // check it.
  auto* topological = static_cast<VyrQelTopologicalObject*>(object);
  if (!visu || !topological)
    return;
  VyrMathBox box;
  topological->Get3DBoundingBox(box, 0.0);
  double middle[3];
  box.GetCenter().GetCoord(middle);
  visu->DrawText(middle, "Locked", AsColour(colour), VyrIQelTopologyVisuDebug::MiddleCenter);
}

// Finds the place for the label from the domain's box and leaves the drawing to the overload that
// takes a point.
void VyrQelTopGrouping::VisualizeDomainQuality(VyrQelTopDomain* domain, int nbCorners, double quality,
                                               int colour)
{
  if (!domain)
    return;
  double middle[3];
  Middle(domain, middle);
  VisualizeDomainQuality(middle, nbCorners, quality, colour);
}

void VyrQelTopGrouping::VisualizeDomainQuality(const double middle[3], int nbCorners, double quality,
                                               int colour)
{
  VyrIQelTopologyVisuDebug_var visu = VisuOf(_Bag);
  if (!visu || !middle)
    return;
  Label(visu.Get(), middle, "%-.4f", quality, colour);
  // The corner count goes a tenth of the mesh size lower in z, to keep it apart from the quality
  // value. With a mesh size of 5 that is 0.5.
  const double below[3] = {middle[0], middle[1], middle[2] - 0.1 * _MeshSize};
  Number(visu.Get(), below, nbCorners, colour);
}

void VyrQelTopGrouping::VisualizeSampling(VyrQelTopDomain* domain, int colour)
{
  if (!domain || !_TopManager)
    return;
  int nbPoints = 0;
  double* points = nullptr;
  double* normals = nullptr;
  int nbContours = 0;
  int* contourStarts = nullptr;
  VyrQelMapOfTopologicalObject cornerAngles;
  if (SUCCEEDED(DomainSampling(domain, _MeshSize, nbPoints, points, normals, nbContours, contourStarts,
                               cornerAngles)))
  {
    VisualizePoints(_TopManager, nbContours, contourStarts, points, normals, colour);
    VisualizeCorners(_TopManager, cornerAngles, _CornerAngle, colour);
  }
  // Freed outside the test, so that whatever a failed DomainSampling had already allocated is
  // released too.
  std::free(points);
  std::free(normals);
  std::free(contourStarts);
}

void VyrQelTopGrouping::VisualizePoints(VyrQelTopManager* manager, int nbContours, const int* contourStarts,
                                        const double* points, const double* normals, int colour)
{
  VyrIQelTopologyVisuDebug_var visu = VisuOf(manager);
  if (!visu || !contourStarts || !points)
    return;
  // The starts hold one entry more than there are contours, and the last one is the total number
  // of points. Two contours of 4 and 3 points give 0, 4, 7, so 7 points are drawn, each taking
  // three consecutive doubles.
  const int count = contourStarts[nbContours];
  for (int i = 0; i < count; ++i)
  {
    visu->DrawPoint(points + 3 * i, AsColour(colour), 3, 0);
    if (normals)
      visu->DrawVector(points + 3 * i, normals + 3 * i, AsColour(colour));
  }
}

void VyrQelTopGrouping::VisualizeCorners(VyrQelTopManager* manager,
                                         VyrQelMapOfTopologicalObject& cornerAngles, double cornerAngle,
                                         int colour)
{
  VyrIQelTopologyVisuDebug_var visu = VisuOf(manager);
  if (!visu)
    return;
  int number = 0;
  for (int i = 0; i < cornerAngles.GetCount(); ++i)
  {
    const VyrQelTopologicalObject* key = nullptr;
    double angle = 0.0;
    // Entries keyed by anything but a vertex are skipped, which is what makes the cast to
    // VyrQelTopVertex below valid.
    if (!cornerAngles.GetElement(i, key, angle) || !key ||
        key->GetDimension() != VyrQelTopologicalDimension::Vertex)
      continue;
    // An angle of 180 degrees means the contour runs straight on, and a corner has to deviate from
    // that by at least cornerAngle. With a limit of 30, an angle of 160 deviates by 20 and is
    // skipped, while 120 deviates by 60 and is drawn.
    if (std::abs(180.0 - angle) < cornerAngle)
      continue;
    double point[3];
    static_cast<const VyrQelTopVertex*>(key)->GetCurrentCoor(point);
    // Only drawn corners advance the number, so the labels run from 1 without gaps, in the order
    // in which the map yields its entries.
    Number(visu.Get(), point, ++number, colour);
  }
}

void VyrQelTopGrouping::VisualizeVertices(VyrQelTopManager* manager, int n, const int* numbers,
                                          const double* coordinates, int colour)
{
  VyrIQelTopologyVisuDebug_var visu = VisuOf(manager);
  if (!visu || !coordinates)
    return;
  // Without an array of numbers, each point is labelled with its index, starting from 0.
  for (int i = 0; i < n; ++i)
    Number(visu.Get(), coordinates + 3 * i, numbers ? numbers[i] : i, colour);
}

void VyrQelTopGrouping::VisualizeEdge(VyrQelTopEdge* edge, int colour, int width, void* object)
{
  VyrIQelTopologyVisuDebug_var visu = VisuOf(object);
  // When the given object offers no drawing, the topology of the edge's own manager is tried, so a
  // null object is accepted.
  if (!visu && edge)
    visu = VisuOf(edge->GetTopManager());
  if (visu && edge)
    visu->DrawObject(edge, AsColour(colour), width);
}

void VyrQelTopGrouping::VisualizeGuideEdges(VyrQelTopManager* manager, int colour, int value, void* object)
{
  // The switch object is created on the first call and kept for later ones. Edges are drawn only
  // when it is on and its integer equals the value passed, so the switch selects which of several
  // calls draws.
  static const VyrSwitch removeGuides("VyrQelRemoveGuides");
  if (!manager || !removeGuides.IsOn() || removeGuides.IntValue(0) != value)
    return;
  // Each edge the manager lists is drawn, whatever its status.
  for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge;
       edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
    VisualizeEdge(edge, colour, 1, object);
}

void VyrQelTopGrouping::VisualizeInactivatedEdgesForDebug()
{
  // The edges come from _EdgesToBrowse as it stands at the time of the call. VisualizeEdge still
  // finds a drawing through the edge's manager when _Bag offers none.
  for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(_EdgesToBrowse))
    VisualizeEdge(object, kCurrentColour, kBrowsedWidth, _Bag);
}

void VyrQelTopGrouping::VisualizeSortedDomainsForDebug()
{
  if (!_TopManager)
    return;
  // Domains are taken in the manager's own order, and the quality of each active one is computed
  // afresh. A domain that fails is left without a label and the loop goes on.
  for (VyrQelTopDomain* domain = _TopManager->GetFirstDomain(); domain; domain = domain->GetNext())
  {
    if (!domain->IsActive())
      continue;
    int corners = -1;
    double quality = -1.0;
    double middle[3] = {0.0, 0.0, 0.0};
    if (FAILED(ComputeDomainQualityBis(domain, corners, quality, middle)))
    {
      VYR_GROUPING_PRINT("Fail to compute initial quality for domain: %u\n", domain->GetTag());
      continue;
    }
    // The quality starts at -1.0, so this also catches a call that succeeds without setting it.
    if (quality < 0.0)
    {
      Log("Invalid domain quality2", E_FAIL);
      continue;
    }
    VisualizeDomainQuality(middle, corners, quality, kLockedColour);
  }
}

// --- Debug change ------------------------------------------------------------------------------------

HRESULT VyrQelTopGrouping::ActivateAllEdgesForDebug(VyrIQelTopology* topology)
{
  VyrQelTopManagerAlgorithms* algorithms = topology ? topology->GetTopologyManagerAlgorithms() : nullptr;
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  VyrQelTopModifier* modifier = algorithms ? algorithms->GetModifier() : nullptr;
  if (!manager || !modifier)
    return E_FAIL;
  VYR_GROUPING_PRINT("\nActivate all edges before grouping "
                     "initialisatio:\n-------------------------------------------------\n");
  // The inactive edges are gathered before any is activated, so that ActivateEdge does not change
  // the topology while its edge list is being walked.
  std::vector<VyrQelTopEdge*> inactive;
  for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge;
       edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
  {
    // The marks are cleared on active edges as well, not just on those about to be activated.
    edge->SetStatus(edge->GetStatus() & ~kCutMarks);
    if (!edge->IsActive())
      inactive.push_back(edge);
  }
  int activated = 0;
  // An edge that cannot be activated is not an error: the method still returns S_OK, and only the
  // printed count shows it. If 8 of 10 succeed, the trace reads 8/10.
  for (VyrQelTopEdge* edge : inactive)
    if (SUCCEEDED(modifier->ActivateEdge(edge, 0)))
      ++activated;
  VYR_GROUPING_PRINT("Number of activated edges: %d/%d\n", activated, static_cast<int>(inactive.size()));
  return S_OK;
}

void VyrQelTopGroupingDomain::VisualizeQuality(std::uint32_t flags, void* /*object*/)
{
  constexpr int kUnionColour = 242;
  constexpr int kSmoothedColour = 244;
  int colour = 0;
  // Each of the two record types has its own flag bit. Any other combination returns before the
  // costly sampling is started.
  if (_Type == UnionOfDomains && (flags & 0x40))
    colour = kUnionColour;
  else if (_Type == VerticesInactivated && (flags & 0x80))
    colour = kSmoothedColour;
  else
    return;
  int nbPoints = 0;
  double* points = nullptr;
  double* normals = nullptr;
  int nbContours = 0;
  int* contourStarts = nullptr;
  VyrQelMapOfTopologicalObject cornerAngles(1);
  // A failed sampling is only traced, and control still reaches the calls to free below, so partly
  // filled arrays are released.
  if (FAILED(Sampling(nbPoints, points, normals, nbContours, contourStarts, cornerAngles)))
    VYR_GROUPING_PRINT("**** ERROR *** VyrQel1DQualityServices::DomainQuality nbConts=%d, nbPoints=%d",
                       nbContours, nbPoints);
  else
  {
    VyrQelTopGrouping::VisualizePoints(_Manager, nbContours, contourStarts, points, normals, colour);
    // Corners are judged against this record's own _CornerAngle, and are drawn in the same colour
    // as its points so that the two can be matched.
    VyrQelTopGrouping::VisualizeCorners(_Manager, cornerAngles, _CornerAngle, colour);
  }
  std::free(points);
  std::free(normals);
  std::free(contourStarts);
}
