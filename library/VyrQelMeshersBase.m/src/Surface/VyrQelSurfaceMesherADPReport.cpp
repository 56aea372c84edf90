// The surface mesher's report, warnings and statistics: the short report shown to the user, the
// geometric warnings of the mesher's algorithm and the table of the methods that meshed each
// domain are written; the other statistics tables and the spec results are not yet.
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

#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>
#include <iterator>
#include <string>

namespace
{
constexpr const char* kReportCatalog = "VyrQelStudioError";
constexpr std::size_t kLineSize = 80;  // a longer line is cut to 79 characters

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
  char line[kLineSize] = {};
  if constexpr (sizeof...(Values) == 0)
    std::snprintf(line, sizeof line, "%s", format.ConvertToChar());
  else
  {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    std::snprintf(line, sizeof line, format.ConvertToChar(), values...);
#pragma GCC diagnostic pop
  }
  return VyrUnicodeString(line);
}

// "\n" and the message of a count, the count being both its parameter and its format's number.
void AppendCountLine(VyrUnicodeString& report, const char* key, int count)
{
  const VyrUnicodeString number(std::to_string(count).c_str());
  report += "\n";
  report += FormatLine(Message(key, &number), count);
}
}  // namespace

HRESULT VyrQelSurfaceMesherADP::DisplayAlgoError()
{
  if (!_meshPart || !_studio)
    return E_FAIL;
  VyrBaseUnknown* feature = nullptr;
  if (FAILED(GetFeature(VyrString("Mesh"), feature)) || !feature)
    return E_FAIL;
  const bool sweep = feature->IsAKindOf("VyrQelSweepRulesMesher");
  if (!sweep && !feature->IsAKindOf("VyrQelSurfQuadMesher"))
    return S_OK;
  const VyrHandle<VyrIQelAdvancedMesherErrorsManager> errors(feature);
  static const VyrSwitch withoutWarnings("VyrQelWithoutAlgoWarning");
  if (!errors || withoutWarnings.IsOn())
    return S_OK;

  double smallest = 0.0;
  double largest = 0.0;
  bool anyEdge = false;
  VyrQelStListOfPartitions partitions(10);
  _studio->GetAllPartitions(partitions);
  for (VyrIQelStPartition* partition : partitions)
    for (VyrQelStObject* object = partition ? partition->GetFirst(VyrQelStTypeEdge) : nullptr; object;
         object = object->GetNext())
    {
      double direction[3];
      const double length = static_cast<VyrQelStEdge*>(object)->Direction(direction);
      smallest = anyEdge ? std::min(smallest, length) : length;
      largest = anyEdge ? std::max(largest, length) : length;
      anyEdge = true;
    }
  if (!anyEdge)
    return S_OK;
  VyrUnicodeString smallestText;
  VyrUnicodeString largestText;
  VyrQelUnitsServices::ShowValueWithMagnitude("Length", smallest, 1, smallestText, _meshPart, 0);
  VyrQelUnitsServices::ShowValueWithMagnitude("Length", largest, 1, largestText, _meshPart, 0);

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
    try
    {
      positions.reserve(static_cast<std::size_t>(records.Size()));
    }
    catch (const std::bad_alloc&)
    {
      return E_OUTOFMEMORY;
    }
    VyrMathBox zone;
    zone.SetToEmpty();
    for (int i = 1; i <= records.Size(); ++i)
    {
      const auto* record = static_cast<const VyrQelAdvancedMesherError*>(records[i]);
      if (!record)
        continue;
      positions.emplace_back(record->Position);
      zone.AddInside(record->Position);
      if (VyrIQelStPartition* partition = _studio->GetPartition(static_cast<unsigned int>(record->Id)))
      {
        VyrMathBox box;
        if (SUCCEEDED(partition->ComputeBox(box)) && !box.IsEmpty())
          zone.AddInside(box);
      }
    }
    auto* error = new VyrQelGeomError(warning.number, "StudioERR_", "VyrQelStudioError", 3,
                                      2.0 * zone.GetDiagonal(), positions);
    if (warning.type == 2 || warning.type == 3)
      error->SetNLSDiagnosticParams(1, warning.type == 2 ? smallestText : largestText);
    else
    {
      error->SetIntegers({records.Size()});
      error->SetNLSDiagnosticParams(1, VyrUnicodeString(std::to_string(records.Size()).c_str()));
    }
    VyrError* list[1] = {error};
    VyrQelErrorServices::CreateErrors("", _meshPart, 1, list, 1);
    error->Release();
  }
  return S_OK;
}

HRESULT VyrQelSurfaceMesherADP::DumpStatistics(int)
{
  VYR_NOT_YET("statistics of the surface mesher");
  return S_OK;
}

HRESULT VyrQelSurfaceMesherADP::GetMeshReport(VyrUnicodeString& report, int& failedDomains, int& hasFailures)
{
  failedDomains = 0;
  hasFailures = 0;
  if (!_studio || !_meshPart)
    return E_FAIL;
  const int nodes = static_cast<int>(_studio->GetNumberOf(0));
  const int faces = static_cast<int>(_studio->GetNumberOf(2));
  VyrQelStListOfPartitions unmeshed(10);
  _studio->GetUnMeshed(unmeshed);
  failedDomains = unmeshed.GetNumberOf();

  VyrHandle<VyrIQelParameterAccess> access(static_cast<VyrBaseUnknown*>(this));
  if (!access)
    return E_FAIL;
  double size = 0.0;
  access->GetParameter("MeshSizeValue", size);
  VyrUnicodeString unit("mm");
  double converted = size;
  VyrQelUnitsServices::ConvertValueWithMagnitude("Length", size, 1, 1, unit, converted, _meshPart);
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
  VyrHandle<VyrIQelAdvancedMesherErrorsManager> errors(static_cast<VyrBaseUnknown*>(_studio));
  if (errors)
  {
    struct Warning
    {
      int type;
      const char* one;
      const char* many;
    };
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

void VyrQelSurfaceMesherADP::WriteMeshMethodStats(int numberOfDomains)
{
  if (numberOfDomains <= 0 || !_studio)
    return;
  VyrQelStatsTraces* stats = VyrQelTraceServices::_Stats;
  const bool active = stats && stats->IsActive();
  if (active)
    stats->AddColumnAttrValue("Meshers", 1, "NbDom", numberOfDomains, "SUM", "", 0, false);
  auto* studio = dynamic_cast<VyrQelStudioBase*>(_studio->GetImpl());
  const VyrRawCollint* tags = studio ? studio->GetDomainTags() : nullptr;
  const VyrQelList<VyrString>* infos = _studio->GetDomainsInfos();
  if (!tags || !infos)
    return;

  // The methods a domain may have been meshed with; the first four also count their area.
  static constexpr const char* kMethods[] = {"Frontal", "NewFrontal", "InstantMesh", "Planyx", "Mapped",
                                             "MappedFree", "Fillet", "Flange", "Bead", "HalfBead",
                                             "Disc", "Dart"};
  static constexpr const char* kAreaNames[] = {"%AreaFrontal", "%AreaNewFrontal", "%AreaInstantMeh",
                                               "%AreaPlanyx"};
  constexpr int kMethodCount = static_cast<int>(std::size(kMethods));
  constexpr int kAreaMethods = static_cast<int>(std::size(kAreaNames));
  int counts[kMethodCount] = {};
  double areas[kAreaMethods] = {};
  double total = 0.0;
  for (int i = 1; i <= tags->Size() && i <= infos->Size(); ++i)
  {
    VyrIQelStPartition* partition = _studio->GetPartition(static_cast<unsigned int>((*tags)[i]));
    if (!partition)
      continue;
    double area = 0.0;
    partition->ComputeMeshArea(area);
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
  int column = 2;
  for (int m = 0; m < kMethodCount; ++m)
  {
    stats->AddColumnAttrValue("Meshers", column++, kMethods[m], counts[m], "SUM", "", 1, false);
    const std::string share = std::string("%") + kMethods[m];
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
  VYR_NOT_YET("spec results of the surface mesher");
  return S_OK;
}
