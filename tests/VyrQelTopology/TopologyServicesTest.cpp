// The topology services on a loaded box: counts of objects, holes, steps along a contour's chain of
// edge uses, the visualisation filter, and the diameter of a contour's points.
#include "../VyrQelTopologyBase/LoadedBox.h"
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopWire.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopMath.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopologyServices.h"
#include "VyrTestPrinted.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

TEST(TopologyServices, CountsAndHolesOfTheBox)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  int activeEdges = 0;
  for (auto& [cadEdge, edge] : box.edges)
    activeEdges += edge->IsActive() ? 1 : 0;
  EXPECT_EQ(VyrQelTopologyServices::GetNumberOfTopologicalObjects(&box.topology, VyrQelTopologicalDimension::Edge),
            activeEdges);
  EXPECT_EQ(VyrQelTopologyServices::GetNumberOfTopologicalObjects(&box.topology, VyrQelTopologicalDimension::Domain), 0);
  EXPECT_EQ(VyrQelTopologyServices::GetNumberOfTopologicalObjects(nullptr, VyrQelTopologicalDimension::Edge), 0);
  EXPECT_EQ(VyrQelTopologyServices::GetNumberOfVertices(&box.topology), -1);  // no algorithm layer
  EXPECT_EQ(VyrQelTopologyServices::GetTotalLength1D(&box.topology), -1.0);
  EXPECT_EQ(VyrQelTopologyServices::GetSurfaceArea(nullptr), 0.0);
  EXPECT_EQ(VyrQelTopologyServices::DumpTopology(nullptr), E_INVALIDARG);

  VyrQelListOfTopologicalObject holes;
  double* diameters = reinterpret_cast<double*>(1);
  EXPECT_EQ(VyrQelTopologyServices::GetSortedHoles(&box.topology, 0, holes, diameters), S_FALSE);
  EXPECT_EQ(diameters, nullptr);
  EXPECT_EQ(holes.Size(), 0);

  VyrQelListOfTopologicalObject edges;
  VyrQelTopFaceContour* contour = box.faces[box.CadFace(1)]->GetFirstContour();
  VyrQelTopologyServices::GetEdgesOfHole(contour, edges);
  EXPECT_EQ(edges.Size(), 4);

  // The corners of a rectangle lie on a circle whose diameter is the diagonal.
  double diameter = 0.0;
  ASSERT_EQ(VyrQelTopMath::ComputeHoleDiameter(contour, diameter), S_OK);
  const double a = contour->GetEdgeAt(0)->GetLengthOnTess();
  const double b = contour->GetEdgeAt(1)->GetLengthOnTess();
  EXPECT_NEAR(diameter, std::hypot(a, b), 1e-6 * std::hypot(a, b));
  EXPECT_EQ(VyrQelTopMath::ComputeHoleDiameter(nullptr, diameter), E_INVALIDARG);

  VyrQelTopVisualizationWithFilter filter{};
  VyrQelTopologyServices::GetVisualizationFilter(&box.topology, filter);
  EXPECT_EQ(filter.word, kVyrQelTopInitialVisualizationFilter);
  VyrQelTopologyServices::SetVisualizationFilter(&box.topology, VyrQelTopVisualizationWithFilter{0x5});
  EXPECT_EQ(box.manager->GetVisuFilter().word, 0x5u);
  ExpectTopologySound(*box.manager);
}

// The four holes of a plate, each with its own diameter of 6; one of them cleaned. Every kind of
// hole is listed in its own right: all, those not cleaned, those cleaned.
TEST(TopologyServices, TheHolesOfAPlateAreListedByKindWithTheirDiameters)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleWithHoleGrid(2, 20.0, 6.0), 2.5, nullptr, true);
  ASSERT_EQ(plate.built, S_OK);
  std::vector<VyrQelTopFaceContour*> holes;
  for (VyrQelTopFace* face = plate.Manager().GetFirstFace(); face; face = face->GetNext())
    if (face->HasStatus(VyrQelTopFaceStatus::CreatedFromHole) && face->GetFirstContour())
      holes.push_back(face->GetFirstContour());
  ASSERT_EQ(holes.size(), 4u);
  VyrQelTopFaceContour* cleaned = holes[1];
  cleaned->SetFlag(static_cast<int>(VyrQelTopFaceContourStatus::HoleCleaned));

  const struct
  {
    int kind;
    int count;
  } cases[] = {{0, 4}, {1, 3}, {2, 1}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.kind);
    VyrQelListOfTopologicalObject listed;
    double* diameters = nullptr;
    ASSERT_EQ(VyrQelTopologyServices::GetSortedHoles(&plate.topology, c.kind, listed, diameters), S_OK);
    const std::unique_ptr<double[]> owned(diameters);
    ASSERT_NE(diameters, nullptr);
    ASSERT_EQ(listed.Size(), c.count);
    for (int i = 0; i < listed.Size(); ++i)
    {
      const auto* hole = static_cast<VyrQelTopFaceContour*>(listed.GetAt(i));
      if (c.kind != 0)
      {
        EXPECT_EQ(hole == cleaned, c.kind == 2) << i;
      }
      EXPECT_NEAR(diameters[i], 6.0, 0.05) << i;
      if (i > 0)
      {
        EXPECT_LE(diameters[i - 1], diameters[i]);
      }
    }
  }
}

TEST(TopologyServices, AStepAlongAClosedChainOfUsesGoesOnToTheNextUse)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopFaceContour* contour = box.faces[box.CadFace(2)]->GetFirstContour();
  VyrQelArrayOfPtr uses;
  double total = 0.0;
  for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
  {
    uses.Append(contour->GetComponentAt(i));
    total += contour->GetEdgeAt(i)->GetLengthOnTess();
  }
  ASSERT_EQ(uses.Size(), 4);
  const auto use = [&uses](int i) { return static_cast<VyrQelTopEdgeUse*>(uses[i]); };
  const auto length = [&use](int i) { return use(i)->GetEdge()->GetLengthOnTess(); };
  // The abscissa on an edge of the place `along` from where the chain enters the use.
  const auto entered = [&](int i, double along, bool forward) {
    return (use(i)->IsPositive() != 0) == forward ? along : length(i) - along;
  };

  VyrQelTopEdgeUse* found = nullptr;
  double abscissa = -1.0;
  const double start = entered(1, 0.0, true);
  ASSERT_EQ(VyrQelTopologyServices::ComputeStep(uses, use(1), start, length(1) + 1.0, found, abscissa), S_OK);
  EXPECT_EQ(found, use(2));
  EXPECT_NEAR(abscissa, entered(2, 1.0, true), 1e-9);

  // Backwards from the start of the first use: onto the last one, 1 before its end.
  ASSERT_EQ(VyrQelTopologyServices::ComputeStep(uses, use(1), start, -1.0, found, abscissa), S_OK);
  EXPECT_EQ(found, use(4));
  EXPECT_NEAR(abscissa, entered(4, 1.0, false), 1e-9);

  // Within the use: no change of use.
  ASSERT_EQ(VyrQelTopologyServices::ComputeStep(uses, use(1), start, 0.5 * length(1), found, abscissa), S_OK);
  EXPECT_EQ(found, use(1));
  EXPECT_NEAR(abscissa, entered(1, 0.5 * length(1), true), 1e-9);

  EXPECT_EQ(VyrQelTopologyServices::ComputeStep(uses, use(1), start, total, found, abscissa), E_INVALIDARG);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(abscissa, -1.0);
  EXPECT_EQ(VyrQelTopologyServices::ComputeStep(uses, nullptr, 0.0, 1.0, found, abscissa), E_INVALIDARG);

  // A use that the chain does not hold, and a chain with a gap where the step passes.
  VyrQelArrayOfPtr others;
  VyrQelArrayOfPtr gapped;
  gapped.Append(use(1));
  gapped.Append(nullptr);
  for (int i = 2; i <= 4; ++i)
  {
    others.Append(use(i));
    gapped.Append(use(i));
  }
  EXPECT_EQ(VyrQelTopologyServices::ComputeStep(others, use(1), start, 1.0, found, abscissa), E_FAIL);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(VyrQelTopologyServices::ComputeStep(gapped, use(1), start, length(1) + 1.0, found, abscissa), E_FAIL);
  ASSERT_EQ(VyrQelTopologyServices::ComputeStep(gapped, use(1), start, -1.0, found, abscissa), S_OK);
  EXPECT_EQ(found, use(4));
  ExpectTopologySound(*box.manager);
}

TEST(TopologyMeasures, TheDiscretizationOfADomainRunsRoundItsContour)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopDomainContour* contour = nullptr;
  VyrQelTopDomain* domain = box.DomainOn(box.faces[box.CadFace(3)], contour);
  ASSERT_NE(domain, nullptr);
  int points = 0;
  ASSERT_EQ(VyrQelTopMath::GetContourNbPoints(contour, points), S_OK);
  EXPECT_GE(points, 8);  // at least both ends of each of the four sides

  int count = 0;
  double* coordinates = nullptr;
  ASSERT_EQ(VyrQelTopMath::GetDomainDiscretization(domain, count, coordinates), S_OK);
  const std::unique_ptr<double[]> own(coordinates);
  ASSERT_GE(count, 5);
  EXPECT_LT(count, points);  // the shared ends of consecutive sides once
  double perimeter = 0.0;
  for (int i = 0; i + 1 < count; ++i)
  {
    const double* a = coordinates + 3 * i;
    const double* b = a + 3;
    EXPECT_GT(std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]), 0.0) << i;
    perimeter += std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
  }
  EXPECT_NEAR(perimeter, contour->GetLengthOnTess(), 1e-6 * perimeter);
  EXPECT_EQ(VyrQelTopMath::GetDomainDiscretization(nullptr, count, coordinates), E_INVALIDARG);
  ExpectTopologySound(*box.manager);
}

// On a plate of two squares: a skin built from one domain runs round that square, and built further
// from both (one named twice) it holds the two faces once each and runs round the whole plate. The
// objects to visualise are the plate's sides, appended to what the list held.
TEST(TopologyServices, SkinsFromDomainsAndTheObjectsToVisualise)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  VyrQelListOfTopologicalObject first;
  VyrQelListOfTopologicalObject both;
  for (VyrQelTopologicalObject* domain = manager.GetFirstDomain(); domain; domain = domain->GetNext())
    if (domain->IsActive())
    {
      if (first.Size() == 0)
        first.Append(domain);
      both.Append(domain);
    }
  ASSERT_EQ(both.Size(), 2);
  both.Append(first.GetAt(0));

  const auto boundaryLength = [](VyrQelTopSkin& skin) {
    VyrQelTopWire** wires = nullptr;
    int count = 0;
    skin.GetBoundaryWires(wires, count);
    double length = 0.0;
    for (int i = 0; i < count; ++i)
      length += wires[i] ? wires[i]->GetLength() : 0.0;
    delete[] wires;
    return length;
  };
  VyrQelTopSkin skin(&plate.algorithms, 1);
  VyrQelTopologyServices::BuildTopSkinFromDomains(skin, nullptr);
  EXPECT_EQ(skin.GetNbFaces(), 0);
  VyrQelTopologyServices::BuildTopSkinFromDomains(skin, &first);
  ASSERT_EQ(skin.GetNbFaces(), 1);
  EXPECT_NEAR(boundaryLength(skin), 120.0, 1e-6);
  VyrQelTopologyServices::BuildTopSkinFromDomains(skin, &both);
  EXPECT_EQ(skin.GetNbFaces(), 2);
  EXPECT_NEAR(boundaryLength(skin), 180.0, 1e-6);

  VyrQelListOfTopologicalObject shown;
  VyrQelTopologyServices::GetListToVisualize(&manager, shown);
  const auto count = [&shown](VyrQelTopologicalDimension dimension) {
    int n = 0;
    for (int i = 0; i < shown.Size(); ++i)
      n += shown.GetAt(i)->GetDimension() == dimension ? 1 : 0;
    return n;
  };
  // The plate's seven sides; its corners are the body's own vertices, not shown.
  EXPECT_EQ(count(VyrQelTopologicalDimension::Vertex), 0);
  EXPECT_EQ(count(VyrQelTopologicalDimension::Edge), 7);
  VyrQelTopologyServices::GetListToVisualize(&manager, shown);
  EXPECT_EQ(shown.Size(), 14);
  VyrQelTopologyServices::GetListToVisualize(nullptr, shown);
  EXPECT_EQ(shown.Size(), 14);
  ExpectTopologySound(manager);
}

namespace
{
// An edge partition that lies in the given hole.
class PartitionInHole : public VyrQelExtIStPartition1D
{
public:
  explicit PartitionInHole(VyrBaseUnknown* hole) : _Hole(hole) {}
  VyrBaseUnknown* IsInTopologicalHole() const override { return _Hole; }

private:
  VyrBaseUnknown* _Hole;
};

// A contour of the box is folded at a right angle along each of its edges, so a hole on it takes no
// washer; why is written only once the topology prints. Runs in a process of its own, where no print
// switch exists before.
int SaysWhyAFoldedHoleTakesNoWasherOnlyWhileTheTopologyPrints()
{
  int failed = 0;
  {
    LoadedBox box;
    if (!box.Built() || VyrQelTopPrint::Get())
      return 2;
    auto* partition = new PartitionInHole(box.faces[box.CadFace(1)]->GetFirstContour());
    VyrQelGeometricFeature feature;
    bool eligible = true;
    const auto ask = [&] {
      return VyrTestPrinted([&] { eligible = VyrQelTopologyServices::IsEligibleForWasher(&feature, partition, 1); });
    };
    if (!ask().empty() || eligible)
      failed |= 4;
    static VyrQelTopPrint* print = new VyrQelTopPrint();
    if (ask() != "\nVyrQelTopologyServices::IsEligibleForWasher: support 0 invalid for washer \n" || eligible)
      failed |= 8;
    if (VyrQelTopPrint::Get() != print)
      failed |= 16;
    partition->Release();
  }
  return failed;
}
}  // namespace

TEST(TopologyServicesDeathTest, SaysWhyAFoldedHoleTakesNoWasherOnlyWhileTheTopologyPrints)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(SaysWhyAFoldedHoleTakesNoWasherOnlyWhileTheTopologyPrints()), ::testing::ExitedWithCode(0),
              "");
}
