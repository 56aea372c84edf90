// The composite hex mesher's entry: the checks of the support parts and the request sequence.
#include "VyrQelCompositeHexMesherADP.h"

#include "VyrFillDictionary.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelCHMManager.h"
#include "VyrQelErrorServices.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelMeshPartServicesPrivate.h"
#include "VyrQelTraceServices.h"

#include <memory>

namespace
{
// Runs a mesh request on a part from its support parts to the finished solids. Mesh hands over to
// GlobalMesh, which sets up a manager, lets it check the part, calls the thickness hook and then
// generates. The two Build methods do nothing here and give derived meshers a place to add
// thickness data and element groups. Check is a separate test of the supports; GlobalMesh uses the
// manager's check instead.
enum class LayerMode : int { OnePerPly = 3 };

// The support parts of `part`, null when they cannot be had or there are none.
std::unique_ptr<VyrQelListOfMeshPart> SupportsOf(VyrIQelMeshPart* part)
{
  // The list handed back is owned here from now on. An empty list also becomes null, so callers
  // test one condition and may then read entry 1.
  VyrQelListOfMeshPart* found = nullptr;
  if (FAILED(VyrQelMeshPartServicesPrivate::GetAllSupportMeshParts(part, found)) || !found)
    return nullptr;
  std::unique_ptr<VyrQelListOfMeshPart> supports(found);
  return supports->IsEmpty() ? nullptr : std::move(supports);
}

// A support's "OffsetValue", 0 when it cannot be read.
double OffsetOf(VyrIQelMeshPart* support)
{
  // An unreadable offset therefore compares equal to an explicit 0 in Check.
  double offset = 0.0;
  if (FAILED(support->GetParameter("Topology", "OffsetValue", offset)))
    return 0.0;
  return offset;
}
}  // namespace

VYR_DEFINE_CLASS(VyrQelCompositeHexMesherADP, VyrQelExtIMesher);

VyrQelCompositeHexMesherADP::VyrQelCompositeHexMesherADP() = default;

VyrQelCompositeHexMesherADP::~VyrQelCompositeHexMesherADP() = default;

HRESULT VyrQelCompositeHexMesherADP::Mesh(VyrIQelMeshPart* part)
{
  return GlobalMesh(part, /*check=*/1, /*trace=*/1);
}

// Accepts the supports only if they are shell parts with one common offset.
HRESULT VyrQelCompositeHexMesherADP::Check(VyrIQelMeshPart* part)
{
  if (!part)
    return E_INVALIDARG;
  const std::unique_ptr<VyrQelListOfMeshPart> supports = SupportsOf(part);
  if (!supports)
    return VYR_FAIL("the part has no support part");

  HRESULT result = S_OK;
  // The list counts from 1. A bad support does not end the loop; the failure is kept and returned
  // after the offsets are compared.
  for (int i = 1; i <= supports->Size(); ++i)
    if (!(*supports)[i] || !(*supports)[i]->IsATypeOf("2D"))
      result = VYR_FAIL("a support part is not a shell part");

  VyrIQelMeshPart* first = (*supports)[1];
  if (!first)
    return VYR_FAIL("the first support part is missing");
  // Compared exactly: the supports are meant to carry one value.
  const double offset = OffsetOf(first);
  // A null entry is skipped because the loop above has already turned it into a failure.
  for (int i = 2; i <= supports->Size(); ++i)
    if (VyrIQelMeshPart* other = (*supports)[i]; other && !(OffsetOf(other) == offset))
      return VYR_FAIL("the support parts have different offsets");
  return result;
}

int VyrQelCompositeHexMesherADP::IsATypeOf(VyrIQelMeshPart*, const VyrUnicodeString& type)
{
  return type == "3D" ? 1 : 0;
}

HRESULT VyrQelCompositeHexMesherADP::BuildElemGroups(VyrIQelMeshPart*, VyrQelCHMManager*) { return S_OK; }

HRESULT VyrQelCompositeHexMesherADP::BuildThicknessData(VyrIQelMeshPart*, VyrQelListOfMeshPart*,
                                                        VyrQelCHMManager*, VyrQelHashITab*)
{
  return S_OK;
}

HRESULT VyrQelCompositeHexMesherADP::GlobalMesh(VyrIQelMeshPart* part, int check, int trace)
{
  if (!part)
    return E_INVALIDARG;
  // Errors left on the part by an earlier request go first, so that they are not taken for results
  // of this one.
  VyrQelErrorServices::RemoveErrors(part, 0, 0);

  const std::unique_ptr<VyrQelListOfMeshPart> supports = SupportsOf(part);
  if (!supports)
    return VYR_FAIL("the part has no support part");
  if (!VyrQelMeshPartServicesPrivate::GetSupport(part, 1))
    return VYR_FAIL("the part has no shell to inflate");

  HRESULT result = S_OK;
  {
    // The manager gets a bare pointer to the supports, so the list has to outlive it; the block
    // ends the manager first.
    VyrQelCHMManager manager(part, supports.get());
    result = manager.Initialize(nullptr);
    if (SUCCEEDED(result) && check)
      result = manager.Check(part);
    // The hook sits between Initialize and GenerateMesh because the generation refuses to start
    // without its thickness map or stacking.
    if (SUCCEEDED(result))
      result = BuildThicknessData(part, supports.get(), &manager, nullptr);
    // A null channel keeps GenerateMesh from printing its messages and counts.
    VyrTrace* channel = trace ? VyrQelTraceServices::_MshRef : nullptr;
    if (SUCCEEDED(result))
      result = manager.GenerateMesh(channel);
    if (SUCCEEDED(result))
    {
      int mode = 0;
      result = part->GetParameter("Mesh", "LayerMode", mode);
      // The groups are a convenience of derived meshers: the solids stand without them.
      if (SUCCEEDED(result) && mode == static_cast<int>(LayerMode::OnePerPly))
        BuildElemGroups(part, &manager);
      // Folds other success codes, such as S_FALSE, into S_OK for the caller.
      if (SUCCEEDED(result))
        result = S_OK;
    }
  }
  return result;
}
