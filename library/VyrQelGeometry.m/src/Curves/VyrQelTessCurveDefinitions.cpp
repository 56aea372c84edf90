// Curves of CAD edges seen from the tess faces they bound: face definitions, the points taken from
// them, the turn into curves on triangles, and the owners along a curve.
#include "VyrQelTessCurve.h"

#include "VyrEdge.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelTessCurveByFaceNodesData.h"
#include "VyrQelTessCurveDefinitionList.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTessTriangle.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <cstring>
#include <new>

namespace
{
constexpr const char* kSource = "VyrQelGeometry.m\\src\\VyrQelTessCurve";

VyrTrace* Print()
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  return print && print->IsActive() ? print : nullptr;
}

// The trace shows an address as its low 32 bits in bare hexadecimal digits.
unsigned int AddressDigits(const void* address)
{
  return static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(address));
}
}  // namespace

// -- Records -------------------------------------------------------------------------------------------

VyrQelTessCurveByFaceNodesData* VyrQelTessCurveByFaceNodesData::Create(VyrQelTessFace* face, int count)
{
  // The record is one zeroed block with the node numbers at its end, 20 bytes of them for count =
  // 5. A count of 0 still reserves one entry; a negative count gives null. Release it with
  // Destroy, whose free matches the calloc here, and not with delete.
  if (count < 0)
    return nullptr;
  const std::size_t size = offsetof(VyrQelTessCurveByFaceNodesData, nodes) +
                           sizeof(std::int32_t) * static_cast<std::size_t>(count > 0 ? count : 1);
  auto* record = static_cast<VyrQelTessCurveByFaceNodesData*>(std::calloc(1, size));
  if (!record)
    return nullptr;
  record->face = face;
  record->count = count;
  return record;
}

void VyrQelTessCurveByFaceNodesData::Destroy(VyrQelTessCurveByFaceNodesData* record)
{
  std::free(record);
}

VyrQelTessCurveDefinitionList::~VyrQelTessCurveDefinitionList()
{
  for (int i = 0; i < _count; ++i)
    VyrQelTessCurveByFaceNodesData::Destroy(_records[i]);
  delete[] _records;
}

// The list becomes the owner of the record. The new array is filled before the old one is freed,
// so a failed allocation leaves the list as it was.
void VyrQelTessCurveDefinitionList::Add(VyrQelTessCurveByFaceNodesData* record)
{
  if (!record)
    return;
  auto** records = new (std::nothrow) VyrQelTessCurveByFaceNodesData*[static_cast<std::size_t>(_count + 1)];
  if (!records)
    return;
  for (int i = 0; i < _count; ++i)
    records[i] = _records[i];
  records[_count] = record;
  delete[] _records;
  _records = records;
  ++_count;
}

VyrQelTessCurveByFaceNodesData* VyrQelTessCurveDefinitionList::Get(int i) const
{
  return i >= 0 && i < _count ? _records[i] : nullptr;
}

// Frees the record and closes the gap, so later indices drop by one: after Remove(0), the record
// that was Get(1) is Get(0). Pointers to the removed record must no longer be used.
void VyrQelTessCurveDefinitionList::Remove(int i)
{
  if (i < 0 || i >= _count)
    return;
  VyrQelTessCurveByFaceNodesData::Destroy(_records[i]);
  for (int k = i + 1; k < _count; ++k)
    _records[k - 1] = _records[k];
  --_count;
}

// -- Face definitions --------------------------------------------------------------------------------

VyrQelTessCurveDefinitionList* VyrQelTessCurve::GetDefinitions() const
{
  // _supportData holds a definition list or a triangle array depending on _kind, so this cast is
  // valid for ByFaceNodes alone. Other kinds give null, which the methods built on this one test
  // for.
  return _kind == ByFaceNodes ? static_cast<VyrQelTessCurveDefinitionList*>(_supportData) : nullptr;
}

HRESULT VyrQelTessCurve::AddFaceDefinition(VyrQelTessCurveByFaceNodesData* data)
{
  VyrQelTessCurveDefinitionList* list = GetDefinitions();
  if (!list || !data)
    return E_FAIL;
  // The first definition fixes the number of points; later ones leave it unchanged.
  if (list->GetCount() == 0)
  {
    _numberOfPoints = data->count;
    PointsChanged();
  }
  list->Add(data);
  return S_OK;
}

int VyrQelTessCurve::GetNumberOfDefinition() const
{
  const VyrQelTessCurveDefinitionList* list = GetDefinitions();
  return list ? list->GetCount() : 0;
}

VyrQelTessCurveByFaceNodesData* VyrQelTessCurve::GetDefinition(int i) const
{
  const VyrQelTessCurveDefinitionList* list = GetDefinitions();
  return list ? list->Get(i) : nullptr;
}

// Rebuilds the points from the nodes of the first face definition. Free coordinates are left
// alone, since they have no nodes to be rebuilt from.
void VyrQelTessCurve::ComputeCoordinates()
{
  if (_kind == FreeCoordinates)
    return;
  PointsChanged();
  delete[] _coordinates;
  _coordinates = nullptr;
  _abscissa = nullptr;
  if (_numberOfPoints <= 0)
    return;
  const VyrQelTessCurveByFaceNodesData* first = GetDefinition(0);
  if (!first || !first->face)
    return;
  // The empty parentheses zero the block, so a point past the definition's count, or with a node
  // number out of range, stays at (0,0,0).
  _coordinates = new float[static_cast<std::size_t>(4 * _numberOfPoints)]();
  const VyrQelTessNode* nodes = first->face->GetNodes();
  const int count = std::min(_numberOfPoints, static_cast<int>(first->count));
  for (int i = 0; i < count; ++i)
  {
    const int index = first->nodes[i];
    if (index >= 0 && index < first->face->GetNumberOfNodes())
      std::memcpy(_coordinates + 3 * i, nodes[index].xyz, sizeof(float[3]));
  }
  ComputeLengths();
}

// Returns the number of points left, or -1 when the curve is not defined by face nodes. The first
// definition may be the one removed, so the count and the coordinates are taken anew from the one
// that is now first.
int VyrQelTessCurve::SuppressFace(VyrQelTessFace* face)
{
  VyrQelTessCurveDefinitionList* list = GetDefinitions();
  if (!list)
    return -1;
  int found = -1;
  for (int i = 0; i < list->GetCount() && found < 0; ++i)
    if (list->Get(i) && list->Get(i)->face == face)
      found = i;
  if (found >= 0 && list->GetCount() == 1)
  {
    // The last face goes: the curve keeps its points as free coordinates.
    ComputeCoordinates();
    // The coordinates had to be computed while the list still existed, and _kind changes
    // afterwards because ComputeCoordinates does nothing for free coordinates.
    delete list;
    _supportData = nullptr;
    _kind = FreeCoordinates;
    return _numberOfPoints;
  }
  if (found >= 0)
    list->Remove(found);
  if (list->GetCount() > 0)
    _numberOfPoints = list->Get(0)->count;
  ComputeCoordinates();
  return _numberOfPoints;
}

// Looks up one triangle per point and returns them in a new array that the caller frees with
// delete[], or null on failure. Triangles come from the nodes where possible and from the position
// of the point otherwise. The switch to a curve on triangles is left to Update.
VyrQelTessTriangle** VyrQelTessCurve::UpdateInternal()
{
  for (int attempt = 0; attempt < 1000; ++attempt)
  {
    if (_kind != ByFaceNodes || _numberOfPoints <= 0)
      return nullptr;
    const VyrQelTessCurveByFaceNodesData* first = GetDefinition(0);
    if (!first || !first->face)
      return nullptr;
    VyrQelTessFace* face = first->face;
    auto** triangles = new (std::nothrow) VyrQelTessTriangle*[static_cast<std::size_t>(_numberOfPoints)]();
    if (!triangles)
      return nullptr;
    int misses = 0;
    VyrQelTessTriangle* lastFound = nullptr;
    const int count = std::min(_numberOfPoints, static_cast<int>(first->count));
    for (int i = 0; i < count; ++i)
    {
      int position = 0;
      triangles[i] = face->FindTriangleFromNode(first->nodes[i], position);
      if (triangles[i])
        lastFound = triangles[i];
      else
        ++misses;
    }
    misses += _numberOfPoints - count;
    if (misses == 0)
      return triangles;
    const VyrQelTessCurveByFaceNodesData* second = GetDefinition(1);
    if (second && second->face)
    {
      int secondMisses = 0;
      for (int i = 0; i < second->count; ++i)
      {
        int position = 0;
        if (!second->face->FindTriangleFromNode(second->nodes[i], position))
          ++secondMisses;
      }
      // With 3 misses on the first face and 1 on the second, the first face is given up and the
      // search restarts with the second; on a tie the first stays. The array is dropped because
      // SuppressFace can change the number of points.
      if (secondMisses < misses)
      {
        delete[] triangles;
        SuppressFace(face);
        continue;
      }
    }
    VyrQelTessSupport* support = GetSupport();
    if (!support)
    {
      delete[] triangles;
      return nullptr;
    }
    VyrQelTessTriangle* start = face->GetNumberOfTriangles() > 0 ? face->GetTriangles() : lastFound;
    if (VyrTrace* print = Print())
      print->TraPrint("*** Update sur edge: %d ***\n", _edge ? static_cast<int>(_edge->GetTag()) : 0);
    // Gaps are filled by position. start moves along the curve, so a location begins from the
    // triangle of the nearest earlier point that has one. The located coordinates are not written
    // back to the curve.
    for (int i = 0; i < _numberOfPoints; ++i)
    {
      if (triangles[i])
      {
        start = triangles[i];
        continue;
      }
      double p[3] = {_coordinates[3 * i], _coordinates[3 * i + 1], _coordinates[3 * i + 2]};
      VyrQelTessCoordinates location{0.0, 0.0, start};
      double located[3] = {0.0, 0.0, 0.0};
      support->GetLocalCoordinates(p, &location, nullptr, 1, located, 0);
      triangles[i] = location.triangle;
      if (location.triangle)
        start = location.triangle;
      if (VyrTrace* print = Print())
        print->TraPrint("*** tria: %x ***\n", AddressDigits(location.triangle));
    }
    return triangles;
  }
  return nullptr;
}

void VyrQelTessCurve::Update()
{
  if (_kind != ByFaceNodes || _numberOfPoints <= 0)
    return;
  VyrQelTessTriangle** triangles = UpdateInternal();
  if (_kind != ByFaceNodes)
  {
    delete[] triangles;
    return;
  }
  // Without triangles the curve keeps its face definitions: a curve on triangles needs them.
  if (!triangles)
    return;
  // The order matters: GetDefinitions finds the list only while _kind is ByFaceNodes, and the list
  // must be freed before its pointer is overwritten with the triangles.
  delete GetDefinitions();
  _supportData = triangles;
  _kind = OnTriangles;
}

// Puts the points back on the support, with their known triangles as starting places, and then
// refreshes the lengths, which change with the points. A curve by face nodes becomes one on
// triangles on the way.
void VyrQelTessCurve::UpdateCoordinates()
{
  VyrQelTessSupport* support = GetSupport();
  if (!support || _kind == FreeCoordinates || _numberOfPoints <= 0)
    return;
  if (_kind == ByFaceNodes)
  {
    // Its triangles are found from its face definitions first.
    Update();
    if (_kind != OnTriangles)
      return;
  }
  VyrQelTessTriangle** triangles = GetTriangles();
  for (int i = 0; i < _numberOfPoints; ++i)
  {
    double p[3] = {_coordinates[3 * i], _coordinates[3 * i + 1], _coordinates[3 * i + 2]};
    VyrQelTessCoordinates location{0.0, 0.0, triangles ? triangles[i] : nullptr};
    double located[3] = {p[0], p[1], p[2]};
    // When the call returns the largest double, the point keeps its coordinates and its triangle.
    if (support->GetLocalCoordinates(p, &location, nullptr, 0, located, 0) < std::numeric_limits<double>::max())
    {
      for (int k = 0; k < 3; ++k)
        _coordinates[3 * i + k] = static_cast<float>(located[k]);
      if (triangles)
        triangles[i] = location.triangle;
    }
  }
  ComputeLengths();
  _kind = OnTriangles;
}

// The first point's triangle or the first face definition speaks for the whole curve. Free
// coordinates have no support and give null without an error being logged.
VyrQelTessSupport* VyrQelTessCurve::GetSupport() const
{
  if (_numberOfPoints <= 0)
    return nullptr;
  if (_kind == OnTriangles)
  {
    VyrQelTessTriangle** triangles = GetTriangles();
    if (!triangles || !triangles[0])
    {
      VyrQelTraceServices::QelLogError(kSource, __LINE__, "\"Invalid NULL tria\"", E_FAIL);
      return nullptr;
    }
    return triangles[0]->face ? triangles[0]->face->GetSupport() : nullptr;
  }
  if (_kind == ByFaceNodes)
  {
    const VyrQelTessCurveByFaceNodesData* first = GetDefinition(0);
    return first && first->face ? first->face->GetSupport() : nullptr;
  }
  return nullptr;
}

// -- Owners -----------------------------------------------------------------------------------------------

void VyrQelTessCurve::GetAllOwners(int& count, void**& owners, double*& abscissas, int faces) const
{
  count = 0;
  owners = nullptr;
  abscissas = nullptr;
  VyrQelTessTriangle** triangles = GetTriangles();
  if (!triangles || _numberOfPoints <= 0)
    return;
  // Sized for the worst case of a new face at each point; the first count entries are filled. The
  // caller frees both arrays with delete[].
  owners = new void*[static_cast<std::size_t>(_numberOfPoints)];
  abscissas = new double[static_cast<std::size_t>(_numberOfPoints)];
  int i = 0;
  while (i < _numberOfPoints)
  {
    VyrQelTessFace* face = triangles[i] ? triangles[i]->face : nullptr;
    // A run of points on one face gives one entry, closed by the abscissa of its last point. Faces
    // A, A, B, B, B at 0, 2, 5, 6, 9 give A up to 2 and B up to 9. A face met again later gets a
    // second entry, and points without a triangle get none.
    int last = i;
    while (last + 1 < _numberOfPoints && (triangles[last + 1] ? triangles[last + 1]->face : nullptr) == face)
      ++last;
    if (face)
    {
      owners[count] = faces ? static_cast<void*>(face) : face->GetOwner();
      abscissas[count] = _abscissa ? _abscissa[last] : 0.0;
      ++count;
    }
    i = last + 1;
  }
}

void* VyrQelTessCurve::GetMainOwner() const
{
  if (_numberOfPoints <= 0)
    return nullptr;
  VyrQelTessTriangle** triangles = GetTriangles();
  // A curve by face nodes has to go through Update before it can answer here.
  if (_kind != OnTriangles || !triangles)
  {
    VyrQelTraceServices::QelLogError(kSource, __LINE__, "\"Invalid TessCurve type\"", E_FAIL);
    return nullptr;
  }
  VyrQelTessFace* best = nullptr;
  double bestSpan = -1.0;
  double previousEnd = 0.0;
  int i = 0;
  while (i < _numberOfPoints)
  {
    VyrQelTessFace* face = triangles[i] ? triangles[i]->face : nullptr;
    int last = i;
    while (last + 1 < _numberOfPoints && (triangles[last + 1] ? triangles[last + 1]->face : nullptr) == face)
      ++last;
    const double end = _abscissa ? _abscissa[last] : 0.0;
    // Measuring from the end of the previous run gives the segment between two faces to the later
    // one. For faces A, A, B, B, B at 0, 2, 5, 6, 9, A spans 2 and B spans 7, so B's owner is
    // returned. Separate runs of one face are not added up, and equal spans go to the later run.
    const double span = end - previousEnd;
    if (span >= bestSpan)
    {
      bestSpan = span;
      best = face;
    }
    previousEnd = end;
    i = last + 1;
  }
  return best ? best->GetOwner() : nullptr;
}
