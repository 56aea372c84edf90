/*
 * Builds small meshes on a flat plate and measures them. The constructor ties the support, the
 * criteria and one face partition to the studio, then finds which way the support's normal points.
 * Face relies on that direction to turn its nodes, so callers list them counterclockwise as seen
 * from above. The two measures at the end work on the coordinates of a partition's nodes alone.
 */
#include "VyrTestFlatStudio.h"

#include "VyrQel2DPointOnSupport.h"
#include "VyrQelCriteriaSetServicesPrivate.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrTestBodies.h"
#include "VyrTestBoundaryMesh.h"
#include "VyrTestStudioMeasures.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

VyrTestFlatStudio::VyrTestFlatStudio() : support(VyrTestSupportOf(VyrTestBodies::Plate()))
{
  // Without a support no face partition is made, so a test must check for one before it adds
  // nodes.
  if (!support)
    return;
  test.studio->SetGeomSupport(support.get());
  criteria = VyrTestMaxAngleCriteria();
  test.studio->SetCriteriaSet(criteria);
  test.studio->SetCriteriaSetForShape(criteria);
  face = test.AddFacePartition(1);
  const double middle[3] = {kWidth / 2.0, kHeight / 2.0, 0.0};
  VyrQel2DPointOnSupport point(support.get(), middle);
  double normal[3] = {0.0, 0.0, 1.0};
  // The normal is taken at the middle of the plate, away from its borders; if it cannot be had,
  // _up keeps its initial value.
  if (SUCCEEDED(point.LocateOnSupport(nullptr, 0)) && SUCCEEDED(point.EvalDirection(normal)))
    _up = normal[2] >= 0.0;
}

VyrQelStNode* VyrTestFlatStudio::Node(double x, double y)
{
  const double xyz[3] = {x, y, 0.0};
  VyrQel2DPointOnSupport point(support.get(), xyz);
  // A position off the plate gives null and makes no node.
  if (FAILED(point.LocateOnSupport(nullptr, 0)))
    return nullptr;
  VyrQelStNode* node = nullptr;
  face->CreateNode(&point, node);
  return node;
}

VyrQelStNode* VyrTestFlatStudio::NodeOn(VyrQelExtIStPartition* partition, double x, double y)
{
  const double xyz[3] = {x, y, 0.0};
  VyrQel2DPointOnSupport point(support.get(), xyz);
  point.LocateOnSupport(nullptr, 0);
  VyrQelStNode* node = nullptr;
  partition->CreateNode(&point, node);
  return node;
}

VyrQelStNode* VyrTestFlatStudio::NodeOnLine(VyrQelExtIStPartition1D* line, double x, double y)
{
  const double xyz[3] = {x, y, 0.0};
  // The line makes the point itself, so that it is of the kind the line locates on its own
  // geometry, not a point of the plate.
  const std::unique_ptr<VyrQelPointOnSupport> point(line->CreatePoint());
  point->SetCoordinates(xyz);
  point->LocateOnSupport(nullptr, 0);
  VyrQelStNode* node = nullptr;
  line->CreateNode(point.get(), node);
  return node;
}

VyrQelStFace* VyrTestFlatStudio::Face(const std::vector<VyrQelStNode*>& nodes)
{
  // The caller's list is left alone; on a plate whose normal points down, a, b, c, d becomes d, c,
  // b, a.
  std::vector<VyrQelStNode*> turned(nodes);
  if (!_up)
    std::reverse(turned.begin(), turned.end());
  VyrQelStFace* made = test.AddFace(face, turned);
  if (made)
    made->Exportable(1);
  return made;
}

std::vector<VyrQelStNode*> VyrTestFlatStudio::Grid(int nx, int ny, double size, double x0, double y0)
{
  std::vector<VyrQelStNode*> nodes;
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i)
      nodes.push_back(Node(x0 + i * size, y0 + j * size));
  // Nodes are stored row by row, nx + 1 to a row. A grid of 3 by 2 has 12 nodes and 6 quadrangles,
  // and its node (1, 2) is at 2 * 4 + 1 = 9.
  auto at = [&](int i, int j) { return nodes[static_cast<std::size_t>(j * (nx + 1) + i)]; };
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i)
      Face({at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
  return nodes;
}

// Areas come from x and y only and are positive for a counterclockwise face, or for a clockwise
// one when `up` is false. A negative result tells of a face turned over or folded; 1e300 means
// there was no triangle or quadrangle.
double VyrTestSmallestArea(VyrQelExtIStPartition* partition, bool up)
{
  const auto area = [up](const double* a, const double* b, const double* c) {
    const double twice = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
    return up ? 0.5 * twice : -0.5 * twice;
  };
  double smallest = 1e300;
  VyrQelStListOfObjects nodes(10);
  for (VyrQelStObject* object = partition->GetFirst(VyrQelStTypeFace); object; object = object->GetNext())
  {
    nodes.Reset();
    object->GetComposition(nodes);
    std::vector<const double*> xyz;
    for (VyrQelStObject* node : nodes)
      xyz.push_back(static_cast<VyrQelStNode*>(node)->GetCoordinates());
    if (xyz.size() == 3)
      smallest = std::min(smallest, area(xyz[0], xyz[1], xyz[2]));
    else if (xyz.size() == 4)
    {
      // A quadrangle, convex or not, is unfolded when one of its diagonals cuts it into two
      // triangles that both keep the orientation.
      const double first = std::min(area(xyz[0], xyz[1], xyz[2]), area(xyz[0], xyz[2], xyz[3]));
      // For (0,0), (2,0), (0.5,0.5), (0,2) the first diagonal gives 0.5 and 0.5, the second -1 and
      // 2. The minima are 0.5 and -1, and the larger, 0.5, counts: the quadrangle is concave but
      // not folded.
      const double second = std::min(area(xyz[1], xyz[2], xyz[3]), area(xyz[1], xyz[3], xyz[0]));
      smallest = std::min(smallest, std::max(first, second));
    }
  }
  return smallest;
}

// Measures the distance from the plane z = 0 on either side; a partition without nodes gives 0.
double VyrTestLargestHeight(VyrQelExtIStPartition* partition)
{
  double largest = 0.0;
  for (VyrQelStObject* object = partition->GetFirst(VyrQelStTypeNode); object; object = object->GetNext())
    largest = std::max(largest, std::abs(static_cast<VyrQelStNode*>(object)->GetCoordinates()[2]));
  return largest;
}
