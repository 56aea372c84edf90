// Set-up and binding of the fillet rules data manager, its statistics over the samples, its dumps
// and accessors.
#include "VyrQelTopFilletRulesDataManager.h"

#include "VyrIQelTopology.h"
#include "VyrIQelTopologyVisuDebug.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelMath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopFilletRulesZone.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace
{

// The floor that Initialize puts under the evaluation count, so that short sides still get this
// many.
constexpr int kMinInternalEvaluations = 3;
constexpr double kPathOverChordRatio = 2.5;  // a path this much longer than its chord is measured along


// Lets the dumps print 0 for a missing object in place of dereferencing null.
unsigned TagOf(const VyrQelTopologicalObject* object) { return object ? object->GetTag() : 0u; }

#define VYR_FRD_PRINT(...)                                   \
  do                                                         \
  {                                                          \
    if (VyrQelTraceServices::_Print)                         \
      VyrQelTraceServices::_Print->TraPrint(__VA_ARGS__);    \
  } while (false)

// Frees the arrays that the algorithm layer hands out with its rules.
struct RuleArrays
{
  // The pointers start null, so the destructor also copes with arrays that were not handed out,
  // and the early returns of AddRules need no cleanup of their own.
  double* widths = nullptr;
  double* radii = nullptr;
  int* layers = nullptr;
  ~RuleArrays()
  {
    delete[] widths;
    delete[] radii;
    delete[] layers;
  }
};

// The rounded number of mesh sizes along a side.
int RoundedCount(const VyrQelTopWire* side, double meshSize)
{
  // Adding 0.5 before truncating rounds to the nearest count: with a mesh size of 10, a length of
  // 47 gives 5 and one of 44 gives 4. The mesh size must be above 0, which Initialize checks
  // before calling.
  return static_cast<int>(std::trunc(side->GetLength() / meshSize + 0.5));
}

}  // namespace

VyrQelTopFilletRulesDataManager::VyrQelTopFilletRulesDataManager(VyrIQelTopology* topology) : _Topology(topology)
{
}

// Reset goes first, so that zones, records, sides and curves are given up while the topology is
// still held. The tessellated support and the bag are merely forgotten, not released.
VyrQelTopFilletRulesDataManager::~VyrQelTopFilletRulesDataManager()
{
  Reset();
  _Rules.clear();
  if (_Visu)
    _Visu->Release();
  _Visu = nullptr;
  // The topology is referenced only once Init has run on it.
  if (_Topology && _TopologyReferenced)
    _Topology->Release();
  _Topology = nullptr;
  _Bag = nullptr;
  _TessSupport = nullptr;
  _MeshSize = _MinSize = _MaxSize = -1.0;
  _MaxDistortionAngle = _MaxDeviationAngle = -1.0;
}

// Reads the support and mesh sizes from the topology and stores the rule type and angle limits.
// The settings are stored before they are checked, so they are in place even when a failure is
// returned. It can be called again to change them.
HRESULT VyrQelTopFilletRulesDataManager::Init(double maxDistortionAngle, double maxDeviationAngle, RuleType type,
                                             bool partitioning)
{
  HRESULT read = S_OK;
  if (_Topology)
  {
    // The flag keeps repeated calls down to one reference, matching the single release in the
    // destructor.
    if (!_TopologyReferenced)
    {
      _Topology->AddRef();
      _TopologyReferenced = true;
    }
    if (!_Visu)
    {
      void* visu = nullptr;
      // The debug interface is optional: when the query fails, _Visu stays null and Init goes on.
      // When it succeeds, it brings a reference that the destructor releases.
      if (SUCCEEDED(_Topology->QueryInterface(IID_VyrIQelTopologyVisuDebug, &visu)))
        _Visu = static_cast<VyrIQelTopologyVisuDebug*>(visu);
    }
    // The chain below stops at the first item that is missing. The failure is kept in read and
    // returned only after the settings have been stored.
    VyrQelTopManager* manager = _Topology->GetTopologyManager();
    if (!manager)
      read = VYR_FAIL("the topology has no manager");
    else if (!(_TessSupport = manager->GetTessSupport()))
      read = VYR_FAIL("the topology manager has no tessellated support");
    else if (const VyrQelTopGlobalSpecifications* specs = manager->GetMeshSpecs())
      specs->GetMeshSizes(_MeshSize, _MinSize, _MaxSize);
    else
      read = VYR_FAIL("the topology manager has no global specifications");
  }

  _RuleType = type;
  _Partitioning = partitioning;
  _MaxDistortionAngle = maxDistortionAngle;
  _MaxDeviationAngle = maxDeviationAngle;

  if (FAILED(read))
    return read;
  // Writing the test as a negated comparison refuses NaN along with zero and negative sizes. The
  // maximum size is not tested.
  if (!(_MeshSize > 0.0) || !(_MinSize > 0.0))
    return VYR_FAIL("the mesh sizes are not set");
  if (!(maxDistortionAngle > 0.0) || !(maxDeviationAngle > 0.0))
    return VYR_FAIL("an angle limit is not above 0");
  if (type == RuleType::None)
    return VYR_FAIL("no rule type");
  return S_OK;
}

// Appends the rules of the current type to those already held, without clearing them. The result
// is the number of rules held afterwards, or -1 when the rules cannot be read.
int VyrQelTopFilletRulesDataManager::AddRules(bool volatileRules)
{
  VyrQelTopManagerAlgorithms* algorithms = _Topology ? _Topology->GetTopologyManagerAlgorithms() : nullptr;
  if (!algorithms)
    return -1;

  int count = 0;
  RuleArrays arrays;
  HRESULT read = E_FAIL;
  // The volatile flag matters to the fillet rules alone. The automatic map rules come without
  // layers, so the layer fields of their ranges keep their defaults.
  switch (_RuleType)
  {
  case RuleType::FilletRules:
    read = algorithms->GetFilletRules(volatileRules ? 1 : 0, count, arrays.widths, arrays.radii, arrays.layers);
    break;
  case RuleType::FilletRibRules:
    read = algorithms->GetFilletRibRules(count, arrays.widths, arrays.radii, arrays.layers);
    break;
  case RuleType::AutoMapRules:
    read = algorithms->GetAutoMapRules(count, arrays.widths, arrays.radii);
    break;
  default:
    return -1;
  }
  if (FAILED(read))
    return -1;

  // Bounds are packed in pairs, minimum first: rule 1 reads elements 2 and 3 of both arrays. When
  // either array is missing, no rule is added.
  for (int i = 0; i < count && arrays.widths && arrays.radii; ++i)
  {
    VyrQelTopFilletRuleRange range;
    range.minWidth = arrays.widths[2 * i];
    range.maxWidth = arrays.widths[2 * i + 1];
    range.minRadius = arrays.radii[2 * i];
    range.maxRadius = arrays.radii[2 * i + 1];
    if (arrays.layers)
    {
      // A layer count below 1 asks for at least that many layers.
      const int layers = arrays.layers[i];
      // A value of 3 gives 3 layers with the minimum flag off, -2 gives 2 with the flag on, and 0
      // gives 0 with the flag on.
      range.numberOfLayers = layers < 1 ? -layers : layers;
      range.minimumLayers = layers < 1;
    }
    _Rules.push_back(range);
  }
  return GetNbFilletRules();
}

// Binds the manager to a domain and its sides. The previous binding is dropped before the checks,
// so a refused call does not bring it back. Init must have found the tessellated support, and the
// shape must have been identified; Reset leaves _Shape alone, so a shape set before this call
// survives.
HRESULT VyrQelTopFilletRulesDataManager::Initialize(VyrQelTopDomain* domain, VyrQelTopWire* startSide,
                                                   VyrQelTopWire* endSide, const LateralSides& lateralSides,
                                                   VyrQelTessCurve* firstLateralCurve,
                                                   VyrQelTessCurve* secondLateralCurve, int sideOrientation)
{
  Reset();
  if (!_Topology || !_TessSupport)
    return VYR_FAIL("the manager is not set up on a topology");
  if (!startSide || !endSide)
    return VYR_FAIL("a main side is missing");
  if (sideOrientation == 0)
    return VYR_FAIL("the side orientation is 0");
  // The sampling steps divide by the mesh size: a size of 0 is refused as a negative one is.
  if (!(_MeshSize > 0.0) || !(_MinSize > 0.0))
    return VYR_FAIL("the mesh sizes are not above 0");
  if (_RuleType == RuleType::None)
    return VYR_FAIL("no rule type");

  _Domain = domain;
  // No domain is an accepted case: the call succeeds, but no side or curve is stored.
  if (!domain)
    return S_OK;
  // The test relies on the order of the enumerators: a shape whose value lies outside the span
  // from Annulus to Quadrangle is refused.
  if (static_cast<int>(_Shape) < static_cast<int>(Shape::Annulus) ||
      static_cast<int>(_Shape) > static_cast<int>(Shape::Quadrangle))
    return VYR_FAIL("the domain's shape is not identified");

  // The manager keeps its own copies of the wires, freed by Reset. The lateral curves are shared
  // through references instead.
  _StartSide = new VyrQelTopWire(*startSide);
  _EndSide = new VyrQelTopWire(*endSide);
  if (firstLateralCurve)
  {
    firstLateralCurve->AddRef();
    _FirstLateralCurve = firstLateralCurve;
  }
  if (secondLateralCurve)
  {
    secondLateralCurve->AddRef();
    _SecondLateralCurve = secondLateralCurve;
  }
  // Missing lateral sides are skipped and the others packed to the front, so an input of null and
  // A is stored as A and null.
  std::size_t next = 0;
  for (VyrQelTopWire* lateral : lateralSides)
    if (lateral)
      _LateralSides[next++] = new VyrQelTopWire(*lateral);

  _SideOrientation = sideOrientation;
  // The shorter side decides. With a mesh size of 10, sides of 47 and 82 round to 5 and 8, giving
  // 5 evaluations; sides of 12 and 82 round to 1 and 8, and the floor raises the result to 3.
  _NbInternalEvaluations = std::max(kMinInternalEvaluations,
                                    std::min(RoundedCount(_StartSide, _MeshSize), RoundedCount(_EndSide, _MeshSize)));
  _ExcludeRadiusOnPlane = false;
  // A range of -1 to -1 stands for not yet known, until SetDomainGeomInfos supplies the values.
  _DomainWidth = _DomainRadius = _DomainAngle = Range{-1.0, -1.0};
  return S_OK;
}

// Works out the main and lateral sides from the set of sides, then hands them to Initialize with
// the longer one as start side and the shorter as end side.
HRESULT VyrQelTopFilletRulesDataManager::InitializeConfiguration(VyrQelTopDomain* domain, const Sides& sides,
                                                                int firstMainSide, int secondMainSide)
{
  if (!domain)
    return VYR_FAIL("no domain to bind");

  VyrQelTopWire* longer = nullptr;
  VyrQelTopWire* shorter = nullptr;
  int numberOfLateral = 0;
  LateralSides lateral{};
  VyrQelTessCurve* first = nullptr;
  VyrQelTessCurve* second = nullptr;
  int orientation = 0;
  const HRESULT found = ComputeMainSideInfosOnRectangle(_RuleType, sides, firstMainSide, secondMainSide, longer,
                                                        shorter, numberOfLateral, lateral, first, second,
                                                        orientation);
  // The manager keeps references of its own; the ones handed over are dropped on every way out.
  const auto dropCurves = [&] {
    if (first)
      first->Release();
    if (second)
      second->Release();
  };
  // Curves may have been handed over before the computation failed, so they are dropped on this
  // path too.
  if (FAILED(found))
  {
    dropCurves();
    return found;
  }
  const HRESULT bound = Initialize(domain, longer, shorter, lateral, first, second, orientation);
  dropCurves();
  // Whatever failure Initialize reports becomes E_FAIL, while a success code is passed on
  // unchanged.
  return FAILED(bound) ? E_FAIL : bound;
}

// Drops what belongs to the current domain and keeps what Init and AddRules set up, namely
// topology, sizes, angle limits and rules, so that the manager can be bound to another domain.
// Pointers are nulled after release, so a second call finds nothing left to free.
void VyrQelTopFilletRulesDataManager::Reset()
{
  _Domain = nullptr;
  delete _StartSide;
  delete _EndSide;
  _StartSide = _EndSide = nullptr;
  for (VyrQelTopWire*& lateral : _LateralSides)
  {
    delete lateral;
    lateral = nullptr;
  }
  if (_FirstLateralCurve)
    _FirstLateralCurve->Release();
  if (_SecondLateralCurve)
    _SecondLateralCurve->Release();
  _FirstLateralCurve = _SecondLateralCurve = nullptr;

  // The next zone is read before the current one is deleted. Zones can go before the records,
  // because a record's destructor does not follow its zone pointer.
  while (_FirstZone)
  {
    VyrQelTopFilletRulesZone* zone = _FirstZone;
    _FirstZone = zone->GetNext();
    delete zone;
  }
  _LastZone = nullptr;
  _NbZones = 0;

  // The record's destructor clears its own links, so the next record has to be fetched first.
  while (_FirstData)
  {
    VyrQelTopFilletRulesData* record = _FirstData;
    _FirstData = record->GetNext();
    delete record;
  }
  _LastData = nullptr;
  _NbData = 0;

  _DataTagCounter = 0;
  _ExcludeRadiusOnPlane = false;
  _Corners.Reset();
  _SideOrientation = 0;
  _NbInternalEvaluations = 0;
}

// Gathers the manager's records into an array and measures them with the other overload.
HRESULT VyrQelTopFilletRulesDataManager::StatOnValues(StatType type, double& min, double& max, double& mean,
                                                     double& deviation)
{
  VyrQelArrayOfPtr records;
  GetArrayOfFilletRulesData(records);
  return StatOnValues(type, records, min, max, mean, deviation);
}

// Works in two passes: the first finds how many values there can be, the second collects them for
// the statistics. The outputs are 0 whenever a failure is returned. The array is indexed from 1,
// and null entries are skipped.
HRESULT VyrQelTopFilletRulesDataManager::StatOnValues(StatType type, const VyrQelArrayOfPtr& records, double& min,
                                                     double& max, double& mean, double& deviation)
{
  min = max = mean = deviation = 0.0;
  if (records.IsEmpty())
    return VYR_FAIL("no record to measure");

  const bool radii = type == StatType::MinRadius || type == StatType::MaxRadius;
  int room = 0;
  for (int i = 1; i <= records.Size(); ++i)
  {
    const auto* record = static_cast<const VyrQelTopFilletRulesData*>(records[i]);
    if (!record)
      continue;
    if (!radii)
    {
      ++room;
      continue;
    }
    room += record->GetNbEvaluations();
    if (room < 1)
      return VYR_FAIL("a record has no radius evaluation");
  }
  // Width and angle give at most one value per record, so the array's size is enough.
  if (!radii)
    room = records.Size();

  // The room is an upper bound, since plane radii may be excluded later; count tells how many
  // values were really written. The array frees itself on the early returns.
  std::unique_ptr<double[]> values(new (std::nothrow) double[static_cast<std::size_t>(std::max(room, 1))]);
  if (!values)
    return VYR_FAIL("no room for the values");

  int count = 0;
  for (int i = 1; i <= records.Size(); ++i)
  {
    auto* record = static_cast<VyrQelTopFilletRulesData*>(records[i]);
    if (!record)
      continue;
    switch (type)
    {
    case StatType::Width:
    {
      const double chord = record->GetWidth();
      const double path = record->GetPathLength();
      // With a chord of 10 the limit is 25: a path of 30 is taken as the width, while for a path
      // of 24 the chord is kept.
      values[static_cast<std::size_t>(count++)] = path > kPathOverChordRatio * chord ? path : chord;
      break;
    }
    case StatType::Angle:
      values[static_cast<std::size_t>(count++)] = record->GetAngle();
      break;
    case StatType::MinRadius:
    case StatType::MaxRadius:
    {
      int added = 0;
      int onPlane = 0;
      // The radii are written straight after those of earlier records, and count advances by the
      // number added. A record that fails adds nothing and does not stop the measure.
      if (SUCCEEDED(record->GetRadii(added, type, values.get() + count, onPlane, _ExcludeRadiusOnPlane)))
        count += added;
      break;
    }
    }
  }
  // Every value may have been left out (radii on planes excluded): nothing is measured then.
  if (count < 1)
    return VYR_FAIL("every value was left out");
  const HRESULT measured = VyrQelMath::Statistics(count, values.get(), min, max, mean, deviation);
  if (FAILED(measured))
  {
    min = max = mean = deviation = 0.0;
    return VYR_FAIL("the statistics of the values could not be computed");
  }
  return S_OK;
}

// Returns string literals, which the caller must not free; a value matching no listed shape gives
// Unknown.
const char* VyrQelTopFilletRulesDataManager::GetShapeName() const
{
  switch (_Shape)
  {
  case Shape::NotComputed:
    return "NotComputed";
  case Shape::Annulus:
    return "Annulus";
  case Shape::Lens:
    return "Lens";
  case Shape::Triangle:
    return "Triangle";
  case Shape::Rectangle:
    return "Rectangle";
  case Shape::Quadrangle:
    return "Quadrangle";
  default:
    return "Unknown";
  }
}

// ---- Dumps ----

void VyrQelTopFilletRulesDataManager::DumpSides()
{
  VYR_FRD_PRINT("Identified shape : %s\n", GetShapeName());
  const auto side = [](const char* label, const VyrQelTopWire* wire) {
    if (!wire)
    {
      VYR_FRD_PRINT("%s : NULL\n", label);
      return;
    }
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    wire->GetCurrentVertices(start, end);
    VYR_FRD_PRINT("%s : %u, length=%f%s\n", label, wire->GetTag(), wire->GetLength(),
                  start && start == end ? " (loop)" : "");
  };
  side("Start side", _StartSide);
  side("End   side", _EndSide);
  // The ratio is computed whether or not a print service is active. The turning angles are macro
  // arguments and so are computed only when printed.
  const double ratio = GetSidesLengthRatio(_StartSide, _EndSide);
  VYR_FRD_PRINT("Main sides length ratio : %f\n", ratio);
  VYR_FRD_PRINT("Start side turning angle : %f\n", GetTurningAngleOnSide(_StartSide));
  VYR_FRD_PRINT("End   Side turning angle : %f\n", GetTurningAngleOnSide(_EndSide));
}

void VyrQelTopFilletRulesDataManager::Dump()
{
  VYR_FRD_PRINT("\n********** Begin dump of VyrQelTopFilletRulesDataManager **********\n");
  DumpSides();
  VYR_FRD_PRINT("Min. mesh size : %f\n", _MinSize);
  VYR_FRD_PRINT("Mesh size : %f\n", _MeshSize);
  VYR_FRD_PRINT("Max. mesh size : %f\n", _MaxSize);
  VYR_FRD_PRINT("Inverted one side : %d\n", _SideOrientation);
  VYR_FRD_PRINT("Number of internal eval on each side : %d\n", _NbInternalEvaluations);
  VYR_FRD_PRINT("Number of fillet rules data : %d\n", _NbData);
  // Follows the records' own links in list order; a record's dump may fill its cached width and
  // angle.
  for (VyrQelTopFilletRulesData* record = _FirstData; record; record = record->GetNext())
    record->Dump();
  VYR_FRD_PRINT("********** End dump of VyrQelTopFilletRulesDataManager **********\n");
}

void VyrQelTopFilletRulesDataManager::DumpConfiguration()
{
  VYR_FRD_PRINT("\n********** Begin dump of configuration **********\n");
  DumpSides();
  VYR_FRD_PRINT("********** End dump of configurtion **********\n\n");
}

void VyrQelTopFilletRulesDataManager::DumpFilletZones()
{
  if (!_Domain || !_StartSide || !_EndSide)
    return;
  VYR_FRD_PRINT("\n********** Begin dump of domain zones **********\n");
  VYR_FRD_PRINT("TopDomain number : %u\n", TagOf(_Domain));
  VYR_FRD_PRINT("Shape of domain : %s\n", GetShapeName());
  VYR_FRD_PRINT("Start side : length=%f\n", _StartSide->GetLength());
  VYR_FRD_PRINT("End   side : length=%f\n", _EndSide->GetLength());
  VYR_FRD_PRINT("Total number of fillet zones in domain : %d\n", _NbZones);
  VYR_FRD_PRINT("Total number of filletRulesData  in domain : %d\n", _NbData);
  VYR_FRD_PRINT("Number of corners: %d\n", _Corners.GetCount());
  for (int i = 0; i < _Corners.GetCount(); ++i)
  {
    // The corner table hands its side back untyped, and it is read as a wire here, so wires are
    // what must be stored there. An entry that cannot be read is left out of the dump.
    const VyrQelTopologicalObject* corner = nullptr;
    void* side = nullptr;
    if (_Corners.GetElement(i, corner, side))
      VYR_FRD_PRINT("Corner[%d]= %u, side=%u\n", i, TagOf(corner),
                    side ? static_cast<const VyrQelTopWire*>(side)->GetTag() : 0u);
  }
  int index = 0;
  for (VyrQelTopFilletRulesZone* zone = _FirstZone; zone; zone = zone->GetNext())
  {
    // The index is raised inside the macro's arguments, so it advances only while printing, once
    // per zone, and numbers the zones from 1.
    VYR_FRD_PRINT(">>>>>>>>>>>>>>Zone number %d/%d\n", ++index, _NbZones);
    zone->Dump(0);
  }
  VYR_FRD_PRINT("********** End dump of domain zones **********\n");
}

// ---- Accessors ----

void VyrQelTopFilletRulesDataManager::GetLateralSides(int& count, LateralSides& sides) const
{
  // The sides found are packed to the front and the rest of the array is null. The wires still
  // belong to the manager and are gone after its next Reset.
  count = 0;
  sides = LateralSides{};
  for (VyrQelTopWire* lateral : _LateralSides)
    if (lateral)
      sides[static_cast<std::size_t>(count++)] = lateral;
}

void VyrQelTopFilletRulesDataManager::GetAngleDeviation(double& deviation, double& distortion) const
{
  deviation = _MaxDeviationAngle;
  distortion = _MaxDistortionAngle;
}

void VyrQelTopFilletRulesDataManager::GetDomainGeomInfos(Range& width, Range& radius, Range& angle) const
{
  // These ranges read -1 to -1 after a successful binding to a domain, as long as
  // SetDomainGeomInfos has not been called.
  width = _DomainWidth;
  radius = _DomainRadius;
  angle = _DomainAngle;
}

void VyrQelTopFilletRulesDataManager::SetDomainGeomInfos(const Range& width, const Range& radius, const Range& angle)
{
  _DomainWidth = width;
  _DomainRadius = radius;
  _DomainAngle = angle;
}

void VyrQelTopFilletRulesDataManager::GetFilletRuleWidth(int rule, double& min, double& max) const
{
  // Rules are numbered from 0. An index out of range gives 0 for both bounds and no error, so
  // callers that must tell the cases apart have to check the index.
  min = max = 0.0;
  if (rule >= 0 && rule < GetNbFilletRules())
  {
    min = _Rules[static_cast<std::size_t>(rule)].minWidth;
    max = _Rules[static_cast<std::size_t>(rule)].maxWidth;
  }
}

void VyrQelTopFilletRulesDataManager::GetFilletRuleRadius(int rule, double& min, double& max) const
{
  // An unknown rule leaves both radius bounds at 0, as for the widths.
  min = max = 0.0;
  if (rule >= 0 && rule < GetNbFilletRules())
  {
    min = _Rules[static_cast<std::size_t>(rule)].minRadius;
    max = _Rules[static_cast<std::size_t>(rule)].maxRadius;
  }
}

void VyrQelTopFilletRulesDataManager::GetFilletRuleNumberOfLayers(int rule, int& numberOfLayers, bool& minimum) const
{
  // The flag tells how to read the number: on, it is the least number of layers wanted; off, it is
  // the number itself. An unknown rule gives 0 and off.
  numberOfLayers = 0;
  minimum = false;
  if (rule >= 0 && rule < GetNbFilletRules())
  {
    numberOfLayers = _Rules[static_cast<std::size_t>(rule)].numberOfLayers;
    minimum = _Rules[static_cast<std::size_t>(rule)].minimumLayers;
  }
}

// Tells whether a measured interval lies wholly inside a rule's range, bounds included. Kind 0
// tests widths and kind 1 radii; another kind or an unknown rule gives false. For a rule from 5 to
// 10, the interval 5 to 10 is in scope, while 4.9 to 8 is not.
bool VyrQelTopFilletRulesDataManager::IsInScope(int rule, int kind, double min, double max) const
{
  if (rule < 0 || rule >= GetNbFilletRules())
    return false;
  const VyrQelTopFilletRuleRange& range = _Rules[static_cast<std::size_t>(rule)];
  if (kind == 0)
    return range.minWidth <= min && range.maxWidth >= max;
  if (kind == 1)
    return range.minRadius <= min && range.maxRadius >= max;
  return false;
}
