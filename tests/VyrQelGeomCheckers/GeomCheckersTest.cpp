// CAD checks before meshing: the checker database of small bodies (counts, coordinates, lengths,
// angles along edges), the facade and its operators' parameters and lifecycle, non-manifold edges,
// faces folded onto each other and small components inside or beside the main body, on bodies built
// in code and on corpus parts.
#include "VyrBodyBuilder.h"
#include "VyrCell.h"
#include "VyrMathBox.h"
#include "VyrMathConstants.h"
#include "VyrMathLine.h"
#include "VyrMathPoint.h"
#include "VyrMathTransformation.h"
#include "VyrMathVector.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelGeomChkAttributedOperator.h"
#include "VyrQelGeomChkAttributedResult.h"
#include "VyrQelGeomChkResultInclusion.h"
#include "VyrQelGeomChkResultIter.h"
#include "VyrQelGeomChkResultNonManifold.h"
#include "VyrQelGeomChkResultSmallFacesAngle.h"
#include "VyrQelGeomDBManager.h"
#include "VyrQelGeomDatabase.h"
#include "VyrQelGeomEdge.h"
#include "VyrQelGeomFace.h"
#include "VyrQelGeomVertex.h"
#include "VyrQelGeomVolume.h"
#include "VyrQelGeometryCheckers.h"
#include "VyrQelListOfPath.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelTraceServices.h"
#include "VyrStepReader.h"
#include "VyrTestBodies.h"
#include "VyrTestCorpus.h"
#include "VyrTestDevLog.h"
#include "VyrTrace.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace
{
using Corners = std::array<std::array<double, 3>, 2>;

// The facade initialised on one body.
struct Checked
{
  explicit Checked(VyrBody* body)
  {
    VyrQelPath* path = nullptr;
    if (body && SUCCEEDED(VyrQelPathFactory::BuildFromObject(body, path)))
    {
      paths.Append(path);
      path->Release();
    }
    initialized = checkers.Initialize(&paths);
  }
  VyrQelGeomDatabase& Database() const { return *checkers.GetGeomDBManager()->GetGeomDatabase(); }

  VyrQelListOfPath paths;
  VyrQelGeometryCheckers checkers;
  HRESULT initialized = E_FAIL;
};

// What the print channel receives while it lives; the channel is off again afterwards.
struct PrintCapture
{
  PrintCapture()
  {
    VyrQelTraceServices::_Print->SetActive(true);
    VyrQelTraceServices::_Print->StartCapture();
    VyrQelTraceServices::_Print->ClearCapture();
  }
  ~PrintCapture()
  {
    VyrQelTraceServices::_Print->ClearCapture();
    VyrQelTraceServices::_Print->SetActive(false);
  }
  std::string Text() const { return VyrQelTraceServices::_Print->GetCapture(); }
};

std::vector<VyrQelGeomChkResult*> Results(VyrQelGeomChkOperator* check)
{
  std::vector<VyrQelGeomChkResult*> results;
  for (VyrQelGeomChkResult* result = check->GetFirstResult(); result; result = result->GetNext())
    results.push_back(result);
  return results;
}

std::vector<VyrQelGeomFace*> FacesOf(VyrQelGeomChkResult* result)
{
  VyrQelArrayOfPtr* faces = nullptr;
  std::vector<VyrQelGeomFace*> found;
  if (SUCCEEDED(result->GetArrayAttribute("ArrayOfFaces", faces)))
    for (void* face : *faces)
      found.push_back(static_cast<VyrQelGeomFace*>(face));
  return found;
}

VyrQelGeomEdge* EdgeOf(VyrQelGeomChkResult* result, const char* name)
{
  void* edge = nullptr;
  result->GetPointerAttribute(name, edge);
  return static_cast<VyrQelGeomEdge*>(edge);
}

// The end points of an edge, in the body's frame.
std::array<std::array<double, 3>, 2> Ends(VyrQelGeomEdge* edge)
{
  VyrQelGeomVertex* start = nullptr;
  VyrQelGeomVertex* end = nullptr;
  edge->GetVertices(start, end);
  std::array<std::array<double, 3>, 2> ends{};
  if (start && end)
  {
    start->GetCoordinates(ends[0].data());
    end->GetCoordinates(ends[1].data());
  }
  return ends;
}

std::string CorpusPart(const char* name)
{
  const std::string folder = VyrTestSharedFolder();
  return folder + "/corpus/" + name;
}

// A prism of height 20 on the triangle whose corner at the origin opens by `degrees` towards +x,
// its two long sides 100 long: the vertical edge at the origin is a knife edge of that angle.
VyrBody_var KnifePrism(double degrees)
{
  const double half = 0.5 * degrees / VyrRadianToDegree;
  return VyrBodyBuilder::Prism({{0.0, 0.0, 0.0},
                                {100.0 * std::cos(half), -100.0 * std::sin(half), 0.0},
                                {100.0 * std::cos(half), 100.0 * std::sin(half), 0.0}},
                               20.0);
}
}  // namespace

TEST(GeomCheckerDatabase, BoxCellsCoordinatesLengthsAndAngles)
{
  VyrBody_var box = VyrTestBodies::Box();  // [0, 10] × [0, 20] × [0, 30]
  Checked checked(box);
  ASSERT_EQ(checked.initialized, S_OK);
  VyrQelGeomDBManager* manager = checked.checkers.GetGeomDBManager();
  const VyrQelGeomDatabase& database = checked.Database();
  EXPECT_EQ(database.GetNumberOfCells(0), 8);
  EXPECT_EQ(database.GetNumberOfCells(1), 12);
  EXPECT_EQ(database.GetNumberOfCells(2), 6);
  EXPECT_EQ(database.GetNumberOfCells(3), 1);
  EXPECT_GT(manager->GetTolerance(), 0.0);
  ASSERT_NE(manager->GetSoftwareConfiguration(), nullptr);

  // A second initialisation keeps the database.
  EXPECT_EQ(manager->Initialize(checked.paths), S_OK);
  EXPECT_EQ(manager->GetGeomDatabase(), &database);

  // Every vertex is a corner of the box, each corner once.
  std::set<std::array<double, 3>> corners;
  for (VyrQelGeomCell* cell : database.GetCells(0))
  {
    double xyz[3];
    static_cast<VyrQelGeomVertex*>(cell)->GetCoordinates(xyz);
    for (int axis = 0; axis < 3; ++axis)
      EXPECT_TRUE(xyz[axis] == 0.0 || xyz[axis] == 10.0 * (axis + 1)) << xyz[axis];
    corners.insert({xyz[0], xyz[1], xyz[2]});
  }
  EXPECT_EQ(corners.size(), 8u);

  // Edges: their length is the distance between their vertices; each bounds two faces, which meet
  // at a right angle all along it, whatever the number of samples.
  for (VyrQelGeomCell* cell : database.GetCells(1))
  {
    auto* edge = static_cast<VyrQelGeomEdge*>(cell);
    const auto ends = Ends(edge);
    const double distance =
        std::hypot(ends[1][0] - ends[0][0], ends[1][1] - ends[0][1], ends[1][2] - ends[0][2]);
    EXPECT_NEAR(edge->GetLength(), distance, 1e-9);
    EXPECT_TRUE(distance == 10.0 || distance == 20.0 || distance == 30.0) << distance;
    VyrQelArrayOfPtr faces;
    edge->GetConnectedFaces(faces);
    ASSERT_EQ(faces.Size(), 2);
    for (const int samples : {1, 5})
    {
      double min = 0.0, max = 0.0, mean = 0.0;
      ASSERT_EQ(edge->EvalAngleBetweenFaces(static_cast<VyrQelGeomFace*>(faces[1]),
                                            static_cast<VyrQelGeomFace*>(faces[2]), samples, min, max, mean),
                S_OK);
      EXPECT_NEAR(min, 0.5 * VyrPI, 1e-9);
      EXPECT_NEAR(max, 0.5 * VyrPI, 1e-9);
      EXPECT_NEAR(mean, 0.5 * VyrPI, 1e-9);
    }
    double min = 0.0, max = 0.0, mean = 1.0;
    EXPECT_EQ(edge->EvalAngleBetweenFaces(static_cast<VyrQelGeomFace*>(faces[1]), nullptr, 1, min, max, mean),
              E_FAIL);
    EXPECT_EQ(mean, 0.0);
    EXPECT_EQ(edge->EvalAngleBetweenFaces(static_cast<VyrQelGeomFace*>(faces[1]),
                                          static_cast<VyrQelGeomFace*>(faces[2]), 0, min, max, mean),
              E_FAIL);
  }
  // Faces have four border edges; a vertex sees three edges and three faces.
  for (VyrQelGeomCell* cell : database.GetCells(2))
  {
    VyrQelArrayOfPtr edges(0, 1);
    EXPECT_EQ(static_cast<VyrQelGeomFace*>(cell)->GetBorderEdges(edges), S_OK);
    EXPECT_EQ(edges.Size(), 4);
  }
  auto* vertex = static_cast<VyrQelGeomVertex*>(database.GetCell(0, 1));
  VyrQelArrayOfPtr edges, faces;
  vertex->GetConnectedEdges(edges);
  vertex->GetConnectedFaces(faces);
  EXPECT_EQ(edges.Size(), 3);
  EXPECT_EQ(faces.Size(), 3);

  // The work slot reads back what it was given.
  vertex->SetWorkAsDouble(2.5);
  EXPECT_EQ(vertex->GetWorkAsDouble(), 2.5);
  vertex->SetWorkAsInt(-7);
  EXPECT_EQ(vertex->GetWorkAsInt(), -7);
  vertex->SetWorkAsPtr(&checked);
  EXPECT_EQ(vertex->GetWorkAsPtr(), &checked);
}

// Two faces of a consistently oriented sheet that continue flat across their edge read pi; faces
// folded back onto each other read 0.
namespace
{
// How many times the text holds the piece.
int Count(const std::string& text, const std::string& piece)
{
  int count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
    ++count;
  return count;
}
}  // namespace

// Each cell of the box dumps its tags and its neighbours: a corner meets three edges and three faces,
// an edge joins two corners between two faces, a face is bounded by four edges.
// A placed body: its vertices are where the placement puts the body's points.
TEST(GeomCheckerDatabase, VerticesOfAPlacedBodyArePlaced)
{
  VyrBody_var box = VyrTestBodies::Box();
  const VyrMathTransformation turn(0.5 * VyrPI,
                                   VyrMathLine(VyrMathPoint(5.0, 0.0, 0.0), VyrMathVector(0.0, 0.0, 1.0)));
  const VyrMathTransformation placement = VyrMathTransformation(VyrMathVector(100.0, -7.0, 3.0)) * turn;
  Checked checked(nullptr);
  VyrQelPath* path = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(box, path), S_OK);
  path->SetTransformation(placement);
  checked.paths.Append(path);
  path->Release();
  ASSERT_EQ(checked.checkers.Initialize(&checked.paths), S_OK);

  std::set<std::array<double, 3>> expected;
  for (double x : {0.0, 10.0})
    for (double y : {0.0, 20.0})
      for (double z : {0.0, 30.0})
      {
        const VyrMathPoint placed = placement * VyrMathPoint(x, y, z);
        expected.insert({std::round(placed.GetX() * 1e6) / 1e6, std::round(placed.GetY() * 1e6) / 1e6,
                         std::round(placed.GetZ() * 1e6) / 1e6});
      }
  std::set<std::array<double, 3>> corners;
  for (VyrQelGeomCell* cell : checked.Database().GetCells(0))
  {
    double xyz[3];
    static_cast<VyrQelGeomVertex*>(cell)->GetCoordinates(xyz);
    corners.insert(
        {std::round(xyz[0] * 1e6) / 1e6, std::round(xyz[1] * 1e6) / 1e6, std::round(xyz[2] * 1e6) / 1e6});
  }
  EXPECT_EQ(corners, expected);
}

TEST(GeomCheckerDatabase, EachCellDumpsItsTagsAndNeighbours)
{
  VyrBody_var box = VyrTestBodies::Box();  // [0, 10] × [0, 20] × [0, 30]
  Checked checked(box);
  ASSERT_EQ(checked.initialized, S_OK);
  const VyrQelGeomDatabase& database = checked.Database();
  const auto tags = [](VyrQelGeomObject* object) {
    return "TopTag: " + std::to_string(object->GetTopTag()) + ", GeomTag: " + std::to_string(object->GetGeomTag()) +
           "\n";
  };
  for (VyrQelGeomCell* cell : database.GetCells(0))
  {
    auto* vertex = static_cast<VyrQelGeomVertex*>(cell);
    double xyz[3];
    vertex->GetCoordinates(xyz);
    PrintCapture print;
    vertex->Dump();
    const std::string dump = print.Text();
    EXPECT_NE(dump.find(" \n******* Dump of GeomVertex  ***********\n" + tags(vertex)), std::string::npos) << dump;
    char coordinates[96];
    std::snprintf(coordinates, sizeof coordinates, "Coordinates: x=%f, y=%f, z=%f \n", xyz[0], xyz[1], xyz[2]);
    EXPECT_NE(dump.find(coordinates), std::string::npos) << dump;
    EXPECT_NE(dump.find("\nConnected Edges (3): \n"), std::string::npos) << dump;
    EXPECT_EQ(Count(dump, "Edge:"), 3);
    EXPECT_NE(dump.find("\nSeen Faces (3):\n"), std::string::npos) << dump;
    EXPECT_EQ(Count(dump, "Face:"), 3);
  }
  for (VyrQelGeomCell* cell : database.GetCells(1))
  {
    auto* edge = static_cast<VyrQelGeomEdge*>(cell);
    VyrQelGeomVertex* start = nullptr;
    VyrQelGeomVertex* end = nullptr;
    edge->GetVertices(start, end);
    ASSERT_TRUE(start && end);
    PrintCapture print;
    edge->Dump();
    const std::string dump = print.Text();
    char length[64];
    std::snprintf(length, sizeof length, "Length: %f\n", edge->GetLength());
    EXPECT_NE(dump.find(" \n******* Dump of GeomEdge  ***********\n" + tags(edge) + length), std::string::npos)
        << dump;
    EXPECT_NE(dump.find("edge vertices (" + std::to_string(start->GetTopTag()) + ", " +
                        std::to_string(end->GetTopTag()) + ")\n"),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("Seen Faces (2) :\n"), std::string::npos) << dump;
    EXPECT_EQ(Count(dump, " face:"), 2);
  }
  for (VyrQelGeomCell* cell : database.GetCells(2))
  {
    auto* face = static_cast<VyrQelGeomFace*>(cell);
    PrintCapture print;
    face->Dump();
    const std::string dump = print.Text();
    EXPECT_NE(dump.find(" \n******* Dump of GeomFace  ***********\n" + tags(face) + "Bounding edges:\n"),
              std::string::npos)
        << dump;
    EXPECT_EQ(Count(dump, "Edge:"), 4);
  }
  auto* volume = static_cast<VyrQelGeomVolume*>(database.GetCells(3)[0]);
  PrintCapture print;
  volume->Dump();
  EXPECT_EQ(print.Text(), " \n******* Dump of GeomVolume  ***********\n" + tags(volume));
}

TEST(GeomCheckerDatabase, FlatAndFoldedFacesAlongAnEdge)
{
  VyrBody_var grid = VyrBodyBuilder::RectangleGrid(40.0, 20.0, 2, 1);
  Checked flat(grid);
  ASSERT_EQ(flat.initialized, S_OK);
  int shared = 0;
  for (VyrQelGeomCell* cell : flat.Database().GetCells(1))
  {
    auto* edge = static_cast<VyrQelGeomEdge*>(cell);
    VyrQelArrayOfPtr faces;
    edge->GetConnectedFaces(faces);
    if (faces.Size() != 2)
      continue;
    ++shared;
    double min = 0.0, max = 0.0, mean = 0.0;
    ASSERT_EQ(edge->EvalAngleBetweenFaces(static_cast<VyrQelGeomFace*>(faces[1]),
                                          static_cast<VyrQelGeomFace*>(faces[2]), 5, min, max, mean),
              S_OK);
    EXPECT_NEAR(min, VyrPI, 1e-9);
    EXPECT_NEAR(max, VyrPI, 1e-9);
  }
  EXPECT_EQ(shared, 1);

  // The knife edge of a prism: its side faces meet at the prism's 5 degrees.
  VyrBody_var prism = KnifePrism(5.0);
  Checked knife(prism);
  ASSERT_EQ(knife.initialized, S_OK);
  int knifeEdges = 0;
  for (VyrQelGeomCell* cell : knife.Database().GetCells(1))
  {
    auto* edge = static_cast<VyrQelGeomEdge*>(cell);
    const auto ends = Ends(edge);
    if (ends[0][0] != 0.0 || ends[1][0] != 0.0 || ends[0][1] != 0.0 || ends[1][1] != 0.0)
      continue;
    ++knifeEdges;
    VyrQelArrayOfPtr faces;
    edge->GetConnectedFaces(faces);
    ASSERT_EQ(faces.Size(), 2);
    double min = 0.0, max = 0.0, mean = 0.0;
    ASSERT_EQ(edge->EvalAngleBetweenFaces(static_cast<VyrQelGeomFace*>(faces[1]),
                                          static_cast<VyrQelGeomFace*>(faces[2]), 5, min, max, mean),
              S_OK);
    EXPECT_NEAR(mean * VyrRadianToDegree, 5.0, 1e-6);
  }
  EXPECT_EQ(knifeEdges, 1);
}

TEST(GeometryCheckers, FacadeParametersAndLifecycle)
{
  {
    VyrTestDevLogCapture log;
    VyrQelGeometryCheckers empty;
    EXPECT_EQ(empty.GetNonManifoldOperator(), nullptr);
    EXPECT_TRUE(log.Holds("Checker object must be initialized before operator request"));
    EXPECT_EQ(empty.Initialize(nullptr), E_FAIL);
    VyrQelListOfPath none;
    EXPECT_EQ(empty.Initialize(&none), E_FAIL);
    EXPECT_EQ(log.Count("Invalid number od support"), 2);
  }

  const int census = VyrQelTraceServices::GetCensusCount("VyrQelGeometryCheckers");
  VyrBody_var box = VyrTestBodies::Box();
  auto checked = std::make_unique<Checked>(box);
  EXPECT_EQ(VyrQelTraceServices::GetCensusCount("VyrQelGeometryCheckers"), census + 1);
  VyrQelGeometryCheckers& checkers = checked->checkers;
  VyrQelGeomChkOperator* nonManifold = checkers.GetNonManifoldOperator();
  ASSERT_NE(nonManifold, nullptr);
  EXPECT_EQ(checkers.GetNonManifoldOperator(), nonManifold);
  {
    PrintCapture print;
    EXPECT_EQ(nonManifold->SetDoubleAttribute("VolumeRatio", 0.1), E_FAIL);
    EXPECT_NE(print.Text().find("Invalid naname attribute for operator: VolumeRatio\n"), std::string::npos);
  }

  // A run without its parameter fails, and keeps failing until a parameter is assigned.
  VyrQelGeomChkOperator* angle = checkers.GetSmallFacesAngleOperator();
  ASSERT_NE(angle, nullptr);
  EXPECT_EQ(angle->Run(), E_FAIL);
  EXPECT_EQ(angle->SetDoubleAttribute("LimitAngle", 10.0), S_OK);
  double value = 0.0;
  EXPECT_EQ(angle->GetDoubleAttribute("LimitAngle", value), S_OK);
  EXPECT_EQ(value, 10.0);
  int wrongType = 1;
  EXPECT_EQ(angle->GetIntAttribute("LimitAngle", wrongType), E_FAIL);
  EXPECT_EQ(wrongType, 0);
  for (const double limit : {0.0, 180.0, -5.0})
  {
    PrintCapture print;
    ASSERT_EQ(angle->SetDoubleAttribute("LimitAngle", limit), S_OK);
    EXPECT_EQ(angle->Run(), E_FAIL);
    EXPECT_NE(print.Text().find("Angle value must be in a range [0, 180] degrees."), std::string::npos);
    EXPECT_EQ(angle->Run(), E_FAIL);
  }
  ASSERT_EQ(angle->SetDoubleAttribute("LimitAngle", 10.0), S_OK);
  EXPECT_EQ(angle->Run(), S_OK);
  EXPECT_EQ(angle->GetResultCount(), 0);  // a box has no small angle
  EXPECT_EQ(angle->Run(), S_OK);
  {
    // An integer under a name the operator does not take is refused; under its own name it is a
    // record of its own, put first, so the name now reads as that integer and no longer as a
    // double, and the runs that read the angle fail.
    PrintCapture print;
    EXPECT_EQ(angle->SetIntAttribute("VolumeRatio", 3), E_FAIL);
    EXPECT_NE(print.Text().find("Invalid naname attribute for operator: VolumeRatio\n"), std::string::npos);
    ASSERT_EQ(angle->SetIntAttribute("LimitAngle", 5), S_OK);
    ASSERT_EQ(angle->SetIntAttribute("LimitAngle", 7), S_OK);  // the same record, reused
    EXPECT_EQ(angle->GetIntAttribute("LimitAngle", wrongType), S_OK);
    EXPECT_EQ(wrongType, 7);
    EXPECT_EQ(angle->GetDoubleAttribute("LimitAngle", value), E_FAIL);
    EXPECT_EQ(angle->Run(), E_FAIL);
  }

  // A caller that keeps an operator takes a reference; removing it gives that reference back.
  VyrQelGeomChkOperator* kept = checkers.GetInclusionsOperator();
  kept->AddRef();
  checkers.RemoveOperator(kept);
  EXPECT_EQ(kept, nullptr);

  // A new initialisation makes new operators.
  ASSERT_EQ(checkers.Initialize(&checked->paths), S_OK);
  VyrQelGeomChkOperator* again = checkers.GetNonManifoldOperator();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Run(), S_OK);
  EXPECT_EQ(again->GetResultCount(), 0);
  // An operator kept past its facade fails its runs instead of reaching the facade.
  VyrQelGeomChkOperator* outliving = checkers.GetSmallFacesAngleOperator();
  outliving->AddRef();
  checked.reset();
  EXPECT_EQ(VyrQelTraceServices::GetCensusCount("VyrQelGeometryCheckers"), census);
  ASSERT_EQ(outliving->SetDoubleAttribute("LimitAngle", 10.0), S_OK);
  EXPECT_EQ(outliving->Run(), E_FAIL);
  EXPECT_EQ(outliving->Release(), 0u);
}

// A result's array attribute: replacing it gives a copy of the new array, duplicate policy
// included; appending follows the policy the array then has.
TEST(GeometryCheckers, AResultArrayIsReplacedByACopyOrAppendedTo)
{
  int a = 0, b = 0, c = 0;
  auto* result = new VyrQelGeomChkResultInclusion(nullptr, nullptr);
  VyrQelArrayOfPtr unique(0, 1);
  unique.Append(&a);
  unique.Append(&b);
  ASSERT_EQ(result->SetArrayAttribute("ArrayOfFaces", &unique, 0), S_OK);
  VyrQelArrayOfPtr repeated;
  for (int* entry : {&a, &a, &c})
    repeated.Append(entry);
  ASSERT_EQ(result->SetArrayAttribute("ArrayOfFaces", &repeated, 1), S_OK);
  VyrQelArrayOfPtr* held = nullptr;
  ASSERT_EQ(result->GetArrayAttribute("ArrayOfFaces", held), S_OK);
  ASSERT_EQ(held->Size(), 3);
  EXPECT_FALSE(held->IsUnique());
  EXPECT_EQ((*held)[1], &a);
  EXPECT_EQ((*held)[2], &a);
  EXPECT_EQ((*held)[3], &c);
  VyrQelArrayOfPtr more;
  more.Append(&c);
  ASSERT_EQ(result->SetArrayAttribute("ArrayOfFaces", &more, 0), S_OK);
  EXPECT_EQ(held->Size(), 4);
  // Replaced by a unique array, the attribute then refuses what it holds.
  ASSERT_EQ(result->SetArrayAttribute("ArrayOfFaces", &unique, 1), S_OK);
  ASSERT_EQ(result->SetArrayAttribute("ArrayOfFaces", &repeated, 0), S_OK);
  EXPECT_EQ(held->Size(), 3);
  EXPECT_EQ(result->Release(), 0u);
}

// Results that lack what they describe say so in their dumps and stop there.
TEST(GeometryCheckers, DumpsOfResultsWithoutTheirEdgeOrFaces)
{
  struct Case
  {
    const char* name;
    VyrQelGeomChkResult* result;
    const char* said;
    const char* notSaid;
  };
  const Case cases[] = {
      {"an inclusion without faces", new VyrQelGeomChkResultInclusion(nullptr, nullptr),
       " Component is a large exclusion\n Volume ratio :0\nInclusion operator must have at faces\n",
       " Number of faces"},
      {"a non-manifold result without edge", new VyrQelGeomChkResultNonManifold(nullptr, nullptr),
       "VyrQelGeomChkResultNonManifold  ***********\nInvalid NULL edge for operator\n", "End dump"},
      {"an angle without edge", new VyrQelGeomChkResultSmallFacesAngle(nullptr, nullptr),
       "VyrQelGeomChkResultSmallFacesAngle  ***********\nInvalid NULL edge for operator\n", "End dump"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    PrintCapture print;
    c.result->Dump();
    const std::string dump = print.Text();
    EXPECT_NE(dump.find(c.said), std::string::npos) << dump;
    EXPECT_EQ(dump.find(c.notSaid), std::string::npos) << dump;
    EXPECT_EQ(c.result->Release(), 0u);
  }
}

// Edges of three faces or more, on built bodies and corpus parts; the iterator walks the results
// both ways.
TEST(GeometryCheckers, NonManifoldEdges)
{
  struct Case
  {
    std::string name;
    VyrBody_var body;
    int edges;  // non-manifold
    int faces;  // around the first of them
  };
  std::vector<Case> cases;
  cases.push_back({"T-junction", VyrTestBodies::TJunction(), 1, 3});
  cases.push_back({"box", VyrTestBodies::Box(), 0, 0});
  // 2 × 2 blocks: four inner walls meet on the axis; each wall meets the outside on three edges.
  cases.push_back({"block grid", VyrBodyBuilder::BlockGrid(20.0, 20.0, 10.0, 2, 2, 1), 13, 0});
  for (const char* file : {"made/t-junction.step", "real/valve-block.step", "real/pipe-tee.step"})
  {
    VyrBody_var body;
    ASSERT_EQ(VyrStepReader::Read(CorpusPart(file).c_str(), body), S_OK) << file;
    cases.push_back({file, body, std::string(file) == "made/t-junction.step" ? 1 : 0, 3});
  }
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.name);
    Checked checked(test.body);
    ASSERT_EQ(checked.initialized, S_OK);
    VyrQelGeomChkOperator* check = checked.checkers.GetNonManifoldOperator();
    ASSERT_EQ(check->Run(), S_OK);
    ASSERT_EQ(check->GetResultCount(), test.edges);
    const std::vector<VyrQelGeomChkResult*> results = Results(check);
    ASSERT_EQ(static_cast<int>(results.size()), test.edges);
    for (VyrQelGeomChkResult* result : results)
    {
      VyrQelGeomEdge* edge = EdgeOf(result, "NonManifoldEdge");
      ASSERT_NE(edge, nullptr);
      VyrQelArrayOfPtr around;
      edge->GetConnectedFaces(around);
      EXPECT_GE(around.Size(), 3);
      const std::vector<VyrQelGeomFace*> faces = FacesOf(result);
      EXPECT_EQ(static_cast<int>(faces.size()), around.Size());
      for (VyrQelGeomFace* face : faces)
        EXPECT_TRUE(around.Contains(face));
    }
    if (test.edges == 1)
    {
      EXPECT_EQ(static_cast<int>(FacesOf(results[0]).size()), test.faces);
      // The dump names the edge, each face around it and where the edge is.
      PrintCapture print;
      results[0]->Dump();
      const std::string dump = print.Text();
      EXPECT_NE(dump.find(" \n******* Begin dump of VyrQelGeomChkResultNonManifold  ***********\n   Edge:" +
                          std::to_string(EdgeOf(results[0], "NonManifoldEdge")->GetTopTag()) + "\n"),
                std::string::npos)
          << dump;
      EXPECT_NE(dump.find(" Number of connected faces : 3\n"), std::string::npos) << dump;
      EXPECT_EQ(Count(dump, "   Face:"), 3);
      EXPECT_NE(dump.find("Location: "), std::string::npos) << dump;
      EXPECT_NE(dump.find("End dump of VyrQelGeomChkResultNonManifold"), std::string::npos) << dump;
    }

    // The newest first, then none, then the newest again; backwards from the oldest.
    VyrQelGeomChkResultIter iter(check);
    for (VyrQelGeomChkResult* result : results)
      EXPECT_EQ(iter.NextResult(), result);
    EXPECT_EQ(iter.NextResult(), nullptr);
    EXPECT_EQ(iter.NextResult(), results.empty() ? nullptr : results.front());
    for (auto result = results.rbegin(); result != results.rend(); ++result)
      EXPECT_EQ(iter.PrevResult(), *result);
    EXPECT_EQ(iter.PrevResult(), nullptr);
  }
}

// A knife edge below the limit is the one finding, at its own angle; a box and blunter limits find
// nothing; a new limit recomputes.
TEST(GeometryCheckers, SmallAnglesBetweenFaces)
{
  VyrBody_var prism = KnifePrism(5.0);
  Checked checked(prism);
  ASSERT_EQ(checked.initialized, S_OK);
  VyrQelGeomChkOperator* check = checked.checkers.GetSmallFacesAngleOperator();
  ASSERT_EQ(check->SetDoubleAttribute("LimitAngle", 10.0), S_OK);
  ASSERT_EQ(check->Run(), S_OK);
  ASSERT_EQ(check->GetResultCount(), 1);
  VyrQelGeomChkResult* result = check->GetFirstResult();
  double angle = 0.0;
  ASSERT_EQ(result->GetDoubleAttribute("AngleValue", angle), S_OK);
  EXPECT_NEAR(angle, 5.0, 0.5);
  const auto ends = Ends(EdgeOf(result, "EdgeForAngle"));
  for (const auto& end : ends)
  {
    EXPECT_EQ(end[0], 0.0);
    EXPECT_EQ(end[1], 0.0);
  }
  EXPECT_EQ(FacesOf(result).size(), 2u);
  {
    PrintCapture print;
    result->Dump();
    const std::string dump = print.Text();
    EXPECT_NE(dump.find("Begin dump of VyrQelGeomChkResultSmallFacesAngle"), std::string::npos);
    EXPECT_NE(dump.find("Angle between faces ( in degrees ):5."), std::string::npos) << dump;
    EXPECT_NE(dump.find("Location: "), std::string::npos) << dump;
  }
  {
    // A pair is what the result describes: three faces are named as such and nothing follows.
    VyrQelArrayOfPtr* pair = nullptr;
    ASSERT_EQ(result->GetArrayAttribute("ArrayOfFaces", pair), S_OK);
    VyrQelArrayOfPtr three(*pair);
    three.Append((*pair)[1]);
    ASSERT_EQ(
        static_cast<VyrQelGeomChkAttributedResult*>(result)->SetArrayAttribute("ArrayOfFaces", &three, 1),
        S_OK);
    PrintCapture print;
    result->Dump();
    const std::string dump = print.Text();
    EXPECT_NE(dump.find(" Invalid number of faces : 3\n"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("Angle between faces ( in degrees )"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("End dump"), std::string::npos) << dump;
  }

  ASSERT_EQ(check->SetDoubleAttribute("LimitAngle", 3.0), S_OK);
  ASSERT_EQ(check->Run(), S_OK);
  EXPECT_EQ(check->GetResultCount(), 0);

  VyrBody_var box = VyrTestBodies::Box();
  Checked boxChecked(box);
  VyrQelGeomChkOperator* boxCheck = boxChecked.checkers.GetSmallFacesAngleOperator();
  ASSERT_EQ(boxCheck->SetDoubleAttribute("LimitAngle", 89.0), S_OK);
  ASSERT_EQ(boxCheck->Run(), S_OK);
  EXPECT_EQ(boxCheck->GetResultCount(), 0);
}

// An edge shorter than the model's resolution is named as too small, by its tag, and never gives
// an angle: a prism on a rectangle whose corner is cut by a chamfer 5e-4 long.
TEST(GeometryCheckers, EdgesBelowTheResolutionAreSkipped)
{
  VyrBody_var prism = VyrBodyBuilder::Prism(
      {{0.0, 0.0, 0.0}, {100.0, 0.0, 0.0}, {100.0, 50.0, 0.0}, {4e-4, 50.0, 0.0}, {0.0, 50.0 - 3e-4, 0.0}}, 20.0);
  ASSERT_NE(prism, nullptr);
  Checked checked(prism);
  ASSERT_EQ(checked.initialized, S_OK);
  const double tolerance = checked.checkers.GetGeomDBManager()->GetTolerance();
  std::vector<std::string> expected;
  for (VyrQelGeomCell* cell : checked.Database().GetCells(1))
  {
    auto* edge = static_cast<VyrQelGeomEdge*>(cell);
    const auto ends = Ends(edge);
    const double distance =
        std::hypot(ends[1][0] - ends[0][0], ends[1][1] - ends[0][1], ends[1][2] - ends[0][2]);
    if (distance >= tolerance)
      continue;
    EXPECT_NEAR(distance, 5e-4, 1e-9);
    char line[160];
    std::snprintf(line, sizeof line, "Edge too small ( length:%f mm < %f mm) : %f\n", distance, tolerance,
                  static_cast<double>(edge->GetTopTag()));
    expected.push_back(line);
  }
  ASSERT_EQ(expected.size(), 2u);  // the chamfer's edges on the two caps

  VyrQelGeomChkOperator* check = checked.checkers.GetSmallFacesAngleOperator();
  ASSERT_EQ(check->SetDoubleAttribute("LimitAngle", 10.0), S_OK);
  PrintCapture print;
  ASSERT_EQ(check->Run(), S_OK);
  for (const std::string& line : expected)
    EXPECT_NE(print.Text().find(line), std::string::npos) << line << print.Text();
  // The other corners are right angles, the chamfer's sides open by 135 degrees.
  EXPECT_EQ(check->GetResultCount(), 0);
}

// The edges of corpus parts whose files hold no curve of the edges on their faces still give their
// angle all along them: the modeller supplies the curves.
TEST(GeometryCheckers, AnglesAlongEdgesOfPartsWithoutCurvesOnFaces)
{
  for (const char* file : {"real/cast-housing.step", "real/perforated-cover.step"})
  {
    SCOPED_TRACE(file);
    VyrBody_var body;
    ASSERT_EQ(VyrStepReader::Read(CorpusPart(file).c_str(), body), S_OK);
    Checked checked(body);
    ASSERT_EQ(checked.initialized, S_OK);
    int pairs = 0, failed = 0;
    for (VyrQelGeomCell* cell : checked.Database().GetCells(1))
    {
      auto* edge = static_cast<VyrQelGeomEdge*>(cell);
      VyrQelArrayOfPtr faces;
      edge->GetConnectedFaces(faces);
      if (faces.Size() != 2)
        continue;
      ++pairs;

      double min = 0.0, max = 0.0, mean = 0.0;
      failed += FAILED(edge->EvalAngleBetweenFaces(
          static_cast<VyrQelGeomFace*>(faces[1]), static_cast<VyrQelGeomFace*>(faces[2]), 5, min, max, mean));
    }
    EXPECT_GT(pairs, 0);
    EXPECT_EQ(failed, 0);
  }
}

// Small components: inside the main body's box (inclusion) or beside it (sliver), with the ratio of
// their boxes' volumes; a lone body, a large second body and a wire leave nothing.
TEST(GeometryCheckers, InclusionsAndSlivers)
{
  const Corners outer{{{0.0, 0.0, 0.0}, {100.0, 50.0, 40.0}}};
  const Corners inside{{{20.0, 10.0, 10.0}, {25.0, 14.0, 13.0}}};
  const Corners beside{{{130.0, 0.0, 0.0}, {134.0, 4.0, 4.0}}};
  const Corners large{{{130.0, 0.0, 0.0}, {200.0, 50.0, 40.0}}};
  const double outerVolume = 100.0 * 50.0 * 40.0;
  struct Case
  {
    const char* name;
    std::vector<Corners> boxes;
    int type;      // of the one result, 0 for none
    double ratio;  // its volume ratio
  };
  const Case cases[] = {
      {"a box inside", {outer, inside}, 2, 5.0 * 4.0 * 3.0 / outerVolume},
      {"a box beside", {outer, beside}, 1, 4.0 * 4.0 * 4.0 / outerVolume},
      {"a large box beside", {outer, large}, 0, 0.0},
      {"one box", {outer}, 0, 0.0},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.name);
    VyrBody_var body = VyrBodyBuilder::Boxes(test.boxes);
    ASSERT_NE(body, nullptr);
    Checked checked(body);
    ASSERT_EQ(checked.initialized, S_OK);
    VyrQelGeomChkOperator* check = checked.checkers.GetInclusionsOperator();
    ASSERT_EQ(check->SetDoubleAttribute("VolumeRatio", 0.01), S_OK);
    ASSERT_EQ(check->Run(), S_OK);
    EXPECT_EQ(static_cast<VyrQelGeomChkAttributedOperator*>(check)->GetState(), VyrQelGeomChkState::Done);
    ASSERT_EQ(check->GetResultCount(), test.type ? 1 : 0);
    if (!test.type)
      continue;
    VyrQelGeomChkResult* result = check->GetFirstResult();
    int type = 0;
    double ratio = 0.0;
    ASSERT_EQ(result->GetIntAttribute("InclusionType", type), S_OK);
    ASSERT_EQ(result->GetDoubleAttribute("VolumeRatio", ratio), S_OK);
    EXPECT_EQ(type, test.type);
    // Boxes of cells carry the modeller's tolerance as a margin.
    EXPECT_NEAR(ratio, test.ratio, 1e-4 * test.ratio);
    EXPECT_EQ(FacesOf(result).size(), 6u);
    VyrMathBox box;
    ASSERT_EQ(result->GetBoundingBox(box), S_OK);
    EXPECT_NEAR(box.Volume(), test.ratio * outerVolume, 1e-4 * test.ratio * outerVolume);
    PrintCapture print;
    result->Dump();
    EXPECT_NE(print.Text().find(test.type == 2 ? " Component is a small inclusion\n"
                                               : " Component is a small sliver\n"),
              std::string::npos);
    EXPECT_NE(print.Text().find(" Number of faces: 6\n"), std::string::npos);
  }

  // A ratio not above 0 (nor a ratio that is not a number) answers S_OK without computing, and the
  // next run fails.
  VyrBody_var box = VyrTestBodies::Box();
  Checked checked(box);
  VyrQelGeomChkOperator* check = checked.checkers.GetInclusionsOperator();
  for (const double ratio : {0.0, -0.5, std::nan("")})
  {
    SCOPED_TRACE(ratio);
    ASSERT_EQ(check->SetDoubleAttribute("VolumeRatio", ratio), S_OK);
    EXPECT_EQ(check->Run(), S_OK);
    EXPECT_EQ(check->Run(), E_FAIL);
  }

  // A body without faces: no largest component, logged; the run still ends done.
  VyrBody_var wire = VyrTestBodies::Wire();
  Checked wireChecked(wire);
  ASSERT_EQ(wireChecked.initialized, S_OK);
  VyrQelGeomChkOperator* wireCheck = wireChecked.checkers.GetInclusionsOperator();
  ASSERT_EQ(wireCheck->SetDoubleAttribute("VolumeRatio", 0.1), S_OK);
  VyrTestDevLogCapture log;
  EXPECT_EQ(wireCheck->Run(), S_OK);
  EXPECT_TRUE(log.Holds("Fail to find largest component"));
  EXPECT_EQ(wireCheck->GetResultCount(), 0);

  // Two apart tetrahedra, at opposite corners of one cube, have that cube as their box: each box
  // holds the other, so the largest lies in another. Logged; the run ends done, its two components
  // unclassified and with their faces.
  VyrBody_var twins = VyrBodyBuilder::Tetrahedra(
      {{{{0.0, 0.0, 0.0}, {10.0, 0.0, 0.0}, {0.0, 10.0, 0.0}, {0.0, 0.0, 10.0}}},
       {{{10.0, 10.0, 10.0}, {0.0, 10.0, 10.0}, {10.0, 0.0, 10.0}, {10.0, 10.0, 0.0}}}});
  ASSERT_NE(twins, nullptr);
  Checked twinsChecked(twins);
  ASSERT_EQ(twinsChecked.initialized, S_OK);
  VyrQelGeomChkOperator* twinsCheck = twinsChecked.checkers.GetInclusionsOperator();
  ASSERT_EQ(twinsCheck->SetDoubleAttribute("VolumeRatio", 0.01), S_OK);
  VyrTestDevLogCapture twinsLog;
  EXPECT_EQ(twinsCheck->Run(), S_OK);
  EXPECT_EQ(static_cast<VyrQelGeomChkAttributedOperator*>(twinsCheck)->GetState(), VyrQelGeomChkState::Done);
  EXPECT_TRUE(twinsLog.Holds("Largest component can't be included in another component"));
  ASSERT_EQ(twinsCheck->GetResultCount(), 2);
  for (VyrQelGeomChkResult* result = twinsCheck->GetFirstResult(); result; result = result->GetNext())
  {
    int type = -9;
    ASSERT_EQ(result->GetIntAttribute("InclusionType", type), S_OK);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(FacesOf(result).size(), 4u);
  }
}

// The dump of an inclusion of a placed body gives the centre of its faces where the placement
// puts them.
TEST(GeometryCheckers, AnInclusionOfAPlacedBodyDumpsItsPlacedCentre)
{
  const Corners outer{{{0.0, 0.0, 0.0}, {100.0, 50.0, 40.0}}};
  const Corners inside{{{20.0, 10.0, 10.0}, {25.0, 14.0, 13.0}}};
  VyrBody_var body = VyrBodyBuilder::Boxes(std::vector<Corners>{outer, inside});
  ASSERT_NE(body, nullptr);
  Checked checked(nullptr);
  VyrQelPath* path = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(body, path), S_OK);
  path->SetTransformation(VyrMathTransformation(VyrMathVector(100.0, -7.0, 3.0)));
  checked.paths.Append(path);
  path->Release();
  ASSERT_EQ(checked.checkers.Initialize(&checked.paths), S_OK);
  VyrQelGeomChkOperator* check = checked.checkers.GetInclusionsOperator();
  ASSERT_EQ(check->SetDoubleAttribute("VolumeRatio", 0.01), S_OK);
  ASSERT_EQ(check->Run(), S_OK);
  ASSERT_EQ(check->GetResultCount(), 1);
  PrintCapture print;
  check->GetFirstResult()->Dump();
  EXPECT_NE(print.Text().find("Center of faces box: x=122.500000, y=5.000000, z=14.500000\n"),
            std::string::npos)
      << print.Text();
}

// Around an edge of three faces the pairs close into a cycle: on the T-junction the plate's two
// faces continue flat (180 degrees, not small below 179), and the stem meets each of them square.
TEST(GeometryCheckers, SmallAnglesAroundAnEdgeOfThreeFaces)
{
  VyrBody_var body = VyrTestBodies::TJunction();
  Checked checked(body);
  ASSERT_EQ(checked.initialized, S_OK);
  VyrQelGeomChkOperator* manifold = checked.checkers.GetNonManifoldOperator();
  ASSERT_EQ(manifold->Run(), S_OK);
  ASSERT_EQ(manifold->GetResultCount(), 1);
  VyrQelGeomEdge* junction = EdgeOf(manifold->GetFirstResult(), "NonManifoldEdge");
  VyrQelArrayOfPtr around;
  junction->GetConnectedFaces(around);
  ASSERT_EQ(around.Size(), 3);

  VyrQelGeomChkOperator* check = checked.checkers.GetSmallFacesAngleOperator();
  ASSERT_EQ(check->SetDoubleAttribute("LimitAngle", 179.0), S_OK);
  ASSERT_EQ(check->Run(), S_OK);
  std::vector<std::pair<void*, void*>> pairs;
  for (VyrQelGeomChkResult* result : Results(check))
  {
    if (EdgeOf(result, "EdgeForAngle") != junction)
      continue;
    double angle = 0.0;
    EXPECT_EQ(result->GetDoubleAttribute("AngleValue", angle), S_OK);
    EXPECT_NEAR(angle, 90.0, 1e-6);
    const std::vector<VyrQelGeomFace*> faces = FacesOf(result);
    ASSERT_EQ(faces.size(), 2u);
    pairs.emplace_back(faces[0], faces[1]);
  }
  // Newest first: the closing pair (third face, first face), then (second, third).
  const std::vector<std::pair<void*, void*>> expected = {{around[3], around[1]}, {around[2], around[3]}};
  EXPECT_EQ(pairs, expected);
}
