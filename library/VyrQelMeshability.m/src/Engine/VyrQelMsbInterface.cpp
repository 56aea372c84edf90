/*
 * Ties two region records to the domain they share and remembers the geometric faces of that
 * domain. Construction registers the interface with both records and collects the faces; the
 * rebinding later goes the opposite way, from geometric faces through topological faces to the one
 * active domain that holds them. The geometric faces are thus the lasting key, while the domain
 * pointer can be replaced.
 */
#include "VyrQelMsbInterface.h"

#include "VyrCell.h"
#include "VyrFace.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbRegionMeshability.h"
#include "VyrQelPath.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopManager.h"
#include "VyrTyped.h"

VyrQelMsbInterface::VyrQelMsbInterface(VyrQelMsbRegionMeshability* startRecord,
                                       VyrQelMsbRegionMeshability* endRecord, VyrQelTopDomain* domain,
                                       VyrQelMsbInterfaceState state)
    : _StartRecord(startRecord),
      _EndRecord(endRecord),
      _Domain(domain),
      _State(state)
{
  if (_StartRecord)
    _StartRecord->AddInterface(this);
  if (_EndRecord)
    _EndRecord->AddInterface(this);
  CollectCells();  // a face without geometric face leaves the list short, as the rebinding expects
}

// Clears its own pointers but does not take the interface out of the records' lists, so code that
// drops a single interface must first remove it from both records.
VyrQelMsbInterface::~VyrQelMsbInterface()
{
  _StartRecord = nullptr;
  _EndRecord = nullptr;
  _Domain = nullptr;
}

const char* VyrQelMsbInterface::StateName(VyrQelMsbInterfaceState state)
{
  switch (state)
  {
  case VyrQelMsbInterfaceState::StartDependent:
    return "START_DEPENDEDNT";
  case VyrQelMsbInterfaceState::EndDependent:
    return "END_DEPENDEDNT";
  case VyrQelMsbInterfaceState::Independent:
    return "INDEPENDENT";
  case VyrQelMsbInterfaceState::IndependentNgbrMap:
    return "INDEPENDENT_NGBR_MAP";
  case VyrQelMsbInterfaceState::Conflict:
    return "CONFLICT";
  case VyrQelMsbInterfaceState::Undecided:
    break;
  }
  return "";
}

VyrQelMsbRegionMeshability* VyrQelMsbInterface::GetOtherRecord(const VyrQelMsbRegionMeshability* record) const
{
  if (record == _StartRecord)
    return _EndRecord;
  if (record == _EndRecord)
    return _StartRecord;
  // A record on neither side gives null, the same answer as a lost opposite record; callers test
  // for both at once.
  return nullptr;
}

HRESULT VyrQelMsbInterface::CollectCells()
{
  if (!_Domain)
    return E_UNEXPECTED;
  for (const VyrQelTopFace* face : VyrTyped<const VyrQelTopFace>(_Domain->GetFaces()))
  {
    VyrFace* cell = face ? face->GetVyrFace() : nullptr;
    if (!cell)
      return VYR_FAIL("a face of the shared domain has no geometric face");
    // Cells gathered before a failing face stay in the list.
    _Cells.Append(cell);
  }
  return S_OK;
}

HRESULT VyrQelMsbInterface::RebindFromCells(VyrQelTopManager* topManager, VyrQelPath* path,
                                            unsigned char& changed)
{
  if (!topManager || !path)
    return E_INVALIDARG;
  if (_Cells.IsEmpty())
    return VYR_FAIL("the interface kept no geometric face to rebind from");
  changed = 0;
  VyrQelListOfTopologicalObject faces(1);
  // The cell array counts from 1, unlike the topological lists below, which are read from 0.
  for (int i = 1; i <= _Cells.Size(); ++i)
  {
    VyrCell* cell = _Cells[i];
    // The dimension test must come before the cast to a face further down.
    if (!cell || cell->GetDimension() != 2)
      return VYR_FAIL("a cell of the interface is not a geometric face");
    VyrQelTopFace* face = topManager->GetTopFaceFromVyrFace(static_cast<const VyrFace*>(cell), path);
    if (!face)
      return VYR_FAIL("a geometric face of the interface has no topological face");
    // Several geometric faces may lead to one topological face: three cells of which two share a
    // face count as 2.
    if (!faces.Contains(face))
      faces.Append(face);
  }
  VyrQelListOfTopologicalObject domains(1);
  for (const VyrQelTopFace* face : VyrTyped<const VyrQelTopFace>(faces))
  {
    const int count = face->GetNumberOfDomain();
    for (int i = 0; i < count; ++i)
    {
      VyrQelTopDomain* domain = face->GetIemeDomain(i);
      if (domain && domain->HasStatus(VyrQelTopStatus::Active) && !domains.Contains(domain))
        domains.Append(domain);
    }
  }
  // Zero domains or two both fail here, before the old domain pointer is overwritten.
  if (domains.Size() != 1)
    return VYR_FAIL("the faces of the interface no longer lie in exactly one domain");
  _Domain = static_cast<VyrQelTopDomain*>(domains.GetAt(0));
  constexpr int kDroppedFace = 0x20000;  // a face that the domain keeps but no longer counts
  VyrQelListOfTopologicalObject kept(1);
  for (const VyrQelTopologicalObject* object : _Domain->GetFaces())
    if (object && !object->HasStatus(kDroppedFace) && !kept.Contains(object))
      kept.Append(const_cast<VyrQelTopologicalObject*>(object));
  // The counts decide: 2 faces found from the cells against 3 still counted by the domain report a
  // change.
  if (kept.Size() != faces.Size())
    changed = 1;
  return S_OK;
}
