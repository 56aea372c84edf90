/*
 * Measures meshes: axis-aligned boxes around their nodes, and the shortest, longest and mean edge
 * length of their elements. A box is six numbers, the three lows followed by the three highs, so
 * axis k lies between box[k] and box[k + 3]. ResetBox makes the empty box and UpdateBox grows it
 * one point at a time, which is how both GetMeshBox overloads work. The mesh queries reset their
 * outputs before they look at their arguments, so a refused call still leaves defined values.
 */
#include "VyrQelCheckerServices.h"

#include "VyrIQelConnectivity.h"
#include "VyrIQelMesh.h"
#include "VyrMathBox.h"
#include "VyrMathTransformation.h"
#include "VyrMathVector.h"
#include "VyrQelElement.h"
#include "VyrQelElementServices.h"
#include "VyrQelMath.h"
#include "VyrQelMeshElementIter.h"
#include "VyrQelMeshNodeIter.h"
#include "VyrQelNode.h"

#include <algorithm>
#include <limits>

namespace
{
constexpr double kLargest = std::numeric_limits<double>::max();

// Calls `visit` with the coordinates of every node of the mesh, in the host iterator's order.
template <class Visit>
void ForEachNode(VyrIQelMesh* mesh, Visit visit)
{
  VyrQelMeshNodeIter nodes(mesh);
  for (const VyrQelNode* node = nodes.NextNode(); node; node = nodes.NextNode())
    visit(node->GetCoordinates());
}
}  // namespace

// The empty box is inverted, lows at the largest double and highs at its negative, so that the
// first point replaces both bounds without a special case.
void VyrQelCheckerServices::ResetBox(double box[6])
{
  for (int k = 0; k < 3; ++k)
  {
    box[k] = kLargest;
    box[k + 3] = -kLargest;
  }
}

// The margin widens the point on both sides: a coordinate of 2 with a margin of 0.5 turns an empty
// axis into 1.5 to 2.5.
void VyrQelCheckerServices::UpdateBox(double box[6], const double point[3], double margin)
{
  for (int k = 0; k < 3; ++k)
  {
    box[k] = std::min(box[k], point[k] - margin);
    box[k + 3] = std::max(box[k + 3], point[k] + margin);
  }
}

void VyrQelCheckerServices::UpdateBox(VyrMathBox*& box, const double point[3], double margin)
{
  if (!box)
    return;
  double limits[6];
  // The box object takes its limits as low and high axis by axis, while the array keeps the lows
  // together, hence the index order 0, 3, 1, 4, 2, 5 here and in the call that writes them back.
  box->GetLimits(limits[0], limits[3], limits[1], limits[4], limits[2], limits[5]);
  UpdateBox(limits, point, margin);
  box->SetExtremities(limits[0], limits[3], limits[1], limits[4], limits[2], limits[5]);
}

void VyrQelCheckerServices::AddBoxes(const double a[6], const double b[6], double out[6])
{
  for (int k = 0; k < 3; ++k)
  {
    // Both bounds are worked out before either is written, so `out` may be the same array as `a`
    // or `b`.
    const double low = std::min(a[k], b[k]);
    const double high = std::max(a[k + 3], b[k + 3]);
    out[k] = low;
    out[k + 3] = high;
  }
}

// Boxes overlap unless they are apart on some axis. The comparison is strict, so boxes that only
// touch count as overlapping: 0 to 1 and 1 to 2 give 1.
int VyrQelCheckerServices::InterBoxes(const double a[6], const double b[6])
{
  for (int k = 0; k < 3; ++k)
    if (a[k] > b[k + 3] || b[k] > a[k + 3])
      return 0;
  return 1;
}

void VyrQelCheckerServices::CenteredBox(double out[6], const double centre[3], double halfSize)
{
  for (int k = 0; k < 3; ++k)
  {
    out[k] = centre[k] - halfSize;
    out[k + 3] = centre[k] + halfSize;
  }
}

HRESULT VyrQelCheckerServices::GetNodeBox(const VyrQelNode* node, float box[6])
{
  if (!node)
    return E_INVALIDARG;
  for (int k = 0; k < 3; ++k)
    box[k] = box[k + 3] = static_cast<float>(node->GetCoordinates()[k]);
  return S_OK;
}

HRESULT VyrQelCheckerServices::GetMeshBox(int count, VyrIQelMesh* const* meshes, double box[6])
{
  ResetBox(box);
  if (count < 1 || !meshes)
    return E_INVALIDARG;
  // Null meshes are passed over. If no node is met the result is still S_OK and the box stays
  // inverted, which a caller can recognise by a low above its high.
  for (int i = 0; i < count; ++i)
    if (meshes[i])
      ForEachNode(meshes[i], [&](const double* xyz) { UpdateBox(box, xyz, 0.0); });
  return S_OK;
}

HRESULT VyrQelCheckerServices::GetMeshBox(int count, VyrIQelMesh* const* meshes, double box[6],
                                          VyrMathTransformation* const* transformations)
{
  ResetBox(box);
  if (count < 1 || !meshes)
    return E_INVALIDARG;
  for (int i = 0; i < count; ++i)
  {
    VyrIQelMesh* mesh = meshes[i];
    // A mesh without nodes must be skipped: its local box would stay inverted, and feeding those
    // huge corners to UpdateBox below would stretch the result to the largest double.
    if (!mesh || mesh->GetNumberOfNodes() <= 0)
      continue;
    const VyrMathTransformation* placement = transformations ? transformations[i] : nullptr;
    double local[6];
    ResetBox(local);
    ForEachNode(mesh, [&](const double* xyz) {
      // Starts as a copy of the node, so a mesh without a placement is measured where it lies.
      double moved[3] = {xyz[0], xyz[1], xyz[2]};
      if (placement)
        VyrQelMath::Transform(xyz, *placement, moved);
      UpdateBox(local, moved, 0.0);
    });
    // Two opposite corners are enough to merge the local box, because UpdateBox treats each axis
    // on its own.
    UpdateBox(box, local, 0.0);
    UpdateBox(box, local + 3, 0.0);
  }
  return S_OK;
}

// Edges are measured element by element, so an edge shared by two elements is counted twice and
// weighs twice in the average. With `workedOnly` set, elements whose part work is 0 are left out.
HRESULT VyrQelCheckerServices::GetMeshSizes(int count, VyrIQelMesh* const* meshes, double& minimum, double& maximum,
                                            double& average, int minDimension, int workedOnly)
{
  minimum = kLargest;
  maximum = -kLargest;
  average = 0.0;
  if (count < 1 || !meshes)
    return E_INVALIDARG;
  double sum = 0.0;
  long long measured = 0;
  for (int i = 0; i < count; ++i)
  {
    if (!meshes[i])
      continue;
    for (VyrQelElement* element : VyrQelMeshElementIter(meshes[i]))
    {
      if (workedOnly && VyrQelElementServices::GetPartWork(element) == 0)
        continue;
      const VyrIQelConnectivity* connectivity = element->GetConnectivity();
      if (!connectivity || connectivity->GetDimension() < minDimension)
        continue;
      int edges = 0;
      const int* offsets = nullptr;
      const int* positions = nullptr;
      connectivity->GetEdgeTable(edges, offsets, positions);
      for (int e = 0; e < edges; ++e)
      {
        // The positions of edge e run from offsets[e] to offsets[e + 1] - 1. With offsets 0, 3, 6,
        // edge 1 uses positions 3 and 5: the length is the straight distance between the end
        // nodes, and a node in between is ignored.
        const VyrQelNode* first = element->GetNode(positions[offsets[e]]);
        const VyrQelNode* last = element->GetNode(positions[offsets[e + 1] - 1]);
        if (!first || !last)
          continue;
        const double length =
            (VyrMathVector(last->GetCoordinates()) - VyrMathVector(first->GetCoordinates())).Norm();
        minimum = std::min(minimum, length);
        maximum = std::max(maximum, length);
        sum += length;
        ++measured;
      }
    }
  }
  // When nothing was measured the average stays 0 and the two extremes keep their starting values,
  // still with S_OK.
  if (measured > 0)
    average = sum / static_cast<double>(measured);
  return S_OK;
}
