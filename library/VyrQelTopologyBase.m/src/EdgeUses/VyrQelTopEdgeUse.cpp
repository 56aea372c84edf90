// The use of an edge: its links, flags, references and history, and the walk to the current use.
#include "VyrQelTopEdgeUse.h"

#include "VyrQelArrayOfPtr.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopEdgeUseWire.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTyped.h"

#include <unordered_set>

VyrQelTopEdgeUse::VyrQelTopEdgeUse(VyrQelTopEdgeUse* parent, VyrQelTopEdge* edge, short orientation)
  : _Edge(edge)
{
  if (parent)
    AddParent(parent);
  if (_Edge)
  {
    _NextRadial = _Edge->GetFirstUse();
    _Edge->SetFirstUse(this);
  }
  if (orientation >= 1)
    _Flags |= Mask(VyrQelTopEdgeUseFlag::Positive);
}

VyrQelTopEdgeUse::~VyrQelTopEdgeUse()
{
  if (_Edge)
  {
    // Take the use out of its edge's radial chain.
    if (_Edge->GetFirstUse() == this)
      _Edge->SetFirstUse(_NextRadial);
    else
    {
      VyrQelTopEdgeUseIterator uses(_Edge, 0, nullptr);
      while (VyrQelTopEdgeUse* use = uses.Next())
        if (use->_NextRadial == this)
        {
          use->_NextRadial = _NextRadial;
          break;
        }
    }
  }
  _Parents.reset();
  _Edge = nullptr;
  _Contour = nullptr;
  _NextRadial = nullptr;
  _WireUse = nullptr;
  _FirstChild = nullptr;
  _SecondChild = nullptr;
  _Work.asInt = 0;
}

VyrQelTopEdgeUseWire* VyrQelTopEdgeUse::GetEdgeUseWire() const { return IsInWire() ? _WireUse : nullptr; }

void VyrQelTopEdgeUse::SetEdgeUseWire(VyrQelTopEdgeUseWire* wireUse)
{
  _WireUse = wireUse;
  if (wireUse)
    SetInWire();
  else
    SetNotInWire();
}

int VyrQelTopEdgeUse::IsInWire() const { return _Flags & Mask(VyrQelTopEdgeUseFlag::InWire); }
void VyrQelTopEdgeUse::SetInWire() { _Flags |= Mask(VyrQelTopEdgeUseFlag::InWire); }
void VyrQelTopEdgeUse::SetNotInWire() { _Flags &= ~Mask(VyrQelTopEdgeUseFlag::InWire); }
int VyrQelTopEdgeUse::IsPositive() const { return _Flags & Mask(VyrQelTopEdgeUseFlag::Positive); }

int VyrQelTopEdgeUse::IsFlagged(int mask) const { return mask <= 0 ? -1 : static_cast<int>(_Flags & mask); }

void VyrQelTopEdgeUse::SetFlag(int mask)
{
  if (mask > 0)
    _Flags |= static_cast<std::uint32_t>(mask);
}

void VyrQelTopEdgeUse::SetNotFlag(int mask)
{
  if (mask > 0)
    _Flags &= ~static_cast<std::uint32_t>(mask);
}

void VyrQelTopEdgeUse::SetNotCurvatureDataComputed() { SetNotFlag(VyrQelTopEdgeUseFlag::CurvatureDataComputed); }

unsigned VyrQelTopEdgeUse::AddRef() { return ++_ReferenceCount; }

unsigned VyrQelTopEdgeUse::Release()
{
  if (--_ReferenceCount > 0)
    return _ReferenceCount;
  delete this;
  return 0;
}

void VyrQelTopEdgeUse::AddParent(VyrQelTopEdgeUse* parent)
{
  if (!_Parents)
    _Parents = std::make_unique<VyrQelArrayOfPtr>();
  _Parents->Append(parent);
}

VyrQelTopEdgeUse* VyrQelTopEdgeUse::GetParentAt(int i) const
{
  if (!_Parents || _Parents->IsEmpty())
    return nullptr;
  if (i < 0 || i >= _Parents->Size())
  {
    VYR_QEL_LOG_ERROR("Invalid argument", E_FAIL);
    return nullptr;
  }
  return static_cast<VyrQelTopEdgeUse*>((*_Parents)[i + 1]);
}

void VyrQelTopEdgeUse::GetVertices(VyrQelTopVertex*& start, VyrQelTopVertex*& end) const
{
  start = end = nullptr;
  if (!_Edge)
    return;
  VyrQelTopVertex* first = nullptr;
  VyrQelTopVertex* second = nullptr;
  _Edge->GetVertices(first, second);
  start = IsPositive() ? first : second;
  end = IsPositive() ? second : first;
}

void VyrQelTopEdgeUse::GetCurrentVertices(VyrQelTopVertex*& start, VyrQelTopVertex*& end) const
{
  GetVertices(start, end);
  start = start ? start->GetCurrentVertex() : nullptr;
  end = end ? end->GetCurrentVertex() : nullptr;
}

VyrQelTopEdgeUse* VyrQelTopEdgeUse::GetNextInContour() const
{
  return _Contour ? _Contour->GetNextComponent(this) : nullptr;
}

VyrQelTopEdgeUse* VyrQelTopEdgeUse::GetPrevInContour() const
{
  return _Contour ? _Contour->GetPrevComponent(this) : nullptr;
}

VyrQelTopDomain* VyrQelTopEdgeUse::GetDomain() const { return _Contour ? _Contour->GetDomain() : nullptr; }

VyrQelTopEdgeUse* VyrQelTopEdgeUse::GetBrother() const
{
  const VyrQelTopEdgeUse* parent = GetParentAt(0);
  return parent ? parent->_SecondChild : nullptr;
}

VyrQelTopEdgeUse* VyrQelTopEdgeUse::GetCurrentEdgeUse() const
{
  // A use gathered in a wire leads to the wire's use, a replaced use to its child.
  const VyrQelTopEdgeUse* use = this;
  for (;;)
  {
    const VyrQelTopEdgeUse* next = use->IsInWire() ? use->_WireUse : use->_FirstChild;
    if (!next)
      return const_cast<VyrQelTopEdgeUse*>(use);
    use = next;
  }
}

namespace
{
// The abscissa of the point of curve nearest to point, and its distance.
bool Project(const VyrQelTessCurve* curve, const double point[3], double& abscissa, double& distance)
{
  if (!curve)
    return false;
  double projection[3];
  curve->ClosestPoint(point, projection, abscissa, distance);
  return true;
}
}  // namespace

HRESULT VyrQelTopEdgeUse::GetCurrentEdgeUse(double abscissa, VyrQelTopEdgeUse*& use, double& usedAbscissa) const
{
  use = nullptr;
  usedAbscissa = 0.0;
  const VyrQelTopEdgeUse* at = this;
  double atAbscissa = abscissa;
  for (;;)
  {
    const VyrQelTessCurve* curve = at->_Edge ? at->_Edge->GetCurveOnSupport() : nullptr;
    if (!curve)
      return VYR_FAIL("an edge use on the way to the current use has no curve on the support");
    double point[3];
    int segment = 0;
    curve->GetCoorOnTess(atAbscissa, segment, point);
    const VyrQelTopEdgeUse* next = at->IsInWire() ? at->_WireUse : at->_FirstChild;
    if (!next)
    {
      use = const_cast<VyrQelTopEdgeUse*>(at);
      usedAbscissa = atAbscissa;
      return S_OK;
    }
    double nextAbscissa = 0.0;
    double nextDistance = 0.0;
    if (!next->_Edge || !Project(next->_Edge->GetCurveOnSupport(), point, nextAbscissa, nextDistance))
      return VYR_FAIL("the point does not project on the next use's curve");
    // A use of a cut edge: the point goes to the nearer piece, the second only when strictly nearer.
    if (const VyrQelTopEdgeUse* brother = at->IsInWire() ? nullptr : next->GetBrother())
    {
      double brotherAbscissa = 0.0;
      double brotherDistance = 0.0;
      if (!brother->_Edge || !Project(brother->_Edge->GetCurveOnSupport(), point, brotherAbscissa, brotherDistance))
        return VYR_FAIL("the point does not project on the brother use's curve");
      if (brotherDistance < nextDistance)
      {
        next = brother;
        nextAbscissa = brotherAbscissa;
      }
    }
    at = next;
    atAbscissa = nextAbscissa;
  }
}

HRESULT VyrQelTopEdgeUse::GetCurrentEdgeUses(VyrQelArrayOfPtr& current, VyrQelArrayOfPtr& work) const
{
  // A use is replaced once at most, and met again it is dropped, as its replacements are already
  // taken: a history that leads back to a use it replaced is not walked again, so the passes end.
  std::unordered_set<const VyrQelTopEdgeUse*> replacedUses;
  current.Append(const_cast<VyrQelTopEdgeUse*>(this));
  for (bool replaced = true; replaced;)
  {
    replaced = false;
    work.RemoveAll();
    work.Append(current);
    current.RemoveAll();
    for (VyrQelTopEdgeUse* use : VyrTyped<VyrQelTopEdgeUse>(work))
    {
      if (!use || !use->_Edge || use->_Edge->IsCollapsed())
        continue;
      if (use->_FirstChild && !use->IsInWire())
      {
        if (!replacedUses.insert(use).second)
          continue;
        replaced = true;
        current.Append(use->_FirstChild);
        // The brother is the other piece of this use's cut; a child merged with other uses has a
        // first parent of its own, whose second child is no piece of this use.
        VyrQelTopEdgeUse* brother = use->_FirstChild->GetParentAt(0) == use ? use->_FirstChild->GetBrother() : nullptr;
        if (brother)
          current.Append(brother);
      }
      else
        current.Append(use);
    }
    current.RemoveDuplicate();
  }
  return S_OK;
}
