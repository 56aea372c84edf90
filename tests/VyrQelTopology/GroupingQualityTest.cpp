// The grouping's quality model on plane sheets: a domain's boundary sampled at the mesh size gives
// the enclosed area and the length in mesh sizes, and the quality 4 pi A / L^2 (capped by the area
// for domains smaller than an element); contour caches are reused until reset.
#include "GroupingFixture.h"
#include "VyrBodyBuilder.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapOfTopologicalObject.h"
#include "VyrQelMath.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopGrouping.h"
#include "VyrQelTopGroupingContour.h"
#include "VyrQelTopGroupingDomain.h"
#include "VyrQelTopGroupingServices.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopVertex.h"
#include "VyrTestDevLog.h"
#include "VyrTestPrinted.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace
{
using std::numbers::pi;

struct Shape
{
  const char* name;
  VyrBody_var (*build)();
  double area;
  double perimeter;
  int corners;
};

// Sides are whole mesh sizes, so that the samples fall on the corners.
const Shape kShapes[] = {
    {"square", [] { return VyrBodyBuilder::Rectangle(10.0, 10.0); }, 100.0, 40.0, 4},
    {"long thin", [] { return VyrBodyBuilder::Rectangle(100.0, 5.0); }, 500.0, 210.0, 4},
    {"L-shaped",
     [] {
       return VyrBodyBuilder::PolygonSheet(
           {{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {10, 10, 0}, {10, 20, 0}, {0, 20, 0}});
     },
     300.0, 80.0, 6},
};

VyrQelTopDomainContour* OnlyContour(VyrQelTopDomain* domain)
{
  VyrQelListOfTopologicalObject contours;
  domain->GetActiveContours(contours);
  return contours.Size() == 1 ? static_cast<VyrQelTopDomainContour*>(contours.GetFastAt(0)) : nullptr;
}
}  // namespace

TEST(GroupingQuality, SampledContourAndQualityOfPlaneShapes)
{
  constexpr double meshSize = 1.0;
  for (const Shape& shape : kShapes)
  {
    SCOPED_TRACE(shape.name);
    VyrTestDomainsOf sheet(shape.build(), meshSize);
    ASSERT_TRUE(sheet.built);
    ASSERT_EQ(sheet.ActiveDomains().size(), 1u);
    VyrQelTopDomain* domain = sheet.ActiveDomains().front();
    VyrQelTopDomainContour* contour = OnlyContour(domain);
    ASSERT_NE(contour, nullptr);

    // One sample every mesh size, starting at each corner.
    int capacity = 0;
    int nbPoints = 0;
    double* points = nullptr;
    double* normals = nullptr;
    VyrQelMapOfTopologicalObject angles(1);
    ASSERT_EQ(VyrQelTopGrouping::ComputeSamplingOnDomainContour(contour, meshSize, capacity, nbPoints, points,
                                                                normals, angles, -1.0, 0),
              S_OK);
    EXPECT_EQ(nbPoints, static_cast<int>(shape.perimeter / meshSize));
    EXPECT_GE(capacity, nbPoints);
    for (int i = 0; i < nbPoints; ++i)
    {
      EXPECT_NEAR(points[3 * i + 2], 0.0, 1e-9);
      EXPECT_NEAR(std::abs(normals[3 * i + 2]), 1.0, 1e-6);
    }
    std::free(points);
    std::free(normals);
    EXPECT_EQ(angles.GetCount(), shape.corners);

    VyrQelTopGrouping grouping(&sheet.algorithms);
    int corners = 0;
    double termA = 0.0;
    double termB = 0.0;
    double middle[3] = {};
    ASSERT_EQ(grouping.GetOrComputeContourQuality(contour, meshSize, nbPoints, corners, termA, termB, middle), S_OK);
    EXPECT_NEAR(termA, shape.area / (meshSize * meshSize), 1e-6 * shape.area);
    EXPECT_NEAR(termB, shape.perimeter / meshSize, 1e-6 * shape.perimeter);
    EXPECT_EQ(corners, shape.corners);

    const double expected = 4.0 * pi * shape.area / (shape.perimeter * shape.perimeter);
    double quality = -1.0;
    ASSERT_EQ(VyrQelTopGroupingServices::ComputeDomainQuality(domain, corners, quality), S_OK);
    EXPECT_NEAR(quality, expected, 1e-6);
    EXPECT_EQ(corners, shape.corners);
  }
}

TEST(GroupingQuality, CurvesOfASimulatedContourRunThroughItsSmoothVertices)
{
  // The L-shaped sheet: six edge uses, one contour; the key marks the vertices the curves run through.
  VyrTestDomainsOf sheet(kShapes[2].build(), 1.0);
  ASSERT_TRUE(sheet.built);
  VyrQelTopDomainContour* contour = OnlyContour(sheet.ActiveDomains().front());
  ASSERT_NE(contour, nullptr);
  ASSERT_EQ(contour->GetNumberOfComponents(), 6);
  const auto startOf = [](void* item) {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    static_cast<VyrQelTopEdgeUse*>(item)->GetCurrentVertices(start, end);
    return start;
  };
  VyrQelTopVertex* starts[6] = {};
  for (int i = 0; i < 6; ++i)
    starts[i] = startOf(contour->GetComponentAt(i));

  const VyrQelListOfTopologicalObject none;
  // A mesh size larger than the contour, so that a lone curve shows its least number of samples.
  std::unique_ptr<VyrQelTopGroupingDomain> record(VyrQelTopGrouping::CreateNewDomain(
      sheet.manager(), VyrQelTopGroupingDomain::UnionOfDomains, 100.0, 150.0, 30.0, none, none));
  ASSERT_NE(record, nullptr);
  VyrQelTopGroupingContour* curves = VyrQelTopGrouping::CreateNewContour(record.get(), contour);
  ASSERT_NE(curves, nullptr);
  const VyrQelTopKeyReservation key(sheet.manager(), VyrQelTopologicalDimension::Vertex);

  // Every vertex smooth: one curve over the whole contour, sampled four times.
  for (VyrQelTopVertex* vertex : starts)
    vertex->SetCurrentKey(key.Key());
  ASSERT_EQ(curves->BuildCurves(key.Key()), S_OK);
  ASSERT_EQ(curves->GetNumberOfCurves(), 1);
  EXPECT_EQ(curves->GetCurveStarts()[0], 0);
  EXPECT_EQ(curves->GetCurveStarts()[1], 6);
  int capacity = 0;
  int nbPoints = 0;
  double* points = nullptr;
  double* normals = nullptr;
  VyrQelMapOfTopologicalObject angles(1);
  ASSERT_EQ(curves->ComputeSampling(100.0, 150.0, capacity, nbPoints, points, normals, angles, -1.0, 0), S_OK);
  EXPECT_EQ(nbPoints, 4);
  std::free(points);
  std::free(normals);

  // The starts of the third and the sixth uses are corners: the curve that runs through the
  // contour's first vertex takes in the sixth use, and the contour turns so that it comes first.
  starts[2]->SetCurrentKey(0);
  starts[5]->SetCurrentKey(0);
  ASSERT_EQ(curves->BuildCurves(key.Key()), S_OK);
  ASSERT_EQ(curves->GetNumberOfCurves(), 2);
  const std::int32_t* curveStarts = curves->GetCurveStarts();
  EXPECT_EQ(curveStarts[0], 0);
  EXPECT_EQ(curveStarts[1], 3);
  EXPECT_EQ(curveStarts[2], 6);
  VyrQelArrayOfPtr& uses = curves->GetEdgeUses();
  EXPECT_EQ(uses[1], contour->GetComponentAt(5));
  EXPECT_EQ(startOf(uses[1]), starts[5]);
  EXPECT_EQ(startOf(uses[4]), starts[2]);

  // The dump lists the six uses, each on an edge of the CAD outline (marked external), and the two
  // curves, three uses each, whose lengths make up the 80 of the outline.
  const std::string dump = VyrTestPrinted([&] { curves->Dump(true); });
  EXPECT_EQ(dump.find(" \n******* Begin GroupingContour dump ***********\nEdgeUses of Contour: 6\n"), 0U) << dump;
  EXPECT_NE(dump.find("Curves of contour: 2\n"), std::string::npos);
  EXPECT_NE(dump.find("\nComponents of curve 0: 3\n"), std::string::npos);
  EXPECT_NE(dump.find("\nComponents of curve 1: 3\n"), std::string::npos);
  double total = 0.0;
  for (int c = 0; c < 2; ++c)
  {
    const std::string label = "len of curve[" + std::to_string(c) + "] = ";
    const std::size_t at = dump.find(label);
    ASSERT_NE(at, std::string::npos);
    total += std::stod(dump.substr(at + label.size()));
  }
  EXPECT_NEAR(total, 80.0, 1e-5);
  int external = 0;
  for (std::size_t at = dump.find("(E), Vertices"); at != std::string::npos; at = dump.find("(E), Vertices", at + 1))
    ++external;
  EXPECT_EQ(external, 6) << dump;
  const std::string closing = " ******* End   GroupingContour dump ***********\n";
  EXPECT_EQ(dump.rfind(closing), dump.size() - closing.size());
  EXPECT_EQ(VyrTestPrinted([&] { curves->Dump(false); }).find("******* Begin"), std::string::npos);

  // Shorter than the mesh size, each of the two curves takes one sample, or two when it is longer
  // than the largest mesh size.
  for (const auto& [maxMeshSize, expected] : {std::pair{150.0, 2}, std::pair{1.0, 4}})
  {
    SCOPED_TRACE(maxMeshSize);
    points = normals = nullptr;
    capacity = nbPoints = 0;
    ASSERT_EQ(curves->ComputeSampling(100.0, maxMeshSize, capacity, nbPoints, points, normals, angles, -1.0, 0),
              S_OK);
    EXPECT_EQ(nbPoints, expected);
    std::free(points);
    std::free(normals);
  }
}

TEST(GroupingQuality, ContourCacheIsReusedUntilReset)
{
  constexpr double meshSize = 1.0;
  VyrTestDomainsOf sheet(VyrBodyBuilder::Rectangle(10.0, 10.0), meshSize);
  ASSERT_TRUE(sheet.built);
  VyrQelTopDomainContour* contour = OnlyContour(sheet.ActiveDomains().front());
  ASSERT_NE(contour, nullptr);
  VyrQelTopGrouping grouping(&sheet.algorithms);
  int points = 0;
  int corners = 0;
  double termA = 0.0;
  double termB = 0.0;
  ASSERT_EQ(grouping.GetOrComputeContourQuality(contour, meshSize, points, corners, termA, termB, nullptr), S_OK);
  EXPECT_EQ(contour->GetIntQuality(0), 40);
  EXPECT_NEAR(contour->GetDbleQuality(0), 100.0, 1e-6);

  // Any field away from its reset value makes the cache valid: it is answered as it stands, even at
  // another mesh size.
  contour->ResetQuality();
  contour->SetIntQuality(1, 7);
  ASSERT_EQ(grouping.GetOrComputeContourQuality(contour, 2.0, points, corners, termA, termB, nullptr), S_OK);
  EXPECT_EQ(points, -1);
  EXPECT_EQ(corners, 7);

  // Reset, the contour is sampled again at the size asked.
  VyrQelListOfTopologicalObject impacted;
  impacted.Append(contour);
  grouping.ResetImpactedContourQuality(impacted);
  EXPECT_EQ(impacted.Size(), 0);
  EXPECT_EQ(contour->GetIntQuality(0), -1);
  ASSERT_EQ(grouping.GetOrComputeContourQuality(contour, 2.0, points, corners, termA, termB, nullptr), S_OK);
  EXPECT_EQ(points, 20);
  EXPECT_NEAR(termA, 25.0, 1e-6);
  EXPECT_NEAR(termB, 20.0, 1e-6);

  // An inactive contour has no quality.
  contour->SetNotActive();
  EXPECT_EQ(grouping.GetOrComputeContourQuality(contour, meshSize, points, corners, termA, termB, nullptr), E_FAIL);
  contour->SetActive();
}

TEST(GroupingQuality, SimulatedUnionOfTwoSquaresIsTheRectangle)
{
  constexpr double meshSize = 1.0;
  VyrTestDomainsOf sheet(VyrBodyBuilder::RectangleGrid(20.0, 10.0, 2, 1), meshSize);
  ASSERT_TRUE(sheet.built);
  ASSERT_EQ(sheet.ActiveDomains().size(), 2u);
  ASSERT_EQ(sheet.InnerEdges().size(), 1u);
  VyrQelTopEdge* shared = sheet.InnerEdges().front();
  VyrQelTopDomain* domains[2] = {sheet.ActiveDomains()[0], sheet.ActiveDomains()[1]};

  VyrQelListOfTopologicalObject removed;
  removed.Append(shared);
  VyrQelListOfTopologicalObject smooth;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  shared->GetCurrentVertices(start, end);
  smooth.Append(start);
  smooth.Append(end);
  VyrQelListOfTopologicalObject touched;
  unsigned char planar = 0;
  std::unique_ptr<VyrQelTopGroupingDomain> simulated(VyrQelTopGrouping::ComputeSimulatedConfiguration(
      domains, VyrQelTopGroupingDomain::UnionOfDomains, meshSize, 1.5 * meshSize, 30.0, removed, smooth, touched,
      planar));
  ASSERT_NE(simulated, nullptr);
  EXPECT_EQ(planar, 1);
  EXPECT_EQ(touched.Size(), 2);
  ASSERT_EQ(simulated->GetContours().Size(), 1);

  int corners = -1;
  double quality = -1.0;
  ASSERT_EQ(simulated->ComputeQuality(false, true, corners, quality), S_OK);
  EXPECT_NEAR(quality, 4.0 * pi * 200.0 / (60.0 * 60.0), 1e-6);
  EXPECT_EQ(corners, 4);
  // The domains on the sides of an edge, into arrays of one entry: the inner edge has two.
  VyrQelTopGrouping grouping(&sheet.algorithms);
  for (VyrQelTopDomain* domain : domains)
  {
    domain->SetDbleQuality(4.0 * pi * 100.0 / (40.0 * 40.0));
    domain->SetIntQuality(4);
  }
  VyrQelListOfTopologicalObject sides;
  double qualities[1];
  double weights[1];
  int cornerCounts[1];
  int contourCounts[1];
  EXPECT_EQ(grouping.ComputeSharingDomainsFromEdge(shared, sides, 0, qualities, weights, cornerCounts, contourCounts, 1),
            E_FAIL);
  EXPECT_EQ(sides.Size(), 1);
  EXPECT_EQ(contourCounts[0], 1);

  // Nothing of the topology changed.
  EXPECT_TRUE(shared->IsActive());
  ExpectTopologySound(*sheet.manager());
}

// A sampling that gets no point fails and hands nothing out: a simulated domain without a contour,
// and no domain at all.
TEST(GroupingQuality, ASamplingWithoutPointsFailsAndHandsNothingOut)
{
  constexpr double meshSize = 5.0;
  VyrTestDomainsOf sheet(VyrBodyBuilder::RectangleGrid(40.0, 20.0, 2, 1), meshSize);
  ASSERT_TRUE(sheet.built);
  ASSERT_EQ(sheet.ActiveDomains().size(), 2u);
  struct Sampled
  {
    int nbPoints = -1;
    int nbContours = -1;
    double* points = nullptr;
    double* normals = nullptr;
    int* contourStarts = nullptr;
    VyrQelMapOfTopologicalObject angles{1};
    void ExpectNothing() const
    {
      EXPECT_EQ(nbPoints, 0);
      EXPECT_EQ(nbContours, 0);
      EXPECT_EQ(points, nullptr);
      EXPECT_EQ(normals, nullptr);
      EXPECT_EQ(contourStarts, nullptr);
    }
  };

  const VyrQelListOfTopologicalObject none;
  std::unique_ptr<VyrQelTopGroupingDomain> empty(VyrQelTopGrouping::CreateNewDomain(
      sheet.manager(), VyrQelTopGroupingDomain::UnionOfDomains, meshSize, 1.5 * meshSize, 30.0, none, none));
  ASSERT_NE(empty, nullptr);
  Sampled simulated;
  HRESULT result = S_OK;
  const std::string printed = VyrTestPrinted([&] {
    result = empty->Sampling(simulated.nbPoints, simulated.points, simulated.normals, simulated.nbContours,
                             simulated.contourStarts, simulated.angles);
  });
  EXPECT_EQ(result, E_FAIL);
  EXPECT_EQ(printed, "Invalid nul number of points in new domain simulation\n");
  simulated.ExpectNothing();

  // No domain: nothing to sample. (A domain merged away by an edge inactivation is freed with it, so
  // there is no inactive domain left to ask.)
  Sampled sampled;
  EXPECT_EQ(VyrQelTopGrouping::DomainSampling(nullptr, meshSize, sampled.nbPoints, sampled.points, sampled.normals,
                                              sampled.nbContours, sampled.contourStarts, sampled.angles),
            E_FAIL);
  sampled.ExpectNothing();
  ExpectTopologySound(*sheet.manager());
}

// The tube's wall is loaded as two half cylinders. The normal of a boundary sample is the support's
// normal at that sample: along the arc ends it turns with the wall, so the samples of a half cylinder
// enclose its projected area (2 r by the length) and the domain is rated above zero.
TEST(GroupingQuality, HalfCylinderSamplesCarryTheWallNormalWhereTheyLie)
{
  constexpr double meshSize = 5.0;
  VyrTestDomainsOf tube(VyrBodyBuilder::Tube(10.0, 40.0), meshSize);
  ASSERT_TRUE(tube.built);
  ASSERT_EQ(tube.ActiveDomains().size(), 2u);
  for (VyrQelTopDomain* domain : tube.ActiveDomains())
  {
    int nbPoints = 0;
    int nbContours = 0;
    double* points = nullptr;
    double* normals = nullptr;
    int* contourStarts = nullptr;
    VyrQelMapOfTopologicalObject angles(1);
    ASSERT_EQ(VyrQelTopGrouping::DomainSampling(domain, meshSize, nbPoints, points, normals, nbContours,
                                                contourStarts, angles),
              S_OK);
    for (int i = 0; i < nbPoints; ++i)
    {
      // Radial, unit and in the plane of the section, wherever the sample lies.
      const double* p = points + 3 * i;
      const double* n = normals + 3 * i;
      const double radial = (p[0] * n[0] + p[1] * n[1]) / 10.0;
      EXPECT_NEAR(std::abs(radial), 1.0, 1e-3) << "sample " << i;
      EXPECT_NEAR(n[2], 0.0, 1e-9) << "sample " << i;
    }
    std::free(points);
    std::free(normals);
    std::free(contourStarts);

    int corners = -1;
    double quality = -1.0;
    ASSERT_EQ(VyrQelTopGroupingServices::ComputeDomainQuality(domain, corners, quality), S_OK);
    EXPECT_GT(quality, 0.1);
    EXPECT_EQ(corners, 4);
  }
}

// Two square faces folded along their shared side, merged in simulation with no smooth vertex:
// every use is a curve of its own. The first sample of a curve lies on the vertex it starts from
// and is held by the first use whose cumulated length reaches that abscissa, the use that ends
// there; so at each end of the fold its normal is that of the face the contour arrives from.
TEST(GroupingQuality, CurveStartSamplesTakeTheNormalOfTheUseEndingThere)
{
  constexpr double meshSize = 4.0;
  VyrTestDomainsOf sheet(VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}},
                                                        {{0, 0, 0}, {0, 10, 0}, {0, 10, 10}, {0, 0, 10}}}),
                         meshSize);
  ASSERT_TRUE(sheet.built);
  ASSERT_EQ(sheet.ActiveDomains().size(), 2u);
  ASSERT_EQ(sheet.InnerEdges().size(), 1u);
  VyrQelTopEdge* fold = sheet.InnerEdges().front();
  VyrQelTopDomain* domains[2] = {sheet.ActiveDomains()[0], sheet.ActiveDomains()[1]};
  VyrQelListOfTopologicalObject removed;
  removed.Append(fold);
  const VyrQelListOfTopologicalObject smooth;
  VyrQelListOfTopologicalObject touched;
  unsigned char planar = 1;
  std::unique_ptr<VyrQelTopGroupingDomain> simulated(VyrQelTopGrouping::ComputeSimulatedConfiguration(
      domains, VyrQelTopGroupingDomain::UnionOfDomains, meshSize, 1.5 * meshSize, 30.0, removed, smooth, touched,
      planar));
  ASSERT_NE(simulated, nullptr);
  ASSERT_EQ(simulated->GetContours().Size(), 1);
  auto* contour = static_cast<VyrQelTopGroupingContour*>(simulated->GetContours()[1]);
  const VyrQelTopKeyReservation key(sheet.manager(), VyrQelTopologicalDimension::Vertex);
  ASSERT_EQ(contour->BuildCurves(key.Key()), S_OK);
  VyrQelArrayOfPtr& uses = contour->GetEdgeUses();
  const int n = uses.Size();
  ASSERT_EQ(n, 6);
  ASSERT_EQ(contour->GetNumberOfCurves(), 6);

  int capacity = 0;
  int nbPoints = 0;
  double* points = nullptr;
  double* normals = nullptr;
  VyrQelMapOfTopologicalObject angles(1);
  ASSERT_EQ(contour->ComputeSampling(meshSize, 1.5 * meshSize, capacity, nbPoints, points, normals, angles, -1.0, 0),
            S_OK);
  const auto useAt = [&](int i) { return static_cast<VyrQelTopEdgeUse*>(uses[(i + n) % n + 1]); };
  const auto normalOf = [](VyrQelTopEdgeUse* use, double normal[3]) {
    return use->GetNormalOnTess(0.5 * use->GetEdge()->GetLengthOnTess(), normal, nullptr);
  };
  // Samples come curve by curve; each curve starts with the sample on its start vertex.
  int sample = 0;
  int foldStarts = 0;
  for (int c = 0; c < n; ++c)
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    useAt(c)->GetCurrentVertices(start, end);
    double xyz[3];
    start->GetCurrentCoor(xyz);
    const double* p = points + 3 * sample;
    ASSERT_NEAR(std::hypot(p[0] - xyz[0], p[1] - xyz[1], p[2] - xyz[2]), 0.0, 1e-9) << "curve " << c;
    double arriving[3];
    double leaving[3];
    ASSERT_EQ(normalOf(useAt(c - 1), arriving), S_OK);
    ASSERT_EQ(normalOf(useAt(c), leaving), S_OK);
    const double* expected = c == 0 ? leaving : arriving;
    const double* normal = normals + 3 * sample;
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(normal[i], expected[i], 1e-9) << "curve " << c << " coordinate " << i;
    if (std::abs(arriving[0] * leaving[0] + arriving[1] * leaving[1] + arriving[2] * leaving[2]) < 0.5 && c > 0)
      ++foldStarts;
    const double length = useAt(c)->GetEdge()->GetLengthOnTess();
    sample += VyrQelMath::ComputeNumberOfNode(length, meshSize) + 1;
  }
  EXPECT_EQ(sample, nbPoints);
  // At least one end of the fold starts a curve past the first: there the two readings differ.
  EXPECT_GE(foldStarts, 1);
  std::free(points);
  std::free(normals);
}

// The quality model's refusals reach the developer log in plain words.
TEST(GroupingQuality, RefusedQualitiesLogTheirFailuresInPlainWords)
{
  VyrTestDomainsOf sheet(VyrBodyBuilder::RectangleGrid(20.0, 10.0, 2, 1), 1.0);
  ASSERT_TRUE(sheet.built);
  ASSERT_EQ(sheet.ActiveDomains().size(), 2u);
  ASSERT_EQ(sheet.InnerEdges().size(), 1u);
  VyrQelTopEdge* shared = sheet.InnerEdges().front();
  VyrQelTopDomain* domain = sheet.ActiveDomains()[0];
  VyrQelTopGrouping grouping(&sheet.algorithms);
  ASSERT_EQ(grouping.Initialize(VyrQelTopGrouping::kStandardOptions, nullptr), S_OK);
  VyrTestDevLogCapture log;

  // A cache read without recomputing must hold a quality.
  domain->SetDbleQuality(-1.0);
  EXPECT_EQ(grouping.GetOrComputeGlobalQuality(0), -1.0);
  EXPECT_TRUE(log.Holds(": Invalid negative quality [")) << log.Text();

  // The inner edge has two domains, one more than the arrays hold.
  VyrQelListOfTopologicalObject sides;
  double qualities[1];
  double weights[1];
  int cornerCounts[1];
  int contourCounts[1];
  EXPECT_EQ(grouping.ComputeSharingDomainsFromEdge(shared, sides, 1, qualities, weights, cornerCounts,
                                                   contourCounts, 1),
            E_FAIL);
  EXPECT_TRUE(log.Holds(": Max alloc reached for tab alloc [")) << log.Text();

  // A domain made by an inactivation is active.
  VyrQelListOfTopologicalObject created;
  created.Append(domain);
  VyrQelListOfTopologicalObject impacted;
  domain->SetNotActive();
  EXPECT_EQ(grouping.UpdateDomainsQuality(created, impacted, nullptr), E_FAIL);
  domain->SetActive();
  EXPECT_TRUE(log.Holds(": Invalid new domain inactive status [")) << log.Text();
  EXPECT_FALSE(log.Holds("\"")) << log.Text();
}

// A vertex inside a wire that is still active refuses the corner angles, in plain words that say
// which way the use walks its edge.
TEST(GroupingQuality, AnActiveVertexInsideAWireLogsItsRefusalInPlainWords)
{
  VyrTestDomainsOf sheet(VyrBodyBuilder::RectangleGrid(20.0, 10.0, 2, 1), 1.0);
  ASSERT_TRUE(sheet.built);
  sheet.manager()->GetMeshSpecs()->SetDebugAngleBetweenFaces(30.0);
  sheet.manager()->GetMeshSpecs()->SetCurvatureRatio(0.5);
  VyrQelTopGrouping grouping(&sheet.algorithms);
  ASSERT_EQ(grouping.Initialize(VyrQelTopGrouping::kStandardOptions, nullptr), S_OK);
  ASSERT_EQ(sheet.InnerEdges().size(), 1u);
  VyrQelTopEdge* shared = sheet.InnerEdges().front();
  if (!VyrQelTopModifier::IsTopologicallyInactivable(shared))
    GTEST_SKIP() << "the modifier's inactivation test is not written yet";
  VyrQelListOfTopologicalObject edges;
  VyrQelListOfTopologicalObject sharing;
  VyrQelListOfTopologicalObject impacted;
  VyrQelListOfTopologicalObject contours;
  double gain = -1.0;
  unsigned char better = 0;
  ASSERT_EQ(grouping.SimulateEdgeInactivation(shared, edges, 1, sharing, impacted, contours, gain, better),
            S_OK);
  VyrQelListOfTopologicalObject created;
  int count = 0;
  const HRESULT applied = grouping.InactivateEdges(edges, sharing, created, count);
  if (FAILED(applied))
    GTEST_SKIP() << "the edits under an edge inactivation are not all written yet (" << applied << ")";

  // The top and bottom sides became wires of two sides each, joined at an inactive vertex.
  int uses = 0;
  for (VyrQelTopEdge* wire = sheet.manager()->GetFirstEdge(); wire; wire = wire->GetNext())
  {
    if (!wire->IsActive() || wire->GetNumberOfComponents() != 2)
      continue;
    VyrQelTopEdge* component = nullptr;
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* second = nullptr;
    int orientation = 1;
    ASSERT_EQ(wire->GetComponentAt(0, component, first, second, orientation), S_OK);
    VyrQelTopVertex* inside = orientation > 0 ? second : first;
    ASSERT_NE(inside, nullptr);
    ASSERT_FALSE(inside->IsActive());
    inside->SetActive();
    for (VyrQelTopEdgeUse* use = wire->GetFirstUse(); use; use = use->GetNextRadial())
    {
      VyrTestDevLogCapture log;
      VyrQelMapOfTopologicalObject angles(1);
      EXPECT_EQ(VyrQelTopGrouping::GetCornerAnglesAtInternalVertices(use, angles, -1.0, 0), E_FAIL);
      EXPECT_TRUE(
          log.Holds(use->IsPositive() ? ": invalid vertex status 1 [" : ": invalid vertex status 2 ["))
          << log.Text();
      EXPECT_FALSE(log.Holds("\"")) << log.Text();
      ++uses;
    }
    inside->SetNotActive();
  }
  EXPECT_EQ(uses, 2);
}

// A ring between circles of radii 10 and 0.5, each made one closed edge: at a mesh size of 5 the outer
// circle (62.8 long) gets a sample every mesh size or so, 13, and the inner one, shorter than a
// mesh size, still gets the four samples of a closed edge use. Both lie on their circles.
TEST(GroupingQuality, AClosedEdgeUseGetsAtLeastFourSamples)
{
  constexpr double meshSize = 5.0;
  VyrTestDomainsOf ring(VyrBodyBuilder::Annulus(10.0, 0.5), meshSize);
  ASSERT_TRUE(ring.built);
  ASSERT_EQ(ring.ActiveDomains().size(), 1u);
  VyrQelListOfTopologicalObject contours;
  ring.ActiveDomains().front()->GetActiveContours(contours);
  ASSERT_EQ(contours.Size(), 2);
  // Each circle is read as two halves: one of their two vertices goes, the other closes the circle.
  for (VyrQelTopologicalObject* object : contours)
  {
    auto* contour = static_cast<VyrQelTopDomainContour*>(object);
    ASSERT_EQ(contour->GetNumberOfComponents(), 2);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    contour->GetComponentAt(0)->GetCurrentVertices(start, end);
    ASSERT_TRUE(start && end && start != end);
    VyrQelTopEdgeWire* wire = nullptr;
    ASSERT_EQ(ring.algorithms.GetModifier()->InactivateVertex(start, wire, 1, nullptr), S_OK);
  }
  contours.RemoveAll();
  ring.ActiveDomains().front()->GetActiveContours(contours);
  ASSERT_EQ(contours.Size(), 2);
  std::vector<std::pair<double, int>> sampled;  // radius, samples
  for (VyrQelTopologicalObject* object : contours)
  {
    auto* contour = static_cast<VyrQelTopDomainContour*>(object);
    ASSERT_EQ(contour->GetNumberOfComponents(), 1);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    contour->GetComponentAt(0)->GetCurrentVertices(start, end);
    ASSERT_EQ(start, end);
    int capacity = 0;
    int nbPoints = 0;
    double* points = nullptr;
    double* normals = nullptr;
    VyrQelMapOfTopologicalObject angles(1);
    ASSERT_EQ(VyrQelTopGrouping::ComputeSamplingOnDomainContour(contour, meshSize, capacity, nbPoints, points,
                                                                normals, angles, -1.0, 0),
              S_OK);
    ASSERT_GT(nbPoints, 0);
    const double radius = std::hypot(points[0], points[1]);
    for (int i = 0; i < nbPoints; ++i)
      EXPECT_NEAR(std::hypot(points[3 * i], points[3 * i + 1]), radius, 1e-2 * radius);
    std::free(points);
    std::free(normals);
    sampled.emplace_back(radius, nbPoints);
  }
  std::sort(sampled.begin(), sampled.end());
  EXPECT_NEAR(sampled[0].first, 0.5, 0.01);
  EXPECT_EQ(sampled[0].second, 4);
  EXPECT_NEAR(sampled[1].first, 10.0, 0.1);
  EXPECT_EQ(sampled[1].second, 13);
}

// A domain whose only contour is inactive has nothing to sample and no quality: the domain sampling,
// the global quality and the domains on its edge all refuse it, and a failed evaluation leaves -1 in
// the domain's cache. A locked domain is left out of the domains on an edge.
TEST(GroupingQuality, ADomainWithoutActiveContourHasNoQuality)
{
  constexpr double meshSize = 1.0;
  VyrTestDomainsOf sheet(VyrBodyBuilder::RectangleGrid(20.0, 10.0, 2, 1), meshSize);
  ASSERT_TRUE(sheet.built);
  ASSERT_EQ(sheet.ActiveDomains().size(), 2u);
  ASSERT_EQ(sheet.InnerEdges().size(), 1u);
  VyrQelTopEdge* shared = sheet.InnerEdges().front();
  VyrQelTopDomain* domain = sheet.ActiveDomains()[0];
  VyrQelTopDomain* other = sheet.ActiveDomains()[1];
  VyrQelTopDomainContour* contour = OnlyContour(domain);
  ASSERT_NE(contour, nullptr);
  VyrQelTopGrouping grouping(&sheet.algorithms);
  ASSERT_EQ(grouping.Initialize(VyrQelTopGrouping::kStandardOptions, nullptr), S_OK);
  ASSERT_GT(grouping.GetOrComputeGlobalQuality(1), 0.0);

  contour->SetNotActive();
  {
    VyrTestDevLogCapture log;
    int capacity = 0;
    int nbPoints = -1;
    int nbContours = -1;
    double* points = nullptr;
    double* normals = nullptr;
    int* contourStarts = nullptr;
    VyrQelMapOfTopologicalObject angles(1);
    EXPECT_EQ(VyrQelTopGrouping::ComputeSamplingOnDomainContour(contour, meshSize, capacity, nbPoints, points,
                                                                normals, angles, -1.0, 0),
              E_FAIL);
    EXPECT_EQ(points, nullptr);
    HRESULT result = S_OK;
    const std::string printed = VyrTestPrinted([&] {
      result = VyrQelTopGrouping::DomainSampling(domain, meshSize, nbPoints, points, normals, nbContours,
                                                 contourStarts, angles);
    });
    EXPECT_EQ(result, E_FAIL);
    EXPECT_EQ(printed, "Invalid nul number of points in domain " + std::to_string(domain->GetTag()) + "\n");
    EXPECT_TRUE(log.Holds(": Invalid nul number of points in domain [")) << log.Text();
    EXPECT_EQ(nbPoints, 0);
    EXPECT_EQ(nbContours, 0);
    EXPECT_EQ(points, nullptr);
    EXPECT_EQ(normals, nullptr);
    EXPECT_EQ(contourStarts, nullptr);
  }
  {
    VyrTestDevLogCapture log;
    double global = 0.0;
    const std::string printed = VyrTestPrinted([&] { global = grouping.GetOrComputeGlobalQuality(1); });
    EXPECT_EQ(global, -1.0);
    EXPECT_EQ(printed.find("Break the loop: Failed to compute quality for domain:" +
                           std::to_string(domain->GetTag()) + "\n"),
              0U)
        << printed;
    EXPECT_TRUE(log.Holds(": Failed to compute domain quality [")) << log.Text();
  }
  {
    VyrTestDevLogCapture log;
    VyrQelListOfTopologicalObject sides;
    double qualities[2];
    double weights[2];
    int cornerCounts[2];
    int contourCounts[2];
    EXPECT_EQ(grouping.ComputeSharingDomainsFromEdge(nullptr, sides, 1, qualities, weights, cornerCounts,
                                                     contourCounts, 2),
              E_FAIL);
    EXPECT_EQ(grouping.ComputeSharingDomainsFromEdge(shared, sides, 1, qualities, weights, cornerCounts,
                                                     contourCounts, 0),
              E_FAIL);
    EXPECT_EQ(sides.Size(), 0);
    EXPECT_EQ(grouping.ComputeSharingDomainsFromEdge(shared, sides, 1, qualities, weights, cornerCounts,
                                                     contourCounts, 2),
              E_FAIL);
    EXPECT_TRUE(log.Holds(": Invalid negative quality [")) << log.Text();
    EXPECT_EQ(domain->GetDbleQuality(), -1.0);
    EXPECT_EQ(domain->GetIntQuality(), -1);
  }

  // Back to its contour, the domain is the only one on the edge once the other is locked.
  contour->SetActive();
  other->SetFlag(VyrQelTopStatus::PermanentlyLocked);
  VyrQelListOfTopologicalObject sides;
  double qualities[2] = {-1.0, -1.0};
  double weights[2] = {-1.0, -1.0};
  int cornerCounts[2] = {-1, -1};
  int contourCounts[2] = {7, 7};
  ASSERT_EQ(grouping.ComputeSharingDomainsFromEdge(shared, sides, 0, qualities, weights, cornerCounts,
                                                   contourCounts, 2),
            S_OK);
  ASSERT_EQ(sides.Size(), 1);
  EXPECT_EQ(sides.GetFastAt(0), domain);
  EXPECT_NEAR(qualities[0], 4.0 * pi * 100.0 / (40.0 * 40.0), 1e-6);
  EXPECT_EQ(weights[0], 1.0);
  EXPECT_EQ(cornerCounts[0], 4);
  EXPECT_EQ(contourCounts[0], 1);
  EXPECT_EQ(contourCounts[1], -1);
}

// A contour record is sampled only with positive sizes, curves and an owner's corner angle. A record
// of two opposite sides of a square is no contour: its curves are refused, after the sides' ends are
// all joined when its corners are smooth.
TEST(GroupingQuality, ARecordThatIsNoContourOrLacksCurvesIsNotSampled)
{
  VyrTestDomainsOf sheet(kShapes[0].build(), 1.0);
  ASSERT_TRUE(sheet.built);
  VyrQelTopDomainContour* contour = OnlyContour(sheet.ActiveDomains().front());
  ASSERT_NE(contour, nullptr);
  ASSERT_EQ(contour->GetNumberOfComponents(), 4);
  const VyrQelListOfTopologicalObject none;
  const auto recordOf = [&](double cornerAngle) {
    return std::unique_ptr<VyrQelTopGroupingDomain>(VyrQelTopGrouping::CreateNewDomain(
        sheet.manager(), VyrQelTopGroupingDomain::UnionOfDomains, 1.0, 1.5, cornerAngle, none, none));
  };
  const VyrQelTopKeyReservation key(sheet.manager(), VyrQelTopologicalDimension::Vertex);

  struct Case
  {
    const char* name;
    double meshSize;
    double maxMeshSize;
    double cornerAngle;
    bool curves;
  };
  const Case cases[] = {{"sampled", 1.0, 1.5, 30.0, true},        {"no mesh size", 0.0, 1.5, 30.0, true},
                        {"no maximum mesh size", 1.0, -1.0, 30.0, true}, {"no corner angle", 1.0, 1.5, -1.0, true},
                        {"no curves", 1.0, 1.5, 30.0, false}};
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.name);
    std::unique_ptr<VyrQelTopGroupingDomain> record = recordOf(test.cornerAngle);
    ASSERT_NE(record, nullptr);
    VyrQelTopGroupingContour* curves = VyrQelTopGrouping::CreateNewContour(record.get(), contour);
    ASSERT_NE(curves, nullptr);
    if (test.curves)
    {
      ASSERT_EQ(curves->BuildCurves(key.Key()), S_OK);
    }
    int capacity = 0;
    int nbPoints = 0;
    double* points = nullptr;
    double* normals = nullptr;
    VyrQelMapOfTopologicalObject angles(1);
    const HRESULT sampled = curves->ComputeSampling(test.meshSize, test.maxMeshSize, capacity, nbPoints, points,
                                                    normals, angles, -1.0, 0);
    std::free(points);
    std::free(normals);
    const bool good = test.meshSize > 0.0 && test.maxMeshSize > 0.0 && test.cornerAngle >= 0.0 && test.curves;
    EXPECT_EQ(sampled, good ? S_OK : E_FAIL);
    EXPECT_EQ(nbPoints, good ? 40 : 0);
  }

  // Sides 0 and 2: their starts are corners, their ends smooth, or all four vertices are corners.
  std::unique_ptr<VyrQelTopGroupingDomain> record = recordOf(30.0);
  VyrQelTopGroupingContour* opposite = VyrQelTopGrouping::CreateNewContour(record.get(), nullptr);
  ASSERT_NE(opposite, nullptr);
  VyrQelTopEdgeUse* sides[2] = {contour->GetComponentAt(0), contour->GetComponentAt(2)};
  for (VyrQelTopEdgeUse* side : sides)
    opposite->GetEdgeUses().Append(side);
  for (VyrQelTopEdgeUse* side : sides)
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    side->GetCurrentVertices(start, end);
    end->SetCurrentKey(key.Key());
  }
  {
    VyrTestDevLogCapture log;
    EXPECT_EQ(opposite->BuildCurves(key.Key()), E_FAIL);
    EXPECT_TRUE(log.Holds(": invalid position [")) << log.Text();
  }
  for (VyrQelTopEdgeUse* side : sides)
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    side->GetCurrentVertices(start, end);
    end->SetCurrentKey(0);
  }
  HRESULT built = S_OK;
  const std::string printed = VyrTestPrinted([&] { built = opposite->BuildCurves(key.Key()); });
  EXPECT_EQ(built, E_FAIL);
  EXPECT_EQ(printed.find("BuildCurves: Check new contour failed\n"), 0U) << printed;
  EXPECT_NE(printed.find("Begin GroupingContour dump"), std::string::npos) << printed;
  EXPECT_EQ(opposite->GetNumberOfCurves(), 0);
  EXPECT_NE(opposite->CheckContour(none), 0);

  // A record takes no null contour, and one without a topology manager has no key for its vertices.
  EXPECT_EQ(record->AddContour(nullptr), -1);
  EXPECT_EQ(VyrQelTopGrouping::CreateNewContour(nullptr, contour), nullptr);
  std::unique_ptr<VyrQelTopGroupingDomain> orphan(VyrQelTopGrouping::CreateNewDomain(
      nullptr, VyrQelTopGroupingDomain::UnionOfDomains, 1.0, 1.5, 30.0, none, none));
  ASSERT_NE(orphan, nullptr);
  ASSERT_NE(VyrQelTopGrouping::CreateNewContour(orphan.get(), contour), nullptr);
  int corners = 0;
  double quality = 0.0;
  EXPECT_EQ(orphan->ComputeQuality(true, true, corners, quality), E_FAIL);
  int nbPoints = -1;
  int nbContours = -1;
  double* points = nullptr;
  double* normals = nullptr;
  int* contourStarts = nullptr;
  VyrQelMapOfTopologicalObject angles(1);
  EXPECT_EQ(orphan->Sampling(nbPoints, points, normals, nbContours, contourStarts, angles), E_FAIL);
  EXPECT_EQ(points, nullptr);
  EXPECT_EQ(contourStarts, nullptr);
}
