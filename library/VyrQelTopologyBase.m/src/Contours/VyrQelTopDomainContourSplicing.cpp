// Splicing domain contours: another contour taken in behind a use or at a vertex, a contour of one
// closed edge joined to its neighbour, and a new contour made of two.
//
// The checks come first, with their codes; a splice then goes through whole, and a contour that
// fails its check afterwards is reported, not undone.
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <cstdint>
#include <vector>

namespace
{
// Codes of the splicing operations.
constexpr short kNoOther = -10;
constexpr short kAfterNotHere = -11;
// The checks below compare positions with zero: a negative result from IsComponentIn or IsVertexIn
// means that the use or vertex is absent.
constexpr short kFromNotThere = -12;
constexpr short kPrevWithoutContour = -14;
constexpr short kActivityDiffers = -20;
constexpr short kVertexMismatch = -5;
constexpr short kNoDomain = -6;
constexpr short kMissingArgument = -9;
constexpr short kVertexNotInOther = -1;
// The one positive code of this group. The code that ChoosePrev itself gave goes to the trace, and
// the caller sees this one.
constexpr short kChoosePrevFailed = 62;

// Compares only whether each value is above zero, so two different positive values count as the
// same activity.
bool SameActivity(const VyrQelTopologicalObject& a, const VyrQelTopologicalObject& b)
{
  return (a.IsActive() > 0) == (b.IsActive() > 0);
}

// The current vertex of the native end (end 1) or start (end 0) of a use; null without one.
VyrQelTopVertex* CurrentEnd(const VyrQelTopEdgeUse& use, int end)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* last = nullptr;
  use.GetVertices(start, last);
  VyrQelTopVertex* native = end ? last : start;
  // The splice checks compare current vertices, not native ones, so two uses whose native ends
  // differ still meet when both ends lead to the same current vertex.
  return native ? native->GetCurrentVertex() : nullptr;
}

// Narrows the pointer to the unsigned that the %x of the traces expects. On a 64-bit platform the
// upper half is lost, so the value serves for reading a trace and not for identifying an object.
unsigned Address(const void* pointer)
{
  return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(pointer));
}
}  // namespace

// The splice proper, where the vertex form and TransformInMonoContour both end. With this contour
// [a b c], other [x y z], after b and from y, the result is [a b y z x c]. The codes returned
// before the domains are merged leave both contours untouched. Past that point other is emptied,
// removed and released, so the caller must not go on using it unless it holds a reference of its
// own.
short VyrQelTopDomainContour::Include(VyrQelTopDomainContour* other, VyrQelTopEdgeUse* after,
                                      VyrQelTopEdgeUse* from)
{
  if (!other || other == this)
    return kNoOther;
  if (!after || IsComponentIn(after) < 0)
    return kAfterNotHere;
  if (!from || other->IsComponentIn(from) < 0)
    return kFromNotThere;
  if (!SameActivity(*this, *other))
    return kActivityDiffers;
  VyrQelTopVertex* afterEnd = CurrentEnd(*after, 1);
  VyrQelTopVertex* fromStart = CurrentEnd(*from, 0);
  // The chain of uses stays continuous only if after ends where from starts. A missing vertex on
  // either side is refused too, since two nulls would otherwise compare equal.
  if (!afterEnd || !fromStart || afterEnd != fromStart)
    return kVertexMismatch;
  VyrQelTopDomain* domain = GetDomain();
  VyrQelTopDomain* otherDomain = other->GetDomain();
  if (!domain || !otherDomain)
    return kNoDomain;
  // The domains are merged while both contours still hold their uses. When the two contours
  // already share a domain there is nothing to merge.
  if (domain != otherDomain)
    domain->Include(otherDomain, 0);

  // Other's uses in its own cyclic order from from, right behind after.
  std::vector<VyrQelTopEdgeUse*> taken;
  const int count = other->GetNumberOfComponents();
  // Positions wrap round, so k ends the walk after one full turn: with four uses and from at
  // position 2, the order taken is 2, 3, 0, 1.
  for (int i = other->IsComponentIn(from), k = 0; k < count && i >= 0; ++k, i = other->GetNextAt(i))
    taken.push_back(other->GetComponentAt(i));
  InsertComponents(after, taken.data(), static_cast<int>(taken.size()));

  // Other is emptied and switched off before its owner destroys it, so that no use stays listed in
  // both contours.
  other->RemoveAllComponents();
  other->SetNotActive();
  // The owner is asked for again rather than taken from otherDomain, because the merge above may
  // have changed it. The 1 makes the domain remove and release the contour.
  if (VyrQelTopDomain* owner = other->GetDomain())
    owner->RemoveContour(other, 1, 0);

  const short check = Check();
  if (check)
    VyrQelTraceServices::_Print->TraPrint("Fin Include : Check Contour %u renvoie %i \n", GetTag(), check);
  return check;
}

// Finds from by itself and hands over to the first form. If other is [x y z] and ChoosePrev
// answers x, the use after it, y, becomes from. The uses go in as y z x, so x comes last, just
// ahead of next.
short VyrQelTopDomainContour::Include(VyrQelTopDomainContour* other, VyrQelTopVertex* vertex,
                                      VyrQelTopEdgeUse* after)
{
  if (!other || !vertex || !after)
  {
    VYR_QEL_LOG_ERROR("\"Invalid argument\"", E_FAIL);
    return kMissingArgument;
  }
  if (other == this)
    return kNoOther;
  if (IsComponentIn(after) < 0)
    return kAfterNotHere;
  if (!SameActivity(*this, *other))
    return kActivityDiffers;
  if (other->IsVertexIn(vertex) < 0)
    return kVertexNotInOther;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  after->GetVertices(start, end);
  // The argument is compared as it stands, so the caller has to pass a current vertex. An after
  // without an end vertex gets through here and is refused by the final Include.
  if (end && end->GetCurrentVertex() != vertex)
    return kVertexMismatch;

  // Other runs from the use after the one that must precede next at the vertex, round to it.
  VyrQelTopEdgeUse* next = GetNextComponent(after);
  VyrQelTopEdgeUse* prev = nullptr;
  const short code = other->ChoosePrev(vertex, next, prev);
  if (code || !prev)
  {
    VyrQelTraceServices::_Print->TraPrint("ChoosePrev KO apThis %x avContInsert %x ier = %i \n",
                                          Address(next), Address(prev), code);
    return kChoosePrevFailed;
  }
  // The successor is looked up in the contour that prev itself names. Should that not be other,
  // the final Include refuses the splice with kFromNotThere.
  VyrQelTopDomainContour* prevContour = prev->GetContour();
  if (!prevContour)
    return kPrevWithoutContour;
  return Include(other, after, prevContour->GetNextComponent(prev));
}

// Finds the neighbour through the edge of the first component, then follows the same steps as the
// vertex form, with the edge's closing vertex as the meeting point. The edge must be closed, must
// not already be a mono contour and must have exactly two active uses.
short VyrQelTopDomainContour::TransformInMonoContour()
{
  VyrQelTopEdge* edge = GetNumberOfComponents() > 0 ? GetEdgeAt(0) : nullptr;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  if (edge)
    edge->GetCurrentVertices(start, end);
  // Two null vertices also compare equal here; the null vertex is turned away further down with
  // kMissingArgument.
  if (!edge || start != end)
    return -1;
  if (edge->IsMonoContour())
    return -3;

  std::vector<VyrQelTopEdgeUse*> uses;
  VyrQelTopEdgeUseIterator active(edge, 1, nullptr);
  while (VyrQelTopEdgeUse* use = active.Next())
    uses.push_back(use);
  // With exactly two active uses, one can stand for this contour and the other leads to the
  // neighbour. One use leaves no neighbour, and three or more leave the choice open.
  if (uses.size() != 2)
    return -2;
  // The first use from the iterator serves as the place to insert behind, so it has to belong to
  // this contour.
  if (IsComponentIn(uses[0]) < 0)
    return -4;

  VyrQelTopVertex* vertex = start;
  VyrQelTopDomainContour* other = uses[1]->GetContour();
  if (!other || !vertex)
  {
    VYR_QEL_LOG_ERROR("\"Invalid argument\"", E_FAIL);
    return kMissingArgument;
  }
  // Both uses of the edge lie in this contour, so there is no second contour to join.
  if (other == this)
    return kNoOther;
  if (!SameActivity(*this, *other))
    return kActivityDiffers;
  if (other->IsVertexIn(vertex) < 0)
    return kVertexNotInOther;
  VyrQelTopVertex* nativeStart = nullptr;
  VyrQelTopVertex* nativeEnd = nullptr;
  uses[0]->GetVertices(nativeStart, nativeEnd);
  if (nativeEnd && nativeEnd->GetCurrentVertex() != vertex)
    return kVertexMismatch;

  VyrQelTopEdgeUse* next = GetNextComponent(uses[0]);
  VyrQelTopEdgeUse* prev = nullptr;
  const short code = other->ChoosePrev(vertex, next, prev);
  if (code || !prev)
  {
    VyrQelTraceServices::_Print->TraPrint("ChoosePrev KO apThis %x avContInsert %x ier = %i \n",
                                          Address(next), Address(prev), code);
    return kChoosePrevFailed;
  }
  VyrQelTopDomainContour* prevContour = prev->GetContour();
  if (!prevContour)
    return kPrevWithoutContour;
  return Include(other, uses[0], prevContour->GetNextComponent(prev));
}

// Builds the result in a fresh contour rather than inserting into this one. With this contour [a b
// c] and from b, the other [x y] and fromOther y, the new contour holds [b c a y x]. newContour is
// null when the arguments are refused or the domain makes no contour.
HRESULT VyrQelTopDomainContour::Include(const VyrQelTopEdgeUse* from, const VyrQelTopEdgeUse* fromOther,
                                        VyrQelTopDomainContour*& newContour)
{
  newContour = nullptr;
  if (!GetTopManager() || !from || !fromOther)
    return E_INVALIDARG;
  VyrQelTopDomainContour* other = fromOther->GetContour();
  VyrQelTopDomain* domain = GetDomain();
  if (IsComponentIn(from) < 0 || !other || !domain)
    return VYR_FAIL("the use is not in this contour, or the other has no contour or this one no domain");
  // A status of 0 makes the domain create the contour as active.
  newContour = domain->CreateContour(0);
  if (!newContour)
    return VYR_FAIL("the domain made no new contour");
  if (GetNumberOfComponents() == 0 && other->GetNumberOfComponents() == 0)
    return S_OK;

  // This contour from from, then the other from fromOther, each in its cyclic order.
  std::vector<VyrQelTopEdgeUse*> uses;
  for (const auto& [contour, first] :
       {std::pair<VyrQelTopDomainContour*, const VyrQelTopEdgeUse*>{this, from},
        std::pair<VyrQelTopDomainContour*, const VyrQelTopEdgeUse*>{other, fromOther}})
  {
    const int start = contour->IsComponentIn(first);
    if (start < 0)
      return VYR_FAIL("a use to splice from is not in its contour");
    for (int i = start, k = 0; k < contour->GetNumberOfComponents(); ++k, i = contour->GetNextAt(i))
      uses.push_back(contour->GetComponentAt(i));
  }
  newContour->AddComponents(uses.data(), static_cast<int>(uses.size()));
  // The uses were gathered and handed over first, so emptying this contour loses none of them. It
  // is switched off but not taken out of its domain here.
  RemoveAllComponents();
  SetNotActive();
  return S_OK;
}
