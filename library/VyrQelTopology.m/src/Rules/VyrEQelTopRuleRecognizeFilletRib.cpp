// The fillet-rib recognition rule.

#include "VyrEQelTopRuleRecognizeFilletRib.h"

#include "VyrFillDictionary.h"
#include "VyrIQelRule.h"
#include "VyrIQelStPartitionManager.h"
#include "VyrIQelTopology.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelHashPTab.h"
#include "VyrQelList.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelRulesSet.h"
#include "VyrQelTimer.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFeature.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopFilletRibRuleManager.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopPositionOnContour.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopWireOnContour.h"
#include "VyrQelTopologyServices.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"

#include <memory>

// Recognizes the topology domains that lie on rib fillets and has geometric features created on
// them, in one walk over the domains per call of Execute. Execute checks the phase and the
// topology, fills the face type map, then hands one fillet-rib manager to a RibRun. The run
// filters the domains, identifies the shape and sides of those it keeps and asks the manager for
// features, resetting the manager for each kept domain. The face map has to be filled before the
// walk, since the filter reads it. The resulting counts feed the report, the statistics and the
// decision to rebuild the partition subsets.
VYR_DEFINE_EXTENSION(VyrEQelTopRuleRecognizeFilletRib, VyrIQelRule, "VyrQelTopRuleRecognizeFilletRib");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelTopRuleRecognizeFilletRib);

namespace
{
constexpr const char* kClassName = "VyrEQelTopRuleRecognizeFilletRib";
constexpr int kFaceMapSize = 280;
constexpr int kFaceMapGrowth = 100;
constexpr int kDomainTableSize = 100;
constexpr int kDomainTableGrowth = 256;
constexpr int kFaceTableGrowth = 280;
constexpr VyrQelTopFeatureType kTriTangentRibFillet = VyrQelTopFeatureTypeFilletTriTgt;
constexpr VyrQelTopFeatureType kBiTangentRibFillet = VyrQelTopFeatureTypeFilletBiTgt;
constexpr double kShapeToleranceRatio = 0.1;  // of the mesh size
// Status bit tested with a mask; a domain that carries it is left out of the walk.
constexpr std::uint32_t kLocked = 0x80;
constexpr const char* kTable = "RECOGNIZE_FILLET_RIB";

// The counts of one run.
struct Counts
{
  int examined = 0;
  int rectangles = 0;
  int triangles = 0;
  int lenses = 0;
  int annuli = 0;
  int suitcases = 0;
  int undefined = 0;  // suitcase corners included
  int features = 0;  // those the domain feature creation made; the extra ones of rib meshing are not counted
};

// What one kept domain carries through the manager's steps; the sides and corners are destroyed
// on every way out.
struct DomainConfiguration
{
  VyrQelTopFilletRibRuleManager::Sides sides = {nullptr, nullptr, nullptr, nullptr};
  VyrQelTopFilletRibRuleManager::Corners corners = {nullptr, nullptr, nullptr, nullptr};
  // Indices into sides, with -1 for a side not identified. They stay at -1 for a suitcase corner
  // and for an undefined shape, and are passed to feature creation like that.
  int main[2] = {-1, -1};
  int lateral[2] = {-1, -1};
  int count = 0;
  unsigned char switched = 0;
  VyrQelFilletShapeId shape = VyrQelFilletShapeUndefined;
  bool suitcase = false;

  ~DomainConfiguration() { Destroy(); }
  // Frees the sides and corners and nulls the pointers, so calling it again, as the destructor
  // does after an explicit call, deletes nothing twice. The indices, the switch flag and the shape
  // keep their values.
  void Destroy()
  {
    for (VyrQelTopWireOnContour*& side : sides)
    {
      delete side;
      side = nullptr;
    }
    for (VyrQelTopPositionOnContour*& corner : corners)
    {
      delete corner;
      corner = nullptr;
    }
    count = 0;
  }
};

// The output function is a parameter so that the trace and the mesh report share the same lines;
// wide pads the numbers to six columns.
void PrintLines(void (*out)(const char*, ...), const Counts& counts, bool wide)
{
  // Suitcase corners have their own line and are taken out here: with 5 undefined domains of which
  // 2 are suitcase corners, the report shows 2 and 3.
  const int undefined = counts.undefined - counts.suitcases;
  if (wide)
  {
    out("NbDomains In fillet Ribs          : %6d\n", counts.examined);
    out("NbRectangularDomains              : %6d\n", counts.rectangles);
    out("NbTriangularDomains               : %6d\n", counts.triangles);
    out("NbLensDomains                     : %6d\n", counts.lenses);
    out("NbAnnulusDomains                  : %6d\n", counts.annuli);
    out("NbSuitcaseCorners                 : %6d\n", counts.suitcases);
    out("NbUndefinedDomains                : %6d\n", undefined);
    out("NbGeomFeat created                : %6d\n", counts.features);
    return;
  }
  out("NbDomains In fillet Ribs          : %d\n", counts.examined);
  out("NbRectangularDomains              : %d\n", counts.rectangles);
  out("NbTriangularDomains               : %d\n", counts.triangles);
  out("NbLensDomains                     : %d\n", counts.lenses);
  out("NbAnnulusDomains                  : %d\n", counts.annuli);
  out("NbSuitcaseCorners                 : %d\n", counts.suitcases);
  out("NbUndefinedDomains                : %d\n", undefined);
  out("NbGeomFeat created                : %d\n", counts.features);
}

bool IsUnderFilletSpec(const VyrQelListOfTopologicalObject& domains, const VyrQelTopDomain* domain)
{
  // A position above zero means that the domain is in the list.
  return domains.Locate(domain) > 0;
}
}  // namespace

VyrEQelTopRuleRecognizeFilletRib::VyrEQelTopRuleRecognizeFilletRib() : _FacesType(kFaceMapSize, kFaceMapGrowth)
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
}

VyrEQelTopRuleRecognizeFilletRib::~VyrEQelTopRuleRecognizeFilletRib()
{
  _FacesType.Reset();
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
}

// Builds the map from face to rib type that IsTypedDomain reads. The map is emptied before the
// arguments are checked, so a failed call leaves no types from an earlier topology.
HRESULT VyrEQelTopRuleRecognizeFilletRib::InitializeFacesType(VyrQelTopManagerAlgorithms* algorithms,
                                                             VyrQelTopManager* manager)
{
  _FacesType.Reset();
  if (!algorithms || !manager)
    return E_INVALIDARG;
  VyrQelTopFeatureManager* features = algorithms->GetFeatureManager();
  if (!features)
    return VYR_FAIL("the algorithms have no feature manager");

  // The reserved key marks the faces already typed in this call. The marked list remembers them so
  // that the marks can be taken off at the end.
  const VyrQelTopKeyReservation faceKey(manager, VyrQelTopologicalDimension::Face);
  VyrQelListOfTopologicalObject marked;
  // Types a face once: the first type given stays, and a face met again through another feature or
  // domain is dropped by its key without a trace message. Null and inactive faces are ignored
  // here, so the callers need not test for them.
  const auto type = [&](VyrQelTopFace* face, int faceType) {
    if (!face || !face->IsActive() || face->HasCurrentKey())
      return;
    int known = 0;
    if (_FacesType.Lookup(face, known) >= 0)
    {
      VyrQelTopRuleFrame::Print("VyrEQelTopRuleRecognizeFilletRib::InitializeFacesType: face %u already set with type = %d\n",
                                face->GetTag(), known);
      return;
    }
    _FacesType.Add(face, faceType);
    face->SetCurrentKey();
    marked.Append(face);
  };
  // Tri-tangent features come first, so a face belonging to both kinds keeps the tri-tangent type.
  // The fallback to streamed features is decided per kind: with no tri-tangent feature but some
  // bi-tangent ones, the streamed faces are typed first and keep StreamedRibFace. With neither
  // kind, the streamed features are read twice and the second reading adds nothing.
  for (const auto& [featureType, faceType] :
       {std::pair{kTriTangentRibFillet, static_cast<int>(TriTangentRibFace)},
        std::pair{kBiTangentRibFillet, static_cast<int>(BiTangentRibFace)}})
  {
    if (VyrQelTopFeature* feature = features->GetFirstFeature(featureType))
    {
      for (; feature; feature = feature->GetNext())
      {
        VyrQelTopSkin skin(algorithms, 1);
        feature->GetAllFaces(&skin);
        for (int i = 0; i < skin.GetNbFaces(); ++i)
          type(skin.GetFace(i), faceType);
      }
      continue;
    }
    // A replayed topology has no rib features: the streamed rib features name the domains.
    VyrQelList<VyrQelGeometricFeature> streamed;
    manager->GetStreamedGeometricFeatures(VyrQelShapeFilletRib, streamed);
    for (VyrQelGeometricFeature* geometric : streamed)
    {
      if (!geometric)
        break;
      VyrRawCollint tags;
      VyrRawCollint second;
      if (FAILED(geometric->GetSupports(tags, second, nullptr, 0)))
        continue;
      // This collection is indexed from 1 to Size() inclusive, unlike the face and object lists
      // here, which start at 0.
      for (int i = 1; i <= tags.Size(); ++i)
      {
        VyrQelTopologicalObject* object = manager->GetObjectFromStreamNumber(static_cast<unsigned>(tags[i]));
        if (!object)
          continue;
        // A support may name a domain, whose faces are then all offered for typing, or a face
        // directly. An inactive domain matches neither branch and is skipped.
        if (object->GetDimension() == VyrQelTopologicalDimension::Domain && object->IsActive())
        {
          const auto* domain = static_cast<const VyrQelTopDomain*>(object);
          for (int j = 0; j < domain->GetNumberOfFaces(1); ++j)
            type(domain->GetIemeFace(j), StreamedRibFace);
        }
        else if (object->GetDimension() == VyrQelTopologicalDimension::Face)
          type(static_cast<VyrQelTopFace*>(object), StreamedRibFace);
      }
    }
  }
  // The marks are removed while the key reservation is still held; it ends when the function
  // returns.
  for (int i = 0; i < marked.Size(); ++i)
    marked.GetFastAt(i)->SetNotCurrentKey();
  return S_OK;
}

// The first active face decides for the whole domain, and the type found does not matter, just its
// presence. With faces inactive, typed, untyped in that order, the second one gives true and the
// third is never looked at. A domain without an active face counts as typed.
bool VyrEQelTopRuleRecognizeFilletRib::IsTypedDomain(const VyrQelTopDomain* domain) const
{
  if (!domain)
    return false;
  for (int i = 0; i < domain->GetNumberOfFaces(1); ++i)
  {
    const VyrQelTopFace* face = domain->GetIemeFace(i);
    if (!face || !face->IsActive())
      continue;
    int type = 0;
    return _FacesType.Lookup(const_cast<VyrQelTopFace*>(face), type) >= 0;
  }
  return true;
}

namespace
{
// The steps of one run of the rule over the domains of a topology.
class RibRun
{
public:
  RibRun(VyrEQelTopRuleRecognizeFilletRib& rule, const VyrQelTopRuleComponents& c, VyrQelTopFilletRibRuleManager& ribs,
         const VyrQelListOfTopologicalObject& inFilletSpecs)
    : _Rule(rule), _C(c), _Ribs(ribs), _InFilletSpecs(inFilletSpecs),
      _BiTangentDomains(kDomainTableSize, kDomainTableGrowth), _TriTangentDomains(kDomainTableSize, kDomainTableGrowth),
      _TriTangentFaces(kDomainTableSize, kFaceTableGrowth)
  {
  }

  // Reads the settings once, fills the domain and face tables, then passes the candidates one by
  // one to Process. The tables have to be filled before the loop because feature creation looks
  // domains up in them.
  Counts Walk(bool noSplit, bool ribMeshing)
  {
    _NoSplit = noSplit;
    _RibMeshing = ribMeshing;
    // A mesh size of 5 gives a shape tolerance of 0.5.
    _Tolerance = kShapeToleranceRatio * _Ribs.GetMeshSize();
    _Verbose = _Ribs.GetVerboseFlag();
    _Late = _C.manager->GetStep() >= VyrQelStepAutoSimplifDone;
    if (_Late)
      VyrQelTopRuleFrame::MshRef("\nRecognize Fillet Ribs:\n");
    // The bi-tangent table is read by the U-shape detection alone, which runs just for rib
    // meshing, so it stays empty otherwise.
    if (_RibMeshing)
      _C.algorithms->GetAllBiTgtDomains(_BiTangentDomains);
    _C.algorithms->GetAllTriTgtDomains(_TriTangentDomains, _TriTangentFaces);

    // Zero means that no domain is singled out; another value restricts the walk to the domain
    // with that tag.
    const unsigned debug = VyrQelTopFilletRibRuleManager::GetTagDomToDebug();
    for (VyrQelTopDomain* domain = _C.manager->GetFirstDomain(); domain;
         domain = static_cast<VyrQelTopDomain*>(domain->GetNext()))
    {
      VyrQelGeometricFeature* streamed = nullptr;
      if (!IsCandidate(domain, debug, streamed))
        continue;
      const bool stop = Process(domain, streamed, debug);
      if (stop)
        break;
    }
    return _Counts;
  }

private:
  // Decides whether the rule handles a domain. The streamed feature is handed back for reuse in
  // creation; it may be set even when a later test rejects the domain, so it counts only when the
  // result is true.
  bool IsCandidate(VyrQelTopDomain* domain, unsigned debug, VyrQelGeometricFeature*& streamed)
  {
    streamed = nullptr;
    if (!domain->IsActive() || (static_cast<std::uint32_t>(domain->GetStatus()) & kLocked) != 0)
      return false;
    if (domain->ContainsIsolatedVertices(0))
      return false;
    if (IsUnderFilletSpec(_InFilletSpecs, domain))
      return false;
    // A domain that already has a feature in the rules set is left alone. The lookup takes a list
    // of tags, here holding just this domain's.
    VyrRawCollint tags;
    tags.Append(static_cast<int>(domain->GetTag()));
    const VyrRawCollint none;
    if (_C.rules->GetFeatureOnGeometry(tags, none))
      return false;
    if (VyrQelGeometricFeature* feature = _C.manager->GetStreamedGeometryFeature(tags, none))
    {
      // A streamed feature of another shape means that the domain belongs to something else than a
      // rib fillet.
      if (feature->GetShape() != VyrQelShapeFilletRib)
        return false;
      streamed = feature;
      if (_Verbose >= 1)
        VyrQelTopRuleFrame::Print("Streamed Geometrical feature already exist for fillet rib rule with tagDom %u\n",
                                  domain->GetTag());
    }
    const int contours = domain->GetNumberOfActiveContour();
    if (contours != 1 && contours != 2)
      return false;
    // A streamed rib feature is proof enough by itself; without one, the face types must show that
    // the domain lies on a rib.
    if (!streamed && !_Rule.IsTypedDomain(domain))
      return false;
    return debug == 0 || domain->GetTag() == debug;
  }

  // The manager's steps for one kept domain; true when the walk must stop (the debug domain).
  bool Process(VyrQelTopDomain* domain, VyrQelGeometricFeature* streamed, unsigned debug)
  {
    const unsigned tag = domain->GetTag();
    DomainConfiguration configuration;
    // The manager is shared by all domains of the run, so it has to be pointed at this one before
    // any shape or side query.
    _Ribs.Reset(domain);
    ++_Counts.examined;

    // A suitcase corner skips side identification: its shape stays undefined and its sides null,
    // yet it still goes through feature creation. The test is not made when splitting is off, so
    // such a domain is then identified like the others.
    if (!_NoSplit && VyrQelTopFilletRibRuleManager::IsSuitcaseCorner(domain, _Ribs.GetMeshSize(), _Ribs.GetMinSize()))
    {
      configuration.suitcase = true;
      ++_Counts.suitcases;
      if (_Verbose >= 1)
        VyrQelTopRuleFrame::Print("TagDom = %u, isSuitcaseCorner = TRUE Shaped undefined\n", tag);
    }
    else if (!IdentifySides(domain, configuration))
      return false;
    if (_Verbose >= 1)
      VyrQelTopRuleFrame::Print("******************** Traitement domain=%u Shape=%s\n", tag, _Ribs.GetShapeName());
    // With splitting off, just rectangles and annuli keep their shape; a triangle or lens becomes
    // undefined and is counted there. The manager must be told as well, since the shape name
    // printed below comes from it. The sides already found are kept.
    if (_NoSplit && configuration.shape != VyrQelFilletShapeRectangle && configuration.shape != VyrQelFilletShapeAnnulus)
    {
      configuration.shape = VyrQelFilletShapeUndefined;
      _Ribs.SetShapeId(VyrQelFilletShapeUndefined);
    }
    if (_Late)
      VyrQelTopRuleFrame::MshRef("VyrEQelTopRuleRecognizeFilletRib: domain %9u Shape %-20s\n", tag,
                                 configuration.suitcase ? "SuitcaseCorner" : _Ribs.GetShapeName());

    int created = 0;
    // A failure here frees the sides but does not stop the walk: the domain is still counted under
    // its shape, and features reported before the failure are still added.
    const HRESULT result = CreateFeatures(streamed, configuration, created);
    if (FAILED(result))
      configuration.Destroy();
    // The debug domain ends the walk before its counts are added.
    if (debug != 0 && tag == debug)
      return true;
    _Counts.features += created;
    switch (configuration.shape)
    {
    case VyrQelFilletShapeRectangle:
      ++_Counts.rectangles;
      break;
    case VyrQelFilletShapeAnnulus:
      ++_Counts.annuli;
      break;
    case VyrQelFilletShapeTriangle:
      ++_Counts.triangles;
      break;
    case VyrQelFilletShapeLens:
      ++_Counts.lenses;
      break;
    default:
      // Suitcase corners land here too, because their shape was never set; the reports subtract
      // them again.
      ++_Counts.undefined;
      if (!configuration.suitcase && _Late)
        VyrQelTopRuleFrame::MshRef("Shape undefined for domain=%u\n", tag);
      break;
    }
    return false;
  }

  // false when the domain's configuration cannot be set up (the domain is then passed over).
  bool IdentifySides(VyrQelTopDomain* domain, DomainConfiguration& configuration)
  {
    const unsigned tag = domain->GetTag();
    int main = -1;
    int opposite = -1;
    int lateral0 = -1;
    int lateral1 = -1;
    configuration.shape = _Ribs.IdentifyShapeSides(_Tolerance, configuration.sides, main, opposite, lateral0, lateral1,
                                                   configuration.switched, configuration.count, configuration.corners);
    // Without a shape or without both main sides there is nothing to initialize, but the domain is
    // not passed over: it goes on to feature creation with its indices at -1.
    if (configuration.shape == VyrQelFilletShapeUndefined || main < 0 || opposite < 0)
      return true;
    if (_Verbose >= 1)
      VyrQelTopRuleFrame::Print("VyrEQelTopRuleRecognizeFilletRib::Execute Domain=%u, Shape=%s\n", tag,
                                _Ribs.GetShapeName());
    configuration.main[0] = main;
    configuration.main[1] = opposite;
    configuration.lateral[0] = lateral0;
    configuration.lateral[1] = lateral1;
    // Needs the two main sides identified above. On failure the caller returns at once and the
    // configuration's destructor frees the sides.
    if (FAILED(_Ribs.InitializeConfiguration(configuration.sides, main, opposite)))
    {
      VyrQelTopRuleFrame::Print("Failed to initialize FilleRulesDataManager for domain: %u\n", tag);
      return false;
    }
    if (_Ribs.IsNeedToSwitchSides(configuration.switched))
    {
      // Both pairs are exchanged together so that each stays a pair of opposite sides: main 0, 2
      // and lateral 1, 3 become main 1, 3 and lateral 0, 2. The sides array itself keeps its
      // order; only the indices move.
      std::swap(configuration.main[0], configuration.lateral[0]);
      std::swap(configuration.main[1], configuration.lateral[1]);
      if (_Verbose >= 1)
        VyrQelTopRuleFrame::Print("SwitchSide for domain: %u\n", tag);
    }
    else if (_Verbose >= 1)
      VyrQelTopRuleFrame::Print("No need to SwitchSide for domain: %u\n", tag);
    return true;
  }

  // created: the features that the domain feature creation reports; those of the tri-tangent and
  // U-shape creators of rib meshing are not counted.
  HRESULT CreateFeatures(VyrQelGeometricFeature* streamed, DomainConfiguration& configuration, int& created)
  {
    if (_RibMeshing)
    {
      unsigned char detected = 0;
      // The detection looks the domain up in its second table, which must be the table of domains: a
      // domain is never found among the faces.
      _Ribs.UnrecognizedTriTangentDetection(configuration.sides, configuration.main, configuration.lateral,
                                            _TriTangentFaces, _TriTangentDomains, detected);
      if (detected)
      {
        // The creator finds the shape and the sides anew; the ones found so far give way.
        configuration.Destroy();
        double width = -1.0;
        VyrQelGeometricFeature* feature = nullptr;
        // This shape stays local: the domain is still counted under the shape identified before
        // the detection.
        VyrQelFilletShapeId shape = VyrQelFilletShapeUndefined;
        _Ribs.CreateGeometricalFeatureForUnrecognizedTriTangentDomain(
            streamed, VyrQelShapeFilletRib, configuration.sides, configuration.main, configuration.lateral,
            configuration.count, configuration.corners, width, feature, shape, 1);
      }
      unsigned char uShaped = 0;
      _Ribs.UShapeDetection(configuration.sides, configuration.main, configuration.lateral, _BiTangentDomains, uShaped);
      if (uShaped)
      {
        double width = -1.0;
        VyrQelGeometricFeature* feature = nullptr;
        return _Ribs.CreateGeometricalFeatureForUShapedDomain(
            streamed, VyrQelShapeFilletRib, configuration.sides, configuration.main, configuration.lateral,
            configuration.count, configuration.corners, width, feature, 1);
      }
    }
    int made = 0;
    const HRESULT result = _Ribs.CreateDomainGeomFeatures(streamed, configuration.sides, configuration.main,
                                                          configuration.lateral, configuration.count,
                                                          configuration.corners, made);
    // Added before the result is returned, so features made ahead of a failure are reported too.
    created += made;
    return result;
  }

  VyrEQelTopRuleRecognizeFilletRib& _Rule;
  const VyrQelTopRuleComponents& _C;
  VyrQelTopFilletRibRuleManager& _Ribs;
  const VyrQelListOfTopologicalObject& _InFilletSpecs;
  VyrQelHashPTab _BiTangentDomains;
  VyrQelHashPTab _TriTangentDomains;
  VyrQelHashPTab _TriTangentFaces;
  // Accumulated by Process during the walk and returned by value, so the counts outlive the run.
  Counts _Counts;
  bool _NoSplit = false;
  bool _RibMeshing = false;
  bool _Late = false;
  double _Tolerance = 0.0;
  int _Verbose = 0;
};
}  // namespace

// Runs the rule on the topology behind the argument. S_FALSE means that the phase does not concern
// this rule; S_OK also covers the cases with nothing to do, such as a topology without faces.
HRESULT VyrEQelTopRuleRecognizeFilletRib::Execute(VyrBaseUnknown* argument, VyrQelRuleProcessPhase phase)
{
  if (!argument)
    return E_UNEXPECTED;
  if (!VyrQelTopRuleFrame::ActsOn(phase, {2, 3}))
    return S_FALSE;
  VyrIQelTopology* topology = nullptr;
  // From here until the explicit release further down, each early return has to release the
  // topology itself.
  VYR_TRY(VyrQelTopRuleFrame::QueryTopology(argument, topology));
  const VyrQelTopRuleComponents c = VyrQelTopRuleFrame::Components(topology);
  if (!topology->GetMeshPart() || !c.manager || !c.algorithms || !c.rules)
  {
    topology->Release();
    return VYR_FAIL("the topology lacks its mesh part, manager, algorithms or rules set");
  }
  if (!c.manager->GetFirstFace())
  {
    topology->Release();
    return S_OK;
  }
  if (!c.manager->GetMeshSpecs())
  {
    topology->Release();
    return VYR_FAIL("the topology manager has no mesh specifications");
  }
  // All three conditions must hold to skip the run: the simplification step not yet reached,
  // simplification requested, and the phase that follows a mesh update. The skip counts as success
  // and prints no report.
  if (c.manager->GetStep() < VyrQelStepAutoSimplifDone && c.manager->IsSimplificationRequested() &&
      phase == VyrQelRulePhaseAfterMeshUpdate)
  {
    topology->Release();
    return S_OK;
  }

  VyrQelTopRuleFrame::Print("\nFillets rib recognition rules:\n------------------------------\n");
  const double start = VyrQelTimer(0);
  auto ribs = std::make_unique<VyrQelTopFilletRibRuleManager>(topology);
  VyrQelListOfTopologicalObject inFilletSpecs;
  // Needs the topology, so it comes before the release; the walk then leaves these domains to
  // their fillet specifications.
  VyrQelTopologyServices::GetDomainsInFilletSpecs(topology, inFilletSpecs);
  topology->Release();

  // The switches are built once, at the first run that gets this far, and shared by later runs;
  // their state is asked for anew at each run.
  static const VyrSwitch noSplit("VyrQelFilletRuleNoSplitAuto");
  static const VyrSwitch ribMeshing("VyrQelFilletRibMeshing");
  InitializeFacesType(c.algorithms, c.manager);  // an empty map leaves the streamed and faceless domains
  // A failure can return directly here: the topology reference is already released and the
  // unique_ptr destroys the manager.
  VYR_TRY(ribs->Init(VyrQelShapeFilletRib, nullptr, 1));

  RibRun run(*this, c, *ribs, inFilletSpecs);
  const Counts counts = run.Walk(noSplit.IsOn(), ribMeshing.IsOn());
  // The run still holds a reference to the manager, so it must not be used after this point; the
  // report works from the copied counts.
  ribs.reset();

  PrintLines(&VyrQelTopRuleFrame::Print, counts, /*wide=*/false);
  if (c.manager->GetStep() >= VyrQelStepAutoSimplifDone)
  {
    VyrQelTopRuleFrame::MshRef("\nFillet ribs report:\n");
    PrintLines(&VyrQelTopRuleFrame::MshRef, counts, /*wide=*/true);
    VyrQelTopRuleFrame::AddStatistic(kTable, 1, "NbDomainsInRule", counts.examined);
    VyrQelTopRuleFrame::AddStatistic(kTable, 2, "NbFilletRectangles", counts.rectangles);
    VyrQelTopRuleFrame::AddStatistic(kTable, 3, "NbFilletTriangles", counts.triangles);
    VyrQelTopRuleFrame::AddStatistic(kTable, 4, "NbFilletLens", counts.lenses);
    VyrQelTopRuleFrame::AddStatistic(kTable, 5, "NbFilletAnnulus", counts.annuli);
    VyrQelTopRuleFrame::AddStatistic(kTable, 6, "NbSuitcaseCorners", counts.suitcases);
    // The same subtraction as in the printed report, so that the table and the text agree.
    VyrQelTopRuleFrame::AddStatistic(kTable, 7, "NbUndefinedDomains", counts.undefined - counts.suitcases);
    VyrQelTopRuleFrame::AddStatistic(kTable, 8, "NbGeomFeatures", counts.features);
  }
  // Only counted features have the subsets rebuilt; the partition manager rebuilds them anyway after
  // the rules it runs itself.
  if (counts.features > 0)
    if (VyrIQelStPartitionManager* partitions = c.manager->GetPartitionManager())
      partitions->ResetSubsets(1);
  VyrQelTopRuleFrame::Print("\nEnd fillets rib recognition rules CPU: %f (ms)\n\n", VyrQelTimer(0) - start);
  return S_OK;
}
