/*
 * Carries the steps that concrete mesh rules share: binding to a studio, then creating, filling
 * and registering specs. A rule calls SetContext or StartAfterMeshUpdate first, since CreateSpec
 * and RegisterSpec fail without a studio, and ResetContext when done. CreateSpec also decides
 * where later values go: it leaves a local specification in _LocalSpecification or clears it, and
 * the SetAttribute overloads for plain values follow that state. One spec must therefore be filled
 * completely before the next is created.
 */
#include "VyrEQelStRule.h"

#include "VyrFillDictionary.h"
#include "VyrIQelLocalSpecificationAccess.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStSpec.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"

#include <string>

VYR_DEFINE_EXTENSION(VyrEQelStRule, VyrIQelRule, "VyrQelStRule");

namespace
{
constexpr const char* kClassName = "VyrEQelStRule";
constexpr const char* kComponent = "Mesh";
constexpr const char* kPartitionsName = "ConnectorList";

HRESULT NullStudio() { return VyrQelTraceServices::QelLogError(__FILE__, __LINE__, "\"Null Studio\"", E_UNEXPECTED); }
HRESULT NullSpec() { return VyrQelTraceServices::QelLogError(__FILE__, __LINE__, "\"Null Spec\"", E_UNEXPECTED); }

// These overloads let WriteValues use one call for texts, integers and reals; a further value type
// needs an overload here as well as its own SetAttribute.
HRESULT WriteLocal(VyrIQelLocalSpecification* local, const char* name, const VyrUnicodeString& value)
{
  return local->SetAttribute(name, value);
}
HRESULT WriteLocal(VyrIQelLocalSpecification* local, const char* name, int value)
{
  return local->SetAttribute(name, value);
}
HRESULT WriteLocal(VyrIQelLocalSpecification* local, const char* name, double value)
{
  return local->SetAttribute(name, value);
}
}  // namespace

VyrEQelStRule::VyrEQelStRule()
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
}

VyrEQelStRule::~VyrEQelStRule()
{
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
}

HRESULT VyrEQelStRule::GetComponent(VyrUnicodeString& name) const
{
  name = kComponent;
  return S_OK;
}

// Volatility is read from the late type's name, so any late type containing "_Volatile" makes the
// rule volatile without a class of its own.
bool VyrEQelStRule::IsVolatileRule() const
{
  const std::string lateType = GetLateType().ConvertToChar();
  return lateType.find("_Volatile") != std::string::npos;
}

bool VyrEQelStRule::MakesVolatileSpecs() const
{
  // The switch object is built once, at the first call; while it is on, even a volatile rule makes
  // ordinary specs.
  static const VyrSwitch debug("VyrQelMeshingRulesDebug");
  return IsVolatileRule() && !debug.IsOn();
}

// When the base is no mesh part the failure is returned with _MeshPart null but _Studio still
// bound, so the caller has to call ResetContext if it gives up.
HRESULT VyrEQelStRule::SetContext(VyrBaseUnknown* context)
{
  if (!context)
    return E_INVALIDARG;
  _Studio.CastTo(context, IID_VyrIQelStudio);
  if (!_Studio)
    return VYR_FAIL("the rule's context is not a studio");
  VyrBaseUnknown* base = _Studio->GetBase();
  if (!base)
    return VYR_FAIL("the studio has no base");
  VyrIQelMeshPart* part = nullptr;
  const HRESULT result = base->QueryInterface(IID_VyrIQelMeshPart, reinterpret_cast<void**>(&part));
  // Attach takes over the reference that QueryInterface returned; a failed query clears the part
  // of an earlier context.
  _MeshPart.Attach(SUCCEEDED(result) ? part : nullptr);
  return result;
}

// S_OK means the context is bound and the caller must reset it on each way out. S_FALSE means
// there is nothing to do in this phase; because it counts as a success code, callers compare with
// S_OK instead of using FAILED.
HRESULT VyrEQelStRule::StartAfterMeshUpdate(VyrBaseUnknown* context, VyrQelRuleProcessPhase phase,
                                            bool skipped)
{
  if (!context)
    return E_UNEXPECTED;
  if (phase != VyrQelRulePhaseAfterMeshUpdate || skipped)
    return S_FALSE;
  if (FAILED(SetContext(context)) || !GetStudio())
  {
    ResetContext();
    return VYR_FAIL("the rule's context cannot be set");
  }
  return S_OK;
}

HRESULT VyrEQelStRule::ResetContext()
{
  _Studio = nullptr;
  _MeshPart = nullptr;
  _LocalSpecification = nullptr;
  return S_OK;
}

// A nonzero mode creates a local specification on the mesh part and queries the spec from it; mode
// 0 asks the studio's manager for a transient spec. The caller releases the spec it receives.
HRESULT VyrEQelStRule::CreateSpec(const char* lateType, int mode, VyrIQelStSpec*& spec)
{
  if (!_Studio)
    return NullStudio();
  // Drops the previous spec's local specification first, otherwise values for a transient spec
  // would be written into it.
  _LocalSpecification = nullptr;
  HRESULT result = S_OK;
  VyrIQelStSpec* made = nullptr;
  if (mode != 0)
  {
    if (!_MeshPart)
      return E_UNEXPECTED;
    VyrBaseUnknown* component = _MeshPart->GetComponent(kComponent);
    VyrIQelLocalSpecificationAccess* access = nullptr;
    if (!component ||
        FAILED(component->QueryInterface(IID_VyrIQelLocalSpecificationAccess, reinterpret_cast<void**>(&access))) ||
        !access)
      return VYR_FAIL("the mesh part gives no local specification access");
    VyrIQelLocalSpecification* local = nullptr;
    result = access->CreateSpecification(component, lateType, nullptr, local);
    access->Release();
    if (FAILED(result) || !local)
      return result;
    // The rule keeps this reference for the SetAttribute calls that follow, until the next
    // CreateSpec or ResetContext.
    _LocalSpecification.Attach(local);
    result = local->QueryInterface(IID_VyrIQelStSpec, reinterpret_cast<void**>(&made));
    if (FAILED(result))
    {
      spec = nullptr;  // a local specification that carries no spec of this late type
      return result;
    }
  }
  else
  {
    VyrQelStSpecsManager* manager = _Studio->GetSpecManager();
    // Transient specs have a late type of their own, made with a suffix: "VyrQelStudioHoleSpec"
    // becomes "VyrQelStudioHoleSpecObj". The null test matters because std::string must not be
    // built from a null pointer.
    const std::string transient = std::string(lateType ? lateType : "") + "Obj";
    if (!manager)
      return VYR_FAIL("the studio has no spec manager");
    result = manager->CreateSpec(transient.c_str(), made);
    if (FAILED(result) || !made)
      return VYR_FAIL("the spec manager does not create the transient spec");
    if (MakesVolatileSpecs())
      made->SetVolatile(1);
  }
  if (made)
    made->SetStudio(_Studio);
  spec = made;
  return result;
}

template <class T>
HRESULT VyrEQelStRule::WriteValues(VyrIQelStSpec* spec, const char* name, int count, const T* values)
{
  if (!spec)
    return NullSpec();
  // Without a local specification the whole array goes to the spec in one call; with one, the
  // values are written singly under the same name and the first failure stops the loop.
  if (!_LocalSpecification)
    return spec->SetLocalSpecification(VyrUnicodeString(name), count, values);
  HRESULT result = E_FAIL;
  for (int i = 0; i < count; ++i)
  {
    result = WriteLocal(_LocalSpecification, name, values[i]);
    if (FAILED(result))
      return result;
  }
  return result;
}

HRESULT VyrEQelStRule::SetAttribute(VyrIQelStSpec* spec, const char* name, int count, const VyrUnicodeString* values)
{
  return WriteValues(spec, name, count, values);
}

HRESULT VyrEQelStRule::SetAttribute(VyrIQelStSpec* spec, const char* name, int count, const int* values)
{
  return WriteValues(spec, name, count, values);
}

HRESULT VyrEQelStRule::SetAttribute(VyrIQelStSpec* spec, const char* name, int count, const double* values)
{
  return WriteValues(spec, name, count, values);
}

// The partitions bypass _LocalSpecification in both modes; the name "ConnectorList" selects the
// spec's own SetPartitions instead of a named attribute.
HRESULT VyrEQelStRule::SetAttribute(VyrIQelStSpec* spec, const char* name, VyrQelStListOfPartitions& partitions)
{
  if (!spec)
    return NullSpec();
  if (name && std::string(name) == kPartitionsName)
    return spec->SetPartitions(partitions);
  return spec->SetLocalSpecification(VyrUnicodeString(name), partitions);
}

HRESULT VyrEQelStRule::SetPartitions(VyrIQelStSpec* spec, VyrQelStListOfPartitions& partitions)
{
  return SetAttribute(spec, kPartitionsName, partitions);
}

// A conflict with existing specs is no failure: the result is then a success code with registered
// at 0. Callers count specs by registered, not by the HRESULT.
HRESULT VyrEQelStRule::RegisterSpec(VyrIQelStSpec* spec, int& registered)
{
  registered = 0;
  if (!spec)
    return E_INVALIDARG;
  if (!_Studio)
    return NullStudio();
  VyrQelStSpecsManager* manager = _Studio->GetSpecManager();
  if (!manager)
    return VYR_FAIL("the studio has no spec manager");
  int conflicts = 0;
  const HRESULT compatible = manager->ComputeCompatibility(spec, conflicts);
  if (FAILED(compatible) || conflicts != 0)
    return compatible;
  const HRESULT added = manager->AddSpec(spec);
  if (SUCCEEDED(added))
    registered = 1;
  return added;
}
