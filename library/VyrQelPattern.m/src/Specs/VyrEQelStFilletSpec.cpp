// The fillet specification: the fillet features of its faces, one sub-spec a fillet in the subset
// manager's work studio, the edge counts those sub-specs impose, the meshing through the subset
// manager and the frontal fall-back for the faces left empty.
#include "VyrEQelStFilletSpec.h"

#include "VyrFillDictionary.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStudioSubsetManager.h"
#include "VyrQelTraceServices.h"
#include "VyrRawCollint.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

#include <cmath>
#include <vector>

// Meshes fillet faces by giving the recognised fillets sub-specs in the subset manager's work
// studio. Faces are grouped into connected sets, the fillet features of those sets are collected,
// and a feature resting on one work face gets a mapped-free sub-spec, or a frontal one when its
// variant says it cannot be mapped. The sub-specs supply the element counts that
// ComputeMeshCondition reports for edges. Meshing goes from the boundary to the counts, the subset
// manager and a frontal pass over unmeshed faces. The resets unregister the sub-specs before
// dropping this shared state.
VYR_DEFINE_EXTENSION(VyrEQelStFilletSpec, VyrQelExtIStSpec, VyrEQelStFilletSpec::kLateType,
                     VyrEQelStFilletSpec::kObjLateType, VyrEQelStFilletSpec::kMemoryLateType);
VYR_REGISTER_BOA(VyrIQelStSpec, VyrEQelStFilletSpec);

namespace
{
constexpr const char* kClassName = "VyrEQelStFilletSpec";
constexpr int kFilletShape = 6;
constexpr int kWidthParameter = 0;
constexpr int kDefaultLayers = 3;
constexpr double kDefaultMaxAspectRatio = 10.0;
constexpr int kDefaultCondensation = 1;
constexpr double kMinSizeMargin = 1.1;  // a layer is at least this many minimum sizes high
constexpr unsigned char kWorkStudioTags = 1;
// A width of zero or less makes ComputeLayerParameters leave the layer count and the mesh size as
// read, which suits the frontal fall-back, where no single fillet gives a width.
constexpr double kNoWidth = -1.0;

VyrUnicodeString Name(const char* name) { return VyrUnicodeString(name); }

VyrQelStudioSubsetManager* SubsetsOf(VyrIQelStudio* studio)
{
  return studio ? dynamic_cast<VyrQelStudioSubsetManager*>(studio->GetSubsetManager()) : nullptr;
}

// The faces (dimension 2) of a list of partitions.
VyrQelStListOfPartitions FacesOf(const VyrQelStListOfPartitions& partitions)
{
  VyrQelStListOfPartitions faces(partitions.GetNumberOf() + 1);
  for (VyrIQelStPartition* partition : partitions)
    if (partition && partition->GetDimension() == 2)
      faces.Add(partition);
  return faces;
}

// The one face of the work studio that the feature rests on, or null.
VyrIQelStPartition* WorkFace(VyrIQelStudio* work, const VyrQelGeometricFeature& feature)
{
  VyrRawCollint tags;
  VyrRawCollint edgeTags;
  if (FAILED(feature.GetSupports(tags, edgeTags, nullptr, kWorkStudioTags)))
    return nullptr;
  VyrQelStListOfPartitions partitions(2);
  partitions.Add(work, tags, 0);
  // No support, several supports or one of another dimension all give null, and the callers then
  // skip the feature: a sub-spec stands for exactly one work face.
  return partitions.GetNumberOf() == 1 && partitions[0] && partitions[0]->GetDimension() == 2 ? partitions[0]
                                                                                              : nullptr;
}

// Compatibility with the work studio's specs, then registration.
HRESULT RegisterInWorkStudio(VyrQelStSpecsManager* manager, VyrIQelStSpec* spec)
{
  int conflicts = 0;
  VYR_TRY(manager->ComputeCompatibility(spec, conflicts));
  if (conflicts != 0)
    return VYR_FAIL("a fillet sub-spec conflicts with the specs of the work studio");
  return manager->AddSpec(spec);
}

void Print(const char* text)
{
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint("%s", text);
}
}  // namespace

VyrEQelStFilletSpec::VyrEQelStFilletSpec()
{
  SetMeshMethod(VyrString(kMeshMethod));
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
}

VyrEQelStFilletSpec::~VyrEQelStFilletSpec()
{
  FreeFeatureSets();
  _EdgeCounts.reset();
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
}

// Clears all parts of the decomposition together, since the starts and offsets index into the face
// and feature lists. The pointers and the set count are reset as well, so a repeated call, as in
// ComputeFeatureSets when it fails, finds nothing left to delete.
void VyrEQelStFilletSpec::FreeFeatureSets()
{
  _Features.RemoveAll();
  delete[] _SetFeatureOffsets;
  _SetFeatureOffsets = nullptr;
  delete[] _SetStarts;
  _SetStarts = nullptr;
  _NbSets = 0;
  _SetFaces.Reset();
}

// Attributes and partitions ----------------------------------------------------------------------

HRESULT VyrEQelStFilletSpec::LoadAttributes(VyrIQelLocalSpecification* localSpecification)
{
  if (!localSpecification)
    return E_INVALIDARG;
  int layers = 0;
  double aspectRatio = 0.0;
  int condense = 0;
  VYR_TRY(localSpecification->GetAttribute("NbLayers", layers));
  VYR_TRY(localSpecification->GetAttribute("AspectRatio", aspectRatio));
  VYR_TRY(localSpecification->GetAttribute("CondenseLayers", condense));
  VYR_TRY(SetLocalSpecification(Name("NbLayers"), 1, &layers));
  VYR_TRY(SetLocalSpecification(Name("MaxAspectRatio"), 1, &aspectRatio));
  // The attribute counts from one and the stored value from zero: 1 becomes 0 and 2 becomes 1.
  // ComputeState accepts just 0 and 1, so an attribute of 0, stored as -1, makes the spec invalid.
  const int condensation = condense - 1;
  VYR_TRY(SetLocalSpecification(Name("CondenseForQuality"), 1, &condensation));
  static const VyrSwitch noImpact("VyrQelNoForceImpactModeOnFilletSpec");
  // A non-zero impact mode is what makes ComputePartitions add the boundary edges. With the switch
  // on, the mode stays as it was.
  if (!noImpact.IsOn())
    SetImpactMode(1);
  return S_OK;
}

// Builds the partition list from the supports and, if the impact mode is not zero, the edges
// around their area. ComputeEdgeConditions counts elements on these edges alone, so without them
// the spec imposes nothing on its surroundings.
HRESULT VyrEQelStFilletSpec::ComputePartitions()
{
  VyrQelStListOfPartitions faces(10);
  const HRESULT read = ReadPartitionsSupport(faces);
  if (FAILED(read))
    return read;
  VyrQelStListOfPartitions partitions(faces);
  if (GetImpactMode() != 0)
    for (VyrIQelStPartition* face : faces)
    {
      unsigned int n = 0;
      // Fathers lead from a face down to its edges, and sons from an edge up to its faces.
      VyrIQelStPartition** fathers = face ? face->GetFathers(n) : nullptr;
      for (unsigned int i = 0; fathers && i < n; ++i)
      {
        VyrIQelStPartition* edge = fathers[i];
        if (!edge || edge->GetDimension() != 1)
          continue;
        // An edge between two of the spec's faces lies inside its area.
        unsigned int nbSons = 0;
        VyrIQelStPartition** sons = edge->GetSons(nbSons);
        int inside = 0;
        for (unsigned int k = 0; sons && k < nbSons; ++k)
          inside += faces.IsIn(sons[k]) ? 1 : 0;
        // The face being walked is one of the edge's sons, so an outer edge counts one. An edge
        // between faces A and B of the spec counts two and is left out.
        if (inside <= 1)
          partitions.Add(edge);
      }
    }
  partitions.RemoveDuplicates();
  SetPartitions(partitions);
  return read;
}

// Claims faces exclusively and shares edges with their element count. Nothing is computed here:
// ComputeEdgeConditions must have filled the map, and an edge asked for before that keeps the
// condition as initialised.
HRESULT VyrEQelStFilletSpec::ComputeMeshCondition(VyrIQelStPartition* partition,
                                                  VyrQelStSpecCondition& condition)
{
  if (!partition)
    return E_INVALIDARG;
  condition.Initialize();
  if (partition->GetDimension() == 2)
    condition.Kind = VyrQelStConditionExclusive;
  else if (partition->GetDimension() == 1 && _EdgeCounts)
  {
    int count = 0;
    // A negative result means that the edge is not in the map. An edge found with a count of zero
    // still gets a shared condition, of zero elements.
    if (_EdgeCounts->Lookup(partition, count) >= 0)
    {
      condition.NbElements = count;
      condition.Kind = VyrQelStConditionShared;
    }
  }
  return S_OK;
}

// Feature sets --------------------------------------------------------------------------------------

HRESULT VyrEQelStFilletSpec::ComputeFeatureSets()
{
  // Everything is rebuilt from the current partitions, so the call can be repeated after they
  // change. No partitions is a success without sets, and partitions without a face give S_FALSE;
  // in both cases _NbSets stays 0 and the loops over the sets do nothing.
  FreeFeatureSets();
  if (GetNumberOfPartitions() == 0)
    return S_OK;
  VyrQelStListOfPartitions partitions(10);
  if (FAILED(GetPartitions(partitions)))
    return S_OK;
  _SetFaces = FacesOf(partitions);
  if (_SetFaces.GetNumberOf() == 0)
    return S_FALSE;
  if (!_Studio)
    return VYR_FAIL("fillet feature sets without a studio");
  int count = 0;
  int* starts = nullptr;
  VyrQelExtIStPartition::ComputeSetOfPartition(_SetFaces, count, starts);
  // The array made by ComputeSetOfPartition belongs to this object from here on, and
  // FreeFeatureSets deletes it. Set s holds the faces from starts[s] up to, but not including,
  // starts[s + 1]: starts of 0, 3 and 5 describe two sets, of three faces and two.
  _SetStarts = starts;
  if (count <= 0 || !_SetStarts)
  {
    FreeFeatureSets();
    return VYR_FAIL("the faces of a fillet spec make no connected set");
  }
  _NbSets = count;
  // There is one entry more than there are sets, so that a loop may read entry set + 1 for the
  // last set too. The closing entry is the final size of _Features.
  _SetFeatureOffsets = new std::int32_t[static_cast<std::size_t>(_NbSets) + 1]();
  for (int set = 0; set < _NbSets; ++set)
  {
    _SetFeatureOffsets[set] = _Features.Size();
    VyrQelStListOfPartitions faces(_SetStarts[set + 1] - _SetStarts[set] + 1);
    for (int k = _SetStarts[set]; k < _SetStarts[set + 1]; ++k)
      faces.Add(_SetFaces[k]);
    VYR_TRY(CollectSetFeatures(faces));
  }
  _SetFeatureOffsets[_NbSets] = _Features.Size();
  return S_OK;
}

// Asks the subset manager for the features of fillet shape on the given faces. The faces are
// passed by tag, and one with tag zero is left out. The features go to the shared _Features list,
// not to a list of this set.
HRESULT VyrEQelStFilletSpec::CollectSetFeatures(VyrQelStListOfPartitions& faces)
{
  if (!_Studio)
    return VYR_FAIL("fillet features collected without a studio");
  if (faces.GetNumberOf() == 0)
    return VYR_FAIL("fillet features collected on no face");
  VyrRawCollint tags;
  for (VyrIQelStPartition* face : faces)
    if (face && face->GetTag() != 0)
      tags.Append(static_cast<int>(face->GetTag()));
  VyrQelStudioSubsetManager* subsets = SubsetsOf(_Studio);
  if (!subsets)
    return VYR_FAIL("fillet features need the studio's subset manager");
  VYR_TRY(subsets->GetGeometricFeatures(tags, _Features, kFilletShape));
  // The fillets that recognition found unmappable go after the others; the walk is on a copy.
  const VyrQelList<VyrQelGeometricFeature> walked(_Features);
  for (VyrQelGeometricFeature* feature : walked)
    if (feature && feature->GetVariant() == kUnmappableFilletVariant)
    {
      _Features.Remove(feature);
      _Features.Append(feature);
    }
  return S_OK;
}

// Sub-specs ---------------------------------------------------------------------------------------

void VyrEQelStFilletSpec::ComputeLayerParameters(double width, FeatureParameters& p) const
{
  // A value is taken when exactly one is stored; otherwise the default stays, so a spec without
  // NbLayers gets 3 layers. The const_cast is needed because this method is const and the
  // accessors are called on a non-const object.
  const auto read = [this](const char* name, auto& value) {
    int count = 0;
    auto* self = const_cast<VyrEQelStFilletSpec*>(this);
    if (SUCCEEDED(self->GetNumberOfValues(Name(name), count)) && count == 1)
      self->GetLocalSpecification(Name(name), 1, &value);
  };
  int layers = kDefaultLayers;
  double maxAspectRatio = kDefaultMaxAspectRatio;
  int condensation = kDefaultCondensation;
  read("NbLayers", layers);
  read("MaxAspectRatio", maxAspectRatio);
  read("CondenseForQuality", condensation);
  p.layers = layers;
  p.maxAspectRatio = maxAspectRatio;
  p.condensation = condensation;
  p.splitMode = _Studio ? _Studio->IsSimplexOnly() : 0;
  p.splitForSag = 1;
  p.splitForInterference = 1;
  p.propagationMode = 2;
  p.forceMapped = 1;
  p.minSize = _Studio ? _Studio->GetMinMeshSize(0) : 0.0;
  p.size = _Studio ? _Studio->GetMeshSize() : 0.0;

  // The layer height; a count from the minimum size below 1 leaves no height, and a ratio limit
  // of 1 or below no reduction.
  if (width > 0.0 && p.layers > 0)
  {
    double h = width / p.layers;
    if (p.minSize > h)
    {
      // With width 10, 5 layers and a minimum size of 3, h is 2 and too low: 10 / (1.1 * 3) is
      // 3.03, cut to 3 layers of height 3.33. With width 3 the quotient is 0.91, so the layer
      // count and h become 0 and the size below is not touched.
      p.layers = static_cast<std::int32_t>(width / (kMinSizeMargin * p.minSize));
      h = p.layers >= 1 ? width / p.layers : 0.0;
    }
    const double A = p.maxAspectRatio;
    // The ratio compares the diagonal of a cell, size by h, with its height. For a size of 50, h
    // of 2 and a limit of 10 it is about 25, so the size drops to sqrt(99) * 2, about 19.9; the
    // diagonal is then 20 and the ratio sits at the limit. Testing h first avoids a division by
    // zero.
    if (h > 0.0 && A > 1.0 && std::sqrt(p.size * p.size + h * h) / h > A)
      p.size = std::sqrt(A * A - 1.0) * h;
  }
  static const VyrSwitch filletSag("VyrQelFilletSag");
  // The sag is a fraction of the size, so it has to be taken after the reduction above: a switch
  // value of 0.1 on a size of 19.9 gives 1.99.
  p.sag = filletSag.IsOn() ? filletSag.DoubleValue(0.0) * p.size : 0.0;
}

// Walks the features of the sets and gathers the sub-specs of their work faces. A feature without
// a single work face, or whose sub-spec cannot be made, is passed over and the walk goes on, so
// S_OK does not mean that each fillet has a sub-spec. Faces still unmeshed later are taken up by
// the frontal pass of MeshFeatureSets.
HRESULT VyrEQelStFilletSpec::BuildSubSpecs(VyrQelList<VyrIQelStSpec>& subSpecs)
{
  if (!_Studio)
    return VYR_FAIL("fillet sub-specs without a studio");
  VYR_TRY(ComputeFeatureSets());
  VyrQelStudioSubsetManager* subsets = SubsetsOf(_Studio);
  VyrIQelStudio* work = subsets ? subsets->GetWorkStudio() : nullptr;
  if (!work)
    return VYR_FAIL("fillet sub-specs need the work studio of the subset manager");
  for (int set = 0; set < _NbSets; ++set)
    for (int k = _SetFeatureOffsets[set]; k < _SetFeatureOffsets[set + 1]; ++k)
    {
      VyrQelGeometricFeature* feature = _Features[k];
      VyrIQelStPartition* face = feature ? WorkFace(work, *feature) : nullptr;
      if (!face)
        continue;
      // A work face that already has an active spec keeps it, so a repeated build reuses the
      // sub-specs registered earlier instead of adding rivals.
      if (VyrIQelStSpec* active = face->GetActiveSpec())
      {
        subSpecs.AddUnique(active);
        continue;
      }
      // Zero-filled because the result of the next call is not checked: if no width is written,
      // ComputeLayerParameters sees 0 and leaves layers and size unadjusted.
      double width[2] = {};
      feature->GetGeometricParameter(kWidthParameter, width);
      FeatureParameters parameters;
      ComputeLayerParameters(width[0], parameters);
      VyrIQelStSpec* spec = nullptr;
      HRESULT made = E_FAIL;
      if (feature->GetVariant() == kUnmappableFilletVariant)
      {
        made = CreateFrontalSubSpec(work, parameters, face, spec);
        if (FAILED(made))
          Print("Failed to set frontal spec!!! \n");
      }
      else
      {
        VyrListPtr<VyrQelPointOnSupport> points;
        VyrRawCollint tags;
        VyrQelStListOfPartitions corners(4);
        // If the points cannot be read, the corner list stays empty and the mapped-free sub-spec
        // is still attempted.
        if (SUCCEEDED(feature->GetPoints(points, tags, kWorkStudioTags)))
          corners.Add(work, tags, 0);
        made = CreateMappedFreeSubSpec(work, parameters, face, corners, spec);
        if (FAILED(made))
          Print("Failed to set fillet spec!!! \n");
      }
      if (spec && SUCCEEDED(made))
        subSpecs.AddUnique(spec);
      // The creators may hand back a spec even when they fail at a later step, so the reference is
      // released on both paths, after the spec has been listed.
      if (spec)
        spec->Release();
    }
  // RemoveSubSpecs relies on this count to know whether there is anything to unregister.
  _NbSubSpecs = subSpecs.Size();
  return S_OK;
}

// Creates a frontal spec for one work face, sets it up and registers it. Registration comes last,
// so the compatibility check runs on a spec that already has its sizes and its face. When a step
// after creation fails, spec is not null and the caller still has to release it.
HRESULT VyrEQelStFilletSpec::CreateFrontalSubSpec(VyrIQelStudio* workStudio,
                                                  const FeatureParameters& parameters,
                                                  VyrIQelStPartition* face, VyrIQelStSpec*& spec)
{
  spec = nullptr;
  VyrQelStSpecsManager* manager = workStudio ? workStudio->GetSpecManager() : nullptr;
  if (!manager)
    return VYR_FAIL("the work studio has no specs manager for a frontal fillet sub-spec");
  const char* type = parameters.splitMode ? "VyrQelStudioFrontTriaSpecObj" : "VyrQelStudioFrontQuadSpecObj";
  if (FAILED(manager->CreateSpec(type, spec)) || !spec)
    return VYR_FAIL("no frontal spec for a fillet sub-spec");
  spec->SetStudio(workStudio);
  spec->SetMeshMethod(VyrString("Frontal"));
  spec->SetKeepOnFailure(0);
  VYR_TRY(spec->SetLocalSpecification(Name("MeshSize"), 1, &parameters.size));
  VYR_TRY(spec->SetLocalSpecification(Name("MinSize"), 1, &parameters.minSize));
  VyrQelStListOfPartitions faces(1);
  faces.Add(face);
  VYR_TRY(spec->SetPartitions(faces));
  return RegisterInWorkStudio(manager, spec);
}

// Passes the layer parameters on under the names of the mapped-free spec, then the face, then the
// corners as partitions, and registers last. Ownership on failure is as in CreateFrontalSubSpec: a
// spec that was created goes back to the caller.
HRESULT VyrEQelStFilletSpec::CreateMappedFreeSubSpec(VyrIQelStudio* workStudio, const FeatureParameters& p,
                                                     VyrIQelStPartition* face,
                                                     VyrQelStListOfPartitions& corners, VyrIQelStSpec*& spec)
{
  spec = nullptr;
  VyrQelStSpecsManager* manager = workStudio ? workStudio->GetSpecManager() : nullptr;
  if (!manager)
    return VYR_FAIL("the work studio has no specs manager for a mapped-free fillet sub-spec");
  if (FAILED(manager->CreateSpec("VyrQelStudioMappedFreeSpecObj", spec)) || !spec)
    return VYR_FAIL("no mapped-free spec for a fillet sub-spec");
  spec->SetStudio(workStudio);
  spec->SetMeshMethod(VyrString(kMeshMethod));
  spec->SetKeepOnFailure(0);
  const auto integer = [&](const char* name, std::int32_t value) {
    const int v = value;
    return spec->SetLocalSpecification(Name(name), 1, &v);
  };
  const auto real = [&](const char* name, double value) {
    return spec->SetLocalSpecification(Name(name), 1, &value);
  };
  VYR_TRY(integer("Layers", p.layers));
  VYR_TRY(real("MaxAspectRatio", p.maxAspectRatio));
  VYR_TRY(integer("CondenseForQuality", p.condensation));
  VYR_TRY(integer("PropagationMode", p.propagationMode));
  VYR_TRY(integer("ForceMapped", p.forceMapped));
  VYR_TRY(real("SizeValue", p.size));
  VYR_TRY(real("MinSizeValue", p.minSize));
  VYR_TRY(real("ASagValue", p.sag));
  VYR_TRY(integer("SplitMode", p.splitMode));
  static const VyrSwitch splitForSag("VyrQelSplitFilletSag");
  static const VyrSwitch splitForInter("VyrQelSplitFilletInter");
  // The two split settings are sent just when their switch is on. Otherwise the sub-spec is left
  // with its own values, although the parameters hold 1 for both.
  if (splitForSag.IsOn())
    VYR_TRY(integer("SplitForSag", p.splitForSag));
  if (splitForInter.IsOn())
    VYR_TRY(integer("SplitForInter", p.splitForInterference));
  VYR_TRY(integer("IncrementalMode", 1));
  VyrQelStListOfPartitions faces(1);
  faces.Add(face);
  VYR_TRY(spec->SetPartitions(faces));
  VYR_TRY(spec->SetLocalSpecification(Name("Corners"), corners));
  return RegisterInWorkStudio(manager, spec);
}

// Edge counts and state ---------------------------------------------------------------------------

HRESULT VyrEQelStFilletSpec::ComputeEdgeConditions()
{
  // The counts are computed once, until a reset or MeshFeatureSets clears the flag. S_FALSE is a
  // success code, so ComputeState goes on with the counts already there.
  if (_EdgeConditionsComputed)
    return S_FALSE;
  VyrQelList<VyrIQelStSpec> subSpecs;
  BuildSubSpecs(subSpecs);

  _EdgeCounts.reset();
  VyrQelStListOfPartitions partitions(10);
  if (FAILED(GetPartitions(partitions)))
    return S_OK;
  VyrQelStListOfPartitions edges(partitions);
  edges.FilterDimension(1);
  if (edges.GetNumberOf() > 0)
  {
    _EdgeCounts = std::make_unique<VyrQelMapPtrToInt>(32, 100);
    // Each edge starts at zero. Being in the map also marks it as an edge of this spec: work edges
    // whose counterpart is not found there are ignored below.
    for (VyrIQelStPartition* edge : edges)
      _EdgeCounts->Add(edge, 0);
    for (VyrIQelStSpec* sub : subSpecs)
    {
      VyrQelStListOfPartitions subPartitions(2);
      if (!sub || FAILED(sub->GetPartitions(subPartitions)) || subPartitions.GetNumberOf() == 0)
        continue;
      VyrIQelStPartition* face = subPartitions[0];
      VyrIQelStudio* work = face ? face->GetStudio() : nullptr;
      unsigned int n = 0;
      VyrIQelStPartition** fathers = face ? face->GetFathers(n) : nullptr;
      for (unsigned int i = 0; fathers && i < n; ++i)
      {
        VyrIQelStPartition* e = fathers[i];
        // The sub-specs hold partitions of the work studio while the map is keyed by this studio's
        // edges, so each work edge is translated to its exported counterpart.
        auto* E = e && e->GetDimension() == 1 ? static_cast<VyrIQelStPartition*>(e->GetExported()) : nullptr;
        int value = 0;
        if (!E || _EdgeCounts->Lookup(E, value) < 0)
          continue;
        // An edge held by another spec takes that spec's count: the actual number if it is meshed,
        // else the number its condition asks for. The value is replaced and not added to, so
        // meeting the same edge again does not double it.
        VyrIQelStSpec* active = E->GetActiveSpec();
        if (active && active != this)
        {
          if (E->GetMeshState() == VyrQelStMeshMeshed)
            value = E->GetNumberOf(1);
          else
          {
            VyrQelStSpecCondition condition;
            active->ComputeMeshCondition(E, condition);
            value = condition.NbElements;
          }
          _EdgeCounts->ModifyValue(E, value);
          continue;
        }
        VyrQelStSpecCondition condition;
        sub->ComputeMeshCondition(e, condition);
        int count = condition.NbElements;
        // The sub-spec asks for no count, so one is worked out from the edge and a size: the
        // sub-spec's MeshSize if that is positive, else the work studio's mesh size.
        if (count <= 0)
        {
          double size = 0.0;
          int nbSizes = 0;
          if (SUCCEEDED(sub->GetNumberOfValues(Name("MeshSize"), nbSizes)) && nbSizes >= 1)
            sub->GetLocalSpecification(Name("MeshSize"), 1, &size);
          if (size <= 0.0 && work)
            size = work->GetMeshSize();
          double length = 0.0;
          int minEdges = 0;
          VyrQelStMesher1D::GetNbEdges(e, size, length, count, minEdges, 0.0, 0);
        }
        // Counts are added up because several work edges may export to one studio edge: pieces of
        // 4 and 3 elements make 7.
        _EdgeCounts->ModifyValue(E, value + count);
      }
    }
  }
  _EdgeConditionsComputed = 1;
  return S_OK;
}

// Starts from invalid and is raised as the tests pass: at least one face, one layer or more, a
// ratio of at least 1, a condensation of 0 or 1. It is more than a query, since
// ComputeEdgeConditions may create and register sub-specs in the work studio. The answer lies in
// state; the result is S_OK throughout.
HRESULT VyrEQelStFilletSpec::ComputeState(VyrQelStSpecState& state)
{
  state = VyrQelStSpecInvalid;
  if (!_Studio)
    return S_OK;
  VyrQelStListOfPartitions partitions(10);
  if (FAILED(GetPartitions(partitions)))
    return S_OK;
  const VyrQelStListOfPartitions faces = FacesOf(partitions);
  if (faces.GetNumberOf() == 0)
    return S_OK;
  int count = 0;
  int layers = 0;
  if (FAILED(GetNumberOfValues(Name("NbLayers"), count)) || count < 1 ||
      FAILED(GetLocalSpecification(Name("NbLayers"), 1, &layers)) || layers < 1)
    return S_OK;
  double maxAspectRatio = 0.0;
  if (FAILED(GetNumberOfValues(Name("MaxAspectRatio"), count)) || count < 1 ||
      FAILED(GetLocalSpecification(Name("MaxAspectRatio"), 1, &maxAspectRatio)) || maxAspectRatio < 1.0)
    return S_OK;
  int condensation = -1;
  if (FAILED(GetNumberOfValues(Name("CondenseForQuality"), count)) || count < 1 ||
      FAILED(GetLocalSpecification(Name("CondenseForQuality"), 1, &condensation)) || condensation < 0 ||
      condensation > 1)
    return S_OK;
  if (FAILED(ComputeEdgeConditions()))
    return S_OK;
  state = VyrQelStSpecValid;
  for (VyrIQelStPartition* face : faces)
    if (face->GetMeshState() != VyrQelStMeshMeshed)
      return S_OK;
  state = VyrQelStSpecMeshed;
  return S_OK;
}

// Meshing -----------------------------------------------------------------------------------------

HRESULT VyrEQelStFilletSpec::MeshFeatureSets()
{
  if (!_Studio)
    return VYR_FAIL("a fillet spec meshed without a studio");
  VyrQelStListOfPartitions partitions(10);
  if (FAILED(GetPartitions(partitions)))
    return S_OK;
  VyrQelStListOfPartitions faces = FacesOf(partitions);

  // The boundary first, each piece by its own spec.
  VyrQelStListOfPartitions boundary(20);
  faces.GetAllFathers(boundary);
  boundary.RemoveDuplicates();
  boundary.SortByDimension();
  VyrQelStSpecsManager* manager = _Studio->GetSpecManager();
  // Edges of other specs are meshed first so that the recount below finds their actual element
  // numbers. Edges without a spec, or held by this one, are left alone here.
  for (VyrIQelStPartition* partition : boundary)
  {
    if (!partition || partition->GetDimension() > 1 || partition->GetMeshState() == VyrQelStMeshMeshed)
      continue;
    VyrIQelStSpec* active = partition->GetActiveSpec();
    if (active && active != this && manager)
      manager->ExecuteSpec(active);
  }

  // The counts may date from before the boundary was meshed. The flag must be cleared with the
  // map; otherwise ComputeEdgeConditions would return at once and leave no counts.
  _EdgeCounts.reset();
  _EdgeConditionsComputed = 0;
  ComputeEdgeConditions();

  VyrQelStudioSubsetManager* subsets = SubsetsOf(_Studio);
  if (!subsets)
    return VYR_FAIL("a fillet spec meshes through the studio's subset manager");
  subsets->Mesh(&faces);

  // What the fillets left empty is meshed whole by a frontal spec that is never registered.
  HRESULT result = S_OK;
  FeatureParameters parameters;
  ComputeLayerParameters(kNoWidth, parameters);
  for (int set = 0; set < _NbSets && SUCCEEDED(result); ++set)
  {
    VyrQelStListOfPartitions empty(4);
    for (int k = _SetStarts[set]; k < _SetStarts[set + 1]; ++k)
      if (_SetFaces[k] && _SetFaces[k]->GetMeshState() != VyrQelStMeshMeshed)
        empty.FindOrAdd(_SetFaces[k]);
    if (empty.GetNumberOf() == 0)
      continue;
    VyrIQelStudio* studio = empty[0]->GetStudio();
    VyrQelStSpecsManager* setManager = studio ? studio->GetSpecManager() : nullptr;
    if (!setManager)
      continue;
    VyrIQelStSpec* frontal = nullptr;
    const char* type = parameters.splitMode ? "VyrQelStudioFrontTriaSpecObj" : "VyrQelStudioFrontQuadSpecObj";
    if (FAILED(setManager->CreateSpec(type, frontal)) || !frontal)
    {
      result = VYR_FAIL("no frontal spec to mesh the faces a fillet spec left empty");
      break;
    }
    VyrIQelStSpec_var held;
    // The holder takes over the reference from CreateSpec, so the spec is released at the end of
    // each turn, whatever meshing gives.
    held.Attach(frontal);
    frontal->SetStudio(studio);
    const double size = parameters.size > 0.0 ? parameters.size : studio->GetMeshSize();
    const double minSize = parameters.minSize > 0.0 ? parameters.minSize : studio->GetMinMeshSize(0);
    frontal->SetLocalSpecification(Name("MeshSize"), 1, &size);
    frontal->SetLocalSpecification(Name("MinSize"), 1, &minSize);
    for (VyrIQelStPartition* face : empty)
    {
      // A face that is not in the meshed state may still carry elements of a partial attempt, so
      // it is emptied before the frontal spec fills it.
      face->Empty(0);
      frontal->UpdateMesh(face);
    }
  }

  // Planned counts give way to the numbers the edges now carry, so that later conditions describe
  // the mesh as it is. Faces are not in the map, and the lookup skips them.
  if (_EdgeCounts)
    for (VyrIQelStPartition* edge : partitions)
    {
      int count = 0;
      if (edge && _EdgeCounts->Lookup(edge, count) >= 0 && edge->GetNumberOf(1) != count)
        _EdgeCounts->ModifyValue(edge, edge->GetNumberOf(1));
    }
  return result;
}

HRESULT VyrEQelStFilletSpec::UpdateMesh(VyrIQelStPartition* partition)
{
  if (partition)
    return VYR_FAIL("a fillet spec meshes all its faces at once, not one partition");
  if (!_Studio)
    return VYR_FAIL("a fillet spec meshed without a studio");
  VYR_TRY(MeshFeatureSets());
  VyrQelStListOfPartitions partitions(10);
  GetPartitions(partitions);
  for (VyrIQelStPartition* face : FacesOf(partitions))
  {
    face->ResetAttributes();
    face->SetSmoothable(0, 1);
    face->SetTopoOptimizable(0, 1);
  }
  return UpdateTimeStamp();
}

// Resets ------------------------------------------------------------------------------------------

HRESULT VyrEQelStFilletSpec::RemoveSubSpecs()
{
  if (!_Studio)
    return VYR_FAIL("fillet sub-specs removed without a studio");
  if (_NbSubSpecs < 1)
    return S_FALSE;
  // The sub-specs are found again through the features, which are rebuilt since they may have been
  // freed or be out of date. If that fails, the list is emptied and nothing is unregistered.
  if (FAILED(ComputeFeatureSets()))
    _Features.RemoveAll();
  VyrQelStudioSubsetManager* subsets = SubsetsOf(_Studio);
  VyrIQelStudio* work = subsets ? subsets->GetWorkStudio() : nullptr;
  VyrQelStSpecsManager* manager = work ? work->GetSpecManager() : nullptr;
  if (!manager)
    return VYR_FAIL("fillet sub-specs removed without the work studio's specs manager");
  // The specs are gathered before the first is unregistered, because unregistering can change what
  // is active on a face. AddUnique keeps a spec found on several faces from being unregistered
  // twice.
  VyrQelList<VyrIQelStSpec> actives;
  for (VyrQelGeometricFeature* feature : _Features)
  {
    VyrIQelStPartition* face = feature ? WorkFace(work, *feature) : nullptr;
    if (face && face->GetActiveSpec())
      actives.AddUnique(face->GetActiveSpec());
  }
  for (VyrIQelStSpec* spec : actives)
    manager->UnRegisterSpec(spec, 0, 0);
  _NbSubSpecs = 0;
  return S_OK;
}

HRESULT VyrEQelStFilletSpec::ResetComputation()
{
  RemoveSubSpecs();
  _EdgeCounts.reset();
  _EdgeConditionsComputed = 0;
  return VyrQelExtIStSpec::ResetComputation();
}

// RemoveSubSpecs rebuilds the feature sets from the current partitions, so it has to run before
// the base reset, and FreeFeatureSets after it, to drop the sets just rebuilt.
HRESULT VyrEQelStFilletSpec::ResetSupport()
{
  RemoveSubSpecs();
  FreeFeatureSets();
  return VyrQelExtIStSpec::ResetSupport();
}
