// The rules mesher: the rule set of the mesh part, built, checked, completed and sorted, handed to
// topology and studio; the request steps that differ from the surface mesher's.
#include "VyrQelExtIRulesMesher.h"

#include "VyrCell.h"
#include "VyrFillDictionary.h"
#include "VyrIQelAssociativityPrivate_var.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMeshPartPrivate.h"
#include "VyrIQelParametricData.h"
#include "VyrIQelRule.h"
#include "VyrIQelRulesAccess.h"
#include "VyrIQelRulesMesherAdapter.h"
#include "VyrIQelStPartitionManager.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrIQelTessSupport.h"
#include "VyrIQelTopology.h"
#include "VyrQelCUV.h"
#include "VyrQelCriteriaSetServicesPrivate.h"
#include "VyrQelError.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelList.h"
#include "VyrQelRuleFilter.h"
#include "VyrQelRuleMaking.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelSort.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTraceServices.h"
#include "VyrQelWdnServices.h"
#include "VyrSwitch.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

// Runs a rule-driven mesher from the mesh part's rule set to the closing of its edition.
// Initialize builds _rulesSet, has the adapter check it, then sets up the topology and the studio
// with it. UpdateParameters repeats the rule steps for a topology and studio that already exist.
// BuildRulesSet is the one place where the set is replaced: it reads the rules, lets the adapter
// complete them, adds the defaults and sorts the result. The mesher owns its reference to
// _rulesSet, so every replacement must be handed on to the topology and the studio. CloseEdition
// updates the associativity and saves.
VYR_DEFINE_CLASS(VyrQelExtIRulesMesher, VyrQelSurfaceMesherADP);

namespace
{
constexpr const char* kClassName = "VyrQelExtIRulesMesher";
constexpr int kShape3DHole = 7;

enum ElementShape : int
{
  kTriangles = 1,
  kQuadsOnly = 3,
};

VyrQelList<VyrIQelRule> ListRules(VyrQelRulesSet* rules, const char* component, const char* type)
{
  return VyrQelRuleMaking::Find(rules, component, type);
}

// Null for a null rule as well as for a rule without a selection, so the sorting steps pass over
// both in the same way.
VyrQelFeatureSelection* SelectionOf(VyrIQelRule* rule)
{
  VyrQelFeatureSelection* selection = nullptr;
  if (rule)
    rule->GetSelection(selection);
  return selection;
}

// The rules mesher adapter of the mesher's own object, or null.
VyrIQelRulesMesherAdapter* FindAdapter(VyrBaseUnknown* mesher)
{
  // The caller owns the returned reference and has to release it. Without an adapter the calling
  // steps are skipped and count as successful.
  VyrIQelRulesMesherAdapter* adapter = nullptr;
  if (FAILED(mesher->QueryInterface(IID_VyrIQelRulesMesherAdapter, reinterpret_cast<void**>(&adapter))))
    return nullptr;
  return adapter;
}

// The first value of a real parameter when it has exactly one, else 0.0; a failing count is kept.
HRESULT ReadSingleReal(VyrIQelRule* rule, const char* name, double& value)
{
  value = 0.0;
  int count = 0;
  VYR_TRY(rule->GetNumberOfValues(name, count));
  if (count == 1)
    rule->GetParameter(name, 1, &value);
  return S_OK;
}

// Unlike ReadSingleReal, this drops a failing count: the fallback then stands, as it does for a
// parameter with no value or with several.
void ReadSingleInt(VyrIQelRule* rule, const char* name, int& value, int fallback)
{
  value = fallback;
  int count = 0;
  if (SUCCEEDED(rule->GetNumberOfValues(name, count)) && count == 1)
    rule->GetParameter(name, 1, &value);
}

// The criteria set that a string parameter of the rule names in the rule set, or null.
VyrIQelCriteriaSet* NamedCriteriaSet(VyrIQelRule* rule, VyrQelRulesSet* rules, const char* parameter)
{
  VyrUnicodeString name;
  if (FAILED(rule->GetParameter(parameter, 1, &name)))
    return nullptr;
  return rules->GetCriteriaSet(name.c_str());
}

// 3D-hole rules take, in their order, the places of the first selection-based mesh rules.
void Sort3DHoleRules(VyrQelRulesSet* rules)
{
  const VyrQelList<VyrIQelRule> holes = ListRules(rules, "Mesh", "VyrQelStMesh3DHoleRule");
  // The cursor is kept from one hole to the next, so a place that has been given to a hole is not
  // handed out again. With A and B selection-based, the order A, B, H1, H2 becomes H1, B, A, H2
  // and then H1, H2, A, B.
  int cursor = 0;
  for (int h = 0; h < holes.Size(); ++h)
  {
    VyrIQelRule* hole = holes[h];
    // The list is read again for each hole because the swap before it changed the order of the
    // set.
    const VyrQelList<VyrIQelRule> mesh = ListRules(rules, "Mesh", nullptr);
    while (cursor < mesh.Size())
    {
      VyrIQelRule* scanned = mesh[cursor++];
      // The hole already stands at or before the next free place, so it stays there and the cursor
      // moves past it.
      if (scanned == hole)
        break;
      if (SelectionOf(scanned))
      {
        rules->Swap(hole, scanned);
        break;
      }
    }
  }
}

// The first fillet-rib rule goes to the place of the first selection-based mesh rule that is not a
// 3D hole's.
void SortFilletRibRule(VyrQelRulesSet* rules)
{
  const VyrQelList<VyrIQelRule> ribs = ListRules(rules, "Mesh", "VyrQelStFilletRibRule");
  if (ribs.Size() == 0)
    return;
  VyrIQelRule* rib = ribs[0];
  const VyrQelList<VyrIQelRule> mesh = ListRules(rules, "Mesh", nullptr);
  for (int i = 0; i < mesh.Size(); ++i)
  {
    VyrQelFeatureSelection* selection = SelectionOf(mesh[i]);
    // Places of 3D holes are left alone, which keeps the order that Sort3DHoleRules has just made.
    if (!selection || selection->GetType() == kShape3DHole)
      continue;
    if (mesh[i] != rib)
      rules->Swap(rib, mesh[i]);
    return;
  }
}

// Fillet rules are exchanged pairwise along the order of their numbers of layers.
HRESULT SortFilletRules(VyrQelRulesSet* rules)
{
  const VyrQelList<VyrIQelRule> fillets = ListRules(rules, "Mesh", "VyrQelStFilletRule");
  const int n = fillets.Size();
  if (n == 0)
    return S_OK;
  // The sort key of a fillet rule is its first "NbMinLayers" value if it has one, else its first
  // "NbLayers" value, else 0. "NbMinLayers" is read second so that it overrides the other.
  std::vector<int> keys(static_cast<std::size_t>(n), 0);
  std::vector<int> order(static_cast<std::size_t>(n), 0);
  for (int i = 0; i < n; ++i)
  {
    VyrIQelRule* fillet = fillets[i];
    if (!fillet)
      return S_FALSE;
    int count = 0;
    if (SUCCEEDED(fillet->GetNumberOfValues("NbLayers", count)) && count > 0)
      fillet->GetParameter("NbLayers", 1, &keys[static_cast<std::size_t>(i)]);
    if (SUCCEEDED(fillet->GetNumberOfValues("NbMinLayers", count)) && count > 0)
      fillet->GetParameter("NbMinLayers", 1, &keys[static_cast<std::size_t>(i)]);
  }
  VyrQelSort::SortTab(n, keys.data(), order.data(), 1);
  for (int i = 0; i < n; ++i)
  {
    const int j = order[static_cast<std::size_t>(i)];
    if (j > i)
      rules->Swap(fillets[i], fillets[j]);
  }
  return S_OK;
}
}  // namespace

VyrQelExtIRulesMesher::VyrQelExtIRulesMesher() { VyrQelTraceServices::RegisterObject(1, this, kClassName); }

VyrQelExtIRulesMesher::~VyrQelExtIRulesMesher()
{
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
  if (_rulesSet)
    _rulesSet->Release();
  _rulesSet = nullptr;
  VyrQelGenericMesher::Remove();
}

// The pointer is cleared after the release, so a second call, or the destructor afterwards, does
// not release the set twice. Until BuildRulesSet runs again, the methods that need the rules
// return E_UNEXPECTED.
HRESULT VyrQelExtIRulesMesher::Remove()
{
  if (_rulesSet)
    _rulesSet->Release();
  _rulesSet = nullptr;
  return VyrQelGenericMesher::Remove();
}

HRESULT VyrQelExtIRulesMesher::BeforeUpdating(VyrIQelMeshPart*) { return S_OK; }

// The order of the steps is fixed: the rule set must exist before the check, the topology and the
// studio take it over, and the topology gets its mesh sizes from the studio last. A failure before
// the end leaves _initialized untouched.
HRESULT VyrQelExtIRulesMesher::Initialize()
{
  if (!_meshPart)
    return E_FAIL;
  ResetComponent();
  VYR_TRY(InternalCheck(_meshPart, 1));
  const HRESULT built = BuildRulesSet(_meshPart);
  if (FAILED(built))
  {
    VyrQelError::ReportError("RuleERR_0005", "VyrQelRulesError", nullptr, 2);
    return built;
  }
  VYR_TRY(CheckRulesSet(_rulesSet));

  static const VyrSwitch configurationFile("VyrQelSoftwareConfigurationFile");
  if (configurationFile.IsOn())
    VyrQelWdnServices::LoadSoftwareConfiguration(configurationFile.Value());

  VYR_TRY(InitializeTopology());
  VyrIQelStudio* studio = nullptr;
  // InitializeStudio returns E_UNEXPECTED without _studio, so the interface is fetched and stored
  // before that call.
  const HRESULT queried = QueryInterface(IID_VyrIQelStudio, reinterpret_cast<void**>(&studio));
  VYR_TRY(queried);
  _studio = studio;
  // A studio set-up that fails does not stop the request.
  HRESULT result = InitializeStudio();

  if (VyrIQelTopology* topology = GetTopology())
  {
    // The sizes are read back only after the studio's set-up, and they stay 0.0 when there is no
    // studio. The topology's result replaces that of InitializeStudio, which is how a failed
    // studio set-up gets passed over.
    double size = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    if (_studio)
      _studio->GetMeshSizes(size, minimum, maximum);
    result = topology->SetMeshSizes(size, minimum, maximum);
    VYR_TRY(result);
  }
  _initialized = 1;
  return result;
}

// The topology receives the rule set first, then a support created from the mesher's support
// definition, and is initialised with that support last.
HRESULT VyrQelExtIRulesMesher::InitializeTopology()
{
  VyrIQelTopology* topology = GetTopology();
  if (!topology)
    return VYR_FAIL("the mesher has no topology");
  topology->SetRulesSet(_rulesSet);
  VyrIQelTessSupport* support = nullptr;
  if (FAILED(topology->QueryInterface(IID_VyrIQelTessSupport, reinterpret_cast<void**>(&support))) || !support)
    return VYR_FAIL("the topology is not a tessellated support");
  // The former support is released only once the new one has been obtained, so a topology that
  // gives none leaves _tessSupport as it was.
  if (_tessSupport)
    _tessSupport->Release();
  _tessSupport = support;
  VyrQelSupportDefinition* definition = GetSupportDefinition();
  if (!definition)
    return VYR_FAIL("the mesher has no support definition");
  const HRESULT created = _tessSupport->CreateSupport(definition);
  // The definition is released before the result is looked at, so that a failed creation does not
  // leak it.
  definition->Release();
  VYR_TRY(created);
  return topology->Initialize(_meshPart, GetTessSupport());
}

HRESULT VyrQelExtIRulesMesher::InitializeStudio()
{
  if (!_studio || !_rulesSet)
    return E_UNEXPECTED;
  // The studio gets the rules before the general set-up of the base class starts.
  _studio->SetRulesSet(_rulesSet);
  return VyrQelGenericMesher::InitializeStudio();
}

// Leaves the settings to the adapter, which reads them from the rule set; the parameters passed in
// are not used. A mesher without an adapter keeps the studio as it is and succeeds.
HRESULT VyrQelExtIRulesMesher::InitializeStudioParameters(VyrQelStMesherParameters)
{
  if (!_studio || !_rulesSet)
    return E_UNEXPECTED;
  VyrIQelRulesMesherAdapter* adapter = FindAdapter(this);
  if (!adapter)
    return S_OK;
  const HRESULT result = adapter->InitializeStudioParameters(_rulesSet, _studio);
  adapter->Release();
  return result;
}

// The argument is only tested for null. A mesher without an adapter accepts its rules unchecked.
HRESULT VyrQelExtIRulesMesher::CheckRulesSet(VyrQelRulesSet* rules)
{
  if (!rules)
    return E_INVALIDARG;
  VyrIQelRulesMesherAdapter* adapter = FindAdapter(this);
  if (!adapter)
    return S_OK;
  // The adapter checks the mesher's own rule set, whatever was passed.
  const HRESULT result = adapter->CheckRulesSet(_rulesSet);
  adapter->Release();
  return result;
}

// Takes the rules from the part's text parameter "SurfaceMeshRule", else from "MeshRule", and only
// when both are empty from the file behind the part's "Rules" link. The previous set is released
// at the start, so after a failed read the old rules are gone too, and the topology and the studio
// must be given the new set after a success.
HRESULT VyrQelExtIRulesMesher::BuildRulesSet(VyrIQelMeshPart* part)
{
  if (!part)
    return E_INVALIDARG;
  if (_rulesSet)
    _rulesSet->Release();
  _rulesSet = nullptr;

  VyrUnicodeString text;
  part->GetParameter("Mesh", "SurfaceMeshRule", text);
  if (text.IsEmpty())
    part->GetParameter("Mesh", "MeshRule", text);

  HRESULT result = S_OK;
  if (!text.IsEmpty())
    result = VyrQelRulesSetServicesPrivate::ReadFromBuffer(text, _rulesSet);
  else
  {
    VyrIQelMeshPartPrivate* privatePart = nullptr;
    if (FAILED(part->QueryInterface(IID_VyrIQelMeshPartPrivate, reinterpret_cast<void**>(&privatePart))) ||
        !privatePart)
      return VYR_FAIL("the mesh part has no private interface");
    VyrBaseUnknown* target = nullptr;
    privatePart->GetLink("Mesh", "Rules", 1, target);
    privatePart->Release();
    VyrIQelRulesAccess* access = nullptr;
    if (!target || FAILED(target->QueryInterface(IID_VyrIQelRulesAccess, reinterpret_cast<void**>(&access))) ||
        !access)
      return VYR_FAIL("the part links no rules access to its mesh");
    VyrUnicodeString file;
    result = access->GetFileName(file);
    access->Release();
    VYR_TRY(result);
    result = VyrQelRulesSetServicesPrivate::ReadFromFile(file, _rulesSet);
  }

  // Completion comes before the defaults because VyrQelExtIRulesMesherAdapter adds a recognition
  // rule for each shape it finds in use. Run later, it would also find the default mesh rules,
  // which bring their own recognition rules. Its result is not looked at, and it runs on whatever
  // set the reading left.
  if (VyrIQelRulesMesherAdapter* adapter = FindAdapter(this))
  {
    if (_rulesSet)
      adapter->CompleteRulesSet(_rulesSet);
    adapter->Release();
  }
  if (SUCCEEDED(result))
    result = AddDefaultRules();
  // With this switch on, the step for mapped meshing is left out but the set is still sorted.
  static const VyrSwitch skipAutoMap("VyrQelSkipAutoMap");
  if (SUCCEEDED(result) && !skipAutoMap.IsOn())
    VYR_TRY(AddDefaultRulesForMappedMeshing());
  if (SUCCEEDED(result))
    return SortRules();
  return result;
}

HRESULT VyrQelExtIRulesMesher::SortRules()
{
  if (!_rulesSet)
    return E_UNEXPECTED;
  // The 3D holes must be placed before the fillet rib. Take A, rib, H, all with selections: this
  // order gives H, rib, A, and the rib keeps its place. With the rib sorted first, the set would
  // become rib, A, H, and the hole would then swap the rib to the end.
  Sort3DHoleRules(_rulesSet);
  SortFilletRibRule(_rulesSet);
  return SortFilletRules(_rulesSet);
}

// Sets up the studio straight from the first surface mesher rule, without the adapter: sizes and
// element order first, then the default spec, then the criteria sets. A failure on the way leaves
// the settings made so far in the studio.
HRESULT VyrQelExtIRulesMesher::InitializeStudioParameters(VyrQelRulesSet* rules, VyrIQelStudio* studio)
{
  if (!rules || !studio)
    return E_INVALIDARG;
  const VyrQelList<VyrIQelRule> mesherRules = ListRules(rules, nullptr, "VyrQelSurfaceMesherRule");
  VyrIQelRule* rule = mesherRules[0];
  if (!rule)
    return VYR_FAIL("the rules hold no surface mesher rule");
  VyrQelError* error = nullptr;
  // A failing check keeps its own result; a check that only gives an error fails plainly.
  const HRESULT checked = rule->CheckDefinition(rules, error, studio);
  // After the release the pointer serves only as a flag that an error was given; the object behind
  // it must not be used any more.
  if (error)
    error->Release();
  VYR_TRY(checked);
  if (error)
    return VYR_FAIL("the surface mesher rule's definition is wrong");

  double size = 0.0;
  double minimum = 0.0;
  double maximum = 0.0;
  // A size with no value or with several reaches the studio as 0.0; only a count that cannot be
  // read stops the set-up.
  VYR_TRY(ReadSingleReal(rule, "MeshSizeValue", size));
  VYR_TRY(ReadSingleReal(rule, "MinMeshSizeValue", minimum));
  VYR_TRY(ReadSingleReal(rule, "MaxMeshSizeValue", maximum));
  studio->SetMeshSizes(size, minimum, maximum);
  int order = 1;
  ReadSingleInt(rule, "ElementOrder", order, 1);
  studio->SetElementOrder(order);
  int shape = kTriangles;
  ReadSingleInt(rule, "ElementShape", shape, kTriangles);

  VyrQelStSpecsManager* specs = studio->GetSpecManager();
  if (!specs)
    return VYR_FAIL("the studio has no specifications manager");
  // The preset values serve every shape other than 1 and 3: shape 2, for instance, gets the front
  // quad spec with strip optimisation on and leaves the 1D smoothing mode alone. Shape 1 turns
  // strips off, shape 3 keeps them on, and both set the smoothing mode.
  const char* type = "VyrQelStudioFrontQuadSpecObj";
  int strips = 1;
  if (shape == kTriangles)
  {
    type = "VyrQelStudioFrontTriaSpecObj";
    studio->SetSmooth1DMode(1);
    strips = 0;
  }
  else if (shape == kQuadsOnly)
  {
    type = "VyrQelStudioFrontQuadOnlySpecObj";
    studio->SetSmooth1DMode(1);
  }
  specs->SetStripOptimization(strips);
  // CreateSpec's outcome is judged by the pointer alone. The reference is dropped again once the
  // spec is the manager's default.
  VyrIQelStSpec* spec = nullptr;
  specs->CreateSpec(type, spec);
  if (!spec)
    return E_OUTOFMEMORY;
  // Only the triangle spec is given the minimum size; the quad specs get the mesh size alone.
  if (shape == kTriangles)
    spec->SetLocalSpecification("MinSize", 1, &minimum);
  spec->SetLocalSpecification("MeshSize", 1, &size);
  specs->SetDefaultSpec(spec);
  spec->Release();

  VyrIQelCriteriaSet* criteria = NamedCriteriaSet(rule, rules, "OptimizationCriteriaSet");
  if (!criteria)
    return VYR_FAIL("the rules name no optimisation criteria set");
  studio->SetCriteriaSet(criteria);
  if (criteria->HasCriterion("MinHeight"))
  {
    // The condense set is a copy made here, so this method releases it after handing it over. The
    // criteria sets found by name are not released here. A copy that cannot be made is passed over
    // without an error.
    VyrIQelCriteriaSet* condense = nullptr;
    VyrQelCriteriaSetServicesPrivate::BuildWithCopy(criteria, condense, "MinHeight", nullptr, 1);
    if (condense)
    {
      studio->SetCriteriaSetForCondense(condense);
      condense->Release();
    }
  }
  VyrIQelCriteriaSet* shapeCriteria = NamedCriteriaSet(rule, rules, "SplitQuadrangleCriteriaSet");
  if (!shapeCriteria)
    return VYR_FAIL("the rules name no criteria set for splitting quadrangles");
  studio->SetCriteriaSetForShape(shapeCriteria);
  return S_OK;
}

// Brings changed rules to an existing topology and studio without creating either. Both have to be
// given the set again, because BuildRulesSet has released the one they were given before. Without
// a studio the work ends there with success.
HRESULT VyrQelExtIRulesMesher::UpdateParameters()
{
  if (!_meshPart)
    return E_FAIL;
  const HRESULT built = BuildRulesSet(_meshPart);
  if (FAILED(built))
  {
    VyrQelError::ReportError("RuleERR_0005", "VyrQelRulesError", nullptr, 2);
    return built;
  }
  VYR_TRY(CheckRulesSet(_rulesSet));
  if (_topology)
    _topology->SetRulesSet(_rulesSet);
  if (!_studio)
    return S_OK;
  _studio->SetRulesSet(_rulesSet);
  if (VyrIQelStPartitionManager* partitions = _studio->GetPartitionManager())
    partitions->ResetSubsets(0);
  return S_OK;
}

HRESULT VyrQelExtIRulesMesher::RegisterGlobalMeshError()
{
  const VyrUnicodeString name = VyrQelError::BuildNLSName(_meshPart);
  // A name of one character counts as no name: the part then gets the message without a parameter,
  // "RuleERR_0021".
  const bool named = name.GetLengthInChar() > 1;
  VyrQelError* error = new VyrQelError(named ? "RuleERR_0020" : "RuleERR_0021", "VyrQelRulesError");
  error->SetInformationOnErrorType(2);
  if (named)
    error->SetNLSDiagnosticParams(1, name);
  const HRESULT registered = error->Register(_meshPart);
  error->Release();
  return registered;
}

// The part's associativity is updated first, then the studio exports its own, and OnSave runs only
// when both have worked.
HRESULT VyrQelExtIRulesMesher::CloseEdition()
{
  if (!_meshPart || !_topology)
    return VYR_FAIL("no mesh part or topology");
  VyrBaseUnknown* associativity = _meshPart->GetAssociativity();
  VyrIQelAssociativityPrivate_var privateAssociativity(associativity);
  if (!associativity || !privateAssociativity)
    return VYR_FAIL("the mesh part has no associativity to update");
  privateAssociativity->Update(_meshPart);
  if (_studio)
  {
    if (FAILED(_studio->ExportAssociativity()))
      return VYR_FAIL("the studio could not export its associativity");
    // Captured mesh parts are written only from mesh state 4 on, and only for a part without
    // parents.
    if (_studio->GetMeshState() >= 4 && _meshPart->GetNumberOfParents() == 0)
      if (VyrQelStSpecsManager* specs = _studio->GetSpecManager())
        specs->WriteCapturedMeshParts();
  }
  static const VyrSwitch dumpFile("VyrQelVertexUVDumpFile");
  // The dump's result is ignored, so a file that cannot be written does not keep the edition from
  // closing.
  if (dumpFile.IsOn())
    WriteUV(dumpFile.Value());
  return OnSave();
}

// Writes the number of records, then one line per record that has a cell: its tag, its persistent
// tag, u and v. Records without a cell are passed over, so the number on the first line can exceed
// the lines that follow.
HRESULT VyrQelExtIRulesMesher::WriteUV(const VyrUnicodeString& file)
{
  if (!_studio)
    return VYR_FAIL("no studio");
  VyrIQelParametricData* data = _studio->GetParametricData();
  if (!data)
    return VYR_FAIL("the studio has no parametric data");
  int count = 0;
  VyrQelCUV* records = nullptr;
  data->GetParameters(count, records);
  FILE* out = std::fopen(file.c_str(), "w");
  if (!out)
  {
    // The records array belongs to this method once GetParameters has filled it, so this early
    // return has to free it as well.
    std::free(records);
    return VYR_FAIL("the file for the parameters could not be opened");
  }
  std::fprintf(out, "%d\n", count);
  for (int i = 0; i < count; ++i)
    if (const VyrCell* face = records[i].cell)
      std::fprintf(out, "%d %16d %16.9f %16.9f\n", static_cast<int>(face->GetTag()),
                   static_cast<int>(face->GetPersistentTag()), records[i].uv.u, records[i].uv.v);
  std::fprintf(out, "\n");
  std::free(records);
  // Buffered output may reach the disk only on closing, so the result of fclose decides whether
  // the file was written.
  return std::fclose(out) == 0 ? S_OK : E_FAIL;
}
