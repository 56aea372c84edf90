/*
 * Builds a body over an Open CASCADE shape and answers topology questions about it. Create tidies
 * the shape, gives its vertices, edges, faces and solids tagged cells, then groups these into
 * domains. The shape maps filled there are the shared state: VyrBodyAccess finds the cell of a
 * kernel shape through them, and walks the shape or the ancestor maps to list boundaries, borders
 * and incident cells.
 */
#include "VyrBody.h"

#include "VyrBodyAccess.h"
#include "VyrCellShape.h"
#include "VyrDomain.h"
#include "VyrEdge.h"
#include "VyrFace.h"
#include "VyrFillDictionary.h"
#include "VyrGeoFactory.h"
#include "VyrMathBox.h"
#include "VyrTidy.h"
#include "VyrTolerance.h"
#include "VyrVertex.h"
#include "VyrVolume.h"

#include <BRepBndLib.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Wire.hxx>
#include <algorithm>
#include <atomic>
#include <numeric>

VYR_DEFINE_CLASS(VyrBody, VyrCell);

namespace
{
constexpr TopAbs_ShapeEnum kShapeOfDimension[4] = {TopAbs_VERTEX, TopAbs_EDGE, TopAbs_FACE, TopAbs_SOLID};

// Adds a shape to a map; false when it was there already.
bool AddNew(TopTools_IndexedMapOfShape& map, const TopoDS_Shape& shape)
{
  // The map compares shapes without their orientation, so a face met forward and again reversed
  // counts once.
  if (map.Contains(shape))
    return false;
  map.Add(shape);
  return true;
}

VyrOrientation OrientationOf(const TopoDS_Shape& shape)
{
  return shape.Orientation() == TopAbs_REVERSED ? VyrOrientationReversed : VyrOrientationSame;
}

// A face's orientation in its volume or shell, as the modeller reports it: Reversed when the face
// stands in the body as its surface stands (so a solid's outer side is where the normal points),
// Same when it is turned over. This is the kernel's sign negated.
VyrOrientation FaceOrientationOf(const TopoDS_Shape& shape)
{
  return shape.Orientation() == TopAbs_REVERSED ? VyrOrientationSame : VyrOrientationReversed;
}

// Union-find over indices, for the connected pieces of shells and wires.
struct Pieces
{
  std::vector<int> parent;
  explicit Pieces(int count) : parent(static_cast<std::size_t>(count))
  {
    std::iota(parent.begin(), parent.end(), 0);
  }
  int Find(int i)
  {
    // Each step repoints the index at its grandparent, which shortens later searches. With 4 under
    // 2 and 2 under 1, Find(4) sets parent[4] to 1 and returns 1.
    while (parent[i] != i)
      i = parent[i] = parent[parent[i]];
    return i;
  }
  void Join(int a, int b)
  {
    a = Find(a);
    b = Find(b);
    // The smaller root wins, so a piece is known by its lowest index whatever the order of the
    // joins.
    if (a != b)
      parent[std::max(a, b)] = std::min(a, b);
  }
};
}  // namespace

// Shapes and cells run in step: the shape at map index i, counted from 1, belongs to
// cells[dimension][i - 1], and adding to one alone would make lookups return wrong cells. The
// handles keep the cells alive; byTag only points at them.
struct VyrBody::Cells
{
  TopTools_IndexedMapOfShape shapes[4];  // the cells' shapes, one map a dimension
  std::vector<VyrHandle<VyrCell>> cells[4];
  std::vector<VyrCell*> byTag;  // index tag - 1
  TopTools_IndexedDataMapOfShapeListOfShape
      ancestors[3];                // of vertices (edges), edges (faces), faces (solids)
  std::vector<bool> faceReversed;  // by face index - 1: the face first appears against its surface
};

namespace
{
// The tag of a new body whose last cell has `lastCellTag`: past it, and past every earlier body's.
std::uint32_t NextBodyTag(std::uint32_t lastCellTag)
{
  static std::atomic<std::uint32_t> lastBodyTag{0};
  std::uint32_t last = lastBodyTag.load();
  std::uint32_t next = 0;
  // A failed exchange reloads last, so the tag is worked out again from the newer value and two
  // threads cannot get the same one. With 27 cells, a last tag of 40 gives 41 and a last tag of 5
  // gives 28.
  do
    next = std::max(last, lastCellTag) + 1;
  while (!lastBodyTag.compare_exchange_weak(last, next));
  return next;
}
}  // namespace

VyrBody::VyrBody() : VyrCell(this, 0, 0, std::make_unique<VyrCellShape>()), _cells(std::make_unique<Cells>())
{}

// Clearing _body keeps surviving cells from reaching a body that is gone. The casts hold because
// Create puts only edges in slot 1 and only faces in slot 2.
VyrBody::~VyrBody()
{
  // Cells held beyond the body keep their shape but lose their geometry, which is the factory's.
  for (VyrHandle<VyrCell>& edge : _cells->cells[1])
    static_cast<VyrEdge*>(edge.Get())->ForgetGeometry();
  for (VyrHandle<VyrCell>& face : _cells->cells[2])
    static_cast<VyrFace*>(face.Get())->ForgetGeometry();
  for (auto& ofDimension : _cells->cells)
    for (VyrHandle<VyrCell>& cell : ofDimension)
      cell->_body = nullptr;
}

VyrHandle<VyrBody> VyrBody::Create(const VyrCellShape& input)
{
  return Create(input, VyrWdnNormalScale);
}

VyrHandle<VyrBody> VyrBody::Create(const VyrCellShape& input, VyrWdnScaleCategory category)
{
  VyrHandle<VyrBody> body;
  body.Attach(new VyrBody());
  const double resolution = VyrTolerance::ForScaleCategory(category).GetResolution();
  body->_factory = std::make_unique<VyrGeoFactory>(resolution, category);
  // The maps below come from the tidied shape, so a sub-shape of the input is found later only if
  // tidying kept it.
  body->_shape->shape = VyrTidyShape(input.shape, resolution);
  const TopoDS_Shape& shape = body->_shape->shape;
  Cells& cells = *body->_cells;

  // Cells: every vertex and edge but those of degenerate edges, every face and solid.
  TopTools_IndexedMapOfShape all[4];
  for (int dimension = 0; dimension < 4; ++dimension)
    TopExp::MapShapes(shape, kShapeOfDimension[dimension], all[dimension]);
  for (int e = 1; e <= all[1].Extent(); ++e)
  {
    const TopoDS_Edge& edge = TopoDS::Edge(all[1](e));
    if (BRep_Tool::Degenerated(edge))
      continue;
    // A map keeps the orientation of the first instance added, so shapes are stored forward to
    // make a cell's shape independent of where it was met first.
    cells.shapes[1].Add(edge.Oriented(TopAbs_FORWARD));
    TopoDS_Vertex first, last;
    TopExp::Vertices(edge, first, last);
    for (const TopoDS_Vertex& vertex : {first, last})
      if (!vertex.IsNull())
        cells.shapes[0].Add(vertex.Oriented(TopAbs_FORWARD));
  }
  // Free vertices of the shape, in its order.
  for (TopExp_Explorer free(shape, TopAbs_VERTEX, TopAbs_EDGE); free.More(); free.Next())
    cells.shapes[0].Add(free.Current().Oriented(TopAbs_FORWARD));
  // Vertices in the order of the whole shape, so that tags follow the file.
  {
    // If the second of three vertices was left out above, the third takes index 2 here, so the
    // tags have no gaps.
    TopTools_IndexedMapOfShape ordered;
    for (int v = 1; v <= all[0].Extent(); ++v)
      if (cells.shapes[0].Contains(all[0](v)))
        ordered.Add(all[0](v).Oriented(TopAbs_FORWARD));
    cells.shapes[0] = ordered;
  }
  for (int dimension = 2; dimension < 4; ++dimension)
    for (int i = 1; i <= all[dimension].Extent(); ++i)
      cells.shapes[dimension].Add(all[dimension](i).Oriented(TopAbs_FORWARD));

  cells.faceReversed.assign(static_cast<std::size_t>(cells.shapes[2].Extent()), false);
  {
    // The cell shapes have lost their orientation by now, so the one a face has in the body is
    // recorded here. For a face shared by two solids the first occurrence decides.
    TopTools_IndexedMapOfShape seen;
    for (TopExp_Explorer face(shape, TopAbs_FACE); face.More(); face.Next())
      if (AddNew(seen, face.Current().Oriented(TopAbs_FORWARD)))
        if (const int index = cells.shapes[2].FindIndex(face.Current().Oriented(TopAbs_FORWARD)); index > 0)
          cells.faceReversed[static_cast<std::size_t>(index - 1)] =
              face.Current().Orientation() == TopAbs_REVERSED;
  }
  // These maps include degenerate edges, so a climb from a vertex can pass through one to its face
  // although that edge has no cell.
  TopExp::MapShapesAndAncestors(shape, TopAbs_VERTEX, TopAbs_EDGE, cells.ancestors[0]);
  TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, cells.ancestors[1]);
  TopExp::MapShapesAndAncestors(shape, TopAbs_FACE, TopAbs_SOLID, cells.ancestors[2]);

  // Tags run on from one dimension to the next. A plain box gets 1 to 8 for vertices, 9 to 20 for
  // edges, 21 to 26 for faces and 27 for the solid.
  std::uint32_t tag = 0;
  for (int dimension = 0; dimension < 4; ++dimension)
    for (int i = 1; i <= cells.shapes[dimension].Extent(); ++i)
    {
      auto cellShape = std::make_unique<VyrCellShape>();
      cellShape->shape = cells.shapes[dimension](i);
      VyrBody* self = body.Get();
      VyrCell* cell = nullptr;
      switch (dimension)
      {
      case 0:
        cell = new VyrVertex(self, 0, ++tag, std::move(cellShape));
        break;
      case 1:
        cell = new VyrEdge(self, 1, ++tag, std::move(cellShape));
        break;
      case 2:
        cell = new VyrFace(self, 2, ++tag, std::move(cellShape));
        break;
      default:
        cell = new VyrVolume(self, 3, ++tag, std::move(cellShape));
        break;
      }
      VyrHandle<VyrCell> held;
      held.Attach(cell);
      cells.cells[dimension].push_back(held);
      cells.byTag.push_back(cell);
      // Dimensions are visited in rising order, so this ends as the highest one that has a cell,
      // and stays 0 when there are none.
      body->_dimension = dimension;
    }
  body->_tag = NextBodyTag(tag);

  // Domains: one lump a solid; the faces of no solid in shells and the edges of no face in wires,
  // each piece connected through shared edges or vertices.
  for (TopExp_Explorer solid(shape, TopAbs_SOLID); solid.More(); solid.Next())
  {
    const int index = cells.shapes[3].FindIndex(solid.Current());
    body->_domains.push_back(std::make_unique<VyrDomain>(
        3,
        std::vector<VyrDomain::Member>{{cells.cells[3][index - 1].Get(), OrientationOf(solid.Current())}}));
  }
  const auto addPieces = [&](int dimension, TopAbs_ShapeEnum avoid, int joinDimension) {
    std::vector<TopoDS_Shape> members;
    // Grows together with members, so member m has index m + 1 here. The test for a cell must come
    // before AddNew: a degenerate edge added here but not to members would shift the later
    // indices.
    TopTools_IndexedMapOfShape seen;
    for (TopExp_Explorer found(shape, kShapeOfDimension[dimension], avoid); found.More(); found.Next())
      if (cells.shapes[dimension].Contains(found.Current()) && AddNew(seen, found.Current()))
        members.push_back(found.Current());
    if (members.empty())
      return;
    Pieces pieces(static_cast<int>(members.size()));
    TopTools_IndexedDataMapOfShapeListOfShape owners;  // boundary cell -> members
    for (std::size_t m = 0; m < members.size(); ++m)
      for (TopExp_Explorer border(members[m], kShapeOfDimension[joinDimension]); border.More(); border.Next())
      {
        const TopoDS_Shape key = border.Current().Oriented(TopAbs_FORWARD);
        if (!owners.Contains(key))
          owners.Add(key, TopTools_ListOfShape());
        TopTools_ListOfShape& list = owners.ChangeFromKey(key);
        // Joining with the first member is enough, since the earlier ones are already joined to
        // it. An edge shared by members 0, 2 and 5 joins 0 with 2, then 0 with 5.
        if (!list.IsEmpty())
          pieces.Join(seen.FindIndex(list.First()) - 1, static_cast<int>(m));
        list.Append(members[m]);
      }
    // One slot for each possible root; the others stay empty, and the domains come out in order of
    // their lowest member.
    std::vector<std::vector<VyrDomain::Member>> byRoot(members.size());
    for (std::size_t m = 0; m < members.size(); ++m)
    {
      const int index = cells.shapes[dimension].FindIndex(members[m]);
      byRoot[pieces.Find(static_cast<int>(m))].push_back(
          {cells.cells[dimension][index - 1].Get(),
           dimension == 2 ? FaceOrientationOf(members[m]) : OrientationOf(members[m])});
    }
    for (auto& piece : byRoot)
      if (!piece.empty())
        body->_domains.push_back(std::make_unique<VyrDomain>(dimension, std::move(piece)));
  };
  // Follows the solids, so domain numbers run through lumps, then shells, then wires. A free
  // vertex has a cell but no domain.
  addPieces(2, TopAbs_SOLID, 1);
  addPieces(1, TopAbs_FACE, 0);
  return body;
}

VyrDomain* VyrBody::GetDomain(int index) const
{
  if (index < 1 || index > GetNumberOfDomains())
    return nullptr;
  return _domains[static_cast<std::size_t>(index - 1)].get();
}

int VyrBody::GetNumberOfCells(int dimension) const
{
  if (dimension < 0 || dimension > 3)
    return 0;
  return static_cast<int>(_cells->cells[dimension].size());
}

VyrCell* VyrBody::GetCell(int dimension, int index) const
{
  // A dimension out of range counts 0 cells, so this test also keeps it from being used as a
  // subscript below.
  if (index < 1 || index > GetNumberOfCells(dimension))
    return nullptr;
  return _cells->cells[dimension][static_cast<std::size_t>(index - 1)].Get();
}

void VyrBody::GetAllCells(VyrListPtrVyrCell& cells, int dimension) const
{
  for (int i = 1; i <= GetNumberOfCells(dimension); ++i)
    cells.Append(GetCell(dimension, i));
}

VyrCell* VyrBody::FindCellFromTag(std::uint32_t tag) const
{
  // No cell of this body can share the tag, because NextBodyTag goes past the last cell's. Zero
  // marks a body that Create has not finished, so it finds nothing.
  if (tag != 0 && tag == GetTag())
    return const_cast<VyrBody*>(this);
  if (tag < 1 || tag > _cells->byTag.size())
    return nullptr;
  return _cells->byTag[tag - 1];
}

// What the cells ask of their body.

void VyrBodyAccess::ShapeBox(const TopoDS_Shape& shape, VyrMathBox& box)
{
  Bnd_Box bounds;
  try
  {
    BRepBndLib::Add(shape, bounds);
  }
  catch (const Standard_Failure&)
  {
    // Drops whatever was gathered before the failure, so the caller gets an empty box and not a
    // partial one.
    bounds.SetVoid();
  }
  box.SetToEmpty();
  if (bounds.IsVoid())
    return;
  double xMin, yMin, zMin, xMax, yMax, zMax;
  bounds.Get(xMin, yMin, zMin, xMax, yMax, zMax);
  // The kernel's box carries a margin of the shapes' tolerances: keep it, the box must hold the cell.
  box.SetExtremities(xMin, xMax, yMin, yMax, zMin, zMax);
}

// Null is a normal answer, given for wires, shells, degenerate edges and shapes that are not in
// this body, so callers have to test for it.
VyrCell* VyrBodyAccess::CellOf(const VyrBody& body, const TopoDS_Shape& shape)
{
  if (shape.IsNull())
    return nullptr;
  int dimension = -1;
  switch (shape.ShapeType())
  {
  case TopAbs_VERTEX:
    dimension = 0;
    break;
  case TopAbs_EDGE:
    dimension = 1;
    break;
  case TopAbs_FACE:
    dimension = 2;
    break;
  case TopAbs_SOLID:
    dimension = 3;
    break;
  default:
    return nullptr;
  }
  const int index = body._cells->shapes[dimension].FindIndex(shape.Oriented(TopAbs_FORWARD));
  return index > 0 ? body._cells->cells[dimension][static_cast<std::size_t>(index - 1)].Get() : nullptr;
}

std::vector<VyrBoundaryIterator::Item> VyrBodyAccess::Boundary(const VyrBody& body, const VyrCell& cell)
{
  std::vector<VyrBoundaryIterator::Item> items;
  if (&cell == &body)  // the body as a cell bounds nothing and has no boundary
    return items;
  const TopoDS_Shape& shape = cell.GetShape().shape;
  switch (cell.GetDimension())
  {
  case 1:
  {
    TopoDS_Vertex first, last;
    // A closed edge lists its one vertex twice, Reversed as the start and Same as the end. A
    // missing vertex is left out.
    TopExp::Vertices(TopoDS::Edge(shape), first, last);
    if (VyrCell* start = CellOf(body, first))
      items.push_back({start, VyrOrientationReversed, false});
    if (VyrCell* end = CellOf(body, last))
      items.push_back({end, VyrOrientationSame, false});
    break;
  }
  case 2:
  {
    const TopoDS_Face& face = TopoDS::Face(shape);
    const TopoDS_Wire outer = BRepTools::OuterWire(face);
    std::vector<TopoDS_Wire> wires;
    if (!outer.IsNull())
      wires.push_back(outer);
    for (TopoDS_Iterator wire(face); wire.More(); wire.Next())
      if (wire.Value().ShapeType() == TopAbs_WIRE && !wire.Value().IsSame(outer))
        wires.push_back(TopoDS::Wire(wire.Value()));
    for (const TopoDS_Wire& wire : wires)
    {
      // Stays set until an edge with a cell turns up, so a loop that starts with a degenerate edge
      // is marked on its next edge. A wire of degenerate edges alone adds no loop.
      bool newLoop = true;
      std::vector<TopoDS_Edge> ordered;
      int count = 0;
      for (TopoDS_Iterator edge(wire); edge.More(); edge.Next())
        ++count;
      // The explorer follows the edges as they connect but can stop early. If it returns 3 of 5
      // edges, the counts differ and all 5 are taken in stored order.
      for (BRepTools_WireExplorer walk(wire, face); walk.More(); walk.Next())
        ordered.push_back(walk.Current());
      if (static_cast<int>(ordered.size()) != count)  // a wire the explorer cannot walk: take it as stored
      {
        ordered.clear();
        for (TopoDS_Iterator edge(wire); edge.More(); edge.Next())
          ordered.push_back(TopoDS::Edge(edge.Value()));
      }
      for (const TopoDS_Edge& edge : ordered)
        if (VyrCell* found = CellOf(body, edge))
        {
          items.push_back({found, OrientationOf(edge), newLoop});
          newLoop = false;
        }
    }
    break;
  }
  case 3:
  {
    // A face is listed once, with the orientation of its first occurrence, whereas a seam edge
    // appears twice in its loop above.
    TopTools_IndexedMapOfShape seen;
    for (TopExp_Explorer face(shape, TopAbs_FACE); face.More(); face.Next())
      if (AddNew(seen, face.Current().Oriented(TopAbs_FORWARD)))
        if (VyrCell* found = CellOf(body, face.Current()))
          items.push_back({found, FaceOrientationOf(face.Current()), false});
    break;
  }
  default:
    break;
  }
  return items;
}

bool VyrBodyAccess::AppearsReversed(const VyrBody& body, const VyrCell& face)
{
  if (face.GetDimension() != 2)
    return false;
  // Reads the flag stored by Create, because the cell's own shape is always forward. A face that
  // is not in the body gives false.
  const int index = body._cells->shapes[2].FindIndex(face.GetShape().shape.Oriented(TopAbs_FORWARD));
  return index > 0 && body._cells->faceReversed[static_cast<std::size_t>(index - 1)];
}

// The dimension subscripts a table of four, so it must be 0 to 3. Asking for the cell's own
// dimension gives the cell itself.
void VyrBodyAccess::BorderCells(const VyrBody& body, const VyrCell& cell, int dimension,
                                VyrListPtrVyrCell& cells)
{
  TopTools_IndexedMapOfShape found;
  TopExp::MapShapes(cell.GetShape().shape, kShapeOfDimension[dimension], found);
  for (int i = 1; i <= found.Extent(); ++i)
    if (VyrCell* border = CellOf(body, found(i)))
      cells.Append(border);
}

// Climbs one dimension at a time: a corner of a box leads to 3 edges, 3 faces, then 1 solid. The
// dimension must not exceed 3, and when it is not above the cell's own, the loop is skipped and
// the cell itself is looked up.
void VyrBodyAccess::IncidentCells(const VyrBody& body, const VyrCell& cell, int dimension,
                                  VyrListPtrVyrCell& cells)
{
  std::vector<TopoDS_Shape> current{cell.GetShape().shape};
  for (int level = cell.GetDimension(); level < dimension; ++level)
  {
    std::vector<TopoDS_Shape> next;
    // Two edges at a corner lead to the same face, and a seam edge can list its face twice, so
    // repeats are dropped at each level.
    TopTools_IndexedMapOfShape seen;
    const TopTools_IndexedDataMapOfShapeListOfShape& ancestors = body._cells->ancestors[level];
    for (const TopoDS_Shape& shape : current)
    {
      const int index = ancestors.FindIndex(shape);
      if (index == 0)
        continue;
      for (const TopoDS_Shape& up : ancestors(index))
        if (AddNew(seen, up.Oriented(TopAbs_FORWARD)))
          next.push_back(up.Oriented(TopAbs_FORWARD));
    }
    current = std::move(next);
  }
  std::vector<VyrCell*> incident;
  for (const TopoDS_Shape& shape : current)
    if (VyrCell* found = CellOf(body, shape))
      incident.push_back(found);
  // The climb yields cells in the order the shape was explored; sorting by persistent tag replaces
  // that, and equal tags keep it.
  std::stable_sort(incident.begin(), incident.end(), [](const VyrCell* a, const VyrCell* b) {
    return a->GetPersistentTag() < b->GetPersistentTag();
  });
  for (VyrCell* found : incident)
    cells.Append(found);
}
