// The grouping's quality model: sampling of domain contours, contour, domain and global qualities
// and their caches on the topological objects, and the records of simulated domains.
#include "VyrQel1DQualityServices.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapOfTopologicalObject.h"
#include "VyrQelMath.h"
#include "VyrQelTopBoundedIterator.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopGrouping.h"
#include "VyrQelTopGroupingContour.h"
#include "VyrQelTopGroupingSamples.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrTyped.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
constexpr double kAngleTolerance = 1e-6;
// With a mesh size of 2, a use of length 3.2 passes the limit of 3 and gets a second sample, while
// one of length 2.8 keeps its single one.
constexpr double kSingleSampleLimit = 1.5;  // mesh sizes: a longer edge use gets two samples
constexpr int kClosedUseSamples = 4;

// Frees the sampling arrays of one evaluation on every way out.
struct SampleArrays
{
  ~SampleArrays()
  {
    std::free(points);
    std::free(normals);
  }
  // Stands for arrays not yet allocated. The sampling updates the capacity, the count and both
  // pointers together, so they must be passed on as a set.
  int capacity = -1;
  int count = 0;
  double* points = nullptr;
  double* normals = nullptr;
};

bool HasValidCache(const VyrQelTopDomainContour* contour)
{
  // One value that differs from its reset state is enough, so the four must be stored together, as
  // GetOrComputeContourQuality does.
  return contour->GetIntQuality(0) != -1 || contour->GetIntQuality(1) != -1 || contour->GetDbleQuality(0) >= 0.0 ||
         contour->GetDbleQuality(1) >= 0.0;
}

void StoreCache(VyrQelTopDomain* domain, int corners, double quality)
{
  // A failed evaluation is stored as -1 in both values, which later reads recognise as having no
  // valid quality.
  domain->SetIntQuality(corners);
  domain->SetDbleQuality(quality);
}

void DumpWithActiveContours(const VyrQelTopDomain* domain)
{
  domain->Dump();
  VyrQelListOfTopologicalObject contours;
  domain->GetActiveContours(contours);
  for (VyrQelTopologicalObject* contour : contours)
    if (contour)
      contour->Dump();
}

// The tangent of a component at one of its ends, pointing the way the walk goes.
HRESULT WalkingTangent(const VyrQelTopEdge* component, const VyrQelTopVertex* vertex, int direction,
                       double tolerance, unsigned char flag, double tangent[3])
{
  VYR_TRY(component->GetTangentOnTess(vertex, tangent, tolerance, flag));
  // The component gives its tangent along its own direction, so a component walked backwards needs
  // the opposite vector.
  if (direction < 0)
    for (int i = 0; i < 3; ++i)
      tangent[i] = -tangent[i];
  return S_OK;
}
}  // namespace

// ---- Records -------------------------------------------------------------------------------------

VyrQelTopGroupingContour* VyrQelTopGrouping::CreateNewContour(VyrQelTopGroupingDomain* domain,
                                                              VyrQelTopDomainContour* contour)
{
  if (!domain)
    return nullptr;
  // The smart pointer holds the record until the domain has accepted it, so a refused record is
  // destroyed here. After that the domain deletes it, and the pointer returned is only borrowed.
  auto record = std::make_unique<VyrQelTopGroupingContour>(domain);
  record->SetDomainContour(contour);
  if (domain->AddContour(record.get()) < 0)
    return nullptr;
  return record.release();
}

VyrQelTopGroupingDomain* VyrQelTopGrouping::CreateNewDomain(VyrQelTopManager* manager,
                                                            VyrQelTopGroupingDomain::Type type, double meshSize,
                                                            double maxMeshSize, double cornerAngle,
                                                            const VyrQelListOfTopologicalObject& removedEdges,
                                                            const VyrQelListOfTopologicalObject& smoothVertices)
{
  // Unlike a contour record, this one belongs to the caller. A type that Set refuses destroys the
  // record and gives null.
  auto record = std::make_unique<VyrQelTopGroupingDomain>(manager);
  if (FAILED(record->Set(type, meshSize, maxMeshSize, cornerAngle, removedEdges, smoothVertices)))
    return nullptr;
  return record.release();
}

// ---- Sampling ------------------------------------------------------------------------------------

HRESULT VyrQelTopGrouping::GetCornerAnglesAtInternalVertices(VyrQelTopEdgeUse* use,
                                                            VyrQelMapOfTopologicalObject& cornerAngles,
                                                            double tolerance, unsigned char flag)
{
  VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
  if (!edge)
    return VYR_FAIL("the use is missing or has no edge");
  // An edge made of a single component has no vertex inside it, so there is nothing to record.
  const int count = edge->GetNumberOfComponents();
  if (count < 2)
    return S_OK;
  const bool along = use->IsPositive() != 0;

  // The components in walking order, each with the way it is walked and its length before it.
  struct Step
  {
    VyrQelTopEdge* component = nullptr;
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* second = nullptr;
    int direction = 1;
  };
  std::vector<Step> steps(static_cast<std::size_t>(count));
  std::vector<double> before(static_cast<std::size_t>(count), 0.0);  // abscissa of each component's start
  double abscissa = 0.0;
  for (int i = 0; i < count; ++i)
  {
    Step& step = steps[static_cast<std::size_t>(i)];
    int orientation = 1;
    // A component that cannot be read stays null. It adds no length, and both joints next to it
    // are skipped.
    if (FAILED(edge->GetComponentAt(i, step.component, step.first, step.second, orientation)))
      step.component = nullptr;
    // Walking the edge against its direction reverses each component in turn, so one that is
    // already reversed is then walked forwards.
    step.direction = along ? orientation : -orientation;
    // Abscissas are measured from the start of the edge, not of the walk. Components of length 2,
    // 3 and 4 start at 0, 2 and 5.
    before[static_cast<std::size_t>(i)] = abscissa;
    if (step.component)
      abscissa += std::max(0.0, step.component->GetLengthOnTess());
  }

  for (int k = 0; k + 1 < count; ++k)
  {
    // Visits the pairs of neighbours in walking order. With three components, a forward walk takes
    // 0-1 and 1-2, a backward walk 2-1 and 1-0.
    const int i = along ? k : count - 1 - k;
    const int j = along ? k + 1 : count - 2 - k;
    const Step& current = steps[static_cast<std::size_t>(i)];
    const Step& following = steps[static_cast<std::size_t>(j)];
    if (!current.component || !following.component)
      continue;
    // The joint is where the walk leaves the current component: its second vertex when walked
    // forwards, its first otherwise.
    VyrQelTopVertex* vertex = current.direction > 0 ? current.second : current.first;
    if (!vertex)
      continue;
    // Vertices inside a merged edge are expected to be inactive. An active one means the
    // components and the topology disagree, so the work stops.
    if (vertex->IsActive())
      return VYR_QEL_LOG_ERROR(along ? "invalid vertex status 1" : "invalid vertex status 2", E_FAIL);

    double t1[3];
    double t2[3];
    if (FAILED(WalkingTangent(current.component, vertex, current.direction, tolerance, flag, t1)) ||
        FAILED(WalkingTangent(following.component, vertex, following.direction, tolerance, flag, t2)))
    {
      if (along)
        return VYR_FAIL("no walking tangent at a vertex inside the component");
      continue;
    }
    // The normal on the use's side where the two components meet.
    const double atVertex = along ? before[static_cast<std::size_t>(j)] : before[static_cast<std::size_t>(i)];
    double normal[3];
    if (FAILED(use->GetNormalOnTess(atVertex, normal, nullptr)))
      continue;
    double xyz[3];
    vertex->GetCurrentCoor(xyz);
    const VyrMathPoint origin(xyz);
    // The angle is taken at the vertex between the way ahead and the way back, hence the minus on
    // the incoming tangent. On a straight passage the two points lie on opposite sides of the
    // vertex.
    const double angle = VyrQelMath::GetAngle(origin, origin + VyrMathVector(t2), origin - VyrMathVector(t1),
                                              VyrMathVector(normal), kAngleTolerance);
    // A negative angle means that none was found and must not reach the corner count.
    if (angle >= 0.0)
      VyrQelTopGroupingSamples::RecordAngle(cornerAngles, vertex, angle);
  }
  return S_OK;
}

HRESULT VyrQelTopGrouping::ComputeSamplingOnDomainContour(VyrQelTopDomainContour* contour, double meshSize,
                                                         int& capacity, int& nbPoints, double*& points,
                                                         double*& normals,
                                                         VyrQelMapOfTopologicalObject& cornerAngles,
                                                         double angleTolerance, unsigned char flag)
{
  if (!contour || !contour->IsActive())
    return E_FAIL;
  // Each use adds the angles inside its edge, the angle to the next use, and its own samples.
  // Points are appended behind those already in the arrays, so a caller may sample several
  // contours into the same ones.
  const int n = contour->GetNumberOfComponents();
  for (int i = 0; i < n; ++i)
  {
    VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
    VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
    if (!edge)
      continue;
    if (edge->GetNumberOfComponents() > 1 &&
        FAILED(GetCornerAnglesAtInternalVertices(use, cornerAngles, angleTolerance, flag)))
      continue;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    use->GetCurrentVertices(start, end);
    // The remainder closes the loop: with four uses, the last is paired with use 0. A contour of
    // one use is paired with itself.
    if (VyrQelTopEdgeUse* next = contour->GetComponentAt((i + 1) % n); next && end)
    {
      const double angle = use->GetOriented3DAngle(next, 1, angleTolerance, flag);
      if (angle >= 0.0)
        VyrQelTopGroupingSamples::RecordAngle(cornerAngles, end, angle);
    }

    const double length = std::max(0.0, edge->GetLengthOnTess());
    int samples = VyrQelMath::ComputeNumberOfNode(length, meshSize) + 1;
    if (samples == 1 && length > kSingleSampleLimit * meshSize)
      samples = 2;
    // A use that starts and ends at the same vertex would collapse to a point or a line with fewer
    // samples, so it gets at least four.
    if (start && start == end)
      samples = std::max(samples, kClosedUseSamples);
    if (samples < 1)
      continue;
    // Room must be made before the samples are added. The call may change the capacity and the
    // array pointers, which is why they are passed by reference.
    VYR_TRY(VyrQelTopGroupingSamples::Reserve(samples, capacity, nbPoints, points, normals));
    const bool along = use->IsPositive() != 0;
    for (int k = 0; k < samples; ++k)
    {
      // The last step stops short of the end, because that point is the first sample of the next
      // use. With length 10 and four samples, a forward use is read at 0, 2.5, 5 and 7.5, a
      // backward one at 10, 7.5, 5 and 2.5.
      const double step = k * length / samples;
      VYR_TRY(VyrQelTopGroupingSamples::AddSample(use, along ? step : length - step, nbPoints, points, normals));
    }
  }
  return S_OK;
}

HRESULT VyrQelTopGrouping::DomainSampling(VyrQelTopDomain* domain, double meshSize, int& nbPoints,
                                          double*& points, double*& normals, int& nbContours, int*& contourStarts,
                                          VyrQelMapOfTopologicalObject& cornerAngles)
{
  // The outputs are cleared before the first check, so a caller may free the pointers after a
  // failure as well.
  nbPoints = 0;
  nbContours = 0;
  points = normals = nullptr;
  contourStarts = nullptr;
  if (!domain || !domain->IsActive() || domain->GetNumberOfContour() < 1)
    return VYR_FAIL("the domain is missing, inactive or has no contour");
  const int contours = domain->GetNumberOfContour();
  // Sized for the full number of contours, though skipped ones leave their slots unused.
  contourStarts = static_cast<int*>(std::malloc(sizeof(int) * (static_cast<std::size_t>(contours) + 1)));
  if (!contourStarts)
    return VYR_FAIL("the contour starts could not be allocated");
  contourStarts[0] = 0;
  int capacity = -1;
  HRESULT result = S_OK;
  for (int i = 0; i < contours && SUCCEEDED(result); ++i)
  {
    VyrQelTopDomainContour* contour = domain->GetDomainContour(i);
    // A skipped contour gets no entry, so positions in the starts array follow the sampled
    // contours and not the domain's own numbering.
    if (!contour || !contour->IsActive() || contour->GetDimension() != VyrQelTopologicalDimension::DomainContour)
      continue;
    result = ComputeSamplingOnDomainContour(contour, meshSize, capacity, nbPoints, points, normals, cornerAngles,
                                            -1.0, 0);
    // Each entry closes one contour and opens the next: contour i covers the points from entry i
    // up to, but not including, entry i + 1.
    if (SUCCEEDED(result))
      contourStarts[++nbContours] = nbPoints;
  }
  if (SUCCEEDED(result) && (nbPoints == 0 || nbContours == 0))
  {
    VyrQelTraceServices::_Print->TraPrint("Invalid nul number of points in domain %u\n", domain->GetTag());
    result = VYR_QEL_LOG_ERROR("Invalid nul number of points in domain", E_FAIL);
  }
  // Releases what earlier contours had already produced, so a failure never hands back a partial
  // sampling.
  if (FAILED(result))
  {
    std::free(points);
    std::free(normals);
    std::free(contourStarts);
    points = normals = nullptr;
    contourStarts = nullptr;
    nbPoints = nbContours = 0;
  }
  return result;
}

// ---- Qualities -----------------------------------------------------------------------------------

HRESULT VyrQelTopGrouping::GetOrComputeContourQuality(VyrQelTopDomainContour* contour, double meshSize,
                                                      int& nbPoints, int& nbCorners, double& termA,
                                                      double& termB, double middle[3])
{
  nbPoints = nbCorners = -1;
  termA = termB = 0.0;
  if (!contour || !contour->IsActive())
    return E_FAIL;
  // The cached values are returned without comparing the mesh size or the corner settings they
  // were made with. After such a change the contour caches have to be reset before this is called.
  if (HasValidCache(contour))
  {
    nbPoints = contour->GetIntQuality(0);
    nbCorners = contour->GetIntQuality(1);
    termA = contour->GetDbleQuality(0);
    termB = contour->GetDbleQuality(1);
    return S_OK;
  }

  SampleArrays samples;
  VyrQelMapOfTopologicalObject angles(1);
  // No angle tolerance is imposed here: -1 and 0 are the same arguments that DomainSampling
  // passes.
  VYR_TRY(ComputeSamplingOnDomainContour(contour, meshSize, samples.capacity, samples.count, samples.points,
                                         samples.normals, angles, -1.0, 0));
  const int corners = VyrQelTopGroupingSamples::CountCorners(
      angles, _CornerAngle, HasCStatus(VyrQelTopGroupingOption::CountCornersByAngle));
  double a = -1.0;
  double b = -1.0;
  VYR_TRY(VyrQel1DQualityServices::ContourQuality(samples.count, samples.points, samples.normals, meshSize, a, b));
  // A missing middle is only traced. The quality terms do not depend on it and are still stored.
  if (middle && FAILED(VyrQel1DQualityServices::DomainMiddle(samples.count, samples.points, middle)))
    VyrQelTraceServices::_Print->TraPrint(
        "**** ERROR *** VyrQel1DQualityServices::DomainMiddle, nbPoints=%d, NbCorners=%d\n", samples.count, corners);
  // Tested before anything is written, so neither the outputs nor the contour's cache take on a
  // negative term.
  if (a < 0.0 || b < 0.0 || samples.count < 0 || corners < 0)
    return VYR_QEL_LOG_ERROR("Invalid negative quality for contour", E_FAIL);

  nbPoints = samples.count;
  nbCorners = corners;
  termA = a;
  termB = b;
  // The four values are the whole contribution of the contour, and a domain's quality is later
  // rebuilt from them without sampling.
  contour->SetIntQuality(0, nbPoints);
  contour->SetIntQuality(1, nbCorners);
  contour->SetDbleQuality(0, termA);
  contour->SetDbleQuality(1, termB);
  return S_OK;
}

// Adds up the terms of the active contours and applies the quality formula once to the totals. The
// result is not stored on the domain; callers do that through StoreCache. On failure the corner
// count and the quality are both -1, which callers rely on.
HRESULT VyrQelTopGrouping::ComputeDomainQualityBis(VyrQelTopDomain* domain, int& nbCorners, double& quality,
                                                   double middle[3])
{
  nbCorners = -1;
  quality = -1.0;
  if (middle)
    middle[0] = middle[1] = middle[2] = 0.0;
  if (!domain)
    return VYR_FAIL("no domain is given");
  VyrQelListOfTopologicalObject contours;
  domain->GetActiveContours(contours);
  if (contours.Size() == 0)
    return VYR_FAIL("the domain has no active contour");

  int points = 0;
  int corners = 0;
  double sumA = 0.0;
  double sumB = 0.0;
  int middles = 0;
  for (VyrQelTopDomainContour* contour : VyrTyped<VyrQelTopDomainContour>(contours))
  {
    if (!contour || contour->GetDimension() != VyrQelTopologicalDimension::DomainContour)
      continue;
    int p = 0;
    int k = 0;
    double a = 0.0;
    double b = 0.0;
    double contourMiddle[3] = {0.0, 0.0, 0.0};
    // Contours with a valid cache are not sampled again, so after a local change the cost is
    // limited to the contours that were reset.
    VYR_TRY(GetOrComputeContourQuality(contour, _MeshSize, p, k, a, b, middle ? contourMiddle : nullptr));
    points += p;
    corners += k;
    sumA += a;
    sumB += b;
    if (middle)
    {
      for (int i = 0; i < 3; ++i)
        middle[i] += contourMiddle[i];
      ++middles;
    }
  }
  if (middle && middles > 0)
    for (int i = 0; i < 3; ++i)
      middle[i] /= middles;
  double result = -1.0;
  VYR_TRY(VyrQel1DQualityServices::ComputeQualityFormula(points, sumA, sumB, result));
  nbCorners = corners;
  quality = result;
  return S_OK;
}

// Combines the qualities of the active domains into one value, or gives -1 as soon as one of them
// has none. Recomputing refreshes the domains' stored values but still uses the contour caches, so
// stale contours must be reset beforehand.
double VyrQelTopGrouping::GetOrComputeGlobalQuality(unsigned char recompute)
{
  if (!_TopManager || !_TopManager->GetFirstDomain())
    return -1.0;
  std::vector<double> qualities;
  for (VyrQelTopDomain* domain = _TopManager->GetFirstDomain(); domain; domain = domain->GetNext())
  {
    if (!domain->IsActive())
      continue;
    double quality = -1.0;
    if (recompute)
    {
      int corners = -1;
      if (FAILED(ComputeDomainQualityBis(domain, corners, quality, nullptr)))
      {
        VyrQelTraceServices::_Print->TraPrint("Break the loop: Failed to compute quality for domain:%u\n",
                                              domain->GetTag());
        DumpWithActiveContours(domain);
        VYR_QEL_LOG_ERROR("Failed to compute domain quality", E_FAIL);
        return -1.0;
      }
      // Stored at once, so the domains handled before a failure keep their new values.
      StoreCache(domain, corners, quality);
    }
    else
    {
      // Without recomputing, an active domain that was never evaluated makes the whole result
      // invalid; it is not evaluated on the way.
      quality = domain->GetDbleQuality();
      if (quality < 0.0)
      {
        VYR_QEL_LOG_ERROR("Invalid negative quality", E_FAIL);
        return -1.0;
      }
    }
    qualities.push_back(quality);
  }
  // Equal weights: a small domain counts as much as a large one.
  const std::vector<double> weights(qualities.size(), 1.0);
  double global = -1.0;
  if (FAILED(VyrQel1DQualityServices::GlobalQuality(static_cast<int>(qualities.size()), qualities.data(),
                                                     weights.data(), global)))
    return -1.0;
  return global;
}

HRESULT VyrQelTopGrouping::ComputeSharingDomainsFromEdge(VyrQelTopEdge* edge, VyrQelListOfTopologicalObject& domains,
                                                         unsigned char recompute, double* qualities, double* weights,
                                                         int* corners, int* contourCounts, int maxEntries)
{
  if (!edge || maxEntries < 1)
    return VYR_FAIL("no edge, or no room for an entry");
  // Room for maxEntries entries: a single entry leaves no second count to reset.
  contourCounts[0] = -1;
  if (maxEntries > 1)
    contourCounts[1] = -1;
  std::unique_ptr<VyrQelTopBoundedIterator> bounded(
      edge->CreateTopBoundedIterator(VyrQelTopologicalDimension::Domain, nullptr));
  if (!bounded)
    return VYR_FAIL("the edge gives no iterator on its domains");
  int count = 0;
  VyrQelTopDomain* first = nullptr;
  while (VyrQelTopologicalObject* object = bounded->Next(nullptr))
  {
    auto* domain = static_cast<VyrQelTopDomain*>(object);
    // Locked domains take no part, so an edge between a free and a locked domain gives one entry.
    if (!domain->IsActive() || domain->HasStatus(VyrQelTopStatus::PermanentlyLocked))
      continue;
    // An edge with the same domain on both sides would otherwise enter that domain twice.
    if (domain == first)
      continue;
    if (!first)
      first = domain;
    if (recompute || domain->GetDbleQuality() < 0.0 || domain->GetIntQuality() < 0)
    {
      int k = -1;
      double q = -1.0;
      // The result code is not needed: a failure leaves both values at -1, and the check after the
      // store reports it.
      ComputeDomainQualityBis(domain, k, q, nullptr);
      StoreCache(domain, k, q);
    }
    if (domain->GetDbleQuality() < 0.0 || domain->GetIntQuality() < 0)
      return VYR_QEL_LOG_ERROR("Invalid negative quality", E_FAIL);
    // Tested before writing, since the four arrays hold maxEntries entries. With room for 2, a
    // third domain is an error and the first two stay filled in.
    if (count >= maxEntries)
      return VYR_QEL_LOG_ERROR("Max alloc reached for tab alloc", E_FAIL);
    qualities[count] = domain->GetDbleQuality();
    weights[count] = 1.0;
    corners[count] = domain->GetIntQuality();
    contourCounts[count] = domain->GetNumberOfActiveContour();
    ++count;
    // The list is not emptied here, so its positions match the arrays only if it was empty on
    // entry.
    domains.Append(domain);
  }
  return S_OK;
}

// ---- Caches --------------------------------------------------------------------------------------

void VyrQelTopGrouping::ResetImpactedContourQuality(VyrQelListOfTopologicalObject& contours)
{
  // Drops the cached terms so that the next domain evaluation samples these contours again. The
  // list is emptied as well and cannot be reused by the caller afterwards.
  for (VyrQelTopDomainContour* contour : VyrTyped<VyrQelTopDomainContour>(contours))
    if (contour)
      contour->ResetQuality();
  contours.RemoveAll();
}

HRESULT VyrQelTopGrouping::UpdateDomainsQuality(VyrQelListOfTopologicalObject& newDomains,
                                                VyrQelListOfTopologicalObject& impactedDomains,
                                                VyrQelListOfTopologicalObject* removedDomains)
{
  VyrTrace& print = *VyrQelTraceServices::_Print;
  // When the caller passes the treatment list itself, removing values while walking it would
  // disturb the walk, so it is cleared in one go. Otherwise removal is repeated until no
  // occurrence is left.
  if (removedDomains == &_DomainsToTreat)
    _DomainsToTreat.RemoveAll();
  else if (removedDomains)
    for (VyrQelTopologicalObject* domain : *removedDomains)
      while (_DomainsToTreat.RemoveValue(domain) == S_OK)
        ;

  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(newDomains))
  {
    if (!domain)
      continue;
    // A new domain must be active. The error ends the update, but domains handled earlier keep
    // their stored quality and their place in the list.
    if (!domain->IsActive())
    {
      domain->Dump();
      return VYR_QEL_LOG_ERROR("Invalid new domain inactive status", E_FAIL);
    }
    const double old = domain->GetDbleQuality();
    int corners = -1;
    double quality = -1.0;
    // A failed evaluation does not stop the update. The domain is stored with -1, and
    // GetOrComputeGlobalQuality then fails if it is called without recomputing.
    if (FAILED(ComputeDomainQualityBis(domain, corners, quality, nullptr)))
    {
      corners = -1;
      quality = -1.0;
    }
    StoreCache(domain, corners, quality);
    // New domains join the treatment list once, unless they are marked for exclusion. A domain
    // whose evaluation failed is added too.
    if (!domain->IsToExclude() && _DomainsToTreat.Locate(domain) == 0)
      _DomainsToTreat.Append(domain);
    if (_Verbose == 1)
      print.TraPrint("VyrQelTopGrouping::UpdateDomainsQuality NewCreateDomain=%u, oldQuality=%f, newQuality=%f\n",
                     domain->GetTag(), old, quality);
  }

  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(impactedDomains))
  {
    // Impacted domains may have become inactive through the change, so here that is no error. They
    // only get a new quality and are not added to the treatment list.
    if (!domain || !domain->IsActive())
      continue;
    const double old = domain->GetDbleQuality();
    // Only the contours whose cache was reset are sampled again.
    int corners = -1;
    double quality = -1.0;
    if (FAILED(ComputeDomainQualityBis(domain, corners, quality, nullptr)))
    {
      corners = -1;
      quality = -1.0;
    }
    StoreCache(domain, corners, quality);
    if (_Verbose == 1)
      print.TraPrint("VyrQelTopGrouping::UpdateDomainsQuality impactedDomain=%u, oldQuality=%f, newQuality=%f\n",
                     domain->GetTag(), old, quality);
  }
  return S_OK;
}
