// Geometry links and the local specifications of topology meshers on a part whose topology and
// studio were built by the host's surface mesher, and the clone mesher of a copied part.
#include "VyrEQelCloneMesherMemory.h"
#include "VyrEQelExternalGeometrySpecificationMemory.h"
#include "VyrEQelGeometryLinkMemory.h"
#include "VyrHostOptions.h"
#include "VyrHostRules.h"
#include "VyrIQelGeometryLink.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelLocalSpecificationAccess.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMesher.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelTopology.h"
#include "VyrListValVyrBaseUnknown_var.h"
#include "VyrMetaClass.h"
#include "VyrObject.h"
#include "VyrQelGenericMesher.h"
#include "VyrQelListOfPath.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopologicalObject.h"
#include "VyrTestBodies.h"
#include "VyrTestConnector.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
// A box part whose topology and studio the host's surface mesher built and keeps open.
class BuiltPart
{
public:
  // A constructor can't use the ASSERT macros, which return, so the outcome is left in built. Each
  // test asserts built before it touches topology, which stays null when the build fails.
  BuiltPart() : _body(VyrTestBodies::Box())
  {
    VyrQelMeshManagerServices::CreateManager(_manager);
    _analysis = new VyrObject("VyrHostAnalysis");
    _manager->SetFeature(_analysis);
    // The types are declared base first, each naming the one before it, and all of them before the
    // mesher's feature is created.
    VyrMetaClass::LateType("VyrQelTopologyMesher", "VyrQelMesher_Memory");
    VyrMetaClass::LateType("VyrQelSurfaceRulesMesher", "VyrQelTopologyMesher");
    VyrMetaClass::LateType("VyrQelSurfaceRulesMesher_Memory", "VyrQelSurfaceRulesMesher");
    VyrHostOptions options;
    options.Size = 5.0;
    VyrQelRulesSet_var rules;
    std::string message;
    EXPECT_EQ(VyrHostRules::Build(options, rules, message), S_OK) << message;
    VyrUnicodeString text;
    VyrQelRulesSetServicesPrivate::WriteToBuffer(rules.Get(), text);
    _feature = new VyrObject(VyrHostRules::MesherLateType(options.Command));
    _manager->CreateMeshPart("box", "2D", _feature, part);
    _support = new VyrQelPath();
    _support->SetBody(_body.Get());
    part->SetSupport(_support);
    // The rules reach the mesher as text in a parameter of the part, so they have to be set before
    // Init and BuildSupport run.
    part->SetParameter("Mesh", VyrHostRules::RulesParameter(options.Command), text);
    _feature->QueryInterface(IID_VyrIQelMesher, reinterpret_cast<void**>(&_mesher));
    // The generic mesher is the implementation behind the interface just queried. No reference is
    // counted for it, so it may be used only while _mesher is held; it is null if the feature is
    // no such mesher.
    _frame = _mesher ? dynamic_cast<VyrQelGenericMesher*>(_mesher->GetImpl()) : nullptr;
    // The chain stops at the first failure, so BuildSupport runs only on a mesher that Init has
    // accepted.
    built = _frame && SUCCEEDED(_frame->Init(part)) && SUCCEEDED(_frame->BuildSupport(1, 1));
    if (built)
      topology = _frame->GetTopology();
  }
  // The specifications go first, then Remove runs while _mesher still holds the object that _frame
  // points into. The topology is borrowed from the mesher and isn't released here.
  ~BuiltPart()
  {
    for (VyrIQelLocalSpecification* spec : _specs)
      spec->Release();
    if (_frame)
      _frame->Remove();
    if (_mesher)
      _mesher->Release();
    part->Release();
    _support->Release();
    _feature->Release();
    _manager->Release();
    _analysis->Release();
  }
  // A copy would release the same raw references a second time in its destructor.
  BuiltPart(const BuiltPart&) = delete;
  BuiltPart& operator=(const BuiltPart&) = delete;

  // A local specification of the part's mesher, of the memory kind.
  VyrIQelLocalSpecification* Spec(const char* lateType)
  {
    // The type is declared before the mesher is asked to create a specification of it.
    VyrTestDeclareSpecificationType(lateType);
    VyrBaseUnknown* mesher = part->GetComponent("Mesh");
    void* found = nullptr;
    if (!mesher || FAILED(mesher->QueryInterface(IID_VyrIQelLocalSpecificationAccess, &found)) || !found)
      return nullptr;
    auto* access = static_cast<VyrIQelLocalSpecificationAccess*>(found);
    VyrIQelLocalSpecification* spec = nullptr;
    access->CreateSpecification(part, lateType, nullptr, spec);
    access->Release();
    // The reference is kept here and released by the destructor. Callers must not release the
    // pointer, and may use it only as long as this object lives.
    if (spec)
      _specs.push_back(spec);
    return spec;
  }

  // Paths to the first n domains of the topology.
  std::vector<VyrQelPath*> DomainPaths(int n) const
  {
    // The topology may have fewer than n domains, so callers check the size they get. Each path
    // carries a reference that the caller gives back with ReleaseAll.
    std::vector<VyrQelPath*> paths;
    for (VyrQelTopDomain* domain = topology->GetTopologyManager()->GetFirstDomain();
         domain && static_cast<int>(paths.size()) < n; domain = domain->GetNext())
    {
      VyrQelPath* path = nullptr;
      VyrQelPathFactory::BuildFromObject(domain, path);
      paths.push_back(path);
    }
    return paths;
  }

  VyrIQelMeshPart* part = nullptr;
  VyrIQelTopology* topology = nullptr;
  bool built = false;

private:
  VyrBody_var _body;
  VyrIQelMeshManager* _manager = nullptr;
  VyrBaseUnknown* _analysis = nullptr;
  VyrBaseUnknown* _feature = nullptr;
  VyrQelPath* _support = nullptr;
  VyrIQelMesher* _mesher = nullptr;
  VyrQelGenericMesher* _frame = nullptr;
  std::vector<VyrIQelLocalSpecification*> _specs;
};

// The order is kept and so are duplicates, which the link test relies on when it gives the same
// path twice.
VyrQelListOfPath ListOf(const std::vector<VyrQelPath*>& paths)
{
  VyrQelListOfPath list;
  for (VyrQelPath* path : paths)
    list.Append(path);
  return list;
}

void ReleaseAll(std::vector<VyrQelPath*>& paths)
{
  for (VyrQelPath* path : paths)
    path->Release();
  // Clearing leaves no pointers to paths whose references were given up.
  paths.clear();
}

// The link behind the single support path of a specification, with its list.
VyrEQelGeometryLinkMemory* LinkOf(VyrIQelLocalSpecification* spec, VyrQelListOfPath& links)
{
  // Gives null unless there is exactly one support and its path ends on a link. The local handle
  // is gone on return, so the result is an uncounted pointer, kept alive by the path the
  // specification holds.
  VyrQelListOfPath supports;
  spec->GetSupports("ConnectorList", supports);
  EXPECT_EQ(supports.Size(), 1);
  if (supports.Size() != 1)
    return nullptr;
  // These lists count from 1, so this is the first and only support.
  const VyrIQelGeometryLink_var link(supports[1]->GetLastObject());
  if (!link)
    return nullptr;
  // The caller's list is refilled rather than added to: one list is passed again and again below
  // and shows 2, 4, 3 and 0 paths in turn.
  link->GetLinks(links);
  return dynamic_cast<VyrEQelGeometryLinkMemory*>(link.Get());
}
}  // namespace

TEST(GeometryLink, ResolvesItsPathsToTopologicalObjectsAndPartitionsOnce)
{
  BuiltPart box;
  ASSERT_TRUE(box.built);
  std::vector<VyrQelPath*> paths = box.DomainPaths(2);
  ASSERT_EQ(paths.size(), 2u);
  VyrIQelLocalSpecification* spec = box.Spec("VyrQelCutEdgeLocalSpec");
  ASSERT_NE(spec, nullptr);

  auto* object = new VyrObject("VyrQelGeometryLinkMemory");
  const VyrIQelGeometryLink_var link(object);
  // The handle holds its own reference by now, so the one from new can be dropped and the link
  // lives until the end of the test.
  object->Release();
  ASSERT_TRUE(link);
  auto* memory = dynamic_cast<VyrEQelGeometryLinkMemory*>(link.Get());
  ASSERT_NE(memory, nullptr);
  int count = 0;
  VyrQelTopologicalObject** objects = nullptr;
  // S_FALSE is a success code, so a caller that tests only with SUCCEEDED can't tell an empty link
  // from a resolved one.
  EXPECT_EQ(memory->GetTopologicalObjects(spec, count, objects), S_FALSE);  // nothing linked yet
  EXPECT_EQ(memory->GetTopologicalObjects(nullptr, count, objects), E_INVALIDARG);

  // The first domain twice: it comes back once.
  VyrQelListOfPath linked = ListOf({paths[0], paths[1], paths[0]});
  ASSERT_EQ(link->SetLinks(linked), S_OK);
  VyrQelListOfPath read;
  ASSERT_EQ(link->GetLinks(read), S_OK);
  // The link stores the list as given, with all three entries. The repetition is dropped only on
  // resolving, where first, second, first becomes first, second in that order.
  EXPECT_EQ(read.Size(), 3);
  ASSERT_EQ(memory->GetTopologicalObjects(spec, count, objects), S_OK);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(objects[0], paths[0]->GetLastObject());
  EXPECT_EQ(objects[1], paths[1]->GetLastObject());
  // The tags are copied out before the array is freed, since the partitions below are matched
  // against them.
  std::vector<unsigned> tags = {objects[0]->GetTag(), objects[1]->GetTag()};
  // Only the array belongs to the caller; the objects in it are not released.
  delete[] objects;

  // Their studio partitions, by their tags.
  VyrIQelStPartition** partitions = nullptr;
  ASSERT_EQ(memory->GetPartitions(spec, count, partitions), S_OK);
  ASSERT_EQ(count, 2);
  for (int i = 0; i < count; ++i)
  {
    // A domain of the topology corresponds to a studio partition of dimension 2, a face.
    EXPECT_EQ(partitions[i]->GetDimension(), 2);
    EXPECT_EQ(partitions[i]->GetTag(), tags[static_cast<std::size_t>(i)]);
  }
  delete[] partitions;

  // A "Topology" component of the part that is no topology resolves nothing: the resolution fails.
  auto* notATopology = new VyrObject("VyrQelSomethingElse");
  ASSERT_EQ(box.part->SetComponent("Topology", notATopology), S_OK);
  EXPECT_EQ(memory->GetTopologicalObjects(spec, count, objects), E_FAIL);
  EXPECT_EQ(memory->GetPartitions(spec, count, partitions), E_FAIL);
  // A failed call also resets the count, which still stood at 2 from the last success.
  EXPECT_EQ(count, 0);
  box.part->RemoveComponent("Topology");
  notATopology->Release();

  // A path that ends on anything else than a topological object needs the cell query, which the
  // link does not offer.
  auto* stranger = new VyrObject("VyrQelSomethingElse");
  VyrQelPath* strangerPath = new VyrQelPath(std::vector<VyrBaseUnknown*>{stranger});
  // The first path could be resolved in the checks above, yet one foreign path makes the whole
  // call fail: the count is 0 and no partial result comes back.
  VyrQelListOfPath mixed = ListOf({paths[0], strangerPath});
  link->SetLinks(mixed);
  EXPECT_EQ(memory->GetTopologicalObjects(spec, count, objects), E_NOTIMPL);
  EXPECT_EQ(count, 0);
  strangerPath->Release();
  stranger->Release();
  ReleaseAll(paths);
}

TEST(TopMesherLocalSpec, KeepsEveryGivenPathBehindOneLink)
{
  BuiltPart box;
  ASSERT_TRUE(box.built);
  std::vector<VyrQelPath*> paths = box.DomainPaths(4);
  ASSERT_EQ(paths.size(), 4u);
  VyrIQelLocalSpecification* spec = box.Spec("VyrQelStudioNodeTransformationSpec");
  ASSERT_NE(spec, nullptr);
  ASSERT_TRUE(VyrIQelStSpec_var(spec));
  // An empty list is refused when adding, whereas RemoveSupports takes it to mean every path.
  EXPECT_EQ(spec->AddSupports("ConnectorList", VyrQelListOfPath()), E_INVALIDARG);

  ASSERT_EQ(spec->AddSupports("ConnectorList", ListOf({paths[0], paths[1]})), S_OK);
  VyrQelListOfPath links;
  // The pointer is kept to show, after each later call, that the specification still has the same
  // link and not a new one.
  VyrEQelGeometryLinkMemory* first = LinkOf(spec, links);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(links.Size(), 2);

  // A second call appends all its paths, not only its first, to the same link.
  ASSERT_EQ(spec->AddSupports("ConnectorList", ListOf({paths[2], paths[3], paths[0]})), S_OK);
  EXPECT_EQ(LinkOf(spec, links), first);
  // Two paths and then three were given, but paths[0] was already linked, so 2 + 3 - 1 = 4 remain,
  // in the order of their first appearance.
  ASSERT_EQ(links.Size(), 4);
  // The paths are compared by what they lead to with IsEqual, and the list's index is one ahead of
  // the vector's.
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(links[i + 1]->IsEqual(paths[static_cast<std::size_t>(i)])) << i;

  // The link gives the domains and their partitions.
  int count = 0;
  VyrQelTopologicalObject** objects = nullptr;
  ASSERT_EQ(first->GetTopologicalObjects(spec, count, objects), S_OK);
  EXPECT_EQ(count, 4);
  for (int i = 0; i < count; ++i)
    EXPECT_EQ(objects[i]->GetDimension(), VyrQelTopologicalDimension::Domain);
  delete[] objects;
  VyrIQelStPartition** partitions = nullptr;
  ASSERT_EQ(first->GetPartitions(spec, count, partitions), S_OK);
  EXPECT_EQ(count, 4);
  for (int i = 0; i < count; ++i)
    EXPECT_NE(partitions[i], nullptr);
  delete[] partitions;

  // Removing takes the paths out of the link's list; an empty list empties it and the link stays.
  ASSERT_EQ(spec->RemoveSupports("ConnectorList", ListOf({paths[1]})), S_OK);
  EXPECT_EQ(LinkOf(spec, links), first);
  EXPECT_EQ(links.Size(), 3);
  // Positions start at 1, so 0 means that the path is not in the list.
  EXPECT_EQ(links.Locate(paths[1]), 0);
  ASSERT_EQ(spec->RemoveSupports("ConnectorList", VyrQelListOfPath()), S_OK);
  EXPECT_EQ(LinkOf(spec, links), first);
  EXPECT_EQ(links.Size(), 0);
  ReleaseAll(paths);
}

// The counterpart of the test before: for these types no link is put in between, so the support
// read back is the very path object that was added.
TEST(TopMesherLocalSpec, OtherSpecificationsKeepTheirPathsAsGiven)
{
  BuiltPart box;
  ASSERT_TRUE(box.built);
  std::vector<VyrQelPath*> paths = box.DomainPaths(1);
  ASSERT_EQ(paths.size(), 1u);
  // A topology specification of the memory kind, and the external geometry specifications.
  for (const char* lateType : {"VyrQelCutEdgeLocalSpec", "VyrQelExternalCurveLocalSpec", "VyrQelPreserveGeometries"})
  {
    SCOPED_TRACE(lateType);
    VyrIQelLocalSpecification* spec = box.Spec(lateType);
    ASSERT_NE(spec, nullptr);
    ASSERT_EQ(spec->AddSupports("ConnectorList", ListOf(paths)), S_OK);
    VyrQelListOfPath supports;
    ASSERT_EQ(spec->GetSupports("ConnectorList", supports), S_OK);
    ASSERT_EQ(supports.Size(), 1);
    // Pointers are compared here, not contents, so a copy of the path would fail as well.
    EXPECT_EQ(supports[1], paths[0]);
  }
  EXPECT_NE(dynamic_cast<VyrEQelExternalGeometrySpecificationMemory*>(
                box.Spec("VyrQelExternalPointLocalSpec")->GetImpl()),
            nullptr);

  // A path that ends on a link goes in as it is.
  VyrIQelLocalSpecification* hole = box.Spec("VyrQelStudioNodeTransformationSpec");
  auto* object = new VyrObject("VyrQelGeometryLinkMemory");
  VyrQelPath* toLink = nullptr;
  VyrQelPathFactory::BuildFromObject(object, toLink);
  // From here on the link is kept alive by the path that ends on it.
  object->Release();
  ASSERT_EQ(hole->AddSupports("ConnectorList", ListOf({toLink})), S_OK);
  VyrQelListOfPath supports;
  hole->GetSupports("ConnectorList", supports);
  ASSERT_EQ(supports.Size(), 1);
  // This type put plain paths behind a link of its own in the test before. Here the support is the
  // given path itself, so a link is not wrapped in a second one.
  EXPECT_EQ(supports[1], toLink);
  toLink->Release();
  ReleaseAll(paths);
}

TEST(CloneMesher, AnswersForTheCopiedPartsMesherAndMeshesNothing)
{
  VyrMetaClass::LateType("VyrQelCloneMesher_Memory", "VyrQelMesher_Memory");
  VyrIQelMeshManager* manager = nullptr;
  VyrQelMeshManagerServices::CreateManager(manager);
  // The copied part gets a surface mesher's feature, so that there is a mesher whose answers the
  // clone can pass on.
  auto* copiedFeature = new VyrObject("VyrQelSurfTriaMesher_Memory");
  VyrIQelMeshPart* copied = nullptr;
  manager->CreateMeshPart("copied", "2D", copiedFeature, copied);
  auto* cloneFeature = new VyrObject("VyrQelCloneMesher_Memory");
  VyrIQelMeshPart* clone = nullptr;
  manager->CreateMeshPart("clone", "2D", cloneFeature, clone);
  const VyrHandle<VyrIQelMesher> mesher(cloneFeature);
  ASSERT_TRUE(mesher);

  // Its support is no mesh part yet: no type, and meshing is still done.
  EXPECT_EQ(mesher->IsATypeOf(clone, "2D"), 0);
  EXPECT_EQ(mesher->IsATypeOf(nullptr, "2D"), 0);
  EXPECT_EQ(mesher->Check(clone), S_OK);
  EXPECT_EQ(mesher->Mesh(clone), S_OK);

  // A path whose last object is the copied part is what ties the clone to it; before this the
  // clone has no part to ask.
  auto* support = new VyrQelPath(std::vector<VyrBaseUnknown*>{copied});
  clone->SetSupport(support);
  // The clone keeps the support it was given, so the test's own reference can go at once.
  support->Release();
  EXPECT_EQ(mesher->IsATypeOf(clone, "2D"), 1);  // the surface mesher's answer
  EXPECT_EQ(mesher->IsATypeOf(clone, "3D"), 0);
  EXPECT_EQ(mesher->Mesh(clone), S_OK);
  // Mesh reports success although the clone's mesh stays empty, so S_OK from this mesher doesn't
  // mean that elements were made.
  EXPECT_EQ(clone->GetMesh()->GetNumberOfElements(), 0);
  // The feature passed to CreateMeshPart is itself the part's "Mesh" component, and meshing the
  // clone leaves no topology on it.
  EXPECT_EQ(clone->GetComponent("Mesh"), cloneFeature);
  EXPECT_EQ(clone->GetComponent("Topology"), nullptr);

  // Its local specifications go with Remove.
  const VyrHandle<VyrIQelLocalSpecificationAccess> access(cloneFeature);
  ASSERT_TRUE(access);
  VyrIQelLocalSpecification* spec = nullptr;
  ASSERT_EQ(access->CreateSpecification(cloneFeature, "VyrQelMeshSizeSpec", nullptr, spec), S_OK);
  // Only the test's reference is dropped; the specification stays with the mesher until Remove
  // clears it.
  spec->Release();
  EXPECT_EQ(mesher->Remove(), S_OK);
  VyrListValVyrBaseUnknown_var listed;
  access->GetSpecifications("", listed);
  EXPECT_EQ(listed.Size(), 0);

  // The clone goes before the part its support leads to. The handles mesher and access still hold
  // the clone's feature and let go of it when the test's scope ends.
  clone->Release();
  copied->Release();
  cloneFeature->Release();
  copiedFeature->Release();
  manager->Release();
}
