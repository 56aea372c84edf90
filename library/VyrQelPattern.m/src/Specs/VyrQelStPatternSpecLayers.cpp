// The layer services of the mapped families: rows of elements between sides 0 and 2 that came out
// too thin or too elongated are condensed away, a face is copied with its meshed boundary into a
// work studio of studios, and a row of quadrangles is laid between two rows of nodes.
#include "VyrQelStPatternSpec.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelError.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelStCondensation.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStPatternValues.h"
#include "VyrQelStServices.h"
#include "VyrQelStSmooth.h"
#include "VyrRawColl.h"
#include "VyrResult.h"
#include "VyrSwitch.h"
#include "VyrTyped.h"

#include <limits>
#include <vector>

namespace
{
constexpr int kSideOpposite = 2;  // the layers run from side 0 to this side
constexpr int kTriangleEdges = 3;

// The limits under which a row of elements is too thin, read at each call.
struct LayerLimits
{
  // Compared with a mean mesh edge length; the class factor is already applied.
  double MinLength = 0.0;
  double MaxAspectRatio = 0.0;
  double ElementSize = 0.0;

  // Callers test for a positive mean first, which keeps this division away from zero. With
  // MinLength 0.5, ElementSize 10 and MaxAspectRatio 4, a mean of 2 is long enough but thin by its
  // ratio (5 > 4), while a mean of 3 is not thin (3.33).
  bool IsThin(double mean) const { return mean < MinLength || ElementSize / mean > MaxAspectRatio; }
};

// A positive value of the specification goes first, else the studio's value or the default ratio
// stands in. A switch that is on replaces the length or the ratio without a test of its value.
LayerLimits ReadLimits(VyrQelStPatternSpec& spec, VyrIQelStudio* studio, const VyrSwitch& minSizeSwitch,
                       const VyrSwitch& aspectRatioSwitch)
{
  LayerLimits limits;
  double minLength = VyrQelStPatternValues::DoubleOr(&spec, "MinSizeValue", 0.0);
  if (minLength <= 0.0)
    minLength = studio->GetMinMeshSize(0);
  if (minSizeSwitch.IsOn())
    minLength = minSizeSwitch.DoubleValue();
  // The factor comes last, so it scales a length taken from the switch too; the ratio below is
  // treated the same way.
  limits.MinLength = VyrQelStPatternSpec::kLayersMinLengthFactor * minLength;

  double ratio = VyrQelStPatternValues::DoubleOr(&spec, "MaxAspectRatio", 0.0);
  if (ratio <= 0.0)
    ratio = VyrQelStPatternSpec::kLayersDefaultAspectRatio;
  if (aspectRatioSwitch.IsOn())
    ratio = aspectRatioSwitch.DoubleValue();
  limits.MaxAspectRatio = VyrQelStPatternSpec::kLayersAspectRatioFactor * ratio;

  limits.ElementSize = VyrQelStPatternValues::DoubleOr(&spec, "SizeValue", 0.0);
  if (limits.ElementSize <= 0.0)
    limits.ElementSize = studio->GetMeshSize();
  return limits;
}

VyrQelExtIStPartition* Ext(VyrIQelStPartition* partition)
{
  // Null both for a null partition and for an implementation of another type, so callers need one
  // test only.
  return partition ? dynamic_cast<VyrQelExtIStPartition*>(partition->GetImpl()) : nullptr;
}

// The mean length of the mesh edges of an edge partition; 0 without mesh or length.
double MeanLength(VyrIQelStPartition* edge)
{
  double length = 0.0;
  const int count = edge->GetNumberOf(1);
  if (count < 1 || FAILED(VyrQelStServices::ComputeLength(edge, length)))
    return 0.0;
  return length / count;
}

// The first of several equally short edges wins, and a partition without mesh edges gives null.
VyrQelStEdge* ShortestMeshEdge(VyrIQelStPartition* edge)
{
  VyrQelStListOfObjects edges(10);
  edge->GetComposition(VyrQelStTypeOfObject(1), edges);
  VyrQelStEdge* shortest = nullptr;
  double best = std::numeric_limits<double>::max();
  for (VyrQelStEdge* candidate : VyrTyped<VyrQelStEdge>(edges))
  {
    double direction[3];
    // A null candidate gets the best length so far, which the strict comparison below turns down.
    const double length = candidate ? candidate->Direction(direction) : best;
    if (length < best)
    {
      best = length;
      shortest = candidate;
    }
  }
  return shortest;
}

// Condenses the shortest mesh edge of the partition once: S_OK when it was done, S_FALSE when the
// operator refuses it, and the operator's failure when the studio could not be changed.
HRESULT CondenseShortest(VyrQelStCondensation& condensation, VyrIQelStPartition* edge)
{
  VyrQelStEdge* shortest = ShortestMeshEdge(edge);
  if (!shortest || !shortest->GetStartNode() || !shortest->GetEndNode())
    return S_FALSE;
  VyrQelStNode* first = shortest->GetStartNode();
  VyrQelStNode* second = shortest->GetEndNode();
  // A pair refused in one order may still pass in the other, so both are tried. The geometrical
  // check then runs on whichever order the operator was left with.
  condensation.SetNodes(first, second);
  if (condensation.TopologicalStatus() < VyrQelStOpTopologicallyValid)
  {
    condensation.SetNodes(second, first);
    if (condensation.TopologicalStatus() < VyrQelStOpTopologicallyValid)
      return S_FALSE;
  }
  if (condensation.GeometricalStatus(0, 1, 0, nullptr, 0) < VyrQelStOpValid)
    return S_FALSE;
  int executed = 0;
  const HRESULT hr = condensation.Execute(executed, nullptr);
  if (FAILED(hr))
    return hr;
  // A success code alone does not prove that the mesh changed; the count does. The callers' loop
  // relies on S_FALSE to stop.
  return executed > 0 ? S_OK : S_FALSE;
}

// One smart Laplacian call comes first, then the given number of gradient calls. The two counts
// are only there to receive the smoother's output.
void SmoothPartition(VyrIQelStPartition* partition, int gradientPasses)
{
  partition->SetSmoothable(1, 0);
  int attempted = 0;
  int executed = 0;
  VyrQelStSmooth::Smooth(partition, attempted, executed, 1, VyrQelStSmooth::SmoothMode::SmartLaplacian, 1, nullptr,
                         VyrQelStSmooth::SupportMode::NoSupport);
  for (int pass = 0; pass < gradientPasses; ++pass)
    VyrQelStSmooth::Smooth(partition, attempted, executed, 1, VyrQelStSmooth::SmoothMode::Gradient, 1, nullptr,
                           VyrQelStSmooth::SupportMode::NoSupport);
}

// The layers (interior node rows j, as layer j - 1) too thin for n mesh edges across the face.
VyrRawColl<int> ThinLayers(int nbRows, const double* rowLengths, int n, const LayerLimits& limits)
{
  VyrRawColl<int> layers;
  // Rows 0 and nbRows - 1 are no interior rows and are left out: with 5 rows, j runs from 1 to 3
  // and yields layers 0 to 2. With n below 1 the list stays empty and nothing is divided.
  for (int j = 1; j <= nbRows - 2 && n >= 1; ++j)
  {
    const double mean = rowLengths[j] / n;
    if (mean > 0.0 && limits.IsThin(mean))
      layers.Append(j - 1);
  }
  return layers;
}

// The nodes of a list of studio objects (nodes, or the nodes of edges and faces).
VyrQelStListOfObjects NodesOf(const VyrQelStListOfObjects& objects)
{
  // Neighbouring elements share nodes, so FindOrAdd is used to list each node once.
  VyrQelStListOfObjects nodes(10);
  for (VyrQelStObject* object : objects)
  {
    if (!object)
      continue;
    if (object->GetDimension() == 0)
      nodes.FindOrAdd(object);
    else
    {
      VyrQelStListOfObjects own(4);
      object->GetComposition(own);
      for (VyrQelStObject* node : own)
        nodes.FindOrAdd(node);
    }
  }
  return nodes;
}

// Whether a layer through the nodes can go at this pass: no triangle beside it, and before the last
// passes none of its neighbourhood on the boundary or beside a triangle.
bool LayerMayGo(const VyrQelStListOfObjects& layerNodes, VyrIQelStPartition* face, int pass, int nbPasses)
{
  VyrQelStListOfObjects aroundFaces(10);
  for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(layerNodes))
  {
    VyrQelStListOfObjects linked(10);
    node->GetLinkedFaces(linked, nullptr);
    for (VyrQelStObject* element : linked)
      aroundFaces.FindOrAdd(element);
  }
  // An element counts as a triangle by its three bounding edges. This test applies in every pass,
  // the last included.
  for (VyrQelStObject* element : aroundFaces)
    if (element->GetNbOfFathers() == kTriangleEdges)
      return false;
  const VyrQelStListOfObjects around = NodesOf(aroundFaces);
  // The two tests on the wider neighbourhood are dropped one after the other. With 10 passes,
  // passes 0 to 7 apply both, pass 8 only the triangle test and pass 9 neither.
  if (pass < nbPasses - 2)
    for (VyrQelStObject* node : around)
      if (node->GetSupportDimension() < 2)
        return false;
  // This reaches one ring further than aroundFaces: it looks at the elements of this face linked
  // to any node of those elements.
  if (pass < nbPasses - 1)
    for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(around))
    {
      VyrQelStListOfObjects linked(10);
      node->GetLinkedFaces(linked, face);
      for (VyrQelStObject* element : linked)
        if (element->GetNbOfFathers() == kTriangleEdges)
          return false;
    }
  return true;
}
}  // namespace

// Takes the first edge of side 0 and of side 2, and picks the thin ones before any mesh is
// changed. Each is then condensed one mesh edge at a time.
HRESULT VyrQelStPatternSpec::CondenseSideLayers(int smooth)
{
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return VYR_FAIL("the pattern has no studio");
  static const VyrSwitch minSizeSwitch("VyrQelLayersMinSize");
  static const VyrSwitch aspectRatioSwitch("VyrQelLayersAspectRatio");
  const LayerLimits limits = ReadLimits(*this, studio, minSizeSwitch, aspectRatioSwitch);
  if (_NbSides < 1)
    return VYR_FAIL("the pattern has no sides");
  if (_NbSides <= kSideOpposite || !_SideStart)
    return S_OK;  // no opposite side to condense against

  std::vector<VyrIQelStPartition*> kept;
  for (int side : {0, kSideOpposite})
  {
    VyrIQelStPartition* edge = _Edges[_SideStart[side]];
    if (!edge)
      continue;
    // An edge stays as it is when its support is of the same dimension and has an active
    // specification or is frozen. A support of another dimension does not hold it back.
    VyrIQelStPartition* support = studio->GetSupport(edge);
    if (support && support->GetDimension() == edge->GetDimension() &&
        (support->GetActiveSpec() || support->IsFrozen()))
      continue;
    const double mean = MeanLength(edge);
    if (mean > 0.0 && limits.IsThin(mean))
      kept.push_back(edge);
  }
  if (kept.empty())
    return S_OK;

  VyrQelStCondensation condensation(studio, VyrQelStOperatorModeOptimization);
  for (VyrIQelStPartition* edge : kept)
  {
    // The starting count bounds the loop, and the mean is measured anew after each success. For a
    // length of 10 in 10 mesh edges and a MinLength of 1.5, the mean goes from 1 to 1.43 with 7
    // edges and 1.67 with 6, so the ratio permitting, four condensations are enough.
    const int attempts = edge->GetNumberOf(1);
    int executed = 0;
    // A refused attempt changes nothing, and the next would pick the same edge: stop there.
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
      const HRESULT hr = CondenseShortest(condensation, edge);
      if (FAILED(hr))
        return hr;
      if (hr != S_OK)
        break;
      ++executed;
      const double mean = MeanLength(edge);
      if (!(mean > 0.0 && limits.IsThin(mean)))
        break;
    }
    if (executed > 0 && smooth)
      SmoothPartition(edge, 1);
  }
  return S_OK;
}

// Removes whole layers across the face, one per pass, until no interior row is too thin.
// rowLengths must hold nbRows entries; they are not measured again, only divided by a falling n.
HRESULT VyrQelStPatternSpec::CondenseLayers(int nbRows, const double* rowLengths, int smooth)
{
  if (nbRows < 1 || !rowLengths)
    return E_INVALIDARG;
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return VYR_FAIL("the pattern has no studio");
  if (!_NbEdges || !_SideStart || _NbSides <= kSideOpposite)
    return S_OK;
  // _SideStart holds offsets into the edge arrays, with one entry past the last side. With starts
  // 0, 2, 3, 5, 6, side 2 has edges 3 and 4.
  const auto sideTotal = [this](int side) {
    int total = 0;
    for (int e = _SideStart[side]; e < _SideStart[side + 1]; ++e)
      total += _NbEdges[e];
    return total;
  };
  int n = sideTotal(0);
  // A single n has to describe every row, so sides with different totals are left alone, which is
  // no error.
  if (n != sideTotal(kSideOpposite) || n < 1)
    return S_OK;

  static const VyrSwitch minSizeSwitch("VyrQelLayersMinSize");
  static const VyrSwitch aspectRatioSwitch("VyrQelLayersAspectRatio");
  const LayerLimits limits = ReadLimits(*this, studio, minSizeSwitch, aspectRatioSwitch);
  VyrRawColl<int> thin = ThinLayers(nbRows, rowLengths, n, limits);
  if (thin.Size() == 0)
    return S_OK;

  VyrQelStListOfPartitions faces(10);
  VYR_TRY(GetPartitions(faces));
  faces.FilterDimension(2);
  if (faces.GetNumberOf() != 1)
    return VYR_FAIL("the layers of a pattern are condensed on exactly one face");
  VyrIQelStPartition* face = faces[0];
  VyrIQelStPartition* side = _Edges[_SideStart[0]];
  if (!side)
    return VYR_FAIL("the first edge of side 0 is missing");
  const int nbPasses = side->GetNumberOf(1);

  int executed = 0;
  for (int pass = 0; pass < nbPasses; ++pass)
  {
    // Read at each pass: a condensation removes mesh edges of the side.
    VyrQelStListOfObjects starts(10);
    side->GetComposition(VyrQelStTypeOfObject(1), starts);
    VyrQelStObject* winner = nullptr;
    double shortest = std::numeric_limits<double>::max();
    for (VyrQelStObject* start : starts)
    {
      double length = 0.0;
      VyrQelStListOfObjects layer(10);
      // With 1 as fourth argument the call serves to measure a candidate, giving its length and
      // its layer; the winner alone is passed again with 0 to be condensed.
      if (FAILED(VyrQelStCondensation::CondenseLayer(start, face, &thin, 1, &length, &layer, nullptr, 0)))
        continue;
      // A layer with fewer objects than there are thin rows does not cover them all and is no
      // candidate.
      if (layer.GetNumberOf() < thin.Size() || !LayerMayGo(NodesOf(layer), face, pass, nbPasses))
        continue;
      if (length < shortest)
      {
        shortest = length;
        winner = start;
      }
    }
    // Going on matters here: a later pass applies fewer tests in LayerMayGo and may accept what
    // this one turned down.
    if (!winner)
      continue;
    VYR_TRY(VyrQelStCondensation::CondenseLayer(winner, face, &thin, 0, nullptr, nullptr, nullptr, 0));
    ++executed;
    // One mesh edge fewer in each row raises every mean. A row of length 12 with n = 12 and a
    // MinLength of 1.25 has means 1, 1.09, 1.2 and 1.33, so by length it stops being thin at n =
    // 9.
    --n;
    thin = ThinLayers(nbRows, rowLengths, n, limits);
    if (thin.Size() == 0)
      break;
  }
  if (executed > 0 && smooth)
    SmoothPartition(face, 2);
  return S_OK;
}

// On success the caller receives the work studio and has to dispose of it; on failure workStudio
// stays null.
HRESULT VyrQelStPatternSpec::BuildWorkStudioOfStudio(VyrIQelStPartition* face, VyrIQelStudio*& workStudio)
{
  workStudio = nullptr;
  VyrIQelStudio* studio = GetStudio();
  if (!face || !studio)
    return E_INVALIDARG;
  VyrIQelStudio* work = nullptr;
  VYR_TRY(VyrQelStServices::NewWorkStudio(work));
  // The work studio goes on every failure after it was made.
  const auto release = [work](HRESULT result) {
    work->Remove();
    work->Release();
    return result;
  };
  work->Initialize(studio, nullptr);

  VyrIQelStPartition* copy = nullptr;
  const HRESULT copied = work->Import(face, copy, 1, 0, nullptr);
  if (FAILED(copied))
    return release(copied);
  // Import may succeed without handing back the copy, which is then looked up by its source face.
  if (!copy)
    copy = work->FindStPartition(face);
  if (!copy)
    return release(VYR_FAIL("the face could not be copied into the work studio"));

  for (int k = 0; k < _NbSides; ++k)
    for (int e = _SideStart[k]; e < _SideStart[k + 1]; ++e)
    {
      VyrIQelStPartition* edge = _Edges[e];
      if (!edge)
        continue;
      // The vertices are meshed and imported ahead of their edge. A vertex shared by two edges is
      // visited twice.
      unsigned int nbVertices = 0;
      VyrIQelStPartition** vertices = edge->GetFathers(nbVertices);
      for (unsigned int v = 0; vertices && v < nbVertices; ++v)
      {
        if (!vertices[v])
          continue;
        VyrQelStServices::Mesh0D(vertices[v]);
        if (VyrQelExtIStPartition* vertexCopy = Ext(work->FindStPartition(vertices[v])))
          vertexCopy->ImportFromPartition(vertices[v]);
      }
      if (VyrQelExtIStPartition* edgeCopy = Ext(work->FindStPartition(edge)))
      {
        // The source edge is meshed in its own studio first, since the import below copies the
        // mesh it finds there. Edges without a counterpart in the work studio are passed over.
        const HRESULT meshed = MeshEdge(e, -1.0);
        if (FAILED(meshed))
          return release(meshed);
        edgeCopy->ImportFromPartition(edge);
      }
    }
  workStudio = work;
  return S_OK;
}

// Both rows must hold nodes and run in the same direction, as nodes are paired by index. Rows of L
// nodes give L - 1 quadrangles.
HRESULT VyrQelStPatternSpec::BuildQuadStrip(VyrIQelStPartition* face, VyrQelStListOfObjects& rowA,
                                            VyrQelStListOfObjects& rowB)
{
  if (!face)
    return E_INVALIDARG;
  const int length = rowA.GetNumberOf();
  // Checked before anything is created, so unequal rows leave the face as it was.
  if (length != rowB.GetNumberOf())
  {
    VyrQelError::ReportError("MappedERR_0003", "VyrQelStudioError", face->GetBase(), 2);
    return VYR_FAIL("two rows of a quadrangle strip differ in length");
  }
  if (length < 2)
    return S_FALSE;
  VyrIQelConnectivity* quadrangle = VyrQelConnectivityServices::GetConnectivity("QD4");
  for (int i = 0; i + 1 < length; ++i)
  {
    // The nodes go along row A and back along row B, which makes a closed contour: for i = 0 it is
    // A0, A1, B1, B0. Pairing them as A0, A1, B0, B1 would cross two sides.
    VyrQelStNode* nodes[4] = {static_cast<VyrQelStNode*>(rowA[i]), static_cast<VyrQelStNode*>(rowA[i + 1]),
                              static_cast<VyrQelStNode*>(rowB[i + 1]), static_cast<VyrQelStNode*>(rowB[i])};
    VyrQelStObject* element = nullptr;
    // A failure ends the strip here, and the quadrangles already created stay in the face.
    VYR_TRY(face->CreateObject(quadrangle, 4, nodes, element, 1));
  }
  return S_OK;
}
