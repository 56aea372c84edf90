// The mapped specification: through a whole request of the surface mesher, a user's specification
// on one face with its four vertices as corners lays a structured grid of quadrangles at its size,
// the same on every request, keeps the long sides of an elongated plate even, meshes a ring in
// layers across its gap, and on a bracket's bend gives its neighbours its counts; one on a whole
// bracket grids the bend of its recognised fillet, and one on two faces where no fillet is found
// leaves both to the frontal fall-back; on a face of the test studio, its counts over four sides
// (free, imposed by frozen meshes, raised by points imposed inside), the refusal of corners that do
// not cut the loop into four sides, its grid or triangles, the checks of its attributes over
// several faces, and on several faces the frontal fall-back, the counts refreshed from it and the
// state kept until reset; the loading of its split mode from the studio's default specification and
// of a user's layers and abscissas; on the flat plate, the condensation of the thin layers of its grid.
#include "PatternSpecFace.h"
#include "VyrBodyBuilder.h"
#include "VyrCell.h"
#include "VyrEQelStAutoMapSpec.h"
#include "VyrEQelStMappedSpec.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelLocalSpecificationPrivate.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshPart.h"
#include "VyrMathBox.h"
#include "VyrMathPoint.h"
#include "VyrObject.h"
#include "VyrQelElement.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelNode.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelTraceServices.h"
#include "VyrStepReader.h"
#include "VyrStudioValidator.h"
#include "VyrTestBodies.h"
#include "VyrTestConnector.h"
#include "VyrTestCorpus.h"
#include "VyrTestHostPart.h"
#include "VyrTestPatternFace.h"
#include "VyrTrace.h"
#include "VyrVertex.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr const char* kMapped = "VyrQelStudioMappedSpec";
constexpr double kNear = 1e-3;

struct Mesh
{
  int triangles = 0;
  int quadrangles = 0;
  double area = 0.0;
  std::map<VyrQelNode*, int> uses;  // elements at each node
  std::vector<std::array<double, 3>> nodes;
};

Mesh Read(VyrIQelMeshPart* part)
{
  Mesh mesh;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
  {
    const VyrIQelConnectivity* connectivity = element ? element->GetConnectivity() : nullptr;
    if (!connectivity || connectivity->GetDimension() != 2)
      continue;
    const int n = connectivity->GetNumberOfCornerNodes();
    (n == 3 ? mesh.triangles : mesh.quadrangles) += 1;
    // Fanned from the first corner, in space.
    const double* o = element->GetNode(0)->GetCoordinates();
    for (int k = 0; k < n; ++k)
    {
      ++mesh.uses[element->GetNode(k)];
      if (k == 0 || k + 1 == n)
        continue;
      const double* p = element->GetNode(k)->GetCoordinates();
      const double* q = element->GetNode(k + 1)->GetCoordinates();
      const double u[3] = {p[0] - o[0], p[1] - o[1], p[2] - o[2]};
      const double v[3] = {q[0] - o[0], q[1] - o[1], q[2] - o[2]};
      mesh.area +=
          0.5 * std::sqrt(std::pow(u[1] * v[2] - u[2] * v[1], 2) + std::pow(u[2] * v[0] - u[0] * v[2], 2) +
                          std::pow(u[0] * v[1] - u[1] * v[0], 2));
    }
  }
  for (const auto& [node, count] : mesh.uses)
  {
    const double* p = node->GetCoordinates();
    mesh.nodes.push_back({p[0], p[1], p[2]});
  }
  std::sort(mesh.nodes.begin(), mesh.nodes.end());
  return mesh;
}

// A plate meshed by the host's surface mesher with a mapped specification on the given faces.
class MappedPart : public VyrTestHostPart
{
public:
  MappedPart(VyrBody_var body, double size) : VyrTestHostPart(body, "mapped", size) {}

  std::vector<VyrCell*> Cells(int dimension) const
  {
    std::vector<VyrCell*> cells;
    for (int i = 1; i <= Body()->GetNumberOfCells(dimension); ++i)
      cells.push_back(Body()->GetCell(dimension, i));
    return cells;
  }

  // The vertices of the body counterclockwise about their centre, from the one nearest the origin.
  std::vector<VyrCell*> CornersInTurn() const
  {
    struct At
    {
      VyrCell* cell;
      double x, y;
    };
    std::vector<At> at;
    double cx = 0.0, cy = 0.0;
    for (VyrCell* cell : Cells(0))
    {
      double xyz[3] = {0, 0, 0};
      static_cast<VyrVertex*>(cell)->GetPoint(xyz);
      at.push_back({cell, xyz[0], xyz[1]});
      cx += xyz[0];
      cy += xyz[1];
    }
    cx /= static_cast<double>(at.size());
    cy /= static_cast<double>(at.size());
    // From the lower left corner, which is the first at angle -3 pi / 4 about the centre.
    const auto angle = [&](const At& a) {
      double t = std::atan2(a.y - cy, a.x - cx) + 0.75 * std::numbers::pi;
      return t < 0.0 ? t + 2.0 * std::numbers::pi : t;
    };
    std::stable_sort(at.begin(), at.end(), [&](const At& a, const At& b) { return angle(a) < angle(b); });
    std::vector<VyrCell*> cells;
    for (const At& a : at)
      cells.push_back(a.cell);
    return cells;
  }

  bool Meshed(VyrIQelLocalSpecification* spec) const
  {
    const VyrIQelLocalSpecificationPrivate_var state(spec);
    return state && state->IsMeshed() != 0;
  }

  VyrIQelLocalSpecification* AddMapped(const std::vector<VyrCell*>& faces, double size)
  {
    VyrTestDeclareSavedSpecificationType(kMapped);
    VyrIQelLocalSpecification* spec = Create(kMapped);
    if (!spec)
      return nullptr;
    AddSupport(spec, "ConnectorList", faces);
    spec->SetAttribute("SizeValue", size);
    return spec;
  }
};

// A mapped spec made by the object model on a host object of its late type, on the test face.
struct MappedOnFace
{
  explicit MappedOnFace(PatternSpecFace& fixture, const VyrQelStListOfPartitions& corners,
                        std::optional<double> size = 5.0)
      : MappedOnFace(fixture.test.studio, fixture.face, corners, size)
  {
  }
  MappedOnFace(VyrIQelStudio* studio, VyrIQelStPartition* face, const VyrQelStListOfPartitions& corners,
               std::optional<double> size = 5.0)
  {
    auto* host = new VyrObject(VyrEQelStMappedSpec::kObjLateType);
    void* found = nullptr;
    host->QueryInterface(IID_VyrIQelStSpec, &found);
    host->Release();
    handle = static_cast<VyrIQelStSpec*>(found);
    spec = handle ? dynamic_cast<VyrEQelStMappedSpec*>(handle->GetImpl()) : nullptr;
    if (!spec)
      return;
    spec->SetStudio(studio);
    VyrQelStListOfPartitions partitions(10);
    partitions.Add(face);
    spec->SetPartitions(partitions);
    spec->SetLocalSpecification(VyrUnicodeString("Corners"), corners);
    if (size)
      spec->SetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &*size);
  }
  ~MappedOnFace()
  {
    if (handle)
      handle->Release();
  }
  MappedOnFace(const MappedOnFace&) = delete;
  MappedOnFace& operator=(const MappedOnFace&) = delete;

  // The counts over the loop's edges, or empty when the spec refuses.
  std::vector<int> EdgeCounts(const std::vector<VyrQelExtIStPartition1D*>& edges)
  {
    std::vector<int> counts;
    for (VyrQelExtIStPartition1D* edge : edges)
    {
      VyrQelStSpecCondition condition;
      if (FAILED(spec->ComputeMeshCondition(edge, condition)) || condition.Kind != VyrQelStConditionShared)
        return {};
      counts.push_back(condition.NbElements);
    }
    return counts;
  }

  VyrIQelStSpec* handle = nullptr;
  VyrEQelStMappedSpec* spec = nullptr;
};

// Gives a straight edge of the rectangle a frozen mesh of n segments, as a mesh that the face must
// take stands.
void FreezeMesh(PatternSpecFace& fixture, VyrQelExtIStPartition1D* edge, int n)
{
  unsigned int nbEnds = 0;
  VyrIQelStPartition** ends = edge->GetFathers(nbEnds);
  ASSERT_EQ(nbEnds, 2u);
  auto* a = static_cast<VyrQelStNode*>(ends[0]->GetFirst(VyrQelStTypeNode));
  auto* b = static_cast<VyrQelStNode*>(ends[1]->GetFirst(VyrQelStTypeNode));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  const double* p = a->GetCoordinates();
  const double* q = b->GetCoordinates();
  VyrQelStNode* previous = a;
  for (int k = 1; k <= n; ++k)
  {
    const double t = static_cast<double>(k) / n;
    VyrQelStNode* next =
        k == n ? b : fixture.test.AddNode(edge, p[0] + t * (q[0] - p[0]), p[1] + t * (q[1] - p[1]));
    fixture.test.EdgeBetween(edge, previous, next);
    previous = next;
  }
  edge->SetMeshState(VyrQelStMeshMeshed);
  edge->Freeze();
}

// A face over the rectangle's edges with vertices inside it among its fathers (points imposed
// inside the face).
VyrQelExtIStPartition2D* FaceWithInnerVertices(PatternSpecFace& fixture,
                                               const std::vector<std::array<double, 2>>& places)
{
  std::vector<VyrIQelStPartition*> fathers(fixture.edges.begin(), fixture.edges.end());
  std::vector<int> orientations(fathers.size(), 1);
  unsigned int tag = 300;
  for (const auto& v : places)
  {
    VyrQelExtIStPartition0D* vertex = fixture.Vertex(++tag, v);
    const double xyz[3] = {v[0], v[1], 0.0};
    vertex->SetGeometry(xyz, nullptr);
    fathers.push_back(vertex);
    orientations.push_back(1);
  }
  auto* face = new VyrQelExtIStPartition2D();
  face->SetTag(++tag);
  face->Initialize(fixture.test.studio, static_cast<unsigned int>(fathers.size()), fathers.data(),
                   orientations.data());
  face->Release();
  return face;
}

std::string Captured(const std::function<void()>& run)
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  run();
  const std::string text = print->GetCapture();
  print->ClearCapture();
  print->SetActive(wasActive);
  return text;
}

// The plate, built or read, under a user's mapped specification with its four vertices as corners.
void UserSpecificationGridsThePlate(bool fromCorpus)
{
  const auto make = [fromCorpus] {
    VyrBody_var body;
    if (fromCorpus)
    {
      std::string message;
      const std::string path = VyrTestSharedFolder() + "/corpus/made/flat-plate.step";
      EXPECT_EQ(VyrStepReader::Read(path.c_str(), body, &message), S_OK) << message;
    }
    else
      body = VyrBodyBuilder::Rectangle(200.0, 100.0);
    auto part = std::make_unique<MappedPart>(body, 2.5);
    VyrIQelLocalSpecification* spec = part->AddMapped(part->Cells(2), 2.5);
    if (spec)
      part->AddSupport(spec, "Corners", part->CornersInTurn(), false);
    return part;
  };
  const auto request = [](MappedPart& part) {
    std::vector<std::array<double, 3>> nodes;
    EXPECT_TRUE(SUCCEEDED(part.Mesh())) << part.ReportedKeys();
    const Mesh mesh = Read(part.Part());
    EXPECT_EQ(mesh.quadrangles, 80 * 40);
    EXPECT_EQ(mesh.triangles, 0);
    EXPECT_NEAR(mesh.area, 200.0 * 100.0, 1e-6 * 200.0 * 100.0);
    int inner = 0;
    for (const auto& [node, count] : mesh.uses)
    {
      const double* p = node->GetCoordinates();
      const bool onBoundary = std::fabs(p[0]) < kNear || std::fabs(p[0] - 200.0) < kNear ||
                              std::fabs(p[1]) < kNear || std::fabs(p[1] - 100.0) < kNear;
      if (onBoundary)
        continue;
      ++inner;
      EXPECT_EQ(count, 4) << p[0] << " " << p[1];
    }
    EXPECT_EQ(inner, 79 * 39);
    EXPECT_TRUE(part.Meshed(part.Specifications()[0]));
    return mesh.nodes;
  };

  const std::unique_ptr<MappedPart> part = make();
  ASSERT_EQ(part->Specifications().size(), 1u);
  const std::vector<std::array<double, 3>> first = request(*part);
  {
    SCOPED_TRACE("a second part");
    const std::unique_ptr<MappedPart> other = make();
    EXPECT_EQ(request(*other), first);
  }
  // The replayed topology may move a node by a rounding error: the nodes are compared to a micron.
  SCOPED_TRACE("the next request");
  const auto microns = [](const std::vector<std::array<double, 3>>& nodes) {
    std::vector<std::array<long, 3>> rounded;
    for (const auto& p : nodes)
      rounded.push_back({std::lround(p[0] * 1e3), std::lround(p[1] * 1e3), std::lround(p[2] * 1e3)});
    std::sort(rounded.begin(), rounded.end());
    return rounded;
  };
  EXPECT_EQ(microns(request(*part)), microns(first));
}
}  // namespace

TEST(MappedSpec, AUserSpecificationGridsAPlateTheSameOnEveryRequest)
{
  // 200 by 100 at 2.5, built here and as the flat plate of the corpus reads from its STEP file: 80
  // by 40 quadrangles, and every inner node in four of them. A second part made the same way gets
  // the same bytes; the next request on the first part, which replays its streams, the same nodes.
  for (const bool fromCorpus : {false, true})
  {
    SCOPED_TRACE(fromCorpus ? "made/flat-plate.step" : "a rectangle");
    UserSpecificationGridsThePlate(fromCorpus);
  }
}

namespace
{
// The bracket meshed at 2 with a mapped specification of the given size on its bend alone.
void BendOfABracketAt(double size, int rows, int across)
{
  constexpr double kLeg = 40.0, kWidth = 20.0, kRadius = 5.0;
  MappedPart part(VyrBodyBuilder::BentSheet(kLeg, kLeg, kWidth, kRadius), 2.0);
  std::vector<VyrCell*> bend;
  for (VyrCell* face : part.Cells(2))
  {
    VyrMathBox box;
    face->GetBoundingBox(box);
    if (std::fabs(box.GetLow()[0] - kLeg) < kNear && std::fabs(box.GetHigh()[0] - kLeg - kRadius) < kNear)
      bend.push_back(face);
  }
  ASSERT_EQ(bend.size(), 1u);
  // Its corners in turn round its loop: along the first straight edge, up the far end of the arc,
  // back along the second straight edge.
  std::array<VyrCell*, 4> corners{};
  for (VyrCell* cell : part.Cells(0))
  {
    double p[3] = {0, 0, 0};
    static_cast<VyrVertex*>(cell)->GetPoint(p);
    const bool low = std::fabs(p[0] - kLeg) < kNear && std::fabs(p[2]) < kNear;
    const bool high = std::fabs(p[0] - kLeg - kRadius) < kNear && std::fabs(p[2] - kRadius) < kNear;
    const bool near = std::fabs(p[1]) < kNear;
    if (low)
      corners[near ? 0 : 1] = cell;
    else if (high)
      corners[near ? 3 : 2] = cell;
  }
  for (VyrCell* corner : corners)
    ASSERT_NE(corner, nullptr);
  VyrIQelLocalSpecification* spec = part.AddMapped(bend, size);
  ASSERT_NE(spec, nullptr);
  part.AddSupport(spec, "Corners", {corners.begin(), corners.end()}, false);
  ASSERT_TRUE(SUCCEEDED(part.Mesh())) << part.ReportedKeys();

  int onBend = 0;
  int quadranglesOnBend = 0;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(part.Part()))
  {
    const VyrIQelConnectivity* connectivity = element ? element->GetConnectivity() : nullptr;
    if (!connectivity || connectivity->GetDimension() != 2)
      continue;
    const int n = connectivity->GetNumberOfCornerNodes();
    double x = 0.0, z = 0.0;
    for (int k = 0; k < n; ++k)
    {
      x += element->GetNode(k)->GetCoordinates()[0] / n;
      z += element->GetNode(k)->GetCoordinates()[2] / n;
    }
    if (x > kLeg + kNear && x < kLeg + kRadius - kNear && z > kNear && z < kRadius - kNear)
    {
      ++onBend;
      quadranglesOnBend += n == 4 ? 1 : 0;
    }
  }
  EXPECT_TRUE(part.Meshed(spec));
  EXPECT_EQ(onBend, rows * across);
  EXPECT_EQ(quadranglesOnBend, rows * across);
  const auto inner = static_cast<std::size_t>(across - 1);
  EXPECT_EQ(part.NodesAlong({kLeg, 0.0, 0.0}, {kLeg, kWidth, 0.0}).size(), inner);
  EXPECT_EQ(part.NodesAlong({kLeg + kRadius, 0.0, kRadius}, {kLeg + kRadius, kWidth, kRadius}).size(), inner);
}
}  // namespace

TEST(MappedSpec, TheBendOfABracketIsGriddedAndItsNeighboursTakeItsCounts)
{
  // Legs of 40 joined by a quarter bend of radius 5, 20 wide, at 2: the bend's arc of 5 pi / 2 takes
  // round(7.85 / 2) = 4 rows of 20 / 2 = 10 quadrangles, and both of its straight edges carry 10
  // segments for the legs too. With the specification's size at 4 in the part's 2, the bend takes
  // round(7.85 / 4) = 2 rows of 20 / 4 = 5, and the legs, meshed at 2, take the 5 that the bend
  // imposes on the edges they share with it.
  struct Case
  {
    double size;
    int rows;
    int across;
  };
  for (const Case& c : {Case{2.0, 4, 10}, Case{4.0, 2, 5}})
  {
    SCOPED_TRACE(c.size);
    BendOfABracketAt(c.size, c.rows, c.across);
  }
}

TEST(MappedSpec, ABracketAsAWholeHasTheBendOfItsFilletGridded)
{
  // The same bracket with one specification on its three faces: the recognised fillet of the bend
  // gets its mapped grid of 4 rows of 10 in the work studio, the legs the frontal fall-back, all in
  // quadrangles, the two legs of 40 by 20 and the bend of 5 pi / 2 by 20 covered (the bend's
  // quadrangles follow chords of its arc: 4 x 2 x 5 sin(pi / 16) = 7.80 against 7.85).
  constexpr double kLeg = 40.0, kWidth = 20.0, kRadius = 5.0;
  MappedPart part(VyrBodyBuilder::BentSheet(kLeg, kLeg, kWidth, kRadius), 2.0);
  VyrIQelLocalSpecification* spec = part.AddMapped(part.Cells(2), 2.0);
  ASSERT_NE(spec, nullptr);
  ASSERT_TRUE(SUCCEEDED(part.Mesh())) << part.ReportedKeys();
  EXPECT_TRUE(part.Meshed(spec));

  int onBend = 0;
  int quadranglesOnBend = 0;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(part.Part()))
  {
    const VyrIQelConnectivity* connectivity = element ? element->GetConnectivity() : nullptr;
    if (!connectivity || connectivity->GetDimension() != 2)
      continue;
    const int n = connectivity->GetNumberOfCornerNodes();
    double x = 0.0, z = 0.0;
    for (int k = 0; k < n; ++k)
    {
      x += element->GetNode(k)->GetCoordinates()[0] / n;
      z += element->GetNode(k)->GetCoordinates()[2] / n;
    }
    if (x > kLeg + kNear && x < kLeg + kRadius - kNear && z > kNear && z < kRadius - kNear)
    {
      ++onBend;
      quadranglesOnBend += n == 4 ? 1 : 0;
    }
  }
  EXPECT_EQ(onBend, 4 * 10);
  EXPECT_EQ(quadranglesOnBend, 4 * 10);
  const Mesh mesh = Read(part.Part());
  EXPECT_EQ(mesh.triangles, 0);
  const double area = 2.0 * kLeg * kWidth + kWidth * kRadius * std::numbers::pi / 2.0;
  EXPECT_NEAR(mesh.area, area, 0.005 * area);
}

// A distribution asked for on the far edge of the first leg goes with the bracket's faces into the
// mapped specification's work studio: the edge keeps its 7 segments where the size would give 10,
// and the bracket is still covered in quadrangles.
TEST(MappedSpec, AnEdgeDistributionAskedForOnTheBracketHoldsInTheWorkStudio)
{
  constexpr double kLeg = 40.0, kWidth = 20.0, kRadius = 5.0;
  MappedPart part(VyrBodyBuilder::BentSheet(kLeg, kLeg, kWidth, kRadius), 2.0);
  VyrIQelLocalSpecification* spec = part.AddMapped(part.Cells(2), 2.0);
  ASSERT_NE(spec, nullptr);
  VyrCell* far = nullptr;  // the edge along y at x = 0
  for (int i = 1; i <= part.Body()->GetNumberOfCells(1); ++i)
  {
    VyrMathBox box;
    part.Body()->GetCell(1, i)->GetBoundingBox(box);
    if (std::fabs(box.GetLow()[0]) < kNear && std::fabs(box.GetHigh()[0]) < kNear)
      far = part.Body()->GetCell(1, i);
  }
  ASSERT_NE(far, nullptr);
  ASSERT_TRUE(part.Distribute(far, 7));
  ASSERT_TRUE(SUCCEEDED(part.Mesh())) << part.ReportedKeys();
  int onFar = 0;
  for (const VyrTestHostPart::Point& node : part.Nodes())
    onFar += std::fabs(node[0]) < kNear ? 1 : 0;
  EXPECT_EQ(onFar, 8);
  const Mesh mesh = Read(part.Part());
  EXPECT_EQ(mesh.triangles, 0);
  const double area = 2.0 * kLeg * kWidth + kWidth * kRadius * std::numbers::pi / 2.0;
  EXPECT_NEAR(mesh.area, area, 0.005 * area);
}

TEST(MappedSpec, AnElongatedPlateKeepsEvenDistributionsOnItsLongSides)
{
  // 100 by 10 at 2.5: long sides ten times the short ones, whose distributions may be evened out
  // before the grid is made; on straight sides they stay 40 segments of 2.5, across 4 of 2.5.
  MappedPart part(VyrBodyBuilder::Rectangle(100.0, 10.0), 2.5);
  VyrIQelLocalSpecification* spec = part.AddMapped(part.Cells(2), 2.5);
  ASSERT_NE(spec, nullptr);
  part.AddSupport(spec, "Corners", part.CornersInTurn(), false);
  ASSERT_TRUE(SUCCEEDED(part.Mesh())) << part.ReportedKeys();
  EXPECT_TRUE(part.Meshed(spec));
  const Mesh mesh = Read(part.Part());
  EXPECT_EQ(mesh.quadrangles, 40 * 4);
  EXPECT_EQ(mesh.triangles, 0);
  for (const double y : {0.0, 10.0})
  {
    SCOPED_TRACE(y);
    std::vector<double> along = part.NodesAlong({0.0, y, 0.0}, {100.0, y, 0.0});
    ASSERT_EQ(along.size(), 39u);
    std::sort(along.begin(), along.end());
    for (std::size_t k = 0; k < along.size(); ++k)
      EXPECT_NEAR(along[k], 2.5 * static_cast<double>(k + 1), 1e-6);
  }
}

TEST(MappedSpec, ARingIsMeshedInCircularLayersAcrossItsGap)
{
  // Radii 20 and 10 at 2: the outer circle of 40 pi takes round(62.8) = 63 segments, and the inner
  // one as many, so that the layers run straight across; the gap of 10 takes 5 layers of 63
  // quadrangles, or the layers the user asks for. Asked to follow the gap ("SwitchSide"), the
  // layers come from the gap whatever "Layers" says. An aspect ratio of 1.5 refuses layers 2 high
  // over inner segments of 20 sin(pi / 63) = 0.997: the height 0.997 x 1.5 = 1.496 (closer to the
  // size than 0.997 / 1.5) gives 7 layers, and of 6, 7 and 8 the flattest that passes, 8, wins.
  // Abscissas 0, 0.1, 0.3, 1 put the two inner layer lines 1 and 3 out from the face's first loop,
  // the inner circle of this ring. The nodes of a layer line lie within a tenth of its circle.
  struct Case
  {
    const char* name;
    int layers;  // 0: none given
    int switchSide;  // -1: none given
    double aspectRatio;  // 0: none given
    std::vector<double> abscissas;
    int expected;
    std::vector<double> lines;  // radii of layer lines of 63 nodes, besides the two circles
  };
  const Case cases[] = {
      {"layers from the gap", 0, -1, 0.0, {}, 5, {18.0, 16.0, 14.0, 12.0}},
      {"three layers asked", 3, -1, 0.0, {}, 3, {}},
      {"three layers asked, the gap followed", 3, 1, 0.0, {}, 5, {18.0, 16.0, 14.0, 12.0}},
      {"an aspect ratio of 1.5", 0, -1, 1.5, {}, 8, {18.75, 17.5, 16.25, 15.0, 13.75, 12.5, 11.25}},
      {"three layers at abscissas", 3, -1, 0.0, {0.0, 0.1, 0.3, 1.0}, 3, {11.0, 13.0}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    MappedPart part(VyrBodyBuilder::Annulus(20.0, 10.0), 2.0);
    VyrIQelLocalSpecification* spec = part.AddMapped(part.Cells(2), 2.0);
    ASSERT_NE(spec, nullptr);
    if (c.layers > 0)
      spec->SetAttribute("Layers", c.layers);
    if (c.switchSide >= 0)
      spec->SetAttribute("SwitchSide", c.switchSide);
    if (c.aspectRatio > 0.0)
      spec->SetAttribute("MaxAspectRatio", c.aspectRatio);
    for (const double t : c.abscissas)
      spec->SetAttribute("Abscissas", t);
    ASSERT_TRUE(SUCCEEDED(part.Mesh())) << part.ReportedKeys();
    EXPECT_TRUE(part.Meshed(spec));
    const Mesh mesh = Read(part.Part());
    EXPECT_EQ(mesh.quadrangles, 63 * c.expected);
    EXPECT_EQ(mesh.triangles, 0);
    const auto around = [&](double radius, double tolerance) {
      return std::count_if(mesh.nodes.begin(), mesh.nodes.end(),
                           [&](const auto& p) { return std::fabs(std::hypot(p[0], p[1]) - radius) < tolerance; });
    };
    for (const double radius : {20.0, 10.0})
      EXPECT_EQ(around(radius, kNear), 63) << radius;
    for (const double radius : c.lines)
      EXPECT_EQ(around(radius, 0.1), 63) << radius;
    // The quadrangles fill the ring between the two polygons of the circles' nodes.
    const double between = 0.5 * 63.0 * std::sin(2.0 * std::numbers::pi / 63.0) * (20.0 * 20.0 - 10.0 * 10.0);
    EXPECT_NEAR(mesh.area, between, 1e-6 * between);
  }
}

TEST(MappedSpec, ARectangleWithAHoleIsMeshedRoundItAndCloses)
{
  // The 100 x 60 plate with its hole of radius 10 at (50, 30), under a mapped specification at 5:
  // the face of two loops is meshed in circular layers. The mesh closes: an edge inside is shared
  // by two elements, one on the boundary belongs to one and lies on the rectangle or on the hole's
  // circle; the elements cover the plate outside the hole's polygon.
  MappedPart part(VyrTestBodies::PlateWithHole(), 5.0);
  VyrIQelLocalSpecification* spec = part.AddMapped(part.Cells(2), 5.0);
  ASSERT_NE(spec, nullptr);
  ASSERT_TRUE(SUCCEEDED(part.Mesh())) << part.ReportedKeys();
  EXPECT_TRUE(part.Meshed(spec));
  const Mesh mesh = Read(part.Part());
  EXPECT_GT(mesh.quadrangles, 0);
  std::map<std::pair<VyrQelNode*, VyrQelNode*>, int> sharing;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(part.Part()))
  {
    const VyrIQelConnectivity* connectivity = element ? element->GetConnectivity() : nullptr;
    if (!connectivity || connectivity->GetDimension() != 2)
      continue;
    const int n = connectivity->GetNumberOfCornerNodes();
    for (int k = 0; k < n; ++k)
    {
      VyrQelNode* a = element->GetNode(k);
      VyrQelNode* b = element->GetNode((k + 1) % n);
      ++sharing[{std::min(a, b), std::max(a, b)}];
    }
  }
  int onBoundary = 0;
  for (const auto& [edge, count] : sharing)
  {
    ASSERT_LE(count, 2);
    if (count == 2)
      continue;
    ++onBoundary;
    for (const VyrQelNode* node : {edge.first, edge.second})
    {
      const double* p = node->GetCoordinates();
      const bool onRectangle = std::fabs(p[0]) < kNear || std::fabs(p[0] - 100.0) < kNear ||
                               std::fabs(p[1]) < kNear || std::fabs(p[1] - 60.0) < kNear;
      const bool onHole = std::fabs(std::hypot(p[0] - 50.0, p[1] - 30.0) - 10.0) < 0.05;
      EXPECT_TRUE(onRectangle || onHole) << p[0] << ", " << p[1];
    }
  }
  EXPECT_GT(onBoundary, 0);
  const double outsideCircle = 6000.0 - 100.0 * std::numbers::pi;
  EXPECT_GT(mesh.area, outsideCircle - 1e-6);
  EXPECT_LT(mesh.area, outsideCircle + 0.05 * 100.0 * std::numbers::pi);
}

TEST(MappedSpec, TwoFacesWithoutFilletsAreLeftToTheFrontalFallBack)
{
  // Two squares of 50 side by side at 5: no fillet is found on them, so no sub-specification is made
  // and both faces are meshed by the frontal fall-back, the whole plate covered.
  MappedPart part(VyrBodyBuilder::RectangleGrid(100.0, 50.0, 2, 1), 5.0);
  ASSERT_EQ(part.Cells(2).size(), 2u);
  ASSERT_NE(part.AddMapped(part.Cells(2), 5.0), nullptr);
  ASSERT_TRUE(SUCCEEDED(part.Mesh())) << part.ReportedKeys();
  const Mesh mesh = Read(part.Part());
  EXPECT_GT(mesh.quadrangles, 0);
  EXPECT_NEAR(mesh.area, 100.0 * 50.0, 1e-6 * 100.0 * 50.0);
}

TEST(MappedSpec, TwoFacesAtAnAngleWithoutFilletsAreMeshedAsAWhole)
{
  // Two squares of 50 meeting at a right angle, meshed at 5, stay two faces of the specification:
  // no fillet is found on them, so the work studio gets no sub-specification, and both faces are
  // still meshed and covered, the specification reported meshed. (Two squares side by side in one
  // plane are one face of the studio and take the one-face path.)
  MappedPart part(VyrBodyBuilder::PolygonSheets(
                      {{{0.0, 0.0, 0.0}, {50.0, 0.0, 0.0}, {50.0, 50.0, 0.0}, {0.0, 50.0, 0.0}},
                       {{50.0, 0.0, 0.0}, {50.0, 0.0, 50.0}, {50.0, 50.0, 50.0}, {50.0, 50.0, 0.0}}}),
                  5.0);
  ASSERT_EQ(part.Cells(2).size(), 2u);
  VyrIQelLocalSpecification* spec = part.AddMapped(part.Cells(2), 5.0);
  ASSERT_NE(spec, nullptr);
  ASSERT_TRUE(SUCCEEDED(part.Mesh())) << part.ReportedKeys();
  EXPECT_TRUE(part.Meshed(spec));
  const Mesh mesh = Read(part.Part());
  EXPECT_EQ(mesh.quadrangles, 2 * 10 * 10);
  EXPECT_EQ(mesh.triangles, 0);
  EXPECT_NEAR(mesh.area, 2.0 * 50.0 * 50.0, 1e-6 * 2.0 * 50.0 * 50.0);
}

TEST(MappedSpec, FourSidesGetEqualOppositeTotalsAndOtherCornersAreRefused)
{
  // 40 by 20 at 5: 8 along and 4 across; side 2 cut 10 from corner 2 shares its 8 as 2 and 6.
  struct Case
  {
    const char* name;
    double split;
    std::vector<int> counts;
  };
  for (const Case& c :
       {Case{"one edge a side", 0.0, {8, 4, 8, 4}}, Case{"side 2 in two edges", 10.0, {8, 4, 2, 6, 4}}})
  {
    SCOPED_TRACE(c.name);
    PatternSpecLayout layout;
    layout.split = c.split;
    PatternSpecFace fixture(layout);
    MappedOnFace on(fixture, fixture.cornerList);
    ASSERT_NE(on.spec, nullptr);
    VyrQelStSpecState state = VyrQelStSpecInvalid;
    ASSERT_EQ(on.spec->ComputeState(state), S_OK);
    EXPECT_EQ(on.EdgeCounts(fixture.edges), c.counts);
  }

  // Three corners make three sides, five corners five: neither is read as four (the counts are asked
  // before any state, which would find the face's own corners).
  PatternSpecLayout layout;
  layout.split = 10.0;
  PatternSpecFace fixture(layout);
  VyrQelStListOfPartitions three(10);
  for (int c = 0; c < 3; ++c)
    three.Add(fixture.corners[static_cast<std::size_t>(c)]);
  VyrQelStListOfPartitions five(10);
  for (int c = 0; c < 4; ++c)
  {
    five.Add(fixture.corners[static_cast<std::size_t>(c)]);
    if (c == 2)
      five.Add(fixture.splitVertex);
  }
  for (VyrQelStListOfPartitions* corners : {&three, &five})
  {
    MappedOnFace on(fixture, *corners);
    ASSERT_NE(on.spec, nullptr);
    VyrQelStSpecCondition condition;
    EXPECT_TRUE(FAILED(on.spec->ComputeMeshCondition(fixture.edges[0], condition)));
  }
}

TEST(MappedSpec, MeshesImposedOnSidesMakeOppositeTotalsMeetOrAreReleased)
{
  // 40 by 20 at 5: 8 along and 4 across when nothing is imposed. Side 2 cut 10 from corner 2 holds
  // edges of 10 and 30 in loop order.
  struct Case
  {
    const char* name;
    double split;
    std::vector<std::pair<int, int>> frozen;  // edge in loop order, its segments
    std::vector<int> counts;
  };
  for (const Case& c : {
           // Both imposed alike: the grid takes them.
           Case{"sides 0 and 2 imposed with 6 and 6", 0.0, {{0, 6}, {2, 6}}, {6, 4, 6, 4}},
           // Imposed apart: both are released and take their counts at the size.
           Case{"sides 0 and 2 imposed with 6 and 7", 0.0, {{0, 6}, {2, 7}}, {8, 4, 8, 4}},
           // One imposed side that its free opposite can reach: both carry it.
           Case{"side 0 imposed with 10", 0.0, {{0, 10}}, {10, 4, 10, 4}},
           // One imposed segment against two free edges: side 0 is released and the pair takes
           // the least its free edges can carry, one each.
           Case{"side 0 imposed with 1 against two free edges", 10.0, {{0, 1}}, {2, 4, 1, 1, 4}},
       })
  {
    SCOPED_TRACE(c.name);
    PatternSpecLayout layout;
    layout.split = c.split;
    PatternSpecFace fixture(layout);
    for (const auto& [edge, segments] : c.frozen)
      FreezeMesh(fixture, fixture.edges[static_cast<std::size_t>(edge)], segments);
    MappedOnFace on(fixture, fixture.cornerList);
    ASSERT_NE(on.spec, nullptr);
    VyrQelStSpecState state = VyrQelStSpecInvalid;
    ASSERT_EQ(on.spec->ComputeState(state), S_OK);
    EXPECT_EQ(on.EdgeCounts(fixture.edges), c.counts);
  }
}

TEST(MappedSpec, PointsImposedInsideTheFaceRaiseTheCountsOfTheSidesTheyProjectOn)
{
  // 40 by 20 at a size of 30: one segment a side without points. Two vertices inside on nearly one
  // vertical line project once on sides 0 and 2 (their projections lie closer than the placement's
  // reach, 30 / 3) and twice on sides 1 and 3: those sides need 2 and 3 segments.
  PatternSpecFace fixture;
  {
    MappedOnFace on(fixture, fixture.cornerList, 30.0);
    ASSERT_NE(on.spec, nullptr);
    VyrQelStSpecState state = VyrQelStSpecInvalid;
    ASSERT_EQ(on.spec->ComputeState(state), S_OK);
    EXPECT_EQ(on.EdgeCounts(fixture.edges), (std::vector<int>{1, 1, 1, 1}));
  }
  const std::vector<std::array<double, 2>> inside = {{15.0, 3.0}, {15.5, 17.0}};
  fixture.face = FaceWithInnerVertices(fixture, inside);
  MappedOnFace on(fixture, fixture.cornerList, 30.0);
  ASSERT_NE(on.spec, nullptr);
  std::vector<int> counts;
  const std::string trace = Captured([&] {
    VyrQelStSpecState state = VyrQelStSpecInvalid;
    ASSERT_EQ(on.spec->ComputeState(state), S_OK);
    counts = on.EdgeCounts(fixture.edges);
  });
  EXPECT_EQ(counts, (std::vector<int>{2, 3, 2, 3}));

  // The trace lists each side's points: side 0 at the first vertex's x, side 1 on x = 40 at both
  // vertices' y, side 2 on y = 20, side 3 on x = 0.
  const std::vector<std::array<double, 3>> expected = {{15.0, 0.0, 0.0},  {40.0, 3.0, 0.0}, {40.0, 17.0, 0.0},
                                                       {15.0, 20.0, 0.0}, {0.0, 3.0, 0.0},  {0.0, 17.0, 0.0}};
  std::vector<std::array<double, 3>> traced;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);)
  {
    std::array<double, 3> p{};
    if (std::sscanf(line.c_str(), "ImposedPoints coordinates = %lf %lf %lf", &p[0], &p[1], &p[2]) == 3)
      traced.push_back(p);
  }
  ASSERT_EQ(traced.size(), expected.size()) << trace;
  for (std::size_t k = 0; k < expected.size(); ++k)
    for (std::size_t d = 0; d < 3; ++d)
      EXPECT_NEAR(traced[k][d], expected[k][d], 2e-3) << "point " << k;
  EXPECT_NE(trace.find("Side: 1 NbImposedPoints: 2\n"), std::string::npos) << trace;
}

TEST(MappedSpec, OnItsFaceTheGridIsMadeOrSplitIntoTriangles)
{
  // 40 by 20 at 5: 8 by 4 quadrangles, or twice as many triangles in split mode.
  const auto elements = [](VyrIQelStPartition* face) {
    std::array<int, 2> counts{};  // triangles, quadrangles
    VyrQelStListOfObjects nodes(10);
    for (VyrQelStObject* element = face->GetFirst(VyrQelStTypeFace); element; element = element->GetNext())
    {
      nodes.Reset();
      element->GetComposition(nodes);
      ++counts[nodes.GetNumberOf() == 3 ? 0 : 1];
    }
    return counts;
  };
  for (const int splitMode : {0, 1})
  {
    SCOPED_TRACE(splitMode);
    PatternSpecFace fixture;
    MappedOnFace on(fixture, fixture.cornerList);
    ASSERT_NE(on.spec, nullptr);
    on.spec->SetLocalSpecification(VyrUnicodeString("SplitMode"), 1, &splitMode);
    EXPECT_TRUE(FAILED(on.spec->UpdateMesh(fixture.edges[0])));
    ASSERT_EQ(on.spec->UpdateMesh(nullptr), S_OK);
    EXPECT_EQ(elements(fixture.face),
              (splitMode ? std::array<int, 2>{2 * 8 * 4, 0} : std::array<int, 2>{0, 8 * 4}));
    EXPECT_TRUE(StudioIsSound(*fixture.test.studio));
  }
}

TEST(MappedSpec, OnSeveralFacesASizeAndASplitModeOfZeroOrOneAreNeeded)
{
  // A second face on the same loop makes the spec one of several faces; its attributes are checked
  // before anything is computed.
  struct Case
  {
    const char* name;
    std::optional<double> size;
    std::optional<int> splitMode;
  };
  for (const Case& c : {Case{"no size", std::nullopt, 0}, Case{"a size of zero", 0.0, 0},
                        Case{"no split mode", 5.0, std::nullopt}, Case{"split mode 2", 5.0, 2},
                        Case{"split mode -1", 5.0, -1}})
  {
    SCOPED_TRACE(c.name);
    PatternSpecFace fixture;
    MappedOnFace on(fixture, fixture.cornerList, c.size);
    ASSERT_NE(on.spec, nullptr);
    auto* second = new VyrQelExtIStPartition2D();
    std::vector<VyrIQelStPartition*> fathers(fixture.edges.begin(), fixture.edges.end());
    std::vector<int> orientations(fathers.size(), 1);
    second->SetTag(999);
    second->Initialize(fixture.test.studio, static_cast<unsigned int>(fathers.size()), fathers.data(),
                       orientations.data());
    second->Release();
    VyrQelStListOfPartitions faces(10);
    faces.Add(fixture.face);
    faces.Add(second);
    on.spec->SetPartitions(faces);
    if (c.splitMode)
      on.spec->SetLocalSpecification(VyrUnicodeString("SplitMode"), 1, &*c.splitMode);
    VyrQelStSpecState state = VyrQelStSpecMeshed;
    EXPECT_EQ(on.spec->ComputeState(state), S_OK);
    EXPECT_EQ(state, VyrQelStSpecInvalid);
    EXPECT_EQ(on.spec->IsMultiSupports(), 1);
  }
}

TEST(MappedSpec, OnSeveralFacesTheUnmeshedFacesFallBackToAFrontalMeshAndTheEdgeCountsFollowIt)
{
  // Two faces on the rectangle's loop, with its edges, under a size of 10 in a studio meshing at 5.
  // No fillet is found, so the work studio gets no sub-specification: every count is 0 until the
  // update. In the update side 0 keeps the 7 of its own distribution, the frontal fall-back meshes the
  // rest at the specification's size, and the counts take what the edges got.
  PatternSpecFace fixture;
  VyrQelStSpecsManager* specs = fixture.test.AddSpecsManager();
  ASSERT_NE(specs, nullptr);
  VyrIQelStPartition* side0 = fixture.edges[0];
  VyrIQelStSpec* distribution = nullptr;
  ASSERT_EQ(specs->CreateSpec("VyrQelStudioDistributionSpecObj", distribution), S_OK);
  VyrQelStListOfPartitions on(1);
  on.Add(side0);
  ASSERT_EQ(distribution->SetPartitions(on), S_OK);
  const VyrUnicodeString isometric("Isometric");
  const int seven = 7;
  ASSERT_EQ(distribution->SetLocalSpecification(VyrUnicodeString("DistributionType"), 1, &isometric), S_OK);
  ASSERT_EQ(distribution->SetLocalSpecification(VyrUnicodeString("NbElements"), 1, &seven), S_OK);
  const VyrQelStSpecCompatibility alone[] = {VyrQelStSpecAlone};
  ASSERT_EQ(distribution->SetCompatibility(alone), S_OK);
  ASSERT_EQ(specs->RegisterSpec(distribution), S_OK);
  distribution->Release();  // the specs manager keeps it
  ASSERT_EQ(side0->GetActiveSpec(), distribution);

  MappedOnFace mapped(fixture, fixture.cornerList, 10.0);
  ASSERT_NE(mapped.spec, nullptr);
  auto* second = new VyrQelExtIStPartition2D();
  std::vector<VyrIQelStPartition*> fathers(fixture.edges.begin(), fixture.edges.end());
  std::vector<int> orientations(fathers.size(), 1);
  second->SetTag(999);
  second->Initialize(fixture.test.studio, static_cast<unsigned int>(fathers.size()), fathers.data(),
                     orientations.data());
  second->Release();
  VyrQelStListOfPartitions partitions(10);
  partitions.Add(fixture.face);
  partitions.Add(second);
  for (VyrQelExtIStPartition1D* edge : fixture.edges)
    partitions.Add(edge);
  mapped.spec->SetPartitions(partitions);
  const int quads = 0;
  mapped.spec->SetLocalSpecification(VyrUnicodeString("SplitMode"), 1, &quads);

  const auto counts = [&] {
    std::vector<int> n;
    for (VyrQelExtIStPartition1D* edge : fixture.edges)
    {
      VyrQelStSpecCondition condition;
      EXPECT_EQ(mapped.spec->ComputeMeshCondition(edge, condition), S_OK);
      EXPECT_EQ(condition.Kind, VyrQelStConditionShared);
      n.push_back(condition.NbElements);
    }
    return n;
  };
  VyrQelStSpecState state = VyrQelStSpecInvalid;
  ASSERT_EQ(mapped.spec->ComputeState(state), S_OK);
  EXPECT_EQ(state, VyrQelStSpecValid);
  EXPECT_EQ(counts(), (std::vector<int>{0, 0, 0, 0}));

  ASSERT_EQ(mapped.spec->UpdateMesh(nullptr), S_OK);
  std::vector<int> meshed;
  for (VyrQelExtIStPartition1D* edge : fixture.edges)
    meshed.push_back(edge->GetNumberOf(1));
  EXPECT_EQ(meshed, (std::vector<int>{7, 2, 4, 2}));
  EXPECT_EQ(counts(), meshed);

  // While the counts are held, the state does not compute them again; with both faces meshed it is
  // reported meshed. Reset, the counts are computed afresh, and with no face specification in the
  // work studio they are 0 again.
  fixture.face->SetMeshState(VyrQelStMeshMeshed);
  second->SetMeshState(VyrQelStMeshMeshed);
  ASSERT_EQ(mapped.spec->ComputeState(state), S_OK);
  EXPECT_EQ(state, VyrQelStSpecMeshed);
  EXPECT_EQ(counts(), meshed);
  ASSERT_EQ(mapped.spec->ResetComputation(), S_OK);
  ASSERT_EQ(mapped.spec->ComputeState(state), S_OK);
  EXPECT_EQ(counts(), (std::vector<int>{0, 0, 0, 0}));
}

TEST(MappedSpec, LoadsItsSplitModeFromTheStudiosDefaultAndItsLayersAndAbscissasFromTheUser)
{
  MappedPart part(VyrBodyBuilder::RectangleGrid(40.0, 20.0, 1, 1), 5.0);
  VyrIQelLocalSpecification* local = part.AddMapped(part.Cells(2), 5.0);
  ASSERT_NE(local, nullptr);
  local->SetAttribute("Layers", 3);
  local->SetAttribute("Abscissas", VyrUnicodeString("0.25"));

  PatternSpecFace fixture;
  MappedOnFace unattached(nullptr, fixture.face, fixture.cornerList);
  ASSERT_NE(unattached.spec, nullptr);
  EXPECT_EQ(unattached.spec->LoadAttributes(nullptr), E_INVALIDARG);
  EXPECT_EQ(unattached.spec->LoadAttributes(local), E_UNEXPECTED);

  MappedOnFace on(fixture, fixture.cornerList);
  ASSERT_NE(on.spec, nullptr);
  EXPECT_EQ(on.spec->LoadAttributes(local), E_FAIL);  // no specs manager
  VyrQelStSpecsManager* specs = fixture.test.AddSpecsManager();
  ASSERT_NE(specs, nullptr);
  const auto splitMode = [&] {
    int mode = -1;
    on.spec->GetLocalSpecification(VyrUnicodeString("SplitMode"), 1, &mode);
    return mode;
  };
  ASSERT_EQ(on.spec->LoadAttributes(local), S_OK);
  EXPECT_EQ(splitMode(), 0);  // no default specification
  int layers = 0;
  double abscissa = 0.0;
  on.spec->GetLocalSpecification(VyrUnicodeString("Layers"), 1, &layers);
  on.spec->GetLocalSpecification(VyrUnicodeString("Abscissas"), 1, &abscissa);
  EXPECT_EQ(layers, 3);
  EXPECT_EQ(abscissa, 0.25);

  struct Case
  {
    const char* fallback;
    int splitMode;
  };
  for (const Case& c : {Case{"VyrQelStudioFrontQuadSpecObj", 0}, Case{"VyrQelStudioFrontTriaSpecObj", 1},
                        Case{"VyrQelStBestMeshSpecTriaObj", 1}})
  {
    SCOPED_TRACE(c.fallback);
    VyrIQelStSpec* fallback = nullptr;
    ASSERT_EQ(specs->CreateSpec(c.fallback, fallback), S_OK);
    specs->SetDefaultSpec(fallback);
    fallback->Release();
    ASSERT_EQ(on.spec->LoadAttributes(local), S_OK);
    EXPECT_EQ(splitMode(), c.splitMode);
  }

  local->SetAttribute("Abscissas", VyrUnicodeString("half"));
  EXPECT_EQ(on.spec->LoadAttributes(local), E_FAIL);
}

TEST(MappedSpec, ItsLateTypesAndTheAutoMapSpecificationsReachTheirClasses)
{
  struct Case
  {
    const char* lateType;
    bool autoMap;
  };
  for (const Case& c :
       {Case{VyrEQelStMappedSpec::kLateType, false}, Case{VyrEQelStMappedSpec::kObjLateType, false},
        Case{VyrEQelStMappedSpec::kMemoryLateType, false}, Case{VyrEQelStAutoMapSpec::kLateType, true}})
  {
    SCOPED_TRACE(c.lateType);
    auto* host = new VyrObject(c.lateType);
    void* found = nullptr;
    host->QueryInterface(IID_VyrIQelStSpec, &found);
    host->Release();
    auto* spec = static_cast<VyrIQelStSpec*>(found);
    ASSERT_NE(spec, nullptr);
    if (c.autoMap)
      EXPECT_NE(dynamic_cast<VyrEQelStAutoMapSpec*>(spec->GetImpl()), nullptr);
    else
    {
      auto* mapped = dynamic_cast<VyrEQelStMappedSpec*>(spec->GetImpl());
      ASSERT_NE(mapped, nullptr);
      VyrString method;
      mapped->GetMeshMethod(method);
      EXPECT_EQ(method, VyrString("Mapped"));
    }
    spec->Release();
  }
}

TEST(MappedSpec, ThinLayersOfItsGridAreCondensedNearTheEndsOfThePasses)
{
  // 40 by 20 at 5 on the flat plate: 8 by 4 quadrangles, rows of 40 with elements 5 long. A row is
  // thin when its elements are shorter than 1.1 times the minimum size. At 4.8 (a limit of 5.28)
  // the three inner rows are thin at 8 elements and not at 7: one layer goes. At 5.5 (6.05) they
  // are thin also at 7: two go. Every layer touches sides 1 and 3 or runs beside them, so none may
  // go before the last two passes: at 6.8 (7.48), thin down to 6 elements, two go all the same. A
  // layer that goes takes one node out of each inner row; its quadrangles at sides 0 and 2 become
  // triangles and its middle ones vanish.
  struct Case
  {
    double minSize;
    int layers;
  };
  for (const Case& c : {Case{0.0, 0}, Case{4.8, 1}, Case{5.5, 2}, Case{6.8, 2}})
  {
    SCOPED_TRACE(c.minSize);
    VyrTestPatternFace plate(VyrTestPatternFace::Even(8, 4));
    ASSERT_TRUE(plate.flat.IsReady());
    MappedOnFace on(plate.flat.test.studio, plate.face, plate.cornerList);
    VyrEQelStMappedSpec* spec = on.spec;
    ASSERT_NE(spec, nullptr);
    const int condense = 1;
    spec->SetLocalSpecification(VyrUnicodeString("CondenseForQuality"), 1, &condense);
    if (c.minSize > 0.0)
      spec->SetLocalSpecification(VyrUnicodeString("MinSizeValue"), 1, &c.minSize);
    ASSERT_EQ(spec->UpdateMesh(nullptr), S_OK);

    std::array<int, 2> counts{};  // triangles, quadrangles
    VyrQelStListOfObjects nodes(10);
    for (VyrQelStObject* element = plate.face->GetFirst(VyrQelStTypeFace); element; element = element->GetNext())
    {
      nodes.Reset();
      element->GetComposition(nodes);
      ++counts[nodes.GetNumberOf() == 3 ? 0 : 1];
    }
    EXPECT_EQ(counts[0], 2 * c.layers);
    EXPECT_EQ(counts[1], 32 - 4 * c.layers);
    EXPECT_EQ(plate.face->GetNumberOf(VyrQelStTypeNode), 7 * 3 - 3 * c.layers);
    // Sides 0 and 2 keep their 8 edges.
    unsigned int nbSides = 0;
    VyrIQelStPartition** sides = plate.face->GetFathers(nbSides);
    ASSERT_EQ(nbSides, 4U);
    EXPECT_EQ(sides[0]->GetNumberOf(VyrQelStTypeEdge), 8);
    EXPECT_EQ(sides[2]->GetNumberOf(VyrQelStTypeEdge), 8);
    spec->Remove();
  }
}

