// A flat stadium on the test plate for the bead computation: its straight part runs from `left` to
// `right` at height `middleY`, its caps are half circles of `radius`, and its boundary is two edges
// that meet at the middle of its long sides; or a half bead, the same stadium cut square at `right`
// with its open side as one edge. A work layout on the plate's support stands for the source layout,
// as in a work studio; with a meshed boundary each source edge carries mesh edges about `size` long.
#pragma once

#include "VyrIQelCriteriaSet.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStNode.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrTestBodies.h"
#include "VyrTestBoundaryMesh.h"
#include "VyrTestPartitionLayout.h"
#include "VyrTestStudio.h"
#include "VyrTestStudioMeasures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

struct VyrTestStadiumShape
{
  double size = 2.0;  // h
  double left = 32.0;
  double right = 68.0;
  double middleY = 25.0;
  double radius = 2.0;
};

struct VyrTestStadium
{
  using Shape = VyrTestStadiumShape;
  using Xy = std::array<double, 2>;

  // Points along a segment, about every half millimetre, without the last one.
  static void Segment(Xy from, Xy to, std::vector<double>& xyz)
  {
    const int n = std::max(1, static_cast<int>(std::lround(2.0 * std::hypot(to[0] - from[0], to[1] - from[1]))));
    for (int k = 0; k < n; ++k)
      xyz.insert(xyz.end(), {from[0] + (to[0] - from[0]) * k / n, from[1] + (to[1] - from[1]) * k / n, 0.0});
  }

  // Points along a cap, counterclockwise from angle a0 to a1 about (cx, middleY), without the last one.
  static void Cap(const Shape& shape, double cx, double a0, double a1, std::vector<double>& xyz)
  {
    constexpr int kPoints = 32;
    for (int k = 0; k < kPoints; ++k)
    {
      const double angle = a0 + (a1 - a0) * k / kPoints;
      xyz.insert(xyz.end(),
                 {cx + shape.radius * std::cos(angle), shape.middleY + shape.radius * std::sin(angle), 0.0});
    }
  }

  static void Close(Xy last, std::vector<double>& xyz) { xyz.insert(xyz.end(), {last[0], last[1], 0.0}); }

  struct Layout : VyrTestPartitionLayout
  {
    void Edge(int a, int b, const std::vector<double>& xyz)
    {
      VyrTestPartitionLayout::Edge(static_cast<std::size_t>(a), static_cast<std::size_t>(b),
                                   new VyrQelTessCurve(static_cast<int>(xyz.size() / 3), xyz.data(), 1, nullptr));
    }

    // The bead, counterclockwise: from the middle of the bottom side round the right cap to the middle
    // of the top side, then round the left cap back.
    void Bead(const Shape& s, bool withNodes)
    {
      const double middle = (s.left + s.right) / 2.0;
      const double bottom = s.middleY - s.radius;
      const double top = s.middleY + s.radius;
      const double pi = std::numbers::pi;
      Vertex({middle, bottom}, withNodes);
      Vertex({middle, top}, withNodes);
      std::vector<double> right;
      Segment({middle, bottom}, {s.right, bottom}, right);
      Cap(s, s.right, -pi / 2.0, pi / 2.0, right);
      Segment({s.right, top}, {middle, top}, right);
      Close({middle, top}, right);
      Edge(0, 1, right);
      std::vector<double> left;
      Segment({middle, top}, {s.left, top}, left);
      Cap(s, s.left, pi / 2.0, 3.0 * pi / 2.0, left);
      Segment({s.left, bottom}, {middle, bottom}, left);
      Close({middle, bottom}, left);
      Edge(1, 0, left);
      Face();
    }

    // The half bead: the open side from (right, bottom) to (right, top), then round the left cap.
    void HalfBead(const Shape& s, bool withNodes)
    {
      const double bottom = s.middleY - s.radius;
      const double top = s.middleY + s.radius;
      const double pi = std::numbers::pi;
      Vertex({s.right, bottom}, withNodes);
      Vertex({s.right, top}, withNodes);
      std::vector<double> open;
      Segment({s.right, bottom}, {s.right, top}, open);
      Close({s.right, top}, open);
      Edge(0, 1, open);
      std::vector<double> rest;
      Segment({s.right, top}, {s.left, top}, rest);
      Cap(s, s.left, pi / 2.0, 3.0 * pi / 2.0, rest);
      Segment({s.left, bottom}, {s.right, bottom}, rest);
      Close({s.right, bottom}, rest);
      Edge(1, 0, rest);
      Face();
    }
  };

  explicit VyrTestStadium(bool half, bool meshedBoundary = false, const Shape& shape = Shape())
      : shape(shape), support(VyrTestSupportOf(VyrTestBodies::Plate()))
  {
    for (Layout* layout : {&source, &work})
      half ? layout->HalfBead(shape, layout == &source) : layout->Bead(shape, layout == &source);
    if (meshedBoundary)
      for (VyrQelExtIStPartition1D* edge : source.edges)
        MeshEdge(edge);
    work.StandFor(source);
    studio()->SetGeomSupport(support.get());
    studio()->SetMeshSizes(shape.size, 0.25 * shape.size, 4.0 * shape.size);
    criteria = VyrTestMaxAngleCriteria();
    studio()->SetCriteriaSet(criteria);
  }
  ~VyrTestStadium() { studio()->SetGeomSupport(nullptr); }
  VyrTestStadium(const VyrTestStadium&) = delete;
  VyrTestStadium& operator=(const VyrTestStadium&) = delete;

  // Nodes about every h along the source edge between the nodes of its vertices, joined by edges.
  void MeshEdge(VyrQelExtIStPartition1D* edge)
  {
    unsigned int n = 0;
    VyrIQelStPartition** ends = edge->GetFathers(n);
    const VyrQelTessCurve* curve = edge->GetCurve();
    const double length = curve->GetLength(-1);
    const int nbEdges = std::max(1, static_cast<int>(std::lround(length / shape.size)));
    std::vector<VyrQelStNode*> nodes = {static_cast<VyrQelStNode*>(ends[0]->GetFirst(VyrQelStTypeNode))};
    for (int k = 1; k < nbEdges; ++k)
    {
      double xyz[3] = {};
      int segment = 0;
      curve->GetCoorOnTess(length * k / nbEdges, segment, xyz);
      std::unique_ptr<VyrQelPointOnSupport> point(edge->CreatePoint());
      point->SetCoordinates(xyz);
      point->LocateOnSupport(nullptr, 1);
      VyrQelStNode* node = nullptr;
      edge->CreateNode(point.get(), node);
      nodes.push_back(node);
    }
    nodes.push_back(static_cast<VyrQelStNode*>(ends[1]->GetFirst(VyrQelStTypeNode)));
    for (std::size_t k = 1; k < nodes.size(); ++k)
      source.test.EdgeBetween(edge, nodes[k - 1], nodes[k]);
    edge->SetMeshState(VyrQelStMeshMeshed);
  }

  VyrQelStudioBase* studio() { return work.test.studio; }
  VyrIQelStPartition* face() { return work.face; }
  // The corners of the half bead's open side.
  VyrQelStListOfPartitions Corners()
  {
    VyrQelStListOfPartitions corners(10);
    corners.Add(work.vertices[0]);
    corners.Add(work.vertices[1]);
    return corners;
  }

  Shape shape;
  std::unique_ptr<VyrQelTessSupport> support;
  Layout source;
  Layout work;
  VyrIQelCriteriaSet_var criteria;
};
