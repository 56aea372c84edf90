/*
 * Finds the support boundary that runs along a guide edge and turns it into curves on the
 * tessellated support. SetInputs stores the guide, up to two supports and the offset;
 * InternalCheck then calls PrepareGuide, which tessellates the guide or its chain, keeps the two
 * nearest boundary portions, projects one of them and has the result cut to the guide's range. The
 * solutions are left in _Projections, and Run hands over to the base class. Stream and UnStream
 * share one item order and one set of version tests, so a change to either needs the same change
 * in the other. UnStream finishes through SetInputs, so a replayed operator is set up by the same
 * code.
 */
#include "VyrQelTopOperCreateExtEdgesFromGuide.h"

#include "VyrBody.h"
#include "VyrBoundaryIterator.h"
#include "VyrEdge.h"
#include "VyrFillDictionary.h"
#include "VyrIQelTopology.h"
#include "VyrMathBox.h"
#include "VyrMathTransformation.h"
#include "VyrMathVector.h"
#include "VyrPvqTopMathEvalToolKit.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelError.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMath.h"
#include "VyrQelPath.h"
#include "VyrQelPathServices.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveServices.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTessellationServices.h"
#include "VyrQelTopBodyTable.h"
#include "VyrQelTopConstructData.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopGuideGeometry.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopOperatorManager.h"
#include "VyrQelTopProjectCurve.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWireData.h"
#include "VyrQelTraceServices.h"
#include "VyrQelWdnServices.h"
#include "VyrResult.h"
#include "VyrScopeExit.h"
#include "VyrSoftwareConfiguration.h"
#include "VyrTrace.h"
#include "VyrTyped.h"
#include "VyrVertex.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

VYR_DEFINE_EXTENSION(VyrQelTopOperCreateExtEdgesFromGuide, VyrQelTopOperCreateExtEdgesFromVyrEdge,
                     "VyrQelTopOperator066");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperCreateExtEdgesFromGuide);

using namespace VyrQelTopGuideGeometry;

namespace
{
// The product is 0.005, so a maximum size of 10 gives a step of 0.05.
constexpr double kStepOfSize = 0.05 * 0.1;       // tessellation step of the guide and the supports
constexpr double kBoxMarginOfOffset = 1.01;      // the search box around the working curve
constexpr double kSideDistanceOfSize = 0.05;     // guide side against other side
constexpr double kSplitToleranceOfSize = 0.025;  // the offset routine's short runs
// Each constant is the first record version that holds the item. A version 5 record, for instance,
// holds options 1 to 3 and the two reals, but neither the wire cells nor option 0. Stream and
// UnStream both test these values, so changing one shifts the reading of existing records.
constexpr int kFirstRecordWithOption2 = 4;
constexpr int kFirstRecordWithOptions = 5;
constexpr int kFirstRecordWithWire = 6;
constexpr int kFirstRecordWithOption1 = 7;

// A candidate boundary of the guide search.
struct Slot
{
  double distance = 0.0;
  VyrQelTessCurve* curve = nullptr;  // one reference
  // Set when the boundary lies on the very body and path being meshed; the trial projection then
  // goes to a temporary support made from otherPath.
  bool ownSupport = false;
  // Both paths are borrowed from the operator's support list, so Release leaves them alone.
  VyrQelPath* supportPath = nullptr;
  VyrQelPath* otherPath = nullptr;

  void Release() { ReleaseCurve(curve); }
};

// The number of solutions that a trial projection of a slot's curve gives.
int TrialSolutions(const Slot& slot, VyrQelTessSupport* support, double size, double tolerance, int option)
{
  // Declared at function level so that a temporary support outlives the projection that uses it.
  std::unique_ptr<VyrQelTessSupport> temporary;
  VyrQelTessSupport* target = support;
  if (slot.ownSupport)
  {
    temporary.reset(VyrQelTopOperCreateExtEdgesFromGuide::CreateTemporarySupport(slot.otherPath, size));
    target = temporary.get();
  }
  // Without a target the slot counts as giving no solution, which lets the caller prefer the other
  // candidate.
  if (!target)
    return 0;
  VyrQelArrayOfPtr trial;
  VyrQelTopProjectCurve::Project(target, nullptr, nullptr, slot.curve, tolerance, 0, trial, option, 0);
  const int found = trial.Size();
  // The count is all that is wanted here; the real projection is made again later, on the meshed
  // support.
  ReleaseSolutions(trial);
  return found;
}
}  // namespace

// --- Component -----------------------------------------------------------------------------------

VyrQelTopOperCreateExtEdgesFromGuide::VyrQelTopOperCreateExtEdgesFromGuide()
    : VyrQelTopOperCreateExtEdgesFromVyrEdge(66)
{
  SetRecordVersions(11, 0);
  Reset();
}

VyrQelTopOperCreateExtEdgesFromGuide::~VyrQelTopOperCreateExtEdgesFromGuide()
{
  ClearInputs();
  ClearSupports();
}

// Gives back the reference SetInputs took on each body and nulls the pointer, so a second call
// releases nothing twice. The support count and the offset are left as they are.
void VyrQelTopOperCreateExtEdgesFromGuide::ClearSupports()
{
  _SupportPaths.RemoveAll();
  for (VyrBody*& body : _SupportBodies)
  {
    if (body)
      body->Release();
    body = nullptr;
  }
  _SupportBodyTags[0] = _SupportBodyTags[1] = 0;
  _SupportShapeTags[0] = _SupportShapeTags[1] = 0;
}

void VyrQelTopOperCreateExtEdgesFromGuide::SetInputs(VyrEdge* guide, VyrQelPath* guidePath,
                                                     double projectionTolerance, int identifier,
                                                     std::uint32_t shapeTag, int projectionOption,
                                                     const VyrQelTopConstructData& construct,
                                                     const VyrQelTopWireData& wire)
{
  SetOperands(guide, guidePath, nullptr, projectionTolerance, identifier, shapeTag, 0, projectionOption, construct,
              wire);
  // Clearing comes before the new supports are stored; otherwise the earlier bodies would lose
  // their pointers without being released and the paths would pile up in the list.
  ClearSupports();
  // The count is kept as given, while the loop is clamped to the two slots. A count of 3 loads two
  // supports but is stored as 3, and InternalCheck and Stream then treat it as no usable count.
  _SupportCount = construct.supportCount;
  for (int i = 0; i < std::clamp(construct.supportCount, 0, 2); ++i)
  {
    VyrQelPath* path = construct.supportPaths[i];
    if (!path)
      continue;  // the check then finds the support missing
    // The path list is one-based and skips a null path, while bodies and tags keep their index.
    // With a null first path, the second path sits at position 1 but its body in slot 1; the check
    // stops on the empty body slot 0.
    _SupportPaths.Append(path);
    VyrBody* body = nullptr;
    if (SUCCEEDED(VyrQelPathServices::GetBody(path, body)) && body)
    {
      // The operator keeps its own reference for as long as the support is set; ClearSupports
      // gives it back.
      body->AddRef();
      _SupportBodies[i] = body;
      _SupportBodyTags[i] = body->GetPersistentTag();
    }
    _SupportShapeTags[i] = static_cast<std::uint32_t>(construct.supportShapeTags[i]);
  }
  _Offset = construct.firstReal;
  VyrQelTopManager* manager = GetTopologyManager();
  // Without a manager this stays null, and PrepareGuide then stops with E_UNEXPECTED.
  _GlobalSpecifications = manager ? manager->GetMeshSpecs() : nullptr;
  // The range is a fraction of the curve's length; 0 to 1 means the whole curve until a chain
  // narrows it.
  _RangeStart = 0.0;
  _RangeEnd = 1.0;
}

HRESULT VyrQelTopOperCreateExtEdgesFromGuide::InternalCheck()
{
  // With no usable support count there is nothing to search, so the check succeeds here without
  // PrepareGuide and without the base class check.
  if (_SupportCount < 1 || _SupportCount > 2)
    return S_OK;
  // The size test has to come first, since it guards the one-based access to the path list.
  for (int i = 0; i < _SupportCount; ++i)
    if (i >= _SupportPaths.Size() || !_SupportPaths[i + 1] || !_SupportBodies[i] || _SupportShapeTags[i] == 0)
      return VYR_FAIL("a support has no path, body or shape tag");
  // The offset is the search distance: a boundary must lie nearer than this to be taken, so zero
  // or less could match nothing.
  if (_Offset <= 0.0)
    return VYR_FAIL("the offset is not positive");
  // The search runs before the base class check, so _Projections is already filled when that check
  // starts.
  const HRESULT prepared = PrepareGuide(this);
  if (FAILED(prepared))
    return prepared;
  const HRESULT checked = VyrQelTopOperCreateExtEdgesFromVyrEdge::InternalCheck();
  // Success codes other than S_OK, such as S_FALSE, are folded into S_OK.
  return FAILED(checked) ? checked : S_OK;
}

HRESULT VyrQelTopOperCreateExtEdgesFromGuide::Run() { return VyrQelTopOperCreateExtEdgesFromVyrEdge::Run(); }

// --- The guide search ---------------------------------------------------------------------------

HRESULT VyrQelTopOperCreateExtEdgesFromGuide::PrepareGuide(VyrQelTopOperCreateExtEdgesFromGuide* oper)
{
  if (!oper)
    return E_INVALIDARG;
  // Solutions of an earlier check are dropped first, so that repeating the check does not add to
  // them.
  ReleaseSolutions(oper->_Projections);
  if (!oper->_Edge || !oper->_Path || !oper->_GlobalSpecifications)
    return E_UNEXPECTED;
  VyrQelTopManager* manager = oper->GetTopologyManager();
  VyrQelSupportDefinition* definition = manager ? manager->GetSupportDefinition() : nullptr;
  VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  if (!manager || !definition || !definition->GetBody() || !definition->GetSupport() || !support)
    return VYR_FAIL("the support definition has no body or support, or there is no tessellated support");
  const double size = oper->_GlobalSpecifications->GetMaxSize();
  const double scale = oper->_GlobalSpecifications->GetScaleFactor();
  const double step = size * kStepOfSize;
  // A replayed record keeps its older version, and the split settings below depend on it.
  const int version = oper->GetRecordVersion();

  VyrQelTessCurve* working = TessellateVyrEdge(oper->_Edge, oper->_Path, step);
  if (!working)
    return VYR_FAIL("the guide edge could not be tessellated");
  // The capture is by reference because working may be swapped with the chain's curve below;
  // whichever curve it holds at the end is the one released.
  const VyrScopeExit releaseWorking([&working] { ReleaseCurve(working); });

  // The chain of the guide, when the wire data gives one.
  const int n = oper->_WireCells.Size();
  // These arrays are declared outside the block because the final cut needs the cells and
  // orientations again.
  std::vector<VyrEdge*> cells;
  std::vector<VyrQelPath*> paths;
  std::vector<int> orientations;
  bool onChain = false;  // the working curve is the chain's, which runs along the chain
  // The three wire lists are read in parallel, so the chain is used only when they have equal
  // lengths. An option 1 equal to 1 switches the chain off.
  if (oper->_Options[1] != 1 && n > 0 && oper->_WireCellPaths.Size() == n && oper->_WireCellIntegers.Size() == n)
  {
    for (int k = 1; k <= n; ++k)
    {
      cells.push_back(static_cast<VyrEdge*>(oper->_WireCells[k]));
      paths.push_back(oper->_WireCellPaths[k]);
      orientations.push_back(oper->_WireCellIntegers[k]);
    }
    VyrQelTessCurve* chain = nullptr;
    VyrQelTessCurve** parts = nullptr;
    BuildChainCurve(n, cells.data(), paths.data(), orientations.data(), step, chain, parts);
    // BuildChainCurve hands over the array and one reference on each part. Nothing here needs the
    // single parts, so both are given back at once.
    for (int k = 0; parts && k < n; ++k)
      if (parts[k])
        parts[k]->Release();
    delete[] parts;
    oper->_RangeStart = 0.0;
    oper->_RangeEnd = 1.0;
    // A range is worth computing only if the guide is one of at least two cells on a chain of some
    // length; otherwise 0 to 1 stands.
    if (chain && n > 1 && IndexOf(oper->_Edge, n, cells.data()) >= 0 && LengthOf(chain) > DBL_EPSILON)
      ComputeGuideRange(oper->_Edge, n, cells.data(), orientations.data(), paths.data(), working, chain,
                        oper->_RangeStart, oper->_RangeEnd);
    // A range of 0.25 to 0.5 makes the chain's curve the working curve, so box and proximity tests
    // run on the whole chain. A full range keeps the guide's own curve. After the swap, the
    // release below drops the curve that is no longer used.
    if (chain && !(oper->_RangeStart <= 0.0 && oper->_RangeEnd >= 1.0))
    {
      std::swap(working, chain);
      onChain = true;
    }
    ReleaseCurve(chain);
  }

  VyrMathBox box;
  working->Get3DBoundingBox(box);
  // The margin keeps boundaries at just the offset inside the box: an offset of 2 widens it by
  // 2.02. The box is a coarse filter, and IsInProximity decides.
  box.Inflate(kBoxMarginOfOffset * oper->_Offset);

  // The two nearest support boundaries that follow the working curve.
  Slot slots[2];
  // Starting both distances at the offset means that a boundary must have a mean distance strictly
  // below it to take a slot.
  slots[0].distance = slots[1].distance = oper->_Offset;
  const VyrScopeExit releaseSlots([&slots] {
    slots[0].Release();
    slots[1].Release();
  });
  for (int i = 0; i < oper->_SupportCount && i < 2; ++i)
  {
    VyrBody* body = oper->_SupportBodies[i];
    VyrQelPath* path = i < oper->_SupportPaths.Size() ? oper->_SupportPaths[i + 1] : nullptr;
    VyrListPtrVyrCell edges;
    int chains = 0;
    VyrRawCollint chainOrientations;
    VyrRawCollint chainSizes;
    if (FAILED(CollectSupportBoundaries(manager, body, path, box, edges, chains, chainOrientations, chainSizes)))
      continue;
    // When the boundary belongs to the meshed support, its curves can be taken from the
    // tessellated support instead of being tessellated again.
    const bool meshedBody = path->IsEqual(definition->GetSupport());
    // With one support the other path is the support itself; with two it is the opposite one, path
    // 2 for the first and path 1 for the second.
    VyrQelPath* otherPath = oper->_SupportCount == 1 ? path
                            : (i == 0 ? (oper->_SupportPaths.Size() >= 2 ? oper->_SupportPaths[2] : nullptr)
                                      : oper->_SupportPaths[1]);
    // All chains lie end to end in one edge list, and this is the one-based start of the current
    // one. With sizes 3 and 2, the first chain takes edges 1 to 3 and the second 4 and 5.
    int at = 1;
    for (int chain = 1; chain <= chains && chain <= chainSizes.Size(); ++chain)
    {
      const int length = chainSizes[chain];
      std::vector<VyrQelTessCurve*> curves;
      std::vector<int> signs;
      bool complete = length > 0;
      for (int k = 0; k < length && at + k <= edges.Size(); ++k)
      {
        auto* edge = static_cast<VyrEdge*>(edges[at + k]);
        VyrQelTessCurve* curve = meshedBody ? DensifiedSupportCurve(support, edge) : nullptr;
        if (!curve)
          curve = TessellateVyrEdge(edge, path, step);
        // A single missing curve drops the whole chain, but the null is still stored so that
        // curves and signs stay aligned.
        complete = complete && curve;
        curves.push_back(curve);
        signs.push_back(at + k <= chainOrientations.Size() ? chainOrientations[at + k] : 1);
      }
      // The start moves on even for a dropped chain; otherwise the next one would read the wrong
      // edges.
      at += length;
      if (complete && !curves.empty())
      {
        auto* chainCurve = new VyrQelTessCurve(static_cast<int>(curves.size()), curves.data(), signs.data());
        VyrQelTessCurve* facing = nullptr;
        double distance = oper->_Offset;
        // The return code is not needed: a rejected boundary leaves facing null. Testing facing
        // matters, because a rejection also sets the distance to 0, which would otherwise win.
        IsInProximity(working, chainCurve, oper->_Offset, size, scale, facing, distance);
        chainCurve->Release();
        if (facing && (distance < slots[0].distance || distance < slots[1].distance))
        {
          // The second slot loses its curve whichever slot is taken. If the new boundary is the
          // nearest, the first slot moves down with its reference. With an offset of 5 and
          // distances 3, 2 and 4 in turn, the slots end as 2 and 3, and 4 is refused. On a tie the
          // earlier boundary keeps its place.
          slots[1].Release();
          Slot& taken = distance < slots[0].distance ? slots[0] : slots[1];
          if (&taken == &slots[0])
            slots[1] = slots[0];
          taken = Slot{distance, facing, body == definition->GetBody() && meshedBody, path, otherPath};
          // The slot now owns the reference, so the release that follows applies just to a
          // boundary that was not taken.
          facing = nullptr;
        }
        ReleaseCurve(facing);
      }
      for (VyrQelTessCurve* curve : curves)
        if (curve)
          curve->Release();
    }
  }

  // With two candidates, a nearer one that projects into fewer solutions than asked gives way.
  if (slots[0].curve && slots[1].curve &&
      TrialSolutions(slots[0], support, size, oper->_ProjectionTolerance, oper->_ProjectionOption) <
          oper->_ProjectionOption &&
      TrialSolutions(slots[1], support, size, oper->_ProjectionTolerance, oper->_ProjectionOption) ==
          oper->_ProjectionOption)
    std::swap(slots[0], slots[1]);

  // Stays false when the solutions come from the second slot; they are then used as projected,
  // without the cut to the guide's range.
  bool firstChosen = false;
  // With no candidate at all this value stands and leads to the failure at the end.
  HRESULT projected = E_FAIL;
  if (slots[0].curve)
  {
    projected = VyrQelTopProjectCurve::Project(support, nullptr, nullptr, slots[0].curve, oper->_ProjectionTolerance,
                                               0, oper->_Projections, oper->_ProjectionOption, 0);
    firstChosen = oper->_Projections.Size() > 0;
    if (!firstChosen)
    {
      ReleaseSolutions(oper->_Projections);
      // A lone candidate is tried again in the opposite direction; with two candidates the second
      // one is projected instead.
      if (!slots[1].curve)
      {
        VyrQelTessCurve* reversed = Reversed(slots[0].curve);
        projected = VyrQelTopProjectCurve::Project(support, nullptr, nullptr, reversed, oper->_ProjectionTolerance,
                                                   0, oper->_Projections, oper->_ProjectionOption, 0);
        ReleaseCurve(reversed);
        firstChosen = oper->_Projections.Size() > 0;
      }
      else
        projected = VyrQelTopProjectCurve::Project(support, nullptr, nullptr, slots[1].curve,
                                                   oper->_ProjectionTolerance, 0, oper->_Projections,
                                                   oper->_ProjectionOption, 0);
    }
  }

  if (SUCCEEDED(projected) && firstChosen)
  {
    SplitSettings settings;
    settings.manager = manager;
    settings.size = size;
    settings.support = support;
    settings.chosen = slots[0].curve;
    settings.working = working;
    settings.supportPath = slots[0].supportPath;
    settings.otherPath = slots[0].otherPath;
    settings.ownSupport = slots[0].ownSupport;
    settings.sideDistance = size * kSideDistanceOfSize;
    settings.supportCount = oper->_SupportCount;
    // These settings follow the record version. A replayed version 8 gets no flag, a tolerance of
    // -1 and mode 2; version 10 or later gets the flag and a tolerance of 0.025 times the size,
    // 0.25 for a size of 10.
    settings.recordFlag = version > 9;
    settings.tolerance = version > 9 ? size * kSplitToleranceOfSize : -1.0;
    settings.option1 = oper->_Options[0];
    settings.option2 = oper->_Options[1];
    settings.option4 = oper->_Options[3];
    settings.projectionTolerance = oper->_ProjectionTolerance;
    settings.secondReal = oper->_SecondReal;
    settings.thirdReal = oper->_ThirdReal;
    settings.mode = version > 7 ? 2 : 1;
    // The cut may create this support; it is owned here and deleted once the cut is done.
    VyrQelTessSupport* temporary = nullptr;
    // The curves follow the working curve. Cut from the chain's, they are turned round where the guide
    // runs against the chain; the guide's own curve already runs like the guide, so the cut is given
    // no chain to turn it by.
    const int chainCells = onChain ? static_cast<int>(cells.size()) : 0;
    // A failure here is reported to the user by the split itself; the groups stay as they are.
    BuildExternalCurves(oper->_Edge, oper->_RangeStart, oper->_RangeEnd, oper->_Projections, chainCells,
                        onChain ? cells.data() : nullptr, onChain ? orientations.data() : nullptr, settings,
                        temporary);
    delete temporary;
  }

  if (SUCCEEDED(projected) && oper->_Projections.Size() > 0)
    return S_OK;
  // The message appears when a candidate was found but gave no solution; without a candidate just
  // the failure is returned.
  if (slots[0].curve)
    VyrQelTraceServices::_Print->TraPrint("Pas de CurveOnSupport issue de la projection  \n");
  return VYR_FAIL("the projection gives no curve on the support");
}

// --- Record --------------------------------------------------------------------------------------

void VyrQelTopOperCreateExtEdgesFromGuide::Stream()
{
  StreamOperatorVersion();
  StreamInt(&_Identifier);
  StreamUnsignedInt(&_ShapeTag);
  StreamUnsignedInt(&_EdgeTag);
  StreamDouble(&_ProjectionTolerance);
  // Written as a short because UnStream reads it with UnStreamShort.
  const short option = static_cast<short>(_ProjectionOption);
  StreamShort(&option);
  // Another count searched nothing and is replayed as none, so that the record reads back.
  const int supports = _SupportCount == 1 || _SupportCount == 2 ? _SupportCount : 0;
  StreamInt(&supports);
  // All shape tags come first and then all body tags, not in pairs; UnStream reads them in two
  // loops to match.
  for (int i = 0; i < supports; ++i)
    StreamUnsignedInt(&_SupportShapeTags[i]);
  for (int i = 0; i < supports; ++i)
    StreamUnsignedInt(&_SupportBodyTags[i]);
  StreamDouble(&_Offset);
  // The items follow the record version written, as the replay reads them: a record replayed
  // from an older version is written again in that version's layout.
  const int version = GetRecordVersion();
  if (version >= kFirstRecordWithOption2)
    StreamInt(&_Options[1]);
  if (version >= kFirstRecordWithOptions)
  {
    StreamInt(&_Options[2]);
    StreamInt(&_Options[3]);
    StreamDouble(&_SecondReal);
    StreamDouble(&_ThirdReal);
  }
  if (version >= kFirstRecordWithWire)
  {
    const int cells = _WireCells.Size();
    StreamInt(&cells);
    for (int i = 1; i <= cells; ++i)
    {
      // A tag list shorter than the cell list is filled up with zeros, so every cell still takes
      // three integers.
      const int tag = i <= _WireCellTags.Size() ? _WireCellTags[i] : 0;
      const int shape = i <= _WireCellShapeTags.Size() ? _WireCellShapeTags[i] : 0;
      const int integer = i <= _WireCellIntegers.Size() ? _WireCellIntegers[i] : 0;
      StreamInt(&tag);
      StreamInt(&shape);
      StreamInt(&integer);
    }
  }
  // Option 0 comes last in spite of its index, since it entered the layout after the wire cells.
  if (version >= kFirstRecordWithOption1)
    StreamInt(&_Options[0]);
  VyrQelTraceServices::_MshRef->TraPrint("Stream   %-40s ID%9u TagShape%9u TagEdge%9u\n", IsA(),
                                         static_cast<unsigned>(std::abs(_Identifier)), _ShapeTag, _EdgeTag);
  // From here on only the trace is written; nothing more goes into the record.
  for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(GetCreatedEdges()))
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

HRESULT VyrQelTopOperCreateExtEdgesFromGuide::UnStream()
{
  UnStreamOperatorVersion(4);
  const int version = GetRecordVersion();
  const int identifier = UnStreamInt();
  if (identifier == 0)
    return VYR_FAIL("the stream gives no identifier");
  const std::uint32_t shapeTag = UnStreamUnsignedInt();
  const std::uint32_t edgeTag = UnStreamUnsignedInt();
  if (edgeTag == 0)
    return VYR_FAIL("the stream gives no edge tag");
  const double tolerance = UnStreamDouble();
  const int option = UnStreamShort();
  int supports = 0;
  // Two tags a support: the count is bounded by what the record holds, and at most two are kept.
  UnStreamCount(2 * sizeof(std::uint32_t), supports);
  std::vector<std::uint32_t> shapeTags;
  std::vector<std::uint32_t> bodyTags;
  // Every counted tag is read, even beyond two supports, so that the offset is then read from the
  // right place.
  for (int i = 0; i < supports; ++i)
    shapeTags.push_back(UnStreamUnsignedInt());
  for (int i = 0; i < supports; ++i)
    bodyTags.push_back(UnStreamUnsignedInt());
  VyrQelTopConstructData construct;
  construct.firstReal = UnStreamDouble();

  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopOperatorManager* store = manager ? manager->GetOperatorManager() : nullptr;
  VyrQelTopBodyTable* bodies = store ? store->GetBodyTable() : nullptr;
  std::vector<VyrBaseUnknown*> held;
  // The cells and paths found below stay referenced until the function returns, on failures too,
  // so they are still valid while SetInputs takes them over.
  const VyrScopeExit releaseHeld([&held] {
    for (VyrBaseUnknown* object : held)
      object->Release();
  });
  auto find = [&](std::uint32_t bodyTag, std::uint32_t cellTag, const char* kind, VyrCell*& cell,
                  VyrQelPath*& path) {
    cell = nullptr;
    path = nullptr;
    const HRESULT found = bodies ? bodies->FindCell(identifier, bodyTag, cellTag, cell, path) : E_FAIL;
    // Whatever came back is noted for release before the result is judged, so a half-successful
    // lookup leaks nothing.
    if (cell)
      held.push_back(cell);
    if (path)
      held.push_back(path);
    return SUCCEEDED(found) && cell && path && cell->IsAKindOf(kind);
  };

  VyrCell* guide = nullptr;
  VyrQelPath* guidePath = nullptr;
  if (!find(shapeTag, edgeTag, "VyrEdge", guide, guidePath))
  {
    VyrQelTraceServices::_Print->TraPrint("Impossible de retrouver VyrEdge From Card %d Tag %d, vyrEdge %p support %p\n",
                                          identifier, static_cast<int>(edgeTag), static_cast<void*>(guide),
                                          static_cast<void*>(guidePath));
    return E_UNEXPECTED;
  }
  construct.supportCount = supports;
  for (int i = 0; i < supports; ++i)
  {
    VyrCell* body = nullptr;
    VyrQelPath* path = nullptr;
    if (!find(shapeTags[static_cast<std::size_t>(i)], bodyTags[static_cast<std::size_t>(i)], "VyrBody", body, path))
    {
      VyrQelTraceServices::_Print->TraPrint("Impossible de retrouver VyrBody From Card %d Tag %u, vyrBody %p support %p\n",
                                            identifier, bodyTags[static_cast<std::size_t>(i)], static_cast<void*>(body),
                                            static_cast<void*>(path));
      return E_UNEXPECTED;
    }
    // Further supports must still be found, but there is room for two.
    if (i < 2)
    {
      construct.supportPaths[i] = path;
      construct.supportShapeTags[i] = static_cast<int>(shapeTags[static_cast<std::size_t>(i)]);
    }
  }

  if (version >= kFirstRecordWithOption2)
    construct.options[1] = UnStreamInt();
  if (version >= kFirstRecordWithOptions)
  {
    construct.options[2] = UnStreamInt();
    construct.options[3] = UnStreamInt();
    construct.secondReal = UnStreamDouble();
    construct.thirdReal = UnStreamDouble();
  }
  VyrQelTopWireData wire;
  if (version >= kFirstRecordWithWire)
  {
    int cells = 0;
    // Three integers a cell: the count is bounded by what the record holds.
    UnStreamCount(3 * sizeof(std::int32_t), cells);
    for (int i = 0; i < cells; ++i)
    {
      const std::uint32_t cellTag = UnStreamUnsignedInt();
      const int cellShape = UnStreamInt();
      const int integer = UnStreamInt();
      VyrCell* cell = nullptr;
      VyrQelPath* path = nullptr;
      if (!find(static_cast<std::uint32_t>(cellShape), cellTag, "VyrEdge", cell, path))
      {
        VyrQelTraceServices::_Print->TraPrint(
            "Impossible de retrouver VyrEdge From Card %d Tag %d, vyrEdge %p support %p\n", identifier,
            static_cast<int>(cellTag), static_cast<void*>(cell), static_cast<void*>(path));
        return E_UNEXPECTED;
      }
      // The four lists grow together and a failed lookup ends the function, so one index means the
      // same cell in all of them. PrepareGuide relies on the equal lengths.
      wire.cells.Append(cell);
      wire.cellPaths.Append(path);
      wire.cellShapeTags.Append(cellShape);
      wire.cellIntegers.Append(integer);
    }
    wire.cellCount = wire.cells.Size();
  }
  if (version >= kFirstRecordWithOption1)
    construct.options[0] = UnStreamInt();

  // The inputs are replaced only after the whole record has been read and resolved; an earlier
  // return leaves the previous operands and supports in place.
  SetInputs(static_cast<VyrEdge*>(guide), guidePath, tolerance, identifier, shapeTag, option, construct, wire);
  VyrQelTraceServices::_MshRef->TraPrint("UnStream   %-40s ID%9u TagShape%9u TagEdge%9u MaxOp%9u \n", IsA(),
                                         static_cast<unsigned>(identifier), shapeTag, edgeTag, GetMaxStreamNumber());
  return S_OK;
}
