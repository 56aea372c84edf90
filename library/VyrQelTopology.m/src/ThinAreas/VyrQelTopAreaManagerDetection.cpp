// Detection of the thin areas of a domain: the walk of a couple of facing positions along every pair
// of edge uses that may face each other, the spikes where a contour folds back at a vertex, and the
// lens of a domain bounded by two edges.
//
// The walk may not converge on bad geometry; it stops after a fixed number of steps and keeps the
// areas it made.
#include "VyrQelTopAreaManager.h"

#include "VyrMathBox.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopAreaWalk.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrScopeExit.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

using namespace VyrQelTopAreaWalk;

namespace
{
constexpr int kWalkCap = 10000;  // iterations of one walk, and steps of one spike walk
constexpr double kLensWidthRatio = 0.2;  // of the size: the widest lens and the spike size
constexpr double kLensAngle = 25.841932763167136;  // degrees: the sharpest tip of a lens
constexpr double kSpikeAngle = 0.025 * std::numbers::pi;  // 4.5 degrees: a fold sharper than this is a spike
constexpr double kBoxRatio = 1.2;  // of the width: boxes farther apart than this never face each other
constexpr double kStepShare = 1.0 / 15.0;  // of a contour's length: the longest step on it
constexpr double kFineRatio = 0.001;  // of the scale factor: the shortest chord of a step
constexpr double kAngleMoved = 1e-6;  // an end pushed less than this stayed at its candidate
constexpr int kLockedForGood = 0x40;
const double kCos45 = std::cos(std::numbers::pi / 4.0);

using Position = std::unique_ptr<VyrQelTopPositionOnArea>;

// A placeholder at abscissa 0 with no vertex attached; the walk moves it to a real place before
// using it.
Position At(VyrQelTopEdgeUse* use)
{
  return std::make_unique<VyrQelTopPositionOnArea>(use, 0.0, nullptr, 0);
}

// The abscissa of the use's start or end vertex on its edge.
double UseEndAbscissa(const VyrQelTopEdgeUse* use, bool end)
{
  // A reversed use meets the far end of its edge first. On an edge of length 8, a positive use
  // starts at 0 and ends at 8, and a reversed one starts at 8 and ends at 0.
  const bool atEdgeEnd = end == (use->IsPositive() != 0);
  return atEdgeEnd ? use->GetEdge()->GetLengthOnTess() : 0.0;
}
}  // namespace

// Runs the pair walk first, then the lens, then the spikes. The order matters: the lens deletes
// the areas that the walk has just made on the domain, and the spike search looks at the live
// areas left on each edge use before it adds or replaces one.
void VyrQelTopAreaManager::BuildThinArea(VyrQelTopDomain* domain, double size)
{
  if (!domain)
    return;
  // A limit within the position tolerance finds nothing and would walk by nothing.
  if (!(GetWidthLimit() > Tolerance(*this)))
    return;
  VyrQelArrayOfPtr uses;
  domain->GetListOfEdgeUse(uses, 1);
  const int n = uses.Size();
  std::vector<VyrMathBox> boxes(static_cast<std::size_t>(n));
  std::vector<char> hasBox(static_cast<std::size_t>(n), 0);
  for (int i = 0; i < n; ++i)
  {
    // The list counts from 1 while the boxes and flags count from 0, hence the shift by one. A use
    // without an edge or without a box keeps hasBox at 0 and takes part in no pair.
    auto* use = static_cast<VyrQelTopEdgeUse*>(uses[i + 1]);
    if (use && use->GetEdge() && SUCCEEDED(use->GetEdge()->Get3DBoundingBox(boxes[std::size_t(i)], 0.0)))
      hasBox[std::size_t(i)] = 1;
  }
  // Contour lengths, computed once per contour met.
  std::vector<std::pair<VyrQelTopDomainContour*, double>> lengths;
  // A linear search is enough because the list holds one entry per distinct contour. A null
  // contour is kept too, with length 0.
  auto contourLength = [&lengths](VyrQelTopDomainContour* contour) {
    for (const auto& [known, length] : lengths)
      if (known == contour)
        return length;
    const double length = contour ? contour->GetLengthOnTess() : 0.0;
    lengths.emplace_back(contour, length);
    return length;
  };
  for (int i = 0; i < n; ++i)
  {
    auto* first = static_cast<VyrQelTopEdgeUse*>(uses[i + 1]);
    if (!first || !hasBox[std::size_t(i)])
      continue;
    // Starting at j = i pairs each use with itself as well, since one curved edge may fold back
    // and face itself. That pair skips the box comparison, which would say nothing about it.
    for (int j = i; j < n; ++j)
    {
      auto* second = static_cast<VyrQelTopEdgeUse*>(uses[j + 1]);
      if (!second || !hasBox[std::size_t(j)])
        continue;
      if (i != j && !AreComparable(first, &boxes[std::size_t(i)], second, &boxes[std::size_t(j)]))
        continue;
      DefineThinArea(first, second, 1, contourLength(first->GetContour()), contourLength(second->GetContour()), 1);
    }
  }
  _TotalTreatedEdgeUses += n;

  VyrQelTopVertex* tip1 = nullptr;
  VyrQelTopVertex* tip2 = nullptr;
  if (domain->IsLens(kLensWidthRatio * size, kLensAngle, tip1, tip2))
  {
    VyrQelTopArea* lens = nullptr;
    DefineThinAreaInLens(domain, lens);
  }
  for (int i = 0; i < domain->GetNumberOfParents(); ++i)
  {
    VyrQelTopDomainContour* contour = domain->GetDomainContour(i);
    if (contour && contour->IsActive())
      DefineThinAreaInCrack(contour, kLensWidthRatio * size);
  }
}

// Walks one couple of positions along both uses, side 1 in the direction dir and side 2 against
// it, because facing edges are run in opposite senses. Each turn takes a step, tests it, opens,
// extends or closes the current area, and lets UpdateEvolutionStatus prepare the status of the
// next turn. The walk ends when the status is 0 or at the cap.
void VyrQelTopAreaManager::DefineThinArea(VyrQelTopEdgeUse* eu1, VyrQelTopEdgeUse* eu2, int dir, double length1,
                                          double length2, unsigned char geometryFlag)
{
  const double positionTolerance = Tolerance(*this);
  // The caller's width test is repeated here because this method can be entered directly.
  if (!GetTopManagerAlgorithms() || !eu1 || !eu2 || !(GetWidthLimit() > positionTolerance))
    return;
  // The normals the walk measures serve it until it ends.
  const bool outerWalk = _InWalk;
  // The previous value is restored on exit, so a walk started inside another leaves the normals
  // alone and only the outermost one clears them.
  _InWalk = true;
  const VyrScopeExit forget([this, outerWalk] {
    _InWalk = outerWalk;
    if (!outerWalk)
      _WalkNormals.clear();
  });
  // On each side, cur and next bound the step, cand is the facing point found inside it, start and
  // end bound the area being built, and save holds an end to go back to.
  Position cur1 = At(eu1), next1 = At(eu1), cand1 = At(eu1), start1 = At(eu1), end1 = At(eu1), save1 = At(eu1);
  Position cur2 = At(eu2), next2 = At(eu2), cand2 = At(eu2), start2 = At(eu2), end2 = At(eu2), save2 = At(eu2);
  // The ends of the last area the walk made, to see it come back to that area.
  Position made1 = At(eu1), madeEnd1 = At(eu1), made2 = At(eu2), madeEnd2 = At(eu2);
  bool madeOne = false;
  bool repeated = false;
  // The status drives the walk. 0x1, 0x2 and 0x4 are three ways to begin a search, 0x10 moves side
  // 2 on to find a new couple, 0x8 means an area is open and 0x20 that it must be closed. 0x40 and
  // 0x100 resume sides 1 and 2 from the area's ends, and 0x800 keeps next1 in place after a
  // creation.
  int status = 0x1;
  // In check, 0x800 marks a step accepted as thin, 0x1000 an angle of 45 degrees or more between
  // the sides, and 0x2000 a change of that angle class. The other bits come from
  // GetGeometryProperty.
  int check = 0;
  int limitResult = 0;
  for (int iteration = 0; status != 0 && iteration < kWalkCap; ++iteration)
  {
    const int previousCheck = check;
    short advanced = 1;
    // After a change of angle class the step is not advanced: the same cur and next are tested
    // again, this time to begin an area of the new class.
    if (!(check & 0x2000))
      advanced = ComputeNextPosition(*cur1, *next1, *cur2, *next2, status, check, dir, length1, length2, end1.get(),
                                     end2.get());
    bool thin = false;
    double tolerance = positionTolerance;
    if (!advanced)
      check &= ~0x800;
    else
    {
      // A step of no length keeps the position tolerance, so that no test runs with a null one.
      tolerance = std::fmax(0.01 * std::fmin(cur1->GetDistance(next1.get()), -cur2->GetDistance(next2.get())),
                            positionTolerance);
      check = CheckGeometry(*cur1, *cand1, *next1, *cur2, *cand2, *next2, dir, status, limitResult, check, tolerance,
                            geometryFlag);
      thin = (check & 0x800) != 0;
    }

    bool create = false;
    if (thin)
    {
      // The ends are saved before ComputeLimit overwrites them, so that a change of angle class
      // can put the area's end back to where the previous step left it.
      save1->Move(end1.get());
      save2->Move(end2.get());
      limitResult = ComputeLimit(*cur1, *cand1, *next1, *cur2, *cand2, *next2, *start1, *end1, *start2, *end2, status,
                                 check, dir, tolerance);

      if (IsCollapseMode() && !((limitResult & 0x2) && (limitResult & 0x10)))
      {
        VyrQelTopPositionOnArea* from1 = start1.get();
        VyrQelTopPositionOnArea* from2 = start2.get();
        if (status & 0x400)
        {
          // The angle is measured on the newest piece of the area. When the end stayed at its
          // candidate, the piece from candidate to end has no length and gives no direction, so
          // the piece from cur is used instead.
          const bool pushed = std::fabs(end1->GetAbscissa() - cand1->GetAbscissa()) > kAngleMoved;
          from1 = pushed ? cand1.get() : cur1.get();
          from2 = pushed ? cand2.get() : cur2.get();
        }
        double cosine = -1.0;
        if (CheckValidAngle(*from1, *end1, *from2, *end2, -1.0, cosine))
        {
          // At 60 degrees the cosine is 0.5, below 0.707, and the bit is set; at 30 degrees it is
          // 0.866 and the bit is cleared.
          if (kCos45 >= cosine)
            check |= 0x1000;
          else
            check &= ~0x1000;
        }
        // Only an area carried over from an earlier step (0x400) can change class; a new one
        // simply takes the class it is born with.
        if ((check & 0x1000) != (previousCheck & 0x1000) && (status & 0x400))
          check |= 0x2000;
      }

      if (check & 0x2000)
      {
        if (status & 0x400)
        {
          // The angle class changed: the area ends one step before, and that step is walked again.
          end1->Move(save1.get());
          end2->Move(save2.get());
          status = (status & ~0x8) | 0x20 | 0x800;
        }
      }
      else
      {
        // These are the ends before the collision treatment, which receives them and may change
        // them. If the status comes out with 0x800 and no area is created, they are put back
        // below.
        save1->Move(end1.get());
        save2->Move(end2.get());
        if (!(status & 0x400))
          TreatInitializationCollisions(*start1, *end1, *start2, *end2, status, check);
        if (!(status & (0x1 | 0x4)))
          TreatProgressionCollisions(*start1, *end1, *start2, *end2, status, check);
        // An area that is not finished goes on from its own ends: 0x40 and 0x100 make
        // ComputeNextPosition start the next step at end1 and end2 rather than at next1 and next2.
        if (status & 0x20)
          create = true;
        else
          status = (status & ~(0x80 | 0x200)) | 0x40 | 0x100;
      }
    }
    else if (status & 0x8)
      status = (status & ~0x8) | 0x20;

    // Covers an area closed because this step is not thin, as well as one cut by a change of angle
    // class. In both cases the ends are still those of the last good step.
    if (status & 0x20)
      create = true;
    if (create)
    {
      // A walk that comes round to the area it made last would make it again on every round until
      // the cap: the copies are not made, and the walk goes on as before.
      const bool again = madeOne && start1->IsSame(made1.get(), positionTolerance) &&
                         end1->IsSame(madeEnd1.get(), positionTolerance) &&
                         start2->IsSame(made2.get(), positionTolerance) && end2->IsSame(madeEnd2.get(), positionTolerance);
      if (!again)
      {
        // An area closed by a failed step or by a class change belongs to the steps before it, so
        // it takes the earlier class. Otherwise the class just measured applies.
        const int wideAngle = (check & 0x800) && !(check & 0x2000) ? check & 0x1000 : previousCheck & 0x1000;
        if (CreateArea(start1.get(), end1.get(), start2.get(), end2.get(), wideAngle ? 1 : 0))
        {
          made1->Move(start1.get());
          madeEnd1->Move(end1.get());
          made2->Move(start2.get());
          madeEnd2->Move(end2.get());
          madeOne = true;
        }
      }
      else if (!repeated)
      {
        repeated = true;
        VYR_QEL_LOG_ERROR("VyrQelTopAreaManager::DefineThinArea: the walk comes back to the area it made last", S_FALSE);
      }
      // A search that begins with 0x2 starts from next1, so moving it to the end of the area
      // prevents the same stretch from being searched again. With 0x800 the step has to be
      // replayed and next1 must stay.
      if (!(status & 0x800))
        next1->Move(end1.get());
      status &= ~(0x40 | 0x100);
    }
    else if (status & 0x800)
    {
      end1->Move(save1.get());
      end2->Move(save2.get());
    }
    UpdateEvolutionStatus(advanced, limitResult, check, status, dir);
  }
}

// Finds where the area starts and ends inside the step. The start is sought only when no area is
// open, by pushing the candidate against dir; the end is sought by pushing the candidate along
// dir. Returns the result of the forward search and leaves in the status whether the area stays
// open (0x8) or closes (0x20).
int VyrQelTopAreaManager::ComputeLimit(VyrQelTopPositionOnArea& a1, VyrQelTopPositionOnArea& b1,
                                       VyrQelTopPositionOnArea& c1, VyrQelTopPositionOnArea& a2,
                                       VyrQelTopPositionOnArea& b2, VyrQelTopPositionOnArea& c2,
                                       VyrQelTopPositionOnArea& start1, VyrQelTopPositionOnArea& end1,
                                       VyrQelTopPositionOnArea& start2, VyrQelTopPositionOnArea& end2, int& status,
                                       int check, int dir, double tol)
{
  status &= ~0x20;
  const bool started = !(status & 0x8);
  if (started)
  {
    start1.Move(&b1);
    start2.Move(&b2);
    FindLimitPosition(a1, start1, c1, a2, start2, c2, -dir, tol);
    status = (status & ~(0x1 | 0x2 | 0x4 | 0x10 | 0x20)) | 0x8;
  }
  end1.Move(&b1);
  end2.Move(&b2);
  const int limit = FindLimitPosition(a1, end1, c1, a2, end2, c2, dir, tol);
  // The area goes on only if the forward search reports 4 or 16 and no matching bit of check stops
  // it. With limit 4 and check 0 it continues; with limit 4 and check 64 it closes, and check bit
  // 4 closes it whatever the limit.
  const bool ends = !(limit & (4 | 16)) || ((check & 64) && (limit & 4)) || ((check & 0x200) && (limit & 16)) ||
                    (check & 4);
  if (ends)
    status = (status & ~0x8) | 0x20;
  // An area that ends in the step where it began, with no length on either side, is dropped.
  if (started && ends && std::fabs(start1.GetDistance(&end1)) <= tol && std::fabs(start2.GetDistance(&end2)) <= tol)
    status = (status & ~(0x1 | 0x2 | 0x4 | 0x8 | 0x20)) | 0x10;
  return limit;
}

// Sets the next step from the status bits. Returns 1 when both sides have a step to test and 0
// when no couple was found or the step cannot be made. Each exit that goes through finish also
// refreshes the geometry bits of check.
short VyrQelTopAreaManager::ComputeNextPosition(VyrQelTopPositionOnArea& cur1, VyrQelTopPositionOnArea& next1,
                                                VyrQelTopPositionOnArea& cur2, VyrQelTopPositionOnArea& next2,
                                                int status, int& check, int dir, double length1, double length2,
                                                VyrQelTopPositionOnArea* limit1, VyrQelTopPositionOnArea* limit2)
{
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  VyrQelTopManager* topology = algorithms ? algorithms->GetTopManager() : nullptr;
  const VyrQelTopGlobalSpecifications* specs = topology ? topology->GetMeshSpecs() : nullptr;
  if (!specs)
    return 0;
  const auto finish = [&](short result) {
    // The three high bits belong to the walk and survive; the rest is recomputed, since it
    // describes the positions just moved.
    const int kept = check & (0x800 | 0x1000 | 0x2000);
    check = kept | (GetGeometryProperty(cur1, next1, cur2, next2, dir, 0.0) & ~(0x800 | 0x1000 | 0x2000));
    return result;
  };
  if (!cur1.IsOnSameEdgeUse(&next1, limit1) || !cur2.IsOnSameEdgeUse(&next2, limit2))
    return finish(0);

  const double tol = Tolerance(*this);
  const double topologySize = specs->GetMaxSize();
  double base = 0.5 * topologySize;
  if (topology->GetSupportDimension() == 3)
    base = std::fmax(topologySize / 10.0, 1.5 * specs->GetSimplificationSize());
  base *= GetStepFactor();
  // The step is capped by the contour so that small contours are not jumped over. With a base of 5
  // and a contour of length 30, the step is 30 / 15 = 2.
  const double step1 = std::fmin(base, length1 * kStepShare);
  const double step2 = std::fmin(base, length2 * kStepShare);
  const double fine = kFineRatio * GetScaleFactor();
  const double width = GetWidthLimit();

  // No facing couple within reach of this step: side 2 goes to its far end, side 1 on.
  auto noCouple = [&](double distance) {
    next2.Move(dir, tol);
    // Side 1 skips a further step only when the distance is beyond width + 2 * step1, or under the
    // width. With width 1 and step 2, a distance of 4 leaves next1 where it is, while 8 moves it
    // on by 2.
    if (std::fabs(distance - width - step1) > step1)
      next1.Move(dir * step1, tol, nullptr, nullptr);
    return finish(0);
  };

  if (status & (0x1 | 0x2 | 0x4))
  {
    if (status & 0x1)
      cur1.Move(-dir, tol);
    else if (status & 0x2)
      cur1.Move(&next1);
    if (status & (0x1 | 0x2))
      cur2.Move(dir, tol);
    if (status & 0x4)
    {
      if (limit1 && limit2)
      {
        // One hundredth of the shorter step decides whether the old limit lies clearly past cur.
        // If not, restarting there would repeat the same step, so cur goes halfway from the limit
        // to next. With cur1 at 0, next1 at 1, the limit at 0.005 and m = 0.01, cur1 ends at
        // 0.5025.
        const double m = 0.01 * std::fmin(cur1.GetDistance(&next1), -cur2.GetDistance(&next2));
        const bool farBefore1 = cur1.GetDistance(limit1) > m;
        const bool farBefore2 = cur2.GetDistance(limit2) < -m;
        cur1.Move(limit1);
        if (!farBefore1)
        {
          const double half = 0.5 * cur1.GetDistance(&next1);
          if (half > 0.0)
            cur1.Move(half, tol, nullptr, nullptr);
        }
        cur2.Move(limit2);
        if (!farBefore2)
        {
          const double half = 0.5 * cur2.GetDistance(&next2);
          if (half < 0.0)
            cur2.Move(half, tol, nullptr, nullptr);
        }
      }
      else
      {
        cur1.Move(&next1);
        cur2.Move(&next2);
      }
    }
    cur1.ComputeNextPoint(&next1, dir * step1, 2.0, fine, tol);
    double distance = 0.0;
    short found = 0;
    if (Distance(cur1, cur2) > width)
    {
      found = ComputeFirstCouple(cur1, cur2, -dir, distance);
      if (Distance(cur1, cur2) > width && !found)
        return noCouple(distance);
    }
    // next2 is computed only now because the search for a first couple may have moved cur2.
    cur2.ComputeNextPoint(&next2, -dir * step2, 2.0, fine, tol);
    return finish(1);
  }
  if (status & 0x10)
  {
    cur2.Move(&next2);
    double distance = 0.0;
    if (!ComputeFirstCouple(cur1, cur2, -dir, distance))
      return noCouple(distance);
    cur2.ComputeNextPoint(&next2, -dir * step2, 2.0, fine, tol);
    return finish(1);
  }
  // An area is open. Status bits 0x2000 and 0x4000 hold side 1 or side 2 still, so that one side
  // can advance alone.
  if (status & 0x8)
  {
    if (!(status & 0x2000))
    {
      if (limit1 && (status & 0x40))
        cur1.Move(limit1);
      else if (limit1 && (status & 0x80))
      {
        // Here the limit closes the step instead of opening it: next is put on the limit and cur
        // is computed backwards from it. When 0x40 is also set, it wins and the step starts at the
        // limit. Side 2 follows the same rule with 0x200 and 0x100.
        next1.Move(limit1);
        next1.ComputeNextPoint(&cur1, -dir * step1, 2.0, fine, tol);
      }
      else
        cur1.Move(&next1);
      if (!(limit1 && (status & 0x80) && !(status & 0x40)))
        cur1.ComputeNextPoint(&next1, dir * step1, 2.0, fine, tol);
    }
    if (!(status & 0x4000))
    {
      if (limit2 && (status & 0x100))
        cur2.Move(limit2);
      else if (limit2 && (status & 0x200))
      {
        next2.Move(limit2);
        next2.ComputeNextPoint(&cur2, dir * step2, 2.0, fine, tol);
      }
      else
        cur2.Move(&next2);
      if (!(limit2 && (status & 0x200) && !(status & 0x100)))
        cur2.ComputeNextPoint(&next2, -dir * step2, 2.0, fine, tol);
    }
    return finish(1);
  }
  return finish(0);
}

// Tests the step in order: angle, distance, degeneration, then direction if asked. The step is
// thin only if 0x800 is in the result. On the way b1 and b2 are moved to the best facing points,
// which ComputeLimit then uses as candidates.
int VyrQelTopAreaManager::CheckGeometry(VyrQelTopPositionOnArea& a1, VyrQelTopPositionOnArea& b1,
                                        VyrQelTopPositionOnArea& c1, VyrQelTopPositionOnArea& a2,
                                        VyrQelTopPositionOnArea& b2, VyrQelTopPositionOnArea& c2, int dir, int status,
                                        int& limitResult, int check, double tol, unsigned char geometryFlag)
{
  if (!GetTopManagerAlgorithms() || !a1.IsOnSameEdgeUse(&b1, &c1) || !a2.IsOnSameEdgeUse(&b2, &c2))
    return 0;
  int result = check & ~(0x800 | 0x1000 | 0x2000);
  const bool inArea = (status & 0x8) != 0;
  const bool directionWanted = geometryFlag && (!inArea || (status & 0x1000));

  // Opening an area takes more than keeping it: the cosine limit is 0.707 (45 degrees) to open and
  // 0.471 (about 62 degrees) once open, so an area is not cut at each small bend. Collapse mode
  // accepts up to 90 degrees and sorts the angles by class instead.
  const double angleLimit = IsCollapseMode() ? 0.0 : (inArea ? kCos45 * 2.0 / 3.0 : kCos45);
  double cosine = -1.0;
  const unsigned char angleOk = CheckValidAngle(a1, c1, a2, c2, angleLimit, cosine);
  if (IsCollapseMode() && kCos45 >= cosine)
    result |= 0x1000;
  if (!angleOk)
    return result;

  double squared = 0.0;
  const short close = CheckDistance(a1, c1, a2, c2, b1, b2, squared);
  // Degeneration matters only when opening an area. It is tested on the incoming candidates and
  // again after FindOptimalPosition, since that call may have moved them.
  short degenerate = inArea ? 0 : CheckDegeneration(a1, b1, c1, a2, b2, c2, tol);
  if (close && !degenerate)
  {
    limitResult = FindOptimalPosition(a1, b1, c1, a2, b2, c2, dir, tol, 0.5, std::numbers::pi / 16.0);
    if (!inArea)
      degenerate = CheckDegeneration(a1, b1, c1, a2, b2, c2, tol);
  }
  if (!close || degenerate)
    return result;
  if (!directionWanted)
    return result | 0x800;

  const short direction = CheckDirection(b1, b2, nullptr, nullptr, kCos45 - 1e-5, -kCos45);
  if (direction != 0 && direction != 2 && direction != 4)
    return result | 0x800;
  if (direction != 2 && direction != 4)
    return result;

  // Coincident or without a path: look again a little inside the step.
  const bool referenceRule =
      inArea && ((a1.IsOnSameEdgeUse(&c1, nullptr) && a1.GetAbscissa() == c1.GetAbscissa()) ||
                 a2.GetAbscissa() != c2.GetAbscissa());
  const double reference = GetReferenceSize();
  // The shift always points into the step: towards c1 if b1 lies at the start, otherwise back
  // towards a1. Outside the reference rule, side 2 moves no farther than side 1. With a1 to b1 = 1
  // and c2 to b2 = 3, shift1 is -0.2 and shift2 is max(-0.2, -0.6) = -0.2.
  const bool b1AtStart = b1.IsExtremity(&a1, &c1, tol) == 1;
  const double shift1 = b1AtStart ? (referenceRule ? 0.1 * reference : 0.2 * b1.GetDistance(&c1))
                                  : (referenceRule ? -0.1 * reference : -0.2 * a1.GetDistance(&b1));
  const bool b2AtStart = b2.IsExtremity(&a2, &c2, tol) == 1;
  const double shift2 = b2AtStart ? (referenceRule ? 0.1 * reference : std::fmin(std::fabs(shift1), 0.2 * b2.GetDistance(&a2)))
                                  : (referenceRule ? -0.1 * reference
                                                   : std::fmax(-std::fabs(shift1), -0.2 * c2.GetDistance(&b2)));
  // Copies are shifted, so the candidates keep their best positions whatever this second look
  // gives. It accepts only the code 1, where the first look accepted anything but 0, 2 and 4.
  VyrQelTopPositionOnArea shifted1(b1);
  VyrQelTopPositionOnArea shifted2(b2);
  shifted1.Move(shift1, tol, nullptr, nullptr);
  shifted2.Move(shift2, tol, nullptr, nullptr);
  if (CheckDirection(shifted1, shifted2, nullptr, nullptr, kCos45 - 1e-5, -kCos45) == 1)
    return result | 0x800;
  return result;
}

// For each vertex where the contour turns back on itself, walks away from the vertex along both
// edges while they stay within the width, and makes one area from the vertex to the last couple
// reached.
HRESULT VyrQelTopAreaManager::DefineThinAreaInCrack(VyrQelTopDomainContour* contour, double)
{
  if (!contour || !contour->IsActive())
    return E_INVALIDARG;
  const double width = GetWidthLimit();
  const double tol = Tolerance(*this);
  // A limit within the position tolerance would walk by nothing.
  if (!(width > tol))
    return S_OK;
  const int count = contour->GetNumberOfComponents();
  for (int i = 0; i < count; ++i)
  {
    VyrQelTopEdgeUse* eu = contour->GetComponentAt(i);
    VyrQelTopEdgeUse* nx = contour->GetNextComponentAt(i);
    if (!eu || !nx || eu == nx || !eu->GetEdge() || !nx->GetEdge() || eu->GetEdge() == nx->GetEdge() ||
        eu->GetEdge()->IsFree() || nx->GetEdge()->IsFree())
      continue;
    VyrQelTopVertex* euStart = nullptr;
    VyrQelTopVertex* v = nullptr;
    eu->GetCurrentVertices(euStart, v);
    VyrQelTopVertex* nxStart = nullptr;
    VyrQelTopVertex* nxEnd = nullptr;
    nx->GetCurrentVertices(nxStart, nxEnd);
    // nxEnd == euStart means that the two uses close a loop by themselves, as in a lens, and there
    // is no single fold to treat.
    if (!v || v->GetDegree(0) == 1 || nxStart != v || nxEnd == euStart)
      continue;
    const double angle = v->GetAngle(eu->GetEdge(), nx->GetEdge(), -1.0, 0, 0, 0);
    if (angle < 0.0 || angle > kSpikeAngle)
      continue;

    // The areas already there: at most one spike area, and nothing else, on both uses.
    auto spikes = [&](VyrQelTopEdgeUse* use, VyrQelTopEdgeUse* other, VyrQelTopArea*& spike) {
      spike = nullptr;
      VyrQelArrayOfPtr areas;
      GetAreasOnEdgeUse(use, &areas, 1);
      int found = 0;
      for (VyrQelTopArea* area : VyrTyped<VyrQelTopArea>(areas))
      {
        if (!IsLive(area))
          continue;
        const bool isSpike = (area->GetEdgeUse(1) == use && area->GetEdgeUse(2) == other) ||
                             (area->GetEdgeUse(2) == use && area->GetEdgeUse(1) == other);
        if (!isSpike)
          return -1;
        spike = area;
        ++found;
      }
      return found > 1 ? -1 : found;
    };
    VyrQelTopArea* spikeOnEu = nullptr;
    VyrQelTopArea* spikeOnNx = nullptr;
    const int onEu = spikes(eu, nx, spikeOnEu);
    const int onNx = spikes(nx, eu, spikeOnNx);
    if (onEu < 0 || onNx < 0 || onEu != onNx)
      continue;
    VyrQelTopArea* spike = spikeOnEu;
    if (spike)
    {
      // An existing area can be replaced only if both uses see the same one and its tip sits on
      // this very vertex.
      if (spike != spikeOnNx || !spike->Is(0x200 | 0x400))
        continue;
      VyrQelTopPositionOnArea* tip = spike->Is(0x200) ? spike->GetPtOnArea(1, 1) : spike->GetPtOnArea(1, 2);
      if (!tip || tip->GetVertex() != v)
        continue;
    }
    else if (v->GetDegree(0) == 2 && eu->GetFace(v) != nx->GetFace(v))
      continue;

    // Walk away from the vertex on the shorter edge, the other side following by closest points.
    VyrQelTopPositionOnArea P0(eu, UseEndAbscissa(eu, true), v, 0);
    VyrQelTopPositionOnArea Q0(nx, UseEndAbscissa(nx, false), v, 0);
    VyrQelTopPositionOnArea P(eu, P0.GetAbscissa(), nullptr, 0);
    VyrQelTopPositionOnArea Q(nx, Q0.GetAbscissa(), nullptr, 0);
    const bool onEuSide = nx->GetEdge()->GetLengthOnTess() > eu->GetEdge()->GetLengthOnTess();
    VyrQelTopPositionOnArea& walker = onEuSide ? P : Q;
    VyrQelTopPositionOnArea& follower = onEuSide ? Q : P;
    // eu ends at the vertex and nx starts there, so walking away is backwards on eu and forwards
    // on nx. Half the width per step bounds how far the last couple can fall short of the true
    // limit.
    const double stride = onEuSide ? -0.5 * width : 0.5 * width;
    const bool sameUse = P.IsOnSameEdgeUse(&Q, nullptr);
    const double sideBefore = sameUse ? P.GetDistance(&Q) : 0.0;
    for (int step = 0; step < kWalkCap; ++step)
    {
      VyrQelTopPositionOnArea walkerBefore(walker);
      VyrQelTopPositionOnArea followerBefore(follower);
      const short moved = walker.Move(stride, tol, nullptr, nullptr);
      const VyrMathPoint target = Coordinates(walker);
      const short followed = follower.MoveClosest(target.Data(), tol, nullptr, nullptr);
      // Tested before the end of an edge, so that a couple that is too wide is always taken back.
      // On straight sides at 4.5 degrees with width 1, the gap is 0.981 after 25 steps of 0.5 and
      // 1.020 after 26, so the walk keeps 12.5.
      if (Distance(P, Q) > width)
      {
        walker.Move(&walkerBefore);
        follower.Move(&followerBefore);
        break;
      }
      if (moved == 1 || moved == 2 || followed == 1 || followed == 2)
        break;
      if (sameUse && P.GetDistance(&Q) * sideBefore < 0.0)
        break;
    }

    const double d1 = std::fabs(P0.GetDistance(&P));
    const double d2 = std::fabs(Q0.GetDistance(&Q));
    if (spike)
    {
      int longest = 0;
      const double length = spike->GetLength(longest);
      // An existing spike gives way only to one that is longer on both sides; otherwise it stays
      // untouched.
      if (!(d1 > length && d2 > length))
        continue;
      spike->SetDeleted();
    }
    else if (!(d1 > std::numeric_limits<double>::epsilon() && d2 > std::numeric_limits<double>::epsilon()))
      continue;
    // nx is passed as side 1 because it runs forward from the vertex, and eu as side 2 because it
    // runs backward, the same convention as in the walk.
    VyrQelTopArea* area = CreateArea(&Q0, &Q, &P0, &P, 0);
    if (area)
      VyrQelTraceServices::_Print->TraPrint(
          "\n WARNING : Creation de zone Mince dans une pointe geometrique du contour %u , zone mince %d  ******\n",
          contour->GetTag(), area->GetTag());
  }
  return S_OK;
}

// Makes one area over the whole length of both edges, from one common vertex to the other. area
// stays null on every early return.
void VyrQelTopAreaManager::DefineThinAreaInLens(VyrQelTopDomain* domain, VyrQelTopArea*& area)
{
  area = nullptr;
  if (!domain)
    return;
  VyrQelTopDomainContour* contour = nullptr;
  for (int i = 0; i < domain->GetNumberOfParents() && !contour; ++i)
    contour = domain->GetDomainContour(i);
  if (!contour || !contour->IsActive() || contour->GetNumberOfComponents() != 2)
    return;

  // The areas the domain had give way to the lens, even when no lens area can be made.
  VyrQelArrayOfPtr* known = nullptr;
  if (GetAreasOnDomain(domain, known) && known)
    for (VyrQelTopArea* item : VyrTyped<VyrQelTopArea>(*known))
      if (item)
        item->SetDeleted();

  VyrQelTopEdgeUse* eu1 = contour->GetComponentAt(0);
  VyrQelTopEdgeUse* eu2 = contour->GetComponentAt(1);
  if (!eu1 || !eu2 || !eu1->GetEdge() || !eu2->GetEdge())
    return;
  // One locked edge does not prevent the area; both must be locked.
  if (eu1->GetEdge()->HasStatus(kLockedForGood) && eu2->GetEdge()->HasStatus(kLockedForGood))
  {
    VyrQelTraceServices::_Print->TraPrint("None thinArea creation between 2 lock edges\n");
    return;
  }
  VyrQelTopVertex* first = nullptr;
  VyrQelTopVertex* last = nullptr;
  eu1->GetCurrentVertices(first, last);
  VyrQelTopVertex* edgeStart = nullptr;
  VyrQelTopVertex* edgeEnd = nullptr;
  eu2->GetEdge()->GetCurrentVertices(edgeStart, edgeEnd);
  const double length2 = eu2->GetEdge()->GetLengthOnTess();
  // Side 2 is placed by its vertices, not by its orientation, so that start2 faces start1. If the
  // second edge has length 8 and begins at the last vertex, start2 is at 8 and end2 at 0.
  const double firstOn2 = edgeStart == first ? 0.0 : length2;
  VyrQelTopPositionOnArea start1(eu1, UseEndAbscissa(eu1, false), first, 0);
  VyrQelTopPositionOnArea end1(eu1, UseEndAbscissa(eu1, true), last, 0);
  VyrQelTopPositionOnArea start2(eu2, firstOn2, first, 0);
  VyrQelTopPositionOnArea end2(eu2, length2 - firstOn2, last, 0);
  area = CreateArea(&start1, &end1, &start2, &end2, 0);
  if (!area)
    return;
  VyrQelTraceServices::_Print->TraPrint(
      "\n WARNING : Creation de zone Mince dans un domaine lentille %u , zone mince %d  ******\n", domain->GetTag(),
      area->GetTag());
}
