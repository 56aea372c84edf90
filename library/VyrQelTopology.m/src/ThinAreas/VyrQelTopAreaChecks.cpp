// The consistency check of a thin area, its dump, and where it stands against edges and edge uses.
#include "VyrMathPoint.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopAreaManager.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kDumpMinLength = 1e-6;  // the side length below which the dump takes the end widths
// Under these kinds side 1 counts as a point, and Check then accepts its vertices at either end of
// the edge use. The mask below does the same for side 2.
constexpr int kPointSide1Kinds =
    VyrQelTopAreaIsHalfPoint1 | VyrQelTopAreaIsPoint | VyrQelTopAreaIsHalfClosed2HalfPoint1;
constexpr int kPointSide2Kinds =
    VyrQelTopAreaIsHalfPoint2 | VyrQelTopAreaIsPoint | VyrQelTopAreaIsHalfClosed1HalfPoint2;

// The trace channel has to be set up before Check or Dump prints, because the pointer is
// dereferenced here.
VyrTrace& Print() { return *VyrQelTraceServices::_Print; }

VyrMathPoint Coordinates(VyrQelTopPositionOnArea& position)
{
  double xyz[3] = {0.0, 0.0, 0.0};
  position.GetCoor(xyz);
  return VyrMathPoint(xyz);
}

// The current vertex of a position, or null.
VyrQelTopVertex* CurrentVertex(const VyrQelTopPositionOnArea* position)
{
  VyrQelTopVertex* vertex = position->GetVertex();
  // Edge uses report their current vertices, so a position's vertex is brought to the same form
  // before the two are compared. A vertex without a current one stands for itself.
  VyrQelTopVertex* current = vertex ? vertex->GetCurrentVertex() : nullptr;
  return current ? current : vertex;
}
}  // namespace

// The result is a bit set: 1 and 2 tell which sides lie on the edge, 4 and 16 put the side's start
// at the low or high end of the edge, 8 and 32 do so for the side's end. With a tolerance of 0.01,
// side 1 running from 0 to 10 on an edge of length 10 gives 1 + 4 + 32 = 37. Zero means that
// neither side lies on the edge.
int VyrQelTopArea::IsOnEdge(VyrQelTopEdge* edge) const
{
  if (!edge || !_Manager || !_Start1 || !_Start2)
    return 0;
  const VyrQelTopEdgeUse* use1 = GetEdgeUse(1);
  const VyrQelTopEdgeUse* use2 = GetEdgeUse(2);
  int bits = 0;
  if (use1 && use1->GetEdge() == edge)
    bits |= 1;
  if (use2 && use2->GetEdge() == edge)
    bits |= 2;
  if (!bits)
    return 0;
  // When both sides lie on the edge, the extremity bits describe side 2 alone.
  const int side = bits & 2 ? 2 : 1;
  const double tol = Tolerance();
  const double length = edge->GetLengthOnTess();
  const double start = GetPtOnArea(side, 1)->GetAbscissa();
  const double end = GetPtOnArea(side, 2)->GetAbscissa();
  // The low end is tested first, so on an edge shorter than the tolerance a position near both
  // ends is reported at the low one.
  if (start <= tol)
    bits |= 4;
  else if (start >= length - tol)
    bits |= 16;
  if (end <= tol)
    bits |= 8;
  else if (end >= length - tol)
    bits |= 32;
  return bits;
}

// Tells whether an edge use closes the strip at its start (1), at its end (2) or at neither (0).
// Vertices, contour neighbours and IsClosedArea must all agree before an end is reported.
int VyrQelTopArea::IsEdgeUseExtremity(VyrQelTopEdgeUse* edgeUse) const
{
  if (!edgeUse || !_Start1 || !_Start2 || !_End1 || !_End2)
    return 0;
  VyrQelTopVertex* first = nullptr;
  VyrQelTopVertex* last = nullptr;
  edgeUse->GetCurrentVertices(first, last);
  // Side 2 runs against side 1 along the contour, so a use closing the start comes after side 2
  // and before side 1, going from the vertex of _Start2 to that of _Start1. At the other end the
  // roles swap.
  if (_Start2->GetVertex() == first && _Start1->GetVertex() == last &&
      GetEdgeUse(2) == edgeUse->GetPrevInContour() && GetEdgeUse(1) == edgeUse->GetNextInContour() &&
      IsClosedArea(1, 1.5, 1, 0.0) == 1)
    return 1;
  if (_End1->GetVertex() == first && _End2->GetVertex() == last &&
      GetEdgeUse(1) == edgeUse->GetPrevInContour() && GetEdgeUse(2) == edgeUse->GetNextInContour() &&
      IsClosedArea(2, 1.5, 1, 0.0) == 1)
    return 2;
  return 0;
}

// Tests run from the basic links to the finer topology, and later ones use pointers that earlier
// ones have proved non-null, so their order matters. The first failure ends the check. A deleted
// area passes untested unless evenDeleted is set.
HRESULT VyrQelTopArea::Check(unsigned char evenDeleted)
{
  if (IsDeleted() && !evenDeleted)
    return S_OK;
  if (!_Manager || !_Start1 || !_End1 || !_Start2 || !_End2)
    return VYR_FAIL("the area lacks its manager or a side position");
  const auto fault = [this](const char* format) {
    Print().TraPrint(format, _Tag);
    return VYR_FAIL("the area fails its check");
  };
  // Used where the relation between the two sides is at fault, so that the trace also shows both
  // of them in full.
  const auto faultDumped = [this](const char* format) {
    Print().TraPrint(format, _Tag);
    Dump();
    return VYR_FAIL("the area fails its check");
  };
  const double tol = Tolerance();
  VyrQelTopEdgeUse* use1 = GetEdgeUse(1);
  VyrQelTopEdgeUse* use2 = GetEdgeUse(2);
  if (!use1 || !use2)
    return fault("\n -Check KO : no edgeUse pour la zone mince %d \n");
  VyrQelTopEdge* edge1 = _Start1->GetEdge();
  VyrQelTopEdge* edge2 = _Start2->GetEdge();
  if (!edge1 || !edge2 || edge1 != _End1->GetEdge() || edge2 != _End2->GetEdge())
    return fault("\n -Check KO : no edge pour la zone mince %d \n");
  if (!edge1->IsActive() || !edge1->IsExternal())
    return fault("\n -Check KO : side1 non externe ou non active pour la zone mince %d \n");
  if (!edge2->IsActive() || !edge2->IsExternal())
    return fault("\n -Check KO : side2 non externe ou non active pour la zone mince %d \n");
  if (use1->GetEdge() != edge1 || use2->GetEdge() != edge2)
    return fault("\n -Check KO : edgeUse inconsistent with edge pour la zone mince %d \n");
  // GetDistance is signed: a side may shrink to nothing or turn back by no more than the
  // tolerance. Side 2 is measured from its end to its start because it runs the other way.
  if (_Start1->GetDistance(_End1) < -tol)
    return fault("\n -Check KO : abscisses 1 incoherentes pour la zone mince %d \n");
  if (_End2->GetDistance(_Start2) < -tol)
    return fault("\n -Check KO : abscisses 2 incoherentes pour la zone mince %d \n");
  const int kind = _Status & kVyrQelTopAreaKindMask;
  // An open area may lie between the two uses of one edge, but then its sides must occupy separate
  // stretches of that edge.
  if (kind == VyrQelTopAreaIsOpen && use1 != use2 && edge1 == edge2)
  {
    const double low1 = std::min(_Start1->GetAbscissa(), _End1->GetAbscissa());
    const double high1 = std::max(_Start1->GetAbscissa(), _End1->GetAbscissa());
    const double low2 = std::min(_Start2->GetAbscissa(), _End2->GetAbscissa());
    const double high2 = std::max(_Start2->GetAbscissa(), _End2->GetAbscissa());
    // The difference is the length shared by both stretches, negative when they are apart.
    // Stretches 0 to 6 and 4 to 10 share 6 - 4 = 2 and fail, while 0 to 5 and 5 to 10 share 0 and
    // pass.
    if (std::min(high1, high2) - std::max(low1, low2) > tol)
      return faultDumped(
          "\n -Check KO : edge voit de part et d'autre de ses edgeUses la m\xeame zone mince  %d \n");
  }
  const char* const positionFaults[] = {
      "Check KO _PtDebOnEdge1 : chk=%d\n", "Check KO _PtFinOnEdge1 : chk=%d\n",
      "Check KO _PtDebOnEdge2 : chk=%d\n", "Check KO _PtFinOnEdge2 : chk=%d\n"};
  // The order must match that of positionFaults, since one index picks both the position and its
  // message.
  const VyrQelTopPositionOnArea* const positions[] = {_Start1, _End1, _Start2, _End2};
  for (int i = 0; i < 4; ++i)
    if (const short code = positions[i]->Check(); code != 0)
    {
      positions[i]->Dump();
      Print().TraPrint(positionFaults[i], code);
      return VYR_FAIL("a side position of the area fails its check");
    }

  // A vertex of a position is the end of its use that the side's direction puts there.
  const auto vertexFits = [](const VyrQelTopPositionOnArea* position, VyrQelTopEdgeUse* use, bool atUseStart,
                             bool sideIsPoint) {
    // A position inside an edge has no vertex, and there is then nothing to compare.
    VyrQelTopVertex* vertex = CurrentVertex(position);
    if (!vertex)
      return true;
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* last = nullptr;
    use->GetCurrentVertices(first, last);
    // Both positions of a point side stand at one place, which may be either end of the use.
    if (sideIsPoint)
      return vertex == first || vertex == last;
    return vertex == (atUseStart ? first : last);
  };
  const bool point1 = (kind & kPointSide1Kinds) != 0;
  const bool point2 = (kind & kPointSide2Kinds) != 0;
  // Side 1 follows its use, so its start belongs to the first vertex and its end to the last. Side
  // 2 goes against its use, hence the swapped flags.
  if (!vertexFits(_Start1, use1, true, point1) || !vertexFits(_End1, use1, false, point1) ||
      !vertexFits(_Start2, use2, false, point2) || !vertexFits(_End2, use2, true, point2))
    return fault("\n -Check KO : vertex incoherent pour la zone mince %d \n");

  VyrQelTopDomainContour* contour1 = use1->GetContour();
  VyrQelTopDomainContour* contour2 = use2->GetContour();
  if (!contour1 || !contour2)
  {
    // Only a collapsed edge may be without a contour. The area is then accepted here, as the
    // domain and tip tests below need both contours.
    if ((!contour1 && !edge1->IsCollapsed()) || (!contour2 && !edge2->IsCollapsed()))
      return fault("\n -Check KO : Pas de contour pour la zone mince %d \n");
    return S_OK;
  }
  if (!contour1->GetDomain() || contour1->GetDomain() != contour2->GetDomain())
    return faultDumped("\n -Check KO : Pas de domain ou domaines differents pour la zone mince %d \n");
  // What follows concerns pointed areas. For the others the two sides may lie on different
  // contours, provided that the domain is the same.
  if (!Is(kVyrQelTopAreaPointedMask))
    return S_OK;

  if (contour1 != contour2)
    return faultDumped("\n -Check KO : Contours diff\xe9rents pour la zone mince pointe %d \n");
  const bool pointedStart = Is(VyrQelTopAreaIsEnd1Pointe) != 0;
  const bool pointedEnd = Is(VyrQelTopAreaIsEnd2Pointe) != 0;
  VyrQelTopVertex* startVertex = CurrentVertex(_Start1);
  VyrQelTopVertex* endVertex = CurrentVertex(_End1);
  // The sides meet at a tip, so their positions there must share one vertex. A tip where side 1
  // has no vertex is not compared.
  if ((pointedStart && startVertex && startVertex != CurrentVertex(_Start2)) ||
      (pointedEnd && endVertex && endVertex != CurrentVertex(_End2)))
    return faultDumped("\n -Check KO : Vertex diff\xe9rents pour la zone mince pointe %d \n");
  // At the start tip the contour passes from side 2 to side 1, and at the end tip from side 1 to
  // side 2. No other use may come between them.
  if ((pointedStart && startVertex && use1->GetPrevInContour() != use2) ||
      (pointedEnd && endVertex && use2->GetPrevInContour() != use1))
    return faultDumped("\n -Check KO : EdgeUses non cons\xe9"
                       "cutives pour la zone mince pointe %d \n");
  const bool withVertex = (pointedStart && startVertex) || (pointedEnd && endVertex);
  // An edge can meet itself at a vertex only when it is a loop, so one edge on both sides of a tip
  // vertex has to be closed.
  if (edge1 == edge2 && !edge1->IsLoop() && withVertex)
    return faultDumped("\n -Check KO : Edges identiques pour la zone mince pointe %d \n");
  return S_OK;
}

// Prints nothing unless all four positions exist. It tolerates missing edges, uses, contours and
// domains, because Check also calls it on areas that have just failed.
void VyrQelTopArea::Dump()
{
  if (!_Start1 || !_End1 || !_Start2 || !_End2)
    return;
  VyrTrace& print = Print();
  print.TraPrint(" ******   Begin Dump Area   ************* \n\n");
  print.TraPrint(" *** Thin area tag: %d \n", _Tag);
  if (IsDeleted())
    print.TraPrint("\n Deleted thin area\n");
  double maxWidth = 0.0;
  double minWidth = 0.0;
  double meanWidth = 0.0;
  // The widths are left out when they cannot be computed, and the rest of the dump goes on.
  if (SUCCEEDED(GetWidths(maxWidth, minWidth, meanWidth, nullptr, nullptr, 1, kDumpMinLength)))
  {
    print.TraPrint("MinWidth of thin area : %f\n", minWidth);
    print.TraPrint("MaxWidth of thin area : %f\n", maxWidth);
  }
  const char* const names[] = {"PtDeb side 1", "PtFin side 1", "PtDeb side 2", "PtFin side 2"};
  VyrQelTopPositionOnArea* const positions[] = {_Start1, _End1, _Start2, _End2};
  for (int i = 0; i < 4; ++i)
  {
    const VyrMathPoint point = Coordinates(*positions[i]);
    print.TraPrint("%s: %f, %f, %f\n", names[i], point.Data()[0], point.Data()[1], point.Data()[2]);
  }
  for (int side = 1; side <= 2; ++side)
  {
    VyrQelTopPositionOnArea* start = GetPtOnArea(side, 1);
    VyrQelTopPositionOnArea* end = GetPtOnArea(side, 2);
    VyrQelTopEdge* edge = start->GetEdge();
    print.TraPrint("\n *** Side %d \n", side);
    if (edge)
      print.TraPrint("      %s associated : %d \n", edge->IsA(), static_cast<int>(edge->GetTag()));
    for (VyrQelTopPositionOnArea* position : {start, end})
      if (VyrQelTopVertex* vertex = position->GetVertex())
        print.TraPrint("      %s : %d \n", vertex->IsA(), static_cast<int>(vertex->GetTag()));
    const VyrQelTopEdgeUse* use = GetEdgeUse(side);
    // Without a common edge use the side has no length or orientation to print, so the loop goes
    // on to the next side.
    if (!use)
    {
      print.TraPrint("     Les deux points ne sont pas portes par la meme edgeUse \n");
      continue;
    }
    const double edgeLength = edge ? edge->GetLengthOnTess() : 0.0;
    // GetLength works on a copy, which keeps the loop counter out of its reach.
    int which = side;
    const double length = GetLength(which);
    print.TraPrint("     Edge length : %f \n", edgeLength);
    print.TraPrint("     Side length : %f (%f of the edge) \n", length,
                   edgeLength > 0.0 ? length / edgeLength : 0.0);
    print.TraPrint("     Abscissas : %f, %f \n", start->GetAbscissa(), end->GetAbscissa());
    print.TraPrint(use->IsPositive() ? "     Orientation (+) \n" : "     Orientation (-) \n");
  }
  VyrQelTopEdgeUse* use1 = GetEdgeUse(1);
  VyrQelTopEdgeUse* use2 = GetEdgeUse(2);
  if (use1 && use2)
  {
    print.TraPrint("\n *** Status of thin area\n");
    const struct
    {
      int bit;
      const char* name;
    } statuses[] = {{VyrQelTopAreaIsPoint, "VyrQelTopAreaIsPoint"},
                    {VyrQelTopAreaIsHalfPoint1, "VyrQelTopAreaIsHalfPoint1"},
                    {VyrQelTopAreaIsHalfClosed2HalfPoint1, "VyrQelTopAreaIsHalfClosed2HalfPoint1"},
                    {VyrQelTopAreaIsHalfPoint2, "VyrQelTopAreaIsHalfPoint2"},
                    {VyrQelTopAreaIsHalfClosed1HalfPoint2, "VyrQelTopAreaIsHalfClosed1HalfPoint2"},
                    {VyrQelTopAreaIsOpen, "VyrQelTopAreaIsOpen"},
                    {VyrQelTopAreaIsHalfClosed1, "VyrQelTopAreaIsHalfClosed1"},
                    {VyrQelTopAreaIsHalfClosed2, "VyrQelTopAreaIsHalfClosed2"},
                    {VyrQelTopAreaIsClosed, "VyrQelTopAreaIsClosed"},
                    {VyrQelTopAreaIsEnd1Pointe, "VyrQelTopAreaIsEnd1Pointe"},
                    {VyrQelTopAreaIsEnd2Pointe, "VyrQelTopAreaIsEnd2Pointe"}};
    bool named = false;
    // Each bit is tested by itself, so an area that is both open and pointed prints two names.
    for (const auto& status : statuses)
      if (Is(status.bit))
      {
        print.TraPrint("     %s \n", status.name);
        named = true;
      }
    // The line stands only when no status was named.
    if (!named)
      print.TraPrint("     No shape status \n");
    VyrQelTopEdgeUse* const uses[] = {use1, use2};
    for (int i = 0; i < 2; ++i)
    {
      VyrQelTopDomainContour* contour = uses[i]->GetContour();
      // A tag of 0 stands for a missing contour, and likewise for a missing domain below.
      print.TraPrint("     Contour _EdgeUse%d : %d \n", i + 1,
                     contour ? static_cast<int>(contour->GetTag()) : 0);
      VyrQelTopDomain* domain = contour ? contour->GetDomain() : nullptr;
      print.TraPrint("     Domaine%d : %d \n", i + 1, domain ? static_cast<int>(domain->GetTag()) : 0);
    }
  }
  print.TraPrint(" ******   End Dump Area   ************* \n\n");
}
