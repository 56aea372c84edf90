// A test studio that stands on a flat support: the tessellated 100 × 50 plate in z = 0. Its nodes
// are located on the plate, so that moves stay on it and the orientation of an element can be
// judged against the plate's normal, which the small studio without support cannot do.
//
// The faces are made with their nodes turned about the plate's normal, exportable as a mesher
// leaves them; the studio rates elements with the maximum angle (warning above 120 degrees, error
// above 150).
#pragma once

#include "VyrIQelCriteriaSet.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelTessSupport.h"
#include "VyrTestStudio.h"

#include <memory>
#include <vector>

struct VyrTestFlatStudio
{
  static constexpr double kWidth = 100.0;
  static constexpr double kHeight = 50.0;

  VyrTestFlatStudio();
  VyrTestFlatStudio(const VyrTestFlatStudio&) = delete;
  VyrTestFlatStudio& operator=(const VyrTestFlatStudio&) = delete;

  // False when the plate could not be tessellated.
  bool IsReady() const { return support != nullptr && face != nullptr; }
  // A node of the face partition on the plate at (x, y).
  VyrQelStNode* Node(double x, double y);
  // A node of the partition on the plate at (x, y), whatever locating it on the plate answers.
  VyrQelStNode* NodeOn(VyrQelExtIStPartition* partition, double x, double y);
  // A node of the line at (x, y), whatever locating it on the line's curve answers.
  static VyrQelStNode* NodeOnLine(VyrQelExtIStPartition1D* line, double x, double y);
  // A face on the nodes, given counterclockwise seen from +z.
  VyrQelStFace* Face(const std::vector<VyrQelStNode*>& nodes);
  // An nx by ny grid of squares of side `size` from (x0, y0); the nodes row by row.
  std::vector<VyrQelStNode*> Grid(int nx, int ny, double size, double x0 = 0.0, double y0 = 0.0);
  // Whether the plate's normal is +z (the faces are then made in the order given).
  bool NormalIsUp() const { return _up; }

  // Declared first: the studio's nodes point into it, so it goes last.
  std::unique_ptr<VyrQelTessSupport> support;
  VyrTestStudio test;
  VyrIQelCriteriaSet_var criteria;
  VyrQelExtIStPartition2D* face = nullptr;

private:
  bool _up = true;
};

// The smallest signed area along +z of a face partition's elements (turned by the plate's
// normal; for a quadrangle, of the two triangles of its better diagonal): negative or zero when
// an element is folded.
double VyrTestSmallestArea(VyrQelExtIStPartition* partition, bool up = true);
// The largest distance of a node of the partition from the plane z = 0.
double VyrTestLargestHeight(VyrQelExtIStPartition* partition);
