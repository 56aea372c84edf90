// The studio's side of what the geometry asks of it, registered when the studio is loaded: the
// element faces behind the faces of a surface studio, and the polyhedral cells of a mesh part, whose
// elements are loaded into a temporary studio whose shared edges and faces say which cells the
// elements share.
#include "VyrIPolySurface.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMapOfIntToInt.h"
#include "VyrPolyBody.h"
#include "VyrQelElement.h"
#include "VyrQelFace.h"
#include "VyrQelGeomStudioServices.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelHashITab.h"
#include "VyrQelHashPTab.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelMeshPartNodeIter.h"
#include "VyrQelPolySupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelStudioOfMeshServices.h"

#include <memory>
#include <new>
#include <vector>

namespace
{
// Elements whose smallest size is below this are not loaded, so they give the body no cells.
constexpr double kSmallestElementEdge = 0.001;
constexpr int kMapSize = 80;
constexpr int kTableGrowth = 32;

// The body under construction: the studio objects and the polyhedral cells made for them.
class BodyBuilder
{
public:
  // The passes depend on their order, since each looks up in `_cells` what earlier ones stored
  // there. LoadElements fills the studio, MakeFaceRecords sizes the map and sets `_faces` and
  // `_records`, the vertices must exist before the edges that join them, and the Bound passes link
  // cells already made. The three pointers are only borrowed: the builder releases none of them.
  BodyBuilder(VyrPolyBody* body, VyrQelStudioOfMesh* studio, VyrIQelStPartition* work)
      : _body(body), _studio(studio), _work(work)
  {}

  HRESULT LoadElements(VyrIQelMeshPart* part, VyrQelHashITab* filter);
  // `exportFace` builds the surface and lines of one face's record from its loaded evaluator.
  using FaceExport = HRESULT (*)(VyrQelGeometricalEngine*, VyrQelPolySupport&);
  HRESULT MakeFaceRecords(FaceExport exportFace);
  void MakeVertices();
  void MakeEdges();
  void MakeFaces();
  void MakeVolumes();
  void BoundFaces();
  void BoundVolumes();
  void FillMaps(VyrIQelMeshPart* part, VyrMapOfIntToInt* vertexToNode, VyrMapOfIntToInt* nodeToVertex) const;

private:
  // Gives the polyhedral cell made for a studio object, or null if none was made; the callers take
  // null as a reason to skip the object.
  void* CellOf(const void* object) const
  {
    void* cell = nullptr;
    return _cells.Lookup(const_cast<void*>(object), cell) >= 0 ? cell : nullptr;
  }
  // The end nodes of connectivity edge k (1-based) of a face, from the face's node list, and the
  // studio edge that joins them.
  static bool EndsOf(const VyrQelStFace* face, const VyrQelStListOfObjects& nodes, int k, VyrQelStObject*& first,
                     VyrQelStObject*& last);
  static VyrQelStEdge* EdgeOf(const VyrQelStFace* face, const VyrQelStListOfObjects& nodes, int k);

  VyrPolyBody* _body;
  VyrQelStudioOfMesh* _studio;
  VyrIQelStPartition* _work;
  VyrQelMapPtrToPtr _cells;
  VyrQelStListOfObjects _faces;
  // Indexed from 1, with slot 0 unused: `_records[i]` belongs to `_faces[i - 1]`.
  std::unique_ptr<VyrQelPolySupport[]> _records;
  int _recordCount = 0;
};

HRESULT BodyBuilder::LoadElements(VyrIQelMeshPart* part, VyrQelHashITab* filter)
{
  // Counting starts at -1 and steps before the filter is asked, so the first element is 0 and
  // skipped elements still use up a number. A filter holding 0 and 2 loads the first and third
  // elements.
  int position = -1;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
  {
    ++position;
    if (filter && !filter->IsIn(position))
      continue;
    VyrIQelConnectivity* connectivity = element->GetConnectivity();
    VyrQelGeometricalEngine* engine = connectivity ? connectivity->GetGeometricalEngine() : nullptr;
    // The size can be asked only once the engine has been initialised on this element. An element
    // that fails any of these tests is passed over without failing the load.
    if (!engine || FAILED(engine->Init(element)) || engine->GetSmallestSize() < kSmallestElementEdge)
      continue;
    VyrQelStObject* object = nullptr;
    _studio->CreateElement(_work, element, object, 0, 1, -1);
  }
  return S_OK;
}

HRESULT BodyBuilder::MakeFaceRecords(FaceExport exportFace)
{
  unsigned objectCount = 0;
  for (const int kind : {VyrQelStTypeNode, VyrQelStTypeEdge, VyrQelStTypeFace, VyrQelStTypeRegion})
    objectCount += _studio->GetNumberOf(kind);
  // Sized for one cell per node, edge, face and region of the studio, the four kinds that later
  // passes add.
  _cells.Initialize(kMapSize, static_cast<int>(objectCount) + 1);
  // This count covers the whole studio, while `_faces` comes from the work partition alone. The
  // loops over faces therefore test both limits, which keeps `i` inside the list and the array.
  _recordCount = static_cast<int>(_studio->GetNumberOf(VyrQelStTypeFace));
  _records.reset(new (std::nothrow) VyrQelPolySupport[static_cast<std::size_t>(_recordCount) + 1]);
  if (!_records)
    return E_OUTOFMEMORY;
  // The list is fetched once and kept, because the later passes pair faces and records by
  // position.
  VYR_TRY(_work->GetComposition(VyrQelStTypeFace, _faces));
  for (int i = 1; i <= _faces.GetNumberOf() && i <= _recordCount; ++i)
  {
    auto* face = static_cast<VyrQelStFace*>(_faces[i - 1]);
    VyrQelPolySupport& record = _records[static_cast<std::size_t>(i)];
    short edgeCount = 0;
    VyrQelStObject** edges = face->GetFathers(edgeCount);
    for (short e = 0; e < edgeCount; ++e)
      if (edges[e])
        record.orientations.Append(face->GetOrientation(edges[e]));
    VyrIQelConnectivity* connectivity = face->GetConnectivity();
    VyrQelGeometricalEngine* engine = connectivity ? connectivity->GetGeometricalEngine() : nullptr;
    VyrQelStListOfObjects nodes;
    // A face whose surface cannot be made gets no polyhedral face; its edges come from the others.
    // The export may fail after it has begun the surface: what it began is dropped.
    if (engine && SUCCEEDED(face->LoadGE(engine, nodes)) && FAILED(exportFace(engine, record)) &&
        record.surface)
    {
      record.surface->Release();
      // The pointer must be cleared as well as released: MakeFaces and BoundFaces take a non-null
      // surface as a usable one, and the record would otherwise release it again when it is
      // destroyed.
      record.surface = nullptr;
    }
  }
  return S_OK;
}

// Makes one vertex per node of the work partition and stores it under that node, where MakeEdges
// finds the ends of its edges.
void BodyBuilder::MakeVertices()
{
  VyrQelStListOfObjects nodes;
  _work->GetComposition(VyrQelStTypeNode, nodes);
  for (int n = 0; n < nodes.GetNumberOf(); ++n)
    _cells.Add(nodes[n], _body->MakeVertex());
}

bool BodyBuilder::EndsOf(const VyrQelStFace* face, const VyrQelStListOfObjects& nodes, int k, VyrQelStObject*& first,
                         VyrQelStObject*& last)
{
  int edgeCount = 0;
  const int* offsets = nullptr;
  const int* indices = nullptr;
  // The connectivity is used untested here, so callers must first make sure the face has one.
  face->GetConnectivity()->GetEdgeTable(edgeCount, offsets, indices);
  first = last = nullptr;
  if (k < 1 || k > edgeCount)
    return false;
  // Edge k owns the indices from offsets[k - 1] up to, but not including, offsets[k]. With offsets
  // 0, 3, 6 and k = 2, the ends are indices[3] and indices[5], and the node between them is passed
  // over.
  first = nodes[indices[offsets[k - 1]]];
  last = nodes[indices[offsets[k] - 1]];
  return first && last;
}

VyrQelStEdge* BodyBuilder::EdgeOf(const VyrQelStFace* face, const VyrQelStListOfObjects& nodes, int k)
{
  // Null comes back both when an end is missing and when the studio has no edge between the two
  // nodes.
  VyrQelStObject* ends[2] = {};
  return EndsOf(face, nodes, k, ends[0], ends[1]) ? VyrQelStEdge::Find(2, ends, nullptr) : nullptr;
}

void BodyBuilder::MakeEdges()
{
  // Faces without a surface are walked too, so their edges are still made.
  for (int i = 1; i <= _faces.GetNumberOf() && i <= _recordCount; ++i)
  {
    auto* face = static_cast<VyrQelStFace*>(_faces[i - 1]);
    VyrIQelConnectivity* connectivity = face->GetConnectivity();
    if (!connectivity)
      continue;
    VyrQelStListOfObjects nodes;
    face->GetComposition(nodes);
    const VyrRawCollint& orientations = _records[static_cast<std::size_t>(i)].orientations;
    for (int k = 1; k <= connectivity->GetNumberOfEdges(); ++k)
    {
      VyrQelStObject* ends[2] = {};
      if (!EndsOf(face, nodes, k, ends[0], ends[1]))
        continue;
      VyrQelStEdge* edge = VyrQelStEdge::Find(2, ends, nullptr);
      auto* first = static_cast<VyrPolyVertex*>(CellOf(ends[0]));
      auto* last = static_cast<VyrPolyVertex*>(CellOf(ends[1]));
      // An edge shared by several faces is made once: the first face to reach it creates the cell
      // and sets its direction, and later faces find it here and move on.
      if (!edge || CellOf(edge) || !first || !last)
        continue;
      const bool reversed = k <= orientations.Size() && orientations[k] > 0;
      _cells.Add(edge, reversed ? _body->MakeEdge(last, first) : _body->MakeEdge(first, last));
    }
  }
}

void BodyBuilder::MakeFaces()
{
  // A face without a surface gets no entry in `_cells`, which is how BoundVolumes knows to leave
  // it out.
  for (int i = 1; i <= _faces.GetNumberOf() && i <= _recordCount; ++i)
    if (VyrIPolySurface* surface = _records[static_cast<std::size_t>(i)].surface)
      _cells.Add(_faces[i - 1], _body->MakeFace(surface));
}

void BodyBuilder::MakeVolumes()
{
  VyrQelStListOfObjects volumes;
  _work->GetComposition(VyrQelStTypeRegion, volumes);
  for (int v = 0; v < volumes.GetNumberOf(); ++v)
    _cells.Add(volumes[v], _body->MakeVolume());
}

void BodyBuilder::BoundFaces()
{
  // Links each polyhedral face to its edges. The k-th edge of the connectivity goes with the k-th
  // line of the record, so an edge beyond the last line is not linked.
  for (int i = 1; i <= _faces.GetNumberOf() && i <= _recordCount; ++i)
  {
    auto* face = static_cast<VyrQelStFace*>(_faces[i - 1]);
    auto* polyFace = static_cast<VyrPolyFace*>(CellOf(face));
    const VyrQelPolySupport& record = _records[static_cast<std::size_t>(i)];
    VyrIQelConnectivity* connectivity = face->GetConnectivity();
    if (!polyFace || !record.surface || !connectivity)
      continue;
    VyrQelStListOfObjects nodes;
    face->GetComposition(nodes);
    for (int k = 1; k <= connectivity->GetNumberOfEdges(); ++k)
    {
      auto* polyEdge = static_cast<VyrPolyEdge*>(CellOf(EdgeOf(face, nodes, k)));
      if (polyEdge && k <= record.vertexLines.Size())
        _body->FaceAddEdge(polyFace, polyEdge, record.vertexLines[k], 0);
    }
  }
}

void BodyBuilder::BoundVolumes()
{
  VyrQelStListOfObjects volumes;
  _work->GetComposition(VyrQelStTypeRegion, volumes);
  // Remembers the faces already given to a volume, across all volumes.
  VyrQelHashPTab bounded(_body->GetNbFaces() + 1, kTableGrowth);
  for (int v = 0; v < volumes.GetNumberOf(); ++v)
  {
    auto* polyVolume = static_cast<VyrPolyVolume*>(CellOf(volumes[v]));
    if (!polyVolume)
      continue;
    short count = 0;
    VyrQelStObject** faces = volumes[v]->GetFathers(count);
    for (short f = 0; f < count; ++f)
    {
      auto* polyFace = static_cast<VyrPolyFace*>(CellOf(faces[f]));
      if (!polyFace)
        continue;
      // The first volume takes the face on its own side, the one across it on the other.
      const bool first = !bounded.Locate(polyFace);
      // For two hexahedra with a common face, the first volume adds its six faces with 1; the
      // second adds five with 1 and the common one with -1.
      bounded.Insert(polyFace);
      _body->VolumeAddFace(polyVolume, polyFace, first ? 1 : -1, 0);
    }
  }
}

void BodyBuilder::FillMaps(VyrIQelMeshPart* part, VyrMapOfIntToInt* vertexToNode, VyrMapOfIntToInt* nodeToVertex) const
{
  // Turns a vertex pointer back into its number in the body, counted from 1, since `_cells` yields
  // only the pointer.
  VyrQelMapPtrToInt numbers(kTableGrowth, _body->GetNbVertices() + 1);
  for (int v = 1; v <= _body->GetNbVertices(); ++v)
    numbers.Add(_body->GetVertex(v), v);
  int position = 0;
  for (VyrQelNode* node : VyrQelMeshPartNodeIter(part))
  {
    VyrQelStNode* studioNode = _studio->FindStNode(static_cast<void*>(node));
    void* vertex = studioNode ? CellOf(studioNode) : nullptr;
    int number = 0;
    // Mesh nodes without a studio node or a vertex get no entry, such as those used only by
    // elements that were not loaded.
    if (!vertex || numbers.Lookup(vertex, number) < 0)
      continue;
    // Either map may be null when the caller wants one direction only.
    if (vertexToNode)
      vertexToNode->Insert(number, position);
    if (nodeToVertex)
      nodeToVertex->Insert(position, number);
    ++position;
  }
}

class GeomStudioServices final : public VyrQelGeomStudioServices
{
public:
  int GetDimension(VyrIQelStudio* studio) const override { return studio->GetDimension(); }

  // Collects the faces of all partitions first, then asks for the element face behind each.
  // Records are appended to what the caller's vector already holds. When the studio has no faces,
  // the call fails before either output is touched.
  HRESULT GetElementFaces(VyrIQelStudio* studio, std::vector<VyrQelFace>& records,
                          int& nodeCapacity) const override
  {
    std::vector<VyrQelStFace*> faces;
    for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition;
         partition = partition->GetNext())
      for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
        faces.push_back(static_cast<VyrQelStFace*>(face));
    if (faces.empty())
      return VYR_FAIL("the studio has no faces");
    nodeCapacity =
        static_cast<int>(studio->GetNumberOf(VyrQelStTypeIntNode) + studio->GetNumberOf(VyrQelStTypeNode));

    // A face that names no element of the mesh is left out.
    for (VyrQelStFace* face : faces)
    {
      VyrQelFace record;
      if (VyrQelStudioOfMeshServices::FindFace(face, record) == S_OK)
        records.push_back(record);
    }
    return S_OK;
  }

  // Builds the body through a temporary studio that lives only for this call. If the face records
  // fail, no cell has yet been added to the body, and the studio is still taken down before the
  // error is returned.
  HRESULT FillPolyBody(VyrIQelMeshPart* part, VyrPolyBody* body, VyrMapOfIntToInt* vertexToNode,
                       VyrMapOfIntToInt* nodeToVertex, VyrQelHashITab* elementFilter,
                       FaceRecordMaker makeRecord) const override
  {
    auto* studio = new (std::nothrow) VyrQelStudioOfMesh();
    if (!studio)
      return E_OUTOFMEMORY;
    VyrIQelStPartition* work = nullptr;
    // Any failure to set up the studio or its work partition is reported as E_OUTOFMEMORY, after
    // the same Remove and Release as on the normal path.
    if (FAILED(studio->Initialize(part, nullptr)) ||
        FAILED(studio->CreateWorkPartition(studio->GetDimension(), work)) || !work)
    {
      studio->Remove();
      studio->Release();
      return E_OUTOFMEMORY;
    }

    HRESULT result = S_OK;
    {
      // The inner block ends the builder's life before the studio is removed, as its list and map
      // refer to studio objects.
      BodyBuilder builder(body, studio, work);
      builder.LoadElements(part, elementFilter);
      result = builder.MakeFaceRecords(makeRecord);
      if (SUCCEEDED(result))
      {
        builder.MakeVertices();
        builder.MakeEdges();
        builder.MakeFaces();
        builder.MakeVolumes();
        builder.BoundFaces();
        builder.BoundVolumes();
        builder.FillMaps(part, vertexToNode, nodeToVertex);
      }
    }  // the records release their surfaces and lines here
    studio->Remove();
    studio->Release();
    return result;
  }
};

const GeomStudioServices geomStudioServices{};

// Registered during the loading of the library, before any support or body is built.
const struct GeomStudioServicesRegistration
{
  // Objects at file level are initialised in the order they are defined, so `geomStudioServices`
  // must stay above this one. Its address remains valid after registration because it has static
  // storage.
  GeomStudioServicesRegistration() { VyrQelGeomStudioServices::Register(&geomStudioServices); }
} geomStudioServicesRegistration;
}  // namespace
