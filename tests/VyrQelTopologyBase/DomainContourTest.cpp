// Domain contours on the loaded box: walks and lengths along a contour, the choice of the previous
// use at a vertex, splicing another contour in, merging domains, and the uses of a face ordered
// around one of its corners.
#include "LoadedBox.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdgeCut.h"
#include "VyrQelTopEdgeOnFace.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopVertexCut.h"
#include "VyrQelTopVertexOnFace.h"
#include "VyrTestDevLog.h"
#include "VyrTopologyValidator.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
VyrQelTopFace* BottomFace(VyrQelTopManager& manager)
{
  double bottom[3] = {5.0, 10.0, 0.0};
  return manager.RecoverTopFaceFromCoordinates(bottom);
}

VyrQelTopVertex* StartOf(const VyrQelTopEdgeUse& use)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  use.GetCurrentVertices(start, end);
  return start;
}

VyrQelTopVertex* EndOf(const VyrQelTopEdgeUse& use)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  use.GetCurrentVertices(start, end);
  return end;
}

// The use of the same edge on the other face.
VyrQelTopEdgeUse* Across(VyrQelTopEdgeUse* use)
{
  VyrQelTopEdgeUseIterator uses(use->GetEdge(), 0, nullptr);
  while (VyrQelTopEdgeUse* other = uses.Next())
    if (other != use)
      return other;
  return nullptr;
}
// Runs the edge there and back in the face's internal-edge contour; the created uses are kept in owned.
void RunThereAndBack(VyrQelTopFace* face, VyrQelTopEdge* edge, VyrQelTopFaceContour* internal,
                     std::vector<VyrQelTopEdgeUse*>& owned)
{
  for (const unsigned short along : {1, 0})
  {
    VyrQelTopEdgeUse* use = VyrQelTopEdgeUseTopo::Create(face, edge, along, nullptr);
    ASSERT_NE(use, nullptr);
    internal->AddComponents(&use, 1, 0);
    owned.push_back(use);
  }
}

// The face's uses ordered round a vertex, with no point to place.
HRESULT OrderedUsesAt(VyrQelTopFace* face, VyrQelTopVertex* vertex, VyrQelArrayOfPtr& uses,
                      unsigned char& inside)
{
  VyrQelArrayOfPtr currentUses;
  double* abscissas = nullptr;
  const HRESULT ordered = face->GetOrderedListOfEdgeUse(nullptr, 0.0, vertex, uses, currentUses, abscissas,
                                                        inside, nullptr, nullptr, 0.0, nullptr);
  std::free(abscissas);
  return ordered;
}

// The contour of a loaded box's bottom face, with its four uses in order.
struct BottomContour
{
  LoadedBox box;
  VyrQelTopContour* contour = nullptr;
  VyrQelTopEdgeUse* uses[4] = {};

  void Find()
  {
    ASSERT_TRUE(box.Built());
    VyrQelTopFace* face = BottomFace(*box.manager);
    ASSERT_NE(face, nullptr);
    contour = face->GetFirstContour();
    ASSERT_NE(contour, nullptr);
    ASSERT_EQ(contour->GetNumberOfComponents(), 4);
    for (int i = 0; i < 4; ++i)
      uses[i] = contour->GetComponentAt(i);
  }
};

// The references a use holds now.
unsigned long References(VyrQelTopEdgeUse* use)
{
  use->AddRef();
  return use->Release();
}
}  // namespace

TEST(DomainContour, WalksAndLengthsFollowTheContour)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopDomainContour* contour = nullptr;
  ASSERT_NE(box.DomainOn(BottomFace(*box.manager), contour), nullptr);
  ASSERT_EQ(contour->GetNumberOfComponents(), 4);
  const double perimeter = contour->GetLengthOnTess();
  EXPECT_NEAR(perimeter, 60.0, 1e-3);

  VyrQelTopEdgeUse* first = contour->GetComponentAt(0);
  VyrQelTopEdgeUse* third = contour->GetComponentAt(2);
  VyrQelArrayOfPtr uses;
  contour->GetListEdgeUseBetweenEdgeUses(first, first, uses);
  ASSERT_EQ(uses.Size(), 1);
  EXPECT_EQ(uses[1], first);
  contour->GetListEdgeUseBetweenEdgeUses(first, third, uses);
  EXPECT_EQ(uses.Size(), 3);
  EXPECT_NEAR(contour->GetLengthOnTessBetweenVertex(first, first), first->GetEdge()->GetLengthOnTess(), 1e-9);

  // Along one use, forwards is the gap and backwards the rest of the contour.
  for (int i = 0; i < 4; ++i)
  {
    VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
    const double distance = contour->GetDistanceBetween(use, 2.0, use, 1.0);
    EXPECT_NEAR(distance, use->IsPositive() ? perimeter - 1.0 : 1.0, 1e-6);
  }

  VyrQelTopEdgeUse* use = nullptr;
  VyrQelTopEdgeUse* prevUse = nullptr;
  int direction = 0;
  int prevDirection = 0;
  VyrQelTopEdgeUse* second = contour->GetComponentAt(1);
  ASSERT_EQ(contour->InitializePathFromVertex(StartOf(*second), use, direction, prevUse, prevDirection),
            S_OK);
  EXPECT_EQ(use, second);
  EXPECT_EQ(prevUse, first);
  EXPECT_EQ(direction, 1);
  EXPECT_EQ(prevDirection, -1);
  EXPECT_EQ(contour->GetMultiplicity(EndOf(*first)), 1);

  int count = 0;
  VyrQelTopEdge** edges = nullptr;
  int* orientations = nullptr;
  ASSERT_EQ(contour->GetListOfEdges(count, edges, orientations), S_OK);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(edges[0], first->GetEdge());
  std::free(edges);
  std::free(orientations);
  EXPECT_EQ(contour->IsMonoEdge(), nullptr);

  // A vertex of the top face is not on the contour; the list keeps the contour's four corners.
  VyrQelListOfTopologicalObject scratch;
  VyrQelTopVertex* top = nullptr;
  for (const auto& [cadVertex, vertex] : box.vertices)
  {
    double xyz[3];
    vertex->GetCoor(xyz);
    if (xyz[2] > 1.0)
      top = vertex;
  }
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(contour->IsInGeneralized(top, scratch), 0);
  EXPECT_EQ(scratch.Size(), 4);
  EXPECT_GT(contour->IsInGeneralized(StartOf(*first), scratch), 0);

  // Right angles are no lens tips below 90 degrees; angles out of 0 to 180 are refused.
  VyrQelTopVertex* tipA = nullptr;
  VyrQelTopVertex* tipB = nullptr;
  EXPECT_FALSE(contour->IsLensCandidate(60.0, tipA, tipB));
  EXPECT_FALSE(contour->IsLensCandidate(200.0, tipA, tipB));
  EXPECT_FALSE(contour->IsLensCandidate(-1.0, tipA, tipB));
  EXPECT_EQ(tipA, nullptr);
}

// With a domain on every face of the box, the bottom contour meets the contours of the bottom and of the
// four sides at its four corners, whether asked for face or domain contours; the top is not among them.
TEST(DomainContour, TheContoursConnectedToTheBottomAreThoseOfTheFacesAtItsCorners)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  std::map<const VyrQelTopFace*, VyrQelTopDomainContour*> contours;
  for (const auto& [cadFace, face] : box.faces)
    ASSERT_NE(box.DomainOn(face, contours[face]), nullptr);
  VyrQelTopFace* bottom = BottomFace(*box.manager);
  ASSERT_NE(bottom, nullptr);
  VyrQelTopDomainContour* contour = contours[bottom];

  VyrQelListOfTopologicalObject corners(1);
  ASSERT_EQ(contour->GetConnected(VyrQelTopologicalDimension::Vertex, corners, 0, 0), S_OK);
  ASSERT_EQ(corners.Size(), 4);
  for (const VyrQelTopologicalObject* corner : corners)
  {
    double xyz[3];
    static_cast<const VyrQelTopVertex*>(corner)->GetCoor(xyz);
    EXPECT_NEAR(xyz[2], 0.0, 1e-9);
  }
  for (const VyrQelTopologicalDimension dimension :
       {VyrQelTopologicalDimension::FaceContour, VyrQelTopologicalDimension::DomainContour})
  {
    VyrQelListOfTopologicalObject around(1);
    ASSERT_EQ(contour->GetConnected(dimension, around, 0, 0), S_OK);
    std::set<const VyrQelTopologicalObject*> expected;
    for (const auto& [face, faceContour] : contours)
    {
      double centre[3] = {0.0, 0.0, 0.0};
      int seen = 0;
      for (int i = 0; i < faceContour->GetNumberOfComponents(); ++i)
      {
        double xyz[3];
        StartOf(*faceContour->GetComponentAt(i))->GetCoor(xyz);
        centre[2] += xyz[2];
        ++seen;
      }
      if (seen > 0 && centre[2] / seen < 29.0)  // every face but the top one at z = 30
        expected.insert(faceContour);
    }
    EXPECT_EQ(expected.size(), 5u);
    EXPECT_EQ(std::set<const VyrQelTopologicalObject*>(around.begin(), around.end()), expected);
    EXPECT_EQ(around.Size(), 5);
  }
}

TEST(DomainContour, ChoosesTheOnlyUseEndingAtTheVertexAndChecksItsArguments)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager& manager = *box.manager;
  VyrQelTopDomainContour* contour = nullptr;
  ASSERT_NE(box.DomainOn(BottomFace(manager), contour), nullptr);
  VyrQelTopEdgeUse* first = contour->GetComponentAt(0);
  VyrQelTopEdgeUse* across = Across(first);
  ASSERT_NE(across, nullptr);
  VyrQelTopEdgeUse* prev = nullptr;
  // A use in no domain contour.
  EXPECT_EQ(contour->ChoosePrev(StartOf(*across), across, prev), -3);
  EXPECT_EQ(contour->ChoosePrev(nullptr, across, prev), -1);
  EXPECT_EQ(contour->ChoosePrev(StartOf(*across), nullptr, prev), -2);
  EXPECT_EQ(contour->ChoosePrev(EndOf(*across), across, prev), -5);

  // The use across the first edge, alone in a contour of the neighbouring face.
  VyrQelTopDomain* neighbour = manager.CreateDomain(across->GetFace(), 1);
  VyrQelTopDomainContour* alone = neighbour->CreateContour(1);
  alone->AddComponents(&across, 1);
  VyrQelTopVertex* vertex = StartOf(*across);
  ASSERT_EQ(contour->ChoosePrev(vertex, across, prev), 0);
  ASSERT_NE(prev, nullptr);
  EXPECT_EQ(EndOf(*prev), vertex);
  EXPECT_EQ(contour->IsComponentIn(prev) >= 0, true);

  // Quality slots outside 0 and 1 answer nothing.
  EXPECT_EQ(contour->GetDbleQuality(2), -1.0);
  contour->SetIntQuality(-1, 5);
  EXPECT_EQ(contour->GetIntQuality(0), -1);
}

TEST(DomainContour, ASpliceEmptiesTheOtherContourAndMergesItsDomain)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager& manager = *box.manager;
  VyrQelTopDomainContour* contour = nullptr;
  VyrQelTopDomain* domain = box.DomainOn(BottomFace(manager), contour);
  ASSERT_NE(domain, nullptr);
  VyrQelTopEdgeUse* first = contour->GetComponentAt(0);
  VyrQelTopEdgeUse* across = Across(first);
  VyrQelTopFace* neighbourFace = across->GetFace();
  VyrQelTopDomain* neighbour = manager.CreateDomain(neighbourFace, 1);
  VyrQelTopDomainContour* other = neighbour->CreateContour(1);
  other->AddComponents(&across, 1);
  // The use before across's start vertex in this contour is where other goes in.
  VyrQelTopEdgeUse* after = nullptr;
  for (int i = 0; i < 4; ++i)
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    contour->GetComponentAt(i)->GetVertices(start, end);
    VyrQelTopVertex* acrossStart = nullptr;
    VyrQelTopVertex* acrossEnd = nullptr;
    across->GetVertices(acrossStart, acrossEnd);
    if (end == acrossStart)
      after = contour->GetComponentAt(i);
  }
  ASSERT_NE(after, nullptr);

  EXPECT_EQ(contour->Include(nullptr, after, across), -10);
  EXPECT_EQ(contour->Include(other, after, first), -12);
  other->SetNotActive();
  EXPECT_EQ(contour->Include(other, after, across), -20);
  other->SetActive();
  EXPECT_EQ(domain->Include(domain, 0), E_FAIL);

  other->AddRef();  // the splice destroys other's place in its domain; the test looks at it after
  contour->Include(other, after, across);
  EXPECT_EQ(contour->GetNumberOfComponents(), 5);
  EXPECT_EQ(contour->IsComponentIn(across), contour->IsComponentIn(after) + 1);
  EXPECT_EQ(across->GetContour(), contour);
  EXPECT_EQ(other->GetNumberOfComponents(), 0);
  EXPECT_EQ(other->IsActive(), 0);
  EXPECT_EQ(other->GetDomain(), nullptr);
  // The neighbouring face now belongs to the merged domain only.
  EXPECT_GE(domain->IsIn(neighbourFace), 0);
  EXPECT_EQ(neighbourFace->GetNumberOfDomain(), 1);
  EXPECT_EQ(neighbourFace->GetIemeDomain(0), domain);
  other->Release();
}

TEST(DomainContour, TheUsesOfAFaceAroundACornerArriveAndLeave)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager& manager = *box.manager;
  VyrQelTopFace* face = BottomFace(manager);
  ASSERT_NE(face, nullptr);
  VyrQelTopEdgeUse* first = face->GetFirstContour()->GetComponentAt(0);
  VyrQelTopVertex* corner = EndOf(*first);

  VyrQelArrayOfPtr uses;
  VyrQelArrayOfPtr currentUses;
  double* abscissas = nullptr;
  unsigned char inside = 1;
  ASSERT_EQ(face->GetOrderedListOfEdgeUse(nullptr, 0.0, corner, uses, currentUses, abscissas, inside, nullptr,
                                          nullptr, 0.0, nullptr),
            S_OK);
  ASSERT_EQ(uses.Size(), 2);
  EXPECT_EQ(inside, 0);
  EXPECT_EQ(currentUses.Size(), 2);
  const auto* arriving = static_cast<const VyrQelTopEdgeUse*>(uses[1]);
  const auto* leaving = static_cast<const VyrQelTopEdgeUse*>(uses[2]);
  EXPECT_EQ(EndOf(*arriving), corner);
  EXPECT_EQ(StartOf(*leaving), corner);
  std::free(abscissas);

  // A point given without a sector to receive it is refused before anything else.
  VyrQel2DPointOnSupport point;
  EXPECT_EQ(face->GetOrderedListOfEdgeUse(nullptr, 0.0, corner, uses, currentUses, abscissas, inside, &point,
                                          nullptr, 0.0, nullptr),
            E_INVALIDARG);
  EXPECT_EQ(uses.Size(), 0);
  EXPECT_EQ(abscissas, nullptr);
}

// Turning round a corner of the box face by face from a use leaving it: a contour on either other face
// at the corner finds its own use arriving there, across one or two border edges; the use's own
// contour only finds the predecessor already in place.
TEST(DomainContour, ThePredecessorIsFoundByTurningRoundTheVertexFaceByFace)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager& manager = *box.manager;
  VyrQelTopFace* bottom = BottomFace(manager);
  ASSERT_NE(bottom, nullptr);
  std::map<const VyrQelTopFace*, VyrQelTopDomainContour*> contours;
  for (const auto& [cadFace, face] : box.faces)
    ASSERT_NE(box.DomainOn(face, contours[face]), nullptr);
  VyrQelTopEdgeUse* leaving = bottom->GetFirstContour()->GetComponentAt(0);
  VyrQelTopVertex* corner = StartOf(*leaving);

  VyrQelTopEdgeUse* prev = leaving;
  EXPECT_EQ(contours[bottom]->ChoosePrevFromFace(corner, leaving, prev), E_FAIL);
  EXPECT_EQ(prev, nullptr);

  int found = 0;
  for (const auto& [face, contour] : contours)
  {
    if (face == bottom)
      continue;
    VyrQelTopEdgeUse* arriving = nullptr;
    for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
      if (EndOf(*contour->GetComponentAt(i)) == corner)
        arriving = contour->GetComponentAt(i);
    if (!arriving)
      continue;  // a face away from the corner
    SCOPED_TRACE(face->GetTag());
    ++found;
    prev = nullptr;
    ASSERT_EQ(contour->ChoosePrevFromFace(corner, leaving, prev), S_OK);
    EXPECT_EQ(prev, arriving);
  }
  EXPECT_EQ(found, 2);

  // The use must leave the vertex given.
  prev = leaving;
  EXPECT_EQ(contours[bottom]->ChoosePrevFromFace(EndOf(*leaving), leaving, prev), E_FAIL);
  EXPECT_EQ(prev, nullptr);
  EXPECT_EQ(contours[bottom]->ChoosePrevFromFace(nullptr, leaving, prev), E_INVALIDARG);
  EXPECT_EQ(contours[bottom]->ChoosePrevFromFace(corner, nullptr, prev), E_INVALIDARG);
}

// A point of the face next to its border lies in the one sector the face has there, whether the border
// point is inside an edge or at a corner; a point of another face is refused.
TEST(DomainContour, APointOfTheFaceLiesInTheSectorAtItsBorder)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager& manager = *box.manager;
  VyrQelTopFace* face = BottomFace(manager);
  ASSERT_NE(face, nullptr);
  VyrQelTopEdgeUse* first = face->GetFirstContour()->GetComponentAt(0);
  VyrQelTopEdge* edge = first->GetEdge();
  const double middle = 0.5 * edge->GetLengthOnTess();
  double centre[3] = {5.0, 10.0, 0.0};
  VyrQel2DPointOnSupport onFace(box.support.get(), centre);
  ASSERT_EQ(onFace.LocateOnSupport(face->GetTessFace(), 0, 1, nullptr), S_OK);

  VyrQelArrayOfPtr uses;
  VyrQelArrayOfPtr currentUses;
  double* abscissas = nullptr;
  unsigned char inside = 1;
  // Inside an edge of the border, the face's use of it opens and closes the one sector.
  int sector = -1;
  ASSERT_EQ(face->GetOrderedListOfEdgeUse(edge, middle, nullptr, uses, currentUses, abscissas, inside,
                                          &onFace, nullptr, 0.0, &sector),
            S_OK);
  ASSERT_EQ(uses.Size(), 2);
  EXPECT_EQ(uses[1], first);
  EXPECT_EQ(uses[2], first);
  EXPECT_EQ(currentUses[1], first);
  EXPECT_EQ(inside, 0);
  EXPECT_EQ(sector, 0);
  ASSERT_NE(abscissas, nullptr);
  // The reference is sampled back along the use, the leaving use forward of the point.
  const double back = first->IsPositive() ? middle - abscissas[0] : abscissas[0] - middle;
  const double forward = first->IsPositive() ? abscissas[1] - middle : middle - abscissas[1];
  EXPECT_GT(back, 0.0);
  EXPECT_NEAR(forward, back, 1e-9);
  std::free(abscissas);
  abscissas = nullptr;

  // At a corner the arriving and the leaving use bound it.
  sector = -1;
  VyrQelTopVertex* corner = EndOf(*first);
  ASSERT_EQ(face->GetOrderedListOfEdgeUse(nullptr, 0.0, corner, uses, currentUses, abscissas, inside, &onFace,
                                          nullptr, 0.0, &sector),
            S_OK);
  ASSERT_EQ(uses.Size(), 2);
  EXPECT_EQ(sector, 0);
  EXPECT_EQ(inside, 0);
  std::free(abscissas);
  abscissas = nullptr;

  double side[3] = {0.0, 10.0, 15.0};
  VyrQelTopFace* otherFace = manager.RecoverTopFaceFromCoordinates(side);
  ASSERT_NE(otherFace, nullptr);
  VyrQel2DPointOnSupport elsewhere(box.support.get(), side);
  ASSERT_EQ(elsewhere.LocateOnSupport(otherFace->GetTessFace(), 0, 1, nullptr), S_OK);
  EXPECT_EQ(face->GetOrderedListOfEdgeUse(nullptr, 0.0, corner, uses, currentUses, abscissas, inside,
                                          &elsewhere, nullptr, 0.0, &sector),
            E_FAIL);
  EXPECT_EQ(uses.Size(), 0);
  EXPECT_EQ(abscissas, nullptr);
  // An edge the face does not use gives it no use there.
  std::set<const VyrQelTopEdge*> bounding;
  for (int i = 0; i < face->GetFirstContour()->GetNumberOfComponents(); ++i)
    bounding.insert(face->GetFirstContour()->GetComponentAt(i)->GetEdge());
  VyrQelTopEdge* away = nullptr;
  for (const auto& [cadEdge, candidate] : box.edges)
    if (!away && !bounding.count(candidate))
      away = candidate;
  ASSERT_NE(away, nullptr);
  EXPECT_EQ(face->GetOrderedListOfEdgeUse(away, 0.5 * away->GetLengthOnTess(), nullptr, uses, currentUses,
                                          abscissas, inside, nullptr, nullptr, 0.0, nullptr),
            E_FAIL);
  EXPECT_EQ(uses.Size(), 0);
  EXPECT_EQ(abscissas, nullptr);
}

// Two edges drawn inside the face from one vertex, run there and back by an internal-edge contour: the
// vertex lies inside the face, and the face's two sectors there are listed from the reference edge
// round to its use that leaves the vertex.
TEST(DomainContour, AVertexWhereTwoInternalEdgesMeetLiesInsideTheFace)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager& manager = *box.manager;
  VyrQelTopFace* face = BottomFace(manager);
  ASSERT_NE(face, nullptr);
  auto pointAt = [&](double x, double y) {
    double xyz[3] = {x, y, 0.0};
    auto point = std::make_unique<VyrQel2DPointOnSupport>(box.support.get(), xyz);
    EXPECT_EQ(point->LocateOnSupport(face->GetTessFace(), 0, 1, nullptr), S_OK);
    return point;
  };
  const auto centre = pointAt(5.0, 10.0);
  const auto left = pointAt(3.0, 10.0);
  const auto ahead = pointAt(5.0, 14.0);
  VyrQelTopVertex* vertex = manager.CreateVertexOnFace(centre.get());
  VyrQelTopVertex* ends[2] = {manager.CreateVertexOnFace(left.get()),
                              manager.CreateVertexOnFace(ahead.get())};
  ASSERT_NE(vertex, nullptr);
  const double targets[2][3] = {{3.0, 10.0, 0.0}, {5.0, 14.0, 0.0}};
  VyrQelTopFaceContour* internal = VyrQelTopFaceContour::CreateContour(
      &manager, face, static_cast<int>(VyrQelTopFaceContourType::InternalEdge));
  ASSERT_NE(internal, nullptr);
  std::vector<VyrQelTopEdgeUse*> owned;
  VyrQelTopEdge* edges[2] = {nullptr, nullptr};
  for (int i = 0; i < 2; ++i)
  {
    ASSERT_NE(ends[i], nullptr);
    const double points[6] = {5.0, 10.0, 0.0, targets[i][0], targets[i][1], targets[i][2]};
    edges[i] = manager.CreateEdgeOnFace(face, 1, vertex, ends[i], new VyrQelTessCurve(2, points, 1, nullptr));
    ASSERT_NE(edges[i], nullptr);
    RunThereAndBack(face, edges[i], internal, owned);
  }

  VyrQelArrayOfPtr uses;
  unsigned char inside = 0;
  EXPECT_EQ(OrderedUsesAt(face, vertex, uses, inside), S_OK);
  EXPECT_EQ(inside, 1);
  ASSERT_EQ(uses.Size(), 4);
  const auto* reference = static_cast<const VyrQelTopEdgeUse*>(uses[1]);
  const auto* closing = static_cast<const VyrQelTopEdgeUse*>(uses[4]);
  EXPECT_EQ(EndOf(*reference), vertex);
  EXPECT_EQ(closing->GetEdge(), reference->GetEdge());
  EXPECT_EQ(StartOf(*closing), vertex);
  const auto* out = static_cast<const VyrQelTopEdgeUse*>(uses[2]);
  const auto* in = static_cast<const VyrQelTopEdgeUse*>(uses[3]);
  EXPECT_NE(out->GetEdge(), reference->GetEdge());
  EXPECT_EQ(StartOf(*out), vertex);
  EXPECT_EQ(in->GetEdge(), out->GetEdge());
  EXPECT_EQ(EndOf(*in), vertex);
  for (VyrQelTopEdgeUse* use : owned)
    use->Release();
}

// An edge drawn on the bottom face of a loaded box from a corner to the face's centre, run there and back
// by an internal-edge contour.
struct DrawnFromCorner
{
  LoadedBox box;
  VyrQelTopFace* face = nullptr;
  VyrQelTopEdgeUse* arriving = nullptr;  // the outer contour's uses at the corner
  VyrQelTopEdgeUse* leaving = nullptr;
  VyrQelTopVertex* corner = nullptr;
  VyrQelTopEdge* drawn = nullptr;
  VyrQelTopFaceContour* internal = nullptr;
  std::vector<VyrQelTopEdgeUse*> owned;  // the uses of the drawn edge, out then back

  void Draw()
  {
    ASSERT_TRUE(box.Built());
    VyrQelTopManager& manager = *box.manager;
    face = BottomFace(manager);
    ASSERT_NE(face, nullptr);
    VyrQelTopFaceContour* outer = face->GetFirstContour();
    arriving = outer->GetComponentAt(0);
    leaving = outer->GetComponentAt(1);
    corner = EndOf(*arriving);
    ASSERT_EQ(StartOf(*leaving), corner);
    double at[3];
    corner->GetCoor(at);
    double inner[3] = {5.0, 10.0, 0.0};
    VyrQel2DPointOnSupport centre(box.support.get(), inner);
    ASSERT_EQ(centre.LocateOnSupport(face->GetTessFace(), 0, 1, nullptr), S_OK);
    VyrQelTopVertex* end = manager.CreateVertexOnFace(&centre);
    ASSERT_NE(end, nullptr);
    const double points[6] = {at[0], at[1], at[2], inner[0], inner[1], inner[2]};
    drawn = manager.CreateEdgeOnFace(face, 1, corner, end, new VyrQelTessCurve(2, points, 1, nullptr));
    ASSERT_NE(drawn, nullptr);
    internal = VyrQelTopFaceContour::CreateContour(&manager, face,
                                                   static_cast<int>(VyrQelTopFaceContourType::InternalEdge));
    ASSERT_NE(internal, nullptr);
    RunThereAndBack(face, drawn, internal, owned);
  }

  ~DrawnFromCorner()
  {
    for (VyrQelTopEdgeUse* created : owned)
      created->Release();
  }
};

// An edge drawn on the face from a corner into it, run there and back by an internal-edge contour, splits
// the face's one sector at the corner in two: from the arriving use to the drawn edge, and from the drawn
// edge back to the leaving use.
TEST(DomainContour, AnEdgeDrawnFromACornerSplitsTheSectorThere)
{
  DrawnFromCorner drawing;
  ASSERT_NO_FATAL_FAILURE(drawing.Draw());

  VyrQelArrayOfPtr uses;
  unsigned char inside = 1;
  EXPECT_EQ(OrderedUsesAt(drawing.face, drawing.corner, uses, inside), S_OK);
  EXPECT_EQ(inside, 0);
  ASSERT_EQ(uses.Size(), 4);
  const auto use = [&](int i) { return static_cast<const VyrQelTopEdgeUse*>(uses[i + 1]); };
  EXPECT_EQ(use(0), drawing.arriving);
  EXPECT_EQ(use(1)->GetEdge(), drawing.drawn);
  EXPECT_EQ(StartOf(*use(1)), drawing.corner);
  EXPECT_EQ(use(2)->GetEdge(), drawing.drawn);
  EXPECT_EQ(EndOf(*use(2)), drawing.corner);
  EXPECT_EQ(use(3), drawing.leaving);
}

// The drawn edge's contour counts as an edge on the face, active or not, and keeps the face from being
// empty; taken out of the chain it no longer does, and put back it heads the chain again.
TEST(DomainContour, TheContourOfAnEdgeDrawnOnTheFaceLeavesTheChainAndComesBackAtItsHead)
{
  DrawnFromCorner drawing;
  ASSERT_NO_FATAL_FAILURE(drawing.Draw());
  VyrQelTopFace* face = drawing.face;
  const auto inChain = [&] {
    int contours = 0;
    for (const VyrQelTopologicalObject* contour = face->GetFirstContour(); contour; contour = contour->GetNext())
      contours += contour == drawing.internal ? 1 : 0;
    return contours;
  };
  ASSERT_EQ(inChain(), 1);
  EXPECT_EQ(face->GetNumberOfEdgeOnFace(0), 1);
  EXPECT_EQ(face->GetNumberOfEdgeOnFace(1), 1);
  EXPECT_EQ(face->EmptyFace(), 1);
  drawing.drawn->SetNotActive();
  EXPECT_EQ(face->GetNumberOfEdgeOnFace(0), 1);
  EXPECT_EQ(face->GetNumberOfEdgeOnFace(1), 0);
  drawing.drawn->SetActive();

  // Only the drawn edge's own contour is taken out or put back.
  EXPECT_EQ(face->UpdateContourChainFromEdge(drawing.arriving->GetEdge(), 0), nullptr);
  EXPECT_EQ(face->UpdateContourChainFromEdge(drawing.drawn, 1), nullptr);
  EXPECT_EQ(face->UpdateContourChainFromEdge(drawing.drawn, 0), drawing.internal);
  EXPECT_EQ(inChain(), 0);
  EXPECT_EQ(face->GetNumberOfEdgeOnFace(0), 0);
  EXPECT_EQ(face->EmptyFace(), 0);
  EXPECT_EQ(face->UpdateContourChainFromEdge(drawing.drawn, 1), drawing.internal);
  EXPECT_EQ(face->GetFirstContour(), drawing.internal);
  EXPECT_EQ(inChain(), 1);
  EXPECT_EQ(face->GetNumberOfEdgeOnFace(0), 1);
  EXPECT_EQ(face->UpdateContourChainFromEdge(drawing.drawn, 1), nullptr);  // already back
  EXPECT_TRUE(TopologyIsSound(*drawing.box.manager));
}

// The sector at a border point of the drawing that a point of the face lies in; -1 when the call fails.
int SectorOf(const DrawnFromCorner& drawing, VyrQelTopEdge* edge, double abscissa, VyrQelTopVertex* vertex,
             const VyrQel2DPointOnSupport& point, const VyrQelTopEdgeUse* given, double givenAbscissa)
{
  VyrQelArrayOfPtr uses;
  VyrQelArrayOfPtr currentUses;
  double* abscissas = nullptr;
  unsigned char inside = 0;
  int sector = -1;
  const HRESULT ordered = drawing.face->GetOrderedListOfEdgeUse(edge, abscissa, vertex, uses, currentUses, abscissas,
                                                                inside, &point, given, givenAbscissa, &sector);
  std::free(abscissas);
  return ordered == S_OK ? sector : -1;
}

// A point of the face at the corner where an edge is drawn lies in the sector its angle falls in, from the
// arriving use to the drawn edge or from the drawn edge to the leaving use, whether or not the caller names
// the leaving use as the one it expects the point next to.
TEST(DomainContour, APointAtACornerSplitByADrawnEdgeLiesInTheSectorOfItsAngle)
{
  DrawnFromCorner drawing;
  ASSERT_NO_FATAL_FAILURE(drawing.Draw());
  double corner[3];
  double back[3];
  double ahead[3];
  drawing.corner->GetCoor(corner);
  StartOf(*drawing.arriving)->GetCoor(back);
  EndOf(*drawing.leaving)->GetCoor(ahead);
  const VyrMathVector at(corner[0], corner[1], corner[2]);
  const VyrMathVector alongBack = (VyrMathVector(back[0], back[1], back[2]) - at) / 10.0;  // a box side
  const VyrMathVector alongAhead = (VyrMathVector(ahead[0], ahead[1], ahead[2]) - at) / 20.0;
  const auto pointAt = [&](const VyrMathVector& xyz) {
    double coordinates[3] = {xyz[0], xyz[1], xyz[2]};
    auto point = std::make_unique<VyrQel2DPointOnSupport>(drawing.box.support.get(), coordinates);
    EXPECT_EQ(point->LocateOnSupport(drawing.face->GetTessFace(), 0, 1, nullptr), S_OK);
    return point;
  };
  // The drawn edge runs to the centre (5, 10), at about 63 degrees from the arriving edge.
  const auto nearArriving = pointAt(at + 2.0 * alongBack + 0.5 * alongAhead);
  const auto nearLeaving = pointAt(at + 0.5 * alongBack + 2.0 * alongAhead);
  for (const VyrQelTopEdgeUse* given : {static_cast<VyrQelTopEdgeUse*>(nullptr), drawing.leaving})
  {
    SCOPED_TRACE(given ? "the leaving use given" : "no use given");
    EXPECT_EQ(SectorOf(drawing, nullptr, 0.0, drawing.corner, *nearArriving, given, 0.0), 0);
    EXPECT_EQ(SectorOf(drawing, nullptr, 0.0, drawing.corner, *nearLeaving, given, 0.0), 2);
  }
}

// At the corner the drawn edge's use run out bounds the sector from the arriving use, its use run back
// the sector to the leaving use: a caller that names one of them as the use beside the point gets the
// sector that use bounds, for a point on either side of the edge or on the edge itself.
TEST(DomainContour, AUseOfTheDrawnEdgeGivenAtTheCornerNamesTheSectorItBounds)
{
  DrawnFromCorner drawing;
  ASSERT_NO_FATAL_FAILURE(drawing.Draw());
  VyrQelTopEdgeUse* out = drawing.owned[0];
  VyrQelTopEdgeUse* back = drawing.owned[1];
  ASSERT_EQ(StartOf(*out), drawing.corner);
  ASSERT_EQ(EndOf(*back), drawing.corner);
  const double middle = 0.5 * drawing.drawn->GetLengthOnTess();
  const auto pointAt = [&](double x, double y) {
    double xyz[3] = {x, y, 0.0};
    auto point = std::make_unique<VyrQel2DPointOnSupport>(drawing.box.support.get(), xyz);
    EXPECT_EQ(point->LocateOnSupport(drawing.face->GetTessFace(), 0, 1, nullptr), S_OK);
    return point;
  };
  // The drawn edge runs from the corner (10, 20) to the centre (5, 10); the use out has the face
  // towards -x, +y, on the side of the arriving use.
  const auto outSide = pointAt(9.0 - 0.894, 18.0 + 0.447);
  const auto backSide = pointAt(9.0 + 0.894, 18.0 - 0.447);
  const auto onEdge = pointAt(9.0, 18.0);
  struct Case
  {
    const char* name;
    const VyrQel2DPointOnSupport* point;
    const VyrQelTopEdgeUse* given;
    int sector;
  };
  for (const Case& c : {Case{"out side, use out", outSide.get(), out, 0},
                        Case{"back side, use back", backSide.get(), back, 2},
                        Case{"on the edge, use out", onEdge.get(), out, 0},
                        Case{"on the edge, use back", onEdge.get(), back, 2}})
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SectorOf(drawing, nullptr, 0.0, drawing.corner, *c.point, c.given, middle), c.sector);
  }
}

// At a point inside an edge drawn in the face, the face lies on both sides: the use run out to the centre
// bounds one sector, arriving at the point from behind and leaving it ahead, and the use run back bounds
// the other. A point of the face lies in the sector on its side, and the caller's use settles a point
// across from the reference direction.
TEST(DomainContour, APointBesideAnEdgeDrawnInTheFaceLiesInTheSectorOfItsSide)
{
  DrawnFromCorner drawing;
  ASSERT_NO_FATAL_FAILURE(drawing.Draw());
  VyrQelTopEdgeUse* out = drawing.owned[0];
  VyrQelTopEdgeUse* back = drawing.owned[1];
  ASSERT_TRUE(out->IsPositive());
  const double length = drawing.drawn->GetLengthOnTess();
  const double middle = 0.5 * length;

  VyrQelArrayOfPtr uses;
  VyrQelArrayOfPtr currentUses;
  double* abscissas = nullptr;
  unsigned char inside = 0;
  ASSERT_EQ(drawing.face->GetOrderedListOfEdgeUse(drawing.drawn, middle, nullptr, uses, currentUses, abscissas,
                                                  inside, nullptr, nullptr, 0.0, nullptr),
            S_OK);
  EXPECT_EQ(inside, 1);
  ASSERT_EQ(uses.Size(), 4);
  const VyrQelTopEdgeUse* expected[4] = {out, out, back, back};
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_EQ(uses[i + 1], expected[i]) << i;
    EXPECT_EQ(currentUses[i + 1], expected[i]) << i;
  }
  ASSERT_NE(abscissas, nullptr);
  // Each use is sampled on the side it comes from or goes to, as far on either side.
  EXPECT_LT(abscissas[0], middle);
  EXPECT_GT(abscissas[1], middle);
  EXPECT_NEAR(abscissas[1] - middle, middle - abscissas[0], 1e-9);
  EXPECT_EQ(abscissas[2], abscissas[1]);
  EXPECT_EQ(abscissas[3], abscissas[0]);
  std::free(abscissas);

  // The uses run round the face with it on their right seen from above: the drawn edge runs from the
  // corner (10, 20) to the centre (5, 10), so its use out has the face towards -x, +y.
  const auto pointAt = [&](double x, double y) {
    double xyz[3] = {x, y, 0.0};
    auto point = std::make_unique<VyrQel2DPointOnSupport>(drawing.box.support.get(), xyz);
    EXPECT_EQ(point->LocateOnSupport(drawing.face->GetTessFace(), 0, 1, nullptr), S_OK);
    return point;
  };
  // A little behind the middle (7.5, 15) towards the corner, one unit off either side.
  const auto outSide = pointAt(7.6 - 0.894, 15.2 + 0.447);
  const auto backSide = pointAt(7.6 + 0.894, 15.2 - 0.447);
  EXPECT_EQ(SectorOf(drawing, drawing.drawn, middle, nullptr, *outSide, nullptr, 0.0), 0);
  EXPECT_EQ(SectorOf(drawing, drawing.drawn, middle, nullptr, *backSide, nullptr, 0.0), 2);
  EXPECT_EQ(SectorOf(drawing, drawing.drawn, middle, nullptr, *outSide, out, middle), 0);
  EXPECT_EQ(SectorOf(drawing, drawing.drawn, middle, nullptr, *backSide, back, middle), 2);
}

// A vertex that ends the i-th use of a face's first contour lies on that face's border at 201 + i (the
// contour finds a vertex by the end vertices of its uses); a vertex off the face, or none, is on no
// border of it.
TEST(DomainContour, AFaceTellsWhichUseOfItsContoursEndsAtAVertex)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopFace* face = BottomFace(*box.manager);
  ASSERT_NE(face, nullptr);
  const VyrQelTopFaceContour* contour = face->GetFirstContour();
  ASSERT_EQ(contour->GetNumberOfComponents(), 4);
  std::set<const VyrQelTopVertex*> onFace;
  for (int i = 0; i < 4; ++i)
  {
    const VyrQelTopVertex* end = EndOf(*contour->GetComponentAt(i));
    onFace.insert(end);
    EXPECT_EQ(face->IsBorder(end), 201 + i) << i;
  }
  int off = 0;
  for (const auto& [cadVertex, vertex] : box.vertices)
    if (!onFace.count(vertex))
    {
      ++off;
      EXPECT_EQ(face->IsBorder(vertex), 0);
    }
  EXPECT_EQ(off, 4);
  EXPECT_EQ(face->IsBorder(nullptr), 0);
}

TEST(DomainContour, ACopiedDomainTakesTheContoursAndFacesOfTheOld)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager& manager = *box.manager;
  VyrQelTopFace* face = BottomFace(manager);
  VyrQelTopDomainContour* contour = nullptr;
  VyrQelTopDomain* domain = box.DomainOn(face, contour);
  ASSERT_NE(domain, nullptr);
  VyrQelListOfTopologicalObject domains;
  VyrQelListOfTopologicalObject contours;
  EXPECT_EQ(VyrQelTopDomain::BuildForbiddenVerticesList(domain, domains, contours, nullptr), E_INVALIDARG);
  // One contour of one domain: no vertex joins two contours of it.
  VyrQelListOfTopologicalObject forbidden(1);
  domains.VyrQelArrayOfPtr::Append(domain);
  contours.VyrQelArrayOfPtr::Append(contour);
  ASSERT_EQ(VyrQelTopDomain::BuildForbiddenVerticesList(domain, domains, contours, &forbidden), S_OK);
  EXPECT_EQ(forbidden.Size(), 0);

  const int domainsBefore = manager.GetNumberOfDomain();
  unsigned char removed = 0;
  VyrQelTopDomain* copy = domain->CreateDomainFrom(removed);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetNumberOfContour(), 1);
  EXPECT_EQ(copy->GetDomainContour(0)->GetNumberOfComponents(), 4);
  EXPECT_GE(copy->IsIn(face), 0);
  EXPECT_GE(face->IsIn(copy), 0);
  EXPECT_GT(copy->IsActive(), 0);  // the old domain's status, taken before it was made inactive
  if (removed)
    EXPECT_EQ(manager.GetNumberOfDomain(), domainsBefore);
  else
    EXPECT_EQ(domain->IsActive(), 0);
  // The uses now point to the copy's contour.
  EXPECT_EQ(copy->GetDomainContour(0)->GetComponentAt(0)->GetContour(), copy->GetDomainContour(0));
}

// Removing uses by their indices from the bottom face's contour: the uses left keep their order, each
// removed use gives back the one reference the contour held, an index given twice counts once, and a
// bad index changes nothing.
TEST(DomainContour, RemovingUsesByIndexReleasesEachOnceAndKeepsTheOrder)
{
  BottomContour bottom;
  ASSERT_NO_FATAL_FAILURE(bottom.Find());
  VyrQelTopContour* contour = bottom.contour;
  VyrQelTopEdgeUse** uses = bottom.uses;
  const auto references = References;
  unsigned long before[4];
  for (int i = 0; i < 4; ++i)
    before[i] = references(uses[i]);

  int outside[2] = {0, 4};
  EXPECT_EQ(contour->RemoveComponents(outside, 2), -1);
  int negative[1] = {-1};
  EXPECT_EQ(contour->RemoveComponents(negative, 1), -1);
  EXPECT_EQ(contour->RemoveComponents(nullptr, 1), -1);
  EXPECT_EQ(contour->RemoveComponents(outside, -1), -1);
  EXPECT_EQ(contour->RemoveComponents(outside, 0), 4);
  ASSERT_EQ(contour->GetNumberOfComponents(), 4);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(references(uses[i]), before[i]);

  int indices[3] = {3, 1, 3};
  EXPECT_EQ(contour->RemoveComponents(indices, 3), 2);
  ASSERT_EQ(contour->GetNumberOfComponents(), 2);
  EXPECT_EQ(contour->GetComponentAt(0), uses[0]);
  EXPECT_EQ(contour->GetComponentAt(1), uses[2]);
  EXPECT_EQ(references(uses[0]), before[0]);
  EXPECT_EQ(references(uses[1]), before[1] - 1);
  EXPECT_EQ(references(uses[2]), before[2]);
  EXPECT_EQ(references(uses[3]), before[3] - 1);
}

// Uses added at the front keep their given order ahead of the others, each referenced once; a
// negative count inserts nothing.
TEST(DomainContour, UsesAddedAtTheFrontKeepTheirOrderAndANegativeCountAddsNothing)
{
  BottomContour bottom;
  ASSERT_NO_FATAL_FAILURE(bottom.Find());
  VyrQelTopContour* contour = bottom.contour;
  VyrQelTopEdgeUse** uses = bottom.uses;
  const auto references = References;
  const unsigned long before2 = references(uses[2]);
  const unsigned long before3 = references(uses[3]);

  const VyrTestDevLogCapture log;
  EXPECT_EQ(contour->AddComponents(uses, -1, 1), 4);
  EXPECT_EQ(contour->AddComponents(nullptr, 2, 1), 4);
  EXPECT_EQ(contour->InsertComponents(uses[1], uses, -1), 1);
  EXPECT_EQ(log.Count("Invalid argument"), 3);
  EXPECT_EQ(contour->GetNumberOfComponents(), 4);

  VyrQelTopEdgeUse* front[2] = {uses[2], uses[3]};
  EXPECT_EQ(contour->AddComponents(front, 2, 1), 6);
  const VyrQelTopEdgeUse* expected[6] = {uses[2], uses[3], uses[0], uses[1], uses[2], uses[3]};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(contour->GetComponentAt(i), expected[i]) << i;
  EXPECT_EQ(references(uses[2]), before2 + 1);
  EXPECT_EQ(references(uses[3]), before3 + 1);
  // Taken out again, with the references they took.
  int added[2] = {0, 1};
  EXPECT_EQ(contour->RemoveComponents(added, 2), 4);
  EXPECT_EQ(contour->GetComponentAt(0), uses[0]);
  EXPECT_EQ(references(uses[2]), before2);
}

// Joining the contours of two neighbouring domains into a new contour of the first domain: this
// contour from the use given, then the other's from its use, each in its cyclic order.
TEST(DomainContour, JoiningTwoContoursMakesANewContourOfBothInCyclicOrder)
{
  LoadedBox box;
  BoxDomain bottom;
  BoxDomain side;
  ASSERT_NO_FATAL_FAILURE(BottomAndSideDomains(box, bottom, side));
  VyrQelTopDomainContour* contour = bottom.contour;
  VyrQelTopDomainContour* other = side.contour;
  VyrQelTopDomain* domain = bottom.domain;
  ASSERT_EQ(contour->GetNumberOfComponents(), 4);
  ASSERT_EQ(other->GetNumberOfComponents(), 4);
  std::vector<VyrQelTopEdgeUse*> mine;
  std::vector<VyrQelTopEdgeUse*> theirs;
  for (int i = 0; i < 4; ++i)
  {
    mine.push_back(contour->GetComponentAt(i));
    theirs.push_back(other->GetComponentAt(i));
  }

  VyrQelTopDomainContour* joined = reinterpret_cast<VyrQelTopDomainContour*>(1);
  EXPECT_EQ(contour->Include(nullptr, theirs[0], joined), E_INVALIDARG);
  EXPECT_EQ(joined, nullptr);
  EXPECT_EQ(contour->Include(theirs[0], theirs[1], joined), E_FAIL);  // not a use of this contour
  EXPECT_EQ(joined, nullptr);
  // The first entry is not a closed edge: nothing to make one contour of.
  EXPECT_EQ(contour->TransformInMonoContour(), -1);

  ASSERT_EQ(contour->Include(mine[2], theirs[3], joined), S_OK);
  ASSERT_NE(joined, nullptr);
  EXPECT_EQ(joined->GetDomain(), domain);
  const VyrQelTopEdgeUse* expected[8] = {mine[2], mine[3], mine[0], mine[1], theirs[3], theirs[0], theirs[1], theirs[2]};
  ASSERT_EQ(joined->GetNumberOfComponents(), 8);
  for (int i = 0; i < 8; ++i)
  {
    EXPECT_EQ(joined->GetComponentAt(i), expected[i]) << i;
    EXPECT_EQ(joined->GetComponentAt(i)->GetContour(), joined) << i;
  }
  EXPECT_EQ(contour->GetNumberOfComponents(), 0);
  EXPECT_FALSE(contour->IsActive());
  EXPECT_EQ(other->GetNumberOfComponents(), 4);  // left for the caller to remove
  // An empty contour has no first edge either.
  EXPECT_EQ(contour->TransformInMonoContour(), -1);
}

// How often a contour holds an edge: once for each edge of the bottom face, never for another edge,
// and, counted through the current edges, once for each of the two pieces an edge is cut into. The
// contour is frozen only while the simplification runs and one of its edges is frozen.
TEST(DomainContour, AFaceContourCountsItsEdgesAndTheirPiecesAndIsFrozenThroughThem)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopFace* face = BottomFace(*box.manager);
  ASSERT_NE(face, nullptr);
  VyrQelTopFaceContour* contour = face->GetFirstContour();
  ASSERT_EQ(contour->GetNumberOfComponents(), 4);
  std::set<const VyrQelTopEdge*> onFace;
  for (int i = 0; i < 4; ++i)
    onFace.insert(contour->GetEdgeAt(i));
  for (const auto& [cadEdge, edge] : box.edges)
  {
    const int wanted = onFace.count(edge) ? 1 : 0;
    EXPECT_EQ(contour->GetNbEdgesOccurences(edge, 0), wanted);
    EXPECT_EQ(contour->GetNbEdgesOccurences(edge, 1), wanted);
  }
  EXPECT_EQ(contour->GetNbEdgesOccurences(nullptr, 0), 0);

  // The first edge cut at its middle: its two pieces are its current edges.
  VyrQelTopEdge* edge = contour->GetEdgeAt(0);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetVertices(start, end);
  VyrQelTopVertexCut* middle = box.manager->CreateVertexCut(edge, 0.5, 1);
  ASSERT_NE(middle, nullptr);
  VyrQelTopEdgeCut* first = box.manager->CreateEdgeCut(edge, 0, start, middle);
  VyrQelTopEdgeCut* second = box.manager->CreateEdgeCut(edge, 0, middle, end);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  edge->SetChild(first);
  VyrQelTopLists::Append(*edge->GetHChildren(), second);
  EXPECT_EQ(contour->GetNbEdgesOccurences(first, 1), 1);
  EXPECT_EQ(contour->GetNbEdgesOccurences(second, 1), 1);
  EXPECT_EQ(contour->GetNbEdgesOccurences(first, 0), 0);
  EXPECT_EQ(contour->IsEdgeIn(second, 1), 0);
  EXPECT_EQ(contour->IsEdgeIn(second, 0), -1);

  EXPECT_FALSE(contour->IsFrozen());
  second->SetStatus(second->GetStatus() | static_cast<int>(VyrQelTopStatus::Frozen));
  EXPECT_FALSE(contour->IsFrozen());  // frozen only while the simplification runs
  box.manager->SetStep(VyrQelStepSimplificationRunning);
  EXPECT_TRUE(contour->IsFrozen());
  second->SetStatus(second->GetStatus() & ~static_cast<int>(VyrQelTopStatus::Frozen));
  EXPECT_FALSE(contour->IsFrozen());
  box.manager->SetStep(static_cast<VyrQelSurfaceMeshStep>(0));
}

// The iterator over an edge's uses gives nothing until it is set on an edge, refuses no edge, and
// from a use it was started at gives the uses after it round the chain, the start last of all never.
TEST(DomainContour, TheUsesOfAnEdgeAreWalkedFromTheUseAfterTheStart)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopEdgeUseIterator iterator;
  EXPECT_EQ(iterator.Next(), nullptr);
  EXPECT_EQ(iterator.Reset(nullptr, 0, nullptr), E_INVALIDARG);
  VyrQelTopEdge* edge = box.edges.begin()->second;
  VyrQelTopEdgeUse* first = edge->GetFirstUse();
  ASSERT_NE(first, nullptr);
  VyrQelTopEdgeUse* second = first->GetNextRadial();
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(second->GetNextRadial(), nullptr);  // an edge of the box bounds two faces
  ASSERT_EQ(iterator.Reset(edge, 0, nullptr), S_OK);
  EXPECT_EQ(iterator.Next(), first);
  EXPECT_EQ(iterator.Next(), second);
  EXPECT_EQ(iterator.Next(), nullptr);
  ASSERT_EQ(iterator.Reset(edge, 0, second), S_OK);
  EXPECT_EQ(iterator.Next(), first);
  EXPECT_EQ(iterator.Next(), nullptr);
}

// The points of a contour run once round it, each joint once; the abscissa after the last point
// closes the polyline back to the first. A range outside the contour, or reversed, gives nothing.
TEST(DomainContour, TheCoordinatesOfAContourRunOnceRoundItAndCloseOnTheFirstPoint)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopFace* face = BottomFace(*box.manager);
  ASSERT_NE(face, nullptr);
  VyrQelTopContour* contour = face->GetFirstContour();
  ASSERT_NE(contour, nullptr);
  ASSERT_EQ(contour->GetNumberOfComponents(), 4);
  const double sides[2] = {contour->GetEdgeAt(1)->GetLengthOnTess(),
                           contour->GetEdgeAt(2)->GetLengthOnTess()};

  const struct
  {
    int first;
    int last;
    double closedLength;  // negative: refused
  } ranges[] = {
      {0, 4, 60.0}, {1, 3, sides[0] + sides[1] + std::sqrt(sides[0] * sides[0] + sides[1] * sides[1])},
      {2, 2, 0.0},  {-1, 2, -1.0},
      {1, 5, -1.0}, {3, 1, -1.0},
  };
  for (const auto& range : ranges)
  {
    SCOPED_TRACE(std::to_string(range.first) + " to " + std::to_string(range.last));
    int count = -1;
    float* points = nullptr;
    float* abscissas = nullptr;
    const HRESULT code = contour->GetCoordinates(range.first, range.last, count, points, abscissas, 1);
    if (range.closedLength < 0.0)
    {
      EXPECT_EQ(code, E_FAIL);
      EXPECT_EQ(count, 0);
      EXPECT_EQ(points, nullptr);
      EXPECT_EQ(abscissas, nullptr);
      continue;
    }
    ASSERT_EQ(code, S_OK);
    ASSERT_NE(abscissas, nullptr);
    EXPECT_NEAR(abscissas[count], range.closedLength, 1e-3);
    for (int i = 0; i < count; ++i)
      for (int j = i + 1; j < count; ++j)
        EXPECT_FALSE(points[3 * i] == points[3 * j] && points[3 * i + 1] == points[3 * j + 1] &&
                     points[3 * i + 2] == points[3 * j + 2])
            << i << " " << j;
    std::free(points);
    std::free(abscissas);
  }
  // The full contour's corners are all kept.
  int count = 0;
  float* points = nullptr;
  float* abscissas = nullptr;
  ASSERT_EQ(contour->GetCoordinates(count, points, abscissas, 0), S_OK);
  EXPECT_GE(count, 4);
  EXPECT_NEAR(abscissas[count], 60.0, 1e-3);
  std::free(points);
  std::free(abscissas);
}

// A step along a contour crosses into the next or previous use and lands at the same distance
// along the contour, whatever the senses of the uses; a step as long as the contour, a place off
// the edge or a use of another contour is refused.
TEST(DomainContour, AStepAlongTheContourCrossesItsJointsInEitherSense)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopFace* face = BottomFace(*box.manager);
  ASSERT_NE(face, nullptr);
  VyrQelTopContour* contour = face->GetFirstContour();
  ASSERT_NE(contour, nullptr);
  ASSERT_EQ(contour->GetNumberOfComponents(), 4);
  VyrQelTopEdgeUse* uses[4];
  double lengths[4];
  for (int i = 0; i < 4; ++i)
  {
    uses[i] = contour->GetComponentAt(i);
    lengths[i] = uses[i]->GetEdge()->GetLengthOnTess();
  }
  // The abscissa on a use's edge at a given distance from the use's start.
  const auto along = [&](int i, double distance) {
    return uses[i]->IsPositive() ? distance : lengths[i] - distance;
  };
  const double start = along(0, 0.0);
  const struct
  {
    double from;
    double step;
    int use;
    double abscissa;
  } steps[] = {
      {start, 0.5 * lengths[0], 0, along(0, 0.5 * lengths[0])},
      {start, lengths[0] + 0.25 * lengths[1], 1, along(1, 0.25 * lengths[1])},
      {start, lengths[0] + lengths[1] + 0.5 * lengths[2], 2, along(2, 0.5 * lengths[2])},
      {start, -0.25 * lengths[3], 3, along(3, 0.75 * lengths[3])},
      {along(0, 0.5 * lengths[0]), -0.5 * lengths[0] - lengths[3] - 0.1 * lengths[2], 2,
       along(2, 0.9 * lengths[2])},
  };
  for (const auto& test : steps)
  {
    SCOPED_TRACE(test.step);
    VyrQelTopEdgeUse* found = nullptr;
    double abscissa = -1.0;
    ASSERT_EQ(contour->ComputeStep(uses[0], test.from, test.step, found, abscissa), S_OK);
    EXPECT_EQ(found, uses[test.use]);
    EXPECT_NEAR(abscissa, test.abscissa, 1e-6);
  }

  VyrQelTopEdgeUse* found = uses[1];
  double abscissa = 0.0;
  EXPECT_EQ(contour->ComputeStep(uses[0], start, contour->GetLengthOnTess(), found, abscissa), E_INVALIDARG);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(abscissa, -1.0);
  EXPECT_EQ(contour->ComputeStep(uses[0], lengths[0] + 1.0, 1.0, found, abscissa), E_INVALIDARG);
  EXPECT_EQ(contour->ComputeStep(nullptr, 0.0, 1.0, found, abscissa), E_INVALIDARG);
  double top[3] = {5.0, 10.0, 30.0};
  VyrQelTopFace* topFace = box.manager->RecoverTopFaceFromCoordinates(top);
  ASSERT_NE(topFace, nullptr);
  EXPECT_EQ(contour->ComputeStep(topFace->GetFirstContour()->GetComponentAt(0), 0.0, 1.0, found, abscissa),
            E_FAIL);
  EXPECT_EQ(found, nullptr);

  // A length along the contour names the use that reaches it and the place on its edge.
  ASSERT_EQ(contour->GetComponentFromAbs(lengths[0] + 0.25 * lengths[1], found, abscissa), S_OK);
  EXPECT_EQ(found, uses[1]);
  EXPECT_NEAR(abscissa, along(1, 0.25 * lengths[1]), 1e-6);
  ASSERT_EQ(contour->GetComponentFromAbs(contour->GetLengthOnTess(), found, abscissa), S_OK);
  EXPECT_EQ(found, uses[3]);
  EXPECT_NEAR(abscissa, along(3, lengths[3]), 1e-6);
  EXPECT_EQ(contour->GetComponentFromAbs(-1.0, found, abscissa), E_UNEXPECTED);
  EXPECT_EQ(contour->GetComponentFromAbs(contour->GetLengthOnTess() + 1.0, found, abscissa), E_UNEXPECTED);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(abscissa, -1.0);
}
