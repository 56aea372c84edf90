// The priority groups of the quadrangle modes (straight sides first, then the sides between corners,
// longest first) and the selections that follow them, with the rows of boundary layers and the
// elements imposed around holes before anything else.
#include "VyrQelF2DFront.h"

#include "VyrQelF2DFrontComp.h"
#include "VyrQelF2DFrontEdge.h"
#include "VyrQelF2DFrontNode.h"
#include "VyrQelF2DGrid.h"
#include "VyrQelF2DHolesMeshFlowOptimizer.h"
#include "VyrQelF2DPoint.h"
#include "VyrQelStVisu.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"
#include "VyrUnicodeString.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr int kGroupRecords = 1000;
constexpr int kMaxGroup = 999;
constexpr int kStraightGroup = 1;
constexpr int kShortestStraightRun = 12;  // edges
constexpr double kAxisTolerance = 0.01;
constexpr double kFlatTolerance = 10.0;  // degrees from 180
constexpr std::int32_t kOtherLoopsGroup = 500;

struct GroupRecord
{
  double length = 0.0;
  double deviation = 0.0;
  int count = 0;
  int number = 0;
};

double RefreshedAngle(VyrQelF2DFrontNode* node)
{
  if ((node->FrontAngle == 0.0 || node->Valence > 2) && node->Outgoing && node->Incoming)
    node->FrontAngle = VyrQelF2DFrontNode::ComputeAngle(node, node->Outgoing->End, node->Incoming->Start);
  return node->FrontAngle;
}

// Exactly two of the three components are small: the vector lies along a coordinate axis.
bool AlongAnAxis(const double v[3], double tolerance)
{
  int small = 0;
  for (int axis = 0; axis < 3; ++axis)
    small += std::fabs(v[axis]) < tolerance ? 1 : 0;
  return small == 2;
}

bool Usable(const VyrQelF2DFrontEdge* edge) { return edge->Start && edge->End && edge->Previous; }

template <class Visit>
void ForEachEdge(VyrQelF2DFrontComp* component, Visit visit)
{
  VyrQelF2DFrontEdge* edge = component->FirstEdge;
  for (int i = 0; i < component->EdgeCount && edge; ++i, edge = edge->Next)
    visit(edge);
}

// The first edge of the ring, from the loop's first edge, that the test accepts; the walk stops
// there, so a pick costs the distance to the edge and not the length of the loop.
template <class Test>
VyrQelF2DFrontEdge* FirstInRing(VyrQelF2DFrontComp* component, Test accept)
{
  VyrQelF2DFrontEdge* edge = component->FirstEdge;
  for (int i = 0; i < component->EdgeCount && edge; ++i, edge = edge->Next)
    if (accept(edge))
      return edge;
  return nullptr;
}

const VyrSwitch& FrontalDebug()
{
  static const VyrSwitch frontalDebug("VyrQelFrontalDebug");
  return frontalDebug;
}

void Debug(const char* text)
{
  if (FrontalDebug().IsOn() && VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint("%s", text);
}

bool HasImposed(const VyrQelF2DHolesMeshFlowOptimizer* optimizer)
{
  return optimizer && !optimizer->ImposedElements.empty();
}
}  // namespace

void VyrQelF2DFront::ComputePriorities(int mode)
{
  // Every group may change here: the loops count again at the next pick.
  CountedGroup = 0;
  std::vector<GroupRecord> records(kGroupRecords);

  // Straight sides along an axis, or facing along one.
  for (VyrQelF2DFrontComp* component = FirstComp; component; component = component->Next)
    ForEachEdge(component, [&](VyrQelF2DFrontEdge* edge) {
      if (!Usable(edge) || !edge->Previous->Start)
        return;
      const double* a = edge->Start->Point->GetCoordinates();
      const double* b = edge->End->Point->GetCoordinates();
      const double direction[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
      const double length = edge->GetLength();
      if (AlongAnAxis(direction, kAxisTolerance * length) || AlongAnAxis(edge->Inward, kAxisTolerance))
      {
        edge->PriorityGroup = kStraightGroup;
        records[kStraightGroup].length += length;
        ++records[kStraightGroup].count;
      }
    });

  // Only long straight runs keep their group. A run starts where the straight edges start and goes
  // on through any corner while they last. A loop straight all round has no such start: its runs are
  // its sides, from corner to corner.
  auto afterOther = [](VyrQelF2DFrontEdge* edge) {
    return edge->PriorityGroup == kStraightGroup && edge->Previous &&
           edge->Previous->PriorityGroup != kStraightGroup;
  };
  auto afterCorner = [](VyrQelF2DFrontEdge* edge) {
    return edge->PriorityGroup == kStraightGroup && edge->Previous &&
           std::fabs(RefreshedAngle(edge->Start) - 180.0) > kFlatTolerance;
  };
  struct Start
  {
    VyrQelF2DFrontEdge* edge;
    bool atCorners;  // the runs of its loop end at corners
  };
  std::vector<Start> starts;
  for (VyrQelF2DFrontComp* component = FirstComp; component; component = component->Next)
  {
    bool straightAllRound = component->EdgeCount > 0;
    ForEachEdge(component, [&](VyrQelF2DFrontEdge* edge) {
      straightAllRound = straightAllRound && edge->PriorityGroup == kStraightGroup;
    });
    ForEachEdge(component, [&](VyrQelF2DFrontEdge* edge) {
      if (straightAllRound ? afterCorner(edge) : afterOther(edge))
        starts.push_back({edge, straightAllRound});
    });
  }
  for (const auto& [edge, atCorners] : starts)
  {
    {
      std::vector<VyrQelF2DFrontEdge*> run{edge};
      for (VyrQelF2DFrontEdge* walk = edge->Next; walk && walk != edge && walk->PriorityGroup == kStraightGroup &&
                                                  !(atCorners && afterCorner(walk));
           walk = walk->Next)
        run.push_back(walk);
      if (static_cast<int>(run.size()) >= kShortestStraightRun)
        continue;
      for (VyrQelF2DFrontEdge* shortEdge : run)
      {
        shortEdge->PriorityGroup = 0;
        records[kStraightGroup].length -= shortEdge->GetLength();
        --records[kStraightGroup].count;
      }
    }
  }

  // Sides between corners: a new group at every corner.
  int count = kStraightGroup;
  records[kStraightGroup].number = kStraightGroup;
  for (VyrQelF2DFrontComp* component = FirstComp; component; component = component->Next)
  {
    count = std::min(count + 1, kMaxGroup);
    bool firstFlat = false;
    ForEachEdge(component, [&](VyrQelF2DFrontEdge* edge) {
      if (edge->PriorityGroup == kStraightGroup || !Usable(edge))
        return;
      const double angle = RefreshedAngle(edge->Start);
      const bool flat = std::fabs(angle - 180.0) <= kFlatTolerance;
      if (edge == component->FirstEdge)
        firstFlat = flat;
      else if (!flat || edge->Previous->PriorityGroup == kStraightGroup)
        count = std::min(count + 1, kMaxGroup);
      else
        records[count].deviation += std::fabs(angle - 180.0);
      edge->PriorityGroup = count;
      records[count].length += edge->GetLength();
      ++records[count].count;
      records[count].number = count;
    });
    // A loop that starts on a flat node joins its last side to its first. The last side is the
    // group of the edges just before the first one: a straight run there keeps the two apart.
    VyrQelF2DFrontEdge* first = component->FirstEdge;
    if (firstFlat && first && first->Previous)
    {
      const int firstGroup = first->PriorityGroup;
      const int lastGroup = first->Previous->PriorityGroup;
      if (firstGroup != lastGroup && firstGroup != kStraightGroup && lastGroup != kStraightGroup)
      {
        for (VyrQelF2DFrontEdge* walk = first->Previous; walk != first && walk->PriorityGroup == lastGroup;
             walk = walk->Previous)
          walk->PriorityGroup = firstGroup;
        records[firstGroup].length += records[lastGroup].length;
        records[firstGroup].deviation += records[lastGroup].deviation;
        records[firstGroup].count += records[lastGroup].count;
        records[lastGroup] = GroupRecord();
        --count;
      }
    }
  }

  // Order: most edges first, then straighter sides before longer ones.
  std::vector<GroupRecord> order(records.begin() + 1, records.begin() + count + 1);
  const int size = static_cast<int>(order.size());
  for (int i = 0; i < size; ++i)
    for (int j = i + 1; j < size; ++j)
      if (order[j].count > order[i].count)
        std::swap(order[i], order[j]);
  for (int i = 0; i < size; ++i)
    for (int j = i + 1; j < size; ++j)
      if (order[j].count != 0 &&
          order[i].count * 60.0 / order[j].count - order[i].deviation + order[j].deviation - 60.0 < 0.0)
        std::swap(order[i], order[j]);
  std::vector<int> position(kGroupRecords, 0);
  for (int i = 0; i < size; ++i)
    position[order[i].number] = i + 1;
  for (VyrQelF2DFrontComp* component = FirstComp; component; component = component->Next)
    ForEachEdge(component, [&](VyrQelF2DFrontEdge* edge) {
      if (edge->PriorityGroup > 0 && edge->PriorityGroup < kGroupRecords && position[edge->PriorityGroup] > 0)
        edge->PriorityGroup = position[edge->PriorityGroup];
    });
  PriorityGroupCount = count;

  if (mode == 4 && CompCount >= 2)
  {
    MoveToHead(LongestComp());
    for (VyrQelF2DFrontComp* component = FirstComp->Next; component; component = component->Next)
      ForEachEdge(component, [](VyrQelF2DFrontEdge* edge) { edge->PriorityGroup = kOtherLoopsGroup; });
  }
}

VyrQelF2DFrontEdge* VyrQelF2DFront::SelectImposedEdge()
{
  if (!HasImposed(HolesOptimizer.get()))
    return nullptr;
  for (VyrQelF2DFrontComp* component = FirstComp; component; component = component->Next)
  {
    if (!component->Has(VyrQelF2DFrontCompFlag::ImposedElements))
      continue;
    VyrQelF2DFrontEdge* found = FirstInRing(component, [&](VyrQelF2DFrontEdge* edge) {
      VyrQelF2DImposedElement* element = nullptr;
      int place = 0;
      int index = 0;
      return HolesOptimizer->FindImposedElement(edge, element, place, index) == 1;
    });
    if (found)
      return found;
    component->Flags &= ~static_cast<std::uint32_t>(VyrQelF2DFrontCompFlag::ImposedElements);
  }
  HolesOptimizer->ClearImposedElements();
  return nullptr;
}

void VyrQelF2DFront::DeferEdge(VyrQelF2DFrontEdge* edge)
{
  RotateNodes();
  SetPriorityGroup(edge, edge->PriorityGroup + 1);
}

void VyrQelF2DFront::SetPriorityGroup(VyrQelF2DFrontEdge* edge, std::int32_t group)
{
  CountGroupEdge(edge, -1);
  edge->PriorityGroup = group;
  CountGroupEdge(edge, 1);
}

void VyrQelF2DFront::CountGroupEdge(const VyrQelF2DFrontEdge* edge, std::int32_t delta)
{
  if (CountedGroup != 0 && edge->Component && edge->PriorityGroup == CountedGroup)
    edge->Component->CountedGroupEdges += delta;
}

void VyrQelF2DFront::CountCurrentGroup()
{
  if (CountedGroup == CurrentPriorityGroup)
    return;
  CountedGroup = CurrentPriorityGroup;
  for (VyrQelF2DFrontComp* component = FirstComp; component; component = component->Next)
  {
    component->CountedGroupEdges = 0;
    ForEachEdge(component, [&](VyrQelF2DFrontEdge* edge) {
      component->CountedGroupEdges += edge->PriorityGroup == CountedGroup ? 1 : 0;
    });
  }
}

VyrQelF2DFrontEdge* VyrQelF2DFront::SelectEdgeByPriority(VyrQelF2DGrid*, std::int32_t maxLevel)
{
  if (CurrentPriorityGroup == 0)
    CurrentPriorityGroup = 1;
  for (; CurrentLevel < maxLevel; ++CurrentLevel)
  {
    if (CurrentLevel >= 0 && HasImposed(HolesOptimizer.get()))
      break;
    if (VyrQelF2DFrontEdge* edge = selectByLayer(static_cast<std::int16_t>(CurrentLevel)))
      return edge;
  }
  if (VyrQelF2DFrontEdge* edge = SelectImposedEdge())
    return edge;

  // The first edge of the lowest group from the current one on, components in list order and
  // edges in ring order. One walk of the front finds it, where a walk per group would cross the
  // whole front again for every group that is used up; it ends at once on an edge of the current
  // group, the lowest there can be.
  const int lowest = CurrentPriorityGroup;
  const int highest = PriorityGroupCount + 1;
  // Most picks stay in the current group, often in a loop far down the list: the loops that hold
  // none of its edges are passed over by their count.
  if (lowest <= highest)
  {
    CountCurrentGroup();
    auto inLowest = [lowest](VyrQelF2DFrontEdge* edge) { return edge->PriorityGroup == lowest; };
    for (VyrQelF2DFrontComp* component = FirstComp; component; component = component->Next)
      if (component->CountedGroupEdges > 0)
        if (VyrQelF2DFrontEdge* edge = FirstInRing(component, inLowest))
          return edge;
  }
  VyrQelF2DFrontEdge* found = nullptr;
  for (VyrQelF2DFrontComp* component = FirstComp; component && !(found && found->PriorityGroup == lowest);
       component = component->Next)
    FirstInRing(component, [&](VyrQelF2DFrontEdge* edge) {
      const int group = edge->PriorityGroup;
      if (group < lowest || group > highest || (found && group >= found->PriorityGroup))
        return false;
      found = edge;
      return group == lowest;
    });
  if (found)
    CurrentPriorityGroup = found->PriorityGroup;
  return found;
}

VyrQelF2DFrontEdge* VyrQelF2DFront::SelectEdgeLayered(VyrQelF2DGrid* grid, std::int32_t maxLevel)
{
  if (!HolesOptimizer || !FirstComp)
    return nullptr;
  if (CurrentPriorityGroup == 0)
    CurrentPriorityGroup = 1;
  if (VyrQelF2DFrontEdge* edge = SelectImposedEdge())
    return edge;

  // A convex node lower than its neighbours is the pivot of the next element.
  VyrQelF2DFrontComp* component = FirstComp;
  VyrQelF2DFrontEdge* edge = component->FirstEdge;
  for (int step = 0; step < NodeCount && edge; ++step)
  {
    if (edge->Previous && edge->Next)
    {
      VyrQelF2DFrontNode* a = edge->Start;
      VyrQelF2DFrontNode* b = edge->End;
      const int levelA = a->Point->Level;
      const int levelB = b->Point->Level;
      VyrQelF2DFrontNode* pivot = nullptr;
      if (a->FrontAngle < 180.0 && levelA < edge->Previous->Start->Point->Level && levelA < levelB)
        pivot = a;
      else if (b->FrontAngle < 180.0 && levelB < levelA && levelB < edge->Next->End->Point->Level)
        pivot = b;
      if (pivot)
      {
        if (!pivot->Incoming || !pivot->Outgoing)
          VyrQelF2DFrontNode::FindIncidentEdges(grid, pivot, nullptr);
        if (pivot->Incoming && pivot->Outgoing)
        {
          VyrQelF2DFrontEdge* chosen =
              pivot->Incoming->Identifier < pivot->Outgoing->Identifier ? pivot->Incoming : pivot->Outgoing;
          chosen->SetPivotEdges();
          Debug("\nEdge selected from noeud pivot\n");
          return chosen;
        }
      }
    }
    edge = edge->Next;
    if (edge == component->FirstEdge)
    {
      component = component->Next ? component->Next : FirstComp;
      edge = component->FirstEdge;
    }
  }

  for (int level = CurrentLevel; level < maxLevel; ++level)
  {
    if (VyrQelF2DFrontEdge* found = selectByLayer(static_cast<std::int16_t>(level)))
    {
      Debug("\nEdge selected from selectByLayer\n");
      return found;
    }
    CurrentLevel = level + 1;
  }

  auto firstOfGroup = [this](auto accept) -> VyrQelF2DFrontEdge* {
    for (VyrQelF2DFrontComp* loop = FirstComp; loop; loop = loop->Next)
    {
      VyrQelF2DFrontEdge* found =
          FirstInRing(loop, [&](VyrQelF2DFrontEdge* candidate) { return accept(candidate->PriorityGroup); });
      if (found)
        return found;
    }
    return nullptr;
  };
  for (int group = CurrentPriorityGroup; group <= PriorityGroupCount + 2; ++group)
    if (VyrQelF2DFrontEdge* found = firstOfGroup([group](std::int32_t g) { return g <= group; }))
    {
      CurrentPriorityGroup = group;
      Debug("\nEdge selected from priority\n");
      return found;
    }
  for (std::int32_t group : {kOtherLoopsGroup, kOtherLoopsGroup + 1})
    if (VyrQelF2DFrontEdge* found = firstOfGroup([group](std::int32_t g) { return g == group; }))
    {
      CurrentPriorityGroup = group;
      return found;
    }
  Debug("\nEdge not selected from any method !\n");
  return nullptr;
}

void VyrQelF2DFront::DrawEdge(VyrQelF2DFrontEdge* edge, VyrQelStVisu* visu) const
{
  if (!FrontalDebug().IsOn() || !visu || !edge || !edge->Start || !edge->End)
    return;
  // The middle carries the edge's priority group, each end its level.
  double middle[3];
  edge->GetMiddle(middle);
  visu->ShowPoint(middle, 248);
  visu->ShowText(middle, VyrUnicodeString(std::to_string(edge->PriorityGroup)), 248);
  for (const VyrQelF2DFrontNode* end : {edge->Start, edge->End})
  {
    visu->ShowPoint(end->Point->GetCoordinates(), 247);
    visu->ShowText(end->Point->GetCoordinates(), VyrUnicodeString(std::to_string(end->Point->Level)), 247);
  }
}
