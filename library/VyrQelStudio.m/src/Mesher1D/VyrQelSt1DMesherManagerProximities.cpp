// Proximities between edge partitions: the nodes of a source edge, offset into a face, are found on
// the edges that face it; those edges are emptied and meshed again through the points found, so that
// a node stands in front of every node of the source.
#include "VyrQelSt1DMesherManager.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrMathBox.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelDebugOptions.h"
#include "VyrQelDebugger.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelList.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStNode.h"
#include "VyrQelStSubGeometry.h"
#include "VyrQelStVisu.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kPointSet = 0;
// Shape id given to the point sets that RecordProximity creates.
constexpr int kProximityUsage = 2;
// Distance between 1 and the next double; a distance at or below it is treated as zero.
constexpr double kEpsilon = 2.220446049250313e-16;
constexpr double kToleranceFactor = 3.0;      // of the geometric tolerance: a seed already on the edge
constexpr double kNodeSeedCosine = 0.5;       // largest |tangent . offset| at a node seed
constexpr double kExtensionSeedCosine = 0.75;  // and at a seed beyond the ends
constexpr double kCloserAlong = 0.9;          // a length along the offset, not a cosine
constexpr double kClearance = 0.75;           // of a seed's size

double DistanceAlong(const VyrQelPointOnSupport* from, const VyrQelPointOnSupport* to)
{
  // The distance starts at zero, so a measure that writes nothing reads as zero, and
  // RecordProximity then takes the point as too close.
  double distance = 0.0;
  from->ComputeDistance(to, distance, nullptr);
  return distance;
}

// A point set with as many indices as points, and its partitions.
bool ReadPointSet(VyrQelStSubGeometry* subGeometry, VyrQelList<VyrQelPointOnSupport>& points,
                  VyrQelStListOfPartitions& partitions)
{
  // The lists are filled even when the counts turn out to differ, so callers must test the result
  // before using them.
  if (!subGeometry || subGeometry->GetShapeType() != kPointSet)
    return false;
  VyrRawCollint indices;
  if (FAILED(subGeometry->GetGeometries(indices, points, partitions)))
    return false;
  return indices.Size() == points.Size();
}

std::string SpecName(VyrIQelStPartition* partition)
{
  VyrIQelStSpec* spec = partition->GetActiveSpec();
  // Used for the dump: an edge without a specification of its own is printed under this fixed
  // word.
  if (!spec)
    return "Constraint";
  VyrUnicodeString name;
  spec->GetName(name);
  return name.Str();
}

// A seed accepted on a candidate edge, with the local size of its seed.
struct Accepted
{
  // An owned copy: the edge's work point it comes from is moved again for the next seed.
  std::unique_ptr<VyrQelPointOnSupport> Point;
  double Size = 0.0;
};
}  // namespace

// Runs compute, mesh and delete once, then a second time if MeshProximities has put edges in
// _remeshed. In the second pass those edges are refused as targets, so the nodes they have just
// received are not emptied again.
HRESULT VyrQelSt1DMesherManager::UpdateProximities()
{
  _pass = 1;
  HRESULT result = ComputeProximities();
  if (SUCCEEDED(result))
    result = MeshProximities();
  // The records are dropped before the result is tested, so a failed pass leaves none behind.
  DeleteProximities();
  if (FAILED(result))
    return result;
  if (_remeshed.GetNumberOf() == 0)
    return result;

  // The edges that their own specification meshed again may now act as sources.
  _pass = 2;
  HRESULT second = ComputeProximities();
  if (SUCCEEDED(second))
    second = MeshProximities();
  DeleteProximities();
  // The list is cleared once the second pass is over, so that a later update does not go on
  // refusing these edges as targets.
  _remeshed.Reset();
  return second;
}

// Asks the specification of each meshed edge of the support to compute its proximities. Edges
// without a specification of their own are not sources. A failure is remembered and the loop goes
// on, so the other sources are still treated.
HRESULT VyrQelSt1DMesherManager::ComputeProximities()
{
  DeleteProximities();
  if (!_studio)
    return E_FAIL;
  HRESULT failure = S_OK;
  for (VyrIQelStPartition* partition : _support)
  {
    if (!partition || partition->GetDimension() != 1 || partition->GetMeshState() != VyrQelStMeshMeshed)
      continue;
    VyrIQelStSpec* spec = partition->GetActiveSpec();
    if (!spec)
      continue;
    const HRESULT computed = spec->ComputeProximities();
    if (FAILED(computed))
    {
      failure = computed;
      if (_studio->GetVerboseMode())
      {
        if (VyrTrace* print = VyrQelTraceServices::_Print)
          print->TraPrint("VyrQelSt1DMesherManager::Mesh1D  ComputeProximities  Failed: %d\n", computed);
        partition->Dump(0);
      }
    }
  }
  if (VyrQelDebugger* debugger = _studio->GetDebugger())
  {
    VyrQelDebugOptions record;
    debugger->GetState(record);
    // There are two independent ways to ask for the dump: this debugger option sends it to the
    // print trace, and the switch below to another trace. Both can be on together.
    if (record.Switch13 != 0)
      DumpProximities(VyrQelTraceServices::_Print);
  }
  static const VyrSwitch dump("VyrQelDumpProximities");
  if (dump.IsOn())
    DumpProximities(VyrQelTraceServices::_MshRef);
  return failure;
}

// Collects, face by face, the sides that may receive nodes from the edge, then passes them to the
// overload that works on one face. A side qualifies if it has no sons, is not frozen, was not
// remeshed in the first pass, lies near enough, and holds no record from this edge yet.
HRESULT VyrQelSt1DMesherManager::ComputeProximities(VyrIQelStPartition* edge, VyrQelStListOfPartitions& faces,
                                                    double distance, int count, double* values, const char* name)
{
  if (!edge || edge->GetDimension() != 1)
    return E_INVALIDARG;
  VyrMathBox box;
  edge->ComputeBox(box);
  VyrQelStListOfPartitions candidates(10);
  for (VyrIQelStPartition* face : faces)
  {
    // Faces with a specification of their own are left out altogether.
    if (!face || face->GetActiveSpec())
      continue;
    unsigned int n = 0;
    VyrIQelStPartition** sides = face->GetFathers(n);
    for (unsigned int i = 0; sides && i < n; ++i)
    {
      VyrIQelStPartition* side = sides[i];
      if (!side || side == edge || !side->IsSonsEmpty() || side->IsFrozen())
        continue;
      VyrIQelStSpec* spec = side->GetActiveSpec();
      // A side with its own specification is accepted only if that specification is of the kind
      // called name. With a null name, such sides are all refused.
      if (spec && !(name && spec->IsAKindOf(name)))
        continue;
      if (_remeshed.IsIn(side))
        continue;
      VyrMathBox sideBox;
      side->ComputeBox(sideBox);
      // Comparing boxes is cheap and discards far sides before the records are searched and any
      // seed is projected.
      if (!sideBox.IsIntersecting(box, distance))
        continue;
      std::vector<VyrQelStSubGeometry*> found;
      // The edge is passed as source and the side as target, so a side that already has a record
      // from this edge is not taken again.
      FindProximity(edge, side, found);
      if (!found.empty())
        continue;
      candidates.Add(side);
    }
    candidates.RemoveDuplicates();
    // Candidates of earlier faces stay; those that do not bound this face fail its orientation test.
    if (candidates.GetNumberOf() > 0)
      ComputeProximities(edge, candidates, face, distance, count, values);
  }
  return S_OK;
}

// Finds the records in which a is the source and b the target. The order matters: swapping the
// arguments asks for the opposite direction, which is how the caller learns whether the other edge
// has already answered.
HRESULT VyrQelSt1DMesherManager::FindProximity(VyrIQelStPartition* a, VyrIQelStPartition* b,
                                               std::vector<VyrQelStSubGeometry*>& found)
{
  if (!a || !b)
    return E_INVALIDARG;
  for (VyrQelStSubGeometry* proximity : _proximities)
  {
    if (!proximity)
      break;
    VyrQelList<VyrQelPointOnSupport> points;
    VyrQelStListOfPartitions partitions;
    if (ReadPointSet(proximity, points, partitions) && partitions[0] == b && partitions[1] == a)
      found.push_back(proximity);
  }
  return S_OK;
}

// Projects the seeds of the edge onto each candidate side of the face. A seed is accepted if it
// falls within the distance and the side runs sufficiently across the offset direction there. The
// accepted points of a side go together to RecordProximity.
HRESULT VyrQelSt1DMesherManager::ComputeProximities(VyrIQelStPartition* edge, VyrQelStListOfPartitions& candidates,
                                                    VyrIQelStPartition* face, double distance, int count,
                                                    double* values)
{
  if (!edge || candidates.GetNumberOf() == 0 || !face || distance <= 0.0)
    return E_INVALIDARG;
  if (!_studio)
    return VYR_FAIL("the manager has no studio");
  const double minSize = _studio->GetMinMeshSize(1);

  // The seeds: the node seeds first (`nodeSeeds` of them), then those beyond the ends.
  int n = 0;
  int nodeSeeds = 0;
  double* positions = nullptr;
  double* directions = nullptr;
  double* sizes = nullptr;
  const HRESULT offset = VyrQelExtIStPartition1D::ComputeOffset(edge, face, n, positions, directions, sizes,
                                                                nodeSeeds, count, values);
  // The three arrays come back as raw pointers. They are taken into ownership before the result is
  // tested, so they are also freed when the offset fails.
  const std::unique_ptr<double[]> ownPositions(positions);
  const std::unique_ptr<double[]> ownDirections(directions);
  const std::unique_ptr<double[]> ownSizes(sizes);
  if (FAILED(offset))
    return offset;
  // With a geometric tolerance of 0.01, a seed less than 0.03 from the side counts as already
  // lying on it.
  const double onEdge = kToleranceFactor * _studio->GetGeometricTolerance();
  const bool hole = edge->IsTopologyHole();

  // These candidates compete for seeds: further down, a seed can be refused to one side because
  // one of these edges is closer.
  std::vector<VyrIQelStPartition*> specified;
  for (VyrIQelStPartition* candidate : candidates)
    if (candidate && candidate->GetActiveSpec())
      specified.push_back(candidate);
  _studio->ActivateSupport(face);
  VyrQelPointOnSupport* facePoint = face->GetWorkPoint();
  if (!facePoint)
    return VYR_FAIL("the face has no work point");
  unsigned int nbSides = 0;
  VyrIQelStPartition** sides = face->GetFathers(nbSides);

  for (VyrIQelStPartition* side : candidates)
  {
    if (!side)
      continue;
    // Each partition has one work point, reused for each seed, so its position has to be cloned to
    // be kept.
    VyrQelPointOnSupport* sidePoint = side->GetWorkPoint();
    if (!sidePoint)
      continue;
    // Stays 0 when the side does not bound this face, and the side is then skipped. This filters
    // out candidates gathered for an earlier face.
    int orientation = 0;
    for (unsigned int i = 0; sides && i < nbSides && orientation == 0; ++i)
      if (sides[i] == side)
        orientation = face->GetFatherOrientation(i);
    if (orientation == 0)
      continue;
    VyrIQelStSpec* spec = side->GetActiveSpec();
    std::vector<VyrQelStSubGeometry*> back;
    // Looks for records in the other direction, where this side was the source and the edge the
    // target.
    if (spec)
      FindProximity(side, edge, back);
    const bool answered = spec && !back.empty();
    VyrMathBox sideBox;
    side->ComputeBox(sideBox);

    std::vector<Accepted> accepted;
    for (int k = 0; k < n; ++k)
    {
      // When the side has already put nodes on the edge, the edge does not send its own node seeds
      // back; otherwise the two would keep imposing nodes on each other. Seeds beyond the ends are
      // still tried. With 8 seeds of which 6 are node seeds, just seeds 6 and 7 remain.
      if (spec && k < nodeSeeds && answered)
        continue;
      // Coordinates are packed by three: seed 2 uses the values 6, 7 and 8 of both arrays.
      const double* p = positions + 3 * k;
      const double* u = directions + 3 * k;
      // Both terms are squared, which avoids a square root: for a distance of 2, the limit is 4.
      if (sideBox.SquareDistanceTo(VyrMathPoint(p)) > distance * distance)
        continue;
      // The seed is first located on the face, and the side is then searched from the point found
      // there.
      facePoint->SetCoordinates(p);
      facePoint->LocateOnSupport(nullptr, 0);
      sidePoint->SetCoordinates(facePoint->GetCoordinates());
      sidePoint->LocateOnSupport(nullptr, 1);
      double delta = VyrMathPoint(p).DistanceTo(sidePoint->GetCoordinates());
      // A seed already on the side needs no offset and goes straight to the tangent test. The
      // others are displaced across the face first.
      if (delta >= onEdge)
      {
        facePoint->Displace(u, distance, nullptr, VyrQelPointOnSupport::Straight);
        sidePoint->SetCoordinates(facePoint->GetCoordinates());
        if (hole)
        {
          double gap = 0.0;
          sidePoint->LocateOnSupport(&gap, 1);
          // For a hole, the displaced point itself must land within the minimum mesh size of the
          // side. The distance from the seed to the point found is checked after that.
          if (gap > minSize)
            continue;
          delta = VyrMathPoint(p).DistanceTo(sidePoint->GetCoordinates());
          if (delta > distance)
            continue;
        }
        else
        {
          const VyrMathVector origin(p);
          const VyrMathVector along(u);
          // The segment reaches out on both sides of the seed. With the seed at the origin, a unit
          // direction along x and a distance of 2, it runs from (-2,0,0) to (2,0,0) and the span
          // is 4.
          const VyrMathVector a = origin - distance * along;
          const VyrMathVector b = origin + distance * along;
          const double segmentA[3] = {a[0], a[1], a[2]};
          const double segmentB[3] = {b[0], b[1], b[2]};
          const double span = (b - a).Norm();
          double gap = 0.0;
          sidePoint->LocateNearsSegments(segmentA, segmentB, gap);
          if (gap > span)
            continue;
          // Being near the segment is not enough: the point found must also lie within the
          // distance of the seed itself.
          delta = VyrMathPoint(p).DistanceTo(sidePoint->GetCoordinates());
          if (delta > distance)
            continue;
          // A closer edge with a specification of its own may take the seed.
          bool takenAway = false;
          for (VyrIQelStPartition* other : specified)
          {
            if (other == side)
              continue;
            VyrQelPointOnSupport* otherPoint = other->GetWorkPoint();
            if (!otherPoint)
              continue;
            double otherGap = 0.0;
            // The other edge is searched with its own work point, so the position already found on
            // this side is not disturbed.
            otherPoint->LocateNearsSegments(segmentA, segmentB, otherGap);
            if (otherGap > span)
              continue;
            const double otherDelta = VyrMathPoint(p).DistanceTo(otherPoint->GetCoordinates());
            // Another edge is a rival if it is within reach, does not coincide with the seed and
            // is no farther than this side.
            if (otherDelta > distance || otherDelta <= kEpsilon || otherDelta > delta)
              continue;
            if (std::fabs((VyrMathVector(otherPoint->GetCoordinates()) - origin) * along) < kCloserAlong)
              continue;
            // The first rival that passes the tests settles the matter, and later ones are not
            // looked at. It takes the seed if its tag is not zero.
            takenAway = other->GetTag() != 0;
            break;
          }
          if (takenAway)
            continue;
        }
      }
      double tangent[3] = {0.0, 0.0, 0.0};
      sidePoint->EvalDirection(tangent);
      VyrMathVector t(tangent);
      if (orientation < 0)
        t = -t;
      const double limit = k < nodeSeeds ? kNodeSeedCosine : kExtensionSeedCosine;
      // For unit vectors, 0.5 demands at least 60 degrees between side and offset, and 0.75 about
      // 41. A side at 50 degrees has a cosine of 0.64: it is refused for a node seed and accepted
      // for a seed beyond the ends. The absolute value makes the sense of either vector
      // irrelevant.
      if (std::fabs(t * VyrMathVector(u)) > limit)
        continue;
      std::unique_ptr<VyrQelPointOnSupport> clone(sidePoint->Clone());
      if (!clone)
        continue;
      // Without an array of sizes the seed gets 0, and RecordProximity then falls back on the
      // smallest geometric size.
      accepted.push_back({std::move(clone), sizes ? sizes[k] : 0.0});
    }

    if (!accepted.empty() && side->GetDimension() == 1)
    {
      std::vector<VyrQelPointOnSupport*> points;
      std::vector<double> seedSizes;
      for (const Accepted& seed : accepted)
      {
        // These pointers are borrowed: the copies stay owned by the accepted list, and
        // RecordProximity clones those it keeps.
        points.push_back(seed.Point.get());
        seedSizes.push_back(seed.Size);
      }
      RecordProximity(side, edge, points, seedSizes);
    }
    // A hole contour that every seed reached takes its first node as its reference.
    if (hole && static_cast<int>(accepted.size()) == n)
      if (auto* first = static_cast<VyrQelStNode*>(edge->GetFirst(0)))
        edge->SetReferencePoint(first->GetPosition());
  }
  return S_OK;
}

// Thins the accepted points and turns the rest into a point set attached to the target. A point
// survives if it is clear of the target's ends, of its imposed points and of the points kept
// before it, so the order of the points decides which of two neighbours stays. If none survives,
// nothing is recorded.
void VyrQelSt1DMesherManager::RecordProximity(VyrIQelStPartition* target, VyrIQelStPartition* source,
                                              const std::vector<VyrQelPointOnSupport*>& points,
                                              const std::vector<double>& sizes)
{
  VyrQelPointOnSupport* extremities[2] = {nullptr, nullptr};
  VyrQelExtIStPartition1D::BuildExtremities(target, extremities);
  // Both pointers are owned before the test, so when one extremity is missing the other is still
  // freed.
  const std::unique_ptr<VyrQelPointOnSupport> first(extremities[0]);
  const std::unique_ptr<VyrQelPointOnSupport> last(extremities[1]);
  if (!first || !last)
    return;
  // A closed edge has no vertices to mark its ends, so the two points are set to the start (-1)
  // and the end (1) of the edge explicitly.
  const bool closed = target->GetNumberOfFathers() == 0;
  if (closed)
  {
    first->SetBoundaryPosition(first.get(), -1);
    last->SetBoundaryPosition(last.get(), 1);
  }

  // The abscissas already taken on the target: its imposed points.
  std::vector<double> taken;
  VyrQelList<VyrQelStSubGeometry> subGeometries;
  target->GetSubGeometries(subGeometries);
  for (int s = 0; s < subGeometries.Size(); ++s)
  {
    VyrQelStSubGeometry* subGeometry = subGeometries[s];
    if (!subGeometry || subGeometry->GetShapeType() != kPointSet)
      continue;
    VyrRawCollint indices;
    VyrQelList<VyrQelPointOnSupport> imposed;
    VyrQelStListOfPartitions partitions;
    subGeometry->GetGeometries(indices, imposed, partitions);
    // Positions are compared as distances from the start of the target, so imposed points and
    // seeds share one scale.
    for (int i = 0; i < imposed.Size(); ++i)
      if (imposed[i])
        taken.push_back(DistanceAlong(first.get(), imposed[i]));
  }

  VyrQelList<VyrQelPointOnSupport> kept;
  for (std::size_t i = 0; i < points.size(); ++i)
  {
    VyrQelPointOnSupport* point = points[i];
    const double size = sizes[i];
    // A seed of size 2 needs a clearance of 1.5; one without a size needs the smallest geometric
    // size.
    const double clearance = size > 0.0 ? kClearance * size : _studio->GetMinGeomSize();
    const double fromStart = DistanceAlong(first.get(), point);
    const double toEnd = DistanceAlong(point, last.get());
    // On a closed edge the first point may lie at the start, since there is no vertex to collide
    // with. It still has to pass the crowding test below.
    if (!(closed && i == 0) && (clearance >= fromStart || clearance >= toEnd))
      continue;
    bool crowded = false;
    // Take a length of 10 and a clearance of 1.5. Points at 1.2 and 8.6 are too near the ends, 5
    // is kept, 6 is crowded by it, and 7 is kept. A gap exactly equal to the clearance is refused.
    for (double abscissa : taken)
      crowded = crowded || clearance >= std::fabs(abscissa - fromStart);
    if (crowded)
      continue;
    // The caller's points are destroyed when it moves on to its next side, so the record needs
    // copies.
    kept.Append(point->Clone());
    taken.push_back(fromStart);
  }
  if (kept.Size() == 0)
    return;

  VyrRawCollint indices;
  // One index per point, counted from 0: ReadPointSet and MeshPoints both refuse a set whose two
  // counts differ.
  for (int i = 0; i < kept.Size(); ++i)
    indices.Append(i);
  VyrQelStListOfPartitions partitions;
  // Target first, source second. MeshPoints puts nodes on partition 0, and FindProximity,
  // MeshProximities and the dump read the pair in this order.
  partitions.Add(target);
  partitions.Add(source);
  auto* proximity = new VyrQelStSubGeometry();
  proximity->SetGeometries(kPointSet, indices, kept, partitions);
  proximity->SetShapeId(kProximityUsage);
  // Attaching the set to the target puts it among the sub-geometries that MeshPoints reads, which
  // is how the points become nodes.
  proximity->ConnectToPartition(target);
  // The manager owns the record from here until DeleteProximities.
  _proximities.push_back(proximity);
}

// Empties the targets first and meshes afterwards in a single call. An edge facing two sources
// thus receives the points of both, whereas meshing it after the first record would lose that mesh
// at the second.
HRESULT VyrQelSt1DMesherManager::MeshProximities()
{
  if (_proximities.empty())
    return S_OK;
  if (!_studio)
    return E_FAIL;
  int emptied = 0;
  for (VyrQelStSubGeometry* proximity : _proximities)
  {
    VyrQelList<VyrQelPointOnSupport> points;
    VyrQelStListOfPartitions partitions;
    if (!ReadPointSet(proximity, points, partitions))
      continue;
    VyrIQelStPartition* target = partitions[0];
    // Targets outside the support are not emptied, because MeshPoints goes through the support and
    // would not mesh them again.
    if (!target || !target->IsSonsEmpty() || !_support.IsIn(target))
      continue;
    // MeshPoints places nodes on edges without a mesh only, so the present mesh has to go first.
    target->Empty(0);
    ++emptied;
    // Remembered for UpdateProximities: the list triggers the second pass and protects these edges
    // from being targets in it.
    if (target->GetActiveSpec())
      _remeshed.Add(target);
  }
  if (emptied > 0)
  {
    // The edge's own imposed points are read again along with the proximities. The nodes are not
    // frozen here, whatever the switch used by Mesh1D says.
    const HRESULT meshed = MeshPoints(false);
    if (FAILED(meshed))
      return meshed;
  }
  return S_OK;
}

void VyrQelSt1DMesherManager::DeleteProximities()
{
  for (VyrQelStSubGeometry* proximity : _proximities)
  {
    if (!proximity)
      break;
    delete proximity;
  }
  _proximities.clear();
}

// Groups the records by source and target before printing. Records S1 to T1, S2 to T1 and S1 to T2
// come out as S1 to T1, S1 to T2, then S2 to T1. Returns S_FALSE without a trace, and prints
// nothing before the first pass or when there are no records.
HRESULT VyrQelSt1DMesherManager::DumpProximities(VyrTrace* trace)
{
  if (!trace)
    return S_FALSE;
  if (_pass == 0)
    return S_OK;
  if (!_studio)
    return E_FAIL;
  VyrQelStVisu* visu = _studio->GetVisu();

  // By source in order of first appearance; under each, one record a target.
  struct Record
  {
    VyrIQelStPartition* Target = nullptr;
    // Borrowed from the records, so the dump must be finished before DeleteProximities runs.
    std::vector<const VyrQelPointOnSupport*> Points;
  };
  struct Source
  {
    VyrIQelStPartition* Partition = nullptr;
    std::vector<Record> Records;
  };
  std::vector<Source> sources;
  for (VyrQelStSubGeometry* proximity : _proximities)
  {
    VyrQelList<VyrQelPointOnSupport> points;
    VyrQelStListOfPartitions partitions;
    if (!ReadPointSet(proximity, points, partitions) || !partitions[0] || !partitions[1])
      continue;
    auto source = std::find_if(sources.begin(), sources.end(),
                               [&](const Source& s) { return s.Partition == partitions[1]; });
    // The iterator returned by insert is used, because growing the vector can invalidate the one
    // found before.
    if (source == sources.end())
      source = sources.insert(sources.end(), Source{partitions[1], {}});
    auto record = std::find_if(source->Records.begin(), source->Records.end(),
                               [&](const Record& r) { return r.Target == partitions[0]; });
    if (record == source->Records.end())
      record = source->Records.insert(source->Records.end(), Record{partitions[0], {}});
    // Several records between the same two edges are merged, and their points are numbered in one
    // sequence.
    for (int i = 0; i < points.Size(); ++i)
      record->Points.push_back(points[i]);
  }
  if (sources.empty())
    return S_OK;

  trace->TraPrint("VyrQelSt1DMesherManager::DumpProximities (%d)\n", _pass);
  for (const Source& source : sources)
    for (const Record& record : source.Records)
    {
      trace->TraPrint("Source: %d (%s) Target: %d (%s) NbPoints:%d \n", source.Partition->GetTag(),
                     SpecName(source.Partition).c_str(), record.Target->GetTag(), SpecName(record.Target).c_str(),
                     static_cast<int>(record.Points.size()));
      for (std::size_t i = 0; i < record.Points.size(); ++i)
      {
        const VyrQelPointOnSupport* point = record.Points[i];
        if (!point)
          continue;
        trace->TraPrint("      Pos:  %d Point: %f %f %f\n", static_cast<int>(i), point->X(), point->Y(), point->Z());
        // The display code differs between the passes, so points of the second can be told from
        // those of the first.
        if (visu)
          visu->ShowPoint(point->GetCoordinates(), _pass == 2 ? 3 : 0);
      }
    }
  return S_OK;
}
