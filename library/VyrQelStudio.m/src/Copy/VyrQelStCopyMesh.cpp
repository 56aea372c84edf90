/*
 * Copies the mesh of a source partition onto a target whose boundary can be matched to it.
 * InitializeCopyMesh imports both into a work studio, TopologicalStatus compares the contours and
 * remeshes target contours whose node counts differ, and GeometricalStatus tries the analysis's
 * candidates on the work copy and chooses one by its ratings. Execute runs the checks still
 * missing, builds the chosen mesh and exports it. _Status carries the result from step to step,
 * and _Positions and the matched lists hold the chosen copy until Execute uses it.
 */
#include "VyrQelStCopyMesh.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelSort.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStQEInfo.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStServices.h"
#include "VyrQelStVisu.h"
#include "VyrQelStudioSpecServices.h"
#include "VyrQelTraceServices.h"
#include "VyrRawCollint.h"
#include "VyrTrace.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace
{
constexpr double kFirstBest = 2.0;        // worse than any rating
constexpr double kAcceptRatio = 0.9;      // a candidate within this of the best so far is kept
constexpr double kCloseToOne = 1.08;      // a best this near to 1 is too poor to copy
constexpr double kSimilarity = 1.1;       // a source rated this much above the copy is not similar
constexpr int kSourceColour = 247;
constexpr int kTargetColour = 245;
constexpr int kSourceMeshed = 4;          // mesh state of a fully meshed partition

const VyrTrace& Print()
{
  return *VyrQelTraceServices::_Print;
}

// Messages of the copy, framed by empty lines.
void Say(const char* text)
{
  Print().TraPrint("\n%s\n", text);
}

const char* const kNullPointer = "/!\\  Unexpected NULL pointer  /!\\";

// Faces with three nodes count as triangles and the rest, null entries included, as quads. The
// shared node list is emptied for each face so that the nodes of the face before are not counted
// again.
int CountFaces(VyrIQelStPartition* partition, int& triangles, int& quads)
{
  triangles = quads = 0;
  if (!partition)
    return 0;
  VyrQelStListOfObjects faces;
  partition->GetComposition(VyrQelStTypeFace, faces);
  VyrQelStListOfObjects nodes;
  for (VyrQelStObject* face : faces)
  {
    nodes.Reset();
    if (face)
      face->GetComposition(nodes);
    if (nodes.GetNumberOf() == 3)
      ++triangles;
    else
      ++quads;
  }
  return faces.GetNumberOf();
}
}  // namespace

VyrQelStCopyMesh::VyrQelStCopyMesh(VyrIQelStudio* studio) : _Studio(studio) {}

VyrQelStCopyMesh::~VyrQelStCopyMesh()
{
  Reset();
}

HRESULT VyrQelStCopyMesh::SetDumpLevel(int level)
{
  _DumpLevel = level;
  return S_OK;
}

// The trials run on the imported copies, which leaves the caller's partitions alone until Execute.
// When a work studio already exists, the call replaces _Source and _Target but keeps the earlier
// copies and evaluator, and says so with S_FALSE.
HRESULT VyrQelStCopyMesh::InitializeCopyMesh(VyrIQelStPartition* source, VyrIQelStPartition* target)
{
  _Source = source;
  _Target = target;
  if (_WorkStudio)
    return S_FALSE;
  if (!_Studio)
    return E_UNEXPECTED;
  VYR_TRY(VyrQelStServices::NewWorkStudio(_WorkStudio));
  VYR_TRY(_WorkStudio->Initialize(_Studio, nullptr));
  if (!source || !target)
    return E_UNEXPECTED;
  // Each copy keeps the tag of the partition it copies.
  VYR_TRY(_WorkStudio->Import(source, _SourceWork, 1, 1, nullptr));
  VYR_TRY(_WorkStudio->Import(target, _TargetWork, 1, 1, nullptr));
  _QESimulate = new (std::nothrow) VyrQelStQualityEvaluator(_WorkStudio);
  if (!_QESimulate)
    return E_OUTOFMEMORY;
  return S_OK;
}

HRESULT VyrQelStCopyMesh::LoadSimulate(VyrQelStQualityEvaluator* evaluator, VyrIQelStPartition* partition)
{
  if (!evaluator || !partition)
    return E_UNEXPECTED;
  VYR_TRY(evaluator->Init());
  VyrQelStListOfObjects faces;
  VYR_TRY(partition->GetComposition(VyrQelStTypeFace, faces));
  for (VyrQelStObject* face : faces)
    if (face)
      VYR_TRY(evaluator->AddElement(face));
  return S_OK;
}

// A topological result is kept and returned at once, while a geometrical one is replaced by a new
// topological check. The status starts as invalid, so each path that does not prove the opposite
// leaves it so. The faces of _Target are counted now, before Execute empties it, because Dump
// reports them as the state before the copy.
VyrQelStCopyMesh::OpStatus VyrQelStCopyMesh::TopologicalStatus()
{
  if (_Status == TopologicallyValid || _Status == TopologicallyInvalid)
    return _Status;
  _Status = TopologicallyInvalid;
  if (!_TargetWork || !_SourceWork || !_Studio)
    Say(kNullPointer);
  _Analysis.InitializeAnalysis(_WorkStudio);
  _Analysis._DumpLevel = _DumpLevel;

  int compatible = 0;
  IsCompatible(compatible);
  if (compatible && _SourceWork)
  {
    if (_SourceWork->GetMeshState() >= kSourceMeshed)
    {
      _Status = TopologicallyValid;
      if (_Target)
      {
        CountFaces(_Target, _NbTrianglesBefore, _NbQuadsBefore);
      }
      else
      {
        Say(kNullPointer);
        _Status = TopologicallyInvalid;
      }
    }
    else
      Say("TOPOLOGICAL INVALID !");
  }
  return _Status;
}

// The answer is in compatible, not in the result: different contour counts return S_OK with
// compatible at 0. When the counts agree, this does more than test, since it remeshes target
// contours in the work studio until their node counts should fit the source.
HRESULT VyrQelStCopyMesh::IsCompatible(int& compatible)
{
  compatible = 0;
  auto* source = dynamic_cast<VyrQelExtIStPartition2D*>(_SourceWork);
  auto* target = dynamic_cast<VyrQelExtIStPartition2D*>(_TargetWork);
  if (!source || !target)
    return E_UNEXPECTED;
  VyrQelStListOfObjects sourceNodes;
  VyrQelStListOfObjects targetNodes;
  int sourceCount = 0;
  int targetCount = 0;
  int* sourceStarts = nullptr;
  int* targetStarts = nullptr;
  const HRESULT sourceFound = source->ComputeBoundaryComposition(VyrQelStTypeNode, sourceNodes, sourceCount, sourceStarts);
  const std::unique_ptr<int[]> ownedSource(sourceStarts);
  VYR_TRY(sourceFound);
  const HRESULT targetFound = target->ComputeBoundaryComposition(VyrQelStTypeNode, targetNodes, targetCount, targetStarts);
  const std::unique_ptr<int[]> ownedTarget(targetStarts);
  VYR_TRY(targetFound);

  if (sourceCount != targetCount)
  {
    Say("Not same number of source contour and target contour");
    Print().TraPrint("\nSource contours : %d, target contours : %d\n", sourceCount, targetCount);
    Say("Analysis and copy are impossible");
    return S_OK;
  }
  std::vector<int> sourceSizes(static_cast<std::size_t>(sourceCount));
  std::vector<int> targetSizes(static_cast<std::size_t>(targetCount));
  for (int i = 0; i < sourceCount; ++i)
  {
    sourceSizes[static_cast<std::size_t>(i)] = sourceStarts[i + 1] - sourceStarts[i];
    targetSizes[static_cast<std::size_t>(i)] = targetStarts[i + 1] - targetStarts[i];
    Print().TraPrint("\nSourceNodes[%d] = %d\n", i, sourceSizes[static_cast<std::size_t>(i)]);
    Print().TraPrint("\nTargetNodes[%d] = %d\n", i, targetSizes[static_cast<std::size_t>(i)]);
  }
  std::vector<int> sourceOrder(sourceSizes.size());
  std::vector<int> targetOrder(targetSizes.size());
  if (sourceCount > 0 &&
      (FAILED(VyrQelSort::SortTab(sourceCount, sourceSizes.data(), sourceOrder.data(), VyrQelSort::Ascending)) ||
       FAILED(VyrQelSort::SortTab(targetCount, targetSizes.data(), targetOrder.data(), VyrQelSort::Ascending))))
    return VYR_FAIL("the source or target contour sizes cannot be sorted");
  // Contours are paired by rank of size. The order tables are read as indexes into the size
  // tables: source sizes 8, 20, 6 and target sizes 18, 6, 8 give the orders 2, 0, 1 and 1, 2, 0.
  // The pairs are then 6 with 6, 8 with 8 and 20 with 18, so target contour 0 is remeshed to 20.
  for (int k = 0; k < sourceCount; ++k)
  {
    const int wanted = sourceSizes[static_cast<std::size_t>(sourceOrder[static_cast<std::size_t>(k)])];
    const int contour = targetOrder[static_cast<std::size_t>(k)];
    // The result is not judged here: the contour match finds any count still different.
    if (targetSizes[static_cast<std::size_t>(contour)] != wanted)
      ReMeshContour(contour, wanted);
  }
  compatible = 1;
  Say("Number of contour");
  Print().TraPrint("%d\n", sourceCount);
  for (int k = 0; k < sourceCount; ++k)
    Print().TraPrint("Number of nodes in contour %d : %d\n", k,
                     sourceSizes[static_cast<std::size_t>(sourceOrder[static_cast<std::size_t>(k)])]);
  return S_OK;
}

// Spreads count over the edges of one target contour and remeshes the edges whose number changes.
// The contour number comes from ComputeBoundaryComposition and is used here with GetContours, so
// both must number the contours alike.
HRESULT VyrQelStCopyMesh::ReMeshContour(int contour, int count)
{
  if (!_TargetWork || !_WorkStudio)
    return E_UNEXPECTED;
  VyrQelStListOfPartitions contours;
  int* starts = nullptr;
  const int nbContours = _TargetWork->GetContours(contours, starts, 0);
  const std::unique_ptr<int[]> ownedStarts(starts);
  if (!starts || contour < 0 || contour >= nbContours)
    return E_UNEXPECTED;
  const int first = starts[contour];
  // The last contour ends with the list itself, so no offset behind the last start is read.
  const int last = contour + 1 < nbContours ? starts[contour + 1] : contours.GetNumberOf();
  std::vector<VyrIQelStPartition*> edges;
  VyrRawCollint tags;
  for (int i = first; i < last; ++i)
  {
    VyrIQelStPartition* edge = contours[i];
    if (!edge)
      return E_UNEXPECTED;
    edges.push_back(edge);
    tags.Append(static_cast<int>(edge->GetTag()));
  }
  VyrRawCollint counts;
  // Tags and edges were filled side by side, so count k + 1 belongs to edge k. A size that does
  // not fit is refused before an edge has been emptied.
  if (FAILED(VyrQelStudioSpecServices::ComputeDistribution(_WorkStudio, tags, count, counts)) ||
      counts.Size() != static_cast<int>(edges.size()))
    return VYR_FAIL("the contour's distribution does not give one count an edge");
  for (std::size_t k = 0; k < edges.size(); ++k)
  {
    // The counts are numbered from 1.
    const int wanted = counts[static_cast<int>(k) + 1];
    if (edges[k]->GetNumberOf(VyrQelStTypeEdge) == wanted)
      continue;
    edges[k]->Empty(0);
    VyrQelStServices::Mesh1D(edges[k], wanted);
  }
  return S_OK;
}

// Builds each candidate on the work copy, rates it and clears it away again. The status is set to
// invalid before the work starts, so the early returns need not set it. Resetting the analysis
// also clears its studio and dump level, which is why both are set again before it runs.
VyrQelStCopyMesh::OpStatus VyrQelStCopyMesh::GeometricalStatus()
{
  if (_Status == NotComputed)
    TopologicalStatus();
  if (_Status == TopologicallyInvalid)
    return _Status;
  _Status = GeometricallyInvalid;

  // A choice asked again starts from a fresh analysis and no prepared shift: the analysis counts
  // its shifts on, and the matched lists are appended to.
  ResetTarget();
  _Analysis.Reset();
  _Analysis.InitializeAnalysis(_WorkStudio);
  _Analysis._DumpLevel = _DumpLevel;
  if (FAILED(_Analysis.GetMatchPossibilities(_SourceWork, _TargetWork)))
    return _Status;
  if (!_WorkStudio || !_WorkStudio->FindStPartition(_Target))
    return _Status;
  if (!_QESimulate)
  {
    Say("Pointer (_QESimulate) at NULL : not expected");
    return _Status;
  }

  double bestAverage = kFirstBest;
  double bestWorst = kFirstBest;
  int accepted = 0;
  int selected = 0;
  const int possibilities = _Analysis._NbShifts;
  if (possibilities <= 0)
    return _Status;
  for (int i = 0; i < possibilities; ++i)
  {
    if (FAILED(_Analysis.GetMatchingLists(i, _SourceContourNodes, _TargetContourNodes)) || FAILED(ComputeCopy()))
      return _Status;
    _TargetWork->Empty(0);
    if (FAILED(GenerateTargetNodesAndElements(_TargetWork, _Positions.data())))
      return _Status;
    LoadSimulate(_QESimulate, _TargetWork);
    _QESimulate->Evaluate();
    const double average = _QESimulate->GetInfos()->_Average;
    const double worst = _QESimulate->GetInfos()->_Worst;
    if (_DumpLevel != 0)
    {
      Print().TraPrint("\nQuality test with solution %d\n", i);
      Print().TraPrint("Worst   : %f\n", worst);
      Print().TraPrint("Average : %f\n", average);
    }
    // Lower ratings are better, and both must pass. Against a best average of 0.50, an average of
    // 0.55 gives 0.495 and is kept, while 0.56 gives 0.504 and is refused.
    if (bestAverage >= kAcceptRatio * average && bestWorst >= kAcceptRatio * worst)
    {
      ++accepted;
      // Among the kept candidates the average alone decides, and a later one wins a tie. A
      // candidate kept thanks to the tolerance but with a higher average does not become the
      // selected one.
      if (bestAverage >= average)
        selected = i;
      bestAverage = std::min(bestAverage, average);
      bestWorst = std::min(bestWorst, worst);
    }
    else if (_DumpLevel == 1)
      Say("Average and Worst are too large");
    _TargetWork->Empty(0);
    // GetMatchingLists appends, so the lists must be empty before the next candidate.
    ResetTarget();
  }

  if (accepted == 0)
    Say("POSSIBLE SOLUTIONS ALL HAVE HIGH AVERAGE AND HIGH WORST");
  else if (bestWorst * kCloseToOne > 1.0)
    Say("/!\\  Best worst is close to 1 /!\\");
  else if (bestAverage * kCloseToOne > 1.0)
    Say("/!\\  Best average is close to 1 /!\\");
  else
  {
    // The loop has cleared the data of each trial, so the chosen candidate is prepared once more.
    // Its mesh is not built here: Execute generates it from _Positions, so ResetTarget must not
    // run in between.
    _Analysis.GetMatchingLists(selected, _SourceContourNodes, _TargetContourNodes);
    if (SUCCEEDED(ComputeCopy()))
      _Status = GeometricallyValid;
  }
  return _Status;
}

// Runs the checks that have not been made yet, then builds the mesh in the work studio and exports
// it. A stored invalid status ends the call before a mesh is touched.
HRESULT VyrQelStCopyMesh::Execute()
{
  Print().TraPut("\n---------------------------------------\n");
  Print().TraPut("--------- PROCESS MANUAL COPY ---------\n");
  Print().TraPut("---------------------------------------\n");
  if (_Status == NotComputed)
    TopologicalStatus();
  // A shift chosen by a geometric check of the caller is used as it stands.
  if (_Status == GeometricallyInvalid)
  {
    Say("GEOMETRICAL INVALID !");
    return VYR_FAIL("the copy is geometrically invalid");
  }
  if (_Status != TopologicallyValid && _Status != GeometricallyValid)
  {
    Say("TOPOLOGICAL INVALID !");
    return VYR_FAIL("the copy is topologically invalid");
  }
  if (_Status == TopologicallyValid && GeometricalStatus() != GeometricallyValid)
  {
    Say("GEOMETRICAL INVALID !");
    return VYR_FAIL("the copy is geometrically invalid");
  }
  if (_DumpLevel != 0)
    Say("---  Generate New Mesh  ---");
  if (!_Target || !_TargetWork || !_WorkStudio)
    return E_UNEXPECTED;
  _TargetWork->Empty(0);
  VYR_TRY(GenerateTargetNodesAndElements(_TargetWork, _Positions.data()));
  // The caller's target is emptied after the new mesh has been generated in the work copy, so a
  // failed generation leaves its old mesh in place.
  _Target->Empty(0);

  // Edges whose remeshed copy differs from the studio's lose their old mesh.
  VyrQelStListOfPartitions fathers;
  _Target->GetAllFathers(fathers);
  for (VyrIQelStPartition* edge : fathers)
  {
    if (!edge || edge->GetDimension() != 1)
      continue;
    VyrIQelStPartition* copy = _WorkStudio->FindStPartition(edge);
    if (copy && copy->GetNumberOf(VyrQelStTypeEdge) != edge->GetNumberOf(VyrQelStTypeEdge))
      edge->Empty(0);
  }
  // Their copies export their new mesh in place of the old one.
  VyrQelStListOfPartitions workFathers;
  _TargetWork->GetAllFathers(workFathers);
  for (VyrIQelStPartition* edge : workFathers)
  {
    if (!edge || edge->GetDimension() != 1)
      continue;
    auto* exported = static_cast<VyrIQelStPartition*>(edge->GetExported());
    if (!exported)
      return E_UNEXPECTED;
    // Equal edge counts mean that this boundary edge was not remeshed to another number, and it
    // keeps the mesh it has. For the others the elements are marked for export and the nodes are
    // cut loose from the studio nodes they were imported from.
    if (exported->GetNumberOf(VyrQelStTypeEdge) == edge->GetNumberOf(VyrQelStTypeEdge))
      continue;
    VyrQelStListOfObjects objects;
    edge->GetComposition(VyrQelStTypeEdge, objects);
    for (VyrQelStObject* object : objects)
      if (object)
        object->Exportable(1);
    objects.Reset();
    edge->GetComposition(VyrQelStTypeNode, objects);
    for (VyrQelStObject* node : objects)
    {
      if (!node)
        return E_UNEXPECTED;
      // The node's link to the studio object it stood for (not its chain in the partition).
      if (node->GetExported())
        _WorkStudio->UnRegister(node);
      node->SetExported(nullptr);
    }
  }
  return _WorkStudio->Export(0);
}

// Gives 1 for a stored topological failure and 2 for a geometrical one, without computing a status
// itself. Otherwise it rates the meshes of _Source and _Target in the caller's studio, not the
// work copies, so the comparison concerns the copy only once Execute has exported it.
HRESULT VyrQelStCopyMesh::Check(int& status)
{
  status = 0;
  if (_Status == TopologicallyInvalid)
  {
    Say("Topological INVALID TRACE CHECK");
    status = 1;
    return S_OK;
  }
  if (_Status == GeometricallyInvalid)
  {
    Say("Geometrical INVALID TRACE CHECK");
    status = 2;
    return S_OK;
  }
  if (!_Studio)
    return E_UNEXPECTED;
  if (!_Source || !_Target)
    return E_UNEXPECTED;
  VyrQelStQualityEvaluator evaluator(_Studio);
  VYR_TRY(LoadSimulate(&evaluator, _Source));
  evaluator.Evaluate();
  // The ratings are read out now because the same evaluator is loaded again with the target.
  const double sourceAverage = evaluator.GetInfos()->_Average;
  const double sourceWorst = evaluator.GetInfos()->_Worst;
  if (_DumpLevel != 0)
  {
    Print().TraPrint("\nSource average : %f\n", sourceAverage);
    Print().TraPrint("Source worst   : %f\n", sourceWorst);
  }
  VYR_TRY(LoadSimulate(&evaluator, _Target));
  evaluator.Evaluate();
  const double targetAverage = evaluator.GetInfos()->_Average;
  const double targetWorst = evaluator.GetInfos()->_Worst;
  if (_DumpLevel != 0)
  {
    Print().TraPrint("\nTarget average : %f\n", targetAverage);
    Print().TraPrint("Target worst   : %f\n", targetWorst);
  }
  if (sourceAverage > kSimilarity * targetAverage)
  {
    if (_DumpLevel != 0)
      Say("Target average not similar to source average");
    status = 2;
  }
  else if (sourceWorst > kSimilarity * targetWorst)
  {
    if (_DumpLevel != 0)
      Say("Target worst not similar to source worst");
    status = 2;
  }
  return S_OK;
}

// Level 2 prints the paired nodes and nothing else; other levels print the summary. The figures
// after the copy come from the work target, which GeometricalStatus leaves empty, so they describe
// the new mesh after Execute has generated it. The figures before the copy were stored by
// TopologicalStatus.
HRESULT VyrQelStCopyMesh::Dump()
{
  if (_DumpLevel == 2)
  {
    Say("--------- Matching nodes coordinates ---------");
    Print().TraPut("\t      Source nodes (red) \t\t\t    Target nodes (blue)\n");
    const int count = std::min(_SourceContourNodes.GetNumberOf(), _TargetContourNodes.GetNumberOf());
    for (int j = 0; j < count; ++j)
    {
      auto* s = static_cast<VyrQelStNode*>(_SourceContourNodes[j]);
      auto* t = static_cast<VyrQelStNode*>(_TargetContourNodes[j]);
      if (!s || !t)
        continue;
      const double* a = s->GetCoordinates();
      const double* b = t->GetCoordinates();
      Print().TraPrint("node %d : %f, %f, %f              %f, %f, %f\n", j, a[0], a[1], a[2], b[0], b[1], b[2]);
    }
    return S_OK;
  }
  int sourceTriangles = 0;
  int sourceQuads = 0;
  int targetTriangles = 0;
  int targetQuads = 0;
  const int sourceFaces = CountFaces(_SourceWork, sourceTriangles, sourceQuads);
  const int targetFaces = CountFaces(_TargetWork, targetTriangles, targetQuads);
  Say("--------- SUMMARY ---------");
  Print().TraPrint("Number of contours : source %d, target %d\n", _Analysis._NbSourceContours,
                   _Analysis._NbTargetContours);
  Print().TraPrint("Source : %d faces, %d triangles, %d quads\n", sourceFaces, sourceTriangles, sourceQuads);
  Print().TraPrint("Target after copy  : %d faces, %d triangles, %d quads\n", targetFaces, targetTriangles, targetQuads);
  Print().TraPrint("Target before copy : %d faces, %d triangles, %d quads\n", _NbTrianglesBefore + _NbQuadsBefore,
                   _NbTrianglesBefore, _NbQuadsBefore);
  return S_OK;
}

// Both nodes of a pair are shown with the same number j, so they can be matched by eye. Unlike in
// Dump, one null end does not hide the other.
HRESULT VyrQelStCopyMesh::VisuAnalyzeManualCopy()
{
  if (_DumpLevel == 2)
    Say("-->Nodes visualization");
  if (!_Visu)
    return S_OK;
  const int count = std::min(_SourceContourNodes.GetNumberOf(), _TargetContourNodes.GetNumberOf());
  for (int j = 0; j < count; ++j)
  {
    VyrQelStObject* s = _SourceContourNodes[j];
    VyrQelStObject* t = _TargetContourNodes[j];
    if (s)
      _Visu->ShowObject(s, kSourceColour, j, 0, 0);
    if (t)
      _Visu->ShowObject(t, kTargetColour, j, 0, 0);
  }
  return S_OK;
}

// Deletes the points, which _Positions owns, and empties the data of one prepared copy. The
// status, the work partitions and their meshes stay, so it can run between two candidates.
HRESULT VyrQelStCopyMesh::ResetTarget()
{
  for (VyrQelPointOnSupport* point : _Positions)
    delete point;
  _Positions.clear();
  _Nodes.clear();
  _NeighbourStart.clear();
  _Neighbours.clear();
  _Weights.clear();
  _PatternStart.clear();
  _PatternNodes.clear();
  _Displacements.clear();
  _Coordinates.clear();
  _SourceNodes.Reset();
  _NbSourceNodes = 0;
  _NbFaces = 0;
  _SourceContourNodes.Reset();
  _TargetContourNodes.Reset();
  return S_OK;
}

// The evaluator was built on the work studio and the analysis points to partitions in it, so both
// are let go before the studio is removed and released. The caller's studio is merely forgotten,
// not released. With _Studio at null, InitializeCopyMesh fails until it is set again.
HRESULT VyrQelStCopyMesh::Reset()
{
  ResetTarget();
  _Source = _Target = _SourceWork = _TargetWork = nullptr;
  _Studio = nullptr;
  delete _QESimulate;
  _QESimulate = nullptr;
  _Status = NotComputed;
  _Analysis.Reset();
  if (_WorkStudio)
  {
    _WorkStudio->Remove();
    _WorkStudio->Release();
    _WorkStudio = nullptr;
  }
  _DumpLevel = 0;
  return S_OK;
}
