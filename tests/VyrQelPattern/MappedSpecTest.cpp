// The mapped specification: through a whole request of the surface mesher, a user's specification
// on one face with its four vertices as corners lays a structured grid of quadrangles at its size,
// the same on every request, and on a bracket's bend gives its neighbours its counts; one on a whole
// bracket grids the bend of its recognised fillet, and one on two faces where no fillet is found
// leaves both to the frontal fall-back; on a face of the test studio, its counts over four sides,
// the refusal of corners that do not cut the loop into four sides, and the checks of its attributes
// over several faces.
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
#include "VyrTestConnector.h"
#include "VyrTestHostPart.h"
#include "VyrVertex.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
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
  {
    auto* host = new VyrObject(VyrEQelStMappedSpec::kObjLateType);
    void* found = nullptr;
    host->QueryInterface(IID_VyrIQelStSpec, &found);
    host->Release();
    handle = static_cast<VyrIQelStSpec*>(found);
    spec = handle ? dynamic_cast<VyrEQelStMappedSpec*>(handle->GetImpl()) : nullptr;
    if (!spec)
      return;
    spec->SetStudio(fixture.test.studio);
    VyrQelStListOfPartitions partitions(10);
    partitions.Add(fixture.face);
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
}  // namespace

TEST(MappedSpec, AUserSpecificationGridsAPlateTheSameOnEveryRequest)
{
  // 200 by 100 at 2.5: 80 by 40 quadrangles, and every inner node in four of them. A second part
  // made the same way gets the same bytes; the next request on the first part, which replays its
  // streams, the same nodes.
  const auto make = [] {
    auto part = std::make_unique<MappedPart>(VyrBodyBuilder::Rectangle(200.0, 100.0), 2.5);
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

TEST(MappedSpec, TheBendOfABracketIsGriddedAndItsNeighboursTakeItsCounts)
{
  // Legs of 40 joined by a quarter bend of radius 5, 20 wide, at 2: the bend's arc of 5 pi / 2 takes
  // round(7.85 / 2) = 4 rows of 20 / 2 = 10 quadrangles, and both of its straight edges carry 10
  // segments for the legs too.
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
  VyrIQelLocalSpecification* spec = part.AddMapped(bend, 2.0);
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
  EXPECT_EQ(onBend, 4 * 10);
  EXPECT_EQ(quadranglesOnBend, 4 * 10);
  EXPECT_EQ(part.NodesAlong({kLeg, 0.0, 0.0}, {kLeg, kWidth, 0.0}).size(), 9u);
  EXPECT_EQ(part.NodesAlong({kLeg + kRadius, 0.0, kRadius}, {kLeg + kRadius, kWidth, kRadius}).size(), 9u);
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
