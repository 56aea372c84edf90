/*
 * Creates external edges on a face's support from wires of cells, guided by the boundaries of one
 * or two supports. SetOperands copies the input and takes references, then InternalCheck validates
 * it and calls PrepareGroups, which finds the support chain nearest to each wire, projects it and
 * stores one group of curves per cell. Run turns these groups into edges, so it creates nothing
 * unless the groups were prepared first. The arrays that describe the cells run in parallel from
 * index 1, and Stream and UnStream must agree on the order of every value.
 */
#include "VyrQelTopOperCreateExtEdgesFromBoundaries.h"

#include "VyrFillDictionary.h"
#include "VyrMarshal.h"
#include "VyrMathBox.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMapUIntToPtr.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopBodyTable.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopologyStreamResult.h"
#include "VyrResult.h"

#include "VyrBody.h"
#include "VyrEdge.h"
#include "VyrMathBox.h"
#include "VyrQelPath.h"
#include "VyrQelPathServices.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopConstructData.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopGuideGeometry.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopOperCreateExtEdgesFromGuide.h"
#include "VyrQelTopOperCreateExtEdgesFromVyrEdge.h"
#include "VyrQelTopOperatorManager.h"
#include "VyrQelTopProjectCurve.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWireData.h"
#include "VyrQelTraceServices.h"
#include "VyrScopeExit.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

VYR_DEFINE_EXTENSION(VyrQelTopOperCreateExtEdgesFromBoundaries, VyrQelTopOperator, "VyrQelTopOperator067");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperCreateExtEdgesFromBoundaries);

namespace
{
// The constants named OfSize are fractions of the maximum mesh size. For a size of 10 they give a
// wire tolerance of 0.05, a split tolerance of 0.5 and a split margin of 0.25. The box margin
// multiplies the maximum distance instead.
constexpr double kWireToleranceOfSize = 0.005;
constexpr double kBoxMarginOfDistance = 1.01;
constexpr double kSplitToleranceOfSize = 0.05;
constexpr double kSplitMarginOfSize = 0.025;

// Frees a nested result from the inside out: it releases the curves, deletes each solution array,
// then deletes the outer array. The argument must therefore come from new, and neither it nor its
// curves may be used afterwards. Null is accepted at every level.
void ReleaseSolutions(VyrQelArrayOfPtr* solutions)
{
  if (!solutions)
    return;
  for (VyrQelArrayOfPtr* solution : VyrTyped<VyrQelArrayOfPtr>(*solutions))
    if (solution)
    {
      for (VyrQelTessCurve* curve : VyrTyped<VyrQelTessCurve>(*solution))
        if (curve)
          curve->Release();
      delete solution;
    }
  delete solutions;
}

// A candidate support chain near a wire.
struct Candidate
{
  VyrQelTessCurve* curve = nullptr;  // one reference
  double distance = 0.0;
  VyrQelPath* path = nullptr;
  // Path of the other support when there are two, otherwise the same as path.
  VyrQelPath* otherPath = nullptr;
  // True when body and path are those of the manager's own support definition.
  bool ownSupport = false;

  // Drops the curve and clears the pointer, so a second call does nothing. Copying a Candidate
  // copies the pointer without adding a reference, so only one of the copies may be released.
  void Release()
  {
    if (curve)
      curve->Release();
    curve = nullptr;
  }
};
}  // namespace

VyrQelTopOperCreateExtEdgesFromBoundaries::VyrQelTopOperCreateExtEdgesFromBoundaries() : VyrQelTopOperator(67)
{
  // ClearInputs, Run and Stream use this list without a null test, so it has to exist from
  // construction on.
  _CreatedEdges = std::make_unique<VyrQelListOfTopologicalObject>();
  SetRecordVersions(11, 0);
  Reset();
}

VyrQelTopOperCreateExtEdgesFromBoundaries::~VyrQelTopOperCreateExtEdgesFromBoundaries() { ClearInputs(); }

// Returns the operator to an empty state and gives up the references taken in SetOperands. Both
// SetOperands and the destructor rely on it, so a newly added owned member must be freed here too.
void VyrQelTopOperCreateExtEdgesFromBoundaries::ClearInputs()
{
  // These arrays count from 1 to Size() inclusive, unlike the plain C arrays for supports, which
  // start at 0.
  for (int i = 1; i <= _WireCells.Size(); ++i)
    if (_WireCells[i])
      _WireCells[i]->Release();
  _WireCells.RemoveAll();
  _CellPaths.RemoveAll();
  _CellOrientations.RemoveAll();
  _CellShapeTags.RemoveAll();
  _CellTags.RemoveAll();
  _WireOffsets.RemoveAll();
  _WireCount = 0;
  _WireCellCount = 0;
  // Null groups are normal here, as cells without a usable curve have one; ReleaseSolutions skips
  // them.
  for (VyrQelArrayOfPtr* group : VyrTyped<VyrQelArrayOfPtr>(_CellGroups))
    ReleaseSolutions(group);
  _CellGroups.RemoveAll();
  for (VyrBody*& body : _SupportBodies)
  {
    if (body)
      body->Release();
    // The reference to the pointer lets this clear the member itself, so a later call cannot
    // release the same body twice.
    body = nullptr;
  }
  _SupportPaths.RemoveAll();
  _SupportCount = 0;
  _CreatedEdges->RemoveAll();
  _Projections.RemoveAll();
}

void VyrQelTopOperCreateExtEdgesFromBoundaries::SetOperands(double projectionTolerance, int identifier,
                                                            int projectionOption,
                                                            const VyrQelTopConstructData& construct,
                                                            const VyrQelTopWireData& wire)
{
  // The old references must go before the members are overwritten, or they would leak.
  ClearInputs();
  _Identifier = identifier;
  _ProjectionTolerance = projectionTolerance;
  _ProjectionOption = projectionOption;
  _MaxDistance = construct.firstReal;
  _SecondReal = construct.secondReal;
  _ThirdReal = construct.thirdReal;
  for (int i = 0; i < 4; ++i)
    _Options[i] = construct.options[i];
  _WireCount = wire.wireCount;
  _WireOffsets = wire.wireOffsets;
  for (int i = 1; i <= wire.cells.Size(); ++i)
  {
    VyrCell* cell = wire.cells[i];
    // Each cell gets a reference of its own, which ClearInputs later releases.
    if (cell)
      cell->AddRef();
    // A null cell is still appended, with tag 0, so that paths, orientations and tags keep the
    // same index as their cell.
    _WireCells.Append(cell);
    _CellTags.Append(cell ? static_cast<int>(cell->GetPersistentTag()) : 0);
  }
  _CellPaths = wire.cellPaths;
  _CellOrientations = wire.cellIntegers;
  _CellShapeTags = wire.cellShapeTags;
  _WireCellCount = wire.cellCount;
  _SupportCount = construct.supportCount;
  // The clamp protects the two-element arrays, while _SupportCount keeps the raw value. With a
  // count of 3, two supports are copied, and InternalCheck then accepts the input without
  // searching.
  for (int i = 0; i < std::clamp(construct.supportCount, 0, 2); ++i)
  {
    VyrQelPath* path = construct.supportPaths[i];
    if (!path)
      continue;
    // Skipped null paths leave this list shorter than the support count, which InternalCheck
    // detects.
    _SupportPaths.Append(path);
    VyrBody* body = nullptr;
    if (SUCCEEDED(VyrQelPathServices::GetBody(path, body)) && body)
    {
      // This reference belongs to _SupportBodies and lasts until ClearInputs.
      body->AddRef();
      _SupportBodies[i] = body;
      _SupportBodyTags[i] = body->GetPersistentTag();
    }
    _SupportShapeTags[i] = static_cast<std::uint32_t>(construct.supportShapeTags[i]);
  }
  VyrQelTopManager* manager = GetTopologyManager();
  // May stay null when there is no manager; PrepareGroups then answers E_UNEXPECTED.
  _GlobalSpecifications = manager ? manager->GetMeshSpecs() : nullptr;
  Reset();
}

HRESULT VyrQelTopOperCreateExtEdgesFromBoundaries::InternalCheck()
{
  // Any other count is valid but means there is no boundary to search, so no groups are prepared
  // and Run has nothing to create.
  if (_SupportCount != 1 && _SupportCount != 2)
    return S_OK;
  for (int i = 0; i < _SupportCount; ++i)
    if (i + 1 > _SupportPaths.Size() || !_SupportBodies[i] || _SupportShapeTags[i] == 0)
      return VYR_FAIL("a support has no path, body or shape tag");
  if (_MaxDistance <= 0.0)
    return VYR_FAIL("the maximum distance is not positive");
  const HRESULT prepared = PrepareGroups();
  // Only negative codes are failures. The S_FALSE that PrepareGroups gives when a wire projects to
  // nothing becomes S_OK here.
  return prepared < 0 ? prepared : S_OK;
}

// Fills _CellGroups with one entry per cell, in cell order. For each wire it joins the cells into
// one curve, ranks the nearby support chains by distance, projects the best one on the manager's
// support and shares the result out among the cells. An early failure leaves the groups built so
// far in place, and the next call or ClearInputs frees them.
HRESULT VyrQelTopOperCreateExtEdgesFromBoundaries::PrepareGroups()
{
  // Groups from an earlier check are dropped first. If new ones were appended behind them, the
  // index of a group would no longer match its cell.
  for (VyrQelArrayOfPtr* group : VyrTyped<VyrQelArrayOfPtr>(_CellGroups))
    ReleaseSolutions(group);
  _CellGroups.RemoveAll();
  if (!_GlobalSpecifications)
    return E_UNEXPECTED;
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelSupportDefinition* definition = manager ? manager->GetSupportDefinition() : nullptr;
  if (!manager || !definition || !definition->GetBody() || !definition->GetSupport())
    return VYR_FAIL("the support definition has no body or no support");
  VyrQelTessSupport* support = manager->GetTessSupport();
  if (!support)
    return E_UNEXPECTED;
  const double size = _GlobalSpecifications->GetMaxSize();
  const double wireTolerance = kWireToleranceOfSize * size;
  const double scale = _GlobalSpecifications->GetScaleFactor();
  const int version = GetRecordVersion();
  // Records below version 8 are projected in mode 1, later ones in mode 2, so the threshold has to
  // stay for old records to replay alike.
  const int projectionMode = version >= 8 ? 2 : 1;

  HRESULT status = S_OK;
  // Wire w covers the cells from offset[w] + 1 to offset[w + 1]. With offsets 0, 3, 5, wire 1
  // takes cells 1 to 3 and wire 2 takes cells 4 and 5. A wire without an end offset stops the
  // loop.
  for (int w = 1; w <= _WireCount && w + 1 <= _WireOffsets.Size(); ++w)
  {
    const int from = _WireOffsets[w];
    const int to = std::min(_WireOffsets[w + 1], _WireCells.Size());
    std::vector<VyrEdge*> cells;
    std::vector<VyrQelPath*> paths;
    std::vector<int> orientations;
    for (int c = from + 1; c <= to; ++c)
    {
      cells.push_back(static_cast<VyrEdge*>(_WireCells[c]));
      paths.push_back(c <= _CellPaths.Size() ? _CellPaths[c] : nullptr);
      // A cell with no stored orientation counts as 1, the same default that Stream writes.
      orientations.push_back(c <= _CellOrientations.Size() ? _CellOrientations[c] : 1);
    }
    const int count = static_cast<int>(cells.size());
    VyrQelTessCurve* wireCurve = nullptr;
    VyrQelTessCurve** cellCurves = nullptr;
    status = VyrQelTopOperCreateExtEdgesFromGuide::BuildChainCurve(count, cells.data(), paths.data(),
                                                                   orientations.data(), wireTolerance, wireCurve,
                                                                   cellCurves);
    // The curve itself decides success, not the status. The array of cell curves is freed here
    // because the cleanup lambda below does not exist yet.
    if (!wireCurve)
    {
      delete[] cellCurves;
      return VYR_FAIL("the chain of cells gives no wire curve");
    }
    // Frees the wire curve and the cell curves together. Every way out of this wire from here on
    // has to call it once, after the last use of either.
    auto releaseWire = [&] {
      wireCurve->Release();
      for (int c = 0; cellCurves && c < count; ++c)
        if (cellCurves[c])
          cellCurves[c]->Release();
      delete[] cellCurves;
    };
    VyrMathBox box;
    wireCurve->Get3DBoundingBox(box);
    // The box grows slightly beyond the search distance, for example by 10.1 for a distance of 10,
    // so that chains right at the limit are still collected.
    box.Inflate(kBoxMarginOfDistance * _MaxDistance);

    // The two support chains closest to the wire.
    Candidate slots[2];
    // Starting both at the maximum distance makes the limit part of the ranking: a chain enters a
    // slot only if it is strictly closer than this.
    slots[0].distance = slots[1].distance = _MaxDistance;
    for (int i = 0; i < _SupportCount; ++i)
    {
      VyrBody* body = _SupportBodies[i];
      VyrQelPath* path = i < _SupportPaths.Size() ? _SupportPaths[i + 1] : nullptr;
      if (!body || !path)
        continue;
      // Picks the opposite support from the list that counts from 1: i = 0 takes entry 2 and i = 1
      // takes entry 1.
      VyrQelPath* otherPath = _SupportCount == 2 ? _SupportPaths[2 - i] : path;
      const bool ownSupport = body == definition->GetBody() && path->IsEqual(definition->GetSupport());
      VyrListPtrVyrCell edges;
      int chains = 0;
      VyrRawCollint chainOrientations;
      VyrRawCollint chainSizes;
      status = VyrQelTopOperCreateExtEdgesFromGuide::CollectSupportBoundaries(manager, body, path, box, edges, chains,
                                                                              chainOrientations, chainSizes);
      // A support whose boundaries cannot be collected is passed over, so the other one can still
      // supply a chain.
      if (FAILED(status))
        continue;
      int at = 1;
      for (int chain = 1; chain <= chains && chain <= chainSizes.Size(); ++chain)
      {
        const int length = chainSizes[chain];
        std::vector<VyrQelTessCurve*> curves;
        std::vector<int> signs;
        bool complete = true;
        for (int k = 0; k < length && at + k <= edges.Size(); ++k)
        {
          auto* edge = static_cast<VyrEdge*>(edges[at + k]);
          // On the manager's own support the edge's densified curve is tried first. Tessellation
          // is the fallback, and the only way for a foreign support.
          VyrQelTessCurve* curve = ownSupport ? VyrQelTopGuideGeometry::DensifiedSupportCurve(support, edge) : nullptr;
          if (!curve)
            curve = VyrQelTopOperCreateExtEdgesFromGuide::TessellateVyrEdge(edge, path, wireTolerance);
          // One missing curve rules out the whole chain, since a chain with a gap would give a
          // false distance. The loop still goes on, and the curves already made are released
          // below.
          if (!curve)
            complete = false;
          curves.push_back(curve);
          signs.push_back(at + k <= chainOrientations.Size() ? chainOrientations[at + k] : 1);
        }
        // Advances even when the chain is incomplete, because the edges of all chains lie one
        // after another in a single list.
        at += length;
        if (complete && !curves.empty())
        {
          auto* chainCurve = new VyrQelTessCurve(static_cast<int>(curves.size()), curves.data(), signs.data());
          VyrQelTessCurve* proximity = nullptr;
          double distance = _MaxDistance;
          VyrQelTopOperCreateExtEdgesFromGuide::IsInProximity(wireCurve, chainCurve, _MaxDistance, size, scale,
                                                              proximity, distance);
          chainCurve->Release();
          const Candidate found{proximity, distance, path, otherPath, ownSupport};
          // Keeps the two nearest chains in order. With a limit of 10 and distances 6, 4, 5, the 6
          // enters slot 0, the 4 pushes it to slot 1, and the 5 then replaces the 6 in slot 1. An
          // equal distance goes to slot 1, so the earlier chain stays first.
          if (proximity && distance < slots[1].distance && distance >= slots[0].distance)
          {
            slots[1].Release();
            slots[1] = found;
          }
          else if (proximity && distance < slots[0].distance)
          {
            // The old second curve is released before it is overwritten. The first one moves down
            // with its reference, so slot 0 is simply replaced and must not be released.
            slots[1].Release();
            slots[1] = slots[0];
            slots[0] = found;
          }
          else if (proximity)
            proximity->Release();
        }
        for (VyrQelTessCurve* curve : curves)
          if (curve)
            curve->Release();
      }
    }
    // Slot 1 is only filled behind slot 0, so an empty slot 0 means that no chain lies within the
    // distance.
    if (!slots[0].curve)
    {
      releaseWire();
      slots[1].Release();
      return VYR_FAIL("the first slot has no curve");
    }

    if (slots[1].curve)
    {
      // With two candidates, distance alone does not decide. Each is given a trial projection, and
      // the numbers of solutions are compared with the requested _ProjectionOption.
      int found[2] = {0, 0};
      for (int k = 0; k < 2; ++k)
      {
        std::unique_ptr<VyrQelTessSupport> temporary;
        VyrQelTessSupport* target = support;
        // A chain from the manager's own support is tried on a temporary support built from the
        // other path; a foreign chain is tried on the manager's support.
        if (slots[k].ownSupport)
        {
          temporary.reset(VyrQelTopOperCreateExtEdgesFromGuide::CreateTemporarySupport(slots[k].otherPath, size));
          target = temporary.get();
        }
        VyrQelArrayOfPtr test;
        // Without a target the trial array stays empty and counts as 0 solutions.
        if (target)
          VyrQelTopProjectCurve::Project(target, nullptr, nullptr, slots[k].curve, _ProjectionTolerance, 0, test,
                                         _ProjectionOption, 0);
        found[k] = test.Size();
        // ReleaseSolutions deletes its argument, so the local array is handed over as a heap copy
        // holding the same pointers.
        ReleaseSolutions(new VyrQelArrayOfPtr(test));
      }
      // The farther chain wins only if it gives exactly the requested number while the nearer one
      // gives fewer. For an option of 1, counts of 0 and 1 swap the slots, while 1 and 1 leave
      // them.
      if (found[0] < _ProjectionOption && found[1] == _ProjectionOption)
        std::swap(slots[0], slots[1]);
    }

    VyrQelArrayOfPtr solutions;
    status = VyrQelTopProjectCurve::Project(support, nullptr, nullptr, slots[0].curve, _ProjectionTolerance, 0,
                                            solutions, _ProjectionOption, projectionMode);
    const bool fromFirst = solutions.Size() > 0;
    // The second candidate is projected only when the first gave no solution at all.
    if (!fromFirst && slots[1].curve)
      status = VyrQelTopProjectCurve::Project(support, nullptr, nullptr, slots[1].curve, _ProjectionTolerance, 0,
                                              solutions, _ProjectionOption, projectionMode);

    for (int c = 0; c < count; ++c)
    {
      // One group for every cell of the wire, so that the run pairs each group with its own cell.
      VyrEdge* cell = cells[static_cast<std::size_t>(c)];
      if (!fromFirst || !cell || cell->GetDimension() != 1)
      {
        _CellGroups.Append(nullptr);
        continue;
      }
      // The range defaults to the full span from 0 to 1 before ComputeGuideRange works out the
      // part that belongs to this cell.
      double rangeStart = 0.0;
      double rangeEnd = 1.0;
      VyrQelTopOperCreateExtEdgesFromGuide::ComputeGuideRange(cell, count, cells.data(), orientations.data(),
                                                              paths.data(), cellCurves ? cellCurves[c] : nullptr,
                                                              wireCurve, rangeStart, rangeEnd);
      auto* group = new VyrQelArrayOfPtr();
      // Option value 1 cuts each solution down to the cell's own portion. Any other value copies
      // the solutions whole and leaves the division to BuildExternalCurves.
      if (_Options[1] == 1)
      {
        for (VyrQelArrayOfPtr* solution : VyrTyped<VyrQelArrayOfPtr>(solutions))
        {
          auto* copy = new VyrQelArrayOfPtr();
          for (VyrQelTessCurve* curve : VyrTyped<VyrQelTessCurve>(*solution))
          {
            if (!curve)
              continue;
            // Solutions are shared by all cells of the wire while each group is released on its
            // own, so every group needs its own clones.
            VyrQelTessCurve* piece = curve->Clone();
            if (!piece)
              continue;
            // If no portion can be extracted, the whole clone stays in the group; otherwise the
            // cut piece takes its place and the clone is released.
            if (VyrQelTessCurve* cut = VyrQelTopOperCreateExtEdgesFromGuide::ExtractGuidePortion(
                    cell, rangeStart, rangeEnd, count, cells.data(), orientations.data(), piece))
            {
              piece->Release();
              piece = cut;
            }
            copy->Append(piece);
          }
          group->Append(copy);
        }
      }
      else
      {
        for (VyrQelArrayOfPtr* arrayOfPtr : VyrTyped<VyrQelArrayOfPtr>(solutions))
        {
          auto* copy = new VyrQelArrayOfPtr();
          for (VyrQelTessCurve* curve : VyrTyped<VyrQelTessCurve>(*arrayOfPtr))
            if (curve)
              copy->Append(curve->Clone());
          group->Append(copy);
        }
        VyrQelTopOperCreateExtEdgesFromGuide::SplitSettings settings;
        settings.manager = manager;
        settings.size = size;
        settings.support = support;
        settings.chosen = slots[0].curve;
        settings.working = wireCurve;
        settings.supportPath = slots[0].path;
        settings.otherPath = slots[0].otherPath;
        settings.ownSupport = slots[0].ownSupport;
        settings.sideDistance = kSplitToleranceOfSize * size;
        settings.supportCount = _SupportCount;
        settings.recordFlag = version >= 10;
        // From version 10 on the margin is a fraction of the mesh size, 0.25 for a size of 10.
        // Earlier versions pass -1.0, and recordFlag changes at the same version, so the two
        // belong together.
        settings.tolerance = version >= 10 ? kSplitMarginOfSize * size : -1.0;
        settings.option1 = _Options[0];
        settings.option2 = _Options[1];
        settings.option4 = _Options[3];
        settings.projectionTolerance = _ProjectionTolerance;
        settings.secondReal = _SecondReal;
        settings.thirdReal = _ThirdReal;
        settings.mode = projectionMode;
        VyrQelTessSupport* temporary = nullptr;
        VyrQelTopOperCreateExtEdgesFromGuide::BuildExternalCurves(cell, rangeStart, rangeEnd, *group, count,
                                                                  cells.data(), orientations.data(), settings,
                                                                  temporary);
        // The split may leave a support in this pointer. It is deleted once the curves are built,
        // and a null pointer is harmless here.
        delete temporary;
      }
      _CellGroups.Append(group);
    }

    // This frees what the pointers in solutions refer to. The local array keeps its size, which
    // the test below still reads, but its entries must not be used any more.
    ReleaseSolutions(new VyrQelArrayOfPtr(solutions));
    releaseWire();
    slots[0].Release();
    slots[1].Release();
    // No solution from either candidate ends the search without an error. Groups of earlier wires
    // remain, so Run can still create their edges.
    if (!fromFirst && solutions.Size() == 0)
    {
      // The wires not reached keep a null group for each of their cells.
      for (int c = to + 1; c <= _WireCells.Size(); ++c)
        _CellGroups.Append(nullptr);
      return S_FALSE;
    }
    // Each wire is judged as soon as it is done: a later wire does not hide the failure of an
    // earlier one, and a set without wires has nothing to fail.
    if (FAILED(status) || _CellGroups.Size() == 0)
    {
      VyrQelTraceServices::_Print->TraPrint("Pas de CurveOnSupport issue de la projection  \n");
      return VYR_FAIL("no curve on the support came out of the projection");
    }
  }
  return S_OK;
}

// Goes through the groups left by PrepareGroups and creates the external edges of each cell,
// adding them to _CreatedEdges.
HRESULT VyrQelTopOperCreateExtEdgesFromBoundaries::Run()
{
  HRESULT result = S_OK;
  for (int i = 1; i <= _CellGroups.Size(); ++i)
  {
    auto* group = static_cast<VyrQelArrayOfPtr*>(_CellGroups[i]);
    // The projection and the counter are shared by all solutions of one cell and start afresh for
    // the next cell.
    VyrQelTopProjectCurve* projection = nullptr;
    if (group && i <= _WireCells.Size())
    {
      auto* cell = static_cast<VyrEdge*>(_WireCells[i]);
      VyrQelPath* path = i <= _CellPaths.Size() ? _CellPaths[i] : nullptr;
      int counter = 0;
      for (VyrQelArrayOfPtr* solution : VyrTyped<VyrQelArrayOfPtr>(*group))
        result = VyrQelTopOperCreateExtEdgesFromVyrEdge::CreateExternalEdges(
            GetTopologyManager(), solution, group->Size(), _ProjectionTolerance, cell, path, _Identifier,
            false, GetRecordVersion(), projection, counter, *_CreatedEdges);
    }
    // Appended even when null, so that _Projections keeps the same index as the groups and cells.
    _Projections.Append(projection);
  }
  return result;
}

void VyrQelTopOperCreateExtEdgesFromBoundaries::Stream()
{
  StreamOperatorVersion();
  StreamInt(&_Identifier);
  StreamDouble(&_ProjectionTolerance);
  // The option takes a short in the record and UnStream reads a short back; changing the width on
  // one side would shift every later value.
  const short option = static_cast<short>(_ProjectionOption);
  StreamShort(&option);
  // Another count searched nothing and is replayed as none, so that the record reads back.
  const int supports = _SupportCount == 1 || _SupportCount == 2 ? _SupportCount : 0;
  StreamInt(&supports);
  // All shape tags come first and all body tags after them, not in pairs. UnStream uses the same
  // two loops.
  for (int i = 0; i < supports; ++i)
    StreamUnsignedInt(&_SupportShapeTags[i]);
  for (int i = 0; i < supports; ++i)
    StreamUnsignedInt(&_SupportBodyTags[i]);
  StreamDouble(&_MaxDistance);
  // Option 0 is written last. The reader uses the same sequence 1, 2, 3, 0, so neither list may be
  // put into plain order alone.
  for (int i : {1, 2, 3, 0})
    StreamInt(&_Options[i]);
  StreamDouble(&_SecondReal);
  StreamDouble(&_ThirdReal);
  StreamInt(&_WireCount);
  const int cells = _WireCells.Size();
  StreamInt(&cells);
  // The first offset is 0 and is not written. Offsets 0, 3, 5 of two wires go out as 3 and 5.
  for (int w = 2; w <= _WireCount + 1 && w <= _WireOffsets.Size(); ++w)
    StreamInt(&_WireOffsets[w]);
  for (int c = 1; c <= cells; ++c)
  {
    // Missing entries get defaults, so that each cell writes exactly three integers and the cell
    // count alone tells how much to read.
    const int tag = c <= _CellTags.Size() ? _CellTags[c] : 0;
    const int shape = c <= _CellShapeTags.Size() ? _CellShapeTags[c] : 0;
    const int orientation = c <= _CellOrientations.Size() ? _CellOrientations[c] : 1;
    StreamInt(&tag);
    StreamInt(&shape);
    StreamInt(&orientation);
    VyrQelTraceServices::_MshRef->TraPrint("Stream   %-40s ID%9u TagShape%9u TagEdge%9u\n", IsA(),
                                           static_cast<unsigned>(std::abs(_Identifier)), static_cast<unsigned>(shape),
                                           static_cast<unsigned>(tag));
  }
  for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(*_CreatedEdges))
  {
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* second = nullptr;
    object->GetVertices(first, second);
    if (first && second)
      VyrQelTraceServices::_MshRef->TraPrint("         ExtVt1%9u ExtVt2%9u ExtEd%9u, \n", first->GetTag(),
                                             second->GetTag(), object->GetTag());
  }
  VyrQelTraceServices::_MshRef->TraPrint("          MaxOp%9u\n", GetMaxStreamNumber());
}

// Rebuilds the operands from a record: it reads the values in Stream's order, looks up bodies and
// edges by their tags in the body table, and passes everything to SetOperands. A failed lookup
// returns before SetOperands, so the previous operands stay untouched.
HRESULT VyrQelTopOperCreateExtEdgesFromBoundaries::UnStream()
{
  UnStreamOperatorVersion(4);
  const int identifier = UnStreamInt();
  if (identifier == 0)
    return VYR_FAIL("the stream gives no identifier");
  const double tolerance = UnStreamDouble();
  const int option = UnStreamShort();
  VyrQelTopConstructData construct;
  const int supports = UnStreamInt();
  if (supports < 0 || supports > 2)
    return VYR_FAIL("the stream gives a support count outside 0 to 2");  // no record holds such a count
  construct.supportCount = supports;
  std::uint32_t shapeTags[2] = {0, 0};
  std::uint32_t bodyTags[2] = {0, 0};
  for (int i = 0; i < supports; ++i)
    shapeTags[i] = UnStreamUnsignedInt();
  for (int i = 0; i < supports; ++i)
    bodyTags[i] = UnStreamUnsignedInt();
  construct.firstReal = UnStreamDouble();
  for (int i : {1, 2, 3, 0})
    construct.options[i] = UnStreamInt();
  construct.secondReal = UnStreamDouble();
  construct.thirdReal = UnStreamDouble();

  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopOperatorManager* store = manager ? manager->GetOperatorManager() : nullptr;
  VyrQelTopBodyTable* bodies = store ? store->GetBodyTable() : nullptr;
  // Collects the objects obtained from FindCell. The guard below releases them on every return,
  // including the error exits.
  std::vector<VyrBaseUnknown*> held;
  const VyrScopeExit release([&held] {
    for (VyrBaseUnknown* object : held)
      object->Release();
  });
  for (int i = 0; i < supports; ++i)
  {
    VyrCell* body = nullptr;
    VyrQelPath* path = nullptr;
    const HRESULT found = bodies ? bodies->FindCell(identifier, shapeTags[i], bodyTags[i], body, path) : E_FAIL;
    // Held before the result is tested, so an object that comes back with a failed or unsuitable
    // lookup is released too.
    if (body)
      held.push_back(body);
    if (path)
      held.push_back(path);
    // Without a manager or body table the lookup counts as E_FAIL and ends here. The kind is
    // checked because the table returns a general VyrCell.
    if (FAILED(found) || !body || !body->IsAKindOf("VyrBody") || !path)
    {
      VyrQelTraceServices::_Print->TraPrint("Impossible de retrouver VyrBody From Card %d Tag %u, vyrBody %p support %p\n",
                                            identifier, bodyTags[i], static_cast<void*>(body),
                                            static_cast<void*>(path));
      return E_UNEXPECTED;
    }
    construct.supportPaths[i] = path;
    construct.supportShapeTags[i] = static_cast<int>(shapeTags[i]);
  }

  VyrQelTopWireData wire;
  int wires = 0;
  int cells = 0;
  // Each wire writes one offset and each cell three integers: both counts fit what the record holds.
  UnStreamCount(sizeof(std::int32_t), wires);
  UnStreamCount(3 * sizeof(std::int32_t), cells);
  wire.wireCount = wires;
  // Puts back the leading 0 that Stream leaves out, so that wire 1 again starts at cell 1.
  wire.wireOffsets.Append(0);
  for (int w = 0; w < wires; ++w)
    wire.wireOffsets.Append(UnStreamInt());
  for (int c = 0; c < cells; ++c)
  {
    // Written as a signed integer and read as unsigned: the bits are the same, and the table
    // expects an unsigned tag.
    const std::uint32_t cellTag = UnStreamUnsignedInt();
    const int shape = UnStreamInt();
    const int orientation = UnStreamInt();
    VyrCell* cell = nullptr;
    VyrQelPath* path = nullptr;
    const HRESULT found =
        bodies ? bodies->FindCell(identifier, static_cast<std::uint32_t>(shape), cellTag, cell, path) : E_FAIL;
    if (cell)
      held.push_back(cell);
    if (path)
      held.push_back(path);
    // One edge that cannot be found rejects the whole record, since dropping it would make the
    // wire offsets point at the wrong cells.
    if (FAILED(found) || !cell || !cell->IsAKindOf("VyrEdge") || !path)
    {
      VyrQelTraceServices::_Print->TraPrint("Impossible de retrouver VyrEdge From Card %d Tag %d, vyrEdge %p support %p\n",
                                            identifier, static_cast<int>(cellTag), static_cast<void*>(cell),
                                            static_cast<void*>(path));
      return E_UNEXPECTED;
    }
    wire.cells.Append(cell);
    wire.cellPaths.Append(path);
    wire.cellShapeTags.Append(shape);
    wire.cellIntegers.Append(orientation);
    VyrQelTraceServices::_MshRef->TraPrint("UnStream   %-40s ID%9u TagShape%9u TagEdge%9u MaxOp%9u \n", IsA(),
                                           static_cast<unsigned>(std::abs(identifier)), static_cast<unsigned>(shape),
                                           cell->GetPersistentTag(), GetMaxStreamNumber());
  }
  wire.cellCount = wire.cells.Size();
  // SetOperands takes its own references to the cells and support bodies. This has to happen
  // before the function returns, when the guard releases those in held.
  SetOperands(tolerance, identifier, option, construct, wire);
  return S_OK;
}
