// The request of the mesher frame: Mesh runs its steps in order, always releases what it built, and
// answers the first failure that matters.
#include "VyrBody.h"
#include "VyrBodyBuilder.h"
#include "VyrCell.h"
#include "VyrError.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMeshPartPrivate.h"
#include "VyrFillDictionary.h"
#include "VyrIQelStreamAccess.h"
#include "VyrIQelStreamComponent.h"
#include "VyrIQelStudio.h"
#include "VyrObject.h"
#include "VyrQelGenericMesher.h"
#include "VyrQelListOfPath.h"
#include "VyrUnicodeString.h"
#include "VyrString.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelPath.h"
#include "VyrQelStreamServices.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelSupportServices.h"
#include "VyrSysPreferenceRepository.h"
#include "VyrTestBodies.h"
#include "VyrTestHostPart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// A frame whose steps answer what the test sets, and write down that they ran.
class ScriptedMesher : public VyrQelGenericMesher
{
public:
  HRESULT build = S_OK;
  HRESULT global = S_OK;
  HRESULT close = S_OK;
  std::string calls;

  HRESULT BuildSupport(unsigned char replay, unsigned char withStudio) override
  {
    calls += "B" + std::to_string(replay) + std::to_string(withStudio);
    return build;
  }
  HRESULT GlobalMesh() override
  {
    calls += "G";
    return global;
  }
  HRESULT CloseEdition() override
  {
    calls += "C";
    return close;
  }
  HRESULT Remove() override
  {
    calls += "R";
    return VyrQelGenericMesher::Remove();
  }
  // Takes a reference to the studio, as a request that built one would.
  void UseStudio(VyrIQelStudio* studio)
  {
    studio->AddRef();
    _studio = studio;
  }
};

// A stream component whose write and reset answer what the test sets.
HRESULT gWritten = S_OK;
HRESULT gReset = S_OK;
}  // namespace

class VyrEQelTestStreamComponent : public VyrIQelStreamComponent
{
  VYR_DECLARE_CLASS(VyrEQelTestStreamComponent)

public:
  HRESULT CheckStream(VyrIQelStreamAccess*, VyrQelStreamStatus& status) override
  {
    status = VyrQelStreamUsable;
    return S_OK;
  }
  HRESULT UnStream(VyrIQelStreamAccess*, VyrQelStreamStatus& status) override
  {
    status = VyrQelStreamUsable;
    return S_OK;
  }
  HRESULT Stream(VyrIQelStreamAccess*, VyrQelStreamStatus& status) override
  {
    status = VyrQelStreamUsable;
    return gWritten;
  }
  HRESULT SetSourceObject(VyrBaseUnknown*, int) override { return S_OK; }
  HRESULT ResetSource() override { return gReset; }
  HRESULT UnStreamSoftwareConfiguration(VyrIQelStreamAccess*) override { return S_OK; }
  HRESULT UnStreamResult(VyrIQelStreamAccess*, VyrQelStreamStatus& status) override
  {
    status = VyrQelStreamUsable;
    return S_OK;
  }
  unsigned GetStreamTopologyVersion(VyrIQelStreamAccess*) override { return 0; }
};

VYR_DEFINE_EXTENSION(VyrEQelTestStreamComponent, VyrIQelStreamComponent, "TestStreamedMesh");
VYR_REGISTER_BOA(VyrIQelStreamComponent, VyrEQelTestStreamComponent);

namespace
{
class RequestSequence : public ::testing::Test
{
protected:
  void SetUp() override
  {
    VyrQelMeshManagerServices::CreateManager(_manager);
    _manager->CreateMeshPart("plate", "2D", nullptr, _part);
  }
  void TearDown() override
  {
    if (_part)
      _part->Release();
    if (_manager)
      _manager->Release();
  }

  VyrIQelMeshManager* _manager = nullptr;
  VyrIQelMeshPart* _part = nullptr;
};
}  // namespace

TEST_F(RequestSequence, ResultIsTheFirstFailureThatMatters)
{
  struct Case
  {
    const char* name;
    HRESULT build, global, close;
    HRESULT expected;
    const char* calls;
  };
  const Case cases[] = {
      {"all well", S_OK, S_OK, S_OK, S_OK, "B11GCR"},
      {"nothing to do is kept", S_OK, S_FALSE, S_OK, S_FALSE, "B11GCR"},
      {"a failed mesh is still closed", S_OK, E_ABORT, E_FAIL, E_ABORT, "B11GCR"},
      {"only the closing failed", S_OK, S_OK, E_OUTOFMEMORY, E_OUTOFMEMORY, "B11GCR"},
      {"no support, no mesh", E_INVALIDARG, S_OK, S_OK, E_INVALIDARG, "B11R"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    auto* mesher = new ScriptedMesher();
    mesher->build = c.build;
    mesher->global = c.global;
    mesher->close = c.close;
    EXPECT_EQ(mesher->Mesh(_part), c.expected);
    EXPECT_EQ(mesher->calls, c.calls);
    EXPECT_EQ(mesher->IsInitialized(), 0);
    mesher->Release();
  }
}

// A frame of no kind answers the host's questions as the host's mesher base and adaptor do, has
// nothing of its own to load, mesh or report (what each kind of mesher fills in), and accepts what
// needs no work.
TEST_F(RequestSequence, AFrameOfNoKindLeavesToTheKindsWhatTheyFillIn)
{
  auto* frame = new VyrQelGenericMesher();
  unsigned char flag = 7;
  VyrQelListOfPath* paths = nullptr;
  VyrQelListOfTopologicalObject objects;
  VyrQelStListOfPartitions partitions;
  VyrUnicodeString text;
  int first = 0, second = 0;
  struct Case
  {
    const char* operation;
    std::function<HRESULT()> call;
    HRESULT expected;
  };
  const Case cases[] = {
      {"IsConnecting", [&] { return frame->IsConnecting(_part, nullptr); }, S_FALSE},
      {"IsConnecting without part", [&] { return frame->IsConnecting(nullptr, nullptr); }, E_INVALIDARG},
      {"BeforeUpdating", [&] { return frame->BeforeUpdating(_part); }, S_OK},
      {"AfterUpdating", [&] { return frame->AfterUpdating(_part); }, S_OK},
      {"GetParentMeshParts", [&] { return frame->GetParentMeshParts(_part, paths); }, S_FALSE},
      {"OnMeshPartRemove", [&] { return frame->OnMeshPartRemove(_part); }, S_OK},
      {"IsMeshingShapes", [&] { return frame->IsMeshingShapes(_part, flag); }, S_OK},
      {"IsMeshingBodies without part", [&] { return frame->IsMeshingBodies(nullptr, flag); }, E_INVALIDARG},
      {"GetMeshedBodies without part", [&] { return frame->GetMeshedBodies(nullptr, paths); }, E_INVALIDARG},
      {"Check without part", [&] { return frame->Check(nullptr); }, E_INVALIDARG},
      {"LoadInitTopology", [&] { return frame->LoadInitTopology(); }, E_NOTIMPL},
      {"LoadStreamedTopology", [&] { return frame->LoadStreamedTopology(); }, E_NOTIMPL},
      {"UpdateDefaultMesh", [&] { return frame->UpdateDefaultMesh(); }, E_NOTIMPL},
      {"OnEdit", [&] { return frame->OnEdit(); }, S_OK},
      {"GlobalMesh", [&] { return frame->GlobalMesh(); }, E_NOTIMPL},
      {"LocalMesh", [&] { return frame->LocalMesh(objects); }, E_NOTIMPL},
      {"GlobalUnMesh", [&] { return frame->GlobalUnMesh(); }, E_NOTIMPL},
      {"LocalUnMesh", [&] { return frame->LocalUnMesh(objects, 0); }, E_NOTIMPL},
      {"UpdateParameters", [&] { return frame->UpdateParameters(); }, S_OK},
      {"UpdateMeshability", [&] { return frame->UpdateMeshability(1); }, E_NOTIMPL},
      {"RewireMeshSpecsStudio", [&] { return frame->RewireMeshSpecsStudio(); }, E_NOTIMPL},
      {"VerifySurfMeshConsistency", [&] { return frame->VerifySurfMeshConsistency(partitions, 0, flag, text); }, S_OK},
      {"GetMeshReport", [&] { return frame->GetMeshReport(text, first, second); }, E_NOTIMPL},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.call(), c.expected) << c.operation;
  EXPECT_EQ(frame->IsMeshingShapes(_part, flag), S_OK);
  EXPECT_EQ(flag, 1);  // the host base meshes the shapes of a part
  EXPECT_EQ(paths, nullptr);
  EXPECT_EQ(frame->GetImplementation(), nullptr);
  EXPECT_TRUE(frame->GetWorkshopString() == VyrString());
  EXPECT_EQ(frame->GetContextDimension(), 12);
  EXPECT_EQ(frame->RemoveMeshGuides(), 0);
  frame->Release();
}

TEST_F(RequestSequence, ANullPartRunsNothing)
{
  auto* mesher = new ScriptedMesher();
  EXPECT_EQ(mesher->Mesh(nullptr), E_FAIL);
  EXPECT_EQ(mesher->calls, "");
  mesher->Release();
}

// Closing without a part does nothing; without studio and topology the part hears that its
// edition closes with an incomplete mesh, and the frame's own close is not run.
TEST_F(RequestSequence, AClosedRequestWithoutStudioLeavesThePartIncomplete)
{
  auto* mesher = new ScriptedMesher();
  EXPECT_EQ(mesher->OnClose(1), S_OK);
  VyrIQelMeshPartPrivate* part = nullptr;
  ASSERT_EQ(_part->QueryInterface(IID_VyrIQelMeshPartPrivate, reinterpret_cast<void**>(&part)), S_OK);
  ASSERT_EQ(part->Close(1, 0, 0, 0), S_OK);  // a part that held a complete mesh
  ASSERT_TRUE(_part->IsUpToDate());
  ASSERT_EQ(part->OpenEdition(1), S_OK);
  EXPECT_EQ(part->GetEdition(), VyrIQelMeshPartPrivate::Edition::Open);
  ASSERT_EQ(mesher->Init(_part), S_OK);
  EXPECT_EQ(mesher->OnClose(1), S_OK);
  EXPECT_EQ(part->GetEdition(), VyrIQelMeshPartPrivate::Edition::Closed);
  EXPECT_FALSE(_part->IsUpToDate());
  EXPECT_EQ(mesher->calls, "");

  // Whether the frame remeshes by itself, or always, is only kept for its caller.
  EXPECT_EQ(mesher->SetAutoRemesh(1), S_OK);
  EXPECT_EQ(mesher->SetForceRemesh(1), S_OK);
  EXPECT_EQ(mesher->GetAutoRemesh(), 1);
  EXPECT_EQ(mesher->GetForceRemesh(), 1);
  part->Release();
  mesher->Release();
}

// The remesh flags come from the surface mesher's settings when there are any: a key that was never
// set keeps its preset (automatic remeshing on, forced remeshing off), a value that is no number
// changes nothing.
TEST_F(RequestSequence, RemeshFlagsComeFromTheSettingsWithTheirPresets)
{
  VyrSysPreferenceRepository* settings = VyrSysPreferenceRepository::Create("VyrQelSurfaceMesherParams");
  ASSERT_NE(settings, nullptr);
  struct Case
  {
    const char* autoRemesh;  // null: not written
    const char* forceRemesh;
    unsigned char expectedAuto;
    unsigned char expectedForce;
  };
  const Case cases[] = {
      {nullptr, nullptr, 1, 0}, {"0", "1", 0, 1}, {"1", "0", 1, 0}, {"on", "yes", 0, 0}, {"0", "0", 0, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.autoRemesh ? c.autoRemesh : "-") + " " + (c.forceRemesh ? c.forceRemesh : "-"));
    if (c.autoRemesh)
      settings->WritePreference("AutoRemeshOption", c.autoRemesh);
    if (c.forceRemesh)
      settings->WritePreference("ForceRemeshOption", c.forceRemesh);
    auto* mesher = new ScriptedMesher();
    EXPECT_EQ(mesher->GetAutoRemesh(), c.expectedAuto);
    EXPECT_EQ(mesher->GetForceRemesh(), c.expectedForce);
    mesher->Release();
  }
}

// Invalidating a part drops the stored stream of its topology only, and marks the part out of date.
TEST_F(RequestSequence, InvalidatingDropsTheTopologyStreamOnly)
{
  auto* mesher = new ScriptedMesher();
  EXPECT_EQ(mesher->Invalidate(nullptr), E_FAIL);
  EXPECT_EQ(mesher->Invalidate(_part), E_FAIL);  // no topology component

  auto* topology = new VyrObject("TestTopology");
  auto* mesh = new VyrObject("TestMesh");
  ASSERT_EQ(_part->SetComponent("Topology", topology), S_OK);
  ASSERT_EQ(_part->SetComponent("Mesh", mesh), S_OK);
  const unsigned char bytes[] = {1, 2, 3};
  for (const char* component : {"Topology", "Mesh"})
  {
    VyrIQelStreamAccess* writer = VyrQelStreamServices::GetStreamForFeature(_part, component, 1);
    ASSERT_NE(writer, nullptr) << component;
    ASSERT_EQ(writer->SetBuffer(sizeof bytes, bytes), S_OK);
    writer->Release();
  }
  _part->SetUpToDate(true);
  EXPECT_EQ(mesher->Invalidate(_part), S_OK);
  EXPECT_EQ(VyrQelStreamServices::GetStreamForFeature(_part, "Topology", 0), nullptr);
  VyrIQelStreamAccess* kept = VyrQelStreamServices::GetStreamForFeature(_part, "Mesh", 0);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->GetSize(), sizeof bytes);
  kept->Release();
  EXPECT_FALSE(_part->IsUpToDate());
  // Nothing left to drop: the part is still told.
  _part->SetUpToDate(true);
  EXPECT_EQ(mesher->Invalidate(_part), S_OK);
  EXPECT_FALSE(_part->IsUpToDate());
  mesh->Release();
  topology->Release();
  mesher->Release();
}

// Writing the studio answers the first failure of its calls, else what the write answered.
TEST_F(RequestSequence, WritingTheStudioAnswersTheWriteUnlessACallFails)
{
  auto* mesher = new ScriptedMesher();
  ASSERT_EQ(mesher->Init(_part), S_OK);
  auto* host = new VyrObject("VyrQelTopologyMesher");
  VyrIQelStudio* studio = nullptr;
  ASSERT_EQ(host->QueryInterface(IID_VyrIQelStudio, reinterpret_cast<void**>(&studio)), S_OK);
  mesher->UseStudio(studio);
  auto* mesh = new VyrObject("TestStreamedMesh");
  ASSERT_EQ(_part->SetComponent("Mesh", mesh), S_OK);

  const struct
  {
    HRESULT written;
    HRESULT reset;
    HRESULT expected;
  } cases[] = {
      {S_OK, S_OK, S_OK},
      {S_FALSE, S_OK, S_FALSE},
      {S_OK, S_FALSE, S_OK},
      {S_OK, E_UNEXPECTED, E_UNEXPECTED},
      {E_OUTOFMEMORY, E_UNEXPECTED, E_OUTOFMEMORY},
  };
  for (const auto& c : cases)
  {
    gWritten = c.written;
    gReset = c.reset;
    VyrQelStreamStatus status = VyrQelStreamNone;
    EXPECT_EQ(mesher->StreamStudio(status), c.expected) << c.written << " " << c.reset;
    EXPECT_EQ(status, VyrQelStreamUsable);
  }
  gWritten = gReset = S_OK;
  mesh->Release();
  studio->Release();
  host->Release();
  mesher->Release();
}

TEST_F(RequestSequence, StepsRefuseWhatIsMissing)
{
  auto* mesher = new ScriptedMesher();
  EXPECT_EQ(mesher->Initialize(), E_FAIL);
  EXPECT_EQ(mesher->LoadSupport(), E_UNEXPECTED);
  EXPECT_EQ(mesher->InternalCheck(nullptr, 0), E_INVALIDARG);
  EXPECT_EQ(mesher->InitializeStudio(), E_INVALIDARG);
  EXPECT_EQ(mesher->SetTesselationParameters(0), E_FAIL);
  EXPECT_EQ(mesher->GetTopology(), nullptr);
  VyrBaseUnknown* feature = nullptr;
  EXPECT_EQ(mesher->GetFeature("Topology", feature), E_FAIL);

  // The generic frame meshes surfaces.
  EXPECT_EQ(mesher->GetDimension(), 2);
  EXPECT_EQ(mesher->GetContextDimension(), 12);
  EXPECT_EQ(mesher->Init(_part), S_OK);
  EXPECT_EQ(mesher->GetSupport(), _part->GetSupport(1));
  mesher->Release();
}

TEST_F(RequestSequence, TheSupportDefinitionListsTheCleanedFacesOfThePart)
{
  // A plate of four faces; the host cleaned one face and one edge of it.
  VyrBody_var body = VyrBodyBuilder::RectangleGrid(40.0, 20.0, 2, 2);
  ASSERT_EQ(body->GetNumberOfCells(2), 4);
  auto* support = new VyrQelPath();
  support->SetBody(body.Get());
  ASSERT_EQ(_part->SetSupport(support), S_OK);
  VyrCell* face = body->GetCell(2, 3);
  auto* cleanedFace = new VyrQelPath();
  cleanedFace->SetBody(body.Get());
  cleanedFace->SetCells({face});
  auto* cleanedEdge = new VyrQelPath();
  cleanedEdge->SetBody(body.Get());
  cleanedEdge->SetCells({body->GetCell(1, 1)});
  void* found = nullptr;
  ASSERT_EQ(_part->QueryInterface(IID_VyrIQelMeshPartPrivate, &found), S_OK);
  auto* privatePart = static_cast<VyrIQelMeshPartPrivate*>(found);
  ASSERT_EQ(privatePart->AddLink("Topology", "CleanedGeometry", cleanedFace), S_OK);
  ASSERT_EQ(privatePart->AddLink("Topology", "CleanedGeometry", cleanedEdge), S_OK);
  privatePart->Release();

  auto* mesher = new ScriptedMesher();
  ASSERT_EQ(mesher->Init(_part), S_OK);
  struct Case
  {
    const char* name;
    int mode;  // -1: no "CleaningMode" on the part
    int expectedMode;
  };
  // Only faces are cleaned; without a mode the listed faces are kept with every other cell.
  for (const Case& c : {Case{"left out", 1, 1}, Case{"kept alone", 2, 2}, Case{"no mode", -1, 0}})
  {
    SCOPED_TRACE(c.name);
    if (c.mode >= 0)
      _part->SetParameter("Topology", "CleaningMode", c.mode);
    else
      _part->RemoveParameter("Topology", "CleaningMode");
    VyrQelSupportDefinition* definition = mesher->GetSupportDefinition();
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->GetMode(), c.expectedMode);
    if (c.expectedMode != 0)
    {
      ASSERT_EQ(definition->GetCells()->Size(), 1);
      EXPECT_EQ((*definition->GetCells())[1], face);
    }
    EXPECT_EQ(definition->GetBody(), body.Get());
    definition->Release();
  }
  mesher->Release();
  cleanedFace->Release();
  cleanedEdge->Release();
  support->Release();
}

// A list of supports is checked path by path: the first failure stops it, a null entry is refused,
// and otherwise the last path's answer stands.
TEST_F(RequestSequence, AListOfSupportsAnswersItsFirstFailureOrItsLastPath)
{
  VyrBody_var body = VyrBodyBuilder::Rectangle(10.0, 5.0);
  auto* resolved = new VyrQelPath();
  resolved->SetBody(body.Get());
  auto* unloaded = new VyrQelPath();  // designates nothing yet
  struct Case
  {
    const char* name;
    std::vector<VyrQelPath*> paths;
    unsigned char load;
    HRESULT expected;
    const char* error;
  };
  const Case cases[] = {
      {"none", {}, 1, S_OK, ""},
      {"one resolved", {resolved}, 1, S_OK, ""},
      {"an unloaded one last, not loading", {resolved, unloaded}, 0, S_FALSE, ""},
      {"an unloaded one first, not loading", {unloaded, resolved}, 0, S_OK, ""},
      {"an unloaded one, loading", {unloaded, resolved}, 1, E_FAIL, "ERR_0015"},
      {"a null entry", {resolved, nullptr}, 1, E_FAIL, ""},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    _part->RemoveErrors();
    VyrQelListOfPath paths;
    for (VyrQelPath* path : c.paths)
      paths.Append(path);
    EXPECT_EQ(VyrQelSupportServices::Check(paths, _part, c.load), c.expected);
    const int errors = _part->GetNumberOfErrors();
    EXPECT_EQ(errors > 0 ? _part->GetError(errors - 1)->GetKey() : std::string(), c.error);
  }
  unloaded->Release();
  resolved->Release();
}

namespace
{
// Under "VyrQelNOMeshResilience" (read once a process, so in a process of its own): the plate of
// 100 x 50 at size 10 in quadrangles, meshed by a first request that builds its topology and a second
// that replays it. 0 when both give the perfect grid of 50 squares on the same 66 nodes, the second
// by the replay.
int MeshByTheOlderSequence()
{
  ::setenv("VyrQelNOMeshResilience", "1", 1);
  VyrTestHostPart part(VyrTestBodies::Plate(), "surface", 10.0, VyrHostShape::Quadrangles);
  if (FAILED(part.Mesh()))
    return 1;
  const std::vector<VyrTestHostPart::Point> built = part.Nodes();
  if (part.Elements() != 50 || built.size() != 66)
    return 2;
  for (const VyrTestHostPart::Point& p : built)
    if (std::fabs(p[0] - 10.0 * std::round(p[0] / 10.0)) > 1e-6 || std::fabs(p[1] - 10.0 * std::round(p[1] / 10.0)) > 1e-6)
      return 3;
  bool replayed = false;
  if (FAILED(part.Mesh(replayed)) || !replayed)
    return 4;
  return part.Elements() == 50 && part.Nodes() == built ? 0 : 5;
}
}  // namespace

TEST(RequestSequenceDeathTest, TheOlderSequenceBuildsAndReplaysAPlateAsTheRequestsDo)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(MeshByTheOlderSequence()), testing::ExitedWithCode(0), "");
}

// The plate of 100 x 50 at size 10 in quadrangles: a stored topology whose tessellation stamp is not
// the support's is not replayed but rebuilt, to the same mesh, and the stamp is recorded again.
TEST(RequestSequenceReplay, AStoredTopologyMadeOnAnotherTessellationIsRebuilt)
{
  VyrTestHostPart part(VyrTestBodies::Plate(), "surface", 10.0, VyrHostShape::Quadrangles);
  ASSERT_TRUE(SUCCEEDED(part.Mesh()));
  const std::vector<VyrTestHostPart::Point> built = part.Nodes();
  ASSERT_EQ(built.size(), 66u);
  int stamp = 0;
  ASSERT_TRUE(SUCCEEDED(part.Part()->GetParameter("Topology", "SagStamp", stamp)));
  bool replayed = false;
  ASSERT_TRUE(SUCCEEDED(part.Mesh(replayed)));
  EXPECT_TRUE(replayed);

  ASSERT_TRUE(SUCCEEDED(part.Part()->SetParameter("Topology", "SagStamp", stamp + 1)));
  ASSERT_TRUE(SUCCEEDED(part.Mesh(replayed)));
  EXPECT_FALSE(replayed);
  EXPECT_EQ(part.Elements(), 50);
  EXPECT_EQ(part.Nodes(), built);
  int recorded = 0;
  ASSERT_TRUE(SUCCEEDED(part.Part()->GetParameter("Topology", "SagStamp", recorded)));
  EXPECT_EQ(recorded, stamp);
  ASSERT_TRUE(SUCCEEDED(part.Mesh(replayed)));
  EXPECT_TRUE(replayed);
}

namespace
{
// Under "VyrQelVertexUVDumpFile" (read once a process, so in a process of its own): the plate of
// 100 x 50 at size 10 in quadrangles. The file that the request's close writes holds the count of
// the support parameters, then a line for each node: the identifiers of the cell it lies on and its
// parameters there. The 36 inner nodes lie on the face, on 8 by 3 squares of 10 in its parameters
// (arc length); the 26 others on the four edges and the 4 on the vertices. 0 when the file says so.
int DumpTheVertexParameters()
{
  const std::string file = testing::TempDir() + "vertex-uv.txt";
  std::remove(file.c_str());
  ::setenv("VyrQelVertexUVDumpFile", file.c_str(), 1);
  VyrTestHostPart part(VyrTestBodies::Plate(), "surface", 10.0, VyrHostShape::Quadrangles);
  if (FAILED(part.Mesh()) || part.Nodes().size() != 66)
    return 1;
  std::ifstream in(file);
  int count = 0;
  if (!(in >> count) || count != 66)
    return 2;
  struct Cell
  {
    int entries = 0;
    double uMin = 1e300, uMax = -1e300, vMin = 1e300, vMax = -1e300;
  };
  std::map<int, Cell> cells;
  for (int i = 0; i < count; ++i)
  {
    int tag = 0;
    int persistent = 0;
    double u = 0.0;
    double v = 0.0;
    if (!(in >> tag >> persistent >> u >> v) || persistent != tag)
      return 3;
    Cell& cell = cells[tag];
    ++cell.entries;
    cell.uMin = std::min(cell.uMin, u);
    cell.uMax = std::max(cell.uMax, u);
    cell.vMin = std::min(cell.vMin, v);
    cell.vMax = std::max(cell.vMax, v);
  }
  std::string rest;
  if (in >> rest)
    return 4;  // nothing after the entries but the empty line
  std::remove(file.c_str());
  std::multiset<int> entries;
  const Cell* face = nullptr;
  for (const auto& [tag, cell] : cells)
  {
    entries.insert(cell.entries);
    if (cell.entries == 36)
      face = &cell;
  }
  if (entries != std::multiset<int>{1, 1, 1, 1, 4, 4, 9, 9, 36} || !face)
    return 5;
  const double du = face->uMax - face->uMin;
  const double dv = face->vMax - face->vMin;
  // The plate's face runs its first parameter along x.
  return std::fabs(du - 80.0) < 1e-6 && std::fabs(dv - 30.0) < 1e-6 ? 0 : 6;
}
}  // namespace

TEST(RequestSequenceDeathTest, TheVertexParametersAreDumpedWhenAFileIsNamed)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(DumpTheVertexParameters()), testing::ExitedWithCode(0), "");
}
