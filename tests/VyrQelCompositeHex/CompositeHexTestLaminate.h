// A laminate built by hand for the ply tests: a shell of studio faces with nodes at given points, a
// host element standing for each face's shell element, the plies and their element stacks, and the
// volume partition the layers go into.
#pragma once

#include "CompositeHexTestSolids.h"
#include "VyrQelCHMElemStack.h"
#include "VyrQelCHMPlyData.h"
#include "VyrQelCHMStackingMgr.h"
#include "VyrQelExtIStPartition3D.h"
#include "VyrQelHashPTab.h"
#include "VyrQelStFace.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrTestHandPart.h"
#include "VyrTestMeshPart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct TestLaminate
{
  VyrTestPartStudio part{"shell"};
  VyrTestHandPart hand{"2D"};
  std::vector<VyrQelStFace*> faces;
  std::map<std::array<double, 3>, VyrQelStNode*> nodes;
  VyrQelCHMStackingMgr stacking;
  VyrQelHashPTab exterior;
  VyrQelExtIStPartition3D* volume = nullptr;
  std::array<int, 32> identifiers{};  // the plies' identifiers are their addresses

  TestLaminate() { Studio()->SetAllowDegenerateElement(1); }

  VyrQelStudioOfMesh* Studio() const { return static_cast<VyrQelStudioOfMesh*>(part.test->studio); }

  VyrQelStNode* Node(const std::array<double, 3>& at)
  {
    VyrQelStNode*& node = nodes[at];
    if (!node)
      node = part.test->AddNode(part.face, at[0], at[1], at[2]);
    return node;
  }
  // A shell face through the points in order; a host element stands for it.
  int Face(const std::vector<std::array<double, 3>>& corners)
  {
    std::vector<VyrQelStNode*> on;
    for (const auto& at : corners)
      on.push_back(Node(at));
    faces.push_back(part.test->AddFace(part.face, on));
    const int first = static_cast<int>(hand.nodes.size());
    hand.Nodes({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    hand.Element("TR3", {first, first + 1, first + 2});
    return static_cast<int>(faces.size()) - 1;
  }
  // Unit quadrangles [x, x + 1] x [y, y + 1] in z = 0, row by row.
  void Grid(int nx, int ny)
  {
    for (int y = 0; y < ny; ++y)
      for (int x = 0; x < nx; ++x)
        Face({{double(x), double(y), 0},
              {x + 1.0, double(y), 0},
              {x + 1.0, y + 1.0, 0},
              {double(x), y + 1.0, 0}});
  }
  void Ply(const char* name, double thickness, bool top = false)
  {
    ASSERT_EQ(stacking.CreatePly(name, &identifiers.at(static_cast<std::size_t>(stacking.GetNumOfPlies())),
                                 thickness, top ? 1 : 0, 0),
              S_OK);
  }
  // The stack of face `face`: the plies of those indices from the shell outward.
  void Stack(int face, const std::vector<int>& plies, const VyrMathVector& direction = {0, 0, 1},
             bool top = false)
  {
    ASSERT_EQ(stacking.CreateElemStack(hand.elements[static_cast<std::size_t>(face)], plies.data(),
                                       static_cast<int>(plies.size()), direction.Data(), top ? 1 : 0),
              S_OK);
    stacking.GetStacks().back()->SetFace(faces[static_cast<std::size_t>(face)]);
  }
  // Every face without a stack lies outside the laminate.
  void MarkExterior()
  {
    for (VyrQelStFace* face : faces)
    {
      bool stacked = false;
      for (const auto& stack : stacking.GetStacks())
        stacked = stacked || stack->GetFace() == face;
      if (!stacked)
        exterior.FindOrAdd(face);
    }
  }
  void MakeVolume()
  {
    volume = new VyrQelExtIStPartition3D();
    volume->SetTag(2);
    volume->Initialize(part.test->studio, 0, nullptr, nullptr);
    volume->Release();
  }
  std::vector<VyrQelStObject*> Solids() const
  {
    std::vector<VyrQelStObject*> solids;
    for (VyrQelStObject* solid = volume->GetFirst(VyrQelStTypeRegion); solid; solid = solid->GetNext())
      solids.push_back(solid);
    return solids;
  }
  // The distinct heights of the volume's nodes, ascending, to 1e-9.
  std::vector<double> NodePlanes() const
  {
    std::vector<double> planes;
    for (VyrQelStObject* node = volume->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
    {
      const double z = Position(node).GetZ();
      if (std::none_of(planes.begin(), planes.end(), [&](double p) { return std::abs(p - z) < 1e-9; }))
        planes.push_back(z);
    }
    std::sort(planes.begin(), planes.end());
    return planes;
  }
};
