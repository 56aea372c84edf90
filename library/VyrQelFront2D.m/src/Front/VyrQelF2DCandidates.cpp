// The candidate elements of the advancing front: their records, corner qualities, the recording of
// a quality, and the choice of the best candidate of a step.
#include "VyrQelF2DCandQuad.h"
#include "VyrQelF2DCandTria.h"
#include "VyrQelF2DCandidateList.h"
#include "VyrQelF2DFrontEdge.h"
#include "VyrQelF2DFrontNode.h"
#include "VyrQelF2DPoint.h"

#include <algorithm>

// Scores the quadrilaterals and triangles that could be built on a front edge and picks one of
// them. A candidate holds pointers to its nodes and edges with flags telling which would be new,
// then collects its qualities through AddQuality as a worst value and a running penalty. The list
// owns the candidates pushed to it, and SelectBest ranks them by worst quality first and penalty
// second.
VYR_DEFINE_POOL(VyrQelF2DCandQuad);

namespace
{
constexpr double kZeroQuality = 0.00001;  // below it a quality counts as 0
constexpr double kScoreTolerance = 1e-6;
}  // namespace

VyrQelF2DCandidate::~VyrQelF2DCandidate() = default;

// The penalty sums the squared shortfalls from 1, so qualities 0.8 and 0.5 add 0.04 + 0.25 = 0.29,
// and the worst quality becomes 0.5 if it was higher.
void VyrQelF2DCandidate::AddQuality(double quality)
{
  if (quality < kZeroQuality)
    quality = 0.0;
  if (quality < 1.0)
    Penalty += (1.0 - quality) * (1.0 - quality);
  if (quality < WorstQuality)
    WorstQuality = quality;
}

VyrQelF2DCandQuad::VyrQelF2DCandQuad(std::int32_t type, VyrQelF2DFrontNode* a, VyrQelF2DFrontNode* b,
                                     VyrQelF2DFrontNode* c, VyrQelF2DFrontNode* d, VyrQelF2DFrontEdge* base,
                                     VyrQelF2DFrontEdge* edgeBC, VyrQelF2DFrontEdge* edgeCD,
                                     VyrQelF2DFrontEdge* edgeDA)
    : A(a),
      B(b),
      C(c),
      D(d),
      BaseEdge(base),
      EdgeBC(edgeBC),
      EdgeCD(edgeCD),
      EdgeDA(edgeDA),
      Type(type)
{
  NodeIsNew[0] = NodeIsNew[1] = 0;
  NodeIsNew[2] = (type == 4 || type == 6 || type == 9 || type == 16) ? 1 : 0;
  if (d)
    NodeIsNew[3] = (type == 5 || type == 6 || type == 10) ? 1 : 0;
  // A side for which no existing front edge was passed counts as new.
  SideIsNew[0] = base ? 0 : 1;
  SideIsNew[1] = edgeBC ? 0 : 1;
  SideIsNew[2] = edgeCD ? 0 : 1;
  if (type <= 12)
    SideIsNew[3] = edgeDA ? 0 : 1;
}

VyrQelF2DCandQuad::~VyrQelF2DCandQuad()
{
  // Only the pointers are dropped; the front deletes the nodes and edges.
  A = B = C = D = nullptr;
  BaseEdge = EdgeBC = EdgeCD = EdgeDA = nullptr;
}

// The quality peaks at 1 on each multiple of 90 up to 360 and dips between them: 120 gives 60 / 90
// = 0.67, and 150 gives 150 / 180 = 0.83.
double VyrQelF2DCandQuad::AngleQuality(double a)
{
  if (a <= 0.0)
    return 0.0;
  if (a <= 90.0)
    return a / 90.0;
  if (a <= 120.0)
    return (180.0 - a) / 90.0;
  if (a <= 180.0)
    return a / 180.0;
  if (a <= 216.0)
    return (360.0 - a) / 180.0;
  if (a <= 270.0)
    return a / 270.0;
  if (a <= 309.0)
    return (540.0 - a) / 270.0;
  if (a <= 360.0)
    return a / 360.0;
  return 1.0;
}

VyrQelF2DCandTria::VyrQelF2DCandTria(std::int32_t type, VyrQelF2DFrontNode* a, VyrQelF2DFrontNode* b,
                                     VyrQelF2DFrontNode* c, VyrQelF2DFrontEdge* base,
                                     VyrQelF2DFrontEdge* sideBC, VyrQelF2DFrontEdge* sideCA)
    : A(a),
      B(b),
      C(c),
      BaseEdge(base),
      SideBC(sideBC),
      SideCA(sideCA),
      Type(type)
{
  NodeIsNew[0] = NodeIsNew[1] = 0;
  NodeIsNew[2] = type == VyrQelF2DTriaNewPoint ? 1 : 0;
  SideIsNew[0] = base ? 0 : 1;
  SideIsNew[1] = sideBC ? 0 : 1;
  SideIsNew[2] = sideCA ? 0 : 1;
}

VyrQelF2DCandTria::~VyrQelF2DCandTria() = default;

// Only sharp corners lose quality: 45 gives 0.75, and anything from 60 up gives 1.
double VyrQelF2DCandTria::AngleQuality(double angle)
{
  if (angle <= 0.0)
    return 0.0;
  return angle <= 60.0 ? angle / 60.0 : 1.0;
}

VyrQelF2DCandidateList::~VyrQelF2DCandidateList() { Clear(); }

void VyrQelF2DCandidateList::Push(VyrQelF2DCandidate* candidate)
{
  candidate->Next = Head;
  Head = candidate;
}

void VyrQelF2DCandidateList::Clear()
{
  while (Head)
  {
    VyrQelF2DCandidate* next = Head->Next;
    delete Head;
    Head = next;
  }
}

// Returns null for an empty list or an unacceptable winner. The result still belongs to the list,
// so it must be used before Clear.
VyrQelF2DCandidate* VyrQelF2DCandidateList::SelectBest() const
{
  VyrQelF2DCandidate* best = Head;
  for (VyrQelF2DCandidate* candidate = Head ? Head->Next : nullptr; candidate; candidate = candidate->Next)
    if (Replaces(*candidate, *best))
      best = candidate;
  return best && IsAcceptable(*best) ? best : nullptr;
}

// Worst qualities within the tolerance count as equal, and the lower penalty then decides; on a
// full tie the current best stays.
bool VyrQelF2DCandidateList::Replaces(const VyrQelF2DCandidate& candidate, const VyrQelF2DCandidate& best)
{
  const bool better = candidate.WorstQuality > best.WorstQuality + kScoreTolerance;
  const bool asGood = candidate.WorstQuality >= best.WorstQuality - kScoreTolerance && !better;
  return better || (asGood && candidate.Penalty < best.Penalty - kScoreTolerance);
}

bool VyrQelF2DCandidateList::IsAcceptable(const VyrQelF2DCandidate& best)
{
  return best.WorstQuality > kScoreTolerance;
}

// The exact comparison works because AddQuality stores tiny qualities as exactly 0.0.
bool VyrQelF2DCandidateList::IsWorthless(const VyrQelF2DCandidate& candidate) { return candidate.WorstQuality == 0.0; }
