// The duplicate element and node checkers on meshes of corpus parts and on small meshes built here:
// planted copies of elements are found and nothing else, coincident nodes of sheets that meet are
// grouped by place, a repeated check gives the same groups, and hidden parts count only globally.
#include "VyrBody.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrMathBox.h"
#include "VyrMathTransformation.h"
#include "VyrMathVector.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelDuplicateElementChecker.h"
#include "VyrQelDuplicateNodeChecker.h"
#include "VyrQelElement.h"
#include "VyrQelError.h"
#include "VyrQelEventsServices.h"
#include "VyrQelHashPTab.h"
#include "VyrQelLinkedElems.h"
#include "VyrQelListOfPath.h"
#include "VyrQelMath.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshElementIter.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelMeshNodeIter.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelNode.h"
#include "VyrQelPath.h"
#include "VyrQelTraceServices.h"
#include "VyrQelWorkAccess.h"
#include "VyrTestHostPart.h"
#include "VyrTestMeshParts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace
{
// Checks within 0.5 and compares the duplicate groups found in all and among the shown parts.
void CheckAtHalf(VyrQelDuplicateNodeChecker& checker, int global, int inShow)
{
  checker.SetDistance(0.5);
  ASSERT_EQ(checker.Init(), S_OK);
  ASSERT_EQ(checker.Check(), S_OK);
  EXPECT_EQ(checker.GetNbDuplicateSubsetsGlobal(), global);
  EXPECT_EQ(checker.GetNbDuplicateSubsetsInShow(), inShow);
}

using Point = std::array<double, 3>;

VyrQelElement* AddElement(VyrQelMeshDomain* domain, const char* type, std::vector<VyrQelNode*> nodes)
{
  VyrQelElement* element = nullptr;
  VyrIQelMesh* mesh = domain->GetMeshPart()->GetMesh();
  EXPECT_EQ(mesh->CreateElement(domain, VyrQelConnectivityServices::GetConnectivity(type),
                                static_cast<int>(nodes.size()), nodes.data(), element),
            S_OK);
  return element;
}

// A mesh manager of parts built here, released at the end.
struct Parts : VyrTestMeshParts
{
  // A new part with one domain.
  VyrQelMeshDomain* Add(const std::string& name) { return AddDomain(name); }

  VyrQelNode* Node(VyrQelMeshDomain* domain, Point xyz)
  {
    VyrQelNode* node = nullptr;
    Mesh()->CreateNode(domain->GetMeshPart(), xyz.data(), node);
    return node;
  }

  // A triangle that makes a node examined: its two other corners far from everything, the k-th
  // such triangle's 10 mm from the others'.
  void Hold(VyrQelMeshDomain* domain, VyrQelNode* node, int k = 0)
  {
    const double* c = node->GetCoordinates();
    AddElement(domain, "TR3",
               {node, Node(domain, {c[0] + 300.0, c[1] + 300.0, c[2] + 300.0 + 10.0 * k}),
                Node(domain, {c[0] + 300.0, c[1] + 310.0, c[2] + 300.0 + 10.0 * k})});
  }

  // Every domain of a meshed part as a part of its own on nodes of its own, each node moved by
  // `shift`: sheets of one mesh taken apart.
  void CopyDomains(VyrIQelMeshPart* source, const std::string& prefix, Point shift = {0.0, 0.0, 0.0})
  {
    std::map<const VyrQelMeshDomain*, VyrQelMeshDomain*> copies;
    std::map<std::pair<const VyrQelMeshDomain*, const VyrQelNode*>, VyrQelNode*> nodes;
    for (VyrQelElement* element : VyrQelMeshPartElementIter(source))
    {
      const VyrQelMeshDomain* from = element->GetMeshDomain();
      VyrQelMeshDomain*& to = copies[from];
      if (!to)
        to = Add(prefix + std::to_string(copies.size()));
      std::vector<VyrQelNode*> corners;
      for (int i = 0; i < element->GetNumberOfNodes(); ++i)
      {
        VyrQelNode*& copy = nodes[{from, element->GetNode(i)}];
        if (!copy)
        {
          const double* c = element->GetNode(i)->GetCoordinates();
          copy = Node(to, {c[0] + shift[0], c[1] + shift[1], c[2] + shift[2]});
        }
        corners.push_back(copy);
      }
      AddElement(to, std::string(element->GetConnectivity()->GetName()).c_str(), corners);
    }
  }

};

std::array<double, 6> Limits(const VyrMathBox& box)
{
  std::array<double, 6> l{};
  box.GetLimits(l[0], l[3], l[1], l[4], l[2], l[5]);
  return l;
}

std::array<double, 6> NodeBox(const VyrQelElement* element)
{
  std::array<double, 6> box = {1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
  for (int i = 0; i < element->GetNumberOfNodes(); ++i)
    for (int k = 0; k < 3; ++k)
    {
      box[static_cast<std::size_t>(k)] =
          std::min(box[static_cast<std::size_t>(k)], element->GetNode(i)->GetCoordinates()[k]);
      box[static_cast<std::size_t>(k) + 3] =
          std::max(box[static_cast<std::size_t>(k) + 3], element->GetNode(i)->GetCoordinates()[k]);
    }
  return box;
}

// The groups of a node checker as sets of nodes.
std::vector<std::set<VyrQelNode*>> Groups(const VyrQelDuplicateNodeChecker& checker)
{
  VyrQelList<VyrQelDuplicateNode> list;
  checker.GetDuplicateNodes(list);
  std::vector<std::set<VyrQelNode*>> groups;
  for (const VyrQelDuplicateNode* group : list)
    groups.emplace_back(group->nodes, group->nodes + group->count);
  return groups;
}

// The places where nodes of two or more parts of the mesh coincide, with their nodes: found by
// comparing coordinates.
std::map<std::array<long long, 3>, std::set<VyrQelNode*>> SharedPlaces(VyrIQelMesh* mesh)
{
  std::map<std::array<long long, 3>, std::set<VyrQelNode*>> places;
  VyrQelMeshNodeIter nodes(mesh);
  for (VyrQelNode* node = nodes.NextNode(); node; node = nodes.NextNode())
  {
    const double* c = node->GetCoordinates();
    places[{std::llround(c[0] * 1e4), std::llround(c[1] * 1e4), std::llround(c[2] * 1e4)}].insert(node);
  }
  std::erase_if(places, [](const auto& place) { return place.second.size() < 2; });
  return places;
}

TEST(DuplicateElements, FindsThePlantedCopiesAndNothingElse)
{
  const auto plate = VyrTestMeshedCorpusPart("made/plate-with-holes.step", 2.5);
  VyrIQelMeshPart* part = plate->Part();
  VyrIQelMesh* mesh = part->GetMesh();
  std::vector<VyrQelElement*> quadrangles;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
    if (element->GetNumberOfNodes() == 4)
      quadrangles.push_back(element);
  ASSERT_GE(quadrangles.size(), 3u);

  // A copy, a copy with its nodes turned, and a triangle on three corners of a quadrangle.
  VyrQelElement* first = quadrangles[0];
  VyrQelElement* second = quadrangles[quadrangles.size() / 2];
  VyrQelElement* third = quadrangles.back();
  VyrQelNode** a = first->GetNodes();
  VyrQelNode** b = second->GetNodes();
  VyrQelNode** c = third->GetNodes();
  VyrQelElement* copy = AddElement(first->GetMeshDomain(), "QD4", {a[0], a[1], a[2], a[3]});
  VyrQelElement* turned = AddElement(second->GetMeshDomain(), "QD4", {b[2], b[3], b[0], b[1]});
  AddElement(third->GetMeshDomain(), "TR3", {c[0], c[1], c[2]});
  ASSERT_TRUE(copy && turned);

  VyrIQelMeshManager* managers[1] = {part->GetMeshManager()};
  VyrQelDuplicateElementChecker checker(1, managers, nullptr);
  ASSERT_EQ(checker.Init(), S_OK);
  ASSERT_EQ(checker.Check(), S_OK);
  EXPECT_EQ(checker.GetNbDuplicateObjectsGlobal(), 4);
  EXPECT_EQ(checker.GetNbDuplicateSubsetsGlobal(), 2);
  EXPECT_EQ(checker.GetNbDuplicateSubsetsInShow(), 2);
  const std::set<VyrQelElement*> marked = [&] {
    std::set<VyrQelElement*> found;
    for (VyrQelElement* element : VyrQelMeshElementIter(mesh))
      if (element->GetInterference() == 1)
        found.insert(element);
    return found;
  }();
  EXPECT_EQ(marked, (std::set<VyrQelElement*>{first, copy, second, turned}));
  EXPECT_EQ(checker.GetDuplicate(copy, nullptr), checker.GetDuplicate(first, nullptr));
  EXPECT_EQ(checker.GetDuplicate(third, nullptr), nullptr);

  // The handed-out table: its chains hold the two groups of two and single records no longer.
  int nbBuckets = 0;
  VyrQelDuplicateElement** buckets = nullptr;
  ASSERT_EQ(checker.GetDuplicateElements(nbBuckets, buckets), S_OK);
  ASSERT_GT(nbBuckets, 0);
  std::set<std::set<VyrQelElement*>> chained;
  for (int k = 0; k < nbBuckets; ++k)
    for (const VyrQelDuplicateElement* record = buckets[k]; record; record = record->next)
      chained.insert(std::set<VyrQelElement*>(record->elements, record->elements + record->count));
  EXPECT_EQ(chained, (std::set<std::set<VyrQelElement*>>{{first, copy}, {second, turned}}));
  // Elements have no positions of their own to show.
  int nbPositions = -1;
  float* positions = reinterpret_cast<float*>(&nbPositions);
  EXPECT_EQ(checker.GetPositions(nbPositions, positions, nullptr), E_NOTIMPL);
  EXPECT_EQ(nbPositions, 0);
  EXPECT_EQ(positions, nullptr);

  int nbZones = 0;
  VyrMathBox** boxes = nullptr;
  ASSERT_EQ(checker.BuildZones(nbZones, boxes), S_OK);
  ASSERT_EQ(nbZones, 2);
  std::set<std::array<double, 6>> zoneBoxes = {Limits(*boxes[0]), Limits(*boxes[1])};
  EXPECT_EQ(zoneBoxes, (std::set<std::array<double, 6>>{NodeBox(first), NodeBox(second)}));
  delete[] boxes;

  int nbInfos = 0;
  VyrListValVyrUnicodeString* infos = nullptr;
  ASSERT_EQ(checker.BuildInfos(nbInfos, infos), S_OK);
  ASSERT_EQ(nbInfos, 2);
  for (int k = 0; k < nbInfos; ++k)
  {
    ASSERT_EQ(infos[k].Size(), 3);  // type, centre, the one part
    EXPECT_EQ(infos[k][1].Str(), "QD4");
  }
  delete[] infos;

  int count = 0;
  VyrBaseUnknown** selections = nullptr;
  VyrQelPath** paths = nullptr;
  ASSERT_EQ(checker.HilightZone(1, count, selections, paths), S_OK);
  EXPECT_EQ(count, 2);
  for (int i = 0; i < count; ++i)
    selections[i]->Release();
  delete[] selections;
  delete[] paths;
  // Outside the zones: refused, not read past the table.
  EXPECT_EQ(checker.HilightZone(2, count, selections, paths), E_INVALIDARG);
  EXPECT_EQ(checker.HilightZone(-1, count, selections, paths), E_INVALIDARG);
  // A new run forgets the groups behind the zones built before it: their zones have no group.
  ASSERT_EQ(checker.Init(), S_OK);
  EXPECT_EQ(checker.HilightZone(0, count, selections, paths), E_FAIL);
  EXPECT_EQ(count, 0);
  ASSERT_EQ(checker.Check(), S_OK);
  EXPECT_EQ(checker.HilightZone(1, count, selections, paths), E_FAIL);

  // The part hidden: counted globally only, no zone.
  VyrQelEventsServices::SetShowMode(part, 0);
  ASSERT_EQ(checker.Init(), S_OK);
  ASSERT_EQ(checker.Check(), S_OK);
  EXPECT_EQ(checker.GetNbDuplicateObjectsGlobal(), 4);
  EXPECT_EQ(checker.GetNbDuplicateSubsetsGlobal(), 2);
  EXPECT_EQ(checker.GetNbDuplicateObjectsInShow(), 0);
  EXPECT_EQ(checker.GetNbDuplicateSubsetsInShow(), 0);
  EXPECT_EQ(checker.BuildZones(nbZones, boxes), S_FALSE);
  EXPECT_EQ(nbZones, 0);
  VyrQelEventsServices::SetShowMode(part, 1);
}

TEST(DuplicateElements, ADegenerateElementIsNoCopyOfOneOnMoreNodes)
{
  // (a, a, b) before (a, b, c): the node sets differ although every node of the first is one of the
  // second's. Meshes of other sizes shift the tags, so that some pair shares a bucket.
  for (int shift = 0; shift < 40; ++shift)
  {
    SCOPED_TRACE(shift);
    Parts host;
    VyrQelMeshDomain* domain = host.Add("sheet");
    for (int i = 0; i < shift; ++i)
      host.Node(domain, {100.0 + i, 0.0, 0.0});
    VyrQelNode* a = host.Node(domain, {0.0, 0.0, 0.0});
    VyrQelNode* b = host.Node(domain, {1.0, 0.0, 0.0});
    VyrQelNode* c = host.Node(domain, {0.0, 1.0, 0.0});
    AddElement(domain, "TR3", {a, a, b});
    AddElement(domain, "TR3", {a, b, c});
    VyrIQelMeshManager* managers[1] = {host.manager};
    VyrQelDuplicateElementChecker checker(1, managers, nullptr);
    ASSERT_EQ(checker.Init(), S_OK);
    ASSERT_EQ(checker.Check(), S_OK);
    EXPECT_EQ(checker.GetNbDuplicateSubsetsGlobal(), 0);
  }
}

// Five triangles over one node set, in two parts: one group that grows past its first room, and a
// summary that names the first part on the type's row and the second on a row of its own.
TEST(DuplicateElements, AGroupOfFiveInTwoPartsKeepsEveryMember)
{
  Parts host;
  VyrQelMeshDomain* one = host.Add("one");
  VyrQelMeshDomain* two = host.Add("two");
  VyrQelNode* a = host.Node(one, {0.0, 0.0, 0.0});
  VyrQelNode* b = host.Node(one, {3.0, 0.0, 0.0});
  VyrQelNode* c = host.Node(one, {0.0, 3.0, 0.0});
  const std::set<VyrQelElement*> members = {
      AddElement(one, "TR3", {a, b, c}), AddElement(one, "TR3", {b, c, a}), AddElement(two, "TR3", {c, a, b}),
      AddElement(one, "TR3", {a, c, b}), AddElement(two, "TR3", {b, a, c})};
  VyrIQelMeshManager* managers[1] = {host.manager};
  VyrQelDuplicateElementChecker checker(1, managers, nullptr);
  ASSERT_EQ(checker.Init(), S_OK);
  ASSERT_EQ(checker.Check(), S_OK);
  EXPECT_EQ(checker.GetNbDuplicateObjectsGlobal(), 5);
  EXPECT_EQ(checker.GetNbDuplicateSubsetsGlobal(), 1);

  auto* record = static_cast<VyrQelDuplicateElement*>(checker.GetDuplicate(*members.begin(), nullptr));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->count, 5u);
  EXPECT_EQ(record->capacity, 6u);
  EXPECT_EQ(std::set<VyrQelElement*>(record->elements, record->elements + record->count), members);

  VyrListValVyrUnicodeString summary;
  ASSERT_EQ(checker.GetSummary(record, summary), S_OK);
  ASSERT_EQ(summary.Size(), 6);
  EXPECT_EQ(summary[1].Str(), "TR3");
  EXPECT_EQ(summary[3].Str(), VyrQelError::BuildNLSName(host.parts[0]).Str());
  EXPECT_EQ(summary[4].Str(), "");
  EXPECT_EQ(summary[5].Str(), "");
  EXPECT_EQ(summary[6].Str(), VyrQelError::BuildNLSName(host.parts[1]).Str());
  EXPECT_EQ(checker.GetSummary(nullptr, summary), S_FALSE);
  EXPECT_EQ(summary.Size(), 0);
}

TEST(DuplicateNodes, GroupsTheSheetsOfAJunctionWhereTheyMeet)
{
  const auto junction = VyrTestMeshedCorpusPart("made/t-junction.step", 3.0);
  Parts host;
  host.CopyDomains(junction->Part(), "sheet");
  ASSERT_EQ(host.parts.size(), 3u);

  VyrIQelMeshManager* managers[1] = {host.manager};
  VyrQelDuplicateNodeChecker checker(1, managers, nullptr);
  ASSERT_EQ(checker.Init(), S_OK);
  ASSERT_EQ(checker.Check(), S_OK);

  const auto places = SharedPlaces(host.Mesh());
  ASSERT_GT(places.size(), 2u);
  std::set<std::set<VyrQelNode*>> expected;
  for (const auto& [place, nodes] : places)
  {
    EXPECT_EQ(nodes.size(), 3u);
    expected.insert(nodes);
  }
  const auto groups = Groups(checker);
  EXPECT_EQ(std::set<std::set<VyrQelNode*>>(groups.begin(), groups.end()), expected);
  EXPECT_EQ(checker.GetNbDuplicateSubsetsGlobal(), static_cast<int>(places.size()));
  EXPECT_EQ(checker.GetNbDuplicateObjectsGlobal(), 3 * static_cast<int>(places.size()));

  // Each summary: a row per node, each naming another part.
  VyrQelList<VyrQelDuplicateNode> list;
  checker.GetDuplicateNodes(list);
  VyrListValVyrUnicodeString summary;
  ASSERT_EQ(checker.GetSummary(list[0], summary), S_OK);
  ASSERT_EQ(summary.Size(), 9);
  std::set<std::string> names = {summary[3].Str(), summary[6].Str(), summary[9].Str()};
  EXPECT_EQ(names.size(), 3u);

  // A repeated check starts afresh: the same groups, the same counts.
  ASSERT_EQ(checker.Check(), S_OK);
  EXPECT_EQ(Groups(checker), groups);
  EXPECT_EQ(checker.GetNbDuplicateSubsetsGlobal(), static_cast<int>(places.size()));
}

// Two coincident nodes in shown parts and two in a hidden part: both pairs are groups, only the
// shown one has a zone and is found for a node, and the linked elements and part names are built
// when first asked for, before any summary.
TEST(DuplicateNodes, AHiddenGroupIsCountedButNeitherShownNorFound)
{
  Parts host;
  VyrQelMeshDomain* left = host.Add("left");
  VyrQelMeshDomain* right = host.Add("right");
  VyrQelMeshDomain* hidden = host.Add("hidden");
  VyrQelNode* p = host.Node(left, {0.0, 0.0, 0.0});
  VyrQelNode* q = host.Node(right, {0.0, 0.0, 0.0});
  VyrQelNode* h = host.Node(hidden, {50.0, 0.0, 0.0});
  VyrQelNode* k = host.Node(hidden, {50.0, 0.0, 0.0});
  host.Hold(left, p, 0);
  host.Hold(right, q, 1);
  host.Hold(hidden, h, 2);
  host.Hold(hidden, k, 3);
  VyrQelEventsServices::SetShowMode(host.parts[2], 0);

  VyrIQelMeshManager* managers[1] = {host.manager};
  VyrQelDuplicateNodeChecker checker(1, managers, nullptr);
  ASSERT_NO_FATAL_FAILURE(CheckAtHalf(checker, 2, 1));
  const auto groups = Groups(checker);
  EXPECT_NE(std::find(groups.begin(), groups.end(), std::set<VyrQelNode*>{p, q}), groups.end());
  EXPECT_NE(std::find(groups.begin(), groups.end(), std::set<VyrQelNode*>{h, k}), groups.end());

  const auto* shown = static_cast<VyrQelDuplicateNode*>(checker.GetDuplicate(q, nullptr));
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(std::set<VyrQelNode*>(shown->nodes, shown->nodes + shown->count), (std::set<VyrQelNode*>{p, q}));
  EXPECT_EQ(checker.GetDuplicate(h, nullptr), nullptr);

  VyrQelLinkedElems** linked = nullptr;
  VyrQelHashPTab* linkedNodes = nullptr;
  ASSERT_EQ(checker.GetLinkedElementsOfNode(linked, linkedNodes), S_OK);
  ASSERT_NE(linkedNodes, nullptr);
  EXPECT_EQ(linkedNodes->Size(), 4);
  for (VyrQelNode* node : {p, q, h, k})
  {
    const int index = linkedNodes->Find(node);
    ASSERT_GE(index, 0);
    ASSERT_EQ(linked[index]->count, 1u);
    EXPECT_EQ(linked[index]->elements[0]->GetNode(0), node);
  }
  VyrUnicodeString* names = nullptr;
  VyrQelHashPTab* named = nullptr;
  ASSERT_EQ(checker.GetMeshPartsName(names, named), S_OK);
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named->Size(), 3);

  int nbZones = 0;
  VyrMathBox** boxes = nullptr;
  ASSERT_EQ(checker.BuildZones(nbZones, boxes), S_OK);
  ASSERT_EQ(nbZones, 1);
  const std::array<double, 6> zone = Limits(*boxes[0]);
  EXPECT_NEAR(zone[0], -0.1, 1e-12);
  EXPECT_NEAR(zone[3], 0.1, 1e-12);
  delete[] boxes;
  VyrQelEventsServices::SetShowMode(host.parts[2], 1);
}

// A node of a hidden part that an element of a shown part also uses is shown, whichever element
// comes first: its pair with a hidden node is a shown group.
TEST(DuplicateNodes, ANodeUsedByAShownPartAfterAHiddenOneIsShown)
{
  Parts host;
  VyrQelMeshDomain* hidden = host.Add("hidden");
  VyrQelMeshDomain* shown = host.Add("shown");
  VyrQelNode* n = host.Node(hidden, {0.0, 0.0, 0.0});
  VyrQelNode* m = host.Node(hidden, {0.0, 0.0, 0.1});
  host.Hold(hidden, n, 0);
  host.Hold(shown, n, 1);
  host.Hold(hidden, m, 2);
  VyrQelEventsServices::SetShowMode(host.parts[0], 0);

  VyrIQelMeshManager* managers[1] = {host.manager};
  VyrQelDuplicateNodeChecker checker(1, managers, nullptr);
  ASSERT_NO_FATAL_FAILURE(CheckAtHalf(checker, 1, 1));
  EXPECT_EQ(checker.GetNbDuplicateObjectsGlobal(), 2);
  EXPECT_EQ(checker.GetNbDuplicateObjectsInShow(), 1);
  EXPECT_NE(checker.GetDuplicate(m, nullptr), nullptr);
  VyrQelEventsServices::SetShowMode(host.parts[0], 1);
}

TEST(DuplicateNodes, JoinsNodesWithinTheToleranceAndChainsThem)
{
  const auto junction = VyrTestMeshedCorpusPart("made/t-junction.step", 3.0);
  Parts host;
  host.CopyDomains(junction->Part(), "sheet");
  int before = 0;
  {
    VyrIQelMeshManager* managers[1] = {host.manager};
    VyrQelDuplicateNodeChecker checker(1, managers, nullptr);
    checker.SetDistance(0.5);
    ASSERT_EQ(checker.Init(), S_OK);
    ASSERT_EQ(checker.Check(), S_OK);
    before = checker.GetNbDuplicateSubsetsGlobal();
  }

  // A node 0.3 from an inner node of the first sheet, and P, Q, R 0.4 apart in a line far off.
  VyrQelMeshDomain* planted = host.Add("planted");
  VyrQelNode* near = nullptr;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(host.parts[0]))
    if (!near && element->GetNode(0)->GetNumberOfLinkedElements() == 4)
      near = element->GetNode(0);
  ASSERT_NE(near, nullptr);
  const double* c = near->GetCoordinates();
  VyrQelNode* moved = host.Node(planted, {c[0], c[1], c[2] + 0.3});
  host.Hold(planted, moved);
  std::vector<VyrQelNode*> line;
  for (int i = 0; i < 3; ++i)
  {
    line.push_back(host.Node(planted, {500.0 + 0.4 * i, 500.0, 500.0}));
    host.Hold(planted, line.back(), i + 1);
  }

  VyrIQelMeshManager* managers[1] = {host.manager};
  VyrQelDuplicateNodeChecker checker(1, managers, nullptr);
  checker.SetDistance(0.5);
  ASSERT_EQ(checker.Init(), S_OK);
  ASSERT_EQ(checker.Check(), S_OK);
  EXPECT_EQ(checker.GetNbDuplicateSubsetsGlobal(), before + 2);
  const auto groups = Groups(checker);
  EXPECT_NE(std::find(groups.begin(), groups.end(), std::set<VyrQelNode*>{near, moved}), groups.end());
  EXPECT_NE(std::find(groups.begin(), groups.end(), std::set<VyrQelNode*>(line.begin(), line.end())),
            groups.end());

  // One position per shown group, the mean of its nodes: the pair's midpoint and the line's middle.
  int count = 0;
  float* positions = nullptr;
  ASSERT_EQ(checker.GetPositions(count, positions, nullptr), S_OK);
  ASSERT_EQ(count, checker.GetNbDuplicateSubsetsInShow());
  std::vector<std::array<float, 3>> means;
  for (int i = 0; i < count; ++i)
    means.push_back({positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]});
  delete[] positions;
  const auto has = [&](std::array<double, 3> expected) {
    return std::any_of(means.begin(), means.end(), [&](const std::array<float, 3>& mean) {
      for (int k = 0; k < 3; ++k)
        if (std::abs(mean[k] - expected[k]) > 1e-4 * (1.0 + std::abs(expected[k])))
          return false;
      return true;
    });
  };
  EXPECT_TRUE(has({c[0], c[1], c[2] + 0.15}));
  EXPECT_TRUE(has({500.4, 500.0, 500.0}));
}

TEST(DuplicateNodes, FindsEveryPairOfCopiesAPartFromEachOtherByLessThanTheEpsilon)
{
  const auto plate = VyrTestMeshedCorpusPart("made/flat-plate.step", 2.5);
  Parts host;
  host.CopyDomains(plate->Part(), "first");
  host.CopyDomains(plate->Part(), "second", {1e-9, 1e-9, 0.0});
  const int nodes = host.Mesh()->GetNumberOfNodes() / 2;

  VyrIQelMeshManager* managers[1] = {host.manager};
  VyrQelDuplicateNodeChecker checker(1, managers, nullptr);
  ASSERT_EQ(checker.Init(), S_OK);
  ASSERT_EQ(checker.Check(), S_OK);
  EXPECT_EQ(checker.GetNbDuplicateSubsetsGlobal(), nodes);
  for (const auto& group : Groups(checker))
    ASSERT_EQ(group.size(), 2u);

  // Each group's positions: the two copies are one place.
  VyrQelList<VyrQelDuplicateNode> list;
  checker.GetDuplicateNodes(list);
  int count = 0;
  float* positions = nullptr;
  ASSERT_EQ(checker.GetPositions(count, positions, list[0]), S_OK);
  EXPECT_EQ(count, 1);
  delete[] positions;
}

TEST(DuplicateNodes, ANodeOfEdgesAndItsImageAreOneUnit)
{
  Parts host;
  VyrQelMeshDomain* sheet = host.Add("sheet");
  VyrQelMeshDomain* beams = host.Add("beams");
  VyrQelNode* image = host.Node(sheet, {0.0, 0.0, 0.0});
  AddElement(sheet, "TR3", {image, host.Node(sheet, {1.0, 0.0, 0.0}), host.Node(sheet, {0.0, 1.0, 0.0})});
  VyrQelNode* ofEdges = host.Node(beams, {0.0, 0.0, 0.0});
  ofEdges->SetImageNode(image);
  AddElement(beams, "BAR", {ofEdges, host.Node(beams, {0.0, 0.0, -1.0})});
  // Two nodes of edges at one place far from their common image: images of one node, no group.
  for (double y : {0.0, 1.0})
  {
    VyrQelNode* twin = host.Node(beams, {10.0, 0.0, 0.0});
    twin->SetImageNode(image);
    AddElement(beams, "BAR", {twin, host.Node(beams, {10.0, y, -1.0})});
  }

  VyrIQelMeshManager* managers[1] = {host.manager};
  {
    VyrQelDuplicateNodeChecker checker(1, managers, nullptr);
    ASSERT_EQ(checker.Init(), S_OK);
    ASSERT_EQ(checker.Check(), S_OK);
    EXPECT_EQ(checker.GetNbDuplicateSubsetsGlobal(), 0);
  }
  // A third node at that place makes the three a group.
  VyrQelMeshDomain* other = host.Add("other");
  VyrQelNode* third = host.Node(other, {0.0, 0.0, 0.0});
  host.Hold(other, third);
  VyrQelDuplicateNodeChecker checker(1, managers, nullptr);
  ASSERT_EQ(checker.Init(), S_OK);
  ASSERT_EQ(checker.Check(), S_OK);
  EXPECT_EQ(Groups(checker), (std::vector<std::set<VyrQelNode*>>{{image, ofEdges, third}}));
}
// A path to a manager, placed by a translation when one is given; the list takes the reference.
void AppendPath(VyrQelListOfPath& paths, VyrIQelMeshManager* manager, const VyrMathVector* shift = nullptr)
{
  auto* path = new VyrQelPath({manager});
  if (shift)
    path->SetTransformation(VyrMathTransformation(*shift));
  paths.Append(path);
  path->Release();
}

TEST(DuplicateFrame, EachManagerIsPlacedByItsOwnPath)
{
  Parts hosts[3];
  for (Parts& host : hosts)
  {
    VyrQelMeshDomain* sheet = host.Add("sheet");
    AddElement(sheet, "TR3",
               {host.Node(sheet, {0.0, 0.0, 0.0}), host.Node(sheet, {1.0, 0.0, 0.0}),
                host.Node(sheet, {0.0, 1.0, 0.0})});
  }
  // The first path leaves its mesh in place, the second lifts it, the third manager has none.
  VyrQelListOfPath paths;
  const VyrMathVector lift(0.0, 0.0, 10.0);
  AppendPath(paths, hosts[0].manager);
  AppendPath(paths, hosts[1].manager, &lift);
  VyrIQelMeshManager* managers[3] = {hosts[0].manager, hosts[1].manager, hosts[2].manager};
  const int census = VyrQelTraceServices::GetCensusCount("VyrQelDuplicateNodeChecker");
  VyrQelDuplicateNodeChecker checker(3, managers, &paths);
  EXPECT_EQ(VyrQelTraceServices::GetCensusCount("VyrQelDuplicateNodeChecker"), census + 1);
  {
    const int elementCensus = VyrQelTraceServices::GetCensusCount("VyrQelDuplicateElementChecker");
    VyrQelDuplicateElementChecker elements(3, managers, &paths);
    EXPECT_EQ(VyrQelTraceServices::GetCensusCount("VyrQelDuplicateElementChecker"), elementCensus + 1);
  }
  ASSERT_EQ(checker.Init(), S_OK);
  VyrIQelMesh* meshes[3] = {hosts[0].Mesh(), hosts[1].Mesh(), hosts[2].Mesh()};

  EXPECT_EQ(checker.GetTransformation(meshes[0]), nullptr);
  EXPECT_EQ(checker.GetPath(meshes[0]), paths[1]);
  EXPECT_EQ(checker.GetTransformation(meshes[2]), nullptr);
  EXPECT_EQ(checker.GetPath(meshes[2]), nullptr);
  EXPECT_EQ(checker.GetTransformation(nullptr), nullptr);
  // Each lookup keeps its own last answer: asking for one mesh's path between two questions about
  // placements does not stand in for the other's placement.
  EXPECT_EQ(checker.GetTransformation(meshes[0]), nullptr);
  EXPECT_EQ(checker.GetPath(meshes[1]), paths[2]);
  const VyrMathTransformation* placement = checker.GetTransformation(meshes[1]);
  ASSERT_NE(placement, nullptr);
  const double origin[3] = {0.0, 0.0, 0.0};
  double moved[3];
  VyrQelMath::Transform(origin, *placement, moved);
  EXPECT_EQ(moved[2], 10.0);
  EXPECT_EQ(checker.GetPath(meshes[0]), paths[1]);
  EXPECT_EQ(checker.GetTransformation(meshes[0]), nullptr);
}

// A placed mesh shows its duplicates where its placement puts them: the zone's box and the
// summary's centre are moved, the copies found are the same.
TEST(DuplicateElements, APlacedMeshShowsItsCopiesWhereItIsPlaced)
{
  Parts host;
  VyrQelMeshDomain* sheet = host.Add("sheet");
  const std::vector<VyrQelNode*> corners = {host.Node(sheet, {0.0, 0.0, 0.0}), host.Node(sheet, {1.0, 0.0, 0.0}),
                                            host.Node(sheet, {1.0, 1.0, 0.0}), host.Node(sheet, {0.0, 1.0, 0.0})};
  AddElement(sheet, "QD4", corners);
  AddElement(sheet, "QD4", corners);
  VyrQelListOfPath paths;
  const VyrMathVector lift(0.0, 0.0, 10.0);
  AppendPath(paths, host.manager, &lift);
  VyrIQelMeshManager* managers[1] = {host.manager};
  VyrQelDuplicateElementChecker checker(1, managers, &paths);
  ASSERT_EQ(checker.Init(), S_OK);
  ASSERT_EQ(checker.Check(), S_OK);
  EXPECT_EQ(checker.GetNbDuplicateSubsetsInShow(), 1);

  int nbZones = 0;
  VyrMathBox** boxes = nullptr;
  ASSERT_EQ(checker.BuildZones(nbZones, boxes), S_OK);
  ASSERT_EQ(nbZones, 1);
  EXPECT_EQ(Limits(*boxes[0]), (std::array<double, 6>{0.0, 0.0, 10.0, 1.0, 1.0, 10.0}));
  delete[] boxes;  // the boxes stay the checker's

  int nbInfos = 0;
  VyrListValVyrUnicodeString* infos = nullptr;
  ASSERT_EQ(checker.BuildInfos(nbInfos, infos), S_OK);
  ASSERT_EQ(nbInfos, 1);
  ASSERT_GE(infos[0].Size(), 2);
  EXPECT_EQ(infos[0][2].Str(), "(   0.500,    0.500,   10.000)");
  delete[] infos;
}

TEST(DuplicateNodes, APlacedCopyMeetsItsOriginalAndEveryCheckAgrees)
{
  const auto plate = VyrTestMeshedCorpusPart("made/flat-plate.step", 2.5);
  Parts original;
  Parts lowered;
  original.CopyDomains(plate->Part(), "first");
  lowered.CopyDomains(plate->Part(), "second", {0.0, 0.0, -10.0});
  const int nodes = original.Mesh()->GetNumberOfNodes();
  // The copy lies 10 below; its placement lifts it back onto the original.
  VyrQelListOfPath paths;
  const VyrMathVector lift(0.0, 0.0, 10.0);
  AppendPath(paths, original.manager);
  AppendPath(paths, lowered.manager, &lift);
  VyrIQelMeshManager* managers[2] = {original.manager, lowered.manager};
  VyrQelDuplicateNodeChecker checker(2, managers, &paths);

  // Before any zone is built there is nothing to highlight.
  int count = 0;
  VyrBaseUnknown** selections = nullptr;
  VyrQelPath** highlighted = nullptr;
  EXPECT_EQ(checker.HilightZone(0, count, selections, highlighted), S_FALSE);

  ASSERT_EQ(checker.Init(), S_OK);
  std::vector<std::set<VyrQelNode*>> first;
  for (int run = 0; run < 3; ++run)
  {
    SCOPED_TRACE(run);
    ASSERT_EQ(checker.Check(), S_OK);
    EXPECT_EQ(checker.GetNbDuplicateSubsetsGlobal(), nodes);
    EXPECT_EQ(checker.GetNbDuplicateObjectsGlobal(), 2 * nodes);
    EXPECT_EQ(checker.GetNbDuplicateSubsetsInShow(), nodes);
    const auto groups = Groups(checker);
    if (run == 0)
      first = groups;
    EXPECT_EQ(groups, first);
  }
  for (const auto& group : first)
  {
    ASSERT_EQ(group.size(), 2u);
    EXPECT_NE((*group.begin())->GetMesh(), (*group.rbegin())->GetMesh());
  }

  // Zones in the assembly: around the original's nodes, by the margin.
  int nbZones = 0;
  VyrMathBox** boxes = nullptr;
  ASSERT_EQ(checker.BuildZones(nbZones, boxes), S_OK);
  ASSERT_EQ(nbZones, nodes);
  for (int k = 0; k < nbZones; ++k)
  {
    const auto l = Limits(*boxes[k]);
    EXPECT_NEAR(l[2], -0.1, 1e-9);
    EXPECT_NEAR(l[5], 0.1, 1e-9);
    EXPECT_NEAR(l[3] - l[0], 0.2, 1e-9);
  }
  const VyrMathBox* firstBox = boxes[0];
  const auto firstLimits = Limits(*firstBox);
  delete[] boxes;

  // A summary row per node, each with its own part and the same place.
  VyrQelList<VyrQelDuplicateNode> list;
  checker.GetDuplicateNodes(list);
  VyrListValVyrUnicodeString summary;
  ASSERT_EQ(checker.GetSummary(list[0], summary), S_OK);
  ASSERT_EQ(summary.Size(), 6);
  EXPECT_EQ(summary[1].Str(), "0");
  EXPECT_EQ(summary[4].Str(), "1");
  EXPECT_EQ(summary[2].Str(), summary[5].Str());
  EXPECT_NE(summary[3].Str(), summary[6].Str());
  EXPECT_EQ(checker.GetSummary(nullptr, summary), E_INVALIDARG);

  // The elements of each duplicate node, and a name for each part of the two managers.
  VyrQelLinkedElems** linked = nullptr;
  VyrQelHashPTab* linkedNodes = nullptr;
  ASSERT_EQ(checker.GetLinkedElementsOfNode(linked, linkedNodes), S_OK);
  ASSERT_EQ(linkedNodes->Size(), 2 * nodes);
  for (int i = 0; i < linkedNodes->Size(); ++i)
  {
    const auto* node = static_cast<const VyrQelNode*>(linkedNodes->Get(i));
    ASSERT_EQ(linked[i]->count, static_cast<std::uint32_t>(node->GetNumberOfLinkedElements()));
    for (std::uint32_t e = 0; e < linked[i]->count; ++e)
    {
      const VyrQelElement* element = linked[i]->elements[e];
      EXPECT_NE(std::find(element->GetNodes(), element->GetNodes() + element->GetNumberOfNodes(), node),
                element->GetNodes() + element->GetNumberOfNodes());
    }
  }
  VyrUnicodeString* names = nullptr;
  VyrQelHashPTab* namedParts = nullptr;
  ASSERT_EQ(checker.GetMeshPartsName(names, namedParts), S_OK);
  ASSERT_EQ(namedParts->Size(), static_cast<int>(original.parts.size() + lowered.parts.size()));
  // Each name is that of the part's path, the part last.
  EXPECT_TRUE(std::string(names[0].Str()).ends_with("/first1")) << names[0].Str();
  EXPECT_TRUE(std::string(names[namedParts->Find(lowered.parts[0])].Str()).ends_with("/second1"));

  // Highlights: both members with the paths of their managers; zones outside the table refused.
  ASSERT_EQ(checker.HilightZone(nbZones - 1, count, selections, highlighted), S_OK);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(std::set<VyrQelPath*>(highlighted, highlighted + 2), (std::set<VyrQelPath*>{paths[1], paths[2]}));
  for (int i = 0; i < count; ++i)
    selections[i]->Release();
  delete[] selections;
  delete[] highlighted;
  for (int zone : {nbZones, nbZones + 5, -1})
  {
    SCOPED_TRACE(zone);
    EXPECT_EQ(checker.HilightZone(zone, count, selections, highlighted), E_INVALIDARG);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(selections, nullptr);
  }

  // A new check frees the groups but not the boxes handed out: a zone is refused, its box still read.
  ASSERT_EQ(checker.Check(), S_OK);
  ASSERT_EQ(checker.HilightZone(0, count, selections, highlighted), E_FAIL);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(Limits(*firstBox), firstLimits);
  // A new start empties the checker all the same, and the box still stands.
  ASSERT_EQ(checker.Init(), S_OK);
  EXPECT_EQ(checker.HilightZone(0, count, selections, highlighted), E_FAIL);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(Limits(*firstBox), firstLimits);

  // Every part hidden: counted globally, nothing shown.
  for (Parts* host : {&original, &lowered})
    for (VyrIQelMeshPart* part : host->parts)
      VyrQelEventsServices::SetShowMode(part, 0);
  ASSERT_EQ(checker.Init(), S_OK);
  ASSERT_EQ(checker.Check(), S_OK);
  EXPECT_EQ(checker.GetNbDuplicateSubsetsGlobal(), nodes);
  EXPECT_EQ(checker.GetNbDuplicateSubsetsInShow(), 0);
  EXPECT_EQ(checker.GetNbDuplicateObjectsInShow(), 0);
  EXPECT_EQ(checker.BuildZones(nbZones, boxes), S_FALSE);
  int nbInfos = -1;
  VyrListValVyrUnicodeString* infos = nullptr;
  EXPECT_EQ(checker.BuildInfos(nbInfos, infos), S_FALSE);
  EXPECT_EQ(nbInfos, 0);
  float* positions = nullptr;
  EXPECT_EQ(checker.GetPositions(count, positions, nullptr), S_FALSE);
  checker.GetDuplicateNodes(list);
  EXPECT_EQ(checker.GetDuplicate(list[0]->nodes[0], nullptr), nullptr);
  for (Parts* host : {&original, &lowered})
    for (VyrIQelMeshPart* part : host->parts)
      VyrQelEventsServices::SetShowMode(part, 1);
}
TEST(DuplicateNodes, NodesOfOneElementAtOnePlaceAreOneUnit)
{
  // Each case: the nodes that make the groups found, by their names; the rest of the mesh makes none.
  struct Case
  {
    const char* name;
    std::function<void(Parts&, VyrQelMeshDomain*, std::map<std::string, VyrQelNode*>&)> build;
    std::vector<std::set<std::string>> groups;
  };
  const std::vector<Case> cases = {
      {"a collapsed quadrangle alone",
       [](Parts& h, VyrQelMeshDomain* d, auto& n) {
         n["a"] = h.Node(d, {0, 0, 0});
         n["b"] = h.Node(d, {1, 0, 0});
         n["c"] = h.Node(d, {1, 0, 0});
         n["d"] = h.Node(d, {0, 1, 0});
         AddElement(d, "QD4", {n["a"], n["b"], n["c"], n["d"]});
       },
       {}},
      {"a quadrangle folded onto a segment",
       [](Parts& h, VyrQelMeshDomain* d, auto& n) {
         n["a"] = h.Node(d, {0, 0, 0});
         n["b"] = h.Node(d, {1, 0, 0});
         n["c"] = h.Node(d, {1, 0, 0});
         n["d"] = h.Node(d, {0, 0, 0});
         AddElement(d, "QD4", {n["a"], n["b"], n["c"], n["d"]});
       },
       {}},
      {"a collapsed quadrangle and a triangle's corner at its fold",
       [](Parts& h, VyrQelMeshDomain* d, auto& n) {
         n["a"] = h.Node(d, {0, 0, 0});
         n["b"] = h.Node(d, {1, 0, 0});
         n["c"] = h.Node(d, {1, 0, 0});
         n["d"] = h.Node(d, {0, 1, 0});
         AddElement(d, "QD4", {n["a"], n["b"], n["c"], n["d"]});
         n["e"] = h.Node(d, {1, 0, 0});
         h.Hold(d, n["e"]);
       },
       {{"b", "c", "e"}}},
      {"a triangle shrunk to a point beside another triangle's corner",
       [](Parts& h, VyrQelMeshDomain* d, auto& n) {
         n["a"] = h.Node(d, {5, 5, 5});
         n["b"] = h.Node(d, {5, 5, 5});
         n["c"] = h.Node(d, {5, 5, 5});
         AddElement(d, "TR3", {n["a"], n["b"], n["c"]});
         n["e"] = h.Node(d, {5, 5, 5});
         h.Hold(d, n["e"]);
       },
       {{"a", "b", "c", "e"}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Parts host;
    std::map<std::string, VyrQelNode*> named;
    c.build(host, host.Add("sheet"), named);
    VyrIQelMeshManager* managers[1] = {host.manager};
    VyrQelDuplicateNodeChecker checker(1, managers, nullptr);
    ASSERT_EQ(checker.Init(), S_OK);
    ASSERT_EQ(checker.Check(), S_OK);
    std::vector<std::set<VyrQelNode*>> expected;
    for (const auto& group : c.groups)
    {
      std::set<VyrQelNode*> nodes;
      for (const std::string& name : group)
        nodes.insert(named[name]);
      expected.push_back(nodes);
    }
    EXPECT_EQ(Groups(checker), expected);
    EXPECT_EQ(checker.GetNbDuplicateSubsetsGlobal(), static_cast<int>(c.groups.size()));
  }
}

TEST(DuplicateNodes, ClosestNodesOfTwoListsAndTheChecksThatCannotRun)
{
  Parts host;
  VyrQelMeshDomain* sheet = host.Add("sheet");
  VyrQelNode* p = host.Node(sheet, {0.0, 0.0, 0.0});
  VyrQelNode* q = host.Node(sheet, {5.0, 0.0, 0.0});
  VyrQelNode* r = host.Node(sheet, {0.3, 0.0, 0.0});
  AddElement(sheet, "TR3", {p, q, r});
  VyrIQelMeshManager* managers[1] = {host.manager};
  VyrQelDuplicateNodeChecker checker(1, managers, nullptr);
  checker.SetDistance(0.5);
  VyrQelNode* first[2] = {p, q};
  VyrQelNode* second[2] = {nullptr, r};
  int count = -1;
  VyrQelNode** close = nullptr;
  ASSERT_EQ(checker.GetClosestNodes(2, first, 2, second, count, close), S_OK);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(close[0], p);
  EXPECT_EQ(close[1], r);
  delete[] close;
  EXPECT_EQ(checker.GetClosestNodes(1, first + 1, 2, second, count, close), S_FALSE);
  EXPECT_EQ(checker.GetClosestNodes(0, first, 2, second, count, close), E_INVALIDARG);
  EXPECT_EQ(checker.GetClosestNodes(2, first, 1, nullptr, count, close), E_INVALIDARG);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(close, nullptr);

  // A slot held by another tool: neither checker starts.
  {
    VyrQelWorkAccess held(host.Mesh(), VyrQelNodeWork);
    EXPECT_EQ(checker.Init(), E_FAIL);
    VyrQelDuplicateElementChecker elements(1, managers, nullptr);
    EXPECT_EQ(elements.Init(), E_FAIL);
  }
  // Nothing to look at.
  VyrQelDuplicateNodeChecker none(0, nullptr, nullptr);
  EXPECT_EQ(none.Init(), S_FALSE);
  Parts empty;
  VyrIQelMeshManager* emptyManagers[1] = {empty.manager};
  VyrQelDuplicateNodeChecker noNode(1, emptyManagers, nullptr);
  EXPECT_EQ(noNode.Init(), S_FALSE);
  EXPECT_EQ(noNode.Check(), S_FALSE);
  VyrQelDuplicateElementChecker noElement(1, emptyManagers, nullptr);
  EXPECT_EQ(noElement.Init(), S_FALSE);
  EXPECT_EQ(noElement.Check(), S_FALSE);
  // Nodes but no edge to size the grid: no grid, so the search cannot run.
  VyrQelMeshDomain* loose = empty.Add("loose");
  empty.Node(loose, {0.0, 0.0, 0.0});
  empty.Node(loose, {0.0, 0.0, 0.0});
  VyrQelDuplicateNodeChecker noEdge(1, emptyManagers, nullptr);
  EXPECT_EQ(noEdge.Init(), E_FAIL);
  EXPECT_EQ(noEdge.Check(), E_UNEXPECTED);
}
TEST(DuplicateElements, ZonesComeInTheSameOrderForTheSameMesh)
{
  // A grid of quadrangles with copies of every fifth, built twice: the two meshes differ only in
  // where their nodes lie in memory.
  const auto zones = [](Parts& host) {
    VyrQelMeshDomain* sheet = host.Add("sheet");
    constexpr int kSide = 10;
    std::vector<VyrQelNode*> grid;
    for (int j = 0; j <= kSide; ++j)
      for (int i = 0; i <= kSide; ++i)
        grid.push_back(host.Node(sheet, {1.0 * i, 1.0 * j, 0.0}));
    const auto at = [&](int i, int j) { return grid[static_cast<std::size_t>(j * (kSide + 1) + i)]; };
    for (int j = 0; j < kSide; ++j)
      for (int i = 0; i < kSide; ++i)
      {
        AddElement(sheet, "QD4", {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
        if ((i + kSide * j) % 5 == 0)
          AddElement(sheet, "QD4", {at(i + 1, j + 1), at(i, j + 1), at(i, j), at(i + 1, j)});
      }
    VyrIQelMeshManager* managers[1] = {host.manager};
    VyrQelDuplicateElementChecker checker(1, managers, nullptr);
    EXPECT_EQ(checker.Init(), S_OK);
    EXPECT_EQ(checker.Check(), S_OK);
    int nbZones = 0;
    VyrMathBox** boxes = nullptr;
    EXPECT_EQ(checker.BuildZones(nbZones, boxes), S_OK);
    std::vector<std::array<double, 6>> order;
    for (int k = 0; k < nbZones; ++k)
      order.push_back(Limits(*boxes[k]));
    delete[] boxes;
    return order;
  };
  Parts first;
  Parts second;
  const auto once = zones(first);
  EXPECT_EQ(once.size(), 20u);
  EXPECT_EQ(zones(second), once);
}
}  // namespace
