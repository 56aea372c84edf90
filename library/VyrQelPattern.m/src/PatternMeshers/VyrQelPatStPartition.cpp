// The pattern partition: the working face partition in which a pattern builds the mesh of its
// source partition, with its nodes that stand for the source's boundary nodes and its smoothing.
#include "VyrQelPatStPartition.h"

#include "VyrIQelCriteriaSet.h"
#include "VyrIQelCriterion.h"
#include "VyrIQelStudio.h"
#include "VyrQelCriteriaSetServicesPrivate.h"
#include "VyrQelCriterionServices.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelPatStNode.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStNode.h"
#include "VyrQelStSmooth.h"
#include "VyrQelTraceServices.h"

#include <algorithm>
#include <new>

namespace
{
constexpr const char* kCensusName = "VyrQelPatStPartition";
constexpr int kSmoothPasses = 20;
}  // namespace

VyrQelPatStNode::~VyrQelPatStNode() = default;

VyrQelPatStPartition::VyrQelPatStPartition(VyrIQelStudio* workStudio, VyrIQelStPartition* source)
    : _Source(source)
{
  VyrQelTraceServices::RegisterObject(1, this, kCensusName);
  // The studio keeps the partition: the reference the connection added is not ours.
  if (SUCCEEDED(Initialize(workStudio, 0, nullptr, nullptr)))
    Release();
  SetExported(source);
}

VyrQelPatStPartition::~VyrQelPatStPartition()
{
  VyrQelTraceServices::RegisterObject(2, this, kCensusName);
  delete[] _LoopCorners;
  delete[] _Ranges;
  delete[] _Orientations;
  _LoopCorners = nullptr;
  _Ranges = nullptr;
  _Orientations = nullptr;
}

const char* VyrQelPatStPartition::IsA() const { return "PatPartition"; }

VyrQelPointOnSupport* VyrQelPatStPartition::CreatePoint() const
{
  return _Source ? _Source->CreatePoint() : nullptr;
}

void VyrQelPatStPartition::ActivateSupport()
{
  if (!_Source)
    return;
  if (VyrIQelStudio* work = GetStudio())
    work->ActivateSupport(_Source);
  if (VyrIQelStudio* own = _Source->GetStudio())
    own->ActivateSupport(_Source);
}

HRESULT VyrQelPatStPartition::OrderLoop(VyrQelStListOfPartitions& corners, VyrQelStNode** nodes, int* tags,
                                        int capacity)
{
  delete[] _LoopCorners;
  delete[] _Ranges;
  delete[] _Orientations;
  _LoopCorners = nullptr;
  _Ranges = nullptr;
  _Orientations = nullptr;
  _NbCorners = 0;
  if (!nodes || !tags)
    return E_INVALIDARG;

  const HRESULT ordered =
      VyrQelExtIStPartition2D::OrderLoop(_Source, corners, _OrderedEdges, _NbCorners, _Ranges, _Orientations);
  if (FAILED(ordered))
    return ordered;
  if (ordered != S_OK)
    return VYR_FAIL("the loop of the partition could not be ordered");

  const int nbCorners = corners.GetNumberOf();
  _LoopCorners = new VyrIQelStPartition*[static_cast<std::size_t>(nbCorners + 1)];
  for (int c = 0; c < nbCorners; ++c)
    _LoopCorners[c] = corners[c];
  _LoopCorners[nbCorners] = nbCorners > 0 ? corners[0] : nullptr;

  // The caller sized the arrays for the loop; a loop that holds more nodes is refused before it
  // writes past them.
  int k = 0;
  const auto put = [&](VyrQelStNode* studioNode, int tag) -> HRESULT {
    if (k >= capacity)
      return VYR_FAIL("the boundary loop holds more nodes than the arrays given for it");
    VyrQelStNode* node = CreateNode(studioNode);
    if (!node)
      return VYR_FAIL("a boundary node of the loop could not be copied");
    nodes[k] = node;
    tags[k] = tag;
    ++k;
    return S_OK;
  };
  const int nbSides = std::min(_NbCorners, nbCorners);
  for (int c = 0; c < nbSides; ++c)
  {
    VyrIQelStPartition* corner = _LoopCorners[c];
    VyrQelStObject* cornerNode = corner ? corner->GetFirst(VyrQelStTypeNode) : nullptr;
    if (!cornerNode)
      return VYR_FAIL("a corner of the loop has no node");
    VYR_TRY(put(static_cast<VyrQelStNode*>(cornerNode), 1));
    for (int e = _Ranges[c]; e < _Ranges[c + 1]; ++e)
    {
      VyrIQelStPartition* edge = _OrderedEdges[e];
      if (!edge)
        return VYR_FAIL("an edge of the loop is missing");
      _WorkNodes.Reset();
      VYR_TRY(edge->GetComposition(VyrQelStTypeNode, _WorkNodes));
      if (_Orientations[e] < 0)
        _WorkNodes.Invert();
      for (int i = 0; i < _WorkNodes.GetNumberOf(); ++i)
        VYR_TRY(put(static_cast<VyrQelStNode*>(_WorkNodes[i]), 0));
      unsigned int nbFathers = 0;
      VyrIQelStPartition** fathers = edge->GetFathers(nbFathers);
      const unsigned int endIndex = _Orientations[e] > 0 ? 1 : 0;
      VyrIQelStPartition* end = fathers && nbFathers > endIndex ? fathers[endIndex] : nullptr;
      if (!end)
        return VYR_FAIL("an edge of the loop has no end vertex");
      if (end != _LoopCorners[c] && end != _LoopCorners[c + 1])
      {
        VyrQelStObject* endNode = end->GetFirst(VyrQelStTypeNode);
        if (!endNode)
          return VYR_FAIL("a vertex inside a side of the loop has no node");
        VYR_TRY(put(static_cast<VyrQelStNode*>(endNode), 0));
      }
    }
  }
  return S_OK;
}

VyrQelPatStNode* VyrQelPatStPartition::NewNode()
{
  try
  {
    return new VyrQelPatStNode(this);
  }
  catch (const std::bad_alloc&)
  {
    if (VyrIQelStudio* studio = GetStudio())
      studio->OutOfMemory();
    return nullptr;
  }
}

VyrQelPatStNode* VyrQelPatStPartition::CreateNode(VyrQelStNode* studioNode)
{
  if (!studioNode)
    return nullptr;
  VyrQelPatStNode* node = NewNode();
  if (!node)
    return nullptr;
  if (FAILED(node->Initialize(studioNode->GetPosition())) || FAILED(AddActive(node)))
  {
    delete node;
    return nullptr;
  }
  node->Tag = 1;
  // The work studio exports the pattern's mesh onto the node this one stands for.
  node->SetExported(studioNode);
  VyrIQelStPartition* owner = studioNode->GetPartition();
  const bool movable = !studioNode->HasLinkedElement() && owner && owner->IsSmoothable();
  if (!movable)
    node->Freeze(0);
  return node;
}

VyrQelPatStNode* VyrQelPatStPartition::CreateFreeNode(const VyrQelPointOnSupport* position, int linked)
{
  VyrQelPatStNode* node = NewNode();
  if (!node)
    return nullptr;
  if ((position && FAILED(node->Initialize(position))) || FAILED(AddActive(node)))
  {
    delete node;
    return nullptr;
  }
  if (linked)
    node->Tag = 1;
  return node;
}

HRESULT VyrQelPatStPartition::BuildSmoothCriteria(VyrIQelCriteriaSet*& set)
{
  set = nullptr;
  constexpr int kCount = 3;
  const char* const names[kCount] = {"Distorsion", "AspectRatio", "WarpAngle"};
  double firstLimits[kCount] = {};
  double secondLimits[kCount] = {};
  int active[kCount] = {};
  for (int i = 0; i < kCount; ++i)
  {
    const VyrIQelCriterion* criterion = VyrQelCriterionServices::GetCriterion(names[i]);
    if (!criterion)
      return VYR_FAIL("a criterion of pattern smoothing is unknown");
    if (FAILED(criterion->GetDefaultLimits(nullptr, firstLimits[i], secondLimits[i])))
      return E_UNEXPECTED;
    active[i] = 1;
  }
  return VyrQelCriteriaSetServicesPrivate::BuildWithCriteria(kCount, names, firstLimits, secondLimits, active,
                                                             set);
}

HRESULT VyrQelPatStPartition::Smooth(VyrIQelStPartition* partition, int* nbMoves, int mode)
{
  if (!partition)
    return E_INVALIDARG;
  if (nbMoves)
    *nbMoves = 0;
  if (mode != 0 && mode != 1)
    return VYR_FAIL("unknown pattern smoothing mode");

  VyrIQelCriteriaSet* set = nullptr;
  VYR_TRY(BuildSmoothCriteria(set));
  const auto pass = [&](int passes, VyrQelStSmooth::SmoothMode smoothMode) {
    int attempted = 0;
    int executed = 0;
    const HRESULT hr = VyrQelStSmooth::Smooth(partition, attempted, executed, passes, smoothMode, 0, set,
                                              VyrQelStSmooth::SupportMode::NoSupport);
    if (nbMoves)
      *nbMoves += executed;
    return hr;
  };
  HRESULT result = S_OK;
  if (mode == 0)
    result = pass(kSmoothPasses, VyrQelStSmooth::SmoothMode::SmartLaplacian);
  else
  {
    VyrQelStListOfObjects faces(10);
    partition->GetComposition(VyrQelStTypeFace, faces);
    pass(std::max(4 * faces.GetNumberOf(), kSmoothPasses), VyrQelStSmooth::SmoothMode::Laplacian);
    result = pass(kSmoothPasses, VyrQelStSmooth::SmoothMode::SmartLaplacian);
  }
  set->Release();
  return result;
}
