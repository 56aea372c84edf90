// What the specification services read of a studio's meshes: the size of the elements of complete
// partitions, and the nodes that an edge's own specification would place, the edge left empty again;
// the specs in force that a check finds, and the order in which an update executes specs.
#include "VyrHostOptions.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelExtIStSpec.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMeshState.h"
#include "VyrQelStNode.h"
#include "VyrQelStSpecCompatibility.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStTypeOfObject.h"
#include "VyrQelStudioSpecServices.h"
#include "VyrQelTessCurve.h"
#include "VyrResult.h"
#include "VyrStudioValidator.h"
#include "VyrTestBodies.h"
#include "VyrTestConnector.h"
#include "VyrTestOpenStudio.h"
#include "VyrTestStudio.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <vector>

namespace
{
VyrIQelStPartition* AddVertex(VyrTestStudio& test, unsigned int tag, const std::array<double, 3>& at)
{
  auto* vertex = new VyrQelExtIStPartition0D();
  vertex->SetGeometry(at.data(), nullptr);
  vertex->SetTag(tag);
  vertex->Initialize(test.studio, 0, nullptr, nullptr);
  vertex->Release();
  return vertex;
}

// A straight edge partition between two vertices.
VyrIQelStPartition* AddEdge(VyrTestStudio& test, unsigned int tag, VyrIQelStPartition* a,
                            VyrIQelStPartition* b)
{
  double xyz[6];
  a->EstimateCenter(xyz);
  b->EstimateCenter(xyz + 3);
  auto* curve = new VyrQelTessCurve(2, xyz, 1, nullptr);
  auto* edge = new VyrQelExtIStPartition1D();
  edge->SetTag(tag);
  VyrIQelStPartition* fathers[2] = {a, b};
  int orientations[2] = {-1, 1};
  edge->Initialize(test.studio, 2, fathers, orientations);
  edge->Release();
  edge->SetGeometry(curve);
  curve->Release();
  return edge;
}

// A spec that imposes the mesh of its partitions, until its condition can no longer be computed;
// it counts its meshings.
class CountingSpec : public VyrQelExtIStSpec
{
public:
  HRESULT UpdateMesh(VyrIQelStPartition*) override
  {
    ++meshings;
    return S_OK;
  }
  HRESULT ComputeMeshCondition(VyrIQelStPartition* partition, VyrQelStSpecCondition& condition) override
  {
    if (failing)
      return E_FAIL;
    VYR_TRY(VyrQelExtIStSpec::ComputeMeshCondition(partition, condition));
    condition.Kind = VyrQelStConditionExclusive;
    return S_OK;
  }

  bool failing = false;
  int meshings = 0;
};

// Adds to the manager a distribution law on the edge that places its nodes at 0.1, 0.3 and 0.6 of
// its length, and makes it the edge's active spec.
void AddLawOnEdge(VyrQelStSpecsManager* manager, VyrIQelStudio* studio, VyrIQelStPartition* edge,
                  VyrIQelStSpec*& law)
{
  ASSERT_EQ(manager->CreateSpec("VyrQelStudioDistributionSpecObj", law), S_OK);
  law->SetStudio(studio);
  VyrQelStListOfPartitions on;
  on.Add(edge);
  ASSERT_EQ(law->SetPartitions(on), S_OK);
  const VyrUnicodeString type("Law");
  law->SetLocalSpecification(VyrUnicodeString("DistributionType"), 1, &type);
  const double given[] = {0.0, 0.1, 0.3, 0.6, 1.0};
  law->SetLocalSpecification(VyrUnicodeString("Abscissas"), 5, given);
  int conflicts = -1;
  ASSERT_EQ(manager->ComputeCompatibility(law, conflicts), S_OK);
  ASSERT_EQ(manager->AddSpec(law), S_OK);
  ASSERT_EQ(edge->GetActiveSpec(), law);
}
}  // namespace

TEST(StudioSpecServicesMesh, TheSizeIsTheMeanEdgeOfTheCompletePartitionsElseTheStudioSize)
{
  VyrTestStudio test;
  test.studio->SetMeshSizes(10.0, 1.0, 20.0);
  VyrQelExtIStPartition2D* meshed = test.AddFacePartition(5);
  test.MakeQuadGrid(meshed, 3, 2);  // unit squares
  meshed->SetMeshState(VyrQelStMeshMeshed);
  VyrQelExtIStPartition2D* partly = test.AddFacePartition(6);
  test.MakeQuadGrid(partly, 1, 1);
  partly->SetMeshState(VyrQelStMeshIncomplete);

  const struct
  {
    std::vector<int> tags;
    double size;
  } cases[] = {
      {{5}, 1.0},
      {{5, 5, 99}, 1.0},  // a partition counted once, a tag without partition passed over
      {{6}, 10.0},        // an incomplete mesh says nothing of the size
      {{}, 10.0},
  };
  for (const auto& c : cases)
  {
    VyrRawCollint tags(std::vector<int>(c.tags));
    double size = -1.0;
    ASSERT_EQ(VyrQelStudioSpecServices::ComputeSize(test.studio, tags, size), S_OK);
    EXPECT_DOUBLE_EQ(size, c.size) << c.tags.size() << " tags";
  }
  VyrRawCollint tags({5});
  double size = -1.0;
  EXPECT_EQ(VyrQelStudioSpecServices::ComputeSize(nullptr, tags, size), E_INVALIDARG);
}

TEST(StudioSpecServicesMesh, AnEdgeGivesTheNodesOfItsOwnSpecificationAndStaysEmpty)
{
  VyrTestStudio test;
  auto* manager = new VyrQelStSpecsManager();
  manager->Initialize(test.studio);
  manager->Release();
  VyrIQelStPartition* a = AddVertex(test, 1, {0.0, 0.0, 0.0});
  VyrIQelStPartition* b = AddVertex(test, 2, {10.0, 0.0, 0.0});
  VyrIQelStPartition* edge = AddEdge(test, 3, a, b);

  // Nodes at 1, 3 and 6 of the edge's 10 mm.
  VyrIQelStSpec* law = nullptr;
  ASSERT_NO_FATAL_FAILURE(AddLawOnEdge(manager, test.studio, edge, law));

  VyrRawColldouble coordinates;
  ASSERT_EQ(VyrQelStudioSpecServices::ComputeNodesDistribution(test.studio, 3, coordinates), S_OK);
  ASSERT_EQ(coordinates.Size() % 3, 0);
  std::vector<double> x;
  for (int i = 1; i + 2 <= coordinates.Size(); i += 3)
  {
    x.push_back(coordinates[i]);
    EXPECT_NEAR(coordinates[i + 1], 0.0, 1e-9);
    EXPECT_NEAR(coordinates[i + 2], 0.0, 1e-9);
  }
  std::sort(x.begin(), x.end());
  ASSERT_EQ(x.size(), 3u);
  EXPECT_NEAR(x[0], 1.0, 1e-6);
  EXPECT_NEAR(x[1], 3.0, 1e-6);
  EXPECT_NEAR(x[2], 6.0, 1e-6);
  // The studio's meshes are as they were.
  EXPECT_EQ(edge->GetNumberOf(VyrQelStTypeNode), 0);
  EXPECT_EQ(edge->GetNumberOf(VyrQelStTypeEdge), 0);
  ExpectStudioSound(*test.studio);
  law->Release();
}

// The edge's own spec places its nodes only when it holds the edge; one whose condition on the edge
// cannot be computed leaves the edge to the default spec.
TEST(StudioSpecServicesMesh, TheDefaultSpecPlacesTheNodesWhenTheEdgesSpecCannotTellItHoldsIt)
{
  for (const bool failing : {false, true})
  {
    SCOPED_TRACE(failing ? "condition fails" : "edge held");
    VyrTestStudio test;
    auto* manager = new VyrQelStSpecsManager();
    manager->Initialize(test.studio);
    manager->Release();
    auto* fallback = new CountingSpec();
    ASSERT_EQ(manager->SetDefaultSpec(fallback), S_OK);
    VyrIQelStPartition* edge =
        AddEdge(test, 3, AddVertex(test, 1, {0.0, 0.0, 0.0}), AddVertex(test, 2, {10.0, 0.0, 0.0}));
    auto* own = new CountingSpec();
    own->SetStudio(test.studio);
    VyrQelStListOfPartitions on;
    on.Add(edge);
    ASSERT_EQ(own->SetPartitions(on), S_OK);
    int conflicts = -1;
    ASSERT_EQ(manager->ComputeCompatibility(own, conflicts), S_OK);
    ASSERT_EQ(manager->AddSpec(own), S_OK);
    ASSERT_EQ(edge->GetActiveSpec(), own);
    own->failing = failing;

    VyrRawColldouble coordinates;
    EXPECT_EQ(VyrQelStudioSpecServices::ComputeNodesDistribution(test.studio, 3, coordinates), S_OK);
    EXPECT_EQ(own->meshings, failing ? 0 : 1);
    EXPECT_EQ(fallback->meshings, failing ? 1 : 0);
    own->Release();
    fallback->Release();
  }
}

// A local specification made for a host mesh part's studio: it waits on standby, bound to the
// studio, until a host gives it its support; the services take it as it is meanwhile.
TEST(StudioSpecServicesMesh, ANewLocalSpecificationWaitsOnStandbyUntilItHasASupport)
{
  const char* type = "VyrQelStudioMappedFreeSpec";
  VyrTestDeclareSavedSpecificationType(type);
  VyrHostOptions options;
  options.Size = 10.0;
  VyrBody_var body = VyrTestBodies::Plate();
  VyrTestOpenStudio meshed(body.Get(), options);
  ASSERT_NE(meshed.studio, nullptr);
  VyrIQelStudio* studio = meshed.studio;
  VyrIQelStPartition* face = meshed.faces[0];
  const auto listedOf = [studio](const char* name) {
    VyrListValVyrBaseUnknown_var specifications;
    return SUCCEEDED(VyrQelStudioSpecServices::GetSpecifications(studio, name, specifications))
               ? specifications.Size()
               : -1;
  };
  const auto listed = [&listedOf, type] { return listedOf(type); };
  const int before = listed();

  VyrBaseUnknown* made = nullptr;
  ASSERT_EQ(VyrQelStudioSpecServices::CreateSpecification(studio, type, made, face), S_OK);
  ASSERT_NE(made, nullptr);
  const VyrIQelStSpec_var spec(made);
  ASSERT_TRUE(spec);
  EXPECT_EQ(spec->GetStudio(), studio);
  EXPECT_EQ(spec->GetInternalTag(), 0u);
  EXPECT_EQ(listed(), before + 1);
  // No type name lists the specifications of every type, this one among them.
  EXPECT_GE(listedOf(""), listed());

  // Without a support it is no valid spec: its compatibility cannot be computed.
  VyrListValVyrBaseUnknown_var conflicting;
  VyrListValVyrBaseUnknown_var others;
  VyrRawCollint frozen;
  EXPECT_EQ(VyrQelStudioSpecServices::CheckSpecification(studio, made, conflicting, others, frozen), E_FAIL);
  EXPECT_EQ(conflicting.Size() + others.Size() + frozen.Size(), 0);
  // Updating with it executes nothing (it is not registered): the face keeps its mesh.
  VyrListValVyrBaseUnknown_var list;
  list.Append(VyrBaseUnknown_var(made));
  const int faces = static_cast<int>(face->GetNumberOf(VyrQelStTypeFace));
  EXPECT_EQ(VyrQelStudioSpecServices::UpdateSpecifications(studio, list, 0), S_OK);
  EXPECT_EQ(face->GetMeshState(), VyrQelStMeshMeshed);
  EXPECT_EQ(static_cast<int>(face->GetNumberOf(VyrQelStTypeFace)), faces);
  EXPECT_EQ(VyrQelStudioSpecServices::ModifySpecification(studio, made, 0), S_OK);
  EXPECT_EQ(spec->GetInternalTag(), 0u);
  EXPECT_EQ(VyrQelStudioSpecServices::RemoveSpecification(studio, made), S_OK);
  ExpectStudioSound(*studio);
  made->Release();
}

// The edge partitions of a studio on the plate with a hole: the hole's closed edge keeps at least
// four mesh edges and knows its hole; the open sides can always be split.
TEST(StudioSpecServicesMesh, AClosedEdgeKeepsFourMeshEdgesAndKnowsItsHole)
{
  struct Case
  {
    double size;
    int holeEdges;
    int splitable;
  };
  for (const Case& c : {Case{5.0, 12, 1}, Case{20.0, 4, 0}})
  {
    SCOPED_TRACE(c.size);
    VyrHostOptions options;
    options.Size = c.size;
    VyrBody_var body = VyrTestBodies::PlateWithHole();
    VyrTestOpenStudio meshed(body.Get(), options);
    ASSERT_NE(meshed.studio, nullptr);
    VyrQelStListOfPartitions all(10);
    meshed.studio->GetAllPartitions(all);
    int holes = 0;
    int sides = 0;
    for (VyrIQelStPartition* p : all)
    {
      if (p->GetDimension() != 1)
        continue;
      VyrQelStObject* first = p->GetFirst(VyrQelStTypeEdge);
      ASSERT_NE(first, nullptr);
      if (p->GetNumberOfFathers() == 0)  // the hole's circle, closed on no vertex
      {
        ++holes;
        EXPECT_EQ(p->GetNumberOf(VyrQelStTypeEdge), c.holeEdges);
        EXPECT_EQ(p->IsSplitable(first), c.splitable);
        EXPECT_NE(p->IsInTopologicalHole(), nullptr);
      }
      else
      {
        ++sides;
        EXPECT_EQ(p->IsSplitable(first), 1);
        EXPECT_EQ(p->IsInTopologicalHole(), nullptr);
      }
    }
    EXPECT_EQ(holes, 1);
    EXPECT_EQ(sides, 4);
  }
}

// A registered spec on an edge of the plate, once modified, leaves the edge; it is no local
// specification, so it waits on no standby and the update, which only executes registered specs,
// leaves it out. The flag tells whether the edge gives back the mesh the spec made.
TEST(StudioSpecServicesMesh, AModifiedSpecLeavesItsEdgeAndIsNotExecutedUnregistered)
{
  for (const unsigned char flag : {0, 1})
  {
    SCOPED_TRACE(static_cast<int>(flag));
    VyrHostOptions options;
    options.Size = 10.0;
    VyrBody_var body = VyrTestBodies::Plate();
    VyrTestOpenStudio meshed(body.Get(), options);
    ASSERT_NE(meshed.studio, nullptr);
    VyrIQelStudio* studio = meshed.studio;
    VyrQelStSpecsManager* manager = studio->GetSpecManager();
    ASSERT_NE(manager, nullptr);
    VyrQelStListOfPartitions all(10);
    studio->GetAllPartitions(all);
    VyrIQelStPartition* edge = nullptr;
    for (VyrIQelStPartition* p : all)
      if (!edge && p->GetDimension() == 1)
        edge = p;
    ASSERT_NE(edge, nullptr);
    const int edges = edge->GetNumberOf(VyrQelStTypeEdge);

    VyrIQelStSpec* law = nullptr;
    ASSERT_NO_FATAL_FAILURE(AddLawOnEdge(manager, studio, edge, law));
    ASSERT_NE(law->GetInternalTag(), 0u);
    const VyrBaseUnknown_var object(static_cast<VyrBaseUnknown*>(law));

    ASSERT_EQ(VyrQelStudioSpecServices::ModifySpecification(studio, object.Get(), flag), S_OK);
    EXPECT_EQ(law->GetInternalTag(), 0u);
    EXPECT_NE(edge->GetActiveSpec(), law);
    const int kept = edge->GetNumberOf(VyrQelStTypeEdge);
    if (flag)
      EXPECT_LT(kept, edges);
    else
      EXPECT_EQ(kept, edges);

    VyrListValVyrBaseUnknown_var list;
    list.Append(object);
    ASSERT_EQ(VyrQelStudioSpecServices::UpdateSpecifications(studio, list, 0), S_OK);
    EXPECT_EQ(law->GetInternalTag(), 0u);
    EXPECT_NE(edge->GetActiveSpec(), law);
    EXPECT_EQ(edge->GetNumberOf(VyrQelStTypeEdge), kept);
    ExpectStudioSound(*studio);
    law->Release();
  }
}

// A meshed edge of the plate gives the nodes it holds, as they are, and keeps its mesh.
TEST(StudioSpecServicesMesh, AMeshedEdgeGivesTheNodesItHolds)
{
  VyrHostOptions options;
  options.Size = 10.0;
  VyrBody_var body = VyrTestBodies::Plate();
  VyrTestOpenStudio meshed(body.Get(), options);
  ASSERT_NE(meshed.studio, nullptr);
  VyrQelStListOfPartitions all(10);
  meshed.studio->GetAllPartitions(all);
  int edges = 0;
  for (VyrIQelStPartition* p : all)
  {
    if (p->GetDimension() != 1)
      continue;
    ++edges;
    ASSERT_EQ(p->GetMeshState(), VyrQelStMeshMeshed);
    const int held = p->GetNumberOf(VyrQelStTypeEdge);
    VyrQelStListOfObjects nodes(10);
    p->GetComposition(VyrQelStTypeNode, nodes);
    VyrRawColldouble coordinates;
    ASSERT_EQ(VyrQelStudioSpecServices::ComputeNodesDistribution(meshed.studio, p->GetTag(), coordinates), S_OK);
    // The inner nodes of an open edge, in the edge's order.
    ASSERT_EQ(coordinates.Size(), 3 * (held - 1));
    ASSERT_EQ(nodes.GetNumberOf(), held - 1);
    for (int i = 0; i < nodes.GetNumberOf(); ++i)
    {
      double xyz[3];
      static_cast<VyrQelStNode*>(nodes[i])->GetCoordinates(xyz);
      for (int k = 0; k < 3; ++k)
        EXPECT_DOUBLE_EQ(coordinates[3 * i + k + 1], xyz[k]);
    }
    EXPECT_EQ(p->GetNumberOf(VyrQelStTypeEdge), held);
  }
  EXPECT_EQ(edges, 4);
}

namespace
{
// A counting spec whose meshing completes its partitions, which already hold what they need.
class VertexSpec : public CountingSpec
{
public:
  HRESULT UpdateMesh(VyrIQelStPartition* partition) override
  {
    VYR_TRY(CountingSpec::UpdateMesh(partition));
    VyrQelStListOfPartitions on(1);
    GetPartitions(on);
    for (VyrIQelStPartition* p : on)
      dynamic_cast<VyrQelExtIStPartition*>(p)->SetMeshState(VyrQelStMeshMeshed);
    return S_OK;
  }
};

std::vector<VyrBaseUnknown*> Pointers(const VyrListValVyrBaseUnknown_var& list)
{
  std::vector<VyrBaseUnknown*> pointers;
  for (int i = 1; i <= list.Size(); ++i)
    pointers.push_back(list[i].Get());
  return pointers;
}
}  // namespace

// On the plate emptied, an update with the face's spec first executes the spec of a father that is
// not complete, then the face's spec, which meshes the edge by its law; an edge's spec in the list is
// passed over in a surface studio.
TEST(StudioSpecServicesMesh, AnUpdateExecutesTheFathersSpecsThenTheSurfaceSpecAndPassesOverEdgeSpecs)
{
  VyrHostOptions options;
  options.Size = 10.0;
  VyrBody_var body = VyrTestBodies::Plate();
  VyrTestOpenStudio meshed(body.Get(), options);
  ASSERT_NE(meshed.studio, nullptr);
  VyrIQelStudio* studio = meshed.studio;
  ASSERT_EQ(studio->GetDimension(), 2);
  VyrQelStSpecsManager* manager = studio->GetSpecManager();
  ASSERT_NE(manager, nullptr);
  VyrIQelStPartition* face = meshed.faces[0];
  VyrQelStListOfPartitions all(10);
  studio->GetAllPartitions(all);
  VyrIQelStPartition* edge = nullptr;
  VyrIQelStPartition* vertex = nullptr;
  for (VyrIQelStPartition* p : all)
  {
    if (!edge && p->GetDimension() == 1)
      edge = p;
    if (!vertex && p->GetDimension() == 0)
      vertex = p;
  }
  ASSERT_NE(edge, nullptr);
  ASSERT_NE(vertex, nullptr);

  VyrIQelStSpec* triangles = nullptr;
  ASSERT_EQ(manager->CreateSpec("VyrQelStudioFrontTriaSpecObj", triangles), S_OK);
  triangles->SetStudio(studio);
  const double size = 10.0;
  triangles->SetLocalSpecification(VyrUnicodeString("MeshSize"), 1, &size);
  VyrQelStListOfPartitions onFace;
  onFace.Add(face);
  ASSERT_EQ(triangles->SetPartitions(onFace), S_OK);
  int conflicts = -1;
  ASSERT_EQ(manager->ComputeCompatibility(triangles, conflicts), S_OK);
  ASSERT_EQ(manager->AddSpec(triangles), S_OK);
  ASSERT_EQ(triangles->GetSupportDimension(), 2);
  VyrIQelStSpec* law = nullptr;
  ASSERT_NO_FATAL_FAILURE(AddLawOnEdge(manager, studio, edge, law));
  ASSERT_EQ(law->GetSupportDimension(), 1);
  auto* corner = new VertexSpec();
  corner->SetStudio(studio);
  VyrQelStListOfPartitions onVertex;
  onVertex.Add(vertex);
  ASSERT_EQ(corner->SetPartitions(onVertex), S_OK);
  ASSERT_EQ(manager->ComputeCompatibility(corner, conflicts), S_OK);
  ASSERT_EQ(manager->AddSpec(corner), S_OK);
  ASSERT_EQ(vertex->GetActiveSpec(), corner);

  face->EmptyWithSpec(1, 0, 0);
  edge->EmptyWithSpec(1, 0, 0);
  dynamic_cast<VyrQelExtIStPartition*>(vertex)->SetMeshState(VyrQelStMeshIncomplete);
  const auto update = [studio](VyrIQelStSpec* spec) {
    VyrListValVyrBaseUnknown_var list;
    list.Append(VyrBaseUnknown_var(static_cast<VyrBaseUnknown*>(spec)));
    return VyrQelStudioSpecServices::UpdateSpecifications(studio, list, 0);
  };

  EXPECT_EQ(update(law), S_OK);
  EXPECT_EQ(edge->GetNumberOf(VyrQelStTypeEdge), 0);
  EXPECT_EQ(face->GetMeshState(), VyrQelStMeshEmpty);
  EXPECT_EQ(corner->meshings, 0);

  EXPECT_EQ(update(triangles), S_OK);
  EXPECT_EQ(corner->meshings, 1);
  EXPECT_EQ(vertex->GetMeshState(), VyrQelStMeshMeshed);
  EXPECT_EQ(edge->GetNumberOf(VyrQelStTypeEdge), 4);  // nodes at 0.1, 0.3 and 0.6 of it
  EXPECT_EQ(face->GetMeshState(), VyrQelStMeshMeshed);
  EXPECT_GT(face->GetNumberOf(VyrQelStTypeFace), 0u);
  ExpectStudioSound(*studio);
  triangles->Release();
  law->Release();
  corner->Release();
}

// The specs in force on the partitions of a spec not yet registered: the one on an edge where the
// two conflict, the one on the face of an edge that has none; the frozen face along the
// conflicting edge is named. A registered spec is not checked again.
TEST(StudioSpecServicesMesh, TheCheckListsTheSpecsInForceByConflictAndTheFrozenFacesOfConflicts)
{
  VyrTestStudio test;
  VyrQelStSpecsManager* manager = test.AddSpecsManager();
  ASSERT_NE(manager, nullptr);
  VyrIQelStPartition* a = AddVertex(test, 1, {0.0, 0.0, 0.0});
  VyrIQelStPartition* b = AddVertex(test, 2, {10.0, 0.0, 0.0});
  VyrIQelStPartition* c = AddVertex(test, 8, {10.0, 10.0, 0.0});
  VyrIQelStPartition* held = AddEdge(test, 3, a, b);
  test.AddFacePartition(5, held)->Freeze();  // the edge with it
  VyrIQelStPartition* bare = AddEdge(test, 4, b, c);
  VyrIQelStPartition* under = AddEdge(test, 6, c, a);
  VyrQelExtIStPartition2D* face = test.AddFacePartition(7, under);
  VyrIQelStSpec* onEdge = nullptr;
  ASSERT_NO_FATAL_FAILURE(AddLawOnEdge(manager, test.studio, held, onEdge));
  VyrIQelStSpec* onFace = VyrTestActiveSpecOn(test.studio, face, "VyrQelStudioDistributionSpecObj");
  ASSERT_NE(onFace, nullptr);
  ASSERT_EQ(under->GetCurrentSpec(nullptr), nullptr);

  VyrIQelStSpec* candidate = nullptr;
  ASSERT_EQ(manager->CreateSpec("VyrQelStudioDistributionSpecObj", candidate), S_OK);
  candidate->SetStudio(test.studio);
  VyrQelStListOfPartitions on;
  on.Add(held);
  on.Add(bare);
  on.Add(under);
  ASSERT_EQ(candidate->SetPartitions(on), S_OK);
  const VyrUnicodeString type("Law");
  candidate->SetLocalSpecification(VyrUnicodeString("DistributionType"), 1, &type);
  const double given[] = {0.0, 0.5, 1.0};
  candidate->SetLocalSpecification(VyrUnicodeString("Abscissas"), 3, given);

  VyrListValVyrBaseUnknown_var conflicting;
  VyrListValVyrBaseUnknown_var others;
  VyrRawCollint frozen;
  ASSERT_EQ(VyrQelStudioSpecServices::CheckSpecification(test.studio, candidate, conflicting, others, frozen), S_OK);
  ASSERT_NE(candidate->GetCompatibility(), nullptr);
  EXPECT_EQ(candidate->GetCompatibility()[0], VyrQelStSpecConflict);
  EXPECT_EQ(Pointers(conflicting), std::vector<VyrBaseUnknown*>{onEdge});
  EXPECT_EQ(Pointers(others), std::vector<VyrBaseUnknown*>{onFace});
  ASSERT_EQ(frozen.Size(), 1);
  EXPECT_EQ(frozen[1], 5);

  VyrListValVyrBaseUnknown_var untouched;
  VyrRawCollint none;
  EXPECT_EQ(VyrQelStudioSpecServices::CheckSpecification(test.studio, onEdge, untouched, untouched, none), S_FALSE);
  EXPECT_EQ(untouched.Size() + none.Size(), 0);
  candidate->Release();
  onEdge->Release();
  onFace->Release();
}
