/*
 * Walks the manager's chain of domains and has every domain contour found among a domain's parents
 * reorder its components. The operator takes no operands, so its record holds nothing beyond the
 * operator version, and a replay depends only on the state of the topology at that moment.
 */
#include "VyrQelTopOperOrderComponents.h"

#include "VyrFillDictionary.h"
#include "VyrQelTopContour.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopManager.h"

VYR_DEFINE_EXTENSION(VyrQelTopOperOrderComponents, VyrQelTopOperator, "VyrQelTopOperator052");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperOrderComponents);

VyrQelTopOperOrderComponents::VyrQelTopOperOrderComponents() : VyrQelTopOperator(52)
{
  SetRecordVersions(0, 0);
  Reset();
}

HRESULT VyrQelTopOperOrderComponents::InternalCheck() { return S_OK; }

HRESULT VyrQelTopOperOrderComponents::Run()
{
  VyrQelTopManager* manager = GetTopologyManager();
  if (!manager)
    return E_UNEXPECTED;
  for (VyrQelTopologicalObject* domain = manager->GetFirstDomain(); domain; domain = domain->GetNext())
  {
    // A domain lists its contours among its parents.
    const int count = domain->GetNumberOfParents();
    for (int i = 0; i < count; ++i)
    {
      VyrQelTopologicalObject* contour = domain->GetParentAt(i);
      // The dimension test has to come before the static_cast, which checks nothing itself; null
      // parents are skipped.
      if (contour && contour->GetDimension() == VyrQelTopologicalDimension::DomainContour)
        static_cast<VyrQelTopContour*>(contour)->OrderComponents();
    }
  }
  return S_OK;
}

void VyrQelTopOperOrderComponents::Stream() { StreamOperatorVersion(); }

HRESULT VyrQelTopOperOrderComponents::UnStream()
{
  UnStreamOperatorVersion(4);
  return S_OK;
}
