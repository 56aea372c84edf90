// The repair of inverted faces of a face partition by smoothing their nodes on the support.
#include "VyrQelStOrientationRepair.h"

#include "VyrFatalError.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelCriteriaSetServicesPrivate.h"
#include "VyrQelGeometricalEnginePub.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStSmooth.h"
#include "VyrQelTimer.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <limits>

namespace
{
const char* const kClassName = "VyrQelStOrientationRepair";
constexpr int kMaxPasses = 5;
}  // namespace

VyrQelStOrientationRepair::VyrQelStOrientationRepair(VyrIQelStudio* studio)
    : _Nodes(std::make_unique<VyrQelStListOfObjects>(10)),
      _Studio(studio)
{
  if (!_Studio)
    VyrFatalErrorSimple("_Studio", __FILE__, __LINE__);
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
  // The result of Init is not visible to the caller here. If it fails, the smoothing operator
  // stays null and SetFace and Execute answer E_UNEXPECTED.
  Init();
}

VyrQelStOrientationRepair::~VyrQelStOrientationRepair()
{
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
  ReleasePoints();
}

void VyrQelStOrientationRepair::ReleasePoints()
{
  for (VyrQelPointOnSupport* point : _Points)
    delete point;
  _Points.clear();
}

// The caller owns the evaluator even when building the criteria fails, because it is assigned
// before the first step that can fail. Init therefore stores it before testing the result.
HRESULT VyrQelStOrientationRepair::BuildQualityEvaluator(VyrIQelStudio* studio,
                                                         VyrQelStQualityEvaluator*& evaluator)
{
  evaluator = new VyrQelStQualityEvaluator(studio);
  evaluator->SetSupportMode(VyrQelStQualityEvaluator::OnSupport);
  const char* names[] = {"ShapeFactorSigned"};
  const double firsts[] = {0.3};
  const double seconds[] = {-0.3};
  const int active[] = {1};
  VyrIQelCriteriaSet* set = nullptr;
  VYR_TRY(VyrQelCriteriaSetServicesPrivate::BuildWithCriteria(1, names, firsts, seconds, active, set));
  evaluator->SetCriteriaSet(set);
  set->Release();  // the evaluator holds its own reference
  return S_OK;
}

HRESULT VyrQelStOrientationRepair::Init()
{
  VyrQelStQualityEvaluator* evaluator = nullptr;
  const HRESULT built = BuildQualityEvaluator(_Studio, evaluator);
  _Evaluator.reset(evaluator);
  if (FAILED(built))
    return built;
  if (!_Evaluator)
    return E_OUTOFMEMORY;
  _Smooth = std::make_unique<VyrQelStSmooth>(_Studio);
  _Smooth->SetCriteriaSet(_Evaluator->GetCriteriaSet(), VyrQelStQualityEvaluator::OnSupport);
  // A missing connectivity leaves its engine null; LoadGE then refuses faces with that number of
  // nodes.
  if (VyrIQelConnectivity* triangle = VyrQelConnectivityServices::GetConnectivity("TR3"))
    _TriangleEngine.reset(triangle->CreateGeometricalEnginePub());
  if (VyrIQelConnectivity* quadrangle = VyrQelConnectivityServices::GetConnectivity("QD4"))
    _QuadrangleEngine.reset(quadrangle->CreateGeometricalEnginePub());
  return S_OK;
}

// Must precede IsInverted and Execute, which work on the nodes and engine loaded here. Call it
// again after a move: the engine is given the positions read at this moment.
HRESULT VyrQelStOrientationRepair::SetFace(VyrQelStFace* face)
{
  if (!_Smooth)
    return E_UNEXPECTED;
  _Face = face;
  return LoadGE();
}

// Selects the engine by node count, 3 or 4, and hands it one point per node. The points belong to
// this object, and those of the previous face are freed first.
HRESULT VyrQelStOrientationRepair::LoadGE()
{
  if (!_Face)
    return E_UNEXPECTED;
  VyrIQelStPartition* partition = _Face->GetPartition();
  if (!partition)
    return E_UNEXPECTED;
  _Nodes->Reset();
  VYR_TRY(_Face->GetComposition(*_Nodes));
  const int count = _Nodes->GetNumberOf();
  if (count > 4 || count < 3)
    return E_UNEXPECTED;
  _Engine = count == 3 ? _TriangleEngine.get() : _QuadrangleEngine.get();
  auto* engine = dynamic_cast<VyrQelGeometricalEnginePub*>(_Engine);
  if (!engine)
    return E_UNEXPECTED;
  ReleasePoints();
  for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(*_Nodes))
  {
    // A partition without support makes no point of its own: the node's position serves.
    const VyrQelPointOnSupport* position = node->GetPosition();
    VyrQelPointOnSupport* point = partition->CreatePoint();
    if (point)
      point->Copy(position);
    else if (position)
      point = position->Clone();
    if (!point)
      return E_OUTOFMEMORY;
    _Points.push_back(point);
  }
  VYR_TRY(engine->Init(_Points.data()));
  engine->SetGeometry(partition->GetGeometry());
  return S_OK;
}

// Compares the face normal with the support normal at each corner. One corner is enough: products
// of 0.9, 0.8 and -0.1 have a smallest value of -0.1, so the face is inverted. Exactly 0 counts as
// inverted too, while a support normal that cannot be computed gives false.
bool VyrQelStOrientationRepair::IsInverted()
{
  auto* engine = dynamic_cast<VyrQelGeometricalEnginePub*>(_Engine);
  if (!engine)
    return false;
  const double* normals = engine->GetNormals(1);
  if (!normals)
    return true;  // a collapsed face turns with nothing
  double smallest = std::numeric_limits<double>::max();
  for (int i = 0; i < _Nodes->GetNumberOf(); ++i)
  {
    double support[3];
    if (FAILED(engine->GetGeometryNormal(i, support)))
      return false;
    // The first vector of the array is skipped: corner 0 starts at offset 3 and corner 2 at offset
    // 9.
    const double* corner = normals + 3 * (i + 1);
    smallest = std::min(smallest, corner[0] * support[0] + corner[1] * support[1] + corner[2] * support[2]);
  }
  return smallest <= 0.0;
}

// Smooths the nodes of the loaded face one by one, passing over those whose partition may not be
// smoothed. S_OK means that at least one node moved, not that the face is now upright; S_FALSE
// means that none did.
HRESULT VyrQelStOrientationRepair::Execute()
{
  if (!_Smooth || !_Face || _Nodes->GetNumberOf() == 0)
    return E_UNEXPECTED;
  bool moved = false;
  for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(*_Nodes))
  {
    if (!node)
      return E_UNEXPECTED;
    VyrIQelStPartition* partition = node->GetPartition();
    if (!partition || !partition->IsSmoothable())
      continue;
    _Smooth->SetObject(node);
    // The smoothing call stands on the left of the operator so that it runs for each node; with
    // the operands exchanged, it would be skipped after the first move.
    if (_Smooth->GeometricalStatus(VyrQelStQualityEvaluator::Gradient) >= VyrQelStOpValid)
      moved = _Smooth->Execute(0) != 0 || moved;
  }
  return moved ? S_OK : S_FALSE;
}

// Sweeps all faces until a pass moves nothing or five passes are done. A further pass is needed
// after any move, because shifting a node also changes the neighbouring faces, including ones
// already checked.
HRESULT VyrQelStOrientationRepair::RepairOrientation(VyrIQelStPartition* partition)
{
  if (!partition || partition->GetDimension() != 2 || !partition->GetStudio())
    return E_UNEXPECTED;
  VyrIQelStudio* studio = partition->GetStudio();
  const double start = VyrQelTimer(0);
  studio->ActivateSupport(partition);
  VyrQelStOrientationRepair repair(studio);

  int faces = 0;
  int inverted = 0;
  int repaired = 0;
  int passes = 0;
  bool again = true;
  while (again && passes < kMaxPasses)
  {
    ++passes;
    again = false;
    // Only this counter restarts, so it reports one pass. The other two add up: a face found
    // inverted in two passes counts twice.
    faces = 0;
    for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    {
      ++faces;
      VYR_TRY(repair.SetFace(static_cast<VyrQelStFace*>(face)));
      if (!repair.IsInverted())
        continue;
      ++inverted;
      if (repair.Execute() == S_OK)
      {
        ++repaired;
        again = true;
      }
    }
  }
  if (VyrTrace* print = VyrQelTraceServices::_Print)
    print->TraPrint("RepairOrientation: %d faces, %d inverted, %d repaired, %d passes\n", faces, inverted,
                    repaired, passes);
  if (VyrTrace* perfo = VyrQelTraceServices::_Perfo)
    perfo->TraPrint("RepairOrientation: %f ms\n", VyrQelTimer(0) - start);
  return S_OK;
}
