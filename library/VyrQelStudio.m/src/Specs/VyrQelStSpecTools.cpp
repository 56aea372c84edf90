// What the curve specs share.
#include "VyrQelStSpecTools.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrQelError.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStMesher1D.h"

namespace VyrQelStSpecTools
{
// Answers type questions about specs, finds the faces next to an edge, reads the points computed
// by a 1D mesher and reports errors under a spec's display name. The functions keep no state
// between calls. The type tests and AdjacentFaces accept null, whereas DisplayName needs a spec.
bool IsKindOf(VyrIQelStSpec* spec, const char* lateType)
{
  VyrBaseUnknown* implementation = spec ? spec->GetImpl() : nullptr;
  return implementation && implementation->IsAKindOf(lateType);
}

const char* LateType(VyrIQelStSpec* spec)
{
  VyrBaseUnknown* implementation = spec ? spec->GetImpl() : nullptr;
  if (!implementation)
    return nullptr;
  // A spec implemented by an extension is named after the object it extends; otherwise its own
  // type is given.
  const VyrBaseUnknown* host = implementation->GetExtendedObject();
  return host && host != implementation ? host->IsA() : implementation->IsA();
}

std::vector<VyrIQelStPartition*> AdjacentFaces(VyrIQelStPartition* edge)
{
  std::vector<VyrIQelStPartition*> faces;
  unsigned int n = 0;
  VyrIQelStPartition** sons = edge ? edge->GetSons(n) : nullptr;
  for (unsigned int i = 0; i < n && sons; ++i)
    if (sons[i] && sons[i]->GetDimension() == 2)
      faces.push_back(sons[i]);
  return faces;
}

void TakeComputedPoints(VyrQelStMesher1D& mesher, int& count, VyrQelPointOnSupport**& points)
{
  if (FAILED(mesher.GetComputedPoints(count, points)))
  {
    count = 0;
    points = nullptr;
    return;
  }
  // The array then holds clones in place of the mesher's points, so the caller has both the array
  // and the clones to delete.
  for (int i = 0; i < count; ++i)
    if (points[i])
      points[i] = points[i]->Clone();
}

HRESULT InnerAbscissas(VyrQelStMesher1D& mesher, std::vector<double>& abscissas)
{
  abscissas.clear();
  int n = 0;
  VyrQelPointOnSupport** points = nullptr;
  VYR_TRY(mesher.GetComputedPoints(n, points));
  std::vector<double> running;
  double total = 0.0;
  HRESULT result = S_OK;
  for (int i = 1; i < n && SUCCEEDED(result); ++i)
  {
    double step = 0.0;
    // A null point adds no length, so its abscissa repeats the one before.
    if (points[i - 1] && points[i])
      result = points[i - 1]->ComputeDistance(points[i], step, nullptr);
    total += step;
    running.push_back(total);
  }
  // Just the array is freed here; the points stay with the mesher.
  delete[] points;
  if (FAILED(result))
    return result;
  // The last running length is the end of the curve and is left out. Steps of 2, 3 and 5 run to 2,
  // 5 and 10, which gives 0.2 and 0.5.
  for (std::size_t i = 0; i + 1 < running.size(); ++i)
    abscissas.push_back(total > 0.0 ? running[i] / total : 0.0);
  return S_OK;
}

VyrUnicodeString DisplayName(VyrIQelStSpec* spec)
{
  VyrUnicodeString name;
  spec->GetName(name);
  if (name.IsEmpty())
    name = "Mesh domain specification";
  return name;
}

void RegisterError(VyrIQelStSpec* spec, const char* key, const VyrUnicodeString& name)
{
  auto* error = new VyrQelError(key, "VyrQelStudioError");
  error->SetInformationOnErrorType(3);
  error->SetNLSDiagnosticParams(1, name);
  error->Register(spec);
  error->Release();
}
}  // namespace VyrQelStSpecTools
