// The technique specifications of the volumes: the attributes that the sweep, mapped and midpoint
// volume meshers read, and the partition lists and measures they are made of.
#include "VyrIQelMeshPart.h"
#include "VyrIQelMesherParameterAccess.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbMeshabilityMgr.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelMsbServices.h"
#include "VyrQelMsbStructuredSide.h"
#include "VyrQelMsbStructuredVol.h"
#include "VyrQelMsbSweepVol.h"
#include "VyrQelPHMRevolvedSweep.h"
#include "VyrQelPartitionHexMesherADP.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMeshState.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrTyped.h"

#include <memory>
#include <vector>

namespace
{
// GetGlobalMeshSize applies it when _MeshingAttempt is 2, so a global size of 10 becomes 8 and the
// thickness bounds derived from that size shrink in the same proportion.
constexpr double kReducedAttemptRatio = 0.8;  // the size of the attempt that reduces wedges
constexpr int kListRoom = 128;
// The thickness range of a sweep whose own range is unknown, in mesh sizes.
constexpr double kThinSweepRatio = 0.01;
// With a mesh size of 5 the two ratios give a range from 0.05 to 500.
constexpr double kThickSweepRatio = 100.0;
// A mapped block: its edge wires, its corners and the corners of each of its side domains.
constexpr int kMappedEdgeWires = 12;
constexpr int kMappedCorners = 8;
// WriteSides refuses a mapped block whose flat corner list does not hold exactly this many entries
// per side domain: six domains need 24 corners.
constexpr int kMappedDomainCorners = 4;

// The studio partition of a topological object, from its own manager and tag.
VyrIQelStPartition* PartitionOf(const VyrQelTopologicalObject* object)
{
  // A null object and an object without a manager both come back as a null partition, so callers
  // have one test to make.
  VyrQelTopManager* manager = object ? object->GetTopManager() : nullptr;
  return manager ? manager->GetPartitionFromTag(object->GetTag()) : nullptr;
}

// Adds to whatever the list already holds, and passes over an object that has no partition without
// reporting it. The result can therefore be shorter than the input; code that needs one partition
// per object must check each one itself, as WriteCorners does.
void AppendPartitions(const VyrQelListOfTopologicalObject& objects, VyrQelStListOfPartitions& partitions)
{
  for (const VyrQelTopologicalObject* object : VyrTyped<const VyrQelTopologicalObject>(objects))
    if (VyrIQelStPartition* partition = PartitionOf(object))
      partitions.Add(partition);
}

// An empty side gives 0.0, and null entries add nothing: domains of 2.0 and 3.5 give 5.5.
double SideArea(const VyrQelListOfTopologicalObject& side)
{
  double area = 0.0;
  for (const VyrQelTopDomain* domain : VyrTyped<const VyrQelTopDomain>(side))
    if (domain)
      area += domain->GetArea();
  return area;
}
// The guide attributes of a sweep with at least two single-edge guides. The areas only steer the
// smoothing of the layers, so their settings do not fail the sweep.
HRESULT SetSweepGuides(VyrIQelStSpec* spec, const VyrQelStListOfPartitions& guides,
                       const VyrQelStListOfPartitions& master, double sourceArea, double targetArea)
{
  VYR_TRY(spec->SetLocalSpecification("Guides", guides));
  (void)spec->SetLocalSpecification("SourceArea", 1, &sourceArea);
  (void)spec->SetLocalSpecification("TargetArea", 1, &targetArea);
  // GetGuidePartitionsForSmoothing hands back at most one master. With none, the attribute is left
  // unwritten instead of being written as an empty list.
  if (master.GetNumberOf() == 1)
    VYR_TRY(spec->SetLocalSpecification("MasterGuide", master));
  return S_OK;
}

// "RevolvedGuides", and the revolution and its layer angles when the guides agree on them.
HRESULT SetSweepRevolution(VyrIQelStSpec* spec, VyrQelMsbSweepVol& volume)
{
  int count = 0;
  // The unique_ptr owns the array that ComputeRevolvedLayerAngles returns, so each early return
  // below frees it. For a volume that is no revolution the call is not made and count stays 0.
  const std::unique_ptr<double[]> angles(volume.IsRevolution() ? ComputeRevolvedLayerAngles(&volume, count)
                                                               : nullptr);
  // The flag is written as 0 or 1 in both cases; the axis, centre, angle and layer attributes
  // follow only after a 1.
  const int revolved = angles && count > 0 ? 1 : 0;
  VYR_TRY(spec->SetLocalSpecification("RevolvedGuides", 1, &revolved));
  if (!revolved)
    return S_OK;
  const VyrMathPoint& centre = volume.GetRevolutionCentre();
  // The attribute is written from a pointer to three consecutive doubles, so the coordinates of
  // the point are first gathered in an array.
  const double centreCoordinates[3] = {centre[0], centre[1], centre[2]};
  const double angle = volume.GetRevolutionAngle();
  VYR_TRY(spec->SetLocalSpecification("AxisOfRevolution", 3, volume.GetRevolutionAxis().Data()));
  VYR_TRY(spec->SetLocalSpecification("CenterOfRevolution", 3, centreCoordinates));
  VYR_TRY(spec->SetLocalSpecification("AngleOfRevolution", 1, &angle));
  // The same count is the value here and the length of the angle array below, which keeps the two
  // attributes in agreement.
  VYR_TRY(spec->SetLocalSpecification("NumRevolvedLayers", 1, &count));
  return spec->SetLocalSpecification("LayerRevolutionAngles", count, angles.get());
}

// The attributes of a block technique (mapped or midpoint): its sides with their domains and domain
// corners, its edge wires and its corner vertices, each list in the technique's own order.
class StructuredSchema
{
public:
  // Both arguments are held by reference and must outlive the schema. SetStructuredStSpecs builds
  // it on the stack and uses it within the same call.
  StructuredSchema(VyrIQelStSpec& spec, const VyrQelMsbStructuredVol& volume) : _spec(spec), _volume(volume) {}

  HRESULT WriteSides();
  HRESULT WriteEdgeWires();
  HRESULT WriteCorners();

private:
  HRESULT ReadSideOffsets();
  HRESULT SetList(const char* name, const VyrQelArrayOfPtr& partitions);
  HRESULT SetCounts(const char* name, const std::vector<int>& counts);

  VyrIQelStSpec& _spec;
  const VyrQelMsbStructuredVol& _volume;
  // One entry per side, filled by ReadSideOffsets for a midpoint block; it stays empty for a
  // mapped one.
  std::vector<int> _sideOffsets;
};

// The counts, the midpoint offsets and the lists are all read and checked before the first
// attribute is written, so a block with a missing side or a wrong number of corners leaves no
// half-written side attributes on the spec.
HRESULT StructuredSchema::WriteSides()
{
  const int domains = _volume.GetNumberOfSideDomains();
  const int sides = _volume.GetNumberOfSides();
  if (domains < 0 || sides < 0)
    return E_UNEXPECTED;  // a missing side
  if (_volume.IsMapped() &&
      (_volume.GetNumberOfEdgeWires() != kMappedEdgeWires || _volume.GetNumberOfCornerVertices() != kMappedCorners))
    return E_UNEXPECTED;
  const bool midpoint = _volume.IsMidpoint();
  if (midpoint)
    VYR_TRY(ReadSideOffsets());

  // GetSidePartitions fills these arrays through raw pointers, so they need their full size
  // beforehand. The counts were tested for negative values above, because a negative count cast to
  // size_t would ask for an enormous vector.
  std::vector<int> domainsPerSide(static_cast<std::size_t>(sides));
  std::vector<int> cornersPerDomain(static_cast<std::size_t>(midpoint ? domains : 0));
  VyrQelArrayOfPtr faces;
  VyrQelArrayOfPtr corners;
  const HRESULT listed = _volume.GetSidePartitions(faces, domainsPerSide.data(), corners,
                                                   midpoint ? cornersPerDomain.data() : nullptr);
  // The sizes are tested before the result of the listing, so a list of the wrong length is
  // reported as E_UNEXPECTED even when the listing itself failed.
  if (faces.Size() != domains || (_volume.IsMapped() && corners.Size() != kMappedDomainCorners * domains))
    return E_UNEXPECTED;
  VYR_TRY(listed);

  VYR_TRY(SetList("Partitions2D", faces));
  VYR_TRY(_spec.SetLocalSpecification("NumLogicalSides", 1, &sides));
  VYR_TRY(SetCounts("NumDomainsPerLogicalSide", domainsPerSide));
  VYR_TRY(SetList("DomainCorners", corners));
  // A mapped block is complete here, since each of its domains has four corners. A midpoint block
  // also needs the count per domain to cut the flat corner list: counts of 4, 3 and 5 split 12
  // entries into 0 to 3, 4 to 6 and 7 to 11.
  if (!midpoint)
    return S_OK;
  VYR_TRY(SetCounts("NumCornersPerDomain", cornersPerDomain));
  return SetCounts("SideOffsets3D", _sideOffsets);
}

// The face offset that the seed balancing wrote on each side of a midpoint block.
HRESULT StructuredSchema::ReadSideOffsets()
{
  const int sides = _volume.GetNumberOfSides();
  _sideOffsets.assign(static_cast<std::size_t>(sides), 0);
  for (int i = 0; i < sides; ++i)
  {
    // A missing side stops the whole block, so the 0 that the vector was filled with is not
    // mistaken for a real offset.
    const VyrQelMsbStructuredSide* side = _volume.GetSide(i);
    if (!side)
      return E_UNEXPECTED;
    _sideOffsets[static_cast<std::size_t>(i)] = side->GetSeedCount();
  }
  return S_OK;
}

HRESULT StructuredSchema::WriteEdgeWires()
{
  const int wires = _volume.GetNumberOfEdgeWires();
  if (wires < 0)
    return E_UNEXPECTED;
  // Several edges can form one wire, so the flat edge list needs this count per wire to be divided
  // again. Twelve wires of one edge each give 12 entries; if one of them has two edges, the list
  // has 13.
  std::vector<int> edgesPerWire(static_cast<std::size_t>(wires));
  VyrQelArrayOfPtr edges;
  VYR_TRY(_volume.GetEdgeWirePartitions(edges, edgesPerWire.data()));
  VYR_TRY(SetList("Partitions1D", edges));
  VYR_TRY(_spec.SetLocalSpecification("NumLogicalEdges", 1, &wires));
  return SetCounts("NumEdgesPerLogicalEdge", edgesPerWire);
}

HRESULT StructuredSchema::WriteCorners()
{
  const int count = _volume.GetNumberOfCornerVertices();
  VyrQelStListOfPartitions vertices;
  for (int i = 0; i < count; ++i)
  {
    // A corner without a partition is an error here, not an entry to skip: leaving it out would
    // shift the corners after it and make the list shorter than NumLogicalVertices.
    VyrIQelStPartition* partition = PartitionOf(_volume.GetCornerVertex(i));
    if (!partition)
      return E_UNEXPECTED;
    VYR_TRY(vertices.Add(partition));
  }
  VYR_TRY(_spec.SetLocalSpecification("Partitions0D", vertices));
  return _spec.SetLocalSpecification("NumLogicalVertices", 1, &count);
}

HRESULT StructuredSchema::SetList(const char* name, const VyrQelArrayOfPtr& partitions)
{
  VyrQelStListOfPartitions list;
  // This array type counts from 1. Its entries are untyped, so the cast is correct only while the
  // arrays passed in hold partitions, as those filled by GetSidePartitions and
  // GetEdgeWirePartitions do.
  for (int i = 1; i <= partitions.Size(); ++i)
    VYR_TRY(list.Add(static_cast<VyrIQelStPartition*>(partitions[i])));
  return _spec.SetLocalSpecification(name, list);
}

HRESULT StructuredSchema::SetCounts(const char* name, const std::vector<int>& counts)
{
  return _spec.SetLocalSpecification(name, static_cast<int>(counts.size()), counts.data());
}
}  // namespace

// S_OK does not mean that a size was read, so callers have to test the value as well. They must
// test for a negative value and not for -1, because the second attempt scales an unread -1 to
// -0.8.
HRESULT VyrQelPartitionHexMesherADP::GetGlobalMeshSize(double& size) const
{
  VyrBaseUnknown* component = _meshPart ? _meshPart->GetComponent("Mesh") : nullptr;
  if (!component)
    return E_UNEXPECTED;
  VyrIQelMesherParameterAccess* access = nullptr;
  if (FAILED(
          component->QueryInterface(IID_VyrIQelMesherParameterAccess, reinterpret_cast<void**>(&access))) ||
      !access)
    return E_UNEXPECTED;
  // An unread size stays -1, which the callers refuse. The access clears its output before it
  // reads, so a failed read would hand back 0 and pass for a size: only a read that succeeds is kept.
  size = -1.0;
  double read = 0.0;
  if (SUCCEEDED(access->GetGlobalSpecification(_meshPart, "MeshSize", read)))
    size = read;
  // Gives back the reference that QueryInterface handed out; there is no return between the two
  // calls once the interface is held.
  access->Release();
  if (_MeshingAttempt == 2)
    size *= kReducedAttemptRatio;
  return S_OK;
}

// Writes no attribute: the spec becomes the default as it is, and the region is only required to
// be present.
HRESULT VyrQelPartitionHexMesherADP::SetFreeMesherStSpecs(VyrIQelStSpec* spec, VyrQelTopRegion* region)
{
  if (!spec || !region)
    return E_INVALIDARG;
  if (!_studio)
    return E_UNEXPECTED;
  VyrQelStSpecsManager* specs = _studio->GetSpecManager();
  if (!specs)
    return VYR_FAIL("the studio has no specification manager");
  specs->SetDefaultSpec(spec);
  return S_OK;
}

HRESULT VyrQelPartitionHexMesherADP::GetSwpSrcPartitionForMesh2D(VyrQelStListOfPartitions& partitions)
{
  if (!_MeshabilityMgr)
    return E_UNEXPECTED;
  VyrQelListOfTopologicalObject domains;
  domains.SetSize(0, kListRoom);
  VYR_TRY(_MeshabilityMgr->GetSwpSrcDomainsForMesh2D(domains));
  AppendPartitions(domains, partitions);
  // Works on the caller's whole list, so duplicates that were in it before the call go too.
  partitions.RemoveDuplicates();
  return S_OK;
}

HRESULT VyrQelPartitionHexMesherADP::GetPartitions(const VyrQelListOfTopologicalObject* objects,
                                                   VyrQelStListOfPartitions& partitions)
{
  if (!objects)
    return E_INVALIDARG;
  AppendPartitions(*objects, partitions);
  return S_OK;
}

HRESULT VyrQelPartitionHexMesherADP::GetPartitionsFromDomains(const VyrQelTopRegion* region,
                                                              VyrQelListOfTopologicalObject& domains,
                                                              VyrQelStListOfPartitions& partitions)
{
  if (!region)
    return E_INVALIDARG;
  for (const VyrQelTopDomain* domain : VyrTyped<const VyrQelTopDomain>(domains))
  {
    // Declared inside the loop so that each domain starts from two nulls. A slot that GetRegions
    // leaves null cannot match, because region was tested for null above.
    VyrQelTopRegion* sides[2] = {nullptr, nullptr};
    if (!domain)
      continue;
    domain->GetRegions(sides);
    if (sides[0] != region && sides[1] != region)
      continue;
    if (VyrIQelStPartition* partition = PartitionOf(domain))
      partitions.Add(partition);
  }
  return S_OK;
}

// Writes the attributes in turn and makes the spec the default as the very last step, so any
// failure on the way leaves the previous default spec in place. MeshWithSweepTech calls it once
// the source faces have been meshed.
HRESULT VyrQelPartitionHexMesherADP::SetSweepStSpecs(VyrIQelStSpec* spec, VyrQelMsbSweepVol* volume,
                                                     VyrQelListOfTopologicalObject& interfaces)
{
  if (!spec || !volume)
    return E_INVALIDARG;
  if (!_studio || !_meshPart)
    return E_UNEXPECTED;
  spec->ResetComputation();
  VyrQelStSpecsManager* specs = _studio->GetSpecManager();
  if (!specs)
    return VYR_FAIL("the studio has no specification manager");
  VyrQelTopRegion* region = volume->GetRegion();
  if (!region)
    return E_UNEXPECTED;

  VyrQelStListOfPartitions sources;
  VYR_TRY(GetSourcePartitions(volume, sources));
  VYR_TRY(spec->SetLocalSpecification("Source", sources));
  VyrQelStListOfPartitions targets;
  VYR_TRY(GetTargetPartitions(volume, targets));
  VYR_TRY(spec->SetLocalSpecification("Target", targets));
  VyrQelStListOfPartitions laterals;
  VYR_TRY(GetLateralPartitions(volume, laterals));
  VYR_TRY(spec->SetLocalSpecification("Lateral", laterals));

  VyrQelStListOfPartitions guides;
  VyrQelStListOfPartitions master;
  (void)GetGuidePartitionsForSmoothing(volume, guides, master);
  // Guides are optional, so the result of the search is ignored and the list itself decides: fewer
  // than two guides leave all guide attributes unwritten.
  if (guides.GetNumberOf() > 1)
  {
    // An area that cannot be computed stays 0.0 and is still written with the guides.
    double sourceArea = 0.0;
    double targetArea = 0.0;
    (void)ComputeSourceArea(volume, sourceArea);
    (void)ComputeTargetArea(volume, targetArea);
    VYR_TRY(SetSweepGuides(spec, guides, master, sourceArea, targetArea));
  }
  VYR_TRY(SetSweepRevolution(spec, *volume));
  VyrQelStListOfPartitions incompatible;
  VYR_TRY(GetPartitionsFromDomains(region, interfaces, incompatible));
  // The interfaces come from the whole model, and the call above kept those that touch this
  // region. Without any, the attribute is left out.
  if (incompatible.GetNumberOf() > 0)
    VYR_TRY(spec->SetLocalSpecification("IncompatibleParts", incompatible));

  // Without a size the sweep mesher would run on whatever it finds: the spec is not registered.
  double size = -1.0;
  if (FAILED(GetGlobalMeshSize(size)) || size < 0.0)
    return VYR_FAIL("no global mesh size for the sweep");
  VYR_TRY(spec->SetLocalSpecification("MeshSize", 1, &size));
  // The ratios provide a range before the technique is asked for its own, because the result of
  // that call is ignored: a size of 2 starts from 0.02 and 200.
  double heights[2] = {kThinSweepRatio * size, kThickSweepRatio * size};
  (void)GetMinMaxThickness(volume, heights[0], heights[1]);
  (void)spec->SetLocalSpecification("MinHeight", 1, &heights[0]);
  (void)spec->SetLocalSpecification("MaxHeight", 1, &heights[1]);
  specs->SetDefaultSpec(spec);
  return S_OK;
}

HRESULT VyrQelPartitionHexMesherADP::SetStructuredStSpecs(VyrIQelStSpec* spec, VyrQelMsbStructuredVol* volume)
{
  if (!spec || !volume)
    return E_INVALIDARG;
  VyrQelStSpecsManager* specs = _studio ? _studio->GetSpecManager() : nullptr;
  if (!specs)
    return E_UNEXPECTED;
  spec->ResetComputation();
  // Sides go first because WriteSides also checks the edge wire and corner counts of a mapped
  // block, before the two other steps list them.
  StructuredSchema schema(*spec, *volume);
  VYR_TRY(schema.WriteSides());
  VYR_TRY(schema.WriteEdgeWires());
  VYR_TRY(schema.WriteCorners());

  // Without a size the block mesher would run on whatever it finds: the spec is not registered.
  double size = -1.0;
  VYR_TRY(GetGlobalMeshSize(size));
  if (size < 0.0)
    return VYR_FAIL("no global mesh size for the block");
  const HRESULT set = spec->SetLocalSpecification("MeshSize", 1, &size);
  if (FAILED(set))
    return set;
  specs->SetDefaultSpec(spec);
  return set;
}

HRESULT VyrQelPartitionHexMesherADP::GetSourcePartitions(VyrQelMsbMeshableVol* volume,
                                                         VyrQelStListOfPartitions& partitions)
{
  // A null side is a failure, whereas a side that is present but empty gives S_OK and adds
  // nothing.
  const VyrQelListOfTopologicalObject* side = VyrQelMsbServices::GetSweepSourceSide(volume);
  if (!side)
    return VYR_FAIL("the technique has no sweep source side");
  AppendPartitions(*side, partitions);
  return S_OK;
}

HRESULT VyrQelPartitionHexMesherADP::GetTargetPartitions(VyrQelMsbMeshableVol* volume,
                                                         VyrQelStListOfPartitions& partitions)
{
  const VyrQelListOfTopologicalObject* side = VyrQelMsbServices::GetSweepTargetSide(volume);
  if (!side)
    return VYR_FAIL("the technique has no sweep target side");
  AppendPartitions(*side, partitions);
  return S_OK;
}

HRESULT VyrQelPartitionHexMesherADP::GetLateralPartitions(VyrQelMsbMeshableVol* volume,
                                                          VyrQelStListOfPartitions& partitions)
{
  VyrQelListOfTopologicalObject entities;
  entities.SetSize(0, kListRoom);
  VyrQelMsbServices::GetSweepLateralSideEnts(volume, entities);
  // The test is on the entities found, not on their partitions, so S_OK does not promise that the
  // list received an entry.
  if (entities.Size() == 0)
    return VYR_FAIL("the sweep has no lateral side");
  AppendPartitions(entities, partitions);
  return S_OK;
}

// Lists the source faces that still need a surface mesh. When all of them are meshed the result is
// S_OK with nothing added, and Mesh2D returns at once on an empty list.
HRESULT VyrQelPartitionHexMesherADP::GetSourcePartitionsForMeshing(VyrQelMsbMeshableVol* volume,
                                                                   VyrQelStListOfPartitions& partitions)
{
  const VyrQelListOfTopologicalObject* side = VyrQelMsbServices::GetSweepSourceSide(volume);
  if (!side)
    return VYR_FAIL("the technique has no sweep source side");
  for (const VyrQelTopologicalObject* domain : VyrTyped<const VyrQelTopologicalObject>(*side))
  {
    if (!domain)
      continue;
    VyrIQelStPartition* partition = PartitionOf(domain);
    // Unlike GetSourcePartitions, a domain without a partition fails the call, since passing over
    // it would leave a source face unmeshed without notice.
    if (!partition)
      return VYR_FAIL("a source domain has no studio partition");
    // Relies on the order of the mesh states: anything below VyrQelStMeshMeshed counts as still to
    // be meshed.
    if (partition->GetMeshState() < VyrQelStMeshMeshed)
      partitions.Add(partition);
  }
  return S_OK;
}

HRESULT VyrQelPartitionHexMesherADP::GetMinMaxThickness(VyrQelMsbMeshableVol* volume, double& minThickness,
                                                        double& maxThickness)
{
  // The IsSweep test is what makes the static_cast below valid.
  if (!volume || !volume->IsSweep())
    return E_INVALIDARG;
  if (SUCCEEDED(static_cast<VyrQelMsbSweepVol*>(volume)->GetMinMaxThickness(minThickness, maxThickness)))
    return S_OK;
  // When the technique does not know its range, the global size bounds it. A missing size fails
  // before these two outputs are assigned from it.
  double size = -1.0;
  if (FAILED(GetGlobalMeshSize(size)) || size < 0.0)
    return VYR_FAIL("no global mesh size to bound the sweep thickness with");
  minThickness = kThinSweepRatio * size;
  maxThickness = kThickSweepRatio * size;
  return S_OK;
}

HRESULT VyrQelPartitionHexMesherADP::ComputeSourceArea(VyrQelMsbMeshableVol* volume, double& area) const
{
  // Cleared before any test, so a caller that ignores the result, as SetSweepStSpecs does, reads
  // 0.0 after a failure.
  area = 0.0;
  if (!volume)
    return E_INVALIDARG;
  const VyrQelListOfTopologicalObject* side = VyrQelMsbServices::GetSweepSourceSide(volume);
  if (!side)
    return VYR_FAIL("the technique has no sweep source side");
  area = SideArea(*side);
  return S_OK;
}

HRESULT VyrQelPartitionHexMesherADP::ComputeTargetArea(VyrQelMsbMeshableVol* volume, double& area) const
{
  area = 0.0;
  if (!volume)
    return E_INVALIDARG;
  const VyrQelListOfTopologicalObject* side = VyrQelMsbServices::GetSweepTargetSide(volume);
  if (!side)
    return VYR_FAIL("the technique has no sweep target side");
  area = SideArea(*side);
  return S_OK;
}

// Returns S_OK on every path and leaves both lists untouched when no smoothing is wanted, so the
// caller has to look at the number of guides and not at the result.
HRESULT VyrQelPartitionHexMesherADP::GetGuidePartitionsForSmoothing(VyrQelMsbMeshableVol* volume,
                                                                    VyrQelStListOfPartitions& guides,
                                                                    VyrQelStListOfPartitions& masterGuide)
{
  // A lateral side shared with another volume must keep its mesh as it is: no guide smoothing.
  VyrQelListOfTopologicalObject laterals;
  VyrQelMsbServices::GetSweepLateralSidesDomains(volume, laterals);
  for (const VyrQelTopDomain* domain : VyrTyped<const VyrQelTopDomain>(laterals))
    if (domain && domain->IsShared())
      return S_OK;

  VyrQelListOfTopologicalObject edges;
  VyrQelMsbServices::GetSingleEdgeGuides(volume, edges);
  if (edges.Size() < 2)
    return S_OK;
  VyrQelStListOfPartitions found;
  AppendPartitions(edges, found);
  int count = 0;
  VyrIQelStPartition** table = found.GetTable(count);
  VyrIQelStPartition* master = nullptr;
  int candidates = 0;
  // Counts the guides that carry a user distribution. Of three guides, none with a distribution
  // gives three guides and no master, one gives three guides and that one as master, and two give
  // nothing at all.
  for (int i = 0; i < count; ++i)
    if (table[i] && _DistributionPartitions.IsIn(table[i]))
    {
      master = table[i];
      ++candidates;
    }
  // Two guides with user distributions could disagree: then none guides the smoothing.
  if (candidates >= 2)
    return S_OK;
  guides.Add(found);
  if (candidates == 1)
    masterGuide.Add(master);
  return S_OK;
}
