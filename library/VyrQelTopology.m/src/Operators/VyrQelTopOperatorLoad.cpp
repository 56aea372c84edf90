/*
 * Builds the vertices, edges, faces and volumes of a mesh topology from the cells of a CAD body.
 * Run finds the body through the manager, gathers its cells and hands them to one of three Loader
 * methods, chosen by what the body contains. Loader looks for an object already attached to a CAD
 * cell before making a new one, which is how neighbouring faces come to share edges and vertices.
 * The record holds no geometry, just a version, a reserved integer and the body's tag. A replay
 * therefore loads the body again and uses the tag to confirm that it is the recorded one.
 */
#include "VyrQelTopOperatorLoad.h"

#include "VyrBody.h"
#include "VyrEQelTopologyStream.h"
#include "VyrEdge.h"
#include "VyrFace.h"
#include "VyrFillDictionary.h"
#include "VyrIQelMeshPart.h"
#include "VyrMarshal.h"
#include "VyrMathTransformation.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelBDTopoEdgeBlock.h"
#include "VyrQelError.h"
#include "VyrQelGeomOperators.h"
#include "VyrQelPath.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTimer.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeTopo.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopEdgeUseTopo.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopFaceUse.h"
#include "VyrQelTopFilletManager.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopOperatorManager.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopVertexTopo.h"
#include "VyrQelTopVolume.h"
#include "VyrQelTraceServices.h"
#include "VyrQelWdnServices.h"
#include "VyrResult.h"
#include "VyrSurface.h"
#include "VyrTrace.h"
#include "VyrVertex.h"
#include "VyrVolume.h"

#include <cfloat>
#include <cstdlib>
#include <memory>

VYR_DEFINE_EXTENSION(VyrQelTopOperatorLoad, VyrQelTopOperator, "VyrQelTopOperator001");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperatorLoad);

namespace
{
constexpr double kSmallEdgesTolerance = 0.01;  // of the modeller's resolution: keep nearly every edge
constexpr int kOldFilletStreamFormat = 3;  // streams older than this computed the fillets at load
// First stream format whose load record begins with a version; older ones get the default version,
// 0.
constexpr int kRecordVersionFormat = 4;

// What the three loaders share: the manager, its support, the placement of the body and the counts
// of the edges found free or non-manifold.
class Loader
{
public:
  // The manager, the support and the transformation are kept by reference and must outlive the
  // loader. A non-zero support offset sets the flag that Place hands to SetPosition.
  Loader(VyrQelTopManager& manager, VyrQelTessSupport& support, const VyrMathTransformation& transformation)
    : _Manager(manager), _Support(support), _Transformation(transformation),
      _CopyPositions(support.GetOffset() != 0.0)
  {
  }

  HRESULT LoadBDTopo1D(VyrQelGeomOperators& cells);
  HRESULT LoadBDTopo2D(VyrQelGeomOperators& cells, bool indirect);
  HRESULT LoadBDTopo3D(VyrQelGeomOperators& cells, bool indirect);

  int GetNumberOfFreeEdges() const { return _Free; }
  int GetNumberOfNonManifoldEdges() const { return _NonManifold; }

private:
  VyrQelTopVertex* VertexOf(const Attrb* record);
  // The edge of an edge record between its vertices: the one the support already holds, or a new
  // one on the edge's tess curve (created tells which); null when the edge has no tess curve.
  VyrQelTopEdge* EdgeOf(const Attrb* record, VyrQelTopVertex* start, VyrQelTopVertex* end, bool& created);
  // Places the vertex at the located point at an abscissa of the curve.
  void Place(VyrQelTopVertex* vertex, const VyrQelTessCurve& curve, double abscissa);
  // The edge uses and contours of a new face from its edge chain in the cell database.
  void BuildContours(VyrQelTopFace* face, const Mfcus* faceUse, bool indirect);
  VyrQelTopFace* CreateFace(const Attrb* record, const Mfcus* faceUse);
  // Counts the free and the non-manifold edges; trace is the text that names a non-manifold one.
  void ClassifyEdges(const char* trace);

  VyrQelTopManager& _Manager;
  VyrQelTessSupport& _Support;
  const VyrMathTransformation& _Transformation;
  const bool _CopyPositions;
  // Both counts are filled by ClassifyEdges, which the 1D load does not call, so they stay 0
  // there.
  int _Free = 0;
  int _NonManifold = 0;
};

// Looks first for the vertex stored on the CAD vertex under the manager's geometry attribute, so
// edges that meet at one CAD vertex can share a single topological vertex. Gives null for a record
// without a cell.
VyrQelTopVertex* Loader::VertexOf(const Attrb* record)
{
  auto* cadVertex = static_cast<VyrVertex*>(record->cell);
  if (!cadVertex)
    return nullptr;
  VyrQelTopVertex* vertex = nullptr;
  if (cadVertex->GetAttributeValue(_Manager.GetKeyForGeomAttribute(), vertex) && vertex)
    return vertex;
  // Starting from DBL_MAX keeps coordinates that were not filled in from passing for a point at
  // the origin.
  double xyz[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
  _Manager.GetVertexCoordinates(cadVertex, _Transformation, xyz);
  return _Manager.CreateVertexTopo(cadVertex, xyz);
}

VyrQelTopEdge* Loader::EdgeOf(const Attrb* record, VyrQelTopVertex* start, VyrQelTopVertex* end, bool& created)
{
  created = false;
  auto* cadEdge = static_cast<VyrEdge*>(record->cell);
  if (!cadEdge)
    return nullptr;
  // An edge reached earlier, for instance from the neighbouring face, is returned as it is; start
  // and end are then ignored and created stays false.
  if (void* owner = _Support.GetOwner(cadEdge))
    return static_cast<VyrQelTopEdge*>(owner);
  VyrQelTessCurve* curve = _Support.GetTessCurve(cadEdge);
  if (!curve)
    return nullptr;
  VyrQelTopEdge* edge = _Manager.CreateEdgeTopo(curve, start, end);
  created = edge != nullptr;
  return edge;
}

// A null vertex, or one that is not a VyrQelTopVertexTopo, fails the cast and is left alone, so
// callers need not test for either.
void Loader::Place(VyrQelTopVertex* vertex, const VyrQelTessCurve& curve, double abscissa)
{
  auto* loaded = dynamic_cast<VyrQelTopVertexTopo*>(vertex);
  if (!loaded)
    return;
  VyrQel2DPointOnSupport point(&_Support, nullptr);
  curve.LocatePoint(&point, abscissa, nullptr);
  loaded->SetPosition(point, _CopyPositions ? 1 : 0);
}

// Loads a wire body, where edges stand without faces. A record without a cell stops the loop with
// a failure, while one without a use or an end vertex is passed over.
HRESULT Loader::LoadBDTopo1D(VyrQelGeomOperators& cells)
{
  const int edges = cells.GetNumberOfCell(VyrQelGeomEdge);
  const int n = edges + cells.GetNumberOfCell(VyrQelGeomVertex);
  // Asks for a tenth more than the number of cells: 40 edges and 41 vertices give 81 + 8 = 89.
  _Manager.InitSreamNumberMap(n + n / 10);
  for (Attrb* record = nullptr; cells.Next(VyrQelGeomEdge, record);)
  {
    if (!record->cell)
      return VYR_FAIL("an edge record has no cell");
    const auto* use = static_cast<const Medus*>(record->firstUse);
    if (!use || !use->start || !use->end)
      continue;
    VyrQelTopVertex* start = VertexOf(use->start);
    VyrQelTopVertex* end = VertexOf(use->end);
    // Tested after both VertexOf calls, so the end vertices exist even when the edge itself is
    // already loaded.
    if (_Support.GetOwner(record->cell))
      continue;
    bool created = false;
    VyrQelTopEdge* edge = EdgeOf(record, start, end, created);
    // Unlike BuildContours, which passes over an edge without a tess curve, the 1D load treats it
    // as a failure.
    if (!edge)
      return VYR_FAIL("an edge could not be made for a record");
    const auto* block = static_cast<const VyrQelBDTopoEdgeBlock*>(record->block);
    if (!created || !block)
      continue;
    // A block running from 5.0 down to 2.0 is traversed against the CAD edge, and the flag records
    // that.
    if (block->start > block->end)
      edge->SetFlag(VyrQelTopEdgeTopoStatus::AgainstCadEdge);
    const VyrQelTessCurve* curve = _Support.GetTessCurve(static_cast<VyrEdge*>(record->cell));
    if (curve && curve->GetNumberOfPoints() > 0)
    {
      // Abscissa 0 is the start of the curve and its full length is the end. No key is tested
      // here, so a vertex shared by several new edges is placed again by each and keeps the last
      // position.
      Place(start, *curve, 0.0);
      Place(end, *curve, curve->GetLength(-1));
    }
  }
  return S_OK;
}

// Combines the sense of the surface with the orientation of the face use: -1 and 1 give -1, while
// -1 and -1 give 1. The sense starts at 1 in case GetSurface leaves it untouched.
VyrQelTopFace* Loader::CreateFace(const Attrb* record, const Mfcus* faceUse)
{
  auto* cadFace = static_cast<VyrFace*>(record->cell);
  if (!cadFace || !faceUse)
    return nullptr;
  short sense = 1;
  cadFace->GetSurface(&sense);
  const short orientation = static_cast<short>(sense * faceUse->orientation);
  return _Manager.CreateFace(_Support.GetTessFace(cadFace), 0, orientation);
}

// Follows the edge chain of one face use and opens a contour whenever the loop number changes, so
// the records of one loop must be adjacent in the chain. Skipped records do not touch previousLoop
// and cannot split a contour. The caller must hold a key reservation on vertices, because the keys
// mark those already placed.
void Loader::BuildContours(VyrQelTopFace* face, const Mfcus* faceUse, bool indirect)
{
  const bool order = _Manager.GetTopologyVersion() > 0;
  VyrQelTopFaceContour* contour = nullptr;
  int previousLoop = 0;
  for (const Medus* record = faceUse->firstEdgeUse; record; record = record->nextOfFace)
  {
    if (!record->edge || !record->start || !record->end)
      continue;
    VyrQelTopVertex* start = VertexOf(record->start);
    VyrQelTopVertex* end = VertexOf(record->end);
    bool created = false;
    VyrQelTopEdge* edge = EdgeOf(record->edge, start, end, created);
    if (!edge)
      continue;  // an edge without tessellation bounds nothing
    if (created)
    {
      const VyrQelTessCurve* curve = _Support.GetTessCurve(static_cast<VyrEdge*>(record->edge->cell));
      if (curve && curve->GetNumberOfPoints() > 0)
      {
        // The first new edge to reach a vertex fixes its position. The key then keeps later edges,
        // whose curves may end at a slightly different point, from moving it.
        for (const auto& [vertex, abscissa] : {std::pair{start, 0.0}, std::pair{end, curve->GetLength(-1)}})
          if (vertex && !vertex->HasCurrentKey())
          {
            Place(vertex, *curve, abscissa);
            vertex->SetCurrentKey();
          }
      }
    }
    // An indirect transformation mirrors the face, so the direction of travel flips: loop 2
    // becomes -2.
    const int loop = indirect ? -record->loop : record->loop;
    // The sign gives a direction, not another loop, so it is left out of the comparison. Loops 1,
    // -1, 2 make two contours, the first with two edge uses.
    if (!contour || std::abs(loop) != std::abs(previousLoop))
    {
      // A contour is ordered once its last use has been added, which shows only when the next loop
      // begins; the final contour is ordered after the chain ends.
      if (contour && order)
        contour->OrderComponents();
      contour = VyrQelTopFaceContour::CreateContour(&_Manager, face, contour ? 1 : 0);
    }
    previousLoop = loop;
    // The cast keeps a negative loop as its 16-bit pattern, so -1 is passed as 65535.
    VyrQelTopEdgeUse* use =
        VyrQelTopEdgeUseTopo::Create(face, edge, static_cast<unsigned short>(loop), record->pcurve);
    contour->AddComponents(&use, 1, 0);
    // An edge that bounds the face on both sides is used once each way.
    if (loop == 0)
    {
      VyrQelTopEdgeUse* back = VyrQelTopEdgeUseTopo::Create(face, edge, 1, record->pcurve);
      contour->AddComponents(&back, 1, 0);
    }
  }
  if (contour && order)
    contour->OrderComponents();
}

// One use makes an edge free, two make it an ordinary inner edge, and three or more make it
// non-manifold. An edge with no use enters neither count, and a loop 0 edge has two uses from its
// single face. The trace text must take exactly one unsigned value, the edge's tag.
void Loader::ClassifyEdges(const char* trace)
{
  for (VyrQelTopologicalObject* object = _Manager.GetFirstEdge(); object; object = object->GetNext())
  {
    auto* edge = static_cast<VyrQelTopEdge*>(object);
    VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
    int count = 0;
    while (uses.Next())
      ++count;
    if (count == 1)
      ++_Free;
    else if (count > 2)
    {
      ++_NonManifold;
      if (VyrQelTopPrint::Get())
        VyrQelTraceServices::_Print->TraPrint(trace, edge->GetTag());
    }
  }
}

HRESULT Loader::LoadBDTopo2D(VyrQelGeomOperators& cells, bool indirect)
{
  const int n = 3 * cells.GetNumberOfCell(VyrQelGeomFace) + cells.GetNumberOfCell(VyrQelGeomEdge) +
                cells.GetNumberOfCell(VyrQelGeomVertex);
  // Faces weigh three times and half the sum is added as room: a cube with 6 faces, 12 edges and 8
  // vertices gives 38 + 19 = 57.
  _Manager.InitSreamNumberMap(n + n / 2);
  // Marks the vertices already placed at the end of an edge's curve.
  const VyrQelTopKeyReservation placed(&_Manager, VyrQelTopologicalDimension::Vertex);
  for (Attrb* record = nullptr; cells.Next(VyrQelGeomFace, record);)
  {
    const auto* faceUse = static_cast<const Mfcus*>(record->firstUse);
    VyrQelTopFace* face = CreateFace(record, faceUse);
    if (face)
      BuildContours(face, faceUse, indirect);
  }
  ClassifyEdges("VyrQelTopOperatorLoad::LoadBDTopo2D : edge = %u non-manifold \n");
  return S_OK;
}

// Goes from volumes to faces, so a face that belongs to no volume is not loaded here. The edges
// are classified at the end, when the uses from the faces of all volumes are in place.
HRESULT Loader::LoadBDTopo3D(VyrQelGeomOperators& cells, bool indirect)
{
  VyrQelTraceServices::_Print->TraPrint("Appel VyrQelTopOperatorLoad::LoadBDTopo3D\n");
  const int n = 3 * cells.GetNumberOfCell(VyrQelGeomFace) + cells.GetNumberOfCell(VyrQelGeomEdge) +
                cells.GetNumberOfCell(VyrQelGeomVertex);
  _Manager.InitSreamNumberMap(n + n / 2);
  const VyrQelTopKeyReservation placed(&_Manager, VyrQelTopologicalDimension::Vertex);
  for (Attrb* record = nullptr; cells.Next(VyrQelGeomVolume, record);)
  {
    VyrQelTopVolume* volume = _Manager.CreateVolume(static_cast<VyrVolume*>(record->cell), 1);
    for (auto* faceUse = static_cast<const Mfcus*>(record->firstUse); faceUse; faceUse = faceUse->nextOfVolume)
    {
      const Attrb* faceRecord = faceUse->face;
      if (!faceRecord || !faceRecord->cell)
        continue;
      // The owner of the tess face tells whether another volume has already brought this face in.
      // Its contours are then not built a second time, which would double the edge uses and make
      // ordinary edges look non-manifold.
      VyrQelTessFace* tessFace = _Support.GetTessFace(static_cast<VyrFace*>(faceRecord->cell));
      auto* face = tessFace ? static_cast<VyrQelTopFace*>(tessFace->GetOwner()) : nullptr;
      const bool reused = face != nullptr;
      if (!reused)
      {
        face = CreateFace(faceRecord, faceUse);
        if (!face)
          continue;
        BuildContours(face, faceUse, indirect);
      }
      // The volume that creates the face uses it with side 1, and a volume that finds it already
      // there uses it with side -1.
      if (VyrQelTopFaceUse* use = VyrQelTopFaceUse::CreateFaceUse(face, volume, reused ? -1 : 1))
        face->AddFaceUse(use);
    }
  }
  ClassifyEdges("VyrQelTopOperatorLoad::LoadBDTopo3D : edge = %u non-manifold \n");
  return S_OK;
}
}  // namespace

VyrQelTopOperatorLoad::VyrQelTopOperatorLoad() : VyrQelTopOperator(1)
{
  SetRecordVersions(0, 0);
  Reset();
}

// The load is accepted only while the manager's step is 0; Run sets the step at its very end.
HRESULT VyrQelTopOperatorLoad::InternalCheck() { return CheckStep(0, 0); }

// The order of the items is the record's layout and must match UnStream: version, reserved
// integer, body tag.
void VyrQelTopOperatorLoad::Stream()
{
  StreamOperatorVersion();
  StreamInt(&_Reserved);
  StreamUnsignedInt(&_BodyTag);
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTraceServices::_MshRef->TraPrint("Stream   %-40s NbFaces %8d Nbedges %8d NbVertex %8d MaxOp%9u\n", IsA(),
                                         manager ? manager->GetNumberOfFace() : 0,
                                         manager ? manager->GetNumberOfEdge() : 0,
                                         manager ? manager->GetNumberOfVertex() : 0, GetMaxStreamNumber());
}

// Returns S_OK even after a failed read. A lost tag comes back as 0xFFFFFFFF and is then compared
// with the body's own tag in Run.
HRESULT VyrQelTopOperatorLoad::UnStream()
{
  UnStreamOperatorVersion(kRecordVersionFormat);
  _Reserved = UnStreamInt();
  _BodyTag = UnStreamUnsignedInt();
  return S_OK;
}

// Counts once and keeps the result, so vertices added or removed later do not show. A count of 0
// doubles as "not counted yet" and is worked out again on each call.
int VyrQelTopOperatorLoad::GetNumberOfVertices()
{
  if (_NumberOfVertices > 0)
    return _NumberOfVertices;
  VyrQelTopManager* manager = GetTopologyManager();
  if (!manager)
    return 0;
  int count = 0;
  for (VyrQelTopologicalObject* vertex = manager->GetFirstVertex(); vertex; vertex = vertex->GetNext())
    ++count;
  _NumberOfVertices = count;
  return count;
}

// A negative stored length means that nothing has been summed yet. Unlike the vertex count, a
// total of 0 is a valid result and is kept.
double VyrQelTopOperatorLoad::GetTotalLength1D()
{
  if (_TotalLength > DBL_EPSILON)
    return _TotalLength;
  if (_TotalLength >= 0.0)
    return _TotalLength;
  VyrQelTopManager* manager = GetTopologyManager();
  if (!manager)
    return -1.0;
  double total = 0.0;
  for (VyrQelTopologicalObject* edge = manager->GetFirstEdge(); edge; edge = edge->GetNext())
    total += static_cast<VyrQelTopEdge*>(edge)->GetLengthOnTess();
  _TotalLength = total;
  return total;
}

HRESULT VyrQelTopOperatorLoad::Run()
{
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelSupportDefinition* definition = manager ? manager->GetSupportDefinition() : nullptr;
  VyrBody* body = definition ? definition->GetBody() : nullptr;
  if (!body)
    return E_UNEXPECTED;

  int lowest = 0, highest = 0, domains = 0;
  const HRESULT dimensions = VyrQelWdnServices::GetDimensions(body, lowest, highest, domains);
  if (FAILED(dimensions))
    return dimensions;
  if (highest > 3)
    return VYR_FAIL("the body has cells of more than three dimensions");
  // Set before the cells are read, from the highest dimension found in the body.
  manager->SetSupportDimension(highest);

  const unsigned bodyTag = body->GetPersistentTag();
  const VyrUnicodeString name = manager->GetMeshPart()
                                    ? VyrQelError::BuildNLSName(manager->GetMeshPart())
                                    : VyrUnicodeString("NONE");
  VyrQelTraceServices::_Print->TraPrint("\nMeshpart loaded : %s\n", name.ConvertToChar());
  VyrQelTraceServices::_MshRef->TraPrint("\nLoad topology step\n");
  VyrQelTraceServices::_MshRef->TraPrint("Meshpart loaded : %s\n", name.ConvertToChar());

  const bool replay = IsUnStreamActive();
  if (replay)
  {
    // A record can be replayed just on the body it was made from, since later records name their
    // operands by number.
    if (bodyTag != _BodyTag)
    {
      CreateError("TopologyERR_0103", 3, nullptr);
      return VYR_FAIL("the replayed body is not the recorded one");
    }
  }
  else
  {
    // Run comes before Stream in Execute, so the tag set here is the one that goes into the
    // record.
    _BodyTag = bodyTag;
    _Reserved = 0;
  }

  VyrQelTraceServices::_Print->TraPrint("\n");
  VyrQelTraceServices::_Print->TraPrint("Load virtual topological Database:\n----------------------------------\n\n");
  const double started = VyrQelTimer(0);

  auto cells = std::make_unique<VyrQelGeomOperators>();
  cells->SetSmallEdgesTolerance(kSmallEdgesTolerance);
  if (FAILED(cells->AddBody(definition, manager->GetSoftwareConfig())))
    return VYR_FAIL("the body's cells cannot be read");
  const int volumes = cells->GetNumberOfCell(VyrQelGeomVolume);
  const int faces = cells->GetNumberOfCell(VyrQelGeomFace);
  const int edges = cells->GetNumberOfCell(VyrQelGeomEdge);

  VyrQelTessSupport* support = manager->GetTessSupport();
  VyrQelPath* placement = definition->GetSupport();
  // A body made of vertices alone ends here with an error, as none of the three loaders starts
  // from a vertex.
  if (faces == 0 && edges == 0)
  {
    cells.reset();
    CreateError("TopologyERR_0017", 2, nullptr);
    return VYR_FAIL("the body has no faces and no edges");
  }
  int free = 0, nonManifold = 0;
  if (support && placement)
  {
    // Kept in a local because Loader holds only a reference to it.
    const VyrMathTransformation transformation = placement->GetTransformation();
    Loader loader(*manager, *support, transformation);
    const bool indirect = support->IsTransformationIndirect();
    if (indirect && faces > 0)
      VyrQelTraceServices::_Print->TraPrint("LoadBDTopo2D : Transformation indirecte! \n");
    // Without faces the edges are loaded directly. Volumes count only when the manager works in
    // three dimensions: a solid under a manager of dimension 2 goes to the 2D loader, which makes
    // its faces but no volume.
    if (faces == 0)
      loader.LoadBDTopo1D(*cells);
    else if (volumes > 0 && manager->GetTopologyDimension() == 3)
      loader.LoadBDTopo3D(*cells, indirect);
    else
      loader.LoadBDTopo2D(*cells, indirect);
    free = loader.GetNumberOfFreeEdges();
    nonManifold = loader.GetNumberOfNonManifoldEdges();
  }
  // The cell database is needed by the loaders alone, so its memory is given back before the
  // fillets are computed.
  cells.reset();

  if (replay)
    VyrQelTraceServices::_MshRef->TraPrint("UnStream %-40s NbFaces %8d Nbedges %8d NbVertex %8d MaxOp%9u\n", IsA(),
                                           manager->GetNumberOfFace(), manager->GetNumberOfEdge(),
                                           manager->GetNumberOfVertex(), GetMaxStreamNumber());

  VyrTrace& print = *VyrQelTraceServices::_Print;
  if (manager->GetNumberOfFace() > 0)
  {
    print.TraPrint("Number of volumes   : %d\n", manager->GetNumberOfVolume());
    print.TraPrint("Number of faces     : %d\n", manager->GetNumberOfFace());
    print.TraPrint("Number of edges     : %d (Free:%d, Non-Manifold:%d)\n", manager->GetNumberOfEdge(), free,
                   nonManifold);
  }
  else
    print.TraPrint("Number of edges     : %d\n", manager->GetNumberOfEdge());
  print.TraPrint("Number of vertices  : %d\n", manager->GetNumberOfVertex());
  print.TraPrint("\nEnd Load virtual topological Database CPU: %f (ms)\n\n", VyrQelTimer(0) - started);

  VyrQelTopOperatorManager* store = manager->GetOperatorManager();
  VyrEQelTopologyStream* stream = store ? store->GetReplayTable() : nullptr;
  // Format 2 is below the limit of 3, so its replay computes the fillets here; from format 3 on
  // the load leaves them out.
  if (replay && stream && stream->GetFormatVersion() < kOldFilletStreamFormat && faces > 0)
  {
    VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
    if (!algorithms)
      return E_UNEXPECTED;
    VyrQelTopFilletManager* fillets = algorithms->GetFilletManager();
    if (!fillets)
      return VYR_FAIL("the algorithms have no fillet manager");
    VYR_TRY(fillets->Initialize());
    fillets->Compute(0);
  }

  // Fills both caches from the topology as loaded; once positive, neither value is computed again.
  if (_TotalLength < 0.0)
    GetTotalLength1D();
  if (_NumberOfVertices == 0)
    GetNumberOfVertices();
  // Comes after the failure returns of this method, so a load that ends in one of them leaves the
  // step unchanged.
  manager->SetStep(VyrQelStepTopologyDefinition);
  return S_OK;
}
