// Rib fillets: the modeller's fillet ribbons around ribs made tri-tangent and bi-tangent features,
// cleaned of small faces and slivers.
#include "VyrQelTopFeatureAlgorithms.h"

#include "VyrBody.h"
#include "VyrCell.h"
#include "VyrFace.h"
#include "VyrIPvqFilletRibbonAroundRibFinder.h"
#include "VyrIQelGeometryLink.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelLocalSpecificationAccess.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelTopology.h"
#include "VyrListValVyrBaseUnknown_var.h"
#include "VyrMathVector.h"
#include "VyrModellerError.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMath.h"
#include "VyrQelRuleFilter.h"
#include "VyrQelRulesSet.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTimer.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopFilletManager.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopManagerServices.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopRibFilletRules.h"
#include "VyrQelTopShape.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopSpecificationTools.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrQelWdnServices.h"
#include "VyrSoftwareConfiguration.h"
#include "VyrTrace.h"
#include "WdnTkCompatCtx.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
// This name is looked up on the topology itself, while the flange and fillet names below are
// looked up on the mesh part's mesh component.
constexpr const char* kPreserveSpec = "VyrQelPreserveGeometries";
constexpr const char* kFlangeSpec = "VyrQelFlangeLocalSpec";
constexpr const char* kFilletSpec = "VyrQelStudioFilletSpec";
constexpr const char* kMeshComponent = "Mesh";
constexpr double kSmallRatio = 0.1;        // of the size: a small length
constexpr double kTipDegrees = 20.0;       // a corner sharper than this is a tip
// Floor for the sampling in IsThin: a short side is still compared at seven points, both ends
// included.
constexpr int kMinSliverSamples = 6;
constexpr int kMaxSliverSamples = 100000;  // a tiny size would ask for more samples than memory

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

// The cells of dimension 2 that the specifications of a name link, appended to cells.
void AppendLinkedFaces(VyrIQelLocalSpecificationAccess* access, const char* name, VyrListPtrVyrCell& cells)
{
  // A null access or a failed lookup leaves cells as it was, so the caller can chain several names
  // into one list without checking between them.
  VyrListValVyrBaseUnknown_var specs;
  if (!access || FAILED(access->GetSpecifications(name, specs)))
    return;
  // The specification list counts from 1, while the linked cells read below count from 0.
  for (int i = 1; i <= specs.Size(); ++i)
  {
    VyrBaseUnknown* spec = specs[i].operator->();
    const VyrIQelLocalSpecification_var local(spec);
    const VyrIQelGeometryLink_var link(spec);
    // A specification takes part when it answers to both interfaces; one that carries no geometry
    // link is passed over and the rest are still read.
    if (!local || !link)
      continue;
    VyrQelTopSpecificationTools::LinkedCells linked;
    if (FAILED(linked.Read(link)))
      continue;
    for (int j = 0; j < linked.count && linked.cells; ++j)
      if (VyrCell* cell = linked.cells[j]; cell && cell->GetDimension() == 2)
        cells.Append(cell);
  }
}

// Compares by pointer, so two cells match when they are the same object, not when they have equal
// geometry.
bool Holds(const VyrListPtrVyrCell& cells, const VyrCell* cell)
{
  return std::find(cells.begin(), cells.end(), cell) != cells.end();
}

// Every edge of the wire's current edges in the table.
bool AllIn(const VyrQelTopWire* side, const VyrQelHashPTab& table)
{
  VyrQelListOfTopologicalObject edges;
  side->GetCurrentEdges(0, &edges);
  // A wire without edges answers false here, otherwise an empty side would count as lying on
  // whichever table it is tested against.
  if (edges.Size() == 0)
    return false;
  for (VyrQelTopologicalObject* edge : edges)
    if (!table.IsIn(edge))
      return false;
  return true;
}

// Not the opposite of AllIn: a side with some edges in the table and some outside fails both
// tests, and a wire without edges passes this one. Callers use the pair to tell full, absent and
// partial sides apart.
bool NoneIn(const VyrQelTopWire* side, const VyrQelHashPTab& table)
{
  VyrQelListOfTopologicalObject edges;
  side->GetCurrentEdges(0, &edges);
  for (VyrQelTopologicalObject* edge : edges)
    if (table.IsIn(edge))
      return false;
  return true;
}

void SideEnds(const VyrQelTopWire* side, VyrQelTopVertex*& start, VyrQelTopVertex*& end)
{
  side->GetCurrentVertices(start, end);
}

// Frees the array that GetSides hands over, on each way out of the scope, including the many early
// continues. The wires the array points to are not deleted here. Keep an instance local and
// uncopied, since two owners would free the same array twice.
struct OwnedSides
{
  VyrQelTopWire** sides = nullptr;
  int count = 0;
  ~OwnedSides() { delete[] sides; }
};

// The steps of CreateRibFeatures over the state they share.
class RibFeatures
{
public:
  // The small size and the bi-tangent flag are fixed here from the arguments. With a size of 10
  // the small size is 1, and IsThin then accepts gaps of up to 2.
  RibFeatures(VyrQelTopFeatureManager* features, VyrQelTopManagerAlgorithms* algorithms, VyrQelTopFeatureType type,
              VyrQelPath* path, double size)
      : _Features(features), _Algorithms(algorithms), _Manager(algorithms->GetTopManager()),
        _Fillets(algorithms->GetFilletManager()), _Type(type), _Path(path), _Size(size),
        _SmallSize(kSmallRatio * size), _Bi(type == VyrQelTopFeatureTypeFilletBiTgt)
  {
  }

  // Drops the preserved cells, gathers the edge tables for this pass, then judges one connected
  // set at a time. The tables must be complete before the first set is judged, because the Judge
  // methods read them and do not fill them.
  HRESULT Create(VyrListPtrVyrCell& own, VyrListPtrVyrCell& other, VyrListPtrVyrCell& preserved)
  {
    VyrListPtrVyrCell ownKept;
    VyrListPtrVyrCell otherKept;
    for (VyrCell* cell : own)
      if (!Holds(preserved, cell))
        ownKept.Append(cell);
    for (VyrCell* cell : other)
      if (!Holds(preserved, cell))
        otherKept.Append(cell);
    // The bi-tangent pass records the faces of both lists, so that AddExtraFaces does not pull a
    // face the finder already reported into a neighbouring fillet.
    if (_Bi)
      for (const VyrListPtrVyrCell* list : {&ownKept, &otherKept})
        for (VyrCell* cell : *list)
          if (VyrQelTopFace* face = TopFace(cell))
            _RibbonFaces.Insert(face);
    CollectContextEdges(ownKept, preserved);

    int number = 0;
    for (const std::vector<VyrQelTopFace*>& set : ConnectedSets(ownKept))
    {
      ++number;
      VyrQelTraceServices::_Print->TraPrint(_Bi ? "VyrQelTopFeatureAlgorithms::CreateRibFeatures: Bi-tangent fillet %i \n"
                                                : "VyrQelTopFeatureAlgorithms::CreateRibFeatures: Tri-tangent fillet %i \n",
                                            number);
      // A fresh skin per set: the judges add and remove faces in it, and what remains when they
      // return true becomes the base skin of the feature.
      VyrQelTopSkin fillet(_Algorithms, 1);
      PrintFaces(set);
      for (VyrQelTopFace* face : set)
        fillet.AddFace(face);
      // The tri-tangent judge gets the caller's own list rather than the filtered copy, because
      // tips appended to it have to reach the bi-tangent pass that follows.
      const bool accepted = _Bi ? JudgeBiTangent(fillet) : JudgeTriTangent(fillet, other);
      if (!accepted)
      {
        PrintRemoved(fillet);
        continue;
      }
      if (VyrQelTopFeature* created = _Features->CreateFeature(_Type))
        created->SetBaseSkin(&fillet);
    }
    return S_OK;
  }

private:
  VyrQelTopFace* TopFace(VyrCell* cell) const
  {
    // The dimension test guards the downcast to VyrFace; null cells and cells of another dimension
    // give null, as callers expect.
    return cell && cell->GetDimension() == 2 ? _Manager->GetTopFaceFromVyrFace(static_cast<VyrFace*>(cell), _Path)
                                             : nullptr;
  }

  // The connected sets of the cells' topological faces, in the order of their first face.
  std::vector<std::vector<VyrQelTopFace*>> ConnectedSets(const VyrListPtrVyrCell& cells) const
  {
    // Two cells can lead to the same topological face, so repeats are dropped before grouping and
    // a face enters one set at most.
    std::vector<VyrQelTopFace*> faces;
    for (VyrCell* cell : cells)
      if (VyrQelTopFace* face = TopFace(cell); face && std::find(faces.begin(), faces.end(), face) == faces.end())
        faces.push_back(face);
    std::vector<std::vector<VyrQelTopFace*>> sets;
    if (faces.empty())
      return sets;
    int* groupOf = nullptr;
    int groupCount = 0;
    // Fills one group number per face, at the same index as in faces. For faces F1, F2, F3 with
    // groups 0, 1, 0 the result is the sets {F1, F3} and {F2}. A failure yields no sets, hence no
    // features.
    if (FAILED(VyrQelTopManagerServices::GetConnexFaces(_Manager, 0, 0, static_cast<int>(faces.size()), faces.data(),
                                                        groupOf, groupCount)))
      return sets;
    // The group array arrives as a raw allocation and is owned from here on.
    const std::unique_ptr<int[]> groups(groupOf);
    sets.resize(static_cast<std::size_t>(groupCount));
    // A face whose group number falls outside the announced range is left out instead of indexing
    // past the sets.
    for (std::size_t index = 0; index < faces.size(); ++index)
      if (groups[index] >= 0 && groups[index] < groupCount)
        sets[static_cast<std::size_t>(groups[index])].push_back(faces[index]);
    // Groups that received no face are removed, so callers can count on each set holding at least
    // one.
    sets.erase(std::remove_if(sets.begin(), sets.end(), [](const auto& set) { return set.empty(); }), sets.end());
    return sets;
  }

  static void AddEdges(const VyrQelListOfTopologicalObject& edges, VyrQelHashPTab& table)
  {
    for (VyrQelTopologicalObject* edge : edges)
      if (edge)
        table.Insert(edge);
  }

  // Fills the tables that the pass in hand reads. The bi-tangent pass needs the outlines of the
  // tri-tangent features and of the preserved areas; the tri-tangent pass needs the edges interior
  // to its own sets.
  void CollectContextEdges(const VyrListPtrVyrCell& ownKept, const VyrListPtrVyrCell& preserved)
  {
    if (_Bi)
    {
      // Reads the features already held by the manager, so the tri-tangent pass has to create its
      // features before this one starts. Otherwise bi-tangent fillets would find no tri-tangent
      // outline to touch.
      for (VyrQelTopFeature* tri = _Features->GetFirstFeature(VyrQelTopFeatureTypeFilletTriTgt); tri;
           tri = tri->GetNext())
      {
        VyrQelListOfTopologicalObject internal;
        VyrQelListOfTopologicalObject boundary;
        if (tri->GetBaseSkin() && SUCCEEDED(tri->GetBaseSkin()->GetAllEdges(internal, boundary, 1)))
          AddEdges(boundary, _TriBoundary);
      }
      // Preserved faces are grouped first, so an edge shared by two of them is interior to their
      // skin and does not count as outline.
      for (const std::vector<VyrQelTopFace*>& set : ConnectedSets(preserved))
      {
        VyrQelTopSkin skin(_Algorithms, 1);
        for (VyrQelTopFace* face : set)
          skin.AddFace(face);
        VyrQelListOfTopologicalObject internal;
        VyrQelListOfTopologicalObject boundary;
        if (SUCCEEDED(skin.GetAllEdges(internal, boundary, 1)))
          AddEdges(boundary, _PreservedBoundary);
      }
      return;
    }
    // Taken from the sets before a tip is removed, so whether a side counts as internal does not
    // depend on which faces have already left the fillet.
    for (const std::vector<VyrQelTopFace*>& set : ConnectedSets(ownKept))
    {
      VyrQelTopSkin skin(_Algorithms, 1);
      for (VyrQelTopFace* face : set)
        skin.AddFace(face);
      VyrQelListOfTopologicalObject internal;
      VyrQelListOfTopologicalObject boundary;
      if (SUCCEEDED(skin.GetAllEdges(internal, boundary, 1)))
        AddEdges(internal, _OwnInternal);
    }
  }

  static void PrintFaces(const std::vector<VyrQelTopFace*>& faces)
  {
    if (!VyrQelTopPrint::Get())
      return;
    for (std::size_t index = 0; index + 1 < faces.size(); ++index)
      VyrQelTraceServices::_Print->TraPrint("Face=%u,", faces[index]->GetTag());
  }

  static void PrintRemoved(VyrQelTopSkin& fillet)
  {
    VyrTrace* print = VyrQelTraceServices::_Print;
    print->TraPrint("Removed faces:");
    const int count = fillet.GetNbFaces();
    for (int index = 0; index < count; ++index)
      print->TraPrint(index + 1 < count ? " face=%u, " : " face=%u \n", fillet.GetFace(index)->GetTag());
    if (count == 0)
      print->TraPrint("\n");
  }

  // Rebuilds the table from the skin as it stands now. If the edges cannot be read the table stays
  // empty, and AllIn then answers false for the sides tested against it.
  void BoundaryTable(VyrQelTopSkin& fillet, VyrQelHashPTab& table) const
  {
    table.Reset();
    VyrQelListOfTopologicalObject internal;
    VyrQelListOfTopologicalObject boundary;
    if (SUCCEEDED(fillet.GetAllEdges(internal, boundary, 1)))
      AddEdges(boundary, table);
  }

  // The shape of one face alone, its sides computed by the fillet manager.
  std::unique_ptr<VyrQelTopShape> ShapeOf(VyrQelTopFace* face) const
  {
    auto shape = std::make_unique<VyrQelTopShape>(_Algorithms);
    VyrQelTopFace* faces[1] = {face};
    if (FAILED(shape->Initialize(faces, 1)))
      return nullptr;
    // The sides have to be computed before callers ask the shape for their number, their wires or
    // its corner angles.
    _Fillets->ComputeShapeSides(shape.get(), 0);
    return shape;
  }

  // The turn at a corner is 180 degrees minus its angle, so a nearly straight outline scores low.
  // Angles of 170 and 120 degrees give turns of 10 and 60, and the result is 60.
  static double LargestTurn(VyrQelTopShape& shape, VyrQelTopVertex* first, VyrQelTopVertex* second)
  {
    return std::max(180.0 - Degrees(shape.GetAngle(first)), 180.0 - Degrees(shape.GetAngle(second)));
  }

  // Bi-tangent: small three-sided faces across the boundary join, wrong faces go, and the fillet
  // stays when it touches a tri-tangent fillet or a preserved area.
  bool JudgeBiTangent(VyrQelTopSkin& fillet)
  {
    // Extra faces join before the removal passes, so they are judged there along with the finder's
    // faces and can be taken out again.
    AddExtraFaces(fillet);
    // A fillet with a single boundary wire skips both removal passes.
    if (fillet.GetNbBoundaryWires() > 1)
    {
      // Taking a face out exposes new boundary edges and can make its neighbour removable, so the
      // pass repeats on a rebuilt table. It ends because a true result means at least one face
      // fewer. Pass 2 starts once pass 1 finds nothing more.
      while (RemovePass(fillet, 1))
        ;
      while (RemovePass(fillet, 2))
        ;
    }
    const VyrQelArrayOfPtr* wires = fillet.GetBoundaryWires();
    // The wire array counts from 1 while the edges within a wire count from 0. One shared edge is
    // enough to keep the fillet.
    for (int index = 1; wires && index <= wires->Size(); ++index)
    {
      auto* wire = static_cast<VyrQelTopWire*>((*wires)[index]);
      for (int at = 0; wire && at < wire->GetNbEdge(); ++at)
        if (VyrQelTopEdge* edge = wire->GetEdge(at, nullptr);
            edge && (_TriBoundary.IsIn(edge) || _PreservedBoundary.IsIn(edge)))
          return true;
    }
    VyrQelTraceServices::_Print->TraPrint("VyrQelTopFeatureAlgorithms::CreateRibFeatures: Remove  bi-tangent fillet\n");
    return false;
  }

  void AddExtraFaces(VyrQelTopSkin& fillet)
  {
    // The outline is read once, before faces are added. Candidates are therefore neighbours of the
    // original fillet, and an added face does not bring in its own neighbours in turn.
    VyrQelHashPTab boundary;
    BoundaryTable(fillet, boundary);
    VyrQelHashPTab added;
    // The edges are copied out of the table first; the loop below works on this list while the
    // fillet grows.
    std::vector<VyrQelTopEdge*> edges;
    for (const void* edge : boundary)
      edges.push_back(static_cast<VyrQelTopEdge*>(const_cast<void*>(edge)));
    for (VyrQelTopEdge* edge : edges)
    {
      VyrQelTopEdgeUse* across = fillet.GetEdgeUse(edge, 0, 1);
      VyrQelTopFace* face = across ? across->GetFace() : nullptr;
      // Passes over an edge with nothing across it, faces the finder reported, faces already taken
      // and faces whose area exceeds the size. The added table matters because one face can be met
      // again through a second boundary edge.
      if (!face || _RibbonFaces.IsIn(face) || added.IsIn(face) || fillet.IsIn(face) >= 0 || face->GetArea() > _Size)
        continue;
      std::unique_ptr<VyrQelTopShape> shape = ShapeOf(face);
      if (!shape || shape->GetNbSides() != 3)
        continue;
      OwnedSides sides;
      shape->GetSides(sides.sides, sides.count, 0);
      if (sides.count != 3)
        continue;
      int onFillet = 0;
      int onTri = 0;
      bool marked[3] = {false, false, false};
      bool sideOnTri[3] = {false, false, false};
      for (int at = 0; at < 3; ++at)
      {
        // A side can lie on the fillet outline and on a tri-tangent outline at once, and it then
        // counts in both totals. The sum can so reach 2 with a single marked side, which is why
        // both long sides are checked again below.
        const bool fil = AllIn(sides.sides[at], boundary);
        const bool tri = AllIn(sides.sides[at], _TriBoundary);
        onFillet += fil ? 1 : 0;
        onTri += tri ? 1 : 0;
        marked[at] = fil || tri;
        sideOnTri[at] = tri;
      }
      if (onFillet + onTri < 2)
        continue;
      // Finds the base of the triangle; the other two sides are the long ones. For lengths 5, 1
      // and 4.8 the shortest is 1, so a is 2 and b is 0. On a tie the lower index wins.
      int shortest = 0;
      for (int at = 1; at < 3; ++at)
        if (sides.sides[at]->GetLength() < sides.sides[shortest]->GetLength())
          shortest = at;
      const int a = (shortest + 1) % 3;
      const int b = (shortest + 2) % 3;
      if (!marked[a] || !marked[b])
        continue;
      VyrQelTopVertex* a0 = nullptr;
      VyrQelTopVertex* a1 = nullptr;
      VyrQelTopVertex* b0 = nullptr;
      VyrQelTopVertex* b1 = nullptr;
      SideEnds(sides.sides[a], a0, a1);
      SideEnds(sides.sides[b], b0, b1);
      // The corner shared by the two long sides, opposite the base. Both ends are compared both
      // ways because the sides may run in either direction.
      VyrQelTopVertex* common = (a0 && (a0 == b0 || a0 == b1)) ? a0 : (a1 && (a1 == b0 || a1 == b1)) ? a1 : nullptr;
      if (!common || Degrees(shape->GetAngle(common)) >= kTipDegrees)
        continue;
      bool add = false;
      // Two sides on the fillet outline, one of the long ones also on a tri-tangent outline: the
      // face fills the gap between the two fillets and is taken without comparing angles.
      if (onTri == 1 && onFillet == 2 && (sideOnTri[a] || sideOnTri[b]))
        add = true;
      else if (onTri == 0 && onFillet == 2)
      {
        // The far ends of the long sides, which are the corners at the base. The outline is
        // compared at these two vertices with and without the candidate.
        VyrQelTopVertex* p = a0 == common ? a1 : a0;
        VyrQelTopVertex* q = b0 == common ? b1 : b0;
        auto without = std::make_unique<VyrQelTopShape>(_Algorithms);
        auto with = std::make_unique<VyrQelTopShape>(_Algorithms);
        std::vector<VyrQelTopFace*> faces;
        for (int index = 0; index < fillet.GetNbFaces(); ++index)
          faces.push_back(fillet.GetFace(index));
        if (SUCCEEDED(without->Initialize(faces.data(), static_cast<int>(faces.size()))))
        {
          // The same list plus the candidate, so the two shapes differ by this face alone.
          faces.push_back(face);
          if (SUCCEEDED(with->Initialize(faces.data(), static_cast<int>(faces.size()))))
          {
            _Fillets->ComputeShapeSides(without.get(), 0);
            _Fillets->ComputeShapeSides(with.get(), 0);
            // Strictly less: a face that leaves the larger turn unchanged is not added.
            add = LargestTurn(*with, p, q) < LargestTurn(*without, p, q);
          }
        }
      }
      if (!add)
        continue;
      fillet.AddFace(face);
      added.Insert(face);
      VyrQelTraceServices::_Print->TraPrint("VyrQelTopFeatureAlgorithms::CreateRibFeatures: Add extra face=%u\n",
                                            face->GetTag());
    }
  }

  // One visit of the faces, last to first; true when a face was removed.
  bool RemovePass(VyrQelTopSkin& fillet, int pass)
  {
    // The table describes the fillet at the start of the visit and is not refreshed after a
    // removal; the caller's repeat picks up what a removal exposes.
    VyrQelHashPTab boundary;
    BoundaryTable(fillet, boundary);
    bool removed = false;
    // Going from last to first keeps the indexes still to be visited valid when a face is removed.
    for (int index = fillet.GetNbFaces() - 1; index >= 0; --index)
    {
      VyrQelTopFace* face = fillet.GetFace(index);
      VyrQelTopShape* shape = nullptr;
      // Looks at faces that form a shape by themselves with three or four sides; a face merged
      // with others into a larger shape is left in place.
      if (!face || FAILED(_Fillets->GetShapeFromFace(face, shape)) || !shape || shape->GetNbFaces() != 1 ||
          shape->GetFace(0) != face || (shape->GetNbSides() != 3 && shape->GetNbSides() != 4))
        continue;
      OwnedSides sides;
      shape->GetSides(sides.sides, sides.count, 0);
      bool onTri = false;
      std::vector<VyrQelTopWire*> boundarySides;
      std::vector<VyrQelTopWire*> internalSides;
      int boundaryCount = 0;
      for (int at = 0; at < sides.count; ++at)
      {
        VyrQelTopWire* side = sides.sides[at];
        if (!side)
          continue;
        // One edge on a tri-tangent outline is enough to protect the face from both passes, since
        // that contact is what can keep the whole fillet.
        onTri = onTri || !NoneIn(side, _TriBoundary);
        // The count covers each side on the boundary, while the list stops at the two that IsThin
        // compares. A side partly on the boundary goes into neither list.
        if (AllIn(side, boundary))
        {
          ++boundaryCount;
          if (boundarySides.size() < 2)
            boundarySides.push_back(side);
        }
        else if (NoneIn(side, boundary) && internalSides.size() < 2)
          internalSides.push_back(side);
      }
      if (onTri)
        continue;
      // All sides but one lie on the boundary: two of three, or three of four. Such a face hangs
      // on the fillet by its last side.
      if (pass == 1 && boundaryCount == sides.count - 1)
      {
        fillet.RemoveFace(face);
        removed = true;
        VyrQelTraceServices::_Print->TraPrint("VyrQelTopFeatureAlgorithms::CreateRibFeatures: Remove extra face=%u\n",
                                              face->GetTag());
      }
      else if (pass == 2 && sides.count == 4 && boundarySides.size() == 2 && internalSides.size() == 2 &&
               IsThin(internalSides, boundarySides))
      {
        fillet.RemoveFace(face);
        removed = true;
        VyrQelTraceServices::_Print->TraPrint("VyrQelTopFeatureAlgorithms::CreateRibFeatures: Remove thin face=%u\n",
                                              face->GetTag());
      }
    }
    return removed;
  }

  // Short ends and two long sides that stay within twice the small size of each other.
  bool IsThin(const std::vector<VyrQelTopWire*>& ends, const std::vector<VyrQelTopWire*>& along) const
  {
    // One end must be below the small size and the other below twice that. With a small size of 1,
    // ends of 0.8 and 1.5 pass, while 1.2 and 1.2 do not.
    const double l0 = ends[0]->GetLength();
    const double l1 = ends[1]->GetLength();
    const bool shortEnds = (l0 < _SmallSize && l1 < 2.0 * _SmallSize) || (l1 < _SmallSize && l0 < 2.0 * _SmallSize);
    // Written as a negated comparison so that a NaN size is refused along with zero and negative
    // ones, before it is used to work out the sampling.
    if (!shortEnds || !(_Size > 0.0))
      return false;
    // Both curves are given back with Release at the end, so the steps between must not return
    // early.
    VyrQelTessCurve* first = along[0]->BuildCurve(1);
    VyrQelTessCurve* second = along[1]->BuildCurve(1);
    bool thin = first && second;
    if (thin)
    {
      // The length up to the last point, whose index is one less than the number of points, is the
      // length of the whole curve.
      const double length = first->GetLength(first->GetNumberOfPoints() - 1);
      const int wanted = VyrQelMath::ComputeNumberOfNode(length, _Size) + 1;
      const int samples = std::clamp(wanted, kMinSliverSamples, kMaxSliverSamples);
      int segment = 0;
      // Visits samples + 1 points, from the start of the first side to its end, and stops at the
      // first one too far from the second side.
      for (int k = 0; k <= samples && thin; ++k)
      {
        double xyz[3];
        // The cap keeps rounding in the division from asking for a position past the end of the
        // curve.
        first->GetCoorOnTess(std::min(length, k * length / samples), segment, xyz);
        double closest[3];
        double abscissa = 0.0;
        // Starts at the largest value, so a search that sets no distance counts as far away and
        // the face is kept.
        double distance = DBL_MAX;
        second->ClosestPoint(xyz, closest, abscissa, distance);
        thin = distance <= 2.0 * _SmallSize;
      }
    }
    if (first)
      first->Release();
    if (second)
      second->Release();
    return thin;
  }

  // Tri-tangent: tips move to the bi-tangent pass; a single face stays only when large enough.
  bool JudgeTriTangent(VyrQelTopSkin& fillet, VyrListPtrVyrCell& other)
  {
    // A lone face is judged by its area and is not tested as a tip.
    if (fillet.GetNbFaces() == 1)
    {
      if (fillet.GetFace(0)->GetArea() >= _Size)
        return true;
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelTopFeatureAlgorithms::CreateRibFeatures: Remove  tri-tangent fillet\n");
      return false;
    }
    for (int index = fillet.GetNbFaces() - 1; index >= 0; --index)
    {
      VyrQelTopFace* face = fillet.GetFace(index);
      VyrQelTopShape* shape = nullptr;
      // The cheap area test comes first; what passes must be a shape of its own with three sides,
      // as IsTip expects.
      if (!face || face->GetArea() > _Size || FAILED(_Fillets->GetShapeFromFace(face, shape)) || !shape ||
          shape->GetNbFaces() != 1 || shape->GetFace(0) != face || shape->GetNbSides() != 3)
        continue;
      if (IsTip(*shape))
      {
        fillet.RemoveFace(face);
        VyrQelTraceServices::_Print->TraPrint("VyrQelTopFeatureAlgorithms::CreateRibFeatures: Move pointe face=%u\n",
                                              face->GetTag());
        // This is the caller's bi-tangent list, so the face gets a second chance there, in a set
        // with the bi-tangent faces it touches.
        if (VyrFace* cad = face->GetVyrFace())
          other.Append(cad);
      }
    }
    // Every face went to the bi-tangent pass: nothing is left to be a feature.
    if (fillet.GetNbFaces() == 0)
    {
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelTopFeatureAlgorithms::CreateRibFeatures: Remove  tri-tangent fillet\n");
      return false;
    }
    return true;
  }

  // A three-sided face with one side inside the fillet whose far corner is sharp.
  bool IsTip(VyrQelTopShape& shape) const
  {
    OwnedSides sides;
    shape.GetSides(sides.sides, sides.count, 0);
    if (sides.count != 3)
      return false;
    VyrQelTopWire* internal = nullptr;
    VyrQelTopWire* lastOther = nullptr;
    for (int at = 0; at < 3; ++at)
    {
      VyrQelTopWire* side = sides.sides[at];
      if (!side)
        return false;
      // Exactly one side may be internal. Two would place the face between neighbours rather than
      // at an end of the fillet, and a side that is partly internal disqualifies it.
      if (AllIn(side, _OwnInternal))
      {
        if (internal)
          return false;
        internal = side;
      }
      else if (NoneIn(side, _OwnInternal))
        lastOther = side;
      else
        return false;
    }
    if (!internal || !lastOther)
      return false;
    VyrQelTopVertex* i0 = nullptr;
    VyrQelTopVertex* i1 = nullptr;
    VyrQelTopVertex* o0 = nullptr;
    VyrQelTopVertex* o1 = nullptr;
    SideEnds(internal, i0, i1);
    SideEnds(lastOther, o0, o1);
    if (!i0 || !i1)
      return false;
    // The other side meets the internal one at one end, so its remaining end is the far corner.
    // With an internal side A-B and another side B-C, the tip is C.
    VyrQelTopVertex* tip = (o0 && o0 != i0 && o0 != i1) ? o0 : (o1 && o1 != i0 && o1 != i1) ? o1 : nullptr;
    if (!tip)
      return false;
    double at[3];
    double p[3];
    double q[3];
    tip->GetCoor(at);
    i0->GetCoor(p);
    i1->GetCoor(q);
    VyrMathVector toP(p[0] - at[0], p[1] - at[1], p[2] - at[2]);
    VyrMathVector toQ(q[0] - at[0], q[1] - at[1], q[2] - at[2]);
    // A corner that coincides with an end of the internal side gives no direction to measure, so
    // the face is not a tip.
    if (toP.Normalize() != 0 || toQ.Normalize() != 0)
      return false;
    // The angle is taken between straight lines to the two ends, whatever the curvature of the
    // sides. Clamping keeps a product rounded just past 1 from turning acos into NaN. A 20 degree
    // limit means a product above about 0.94.
    return Degrees(std::acos(std::clamp(toP * toQ, -1.0, 1.0))) < kTipDegrees;
  }

  VyrQelTopFeatureManager* _Features;
  VyrQelTopManagerAlgorithms* _Algorithms;
  VyrQelTopManager* _Manager;
  VyrQelTopFilletManager* _Fillets;
  VyrQelTopFeatureType _Type;
  VyrQelPath* _Path;
  double _Size;
  double _SmallSize;
  bool _Bi;
  // Filled in the bi-tangent pass: the faces of both finder lists, less the preserved ones, which
  // AddExtraFaces must not take.
  VyrQelHashPTab _RibbonFaces;
  // Outlines of the existing tri-tangent features; contact with them protects faces and keeps
  // bi-tangent fillets.
  VyrQelHashPTab _TriBoundary;
  // Outlines of the preserved areas, read when deciding whether a bi-tangent fillet stays.
  VyrQelHashPTab _PreservedBoundary;
  // Filled in the tri-tangent pass and read by IsTip to recognise the side that attaches a face to
  // its fillet.
  VyrQelHashPTab _OwnInternal;
};
}  // namespace

void VyrQelTopRibFilletRules(const VyrQelRulesSet* set, VyrQelList<VyrIQelRule>& rules)
{
  // Restricts the request to active rules of the rib fillet type.
  VyrQelRuleFilter filter;
  filter.Type = kVyrQelFilletRibRuleType;
  filter.Active = 1;
  set->GetRules(rules, filter);
}

HRESULT VyrQelTopRibFilletRules(VyrQelTopFeatureManager* features, VyrQelList<VyrIQelRule>& rules)
{
  // Emptied before the checks, so a caller that gets a failure is not left with rules from an
  // earlier call.
  rules.RemoveAll();
  if (!features)
    return E_UNEXPECTED;
  VyrQelTopManagerAlgorithms* algorithms = features->GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  VyrIQelTopology* topology = manager ? manager->GetTopology() : nullptr;
  VyrQelRulesSet* set = topology ? topology->GetRulesSet() : nullptr;
  if (!set)
    return VYR_FAIL("the topology has no rules set");
  VyrQelTopRibFilletRules(set, rules);
  return S_OK;
}

// Runs the modeller's finder on the body and turns its face lists into features in two passes. A
// finder that cannot be created or that fails is traced and still gives S_OK, so ribs without
// fillets do not stop the caller; a failure code means the topology lacks something needed here.
HRESULT VyrQelTopFeatureAlgorithms::ComputeRibsFillets()
{
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  VyrQelSupportDefinition* definition = support ? support->GetSupportDefinition() : nullptr;
  VyrBody* body = definition ? definition->GetBody() : nullptr;
  VyrIQelTopology* topology = manager ? manager->GetTopology() : nullptr;
  VyrIQelMeshPart* part = manager ? manager->GetMeshPart() : nullptr;
  if (!_Manager || !body || !topology || !part)
    return VYR_FAIL("the topology lacks a feature manager, a body, its component or its mesh part");

  // Three specification names feed one list, which both passes use to keep these faces out of the
  // fillets.
  VyrListPtrVyrCell preserved;
  {
    const VyrIQelLocalSpecificationAccess_var own(topology);
    AppendLinkedFaces(own.operator->(), kPreserveSpec, preserved);
    const VyrIQelLocalSpecificationAccess_var mesh(part->GetComponent(kMeshComponent));
    AppendLinkedFaces(mesh.operator->(), kFlangeSpec, preserved);
    AppendLinkedFaces(mesh.operator->(), kFilletSpec, preserved);
  }

  // The services hand out a reference of their own: the handle gives it back.
  VyrSoftwareConfiguration_var configuration;
  configuration.Attach(VyrQelWdnServices::GetSoftwareConfiguration());
  const std::unique_ptr<VyrIPvqFilletRibbonAroundRibFinder> finder(
      VyrPvqCreateFilletRibbonAroundRibFinder(body->GetFactory(), configuration.Get(), body));
  bool ran = false;
  if (finder)
  {
    const double start = VyrQelTimer(1);
    try
    {
      // The context object lives for the duration of the run and is gone before the results are
      // read.
      WdnTkCompatCtx context;
      // A modeller error is absorbed by the handler below; an exception of another type passes on
      // to the caller.
      finder->Run();
      ran = true;
    }
    catch (const VyrModellerError&)
    {
      ran = false;  // the finder's own failure: printed below
    }
    if (ran)
    {
      VyrQelTraceServices::_Print->TraPrint("VyrQelTopFeatureAlgorithms::ComputeRibsFillets: NbFaces=%d CPU=%f \n",
                                            manager->GetNumberOfFace(), VyrQelTimer(1) - start);
      VyrListPtrVyrCell tri;
      VyrListPtrVyrCell bi;
      VyrListPtrVyrCell further;
      finder->GetTriTangentFaces(tri);
      finder->GetBiTangentFaces(bi);
      finder->GetOtherFaces(further);
      // The finder's remaining faces are treated as tri-tangent candidates, so they go through the
      // same area and tip tests.
      tri.Append(further);
      // The tri-tangent pass first: it may move tips into the bi-tangent list.
      if (tri.Size() > 0)
        CreateRibFeatures(VyrQelTopFeatureTypeFilletTriTgt, algorithms, tri, bi, preserved);
      // The size is read after the first pass on purpose: a list the finder left empty can hold
      // tips by now. This pass also needs the tri-tangent features made above.
      if (bi.Size() > 0)
        CreateRibFeatures(VyrQelTopFeatureTypeFilletBiTgt, algorithms, bi, tri, preserved);
    }
  }
  if (!ran)
    VyrQelTraceServices::_Print->TraPrint(
        "VyrQelTopFeatureAlgorithms::ComputeRibsFillets(): VyrIPvqFilletRibbonAroundRibFinder FAILED \n");
  return S_OK;
}

// Checks what the steps rely on, since RibFeatures uses the managers without testing them, then
// runs one pass. The other list can grow during a tri-tangent pass.
HRESULT VyrQelTopFeatureAlgorithms::CreateRibFeatures(VyrQelTopFeatureType type, VyrQelTopManagerAlgorithms* algorithms,
                                                      VyrListPtrVyrCell& own, VyrListPtrVyrCell& other,
                                                      VyrListPtrVyrCell& preserved)
{
  if (!_Manager)
    return E_UNEXPECTED;
  if (!algorithms)
    return E_INVALIDARG;
  VyrQelTopManager* manager = algorithms->GetTopManager();
  VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  VyrQelSupportDefinition* definition = support ? support->GetSupportDefinition() : nullptr;
  VyrQelTopGlobalSpecifications* specs = manager ? manager->GetMeshSpecs() : nullptr;
  if (!definition || !definition->GetBody() || !definition->GetSupport() || !algorithms->GetFilletManager() || !specs)
    return VYR_FAIL("the topology lacks a support definition, its body or path, fillets or global specifications");
  // The mesh's maximum size sets the scale for each threshold of the pass, and the definition's
  // support is the path used to find topological faces from cells.
  RibFeatures features(_Manager, algorithms, type, definition->GetSupport(), specs->GetMaxSize());
  return features.Create(own, other, preserved);
}
