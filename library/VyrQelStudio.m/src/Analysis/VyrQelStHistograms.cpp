// Histograms of a finished studio mesh and the mesh-flow key figures, printed on the print trace
// channel: freedom of bad elements and of triangles, normalised edge lengths, angle distortion,
// node degrees and node irregularity. Nothing in the mesh changes.
#include "VyrIQelConnectivity.h"
#include "VyrIQelSizeMap.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStAnalyzeMesh.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStTools.h"
#include "VyrQelStVisu.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace
{
constexpr const char* kSeparator = "-----------------------\n";
constexpr int kIrregularTriaColour = 243;
constexpr int kRegularTriaColour = 242;
// The first two colours are the same numbers as those of the trias display, so objects shown by
// both histograms cannot be told apart by colour.
constexpr int kThreeQuadsColour = 242;
constexpr int kFiveQuadsColour = 243;
constexpr int kTriaTwoQuadsColour = 247;
// Degrees 0 to 7 have a bin each, and the last bin, index 8, collects 8 and above.
constexpr int kDegreeBins = 9;
constexpr int kMaxIrregularityBin = 4;

// The length is the value returned by Direction; the vector it fills is not used.
double EdgeLength(const VyrQelStEdge* edge)
{
  double direction[3];
  return edge->Direction(direction);
}

// A percentage, with 0 for an empty whole so that no caller has to guard the division. Share(3, 8)
// gives 3 * 100 / 8 = 37.5.
float Share(int part, int whole) { return whole > 0 ? static_cast<float>(part) * 100.0f / whole : 0.0f; }

// The title must end with its own line break, because the separator is written straight after it.
void Title(VyrTrace* print, const char* title)
{
  print->TraPut("\n");
  print->TraPut(title);
  print->TraPut(kSeparator);
}

// Constrained nodes V and edges E of a face: those lying on a geometric curve or vertex.
void CountConstrained(VyrQelStObject* face, VyrQelStListOfObjects& nodes, VyrQelStListOfObjects& edges, int& v,
                      int& e)
{
  // The callers reuse the same two lists for every face, so they are emptied before being filled.
  nodes.Reset();
  edges.Reset();
  face->GetNodesAndEdges(nodes, edges);
  v = 0;
  e = 0;
  // One index serves both lists, which relies on a face having as many edges as nodes, as any
  // closed polygon does: 3 and 3 for a triangle.
  for (int i = 0; i < nodes.GetNumberOf(); ++i)
  {
    if (nodes[i] && nodes[i]->GetSupportDimension() < 2)
      ++v;
    if (edges[i] && edges[i]->GetSupportDimension() < 2)
      ++e;
  }
}

// A studio without a visualisation simply shows nothing, so the histograms can colour objects
// without testing for it.
void ShowObject(VyrIQelStudio* studio, VyrQelStObject* object, int colour)
{
  if (VyrQelStVisu* visu = studio->GetVisu())
    visu->ShowObject(object, colour, -1, 0, 0);
}

// The size map's value at a node, placed on its surface partition when it is not a surface point.
bool SizeAt(VyrIQelSizeMap* sizeMap, VyrQelStNode* node, VyrIQelStPartition* surface, double& size)
{
  // Returns false whenever no surface point can be obtained, and the caller then falls back to the
  // global mesh size.
  VyrQelPointOnSupport* point = node ? node->GetPosition() : nullptr;
  if (!point)
    return false;
  if (!point->Is2DPointOnSupport())
  {
    VyrQelPointOnSupport* work = surface ? surface->GetWorkPoint() : nullptr;
    if (!work)
      return false;
    // The node itself is not moved: its coordinates go into the partition's work point, which is
    // then located on the surface. Whatever the work point held before is lost.
    work->SetCoordinates(point->GetCoordinates());
    work->LocateOnSupport(nullptr, 1);
    if (!work->Is2DPointOnSupport())
      return false;
    point = work;
  }
  // The cast holds because both ways here have checked that the point is a 2D point on a support.
  return SUCCEEDED(sizeMap->GetSize(static_cast<const VyrQel2DPointOnSupport*>(point), size));
}

// The length an edge should have: the geometric mean of the sizes at its two ends, or meshSize
// when no size map or no usable value is available. Sizes 2 and 8 give a target of sqrt(16) = 4.
double EdgeTarget(VyrQelStEdge* edge, double meshSize, VyrIQelSizeMap* sizeMap)
{
  if (!sizeMap || edge->GetNbOfFathers() < 2)
    return meshSize;
  VyrIQelStPartition* surface = edge->GetPartition();
  // An edge outside a surface, for example on a curve, borrows the first son of its partition when
  // that son is a surface. Without one, surface is null and only nodes that already hold a surface
  // point can be sized.
  if (surface && surface->GetDimension() != 2)
  {
    unsigned int n = 0;
    VyrIQelStPartition** sons = surface->GetSons(n);
    surface = n > 0 && sons && sons[0] && sons[0]->GetDimension() == 2 ? sons[0] : nullptr;
  }
  double first = 0.0;
  double second = 0.0;
  if (!SizeAt(sizeMap, edge->GetStartNode(), surface, first) || !SizeAt(sizeMap, edge->GetEndNode(), surface, second))
    return meshSize;
  const double target = std::sqrt(first * second);
  // Adding 1.0 detects a target that is zero or negligible next to 1, for which meshSize is
  // returned. The caller divides by this value.
  return target + 1.0 == 1.0 ? meshSize : target;
}

// The rotating-quad configuration of an inner node: 0 for 1 tria + 4 quads, 1 for 0 + 3, 2 for
// 0 + 5, 3 for 1 + 2; -1 for none.
int RotatingKind(VyrQelStNode* node, VyrQelStListOfObjects& faces)
{
  // The four flags come back in another order than the kinds returned: flag 2 gives kind 0, flag 0
  // gives kind 1, flag 1 gives kind 2. The kinds follow the order of the lines printed by the
  // irregularity histogram, so the two must change together.
  int configuration[4] = {0, 0, 0, 0};
  VyrQelStComputeRotatingQuad(node, faces, configuration[0], configuration[1], configuration[2],
                              configuration[3], 0);
  if (configuration[2])
    return 0;
  if (configuration[0])
    return 1;
  if (configuration[1])
    return 2;
  if (configuration[3])
    return 3;
  return -1;
}

// The pattern search is limited to these nodes because a boundary node has only part of a ring of
// faces around it.
bool IsInner(const VyrQelStObject* node) { return VyrQelStObject::GetNbOfBoundary(node) == 0; }
}  // namespace

// Bad faces are classed by how many of their nodes and edges are constrained, which tells how much
// room is left to improve them. The mesh is evaluated even when there is no print channel, and a
// face without a rating ends the whole run with E_UNEXPECTED.
HRESULT VyrQelStBadElementsFreedomHistogram(VyrIQelStudio* studio)
{
  if (!studio)
    return E_INVALIDARG;
  VyrTrace* print = VyrQelTraceServices::_Print;
  const int nbFaces = static_cast<int>(studio->GetNumberOf(VyrQelStTypeFace));
  int bins[17] = {};
  int nbBad = 0;
  VyrQelStQualityEvaluator evaluator(studio);
  VyrQelStListOfObjects nodes(10);
  VyrQelStListOfObjects edges(10);
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
    for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    {
      // The evaluator is restarted for every face, so the number of bad elements read below
      // concerns this face alone.
      evaluator.Init();
      evaluator.AddElement(face);
      evaluator.Evaluate();
      // A face the evaluator cannot take (no element type) has no rating to bin.
      const VyrQelStQEInfo* infos = evaluator.GetInfos();
      if (!infos || infos->_NbElements == 0)
        return E_UNEXPECTED;
      if (infos->_NbBad == 0)
        continue;
      int v = 0;
      int e = 0;
      CountConstrained(face, nodes, edges, v, e);
      // Both counts are packed into one index. A quadrangle with 3 constrained nodes and 2
      // constrained edges goes to 3 + 3 * 2 = 9, and a fully constrained one to 4 + 3 * 4 = 16,
      // the last bin.
      ++bins[std::min(v + 3 * e, 16)];
      ++nbBad;
    }
  if (nbBad == 0 || nbFaces == 0 || !print)
    return S_OK;
  Title(print, "Bad's freedom histogram\n");
  print->TraPrint("  nb bad's = %8d  ( %6.2f %% faces )\n", nbBad, Share(nbBad, nbFaces));
  for (int e = 0; e <= 4; ++e)
    for (int v = e; v <= 4; ++v)
    {
      const int count = bins[v + 3 * e];
      // Constrained edges bring their end nodes, so v equals e only when nothing is constrained or
      // a whole ring of 3 or 4 is. Skipping the other equal pairs also settles a shared index: 4 V
      // + 0 E and 1 V + 1 E both give bin 4, and only the first is printed.
      if (count == 0 || !(v > e || v == 0 || v == 3 || v == 4))
        continue;
      print->TraPrint("    %d V + %d E constrained : %8d  ( %6.2f %% bad's / %6.2f %% faces )\n", v, e, count,
                      Share(count, nbBad), Share(count, nbFaces));
    }
  return S_OK;
}

HRESULT VyrQelStTriasFreedomHistogram(VyrIQelStudio* studio)
{
  if (!studio)
    return E_INVALIDARG;
  VyrTrace* print = VyrQelTraceServices::_Print;
  const int nbFaces = static_cast<int>(studio->GetNumberOf(VyrQelStTypeFace));
  int bins[10] = {};
  int nbTrias = 0;
  int irregular = 0;
  VyrQelStListOfObjects nodes(10);
  VyrQelStListOfObjects edges(10);
  VyrQelStListOfObjects objects(10);
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
    for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    {
      // The fathers of a face are its sides, so this keeps triangles only.
      if (face->GetNbOfFathers() != 3)
        continue;
      int v = 0;
      int e = 0;
      CountConstrained(face, nodes, edges, v, e);
      // A factor of 2 is enough for triangles: 2 V + 1 E gives bin 4 and 3 V + 3 E gives bin 9,
      // the last one.
      ++bins[std::min(v + 2 * e, 9)];
      ++nbTrias;
      int count = 0;
      int type = 0;
      objects.Reset();
      VyrQelStTriasRegularity(static_cast<VyrQelStFace*>(face), count, type, objects);
      if (count != 0)
        ++irregular;
      // Colouring is done while counting, so the triangles are shown even when no print channel is
      // open.
      ShowObject(studio, face, count != 0 ? kIrregularTriaColour : kRegularTriaColour);
    }
  if (nbTrias == 0 || nbFaces == 0 || !print)
    return S_OK;
  Title(print, "Trias freedom histogram\n");
  print->TraPrint("  nb trias = %8d  ( %6.2f %% faces including %d irregular ) \n", nbTrias, Share(nbTrias, nbFaces),
                  irregular);
  for (int e = 0; e <= 3; ++e)
    for (int v = e; v <= 3; ++v)
    {
      const int count = bins[v + 2 * e];
      // Same filter as for the bad elements. Here 3 V + 0 E and the impossible 1 V + 1 E share bin
      // 3, and only the first is printed.
      if (count == 0 || !(v > e || v == 0 || v == 3))
        continue;
      print->TraPrint("    %d V + %d E constrained : %8d  ( %6.2f %% trias / %6.2f %% faces )\n", v, e, count,
                      Share(count, nbTrias), Share(count, nbFaces));
    }
  return S_OK;
}

HRESULT VyrQelStEdgesLengthHistogram(VyrIQelStudio* studio, double meshSize, double minSize)
{
  if (!studio)
    return E_INVALIDARG;
  // Written as negated comparisons so that a NaN size is refused along with zero and negative
  // ones. S_FALSE tells the caller that nothing was computed, without signalling an error.
  if (!(meshSize > 0.0) || !(minSize > 0.0))
    return S_FALSE;
  // Nine inclusive upper bounds delimit ten bins, and the last bin is open. The lines below repeat
  // these bounds as text and must stay in step with them.
  static const double kUpperBounds[] = {0.5, 0.7, 0.8, 0.9, 1.0, 1.1, 1.2, 1.4, 2.0};
  static const char* const kLines[] = {
      "    0.0 < L <= 0.5 : %8d  ( %6.2f %% )\n", "    0.5 < L <= 0.7 : %8d  ( %6.2f %% )\n",
      "    0.7 < L <= 0.8 : %8d  ( %6.2f %% )\n", "    0.8 < L <= 0.9 : %8d  ( %6.2f %% )\n",
      "    0.9 < L <= 1.0 : %8d  ( %6.2f %% )\n", "    1.0 < L <= 1.1 : %8d  ( %6.2f %% )\n",
      "    1.1 < L <= 1.2 : %8d  ( %6.2f %% )\n", "    1.2 < L <= 1.4 : %8d  ( %6.2f %% )\n",
      "    1.4 < L <= 2.0 : %8d  ( %6.2f %% )\n", "    2.0 < L        : %8d  ( %6.2f %% )\n"};
  int bins[10] = {};
  VyrIQelSizeMap* sizeMap = studio->GetSizeMap();
  double smallest = DBL_MAX;
  double largest = 0.0;
  double total = 0.0;
  double deviation = 0.0;
  int nbEdges = 0;
  int nbShort = 0;
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
    for (VyrQelStObject* object = partition->GetFirst(VyrQelStTypeEdge); object; object = object->GetNext())
    {
      auto* edge = static_cast<VyrQelStEdge*>(object);
      const double target = EdgeTarget(edge, meshSize, sizeMap);
      const double length = EdgeLength(edge);
      smallest = std::min(smallest, length);
      largest = std::max(largest, length);
      total += length;
      if (length < minSize)
        ++nbShort;
      const double ratio = length / target;
      // Folds the ratio into 0 to 1 so that too long and too short weigh the same: ratios 2.0 and
      // 0.5 both give q = 0.5 and add 0.25 to the deviation.
      const double q = ratio > 1.0 ? 1.0 / ratio : ratio;
      deviation += (q - 1.0) * (q - 1.0);
      // An edge of zero length falls in no bin but still counts in the number of edges, so the
      // printed bins may add up to less than 100 %.
      if (ratio > 0.0)
      {
        int bin = 0;
        // Stops at the first bound not exceeded. A ratio of 1.3 passes the seven bounds up to 1.2
        // and lands in bin 7, printed as 1.2 < L <= 1.4; above 2.0 the search ends at bin 9.
        while (bin < 9 && ratio > kUpperBounds[bin])
          ++bin;
        ++bins[bin];
      }
      ++nbEdges;
    }
  VyrTrace* print = VyrQelTraceServices::_Print;
  if (nbEdges == 0 || !print)
    return S_OK;
  Title(print, "Edges length ( normalized ) histogram\n");
  for (int bin = 0; bin < 10; ++bin)
    if (bins[bin] > 0)
      print->TraPrint(kLines[bin], bins[bin], Share(bins[bin], nbEdges));
  print->TraPrint("            nb edges : %8d  \n", nbEdges);
  print->TraPrint("  nb edges < MinSize : %8d  ( %6.2f %% )\n", nbShort, Share(nbShort, nbEdges));
  print->TraPut("\n");
  // The first three values are real lengths, unlike the normalised bins above. Lambda is the root
  // mean square of q - 1, so it is 0 when every edge meets its target.
  print->TraPrint("   [ Min, Max, Avg, Lambda ] : [ %8.4f,  %8.4f,  %8.4f, %0.5f ] \n", smallest, largest,
                  total / nbEdges, std::sqrt(deviation / nbEdges));
  return S_OK;
}

// Distortion is the gap in degrees between an interior angle and the ideal one, 60 for a triangle
// and 90 otherwise. It is gathered per angle and not per face, so a quadrangle contributes four
// values.
HRESULT VyrQelStMeshDistortionHistogram(VyrIQelStudio* studio)
{
  if (!studio)
    return E_INVALIDARG;
  static const char* const kLines[] = {
      "           D <= 5.0  : %8d  ( %6.2f %% )\n", "     5.0 < D <= 10.0 : %8d  ( %6.2f %% )\n",
      "    10.0 < D <= 15.0 : %8d  ( %6.2f %% )\n", "    15.0 < D <= 20.0 : %8d  ( %6.2f %% )\n",
      "    20.0 < D <= 25.0 : %8d  ( %6.2f %% )\n", "    25.0 < D <= 30.0 : %8d  ( %6.2f %% )\n",
      "    30.0 < D <= 35.0 : %8d  ( %6.2f %% )\n", "    35.0 < D <= 40.0 : %8d  ( %6.2f %% )\n",
      "    40.0 < D <= 45.0 : %8d  ( %6.2f %% )\n", "    45.0 < D         : %8d  ( %6.2f %% )\n"};
  int bins[10] = {};
  double smallest = 0.0;
  double largest = 0.0;
  double total = 0.0;
  int nbAngles = 0;
  int distorted = 0;
  VyrQelStListOfObjects nodes(10);
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
    for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    {
      VyrIQelConnectivity* connectivity = face->GetConnectivity();
      VyrQelGeometricalEngine* engine = connectivity ? connectivity->GetGeometricalEngine() : nullptr;
      nodes.Reset();
      // A face without an engine, or one that cannot be loaded into it, is left out of all figures
      // and does not stop the histogram.
      if (!engine || FAILED(static_cast<VyrQelStFace*>(face)->LoadGE(engine, nodes)) || !engine->IsLoaded())
        continue;
      int n = 0;
      const double* angles = nullptr;
      if (FAILED(engine->GetNodesInteriorAngles(0, n, angles)) || !angles)
        continue;
      for (int i = 0; i < n; ++i)
      {
        const double a = angles[i];
        const double d = std::fabs(a - (n == 3 ? 60.0 : 90.0));
        // The first angle sets both extremes; the initial 0 would otherwise remain as the minimum.
        if (nbAngles == 0)
          smallest = largest = d;
        smallest = std::min(smallest, d);
        largest = std::max(largest, d);
        total += d;
        ++nbAngles;
        // An angle is distorted when it is more than 30 degrees from the ideal. The limits
        // themselves, 30 and 90 for a triangle and 60 and 120 for a quadrangle, are still
        // accepted.
        if ((n == 3 && (a < 30.0 || a > 90.0)) || (n == 4 && (a < 60.0 || a > 120.0)))
          ++distorted;
        // The upper bound of each bin is inclusive: d = 10 gives ceil(2) - 1 = 1, and d = 12 gives
        // ceil(2.4) - 1 = 2. The first case is tested apart because d = 0 would give -1. Gaps
        // above 45 are held to bin 9 on the next line.
        int bin = d <= 5.0 ? 0 : static_cast<int>(std::ceil(d / 5.0)) - 1;
        bins[std::min(bin, 9)]++;
      }
    }
  VyrTrace* print = VyrQelTraceServices::_Print;
  if (nbAngles == 0 || !print)
    return S_OK;
  double omicron = 0.0;
  // Computed only once it is certain that the figures will be printed.
  VyrQelStAnalyzeMesh::ComputeOmicron(studio, nullptr, omicron);
  Title(print, "Distortion histogram\n");
  // Empty bins are printed here too, unlike in the edge length histogram.
  for (int bin = 0; bin < 10; ++bin)
    print->TraPrint(kLines[bin], bins[bin], Share(bins[bin], nbAngles));
  print->TraPut("\n");
  print->TraPrint("           nb angles : %8d  \n", nbAngles);
  print->TraPrint(" nb distorded angles : %8d  ( %6.2f %% ) \n", distorted, Share(distorted, nbAngles));
  print->TraPut("\n");
  print->TraPrint("[ Min, Max, Avg, Omicron ] : [  %6.2f,  %6.2f,  %6.2f, %0.5f ] \n", smallest, largest,
                  total / nbAngles, omicron);
  return S_OK;
}

// The degree of a node is its number of sons. On request, the faces around inner nodes with a
// rotating pattern are also coloured, whether or not a print channel is open.
HRESULT VyrQelStNodesDegreesHistogram(VyrIQelStudio* studio, int showRotatingQuads)
{
  if (!studio)
    return E_INVALIDARG;
  int bins[kDegreeBins] = {};
  // A high start value that the first node normally replaces; it is not printed when there are no
  // nodes.
  int smallest = 1000;
  int largest = 0;
  int nbNodes = 0;
  VyrQelStListOfObjects faces(10);
  VyrQelStListOfObjects rotating[3] = {VyrQelStListOfObjects(10), VyrQelStListOfObjects(10),
                                       VyrQelStListOfObjects(10)};
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
    for (VyrQelStObject* node = partition->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
    {
      const int degree = node->GetNbOfSons();
      smallest = std::min(smallest, degree);
      largest = std::max(largest, degree);
      ++bins[std::min(degree, kDegreeBins - 1)];
      ++nbNodes;
      if (!showRotatingQuads || !IsInner(node))
        continue;
      const int kind = RotatingKind(static_cast<VyrQelStNode*>(node), faces);
      // Kinds 1, 2 and 3 go to lists 0, 1 and 2, in the order of the colours below. Kind 0, one
      // triangle with four quadrangles, is recognised but not shown.
      const int list = kind == 1 ? 0 : kind == 2 ? 1 : kind == 3 ? 2 : -1;
      if (list >= 0)
        rotating[list].Add(faces);
    }
  if (showRotatingQuads)
  {
    const int colours[3] = {kThreeQuadsColour, kFiveQuadsColour, kTriaTwoQuadsColour};
    for (int list = 0; list < 3; ++list)
    {
      // A face touching two nodes of the same pattern is collected twice, and this makes it drawn
      // once per list. A face present in two lists is still shown for each, the later list last.
      rotating[list].RemoveDuplicates();
      for (VyrQelStObject* face : rotating[list])
        ShowObject(studio, face, colours[list]);
    }
  }
  VyrTrace* print = VyrQelTraceServices::_Print;
  if (nbNodes == 0 || !print)
    return S_OK;
  Title(print, "Nodes degrees histogram\n");
  print->TraPrint("  nb nodes = %8d\n", nbNodes);
  for (int degree = 0; degree < kDegreeBins - 1; ++degree)
    if (bins[degree] > 0)
      print->TraPrint("    degree %d  : %8d  ( %6.2f %% )\n", degree, bins[degree], Share(bins[degree], nbNodes));
  // The last bin is printed apart because its label needs a plus sign: it mixes degree 8 with
  // everything above.
  if (bins[kDegreeBins - 1] > 0)
    print->TraPrint("    degree %d+ : %8d  ( %6.2f %% )\n", kDegreeBins - 1, bins[kDegreeBins - 1],
                    Share(bins[kDegreeBins - 1], nbNodes));
  print->TraPrint("  min degree = %2d\n", smallest);
  print->TraPrint("  max degree = %2d\n", largest);
  return S_OK;
}

HRESULT VyrQelStNodesRegularityHistogram(VyrIQelStudio* studio)
{
  if (!studio)
    return E_INVALIDARG;
  // Each of the patterns looked for contains quadrangles, so a mesh of simplices alone skips the
  // search.
  const bool classify = !studio->IsSimplexOnly();
  // Bins -4 to +4 at index irregularity + 4.
  int bins[2 * kMaxIrregularityBin + 1] = {};
  int byDimension[3] = {};
  int kinds[4] = {};
  int smallest = 0;
  int largest = 0;
  int irregular = 0;
  VyrQelStListOfObjects faces(10);
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
  {
    const int dimension = partition->GetDimension();
    for (VyrQelStObject* node = partition->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
    {
      int r = 0;
      VyrQelStAnalyzeMesh::ComputeMeshRegularity(static_cast<VyrQelStNode*>(node), r);
      // Regular nodes are left out from here on, so the percentages printed below are shares of
      // the irregular nodes, not of all nodes.
      if (r == 0)
        continue;
      if (r < 0)
      {
        smallest = std::min(smallest, r);
        // Values beyond 4 on either side are held to the end bins: r = -6 goes to 4 - 4 = 0, while
        // r = 3 goes to 4 + 3 = 7 in the other branch. The true extremes are kept apart in
        // smallest and largest.
        ++bins[kMaxIrregularityBin - std::min(-r, kMaxIrregularityBin)];
      }
      else
      {
        largest = std::max(largest, r);
        ++bins[kMaxIrregularityBin + std::min(r, kMaxIrregularityBin)];
      }
      ++irregular;
      // The test keeps the index within the three counters. A node of any other dimension still
      // counts as irregular.
      if (dimension >= 0 && dimension <= 2)
        ++byDimension[dimension];
      if (classify && IsInner(node))
      {
        const int kind = RotatingKind(static_cast<VyrQelStNode*>(node), faces);
        if (kind >= 0)
          ++kinds[kind];
      }
    }
  }
  VyrTrace* print = VyrQelTraceServices::_Print;
  if (irregular == 0 || !print)
    return S_OK;
  Title(print, "Nodes irregularity histogram\n");
  print->TraPrint("  nb irregular nodes = %8d ( 0d:%6.2f %%  1d:%6.2f %%  2d:%6.2f %% ) \n", irregular,
                  Share(byDimension[0], irregular), Share(byDimension[1], irregular),
                  Share(byDimension[2], irregular));
  // The shares of the patterns are relative to the nodes that matched one, not to all irregular
  // nodes, so the printed lines add up to 100 %.
  const int allKinds = kinds[0] + kinds[1] + kinds[2] + kinds[3];
  static const char* const kKindLines[] = {
      "  1 tria + 4 quads  = %8d ( %6.2f %% ) \n", "  0 tria + 3 quads  = %8d ( %6.2f %% ) \n",
      "  0 tria + 5 quads  = %8d ( %6.2f %% ) \n", "  1 tria + 2 quads  = %8d ( %6.2f %% ) \n"};
  for (int kind = 0; kind < 4; ++kind)
    if (kinds[kind] > 0)
      print->TraPrint(kKindLines[kind], kinds[kind], Share(kinds[kind], allKinds));
  for (int r = -kMaxIrregularityBin; r <= kMaxIrregularityBin; ++r)
  {
    const int count = bins[r + kMaxIrregularityBin];
    if (r == 0 || count == 0)
      continue;
    // The end bins carry a sign after the number, as in -4- and +4+, because they also hold
    // stronger irregularities.
    const char* line = r == -kMaxIrregularityBin ? "    irregularity -%d- : %8d  ( %6.2f %% )\n"
                       : r < 0                  ? "    irregularity -%d  : %8d  ( %6.2f %% )\n"
                       : r < kMaxIrregularityBin ? "    irregularity +%d  : %8d  ( %6.2f %% )\n"
                                                 : "    irregularity +%d+ : %8d  ( %6.2f %% )\n";
    print->TraPrint(line, std::abs(r), count, Share(count, irregular));
  }
  // smallest never rises above 0, so its negation can be compared with largest to give the
  // greatest magnitude on either side.
  print->TraPrint("  max irregularity  = %2d\n", std::max(-smallest, largest));
  double sigma = 0.0;
  VyrQelStAnalyzeMesh::ComputeMeshRegularity(studio, sigma);
  // The value printed if the computation leaves delta unset.
  double delta = -1.0;
  VyrQelStAnalyzeMesh::ComputeDelta(studio, nullptr, 5, delta, 0);
  print->TraPut("\n");
  print->TraPrint("   [ Sigma, Delta ] : [ %0.5f, %0.5f ] \n", sigma, delta);
  return S_OK;
}

HRESULT VyrQelStDumpMeshFlowKPIs(VyrIQelStudio* studio, double targetSize)
{
  if (!studio)
    return E_INVALIDARG;
  VyrQelStAnalyzeMesh::IntFigures counts;
  VyrQelStAnalyzeMesh::DoubleFigures ratios;
  VyrQelStAnalyzeMesh::ComputeMeshFlowKPIs(studio, counts, ratios, targetSize);
  // Looks a figure up without inserting it, so a name that was not computed prints as 0. The names
  // must match the keys of the analysis to the letter, including their spelling and the leading
  // percent sign.
  auto count = [&](const char* name) {
    const auto found = counts.find(VyrString(name));
    return found == counts.end() ? 0 : found->second;
  };
  auto ratio = [&](const char* name) {
    const auto found = ratios.find(VyrString(name));
    return found == ratios.end() ? 0.0 : found->second;
  };
  VyrTrace* print = VyrQelTraceServices::_Print;
  if (!print)
    return S_OK;
  print->TraPut("Mesh flow KPIs\n");
  print->TraPrint("NbBads  :  %7d ( %6.2f%% bads  %6.2f%% length %6.2f%% distortion ) \n", count("NbBad"),
                  ratio("% Bad"), ratio("% PoorSize"), ratio("% Distorded"));
  print->TraPrint("NbElems :  %7d ( %6.2f%% irregular )\n", count("NbElem"), ratio("% Irregular"));
  print->TraPrint("NbQuads :  %7d ( %6.2f%% rotating )\n", count("NbQuad"), ratio("% RotatingQuad"));
  print->TraPrint("NbTrias :  %7d ( %6.2f%% trias %6.2f%% shared )\n", count("NbTria"), ratio("% Tria"),
                  ratio("% SharedTria"));
  print->TraPrint("Sigma   :  %0.5f\n", ratio("Sigma"));
  print->TraPrint("Lambda  :  %0.5f\n", ratio("Lambda"));
  print->TraPrint("Delta   :  %0.5f\n", ratio("Delta"));
  print->TraPrint("Omicron :  %0.5f\n", ratio("Omicron"));
  return S_OK;
}
