// The use of a wire edge: it gathers one use of each component and answers through them.
#include "VyrQelTopEdgeUseWire.h"

#include "VyrQelArrayOfPtr.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <cmath>
#include <cstdint>
#include <limits>

// Answers questions about a wire edge (its faces, directions and radii) by handing them to the
// uses of the edges it is made of. Those uses sit in the list that GetParents returns, placed by
// the order of the wire's parent edge list, and point back to this object through their edge use
// wire. AddComponent and ReplaceComponent keep both sides in step, and Check tests them. Queries
// at an abscissa or a vertex ask the wire edge for the component, find its use with
// GetInnerEdgeUse and forward the call; radii and connected faces walk the whole list.
VYR_DEFINE_POOL(VyrQelTopEdgeUseWire);

namespace
{
// AddComponent reports failure with this value, while ReplaceComponent and Check use -1, so
// callers cannot share one test for failure.
constexpr int kRefused = 65535;
constexpr int kNotPointingBack = 1;
constexpr int kNotFirstOfItsEdge = 3;

// A radius value of the same sign as another (values of 0 and more count as positive).
bool SameSign(double a, double b) { return (a >= 0.0) == (b >= 0.0); }
}  // namespace

VyrQelTopEdgeUseWire* VyrQelTopEdgeUseWire::Create(VyrQelTopEdge* wireEdge, unsigned short orientation)
{
  return new VyrQelTopEdgeUseWire(wireEdge, static_cast<short>(orientation));
}

VyrQelTopEdgeUseWire::VyrQelTopEdgeUseWire(VyrQelTopEdge* wireEdge, short orientation)
  : VyrQelTopEdgeUse(nullptr, wireEdge, orientation)
{
}

VyrQelTopEdgeUseWire::~VyrQelTopEdgeUseWire() = default;

int VyrQelTopEdgeUseWire::GetNumberOfComponentUses() const { return GetParents() ? GetParents()->Size() : 0; }

// With no list yet, the use simply goes to AddParent. Later uses are placed by the rank of their
// edge in the wire's parent edge list, and an edge missing from that list is refused before
// anything changes.
int VyrQelTopEdgeUseWire::AddComponent(VyrQelTopEdgeUse* componentUse)
{
  VyrQelTopEdge* wire = GetEdge();
  if (!componentUse || !componentUse->GetEdge() || !wire)
    return kRefused;
  if (!GetParents())
    AddParent(componentUse);
  else
  {
    VyrQelArrayOfPtr& uses = *GetParents();
    const int index = VyrQelTopLists::Find(wire->GetParentEdgeList(), componentUse->GetEdge());
    if (index < 0)
      return kRefused;
    if (!(uses.IsUnique() && uses.Contains(componentUse)))
    {
      // Find counts from 0 and the array from 1. For an edge of rank 2 and a list holding one use,
      // one null is appended and the use goes in at position 3. Loops over the list must therefore
      // expect null slots.
      while (uses.Size() < index)
        uses.Append(nullptr);
      uses.InsertAt(index + 1, componentUse);
    }
  }
  // The back pointer is also set when a unique list already held the use, because GetInnerEdgeUse
  // relies on it to find the use.
  componentUse->SetEdgeUseWire(this);
  return 0;
}

// Puts replacement in the slot of old, so the other uses keep their positions. An extra use, as
// when one component becomes two, is placed by AddComponent, so the wire's parent edge list must
// already hold its edge.
int VyrQelTopEdgeUseWire::ReplaceComponent(VyrQelTopEdgeUse* old, VyrQelTopEdgeUse* replacement,
                                           VyrQelTopEdgeUse* extra)
{
  const int position = old && GetParents() ? GetParents()->Locate(old) : 0;
  if (!old || !replacement || position <= 0)
    return -1;
  // Clearing old comes before setting replacement: if both are the same use, it still ends up
  // pointing here.
  old->SetEdgeUseWire(nullptr);
  replacement->SetEdgeUseWire(this);
  if (extra)
    extra->SetEdgeUseWire(this);
  GetParents()->SetAt(position, replacement);
  if (extra)
    AddComponent(extra);
  return 0;
}

// Returns 0 when the list and the back pointers agree, -1 without a list, and otherwise the code
// of the first mismatch met. Null slots are accepted.
int VyrQelTopEdgeUseWire::Check()
{
  if (!GetParents())
    return -1;
  for (VyrQelTopEdgeUse* component : VyrTyped<VyrQelTopEdgeUse>(*GetParents()))
  {
    if (!component)
      continue;
    if (component->GetEdgeUseWire() != this)
      return kNotPointingBack;
    // GetInnerEdgeUse stops at the first use in the edge's radial chain that points here, so a
    // second use of the same edge tied to this wire ends in this return.
    if (!component->GetEdge() || GetInnerEdgeUse(component->GetEdge()) != component)
      return kNotFirstOfItsEdge;
  }
  return 0;
}

// Searches from the component edge rather than through the list, so it depends only on the back
// pointers. A null component gives null, which lets callers pass on a failed lookup unchecked.
VyrQelTopEdgeUse* VyrQelTopEdgeUseWire::GetInnerEdgeUse(VyrQelTopEdge* component) const
{
  if (!component)
    return nullptr;
  for (VyrQelTopEdgeUse* use = component->GetFirstUse(); use; use = use->GetNextRadial())
    if (use->GetEdgeUseWire() == this)
      return use;
  return nullptr;
}

void VyrQelTopEdgeUseWire::Dump() const
{
  VyrTrace& print = *VyrQelTraceServices::_Print;
  print.TraPrint(" \n******* Begin EdgeUseWire dump ***********\n");
  VyrQelTopEdgeUse::Dump();
  print.TraPrint(" ******* End   EdgeUseWire dump ***********\n");
}

// -- Faces ---------------------------------------------------------------------------------------------------

VyrQelTopFace* VyrQelTopEdgeUseWire::GetFace(double abscissa, VyrQelTopEdgeUse*& localUse,
                                             double& localAbscissa) const
{
  // These values stay in place when no component or no inner use is found.
  localUse = nullptr;
  localAbscissa = -1.0;
  const VyrQelTopEdge* wire = GetEdge();
  double onComponent = 0.0;
  VyrQelTopEdge* component = wire ? wire->GetComponent(abscissa, onComponent, nullptr) : nullptr;
  const VyrQelTopEdgeUse* inner = GetInnerEdgeUse(component);
  return inner ? inner->GetFace(onComponent, localUse, localAbscissa) : nullptr;
}

VyrQelTopFace* VyrQelTopEdgeUseWire::GetFace(const VyrQelTopVertex* vertex) const
{
  auto* wire = static_cast<VyrQelTopEdgeWire*>(GetEdge());
  if (!vertex || !wire)
    return nullptr;
  VyrQelTopEdge* component = nullptr;
  int orientation = 0;
  // The vertex is tried as given first, then through its current vertex, since the wire may know
  // only the latter.
  int index = wire->GetCompBefore(const_cast<VyrQelTopVertex*>(vertex), component, orientation);
  if (index < 0)
    index = wire->GetCompBefore(vertex->GetCurrentVertex(), component, orientation);
  if (index < 0 || !component)
  {
    VyrQelTraceServices::_Print->TraPrint("edgeWire %u ->GetCompBefore(curVertex %u) KO %i\n", wire->GetTag(),
                                          vertex->GetTag(), -1);
    return nullptr;
  }
  if (const VyrQelTopEdgeUse* inner = GetInnerEdgeUse(component))
    return inner->GetFace(vertex);
  // A missing use gives null in either case; only a wire flagged External also gets the trace and
  // the dumps.
  if (wire->HasStatus(VyrQelTopStatus::External))
  {
    VyrTrace& print = *VyrQelTraceServices::_Print;
    print.TraPrint("Pb in EdgeUseWire : %x, edge=%u\n", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(this)),
                   wire->GetTag());
    print.TraPrint("je ne trouve pas eu pour edge =%d, numcomp = %i\n", component->GetTag(), index);
    print.TraPrint("----> edgeWire =%d\n", wire->GetTag());
    print.TraPrint("return NULL;");
    wire->Dump();
    component->Dump();
  }
  return nullptr;
}

HRESULT VyrQelTopEdgeUseWire::GetConnectedFaces(VyrQelListOfTopologicalObject& faces, int withOthers,
                                                int activeOnly) const
{
  for (int i = 0; i < GetNumberOfComponentUses(); ++i)
    if (const VyrQelTopEdgeUse* inner = GetParentAt(i))
      inner->GetConnectedFaces(faces, withOthers, activeOnly);
  return S_OK;
}

// -- Directions ----------------------------------------------------------------------------------------------

HRESULT VyrQelTopEdgeUseWire::GetNormalOnGeom(double ratio, double* normal, VyrQelTopologicalObject* object) const
{
  normal[0] = normal[1] = normal[2] = 0.0;
  const VyrQelTopEdge* edge = GetEdge();
  if (!edge)
    return E_UNEXPECTED;
  const double length = edge->GetLength(1);
  // The ratio is clamped and turned into a length along the wire: with a length of 80, 0.25 gives
  // 20, while 1.3 gives 80.
  const double abscissa = ratio <= 0.0 ? 0.0 : (ratio >= 1.0 ? length : ratio * length);
  return GetNormalOnTess(abscissa, normal, object);
}

HRESULT VyrQelTopEdgeUseWire::GetMatDirOnGeom(double ratio, double* direction, VyrQelTopologicalObject* object) const
{
  direction[0] = direction[1] = direction[2] = 0.0;
  const VyrQelTopEdge* edge = GetEdge();
  if (!edge)
    return E_UNEXPECTED;
  const double length = edge->GetLengthOnTess();
  // This holds for zero and for lengths too small to change 1.0 in double precision, so the
  // hundredth of the length passed below is not vanishingly small.
  if (length + 1.0 == 1.0)
    return VYR_FAIL("the edge has no length");
  return GetMatDirOnTess(ratio * length, length / 100.0, direction, object);
}

// -- Radii ---------------------------------------------------------------------------------------------------

namespace
{
// The running aggregation of the components' radii.
struct RadiiSum
{
  void Add(double m, double big, double a, unsigned char c, bool first)
  {
    // Sizes are compared without sign but the signed value is kept: after -5, a radius of 3
    // becomes the minimum, and -5 stays the maximum against a big of 3.
    if (std::fabs(m) < std::fabs(minimum))
      minimum = m;
    if (std::fabs(big) > std::fabs(maximum))
      maximum = big;
    // The largest double marks an unbounded radius. Once one component reports it, the sum stays
    // there instead of overflowing.
    if (average < kLargest)
      average = a < kLargest ? average + a : kLargest;
    // Each component is compared with the one before it, and one mismatch clears the flag for
    // good. The first has no predecessor; its own flag is tested through previousConsistent when
    // the second arrives.
    if (!first && !(SameSign(m, previousMinimum) && SameSign(big, previousMaximum) && c == 1 && previousConsistent == 1))
      consistent = 0;
    previousMinimum = m;
    previousMaximum = big;
    previousConsistent = c;
  }

  static constexpr double kLargest = std::numeric_limits<double>::max();
  double minimum = kLargest;
  double maximum = 0.0;
  double average = 0.0;
  unsigned char consistent = 1;
  double previousMinimum = 0.0;
  double previousMaximum = 0.0;
  unsigned char previousConsistent = 1;
};
}  // namespace

HRESULT VyrQelTopEdgeUseWire::GetParRadii(double& minimum, double& maximum, double& average, unsigned char& consistent)
{
  RadiiSum sum;
  // The outputs get the empty sum's values before the list is tested, so they are defined even
  // when E_FAIL is returned.
  minimum = sum.minimum;
  maximum = sum.maximum;
  average = sum.average;
  consistent = sum.consistent;
  if (!GetParents())
    return E_FAIL;
  bool first = true;
  for (int i = 0; i < GetNumberOfComponentUses(); ++i)
    if (VyrQelTopEdgeUse* inner = GetParentAt(i))
    {
      double m = 0.0;
      double big = 0.0;
      double a = 0.0;
      unsigned char c = 0;
      inner->GetParRadii(m, big, a, c);
      sum.Add(m, big, a, c, first);
      first = false;
    }
  minimum = sum.minimum;
  maximum = sum.maximum;
  average = GetNumberOfComponentUses() > 0 ? sum.average / GetNumberOfComponentUses() : sum.average;
  consistent = sum.consistent;
  return S_OK;
}

HRESULT VyrQelTopEdgeUseWire::GetPerRadii(double& minimum, double& maximum, double& average, unsigned char& consistent,
                                          unsigned char mode, double cap)
{
  RadiiSum sum;
  minimum = sum.minimum;
  maximum = sum.maximum;
  average = sum.average;
  consistent = sum.consistent;
  if (!GetParents())
    return E_FAIL;
  bool first = true;
  double weightedSum = 0.0;
  double lengths = 0.0;
  for (int i = 0; i < GetNumberOfComponentUses(); ++i)
    if (VyrQelTopEdgeUse* inner = GetParentAt(i))
    {
      double m = 0.0;
      double big = 0.0;
      double a = 0.0;
      unsigned char c = 0;
      inner->GetPerRadii(m, big, a, c, mode, cap);
      // Capping comes before both sums, so one nearly straight component cannot swamp the average.
      a = std::min(a, cap);
      sum.Add(m, big, a, c, first);
      first = false;
      const double length = inner->GetEdge() ? std::max(0.0, inner->GetEdge()->GetLength(0)) : 0.0;
      weightedSum += length * a;
      lengths += length;
    }
  minimum = sum.minimum;
  maximum = sum.maximum;
  // A nonzero mode weights by edge length: radii 10 and 20 on lengths 30 and 10 give 500 / 40 =
  // 12.5, where the plain mean is 15. The test on lengths avoids dividing by zero.
  if (mode != 0)
    average = lengths > 0.0 ? weightedSum / lengths : 0.0;
  else
    average = GetNumberOfComponentUses() > 0 ? sum.average / GetNumberOfComponentUses() : sum.average;
  consistent = sum.consistent;
  return S_OK;
}
