// Building supports from the small test bodies: areas, stitching, boxes, genus; and the errors of a
// support that cannot be built.
#include "GeometryFixtures.h"
#include "VyrMathBox.h"
#include "VyrQelGrid.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveByFaceNodesData.h"
#include "VyrQelTessTriangle.h"
#include "VyrSupportValidator.h"
#include "VyrTestBodies.h"
#include "VyrTestDevLog.h"
#include "VyrTestPrinted.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace GeometryFixtures;

namespace
{
constexpr double kSag = 0.05;

// Euler characteristic V - E + F of the stitched support, edges counted by node numbers.
int Euler(VyrQelTessSupport& support)
{
  std::set<std::pair<int, int>> edges;
  std::set<int> nodes;
  int triangles = 0;
  int count = 0;
  VyrQelTessFace** faces = support.GetAllFaces(count);
  for (int f = 0; f < count; ++f)
  {
    if (!faces[f])
      continue;
    for (int t = 0; t < faces[f]->GetNumberOfTriangles(); ++t)
    {
      const VyrQelTessTriangle& triangle = faces[f]->GetTriangles()[t];
      ++triangles;
      for (int i = 0; i < 3; ++i)
      {
        const int a = triangle.nodes[i]->number;
        const int b = triangle.nodes[(i + 1) % 3]->number;
        nodes.insert(a);
        edges.insert({std::min(a, b), std::max(a, b)});
      }
    }
  }
  return static_cast<int>(nodes.size()) - static_cast<int>(edges.size()) + triangles;
}

// The support of the box (which the caller keeps) tessellated at the sag with triangles no longer
// than 4, its faces moved out by `offset`; its curves are not updated.
void TessellateBox(VyrQelTessSupport& support, VyrBody_var& body, double offset)
{
  VyrQelPath* path = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(body.operator->(), path), S_OK);
  auto* definition = new VyrQelSupportDefinition(path, 0, nullptr);
  path->Release();
  ASSERT_EQ(support.SetSupport(definition), S_OK);
  definition->Release();
  ASSERT_EQ(support.SetParameters(offset, kSag, 10 * kSag, 0, 4.0, 3.14159265358979323846 / 4.0), S_OK);
}
}  // namespace

TEST(TessSupportBuild, AreasOfTheSmallBodies)
{
  for (const VyrTestBodies::Named& named : VyrTestBodies::SmallBodies())
  {
    if (named.area <= 0.0)
      continue;
    SCOPED_TRACE(named.name);
    BuiltSupport built = Build(named.build(), kSag);
    ASSERT_EQ(built.built, S_OK);
    EXPECT_EQ(built.support->GetBuildState(), VyrQelTessBuildState::Finished);
    // Chords lie inside a curved surface: the tessellated area falls short by at most a few sags.
    EXPECT_NEAR(Area(*built.support), named.area, 0.01 * named.area);
    EXPECT_GT(built.support->GetNbTriangles(), 0);
    ExpectSupportSound(*built.support);
  }
}

TEST(TessSupportBuild, ClosedBodiesAreStitchedWatertight)
{
  for (auto [name, body] : {std::pair{"box", VyrTestBodies::Box()}, std::pair{"sphere", VyrTestBodies::Sphere()}})
  {
    SCOPED_TRACE(name);
    BuiltSupport built = Build(body, kSag);
    ASSERT_EQ(built.built, S_OK);
    EXPECT_EQ(built.support->GetBoundarySize(), 0);
    EXPECT_EQ(Euler(*built.support), 2);
    unsigned char exact = 0;
    EXPECT_EQ(built.support->GetBodyGenus(exact), 0);
    EXPECT_EQ(exact, 1);
    int count = 0;
    VyrQelTessFace** faces = built.support->GetAllFaces(count);
    EXPECT_EQ(built.support->GetGenus(count, faces), 0);
    ExpectSupportSound(*built.support);
  }
}

TEST(TessSupportBuild, BoxesAndGenusOfThePlateTubeSphereAndBox)
{
  struct Case
  {
    const char* name;
    VyrBody_var body;
    double box[6];  // xmin, xmax, ymin, ymax, zmin, zmax of the body
  };
  const Case cases[] = {
    {"plate", VyrTestBodies::Plate(), {0, 100, 0, 50, 0, 0}},
    {"tube", VyrTestBodies::Tube(), {-10, 10, -10, 10, 0, 40}},
    {"sphere", VyrTestBodies::Sphere(), {-10, 10, -10, 10, -10, 10}},
    {"box", VyrTestBodies::Box(), {0, 10, 0, 20, 0, 30}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    BuiltSupport built = Build(c.body, kSag);
    ASSERT_EQ(built.built, S_OK);
    // The nodes lie on the body: their box is the body's, short of it by no more than the sag.
    const VyrMathBox box = built.support->Get3DBoundingBox(0);
    double limits[6];
    box.GetLimits(limits[0], limits[1], limits[2], limits[3], limits[4], limits[5]);
    for (int k = 0; k < 6; ++k)
      EXPECT_NEAR(limits[k], c.box[k], kSag);
    // Plate and tube are open (one and two boundary loops), sphere and box closed: all of genus 0.
    int count = 0;
    VyrQelTessFace** faces = built.support->GetAllFaces(count);
    EXPECT_EQ(built.support->GetGenus(count, faces), 0);
    unsigned char exact = 0;
    EXPECT_EQ(built.support->GetBodyGenus(exact), 0);
  }
}

TEST(TessSupportBuild, GenusOfHandMadeFaceSets)
{
  VyrQelTessSupport support;
  constexpr double kPi = 3.14159265358979323846;
  // A torus of 6 × 4 quads, each cut in two: V - E + F = 0 and no boundary, genus 1.
  const int around = 6;
  const int across = 4;
  std::vector<VyrMathVector> points;
  std::vector<std::array<int, 3>> triangles;
  for (int i = 0; i < around; ++i)
    for (int j = 0; j < across; ++j)
    {
      const double theta = 2.0 * kPi * i / around;
      const double phi = 2.0 * kPi * j / across;
      points.emplace_back((10 + 3 * std::cos(phi)) * std::cos(theta), (10 + 3 * std::cos(phi)) * std::sin(theta),
                          3 * std::sin(phi));
      const int a = i * across + j;
      const int b = ((i + 1) % around) * across + j;
      const int c = ((i + 1) % around) * across + (j + 1) % across;
      const int d = i * across + (j + 1) % across;
      triangles.push_back({a, b, c});
      triangles.push_back({a, c, d});
    }
  HandFace torus = MakeFace(&support, points, triangles);
  EXPECT_EQ(torus.freeSides, 0);
  VyrQelTessFace* torusFace = torus.face.get();
  EXPECT_EQ(support.GetGenus(1, &torusFace), 1);

  // An annulus (a ring of 8 quads): two boundary loops, genus 0.
  points.clear();
  triangles.clear();
  for (int i = 0; i < 8; ++i)
  {
    const double angle = 2.0 * kPi * i / 8;
    points.emplace_back(std::cos(angle), std::sin(angle), 0.0);
    points.emplace_back(2 * std::cos(angle), 2 * std::sin(angle), 0.0);
    const int inner = 2 * i;
    const int outer = 2 * i + 1;
    const int nextInner = 2 * ((i + 1) % 8);
    const int nextOuter = nextInner + 1;
    triangles.push_back({inner, outer, nextOuter});
    triangles.push_back({inner, nextOuter, nextInner});
  }
  HandFace annulus = MakeFace(&support, points, triangles);
  VyrQelTessFace* annulusFace = annulus.face.get();
  EXPECT_EQ(support.GetGenus(1, &annulusFace), 0);

  // Nothing to measure: no faces, a face without triangles, a face that is switched off.
  HandFace bare = MakeFace(&support, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {});
  VyrQelTessFace* bareFace = bare.face.get();
  EXPECT_EQ(support.GetGenus(0, &torusFace), -1);
  EXPECT_EQ(support.GetGenus(1, nullptr), -1);
  EXPECT_EQ(support.GetGenus(1, &bareFace), -1);
  support.SetFaceActivity(torusFace, 0);
  EXPECT_EQ(support.GetGenus(1, &torusFace), -1);
}

TEST(TessSupportBuild, AnOffsetMovesTheFacesOfTheBoxOutTogether)
{
  // Every face of [0, 10] x [0, 20] x [0, 30] moves out by 1 along its normal; a node on an edge or a
  // corner moves once for all its copies, onto every moved plane: the box [-1, 11] x [-1, 21] x [-1, 31].
  VyrBody_var body = VyrTestBodies::Box();
  VyrQelTessSupport support;
  ASSERT_NO_FATAL_FAILURE(TessellateBox(support, body, 1.0));
  EXPECT_EQ(support.GetOffset(), 1.0);
  ExpectSupportSound(support);
  EXPECT_EQ(support.GetBoundarySize(), 0);
  const VyrMathBox box = support.Get3DBoundingBox(0);
  double limits[6];
  box.GetLimits(limits[0], limits[1], limits[2], limits[3], limits[4], limits[5]);
  const double expected[6] = {-1, 11, -1, 21, -1, 31};
  for (int k = 0; k < 6; ++k)
    EXPECT_NEAR(limits[k], expected[k], 1e-5);
  EXPECT_NEAR(Area(support), 2.0 * (12 * 22 + 12 * 32 + 22 * 32), 1e-2);
  // Every node lies on the moved box.
  int count = 0;
  VyrQelTessFace** faces = support.GetAllFaces(count);
  for (int f = 0; f < count; ++f)
    for (int n = 0; n < faces[f]->GetNumberOfNodes(); ++n)
    {
      const float* xyz = faces[f]->GetNodes()[n].xyz;
      bool onFace = false;
      for (int k = 0; k < 3; ++k)
        onFace = onFace || std::fabs(xyz[k] - expected[2 * k]) < 1e-5 || std::fabs(xyz[k] - expected[2 * k + 1]) < 1e-5;
      EXPECT_TRUE(onFace) << xyz[0] << " " << xyz[1] << " " << xyz[2];
    }
}

TEST(TessSupportBuild, ASuppressedFaceLeavesAHoleInTheArrayAndOpensItsNeighbours)
{
  VyrBody_var body = VyrTestBodies::Box();
  VyrQelTessSupport support;
  ASSERT_NO_FATAL_FAILURE(TessellateBox(support, body, 0.0));
  int count = 0;
  VyrQelTessFace** faces = support.GetAllFaces(count);
  ASSERT_EQ(count, 6);
  VyrQelTessFace* gone = faces[2];
  VyrFace* cadFace = gone->GetFace(false);
  // The sides of the other faces that lean on the face to go.
  int leaning = 0;
  for (int t = 0; t < gone->GetNumberOfTriangles(); ++t)
    for (const VyrQelTessTriangle* neighbour : gone->GetTriangles()[t].neighbours)
      leaning += neighbour && neighbour->face != gone ? 1 : 0;
  ASSERT_GT(leaning, 0);
  support.SetGridActive();
  ASSERT_NE(support.GetGrid(), nullptr);
  support.SuppressFace(gone);
  faces = support.GetAllFaces(count);
  EXPECT_EQ(count, 6);
  EXPECT_EQ(faces[2], nullptr);
  // The grid has let go of the face's triangles: over the whole box it holds those of the other five.
  std::set<const void*> live;
  for (int f = 0; f < count; ++f)
    if (faces[f])
      for (int t = 0; t < faces[f]->GetNumberOfTriangles(); ++t)
        live.insert(&faces[f]->GetTriangles()[t]);
  double everywhere[6] = {-1, -1, -1, 11, 21, 31};
  int found = 0;
  void** objects = nullptr;
  support.GetGrid()->GetNeighborObjects(everywhere, found, objects);
  std::set<const void*> held(objects, objects + found);
  std::free(objects);
  EXPECT_EQ(held, live);
  EXPECT_EQ(support.GetTessFace(cadFace), nullptr);
  int open = 0;
  for (int f = 0; f < count; ++f)
    if (faces[f])
      for (int t = 0; t < faces[f]->GetNumberOfTriangles(); ++t)
        for (const VyrQelTessTriangle* neighbour : faces[f]->GetTriangles()[t].neighbours)
          open += neighbour ? 0 : 1;
  EXPECT_EQ(open, leaning);
  ExpectSupportSound(support);
  // The support is still finished as usual.
  support.UpdateEdges();
  EXPECT_EQ(support.GetBuildState(), VyrQelTessBuildState::Finished);
  ExpectSupportSound(support);
}

TEST(TessSupportBuild, OpenSheetKeepsItsBoundaryAndCurves)
{
  BuiltSupport built = Build(VyrTestBodies::Plate(), kSag);
  ASSERT_EQ(built.built, S_OK);
  EXPECT_GT(built.support->GetBoundarySize(), 0);
  int curves = 0;
  VyrQelTessCurve** all = built.support->GetAllCurves(curves);
  ASSERT_EQ(curves, 4);
  double perimeter = 0.0;
  for (int c = 0; c < curves; ++c)
  {
    EXPECT_EQ(all[c]->GetKind(), VyrQelTessCurve::OnTriangles);
    perimeter += all[c]->GetLength(-1);
  }
  EXPECT_NEAR(perimeter, 300.0, 1e-3);
  ExpectSupportSound(*built.support);
}

TEST(TessSupportBuild, RefusesWhatCannotBeBuilt)
{
  VyrQelTessSupport empty;
  EXPECT_EQ(empty.SetSupport(nullptr), E_FAIL);
  EXPECT_EQ(empty.SetParameters(0.0, 0.1, 1.0, 0, 0.0, 1.0), E_FAIL);
  BuiltSupport built = Build(VyrTestBodies::Plate(), kSag);
  ASSERT_EQ(built.built, S_OK);
  // A support is built once.
  EXPECT_EQ(built.support->SetParameters(0.0, kSag, 1.0, 0, 0.0, 1.0), E_FAIL);
}

TEST(TessSupportBuild, NoBodyAndABodyWithoutFaces)
{
  // A definition without path has no body: the build is refused and the support stays defined.
  VyrQelTessSupport noBody;
  auto* definition = new VyrQelSupportDefinition(nullptr, 0, nullptr);
  ASSERT_EQ(noBody.SetSupport(definition), S_OK);
  definition->Release();
  EXPECT_EQ(noBody.SetParameters(0.0, kSag, 1.0, 0, 0.0, 1.0), E_FAIL);
  EXPECT_EQ(noBody.GetBuildState(), VyrQelTessBuildState::Defined);
  unsigned char exact = 1;
  EXPECT_EQ(noBody.GetBodyGenus(exact), 0);

  // A wire has edges and no face: its support holds only curves, and their box is the support's.
  BuiltSupport wire = Build(VyrTestBodies::Wire(), kSag);
  ASSERT_EQ(wire.built, S_OK);
  int faces = -1;
  wire.support->GetAllFaces(faces);
  EXPECT_EQ(faces, 0);
  EXPECT_EQ(wire.support->GetNbTriangles(), 0);
  int curves = 0;
  wire.support->GetAllCurves(curves);
  EXPECT_EQ(curves, 2);
  const VyrMathBox box = wire.support->Get3DBoundingBox(0);
  double limits[6];
  box.GetLimits(limits[0], limits[1], limits[2], limits[3], limits[4], limits[5]);
  const double expected[6] = {0, 70, 0, 20, 0, 0};
  for (int k = 0; k < 6; ++k)
    EXPECT_NEAR(limits[k], expected[k], kSag);
  // Nothing to locate on: no boundary triangle, no closer position, no genus, no grid.
  const double probe[3] = {10, 1, 0};
  {
    // The point found no triangle, and the boundary lookup says so in the developer log.
    const VyrTestDevLogCapture log;
    EXPECT_EQ(wire.support->GetBoundaryTriangle(probe), nullptr);
    EXPECT_EQ(log.Count("Invalid NULL ctri"), 1);
  }
  double p[3] = {10, 1, 0};
  VyrQelTessCoordinates location{0.0, 0.0, nullptr};
  EXPECT_EQ(wire.support->FindCloserPosition(p, 5.0, 1.0, 0, location), E_FAIL);
  EXPECT_EQ(location.triangle, nullptr);
  EXPECT_EQ(wire.support->GetGenus(0, nullptr), -1);
  EXPECT_EQ(wire.support->CreateGrid(), S_OK);
  EXPECT_EQ(wire.support->GetGrid(), nullptr);
}

TEST(TessSupportBuild, TheKeptBoxFollowsEveryChangeOfTheFaces)
{
  // One box support changed step by step; after each change the box of all faces is the box of the
  // nodes as they now stand, although the support kept the box asked for before the change.
  VyrBody_var body = VyrTestBodies::Box();
  VyrQelTessSupport support;
  ASSERT_NO_FATAL_FAILURE(TessellateBox(support, body, 0.0));
  int count = 0;
  VyrQelTessFace** faces = support.GetAllFaces(count);
  ASSERT_EQ(count, 6);
  VyrQelTessFace* moved = faces[0];
  VyrQelTessFace* grown = faces[1];
  VyrQelTessFace* added = nullptr;
  VyrQelTessNode* addedNode = nullptr;
  auto addNode = [](VyrQelTessFace* face, const VyrMathVector& at) {
    face->Grow(1, 0);
    VyrQelTessNode* node = face->AddNode();
    *node = VyrQelTessNode{};
    node->SetPosition(at);
    face->NoteChange();
    return node;
  };
  struct Step
  {
    const char* name;
    std::function<void()> change;
    double box[6];  // xmin, xmax, ymin, ymax, zmin, zmax
  };
  const Step steps[] = {
    {"as built", [] {}, {0, 10, 0, 20, 0, 30}},
    {"a node moved out",
     [&] {
       moved->GetNodes()[0].SetPosition({40, 10, 15});
       moved->NoteChange();
     },
     {0, 40, 0, 20, 0, 30}},
    {"a node added to a face", [&] { addedNode = addNode(grown, {5, -5, 15}); }, {0, 40, -5, 20, 0, 30}},
    {"the added node moved back in",
     [&] {
       addedNode->SetPosition({5, 5, 15});
       grown->NoteChange();
     },
     {0, 40, 0, 20, 0, 30}},
    {"a face added",
     [&] {
       added = support.CreateEmptyTessFace();
       addNode(added, {5, 10, 50});
     },
     {0, 40, 0, 20, 0, 50}},
    {"the face with the moved node suppressed", [&] { support.SuppressFace(moved); }, {0, 10, 0, 20, 0, 50}},
    {"the added face suppressed", [&] { support.SuppressFace(added); }, {0, 10, 0, 20, 0, 30}},
  };
  const long mismatches = VyrQelTessSupport::GetKeptAnswerMismatches();
  for (const Step& step : steps)
  {
    SCOPED_TRACE(step.name);
    step.change();
    // Asked three times: the later answers are the kept one, the last also checked against a
    // fresh walk.
    for (int ask = 0; ask < 3; ++ask)
    {
      VyrQelTessSupport::SetKeptAnswersChecked(ask == 2);
      double limits[6];
      support.Get3DBoundingBox(0).GetLimits(limits[0], limits[1], limits[2], limits[3], limits[4], limits[5]);
      for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(limits[k], step.box[k], 1e-5) << "limit " << k;
    }
    VyrQelTessSupport::SetKeptAnswersChecked(false);
  }
  EXPECT_EQ(VyrQelTessSupport::GetKeptAnswerMismatches(), mismatches);
}

TEST(TessSupportBuild, TheKeptGenusFollowsTheFacesTheirNumbersAndWhichAreCurrent)
{
  // A 4 x 4 grid of squares, each cut in two: a disc. Numbering its nodes modulo 4 in both
  // directions glues opposite sides: a torus. Taking out one row of squares leaves a cylinder.
  VyrQelTessSupport support;
  constexpr int n = 4;
  std::vector<VyrMathVector> points;
  std::vector<std::array<int, 3>> triangles;
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j)
      points.emplace_back(i, j, 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
    {
      const int a = i * (n + 1) + j;
      triangles.push_back({a, a + n + 1, a + n + 2});
      triangles.push_back({a, a + n + 2, a + 1});
    }
  HandFace grid = MakeFace(&support, points, triangles);
  HandFace disc = MakeFace(&support, {{10, 0, 0}, {11, 0, 0}, {10, 1, 0}}, {{0, 1, 2}});
  VyrQelTessFace* gridFace = grid.face.get();
  for (int k = 0; k < 3; ++k)
    disc.face->GetNodes()[k].number = 100 + k;
  disc.face->NoteChange();
  VyrQelTessFace* both[2] = {gridFace, disc.face.get()};
  struct Step
  {
    const char* name;
    std::function<void()> change;
    int genus;      // of the grid alone
    int withDisc;   // of the grid and the disc
  };
  const Step steps[] = {
    // Beside the disc: Euler characteristic 2, two boundary loops, (2 - 2 - 2) / 2.
    {"a disc", [] {}, 0, -1},
    {"glued into a torus",
     [&] {
       for (int i = 0; i <= n; ++i)
         for (int j = 0; j <= n; ++j)
           gridFace->GetNodes()[i * (n + 1) + j].number = (i % n) * n + j % n;
       gridFace->NoteChange();
     },
     // The torus beside the disc: Euler characteristic 1, one boundary loop, (2 - 1 - 1) / 2.
     1, 0},
    {"switched off", [&] { support.SetFaceActivity(gridFace, 0); }, -1, 0},
    {"switched on", [&] { support.SetFaceActivity(gridFace, 1); }, 1, 0},
    {"cut into a cylinder",
     [&] {
       // The squares of row i = 0 are the first 2n triangles.
       for (int t = 0; t < 2 * n; ++t)
         gridFace->DeleteTriangle(0);
     },
     // Two boundary loops; beside the disc three: Euler characteristic 1, (2 - 3 - 1) / 2.
     0, -1},
  };
  const long mismatches = VyrQelTessSupport::GetKeptAnswerMismatches();
  for (const Step& step : steps)
  {
    SCOPED_TRACE(step.name);
    step.change();
    for (int ask = 0; ask < 3; ++ask)
    {
      VyrQelTessSupport::SetKeptAnswersChecked(ask == 2);
      EXPECT_EQ(support.GetGenus(1, &gridFace), step.genus);
      EXPECT_EQ(support.GetGenus(2, both), step.withDisc);
    }
    VyrQelTessSupport::SetKeptAnswersChecked(false);
  }
  EXPECT_EQ(VyrQelTessSupport::GetKeptAnswerMismatches(), mismatches);
}

// A copied definition holds the same path, cells and mode with a reference of its own; one assigned
// gives up the path it held for the other's.
TEST(TessSupportBuild, ACopiedDefinitionHoldsItsOwnReferenceOnThePath)
{
  const auto references = [](VyrQelPath* path) {
    const unsigned count = path->AddRef();
    path->Release();
    return count - 1;
  };
  VyrQelPath* plate = nullptr;
  VyrQelPath* box = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(VyrTestBodies::Plate(), plate), S_OK);
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(VyrTestBodies::Box(), box), S_OK);
  const unsigned plateHeld = references(plate);
  const unsigned boxHeld = references(box);
  auto* first = new VyrQelSupportDefinition(plate, 0, nullptr);
  auto* second = new VyrQelSupportDefinition(box, 0, nullptr);
  EXPECT_EQ(references(plate), plateHeld + 1);

  auto* copy = new VyrQelSupportDefinition(*first);
  EXPECT_EQ(copy->GetSupport(), plate);
  EXPECT_EQ(copy->GetMode(), first->GetMode());
  EXPECT_EQ(references(plate), plateHeld + 2);
  *second = *first;
  EXPECT_EQ(second->GetSupport(), plate);
  EXPECT_EQ(references(plate), plateHeld + 3);
  EXPECT_EQ(references(box), boxHeld);
  *second = *second;  // itself: nothing changes
  EXPECT_EQ(references(plate), plateHeld + 3);

  for (VyrQelSupportDefinition* definition : {first, second, copy})
    definition->Release();
  EXPECT_EQ(references(plate), plateHeld);
  plate->Release();
  box->Release();
}

// A curve of a CAD edge whose node is missing from both faces' definitions is turned into a curve
// on triangles all the same: the point is located on the support, and the trace names the edge
// and each triangle found, as an address in bare hexadecimal digits.
TEST(TessSupportBuild, ACurveWhoseNodeNoFaceHoldsIsLocatedAndTraced)
{
  VyrBody_var body = VyrTestBodies::Box();
  VyrQelTessSupport support;
  ASSERT_NO_FATAL_FAILURE(TessellateBox(support, body, 0.0));
  int count = 0;
  VyrQelTessCurve** curves = support.GetAllCurves(count);
  ASSERT_GT(count, 0);
  VyrQelTessCurve* curve = curves[0];
  ASSERT_EQ(curve->GetKind(), VyrQelTessCurve::ByFaceNodes);
  ASSERT_EQ(curve->GetNumberOfDefinition(), 2);
  ASSERT_GE(curve->GetNumberOfPoints(), 3);
  const int missing = 1;
  for (int d = 0; d < 2; ++d)
    curve->GetDefinition(d)->nodes[missing] = -1;
  double expected[3];
  curve->GetCoordinatesAt(missing, expected);

  const std::string printed = VyrTestPrinted([&] { curve->Update(); });
  ASSERT_EQ(curve->GetKind(), VyrQelTessCurve::OnTriangles);
  VyrQelTessTriangle** triangles = curve->GetTriangles();
  ASSERT_NE(triangles[missing], nullptr);
  EXPECT_NE(printed.find("*** Update sur edge: "), std::string::npos) << printed;
  char line[64];
  std::snprintf(line, sizeof line, "*** tria: %x ***\n",
                static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(triangles[missing])));
  EXPECT_NE(printed.find(line), std::string::npos) << printed;
  EXPECT_EQ(printed.find("tria: 0x"), std::string::npos) << printed;
  // The point keeps its place: only its triangle was looked for.
  double point[3];
  curve->GetCoordinatesAt(missing, point);
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(point[k], expected[k]);
}

// A curve of a CAD edge read from the faces' nodes cannot be cloned: the error is logged and no
// curve made. Once on triangles, its clone has its own points and triangles, and the same edge.
TEST(TessSupportBuild, ACurveOnFaceNodesIsNotClonedButOneOnTrianglesIs)
{
  VyrBody_var body = VyrTestBodies::Box();
  VyrQelTessSupport support;
  ASSERT_NO_FATAL_FAILURE(TessellateBox(support, body, 0.0));
  int count = 0;
  VyrQelTessCurve** curves = support.GetAllCurves(count);
  ASSERT_GT(count, 0);
  VyrQelTessCurve* curve = curves[0];
  ASSERT_EQ(curve->GetKind(), VyrQelTessCurve::ByFaceNodes);
  {
    VyrTestDevLogCapture log;
    EXPECT_EQ(curve->Clone(), nullptr);
    EXPECT_TRUE(log.Holds("): \"Invalid Tesscurve type\"")) << log.Text();
  }

  curve->Update();
  ASSERT_EQ(curve->GetKind(), VyrQelTessCurve::OnTriangles);
  VyrQelTessCurve* copy = curve->Clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetKind(), VyrQelTessCurve::OnTriangles);
  EXPECT_EQ(copy->GetEdge(), curve->GetEdge());
  const int n = curve->GetNumberOfPoints();
  ASSERT_EQ(copy->GetNumberOfPoints(), n);
  ASSERT_NE(copy->GetTriangles(), curve->GetTriangles());
  for (int i = 0; i < n; ++i)
  {
    EXPECT_EQ(copy->GetTriangles()[i], curve->GetTriangles()[i]);
    double a[3];
    double b[3];
    curve->GetCoordinatesAt(i, a);
    copy->GetCoordinatesAt(i, b);
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(a[k], b[k]);
  }
  EXPECT_DOUBLE_EQ(copy->GetLength(-1), curve->GetLength(-1));
  EXPECT_EQ(copy->Release(), 0u);
}
