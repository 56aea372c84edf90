/*
 * Runs the topology stage of a surface mesh and owns the objects that do the work. Initialize
 * creates the manager, which holds the topology database, then the algorithms, whose modifier
 * edits that database, then the specification manager. DefineTopology loads the topology first if
 * the manager is still at step 0, builds it through a fixed sequence of edits, and then runs the
 * rules. Rules also run at the end of Load, under another phase number, and their failures never
 * fail the step that called them. Remove undoes Initialize, and most entry points check for a null
 * manager because they may be called before the one or after the other.
 */
#include "VyrQelExtITopology.h"

#include "VyrCell.h"
#include "VyrFillDictionary.h"
#include "VyrIQelMementoFactory.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelRule.h"
#include "VyrListPtrVyrCell.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelList.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMementoServices.h"
#include "VyrQelRuleFilter.h"
#include "VyrQelRulesSet.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTimer.h"
#include "VyrQelTopCaptureEdgeTools.h"
#include "VyrQelTopDomain.h"
#include "VyrEdge.h"
#include "VyrFace.h"
#include "VyrQelTopEdge.h"
#include "VyrTyped.h"
#include "VyrVertex.h"
#include "VyrQelTopExternalCurveExplicitation.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopFeatureServices.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopHoleContourLookup.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopManagerAlgorithmsServices.h"
#include "VyrQelTopManagerServices.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperActivateVertex.h"
#include "VyrQelTopOperCollapseEdge.h"
#include "VyrQelTopOperInactivateVertex.h"
#include "VyrQelTopRulesServices.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopologyMemento.h"
#include "VyrQelTopologySpecManager.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

#include <cstdlib>
#include <memory>
#include <vector>

VYR_DEFINE_CLASS(VyrQelExtITopology, VyrIQelTopology);

namespace
{
constexpr double kMegaByte = 1048576.0;
constexpr double kKiloByte = 1024.0;
// Load casts this to VyrQelGeometricFeatureShape to ask whether an active rule for that shape
// exists.
constexpr int kHoleShape = 1;

const VyrTrace* Print() { return VyrQelTraceServices::_Print; }

// Print() may be null, so it is dereferenced directly only after this has returned true.
bool PrintOn()
{
  const VyrTrace* print = Print();
  return print && print->IsActive();
}

// The report line of a long step: its time and the memory of the topology database.
void PrintMemoryReport(const char* step, double milliseconds, VyrQelTopManager* manager)
{
  // The dump and the size query run even when the print trace is off; only the report line below
  // depends on it.
  manager->Dump(0);
  double allocated = 0.0;
  double used = 0.0;
  manager->SizeOf(allocated, used, 0);
  if (!PrintOn())
    return;
  const char* unit = "Bytes";
  double divisor = 1.0;
  // The allocated size alone picks the unit, and the used size is divided by the same divisor so
  // that the two figures compare. With 2621440 bytes allocated and 1310720 used, the line shows
  // 2.5/1.3 (MB). The tests are strict, so exactly 1048576 bytes is shown as 1024.0 KB.
  if (allocated > kMegaByte)
  {
    unit = "MB";
    divisor = kMegaByte;
  }
  else if (allocated > kKiloByte)
  {
    unit = "KB";
    divisor = kKiloByte;
  }
  Print()->TraPrint("\n%s    CPU : %8.3f (ms)           DATABASE MEMORY (Alloc./Used) : %6.1f/%6.1f (%s)\n\n",
                    step, milliseconds, allocated / divisor, used / divisor, unit);
}

HRESULT Log(const char* text, HRESULT hr)
{
  return VyrQelTraceServices::QelLogError(__FILE__, __LINE__, text, hr);
}

// The typed rule passes, in the order they run.
using RulePass = HRESULT (*)(VyrIQelTopology*, VyrQelRuleProcessPhase, VyrQelList<VyrIQelRule>&, int&);
// RunRules sizes its array of executed-rule lists from this table, so a pass added here is run and
// tracked without any other change. Order matters when a pass fails: the passes after it are then
// not run.
constexpr RulePass kRulePasses[] = {
    &VyrQelTopRulesServices::Execute3DHoleRules, &VyrQelTopRulesServices::ExecuteFilletRibRules,
    &VyrQelTopRulesServices::ExecuteBeadRules,   &VyrQelTopRulesServices::ExecuteFlangeHoleRules,
    &VyrQelTopRulesServices::ExecuteDartRules,
};
}  // namespace

VyrQelExtITopology::VyrQelExtITopology() = default;

// Remove nulls each owned pointer once it has let go of it, so destruction after an explicit
// Remove releases nothing twice.
VyrQelExtITopology::~VyrQelExtITopology() { VyrQelExtITopology::Remove(); }

HRESULT VyrQelExtITopology::Initialize(VyrIQelMeshPart* meshPart, VyrQelTessSupport* support)
{
  // State 1 means initialized and not yet built; a repeated call in that state changes nothing and
  // answers S_FALSE, which still passes SUCCEEDED.
  if (_State == 1)
    return S_FALSE;
  if (!support)
    return Log("\"Invalid arguments\"", E_INVALIDARG);
  // The support is kept as a plain pointer with no AddRef here, unlike the mesh part, so the
  // caller must keep it alive while this object uses it.
  _TessSupport = support;
  // The new mesh part gains its reference before the old one loses its own, so passing the part
  // already held cannot destroy it in between.
  if (meshPart)
    meshPart->AddRef();
  if (_MeshPart)
    _MeshPart->Release();
  _MeshPart = meshPart;

  _TopManager = new VyrQelTopManager;
  // Holds an extra reference on this object while the helpers are initialized with it, so a
  // balanced AddRef and Release inside them cannot bring the count to zero. The Release at the end
  // pairs with it on success and on failure.
  AddRef();
  HRESULT result = _TopManager->Initialize(this, meshPart, support);
  // Each stage runs only if the one before succeeded, because the algorithms reach the manager
  // through this object and the specification manager is given it directly. The state becomes 1
  // only when all three are ready.
  if (SUCCEEDED(result))
  {
    _ManagerAlgorithms = new VyrQelTopManagerAlgorithms;
    result = _ManagerAlgorithms->Initialize(this);
  }
  if (SUCCEEDED(result))
  {
    _SpecManager = new VyrQelTopologySpecManager;
    result = _SpecManager->Initialize(_TopManager);
  }
  if (SUCCEEDED(result))
    _State = 1;
  else
    result = Log("\"Failed to Initialize Topology\"", result);
  Release();
  return result;
}

HRESULT VyrQelExtITopology::Load()
{
  if (!_TopManager || !_ManagerAlgorithms)
    return E_UNEXPECTED;
  VyrQelTopModifier* modifier = _ManagerAlgorithms->GetModifier();
  if (!modifier)
    return VYR_FAIL("the algorithms have no modifier");
  // The modifier's operators are set up before LoadTopology is called on that same modifier.
  VYR_TRY(modifier->InitOperators());
  // Hole suppression has to be in the specifications before the load starts. It is requested only
  // when an active hole rule exists.
  if (IsRuleActive(static_cast<VyrQelGeometricFeatureShape>(kHoleShape)))
    if (VyrQelTopGlobalSpecifications* specifications = _TopManager->GetMeshSpecs())
      specifications->SetSuppressHoles(1);
  const HRESULT loaded = modifier->LoadTopology();
  if (FAILED(loaded))
    return loaded;
  // The rules run on the loaded topology, and their outcome is not looked at: Load returns the
  // load's own result, which may be a success code other than S_OK.
  ExecuteRules(static_cast<VyrQelRuleProcessPhase>(1));
  return loaded;
}

HRESULT VyrQelExtITopology::LoadInitTopology() { return E_NOTIMPL; }

HRESULT VyrQelExtITopology::DefineTopology()
{
  VyrQelTopModifier* modifier = _ManagerAlgorithms ? _ManagerAlgorithms->GetModifier() : nullptr;
  if (!_TopManager || !modifier)
    return E_UNEXPECTED;
  // Step 0 means nothing is loaded yet, so the load happens here. Step 40 skips the load and only
  // puts the state back to 1. At other steps the build starts from the topology as it stands.
  const int step = static_cast<int>(_TopManager->GetStep());
  if (step == 0)
    VYR_TRY(Load());
  else if (step == 40)
    _State = 1;

  if (PrintOn())
  {
    Print()->TraPut(1, "BUILD TOPOLOGY");
    Print()->TraPut(2, "\n");
  }
  if (const VyrTrace* reference = VyrQelTraceServices::_MshRef; reference && reference->IsActive())
    reference->TraPrint("\nBuild topology step\n");
  const double start = VyrQelTimer(0);
  const HRESULT built = BuildTopology();
  const double elapsed = VyrQelTimer(0) - start;
  // State 2 marks the topology stage as finished. When simplification was requested, the state
  // keeps its earlier value.
  if (!_TopManager->IsSimplificationRequested())
    _State = 2;
  // Reported before the result is checked, so a failed build also gives its time and memory.
  PrintMemoryReport("BUILD TOPOLOGY", elapsed, _TopManager);
  if (FAILED(built))
    return Log("\"Failed to build Topology\"", built);
  ExecuteRules(static_cast<VyrQelRuleProcessPhase>(2));
  return built;
}

// Applies the edits in a fixed order: domains and regions, cracks and null edges, early features,
// domain regrouping, edge capture, external edges, vertices, edge concatenation, late features,
// post-processing, streaming and thin areas. Later steps work on what earlier ones left in the
// database, so moving one changes the input of those after it.
HRESULT VyrQelExtITopology::BuildTopology()
{
  VyrQelTopManager* manager = _TopManager;
  VyrQelTopManagerAlgorithms* algorithms = _ManagerAlgorithms;
  VyrQelTopModifier* modifier = algorithms ? algorithms->GetModifier() : nullptr;
  VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!manager || !algorithms || !modifier || !specifications)
    return E_UNEXPECTED;
  const bool withMeshPart = manager->GetMeshPart() != nullptr;

  if (const HRESULT domains = modifier->CreateDomainsFromFaces(); FAILED(domains))
    return Log("\"Failed to create domains and contours\"", domains);
  if (const HRESULT regions = modifier->CreateRegionsFromVolumes(); FAILED(regions))
    return Log("\"Failed to create regions\"", regions);

  // Shared by the short exit below and the normal end, so both stream the same step and report a
  // failure the same way.
  const auto streamClusteringDone = [&]() -> HRESULT {
    if (SUCCEEDED(modifier->StreamStep(static_cast<VyrQelSurfaceMeshStep>(20))))
      return S_OK;
    if (PrintOn())
      Print()->TraPrint("VyrQelExtITopology::BuildTopology StreamStep ( VyrQelStepClusteringDone) KO\n");
    return VYR_FAIL("the clustering's done step could not be streamed");
  };

  static const VyrSwitch noBuild("VyrQelNoBuild");
  // With this switch on, the build stops after domains and regions are created. The environment
  // variable is set for the whole process, replaces an existing value, and stays set after this
  // call.
  if (noBuild.IsOn())
  {
    setenv("VyrQelNoSimplification", "1", 1);
    return streamClusteringDone();
  }

  if (specifications->IsSewAllButtonHoles())
    modifier->SewInternalCrack();
  modifier->CollapseNullEdge();

  // Feature recognition needs a mesh part; without one, both feature stages are skipped and the
  // rest of the build runs the same.
  if (withMeshPart)
  {
    std::uint32_t mask = 0;
    VYR_TRY(VyrQelTopFeatureServices::GetFeatureTypeToRecognize(algorithms, 0, mask));
    // Clears bits 0x20 to 0x800, which leaves those feature types out of this early computation. A
    // mask of 0x1123 becomes 0x1003: the bead bits 0x3 and the fillet removal bit 0x1000 remain.
    // If nothing is left, ComputeFeatures is not called.
    mask &= ~std::uint32_t{0xFE0};
    if (mask)
      VYR_TRY(modifier->ComputeFeatures(mask));
  }

  VYR_TRY(RegroupDomains());

  // Edge capture is optional: no tools means no capture, but tools that fail to initialize or
  // execute stop the build.
  if (VyrQelTopCaptureEdgeTools* capture = algorithms->GetCaptureEdgeTools())
  {
    HRESULT captured = capture->Initialize(manager);
    if (SUCCEEDED(captured))
      captured = capture->Execute();
    if (FAILED(captured))
      return Log("\"AutomaticCurveCapture failed\"", captured);
  }

  {
    // The inner scope destroys the explicitation object before the static clean-up that follows is
    // called on the same manager.
    VyrQelTopExternalCurveExplicitation explicitation(manager, 0);
    VYR_TRY(explicitation.SetExternalEdges(nullptr));
    const HRESULT explicited = explicitation.ExplicitExternalEdges(nullptr);
    if (FAILED(explicited))
      return Log("\"Edges explicitation failed\"", explicited);
    // A result of 1 is a partial success: some vertices could not be made explicit, which is
    // traced and does not stop the build.
    if (explicited == 1 && PrintOn())
      Print()->TraPrint("Failed to explicit all vertices, continue....\n");
  }
  VyrQelTopExternalCurveExplicitation::CleanExternalCurveExplicitation(
      manager, specifications->GetSimplificationSize());
  if (const HRESULT vertices = modifier->ExplicitVertices(); FAILED(vertices))
    return Log("\"Vertices explicitation failed\"", vertices);
  int count = 0;
  // The length argument scales with the mesh: a maximum size of 20 gives 0.005 * 20 = 0.1. The
  // count is filled in by the call and not used afterwards.
  modifier->ConcateEdge(specifications->GetMaxVertexTangencyAngle(), specifications->GetGroupingSize(), count,
                        0.005 * specifications->GetMaxSize(), 0, 0, 1, nullptr);
  if (manager->GetTopologyVersion() != 0)
    modifier->OrderComponents();

  if (withMeshPart)
  {
    if (PrintOn())
      Print()->TraPrint("\nBegin process features:\n------------------------\n");
    const double start = VyrQelTimer(0);
    std::uint32_t mask = 0;
    // The mask is asked for again with 1 instead of 0, and this time no bits are removed, so the
    // types held back earlier can be processed now.
    VYR_TRY(VyrQelTopFeatureServices::GetFeatureTypeToRecognize(algorithms, 1, mask));
    struct FeaturePass
    {
      std::uint32_t bits;
      const char* text;
      HRESULT (*process)(VyrQelTopManagerAlgorithms*);
    };
    // A pass runs when at least one of its bits is in the mask, so 0x400 alone is enough for the
    // 0xC00 entry. Table order is processing order.
    static constexpr FeaturePass kPasses[] = {
        {0x3, "Processing bead features...\n", &VyrQelTopFeatureServices::ProcessBeads},
        {0x20, "Processing 3DHole features...\n", &VyrQelTopFeatureServices::Process3DHoles},
        {0x100, "Processing flange hole features...\n", &VyrQelTopFeatureServices::ProcessFlangeHoles},
        {0x200, "Processing dart features...\n", &VyrQelTopFeatureServices::ProcessDarts},
        {0xC00, "Processing fillet rib features...\n", &VyrQelTopFeatureServices::ProcessFilletsForRibs},
        {0x1000, "Processing fillets to remove...\n", &VyrQelTopFeatureServices::ProcessFilletsToRemove},
    };
    for (const FeaturePass& pass : kPasses)
    {
      if (!(mask & pass.bits))
        continue;
      if (PrintOn())
        Print()->TraPrint("%s", pass.text);
      VYR_TRY(pass.process(algorithms));
    }
    if (PrintOn())
    {
      Print()->TraPrint("\nNumber of active edges     : %d\n",
                        manager->GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Edge));
      Print()->TraPrint("Number of active domains   : %d\n",
                        manager->GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain));
      Print()->TraPrint("\nEnd process features CPU: %f (ms)\n\n", VyrQelTimer(0) - start);
    }
  }
  // The result can be ignored because this method returns S_OK on every path.
  PostProcessToBuildTopology();
  VYR_TRY(streamClusteringDone());
  return NewThinAreaCode();
}

HRESULT VyrQelExtITopology::PostProcessToBuildTopology()
{
  if (PrintOn())
    Print()->TraPrint("\nBegin post-process to build topology:\n-------------------------------------\n");
  const double start = VyrQelTimer(0);
  VyrQelTopManagerAlgorithmsServices::ActiveEdgeLinkedToAcuteAngle(_ManagerAlgorithms, 30.0);
  if (PrintOn())
    Print()->TraPrint("\nEnd post-process to build topology CPU: %f (ms)\n\n", VyrQelTimer(0) - start);
  return S_OK;
}

// Can be called repeatedly: deleting null does nothing and the other pointers are tested first.
// The algorithms go before the manager because they work on its database. The undo factory is
// released after the manager, which may have been given a pointer to it by ActivateUndo.
HRESULT VyrQelExtITopology::Remove()
{
  _State = 0;
  delete _ManagerAlgorithms;
  _ManagerAlgorithms = nullptr;
  if (_TopManager)
  {
    _TopManager->Remove();
    _TopManager->Release();
    _TopManager = nullptr;
  }
  delete _SpecManager;
  _SpecManager = nullptr;
  if (_MementoFactory)
    _MementoFactory->Release();
  _MementoFactory = nullptr;
  if (_MeshPart)
    _MeshPart->Release();
  _MeshPart = nullptr;
  SetRulesSet(nullptr);
  _StreamInvalidation = false;
  return S_OK;
}

// The manager test comes first, so this returns null after Remove even though _TessSupport keeps
// its last value. The support given to Initialize takes precedence over the manager's.
VyrQelTessSupport* VyrQelExtITopology::GetTessSupport()
{
  if (!_TopManager)
    return nullptr;
  return _TessSupport ? _TessSupport : _TopManager->GetTessSupport();
}

VyrIQelMeshPart* VyrQelExtITopology::GetMeshPart()
{
  return _TopManager ? _TopManager->GetMeshPart() : nullptr;
}

// Without a manager this gives step 0, the same value DefineTopology reads as not loaded.
VyrQelSurfaceMeshStep VyrQelExtITopology::GetCurrentStep()
{
  return _TopManager ? _TopManager->GetStep() : static_cast<VyrQelSurfaceMeshStep>(0);
}

// Takes its own reference before dropping the old one, so setting the same set again is harmless.
// Null drops the current set, which is how Remove uses it.
HRESULT VyrQelExtITopology::SetRulesSet(VyrQelRulesSet* rules)
{
  if (rules)
    rules->AddRef();
  if (_RulesSet)
    _RulesSet->Release();
  _RulesSet = rules;
  return S_OK;
}

HRESULT VyrQelExtITopology::ActivateUndo()
{
  if (!_TopManager)
    return E_FAIL;
  if (PrintOn())
    Print()->TraPrint(" ************* Undo Topology Activated IUndo:%p \n",
                      static_cast<void*>(_MementoFactory));
  // An existing factory is kept, so repeated activation neither builds a second one nor touches
  // the manager. The trace above prints the pointer as it was before the call, hence null on a
  // first activation.
  if (_MementoFactory)
    return S_OK;
  _MementoFactory = VyrQelMementoServices::BuildFactory(&VyrQelExtITopology::BuildNewMemento, this);
  _TopManager->SetMementoFactory(_MementoFactory);
  return S_OK;
}

HRESULT VyrQelExtITopology::DeactivateUndo()
{
  if (!_TopManager)
    return E_FAIL;
  if (PrintOn())
    Print()->TraPrint(" ************* Undo Topology desactivated IUndo:%p \n",
                      static_cast<void*>(_MementoFactory));
  if (_MementoFactory)
  {
    _MementoFactory->Release();
    _MementoFactory = nullptr;
    _TopManager->SetMementoFactory(nullptr);
  }
  return S_OK;
}

// Callback handed to the memento factory by ActivateUndo, together with this object. It yields
// null when the object passed in does not implement VyrIQelTopology.
VyrQelMemento* VyrQelExtITopology::BuildNewMemento(VyrBaseUnknown* topology)
{
  auto* component = dynamic_cast<VyrIQelTopology*>(topology);
  if (!component)
    return nullptr;
  return new VyrQelTopologyMemento(topology, component->GetTopologyManager());
}

// Maps geometric cells to topological objects by dimension: 0 gives vertices, 1 edges and 2
// domains. Results are added to what the list already holds. Mode 0 keeps the basic vertices and
// edges, while other modes replace them with their current ones. For faces, modes 2 and 3 take the
// active domains of each face, and other modes look for a domain matching each connected group of
// faces.
HRESULT VyrQelExtITopology::GetTopologicalObject(const VyrListPtrVyrCell& cells, VyrQelPath** paths, int mode,
                                                 VyrQelListOfTopologicalObject& objects) const
{
  const int count = cells.Size();
  if (count == 0)
    return S_OK;
  if (!paths || !_TopManager)
    return Log("\"Invalid Argument\"", E_FAIL);
  objects.SetSize(objects.Size() + count, -1);
  std::vector<VyrQelTopFace*> faces;
  for (int i = 0; i < count; ++i)
  {
    // The cell list counts from 1 and the path array from 0, so cells[i + 1] goes with paths[i].
    VyrCell* cell = cells[i + 1];
    if (!cell)
      continue;
    switch (cell->GetDimension())
    {
    case 0:
      if (VyrQelTopVertex* vertex =
              _TopManager->GetTopVertex(static_cast<const VyrVertex*>(cell), paths[i], 0, 0))
      {
        VyrQelTopVertex* kept = mode != 0 ? vertex->GetCurrentVertex() : vertex;
        if (kept)
          objects.Append(kept);
      }
      break;
    case 1:
    {
      VyrQelListOfTopologicalObject basic;
      _TopManager->GetBasicTopEdges(static_cast<const VyrEdge*>(cell), paths[i], basic, 0, nullptr);
      for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(basic))
      {
        if (mode != 0 && edge)
        {
          VyrQelListOfTopologicalObject current;
          edge->GetCurrentEdges(0, current, nullptr);
          objects.Append(current);
        }
        else
          objects.Append(edge);
      }
      break;
    }
    case 2:
      if (VyrQelTopFace* face =
              _TopManager->GetTopFaceFromVyrFace(static_cast<const VyrFace*>(cell), paths[i]))
        faces.push_back(face);
      break;
    default:
      // A cell of higher dimension ends the call at once; objects appended for earlier cells stay
      // in the list, and collected faces are not turned into domains.
      return E_NOTIMPL;
    }
  }

  if (!faces.empty())
  {
    if (mode == 2 || mode == 3)
    {
      for (VyrQelTopFace* face : faces)
        for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(face->Domains()))
        {
          if (!domain || !domain->IsActive())
            continue;
          if (mode == 3 && domain->GetNumberOfActiveContour() > 1)
          {
            // A domain with holes that is mostly plane does not carry a fillet.
            double plane = 0.0;
            double all = 0.0;
            for (VyrQelTopFace* topFace : VyrTyped<VyrQelTopFace>(domain->GetFaces()))
            {
              VyrQelTessFace* tessFace = topFace ? topFace->GetTessFace() : nullptr;
              // Faces without tessellation or without a geometric face count in neither sum, so
              // the ratio covers only the remaining area.
              if (!tessFace || !topFace->GetVyrFace())
                continue;
              const double area = tessFace->GetArea();
              all += area;
              if (tessFace->IsPlane(0.01))
                plane += area;
            }
            // With 85 of 100 in plane faces the ratio is 0.85 and the domain is skipped; with
            // exactly 80 it is kept, as the test is strict. Testing the total first avoids a
            // division by zero and keeps a domain with no measured area.
            if (all > 0.0 && plane / all > 0.8)
            {
              if (PrintOn())
                Print()->TraPrint(
                    "VyrQelExtITopology::GetTopologicalObject: domain = %u not kept for FilletSpec \n",
                    domain->GetTag());
              continue;
            }
          }
          objects.Append(domain);
        }
    }
    else
    {
      // Receives an array with one group number per entry of faces. It belongs to this method,
      // which must free it with delete[] on the failure path as well as at the end.
      int* groupOf = nullptr;
      int groupCount = 0;
      const HRESULT grouped = VyrQelTopManagerServices::GetConnexFaces(
          _TopManager, 1, 1, static_cast<int>(faces.size()), faces.data(), groupOf, groupCount);
      if (FAILED(grouped))
      {
        delete[] groupOf;
        return grouped;
      }
      for (int group = 0; group < groupCount; ++group)
      {
        VyrQelListOfTopologicalObject groupFaces;
        // Faces A, B, C with group numbers 0, 1, 0 and a group count of 2 give the lists {A, C}
        // and {B}, each looked up as one domain. A group that matches no active domain adds
        // nothing.
        for (std::size_t i = 0; i < faces.size(); ++i)
          if (groupOf[i] == group)
            groupFaces.Append(faces[i]);
        if (VyrQelTopDomain* domain = VyrQelTopManagerServices::IdentifyDomain(_TopManager, &groupFaces))
          if (domain->IsActive() && !objects.Contains(domain))
            objects.Append(domain);
      }
      delete[] groupOf;
    }
  }
  // Several cells can lead to the same object, for instance two edges merged into one current
  // edge. This also removes duplicates the caller had in the list beforehand.
  objects.RemoveDuplicate();
  return S_OK;
}

VyrQelTopologicalObject* VyrQelExtITopology::GetDomain(const double point[3], VyrFace* face) const
{
  return _TopManager ? _TopManager->GetDomain(point, face) : nullptr;
}

HRESULT VyrQelExtITopology::SetMeshSizes(double meshSize, double minimumSize, double maximumSize)
{
  VyrQelTopGlobalSpecifications* specifications = _TopManager ? _TopManager->GetMeshSpecs() : nullptr;
  if (!specifications)
    return E_FAIL;
  specifications->SetMeshSizes(meshSize, minimumSize, maximumSize);
  return S_OK;
}

HRESULT VyrQelExtITopology::BuildStrips() { return E_NOTIMPL; }

HRESULT VyrQelExtITopology::BuildPoints() { return E_NOTIMPL; }

// Times and traces RunRules, then returns S_OK whatever it answered, so callers cannot learn from
// the result that rules failed.
HRESULT VyrQelExtITopology::ExecuteRules(VyrQelRuleProcessPhase phase)
{
  if (PrintOn())
  {
    Print()->TraPut(1, "BUILD RULES");
    Print()->TraPut(2, "\n");
  }
  const double start = VyrQelTimer(0);
  RunRules(phase);
  if (PrintOn())
    Print()->TraPrint("\nBUILD RULES         CPU : %8.3f (ms) \n\n", VyrQelTimer(0) - start);
  return S_OK;
}

HRESULT VyrQelExtITopology::RunRules(VyrQelRuleProcessPhase phase)
{
  if (!_TopManager)
    return E_UNEXPECTED;
  const int phaseNumber = static_cast<int>(phase);
  // Phases 2 and 3 keep the statistics gathered so far; other phases start afresh, even when there
  // is no rules set.
  if (phaseNumber != 2 && phaseNumber != 3)
    ResetStats();
  VyrQelRulesSet* rules = GetRulesSet();
  if (!rules)
    return S_FALSE;
  rules->ResetGeometricFeatures();

  int failed = 0;
  // One list per typed pass, filled with the rules that pass handled, so the general loop below
  // can leave them out.
  VyrQelList<VyrIQelRule> ran[std::size(kRulePasses)];
  for (std::size_t pass = 0; pass < std::size(kRulePasses); ++pass)
  {
    int passFailures = 0;
    const HRESULT result = kRulePasses[pass](this, phase, ran[pass], passFailures);
    // A failing pass ends the whole run, including the general rules. Failures of single rules
    // arrive in passFailures instead and are only counted.
    if (FAILED(result))
      return result;
    failed += passFailures;
  }

  VyrQelRuleFilter filter;
  filter.Initialize();
  filter.Component = "Topology";
  filter.Active = 1;
  VyrQelList<VyrIQelRule> topologyRules;
  rules->GetRules(topologyRules, filter);
  for (int i = 0; i < topologyRules.Size(); ++i)
  {
    // A null entry ends the loop rather than being stepped over.
    VyrIQelRule* rule = topologyRules[i];
    if (!rule)
      break;
    bool alreadyRun = false;
    // A rule can match the Topology filter and also belong to a typed pass. One found in a list,
    // say ran[0], is skipped here so that it does not execute twice in the same phase.
    for (const VyrQelList<VyrIQelRule>& list : ran)
      for (int k = 0; k < list.Size() && !alreadyRun; ++k)
        alreadyRun = list[k] == rule;
    if (alreadyRun)
      continue;
    if (FAILED(rule->Execute(this, phase)))
      ++failed;
  }
  if (failed && PrintOn())
    Print()->TraPrint(" Number of rules that failed =  %d \n", failed);
  // Reached only when a rules set exists and no typed pass failed.
  if (phaseNumber == 2)
    _TopManager->ActivateAllTessFace(0, nullptr);
  return S_OK;
}

// Runs just the rules matching the caller's filter, up to the first null entry, without looking at
// their individual results. Pass false for resetFeatures to keep the geometric features recorded
// by earlier runs.
HRESULT VyrQelExtITopology::RunRulesType(VyrQelRuleFilter* filter, VyrQelRuleProcessPhase phase,
                                         bool resetFeatures)
{
  if (!filter || !_RulesSet)
    return E_FAIL;
  if (resetFeatures)
    _RulesSet->ResetGeometricFeatures();
  VyrQelList<VyrIQelRule> rules;
  _RulesSet->GetRules(rules, *filter);
  for (int i = 0; i < rules.Size() && rules[i]; ++i)
    rules[i]->Execute(this, phase);
  return S_OK;
}

bool VyrQelExtITopology::IsRuleActive(VyrQelGeometricFeatureShape shape)
{
  VyrQelRulesSet* rules = GetRulesSet();
  if (!rules)
    return false;
  VyrQelRuleFilter filter;
  filter.Initialize();
  filter.Shape = static_cast<int>(shape);
  filter.Active = 1;
  VyrQelList<VyrIQelRule> found;
  // Only S_OK with a non-empty list counts as active; another success code such as S_FALSE gives
  // false.
  return rules->GetRules(found, filter) == S_OK && found.Size() > 0;
}


HRESULT VyrQelExtITopology::GetRulesHoleEdges(VyrQelListOfTopologicalObject& edges)
{
  return VyrQelExtITopology::VisitRulesHoleEdges([&edges](VyrQelTopEdge* edge) { edges.Append(edge); });
}

// Calls visit with one edge per qualifying hole contour: the first edge of that contour met in the
// manager's edge order that has the required status.
HRESULT VyrQelExtITopology::VisitRulesHoleEdges(const std::function<void(VyrQelTopEdge*)>& visit)
{
  if (!_TopManager)
    return E_UNEXPECTED;
  // One walk over the faces for the hole contours of all edges, not one an edge.
  VyrQelTopHoleContourLookup holeContours(*_TopManager);
  const int mode = _TopManager->GetStep() < VyrQelStepTopologyComputed ? 0 : 1;
  // The key marks contours already examined. It stays reserved for the whole loop, so an early
  // exit added inside must release it too.
  _TopManager->SetKeyReserved(VyrQelTopologicalDimension::FaceContour);
  constexpr int kActiveExternalFree = 0x803;
  for (VyrQelTopEdge* edge = _TopManager->GetFirstEdge(); edge;
       edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
  {
    // All three bits 0x800, 0x2 and 0x1 must be set. A status of 0x801 gives 0x801 after the mask,
    // which differs from 0x803, so that edge is skipped.
    if ((edge->GetStatus() & kActiveExternalFree) != kActiveExternalFree)
      continue;
    VyrQelTopFaceContour* contour = _TopManager->GetHoleContourContaining(edge, mode);
    if (!contour || contour->HasCurrentKey())
      continue;
    // Marked before the washer check, so a contour that fails it is not checked again through its
    // other edges.
    contour->SetCurrentKey();
    if (VyrQelTopManagerAlgorithmsServices::Check2DHoleWasherConditions(contour))
      visit(edge);
  }
  _TopManager->SetKeyReleased(VyrQelTopologicalDimension::FaceContour);
  return S_OK;
}

unsigned char VyrQelExtITopology::IsEdgeCollapsable(VyrQelTopEdge* edge)
{
  std::int16_t reason = 0;
  // The reason code is required by the call but dropped here; callers get only 1 or 0.
  return VyrQelTopOperCollapseEdge::IsCollapsable(edge, reason, 1) ? 1 : 0;
}

unsigned char VyrQelExtITopology::IsVertexTopologicallyInactivable(VyrQelTopVertex* vertex)
{
  return VyrQelTopOperInactivateVertex::IsTopologicallyInactivable(vertex, 0, 0) ? 1 : 0;
}

unsigned char VyrQelExtITopology::IsVertexTopologicallyActivable(VyrQelTopVertex* vertex)
{
  return VyrQelTopOperActivateVertex::IsTopologicallyActivable(vertex, 0, 0) ? 1 : 0;
}

bool VyrQelExtITopology::IsUserAskSimplification() const
{
  return _TopManager && _TopManager->IsSimplificationRequested();
}

HRESULT VyrQelExtITopology::PreserveGeometries(const VyrListPtrVyrCell&) { return E_NOTIMPL; }

// Acts on the domains that are not in kept. Unlocking should receive the same list as locking did,
// since a domain added to it in between would be passed over and stay locked.
void VyrQelExtITopology::LockUnlockDomains(VyrQelListOfTopologicalObject& kept, bool lock)
{
  if (!_TopManager)
    return;
  constexpr int kTemporaryLock = 0x80;
  for (VyrQelTopDomain* domain = _TopManager->GetFirstDomain(); domain;
       domain = static_cast<VyrQelTopDomain*>(domain->GetNext()))
  {
    if (kept.Contains(domain))
      continue;
    if (lock)
      domain->SetStatus(domain->GetStatus() | kTemporaryLock);
    else
      domain->SetStatus(domain->GetStatus() & ~kTemporaryLock);
  }
}
