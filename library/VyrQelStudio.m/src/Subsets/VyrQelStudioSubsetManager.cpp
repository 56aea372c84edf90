// The subset manager: its work studio over the main studio, the fillet features it partitions for,
// and the lookup of the work partition that stands for a main partition at a point.
#include "VyrQelStudioSubsetManager.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrMathPoint.h"
#include "VyrObject.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelMath.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelSt1DMesherManager.h"
#include "VyrQelStFilletSpecManager.h"
#include "VyrQelStHolePartitionning.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStVisu.h"
#include "VyrQelStudioBase.h"
#include "VyrQelStudioBoundaryMesh.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"

#include <cmath>
#include <memory>

namespace
{
// Fraction of the main studio's geometric scale that serves as the distance tolerance: a scale of
// 1000 gives 0.1.
constexpr double kToleranceOfScale = 0.0001;
constexpr int kMinPolygonPoints = 3;

// Accepts null, so that GetSpecs and Reset can test one pointer, even after Remove has cleared the
// work studio.
VyrQelStSpecsManager* WorkSpecs(VyrIQelStudio* work)
{
  return work ? work->GetSpecManager() : nullptr;
}

// The first contour of a face, as a polyline of at least three points; false when it has none.
bool FirstPolygon(VyrIQelStPartition* face, std::unique_ptr<double[]>& points, int& count, HRESULT& failure)
{
  VyrQelStListOfPartitions contours(10);
  int* raw = nullptr;
  const int nbContours = face->GetContours(contours, raw, 0);
  // Owns the array that GetContours allocates. Contour c runs from starts[c] up to, but not
  // including, starts[c + 1]: with starts 0, 4, 7, contour 1 begins at 4 and has 3 edges.
  const std::unique_ptr<int[]> starts(raw);
  unsigned int nbFathers = 0;
  VyrIQelStPartition** fathers = face->GetFathers(nbFathers);
  std::vector<int> orientations;
  // Fathers of other dimensions are skipped so that entry k belongs to the k-th edge father. The
  // slices below rely on the contours listing the edges in that same order.
  for (unsigned int i = 0; fathers && i < nbFathers; ++i)
    if (fathers[i]->GetDimension() == 1)
      orientations.push_back(face->GetFatherOrientation(i));
  for (int c = 0; starts && c < nbContours; ++c)
  {
    const int first = starts[c];
    const int size = starts[c + 1] - first;
    VyrQelTessCurve* curve = nullptr;
    VyrIQelStPartition* const* edges = contours.begin() + first;
    if (FAILED(VyrQelExtIStPartition1D::BuildGeometry(size, edges, orientations.data() + first, curve)) || !curve)
    {
      // Kept apart from a plain false: a curve that cannot be built makes FindPartition give up
      // with an error, whereas a face with no usable contour is passed over.
      failure = E_FAIL;
      return false;
    }
    double* xyz = nullptr;
    count = curve->GetCompactedCoordinates(xyz, nullptr);
    curve->Release();
    points.reset(xyz);
    if (count >= kMinPolygonPoints)
      return true;
  }
  return false;
}
}  // namespace

VyrQelStudioSubsetManager::VyrQelStudioSubsetManager()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelStudioSubsetManager");
}

VyrQelStudioSubsetManager::~VyrQelStudioSubsetManager()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrQelStudioSubsetManager");
  Remove();
}

HRESULT VyrQelStudioSubsetManager::Initialize(VyrIQelStudio* studio)
{
  if (!studio)
    return E_INVALIDARG;
  // Taken before the old studio is released, so that passing the same studio again cannot drop its
  // last reference in between.
  studio->AddRef();
  if (_MainStudio)
    _MainStudio->Release();
  _MainStudio = studio;

  auto* host = new (std::nothrow) VyrObject("QelStudioOfStudio");
  if (!host)
    return E_OUTOFMEMORY;
  void* found = nullptr;
  const HRESULT queried = host->QueryInterface(IID_VyrIQelStudio, &found);
  // The queried interface holds a reference of its own, so the host lives on through it; if the
  // query failed, this release lets the host go.
  host->Release();
  if (FAILED(queried))
    return queried;
  if (!found)
    return VYR_FAIL("the new host is not a studio");
  _WorkStudio = static_cast<VyrIQelStudio*>(found);

  _WorkStudio->Initialize(studio, nullptr);
  // The work studio takes over the main studio's criteria, sizes and regularity setting, so that
  // both meshes follow the same rules.
  _WorkStudio->SetCriteriaSetForShape(studio->GetCriteriaSetForShape());
  _WorkStudio->SetCriteriaSetForCondense(studio->GetCriteriaSetForCondense());
  double size = 0.0;
  double minimum = 0.0;
  double maximum = 0.0;
  studio->GetMeshSizes(size, minimum, maximum);
  _WorkStudio->SetMeshSizes(size, minimum, maximum);
  _WorkStudio->SetOptimizeRegularity(studio->GetOptimizeRegularity());

  auto* specs = new VyrQelStSpecsManager();
  specs->Initialize(_WorkStudio);
  if (VyrQelStSpecsManager* mainSpecs = studio->GetSpecManager(); mainSpecs && mainSpecs->GetDefaultSpec())
  {
    // Cloned, so that the work studio has a default spec of its own and does not share the main
    // one.
    VyrIQelStSpec* clone = mainSpecs->GetDefaultSpec()->Clone(nullptr);
    if (!clone)
    {
      specs->Release();
      return E_OUTOFMEMORY;
    }
    specs->SetDefaultSpec(clone);
    clone->Release();
  }
  // The work partitions have no topology behind them: their boundaries are handed over from the
  // studio itself.
  auto* boundary = new VyrQelStudioBoundaryMesh();
  specs->SetBoundaryMesh(boundary);
  boundary->Release();
  auto* mesher1D = new VyrQelSt1DMesherManager();
  mesher1D->Initialize(_WorkStudio);
  specs->Set1DMesherManager(mesher1D);
  mesher1D->Release();
  specs->Release();  // the work studio keeps it

  if (auto* main = dynamic_cast<VyrQelStudioBase*>(studio))
    main->SetSubsetManager(this);
  // FindPartition and GetIncompatibleMesh compare distances with this value. It is computed here
  // once and does not follow a later change of the scale.
  _Tolerance = studio->GetGeometricScale() * kToleranceOfScale;
  static const VyrSwitch verbose("VyrQelStPartitionningVerbose");
  if (verbose.IsOn())
    _Verbosity = verbose.IntValue(0);
  return S_OK;
}

HRESULT VyrQelStudioSubsetManager::AddGeometricFeature(VyrQelGeometricFeature* feature)
{
  if (!feature)
    return E_INVALIDARG;
  if (!_Features)
    _Features = std::make_unique<VyrQelList<VyrQelGeometricFeature>>();
  // A feature already listed gets no second entry and no second reference, which matches the one
  // Release per entry in ReleaseFeatures.
  for (VyrQelGeometricFeature* known : *_Features)
    if (known == feature)
      return S_FALSE;
  _Features->Append(feature);
  feature->AddRef();
  return S_OK;
}

// Finds the candidates by what they export to, and uses the point just to choose between several.
// S_OK with a null work means that nothing matched, so callers must test the pointer as well as
// the result.
HRESULT VyrQelStudioSubsetManager::FindPartition(VyrIQelStPartition* main, VyrIQelStPartition*& work,
                                                 const double* point)
{
  work = nullptr;
  if (!main)
    return E_INVALIDARG;
  if (!_WorkStudio || !_MainStudio)
    return VYR_FAIL("the subset manager has no work or main studio");

  VyrQelStListOfPartitions candidates(4);
  for (VyrIQelStPartition* p = _WorkStudio->GetFirstPartition(); p; p = p->GetNext())
  {
    auto* exported = static_cast<VyrIQelStPartition*>(p->GetExported());
    if (exported && (exported == main || _MainStudio->GetSupport(exported) == main))
      candidates.Add(p);
  }
  if (candidates.GetNumberOf() == 0)
    return S_OK;
  if (candidates.GetNumberOf() == 1)
  {
    work = candidates[0];
    return S_OK;
  }
  if (!point)
    return VYR_FAIL("several work partitions match and no point picks one");

  _MainStudio->ActivateSupport(main);
  for (VyrIQelStPartition* candidate : candidates)
  {
    VyrQelPointOnSupport* located = candidate->GetWorkPoint();
    if (!located)
      continue;
    located->SetCoordinates(point);
    located->LocateOnSupport(nullptr, 1);
    if (candidate->GetDimension() != 2)
    {
      // Locating on the support leaves the point where it was if it lies on the candidate; a shift
      // of the tolerance or more rules the candidate out.
      if (VyrMathPoint(located->GetCoordinates()).DistanceTo(point) < _Tolerance)
      {
        work = candidate;
        return S_OK;
      }
      continue;
    }
    std::unique_ptr<double[]> polygon;
    int count = 0;
    HRESULT failure = S_OK;
    const bool found = FirstPolygon(candidate, polygon, count, failure);
    if (FAILED(failure))
      return failure;
    if (!found)
      continue;
    double direction[3] = {0.0, 0.0, 1.0};
    located->EvalDirection(direction);
    int inside = 0;
    if (SUCCEEDED(VyrQelMath::IsInsidePolygon(point, direction, _Tolerance, count, polygon.get(), inside)) &&
        inside)
    {
      work = candidate;
      return S_OK;
    }
  }
  return S_OK;
}

// A shape of 0 accepts features of all shapes. Matches are added to what the list already holds,
// and no reference is taken here for the caller.
HRESULT VyrQelStudioSubsetManager::GetGeometricFeatures(const VyrRawCollint& supportTags,
                                                        VyrQelList<VyrQelGeometricFeature>& features, int shape)
{
  for (int i = 0; _Features && i < _Features->Size(); ++i)
  {
    VyrQelGeometricFeature* feature = (*_Features)[i];
    if (!feature || (shape != 0 && feature->GetShape() != shape))
      continue;
    VyrRawCollint tags;
    VyrRawCollint secondTags;
    if (FAILED(feature->GetSupports(tags, secondTags, nullptr, 1)) || tags.IsEmpty())
      continue;
    // The tag at index 1 alone decides; a feature that matches through another of its supports is
    // not returned.
    if (supportTags.Contains(tags[1]))
      features.AddUnique(feature);
  }
  return S_OK;
}

HRESULT VyrQelStudioSubsetManager::GetGeometricFeatures(VyrQelList<VyrQelGeometricFeature>& features)
{
  if (!_Features)
    return S_FALSE;
  features = *_Features;
  return S_OK;
}

HRESULT VyrQelStudioSubsetManager::GetSpecs(VyrQelList<VyrIQelStSpec>& specs, VyrQelList<VyrIQelStSpec>& activeSpecs)
{
  VyrQelStSpecsManager* manager = WorkSpecs(_WorkStudio);
  if (!manager)
    return E_FAIL;
  manager->GetSpecs(specs, nullptr);
  // Mesh fills _Incompatibles, so these are the active specs of the faces it rejected last. A spec
  // that is active on two of them is appended twice.
  for (VyrIQelStPartition* partition : _Incompatibles)
    if (VyrIQelStSpec* active = partition ? partition->GetActiveSpec() : nullptr)
      activeSpecs.Append(active);
  return S_OK;
}

bool VyrQelStudioSubsetManager::IsValidSupport()
{
  if (!_MainStudio)
    return false;
  for (int tag : _SupportTags)
    if (!_MainStudio->GetPartition(static_cast<unsigned int>(tag)))
      return false;
  return true;
}

void VyrQelStudioSubsetManager::ReleaseFeatures()
{
  for (int i = 0; _Features && i < _Features->Size(); ++i)
    if (VyrQelGeometricFeature* feature = (*_Features)[i])
      feature->Release();
  _Features.reset();
}

// Empties the work studio but keeps both studios, so that the manager can be filled again; Remove
// gives the studios up as well.
HRESULT VyrQelStudioSubsetManager::Reset()
{
  VyrQelStSpecsManager* manager = WorkSpecs(_WorkStudio);
  if (!_WorkStudio || !manager)
    return S_OK;
  VyrQelList<VyrIQelStSpec> specs;
  manager->GetSpecs(specs, nullptr);
  for (int i = 0; i < specs.Size(); ++i)
    if (VyrIQelStSpec* spec = specs[i])
      manager->UnRegisterSpec(spec, 1, 1);
  // Cleared before the partitions are removed, because it holds pointers to them.
  _Incompatibles.Reset();
  if (VyrQelStFilletSpecManager* fillets = manager->GetFilletSpecManager())
    fillets->Reset();
  while (VyrIQelStPartition* last = _WorkStudio->GetLastPartition())
  {
    last->Remove();
    // Just the address is compared, as the partition may no longer exist after its removal.
    if (_WorkStudio->GetLastPartition() == last)
      break;  // a partition that cannot go: stop rather than loop
  }
  _PartitionCounter = 0;
  ReleaseFeatures();
  _SupportTags.RemoveAll();
  _HolePartitionning.reset();
  return S_OK;
}

HRESULT VyrQelStudioSubsetManager::Visualize()
{
  VyrQelStVisu* visu = _MainStudio ? _MainStudio->GetVisu() : nullptr;
  if (!visu || !_WorkStudio)
    return S_OK;
  for (VyrIQelStPartition* p = _WorkStudio->GetFirstPartition(); p; p = p->GetNext())
    visu->ShowPartition(p, 0, 1);
  return S_OK;
}

HRESULT VyrQelStudioSubsetManager::Remove()
{
  if (_WorkStudio)
  {
    VyrIQelStudio* work = _WorkStudio;
    // The member is cleared first, so that calls coming back to this manager during the teardown
    // find no work studio. The work studio goes before the main one it was initialized over.
    _WorkStudio = nullptr;
    work->Remove();
    work->Release();
  }
  if (_MainStudio)
  {
    VyrIQelStudio* main = _MainStudio;
    _MainStudio = nullptr;
    main->Release();
  }
  ReleaseFeatures();
  _SupportTags.RemoveAll();
  _PartitionCounter = 0;
  _HolePartitionning.reset();
  return S_OK;
}

// Mesh calls this once the work mesh has been exported; without a hole partitioning it does
// nothing.
HRESULT VyrQelStudioSubsetManager::AfterMesh()
{
  if (_HolePartitionning)
    _HolePartitionning->AddHoleSpecs();
  return S_OK;
}
