// The quad-split method of the front spec: up to three ways to a mesh of quadrangles only on a face
// whose boundary carries even numbers of edges (a mapped mesh by the dedicated spec, a front mesh
// of quadrangles only, and a coarse front mesh at twice the size split into quadrangles), and the
// best of them by its triangles and its quality.
#include "VyrEQelFrontStSpec.h"

#include "VyrIQelBoundaryMesh.h"
#include "VyrIQelSizeMap.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelCriteriaEvaluation.h"
#include "VyrQelExtIStSpec.h"
#include "VyrQelF2DMesher.h"
#include "VyrQelStAnalyzeMesh.h"
#include "VyrQelStEdge.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMerge.h"
#include "VyrQelStMeshState.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStSmooth.h"
#include "VyrQelStSplit.h"
#include "VyrQelStTools.h"
#include "VyrQelStudioBoundaryMesh.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"
#include "VyrUnicodeString.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

namespace
{
constexpr int kQuadOnlyMethod = 5;
constexpr int kQuadDominantMethod = 4;
constexpr double kCoarseFactor = 2.0;  // of the mesh size, for the mesh that is split
constexpr double kCloseStatistics = 1.1;
constexpr double kLambdaMargin = 1.5;
constexpr int kSmoothPasses = 4;
constexpr int kMinEdgesOfShortContour = 6;
constexpr int kShortContour = 3;  // edge partitions
constexpr int kAlongTheEdgeOnly = -1;  // location mode: a point of an edge finds its abscissa, not its triangle

const VyrQelStQualityFilter kSplitFilter{VyrQelStQualityFilter::ThirdFlag, 1.0};

void Trace(const char* format, ...)
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  if (!print)
    return;
  char text[512];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  print->TraPrint("%s", text);
}

// The figures by which two meshes of a face are compared; smaller is better for all but the counts.
struct Figures
{
  int triangles = 0;
  int quadrangles = 0;
  int bad = 0;
  double worst = 0.0;
  double average = 0.0;
  double sigma = 0.0;
  double lambda = 0.0;

  bool HasElements() const { return triangles + quadrangles > 0; }
  bool HasFoldedElement() const { return worst >= VyrQelCriteriaEvaluation::kFoldedQuality; }
};

Figures Analyse(VyrIQelStPartition* face)
{
  Figures figures;
  VyrQelStAnalyzeMesh::AnalyzeMesh(face, figures.triangles, figures.quadrangles, figures.bad, figures.worst,
                                   figures.average, figures.sigma, figures.lambda);
  return figures;
}

bool IsMeshed(VyrIQelStPartition* face) { return face->GetMeshState() == VyrQelStMeshMeshed; }

// Smoothing, then the bad quadrangles split.
void Finish(VyrIQelStPartition* face)
{
  int attempted = 0;
  int executed = 0;
  VyrQelStSmooth::Smooth(face, attempted, executed, kSmoothPasses, VyrQelStSmooth::SmoothMode::SmartLaplacian, 0,
                         nullptr, static_cast<VyrQelStSmooth::SupportMode>(0));
  VyrQelStSplit::SplitQuads(face, attempted, executed, &kSplitFilter, 0, 0);
}

void MarkNoSimplex(VyrIQelStPartition* face)
{
  VyrQelStListOfPartitions below;
  face->GetAllFathers(below);
  for (int i = 0; i < below.GetNumberOf(); ++i)
    if (below[i])
      below[i]->SetNoSimplex(1);
}

// The boundary nodes go back to the positions that the boundary mesh keeps for them. Each node's
// own point takes the kept location and coordinates and stays the kind of point it is: a node of an
// edge or a vertex keeps the point that places it on its edge, which the edge needs to list its
// nodes in order. A point of an edge then finds its place along the edge again from the kept
// coordinates, since the smoothing of an earlier mesh may have slid it along: left where it was, the
// edge would list its nodes out of order. A node whose point cannot take a face location takes the
// kept copy itself.
void ResetBoundaryNodes(VyrIQelBoundaryMesh* boundary)
{
  int count = 0;
  VyrQelStNode** nodes = nullptr;
  VyrQel2DPointOnSupport* points = nullptr;
  boundary->GetNodes(count, nodes, points);
  for (int i = 0; nodes && points && i < count; ++i)
  {
    if (!nodes[i])
      continue;
    const VyrQelPointOnSupport* own = nodes[i]->GetPosition();
    const std::unique_ptr<VyrQelPointOnSupport> reset(own ? own->Clone() : nullptr);
    auto* onFace = dynamic_cast<VyrQel2DPointOnSupport*>(reset.get());
    if (!onFace)
    {
      nodes[i]->SetPosition(&points[i]);
      continue;
    }
    *onFace = points[i];
    if (onFace->GetSupportDimension() == 1)
      onFace->LocateOnSupport(nullptr, kAlongTheEdgeOnly);
    nodes[i]->SetPosition(onFace);
  }
}

// The common checks of the three operations: 0 when they may go on.
HRESULT Refuse(VyrIQelBoundaryMesh* boundary, VyrQelF2DMesher* mesher, double meshSize, bool needsStudio,
               VyrIQelStPartition*& face, VyrIQelStudio*& studio)
{
  face = nullptr;
  studio = nullptr;
  if (!boundary || !mesher || meshSize <= 0.0)
    return E_INVALIDARG;
  face = boundary->GetPartition();
  if (!face)
    return VYR_FAIL("the boundary mesh belongs to no partition");
  studio = face->GetStudio();
  if (needsStudio && !studio)
    return VYR_FAIL("the partition of the boundary mesh lies in no studio");
  return S_OK;
}

double NodeDistance(VyrQelStObject* a, VyrQelStObject* b)
{
  double p[3];
  double q[3];
  a->GetCenter(p);
  b->GetCenter(q);
  return (VyrMathVector(p[0], p[1], p[2]) - VyrMathVector(q[0], q[1], q[2])).Norm();
}

// The choice between the front mesh A and the split mesh B that the face holds: S_OK keeps B,
// and A is made again through useA when it wins.
template <typename UseA>
HRESULT ChooseQuadSplitMesh(const Figures& a, const Figures& b, unsigned int tag, UseA&& useA)
{
  if (!a.HasElements())
  {
    Trace(b.HasElements() ? "Full quad mesh failure for domain (%d), try with full split method \n"
                          : "Full quad mesh failure for domain (%d), try with another method \n",
          tag);
    return S_OK;
  }
  if (!b.HasElements())
  {
    Trace("Full quad mesh failure for domain (%d), try with front method \n", tag);
    return useA();
  }
  // A quadrangle flat, concave or folded at a corner spoils a mesh whatever its other figures: the
  // mesh without one is kept.
  if (a.HasFoldedElement() != b.HasFoldedElement())
    return b.HasFoldedElement() ? useA() : S_OK;
  if (a.triangles < b.triangles)
  {
    Trace("Front quad only for domain (%d), NbTria1: %d NbTria2: %d \n", tag, a.triangles, b.triangles);
    return useA();
  }
  if (a.triangles > b.triangles)
    return S_OK;
  if (a.sigma > kCloseStatistics * b.sigma && kLambdaMargin * a.lambda > b.lambda)
    return S_OK;
  if (b.sigma > kCloseStatistics * a.sigma && kLambdaMargin * b.lambda > a.lambda)
  {
    Trace("Front quad only for domain (%d), Sigma1: %f Sigma2: %f \n", tag, a.sigma, b.sigma);
    return useA();
  }
  struct Figure
  {
    double Figures::*value;
    const char* trace;
  };
  constexpr Figure kOrder[] = {
      {&Figures::lambda, "Front quad only for domain (%d), Lambda1: %f Lambda2: %f \n"},
      {&Figures::average, "Front quad only for domain (%d), Average1: %f Average2: %f \n"},
      {&Figures::worst, "Front quad only for domain (%d), Worst1: %f Worst2: %f \n"},
  };
  for (const Figure& figure : kOrder)
  {
    const double first = a.*figure.value;
    const double second = b.*figure.value;
    if (first > kCloseStatistics * second)
      return S_OK;
    if (second > kCloseStatistics * first)
    {
      Trace(figure.trace, tag, first, second);
      return useA();
    }
  }
  return S_OK;
}


// A work studio removed and released once it exists, on every way out.
struct WorkStudio
{
  VyrIQelStudio* studio = nullptr;
  ~WorkStudio() { Drop(); }
  void Drop()
  {
    if (!studio)
      return;
    studio->Remove();
    studio->Release();
    studio = nullptr;
  }
};
}  // namespace

HRESULT VyrEQelFrontStSpec::MeshDomainQuadSplit(VyrIQelBoundaryMesh* boundary, VyrQelF2DMesher* mesher,
                                                double meshSize, VyrIQelSizeMap* sizeMap,
                                                VyrQelExtIStSpec* dedicatedSpec, int& status)
{
  status = 0;
  VyrIQelStPartition* face = nullptr;
  VyrIQelStudio* studio = nullptr;
  VYR_TRY(Refuse(boundary, mesher, meshSize, false, face, studio));
  static const VyrSwitch fullQuadMapped("VyrQelFullQuadMapped");
  static const VyrSwitch fullQuadRemesh("VyrQelFullQuadRemesh");
  const unsigned int tag = face->GetTag();

  // A mapped mesh of the dedicated spec, when it has neither triangle nor bad element, is kept.
  if (dedicatedSpec && !face->GetCurrentSpec(nullptr) && fullQuadMapped.IsOn())
  {
    VyrQelStListOfPartitions edges;
    face->GetFathers(edges);
    VyrQelStListOfPartitions frozen;
    for (int i = 0; i < edges.GetNumberOf(); ++i)
      if (VyrIQelStPartition* edge = edges[i]; edge && edge->GetDimension() == 1 && !edge->IsFrozen())
      {
        edge->Freeze();
        frozen.Add(edge);
      }
    int meshOnly = 1;
    dedicatedSpec->SetLocalSpecification(VyrUnicodeString("MeshOnly"), 1, &meshOnly);
    dedicatedSpec->UpdateMesh(face);
    meshOnly = 0;
    dedicatedSpec->SetLocalSpecification(VyrUnicodeString("MeshOnly"), 1, &meshOnly);
    for (int i = 0; i < frozen.GetNumberOf(); ++i)
      frozen[i]->UnFreeze();
    if (IsMeshed(face))
      Finish(face);
    else
      face->Empty(0);
    const Figures mapped = Analyse(face);
    if (mapped.HasElements() && mapped.triangles == 0 && mapped.bad == 0)
      return S_OK;
  }

  // A: the front in quadrangles only.
  int statusA = 0;
  const HRESULT meshedA = MeshDomainQuadOnly(boundary, mesher, meshSize, sizeMap, statusA);
  if (FAILED(meshedA))
    return meshedA;
  if (statusA != 0 || !IsMeshed(face))
    face->Empty(0);
  const Figures a = Analyse(face);

  // B: the coarse mesh split.
  int statusB = 0;
  const HRESULT meshedB = MeshDomainQuadOnlySplit(boundary, mesher, meshSize, sizeMap, statusB);
  if (FAILED(meshedB))
    return meshedB;
  if (statusB != 0 || !IsMeshed(face))
    face->Empty(0);
  Figures b = Analyse(face);

  if (a.triangles > 0 && b.triangles > 0 && fullQuadRemesh.IsOn())
  {
    int remeshed = 0;
    VyrQelStRemeshAroundTrias(face, remeshed);
    if (remeshed != 0)
    {
      int attempted = 0;
      int executed = 0;
      VyrQelStSplit::SplitQuads(face, attempted, executed, &kSplitFilter, 0, 0);
      b = Analyse(face);
    }
  }

  // The face holds B; A is made again when it wins.
  auto useA = [&]() {
    status = 0;
    return MeshDomainQuadOnly(boundary, mesher, meshSize, sizeMap, status);
  };
  status = statusB;
  const HRESULT chosen = ChooseQuadSplitMesh(a, b, tag, useA);
  if (FAILED(chosen))
    return chosen;
  // A flat, concave or folded quadrangle left on the face is no sound mesh, whichever way made it:
  // the face counts as failed, so that the remeshing of failed faces takes it up.
  if (status == 0 && IsMeshed(face) && Analyse(face).HasFoldedElement())
  {
    Trace("Full quad mesh failure for domain (%d), flat or folded quadrangle \n", tag);
    face->Empty(0);
    status = 1;
  }
  return chosen;
}

HRESULT VyrEQelFrontStSpec::MeshDomainQuadOnly(VyrIQelBoundaryMesh* boundary, VyrQelF2DMesher* mesher,
                                               double meshSize, VyrIQelSizeMap* sizeMap, int& status)
{
  status = 0;
  VyrIQelStPartition* face = nullptr;
  VyrIQelStudio* studio = nullptr;
  VYR_TRY(Refuse(boundary, mesher, meshSize, true, face, studio));
  studio->ActivateSupport(face);
  const bool wasEmpty = face->IsEmpty() != 0;
  face->Empty(0);
  if (!wasEmpty)
    ResetBoundaryNodes(boundary);

  status = mesher->Mesh(boundary, meshSize, kQuadOnlyMethod, sizeMap, 1);
  if (status != 0 || !IsMeshed(face))
    face->Empty(0);
  MarkNoSimplex(face);
  Finish(face);
  return S_OK;
}

HRESULT VyrEQelFrontStSpec::MeshDomainQuadOnlySplit(VyrIQelBoundaryMesh* boundary, VyrQelF2DMesher* mesher,
                                                    double meshSize, VyrIQelSizeMap* sizeMap, int& status)
{
  status = 0;
  VyrIQelStPartition* face = nullptr;
  VyrIQelStudio* studio = nullptr;
  VYR_TRY(Refuse(boundary, mesher, meshSize, true, face, studio));
  studio->ActivateSupport(face);
  const bool wasEmpty = face->IsEmpty() != 0;
  face->Empty(0);

  // Every boundary edge must carry an even number of mesh edges, a short contour at least six.
  {
    VyrQelStListOfPartitions contours;
    int* starts = nullptr;
    const int count = face->GetContours(contours, starts, 0);
    bool even = true;
    for (int k = 0; k < count && even; ++k)
    {
      const int first = starts[k];
      const int end = k + 1 < count ? starts[k + 1] : contours.GetNumberOf();
      int total = 0;
      for (int i = first; i < end; ++i)
      {
        const int edges = contours[i] ? contours[i]->GetNumberOf(VyrQelStTypeEdge) : 0;
        even = even && edges % 2 == 0;
        total += edges;
      }
      if (end - first < kShortContour && total < kMinEdgesOfShortContour)
        even = false;
    }
    delete[] starts;
    if (!even)
    {
      status = 1;
      return S_FALSE;
    }
  }
  if (!wasEmpty)
    ResetBoundaryNodes(boundary);

  // The boundary layers are meshed first; the rest of the boundary is the new boundary mesh.
  auto* inner = new VyrQelStudioBoundaryMesh();
  struct Release
  {
    VyrQelStudioBoundaryMesh*& mesh;
    ~Release()
    {
      if (mesh)
        mesh->Release();
    }
  } releaseInner{inner};
  VyrQelStListOfObjects imposedFaces;
  VyrIQelBoundaryMesh* working = boundary;
  {
    int count = 0;
    int* layerCounts = nullptr;
    double* layerSizes = nullptr;
    bool layers = false;
    boundary->GetContourLayers(count, layerCounts, layerSizes);
    for (int i = 0; layerCounts && i < count; ++i)
      layers = layers || layerCounts[i] >= 1;
    boundary->GetNodeLayers(count, layerCounts, layerSizes);
    for (int i = 0; layerCounts && i < count; ++i)
      layers = layers || layerCounts[i] >= 1;
    inner->SetStudio(studio);
    if (layers)
    {
      const int zone = mesher->MeshBoundaryZone(boundary, meshSize, inner, 1, 0);
      if (zone != 0)
      {
        status = zone;
        return S_FALSE;
      }
      face->GetComposition(VyrQelStTypeFace, imposedFaces);
      working = inner;
    }
  }

  // A work studio on the studio, silent.
  WorkStudio work;
  VyrQelStudioOfMeshServices::BuildWorkStudio(studio, work.studio, nullptr, nullptr);
  if (!work.studio)
    return E_FAIL;
  work.studio->SetVerboseMode(0);

  // The boundary nodes in order, and the boundary edges between them.
  int nodeCount = 0;
  VyrQelStNode** nodes = nullptr;
  VyrQel2DPointOnSupport* points = nullptr;
  working->GetNodes(nodeCount, nodes, points);
  int contourCount = 0;
  int* sizes = nullptr;
  working->GetContours(contourCount, sizes);
  VyrQelStListOfObjects boundaryEdges;
  VyrQelStListOfObjects boundaryNodes;
  {
    int first = 0;
    for (int c = 0; c < contourCount && sizes; ++c)
    {
      for (int i = 0; i < sizes[c]; ++i)
      {
        VyrQelStObject* pair[2] = {nodes[first + i], nodes[first + (i + 1) % sizes[c]]};
        boundaryNodes.Add(pair[0]);
        if (VyrQelStEdge* edge = VyrQelStEdge::Find(2, pair, nullptr))
          boundaryEdges.Add(edge);
      }
      first += sizes[c];
    }
  }
  if (FAILED(VyrQelStudioOfMeshServices::BuildDomains(work.studio, face, boundaryEdges, boundaryNodes)))
  {
    status = 1;
    return S_FALSE;
  }

  // Every second boundary node stands in the work studio; the nodes between become split points.
  std::vector<VyrIQelStPartition*> workPartitions(static_cast<std::size_t>(nodeCount), nullptr);
  for (int i = 0; i < nodeCount; ++i)
    if (VyrQelStNode* copy = nodes[i] ? work.studio->FindStNode(static_cast<void*>(nodes[i])) : nullptr)
      workPartitions[static_cast<std::size_t>(i)] = copy->GetPartition();
  work.studio->Empty(0);
  for (int i = 0; i < nodeCount; i += 2)
    if (VyrIQelStPartition* target = workPartitions[static_cast<std::size_t>(i)])
    {
      VyrQelStObject* copy = nullptr;
      target->Import(nodes[i], copy);
    }

  VyrQelStListOfObjects coarseEdges;
  VyrQelStListOfObjects splitPoints;
  double sum = 0.0;
  double shortest = std::numeric_limits<double>::max();
  double longest = 0.0;
  {
    int first = 0;
    for (int c = 0; c < contourCount && sizes; ++c)
    {
      const int size = sizes[c];
      bool made = false;
      bool failed = size == 0;
      for (int j = 0; j < size && !failed; j += 2)
      {
        const int ia = first + j;
        const int ib = first + (j + 1) % size;
        const int ic = first + (j + 2) % size;
        VyrIQelStPartition* through = workPartitions[static_cast<std::size_t>(ib)];
        if (!through || through->GetDimension() < 1)
        {
          failed = true;
          break;
        }
        VyrQelStObject* mainPair[2] = {nodes[ia], nodes[ic]};
        if (VyrQelStEdge::Find(2, mainPair, nullptr))
        {
          Trace("Full split with shared edge not supported !!!\n");
          failed = true;
          break;
        }
        VyrQelStNode* copies[2] = {work.studio->FindStNode(static_cast<void*>(nodes[ia])),
                                   work.studio->FindStNode(static_cast<void*>(nodes[ic]))};
        if (!copies[0] || !copies[1])
        {
          failed = true;
          break;
        }
        VyrQelStObject* workPair[2] = {copies[0], copies[1]};
        VyrQelStEdge* edge = VyrQelStEdge::Find(2, workPair, through);
        if (!edge && (FAILED(through->CreateEdge(2, copies, edge)) || !edge))
        {
          failed = true;
          break;
        }
        coarseEdges.Add(edge);
        const double length = NodeDistance(copies[0], copies[1]);
        sum += length;
        shortest = std::min(shortest, length);
        longest = std::max(longest, length);
        splitPoints.Add(nodes[ib]);
        made = true;
      }
      if (failed && !made)
      {
        status = 1;
        return S_FALSE;
      }
      first += size;
    }
  }
  const int coarseCount = coarseEdges.GetNumberOf();
  const double mean = coarseCount > 0 ? sum / coarseCount : 0.0;
  if (coarseCount == 0)
    shortest = 0.0;

  // The coarse mesh at twice the size, face by face of the work studio.
  inner->SetStudio(work.studio);
  {
    VyrQelStListOfPartitions partitions;
    work.studio->GetAllPartitions(partitions);
    for (int i = 0; i < partitions.GetNumberOf(); ++i)
    {
      VyrIQelStPartition* coarse = partitions[i];
      if (!coarse || coarse->GetDimension() != 2)
        continue;
      int error = 0;
      if (FAILED(inner->Compute(coarse->GetTag(), error)) || error != 0)
      {
        Trace("MeshDomainQuadOnlySplit BoundaryMesh Fail Part:%d Error:%d \n", static_cast<int>(coarse->GetTag()),
              error);
        break;
      }
      if (sizeMap)
        sizeMap->SetFactor(kCoarseFactor);
      status = mesher->Mesh(inner, kCoarseFactor * meshSize, kQuadDominantMethod, sizeMap, 0);
      if (sizeMap)
        sizeMap->SetFactor(1.0);
    }
  }
  inner->Release();
  inner = nullptr;
  if (work.studio->GetMeshState() != VyrQelStMeshMeshed)
  {
    status = 1;
    return S_FALSE;
  }

  // The coarse mesh goes into the studio, its triangles merged into quadrangles where they may.
  {
    VyrQelStListOfPartitions partitions;
    work.studio->GetAllPartitions(partitions);
    for (int i = 0; i < partitions.GetNumberOf(); ++i)
      if (partitions[i] && partitions[i]->GetDimension() == 1)
        partitions[i]->Freeze();
    work.studio->ReSize(kCoarseFactor);
    work.studio->CheckMeshSizes(mean, shortest, longest, nullptr);
    work.studio->Optimize(0, nullptr, 1);
    for (int i = 0; i < partitions.GetNumberOf(); ++i)
      if (partitions[i] && partitions[i]->GetDimension() == 2)
      {
        int attempted = 0;
        int executed = 0;
        VyrQelStMerge::MergeTrias(partitions[i], attempted, executed, &kSplitFilter, 0, 1, nullptr, 0);
      }
    work.studio->Export(1);
    // Each coarse edge stands for the studio edge between the exported nodes.
    VyrQelStListOfObjects exported;
    for (int i = 0; i < coarseEdges.GetNumberOf(); ++i)
    {
      VyrQelStObject* edge = coarseEdges[i];
      short n = 0;
      VyrQelStObject** ends = edge ? edge->GetFathers(n) : nullptr;
      VyrQelStObject* pair[2] = {ends && n >= 2 ? static_cast<VyrQelStObject*>(ends[0]->GetExported()) : nullptr,
                                 ends && n >= 2 ? static_cast<VyrQelStObject*>(ends[1]->GetExported()) : nullptr};
      VyrQelStEdge* found = pair[0] && pair[1] ? VyrQelStEdge::Find(2, pair, nullptr) : nullptr;
      exported.Add(found ? static_cast<VyrQelStObject*>(found) : edge);
    }
    coarseEdges = exported;
  }
  work.Drop();

  // Every element but the imposed ones is split at the fine boundary nodes.
  VyrQelStFullSplit(face, &splitPoints, &coarseEdges, &imposedFaces);
  if (!IsMeshed(face))
  {
    face->Empty(0);
    status = 1;
    return S_FALSE;
  }
  VyrQelStListOfPartitions below;
  face->GetAllFathers(below);
  double sizeMean = 0.0;
  double sizeMin = 0.0;
  double sizeMax = 0.0;
  VyrQelStComputeSizes(below, sizeMean, sizeMin, sizeMax);
  studio->CheckMeshSizes(sizeMean, sizeMin, sizeMax, nullptr);
  MarkNoSimplex(face);
  Finish(face);
  status = 0;
  return S_OK;
}
