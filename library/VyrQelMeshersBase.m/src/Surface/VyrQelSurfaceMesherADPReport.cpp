// The surface mesher's report, warnings and statistics: the short report shown to the user, the
// geometric warnings of the mesher's algorithm, the developer statistics tables of the surface mesh
// and of the methods that meshed each domain, and the elements that the weld specs meshed, handed
// back to their local specifications.
#include "VyrQelSurfaceMesherADP.h"

#include "VyrEQelAdvancedMesherErrorsManager.h"
#include "VyrHandle.h"
#include "VyrMathBox.h"
#include "VyrMathPoint.h"
#include "VyrQelErrorServices.h"
#include "VyrQelGeomError.h"
#include "VyrQelStEdge.h"
#include "VyrSwitch.h"
#include "VyrIQelAdvancedMesherErrorsManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelParameterAccess.h"
#include "VyrIQelStudio.h"
#include "VyrMsgCatalog.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrIQelStPartition.h"
#include "VyrQelList.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMeshState.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelStudioBase.h"
#include "VyrQelTraceServices.h"
#include "VyrRawCollint.h"
#include "VyrString.h"
#include "VyrQelUnitsServices.h"
#include "VyrUnicodeString.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelLocalSpecificationPrivate.h"
#include "VyrIQelMesh.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelTopology.h"
#include "VyrIQelTopologyCheckQuality.h"
#include "VyrQelEQCManager.h"
#include "VyrQelEQCManagerServices.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelMeshServices.h"
#include "VyrQelStAnalyzeMesh.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStSubGeometryEngine.h"
#include "VyrQelStTools.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrQelTopologyServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace
{
// The short report builds its lines from this catalog through Message, and the geometric warnings
// of DisplayAlgoError name the same catalog when they create their errors.
constexpr const char* kReportCatalog = "VyrQelStudioError";
constexpr std::size_t kLineSize = 80;  // a longer line is cut to 79 characters

// A null parameter selects the catalog call without parameters. Otherwise the single string is
// passed as a span of length one over the caller's object, which has to live until the call
// returns.
VyrUnicodeString Message(const char* key, const VyrUnicodeString* parameter = nullptr)
{
  if (parameter)
    return VyrMsgCatalog::BuildMessage(kReportCatalog, key, std::span<const VyrUnicodeString>(parameter, 1));
  return VyrMsgCatalog::BuildMessage(kReportCatalog, key);
}

// A catalog message used as a format, in a line of at most 79 characters.
template <class... Values>
VyrUnicodeString FormatLine(const VyrUnicodeString& format, Values... values)
{
  // snprintf ends the text with a null character even when it cuts it, so the buffer can be read
  // as a C string whatever the length of the message.
  char line[kLineSize] = {};
  // With no values the message is itself an argument of "%s", so a percent sign in its text is
  // printed as it stands and is not taken for a conversion.
  if constexpr (sizeof...(Values) == 0)
    std::snprintf(line, sizeof line, "%s", format.ConvertToChar());
  else
  {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    // The format comes from the catalog at run time, so the compiler cannot check it. The
    // conversions in the message must match the values in type and order: a double and then a C
    // string for "Size", an int for the count lines.
    std::snprintf(line, sizeof line, format.ConvertToChar(), values...);
#pragma GCC diagnostic pop
  }
  return VyrUnicodeString(line);
}

// "\n" and the message of a count, the count being both its parameter and its format's number.
void AppendCountLine(VyrUnicodeString& report, const char* key, int count)
{
  // A catalog text may take the count in either way. For a count of 12 the parameter is "12" and
  // the format value is 12; if the built message has no conversion left, snprintf ignores the
  // extra int.
  const VyrUnicodeString number(std::to_string(count).c_str());
  report += "\n";
  report += FormatLine(Message(key, &number), count);
}

// The specification type that WriteSpecResult asks the specs manager for; it has to match the
// registered type name exactly.
constexpr const char* kWeldSpecType = "VyrQelExternalCurveWeldLocalSpec";
constexpr int kDeltaLayers = 5;

// The rows of one statistics section. Rows without a fixed number take the next column after the
// highest one the section had when it was opened; a value is written only while the table is active.
class StatsSection
{
public:
  // With a highest column of 7 the first Next writes column 8. The number is read once, here, so
  // rows added to the section by other code afterwards do not move it. A null table starts at 1
  // and At then writes nothing.
  StatsSection(VyrQelStatsTraces* stats, const char* name)
    : _stats(stats), _name(name), _next(stats ? stats->GetMaxColumnNumber(name) + 1 : 1)
  {
  }

  // The weight is the name of another attribute, as with Lambda, which is averaged over
  // "NbStEdges". At leaves _next alone, so a fixed column does not shift the rows that Next
  // numbers.
  void At(int column, const char* attribute, double value, const char* aggregation = "SUM",
          const char* weight = "", int weightFlag = 1, bool display = false)
  {
    if (_stats && _stats->IsActive())
      _stats->AddColumnAttrValue(_name, column, attribute, value, aggregation, weight, weightFlag, display);
  }
  void Next(const char* attribute, double value, const char* aggregation = "SUM", const char* weight = "",
            int weightFlag = 1, bool display = false)
  {
    // The column is used up even when the table is inactive and the value is dropped, so the
    // numbering depends on the order of the calls and not on the state of the table.
    At(_next++, attribute, value, aggregation, weight, weightFlag, display);
  }
  // Takes no column number, so the rows around it stay consecutive. It suits a figure such as
  // "NbStEdges", which serves as the weight of another row.
  void Unnumbered(const char* attribute, double value, const char* aggregation = "SUM", const char* weight = "",
                  int weightFlag = 1)
  {
    At(VyrQelStatsTraces::kUnnumbered, attribute, value, aggregation, weight, weightFlag);
  }

private:
  // Neither pointer is owned. The table has to outlive the section, and so does the name, for
  // which the callers pass string literals.
  VyrQelStatsTraces* _stats;
  const char* _name;
  int _next;
};

// The measures of a studio mesh that the statistics tables show.
struct MeshMeasures
{
  int edges = 0;        // studio edges
  int belowMinimum = 0;  // edges shorter than the minimum size
  int aboveMaximum = 0;  // edges longer than the maximum size
  double lambda = 0.0;
  double delta = 0.0;
  // The irregularity is signed and its magnitude is counted. A node of -3 adds to both nodes2 and
  // nodes3, so nodes3 is never above nodes2.
  int nodes2 = 0;  // nodes of irregularity 2 or more
  int nodes3 = 0;  // and of 3 or more
  int triangles = 0;
  int irregularTriangles = 0;
  int domains = 0;  // of the structured irregularities
  int regularFaces = 0;
  int irregularFaces = 0;
  int nonImprovableFaces = 0;
  int improvableFaces = 0;
};

// Gathers the figures in one place so that the sections written from them agree. The edge figures
// and delta come from whole-studio calls, the node and triangle counts from a walk over the
// partitions, and the face classes from a last whole-studio call.
MeshMeasures Measure(VyrIQelStudio* studio)
{
  MeshMeasures measures;
  // An output that ComputeMeshLambda requires; the mean length is not kept in the measures.
  double meanLength = 0.0;
  VyrQelStAnalyzeMesh::ComputeMeshLambda(studio, studio->GetMeshSize(), studio->GetMinMeshSize(1),
                                         studio->GetMaxMeshSize(1), measures.edges, measures.belowMinimum,
                                         measures.aboveMaximum, meanLength, measures.lambda, studio->GetSizeMap());
  VyrQelStAnalyzeMesh::ComputeDelta(studio, nullptr, kDeltaLayers, measures.delta, 0);

  // One working list serves all the triangles and is reset before each of them, so the objects
  // found for one triangle are not carried over to the next.
  VyrQelStListOfObjects objects(10);
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
  {
    for (VyrQelStObject* node = partition->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
    {
      int irregularity = 0;
      VyrQelStAnalyzeMesh::ComputeMeshRegularity(static_cast<VyrQelStNode*>(node), irregularity, nullptr, nullptr);
      measures.nodes2 += std::abs(irregularity) >= 2 ? 1 : 0;
      measures.nodes3 += std::abs(irregularity) >= 3 ? 1 : 0;
    }
    for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    {
      // Three fathers mark a triangle. Other faces are left out of both triangle counts, so
      // irregularTriangles stays a subset of triangles.
      if (face->GetNbOfFathers() != 3)
        continue;
      ++measures.triangles;
      int irregularity = 0;
      int type = 0;
      objects.Reset();
      VyrQelStTriasRegularity(static_cast<VyrQelStFace*>(face), irregularity, type, objects);
      measures.irregularTriangles += irregularity != 0 ? 1 : 0;
    }
  }
  VyrQelStAnalyseStructuredIrregularities(studio, measures.domains, measures.regularFaces, measures.irregularFaces,
                                          measures.nonImprovableFaces, measures.improvableFaces, 0, 0);
  return measures;
}

// The criteria of the analysis on the print channel and the surface statistics of the element
// quality check of the part.
void WriteQualityAnalysis(VyrIQelMeshPart* part)
{
  // The title goes out before Dump, so that the criteria appear under it.
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint("\n***CRITERIA FOR ANALYSIS***\n");
  VyrIQelCriteriaSet* criteria = VyrQelMeshServices::GetCriteriaSet(part->GetMesh());
  if (criteria)
    criteria->Dump();
  VyrQelEQCManager quality(part, criteria);
  VyrQelEQCManagerServices::WriteSurfaceStat(quality);
}

// Next numbers the rows, so their order here is their order in the table. If the highest column of
// "SURFACE_MESH" was 0, "NbTriaIrr" gets 1, "NbEd < Min" 2, "NbEd > Max" 3, "NbNdIrr2+" 4,
// "Lambda" 5 and "Delta" 6, while "NbStEdges" takes none. A row inserted in the middle moves every
// numbered row after it.
void WriteSurfaceSections(VyrQelStatsTraces* stats, VyrIQelStudio* studio, const MeshMeasures& measures)
{
  StatsSection surface(stats, "SURFACE_MESH");
  surface.Next("NbTriaIrr", measures.irregularTriangles, "SUM", "", -1);
  surface.Next("NbEd < Min", measures.belowMinimum, "SUM", "", -1);
  surface.Next("NbEd > Max", measures.aboveMaximum, "SUM", "", -1);
  // This is the weight that the Lambda row below names, so the two spellings must stay the same.
  surface.Unnumbered("NbStEdges", measures.edges, "SUM", "", 0);
  surface.Next("NbNdIrr2+", measures.nodes2, "SUM", "", -1);
  surface.Next("Lambda", measures.lambda, "RSQAVERAGE", "NbStEdges", -1);
  surface.Next("Delta", measures.delta, "RSQAVERAGE", "NbNode", 1);

  // Both maps are keyed by the figure's name, and the same name becomes the row's title. The
  // spellings below must therefore be those of ComputeMeshFlowKPIs, "% Distorded" included.
  VyrQelStAnalyzeMesh::IntFigures counts;
  VyrQelStAnalyzeMesh::DoubleFigures ratios;
  VyrQelStAnalyzeMesh::ComputeMeshFlowKPIs(studio, counts, ratios, -1.0);
  // A figure that was not computed reads as 0. The lookup uses find because indexing the map would
  // insert the missing name.
  const auto count = [&counts](const char* name) {
    const auto found = counts.find(VyrString(name));
    return found == counts.end() ? 0 : found->second;
  };
  // The same lookup for the real figures, with 0.0 for a missing name.
  const auto ratio = [&ratios](const char* name) {
    const auto found = ratios.find(VyrString(name));
    return found == ratios.end() ? 0.0 : found->second;
  };
  StatsSection flow(stats, "SURFACE_MESHFLOW");
  // A flag for the whole part and not a count: 7 bad elements give 1, none gives 0. Summed over
  // several parts it tells how many of them have bad elements, while "NbBad" sums the elements.
  flow.Next("NbMPBad", count("NbBad") > 0 ? 1 : 0, "SUM", "", -1);
  for (const char* name : {"NbNode", "NbEdge", "NbElem"})
    flow.Next(name, count(name), "SUM", "", 0);
  flow.Next("NbBad", count("NbBad"), "SUM", "", -1);
  // Percentages cannot be summed over parts, so they are averaged with the number of elements as
  // weight; the triangle percentages below take "NbTria" and the rotating quadrangles "NbQuad".
  for (const char* name : {"% Bad", "% PoorSize", "% Distorded"})
    flow.Next(name, ratio(name), "AVERAGE", "NbElem", -1);
  flow.Next("NbTria", count("NbTria"), "SUM", "", -1);
  for (const char* name : {"% Tria", "% SharedTria"})
    flow.Next(name, ratio(name), "AVERAGE", "NbTria", -1);
  flow.Next("NbQuad", count("NbQuad"), "SUM", "", 1);
  flow.Next("% RotatingQuad", ratio("% RotatingQuad"), "AVERAGE", "NbQuad", -1);
  flow.Next("% Irregular", ratio("% Irregular"), "AVERAGE", "NbElem", -1);
  flow.Next("Sigma", ratio("Sigma"), "RSQAVERAGE", "NbNode", -1);
  flow.Next("Lambda", ratio("Lambda"), "RSQAVERAGE", "NbEdge", -1);
  flow.Next("Delta", ratio("Delta"), "RSQAVERAGE", "NbNode", 1);
  flow.Next("Omicron", ratio("Omicron"), "RSQAVERAGE", "NbNode", -1);

  StatsSection quality(stats, "SURFACE_QUALITY");
  quality.Next("NbTria", measures.triangles);
  quality.Next("NbTriaIrr", measures.irregularTriangles);
  quality.Next("NbNdIrr3+", measures.nodes3);

  StatsSection regularity(stats, "REGULARITY");
  // These rows have fixed columns, so here the numbers, and not the order of the calls, decide the
  // layout.
  regularity.At(1, "Nb domaines", measures.domains);
  regularity.At(2, "Nb faces Irr", measures.irregularFaces);
  regularity.At(3, "Nb faces Non Imp", measures.nonImprovableFaces);
  regularity.At(4, "Nb faces Reg", measures.regularFaces);
  regularity.At(5, "Nb faces Imp", measures.improvableFaces);

  StatsSection grouping(stats, "GROUPING");
  grouping.Next("NbTriaIrr", measures.irregularTriangles);
  grouping.Next("NbNdIrr2+", measures.nodes2);
  grouping.Next("NbEd < Min", measures.belowMinimum);
  grouping.Unnumbered("NbStEdges", measures.edges);
  grouping.Next("Lambda", measures.lambda, "RSQAVERAGE", "NbStEdges");
}
}  // namespace

// Raises at most one error for each warning type, carrying the positions of all the records of
// that type. Features other than the sweep rules and quadrangle meshers return S_OK with nothing
// shown, as does a studio without edges; a missing part, studio or mesh feature is a failure.
HRESULT VyrQelSurfaceMesherADP::DisplayAlgoError()
{
  if (!_meshPart || !_studio)
    return VYR_FAIL("no mesh part or studio");
  VyrBaseUnknown* feature = nullptr;
  if (FAILED(GetFeature(VyrString("Mesh"), feature)) || !feature)
    return VYR_FAIL("the mesher has no mesh feature");
  // Also chooses the message numbers further down, as two of the warning types have a separate
  // text for a swept mesh.
  const bool sweep = feature->IsAKindOf("VyrQelSweepRulesMesher");
  if (!sweep && !feature->IsAKindOf("VyrQelSurfQuadMesher"))
    return S_OK;
  const VyrHandle<VyrIQelAdvancedMesherErrorsManager> errors(feature);
  static const VyrSwitch withoutWarnings("VyrQelWithoutAlgoWarning");
  if (!errors || withoutWarnings.IsOn())
    return S_OK;

  // The extremes have no meaning until anyEdge is true: the first edge sets both. Lengths 4, 2 and
  // 7 give a smallest of 4, 2, 2 and a largest of 4, 4, 7.
  double smallest = 0.0;
  double largest = 0.0;
  bool anyEdge = false;
  VyrQelStListOfPartitions partitions(10);
  _studio->GetAllPartitions(partitions);
  // A null partition gives a null first object, so the inner loop is skipped for it.
  for (VyrIQelStPartition* partition : partitions)
    for (VyrQelStObject* object = partition ? partition->GetFirst(VyrQelStTypeEdge) : nullptr; object;
         object = object->GetNext())
    {
      // Direction fills this vector and returns the length; the length is what counts here.
      double direction[3];
      const double length = static_cast<VyrQelStEdge*>(object)->Direction(direction);
      smallest = anyEdge ? std::min(smallest, length) : length;
      largest = anyEdge ? std::max(largest, length) : length;
      anyEdge = true;
    }
  if (!anyEdge)
    return S_OK;
  // The lengths are turned into text once, before the loop: the smallest goes into the warning of
  // type 2 and the largest into that of type 3.
  VyrUnicodeString smallestText;
  VyrUnicodeString largestText;
  VyrQelUnitsServices::ShowValueWithMagnitude("Length", smallest, 1, smallestText, _meshPart, 0);
  VyrQelUnitsServices::ShowValueWithMagnitude("Length", largest, 1, largestText, _meshPart, 0);

  // type is the key for the errors manager and number picks the "StudioERR_" message. For type 4,
  // a sweep mesher gives message 13 and a quadrangle mesher 12.
  struct Warning
  {
    int type;
    int number;
  };
  const Warning warnings[] = {{2, 10}, {3, 11}, {4, sweep ? 13 : 12}, {5, sweep ? 15 : 14}};
  for (const Warning& warning : warnings)
  {
    VyrQelArrayOfPtr records;
    errors->GetErrors(warning.type, records);
    if (records.Size() == 0)
      continue;
    std::vector<VyrMathPoint> positions;
    // An allocation failure becomes a return code here. The later emplace_back calls add at most
    // one position for each record, so they stay within the reserved room and do not reallocate.
    try
    {
      positions.reserve(static_cast<std::size_t>(records.Size()));
    }
    catch (const std::bad_alloc&)
    {
      return E_OUTOFMEMORY;
    }
    // The zone has to start empty, since it grows by each point and box added to it; any other
    // starting extent would enlarge the diagonal used below.
    VyrMathBox zone;
    zone.SetToEmpty();
    // The record array is indexed from 1, so the last index is Size() itself.
    for (int i = 1; i <= records.Size(); ++i)
    {
      const auto* record = static_cast<const VyrQelAdvancedMesherError*>(records[i]);
      if (!record)
        continue;
      positions.emplace_back(record->Position);
      zone.AddInside(record->Position);
      // The record's Id is used as a partition tag. When the partition is found its whole box
      // joins the zone, so the size given to the error covers the domain and not just the point.
      if (VyrIQelStPartition* partition = _studio->GetPartition(static_cast<unsigned int>(record->Id)))
      {
        VyrMathBox box;
        if (SUCCEEDED(partition->ComputeBox(box)) && !box.IsEmpty())
          zone.AddInside(box);
      }
    }
    // The size passed is twice the diagonal of the zone. Positions (0,0,0) and (3,4,0) with no
    // partition box give a diagonal of 5 and a size of 10.
    auto* error = new VyrQelGeomError(warning.number, "StudioERR_", "VyrQelStudioError", 3,
                                      2.0 * zone.GetDiagonal(), positions);
    // The messages of types 2 and 3 quote a length. The others quote the number of records, passed
    // both as an integer and as text.
    if (warning.type == 2 || warning.type == 3)
      error->SetNLSDiagnosticParams(1, warning.type == 2 ? smallestText : largestText);
    else
    {
      error->SetIntegers({records.Size()});
      error->SetNLSDiagnosticParams(1, VyrUnicodeString(std::to_string(records.Size()).c_str()));
    }
    VyrError* list[1] = {error};
    VyrQelErrorServices::CreateErrors("", _meshPart, 1, list, 1);
    // Gives up the reference that came with new; the pointer must not be used after this.
    error->Release();
  }
  return S_OK;
}

// Returns S_FALSE when no statistics are being collected, so that a caller can tell this from a
// real failure. The sections are written from the state of the studio at the time of the call, so
// the meshing has to be over by then.
HRESULT VyrQelSurfaceMesherADP::DumpStatistics(int failedDomains)
{
  VyrQelStatsTraces* stats = VyrQelTraceServices::_Stats;
  if (!stats || stats->GetState() == 0)
    return S_FALSE;
  if (!_meshPart || !_studio || !_topology)
    return E_UNEXPECTED;

  const int domains = static_cast<int>(_studio->GetNumberOfPartitions(2));
  // The section stays open for the whole method, because the rows for failed domains are added to
  // it at the end.
  StatsSection volume(stats, "VOLUME_MESH");
  volume.At(1, "NbDom2D", domains, "SUM", "", 0);
  volume.At(2, "NbDom2DKO", failedDomains);

  if (const VyrHandle<VyrIQelTopologyCheckQuality> checks(static_cast<VyrBaseUnknown*>(_topology)); checks)
  {
    checks->CheckSmallEdges();
    checks->CheckThinAreas();
  }
  // Takes the same domain count as "NbDom2D", so the shares of the methods relate to all the
  // two-dimensional domains, the failed ones included.
  WriteMeshMethodStats(domains);

  // The conditions are tested in order, so the area is computed just for meshed two-dimensional
  // partitions, and a failed computation adds nothing.
  double meshedArea = 0.0;
  for (VyrIQelStPartition* partition = _studio->GetFirstPartition(); partition; partition = partition->GetNext())
  {
    double area = 0.0;
    if (partition->GetDimension() == 2 && partition->GetMeshState() == VyrQelStMeshMeshed &&
        SUCCEEDED(partition->ComputeMeshArea(area)))
      meshedArea += area;
  }
  // One total is written to two sections, each with its own fixed column, so the two rows agree.
  StatsSection(stats, "RECOGNIZE_FILLET").At(13, "PartMeshArea", meshedArea, "SUM", "", -1, true);
  StatsSection(stats, "AUTOMAP").At(8, "PartMeshArea", meshedArea, "SUM", "", -1, true);

  const MeshMeasures measures = Measure(_studio);
  WriteQualityAnalysis(_meshPart);
  WriteSurfaceSections(stats, _studio, measures);

  static const VyrSwitch groupingStatistics("VyrQelGroupingStat");
  if (groupingStatistics.IsOn())
  {
    VyrQelTopologyServices::ComputeGroupingQuality(_topology, VyrUnicodeString("Tau"));
    VyrQelTopologyServices::ComputeConstrainCriteria(_topology);
  }

  VyrQelStSubGeometryEngine(_studio).WriteStats();
  double rms = 0.0;
  double smallest = 0.0;
  double worst = 0.0;
  VyrQelStFollowUpComputeCriterion(_studio, VyrQelStFollowUpCentreNormal, rms, smallest, worst);

  // The switch carries a number as well as its state: its value is the target length that the
  // edges are compared with.
  static const VyrSwitch refinementLength("VyrQelRefinementLength");
  if (refinementLength.IsOn())
  {
    int shorter = 0;
    VyrQelStEdgesBelowLength(_studio, refinementLength.DoubleValue(), shorter);
    const unsigned int edges = _studio->GetNumberOf(1);
    StatsSection refinement(stats, "REFINEMENT");
    refinement.Next("NbEdgesBelowTargetLength", shorter);
    // The cast makes this a real division: 25 edges out of 200 give 0.125, where an integer
    // division would give 0. A studio without edges gives 0.0 and no division by zero.
    refinement.Next("%EdgesBelowTargetLength", edges > 0 ? static_cast<double>(shorter) / edges : 0.0);
  }

  if (VyrQelStSpecsManager* specs = _studio->GetSpecManager())
    specs->DumpStatistics();

  // With a failed domain, columns 4 to 7 of the volume section are written as zeros. Each literal
  // decays to a const char pointer when its pair is deduced, so the four pairs share one type and
  // can form a list.
  if (failedDomains > 0)
    for (const auto& [column, name] : {std::pair{4, "MeshPart3DKO"}, std::pair{5, "nbTetra"},
                                       std::pair{6, "NbBad_Shape"}, std::pair{7, "NbBad_MJacobian"}})
      volume.At(column, name, 0, "SUM", "", 1, true);
  return S_OK;
}

HRESULT VyrQelSurfaceMesherADP::GetMeshReport(VyrUnicodeString& report, int& failedDomains, int& hasFailures)
{
  // Both outputs are cleared before the first check, so they hold 0 if the method returns early.
  failedDomains = 0;
  hasFailures = 0;
  if (!_studio || !_meshPart)
    return VYR_FAIL("no studio or mesh part");
  const int nodes = static_cast<int>(_studio->GetNumberOf(0));
  const int faces = static_cast<int>(_studio->GetNumberOf(2));
  VyrQelStListOfPartitions unmeshed(10);
  _studio->GetUnMeshed(unmeshed);
  // The number of unmeshed domains is the failure count, and it decides below between the "MeshOK"
  // line and the failure line.
  failedDomains = unmeshed.GetNumberOf();

  VyrHandle<VyrIQelParameterAccess> access(static_cast<VyrBaseUnknown*>(this));
  if (!access)
    return VYR_FAIL("the mesher has no parameter access");
  double size = 0.0;
  access->GetParameter("MeshSizeValue", size);
  // The defaults stand if the conversion leaves its outputs alone: the line then shows the size as
  // it was read, in mm.
  VyrUnicodeString unit("mm");
  double converted = size;
  VyrQelUnitsServices::ConvertValueWithMagnitude("Length", size, 1, 1, unit, converted, _meshPart);
  // The "Size" message must have its real conversion first and its string conversion second. A
  // long unit or text is cut with the rest of the line.
  const VyrUnicodeString sizeLine = FormatLine(Message("Size"), converted, unit.ConvertToChar());

  int shape = 1;
  access->GetParameter("ElementShape", shape);
  if (shape == 2 || shape == 3 || shape == 4 || shape == 6 || shape == 7)
    report = VyrUnicodeString("Frontal quadrangle");
  else if (shape == 1)
    report = VyrUnicodeString("Frontal triangle");
  report += sizeLine;

  AppendCountLine(report, "NbCreatedNodes", nodes);
  AppendCountLine(report, "NbCreatedElements", faces);
  // The records come from the studio here, whereas DisplayAlgoError reads those of the mesh
  // feature. Without this interface the report simply has no warning lines.
  VyrHandle<VyrIQelAdvancedMesherErrorsManager> errors(static_cast<VyrBaseUnknown*>(_studio));
  if (errors)
  {
    struct Warning
    {
      int type;
      const char* one;
      const char* many;
    };
    // Type 5 is listed before type 4. For each type no record gives no line, one record gives the
    // singular message without a number, and three give the plural message with 3.
    for (const Warning& warning : {Warning{5, "OneSeedViolation", "NbSeedViolations"},
                                   Warning{4, "OneTriangle", "NbTriangles"}})
    {
      VyrQelArrayOfPtr records;
      errors->GetErrors(warning.type, records);
      if (records.Size() == 1)
      {
        report += "\n";
        report += FormatLine(Message(warning.one));
      }
      else if (records.Size() > 1)
        AppendCountLine(report, warning.many, records.Size());
    }
  }
  if (failedDomains == 0)
  {
    report += "\n";
    report += FormatLine(Message("MeshOK"));
  }
  else
  {
    hasFailures = 1;
    AppendCountLine(report, "NbDomainsFailed", failedDomains);
  }
  return S_OK;
}

// Pairs each domain tag with the name of the method recorded for it, sums counts and areas by
// method, then writes them to the "Meshers" section.
void VyrQelSurfaceMesherADP::WriteMeshMethodStats(int numberOfDomains)
{
  // The count is a divisor further down, so zero has to be turned away here.
  if (numberOfDomains <= 0 || !_studio)
    return;
  VyrQelStatsTraces* stats = VyrQelTraceServices::_Stats;
  const bool active = stats && stats->IsActive();
  // "NbDom" is the weight named by the averaged rows below and holds column 1, which is why their
  // numbering starts at 2.
  if (active)
    stats->AddColumnAttrValue("Meshers", 1, "NbDom", numberOfDomains, "SUM", "", 0, false);
  // The domain tags belong to the concrete studio class and not to the interface. Another
  // implementation gives a null cast, and the method ends with just the domain count written.
  auto* studio = dynamic_cast<VyrQelStudioBase*>(_studio->GetImpl());
  const VyrRawCollint* tags = studio ? studio->GetDomainTags() : nullptr;
  const VyrQelList<VyrString>* infos = _studio->GetDomainsInfos();
  if (!tags || !infos)
    return;

  // The methods a domain may have been meshed with; the first four also count their area.
  static constexpr const char* kMethods[] = {"Frontal", "NewFrontal", "InstantMesh", "Planyx", "Mapped",
                                             "MappedFree", "Fillet", "Flange", "Bead", "HalfBead",
                                             "Disc", "Dart"};
  // Must follow the order of the first entries of kMethods, because one index serves the names,
  // the counts and the areas. Its length also sets how many methods have an area row.
  static constexpr const char* kAreaNames[] = {"%AreaFrontal", "%AreaNewFrontal", "%AreaInstantMeh",
                                               "%AreaPlanyx"};
  constexpr int kMethodCount = static_cast<int>(std::size(kMethods));
  constexpr int kAreaMethods = static_cast<int>(std::size(kAreaNames));
  int counts[kMethodCount] = {};
  double areas[kAreaMethods] = {};
  double total = 0.0;
  // The tags count from 1 and the names from 0, so tag i goes with name i - 1. The loop ends with
  // the shorter list.
  for (int i = 1; i <= tags->Size() && i <= infos->Size(); ++i)
  {
    VyrIQelStPartition* partition = _studio->GetPartition(static_cast<unsigned int>((*tags)[i]));
    if (!partition)
      continue;
    double area = 0.0;
    partition->ComputeMeshArea(area);
    // The total is taken before the state and the method are looked at, so it also covers domains
    // that match no listed method, and the area shares need not add up to 100.
    total += area;
    const VyrString* method = (*infos)[i - 1];
    if (partition->GetMeshState() != VyrQelStMeshMeshed || !method)
      continue;
    for (int m = 0; m < kMethodCount; ++m)
      if (*method == VyrString(kMethods[m]))
      {
        ++counts[m];
        if (m < kAreaMethods)
          areas[m] += area;
        break;
      }
  }
  if (!active)
    return;
  // Column 1 is "NbDom". Each of the first four methods takes three columns, 2 to 13, each of the
  // other eight takes two, 14 to 29, and "totArea" ends in 30. A method added to the table shifts
  // the columns after it.
  int column = 2;
  for (int m = 0; m < kMethodCount; ++m)
  {
    stats->AddColumnAttrValue("Meshers", column++, kMethods[m], counts[m], "SUM", "", 1, false);
    // A named string, so that the pointer given to the table stays valid for the whole call.
    const std::string share = std::string("%") + kMethods[m];
    // The multiplication by 100.0 comes first and makes the division real: 3 domains out of 8 give
    // 37.5.
    stats->AddColumnAttrValue("Meshers", column++, share.c_str(), counts[m] * 100.0 / numberOfDomains,
                              "AVERAGE", "NbDom", 1, false);
    if (m < kAreaMethods)
      stats->AddColumnAttrValue("Meshers", column++, kAreaNames[m], total > 0.0 ? areas[m] / total * 100.0 : 0.0,
                                "AVERAGE", "NbDom", 1, false);
  }
  stats->AddColumnAttrValue("Meshers", column, "totArea", total, "AVERAGE", "NbDom", 1, false);
}

HRESULT VyrQelSurfaceMesherADP::WriteSpecResult()
{
  VyrQelStSpecsManager* manager = _studio ? _studio->GetSpecManager() : nullptr;
  if (!manager)
    return E_FAIL;
  VyrQelList<VyrIQelStSpec> specs;
  VYR_TRY(manager->GetSpecs(specs, kWeldSpecType));
  // This list counts from 0. A null entry ends the loop, while a spec without the private
  // interface is just passed over.
  for (int i = 0; i < specs.Size(); ++i)
  {
    VyrIQelStSpec* spec = specs[i];
    if (!spec)
      break;
    const VyrHandle<VyrIQelLocalSpecificationPrivate> local(static_cast<VyrBaseUnknown*>(spec));
    if (!local)
      continue;
    // Each spec that gets this far receives a list, which stays empty if the spec has no internal
    // tag or no two-dimensional content. The unique_ptr owns the list until release, so leaving
    // the scope earlier does not leak it.
    auto entities = std::make_unique<VyrQelListOfFEEntities>();
    if (spec->GetInternalTag() != 0)
    {
      VyrQelStListOfObjects content(10);
      spec->GetContent(content);
      if (content.FilterDimension(2) > 0)
        VyrQelStudioOfMeshServices::StObjectsList2FEEntitiesList(_studio, content, *entities, 1);
    }
    // The local specification takes the list over.
    local->SetResult(entities.release());
  }
  return S_OK;
}
