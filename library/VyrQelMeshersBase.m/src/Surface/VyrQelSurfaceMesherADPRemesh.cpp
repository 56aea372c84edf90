// Cleaning and remeshing of failed and invalid meshes: the partitions without a valid mesh are
// emptied (the specs the mesher made on them go with their mesh), retried with other generators at
// smaller sizes, freed of the quadrangles-only constraint, or given a new topology around the
// failures and the interfering elements; the finished mesh is checked for what the user must see.
#include "VyrQelSurfaceMesherADP.h"

#include "VyrBody.h"
#include "VyrHandle.h"
#include "VyrIQelAdvancedMesherErrorsManager.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelOptimizeConstraints.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrMathBox.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrPvqTopTools.h"
#include "VyrQelList.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelPath.h"
#include "VyrQelPathServices.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMerge.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStSplit.h"
#include "VyrQelStTools.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTraceServices.h"
#include "VyrRawCollint.h"
#include "VyrScopeExit.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

namespace
{
// The three lists sort a default specification by the names it answers to in IsAKindOf. A
// generator that may become the default must be in one of them, or ReMeshFailedDomains and
// CheckMesh return S_FALSE for it.
constexpr const char* kTriaKinds[] = {"VyrQelStudioFrontTriaSpecObj", "VyrQelStBestMeshSpecTriaObj"};
constexpr const char* kQuadKinds[] = {"VyrQelStudioFrontQuadSpecObj", "VyrQelStudioFrontQuadNewSpecObj",
                                      "VyrQelStBestMeshSpecObj", "VyrQelStInstantMeshSpecObj",
                                      "VyrQelStPlanyxSpecObj"};
constexpr const char* kQuadOnlyKinds[] = {"VyrQelStudioFrontQuadOnlySpecObj", "VyrQelStudioFrontQuadSplitSpecObj"};
constexpr int kMaxRemeshCycles = 4;
// With a mesh size of 10 the box is 15 wide and reaches 7.5 to each side of the failure.
constexpr double kFailureBoxRatio = 1.5;  // of the mesh size, the width of the box around a failure
constexpr int kTopologyPasses = 1;
constexpr int kTopologyGroupSize = 80;

enum class DefaultKind
{
  None,
  Triangles,
  Quadrangles,
  QuadranglesOnly
};

// A null specification, or one without an implementation, is of no kind. A true result therefore
// also proves that GetImpl gave an object, which ReMeshFailedDomains relies on.
template <std::size_t N>
bool IsOfKind(VyrIQelStSpec* spec, const char* const (&kinds)[N])
{
  VyrBaseUnknown* impl = spec ? spec->GetImpl() : nullptr;
  if (!impl)
    return false;
  for (const char* kind : kinds)
    if (impl->IsAKindOf(kind))
      return true;
  return false;
}

// The first list that matches wins, so a specification that answers to names of two lists takes
// the kind tested earlier.
DefaultKind KindOf(VyrIQelStSpec* spec)
{
  if (IsOfKind(spec, kTriaKinds))
    return DefaultKind::Triangles;
  if (IsOfKind(spec, kQuadKinds))
    return DefaultKind::Quadrangles;
  if (IsOfKind(spec, kQuadOnlyKinds))
    return DefaultKind::QuadranglesOnly;
  return DefaultKind::None;
}

// The user's own specs answer the host's local specification interface and stay; the specs that
// rules or the mesher made are unregistered with the mesh they gave.
void ReleaseMesherSpec(VyrQelStSpecsManager* specs, VyrIQelStSpec* spec)
{
  if (!spec)
    return;
  const VyrHandle<VyrIQelLocalSpecification> local(static_cast<VyrBaseUnknown*>(spec));
  if (!local)
    specs->UnRegisterSpec(spec, 1, 1);
}

// The fathers of a face are the partitions that bound it. With `withFathers` set, the mesher's
// specs on these boundaries go as well, not only the spec of the face.
void ReleaseSpecs(VyrQelStSpecsManager* specs, VyrIQelStPartition* partition, bool withFathers)
{
  ReleaseMesherSpec(specs, partition->GetActiveSpec());
  if (!withFathers)
    return;
  VyrQelStListOfPartitions fathers(10);
  partition->GetFathers(fathers);
  for (VyrIQelStPartition* father : fathers)
    if (father)
      ReleaseMesherSpec(specs, father->GetActiveSpec());
}

void WriteFailureStatistics(int count)
{
  if (count > 0 && VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint("\nMesh failed for %d domains\n", count);
  // The column counts the runs with a failure, not the domains: five failed domains add 1, and a
  // run without failures adds 0.
  if (VyrQelStatsTraces* stats = VyrQelTraceServices::_Stats; stats && stats->IsActive())
    stats->SumColumnAttrValue("SURFACE_CRITICAL", 4, "NbRattrap", count > 0 ? 1 : 0, "SUM", "", 1);
}

// Empties every unmeshed partition of the studio into `failed`, counting the 2D ones.
void EmptyUnmeshed(VyrIQelStudio* studio, VyrQelStListOfPartitions& failed, int& count)
{
  // `count` is only increased here, so the caller must start it at zero. It can be smaller than
  // the list: two unmeshed faces and one unmeshed edge give three entries but a count of 2.
  studio->GetUnMeshed(failed);
  for (VyrIQelStPartition* partition : failed)
    if (partition)
    {
      partition->EmptyWithSpec(1, 1, 0);
      if (partition->GetDimension() == 2)
        ++count;
    }
}

// A studio without a list of selected partitions has them all selected. Otherwise the tag is
// looked up, and a result of 0 from Locate means not found.
bool IsSelected(VyrIQelStudio* studio, VyrIQelStPartition* partition)
{
  const VyrRawCollint* selected = studio->GetListOfSelectedPartitions();
  return !selected || selected->Locate(static_cast<int>(partition->GetTag())) != 0;
}

// Connectivities are compared by address, against both the linear and the quadratic triangle. A
// face without a connectivity does not count as a triangle.
bool IsTriangle(const VyrQelStObject* face)
{
  const VyrIQelConnectivity* connectivity = face->GetConnectivity();
  return connectivity && (connectivity == VyrQelStFace::GetConnectivity(VyrQelStFace::Tr3) ||
                          connectivity == VyrQelStFace::GetConnectivity(VyrQelStFace::Tr6));
}
}  // namespace

// The partitions stay in `failed` after they are emptied, so the caller knows what to mesh again,
// while `count` covers the faces only. Without a specs manager the call fails with an empty list
// and a count of 0.
HRESULT VyrQelSurfaceMesherADP::CleanInvalidMeshes(VyrQelStListOfPartitions& failed, int& count, int releaseSpecs)
{
  count = 0;
  failed.Reset();
  VyrQelStSpecsManager* specs = _studio ? _studio->GetSpecManager() : nullptr;
  if (!specs)
    return E_FAIL;
  _studio->GetUnMeshed(failed);
  for (VyrIQelStPartition* partition : failed)
  {
    if (!partition)
      continue;
    // The specs are found through the partition, so they are released before it is emptied. The
    // boundaries lose theirs too, unlike in the second pass of the quadrangles-only cleaning.
    if (releaseSpecs)
      ReleaseSpecs(specs, partition, true);
    partition->EmptyWithSpec(1, 1, 0);
    if (partition->GetDimension() == 2)
      ++count;
  }
  WriteFailureStatistics(count);
  return S_OK;
}

// After the ordinary cleaning it looks for faces that cannot be meshed with quadrangles alone.
// Suspects are the newly meshed faces with a triangle and the failed partitions. Those with an odd
// contour are cleaned, and the cleaning spreads over odd boundaries to the neighbours. What is in
// `meshedBefore` is kept by this second pass.
HRESULT VyrQelSurfaceMesherADP::CleanInvalidQuadOnlyMeshes(VyrQelStListOfPartitions& meshedBefore,
                                                           VyrQelStListOfPartitions& failed, int& count,
                                                           int releaseSpecs)
{
  count = 0;
  failed.Reset();
  CleanInvalidMeshes(failed, count, releaseSpecs);
  if (!_studio)
    return VYR_FAIL("no studio");
  // Below parity mode 2 the parity of the contours is not examined, and the ordinary cleaning is
  // the whole result.
  if (_studio->GetParityMode() < 2)
    return S_OK;

  VyrQelStListOfPartitions candidates(10);
  VyrQelStListOfPartitions meshed(10);
  _studio->GetMeshed(meshed);
  for (VyrIQelStPartition* partition : meshed)
  {
    if (!partition || meshedBefore.IsIn(partition))
      continue;
    bool withTriangle = false;
    for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face && !withTriangle; face = face->GetNext())
      withTriangle = IsTriangle(face);
    if (withTriangle)
      candidates.Add(partition);
  }
  candidates.Add(failed);

  VyrQelStListOfPartitions odd(10);
  VyrQelStListOfPartitions clean(10);
  for (VyrIQelStPartition* candidate : candidates)
  {
    if (!candidate)
      continue;
    // The edges of contour c are the entries from starts[c] up to, but not including, starts[c +
    // 1]. A mesh of quadrangles alone needs an even number of edges on its boundary. Boundaries of
    // 3, 4 and 4 edges sum to 11, so the face is cleaned. With 3, 5 and 4 the sum of 12 passes,
    // but the boundaries of 3 and 5 still enter `odd`.
    VyrQelStListOfPartitions contours(10);
    int* starts = nullptr;
    const int contourCount = candidate->GetContours(contours, starts, 0);
    bool oddContour = false;
    for (int c = 0; c < contourCount && starts; ++c)
    {
      int sum = 0;
      for (int i = starts[c]; i < starts[c + 1]; ++i)
        if (VyrIQelStPartition* edge = contours[i])
        {
          const int edges = edge->GetNumberOf(1);
          sum += edges;
          if (edges % 2 != 0)
            odd.Add(edge);
        }
      oddContour = oddContour || sum % 2 != 0;
    }
    // GetContours hands over the array of starts, so it is freed for each candidate, also when no
    // contour was odd.
    delete[] starts;
    if (oddContour)
      clean.Add(candidate);
  }

  // The odd boundaries spread the cleaning to the faces they bound, and through these to their own
  // odd boundaries.
  odd.RemoveDuplicates();
  // `odd` grows while it is walked, so the loop uses an index and asks for the size again at each
  // step. It ends because a face enters `clean` once and a boundary enters `odd` once.
  for (int i = 0; i < odd.GetNumberOf(); ++i)
  {
    unsigned int sonCount = 0;
    VyrIQelStPartition** sons = odd[i]->GetSons(sonCount);
    for (unsigned int s = 0; s < sonCount; ++s)
    {
      VyrIQelStPartition* face = sons[s];
      // A face already in `clean` can be skipped, because its odd boundaries were collected when
      // it was added. Faces outside the selection are not touched, even when they share an odd
      // boundary.
      if (!face || face->GetDimension() != 2 || clean.IsIn(face) || !IsSelected(_studio, face))
        continue;
      clean.Add(face);
      VyrQelStListOfPartitions fathers(10);
      face->GetFathers(fathers);
      for (VyrIQelStPartition* father : fathers)
        if (father && !odd.IsIn(father) && father->GetNumberOf(1) % 2 != 0)
          odd.Add(father);
    }
  }

  clean.RemoveDuplicates();
  VyrQelStSpecsManager* specs = _studio->GetSpecManager();
  if (!specs)
    return VYR_FAIL("the studio has no specs manager");
  for (VyrIQelStPartition* partition : clean)
  {
    // The spread can reach faces that were meshed before this run, so they are sorted out here,
    // just before the emptying.
    if (!partition || meshedBefore.IsIn(partition))
      continue;
    if (releaseSpecs)
      ReleaseSpecs(specs, partition, false);
    partition->EmptyWithSpec(1, 1, 0);
    ++count;
  }
  return S_OK;
}

// Meshes the failed domains again by making other generators the default specification in turn.
// Triangles may go through several cycles with halved sizes, the quadrangle kinds through one.
// S_FALSE means that nothing was tried. Otherwise the result is that of the last CreateSpec, so
// S_OK does not say that each domain now has a mesh.
HRESULT VyrQelSurfaceMesherADP::ReMeshFailedDomains(int withSpecs)
{
  static const VyrSwitch noRemesh("VyrQelNoRemeshOnError");
  if (noRemesh.IsOn())
    return S_FALSE;
  if (!_studio)
    return E_UNEXPECTED;

  // Without a support, a definition or a body the topology counts as exact, which keeps the Planyx
  // generator out unless its switch is on.
  bool exact = true;
  if (VyrQelPath* support = GetSupport())
  {
    // The support path and its definition both come with a reference of ours.
    VyrQelSupportDefinition* definition = GetSupportDefinition();
    VyrBody* body = nullptr;
    if (definition && SUCCEEDED(VyrQelPathServices::GetBody(support, body)) && body)
      exact = VyrPvqTopTools::IsAWdnExactTopology(body);
    if (definition)
      definition->Release();
    support->Release();
  }

  VyrQelStListOfPartitions failed(10);
  _studio->GetUnMeshed(failed);
  if (failed.GetNumberOf() == 0)
    return S_FALSE;
  VyrQelStSpecsManager* specs = _studio->GetSpecManager();
  VyrIQelStSpec* defaultSpec = specs ? specs->GetDefaultSpec() : nullptr;
  if (!defaultSpec)
    return VYR_FAIL("the studio has no default specification");

  static const VyrSwitch withPlanyx("VyrQelRemeshWithPlanyx");
  static const VyrSwitch newFrontal("VyrQelNewFrontal");
  std::vector<const char*> replacements;
  const DefaultKind kind = KindOf(defaultSpec);
  switch (kind)
  {
  // The order is the order of the attempts, and a later generator gets only what the earlier ones
  // left unmeshed. For triangles, Planyx goes first when the topology is not exact; for
  // quadrangles it comes last.
  case DefaultKind::Triangles:
    if (exact && !withPlanyx.IsOn())
      replacements = {"VyrQelStudioFrontTriaSpecObj", "VyrQelStudioFrontQuadSpecObj"};
    else
      replacements = {"VyrQelStPlanyxSpecObj", "VyrQelStudioFrontTriaSpecObj", "VyrQelStudioFrontQuadSpecObj"};
    break;
  case DefaultKind::Quadrangles:
    replacements = {newFrontal.IsOn() ? "VyrQelStudioFrontQuadNewSpecObj" : "VyrQelStudioFrontQuadSpecObj",
                    "VyrQelStudioFrontTriaSpecObj"};
    if (withPlanyx.IsOn() || !exact)
      replacements.push_back("VyrQelStPlanyxSpecObj");
    break;
  case DefaultKind::QuadranglesOnly:
    // GetImpl needs no test here, because KindOf finds QuadranglesOnly only through an
    // implementation that exists.
    if (defaultSpec->GetImpl()->IsAKindOf("VyrQelStudioFrontQuadOnlySpecObj"))
      replacements = {"VyrQelStudioFrontQuadOnlySpecObj", "VyrQelStudioFrontQuadSpecObj"};
    else
      replacements = {"VyrQelStudioFrontQuadSplitSpecObj", "VyrQelStudioFrontQuadOnlySpecObj"};
    break;
  case DefaultKind::None:
    return S_FALSE;
  }

  // The default spec in place comes back at the end.
  const VyrHandle<VyrIQelStSpec> original(defaultSpec);
  HRESULT result = S_OK;
  double size = _studio->GetMeshSize();
  for (int cycle = 0; cycle < kMaxRemeshCycles; ++cycle)
  {
    for (const char* type : replacements)
    {
      if (failed.GetNumberOf() == 0)
        break;
      const std::string_view name(type);
      const bool frontQuad = name.find("FrontQuad") != std::string_view::npos;
      const bool frontTria = name.find("FrontTria") != std::string_view::npos;
      const bool planyx = name.find("Planyx") != std::string_view::npos;
      if (!frontQuad && !frontTria && !planyx)
        continue;
      VyrIQelStSpec* spec = nullptr;
      result = specs->CreateSpec(type, spec);
      // A generator that cannot be made ends this cycle; a smaller size may still follow.
      if (FAILED(result) || !spec)
        break;
      VyrHandle<VyrIQelStSpec> held;
      held.Attach(spec);
      // The retries drop the minimum size, so that a generator is not held back by it where the
      // first attempt failed.
      const double minimum = 0.0;
      spec->SetLocalSpecification(VyrUnicodeString("MeshSize"), 1, &size);
      spec->SetLocalSpecification(VyrUnicodeString("MinSize"), 1, &minimum);
      if (planyx && !exact)
      {
        const int allow = 1;
        spec->SetLocalSpecification(VyrUnicodeString("AllowBoundaryRefinement"), 1, &allow);
      }
      specs->SetDefaultSpec(spec);
      specs->UpdateMesh(_meshPart, withSpecs);

      // A generator of the other shape leaves its elements converted back to the shape asked for.
      const VyrQelStQualityFilter filter{VyrQelStQualityFilter::Bad, 1.0};
      // `failed` still holds the domains from before UpdateMesh, that is, those just tried again.
      // It is refilled only after the conversion, so domains meshed earlier are not converted.
      for (VyrIQelStPartition* partition : failed)
      {
        if (!partition)
          continue;
        int attempted = 0;
        int executed = 0;
        HRESULT converted = S_OK;
        // Quadrangles are split before the partition is set to simplices only, whereas triangles
        // are merged after that setting is lifted. For QuadranglesOnly nothing is converted.
        if (kind == DefaultKind::Triangles && frontQuad)
        {
          converted = VyrQelStSplit::SplitQuads(partition, attempted, executed, &filter, 0, 1);
          partition->SetSimplexOnly(1);
        }
        else if (kind == DefaultKind::Quadrangles && frontTria)
        {
          partition->SetSimplexOnly(0);
          converted = VyrQelStMerge::MergeTrias(partition, attempted, executed, &filter, 0, 1, nullptr, 0);
        }
        // A partition whose conversion fails is emptied, so that elements of the wrong shape do
        // not stay behind.
        if (FAILED(converted))
          partition->EmptyWithSpec(1, 1, 0);
      }
      failed.Reset();
      _studio->GetUnMeshed(failed);
    }
    // With a mesh size of 10 and a minimum of 2, triangles are tried at 10, 5 and 2.5; the next
    // size, 1.25, ends the loop. With a minimum of 1 the four cycles reach 1.25. The quadrangle
    // kinds stop after the first cycle.
    size *= 0.5;
    if (kind != DefaultKind::Triangles || failed.GetNumberOf() == 0 || size <= _studio->GetMinMeshSize(1))
      break;
  }
  // The loops above are left by break only, so this line is reached on each path. A return inside
  // them would leave a trial generator as the studio's default.
  specs->SetDefaultSpec(original.Get());
  return result;
}

// With `clean` at 1 the invalid meshes are emptied first, and the call ends early when none was
// counted. With another value the cleaning is left out and the update starts at once.
HRESULT VyrQelSurfaceMesherADP::ReMeshInvalidMeshes(unsigned char clean, VyrQelStListOfPartitions* meshedBefore)
{
  if (!_studio)
    return VYR_FAIL("no studio");
  if (clean == 1)
  {
    VyrQelStListOfPartitions failed(10);
    int count = 0;
    VyrQelStSpecsManager* specs = _studio->GetSpecManager();
    if (_studio->IsNoSimplex())
    {
      // Without a list from the caller no partition is protected, so each meshed face with a
      // triangle is examined.
      VyrQelStListOfPartitions before = meshedBefore ? *meshedBefore : VyrQelStListOfPartitions(10);
      CleanInvalidQuadOnlyMeshes(before, failed, count, 0);
    }
    else
    {
      if (!specs)
        return S_OK;
      EmptyUnmeshed(_studio, failed, count);
      WriteFailureStatistics(count);
    }
    if (count == 0)
      return S_OK;
  }
  VyrQelStSpecsManager* specs = _studio->GetSpecManager();
  if (!specs)
    return VYR_FAIL("the studio has no specs manager");
  // The order matters: Optimize works on the mesh that UpdateMesh has completed, and Export comes
  // last so that it passes on the optimized state.
  specs->UpdateMesh(_meshPart, 0);
  _studio->Optimize(0, _meshPart, 1);
  _studio->Export(1);
  return S_OK;
}

// Acts only when the default specification is of the quadrangles-only kind and the switch does not
// keep the constraints. Otherwise it succeeds with an empty list and a count of 0.
HRESULT VyrQelSurfaceMesherADP::UnconstrainInvalidMeshes(VyrQelStListOfPartitions& failed, int& count)
{
  failed.Reset();
  count = 0;
  VyrQelStSpecsManager* specs = _studio ? _studio->GetSpecManager() : nullptr;
  VyrIQelStSpec* defaultSpec = specs ? specs->GetDefaultSpec() : nullptr;
  if (!defaultSpec)
    return E_FAIL;
  static const VyrSwitch keepConstraints("VyrQelDisableOptimizeConstraintsFullQuad");
  if (KindOf(defaultSpec) == DefaultKind::QuadranglesOnly && !keepConstraints.IsOn())
    VyrQelStFixQuadOnlyMesh(_studio, failed, count, 0);
  return S_OK;
}

// Gathers boxes around the interfering elements and the failures, lets the optimizer change the
// topology there, and meshes again if something changed. It then cleans the interferences that are
// left and remeshes their domains. `remeshed` is set by that last step and is otherwise 0.
HRESULT VyrQelSurfaceMesherADP::UpdateTopology(int cleaning, double tolerance, int elementCount,
                                               VyrQelElement** elements, int& remeshed)
{
  remeshed = 0;
  if (!_studio)
    return E_INVALIDARG;
  // Each key is a partition and each value an array of boxes allocated for it. The guard is set up
  // before the first call that can fail, so an early return frees them too.
  VyrQelMapPtrToPtr boxes(elementCount > 0 ? elementCount : 100);
  // The boxes are the map's: freed here whatever the way out.
  const VyrScopeExit freeBoxes([&boxes] {
    for (int i = 0; i < boxes.Size(); ++i)
    {
      void* partition = nullptr;
      void* held = nullptr;
      if (!boxes.GetElement(i, partition, held) || !held)
        continue;
      auto* array = static_cast<VyrQelArrayOfPtr*>(held);
      for (VyrMathBox* box : VyrTyped<VyrMathBox>(*array))
        delete box;
      delete array;
    }
    boxes.Reset();
  });
  if (elementCount > 0)
    VYR_TRY(GetListOfPartitionsBoundingBox(elementCount, elements, boxes));
  // Taken before the failed domains are added to the same map; later the number would include
  // them.
  const int withElements = boxes.Count();  // the domains with interfering elements

  VyrQelStListOfPartitions failed(10);
  int failedBefore = 0;
  if (cleaning)
  {
    EmptyUnmeshed(_studio, failed, failedBefore);
    WriteFailureStatistics(failedBefore);
    // The statistics above use the number of faces. From here the length of the whole list counts,
    // because it is compared with the length of a second GetUnMeshed list after the update.
    failedBefore = failed.GetNumberOf();
  }
  if (failedBefore < 1 && boxes.IsEmpty())
    return S_OK;
  VyrHandle<VyrIQelAdvancedMesherErrorsManager> errors(static_cast<VyrBaseUnknown*>(_studio));
  if (!errors)
    return S_OK;

  VyrTrace* print = VyrQelTraceServices::_Print;
  for (VyrIQelStPartition* partition : failed)
  {
    // A result of 0 or more means that the partition is already in the map. It keeps the boxes of
    // its interfering elements and gets none for the failure.
    void* held = nullptr;
    if (!partition || boxes.Lookup(partition, held) >= 0)
      continue;
    auto* around = new VyrQelArrayOfPtr();
    // The array is added before the error is looked up, so a failure without a known position
    // still reaches the optimizer, as a domain with no box.
    boxes.Add(partition, around);
    int type = 0;
    int level = 0;
    double position[3] = {0.0, 0.0, 0.0};
    const unsigned tag = partition->GetTag();
    if (!errors->GetError(static_cast<int>(tag), type, level, position) || type != 1)
    {
      if (print)
        print->TraPrint("Mesh Failed without bounding box\n");
      continue;
    }
    if (print)
      print->TraPrint("Mesh Failed for domain %u at position:%f,%f;%f\n", tag, position[0], position[1], position[2]);
    const double half = _studio->GetMeshSize() * kFailureBoxRatio * 0.5;
    around->Append(new VyrMathBox(position[0] - half, position[0] + half, position[1] - half, position[1] + half,
                                  position[2] - half, position[2] + half));
  }

  int changes = 0;
  if (VyrIQelOptimizeConstraints* constraints = _studio->GetOptimizeConstraints())
  {
    VyrTrace* reference = VyrQelTraceServices::_MshRef;
    if (print)
    {
      print->TraPut("Begin to update topology to solve intersections/interferences", 1);
      print->TraPut("\n", 2);
      print->TraPrint("Number of mesh domains failed before topology update          : %d\n", failedBefore);
      print->TraPrint("Number of domains with elements in interferences/intersections: %d\n", withElements);
    }
    if (reference)
    {
      reference->TraPrint("Begin topology update to solve intersections/interferences\n");
      reference->TraPrint("Number of mesh domain failed before topology update           : %d\n", failedBefore);
      reference->TraPrint("Number of domains with elements in interferences/intersections: %d\n", withElements);
    }
    if (VyrQelStatsTraces* stats = VyrQelTraceServices::_Stats; stats && stats->IsActive())
      stats->SumColumnAttrValue("TOPO_AFTER_MESH", 1, "NbUpdates", 1, "SUM", "", 1);
    constraints->UpdateTopology(boxes, changes);
  }
  _studio->ResetActivePartition(1);

  int failedAfter = 0;
  if (changes > 0)
  {
    if (VyrQelStSpecsManager* specs = _studio->GetSpecManager())
    {
      specs->UpdateMesh(_meshPart, 0);
      _studio->Optimize(0, _meshPart, 1);
      _studio->Export(1);
    }
    VyrQelStListOfPartitions after(10);
    _studio->GetUnMeshed(after);
    failedAfter = after.GetNumberOf();
    // A regression is only written to the traces; the new topology stays in place and the cleaning
    // below still runs.
    if (failedAfter > failedBefore)
    {
      if (print)
        print->TraPrint("\n *** Regression after topology modifications\n\n");
      if (VyrQelTraceServices::_MshRef)
        VyrQelTraceServices::_MshRef->TraPrint("Regression in topology modifications after mesh\n\n");
    }
  }
  if (VyrQelStatsTraces* stats = VyrQelTraceServices::_Stats; stats && stats->IsActive())
  {
    stats->AddColumnAttrValue("TOPO_AFTER_MESH", 2, "NbUnmeshedBefore", failedBefore, "SUM", "", 1, false);
    stats->AddColumnAttrValue("TOPO_AFTER_MESH", 3, "NbUnmeshAfter", failedAfter, "SUM", "", 1, false);
  }

  int count = 0;
  VyrQelElement** remaining = nullptr;
  const HRESULT cleaned = CleanInterferences(tolerance, count, remaining, kTopologyPasses, kTopologyGroupSize);
  // The array is taken over before the status is tested, so it is freed even when the cleaning
  // failed after allocating it.
  std::unique_ptr<VyrQelElement*[]> owned(remaining);
  VYR_TRY(cleaned);
  if (count > 0 && remaining)
  {
    // Ownership is given up for the call and taken back from `handed` before the status is tested.
    // The array is therefore freed exactly once, also when the remeshing fails.
    VyrQelElement** handed = owned.release();
    const HRESULT remeshedResult = RemeshDomainsOfIntersectingElements(tolerance, count, handed, remeshed);
    owned.reset(handed);
    VYR_TRY(remeshedResult);
  }
  return S_OK;
}

// Turns what is left in the finished mesh into errors with a position: triangles in a
// quadrangles-only mesh, and seeds that a specification could not respect. The mesh itself is not
// changed. Without an errors manager nothing is recorded and the result is still S_OK.
HRESULT VyrQelSurfaceMesherADP::CheckMesh()
{
  VyrQelStSpecsManager* specs = _studio ? _studio->GetSpecManager() : nullptr;
  VyrIQelStSpec* defaultSpec = specs ? specs->GetDefaultSpec() : nullptr;
  if (!defaultSpec)
    return E_FAIL;
  VyrHandle<VyrIQelAdvancedMesherErrorsManager> errors(static_cast<VyrBaseUnknown*>(_studio));
  const DefaultKind kind = KindOf(defaultSpec);
  if (kind == DefaultKind::QuadranglesOnly)
  {
    // Every triangle left in a quadrangles-only mesh is shown to the user.
    std::vector<VyrQelStObject*> triangles;
    VyrQelStListOfPartitions partitions(10);
    _studio->GetAllPartitions(partitions);
    for (VyrIQelStPartition* partition : partitions)
    {
      // Partitions outside the selection are passed over, so their triangles are not reported.
      if (!partition || !IsSelected(_studio, partition))
        continue;
      for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
        if (IsTriangle(face))
          triangles.push_back(face);
    }
    for (VyrQelStObject* face : triangles)
    {
      double centre[3] = {0.0, 0.0, 0.0};
      face->GetCenter(centre);
      if (errors)
        errors->AddError(0, 4, 2, centre);
    }
  }
  else if (kind == DefaultKind::None)
    return S_FALSE;

  // This part runs for each known kind of default and asks all specifications, not just the
  // default one. A specification that cannot give its violated seeds is skipped and does not fail
  // the check.
  VyrQelList<VyrIQelStSpec> all;
  specs->GetSpecs(all, nullptr);
  for (VyrIQelStSpec* spec : all)
  {
    if (!spec)
      continue;
    VyrQelStListOfPartitions violated(10);
    if (FAILED(spec->GetViolatedSeed(violated)))
      continue;
    for (VyrIQelStPartition* partition : violated)
    {
      double centre[3] = {0.0, 0.0, 0.0};
      // An error needs a position, so a partition whose centre cannot be estimated is left out.
      if (partition && SUCCEEDED(partition->EstimateCenter(centre)) && errors)
        errors->AddError(0, 5, 2, centre);
    }
  }
  return S_OK;
}
