// The dart computation: its life, the validity test, the readers and the driver that runs the
// corners, the construction curves, the numbers of edges, the split steps and the block recording.
#include "VyrQelStDartComputation.h"

#include "VyrIQelStudio.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

#include <memory>

namespace
{
constexpr int kMapSize = 100;
constexpr int kListStep = 10;
constexpr int kConnectionsSize = 24;
constexpr int kCheckDimension = 2;

// One block of the table: its corners, the curve type whose first edge finds its face, and whether
// it has three sides.
struct Block
{
  // Three-sided blocks fill the fourth place with 0, which is not read because nbCorners ends the
  // loop over the corners.
  unsigned int corners[4];
  int nbCorners;
  unsigned int curveType;
  bool threeSided;
};

using Dart = VyrQelStDartComputation;

// Four triangles around Centre. Their outer corners run from TopStart through VerticalTop, TopEnd
// and VerticalBottom back to TopStart, so the ring closes and neighbours share a corner.
constexpr Block kTwoCornerBlocks[] = {
    {{Dart::TopStart, Dart::VerticalTop, Dart::Centre, 0}, 3, Dart::Side0Start, true},
    {{Dart::VerticalTop, Dart::TopEnd, Dart::Centre, 0}, 3, Dart::Side0End, true},
    {{Dart::TopEnd, Dart::VerticalBottom, Dart::Centre, 0}, 3, Dart::Side2Start, true},
    {{Dart::VerticalBottom, Dart::TopStart, Dart::Centre, 0}, 3, Dart::Side2End, true},
};

// Two triangles around Centre, two around LowerCentre, and two four-sided blocks that join the
// centres along Side3 and Side1. RecordBlocks states the number of rows of both tables itself, so
// a row added here needs a change there too.
constexpr Block kFourCornerBlocks[] = {
    {{Dart::TopStart, Dart::VerticalTop, Dart::Centre, 0}, 3, Dart::Side0Start, true},
    {{Dart::VerticalTop, Dart::TopEnd, Dart::Centre, 0}, 3, Dart::Side0End, true},
    {{Dart::BottomStart, Dart::VerticalBottom, Dart::LowerCentre, 0}, 3, Dart::Side2Start, true},
    {{Dart::VerticalBottom, Dart::BottomEnd, Dart::LowerCentre, 0}, 3, Dart::Side2End, true},
    {{Dart::TopStart, Dart::Centre, Dart::LowerCentre, Dart::BottomEnd}, 4, Dart::Side3, false},
    {{Dart::TopEnd, Dart::BottomStart, Dart::LowerCentre, Dart::Centre}, 4, Dart::Side1, false},
};

// The switch object is built on the first call and shared by later ones.
bool VerboseFromEnvironment()
{
  static const VyrSwitch verbose("VyrQelStDartComputationVerbose");
  return verbose.IsOn();
}

// The stored pointer is cast without a check, so T must be the type that was put into that map. A
// key with no entry reads as null.
template <typename T>
T* Entry(const VyrQelMapUIntToPtr& map, unsigned int key)
{
  void* value = nullptr;
  map.Lookup(key, value);
  return static_cast<T*>(value);
}
}  // namespace

VyrQelStDartComputation::VyrQelStDartComputation() : Verbose(VerboseFromEnvironment() ? 1 : 0) {}

VyrQelStDartComputation::~VyrQelStDartComputation()
{
  WorkStudio = nullptr;
  Configuration = -1;
  // Points and tag lists are deleted, while curves are counted references and are released. The
  // partitions in PointPartitions are not owned here, so that map is merely emptied.
  for (const auto& entry : Points)
    delete static_cast<VyrQel2DPointOnSupport*>(entry.value);
  for (const auto& entry : Curves)
    if (entry.value)
      static_cast<VyrQelTessCurve*>(entry.value)->Release();
  for (const auto& entry : CurvePartitionTags)
    delete static_cast<VyrRawCollint*>(entry.value);
  Points.Reset();
  PointPartitions.Reset();
  Curves.Reset();
  CurvePartitionTags.Reset();
  CornerTags.RemoveAll();
}

// S_OK says that the test ran, not that the face passed: a failed analysis also returns it, with
// valid left false.
HRESULT VyrQelStDartComputation::CheckSupportValidity(VyrIQelStPartition* partition, bool& valid)
{
  valid = false;
  if (!partition)
    return E_INVALIDARG;
  if (partition->GetDimension() != 2)
    return E_UNEXPECTED;
  int nbBridges = 0;
  VyrQelStListOfPartitions cracks(kListStep);
  VyrQelStListOfPartitions bridges(kListStep);
  VyrQelStListOfPartitions multiple(kListStep);
  const HRESULT analysed =
      VyrQelExtIStPartition2D::ComputeCracksAndBridges(partition, nbBridges, cracks, bridges, multiple);
  if (SUCCEEDED(analysed) && cracks.GetNumberOf() == 0 && nbBridges <= 0 && multiple.GetNumberOf() == 0)
  {
    VyrQelStListOfPartitions contours(kListStep);
    int* starts = nullptr;
    const int nbContours = partition->GetContours(contours, starts, 1);
    delete[] starts;
    // Exactly one contour is accepted, so a face with a hole, which has two, is refused.
    valid = nbContours == 1;
  }
  return S_OK;
}

HRESULT VyrQelStDartComputation::Init(VyrIQelStudio* studio, VyrIQelStPartition* partition, double meshSize,
                                      const VyrRawCollint& cornerTags)
{
  if (!studio || !partition)
    return E_INVALIDARG;
  Points.Initialize(kMapSize, kMapSize);
  PointPartitions.Initialize(kMapSize, kMapSize);
  Curves.Initialize(kMapSize, kMapSize);
  CurvePartitionTags.Initialize(kMapSize, kMapSize);
  // Marks the number of edges as not computed yet.
  for (int& count : NbEdges)
    count = -1;
  // The work studio is the one the face lives in. The studio passed as argument goes to the base
  // class and may be a different one.
  WorkStudio = partition->GetStudio();
  if (!WorkStudio)
    return VYR_FAIL("the dart face has no studio");
  if (cornerTags.Size() != 4)
    return E_UNEXPECTED;
  CornerTags.Append(cornerTags);
  return VyrQelStMultiBlockComputation::Init(studio, partition, meshSize);
}

// Returns S_OK even when no vertex is recorded under the type; the caller has to test the
// partition.
HRESULT VyrQelStDartComputation::GetPartition(unsigned int pointType, VyrIQelStPartition*& partition)
{
  partition = Entry<VyrIQelStPartition>(PointPartitions, pointType);
  return S_OK;
}

HRESULT VyrQelStDartComputation::GetMeshData(VyrQelTessCurve*& curve, VyrQelStListOfObjects& edges,
                                             VyrQelStObject*& start, VyrQelStObject*& end)
{
  curve = nullptr;
  start = nullptr;
  end = nullptr;
  edges.Reset();
  // S_FALSE tells a dart without a vertical split from one whose curve is absent, which gives S_OK
  // with a null curve and no edges.
  if (!VerticalSplit)
    return S_FALSE;
  if (WorkStudio)
    curve = Entry<VyrQelTessCurve>(Curves, Vertical);

  std::vector<unsigned int> types;
  // Once the top split is done, the vertical's edges are looked up by piece: three with four
  // corners, two otherwise. The pieces are listed from top to bottom so that the edges follow the
  // direction from start to end.
  if (!TopSplit)
    types = {Vertical};
  else if (NbCorners == 4)
    types = {VerticalUpper, VerticalMiddle, VerticalLower};
  else
    types = {VerticalUpper, VerticalLower};

  if (!curve)
    return S_OK;
  if (auto* top = Entry<VyrIQelStPartition>(PointPartitions, VerticalTop))
    start = top->GetFirst(VyrQelStTypeNode);
  if (auto* bottom = Entry<VyrIQelStPartition>(PointPartitions, VerticalBottom))
    end = bottom->GetFirst(VyrQelStTypeNode);
  for (const unsigned int type : types)
  {
    const auto* tags = Entry<VyrRawCollint>(CurvePartitionTags, type);
    if (!tags)
      continue;
    for (const int tag : *tags)
    {
      // A tag that no longer leads to an edge of the studio is skipped.
      VyrIQelStPartition* edge = WorkStudio->GetPartition(static_cast<unsigned int>(tag));
      if (!edge)
        continue;
      VyrQelStListOfObjects composition(kListStep);
      edge->GetComposition(VyrQelStTypeEdge, composition);
      edges.Add(composition);
    }
  }
  return S_OK;
}

namespace
{
// The first edge recorded under a curve type, or null.
VyrIQelStPartition* FirstEdgeOf(VyrIQelStudio* studio, const VyrQelMapUIntToPtr& tagLists, unsigned int type)
{
  const auto* tags = Entry<VyrRawCollint>(tagLists, type);
  if (!tags || tags->Size() == 0)
    return nullptr;
  // The tag list counts from 1, so this is its first entry.
  return studio->GetPartition(static_cast<unsigned int>((*tags)[1]));
}

// The face of a block: the first face of that edge.
VyrIQelStPartition* FaceOfBlock(VyrIQelStPartition* edge)
{
  if (!edge)
    return nullptr;
  // Only the first face is looked at, which is enough for an edge that borders a single one.
  unsigned int nbSons = 0;
  VyrIQelStPartition** sons = edge->GetSons(nbSons);
  return sons && nbSons > 0 ? sons[0] : nullptr;
}

void SetType(VyrQelMapPtrToInt& types, VyrIQelStPartition* partition, int type)
{
  if (FAILED(types.ModifyValue(partition, type)))
    types.Add(partition, type);
}
}  // namespace

HRESULT VyrQelStDartComputation::Compute()
{
  if (!Studio)
    return E_UNEXPECTED;
  if (!WorkStudio || !Partition)
    return VYR_FAIL("the dart computation has no work studio or face");
  if (!WorkStudio->GetGeomSupport())
    return VYR_FAIL("the dart's work studio has no geometric support");
  WorkStudio->ActivateSupport(Partition);

  // These stages build on one another, so the first failure ends the computation. The split steps
  // further down are treated differently: a failed one does not stop the next.
  VYR_TRY(ComputeCorners());
  VYR_TRY(ComputeSideCurves());
  VYR_TRY(ComputeHorizontalCurves());
  VYR_TRY(ComputeVerticalCurves());
  VYR_TRY(ComputeCentrePoints());
  if (FAILED(RecordCurvePartitions(BeforeSplits)))
    return VYR_FAIL("the dart's curve partitions before the splits could not be recorded");
  HRESULT result = ComputeEdgeDistribution();
  if (FAILED(result))
    return VYR_FAIL("the dart's edge distribution could not be computed");

  // A failed step must not be hidden by a later one that succeeds: the first failure is kept.
  HRESULT firstFailure = S_OK;
  // Stores the latest code and the first failure separately. If the top step fails and the bottom
  // step succeeds, result is S_OK after the loop and is then set back to the top step's failure.
  const auto keep = [&](HRESULT code) {
    result = code;
    if (FAILED(code) && SUCCEEDED(firstFailure))
      firstFailure = code;
  };
  for (const int step : {VerticalStep, TopStep, BottomStep})
  {
    const bool wanted = step == VerticalStep ? VerticalSplit : step == TopStep ? TopSplit : BottomSplit;
    if (!wanted)
      continue;
    VyrQelMapPtrToPtr connections(kConnectionsSize, kMapSize);
    VyrRawCollint types;
    keep(CreateSplitVertices(types, connections, step));
    if (SUCCEEDED(result))
    {
      // The half sides are recorded between the two operations: the new vertices have already cut
      // the side edges, while the face is not yet split.
      if (step == VerticalStep)
        RecordCurvePartitions(HalfSides);
      VyrQelStListOfPartitions created(kListStep);
      Split2D(connections, types, created);
      keep(RecordCurvePartitions(step));
    }
    // CreateSplitVertices allocated these lists, also for a step that went wrong later, so they
    // are freed outside the success branch.
    for (const auto& entry : connections)
      delete static_cast<VyrQelStListOfPartitions*>(entry.value);
  }
  if (FAILED(firstFailure))
    result = firstFailure;

  // Runs after a failed split step as well, as does the block recording; the kept failure is
  // returned only at the end.
  DistributeEdges();

  VyrQelStListOfPartitions faces(kListStep);
  WorkStudio->GetAllPartitions(faces);
  faces.FilterDimension(2);
  if (faces.GetNumberOf() == 0)
    return VYR_FAIL("no face is left in the dart's work studio");
  VYR_TRY(RecordBlocks(faces));

  WorkStudio->Check(kCheckDimension);
  return result;
}

HRESULT VyrQelStDartComputation::RecordBlocks(VyrQelStListOfPartitions& faces)
{
  if (!VerticalSplit)
  {
    for (VyrIQelStPartition* face : faces)
      SetType(PartitionTypes, face, NoPattern);
    return S_OK;
  }
  // The table for four corners fits six faces. With another number each face is marked four-sided
  // and gets no list of corners.
  if (NbCorners == 4 && faces.GetNumberOf() != 6)
  {
    for (VyrIQelStPartition* face : faces)
      SetType(PartitionTypes, face, FourSided);
    return S_OK;
  }
  const bool four = NbCorners == 4;
  const Block* blocks = four ? kFourCornerBlocks : kTwoCornerBlocks;
  const int nbBlocks = four ? 6 : 4;
  // Both vectors run parallel to the table: index b is the row, and a null entry means that its
  // edge or face was not found.
  std::vector<VyrIQelStPartition*> blockEdges;
  std::vector<VyrIQelStPartition*> blockFaces;
  for (int b = 0; b < nbBlocks; ++b)
  {
    blockEdges.push_back(FirstEdgeOf(WorkStudio, CurvePartitionTags, blocks[b].curveType));
    blockFaces.push_back(FaceOfBlock(blockEdges.back()));
  }

  for (VyrIQelStPartition* face : faces)
  {
    int found = -1;
    for (int b = 0; b < nbBlocks && found < 0; ++b)
      if (blockFaces[static_cast<std::size_t>(b)] == face)
        found = b;
    if (found < 0)
    {
      // With two corners an unmatched face is tolerated and marked as having no pattern. With four
      // it fails the recording, after the rows whose edge could not be found are traced.
      if (!four)
      {
        SetType(PartitionTypes, face, NoPattern);
        continue;
      }
      for (int b = 0; b < nbBlocks; ++b)
        if (!blockEdges[static_cast<std::size_t>(b)])
          VyrQelTraceServices::_Print->TraPrint(
              "VyrQelStDartComputation::Compute: Failed to recover corners from part1D[%i] = NULL\n", b);
      return E_FAIL;
    }
    const Block& block = blocks[found];
    int type = block.threeSided ? ThreeSided : FourSided;
    // A Configuration of -1 withdraws the pattern from the triangles of the four-corner layout;
    // their corners are still recorded below.
    if (four && block.threeSided && Configuration == -1)
      type = NoPattern;
    SetType(PartitionTypes, face, type);
    auto* corners = new VyrQelStListOfPartitions(kListStep);
    // The corners are added in table order, so their sequence around the block is the one written
    // there.
    for (int c = 0; c < block.nbCorners; ++c)
      corners->Add(Entry<VyrIQelStPartition>(PointPartitions, block.corners[c]));
    void* previous = nullptr;
    if (SubPartitions.Lookup(face, previous) >= 0)
    {
      // SubPartitions holds plain pointers to lists made here, so the list of an earlier run is
      // deleted before its entry is replaced.
      delete static_cast<VyrQelStListOfPartitions*>(previous);
      SubPartitions.ModifyValue(face, corners);
    }
    else
      SubPartitions.Add(face, corners);
  }
  return S_OK;
}
