/*
 * Prepares and runs the removal of the fillets that features mark for it. Prepare must come first:
 * it sets up the support, collects the shapes to remove in _Shapes and their outer edges in
 * _BoundaryEdges. Run then classifies the edges on the sides of these shapes, computes the curves
 * and modifies the topology, in that order. The steps share records for shapes and side edges,
 * which are owned by vectors of unique pointers and found through maps that hold plain pointers.
 */
#include "VyrQelTopFilletRemoval.h"

#include "VyrQel2DPointOnSupport.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveServices.h"
#include "VyrQelTimer.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFeature.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopFilletManager.h"
#include "VyrQelTopFilletRemovalRecords.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopShape.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>

namespace
{
using namespace VyrQelTopFilletRemovalTools;
}  // namespace

void VyrQelTopFilletRemoval::ShapeRecord::AddSide(VyrQelTopWire* side)
{
  AddSideWire(side, sideCount, sides);
}

// The record owns its positions and holds a reference on each curve, so a position stored here
// must not be deleted elsewhere, and a curve needs a reference of its own.
VyrQelTopFilletRemoval::ShapeRecord::~ShapeRecord()
{
  delete positions[0];
  delete positions[1];
  if (middle)
    middle->Release();
  for (VyrQelTopPositionOnEdge* position : VyrTyped<VyrQelTopPositionOnEdge>(connectionPositions))
    delete position;
  for (VyrQelTessCurve* curve : VyrTyped<VyrQelTessCurve>(connectionCurves))
    if (curve)
      curve->Release();
}

// Gives the slot of the neighbour across the edge, or null when only the given shape uses it. The
// pointer leads into the record and is not to be freed.
const VyrQelTopFilletRemoval::SideEdgeRecord::Slot*
VyrQelTopFilletRemoval::SideEdgeRecord::Other(const VyrQelTopShape* shape) const
{
  for (const Slot& slot : slots)
    if (slot.kind != NoSide && slot.shape != shape)
      return &slot;
  return nullptr;
}

VyrQelTopFilletRemoval::VyrQelTopFilletRemoval(VyrQelTopManagerAlgorithms* algorithms)
    : _Algorithms(algorithms), _Shapes(100, 320), _SideVertices(100, 192), _SideEdges(152, 100),
      _ShapeRecords(320, 100), _BoundaryEdges(1)
{
}

VyrQelTopFilletRemoval::~VyrQelTopFilletRemoval() = default;

VyrQelTopFilletRemoval::SideEdgeRecord* VyrQelTopFilletRemoval::SideEdgeOf(const VyrQelTopEdge* edge) const
{
  void* record = nullptr;
  return _SideEdges.Lookup(const_cast<VyrQelTopEdge*>(edge), record) >= 0 ? static_cast<SideEdgeRecord*>(record)
                                                                           : nullptr;
}

VyrQelTopFilletRemoval::ShapeRecord* VyrQelTopFilletRemoval::RecordOf(const VyrQelTopShape* shape) const
{
  void* record = nullptr;
  return _ShapeRecords.Lookup(const_cast<VyrQelTopShape*>(shape), record) >= 0 ? static_cast<ShapeRecord*>(record)
                                                                                : nullptr;
}

// Calling it again for the same shape returns the same record. The map can hold the raw address
// because growing the vector moves the unique pointers, not the records.
VyrQelTopFilletRemoval::ShapeRecord* VyrQelTopFilletRemoval::CreateRecord(VyrQelTopShape* shape)
{
  if (ShapeRecord* record = RecordOf(shape))
    return record;
  _OwnedShapeRecords.push_back(std::make_unique<ShapeRecord>());
  _ShapeRecords.Add(shape, _OwnedShapeRecords.back().get());
  return _OwnedShapeRecords.back().get();
}

// The coordinates are changed even when locating fails, so after false the point must not be taken
// as lying on the support.
bool VyrQelTopFilletRemoval::PutPoint(VyrQel2DPointOnSupport* point, const double xyz[3]) const
{
  if (!point)
    return false;
  point->SetCoordinates(xyz);
  return SUCCEEDED(point->LocateOnSupport(nullptr, 0));
}

// Checks all it needs before it changes anything. Success does not mean that there is something to
// remove: without matching features _Shapes simply stays empty.
HRESULT VyrQelTopFilletRemoval::Prepare()
{
  if (!_Algorithms)
    return E_UNEXPECTED;
  VyrQelTopFeatureManager* features = _Algorithms->GetFeatureManager();
  VyrQelTopFilletManager* fillets = _Algorithms->GetFilletManager();
  VyrQelTopManager* manager = _Algorithms->GetTopManager();
  if (!features || !fillets || !manager || !manager->GetTessSupport())
    return VYR_FAIL("fillet removal without feature manager, fillet manager, topology or support");
  _Support = manager->GetTessSupport();
  _FirstPoint = std::make_unique<VyrQel2DPointOnSupport>(_Support, nullptr);
  _SecondPoint = std::make_unique<VyrQel2DPointOnSupport>(_Support, nullptr);
  // Points are located on every tess face, not only on the current ones.
  manager->ActivateAllTessFace(0, nullptr);

  for (VyrQelTopFeature* feature = features->GetFirstFeature(VyrQelTopFeatureTypeFilletToRemove); feature;
       feature = feature->GetNext())
  {
    VyrQelTopSkin skin(_Algorithms, 1);
    // A feature whose faces cannot be read is passed over and the others are still handled.
    if (FAILED(feature->GetAllFaces(&skin)))
      continue;
    VyrQelListOfTopologicalObject internal;
    VyrQelListOfTopologicalObject boundary;
    skin.GetAllEdges(internal, boundary, 0);
    for (VyrQelTopologicalObject* edge : boundary)
      _BoundaryEdges.Append(edge);
    for (int i = 0; i < skin.GetNbFaces(); ++i)
    {
      VyrQelTopShape* shape = nullptr;
      // A face that no shape holds has nothing to remove.
      if (SUCCEEDED(fillets->GetShapeFromFace(skin.GetFace(i), shape)) && shape)
        _Shapes.FindOrAdd(shape);
    }
  }
  // Two neighbouring features both bring in the edge between them, so duplicates are removed once
  // all features have been read.
  _BoundaryEdges.RemoveDuplicate();
  return S_OK;
}

// ClassifySideEdges has to come first, because it fills the side edge records that SideEdgeOf and
// IsCrossSideOfAnother read.
HRESULT VyrQelTopFilletRemoval::Run()
{
  const double start = VyrQelTimer(0);
  ClassifySideEdges();
  ComputeMiddleCurves();
  ComputeCornerCurves();
  ComputeSecondaryCurves();
  ModifyTopology();
  if (VyrTrace* print = VyrQelTraceServices::_Print)
    print->TraPrint("VyrQelTopFilletRemoval::Run: CPU(ms)=%lf\n", VyrQelTimer(0) - start);
  return S_OK;
}

HRESULT VyrQelTopFilletRemoval::ClassifySideEdges()
{
  if (_Shapes.IsEmpty())
    return S_FALSE;
  for (const void* item : _Shapes)
  {
    auto* shape = static_cast<VyrQelTopShape*>(const_cast<void*>(item));
    const std::vector<VyrQelTopWire*> sides = SidesOf(shape);
    // Only shapes with three or four sides are classified. The edges of other shapes get no record
    // from them, so their neighbours see nothing across such an edge.
    if (sides.size() != 3 && sides.size() != 4)
      continue;
    const std::vector<VyrQelTopWire*> specials = SpecialSidesOf(shape);
    for (VyrQelTopWire* side : sides)
    {
      if (!side)
        continue;
      const int kind = IsOneOf(side, specials) ? CrossSide : MainSide;
      for (int i = 0; i < side->GetNbEdge(); ++i)
      {
        VyrQelTopEdge* edge = side->GetEdge(i, nullptr);
        // A record describes an edge between two shapes; an edge of higher degree is left out here
        // and in IsCrossSideOfAnother alike.
        if (!edge || edge->GetDegree(0) > 2)
          continue;
        VyrQelTopVertex* first = nullptr;
        VyrQelTopVertex* second = nullptr;
        edge->GetVertices(first, second);
        _SideVertices.FindOrAdd(first);
        _SideVertices.FindOrAdd(second);
        SideEdgeRecord* record = SideEdgeOf(edge);
        if (!record)
        {
          _SideEdgeRecords.push_back(std::make_unique<SideEdgeRecord>());
          record = _SideEdgeRecords.back().get();
          _SideEdges.Add(edge, record);
        }
        // Takes the first free slot. If shape A has the edge on a main side and B has it on a
        // cross side, the slots hold both, and Other(A) returns that of B. When no slot is free
        // the entry is not stored.
        for (SideEdgeRecord::Slot& slot : record->slots)
          if (slot.kind == NoSide)
          {
            slot = {shape, side, kind};
            break;
          }
      }
    }
  }
  return S_OK;
}

// True when a neighbouring shape has this same wire as a cross side. One edge can settle it, but
// the whole wires must be equal, so a partial overlap does not count. A null side gives false.
bool VyrQelTopFilletRemoval::IsCrossSideOfAnother(VyrQelTopShape* shape, VyrQelTopWire* side) const
{
  for (int i = 0; side && i < side->GetNbEdge(); ++i)
  {
    VyrQelTopEdge* edge = side->GetEdge(i, nullptr);
    if (!edge || edge->GetDegree(0) > 2)
      continue;
    const SideEdgeRecord* record = SideEdgeOf(edge);
    const SideEdgeRecord::Slot* other = record ? record->Other(shape) : nullptr;
    if (other && other->kind == CrossSide && other->side && other->side->IsEqual(side, 1))
      return true;
  }
  return false;
}

// Finds the point at half the length of the side, so at 5 on a side of length 10, and returns it
// as a new position that the caller owns. The given point is moved there as well, and it may
// already have moved when null is returned.
VyrQelTopPositionOnEdge* VyrQelTopFilletRemoval::MiddlePositionOf(const VyrQelTopWire* side,
                                                                  VyrQel2DPointOnSupport* point) const
{
  if (!side)
    return nullptr;
  VyrQelTopEdge* edge = nullptr;
  double abscissa = -1.0;
  if (FAILED(side->GetAbscissa(0.5 * side->GetLength(), edge, abscissa)) || !edge || !edge->GetCurveOnSupport())
    return nullptr;
  double xyz[3] = {0.0, 0.0, 0.0};
  int segment = 0;
  edge->GetCurveOnSupport()->GetCoorOnTess(abscissa, segment, xyz);
  PutPoint(point, xyz);
  VyrQelTopEdge* ancestor = nullptr;
  VyrQelTopEdge* specEdge = nullptr;
  double ancestorAbscissa = -1.0;
  // The position is expressed on the ancestor edge and not on the current one, so without a valid
  // ancestor abscissa there is nothing to return.
  if (FAILED(edge->GetAncestorEdge(abscissa, ancestor, ancestorAbscissa, specEdge, 0, nullptr)) || !ancestor ||
      ancestorAbscissa < 0.0)
    return nullptr;
  auto* position = new VyrQelTopPositionOnEdge();
  position->Reset(ancestor, ancestorAbscissa, nullptr);
  return position;
}
