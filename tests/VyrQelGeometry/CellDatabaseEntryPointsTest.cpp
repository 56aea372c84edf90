// The geometric queries of the outside octree mesher through its flat entry points: every answer set
// against the geometry of the box, whatever edge and face the database lists first.
#include "CellDatabaseFixture.h"
#include "VyrCell.h"
#include "VyrMathVector.h"
#include "VyrQelGeomEntryPoints.h"
#include "VyrQelGeomType.h"
#include "VyrTestBodies.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
VyrMathVector Vector(const VyrQelXYZ& p) { return {p.x, p.y, p.z}; }
VyrQelXYZ Point(const VyrMathVector& v) { return {v[0], v[1], v[2]}; }

constexpr double kClose = 1e-6;

void ExpectAt(const VyrQelXYZ& point, const VyrMathVector& expected)
{
  EXPECT_LT((Vector(point) - expected).Norm(), kClose)
      << point.x << " " << point.y << " " << point.z << " against " << expected[0] << " " << expected[1]
      << " " << expected[2];
}

// Makes the database current for one test and forgets it on the way out.
struct Current
{
  explicit Current(VyrQelGeomOperators& operators) { InitGeomFortran(&operators); }
  ~Current() { InitGeomFortran(nullptr); }
  Current(const Current&) = delete;
  Current& operator=(const Current&) = delete;
};
}  // namespace

// An edge of the box: its ends at the normalised parameters 0 and 1, its length, its tangent, no
// curvature, points at fractions of its length, the closest point of a point beside it, and the
// crossing with a plane across it.
TEST(CellDatabaseEntryPoints, AnEdgeAnswersAsAStraightSegment)
{
  Loaded box(VyrTestBodies::Box());
  ASSERT_EQ(box.loaded, S_OK);
  const Current current(box.operators);
  int edge = box.Records(VyrQelGeomEdge)[0]->number;
  int status = 0;
  VyrQelUV at{0.0, 0.0};
  VyrQelXYZ point{};
  ASSERT_EQ(ocogept(&edge, &at, &point, &status), 0);
  const VyrMathVector start = Vector(point);
  at.u = 1.0;
  ASSERT_EQ(ocogept(&edge, &at, &point, &status), 0);
  const VyrMathVector end = Vector(point);
  const VyrMathVector along = end - start;
  const double length = along.Norm();
  ASSERT_GT(length, 9.0);
  double recorded = 0.0;
  EXPECT_EQ(ocoglon(&edge, &recorded), 0);
  EXPECT_NEAR(recorded, length, kClose * length);

  // The first derivative lies along the edge, the same through both entry points.
  at.u = 0.5;
  VyrQelXYZ derivative{}, derivatives[2] = {};
  double norm = 0.0;
  EXPECT_EQ(ocogetg(&edge, &at, &derivative, &norm), 0);
  EXPECT_GT(norm, 0.0);
  EXPECT_NEAR(norm, Vector(derivative).Norm(), 1e-12);
  EXPECT_LT((Vector(derivative) ^ along).Norm(), kClose * norm * length);
  EXPECT_EQ(ocogfpl(&edge, &at, derivatives, &status), 0);
  ExpectAt(derivatives[0], Vector(derivative));
  double curvature[2] = {-1.0, -1.0};
  EXPECT_EQ(ocogcur(&edge, &at, curvature, &status), 0);
  EXPECT_NEAR(curvature[0], 0.0, 1e-12);

  // Points at a quarter and three quarters of the length; any mode but 1 writes nothing.
  int mode = 1, n = 2;
  double abscissas[2] = {0.25, 0.75}, parameters[2] = {-1.0, -1.0};
  VyrQelXYZ points[2] = {};
  EXPECT_EQ(ocogeac(&mode, &edge, &n, abscissas, parameters, points), 0);
  ExpectAt(points[0], start + 0.25 * along);
  ExpectAt(points[1], start + 0.75 * along);
  mode = 0;
  VyrQelXYZ untouched[2] = {{7.0, 7.0, 7.0}, {7.0, 7.0, 7.0}};
  EXPECT_EQ(ocogeac(&mode, &edge, &n, abscissas, parameters, untouched), 0);
  ExpectAt(untouched[0], {7.0, 7.0, 7.0});

  // A point 3 away from the middle, square to the edge; an edge query has no position.
  const VyrMathVector across =
      (std::fabs(along[0]) > 0.5 * length ? VyrMathVector(0, 1, 0) : VyrMathVector(1, 0, 0));
  const VyrMathVector middle = start + 0.5 * along;
  VyrQelXYZ beside = Point(middle + 3.0 * across), closest{};
  int position = 7;
  double distance = -1.0;
  mode = 0;
  EXPECT_EQ(ocogcfp(&edge, &beside, &mode, &position, &closest, &at, &distance, &status), 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(position, -1);
  EXPECT_NEAR(distance, 3.0, kClose);
  ExpectAt(closest, middle);

  // The plane square to the edge through its point at 0.4.
  const VyrMathVector unit = along / length;
  const VyrMathVector other = unit ^ across;
  VyrQelXYZ origin = Point(start + 0.4 * along), directions[2] = {Point(across), Point(other)};
  VyrQelXYZ p1 = Point(start), p2 = Point(end), crossing{};
  VyrQelUV t1{0.0, 0.0}, t2{1.0, 0.0};
  double tolerance = 1e-6, t = -1.0;
  int found = 0;
  EXPECT_EQ(
      ocogepl(&edge, &t1, &t2, nullptr, &p1, &p2, &origin, directions, &tolerance, &crossing, &t, &found), 0);
  EXPECT_EQ(found, 1);
  EXPECT_NEAR(t, 0.4, kClose);
  ExpectAt(crossing, start + 0.4 * along);
}

// A face of the box: a plane with its unit normal and no curvature, a point inside its parameter box
// inside it and one beyond outside, the foot of a point above it, the crossing of a segment through
// it, and the parameters of its vertices and edge points on it.
TEST(CellDatabaseEntryPoints, AFaceAnswersAsAPlaneRectangle)
{
  Loaded box(VyrTestBodies::Box());
  ASSERT_EQ(box.loaded, S_OK);
  const Current current(box.operators);
  int face = box.Records(VyrQelGeomFace)[0]->number;
  EXPECT_NE(ocogrec(&face), 0);
  VyrQelUV low{}, high{};
  EXPECT_EQ(ocoglim(&face, &low, &high), 0);
  VyrQelUV middle{0.5 * (low.u + high.u), 0.5 * (low.v + high.v)};
  int status = 0;
  VyrQelXYZ at{}, normal{}, derivatives[2] = {};
  ASSERT_EQ(ocogept(&face, &middle, &at, &status), 0);
  ASSERT_EQ(ocogfno(&face, &middle, &normal, &status), 0);
  ASSERT_EQ(ocogfpl(&face, &middle, derivatives, &status), 0);
  const VyrMathVector centre = Vector(at), up = Vector(normal);
  EXPECT_NEAR(up.Norm(), 1.0, kClose);
  EXPECT_NEAR(up * Vector(derivatives[0]), 0.0, kClose);
  EXPECT_NEAR(up * Vector(derivatives[1]), 0.0, kClose);
  double curvatures[2] = {-1.0, -1.0};
  EXPECT_EQ(ocogcur(&face, &middle, curvatures, &status), 0);
  EXPECT_NEAR(curvatures[0], 0.0, 1e-12);
  EXPECT_NEAR(curvatures[1], 0.0, 1e-12);

  int position = 0;
  EXPECT_EQ(ocogepf(&face, &middle, &position, &status), 0);
  EXPECT_EQ(position, -1);
  VyrQelUV beyond{high.u + (high.u - low.u), middle.v};
  EXPECT_EQ(ocogepf(&face, &beyond, &position, &status), 0);
  EXPECT_EQ(position, 1);

  // The foot of a point 2 above the centre, with the face's position of it.
  VyrQelXYZ above = Point(centre + 2.0 * up), foot{};
  VyrQelUV uv{};
  int mode = 1;
  double distance = -1.0;
  position = 0;
  EXPECT_EQ(ocogcfp(&face, &above, &mode, &position, &foot, &uv, &distance, &status), 0);
  EXPECT_NEAR(distance, 2.0, kClose);
  ExpectAt(foot, centre);
  EXPECT_EQ(position, -1);

  // A segment through the centre crosses the face once there.
  VyrQelXYZ a = Point(centre + 5.0 * up), b = Point(centre - 5.0 * up), points[4] = {};
  VyrQelUVW parameters[4] = {};
  int maximum = 4, count = 0, sides[4] = {};
  double tolerance = 1e-3;
  EXPECT_EQ(ocogfce(&face, &a, &b, &maximum, &count, sides, &tolerance, points, parameters, &status), 0);
  ASSERT_EQ(count, 1);
  ExpectAt(points[0], centre);
  EXPECT_EQ(std::abs(sides[0]), 1);

  // A segment from 1 above to 3 below against the face's plane: inside it, 1 mm from its start.
  VyrQelXYZ from = Point(centre + up), to = Point(centre - 3.0 * up), origin = at, crossing{};
  VyrQelUV t{};
  int kind = -1;
  EXPECT_EQ(ocogpln(&from, &to, &origin, derivatives, &tolerance, &t, &crossing, &kind), 0);
  EXPECT_NEAR(t.u, 1.0, kClose);
  EXPECT_EQ(kind, 2);
  ExpectAt(crossing, centre);

  // The start of the face's first edge and the edge's middle, and the face's parameters there.
  Attrb* faceRecord = box.Records(VyrQelGeomFace)[0];
  const auto* faceUse = static_cast<const Mfcus*>(faceRecord->firstUse);
  ASSERT_NE(faceUse, nullptr);
  const Medus* use = faceUse->firstEdgeUse;
  ASSERT_NE(use, nullptr);
  int edge = use->edge->number, start = 0, end = 0;
  octpve(&edge, &start, &end);
  VyrQelUV onEdge{0.0, 0.0};
  VyrQelXYZ first{};
  ASSERT_EQ(ocogept(&start, &onEdge, &first, &status), 0);
  VyrQelUV onFace{};
  EXPECT_EQ(ocogv2f(&start, &face, &first, &onFace), 0);
  VyrQelXYZ back{};
  ocogept(&face, &onFace, &back, &status);
  ExpectAt(back, Vector(first));

  onEdge.u = 0.5;
  VyrQelXYZ half{};
  ocogept(&edge, &onEdge, &half, &status);
  EXPECT_EQ(ocoge2f(&edge, &face, &half, &onEdge, &onFace), 0);
  ocogept(&face, &onFace, &back, &status);
  ExpectAt(back, Vector(half));
  EXPECT_EQ(status, 0);
}

// The topology of the box through the entry points: an edge lies on two faces, both holding its
// ends, and it is the boundary between them; each vertex is the end of three edges, the most links
// upward of any record; a length of 10 takes 4 elements of 2.5.
TEST(CellDatabaseEntryPoints, TheBoxsIncidencesAnswerThroughTheirEntryPoints)
{
  Loaded box(VyrTestBodies::Box());
  ASSERT_EQ(box.loaded, S_OK);
  const Current current(box.operators);
  int edge = box.Records(VyrQelGeomEdge)[0]->number;
  int start = 0, end = 0;
  octpve(&edge, &start, &end);

  std::vector<int> faces;
  int mode = 1, related = 0;
  void* iterator = nullptr;
  do
  {
    octprel(&edge, &mode, &iterator, &related);
    if (related)
      faces.push_back(related);
  } while (related);
  ASSERT_EQ(faces.size(), 2u);
  EXPECT_NE(faces[0], faces[1]);
  for (int face : faces)
  {
    int what = 2, type = 0;
    octpatt(&face, &what, &type);
    EXPECT_EQ(type, VyrQelGeomFace);
  }
  int common = 0;
  EXPECT_EQ(ocogsfc(&start, &end, &common), 0);
  EXPECT_TRUE(common == faces[0] || common == faces[1]) << common;
  int none = 0, position = 0;
  EXPECT_EQ(octpfr(&edge, &none, &position), 0);
  EXPECT_EQ(position, 2);

  const int total = box.operators.GetNumberOfCell(0);
  std::vector<int> offsets(static_cast<std::size_t>(total) + 1), links(100);
  int maximum = 0;
  EXPECT_EQ(ocogfle(offsets.data(), links.data(), &maximum), 0);
  EXPECT_EQ(maximum, 3);

  // The host cells of the faces, walked in the records' order.
  std::vector<VyrCell*> cells;
  Attrb* cursor = nullptr;
  while (VyrCell* cell = box.operators.NextCell(VyrQelGeomFace, cursor))
    cells.push_back(cell);
  const std::vector<Attrb*> records = box.Records(VyrQelGeomFace);
  ASSERT_EQ(cells.size(), 6u);
  ASSERT_EQ(records.size(), 6u);
  for (std::size_t i = 0; i < cells.size(); ++i)
    EXPECT_EQ(cells[i], records[i]->cell);

  double length = 10.0, size = 2.5;
  EXPECT_EQ(ocogned(&length, &size), 4);
  EXPECT_EQ(octpdum(), 0);
}

// The box's one volume contains each of its cells; a record's attributes name what it is, what its
// first use stands on, its counter and its own number; the counter is written and read back.
TEST(CellDatabaseEntryPoints, EveryCellOfTheBoxLiesInItsOneVolume)
{
  Loaded box(VyrTestBodies::Box());
  ASSERT_EQ(box.loaded, S_OK);
  const Current current(box.operators);
  const std::vector<Attrb*> solids = box.Records(VyrQelGeomVolume);
  ASSERT_EQ(solids.size(), 1u);
  const int volume = solids[0]->number;
  for (const int type : {VyrQelGeomVertex, VyrQelGeomEdge, VyrQelGeomFace, VyrQelGeomVolume})
  {
    SCOPED_TRACE(type);
    int cell = box.Records(type)[0]->number;
    int maximum = 4, count = -1, multiple = -1, overflow = -1;
    int volumes[4] = {0, 0, 0, 0};
    EXPECT_EQ(octpmsh(&cell, &maximum, volumes, &count, &multiple, &overflow), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(volumes[0], volume);
    EXPECT_EQ(multiple, 0);
    EXPECT_EQ(overflow, 0);
    // No room at all: the walk stops on the first volume.
    maximum = 0;
    EXPECT_EQ(octpmsh(&cell, &maximum, volumes, &count, &multiple, &overflow), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(overflow, 1);

    int what = 3, value = -1;
    octpatt(&cell, &what, &value);
    int kind = 0, mode = 2;
    octpatt(&value, &mode, &kind);
    // A vertex and a volume stand on a face; an edge and a face on themselves.
    if (type == VyrQelGeomVertex || type == VyrQelGeomVolume)
      EXPECT_EQ(kind, VyrQelGeomFace);
    else
      EXPECT_EQ(value, cell);
    what = 10;
    octpatt(&cell, &what, &value);
    EXPECT_EQ(value, cell);
    int write = 0, read = 1, counter = 7;
    EXPECT_EQ(octpsom(&write, &cell, &counter), 0);
    what = 5;
    octpatt(&cell, &what, &value);
    EXPECT_EQ(value, 7);
    counter = 0;
    octpsom(&read, &cell, &counter);
    EXPECT_EQ(counter, 7);
  }

  // The associativity tables with the list of volumes, or with an empty one.
  const int total = box.operators.GetNumberOfCell(0);
  std::vector<int> association(static_cast<std::size_t>(total) + 1), offsets(static_cast<std::size_t>(total) + 2);
  std::vector<int> list(static_cast<std::size_t>(total) + 1), links(1000);
  for (int mode : {0, 1})
  {
    int n = -1;
    int volumes[2] = {-1, -1};
    EXPECT_EQ(ocwrdo(&mode, nullptr, &n, volumes, list.data(), association.data(), offsets.data(), links.data()), 0);
    EXPECT_EQ(volumes[0], mode == 1 ? 0 : volume) << mode;
    EXPECT_EQ(volumes[1], -1);
  }
}

// The sizes of the box's tables: each of its 8 vertices lies on 3 faces and each of its 12 edges on
// 2, its 6 faces in its one volume; negative kinds count the records of a kind, and any other kind
// the records of all kinds or nothing.
TEST(CellDatabaseEntryPoints, TheSizesOfTheBoxsTables)
{
  Loaded box(VyrTestBodies::Box());
  ASSERT_EQ(box.loaded, S_OK);
  const Current current(box.operators);
  const int total = box.operators.GetNumberOfCell(0);
  EXPECT_EQ(total, 8 + 12 + 6 + 1);
  constexpr int vertex = VyrQelGeomVertex, edge = VyrQelGeomEdge, face = VyrQelGeomFace, volume = VyrQelGeomVolume;
  const int cases[][2] = {{vertex, 24}, {edge, 24},  {face, 6},     {volume, 1},   {-vertex, 8}, {-edge, 12},
                          {-face, 6},   {-volume, 1}, {0, total},   {-5, total},   {5, 0}};
  for (const auto& [kind, expected] : cases)
  {
    int asked = kind, size = -1;
    EXPECT_EQ(octpsiz(&asked, &size), 0);
    EXPECT_EQ(size, expected) << kind;
  }
}

// A record is named after the type of its curve or surface, its cell's tag and its number, padded
// with blanks to 80 characters; a record whose cell went with the small edges is named after its
// type and number alone.
TEST(CellDatabaseEntryPoints, RecordsAreNamedAfterTheirGeometry)
{
  auto named = [](int number) {
    char name[81] = {};
    octpnam(&number, name);
    const std::string text(name, 80);
    const std::size_t end = text.find(' ');
    EXPECT_EQ(text.find_first_not_of(' ', end), std::string::npos) << text;
    return text.substr(0, end);
  };
  auto expected = [](const char* type, const Attrb* record) {
    return std::string(type) + std::to_string(record->cell->GetTag()) + ":" + std::to_string(record->number);
  };
  {
    Loaded box(VyrTestBodies::Box());
    ASSERT_EQ(box.loaded, S_OK);
    const Current current(box.operators);
    const Attrb* edge = box.Records(VyrQelGeomEdge)[0];
    const Attrb* face = box.Records(VyrQelGeomFace)[0];
    EXPECT_EQ(named(edge->number), expected("VyrLine", edge));
    EXPECT_EQ(named(face->number), expected("VyrPlane", face));
  }
  // The plate's two 50 mm sides are small here: their records stay, without cells.
  Loaded plate(VyrTestBodies::Plate(), 60000.0);
  ASSERT_EQ(plate.loaded, S_OK);
  const Current current(plate.operators);
  int removed = 0;
  for (int n = 1; n <= plate.operators.GetNumberOfCell(0); ++n)
    if (plate.operators.GetAttributes()->GetInfo(n)->cell == nullptr)
    {
      ++removed;
      EXPECT_EQ(named(n), "TypeM80:" + std::to_string(n));
    }
  EXPECT_EQ(removed, 4);
}
