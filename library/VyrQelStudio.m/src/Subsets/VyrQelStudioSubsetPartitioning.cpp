// Partitioning of the subset's work studio for its fillet features: the faces that carry them come
// in, edges are cut at imposed points and at the fillets' corners, and each face is cut along the
// fillets' cross curves so that every fillet becomes a domain bounded by its four corners.
#include "VyrQelStudioSubsetManager.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathPoint.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelDebugger.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStHolePartitionning.h"
#include "VyrQelStPartitioningServices.h"
#include "VyrQelStSubGeometry.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessGeometry.h"
#include "VyrQelTessGeometryCurve.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

#include <cmath>
#include <vector>

namespace
{
// IsFillet accepts just these two shape codes. A feature with another shape makes AddSupport,
// CreateFilletPartitioning and UpdateFilletTags return S_FALSE, which FAILED does not count as an
// error, so it passes through Update untouched.
constexpr int kFillet = 6;
constexpr int kFilletRib = 15;
constexpr int kCorners = 4;

bool IsFillet(const VyrQelGeometricFeature* feature)
{
  return feature->GetShape() == kFillet || feature->GetShape() == kFilletRib;
}

VyrTrace* Print()
{
  return VyrQelTraceServices::_Print;
}

// Null covers three cases: no partition, an implementation that is not one-dimensional, and an
// edge without a curve. Callers can therefore pass the result of a search directly and test only
// the returned pointer.
VyrQelTessCurve* CurveOf(VyrIQelStPartition* partition)
{
  auto* edge = partition ? dynamic_cast<VyrQelExtIStPartition1D*>(partition->GetImpl()) : nullptr;
  return edge ? edge->GetCurve() : nullptr;
}

// The polyline of a curve of a feature: a tessellated geometry of dimension 1.
VyrQelTessCurve* PolylineOf(VyrBaseUnknown* curve, bool& linear)
{
  auto* geometry = dynamic_cast<VyrQelTessGeometry*>(curve);
  // The flag is reported apart from the result so that the caller can tell a curve of the wrong
  // dimension (false, null) from a linear one that has no polyline (true, null).
  linear = geometry && geometry->GetDimension() == 1;
  auto* onCurve = dynamic_cast<VyrQelTessGeometryCurve*>(curve);
  VyrQelTessCurve* polyline = nullptr;
  if (linear && onCurve)
    onCurve->GetTessCurve(polyline);
  return polyline;
}

// The last abscissa is the length along the whole polyline, in the same measure as the parameter
// ClosestPoint returns. A curve with no points or no abscissa table counts as length 0.
double LengthOf(const VyrQelTessCurve* curve)
{
  const int n = curve->GetNumberOfPoints();
  return n > 0 && curve->GetAbscissa() ? curve->GetAbscissa()[n - 1] : 0.0;
}

void DumpFeature(const VyrQelGeometricFeature* feature)
{
  const char* name = VyrQelGeometricFeature::GetShapeName(feature->GetShape());
  Print()->TraPrint("GF %s tag %d identifier %d\n", name ? name : "?", feature->GetVariant(), feature->GetIdentifier());
}

// The supports of a feature: its tags and reference point; the domain is the first tag's partition.
struct Supports
{
  VyrRawCollint tags;
  VyrRawCollint secondTags;
  double reference[3] = {0.0, 0.0, 0.0};

  // Besides returning the partition, this fills tags, secondTags and reference, which the callers
  // read afterwards to locate the work face, so it has to run before they are used. The tag is
  // resolved in the main studio, and the list counts from 1.
  VyrIQelStPartition* Domain(VyrQelGeometricFeature* feature, VyrIQelStudio* main)
  {
    if (FAILED(feature->GetSupports(tags, secondTags, reference, 1)) || tags.IsEmpty())
      return nullptr;
    return main->GetPartition(static_cast<unsigned int>(tags[1]));
  }
};
}  // namespace

// Runs the steps in a fixed order over all features: import the faces, cut edges at imposed
// points, cut the faces, then rewrite the tags. A feature that fails one step is left out of the
// later ones while the others go on.
HRESULT VyrQelStudioSubsetManager::Update()
{
  if (!_MainStudio)
    return E_FAIL;
  static const VyrSwitch holes("VyrQelStHolePartitionning");
  if (holes.IsOn())
    _HolePartitionning = std::make_unique<VyrQelStHolePartitionning>(_MainStudio);
  bool trace = false;
  if (VyrQelDebugger* debugger = _MainStudio->GetDebugger())
  {
    VyrQelDebugOptions options;
    if (SUCCEEDED(debugger->GetState(options)))
      trace = options.Trace != 0;
  }

  std::vector<VyrQelGeometricFeature*> features;
  // The copy stops at the first null entry, so the loops below need no null test of their own.
  for (int i = 0; _Features && i < _Features->Size() && (*_Features)[i]; ++i)
    features.push_back((*_Features)[i]);
  std::vector<VyrQelGeometricFeature*> failed;
  auto isFailed = [&](VyrQelGeometricFeature* feature)
  {
    for (VyrQelGeometricFeature* f : failed)
      if (f == feature)
        return true;
    return false;
  };
  // Recording the failure does not depend on tracing: the list decides which features are skipped
  // and which lose their shape at the end, while the printed lines appear only when the debugger's
  // Trace option is on.
  auto fail = [&](VyrQelGeometricFeature* feature, const char* line)
  {
    failed.push_back(feature);
    if (trace)
    {
      Print()->TraPut(line);
      DumpFeature(feature);
    }
  };

  for (VyrQelGeometricFeature* feature : features)
    if (FAILED(AddSupport(feature)))
      fail(feature, "Failed to load support for GF !!!\n");
  // This walks the partitions of the work studio, so it comes after the imports made by
  // AddSupport. It comes before the face cuts so that those can end on vertices made here.
  CreatePointPartitioning();
  if (_HolePartitionning)
  {
    _HolePartitionning->Analyze(nullptr, nullptr);
    VYR_TRY(_HolePartitionning->LoadDomains());
  }
  for (VyrQelGeometricFeature* feature : features)
    if (!isFailed(feature) && FAILED(CreateFilletPartitioning(feature)))
      fail(feature, "Failed to create partition for GF !!!\n");
  if (_HolePartitionning)
    VYR_TRY(_HolePartitionning->ComputeHolePartitionning());
  // The tags wait for a loop of their own because a later fillet on the same domain may cut the
  // face again. Only after the last cut does the reference point designate the final face.
  // CreateFilletPartitioning also needs the old tags, which still name main partitions.
  for (VyrQelGeometricFeature* feature : features)
    if (!isFailed(feature) && FAILED(UpdateFilletTags(feature)))
      fail(feature, "Failed to update tags for GF !!!\n");

  // Failed fillets do not make the update fail: S_FALSE is a success code, so a caller that tests
  // with FAILED goes on, and one that compares with S_OK can see that some fillets were dropped.
  HRESULT result = S_OK;
  if (!failed.empty())
  {
    if (_Verbosity > 0)
      Print()->TraPrint("Warning: %d errors in fillet rule partitioning!!!\n", static_cast<int>(failed.size()));
    result = S_FALSE;
    // Out of fillet meshing: the main studio meshes these faces by its own specs.
    for (VyrQelGeometricFeature* feature : failed)
      feature->SetShape(0);
  }
  if (_HolePartitionning)
    return _HolePartitionning->UpdateFeatureSupports();
  return result;
}

// Makes sure the work studio holds a copy of the fillet's face. The later steps find that copy
// again by the same domain and reference point.
HRESULT VyrQelStudioSubsetManager::AddSupport(VyrQelGeometricFeature* feature)
{
  if (!feature)
    return E_INVALIDARG;
  if (!IsFillet(feature))
    return S_FALSE;
  if (!_MainStudio)
    return VYR_FAIL("the subset manager has no main studio");
  Supports supports;
  VyrIQelStPartition* domain = supports.Domain(feature, _MainStudio);
  if (!domain || !_WorkStudio)
    return VYR_FAIL("the fillet has no domain or the subset manager no work studio");
  VyrIQelStPartition* work = nullptr;
  // The search comes first so that two fillets on one domain share a single import. Only when
  // nothing is found at the reference point is the domain imported.
  FindPartition(domain, work, supports.reference);
  if (!work)
    _WorkStudio->Import(domain, work, 0, 0, &_PartitionCounter);
  if (!work)
    return VYR_FAIL("the fillet's domain is not imported into the work studio");
  // The main studio's tag is recorded, not the work copy's, and this happens for each fillet, also
  // when the import was already there.
  _SupportTags.Append(static_cast<int>(domain->GetTag()));
  return S_OK;
}

// The resulting pieces stay in local lists and are dropped on return. A caller that needs the new
// vertex has to search for it again with FindPartition, as CreateFilletPartitioning does.
HRESULT VyrQelStudioSubsetManager::SplitEdgeAt(VyrIQelStPartition* edge, double parameter)
{
  VyrQelStListOfPartitions parts(3);
  VyrQelMapPtrToPtr sons(32, 2);
  return VyrQelStPartitioningServices::Split1D(edge, parameter, nullptr, _PartitionCounter, parts, sons, 1);
}

// Works in two passes: the first gathers the imposed points of the work edges' main supports, the
// second cuts. The partition list is thus not being walked while the splits change it.
HRESULT VyrQelStudioSubsetManager::CreatePointPartitioning()
{
  if (!_MainStudio || !_WorkStudio)
    return E_FAIL;
  static const VyrSwitch noPoints("VyrQelStNoPointPartitionning");
  if (noPoints.IsOn())
    return S_OK;

  std::vector<VyrQelStSubGeometry*> imposed;
  for (VyrIQelStPartition* p = _WorkStudio->GetFirstPartition(); p; p = p->GetNext())
  {
    // Only edges that have a counterpart in the main studio are looked at, since the
    // sub-geometries are read from the support of that counterpart.
    auto* main = static_cast<VyrIQelStPartition*>(p->GetExported());
    if (p->GetDimension() != 1 || !main)
      continue;
    VyrIQelStPartition* support = _MainStudio->GetSupport(main);
    VyrQelList<VyrQelStSubGeometry> subGeometries;
    if (!support || FAILED(support->GetSubGeometries(subGeometries)))
      continue;
    for (int i = 0; i < subGeometries.Size(); ++i)
    {
      VyrQelStSubGeometry* sub = subGeometries[i];
      bool known = false;
      // Two edges can lead to the same sub-geometry through their supports. Comparing addresses
      // keeps one entry, so its points are handled once.
      for (VyrQelStSubGeometry* kept : imposed)
        known = known || kept == sub;
      if (sub && !known && sub->GetShapeType() == 0 && sub->GetShapeId() != 2)
        imposed.push_back(sub);
    }
  }
  if (!imposed.empty())
    Print()->TraPrint("%d Imposed point found \n", static_cast<int>(imposed.size()));

  for (VyrQelStSubGeometry* sub : imposed)
  {
    VyrRawCollint indices;
    VyrQelList<VyrQelPointOnSupport> points;
    VyrQelStListOfPartitions partitions(2);
    if (FAILED(sub->GetGeometries(indices, points, partitions)) || partitions.GetNumberOf() == 0)
      continue;
    VyrIQelStPartition* first = partitions[0];
    // Imposed points are applied only while the first partition still has no mesh; one already
    // meshed is left as it is.
    if (!first || first->GetMeshState() != VyrQelStMeshEmpty)
      continue;
    // Two numberings meet here: indices is read from 1, but the values in it count points from 0.
    // With indices[1] equal to 0, the first turn takes points[0]. A value outside the list gives
    // no point and is skipped.
    for (int k = 1; k <= points.Size() && k <= indices.Size(); ++k)
    {
      const int index = indices[k];
      VyrQelPointOnSupport* point = index >= 0 && index < points.Size() ? points[index] : nullptr;
      if (!point)
        continue;
      const double* xyz = point->GetCoordinates();
      VyrIQelStPartition* work = nullptr;
      FindPartition(first, work, xyz);
      // A point that already falls on a vertex has nothing to cut: its partition has dimension 0,
      // no polyline is taken and the loop moves on.
      VyrQelTessCurve* polyline = work && work->GetDimension() == 1 ? CurveOf(work) : nullptr;
      if (!polyline)
        continue;
      double closest[3];
      double parameter = 0.0;
      double distance = 0.0;
      // The split takes a position along the edge, not a point in space, so the imposed point is
      // first projected on the polyline. The cut lies at the projection, even if the point is
      // slightly off the edge.
      polyline->ClosestPoint(xyz, closest, parameter, distance);
      SplitEdgeAt(work, parameter);
      if (_Verbosity > 0)
        Print()->TraPrint("Add imposed points: %u (%f %f %f) \n", first->GetTag(), xyz[0], xyz[1], xyz[2]);
    }
  }
  return S_OK;
}

// Cuts the work face along each curve of the fillet that is not already on its boundary. For each
// cut it finds or makes the two end vertices, aligns them with the curve, checks that the cut is
// not too close to an existing side, and splits.
HRESULT VyrQelStudioSubsetManager::CreateFilletPartitioning(VyrQelGeometricFeature* feature)
{
  if (!feature)
    return E_INVALIDARG;
  if (!IsFillet(feature))
    return S_FALSE;
  if (!_MainStudio)
    return VYR_FAIL("the subset manager has no main studio");
  // Serves twice below: as the shortest piece of edge a corner may leave, and as the distance a
  // cut must keep from a side that joins the same two vertices.
  const double minSize = _MainStudio->GetMinMeshSize(1);
  Supports supports;
  VyrIQelStPartition* domain = supports.Domain(feature, _MainStudio);
  if (!domain)
    return VYR_FAIL("the fillet's domain has no partition");
  const unsigned int domainTag = domain->GetTag();

  VyrListPtr<VyrQelPointOnSupport> points;
  VyrRawCollint pointTags;
  feature->GetPoints(points, pointTags, 1);
  // No points at all is accepted too: the corners are then known by their tags alone. One, two,
  // three or more than four points make the fillet fail.
  if (points.Size() != 0 && points.Size() != kCorners)
  {
    if (_Verbosity > 0)
      Print()->TraPut("Failed to find 4 points in GF\n");
    return VYR_FAIL("the fillet does not have four corner points");
  }
  std::vector<VyrIQelStPartition*> corners;
  for (int tag : pointTags)
    if (VyrIQelStPartition* corner = _MainStudio->GetPartition(static_cast<unsigned int>(tag)))
      corners.push_back(corner);

  if (!_WorkStudio)
    return VYR_FAIL("the subset manager has no work studio");
  VyrIQelStPartition* face = nullptr;
  // The face is looked up inside the imported domain by the fillet's reference point, because
  // earlier fillets may already have cut that domain into several faces.
  FindPartition(domain, face, supports.reference);
  if (!face)
  {
    if (_Verbosity > 0)
      Print()->TraPut("Failed to locate internal point in GeomFeat\n");
    return VYR_FAIL("the fillet's internal point lies in no partition");
  }

  VyrListPtr<VyrBaseUnknown> curves;
  VyrRawCollint curveTags;
  feature->GetCurves(curves, curveTags);
  std::vector<int> cuts;
  // This loop only reads. Every curve is checked before the first cut is made, so a fillet with an
  // unusable curve fails here without having changed the work studio. The zero-based number c is
  // kept because it also selects the corners of the cut.
  for (int c = 0; c < curves.Size(); ++c)
  {
    bool linear = false;
    VyrQelTessCurve* polyline = PolylineOf(curves[c + 1], linear);
    if (!linear || !polyline)
    {
      if (linear && _Verbosity > 0)
        Print()->TraPrint("VyrQelStudioSubsetManager::CreateFilletPartitioning0 No tesscurve found in domain: %u\n",
                          domainTag);
      return VYR_FAIL("a curve of the fillet is not a polyline");
    }
    bool boundary = false;
    unsigned int n = 0;
    // The fathers of dimension 1 are the face's boundary edges. A curve whose polyline is the very
    // same object as an edge's is already a side of the face and needs no cut. Equal coordinates
    // in a different object do not count.
    VyrIQelStPartition** fathers = face->GetFathers(n);
    for (unsigned int j = 0; fathers && j < n && !boundary; ++j)
      boundary = fathers[j]->GetDimension() == 1 && CurveOf(fathers[j]) == polyline;
    if (!boundary)
      cuts.push_back(c);
  }

  // Shared exit for a partition of the wrong dimension. It returns the failure code, so callers
  // write return unexpected(...), and it accepts null because the dump is guarded.
  auto unexpected = [&](VyrIQelStPartition* found)
  {
    if (_Verbosity > 0)
      Print()->TraPrint("VyrQelStudioSubsetManager::CreateFilletPartitioning Unexpected partition found for domain: %u\n",
                        domainTag);
    if (_Verbosity > 1 && found)
      found->Dump(0);
    return VYR_FAIL("an unexpected partition lies at a point of the fillet");
  };

  // When every curve is already a side, cuts is empty, the face stays whole and the method
  // succeeds.
  for (const int c : cuts)
  {
    VyrIQelStPartition* ends[2] = {};
    bool moved = false;
    for (int e = 0; e < 2; ++e)
    {
      // Corners go by pairs, two for each curve: curve 0 ends at corners 0 and 1, curve 1 at
      // corners 2 and 3. The point list counts from 1, so for c = 1 and e = 0 the index is 2 and
      // the point is points[3].
      const int i = 2 * c + e;
      VyrIQelStPartition* corner = i < static_cast<int>(corners.size()) ? corners[static_cast<std::size_t>(i)] : nullptr;
      VyrQelPointOnSupport* point = i < points.Size() ? points[i + 1] : nullptr;
      const double* xyz = point ? point->GetCoordinates() : nullptr;
      VyrIQelStPartition* found = nullptr;
      if (corner)
        FindPartition(corner, found, xyz);
      // Leaving the end null is how the failures in this loop are passed on: the test after it
      // refuses a cut with a missing end.
      if (!found)
        continue;
      // The corner already stands on a vertex, for instance one made by an imposed point or by an
      // earlier cut, so it is used without splitting anything.
      if (found->GetDimension() == 0)
      {
        ends[e] = found;
        continue;
      }
      if (found->GetDimension() != 1)
        return unexpected(found);
      VyrQelTessCurve* polyline = CurveOf(found);
      if (!polyline)
        continue;
      // Without coordinates there is nothing to project on the edge, so the place of the split
      // cannot be determined.
      if (!point)
        return VYR_FAIL("an edge stands for a corner given by its tag alone");
      double closest[3];
      double t = 0.0;
      double distance = 0.0;
      polyline->ClosestPoint(xyz, closest, t, distance);

      unsigned int nbVertices = 0;
      VyrIQelStPartition** vertices = found->GetFathers(nbVertices);
      VyrIQelStPartition* candidate = nullptr;
      // Avoids edges shorter than the minimum size by reusing a vertex that is close enough. On an
      // edge of length 10 with minSize 2, t = 1 takes the first vertex, t = 9 the second since 10
      // - 9 = 1, and t = 5 leads to a split. If both are close, the first wins.
      if (nbVertices == 2)
      {
        if (t < minSize)
          candidate = vertices[0];
        else if (LengthOf(polyline) - t < minSize)
          candidate = vertices[1];
      }
      if (candidate)
      {
        double centre[3] = {0.0, 0.0, 0.0};
        candidate->EstimateCenter(centre);
        // The vertex is refused when another corner of the fillet already stands on it: both
        // corners would collapse onto one vertex. The corner's own point may lie on it.
        bool nearCorner = false;
        // The points count from 1 while i counts from 0, so i + 1 is the corner being placed and
        // is left out of the comparison.
        for (int k = 1; k <= points.Size() && !nearCorner; ++k)
          nearCorner = k != i + 1 && points[k] &&
                       VyrMathPoint(points[k]->GetCoordinates()).DistanceTo(centre) < _Tolerance;
        if (nearCorner)
        {
          if (_Verbosity > 0)
            Print()->TraPrint("VyrQelStudioSubsetManager::CreateFilletPartitioning Invalid cut for domain: %u\n",
                              domainTag);
          if (_Verbosity > 1)
            candidate->Dump(0);
          // The end stays null, so this cut, and with it the fillet, is refused by the test after
          // the loop.
          continue;
        }
        ends[e] = candidate;
        // The feature is changed only when the vertex has a counterpart in the main studio.
        // Otherwise the cut still ends on the candidate, but the corner's point and tag stay as
        // they were and the curve is not recomputed.
        if (auto* main = static_cast<VyrIQelStPartition*>(candidate->GetExported()))
        {
          // The coordinates are copied for the trace before the next line moves the point that xyz
          // was taken from.
          const double cut[3] = {xyz[0], xyz[1], xyz[2]};
          point->SetCoordinates(centre);
          // The tag written is that of the main studio's vertex, because the feature's point tags
          // are still resolved in the main studio until UpdateFilletTags replaces them.
          if (i + 1 <= pointTags.Size())
            pointTags.Set(i + 1, static_cast<int>(main->GetTag()));
          feature->SetPoints(points, pointTags, 0);
          moved = true;
          if (_Verbosity > 0)
          {
            Print()->TraPrint("VyrQelStudioSubsetManager::CreateFilletPartitioning Move cut on constraint for domain: %u\n",
                              domainTag);
            Print()->TraPrint("Cut: %f %f %f Vertex: %f %f %f \n", cut[0], cut[1], cut[2], centre[0], centre[1],
                              centre[2]);
          }
          // The feature keeps clones: read its points again.
          points.RemoveAll();
          // After this reload, point and xyz belong to the old list and must not be used again in
          // this turn; the continue below ends it.
          pointTags.RemoveAll();
          feature->GetPoints(points, pointTags, 1);
        }
        continue;
      }
      // The split does not hand back its vertex, so the corner is searched again. The same point
      // that gave an edge before should now give the new vertex, and anything of another dimension
      // is an error.
      SplitEdgeAt(found, t);
      VyrIQelStPartition* again = nullptr;
      FindPartition(corner, again, xyz);
      if (!again)
        continue;
      if (again->GetDimension() != 0)
        return unexpected(again);
      ends[e] = again;
    }

    // Both ends are required: the split of the face joins two existing vertices. One missing end
    // fails the whole fillet, though cuts made in earlier turns remain.
    if (!ends[0] || !ends[1])
    {
      if (_Verbosity > 0)
        Print()->TraPrint("VyrQelStudioSubsetManager::CreateFilletPartitioning  Split 1d failed for domain: %u, "
                          "nbbpart0d=%d\n",
                          domainTag, (ends[0] ? 1 : 0) + (ends[1] ? 1 : 0));
      if (_Verbosity > 1 && (ends[0] || ends[1]))
        (ends[0] ? ends[0] : ends[1])->Dump(0);
      return VYR_FAIL("a cut of the fillet does not end on two vertex partitions");
    }

    // The previous cut may have divided the face. The search by reference point picks the part
    // that contains the fillet, and the next cut has to be made in that part.
    FindPartition(domain, face, supports.reference);
    if (!face)
      continue;
    if (face->GetDimension() != 2)
      return unexpected(face);
    bool linear = false;
    VyrQelTessCurve* split = c + 1 <= curves.Size() ? PolylineOf(curves[c + 1], linear) : nullptr;
    if (c + 1 > curves.Size() || !linear)
    {
      if (_Verbosity > 0)
        Print()->TraPrint(
          "VyrQelStudioSubsetManager::CreateFilletPartitioning invalid curve or curve dimension for domain: %u\n",
          domainTag);
      return VYR_FAIL("a cut of the fillet is not a linear curve");
    }
    if (!split)
    {
      Print()->TraPrint("VyrQelStudioSubsetManager::CreateFilletPartitioning1 No tesscurve found for domain: %u\n",
                        domainTag);
      return VYR_FAIL("a cut of the fillet has no polyline");
    }

    // The cut runs from its first end vertex: swap the ends when the curve starts at the other.
    double first[3] = {0.0, 0.0, 0.0};
    ends[0]->EstimateCenter(first);
    static const VyrSwitch invertedFix("VyrQelInvertedTessFix");
    bool swap = false;
    // There are two ways to decide. With the switch off, the ends are swapped as soon as the first
    // vertex is farther than _Tolerance from the curve's first point. With it on, the nearer curve
    // end decides: a vertex 0.2 from the start and 9.8 from the end keeps its place.
    if (!invertedFix.IsOn())
    {
      const float* q = split->GetCoordinates();
      const float d[3] = {static_cast<float>(first[0]) - q[0], static_cast<float>(first[1]) - q[1],
                          static_cast<float>(first[2]) - q[2]};
      swap = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) > _Tolerance;
    }
    else
    {
      int segment = 0;
      double atStart[3];
      double atEnd[3];
      split->GetCoorOnTess(0.0, segment, atStart);
      split->GetCoorOnTess(LengthOf(split), segment, atEnd);
      swap = VyrMathPoint(first).DistanceTo(atStart) > VyrMathPoint(first).DistanceTo(atEnd);
    }
    if (swap)
    {
      // Only the two vertices are exchanged; the points of the feature's curve keep their order.
      std::swap(ends[0], ends[1]);
      if (_Verbosity > 0)
        Print()->TraPrint("VyrQelStudioSubsetManager::CreateFilletPartitioning: Invert tessCurve orientation for "
                          "domain: %u\n",
                          domainTag);
    }

    // A boundary edge between the same two vertices: cut only where the curve leaves it enough,
    // measured from the curve's points, so that a straight side does not hide a bowed cut.
    bool refused = false;
    unsigned int n = 0;
    VyrIQelStPartition** fathers = face->GetFathers(n);
    const char* shapeName = VyrQelGeometricFeature::GetShapeName(feature->GetShape());
    for (unsigned int j = 0; fathers && j < n && !refused; ++j)
    {
      VyrIQelStPartition* edge = fathers[j];
      // Only an edge that has both end vertices among its fathers can bound a sliver together with
      // the cut; the other sides are ignored.
      if (edge->GetDimension() != 1 || !edge->IsAFather(ends[0]) || !edge->IsAFather(ends[1]))
        continue;
      VyrQelTessCurve* along = CurveOf(edge);
      double far[3];
      double s = 0.0;
      double distMax = 0.0;
      // Example with minSize 2: a cut that bows 3 away from the side is valid, one that stays
      // within 1.5 is refused. An edge without a polyline, or a measurement that fails, also
      // counts as refused.
      const bool valid = along && SUCCEEDED(along->MostDistantPointOnCurve(split, far, s, distMax)) && distMax > minSize;
      if (_Verbosity > 0)
      {
        if (valid)
          Print()->TraPrint("VyrQelStudioSubsetManager::CreateFilletPartitioning Valid split in GF %s for domain: %u, "
                            "distMax = %f, minSize = %f\n",
                            shapeName ? shapeName : "", domainTag, distMax, minSize);
        else
          Print()->TraPrint("VyrQelStudioSubsetManager::CreateFilletPartitioning Invalid split in GF %s for domain: %u\n",
                            shapeName ? shapeName : "", domainTag);
      }
      if (_Verbosity > 1)
      {
        ends[0]->Dump(0);
        ends[1]->Dump(0);
      }
      refused = !valid;
    }
    // A refused cut is skipped without an error: the existing side takes its place and the next
    // curve is tried.
    if (refused)
      continue;

    // A corner moved onto a vertex: the cut follows the support between the two vertices.
    VyrQelTessCurve* path = nullptr;
    // The curve still ends where the corner was before it moved, so it no longer reaches the
    // vertex. The domain's support is activated first because the two end points are then located
    // on a support and joined there.
    if (moved)
    {
      _MainStudio->ActivateSupport(domain);
      double from[3] = {0.0, 0.0, 0.0};
      double to[3] = {0.0, 0.0, 0.0};
      ends[0]->EstimateCenter(from);
      ends[1]->EstimateCenter(to);
      VyrQel2DPointOnSupport start(_WorkStudio->GetGeomSupport(), from);
      VyrQel2DPointOnSupport end(_WorkStudio->GetGeomSupport(), to);
      start.LocateOnSupport(nullptr, 1);
      end.LocateOnSupport(nullptr, 1);
      path = start.ComputePath(&end, nullptr);
      // When no path can be computed, split keeps pointing at the feature's original curve and the
      // cut is tried with that.
      if (path)
      {
        // A recomputed cut is traced at any verbosity; only its polyline waits for a higher one.
        Print()->TraPrint("VyrQelStudioSubsetManager::CreateFilletPartitioning Modify split curve for domain: %u\n",
                          domainTag);
        if (_Verbosity > 1)
          path->Dump();
        split = path;
      }
    }
    VyrQelStListOfPartitions parts(3);
    // The ends passed here must already follow the direction of split, which the swap above
    // ensures. A failure is traced and the remaining cuts are still tried.
    const HRESULT cut = VyrQelStPartitioningServices::Split2D(face, split, ends[0], ends[1], _PartitionCounter, parts);
    // The release waits until the split is done, since split may point to this same path. The
    // feature's own curve is not released here.
    if (path)
      path->Release();
    if (FAILED(cut) && _Verbosity > 0)
      Print()->TraPrint("Failed to execute split2D for domain: %u\n", domainTag);
  }
  return S_OK;
}

// Turns the fillet's tags from main partitions into work partitions, after checking that the
// corners are vertices of the final face. It can run once for each feature: afterwards the support
// tag no longer names the main domain that the method starts from.
HRESULT VyrQelStudioSubsetManager::UpdateFilletTags(VyrQelGeometricFeature* feature)
{
  if (!feature)
    return E_INVALIDARG;
  if (!IsFillet(feature))
    return S_FALSE;
  if (!_MainStudio)
    return VYR_FAIL("the subset manager has no main studio");
  Supports supports;
  VyrIQelStPartition* domain = supports.Domain(feature, _MainStudio);
  if (!domain)
    return VYR_FAIL("the fillet's domain has no partition");
  VyrListPtr<VyrQelPointOnSupport> points;
  VyrRawCollint pointTags;
  feature->GetPoints(points, pointTags, 1);
  if (points.Size() != 0 && points.Size() != kCorners)
    return VYR_FAIL("the fillet does not have four corner points");
  // True when the corners are given by four tags and no coordinates, in which case a corner has to
  // be a vertex from the start.
  const bool cornersOnly = points.Size() == 0 && pointTags.Size() == kCorners;

  auto invalidCorner = [&]
  {
    if (_Verbosity > 0)
    {
      Print()->TraPut("Warning!!!\n");
      Print()->TraPrint("VyrQelStudioSubsetManager::UpdateFilletTags Invalid corner for domain: %u (%6.4f %6.4f %6.4f)!!!\n",
                        domain->GetTag(), supports.reference[0], supports.reference[1], supports.reference[2]);
    }
    return VYR_FAIL("a corner of the fillet is not a vertex of its face");
  };

  // Tags that resolve to no partition are left out, so the position in this list can differ from
  // the point's number. If tags 1, 3 and 4 resolve, the third entry still carries 4 and is matched
  // with points[4].
  std::vector<std::pair<VyrIQelStPartition*, int>> corners;  // with their point index
  for (int k = 1; k <= pointTags.Size(); ++k)
    if (VyrIQelStPartition* corner = _MainStudio->GetPartition(static_cast<unsigned int>(pointTags[k])))
    {
      // An edge alone does not tell where on it the corner lies, and here no point is available to
      // say so.
      if (cornersOnly && corner->GetDimension() == 1)
        return invalidCorner();
      corners.emplace_back(corner, k);
    }

  VyrIQelStPartition* face = nullptr;
  FindPartition(domain, face, supports.reference);
  if (!face)
    return VYR_FAIL("the fillet's reference point lies in no face partition");
  // The list of faces shrinks to the single one that holds the reference point; the second tags
  // are handed back as they were read.
  const VyrRawCollint faceTag{static_cast<int>(face->GetTag())};
  feature->SetSupports(faceTag, supports.secondTags, nullptr, 1);

  VyrRawCollint newTags;
  for (const auto& [corner, k] : corners)
  {
    VyrQelPointOnSupport* point = k <= points.Size() ? points[k] : nullptr;
    // Such a corner gets no new tag, so the comparison of counts at the end of the method turns it
    // into a failure.
    if (!point && corner->GetDimension() != 0)
      continue;
    VyrIQelStPartition* found = nullptr;
    FindPartition(corner, found, point ? point->GetCoordinates() : nullptr);
    // Being a vertex is not enough: it must also belong to this face. This catches a cut that was
    // not made or that left the corner on a neighbouring part.
    if (!found || found->GetDimension() != 0 || !face->IsAnAncestor(found))
      return invalidCorner();
    newTags.Append(static_cast<int>(found->GetTag()));
  }

  // The corners should follow the face's walk: a warning only.
  unsigned int n = 0;
  VyrIQelStPartition** fathers = face->GetFathers(n);
  // The second new tag is read below, so at least two are needed; the list counts from 1.
  if (fathers && n > 0 && fathers[0]->GetDimension() == 1 && newTags.Size() >= 2)
  {
    unsigned int m = 0;
    VyrIQelStPartition** vertices = fathers[0]->GetFathers(m);
    if (m == 2)
    {
      // An orientation below 1 means the first edge is walked backwards, so the walk starts at its
      // second vertex. If that start is the fillet's second corner, the corners run against the
      // walk.
      VyrIQelStPartition* start = face->GetFatherOrientation(0) < 1 ? vertices[1] : vertices[0];
      if (start && static_cast<int>(start->GetTag()) == newTags[2] && _Verbosity > 0)
        Print()->TraPrint("VyrQelStudioSubsetManager::UpdateFilletTags Invalid order in 0D partition  for domain "
                          "partition: %u !!!\n",
                          face->GetTag());
    }
  }

  // The new tags are written only when each resolved corner has one, so the feature does not
  // receive a shortened list.
  if (newTags.Size() != static_cast<int>(corners.size()))
    return VYR_FAIL("not every corner of the fillet got a new tag");
  feature->SetPoints(points, newTags, 1);
  return S_OK;
}
