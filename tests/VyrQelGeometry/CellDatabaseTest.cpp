// The compact cell database: loading the small bodies, its records and uses, small-edge suppression,
// the evaluations, topological queries, closest points, intersections and the flat entry points.
#include "VyrBody.h"
#include "VyrCell.h"
#include "VyrCrvParam.h"
#include "VyrCurve.h"
#include "VyrEdge.h"
#include "VyrFace.h"
#include "VyrFatalError.h"
#include "VyrMathPoint.h"
#include "CellDatabaseFixture.h"
#include "VyrQelBDTopoAttrb.h"
#include "VyrQelBDTopoEdgeBlock.h"
#include "VyrQelGeomEntryPoints.h"
#include "VyrQelGeomOperators.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelSupportDefinition.h"
#include "VyrSurParam.h"
#include "VyrSurface.h"
#include "VyrTestBodies.h"
#include "VyrTestPrinted.h"
#include "VyrVertex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr double kPi = 3.14159265358979323846;

std::vector<const Medus*> EdgeUses(const Attrb* edge)
{
  std::vector<const Medus*> uses;
  for (auto* use = static_cast<const Medus*>(edge->firstUse); use; use = use->nextOfEdge)
    uses.push_back(use);
  return uses;
}

std::vector<const Medus*> FaceChain(const Attrb* face)
{
  std::vector<const Medus*> chain;
  const auto* faceUse = static_cast<const Mfcus*>(face->firstUse);
  for (const Medus* use = faceUse ? faceUse->firstEdgeUse : nullptr; use; use = use->nextOfFace)
    chain.push_back(use);
  return chain;
}

double Distance(const VyrQelXYZ& a, const double b[3])
{
  return std::sqrt((a.x - b[0]) * (a.x - b[0]) + (a.y - b[1]) * (a.y - b[1]) + (a.z - b[2]) * (a.z - b[2]));
}

VyrQelXYZ PointOf(const Attrb* vertex)
{
  double xyz[3] = {0, 0, 0};
  static_cast<VyrVertex*>(vertex->cell)->GetPoint(xyz);
  return {xyz[0], xyz[1], xyz[2]};
}

// Each loop of a face's chain closes: every use ends where the next of its loop starts, once the
// orientation of each use (the sign of its loop index) is taken into account.
void ExpectLoopsClose(const Attrb* face)
{
  std::vector<std::vector<const Medus*>> loops(static_cast<std::size_t>(face->count) + 1);
  for (const Medus* use : FaceChain(face))
  {
    ASSERT_GE(std::abs(use->loop), 1);
    ASSERT_LE(std::abs(use->loop), face->count);
    loops[static_cast<std::size_t>(std::abs(use->loop))].push_back(use);
  }
  for (std::size_t l = 1; l < loops.size(); ++l)
  {
    std::multiset<const Attrb*> starts, ends;
    for (const Medus* use : loops[l])
    {
      starts.insert(use->loop > 0 ? use->start : use->end);
      ends.insert(use->loop > 0 ? use->end : use->start);
    }
    EXPECT_EQ(starts, ends) << "loop " << l;
  }
}
}  // namespace

TEST(CellDatabase, RecordsArePagedNumberedAndFlagged)
{
  VyrQelBDTopoMvtus uses;
  std::vector<Mvtus*> made;
  for (int i = 0; i < 10001; ++i)
    made.push_back(uses.GetNew());
  EXPECT_EQ(uses.GetSize(), 10001);
  EXPECT_EQ(uses.GetInfo(0), nullptr);
  EXPECT_EQ(uses.GetInfo(1000), made[999]);
  EXPECT_EQ(uses.GetInfo(1001), made[1000]);
  // Growing the page table kept every record in place.
  EXPECT_EQ(uses.GetInfo(1), made[0]);
  EXPECT_EQ(uses.GetInfo(10001), made[10000]);

  Attrb record{};
  VyrQelBDTopoAttrb::SetGeomType(&record, VyrQelGeomEdge);
  VyrQelBDTopoAttrb::SetFlag(&record, 0);
  VyrQelBDTopoAttrb::SetFlag(&record, 9);
  VyrQelBDTopoAttrb::SetFlag(&record, 10);
  EXPECT_EQ(VyrQelBDTopoAttrb::GetGeomType(&record), VyrQelGeomEdge);
  EXPECT_EQ(VyrQelBDTopoAttrb::GetFlag(&record, 0), 1);
  EXPECT_EQ(VyrQelBDTopoAttrb::GetFlag(&record, 9), 1);
  EXPECT_EQ(VyrQelBDTopoAttrb::GetFlag(&record, 10), 0);
  VyrQelBDTopoAttrb::ResetFlag(&record, 0);
  EXPECT_EQ(VyrQelBDTopoAttrb::GetFlag(&record, 0), 0);
  VyrQelBDTopoAttrb::SetGeomType(&record, VyrQelGeomSuppressed);
  EXPECT_EQ(VyrQelBDTopoAttrb::GetFlag(&record, 9), 0);
}

TEST(CellDatabase, OrderedFaceChainsReverseEachLoop)
{
  for (const int ordered : {1, 0})
  {
    SCOPED_TRACE(ordered);
    VyrQelBDTopoMedus uses;
    Attrb face{};
    Mfcus faceUse{};
    faceUse.face = &face;
    face.firstUse = &faceUse;
    Attrb edges[5] = {};
    for (int i = 0; i < 5; ++i)
    {
      face.count = i < 3 ? 1 : 2;
      Medus* use = uses.AddEdge(&edges[i], &face, nullptr, ordered);
      use->loop = face.count;
    }
    std::vector<int> order;
    for (const Medus* use : FaceChain(&face))
      order.push_back(static_cast<int>(use->edge - edges) + 1);
    EXPECT_EQ(order, ordered ? std::vector<int>({3, 2, 1, 5, 4}) : std::vector<int>({1, 2, 3, 4, 5}));
  }
}

TEST(CellDatabase, LoadsTheSmallBodiesWithTheirCellsAndOrientedLoops)
{
  struct Expected
  {
    const char* name;
    VyrBody_var (*build)();
    int volumes, faces, edges, vertices;
  };
  const Expected cases[] = {
      {"plate", VyrTestBodies::Plate, 0, 1, 4, 4},
      {"box", VyrTestBodies::Box, 1, 6, 12, 8},
      {"tube", VyrTestBodies::Tube, 0, 2, 6, 4},  // two half circles at each end, two seams
      {"wire", VyrTestBodies::Wire, 0, 0, 2, 3},
  };
  for (const Expected& expected : cases)
  {
    SCOPED_TRACE(expected.name);
    Loaded db(expected.build());
    ASSERT_EQ(db.loaded, S_OK);
    VyrQelGeomOperators& ops = db.operators;
    EXPECT_EQ(ops.GetNumberOfCell(VyrQelGeomVolume), expected.volumes);
    EXPECT_EQ(ops.GetNumberOfCell(VyrQelGeomFace), expected.faces);
    EXPECT_EQ(ops.GetNumberOfCell(VyrQelGeomEdge), expected.edges);
    EXPECT_EQ(ops.GetNumberOfCell(VyrQelGeomVertex), expected.vertices);
    EXPECT_EQ(ops.GetNumberOfCell(0), expected.volumes + expected.faces + expected.edges + expected.vertices);
    // Every record is found again from its cell.
    for (int n = 1; n <= ops.GetNumberOfCell(0); ++n)
      EXPECT_EQ(ops.LocateCell(ops.GetCell(n))->number, n);
    for (const Attrb* face : db.Records(VyrQelGeomFace))
      ExpectLoopsClose(face);
    // A closed shell: every edge is used twice, in opposite directions.
    if (expected.volumes == 1)
    {
      EXPECT_EQ(ops.GetNumberOfCellUse(VyrQelGeomEdge), 24);
      EXPECT_EQ(ops.GetNumberOfCellUse(VyrQelGeomFace), 6);
      for (const Attrb* edge : db.Records(VyrQelGeomEdge))
      {
        const auto uses = EdgeUses(edge);
        ASSERT_EQ(uses.size(), 2u);
        EXPECT_LT(uses[0]->loop * uses[1]->loop, 0);
      }
      int facesOfVolume = 0;
      for (auto* use = static_cast<const Mfcus*>(db.Records(VyrQelGeomVolume)[0]->firstUse); use;
           use = use->nextOfVolume)
        ++facesOfVolume;
      EXPECT_EQ(facesOfVolume, 6);
    }
  }
}

TEST(CellDatabase, ReloadingAddsOnlyTheUsesOfShellFaces)
{
  {
    Loaded db(VyrTestBodies::Box());
    const int records = db.operators.GetNumberOfCell(0);
    const int edgeUses = db.operators.GetNumberOfCellUse(VyrQelGeomEdge);
    EXPECT_EQ(db.operators.AddBody(db.definition, nullptr), S_OK);
    EXPECT_EQ(db.operators.GetNumberOfCell(0), records);
    EXPECT_EQ(db.operators.GetNumberOfCellUse(VyrQelGeomEdge), edgeUses);
    EXPECT_EQ(db.operators.GetNumberOfCellUse(VyrQelGeomFace), 6);
  }
  {
    Loaded db(VyrTestBodies::Plate());
    const int records = db.operators.GetNumberOfCell(0);
    EXPECT_EQ(db.operators.AddBody(db.definition, nullptr), S_OK);
    EXPECT_EQ(db.operators.GetNumberOfCell(0), records);
    EXPECT_EQ(db.operators.GetNumberOfCellUse(VyrQelGeomFace), 2);
    EXPECT_EQ(db.operators.GetNumberOfCellUse(VyrQelGeomEdge), 4);
  }
}

TEST(CellDatabase, AFaceWithAHoleHasTwoLoops)
{
  Loaded db(VyrTestBodies::PlateWithHole());
  ASSERT_EQ(db.loaded, S_OK);
  const Attrb* face = db.Records(VyrQelGeomFace)[0];
  EXPECT_EQ(face->count, 2);
  int inner = 0;
  for (const Medus* use : FaceChain(face))
    if (std::abs(use->loop) == 2)
    {
      ++inner;
      EXPECT_EQ(std::abs(db.operators.IsBoundaryOf(use->edge, face)), 2);
    }
  EXPECT_EQ(inner, 2);  // the hole's circle is two edges
  // The loops come one after the other.
  const auto chain = FaceChain(face);
  EXPECT_EQ(std::abs(chain.front()->loop), 1);
  EXPECT_EQ(std::abs(chain.back()->loop), 2);
}

TEST(CellDatabase, ASelectionKeepsOrDropsTheListedFaces)
{
  VyrBody_var body = VyrTestBodies::TJunction();
  VyrListPtrVyrCell faces;
  body->GetAllCells(faces, 2);
  ASSERT_EQ(faces.Size(), 3);
  VyrListPtrVyrCell one;
  one.Append(faces[1]);
  VyrQelPath* path = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(body.operator->(), path), S_OK);
  for (const int mode : {1, 2})
  {
    SCOPED_TRACE(mode);
    auto* definition = new VyrQelSupportDefinition(path, mode, &one);
    VyrQelGeomOperators ops;
    EXPECT_EQ(ops.AddBody(definition, nullptr), S_OK);
    EXPECT_EQ(ops.GetNumberOfCell(VyrQelGeomFace), mode == 2 ? 1 : 2);
    EXPECT_EQ(ops.LocateCell(faces[1]) != nullptr, mode == 2);
    definition->Release();
  }
  path->Release();
}

TEST(CellDatabase, IsolatedVerticesKnowTheirContainingCell)
{
  // The other body outlives the database, which holds its vertex.
  VyrBody_var other = VyrTestBodies::Box();
  Loaded db(VyrTestBodies::Plate());
  auto* vertex = static_cast<VyrVertex*>(other->GetCell(0, 1));
  VyrCell* face = db.body->GetCell(2, 1);
  VyrCell* edge = db.body->GetCell(1, 1);
  EXPECT_EQ(db.operators.AddVertex(vertex, other->GetCell(3, 1)), E_UNEXPECTED);
  EXPECT_EQ(db.operators.AddVertex(vertex, face), S_OK);
  EXPECT_EQ(db.operators.AddVertex(vertex, face), S_FALSE);
  EXPECT_EQ(db.operators.AddVertex(vertex, edge), E_FAIL);
  InitGeomFortran(&db.operators);
  int number = db.operators.LocateCell(vertex)->number, owner = 0;
  ocogsup(&number, &owner);
  EXPECT_EQ(owner, db.operators.LocateCell(face)->number);
  InitGeomFortran(nullptr);
}

TEST(CellDatabase, SmallEdgesAreCollapsedAndTheReportCountsThem)
{
  // With a factor of 60000 the two 50 mm sides of the plate are small (60 mm) and go in the last
  // pass; the 100 mm sides stay.
  Loaded db(VyrTestBodies::Plate(), 60000.0);
  ASSERT_EQ(db.loaded, S_OK);
  VyrQelGeomOperators& ops = db.operators;
  EXPECT_NEAR(ops.GetSmallEdgesLength(), 60000.0 * ops.GetTolerance(), 1e-12);
  EXPECT_EQ(ops.GetNumberOfCell(VyrQelGeomEdge), 2);
  EXPECT_EQ(ops.GetNumberOfCell(VyrQelGeomVertex), 2);
  EXPECT_EQ(ops.GetNumberOfCell(VyrQelGeomFace), 1);
  EXPECT_EQ(ops.GetNumberOfCell(0), 9);  // removed records keep their numbers
  int removed = 0;
  for (int n = 1; n <= 9; ++n)
    removed += ops.GetGeomType(ops.GetAttributes()->GetInfo(n)) == VyrQelGeomSuppressed ? 1 : 0;
  EXPECT_EQ(removed, 4);
  // The kept edges now run between the kept vertices, and the face's loop still closes.
  const auto vertices = db.Records(VyrQelGeomVertex);
  for (const Attrb* edge : db.Records(VyrQelGeomEdge))
    for (const Medus* use : EdgeUses(edge))
    {
      EXPECT_TRUE(use->start == vertices[0] || use->start == vertices[1]);
      EXPECT_TRUE(use->end == vertices[0] || use->end == vertices[1]);
    }
  ExpectLoopsClose(db.Records(VyrQelGeomFace)[0]);
  // Each kept vertex took the place of one removed edge's end.
  for (const Attrb* vertex : vertices)
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(vertex->block), 1);

  Loaded normal(VyrTestBodies::Plate());
  EXPECT_EQ(normal.operators.GetNumberOfCell(VyrQelGeomEdge), 4);
}

// Once the plate's short sides are gone, the numbering of the live records skips the removed ones:
// each live record is linked once, to its place in the list.
TEST(CellDatabase, TheNumberingOfLiveRecordsSkipsTheRemovedOnes)
{
  Loaded db(VyrTestBodies::Plate(), 60000.0);
  ASSERT_EQ(db.loaded, S_OK);
  VyrQelGeomOperators& ops = db.operators;
  const int total = ops.GetNumberOfCell(0);
  ASSERT_EQ(total, 9);
  std::vector<int> association(9, -7), offsets(10, -7), list(9, -7), links(9, -7);
  int n = -1;
  EXPECT_EQ(ops.GetAssociativitySize(association.data(), offsets.data(), n, list.data()), 5);
  ASSERT_EQ(n, 5);
  int previous = 0;
  for (int k = 1; k <= total; ++k)
  {
    const bool removed = ops.GetGeomType(ops.GetAttributes()->GetInfo(k)) == VyrQelGeomSuppressed;
    const int position = association[static_cast<std::size_t>(k - 1)];
    if (removed)
    {
      EXPECT_EQ(position, 0) << k;
      continue;
    }
    EXPECT_EQ(position, previous + 1) << k;
    EXPECT_EQ(list[static_cast<std::size_t>(position - 1)], k);
    previous = position;
  }
  ops.GetAssociativityLinks(association.data(), offsets.data(), links.data());
  std::vector<int> sorted(links.begin(), links.begin() + 5);
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(links[5], -7);
}

// Every edge of the box is small: each face loses its whole loop and goes with its edges, the
// volume keeps no face use, and the report counts all the vertices, edges and faces.
TEST(CellDatabase, FacesWhoseLoopIsAllSmallEdgesAreRemoved)
{
  std::unique_ptr<Loaded> db;
  const std::string printed =
      VyrTestPrinted([&] { db = std::make_unique<Loaded>(VyrTestBodies::Box(), 60000.0); });
  ASSERT_EQ(db->loaded, S_OK);
  VyrQelGeomOperators& ops = db->operators;
  EXPECT_EQ(ops.GetNumberOfCell(VyrQelGeomVertex), 0);
  EXPECT_EQ(ops.GetNumberOfCell(VyrQelGeomEdge), 0);
  EXPECT_EQ(ops.GetNumberOfCell(VyrQelGeomFace), 0);
  EXPECT_EQ(ops.GetNumberOfCell(VyrQelGeomVolume), 1);
  EXPECT_EQ(ops.GetNumberOfCell(0), 27);
  EXPECT_EQ(db->Records(VyrQelGeomVolume)[0]->firstUse, nullptr);
  // The last closed edge leaves its vertex bounding nothing: it goes too, and is named.
  EXPECT_NE(printed.find("Destruction vertex isol\351: "), std::string::npos) << printed;
  EXPECT_NE(printed.find("\nSMALL ENTITIES SUPRESSION\n-------------------------\n\n TOLERANCES = 60\n"
                         " POINTS     = 8\n CURVES     = 12\n SURFACES   = 6\n"),
            std::string::npos)
      << printed;
}

// Vertices and edges whose cells went with the small edges answer no evaluation: every output keeps
// what it held, and the lengths are 0. (Removed faces keep their cells.)
TEST(CellDatabase, RemovedRecordsAnswerNoEvaluation)
{
  Loaded db(VyrTestBodies::Box(), 60000.0);
  ASSERT_EQ(db.loaded, S_OK);
  VyrQelGeomOperators& ops = db.operators;
  const int total = ops.GetNumberOfCell(0);
  int removed = 0;
  constexpr double kUntouched = 123.0;
  for (int n = 1; n <= total; ++n)
  {
    Attrb* record = ops.GetAttributes()->GetInfo(n);
    if (record->cell)
      continue;
    SCOPED_TRACE(n);
    ++removed;
    const VyrQelUV uv{0.5, 0.5};
    VyrQelXYZ points[3];
    for (VyrQelXYZ& point : points)
      point = {kUntouched, kUntouched, kUntouched};
    ops.Eval(record, uv, points[0]);
    ops.EvalDeriv(record, uv, points);
    ops.EvalNormal(record, uv, points[2]);
    ops.GetGeomBox(record, points[0], points[1]);
    double curvatures[2] = {kUntouched, kUntouched};
    ops.EvalCurvat(record, uv, curvatures);
    const double abscissas[2] = {0.5, 1.0};
    double parameters[2] = {kUntouched, kUntouched};
    double along[2][3] = {{kUntouched, kUntouched, kUntouched}, {kUntouched, kUntouched, kUntouched}};
    ops.EvalAbcissa(record, 2, abscissas, parameters, along);
    VyrQelUV low{kUntouched, kUntouched}, high{kUntouched, kUntouched}, onFace{kUntouched, kUntouched};
    ops.GetParamBox(record, low, high);
    ops.GetFaceParam(record, record, points[0], uv, onFace);
    int position = -7;
    ops.GetPosition(record, uv, position);
    for (const VyrQelXYZ& point : points)
      EXPECT_EQ(point.x + point.y + point.z, 3 * kUntouched);
    EXPECT_EQ(curvatures[0] + curvatures[1], 2 * kUntouched);
    EXPECT_EQ(parameters[0] + parameters[1], 2 * kUntouched);
    EXPECT_EQ(along[1][0], kUntouched);
    EXPECT_EQ(low.u + low.v + high.u + high.v + onFace.u + onFace.v, 6 * kUntouched);
    EXPECT_EQ(position, -7);
    double t1 = 0.0, t2 = 1.0, length = 1.0;
    EXPECT_EQ(ops.GetCurveLength(record), 0.0);
    EXPECT_EQ(ops.GetCurveLength(record, t1, t2), 0.0);
    EXPECT_EQ(ops.GetCurveParamFromLength(record, t1, length), 0.0);
  }
  EXPECT_EQ(removed, 8 + 12);
}

// Every edge of the tube is small. The last edge of its faces is a line between two vertices, so the
// vertex kept there still names a face that went with its edges, and a caller walking the live
// vertices and their faces reaches that face. Its cell stays, its block is gone: asked for its
// position, for the parameters of the vertex on it or for the crossings of a segment with it, it
// answers nothing, as the other removed records do.
TEST(CellDatabase, AFaceRemovedWithItsEdgesAnswersNoPositionAndNoParameters)
{
  Loaded db(VyrTestBodies::Tube(), 60000.0);
  ASSERT_EQ(db.loaded, S_OK);
  InitGeomFortran(&db.operators);
  int reached = 0;
  int type = VyrQelGeomVertex, vertex = 0;
  for (octpnxt(&type, &vertex); vertex != 0; octpnxt(&type, &vertex))
  {
    int mode = 1, face = 0;
    void* iterator = nullptr;
    for (octprel(&vertex, &mode, &iterator, &face); face != 0; octprel(&vertex, &mode, &iterator, &face))
    {
      int what = 2, faceType = -1;
      octpatt(&face, &what, &faceType);
      if (faceType != VyrQelGeomSuppressed)
        continue;
      SCOPED_TRACE(face);
      ++reached;
      Attrb* record = db.operators.GetAttributes()->GetInfo(face);
      ASSERT_NE(record->cell, nullptr);
      ASSERT_EQ(record->block, nullptr);
      VyrQelXYZ point = PointOf(db.operators.GetAttributes()->GetInfo(vertex));
      VyrQelUV uv{0.25, 0.75};
      EXPECT_EQ(ocogv2f(&vertex, &face, &point, &uv), 0);
      EXPECT_EQ(uv.u, 0.25);
      EXPECT_EQ(uv.v, 0.75);
      int position = -7, status = 0;
      EXPECT_EQ(ocogepf(&face, &uv, &position, &status), 0);
      EXPECT_EQ(position, -7);
      EXPECT_EQ(status, 0);
      VyrQelUV onFace{0.25, 0.75};
      db.operators.GetFaceParam(db.operators.GetAttributes()->GetInfo(vertex), record, point, uv, onFace);
      EXPECT_EQ(onFace.u + onFace.v, 1.0);
      // Nor does a segment through the vertex cross it.
      VyrQelXYZ a{point.x - 1.0, point.y - 1.0, point.z - 1.0}, b{point.x + 1.0, point.y + 1.0, point.z + 1.0};
      VyrQelXYZ points[2] = {};
      VyrQelUVW parameters[2] = {};
      int maximum = 2, count = -5, sides[2] = {};
      double tolerance = 1e-3;
      EXPECT_EQ(ocogfce(&face, &a, &b, &maximum, &count, sides, &tolerance, points, parameters, &status), 0);
      EXPECT_EQ(count, -5);
      EXPECT_EQ(status, 0);
    }
  }
  InitGeomFortran(nullptr);
  EXPECT_GT(reached, 0);
}

// The parameter range of an edge of the box is its line's raw parameters, which run over its
// length.
TEST(CellDatabase, TheParameterRangeOfAnEdgeSpansItsLength)
{
  Loaded box(VyrTestBodies::Box());
  ASSERT_EQ(box.loaded, S_OK);
  for (Attrb* edge : box.Records(VyrQelGeomEdge))
  {
    VyrQelUV low{-1, -1}, high{-1, -1};
    box.operators.GetParamBox(edge, low, high);
    EXPECT_NEAR(std::fabs(high.u - low.u), box.operators.GetCurveLength(edge), 1e-9);
    EXPECT_EQ(low.v, 1.0);
    EXPECT_EQ(high.v, 1.0);
  }
}

// A record removed on its own keeps its number but no longer stands for its cell.
TEST(CellDatabase, ARecordRemovedOnItsOwnNoLongerNamesItsCell)
{
  Loaded db(VyrTestBodies::Box());
  ASSERT_EQ(db.loaded, S_OK);
  VyrQelGeomOperators& ops = db.operators;
  for (const int type : {VyrQelGeomVertex, VyrQelGeomEdge})
  {
    SCOPED_TRACE(type);
    Attrb* record = db.Records(type)[0];
    VyrCell* cell = record->cell;
    ASSERT_EQ(ops.GetAttributes()->LocateCell(cell), record);
    const int number = record->number;
    ops.SupressAtt(record);
    EXPECT_EQ(ops.GetGeomType(record), VyrQelGeomSuppressed);
    EXPECT_EQ(record->cell, nullptr);
    EXPECT_EQ(record->geometry, nullptr);
    EXPECT_EQ(record->firstUse, nullptr);
    EXPECT_EQ(record->number, number);
    EXPECT_EQ(ops.GetAttributes()->GetInfo(number), record);
    EXPECT_EQ(ops.GetAttributes()->LocateCell(cell), nullptr);
  }
}

TEST(CellDatabase, EdgesEvaluateFromTheirStartToTheirEnd)
{
  for (VyrBody_var body : {VyrTestBodies::Box(), VyrTestBodies::PlateWithHole(), VyrTestBodies::Wire()})
  {
    Loaded db(body);
    for (Attrb* edge : db.Records(VyrQelGeomEdge))
    {
      const Medus* use = EdgeUses(edge)[0];
      VyrQelXYZ start{}, end{}, middle{};
      db.operators.Eval(edge, {0.0, 0.0}, start);
      db.operators.Eval(edge, {1.0, 0.0}, end);
      db.operators.Eval(edge, {0.5, 0.0}, middle);
      const VyrQelXYZ a = PointOf(use->start), b = PointOf(use->end);
      const double at[3] = {a.x, a.y, a.z}, bt[3] = {b.x, b.y, b.z};
      EXPECT_LT(Distance(start, at), 1e-6);
      EXPECT_LT(Distance(end, bt), 1e-6);
      // The derivative points from the start towards the end.
      VyrQelXYZ derivative{};
      db.operators.EvalDeriv(edge, {0.5, 0.0}, &derivative);
      const double towards = derivative.x * (b.x - a.x) + derivative.y * (b.y - a.y) + derivative.z * (b.z - a.z);
      EXPECT_GT(towards, 0.0);
      // The recorded length is the arc length from 0 to 1, either way round.
      double t0 = 0.0, t1 = 1.0;
      const double length = db.operators.GetCurveLength(edge);
      EXPECT_NEAR(db.operators.GetCurveLength(edge, t0, t1), length, 1e-6 * length);
      EXPECT_NEAR(db.operators.GetCurveLength(edge, t1, t0), length, 1e-6 * length);
      double half = 0.5 * length;
      EXPECT_NEAR(db.operators.GetCurveParamFromLength(edge, t0, half), 0.5, 1e-6);
      static_cast<void>(middle);
    }
  }
}

TEST(CellDatabase, PointsAtFractionsOfTheLength)
{
  Loaded db(VyrTestBodies::Wire());
  for (Attrb* edge : db.Records(VyrQelGeomEdge))
  {
    const double fractions[3] = {0.25, 0.5, 1.0};
    double parameters[3] = {};
    double points[3][3] = {};
    db.operators.EvalAbcissa(edge, 3, fractions, parameters, points);
    // Both edges (a segment and a circular arc) are parametrised proportionally to arc length.
    EXPECT_NEAR(parameters[0], 0.25, 1e-6);
    EXPECT_NEAR(parameters[1], 0.5, 1e-6);
    EXPECT_NEAR(parameters[2], 1.0, 1e-6);
    VyrQelXYZ end{};
    db.operators.Eval(edge, {1.0, 0.0}, end);
    EXPECT_LT(Distance(end, points[2]), 1e-6);
  }
}

TEST(CellDatabase, CurvaturesOfCircleCylinderAndPlane)
{
  Loaded tube(VyrTestBodies::Tube());
  for (Attrb* edge : tube.Records(VyrQelGeomEdge))
  {
    double curvature[1] = {-1.0};
    tube.operators.EvalCurvat(edge, {0.3, 0.0}, curvature);
    const double length = tube.operators.GetCurveLength(edge);
    // The tube's edges are half circles of radius 10 or straight seams of length 40.
    if (std::fabs(length - 40.0) < 1e-6)
      EXPECT_NEAR(curvature[0], 0.0, 1e-9);
    else
      EXPECT_NEAR(curvature[0], 0.1, 1e-9);
  }
  for (Attrb* face : tube.Records(VyrQelGeomFace))
  {
    VyrQelUV low{}, high{};
    tube.operators.GetParamBox(face, low, high);
    double curvatures[2] = {};
    tube.operators.EvalCurvat(face, {0.5 * (low.u + high.u), 0.5 * (low.v + high.v)}, curvatures);
    const double larger = std::max(std::fabs(curvatures[0]), std::fabs(curvatures[1]));
    const double smaller = std::min(std::fabs(curvatures[0]), std::fabs(curvatures[1]));
    EXPECT_NEAR(larger, 0.1, 1e-9);
    EXPECT_NEAR(smaller, 0.0, 1e-9);
  }
  Loaded plate(VyrTestBodies::Plate());
  Attrb* face = plate.Records(VyrQelGeomFace)[0];
  double curvatures[2] = {1.0, 1.0};
  plate.operators.EvalCurvat(face, {0.0, 0.0}, curvatures);
  EXPECT_EQ(curvatures[0], 0.0);
  EXPECT_EQ(curvatures[1], 0.0);
  EXPECT_NE(plate.operators.IsLinear(face), 0);
  EXPECT_EQ(tube.operators.IsLinear(tube.Records(VyrQelGeomFace)[0]), 0);
}

TEST(CellDatabase, BoxIncidencesAndCommonCells)
{
  Loaded db(VyrTestBodies::Box());
  VyrQelGeomOperators& ops = db.operators;
  const auto edges = db.Records(VyrQelGeomEdge);
  const auto faces = db.Records(VyrQelGeomFace);
  const Attrb* volume = db.Records(VyrQelGeomVolume)[0];
  for (const Attrb* edge : edges)
  {
    const Medus* use = EdgeUses(edge)[0];
    EXPECT_EQ(ops.IsBoundaryOf(use->start, edge), 1);
    EXPECT_EQ(ops.IsBoundaryOf(use->end, edge), -1);
    EXPECT_EQ(ops.GetCommonCell(use->start, use->end), edge);
    EXPECT_EQ(ops.GetCommonEdge(use->start, use->end), edge);
    EXPECT_EQ(ops.GetRadialPosition(edge, nullptr), 2);
    // The two faces of an edge have it in common.
    const auto uses = EdgeUses(edge);
    EXPECT_EQ(ops.GetCommonCell(uses[0]->face, uses[1]->face), edge);
    EXPECT_EQ(ops.IsBoundaryOf(edge, volume), 1);
    EXPECT_EQ(ops.GetRadialPosition(edge, uses[1]->face), 2);
  }
  for (const Attrb* face : faces)
  {
    EXPECT_NE(ops.IsBoundaryOf(face, volume), 0);
    EXPECT_EQ(ops.IsBoundaryOf(face, volume), ops.GetFaceOrientation(face));
    // Two faces of a box share an edge, or else (opposite faces) only the volume.
    int neighbours = 0, opposite = 0;
    for (const Attrb* other : faces)
    {
      if (other == face)
        continue;
      const Attrb* common = ops.GetCommonCell(face, other);
      ASSERT_NE(common, nullptr);
      neighbours += ops.GetGeomType(common) == VyrQelGeomEdge ? 1 : 0;
      opposite += common == volume ? 1 : 0;
    }
    EXPECT_EQ(neighbours, 4);
    EXPECT_EQ(opposite, 1);
    // Common edges join vertices; asked of two faces there is none.
    EXPECT_EQ(ops.GetCommonEdge(face, faces[0] == face ? faces[1] : faces[0]), nullptr);
  }
  // Two opposite corners share only the volume.
  const auto vertices = db.Records(VyrQelGeomVertex);
  const Attrb* far = nullptr;
  for (const Attrb* vertex : vertices)
  {
    const VyrQelXYZ p = PointOf(vertex), q = PointOf(vertices[0]);
    if (std::fabs(p.x - q.x) > 1 && std::fabs(p.y - q.y) > 1 && std::fabs(p.z - q.z) > 1)
      far = vertex;
  }
  ASSERT_NE(far, nullptr);
  EXPECT_EQ(ops.GetCommonCell(vertices[0], far), volume);
  // Every corner lies on the volume; a face holds an edge of its loop and the far end of it.
  for (const Attrb* vertex : vertices)
    EXPECT_EQ(ops.IsBoundaryOf(vertex, volume), 1);
  for (const Attrb* edge : edges)
  {
    const auto uses = EdgeUses(edge);
    const Attrb* face = uses[0]->face;
    const Attrb* common = ops.GetCommonFace(uses[0]->start, edge);
    EXPECT_TRUE(common == uses[0]->face || common == uses[1]->face);
    EXPECT_EQ(ops.GetCommonFace(face, edge), face);
    EXPECT_EQ(ops.GetCommonFace(edge, face), face);
    // A face that neither holds the edge nor meets it.
    for (const Attrb* other : faces)
    {
      if (ops.GetCommonCell(other, edge) == volume)
      {
        EXPECT_EQ(ops.GetCommonFace(other, edge), nullptr);
      }
    }
  }

  const int total = ops.GetNumberOfCell(0);
  std::vector<int> offsets(static_cast<std::size_t>(total) + 1), links(100);
  EXPECT_EQ(ops.GetUpwardLinks(offsets.data(), links.data()), 3);
  for (int k = 1; k <= total; ++k)
  {
    const int count = offsets[static_cast<std::size_t>(k)] - offsets[static_cast<std::size_t>(k - 1)];
    switch (ops.GetGeomType(ops.GetAttributes()->GetInfo(k)))
    {
    case VyrQelGeomVertex:
      EXPECT_EQ(count, 3);
      break;
    case VyrQelGeomEdge:
      EXPECT_EQ(count, 2);
      break;
    case VyrQelGeomFace:
      EXPECT_EQ(count, 1);
      break;
    default:
      EXPECT_EQ(count, 0);
    }
  }
  std::vector<int> flags(static_cast<std::size_t>(total));
  EXPECT_EQ(ops.GetDownwardLinks(volume, 0, flags.data()), 1);
  int flagged = 0;
  for (int flag : flags)
    flagged += flag;
  EXPECT_EQ(flagged, total);
}

// Two boxes in one database: two cells of one box that share no edge or face have that box's volume
// in common, and cells of different boxes have nothing in common.
TEST(CellDatabase, CellsOfTwoVolumesHaveTheirOwnVolumeInCommon)
{
  // The second box outlives the database, whose end of loading still reads the cells it holds.
  VyrBody_var second = VyrTestBodies::Box();
  Loaded db(VyrTestBodies::Box());
  ASSERT_EQ(db.loaded, S_OK);
  const std::vector<Attrb*> firstVertices = db.Records(VyrQelGeomVertex);
  const std::vector<Attrb*> firstFaces = db.Records(VyrQelGeomFace);
  VyrQelPath* path = nullptr;
  ASSERT_TRUE(SUCCEEDED(VyrQelPathFactory::BuildFromObject(second.operator->(), path)));
  auto* definition = new VyrQelSupportDefinition(path, 0, nullptr);
  path->Release();
  ASSERT_EQ(db.operators.AddBody(definition, nullptr), S_OK);
  definition->Release();
  const std::vector<Attrb*> volumes = db.Records(VyrQelGeomVolume);
  ASSERT_EQ(volumes.size(), 2u);
  VyrQelGeomOperators& ops = db.operators;
  // The volume a face of the second box lies in: the one its face use names.
  std::vector<Attrb*> secondFaces;
  for (Attrb* face : db.Records(VyrQelGeomFace))
    if (std::find(firstFaces.begin(), firstFaces.end(), face) == firstFaces.end())
      secondFaces.push_back(face);
  ASSERT_EQ(secondFaces.size(), 6u);
  void* iterator = nullptr;
  Attrb* secondVolume = ops.GetNextUse(secondFaces[0], 1, iterator);
  ASSERT_TRUE(secondVolume == volumes[0] || secondVolume == volumes[1]);
  Attrb* firstVolume = secondVolume == volumes[0] ? volumes[1] : volumes[0];

  // Opposite corners and opposite faces of each box.
  auto farthest = [](const std::vector<Attrb*>& vertices) {
    const VyrQelXYZ from = PointOf(vertices[0]);
    Attrb* best = nullptr;
    double longest = 0.0;
    for (Attrb* vertex : vertices)
    {
      const VyrQelXYZ at = PointOf(vertex);
      const double xyz[3] = {at.x, at.y, at.z};
      if (Distance(from, xyz) > longest)
      {
        longest = Distance(from, xyz);
        best = vertex;
      }
    }
    return best;
  };
  auto opposite = [&ops](const std::vector<Attrb*>& faces) -> Attrb* {
    for (Attrb* face : faces)
      if (face != faces[0] && !ops.GetCommonEdge(face, faces[0]))
      {
        bool touching = false;
        for (const Medus* use : FaceChain(faces[0]))
          touching = touching || ops.IsBoundaryOf(use->start, face) || ops.IsBoundaryOf(use->end, face);
        if (!touching)
          return face;
      }
    return nullptr;
  };
  std::vector<Attrb*> secondVertices;
  for (Attrb* vertex : db.Records(VyrQelGeomVertex))
    if (std::find(firstVertices.begin(), firstVertices.end(), vertex) == firstVertices.end())
      secondVertices.push_back(vertex);
  ASSERT_EQ(secondVertices.size(), 8u);
  Attrb* firstOpposite = opposite(firstFaces);
  Attrb* secondOpposite = opposite(secondFaces);
  ASSERT_NE(firstOpposite, nullptr);
  ASSERT_NE(secondOpposite, nullptr);

  EXPECT_EQ(ops.GetCommonCell(firstVertices[0], farthest(firstVertices)), firstVolume);
  EXPECT_EQ(ops.GetCommonCell(secondVertices[0], farthest(secondVertices)), secondVolume);
  EXPECT_EQ(ops.GetCommonCell(firstFaces[0], firstOpposite), firstVolume);
  EXPECT_EQ(ops.GetCommonCell(secondOpposite, secondFaces[0]), secondVolume);
  EXPECT_EQ(ops.GetCommonCell(firstVertices[0], secondVertices[0]), nullptr);
  EXPECT_EQ(ops.GetCommonCell(firstFaces[0], secondFaces[0]), nullptr);
  EXPECT_EQ(ops.GetCommonCell(secondFaces[0], firstVolume), nullptr);
  EXPECT_EQ(ops.GetCommonCell(secondFaces[0], secondVolume), secondFaces[0]);
}

// The cells below the plate's face with its hole, loop by loop: the outer loop has 4 edges and 4
// vertices, the hole's circle 2 and 2; asking for the last loop answers 1. An edge has its two ends
// below it. A vertex of the box is used by 3 faces, in order, and by no other.
TEST(CellDatabase, CellsBelowAFaceLoopByLoopAndTheFacesAroundAVertex)
{
  Loaded db(VyrTestBodies::PlateWithHole());
  ASSERT_EQ(db.loaded, S_OK);
  VyrQelGeomOperators& ops = db.operators;
  const int total = ops.GetNumberOfCell(0);
  ASSERT_EQ(total, 1 + 6 + 6);
  Attrb* face = db.Records(VyrQelGeomFace)[0];
  ASSERT_EQ(face->count, 2);
  std::vector<int> flags(static_cast<std::size_t>(total), 7);
  auto flagged = [&flags] {
    int count = 0;
    for (int flag : flags)
      count += flag;
    return count;
  };
  EXPECT_EQ(ops.GetDownwardLinks(face, 0, flags.data()), 1);
  EXPECT_EQ(flagged(), total);
  std::vector<int> perLoop;
  for (int loop = 1; loop <= 3; ++loop)
  {
    EXPECT_EQ(ops.GetDownwardLinks(face, loop, flags.data()), loop == 2 ? 1 : 0) << loop;
    EXPECT_EQ(flags[static_cast<std::size_t>(face->number - 1)], 1);
    perLoop.push_back(flagged() - 1);
  }
  std::sort(perLoop.begin(), perLoop.end());
  EXPECT_EQ(perLoop, (std::vector<int>{0, 4, 8}));
  for (Attrb* edge : db.Records(VyrQelGeomEdge))
  {
    EXPECT_EQ(ops.GetDownwardLinks(edge, 0, flags.data()), 1);
    const Medus* use = EdgeUses(edge)[0];
    EXPECT_EQ(flagged(), use->start == use->end ? 2 : 3);
    EXPECT_EQ(flags[static_cast<std::size_t>(use->start->number - 1)], 1);
    EXPECT_EQ(flags[static_cast<std::size_t>(use->end->number - 1)], 1);
  }

  Loaded box(VyrTestBodies::Box());
  ASSERT_EQ(box.loaded, S_OK);
  Attrb* vertex = box.Records(VyrQelGeomVertex)[0];
  EXPECT_EQ(box.operators.GetRadialPosition(vertex, nullptr), 3);
  void* iterator = nullptr;
  std::vector<Attrb*> around;
  while (Attrb* next = box.operators.GetNextUse(vertex, 0, iterator))
    around.push_back(next);
  ASSERT_EQ(around.size(), 3u);
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(box.operators.GetRadialPosition(vertex, around[static_cast<std::size_t>(k)]), k + 1);
  for (Attrb* other : box.Records(VyrQelGeomFace))
    if (std::find(around.begin(), around.end(), other) == around.end())
    {
      EXPECT_EQ(box.operators.GetRadialPosition(vertex, other), 0);
    }
}

TEST(CellDatabase, ClosestPointsStayOnTheFace)
{
  Loaded db(VyrTestBodies::Plate());
  VyrQelGeomOperators& ops = db.operators;
  Attrb* face = db.Records(VyrQelGeomFace)[0];
  // Far outside the plate, beside its edge y = 0, 20 mm above it.
  const VyrQelXYZ point{50.0, -30.0, 20.0};
  int mode = 1, position = 0;
  VyrQelXYZ result{};
  VyrQelUV uv{};
  double distance = 0.0;
  EXPECT_EQ(ops.ClosestPoint(face, point, mode, position, result, uv, distance, nullptr), S_OK);
  EXPECT_NE(position, 1);  // within the face's parameter box, on its border
  EXPECT_NEAR(result.x, 50.0, 1e-6);
  EXPECT_NEAR(result.y, 0.0, 1e-6);
  EXPECT_NEAR(result.z, 0.0, 1e-6);
  EXPECT_NEAR(distance, std::sqrt(30.0 * 30.0 + 20.0 * 20.0), 1e-6);
  {
    // Above the hole the projection is outside the face: it moves onto the hole's circle.
    Loaded holed(VyrTestBodies::PlateWithHole());
    Attrb* holedFace = holed.Records(VyrQelGeomFace)[0];
    int holedMode = 1, holedPosition = 0;
    EXPECT_EQ(holed.operators.ClosestPoint(holedFace, {55.0, 30.0, 20.0}, holedMode, holedPosition, result, uv,
                                           distance, nullptr),
              S_OK);
    EXPECT_EQ(holedPosition, 1);
    EXPECT_NEAR(result.x, 60.0, 1e-6);
    EXPECT_NEAR(result.y, 30.0, 1e-6);
    EXPECT_NEAR(distance, std::sqrt(25.0 + 400.0), 1e-6);
    // Without the position the projection stays on the surface, in the hole.
    holedMode = 0;
    holed.operators.ClosestPoint(holedFace, {55.0, 30.0, 20.0}, holedMode, holedPosition, result, uv, distance,
                                 nullptr);
    EXPECT_EQ(holedPosition, -1);
    EXPECT_NEAR(distance, 20.0, 1e-6);
    // A maximum that the surface distance keeps but the way to the circle passes gives no projection.
    double within = 20.3;
    holedMode = 1;
    EXPECT_EQ(holed.operators.ClosestPoint(holedFace, {55.0, 30.0, 20.0}, holedMode, holedPosition, result, uv,
                                           distance, &within),
              S_FALSE);
    EXPECT_EQ(distance, 1e50);
    within = 21.0;
    EXPECT_EQ(holed.operators.ClosestPoint(holedFace, {55.0, 30.0, 20.0}, holedMode, holedPosition, result, uv,
                                           distance, &within),
              S_OK);
    EXPECT_NEAR(distance, std::sqrt(25.0 + 400.0), 1e-6);
    // A host edge of another body is not in the database.
    Loaded plate(VyrTestBodies::Plate());
    double at[3] = {0, 0, 0}, onEdge[3] = {1, 1, 1};
    VyrCrvParam parameter;
    EXPECT_EQ(holed.operators.ClosestPoint(static_cast<VyrEdge*>(plate.body->GetCell(1, 1)), at, onEdge, distance,
                                           parameter, nullptr),
              E_FAIL);
    EXPECT_EQ(onEdge[0] + onEdge[1] + onEdge[2], 0.0);
    EXPECT_EQ(distance, 1e50);
  }
  // Inside the plate the projection is straight down.
  const VyrQelXYZ above{30.0, 20.0, 5.0};
  mode = 5;
  EXPECT_EQ(ops.ClosestPoint(face, above, mode, position, result, uv, distance, nullptr), S_OK);
  EXPECT_EQ(position, -1);
  EXPECT_NEAR(distance, 5.0, 1e-6);
  VyrQelXYZ back{};
  ops.Eval(face, uv, back);
  EXPECT_NEAR(back.x, 30.0, 1e-6);
  EXPECT_NEAR(back.y, 20.0, 1e-6);
  // Beyond a maximum distance there is no projection.
  double maximum = 1.0;
  mode = 0;
  EXPECT_EQ(ops.ClosestPoint(face, above, mode, position, result, uv, distance, &maximum), S_FALSE);
  EXPECT_EQ(distance, 1e50);
  // On a vertex the point stays itself.
  Attrb* vertex = db.Records(VyrQelGeomVertex)[0];
  distance = 7.0;
  EXPECT_EQ(ops.ClosestPoint(vertex, above, mode, position, result, uv, distance, nullptr), S_OK);
  EXPECT_EQ(distance, 7.0);
  EXPECT_EQ(result.z, 5.0);
  // On an edge the parameter is normalised.
  Attrb* edge = db.Records(VyrQelGeomEdge)[0];
  const Medus* use = EdgeUses(edge)[0];
  const VyrQelXYZ a = PointOf(use->start), b = PointOf(use->end);
  const VyrQelXYZ quarter{0.75 * a.x + 0.25 * b.x, 0.75 * a.y + 0.25 * b.y, 3.0};
  EXPECT_EQ(ops.ClosestPoint(edge, quarter, mode, position, result, uv, distance, nullptr), S_OK);
  EXPECT_NEAR(uv.u, 0.25, 1e-6);
  EXPECT_NEAR(distance, 3.0, 1e-6);
}

TEST(CellDatabase, IntersectionsWithPlanesAndSegments)
{
  Loaded db(VyrTestBodies::Box());
  VyrQelGeomOperators& ops = db.operators;
  double tolerance = 1e-3;
  const VyrQelXYZ planeXY[2] = {{1, 0, 0}, {0, 2, 0}};  // directions are normalised
  VyrQelUV t{};
  VyrQelXYZ point{};
  int kind = -1;
  ops.IntersectLinePlane({1, 1, -5}, {1, 1, 5}, {0, 0, 0}, planeXY, tolerance, t, point, kind);
  EXPECT_EQ(kind, 2);
  EXPECT_NEAR(t.u, 5.0, 1e-9);
  EXPECT_NEAR(point.z, 0.0, 1e-9);
  ops.IntersectLinePlane({1, 1, 0}, {1, 1, 5}, {0, 0, 0}, planeXY, tolerance, t, point, kind);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(t.u, 0.0);
  ops.IntersectLinePlane({1, 1, -5}, {1, 1, 0}, {0, 0, 0}, planeXY, tolerance, t, point, kind);
  EXPECT_EQ(kind, 3);
  EXPECT_NEAR(t.u, 5.0, 1e-9);
  ops.IntersectLinePlane({1, 1, 1}, {1, 1, 5}, {0, 0, 0}, planeXY, tolerance, t, point, kind);
  EXPECT_EQ(kind, 0);

  // A segment through the box along z crosses the bottom and top faces once each.
  int crossings = 0;
  int lying = 0;
  for (Attrb* face : db.Records(VyrQelGeomFace))
  {
    int maximum = 4, count = 0, sides[4] = {};
    VyrQelXYZ points[4] = {};
    VyrQelUVW parameters[4] = {};
    ops.IntersectFace(face, {5, 10, -10}, {5, 10, 40}, maximum, count, sides, tolerance, points, parameters);
    crossings += count;
    // A maximum of 0 leaves room for nothing, and nothing is written.
    int none = 0, written = -1, guard[1] = {7};
    ops.IntersectFace(face, {5, 10, -10}, {5, 10, 40}, none, written, guard, tolerance, points, parameters);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(guard[0], 7);
    for (int i = 0; i < count; ++i)
    {
      EXPECT_NEAR(points[i].x, 5.0, 1e-9);
      EXPECT_TRUE(std::fabs(points[i].z) < 1e-9 || std::fabs(points[i].z - 30.0) < 1e-9);
      EXPECT_NEAR(parameters[i].w, points[i].z + 10.0, 1e-9);
      EXPECT_EQ(sides[i], 1);
    }
    // A segment lying in a face, with a negative maximum, is reported as such.
    VyrQelXYZ low{}, high{};
    ops.GetGeomBox(face, low, high);
    // (The host's box reaches its tolerance beyond the face.)
    if (std::fabs(low.z) < 1e-6 && std::fabs(high.z) < 1e-6)
    {
      ++lying;
      maximum = -4;
      ops.IntersectFace(face, {1, 1, 0}, {8, 15, 0}, maximum, count, sides, tolerance, points, parameters);
      EXPECT_EQ(count, -1);
      // So is one across the face with both ends beyond it; one in the face's plane that stays off
      // the face meets nothing.
      ops.IntersectFace(face, {-5, 10, 0}, {15, 10, 0}, maximum, count, sides, tolerance, points, parameters);
      EXPECT_EQ(count, -1);
      ops.IntersectFace(face, {40, 50, 0}, {45, 60, 0}, maximum, count, sides, tolerance, points, parameters);
      EXPECT_EQ(count, 0);
    }
  }
  EXPECT_EQ(crossings, 2);
  EXPECT_EQ(lying, 1);

  // The first crossing of an edge along z with the plane z = 10, and none away from p1.
  for (Attrb* edge : db.Records(VyrQelGeomEdge))
  {
    const Medus* use = EdgeUses(edge)[0];
    const VyrQelXYZ a = PointOf(use->start), b = PointOf(use->end);
    if (std::fabs(a.z - b.z) < 29.0)
      continue;
    const VyrQelUV t1{0.0, 0.0}, t2{1.0, 0.0};
    const VyrQelXYZ far{1e3, 1e3, 1e3};
    double at = -1.0;
    int found = -1;
    VyrQelXYZ crossing{};
    ops.IntersectCurve(edge, t1, t2, far, far, {0, 0, 10}, planeXY, tolerance, crossing, at, found);
    EXPECT_EQ(found, 1);
    EXPECT_NEAR(crossing.z, 10.0, 1e-9);
    EXPECT_NEAR(at, a.z < b.z ? 1.0 / 3.0 : 2.0 / 3.0, 1e-9);
    ops.IntersectCurve(edge, t1, t2, crossing, far, {0, 0, 10}, planeXY, tolerance, crossing, at, found);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(at, 1.0);
  }
}

TEST(CellDatabase, EntryPointsWalkAndNameTheRecords)
{
  int zero = 0, flag = 0, mode = 1, value = 0;
  InitGeomFortran(nullptr);
  EXPECT_EQ(octpflg(&zero, &flag, &mode, &value), 1);

  Loaded db(VyrTestBodies::Box());
  InitGeomFortran(&db.operators);
  int type = VyrQelGeomEdge, cell = 0, edges = 0;
  for (octpnxt(&type, &cell); cell != 0; octpnxt(&type, &cell))
    ++edges;
  EXPECT_EQ(edges, 12);
  for (const auto& [kind, expected] : std::vector<std::pair<int, int>>{{-20, 1}, {20, 1}, {0, 27}, {-13, 12}, {13, 24}, {5, 0}})
  {
    int k = kind, size = -1;
    octpsiz(&k, &size);
    EXPECT_EQ(size, expected) << kind;
  }
  // A number from outside that names no record is none, not a record beyond the pages.
  EXPECT_EQ(GetAttribute(28), nullptr);
  EXPECT_EQ(GetAttribute(-1), nullptr);
  EXPECT_NE(GetAttribute(27), nullptr);
  int one = 1, what = 10;
  octpatt(&one, &what, &value);
  EXPECT_EQ(value, 1);
  // Flags 0 to 9 are kept per record.
  flag = 3;
  mode = 0;
  value = 1;
  EXPECT_EQ(octpflg(&one, &flag, &mode, &value), 0);
  mode = 1;
  value = 0;
  octpflg(&one, &flag, &mode, &value);
  EXPECT_EQ(value, 1);

  char name[81] = {};
  octpnam(&one, name);
  const std::string text(name, 80);
  VyrCell* first = db.operators.GetCell(1);
  const std::string expectedName = std::string(first->IsA()) + std::to_string(first->GetTag()) + ":1";
  EXPECT_EQ(text, expectedName + std::string(80 - expectedName.size(), ' '));

  int face = db.Records(VyrQelGeomFace)[0]->number, maximum = 1, volumes[2] = {}, count = 0, multiple = 0,
      overflow = 0;
  octpmsh(&face, &maximum, volumes, &count, &multiple, &overflow);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(overflow, 0);
  EXPECT_EQ(volumes[0], db.Records(VyrQelGeomVolume)[0]->number);

  int status = 0;
  VyrQelUV uv{0.0, 0.0};
  VyrQelXYZ point{};
  int edge = db.Records(VyrQelGeomEdge)[0]->number;
  EXPECT_EQ(ocogept(&edge, &uv, &point, &status), 0);
  EXPECT_EQ(status, 0);
  int start = 0, end = 0, closed = 0;
  ocedcf(&edge, &start, &end, &closed);
  EXPECT_EQ(closed, -1);
  double t = -1.0;
  ocogv2e(&end, &edge, &t);
  EXPECT_EQ(t, 1.0);

  // The live records numbered for the mesher: every live vertex, edge and face has one link.
  const int total = db.operators.GetNumberOfCell(0);
  std::vector<int> list(static_cast<std::size_t>(total)), association(static_cast<std::size_t>(total)),
      offsets(static_cast<std::size_t>(total) + 1), links(static_cast<std::size_t>(total)), allVolumes(2);
  int n = 0, all = 2;
  ocwrdo(&all, nullptr, &n, allVolumes.data(), list.data(), association.data(), offsets.data(), links.data());
  EXPECT_EQ(n, total);
  EXPECT_EQ(offsets[static_cast<std::size_t>(total)], total - 1);
  EXPECT_EQ(allVolumes[0], db.Records(VyrQelGeomVolume)[0]->number);
  InitGeomFortran(nullptr);
}

TEST(CellDatabase, NormalsPointOneWayOverAShellAndOutOfASolid)
{
  {
    Loaded box(VyrTestBodies::Box());
    for (Attrb* face : box.Records(VyrQelGeomFace))
    {
      VyrQelUV low{}, high{};
      box.operators.GetParamBox(face, low, high);
      const VyrQelUV middle{0.5 * (low.u + high.u), 0.5 * (low.v + high.v)};
      VyrQelXYZ at{}, normal{};
      box.operators.Eval(face, middle, at);
      box.operators.EvalNormal(face, middle, normal);
      // One millimetre against the normal from a face's centre lies inside [0,10]x[0,20]x[0,30].
      const double x = at.x - normal.x, y = at.y - normal.y, z = at.z - normal.z;
      EXPECT_TRUE(x > 0 && x < 10 && y > 0 && y < 20 && z > 0 && z < 30) << x << " " << y << " " << z;
    }
  }
  Loaded tube(VyrTestBodies::Tube());
  std::vector<int> sides;
  for (Attrb* face : tube.Records(VyrQelGeomFace))
  {
    VyrQelUV low{}, high{};
    tube.operators.GetParamBox(face, low, high);
    const VyrQelUV middle{0.5 * (low.u + high.u), 0.5 * (low.v + high.v)};
    VyrQelXYZ at{}, normal{};
    tube.operators.Eval(face, middle, at);
    tube.operators.EvalNormal(face, middle, normal);
    const double radial = at.x * normal.x + at.y * normal.y;
    EXPECT_NEAR(std::fabs(radial), 10.0, 1e-9);
    sides.push_back(radial > 0 ? 1 : -1);
    // From the axis every point of the wall is 10 away.
    int mode = 0, position = 0;
    VyrQelXYZ result{};
    VyrQelUV uv{};
    double distance = 0.0;
    EXPECT_EQ(tube.operators.ClosestPoint(face, {0.0, 0.0, 20.0}, mode, position, result, uv, distance, nullptr),
              S_OK);
    EXPECT_NEAR(distance, 10.0, 1e-6);
  }
  ASSERT_EQ(sides.size(), 2u);
  EXPECT_EQ(sides[0], sides[1]);
  // A segment across the tube meets its wall twice.
  int crossings = 0;
  double tolerance = 1e-3;
  for (Attrb* face : tube.Records(VyrQelGeomFace))
  {
    int maximum = 4, count = 0, faceSides[4] = {};
    VyrQelXYZ points[4] = {};
    VyrQelUVW parameters[4] = {};
    tube.operators.IntersectFace(face, {-20, 1, 15}, {20, 1, 15}, maximum, count, faceSides, tolerance, points,
                                 parameters);
    crossings += count;
    for (int i = 0; i < count; ++i)
      EXPECT_NEAR(std::hypot(points[i].x, points[i].y), 10.0, 1e-6);
  }
  EXPECT_EQ(crossings, 2);
}

TEST(CellDatabase, EntryPointsRefuseNumbersThatNameNoRecord)
{
  Loaded db(VyrTestBodies::Box());
  ASSERT_EQ(db.loaded, S_OK);
  InitGeomFortran(&db.operators);
  int edge = db.Records(VyrQelGeomEdge)[0]->number;
  int mode = 0, status = 0;
  VyrQelXYZ point{0.5, 0.5, 0.5}, result{};
  VyrQelUV uv{0.0, 0.0};
  double distance = -1.0;
  // A query that goes through leaves the status as the caller set it.
  EXPECT_EQ(ocogcep(&edge, &point, &mode, &result, &uv, &distance, &status), 0);
  EXPECT_EQ(status, 0);
  EXPECT_GE(distance, 0.0);

  // Numbers beyond the records, below 1, or 0 where a record is needed: a fatal error that the
  // host's request guard reports, never a read outside the pages.
  const int total = db.operators.GetNumberOfCell(0);
  for (int bad : {total + 1, -3, 0})
  {
    int what = 10, value = 0, start = 0, end = 0, owner = 0;
    EXPECT_THROW(ocogcep(&bad, &point, &mode, &result, &uv, &distance, &status), VyrFatalError) << bad;
    EXPECT_THROW(octpatt(&bad, &what, &value), VyrFatalError) << bad;
    EXPECT_THROW(ocogsup(&bad, &owner), VyrFatalError) << bad;
    EXPECT_THROW(ocogv2e(&start, &bad, &distance), VyrFatalError) << bad;
    // The ends of no edge are none.
    start = end = 7;
    octpve(&bad, &start, &end);
    EXPECT_EQ(start, 0) << bad;
    EXPECT_EQ(end, 0) << bad;
  }
  InitGeomFortran(nullptr);
}

// A broken invariant of an entry point is raised under the entry points' own unit, in the module's
// backslash form, with the condition it names.
TEST(CellDatabase, EntryPointsRaiseTheirBrokenInvariantsUnderTheirUnit)
{
  Loaded db(VyrTestBodies::Box());
  ASSERT_EQ(db.loaded, S_OK);
  InitGeomFortran(&db.operators);
  const struct
  {
    const char* entry;
    const char* condition;
    void (*call)();
  } cases[] = {
      {"ocogv2e", "p",
       [] {
         int vertex = 0, none = 0;
         double t = -1.0;
         ocogv2e(&vertex, &none, &t);
       }},
      {"ocogrec", "Attr",
       [] {
         int none = 0;
         ocogrec(&none);
       }},
  };
  for (const auto& test : cases)
  {
    SCOPED_TRACE(test.entry);
    try
    {
      test.call();
      ADD_FAILURE() << "no fatal error";
    }
    catch (const VyrFatalError& error)
    {
      EXPECT_EQ(error.Text(), test.condition);
      EXPECT_EQ(error.File(), "VyrQelGeometry.m\\src\\VyrQelGeomOperFortran");
    }
  }
  InitGeomFortran(nullptr);
}

TEST(CellDatabase, AClosedEdgeClosesItsLoopOnlyWhenAloneInIt)
{
  // The box has no closed edge: one is made by joining an edge's ends in its records.
  Loaded db(VyrTestBodies::Box());
  ASSERT_EQ(db.loaded, S_OK);
  InitGeomFortran(&db.operators);
  Attrb* edge = db.Records(VyrQelGeomEdge)[0];
  for (auto* use = static_cast<Medus*>(edge->firstUse); use; use = use->nextOfEdge)
    use->end = use->start;
  // Every other edge of its two faces runs the other way round the same loop.
  auto others = [&](int loop) {
    for (const Medus* own : EdgeUses(edge))
      for (const Medus* use : FaceChain(own->face))
        if (use->edge != edge)
          const_cast<Medus*>(use)->loop = own->loop > 0 ? -loop : loop;
  };
  int number = edge->number, start = 0, end = 0, closed = 7;
  others(1);
  ocedcf(&number, &start, &end, &closed);
  EXPECT_EQ(start, end);
  EXPECT_EQ(closed, 0);
  // Alone in its loop, the edge closes it.
  others(2);
  ocedcf(&number, &start, &end, &closed);
  EXPECT_EQ(closed, 1);
  InitGeomFortran(nullptr);
}

// The face parameters of a vertex or of an edge point, evaluated on the face, give the point back:
// through the pcurve on the tube's cylinder, through the plane on the holed plate.
TEST(CellDatabase, FaceParametersOfVerticesAndEdgePointsLieOnThePoint)
{
  for (VyrBody_var body : {VyrTestBodies::Tube(), VyrTestBodies::PlateWithHole()})
  {
    Loaded db(body);
    ASSERT_EQ(db.loaded, S_OK);
    for (Attrb* face : db.Records(VyrQelGeomFace))
    {
      const std::vector<const Medus*> chain = FaceChain(face);
      ASSERT_FALSE(chain.empty());
      for (const Medus* use : chain)
      {
        auto* edge = const_cast<Attrb*>(use->edge);
        VyrQelXYZ onEdge{};
        db.operators.Eval(edge, {0.3, 0.0}, onEdge);
        VyrQelUV uv{};
        db.operators.GetFaceParam(edge, face, onEdge, {0.3, 0.0}, uv);
        VyrQelXYZ onFace{};
        db.operators.Eval(face, uv, onFace);
        const double edgePoint[3] = {onEdge.x, onEdge.y, onEdge.z};
        EXPECT_LT(Distance(onFace, edgePoint), 1e-6);

        auto* vertex = const_cast<Attrb*>(use->end);
        const VyrQelXYZ corner = PointOf(vertex);
        db.operators.GetFaceParam(vertex, face, corner, {0.5, 0.0}, uv);
        db.operators.Eval(face, uv, onFace);
        const double cornerPoint[3] = {corner.x, corner.y, corner.z};
        EXPECT_LT(Distance(onFace, cornerPoint), 1e-6);
      }
    }
  }
}

// The host edge and face form of the projection: the record's answer with the projection kept on the
// face, and the parameter of the point found; a cell the database does not hold is refused, and a
// maximum distance exceeded answers 1 with no distance.
TEST(CellDatabase, HostEdgesAndFacesProjectThroughTheirRecords)
{
  Loaded db(VyrTestBodies::Plate());
  ASSERT_EQ(db.loaded, S_OK);
  VyrQelGeomOperators& ops = db.operators;
  auto* face = static_cast<VyrFace*>(db.body->GetCell(2, 1));
  const double point[3] = {50.0, -30.0, 20.0};
  double result[3] = {1, 1, 1};
  double distance = 0.0;
  VyrSurParam onFace;
  ASSERT_EQ(ops.ClosestPoint(face, point, result, distance, onFace, nullptr), S_OK);
  const double border[3] = {50.0, 0.0, 0.0};
  EXPECT_LT(Distance({result[0], result[1], result[2]}, border), 1e-6);
  EXPECT_NEAR(distance, std::sqrt(30.0 * 30.0 + 20.0 * 20.0), 1e-6);
  double evaluated[3];
  face->GetSurface()->EvalPoint(onFace, evaluated);
  EXPECT_LT(Distance({evaluated[0], evaluated[1], evaluated[2]}, border), 1e-6);
  double maximum = 10.0;
  EXPECT_EQ(ops.ClosestPoint(face, point, result, distance, onFace, &maximum), 1);
  EXPECT_EQ(distance, 1e50);

  // Every edge of the plate: the nearest point lies on it, at the parameter handed back.
  int edges = 0;
  for (int i = 1; i <= db.body->GetNumberOfCells(1); ++i)
  {
    auto* edge = static_cast<VyrEdge*>(db.body->GetCell(1, i));
    VyrCrvParam onEdge;
    ASSERT_EQ(ops.ClosestPoint(edge, point, result, distance, onEdge, nullptr), S_OK);
    VyrMathPoint at;
    edge->GetCurve()->EvalPoint(onEdge, at);
    EXPECT_LT(Distance({at.GetX(), at.GetY(), at.GetZ()}, result), 1e-6) << i;
    EXPECT_NEAR(distance, std::sqrt((point[0] - result[0]) * (point[0] - result[0]) +
                                    (point[1] - result[1]) * (point[1] - result[1]) +
                                    (point[2] - result[2]) * (point[2] - result[2])),
                1e-6);
    if (std::fabs(result[1]) < 1e-9 && std::fabs(result[0] - 50.0) < 1e-6)
      ++edges;
  }
  EXPECT_EQ(edges, 1);  // only the side y = 0 passes under the point

  // A face of another body, and null arguments.
  Loaded other(VyrTestBodies::Box());
  auto* foreign = static_cast<VyrFace*>(other.body->GetCell(2, 1));
  EXPECT_EQ(ops.ClosestPoint(foreign, point, result, distance, onFace, nullptr), E_FAIL);
  EXPECT_EQ(distance, 1e50);
  EXPECT_EQ(ops.ClosestPoint(static_cast<VyrFace*>(nullptr), point, result, distance, onFace, nullptr), E_FAIL);
  VyrCrvParam onEdge;
  EXPECT_EQ(ops.ClosestPoint(static_cast<VyrEdge*>(nullptr), point, result, distance, onEdge, nullptr), E_FAIL);
}

// Walking the related cells of each record of the box: the three faces at a vertex, the two at an edge,
// the one solid of a face and its four edges, the six faces of the solid; a walk that has ended starts
// over.
TEST(CellDatabase, TheNextRelatedCellWalksTheUsesOfARecord)
{
  Loaded db(VyrTestBodies::Box());
  ASSERT_EQ(db.loaded, S_OK);
  const VyrQelGeomOperators& ops = db.operators;
  const auto walk = [&](const Attrb* record, int mode) {
    std::vector<const Attrb*> found;
    void* iterator = nullptr;
    for (const Attrb* next = ops.GetNextUse(record, mode, iterator); next;
         next = ops.GetNextUse(record, mode, iterator))
      found.push_back(next);
    EXPECT_EQ(iterator, nullptr);
    return found;
  };
  const auto faces = db.Records(VyrQelGeomFace);
  const std::set<const Attrb*> allFaces(faces.begin(), faces.end());
  const Attrb* volume = db.Records(VyrQelGeomVolume)[0];
  const auto ofKind = [&](const std::vector<const Attrb*>& cells, int type, size_t count) {
    EXPECT_EQ(cells.size(), count);
    EXPECT_EQ(std::set<const Attrb*>(cells.begin(), cells.end()).size(), count);
    for (const Attrb* cell : cells)
      EXPECT_EQ(VyrQelBDTopoAttrb::GetGeomType(cell), static_cast<std::uint32_t>(type));
  };
  for (const Attrb* vertex : db.Records(VyrQelGeomVertex))
    ofKind(walk(vertex, 0), VyrQelGeomFace, 3);
  for (const Attrb* edge : db.Records(VyrQelGeomEdge))
    ofKind(walk(edge, 0), VyrQelGeomFace, 2);
  for (const Attrb* face : faces)
  {
    EXPECT_EQ(walk(face, 1), std::vector<const Attrb*>{volume});
    const std::vector<const Attrb*> edges = walk(face, 0);
    ofKind(edges, VyrQelGeomEdge, 4);
    for (const Attrb* edge : edges)
    {
      const std::vector<const Attrb*> besides = walk(edge, 0);
      EXPECT_NE(std::find(besides.begin(), besides.end(), face), besides.end());
    }
  }
  const std::vector<const Attrb*> ofVolume = walk(volume, 0);
  ofKind(ofVolume, VyrQelGeomFace, 6);
  EXPECT_EQ(std::set<const Attrb*>(ofVolume.begin(), ofVolume.end()), allFaces);
  // Once ended, the same iterator starts over.
  void* iterator = nullptr;
  const Attrb* first = ops.GetNextUse(volume, 0, iterator);
  while (ops.GetNextUse(volume, 0, iterator))
  {
  }
  EXPECT_EQ(ops.GetNextUse(volume, 0, iterator), first);
}

// The position of a surface parameter on the holed plate's face: inside the material, on the hole's
// circle, or in the hole (outside the face).
TEST(CellDatabase, AParameterOfTheSurfaceIsInsideOnOrOutsideTheFace)
{
  Loaded holed(VyrTestBodies::PlateWithHole());
  ASSERT_EQ(holed.loaded, S_OK);
  Attrb* face = holed.Records(VyrQelGeomFace)[0];
  struct Case
  {
    VyrQelXYZ point;
    int position;
  };
  const Case cases[] = {{{30.0, 20.0, 0.0}, -1}, {{60.0, 30.0, 0.0}, 0}, {{55.0, 30.0, 0.0}, 1}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.point.x);
    int mode = 0;
    int position = 7;
    VyrQelXYZ result{};
    VyrQelUV uv{};
    double distance = 0.0;
    ASSERT_EQ(holed.operators.ClosestPoint(face, c.point, mode, position, result, uv, distance, nullptr), S_OK);
    EXPECT_NEAR(distance, 0.0, 1e-9);
    position = 7;
    holed.operators.GetPosition(face, uv, position);
    EXPECT_EQ(position, c.position);
  }
}

// Over the box's six faces: each is planar, lies on a surface of its own, has a box flat across its
// plane inside the body's [0, 10] x [0, 20] x [0, 30], bounds the volume in its own sense and shares
// an edge with four others; the tolerance is the operators' own, and a record's counter and the
// operators' box are kept as written.
TEST(CellDatabase, EntryPointsMeasureTheFacesOfTheBox)
{
  Loaded db(VyrTestBodies::Box());
  InitGeomFortran(&db.operators);
  double tolerance = -1.0;
  EXPECT_EQ(ocogtol(&tolerance), 0);
  EXPECT_EQ(tolerance, db.operators.GetTolerance());
  EXPECT_GT(tolerance, 0.0);

  const std::vector<Attrb*> faces = db.Records(VyrQelGeomFace);
  ASSERT_EQ(faces.size(), 6u);
  std::vector<int> flatAxes(3, 0);
  for (std::size_t i = 0; i < faces.size(); ++i)
  {
    int face = faces[i]->number;
    EXPECT_EQ(ocogrec(&face), 1) << i;
    EXPECT_EQ(ocogcsu(&face, &face), 1) << i;
    int next = faces[(i + 1) % faces.size()]->number;
    EXPECT_EQ(ocogcsu(&face, &next), 0) << i;
    VyrQelXYZ low{-1, -1, -1};
    VyrQelXYZ high{-1, -1, -1};
    EXPECT_EQ(ocogboi(&face, &low, &high), 0);
    const double lows[3] = {low.x, low.y, low.z};
    const double highs[3] = {high.x, high.y, high.z};
    const double extents[3] = {10.0, 20.0, 30.0};
    int flat = 0;
    for (int k = 0; k < 3; ++k)
    {
      EXPECT_GE(lows[k], -1e-3) << i << " " << k;
      EXPECT_LE(highs[k], extents[k] + 1e-3) << i << " " << k;
      if (highs[k] - lows[k] < 1e-3)
      {
        ++flat;
        ++flatAxes[static_cast<std::size_t>(k)];
      }
      else
        EXPECT_NEAR(highs[k] - lows[k], extents[k], 1e-3) << i << " " << k;
    }
    EXPECT_EQ(flat, 1) << i;

    // Its sense in the volume, and the cells it has in common with the other faces.
    int volume = db.Records(VyrQelGeomVolume)[0]->number;
    int none = 0;
    int orientation = 0;
    ocogfor(&face, &none, &orientation);
    EXPECT_EQ(orientation, db.operators.GetFaceOrientation(faces[i]));
    EXPECT_NE(orientation, 0);
    ocogfor(&face, &volume, &orientation);
    EXPECT_EQ(orientation, db.operators.IsBoundaryOf(faces[i], db.Records(VyrQelGeomVolume)[0]));
    int bounds = 0;
    ocogbnd(&volume, &face, nullptr, &bounds);
    EXPECT_EQ(bounds, orientation);
    int sharedEdges = 0;
    for (const Attrb* other : faces)
    {
      int otherNumber = other->number;
      int common = -1;
      int type = -1;
      octplnk(&face, &otherNumber, &common, &type);
      sharedEdges += type == VyrQelGeomEdge ? 1 : 0;
      if (other != faces[i])
      {
        EXPECT_NE(common, 0);
      }
    }
    EXPECT_EQ(sharedEdges, 4);
  }
  EXPECT_EQ(flatAxes, (std::vector<int>{2, 2, 2}));  // two faces across each axis

  // A record's counter and the operators' box are written and read back.
  int write = 0, read = 1, first = faces[0]->number, count = 17, back = 0;
  octpsom(&write, &first, &count);
  octpsom(&read, &first, &back);
  EXPECT_EQ(back, 17);
  double origin[3] = {1.0, 2.0, 3.0}, size[3] = {4.0, 5.0, 6.0};
  octpbox(&write, origin, size);
  double originBack[3] = {}, sizeBack[3] = {};
  octpbox(&read, originBack, sizeBack);
  for (int k = 0; k < 3; ++k)
  {
    EXPECT_EQ(originBack[k], origin[k]) << k;
    EXPECT_EQ(sizeBack[k], size[k]) << k;
  }
  InitGeomFortran(nullptr);
}

// Two neighbouring faces of the box and the edge between them given as a list of cells: the database
// holds the two faces, each used against its listed sense, with the edges and corners of their loops,
// the shared edge once, and no volume; a missing list or missing orientations load nothing.
TEST(CellDatabase, AListOfCellsLoadsItsFacesWithTheirLoops)
{
  VyrBody_var body = VyrTestBodies::Box();
  VyrQelGeomOperators operators;
  EXPECT_EQ(operators.AddCells(nullptr, nullptr, nullptr), E_FAIL);
  VyrListPtrVyrCell cells;
  VyrRawCollint orientations;
  EXPECT_EQ(operators.AddCells(&cells, nullptr, nullptr), E_FAIL);

  // The first face and the face across the first edge of its boundary.
  auto* first = static_cast<VyrFace*>(body->GetCell(2, 1));
  VyrListPtrVyrCell border;
  first->GetBorderCells(1, border);
  ASSERT_GT(border.Size(), 0);
  VyrCell* shared = border[1];
  VyrListPtrVyrCell beside;
  shared->GetIncidentCells(2, beside);
  ASSERT_EQ(beside.Size(), 2);
  VyrCell* neighbour = beside[1] == first ? beside[2] : beside[1];
  cells.Append(nullptr);  // passed over
  cells.Append(first);
  cells.Append(neighbour);
  cells.Append(shared);  // already loaded with the faces
  for (int orientation : {1, 1, -1, 1})
    orientations.Append(orientation);
  ASSERT_EQ(operators.AddCells(&cells, &orientations, nullptr), S_OK);

  const auto count = [&](int type)
  {
    int n = 0;
    for (Attrb* record = nullptr; operators.Next(type, record);)
      ++n;
    return n;
  };
  EXPECT_EQ(count(VyrQelGeomFace), 2);
  EXPECT_EQ(count(VyrQelGeomEdge), 7);
  EXPECT_EQ(count(VyrQelGeomVertex), 6);
  EXPECT_EQ(count(VyrQelGeomVolume), 0);
  // Each face's use turned against the sense it was listed with, on its surface's side.
  int type = VyrQelGeomFace;
  for (Attrb* record = nullptr; operators.Next(type, record);)
  {
    short sense = 0;
    ASSERT_NE(static_cast<VyrFace*>(record->cell)->GetSurface(&sense), nullptr);
    const int listed = record->cell == neighbour ? -1 : 1;
    EXPECT_EQ(operators.GetFaceOrientation(record), -(sense * listed));
  }
}
