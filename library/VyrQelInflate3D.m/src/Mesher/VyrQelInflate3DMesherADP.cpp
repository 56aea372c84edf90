// The inflation mesher's entry: checks of the support parts, the thickness of every shell element and
// the run of one manager.
#include "VyrQelInflate3DMesherADP.h"

#include "VyrFillDictionary.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelThicknessAndOffsetAccess.h"
#include "VyrQelElement.h"
#include "VyrQelElementServices.h"
#include "VyrQelErrorServices.h"
#include "VyrQelHashITab.h"
#include "VyrQelInflate3DManager.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelMeshPartServicesPrivate.h"
#include "VyrQelRepManagerServices.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"

#include <memory>
#include <vector>

namespace
{
// The thickness property is read in metres and the inflation works in millimetres.
constexpr double kPropertyScale = 1000.0;
constexpr double kFullRatio = 1.0;
constexpr int kShellDimension = 2;
}  // namespace

VYR_DEFINE_CLASS(VyrQelInflate3DMesherADP, VyrQelExtIMesher);

VyrQelInflate3DMesherADP::VyrQelInflate3DMesherADP() = default;

VyrQelInflate3DMesherADP::~VyrQelInflate3DMesherADP() = default;

HRESULT VyrQelInflate3DMesherADP::Mesh(VyrIQelMeshPart* part)
{
  return GlobalMesh(part, /*check=*/1, /*trace=*/1, nullptr, nullptr);
}

// The same run as Mesh, but without the manager's check and without trace output, and limited by
// the filter when there is one. The list receives the element map.
HRESULT VyrQelInflate3DMesherADP::BuildMapping(VyrIQelMeshPart* part, VyrQelListOfFEEntities* list,
                                               VyrQelHashITab* filter)
{
  return GlobalMesh(part, /*check=*/0, /*trace=*/0, list, filter);
}

HRESULT VyrQelInflate3DMesherADP::Check(VyrIQelMeshPart* part)
{
  if (!part)
    return E_INVALIDARG;
  VyrQelListOfMeshPart* found = nullptr;
  if (FAILED(VyrQelMeshPartServicesPrivate::GetAllSupportMeshParts(part, found)) || !found)
    return VYR_FAIL("the support parts of the part cannot be obtained");
  const std::unique_ptr<VyrQelListOfMeshPart> supports(found);
  if (supports->IsEmpty())
    return VYR_FAIL("the part has no support part");
  // The list counts from 1. A null entry is refused like a part that is not a shell.
  for (int i = 1; i <= supports->Size(); ++i)
    if (!(*supports)[i] || !(*supports)[i]->IsATypeOf("2D"))
      return VYR_FAIL("a support part is not a shell part");
  return S_OK;
}

int VyrQelInflate3DMesherADP::IsATypeOf(VyrIQelMeshPart*, const VyrUnicodeString& type)
{
  return type == "3D" ? 1 : 0;
}

HRESULT VyrQelInflate3DMesherADP::BuildElemGroups(VyrIQelMeshPart*, VyrQelInflate3DManager*) { return S_OK; }

// Collects thickness and offset for each shell element of the first support part and hands them to
// the manager in parallel arrays. It must run before InflateMesh, whose shrinking and offset
// stages work from the thickness map.
HRESULT VyrQelInflate3DMesherADP::BuildThicknessData(VyrIQelMeshPart* part, VyrQelListOfMeshPart* supports,
                                                     VyrQelInflate3DManager* manager, VyrQelHashITab* filter)
{
  if (!part || !supports)
    return E_INVALIDARG;
  double defaultThickness = 0.0;
  double ratio = kFullRatio;
  if (FAILED(part->GetParameter("Mesh", "ThicknessValue", defaultThickness)) ||
      FAILED(part->GetParameter("Mesh", "ThicknessRatioValue", ratio)))
    return VYR_FAIL("the part's thickness parameters cannot be read");
  // When the switch is on, its value replaces the ratio read from the part, and it goes through
  // the same range test below.
  static const VyrSwitch ratioSwitch("VyrQelThicknessRatio");
  if (ratioSwitch.IsOn())
    ratio = ratioSwitch.DoubleValue();
  // A ratio outside 0 to 1 is not clamped to the nearer limit but replaced by 1: both 1.5 and -0.2
  // give the full thickness.
  if (ratio < 0.0 || ratio > 1.0)
    ratio = kFullRatio;

  if (supports->IsEmpty() || !(*supports)[1])
    return VYR_FAIL("the part has no shell to inflate");
  VyrIQelMeshPart* shell = (*supports)[1];
  VyrBaseUnknown* repManager = VyrQelRepManagerServices::GetRepManagerFromFeature(shell, IID_VyrBaseUnknown);
  const VyrIQelThicknessAndOffsetAccess_var access(repManager);
  // The reference returned by the lookup is released once the interface has been queried, whether
  // or not the query succeeded.
  if (repManager)
    repManager->Release();
  if (!access)
    return VYR_FAIL("the shell part answers no thickness of its elements");

  std::vector<VyrQelElement*> elements;
  std::vector<double> thicknesses;
  std::vector<double> offsets;
  int position = 0;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(shell))
  {
    // The filter is keyed by position in the iteration, so the count must advance for skipped
    // elements too. Otherwise every later element would be tested against the wrong position.
    const int at = position++;
    if (filter && !filter->IsIn(at))
      continue;
    if (VyrQelElementServices::GetElementDimension(element) != kShellDimension)
      continue;
    double metres = 0.0;
    // A thickness that cannot be read, or that is zero or negative, counts as unknown and falls
    // back to the part's default.
    const bool known = SUCCEEDED(access->GetThickness(element->GetTag(), metres)) && kPropertyScale * metres > 0.0;
    double offset = 0.0;
    if (FAILED(access->GetOffset(element->GetTag(), offset)))
      offset = 0.0;
    elements.push_back(element);
    // A property of 0.002 m with a ratio of 0.5 gives 1000 * 0.002 * 0.5 = 1 mm. The default is
    // used as it stands, without scale or ratio.
    thicknesses.push_back(known ? kPropertyScale * metres * ratio : defaultThickness);
    offsets.push_back(offset);
  }
  const HRESULT set = manager->SetThicknessFromElements(static_cast<int>(elements.size()), elements.data(),
                                                        thicknesses.data(), offsets.data(), 0.0);
  // Any success code becomes plain S_OK.
  return FAILED(set) ? set : S_OK;
}

// Both entry points end up here. Each stage runs only if the one before succeeded: initialization,
// the optional check, the thickness, then the inflation. The first failure is what the caller
// gets.
HRESULT VyrQelInflate3DMesherADP::GlobalMesh(VyrIQelMeshPart* part, int check, int trace,
                                             VyrQelListOfFEEntities* mapping, VyrQelHashITab* filter)
{
  if (!part)
    return E_INVALIDARG;
  // Errors recorded on the part earlier are removed first, so that those found afterwards belong
  // to this run.
  VyrQelErrorServices::RemoveErrors(part, 0, 0);

  VyrQelListOfMeshPart* found = nullptr;
  if (FAILED(VyrQelMeshPartServicesPrivate::GetAllSupportMeshParts(part, found)) || !found)
    return VYR_FAIL("the support parts of the part cannot be obtained");
  const std::unique_ptr<VyrQelListOfMeshPart> supports(found);
  if (supports->IsEmpty() || !VyrQelMeshPartServicesPrivate::GetSupport(part, 1))
    return VYR_FAIL("the part has no shell to inflate");

  // The manager works on the support list through a raw pointer. The list is declared before it
  // and is therefore destroyed after it.
  VyrQelInflate3DManager manager(part, supports.get());
  HRESULT result = manager.Initialize(filter);
  if (SUCCEEDED(result) && check)
    result = manager.Check(part);
  if (SUCCEEDED(result))
    result = BuildThicknessData(part, supports.get(), &manager, filter);
  // A null channel silences the progress messages; InflateMesh tests it before printing.
  VyrTrace* channel = trace ? VyrQelTraceServices::_MshRef : nullptr;
  if (SUCCEEDED(result))
    result = manager.InflateMesh(mapping, channel);
  if (FAILED(result))
    return result;
  // The groups are a convenience of derived meshers: the solids stand without them.
  BuildElemGroups(part, &manager);
  return S_OK;
}
