// The life of a fillet rule zone: its link into the manager's zone list, and what it owns.
#include "VyrQelTopFilletRulesZone.h"

#include "VyrQel2DPointOnSupport.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelTessGeometryCurve.h"
#include "VyrQelTopFilletRulesData.h"

VyrQelTopFilletRulesZone::VyrQelTopFilletRulesZone(VyrQelTopFilletRulesDataManager* manager,
                                                   VyrQelTopFilletRulesZone* previous)
    : _Manager(manager)
{
  if (previous)
  {
    previous->_Next = this;
    _Prev = previous;
  }
}

VyrQelTopFilletRulesZone::~VyrQelTopFilletRulesZone()
{
  // Records are not deleted here. Only the back pointer is cleared, and only where it still names
  // this zone, so a record already handed to another zone keeps its link. The array counts from 1.
  for (int i = 1; i <= _Records.Size(); ++i)
    if (auto* record = static_cast<VyrQelTopFilletRulesData*>(_Records[i]); record && record->GetZone() == this)
      record->SetZone(nullptr);
  for (VyrQelPointOnSupport*& point : _BoundaryPoints)
  {
    delete point;
    point = nullptr;
  }
  delete _InternalPoint;
  _InternalPoint = nullptr;
  for (VyrQelTessGeometryCurve*& curve : _LateralCurves)
  {
    // Curves are let go through Release rather than delete, and an empty slot must be skipped
    // first.
    if (curve)
      curve->Release();
    curve = nullptr;
  }
}
