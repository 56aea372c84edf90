/*
 * Takes counts, area and node positions from a partition, mostly by walking its object chains with
 * GetFirst and GetNext, and builds one criteria set for the tests. The functions share no state.
 */
#include "VyrTestStudioMeasures.h"

#include "VyrQelCriteriaSetServicesPrivate.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelStEdge.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

int VyrTestCountFaces(VyrQelExtIStPartition* partition, int nbEdges)
{
  int count = 0;
  for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    count += face->GetNbOfFathers() == nbEdges ? 1 : 0;
  return count;
}

VyrQelStEdge* VyrTestJoining(VyrQelStNode* first, VyrQelStNode* second)
{
  VyrQelStObject* ends[2] = {first, second};
  return VyrQelStEdge::Find(2, ends, nullptr);
}

int VyrTestEuler(VyrQelExtIStPartition* partition)
{
  // A grid of 2 by 1 quadrangles has 6 nodes, 7 edges and 2 faces, which gives 6 - 7 + 2 = 1.
  return partition->GetNumberOf(VyrQelStTypeNode) - partition->GetNumberOf(VyrQelStTypeEdge) +
         partition->GetNumberOf(VyrQelStTypeFace);
}

double VyrTestArea(VyrQelExtIStPartition* partition)
{
  double area = 0.0;
  VyrQelStListOfObjects nodes(10);
  for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
  {
    // The list is reused, so it is emptied before each face; otherwise the nodes of earlier faces
    // would be summed again.
    nodes.Reset();
    face->GetComposition(nodes);
    const int n = nodes.GetNumberOf();
    for (int k = 0; k < n; ++k)
    {
      double a[3];
      double b[3];
      static_cast<VyrQelStNode*>(nodes[k])->GetCoordinates(a);
      static_cast<VyrQelStNode*>(nodes[(k + 1) % n])->GetCoordinates(b);
      // Shoelace formula, z ignored: the unit square walked from (0, 0) counter-clockwise adds 0,
      // 0.5, 0.5 and 0.
      area += 0.5 * (a[0] * b[1] - a[1] * b[0]);
    }
  }
  // The sum is signed until here, so faces turning in opposite senses cancel out instead of adding
  // up.
  return std::abs(area);
}

std::map<unsigned int, std::array<double, 3>> VyrTestNodePositions(VyrQelExtIStPartition* partition)
{
  std::map<unsigned int, std::array<double, 3>> positions;
  for (VyrQelStObject* object = partition->GetFirst(VyrQelStTypeNode); object; object = object->GetNext())
  {
    std::array<double, 3> xyz{};
    static_cast<VyrQelStNode*>(object)->GetCoordinates(xyz.data());
    // Should two nodes have the same internal tag, the later one in the chain replaces the
    // earlier.
    positions[object->GetInternalTag()] = xyz;
  }
  return positions;
}

VyrIQelCriteriaSet_var VyrTestMaxAngleCriteria()
{
  const char* names[] = {"MaxAngle"};
  const double errors[] = {150.0};
  const double warnings[] = {120.0};
  VyrIQelCriteriaSet* set = nullptr;
  EXPECT_EQ(VyrQelCriteriaSetServicesPrivate::BuildWithCriteria(1, names, errors, warnings, nullptr, set), S_OK);
  VyrIQelCriteriaSet_var held;
  held.Attach(set);
  return held;
}
