// The projection of an outside CAD curve on the topology: the record the manager keeps of it, and the
// projection itself, pass after pass on the faces that earlier passes left uncovered.
#include "VyrQelTopProjectCurve.h"

#include "VyrEdge.h"
#include "VyrIQelTopology.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveSol.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopLayerServices.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr const char* kCensusName = "VyrQelTopProjectCurve";
constexpr int kCensusRegister = 1;
constexpr int kCensusUnregister = 2;
constexpr int kWiderBand = 2;               // the option that doubles the band of the projection
constexpr int kStrictMode = 1;              // the projection mode that rejects partial and folded curves
constexpr double kCoveredRatio = 0.99;      // of the input a strict solution must cover
constexpr double kFoldCosine = 0.998;       // a turn back sharper than this folds the curve
constexpr double kShortestFoldSide = 1e-5;
}  // namespace

// The record takes its own reference on the edge and on the path, either of which may be null;
// none is taken on the manager or on the next record.
VyrQelTopProjectCurve::VyrQelTopProjectCurve(VyrQelTopProjectCurve* next, VyrQelTopManager* manager, int mode,
                                             VyrEdge* cadEdge, VyrQelPath* path, double tolerance)
  : _Edges(std::make_unique<VyrQelListOfTopologicalObject>(0)),
    _Tolerance(tolerance),
    _Next(next),
    _Manager(manager),
    _CadEdge(cadEdge),
    _Path(path),
    _Mode(mode)
{
  VyrQelTraceServices::RegisterObject(kCensusRegister, this, kCensusName);
  if (_CadEdge)
    _CadEdge->AddRef();
  if (_Path)
    _Path->AddRef();
}

// Gives back the two references taken by the constructor.
VyrQelTopProjectCurve::~VyrQelTopProjectCurve()
{
  VyrQelTraceServices::RegisterObject(kCensusUnregister, this, kCensusName);
  _Next = nullptr;
  if (_CadEdge)
    _CadEdge->Release();
  _CadEdge = nullptr;
  if (_Path)
    _Path->Release();
  _Path = nullptr;
  _Manager = nullptr;
  _Dead = 1;
  if (_Edges)
    _Edges->RemoveAll();
}

// A record without an edge or a path, or one marked dead, matches nothing, so a lookup passes over
// it.
bool VyrQelTopProjectCurve::IsSameProjection(VyrEdge* cadEdge, VyrQelPath* path) const
{
  if (!_CadEdge || !_Path || _Dead)
    return false;
  return _CadEdge->IsEqual(cadEdge) && path && path->IsMatching(_Path);
}

// -- Projection ----------------------------------------------------------------------------------------------

namespace
{
// The faces that the passes switch off, to be switched on again at the end.
class SwitchedOffFaces
{
public:
  explicit SwitchedOffFaces(VyrQelTessSupport& support) : _Support(support) {}
  // Runs on every way out of the scope, so the support gets back the faces that the passes hid
  // from each other.
  ~SwitchedOffFaces()
  {
    for (VyrQelTessFace* face : _Faces)
      _Support.SetFaceActivity(face, 1);
  }
  SwitchedOffFaces(const SwitchedOffFaces&) = delete;
  SwitchedOffFaces& operator=(const SwitchedOffFaces&) = delete;

  // Switches the tess face of an active topological face off while it is current.
  void SwitchOff(const VyrQelTopFace* face)
  {
    VyrQelTessFace* tessFace = face ? face->GetTessFace() : nullptr;
    // A tess face that is already off is not recorded. This keeps duplicates out of the list, and
    // a face that was off before the projection is not switched on by the destructor.
    if (!tessFace || !face->IsActive() || !tessFace->IsActive())
      return;
    _Support.SetFaceActivity(tessFace, 0);
    _Faces.push_back(tessFace);
  }

private:
  VyrQelTessSupport& _Support;
  std::vector<VyrQelTessFace*> _Faces;
};

// The algorithms of the topology that an owner face belongs to, or null.
VyrQelTopManagerAlgorithms* AlgorithmsOf(const VyrQelTopFace* face)
{
  const VyrQelTopManager* manager = face ? face->GetTopManager() : nullptr;
  VyrIQelTopology* topology = manager ? manager->GetTopology() : nullptr;
  return topology ? topology->GetTopologyManagerAlgorithms() : nullptr;
}

// Switches off the faces that the solution covers, and those beyond the boundary edges of their skin
// that the solution reaches within the tolerance.
void SwitchOffCovered(const VyrQelTessCurve& solution, double tolerance, SwitchedOffFaces& switched,
                      VyrQelTopManagerAlgorithms*& algorithms)
{
  int count = 0;
  void** owners = nullptr;
  double* abscissas = nullptr;
  // The two arrays come back allocated and belong to this function, which frees them once the
  // owners are copied to the list. An owner may be null and is then skipped.
  solution.GetAllOwners(count, owners, abscissas, 0);
  auto faces = VyrQelTopLists::Make(true);
  for (int i = 0; i < count; ++i)
    if (owners[i])
      VyrQelTopLists::Append(*faces, static_cast<VyrQelTopFace*>(owners[i]));
  delete[] owners;
  delete[] abscissas;
  for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(*faces))
  {
    switched.SwitchOff(face);
    // The algorithms are looked up once, from the first face that leads to them, and the caller
    // keeps them for later solutions and passes.
    if (!algorithms)
      algorithms = AlgorithmsOf(face);
  }
  if (!algorithms || faces->Size() == 0)
    return;

  VyrQelTopLayerServices* services = VyrQelTopLayerServices::Get();
  if (!services)
    return;
  services->VisitSkinBoundary(algorithms, *faces, [&](VyrQelListOfTopologicalObject& boundary) {
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(boundary))
    {
      const VyrQelTessCurve* curve = edge ? edge->GetCurveOnSupport() : nullptr;
      // Edges without a curve on the support, free edges and edges of practically no length give
      // no neighbour to switch off.
      if (!curve || edge->HasStatus(VyrQelTopEdgeStatus::Free) || edge->GetLengthOnTess() <= DBL_EPSILON)
        continue;
      double* points = nullptr;
      const int n = curve->GetCompactedCoordinates(points, nullptr);
      for (int k = 0; k < n; ++k)
      {
        double closest[3];
        double onSolution = 0.0;
        double distance = 0.0;
        solution.ClosestPoint(points + 3 * k, closest, onSolution, distance);
        // One point strictly nearer than the tolerance is enough: the faces around the edge are
        // then switched off and its remaining points are not tested.
        if (distance >= tolerance)
          continue;
        for (VyrQelTopEdgeUse* use = edge->GetFirstUse(); use; use = use->GetNextRadial())
        {
          VyrQelTopEdgeUse* localUse = nullptr;
          double localAbscissa = -1.0;
          switched.SwitchOff(use->GetFace(onSolution, localUse, localAbscissa));
        }
        break;
      }
      delete[] points;
    }
  });
}

// A strict solution turns back on itself at an interior point.
bool Folds(const VyrQelTessCurve& solution)
{
  const int n = solution.GetNumberOfPoints();
  const float* xyz = solution.GetCoordinates();
  // Only points with a neighbour on both sides are tested, so a solution of fewer than three
  // points cannot fold.
  for (int i = 1; i + 1 < n; ++i)
  {
    double toBefore[3];
    double toAfter[3];
    for (int k = 0; k < 3; ++k)
    {
      toBefore[k] = xyz[3 * (i - 1) + k] - xyz[3 * i + k];
      toAfter[k] = xyz[3 * (i + 1) + k] - xyz[3 * i + k];
    }
    const double a = std::sqrt(toBefore[0] * toBefore[0] + toBefore[1] * toBefore[1] + toBefore[2] * toBefore[2]);
    const double b = std::sqrt(toAfter[0] * toAfter[0] + toAfter[1] * toAfter[1] + toAfter[2] * toAfter[2]);
    // A side this short has no reliable direction, and one of zero length would make the cosine
    // below divide by zero.
    if (a < kShortestFoldSide || b < kShortestFoldSide)
      continue;
    const double cosine = (toBefore[0] * toAfter[0] + toBefore[1] * toAfter[1] + toBefore[2] * toAfter[2]) / (a * b);
    // For points at x = 0, 1 and 0.5 on a line, the directions from the middle one are (-1, 0, 0)
    // and (-0.5, 0, 0): the cosine is 1, a fold. With the last point at x = 2 it is -1, and the
    // curve goes on.
    if (cosine > kFoldCosine)
      return true;
  }
  return false;
}

bool Accepted(const VyrQelTessCurveSol& found, int i, const VyrQelTessCurve& solution, int projectionMode)
{
  double stats[2] = {0.0, 0.0};
  found.GetStats(i, stats);
  const double length = solution.GetLength(solution.GetNumberOfPoints() - 1);
  // Adding 1.0 absorbs anything below about 1e-16, so this rejects zero and rounding noise in
  // either length, whatever the mode.
  if (stats[0] + 1.0 == 1.0 || length + 1.0 == 1.0)
    return false;
  // With stats[0] at 200, a strict solution needs stats[1] of at least 198, and must not fold.
  if (projectionMode == kStrictMode && (stats[1] < kCoveredRatio * stats[0] || Folds(solution)))
    return false;
  return true;
}
}  // namespace

// The input is either a CAD edge with its path or a curve alone; any other mix gives E_INVALIDARG,
// with solutions already emptied. Each entry appended to solutions is an array holding the
// accepted curves of one pass. S_FALSE tells that nothing was accepted, and as it is a success
// code, callers must compare with S_OK to know that there is a projection.
HRESULT VyrQelTopProjectCurve::Project(VyrQelTessSupport* support, VyrEdge* cadEdge, VyrQelPath* path,
                                       VyrQelTessCurve* curve, double tolerance, int projectionMode,
                                       VyrQelArrayOfPtr& solutions, int maxSolutions, int option)
{
  solutions.RemoveAll();
  const bool ofCadEdge = cadEdge && path && !curve;
  const bool ofCurve = curve && !cadEdge && !path;
  if (!support || (!ofCadEdge && !ofCurve))
    return E_INVALIDARG;

  support->SetAllCurrentFaces();
  // GetSag2 gives a square: a value of 0.04 makes a sag of 0.2 and a band of 0.4, or 0.8 with the
  // wider option.
  double band = 2.0 * std::sqrt(support->GetSag2());
  if (option == kWiderBand)
    band *= 2.0;
  VyrQelTopManagerAlgorithms* algorithms = nullptr;
  {
    SwitchedOffFaces switched(*support);
    // The first pass is always made; the maximum only bounds the passes that follow it.
    bool accepted = false;
    // A pass that accepts nothing ends the loop, as does reaching the maximum. The maximum counts
    // passes, not curves, since a pass adds one entry however many curves it holds.
    do
    {
      accepted = false;
      std::unique_ptr<VyrQelTessCurveSol> found(
        ofCadEdge ? support->Project(path, cadEdge, tolerance, band, projectionMode)
                  : support->Project(curve, tolerance, band, projectionMode, option));
      if (!found || found->GetNbSol() < 1)
        break;
      if (found->GetNbSol() > 1)
        VyrQelTraceServices::_Print->TraPrint("VyrQelTopProjectCurve::Project : nbsol=%d\n", found->GetNbSol());
      VyrQelArrayOfPtr* pass = nullptr;
      for (int i = 1; i <= found->GetNbSol(); ++i)
      {
        VyrQelTessCurve* solution = found->GetCurve(i);
        if (!solution)
          continue;
        // With a maximum of one no further pass follows, so no face needs to be hidden. This comes
        // before the acceptance test because a rejected solution is released there, and its faces
        // are hidden from the next pass as well.
        if (maxSolutions > 1)
          SwitchOffCovered(*solution, tolerance, switched, algorithms);
        if (!Accepted(*found, i, *solution, projectionMode))
        {
          solution->Release();
          continue;
        }
        // The array is made for the first accepted curve, so a pass without one leaves no empty
        // entry in solutions.
        if (!pass)
        {
          pass = new VyrQelArrayOfPtr();
          solutions.Append(pass);
        }
        pass->Append(solution);
        accepted = true;
      }
    } while (accepted && solutions.Size() < maxSolutions);
  }
  if (ofCadEdge && VyrQelTopPrint::Get())
    VyrQelTraceServices::_Print->TraPrint("Number of projections found for VyrEdge %u: %d/%d\n",
                                          cadEdge->GetPersistentTag(), solutions.Size(), maxSolutions);
  return solutions.Size() > 0 ? S_OK : S_FALSE;
}
