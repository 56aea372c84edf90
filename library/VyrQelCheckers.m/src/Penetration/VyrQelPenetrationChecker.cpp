// The penetration checker's object, its phased driver and the checks on a checker of its own.
#include "VyrQelPenetrationChecker.h"

#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshManager_var.h"
#include "VyrPolyInterfClashClearanceOper.h"
#include "VyrPolyInterfClashOper.h"
#include "VyrPolyInterfDepenetrationOper.h"
#include "VyrQelFEEntities.h"
#include "VyrQelFEEntityType.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrQelMapUIntToPtr.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelPenetrationCheckData.h"
#include "VyrQelPenetrationData.h"
#include "VyrQelPenetrationPartResult.h"
#include "VyrQelPenetrationZone.h"
#include "VyrQelServantModelBase.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTolerance.h"
#include "VyrTrace.h"

#include <new>

namespace
{
// The two overloads that build their own checker pass this on; the others run with whatever
// _maxThreads holds.
constexpr int kDefaultThreads = 4;
// Serves twice: as the sag when its switch is off, and as the default handed to DoubleValue when
// the switch is on.
constexpr double kDefaultVectorSag = 0.01;
constexpr int kNumberingSize = 80;
constexpr int kNumberingGrowth = 100;
constexpr int kSelectedType = 1;

void Print(int verbose, const char* text)
{
  // The text goes in as an argument of "%s", so a percent sign in it is printed and not read as a
  // format.
  if (verbose > 0 && VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint("%s", text);
}

// The settings every interference operator of the full check shares.
void Configure(VyrPolyInterferenceOper& oper, int threads, int vectors)
{
  oper.SetMemoryConsumptionHint(3);
  oper.SetGranularityLevel(1);
  oper.StopAtFirstInterference(0);
  oper.SetMaximalNumberOfThreads(threads);
  oper.SetFullResultMode(1);
  oper.DetectInclusion(1);
  oper.CheckWaterTightness(0);
  oper.AddWarningForSurfacicInclusion(0);
  oper.CheckInclusionInsideOpenObjects(0);
  oper.ComputeIntersectionCurves(0);
  oper.ComputeIntersectionVolumes(0);
  // The only setting, besides the thread count, that differs between callers: the filtering
  // operators pass 0, the penetration operators pass what the switches gave.
  oper.ComputePenetrationVectors(vectors);
  oper.StopAtFirstClash(0);
  oper.SetPenetrationVectorGranularity(1);
}

// Adds the clearance outputs to the shared settings but sets no clearance tolerance. The caller
// must call SetClearanceTolerance before each run, since the value differs by phase.
void ConfigureClearance(VyrPolyInterfClashClearanceOper& oper, int threads, int vectors)
{
  Configure(oper, threads, vectors);
  oper.ComputeClearanceMeshes(1);
  oper.ComputeRefinedClearanceAreas(0);
  oper.ComputeMinDistance(1);
}

// The switches of the full check, read once.
struct VectorSettings
{
  int vectors = 1;
  // Stays 0.0 when the vectors are switched off.
  double sag = 0.0;
};

VectorSettings ReadVectorSettings()
{
  static const VyrSwitch vectorsOff("VyrQelComputePenetrationVectorsOFF");
  static const VyrSwitch vectorSag("VyrQelComputePenetrationVectorSag");
  VectorSettings settings;
  if (vectorsOff.IsOn())
  {
    // The off switch wins: the sag switch is not even looked at then.
    settings.vectors = 0;
    return settings;
  }
  settings.sag = vectorSag.IsOn() ? vectorSag.DoubleValue(kDefaultVectorSag) : kDefaultVectorSag;
  return settings;
}

// The transient model whose mesh manager receives the inflated and cloned parts of one call.
struct WorkModel
{
  VyrQelServantModelBase model{0};
  // The handle is a temporary, so the caller gets a plain pointer without a reference of its own.
  // Keep the WorkModel alive for as long as the manager or the parts made through it are in use.
  VyrIQelMeshManager* Manager() const { return VyrIQelMeshManager_var(model.GetRootObject()).Get(); }
};

// The four interference operators of the full check: F for phases 0 and 1, S for the thin group of
// a split filtering, the penetration operators with and without clearance.
struct Operators
{
  Operators(int threads, int vectors, int autoIntersection)
      : filter(VyrGetDefaultTolerance()),
        thin(VyrGetDefaultTolerance()),
        penetrationWithClearance(VyrGetDefaultTolerance()),
        penetration(VyrGetDefaultTolerance())
  {
    // The filtering only looks for candidates, so both of its operators skip the penetration
    // vectors whatever the switches say.
    ConfigureClearance(filter, threads, 0);
    ConfigureClearance(thin, threads, 0);
    // Self-intersection is set on the two filtering operators alone; the penetration operators
    // keep their class's own setting.
    filter.ComputeSelfIntersections(autoIntersection);
    thin.ComputeSelfIntersections(autoIntersection);
    ConfigureClearance(penetrationWithClearance, threads, vectors);
    Configure(penetration, threads, vectors);
  }
  VyrPolyInterfClashClearanceOper filter;
  VyrPolyInterfClashClearanceOper thin;
  VyrPolyInterfClashClearanceOper penetrationWithClearance;
  VyrPolyInterfClashOper penetration;
};

// The penetrations carried back onto the filtering's source elements, then what the parts as they
// are showed and nothing else did.
void MergePhases(int count, VyrQelPenetrationCheckData& data0, VyrQelPenetrationCheckData& data1,
                 VyrQelPenetrationCheckData& data2)
{
  // The penetrations go in first, so that the comparison with phase 0 below already sees the
  // combined findings in data1.
  data1.MergeMapped(&data2);
  if (data0.GetNbParts() < 1)
    return;
  // Parts that the filtering never saw (no positive thickness) take phase 0's findings whole.
  const VyrMapOfIntToInt none;
  // A part counts here only if phase 0 knows it and the filtering does not; the empty map makes it
  // known to data1 before the merge of what is missing.
  for (int i = 1; i <= count; ++i)
    if (data0.Knows(i) && !data1.Knows(i))
      data1.SetPartMap(i, &none);
  // Both sides are reset before the last merge. data1 is its target and the only one of the three
  // that goes on to the 2D marks, the counts and the stored results.
  data0.ResetMapsToRecords();
  data1.ResetMapsToRecords();
  data1.MergeMissing(&data0);
}

// The tests run from left to right, so neither list is read before it is known to exist. Single
// entries may still be null: a null placement stands for a part that is not moved.
bool SoundLists(const VyrQelListOfMeshPart* parts, const VyrListPtrVyrMathTransformation* placements)
{
  return parts && !parts->IsEmpty() && placements && parts->Size() == placements->Size();
}
}  // namespace

VyrQelPenetrationChecker::VyrQelPenetrationChecker() = default;

VyrQelPenetrationChecker::~VyrQelPenetrationChecker() { CleanResult(1); }

// The checker owns the record through _results, so the caller must not delete it. The pointer
// survives later growth of the vector, because only the owning pointers move, and it ends with
// CleanResult(1).
VyrQelPenetrationData* VyrQelPenetrationChecker::NewRecord()
{
  _results.push_back(std::make_unique<VyrQelPenetrationData>());
  return _results.back().get();
}

// Zero and positive ratios pass unchanged: 0.5 gives 0.5, while -1 gives 0.99.
double VyrQelPenetrationChecker::InflationRatio() const
{
  constexpr double kNegativeRatio = 0.99;  // a negative ratio asks for the mesher's usual one
  return _thicknessRatio < 0.0 ? kNegativeRatio : _thicknessRatio;
}

// Runs up to four phases and joins their findings in data1. Parts and placements must be non-empty
// and of equal length. The zones come back as an array that the caller owns; finding nothing is a
// success with zero counts and a null array.
HRESULT VyrQelPenetrationChecker::Compute(const VyrQelListOfMeshPart* parts,
                                          const VyrListPtrVyrMathTransformation* placements, int& nbInterferences,
                                          int& nbPenetrations, int& nbIntersections, int& nbZones,
                                          VyrQelPenetrationZone*& zones, VyrQelMapUIntToPtr* parts2D,
                                          VyrQelMapUIntToPtr* parts3D, const VyrQelListOfFEEntities* selection)
{
  nbInterferences = nbPenetrations = nbIntersections = nbZones = 0;
  zones = nullptr;
  // Earlier results go before the arguments are tested, so a rejected call also empties the
  // checker.
  CleanResult(1);
  if (!SoundLists(parts, placements))
    return E_INVALIDARG;

  const int count = parts->Size();
  VyrQelMapUIntToPtr keys(count, 0);
  // A part's key is its position in the list, counted from 1. The placements, the check data of
  // all phases and the parts in made are matched by this key, so it must not change between
  // phases.
  for (int i = 1; i <= count; ++i)
    keys.Add(static_cast<unsigned>(i), (*parts)[i]);
  VyrRawCollint inflated;

  static const VyrSwitch filterOnMaxClearance("VyrQelFilterOnMaxClearance");
  static const VyrSwitch noSplit("VyrQelNoSplitComputeForPerfs");
  static const VyrSwitch noPenetrationWithClearance("VyrQelNoComputePenetrationWithClearance");
  const VectorSettings vectors = ReadVectorSettings();
  Operators operators(_maxThreads, vectors.vectors, _autoIntersection);
  VyrPolyInterfClashClearanceOper& filter = operators.filter;
  VyrPolyInterfClashClearanceOper& thin = operators.thin;

  // Phase 0: the parts as they are, at the clearance.
  VyrQelPenetrationCheckData data0;
  // With thickness 2 and clearance 0 this phase is skipped and phases 1 to 3 do the work; with
  // thickness 0 it is the only one to run; with both positive all four run.
  if (_clearance > 0.0 || _thicknessValue <= 0.0)
  {
    Print(_verbose, "\n 0. Penetration Check | Mesh Interferences\n");
    // Phase 1 uses the same operator at a wider tolerance, so each phase sets its own just before
    // it runs.
    filter.SetClearanceTolerance(_clearance);
    inflated.RemoveAll();
    ComputeInternal(&keys, placements, &filter, 0, inflated, _clearance, 0.0, &data0, nullptr, nullptr, nullptr,
                    nullptr, nullptr, nullptr);
  }

  // Phase 1: the candidates, with a tolerance that the thickest shell's reach sizes.
  double maxThickness = 0.0;
  double maxOffsetRatio = 0.0;
  VyrRawColldouble reaches;
  VyrRawColldouble splitValues;
  VyrRawCollint classes;
  // Without a positive thickness this leaves the maxima at 0 and the lists empty, which does no
  // harm because phases 1 to 3 are then skipped.
  ComputeMaxThicknessClearance(parts, _thicknessValue, _clearance, maxThickness, maxOffsetRatio, reaches,
                               splitValues, classes);
  // A shell of thickness t and offset ratio r reaches (0.5 + r) * t on its farther side, so two
  // facing shells close a gap of (2r + 1) * t. With t = 2, r = 0.5 and a clearance of 1 the factor
  // is 2 and the filtering tolerance 2 * 2 + 1 = 5. A smaller tolerance would lose pairs that only
  // touch once inflated.
  const double factor = 2.0 * maxOffsetRatio + 1.0;
  const double filtering = factor * maxThickness + _clearance;
  filter.SetClearanceTolerance(filtering);
  // With the switch on, the per-part reaches are withheld and the filtering is left with the one
  // tolerance set above.
  const VyrRawColldouble* reachList = filterOnMaxClearance.IsOn() ? nullptr : &reaches;
  VyrPolyInterferenceOper* thinOper = nullptr;
  const VyrRawCollint* classList = nullptr;
  // Two split values mean that a few thick parts stand out from the bulk. The first is the largest
  // thickness, the second the largest of the bulk. With factor 1, values 10 and 2 and a clearance
  // of 0.5, the thin operator works at 2.5 while the other one needs 10.5.
  if (splitValues.Size() == 2 && !noSplit.IsOn())
  {
    thin.SetClearanceTolerance(factor * splitValues[2] + _clearance);
    thinOper = &thin;
    classList = &classes;
  }
  VyrQelPenetrationCheckData data1;
  if (_thicknessValue > 0.0)
  {
    Print(_verbose, "\n 1. Penetration Check | Mesh Filtering\n");
    ComputeInternal(&keys, placements, &filter, 0, inflated, filtering, 0.0, &data1, reachList, nullptr, nullptr,
                    thinOper, classList, selection);
  }

  // Phase 2: what the filtering found, inflated or cloned.
  WorkModel work;
  VyrIQelMeshManager* manager = work.Manager();
  // Filled under the same keys as the caller's parts. It is declared after work and so destroyed
  // before the model that holds its parts.
  VyrQelMapUIntToPtr made(count, 0);
  if (_thicknessValue > 0.0)
  {
    Print(_verbose, "\n 2. Penetration Check | Mesh Thickness\n");
    InflateMesh(&keys, manager, &made, inflated, &data1, 0);
  }

  // Phase 3: the penetrations of the inflated and cloned parts.
  VyrPolyInterferenceOper* third = &operators.penetration;
  // Without a clearance, or with the switch on, the plain clash operator is enough and no
  // clearance meshes are computed.
  if (!noPenetrationWithClearance.IsOn() && _clearance > 0.0)
  {
    operators.penetrationWithClearance.SetClearanceTolerance(_clearance);
    third = &operators.penetrationWithClearance;
  }
  VyrQelPenetrationCheckData data2;
  if (_thicknessValue > 0.0)
  {
    Print(_verbose, "\n 3. Penetration Check | Mesh Penetrations\n");
    ComputeInternal(&made, placements, third, 1, inflated, _clearance, vectors.sag, &data2, nullptr, nullptr,
                    nullptr, nullptr, nullptr, nullptr);
  }

  // Must come before the 2D marks, the counting and the storing, which all read the merged data1.
  MergePhases(count, data0, data1, data2);
  // The caller's map has to use the same keys, counted from 1, as the parts list.
  if (parts2D)
    Store2dResult(parts2D, &data1);
  // Takes data2 and not the merged data, because its element numbers are those of the parts in
  // made. It also has to run while work is alive.
  if (parts3D)
    Store3dResult(parts3D, &made, &data2);
  int nbKeys = 0;
  int nbKeysWithRecords = 0;
  int nbRecords = 0;
  // The order of these types fixes the order of the counts read from perType below.
  const VyrRawCollint types{1, 2, 3};
  VyrRawCollint perType;
  data1.CountRecords(nbKeys, nbKeysWithRecords, nbRecords, &perType, &types);
  if (perType.Size() == 3)
  {
    nbInterferences = perType[1];
    nbPenetrations = perType[2];
    nbIntersections = perType[3];
  }
  // With no records the table stays as CleanResult left it, and GetZonesAsResult then reports zero
  // zones.
  if (nbKeysWithRecords > 0)
    StoreResult(&keys, &data1);
  GetZonesAsResult(nbZones, zones);
  return S_OK;
}

// Checks only the elements the caller selected: it inflates the parts from that selection and runs
// the depenetration operator on the outcome. Selection may be null, and its entries are matched to
// the parts by position.
HRESULT VyrQelPenetrationChecker::Compute(const VyrQelListOfMeshPart* parts,
                                          const VyrListPtrVyrMathTransformation* placements,
                                          const VyrQelListOfFEEntities* selection, int& nbZones,
                                          VyrQelPenetrationZone*& zones)
{
  nbZones = 0;
  zones = nullptr;
  if (!SoundLists(parts, placements))
    return E_INVALIDARG;
  // Without a thickness there is nothing to inflate; S_FALSE tells this apart from bad arguments.
  if (_thicknessValue <= 0.0)
    return S_FALSE;

  const int count = parts->Size();
  VyrQelMapUIntToPtr keys(count, 0);
  VyrQelPenetrationCheckData input;
  const VyrMapOfIntToInt none;
  for (int i = 1; i <= count; ++i)
  {
    VyrIQelMeshPart* part = (*parts)[i];
    keys.Add(static_cast<unsigned>(i), part);
    // Given to every part, so that one without a usable selection is still known to the input
    // data.
    input.SetPartMap(i, &none);
    // A selection list shorter than the parts list is accepted; the parts beyond its end count as
    // having none.
    const VyrQelFEEntities* set = selection && i <= selection->Size() ? (*selection)[i] : nullptr;
    if (!set || set->GetType() != VyrQelFEEntityType::Elements || set->GetNumberOfEntities() < 1 || !part)
      continue;
    VyrQelMapPtrToInt numbers(kNumberingSize, kNumberingGrowth);
    int number = 0;
    // Elements are numbered from 0 in the order of the iterator, the same numbering by which
    // Store2dResult finds them again.
    for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
      numbers.Add(element, number++);
    VyrRawCollint elements;
    VyrRawCollint types;
    for (int k = 0; k < set->GetNumberOfEntities(); ++k)
    {
      int found = 0;
      // A selected element that is not in this part is passed over. Number and type are appended
      // together, so the two lists stay parallel.
      if (numbers.Lookup(set->GetElements()[k], found) >= 0)
      {
        elements.Append(found);
        types.Append(kSelectedType);
      }
    }
    input.SetRecords(i, elements, VyrRawCollint(), types, VyrRawCollint(), VyrListPtrVyrQelPenetrationData());
  }

  WorkModel work;
  VyrQelMapUIntToPtr made(count, 0);
  VyrRawCollint inflated;
  InflateMesh(&keys, work.Manager(), &made, inflated, &input, 1);

  VyrQelPenetrationCheckData output;
  VyrPolyInterfDepenetrationOper depenetration(VyrGetDefaultTolerance());
  ComputeInternal(&made, placements, &depenetration, &output, &input);

  int nbKeys = 0;
  int nbKeysWithRecords = 0;
  int nbRecords = 0;
  // No counts by type are asked for, since this overload reports zones only.
  output.CountRecords(nbKeys, nbKeysWithRecords, nbRecords, nullptr, nullptr);
  if (nbKeysWithRecords > 0)
    StoreResult(&keys, &output);
  GetZonesAsResult(nbZones, zones);
  return S_OK;
}

// Runs the full check on a checker of its own. The zones hold copies of keys, types and vectors,
// so they outlive that checker and belong to the caller.
HRESULT VyrQelPenetrationChecker::Compute(const VyrQelListOfMeshPart& parts,
                                          const VyrListPtrVyrMathTransformation& placements, double clearance,
                                          double thickness, double thicknessRatio, int autoIntersection,
                                          int& nbInterferences, int& nbPenetrations, int& nbIntersections,
                                          int& nbZones, VyrQelPenetrationZone*& zones, VyrQelMapUIntToPtr* parts2D,
                                          VyrQelMapUIntToPtr* parts3D, int verbose,
                                          const VyrQelListOfFEEntities* selection)
{
  nbInterferences = nbPenetrations = nbIntersections = nbZones = 0;
  zones = nullptr;
  if (parts.Size() != placements.Size())
    return E_INVALIDARG;
  VyrQelPenetrationChecker checker;
  checker.SetClearance(clearance);
  checker.SetThicknessValue(thickness);
  checker.SetThicknessRatio(thicknessRatio);
  checker.SetAutoIntersection(autoIntersection);
  checker.SetVerboseMode(verbose);
  checker.SetMaxNbThreads(kDefaultThreads);
  checker.Compute(&parts, &placements, nbInterferences, nbPenetrations, nbIntersections, nbZones, zones, parts2D,
                  parts3D, selection);
  checker.CleanResult(1);
  return S_OK;
}

// The depenetration counterpart on a checker of its own, silent and without self-intersection.
// Unlike the full check above, it turns down empty lists itself.
HRESULT VyrQelPenetrationChecker::Compute(const VyrQelListOfMeshPart& parts,
                                          const VyrListPtrVyrMathTransformation& placements,
                                          const VyrQelListOfFEEntities& selection, double clearance,
                                          double thickness, double thicknessRatio, int& nbZones,
                                          VyrQelPenetrationZone*& zones)
{
  nbZones = 0;
  zones = nullptr;
  if (parts.IsEmpty() || parts.Size() != placements.Size())
    return E_INVALIDARG;
  VyrQelPenetrationChecker checker;
  checker.SetClearance(clearance);
  checker.SetThicknessValue(thickness);
  checker.SetThicknessRatio(thicknessRatio);
  checker.SetVerboseMode(0);
  checker.SetAutoIntersection(0);
  checker.SetMaxNbThreads(kDefaultThreads);
  checker.Compute(&parts, &placements, &selection, nbZones, zones);
  checker.CleanResult(1);
  return S_OK;
}
