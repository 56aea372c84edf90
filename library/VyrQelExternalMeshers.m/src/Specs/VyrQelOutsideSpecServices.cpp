/*
 * Answers small questions for the mesh specs: debug switches of a studio, mesh quality figures of
 * a partition, and values held by a spec. A missing studio, debugger or spec is accepted and leads
 * to a default answer, not an error.
 */
#include "VyrQelOutsideSpecServices.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrQelDebugger.h"
#include "VyrQelStAnalyzeMesh.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrUnicodeString.h"

namespace
{
constexpr int kDeltaLayers = 5;

VyrQelDebugOptions Options(VyrIQelStudio* studio)
{
  VyrQelDebugOptions options;
  // Without a studio or a debugger the options keep their default-constructed values.
  if (VyrQelDebugger* debugger = studio ? studio->GetDebugger() : nullptr)
    debugger->GetState(options);
  return options;
}
}  // namespace

bool VyrQelOutsideSpecServices::IsStatisticsTraceOn(VyrIQelStudio* studio) { return Options(studio).Statistics != 0; }

bool VyrQelOutsideSpecServices::IsOptimizationSkipped(VyrIQelStudio* studio) { return Options(studio).Switch7 != 0; }

int VyrQelOutsideSpecServices::PrintStatistics(VyrIQelStudio* studio, VyrIQelStPartition* partition, const char* header)
{
  int trias = 0, quads = 0, bads = 0;
  double worst = 0.0, average = 0.0, sigma = 0.0, lambda = 0.0, delta = 0.0;
  VyrQelStAnalyzeMesh::AnalyzeMesh(partition, trias, quads, bads, worst, average, sigma, lambda);
  VyrQelStAnalyzeMesh::ComputeDelta(studio, partition, kDeltaLayers, delta, 0);
  // A partition with neither triangles nor quads returns 1 and prints nothing. Otherwise the
  // result is 0, even when no trace is set to receive the figures.
  if (trias + quads < 1)
    return 1;
  if (VyrTrace* trace = VyrQelTraceServices::_Print)
  {
    trace->TraPrint("%s", header);
    trace->TraPrint("Sigma:\t\t%0.5f\n", sigma);
    trace->TraPrint("Lambda:\t\t%0.5f\n", lambda);
    trace->TraPrint("Delta:\t\t%0.5f\n", delta);
    trace->TraPrint("NbBads:\t\t%d\n", bads);
  }
  return 0;
}

// False covers both a null spec and a failed read, so callers should set a default in the value
// and test the result.
bool VyrQelOutsideSpecServices::ReadDouble(VyrIQelStSpec* spec, const char* name, double& value)
{
  return spec && SUCCEEDED(spec->GetLocalSpecification(VyrUnicodeString(name), 1, &value));
}

bool VyrQelOutsideSpecServices::ReadInt(VyrIQelStSpec* spec, const char* name, int& value)
{
  return spec && SUCCEEDED(spec->GetLocalSpecification(VyrUnicodeString(name), 1, &value));
}

int VyrQelOutsideSpecServices::CountValues(VyrIQelStSpec* spec, const char* name)
{
  int count = 0;
  // A null spec and a failed query both give 0, which callers cannot tell from a spec that holds
  // no values.
  if (!spec || FAILED(spec->GetNumberOfValues(VyrUnicodeString(name), count)))
    return 0;
  return count;
}
