/*
 * Walks the triangles around a node or around an edge, one per call. Around a node, Step crosses
 * the sides that hold the centre, first one way and then the other; at a non-manifold edge it puts
 * the other triangles of the ring on a stack for later. Restart picks the next stretch from the
 * phase, and Count bounds the walk. Around an edge, each step follows the adjacency ring to the
 * next triangle on an active face until the start comes round again.
 */
#include "VyrQelTessEdgeTriangleIterator.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessNodeTriangleIterator.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTessTriangle.h"

#include <algorithm>

namespace
{
constexpr int kBranchStep = 50;

bool IsCurrent(const VyrQelTessTriangle* triangle)
{
  return triangle && triangle->face && triangle->face->IsActive();
}

int Mod3(int i)
{
  // In C++ -1 % 3 is -1, hence the added 3: Mod3(-1) gives 2.
  return (i % 3 + 3) % 3;
}
}  // namespace

// -- Around a node ----------------------------------------------------------------------------------

VyrQelTessNodeTriangleIterator::VyrQelTessNodeTriangleIterator(VyrQelTessTriangle* start, int centre)
  : _start(start), _centre(centre == 3 ? 0 : centre)
{
  // Side i runs from node i to node i + 1, so the centre lies on sides centre and centre + 2. With
  // centre 1 the first way crosses side 0, and Restart later adds 1 to reach side 1.
  _referenceSide = Mod3(_centre + 2);
  _side = _referenceSide;
  // Without a support the limit stays -1 and Count does not stop the walk.
  _limit = -1;
  if (start && start->face && start->face->GetSupport())
    _limit = start->face->GetSupport()->GetNbTriangles();
  _branches.reserve(kBranchStep);
}

VyrQelTessNodeTriangleIterator::~VyrQelTessNodeTriangleIterator() = default;

VyrQelTessTriangle* VyrQelTessNodeTriangleIterator::Next(int& side)
{
  return Step(side, false);
}

// A neighbour on an inactive face ends the way like a free side. The start is returned without
// this test.
VyrQelTessTriangle* VyrQelTessNodeTriangleIterator::NextOnCurrentFaces(int& side)
{
  return Step(side, true);
}

VyrQelTessTriangle* VyrQelTessNodeTriangleIterator::Count(VyrQelTessTriangle* triangle, int& side)
{
  if (!triangle)
    return nullptr;
  ++_steps;
  // A bound on the turn, so that a damaged mesh cannot make it endless.
  if (_limit >= 1 && _steps > _limit)
  {
    // With the stack empty in the last phase, later calls return null too.
    _current = nullptr;
    _branches.clear();
    _phase = Phase::SecondWay;
    return nullptr;
  }
  side = _side;
  return triangle;
}

VyrQelTessTriangle* VyrQelTessNodeTriangleIterator::Step(int& side, bool currentOnly)
{
  if (!_start)
    return nullptr;
  // Each pass either crosses a side and returns, or restarts a turn; a restart that returns no new
  // triangle goes on with the next turn.
  for (int guard = 0; guard < 4 * (std::max(_limit, 1) + 3); ++guard)
  {
    if (_current)
    {
      const int type = _current->GetType(_side);
      bool restart = false;
      if (type == static_cast<int>(VyrQelTessSideType::NonManifold))
      {
        PushBranches(_current, _side, currentOnly);
        restart = true;
      }
      else
      {
        // Across a reversed edge the neighbour runs the opposite way round, so the sense of the
        // turn has to flip to stay at the same centre.
        if (type == static_cast<int>(VyrQelTessSideType::Reversed))
          _direction = -_direction;
        const int code = _current->GetEdge(_side);
        VyrQelTessTriangle* next = _current->neighbours[_side];
        if (!next || (currentOnly && !IsCurrent(next)))
          restart = true;
        else if (next == _start)
        {
          // A closed turn has met the whole fan, so the other way is left out and the waiting
          // branches come next.
          _phase = Phase::SecondWay;
          restart = true;
        }
        else
        {
          _current = next;
          // Going forward, the centre is the first node of the side just entered, so the other
          // side that holds it is code - 1. Entering by side 0 leads on across side 2, or across
          // side 1 in the other direction.
          _side = _direction > 0 ? Mod3(code - 1) : Mod3(code + 1);
          return Count(_current, side);
        }
      }
      if (!restart)
        continue;
    }
    VyrQelTessTriangle* restarted = Restart(side);
    if (restarted || !_current)
      return restarted;
  }
  return nullptr;
}

VyrQelTessTriangle* VyrQelTessNodeTriangleIterator::Restart(int& side)
{
  switch (_phase)
  {
  case Phase::NotStarted:
    _phase = Phase::FirstWay;
    _current = _start;
    _direction = 1;
    _side = _referenceSide;
    return Count(_current, side);
  case Phase::FirstWay:
    // The first way ended at a free or non-manifold side: the turn starts again from the start,
    // the other way, and returns the start once more with the side it now turns across. A closed
    // turn never comes here, so a second return of the start tells an open fan.
    _phase = Phase::SecondWay;
    _direction = -1;
    _referenceSide = Mod3(_referenceSide + 1);
    _side = _referenceSide;
    _current = _start;
    return Count(_current, side);
  case Phase::SecondWay:
    PopBranch();
    if (!_current)
      return nullptr;
    return Count(_current, side);
  }
  return nullptr;
}

void VyrQelTessNodeTriangleIterator::PushBranches(VyrQelTessTriangle* triangle, int side, bool currentOnly)
{
  auto onStack = [this](const VyrQelTessTriangle* member) {
    return std::find_if(_branches.begin(), _branches.end(),
                        [member](const VyrQelTessTriangleEdge& branch) { return branch.triangle == member; });
  };
  auto removeAt = [this](std::vector<VyrQelTessTriangleEdge>::iterator at) {
    *at = _branches.back();
    _branches.pop_back();
  };

  // A waiting triangle that the walk has now reached by itself is dropped, and its ring is not
  // pushed again.
  if (auto found = onStack(triangle); found != _branches.end())
  {
    removeAt(found);
    return;
  }
  VyrQelTessTriangle* member = triangle->neighbours[side];
  int memberSide = triangle->GetEdge(side);
  for (int guard = 0; member && member != triangle && guard < 1000000; ++guard)
  {
    // A second meeting cancels a waiting member instead of adding it, so a triangle is on the
    // stack at most once.
    if (auto found = onStack(member); found != _branches.end())
      removeAt(found);
    else if (!currentOnly || IsCurrent(member))
    {
      if (_branches.size() == _branches.capacity())
        _branches.reserve(_branches.capacity() + kBranchStep);
      _branches.push_back({member, memberSide});
    }
    VyrQelTessTriangle* next = member->neighbours[memberSide];
    memberSide = member->GetEdge(memberSide);
    member = next;
  }
}

void VyrQelTessNodeTriangleIterator::PopBranch()
{
  if (_branches.empty())
  {
    _current = nullptr;
    return;
  }
  const VyrQelTessTriangleEdge branch = _branches.back();
  _branches.pop_back();
  _current = branch.triangle;
  const VyrQelTessNode* centre = _start->nodes[_centre];
  const VyrQelTessNode* first = _current->nodes[branch.side];
  // Turn away from the non-manifold edge, along the other side of the branch that holds the centre.
  if (centre && first && first->number == centre->number)
  {
    _direction = 1;
    // With branch.side 0 and the centre at nodes[0], the walk goes on across side 2; with the
    // centre at nodes[1] it takes side 1.
    _side = Mod3(branch.side - 1);
  }
  else
  {
    _direction = -1;
    _side = Mod3(branch.side + 1);
  }
}

// -- Around an edge -----------------------------------------------------------------------------------

VyrQelTessEdgeTriangleIterator::VyrQelTessEdgeTriangleIterator(VyrQelTessTriangle* start, int side)
  : _start(start), _startSide(side), _side(side)
{
}

VyrQelTessEdgeTriangleIterator::~VyrQelTessEdgeTriangleIterator()
{
  _start = nullptr;
  _current = nullptr;
}

VyrQelTessTriangle* VyrQelTessEdgeTriangleIterator::Next(int& side)
{
  if (_over || !_start)
    return nullptr;
  if (!_current)
  {
    _current = _start;
    _side = _startSide;
    side = _side;
    return _current;
  }
  int code = -1;
  VyrQelTessTriangle* next = _current->GetNextActiveInAdjacency(_side, &code);
  // On a non-manifold edge inactive members are skipped, so meeting the start again relies on its
  // face being active. Once _over is set, later calls return null.
  if (!next || next == _start)
  {
    _over = true;
    return nullptr;
  }
  _current = next;
  _side = code;
  side = _side;
  return _current;
}
