// Studio partitions: geometry, sub-geometries, the saved discrete representation, elements and
// export, the record of the open transaction and the support.
#include "VyrQelExtIStPartition.h"

#include "VyrFatalError.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelStSpec.h"
#include "VyrMathBox.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStIntNode.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStPartitionTransaction.h"
#include "VyrQelStRegion.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStStack.h"
#include "VyrQelStSubGeometry.h"
#include "VyrQelStTransaction.h"
#include "VyrQelStVisu.h"
#include "VyrQelStudioBase.h"
#include "VyrQelTessGeometry.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Geometry --------------------------------------------------------------------------------------

HRESULT VyrQelExtIStPartition::SetGeometry(VyrQelTessGeometry* geometry)
{
  // The new reference first: given the geometry it already holds, the partition must not free it.
  if (geometry)
    geometry->AddRef();
  if (_Geometry)
    _Geometry->Release();
  // The partition now holds one reference of its own, and the caller keeps the one it had. A null
  // geometry just drops the old reference.
  _Geometry = geometry;
  return S_OK;
}

// Returned without a new reference: a caller that keeps the geometry beyond the next SetGeometry
// or ClearGeometry must add its own.
VyrQelTessGeometry* VyrQelExtIStPartition::GetGeometry() const
{
  return _Geometry;
}

void VyrQelExtIStPartition::ClearGeometry()
{
  if (_Geometry)
    _Geometry->Release();
  // Set to null after the release, so that a second call does not release the same reference
  // again.
  _Geometry = nullptr;
}

VyrIQelStPartition* VyrQelExtIStPartition::GetSupport(VyrIQelStPartition* partition)
{
  return _Studio ? _Studio->GetSupport(partition) : nullptr;
}

// The point is made at the first request and shared from then on. Each user overwrites it,
// CreateNode from a source node among them, so its content must not be relied on across calls.
// Null is returned if no point can be created.
VyrQelPointOnSupport* VyrQelExtIStPartition::GetWorkPoint()
{
  if (!_WorkPoint)
    _WorkPoint = CreatePoint();
  return _WorkPoint;
}

VyrQelPointOnSupport* VyrQelExtIStPartition::GetReferencePoint() const
{
  return _ReferencePoint;
}

void VyrQelExtIStPartition::SetReferencePoint(VyrQelPointOnSupport*)
{
}

// Sub-geometries --------------------------------------------------------------------------------

HRESULT VyrQelExtIStPartition::AddSubGeometry(VyrQelStSubGeometry* subGeometry)
{
  if (!subGeometry)
    return E_FAIL;
  if (!_SubGeometries)
    _SubGeometries = new VyrQelList<VyrQelStSubGeometry>();
  // A sub-geometry may stand in the list only once, because DeleteSubGeometries deletes each entry
  // and would otherwise delete the same object twice. Adding a known one changes nothing and
  // returns S_FALSE.
  for (VyrQelStSubGeometry* known : *_SubGeometries)
    if (known == subGeometry)
      return S_FALSE;
  _SubGeometries->Append(subGeometry);
  return S_OK;
}

// Takes the sub-geometry out of the list without deleting it here. S_FALSE means that it was not
// in the list, E_FAIL that there is no list or no sub-geometry.
HRESULT VyrQelExtIStPartition::RemoveSubGeometry(VyrQelStSubGeometry* subGeometry)
{
  if (!subGeometry || !_SubGeometries)
    return E_FAIL;
  for (VyrQelStSubGeometry* known : *_SubGeometries)
    if (known == subGeometry)
    {
      _SubGeometries->Remove(subGeometry);
      // Leaves at once, since the list being walked has just changed.
      return S_OK;
    }
  return S_FALSE;
}

HRESULT VyrQelExtIStPartition::GetSubGeometries(VyrQelList<VyrQelStSubGeometry>& subGeometries)
{
  // With no list the caller's own list is left as it was, not emptied, so the result must be
  // tested.
  if (!_SubGeometries)
    return S_FALSE;
  subGeometries = *_SubGeometries;
  return S_OK;
}

HRESULT VyrQelExtIStPartition::DeleteSubGeometries()
{
  if (!_SubGeometries)
    return S_FALSE;
  VyrQelList<VyrQelStSubGeometry>* list = _SubGeometries;
  // The member is cleared before the deletions, so a call to RemoveSubGeometry made while an
  // object is destroyed finds no list and cannot disturb the walk below.
  _SubGeometries = nullptr;
  for (int i = 0; i < list->Size(); ++i)
    if (VyrQelStSubGeometry* subGeometry = (*list)[i])
    {
      subGeometry->ForgetPartition();
      delete subGeometry;
    }
  delete list;
  return S_OK;
}

// Discrete representation -----------------------------------------------------------------------

HRESULT VyrQelExtIStPartition::ReleaseDiscrtRep()
{
  // A partition without objects has nothing to set aside: the method succeeds and makes no
  // representation.
  bool any = false;
  for (int type = 0; type < kVyrQelStNumberOfTypes; ++type)
    any = any || (_First[type] && _NbObjects[type]);
  if (!any)
    return S_OK;
  // Only one representation can be set aside at a time. Saving a second would lose the pointers to
  // the first, so ActivateAllDiscrtReps has to come in between.
  if (_DiscrtRep)
    return E_UNEXPECTED;
  _DiscrtRep = new DiscreteRepresentation();
  for (int type = 0; type < kVyrQelStNumberOfTypes; ++type)
  {
    _DiscrtRep->counts[type] = _NbObjects[type];
    _DiscrtRep->first[type] = _First[type];
    _DiscrtRep->last[type] = _Last[type];
    // The objects stay chained to one another and lose only their partition. The lists move as a
    // whole, through their first and last pointers, and nothing is copied or deleted.
    for (VyrQelStObject* object = _First[type]; object; object = object->GetNext())
      object->SetPartition(nullptr);
    _First[type] = _Last[type] = nullptr;
    _NbObjects[type] = 0;
  }
  _MeshState = VyrQelStMeshToCompute;
  // These two flags describe the mesh that has just been put aside, so they do not hold for the
  // empty partition.
  Set(VyrQelStPartitionFlag::Optimized, 0);
  Set(VyrQelStPartitionFlag::PostProcessed, 0);
  return S_OK;
}

// Gives the saved objects back to the partition, behind any objects made since. With 3 nodes
// present and 10 saved, the list ends up with 13 and its last node is the last saved one.
void VyrQelExtIStPartition::ActivateAllDiscrtReps()
{
  if (!_DiscrtRep)
    return;
  for (int type = 0; type < kVyrQelStNumberOfTypes; ++type)
  {
    VyrQelStObject* first = _DiscrtRep->first[type];
    if (!first)
      continue;
    for (VyrQelStObject* object = first; object; object = object->GetNext())
      object->SetPartition(this);
    if (_Last[type])
    {
      // The two chains are joined in both directions, as the lists are walked from the front here
      // and emptied from the back in RemoveObjects.
      _Last[type]->SetNext(first);
      first->SetPrevious(_Last[type]);
    }
    else
      _First[type] = first;
    _Last[type] = _DiscrtRep->last[type];
    _NbObjects[type] += _DiscrtRep->counts[type];
  }
  delete _DiscrtRep;
  _DiscrtRep = nullptr;
  _MeshState = VyrQelStMeshToCompute;
  _ToExport = 1;
}

// Elements and export ---------------------------------------------------------------------------

int VyrQelExtIStPartition::GetElements(VyrQelStStack& stack)
{
  // Nodes are not elements and are passed over, as are objects that are not exported. If a push
  // fails the method returns 0 at once, and what was pushed before stays on the stack.
  for (int type : {VyrQelStTypeEdge, VyrQelStTypeFace, VyrQelStTypeRegion})
    for (VyrQelStObject* object = _First[type]; object; object = object->GetNext())
      if (object->IsExported() && stack.PushTop(object) < 0)
        return 0;
  return 1;
}

int VyrQelExtIStPartition::GetElements(VyrQelStListOfObjects& elements)
{
  // Same selection as for the stack. A failed Add stops the walk with 0 and leaves the list partly
  // filled.
  for (int type : {VyrQelStTypeEdge, VyrQelStTypeFace, VyrQelStTypeRegion})
    for (VyrQelStObject* object = _First[type]; object; object = object->GetNext())
      if (object->IsExported() && FAILED(elements.Add(object)))
        return 0;
  return 1;
}

int VyrQelExtIStPartition::GetLinkedElements(VyrQelStStack& stack)
{
  // The dimension serves directly as the index of the list: 0 for nodes, 1 for edges, 2 for faces,
  // 3 for regions. A dimension outside that range has no such list and counts as success with
  // nothing added.
  const int dimension = GetDimension();
  if (dimension < 0 || dimension > 3)
    return 1;
  for (VyrQelStObject* object = _First[dimension]; object; object = object->GetNext())
    if (object->AddLinkedElements(stack) <= 0)
      return 0;
  return 1;
}

// The box is gathered from the fathers, each of which computes its own. Without fathers it stays
// empty, and if a father fails the box holds only what was gathered before it.
HRESULT VyrQelExtIStPartition::ComputeBox(VyrMathBox& box)
{
  box.SetToEmpty();
  for (std::uint32_t i = 0; i < _NbFathers; ++i)
  {
    VyrMathBox fatherBox;
    VYR_TRY(_Fathers[i]->ComputeBox(fatherBox));
    box.AddInside(fatherBox);
  }
  return S_OK;
}

int VyrQelExtIStPartition::IsCondensable(VyrQelStObject* object) const
{
  // A null object counts as free: only an object that is there and frozen gives 0.
  return !object || !object->IsFrozen() ? 1 : 0;
}

int VyrQelExtIStPartition::IsSplitable(VyrQelStObject* object) const
{
  return !object || !object->IsFrozen() ? 1 : 0;
}

int VyrQelExtIStPartition::Check()
{
  // Adds up the faults of the partition itself and of its objects in each list, so 0 means that
  // none was found.
  int faults = CheckItSelf();
  for (int type = 0; type < kVyrQelStNumberOfTypes; ++type)
    for (VyrQelStObject* object = _First[type]; object; object = object->GetNext())
      faults += object->Check();
  return faults;
}

// Shape queries of the kinds: a partition in general is none of them.
HRESULT VyrQelExtIStPartition::GetGeometries(VyrQelListOfPath&, VyrListPtrVyrCell&) const
{
  return E_NOTIMPL;
}
HRESULT VyrQelExtIStPartition::ComputeMeshArea(double&)
{
  // The area is left untouched, so a caller has to test the result before reading it.
  return E_NOTIMPL;
}
bool VyrQelExtIStPartition::IsCircularContour()
{
  return false;
}
bool VyrQelExtIStPartition::IsOblongContour(int&, double (*)[3])
{
  return false;
}
bool VyrQelExtIStPartition::IsTopologyHole()
{
  return false;
}
VyrBaseUnknown* VyrQelExtIStPartition::IsInTopologicalHole() const
{
  return nullptr;
}
bool VyrQelExtIStPartition::IsADisc(int) const
{
  return false;
}
int VyrQelExtIStPartition::IsOnPlanarSupportAroundHoleContour(int, double, double)
{
  return 0;
}
HRESULT VyrQelExtIStPartition::GetMeanPlaneAroundHoleContour(int, double, double, VyrMathPlane&)
{
  return E_NOTIMPL;
}
int VyrQelExtIStPartition::IsNotOnSupport() const
{
  return 0;
}
HRESULT VyrQelExtIStPartition::GetFeatureRibDomains(VyrRawCollint&) const
{
  return E_NOTIMPL;
}
HRESULT VyrQelExtIStPartition::GetGeometricFeatures(VyrQelList<VyrQelGeometricFeature>&) const
{
  return E_NOTIMPL;
}

// The record of the open transaction ------------------------------------------------------------

VyrQelStPartitionTransaction* VyrQelExtIStPartition::GetCurrentTransaction()
{
  // The record is kept after the first request and returned without asking the studio again. It
  // must therefore be cleared when the transaction ends, or the next one would be given the old
  // record.
  if (_Transaction)
    return _Transaction;
  // Null means that there is no studio or no open transaction; changes made then are simply not
  // recorded, which is why the setters ignore the result.
  if (!_Studio)
    return nullptr;
  VyrQelStTransaction* transaction = _Studio->GetCurrentTransaction();
  if (!transaction)
    return nullptr;
  _Transaction = new VyrQelStPartitionTransaction(transaction, this);
  return _Transaction;
}

// Support ---------------------------------------------------------------------------------------

namespace
{
// Which partitions activate their geometry: with the studio's local support mode 0 only face
// partitions do; in another mode, or without a studio, any partition with a geometry does.
bool ActivatesGeometry(const VyrQelExtIStPartition& partition, const VyrQelStudioBase* studio)
{
  if (!partition.GetGeometry())
    return false;
  // In mode 0 an edge partition with a geometry answers false here and a face partition true; in
  // another mode both answer true.
  return !studio || studio->GetLocalSupportMode() != 0 || partition.GetDimension() == 2;
}
}  // namespace

void VyrQelExtIStPartition::ActivateSupport()
{
  if (ActivatesGeometry(*this, _Studio))
  {
    _Geometry->Activate();
    return;
  }
  // With no geometry of its own to activate, the partition has the studio reset its active
  // partition.
  if (_Studio)
    _Studio->ResetActivePartition(0);
}

int VyrQelExtIStPartition::IsActiveSupport() const
{
  // The same test as in ActivateSupport, so that both agree. A partition that activates nothing
  // counts as active, and a caller that activates on 0 is not sent to do it again and again.
  if (!ActivatesGeometry(*this, _Studio))
    return 1;
  return _Geometry->IsActive() ? 1 : 0;
}
