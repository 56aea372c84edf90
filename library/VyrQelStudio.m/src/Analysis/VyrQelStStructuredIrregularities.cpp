// The studio tools' access to the topological clean-up: analysis and optimisation of the
// structured irregularities of a node, a face, a partition or a studio, with their summaries.
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStTools.h"
#include "VyrQelStTopologicalCleanUp.h"
#include "VyrQelTimer.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

#include <unordered_set>

namespace
{
constexpr int kSmoothing = 1;
constexpr int kNodeWeighting = 2;
constexpr const char* kSeparator = "-----------------------\n";
// The optimisations below receive the address of this filter, so it has to outlive every call; at
// namespace scope it does.
const VyrQelStQualityFilter kBad{VyrQelStQualityFilter::Bad, 1.0};

// Weighting 2 multiplies each squared node irregularity by the node's weight.
int Weighting()
{
  // The switch object is built once, on the first call, but its state is read on each call.
  static const VyrSwitch decrease("VyrQelDecreaseRotatingQuad");
  return decrease.IsOn() ? kNodeWeighting : 0;
}

// One part in four gives 25; an empty whole gives 0 rather than a division by zero.
float Share(int part, int whole) { return whole > 0 ? static_cast<float>(part) * 100.0f / whole : 0.0f; }

void PrintSummary(int domains, int regular, int irregular, int cannotClean)
{
  // The three face classes make up the whole for the percentages. If all are zero, nothing is
  // printed, not even the number of domains.
  const int total = regular + irregular + cannotClean;
  VyrTrace* print = VyrQelTraceServices::_Print;
  if (total == 0 || !print)
    return;
  print->TraPrint("***Irregular domain****\nNb Domaines = %d\nNb faces irregulieres (rouge) = %d ( %f %% )\nNb faces "
                  "non optimisables (jaune) = %d ( %f %% )\nNb faces regulieres (bleu et vert) = %d ( %f %% "
                  ")\n----------------------------------------\n",
                  domains, irregular, Share(irregular, total), cannotClean, Share(cannotClean, total), regular,
                  Share(regular, total));
}

void PrintRegularity(VyrIQelStudio* studio, const char* title)
{
  if (VyrTrace* print = VyrQelTraceServices::_Print)
  {
    print->TraPut("\n\n");
    print->TraPut(title);
    print->TraPut("------------------\n");
  }
  // The histogram is requested even when there is no trace to print the title to.
  VyrQelStNodesRegularityHistogram(studio);
}

// executedLine is used as a format string, so it must contain exactly one integer conversion.
void PrintCounts(const char* title, int computed, const char* executedLine, int executed, double cpu)
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  if (!print)
    return;
  print->TraPut("\n");
  print->TraPut(title);
  print->TraPut(kSeparator);
  print->TraPrint("  - Number of computed: %8d\n", computed);
  print->TraPrint(executedLine, executed);
  print->TraPrint("  - CPU:                %8.4f ms.\n", cpu);
  print->TraPut(kSeparator);
}

void ClearCounts(int& a, int& b, int& c, int& d, int& e) { a = b = c = d = e = 0; }

// Grows whenever an object of the studio is removed: each partition counts its removals.
unsigned long long RemovalStamp(VyrIQelStudio* studio)
{
  unsigned long long stamp = 0;
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
    stamp += partition->GetTimeStamp();
  return stamp;
}
}  // namespace

// The clean-up object is passed by reference and can be handed from one face to the next. The
// caller gives it up with VyrQelStDeleteStructuredIrregularities.
HRESULT VyrQelStAnalyseStructuredIrregularities(VyrQelStFace* face, VyrQelStTopologicalCleanUp*& cleanUp, int show)
{
  if (!face)
    return E_INVALIDARG;
  VYR_TRY(VyrQelStTopologicalCleanUp::AnalyseFace(face, cleanUp, show, Weighting()));
  return S_OK;
}

HRESULT VyrQelStAnalyseStructuredIrregularities(VyrQelStNode* node, int show)
{
  if (!node)
    return E_INVALIDARG;
  // The counts exist only because the call needs them; the caller of this overload does not
  // receive them.
  int domains = 0;
  int regular = 0;
  int irregular = 0;
  int cannotClean = 0;
  VyrQelStTopologicalCleanUp::AnalyseNode(node, domains, regular, irregular, cannotClean, show, Weighting());
  return S_OK;
}

// Here trace comes before show, while the studio overload takes show before trace. Both are plain
// integers, so a swapped call still compiles.
HRESULT VyrQelStAnalyseStructuredIrregularities(VyrIQelStPartition* partition, int& nbDomains, int& regular,
                                                int& irregular, int& cannotClean, int& optimisable, int trace,
                                                int show)
{
  // Cleared before the arguments are checked, so a refused call leaves zeros and not stale
  // numbers.
  ClearCounts(nbDomains, regular, irregular, cannotClean, optimisable);
  if (!partition || partition->GetDimension() != 2)
    return E_INVALIDARG;
  VYR_TRY(VyrQelStTopologicalCleanUp::AnalysePartition(partition, nbDomains, regular, irregular, cannotClean,
                                                       optimisable, show, Weighting()));
  if (trace)
    PrintSummary(nbDomains, regular, irregular, cannotClean);
  return S_OK;
}

HRESULT VyrQelStAnalyseStructuredIrregularities(VyrIQelStudio* studio, int& nbDomains, int& regular, int& irregular,
                                                int& cannotClean, int& optimisable, int show, int trace)
{
  ClearCounts(nbDomains, regular, irregular, cannotClean, optimisable);
  if (!studio)
    return E_INVALIDARG;
  // S_FALSE counts as a success for SUCCEEDED, so a caller that must know whether anything was
  // analysed has to test for it explicitly.
  if (studio->IsSimplexOnly())
    return S_FALSE;
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
  {
    if (partition->GetDimension() != 2)
      continue;
    int counts[5] = {0, 0, 0, 0, 0};
    const HRESULT analysed = VyrQelStTopologicalCleanUp::AnalysePartition(
        partition, counts[0], counts[1], counts[2], counts[3], counts[4], show, Weighting());
    // The partition's counts are added before its result is checked. After a failure the totals
    // therefore include what that partition reported, and the partitions behind it are missing.
    nbDomains += counts[0];
    regular += counts[1];
    irregular += counts[2];
    cannotClean += counts[3];
    optimisable += counts[4];
    if (FAILED(analysed))
      return analysed;
  }
  if (trace)
    PrintSummary(nbDomains, regular, irregular, cannotClean);
  return S_OK;
}

HRESULT VyrQelStOptimizeStructuredIrregularities(VyrQelStFace* face, VyrQelStTopologicalCleanUp*& cleanUp)
{
  if (!face)
    return E_INVALIDARG;
  // Both counts are dropped here; the face sweep at the end calls the clean-up class directly and
  // receives them.
  int attempted = 0;
  int executed = 0;
  VYR_TRY(VyrQelStTopologicalCleanUp::OptimizeFace(face, cleanUp, attempted, executed, &kBad, kSmoothing,
                                                   Weighting()));
  return S_OK;
}

HRESULT VyrQelStOptimizeStructuredIrregularities(VyrQelStNode* node)
{
  if (!node)
    return E_INVALIDARG;
  VYR_TRY(VyrQelStTopologicalCleanUp::OptimizeNode(node, &kBad, kSmoothing, Weighting()));
  return S_OK;
}

HRESULT VyrQelStOptimizeStructuredIrregularities(VyrIQelStPartition* partition, int& computed, int& executed,
                                                 int trace)
{
  // As in the analysis, the counts are zero whenever the arguments are refused.
  computed = executed = 0;
  if (!partition || partition->GetDimension() != 2)
    return E_INVALIDARG;
  const double start = VyrQelTimer(0);
  VyrQelStTopologicalCleanUp cleanUp(partition->GetStudio());
  VYR_TRY(cleanUp.OptimizePartition(partition, computed, executed, &kBad, kSmoothing, Weighting(), nullptr));
  if (trace)
    PrintCounts("Domain clean-up\n", computed, "  - Number of executed: %8d\n", executed, VyrQelTimer(0) - start);
  return S_OK;
}

HRESULT VyrQelStOptimizeStructuredIrregularities(VyrIQelStudio* studio, int& computed, int& executed, int trace)
{
  computed = executed = 0;
  if (!studio)
    return E_INVALIDARG;
  if (studio->IsSimplexOnly())
    return S_FALSE;
  if (trace)
    PrintRegularity(studio, "Regularity before clean-up\n");
  // The clock starts after the first histogram and is read before the second, so the printed time
  // covers the clean-up without the reports.
  const double start = VyrQelTimer(0);
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
  {
    if (partition->GetDimension() != 2)
      continue;
    int attempted = 0;
    int done = 0;
    // Each partition gets its own clean-up object, so nothing held in it passes from one partition
    // to the next.
    VyrQelStTopologicalCleanUp cleanUp(studio);
    const HRESULT optimised =
        cleanUp.OptimizePartition(partition, attempted, done, &kBad, kSmoothing, Weighting(), nullptr);
    computed += attempted;
    executed += done;
    // Leaves with the counts reached so far; the closing reports are not printed in that case.
    if (FAILED(optimised))
      return optimised;
  }
  if (trace)
  {
    PrintCounts("Mesh clean-up\n", computed, "  - Number of executed: %8d \n", executed, VyrQelTimer(0) - start);
    PrintRegularity(studio, "Regularity after clean-up\n");
  }
  return S_OK;
}

// Runs four sweeps in a fixed order: analysis of the nodes, analysis of the faces, then
// optimisation of the nodes and of the faces. The analyses come first because the optimisations
// change the mesh. Results of single calls are not read, so one failure does not end a sweep.
HRESULT VyrQelStCoverStructuredIrregularities(VyrIQelStudio* studio)
{
  if (!studio)
    return E_INVALIDARG;
  VyrQelStListOfObjects objects(100);
  auto sweep = [&](VyrQelStTypeOfObject type, auto visit) {
    for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
    {
      objects.Reset();
      partition->GetComposition(type, objects);
      // The set is new for each partition and stores addresses only; its pointers are compared but
      // never followed, since the objects may have been deleted meanwhile.
      std::unordered_set<const VyrQelStObject*> visited;
      // The face sweeps leave out the first face of each partition.
      if (type == VyrQelStTypeFace && objects.GetNumberOf() > 0)
        visited.insert(objects[0]);
      for (int i = 0; i < objects.GetNumberOf(); ++i)
      {
        VyrQelStObject* object = objects[i];
        if (!visited.insert(object).second)
          continue;
        // Taken just before the visit, so a difference afterwards comes from that visit alone.
        const unsigned long long stamp = RemovalStamp(studio);
        visit(object);
        // An optimisation that rebuilt a patch deleted objects the list still holds: the list is
        // taken again and the objects already visited are passed over.
        if (RemovalStamp(studio) != stamp)
        {
          objects.Reset();
          partition->GetComposition(type, objects);
          // The loop increment brings the index back to 0. Visited objects are skipped, so the
          // walk goes on with the remaining ones and with any that the rebuilt patch added.
          i = -1;
        }
      }
    }
  };
  sweep(VyrQelStTypeNode,
        [](VyrQelStObject* node) { VyrQelStAnalyseStructuredIrregularities(static_cast<VyrQelStNode*>(node), 0); });
  // Starts as null and is handed to each face in turn, so whatever object a call leaves in it is
  // there for the next one.
  VyrQelStTopologicalCleanUp* shared = nullptr;
  sweep(VyrQelStTypeFace, [&](VyrQelStObject* face) {
    VyrQelStAnalyseStructuredIrregularities(static_cast<VyrQelStFace*>(face), shared, 0);
  });
  // Releases the analysis object and sets the pointer back to null, so the later face optimisation
  // starts without it.
  VyrQelStDeleteStructuredIrregularities(shared);
  sweep(VyrQelStTypeNode,
        [](VyrQelStObject* node) { VyrQelStOptimizeStructuredIrregularities(static_cast<VyrQelStNode*>(node)); });
  int attempted = 0;
  int executed = 0;
  sweep(VyrQelStTypeFace, [&](VyrQelStObject* face) {
    int tried = 0;
    int done = 0;
    VyrQelStTopologicalCleanUp::OptimizeFace(static_cast<VyrQelStFace*>(face), shared, tried, done, &kBad,
                                             kSmoothing, Weighting());
    attempted += tried;
    executed += done;
  });
  VyrQelStDeleteStructuredIrregularities(shared);
  return S_OK;
}

// Takes the pointer by reference to set it to null. Calling it again, or with a pointer that was
// never filled, is harmless because deleting null does nothing.
HRESULT VyrQelStDeleteStructuredIrregularities(VyrQelStTopologicalCleanUp*& cleanUp)
{
  delete cleanUp;
  cleanUp = nullptr;
  return S_OK;
}
