/*
 * Runs the feature recognition steps selected by a bit mask and reports what they found.
 * Initialize must come first: it stores the manager and the mask that the other methods share,
 * then computes the orientation. Build hands over to ComputeFeatures, which tests the mask bit by
 * bit, runs the matching steps and solves conflicts between kinds of features once both kinds have
 * had their turn. The totals are then read back from the manager, not from the steps.
 */
#include "VyrQelTopFeatureAlgorithms.h"

#include "VyrQelTimer.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

namespace
{
constexpr std::uint32_t Bits(VyrQelTopFeatureRequest request) { return static_cast<std::uint32_t>(request); }

constexpr std::uint32_t kBead = Bits(VyrQelTopFeatureRequest::Bead);
constexpr std::uint32_t kHalfBead = Bits(VyrQelTopFeatureRequest::HalfBead);
constexpr std::uint32_t kInternalContour = Bits(VyrQelTopFeatureRequest::InternalContour);
constexpr std::uint32_t kFilletLoop = Bits(VyrQelTopFeatureRequest::FilletLoop);
constexpr std::uint32_t k3DHole = Bits(VyrQelTopFeatureRequest::Hole3D);
constexpr std::uint32_t kLogo = Bits(VyrQelTopFeatureRequest::Logo);
constexpr std::uint32_t kFlange = Bits(VyrQelTopFeatureRequest::Flange);
constexpr std::uint32_t kFlangeHole = Bits(VyrQelTopFeatureRequest::FlangeHole);
constexpr std::uint32_t kDart = Bits(VyrQelTopFeatureRequest::Dart);
// Either bit starts the rib fillet step, since a mask is tested for any common bit.
constexpr std::uint32_t kRibFillets =
    Bits(VyrQelTopFeatureRequest::RibFilletTriTangent) | Bits(VyrQelTopFeatureRequest::RibFilletBiTangent);
constexpr std::uint32_t kFilletToRemove = Bits(VyrQelTopFeatureRequest::FilletToRemove);

// The total lines of Build, by type.
struct TotalLine
{
  VyrQelTopFeatureType type;
  // Used directly as a print format with one integer argument, so each text must hold exactly one
  // %d.
  const char* text;
};
constexpr TotalLine kTotals[] = {
    {VyrQelTopFeatureTypeBead, "Total number of Bead               : %d\n"},
    {VyrQelTopFeatureTypeHalfBead, "Total number of Half-Bead          : %d\n"},
    {VyrQelTopFeatureTypeInternalContour, "Total number of internal contour   : %d\n"},
    {VyrQelTopFeatureTypeFilletLoop, "Total number of Fillet Loop        : %d\n"},
    {VyrQelTopFeatureTypeRevolute, "Total number of Revolute           : %d\n"},
    {VyrQelTopFeatureType3DHole, "Total number of 3D Hole            : %d\n"},
    {VyrQelTopFeatureTypeLogo, "Total number of Logos              : %d\n"},
    {VyrQelTopFeatureTypeFlange, "Total number of flange             : %d\n"},
    {VyrQelTopFeatureTypeFlangeHole, "Total number of flange Hole        : %d\n"},
    {VyrQelTopFeatureTypeDart, "Total number of Dart               : %d\n"},
    {VyrQelTopFeatureTypeFilletTriTgt, "Total number of Filet tri-tangent  : %d\n"},
    {VyrQelTopFeatureTypeFilletBiTgt, "Total number of Filet bi-tangent   : %d\n"},
    {VyrQelTopFeatureTypeFilletToRemove, "Total number of Filet to remove    : %d\n"},
};

// The types whose features Build lists.
constexpr VyrQelTopFeatureType kListed[] = {
    VyrQelTopFeatureTypeBead,     VyrQelTopFeatureTypeHalfBead, VyrQelTopFeatureTypeInternalContour,
    VyrQelTopFeatureTypeFilletLoop, VyrQelTopFeatureTypeRevolute, VyrQelTopFeatureType3DHole,
    VyrQelTopFeatureTypeLogo,     VyrQelTopFeatureTypeFlange,   VyrQelTopFeatureTypeFlangeHole,
    VyrQelTopFeatureTypeDart,
};
}  // namespace

VyrQelTopFeatureAlgorithms::VyrQelTopFeatureAlgorithms() = default;

// The manager is let go, not deleted; it must be kept and freed elsewhere.
VyrQelTopFeatureAlgorithms::~VyrQelTopFeatureAlgorithms()
{
  _Manager = nullptr;
  _Request = 0;
}

// A null manager is refused before any field changes. The caller has to look at the result, as
// Build checks for a manager and a request but not whether the orientation succeeded.
HRESULT VyrQelTopFeatureAlgorithms::Initialize(VyrQelTopFeatureManager* manager, std::uint32_t request)
{
  if (!manager)
    return E_FAIL;
  _Manager = manager;
  _Request = request;
  return ComputeOrientation();
}

// Gives null until Initialize has stored a manager.
VyrQelTopManagerAlgorithms* VyrQelTopFeatureAlgorithms::GetTopManagerAlgorithms() const
{
  return _Manager ? _Manager->GetTopManagerAlgorithms() : nullptr;
}

// An empty request is a success that prints nothing, whereas a missing manager is a failure.
HRESULT VyrQelTopFeatureAlgorithms::Build()
{
  if (!_Manager)
    return E_FAIL;
  if (_Request == 0)
    return S_OK;
  VyrTrace* print = VyrQelTraceServices::_Print;
  VyrTrace* reference = VyrQelTraceServices::_MshRef;
  print->TraPrint("\nBegin features computation:\n---------------------------\n");
  const double start = VyrQelTimer(0);

  const HRESULT computed = ComputeFeatures();
  // On failure neither the totals nor the closing line are printed, so a trace with only the
  // opening line points to a failed step.
  if (FAILED(computed))
    return computed;

  for (const TotalLine& total : kTotals)
    print->TraPrint(total.text, _Manager->GetNumberOfFeature(total.type));
  reference->TraPrint("\nFeatures information:\n");
  // The tri-tangent, bi-tangent and to-remove fillets are counted in the totals above but not
  // listed here: 13 types against 10.
  for (VyrQelTopFeatureType type : kListed)
    _Manager->DumpFeature(type);
  reference->TraPrint("\n");
  print->TraPrint("\nEnd features computation CPU: %f (ms)\n\n", VyrQelTimer(0) - start);
  return computed;
}

// The steps run in this order; a failing step ends the sequence unless its result is ignored.
HRESULT VyrQelTopFeatureAlgorithms::ComputeFeatures()
{
  // True as soon as one of the bits is set, so a conflict pass for two kinds also runs when only
  // one was requested. A request for logos alone goes through six passes: two with holes, two with
  // darts, one with beads and one with half-beads.
  const auto asked = [this](std::uint32_t bits) { return (_Request & bits) != 0; };

  if (asked(kDart))
  {
    VYR_TRY(CreateFilletLoopFeatureWork());
    VYR_TRY(ComputeDarts());
  }
  if (asked(kBead))
  {
    VYR_TRY(CreateFilletLoopFeatureWork());
    VYR_TRY(ComputeBeads());
  }
  if (asked(kRibFillets))
  {
    VYR_TRY(CreateFilletLoopFeatureWork());
    VYR_TRY(ComputeRibsFillets());
  }
  if (asked(kHalfBead))
    VYR_TRY(ComputeHalfBeads());
  // Here the pass with 1 precedes the one with 0; for contours with loops and for holes with logos
  // it is the other way round.
  if (asked(kBead | kHalfBead))
  {
    VYR_TRY(SolveConflicts(kBead | kHalfBead, 1));
    VYR_TRY(SolveConflicts(kBead | kHalfBead, 0));
  }
  if (asked(kFilletLoop))
  {
    // The bead and dart steps have made the work features already.
    if (!asked(kBead) && !asked(kDart))
      VYR_TRY(CreateFilletLoopFeatureWork());
    VYR_TRY(ComputeFilletLoops());
    VYR_TRY(SolveConflicts(kFilletLoop, 0));
  }
  if (asked(kInternalContour))
  {
    VYR_TRY(ComputeInternalContours());
    VYR_TRY(SolveConflicts(kInternalContour, 0));
  }
  // Conflicts between two kinds wait until both steps are over, which is why the bead pairs below
  // come long after the beads themselves.
  if (asked(kInternalContour | kFilletLoop))
  {
    VYR_TRY(SolveConflicts(kInternalContour | kFilletLoop, 0));
    VYR_TRY(SolveConflicts(kInternalContour | kFilletLoop, 1));
  }
  if (asked(kBead | kFilletLoop))
    VYR_TRY(SolveConflicts(kBead | kFilletLoop, 1));
  if (asked(kBead | kInternalContour))
    VYR_TRY(SolveConflicts(kBead | kInternalContour, 1));
  // The results of the hole, logo, flange hole and flange steps are not taken, so a failure in one
  // of them does not keep the later steps from running.
  if (asked(k3DHole))
    Compute3DHoles();
  if (asked(kLogo))
    ComputeLogos();
  if (asked(k3DHole | kLogo))
  {
    VYR_TRY(SolveConflicts(k3DHole | kLogo, 0));
    VYR_TRY(SolveConflicts(k3DHole | kLogo, 1));
  }
  if (asked(kLogo | kDart))
  {
    // Twice: the first pass may leave a second inclusion behind.
    VYR_TRY(SolveConflicts(kLogo | kDart, 0));
    VYR_TRY(SolveConflicts(kLogo | kDart, 0));
  }
  if (asked(kLogo | kBead))
    VYR_TRY(SolveConflicts(kLogo | kBead, 0));
  if (asked(kLogo | kHalfBead))
    VYR_TRY(SolveConflicts(kLogo | kHalfBead, 0));
  if (asked(kFlangeHole))
    ComputeFlangeHoles();
  if (asked(kFlange))
    ComputeFlanges();
  // Unlike the flange steps just before, a failure here ends the sequence, and the remaining dart
  // and bi-tangent passes are not reached.
  if (asked(kFilletToRemove))
    VYR_TRY(ComputeFilletsToRemove());
  // Darts are computed first of all, but their conflicts with beads, loops and contours are solved
  // only here, after the passes that involve logos.
  if (asked(kDart | kBead))
    VYR_TRY(SolveConflicts(kDart | kBead, 1));
  if (asked(kDart | kFilletLoop))
    VYR_TRY(SolveConflicts(kDart | kFilletLoop, 1));
  if (asked(kDart | kInternalContour))
    VYR_TRY(SolveConflicts(kDart | kInternalContour, 1));
  // Only the bi-tangent bit takes part in the passes below. A request for tri-tangent fillets
  // alone runs the rib fillet step and no conflict pass at all.
  constexpr std::uint32_t kBiTangent = Bits(VyrQelTopFeatureRequest::RibFilletBiTangent);
  if (asked(kBiTangent | kBead))
    VYR_TRY(SolveConflicts(kBiTangent | kBead, 1));
  if (asked(kBiTangent | kFilletLoop))
    VYR_TRY(SolveConflicts(kBiTangent | kFilletLoop, 1));
  if (asked(kBiTangent | kInternalContour))
  {
    const HRESULT solved = SolveConflicts(kBiTangent | kInternalContour, 1);
    if (FAILED(solved))
      return solved;
  }
  return S_OK;
}
