// The wire edge's structure and editing: a chain of components grown edge by edge, its uses, its
// checks, and the replacement, flattening and splitting of components.
#include "VyrQelTopEdgeWire.h"

#include "VyrFillDictionary.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopEdgeUseWire.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <cstdint>
#include <vector>

// Maintains an edge made of an ordered chain of component edges, tied together by links in both
// directions. The wire's parent edge list holds the components in order from its start to its end,
// and each component names the wire as its child; uses mirror this, a wire use gathering component
// uses that point back to it. Init takes the first component, CreateEdgeUses must run while it is
// still the only one, and AddEdge grows the chain at either end. Editing keeps list, child links,
// uses and vertex states in step, and CheckComponents walks the chain to confirm it. Split leaves
// the list as it is and hands the components over by re-pointing their links.
VYR_DEFINE_CLASS(VyrQelTopEdgeWire, VyrQelTopEdge);
VYR_DEFINE_POOL(VyrQelTopEdgeWire);

namespace
{
// Results of the editing operations.
constexpr int kNotInserted = -2;
constexpr int kNoEdge = -3;
constexpr int kNoManagerOrNotSingle = -1;
// This and the next code are positive ints, so of the refusals of CreateEdgeUses only
// kNoManagerOrNotSingle is negative.
constexpr int kAlreadyHasUses = 65534;
constexpr int kNoFirstComponent = 65533;
// CreateEdgeUses adds this and the next two codes once per failure, so the result is a tally: one
// failed replacement and one failed contour check give 1100.
constexpr int kContourReplacementFailed = 1000;
constexpr int kContourCheckFailed = 100;
constexpr int kComponentUseNotAdded = 10000;
constexpr short kContourSoundWithRemark = 20;  // a contour check that is not a failure
constexpr int kNullOld = -22;
constexpr int kNoChainStart = -33;
constexpr int kChainDoesNotStartAtOld = -31;
constexpr int kChainDoesNotEndAtOld = -32;
// The positive codes of ReplaceComponent, this one included, come after the vertex checks have
// passed; the negative ones come from those checks.
constexpr int kNotAComponent = 1;
constexpr int kOldUseMissing = 10;
constexpr int kFirstUseMissing = 11;
constexpr int kSecondUseMissing = 12;
constexpr int kUseReplacementFailed = 2;
// The two end codes of Split are positive because nothing failed: the vertex already bounds the
// wire, and the wire itself is handed back as the only piece.
constexpr int kSplitAtFirstEnd = 1;
constexpr int kSplitAtSecondEnd = 2;
constexpr int kSplitVertexNotFound = -3;
constexpr int kNoFirstPiece = -4;
constexpr int kNoSecondPiece = -5;
// CheckComponents adds the component index to this, to kWrongStart, to kWrongEnd and to
// kUseNotGathered: 3002 means the component at index 2 does not start where the one before it
// ended.
constexpr int kWrongWireChild = 2000;
constexpr int kWrongStart = 3000;
constexpr int kWrongEnd = 4000;
constexpr int kChainNotClosed = 5000;
constexpr int kUseNotGathered = 10000;

VyrTrace& Print() { return *VyrQelTraceServices::_Print; }

unsigned TagOf(const VyrQelTopologicalObject* object) { return object ? object->GetTag() : 0u; }

// The wire uses of a wire edge, in radial order.
std::vector<VyrQelTopEdgeUseWire*> WireUses(const VyrQelTopEdge& wire, unsigned char activeOnly)
{
  // The uses are copied out before they are returned, so callers can relink them without
  // disturbing a running iterator. The cast below relies on the uses of a wire edge being wire
  // uses, which is the kind CreateEdgeUses and NewWireOf create for one.
  std::vector<VyrQelTopEdgeUseWire*> uses;
  VyrQelTopEdgeUseIterator iterator(const_cast<VyrQelTopEdge*>(&wire), activeOnly, nullptr);
  while (VyrQelTopEdgeUse* use = iterator.Next())
    uses.push_back(static_cast<VyrQelTopEdgeUseWire*>(use));
  return uses;
}

// The first use of edge, in its radial chain, that points to the wire use.
VyrQelTopEdgeUse* UsePointingTo(const VyrQelTopEdge* edge, const VyrQelTopEdgeUseWire* wireUse)
{
  if (!edge)
    return nullptr;
  for (VyrQelTopEdgeUse* use = edge->GetFirstUse(); use; use = use->GetNextRadial())
    if (use->GetEdgeUseWire() == wireUse)
      return use;
  return nullptr;
}

// The component's end in the wire's direction: its second vertex for orientation +1.
VyrQelTopVertex* EndInWire(VyrQelTopVertex* first, VyrQelTopVertex* second, int orientation)
{
  return orientation == 1 ? second : first;
}

// Takes an edge in as a component of wire: child of the wire, no longer external.
void Adopt(VyrQelTopEdge& component, VyrQelTopEdgeWire& wire)
{
  // The child link is what CheckComponents, Suppress and Restore rely on to tell which wire owns a
  // component. Clearing External also matters when the component is itself a wire, because
  // CheckComponents then skips it.
  component.SetChild(&wire);
  component.SetNotFlag(VyrQelTopStatus::External);
  component.SetModified(1);
}
}  // namespace

VyrQelTopEdgeWire::VyrQelTopEdgeWire(VyrQelTopEdge* next, VyrQelTopManager* manager, int initialStatus,
                                     VyrQelTopVertex* start, VyrQelTopVertex* end)
  : VyrQelTopEdge(next, manager, initialStatus, start, end)
{
}

VyrQelTopEdgeWire::~VyrQelTopEdgeWire() = default;

unsigned char VyrQelTopEdgeWire::IsEdgeType(int kind) const { return kind == static_cast<int>(VyrQelTopEdgeKind::Wire); }

// Counts entries of the parent edge list, null ones included if there are any, which is why
// callers still test the component they get.
int VyrQelTopEdgeWire::GetNumberOfComponents() const { return VyrQelTopLists::Count(GetParentEdgeList()); }

// Orientation is not stored but worked out from shared vertices at each call, so it follows
// changes to the list or to the wire's ends. It is 1 when the component runs with the wire and -1
// when it runs against it; the outputs are cleared first, so an index outside the wire leaves
// nulls and 0.
HRESULT VyrQelTopEdgeWire::GetComponentAt(int i, VyrQelTopEdge*& component, VyrQelTopVertex*& first,
                                          VyrQelTopVertex*& second, int& orientation) const
{
  component = nullptr;
  first = second = nullptr;
  orientation = 0;
  const int count = GetNumberOfComponents();
  if (i < 0 || i >= count)
    return VYR_FAIL("the component index is outside the wire");
  component = GetParentEdge(i);
  if (!component)
    return VYR_FAIL("the wire has no parent edge at the index");
  component->GetCurrentVertices(first, second);
  VyrQelTopVertex* wireStart = nullptr;
  VyrQelTopVertex* wireEnd = nullptr;
  GetCurrentVertices(wireStart, wireEnd);
  // The first component is tested before the last, so a wire of one component is oriented by its
  // start alone.
  if (i == 0)
    orientation = first == wireStart ? 1 : -1;
  else if (i == count - 1)
    orientation = second == wireEnd ? 1 : -1;
  else
  {
    VyrQelTopVertex* previousFirst = nullptr;
    VyrQelTopVertex* previousSecond = nullptr;
    if (const VyrQelTopEdge* previous = GetParentEdge(i - 1))
      previous->GetCurrentVertices(previousFirst, previousSecond);
    // A middle component runs with the wire when its first vertex lies on the component before it.
    // After A-B, a component B-C gives 1, while C-B gives -1 because C is not on A-B.
    orientation = first && (first == previousFirst || first == previousSecond) ? 1 : -1;
  }
  return S_OK;
}

// -- Creation and growth -------------------------------------------------------------------------------------

HRESULT VyrQelTopEdgeWire::Init(int, VyrQelTopEdge* first, short orientation)
{
  // The wire takes its constraint state and its Free and Double flags from the first component
  // only; AddEdge copies none from later ones.
  if (!first)
    return E_FAIL;
  if (first->IsConstraint())
    SetConstraint();
  else if (first->IsUnconstraint())
    SetUnconstraint();
  for (const VyrQelTopEdgeStatus bit : {VyrQelTopEdgeStatus::Free, VyrQelTopEdgeStatus::Double})
    if (first->HasStatus(bit))
    {
      SetFlag(bit);
      SetModified(1);
    }
  SetParentEdge(first);

  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  first->GetVertices(start, end);
  // The wire starts at the component's second vertex when it runs against it: an edge A-B taken
  // with orientation -1 makes a wire from B to A. Zero counts as reversed here.
  if (orientation <= 0)
    std::swap(start, end);
  SetVertices(start, end);
  for (VyrQelTopVertex* vertex : {start, end})
    if (vertex)
    {
      vertex->AddEdge(this);
      vertex->SetTopologicalState();
    }
  SetFlag(VyrQelTopStatus::External);
  SetModified(1);
  Adopt(*first, *this);
  return S_OK;
}

// Attaches edge at one end of the chain and moves that end of the wire to the edge's far vertex. A
// wire without components is refused, since it takes its first one through Init. Uses are not
// touched here.
int VyrQelTopEdgeWire::AddEdge(VyrQelTopEdge* edge, VyrQelTopVertex* common)
{
  if (!edge || GetNumberOfComponents() == 0)
    return kNoEdge;
  VyrQelTopVertex* wireStart = nullptr;
  VyrQelTopVertex* wireEnd = nullptr;
  GetCurrentVertices(wireStart, wireEnd);
  VyrQelTopVertex* edgeStart = nullptr;
  VyrQelTopVertex* edgeEnd = nullptr;
  edge->GetCurrentVertices(edgeStart, edgeEnd);
  // A common vertex that is not an end of edge is dropped, and the side is then found as if none
  // had been given.
  if (common && common != edgeStart && common != edgeEnd)
    common = nullptr;

  // With a usable common vertex only that vertex decides the side, and the edge is refused if it
  // is not an end of the wire. Without one the end of the wire is tried before its start, so an
  // edge B-A added to a wire A-B is appended and closes it.
  bool append = false;
  if (common && common == wireStart)
    append = false;
  else if (common && common == wireEnd)
    append = true;
  else if (!common && (edgeStart == wireEnd || edgeEnd == wireEnd))
    append = true;
  else if (!common && (edgeStart == wireStart || edgeEnd == wireStart))
    append = false;
  else
  {
    Print().TraPrint("Can't Insert Edge %u In Wire %u (vtComm %u)\n", edge->GetTag(), GetTag(), TagOf(common));
    return kNotInserted;
  }

  // List order is chain order, so an edge joined at the wire's start must go in at index 0; the
  // orientation found by GetComponentAt depends on its neighbours.
  VyrQelListOfTopologicalObject& components = *GetParentEdgeList();
  if (append)
    VyrQelTopLists::Append(components, edge);
  else
  {
    const VyrQelTopologicalObject* inserted = edge;
    components.InsertAt(0, &inserted, 1);
  }

  // The wire's end on that side moves to the far end of the new component.
  VyrQelTopVertex* nativeStart = nullptr;
  VyrQelTopVertex* nativeEnd = nullptr;
  GetVertices(nativeStart, nativeEnd);
  VyrQelTopVertex* oldEnd = append ? wireEnd : wireStart;
  VyrQelTopVertex* nativeOldEnd = append ? nativeEnd : nativeStart;
  VyrQelTopVertex* edgeNativeStart = nullptr;
  VyrQelTopVertex* edgeNativeEnd = nullptr;
  edge->GetVertices(edgeNativeStart, edgeNativeEnd);
  // The new end is the edge's vertex away from the junction. On a wire A-B, appending C-B finds
  // that its start C is not B, so the wire now ends at C.
  VyrQelTopVertex* newEnd = edgeStart == oldEnd ? edgeNativeEnd : edgeNativeStart;
  // The old end is now inside the chain: it is marked as in the wire and loses its link to the
  // wire as a bounding edge, and its state is then set again from what remains.
  if (oldEnd)
    oldEnd->SetInWire();
  if (nativeOldEnd)
  {
    nativeOldEnd->DeleteEdge(this);
    nativeOldEnd->SetTopologicalState();
  }
  if (append)
    SetVertices(nativeStart, newEnd);
  else
    SetVertices(newEnd, nativeEnd);
  VyrQelTopVertex* otherEnd = append ? nativeStart : nativeEnd;
  // When the new end is the wire's opposite end the wire has just closed, and that vertex already
  // lists the wire, so it is not added a second time.
  if (newEnd && newEnd != otherEnd)
  {
    newEnd->AddEdge(this);
    newEnd->SetTopologicalState();
  }
  Adopt(*edge, *this);
  if (VyrQelTopManager* manager = GetTopManager())
    manager->InvalidatePartitionManager();
  return 0;
}

// Gives the wire one use for each use of its single component and puts it in the contour in place
// of that use. It refuses to run with more than one component or once the wire has uses, so it
// belongs between Init and the first AddEdge.
int VyrQelTopEdgeWire::CreateEdgeUses()
{
  if (!GetTopManager() || GetNumberOfComponents() != 1)
    return kNoManagerOrNotSingle;
  if (GetFirstUse())
    return kAlreadyHasUses;
  VyrQelTopEdge* component = nullptr;
  VyrQelTopVertex* first = nullptr;
  VyrQelTopVertex* second = nullptr;
  int orientation = 0;
  GetComponentAt(0, component, first, second, orientation);
  if (!component)
    return kNoFirstComponent;
  unsigned tally = 0;
  // The radial chain is copied first because the loop replaces these uses in their contours and
  // attaches them to wire uses while it works.
  std::vector<VyrQelTopEdgeUse*> uses;
  for (VyrQelTopEdgeUse* use = component->GetFirstUse(); use; use = use->GetNextRadial())
    uses.push_back(use);
  for (VyrQelTopEdgeUse* use : uses)
  {
    // The wire use must run the same way round the contour as the use it replaces. A positive use
    // of a component with orientation -1 gives -1, and a negative use of it gives 1.
    const int sense = use->IsPositive() ? orientation : -orientation;
    VyrQelTopEdgeUseWire* wireUse = VyrQelTopEdgeUseWire::Create(this, static_cast<unsigned short>(sense));
    if (!wireUse)
      continue;
    if (VyrQelTopDomainContour* contour = use->GetContour())
    {
      if (contour->ReplaceComponent(use, wireUse) < 0)
        tally += kContourReplacementFailed;
      // The contour is checked as soon as its component is replaced, so the trace names the
      // contour concerned. Both 0 and kContourSoundWithRemark pass, and a failure is tallied
      // without stopping the other uses.
      const short checked = contour->Check();
      if (checked != 0 && checked != kContourSoundWithRemark)
      {
        Print().TraPrint(" Check contour %u KO %i\n", contour->GetTag(), static_cast<int>(checked));
        tally += kContourCheckFailed;
      }
      if (wireUse->AddComponent(use) != 0)
        tally += kComponentUseNotAdded;
    }
  }
  return static_cast<std::uint16_t>(tally);
}

// -- Checks --------------------------------------------------------------------------------------------------

unsigned short VyrQelTopEdgeWire::CheckComponents()
{
  // A wire adopted as a component of another wire has lost its External flag, so only outer wires
  // are walked.
  if (!HasStatus(VyrQelTopStatus::External))
    return 0;
  VyrQelTopVertex* wireStart = nullptr;
  VyrQelTopVertex* wireEnd = nullptr;
  GetCurrentVertices(wireStart, wireEnd);
  const int count = GetNumberOfComponents();
  if (count < 1)
    return wireStart == wireEnd ? 0 : kChainNotClosed;
  const std::vector<VyrQelTopEdgeUseWire*> uses = WireUses(*this, 0);
  // Holds the vertex reached so far. For a wire A to C made of A-B and C-B it goes from A to B,
  // then the second component, with orientation -1, must have its second vertex at B and moves it
  // to C.
  VyrQelTopVertex* running = wireStart;
  for (int i = 0; i < count; ++i)
  {
    VyrQelTopEdge* component = nullptr;
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* second = nullptr;
    int orientation = 0;
    GetComponentAt(i, component, first, second, orientation);
    if (!component)
      continue;
    const VyrQelTopEdge* child = component->GetChild();
    // Only a child that is a different wire is an error; a component with no child passes this
    // test.
    if (child && child->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::Wire)) && child != this)
    {
      Print().TraPrint("Pb sur Composante(%i/%i) %x du Wire : %u <>%u\n", i, count, component->GetTag(), GetTag(),
                       child->GetTag());
      return static_cast<unsigned short>(kWrongWireChild + i);
    }
    if (orientation > 0)
    {
      if (first != running)
        return static_cast<unsigned short>(kWrongStart + i);
      running = second;
    }
    else
    {
      if (second != running)
        return static_cast<unsigned short>(kWrongEnd + i);
      running = first;
    }
    // Each wire use must gather a use of each component, otherwise the contours would follow a
    // shorter chain than the wire itself.
    for (VyrQelTopEdgeUseWire* use : uses)
      if (!use->GetInnerEdgeUse(component))
      {
        Print().TraPrint("Pb edgeUse sur Composante (%i) %u du Wire : %u\n", i, component->GetTag(), GetTag());
        Print().TraPrint("Pas d'edgeUse pointant sur euWire %x\n", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(use)));
        use->Dump();
        return static_cast<unsigned short>(kUseNotGathered + i);
      }
  }
  return running == wireEnd ? 0 : kChainNotClosed;
}

// The base edge's own check comes first and its code wins, so the chain is walked only on an edge
// that passes it.
short VyrQelTopEdgeWire::Check() const
{
  const short checked = VyrQelTopEdge::Check();
  if (checked != 0)
    return checked;
  return static_cast<short>(const_cast<VyrQelTopEdgeWire*>(this)->CheckComponents());
}

// Finds the component that ends at vertex when the wire is followed from its start, and returns
// its index, or -1. In a wire A-B-C-D, vertex C gives 1. The start vertex has nothing before it
// and gives the first component, also on a closed wire, where it is the end as well.
int VyrQelTopEdgeWire::GetCompBefore(VyrQelTopVertex* vertex, VyrQelTopEdge*& component, int& orientation)
{
  component = nullptr;
  orientation = 0;
  VyrQelTopVertex* wireStart = nullptr;
  VyrQelTopVertex* wireEnd = nullptr;
  GetCurrentVertices(wireStart, wireEnd);
  const int count = GetNumberOfComponents();
  VyrQelTopVertex* first = nullptr;
  VyrQelTopVertex* second = nullptr;
  if (vertex && vertex == wireStart)
  {
    GetComponentAt(0, component, first, second, orientation);
    return 0;
  }
  if (vertex && vertex == wireEnd)
  {
    GetComponentAt(count - 1, component, first, second, orientation);
    return count - 1;
  }
  // The last component is left out because its end is the wire's end, handled above; an index
  // found here therefore has a component after it, which Split depends on.
  for (int i = 0; i + 1 < count; ++i)
  {
    GetComponentAt(i, component, first, second, orientation);
    if (component && vertex && EndInWire(first, second, orientation) == vertex)
      return i;
  }
  component = nullptr;
  orientation = 0;
  return -1;
}

// -- Editing -------------------------------------------------------------------------------------------------

int VyrQelTopEdgeWire::ReplaceComponent(VyrQelTopEdge* old, short orientation, VyrQelTopEdge* first,
                                        VyrQelTopEdge* second, short updateUses)
{
  // Puts first, or first and second, in the place of old. A nonzero orientation tells how old runs
  // in the wire, and the new edges must then fit its ends in that sense; 0 lets first match either
  // end of old, which Expand needs.
  if (!old)
    return kNullOld;
  VyrQelTopVertex* oldStart = nullptr;
  VyrQelTopVertex* oldEnd = nullptr;
  old->GetCurrentVertices(oldStart, oldEnd);
  if (orientation < 0)
    std::swap(oldStart, oldEnd);
  VyrQelTopEdge* chainFirst = first;
  VyrQelTopEdge* chainSecond = second;
  // The pieces come in old's own direction, the list in the wire's. If old is C-A with orientation
  // -1 and is cut at B into C-B and B-A, the chain becomes B-A then C-B, running from A to C.
  if (orientation < 0 && second)
    std::swap(chainFirst, chainSecond);
  if (!chainFirst)
    return kNoChainStart;

  // The chain's first edge starts where old starts.
  VyrQelTopVertex* firstStart = nullptr;
  VyrQelTopVertex* firstEnd = nullptr;
  chainFirst->GetCurrentVertices(firstStart, firstEnd);
  const bool forwardStart = firstStart == oldStart || (orientation == 0 && firstEnd == oldEnd);
  const bool reversedStart = firstEnd == oldStart || (orientation == 0 && firstStart == oldEnd);
  if (!forwardStart && !reversedStart)
    return kChainDoesNotStartAtOld;

  VyrQelTopVertex* junction = nullptr;
  if (chainSecond)
  {
    VyrQelTopVertex* secondStart = nullptr;
    VyrQelTopVertex* secondEnd = nullptr;
    chainSecond->GetCurrentVertices(secondStart, secondEnd);
    if (orientation != 0)
    {
      if (secondStart != oldEnd && secondEnd != oldEnd)
        return kChainDoesNotEndAtOld;
      // The junction is the first edge's end away from old's start, met by either end of the
      // second edge: with a reversed chain (a cut component running against the wire) the pieces
      // arrive reversed too, and their junction must still leave the meshing.
      const VyrQelTopVertex* farEnd = forwardStart ? firstEnd : firstStart;
      if (secondStart == farEnd || secondEnd == farEnd)
        junction = const_cast<VyrQelTopVertex*>(farEnd);
    }
    else
    {
      const bool shareStart = firstStart == secondStart || firstStart == secondEnd;
      const bool shareEnd = firstEnd == secondStart || firstEnd == secondEnd;
      if (shareStart && shareEnd)
      {
        VyrQelTopVertex* wireStart = nullptr;
        VyrQelTopVertex* wireEnd = nullptr;
        GetCurrentVertices(wireStart, wireEnd);
        if (!wireStart || !wireEnd)
          return kNoChainStart;
        // Two edges that share both vertices leave two candidates, so the one that does not bound
        // the wire is taken. If both bound it or neither does, the choice falls to the order of
        // the test.
        junction = firstStart != wireStart && firstStart != wireEnd ? firstStart : firstEnd;
      }
      else if (shareStart)
        junction = firstStart;
      else if (shareEnd)
        junction = firstEnd;
    }
    // The junction lies inside the wire and no longer takes part on its own: it is made inactive
    // here and marked as in the wire once the second edge is in the list.
    if (junction)
      junction->SetNotActive();
  }

  VyrQelListOfTopologicalObject& components = *GetParentEdgeList();
  const int index = VyrQelTopLists::Find(&components, old);
  if (index < 0)
    return kNotAComponent;
  if (chainSecond)
  {
    const VyrQelTopologicalObject* inserted = chainSecond;
    components.InsertAt(index + 1, &inserted, 1);
    Adopt(*chainSecond, *this);
    if (junction)
      junction->SetInWire();
  }
  components.SetAt(index + 1, static_cast<VyrQelTopologicalObject*>(chainFirst));
  Adopt(*chainFirst, *this);
  // Expand passes the same edge as old and first when it only wants to insert another after it;
  // that edge stays a component and must keep its child link.
  if (chainFirst != old && old->IsInWire())
    old->SetChild(nullptr);

  if (updateUses == 0)
    return 0;
  // The uses of the new edges must already point to the wire uses, because UsePointingTo finds
  // them by that link. Each wire use then swaps old's use for theirs, which keeps its list
  // parallel to the components.
  for (VyrQelTopEdgeUseWire* wireUse : WireUses(*this, 0))
  {
    VyrQelTopEdgeUse* oldUse = wireUse->GetInnerEdgeUse(old);
    if (!oldUse)
      return kOldUseMissing;
    VyrQelTopEdgeUse* firstUse = UsePointingTo(chainFirst, wireUse);
    if (!firstUse)
      return kFirstUseMissing;
    VyrQelTopEdgeUse* secondUse = nullptr;
    if (chainSecond)
    {
      secondUse = UsePointingTo(chainSecond, wireUse);
      if (!secondUse)
        return kSecondUseMissing;
    }
    if (wireUse->ReplaceComponent(oldUse, firstUse, secondUse) != 0)
      return kUseReplacementFailed;
    // With a known orientation the new uses take over the child of the use they replace. Expand
    // passes 0, so its uses keep their own.
    if (orientation != 0)
    {
      firstUse->SetChild(oldUse->GetChild());
      if (secondUse)
        secondUse->SetChild(oldUse->GetChild());
    }
  }
  return 0;
}

// Replaces a component that is itself a wire by that wire's own components. A nested wire of a
// single component is left in place and 0 is returned.
unsigned short VyrQelTopEdgeWire::Expand(VyrQelTopEdgeWire* component)
{
  if (!component)
    return static_cast<unsigned short>(-1);
  const int inner = component->GetNumberOfComponents();
  if (inner == 1)
    return 0;
  const int index = VyrQelTopLists::Find(GetParentEdgeList(), component);
  if (GetNumberOfComponents() == 0 || index < 0)
    return 1;
  VyrQelTopEdge* self = nullptr;
  VyrQelTopVertex* first = nullptr;
  VyrQelTopVertex* second = nullptr;
  int orientation = 0;
  // The orientation has to be read while the nested wire is still in the list, because the first
  // replacement below takes it out.
  GetComponentAt(index, self, first, second, orientation);

  // The uses of the inner components point to this wire's uses.
  for (int k = 0; k < inner; ++k)
  {
    VyrQelTopEdge* part = component->GetParentEdge(k);
    if (!part)
      continue;
    // Each use climbs one level, from the nested wire's use to the use of this wire above it. This
    // has to come before the replacements, since ReplaceComponent looks for uses that already
    // point to this wire.
    VyrQelTopEdgeUseIterator uses(part, 1, nullptr);
    while (VyrQelTopEdgeUse* use = uses.Next())
    {
      VyrQelTopEdgeUseWire* innerWireUse = use->GetEdgeUseWire();
      VyrQelTopEdgeUseWire* outerWireUse = innerWireUse ? innerWireUse->GetEdgeUseWire() : nullptr;
      if (outerWireUse)
        use->SetEdgeUseWire(outerWireUse);
    }
  }

  VyrQelTopEdge* previous = nullptr;
  for (int n = 0; n < inner; ++n)
  {
    // A nested wire that runs against this one gives up its parts from last to first: parts 0, 1,
    // 2 enter as 2, 1, 0.
    VyrQelTopEdge* part = component->GetParentEdge(orientation < 0 ? inner - 1 - n : n);
    if (!part)
      continue;
    if (!previous)
    {
      const int replaced = ReplaceComponent(component, 0, part, nullptr, 1);
      if (replaced != 0)
      {
        Print().TraPrint("Expand EdgeWire Pb Replace 1 %u KO = %i \n", component->GetTag(), replaced);
        return static_cast<unsigned short>(replaced);
      }
    }
    else
    {
      // Passing previous as both old and first keeps it in place and inserts part right after it.
      // The chain stays broken until the last part is in, so CheckComponents runs only after the
      // loop.
      const int replaced = ReplaceComponent(previous, 0, previous, part, 1);
      if (replaced != 0)
      {
        Print().TraPrint("Expand EdgeWire Pb Replace 2 %u KO = %i \n", component->GetTag(), replaced);
        return static_cast<unsigned short>(replaced);
      }
    }
    previous = part;
  }
  const unsigned short checked = CheckComponents();
  if (checked != 0)
  {
    Print().TraPrint("Expand EdgeWire %u KO = %i \n", GetTag(), static_cast<int>(checked));
    return checked;
  }
  return 0;
}

namespace
{
// A piece of one component leaves the wire: it is an edge of its own again.
void ReleaseComponent(VyrQelTopEdgeWire& wire, VyrQelTopEdge& component, int registerModification)
{
  // The modification is registered before the component is changed. Its uses then leave the wire
  // uses but keep them as children, so the link to the wire they came from is not lost.
  VyrQelTopManager* manager = wire.GetTopManager();
  if (registerModification == 1 && manager)
    manager->RegisterObjectModification(&component, -1);
  component.SetChild(nullptr);
  component.SetFlag(VyrQelTopStatus::External);
  component.SetModified(1);
  for (VyrQelTopEdgeUseWire* wireUse : WireUses(wire, 1))
    if (VyrQelTopEdgeUse* use = wireUse->GetInnerEdgeUse(&component))
    {
      use->SetEdgeUseWire(nullptr);
      use->SetChild(wireUse);
    }
}
}  // namespace

namespace
{
// A new wire of the components from .. to of this one, with uses on those of this wire.
VyrQelTopEdge* NewWireOf(VyrQelTopEdgeWire& wire, int from, int to, const char* addTrace)
{
  VyrQelTopManager* manager = wire.GetTopManager();
  VyrQelTopEdge* component = nullptr;
  VyrQelTopVertex* first = nullptr;
  VyrQelTopVertex* second = nullptr;
  int orientation = 0;
  wire.GetComponentAt(from, component, first, second, orientation);
  if (!manager || !component)
    return nullptr;
  // The piece starts from the component's orientation in the wire, so it runs the same way as the
  // wire. That is why its uses below simply copy the sign of the wire's uses.
  VyrQelTopEdgeWire* piece = manager->CreateEdgeWire(wire.GetStatus(), component, static_cast<short>(orientation));
  if (!piece)
    return nullptr;
  for (int i = from + 1; i <= to; ++i)
  {
    VyrQelTopEdge* next = wire.GetParentEdge(i);
    // A refused component is only traced and the loop goes on; the check at the end traces a chain
    // that came out broken, and the piece is returned either way.
    const int added = piece->AddEdge(next, nullptr);
    if (added != 0)
      Print().TraPrint(addTrace, piece->GetTag(), TagOf(next), added);
  }
  for (VyrQelTopEdgeUseWire* wireUse : WireUses(wire, 1))
  {
    VyrQelTopEdgeUseWire* use =
      VyrQelTopEdgeUseWire::Create(piece, static_cast<unsigned short>(wireUse->IsPositive() ? 1 : -1));
    if (!use)
      continue;
    use->SetChild(wireUse);
    for (int i = from; i <= to; ++i)
      if (VyrQelTopEdgeUse* inner = wireUse->GetInnerEdgeUse(wire.GetParentEdge(i)))
        use->AddComponent(inner);
  }
  piece->StoreTessellation(1);
  const unsigned short checked = piece->CheckComponents();
  if (checked != 0)
    Print().TraPrint("split -> Creation Wire : %u check=%i\n", piece->GetTag(), static_cast<int>(checked));
  return piece;
}
}  // namespace

// Cuts the wire at an inner vertex into the part before it and the part after it, each with its
// orientation relative to the wire. A part of one component is that component released, and a
// longer part is a new wire. Without a manager or a vertex it returns 1 as for the first end, but
// with both pieces null.
int VyrQelTopEdgeWire::Split(VyrQelTopVertex* vertex, int registerModification, VyrQelTopEdge*& firstPiece,
                             int& firstOrientation, VyrQelTopEdge*& secondPiece, int& secondOrientation)
{
  firstPiece = secondPiece = nullptr;
  firstOrientation = secondOrientation = 0;
  if (!GetTopManager() || !vertex)
    return 1;
  const unsigned short checked = CheckComponents();
  if (checked != 0)
    Print().TraPrint("demande split sur Wire : %u check=%i\n", GetTag(), static_cast<int>(checked));
  VyrQelTopVertex* wireStart = nullptr;
  VyrQelTopVertex* wireEnd = nullptr;
  GetCurrentVertices(wireStart, wireEnd);
  if (vertex == wireStart)
  {
    secondPiece = this;
    secondOrientation = 1;
    Print().TraPrint("demande split sur Wire sur 1er extremite %u\n", GetTag());
    return kSplitAtFirstEnd;
  }
  if (vertex == wireEnd)
  {
    firstPiece = this;
    firstOrientation = 1;
    Print().TraPrint("demande split sur Wire sur 2eme extremite %u\n", GetTag());
    return kSplitAtSecondEnd;
  }
  VyrQelTopEdge* before = nullptr;
  int orientation = 0;
  const int i = GetCompBefore(vertex, before, orientation);
  if (i < 0)
  {
    Print().TraPrint("demande split sur Wire %u au vertex %u NON TROUVE \n", GetTag(), vertex->GetTag());
    return kSplitVertexNotFound;
  }
  const int count = GetNumberOfComponents();
  auto single = [&](int index, VyrQelTopEdge*& piece, int& pieceOrientation) {
    VyrQelTopEdge* component = nullptr;
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* second = nullptr;
    GetComponentAt(index, component, first, second, pieceOrientation);
    if (!component)
      return;
    ReleaseComponent(*this, *component, registerModification);
    piece = component;
  };
  auto several = [&](int from, int to, VyrQelTopEdge*& piece, int& pieceOrientation) {
    // The lambda's piece is a reference to one of the two outputs, so comparing addresses tells
    // which part is being built and picks its trace text.
    piece = NewWireOf(*this, from, to,
                      &piece == &firstPiece ? "edgeWire %u ->AddEdge (%x) KO : %i" : "edgeWire %u->AddEdge (%x) KO : %i");
    pieceOrientation = piece ? 1 : 0;
  };
  // Here i is the last component before the vertex. With 5 components, i = 0 gives 0 and 1 to 4, i
  // = 3 gives 0 to 3 and 4, and i = 2 gives 0 to 2 and 3 to 4.
  if (i == 0)
  {
    single(0, firstPiece, firstOrientation);
    if (count == 2)
      single(1, secondPiece, secondOrientation);
    else
      several(1, count - 1, secondPiece, secondOrientation);
  }
  else if (i == count - 2)
  {
    single(count - 1, secondPiece, secondOrientation);
    several(0, count - 2, firstPiece, firstOrientation);
  }
  else
  {
    several(0, i, firstPiece, firstOrientation);
    several(i + 1, count - 1, secondPiece, secondOrientation);
  }
  if (!firstPiece)
    return kNoFirstPiece;
  if (!secondPiece)
    return kNoSecondPiece;
  // Both pieces take the activity of the wire they come from.
  for (VyrQelTopEdge* piece : {firstPiece, secondPiece})
    if (IsActive())
      piece->SetActive();
    else
      piece->SetNotActive();
  // The vertex now bounds both pieces instead of lying inside a chain, so the in-wire mark goes
  // before its state is set again.
  vertex->SetNotFlag(VyrQelTopVertexStatus::InWire);
  vertex->SetTopologicalState();
  return 0;
}

// -- Undo and redo, dump -------------------------------------------------------------------------------------

HRESULT VyrQelTopEdgeWire::Restore()
{
  // The wire's own lists are the reference here: child links and use links are rebuilt from them
  // before the base edge is restored.
  for (int i = 0; i < GetNumberOfComponents(); ++i)
    if (VyrQelTopEdge* component = GetParentEdge(i))
      component->SetChild(this);
  for (VyrQelTopEdgeUseWire* wireUse : WireUses(*this, 0))
    for (int i = 0; i < wireUse->GetNumberOfComponentUses(); ++i)
      if (VyrQelTopEdgeUse* inner = wireUse->GetParentAt(i))
        inner->SetEdgeUseWire(wireUse);
  return VyrQelTopEdge::Restore();
}

HRESULT VyrQelTopEdgeWire::Suppress()
{
  // Only links that still lead to this wire are cut. After Split or Expand the components and
  // their uses may already belong to another wire, and clearing those links would detach them from
  // it.
  for (int i = 0; i < GetNumberOfComponents(); ++i)
    if (VyrQelTopEdge* component = GetParentEdge(i); component && component->GetChild() == this)
      component->SetChild(nullptr);
  for (VyrQelTopEdgeUseWire* wireUse : WireUses(*this, 0))
    for (int i = 0; i < wireUse->GetNumberOfComponentUses(); ++i)
      if (VyrQelTopEdgeUse* inner = wireUse->GetParentAt(i); inner && inner->GetEdgeUseWire() == wireUse)
        inner->SetEdgeUseWire(nullptr);
  return VyrQelTopEdge::Suppress();
}

void VyrQelTopEdgeWire::Dump() const
{
  VyrTrace& print = Print();
  print.TraPrint(" \n******* Begin EdgeWire dump ***********\n");
  VyrQelTopEdge::Dump();
  const VyrQelListOfTopologicalObject* components = GetParentEdgeList();
  print.TraPrint("Number of wire components (exact/allocated) du Wire : %i/%i \n", GetNumberOfComponents(),
                 components ? components->Capacity() : 0);
  print.TraPrint("Wire components:\n");
  for (int i = 0; i < GetNumberOfComponents(); ++i)
  {
    const VyrQelTopEdge* component = GetParentEdge(i);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    if (component)
      component->GetVertices(start, end);
    // Null components or vertices print as 0 through TagOf, so a damaged chain can still be
    // dumped.
    print.TraPrint(" %u (%u-%u) , ", TagOf(component), TagOf(start), TagOf(end));
  }
  print.TraPrint(" \n******* End   EdgeWire dump ***********\n");
}
