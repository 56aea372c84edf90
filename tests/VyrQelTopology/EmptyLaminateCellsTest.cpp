// The empty cells of a composite laminate: the domain that a cell's boundary bounds, found as it stands
// or merged from the domains inside it, is switched off. The host's composite data come from a small
// component, its cells from the CAD edges of a plate cut into three faces.
#include "GroupingFixture.h"
#include "VyrBodyBuilder.h"
#include "VyrEdge.h"
#include "VyrIQelCompositeDataInfo.h"
#include "VyrIQelCompositeEntry.h"
#include "VyrListPtrVyrCell.h"
#include "VyrMathTransformation.h"
#include "VyrMathVector.h"
#include "VyrPvqTopMathEvalToolKit.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopConstructData.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopExternalCurveExplicitation.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperCreateExtEdgesFromVyrEdge.h"
#include "VyrQelTopSpecificationTools.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWireData.h"
#include "VyrTestPrinted.h"
#include "VyrTopologyValidator.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// One cell of the laminate, bounded by CAD edges; it counts how often it is asked.
class TestCell : public VyrIQelCompositeEntry
{
public:
  TestCell(std::vector<VyrEdge*> edges, bool toTreat) : _Edges(std::move(edges)), _ToTreat(toTreat) {}
  HRESULT QueryInterface(const IID& iid, void** out) override
  {
    if (iid == IID_VyrIQelCompositeEntry)
    {
      AddRef();
      *out = static_cast<VyrIQelCompositeEntry*>(this);
      return S_OK;
    }
    return VyrBaseUnknown::QueryInterface(iid, out);
  }
  bool IsToTreat() override
  {
    ++asked;
    return _ToTreat;
  }
  HRESULT GetObjects(VyrListValVyrBaseUnknown_var& objects) override
  {
    ++fetched;
    for (VyrEdge* edge : _Edges)
      objects.Append(VyrBaseUnknown_var(edge));
    return S_OK;
  }
  int asked = 0;
  int fetched = 0;

private:
  std::vector<VyrEdge*> _Edges;
  bool _ToTreat;
};

// The composite data of a mesh part: its cells, each handed out with a reference for the caller.
class TestCompositeData : public VyrIQelCompositeDataInfo
{
public:
  HRESULT QueryInterface(const IID& iid, void** out) override
  {
    if (iid == IID_VyrIQelCompositeDataInfo)
    {
      AddRef();
      *out = static_cast<VyrIQelCompositeDataInfo*>(this);
      return S_OK;
    }
    return VyrBaseUnknown::QueryInterface(iid, out);
  }
  bool IsCompositeData() override { return true; }
  HRESULT GetCompositeEntries(VyrRawCollPV& entries) override
  {
    for (TestCell* cell : cells)
    {
      cell->AddRef();
      entries.Append(static_cast<VyrIQelCompositeEntry*>(cell));
    }
    return S_OK;
  }
  std::vector<TestCell*> cells;
};

// A plate of 30 x 30 faces, one domain each: by default 90 x 30 in three faces.
struct ThreeFacePlate
{
  explicit ThreeFacePlate(int columns = 3, int rows = 1,
                          const VyrMathTransformation& placement = VyrMathTransformation())
      : domains(VyrBodyBuilder::RectangleGrid(30.0 * columns, 30.0 * rows, columns, rows), 10.0, placement)
  {}

  // The CAD edges on the boundary of the rectangle [x0, x1] x [y0, y1].
  std::vector<VyrEdge*> BoundaryOf(double x0, double x1, double y0 = 0.0, double y1 = 30.0) const
  {
    VyrListPtrVyrCell cells;
    domains.body->GetAllCells(cells, 1);
    const VyrPvqTopMathEvalToolKit evaluator(nullptr);
    std::vector<VyrEdge*> edges;
    for (int i = 1; i <= cells.Size(); ++i)
    {
      auto* edge = static_cast<VyrEdge*>(cells[i]);
      double middle[3];
      if (FAILED(evaluator.EvalPoint(edge, 0.5, middle)))
        continue;
      const double x = middle[0];
      const double y = middle[1];
      const bool inside = x > x0 - 1e-6 && x < x1 + 1e-6 && y > y0 - 1e-6 && y < y1 + 1e-6;
      const bool onSide = std::abs(x - x0) < 1e-6 || std::abs(x - x1) < 1e-6 || std::abs(y - y0) < 1e-6 ||
                          std::abs(y - y1) < 1e-6;
      if (inside && onSide)
        edges.push_back(edge);
    }
    return edges;
  }

  // Hands the host's cells to the algorithm layer, as the topology component does.
  long Treat(TestCompositeData& data)
  {
    VyrRawCollPV entries;
    VyrBaseUnknown* component = &data;
    if (VyrIQelCompositeDataInfo_var info(component); info && info->IsCompositeData())
      info->GetCompositeEntries(entries);
    return domains.algorithms.ManageEmptyCompositeLaminate(entries);
  }

  int ActiveEdges() const
  {
    int count = 0;
    for (VyrQelTopEdge* edge = domains.manager()->GetFirstEdge(); edge; edge = edge->GetNext())
      count += edge->IsActive() ? 1 : 0;
    return count;
  }

  VyrTestDomainsOf domains;
};
}  // namespace

TEST(EmptyLaminateCells, ACellOnOneDomainSwitchesItOffWithoutTouchingEdges)
{
  ThreeFacePlate plate;
  ASSERT_TRUE(plate.domains.built);
  ASSERT_EQ(plate.domains.ActiveDomains().size(), 3u);
  const std::vector<VyrEdge*> boundary = plate.BoundaryOf(0.0, 30.0);
  ASSERT_EQ(boundary.size(), 4u);
  const int edgesBefore = plate.ActiveEdges();

  TestCompositeData data;
  TestCell cell(boundary, true);
  data.cells = {&cell};
  EXPECT_EQ(plate.Treat(data), S_OK);

  EXPECT_EQ(cell.fetched, 1);  // settled in the first pass
  EXPECT_EQ(plate.ActiveEdges(), edgesBefore);
  const std::vector<VyrQelTopDomain*> active = plate.domains.ActiveDomains();
  EXPECT_EQ(active.size(), 2u);
  ExpectTopologySound(*plate.domains.manager());
  EXPECT_EQ(cell.AddRef(), 2u);  // the entry's reference was given back
  cell.Release();
}

// A cell that also names a CAD edge of another body, which no topological edge stands for and no
// projected curve lies along: that edge is passed over, and the cell's other edges still bound the
// domain that is switched off.
TEST(EmptyLaminateCells, AnEdgeTheTopologyDoesNotHoldIsPassedOver)
{
  ThreeFacePlate plate;
  ASSERT_TRUE(plate.domains.built);
  std::vector<VyrEdge*> boundary = plate.BoundaryOf(0.0, 30.0);
  ASSERT_EQ(boundary.size(), 4u);
  const VyrBody_var elsewhere = VyrBodyBuilder::Polyline({{0.0, 40.0, 0.0}, {30.0, 40.0, 0.0}});
  auto* foreign = static_cast<VyrEdge*>(elsewhere->GetCell(1, 1));
  ASSERT_NE(foreign, nullptr);
  boundary.push_back(foreign);
  const int edgesBefore = plate.ActiveEdges();

  TestCompositeData data;
  TestCell cell(boundary, true);
  data.cells = {&cell};
  EXPECT_EQ(plate.Treat(data), S_OK);
  EXPECT_EQ(plate.ActiveEdges(), edgesBefore);
  EXPECT_EQ(plate.domains.ActiveDomains().size(), 2u);
  ExpectTopologySound(*plate.domains.manager());
}

TEST(EmptyLaminateCells, ACellAcrossTwoDomainsMergesThemAndSwitchesTheResultOff)
{
  ThreeFacePlate plate;
  ASSERT_TRUE(plate.domains.built);
  const std::vector<VyrEdge*> boundary = plate.BoundaryOf(30.0, 90.0);
  ASSERT_EQ(boundary.size(), 6u);
  const int edgesBefore = plate.ActiveEdges();

  TestCompositeData data;
  TestCell cell(boundary, true);
  data.cells = {&cell};
  EXPECT_EQ(plate.Treat(data), S_OK);

  // The edge between the two faces is inactivated; the first face keeps its domain.
  EXPECT_EQ(plate.ActiveEdges(), edgesBefore - 1);
  const std::vector<VyrQelTopDomain*> active = plate.domains.ActiveDomains();
  ASSERT_EQ(active.size(), 1u);
  int inactiveOfBothFaces = 0;
  for (VyrQelTopDomain* domain = plate.domains.manager()->GetFirstDomain(); domain; domain = domain->GetNext())
    if (!domain->IsActive() && domain->GetNumberOfFaces(1) == 2)
      ++inactiveOfBothFaces;
  EXPECT_EQ(inactiveOfBothFaces, 1);
  ExpectTopologySound(*plate.domains.manager());
}

TEST(EmptyLaminateCells, ACellInsideThePlateMergesItsDomainsWhicheverSideTheEdgeUsesComeFrom)
{
  // Every boundary edge of the cell is shared with a domain outside it, so the side is found from
  // the geometry and the domains inside are reached through the uses on the inner side only.
  ThreeFacePlate plate(4, 3);
  ASSERT_TRUE(plate.domains.built);
  const std::vector<VyrEdge*> boundary = plate.BoundaryOf(30.0, 90.0, 30.0, 60.0);
  ASSERT_EQ(boundary.size(), 6u);
  const int edgesBefore = plate.ActiveEdges();
  ASSERT_EQ(plate.domains.ActiveDomains().size(), 12u);

  TestCompositeData data;
  TestCell cell(boundary, true);
  data.cells = {&cell};
  EXPECT_EQ(plate.Treat(data), S_OK);
  EXPECT_EQ(cell.fetched, 1);

  EXPECT_EQ(plate.ActiveEdges(), edgesBefore - 1);
  EXPECT_EQ(plate.domains.ActiveDomains().size(), 10u);
  int inactiveOfBothFaces = 0;
  for (VyrQelTopDomain* domain = plate.domains.manager()->GetFirstDomain(); domain;
       domain = domain->GetNext())
    if (!domain->IsActive() && domain->GetNumberOfFaces(1) == 2)
      ++inactiveOfBothFaces;
  EXPECT_EQ(inactiveOfBothFaces, 1);
  ExpectTopologySound(*plate.domains.manager());
}

TEST(EmptyLaminateCells, ACellNotToTreatCausesNoPassAndUnsettledCellsStillGiveSuccess)
{
  ThreeFacePlate plate;
  ASSERT_TRUE(plate.domains.built);
  const int edgesBefore = plate.ActiveEdges();
  TestCompositeData data;
  TestCell skipped(plate.BoundaryOf(0.0, 30.0), false);
  data.cells = {&skipped};
  EXPECT_EQ(plate.Treat(data), S_OK);
  EXPECT_EQ(skipped.asked, 1);
  EXPECT_EQ(skipped.fetched, 0);
  EXPECT_EQ(plate.domains.ActiveDomains().size(), 3u);
  EXPECT_EQ(plate.ActiveEdges(), edgesBefore);
  ExpectTopologySound(*plate.domains.manager());

  // A cell with no boundary is never settled: every one of the ten passes tries it again.
  TestCompositeData lost;
  TestCell empty({}, true);
  lost.cells = {&empty};
  EXPECT_EQ(plate.Treat(lost), S_OK);
  EXPECT_EQ(empty.fetched, 10);
  EXPECT_EQ(plate.domains.ActiveDomains().size(), 3u);
  ExpectTopologySound(*plate.domains.manager());
}

// A cell given with a dangling edge first: one of the second face's long sides, hanging from the
// first face's corner. The branch is pruned whichever of its ends the degree count meets first, so
// the cell still switches off the first face's domain alone.
TEST(EmptyLaminateCells, ADanglingEdgeListedFirstIsPrunedBeforeTheDomainIsSought)
{
  for (const double y : {0.0, 30.0})
  {
    SCOPED_TRACE(y);
    ThreeFacePlate plate;
    ASSERT_TRUE(plate.domains.built);
    std::vector<VyrEdge*> cellEdges = plate.BoundaryOf(30.0, 60.0, y, y);
    ASSERT_EQ(cellEdges.size(), 1u);
    const std::vector<VyrEdge*> boundary = plate.BoundaryOf(0.0, 30.0);
    ASSERT_EQ(boundary.size(), 4u);
    cellEdges.insert(cellEdges.end(), boundary.begin(), boundary.end());
    const int edgesBefore = plate.ActiveEdges();

    TestCompositeData data;
    TestCell cell(cellEdges, true);
    data.cells = {&cell};
    // The edges kept in the boundary are printed one a line.
    const std::string printed = VyrTestPrinted([&] { EXPECT_EQ(plate.Treat(data), S_OK); });
    int kept = 0;
    for (std::size_t at = printed.find("Boundary edge["); at != std::string::npos;
         at = printed.find("Boundary edge[", at + 1))
      ++kept;
    EXPECT_EQ(kept, 4) << printed;
    EXPECT_EQ(plate.ActiveEdges(), edgesBefore);
    EXPECT_EQ(plate.domains.ActiveDomains().size(), 2u);
    ExpectTopologySound(*plate.domains.manager());
  }
}

// A cell around both faces of a plate of two, whose boundary edges bound both domains: no merge can
// close around the two, so the cell waits for the passes that choose. No external edge tells the
// two apart; the second face's three free sides are each cut in two, so that its domain alone has
// as many contour edges as the cell has boundary objects, and it is the one switched off.
TEST(EmptyLaminateCells, OfTwoBoundedDomainsTheOneWithAsManyEdgesAsTheCellHasObjectsIsChosen)
{
  ThreeFacePlate plate(2);
  ASSERT_TRUE(plate.domains.built);
  VyrQelTopModifier* modifier = plate.domains.algorithms.GetModifier();
  std::vector<VyrQelTopEdge*> freeSides;
  for (VyrQelTopEdge* edge = plate.domains.manager()->GetFirstEdge(); edge; edge = edge->GetNext())
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    double a[3];
    double b[3];
    if (!edge->IsActive() || !start || !end)
      continue;
    start->GetCurrentCoor(a);
    end->GetCurrentCoor(b);
    if (0.5 * (a[0] + b[0]) > 31.0)
      freeSides.push_back(edge);
  }
  ASSERT_EQ(freeSides.size(), 3u);
  for (VyrQelTopEdge* side : freeSides)
  {
    VyrQelTopVertex* vertex = nullptr;
    VyrQelTopEdge* first = nullptr;
    VyrQelTopEdge* second = nullptr;
    int kind = 0;
    ASSERT_EQ(modifier->CutEdgeOrBetter(side, 0.5, 1e-3, vertex, first, second, kind), 0);
  }
  const std::vector<VyrEdge*> boundary = plate.BoundaryOf(0.0, 60.0);
  ASSERT_EQ(boundary.size(), 6u);
  std::vector<VyrEdge*> objects = boundary;
  objects.push_back(plate.BoundaryOf(30.0, 30.0).front());  // the side between the faces
  const int edgesBefore = plate.ActiveEdges();

  TestCompositeData data;
  TestCell cell(objects, true);
  data.cells = {&cell};
  EXPECT_EQ(plate.Treat(data), S_OK);
  EXPECT_EQ(cell.fetched, 7);  // settled in the first pass that chooses
  EXPECT_EQ(plate.ActiveEdges(), edgesBefore);
  const std::vector<VyrQelTopDomain*> active = plate.domains.ActiveDomains();
  ASSERT_EQ(active.size(), 1u);
  VyrQelListOfTopologicalObject contours;
  ASSERT_EQ(active.front()->GetActiveContours(contours), S_OK);
  ASSERT_EQ(contours.Size(), 1);
  EXPECT_EQ(static_cast<VyrQelTopDomainContour*>(contours.GetAt(0))->GetNumberOfComponents(), 4);
  ExpectTopologySound(*plate.domains.manager());
}

// A cell bounded by the four sides of an outside square of 20, laid over the plate as projected
// curves and made explicit: the cell's CAD edges stand for no topological edge, so the projected
// curve along each is taken and replaced by the edges made explicit along it. Inside the first face
// each side is one such edge and bounds the square's domain; across the first two faces the sides
// along x are cut at x = 30, the pieces between the side's ends are taken, and the two domains inside
// are merged first. Either way the square alone is switched off.
// On a part placed away from its body's frame, the curves are projected as the connectors of the
// part's composite data are, within its support and placed as it is: the cell's CAD edges are then
// found through those projections where the part lies, with no search.
TEST(EmptyLaminateCells, ACellOfProjectedCurvesSwitchesOffTheDomainTheirExplicitEdgesBound)
{
  const struct
  {
    const char* what;
    double x0;
    int inside;  // active domains inside the square once its curves are explicit
    bool placed;
  } cases[] = {{"inside the first face", 5.0, 1, false},
               {"across the first two faces", 20.0, 2, false},
               {"inside the first face of a placed part", 5.0, 1, true},
               {"across the first two faces of a placed part", 20.0, 2, true}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    const VyrMathTransformation placement =
        c.placed ? VyrMathTransformation(VyrMathVector(0.0, 0.0, 50.0)) : VyrMathTransformation();
    ThreeFacePlate plate(3, 1, placement);
    ASSERT_TRUE(plate.domains.built);
    const VyrQelPath* partSupport =
        plate.domains.manager()->GetTessSupport()->GetSupportDefinition()->GetSupport();
    const double x0 = c.x0;
    const double x1 = c.x0 + 20.0;
    const VyrBody_var square = VyrBodyBuilder::Polyline(
        {{x0, 5.0, 0.0}, {x1, 5.0, 0.0}, {x1, 25.0, 0.0}, {x0, 25.0, 0.0}, {x0, 5.0, 0.0}});
    ASSERT_EQ(square->GetNumberOfCells(1), 4);
    std::vector<VyrEdge*> boundary;
    for (int i = 1; i <= 4; ++i)
    {
      auto* cad = static_cast<VyrEdge*>(square->GetCell(1, i));
      boundary.push_back(cad);
      VyrQelPath* path = nullptr;
      if (c.placed)
        path = VyrQelTopSpecificationTools::PathWithinSupport(*partSupport, cad);
      else
        ASSERT_EQ(VyrQelPathFactory::BuildFromObject(square.operator->(), path), S_OK);
      ASSERT_NE(path, nullptr);
      VyrHandle<VyrQelTopOperCreateExtEdgesFromVyrEdge> create;
      create.Attach(new VyrQelTopOperCreateExtEdgesFromVyrEdge());
      create->SetTopology(&plate.domains.topology);
      create->SetOperands(cad, path, nullptr, 1e20, i, 0, 0, 1, VyrQelTopConstructData(),
                          VyrQelTopWireData());
      ASSERT_EQ(create->Execute(), S_OK);
      path->Release();
    }
    VyrQelTopExternalCurveExplicitation explicitation(plate.domains.manager(), 0);
    ASSERT_EQ(explicitation.ExplicitExternalEdges(nullptr), S_OK);
    // The domains inside the square: those whose edges all lie on its sides.
    std::vector<VyrQelTopDomain*> inside;
    std::vector<VyrQelTopDomain*> outside;
    for (VyrQelTopDomain* domain : plate.domains.ActiveDomains())
    {
      VyrQelListOfTopologicalObject edges;
      domain->GetEdges(edges, 1, 0);
      bool onSquare = edges.Size() > 0;
      for (VyrQelTopologicalObject* object : edges)
      {
        VyrQelTopVertex* ends[2] = {nullptr, nullptr};
        static_cast<VyrQelTopEdge*>(object)->GetCurrentVertices(ends[0], ends[1]);
        for (VyrQelTopVertex* vertex : ends)
        {
          double p[3] = {0.0, 0.0, 0.0};
          if (vertex)
            vertex->GetCurrentCoor(p);
          const bool onSide = vertex && p[0] > x0 - 1e-6 && p[0] < x1 + 1e-6 && p[1] > 5.0 - 1e-6 &&
                              p[1] < 25.0 + 1e-6 &&
                              (std::abs(p[0] - x0) < 1e-6 || std::abs(p[0] - x1) < 1e-6 ||
                               std::abs(p[1] - 5.0) < 1e-6 || std::abs(p[1] - 25.0) < 1e-6);
          onSquare = onSquare && onSide;
        }
      }
      (onSquare ? inside : outside).push_back(domain);
    }
    ASSERT_EQ(inside.size(), static_cast<std::size_t>(c.inside));
    ASSERT_EQ(outside.size(), 3u);

    TestCompositeData data;
    TestCell cell(boundary, true);
    data.cells = {&cell};
    const std::string printed = VyrTestPrinted([&] { EXPECT_EQ(plate.Treat(data), S_OK); });
    EXPECT_EQ(cell.fetched, 1);
    // Each side came from the search of a projected curve near its middle, or, on the placed part,
    // from the projection of its CAD edge.
    const char* const found = c.placed ? "closest=0" : "closest=1";
    int sides = 0;
    for (std::size_t at = printed.find(found); at != std::string::npos; at = printed.find(found, at + 1))
      ++sides;
    EXPECT_GE(sides, 4) << printed;
    EXPECT_EQ(printed.find(c.placed ? "closest=1" : "closest=0"), std::string::npos) << printed;

    // The square is off; the rest of the plate stays on. The domains inside may have been merged
    // away, so only the active ones are looked at: they are the three outside the square.
    const std::vector<VyrQelTopDomain*> active = plate.domains.ActiveDomains();
    EXPECT_EQ(active.size(), 3u);
    for (VyrQelTopDomain* domain : outside)
      EXPECT_NE(std::find(active.begin(), active.end(), domain), active.end());
    ExpectTopologySound(*plate.domains.manager());
  }
}

// An algorithm layer that was never given a topology treats no cell, and still gives back the
// reference of every entry it was handed.
TEST(EmptyLaminateCells, WithoutTopologyNoCellIsAskedAndEveryEntryIsReleased)
{
  VyrQelTopManagerAlgorithms bare;
  TestCompositeData data;
  TestCell first({}, true);
  TestCell second({}, true);
  data.cells = {&first, &second};
  VyrRawCollPV entries;
  data.GetCompositeEntries(entries);
  ASSERT_EQ(entries.Size(), 2);
  EXPECT_EQ(bare.ManageEmptyCompositeLaminate(entries), E_UNEXPECTED);
  EXPECT_EQ(entries.Size(), 0);
  for (TestCell* cell : data.cells)
  {
    EXPECT_EQ(cell->asked, 0);
    EXPECT_EQ(cell->fetched, 0);
    EXPECT_EQ(cell->AddRef(), 2u);
    cell->Release();
  }
}
