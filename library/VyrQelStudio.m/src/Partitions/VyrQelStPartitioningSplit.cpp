// Splits of partitions in a work studio: an edge partition cut at a length along its curve, an empty
// face partition cut along a curve. The partitions standing on the split one are rebuilt on the
// pieces, the old ones removed, and the new ones refilled from the source studio.
#include "VyrQelStPartitioningServices.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelExtIStPartition3D.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelStEdge.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMeshState.h"
#include "VyrQelStNode.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <memory>
#include <vector>

namespace
{
// Gives the implementation type, through which ImportFromPartition is reached when the rebuilt
// partitions are filled.
VyrQelExtIStPartition* Ext(VyrIQelStPartition* partition)
{
  return partition ? dynamic_cast<VyrQelExtIStPartition*>(partition->GetImpl()) : nullptr;
}

VyrQelTessCurve* CurveOf(VyrIQelStPartition* partition)
{
  auto* edge = partition ? dynamic_cast<VyrQelExtIStPartition1D*>(partition->GetImpl()) : nullptr;
  return edge ? edge->GetCurve() : nullptr;
}

double LengthOf(const VyrQelTessCurve* curve)
{
  const int n = curve->GetNumberOfPoints();
  return n > 0 && curve->GetAbscissa() ? curve->GetAbscissa()[n - 1] : 0.0;
}

// A partition of the kind, tagged from the counter and connected to the studio, which holds it.
template <class Kind>
Kind* Create(VyrIQelStudio* studio, unsigned int& tag, int n, VyrIQelStPartition** fathers, int* orientations)
{
  // The tag is raised before the partition exists, so a number is used up even when the connection
  // fails. `tag` is shared with the caller and runs on through all the partitions of a split.
  auto* partition = new Kind();
  partition->SetTag(++tag);
  const HRESULT connected =
    partition->Initialize(studio, static_cast<unsigned int>(n), n ? fathers : nullptr, n ? orientations : nullptr);
  // This gives up the reference from `new`. Once connected, the partition lives by the studio's
  // hold, and the pointer returned is borrowed: callers must not release it.
  partition->Release();
  return FAILED(connected) ? nullptr : partition;
}

// A new face or volume partition of the kind of `like`.
VyrIQelStPartition* CreateLike(VyrIQelStPartition* like, VyrIQelStudio* studio, unsigned int& tag,
                               std::vector<VyrIQelStPartition*>& fathers, std::vector<int>& orientations)
{
  // The two vectors must have equal length, as only the size of the first is passed on. Dimensions
  // other than 2 and 3 give null, which the callers report as a failed creation.
  const int n = static_cast<int>(fathers.size());
  switch (like->GetDimension())
  {
  case 2:
    return Create<VyrQelExtIStPartition2D>(studio, tag, n, fathers.data(), orientations.data());
  case 3:
    return Create<VyrQelExtIStPartition3D>(studio, tag, n, fathers.data(), orientations.data());
  default:
    return nullptr;
  }
}

// Traces go to the mesh-reference channel, and to the print channel while the topology prints.
template <class... Args>
void TraceBoth(const char* format, Args... args)
{
  VyrQelTraceServices::_MshRef->TraPrint(format, args...);
  if (VyrQelTopPrint::Get())
    VyrQelTraceServices::_Print->TraPrint(format, args...);
}

// The curve references a split holds until it returns.
struct Curves
{
  VyrQelTessCurve* first = nullptr;
  VyrQelTessCurve* second = nullptr;
  // Each return after the curve has been split passes through here, so no branch releases the
  // pieces itself. Code that replaces one of the pointers must release the old curve first.
  ~Curves()
  {
    if (first)
      first->Release();
    if (second)
      second->Release();
  }
};

// Source objects recorded for a piece: no duplicates, nodes before edges.
void Record(std::vector<VyrQelStObject*>& piece, VyrQelStObject* object)
{
  if (!object)
    return;
  // The source object is kept and not the work object, because the work objects go with the edge
  // before the pieces are filled. Objects without a source are dropped.
  auto* source = static_cast<VyrQelStObject*>(object->GetExported());
  if (source)
    piece.push_back(source);
}

void Settle(std::vector<VyrQelStObject*>& piece)
{
  // The order of first appearance is kept within each group: n1, e1, n1, e2, n2 becomes n1, n2,
  // e1, e2. Nodes have to come first because mesh edges are built on them.
  std::vector<VyrQelStObject*> nodes;
  std::vector<VyrQelStObject*> others;
  for (VyrQelStObject* object : piece)
  {
    std::vector<VyrQelStObject*>& into = object->GetDimension() == 0 ? nodes : others;
    bool known = false;
    for (VyrQelStObject* kept : into)
      known = known || kept == object;
    if (!known)
      into.push_back(object);
  }
  piece = nodes;
  piece.insert(piece.end(), others.begin(), others.end());
}

// The nodes and edges of the edge partition, shared out between the two pieces at abscissa s.
struct Walk
{
  VyrQelStNode* startNode = nullptr;
  VyrQelStNode* endNode = nullptr;
  VyrQelStNode* split = nullptr;
  bool closed = false;
  double length = 0.0;
  std::vector<VyrQelStObject*> pieces[2];

  // End nodes belong to the vertices at the ends of the edge, so they are not recorded for a
  // piece. An end node may be null when its vertex has no mesh.
  bool IsEnd(const VyrQelStObject* node) const { return node && (node == startNode || node == endNode); }

  // Goes along the edge node by node, looks up the mesh edge between each two neighbours, and
  // files nodes and mesh edges under a piece by comparing their abscissa with s. It only reads the
  // studio, so a failure leaves the partition as it was.
  HRESULT Run(VyrIQelStPartition* edge, double s)
  {
    VyrQelStListOfObjects inner(10);
    VYR_TRY(edge->GetComposition(VyrQelStTypeNode, inner));
    int count = 0;
    double* normalised = nullptr;
    const HRESULT measured =
      inner.GetNumberOf() ? VyrQelExtIStPartition1D::ComputeAbscissas(edge, count, normalised, 0, nullptr) : S_OK;
    // The array is allocated by ComputeAbscissas, so ownership can be taken only after the call;
    // it is then freed on both the failing and the normal return.
    const std::unique_ptr<double[]> release(normalised);
    if (FAILED(measured))
      return measured;
    const int n = inner.GetNumberOf();
    // The computed abscissas run from 0 to 1 and s is a length, so they are scaled before any
    // comparison.
    auto abscissa = [&](int i) { return i < count && normalised ? length * normalised[i] : 0.0; };

    VyrQelStObject* previous = closed ? (n ? inner[0] : nullptr) : startNode;
    double previousAt = closed ? abscissa(0) : 0.0;
    // One pass more than there are inner nodes closes the walk: three inner nodes on an open edge
    // have four mesh edges. An open edge ends at its end node, a closed one back at its first
    // inner node.
    for (int i = 0; i <= n; ++i)
    {
      VyrQelStObject* current = nullptr;
      double currentAt = 0.0;
      if (i < n)
      {
        current = inner[i];
        currentAt = abscissa(i);
      }
      else if (!closed)
      {
        current = endNode;
        currentAt = length;
      }
      else
      {
        current = n ? inner[0] : nullptr;
        currentAt = abscissa(0);
      }

      VyrQelStEdge* joining = nullptr;
      if (previous && current)
      {
        VyrQelStObject* pair[2] = {previous, current};
        joining = VyrQelStEdge::Find(2, pair, nullptr);
      }
      // The second form serves the step of a closed edge that passes the origin of the curve. From
      // 9 to 1 on a length of 10, both 9.5 and 0.5 lie within the step.
      const bool holds = previousAt <= currentAt ? previousAt <= s && s <= currentAt
                                                 : s >= previousAt || s <= currentAt;
      // A cut on a meshed stretch is accepted only at the split node. Without a node, any mesh
      // edge whose span contains s stops the split.
      if (joining && holds && previous != split && current != split)
        return E_FAIL;  // the cut would fall inside a mesh edge

      if (current)
      {
        // With nodes at 2, 5 and 8 on an open edge of length 10 and the split node at 5, piece 0
        // gets node 2 and the two mesh edges up to 5. Piece 1 gets node 8 and the two mesh edges
        // after 5. The split node goes to neither, as the new vertex receives it.
        if (s > currentAt)
        {
          if (current != split && !IsEnd(current))
            Record(pieces[0], current);
          Record(pieces[0], joining);
        }
        else if (current == split)
          Record(pieces[0], joining);
        else
        {
          // A closed edge gives one piece only, so what lies beyond the cut joins the first list
          // as well.
          std::vector<VyrQelStObject*>& into = closed ? pieces[0] : pieces[1];
          if (!IsEnd(current))
            Record(into, current);
          Record(into, joining);
        }
      }
      previous = current;
      previousAt = currentAt;
    }
    Settle(pieces[0]);
    Settle(pieces[1]);
    return S_OK;
  }
};

// The fathers of a son of the split edge with the edge replaced by its pieces, in the son's walk.
void ReplaceEdge(VyrIQelStPartition* son, VyrIQelStPartition* edge, VyrIQelStPartition* const pieces[2],
                 const VyrQelMapPtrToPtr& rebuilt, std::vector<VyrIQelStPartition*>& fathers,
                 std::vector<int>& orientations)
{
  unsigned int n = 0;
  VyrIQelStPartition** old = son->GetFathers(n);
  for (unsigned int j = 0; old && j < n; ++j)
  {
    const int orientation = son->GetFatherOrientation(j);
    if (old[j] == edge)
    {
      // The pieces follow the son's direction so that its contour stays connected. For an edge
      // from A to B cut at V, a forward use becomes A-V, V-B, and a backward one B-V, V-A. A
      // closed edge has no second piece and is replaced one for one.
      const bool forwards = orientation == 1 || !pieces[1];
      for (VyrIQelStPartition* piece : {forwards ? pieces[0] : pieces[1], forwards ? pieces[1] : pieces[0]})
        if (piece)
        {
          fathers.push_back(piece);
          orientations.push_back(orientation);
        }
      continue;
    }
    // A volume stands on faces that may have been rebuilt themselves, so each other father is
    // exchanged for its new version when there is one. This works only if the faces were handled
    // before the volumes.
    void* replacement = nullptr;
    rebuilt.Lookup(old[j], replacement);
    fathers.push_back(replacement ? static_cast<VyrIQelStPartition*>(replacement) : old[j]);
    orientations.push_back(orientation);
  }
}
}  // namespace

// Everything needed from the old edge and its sons is gathered first, the new partitions are
// connected next, the old ones are removed, and the mesh is imported last. On success `parts`
// holds the vertex and then the one or two pieces, and `sons` maps each old son to its
// replacement.
HRESULT VyrQelStPartitioningServices::Split1D(VyrIQelStPartition* edge, double abscissa, VyrQelStNode* node,
                                              unsigned int& tag, VyrQelStListOfPartitions& parts,
                                              VyrQelMapPtrToPtr& sons, int importLevel)
{
  if (!edge)
    return E_INVALIDARG;
  parts.Reset();
  TraceBoth("Split1D Tag Input Partition : %u\n", edge->GetTag());

  // The source partition is read now because the edge is gone when the pieces are tied to it.
  void* source = edge->GetExported();
  if (edge->GetDimension() != 1 || !source)
    return E_UNEXPECTED;
  // The split node goes with the edge: only its source is kept for the new vertex.
  auto* nodeSource = node ? static_cast<VyrQelStObject*>(node->GetExported()) : nullptr;
  if (node && !nodeSource)
    return E_UNEXPECTED;
  VyrIQelStudio* studio = edge->GetStudio();
  VyrQelTessCurve* curve = CurveOf(edge);
  if (!studio || !curve)
    return VYR_FAIL("the edge to split has no studio or no curve");
  const double length = LengthOf(curve);
  // Both ends are accepted here. A cut that leaves a single piece is recognised after the curve
  // has been split.
  if (abscissa < 0.0 || abscissa > length)
    return VYR_FAIL("the split abscissa lies outside the edge");

  Walk walk;
  walk.split = node;
  walk.length = length;
  unsigned int nbFathers = 0;
  VyrIQelStPartition** ends = edge->GetFathers(nbFathers);
  if (nbFathers == 2)
  {
    if (!ends[0] || !ends[1])
      return VYR_FAIL("the edge to split has lost a vertex");
    walk.startNode = static_cast<VyrQelStNode*>(ends[0]->GetFirst(VyrQelStTypeNode));
    walk.endNode = static_cast<VyrQelStNode*>(ends[1]->GetFirst(VyrQelStTypeNode));
  }
  else if (nbFathers == 0)
    walk.closed = true;
  else
    return VYR_FAIL("the edge to split is neither open between two vertices nor closed");
  // This must come before any partition is created: a cut refused by the mesh then leaves the
  // studio unchanged.
  VYR_TRY(walk.Run(edge, abscissa));

  Curves pieces;
  curve->Split(abscissa, pieces.first, pieces.second);
  if (!pieces.first && !pieces.second)
    return VYR_FAIL("the edge's curve cannot be split at the abscissa");
  // Nothing was cut, so the edge itself is handed back, and S_FALSE separates this success from a
  // real split.
  if (!pieces.first || !pieces.second)
  {
    parts.Add(edge);
    return S_FALSE;
  }
  if (walk.closed)
  {
    // The closed piece starts and ends at the split point.
    VyrQelTessCurve* halves[2] = {pieces.second, pieces.first};
    const int forwards[2] = {1, 1};
    auto* joined = new VyrQelTessCurve(2, halves, forwards);
    joined->SetClose();
    // The joined curve takes over the slot, so the old first half has to be released here; the
    // destructor will release only what the slot holds at the end.
    pieces.first->Release();
    pieces.first = joined;
  }

  VyrQelStListOfPartitions standing(10);
  VYR_TRY(edge->GetAllSons(standing));
  // The edge is taken out of the list so that only the partitions standing on it are rebuilt.
  standing.Remove(edge, 1);
  standing.RemoveDuplicates();
  // Faces have to come before volumes, because ReplaceEdge looks up the new faces when it builds
  // the fathers of a volume.
  standing.SortByDimension();

  auto* vertex = Create<VyrQelExtIStPartition0D>(studio, tag, 0, nullptr, nullptr);
  if (!vertex)
    return E_OUTOFMEMORY;
  parts.Add(vertex);
  double at[3] = {0.0, 0.0, 0.0};
  int segment = 0;
  // The position is taken from the uncut curve while the edge still exists. It is also what the
  // final trace prints.
  curve->GetCoorOnTess(abscissa, segment, at);
  vertex->SetGeometry(at, nullptr);

  // For a closed edge the second entry stays null, and ReplaceEdge takes that as the sign of a
  // single piece.
  VyrIQelStPartition* newPieces[2] = {};
  const int nbPieces = walk.closed ? 1 : 2;
  for (int k = 0; k < nbPieces; ++k)
  {
    // The closed piece has the new vertex at both ends. An open edge gives old start to vertex,
    // then vertex to old end, so both pieces keep the direction of the edge.
    VyrIQelStPartition* fathers[2] = {vertex, vertex};
    if (!walk.closed)
    {
      fathers[0] = k == 0 ? ends[0] : vertex;
      fathers[1] = k == 0 ? vertex : ends[1];
    }
    // The start vertex carries -1 and the end vertex 1, the same convention as for the line in
    // Split2D.
    int orientations[2] = {-1, 1};
    auto* piece = Create<VyrQelExtIStPartition1D>(studio, tag, 2, fathers, orientations);
    if (!piece)
      return E_OUTOFMEMORY;
    parts.Add(piece);
    if (edge->IsFrozen())
      piece->Freeze();
    piece->SetGeometry(k == 0 ? pieces.first : pieces.second);
    newPieces[k] = piece;
  }

  VyrQelMapPtrToPtr rebuilt(32, 2);
  VyrQelMapPtrToPtr sources(32, 2);
  for (VyrIQelStPartition* son : standing)
  {
    std::vector<VyrIQelStPartition*> fathers;
    std::vector<int> orientations;
    ReplaceEdge(son, edge, newPieces, rebuilt, fathers, orientations);
    VyrIQelStPartition* created = CreateLike(son, studio, tag, fathers, orientations);
    if (!created)
      return E_OUTOFMEMORY;
    created->SetGeometry(son->GetGeometry());
    rebuilt.Add(son, created);
    sons.Add(son, created);
    // The son's source is noted while the son exists; it cannot be asked for after the removal
    // below.
    sources.Add(created, son->GetExported());
  }

  // The replacements are connected by now. After this line the old pointers serve only as map
  // keys, and all later steps work from values saved above.
  edge->Remove();

  // The vertex is tied to the source edge too, since it lies inside that edge and has no source
  // vertex of its own.
  for (VyrIQelStPartition* part : parts)
    part->SetExported(source);
  VyrQelStObject* copy = nullptr;
  // The split node goes in ahead of the pieces, whose mesh edges next to the cut end on it.
  if (nodeSource)
    vertex->Import(nodeSource, copy);
  for (int k = 0; k < nbPieces; ++k)
    for (VyrQelStObject* object : walk.pieces[k])
      newPieces[k]->Import(object, copy);

  for (const auto& entry : rebuilt)
  {
    auto* partition = static_cast<VyrIQelStPartition*>(entry.value);
    void* own = nullptr;
    sources.Lookup(entry.value, own);
    partition->SetExported(own);
    // With importLevel 2 faces are refilled and volumes stay empty, with 3 both are refilled, and
    // below 2 neither is. A son without a source is left empty without an error.
    if (partition->GetDimension() <= importLevel && own)
      VYR_TRY(Ext(partition)->ImportFromPartition(static_cast<VyrIQelStPartition*>(own)));
  }

  VyrQelTraceServices::_MshRef->TraPrint("Split1D Tag Output Partition0D : %u\n", vertex->GetTag());
  for (int k = 0; k < nbPieces; ++k)
    VyrQelTraceServices::_MshRef->TraPrint("Split1D Tag Output Partition1D : %u\n", newPieces[k]->GetTag());
  VyrQelTraceServices::_MshRef->TraPrint("Split1D Split Abscissa : %.3f\n", abscissa);
  if (VyrQelTopPrint::Get())
  {
    VyrQelTraceServices::_Print->TraPrint("Split1D Tag Output Partition0D : %u\n", vertex->GetTag());
    for (int k = 0; k < nbPieces; ++k)
      VyrQelTraceServices::_Print->TraPrint("Split1D Tag Output Partition1D : %u\n", newPieces[k]->GetTag());
    VyrQelTraceServices::_Print->TraPrint("Split1D Split Abscissa : %f\n", abscissa);
    VyrQelTraceServices::_Print->TraPrint("Split1D Split Coordinates : (%f; %f; %f)\n", at[0], at[1], at[2]);
  }
  return S_OK;
}

// Takes an empty face only, so there is no mesh to share out between the sides. `start` and `end`
// are both vertices for an open cut, or both null for a closed one. `parts` is not reset here, and
// the loops below treat all it holds as output, so it should come in empty.
HRESULT VyrQelStPartitioningServices::Split2D(VyrIQelStPartition* face, VyrQelTessCurve* cut,
                                              VyrIQelStPartition* start, VyrIQelStPartition* end, unsigned int& tag,
                                              VyrQelStListOfPartitions& parts)
{
  if (!face || face->GetMeshState() != VyrQelStMeshEmpty || !cut)
    return E_INVALIDARG;
  if ((start == nullptr) != (end == nullptr))
    return E_INVALIDARG;
  if (start && (start->GetDimension() != 0 || end->GetDimension() != 0))
    return E_INVALIDARG;
  // A cut from a vertex back to itself would leave no contour for either side, and the face
  // would go with nothing in its place.
  if (start && start == end)
    return E_INVALIDARG;
  // As in Split1D, the source is read before the removal, and the cut line and the new faces are
  // all tied to it.
  void* source = face->GetExported();
  if (face->GetDimension() != 2 || !source)
    return E_UNEXPECTED;
  VyrIQelStudio* studio = face->GetStudio();
  if (!studio || face->GetNumberOfFathers() == 0)
    return VYR_FAIL("the face has no studio or no bounding edges");

  VyrIQelStPartition* ends[2] = {start, end};
  int endOrientations[2] = {-1, 1};
  // A closed cut has no fathers; an open one starts at `start` with -1 and ends at `end` with 1.
  auto* line = Create<VyrQelExtIStPartition1D>(studio, tag, start ? 2 : 0, ends, endOrientations);
  if (!line)
    return E_OUTOFMEMORY;
  line->SetGeometry(cut);
  line->SetExported(source);
  // The line goes in before the faces, and the trace at the end relies on it being entry 0.
  parts.Add(line);

  VyrQelStListOfPartitions sides[2] = {VyrQelStListOfPartitions(10), VyrQelStListOfPartitions(10)};
  VyrRawCollint sideOrientations[2];
  // The bounding edges of the face are shared out between two contours, each with its orientations
  // in a parallel collection. The line must already exist, as it is passed in to close them.
  const HRESULT contours =
    UpdateContours(face, line, ends, sides[0], sideOrientations[0], sides[1], sideOrientations[1]);
  if (FAILED(contours))
  {
    VyrQelTraceServices::_Print->TraPrint(
      "VyrQelStPartitioningServices::Split2D: Echec UpdateContours pour la partition 2D: %u\n", face->GetTag());
    // The cut goes, and the list does not keep naming it.
    parts.Remove(line, 1);
    line->Remove();
    return contours;
  }

  std::vector<VyrIQelStPartition*> faces;
  for (int k = 0; k < 2; ++k)
  {
    // An empty contour means no face on that side, so the split can give a single new face.
    if (sides[k].GetNumberOf() == 0)
      continue;
    std::vector<VyrIQelStPartition*> fathers(sides[k].begin(), sides[k].end());
    std::vector<int> orientations(sideOrientations[k].begin(), sideOrientations[k].end());
    auto* side = Create<VyrQelExtIStPartition2D>(studio, tag, static_cast<int>(fathers.size()), fathers.data(),
                                                 orientations.data());
    if (!side)
      continue;
    parts.Add(side);
    // Each new face lies on the same geometry as the old one; only the contours differ.
    side->SetGeometry(face->GetGeometry());
    faces.push_back(side);
  }

  VyrQelStListOfPartitions standing(10);
  VYR_TRY(face->GetAllSons(standing));
  standing.Remove(face, 1);
  // Only volumes are rebuilt here, since the face is the partition being replaced and is no longer
  // in the list.
  standing.FilterDimension(3);
  // Starting from the code of UpdateContours lets a success other than S_OK reach the caller.
  HRESULT result = contours;
  std::vector<std::pair<VyrIQelStPartition*, void*>> volumes;
  for (VyrIQelStPartition* volume : standing)
  {
    std::vector<VyrIQelStPartition*> fathers;
    std::vector<int> orientations;
    unsigned int n = 0;
    VyrIQelStPartition** old = volume->GetFathers(n);
    for (unsigned int j = 0; old && j < n; ++j)
    {
      const int orientation = volume->GetFatherOrientation(j);
      // The new faces take the place of the old one with its orientation. Fathers F1 (1), F (-1),
      // F2 (1) become F1 (1), A (-1), B (-1), F2 (1), so the volume stays on the same side of the
      // surface.
      if (old[j] != face)
      {
        fathers.push_back(old[j]);
        orientations.push_back(orientation);
        continue;
      }
      for (VyrIQelStPartition* side : faces)
      {
        fathers.push_back(side);
        orientations.push_back(orientation);
      }
    }
    VyrIQelStPartition* created = CreateLike(volume, studio, tag, fathers, orientations);
    if (!created)
    {
      // The error is kept while the other volumes are still tried, and it is returned before the
      // old face is removed.
      result = E_OUTOFMEMORY;
      continue;
    }
    created->SetGeometry(volume->GetGeometry());
    volumes.emplace_back(created, volume->GetExported());
  }
  if (FAILED(result))
    return result;

  // The new volumes took their geometry and source from the old ones, so the removal has to wait
  // until they are all built.
  face->Remove();
  for (VyrIQelStPartition* part : parts)
    part->SetExported(source);
  for (const auto& [volume, own] : volumes)
  {
    volume->SetExported(own);
    // Unlike Split1D, a volume without a source is an error here, and there is no import level:
    // each volume is refilled.
    if (!own || FAILED(Ext(volume)->ImportFromPartition(static_cast<VyrIQelStPartition*>(own))))
      return VYR_FAIL("a volume has no old partition or cannot take its mesh");
  }

  // The limit of three covers the line and at most two faces.
  for (int i = 0; i < parts.GetNumberOf() && i < 3; ++i)
    TraceBoth(i == 0 ? "Split2D Tag Output Partition1D : %u\n" : "Split2D Tag Output Partition2D : %u\n",
              parts[i]->GetTag());
  return result;
}

// Finds the vertex at one end of an edge as seen by a contour that uses it: `which` is 1 for the
// end and -1 for the start of that use. The abscissa on the curve is returned as well, and stays
// at -1 when the request is refused.
VyrIQelStPartition* VyrQelStPartitioningServices::GetExtremity(VyrIQelStPartition* edge, int orientation, int which,
                                                               double& abscissa)
{
  abscissa = -1.0;
  if (!edge || (orientation != 1 && orientation != -1) || (which != 1 && which != -1))
    return nullptr;
  const unsigned int n = edge->GetNumberOfFathers();
  VyrQelTessCurve* curve = CurveOf(edge);
  if ((n != 0 && n != 2) || !curve)
    return nullptr;
  const double length = LengthOf(curve);
  // The end of the edge used forwards is its second father; used backwards, its first.
  const bool atSecond = (which > 0) == (orientation > 0);
  abscissa = atSecond ? length : 0.0;
  // A closed edge has no vertex to return, but its abscissa is already set, so a null result with
  // an abscissa of 0 or more is not a refusal.
  if (n == 0)
    return nullptr;
  unsigned int count = 0;
  VyrIQelStPartition** fathers = edge->GetFathers(count);
  return fathers[atSecond ? 1 : 0];
}
