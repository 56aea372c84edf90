// The node angles of a face partition: the sums of the interior angles of the faces at each node.
#include "VyrQelStEngineNodeAngle.h"

#include "VyrIQelConnectivity.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelMapPtrToDouble.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStStack.h"

#include <memory>

namespace
{
// Sums, for each node, the interior angles that the faces around it have there. Compute goes from
// the partition's nodes to their linked faces, loads each face into its connectivity's engine and
// adds the angles into _Angles; GetAngle then only looks a node up, so Compute must run first.
// This constant is what GetAngle leaves in its output when it has no sum to give.
constexpr double kNoAngle = 360.0;
constexpr int kMapGrowth = 112;
}  // namespace

VyrQelStEngineNodeAngle::VyrQelStEngineNodeAngle() = default;

VyrQelStEngineNodeAngle::~VyrQelStEngineNodeAngle() = default;

HRESULT VyrQelStEngineNodeAngle::AddNumberOfNodes(VyrIQelStPartition* partition, int& count) const
{
  if (!partition)
    return E_INVALIDARG;
  // Adds to count without resetting it, so the outermost caller starts from 0. A father reached by
  // two paths is counted twice, which only enlarges the size given to the map.
  count += partition->GetNumberOf(VyrQelStTypeNode);
  unsigned int nbFathers = 0;
  VyrIQelStPartition** fathers = partition->GetFathers(nbFathers);
  for (unsigned int i = 0; i < nbFathers; ++i)
    VYR_TRY(AddNumberOfNodes(fathers[i], count));
  return S_OK;
}

HRESULT VyrQelStEngineNodeAngle::Compute(VyrIQelStPartition* partition)
{
  if (!partition)
    return E_INVALIDARG;
  if (partition == _Partition)
    return S_OK;
  _Partition = partition;

  int count = 0;
  VYR_TRY(AddNumberOfNodes(partition, count));
  if (count < 1)
    return S_FALSE;
  _Angles = std::make_unique<VyrQelMapPtrToDouble>(kMapGrowth, count);

  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return VYR_FAIL("the partition has no studio");
  VyrQelStStack* nodeStack = nullptr;
  VYR_TRY(studio->CreateStack(nodeStack));
  std::unique_ptr<VyrQelStStack> nodes(nodeStack);
  VyrQelStStack* faceStack = nullptr;
  VYR_TRY(studio->CreateStack(faceStack));
  std::unique_ptr<VyrQelStStack> faces(faceStack);

  VYR_TRY(partition->GetAllComposition(VyrQelStTypeNode, *nodes));
  VyrQelStListOfObjects linked(10);
  // The stack has to be drained here, since a node left in it would later pass for a marked one.
  while (VyrQelStObject* node = nodes->PopBottom())
  {
    linked.Reset();
    static_cast<VyrQelStNode*>(node)->GetLinkedFaces(linked, nullptr);
    for (VyrQelStObject* face : linked)
      faces->PushTop(face);
  }

  // The node stack, now empty, marks the nodes that a face without angles leaves without angle.
  VyrQelStListOfObjects faceNodes(10);
  while (VyrQelStObject* object = faces->PopBottom())
  {
    auto* face = static_cast<VyrQelStFace*>(object);
    VyrIQelConnectivity* connectivity = face->GetConnectivity();
    VyrQelGeometricalEngine* engine = connectivity ? connectivity->GetGeometricalEngine() : nullptr;
    if (!engine)
      continue;
    faceNodes.Reset();
    VYR_TRY(face->LoadGE(engine, faceNodes));
    int nbAngles = 0;
    const double* angles = nullptr;
    VYR_TRY(engine->GetNodesInteriorAngles(0, nbAngles, angles));
    if (!angles || nbAngles == 0)
    {
      // One face without angles rules its nodes out, whatever the order of the faces: a sum
      // already held, say 90, is removed, and the mark makes later faces skip the node.
      for (VyrQelStObject* faceNode : faceNodes)
      {
        nodes->PushTop(faceNode);
        _Angles->Remove(faceNode);
      }
      continue;
    }
    // The shorter count wins: with 8 nodes and 4 angles, the last four nodes get nothing from this
    // face.
    for (int i = 0; i < faceNodes.GetNumberOf() && i < nbAngles; ++i)
    {
      VyrQelStObject* faceNode = faceNodes[i];
      if (nodes->IsIn(faceNode))
        continue;
      double sum = 0.0;
      // A negative index means the node is not held yet. Three faces with 90 at a node store 90,
      // then 180, then 270.
      const int index = _Angles->Lookup(faceNode, sum);
      if (index < 0)
        _Angles->Add(faceNode, angles[i]);
      else
        _Angles->ModifyValueAt(index, sum + angles[i]);
    }
  }
  return S_OK;
}

HRESULT VyrQelStEngineNodeAngle::GetAngle(const VyrQelStNode* node, double& angle) const
{
  angle = kNoAngle;
  if (!node)
    return E_INVALIDARG;
  if (!_Angles)
    return E_UNEXPECTED;
  double value = 0.0;
  // The lookup fills a separate variable, so angle still holds kNoAngle when the node has no
  // entry.
  if (_Angles->Lookup(const_cast<VyrQelStNode*>(node), value) < 0)
    return E_FAIL;
  angle = value;
  return S_OK;
}
