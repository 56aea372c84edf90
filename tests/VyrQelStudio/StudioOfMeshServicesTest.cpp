// Studios built on a host mesh part as the editing commands obtain them, and the conversions
// between the host's entities and studio objects, on a grid of quadrangles written to the host.
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelElement.h"
#include "VyrQelEntityGroup.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelFEEntities.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelMeshServices.h"
#include "VyrQelNode.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelCriteriaSetServicesPrivate.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrStudioValidator.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace
{
// A host mesh part of the kind holding an nx by ny grid of unit quadrangles (or their quadratic
// form), written by a studio that is gone when the test starts.
struct HostGrid
{
  // The mesh outlives the writer because Export puts it into the host part before the writer
  // leaves scope. With order 1 the work partition is created with 2, with any other order with 3.
  HostGrid(int nx, int ny, const char* kind = "2D", int order = 1)
  {
    VyrQelMeshManagerServices::CreateManager(manager);
    manager->CreateMeshPart("grid", kind, nullptr, part);
    // The writer is handed the part along with a reference of its own, so the one the destructor
    // gives back stays with this struct.
    part->AddRef();
    VyrTestStudio writer(new VyrQelStudioOfMesh(manager), part);
    writer.studio->SetElementOrder(order);
    VyrIQelStPartition* created = nullptr;
    writer.studio->CreateWorkPartition(order == 1 ? 2 : 3, created);
    // CreateWorkPartition gives the interface pointer, while the grid helper needs the extended
    // partition behind it, hence the downcast.
    auto* face = static_cast<VyrQelExtIStPartition*>(created);
    writer.MakeQuadGrid(face, nx, ny);
    // The faces are marked first, since Export comes right after and the tests count one host
    // element for each grid square.
    for (VyrQelStObject* object = face->GetFirst(VyrQelStTypeFace); object; object = object->GetNext())
      object->Exportable(1);
    writer.studio->Export(0);
  }
  // The part goes before the manager that created it. Objects that a test declares after the grid
  // are destroyed earlier, so studios on this host are gone by now.
  ~HostGrid()
  {
    part->Release();
    manager->Release();
  }
  // The struct holds bare counted pointers; a copy would release the same part and manager a
  // second time.
  HostGrid(const HostGrid&) = delete;
  HostGrid& operator=(const HostGrid&) = delete;

  // Elements come domain by domain, in the order each domain holds them. The pointers belong to
  // the mesh and are not to be released by the caller.
  std::vector<VyrQelElement*> Elements() const
  {
    std::vector<VyrQelElement*> all;
    for (VyrQelMeshDomain* domain = manager->GetMesh()->GetFirstDomain(); domain; domain = domain->GetNext())
      for (VyrQelElement* element : domain->GetElements())
        all.push_back(element);
    return all;
  }
  // The path leads to the mesh manager, which is how a service finds the mesh behind a set of
  // entities. The caller owns the returned reference and releases it.
  VyrQelPath* NewPath() const
  {
    VyrQelPath* path = nullptr;
    VyrQelPathFactory::BuildFromObject(manager, path);
    return path;
  }

  VyrIQelMeshManager* manager = nullptr;
  VyrIQelMeshPart* part = nullptr;
};

// A studio that the services handed out, removed and released at the end.
struct OwnedStudio
{
  // The pointer stays null when a service refuses its input, so the failing cases can use this
  // struct too. A studio is removed before its reference is dropped.
  ~OwnedStudio()
  {
    if (studio)
    {
      studio->Remove();
      studio->Release();
    }
  }
  VyrQelStudioOfMesh* studio = nullptr;
};

// The set keeps working after the path is released here, so it holds the path by itself. The
// caller owns the set and releases it once it has been put in a list or is no longer needed.
VyrQelFEEntities* NewSet(const HostGrid& host, VyrQelFEEntityType type)
{
  VyrQelPath* path = host.NewPath();
  auto* set = new VyrQelFEEntities(path, type);
  path->Release();
  return set;
}

}  // namespace

TEST(StudioOfMeshServices, AMeshPartGivesAStudioOfItsWholeMesh)
{
  HostGrid host(3, 2);
  OwnedStudio owned;
  ASSERT_EQ(VyrQelStudioOfMeshServices::GetStudioFromMP(host.part, owned.studio), S_OK);
  ASSERT_NE(owned.studio, nullptr);
  // For an nx by ny grid there are (nx+1)(ny+1) nodes and nx(ny+1) + ny(nx+1) edges. Here that is
  // 4 * 3 = 12 nodes and 3 * 3 + 2 * 4 = 17 edges round 6 faces.
  EXPECT_EQ(owned.studio->GetNumberOf(VyrQelStTypeNode), 12u);
  EXPECT_EQ(owned.studio->GetNumberOf(VyrQelStTypeEdge), 17u);
  EXPECT_EQ(owned.studio->GetNumberOf(VyrQelStTypeFace), 6u);
  ExpectStudioSound(*owned.studio);

  // The same writer fills this part, so its kind is what sets it apart from the one accepted
  // above.
  HostGrid wires(1, 1, "Connection");
  OwnedStudio none;
  EXPECT_EQ(VyrQelStudioOfMeshServices::GetStudioFromMP(wires.part, none.studio), E_INVALIDARG);
  EXPECT_EQ(none.studio, nullptr);
  EXPECT_EQ(VyrQelStudioOfMeshServices::GetStudioFromMP(nullptr, none.studio), E_INVALIDARG);
}

TEST(StudioOfMeshServices, EntitySetsAndGroupsGiveAStudioOfWhatTheyHold)
{
  HostGrid host(3, 2);
  const std::vector<VyrQelElement*> elements = host.Elements();
  ASSERT_EQ(elements.size(), 6u);
  // Two quadrangles of one row share an edge: 6 nodes, 7 edges.
  VyrQelFEEntities* set = NewSet(host, VyrQelFEEntityType::Elements);
  // This relies on the first two elements being neighbours in a row: 4 + 4 - 2 = 6 nodes and 4 + 4
  // - 1 = 7 edges. Two squares apart from each other would give 8 and 8.
  set->AddElements(2, elements.data());
  VyrQelListOfFEEntities list;
  list.Append(set);
  {
    OwnedStudio owned;
    ASSERT_EQ(VyrQelStudioOfMeshServices::GetStudioFromFEEntities(&list, owned.studio), S_OK);
    EXPECT_EQ(owned.studio->GetNumberOf(VyrQelStTypeFace), 2u);
    EXPECT_EQ(owned.studio->GetNumberOf(VyrQelStTypeEdge), 7u);
    EXPECT_EQ(owned.studio->GetNumberOf(VyrQelStTypeNode), 6u);
    ExpectStudioSound(*owned.studio);
  }
  {
    auto* group = new VyrQelEntityGroup();
    // The group is given the very set that the list holds, so both services have to arrive at the
    // same two faces.
    group->Add(set);
    OwnedStudio owned;
    ASSERT_EQ(VyrQelStudioOfMeshServices::GetStudioFromGroup(group, owned.studio), S_OK);
    EXPECT_EQ(owned.studio->GetNumberOf(VyrQelStTypeFace), 2u);
    group->Release();
  }
  // The set is released only here because the list and the group in the blocks above both use it.
  set->Release();

  // No set, or a set whose path leads to no mesh manager, gives no studio.
  OwnedStudio none;
  VyrQelListOfFEEntities empty;
  // The codes tell two cases apart: nothing to work on is a bad argument, while a set that is
  // there but leads to no mesh is a failure.
  EXPECT_EQ(VyrQelStudioOfMeshServices::GetStudioFromFEEntities(&empty, none.studio), E_INVALIDARG);
  EXPECT_EQ(VyrQelStudioOfMeshServices::GetStudioFromGroup(nullptr, none.studio), E_INVALIDARG);
  auto* nowhere = new VyrQelPath();
  auto* lost = new VyrQelFEEntities(nowhere, VyrQelFEEntityType::Elements);
  nowhere->Release();
  VyrQelListOfFEEntities astray;
  astray.Append(lost);
  // The list keeps its sets alive, so the local reference can go before the list is used.
  lost->Release();
  EXPECT_EQ(VyrQelStudioOfMeshServices::GetStudioFromFEEntities(&astray, none.studio), E_FAIL);
  EXPECT_EQ(none.studio, nullptr);
}

TEST(StudioOfMeshServices, ObjectsBecomeEntitiesAndComeBackTheSame)
{
  HostGrid host(3, 2);
  OwnedStudio owned;
  ASSERT_EQ(VyrQelStudioOfMeshServices::GetStudioFromMP(host.part, owned.studio), S_OK);
  VyrQelStudioOfMesh* studio = owned.studio;

  // Every node, edge and face of the studio, in that order.
  VyrQelStListOfObjects all;
  // The type is the outer loop, so the nodes of all partitions come before the first edge. The
  // index sums and the comparison by position further down depend on this order.
  for (int type : {VyrQelStTypeNode, VyrQelStTypeEdge, VyrQelStTypeFace})
    for (VyrIQelStPartition* p = studio->GetFirstPartition(); p; p = p->GetNext())
      for (VyrQelStObject* object = p->GetFirst(type); object; object = object->GetNext())
        all.Add(object);
  // Indices 0 to 11 are nodes, 12 to 28 edges and 29 to 34 faces. The exact total also shows that
  // no object was met in two partitions.
  ASSERT_EQ(all.GetNumberOf(), 12 + 17 + 6);

  VyrQelListOfFEEntities entities;
  // The objects are sorted into one set per entity type. The final 1 asks for a fresh list; the
  // call with 0 near the end of this test leaves the earlier sets in place.
  ASSERT_EQ(VyrQelStudioOfMeshServices::StObjectsList2FEEntitiesList(studio, all, entities, 1), S_OK);
  ASSERT_EQ(entities.Size(), 3);
  // Lists of entity sets are indexed from 1, whereas lists of studio objects and the arrays inside
  // a set are indexed from 0.
  EXPECT_EQ(entities[1]->GetType(), VyrQelFEEntityType::Nodes);
  EXPECT_EQ(entities[2]->GetType(), VyrQelFEEntityType::Edges);
  // On this \"2D\" part a studio face is an element in its own right. On a \"3D\" part the same
  // kind of face gives a set of type Faces instead.
  EXPECT_EQ(entities[3]->GetType(), VyrQelFEEntityType::Elements);
  EXPECT_EQ(entities[1]->GetNumberOfEntities(), 12);
  EXPECT_EQ(entities[2]->GetNumberOfEntities(), 17);
  EXPECT_EQ(entities[3]->GetNumberOfEntities(), 6);
  // Boundary and inner edges alike name an edge of an element that holds both their nodes.
  std::set<std::pair<VyrQelElement*, int>> records;
  for (int i = 0; i < 17; ++i)
  {
    const VyrQelEdge& edge = entities[2]->GetEdges()[i];
    ASSERT_NE(edge.GetElement(), nullptr);
    // A quadrangle numbers its edges 0 to 3, so a valid record stays within that range.
    EXPECT_GE(edge.GetLocalNumber(), 0);
    EXPECT_LT(edge.GetLocalNumber(), 4);
    records.insert({edge.GetElement(), edge.GetLocalNumber()});
  }
  // Six quadrangles offer 6 * 4 = 24 pairs of element and local number; the 7 inner edges have two
  // each, which leaves 17 edges. Seventeen different pairs mean that no two edges were given the
  // same name.
  EXPECT_EQ(records.size(), 17u);

  VyrQelStListOfObjects back;
  // The 1 empties the output list first and the 0 drops duplicates.
  ASSERT_EQ(VyrQelStudioOfMeshServices::FEEntitiesList2StObjectsList(studio, entities, back, 1, 0), S_OK);
  ASSERT_EQ(back.GetNumberOf(), all.GetNumberOf());
  // Pointers are compared, so the conversion has to find the studio's existing objects in their
  // old order, not build equal ones.
  for (int i = 0; i < all.GetNumberOf(); ++i)
    EXPECT_EQ(back[i], all[i]) << i;

  // The same node given twice is listed once, unless duplicates are kept; the list grows
  // without reset.
  VyrQelFEEntities* twice = NewSet(host, VyrQelFEEntityType::Nodes);
  VyrQelNode* node = entities[1]->GetNodes()[0];
  VyrQelNode* pair[2] = {node, node};
  // Without a third argument the set stores both entries, which the count of 3 below needs.
  twice->AddNodes(2, pair);
  VyrQelListOfFEEntities doubled;
  doubled.Append(twice);
  twice->Release();
  VyrQelStListOfObjects found;
  VyrQelStudioOfMeshServices::FEEntitiesList2StObjectsList(studio, doubled, found, 1, 0);
  EXPECT_EQ(found.GetNumberOf(), 1);
  // The object found before stays, and the repeated node now adds two entries: 1 + 2 = 3.
  VyrQelStudioOfMeshServices::FEEntitiesList2StObjectsList(studio, doubled, found, 0, 1);
  EXPECT_EQ(found.GetNumberOf(), 3);

  // Nothing to convert appends nothing.
  VyrQelStListOfObjects nothing;
  // Success with an empty input adds no set at all, not even an empty one, so the size remains
  // that of the first conversion.
  ASSERT_EQ(VyrQelStudioOfMeshServices::StObjectsList2FEEntitiesList(studio, nothing, entities, 0), S_OK);
  EXPECT_EQ(entities.Size(), 3);

  // The face of a surface element is the element's face 0.
  VyrQelFace face;
  // Index 29 is the first face, after 12 nodes and 17 edges; the cast is valid only because of
  // that order.
  auto* quad = static_cast<VyrQelStFace*>(all[12 + 17]);
  ASSERT_EQ(VyrQelStudioOfMeshServices::FindFace(quad, face), S_OK);
  EXPECT_EQ(face.GetElement(), quad->GetExported());
  EXPECT_EQ(face.GetLocalNumber(), 0);
  EXPECT_EQ(VyrQelStudioOfMeshServices::FindFace(nullptr, face), E_INVALIDARG);
}

TEST(StudioOfMeshServices, AnEdgeOfThreeFacesCannotBeNamedAndNothingIsWritten)
{
  HostGrid host(1, 1);
  // As in the grid's constructor, the studio gets a reference of its own and the host keeps the
  // one it releases.
  host.part->AddRef();
  VyrTestStudio test(new VyrQelStudioOfMesh(host.manager), host.part);
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  VyrQelStNode* a = test.AddNode(face, 0, 0);
  VyrQelStNode* b = test.AddNode(face, 1, 0);
  // The three triangles have the edge from a to b in common; their third corners lie above it,
  // below it and out of the plane. None of them is exported to the host.
  test.AddFace(face, {a, b, test.AddNode(face, 0.5, 1)});
  test.AddFace(face, {b, a, test.AddNode(face, 0.5, -1)});
  test.AddFace(face, {a, b, test.AddNode(face, 0.5, 0, 1)});
  VyrQelStListOfObjects objects;
  // The node accompanies the edge so that the empty list at the end shows more: when one object
  // fails, the others leave no set behind either.
  objects.Add(a);
  objects.Add(test.EdgeBetween(face, a, b));
  VyrQelListOfFEEntities entities;
  EXPECT_EQ(VyrQelStudioOfMeshServices::StObjectsList2FEEntitiesList(test.studio, objects, entities, 1), E_FAIL);
  EXPECT_EQ(entities.Size(), 0);
}

TEST(StudioOfMeshServices, AQuadraticMeshNeverGivesItsMidSideNodes)
{
  // Two quadratic squares side by side have 3 * 2 = 6 corners and 2 * 2 + 3 = 7 edges, with one
  // mid-side node on each edge.
  HostGrid host(2, 1, "3D", 2);
  OwnedStudio owned;
  ASSERT_EQ(VyrQelStudioOfMeshServices::GetStudioFromMP(host.part, owned.studio), S_OK);
  VyrQelFEEntities* nodes = NewSet(host, VyrQelFEEntityType::Nodes);
  // The last argument 1 drops nodes already in the set. Each element brings 8 nodes and the shared
  // edge has 3 of them, so 8 + 8 - 3 = 13 remain.
  for (VyrQelElement* element : host.Elements())
    nodes->AddNodes(element->GetNumberOfNodes(), element->GetNodes(), 1);
  EXPECT_EQ(nodes->GetNumberOfEntities(), 6 + 7);
  VyrQelListOfFEEntities list;
  list.Append(nodes);
  nodes->Release();
  VyrQelStListOfObjects objects;
  // Mid-side nodes are passed over without an error: the call succeeds although 7 of the 13
  // entities yield no object.
  ASSERT_EQ(VyrQelStudioOfMeshServices::FEEntitiesList2StObjectsList(owned.studio, list, objects, 1, 0), S_OK);
  EXPECT_EQ(objects.GetNumberOf(), 6);
  for (VyrQelStObject* object : objects)
    EXPECT_FALSE(object->IsInter());
}

TEST(StudioOfMeshServices, CriteriaSetsComeFromTheirFilesForTrianglesOrQuadrangles)
{
  // Type 1 selects the triangle set, while 0 and 2 both lead to the quadrangle set. The shape set
  // checked below is the same for all three.
  for (const auto& [type, name] : std::vector<std::pair<int, const char*>>{
           {1, "VyrQelStMeshTriaFree"}, {0, "VyrQelStMeshQuadFree"}, {2, "VyrQelStMeshQuadFree"}})
  {
    SCOPED_TRACE(type);
    // A new studio for each type keeps the sets of the previous pass from satisfying the checks.
    VyrTestStudio test;
    ASSERT_EQ(VyrQelStudioOfMeshServices::SetCriteria(test.studio, type), S_OK);
    ASSERT_NE(test.studio->GetCriteriaSet(), nullptr);
    EXPECT_TRUE(test.studio->GetCriteriaSet()->GetName() == name);
    ASSERT_NE(test.studio->GetCriteriaSetForShape(), nullptr);
    EXPECT_TRUE(test.studio->GetCriteriaSetForShape()->GetName() == "VyrQelStOperSplitQuadFree");
    // Both general sets hold the height criterion: the condense set is that criterion alone.
    ASSERT_NE(test.studio->GetCriteriaSetForCondense(), nullptr);
    EXPECT_EQ(test.studio->GetCriteriaSetForCondense()->GetNumberOfCriteria(), 1);
    EXPECT_TRUE(test.studio->GetCriteriaSetForCondense()->HasCriterion("MinHeight"));
  }
  EXPECT_EQ(VyrQelStudioOfMeshServices::SetCriteria(nullptr, 1), E_INVALIDARG);
}

TEST(StudioOfMeshServices, AWorkStudioTakesTheMainStudiosModesSizesAndCopiesOfItsSets)
{
  VyrTestStudio main;
  ASSERT_EQ(VyrQelStudioOfMeshServices::SetCriteria(main.studio, 0), S_OK);
  // The three values differ, so a target, minimum or maximum copied into the wrong place would
  // show up below.
  main.studio->SetMeshSizes(4.0, 1.0, 8.0);
  main.studio->SetParityMode(1);
  main.studio->SetSimplexOnly(1);

  VyrIQelStudio* work = nullptr;
  ASSERT_EQ(VyrQelStudioOfMeshServices::BuildWorkStudio(main.studio, work, nullptr, nullptr), S_OK);
  ASSERT_NE(work, nullptr);
  double size = 0.0;
  double minimum = 0.0;
  double maximum = 0.0;
  work->GetMeshSizes(size, minimum, maximum);
  EXPECT_EQ(size, 4.0);
  EXPECT_EQ(minimum, 1.0);
  EXPECT_EQ(maximum, 8.0);
  EXPECT_EQ(work->GetParityMode(), 1);
  EXPECT_EQ(work->IsSimplexOnly(), 1);
  // Copies, not the same sets; the user set the main studio lacks stays unset.
  ASSERT_NE(work->GetCriteriaSet(), nullptr);
  // Different pointers with equal criteria counts point to a copy. A shared set would let a change
  // in the work studio reach the main one.
  EXPECT_NE(work->GetCriteriaSet(), main.studio->GetCriteriaSet());
  EXPECT_EQ(work->GetCriteriaSet()->GetNumberOfCriteria(), main.studio->GetCriteriaSet()->GetNumberOfCriteria());
  ASSERT_NE(work->GetCriteriaSetForShape(), nullptr);
  EXPECT_NE(work->GetCriteriaSetForShape(), main.studio->GetCriteriaSetForShape());
  EXPECT_EQ(work->GetCriteriaSetForUser(), nullptr);
  // Its own specs manager, with a boundary mesh and a 1D mesher manager.
  VyrQelStSpecsManager* specs = work->GetSpecManager();
  ASSERT_NE(specs, nullptr);
  EXPECT_NE(specs, main.studio->GetSpecManager());
  EXPECT_NE(specs->GetBoundaryMesh(), nullptr);
  EXPECT_NE(specs->Get1DMesherManager(), nullptr);
  // The service returns the interface type, which OwnedStudio does not hold, so the studio is
  // removed and released by hand in the same order.
  work->Remove();
  work->Release();

  EXPECT_EQ(VyrQelStudioOfMeshServices::BuildWorkStudio(nullptr, work, nullptr, nullptr), E_INVALIDARG);
  // The variable still held the old pointer when the call was made, so a null here shows that the
  // service clears its output even when it refuses the input.
  EXPECT_EQ(work, nullptr);
}

TEST(StudioOfMeshServices, BadElementsAreThoseBothSetsFindBad)
{
  // A unit square and a rectangle fifty times longer than wide, written to the host.
  VyrIQelMeshManager* manager = nullptr;
  VyrQelMeshManagerServices::CreateManager(manager);
  VyrIQelMeshPart* part = nullptr;
  manager->CreateMeshPart("two", "2D", nullptr, part);
  {
    // The block ends the writer before the part is read again below.
    part->AddRef();
    VyrTestStudio writer(new VyrQelStudioOfMesh(manager), part);
    VyrQelExtIStPartition2D* face = writer.AddFacePartition(1);
    // The second shape starts at x = 2, one unit away from the square, so the two share no node or
    // edge and are rated as separate elements.
    const std::vector<std::vector<double>> corners[2] = {{{0, 0}, {1, 0}, {1, 1}, {0, 1}},
                                                          {{2, 0}, {52, 0}, {52, 1}, {2, 1}}};
    for (const auto& quad : corners)
    {
      std::vector<VyrQelStNode*> nodes;
      for (const auto& xy : quad)
        nodes.push_back(writer.AddNode(face, xy[0], xy[1]));
      writer.AddFace(face, nodes)->Exportable(1);
    }
    ASSERT_EQ(writer.studio->Export(0), S_OK);
  }
  {
    // Manager and part are released by hand at the end of this test, so this block makes sure that
    // the studio on them goes first.
    OwnedStudio owned;
    ASSERT_EQ(VyrQelStudioOfMeshServices::GetStudioFromMP(part, owned.studio), S_OK);
    VyrQelStListOfObjects elements;
    owned.studio->GetAllElements(elements);
    ASSERT_EQ(elements.GetNumberOf(), 2);
    VyrQelStObject* thin = nullptr;
    for (VyrQelStObject* element : elements)
    {
      double min[3];
      double max[3];
      element->GetBox(min, max);
      // The box of the rectangle is 52 - 2 = 50 wide and that of the square 1, so any limit
      // between them works. Searching by size avoids relying on the order of the elements.
      if (max[0] - min[0] > 10.0)
        thin = element;
    }
    ASSERT_NE(thin, nullptr);

    VyrQelStListOfObjects errors;
    VyrQelStListOfObjects warnings;
    double average = -1.0;
    ASSERT_EQ(VyrQelStudioOfMeshServices::ComputeBadElements(owned.studio, elements, errors, warnings, average, 1,
                                                             nullptr),
              S_OK);
    // The counts are added because the test leaves open whether the rectangle passes the warning
    // limit or the error limit. The square must pass neither.
    ASSERT_EQ(errors.GetNumberOf() + warnings.GetNumberOf(), 1);
    EXPECT_TRUE(errors.IsIn(thin) || warnings.IsIn(thin));

    // A second set that only bounds the largest angle finds nothing wrong with rectangles, and
    // takes the element out of both lists.
    const char* names[] = {"MaxAngle"};
    // The corners of any rectangle measure 90 degrees, far below the warning at 170 and the error
    // at 175, however thin it is.
    const double warn[] = {170.0};
    const double fail[] = {175.0};
    VyrIQelCriteriaSet* lenient = nullptr;
    ASSERT_EQ(VyrQelCriteriaSetServicesPrivate::BuildWithCriteria(1, names, warn, fail, nullptr, lenient), S_OK);
    // The 0 goes with lists still filled by the call above, so the two zero counts show that the
    // thin element was removed, not that the lists began empty.
    ASSERT_EQ(VyrQelStudioOfMeshServices::ComputeBadElements(owned.studio, elements, errors, warnings, average, 0,
                                                             lenient),
              S_OK);
    EXPECT_EQ(errors.GetNumberOf(), 0);
    EXPECT_EQ(warnings.GetNumberOf(), 0);

    // The elements a filter selects, as host entities: the thin one only, also when the given
    // entities name no studio object (the whole studio is rated).
    VyrQelStQualityFilter filter;
    // This mode takes warnings as well as errors, so the thin element is picked whichever of the
    // two it is.
    filter._Mode = VyrQelStQualityFilter::BadOrWarning;
    VyrQelListOfFEEntities picked;
    // The list is empty on entry, which makes the whole studio the range to rate. It serves as
    // both input and output.
    ASSERT_EQ(VyrQelStudioOfMeshServices::AddElements(owned.studio, picked, VyrQelMeshServices::GetCriteriaSet(
                                                                               manager->GetMesh()),
                                                      &filter),
              S_OK);
    ASSERT_EQ(picked.Size(), 1);
    ASSERT_EQ(picked[1]->GetNumberOfEntities(), 1);
    EXPECT_EQ(picked[1]->GetElements()[0], thin->GetExported());
    // On entry the list holds the thin element from the previous call. The lenient set finds no
    // fault with it, and the result replaces the input: no set is left, rather than an empty one.
    ASSERT_EQ(VyrQelStudioOfMeshServices::AddElements(owned.studio, picked, lenient, &filter), S_OK);
    EXPECT_EQ(picked.Size(), 0);
    lenient->Release();
  }
  part->Release();
  manager->Release();
}

// In a solid part a studio face becomes the face of the element that holds it, found by its local
// number; a face that no element holds gives the empty record and is still listed.
TEST(StudioOfMeshServices, FacesOfASolidStudioBecomeElementFaces)
{
  HostGrid host(3, 2, "3D");
  {
    OwnedStudio owned;
    ASSERT_EQ(VyrQelStudioOfMeshServices::GetStudioFromMP(host.part, owned.studio), S_OK);
    VyrQelStListOfObjects faces;
    for (VyrIQelStPartition* p = owned.studio->GetFirstPartition(); p; p = p->GetNext())
      for (VyrQelStObject* object = p->GetFirst(VyrQelStTypeFace); object; object = object->GetNext())
        faces.Add(object);
    ASSERT_EQ(faces.GetNumberOf(), 6);
    VyrQelListOfFEEntities entities;
    ASSERT_EQ(VyrQelStudioOfMeshServices::StObjectsList2FEEntitiesList(owned.studio, faces, entities, 1),
              S_OK);
    ASSERT_EQ(entities.Size(), 1);
    EXPECT_EQ(entities[1]->GetType(), VyrQelFEEntityType::Faces);
    ASSERT_EQ(entities[1]->GetNumberOfEntities(), 6);
    // Record i must belong to face i, so the order is kept. The local number is 0 because each
    // grid square was exported as a surface element, even in a solid part.
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(entities[1]->GetFaces()[i],
                VyrQelFace(static_cast<VyrQelElement*>(faces[i]->GetExported()), 0))
          << i;

    // The face records come back as the same studio faces, and give a studio of their own.
    VyrQelStListOfObjects back;
    EXPECT_EQ(VyrQelStudioOfMeshServices::FEEntitiesList2StObjectsList(owned.studio, entities, back, 1, 0), S_OK);
    ASSERT_EQ(back.GetNumberOf(), 6);
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(back[i], faces[i]) << i;
    {
      OwnedStudio picked;
      ASSERT_EQ(VyrQelStudioOfMeshServices::GetStudioFromFEEntities(&entities, picked.studio), S_OK);
      ASSERT_NE(picked.studio, nullptr);
      // All six faces were given, so the counts are those of the full 3 by 2 grid.
      EXPECT_EQ(picked.studio->GetNumberOf(VyrQelStTypeFace), 6u);
      EXPECT_EQ(picked.studio->GetNumberOf(VyrQelStTypeEdge), 17u);
      EXPECT_EQ(picked.studio->GetNumberOf(VyrQelStTypeNode), 12u);
    }
    // A face number the element does not have fails its set; the studio goes only when the last
    // set tried failed.
    auto* wrong = new VyrQelFEEntities(entities[1]->GetPath(), VyrQelFEEntityType::Faces);
    // The element is real and only the number 9 is out of range for a quadrangle, so the failure
    // comes from the face lookup and not from a missing element.
    const VyrQelFace missing(static_cast<VyrQelElement*>(faces[0]->GetExported()), 9);
    wrong->AddFaces(1, &missing, 0);
    // The bad set goes first in both passes. Alone it is also the last one tried, giving E_FAIL
    // and no studio; followed by the good set, the last one succeeds and the studio is kept.
    for (const bool thenGood : {false, true})
    {
      VyrQelListOfFEEntities sets;
      sets.Append(wrong);
      if (thenGood)
        sets.Append(entities[1]);
      OwnedStudio tried;
      EXPECT_EQ(VyrQelStudioOfMeshServices::GetStudioFromFEEntities(&sets, tried.studio), thenGood ? S_OK : E_FAIL);
      EXPECT_EQ(tried.studio != nullptr, thenGood);
    }
    wrong->Release();
  }

  host.part->AddRef();
  VyrTestStudio test(new VyrQelStudioOfMesh(host.manager), host.part);
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  VyrQelStListOfObjects unexported;
  // The triangle lives in the studio alone and was not exported, so no host element stands behind
  // it.
  unexported.Add(
      test.AddFace(face, {test.AddNode(face, 0, 0), test.AddNode(face, 1, 0), test.AddNode(face, 0, 1)}));
  VyrQelListOfFEEntities entities;
  ASSERT_EQ(VyrQelStudioOfMeshServices::StObjectsList2FEEntitiesList(test.studio, unexported, entities, 1),
            S_OK);
  ASSERT_EQ(entities.Size(), 1);
  // The entry is counted even though it names nothing.
  ASSERT_EQ(entities[1]->GetNumberOfEntities(), 1);
  EXPECT_EQ(entities[1]->GetFaces()[0], VyrQelFace());
}

// Face records of a solid studio propagate as face records: one ring round the corner square of
// the grid takes the three squares that touch it, the pick itself only when kept.
TEST(StudioOfMeshServices, PickedFaceRecordsPropagateToFaceRecords)
{
  HostGrid host(3, 2, "3D");
  OwnedStudio owned;
  ASSERT_EQ(VyrQelStudioOfMeshServices::GetStudioFromMP(host.part, owned.studio), S_OK);
  const std::vector<VyrQelElement*> elements = host.Elements();
  ASSERT_EQ(elements.size(), 6u);
  // The elements whose faces touch the first one's, by their centres.
  const auto centre = [&owned](VyrQelElement* element) {
    // Host elements are located through their studio face, so the neighbours expected below come
    // from geometry and not from the propagation under test.
    VyrQelStObject* face = owned.studio->FindStFace(element, 0);
    double xyz[3] = {0.0, 0.0, 0.0};
    if (face)
      face->GetCenter(xyz);
    return std::make_pair(xyz[0], xyz[1]);
  };
  const auto [x0, y0] = centre(elements[0]);
  std::set<VyrQelElement*> touching;
  for (VyrQelElement* element : elements)
  {
    const auto [x, y] = centre(element);
    // Centres of unit squares that touch differ by 0 or 1 in each direction and the next ones by
    // 2, so 1.5 separates them. Squares that meet only at a corner count as touching.
    if (element != elements[0] && std::fabs(x - x0) < 1.5 && std::fabs(y - y0) < 1.5)
      touching.insert(element);
  }
  // Three neighbours also confirm that the first element is a corner of the grid; a middle square
  // of a 3 by 2 grid would have five.
  ASSERT_EQ(touching.size(), 3u);

  for (const unsigned char keep : {0, 1})
  {
    SCOPED_TRACE(static_cast<int>(keep));
    VyrQelFEEntities* picked = NewSet(host, VyrQelFEEntityType::Faces);
    const VyrQelFace pick(elements[0], 0);
    picked->AddFaces(1, &pick, 0);
    VyrQelFEEntities* out = NewSet(host, VyrQelFEEntityType::Faces);
    // The pick is a face record and the output set is of type Faces as well. The ring yields 3
    // records without the pick and 4 with it.
    ASSERT_EQ(VyrQelStudioOfMeshServices::PropagateFEEntities(owned.studio, picked, VyrQelStPropagateRing, 0.0, out,
                                                              keep, 0),
              S_OK);
    std::set<VyrQelElement*> found;
    for (int i = 0; i < out->GetNumberOfEntities(); ++i)
    {
      EXPECT_EQ(out->GetFaces()[i].GetLocalNumber(), 0);
      found.insert(out->GetFaces()[i].GetElement());
    }
    std::set<VyrQelElement*> expected = touching;
    if (keep)
      expected.insert(elements[0]);
    EXPECT_EQ(found, expected);
    // The std::set above hides repeats, so this count is what shows that no face was written
    // twice.
    EXPECT_EQ(out->GetNumberOfEntities(), static_cast<int>(expected.size()));
    out->Release();
    picked->Release();
  }
}
