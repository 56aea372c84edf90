// The hints that the topology leaves on the studio partitions of its domains before a surface
// mesher runs: a closed polygon on each strip between two nearly parallel contour portions, corner
// points on the contours of holes and on the external contours, and 1D sub-geometries on the
// domains of fillets and fillet ribs.
#include "VyrEQelTopology.h"

#include "VyrIQelGeometryLink.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelLocalSpecificationAccess.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelParameterAccess.h"
#include "VyrIQelStPartition.h"
#include "VyrListValVyrBaseUnknown_var.h"
#include "VyrQelDebugEvent.h"
#include "VyrQelDebugger.h"
#include "VyrQelList.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStSubGeometry.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTimer.h"
#include "VyrQelTop2DHoleProperties.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopAreaManager.h"
#include "VyrQelTopAreaManagerMesh.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopFeatureServices.h"
#include "VyrQelTopFilletGrouping.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopManagerAlgorithmsServices.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopRulesServices.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <memory>

namespace
{
// The flags of a thin area that choose its strip.
constexpr int kAreaFirstKind = 0x1;
constexpr int kAreaUnstripped = 0x8;
constexpr int kAreaSecondKind = 0x40;
constexpr int kAreaFirstEnd = 0x200;
constexpr int kAreaSecondEnd = 0x400;
constexpr int kAreaDeleted = 0x1000;

// The closed-end test of a strip's ends.
constexpr double kClosedEndRatio = 1.5;
constexpr int kClosedEndMode = 1;
constexpr double kClosedEndTolerance = 1e-6;

constexpr int kStripDebugEvent = 0x2C00;
constexpr int kPartitionListStep = 10;

// Faces that count as holes, and the contours that are no hole boundaries.
constexpr int kFaceFromHole = 0x2000;
constexpr int kFaceAlreadySewn = 0x4000;
constexpr int kFaceCollapsed = 0x1000;
constexpr int kContourExcluded = 0x800000;
constexpr int kContourExcludedToo = 0x400000;
constexpr int kHoleStatusNoCorners = 2;

constexpr const char* kMeshComponent = "Mesh";
constexpr const char* kFilletSpecType = "VyrQelStudioFilletSpec";
constexpr const char* kStatisticsTable = "SUBGEOMETRIES1D";

// The shape type of the strip of an area: 1 when the area makes no strip, 0 when it is skipped.
int StripShapeType(int flags)
{
  // Worked cases: 0x601 (first kind, both ends) gives 2, 0x201 (first kind, one end) gives 3, and
  // 0x1 or 0x40 alone gives 4. 0x241 and 0x240 give 0, because a single end is accepted for the
  // first kind only. The unstripped flag is tested before the others and wins over them: 0x609
  // gives 1.
  const bool kind = (flags & (kAreaFirstKind | kAreaSecondKind)) != 0;
  const bool firstEnd = (flags & kAreaFirstEnd) != 0;
  const bool secondEnd = (flags & kAreaSecondEnd) != 0;
  if (flags & kAreaUnstripped)
    return 1;
  if (kind && firstEnd && secondEnd)
    return 2;
  if ((flags & kAreaFirstKind) && !(flags & kAreaSecondKind) && (firstEnd || secondEnd))
    return 3;
  if (kind && !firstEnd && !secondEnd)
    return 4;
  return 0;
}

VyrIQelStPartition* PartitionOf(const VyrQelTopologicalObject* object)
{
  // Null comes back for a null object as well as for one without a manager, so callers can pass on
  // what they found and test only the result.
  VyrQelTopManager* manager = object ? object->GetTopManager() : nullptr;
  return manager ? manager->GetPartitionFromTag(object->GetTag()) : nullptr;
}

// The pieces of one strip as they are gathered: every point made is owned here until the
// sub-geometry takes them.
struct Strip
{
  // Zero-based ranks in points of those points that are corners of the polygon.
  VyrRawCollint corners;
  VyrQelList<VyrQelPointOnSupport> points;
  // Borrowed, unlike the points: the destructor leaves the partitions alone.
  VyrQelStListOfPartitions partitions{kPartitionListStep};
  // Turns false at the first null point or partition and never back to true, so BuildStrip can
  // gather all the pieces and test once at the end.
  bool complete = true;

  ~Strip()
  {
    // Frees the points on each early return of BuildStrip. A null entry left by a failed creation
    // does no harm, since deleting null does nothing.
    for (VyrQelPointOnSupport* point : points)
      delete point;
  }

  void AddPoint(VyrQelPointOnSupport* point, bool corner)
  {
    if (!point)
      complete = false;
    // The size before the append is the rank the point is about to get. If the first end adds one
    // vertex point, the points are p12, p11, vertex, p21, p22 and the corners are 0, 1, 3, 4.
    if (corner)
      corners.Append(points.Size());
    points.Append(point);
  }
  void AddPartition(VyrIQelStPartition* partition)
  {
    if (!partition)
      complete = false;
    partitions.Add(partition);
  }
};

// The contour between two positions of an area end, as partitions of its edges and points on its
// vertices; an open end stands for the domain's own partition.
void AddEndBetween(Strip& strip, const VyrQelTopArea* area, int end, const VyrQelTopPositionOnArea* from,
                   const VyrQelTopPositionOnArea* to, VyrIQelStPartition* domainPartition)
{
  // A position that sits on a vertex moves the walk inwards by one edge use: forwards at the
  // start, backwards at the end.
  VyrQelTopEdgeUse* first = from->GetEdgeUse();
  if (first && from->GetVertex())
    first = first->GetNextInContour();
  VyrQelTopEdgeUse* last = to->GetEdgeUse();
  if (last && to->GetVertex())
    last = last->GetPrevInContour();
  VyrQelListOfTopologicalObject objects;
  if (first && first->GetContour())
    first->GetContour()->GetListOfTopObjectBetweenPoints(first, last, objects);
  // An open end is a single partition without intermediate points, so the objects collected above
  // are not used for it.
  if (!area->IsClosedArea(end, kClosedEndRatio, kClosedEndMode, kClosedEndTolerance))
  {
    strip.AddPartition(domainPartition);
    return;
  }
  // The first and last objects are left out: a list edge, vertex, edge adds only the vertex, and a
  // list of two or fewer adds nothing. The end positions themselves are added as corners by
  // BuildStrip, not here.
  for (int i = 1; i + 1 < objects.Size(); ++i)
  {
    VyrQelTopologicalObject* object = objects.GetFastAt(i);
    if (!object)
      continue;
    if (object->GetDimension() == VyrQelTopologicalDimension::Edge)
      strip.AddPartition(PartitionOf(object));
    else if (object->GetDimension() == VyrQelTopologicalDimension::Vertex)
    {
      // The vertex alone defines this position; there is no edge use, and the parameter is just a
      // filler.
      const VyrQelTopPositionOnEdge onVertex(nullptr, 0.0, static_cast<VyrQelTopVertex*>(object));
      strip.AddPoint(onVertex.CreatePointOnSupport(), false);
    }
  }
}

// The strip of one area, attached to the partition of its domain; S_FALSE when the area gives none.
HRESULT BuildStrip(const VyrQelTopArea* area)
{
  if (area->GetStatus() & kAreaDeleted)
    return S_FALSE;
  VyrQelTopDomain* domain = area->GetDomain();
  // This partition is needed twice: it receives the finished sub-geometry, and it stands for any
  // open end of the polygon.
  VyrIQelStPartition* domainPartition = domain && domain->GetTopManager() ? PartitionOf(domain) : nullptr;
  if (!domainPartition)
    return S_FALSE;
  const int shape = StripShapeType(area->GetStatus());
  if (shape == 0 || shape == 1)
    return S_FALSE;

  // The first index is the side of the area, the second its end: p11 and p12 lie along side 1, p21
  // and p22 along side 2, while p11 and p21 face each other at end 1.
  const VyrQelTopPositionOnArea* p11 = area->GetPtOnArea(1, 1);
  const VyrQelTopPositionOnArea* p12 = area->GetPtOnArea(1, 2);
  const VyrQelTopPositionOnArea* p21 = area->GetPtOnArea(2, 1);
  const VyrQelTopPositionOnArea* p22 = area->GetPtOnArea(2, 2);
  // Side 1 enters the polygon as one partition, so both its points must lie on the same edge use.
  // Side 2 is not held to this; see its fallback below.
  if (!p11 || !p12 || !p21 || !p22 || !p11->IsOnSameEdgeUse(p12, nullptr))
    return S_FALSE;
  VyrQelTopEdge* side1 = p11->GetEdgeUse() ? p11->GetEdgeUse()->GetEdge() : nullptr;
  VyrIQelStPartition* side1Partition = side1 && side1->GetTopManager() ? PartitionOf(side1) : nullptr;
  if (!side1Partition)
    return S_FALSE;

  Strip strip;
  // The polygon is gathered in the order p12, side 1, p11, end 1, p21, side 2, p22, end 2, and
  // closes on p12. Corner ranks follow from the order of these calls, so none of them can be moved
  // alone.
  strip.AddPoint(p12->CreatePointOnSupport(), true);
  strip.AddPartition(side1Partition);
  strip.AddPoint(p11->CreatePointOnSupport(), true);
  // Where the two sides meet in one point, the end has no length: neither its pieces nor a second
  // copy of the corner is added. One such end leaves three corners instead of four.
  if (!p11->IsSame(p21, 0.0))
  {
    AddEndBetween(strip, area, 1, p21, p11, domainPartition);
    strip.AddPoint(p21->CreatePointOnSupport(), true);
  }
  VyrQelTopEdge* side2 = p21->GetEdgeUse() ? p21->GetEdgeUse()->GetEdge() : nullptr;
  // When the points of side 2 are on different edge uses, the partition of side 1 is used again.
  // When they share one but its edge or partition is missing, the null makes the strip incomplete.
  strip.AddPartition(p21->IsOnSameEdgeUse(p22, nullptr) ? (side2 ? PartitionOf(side2) : nullptr) : side1Partition);
  if (!p22->IsSame(p12, 0.0))
  {
    strip.AddPoint(p22->CreatePointOnSupport(), true);
    // Here the end comes after its corner, whereas at end 1 it comes before p21; in both cases it
    // falls between the two corners it joins.
    AddEndBetween(strip, area, 2, p12, p22, domainPartition);
  }
  // A missing piece drops this strip only: S_FALSE is no failure, so the caller goes on with the
  // next area.
  if (!strip.complete)
    return S_FALSE;

  auto subGeometry = std::make_unique<VyrQelStSubGeometry>();
  VYR_TRY(subGeometry->ConnectToPartition(domainPartition));
  VYR_TRY(subGeometry->SetGeometries(shape, strip.corners, strip.points, strip.partitions));
  // The list has to be emptied before strip goes out of scope, or its destructor would delete
  // points now held by the sub-geometry.
  strip.points.RemoveAll();  // the sub-geometry owns them now
  subGeometry.release();     // and its partition holds it
  return S_OK;
}

void RecordStatistics(int holes, int holeCorners, int externalContours, int externalCorners, double size,
                      double minimum, const VyrQelTopGlobalSpecifications& specifications)
{
  // Statistics are optional; without an active collector nothing is recorded.
  VyrQelStatsTraces* statistics = VyrQelTraceServices::_Stats;
  if (!statistics || !statistics->IsActive())
    return;
  // Counts are summed and lengths averaged. The position in this array is the column number,
  // starting at 1, so MeshSize is column 5 and an entry inserted before it would shift it.
  // Multiplying by 1.0 turns the int counts into double, since braces do not allow that conversion
  // implicitly.
  const struct
  {
    const char* name;
    double value;
    const char* operation;
  } columns[] = {
      {"NbHoles", 1.0 * holes, "SUM"},
      {"NbHoleCorners", 1.0 * holeCorners, "SUM"},
      {"nbExtCont", 1.0 * externalContours, "SUM"},
      {"NbExtCorners", 1.0 * externalCorners, "SUM"},
      {"MeshSize", size, "AVERAGE"},
      {"MinMeshSize", minimum, "AVERAGE"},
      {"NodalDevFromConstrain", specifications.GetMaxNodeDeviationFromConstraint(), "AVERAGE"},
      {"NodalDevFromBoundary", specifications.GetMaxNodeDeviationFromBoundary(), "AVERAGE"},
      {"NodalDevFromSurface", specifications.GetMaxNodeDeviationFromSurface(), "AVERAGE"},
  };
  int column = 1;
  for (const auto& entry : columns)
    statistics->AddColumnAttrValue(kStatisticsTable, column++, entry.name, entry.value, entry.operation, "", 1,
                                   true);
}
}  // namespace

HRESULT VyrEQelTopology::BuildStrips()
{
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  if (!manager || !algorithms)
    return E_UNEXPECTED;
  const double start = VyrQelTimer(0);
  manager->ActivateAllTessFace(0, nullptr);
  // The areas are computed before the strips are built, because each strip is read from a finished
  // area. Without an area mesh this step is skipped and the areas already listed are used.
  if (VyrQelTopAreaManagerMesh* areas = algorithms->GetAreaMesh())
    areas->ComputeAreas(nullptr);
  const HRESULT built = BuildStripSubGeometries();
  if (FAILED(built))
    return built;
  VyrQelTraceServices::_Print->TraPrint("CPU Strip computation : %f ms\n", VyrQelTimer(0) - start);
  return built;
}

HRESULT VyrEQelTopology::BuildStripSubGeometries()
{
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  if (!manager || !algorithms)
    return E_UNEXPECTED;
  VyrQelTopAreaManager* areas = algorithms->GetAreaManager();
  if (!manager->GetTessSupport() || !areas)
    return VYR_FAIL("no tessellated support or no area manager");
  int count = 0;
  for (const VyrQelTopArea* area = areas->GetFirstArea(); area; area = area->GetNextArea())
  {
    // A real failure stops the walk, but strips attached to earlier domains stay in place.
    const HRESULT built = BuildStrip(area);
    if (FAILED(built))
      return built;
    // S_FALSE also passes the FAILED test above, so only a comparison with S_OK counts the strips
    // really made.
    if (built == S_OK)
      ++count;
  }
  VyrQelTraceServices::_Print->TraPrint("Nombre de SubGeometry calculees %d\n", count);
  if (VyrQelDebugger* debugger = areas->GetDebugger())
  {
    VyrQelDebugEvent event;
    event.Flags = kStripDebugEvent;
    debugger->Notify(event);
  }
  algorithms->CreateAreaMesh();
  return S_OK;
}

HRESULT VyrEQelTopology::BuildPoints()
{
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  if (!manager || !algorithms)
    return E_UNEXPECTED;
  const double start = VyrQelTimer(0);
  manager->ActivateAllTessFace(0, nullptr);
  VyrIQelMeshPart* part = manager->GetMeshPart();
  if (!part)
    return VYR_FAIL("the topology has no mesh part");
  // Shape 1 is the fallback: without a mesh component, or when ElementShape cannot be read, the 1D
  // sub-geometries of holes and contours are not built.
  int shape = 1;
  VyrBaseUnknown* mesher = part->GetComponent(kMeshComponent);
  if (mesher)
  {
    const VyrIQelParameterAccess_var access(mesher);
    // A separate variable keeps the fallback intact if the read fails after touching its output.
    int value = 1;
    if (access && SUCCEEDED(access->GetParameter("ElementShape", value)))
      shape = value;
    if (shape != 1)
      VYR_TRY(Build1DSubGeometries());
  }
  // The fillets are handled whatever the element shape is.
  const HRESULT built = BuildFilletSubGeometries();
  if (FAILED(built))
    return built;
  VyrQelTraceServices::_Print->TraPrint("CPU BuildPoints computation : %f ms\n", VyrQelTimer(0) - start);
  return built;
}

HRESULT VyrEQelTopology::BuildFilletSubGeometries()
{
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  if (!manager || !algorithms)
    return E_UNEXPECTED;
  VyrIQelMeshPart* part = manager->GetMeshPart();
  if (!manager->GetTessSupport() || !part)
    return VYR_FAIL("no tessellated support or no mesh part");
  // One grouping serves both loops below: each group of domains is set and computed in turn, and
  // the sub-geometries are created once at the end.
  VyrQelTopFilletGrouping grouping;
  grouping.Initialize(algorithms);

  VyrListValVyrBaseUnknown_var specifications;
  const VyrIQelLocalSpecificationAccess_var access(part->GetComponent(kMeshComponent));
  // Without this access the list stays empty and the first loop does nothing, but the fillet ribs
  // are still handled.
  if (access)
    access->GetSpecifications(kFilletSpecType, specifications);
  VyrQelListOfTopologicalObject group;
  VyrQelListOfTopologicalObject done;
  // The specification list counts from 1, the array of objects further down from 0.
  for (int i = 1; i <= specifications.Size(); ++i)
  {
    VyrBaseUnknown* specification = specifications[i].operator->();
    const VyrIQelLocalSpecification_var local(specification);
    if (!local)
      continue;
    VyrQelTraceServices::_Print->TraPrint("%d --> %s\n", i, specification->GetImpl()->IsA());
    const VyrIQelGeometryLink_var link(specification);
    if (!link)
      continue;
    int count = 0;
    VyrQelTopologicalObject** objects = nullptr;
    if (FAILED(link->GetTopologicalObjects(local, count, objects)) || count < 1)
    {
      // The array belongs to this loop and is released on both paths, also when the call failed;
      // the objects it points to are not.
      delete[] objects;
      continue;
    }
    // The list is shared by all rounds and must be cleared, or domains of the previous
    // specification would join this group.
    group.RemoveAll();
    for (int k = 0; k < count && objects; ++k)
    {
      VyrQelTopologicalObject* object = objects[k];
      if (object && object->GetDimension() == VyrQelTopologicalDimension::Domain)
        group.Append(object);
    }
    delete[] objects;
    // Remembers the domains so that the rib loop does not compute them a second time.
    for (VyrQelTopologicalObject* domain : group)
      done.Append(domain);
    grouping.SetDomains(group);
    grouping.ComputeDomainsData(0);
  }

  // The fillet ribs not already given by a specification, each with its feature's domains.
  VyrQelListOfTopologicalObject ribs;
  VyrQelTopRulesServices::GetDomainsFromFilletRibs(algorithms, ribs);
  for (VyrQelTopDomain* rib : VyrTyped<VyrQelTopDomain>(ribs))
  {
    // Locate gives a position above 0 for a domain already handled. The list also grows in this
    // loop: if the group of rib A contains rib B, B is skipped when its turn comes.
    if (done.Locate(rib) > 0)
      continue;
    group.RemoveAll();
    VYR_TRY(VyrQelTopFeatureServices::GetFeatureRibDomains(rib, group));
    grouping.SetDomains(group);
    grouping.ComputeDomainsData(0);
    for (VyrQelTopologicalObject* domain : group)
      done.Append(domain);
  }
  // Called after both loops, when the data of all groups has been computed.
  grouping.Create1DSubGeometries();
  return S_OK;
}

HRESULT VyrEQelTopology::Build1DSubGeometries()
{
  VyrQelTopManager* manager = GetTopologyManager();
  if (!manager)
    return E_INVALIDARG;
  // The switch object is built on the first call and kept for later ones. When it is on, fewer
  // holes get corners and the external contours are left out.
  static const VyrSwitch noMeshFlow("VyrQelNoMeshFlow1D");
  const bool noFlow = noMeshFlow.IsOn();
  VyrTrace* print = VyrQelTraceServices::_Print;
  print->TraPrint("\nBegin Build 1D sub geometries:\n------------------------------\n\n");
  const double start = VyrQelTimer(0);
  VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  if (!specifications)
    return VYR_FAIL("the topology has no mesh specifications");
  double size = 0.0;
  double minimum = 0.0;
  double maximum = 0.0;
  specifications->GetMeshSizes(size, minimum, maximum);

  // The corners of the holes that are no circles.
  int holes = 0;
  int holeCorners = 0;
  for (VyrQelTopFace* face = manager->GetFirstFace(); face; face = static_cast<VyrQelTopFace*>(face->GetNext()))
  {
    const int status = static_cast<int>(face->GetStatus());
    // The face must come from a hole and be neither sewn nor collapsed: 0x2000 passes, while
    // 0x6000 and 0x3000 are skipped.
    if (!(status & kFaceFromHole) || (status & (kFaceAlreadySewn | kFaceCollapsed)))
      continue;
    // Only the first contour of the face is looked at.
    VyrQelTopFaceContour* contour = face->GetFirstContour();
    if (!contour || contour->HasStatus(kContourExcluded) || contour->HasStatus(kContourExcludedToo))
      continue;
    // This filter runs before the count, so with the switch on the number of holes covers only
    // those that meet the washer conditions.
    if (noFlow && !VyrQelTopManagerAlgorithmsServices::Check2DHoleWasherConditions(contour))
      continue;
    // Counted before the shape is known: circular holes are included in the total although they
    // add no corners.
    ++holes;
    VyrQelTop2DHoleProperties* properties = VyrQelTopManagerAlgorithmsServices::GetExternalContourProperty(contour);
    if (!properties || properties->GetShape() == VyrQelTop2DHoleProperties::HoleShapeCircular)
      continue;
    // Starts at 0 for each hole, so one that matches neither branch below adds nothing to the
    // total.
    int corners = 0;
    // With the switch off every hole that gets here has its corners made; with it on, only
    // rectangular ones without the no-corners status.
    if (!noFlow)
    {
      properties->SetDebugMode(0);
      properties->CreateContourSubGeometries(minimum, size, corners);
    }
    else if (!properties->HasStatus(kHoleStatusNoCorners) &&
             properties->GetShape() == VyrQelTop2DHoleProperties::HoleShapeRectangular)
      properties->CreateContourSubGeometries(minimum, size, corners);
    holeCorners += corners;
  }

  // The corners of the external contours.
  int externalContours = 0;
  int externalCorners = 0;
  if (!noFlow)
  {
    const VyrQelListOfTopologicalObject* contours = manager->GetExternalContours();
    // No list of external contours ends the work successfully, before the statistics and the
    // closing trace; corners already made on holes remain.
    if (!contours)
      return S_OK;
    for (VyrQelTopFaceContour* contour : VyrTyped<VyrQelTopFaceContour>(*contours))
    {
      VyrQelTop2DHoleProperties* properties =
          contour ? VyrQelTopManagerAlgorithmsServices::GetExternalContourProperty(contour) : nullptr;
      if (!properties)
        continue;
      properties->SetDebugMode(0);
      int corners = 0;
      properties->CreateContourSubGeometries(minimum, size, corners);
      externalCorners += corners;
    }
    // The whole list is counted, including contours skipped above: five contours of which two have
    // no properties still give 5.
    externalContours = contours->Size();
    print->TraPrint("Number of external contours                : %d\n", externalContours);
    print->TraPrint("Number of corners in part external contours: %d\n", externalCorners);
  }
  else
  {
    print->TraPrint("Number of holes                            : %d\n", holes);
    print->TraPrint("Number of corners in holes                 : %d\n", holeCorners);
  }
  // With the switch on, both external counts are recorded as 0.
  RecordStatistics(holes, holeCorners, externalContours, externalCorners, size, minimum, *specifications);
  print->TraPrint("\nEnd Build 1D sub geometries CPU: %f (ms)\n\n", VyrQelTimer(0) - start);
  return S_OK;
}
