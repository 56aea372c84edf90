// A rectangular face partition on the flat test plate, bounded by vertex and edge partitions whose
// nodes are located on the plate, as the topology mesher leaves a face before its inside is meshed;
// and a work studio on the same plate with a pattern partition standing for the face.
//
// The rectangle runs counterclockwise from corner 0 at (x0, y0). Each side is given by the
// abscissas of its nodes from its start corner (corners included); side 0 may be made of two edge
// partitions meeting at its node `split`, and side 2 may be an edge partition that runs against the
// loop (from corner 3 to corner 2).
#pragma once

#include "VyrQel2DPointOnSupport.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelPatStPartition.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelTessCurve.h"
#include "VyrTestFlatStudio.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

struct VyrTestPatternFace
{
  struct Layout
  {
    double x0 = 10.0;
    double y0 = 10.0;
    double width = 40.0;
    double height = 20.0;
    std::array<std::vector<double>, 4> abscissas;  // per side, from 0 to its length
    int split = 0;                                 // node of side 0 where a second edge starts (0: none)
    bool reverseSide2 = false;
  };

  // Evenly divided sides: `along` segments on sides 0 and 2, `across` on sides 1 and 3.
  static Layout Even(int along, int across, double width = 40.0, double height = 20.0)
  {
    Layout layout;
    layout.width = width;
    layout.height = height;
    for (int s = 0; s < 4; ++s)
    {
      const int segments = s % 2 == 0 ? along : across;
      const double length = s % 2 == 0 ? width : height;
      for (int k = 0; k <= segments; ++k)
        layout.abscissas[static_cast<std::size_t>(s)].push_back(length * k / segments);
    }
    return layout;
  }

  explicit VyrTestPatternFace(const Layout& layout) : layout(layout)
  {
    if (!flat.IsReady())
      return;
    VyrTestStudio& test = flat.test;
    const double cx[4] = {layout.x0, layout.x0 + layout.width, layout.x0 + layout.width, layout.x0};
    const double cy[4] = {layout.y0, layout.y0, layout.y0 + layout.height, layout.y0 + layout.height};
    unsigned int tag = 100;
    for (int c = 0; c < 4; ++c)
    {
      corners[c] = Vertex(++tag);
      cornerNodes[c] = Node(corners[c], cx[c], cy[c]);
    }
    // The position of abscissa t along side s, from its start corner.
    const auto along = [&](int s, double t) {
      const int e = (s + 1) % 4;
      const double length = s % 2 == 0 ? layout.width : layout.height;
      const double w = t / length;
      return std::array<double, 2>{cx[s] + w * (cx[e] - cx[s]), cy[s] + w * (cy[e] - cy[s])};
    };
    std::vector<VyrIQelStPartition*> fathers;
    std::vector<int> orientations;
    for (int s = 0; s < 4; ++s)
    {
      const std::vector<double>& t = layout.abscissas[static_cast<std::size_t>(s)];
      const int last = static_cast<int>(t.size()) - 1;
      // The pieces of the side: [from, to] node ranges, each one edge partition.
      std::vector<std::array<int, 2>> pieces = {{0, last}};
      VyrQelExtIStPartition0D* middle = nullptr;
      VyrQelStNode* middleNode = nullptr;
      if (s == 0 && layout.split > 0 && layout.split < last)
      {
        pieces = {{0, layout.split}, {layout.split, last}};
        middle = Vertex(++tag);
        const auto p = along(0, t[static_cast<std::size_t>(layout.split)]);
        middleNode = Node(middle, p[0], p[1]);
      }
      for (const auto& piece : pieces)
      {
        VyrIQelStPartition* start = piece[0] == 0 ? corners[s] : middle;
        VyrIQelStPartition* end = piece[1] == last ? corners[(s + 1) % 4] : middle;
        const bool reversed = s == 2 && layout.reverseSide2;
        auto* line = new VyrQelExtIStPartition1D();
        line->SetTag(++tag);
        VyrIQelStPartition* ends[2] = {reversed ? end : start, reversed ? start : end};
        int both[2] = {1, 1};
        line->Initialize(test.studio, 2, ends, both);
        line->Release();
        fathers.push_back(line);
        orientations.push_back(reversed ? -1 : 1);
        // The line's nodes in its own direction, with its edges.
        std::vector<int> order;
        for (int k = piece[0] + 1; k < piece[1]; ++k)
          order.push_back(k);
        if (reversed)
          std::reverse(order.begin(), order.end());
        VyrQelStNode* first = piece[0] == 0 ? cornerNodes[s] : middleNode;
        VyrQelStNode* second = piece[1] == last ? cornerNodes[(s + 1) % 4] : middleNode;
        // The line's curve through its nodes' positions, in its own direction.
        std::vector<double> xyz;
        const auto add = [&xyz](const double* p) { xyz.insert(xyz.end(), {p[0], p[1], p[2]}); };
        add((reversed ? second : first)->GetCoordinates());
        for (int k : order)
        {
          const auto p = along(s, t[static_cast<std::size_t>(k)]);
          const double point[3] = {p[0], p[1], 0.0};
          add(point);
        }
        add((reversed ? first : second)->GetCoordinates());
        auto* curve = new VyrQelTessCurve(static_cast<int>(xyz.size() / 3), xyz.data(), 1, nullptr);
        line->SetGeometry(curve);
        curve->Release();
        std::vector<VyrQelStNode*> chain = {reversed ? second : first};
        for (std::size_t k = 1; k + 1 < xyz.size() / 3; ++k)
          chain.push_back(OnLine(line, xyz.data() + 3 * k));
        chain.push_back(reversed ? first : second);
        for (std::size_t k = 0; k + 1 < chain.size(); ++k)
          test.EdgeBetween(line, chain[k], chain[k + 1]);
      }
    }
    face = new VyrQelExtIStPartition2D();
    face->SetTag(++tag);
    face->Initialize(test.studio, static_cast<unsigned int>(fathers.size()), fathers.data(),
                     orientations.data());
    face->Release();

    work.studio->SetGeomSupport(flat.support.get());
    pattern = new VyrQelPatStPartition(work.studio, face);
    for (VyrQelExtIStPartition0D* corner : corners)
      cornerList.Add(corner);
  }

  // The number of boundary nodes of the loop.
  int CountBoundaryNodes() const
  {
    int count = 0;
    for (const std::vector<double>& t : layout.abscissas)
      count += static_cast<int>(t.size()) - 1;
    return count;
  }

  VyrQelExtIStPartition0D* Vertex(unsigned int tag)
  {
    auto* vertex = new VyrQelExtIStPartition0D();
    vertex->SetTag(tag);
    vertex->Initialize(flat.test.studio, 0, nullptr, nullptr);
    vertex->Release();
    return vertex;
  }

  // A node of the line at the position, located on its curve.
  VyrQelStNode* OnLine(VyrQelExtIStPartition1D* line, const double* xyz)
  {
    const std::unique_ptr<VyrQelPointOnSupport> point(line->CreatePoint());
    point->SetCoordinates(xyz);
    if (FAILED(point->LocateOnSupport(nullptr, 0)))
      return nullptr;
    VyrQelStNode* node = nullptr;
    line->CreateNode(point.get(), node);
    return node;
  }

  VyrQelStNode* Node(VyrQelExtIStPartition* partition, double x, double y)
  {
    const double xyz[3] = {x, y, 0.0};
    VyrQel2DPointOnSupport point(flat.support.get(), xyz);
    if (FAILED(point.LocateOnSupport(nullptr, 0)))
      return nullptr;
    VyrQelStNode* node = nullptr;
    partition->CreateNode(&point, node);
    return node;
  }

  Layout layout;
  VyrTestFlatStudio flat;
  VyrTestStudio work;
  VyrQelExtIStPartition0D* corners[4] = {};
  VyrQelStNode* cornerNodes[4] = {};
  VyrQelExtIStPartition2D* face = nullptr;
  VyrQelPatStPartition* pattern = nullptr;  // the work studio keeps it
  VyrQelStListOfPartitions cornerList{10};
};
