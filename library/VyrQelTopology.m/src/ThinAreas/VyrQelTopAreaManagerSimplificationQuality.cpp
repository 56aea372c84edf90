// Two services of the simplification used around a run: after it, the vertex in the middle of each
// edge of a two-edge contour comes back when the contour would otherwise get too few mesh edges;
// and the mesh elements of a partition that lie in the thin areas of its domain are listed.
#include "VyrQelTopAreaManagerSimplification.h"

#include "VyrIQelStPartition.h"
#include "VyrMathVector.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMath.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopContour.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopStudioServices.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
constexpr double kPositionTolerance = 1e-6;  // of the scale factor
constexpr double kRightAngle = 90.0;
// Angles from 80 to 100 degrees pass, both bounds included.
constexpr double kRightAngleTolerance = 10.0;  // degrees either side of a right angle
// Serves for the number of edges in a contour and for the number of mesh edges it would get.
constexpr int kTwoEdges = 2;
constexpr double kTriangleCornerShare = 0.33;
constexpr double kQuadCornerShare = 0.25;

// The vertex inside a two-edge contour's edge that would bring it a mesh edge more: the edge is a
// wire of two short components at about a right angle. Null when the edge does not qualify;
// count receives the mesh edges the edge would get as it is.
VyrQelTopVertex* MiddleVertex(VyrQelTopEdge* edge, double simplificationSize, double topologySize, int& count)
{
  // Two components and exactly one internal vertex mean that the vertex joins the two parts of the
  // wire, so its angle is the one between them.
  if (!edge || edge->GetNumberOfComponents() != 2)
    return nullptr;
  VyrQelListOfTopologicalObject inside;
  edge->GetInternalVertices(inside, 1);
  if (inside.Size() != 1)
    return nullptr;
  auto* vertex = static_cast<VyrQelTopVertex*>(inside.GetFastAt(0));
  VyrQelTopEdgeWire* wire = vertex ? vertex->GetCurrentEdgeWire() : nullptr;
  if (!wire)
    return nullptr;
  VyrQelTopEdge* components[2] = {nullptr, nullptr};
  for (int i = 0; i < 2; ++i)
  {
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* second = nullptr;
    int orientation = 0;
    if (FAILED(wire->GetComponentAt(i, components[i], first, second, orientation)) || !components[i])
      return nullptr;
    // A component exactly as long as the simplification size still qualifies; one longer component
    // rules out the whole edge.
    if (components[i]->GetLengthOnTess() > simplificationSize)
      return nullptr;
  }
  // GetAngle answers in radians. An angle of 1.5 becomes about 85.9 degrees, 4.1 away from a right
  // angle, and is accepted.
  const double degrees = vertex->GetAngle(components[0], components[1], -1.0, 0, 0, 0) * 180.0 / std::numbers::pi;
  if (std::fabs(degrees - kRightAngle) > kRightAngleTolerance)
    return nullptr;
  // One more mesh edge than nodes inside: no node gives 1, two nodes give 3. It is set only on
  // success, so callers have to test the vertex before they use the count.
  count = 1 + VyrQelMath::ComputeNumberOfNode(edge->GetLengthOnTess(), topologySize);
  return vertex;
}
}  // namespace

// First collects the vertices from all active domains, then activates them. Activating during the
// search would change the edges and contours that the loops are still walking.
HRESULT VyrQelTopAreaManagerSimplification::ReactivateVertexForMeshQuality(VyrQelTopManagerAlgorithms* algorithms)
{
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  VyrQelTopModifier* modifier = algorithms ? algorithms->GetModifier() : nullptr;
  if (!specifications || !modifier)
    return E_FAIL;
  // A topology whose external contours were never counted (-1) reads as closed, as it does for the
  // choice of the simplification steps.
  const bool closed = manager->GetSupportDimension() == 3 || manager->GetNumberOfExternalContours() < 1;
  // An open topology, or a run without simplification, is a normal case with nothing to bring
  // back, so it returns S_OK and not a failure.
  if (!closed || !specifications->IsSimplificationRequested())
    return S_OK;

  const double topologySize = specifications->GetMaxSize();
  const double simplificationSize = specifications->GetSimplificationSize();
  VyrQelListOfTopologicalObject vertices;
  for (VyrQelTopDomain* domain = manager->GetFirstDomain(); domain; domain = domain->GetNext())
  {
    if (!domain->IsActive())
      continue;
    VyrQelListOfTopologicalObject contours;
    domain->GetActiveContours(contours);
    for (int c = 0; c < contours.Size(); ++c)
    {
      auto* contour = static_cast<VyrQelTopContour*>(contours.GetFastAt(c));
      if (!contour || contour->GetNumberOfComponents() != kTwoEdges)
        continue;
      VyrQelTopVertex* middle[2] = {nullptr, nullptr};
      int count = 0;
      for (int i = 0; i < kTwoEdges; ++i)
      {
        int edgeCount = 0;
        middle[i] = MiddleVertex(contour->GetEdgeAt(i), simplificationSize, topologySize, edgeCount);
        // Both edges have to qualify, so the second isn't examined once the first has failed.
        if (!middle[i])
          break;
        count += edgeCount;
      }
      // The vertices are taken in pairs, and only when the contour would get exactly two mesh
      // edges. Counts of 1 and 1 qualify; 1 and 2 give three, and the contour is left alone.
      if (middle[0] && middle[1] && count == kTwoEdges)
      {
        vertices.Append(middle[0]);
        vertices.Append(middle[1]);
      }
    }
  }
  // An edge shared by two domains brings the same vertex once from each, and it must be activated
  // a single time.
  vertices.RemoveDuplicate();
  for (int i = 0; i < vertices.Size(); ++i)
  {
    auto* vertex = static_cast<VyrQelTopVertex*>(vertices.GetFastAt(i));
    VyrQelTopEdge* first = nullptr;
    VyrQelTopEdge* second = nullptr;
    modifier->ActivateVertex(vertex, first, second);
    if (VyrTrace* print = VyrQelTraceServices::_Print)
      print->TraPrint("VyrQelTopAreaManagerSimplification::ReactivateVertexForMeshQuality: Activate vertex %u of "
                      "potential 3 mesh edges contours\n",
                      vertex->GetTag());
  }
  return S_OK;
}

namespace
{
// An element and its sample points: its centre, then one point near each corner.
struct Sampled
{
  // Null marks a record that takes no further part: an element that could not be sampled, or one
  // already listed as bad.
  VyrQelStObject* element = nullptr;
  int count = 0;
  // A quadrangle fills all five, the centre and four corner points. A triangle uses four, and
  // count tells how many are valid.
  std::array<VyrMathVector, 5> points;
};

Sampled Sample(VyrQelTopStudioServices& studio, VyrQelStObject* element)
{
  Sampled sampled;
  double centre[3] = {0.0, 0.0, 0.0};
  double xyz[4][3] = {};
  const int corners = studio.GetFaceCorners(element, centre, xyz);
  // Faces with another number of corners keep a null element, so the search skips them without a
  // separate test.
  if (corners != 3 && corners != 4)
    return sampled;
  VyrMathVector corner[4];
  for (int i = 0; i < corners; ++i)
    corner[i] = VyrMathVector(xyz[i]);
  sampled.points[0] = VyrMathVector(centre);
  for (int i = 0; i < corners; ++i)
  {
    // For a quadrangle the point lies a quarter of the way along the diagonal from its corner:
    // from (0,0) with the opposite corner at (4,4) it is (1,1). This keeps the sample inside and
    // off the border that neighbouring elements share.
    if (corners == 3)
      sampled.points[i + 1] =
          (2.0 * corner[i] + 0.5 * (corner[(i + 1) % 3] + corner[(i + 2) % 3])) * kTriangleCornerShare;
    else
      sampled.points[i + 1] = (3.0 * corner[i] + corner[(i + 2) % 4]) * kQuadCornerShare;
  }
  sampled.element = element;
  sampled.count = corners + 1;
  return sampled;
}

// One cell of a cut strip: three or four corners, numbered from 1 on each side.
struct Cell
{
  int corners = 0;
  int index[4] = {0, 0, 0, 0};
  bool onSide1[4] = {false, false, false, false};
};

Cell Triangle(bool s0, int i0, bool s1, int i1, bool s2, int i2)
{
  // The unused fourth corner is filled with 0 and false; readers stop at the corner count.
  return Cell{3, {i0, i1, i2, 0}, {s0, s1, s2, false}};
}
Cell Quad(bool s0, int i0, bool s1, int i1, bool s2, int i2, bool s3, int i3)
{
  return Cell{4, {i0, i1, i2, i3}, {s0, s1, s2, s3}};
}
constexpr bool P = true;   // a corner of side 1
constexpr bool Q = false;  // a corner of side 2

// The cells of an area's strip by its shape kind; the order in which the kinds are tested decides.
std::vector<Cell> CutStrip(const VyrQelTopArea* area, int n1, int n2)
{
  // Cells refer to points by side and number only, so the caller looks up the coordinates and
  // drops cells whose numbers are out of range. A kind without a branch gives no cells.
  std::vector<Cell> cells;
  const bool pointedStart = area->Is(VyrQelTopAreaIsEnd1Pointe) != 0;
  const bool pointedEnd = area->Is(VyrQelTopAreaIsEnd2Pointe) != 0;
  if (area->Is(VyrQelTopAreaIsOpen | VyrQelTopAreaIsClosed))
  {
    // The first and last cells are made apart because a pointed end turns them into triangles.
    // With five points a side and no pointed end, they cover points 1 to 2 and 4 to 5, and the
    // loop adds 2 to 3 and 3 to 4.
    cells.push_back(pointedStart ? Triangle(P, 1, P, 2, Q, 2) : Quad(P, 1, P, 2, Q, 2, Q, 1));
    for (int k = 1; k <= n1 - 3; ++k)
      cells.push_back(Quad(P, k + 1, P, k + 2, Q, k + 2, Q, k + 1));
    cells.push_back(pointedEnd ? Triangle(P, n1 - 1, P, n1, Q, n1 - 1) : Quad(P, n1 - 1, P, n1, Q, n2, Q, n2 - 1));
  }
  else if (area->Is(VyrQelTopAreaIsHalfPoint2))
  {
    // Side 2 is reduced to its point 1, so the strip is a fan around it. Four points on side 1
    // give three triangles: 1-2, 2-3 and 3-4, each with that point.
    if (!pointedStart && !pointedEnd)
      for (int k = 1; k <= n1 - 1; ++k)
        cells.push_back(Triangle(P, k, P, k + 1, Q, 1));
  }
  else if (area->Is(VyrQelTopAreaIsHalfPoint1))
  {
    // The same fan with the sides exchanged: with three points on side 2, the triangles join point
    // 1 of side 1 to 2-1 and then to 3-2.
    if (!pointedStart && !pointedEnd)
      for (int k = 1; k <= n2 - 1; ++k)
        cells.push_back(Triangle(P, 1, Q, k + 1, Q, k));
  }
  else if (area->Is(VyrQelTopAreaIsHalfClosed1))
  {
    // Side 1 has two points more than side 2 unless the counts were made equal.
    const int e = n1 == n2 + 2 ? 0 : 1;
    if (!pointedStart)
      cells.push_back(e == 0 ? Triangle(P, 1, P, 2, Q, 1) : Quad(P, 1, P, 2, Q, 2, Q, 1));
    // The shift e sets which points of side 2 face side 1. With 6 and 4 points, e is 0 and points
    // 2-3 of side 1 face 1-2 of side 2; with 5 and 5, e is 1 and 2-3 face 2-3. The closing cell
    // returns to point 1 of side 1.
    for (int k = 1; k <= n1 - 3; ++k)
      cells.push_back(Quad(P, k + 1, P, k + 2, Q, k + 1 + e, Q, k + e));
    if (!pointedEnd)
      cells.push_back(e == 0 ? Triangle(P, n1 - 1, P, 1, Q, n2) : Quad(P, n1 - 1, P, 1, Q, n2, Q, n2 - 1));
  }
  else if (area->Is(VyrQelTopAreaIsHalfClosed2))
  {
    const int e = n2 == n1 + 2 ? 0 : 1;
    if (!pointedStart)
      cells.push_back(e == 0 ? Triangle(P, 1, Q, 2, Q, 1) : Quad(P, 1, P, 2, Q, 2, Q, 1));
    // Here side 2 carries the extra points, so the shift applies to side 1. With 3 and 5 points, e
    // is 0 and the loop makes two quadrangles: 1-2 facing 2-3, then 2-3 facing 3-4.
    for (int k = 1; k <= n2 - 3; ++k)
      cells.push_back(Quad(P, k + e, P, k + 1 + e, Q, k + 2, Q, k + 1));
    if (!pointedEnd)
      cells.push_back(e == 0 ? Triangle(P, n1, P, n1 - 1, Q, 1) : Quad(P, n1 - 1, P, n1, Q, 1, Q, n2 - 1));
  }
  return cells;
}

// Whether one of the sample points of the element lies in the cell.
bool SampleInCell(const Sampled& sampled, const double (*corner)[3], int corners)
{
  for (int i = 0; i < sampled.count; ++i)
  {
    const double point[3] = {sampled.points[i][0], sampled.points[i][1], sampled.points[i][2]};
    double foot[3] = {0.0, 0.0, 0.0};
    double distance[3] = {0.0, 0.0, 0.0};
    const int answer = corners == 3
                           ? VyrQelMath::TrianglePointProjection(corner[0], corner[1], corner[2], point, foot, distance)
                           : VyrQelMath::QuadPointProjection(corner[0], corner[1], corner[2], corner[3], point, foot,
                                                             distance);
    // An answer of 0 is taken as a hit, and one sample point is enough. An element that only
    // partly overlaps the cell can therefore count.
    if (answer == 0)
      return true;
  }
  return false;
}
}  // namespace

// Cuts each thin area of the partition's domain into cells and adds to the bad list the candidates
// that have a sample point in one of them. The list is only added to, never cleared here.
HRESULT VyrQelTopAreaManagerSimplification::GetListOfBadHeightElements(VyrIQelStPartition* partition,
                                                                       VyrQelStListOfObjects& candidates,
                                                                       VyrQelStListOfObjects& bad)
{
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  VyrQelTopStudioServices* studio = VyrQelTopStudioServices::Get();
  if (!manager || !partition || studio->ListSize(candidates) == 0)
    return VYR_FAIL("no topology, no partition or no candidates");
  auto* domain = dynamic_cast<VyrQelTopDomain*>(manager->GetObjectFromStreamNumber(partition->GetTag()));
  // A tag that names nothing is a failure, whereas an object that is not a domain simply has no
  // thin areas and ends in S_OK below.
  if (!manager->GetObjectFromStreamNumber(partition->GetTag()))
    return VYR_FAIL("the partition's tag names no object");
  const double tol = kPositionTolerance * GetScaleFactor();
  VyrQelArrayOfPtr* areas = nullptr;
  if (!domain || !GetAreasOnDomain(domain, areas) || !areas || areas->Size() == 0)
    return S_OK;

  // The samples don't depend on the areas, so they are computed once and reused for each cell of
  // each area.
  const std::vector<VyrQelStObject*> elements = studio->ListItems(candidates);
  std::vector<Sampled> records;
  records.reserve(elements.size());
  for (VyrQelStObject* element : elements)
    records.push_back(Sample(*studio, element));

  for (VyrQelTopArea* area : VyrTyped<VyrQelTopArea>(*areas))
  {
    // These kinds are left out before the points are asked for, as CutStrip has no branch of its
    // own for them.
    if (!area || area->IsDeleted() ||
        area->Is(VyrQelTopAreaIsPoint | VyrQelTopAreaIsHalfClosed1HalfPoint2 | VyrQelTopAreaIsHalfClosed2HalfPoint1))
      continue;
    VyrQelTopPositionOnArea* s1 = area->GetPtOnArea(1, 1);
    VyrQelTopPositionOnArea* e1 = area->GetPtOnArea(1, 2);
    VyrQelTopPositionOnArea* s2 = area->GetPtOnArea(2, 1);
    VyrQelTopPositionOnArea* e2 = area->GetPtOnArea(2, 2);
    if (!s1 || !e1 || !s2 || !e2)
      continue;
    int n1 = 0;
    int n2 = 0;
    double step1 = 0.0;
    double step2 = 0.0;
    if (FAILED(GetPointsAndSteps(area, GetWidthLimit(), n1, step1, n2, step2)) || n1 + n2 == 0)
      continue;
    // The arrays from GetPoints belong to this loop and are released with delete[] at the end of
    // each turn. The cells pair equal numbers across the strip, so both sides have to be numbered
    // from the area's start to its end.
    const std::unique_ptr<double[]> side1(GetPoints(n1, step1, s1, e1, tol));
    const std::unique_ptr<double[]> side2(GetPoints(n2, -step2, s2, e2, tol));
    if (!side1 || !side2)
      continue;
    for (const Cell& cell : CutStrip(area, n1, n2))
    {
      double corner[4][3] = {};
      bool inside = true;
      for (int c = 0; c < cell.corners && inside; ++c)
      {
        const int count = cell.onSide1[c] ? n1 : n2;
        const double* points = cell.onSide1[c] ? side1.get() : side2.get();
        const int index = cell.index[c];
        // A cell whose corner passes a side's points is skipped.
        inside = index >= 1 && index <= count;
        // Points are stored as consecutive triples and numbered from 1, so point 3 is read from
        // positions 6, 7 and 8.
        if (inside)
          for (int k = 0; k < 3; ++k)
            corner[c][k] = points[3 * (index - 1) + k];
      }
      if (!inside)
        continue;
      for (Sampled& record : records)
      {
        if (!record.element || !SampleInCell(record, corner, cell.corners))
          continue;
        studio->AddToList(bad, record.element);
        // The record is retired once its element is listed. Cells of the same or another area
        // could contain it too, and it would otherwise be added again.
        record.element = nullptr;
      }
    }
  }
  return S_OK;
}
