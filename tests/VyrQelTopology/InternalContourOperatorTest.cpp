// The internal-contour operator on a 60 x 40 plate with a 6 x 4 insert: the plate's face has two
// contours, the outer one and the one around the insert, which is its only internal contour. No
// strip lies anywhere near the minimum size, so no thin area sees the contour.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrMathBox.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTopAreaInternalContour.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopAreaOperSimplifyInternalContours.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopOperInactivateHole.h"
#include "VyrQelTraceServices.h"
#include "VyrTestPrinted.h"
#include "VyrTopologyValidator.h"
#include "VyrTrace.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr double kMinSize = 0.5;

struct PlateWithInsert
{
  PlateWithInsert()
      : PlateWithInsert(VyrBodyBuilder::RectangleWithInsert(
            60.0, 40.0, {{20.0, 20.0}, {26.0, 20.0}, {26.0, 24.0}, {20.0, 24.0}}))
  {}
  // Any other body, its topology built and its internal contours ready to be listed.
  explicit PlateWithInsert(VyrBody_var body) : built(std::move(body), 2.0)
  {
    if (FAILED(built.built))
      return;
    built.Manager().GetMeshSpecs()->SetSimplificationSize(kMinSize);
    manager = std::make_unique<VyrQelTopAreaManagerSimplification>(&built.algorithms);
    ready = SUCCEEDED(manager->Initialize()) && SUCCEEDED(oper.Init(manager.get()));
  }
  // The current edges around the insert: those of the face contour of the plate that is not its
  // outer one (20 around against 200).
  VyrQelListOfTopologicalObject InsertEdges()
  {
    VyrQelListOfTopologicalObject edges;
    for (VyrQelTopFace* face = built.Manager().GetFirstFace(); face; face = face->GetNext())
    {
      VyrQelTopFaceContour* first = face->GetFirstContour();
      auto* second = first ? static_cast<VyrQelTopFaceContour*>(first->GetNext()) : nullptr;
      if (!second)
        continue;
      VyrQelTopAreaInternalContour::GetCurrentBoundaryEdges(
          first->GetLengthOnTess() < second->GetLengthOnTess() ? first : second, 2, edges);
    }
    return edges;
  }
  // The thin areas computed, their contours left in `excluded`: the count of those that live on.
  int ThinAreas(VyrQelListOfTopologicalObject& excluded)
  {
    int live = 0;
    manager->ComputeThinAreas(&excluded, live);
    return live;
  }

  VyrTestBuiltTopology built;
  std::unique_ptr<VyrQelTopAreaManagerSimplification> manager;
  VyrQelTopAreaOperSimplifyInternalContours oper;
  bool ready = false;
};
// The 60 x 40 plate with an insert 0.3 wide from (start, 20), `length` long.
VyrBody_var ThinInsert(double start, double length)
{
  const double end = start + length;
  return VyrBodyBuilder::RectangleWithInsert(60.0, 40.0,
                                             {{start, 20.0}, {end, 20.0}, {end, 20.3}, {start, 20.3}});
}

// A block 30 x 30 and 10 high, drilled through its middle by a hole 8 across.
VyrBody_var DrilledBlock()
{
  VyrBodyBuilder::Hole through;
  through.x = 15.0;
  through.y = 15.0;
  through.diameter = 8.0;
  return VyrBodyBuilder::DrilledBlock(30.0, 30.0, 10.0, {through});
}

// Whether the contour's top face is flat across z, as the block's top and bottom are.
bool OnAFlatFace(VyrQelTopAreaInternalContour* record)
{
  VyrMathBox box;
  record->GetTopFace()->Get3DBoundingBox(box, 0.0);
  double x0, x1, y0, y1, z0, z1;
  box.GetLimits(x0, x1, y0, y1, z0, z1);
  return z1 - z0 <= 1e-6;
}
}  // namespace

// The insert's contour is the one record; a domain of the plate left out of the simplification
// leaves the plate's face without record.
TEST(InternalContourOperator, TheInsertIsTheOnlyInternalContourUnlessItsFaceIsLeftOut)
{
  {
    PlateWithInsert plate;
    ASSERT_TRUE(plate.ready);
    VyrQelListOfTopologicalObject excluded(1);
    plate.oper.InitListOfContours(&excluded);
    ASSERT_EQ(plate.oper.GetNbInternalContours(), 1);
    VyrQelTopAreaInternalContour* record = plate.oper.GetFirstInternalContour();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetListOfBoundaryEdges(0).Size(), 4);
    EXPECT_TRUE(plate.oper.Check());
  }
  {
    PlateWithInsert plate;
    ASSERT_TRUE(plate.ready);
    VyrQelListOfTopologicalObject excluded(1);
    for (VyrQelTopDomain* domain = plate.built.Manager().GetFirstDomain(); domain; domain = domain->GetNext())
      excluded.Append(domain);
    plate.oper.InitListOfContours(&excluded);
    EXPECT_EQ(plate.oper.GetNbInternalContours(), 0);
  }
}

// A side of the insert that was inactivated is active again after the activation of the internal
// contours, and the plate and the insert are two domains again.
TEST(InternalContourOperator, TheInactiveSidesOfAnInternalContourAreActivated)
{
  PlateWithInsert plate;
  ASSERT_TRUE(plate.ready);
  const int domains = plate.built.Active(VyrQelTopologicalDimension::Domain);
  VyrQelListOfTopologicalObject sides = plate.InsertEdges();
  ASSERT_EQ(sides.Size(), 4);
  auto* side = static_cast<VyrQelTopEdge*>(sides.GetAt(0));
  VyrQelTopDomain* merged = nullptr;
  ASSERT_TRUE(SUCCEEDED(plate.built.modifier->InactivateEdge(side, merged, 0, 1, nullptr)));
  ASSERT_FALSE(side->IsActive());
  ASSERT_EQ(plate.built.Active(VyrQelTopologicalDimension::Domain), domains - 1);

  VyrQelListOfTopologicalObject excluded(1);
  plate.oper.InitListOfContours(&excluded);
  ASSERT_EQ(plate.oper.GetNbInternalContours(), 1);
  EXPECT_EQ(plate.oper.ActivateFacesInternalContours(), S_OK);
  EXPECT_TRUE(side->IsActive());
  EXPECT_EQ(plate.built.Active(VyrQelTopologicalDimension::Domain), domains);
  ExpectTopologySound(plate.built.Manager());
}

// A later recognition pass leaves out a contour that sees no thin area and empties its edge list
// on the way; the locks that follow compute that list again rather than take the emptied one for
// a contour whose edges have changed. A contour that sees no thin area and has no fillet is not
// locked.
TEST(InternalContourOperator, ALaterPassLeavesTheContourToTheLocks)
{
  PlateWithInsert plate;
  ASSERT_TRUE(plate.ready);
  VyrQelListOfTopologicalObject excluded(1);
  plate.oper.InitListOfContours(&excluded);
  ASSERT_EQ(plate.oper.GetNbInternalContours(), 1);

  EXPECT_EQ(plate.oper.RecognizeSmallPattern(0), 0);
  EXPECT_EQ(plate.oper.GetTreatedInPass(0), 1);
  EXPECT_EQ(plate.oper.RecognizeSmallPattern(1), 0);
  EXPECT_EQ(plate.oper.GetTreatedInPass(1), 0);  // left out: it sees no thin area

  EXPECT_EQ(plate.oper.LockFacesInternalContours(), S_OK);
  EXPECT_TRUE(plate.oper.Check());
  for (VyrQelTopologicalObject* side : plate.InsertEdges())
    EXPECT_EQ(side->GetStatus() & 0xC0, 0);
  ExpectTopologySound(plate.built.Manager());
}

// An insert 0.3 wide, thinner than the minimum size, is covered by a thin area behind its contour:
// the walk from the contour finds the insert alone behind it and nothing beyond, so the contour is
// logo-like. A 6 long insert goes: its edges are inactivated and it joins the plate, which keeps its
// area. A 55 long one, across most of the plate, is too big for a logo and goes only when it stands
// less than the minimum size off the plate; a flat insert has nothing standing off it to measure, so
// it stays.
TEST(InternalContourOperator, AThinInsertIsALogoAndGoesUnlessItIsTooBig)
{
  for (const auto& [start, length] : {std::pair{20.0, 6.0}, std::pair{2.0, 55.0}})
  {
    SCOPED_TRACE(length);
    PlateWithInsert plate(ThinInsert(start, length));
    ASSERT_TRUE(plate.ready);
    VyrQelListOfTopologicalObject excluded(1);
    ASSERT_GE(plate.ThinAreas(excluded), 1);
    const int domains = plate.built.Active(VyrQelTopologicalDimension::Domain);
    const double area = ActiveDomainsArea(plate.built.Manager());
    plate.oper.InitListOfContours(&excluded);
    ASSERT_EQ(plate.oper.GetNbInternalContours(), 1);
    VyrQelListOfTopologicalObject sides = plate.InsertEdges();
    ASSERT_EQ(sides.Size(), 4);

    EXPECT_EQ(plate.oper.RecognizeSmallPattern(0), 1);
    VyrQelTopAreaInternalContour* record = plate.oper.GetFirstInternalContour();
    ASSERT_NE(record, nullptr);
    const bool tooBig = length > 50.0;
    EXPECT_EQ(record->IsFlagged(0x20) != 0, tooBig);
    EXPECT_NE(record->IsFlagged(0x8), 0);    // logo-like
    EXPECT_EQ(record->IsFlagged(0x80), 0);   // not ignored
    EXPECT_NE(record->IsFlagged(0x100), 0);  // it sees the thin area behind it
    for (VyrQelTopologicalObject* side : sides)
      EXPECT_EQ(static_cast<VyrQelTopEdge*>(side)->IsActive() != 0, tooBig);
    EXPECT_EQ(plate.built.Active(VyrQelTopologicalDimension::Domain), tooBig ? domains : domains - 1);
    EXPECT_NEAR(ActiveDomainsArea(plate.built.Manager()), area, 1e-6 * area);
    ExpectTopologySound(plate.built.Manager());
  }
}

// A contour whose pattern has gone keeps its edges in its table: searched again, it is inactive,
// says so and is not recognised a second time, and nothing changes.
TEST(InternalContourOperator, AContourWhosePatternHasGoneIsInactiveWhenSearchedAgain)
{
  PlateWithInsert plate(ThinInsert(20.0, 6.0));
  ASSERT_TRUE(plate.ready);
  VyrQelListOfTopologicalObject excluded(1);
  ASSERT_GE(plate.ThinAreas(excluded), 1);
  plate.oper.InitListOfContours(&excluded);
  ASSERT_EQ(plate.oper.RecognizeSmallPattern(0), 1);
  VyrQelTopAreaInternalContour* record = plate.oper.GetFirstInternalContour();
  ASSERT_NE(record, nullptr);
  ASSERT_NE(record->IsFlagged(0x8), 0);
  EXPECT_EQ(record->IsFlagged(0x10), 0);
  const int domains = plate.built.Active(VyrQelTopologicalDimension::Domain);

  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  EXPECT_EQ(record->SearchLogoLikePattern(1), 0);
  const std::string said = print->GetCapture();
  print->ClearCapture();
  print->SetActive(wasActive);
  EXPECT_NE(record->IsFlagged(0x10), 0);
  char expected[160];
  std::snprintf(expected, sizeof expected,
                "Le FaceContour:%u est declar\351 inactif car voit edge deja inactiv\351\n",
                static_cast<unsigned>(record->GetFaceContour()->GetTag()));
  EXPECT_NE(said.find(expected), std::string::npos) << said;
  EXPECT_EQ(said.find("RecognizeLogoLikePattern"), std::string::npos) << said;
  EXPECT_EQ(plate.built.Active(VyrQelTopologicalDimension::Domain), domains);
  ExpectTopologySound(plate.built.Manager());
}

// The test for flat faces around a contour: true when every face that the contour's edges bound
// is a plane (the plate and the insert), false when one is not (the wall of a hole drilled
// through a block, beside its top and bottom faces), and false without record.
TEST(InternalContourOperator, TheFacesAroundAContourAreFlatOrNot)
{
  {
    PlateWithInsert plate;
    ASSERT_TRUE(plate.ready);
    EXPECT_FALSE(plate.manager->CheckFacesBoundaryEdges(nullptr));
    VyrQelListOfTopologicalObject excluded(1);
    plate.oper.InitListOfContours(&excluded);
    VyrQelTopAreaInternalContour* record = plate.oper.GetFirstInternalContour();
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->GetListOfBoundaryEdges(0).Size(), 4);
    EXPECT_TRUE(plate.manager->CheckFacesBoundaryEdges(record));
  }
  {
    PlateWithInsert block(DrilledBlock());
    ASSERT_TRUE(block.ready);
    VyrQelListOfTopologicalObject excluded(1);
    block.oper.InitListOfContours(&excluded);
    int onFlatFaces = 0;
    for (VyrQelTopAreaInternalContour* record = block.oper.GetFirstInternalContour(); record;
         record = record->GetNext())
    {
      if (!OnAFlatFace(record))
        continue;  // a contour of the wall itself
      ++onFlatFaces;
      ASSERT_GT(record->GetListOfBoundaryEdges(0).Size(), 0);
      EXPECT_FALSE(block.manager->CheckFacesBoundaryEdges(record));
    }
    EXPECT_EQ(onFlatFaces, 2);  // the hole's rim in the top and in the bottom face
  }
}

// The record's dump: its contour, the names of its flags (the insert is a standard contour), the
// contour's length and diameter, then its face and the length of the face's outer contour; the
// banner lines only when asked.
TEST(InternalContourOperator, TheDumpListsTheContourItsFlagsAndItsFace)
{
  PlateWithInsert plate;
  ASSERT_TRUE(plate.ready);
  VyrQelListOfTopologicalObject excluded(1);
  plate.oper.InitListOfContours(&excluded);
  VyrQelTopAreaInternalContour* record = plate.oper.GetFirstInternalContour();
  ASSERT_NE(record, nullptr);
  VyrQelTopFaceContour* contour = record->GetFaceContour();
  VyrQelTopFace* face = record->GetTopFace();
  ASSERT_TRUE(contour && face);
  VyrQelTopFaceContour* outer = face->GetFirstContour() == contour
                                    ? static_cast<VyrQelTopFaceContour*>(contour->GetNext())
                                    : face->GetFirstContour();
  ASSERT_NE(outer, nullptr);
  EXPECT_NEAR(contour->GetLengthOnTess(), 20.0, 1e-6);
  EXPECT_NEAR(outer->GetLengthOnTess(), 200.0, 1e-6);

  char body[256];
  std::snprintf(
      body, sizeof body,
      "Contour %9u:\nStandard, \nLength  =%f\nDiameter=%f\n  Face %9u, largestFaceContour=%10.5f\n\n",
      contour->GetTag(), contour->GetLengthOnTess(), contour->GetDiameterOnTess(), face->GetTag(),
      outer->GetLengthOnTess());
  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  print->ClearCapture();
  record->Dump(0);
  const std::string plain = print->GetCapture();
  print->ClearCapture();
  record->Dump(1);
  const std::string framed = print->GetCapture();
  print->ClearCapture();
  print->WriteToStandardOutput();
  print->SetActive(wasActive);
  EXPECT_EQ(plain, body);
  EXPECT_EQ(framed, std::string(" \n******* Begin InternalContour dump ***********\n") + body +
                        " ******* End   InternalContour dump ***********\n");
}

// Switching the plate's face off constrains the edges of its internal contour (and clears a
// request to leave them free) even though the face's domain, which also holds the outer contour,
// refuses the switch (11, the face stays on); switching it on again frees them before the domain,
// active, refuses that too.
TEST(InternalContourOperator, TheFaceSwitchesConstrainAndFreeTheInternalContour)
{
  constexpr int kConstraint = 0x10, kUnconstraint = 0x20;
  PlateWithInsert plate;
  ASSERT_TRUE(plate.ready);
  VyrQelListOfTopologicalObject excluded(1);
  plate.oper.InitListOfContours(&excluded);
  VyrQelTopAreaInternalContour* record = plate.oper.GetFirstInternalContour();
  ASSERT_NE(record, nullptr);
  VyrQelTopFace* face = record->GetTopFace();
  VyrQelTopFaceContour* inner = record->GetFaceContour();
  std::vector<VyrQelTopEdge*> sides;
  for (int i = 0; i < inner->GetNumberOfComponents(); ++i)
    sides.push_back(inner->GetEdgeAt(i));
  ASSERT_EQ(sides.size(), 4u);
  for (VyrQelTopEdge* side : sides)
    EXPECT_EQ(side->GetStatus() & kConstraint, 0);
  sides[0]->SetFlag(kUnconstraint);

  EXPECT_EQ(VyrQelTopOperInactivateHole::InactivateFace(face, 0, 0), 11);
  EXPECT_TRUE(face->IsActive());
  for (VyrQelTopFaceContour* contour = face->GetFirstContour(); contour;
       contour = static_cast<VyrQelTopFaceContour*>(contour->GetNext()))
    EXPECT_FALSE(contour->IsActive());
  for (VyrQelTopEdge* side : sides)
    EXPECT_EQ(side->GetStatus() & (kConstraint | kUnconstraint), kConstraint);

  VyrHandle<VyrQelTopOperInactivateHole> hole;
  hole.Attach(new VyrQelTopOperInactivateHole());
  hole->SetTopology(&plate.built.topology);
  EXPECT_EQ(hole->ActivateFace(face), S_FALSE);  // an active face is left as it is
  for (VyrQelTopEdge* side : sides)
    EXPECT_NE(side->GetStatus() & kConstraint, 0);
  face->SetNotActive();
  EXPECT_EQ(hole->ActivateFace(face), E_FAIL);
  for (VyrQelTopFaceContour* contour = face->GetFirstContour(); contour;
       contour = static_cast<VyrQelTopFaceContour*>(contour->GetNext()))
    EXPECT_TRUE(contour->IsActive());
  for (VyrQelTopEdge* side : sides)
    EXPECT_EQ(side->GetStatus() & kConstraint, 0);
  face->SetActive();
}

// With the statistics on, the thin insert counts as the one logo and the one internal contour, seen
// by a thin area, too big only when it runs 55 along the plate; the largest logo diameter is the
// insert's diagonal.
TEST(InternalContourOperator, TheStatisticsCountTheThinInsertAsALogo)
{
  for (const auto& [start, length] : {std::pair{20.0, 6.0}, std::pair{2.0, 55.0}})
  {
    SCOPED_TRACE(length);
    PlateWithInsert plate(ThinInsert(start, length));
    ASSERT_TRUE(plate.ready);
    VyrQelListOfTopologicalObject excluded(1);
    ASSERT_GE(plate.ThinAreas(excluded), 1);
    plate.oper.InitListOfContours(&excluded);
    ASSERT_EQ(plate.oper.GetNbInternalContours(), 1);
    ASSERT_EQ(plate.oper.RecognizeSmallPattern(0), 1);

    VyrQelTraceServices::SetStatisticsActive(true);
    ASSERT_NE(VyrQelTraceServices::_Stats, nullptr);
    VyrQelTraceServices::_Stats->Reset();
    plate.oper.WriteStats();
    const auto column = [](const char* table, const char* name) {
      double value = -1.0;
      EXPECT_EQ(VyrQelTraceServices::_Stats->GetColumnValue(table, name, value), S_OK)
          << table << " " << name;
      return value;
    };
    const double tooBig = length > 50.0 ? 1.0 : 0.0;
    EXPECT_EQ(column("LOGO", "NbLogo"), 1.0);
    EXPECT_EQ(column("LOGO", "NbLogoTooBig"), tooBig);
    EXPECT_EQ(column("LOGO", "NbLogoInactive"), 0.0);
    EXPECT_NEAR(column("LOGO", "MaxDiameter"), std::hypot(length, 0.3), 0.01 * length);
    EXPECT_EQ(column("INTERNAL_CONTOUR", "NbInternalContour"), 1.0);
    EXPECT_EQ(column("INTERNAL_CONTOUR", "NbInternalContourSeeThinArea"), 1.0);
    EXPECT_EQ(column("INTERNAL_CONTOUR", "NbInternalContourIsTooBig"), tooBig);
    VyrQelTraceServices::_Stats->Reset();
    VyrQelTraceServices::SetStatisticsActive(false);
  }
}

// A 3 x 3 grid of discs 0.3 apart in a flat plate: the thin areas between the discs lie outside
// their contours, every face around is a plane and the faces meet flat, so the contours seen by
// those areas count as flat and none of their edges is locked.
TEST(InternalContourOperator, AFlatContourBetweenPlanesIsNotLocked)
{
  PlateWithInsert plate(VyrBodyBuilder::RectangleWithDiscGrid(3, 10.3, 10.0));
  ASSERT_TRUE(plate.ready);
  VyrQelListOfTopologicalObject excluded(1);
  ASSERT_GE(plate.ThinAreas(excluded), 1);
  plate.oper.InitListOfContours(&excluded);
  ASSERT_EQ(plate.oper.GetNbInternalContours(), 9);
  const std::string printed =
      VyrTestPrinted([&] { EXPECT_EQ(plate.oper.LockFacesInternalContours(), S_OK); });
  EXPECT_NE(printed.find("---- AnglePlat: 9 \n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("---- ZmExt=FALSE: 0 \n"), std::string::npos) << printed;
  for (VyrQelTopEdge* edge = plate.built.Manager().GetFirstEdge(); edge; edge = edge->GetNext())
    EXPECT_EQ(edge->GetStatus() & 0xC0, 0);
  ExpectTopologySound(plate.built.Manager());
}

namespace
{
// The 60 x 40 plate with a hole 0.3 wide from (start, 20) to (end, 20.3), filled by one face for
// each stretch between consecutive cuts: the cuts across the hole are the edges inside it.
VyrBody_var CutThinInsert(const std::vector<double>& cuts)
{
  constexpr double kLow = 20.0, kHigh = 20.3;
  std::vector<std::array<double, 2>> hole;
  for (double x : cuts)
    hole.push_back({x, kLow});
  for (auto x = cuts.rbegin(); x != cuts.rend(); ++x)
    hole.push_back({*x, kHigh});
  std::vector<std::vector<std::array<double, 2>>> pieces;
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i)
    pieces.push_back({{cuts[i], kLow}, {cuts[i + 1], kLow}, {cuts[i + 1], kHigh}, {cuts[i], kHigh}});
  return VyrBodyBuilder::RectangleWithInsertPieces(60.0, 40.0, hole, pieces);
}

bool AllActive(const VyrQelListOfTopologicalObject& edges, bool active)
{
  for (VyrQelTopologicalObject* edge : edges)
    if ((static_cast<VyrQelTopEdge*>(edge)->IsActive() != 0) != active)
      return false;
  return true;
}
}  // namespace

// An insert narrower than 4/3 of the minimum size is too small, not standard; seen by the thin area
// that fills it, it is a logo all the same and goes.
TEST(InternalContourOperator, ATinyInsertIsTooSmallAndGoesAsALogo)
{
  PlateWithInsert plate(
      VyrBodyBuilder::RectangleWithInsert(60.0, 40.0, {{20.0, 20.0}, {20.4, 20.0}, {20.4, 20.3}, {20.0, 20.3}}));
  ASSERT_TRUE(plate.ready);
  VyrQelListOfTopologicalObject excluded(1);
  ASSERT_GE(plate.ThinAreas(excluded), 1);
  const int domains = plate.built.Active(VyrQelTopologicalDimension::Domain);
  plate.oper.InitListOfContours(&excluded);
  ASSERT_EQ(plate.oper.GetNbInternalContours(), 1);
  VyrQelTopAreaInternalContour* record = plate.oper.GetFirstInternalContour();
  ASSERT_NE(record, nullptr);
  EXPECT_NE(record->IsFlagged(0x2), 0);  // too small
  EXPECT_EQ(record->IsFlagged(0x1 | 0x4 | 0x20), 0);

  const VyrQelListOfTopologicalObject sides = plate.InsertEdges();
  EXPECT_EQ(plate.oper.RecognizeSmallPattern(0), 1);
  EXPECT_NE(record->IsFlagged(0x8), 0);
  EXPECT_TRUE(AllActive(sides, false));
  EXPECT_EQ(plate.built.Active(VyrQelTopologicalDimension::Domain), domains - 1);
  ExpectTopologySound(plate.built.Manager());
}

// A thin insert cut across once: the walk finds its two faces in the first ring and in the next
// only the cut between them, one edge that is no loop, so the contour is ignored and nothing goes.
// Cut twice and run along most of the plate, it is a logo too big to go unless it stands less
// than the minimum size off the plate: its cuts lie in the plate's plane, so it goes, cuts and all.
TEST(InternalContourOperator, AThinInsertCutOnceIsIgnoredAndATooBigOneInPlaneGoes)
{
  struct Case
  {
    std::vector<double> cuts;
    bool logo;
  };
  for (const Case& c : {Case{{20.0, 23.0, 26.0}, false}, Case{{2.0, 20.0, 40.0, 57.0}, true}})
  {
    SCOPED_TRACE(c.cuts.size());
    PlateWithInsert plate(CutThinInsert(c.cuts));
    ASSERT_TRUE(plate.ready);
    const int pieces = static_cast<int>(c.cuts.size()) - 1;
    ASSERT_EQ(plate.built.Active(VyrQelTopologicalDimension::Face), 1 + pieces);
    VyrQelListOfTopologicalObject excluded(1);
    ASSERT_GE(plate.ThinAreas(excluded), 1);
    const int domains = plate.built.Active(VyrQelTopologicalDimension::Domain);
    const double area = ActiveDomainsArea(plate.built.Manager());
    plate.oper.InitListOfContours(&excluded);
    ASSERT_EQ(plate.oper.GetNbInternalContours(), 1);
    VyrQelTopAreaInternalContour* record = plate.oper.GetFirstInternalContour();
    ASSERT_NE(record, nullptr);
    const VyrQelListOfTopologicalObject sides = plate.InsertEdges();
    ASSERT_EQ(sides.Size(), 2 * pieces + 2);

    EXPECT_EQ(plate.oper.RecognizeSmallPattern(0), c.logo ? 1 : 0);
    EXPECT_EQ(record->IsFlagged(0x8) != 0, c.logo);
    EXPECT_EQ(record->IsFlagged(0x80) != 0, !c.logo);  // ignored
    EXPECT_EQ(record->IsFlagged(0x20) != 0, c.logo);   // the long one is too big
    EXPECT_TRUE(AllActive(sides, !c.logo));
    EXPECT_EQ(plate.built.Active(VyrQelTopologicalDimension::Edge),
              c.logo ? 4 : 4 + static_cast<int>(sides.Size()) + pieces - 1);
    EXPECT_EQ(plate.built.Active(VyrQelTopologicalDimension::Domain), c.logo ? domains - pieces : domains);
    EXPECT_NEAR(ActiveDomainsArea(plate.built.Manager()), area, 1e-6 * area);
    if (!c.logo)
    {
      EXPECT_EQ(plate.oper.RecognizeSmallPattern(1), 0);  // an ignored contour is not searched again
    }
    ExpectTopologySound(plate.built.Manager());
  }
}

// Locking a pattern: one whose boundary meets its faces flat (the insert, in the plate's plane) is
// flat and goes instead, its locks cleared; the rim of a hole drilled through a block meets the wall square, so its
// edges are locked for good and taken by the record, which then no longer searches behind them.
TEST(InternalContourOperator, LockingKeepsASquareRimAndRemovesAFlatPattern)
{
  constexpr int kLockedForGood = 0x40;
  {
    PlateWithInsert plate;
    ASSERT_TRUE(plate.ready);
    VyrQelListOfTopologicalObject excluded(1);
    plate.oper.InitListOfContours(&excluded);
    VyrQelTopAreaInternalContour* record = plate.oper.GetFirstInternalContour();
    ASSERT_NE(record, nullptr);
    const int domains = plate.built.Active(VyrQelTopologicalDimension::Domain);
    const VyrQelListOfTopologicalObject sides = plate.InsertEdges();
    ASSERT_EQ(sides.Size(), 4);
    // A side locked by an earlier pattern loses that lock as it goes, and says so.
    sides.GetAt(0)->SetFlag(kLockedForGood);
    const std::string said =
        VyrTestPrinted([&] { EXPECT_EQ(record->Lock(plate.manager.get()), S_OK); });
    char unlocked[160];
    std::snprintf(unlocked, sizeof unlocked, "Small logo inside a big logo edge : %u, faceContour : %u, face : %u\n",
                  static_cast<unsigned>(sides.GetAt(0)->GetTag()),
                  static_cast<unsigned>(record->GetFaceContour()->GetTag()),
                  static_cast<unsigned>(record->GetTopFace()->GetTag()));
    EXPECT_NE(said.find(unlocked), std::string::npos) << said;
    EXPECT_NE(record->IsFlagged(0x40), 0);  // flat
    EXPECT_TRUE(AllActive(sides, false));
    for (VyrQelTopologicalObject* side : sides)
      EXPECT_EQ(side->GetStatus() & kLockedForGood, 0);
    EXPECT_EQ(plate.built.Active(VyrQelTopologicalDimension::Domain), domains - 1);
    ExpectTopologySound(plate.built.Manager());
  }
  {
    PlateWithInsert block(DrilledBlock());
    ASSERT_TRUE(block.ready);
    VyrQelListOfTopologicalObject excluded(1);
    block.oper.InitListOfContours(&excluded);
    int rims = 0;
    for (VyrQelTopAreaInternalContour* record = block.oper.GetFirstInternalContour(); record;
         record = record->GetNext())
    {
      if (!OnAFlatFace(record))
        continue;  // a contour of the wall itself
      ++rims;
      const VyrQelListOfTopologicalObject rim = record->GetListOfBoundaryEdges(0);
      ASSERT_GT(rim.Size(), 0);
      EXPECT_EQ(record->Lock(block.manager.get()), S_OK);
      EXPECT_EQ(record->IsFlagged(0x40), 0);
      EXPECT_TRUE(AllActive(rim, true));
      for (VyrQelTopologicalObject* edge : rim)
        EXPECT_NE(edge->GetStatus() & kLockedForGood, 0);
      EXPECT_EQ(record->SearchLogoLikePattern(0), 0);
      EXPECT_NE(record->IsFlagged(0x10), 0);  // inactive: its edges are taken
    }
    EXPECT_EQ(rims, 2);
    ExpectTopologySound(block.built.Manager());
  }
}

// A side of the insert cut after the record listed its edges: the contour now has five current
// edges against the four listed, so the record no longer matches it, says so, and the locks refuse
// to run on it.
TEST(InternalContourOperator, ARecordWhoseContourWasCutNoLongerMatchesIt)
{
  PlateWithInsert plate;
  ASSERT_TRUE(plate.ready);
  VyrQelListOfTopologicalObject excluded(1);
  plate.oper.InitListOfContours(&excluded);
  VyrQelTopAreaInternalContour* record = plate.oper.GetFirstInternalContour();
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->GetListOfBoundaryEdges(0).Size(), 4);
  ASSERT_TRUE(record->CheckListOfEdges());

  plate.built.base.topology.SetAlgorithms(&plate.built.algorithms);
  auto* side = static_cast<VyrQelTopEdge*>(record->GetListOfBoundaryEdges(0).GetAt(0));
  VyrQelTopVertex* vertex = nullptr;
  VyrQelTopEdge* halves[2] = {nullptr, nullptr};
  int kind = 0;
  ASSERT_EQ(plate.built.modifier->CutEdgeNew(side, 0.5 * side->GetLengthOnTess(), vertex, halves[0], halves[1],
                                             kind),
            S_OK);
  const std::string said = VyrTestPrinted([&] { EXPECT_FALSE(record->CheckListOfEdges()); });
  EXPECT_NE(said.find("Different number of edges : nbEdges computed=5, nbEdges read=4\n"), std::string::npos)
      << said;
  EXPECT_FALSE(plate.oper.Check());
  EXPECT_EQ(plate.oper.LockFacesInternalContours(), E_FAIL);
  EXPECT_EQ(record->GetListOfBoundaryEdges(1).Size(), 5);  // listed afresh, it matches again
  EXPECT_TRUE(record->CheckListOfEdges());
  ExpectTopologySound(plate.built.Manager());
}

// Two holes 8 across drilled 0.3 apart through the block: the strip of the top and of the bottom
// between them is a thin area that each rim sees, and the rims meet the walls square, so each of
// the four is sharp and its active edges are locked for good; an edge already locked for the run
// keeps that lock alone.
TEST(InternalContourOperator, ARimSeenByAThinAreaAndMeetingItsWallSquareIsLockedForGood)
{
  constexpr int kLockedForGood = 0x40, kLockedForRun = 0x80;
  VyrBodyBuilder::Hole left, right;
  left.x = 10.85;
  right.x = 19.15;
  left.y = right.y = 15.0;
  left.diameter = right.diameter = 8.0;
  PlateWithInsert block(VyrBodyBuilder::DrilledBlock(30.0, 30.0, 10.0, {left, right}));
  ASSERT_TRUE(block.ready);
  VyrQelListOfTopologicalObject excluded(1);
  ASSERT_GE(block.ThinAreas(excluded), 1);
  block.oper.InitListOfContours(&excluded);
  ASSERT_EQ(block.oper.GetNbInternalContours(), 4);
  VyrQelTopAreaInternalContour* first = block.oper.GetFirstInternalContour();
  VyrQelTopologicalObject* runLocked = first->GetListOfBoundaryEdges(1).GetAt(0);
  ASSERT_NE(runLocked, nullptr);
  runLocked->SetFlag(kLockedForRun);
  const std::string printed = VyrTestPrinted([&] { EXPECT_EQ(block.oper.LockFacesInternalContours(), S_OK); });
  EXPECT_NE(printed.find("---- AngleVif: 4 \n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("---- AnglePlat: 0 \n"), std::string::npos) << printed;
  int edges = 0;
  for (VyrQelTopAreaInternalContour* record = first; record; record = record->GetNext())
    for (VyrQelTopologicalObject* edge : record->GetListOfBoundaryEdges(0))
    {
      ++edges;
      EXPECT_EQ(edge->GetStatus() & (kLockedForGood | kLockedForRun),
                edge == runLocked ? kLockedForRun : kLockedForGood);
    }
  EXPECT_GE(edges, 4);
  ExpectTopologySound(block.built.Manager());
}
