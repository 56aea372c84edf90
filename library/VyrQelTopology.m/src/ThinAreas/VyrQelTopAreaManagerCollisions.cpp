// Resolution of the collisions between a strip being walked and the strips already registered on the
// same edge uses, of the collisions between ordinary and wide-angle strips of the simplification, the
// last check that no two strips still claim one stretch, and the removal of one of two overlapping
// strips. Which collision it is comes from AreInCollision; here it is applied.
#include "VyrQelTopAreaManager.h"

#include "VyrQelTopArea.h"
#include "VyrQelTopAreaWalk.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <memory>
#include <numbers>

using namespace VyrQelTopAreaWalk;

namespace
{
constexpr double kEquivalentAngle = std::numbers::pi / 16.0;  // angle tolerance of the equivalent points

// Restarts of one scan allowed for each area met on the use: every restart follows an edit, and more
// than this many mean that two edits undo each other.
constexpr int kRestartsPerArea = 10;

// Forgets every later entry of an area that is gone or that needs no further look in this scan.
void ClearEntries(VyrQelTopArea** areas, int count, int from, const VyrQelTopArea* area)
{
  // Entries are set to null rather than taken out, so the indices shared with the array of sides
  // stay valid. Only the address is compared, so the area itself may already be gone.
  for (int k = from; k < count; ++k)
    if (areas[k] == area)
      areas[k] = nullptr;
}
}  // namespace

// Applies one collision case to the new strip, given by its four ends, or to the old area. p lies
// on side newSide of the new strip and on side oldSide of the old area; q lies on the opposite
// side of each. The switch compares the whole value, so a combination of bits changes nothing. old
// is the caller's own pointer, because case 0x20 deletes the area through it.
void VyrQelTopAreaManager::SimplificationCases(VyrQelTopArea*& old, VyrQelTopPositionOnArea& pt1Deb,
                                               VyrQelTopPositionOnArea& pt1Fin, VyrQelTopPositionOnArea& pt2Deb,
                                               VyrQelTopPositionOnArea& pt2Fin, VyrQelTopPositionOnArea& p,
                                               VyrQelTopPositionOnArea& q, int oldSide, int newSide,
                                               int collisionCase)
{
  VyrQelTopPositionOnArea& onNewSide1 = newSide == 1 ? p : q;
  VyrQelTopPositionOnArea& onNewSide2 = newSide == 1 ? q : p;
  VyrQelTopPositionOnArea* onOldSide1 = oldSide == 1 ? &p : &q;
  VyrQelTopPositionOnArea* onOldSide2 = oldSide == 1 ? &q : &p;
  switch (collisionCase)
  {
  case 0x1:
    Modify(pt1Deb, pt1Fin, pt2Deb, pt2Fin, -1, -1, onNewSide1, onNewSide2);
    break;
  case 0x2:
    Modify(pt1Deb, pt1Fin, pt2Deb, pt2Fin, -1, +1, onNewSide1, onNewSide2);
    break;
  case 0x4:
    if (old)
      old->Modify(-1, -1, onOldSide1, onOldSide2);
    break;
  case 0x8:
    if (old)
      old->Modify(-1, +1, onOldSide1, onOldSide2);
    break;
  case 0x10:
    if (old)
    {
      // The far end of the new side bounds the stretch of the old area that is cut out.
      VyrQelTopPositionOnArea& far =
          newSide == 1 ? (&p == &pt1Deb ? pt1Fin : pt1Deb) : (&p == &pt2Deb ? pt2Fin : pt2Deb);
      // far was picked by comparing addresses, so p has to be the caller's own end object and not
      // a copy: when p is pt1Deb, far is pt1Fin. The facing point is allocated by the call and
      // released after the cut.
      std::unique_ptr<VyrQelTopPositionOnArea> facing(old->ComputeEquivalentPoint(far, nullptr, kEquivalentAngle));
      old->Cut(&p, &q, &far, facing.get(), oldSide);
    }
    break;
  case 0x20:
    if (old)
      DeleteArea(old);
    break;
  default:
    break;
  }
  // Whatever the case did, each side of the new strip has to start and end on one edge use. A
  // breach is only logged; the positions stay as they are.
  if (!pt1Deb.IsOnSameEdgeUse(&pt1Fin, nullptr) || !pt2Deb.IsOnSameEdgeUse(&pt2Fin, nullptr))
    VyrQelTraceServices::QelLogError(__FILE__, __LINE__,
                                     "VyrQelTopAreaManager::SimplificationCases ( !Pt1DebNew.IsOnSameEdgeUse( "
                                     "&Pt1FinNew ) ou !Pt2DebNew.IsOnSameEdgeUse( &Pt2FinNew ) ) ",
                                     E_FAIL);
}

// Moves both starts or both ends together, so that the two sides keep facing each other. A
// negative option crops, and both points must then lie within their sides; otherwise they must lie
// at or beyond an end. A debFin of 0 means the ends in a crop, and moves nothing without one.
void VyrQelTopAreaManager::Modify(VyrQelTopPositionOnArea& pt1Deb, VyrQelTopPositionOnArea& pt1Fin,
                                  VyrQelTopPositionOnArea& pt2Deb, VyrQelTopPositionOnArea& pt2Fin, int option,
                                  int debFin, VyrQelTopPositionOnArea& p1, VyrQelTopPositionOnArea& p2)
{
  const double tol = Tolerance(*this);
  const double x1 = p1.GetAbscissa();
  const double x2 = p2.GetAbscissa();
  // The abscissas are put in the order of the edge, whichever way the use runs. Side 2 is walked
  // against side 1, so d2 is its higher value. On positive uses, side 1 from 2 to 8 and side 2
  // from 9 to 4 give d1=2, f1=8, d2=9 and f2=4. A missing use counts as not positive.
  const bool forward1 = pt1Deb.GetEdgeUse() && pt1Deb.GetEdgeUse()->IsPositive();
  const bool forward2 = pt2Deb.GetEdgeUse() && pt2Deb.GetEdgeUse()->IsPositive();
  const double d1 = forward1 ? pt1Deb.GetAbscissa() : pt1Fin.GetAbscissa();
  const double f1 = forward1 ? pt1Fin.GetAbscissa() : pt1Deb.GetAbscissa();
  const double d2 = forward2 ? pt2Deb.GetAbscissa() : pt2Fin.GetAbscissa();
  const double f2 = forward2 ? pt2Fin.GetAbscissa() : pt2Deb.GetAbscissa();

  bool moveStarts = false;
  bool moveEnds = false;
  if (option < 0)
  {
    // With those values, x1=5 and x2=6 pass, and debFin -1 leaves the strip from 5 to 8 and from 6
    // to 4. With x1=10 neither side moves, even if x2 fits.
    if (d1 - tol <= x1 && x1 <= f1 + tol && f2 - tol <= x2 && x2 <= d2 + tol)
      (debFin >= 0 ? moveEnds : moveStarts) = true;
  }
  else if (debFin < 0)
    moveStarts = (x1 <= d1 + tol || x1 >= f1 - tol) && (x2 >= d2 - tol || x2 <= f2 + tol);
  else if (debFin > 0)
    moveEnds = (x1 >= f1 - tol || x1 <= d1 + tol) && (x2 <= f2 + tol || x2 >= d2 - tol);

  if (moveStarts)
  {
    pt1Deb.Move(&p1);
    pt2Deb.Move(&p2);
  }
  else if (moveEnds)
  {
    pt1Fin.Move(&p1);
    pt2Fin.Move(&p2);
  }
  else if (VyrQelTopPrint::Get())
  {
    VyrTrace* print = VyrQelTraceServices::_Print;
    print->TraPrint("VyrQelTopAreaManager::Modify: Aucun traitement effectue !\n");
    print->TraPrint("  Etat: Option=%i, DebFin=%i\n", option, debFin);
    print->TraPrint("        deb1=%f, fin1=%f, deb2=%f, fin2=%f\n", d1, f1, d2, f2);
    print->TraPrint("        absc1=%f absc2=%f\n", x1, x2);
  }
}

// Walks the areas on the use of each start of the new strip and settles each collision at once. An
// edit that moves the strip or splits an area makes the list and the earlier answers stale, so the
// scan begins again. The status gets 0x1 when AreInCollision answers 0x40, and 0x4 when a crop
// leaves a side without length; both end the scan.
void VyrQelTopAreaManager::TreatInitializationCollisions(VyrQelTopPositionOnArea& pt1Deb,
                                                         VyrQelTopPositionOnArea& pt1Fin,
                                                         VyrQelTopPositionOnArea& pt2Deb,
                                                         VyrQelTopPositionOnArea& pt2Fin, int& evolutionStatus,
                                                         int check)
{
  if (!GetTopManagerAlgorithms() || !GetFirstArea() || GetNumberArea() == 0)
    return;
  const int wideAngleWanted = check & 0x1000 ? 1 : 0;
  VyrQelTopPositionOnArea* starts[2] = {&pt1Deb, &pt2Deb};

  // Every restart follows a crop or a cut of the new area, so the rounds are bounded by the areas
  // that can be met; the cap only guards against two edits that undo each other.
  const int restartCap = kRestartsPerArea * (GetNumberArea() + 1);
  for (int round = 0;; ++round)
  {
    // Four areas give a cap of 50: rounds 0 to 50 may run, and the next one logs and leaves. The
    // cap is computed once, before the scan adds or removes areas.
    if (round > restartCap)
    {
      VyrQelTraceServices::QelLogError(__FILE__, __LINE__,
                                       "VyrQelTopAreaManager::TreatInitializationCollisions: too many restarts",
                                       S_FALSE);
      return;
    }
    bool restart = false;
    for (int k = 1; k <= 2 && !restart && !(evolutionStatus & (0x1 | 0x4)); ++k)
    {
      VyrQelTopPositionOnArea& start = *starts[k - 1];
      if (!start.GetEdgeUse())
        continue;
      AreaPairs pairs(*this, start.GetEdgeUse(), 1, 0.5);
      for (int idx = 0; idx < pairs.count && !restart; ++idx)
      {
        VyrQelTopArea* area = pairs.areas[idx];
        if (!IsLive(area) || (area->Is(VyrQelTopAreaIsWideAngle) ? 1 : 0) != wideAngleWanted)
          continue;
        VyrQelTopArea* const original = area;
        if (area->HasSidesCrossingEdge() || area->IsCrossingTopology() || !area->IsValidAtVertex())
        {
          DeleteArea(area);
          ClearEntries(pairs.areas, pairs.count, idx + 1, original);
          continue;
        }
        VyrQelTopPositionOnArea* p = nullptr;
        VyrQelTopPositionOnArea* q = nullptr;
        const int value = AreInCollision(area, pairs.sides[idx], pt1Deb, pt1Fin, pt2Deb, pt2Fin, k, p, q, 2);
        // q belongs to this scope, which also covers the early return below. p is only borrowed
        // and must not be deleted.
        const std::unique_ptr<VyrQelTopPositionOnArea> owned(q);
        if (value & 0x40)
        {
          evolutionStatus = (evolutionStatus & ~(0x2 | 0x4 | 0x8 | 0x10 | 0x20)) | 0x1;
          return;
        }
        if (!value)
          continue;
        // This distance and the head of the list are read before the case is applied: a crop can
        // move start onto p, which would make the distance zero, and a cut can change the head.
        const double moved = p ? start.GetDistance(p) : 0.0;
        VyrQelTopArea* const newest = GetFirstArea();
        if (p && q)
          SimplificationCases(area, pt1Deb, pt1Fin, pt2Deb, pt2Fin, *p, *q, pairs.sides[idx], k, value);
        else if (value == 0x20)
          DeleteArea(area);
        if (value & 0x1)
        {
          // Side 2 runs against side 1, so its ends are passed in reverse to get a positive length
          // while something is left. Zero or less means that the crop used up the side.
          const double left = k == 1 ? pt1Deb.GetDistance(&pt1Fin) : pt2Fin.GetDistance(&pt2Deb);
          if (left <= 0.0)
          {
            evolutionStatus = (evolutionStatus & ~(0x1 | 0x2 | 0x8 | 0x10 | 0x20)) | 0x4;
          }
          if (moved != 0.0)
            restart = true;
        }
        if (value & 0x10)
        {
          // The area the cut made, when it made one, is the newest of the list.
          // A refused cut changed nothing, so the scan goes on.
          VyrQelTopArea* made = GetFirstArea() != newest ? GetFirstArea() : nullptr;
          if (made && made->Is(VyrQelTopAreaIsPoint))
            DeleteArea(made);
          else if (made)
            restart = true;
        }
        // A crop or a cut can shrink the old area to a point, which is then removed. original
        // keeps the address, since area may be null when the entries are cleared.
        if ((value & (0x4 | 0x8 | 0x10)) && area && area->Is(VyrQelTopAreaIsPoint))
          DeleteArea(area);
        if (!area)
          ClearEntries(pairs.areas, pairs.count, idx + 1, original);
      }
    }
    if (!restart)
      return;
  }
}

// Treats the same two starts as the initialization, but in a single pass with mask 4. Nothing
// restarts here: a crop of the old area ends its part in the scan, and a crop of the new strip's
// end is reported to the caller through the status.
void VyrQelTopAreaManager::TreatProgressionCollisions(VyrQelTopPositionOnArea& pt1Deb, VyrQelTopPositionOnArea& pt1Fin,
                                                      VyrQelTopPositionOnArea& pt2Deb, VyrQelTopPositionOnArea& pt2Fin,
                                                      int& evolutionStatus, int check)
{
  if (!GetTopManagerAlgorithms() || GetNumberArea() == 0)
    return;
  const int wideAngleWanted = check & 0x1000 ? 1 : 0;
  VyrQelTopPositionOnArea* starts[2] = {&pt1Deb, &pt2Deb};
  for (int k = 1; k <= 2; ++k)
  {
    VyrQelTopPositionOnArea& start = *starts[k - 1];
    if (!start.GetEdgeUse())
      continue;
    AreaPairs pairs(*this, start.GetEdgeUse(), 1, 0.5);
    for (int idx = 0; idx < pairs.count; ++idx)
    {
      VyrQelTopArea* area = pairs.areas[idx];
      if (!IsLive(area) || (area->Is(VyrQelTopAreaIsWideAngle) ? 1 : 0) != wideAngleWanted)
        continue;
      VyrQelTopArea* const original = area;
      VyrQelTopPositionOnArea* p = nullptr;
      VyrQelTopPositionOnArea* q = nullptr;
      int value = AreInCollision(area, pairs.sides[idx], pt1Deb, pt1Fin, pt2Deb, pt2Fin, k, p, q, 4);
      const std::unique_ptr<VyrQelTopPositionOnArea> owned(q);
      if (!value)
        continue;
      if (p && q)
        SimplificationCases(area, pt1Deb, pt1Fin, pt2Deb, pt2Fin, *p, *q, pairs.sides[idx], k, value);
      else if (value == 0x20)
        DeleteArea(area);
      if (value & (0x4 | 0x8))
      {
        if (area && (area->Is(VyrQelTopAreaIsPoint) || (!IsCollapseMode() && area->Is(VyrQelTopAreaIsWideAngle))))
          DeleteArea(area);
        // Adding 0x20 makes the code below forget the later entries of the cropped area, whether
        // or not the area itself was deleted.
        value |= 0x20;
      }
      if (!(value & 0x20) && (value & 0x2))
      {
        // A status of 0x1 becomes 0x24 here, for a strip that was cropped but keeps some length.
        // If the side has none left, 0x20 gives way to 0x800 and the status ends as 0x804.
        evolutionStatus = (evolutionStatus & ~(0x1 | 0x2 | 0x8 | 0x10)) | 0x20 | 0x4;
        const double left = k == 1 ? pt1Deb.GetDistance(&pt1Fin) : pt2Fin.GetDistance(&pt2Deb);
        if (left <= 0.0)
        {
          evolutionStatus &= ~0x20;
          evolutionStatus |= 0x800;
        }
      }
      if (value & 0x20)
        ClearEntries(pairs.areas, pairs.count, idx + 1, original);
    }
  }
}

// Settles a collision between two registered areas, the first in the part of the new strip and the
// second in that of the old area. The first one's own positions are handed over, so the crop cases
// edit it in place. Either area can be deleted through its reference.
void VyrQelTopAreaManager::ManageSimplificationAreasCollision(VyrQelTopArea*& first, int firstSide,
                                                              VyrQelTopArea*& second, int secondSide)
{
  if (!first || !second)
    return;
  VyrQelTopPositionOnArea* s1 = first->GetPtOnArea(1, 1);
  VyrQelTopPositionOnArea* e1 = first->GetPtOnArea(1, 2);
  VyrQelTopPositionOnArea* s2 = first->GetPtOnArea(2, 1);
  VyrQelTopPositionOnArea* e2 = first->GetPtOnArea(2, 2);
  if (!s1 || !e1 || !s2 || !e2)
    return;
  VyrQelTopPositionOnArea* p = nullptr;
  VyrQelTopPositionOnArea* q = nullptr;
  int value = AreInCollision(second, secondSide, *s1, *e1, *s2, *e2, firstSide, p, q, 7);
  std::unique_ptr<VyrQelTopPositionOnArea> owned(q);
  if (value)
  {
    VyrQelTopPositionOnArea* firstOpposite = first->GetPtOnArea(3 - firstSide, 1);
    VyrQelTopPositionOnArea* secondOpposite = second->GetPtOnArea(3 - secondSide, 1);
    const VyrQelTopDomainContour* contourF =
        firstOpposite && firstOpposite->GetEdgeUse() ? firstOpposite->GetEdgeUse()->GetContour() : nullptr;
    const VyrQelTopDomainContour* contourS =
        secondOpposite && secondOpposite->GetEdgeUse() ? secondOpposite->GetEdgeUse()->GetContour() : nullptr;
    // Contours are compared by tag. A missing contour on either area counts as different and leads
    // to the plane test.
    const bool sameContour = contourF && contourS && contourF->GetTag() == contourS->GetTag();
    if (!sameContour)
    {
      // The first area's opposite side must lie across the second one, between its two end planes.
      double atStart[4] = {0.0, 0.0, 0.0, 0.0};
      double atEnd[4] = {0.0, 0.0, 0.0, 0.0};
      second->ComputePerpendicularPlane(1, secondSide, atStart, nullptr, nullptr);
      second->ComputePerpendicularPlane(2, secondSide, atEnd, nullptr, nullptr);
      VyrQelTopPositionOnArea* from = first->GetPtOnArea(3 - firstSide, 1);
      VyrQelTopPositionOnArea* to = first->GetPtOnArea(3 - firstSide, 2);
      bool across = false;
      if (from && to)
      {
        const double fromStart = from->CompareToPlane(atStart);
        const double fromEnd = from->CompareToPlane(atEnd);
        const double toStart = to->CompareToPlane(atStart);
        const double toEnd = to->CompareToPlane(atEnd);
        // All three products must be strictly positive. Values 2 and 3 at one end with 1 and 4 at
        // the other give 6, 4 and 2, so the side lies across. Values 2 and -1 at one end fail, and
        // so does a position exactly on a plane.
        across = fromStart * fromEnd > 0.0 && toStart * toEnd > 0.0 && fromStart * toStart > 0.0;
      }
      if (!across)
      {
        // The first answer is dropped together with its point, and the question is put again with
        // mask 6 in place of 7. If the new answer is zero, no case is applied.
        owned.reset();
        p = nullptr;
        q = nullptr;
        value = AreInCollision(second, secondSide, *s1, *e1, *s2, *e2, firstSide, p, q, 6);
        owned.reset(q);
      }
    }
    if (value & 0x40)
      DeleteArea(first);
    else if (p && q)
      SimplificationCases(second, *s1, *e1, *s2, *e2, *p, *q, secondSide, firstSide, value);
    else if (value == 0x20)
      DeleteArea(second);
  }
  owned.reset();
  if (second && second->Is(VyrQelTopAreaIsPoint))
    DeleteArea(second);
  if (first && first->Is(VyrQelTopAreaIsPoint))
    DeleteArea(first);
}

// Tells from the signs of the distances between matching ends whether two stretches have passed
// each other, and if so moves b2 onto a2 and returns 1. With a negative dir, 3 from a2 to b2 and
// -2 from a1 to b1 is a crossing. A dir of 0 is handled like a positive one. Matching ends on
// different edge uses give 0.
short VyrQelTopAreaManager::UpdateCollision(VyrQelTopPositionOnArea& a1, VyrQelTopPositionOnArea& a2,
                                            VyrQelTopPositionOnArea& b1, VyrQelTopPositionOnArea& b2, int dir)
{
  if (!a2.IsOnSameEdgeUse(&b2, nullptr) || !a1.IsOnSameEdgeUse(&b1, nullptr))
    return 0;
  const double far = a2.GetDistance(&b2);
  const double near = a1.GetDistance(&b1);
  const bool crossing = dir < 0 ? far >= 0.0 && near <= 0.0 : far <= 0.0 && near >= 0.0;
  if (!crossing)
    return 0;
  b2.Move(&a2);
  return 1;
}

// Looks at each edge use of the domain. Where a collision remains, the area in hand is kept and
// the other one is traced and marked as deleted. Nothing is cropped here, so the points p and q go
// unused.
void VyrQelTopAreaManager::VerifyPresenceCollision(VyrQelTopDomain* domain, int)
{
  if (!domain)
    return;
  VyrQelArrayOfPtr uses;
  domain->GetListOfEdgeUse(uses, 1);
  for (VyrQelTopEdgeUse* use : VyrTyped<VyrQelTopEdgeUse>(uses))
  {
    if (!use)
      continue;
    AreaPairs pairs(*this, use, 1, 0.5);
    for (int i = 0; i < pairs.count; ++i)
    {
      VyrQelTopArea* area = pairs.areas[i];
      if (!IsLive(area))
        continue;
      VyrQelTopPositionOnArea* s1 = area->GetPtOnArea(1, 1);
      VyrQelTopPositionOnArea* e1 = area->GetPtOnArea(1, 2);
      VyrQelTopPositionOnArea* s2 = area->GetPtOnArea(2, 1);
      VyrQelTopPositionOnArea* e2 = area->GetPtOnArea(2, 2);
      if (!s1 || !e1 || !s2 || !e2)
        continue;
      for (int j = 0; j < pairs.count && IsLive(area); ++j)
      {
        VyrQelTopArea* other = pairs.areas[j];
        if (!IsLive(other))
          continue;
        VyrQelTopPositionOnArea* p = nullptr;
        VyrQelTopPositionOnArea* q = nullptr;
        const int value = AreInCollision(other, pairs.sides[j], *s1, *e1, *s2, *e2, pairs.sides[i], p, q, 14);
        delete q;
        if (!value)
          continue;
        const VyrQelTopDomain* areaDomain = area->GetDomain();
        VyrQelTraceServices::_Print->TraPrint(
            "VerifyPresenceCollision : erreur sur les zones minces %d et %d (domaine=%d) \n", area->GetTag(),
            other->GetTag(), areaDomain ? static_cast<int>(areaDomain->GetTag()) : 0);
        other->SetDeleted();
      }
    }
  }
}

// A wide-angle area yields to an ordinary one. Between two of a kind the one that is wider at its
// middle goes, and on equal widths the second: 2.0 against 1.5 removes the first. The area is only
// marked, and removed points to it; with a null input removed stays null.
void VyrQelTopAreaManager::RemoveOverlappingAreas(VyrQelTopArea*& first, VyrQelTopArea*& second,
                                                  VyrQelTopArea*& removed)
{
  removed = nullptr;
  if (!first || !second)
    return;
  const bool firstWide = first->Is(VyrQelTopAreaIsWideAngle) != 0;
  const bool secondWide = second->Is(VyrQelTopAreaIsWideAngle) != 0;
  if (firstWide != secondWide)
  {
    removed = firstWide ? first : second;
    removed->SetDeleted();
    return;
  }
  // The width at the middle of side 1.
  auto middleWidth = [](VyrQelTopArea* area) {
    double width = 0.0;
    VyrQelTopPositionOnArea* start = area->GetPtOnArea(1, 1);
    VyrQelTopPositionOnArea* end = area->GetPtOnArea(1, 2);
    if (!start || !end)
      return width;
    VyrQelTopPositionOnArea middle(start->GetEdgeUse(), 0.5 * (start->GetAbscissa() + end->GetAbscissa()), nullptr, 0);
    // Only the width is wanted, so the returned point is released at once. Ends at 2 and 8 are
    // measured at 5. An area that lacks a position reports a width of 0.
    delete area->ComputeEquivalentPoint(middle, &width, kEquivalentAngle);
    return width;
  };
  const double firstWidth = middleWidth(first);
  const double secondWidth = middleWidth(second);
  removed = firstWidth > secondWidth ? first : second;
  removed->SetDeleted();
}
