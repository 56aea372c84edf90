// The half-bead pattern: the pointed end (the tip) as a fan of triangles onto a line across, the body
// as a mapped block, and, where the number of layers was raised by one or two, a strip along the cut
// end whose quadrangles and one or two triangles bring the raised count back to the cut side's.
#include "VyrQelPatHalfBead.h"

#include "VyrIQelStudio.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelError.h"
#include "VyrQelPatContour.h"
#include "VyrQelPatContourList.h"
#include "VyrQelPatContourSegment.h"
#include "VyrQelPatContourVertex.h"
#include "VyrQelPatMapped.h"
#include "VyrQelPatStPartition.h"
#include "VyrQelStNode.h"

#include <utility>
#include <vector>

namespace
{
constexpr int kLargestRaise = 2;  // more layers than this above the cut side's count are undone

bool IsCorner(const VyrQelPatContourVertex* vertex)
{
  return vertex && vertex->Kind == VyrQelPatContourVertex::Corner;
}

// The cut side of the strip, C1 to C2: its first segment runs from the line's start to C1, and the
// side must end at C2 after exactly `count` segments, just before the line's end. Empty otherwise.
std::vector<VyrQelStNode*> CutSide(const VyrQelPatContour* strip, int count, const VyrQelStNode* lineEnd)
{
  std::vector<VyrQelStNode*> side;
  VyrQelPatContourSegment* segment = strip->First;
  for (int step = 0; step < count && segment; ++step)
  {
    segment = segment->Next();
    side.push_back(segment && segment->Start ? segment->Start->Node : nullptr);
  }
  if (!segment || !IsCorner(segment->End) || !segment->Next() || !segment->Next()->End ||
      segment->Next()->End->Node != lineEnd)
    return {};
  side.push_back(segment->End->Node);
  return side;
}

// The ends of the line across the cut end: the node before its first corner and the node after its
// second, walking from the tip both ways; nulls when a corner is missing.
std::pair<VyrQelStNode*, VyrQelStNode*> CutEndLineEnds(const VyrQelPatContour* contour)
{
  VyrQelPatContourSegment* toFirst = contour->First;
  for (int k = 0; k < contour->Count && toFirst && !IsCorner(toFirst->End); ++k)
    toFirst = toFirst->Next();
  VyrQelPatContourSegment* fromSecond = contour->Last;
  for (int k = 0; k < contour->Count && fromSecond && !IsCorner(fromSecond->Start); ++k)
    fromSecond = fromSecond->Previous();
  if (!toFirst || !IsCorner(toFirst->End) || !fromSecond || !IsCorner(fromSecond->Start) || !toFirst->Start ||
      !fromSecond->End)
    return {nullptr, nullptr};
  return {toFirst->Start->Node, fromSecond->End->Node};
}

// The strip between the raised line b (n + 1 nodes) and the cut side of `count` segments: a
// triangle at each end the line overhangs, quadrangles in between. False, with nothing made, when
// the cut side does not carry `count` segments.
bool MeshCutEnd(VyrQelPatStPartition* partition, const VyrQelPatContour* strip, const std::vector<VyrQelStNode*>& b,
                int count)
{
  const std::vector<VyrQelStNode*> l = CutSide(strip, count, b.back());
  if (l.empty())
    return false;
  const int n = static_cast<int>(b.size()) - 1;
  VyrIQelConnectivity* triangle = VyrQelConnectivityServices::GetConnectivity("TR3");
  VyrIQelConnectivity* quadrangle = VyrQelConnectivityServices::GetConnectivity("QD4");
  int created = 0;
  VyrQelStNode* const first[3] = {b[0], l[0], b[1]};
  partition->CreateElement(triangle, 3, first, created);
  if (n - count == 2)
  {
    VyrQelStNode* const second[3] = {b[static_cast<std::size_t>(n - 1)], l[static_cast<std::size_t>(count)],
                                     b[static_cast<std::size_t>(n)]};
    partition->CreateElement(triangle, 3, second, created);
  }
  for (int i = 0; i < count; ++i)
  {
    const auto at = static_cast<std::size_t>(i);
    VyrQelStNode* const quad[4] = {b[at + 1], l[at], l[at + 1], b[at + 2]};
    partition->CreateElement(quadrangle, 4, quad, created);
  }
  return true;
}
}  // namespace

VyrQelPatHalfBead::~VyrQelPatHalfBead() = default;

int VyrQelPatHalfBead::Mesh(std::int16_t option)
{
  auto* partition = Support ? dynamic_cast<VyrQelPatStPartition*>(Support->GetImpl()) : nullptr;
  if (!Contours || !partition || !dynamic_cast<const VyrQel2DPointOnSupport*>(Support->GetWorkPoint()))
    return -1;
  VyrQelPatContour* contour = Contours->Count > 0 ? Contours->Contours[0] : nullptr;
  if (!contour || !contour->First || contour->Count < 1)
    return -1;

  int nbCorners = 0;
  VyrQelPatContourSegment* tip = nullptr;
  VyrQelPatContourSegment* segment = contour->First;
  for (int k = 0; k < contour->Count && segment; ++k, segment = segment->NextSegment)
  {
    if (IsCorner(segment->Start))
      ++nbCorners;
    else if (segment->Start && segment->Start->Kind == VyrQelPatContourVertex::Tip)
      tip = segment;
  }
  if (nbCorners < 2)
  {
    VyrQelError::ReportError("PatBeadERR_0001", "VyrQelStudioError", GetErrorObject(), 2);
    return 1;
  }
  // Without a tip there is no pointed end to fan from.
  if (!tip)
    return -1;
  contour->StartAt(tip);
  const int before = NbLayers;

  auto* source = static_cast<VyrIQelStPartition*>(partition->GetExported());
  VyrIQelStudio* studio = source ? source->GetStudio() : nullptr;
  if (!studio)
    return -1;
  ComputeNumberOfLayers(studio, contour, tip);
  if (NbLayers - before > kLargestRaise)
    NbLayers = before;
  const int n = NbLayers;
  const int raise = n - before;

  VyrQelStNode* b1 = contour->First->End->Node;
  VyrQelStNode* last = contour->Last->Start->Node;
  const std::vector<VyrQelStNode*> a = CrossLine(partition, b1, last, n, 1);
  if (a.empty())
    return -1;

  std::vector<VyrQelStNode*> b;
  if (raise != 0)
  {
    const auto [from, to] = CutEndLineEnds(contour);
    b = from && to ? CrossLine(partition, from, to, n, 0) : std::vector<VyrQelStNode*>{};
    if (b.empty())
      return -1;
  }

  VyrQelPatContour* body = nullptr;
  VyrQelPatContour* tipPiece = nullptr;
  Contours->SplitContour(contour, a.data(), n + 1, body, tipPiece);
  if (!tipPiece || !body)
  {
    delete body;
    delete tipPiece;
    return -1;
  }
  Contours->Add(tipPiece);
  VyrQelPatContour* middle = body;
  VyrQelPatContour* strip = nullptr;
  if (raise != 0)
  {
    Contours->Add(body);
    Contours->SplitContour(body, b.data(), n + 1, strip, middle);
    if (!strip || !middle)
      return -1;
    Contours->Add(strip);
  }

  VyrQelPatMapped mapped(Support);
  if (!mapped.Contours)
  {
    delete middle;  // in no list: the body itself, or the new piece of its cut
    return -1;
  }
  mapped.Contours->Add(middle);
  const int meshed = mapped.Mesh(option);
  Fan(partition, tipPiece->Last->Start->Node, tipPiece->First, n);

  if (strip && (raise == 1 || raise == 2) && !MeshCutEnd(partition, strip, b, before))
    return -1;
  return meshed;
}
