// The compatibility of a capture spec with the mesh it captures: the mesh, and the captured nodes
// against the vertex and edge partitions.
#include "VyrEQelStCaptureSpec.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathPoint.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStCaptureSpecAttributes.h"
#include "VyrQelStCaptureSpecMode.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStSmooth.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrTyped.h"

#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace
{
using Attributes = VyrQelStCaptureSpecAttributes;
}  // namespace

// Settles whether the captured mesh still fits the partitions of this spec: LoadMesh brings in the
// captured studio, partitions are paired with their copies by tag, and edge and node counts are
// compared. Only when these counts agree does CheckCapturedNodesCompatibility look at the nodes
// themselves.
HRESULT VyrEQelStCaptureSpec::CheckMeshCompatibility(int& compatible)
{
  // The comparison runs once per computation; later calls get its verdict again.
  if (_CheckDone)
  {
    compatible = _Compatible;
    return S_OK;
  }
  delete[] _Abscissas;
  _Abscissas = nullptr;
  _NbAbscissas = 0;
  compatible = 0;
  const HRESULT loaded = LoadMesh();
  if (FAILED(loaded))
    return loaded;
  // Without a captured studio the verdict is 0, but _CheckDone stays unset, so a later call loads
  // the mesh again instead of repeating this answer.
  if (!_CapturedStudio)
    return loaded;
  _NbCapturedEdges = 0;
  // Only the first partition of dimension 1 supplies the abscissas and the edge count; the break
  // leaves any further curve unread.
  for (VyrIQelStPartition* partition = _CapturedStudio->GetFirstPartition(); partition;
       partition = partition->GetNext())
    if (partition->GetDimension() == 1)
    {
      VYR_TRY(VyrQelExtIStPartition1D::ComputeAbscissas(partition, _NbAbscissas, _Abscissas, 0, nullptr));
      _NbCapturedEdges = partition->GetNumberOf(VyrQelStTypeEdge);
      break;
    }
  // Set before the partitions are compared, with the verdict at 0, so a failing GetPartitions is
  // remembered as incompatible.
  _CheckDone = 1;
  _Compatible = 0;
  VyrQelStListOfPartitions partitions;
  if (FAILED(GetPartitions(partitions)))
    return S_OK;
  int matched = 0;
  for (VyrIQelStPartition* partition : partitions)
  {
    // A partition without a copy ends the loop with matched short of the total: with 3 partitions
    // and no copy for the second, matched is at most 1, and 1 == 3 gives 0.
    VyrIQelStPartition* copy = partition ? _CapturedStudio->GetPartition(partition->GetTag()) : nullptr;
    if (!copy)
      break;
    if (partition->GetNumberOf(VyrQelStTypeEdge) == copy->GetNumberOf(VyrQelStTypeEdge) &&
        partition->GetNumberOf(VyrQelStTypeNode) == copy->GetNumberOf(VyrQelStTypeNode))
      ++matched;
  }
  compatible = matched == partitions.GetNumberOf() ? 1 : 0;
  if (compatible)
    CheckCapturedNodesCompatibility(compatible);
  _Compatible = compatible;
  return S_OK;
}

// Does more than check: in external capture mode it moves the studio's nodes onto the captured
// ones, ties them to the exported mesh nodes, then tests the elements around the moved nodes and
// smooths their neighbours. Other modes return at once with compatible at 1.
HRESULT VyrEQelStCaptureSpec::CheckCapturedNodesCompatibility(int& compatible)
{
  compatible = 1;
  if (!_Studio || !_CapturedStudio)
    return E_UNEXPECTED;
  int mode = 0;
  VYR_TRY(GetLocalSpecification(Attributes::CaptureMode, 1, &mode));
  if (mode != VyrQelStCaptureExternal)
    return S_OK;

  const double tolerance = _Studio->GetGeometricTolerance();
  VyrQelStListOfObjects moved;
  for (VyrIQelStPartition* copy = _CapturedStudio->GetFirstPartition(); copy; copy = copy->GetNext())
  {
    VyrIQelStPartition* partition = _Studio->GetPartition(copy->GetTag());
    if (!partition)
      return VYR_FAIL("a captured partition has no counterpart in the studio");
    for (VyrQelStTypeOfObject kind : {VyrQelStTypeNode, VyrQelStTypeIntNode})
    {
      VyrQelStListOfObjects captured;
      VyrQelStListOfObjects present;
      copy->GetComposition(kind, captured);
      partition->GetComposition(kind, present);
      // A capture without internal nodes puts no demand on those of the studio's partition, so the
      // counts are not compared.
      if (kind == VyrQelStTypeIntNode && captured.GetNumberOf() == 0)
        continue;
      // Nodes are paired by their index in the two lists, which needs equal lengths.
      if (captured.GetNumberOf() != present.GetNumberOf())
      {
        compatible = 0;
        break;
      }
      VyrQelPointOnSupport* point = partition->GetWorkPoint();
      if (!point)
        return VYR_FAIL("a partition of the studio has no work point");
      for (int i = 0; i < captured.GetNumberOf(); ++i)
      {
        auto* source = static_cast<VyrQelStNode*>(captured[i]);
        void* meshNode = source ? source->GetExported() : nullptr;
        // Only frozen source nodes whose exported node the studio does not hold yet are carried
        // over.
        if (!source || !source->IsFrozen() || _Studio->FindStNode(meshNode))
          continue;
        auto* node = static_cast<VyrQelStNode*>(present[i]);
        if (!node)
          continue;
        const double* at = source->GetCoordinates();
        // Both sides are squared, which spares a root: a tolerance of 0.1 moves the node once the
        // squared distance exceeds 0.01.
        if (VyrMathPoint(node->GetCoordinates()).SquareDistanceTo(at) > tolerance * tolerance)
        {
          // The work point belongs to the partition and is reused for each node, so it takes the
          // node's own position first and only then the captured coordinates.
          point->Copy(node->GetPosition());
          point->SetCoordinates(at);
          node->SetPosition(point);
          // Nodes on a support of dimension 0 are moved too, but are left out of the orientation
          // test and the smoothing.
          if (node->GetPosition() && node->GetPosition()->GetSupportDimension() > 0 && kind == VyrQelStTypeNode)
            moved.Add(node);
        }
        // Done for nodes within tolerance as well, which keep their coordinates.
        _Studio->ReplaceExternal(node, meshNode);
      }
    }
  }
  VyrQelStListOfObjects around;
  for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(moved))
  {
    if (!compatible)
      break;
    VyrQelStQualityEvaluator evaluator(_Studio);
    evaluator.Init();
    VyrQelStListOfObjects elements;
    node->GetAllElements(elements);
    for (VyrQelStObject* element : elements)
      evaluator.AddElement(element);
    int oriented = 0;
    double worst = 0.0;
    evaluator.ComputeOrientation(oriented, worst, 1);
    if (!oriented)
    {
      compatible = 0;
      break;
    }
    node->GetLinkedNodes(around);
  }
  if (compatible)
  {
    // Moved nodes that lie close together share neighbours, so the list can hold the same node
    // several times.
    around.RemoveDuplicates();
    if (around.GetNumberOf() > 0)
      VyrQelStSmooth::SmoothNodes(_Studio, around);
  }
  return S_OK;
}

// Spec operations ------------------------------------------------------------------------------
