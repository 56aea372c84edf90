// The boundary-layer spec: its load from the host, the distribution of the curve (washer mode
// included), its state against the face specs around it, the meshing of the curve and the rows
// built after the faces are meshed.
#include "VyrEQelStBoundaryLayerSpec.h"

#include "VyrFillDictionary.h"
#include "VyrIQelFeatureRecognitionServices.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelError.h"
#include "VyrQelMath.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStCondenseLayer.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMeshState.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStNode.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStSpecTools.h"
#include "VyrQelStSpecValues.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStTypeOfObject.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTyped.h"

#include <algorithm>
#include <new>
#include <numeric>
#include <vector>

// Prescribes the nodes of a curve, then builds rows of elements of given heights on the faces
// along it. Loading turns the host's values into named attributes (SizeValue or NbElements,
// NbRows, SizeLayers), which the later steps read back. ComputeDistribution hands a size or a
// count to a 1D mesher, and Simulate caches the resulting edge counts for the state and the mesh
// condition. StartSimulation fills _EdgePartitions, which UpdateMesh, OptimizeMesh and GetContent
// loop over, so a simulation has to come before them. OptimizeMesh freezes the surroundings of
// each curve, condenses the rows and finally releases the triangles.
VYR_DEFINE_EXTENSION(VyrEQelStBoundaryLayerSpec, VyrIQelStSpec, "VyrQelStudioBoundaryLayerSpec",
                     "VyrQelStudioBoundaryLayerSpecObj", "VyrQelStudioBoundaryLayerSpec_Memory");
VYR_REGISTER_BOA(VyrIQelStSpec, VyrEQelStBoundaryLayerSpec);

namespace
{
using VyrQelStSpecTools::AdjacentFaces;
using VyrQelStSpecTools::DisplayName;
using VyrQelStSpecTools::InnerAbscissas;
using VyrQelStSpecTools::IsKindOf;
using VyrQelStSpecTools::RegisterError;
using VyrQelStSpecTools::TakeComputedPoints;
using Values = VyrQelStSpecValues;

// Also the length of the table of height names in LoadAttributes, so a larger value needs a name
// for each new row there.
constexpr int kMaxRows = 3;  // from the host; a fourth comes only from the extra layer
// Multiplies the geometric tolerance that is added to the minimum size for washers: a minimum of
// 1.0 and a tolerance of 0.01 give 1.05.
constexpr double kToleranceFactor = 5.0;

// Values of the host's Type attribute. LoadAttributes compares with "less than ElementCount", so a
// negative value also takes the studio size; a value above 3 matches no branch, and neither
// SizeValue nor NbElements is written.
enum LoadType : int
{
  StudioSize = 1,  // 0 and 1
  ElementCount = 2,
  ExplicitSize = 3,
};

// The face specs next to which rows can be built.
constexpr const char* kLayerFaceSpecs[] = {
    "VyrQelStudioFrontQuadSpecObj", "VyrQelStudioFrontQuadNewSpecObj",   "VyrQelStudioFrontQuadOnlySpecObj",
    "VyrQelStBestMeshSpecObj",      "VyrQelStInstantMeshSpecObj",        "VyrQelStPlanyxSpecObj",
    "VyrQelStudioFrontQuadSplitSpecObj",
};

// Height of the optional fourth row; LoadAttributes adds that row only when the value is above
// 0.0. The switch object is built at the first call and kept for the later ones.
double ExtraLayer()
{
  static const VyrSwitch extra("VyrQelStudioCurvedExtraLayer");
  return extra.DoubleValue(0.0);
}

// The nodes of the elements linked to the nodes of `front`, joined to it, `rings` times; the
// elements met are gathered.
void GrowRings(VyrQelStListOfObjects& front, int rings, VyrQelStListOfObjects& elements)
{
  // Each ring starts from the front that the previous one enlarged. On a regular quadrangle mesh,
  // a line of nodes with two rings gathers the two nearest rows of elements on each side of the
  // line.
  for (int ring = 0; ring < rings; ++ring)
  {
    // The cast to a node is valid only after the type test, because the list holds plain objects.
    for (VyrQelStObject* object : front)
      if (object && object->GetType() == VyrQelStTypeNode)
        static_cast<VyrQelStNode*>(object)->GetLinkedFaces(elements, nullptr);
    // Neighbouring nodes share elements, so the same element arrives several times; duplicates go
    // before each element is opened into its nodes.
    elements.RemoveDuplicates();
    // The front grows here, outside the loop that walks it. Elements of earlier rings are visited
    // again, and the nodes they repeat are removed after the loop.
    for (VyrQelStObject* element : elements)
    {
      VyrQelStListOfObjects nodes;
      VyrQelStListOfObjects edges;
      element->GetNodesAndEdges(nodes, edges);
      front.Add(nodes);
    }
    front.RemoveDuplicates();
  }
}

// The fathers of a face element are its edges, so three of them mean a triangle, with or without
// mid-side nodes. The face must not be null.
bool IsTriangle(VyrQelStObject* face)
{
  short n = 0;
  face->GetFathers(n);
  return n == 3;
}
}  // namespace

VyrEQelStBoundaryLayerSpec::VyrEQelStBoundaryLayerSpec()
{
  // The destructor makes the matching call with 2, so the two calls have to stay paired and use
  // the same name.
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelStBoundaryLayerSpec");
}

VyrEQelStBoundaryLayerSpec::~VyrEQelStBoundaryLayerSpec()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelStBoundaryLayerSpec");
  // The counts are a new[] array owned by this object. Without a simulation the pointer may be
  // null, which delete[] accepts.
  delete[] _EdgeCounts;
}

// Load ------------------------------------------------------------------------------------------

HRESULT VyrEQelStBoundaryLayerSpec::LoadAttributes(VyrIQelLocalSpecification* localSpecification)
{
  if (!localSpecification)
    return E_INVALIDARG;
  // The type is not read from the host, because ComputeDistribution of this class builds nothing
  // but an iso distribution.
  VYR_TRY(Values::WriteText(this, "DistributionType", "Isometric"));
  int type = 0;
  // A host without a Type attribute is treated as type 0, which means the studio's mesh size.
  if (FAILED(localSpecification->GetAttribute("Type", type)))
    type = 0;
  if (type < ElementCount)
  {
    // This branch alone takes its value from the studio; a count or an explicit size is loaded
    // without one.
    if (!_Studio)
      return VYR_FAIL("the boundary layer has no studio to build its elements in");
    VYR_TRY(Values::WriteDouble(this, "SizeValue", _Studio->GetMeshSize()));
  }
  else if (type == ElementCount)
  {
    int count = 0;
    VYR_TRY(localSpecification->GetAttribute("NbElements", count));
    VYR_TRY(Values::WriteInt(this, "NbElements", count));
  }
  else if (type == ExplicitSize)
  {
    double size = 0.0;
    VYR_TRY(localSpecification->GetAttribute("Size", size));
    VYR_TRY(Values::WriteDouble(this, "SizeValue", size));
  }

  // Unlike Type, the number of rows is mandatory: if the host cannot give it, the load fails. Zero
  // rows are accepted, and then no SizeLayers are written.
  int rows = 0;
  VYR_TRY(localSpecification->GetAttribute("NbRows", rows));
  VYR_TRY(Values::WriteInt(this, "NbRows", rows));
  if (rows > kMaxRows)
    return VYR_FAIL("the boundary layer asks for more rows than it can hold");
  if (rows >= 1)
  {
    // These strings are lookup keys in the host's specification, spelling included; changing a
    // letter would ask for another attribute. Row i reads names[i], which the check against
    // kMaxRows keeps inside the table.
    static const char* const names[kMaxRows] = {"Heigth1", "Heigth2", "Heigth3"};
    std::vector<double> heights;
    for (int i = 0; i < rows; ++i)
    {
      double height = 0.0;
      VYR_TRY(localSpecification->GetAttribute(names[i], height));
      heights.push_back(height);
    }
    VYR_TRY(Values::WriteDoubles(this, "SizeLayers", heights));
  }
  // The extra row is added to exactly three rows and is ignored for fewer. Heights 1, 2, 3 with an
  // extra height of 0.5 give NbRows 4 and SizeLayers 1, 2, 3, 0.5.
  if (ExtraLayer() > 0.0 && rows == kMaxRows)
  {
    std::vector<double> heights;
    VYR_TRY(Values::ReadDoubles(this, "SizeLayers", heights));
    // Fixing the length at three first makes sure that the extra height lands in fourth place,
    // whatever number of values was read back.
    heights.resize(kMaxRows, 0.0);
    heights.push_back(ExtraLayer());
    VYR_TRY(Values::WriteInt(this, "NbRows", kMaxRows + 1));
    VYR_TRY(Values::WriteDoubles(this, "SizeLayers", heights));
  }
  return SetImpactMode(1);
}

// Distribution ----------------------------------------------------------------------------------

HRESULT VyrEQelStBoundaryLayerSpec::ComputeDistribution(VyrIQelStSpec* spec, VyrQelStMesher1D& mesher)
{
  if (!spec)
    return E_INVALIDARG;
  VyrIQelStPartition* support = mesher.GetSupport();
  if (!support)
    return VYR_FAIL("the mesher has no support");
  int minimal = 0;
  VyrQelStMesher1D::ComputeMinMeshEdge(support, minimal);
  VyrQelStIsoDistribution distribution;
  distribution.Size = Values::ReadDouble(spec, "SizeValue", 0.0);
  distribution.NbEdges = Values::ReadInt(spec, "NbElements", 0);
  // The larger of the spec's own minimum and the one the support needs is kept: 2 and 3 give 3.
  distribution.MinNbEdges = std::max(Values::ReadInt(spec, "NbMinEdges", 0), minimal);

  // The washer mode is on when the attribute holds exactly one value; the value itself is not
  // looked at. Otherwise the mesher gets the size and the count as they were read.
  if (Values::Count(spec, "WasherMode") != 1)
    return mesher.Compute(distribution);

  VyrQelStListOfPartitions edges(10);
  spec->GetPartitions(edges);
  edges.FilterDimension(1);
  if (edges.GetNumberOf() == 0)
    return S_FALSE;
  VyrIQelStudio* studio = spec->GetStudio();
  if (!studio)
    return E_UNEXPECTED;

  // A count given by the user wins: the hole is examined only when the count is zero or less.
  if (distribution.NbEdges <= 0)
  {
    VyrIQelFeatureRecognitionServices* services = studio->GetFeatureRecognitionServices();
    if (!services)
      return E_UNEXPECTED;
    // All edges of the curve are submitted together, since a hole cut into several arcs is a
    // circle only as a whole.
    VyrRawCollint tags;
    for (VyrIQelStPartition* edge : edges)
      if (edge)
        tags.Append(static_cast<int>(edge->GetTag()));
    bool circular = false;
    double perimeter = 0.0;
    double diameter = 0.0;
    // If the recognition fails or finds no circle, the size or minimum read above goes on to the
    // mesher unchanged.
    if (SUCCEEDED(services->IsCircularHole(tags, circular, perimeter, diameter)) && circular)
    {
      std::vector<double> heights;
      if (FAILED(Values::ReadDoubles(spec, "SizeLayers", heights)))
        return E_OUTOFMEMORY;
      // The washer formula takes the radius, hence half the diameter, and a minimum size raised by
      // a margin of kToleranceFactor tolerances.
      const int nodes = VyrQelMath::NbNodesForWasher(
          diameter * 0.5, static_cast<int>(heights.size()), heights.data(), studio->GetMeshSize(),
          studio->GetMinMeshSize(1) + kToleranceFactor * studio->GetGeometricTolerance());
      // The washer count is used only when it exceeds the minimum. The size is then cleared so
      // that the count alone describes the distribution.
      if (nodes > distribution.MinNbEdges)
      {
        distribution.NbEdges = nodes;
        distribution.Size = 0.0;
      }
    }
  }

  // The count is shared between the partitions of the curve, each getting an equal part.
  const int parts = edges.GetNumberOf();
  // Odd counts are rounded up to even before the division: 7 edges over two halves become 8, then
  // 4 each. The minimum follows the same path but stays at or above the support's own: 5 becomes
  // 6, then 3. A count of 0 stays 0, which leaves the size in charge.
  if (parts > 1)
  {
    if (distribution.NbEdges % 2 != 0)
      ++distribution.NbEdges;
    distribution.NbEdges /= parts;
    if (distribution.MinNbEdges % 2 != 0)
      ++distribution.MinNbEdges;
    distribution.MinNbEdges = std::max(distribution.MinNbEdges / parts, minimal);
  }
  // Success is judged by the outcome: the lengths are fetched only to learn how many edges there
  // are, and none at all is a failure. The fetched array has to be deleted here.
  mesher.Compute(distribution);
  int n = 0;
  double* lengths = nullptr;
  const HRESULT fetched = mesher.GetEdgesLength(n, lengths);
  delete[] lengths;
  return SUCCEEDED(fetched) && n > 0 ? S_OK : E_FAIL;
}

HRESULT VyrEQelStBoundaryLayerSpec::ComputeDistribution(VyrQelStMesher1D& mesher)
{
  return ComputeDistribution(this, mesher);
}

HRESULT VyrEQelStBoundaryLayerSpec::ComputeDistribution(VyrIQelStPartition* partition, int& count,
                                                        VyrQelPointOnSupport**& points)
{
  count = 0;
  points = nullptr;
  if (!partition)
    return E_INVALIDARG;
  VyrQelStMesher1D mesher;
  VYR_TRY(mesher.SetSupport(partition));
  ComputeDistribution(this, mesher);
  // The mesher is local to this method, so the points have to be taken over from it before it goes
  // out of scope.
  TakeComputedPoints(mesher, count, points);
  return S_OK;
}

HRESULT VyrEQelStBoundaryLayerSpec::StartSimulation()
{
  // The result tells Simulate what to do: S_OK means fresh counts set to zero that must be filled,
  // S_FALSE means that there is nothing to fill, either because the cache still holds or because
  // the partitions cannot be read.
  if (_State > 0 && _EdgeCounts)
    return S_FALSE;
  delete[] _EdgeCounts;
  _EdgeCounts = nullptr;
  _EdgePartitions.Reset();
  VyrQelStListOfPartitions partitions(10);
  if (FAILED(GetPartitions(partitions)))
    return S_FALSE;
  // Only curves are kept. A curve's position in this list is also its index in _EdgeCounts, so
  // both must be rebuilt together.
  for (VyrIQelStPartition* partition : partitions)
    if (partition && partition->GetDimension() == 1)
      _EdgePartitions.Add(partition);
  // At least one slot is allocated, so that a pointer that is not null marks the preparation as
  // done even without curves. The trailing parentheses set the counts to zero.
  _EdgeCounts = new (std::nothrow) std::int32_t[static_cast<std::size_t>(std::max(_EdgePartitions.GetNumberOf(), 1))]();
  if (!_EdgeCounts)
    return E_OUTOFMEMORY;
  return S_OK;
}

HRESULT VyrEQelStBoundaryLayerSpec::Simulate()
{
  // S_FALSE from the preparation is turned into S_OK, because a cache that still holds is no
  // problem for the caller; only a real failure is passed on.
  if (const HRESULT started = StartSimulation(); started != S_OK)
    return FAILED(started) ? started : S_OK;
  for (int i = 0; i < _EdgePartitions.GetNumberOf(); ++i)
  {
    VyrQelStMesher1D mesher;
    VYR_TRY(mesher.SetSupport(_EdgePartitions[i]));
    VYR_TRY(ComputeDistribution(mesher));
    // One more than the number of computed points: 4 points give a count of 5.
    _EdgeCounts[i] = mesher.GetNbComputedPoints() + 1;
  }
  return S_OK;
}

// Spec operations -------------------------------------------------------------------------------

HRESULT VyrEQelStBoundaryLayerSpec::ComputeMeshCondition(VyrIQelStPartition* partition,
                                                         VyrQelStSpecCondition& condition)
{
  // Initialised before the checks, so the caller has a defined condition even when the method
  // fails.
  condition.Initialize();
  if (!partition)
    return E_INVALIDARG;
  VYR_TRY(Simulate());
  // Simulate also returns S_OK when the partitions could not be read, and then there are no counts
  // to index.
  if (!_EdgeCounts)
    return E_UNEXPECTED;
  // A partition that is not one of the curves is no error: it gets the initialised condition and
  // S_OK.
  const int index = _EdgePartitions.Find(partition);
  if (index >= 0)
  {
    condition.Kind = VyrQelStConditionExclusive;
    condition.NbElements = _EdgeCounts[index];
  }
  return S_OK;
}

HRESULT VyrEQelStBoundaryLayerSpec::ComputeAbscissa(VyrIQelStPartition* partition, int& count, double*& abscissas)
{
  count = 0;
  abscissas = nullptr;
  if (!partition)
    return E_INVALIDARG;
  // Membership is tested on the tags and not on _EdgePartitions, so no simulation has to run
  // first.
  bool known = false;
  for (std::uint32_t i = 0; i < _NbPartitions && _PartitionTags; ++i)
    known = known || _PartitionTags[i] == partition->GetTag();
  if (_NbPartitions == 0 || !known)
    return VYR_FAIL("the partition is not one of the boundary layer's");
  VyrQelStMesher1D mesher;
  VYR_TRY(mesher.SetSupport(partition));
  ComputeDistribution(this, mesher);
  // Without computed points there is no inner abscissa, and the caller gets S_OK with a count of 0
  // and a null array.
  if (mesher.GetNbComputedPoints() == 0)
    return S_OK;
  std::vector<double> inner;
  VYR_TRY(InnerAbscissas(mesher, inner));
  // The array passes to the caller, who has to free it with delete[]. The count is set last, so it
  // is above zero only with a filled array.
  abscissas = new (std::nothrow) double[inner.size()];
  if (!abscissas)
    return E_OUTOFMEMORY;
  std::copy(inner.begin(), inner.end(), abscissas);
  count = static_cast<int>(inner.size());
  return S_OK;
}

int VyrEQelStBoundaryLayerSpec::GetSupportDimension()
{
  return 1;
}

int VyrEQelStBoundaryLayerSpec::IsMultiSupports()
{
  return 1;
}

int VyrEQelStBoundaryLayerSpec::IsOptimized()
{
  // One face that is not optimised is enough for 0. With no curves, or curves without adjacent
  // faces, the answer is 1.
  for (VyrIQelStPartition* edge : _EdgePartitions)
    for (VyrIQelStPartition* face : AdjacentFaces(edge))
      if (!face->IsOptimized())
        return 0;
  return 1;
}

// The return value says only whether the search could be made; the finding is in refusing, which
// stays null when no face objects. A face objects when its active spec is neither volatile nor of
// the front-quad kind, and a face without an active spec accepts the rows. The first objection
// ends the search.
bool VyrEQelStBoundaryLayerSpec::FindSpecRefusingRows(VyrIQelStSpec*& refusing)
{
  refusing = nullptr;
  VyrQelStListOfPartitions edges(10);
  if (FAILED(GetPartitions(edges)))
    return false;
  edges.FilterDimension(1);
  if (edges.GetNumberOf() == 0)
    return false;
  for (VyrIQelStPartition* edge : edges)
    for (VyrIQelStPartition* face : AdjacentFaces(edge))
    {
      VyrIQelStSpec* active = face->GetActiveSpec();
      if (active && !active->IsVolatile() && !IsKindOf(active, "VyrQelStudioFrontQuadSpec"))
      {
        refusing = active;
        return true;
      }
    }
  return true;
}

HRESULT VyrEQelStBoundaryLayerSpec::ComputeState(VyrQelStSpecState& state)
{
  // The state is raised only after the checks below have passed. Their early S_OK returns
  // therefore mean "computed, and invalid", not "valid".
  state = VyrQelStSpecInvalid;
  VyrQelStSpecsManager* manager = _Studio ? _Studio->GetSpecManager() : nullptr;
  VyrIQelStSpec* faceSpec = manager ? manager->GetDefaultSpec() : nullptr;
  if (!faceSpec)
    return S_OK;
  // This tests the studio's default spec for faces; the specs active on the neighbouring faces are
  // examined afterwards by FindSpecRefusingRows.
  const bool layered = std::any_of(std::begin(kLayerFaceSpecs), std::end(kLayerFaceSpecs),
                                   [faceSpec](const char* type) { return IsKindOf(faceSpec, type); });
  if (!layered)
  {
    VyrQelError::ReportError("BoundaryLayerERR_0001", "VyrQelStudioError", _Studio->GetBase(), 3);
    return S_OK;
  }

  VyrIQelStSpec* refusing = nullptr;
  if (!FindSpecRefusingRows(refusing))
    return S_OK;
  if (refusing)
  {
    VyrUnicodeString name = DisplayName(refusing);
    // For this one type the message shows a readable title in place of the type name.
    if (name == VyrUnicodeString("VyrQelStudioDiscSpecObj"))
      name = "Disc Mesh Specification";
    RegisterError(refusing, "BoundaryLayerERR_0002", name);
    return S_OK;
  }

  std::vector<double> heights;
  if (FAILED(Values::ReadDoubles(this, "SizeLayers", heights)))
    return S_OK;
  // Simulate has to run before the mesh states are looked at, because it fills the _EdgePartitions
  // that the loop below walks.
  if (FAILED(Simulate()))
    return S_OK;
  state = VyrQelStSpecValid;
  bool meshed = true;
  for (VyrIQelStPartition* edge : _EdgePartitions)
    meshed = meshed && edge->GetMeshState() >= VyrQelStMeshMeshed;
  if (meshed)
    state = VyrQelStSpecMeshed;
  return S_OK;
}

HRESULT VyrEQelStBoundaryLayerSpec::UpdateMesh(VyrIQelStPartition* partition)
{
  if (partition)
    return VYR_FAIL("the boundary layer meshes all its partitions together, never one alone");
  const int nbPartitions = static_cast<int>(std::max<std::uint32_t>(_NbPartitions, 1));
  delete[] _EdgeCounts;
  // The loop further down writes one count for each entry of _EdgePartitions, so the array takes
  // the larger of the two sizes.
  _EdgeCounts = new (std::nothrow) std::int32_t[static_cast<std::size_t>(std::max(nbPartitions, _EdgePartitions.GetNumberOf()))]();
  if (!_EdgeCounts)
    return E_OUTOFMEMORY;
  for (VyrIQelStPartition* edge : _EdgePartitions)
  {
    // The curve's nodes must survive the optimisation of the faces.
    edge->SetTopoOptimizable(0, 0);
    edge->SetSmoothable(0, 0);
  }
  for (int i = 0; i < _EdgePartitions.GetNumberOf(); ++i)
  {
    VyrIQelStPartition* edge = _EdgePartitions[i];
    // An empty curve gets the distribution of this spec. A curve that already has a mesh goes
    // through the mesher's static Mesh with the studio's mesh size and no count.
    if (edge->IsEmpty())
    {
      VyrQelStMesher1D mesher;
      VYR_TRY(mesher.SetSupport(edge));
      VYR_TRY(ComputeDistribution(mesher));
      VYR_TRY(mesher.Execute(0));
    }
    else
    {
      if (!_Studio)
        return VYR_FAIL("the boundary layer has no studio");
      VYR_TRY(VyrQelStMesher1D::Mesh(edge, VyrQelStIsoDistribution{_Studio->GetMeshSize(), 0, 0}, 0));
    }
    // Read from the mesh itself and not from the distribution, so the count is right after either
    // branch.
    _EdgeCounts[i] = edge->GetNumberOf(VyrQelStTypeEdge);
  }
  return UpdateTimeStamp();
}

HRESULT VyrEQelStBoundaryLayerSpec::ResetComputation()
{
  // With the counts gone, the next StartSimulation cannot take its shortcut and rebuilds both the
  // list of curves and the counts.
  _State = VyrQelStSpecUndetermined;
  delete[] _EdgeCounts;
  _EdgeCounts = nullptr;
  return VyrQelExtIStSpec::ResetComputation();
}

// Rows ------------------------------------------------------------------------------------------

HRESULT VyrEQelStBoundaryLayerSpec::OptimizeMesh(int level)
{
  if (!_Studio)
    return E_UNEXPECTED;
  std::vector<double> heights;
  if (FAILED(Values::ReadDoubles(this, "SizeLayers", heights)))
    return E_OUTOFMEMORY;
  // The number of rows follows from the heights that were stored, not from NbRows, so rows and
  // heights cannot disagree in the calls below.
  const int rows = static_cast<int>(heights.size());
  if (rows < 1)
    return S_FALSE;
  VyrQelStCondenseLayer condense(_Studio);
  // Level 0 condenses only, levels 1 and 2 add smoothing, and level 3 and above add the check of
  // the layer as well.
  condense.SetSmoothing(level >= 1 ? 1 : 0);
  condense.SetCheckLayer(level >= 3 ? 1 : 0);
  for (VyrIQelStPartition* edge : _EdgePartitions)
  {
    const std::vector<VyrIQelStPartition*> faces = AdjacentFaces(edge);
    // The freezing has to precede the condensation of the same curve. A curve without faces, or
    // whose surroundings cannot be frozen, is passed over, and the others still get their rows.
    if (faces.empty() || FAILED(FreezeCorners(edge, rows)))
      continue;
    // A curve between two faces gets rows on both sides, one condensation for each face. A face
    // that refuses the set-up is skipped.
    for (VyrIQelStPartition* face : faces)
      if (SUCCEEDED(condense.SetSupport(edge, face, rows, heights.data())))
        condense.Execute();
  }
  // Done once, after the last curve: FreezeCorners of a later curve could otherwise freeze nodes
  // again that had just been released.
  return UnFreezeTriangles();
}

HRESULT VyrEQelStBoundaryLayerSpec::FreezeCorners(VyrIQelStPartition* partition, int nbLayers)
{
  if (!partition || nbLayers < 0)
    return E_INVALIDARG;
  unsigned int nbEnds = 0;
  VyrIQelStPartition** ends = partition->GetFathers(nbEnds);
  // The end nodes are released first, because the last loop of this method freezes nodes linked to
  // a frozen one, and a frozen end would spread to its neighbours.
  for (unsigned int i = 0; i < nbEnds && ends; ++i)
    if (ends[i])
      for (VyrQelStObject* node = ends[i]->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
        node->UnFreeze();

  // The curve's own nodes are kept apart from the growing front, so that the last loop can leave
  // them out.
  VyrQelStListOfObjects own;
  partition->GetComposition(VyrQelStTypeNode, own);
  VyrQelStListOfObjects front(own);
  VyrQelStListOfObjects collected;
  // Same growth as in GrowRings, one ring for each row, but not every node of the front may carry
  // it further.
  for (int ring = 0; ring < nbLayers; ++ring)
  {
    for (VyrQelStObject* object : front)
    {
      VyrIQelStPartition* on = object ? object->GetPartition() : nullptr;
      if (!on)
        continue;
      // The band stops at other curves and at vertices that do not belong to this one.
      if (on->GetDimension() == 1 && on != partition)
        continue;
      if (on->GetDimension() == 0 && !on->IsADescendant(partition))
        continue;
      static_cast<VyrQelStNode*>(object)->GetLinkedFaces(collected, nullptr);
    }
    collected.RemoveDuplicates();
    for (VyrQelStObject* element : collected)
    {
      VyrQelStListOfObjects nodes;
      VyrQelStListOfObjects edges;
      element->GetNodesAndEdges(nodes, edges);
      front.Add(nodes);
    }
    front.RemoveDuplicates();
  }
  for (VyrQelStObject* element : collected)
  {
    // Four edges mean a quadrangle. Triangles are not frozen here, which suits UnFreezeTriangles,
    // called at the end of OptimizeMesh.
    short n = 0;
    element->GetFathers(n);
    if (n == 4)
      element->Freeze(0);
  }
  // A node of the band is frozen when one of its linked nodes is. A node frozen here counts as
  // frozen for the nodes visited after it.
  for (VyrQelStObject* object : front)
  {
    if (!object || own.IsIn(object))
      continue;
    VyrIQelStPartition* on = object->GetPartition();
    VyrIQelStSpec* active = on ? on->GetActiveSpec() : nullptr;
    // On a curve that carries this weld spec, the node is left as it is, and the nodes at the ends
    // of that curve are released instead.
    if (IsKindOf(active, "VyrQelExternalCurveWeldLocalSpec"))
    {
      unsigned int n = 0;
      VyrIQelStPartition** weldEnds = on->GetFathers(n);
      for (unsigned int i = 0; i < n && weldEnds; ++i)
        if (weldEnds[i])
          for (VyrQelStObject* node = weldEnds[i]->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
            node->UnFreeze();
      continue;
    }
    VyrQelStListOfObjects linked;
    static_cast<VyrQelStNode*>(object)->GetLinkedNodes(linked);
    for (VyrQelStObject* other : linked)
      if (other && other->IsFrozen())
      {
        object->Freeze(0);
        break;
      }
  }
  return S_OK;
}

HRESULT VyrEQelStBoundaryLayerSpec::GetIrregularTriangles(VyrQelStListOfObjects& triangles, int& nbElements)
{
  // Collects the elements that touch a node of the curves. The count covers all of them, the list
  // only the triangles; the list is appended to, so callers pass an empty one.
  VyrQelStListOfObjects faces;
  for (VyrIQelStPartition* edge : _EdgePartitions)
  {
    VyrQelStListOfObjects nodes;
    edge->GetComposition(VyrQelStTypeNode, nodes);
    for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(nodes))
      if (node)
        node->GetLinkedFaces(faces, nullptr);
  }
  // Has to precede the count, since an element with two nodes on the curve was collected twice.
  faces.RemoveDuplicates();
  nbElements = faces.GetNumberOf();
  for (VyrQelStObject* face : faces)
    if (IsTriangle(face))
      triangles.Add(face);
  return S_OK;
}

HRESULT VyrEQelStBoundaryLayerSpec::UnFreezeTriangles()
{
  VyrQelStListOfObjects triangles;
  int nbElements = 0;
  VYR_TRY(GetIrregularTriangles(triangles, nbElements));
  for (VyrQelStObject* triangle : triangles)
  {
    triangle->UnFreeze();
    short n = 0;
    VyrQelStObject** edges = triangle->GetFathers(n);
    for (short i = 0; i < n && edges; ++i)
    {
      VyrQelStObject* edge = edges[i];
      if (!edge)
        continue;
      short nbFaces = 0;
      VyrQelStObject** faces = edge->GetSons(nbFaces);
      bool release = false;
      // An edge is released with its end nodes when the element across it is free or is a triangle
      // too. If the only other elements are frozen quadrangles, or there is none, the edge keeps
      // its state, so the rows of quadrangles are not loosened.
      for (short j = 0; j < nbFaces && faces; ++j)
        if (faces[j] && faces[j] != triangle && (!faces[j]->IsFrozen() || IsTriangle(faces[j])))
          release = true;
      if (!release)
        continue;
      edge->UnFreeze();
      short nbNodes = 0;
      VyrQelStObject** nodes = edge->GetFathers(nbNodes);
      for (short k = 0; k < nbNodes && nodes; ++k)
        if (nodes[k])
          nodes[k]->UnFreeze();
    }
  }
  return S_OK;
}

HRESULT VyrEQelStBoundaryLayerSpec::GetContent(VyrQelStListOfObjects& objects)
{
  std::vector<double> heights;
  // If the heights cannot be read or are empty, no ring is grown and the content is reduced to the
  // nodes of the curves.
  Values::ReadDoubles(this, "SizeLayers", heights);
  for (VyrIQelStPartition* edge : _EdgePartitions)
  {
    if (edge->GetMeshState() < VyrQelStMeshMeshed)
      continue;
    VyrQelStListOfObjects front;
    edge->GetComposition(VyrQelStTypeNode, front);
    VyrQelStListOfObjects elements;
    GrowRings(front, static_cast<int>(heights.size()), elements);
    objects.Add(front);
    objects.Add(elements);
  }
  // Curves that meet share their end node and the elements around it, so these were added more
  // than once.
  objects.RemoveDuplicates();
  return S_OK;
}

HRESULT VyrEQelStBoundaryLayerSpec::CheckMeshSizes(VyrIQelStudio* studio)
{
  if (!studio)
    return E_INVALIDARG;
  std::vector<double> heights;
  if (FAILED(Values::ReadDoubles(this, "SizeLayers", heights)))
    return E_OUTOFMEMORY;
  if (heights.empty())
    return S_OK;
  // The list was found not to be empty, which the two iterators need. Heights 1, 2 and 4 are
  // checked as size 1, minimum 0.9 and maximum 4.4, a margin of a tenth on either side.
  const auto [lowest, highest] = std::minmax_element(heights.begin(), heights.end());
  VyrQelStListOfPartitions partitions(10);
  GetPartitions(partitions);
  for (VyrIQelStPartition* edge : partitions)
    if (edge && edge->GetDimension() == 1)
      studio->CheckMeshSizes(heights[0], 0.9 * *lowest, 1.1 * *highest, edge);
  return S_OK;
}

HRESULT VyrEQelStBoundaryLayerSpec::ComputeProximities()
{
  return ComputeProximities("VyrQelStudioBoundaryLayerSpec");
}

HRESULT VyrEQelStBoundaryLayerSpec::ComputeProximities(const char* lateType)
{
  if (!_Studio)
    return VYR_FAIL("the boundary layer has no studio");
  std::vector<double> heights;
  if (FAILED(Values::ReadDoubles(this, "SizeLayers", heights)))
    return E_OUTOFMEMORY;
  // The search reaches over all the rows plus one element of the studio's size: heights 1 and 2
  // with a mesh size of 5 give 8.
  const double distance = std::accumulate(heights.begin(), heights.end(), 0.0) + _Studio->GetMeshSize();
  ComputeProximities(distance, static_cast<int>(heights.size()), heights.data(), lateType);
  return S_OK;
}

HRESULT VyrEQelStBoundaryLayerSpec::DumpStatistics()
{
  VyrQelStListOfObjects triangles;
  int nbElements = 0;
  VYR_TRY(GetIrregularTriangles(triangles, nbElements));
  VyrQelStatsTraces* stats = VyrQelTraceServices::_Stats;
  // Without an active collector the figures are dropped and the call still succeeds.
  if (stats && stats->IsActive())
  {
    stats->SumColumnAttrValue("MESH_AROUND_CURVE", 1, "NbWeldElements", nbElements, "SUM", "", 1);
    stats->SumColumnAttrValue("MESH_AROUND_CURVE", 2, "NbIrregularTriangles", triangles.GetNumberOf(), "SUM", "", 1);
  }
  return S_OK;
}
