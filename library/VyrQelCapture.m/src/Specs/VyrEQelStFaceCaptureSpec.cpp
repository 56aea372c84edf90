// The face-capture spec: its load from the host (the faces of the source mesh part on the captured
// geometry), the trial capture in its own capture studio and what it tells the specs manager (mesh
// conditions, sizes, state), and the capture into the studio.
#include "VyrEQelStFaceCaptureSpec.h"

#include "VyrCell.h"
#include "VyrError.h"
#include "VyrFillDictionary.h"
#include "VyrIQelAssociativity.h"
#include "VyrIQelAssociativity_var.h"
#include "VyrIQelGeometryLink.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMeshPartPrivate.h"
#include "VyrIQelMeshPart_var.h"
#include "VyrIQelSizeMap.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrListPtrVyrCell.h"
#include "VyrMathBox.h"
#include "VyrMathPoint.h"
#include "VyrQelCaptureSpecServices.h"
#include "VyrQelElement.h"
#include "VyrQelError.h"
#include "VyrQelErrorServices.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExternalFacesCaptureTools.h"
#include "VyrQelFace.h"
#include "VyrQelGeomError.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelListOfPath.h"
#include "VyrQelPath.h"
#include "VyrQelPathServices.h"
#include "VyrQelStCaptures.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMeshState.h"
#include "VyrQelStServices.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelTraceServices.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

VYR_DEFINE_EXTENSION(VyrEQelStFaceCaptureSpec, VyrIQelStSpec, "VyrQelStudioFaceCaptureSpec");
VYR_REGISTER_BOA(VyrIQelStSpec, VyrEQelStFaceCaptureSpec);

namespace
{
constexpr const char* kCensusName = "VyrEQelStFaceCaptureSpec";
constexpr const char* kCatalog = "VyrQelStudioError";
constexpr int kIncompleteCapture = 3;  // number of the geometric error of a partition left incomplete
constexpr int kGeometricErrorType = 3;
constexpr int kNegativeToleranceSeverity = 2;
constexpr int kCheckEveryElement = 3;  // capture mode that also checks the capture element by element
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
// Capacity of the edge array that ComputeState hands to FindStEdges.
constexpr int kMostFaceEdges = 8;
constexpr double kErrorSizeRatio = 0.1;  // of the global mesh size, for a partition of no extent

// Keys under which LoadAttributes stores the values that the other methods read back. FacesTag and
// FacesNumber are parallel lists: entry i of both together names one element face, by element tag
// and local face number.
const VyrUnicodeString kTolerance("Tolerance");
const VyrUnicodeString kMode("ManualMeshCaptureMode");
const VyrUnicodeString kFacesTag("FacesTag");
const VyrUnicodeString kFacesNumber("FacesNumber");

// A failed query or a negative count reads as 0, so callers handle a value that was never set and
// one that cannot be read in the same way.
int CountOf(VyrIQelStSpec* spec, const VyrUnicodeString& name)
{
  int count = 0;
  if (FAILED(spec->GetNumberOfValues(name, count)) || count < 0)
    return 0;
  return count;
}

// The tags and face numbers of the captured faces, when both lists have the same positive count.
HRESULT ReadFaces(VyrIQelStSpec* spec, std::vector<int>& tags, std::vector<int>& numbers)
{
  const int count = CountOf(spec, kFacesTag);
  // Tag and number are matched by index, so lists of different lengths cannot be paired and are
  // refused.
  if (count <= 0 || CountOf(spec, kFacesNumber) != count)
    return E_FAIL;
  // The vectors get their full size first because the reads below write straight into their
  // storage.
  tags.assign(static_cast<std::size_t>(count), 0);
  numbers.assign(static_cast<std::size_t>(count), 0);
  VYR_TRY(spec->GetLocalSpecification(kFacesTag, count, tags.data()));
  return spec->GetLocalSpecification(kFacesNumber, count, numbers.data());
}

// The element faces of the source part that lie on the geometry of a connector path: the faces of
// volume elements, and the surface elements of a shell mesh, which its export puts there as elements.
void CollectFaces(VyrIQelAssociativity* associativity, VyrQelPath* connector, VyrIQelMeshPart* source,
                  std::vector<VyrQelFace>& faces)
{
  VyrQelListOfPath supports;
  VyrQelPathServices::GetAllSupports(connector, supports);
  // These host lists count from 1, unlike the studio lists, which are indexed from 0.
  for (int s = 1; s <= supports.Size(); ++s)
  {
    VyrQelPath* support = supports[s];
    VyrListPtrVyrCell cells;
    // A support whose cells cannot be read is skipped, not reported; LoadAttributes fails only if
    // no connector yields a face at all.
    if (!support || FAILED(VyrQelPathServices::GetCellsOfSupport(support, cells, nullptr, 2, 0, 0, 0)))
      continue;
    for (int k = 1; k <= cells.Size(); ++k)
    {
      VyrQelPath* cellPath = VyrQelPathServices::BuildSubPath(support, cells[k]);
      VyrQelListOfFEEntities entities;
      // When no sub-path can be built for the cell, the whole support stands in for it. A built
      // sub-path is released right after this call, while the support stays with its list.
      VyrQelExternalFacesCaptureTools::GetLinkedEntities(associativity, cellPath ? cellPath : support,
                                                         cells[k], entities);
      if (cellPath)
        cellPath->Release();
      for (int e = 1; e <= entities.Size(); ++e)
      {
        std::vector<VyrQelFace> found;
        VyrQelExternalFacesCaptureTools::GetElementFaces(entities[e], source, found);
        faces.insert(faces.end(), found.begin(), found.end());
      }
    }
  }
}

// The fathers of a face are its edges, so n == edges picks out the triangles with 3 and the
// quadrangles with 4. ComputeState uses both counts to recognise split quadrangles.
int CountFaces(VyrIQelStPartition* partition, int edges)
{
  int count = 0;
  for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
  {
    short n = 0;
    face->GetFathers(n);
    count += n == edges ? 1 : 0;
  }
  return count;
}

// Whether every face of the partition is a triangle or the face of exactly one volume element.
bool HasOnlyTriangles(VyrIQelStPartition* partition)
{
  for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
  {
    short n = 0;
    face->GetFathers(n);
    if (n == 3)
      continue;
    // A face that is not a triangle passes only with one volume element on it. A quadrangle
    // between two hexahedra counts 2 and a quadrangle of a plain shell counts 0, and either makes
    // the answer false. A partition without faces gives true.
    VyrQelStListOfObjects users;
    face->GetAllElements(users);
    int volumes = 0;
    for (VyrQelStObject* user : users)
      volumes += user && user->GetDimension() == 3 ? 1 : 0;
    if (volumes != 1)
      return false;
  }
  return true;
}

// Whether two distinct triangles of the studio each have two of their edges among the given ones:
// the element face was captured as a quadrangle split in two.
bool IsSplitInTwo(int count, VyrQelStEdge* const* edges)
{
  // Take a quadrangle with edges a, b, c, d cut by a diagonal e: the triangles a-b-e and c-d-e
  // each have two of the given edges, so two are collected and the answer is true. A neighbour
  // that touches only a has one and is left out.
  std::vector<VyrQelStObject*> triangles;
  for (int i = 0; i < count; ++i)
  {
    if (!edges[i])
      continue;
    VyrQelStListOfObjects users;
    edges[i]->GetAllElements(users);
    for (VyrQelStObject* user : users)
    {
      short n = 0;
      VyrQelStObject** sides = user ? user->GetFathers(n) : nullptr;
      // The same triangle is reached through each of its given edges; without the search it would
      // be collected twice and pass for two.
      if (!sides || user->GetDimension() != 2 || n != 3 ||
          std::find(triangles.begin(), triangles.end(), user) != triangles.end())
        continue;
      int shared = 0;
      for (short s = 0; s < n; ++s)
        for (int j = 0; j < count; ++j)
          shared += sides[s] == edges[j] ? 1 : 0;
      // Exactly two: a triangle with all three sides among the given edges is no half of a split
      // quadrangle.
      if (shared == 2)
        triangles.push_back(user);
    }
  }
  return triangles.size() >= 2;
}
}  // namespace

VyrEQelStFaceCaptureSpec::VyrEQelStFaceCaptureSpec()
{
  VyrQelTraceServices::RegisterObject(1, this, kCensusName);
  _External = 1;
}

// The spec holds its own reference to the capture studio, so it gives it up here if no reset has
// done so before.
VyrEQelStFaceCaptureSpec::~VyrEQelStFaceCaptureSpec()
{
  VyrQelTraceServices::RegisterObject(2, this, kCensusName);
  DeleteCaptureStudio();
}

// May be called at any time, also without a capture studio. Clearing the pointer matters as much
// as the release, since BuildCaptures takes a non-null pointer for a trial already made.
void VyrEQelStFaceCaptureSpec::DeleteCaptureStudio()
{
  if (!_CaptureStudio)
    return;
  _CaptureStudio->Remove();
  _CaptureStudio->Release();
  _CaptureStudio = nullptr;
}

// Turns the host's specification into values stored on the spec: tolerance, mode and the list of
// element faces. Faces are stored as tag and local number, not as pointers, and BuildCaptures
// looks the elements up again in the host mesh. A failure after the first lines leaves the
// tolerance and mode already set.
HRESULT VyrEQelStFaceCaptureSpec::LoadAttributes(VyrIQelLocalSpecification* localSpecification)
{
  if (!localSpecification)
    return E_INVALIDARG;
  double tolerance = 0.0;
  VYR_TRY(localSpecification->GetAttribute("Tolerance", tolerance));
  VYR_TRY(SetLocalSpecification(kTolerance, 1, &tolerance));
  int mode = 0;
  VYR_TRY(localSpecification->GetAttribute("ManualMeshCaptureMode", mode));
  VYR_TRY(SetLocalSpecification(kMode, 1, &mode));

  VyrQelListOfPath connectors;
  VYR_TRY(localSpecification->GetSupports("ConnectorList", connectors));
  VyrQelListOfPath sources;
  // The result is not tested here; the check on the list right after it demands exactly one
  // source.
  localSpecification->GetSupports("MeshSources", sources);
  if (sources.Size() != 1 || !sources[1])
    return VYR_FAIL("the face capture does not have exactly one mesh source");
  const VyrIQelMeshPart_var source(sources[1]->GetLastObject());
  if (!source)
    return VYR_FAIL("the mesh source is not a mesh part");
  // The source's associativity gives the entities of its mesh on the captured geometry.
  const VyrIQelAssociativity_var associativity(source->GetAssociativity());
  if (!associativity)
    return VYR_FAIL("the mesh source has no associativity");

  std::vector<VyrQelFace> faces;
  for (int c = 1; c <= connectors.Size(); ++c)
    if (connectors[c])
      CollectFaces(associativity, connectors[c], source, faces);
  // With no face there is nothing to capture, and ReadFaces would refuse the empty lists later on.
  if (faces.empty())
    return VYR_FAIL("no element face of the mesh source lies on a connector");
  std::vector<int> tags;
  std::vector<int> numbers;
  // Each face adds one entry to both vectors, which keeps them equal in length and in the same
  // order.
  for (const VyrQelFace& face : faces)
  {
    tags.push_back(face.GetElement()->GetTag());
    numbers.push_back(face.GetLocalNumber());
  }
  VYR_TRY(SetLocalSpecification(kFacesTag, static_cast<int>(tags.size()), tags.data()));
  VYR_TRY(SetLocalSpecification(kFacesNumber, static_cast<int>(numbers.size()), numbers.data()));
  return S_OK;
}

// Finds the partitions linked to the spec's geometry and makes them the ones that GetPartitions
// returns to the other methods. It needs the object both as a geometry link and as a local
// specification, and fails if either is not there.
HRESULT VyrEQelStFaceCaptureSpec::ComputePartitions()
{
  const VyrIQelGeometryLink_var link(this);
  const VyrIQelLocalSpecification_var local(this);
  if (!link || !local)
    return E_FAIL;
  VyrQelStListOfPartitions partitions(10);
  VYR_TRY(VyrQelStServices::AppendLinkedPartitions(link, local, partitions));
  return SetPartitions(partitions);
}

// Runs the capture in one of two places. With true it works on copies in the capture studio, so
// the queries can see the outcome while the real partitions stay as they are; with false it writes
// into the studio itself, whether or not a trial exists.
HRESULT VyrEQelStFaceCaptureSpec::BuildCaptures(bool inCaptureStudio)
{
  // The trial is made once and kept until ResetComputation. S_FALSE is a success code, so callers
  // go on with the studio already there.
  if (_CaptureStudio && inCaptureStudio)
    return S_FALSE;
  if (!_Studio)
    return E_UNEXPECTED;
  VyrQelStListOfPartitions partitions(10);
  VYR_TRY(GetPartitions(partitions));
  VyrIQelStudio* target = _Studio;
  // A capture studio that could not be prepared is not kept: the next query would take it for a built one.
  const auto unprepared = [this, inCaptureStudio](HRESULT result) {
    if (inCaptureStudio)
      DeleteCaptureStudio();
    return result;
  };
  if (inCaptureStudio)
  {
    _CaptureStudio = new (std::nothrow) VyrQelStudioOfMesh();
    if (!_CaptureStudio)
      return E_OUTOFMEMORY;
    // Set up as the mesher sets up its studio, on the same part and dimension. It takes no support: it
    // may outlive the request, and with it the studio's support.
    _CaptureStudio->Initialize(_Studio->GetBase(), nullptr);
    _CaptureStudio->SetDimension(_Studio->GetDimension());
    _CaptureStudio->SetElementOrder(_Studio->GetElementOrder());
    if (const HRESULT created = _CaptureStudio->CreateFromPartitions(partitions); FAILED(created))
      return unprepared(created);
    VyrQelStListOfPartitions copies(10);
    if (const HRESULT listed = _CaptureStudio->GetAllPartitions(copies); FAILED(listed))
      return unprepared(listed);
    // From here on the copies take the place of the real partitions, so the captures below land in
    // the capture studio.
    partitions = copies;
    target = _CaptureStudio;
  }

  std::vector<int> tags;
  std::vector<int> numbers;
  if (const HRESULT read = ReadFaces(this, tags, numbers); FAILED(read))
    return unprepared(read);
  // The mesh comes from the real studio for the trial too, because the stored tags refer to its
  // elements.
  VyrIQelMesh* mesh = VyrQelCaptureSpecServices::HostMeshOf(_Studio);
  if (!mesh)
    return unprepared(E_FAIL);
  const auto byTag = VyrQelCaptureSpecServices::ElementsByTag(mesh);
  std::vector<VyrQelFace> faces;
  for (std::size_t i = 0; i < tags.size(); ++i)
  {
    const auto found = byTag.find(tags[i]);
    // A tag that is no longer in the mesh still gets an entry, with a null element, so the number
    // of faces handed over equals the number stored.
    faces.emplace_back(found == byTag.end() ? nullptr : found->second, numbers[i]);
  }

  double tolerance = 0.0;
  // Tolerance and mode stay at 0 when they were not set.
  if (CountOf(this, kTolerance) > 0)
    GetLocalSpecification(kTolerance, 1, &tolerance);
  int mode = 0;
  if (CountOf(this, kMode) > 0)
    GetLocalSpecification(kMode, 1, &mode);
  // This result does not go through unprepared: once the captures have run, the trial studio is
  // kept whatever they return, and later queries read it as it stands.
  return VyrQelStCaptures::ComputeCaptures(target, partitions, static_cast<int>(faces.size()), faces.data(),
                                           tolerance, mode);
}

// Tells the mesher what the capture will impose on one partition, read from its copy in the trial.
// Copies are found by tag.
HRESULT VyrEQelStFaceCaptureSpec::ComputeMeshCondition(VyrIQelStPartition* partition,
                                                       VyrQelStSpecCondition& condition)
{
  if (!partition)
    return E_INVALIDARG;
  condition.Initialize();
  const HRESULT built = BuildCaptures(true);
  if (FAILED(built) || !_CaptureStudio)
    return VYR_FAIL("the captures could not be built");
  VyrIQelStPartition* counterpart = _CaptureStudio->GetPartition(partition->GetTag());
  if (!counterpart)
    return VYR_FAIL("the partition has no counterpart in the capture studio");
  // A vertex is marked as required, a curve gets the exact number of edges of the trial, so 12
  // captured edges give NbElements 12, and a surface is claimed for this spec alone. Other
  // dimensions keep the initialised condition.
  switch (counterpart->GetDimension())
  {
  case 0:
    condition.VertexValue = 1;
    break;
  case 1:
    condition.NbElements = counterpart->GetNumberOf(VyrQelStTypeEdge);
    break;
  case 2:
    condition.Kind = VyrQelStConditionExclusive;
    break;
  default:
    break;
  }
  return S_OK;
}

// Captures into the studio for all partitions of the spec in one go, so it accepts only a null
// partition and fails when asked for a single one.
HRESULT VyrEQelStFaceCaptureSpec::UpdateMesh(VyrIQelStPartition* partition)
{
  VyrQelStListOfPartitions partitions(10);
  if (partition || FAILED(GetPartitions(partitions)) || partitions.GetNumberOf() == 0)
    return E_FAIL;
  for (VyrIQelStPartition* member : partitions)
    if (member)
    {
      // Optimisation and smoothing are switched off before the capture, since either could move or
      // replace captured nodes and break the match with the source mesh.
      member->SetTopoOptimizable(0, 0);
      member->SetSmoothable(0, 0);
    }
  VYR_TRY(BuildCaptures(false));
  // Reached only after a successful capture, so a failed one does not pass for up to date.
  return UpdateTimeStamp();
}

// Grades the spec in steps: invalid until the trial captures every partition, valid once it does,
// meshed when the studio's own faces also agree with the stored ones. The early returns with S_OK
// leave the state at the last step reached.
HRESULT VyrEQelStFaceCaptureSpec::ComputeState(VyrQelStSpecState& state)
{
  state = VyrQelStSpecInvalid;
  // Errors of an earlier call are cleared first; otherwise each new evaluation would add to them.
  VyrQelErrorServices::RemoveErrors(this, 0, 0);
  VyrQelStListOfPartitions partitions(10);
  // The sort puts the highest dimension last, which the next lines rely on to make sure the spec
  // reaches a surface and nothing above it.
  if (FAILED(GetPartitions(partitions)) || partitions.GetNumberOf() == 0 ||
      FAILED(partitions.SortByDimension()))
    return S_OK;
  VyrIQelStPartition* highest = partitions[partitions.GetNumberOf() - 1];
  if (!highest || highest->GetDimension() != 2)
    return S_OK;
  const int nbFaces = CountOf(this, kFacesTag);
  if (nbFaces <= 0 || CountOf(this, kFacesNumber) != nbFaces || CountOf(this, kTolerance) < 1 ||
      CountOf(this, kMode) < 1)
    return S_OK;
  double tolerance = 0.0;
  int mode = 0;
  VYR_TRY(GetLocalSpecification(kTolerance, 1, &tolerance));
  VYR_TRY(GetLocalSpecification(kMode, 1, &mode));
  if (tolerance < 0.0)
  {
    VyrQelError::ReportError("FaceCaptureERR_0001", kCatalog, _Studio ? _Studio->GetBase() : nullptr,
                             kNegativeToleranceSeverity);
    return S_OK;
  }

  VYR_TRY(BuildCaptures(true));
  if (!_CaptureStudio)
    return VYR_FAIL("the captures built no capture studio");
  bool incomplete = false;
  bool splitQuadrangles = false;
  for (VyrIQelStPartition* partition : partitions)
  {
    VyrIQelStPartition* counterpart = partition ? _CaptureStudio->GetPartition(partition->GetTag()) : nullptr;
    if (!counterpart)
    {
      // The loop goes on after a failure, so every partition left without a mesh gets its own
      // error in a single pass.
      incomplete = true;
      continue;
    }
    if (counterpart->GetMeshState() < VyrQelStMeshMeshed)
    {
      // The error stands at the counterpart's centre and covers it.
      double centre[3] = {0.0, 0.0, 0.0};
      counterpart->EstimateCenter(centre);
      VyrMathBox box;
      counterpart->ComputeBox(box);
      const VyrMathPoint middle(centre[0], centre[1], centre[2]);
      // The radius runs from the centre to the high corner of the box: for a box from (0,0,0) to
      // (2,2,0) with centre (1,1,0) it is about 1.41. A partition without extent, such as a
      // vertex, would give 0, so it gets a tenth of the mesh size, 0.5 for a size of 5.
      double radius = box.IsEmpty() ? 0.0 : middle.DistanceTo(box.GetHigh());
      if (radius <= kEpsilon)
        radius = kErrorSizeRatio * (_Studio ? _Studio->GetMeshSize() : 0.0);
      auto* error = new (std::nothrow) VyrQelGeomError(kIncompleteCapture, "FaceCaptureERR_", kCatalog,
                                                       kGeometricErrorType, radius, {middle});
      if (!error)
        return E_OUTOFMEMORY;
      VyrError* list[1] = {error};
      VyrQelErrorServices::CreateErrors("", this, 1, list, 1);
      // Drops the reference held since the creation, once the error has been handed over.
      error->Release();
      incomplete = true;
      continue;
    }
    // Equal face counts need no explanation. When they differ, the studio may hold the captured
    // quadrangles as pairs of triangles, and the counts below settle that.
    if (partition->GetDimension() == 2 &&
        partition->GetNumberOf(VyrQelStTypeFace) != counterpart->GetNumberOf(VyrQelStTypeFace) &&
        HasOnlyTriangles(partition))
    {
      const int quadrangles = CountFaces(counterpart, 4);
      const int triangles = CountFaces(counterpart, 3);
      // Each quadrangle stands for two triangles: a trial with 4 triangles and 10 quadrangles
      // matches a studio partition of 4 + 2 * 10 = 24 faces.
      if (partition->GetNumberOf(VyrQelStTypeFace) == triangles + 2 * quadrangles)
        splitQuadrangles = true;
    }
  }
  if (incomplete)
    return S_OK;

  state = VyrQelStSpecValid;
  int meshedFaces = 0;
  for (VyrIQelStPartition* partition : partitions)
    if (partition && partition->GetDimension() == 2)
    {
      // One surface not yet meshed is enough to stop at valid: the capture is possible but not
      // carried out.
      if (partition->GetMeshState() < VyrQelStMeshMeshed)
        return S_OK;
      meshedFaces += partition->GetNumberOf(VyrQelStTypeFace);
    }
  // Without a split, the studio must have as many faces as were stored. With split quadrangles the
  // numbers differ by nature, 24 against 14 in the example above, so the count cannot decide.
  if (meshedFaces != nbFaces && !splitQuadrangles)
    return S_OK;
  // The other modes settle for the agreement of the counts.
  if (mode != kCheckEveryElement)
  {
    state = VyrQelStSpecMeshed;
    return S_OK;
  }

  // Every captured element face must stand in the studio: as a face, or as two triangles.
  auto* studio = _Studio ? dynamic_cast<VyrQelStudioOfMesh*>(_Studio->GetImpl()) : nullptr;
  VyrIQelMesh* mesh = VyrQelCaptureSpecServices::HostMeshOf(_Studio);
  if (!studio || !mesh)
    return VYR_FAIL("the studio is not a studio of mesh or has no host mesh");
  std::vector<int> tags;
  std::vector<int> numbers;
  VYR_TRY(ReadFaces(this, tags, numbers));
  const auto byTag = VyrQelCaptureSpecServices::ElementsByTag(mesh);
  int found = 0;
  for (std::size_t i = 0; i < tags.size(); ++i)
  {
    const auto element = byTag.find(tags[i]);
    // An element gone from the mesh adds nothing to found, so the total falls short and the state
    // ends as valid.
    if (element == byTag.end())
      continue;
    if (studio->FindStFace(element->second, numbers[i]))
    {
      ++found;
      continue;
    }
    if (!splitQuadrangles)
      continue;
    // Starts out all null, and IsSplitInTwo skips null entries.
    VyrQelStEdge* edges[kMostFaceEdges] = {};
    int count = 0;
    // A split face adds 2 because meshedFaces counts the triangles: 4 whole faces and 10 split
    // ones give 4 + 20 = 24, equal to the studio's count.
    if (studio->FindStEdges(element->second, numbers[i], count, edges) && IsSplitInTwo(count, edges))
      found += 2;
  }
  state = found == meshedFaces ? VyrQelStSpecMeshed : VyrQelStSpecValid;
  return S_OK;
}

// Passes the node spacing of the captured curves on to the size map, so that the mesh around them
// can follow it. Like UpdateMesh it serves the whole spec and refuses a single partition.
HRESULT VyrEQelStFaceCaptureSpec::UpdateSizeMap(VyrIQelSizeMap* sizeMap, VyrIQelStPartition* partition)
{
  if (!sizeMap || !_Studio || partition)
    return E_UNEXPECTED;
  VYR_TRY(BuildCaptures(true));
  if (!_CaptureStudio)
    return VYR_FAIL("the captures built no capture studio");
  ResetSizeMapApplicable();
  for (VyrIQelStPartition* copy = _CaptureStudio->GetFirstPartition(); copy; copy = copy->GetNext())
  {
    // Only curves give sizes; copies of vertices and surfaces are passed over.
    if (copy->GetDimension() != 1)
      continue;
    VyrQelStListOfObjects nodes;
    VYR_TRY(VyrQelExtIStPartition1D::GetAllNodes(copy, nodes));
    // The nodes come from the copy, but the sizes are set for the curve of the real studio with
    // the same tag.
    VyrIQelStPartition* edge = _Studio->GetPartition(copy->GetTag());
    if (!edge)
      return E_UNEXPECTED;
    VYR_TRY(VyrQelCaptureSpecServices::SizeInnerNodes(_Studio, edge, edge, nodes, sizeMap, -1.0));
  }
  // Comes after the loop, so a curve that fails returns before the map is marked.
  sizeMap->SetSizeImposed(2);
  return S_OK;
}

// Drops the trial so that the next query builds it again from the current partitions and
// attributes; otherwise BuildCaptures would keep answering from the old one. The base class then
// resets its own part.
HRESULT VyrEQelStFaceCaptureSpec::ResetComputation()
{
  DeleteCaptureStudio();
  return VyrQelExtIStSpec::ResetComputation();
}
