// The disc recognition rule.

#include "VyrEQelTopRuleRecognizeDisc.h"

#include "VyrFillDictionary.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelParameterAccess.h"
#include "VyrIQelRule.h"
#include "VyrIQelTopology.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelTimer.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"

VYR_DEFINE_EXTENSION(VyrEQelTopRuleRecognizeDisc, VyrIQelRule, "VyrQelTopRuleRecognizeDisc");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelTopRuleRecognizeDisc);

namespace
{
constexpr const char* kClassName = "VyrEQelTopRuleRecognizeDisc";
constexpr int kTriangleShape = 1;       // "ElementShape" of a mesher of triangles
constexpr int kLockedDomain = 0x80;     // a domain locked for this build is not a disc

// The quad flag of the disc test: 0 for a mesher of triangles, 1 otherwise. E_FAIL when the part's
// "Mesh" object offers no parameter access.
HRESULT QuadFlag(VyrIQelMeshPart* part, int& quad)
{
  quad = 1;
  VyrBaseUnknown* mesh = part ? part->GetComponent("Mesh") : nullptr;
  if (!mesh)
    return S_OK;
  void* found = nullptr;
  if (FAILED(mesh->QueryInterface(IID_VyrIQelParameterAccess, &found)) || !found)
    return VYR_FAIL("the part's mesh object offers no parameter access");
  VyrIQelParameterAccess_var access;
  access.Attach(static_cast<VyrIQelParameterAccess*>(found));
  int shape = 1;
  access->GetParameter("ElementShape", shape);
  quad = shape == kTriangleShape ? 0 : 1;
  return S_OK;
}
}  // namespace

VyrEQelTopRuleRecognizeDisc::VyrEQelTopRuleRecognizeDisc() { VyrQelTraceServices::RegisterObject(1, this, kClassName); }

VyrEQelTopRuleRecognizeDisc::~VyrEQelTopRuleRecognizeDisc()
{
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
}

HRESULT VyrEQelTopRuleRecognizeDisc::Execute(VyrBaseUnknown* argument, VyrQelRuleProcessPhase phase)
{
  if (!argument)
    return E_UNEXPECTED;
  if (!VyrQelTopRuleFrame::ActsOn(phase, {2}))
    return S_FALSE;
  VyrIQelTopology* topology = nullptr;
  VYR_TRY(VyrQelTopRuleFrame::QueryTopology(argument, topology));
  const VyrQelTopRuleComponents c = VyrQelTopRuleFrame::Components(topology);
  int quad = 1;
  const HRESULT read = QuadFlag(topology->GetMeshPart(), quad);
  topology->Release();
  VYR_TRY(read);
  if (!c.manager || !c.algorithms || !c.rules)
    return VYR_FAIL("the topology lacks its manager, algorithms or rules set");
  if (!c.manager->GetFirstFace())
    return S_OK;

  VyrQelTopRuleFrame::Print("\nDisc recognition rule:\n------------------------\n");
  const double start = VyrQelTimer(0);
  if (!c.manager->GetMeshSpecs())
    return VYR_FAIL("the topology manager has no mesh specifications");
  static const VyrSwitch topologyPrint("VyrQelTopPrint");
  int discs = 0;
  for (VyrQelTopDomain* domain = c.manager->GetFirstDomain(); domain;
       domain = static_cast<VyrQelTopDomain*>(domain->GetNext()))
  {
    // A vertex lying alone inside the domain is held among its parents, beside its contours.
    if (!domain->IsActive() || domain->IsFlagged(kLockedDomain) || domain->ContainsIsolatedVertices(0))
      continue;
    VyrRawCollint tags;
    tags.Append(static_cast<int>(domain->GetTag()));
    const VyrRawCollint none;
    // A domain that already has a feature in the rule set, or a streamed one of another shape, is
    // left as it is.
    VyrQelGeometricFeature* streamed = nullptr;
    if (VyrQelTopRuleFrame::FindFeature(c, VyrQelShapeDisc, tags, none, streamed) ==
        VyrQelTopRuleFrame::Lookup::Skip)
      continue;
    if (streamed && topologyPrint.IsOn())
      VyrQelTopRuleFrame::Print("Streamed Geometrical feature already exist for disc rule with tagDom %u\n",
                                domain->GetTag());
    if (!domain->IsADisc(quad) || !domain->HasMonoContourActive() || !c.modifier)
      continue;
    if (!streamed)
      c.modifier->CreateGeometricFeature(VyrQelShapeDisc, 0, nullptr, &tags, &none, nullptr, nullptr, nullptr,
                                         nullptr, nullptr, nullptr, nullptr);
    // The rule set gets a feature of its own, recorded or not.
    VyrQelGeometricFeature* feature = new VyrQelGeometricFeature();
    feature->SetShape(VyrQelShapeDisc);
    feature->SetSupports(tags, none, nullptr, 0);
    if (SUCCEEDED(VyrQelTopRuleFrame::AddToRules(c.rules, feature)))
      ++discs;
    feature->Release();
  }
  VyrQelTopRuleFrame::Print("NbDisc   : %d\n", discs);
  VyrQelTopRuleFrame::AddStatistic("RECOGNIZE_DISC", 1, "NbDisc", discs);
  VyrQelTopRuleFrame::AddStatistic("RECOGNIZE_DISC", 2, "NbGeomFeature", discs);
  VyrQelTopRuleFrame::Print("\nEnd disc recognition rule CPU: %f (ms)\n\n", VyrQelTimer(0) - start);
  return S_OK;
}
