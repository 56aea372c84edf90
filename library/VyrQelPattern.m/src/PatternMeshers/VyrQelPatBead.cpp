// The bead pattern: each pointed end of a bead (its two corners) meshed as a fan of triangles from the
// tip onto a line across the bead, the body between the two cross lines as a mapped block. With
// three layers the number of layers may be raised where the bead is wide for the mesh sizes.
#include "VyrQelPatBead.h"

#include "VyrIQelStudio.h"
#include "VyrMathPoint.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelError.h"
#include "VyrQelHashITab.h"
#include "VyrQelMath.h"
#include "VyrQelPatContour.h"
#include "VyrQelPatContourList.h"
#include "VyrQelPatContourSegment.h"
#include "VyrQelPatContourVertex.h"
#include "VyrQelPatMapped.h"
#include "VyrQelPatStNode.h"
#include "VyrQelPatStPartition.h"
#include "VyrQelStNode.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <memory>
#include <vector>

namespace
{
constexpr int kCandidateCapacity = 100;   // room of the set of candidate layer counts
constexpr int kDefaultLayers = 3;         // the only count that is adapted
constexpr int kNoScore = 1000000;         // above any number of pairs
constexpr double kFirstThird = 0.333333;  // abscissa factors of the width's two inner points
constexpr double kSecondThird = 0.66666;

struct ReleaseCurve
{
  void operator()(VyrQelTessCurve* curve) const { curve->Release(); }
};
using Path = std::unique_ptr<VyrQelTessCurve, ReleaseCurve>;

VyrQelStNode* StartNode(const VyrQelPatContourSegment* segment)
{
  return segment && segment->Start ? segment->Start->Node : nullptr;
}

VyrQelStNode* EndNode(const VyrQelPatContourSegment* segment)
{
  return segment && segment->End ? segment->End->Node : nullptr;
}

bool StartsAtCorner(const VyrQelPatContourSegment* segment)
{
  return segment && segment->Start && segment->Start->Kind == VyrQelPatContourVertex::Corner;
}

// The segments of the contour that start at a corner, in contour order.
std::vector<VyrQelPatContourSegment*> CornerSegments(const VyrQelPatContour* contour)
{
  std::vector<VyrQelPatContourSegment*> corners;
  VyrQelPatContourSegment* segment = contour->First;
  for (int k = 0; k < contour->Count && segment; ++k, segment = segment->NextSegment)
    if (StartsAtCorner(segment))
      corners.push_back(segment);
  return corners;
}

// A 2D point of the support at the node: its location and coordinates, located again.
std::unique_ptr<VyrQel2DPointOnSupport> PointAt(const VyrQel2DPointOnSupport& work, const VyrQelStNode* node,
                                                int locateMode)
{
  auto point = std::make_unique<VyrQel2DPointOnSupport>(work);
  if (node->GetPosition())
    point->CopyLocation(node->GetPosition(), 0);
  point->SetCoordinates(node->GetCoordinates());
  point->LocateOnSupport(nullptr, locateMode);
  return point;
}

// The width of the bead between two facing nodes: three chords along the shortest path on the
// support through its points at a third and two thirds, or the chord without a path.
double Width(const VyrQelStNode* p, const VyrQelStNode* q)
{
  const VyrMathPoint a(p->GetCoordinates());
  const VyrMathPoint b(q->GetCoordinates());
  const auto* from = dynamic_cast<const VyrQel2DPointOnSupport*>(p->GetPosition());
  const auto* to = dynamic_cast<const VyrQel2DPointOnSupport*>(q->GetPosition());
  const Path path(from && to ? from->ComputePath(to, nullptr) : nullptr);
  if (!path || path->GetNumberOfPoints() < 1)
    return (b - a).Norm();
  const double length = path->GetLength(path->GetNumberOfPoints() - 1);
  int segment = 0;
  double xyz1[3] = {};
  double xyz2[3] = {};
  path->GetCoorOnTess(kFirstThird * length, segment, xyz1);
  path->GetCoorOnTess(kSecondThird * length, segment, xyz2);
  const VyrMathPoint x1(xyz1);
  const VyrMathPoint x2(xyz2);
  return (x1 - a).Norm() + (x2 - x1).Norm() + (b - x2).Norm();
}
}  // namespace

VyrQelPatBead::~VyrQelPatBead() = default;

HRESULT VyrQelPatBead::SetNbLayers(int count)
{
  if (count < 1)
    return VYR_FAIL("a bead needs at least one layer");
  NbLayers = count;
  return S_OK;
}

std::vector<VyrQelStNode*> VyrQelPatBead::CrossLine(VyrQelPatStPartition* partition, VyrQelStNode* p,
                                                    VyrQelStNode* q, int n, int locateMode)
{
  const auto* work = dynamic_cast<const VyrQel2DPointOnSupport*>(Support->GetWorkPoint());
  if (!work || !p || !q || n < 1 || !p->GetCoordinates() || !q->GetCoordinates())
    return {};
  std::vector<VyrQelStNode*> line(static_cast<std::size_t>(n + 1), nullptr);
  line.front() = p;
  line.back() = q;
  const std::unique_ptr<VyrQel2DPointOnSupport> start = PointAt(*work, p, locateMode);
  const std::unique_ptr<VyrQel2DPointOnSupport> end = PointAt(*work, q, locateMode);
  const Path path(start->ComputePath(end.get(), nullptr));
  if (path && path->GetNumberOfPoints() > 0)
  {
    const double length = path->GetLength(path->GetNumberOfPoints() - 1);
    double abscissa = 0.0;
    for (int k = 1; k < n; ++k)
    {
      abscissa += length / n;
      VyrQel2DPointOnSupport point(*work);
      path->LocatePoint(&point, abscissa, nullptr);
      line[static_cast<std::size_t>(k)] = partition->CreateFreeNode(&point, 0);
      if (!line[static_cast<std::size_t>(k)])
        return {};
    }
    return line;
  }
  // Along the chord, each point searched from the location of the one before.
  const VyrMathPoint a(p->GetCoordinates());
  const VyrMathPoint b(q->GetCoordinates());
  VyrQel2DPointOnSupport point(*start);
  for (int k = 1; k < n; ++k)
  {
    const VyrMathPoint at = a + (b - a) * (static_cast<double>(k) / n);
    point.SetCoordinates(at.Data());
    point.LocateOnSupport(nullptr, 0);
    line[static_cast<std::size_t>(k)] = partition->CreateFreeNode(&point, 0);
    if (!line[static_cast<std::size_t>(k)])
      return {};
  }
  return line;
}

void VyrQelPatBead::Fan(VyrQelPatStPartition* partition, VyrQelStNode* apex, VyrQelPatContourSegment* from,
                        int n)
{
  VyrIQelConnectivity* triangle = VyrQelConnectivityServices::GetConnectivity("TR3");
  VyrQelPatContourSegment* segment = from;
  for (int k = 0; k < n && segment; ++k, segment = segment->Next())
  {
    VyrQelStNode* const nodes[3] = {apex, StartNode(segment), EndNode(segment)};
    int created = 0;
    partition->CreateElement(triangle, 3, nodes, created);
  }
}

int VyrQelPatBead::MeshFourNodes(VyrQelPatStPartition* partition, VyrQelPatContour* contour)
{
  const std::vector<VyrQelStNode*> a =
      CrossLine(partition, EndNode(contour->First), StartNode(contour->Last), NbLayers, 0);
  if (a.empty())
    return -1;
  VyrQelPatContour* body = nullptr;
  VyrQelPatContour* tip = nullptr;
  Contours->SplitContour(contour, a.data(), NbLayers + 1, body, tip);
  if (!body || !tip)
    return -1;
  Contours->Add(body);
  Contours->Add(tip);
  Fan(partition, StartNode(tip->Last), tip->First, NbLayers);
  Fan(partition, EndNode(body->First), body->First->Next()->Next(), NbLayers);
  return 0;
}

int VyrQelPatBead::Mesh(std::int16_t option)
{
  auto* partition = Support ? dynamic_cast<VyrQelPatStPartition*>(Support->GetImpl()) : nullptr;
  if (!Contours || !partition || !dynamic_cast<const VyrQel2DPointOnSupport*>(Support->GetWorkPoint()))
    return -1;
  VyrQelPatContour* contour = Contours->Count > 0 ? Contours->Contours[0] : nullptr;
  if (!contour || !contour->First)
    return -1;

  const std::vector<VyrQelPatContourSegment*> corners = CornerSegments(contour);
  if (corners.size() < 2)
  {
    VyrQelError::ReportError("PatBeadERR_0001", "VyrQelStudioError", GetErrorObject(), 2);
    return 1;
  }
  // A bead has two pointed ends; with more corners the cross lines would cut through the body.
  if (corners.size() > 2)
    return -1;

  contour->StartAt(corners.front());
  VyrQelPatContourSegment* c0 = contour->First;
  const int m = contour->Count;
  VyrQelStNode* b1 = EndNode(c0);
  VyrQelStNode* last = StartNode(contour->Last);

  // Fewer than four nodes make no diagonal at all.
  if (m <= 4)
    return m < 4 ? -1 : MeshFourNodes(partition, contour);

  auto* source = static_cast<VyrIQelStPartition*>(partition->GetExported());
  VyrIQelStudio* studio = source ? source->GetStudio() : nullptr;
  if (!studio)
    return -1;
  ComputeNumberOfLayers(studio, contour, c0);
  const int n = NbLayers;

  const std::vector<VyrQelStNode*> a = CrossLine(partition, b1, last, n, 0);
  if (a.empty())
    return -1;
  VyrQelPatContour* body = nullptr;
  VyrQelPatContour* tip0 = nullptr;
  Contours->SplitContour(contour, a.data(), n + 1, body, tip0);
  if (!body || !tip0)
    return -1;
  Contours->Add(body);
  Contours->Add(tip0);

  // The second corner, and the line across the bead through its two neighbours.
  VyrQelPatContourSegment* c1 = body->First->Next();
  for (int k = 1; k < body->Count && c1 && !StartsAtCorner(c1); ++k)
    c1 = c1->Next();
  if (!StartsAtCorner(c1) || c1 == body->First)
    return -1;
  const std::vector<VyrQelStNode*> b = CrossLine(partition, StartNode(c1->Previous()), EndNode(c1), n, 0);
  if (b.empty())
    return -1;
  VyrQelPatContour* tip1 = nullptr;
  VyrQelPatContour* middle = nullptr;
  Contours->SplitContour(body, b.data(), n + 1, tip1, middle);
  if (!tip1 || !middle)
    return -1;
  Contours->Add(tip1);

  VyrQelPatMapped mapped(Support);
  mapped.Contours->Add(middle);
  const int meshed = mapped.Mesh(option);
  Fan(partition, StartNode(tip0->Last), tip0->First, n);
  Fan(partition, EndNode(tip1->First), tip1->First->Next()->Next(), n);
  return meshed;
}

HRESULT VyrQelPatBead::ComputeNumberOfLayers(VyrIQelStudio* studio, VyrQelPatContour* contour,
                                             VyrQelPatContourSegment* start)
{
  if (NbLayers != kDefaultLayers)
    return S_OK;
  if (!studio || !contour || !start)
    return E_INVALIDARG;
  if (!studio->GetGeomSupport() || !start->Start ||
      (start->Start->Kind != VyrQelPatContourVertex::Corner && start->Start->Kind != VyrQelPatContourVertex::Tip))
    return E_UNEXPECTED;
  VyrQelPatContourSegment* before = start->PreviousSegment ? start->PreviousSegment : contour->Last;
  if (!before)
    return VYR_FAIL("the bead's start has no segment before it");

  double size = 0.0;
  double smallest = 0.0;
  double largest = 0.0;
  studio->GetMeshSizes(size, smallest, largest);

  // The widths across the bead, pair by pair of facing nodes from the start vertex on, until a
  // corner is reached from either side; the walk never passes round the whole contour.
  std::vector<double> widths;
  VyrQelPatContourSegment* backward = before;
  VyrQelPatContourSegment* forward = start;
  for (int k = 0; k < contour->Count && backward && forward; ++k)
  {
    VyrQelStNode* p = StartNode(backward);
    VyrQelStNode* q = EndNode(forward);
    if (!p || !q || !p->GetCoordinates() || !q->GetCoordinates())
      return VYR_FAIL("a node of a facing pair of the bead is missing");
    if (p == q)
      break;
    widths.push_back(Width(p, q));
    if (backward->Start->Kind == VyrQelPatContourVertex::Corner ||
        forward->End->Kind == VyrQelPatContourVertex::Corner)
      break;
    backward = backward->Previous();
    forward = forward->Next();
  }

  VyrQelHashITab candidates(kCandidateCapacity);
  candidates.Insert(kDefaultLayers);
  for (const double width : widths)
    if (width / kDefaultLayers > largest)
    {
      const int most = VyrQelMath::ComputeNumberOfNode(width, size) + 1;
      for (int count = kDefaultLayers + 1; count <= most; ++count)
        candidates.Insert(count);
    }
  if (candidates.Size() == 1)
    return S_OK;

  // The count that leaves the fewest elements wider than the maximum or narrower than the minimum;
  // the candidates come in increasing order, so a tie keeps the smaller.
  int best = kDefaultLayers;
  int bestScore = kNoScore;
  for (const int count : candidates)
  {
    int score = 0;
    for (const double width : widths)
      if (width / count > largest || width / count < smallest)
        ++score;
    if (score < bestScore)
    {
      bestScore = score;
      best = count;
    }
  }
  if (best > kDefaultLayers)
  {
    SetNbLayers(best);
    if (VyrQelTraceServices::_Print)
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelPatBead::ComputeNumberOfLayers:Modification du nombre de layers de 3 \xe0 %d \n", best);
  }
  return S_OK;
}
