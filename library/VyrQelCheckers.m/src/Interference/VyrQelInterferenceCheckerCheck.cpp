// The interference check: every element inserted and tested against what was inserted before it
// (or the checked parts handed to the penetration checker with their thickness), the states counted
// and reported.
#include "VyrQelInterferenceChecker.h"

#include "VyrIQelConnectivity.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMeshPartPrivate.h"
#include "VyrQelBasicTria.h"
#include "VyrQelElement.h"
#include "VyrQelElementServices.h"
#include "VyrQelInterferenceZone.h"
#include "VyrQelMapUIntToPtr.h"
#include "VyrQelMeshElementIter.h"
#include "VyrQelNode.h"
#include "VyrQelPenetrationChecker.h"
#include "VyrQelPenetrationZone.h"
#include "VyrQelTimer.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <memory>

namespace
{
// Work mark carried by the parts of the thickness meshes. CreateThicknessMesh writes the same
// value into the work slots, so the two constants must stay equal.
constexpr int kThicknessSolid = 3;

// The meshes once each: managers may share one mesh under several placements.
std::vector<VyrIQelMesh*> Distinct(const std::vector<VyrIQelMesh*>& meshes)
{
  // Null entries are dropped and the order of first appearance is kept. With a mesh placed twice
  // left in twice, Recount would count its elements once per placement.
  std::vector<VyrIQelMesh*> distinct;
  for (VyrIQelMesh* mesh : meshes)
    if (mesh && std::find(distinct.begin(), distinct.end(), mesh) == distinct.end())
      distinct.push_back(mesh);
  return distinct;
}
}  // namespace

HRESULT VyrQelInterferenceChecker::Check()
{
  if (_nbElements < 1)
    return S_OK;
  VyrTrace* print = VyrQelTraceServices::_Print;
  if (_verbose > 0 && print)
    print->TraPrint("\nInterference Checker::Check...\n");
  const double cpu = VyrQelTimer(0);
  const double elapsed = VyrQelTimer(1);

  if (ThePenetrationCheckerChecks())
    VYR_TRY(CheckThickness());
  else
    for (std::size_t i = 0; i < _meshes.size(); ++i)
    {
      // A null mesh is skipped here and not removed from the list, because the index i also
      // selects the placement.
      VyrIQelMesh* mesh = _meshes[i];
      if (!mesh)
        continue;
      // The nodes may carry positions of another instance of the same mesh.
      if (i > 0)
        for (VyrQelElement* element : VyrQelMeshElementIter(mesh))
          ResetElementNodesWorkData(element);
      const VyrMathTransformation* placement = i < _placements.size() ? _placements[i] : nullptr;
      for (VyrQelElement* element : VyrQelMeshElementIter(mesh))
      {
        // Elements of unselected parts (work below 1) and elements of dimension 0 or 1 get state
        // 0, so a flag left by an earlier run cannot reach Recount.
        if (VyrQelElementServices::GetPartWork(element) < 1 || VyrQelElementServices::GetElementDimension(element) < 2)
        {
          VyrQelElementServices::SetInterference(element, 0);
          continue;
        }
        // Insertion comes before the test of the same element. A nonzero result ends the check
        // before Recount, so the counters then keep their previous values.
        if (InsertElement(element, placement))
          return E_FAIL;
        CheckElement(element);
      }
    }

  // Both roads leave their result as flags on the elements, so one count serves them both.
  Recount();
  if (_verbose > 0)
    PrintReport(cpu, elapsed);
  return S_OK;
}

// The counters are rebuilt from the element flags and not accumulated during the check. Elements
// with states 1, 2, 3, 3 and 0 give one interference, one penetration and two intersections.
void VyrQelInterferenceChecker::Recount()
{
  _nbIntersections = _nbInterferences = _nbPenetrations = 0;
  for (VyrIQelMesh* mesh : Distinct(_meshes))
    for (VyrQelElement* element : VyrQelMeshElementIter(mesh))
    {
      // Get3DMeshPart copies the state of a shell onto its solid, so counting the solids as well
      // would count one finding twice.
      if (VyrQelElementServices::GetPartWork(element) == kThicknessSolid)
        continue;
      switch (VyrQelElementServices::GetInterference(element))
      {
      case 1:
        ++_nbInterferences;
        break;
      case 2:
        ++_nbPenetrations;
        break;
      case 3:
        ++_nbIntersections;
        break;
      default:
        break;
      }
    }
}

// The two start values are timer readings taken at the top of Check; the last line prints the
// differences from them.
void VyrQelInterferenceChecker::PrintReport(double cpuStart, double elapsedStart) const
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  if (!print)
    return;
  print->TraPrint("Clearance       = %f\n", _clearance);
  print->TraPrint("MinSize         = %f\n", _minSize);
  print->TraPrint("AvgSize         = %f\n\n", _cellSize);
  print->TraPrint("NbElements      = %d\n", _nbElements);
  print->TraPrint("NbIntersections = %d\n", _nbIntersections);
  print->TraPrint("NbInterferences = %d\n", _nbInterferences);
  if (_thicknessCheck)
    print->TraPrint("NbPenetrations  = %d\n", _nbPenetrations);
  print->TraPrint("Interference Checker Cpu = %f Ela = %f\n\n", VyrQelTimer(0) - cpuStart,
                  VyrQelTimer(1) - elapsedStart);
}

// The thickness road: the penetration checker flags the elements, and its zones become ours.
HRESULT VyrQelInterferenceChecker::CheckThickness()
{
  VyrQelListOfMeshPart parts;
  VyrListPtrVyrMathTransformation placements;
  VyrQelListOfMeshPart references;
  VyrRawCollint works;
  // The four lists are read by the same 1-based position. If parts and placements differ in
  // number, nothing is copied and the computation receives empty lists.
  if (_checkedParts.Size() == _checkedPlacements.Size())
    for (int i = 1; i <= _checkedParts.Size(); ++i)
    {
      parts.Append(_checkedParts[i]);
      placements.Append(_checkedPlacements[i]);
      references.Append(_referenceParts[i]);
      works.Append(_checkedWorks[i]);
    }
  VyrQelMapUIntToPtr parts2D(static_cast<int>(_meshes.size()));
  VyrQelMapUIntToPtr parts3D(static_cast<int>(_meshes.size()));
  std::vector<VyrIQelMeshPart*> solids;
  for (int i = 1; i <= parts.Size(); ++i)
  {
    parts2D.Add(static_cast<unsigned>(i), parts[i]);
    // Get3DMeshPart hands over a reference, so the solids are collected here and released after
    // Compute, which reads them through parts3D. A part without a solid still gets its key, with a
    // null value, so both maps cover positions 1 to Size.
    VyrIQelMeshPart* solid = Get3DMeshPart(parts[i]);
    if (solid)
      solids.push_back(solid);
    parts3D.Add(static_cast<unsigned>(i), solid);
  }
  int nbInterferences = 0;
  int nbPenetrations = 0;
  int nbIntersections = 0;
  int nbZones = 0;
  VyrQelPenetrationZone* zones = nullptr;
  // What counts is the flags the computation leaves on the elements.
  VyrQelPenetrationChecker::Compute(references, placements, _clearance, _thicknessValue, _thicknessRatio,
                                    _autoIntersection, nbInterferences, nbPenetrations, nbIntersections, nbZones,
                                    zones, &parts2D, &parts3D, _verbose, nullptr);
  // Takes ownership of the zone array, so it is freed with delete[] on the failure return below
  // too.
  const std::unique_ptr<VyrQelPenetrationZone[]> owned(zones);
  for (VyrIQelMeshPart* solid : solids)
    solid->Release();
  for (int i = 1; i <= parts.Size(); ++i)
  {
    VyrIQelMeshPartPrivate* priv = nullptr;
    if (!parts[i] || FAILED(parts[i]->QueryInterface(IID_VyrIQelMeshPartPrivate, reinterpret_cast<void**>(&priv))) ||
        !priv)
      return E_FAIL;
    // The work mark goes onto the part itself as a parameter. The reference obtained from
    // QueryInterface is given back right after.
    priv->SetParameter("Interference", "Work", works[i]);
    priv->Release();
  }
  // The former zones are dropped only once all parts have taken their mark; an earlier E_FAIL
  // leaves them in place. The state is set to 1 even when no zone was found.
  RemoveZones();
  _zoneState = 1;
  if (nbZones > 0 && zones)
    ComputeZones(parts, placements, nbZones, zones);
  return S_OK;
}
