// The partitions of one test studio laid out by hand on the plane z = 0: vertices, each with a node
// of its own when asked; edges from one vertex to another over a curve; and the face that edges
// bound. Tags count up from 1 in the order the partitions are made.
#pragma once

#include "VyrIQelStPartition.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStNode.h"
#include "VyrQelTessCurve.h"
#include "VyrTestStudio.h"

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

struct VyrTestPartitionLayout
{
  VyrTestPartitionLayout() = default;
  // On a studio of the test's making, standing for `on` (see VyrTestStudio).
  VyrTestPartitionLayout(VyrQelStudioBase* made, VyrBaseUnknown* on) : test(made, on) {}

  VyrTestStudio test;
  unsigned int tag = 0;
  std::vector<VyrQelExtIStPartition0D*> vertices;
  std::vector<VyrQelExtIStPartition1D*> edges;
  VyrQelExtIStPartition2D* face = nullptr;

  VyrQelExtIStPartition0D* Vertex(std::array<double, 2> p, bool withNode)
  {
    auto* vertex = new VyrQelExtIStPartition0D();
    const double xyz[3] = {p[0], p[1], 0.0};
    vertex->SetGeometry(xyz, nullptr);
    vertex->SetTag(++tag);
    vertex->Initialize(test.studio, 0, nullptr, nullptr);
    vertex->Release();
    if (withNode)
    {
      std::unique_ptr<VyrQelPointOnSupport> point(vertex->CreatePoint());
      point->LocateOnSupport(nullptr, 1);
      VyrQelStNode* node = nullptr;
      vertex->CreateNode(point.get(), node);
    }
    vertices.push_back(vertex);
    return vertex;
  }

  // An edge from vertex a to vertex b over the curve, whose reference it takes over.
  VyrQelExtIStPartition1D* Edge(std::size_t a, std::size_t b, VyrQelTessCurve* curve)
  {
    auto* edge = new VyrQelExtIStPartition1D();
    edge->SetTag(++tag);
    VyrIQelStPartition* fathers[2] = {vertices[a], vertices[b]};
    int orientations[2] = {-1, 1};
    edge->Initialize(test.studio, 2, fathers, orientations);
    edge->Release();
    edge->SetGeometry(curve);
    curve->Release();
    edges.push_back(edge);
    return edge;
  }

  // The face bounded by those edges, each taken along its own direction (1) or against it (-1).
  void Face(std::vector<VyrIQelStPartition*> fathers, std::vector<int> orientations)
  {
    face = new VyrQelExtIStPartition2D();
    face->SetTag(++tag);
    face->Initialize(test.studio, static_cast<unsigned int>(fathers.size()), fathers.data(),
                     orientations.data());
    face->Release();
  }

  // The face bounded by every edge in the order they were made, each along its own direction.
  void Face()
  {
    Face(std::vector<VyrIQelStPartition*>(edges.begin(), edges.end()), std::vector<int>(edges.size(), 1));
  }

  // Makes each partition of this layout, a work layout laid out like `source`, stand for the source
  // partition made in the same order, as in a work studio: every vertex and edge takes the source's
  // geometry and mesh.
  void StandFor(const VyrTestPartitionLayout& source)
  {
    std::vector<VyrIQelStPartition*> from;
    std::vector<VyrIQelStPartition*> to;
    for (VyrIQelStPartition* p = source.test.studio->GetFirstPartition(); p; p = p->GetNext())
      from.push_back(p);
    for (VyrIQelStPartition* p = test.studio->GetFirstPartition(); p; p = p->GetNext())
      to.push_back(p);
    for (std::size_t i = 0; i < to.size(); ++i)
    {
      to[i]->SetExported(from[i]);
      if (from[i]->GetDimension() <= 1)
        dynamic_cast<VyrQelExtIStPartition*>(to[i]->GetImpl())->ImportFromPartition(from[i]);
    }
  }
};
