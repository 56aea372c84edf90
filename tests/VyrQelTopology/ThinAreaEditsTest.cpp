// The edits of thin areas on flat strips keep every area sound and the manager's tables equal to a
// scan of its areas: crops, cuts, splits, point moves, gaps and prolongation to vertices, and a
// seeded table of random edits; and the status word that the walks along the strips keep.
#include "ThinAreaFixture.h"
#include "VyrQelTopPrint.h"
#include "VyrTestPrinted.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <utility>

namespace
{
constexpr double kReference = 2.5;
constexpr double kWidthLimit = 15.0;
constexpr double kTolerance = 1e-6;

const Point kOrigin{0.0, 0.0, 0.0};
Point Pt(double x, double y) { return {x, y, 0.0}; }

struct Strip : ThinSheet
{
  Strip() : ThinSheet(VyrTestBodies::Strip(100.0, 6.0), kReference, kWidthLimit)
  {
    bottom = UseBetween(kOrigin, Pt(100, 0));
    top = UseBetween(Pt(0, 6), Pt(100, 6));
    right = UseBetween(Pt(100, 0), Pt(100, 6));
    ready = ready && bottom && top && right;
  }
  VyrQelTopArea* Across(double from, double to)
  {
    return Area(bottom, Pt(from, 0), Pt(to, 0), top, Pt(from, 6), Pt(to, 6));
  }
  // The abscissa on the bottom edge of the point at x.
  double OnBottom(double x) { return ThinSheet::At(bottom, Pt(x, 0)).GetAbscissa(); }

  VyrQelTopEdgeUse* bottom = nullptr;
  VyrQelTopEdgeUse* top = nullptr;
  VyrQelTopEdgeUse* right = nullptr;
};

double X(VyrQelTopPositionOnArea* position) { return ThinSheet::Coordinates(position)[0]; }
int Kind(const VyrQelTopArea* area) { return area->GetStatus() & kVyrQelTopAreaKindMask; }

// The end of side 1 at x = to.
int EndAt(VyrQelTopArea* area, double x) { return std::fabs(X(area->GetPtOnArea(1, 1)) - x) < 1e-6 ? 1 : 2; }
}  // namespace

TEST(ThinAreaEdits, CropMovesOneEndOrBoth)
{
  Strip strip;
  ASSERT_TRUE(strip.ready);
  VyrQelTopArea* area = strip.Across(10, 90);
  ASSERT_NE(area, nullptr);
  VyrQelArrayOfPtr* modified = nullptr;
  const int far = EndAt(area, 90);

  // Outside the side nothing moves.
  EXPECT_EQ(area->Crop(strip.OnBottom(95), 1, far, modified, 1, 1, 0), E_INVALIDARG);
  EXPECT_NEAR(X(area->GetPtOnArea(1, far)), 90.0, 1e-9);
  // Nor for an end that is neither the start nor the end, and no list is handed back.
  for (const int end : {0, 3})
  {
    SCOPED_TRACE(end);
    EXPECT_EQ(area->Crop(strip.OnBottom(60), 1, end, modified, 1, 1, 1), E_FAIL);
    EXPECT_EQ(modified, nullptr);
    EXPECT_NEAR(X(area->GetPtOnArea(1, far)), 90.0, 1e-9);
    EXPECT_NEAR(X(area->GetPtOnArea(2, far)), 90.0, 1e-9);
    EXPECT_FALSE(area->GetPtOnArea(1, far)->IsFixed(0x3, false));
  }

  ASSERT_EQ(area->Crop(strip.OnBottom(60), 1, far, modified, 0, 1, 1), S_OK);
  EXPECT_NEAR(X(area->GetPtOnArea(1, far)), 60.0, 1e-9);
  EXPECT_NEAR(X(area->GetPtOnArea(2, far)), 90.0, 1e-9);
  EXPECT_TRUE(area->GetPtOnArea(1, far)->IsFixed(0x3, false));
  ASSERT_EQ(area->Crop(strip.OnBottom(50), 1, far, modified, 1, 1, 0), S_OK);
  EXPECT_NEAR(X(area->GetPtOnArea(1, far)), 50.0, 1e-9);
  // The facing end goes to the matching place of the other side: 50 of a side from 10 to 60 is
  // 4/5 of the way, at 74 of a side from 10 to 90.
  EXPECT_NEAR(X(area->GetPtOnArea(2, far)), 74.0, 1e-9);
  ExpectAreasSound(strip);

  // Cropped onto its other end, side 1 is a point; with side 2 too, the area is gone.
  ASSERT_EQ(area->Crop(strip.OnBottom(10), 1, far, modified, 0, 1, 0), S_OK);
  EXPECT_EQ(Kind(area), VyrQelTopAreaIsHalfPoint1);
  EXPECT_FALSE(area->IsDeleted());
  VyrQelTopPositionOnArea start2 = ThinSheet::At(strip.top, Pt(10, 6));
  ASSERT_EQ(area->Crop(start2.GetAbscissa(), 2, far, modified, 0, 1, 0), S_OK);
  EXPECT_TRUE(area->IsDeleted());
  delete modified;
  ExpectAreasSound(strip);
}

TEST(ThinAreaEdits, CutKeepsBothStretches)
{
  Strip strip;
  ASSERT_TRUE(strip.ready);
  VyrQelTopArea* area = strip.Across(10, 90);
  ASSERT_NE(area, nullptr);
  area->Set(VyrQelTopAreaIsWideAngle);
  VyrQelTopPositionOnArea a = ThinSheet::At(strip.bottom, Pt(50, 0));
  VyrQelTopPositionOnArea b = ThinSheet::At(strip.top, Pt(50, 6));
  VyrQelTopPositionOnArea c = ThinSheet::At(strip.bottom, Pt(30, 0));
  VyrQelTopPositionOnArea d = ThinSheet::At(strip.top, Pt(30, 6));
  VyrQelTopArea* beyond = area->Cut(&a, &b, &c, &d, 1);
  ASSERT_NE(beyond, nullptr);
  // The two stretches keep what lies outside the cut, whichever way the strip runs.
  const auto span = [](VyrQelTopArea* piece, int side) {
    const double x1 = X(piece->GetPtOnArea(side, 1));
    const double x2 = X(piece->GetPtOnArea(side, 2));
    return std::make_pair(std::min(x1, x2), std::max(x1, x2));
  };
  const bool forward = X(area->GetPtOnArea(1, 1)) < 20.0;
  VyrQelTopArea* low = forward ? area : beyond;
  VyrQelTopArea* high = forward ? beyond : area;
  for (int side = 1; side <= 2; ++side)
  {
    EXPECT_NEAR(span(low, side).first, 10.0, 1e-9);
    EXPECT_NEAR(span(low, side).second, 30.0, 1e-9);
    EXPECT_NEAR(span(high, side).first, 50.0, 1e-9);
    EXPECT_NEAR(span(high, side).second, 90.0, 1e-9);
  }
  EXPECT_TRUE(beyond->Is(VyrQelTopAreaIsWideAngle));
  ExpectAreasSound(strip);

  // A cut whose far stretch cannot be an area leaves the area whole.
  VyrQelTopArea* other = strip.Across(60, 95);
  ASSERT_NE(other, nullptr);
  VyrQelTopPositionOnArea onRight = ThinSheet::At(strip.right, Pt(100, 3));
  VyrQelTopPositionOnArea e = ThinSheet::At(strip.bottom, Pt(70, 0));
  VyrQelTopPositionOnArea f = ThinSheet::At(strip.top, Pt(70, 6));
  const double before = X(other->GetPtOnArea(1, 2));
  VyrQelTopPositionOnArea* end1 = other->GetPtOnArea(1, 2);
  VyrQelTopPositionOnArea saved(*end1);
  end1->Move(&onRight);  // an edit left its end on the next edge
  EXPECT_EQ(other->Cut(&e, &f, &e, &f, 1), nullptr);
  EXPECT_NEAR(X(other->GetPtOnArea(1, 2)), 100.0, 1e-9);
  end1->Move(&saved);
  EXPECT_NEAR(X(other->GetPtOnArea(1, 2)), before, 1e-9);
  ExpectAreasSound(strip);
}

TEST(ThinAreaEdits, SplitReplacesTheAreaByTwo)
{
  Strip strip;
  ASSERT_TRUE(strip.ready);
  VyrQelTopArea* area = strip.Area(strip.bottom, Pt(10, 0), Pt(90, 0), strip.top, Pt(10, 6), Pt(90, 6), 1);
  ASSERT_NE(area, nullptr);
  VyrQelTopArea* first = nullptr;
  VyrQelTopArea* second = nullptr;
  // At an end there is nothing to split.
  EXPECT_EQ(area->Split(strip.OnBottom(90), 1, nullptr, first, second, 0), S_OK);
  EXPECT_EQ(first, nullptr);
  EXPECT_FALSE(area->IsDeleted());
  EXPECT_EQ(area->Split(strip.OnBottom(95), 1, nullptr, first, second, 0), E_INVALIDARG);

  ASSERT_EQ(area->Split(strip.OnBottom(40), 1, nullptr, first, second, 1), S_OK);
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(area->IsDeleted());
  for (VyrQelTopArea* piece : {first, second})
  {
    EXPECT_TRUE(piece->Is(VyrQelTopAreaIsWideAngle));
    EXPECT_EQ(Kind(piece), VyrQelTopAreaIsOpen);
    int side = 1;
    const double length = piece->GetLength(side);
    EXPECT_TRUE(std::fabs(length - 30.0) < 1e-9 || std::fabs(length - 50.0) < 1e-9) << length;
    // Each side of a piece ends where the other side's does: across at x = 40.
    const int end = piece == first ? 2 : 1;
    EXPECT_NEAR(X(piece->GetPtOnArea(1, end)), 40.0, 1e-9);
    EXPECT_NEAR(X(piece->GetPtOnArea(2, end)), 40.0, 1e-9);
  }
  ExpectAreasSound(strip);
}

TEST(ThinAreaEdits, APointMovesNoFurtherThanTheOtherEnd)
{
  Strip strip;
  ASSERT_TRUE(strip.ready);
  VyrQelTopArea* area = strip.Across(10, 90);
  ASSERT_NE(area, nullptr);
  VyrQelTopPositionOnArea beyond =
      ThinSheet::At(strip.bottom, X(area->GetPtOnArea(1, 1)) < 50 ? Pt(95, 0) : Pt(5, 0));
  area->MovePoint(*area->GetPtOnArea(1, 1), &beyond);
  EXPECT_NEAR(ThinSheet::Distance(ThinSheet::Coordinates(area->GetPtOnArea(1, 1)),
                                  ThinSheet::Coordinates(area->GetPtOnArea(1, 2))),
              0.0, 1e-9);
  EXPECT_EQ(Kind(area), VyrQelTopAreaIsHalfPoint1);
  ExpectAreasSound(strip);
}

TEST(ThinAreaEdits, GapsLeadToTheVerticesAndTheNextArea)
{
  Strip strip;
  ASSERT_TRUE(strip.ready);
  VyrQelTopArea* area = strip.Across(10, 90);
  VyrQelTopArea* next = strip.Across(92, 98);
  ASSERT_TRUE(area && next);
  VyrQelTopPositionOnArea* nextAtStart = nullptr;
  VyrQelTopPositionOnArea* nextAtEnd = nullptr;
  VyrQelTopVertex* vertexAtStart = nullptr;
  VyrQelTopVertex* vertexAtEnd = nullptr;
  double gapAtStart = 0.0;
  double gapAtEnd = 0.0;
  ASSERT_EQ(
      area->GetGapsAfterArea(1, nextAtStart, nextAtEnd, vertexAtStart, vertexAtEnd, gapAtStart, gapAtEnd),
      S_OK);
  // Toward x = 0 lies the corner 10 away; toward x = 100 the next area, 2 away.
  const bool forward = X(area->GetPtOnArea(1, 1)) < 50.0;
  VyrQelTopVertex* corner = forward ? vertexAtStart : vertexAtEnd;
  VyrQelTopPositionOnArea* neighbour = forward ? nextAtEnd : nextAtStart;
  ASSERT_NE(corner, nullptr);
  EXPECT_TRUE(ThinSheet::Near(ThinSheet::Coordinates(corner), kOrigin));
  ASSERT_NE(neighbour, nullptr);
  EXPECT_NEAR(X(neighbour), 92.0, 1e-9);
  EXPECT_NEAR(std::fabs(forward ? gapAtStart : gapAtEnd), 10.0, 1e-9);
  EXPECT_NEAR(std::fabs(forward ? gapAtEnd : gapAtStart), 2.0, 1e-9);

  // A gap wider than allowed stays; within it, the ends close onto the corner and the next area.
  ASSERT_EQ(area->ProlongToVertices(5.0), S_OK);
  int side = 1;
  EXPECT_NEAR(area->GetLength(side), 82.0, 1e-9);
  ASSERT_EQ(area->ProlongToVertices(15.0), S_OK);
  for (int s = 1; s <= 2; ++s)
  {
    const double x1 = X(area->GetPtOnArea(s, 1));
    const double x2 = X(area->GetPtOnArea(s, 2));
    EXPECT_NEAR(std::min(x1, x2), 0.0, 1e-9);
    EXPECT_NEAR(std::max(x1, x2), 92.0, 1e-9);
  }
  EXPECT_EQ(Kind(area), VyrQelTopAreaIsOpen);
  // Now at the corner, that end answers the corner's vertex with no gap.
  ASSERT_EQ(
      area->GetGapsAfterArea(1, nextAtStart, nextAtEnd, vertexAtStart, vertexAtEnd, gapAtStart, gapAtEnd),
      S_OK);
  VyrQelTopVertex* reached = forward ? vertexAtStart : vertexAtEnd;
  ASSERT_NE(reached, nullptr);
  EXPECT_TRUE(ThinSheet::Near(ThinSheet::Coordinates(reached), kOrigin));
  EXPECT_EQ(forward ? gapAtStart : gapAtEnd, 0.0);
  ExpectAreasSound(strip);
}

// An area whose next area along the strip reaches back over it: moved onto that area's near end, its
// sides would turn back. That end stays, and the other one closes onto the corner.
TEST(ThinAreaEdits, AProlongationNeverTurnsASideBack)
{
  Strip strip;
  ASSERT_TRUE(strip.ready);
  VyrQelTopArea* area = strip.Across(40, 50);
  VyrQelTopArea* over = strip.Across(10, 90);
  ASSERT_TRUE(area && over);
  ASSERT_EQ(area->ProlongToVertices(100.0), S_OK);
  EXPECT_EQ(area->Check(0), S_OK);
  for (int side = 1; side <= 2; ++side)
  {
    const double x1 = X(area->GetPtOnArea(side, 1));
    const double x2 = X(area->GetPtOnArea(side, 2));
    EXPECT_NEAR(std::min(x1, x2), 0.0, 1e-9) << side;
    EXPECT_NEAR(std::max(x1, x2), 50.0, 1e-9) << side;
  }
}

namespace
{
// An end whose move would swing across the facing position stays, and that is told only while the
// topology prints. Runs in a process of its own, where no print switch exists before.
int TellsOfARefusedProlongationOnlyWhileTheTopologyPrints()
{
  if (VyrQelTopPrint::Get())
    return 2;
  Strip strip;
  if (!strip.ready)
    return 3;
  // Side 2 is the corner (100, 0) itself: seen from it, either end of side 1 would move along the
  // line through it, so the orientation product is zero.
  VyrQelTopArea* area = strip.Area(strip.bottom, Pt(10, 0), Pt(90, 0), strip.right, Pt(100, 0), Pt(100, 0));
  if (!area)
    return 4;
  const std::string refused = "ProlongToVertices mauvaise qualit\xe9 apr\xe8s d\xe9placement Area ";
  int failed = 0;
  const auto prolong = [&] {
    if (area->ProlongToVertices(100.0) != S_OK)
      failed |= 32;
  };
  if (VyrTestPrinted(prolong).find(refused) != std::string::npos)
    failed |= 4;
  static VyrQelTopPrint* print = new VyrQelTopPrint();
  if (VyrQelTopPrint::Get() != print || VyrTestPrinted(prolong).find(refused) == std::string::npos)
    failed |= 8;
  int side = 1;
  if (std::fabs(area->GetLength(side) - 80.0) > 1e-9)
    failed |= 16;
  return failed;
}
}  // namespace

TEST(ThinAreaEditsDeathTest, TellsOfARefusedProlongationOnlyWhileTheTopologyPrints)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(TellsOfARefusedProlongationOnlyWhileTheTopologyPrints()), ::testing::ExitedWithCode(0),
              "");
}

TEST(ThinAreaEdits, APointMovedOntoTheNextUseIsListedThere)
{
  Strip strip;
  ASSERT_TRUE(strip.ready);
  // Both sides reduced to the corner where the bottom use ends, side 1 at the end of its use.
  const bool endsAtFar =
      strip.bottom->IsPositive() == (ThinSheet::At(strip.bottom, Pt(100, 0)).GetAbscissa() > 1.0);
  const Point corner = endsAtFar ? Pt(100, 0) : kOrigin;
  VyrQelTopArea* area = strip.Area(strip.bottom, corner, corner, strip.bottom, corner, corner);
  ASSERT_NE(area, nullptr);
  ASSERT_EQ(Kind(area), VyrQelTopAreaIsPoint);
  ASSERT_EQ(area->Correct(), S_OK);
  VyrQelTopEdgeUse* next = strip.bottom->GetNextInContour();
  EXPECT_EQ(area->GetEdgeUse(1), next);
  const VyrQelArrayOfPtr* onRight = strip.areas.GetAreasOnEdge(next->GetEdge());
  ASSERT_NE(onRight, nullptr);
  EXPECT_TRUE(onRight->Contains(area));
  EXPECT_TRUE(TablesMatchScan(strip.areas, strip.Manager()));
}

// A seeded table of edits (crops, extensions, splits, cuts, point moves, prolongations and clean-up
// deletions) on the areas of a strip and of a trapezoid: after each, every live area passes its check
// and the tables equal the scan; Initialize then leaves nothing.
TEST(ThinAreaEdits, RandomEditsKeepEveryAreaSound)
{
  struct Sheet
  {
    const char* name;
    VyrBody_var body;
    Point bottomFrom, bottomTo, topFrom, topTo;
    double length;
  };
  Sheet sheets[] = {
      {"strip", VyrTestBodies::Strip(100.0, 6.0), kOrigin, Pt(100, 0), Pt(0, 6), Pt(100, 6), 100.0},
      {"trapezoid", VyrTestBodies::Trapezoid(60.0, 3.0, 9.0), kOrigin, Pt(60, 0), Pt(0, 3), Pt(60, 9), 60.0},
  };
  std::mt19937 random(27);
  const auto uniform = [&random](double low, double high) {
    return low + (high - low) * (static_cast<double>(random() - random.min()) /
                                 static_cast<double>(random.max() - random.min()));
  };
  for (Sheet& sheet : sheets)
  {
    SCOPED_TRACE(sheet.name);
    ThinSheet thin(sheet.body, kReference, kWidthLimit);
    ASSERT_TRUE(thin.ready);
    VyrQelTopEdgeUse* bottom = thin.UseBetween(sheet.bottomFrom, sheet.bottomTo);
    VyrQelTopEdgeUse* top = thin.UseBetween(sheet.topFrom, sheet.topTo);
    ASSERT_TRUE(bottom && top);
    const auto onTop = [&](double t) {
      Point p;
      for (int k = 0; k < 3; ++k)
        p[static_cast<std::size_t>(k)] = sheet.topFrom[k] + t * (sheet.topTo[k] - sheet.topFrom[k]);
      return p;
    };
    // Three areas side by side, at fifths of the length.
    for (int k = 0; k < 3; ++k)
    {
      const double from = (0.05 + 0.3 * k) * sheet.length;
      const double to = (0.3 + 0.3 * k) * sheet.length;
      ASSERT_NE(thin.Area(bottom, Pt(from, 0), Pt(to, 0), top, onTop(from / sheet.length),
                          onTop(to / sheet.length)),
                nullptr);
    }
    int changed = 0;  // edits that did something
    for (int edit = 0; edit < 100; ++edit)
    {
      SCOPED_TRACE(edit);
      const std::vector<VyrQelTopArea*> live = LiveAreasOf(thin.areas);
      if (live.empty())
        break;
      VyrQelTopArea* area = live[static_cast<std::size_t>(random() % live.size())];
      const int side = 1 + static_cast<int>(random() % 2);
      const int end = 1 + static_cast<int>(random() % 2);
      VyrQelTopPositionOnArea* start = area->GetPtOnArea(side, 1);
      VyrQelTopPositionOnArea* finish = area->GetPtOnArea(side, 2);
      const double abscissa = uniform(start->GetAbscissa(), finish->GetAbscissa());
      VyrQelArrayOfPtr* modified = nullptr;
      switch (random() % 7)
      {
      case 0:
        EXPECT_TRUE(SUCCEEDED(area->Crop(abscissa, side, end, modified, random() % 2, 1, random() % 2)));
        ++changed;
        break;
      case 1:
        area->Extend(abscissa, side, end, modified, random() % 2, 0);  // may find no contiguous area
        break;
      case 2:
      {
        VyrQelTopArea* first = nullptr;
        VyrQelTopArea* second = nullptr;
        EXPECT_TRUE(SUCCEEDED(area->Split(abscissa, side, nullptr, first, second, random() % 2)));
        changed += first ? 1 : 0;
        break;
      }
      case 3:
      {
        const double other = uniform(start->GetAbscissa(), finish->GetAbscissa());
        VyrQelTopPositionOnArea a(start->GetEdgeUse(), abscissa, nullptr, 0);
        VyrQelTopPositionOnArea c(start->GetEdgeUse(), other, nullptr, 0);
        std::unique_ptr<VyrQelTopPositionOnArea> b(area->ComputeEquivalentPoint(a, nullptr, 0.0));
        std::unique_ptr<VyrQelTopPositionOnArea> d(area->ComputeEquivalentPoint(c, nullptr, 0.0));
        if (b && d && area->Cut(&a, b.get(), &c, d.get(), side))
          ++changed;
        break;
      }
      case 4:
      {
        VyrQelTopPositionOnArea target(start->GetEdgeUse(), uniform(0.0, start->GetEdge()->GetLengthOnTess()),
                                       nullptr, 0);
        area->MovePoint(*area->GetPtOnArea(side, end), &target);
        break;
      }
      case 5:
        // Prolonged toward the corners across gaps up to a quarter of the length, or along its
        // contour as the detection prolongs an area.
        if (random() % 2)
          EXPECT_TRUE(SUCCEEDED(area->ProlongToVertices(uniform(0.0, 0.25 * sheet.length))));
        else if (VyrQelTopEdgeUse* use = area->GetEdgeUse(side))
          thin.areas.ProlongAreas(use->GetContour(), area, 1);
        ++changed;
        break;
      default:
        // The manager's clean-up deletes what an edit left deleted.
        for (VyrQelTopArea* gone : AreasOf(thin.areas))
          if (gone->IsDeleted())
          {
            thin.areas.DeleteArea(gone);
            break;
          }
      }
      delete modified;
      ASSERT_TRUE(AreasAreSound(thin.areas));
      ASSERT_TRUE(TablesMatchScan(thin.areas, thin.Manager()));
    }
    EXPECT_GT(changed, 30);
    ExpectTopologySound(thin.Manager());
    ASSERT_EQ(thin.areas.Initialize(nullptr), S_OK);
    EXPECT_EQ(thin.areas.GetFirstArea(), nullptr);
    EXPECT_EQ(thin.areas.GetNumberArea(), 0);
    VyrQelTopArea* fresh =
        thin.Area(bottom, Pt(10, 0), Pt(20, 0), top, onTop(10 / sheet.length), onTop(20 / sheet.length));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetTag(), 1);
  }
}

TEST(ThinAreaEvolution, TheWalkStatusKeepsOnePhaseAndOneBitOfEachPair)
{
  Strip strip;
  ASSERT_TRUE(strip.ready);
  // Setting a phase clears the other phases (progressing also clears create, and create clears
  // progressing); of each exclusive pair the first named wins; clearing touches only what is named.
  struct Set
  {
    int bits, before;
    short clear;
    int after;
  };
  const Set sets[] = {
      {0, 0x1ffff, 0, 0},
      {0x2, 0x1 | 0x40, 0, 0x2 | 0x40},
      {0x1 | 0x2, 0x10, 0, 0x1},
      {0x8, 0x20 | 0x4 | 0x100, 0, 0x8 | 0x100},
      {0x20, 0x8 | 0x1, 0, 0x20 | 0x1},
      {0x80, 0x40, 0, 0x80},
      {0x40 | 0x80, 0x80, 0, 0x40},
      {0x200, 0x100 | 0x2, 0, 0x200 | 0x2},
      {0x400 | 0x10000, 0x1, 0, 0x10401},
      {0x2 | 0x40 | 0x400, 0x2 | 0x4 | 0x40 | 0x80 | 0x400, 1, 0x4 | 0x80},
      {0x8 | 0x20 | 0x1000, 0x8 | 0x20 | 0x1000 | 0x1, 1, 0x1},
  };
  for (const Set& c : sets)
  {
    int status = c.before;
    strip.areas.SetEvolutionStatus(c.bits, status, c.clear);
    EXPECT_EQ(status, c.after) << std::hex << c.bits << " on " << c.before;
  }

  // One step of a walk: whether it advanced, what the limit and the check reported, and the status
  // after it. 0x400 (just turned progressing) and 0x800 (back-step) never outlive an update.
  struct Step
  {
    short advanced;
    int limit, check, before, after;
  };
  const Step steps[] = {
      {0, 0, 0, 0x8 | 0x40, 0x2 | 0x40},                 // stuck: searching
      {0, 0, 0, 0x8 | 0x1000, 0},                         // stuck in prolongation mode: stop
      {0, 0, 0x40, 0x8, 0},                               // stuck and the check says stop
      {1, 0, 0x4, 0x10 | 0x400, 0x2},                     // advanced onto a limit: searching
      {1, 0, 0x4 | 0x100, 0x10, 0},                       // ... that ends the walk
      {1, 0, 0x40 | 0x200, 0x8, 0},                       // the check stops an advanced walk
      {1, 0, 0x40 | 0x200 | 0x2000, 0x1, 0x2},            // unless it also allows it on
      {1, 0x2, 0, 0x20 | 0x1, 0x4},                       // created: restart
      {1, 0, 0, 0x20 | 0x1 | 0x800, 0x4},                 // created after a back-step: restart
      {1, 0x2 | 0x10, 0, 0x20 | 0x4, 0x4},                // created, already restarting
      {1, 0, 0, 0x20 | 0x1, 0x2},                         // created otherwise: searching
      {1, 0, 0, 0x1 | 0x800, 0x10},                       // advanced outside an area
      {1, 0, 0, 0x8 | 0x400, 0x400 | 0x8},                // progressing again
      {1, 0, 0x800, 0x8 | 0x1000 | 0x2000 | 0x4000, 0},   // both sides blocked
      {1, 0, 0x800, 0x8 | 0x1000 | 0x2000 | 0x10000, 0x8 | 0x400 | 0x1000 | 0x2000 | 0x8000 | 0x10000},
      {1, 0, 0x800, 0x8 | 0x1000 | 0x4000, 0},            // blocked by itself, not by a neighbour
      {1, 0, 0, 0x8 | 0x1000, 0},                         // prolongation mode needs the check's leave
      {1, 0, 0x800, 0x8 | 0x1000, 0x8 | 0x400 | 0x1000},
  };
  for (const Step& c : steps)
  {
    int status = c.before;
    strip.areas.UpdateEvolutionStatus(c.advanced, c.limit, c.check, status, 1);
    EXPECT_EQ(status, c.after) << std::hex << c.advanced << " " << c.limit << " " << c.check << " " << c.before;
  }
}

// Reversed, an area runs the other way: side 1 is the old side 2 from its end, side 2 the old side 1
// from its end; its kind and its wide-angle bit stay, and reversed again it is as it was.
TEST(ThinAreaEdits, AReversedAreaRunsItsSidesTheOtherWay)
{
  Strip strip;
  ASSERT_TRUE(strip.ready);
  VyrQelTopArea* area = strip.Across(10, 90);
  ASSERT_NE(area, nullptr);
  const auto place = [](VyrQelTopPositionOnArea* position) {
    return std::pair{position->GetEdgeUse(), position->GetAbscissa()};
  };
  const auto before = std::array{place(area->GetPtOnArea(1, 1)), place(area->GetPtOnArea(1, 2)),
                                 place(area->GetPtOnArea(2, 1)), place(area->GetPtOnArea(2, 2))};
  const int kind = Kind(area);
  const int wide = area->GetStatus() & VyrQelTopAreaIsWideAngle;
  area->Reverse();
  EXPECT_EQ(place(area->GetPtOnArea(1, 1)), before[3]);
  EXPECT_EQ(place(area->GetPtOnArea(1, 2)), before[2]);
  EXPECT_EQ(place(area->GetPtOnArea(2, 1)), before[1]);
  EXPECT_EQ(place(area->GetPtOnArea(2, 2)), before[0]);
  EXPECT_EQ(Kind(area), kind);
  EXPECT_EQ(area->GetStatus() & VyrQelTopAreaIsWideAngle, wide);
  ExpectAreasSound(strip);
  area->Reverse();
  EXPECT_EQ(place(area->GetPtOnArea(1, 1)), before[0]);
  EXPECT_EQ(place(area->GetPtOnArea(1, 2)), before[1]);
  EXPECT_EQ(place(area->GetPtOnArea(2, 1)), before[2]);
  EXPECT_EQ(place(area->GetPtOnArea(2, 2)), before[3]);
  EXPECT_EQ(Kind(area), kind);
  ExpectAreasSound(strip);
}

// Three pointed arms around a junction: a stem down to (0, -80) between two arms out to (-50, 0) and
// (50, 0). The stem's area A touches the left arm's B1 and the right arm's B2 at its end; the arms
// come to a point at their tips and the stem's area stops short of its tip, so A is to absorb both,
// its end moving onto the two tips. The move compares abscissas: with A's end halfway up the stem,
// the left tip's abscissa on its own edge lies past A's side and A takes the arms' place; with A's
// end at 0.9 of the stem that abscissa falls inside A's side, the move is refused, and the arms
// keep their areas.
TEST(ThinAreaEdits, OfThreePointedAreasTheAbsorberTakesThePlaceOfTheOthersOnlyWhenItsEndMoves)
{
  const Point S = Pt(0, -80), C1 = Pt(-2, -2), L = Pt(-50, 0), T = Pt(0, 2), R = Pt(50, 0), C2 = Pt(2, -2);
  const auto along = [](const Point& a, const Point& b, double t) {
    return Pt(a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]));
  };
  // The position at the vertex of the use's edge that lies at the point, at the edge's exact end.
  const auto tip = [](VyrQelTopEdgeUse* use, const Point& point) {
    VyrQelTopEdge* edge = use->GetEdge();
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    const bool atStart = ThinSheet::Near(ThinSheet::Coordinates(start), point);
    return VyrQelTopPositionOnArea(use, atStart ? 0.0 : edge->GetLengthOnTess(), atStart ? start : end, 0);
  };
  struct Case
  {
    double stemEnd;  // where A's end lies along the stem, from its tip
    bool absorbed;
  };
  for (const Case c : {Case{0.5, true}, Case{0.9, false}})
  {
    ThinSheet sheet(VyrBodyBuilder::PolygonSheets({{S, C1, L, T, R, C2}}), 60.0, 10.0);
    ASSERT_TRUE(sheet.ready);
    VyrQelTopEdgeUse* stemLeft = sheet.UseBetween(S, C1);
    VyrQelTopEdgeUse* stemRight = sheet.UseBetween(C2, S);
    VyrQelTopEdgeUse* leftBottom = sheet.UseBetween(C1, L);
    VyrQelTopEdgeUse* leftTop = sheet.UseBetween(L, T);
    VyrQelTopEdgeUse* rightTop = sheet.UseBetween(T, R);
    VyrQelTopEdgeUse* rightBottom = sheet.UseBetween(R, C2);
    ASSERT_TRUE(stemLeft && stemRight && leftBottom && leftTop && rightTop && rightBottom);
    VyrQelTopArea* A = sheet.Area(stemLeft, along(S, C1, 0.1), along(S, C1, c.stemEnd), stemRight,
                                  along(S, C2, 0.1), along(S, C2, c.stemEnd), 1);
    VyrQelTopPositionOnArea arm[8] = {ThinSheet::At(leftBottom, along(C1, L, 0.02)),  tip(leftBottom, L),
                                      ThinSheet::At(leftTop, along(T, L, 0.1)),       tip(leftTop, L),
                                      ThinSheet::At(rightTop, along(T, R, 0.1)),      tip(rightTop, R),
                                      ThinSheet::At(rightBottom, along(C2, R, 0.02)), tip(rightBottom, R)};
    VyrQelTopArea* B1 = sheet.areas.CreateArea(&arm[0], &arm[1], &arm[2], &arm[3], 1);
    VyrQelTopArea* B2 = sheet.areas.CreateArea(&arm[4], &arm[5], &arm[6], &arm[7], 1);
    ASSERT_TRUE(A && B1 && B2);
    // Each side runs along its contour: A ends at the junction, the arms start there.
    ASSERT_TRUE(ThinSheet::Near(ThinSheet::Coordinates(B1->GetPtOnArea(1, 2)), L));
    ASSERT_TRUE(ThinSheet::Near(ThinSheet::Coordinates(B2->GetPtOnArea(2, 2)), R));
    const Point endBefore[2] = {ThinSheet::Coordinates(A->GetPtOnArea(1, 2)),
                                ThinSheet::Coordinates(A->GetPtOnArea(2, 2))};

    sheet.areas.ProlongThreeFacingBigAngleAreas(A, B1, B2, 1, B1->GetPtOnArea(1, 1), B2->GetPtOnArea(2, 1));

    EXPECT_FALSE(A->IsDeleted()) << c.stemEnd;
    EXPECT_EQ(B1->IsDeleted() != 0, c.absorbed) << c.stemEnd;
    EXPECT_EQ(B2->IsDeleted() != 0, c.absorbed) << c.stemEnd;
    const Point endAfter[2] = {ThinSheet::Coordinates(A->GetPtOnArea(1, 2)),
                               ThinSheet::Coordinates(A->GetPtOnArea(2, 2))};
    EXPECT_TRUE(ThinSheet::Near(endAfter[0], c.absorbed ? L : endBefore[0])) << c.stemEnd;
    EXPECT_TRUE(ThinSheet::Near(endAfter[1], c.absorbed ? R : endBefore[1])) << c.stemEnd;
  }
}
