// Helpers shared by the sources of the editing zones: a work studio dropped, the links between the
// editing studio and a work studio, the neighbours and the bad elements of a zone, and the best
// attempt kept while a zone grows.
#pragma once

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelStListOfObjects.h"

class VyrQelStObject;

namespace VyrQelStMeshEditingZoneLocal
{
constexpr int kGrowingAttempts = 5;
constexpr int kMaxDimension = 4;

void TraceReference(const char* format, int first, int second);
void Discard(VyrIQelStudio*& work);
VyrQelStObject* LinkOf(const VyrQelStObject* object);
VyrIQelStPartition* ExportedOf(const VyrIQelStPartition* partition);

// Every object of every partition of dimensions 0 to 4, with its partition.
template <class Visit>
void ForEachObject(VyrIQelStudio* studio, Visit visit)
{
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
    for (int dimension = 0; dimension <= kMaxDimension; ++dimension)
      for (VyrQelStObject* object = partition->GetFirst(dimension); object; object = object->GetNext())
        visit(partition, object);
}

// The faces around the corner nodes of the elements, kept to the zone when one is given.
void Neighbours(const VyrQelStListOfObjects& elements, const VyrQelStListOfObjects* zone,
                VyrQelStListOfObjects& neighbours);

void FreezeBoundaryPartitions(VyrIQelStudio* work);

int CountBad(VyrIQelStudio* studio, const VyrQelStListOfObjects& elements, int* warnings = nullptr,
             double* mean = nullptr);

// A best attempt: its work studio and what it replaces.
struct Best
{
  VyrIQelStudio* work = nullptr;
  VyrQelStListOfObjects deletion;
  VyrQelStListOfObjects kept;

  void Take(VyrIQelStudio*& candidate, const VyrQelStListOfObjects& covered, const VyrQelStListOfObjects& impacted)
  {
    Discard(work);
    work = candidate;
    candidate = nullptr;
    deletion = covered;
    kept = impacted;
  }
  ~Best() { Discard(work); }
};
}  // namespace VyrQelStMeshEditingZoneLocal
