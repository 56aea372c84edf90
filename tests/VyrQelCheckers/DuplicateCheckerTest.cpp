// The duplicate element and node checkers on meshes of corpus parts and on small meshes built here:
// planted copies of elements are found and nothing else, coincident nodes of sheets that meet are
// grouped by place, a repeated check gives the same groups, and hidden parts count only globally.
#include "VyrBody.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrMathBox.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelDuplicateElementChecker.h"
#include "VyrQelDuplicateNodeChecker.h"
#include "VyrQelElement.h"
#include "VyrQelEventsServices.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshElementIter.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelMeshNodeIter.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelNode.h"
#include "VyrStepReader.h"
#include "VyrTestHostPart.h"

#include <array>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace
{
using Point = std::array<double, 3>;

std::string CorpusPath(const std::string& name)
{
  const char* shared = std::getenv("VYR_SHARED_DIR");
  const char* source = std::getenv("VYR_SOURCE_DIR");
  const std::string folder = shared ? std::string(shared) : std::string(source ? source : ".") + "/../shared";
  return folder + "/corpus/" + name;
}

// A corpus part meshed by the host's surface mesher at `size`.
std::unique_ptr<VyrTestHostPart> Meshed(const std::string& name, double size)
{
  VyrBody_var body;
  std::string message;
  EXPECT_EQ(VyrStepReader::Read(CorpusPath(name).c_str(), body, &message), S_OK) << message;
  auto part = std::make_unique<VyrTestHostPart>(body, name.c_str(), size);
  EXPECT_TRUE(SUCCEEDED(part->Mesh())) << name;
  EXPECT_GT(part->Elements(), 0) << name;
  return part;
}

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
struct Parts
{
  Parts() { VyrQelMeshManagerServices::CreateManager(manager); }
  ~Parts()
  {
    for (VyrQelMeshDomain* domain : domains)
      domain->Release();
    for (VyrIQelMeshPart* part : parts)
      part->Release();
    manager->Release();
  }
  Parts(const Parts&) = delete;
  Parts& operator=(const Parts&) = delete;

  VyrIQelMesh* Mesh() const { return manager->GetMesh(); }

  // A new part with one domain.
  VyrQelMeshDomain* Add(const std::string& name)
  {
    VyrIQelMeshPart* part = nullptr;
    manager->CreateMeshPart(name, "2D", nullptr, part);
    VyrQelMeshDomain* domain = nullptr;
    Mesh()->CreateDomain(part, domain);
    parts.push_back(part);
    domains.push_back(domain);
    return domain;
  }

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

  VyrIQelMeshManager* manager = nullptr;
  std::vector<VyrIQelMeshPart*> parts;
  std::vector<VyrQelMeshDomain*> domains;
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
  const auto plate = Meshed("made/plate-with-holes.step", 2.5);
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

TEST(DuplicateNodes, GroupsTheSheetsOfAJunctionWhereTheyMeet)
{
  const auto junction = Meshed("made/t-junction.step", 3.0);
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

TEST(DuplicateNodes, JoinsNodesWithinTheToleranceAndChainsThem)
{
  const auto junction = Meshed("made/t-junction.step", 3.0);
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
}

TEST(DuplicateNodes, FindsEveryPairOfCopiesAPartFromEachOtherByLessThanTheEpsilon)
{
  const auto plate = Meshed("made/flat-plate.step", 2.5);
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
}  // namespace
