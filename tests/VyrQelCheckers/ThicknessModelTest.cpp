// The thickness model of shell meshes (one layer of solids per shell part, mapped back to the shells),
// the interference checker's thickness mesh built on it, and the pairs of parts that share nodes.
#include "VyrIPolySurface.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelRepManagerServices.h"
#include "VyrMapOfIntToInt.h"
#include "VyrMathTransformation.h"
#include "VyrMathVector.h"
#include "VyrMetaClass.h"
#include "VyrObject.h"
#include "VyrPolyBody.h"
#include "VyrPolyMeshImpl.h"
#include "VyrPolyVertexLayer.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelElement.h"
#include "VyrQelElementServices.h"
#include "VyrQelFEEntities.h"
#include "VyrQelFEEntityType.h"
#include "VyrQelInterferenceChecker.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelListOfPath.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshElementIter.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelMeshPartNodeIter.h"
#include "VyrQelNode.h"
#include "VyrQelPath.h"
#include "VyrQelSharedNodesManager.h"
#include "VyrQelThicknessModelManager.h"
#include "VyrTestMeshParts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace
{
using Point = std::array<double, 3>;

// Sheets of quadrangles in mesh parts of one manager.
struct Sheets : VyrTestMeshParts
{
  VyrIQelMeshPart* AddPart(const char* name, const char* kind = "2D")
  {
    AddDomain(name, kind);
    return parts.back();
  }

  // An n x m sheet of unit-spaced quadrangles at origin + i u + j v; its nodes in row order.
  std::vector<VyrQelNode*> AddSheet(VyrIQelMeshPart* part, Point origin, Point u, Point v, int n, int m)
  {
    return VyrTestMeshParts::AddSheet(part, origin, u, v, n, m).nodes;
  }

  VyrQelElement* Quad(VyrIQelMeshPart* part, std::array<VyrQelNode*, 4> corners)
  {
    VyrQelElement* element = nullptr;
    Mesh()->CreateElement(DomainOf(part), VyrQelConnectivityServices::GetConnectivity("QD4"), 4, corners.data(),
                          element);
    return element;
  }
};

// The z range of an element's nodes.
std::array<double, 2> ZRange(const VyrQelElement* element)
{
  std::array<double, 2> range{std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest()};
  for (int k = 0; k < element->GetNumberOfNodes(); ++k)
  {
    const double z = element->GetNode(k)->GetCoordinates()[2];
    range[0] = std::min(range[0], z);
    range[1] = std::max(range[1], z);
  }
  return range;
}

// The centre of an element's nodes in x and y.
std::array<double, 2> Centre(const VyrQelElement* element)
{
  std::array<double, 2> centre{0.0, 0.0};
  for (int k = 0; k < element->GetNumberOfNodes(); ++k)
    for (int c = 0; c < 2; ++c)
      centre[static_cast<std::size_t>(c)] += element->GetNode(k)->GetCoordinates()[c] / element->GetNumberOfNodes();
  return centre;
}

// Two sheets of one mesh, `lower` at z = 0 and `upper` at z = 5, of the given sizes in quadrangles,
// and the thickness model initialised on that mesh with the result kept in `initialised`.
struct Layers
{
  Layers(std::array<int, 2> lowerSize, std::array<int, 2> upperSize)
  {
    lower = sheets.AddPart("lower");
    upper = sheets.AddPart("upper");
    sheets.AddSheet(lower, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, lowerSize[0], lowerSize[1]);
    sheets.AddSheet(upper, {0, 0, 5}, {1, 0, 0}, {0, 1, 0}, upperSize[0], upperSize[1]);
    VyrIQelMesh* meshes[1] = {sheets.Mesh()};
    VyrMathTransformation* placements[1] = {nullptr};
    initialised = model.Initialize(1, meshes, placements);
  }

  Sheets sheets;
  VyrIQelMeshPart* lower = nullptr;
  VyrIQelMeshPart* upper = nullptr;
  VyrQelThicknessModelManager model;
  HRESULT initialised = E_FAIL;
};

// A body on an empty surface, enough for the shared-node records.
struct Body
{
  Body()
  {
    surface = new VyrIPolySurface(std::make_unique<VyrPolyMeshImpl>(), std::make_unique<VyrPolyVertexLayer>(3),
                                  nullptr, nullptr);
    body = VyrPolyBody::NewNative(false);
  }
  ~Body()
  {
    surface->Release();
    body->Release();
  }
  Body(const Body&) = delete;
  Body& operator=(const Body&) = delete;
  VyrIPolySurface* surface = nullptr;
  VyrPolyBody* body = nullptr;
};
}  // namespace

TEST(ThicknessModel, TwoShellPartsOfOneMeshMakeOneSolidMeshOfTheirThickness)
{
  Layers layers({3, 2}, {2, 2});
  ASSERT_EQ(layers.initialised, S_OK);
  VyrIQelMeshPart* lower = layers.lower;
  VyrIQelMeshPart* upper = layers.upper;
  VyrQelThicknessModelManager& model = layers.model;
  ASSERT_EQ(model.AddMeshPart(lower, 2.0, 1.0, nullptr, 1), S_OK);
  ASSERT_EQ(model.AddMeshPart(upper, 2.0, 1.0, nullptr, 1), S_OK);

  int count = 0;
  VyrIQelMesh** solids = nullptr;
  VyrMathTransformation** copies = nullptr;
  ASSERT_EQ(model.GetMeshes(count, solids, copies), S_OK);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(copies[0], nullptr);
  VyrIQelMesh* solidMesh = solids[0];
  delete[] solids;
  delete[] copies;

  for (VyrIQelMeshPart* shell : {lower, upper})
  {
    VyrIQelMeshPart* solid = model.Get3DMeshPart(shell);
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->GetMesh(), solidMesh);
    const std::vector<VyrQelElement*> shells = VyrTestElementsOf(shell);
    const std::vector<VyrQelElement*> layer = VyrTestElementsOf(solid);
    ASSERT_EQ(layer.size(), shells.size());
    for (VyrQelElement* element : layer)
    {
      // Each solid stands on its own shell, as thick as asked.
      VyrQelElement* found[1] = {nullptr};
      VyrQelElement** behind = found;
      ASSERT_EQ(model.GetShellElements(element, behind), 1);
      ASSERT_EQ(behind[0]->GetMeshPart(), shell);
      const std::array<double, 2> z = ZRange(element);
      EXPECT_NEAR(z[1] - z[0], 2.0, 1e-9);
      EXPECT_NEAR(Centre(element)[0], Centre(behind[0])[0], 1e-9);
      EXPECT_NEAR(Centre(element)[1], Centre(behind[0])[1], 1e-9);
    }
    solid->Release();
  }
  solidMesh->Release();

  // A shell element is not a solid of the model; an element of no model mesh has no mapping.
  VyrQelElement* found[1] = {nullptr};
  VyrQelElement** behind = found;
  EXPECT_EQ(model.GetShellElements(VyrTestElementsOf(lower).front(), behind), 0);
  EXPECT_EQ(model.GetShellElements(nullptr, behind), 0);
}

// With a reference part the solids stand on the reference's shells, and their shell elements are the
// part's own, paired with the reference's by their order; a reference with other elements than the
// part leaves the solids mapped to the reference's shells.
TEST(ThicknessModel, AReferencePartShapesTheSolidsAndLendsThemThePartsShells)
{
  for (const bool alike : {true, false})
  {
    SCOPED_TRACE(alike ? "a reference alike" : "a reference of more elements");
    Sheets sheets;
    VyrIQelMeshPart* part = sheets.AddPart("part");
    VyrIQelMeshPart* reference = sheets.AddPart("reference");
    sheets.AddSheet(part, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 3, 2);
    sheets.AddSheet(reference, {0, 0, 10}, {1, 0, 0}, {0, 1, 0}, alike ? 3 : 4, 2);
    VyrIQelMesh* meshes[1] = {sheets.Mesh()};
    VyrMathTransformation* placements[1] = {nullptr};
    VyrQelThicknessModelManager model;
    ASSERT_EQ(model.Initialize(1, meshes, placements), S_OK);
    ASSERT_EQ(model.AddMeshPart(part, 2.0, 1.0, reference, 1), S_OK);

    VyrIQelMeshPart* solid = model.Get3DMeshPart(part);
    ASSERT_NE(solid, nullptr);
    const std::vector<VyrQelElement*> own = VyrTestElementsOf(part);
    const std::vector<VyrQelElement*> lent = VyrTestElementsOf(reference);
    const std::vector<VyrQelElement*> layer = VyrTestElementsOf(solid);
    ASSERT_EQ(layer.size(), lent.size());
    for (VyrQelElement* element : layer)
    {
      // Each solid is centred on the reference's shell.
      const std::array<double, 2> z = ZRange(element);
      EXPECT_NEAR(z[1] - z[0], 2.0, 1e-9);
      EXPECT_NEAR((z[0] + z[1]) / 2.0, 10.0, 1e-9);
      VyrQelElement* found[1] = {nullptr};
      VyrQelElement** behind = found;
      ASSERT_EQ(model.GetShellElements(element, behind), 1);
      if (!alike)
      {
        EXPECT_EQ(behind[0]->GetMeshPart(), reference);
        continue;
      }
      // The part's element in the place of the reference's one the solid stands on.
      EXPECT_EQ(behind[0]->GetMeshPart(), part);
      const auto position = std::find(own.begin(), own.end(), behind[0]) - own.begin();
      ASSERT_LT(position, static_cast<std::ptrdiff_t>(lent.size()));
      EXPECT_NEAR(Centre(element)[0], Centre(lent[static_cast<std::size_t>(position)])[0], 1e-9);
      EXPECT_NEAR(Centre(element)[1], Centre(lent[static_cast<std::size_t>(position)])[1], 1e-9);
    }
    solid->Release();
  }
}

TEST(ThicknessModel, PartsThatCannotBeModelledAreRefusedOrPassedOver)
{
  Sheets sheets;
  VyrIQelMeshPart* shell = sheets.AddPart("shell");
  sheets.AddSheet(shell, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2, 1);
  VyrIQelMeshPart* empty = sheets.AddPart("empty");
  VyrIQelMeshPart* solid = sheets.AddPart("solid", "3D");
  sheets.AddSheet(solid, {0, 0, 3}, {1, 0, 0}, {0, 1, 0}, 1, 1);
  VyrIQelMeshPart* beams = sheets.AddPart("beams", "Connection");
  {
    VyrQelNode* ends[2] = {nullptr, nullptr};
    const double a[3] = {0, 0, 9};
    const double b[3] = {1, 0, 9};
    sheets.Mesh()->CreateNode(beams, a, ends[0]);
    sheets.Mesh()->CreateNode(beams, b, ends[1]);
    VyrQelElement* bar = nullptr;
    sheets.Mesh()->CreateElement(sheets.DomainOf(beams), VyrQelConnectivityServices::GetConnectivity("BAR2"), 2, ends,
                                 bar);
  }
  Sheets other;
  VyrIQelMeshPart* foreign = other.AddPart("foreign");
  other.AddSheet(foreign, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 1);

  VyrQelThicknessModelManager model;
  EXPECT_EQ(model.AddMeshPart(shell, 1.0, 1.0, nullptr, 1), E_FAIL);  // not initialised
  VyrIQelMesh* meshes[1] = {sheets.Mesh()};
  VyrMathTransformation* placements[1] = {nullptr};
  EXPECT_EQ(model.Initialize(0, meshes, placements), E_INVALIDARG);
  ASSERT_EQ(model.Initialize(1, meshes, placements), S_OK);
  EXPECT_EQ(model.AddMeshPart(nullptr, 1.0, 1.0, nullptr, 1), E_INVALIDARG);
  EXPECT_EQ(model.AddMeshPart(empty, 1.0, 1.0, nullptr, 1), S_FALSE);
  EXPECT_EQ(model.AddMeshPart(solid, 1.0, 1.0, nullptr, 1), S_FALSE);
  EXPECT_EQ(model.AddMeshPart(beams, 1.0, 1.0, nullptr, 1), S_OK);
  EXPECT_EQ(model.Get3DMeshPart(beams), nullptr);
  EXPECT_EQ(model.Get3DMesh(sheets.Mesh()), nullptr);  // nothing was modelled yet
  EXPECT_EQ(model.AddMeshPart(foreign, 1.0, 1.0, nullptr, 1), E_FAIL);

  // Without the mapping the part is made but its solids answer for no shell.
  ASSERT_EQ(model.AddMeshPart(shell, 1.0, 1.0, nullptr, 0), S_OK);
  VyrIQelMeshPart* inflated = model.Get3DMeshPart(shell);
  ASSERT_NE(inflated, nullptr);
  int value = 0;
  EXPECT_EQ(inflated->GetParameter("Mesh", "NbLayers", value), S_OK);
  EXPECT_EQ(value, 1);
  for (VyrQelElement* element : VyrTestElementsOf(inflated))
  {
    VyrQelElement* found[1] = {nullptr};
    VyrQelElement** behind = found;
    EXPECT_EQ(model.GetShellElements(element, behind), -1);
  }
  inflated->Release();
}

TEST(ThicknessModel, ManyPartsKeepEachSolidOnItsOwnShell)
{
  // Every insertion that grows the tables must leave the earlier solids' answers as they were.
  Sheets sheets;
  std::vector<VyrIQelMeshPart*> shells;
  for (int k = 0; k < 6; ++k)
  {
    shells.push_back(sheets.AddPart("shell"));
    sheets.AddSheet(shells.back(), {0, 0, 10.0 * k}, {1, 0, 0}, {0, 1, 0}, 4 + k, 3);
  }
  VyrIQelMesh* meshes[1] = {sheets.Mesh()};
  VyrMathTransformation* placements[1] = {nullptr};
  VyrQelThicknessModelManager model;
  ASSERT_EQ(model.Initialize(1, meshes, placements), S_OK);
  for (VyrIQelMeshPart* shell : shells)
    ASSERT_EQ(model.AddMeshPart(shell, 1.0, 1.0, nullptr, 1), S_OK);
  for (VyrIQelMeshPart* shell : shells)
  {
    VyrIQelMeshPart* solid = model.Get3DMeshPart(shell);
    ASSERT_NE(solid, nullptr);
    for (VyrQelElement* element : VyrTestElementsOf(solid))
    {
      VyrQelElement* found[1] = {nullptr};
      VyrQelElement** behind = found;
      ASSERT_EQ(model.GetShellElements(element, behind), 1);
      EXPECT_EQ(behind[0]->GetMeshPart(), shell);
      EXPECT_EQ(behind, found);
    }
    solid->Release();
  }
}

TEST(ThicknessModel, TheInterferenceCheckerAppendsTheSolidMeshesOfItsShells)
{
  Sheets sheets;
  VyrIQelMeshPart* plate = sheets.AddPart("plate");
  sheets.AddSheet(plate, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 3, 3);
  // The host keeps this one out of the thickness model: it is checked, but gets no solid.
  VyrIQelMeshPart* apart = sheets.AddPart("apart");
  sheets.AddSheet(apart, {0, 0, 10}, {1, 0, 0}, {0, 1, 0}, 2, 2);
  apart->SetNotInThicknessModel(1);
  VyrIQelMeshManager* managers[1] = {sheets.manager};

  for (const bool thickness : {false, true})
  {
    SCOPED_TRACE(thickness);
    VyrQelInterferenceChecker checker(1, managers, nullptr);
    checker.SetVerboseMode(0);
    checker.SetThicknessCheck(thickness ? 1 : 0);
    checker.SetThicknessValue(1.5);
    ASSERT_EQ(checker.Initialize(0, nullptr), 0);
    int count = 0;
    VyrIQelMesh** meshes = nullptr;
    VyrMathTransformation** placements = nullptr;
    ASSERT_EQ(checker.GetMeshes(count, meshes, placements), S_OK);
    ASSERT_EQ(count, thickness ? 2 : 1);
    EXPECT_EQ(meshes[0], sheets.Mesh());
    VyrIQelMesh* solidMesh = count > 1 ? meshes[1] : nullptr;  // the checker keeps its own reference
    for (int i = 0; i < count; ++i)
    {
      meshes[i]->Release();
      delete placements[i];
    }
    delete[] meshes;
    delete[] placements;

    // The sheets' mesh has the model's solid mesh beside it, only when a thickness is checked; the
    // answer carries a reference for the caller.
    VyrIQelMesh* beside = checker.Get3DMesh(sheets.Mesh());
    EXPECT_EQ(beside, solidMesh);
    if (beside)
      beside->Release();
    EXPECT_EQ(checker.Get3DMesh(nullptr), nullptr);
    EXPECT_EQ(checker.Get3DMeshPart(apart), nullptr);
    VyrIQelMeshPart* solid = checker.Get3DMeshPart(plate);
    ASSERT_EQ(solid != nullptr, thickness);
    if (!solid)
      continue;
    // The new penetration road inflates in its own checker: this model's part is made with its
    // thickness but not meshed, and receives the penetrating solids later.
    EXPECT_EQ(solid->GetMesh(), solidMesh);
    double value = 0.0;
    EXPECT_EQ(solid->GetParameter("Mesh", "ThicknessValue", value), S_OK);
    EXPECT_EQ(value, 1.5);
    EXPECT_TRUE(VyrTestElementsOf(solid).empty());
    EXPECT_EQ(checker.GetNumberOfElements(), static_cast<int>(VyrTestElementsOf(plate).size() + VyrTestElementsOf(apart).size()));
    solid->Release();
  }
}

namespace
{
// In a process of its own (the checker reads its switches once a process): with the penetration
// checker switched off, the thickness mesh is meshed with its map, so every solid answers for its
// shell and takes the shell's state.
[[noreturn]] void CheckOnTheMappedThicknessMesh()
{
  setenv("VyrQelNewPenetrationCheckOFF", "1", 1);
  auto fail = [](const char* why) {
    std::fprintf(stderr, "%s\n", why);
    std::exit(1);
  };
  Sheets sheets;
  VyrIQelMeshPart* lower = sheets.AddPart("lower");
  VyrIQelMeshPart* upper = sheets.AddPart("upper");
  sheets.AddSheet(lower, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 3, 2);
  sheets.AddSheet(upper, {0, 0, 5}, {1, 0, 0}, {0, 1, 0}, 3, 2);
  VyrIQelMeshManager* managers[1] = {sheets.manager};
  VyrQelInterferenceChecker checker(1, managers, nullptr);
  checker.SetVerboseMode(0);
  checker.SetThicknessCheck(1);
  checker.SetThicknessValue(2.0);
  if (checker.GetNewPenetrationCheck() != 0)
    fail("the switch did not turn the penetration checker off");
  if (checker.Initialize(0, nullptr) != 0)
    fail("the checker did not start");
  VyrQelElement* marked = VyrTestElementsOf(lower).front();
  VyrQelElementServices::SetInterference(marked, 2);
  VyrIQelMeshPart* solid = checker.Get3DMeshPart(lower);
  if (!solid || VyrTestElementsOf(solid).size() != VyrTestElementsOf(lower).size())
    fail("the shell part has no solid layer of its elements");
  int taken = 0;
  for (VyrQelElement* element : VyrTestElementsOf(solid))
    taken += VyrQelElementServices::GetInterference(element) == 2 ? 1 : 0;
  solid->Release();
  if (taken != 1)
    fail("the solids do not take their shells' states");
  std::exit(0);
}
}  // namespace

TEST(ThicknessModel, WithoutThePenetrationCheckerTheSolidsAreMappedToTheirShells)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(CheckOnTheMappedThicknessMesh(), testing::ExitedWithCode(0), "");
}

namespace
{
// Likewise in a process of its own: one sheet checked at two placements far apart, with its
// thickness. Each instance is no nearer the other than 100, so no shell penetrates.
[[noreturn]] void CheckOneShellMeshAtTwoPlacements()
{
  setenv("VyrQelNewPenetrationCheckOFF", "1", 1);
  int penetrations = -1;
  {
    Sheets sheets;
    sheets.AddSheet(sheets.AddPart("plate"), {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 3, 2);
    VyrQelListOfPath placements;
    auto* still = new VyrQelPath();
    auto* raised = new VyrQelPath();
    raised->SetTransformation(VyrMathTransformation(VyrMathVector(0, 0, 100)));
    placements.Append(still);
    placements.Append(raised);
    still->Release();
    raised->Release();
    VyrIQelMeshManager* managers[2] = {sheets.manager, sheets.manager};
    VyrQelInterferenceChecker checker(2, managers, &placements);
    checker.SetVerboseMode(0);
    checker.SetThicknessCheck(1);
    checker.SetThicknessValue(2.0);
    if (checker.Initialize(0, nullptr) == 0 && checker.Check() == S_OK)
      penetrations = checker.GetNbPenetrationElements() + checker.GetNbIntersectionElements();
  }
  std::exit(penetrations == 0 ? 0 : 1);
}
}  // namespace

TEST(ThicknessModel, AShellMeshAtTwoPlacementsIsThickenedOnce)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(CheckOneShellMeshAtTwoPlacements(), testing::ExitedWithCode(0), "");
}

// The inflation stands every solid on one shell; a solid on several is made by hand in the checker's
// thickness model.
struct VyrTestThicknessAccess
{
  static VyrQelThicknessModelManager* ModelOf(VyrQelInterferenceChecker& checker)
  {
    return checker._thicknessModel.get();
  }
  // The placements once the checker is emptied, as its destructor and a new initialisation find them.
  static std::vector<VyrMathTransformation*> PlacementsWhenEmptied(VyrQelInterferenceChecker& checker)
  {
    checker.Empty();
    return checker._placements;
  }
  static bool AddShell(VyrQelThicknessModelManager& model, VyrQelElement* solid, VyrQelElement* shell)
  {
    void* record = nullptr;
    if (!model._records || model._records->Lookup(solid->GetMesh(), record) < 0 || !record)
      return false;
    static_cast<VyrQelThicknessMeshRecord*>(record)->shells[solid].push_back(shell);
    return true;
  }
  static HRESULT RecordPairs(VyrQelThicknessModelManager& model, VyrIQelMesh* solidMesh,
                             VyrIQelMeshPart* part, VyrIQelMeshPart* solid,
                             const VyrQelListOfFEEntities& sets)
  {
    return model.RecordPairs(solidMesh, 1, part, solid, sets);
  }
};

namespace
{
// In a process of its own, on the checker's own triangles: two sheets 1 apart with a thickness of
// about 2, so that every solid of one crosses the other's and every shell penetrates; a lone sheet
// far above, whose shell one solid of the upper sheet stands on as well as on its own.
[[noreturn]] void CheckASolidOnTwoShells()
{
  setenv("VyrQelNewPenetrationCheckOFF", "1", 1);
  auto fail = [](const char* why) {
    std::fprintf(stderr, "%s\n", why);
    std::exit(1);
  };
  Sheets sheets;
  VyrIQelMeshPart* lower = sheets.AddPart("lower");
  VyrIQelMeshPart* upper = sheets.AddPart("upper");
  VyrIQelMeshPart* apart = sheets.AddPart("apart");
  sheets.AddSheet(lower, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 3, 2);
  sheets.AddSheet(upper, {0.5, 0.5, 1}, {1, 0, 0}, {0, 1, 0}, 3, 2);
  sheets.AddSheet(apart, {0, 0, 50}, {1, 0, 0}, {0, 1, 0}, 1, 1);
  VyrIQelMeshManager* managers[1] = {sheets.manager};
  VyrQelInterferenceChecker checker(1, managers, nullptr);
  checker.SetVerboseMode(0);
  checker.SetDistance(0.0);
  checker.SetThicknessCheck(1);
  checker.SetThicknessValue(2.0);
  if (checker.Initialize(0, nullptr) != 0)
    fail("the checker did not start");
  VyrQelThicknessModelManager* model = VyrTestThicknessAccess::ModelOf(checker);
  VyrIQelMeshPart* solids = checker.Get3DMeshPart(upper);
  if (!model || !solids || VyrTestElementsOf(solids).empty())
    fail("the upper sheet has no solid layer");
  VyrQelElement* solid = VyrTestElementsOf(solids).front();
  solids->Release();
  VyrQelElement* lone = VyrTestElementsOf(apart).front();
  VyrQelElement* own = nullptr;
  VyrQelElement** behind = &own;
  if (model->GetShellElements(solid, behind) != 1 || !own ||
      !VyrTestThicknessAccess::AddShell(*model, solid, lone))
    fail("the solid could not be stood on a second shell");
  behind = &own;
  if (model->GetShellElements(solid, behind) != 2 || behind[0] != own || behind[1] != lone)
    fail("the model does not give the solid's two shells");

  if (checker.Check() != S_OK)
    fail("the check failed");
  if (VyrQelElementServices::GetInterference(own) != 2 || VyrQelElementServices::GetInterference(lone) != 2)
    fail("a shell of the solid on two shells is not marked penetrating");
  const std::size_t sheetShells = VyrTestElementsOf(lower).size() + VyrTestElementsOf(upper).size();
  for (VyrIQelMeshPart* part : {lower, upper})
    for (VyrQelElement* element : VyrTestElementsOf(part))
      if (VyrQelElementServices::GetInterference(element) != 2)
        fail("a shell of the overlapping sheets is not marked penetrating");
  if (checker.GetNbPenetrationElements() != static_cast<int>(sheetShells) + 1 ||
      checker.GetNbIntersectionElements() != 0 || checker.GetNbInterferenceElements() != 0)
    fail("the counts are not those of the shells marked");
  std::exit(0);
}
}  // namespace

// A placed manager gives its thickness solids copies of its placement. Emptying the checker frees
// those copies and keeps the manager's own: no slot may be left holding a freed copy, which the
// destructor would free a second time.
TEST(ThicknessModel, EmptyingAPlacedCheckerLeavesNoFreedPlacementOfItsSolids)
{
  Sheets sheets;
  sheets.AddSheet(sheets.AddPart("plate"), {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 3, 2);
  VyrQelListOfPath placements;
  auto* moved = new VyrQelPath();
  moved->SetTransformation(VyrMathTransformation(VyrMathVector(0.0, 0.0, 7.0)));
  placements.Append(moved);
  moved->Release();
  VyrIQelMeshManager* managers[1] = {sheets.manager};
  VyrQelInterferenceChecker checker(1, managers, &placements);
  checker.SetVerboseMode(0);
  checker.SetThicknessCheck(1);
  checker.SetThicknessValue(1.0);
  ASSERT_EQ(checker.Initialize(0, nullptr), 0);
  ASSERT_NE(VyrTestThicknessAccess::ModelOf(checker), nullptr);
  const std::vector<VyrMathTransformation*> kept = VyrTestThicknessAccess::PlacementsWhenEmptied(checker);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_NE(kept[0], nullptr);
  EXPECT_EQ(kept[1], nullptr);
}

TEST(ThicknessModel, ASolidOnSeveralShellsMarksThemAllPenetrating)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(CheckASolidOnTwoShells(), testing::ExitedWithCode(0), "");
}

namespace
{
// In a process of its own, on the checker's own triangles: a plate of thickness 2 (its solids fill
// -1 <= z <= 1) and two plain bricks above it. The first brick dips into the plate's solids and stands
// for itself as a penetrating side; the second lies 0.05 beside the first and 0.05 above the solids,
// within a clearance of 0.1: it interferes with the brick, and a thickness side that only comes near is
// no penetration.
[[noreturn]] void CheckBricksOverAThickPlate()
{
  setenv("VyrQelNewPenetrationCheckOFF", "1", 1);
  auto fail = [](const char* why) {
    std::fprintf(stderr, "%s\n", why);
    std::exit(1);
  };
  Sheets sheets;
  VyrIQelMeshPart* plate = sheets.AddPart("plate");
  VyrIQelMeshPart* bricks = sheets.AddPart("bricks", "3D");
  sheets.AddSheet(plate, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 3, 2);
  auto brick = [&](Point low) {
    const int corners[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    VyrQelNode* nodes[8];
    for (int c = 0; c < 8; ++c)
    {
      const double xyz[3] = {low[0] + corners[c][0], low[1] + corners[c][1], low[2] + corners[c][2]};
      sheets.Mesh()->CreateNode(bricks, xyz, nodes[c]);
    }
    VyrQelElement* element = nullptr;
    sheets.Mesh()->CreateElement(sheets.DomainOf(bricks), VyrQelConnectivityServices::GetConnectivity("HE8"), 8,
                                 nodes, element);
    return element;
  };
  VyrQelElement* dipping = brick({0.5, 0.5, 0.5});
  VyrQelElement* beside = brick({1.55, 0.5, 1.05});
  VyrIQelMeshManager* managers[1] = {sheets.manager};
  VyrQelInterferenceChecker checker(1, managers, nullptr);
  checker.SetVerboseMode(0);
  checker.SetDistance(0.1);
  checker.SetThicknessCheck(1);
  checker.SetThicknessValue(2.0);
  if (checker.Initialize(0, nullptr) != 0 || checker.Check() != S_OK)
    fail("the check did not run");
  if (VyrQelElementServices::GetInterference(dipping) != 2)
    fail("the brick in the plate's solids is not marked penetrating");
  if (VyrQelElementServices::GetInterference(beside) != 1)
    fail("the brick beside it does not interfere");
  // The plate's quadrangles under the dipping brick (the four with x < 2) penetrate; the others,
  // whose solids only come near the second brick, stay sound.
  int penetrating = 0;
  for (VyrQelElement* shell : VyrTestElementsOf(plate))
  {
    const int expected = Centre(shell)[0] < 2.0 ? 2 : 0;
    if (VyrQelElementServices::GetInterference(shell) != expected)
      fail("a shell of the plate has the wrong state");
    penetrating += expected == 2 ? 1 : 0;
  }
  if (checker.GetNbPenetrationElements() != penetrating + 1 || checker.GetNbInterferenceElements() != 1 ||
      checker.GetNbIntersectionElements() != 0)
    fail("the counts are not those of the elements marked");
  std::exit(0);
}
}  // namespace

TEST(ThicknessModel, APlainSolidInAThicknessSolidPenetratesAndOneNearItDoesNot)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(CheckBricksOverAThickPlate(), testing::ExitedWithCode(0), "");
}

namespace
{
// In a process of its own, on the checker's own triangles: a part folded onto itself (two sheets 1
// apart, thickness 2) has thickness solids that meet, but the solids of one part are not tested
// against each other unless the part holds an imported mesh.
[[noreturn]] void CheckAFoldedPart(bool imported)
{
  setenv("VyrQelNewPenetrationCheckOFF", "1", 1);
  Sheets sheets;
  // The host's import mesher feature: the memory form of the import mesher type.
  if (imported)
    VyrMetaClass::LateType("VyrQelZKTImportMesher_Memory", "VyrQelZKTImportMesher");
  VyrObject* mesher = imported ? new VyrObject("VyrQelZKTImportMesher_Memory") : nullptr;
  VyrIQelMeshPart* folded = nullptr;
  sheets.manager->CreateMeshPart("folded", "2D", mesher, folded);
  VyrQelMeshDomain* domain = nullptr;
  sheets.Mesh()->CreateDomain(folded, domain);
  sheets.parts.push_back(folded);
  sheets.domains.push_back(domain);
  sheets.AddSheet(folded, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 3, 2);
  sheets.AddSheet(folded, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 3, 2);
  int penetrating = -1;
  {
    VyrIQelMeshManager* managers[1] = {sheets.manager};
    VyrQelInterferenceChecker checker(1, managers, nullptr);
    checker.SetVerboseMode(0);
    checker.SetThicknessCheck(1);
    checker.SetThicknessValue(2.0);
    if (checker.Initialize(0, nullptr) == 0 && checker.Check() == S_OK)
    {
      penetrating = 0;
      for (VyrQelElement* shell : VyrTestElementsOf(folded))
        penetrating += VyrQelElementServices::GetInterference(shell) == 2 ? 1 : 0;
      if (checker.GetNbPenetrationElements() != penetrating || checker.GetNbIntersectionElements() != 0)
        penetrating = -2;
    }
  }
  if (mesher)
    mesher->Release();
  std::exit(penetrating == (imported ? 12 : 0) ? 0 : 1);
}
}  // namespace

TEST(ThicknessModel, TheThicknessSolidsOfOnePartMeetOnlyInAnImportedMesh)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(CheckAFoldedPart(false), testing::ExitedWithCode(0), "") << "meshed part";
  EXPECT_EXIT(CheckAFoldedPart(true), testing::ExitedWithCode(0), "") << "imported mesh";
}

// The inflation never pairs a solid with nothing; a list that does is refused whole: the record of the
// mesh's earlier part keeps the pairs it had, and a mesh without a record is given none.
TEST(ThicknessModel, PairsNamingNoElementLeaveTheRecordAsItWas)
{
  Layers layers({2, 1}, {1, 1});
  ASSERT_EQ(layers.initialised, S_OK);
  VyrIQelMeshPart* lower = layers.lower;
  VyrIQelMeshPart* upper = layers.upper;
  VyrQelThicknessModelManager& model = layers.model;
  ASSERT_EQ(model.AddMeshPart(lower, 2.0, 1.0, nullptr, 1), S_OK);
  VyrIQelMeshPart* solids = model.Get3DMeshPart(lower);
  ASSERT_NE(solids, nullptr);
  const std::vector<VyrQelElement*> layer = VyrTestElementsOf(solids);
  ASSERT_EQ(layer.size(), 2U);
  VyrQelElement* found[1] = {nullptr};
  VyrQelElement** behind = found;
  ASSERT_EQ(model.GetShellElements(layer[0], behind), 1);
  VyrQelElement* own = found[0];

  auto* set = new VyrQelFEEntities(nullptr, VyrQelFEEntityType::Elements);
  VyrQelElement* pairs[4] = {layer[0], VyrTestElementsOf(upper).front(), layer[1], nullptr};
  set->AddElements(4, pairs);
  VyrQelListOfFEEntities sets;
  sets.Append(set);
  set->Release();
  EXPECT_EQ(VyrTestThicknessAccess::RecordPairs(model, solids->GetMesh(), upper, solids, sets), E_FAIL);

  behind = found;
  EXPECT_EQ(model.GetShellElements(layer[0], behind), 1);
  EXPECT_EQ(found[0], own);
  EXPECT_EQ(model.Get3DMeshPart(upper), nullptr);

  VyrQelElement* shell = VyrTestElementsOf(upper).front();
  EXPECT_EQ(VyrTestThicknessAccess::RecordPairs(model, upper->GetMesh(), upper, solids, sets), E_FAIL);
  behind = found;
  EXPECT_EQ(model.GetShellElements(shell, behind), 0);
  solids->Release();
}

TEST(SharedNodes, PartsUsingOneNodeObjectMakeOneGroupPerPair)
{
  Sheets sheets;
  VyrIQelMeshPart* a = sheets.AddPart("a");
  VyrIQelMeshPart* b = sheets.AddPart("b");
  VyrIQelMeshPart* c = sheets.AddPart("c");
  const std::vector<VyrQelNode*> row = sheets.AddSheet(a, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2, 1);
  // b stands on a's top row (nodes 3, 4, 5 of a); c uses a's last node only.
  std::vector<VyrQelNode*> top;
  for (int i = 0; i <= 2; ++i)
  {
    const double xyz[3] = {static_cast<double>(i), 2.0, 0.0};
    VyrQelNode* node = nullptr;
    sheets.Mesh()->CreateNode(b, xyz, node);
    top.push_back(node);
  }
  sheets.Quad(b, {row[3], row[4], top[1], top[0]});
  sheets.Quad(b, {row[4], row[5], top[2], top[1]});
  VyrQelNode* own[3] = {nullptr, nullptr, nullptr};
  for (int k = 0; k < 3; ++k)
  {
    const double xyz[3] = {3.0 + k, 1.0 + (k == 1), 0.0};
    sheets.Mesh()->CreateNode(c, xyz, own[k]);
  }
  sheets.Quad(c, {row[5], own[0], own[1], own[2]});
  sheets.Quad(c, {top[2], own[0], own[1], own[2]});

  VyrQelListOfMeshPart parts;
  for (VyrIQelMeshPart* part : {a, b, c})
    parts.Append(part);
  VyrQelSharedNodesManager shared;
  EXPECT_EQ(shared.ComputeSharedNodes(nullptr), E_INVALIDARG);
  ASSERT_EQ(shared.ComputeSharedNodes(&parts), S_OK);
  // a with b (its top row), a with c (its last node), b with c (b's last node).
  ASSERT_EQ(shared.GetNumberOfGroups(), 3);

  Body bodyA, bodyB, bodyC;
  VyrMapOfIntToInt vertices;  // node position to vertex: position + 10, position 5 missing
  for (int p = 0; p < 5; ++p)
    vertices.Insert(p, p + 10);
  VyrMapOfIntToInt other;
  other.Insert(3, 99);
  ASSERT_EQ(shared.AddPolyData(a, 1, bodyA.body, bodyA.surface, &vertices), S_OK);
  ASSERT_EQ(shared.AddPolyData(a, 1, bodyA.body, bodyA.surface, &other), S_OK);  // the first map stays
  EXPECT_EQ(shared.AddPolyData(b, -1, bodyB.body, bodyB.surface, nullptr), E_INVALIDARG);
  ASSERT_EQ(shared.AddPolyData(b, 2, bodyB.body, bodyB.surface, nullptr), S_OK);

  std::vector<int> keys1, keys2;
  std::vector<VyrPolyBody*> bodies1, bodies2;
  std::vector<VyrIPolySurface*> surfaces1, surfaces2;
  VyrRawCollint vertices1, vertices2;
  ASSERT_EQ(shared.GetPolyData(0, keys1, bodies1, surfaces1, vertices1, keys2, bodies2, surfaces2, vertices2), S_OK);
  EXPECT_EQ(keys1, (std::vector<int>{1, 1}));
  EXPECT_EQ(bodies1, (std::vector<VyrPolyBody*>{bodyA.body, bodyA.body}));
  EXPECT_EQ(keys2, (std::vector<int>{2}));
  // a's top row at its positions 3, 4, 5 through a's map (5 is not in it); in b's node order, which
  // meets the nodes its elements take from a before its own, the row comes first.
  EXPECT_EQ(std::vector<int>(vertices1.begin(), vertices1.end()), (std::vector<int>{13, 14}));
  EXPECT_EQ(std::vector<int>(vertices2.begin(), vertices2.end()), (std::vector<int>{0, 1, 2}));

  // c has no body: its groups cannot answer.
  EXPECT_EQ(shared.GetPolyData(1, keys1, bodies1, surfaces1, vertices1, keys2, bodies2, surfaces2, vertices2), E_FAIL);
  EXPECT_EQ(shared.GetPolyData(3, keys1, bodies1, surfaces1, vertices1, keys2, bodies2, surfaces2, vertices2),
            E_INVALIDARG);
}

// A node flagged as not shared in a common row is left out of the group; its neighbours keep
// their positions on both sides.
TEST(SharedNodes, AFlaggedNodeOfACommonRowIsLeftOut)
{
  Sheets sheets;
  VyrIQelMeshPart* a = sheets.AddPart("a");
  VyrIQelMeshPart* b = sheets.AddPart("b");
  const std::vector<VyrQelNode*> row = sheets.AddSheet(a, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2, 1);
  // b stands on a's top row (positions 3, 4, 5 of a), whose middle node is flagged.
  std::vector<VyrQelNode*> top;
  for (int i = 0; i <= 2; ++i)
  {
    const double xyz[3] = {static_cast<double>(i), 2.0, 0.0};
    VyrQelNode* node = nullptr;
    sheets.Mesh()->CreateNode(b, xyz, node);
    top.push_back(node);
  }
  sheets.Quad(b, {row[3], row[4], top[1], top[0]});
  sheets.Quad(b, {row[4], row[5], top[2], top[1]});
  row[4]->Set(VyrQelNodeFlag::NotShared);

  VyrQelListOfMeshPart parts;
  for (VyrIQelMeshPart* part : {a, b})
    parts.Append(part);
  VyrQelSharedNodesManager shared;
  ASSERT_EQ(shared.ComputeSharedNodes(&parts), S_OK);
  ASSERT_EQ(shared.GetNumberOfGroups(), 1);

  Body bodyA, bodyB;
  ASSERT_EQ(shared.AddPolyData(a, 1, bodyA.body, bodyA.surface, nullptr), S_OK);
  ASSERT_EQ(shared.AddPolyData(b, 2, bodyB.body, bodyB.surface, nullptr), S_OK);
  std::vector<int> keys1, keys2;
  std::vector<VyrPolyBody*> bodies1, bodies2;
  std::vector<VyrIPolySurface*> surfaces1, surfaces2;
  VyrRawCollint vertices1, vertices2;
  ASSERT_EQ(shared.GetPolyData(0, keys1, bodies1, surfaces1, vertices1, keys2, bodies2, surfaces2, vertices2),
            S_OK);
  EXPECT_EQ(keys1, (std::vector<int>{1}));
  EXPECT_EQ(keys2, (std::vector<int>{2}));
  // Without vertex maps the node positions themselves: a's 3 and 5, and b's first and third.
  EXPECT_EQ(std::vector<int>(vertices1.begin(), vertices1.end()), (std::vector<int>{3, 5}));
  EXPECT_EQ(std::vector<int>(vertices2.begin(), vertices2.end()), (std::vector<int>{0, 2}));
  row[4]->Clear(VyrQelNodeFlag::NotShared);
}

TEST(SharedNodes, SharedNodesComeInTagOrderOnBothSides)
{
  Sheets sheets;
  VyrIQelMeshPart* a = sheets.AddPart("a");
  VyrIQelMeshPart* b = sheets.AddPart("b");
  // Nodes made where others were freed: their addresses need not follow their tags.
  constexpr int kRow = 8;
  for (int round = 0; round < 2; ++round)
  {
    std::vector<VyrQelNode*> fillers;
    for (int i = 0; i < kRow; ++i)
    {
      const double xyz[3] = {static_cast<double>(i), -5.0, 0.0};
      VyrQelNode* node = nullptr;
      sheets.Mesh()->CreateNode(a, xyz, node);
      fillers.push_back(node);
    }
    for (VyrQelNode* node : fillers)
      ASSERT_EQ(sheets.Mesh()->DeleteNode(node), S_OK);
  }
  std::vector<VyrQelNode*> row;
  std::vector<VyrQelNode*> top;
  for (int i = 0; i < kRow; ++i)
  {
    const double low[3] = {static_cast<double>(i), 0.0, 0.0};
    VyrQelNode* node = nullptr;
    sheets.Mesh()->CreateNode(a, low, node);
    row.push_back(node);
  }
  for (int i = 0; i < kRow; ++i)
  {
    const double high[3] = {static_cast<double>(i), 1.0, 0.0};
    VyrQelNode* node = nullptr;
    sheets.Mesh()->CreateNode(b, high, node);
    top.push_back(node);
  }
  for (int i = 0; i + 1 < kRow; ++i)
    sheets.Quad(b, {row[static_cast<std::size_t>(i)], row[static_cast<std::size_t>(i) + 1],
                    top[static_cast<std::size_t>(i) + 1], top[static_cast<std::size_t>(i)]});

  VyrQelListOfMeshPart parts;
  parts.Append(a);
  parts.Append(b);
  VyrQelSharedNodesManager shared;
  ASSERT_EQ(shared.ComputeSharedNodes(&parts), S_OK);
  ASSERT_EQ(shared.GetNumberOfGroups(), 1);
  Body bodyA, bodyB;
  ASSERT_EQ(shared.AddPolyData(a, 1, bodyA.body, bodyA.surface, nullptr), S_OK);
  ASSERT_EQ(shared.AddPolyData(b, 2, bodyB.body, bodyB.surface, nullptr), S_OK);
  std::vector<int> keys1, keys2;
  std::vector<VyrPolyBody*> bodies1, bodies2;
  std::vector<VyrIPolySurface*> surfaces1, surfaces2;
  VyrRawCollint positions1, positions2;
  ASSERT_EQ(shared.GetPolyData(0, keys1, bodies1, surfaces1, positions1, keys2, bodies2, surfaces2, positions2),
            S_OK);
  // The row is the whole of a and the first nodes b meets, in the order the nodes were made.
  std::vector<int> expected(kRow);
  for (int i = 0; i < kRow; ++i)
    expected[static_cast<std::size_t>(i)] = i;
  EXPECT_EQ(std::vector<int>(positions1.begin(), positions1.end()), expected);
  EXPECT_EQ(std::vector<int>(positions2.begin(), positions2.end()), expected);
}

TEST(SharedNodes, ThreePartsOnOneNodeMakeThreeGroups)
{
  Sheets sheets;
  VyrIQelMeshPart* a = sheets.AddPart("a");
  VyrIQelMeshPart* b = sheets.AddPart("b");
  VyrIQelMeshPart* c = sheets.AddPart("c");
  // The node is a's, and only b's and c's elements use it.
  VyrQelNode* apex = nullptr;
  const double origin[3] = {0.0, 0.0, 0.0};
  sheets.Mesh()->CreateNode(a, origin, apex);
  for (VyrIQelMeshPart* part : {b, c})
  {
    const double side = part == b ? 1.0 : -1.0;
    std::array<VyrQelNode*, 4> corners = {apex, nullptr, nullptr, nullptr};
    for (int k = 1; k < 4; ++k)
    {
      const double xyz[3] = {side * (k == 1 || k == 2), side * (k >= 2), 0.0};
      sheets.Mesh()->CreateNode(part, xyz, corners[static_cast<std::size_t>(k)]);
    }
    sheets.Quad(part, corners);
  }
  VyrQelListOfMeshPart parts;
  for (VyrIQelMeshPart* part : {a, b, c})
    parts.Append(part);
  VyrQelSharedNodesManager shared;
  ASSERT_EQ(shared.ComputeSharedNodes(&parts), S_OK);
  ASSERT_EQ(shared.GetNumberOfGroups(), 3);
  Body bodies[3];
  VyrIQelMeshPart* each[3] = {a, b, c};
  for (int k = 0; k < 3; ++k)
    ASSERT_EQ(shared.AddPolyData(each[k], k + 1, bodies[k].body, bodies[k].surface, nullptr), S_OK);
  // Groups a-b, a-c, then b-c: the node at the head of each part's node order.
  const std::vector<std::vector<int>> keys = {{1, 2}, {1, 3}, {2, 3}};
  for (int g = 0; g < 3; ++g)
  {
    std::vector<int> keys1, keys2;
    std::vector<VyrPolyBody*> bodies1, bodies2;
    std::vector<VyrIPolySurface*> surfaces1, surfaces2;
    VyrRawCollint positions1, positions2;
    ASSERT_EQ(shared.GetPolyData(g, keys1, bodies1, surfaces1, positions1, keys2, bodies2, surfaces2, positions2),
              S_OK);
    EXPECT_EQ((std::vector<int>{keys1.at(0), keys2.at(0)}), keys[static_cast<std::size_t>(g)]) << g;
    EXPECT_EQ(std::vector<int>(positions1.begin(), positions1.end()), (std::vector<int>{0})) << g;
    EXPECT_EQ(std::vector<int>(positions2.begin(), positions2.end()), (std::vector<int>{0})) << g;
  }
}

TEST(ThicknessModel, AShellWithAnotherRepresentationManagerKeepsIt)
{
  Sheets sheets;
  VyrIQelMeshPart* shell = sheets.AddPart("shell");
  sheets.AddSheet(shell, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2, 1);
  VyrIQelMeshPart* display = sheets.AddPart("display");
  ASSERT_EQ(shell->SetComponent(VyrIQelRepManagerServices::RepManagerComponent, display), S_OK);
  VyrIQelMesh* meshes[1] = {sheets.Mesh()};
  VyrMathTransformation* placements[1] = {nullptr};
  VyrQelThicknessModelManager model;
  ASSERT_EQ(model.Initialize(1, meshes, placements), S_OK);
  model.AddMeshPart(shell, 1.0, 1.0, nullptr, 1);
  EXPECT_EQ(shell->GetComponent(VyrIQelRepManagerServices::RepManagerComponent), static_cast<VyrBaseUnknown*>(display));
  shell->RemoveComponent(VyrIQelRepManagerServices::RepManagerComponent);
}

TEST(SharedNodes, NodesThatAreNotToBeSharedJoinNothing)
{
  Sheets sheets;
  VyrIQelMeshPart* a = sheets.AddPart("a");
  VyrIQelMeshPart* b = sheets.AddPart("b");
  const std::vector<VyrQelNode*> nodes = sheets.AddSheet(a, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 1);
  sheets.Quad(b, {nodes[0], nodes[1], nodes[3], nodes[2]});
  for (VyrQelNode* node : nodes)
    node->SetFlags(static_cast<std::uint16_t>(VyrQelNodeFlag::NotShared));
  VyrQelListOfMeshPart parts;
  parts.Append(a);
  parts.Append(b);
  VyrQelSharedNodesManager shared;
  ASSERT_EQ(shared.ComputeSharedNodes(&parts), S_OK);
  EXPECT_EQ(shared.GetNumberOfGroups(), 0);
  Body body;
  EXPECT_EQ(shared.AddPolyData(a, 1, body.body, body.surface, nullptr), S_OK);
  std::vector<int> keys1, keys2;
  std::vector<VyrPolyBody*> bodies1, bodies2;
  std::vector<VyrIPolySurface*> surfaces1, surfaces2;
  VyrRawCollint vertices1, vertices2;
  EXPECT_EQ(shared.GetPolyData(0, keys1, bodies1, surfaces1, vertices1, keys2, bodies2, surfaces2, vertices2), S_OK);
  EXPECT_TRUE(keys1.empty());
}
