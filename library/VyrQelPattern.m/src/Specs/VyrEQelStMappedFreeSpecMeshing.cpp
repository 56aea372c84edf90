// The meshing of the mapped-free specification: its boundary with the side counts, the inside by
// the mapped-free or the mapped-circular pattern in a work studio, the checks (transitions,
// orientation, flow) and the clean-up (smoothing, short-edge collapses, surplus layers, large
// angles); a frontal specification meshes the face when any of it fails. Also the default
// mapped-free mesh of a single face, and the post-update optimisation.
#include "VyrEQelStMappedFreeSpec.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelMath.h"
#include "VyrQelPatMappedFree.h"
#include "VyrQelPatStNode.h"
#include "VyrQelPatStPartition.h"
#include "VyrQelPatternMesher.h"
#include "VyrQelStCondensation.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMappedAttributes.h"
#include "VyrQelStNode.h"
#include "VyrQelStQEInfo.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStSmooth.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStStack.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrScopeExit.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
// A volatile four-cornered face is refused above this ratio between opposite sides: 6 edges
// against 4 gives exactly 1.5 and passes, 7 against 4 gives 1.75 and fails.
constexpr double kVolatileTransitionRatio = 1.5;
constexpr double kMaxMeshAngleDeparture = 60.0;  // degrees from flat, of a meshed boundary edge
// Very coarse sides are exempt from the ratio test: 2 edges against 1 has a ratio of 2 but passes,
// because the larger total is below 3.
constexpr int kMinTransitionTotal = 3;
// The mesh state of a finished partition. MeshDomain demands exactly this value, while DefaultMesh
// accepts it or anything above for the boundary edges.
constexpr int kMeshed = 4;

using Values = VyrQelStMappedAttributes;

VyrTrace* Print()
{
  return VyrQelTraceServices::_Print;
}

// The tag of the face's topological domain for the failure traces; false when there is none.
bool DomainTag(VyrIQelStPartition* face, unsigned int& tag)
{
  // The support is looked up only for a partition of dimension 2. When the result is false, tag
  // keeps the value the caller gave it.
  VyrIQelStudio* studio = face->GetStudio();
  VyrIQelStPartition* domain = studio && face->GetDimension() == 2 ? studio->GetSupport(face) : nullptr;
  if (!domain)
    return false;
  tag = domain->GetTag();
  return true;
}

// The format goes straight to TraPrint with one unsigned argument, so it must hold exactly one %u.
// A face without a domain prints nothing.
void TraceDomain(VyrIQelStPartition* face, const char* format)
{
  unsigned int tag = 0;
  if (DomainTag(face, tag))
    if (VyrTrace* print = Print())
      print->TraPrint(format, tag);
}

// The split check: on unless switched to follow only the attribute and its switch.
bool SplitChecked(int splitCheck)
{
  static const VyrSwitch splitCheckSwitch("VyrQelSplitCheck");
  static const VyrSwitch splitCheckDefault("VyrQelSplitCheckDefault");
  // With the attribute at 0 and neither switch on, the last term makes the check run. Turning
  // VyrQelSplitCheckDefault on removes that term, so that a positive attribute or VyrQelSplitCheck
  // is then needed.
  return splitCheck > 0 || splitCheckSwitch.IsOn() || !splitCheckDefault.IsOn();
}

bool CondenseForQuality(VyrIQelStSpec* spec)
{
  static const VyrSwitch condense("VyrQelCondenseLayersForQuality");
  int value = 0;
  Values::ReadPresent(spec, "CondenseForQuality", value);
  return value > 0 || condense.IsOn();
}
}  // namespace

// Update -----------------------------------------------------------------------------------------

HRESULT VyrEQelStMappedFreeSpec::UpdateMesh(VyrIQelStPartition* partition)
{
  // With a partition, the method makes a default mesh on it and judges the result. With null, it
  // meshes the specification's own face and may fall back to the frontal mesher. DefaultMesh calls
  // back with null, so a default mesh runs through the second route too.
  if (!AcceptsSizeMap())
    return VYR_FAIL("the mapped-free specification does not take the studio's size map");
  int meshOnly = 0;
  Values::ReadPresent(this, "MeshOnly", meshOnly);

  if (partition)
  {
    const HRESULT meshed = DefaultMesh(partition);
    if (FAILED(meshed))
    {
      partition->Empty(0);
      return meshed;
    }
    if (_Minimal || meshOnly)
      return meshed;
    int bad = 0;
    VYR_TRY(HasBadElement(partition, bad));
    // Bad elements empty the face but give S_FALSE, which SUCCEEDED accepts. A caller that needs a
    // mesh must compare with S_OK.
    if (bad)
    {
      partition->Empty(0);
      return S_FALSE;
    }
    return S_OK;
  }

  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return VYR_FAIL("the mapped-free specification has no studio");
  VyrQelStListOfPartitions partitions(10);
  GetPartitions(partitions);
  partitions.FilterDimension(2);
  VyrIQelStPartition* face = partitions[0];
  if (!face)
    return VYR_FAIL("the mapped-free specification has no face");
  // With MeshOnly set, the attributes and flags the face already carries are left alone.
  if (!meshOnly)
  {
    face->ResetAttributes();
    face->SetTopoOptimizable(0, 1);
    face->SetSmoothable(0, 1);
  }

  const HRESULT meshed = MeshPartition(face);
  if (SUCCEEDED(meshed))
  {
    // OptimizeMesh sets this flag. A new mesh has not been through it, so the flag goes back to 0
    // here and in the frontal fall-back.
    _Optimized = 0;
    return UpdateTimeStamp();
  }
  // With keep-on-failure set, the caller gets the error code and the frontal mesher is not tried.
  if (GetKeepOnFailure())
    return meshed;
  return MeshByFrontalSpec(face);
}

HRESULT VyrEQelStMappedFreeSpec::MeshByFrontalSpec(VyrIQelStPartition* face)
{
  // The method picks a triangle or quad frontal specification, gives it the sizes, clears the old
  // mesh and lets it mesh the face. The HRESULT returned is that of the time stamp and does not
  // tell how the frontal mesher fared.
  VyrIQelStudio* studio = GetStudio();
  int keepBoundary = 0;
  Values::ReadPresent(this, "KeepBoundaryMesh", keepBoundary);
  int splitMode = 0;
  Values::ReadPresent(this, "SplitMode", splitMode);
  // Any non-zero SplitMode asks for triangles here, whereas MeshPartition splits its elements for
  // the value 1 alone.
  const bool triangles = splitMode != 0 || studio->IsSimplexOnly();

  VyrQelStSpecsManager* specs = studio->GetSpecManager();
  VyrIQelStSpec* frontal = nullptr;
  if (!specs ||
      FAILED(specs->CreateSpec(triangles ? "VyrQelStudioFrontTriaSpecObj" : "VyrQelStudioFrontQuadSpecObj", frontal)) ||
      !frontal)
    return VYR_FAIL("no frontal specification could be made for the mapped-free fall-back");
  // The specification is released on every way out from here on, so later returns need no clean-up
  // of their own.
  const VyrScopeExit release([frontal] { frontal->Release(); });

  double size = 0.0;
  Values::ReadPresent(this, "SizeValue", size);
  // A size attribute that is zero or negative counts as not given, and the studio's value replaces
  // it. The minimum size below follows the same rule.
  const double meshSize = size > 0.0 ? size : studio->GetMeshSize();
  double minSizeValue = 0.0;
  Values::ReadPresent(this, "MinSizeValue", minSizeValue);
  const double minSize = minSizeValue > 0.0 ? minSizeValue : studio->GetMinMeshSize(0);
  frontal->SetLocalSpecification(VyrUnicodeString("MeshSize"), 1, &meshSize);
  frontal->SetLocalSpecification(VyrUnicodeString("MinSize"), 1, &minSize);

  static const VyrSwitch keepFilletBoundary("VyrQelKeepFilletBoundaryOnFail");
  if (keepBoundary)
  {
    if (VyrTrace* print = Print())
      print->TraPrint("VyrEQelStMappedFreeSpec::UpdateMesh: Keep boundary mesh for part=%u\n", face->GetTag());
    face->Empty(0);
  }
  else if (keepFilletBoundary.IsOn())
    face->Empty(0);
  else
  {
    // This is the branch that meshes the boundary again, so it empties the face with 1 where the
    // other two use 0.
    face->Empty(1);
    std::free(_Propagated);
    // The pointer is cleared along with the memory, so that no later code can read or free the old
    // block. The block is released with std::free and so must come from the malloc family.
    _Propagated = nullptr;
    int nbBoundaryNodes = 0;
    MeshBoundary(face, nbBoundaryNodes, -1.0);
  }

  // The frontal mesh is the last resort: what it leaves is what the face gets.
  frontal->UpdateMesh(face);
  _Optimized = 0;
  return UpdateTimeStamp();
}

HRESULT VyrEQelStMappedFreeSpec::MeshPartition(VyrIQelStPartition* face)
{
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return E_UNEXPECTED;
  if (!face)
    return E_INVALIDARG;
  static const VyrSwitch incremental("VyrQelIncrementalMode");
  int incrementalMode = 0;
  Values::ReadPresent(this, "IncrementalMode", incrementalMode);
  // The flag is cleared ahead of MeshBoundary, so that in incremental mode the stored edges no
  // longer count as computed when the boundary is meshed.
  if (incrementalMode != 0 || incremental.IsOn())
    _EdgesComputed = 0;

  int nbBoundaryNodes = 0;
  VYR_TRY(MeshBoundary(face, nbBoundaryNodes, -1.0));

  static const VyrSwitch noExcessiveTransition("VyrQelNoExcessiveMapTransition");
  // An excessive ratio is by itself just traced, with the domain and its estimated centre. It
  // becomes a failure when the VyrQelNoExcessiveMapTransition switch is on. Without a domain tag,
  // neither happens.
  if (!GetPerpetuity() && _NbCorners == 4 && HasExcessiveTransitions(kExcessiveTransitionRatio))
  {
    unsigned int tag = 0;
    if (DomainTag(face, tag))
    {
      double center[3] = {0.0, 0.0, 0.0};
      face->EstimateCenter(center);
      if (VyrTrace* print = Print())
        print->TraPrint("Excessive mesh transitions for domain: %u (%f %f %f)\n", tag, center[0], center[1],
                        center[2]);
      if (noExcessiveTransition.IsOn())
        return VYR_FAIL("the sides of the mapped-free face differ too much");
    }
  }
  // For a volatile face the limit is a refusal that depends on no switch and that perpetuity does
  // not lift.
  if (IsVolatile() && _NbCorners == 4 && HasExcessiveTransitions(kVolatileTransitionRatio))
    return VYR_FAIL("the sides of the volatile mapped-free face differ too much");

  int meshOnly = 0;
  Values::ReadPresent(this, "MeshOnly", meshOnly);
  VYR_TRY(MeshDomain(face, nbBoundaryNodes, meshOnly));

  int nbAlong = 0;
  int nbAcross = 0;
  // This is asked before the split below, so the answer describes the grid as MeshDomain left it
  // and not the triangles cut from it. The smoothing flag further down depends on it.
  const bool mapped = VyrQelExtIStPartition2D::IsMappedMesh(face, _Edges, _NbSides, _SideStart, nbAlong, nbAcross);

  int splitMode = 0;
  Values::ReadPresent(this, "SplitMode", splitMode);
  // A studio restricted to simplices overrides whatever SplitMode the specification holds.
  if (studio->IsSimplexOnly())
    splitMode = 1;
  if (splitMode == 1)
  {
    int splitCheck = 0;
    Values::ReadPresent(this, "SplitCheck", splitCheck);
    VYR_TRY(VyrQelPatternMesher::SplitLargeAngles(face, !IsVolatile(), SplitChecked(splitCheck)));
  }
  // MeshOnly stops after the split, with a fresh time stamp and the smoothing flags as they were.
  if (meshOnly)
    return UpdateTimeStamp();

  if (!IsVolatile())
  {
    face->SetSmoothable(0, 1);
    // A regular, unsplit grid stays closed to smoothing, since moving its nodes would disturb the
    // pattern. Split or irregular meshes are opened to it, but not on a face with, say, 3 corners.
    if ((splitMode > 0 || !mapped) && (_NbCorners == 0 || _NbCorners == 4))
      face->SetSmoothable(1, 0);
    return S_OK;
  }
  if (splitMode != 0)
  {
    face->SetSmoothable(0, 1);
    return S_OK;
  }
  face->SetSmoothable(1, 0);
  unsigned int nbFathers = 0;
  VyrIQelStPartition** fathers = face->GetFathers(nbFathers);
  // Boundary partitions are opened to smoothing when they have no active specification or are
  // driven by this one. Those that another specification drives keep their setting.
  for (unsigned int i = 0; fathers && i < nbFathers; ++i)
    if (fathers[i] && (!fathers[i]->GetActiveSpec() || fathers[i]->IsActiveSpec(this)))
      fathers[i]->SetSmoothable(1, 0);
  if (studio->IsNoSimplex())
    face->SetNoSimplex(1);
  return S_OK;
}

bool VyrEQelStMappedFreeSpec::HasExcessiveTransitions(double ratio)
{
  // The mesh edges of each side are summed, then side 0 is compared with side 2 and side 1 with
  // side 3. One excessive pair is enough.
  if (_NbSides != 4 || !_SideStart)
    return false;
  int totals[4] = {0, 0, 0, 0};
  // _SideStart holds offsets into _Edges: side s runs from _SideStart[s] up to, but not including,
  // _SideStart[s + 1]. Four sides therefore need five entries.
  for (int s = 0; s < 4; ++s)
    for (int i = _SideStart[s]; i < _SideStart[s + 1]; ++i)
    {
      // A missing edge makes the totals incomplete, so no excess is reported rather than a ratio
      // computed from partial counts.
      if (i >= _Edges.GetNumberOf() || !_Edges[i])
        return false;
      totals[s] += _Edges[i]->GetNumberOf(1);
    }
  for (const int s : {0, 1})
  {
    const int hi = std::max(totals[s], totals[s + 2]);
    const int lo = std::min(totals[s], totals[s + 2]);
    // Testing lo for 0 first avoids the division and makes an empty side facing 3 or more edges
    // excessive. The cast keeps the fraction: 7 over 4 is 1.75, where integer division would give
    // 1.
    if (hi >= kMinTransitionTotal && (lo == 0 || static_cast<double>(hi) / lo > ratio))
      return true;
  }
  return false;
}

// Inside of the face -----------------------------------------------------------------------------

HRESULT VyrEQelStMappedFreeSpec::MeshDomain(VyrIQelStPartition* face, int nbBoundaryNodes, int meshOnly)
{
  if (!face)
    return E_INVALIDARG;
  const bool circular = IsCircularMode();
  const HRESULT meshed =
      circular ? VyrQelStMappedCircularSpec::MeshDomain(face, nbBoundaryNodes) : Mesh2D(face, nbBoundaryNodes);
  const bool full = face->GetMeshState() == kMeshed;
  // Success needs both a good HRESULT and a fully meshed face. A pattern that reports success but
  // leaves the face incomplete still fails, with its own message.
  if (!full || FAILED(meshed))
  {
    TraceDomain(face, circular ? "VyrEQelStMappedFreeSpec::MeshDomain: VyrQelStMappedCircularSpec::MeshDomain "
                                 "failed for domain: %u\n"
                               : "VyrEQelStMappedFreeSpec::MeshDomain: MeshMappedFreeDomain failed for domain: %u\n");
    return !full ? VYR_FAIL("the mapped-free pattern left the face unmeshed") : meshed;
  }
  if (meshOnly)
    return S_OK;

  int layers = 0;
  Values::ReadPresent(this, "Layers", layers);
  int nbAlong = 0;
  int nbAcross = 0;
  // When layers are requested, the grid is tested against the sides of this specification.
  // Otherwise the face alone is tested.
  const bool mapped = layers >= 1
                          ? VyrQelExtIStPartition2D::IsMappedMesh(face, _Edges, _NbSides, _SideStart, nbAlong, nbAcross)
                          : VyrQelExtIStPartition2D::IsMappedMesh(face) != 0;
  // Smoothing and collapsing are for irregular meshes. A mapped grid skips them, as does a face
  // whose corner count is neither 0 nor 4.
  if (!_Minimal && !mapped && (_NbCorners == 0 || _NbCorners == 4))
  {
    face->SetSmoothable(1, 0);
    using Mode = VyrQelStSmooth::SmoothMode;
    for (const Mode mode : {Mode::SmartLaplacian, Mode::Gradient, Mode::Gradient})
    {
      int attempted = 0;
      int executed = 0;
      VYR_TRY(VyrQelStSmooth::Smooth(face, attempted, executed, 1, mode, 1, nullptr,
                                     VyrQelStSmooth::SupportMode::NoSupport));
    }
    // The collapse comes after the smoothing because it measures edge lengths, which the moved
    // nodes have just changed.
    VYR_TRY(CollapseShortEdges(face));
  }
  // Under perpetuity the mesh is accepted here, without the orientation and flow checks.
  if (GetPerpetuity())
    return meshed;

  HRESULT result = meshed;
  bool oriented = true;
  CheckMeshOrientation(oriented);
  if (!oriented)
  {
    TraceDomain(face, "VyrEQelStMappedFreeSpec::MeshDomain: CheckMeshOrientation failed for domain: %u\n");
    // The failure is noted but not yet returned, so the flow check can still run and trace its own
    // verdict. If that fails too, its error is the one returned.
    result = E_FAIL;
  }
  int flowCheck = 0;
  Values::ReadPresent(this, "MeshFlowCheck", flowCheck);
  if (flowCheck > 0)
  {
    bool flows = true;
    CheckMeshFlow(flows);
    if (!flows)
    {
      TraceDomain(face, "VyrEQelStMappedFreeSpec::MeshDomain: CheckMeshFlow failed for domain: %u\n");
      return VYR_FAIL("the mesh of the domain does not flow");
    }
  }
  return result;
}

HRESULT VyrEQelStMappedFreeSpec::Mesh2D(VyrIQelStPartition* face, int nbBoundaryNodes)
{
  // The pattern works in a separate work partition, and its result is exported to the face at the
  // end. The scope guard below releases the work partition on success and on every later failure.
  VYR_TRY(BuildWorkPartition(face));
  const VyrScopeExit release([this] { ReleaseWorkPartition(); });
  const auto traceFailure = [face](HRESULT result) {
    if (VyrTrace* print = Print())
      print->TraPrint("VyrEQelStMappedFreeSpec::Mesh2D Partition: %d NbElement: %d  HR: %d\n",
                      static_cast<int>(face->GetTag()), face->GetNumberOf(2), static_cast<int>(result));
    return result;
  };
  if (!_PatPartition)
    return traceFailure(VYR_FAIL("the mapped-free pattern has no work partition"));
  // At least one slot is allocated, so that data() points to real storage even with no boundary
  // nodes.
  const auto n = static_cast<std::size_t>(std::max(nbBoundaryNodes, 1));
  std::vector<VyrQelStNode*> nodes(n, nullptr);
  std::vector<int> flags(n, 0);

  double size = -1.0;
  Values::ReadPresent(this, "SizeValue", size);
  VyrIQelStudio* studio = GetStudio();
  const double maxSize = studio ? studio->GetMaxMeshSize(1) : 1.0;
  const double minSize = studio ? studio->GetMinMeshSize(1) : -1.0;
  const auto pattern = std::make_unique<VyrQelPatMappedFree>(_PatPartition, size, maxSize, minSize);
  int minLayers = 0;
  Values::ReadPresent(this, "NbMinLayers", minLayers);
  int layers = 0;
  Values::ReadPresent(this, "Layers", layers);
  int splitMode = 0;
  Values::ReadPresent(this, "SplitMode", splitMode);
  // Layer counts of 0 or less are not passed on, which leaves the pattern its own choice.
  if (minLayers > 0)
    pattern->SetNbMinLayers(minLayers, -1);
  if (layers > 0)
    pattern->SetNbLayers(layers, -1);
  if (splitMode == 1)
    pattern->SizeDriven = 0;

  // OrderLoop fills nodes and flags for the work partition, starting from the corners. SetBoundary
  // reads both arrays, so it has to follow.
  const HRESULT ordered = _PatPartition->OrderLoop(_Corners, nodes.data(), flags.data(), nbBoundaryNodes);
  if (FAILED(ordered))
    return traceFailure(ordered);
  const int loopSize = nbBoundaryNodes;
  // The boundary is handed over as a single loop, hence the loop count of 1 and a loop size equal
  // to the total number of nodes.
  pattern->SetBoundary(nbBoundaryNodes, nodes.data(), flags.data(), 1, &loopSize);
  if (_NbCorners == 3)
    if (VyrTrace* print = Print())
      print->TraPrint("VyrEQelStMappedFreeSpec::Mesh TriCorners Domain%d NbEdges:%d\n",
                      static_cast<int>(face->GetTag()), nbBoundaryNodes);
  if (pattern->Mesh(0) != 0)
    return traceFailure(E_FAIL);

  // The export must precede the condensing below, which works on the mesh of the studio's face and
  // edges and not on the work partition.
  _WorkStudio->Export(1);
  int nbRows = 0;
  double* rowLengths = nullptr;
  if (layers > 0 || minLayers > 0)
  {
    pattern->GetAbscissas(nbRows, rowLengths);
    CondenseExtraLayers(nbRows, rowLengths, layers, minLayers);
  }
  if (CondenseForQuality(this))
  {
    pattern->GetAbscissas(nbRows, rowLengths);
    CondenseLayers(nbRows, rowLengths, 0);
  }
  return S_OK;
}

HRESULT VyrEQelStMappedFreeSpec::CondenseExtraLayers(int nbRows, const double* rowLengths, int layers, int minLayers)
{
  // Side 2 is summed below, which reads _SideStart[3], so at least three sides are required.
  if (!_NbEdges || !_SideStart || _NbSides < 3)
    return S_OK;
  const auto sideTotal = [this](int s) {
    int total = 0;
    for (int i = _SideStart[s]; i < _SideStart[s + 1]; ++i)
      total += _NbEdges[i];
    return total;
  };
  const int c0 = sideTotal(0);
  const int c2 = sideTotal(2);
  // Sides 0 and 2 carry the layer count. Layers are surplus only if both sides agree and exceed
  // what was asked: with Layers at 4, 5 edges on both sides go on, while 4 and 4 or 5 and 6 stop
  // here.
  if (c0 != c2 || c0 <= layers || c0 <= minLayers)
    return S_OK;

  VyrQelStListOfPartitions partitions(10);
  GetPartitions(partitions);
  if (partitions.FilterDimension(2) != 1)
    return VYR_FAIL("surplus layers are condensed on exactly one face");
  VyrIQelStPartition* face = partitions[0];
  VyrIQelStPartition* edge = _SideStart[0] < _SideStart[1] ? _Edges[_SideStart[0]] : nullptr;
  VyrQelStObject* start = edge ? edge->GetFirst(1) : nullptr;
  if (!start)
    return VYR_FAIL("the first edge of side 0 has no mesh to condense from");

  // An explicit layer count needs no further reason to condense. With just a minimum, the extra
  // layer goes only if some row is too thin for it.
  if (layers <= 0)
  {
    if (minLayers <= 0)
      return S_OK;
    double size = 0.0;
    Values::ReadPresent(this, "SizeValue", size);
    if (size <= 0.0)
      return VYR_FAIL("surplus layers above a minimum need a positive size");
    VyrIQelStudio* studio = GetStudio();
    const double minSize = studio ? studio->GetMinMeshSize(1) : DBL_MAX;
    bool thin = false;
    // The row length over the layer count is the average layer height. With 6 layers, a row of
    // length 6 has height 1, so a minimum size of 1 meets the first condition. The second then
    // needs ComputeNumberOfNode to give 4 or less, since 4 + 1 is below 6.
    for (int j = 0; j < nbRows && rowLengths && !thin; ++j)
      thin = rowLengths[j] / c0 <= minSize && VyrQelMath::ComputeNumberOfNode(rowLengths[j], size) + 1 < c0;
    if (!thin)
      return S_OK;
  }
  // The layer goes if it can; a layer that stays leaves a valid mesh all the same.
  VyrQelStCondensation::CondenseLayer(start, face, nullptr, 0, nullptr, nullptr, nullptr, 0);
  return S_OK;
}

// Clean-up ---------------------------------------------------------------------------------------

namespace
{
// The mesh edges of a face element, from its nodes.
std::vector<VyrQelStEdge*> EdgesOf(VyrQelStObject* element, const VyrIQelStPartition* face)
{
  VyrQelStListOfObjects nodes(4);
  element->GetComposition(nodes);
  std::vector<VyrQelStEdge*> edges;
  const int n = nodes.GetNumberOf();
  for (int i = 0; i < n; ++i)
  {
    // The modulo closes the loop: a triangle gives the pairs 0-1, 1-2 and 2-0.
    VyrQelStObject* pair[2] = {nodes[i], nodes[(i + 1) % n]};
    // The edge is sought in the face first, then without a partition, which can find an edge that
    // belongs to the face's boundary. A pair found in neither way is left out, so the result may
    // be shorter than the node list.
    if (VyrQelStEdge* edge = VyrQelStEdge::Find(2, pair, face))
      edges.push_back(edge);
    else if (VyrQelStEdge* shared = VyrQelStEdge::Find(2, pair, nullptr))
      edges.push_back(shared);
  }
  return edges;
}

// Whether the collapse the operator holds leaves its elements no worse, on average and at worst.
bool NoWorse(VyrQelStCondensation& condensation, VyrQelStQualityEvaluator& before, VyrQelStQualityEvaluator& after)
{
  if (FAILED(condensation.LoadInitial(&before, 0)) || FAILED(before.Evaluate()) ||
      FAILED(condensation.LoadSimulate(&after, 0)) || FAILED(after.Evaluate()))
    return false;
  const VyrQelStQEInfo* initial = before.GetInfos();
  const VyrQelStQEInfo* simulated = after.GetInfos();
  // Lower values are better, and both must hold: an average that falls from 0.4 to 0.3 does not
  // excuse a worst value that rises from 0.8 to 0.9. An evaluation that fails counts as worse.
  return initial && simulated && simulated->_Average <= initial->_Average && simulated->_Worst <= initial->_Worst;
}
}  // namespace

HRESULT VyrEQelStMappedFreeSpec::CollapseShortEdges(VyrIQelStPartition* face)
{
  // Short edges are first gathered from the bad triangles, then collapsed in a second pass. The
  // separation matters because a collapse changes the very elements that the first loop walks
  // through.
  if (!face)
    return E_INVALIDARG;
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return E_UNEXPECTED;
  VyrQelStQualityEvaluator evaluator(studio);
  VyrQelStQualityFilter filter;
  filter._Mode = VyrQelStQualityFilter::Bad;
  filter._Threshold = 1.0;
  const double minSize = studio->GetMinMeshSize(1);

  VyrQelStListOfObjects shortEdges(10);
  VyrQelStListOfObjects elements(10);
  face->GetComposition(VyrQelStTypeFace, elements);
  for (VyrQelStFace* element : VyrTyped<VyrQelStFace>(elements))
  {
    VyrQelStListOfObjects nodes(4);
    element->GetComposition(nodes);
    if (nodes.GetNumberOf() != 3)
      continue;
    // The evaluator is reset for each triangle, so its figures describe that one element and not
    // those before it.
    evaluator.Init();
    evaluator.AddElement(element);
    evaluator.Evaluate();
    if (!VyrQelStQualityEvaluator::IsSelected(evaluator.GetInfos(), &filter))
      continue;
    // Moving nodes is tried before removing them. A triangle that can be smoothed contributes no
    // edges.
    if (SUCCEEDED(VyrQelStSmooth::SmoothElement(element, &evaluator)))
      continue;
    for (VyrQelStEdge* edge : EdgesOf(element, face))
    {
      double direction[3];
      // Direction also returns the edge's length, which is compared with the studio's minimum
      // size. Equal lengths count as short.
      if (edge->Direction(direction) <= minSize)
        shortEdges.Add(edge);
    }
  }

  VyrQelStCondensation condensation(studio, VyrQelStOperatorModeOptimization);
  // Two bad triangles can share a short edge and add it twice. Without this step the second copy
  // would come off the stack after the edge had been collapsed.
  shortEdges.RemoveDuplicates();
  VyrQelStStack* stack = nullptr;
  studio->CreateStack(stack);
  if (!stack)
    return VYR_FAIL("no studio stack is free for the short edges");
  // The stack from CreateStack is owned here and deleted on return.
  const std::unique_ptr<VyrQelStStack> owned(stack);
  stack->PushTop(shortEdges);

  VyrQelStQualityEvaluator before(studio);
  VyrQelStQualityEvaluator after(studio);
  while (VyrQelStObject* object = stack->PopBottom())
  {
    // A collapse pushes the faces it rebuilds on the stack: only the edges are collapsed.
    if (object->GetType() != VyrQelStTypeEdge)
      continue;
    auto* edge = static_cast<VyrQelStEdge*>(object);
    VyrQelStNode* first = edge->GetStartNode();
    VyrQelStNode* second = edge->GetEndNode();
    if (!first || !second)
      continue;
    // Either end may be the node that goes. The second direction is tried when the first is
    // refused, and the loop stops after one collapse.
    for (const auto& [removed, kept] : {std::pair{first, second}, std::pair{second, first}})
    {
      condensation.SetNodes(removed, kept);
      // The tests run in order and stop at the first refusal: topology, then geometry, then the
      // simulated quality. All of them judge the node pair given to SetNodes just before.
      if (condensation.TopologicalStatus() < VyrQelStOpTopologicallyValid ||
          condensation.GeometricalStatus(0, 1, 1, &filter, 0) < VyrQelStOpValid ||
          !NoWorse(condensation, before, after))
        continue;
      int executed = 0;
      condensation.Execute(executed, stack);
      break;
    }
  }
  return S_OK;
}

// Default mesh and optimisation ------------------------------------------------------------------

HRESULT VyrEQelStMappedFreeSpec::DefaultMesh(VyrIQelStPartition* face)
{
  if (!face || !face->GetStudio())
    return E_INVALIDARG;
  // Settings left from an earlier face are dropped first, so that they cannot steer this one.
  // Corners is set again below once corners have been found.
  DeleteAttribute(VyrUnicodeString("PropagationMode"));
  DeleteAttribute(VyrUnicodeString("Corners"));

  VyrQelStListOfPartitions contours(10);
  int* starts = nullptr;
  const int nbContours = face->GetContours(contours, starts, 0);
  // Just the number of contours is needed, but the array of starts belongs to the caller and must
  // be freed with delete[].
  delete[] starts;
  VyrQelStListOfPartitions fathers(10);
  face->GetFathers(fathers);

  // Corners and boundary angles are examined for a face with a single contour. A face with holes
  // goes straight on to the compatibility test.
  if (nbContours == 1)
  {
    VyrQelStListOfPartitions corners(10);
    int exactCorners = 0;
    VYR_TRY(CheckDomain(face, 0, corners, exactCorners));
    if (corners.GetNumberOf() == 0)
      return S_FALSE;
    // The corners found decide the sides, also for the state that the compatibility test computes.
    _NbCorners = corners.GetNumberOf();
    _SideCorners = _NbCorners;
    VYR_TRY(SetLocalSpecification(VyrUnicodeString("Corners"), corners));
    for (VyrIQelStPartition* father : fathers)
    {
      if (!father)
        return VYR_FAIL("a boundary partition of the face is missing");
      // The angle is measured on the mesh of an edge, so boundary edges that are not yet meshed
      // are passed over.
      if (father->GetDimension() != 1 || father->GetMeshState() < kMeshed)
        continue;
      auto* edge = dynamic_cast<VyrQelExtIStPartition1D*>(father);
      if (!edge)
        continue;
      double angle = 0.0;
      VYR_TRY(edge->ComputeMeshAngle(face, angle));
      // Flat is 180 degrees, so angles from 120 to 240 are accepted. An edge at 110 departs by 70
      // and the face is declined with S_FALSE.
      if (std::fabs(angle - 180.0) > kMaxMeshAngleDeparture)
        return S_FALSE;
    }
  }

  VyrQelStListOfPartitions partitions(10);
  partitions.Add(face);
  partitions.Add(fathers);
  // The face and its boundary become the support of the specification before the compatibility
  // test. UpdateMesh(nullptr) later takes its face from the same support.
  VYR_TRY(SetPartitions(partitions));
  VyrIQelStudio* studio = GetStudio();
  VyrQelStSpecsManager* specs = studio ? studio->GetSpecManager() : nullptr;
  if (!specs)
    return VYR_FAIL("the default mapped-free mesh has no specs manager");
  int conflicts = 0;
  VYR_TRY(specs->ComputeCompatibility(this, conflicts));
  if (conflicts != 0)
    return S_FALSE;
  const HRESULT meshed = UpdateMesh(nullptr);
  if (FAILED(meshed))
    if (VyrTrace* print = Print())
      print->TraPrint("%s::DefaultMesh Partition: %d NbFathers: %d HRESULT: %d\n", IsA(),
                      static_cast<int>(face->GetTag()), fathers.GetNumberOf(), static_cast<int>(meshed));
  return meshed;
}

HRESULT VyrEQelStMappedFreeSpec::OptimizeMesh(int mode)
{
  // Circular meshes are declined with S_FALSE, and _Optimized stays as it was.
  if (IsCircularMode())
    return S_FALSE;
  if (mode == 0 && CondenseForQuality(this))
    CondenseSideLayers(1);
  // The flag is set even if no layer was condensed. It records that the optimisation has run since
  // the last mesh.
  _Optimized = 1;
  return S_OK;
}
