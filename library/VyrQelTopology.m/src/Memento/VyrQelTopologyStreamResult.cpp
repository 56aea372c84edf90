// The map from the tags of a saved topology to the objects of the topology replayed from it: vertices
// by their point, edges by their vertices, points and length, domains by their boundary and points,
// regions by their domains.
#include "VyrQelTopologyStreamResult.h"

#include "VyrMathPoint.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelGrid.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapUIntToPtr.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopBoundaryIterator.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopObjectStreamtData.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

namespace
{
// Used when there is no support, no face or no positive repair tolerance.
constexpr double kDefaultTolerance = 0.001;
constexpr int kMapMargin = 100;
constexpr unsigned kLengthCheckedFromVersion = 5;
constexpr double kLengthRatio = 0.001;
// Both low bits are needed: a status of 1 or 2 fails, 3 and 7 pass.
constexpr int kActiveExternal = 3;
constexpr int kBoundaryEdgesAndLoneVertices = 3;
constexpr int kKinds = 4;

// What the matching finds, written only while the topology prints.
template <class... Values>
void Print(const char* format, Values... values)
{
  if (VyrQelTopPrint::Get() && VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(format, values...);
}

bool ActiveAndExternal(const VyrQelTopologicalObject* object)
{
  return (object->GetStatus() & kActiveExternal) == kActiveExternal;
}

// The mean distance of the record's points to a curve.
double MeanDistance(const VyrQelTopObjectStreamtData& record, const VyrQelTessCurve& curve)
{
  // Points are packed as x, y, z, so point i starts at 3 * i. Distances of 0.002 and 0.004 give a
  // mean of 0.003.
  double sum = 0.0;
  for (int i = 0; i < record.numberOfPoints; ++i)
  {
    double closest[3];
    double abscissa = 0.0;
    double distance = 0.0;
    curve.ClosestPoint(record.points + 3 * i, closest, abscissa, distance);
    sum += distance;
  }
  // Zero for a record without points would look like a perfect fit, so GetEdge refuses such a
  // record first.
  return record.numberOfPoints > 0 ? sum / record.numberOfPoints : 0.0;
}
}  // namespace

// The repair tolerance comes squared, hence the root: 0.0004 gives 0.02. The result bounds the
// point matching of vertices, edges and domains.
VyrQelTopologyStreamResult::VyrQelTopologyStreamResult(VyrQelTopManager* manager) : _Manager(manager)
{
  VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  int faces = 0;
  if (support)
    support->GetAllFaces(faces);
  _Tolerance = support && faces > 0 && support->GetRepairTolerance2() > 0.0 ? std::sqrt(support->GetRepairTolerance2())
                                                                           : kDefaultTolerance;
  // Sizes the map from the topology: 300 edges and 200 vertices give 3 * 300 + 200 + 100 = 1200.
  const int size =
    manager ? 3 * manager->GetNumberOfEdge() + manager->GetNumberOfVertex() + kMapMargin : kMapMargin;
  _TagMap = std::make_unique<VyrQelMapUIntToPtr>(size);
}

VyrQelTopologyStreamResult::~VyrQelTopologyStreamResult()
{
  Reset();
  _TagMap.reset();
}

// Takes over the record, which Reset deletes. Records must come as vertices, edges, domains,
// regions, because UpdateMap walks them in list order and each kind looks up bounds that are
// already mapped.
HRESULT VyrQelTopologyStreamResult::Add(VyrQelTopObjectStreamtData* record)
{
  if (!record)
    return E_INVALIDARG;
  _Records.Append(record);
  return S_OK;
}

void VyrQelTopologyStreamResult::SetNumberOfObjects(std::uint32_t vertices, std::uint32_t edges, std::uint32_t domains,
                                                    std::uint32_t regions)
{
  _Counts[0] = vertices;
  _Counts[1] = edges;
  _Counts[2] = domains;
  _Counts[3] = regions;
}

// Deletes the records with the two arrays that each of them owns, then empties the map. The mapped
// objects themselves are left alone.
void VyrQelTopologyStreamResult::Reset()
{
  for (std::uint32_t& count : _Counts)
    count = 0;
  for (VyrQelTopObjectStreamtData* record : VyrTyped<VyrQelTopObjectStreamtData>(_Records))
  {
    if (!record)
      continue;
    delete[] record->boundingTags;
    delete[] record->points;
    record->boundingTags = nullptr;
    record->points = nullptr;
    delete record;
  }
  _Records.RemoveAll();
  if (_TagMap)
    _TagMap->Reset();
  _Mapped = 0;
}

// Zero means no match, whether the old tag is unknown or mapped to null. The tag is read from the
// object at the time of the call, so the mapped objects must still exist.
std::uint32_t VyrQelTopologyStreamResult::GetNewTag(std::uint32_t oldTag) const
{
  void* object = nullptr;
  if (!_TagMap || _TagMap->Lookup(oldTag, object) < 0 || !object)
    return 0;
  return static_cast<VyrQelTopologicalObject*>(object)->GetTag();
}

// Rebuilds the map in one pass over the records. Bounds are looked up among the entries added
// earlier in the pass, so one unmatched vertex can leave its edges, their domains and the regions
// unmatched too.
HRESULT VyrQelTopologyStreamResult::UpdateMap()
{
  const VyrQelTopGlobalSpecifications* specifications = _Manager ? _Manager->GetMeshSpecs() : nullptr;
  if (!specifications)
    return E_UNEXPECTED;
  bool ownGrid = false;
  // GetVertex searches through the grid. If the manager has none, one is made at the mesh size,
  // filled with the vertices and released at the end; a grid already there stays.
  if (!_Manager->GetGrid())
  {
    double meshSize = 0.0;
    double minSize = 0.0;
    double maxSize = 0.0;
    specifications->GetMeshSizes(meshSize, minSize, maxSize);
    if (_Manager->CreateGrid(meshSize))
    {
      _Manager->InsertOrRemoveTopObjectsInGrid(VyrQelTopologicalDimension::Vertex, 1);
      ownGrid = true;
    }
  }
  _TagMap->Reset();
  std::uint32_t total[kKinds] = {0, 0, 0, 0};
  std::uint32_t notRestored[kKinds] = {0, 0, 0, 0};
  for (const VyrQelTopObjectStreamtData* record : VyrTyped<const VyrQelTopObjectStreamtData>(_Records))
  {
    // Zero is the sign for no match, so it cannot serve as a key.
    if (!record || record->oldTag == 0)
      continue;
    std::uint32_t tag = 0;
    switch (record->kind)
    {
    case VyrQelTopObjectStreamtData::Vertex: tag = GetVertex(record); break;
    case VyrQelTopObjectStreamtData::Edge: tag = GetEdge(record); break;
    case VyrQelTopObjectStreamtData::Domain: tag = GetDomain(record); break;
    case VyrQelTopObjectStreamtData::Region: tag = GetRegion(record); break;
    default: break;
    }
    const auto dimension = static_cast<unsigned>(record->kind);
    if (tag != 0)
    {
      _TagMap->Add(record->oldTag, _Manager->GetObjectFromStreamNumber(tag));
      if (tag != record->oldTag)
        Print("VyrQelTopologyStreamResult::UpdateMap: Restored oldTag=%u, tag=%u, dim=%u\n", record->oldTag,
              tag, dimension);
    }
    else
    {
      // CurrentOf and GetNewTag treat the null entry like a missing one.
      _TagMap->Add(record->oldTag, nullptr);
      Print("VyrQelTopologyStreamResult::UpdateMap: Not restored oldTag=%u, dim=%u\n", record->oldTag,
            dimension);
      // The kind indexes arrays of kKinds entries, hence the range test.
      if (record->kind >= 0 && record->kind < kKinds)
        ++notRestored[record->kind];
    }
    if (record->kind >= 0 && record->kind < kKinds)
      ++total[record->kind];
  }
  for (int kind = 0; kind < kKinds; ++kind)
    if (notRestored[kind] > 0)
      Print("VyrQelTopologyStreamResult::UpdateMap:  nbNotRestored=%u/nbTotal=%u, dim=%i \n",
            notRestored[kind], total[kind], kind);
  if (ownGrid)
    _Manager->ReleaseGrid();
  _Mapped = 1;
  return S_OK;
}

// -- Matching by kind ----------------------------------------------------------------------------------------

std::uint32_t VyrQelTopologyStreamResult::GetVertex(const VyrQelTopObjectStreamtData* record) const
{
  // Without a grid no vertex is found, so the method relies on the one that UpdateMap provides.
  if (!_Manager || record->numberOfPoints != 1 || !_Manager->GetGrid())
    return 0;
  const double* point = record->points;
  double box[6];
  // A box of half-width _Tolerance: x = 10 with a tolerance of 0.02 gives 9.98 to 10.02.
  for (int k = 0; k < 3; ++k)
  {
    box[k] = point[k] - _Tolerance;
    box[k + 3] = point[k] + _Tolerance;
  }
  int count = 0;
  void** objects = nullptr;
  _Manager->GetGrid()->GetNeighborObjects(box, count, objects);
  const VyrQelTopVertex* best = nullptr;
  double bestDistance = std::numeric_limits<double>::max();
  const VyrQelTopVertex* closest = nullptr;
  double closestDistance = std::numeric_limits<double>::max();
  for (int i = 0; i < count; ++i)
  {
    const auto* object = static_cast<const VyrQelTopologicalObject*>(objects[i]);
    if (!object || object->GetDimension() != VyrQelTopologicalDimension::Vertex)
      continue;
    const auto* vertex = static_cast<const VyrQelTopVertex*>(object);
    double xyz[3];
    vertex->GetCurrentCoor(xyz);
    const double d = VyrMathPoint(xyz).DistanceTo(point);
    // The closest vertex of whatever status is kept for the message alone.
    if (d < closestDistance)
    {
      closestDistance = d;
      closest = vertex;
    }
    // The corners of the box lie about 1.73 tolerances away, so the true distance is tested as
    // well.
    if (ActiveAndExternal(vertex) && d <= _Tolerance + DBL_EPSILON && d < bestDistance)
    {
      bestDistance = d;
      best = vertex;
    }
  }
  // The array from the grid is the caller's to free; the objects in it are not.
  std::free(objects);
  if (best)
    return best->GetTag();
  Print("VyrQelTopologyStreamResult::GetVertex: Vertex Not restored oldTag=%u, dist=%f, closest=%u\n",
        record->oldTag, closest ? closestDistance : -1.0, closest ? closest->GetTag() : 0u);
  return 0;
}

namespace
{
// The current object of a restored object's tag.
VyrQelTopologicalObject* CurrentOf(VyrQelTopManager& manager, const VyrQelMapUIntToPtr& map, std::uint32_t oldTag)
{
  // Goes from the mapped object to its tag and asks the manager again, so the answer is the object
  // that holds the tag now.
  void* restored = nullptr;
  if (map.Lookup(oldTag, restored) < 0 || !restored)
    return nullptr;
  return manager.GetObjectFromStreamNumber(static_cast<VyrQelTopologicalObject*>(restored)->GetTag());
}
}  // namespace

// Takes the edges between the two matched vertices, chooses the one whose curve lies closest to
// the saved points, and then compares its length with the saved one.
std::uint32_t VyrQelTopologyStreamResult::GetEdge(const VyrQelTopObjectStreamtData* record) const
{
  if (!_Manager || record->numberOfPoints < 1 || record->numberOfBoundingTags != 2 || !record->boundingTags)
    return 0;
  VyrQelTopologicalObject* ends[2] = {CurrentOf(*_Manager, *_TagMap, record->boundingTags[0]),
                                      CurrentOf(*_Manager, *_TagMap, record->boundingTags[1])};
  // Equal end tags mean a closed edge, which can be found even if its vertex was not: the active
  // external edges that start and end on one vertex are then tried. An open edge needs both ends.
  const bool closed = record->boundingTags[0] == record->boundingTags[1];
  for (VyrQelTopologicalObject*& end : ends)
    if (end && end->GetDimension() != VyrQelTopologicalDimension::Vertex)
      end = nullptr;
  if ((!ends[0] || !ends[1]) && !closed)
    return 0;

  VyrQelListOfTopologicalObject candidates(1);
  if (ends[0] && ends[1])
    static_cast<VyrQelTopVertex*>(ends[0])->GetCommonObjects(ends[1], VyrQelTopologicalDimension::Edge, candidates, 3,
                                                             nullptr);
  else
    for (auto* edge = static_cast<VyrQelTopEdge*>(_Manager->GetFirstEdge()); edge; edge = edge->GetNext())
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      if (ActiveAndExternal(edge) && start && start == end)
        candidates.VyrQelArrayOfPtr::Append(static_cast<VyrQelTopologicalObject*>(edge));
    }
  const VyrQelTopEdge* best = nullptr;
  // Starting at the tolerance makes it the upper bound: with 0.02, means of 0.015 and 0.004 select
  // the second, and 0.02 itself is refused.
  double bestMean = _Tolerance;
  for (const VyrQelTopEdge* edge : VyrTyped<const VyrQelTopEdge>(candidates))
  {
    const VyrQelTessCurve* curve = edge ? edge->GetCurveOnSupport() : nullptr;
    if (!curve)
      continue;
    const double mean = MeanDistance(*record, *curve);
    if (mean < bestMean)
    {
      bestMean = mean;
      best = edge;
    }
  }
  if (!best)
    return 0;
  // The length is tested on the best candidate alone, with no return to the next best. Against a
  // saved 200, a length of 200.1 differs by 0.0005 and passes; 200.5 differs by 0.0025 and gives
  // 0.
  const double length = record->measure;
  if (_Manager->GetTopologyVersion() < kLengthCheckedFromVersion || length <= 0.0 ||
      std::fabs(best->GetLengthOnTess() - length) / length <= kLengthRatio)
    return best->GetTag();
  return 0;
}

// Marks the matched bounds with the current key, keeps the domains that carry them, and lets the
// saved points choose among these by mean distance.
std::uint32_t VyrQelTopologyStreamResult::GetDomain(const VyrQelTopObjectStreamtData* record) const
{
  if (!_Manager || !_Manager->GetTessSupport() || (record->numberOfBoundingTags > 0 && !record->boundingTags))
    return 0;
  // The keys are marks on shared objects, so they are reserved first. A return after this point
  // must follow a call of release, which unmarks the objects before giving the keys back.
  _Manager->SetKeyReserved(VyrQelTopologicalDimension::Edge);
  _Manager->SetKeyReserved(VyrQelTopologicalDimension::Vertex);
  std::vector<VyrQelTopologicalObject*> marked;
  auto release = [&]() {
    for (VyrQelTopologicalObject* object : marked)
      object->SetNotCurrentKey();
    _Manager->SetKeyReleased(VyrQelTopologicalDimension::Vertex);
    _Manager->SetKeyReleased(VyrQelTopologicalDimension::Edge);
  };
  VyrQelListOfTopologicalObject candidates(1);
  for (int i = 0; i < record->numberOfBoundingTags; ++i)
  {
    VyrQelTopologicalObject* bound = CurrentOf(*_Manager, *_TagMap, record->boundingTags[i]);
    if (!bound || (bound->GetDimension() != VyrQelTopologicalDimension::Edge &&
                   bound->GetDimension() != VyrQelTopologicalDimension::Vertex))
    {
      release();
      return 0;
    }
    bound->SetCurrentKey();
    marked.push_back(bound);
    if (bound->GetDimension() != VyrQelTopologicalDimension::Edge)
      continue;
    // The radial uses of an edge lead to the domains around it. A vertex bound is marked for the
    // count but brings no candidates.
    for (VyrQelTopEdgeUse* use = static_cast<VyrQelTopEdge*>(bound)->GetFirstUse(); use; use = use->GetNextRadial())
    {
      VyrQelTopDomain* domain = use->GetContour() ? use->GetContour()->GetDomain() : nullptr;
      if (domain && domain->IsActive())
        candidates.VyrQelArrayOfPtr::Append(static_cast<VyrQelTopologicalObject*>(domain));
    }
  }
  // A domain without boundary, such as a whole sphere, has no edge to start from, so all active
  // domains are tried.
  if (record->numberOfBoundingTags == 0)
    for (auto* domain = _Manager->GetFirstDomain(); domain; domain = static_cast<VyrQelTopDomain*>(domain->GetNext()))
      if (domain->IsActive())
        candidates.VyrQelArrayOfPtr::Append(static_cast<VyrQelTopologicalObject*>(domain));
  candidates.RemoveDuplicate();

  std::vector<VyrQelTopDomain*> survivors;
  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(candidates))
  {
    // Counts the marked bounds met along the boundary. For a record with four tags, a domain where
    // four are met stays and one with three is dropped.
    int matching = 0;
    if (std::unique_ptr<VyrQelTopBoundaryIterator> boundary{domain->CreateTopBoundaryIterator(kBoundaryEdgesAndLoneVertices)})
      while (VyrQelTopologicalObject* bound = boundary->Next(nullptr, nullptr))
        matching += bound->HasCurrentKey() ? 1 : 0;
    if (matching == record->numberOfBoundingTags)
      survivors.push_back(domain);
  }
  release();

  // Without points there is nothing to measure, so the match must be unique.
  if (record->numberOfPoints < 1)
    return survivors.size() == 1 ? survivors.front()->GetTag() : 0;
  const VyrQelTopDomain* best = nullptr;
  double bestMean = _Tolerance;
  for (VyrQelTopDomain* domain : survivors)
  {
    // LocateOnSupport is not told which domain is meant, so the faces of this one are activated
    // first.
    domain->ActivateTessFaces();
    double sum = 0.0;
    for (int i = 0; i < record->numberOfPoints; ++i)
    {
      VyrQel2DPointOnSupport point(_Manager->GetTessSupport(), record->points + 3 * i);
      // If the value stays as it is, the mean ends far above the tolerance and the domain is out.
      double distance = std::numeric_limits<double>::max();
      point.LocateOnSupport(&distance, 0);
      sum += distance;
    }
    const double mean = sum / record->numberOfPoints;
    if (mean < bestMean)
    {
      bestMean = mean;
      best = domain;
    }
  }
  return best ? best->GetTag() : 0;
}

// The match rests on the domains alone: the region must be bounded by exactly the recorded ones,
// and each of these must have been matched.
std::uint32_t VyrQelTopologyStreamResult::GetRegion(const VyrQelTopObjectStreamtData* record) const
{
  if (!_Manager || record->numberOfPoints != 0 || record->numberOfBoundingTags < 1 || !record->boundingTags)
    return 0;
  std::vector<VyrQelTopDomain*> domains;
  for (int i = 0; i < record->numberOfBoundingTags; ++i)
  {
    VyrQelTopologicalObject* bound = CurrentOf(*_Manager, *_TagMap, record->boundingTags[i]);
    if (!bound || bound->GetDimension() != VyrQelTopologicalDimension::Domain)
      return 0;
    domains.push_back(static_cast<VyrQelTopDomain*>(bound));
  }
  _Manager->SetKeyReserved(VyrQelTopologicalDimension::Domain);
  VyrQelListOfTopologicalObject candidates(1);
  for (VyrQelTopDomain* domain : domains)
  {
    domain->SetCurrentKey();
    VyrQelTopRegion* regions[2] = {nullptr, nullptr};
    const int count = domain->GetRegions(regions);
    for (int k = 0; k < count && k < 2; ++k)
      if (regions[k])
        candidates.VyrQelArrayOfPtr::Append(static_cast<VyrQelTopologicalObject*>(regions[k]));
  }
  candidates.RemoveDuplicate();
  const VyrQelTopRegion* survivor = nullptr;
  int survivors = 0;
  for (const VyrQelTopRegion* region : VyrTyped<const VyrQelTopRegion>(candidates))
  {
    int count = 0;
    // Both tests are needed. For six tags, a region of five marked domains fails on the count, and
    // one of six with an unmarked domain fails on the key.
    bool all = true;
    short orientation = 0;
    for (int k = 0; k < region->GetNumberOfDomains(); ++k)
    {
      const VyrQelTopDomain* domain = region->GetDomain(k, orientation);
      if (!domain)
        continue;
      ++count;
      all = all && domain->HasCurrentKey();
    }
    if (all && count == record->numberOfBoundingTags)
    {
      survivor = region;
      ++survivors;
    }
  }
  // The marks are cleared before the reservation is given back, so the next user does not meet
  // them.
  for (VyrQelTopDomain* domain : domains)
    domain->SetNotCurrentKey();
  _Manager->SetKeyReleased(VyrQelTopologicalDimension::Domain);
  // Two regions bounded by the same domains cannot be told apart, so that counts as no match.
  return survivors == 1 ? survivor->GetTag() : 0;
}
