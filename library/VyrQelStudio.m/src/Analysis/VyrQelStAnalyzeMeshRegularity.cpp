// The regularity of a studio mesh: how far the number of faces at each node is from the ideal
// number for the node's angle.
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelMath.h"
#include "VyrQelStAnalyzeMesh.h"
#include "VyrQelStEngineNodeAngle.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStStack.h"

#include <cmath>
#include <memory>

namespace
{
// A full turn, the starting value for the angle; it stands if an angle engine leaves the value
// untouched.
constexpr double kNoAngle = 360.0;

// Triangles and quadrangles among the faces linked to the node.
void CountShapes(const VyrQelStListOfObjects& faces, int& trias, int& quads)
{
  // Faces with another number of fathers are in neither count.
  trias = 0;
  quads = 0;
  for (VyrQelStObject* face : faces)
  {
    if (face->GetNbOfFathers() == 3)
      ++trias;
    else if (face->GetNbOfFathers() == 4)
      ++quads;
  }
}

// Null entries are skipped and left out of `counted`, so the caller's mean covers real nodes
// alone. Irregularities 1, -2 and 0 give 5 over 3 nodes.
double SumOfSquares(VyrQelStObject* const* nodes, int count, int& counted)
{
  double sum = 0.0;
  counted = 0;
  for (int i = 0; i < count; ++i)
  {
    if (!nodes[i])
      continue;
    int irregularity = 0;
    VyrQelStAnalyzeMesh::ComputeMeshRegularity(static_cast<VyrQelStNode*>(nodes[i]), irregularity);
    sum += static_cast<double>(irregularity) * irregularity;
    ++counted;
  }
  return sum;
}
}  // namespace

// Subtracts the ideal number of faces for the node's angle from the number linked to it. The
// result is signed: where the ideal is 4, five faces give 1 and three give -1. Callers square it
// before summing.
HRESULT VyrQelStAnalyzeMesh::ComputeMeshRegularity(VyrQelStNode* node, int& irregularity,
                                                   VyrQelStEngineNodeAngle* angles, int* weight)
{
  irregularity = 0;
  if (weight)
    *weight = 0;
  if (!node)
    return E_INVALIDARG;
  VyrQelStListOfObjects faces(10);
  node->GetLinkedFaces(faces, nullptr);
  double angle = kNoAngle;
  if (angles)
    angles->GetAngle(node, angle);
  else
    angle = node->ComputeNodeAngle(nullptr, nullptr);
  VyrIQelStPartition* partition = node->GetPartition();
  VyrIQelStudio* studio = partition ? partition->GetStudio() : nullptr;
  // A node without a partition or studio is treated as not restricted to simplices.
  const int simplexOnly = studio && studio->IsSimplexOnly() ? 1 : 0;
  irregularity = faces.GetNumberOf() - VyrQelMath::ComputeDegree(angle, simplexOnly);
  if (weight)
  {
    *weight = 1;
    // Only a node on a surface and off any boundary gets a weight from its mix of triangles and
    // quadrangles; other nodes keep the weight 1 set above.
    if (node->GetSupportDimension() == 2 && VyrQelStObject::GetNbOfBoundary(node) == 0)
    {
      int trias = 0;
      int quads = 0;
      CountShapes(faces, trias, quads);
      *weight = VyrQelMath::NodeWeight(trias, quads);
    }
  }
  return S_OK;
}

// Root mean square of the irregularities. `allNodes` chooses between the partition's full
// composition and its own nodes; a partition without nodes gives 0.
HRESULT VyrQelStAnalyzeMesh::ComputeMeshRegularity(VyrIQelStPartition* partition, double& regularity,
                                                   unsigned char allNodes)
{
  regularity = 0.0;
  if (!partition)
    return E_INVALIDARG;
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return E_UNEXPECTED;
  int counted = 0;
  double sum = 0.0;
  if (allNodes)
  {
    VyrQelStStack* created = nullptr;
    if (FAILED(studio->CreateStack(created)) || !created)
      return VYR_FAIL("the studio does not create a stack");
    // Takes ownership before the next step that can return early, so the stack is released on that
    // path too.
    std::unique_ptr<VyrQelStStack> stack(created);
    VYR_TRY(partition->GetAllComposition(VyrQelStTypeNode, *stack));
    int n = 0;
    VyrQelStObject** nodes = stack->GetTable(n);
    sum = SumOfSquares(nodes, n, counted);
  }
  else
  {
    VyrQelStListOfObjects nodes(10);
    VYR_TRY(partition->GetComposition(VyrQelStTypeNode, nodes));
    int n = 0;
    VyrQelStObject** table = nodes.GetTable(n);
    sum = SumOfSquares(table, n, counted);
  }
  regularity = counted > 0 ? std::sqrt(sum / counted) : 0.0;
  return S_OK;
}

// Sums over all partitions before taking the root, so the result is weighted by node count rather
// than being a mean of partition values. A studio without nodes gives 0 and S_OK.
HRESULT VyrQelStAnalyzeMesh::ComputeMeshRegularity(VyrIQelStudio* studio, double& regularity)
{
  regularity = 0.0;
  if (!studio)
    return E_INVALIDARG;
  double sum = 0.0;
  int counted = 0;
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition;
       partition = partition->GetNext())
    for (VyrQelStObject* node = partition->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
    {
      int irregularity = 0;
      ComputeMeshRegularity(static_cast<VyrQelStNode*>(node), irregularity);
      sum += static_cast<double>(irregularity) * irregularity;
      ++counted;
    }
  regularity = counted > 0 ? std::sqrt(sum / counted) : 0.0;
  return S_OK;
}
