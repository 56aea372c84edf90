// The best-mesh spec meshes a face: each generator's attempt in a work studio of its own, the
// choice of the best candidate and its installation in the face partition.
#include "VyrEQelStBestMeshSpec.h"

#include "VyrEQelStudioOfStudio.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelOutsideSpecServices.h"
#include "VyrQelStAnalyzeMesh.h"
#include "VyrQelStBestMeshServices.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStObject.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrUnicodeString.h"

namespace
{
using Steps = VyrQelStBestMeshServices;
constexpr int kLeastFaces = 15;       // of a previous mesh, and in mesh sizes squared of the area
constexpr double kLongestShape = 10;  // 1 / shape factor above it: instant meshing is not tried
constexpr int kDeltaLayers = 5;

// A candidate's score is sigma and lambda weighted by the first two values, which add up to 1 in
// both sets. The score must stay below cap for the candidate to be chosen.
struct Weights
{
  double sigma, lambda, cap;
};
constexpr Weights kQuadrangleWeights = {0.7, 0.3, 2.0};
constexpr Weights kTriangleWeights = {0.8, 0.2, 10.0};

// Whether the candidates' statistics are traced: the only use of their layer defect (delta).
bool StatisticsTraced(VyrIQelStudio* studio)
{
  // Select uses the trace without testing it for null and relies on the last condition here.
  return VyrQelOutsideSpecServices::IsStatisticsTraceOn(studio) && Steps::IsVerbose(studio) &&
         VyrQelTraceServices::_Print;
}
}  // namespace

// Lets the generators mesh the face one after another, each result being kept in a work studio,
// then leaves the chosen one in the face. Returns 0 only when the face ends up meshed.
int VyrEQelStBestMeshSpec::MeshFace(VyrIQelStPartition* partition)
{
  const int count = GetNumberOfGenerators();
  VyrIQelStudio* studio = partition ? partition->GetStudio() : nullptr;
  if (count > kTableSize || !studio)
    return 1;
  studio->ActivateSupport(partition);

  // A partition partly meshed already is finished by one front spec, without candidates.
  if (partition->GetMeshState() != VyrQelStMeshEmpty)
  {
    // The triangle variant takes this quadrangle spec too; UpdateMesh has already set the
    // partition to simplices only.
    VyrQelStSpecsManager* manager = studio->GetSpecManager();
    VyrIQelStSpec* front = nullptr;
    double size = 0.0;
    if (!manager || FAILED(manager->CreateSpec("VyrQelStudioFrontQuadSpecObj", front)) || !front)
      return VYR_FAIL("no specs manager, or the front quadrangle specification could not be made");
    if (!VyrQelOutsideSpecServices::ReadDouble(this, "MeshSize", size))
    {
      front->Release();
      return VYR_FAIL("the specification has no mesh size");
    }
    front->SetLocalSpecification(VyrUnicodeString("MeshSize"), 1, &size);
    const HRESULT meshed = front->UpdateMesh(partition);
    front->Release();
    return SUCCEEDED(meshed) ? 0 : 1;
  }

  Candidates candidates{};
  // The studios of an earlier face are cleared but not released, so that Attempt can fill them
  // again.
  for (VyrIQelStudio* work : _work)
    if (work)
      work->Remove();
  int threshold = -1;
  if (!Steps::ReadThreshold(studio, threshold))
    return VYR_FAIL("the threshold could not be read");
  // Only a positive threshold switches the early stop on; with 0 or less all the scores are
  // compared.
  const bool thresholdActive = threshold > 0;

  int chosen = -1;
  bool select = true;
  for (int i = 0; i < count; ++i)
  {
    const int attempted = Attempt(i, partition, candidates);
    // Attempt returns E_FAIL only when the threshold cannot be read, which ends the whole search;
    // a generator that merely fails gives 1 and the next one is tried.
    if (attempted == E_FAIL)
      return VYR_FAIL("a candidate could not be tried");
    Candidate& record = candidates[static_cast<std::size_t>(i)];
    // A sigma of exactly 0 ends the search, as the later generators could not improve on it. The
    // choice still goes through Select, which sees the remaining records as not valid.
    if (attempted == 0 && record.valid && record.sigma == 0.0)
      break;
    if (attempted != 0)
    {
      // A failure that left a boundary partition empty spoils the candidates before it. The list
      // starts with the face itself, which a generator that failed after clearing it leaves empty:
      // that spoils nothing, the candidates wait in their work studios.
      VyrQelStListOfPartitions fathers;
      partition->GetAllFathers(fathers);
      bool emptied = false;
      for (VyrIQelStPartition* father : fathers)
        emptied = emptied || (father && father != partition && father->GetMeshState() == VyrQelStMeshEmpty);
      if (emptied)
        for (int j = 0; j < i; ++j)
          candidates[static_cast<std::size_t>(j)].valid = 0;
      // The next generator must find neither remains in the face nor a half-filled work studio in
      // this slot.
      Steps::RemoveObjects(partition);
      DropWorkStudio(i);
      Steps::Trace(studio, "bbbb BestMeshSpec : %d spec failed / Domain%d\n", i, static_cast<int>(partition->GetTag()));
    }
    // A candidate below the threshold is good enough to stop. With a threshold of 5 and a value of
    // 3, a later candidate is taken at once without comparing scores; the first one goes through
    // Select, where it has no rival but must still stay under the cap.
    if (thresholdActive && record.threshold >= 0.0 && record.threshold < threshold)
    {
      if (i == 0)
        break;
      chosen = i;
      select = false;
      break;
    }
  }

  if (select)
    chosen = Select(partition, candidates);
  // Select found no valid candidate with a score under the cap. The studios that still hold
  // candidates are cleared before giving up.
  if (chosen < 0)
  {
    for (int j = 0; j < count; ++j)
      if (candidates[static_cast<std::size_t>(j)].valid && _work[static_cast<std::size_t>(j)])
        _work[static_cast<std::size_t>(j)]->Remove();
    return 1;
  }

  for (int j = 0; j < count; ++j)
  {
    if (!candidates[static_cast<std::size_t>(j)].valid)
      continue;
    // Attempt leaves its optimised mesh in the face, so the last generator's mesh is already in
    // place. With two generators, choosing 1 needs no copy, while choosing 0 means clearing the
    // face and bringing that mesh back from its studio.
    if (j == chosen && chosen != count - 1)
    {
      Steps::RemoveObjects(partition);
      // The marks are not copied again, since the CopyBack in Attempt has already set them on
      // these objects.
      if (CopyBack(j, false) != 0)
      {
        Steps::Trace(studio, "aaaa BestMeshSpec : %d failed / Domain%d\n", j, static_cast<int>(partition->GetTag()));
        return 1;
      }
    }
    if (VyrIQelStudio* work = _work[static_cast<std::size_t>(j)])
      work->Remove();
  }

  const char* method = Steps::MethodName(_kinds[static_cast<std::size_t>(chosen)]);
  SetMeshMethod(VyrString(method));
  // The copy may report success and still leave the face incomplete, so the state of the partition
  // has the last word.
  if (partition->GetMeshState() != VyrQelStMeshMeshed)
  {
    Steps::Trace(studio, "BestMeshSpec : Wrong meshstate Domain %d\n", static_cast<int>(partition->GetTag()));
    return 1;
  }
  if (Steps::IsVerbose(studio) && VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint("BestMeshSpec method=%s for partition=%u\n", method, partition->GetTag());
  return 0;
}

// Meshes the face with one generator, copies the result to a work studio, optimises it there,
// brings it back and measures it. Returns 0 when done or deliberately skipped, 1 on failure and
// E_FAIL when the threshold cannot be read. Only a record marked valid is a candidate, so 0 alone
// does not prove that there is one.
int VyrEQelStBestMeshSpec::Attempt(int index, VyrIQelStPartition* partition, Candidates& candidates)
{
  VyrIQelStudio* studio = partition ? partition->GetStudio() : nullptr;
  if (!studio || index >= GetNumberOfGenerators())
    return 1;
  const double h = studio->GetMeshSize();
  const int kind = _kinds[static_cast<std::size_t>(index)];

  if (kind == Steps::InstantMesh)
  {
    int contours = 1;
    // The face may still hold the mesh of the previous generator, which gives a face count and
    // contours to judge by. That is why it is cleared only after these checks.
    if (partition->GetMeshState() == VyrQelStMeshMeshed)
    {
      VyrQelStListOfObjects faces = Steps::Objects(partition, VyrQelStTypeFace);
      if (faces.GetNumberOf() < kLeastFaces)
        return 1;
      VyrQelStListOfObjects nodes(10);
      int* starts = nullptr;
      const HRESULT computed = VyrQelExtIStPartition2D::ComputeContours(partition, faces, nodes, contours, starts);
      // The array is deleted before the result is tested, so a failure does not leak it; deleting
      // null has no effect.
      delete[] starts;
      if (FAILED(computed))
        return 1;
    }
    else
    {
      auto* face = dynamic_cast<VyrQelExtIStPartition2D*>(partition);
      double area = -1.0;
      // The area must be at least that of 15 squares of the mesh size: with h = 2 the limit is 60,
      // and a face of 59 is refused.
      if (!face || FAILED(face->ComputeSurface(area)) || area < 0.0 || area < kLeastFaces * h * h)
        return 1;
      int faces = 0;
      // The number counts only when it can be read and is at least 1; a missing or zero value does
      // not rule the face out.
      if (VyrQelOutsideSpecServices::ReadInt(this, "NumberOfFaces", faces) && faces >= 1 && faces < kLeastFaces)
        return 1;
      double selected = 0.0;
      if (VyrQelOutsideSpecServices::ReadDouble(this, "SurfaceArea", selected) && selected > 0.0 &&
          selected < kLeastFaces * h * h)
        return 1;
    }
    // A face with several contours skips the shape test. An unmeshed face always takes it, because
    // contours is still 1.
    if (contours == 1)
    {
      double shape = -1.0;
      if (FAILED(VyrQelExtIStPartition2D::ComputeShapeFactor(partition, shape)) || shape < 0.0)
        return 1;
      // A long and narrow face is skipped, without counting as a failure.
      if (shape == 0.0 || 1.0 / shape > kLongestShape)
        return 0;
    }
  }

  Candidate& record = candidates[static_cast<std::size_t>(index)];
  Steps::RemoveObjects(partition);
  // Stays 0 until the very end, so no early return below leaves a record that looks usable.
  record.valid = 0;
  if (!IsQuadrangleVariant())
    studio->SetSimplexOnly(1);

  VyrQelStSpecsManager* manager = studio->GetSpecManager();
  const char* type = nullptr;
  switch (kind)
  {
  case Steps::Frontal: type = IsQuadrangleVariant() ? "VyrQelStudioFrontQuadSpecObj" : "VyrQelStudioFrontTriaSpecObj"; break;
  case Steps::InstantMesh: type = "VyrQelStInstantMeshSpecObj"; break;
  case Steps::Planyx: type = "VyrQelStPlanyxSpecObj"; break;
  case Steps::NewFrontal: type = "VyrQelStudioFrontQuadNewSpecObj"; break;
  default: return 1;
  }
  VyrIQelStSpec* generator = nullptr;
  if (!manager || FAILED(manager->CreateSpec(type, generator)) || !generator)
    return 1;
  // The size comes from the studio, not from the MeshSize value of this spec.
  double size = h;
  int keep = 1;
  generator->SetLocalSpecification(VyrUnicodeString("MeshSize"), 1, &size);
  generator->SetLocalSpecification(VyrUnicodeString("VyrQelKeepBoundaries"), 1, &keep);
  if (kind == Steps::NewFrontal)
  {
    int noHoles = 1;
    generator->SetLocalSpecification(VyrUnicodeString("NoHolesOptimization"), 1, &noHoles);
  }
  const HRESULT meshed = generator->UpdateMesh(partition);
  generator->Release();
  if (FAILED(meshed))
    return 1;
  // A success code is not enough: the face itself must be in the meshed state.
  if (partition->GetMeshState() != VyrQelStMeshMeshed)
  {
    if (Steps::IsVerbose(studio) && VyrQelTraceServices::_Print)
      VyrQelTraceServices::_Print->TraPrint("4444\n");
    return 1;
  }

  VyrIQelStudio*& work = _work[static_cast<std::size_t>(index)];
  // Built on the first use of the slot and reused afterwards, unless DropWorkStudio has emptied
  // the slot.
  if (!work)
    VyrQelStudioOfMeshServices::BuildWorkStudio(studio, work, nullptr, nullptr);
  if (!work)
  {
    if (Steps::IsVerbose(studio) && VyrQelTraceServices::_Print)
      VyrQelTraceServices::_Print->TraPrint("222\n");
    return 1;
  }
  // The implementation comes with a reference of its own.
  VyrQelStudioBase* implementation = work->GetImplementation();
  auto* copier = dynamic_cast<VyrEQelStudioOfStudio*>(implementation);
  VyrIQelStPartition* copy = nullptr;
  // A failed cast is turned into a failed copy, so that the release below is reached on either
  // path.
  const HRESULT copied = copier ? copier->CopyPartition(partition, copy) : E_FAIL;
  if (implementation)
    implementation->Release();
  if (!copy)
    return 1;
  if (work->IsSimplexOnly())
    copy->SetSimplexOnly(1);
  if (FAILED(copied))
  {
    if (Steps::IsVerbose(studio) && VyrQelTraceServices::_Print)
      VyrQelTraceServices::_Print->TraPrint("3333\n");
    return 1;
  }

  // The candidate's boundary stays as the main studio has it.
  VyrQelStListOfPartitions parts;
  work->GetAllPartitions(parts);
  for (VyrIQelStPartition* part : parts)
  {
    VyrIQelStPartition* source = part ? work->GetSupport(part) : nullptr;
    // Concerns only points and edges, dimension 0 and 1, that the main studio has meshed already;
    // the face's own objects stay free to be optimised.
    if (!source || source->GetMeshState() != VyrQelStMeshMeshed || source->GetDimension() > 1)
      continue;
    for (const VyrQelStTypeOfObject type : {VyrQelStTypeEdge, VyrQelStTypeNode})
    {
      VyrQelStListOfObjects objects = Steps::Objects(part, type);
      for (int k = 0; k < objects.GetNumberOf(); ++k)
        objects[k]->Freeze(0);
    }
  }

  if (!VyrQelOutsideSpecServices::IsOptimizationSkipped(studio))
  {
    // The edge partitions are frozen before the optimisation, so that it works on the inside of
    // the face only.
    for (VyrIQelStPartition* part : parts)
      if (part && part->GetDimension() == 1)
        part->Freeze();
    work->SetVerboseMode(0);
    // Optimising needs all three criteria sets; when one is missing, the generator's mesh is kept
    // as it is.
    if (work->GetCriteriaSet() && work->GetCriteriaSetForShape() && work->GetCriteriaSetForCondense())
      work->Optimize(0, nullptr, 1);
  }
  // The generator's raw mesh gives way to the version from the work studio, so the figures below
  // describe the mesh that would really be installed.
  Steps::RemoveObjects(partition);
  if (CopyBack(index, true) != 0)
    return 1;

  int again = -1;
  if (!Steps::ReadThreshold(studio, again))
    return E_FAIL;
  const bool thresholdActive = again > 0;
  int trias = 0, quads = 0, bads = 0;
  double worst = 0.0, average = 0.0, sigma = 0.0, lambda = 0.0, delta = 0.0;
  double first = 0.0, second = 0.0, third = 0.0;
  // The three threshold values are asked for only when a threshold is active; null pointers stand
  // for values that are not wanted.
  VyrQelStAnalyzeMesh::AnalyzeMesh(partition, trias, quads, bads, worst, average, sigma, lambda,
                                   thresholdActive ? &first : nullptr, thresholdActive ? &second : nullptr,
                                   thresholdActive ? &third : nullptr);
  // The layer defect walks layers around every irregular node and is only ever traced.
  if (StatisticsTraced(studio))
    VyrQelStAnalyzeMesh::ComputeDelta(studio, partition, kDeltaLayers, delta, 0);
  // A mesh without a single face is no candidate.
  if (trias + quads < 1)
    return 1;
  record.sigma = sigma;
  record.lambda = lambda;
  record.delta = delta;
  record.bads = bads;
  if (thresholdActive)
    record.threshold = studio->GetOptimizeRegularity() ? third : first;
  record.valid = 1;
  return 0;
}

// Exports a work studio's mesh to the main studio. Index -1 means nothing to copy and returns 0;
// an index out of range or an empty slot returns 1. The caller clears the face first, as both
// callers here do.
int VyrEQelStBestMeshSpec::CopyBack(int index, bool copyMarks)
{
  if (index == -1)
    return 0;
  if (index < -1 || index >= GetNumberOfGenerators() || !_work[static_cast<std::size_t>(index)])
    return 1;
  VyrIQelStudio* work = _work[static_cast<std::size_t>(index)];
  const int dimension = work->GetDimension();
  VyrQelStListOfPartitions parts;
  work->GetAllPartitions(parts);
  // The copy forgets its link to what the main studio had, in the work studio's table too, so that
  // the export makes it anew.
  const auto unlink = [work](VyrQelStObject* object, bool marks) {
    if (auto* linked = static_cast<VyrQelStObject*>(object->GetExported()))
    {
      // The mark has to be read from the linked object before the link is cut below.
      if (marks && linked->IsOutsideGeometry())
        object->SetOutsideGeometry();
      if (work->GetNodeTable())
        work->UnRegister(object);
    }
    object->SetExported(nullptr);
  };
  for (VyrIQelStPartition* part : parts)
  {
    if (!part)
      continue;
    VyrIQelStPartition* source = work->GetSupport(part);
    if (part->GetDimension() == 1)
    {
      // An edge is replaced only when its source has no fathers, exactly one son and is not
      // frozen. An edge with two sons keeps the mesh it has in the main studio.
      if (!source || source->GetDimension() != 1 || source->GetNumberOfFathers() != 0 ||
          source->GetNumberOfSons() != 1 || source->IsFrozen())
        continue;
      for (const VyrQelStTypeOfObject type : {VyrQelStTypeNode, VyrQelStTypeEdge})
      {
        VyrQelStListOfObjects objects = Steps::Objects(part, type);
        for (int k = 0; k < objects.GetNumberOf(); ++k)
        {
          unlink(objects[k], copyMarks);
          // Undoes the freezing done in Attempt for the edges that are to be exported.
          objects[k]->UnFreeze();
          objects[k]->Exportable(1);
        }
      }
      // The candidate's mesh of the edge replaces the one the main studio had.
      source->Empty(0);
    }
    else if (part->GetDimension() == 2)
      for (const VyrQelStTypeOfObject type : {VyrQelStTypeNode, VyrQelStTypeEdge, VyrQelStTypeFace})
      {
        VyrQelStListOfObjects objects = Steps::Objects(part, type);
        for (int k = 0; k < objects.GetNumberOf(); ++k)
        {
          unlink(objects[k], false);
          // In a 2D studio the edges stay unexported.
          const int objectDimension = objects[k]->GetDimension();
          // In a studio of dimension 2, nodes (0) and faces (2) are marked for export and edges
          // (1) are not.
          if (!(objectDimension > 0 && objectDimension < dimension))
            objects[k]->Exportable(1);
        }
      }
  }
  return FAILED(work->Export(1)) ? 1 : 0;
}

// Returns the index of the lowest score, or -1 when no candidate is valid or none is below the
// cap.
int VyrEQelStBestMeshSpec::Select(VyrIQelStPartition* partition, const Candidates& candidates)
{
  VyrIQelStudio* studio = partition->GetStudio();
  const bool traces = StatisticsTraced(studio);
  VyrTrace* trace = VyrQelTraceServices::_Print;
  if (traces)
    trace->TraPrint("\nBestMeshSpec for partition: %d \n", static_cast<int>(partition->GetTag()));
  const Weights& weights = IsQuadrangleVariant() ? kQuadrangleWeights : kTriangleWeights;
  double best = weights.cap;
  int chosen = -1;
  for (int i = 0; i < GetNumberOfGenerators(); ++i)
  {
    const Candidate& c = candidates[static_cast<std::size_t>(i)];
    if (!c.valid)
    {
      if (traces)
        trace->TraPrint("\nMesher : %d\n", i), trace->TraPrint("Mesh not well computed (not active)\n");
      continue;
    }
    // With sigma 2 and lambda 3 a quadrangle mesh scores 1.4 + 0.9 = 2.3 and is turned down by its
    // cap of 2, while a triangle mesh scores 1.6 + 0.6 = 2.2, well below 10.
    const double score = weights.sigma * c.sigma + weights.lambda * c.lambda;
    // The comparison is strict, so of two equal scores the earlier generator wins, and a score
    // equal to the cap is not accepted.
    if (best > score)
      best = score, chosen = i;
    if (traces)
    {
      trace->TraPrint("\nMesher : %d\n", i);
      trace->TraPrint("Sigma:\t\t\t%0.5f\n", c.sigma);
      trace->TraPrint("Lambda:\t\t\t%0.5f\n", c.lambda);
      trace->TraPrint("Delta:\t\t\t%0.5f\n", c.delta);
      trace->TraPrint("NbBads:\t\t\t%d\n", c.bads);
      trace->TraPrint("MeshFlowoutput:\t%0.5f\n", score);
    }
  }
  return chosen;
}
