// The contour base: the cyclic list of edge uses, its editing, navigation and chaining check.
#include "VyrQelTopContour.h"

#include "VyrFillDictionary.h"
#include "VyrMathBox.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <vector>

// Keeps a contour as a cyclic list of counted edge uses that callers edit, walk and check. Callers
// count components from 0 while the array beneath counts from 1, so indexed access adds one. An
// edit takes a reference on a use it adds and gives one back for a use it drops, then resets the
// cached length and diameter; a rotation changes neither and leaves them. Membership lookups turn
// a use, an edge or a vertex into an index, and navigation steps from such an index around the end
// of the list. Check tells whether the uses chain into a closed loop.
VYR_DEFINE_CLASS(VyrQelTopContour, VyrQelTopologicalObject);

namespace
{
VyrQelTopEdgeUse* UseOf(void* entry) { return static_cast<VyrQelTopEdgeUse*>(entry); }

void Reference(VyrQelTopEdgeUse* use)
{
  if (use)
    use->AddRef();
}

void Unreference(VyrQelTopEdgeUse* use)
{
  if (use)
    use->Release();
}
}  // namespace

VyrQelTopContour::VyrQelTopContour(VyrQelTopManager* manager) : VyrQelTopologicalObject(manager, nullptr, 0) {}

VyrQelTopContour::~VyrQelTopContour() = default;

// Hands out the array's own storage and takes no references for the caller. An edit of the contour
// can shift or move the entries, so the pointer is good only until the next one.
VyrQelTopEdgeUse** VyrQelTopContour::GetComponents(int& count) const
{
  count = _Components.Size();
  return reinterpret_cast<VyrQelTopEdgeUse**>(const_cast<void**>(_Components.begin()));
}

// No range test is made here: i must lie between 0 and the number of components less one.
VyrQelTopEdgeUse* VyrQelTopContour::GetComponentAt(int i) const { return UseOf(_Components[i + 1]); }

void VyrQelTopContour::InvalidateComputedData()
{
  // A negative value marks a measure as not computed; the getters return a value from 0 up as it
  // stands and compute again otherwise.
  _LengthOnTess = -1.0;
  _DiameterOnTess = -1.0;
}

int VyrQelTopContour::GetNumberOfComponents() const { return _Components.Size(); }

// -- Editing ---------------------------------------------------------------------------------------

int VyrQelTopContour::AddComponents(VyrQelTopEdgeUse** uses, int count, unsigned char atFront)
{
  if (count < 0 || (!uses && count > 0))
    VYR_QEL_LOG_ERROR("\"Invalid argument\"", E_FAIL);
  else
    for (int k = 0; k < count; ++k)
    {
      // Counting the slot up with k keeps the given order: X, Y put before A, B gives X, Y, A, B,
      // where a fixed slot 1 would give Y, X, A, B.
      if (atFront)
        _Components.InsertAt(k + 1, uses[k]);
      else
        _Components.Append(uses[k]);
      Reference(uses[k]);
    }
  InvalidateComputedData();
  return _Components.Size();
}

int VyrQelTopContour::InsertComponents(const VyrQelTopEdgeUse* after, VyrQelTopEdgeUse** uses, int count)
{
  if (!after || !uses)
    return -1;
  const int position = IsComponentIn(after);
  if (position < 0)
    return -1;
  if (count < 0)
    VYR_QEL_LOG_ERROR("\"Invalid argument\"", E_FAIL);
  else
    for (int k = 0; k < count; ++k)
    {
      // The use found sits in slot position + 1, so the new ones start at position + 2: after
      // index 0, two uses go to slots 2 and 3.
      _Components.InsertAt(position + 2 + k, uses[k]);
      Reference(uses[k]);
    }
  InvalidateComputedData();
  // The index of the use given as after, not the new size that AddComponents returns.
  return position;
}

void VyrQelTopContour::FastAddComponent(VyrQelTopEdgeUse* use)
{
  if (!use)
    return;
  _Components.Append(use);
  use->AddRef();
  InvalidateComputedData();
}

int VyrQelTopContour::RemoveComponent(VyrQelTopEdgeUse* use)
{
  if (!use)
    return -1;
  const int position = IsComponentIn(use);
  InvalidateComputedData();
  if (position < 0)
    return -1;
  _Components.RemovePosition(position + 1);
  // Released once it is off the list, since this reference may be the last one.
  use->Release();
  return position;
}

// Returns the new size, or -1 with the contour untouched when an index is out of range.
int VyrQelTopContour::RemoveComponents(int* indices, int count)
{
  if (count < 0 || !indices)
    return -1;
  if (count == 0)
    return _Components.Size();
  // The whole index list is tested before anything is released, so a bad index cannot leave a
  // half-done removal.
  for (int k = 0; k < count; ++k)
    if (indices[k] < 0 || indices[k] >= _Components.Size())
      return -1;
  // Slots are emptied first and the list is closed up afterwards, so the indices keep their
  // meaning during the loop. An index given twice finds a null slot the second time and releases
  // nothing more.
  for (int k = 0; k < count; ++k)
  {
    void*& slot = _Components[indices[k] + 1];
    Unreference(UseOf(slot));
    slot = nullptr;
  }
  std::vector<void*> kept;
  for (void* entry : _Components)
    if (entry)
      kept.push_back(entry);
  _Components.RemoveAll();
  for (void* entry : kept)
    _Components.Append(entry);
  InvalidateComputedData();
  return _Components.Size();
}

int VyrQelTopContour::ReplaceComponent(VyrQelTopEdgeUse* old, VyrQelTopEdgeUse* replacement)
{
  if (!old || !replacement)
    return -1;
  const int position = IsComponentIn(old);
  if (position < 0)
    return -1;
  // The new reference is taken before the old one is given back, so replacing a use by itself
  // cannot destroy it in between.
  replacement->AddRef();
  _Components[position + 1] = replacement;
  old->Release();
  InvalidateComputedData();
  return position;
}

int VyrQelTopContour::ReplaceComponentAt(int i, VyrQelTopEdgeUse* replacement)
{
  if (!replacement || i < 0 || i >= _Components.Size())
    return -1;
  replacement->AddRef();
  VyrQelTopEdgeUse* former = UseOf(_Components[i + 1]);
  _Components[i + 1] = replacement;
  Unreference(former);
  InvalidateComputedData();
  return i;
}

void VyrQelTopContour::RemoveAllComponents()
{
  // The list is emptied first, so that a use destroyed here finds no contour listing it.
  std::vector<void*> entries(_Components.begin(), _Components.end());
  _Components.RemoveAll();
  for (void* entry : entries)
    Unreference(UseOf(entry));
  InvalidateComputedData();
}

// Appends to target the components named by indices, or the first count ones when indices is null.
// A bad index returns -1, but the uses copied before it stay in target. Null entries are skipped
// and still counted in the result.
int VyrQelTopContour::CopyComponents(VyrQelTopContour* target, int* indices, int count)
{
  if (!target || count < 0)
    return -1;
  if (count == 0)
    return 0;
  for (int k = 0; k < count; ++k)
  {
    const int index = indices ? indices[k] : k;
    if (index < 0 || index >= _Components.Size())
    {
      InvalidateComputedData();
      target->InvalidateComputedData();
      return -1;
    }
    if (VyrQelTopEdgeUse* use = UseOf(_Components[index + 1]))
    {
      target->_Components.Append(use);
      use->AddRef();
    }
  }
  InvalidateComputedData();
  target->InvalidateComputedData();
  return count;
}

// Makes component k the first one without changing the cyclic order: k = 2 turns A, B, C, D into
// C, D, A, B. The references move along with the entries, so none is taken or released. Null
// entries are dropped.
int VyrQelTopContour::ShiftComponents(int k)
{
  const int count = _Components.Size();
  if (k < 0 || k >= count)
    return -1;
  std::vector<void*> rotated;
  rotated.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    if (void* entry = _Components[(k + i) % count + 1])
      rotated.push_back(entry);
  _Components.RemoveAll();
  for (void* entry : rotated)
    _Components.Append(entry);
  return 0;
}

// Gives the contour a start that depends on its geometry and not on how it was built: the use
// whose start vertex is nearest the origin comes first.
void VyrQelTopContour::OrderComponents()
{
  int nearest = -1;
  double best = 0.0;
  for (int i = 0; i < _Components.Size(); ++i)
  {
    const VyrQelTopEdgeUse* use = UseOf(_Components[i + 1]);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    if (use)
      use->GetVertices(start, end);
    if (!start)
      continue;
    double xyz[3];
    start->GetCoor(xyz);
    // Squared distances order the vertices as distances do, without a root. On equal distances the
    // lower index wins.
    const double squared = xyz[0] * xyz[0] + xyz[1] * xyz[1] + xyz[2] * xyz[2];
    if (nearest < 0 || squared < best)
    {
      nearest = i;
      best = squared;
    }
  }
  if (nearest > 0)
    ShiftComponents(nearest);
}

// -- Navigation --------------------------------------------------------------------------------------

int VyrQelTopContour::GetNextAt(int i) const
{
  const int count = _Components.Size();
  if (count == 0 || i < 0 || i >= count)
    return -1;
  return i + 1 == count ? 0 : i + 1;
}

int VyrQelTopContour::GetPrevAt(int i) const
{
  const int count = _Components.Size();
  if (count == 0 || i < 0 || i >= count)
    return -1;
  return i == 0 ? count - 1 : i - 1;
}

VyrQelTopEdgeUse* VyrQelTopContour::GetNextComponent(const VyrQelTopEdgeUse* use) const
{
  // A use that is not in the contour gives -1, which GetNextAt refuses, so the answer is null.
  return GetNextComponentAt(IsComponentIn(use));
}

VyrQelTopEdgeUse* VyrQelTopContour::GetPrevComponent(const VyrQelTopEdgeUse* use) const
{
  return GetPrevComponentAt(IsComponentIn(use));
}

VyrQelTopEdgeUse* VyrQelTopContour::GetNextComponentAt(int i) const
{
  const int next = GetNextAt(i);
  return next < 0 ? nullptr : UseOf(_Components[next + 1]);
}

VyrQelTopEdgeUse* VyrQelTopContour::GetPrevComponentAt(int i) const
{
  const int prev = GetPrevAt(i);
  return prev < 0 ? nullptr : UseOf(_Components[prev + 1]);
}

// Locate counts from 1 and gives 0 for an absent entry, so the result is the index from 0, or -1.
int VyrQelTopContour::IsComponentIn(const VyrQelTopEdgeUse* use) const { return _Components.Locate(use) - 1; }

VyrQelTopEdge* VyrQelTopContour::GetEdgeAt(int i) const
{
  if (i < 0 || i >= _Components.Size())
    return nullptr;
  const VyrQelTopEdgeUse* use = UseOf(_Components[i + 1]);
  return use ? use->GetEdge() : nullptr;
}

HRESULT VyrQelTopContour::GetCurrentVerticesAt(int i, VyrQelTopVertex*& start, VyrQelTopVertex*& end) const
{
  start = end = nullptr;
  if (i < 0 || i >= _Components.Size())
    return VYR_FAIL("the component index is outside the contour");
  const VyrQelTopEdgeUse* use = UseOf(_Components[i + 1]);
  if (!use)
    return VYR_FAIL("the contour has no edge use at the index");
  use->GetCurrentVertices(start, end);
  return S_OK;
}

// -- Membership ---------------------------------------------------------------------------------------

int VyrQelTopContour::IsVertexIn(const VyrQelTopVertex* vertex) const
{
  if (!vertex)
    return -1;
  // The vertex asked for may have been replaced, so its current vertex is what gets compared.
  const VyrQelTopVertex* current = vertex->GetCurrentVertex();
  for (int i = 0; i < _Components.Size(); ++i)
  {
    const VyrQelTopEdgeUse* use = UseOf(_Components[i + 1]);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    if (use)
      use->GetVertices(start, end);
    // Testing the end vertices is enough in a closed contour, where each vertex ends a use. The
    // index returned is that of the use arriving at the vertex.
    if (end && (end == current || end->GetCurrentVertex() == current))
      return i;
  }
  return -1;
}

namespace
{
// How often edge is among the current edges of other (or is other, without current).
int Occurrences(const VyrQelTopEdge* other, const VyrQelTopEdge* edge, unsigned char current)
{
  if (!other)
    return 0;
  if (!current)
    return other == edge ? 1 : 0;
  // An edge may stand for several current edges, so one component can contribute more than one
  // occurrence.
  const auto currentEdges = VyrQelTopLists::Make(false);
  other->GetCurrentEdges(0, *currentEdges, nullptr);
  int count = 0;
  for (int i = 0; i < VyrQelTopLists::Count(currentEdges.get()); ++i)
    count += VyrQelTopLists::At(*currentEdges, i) == edge ? 1 : 0;
  return count;
}
}  // namespace

int VyrQelTopContour::IsEdgeIn(const VyrQelTopEdge* edge, unsigned char current) const
{
  for (int i = 0; i < _Components.Size(); ++i)
    if (Occurrences(GetEdgeAt(i), edge, current) > 0)
      return i;
  return -1;
}

int VyrQelTopContour::GetNbEdgesOccurences(const VyrQelTopEdge* edge, unsigned char current) const
{
  if (!edge)
    return 0;
  int count = 0;
  for (int i = 0; i < _Components.Size(); ++i)
    count += Occurrences(GetEdgeAt(i), edge, current);
  return count;
}

// Returns 0 for a closed chain, 1 for an empty list or a gap, 2 for a use that fits once reversed
// and 10 for a chain that does not close. With A-B first, B-C and C-A give 0, C-B gives 2, C-D
// gives 1, and B-C alone gives 10.
short VyrQelTopContour::Check(const VyrQelArrayOfPtr& uses)
{
  if (uses.IsEmpty())
    return 1;
  const VyrQelTopVertex* contourStart = nullptr;
  const VyrQelTopVertex* previousEnd = nullptr;
  bool first = true;
  for (void* entry : uses)
  {
    const VyrQelTopEdgeUse* use = UseOf(entry);
    if (!use)
      continue;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    // Current vertices are compared, so two uses still chain when the vertex between them has been
    // replaced.
    use->GetCurrentVertices(start, end);
    if (first)
    {
      contourStart = start;
      first = false;
    }
    else if (start != previousEnd)
      return previousEnd == end ? 2 : 1;  // 2: this use is reversed
    previousEnd = end;
  }
  if (previousEnd == contourStart)
    return 0;
  if (previousEnd && contourStart)
    VyrQelTraceServices::_Print->TraPrint(" extremites du contour : vtf,vtDC %u %u (nbComp %i)\n", previousEnd->GetTag(),
                                          contourStart->GetTag(), uses.Size());
  return 10;
}

short VyrQelTopContour::Check() const { return Check(_Components); }

// -- Connected objects ----------------------------------------------------------------------------------

HRESULT VyrQelTopContour::GetConnected(VyrQelTopologicalDimension dimension, VyrQelListOfTopologicalObject& objects,
                                       int filter, int option) const
{
  if (dimension != VyrQelTopologicalDimension::Face)
    return E_NOTIMPL;
  // Room for two faces per use, reserved only when the caller's list is still empty.
  if (!_Components.IsEmpty() && objects.Size() == 0)
    objects.Reserve(2 * _Components.Size());
  for (void* entry : _Components)
    if (const VyrQelTopEdgeUse* use = UseOf(entry))
      use->GetConnectedFaces(objects, option, filter);
  return S_OK;
}

HRESULT VyrQelTopContour::GetCurrentEdges(int mode, VyrQelListOfTopologicalObject& edges) const
{
  if (!_Components.IsEmpty() && edges.Size() == 0)
    edges.Reserve(4 * _Components.Size());
  for (int i = 0; i < _Components.Size(); ++i)
    if (const VyrQelTopEdge* edge = GetEdgeAt(i))
      VYR_TRY(edge->GetCurrentEdges(mode, edges, nullptr));
  return S_OK;
}

// Adds the edges' boxes to the box passed in, which is not reset here. The second argument is not
// read.
HRESULT VyrQelTopContour::Get3DBoundingBox(VyrMathBox& box, double) const
{
  for (int i = 0; i < _Components.Size(); ++i)
    if (const VyrQelTopEdge* edge = GetEdgeAt(i))
    {
      VyrMathBox edgeBox;
      VYR_TRY(edge->Get3DBoundingBox(edgeBox, 0.0));
      box.AddInside(edgeBox);
    }
  return S_OK;
}

unsigned char VyrQelTopContour::IsToVisualize() const { return 0; }

void VyrQelTopContour::Remove(unsigned char fromMap)
{
  // The uses are given back here because the destructor above does not release them.
  RemoveAllComponents();
  VyrQelTopologicalObject::Remove(fromMap);
}

void VyrQelTopContour::SizeOf(unsigned& allocated, unsigned& used) const
{
  VyrQelTopologicalObject::SizeOf(allocated, used);
  constexpr unsigned kOwnFields = sizeof(VyrQelTopContour) - sizeof(VyrQelTopologicalObject);
  // The two figures differ by the array's spare room: allocated counts its capacity, used its
  // entries.
  allocated += kOwnFields + static_cast<unsigned>(_Components.Capacity() * sizeof(void*));
  used += kOwnFields + static_cast<unsigned>(_Components.Size() * sizeof(void*));
}
