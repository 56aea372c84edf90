// The boxes around holes: the holes of a studio, their washer layers, and one square box per hole
// in its mean plane, turned to follow a straight edge of the face nearby. The geometry of a hole lives
// in VyrQelStBoxAroundHoleGeometry.cpp.
#include "VyrQelStBoxAroundHoleManager.h"

#include "VyrIQelRule.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelList.h"
#include "VyrQelMath.h"
#include "VyrQelRuleFilter.h"
#include "VyrQelRulesSet.h"
#include "VyrQelStBoxAroundHoleLocal.h"
#include "VyrQelStHoleBox.h"
#include "VyrQelStHoleLayerTable.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStServices.h"
#include "VyrQelStSpecValues.h"
#include "VyrQelStVisu.h"
#include "VyrQelTopologyServices.h"
#include "VyrQelTraceServices.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

using namespace VyrQelStBoxAroundHoleLocal;

namespace
{
constexpr double kMinContourFactor = 6.0;    // of the minimum size: shorter holes get no washer
constexpr double kPlanarTolerance = 0.01;
}  // namespace

VyrQelStBoxAroundHoleManager::VyrQelStBoxAroundHoleManager(VyrIQelStudio* studio) : _Studio(studio) {}

// The manager owns the boxes and the layer table, along with the table's three arrays. Initialize
// stores the table before it checks its allocations, so one of the arrays can be null here, which
// delete[] accepts.
VyrQelStBoxAroundHoleManager::~VyrQelStBoxAroundHoleManager()
{
  ReleaseBoxes();
  if (_LayerTable)
  {
    delete[] _LayerTable->LayerCounts;
    delete[] _LayerTable->HoleTags;
    delete[] _LayerTable->LayerHeights;
    delete _LayerTable;
  }
}

// Each box and its corner array were handed to the manager by Compute, so they are freed together.
// Pointer and count are reset afterwards, which lets Compute call this before a new run and the
// destructor call it again.
void VyrQelStBoxAroundHoleManager::ReleaseBoxes()
{
  for (int i = 0; i < _NbBoxes && _Boxes; ++i)
    if (_Boxes[i])
    {
      delete[] _Boxes[i]->Points;
      delete _Boxes[i];
    }
  delete[] _Boxes;
  _Boxes = nullptr;
  _NbBoxes = 0;
}

// The box stays owned by the manager: the pointer is good until the next Compute or the end of the
// manager. The index counts boxes, not holes, and an index out of range gives null.
VyrQelStHoleBox* VyrQelStBoxAroundHoleManager::GetBox(int i) const
{
  return i >= 0 && i < _NbBoxes && _Boxes ? _Boxes[i] : nullptr;
}

// The center is the mean of the box corners, not of the hole contour, so it moves as soon as a
// side of the box is moved. Corners (0,0), (4,0), (4,4) and (0,4) give (2,2).
HRESULT VyrQelStBoxAroundHoleManager::GetHoleCenter(const VyrQelStHoleBox* box, double center[3])
{
  if (!box)
    return E_INVALIDARG;
  if (box->NbPoints <= 0 || !box->Points)
    return VYR_FAIL("the hole box has no points");
  center[0] = center[1] = center[2] = 0.0;
  for (int i = 0; i < box->NbPoints; ++i)
    for (int k = 0; k < 3; ++k)
      center[k] += box->Points[i][k] / box->NbPoints;
  return S_OK;
}

// Holes -----------------------------------------------------------------------------------------

HRESULT VyrQelStBoxAroundHoleManager::ComputeListOfHoles(VyrQelStListOfPartitions& holes,
                                                         std::vector<unsigned char>& circular,
                                                         VyrIQelStPartition* face, VyrIQelStPartition* contour)
{
  // Both outputs are emptied before the first exit. From here each hole added gets its flag in the
  // same step, so circular[i] belongs to holes[i].
  holes.Reset();
  circular.clear();
  if (!_Studio)
    return VYR_FAIL("the box manager has no studio");
  // The candidates are the whole studio without arguments, the fathers of the face when only a
  // face is given, and just the contour when one is given, with or without a face.
  VyrQelStListOfPartitions candidates(10);
  if (!face && !contour)
    _Studio->GetAllPartitions(candidates);
  else if (face && !contour)
    face->GetFathers(candidates);
  else if (contour)
    candidates.Add(contour);
  if (candidates.GetNumberOf() == 0)
    return VYR_FAIL("there are no candidate hole contours");

  // Holes known from geometric features are listed first and taken as circular without a shape
  // test. This pass runs for a whole-studio search only, since the features are not tied to the
  // face or contour asked for.
  if (!face && !contour)
    if (VyrQelRulesSet* rules = _Studio->GetRulesSet())
    {
      VyrQelList<VyrQelGeometricFeature> features;
      rules->GetGeometricFeatures(features, 1);
      for (int i = 0; i < features.Size(); ++i)
      {
        // The collections are read from index 1. A feature that does not rest on exactly one
        // support names no single contour and is passed over.
        VyrRawCollint tags;
        VyrRawCollint second;
        if (!features[i] || FAILED(features[i]->GetSupports(tags, second, nullptr, 1)) || tags.Size() != 1)
          continue;
        VyrIQelStPartition* hole = _Studio->GetPartition(static_cast<unsigned int>(tags[1]));
        if (hole && !holes.IsIn(hole))
        {
          holes.Add(hole);
          circular.push_back(1);
        }
      }
    }

  for (VyrIQelStPartition* candidate : candidates)
  {
    // A hole already listed by the feature pass is skipped here, otherwise it would get two boxes
    // and touch itself.
    if (!candidate || candidate->GetDimension() != 1 || holes.IsIn(candidate))
      continue;
    bool free = false;
    bool round = false;
    if (!VyrQelExtIStPartition1D::IsHoleContour(candidate, free, round, nullptr, nullptr, nullptr))
      continue;
    // A hole contour must bound one face: Compute takes the first son as the face of the box when
    // the caller gives none, and a second son would make that choice ambiguous.
    if (candidate->GetNumberOfSons() != 1)
    {
      Print(" Invalid hole tag : %d \n", static_cast<int>(candidate->GetTag()));
      continue;
    }
    holes.Add(candidate);
    circular.push_back(round ? 1 : 0);
  }
  return S_OK;
}

// Layers ----------------------------------------------------------------------------------------

HRESULT VyrQelStBoxAroundHoleManager::Initialize(int mode)
{
  if (!_Studio)
    return VYR_FAIL("the box manager has no studio");
  VyrQelStListOfPartitions holes(10);
  std::vector<unsigned char> circular;
  // The result is not looked at because a failure leaves the list empty. It then ends like a
  // studio without holes: S_OK, and no table is built.
  ComputeListOfHoles(holes, circular, nullptr, nullptr);
  const int n = holes.GetNumberOf();
  if (n == 0)
    return S_OK;
  auto* table = new (std::nothrow) VyrQelStHoleLayerTable();
  if (!table)
    return E_OUTOFMEMORY;
  // The trailing parentheses zero the arrays, so a hole that no spec or rule reaches later reads
  // as having no layers.
  table->LayerCounts = new (std::nothrow) int[static_cast<std::size_t>(n)]();
  table->HoleTags = new (std::nothrow) unsigned int[static_cast<std::size_t>(n)]();
  table->LayerHeights = new (std::nothrow) double[static_cast<std::size_t>(n)][kMaxLayers]();
  // The table goes to the member before its arrays are checked, so that the destructor frees
  // whatever was allocated when one of them failed.
  _LayerTable = table;
  if (!table->LayerCounts || !table->HoleTags || !table->LayerHeights)
    return E_OUTOFMEMORY;
  table->NbHoles = n;
  for (int i = 0; i < n; ++i)
    table->HoleTags[i] = holes[i]->GetTag();

  // Mode 1 reads the heights from the active spec of each hole, mode 2 works them out from the
  // washer rules below, and another mode leaves the counts at zero.
  if (mode == 1)
  {
    for (int i = 0; i < n; ++i)
    {
      VyrIQelStSpec* spec = holes[i]->GetActiveSpec();
      if (!spec)
        continue;
      std::vector<double> heights;
      VyrQelStSpecValues::ReadDoubles(spec, "SizeLayers", heights);
      // A washer has at most three layers: the further values are not kept.
      const int count = std::min(static_cast<int>(heights.size()), kMaxLayers);
      table->LayerCounts[i] = count;
      for (int k = 0; k < count; ++k)
        table->LayerHeights[i][k] = heights[static_cast<std::size_t>(k)];
    }
    return S_OK;
  }
  if (mode != 2)
    return S_OK;

  VyrQelRulesSet* rules = _Studio->GetRulesSet();
  if (!rules)
    return VYR_FAIL("the studio has no rules set");
  const double minSize = _Studio->GetMinMeshSize(1);
  VyrQelList<VyrQelGeometricFeature> features;
  rules->GetGeometricFeatures(features, 1);
  VyrQelList<VyrIQelRule> washerRules;
  VyrQelRuleFilter filter;
  filter.Component = "Mesh";
  filter.Type = "VyrQelStMeshAroundHoleRule";
  rules->GetRules(washerRules, filter);
  // These strings are the keys looked up in the rule, so they must match its parameter names
  // letter for letter.
  static const char* const heightNames[kMaxLayers] = {"Heigth1", "Heigth2", "Heigth3"};

  for (int f = 0; f < features.Size(); ++f)
  {
    VyrQelGeometricFeature* feature = features[f];
    if (!feature)
      continue;
    // The first rule that settles the hole wins and leaves the loop by break. A rule that is out
    // of scope or cannot be read is passed over by continue, and the next one gets its chance.
    for (int r = 0; r < washerRules.Size(); ++r)
    {
      VyrIQelRule* rule = washerRules[r];
      VyrQelFeatureSelection* selection = nullptr;
      if (rule)
        rule->GetSelection(selection);
      VyrRawCollint tags;
      VyrRawCollint second;
      // This ends the whole initialisation, not just this feature. Rows already written to the
      // table stay.
      if (!selection || FAILED(feature->GetSupports(tags, second, nullptr, 1)) || tags.Size() != 1)
        return VYR_FAIL("a hole feature has no selection or not one support");
      const int index = table->FindHoleInd(static_cast<unsigned int>(tags[1]));
      if (index < 0)
      {
        VyrQelTraceServices::_Print->TraPrint("nbhole detected : %d, indice found : %d \n", n, -1);
        continue;
      }
      VyrIQelStPartition* hole = _Studio->GetPartition(static_cast<unsigned int>(tags[1]));
      if (!feature->IsInScope(selection) || !hole)
        continue;
      int rows = 0;
      if (FAILED(rule->GetParameter("NbRows", 1, &rows)))
        continue;
      double length = 0.0;
      VyrQelStServices::ComputeLength(hole, length);
      // A hole that is not eligible or too short is settled with zero layers, and the break keeps
      // a later rule from giving it a washer. With a minimum size of 2 the contour must be longer
      // than 12, a diameter of about 3.8 for a circle.
      if (!VyrQelTopologyServices::IsEligibleForWasher(feature, hole, rows) || length <= kMinContourFactor * minSize)
      {
        table->LayerCounts[index] = 0;
        for (double& height : table->LayerHeights[index])
          height = 0.0;
        break;
      }
      // The layers are counted where they come in: a washer keeps at most three.
      rows = std::clamp(rows, 0, kMaxLayers);
      double heights[kMaxLayers] = {};
      bool readable = true;
      // With at least one row the three heights are read whatever the row count; a name without
      // values leaves its height at 0. Readers of the table must therefore go by LayerCounts, not
      // by non-zero heights.
      for (int k = 0; k < kMaxLayers && rows != 0; ++k)
      {
        int values = 0;
        if (SUCCEEDED(rule->GetNumberOfValues(heightNames[k], values)) && values > 0 &&
            FAILED(rule->GetParameter(heightNames[k], 1, &heights[k])))
          readable = false;
      }
      if (!readable)
        continue;
      double sum = 0.0;
      for (int k = 0; k < rows; ++k)
        sum += heights[k];
      // Several layers need a round contour and a planar support out to their summed height. With
      // two rows of 3 and 2 the support is tested out to 5; if it fails, one layer of 3 is kept.
      if (rows > 1 && (!hole->IsCircularContour() || !hole->IsOnPlanarSupportAroundHoleContour(-1, sum, kPlanarTolerance)))
      {
        rows = 1;
        heights[1] = heights[2] = 0.0;
      }
      table->LayerCounts[index] = rows;
      for (int k = 0; k < kMaxLayers; ++k)
        table->LayerHeights[index][k] = heights[k];
      break;
    }
  }
  return S_OK;
}

// Boxes -----------------------------------------------------------------------------------------

HRESULT VyrQelStBoxAroundHoleManager::Compute(VyrIQelStPartition* face, VyrIQelStPartition* contour)
{
  // The mode decides which traces and displays run, here and in the later stages. With a contour
  // alone, or with neither argument, it keeps its former value.
  if (face && contour)
    _Mode = 1;
  else if (face)
    _Mode = 2;
  VyrQelStListOfPartitions holes(10);
  std::vector<unsigned char> circular;
  if (FAILED(ComputeListOfHoles(holes, circular, face, contour)))
  {
    Print(" Failed VyrQelStBoxAroundHoleManager::Compute::ComputeListOfHoles \n");
    return VYR_FAIL("the holes cannot be listed");
  }
  // A second run builds its boxes anew: the array is sized for this run's holes only.
  ReleaseBoxes();
  const int n = holes.GetNumberOf();
  if (n == 0)
    return S_OK;
  // There is room for one box per hole, but skipped holes leave no gap: _NbBoxes counts the boxes
  // stored. If the second of three holes is skipped, holes 0 and 2 become boxes 0 and 1.
  _Boxes = new (std::nothrow) VyrQelStHoleBox*[static_cast<std::size_t>(n)]();
  if (!_Boxes)
    return E_OUTOFMEMORY;

  for (int i = 0; i < n; ++i)
  {
    VyrIQelStPartition* hole = holes[i];
    if (!hole)
      return VYR_FAIL("the list of holes holds a null hole");
    const int tag = static_cast<int>(hole->GetTag());
    int count = 0;
    double* xyz = nullptr;
    if (FAILED(ComputePointsOfTessCurv(hole, count, xyz)))
    {
      Print(" Failed VyrQelStBoxAroundHoleManager::Compute::ComputePointsOfTessCurv holepart : %d \n", tag);
      continue;
    }
    // The tessellation array belongs to this loop turn, and this owner frees it on each of the
    // continue paths below.
    const std::unique_ptr<double[]> owned(xyz);
    double center[3];
    if (FAILED(VyrQelMath::Barycenter(count, xyz, center)))
    {
      Print("    Failed VyrQelStBoxAroundHoleManager::ComputeCenterAndDiameter::Barycenter \n");
      Print(" Failed VyrQelStBoxAroundHoleManager::Compute::ComputeCenterAndDiameter holepart : %d \n", tag);
      continue;
    }
    const double diameter = VyrQelMath::Diameter(count, xyz);
    double globalSize = 0.0;
    double washerSize = 0.0;
    if (FAILED(ComputeGlobalBoxSize(hole, diameter, globalSize, washerSize)))
    {
      Print(" Failed VyrQelStBoxAroundHoleManager::Compute::ComputeGlobalBoxSize holepart : %d \n", tag);
      continue;
    }
    VyrQelStListOfPartitions constraints(10);
    if (FAILED(ComputeConstraintProximity(0.0, hole, constraints)))
    {
      Print(" Failed VyrQelStBoxAroundHoleManager::Compute::ComputeConstraintProximity holepart : %d \n", tag);
      continue;
    }

    // A straight edge of the face nearby turns the box.
    double direction[3] = {0.0, 0.0, 0.0};
    bool skipped = false;
    // A round hole has no orientation of its own, so it borrows the direction of the first
    // straight constraint. Another hole takes its direction from its own contour. Without
    // constraints, or without a straight one for a round hole, the direction stays zero.
    if (circular[static_cast<std::size_t>(i)] && constraints.GetNumberOf() > 0)
    {
      for (VyrIQelStPartition* constraint : constraints)
      {
        double found[3];
        double run = 0.0;
        double length = 0.0;
        bool straight = false;
        if (FAILED(FindStraigthPortionOnPartition(constraint, center, found, run, straight, length, globalSize)))
        {
          Print("    Failed VyrQelStBoxAroundHoleManager::ComputeDirectionByFiltering::FindStraigthPortionOnPartition \n");
          Print(" Failed VyrQelStBoxAroundHoleManager::Compute::ComputeDirectionByFiltering holepart : %d \n", tag);
          skipped = true;
          break;
        }
        if (!straight)
          continue;
        for (int k = 0; k < 3; ++k)
          direction[k] = found[k];
        Normalise(direction);
        if (_Mode == 1)
        {
          if (VyrQelStVisu* visu = _Studio->GetVisu())
            visu->ShowPartition(constraint, 247, 1);
          VyrQelTraceServices::_Print->TraPrint(
              "\n               ---> Directions : Constraint direction ( %f %f %f ) \n", direction[0], direction[1],
              direction[2]);
        }
        break;
      }
    }
    else if (constraints.GetNumberOf() > 0)
    {
      double size = 0.0;
      if (FAILED(ComputeDirectionNotCircularHole(hole, direction, size)))
      {
        Print(" Failed VyrQelStBoxAroundHoleManager::Compute::ComputeDirectionNotCircularHole holepart : %d \n", tag);
        skipped = true;
      }
    }
    if (skipped)
      continue;

    double normal[3];
    int pointCount = 0;
    double(*points)[3] = nullptr;
    int noDirection = 0;
    // The corner array comes back allocated. Until the box takes it at the assignment of Points,
    // each exit has to delete it.
    if (FAILED(ComputeGlobalBoxPoints(globalSize, count, xyz, center, direction, normal, pointCount, points,
                                      noDirection)))
    {
      delete[] points;
      Print(" Failed VyrQelStBoxAroundHoleManager::Compute::ComputeGlobalBoxPoints holepart : %d \n", tag);
      continue;
    }
    // The holder matters beyond this box: the later stages compare two boxes only when they hold
    // the same face pointer.
    VyrIQelStPartition* holder = face ? face : FirstSon(hole);
    if (!holder)
    {
      delete[] points;
      Print(" Failed VyrQelStBoxAroundHoleManager::Compute holepart got 0 or no sons \n");
      continue;
    }
    auto* box = new (std::nothrow) VyrQelStHoleBox();
    if (!box)
    {
      delete[] points;
      return E_OUTOFMEMORY;
    }
    box->Face = holder;
    box->Hole = hole;
    box->Circular = circular[static_cast<std::size_t>(i)];
    box->GlobalSize = globalSize;
    box->WasherSize = washerSize;
    box->NbPoints = pointCount;
    for (int k = 0; k < 3; ++k)
      box->Normal[k] = normal[k];
    box->Points = points;
    // A box without direction starts as invalid, yet it is not lost if its hole has washer layers:
    // ComputeIntersection can still turn it like a box it touches.
    box->State = noDirection == 0 ? VyrQelStHoleBoxNotAdjusted : VyrQelStHoleBoxInvalid;
    _Boxes[_NbBoxes++] = box;
  }

  // The stages depend on their order. The first records which boxes touch, the second shrinks
  // those and tests them again, the third closes small gaps, and the last snaps the boxes that are
  // left as not adjusted.
  struct Stage
  {
    HRESULT (VyrQelStBoxAroundHoleManager::*run)();
    const char* failure;
  };
  const Stage stages[] = {
      {&VyrQelStBoxAroundHoleManager::ComputeIntersection, " Failed VyrQelStBoxAroundHoleManager::Compute::ComputeIntersection \n"},
      {&VyrQelStBoxAroundHoleManager::ProcessIntersection, " Failed VyrQelStBoxAroundHoleManager::Compute::ProcessIntersection \n"},
      {&VyrQelStBoxAroundHoleManager::ComputeBoxProximities,
       " Failed VyrQelStBoxAroundHoleManager::Compute::ComputeBoxProximities \n"},
      {&VyrQelStBoxAroundHoleManager::ComputeBoxAdjustement,
       " Failed VyrQelStBoxAroundHoleManager::Compute::ComputeBoxAdjustement \n"},
  };
  // The first failing stage ends the run with its own result. The boxes stay in place in the state
  // they had reached.
  for (const Stage& stage : stages)
    if (const HRESULT result = (this->*stage.run)(); FAILED(result))
    {
      Print(stage.failure);
      return result;
    }
  return S_OK;
}
