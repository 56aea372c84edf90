// The mapped specification: one face is the mapped base's grid; several faces are meshed as a
// whole in a work studio, where each recognised fillet gets a mapped sub-specification (mapped-free
// where mapped does not fit, frontal for the fillets recognition marks so), the counts the main
// studio imposes are fixed on the work edges, and what stays unmeshed gets a frontal specification.
#include "VyrEQelStMappedSpec.h"

#include "VyrFillDictionary.h"
#include "VyrIQelFeatureRecognitionServices.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrListPtr.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMappedAttributes.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStObject.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrQelTraceServices.h"
#include "VyrRawCollint.h"
#include "VyrResult.h"
#include "VyrScopeExit.h"
#include "VyrTrace.h"

#include <cstdlib>
#include <memory>
#include <vector>

VYR_DEFINE_EXTENSION(VyrEQelStMappedSpec, VyrQelStMappedSpec, VyrEQelStMappedSpec::kLateType,
                     VyrEQelStMappedSpec::kObjLateType, VyrEQelStMappedSpec::kMemoryLateType);
VYR_REGISTER_BOA(VyrIQelStSpec, VyrEQelStMappedSpec);

namespace
{
constexpr const char* kCensusName = "VyrEQelStMappedSpec";
constexpr int kFilletShape = 6;
// Mesh state of a fully meshed partition. ComputeState accepts this value or a higher one for
// faces, while the meshing steps compare edges and faces with it exactly.
constexpr int kMeshed = 4;
// This frontal type is taken when SplitMode is nonzero and the quad one below when it is 0, both
// in the work studio and in the final pass over unmeshed faces.
constexpr const char* kTriaFrontal = "VyrQelStudioFrontTriaSpecObj";
constexpr const char* kQuadFrontal = "VyrQelStudioFrontQuadSpecObj";

using Values = VyrQelStMappedAttributes;

VyrTrace* Print()
{
  return VyrQelTraceServices::_Print;
}

void Trace(const char* text)
{
  if (VyrTrace* print = Print())
    print->TraPrint("%s", text);
}

// The length of this list picks the path throughout the class: fewer than two faces go to the base
// classes' single-grid code, two or more to the work studio.
VyrQelStListOfPartitions FacesOf(VyrIQelStSpec* spec)
{
  VyrQelStListOfPartitions faces(10);
  spec->GetPartitions(faces);
  faces.FilterDimension(2);
  return faces;
}

// Gives null for a null partition or one of another class, so callers test the result before
// importing into it.
VyrQelExtIStPartition* Ext(VyrIQelStPartition* partition)
{
  return dynamic_cast<VyrQelExtIStPartition*>(partition);
}

// The partition's counterpart in the main studio, when it has one.
VyrIQelStPartition* Counterpart(VyrIQelStPartition* workPartition)
{
  return workPartition ? static_cast<VyrIQelStPartition*>(workPartition->GetExported()) : nullptr;
}

// The number of mesh edges a specification asks of an edge.
int ConditionCount(VyrIQelStSpec* spec, VyrIQelStPartition* edge)
{
  // The condition is cleared first so that the count read back does not come from an earlier
  // query. ComputeEdgeCounts takes a result below 1 as no demand and estimates the count from a
  // size instead.
  VyrQelStSpecCondition condition;
  condition.Remove();
  spec->ComputeMeshCondition(edge, condition);
  return condition.NbElements;
}

// Registers a sub-specification when the work studio's manager finds it compatible; false when it
// could not be tested or, unless a refused registration is to be let pass, not registered.
bool RegisterIfCompatible(VyrQelStSpecsManager* specs, VyrIQelStSpec* spec, bool& compatible,
                          bool registrationMayFail = false)
{
  int conflicts = 0;
  compatible = false;
  // A failed test returns false with compatible false, which callers read as a reason to give up
  // rather than to try another pattern.
  if (FAILED(specs->ComputeCompatibility(spec, conflicts)))
    return false;
  compatible = conflicts == 0;
  // An incompatible specification still returns true, and AddSpec is not called for it. With 2
  // conflicts the result is true and compatible is false, which sends SetMapped on to the
  // mapped-free pattern; with 0 conflicts and a refused AddSpec it is false unless
  // registrationMayFail is set.
  return !compatible || SUCCEEDED(specs->AddSpec(spec)) || registrationMayFail;
}
}  // namespace

VyrEQelStMappedSpec::VyrEQelStMappedSpec()
{
  VyrQelTraceServices::RegisterObject(1, this, kCensusName);
  SetMeshMethod(VyrString(kMeshMethod));
}

VyrEQelStMappedSpec::~VyrEQelStMappedSpec()
{
  // The features are held by counted references and the set arrays are raw memory, so neither
  // would be freed by the members' own destructors.
  ReleaseFeatureSets();
  _EdgeCounts.reset();
  VyrQelTraceServices::RegisterObject(2, this, kCensusName);
}

int VyrEQelStMappedSpec::IsMultiSupports()
{
  return 1;
}

// Conditions, state and attributes ---------------------------------------------------------------

HRESULT VyrEQelStMappedSpec::ComputeMeshCondition(VyrIQelStPartition* partition, VyrQelStSpecCondition& condition)
{
  if (!partition)
    return E_INVALIDARG;
  condition.Remove();
  // With several faces the pattern's own condition does not apply: a face is claimed exclusively,
  // and an edge reports the count kept by the last work studio pass. An edge with a stored count
  // of 8 gives a shared condition of 8 elements. Until _EdgeCounts is filled, or for an edge not
  // in it, the condition stays cleared.
  if (FacesOf(this).GetNumberOf() < 2)
    return VyrQelStPatternSpec::ComputeMeshCondition(partition, condition);
  if (partition->GetDimension() == 2)
    condition.Kind = VyrQelStConditionExclusive;
  else if (partition->GetDimension() == 1 && _EdgeCounts)
  {
    int count = 0;
    if (_EdgeCounts->Lookup(partition, count) >= 0)
    {
      condition.Kind = VyrQelStConditionShared;
      condition.NbElements = count;
    }
  }
  return S_OK;
}

HRESULT VyrEQelStMappedSpec::ComputeState(VyrQelStSpecState& state)
{
  // Invalid is set first and the early exits below return S_OK, so a missing studio, bad values or
  // a failed trial are told through the state and not through the result code.
  state = VyrQelStSpecInvalid;
  if (!GetStudio())
    return S_OK;
  const VyrQelStListOfPartitions faces = FacesOf(this);
  if (faces.GetNumberOf() < 2)
    return VyrQelStMappedSpec::ComputeState(state);

  // Exactly one strictly positive size is required, and SplitMode must be a single 0 or 1. An
  // absent value fails the count test just as a wrong one does.
  int nbValues = 0;
  double size = 0.0;
  if (FAILED(GetNumberOfValues(VyrUnicodeString("SizeValue"), nbValues)) || nbValues != 1 ||
      FAILED(GetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size)) || size <= 0.0)
    return S_OK;
  int splitMode = 0;
  if (FAILED(GetNumberOfValues(VyrUnicodeString("SplitMode"), nbValues)) || nbValues != 1 ||
      FAILED(GetLocalSpecification(VyrUnicodeString("SplitMode"), 1, &splitMode)) ||
      (splitMode != 0 && splitMode != 1))
    return S_OK;
  // A trial run with mode 0 sets up the sub-specifications and fills _EdgeCounts without meshing.
  // When the counts are already there it returns S_FALSE, which FAILED does not take for an error,
  // so repeated state queries do not rebuild the work studio.
  if (FAILED(MeshInWorkStudio(0)))
    return S_OK;

  state = VyrQelStSpecValid;
  // One face below the meshed state is enough to keep the whole specification at valid.
  bool meshed = true;
  for (VyrIQelStPartition* face : faces)
    meshed = meshed && face->GetMeshState() >= kMeshed;
  if (meshed)
    state = VyrQelStSpecMeshed;
  return S_OK;
}

HRESULT VyrEQelStMappedSpec::LoadAttributes(VyrIQelLocalSpecification* localSpecification)
{
  if (!localSpecification)
    return E_INVALIDARG;
  VYR_TRY(VyrQelStPatternSpec::LoadAttributes(localSpecification));
  VYR_TRY(LoadCircularLayers(localSpecification));
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return E_UNEXPECTED;
  VyrQelStSpecsManager* specs = studio->GetSpecManager();
  if (!specs)
    return VYR_FAIL("the mapped specification's studio has no specs manager");
  VyrIQelStSpec* fallback = specs->GetDefaultSpec();
  VyrBaseUnknown* impl = fallback ? fallback->GetImpl() : nullptr;
  // The split mode follows the studio's default specification: 1 when that one is a frontal or
  // best-mesh triangle type, 0 for other types and when there is no default.
  const int splitMode =
      impl && (impl->IsAKindOf(kTriaFrontal) || impl->IsAKindOf("VyrQelStBestMeshSpecTriaObj")) ? 1 : 0;
  return SetLocalSpecification(VyrUnicodeString("SplitMode"), 1, &splitMode);
}

// The layers a user asks of a two-loop face, which the circular meshing reads: their counts, whether
// the count follows the gap instead, the aspect ratio it may not pass and the abscissas of the lines
// between the loops. What the user does not give stays unset, so the circular defaults hold.
HRESULT VyrEQelStMappedSpec::LoadCircularLayers(VyrIQelLocalSpecification* localSpecification)
{
  for (const char* name : {"Layers", "NbMinLayers", "SwitchSide"})
  {
    // Each attribute is deleted before it is looked up, so a value from an earlier load does not
    // survive when the user has since withdrawn it.
    DeleteAttribute(VyrUnicodeString(name));
    int value = 0;
    if (SUCCEEDED(localSpecification->GetAttribute(name, value)))
      VYR_TRY(SetLocalSpecification(VyrUnicodeString(name), 1, &value));
  }
  DeleteAttribute(VyrUnicodeString("MaxAspectRatio"));
  double ratio = 0.0;
  if (SUCCEEDED(localSpecification->GetAttribute("MaxAspectRatio", ratio)))
    VYR_TRY(SetLocalSpecification(VyrUnicodeString("MaxAspectRatio"), 1, &ratio));

  DeleteAttribute(VyrUnicodeString("Abscissas"));
  VyrListVal<VyrUnicodeString> texts;
  if (FAILED(localSpecification->GetAttributeValues("Abscissas", texts)) || texts.Size() == 0)
    return S_OK;
  // The abscissas arrive as texts and are stored together as one array of doubles: "0.25" and
  // "0.5" become two values. A single text that is not a number fails the load before anything is
  // stored, and the former abscissas are already deleted by then.
  std::vector<double> abscissas;
  for (const VyrUnicodeString& text : texts)
  {
    double value = 0.0;
    if (!text.ConvertToNum(value))
      return VYR_FAIL("an abscissa of the mapped specification is not a number");
    abscissas.push_back(value);
  }
  return SetLocalSpecification(VyrUnicodeString("Abscissas"), static_cast<int>(abscissas.size()), abscissas.data());
}

// Update -----------------------------------------------------------------------------------------

HRESULT VyrEQelStMappedSpec::UpdateMesh(VyrIQelStPartition* partition)
{
  // The caller must pass null, because the faces depend on each other through shared edges and are
  // meshed together. The time stamp is updated only once MeshFeatureSets has succeeded.
  if (partition)
    return VYR_FAIL("the mapped specification meshes its own faces, not a given partition");
  if (FacesOf(this).GetNumberOf() < 2)
    return VyrQelStMappedSpec::UpdateMesh(nullptr);
  VYR_TRY(MeshFeatureSets());
  return UpdateTimeStamp();
}

HRESULT VyrEQelStMappedSpec::CheckMeshSizes(VyrIQelStudio* studio)
{
  // Several faces skip the pattern class's size check and go straight to the more general one, as
  // they do not form a single grid.
  if (FacesOf(this).GetNumberOf() >= 2)
    return VyrQelExtIStSpec::CheckMeshSizes(studio);
  return VyrQelStPatternSpec::CheckMeshSizes(studio);
}

HRESULT VyrEQelStMappedSpec::ResetComputation()
{
  // Dropping the counts is what makes the next MeshInWorkStudio(0) compute again; while they exist
  // it returns at once.
  _EdgeCounts.reset();
  return VyrQelStPatternSpec::ResetComputation();
}

HRESULT VyrEQelStMappedSpec::ResetSupport()
{
  // Features and set arrays were computed from the former faces, and their indices mean nothing
  // for a new support.
  ReleaseFeatureSets();
  return VyrQelExtIStSpec::ResetSupport();
}

// Feature sets -----------------------------------------------------------------------------------

HRESULT VyrEQelStMappedSpec::ReleaseFeatureSets()
{
  // Each feature in the list carries a reference to give back before the list is emptied.
  for (int i = 0; i < _Features.Size() && _Features[i]; ++i)
    _Features[i]->Release();
  _Features.RemoveAll();
  // The two arrays have different allocators: the starts are freed with delete[], as
  // ComputeSetOfPartition hands them over, and the offsets come from calloc and need free. Both
  // pointers are nulled, so a second call finds nothing to release.
  delete[] _SetStarts;
  _SetStarts = nullptr;
  std::free(_SetFeatureOffsets);
  _SetFeatureOffsets = nullptr;
  _NbSets = 0;
  return S_OK;
}

HRESULT VyrEQelStMappedSpec::ComputeFeatureSets()
{
  ReleaseFeatureSets();
  VyrQelStListOfPartitions partitions(10);
  GetPartitions(partitions);
  // No partition at all gives S_OK and partitions without a face give S_FALSE. MeshInWorkStudio
  // takes both as success and then walks zero sets.
  if (partitions.GetNumberOf() == 0)
    return S_OK;
  partitions.FilterDimension(2);
  if (partitions.GetNumberOf() == 0)
    return S_FALSE;

  int nbSets = 0;
  int* starts = nullptr;
  // This call also reorders the list, so that each set's faces lie side by side. The starts index
  // the reordered list: sets of 3 and 2 faces give 0, 3, 5.
  VyrQelExtIStPartition::ComputeSetOfPartition(partitions, nbSets, starts);
  if (nbSets <= 0 || !starts)
  {
    delete[] starts;
    return VYR_FAIL("the faces of the mapped specification form no set");
  }
  // From here the array belongs to the object and ReleaseFeatureSets frees it, also when a later
  // step fails.
  _SetStarts = starts;
  _NbSets = nbSets;
  // One entry more than there are sets, so that set k spans offsets[k] up to but not including
  // offsets[k + 1] with no special case for the last set.
  _SetFeatureOffsets =
      static_cast<std::int32_t*>(std::calloc(static_cast<std::size_t>(_NbSets + 1), sizeof(std::int32_t)));
  if (!_SetFeatureOffsets)
    return E_OUTOFMEMORY;
  for (int k = 0; k < _NbSets; ++k)
  {
    // The offset is the length of the feature list before this set is searched. If the first set
    // brings the list to 2 features and the second to 3, the offsets end as 0, 2, 3.
    _SetFeatureOffsets[k] = _Features.Size();
    VyrQelStListOfPartitions set(10);
    for (int f = _SetStarts[k]; f < _SetStarts[k + 1]; ++f)
      set.Add(partitions[f]);
    // A set on which no fillet is found simply adds none.
    CollectSetFeatures(set);
  }
  _SetFeatureOffsets[_NbSets] = _Features.Size();
  return S_OK;
}

HRESULT VyrEQelStMappedSpec::CollectSetFeatures(VyrQelStListOfPartitions& faces)
{
  VyrIQelStudio* studio = GetStudio();
  if (!studio || faces.GetNumberOf() == 0)
    return VYR_FAIL("no studio or no face to find fillets on");
  // Recognition works on geometry tags, so faces whose tag is 0 are left out of the search.
  VyrRawCollint tags;
  for (VyrIQelStPartition* face : faces)
    if (face && face->GetTag() != 0)
      tags.Append(static_cast<int>(face->GetTag()));
  VyrIQelFeatureRecognitionServices* recognition = studio->GetFeatureRecognitionServices();
  if (!recognition)
    return VYR_FAIL("the studio has no feature recognition");
  VYR_TRY(recognition->CreateFilletRibFeatures(tags, _Features, kFilletShape, 0));

  // The fillets to mesh frontally go last, in their order; the walk reads a copy of the list.
  const VyrQelList<VyrQelGeometricFeature> walked(_Features);
  // Removing from the list being indexed would shift the next feature into the current place and
  // skip it, hence the copy. With U for an unmappable fillet, A U1 B U2 becomes A B U2 U1 after
  // the first move and A B U1 U2 after the second. SetSubSpecs relies on this order when two
  // fillets share a face.
  for (int i = 0; i < walked.Size() && walked[i]; ++i)
    if (walked[i]->GetVariant() == kUnmappableFilletVariant)
    {
      VyrQelGeometricFeature* feature = walked[i];
      _Features.Remove(feature);
      _Features.Append(feature);
    }
  return S_OK;
}

// The work studio --------------------------------------------------------------------------------

namespace
{
// The steps of VyrEQelStMappedSpec::MeshInWorkStudio over the work studio they share.
class MappedWorkStudio
{
public:
  // Neither member is owned: the specification outlives these steps, and MeshInWorkStudio removes
  // the work studio when it returns. The steps are called in the order declared, distributions
  // first, so that counts imposed from outside are fixed before the sub-specifications are tested
  // against them.
  MappedWorkStudio(VyrEQelStMappedSpec& spec, VyrIQelStudio* work) : _Spec(spec), _Work(work) {}

  void SetDistributions();
  void SetSubSpecs(const VyrQelList<VyrQelGeometricFeature>& features, const std::int32_t* offsets, int nbSets);
  std::unique_ptr<VyrQelMapPtrToInt> ComputeEdgeCounts(const VyrQelStListOfPartitions& edges);
  void MeshAndExport();

private:
  void SetFrontal(VyrIQelStPartition* face);
  void SetMapped(VyrIQelStPartition* face, VyrQelGeometricFeature* feature);
  HRESULT SetUp(VyrIQelStSpec* spec, VyrIQelStPartition* face, VyrQelStListOfPartitions* corners);

  VyrEQelStMappedSpec& _Spec;
  VyrIQelStudio* _Work;
};

void MappedWorkStudio::SetDistributions()
{
  VyrQelStSpecsManager* specs = _Work->GetSpecManager();
  for (VyrIQelStPartition* w = _Work->GetFirstPartition(); w; w = w->GetNext())
  {
    if (w->GetDimension() != 1)
      continue;
    VyrIQelStPartition* main = Counterpart(w);
    if (!main)
      continue;
    // Fathers are the partitions that bound this one, so for an edge they are its end points.
    // Their data is brought over from the main studio even when the edge itself gets no
    // distribution.
    unsigned int nbFathers = 0;
    VyrIQelStPartition** fathers = w->GetFathers(nbFathers);
    for (unsigned int f = 0; fathers && f < nbFathers; ++f)
      if (VyrIQelStPartition* counterpart = Counterpart(fathers[f]))
        if (VyrQelExtIStPartition* father = Ext(fathers[f]))
          father->ImportFromPartition(counterpart);

    // An edge with no active specification, or one driven by the specification being meshed, is
    // left free, and its count then comes from the face sub-specifications. Only a count set by
    // some other specification has to be fixed here.
    VyrIQelStSpec* active = main->GetActiveSpec();
    if (!active || main->IsActiveSpec(&_Spec))
      continue;
    int count = 0;
    // A meshed edge is copied with its end points and its real number of mesh edges is used;
    // otherwise the count is what its active specification asks. An edge already meshed with 12
    // elements therefore gets a distribution of 12, whatever its specification would ask now.
    if (main->GetMeshState() == kMeshed)
    {
      VyrQelStListOfPartitions all(10);
      all.Add(w);
      VyrQelStListOfPartitions ancestors(10);
      w->GetAllFathers(ancestors);
      ancestors.SortByDimension();
      all.Add(ancestors);
      for (VyrIQelStPartition* p : all)
        if (VyrIQelStPartition* counterpart = Counterpart(p))
          if (VyrQelExtIStPartition* copy = Ext(p))
            copy->ImportFromPartition(counterpart);
      count = main->GetNumberOf(1);
    }
    else
      count = ConditionCount(active, main);

    VyrIQelStSpec* distribution = nullptr;
    if (!specs || FAILED(specs->CreateSpec("VyrQelStudioDistributionSpecObj", distribution)) || !distribution)
    {
      Trace("Failed to set distribution spec!!! \n");
      continue;
    }
    distribution->SetStudio(_Work);
    const VyrUnicodeString isometric("Isometric");
    distribution->SetLocalSpecification(VyrUnicodeString("DistributionType"), 1, &isometric);
    distribution->SetLocalSpecification(VyrUnicodeString("NbElements"), 1, &count);
    VyrQelStListOfPartitions support(10);
    support.Add(w);
    distribution->SetPartitions(support);
    // A distribution that the manager takes but cannot register is not told.
    bool compatible = false;
    if (!RegisterIfCompatible(specs, distribution, compatible, /*registrationMayFail=*/true))
      Trace("Failed to set distribution spec!!! \n");
    // Gives back the reference obtained from CreateSpec, whether or not the registration went
    // through.
    distribution->Release();
  }
}

HRESULT MappedWorkStudio::SetUp(VyrIQelStSpec* spec, VyrIQelStPartition* face, VyrQelStListOfPartitions* corners)
{
  spec->SetStudio(_Work);
  spec->SetKeepOnFailure(0);
  VyrQelStListOfPartitions support(10);
  support.Add(face);
  // No corners means a frontal set-up, which needs only a size; with corners the specification is
  // set up as a grid, with size, split mode and corner points. The mapped-free fallback uses this
  // second branch as well.
  if (!corners)
  {
    spec->SetMeshMethod(VyrString("Frontal"));
    const double size = Values::ReadDirect(&_Spec, "SizeValue", 0.0);
    spec->SetLocalSpecification(VyrUnicodeString("MeshSize"), 1, &size);
    return spec->SetPartitions(support);
  }
  spec->SetMeshMethod(VyrString(VyrEQelStMappedSpec::kMeshMethod));
  double size = 0.0;
  Values::ReadPresent(&_Spec, "SizeValue", size);
  int splitMode = 0;
  Values::ReadPresent(&_Spec, "SplitMode", splitMode);
  spec->SetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size);
  spec->SetLocalSpecification(VyrUnicodeString("SplitMode"), 1, &splitMode);
  // The corners are given only when the specification has accepted the face.
  VYR_TRY(spec->SetPartitions(support));
  return spec->SetLocalSpecification(VyrUnicodeString("Corners"), *corners);
}

void MappedWorkStudio::SetFrontal(VyrIQelStPartition* face)
{
  VyrQelStSpecsManager* specs = _Work->GetSpecManager();
  int splitMode = 0;
  Values::ReadPresent(&_Spec, "SplitMode", splitMode);
  VyrIQelStSpec* frontal = nullptr;
  // A failure here or below is only traced. The face then stays unmeshed in the main studio, where
  // the last loop of MeshFeatureSets meshes it frontally.
  if (!specs || FAILED(specs->CreateSpec(splitMode ? kTriaFrontal : kQuadFrontal, frontal)) || !frontal)
  {
    Trace("Failed to set frontal spec!!! \n");
    return;
  }
  SetUp(frontal, face, nullptr);
  bool compatible = false;
  if (!RegisterIfCompatible(specs, frontal, compatible))
    Trace("Failed to set frontal spec!!! \n");
  frontal->Release();
}

void MappedWorkStudio::SetMapped(VyrIQelStPartition* face, VyrQelGeometricFeature* feature)
{
  // The fillet's points give the corners of the grid. They come as geometry tags and are looked up
  // in the work studio, because the sub-specification must refer to the copies and not to the main
  // studio's partitions.
  VyrListPtr<VyrQelPointOnSupport> points;
  VyrRawCollint pointTags;
  feature->GetPoints(points, pointTags, 0);
  VyrQelStListOfPartitions corners(10);
  corners.Add(_Work, pointTags, 0);

  VyrQelStSpecsManager* specs = _Work->GetSpecManager();
  VyrIQelStSpec* mapped = nullptr;
  // The sub-specification is of this same class but receives a single face, so it takes the base
  // class's single-grid path and does not open a work studio of its own.
  if (!specs || FAILED(specs->CreateSpec(VyrEQelStMappedSpec::kObjLateType, mapped)) || !mapped)
  {
    Trace("Failed to set mapped spec!!! \n");
    return;
  }
  SetUp(mapped, face, &corners);
  bool compatible = false;
  // False means that the test or the registration itself failed, and the mapped-free pattern is
  // not tried. A plain misfit passes this check with compatible false and goes on below.
  if (!RegisterIfCompatible(specs, mapped, compatible))
  {
    Trace("Failed to set mapped spec!!! \n");
    mapped->Release();
    return;
  }
  mapped->Release();
  if (compatible)
    return;

  // The grid does not fit: the same set-up on the mapped-free pattern.
  VyrIQelStSpec* mappedFree = nullptr;
  if (FAILED(specs->CreateSpec("VyrQelStudioMappedFreeSpecObj", mappedFree)) || !mappedFree)
  {
    Trace("Failed to set mapped spec!!! \n");
    return;
  }
  SetUp(mappedFree, face, &corners);
  // If this pattern does not fit either, the helper returns true without registering it. Nothing
  // is traced and the face is left for the frontal pass in the main studio.
  if (!RegisterIfCompatible(specs, mappedFree, compatible))
    Trace("Failed to set mapped spec!!! \n");
  mappedFree->Release();
}

void MappedWorkStudio::SetSubSpecs(const VyrQelList<VyrQelGeometricFeature>& features, const std::int32_t* offsets,
                                   int nbSets)
{
  // Null offsets, as when no set was formed, end the walk at once.
  for (int k = 0; offsets && k < nbSets; ++k)
    for (int i = offsets[k]; i < offsets[k + 1]; ++i)
    {
      if (i >= features.Size() || !features[i])
        continue;
      VyrQelGeometricFeature* feature = features[i];
      VyrRawCollint faceTags;
      VyrRawCollint edgeTags;
      feature->GetSupports(faceTags, edgeTags, nullptr, 0);
      VyrQelStListOfPartitions supports(10);
      supports.Add(_Work, faceTags, 0);
      // Only a fillet that lies on exactly one face of the work studio is used, and a face that
      // already has an active specification is kept as it is. As unmappable fillets come last in
      // the list, a mapped fillet gets the first chance at a face that both claim.
      if (supports.GetNumberOf() != 1 || !supports[0] || supports[0]->GetActiveSpec())
        continue;
      if (feature->GetVariant() == VyrEQelStMappedSpec::kUnmappableFilletVariant)
        SetFrontal(supports[0]);
      else
        SetMapped(supports[0], feature);
    }
}

std::unique_ptr<VyrQelMapPtrToInt> MappedWorkStudio::ComputeEdgeCounts(const VyrQelStListOfPartitions& edges)
{
  // Without edges, or when the map cannot be set up, null is returned; _EdgeCounts then stays
  // empty and the next call with mode 0 computes again.
  if (edges.GetNumberOf() == 0)
    return nullptr;
  auto counts = std::make_unique<VyrQelMapPtrToInt>();
  if (FAILED(counts->Initialize(32, edges.GetNumberOf())))
    return nullptr;
  // The keys are edges of the main studio, so the map remains usable after the work studio is
  // gone. Each starts at 0 and keeps it when no face with an active specification borders the
  // edge.
  for (VyrIQelStPartition* edge : edges)
    counts->Add(edge, 0);

  for (VyrIQelStPartition* face = _Work->GetFirstPartition(); face; face = face->GetNext())
  {
    VyrIQelStSpec* faceSpec = face->GetDimension() == 2 ? face->GetActiveSpec() : nullptr;
    if (!faceSpec)
      continue;
    unsigned int nbFathers = 0;
    VyrIQelStPartition** fathers = face->GetFathers(nbFathers);
    for (unsigned int f = 0; fathers && f < nbFathers; ++f)
    {
      VyrIQelStPartition* x = fathers[f];
      VyrIQelStPartition* main = Counterpart(x);
      if (!main || !counts->IsIn(main))
        continue;
      int n = 0;
      // An edge's own specification comes first: the real count if the edge is meshed, else the
      // count it asks. Only an edge without one takes its count from the face.
      if (VyrIQelStSpec* edgeSpec = x->GetActiveSpec())
        n = x->GetMeshState() == kMeshed ? x->GetNumberOf(1) : ConditionCount(edgeSpec, x);
      else
      {
        n = ConditionCount(faceSpec, x);
        // The face specification imposes nothing on this edge, so the count is derived from the
        // edge's length and a mesh size: the face's MeshSize if positive, otherwise the work
        // studio's size.
        if (n < 1)
        {
          double size = Values::ReadDirect(faceSpec, "MeshSize", 0.0);
          if (size <= 0.0)
            size = _Work->GetMeshSize();
          double length = 0.0;
          int minimum = 0;
          VyrQelStMesher1D::GetNbEdges(x, size, length, n, minimum, 0.0, 0);
        }
      }
      // The value is replaced, not added or compared. For an edge between two faces that give 6
      // and then 8, the map ends with 8.
      counts->ModifyValue(main, n);
    }
  }
  return counts;
}

void MappedWorkStudio::MeshAndExport()
{
  if (VyrQelStSpecsManager* specs = _Work->GetSpecManager())
    specs->MeshSpecifications();
  for (VyrIQelStPartition* p = _Work->GetFirstPartition(); p; p = p->GetNext())
  {
    VyrIQelStPartition* main = Counterpart(p);
    if (!main)
      continue;
    // The main partition takes over what the sub-specifications decided about smoothing,
    // topological optimisation and simplex-only elements, so that later treatment of the main mesh
    // respects it.
    main->SetSmoothable(p->IsSmoothable(), 0);
    main->SetTopoOptimizable(p->IsTopoOpimizable(), 0);
    main->SetSimplexOnly(p->IsSimplexOnly());
    // Mesh objects on edges are marked exportable one by one, and this has to be done before the
    // Export call below.
    if (p->GetDimension() == 1)
      for (VyrQelStObject* object = p->GetFirst(1); object; object = object->GetNext())
        object->Exportable(1);
  }
  _Work->Export(0);
}
}  // namespace

HRESULT VyrEQelStMappedSpec::MeshInWorkStudio(int meshMode)
{
  // Mode 0 only wants the counts and reuses them when present. Any other mode rebuilds the work
  // studio even so, because its mesh is needed and the studio is not kept between calls.
  if (_EdgeCounts && meshMode == 0)
    return S_FALSE;
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return VYR_FAIL("the mapped specification has no studio");

  VyrQelStListOfPartitions partitions(10);
  GetPartitions(partitions);
  partitions.SortByDimension();
  VyrIQelStudio* work = nullptr;
  VyrQelStudioOfMeshServices::BuildWorkStudio(studio, work, nullptr, nullptr);
  if (!work)
    return VYR_FAIL("no work studio could be built for the mapped faces");
  // Set up before the imports so that the work studio is removed and released on every return
  // below, including a failed copy. No pointer to a work partition may be kept beyond this method.
  const VyrScopeExit release([work] {
    work->Remove();
    work->Release();
  });
  for (VyrIQelStPartition* partition : partitions)
  {
    VyrIQelStPartition* copy = nullptr;
    const HRESULT copied = work->Import(partition, copy, 1, 1, nullptr);
    if (FAILED(copied) || !copy)
      return FAILED(copied) ? copied : VYR_FAIL("a partition of the mapped specification could not be copied");
  }

  MappedWorkStudio steps(*this, work);
  steps.SetDistributions();
  // Failed recognition does not stop the pass: no sub-specification is set, and the faces are left
  // to the frontal meshing in MeshFeatureSets.
  if (SUCCEEDED(ComputeFeatureSets()))
    steps.SetSubSpecs(_Features, _SetFeatureOffsets, _NbSets);

  VyrQelStListOfPartitions edges(partitions);
  edges.FilterDimension(1);
  // The counts are taken before meshing and are therefore a forecast; MeshFeatureSets replaces
  // them with the real numbers at its end.
  _EdgeCounts = steps.ComputeEdgeCounts(edges);
  if (meshMode != 0)
    steps.MeshAndExport();
  return S_OK;
}

HRESULT VyrEQelStMappedSpec::MeshFeatureSets()
{
  VyrIQelStudio* studio = GetStudio();
  VyrQelStSpecsManager* specs = studio ? studio->GetSpecManager() : nullptr;
  if (!specs)
    return VYR_FAIL("the mapped specification has no studio or no specs manager");

  VyrQelStListOfPartitions faces = FacesOf(this);
  // Neighbouring faces share edges and end points, so these are gathered without duplicates.
  VyrQelStListOfPartitions boundary(10);
  for (VyrIQelStPartition* face : faces)
  {
    VyrQelStListOfPartitions fathers(10);
    face->GetAllFathers(fathers);
    for (VyrIQelStPartition* father : fathers)
      boundary.FindOrAdd(father);
  }
  boundary.SortByDimension();
  for (VyrIQelStPartition* p : boundary)
  {
    // Points and edges driven by another specification are meshed before the work studio is built,
    // so that SetDistributions finds them meshed and fixes their real counts. Those driven by this
    // specification are passed over, since meshing them is the work of the steps below.
    if (p->GetDimension() > 1 || p->GetMeshState() == kMeshed)
      continue;
    VyrIQelStSpec* active = p->GetActiveSpec();
    if (active && !p->IsActiveSpec(this))
      specs->ExecuteSpec(active);
  }

  // What the work studio could not mesh is meshed below.
  MeshInWorkStudio(1);

  // The set starts index the faces as the grouping into sets reordered them.
  if (_SetStarts && faces.GetNumberOf() > 0)
  {
    // Only the reordering of the faces is wanted here; the starts it returns are freed at once and
    // the stored ones are used. This holds because ComputeFeatureSets grouped the same faces of
    // this specification.
    int nbSets = 0;
    int* starts = nullptr;
    VyrQelExtIStPartition::ComputeSetOfPartition(faces, nbSets, starts);
    delete[] starts;
  }

  for (int k = 0; _SetStarts && k < _NbSets; ++k)
  {
    // Each set takes its slice of the reordered faces: with starts 0, 3, 5 the second set checks
    // faces 3 and 4. A set that came back from the work studio fully meshed needs no frontal
    // specification.
    VyrQelStListOfPartitions unmeshed(10);
    for (int f = _SetStarts[k]; f < _SetStarts[k + 1]; ++f)
      if (faces[f] && faces[f]->GetMeshState() != kMeshed)
        unmeshed.FindOrAdd(faces[f]);
    if (unmeshed.GetNumberOf() == 0)
      continue;
    int splitMode = 0;
    Values::ReadPresent(this, "SplitMode", splitMode);
    VyrIQelStSpec* frontal = nullptr;
    if (FAILED(specs->CreateSpec(splitMode ? kTriaFrontal : kQuadFrontal, frontal)) || !frontal)
      return VYR_FAIL("no frontal specification could be made for the unmeshed mapped faces");
    // Declared inside the loop, so each set's frontal specification is released before the next
    // one is created.
    const VyrScopeExit releaseFrontal([frontal] { frontal->Release(); });
    double size = Values::ReadDirect(this, "SizeValue", 0.0);
    // A size that is missing or not positive falls back to the studio's general mesh size.
    if (size <= 0.0)
      size = studio->GetMeshSize();
    const double minSize = studio->GetMinMeshSize(0);
    frontal->SetLocalSpecification(VyrUnicodeString("MeshSize"), 1, &size);
    frontal->SetLocalSpecification(VyrUnicodeString("MinSize"), 1, &minSize);
    for (VyrIQelStPartition* face : unmeshed)
    {
      // Whatever partial mesh the face holds is cleared first, so that the frontal mesh does not
      // come on top of it.
      face->Empty(0);
      // The frontal mesh is the last resort: what it leaves is what the face gets.
      frontal->UpdateMesh(face);
    }
  }

  // The stored counts are brought into line with the mesh actually made, since
  // ComputeMeshCondition reports them to neighbours. An edge forecast at 8 but meshed with 10
  // elements is corrected to 10.
  if (_EdgeCounts)
    for (int i = 0; i < _EdgeCounts->Size(); ++i)
    {
      void* key = nullptr;
      int stored = 0;
      if (!_EdgeCounts->GetElement(i, key, stored))
        continue;
      const int actual = static_cast<VyrIQelStPartition*>(key)->GetNumberOf(1);
      if (actual != stored)
        _EdgeCounts->ModifyValueAt(i, actual);
    }
  return S_OK;
}
