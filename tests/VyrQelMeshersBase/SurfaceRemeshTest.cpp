// The surface mesher's cleaning of failed meshes: the unmeshed face partitions are emptied and
// counted, the meshed ones are left alone, and the remeshing steps stop where nothing can be done;
// the boxes around interfering elements go to their partitions.
#include "VyrEQelAdvancedMesherErrorsManager.h"
#include "VyrIQelAdvancedMesherErrorsManager.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrIQelStSpec.h"
#include "VyrMathBox.h"
#include "VyrObject.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelElement.h"
#include "VyrQelList.h"
#include "VyrQelExtIStSpec.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStObject.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelSurfaceMesherADP.h"
#include "VyrStudioValidator.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace
{
class RemeshMesher : public VyrQelSurfaceMesherADP
{
public:
  void Attach(VyrIQelStudio* studio) { _studio = studio; }
};

// A default spec of no kind the remeshing knows.
class OtherSpec : public VyrQelExtIStSpec
{
public:
  HRESULT UpdateMesh(VyrIQelStPartition*) override { return S_OK; }
};

// The generators a remeshing tries, each with the mesh size it is given, in the order it runs them.
using Attempts = std::vector<std::pair<std::string, double>>;

// Stands for a generator of the named type that fails on every partition it is given.
class FailingSpec : public VyrQelExtIStSpec
{
public:
  FailingSpec(std::string type, Attempts& attempts) : _type(std::move(type)), _attempts(attempts) {}
  HRESULT UpdateMesh(VyrIQelStPartition*) override
  {
    double size = 0.0;
    GetLocalSpecification(VyrUnicodeString("MeshSize"), 1, &size);
    _attempts.emplace_back(_type, size);
    return E_FAIL;
  }

private:
  std::string _type;
  Attempts& _attempts;
};

// Hands out failing generators for every type the remeshing asks for.
class FailingSpecs : public VyrQelStSpecsManager
{
public:
  HRESULT CreateSpec(const char* type, VyrIQelStSpec*& spec) override
  {
    spec = new FailingSpec(type, attempts);
    return S_OK;
  }
  Attempts attempts;
};

int FaceCount(VyrIQelStPartition* partition)
{
  int count = 0;
  for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    ++count;
  return count;
}

// A mesh manager holding one 2D mesh part, which a studio of mesh exports to.
struct MeshPartHolder
{
  VyrIQelMeshManager* manager = nullptr;
  VyrIQelMeshPart* part = nullptr;

  explicit MeshPartHolder(const char* name)
  {
    VyrQelMeshManagerServices::CreateManager(manager);
    manager->CreateMeshPart(name, "2D", nullptr, part);
    part->AddRef();
  }
  ~MeshPartHolder()
  {
    part->Release();
    manager->Release();
  }
  MeshPartHolder(const MeshPartHolder&) = delete;
  MeshPartHolder& operator=(const MeshPartHolder&) = delete;
};

// Marks every face of the partitions exportable (and the partitions meshed, when asked), exports the
// studio and gives the elements of the mesh, domain by domain.
std::vector<VyrQelElement*> ExportFaces(VyrTestStudio& test, VyrIQelMeshManager* manager,
                                        std::initializer_list<VyrQelExtIStPartition2D*> faces, bool meshed)
{
  for (VyrQelExtIStPartition2D* face : faces)
  {
    for (VyrQelStObject* object = face->GetFirst(VyrQelStTypeFace); object; object = object->GetNext())
      object->Exportable(1);
    if (meshed)
      face->SetMeshState(VyrQelStMeshMeshed);
  }
  std::vector<VyrQelElement*> elements;
  if (test.studio->Export(0) != S_OK)
  {
    ADD_FAILURE() << "the studio did not export";
    return elements;
  }
  for (VyrQelMeshDomain* domain = manager->GetMesh()->GetFirstDomain(); domain; domain = domain->GetNext())
    for (VyrQelElement* element : domain->GetElements())
      elements.push_back(element);
  return elements;
}
}  // namespace

TEST(SurfaceRemesh, UnmeshedFacePartitionsAreEmptiedAndCountedAndTheRemeshStopsWithoutAKnownDefault)
{
  VyrTestStudio test;
  VyrQelStSpecsManager* specs = test.AddSpecsManager();
  ASSERT_NE(specs, nullptr);
  VyrQelExtIStPartition2D* good = test.AddFacePartition(1);
  VyrQelExtIStPartition2D* failedFace = test.AddFacePartition(2);
  test.MakeQuadGrid(good, 2, 2);
  test.MakeQuadGrid(failedFace, 2, 1);
  good->SetMeshState(VyrQelStMeshMeshed);

  auto* mesher = new RemeshMesher();
  VyrQelStListOfPartitions failed(10);
  int count = -1;
  EXPECT_EQ(mesher->CleanInvalidMeshes(failed, count, 1), E_FAIL);  // no studio
  EXPECT_EQ(mesher->ReMeshFailedDomains(0), E_UNEXPECTED);
  mesher->Attach(test.studio);

  // The default spec in place is of no remeshing kind: nothing is tried, nothing is checked.
  auto* other = new OtherSpec();
  ASSERT_EQ(specs->SetDefaultSpec(other), S_OK);
  other->Release();
  EXPECT_EQ(mesher->ReMeshFailedDomains(0), S_FALSE);
  EXPECT_EQ(mesher->CheckMesh(), S_FALSE);
  EXPECT_EQ(mesher->UnconstrainInvalidMeshes(failed, count), S_OK);
  EXPECT_EQ(count, 0);

  ASSERT_EQ(mesher->CleanInvalidMeshes(failed, count, 1), S_OK);
  EXPECT_EQ(count, 1);
  ASSERT_EQ(failed.GetNumberOf(), 1);
  EXPECT_EQ(failed[0], static_cast<VyrIQelStPartition*>(failedFace));
  EXPECT_EQ(FaceCount(failedFace), 0);
  EXPECT_EQ(FaceCount(good), 4);
  ExpectStudioSound(*test.studio);

  // A quadrangles-only cleaning below parity mode 2 is the plain cleaning.
  VyrQelStListOfPartitions before(10);
  EXPECT_EQ(mesher->CleanInvalidQuadOnlyMeshes(before, failed, count, 0), S_OK);
  EXPECT_EQ(count, 1);
  mesher->Attach(nullptr);
  mesher->Release();
  test.studio->Remove();
}

TEST(SurfaceInterferences, BoxesGoToThePartitionOfEachElementAndTheRemeshNeedsElementsAndATriangleDefault)
{
  MeshPartHolder plate("plate");
  VyrIQelMeshManager* manager = plate.manager;
  {
    VyrTestStudio test(new VyrQelStudioOfMesh(manager), plate.part);
    VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
    test.MakeQuadGrid(face, 3, 2);
    std::vector<VyrQelElement*> elements = ExportFaces(test, manager, {face}, false);
    ASSERT_EQ(elements.size(), 6u);
    elements.push_back(nullptr);  // skipped

    auto* mesher = new RemeshMesher();
    VyrQelMapPtrToPtr boxes;
    EXPECT_EQ(mesher->GetListOfPartitionsBoundingBox(0, nullptr, boxes), S_OK);
    EXPECT_EQ(mesher->GetListOfPartitionsBoundingBox(1, elements.data(), boxes), E_FAIL);  // no studio
    mesher->Attach(test.studio);
    ASSERT_EQ(mesher->GetListOfPartitionsBoundingBox(int(elements.size()), elements.data(), boxes), S_OK);
    ASSERT_EQ(boxes.Count(), 1);
    void* held = nullptr;
    ASSERT_GE(boxes.Lookup(static_cast<VyrIQelStPartition*>(face), held), 0);
    // One box pointer an element, in the array the topology's domain update reads.
    auto* list = static_cast<VyrQelArrayOfPtr*>(held);
    EXPECT_EQ(list->Size(), 6);
    for (void* box : *list)
      delete static_cast<VyrMathBox*>(box);
    delete list;

    // Nothing to remesh without elements; without a specs manager nothing can be remeshed.
    VyrQelElement** none = nullptr;
    int remeshed = -1;
    EXPECT_EQ(mesher->RemeshDomainsOfIntersectingElements(0.0, 0, none, remeshed), E_INVALIDARG);
    EXPECT_EQ(remeshed, 0);
    // Without a feature the cleaning has no parameters to read.
    int count = -1;
    VyrQelElement** left = nullptr;
    EXPECT_EQ(mesher->CleanInterferences(0.0, count, left, 1, 10), E_FAIL);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(left, nullptr);
    mesher->Attach(nullptr);
    mesher->Release();
    test.studio->Remove();
  }
}

TEST(SurfaceRemesh, AFailedDomainIsRetriedByTheOtherGeneratorsAtHalvedSizesForATrianglesDefaultOnly)
{
  // On exact geometry (a studio without support counts as such) and without the outside kit.
  struct Case
  {
    const char* defaultType;
    double minSize;
    Attempts expected;
    int simplexOnly;  // what the failed partition is left marked
  };
  const Case cases[] = {
      // Triangles: both generators at each size while the halved size stays above the minimum.
      {"VyrQelStudioFrontTriaSpecObj",
       1.5,
       {{"VyrQelStudioFrontTriaSpecObj", 8.0},
        {"VyrQelStudioFrontQuadSpecObj", 8.0},
        {"VyrQelStudioFrontTriaSpecObj", 4.0},
        {"VyrQelStudioFrontQuadSpecObj", 4.0},
        {"VyrQelStudioFrontTriaSpecObj", 2.0},
        {"VyrQelStudioFrontQuadSpecObj", 2.0}},
       1},
      // Four cycles at most, however small the minimum.
      {"VyrQelStudioFrontTriaSpecObj",
       0.01,
       {{"VyrQelStudioFrontTriaSpecObj", 8.0},
        {"VyrQelStudioFrontQuadSpecObj", 8.0},
        {"VyrQelStudioFrontTriaSpecObj", 4.0},
        {"VyrQelStudioFrontQuadSpecObj", 4.0},
        {"VyrQelStudioFrontTriaSpecObj", 2.0},
        {"VyrQelStudioFrontQuadSpecObj", 2.0},
        {"VyrQelStudioFrontTriaSpecObj", 1.0},
        {"VyrQelStudioFrontQuadSpecObj", 1.0}},
       1},
      // Quadrangles: one cycle at the mesh size, the triangles generator leaving the mark off.
      {"VyrQelStudioFrontQuadSpecObj",
       0.01,
       {{"VyrQelStudioFrontQuadSpecObj", 8.0}, {"VyrQelStudioFrontTriaSpecObj", 8.0}},
       0},
      // Quadrangles only, from the split method's default.
      {"VyrQelStudioFrontQuadSplitSpecObj",
       0.01,
       {{"VyrQelStudioFrontQuadSplitSpecObj", 8.0}, {"VyrQelStudioFrontQuadOnlySpecObj", 8.0}},
       0},
      // Quadrangles only, from the front's own default: itself first, then the dominant front.
      {"VyrQelStudioFrontQuadOnlySpecObj",
       0.01,
       {{"VyrQelStudioFrontQuadOnlySpecObj", 8.0}, {"VyrQelStudioFrontQuadSpecObj", 8.0}},
       0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.defaultType) + " above " + std::to_string(c.minSize));
    VyrTestStudio test;
    auto* specs = new FailingSpecs();
    ASSERT_EQ(specs->Initialize(test.studio), S_OK);
    specs->Release();  // the studio keeps it
    ASSERT_EQ(test.studio->SetMeshSizes(8.0, c.minSize, 100.0), S_OK);
    VyrQelExtIStPartition2D* failedFace = test.AddFacePartition(1);
    test.MakeQuadGrid(failedFace, 2, 1);

    VyrIQelStSpec* original = nullptr;
    ASSERT_EQ(specs->VyrQelStSpecsManager::CreateSpec(c.defaultType, original), S_OK);
    ASSERT_EQ(specs->SetDefaultSpec(original), S_OK);
    original->Release();

    auto* mesher = new RemeshMesher();
    mesher->Attach(test.studio);
    EXPECT_EQ(mesher->ReMeshFailedDomains(0), S_OK);
    EXPECT_EQ(specs->attempts, c.expected);
    EXPECT_EQ(specs->GetDefaultSpec(), original);  // put back
    EXPECT_EQ(failedFace->IsSimplexOnly(), c.simplexOnly);
    mesher->Attach(nullptr);
    mesher->Release();
    test.studio->Remove();
  }
}

namespace
{
// Under "VyrQelRemeshWithPlanyx" (read once a process, so in a process of its own): the generators a
// failed domain is retried with, from a default of that type whose minimum size allows one cycle, on
// exact geometry. 0 when they are the expected ones, in order, at the mesh size.
int PlanyxAttempts(const char* defaultType, const std::vector<std::string>& expected)
{
  ::setenv("VyrQelRemeshWithPlanyx", "1", 1);
  VyrTestStudio test;
  auto* specs = new FailingSpecs();
  if (specs->Initialize(test.studio) != S_OK)
    return 1;
  specs->Release();  // the studio keeps it
  test.studio->SetMeshSizes(8.0, 5.0, 100.0);
  VyrQelExtIStPartition2D* failedFace = test.AddFacePartition(1);
  test.MakeQuadGrid(failedFace, 2, 1);
  VyrIQelStSpec* original = nullptr;
  if (specs->VyrQelStSpecsManager::CreateSpec(defaultType, original) != S_OK)
    return 2;
  specs->SetDefaultSpec(original);
  original->Release();
  auto* mesher = new RemeshMesher();
  mesher->Attach(test.studio);
  const HRESULT remeshed = mesher->ReMeshFailedDomains(0);
  mesher->Attach(nullptr);
  mesher->Release();
  Attempts wanted;
  for (const std::string& type : expected)
    wanted.emplace_back(type, 8.0);
  const bool same = specs->attempts == wanted;
  test.studio->Remove();
  return remeshed == S_OK && same ? 0 : 3;
}
}  // namespace

// Asked for, the outside kit comes first for triangles and last for quadrangles, even on exact
// geometry.
TEST(SurfaceRemeshDeathTest, TheOutsideKitJoinsTheGeneratorsWhenAskedFor)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(PlanyxAttempts("VyrQelStudioFrontTriaSpecObj",
                                       {"VyrQelStPlanyxSpecObj", "VyrQelStudioFrontTriaSpecObj",
                                        "VyrQelStudioFrontQuadSpecObj"})),
              testing::ExitedWithCode(0), "")
      << "triangles";
  EXPECT_EXIT(std::exit(PlanyxAttempts("VyrQelStudioFrontQuadSpecObj",
                                       {"VyrQelStudioFrontQuadSpecObj", "VyrQelStudioFrontTriaSpecObj",
                                        "VyrQelStPlanyxSpecObj"})),
              testing::ExitedWithCode(0), "")
      << "quadrangles";
}

TEST(SurfaceInterferences, TheRemeshEmptiesThePartitionsOfTheInterferingElementsAndPutsBackSizeAndSizeMap)
{
  MeshPartHolder plate("plate");
  VyrIQelMeshManager* manager = plate.manager;
  {
    VyrTestStudio test(new VyrQelStudioOfMesh(manager), plate.part);
    VyrQelStSpecsManager* specs = test.AddSpecsManager();
    ASSERT_NE(specs, nullptr);
    ASSERT_EQ(test.studio->SetMeshSizes(8.0, 1.0, 100.0), S_OK);
    VyrIQelStSpec* triangles = nullptr;
    ASSERT_EQ(specs->CreateSpec("VyrQelStudioFrontTriaSpecObj", triangles), S_OK);
    ASSERT_EQ(specs->SetDefaultSpec(triangles), S_OK);
    triangles->Release();
    const double size = 8.0;
    triangles->SetLocalSpecification(VyrUnicodeString("MeshSize"), 1, &size);

    VyrQelExtIStPartition2D* interfering = test.AddFacePartition(1);
    VyrQelExtIStPartition2D* apart = test.AddFacePartition(2);
    test.MakeQuadGrid(interfering, 2, 1);
    test.MakeQuadGrid(apart, 2, 1);
    const std::vector<VyrQelElement*> exported = ExportFaces(test, manager, {interfering, apart}, true);
    ASSERT_EQ(exported.size(), 4u);
    // The elements of the first partition interfere; the array is the remesh's to free.
    std::vector<VyrQelElement*> found;
    for (VyrQelElement* element : exported)
      if (VyrQelStNode* node = test.studio->FindStNode(static_cast<void*>(element->GetNode(0)));
          node && node->GetPartition() == static_cast<VyrIQelStPartition*>(interfering))
        found.push_back(element);
    ASSERT_EQ(found.size(), 2u);
    int count = static_cast<int>(found.size());
    auto* elements = new VyrQelElement*[found.size()];
    std::copy(found.begin(), found.end(), elements);

    VyrIQelSizeMap* before = test.studio->GetSizeMap();
    auto* mesher = new RemeshMesher();
    mesher->Attach(test.studio);
    int remeshed = -1;
    // Without a feature the cleaning after the first remesh has no parameters: its failure ends the
    // remesh, which still puts everything back.
    EXPECT_EQ(mesher->RemeshDomainsOfIntersectingElements(0.0, count, elements, remeshed), E_FAIL);
    EXPECT_EQ(remeshed, 0);
    EXPECT_EQ(elements, nullptr);
    EXPECT_EQ(FaceCount(interfering), 0);
    EXPECT_EQ(FaceCount(apart), 2);
    EXPECT_EQ(test.studio->GetSizeMap(), before);
    double restored = 0.0;
    ASSERT_EQ(triangles->GetLocalSpecification(VyrUnicodeString("MeshSize"), 1, &restored), S_OK);
    EXPECT_EQ(restored, 8.0);
    ExpectStudioSound(*test.studio);
    mesher->Attach(nullptr);
    mesher->Release();
    test.studio->Remove();
  }
}

TEST(SurfaceRemesh, InvalidMeshesAreMeshedAgainOnlyWhenTheCleaningFoundSome)
{
  struct Case
  {
    const char* name;
    unsigned char clean;
    bool withFailure;
    std::size_t meshings;  // of the failed partition by the default spec
  };
  const Case cases[] = {
      {"cleaning, nothing unmeshed: nothing more", 1, false, 0},
      {"cleaning, one face unmeshed: emptied and meshed again", 1, true, 1},
      {"no cleaning: meshed again as it stands", 0, true, 1},
  };
  // A studio of a mesh part, which the new mesh is exported to.
  VyrIQelMeshManager* manager = nullptr;
  VyrQelMeshManagerServices::CreateManager(manager);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrIQelMeshPart* part = nullptr;
    manager->CreateMeshPart(c.name, "2D", nullptr, part);
    VyrTestStudio test(new VyrQelStudioOfMesh(manager), part);
    auto* specs = new FailingSpecs();
    ASSERT_EQ(specs->Initialize(test.studio), S_OK);
    specs->Release();  // the studio keeps it
    VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
    test.MakeQuadGrid(face, 2, 1);
    if (!c.withFailure)
      face->SetMeshState(VyrQelStMeshMeshed);
    VyrIQelStSpec* failing = nullptr;
    ASSERT_EQ(specs->CreateSpec("VyrQelStudioFrontTriaSpecObj", failing), S_OK);
    ASSERT_EQ(specs->SetDefaultSpec(failing), S_OK);
    failing->Release();

    auto* mesher = new RemeshMesher();
    EXPECT_EQ(mesher->ReMeshInvalidMeshes(c.clean, nullptr), E_FAIL);  // no studio
    mesher->Attach(test.studio);
    EXPECT_EQ(mesher->ReMeshInvalidMeshes(c.clean, nullptr), S_OK);
    EXPECT_EQ(specs->attempts.size(), c.meshings);
    if (c.clean && c.withFailure)
    {
      EXPECT_EQ(FaceCount(face), 0);  // emptied before the new attempt, which failed
    }
    ExpectStudioSound(*test.studio);
    mesher->Attach(nullptr);
    mesher->Release();
    test.studio->Remove();
  }
  manager->Release();
}

TEST(SurfaceRemesh, TheTopologyUpdateEmptiesTheFailedFacesFirstAndStopsWithoutAnErrorsManager)
{
  VyrTestStudio test;
  VyrQelStSpecsManager* specs = test.AddSpecsManager();
  ASSERT_NE(specs, nullptr);
  VyrQelExtIStPartition2D* meshed = test.AddFacePartition(1);
  VyrQelExtIStPartition2D* failedFace = test.AddFacePartition(2);
  test.MakeQuadGrid(meshed, 2, 1);
  test.MakeQuadGrid(failedFace, 2, 1);
  meshed->SetMeshState(VyrQelStMeshMeshed);

  auto* mesher = new RemeshMesher();
  mesher->Attach(test.studio);
  int remeshed = -1;
  // The cleaning empties the failed face; this studio records no failure positions, so the update
  // goes no further.
  EXPECT_EQ(mesher->UpdateTopology(1, 0.0, 0, nullptr, remeshed), S_OK);
  EXPECT_EQ(remeshed, 0);
  EXPECT_EQ(FaceCount(failedFace), 0);
  EXPECT_EQ(FaceCount(meshed), 2);
  ExpectStudioSound(*test.studio);
  mesher->Attach(nullptr);
  mesher->Release();
  test.studio->Remove();
}

TEST(SurfaceRemesh, TheCleaningReleasesTheSpecsTheMesherMadeOnAFailedFaceAndItsBoundary)
{
  for (const int release : {1, 0})
  {
    SCOPED_TRACE(release ? "releasing the specs" : "keeping the specs");
    VyrTestStudio test;
    VyrQelStSpecsManager* specs = test.AddSpecsManager();
    ASSERT_NE(specs, nullptr);
    VyrQelExtIStPartition1D* border = test.AddLinePartition(10);
    VyrQelExtIStPartition2D* failedFace = test.AddFacePartition(1, border);
    VyrQelExtIStPartition2D* good = test.AddFacePartition(2);
    test.MakeQuadGrid(failedFace, 2, 1);

    // Specs as a rule would register them: one on each partition.
    auto registered = [&](VyrIQelStPartition* partition) {
      auto* spec = new OtherSpec();
      spec->SetStudio(test.studio);
      VyrQelStListOfPartitions on(1);
      on.Add(partition);
      spec->SetPartitions(on);
      int conflicts = -1;
      EXPECT_EQ(specs->ComputeCompatibility(spec, conflicts), S_OK);
      EXPECT_EQ(conflicts, 0);
      EXPECT_EQ(specs->RegisterSpec(spec), S_OK);
      spec->Release();  // the specs manager keeps it
      EXPECT_EQ(partition->GetActiveSpec(), static_cast<VyrIQelStSpec*>(spec));
      return static_cast<VyrIQelStSpec*>(spec);
    };
    registered(failedFace);
    registered(border);
    VyrIQelStSpec* kept = registered(good);
    // Meshed once their specs are in place: the good face and the failed face's boundary.
    test.MakeQuadGrid(good, 2, 1);
    test.EdgeBetween(border, test.AddNode(border, 0.0, -1.0), test.AddNode(border, 1.0, -1.0));
    good->SetMeshState(VyrQelStMeshMeshed);
    border->SetMeshState(VyrQelStMeshMeshed);

    auto* mesher = new RemeshMesher();
    mesher->Attach(test.studio);
    VyrQelStListOfPartitions failed(10);
    int count = -1;
    ASSERT_EQ(mesher->CleanInvalidMeshes(failed, count, release), S_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(FaceCount(failedFace), 0);
    EXPECT_EQ(failedFace->GetActiveSpec() == nullptr, release != 0);
    EXPECT_EQ(border->GetActiveSpec() == nullptr, release != 0);  // a father of the failed face
    EXPECT_EQ(good->GetActiveSpec(), kept);
    VyrQelList<VyrIQelStSpec> left;
    specs->GetSpecs(left, nullptr);
    EXPECT_EQ(left.Size(), release ? 1 : 3);
    ExpectStudioSound(*test.studio);
    mesher->Attach(nullptr);
    mesher->Release();
    test.studio->Remove();
  }
}

TEST(SurfaceRemesh, TheMeshCheckShowsEveryTriangleOfAQuadranglesOnlyMesh)
{
  MeshPartHolder plate("plate");
  // The studio of a topology mesher, whose host object keeps the failure positions.
  auto* host = new VyrObject("VyrQelTopologyMesher");
  VyrIQelStudio* made = nullptr;
  ASSERT_EQ(host->QueryInterface(IID_VyrIQelStudio, reinterpret_cast<void**>(&made)), S_OK);
  VyrQelStudioBase* base = made->GetImplementation();
  made->Release();
  host->Release();
  ASSERT_NE(base, nullptr);
  {
    VyrTestStudio test(base, plate.part);
    VyrQelStSpecsManager* specs = test.studio->GetSpecManager() ? test.studio->GetSpecManager() : test.AddSpecsManager();
    ASSERT_NE(specs, nullptr);
    VyrIQelAdvancedMesherErrorsManager* errors = nullptr;
    ASSERT_EQ(test.studio->QueryInterface(IID_VyrIQelAdvancedMesherErrorsManager, reinterpret_cast<void**>(&errors)),
              S_OK);

    // A quadrangle grid with one triangle, whose centre is (1/3, 1/3).
    VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
    test.MakeQuadGrid(face, 2, 1);
    VyrQelExtIStPartition2D* other = test.AddFacePartition(2);
    test.AddFace(other, {test.AddNode(other, 0.0, 0.0, 5.0), test.AddNode(other, 1.0, 0.0, 5.0),
                         test.AddNode(other, 0.0, 1.0, 5.0)});

    auto* mesher = new RemeshMesher();
    mesher->Attach(test.studio);
    const std::pair<const char*, std::size_t> cases[] = {
        {"VyrQelStudioFrontQuadOnlySpecObj", 1}, {"VyrQelStudioFrontQuadSplitSpecObj", 1},
        {"VyrQelStudioFrontQuadSpecObj", 0}, {"VyrQelStudioFrontTriaSpecObj", 0}};
    for (const auto& [type, shown] : cases)
    {
      SCOPED_TRACE(type);
      errors->RemoveAllErrors();
      VyrIQelStSpec* standard = nullptr;
      ASSERT_EQ(specs->CreateSpec(type, standard), S_OK);
      ASSERT_EQ(specs->SetDefaultSpec(standard), S_OK);
      standard->Release();
      EXPECT_EQ(mesher->CheckMesh(), S_OK);
      VyrQelArrayOfPtr records;
      EXPECT_EQ(errors->GetErrors(4, records), S_OK);
      ASSERT_EQ(static_cast<std::size_t>(records.Size()), shown);
      for (void* held : records)
      {
        auto* record = static_cast<VyrQelAdvancedMesherError*>(held);
        EXPECT_EQ(record->Id, 0);
        EXPECT_EQ(record->Level, 2);
        EXPECT_NEAR(record->Position[0], 1.0 / 3.0, 1e-12);
        EXPECT_NEAR(record->Position[1], 1.0 / 3.0, 1e-12);
        EXPECT_NEAR(record->Position[2], 5.0, 1e-12);
      }
    }
    errors->RemoveAllErrors();
    errors->Release();
    mesher->Attach(nullptr);
    mesher->Release();
  }
}

TEST(SurfaceRemesh, AQuadranglesOnlyCleaningEmptiesANewFaceWithAnOddBorderAndTheNewFacesBeyondIt)
{
  VyrTestStudio test;
  VyrQelStSpecsManager* specs = test.AddSpecsManager();
  ASSERT_NE(specs, nullptr);
  test.studio->SetParityMode(2);
  // A closed border of three edges, odd, shared by three faces.
  VyrQelExtIStPartition1D* border = test.AddLinePartition(10);
  VyrQelStNode* corners[3] = {test.AddNode(border, 0.0, 0.0), test.AddNode(border, 1.0, 0.0),
                              test.AddNode(border, 0.0, 1.0)};
  for (int k = 0; k < 3; ++k)
    test.EdgeBetween(border, corners[k], corners[(k + 1) % 3]);
  border->SetMeshState(VyrQelStMeshMeshed);
  VyrQelExtIStPartition2D* withTriangle = test.AddFacePartition(1, border);  // meshed in this request
  test.AddFace(withTriangle, {corners[0], corners[1], corners[2]});
  VyrQelExtIStPartition2D* beyond = test.AddFacePartition(2, border);  // meshed in this request
  test.MakeQuadGrid(beyond, 1, 1);
  VyrQelExtIStPartition2D* before = test.AddFacePartition(3, border);  // meshed before it
  test.MakeQuadGrid(before, 1, 1);
  VyrQelExtIStPartition2D* apart = test.AddFacePartition(4);  // meshed in this request, elsewhere
  test.MakeQuadGrid(apart, 1, 1);
  for (VyrQelExtIStPartition2D* face : {withTriangle, beyond, before, apart})
    face->SetMeshState(VyrQelStMeshMeshed);

  auto* mesher = new RemeshMesher();
  mesher->Attach(test.studio);
  VyrQelStListOfPartitions meshedBefore(10);
  meshedBefore.Add(before);
  VyrQelStListOfPartitions failed(10);
  int count = -1;
  ASSERT_EQ(mesher->CleanInvalidQuadOnlyMeshes(meshedBefore, failed, count, 0), S_OK);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(FaceCount(withTriangle), 0);
  EXPECT_EQ(FaceCount(beyond), 0);
  EXPECT_EQ(FaceCount(before), 1);
  EXPECT_EQ(FaceCount(apart), 1);
  ExpectStudioSound(*test.studio);
  mesher->Attach(nullptr);
  mesher->Release();
  test.studio->Remove();
}
