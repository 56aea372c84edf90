// The removal of irregular triangles from a quadrangle-dominant mesh: a fixed sequence of local
// operators is tried on each triangle, and the first that changes something ends its turn.
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelStCombine.h"
#include "VyrQelStCondensation.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMerge.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStSplitEdge.h"
#include "VyrQelStStack.h"
#include "VyrQelStSwap.h"
#include "VyrQelStTools.h"
#include "VyrTyped.h"

#include <memory>

namespace
{
// The values are bits of the mask that VyrQelStTriasRegularity fills, and one triangle can carry
// several. The first two are tested with &, while NearOtherTriangles is compared with >=, so that
// bit or a higher one opens its stage. A mask of 5 (1 + 4) therefore runs the merge stage and the
// boundary stage but not the combine stage.
enum TriangleIrregularity : int
{
  OwnBoundaryEdge = 1,
  SharedWithATriangle = 4,
  NearOtherTriangles = 8,
};

constexpr std::uint32_t kSplitOptionFirst = 0x1;
constexpr std::uint32_t kSplitOptionSecond = 0x2;

// An edge counts as boundary when the partition that holds it has dimension 1. An edge held by a
// surface partition, or by none, does not.
bool IsBoundaryEdge(const VyrQelStObject* edge)
{
  const VyrIQelStPartition* partition = edge->GetPartition();
  return edge->GetDimension() == 1 && partition && partition->GetDimension() == 1;
}

// The sequence of one triangle: each call adds its counts; the first that executes ends it.
class Sequence
{
public:
  // The two counters are references to the caller's totals, so Add changes them at once. Only the
  // growth since construction decides whether this triangle had an execution.
  Sequence(VyrQelStObject* triangle, VyrQelStStack* stack, int& attempted, int& executed)
      : _Triangle(triangle), _Stack(stack), _Attempted(attempted), _Executed(executed)
  {
  }

  // False when the triangle left the stack, or when something was executed.
  bool GoOn() const { return _Executed == _Start && (!_Stack || _Stack->IsIn(_Triangle)); }
  // Without a stack there is no membership to lose, so the triangle is never taken for gone.
  bool Gone() const { return _Stack && !_Stack->IsIn(_Triangle); }
  void Add(int attempted, int executed)
  {
    _Attempted += attempted;
    _Executed += executed;
  }
  bool Executed() const { return _Executed > _Start; }

private:
  VyrQelStObject* _Triangle;
  VyrQelStStack* _Stack;
  int& _Attempted;
  int& _Executed;
  // Members are initialised in the order of their declaration: _Start must stay below _Executed,
  // or it would copy an unbound reference.
  int _Start = _Executed;
};
}  // namespace

// The counts are added to, not reset, so the caller sets them beforehand. S_OK means that the
// triangle has no irregularity or that an operator executed; S_FALSE means that it left the stack
// or that every applicable operator was tried in vain.
HRESULT VyrQelStRemoveIrregularTrias(VyrQelStFace* triangle, int& attempted, int& executed, VyrQelStCombine* combine,
                                     VyrQelStCondensation* condensation, VyrQelStMerge* merge, VyrQelStSwap* swap,
                                     VyrQelStSplitEdge* splitEdge, const VyrQelStQualityFilter* filter, int smoothing,
                                     VyrQelStStack* stack)
{
  if (!triangle || !filter)
    return E_INVALIDARG;
  // The driver has just popped this triangle, and step() gives up on a triangle that is not in the
  // stack. Without this push the first step would end the sequence. The push also keeps the
  // triangle available for a second turn.
  if (stack)
    stack->PushTop(triangle);
  int count = 0;
  int type = 0;
  VyrQelStListOfObjects objects(10);
  VyrQelStTriasRegularity(triangle, count, type, objects);
  if (count == 0)
    return S_OK;
  // An edge or node reported twice would otherwise go through the same operators twice.
  objects.RemoveDuplicates();
  VyrIQelStPartition* partition = triangle->GetPartition();
  VyrIQelStudio* studio = partition ? partition->GetStudio() : nullptr;
  if (!studio)
    return E_UNEXPECTED;
  const unsigned char regularity = studio->GetOptimizeRegularity() > 0 ? 1 : 0;

  Sequence sequence(triangle, stack, attempted, executed);
  // Runs one operator with fresh counters and adds them to the totals. The result is true only if
  // the next operator may run; callers must leave at once on false, because after an execution the
  // triangle and the objects in the lists may no longer exist.
  auto step = [&](auto call) -> bool {
    if (sequence.Gone())
      return false;
    int tried = 0;
    int done = 0;
    call(tried, done);
    sequence.Add(tried, done);
    return !sequence.Executed();
  };
  // A call that executed may have deleted the triangle, so its stack bit is not read again: the
  // sequence stops either on an execution (S_OK) or on the triangle leaving the stack (S_FALSE).
  auto end = [&]() { return sequence.Executed() ? S_OK : S_FALSE; };

  if (type & SharedWithATriangle)
    for (VyrQelStObject* object : objects)
    {
      if (object->GetDimension() != 1)
        continue;
      auto* edge = static_cast<VyrQelStEdge*>(object);
      if (!step([&](int& tried, int& done) {
            VyrQelStMerge::MergeTrias(edge, merge, tried, done, filter, smoothing, 0, stack, regularity);
          }))
        return end();
      // Condensation is tried only with regularity off. With it on, the condition is false before
      // step() is reached and the loop goes on to the next edge.
      if (!regularity && !step([&](int& tried, int& done) {
            VyrQelStObject* next = nullptr;
            VyrQelStCondensation::CondenseTriangles(edge, next, condensation, tried, done, filter, smoothing, stack);
          }))
        return end();
    }

  if (type >= NearOtherTriangles)
  {
    VyrQelStListOfObjects faces(10);
    VyrQelStListOfObjects linked(10);
    for (VyrQelStObject* object : objects)
      if (object->GetDimension() == 0)
      {
        linked.Reset();
        static_cast<VyrQelStNode*>(object)->GetLinkedFaces(linked, nullptr);
        // Neighbouring nodes share faces; adding a face only once avoids trying the same
        // quadrangle again.
        for (VyrQelStObject* face : linked)
          faces.FindOrAdd(face);
      }
    for (VyrQelStFace* face : VyrTyped<VyrQelStFace>(faces))
    {
      if (face->GetNbOfFathers() != 4)
        continue;
      // Each quadrangle is tried with triple mode on, then off. The mode stays set on the shared
      // operator, which is why it is written before each call.
      for (int triple : {1, 0})
      {
        combine->SetTripleMode(triple);
        if (!step([&](int& tried, int& done) {
              VyrQelStObject* next = nullptr;
              VyrQelStCombine::CombineAroundObject(face, next, combine, tried, done, filter, smoothing, stack,
                                                   regularity);
            }))
          return end();
      }
    }
  }

  auto splitAt = [&](VyrQelStObject* node) {
    return step([&](int& tried, int& done) {
      VyrQelStSplitEdge::SplitBoundaryEdges(partition, static_cast<VyrQelStNode*>(node), splitEdge, merge,
                                            condensation, tried, done, filter, smoothing, 0, regularity);
    });
  };
  if (type & OwnBoundaryEdge)
  {
    VyrQelStListOfObjects boundaryNodes(4);
    for (VyrQelStObject* object : objects)
    {
      if (!IsBoundaryEdge(object))
        continue;
      for (int k = 0; k < 2; ++k)
      {
        VyrQelStObject* end = object->GetFathers()[k];
        // Ends that are already in the irregular objects are left out here, since the later loop
        // over those objects splits at them anyway. This keeps a node from being tried twice.
        if (!objects.IsIn(end))
          boundaryNodes.FindOrAdd(end);
      }
      if (!step([&](int& tried, int& done) {
            VyrQelStObject* next = nullptr;
            VyrQelStCondensation::CondenseTrianglesFE(static_cast<VyrQelStEdge*>(object), next, condensation, tried,
                                                      done, filter, smoothing, stack, regularity);
          }))
        return end();
    }
    for (VyrQelStObject* node : boundaryNodes)
      if (!splitAt(node))
        return end();
  }
  // This loop does not depend on the type bits: the irregular nodes are tried for each triangle
  // that gets this far.
  for (VyrQelStObject* object : objects)
    if (object->GetDimension() == 0 && !splitAt(object))
      return end();

  // The call receives a separate pointer variable, so the swap step below still uses the caller's
  // stack whatever happens to this one.
  VyrQelStStack* moved = stack;
  if (!step([&](int& tried, int& done) {
        VyrQelStObject* next = nullptr;
        VyrQelStCondensation::MoveTriangles(triangle, next, condensation, moved, tried, done, filter, smoothing,
                                            regularity);
      }))
    return end();
  if (!step([&](int& tried, int& done) {
        VyrQelStObject* next = nullptr;
        VyrQelStSwap::SwapForRemoveIrrTriangles(triangle, next, swap, tried, done, filter, smoothing, stack,
                                                regularity);
      }))
    return end();
  return sequence.Executed() ? S_OK : S_FALSE;
}

HRESULT VyrQelStRemoveIrregularTrias(VyrIQelStudio* studio, VyrQelStListOfObjects& objects, int& attempted,
                                     int& executed, const VyrQelStQualityFilter* filter, int smoothing)
{
  attempted = executed = 0;
  if (!studio || !filter)
    return E_INVALIDARG;
  // An empty list gives S_FALSE, whereas a list without any triangle gives S_OK further down; both
  // leave the counts at zero.
  if (objects.GetNumberOf() == 0)
    return S_FALSE;
  VyrQelStStack* created = nullptr;
  if (FAILED(studio->CreateStack(created)) || !created)
    return E_UNEXPECTED;
  // The stack belongs to this function from here on and is released on every return.
  std::unique_ptr<VyrQelStStack> stack(created);
  for (VyrQelStObject* object : objects)
    if (object && object->GetDimension() == 2 && object->GetNbOfFathers() == 3)
      stack->PushTop(object);
  const int pushed = stack->GetNumberOfObjects();
  if (pushed == 0)
    return S_OK;

  VyrQelStCombine combine(studio);
  VyrQelStCondensation condensation(studio, VyrQelStOperatorModeOptimization);
  VyrQelStMerge merge(studio, VyrQelStOperatorModeOptimization);
  VyrQelStSplitEdge splitEdge(studio, VyrQelStOperatorModeOptimization);
  // Clears the first option, sets the second and keeps the other bits: a mode of 0x5 becomes 0x6.
  splitEdge.SplitMode = (splitEdge.SplitMode & ~kSplitOptionFirst) | kSplitOptionSecond;
  VyrQelStSwap swap(studio, VyrQelStOperatorModeOptimization);

  int pops = 0;
  int executedAtTurn = 0;
  // A triangle is pushed back during its turn, so the stack may never run empty and the number of
  // pops has to be bounded. With 10 triangles there are at most 20 pops, and only 10 if the first
  // round executes nothing.
  while (pops < 2 * pushed)
  {
    // Popping at the bottom while pushing at the top makes a queue: a triangle put back waits
    // behind those not yet visited.
    VyrQelStObject* triangle = stack->PopBottom();
    if (!triangle)
      break;
    ++pops;
    int tried = 0;
    int done = 0;
    // The result is not read, so a failure on one triangle does not stop the others.
    VyrQelStRemoveIrregularTrias(static_cast<VyrQelStFace*>(triangle), tried, done, &combine, &condensation, &merge,
                                 &swap, &splitEdge, filter, smoothing, stack.get());
    attempted += tried;
    executed += done;
    if (pops == pushed)
    {
      if (executed == executedAtTurn)
        break;
      executedAtTurn = executed;
    }
  }
  return S_OK;
}

HRESULT VyrQelStRemoveIrregularTrias(VyrIQelStPartition* partition, int& attempted, int& executed,
                                     const VyrQelStQualityFilter* filter, int smoothing)
{
  attempted = executed = 0;
  if (!partition || !filter)
    return E_INVALIDARG;
  // The triangles are gathered before any operator runs, because the operators change the faces
  // that this loop walks through.
  VyrQelStListOfObjects triangles(20);
  for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    if (face->GetNbOfFathers() == 3)
      triangles.Add(face);
  if (triangles.GetNumberOf() == 0)
    return S_OK;
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return E_UNEXPECTED;
  VyrQelStRemoveIrregularTrias(studio, triangles, attempted, executed, filter, smoothing);
  return S_OK;
}
