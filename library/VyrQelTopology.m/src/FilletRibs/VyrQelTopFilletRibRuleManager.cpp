// The fillet-rib rule manager: its lifecycle, its sizes and the fillet-rib rule ranges.

#include "VyrQelTopFilletRibRuleManager.h"

#include "VyrIQelTopology.h"
#include "VyrIQelTopologyVisuDebug.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFeatureServices.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopManagerServices.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopWireOnContour.h"
#include "VyrQelTopFilletRibTrace.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"

#include <algorithm>
#include <memory>

namespace
{
constexpr const char* kClassName = "VyrQelTopFilletRibRuleManager";
constexpr const char* kSource = "VyrQelTopology.m\\src\\VyrQelTopFilletRibRuleManager";
constexpr int kSkinFlagToClear = 1;

// The number of boundary wires of the skin of the distinct faces of the domains.
int CountBoundaryWires(VyrQelTopManagerAlgorithms* algorithms, const VyrQelListOfTopologicalObject& domains)
{
  VyrQelListOfTopologicalObject faces;
  VyrQelTopFilletRibRuleManager::GetArrayOfFeatureFaces(domains, faces);
  VyrQelTopSkin skin(algorithms, 1);
  skin.AddFaces(faces);
  VyrQelTopManagerServices::SetNotFlag(kSkinFlagToClear, skin.GetFlags());
  return skin.GetNbBoundaryWires();
}
}  // namespace

// Stores the pointer without taking a reference; Init does that later.
VyrQelTopFilletRibRuleManager::VyrQelTopFilletRibRuleManager(VyrIQelTopology* topology) : _Topology(topology)
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
}

VyrQelTopFilletRibRuleManager::~VyrQelTopFilletRibRuleManager()
{
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
  // With a null domain Reset frees the two side wires and returns before it rebuilds any list or
  // touches a domain.
  Reset(nullptr);
  for (VyrQelTopFilletRibRuleRange* range : _Rules)
    delete range;
  _Rules.clear();
  if (_VisuDebug)
    _VisuDebug->Release();
  _VisuDebug = nullptr;
  // The reference is given back only if Init took it, so a manager that was built but not
  // initialised leaves the count alone.
  if (_Topology && _OwnsTopologyReference)
    _Topology->Release();
  _Topology = nullptr;
  _MeshSize = _MinMeshSize = _MaxMeshSize = -1.0;
}

// Can be called again: the reference and the debug interface are obtained once, while the sizes
// are read afresh. With no topology the sizes already held are checked instead.
HRESULT VyrQelTopFilletRibRuleManager::Init(VyrQelGeometricFeatureShape shape,
                                            const VyrQelListOfTopologicalObject* domains, unsigned char splitAllowed)
{
  if (_Topology)
  {
    if (!_OwnsTopologyReference)
    {
      _Topology->AddRef();
      _OwnsTopologyReference = true;
    }
    if (!_VisuDebug)
      _Topology->QueryInterface(IID_VyrIQelTopologyVisuDebug, reinterpret_cast<void**>(&_VisuDebug));
    VyrQelTopManager* manager = _Topology->GetTopologyManager();
    _TopManagerAlgorithms = _Topology->GetTopologyManagerAlgorithms();
    if (!manager)
      return VYR_FAIL("the topology has no manager");
    _TessSupport = manager->GetTessSupport();
    if (!_TessSupport)
      return VYR_FAIL("the topology has no tessellated support");
    const VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
    if (!specifications)
      return VYR_FAIL("the topology has no mesh specifications");
    specifications->GetMeshSizes(_MeshSize, _MinMeshSize, _MaxMeshSize);
  }
  if (_MeshSize <= 0.0 || _MinMeshSize <= 0.0 || _MaxMeshSize <= 0.0)
    return VYR_FAIL("a mesh size is not positive");
  _SamplingStep = _MeshSize;
  _FeatureShape = shape;
  if (domains)
  {
    // The manager is itself the list of domains, so it is emptied before the new ones go in. With
    // null domains, the earlier list and its wire count stay.
    RemoveAll();
    Append(*domains);
    _NbBoundaryWires = CountBoundaryWires(_TopManagerAlgorithms, *this);
  }
  GetTagDomToDebug();
  _SplitAllowed = splitAllowed;
  return S_OK;
}

// Both statics are set on the first call, so a later change of the switch has no effect. The tag
// is 0 when the switch is off.
unsigned VyrQelTopFilletRibRuleManager::GetTagDomToDebug()
{
  static const VyrSwitch domainToDebug("VyrQelFilletDomainToDebug");
  static const unsigned tag = domainToDebug.IsOn() ? static_cast<unsigned>(domainToDebug.IntValue(0)) : 0u;
  return tag;
}

// Appends to the ranges already held and returns the new total, so a second call adds the same
// rules again. Returns -1 when the rules cannot be read.
int VyrQelTopFilletRibRuleManager::AddRules(unsigned char)
{
  if (!_Topology || !_TopManagerAlgorithms)
    return -1;
  int count = 0;
  double* widths = nullptr;
  double* radii = nullptr;
  int* layers = nullptr;
  if (FAILED(_TopManagerAlgorithms->GetFilletRibRules(count, widths, radii, layers)))
    return -1;
  // The arrays are handed over by the call above, and these owners free them on leaving the
  // method.
  const std::unique_ptr<double[]> ownWidths(widths);
  const std::unique_ptr<double[]> ownRadii(radii);
  const std::unique_ptr<int[]> ownLayers(layers);
  for (int i = 0; i < count; ++i)
  {
    auto* range = new VyrQelTopFilletRibRuleRange();
    // Widths and radii are stored as minimum and maximum pairs: rule 2 reads entries 4 and 5. A
    // missing array gives zeros.
    range->WidthMin = widths ? widths[2 * i] : 0.0;
    range->WidthMax = widths ? widths[2 * i + 1] : 0.0;
    range->RadiusMin = radii ? radii[2 * i] : 0.0;
    range->RadiusMax = radii ? radii[2 * i + 1] : 0.0;
    const int value = layers ? layers[i] : 0;
    // The sign carries the negation: 3 gives 3 layers, not negated; -2 gives 2 layers, negated; 0
    // gives 0 layers, negated.
    range->Negated = value < 1 ? 1 : 0;
    range->NbLayers = value < 1 ? -value : value;
    _Rules.push_back(range);
  }
  return GetNbFilletRules();
}

// The range stays owned by the manager; an index out of bounds gives null.
const VyrQelTopFilletRibRuleRange* VyrQelTopFilletRibRuleManager::GetRule(int i) const
{
  return i >= 0 && i < GetNbFilletRules() ? _Rules[static_cast<std::size_t>(i)] : nullptr;
}

// For a fillet rib the domain list is rebuilt around the given domain; for another shape the list
// and wire count set by Init are kept.
void VyrQelTopFilletRibRuleManager::Reset(VyrQelTopDomain* domain)
{
  _TopDomain = domain;
  delete _StartSide;
  delete _EndSide;
  _StartSide = _EndSide = nullptr;
  _ShapeId = VyrQelFilletShapeUndefined;
  if (!domain)
    return;
  if (_FeatureShape == VyrQelShapeFilletRib)
  {
    RemoveAll();
    _NbBoundaryWires = 0;
    VyrQelTopFeatureServices::GetFeatureRibDomains(domain, *this);
    _NbBoundaryWires = CountBoundaryWires(_TopManagerAlgorithms, *this);
  }
  // A domain without a contour is only logged, as there is no status to return.
  if (_NbBoundaryWires > 0)
    domain->ActivateTessFaces();
  else
    VyrQelTraceServices::QelLogError(kSource, 213, "\"No contour defined\"", E_FAIL);
}

const char* VyrQelTopFilletRibRuleManager::GetShapeName() const
{
  switch (_ShapeId)
  {
  case VyrQelFilletShapeUndefined:
    return "UndefinedShape";
  case VyrQelFilletShapeRectangle:
    return "Rectangle";
  case VyrQelFilletShapeAnnulus:
    return "Annulus";
  case VyrQelFilletShapeTriangle:
    return "Triangle";
  case VyrQelFilletShapeLens:
    return "Lens";
  }
  return "Unknown";
}

void VyrQelTopFilletRibRuleManager::GetArrayOfFeatureFaces(const VyrQelListOfTopologicalObject& domains,
                                                           VyrQelListOfTopologicalObject& faces)
{
  faces.RemoveAll();
  for (int i = 0; i < domains.Size(); ++i)
  {
    // The cast is unchecked, so the list must hold nothing but domains.
    const auto* domain = static_cast<const VyrQelTopDomain*>(domains.GetFastAt(i));
    if (!domain)
      continue;
    for (int j = 0; j < domain->GetNumberOfFaces(1); ++j)
      if (VyrQelTopFace* face = domain->GetIemeFace(j))
        faces.Append(face);
  }
  // A face shared by two domains would otherwise enter the list twice.
  faces.RemoveDuplicate();
}
