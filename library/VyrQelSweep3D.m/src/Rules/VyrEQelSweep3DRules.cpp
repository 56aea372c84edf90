// The rules of the sweep mesher: its mesh, quality and topology rules.
#include "VyrEQelSweep3DMeshRule.h"
#include "VyrEQelSweep3DQualityRule.h"
#include "VyrEQelSweep3DTopologyRule.h"
#include "VyrFillDictionary.h"
#include "VyrQelTraceServices.h"

// Ties three rule classes to their late types and to the VyrIQelRule interface, and traces the
// life of their objects. Each class has a pair of macros, the first naming its base and late type,
// the second the interface. Each constructor reports its object to the trace services with code 1,
// and the matching destructor does so with code 2.
VYR_DEFINE_EXTENSION(VyrEQelSweep3DMeshRule, VyrQelExtIRule, "VyrQelSweep3DMeshRule");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelSweep3DMeshRule);
VYR_DEFINE_EXTENSION(VyrEQelSweep3DQualityRule, VyrQelQuadQualityRuleADP, "VyrQelSweep3DQualityRule");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelSweep3DQualityRule);
VYR_DEFINE_EXTENSION(VyrEQelSweep3DTopologyRule, VyrQelTopologyRuleADP, "VyrQelSweep3DTopologyRule");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelSweep3DTopologyRule);

VyrEQelSweep3DMeshRule::VyrEQelSweep3DMeshRule()
{
  // The class name is a literal here and again in the destructor, so renaming the class means
  // changing both along with the macro lines.
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelSweep3DMeshRule");
}

VyrEQelSweep3DMeshRule::~VyrEQelSweep3DMeshRule()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelSweep3DMeshRule");
}

VyrEQelSweep3DQualityRule::VyrEQelSweep3DQualityRule()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelSweep3DQualityRule");
}

VyrEQelSweep3DQualityRule::~VyrEQelSweep3DQualityRule()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelSweep3DQualityRule");
}

VyrEQelSweep3DTopologyRule::VyrEQelSweep3DTopologyRule()
{
  // This reports the object only once its base is constructed, since the base constructor runs
  // before this body.
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelSweep3DTopologyRule");
}

VyrEQelSweep3DTopologyRule::~VyrEQelSweep3DTopologyRule()
{
  // The object is still whole here, because the base destructor runs after this body.
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelSweep3DTopologyRule");
}

HRESULT VyrEQelSweep3DMeshRule::GetComponent(VyrUnicodeString& /*name*/) const
{
  return VYR_NOT_YET("sweep mesh rule");
}

HRESULT VyrEQelSweep3DMeshRule::CheckDefinition(VyrQelRulesSet* /*rules*/, VyrQelError*& /*error*/,
                                                VyrBaseUnknown* /*context*/)
{
  return VYR_NOT_YET("sweep mesh rule");
}

HRESULT VyrEQelSweep3DMeshRule::InitializeFromSetting(VyrSysPreferenceRepository* /*repository*/)
{
  return VYR_NOT_YET("sweep mesh rule");
}

HRESULT VyrEQelSweep3DMeshRule::Initialize() { return VYR_NOT_YET("sweep mesh rule"); }
