// The clean-up of the ends of the fillet chains after recognition: small end triangles and lone
// shapes where blends meet, vanish or run into each other are taken over, merged, joined, moved or
// deleted.
#include "VyrQelArrayOfPtr.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFillet.h"
#include "VyrQelTopFilletManager.h"
#include "VyrQelTopFilletTools.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopShape.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>
#include <vector>

using namespace VyrQelTopFilletTools;

namespace
{
// In radians, about 0.349. TrianglesOptimization passes it down as the allowed gap between a sum
// of two corner angles and a straight angle, and ShapeCanBeIncluded also uses it as the corner
// angle for skins and the limit of a small opening.
constexpr double kAngleTolerance = 20.0 * std::numbers::pi / 180.0;
constexpr double kShorterRatio = 0.99;     // a side clearly shorter than the end it lies in
constexpr double kLongSideFactor = 5.0;    // of the mesh size: a side too long to merge
constexpr int kLoneTriangleSides = 3;

bool PrintOn()
{
  static const VyrSwitch print("VyrQelTopPrint");
  return print.IsOn();
}

// Returns a copy of the chain in order, front to back, so callers can change the fillet while they
// walk the vector. The shapes themselves are not copied, so a pointer in it dangles once its shape
// is deleted. A null fillet gives an empty vector.
std::vector<VyrQelTopShape*> ShapesOf(const VyrQelTopFillet* fillet)
{
  std::vector<VyrQelTopShape*> result;
  VyrQelTopShape** shapes = nullptr;
  int count = 0;
  if (fillet)
    fillet->GetShapes(shapes, count);
  if (shapes)
    result.assign(shapes, shapes + count);
  // The array from GetShapes belongs to the caller and is released with free, not delete[]; the
  // shapes in it stay alive.
  std::free(shapes);
  return result;
}

// The shape of a one-shape fillet counts as both ends. A null fillet or an empty chain gives
// false.
bool IsEndShape(const VyrQelTopFillet* fillet, const VyrQelTopShape* shape)
{
  const std::vector<VyrQelTopShape*> shapes = ShapesOf(fillet);
  return !shapes.empty() && (shapes.front() == shape || shapes.back() == shape);
}

bool LiesIn(const VyrQelTopWire* side, const VyrQelTopWire* other)
{
  return side && other && side->IsIncluded(other, nullptr);
}

// The format must take exactly one unsigned value, the face tag, and is used once per face.
void PrintFaces(const VyrQelTopShape* shape, const char* format)
{
  if (!PrintOn() || !shape)
    return;
  for (int i = 0; i < shape->GetNbFaces(); ++i)
    if (const VyrQelTopFace* face = shape->GetFace(i))
      VyrQelTraceServices::_Print->TraPrint(format, face->GetTag());
}

// The corners a skin of the faces of both would have.
int CornersOfUnion(VyrQelTopManagerAlgorithms* algorithms, const VyrQelTopSkin& first, const VyrQelTopSkin& second,
                   double angle)
{
  // The union is built in a temporary skin, so callers learn what a merge would do to the corner
  // count before any shape or fillet is changed.
  VyrQelTopSkin both(algorithms, 1);
  for (const VyrQelTopSkin* skin : {&first, &second})
    for (int i = 0; i < skin->GetNbFaces(); ++i)
      if (VyrQelTopFace* face = skin->GetFace(i))
        both.AddFace(face);
  return both.ComputeNumberOfCorners(angle);
}
}  // namespace

// Whether the corners of the two shapes at both ends of the side add up to a straight angle.
bool VyrQelTopFilletManager::CornersAddUp(VyrQelTopShape* first, VyrQelTopShape* second, VyrQelTopWire* side,
                                          double tolerance) const
{
  VyrQelTopVertex* a = nullptr;
  VyrQelTopVertex* b = nullptr;
  side->GetCurrentVertices(a, b);
  if (!a || !b)
    return false;
  // Both ends must pass. With a tolerance of 20 degrees, corners of 80 and 110 add up to 190 and
  // pass, being 10 off; 80 and 125 add up to 205 and fail.
  for (VyrQelTopVertex* vertex : {a, b})
    if (std::abs(first->GetAngle(vertex) + second->GetAngle(vertex) - std::numbers::pi) > tolerance)
      return false;
  return true;
}

// Works in two stages: passes that merge, join or delete until no merge happens, then, for an open
// body, one walk that moves enlarged end triangles to the fillet next to them. The second stage
// depends on the first, because the flag it looks for is set by IncludeFacesOfShape.
void VyrQelTopFilletManager::TrianglesOptimization()
{
  VyrQelTopManager* manager = GetTopManager();
  VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!_Fillets || !specifications)
    return;
  double meshSize = 0.0;
  double minSize = 0.0;
  double maxSize = 0.0;
  specifications->GetMeshSizes(meshSize, minSize, maxSize);
  // Limit under which a lone triangle may be deleted. With a mesh size of 10 and no simplification
  // requested it is 5; with simplification it is the minimum size.
  const double size = manager->IsSimplificationRequested() ? minSize : 0.5 * meshSize;
  const bool closed = IsClosedBody();

  // Passes go on while one of them took over or merged a shape; each merge ends its pass.
  while (OptimizationPass(size, kAngleTolerance, closed))
  {
  }

  if (closed)
    return;
  // The loop runs over a list of fillets and tags taken beforehand, not over the table itself, so
  // that changes made by a move cannot disturb the walk.
  for (const auto& [fillet, tag] : [this] {
         std::vector<std::pair<VyrQelTopFillet*, std::uint32_t>> present;
         for (const VyrQelTopFillet* pointer : VyrTyped<const VyrQelTopFillet>(*_Fillets))
         {
           auto* fillet = const_cast<VyrQelTopFillet*>(pointer);
           present.emplace_back(fillet, fillet->GetTag());
         }
         return present;
       }())
  {
    for (int end = 0; end < 2; ++end)
    {
      if (!_Fillets->IsIn(fillet) || fillet->GetTag() != tag)
        break;
      // The chain is read again for the second end, since moving the front shape away shortens it:
      // a chain of three is then a chain of two, and its back is looked up in that.
      const std::vector<VyrQelTopShape*> shapes = ShapesOf(fillet);
      if (shapes.empty())
        break;
      VyrQelTopShape* shape = end == 0 ? shapes.front() : shapes.back();
      unsigned char can = 0;
      VyrQelTopFillet* target = nullptr;
      short atFront = -1;
      VyrQelTopWire* side = nullptr;
      if (SUCCEEDED(ShapeCanBeMovedToFillet(shape, can, target, atFront, side)) && can && target &&
          (atFront == 0 || atFront == 1))
      {
        // The side is the shape's own and is copied by the target fillet before the shape moves;
        // the other end of the chain is asked next all the same.
        MoveShapeToFillet(shape, target, atFront, side);
      }
    }
  }
}

// Returns true only after a merge that succeeded. Such a merge deletes one shape, so the caller's
// loop must come to an end. Joins and deletions do not ask for another pass by themselves.
bool VyrQelTopFilletManager::OptimizationPass(double size, double tolerance, bool closed)
{
  // Fillets are created and deleted during the pass, so it walks a snapshot. The tag is kept with
  // the pointer because a new fillet may be allocated at the address of a deleted one. IsIn is
  // asked before GetTag, so a deleted fillet is never read.
  std::vector<std::pair<VyrQelTopFillet*, std::uint32_t>> present;
  for (const VyrQelTopFillet* pointer : VyrTyped<const VyrQelTopFillet>(*_Fillets))
  {
    auto* fillet = const_cast<VyrQelTopFillet*>(pointer);
    present.emplace_back(fillet, fillet->GetTag());
  }
  bool again = false;
  for (const auto& [fillet, tag] : present)
  {
    // A fillet deleted or joined earlier in the pass is gone.
    if (!_Fillets->IsIn(fillet) || fillet->GetTag() != tag)
      continue;
    const std::vector<VyrQelTopShape*> shapes = ShapesOf(fillet);
    if (shapes.size() > 1)
    {
      // In a closed body chains are left alone; just lone triangles are looked at, and for those
      // joining is the one change possible.
      if (closed)
        continue;
      for (VyrQelTopShape* end : {shapes.front(), shapes.back()})
      {
        unsigned char can = 0;
        VyrQelTopShape* other = nullptr;
        if (FAILED(ShapeCanBeMoved(end, tolerance, can, other)) || !can || !other)
          continue;
        // Gathered before the merge, so the trace names the faces the end shape had by itself and
        // not those it takes over.
        std::vector<VyrQelTopFace*> held;
        for (int i = 0; i < end->GetNbFaces(); ++i)
          held.push_back(end->GetFace(i));
        // The end shape is the target here: it takes the faces of the other shape, and the other
        // shape is deleted.
        if (IncludeFacesOfShape(other, end) == S_OK)
        {
          again = true;
          if (PrintOn())
            for (VyrQelTopFace* face : held)
              if (face)
                VyrQelTraceServices::_Print->TraPrint(
                    "VyrQelTopFilletManager::IncludeFacesOfShape extremity pour la face = %u\n", face->GetTag());
        }
        // A chain gets at most one merge per pass, and the front end is tried first. The pass then
        // goes on with the next fillet, whereas the merge of a lone shape further down returns at
        // once.
        break;
      }
      continue;
    }
    if (shapes.size() != 1)
      continue;
    VyrQelTopShape* shape = shapes.front();
    const bool isolated = shape->IsFlagged(IsolatedShape) != 0;
    // A lone shape is handled if it has three sides or, in an open body, if it is isolated,
    // whatever its number of sides.
    if (!(shape->GetNbSides() == kLoneTriangleSides || (!closed && isolated)))
      continue;
    const std::vector<VyrQelTopWire*> sides = Sides(shape, 0);

    // Counts how often a side of the lone shape coincides with an end side of a neighbouring
    // fillet. Exactly one match means that the shape continues one fillet without ambiguity. A
    // neighbour whose start and end sides both equal the side adds two, which rules out a join.
    int equalities = 0;
    VyrQelTopFillet* continued = nullptr;
    if (closed || !isolated)
      for (VyrQelTopWire* side : sides)
      {
        VyrQelTopShape* neighbour = nullptr;
        if (!side || FAILED(GetNeighbor(shape, side, neighbour)) || !neighbour)
          continue;
        if (!closed && neighbour->IsFlagged(IsolatedShape))
          continue;
        VyrQelTopFillet* other = FilletOfShape(neighbour);
        if (!other)
          continue;
        bool counted = false;
        if (SameEdges(side, other->GetStartSide()))
        {
          ++equalities;
          counted = true;
          if (SameEdges(side, other->GetEndSide()))
            ++equalities;
        }
        else if (SameEdges(side, other->GetEndSide()))
        {
          ++equalities;
          counted = true;
        }
        if (counted)
          continued = other;
      }

    // For a closed body these keep their zero values, so neither the merge nor the deletion below
    // can be reached.
    unsigned char can = 0;
    VyrQelTopShape* other = nullptr;
    unsigned char deletable = 0;
    if (!closed)
    {
      // The returned codes are not looked at: both checks reset their outputs first, so a failure
      // reads as "cannot".
      if (isolated)
        ShapeCanBeMoved(shape, tolerance, can, other);
      else
      {
        ShapeCanBeIncluded(shape, tolerance, can, other);
        VyrQelTopFillet* self = fillet;
        FilletCanBeDeleted(self, size, deletable);
      }
    }

    const bool merge = can && other;
    // The choices are ranked. A join needs the single match and no merge partner, a merge comes
    // next, and deletion is left for a triangle that could be neither joined nor merged.
    if (equalities == 1 && !can && continued && continued != fillet)
    {
      PrintFaces(shape, "VyrQelTopFilletManager::TrianglesOptimization pour la face = %u\n");
      VyrQelTopFillet* joined = nullptr;
      // BlendFillets takes its fillets by reference and sets them to null, which the constant loop
      // binding does not allow, so a local copy is passed. After a successful call the old fillet
      // is gone, hence the continue.
      VyrQelTopFillet* first = fillet;
      BlendFillets(joined, first, continued);
      continue;
    }
    if (merge)
    {
      // The direction depends on the flag. An ordinary shape gives its faces to the other shape
      // and is deleted; an isolated shape stays and takes over the faces of the other.
      HRESULT merged = S_OK;
      if (!isolated)
      {
        PrintFaces(shape, "VyrQelTopFilletManager::IncludeFacesOfShape pour la face = %u\n");
        merged = IncludeFacesOfShape(shape, other);
      }
      else
      {
        PrintFaces(other, "VyrQelTopFilletManager::IncludeFacesOfShape isolated pour la face = %u\n");
        merged = IncludeFacesOfShape(other, shape);
      }
      return again || merged == S_OK;
    }
    if (deletable && shape->GetNbFaces() > 0)
    {
      VyrQelListOfTopologicalObject faces;
      for (int i = 0; i < shape->GetNbFaces(); ++i)
        if (VyrQelTopFace* face = shape->GetFace(i))
        {
          faces.Append(face);
          if (PrintOn())
            VyrQelTraceServices::_Print->TraPrint("VyrQelTopFilletManager::Delete fillet = %u pour la face = %u\n",
                                                  fillet->GetTag(), face->GetTag());
        }
      int deleted = 0;
      RemoveFrom(faces, deleted);
    }
  }
  return again;
}

// Looks for two sides of the shape: one that lies in a clearly longer side of another fillet's end
// shape, and a second one with a four-sided end shape of another fillet behind it. That four-sided
// shape is returned in other. S_OK with can at zero is the normal answer when nothing suits, so
// callers must read can.
HRESULT VyrQelTopFilletManager::ShapeCanBeMoved(VyrQelTopShape* shape, double angleTolerance, unsigned char& can,
                                                VyrQelTopShape*& other)
{
  can = 0;
  other = nullptr;
  if (!shape)
    return E_INVALIDARG;
  if (!_Algorithms)
    return E_UNEXPECTED;
  VyrQelTopManager* manager = GetTopManager();
  if (!manager || !manager->GetMeshSpecs())
    return VYR_FILLET_FAIL("no topology manager or specifications");
  VyrQelTopFillet* fillet = FilletOfShape(shape);
  if (!fillet)
    return VYR_FILLET_FAIL("the shape has no fillet");
  const std::vector<VyrQelTopWire*> sides = Sides(shape, 0);
  if (sides.empty())
    return S_FALSE;

  // The side of the shape that lies in the end of another fillet, the most clearly shorter one.
  VyrQelTopWire* kept = nullptr;
  VyrQelTopWire* keptEnd = nullptr;
  // Starts at the limit, so the first comparison also applies it. A side of 9.95 in an end of 10
  // has the ratio 0.995 and is refused; one of 6 gives 0.6 and is kept until a smaller ratio turns
  // up.
  double bestRatio = kShorterRatio;
  for (VyrQelTopWire* side : sides)
  {
    VyrQelTopShape* neighbour = nullptr;
    if (!side || FAILED(GetNeighbor(shape, side, neighbour)) || !neighbour)
      continue;
    VyrQelTopFillet* continued = FilletOfShape(neighbour);
    if (!continued || continued == fillet || !IsEndShape(continued, neighbour))
      continue;
    // The end sides of the fillet are preferred; the neighbour's other sides are tried when
    // neither of them contains the side.
    VyrQelTopWire* end = nullptr;
    if (LiesIn(side, continued->GetStartSide()))
      end = continued->GetStartSide();
    else if (LiesIn(side, continued->GetEndSide()))
      end = continued->GetEndSide();
    else
      for (VyrQelTopWire* candidate : Sides(neighbour, 0))
        if (LiesIn(side, candidate))
        {
          end = candidate;
          break;
        }
    // An end of zero length would make the division below meaningless.
    if (!end || end->GetLength() <= 0.0)
      continue;
    const double ratio = side->GetLength() / end->GetLength();
    if (ratio < bestRatio)
    {
      bestRatio = ratio;
      kept = side;
      keptEnd = end;
    }
  }
  if (!kept)
    return S_OK;

  for (VyrQelTopWire* side : sides)
  {
    if (!side || side == kept)
      continue;
    VyrQelTopShape* neighbour = nullptr;
    if (FAILED(GetNeighbor(shape, side, neighbour)) || !neighbour || neighbour->GetNbSides() != 4)
      continue;
    VyrQelTopFillet* continued = FilletOfShape(neighbour);
    if (!continued || continued == fillet || !IsEndShape(continued, neighbour))
      continue;
    const std::vector<VyrQelTopWire*> around = Sides(neighbour, 0);
    // Stays true if no side of the neighbour is both shorter than the shared side and part of the
    // kept end. If there is one, the side facing it must be shorter still: a side of 4 facing one
    // of 3 passes, facing one of 5 it fails.
    bool opposite = true;
    for (std::size_t t = 0; t < around.size() && opposite; ++t)
      if (around[t] && around[t]->GetLength() < side->GetLength() && LiesIn(around[t], keptEnd))
      {
        // With four sides the facing one is two steps further round, so index 3 faces index 1.
        // This is why neighbours with another number of sides were skipped above.
        const VyrQelTopWire* facing = around[(t + 2) % 4];
        opposite = facing && facing->GetLength() < around[t]->GetLength();
      }
    if (!opposite)
      continue;
    // An isolated shape is accepted without the corner checks. For others the corners must add up
    // along the shared side, and the union may not have more corners than the shape alone.
    if (shape->IsFlagged(IsolatedShape))
    {
      can = 1;
      other = neighbour;
    }
    else if (CornersAddUp(shape, neighbour, side, angleTolerance))
    {
      const double angle = manager->GetMeshSpecs()->GetMaxVertexTangencyAngle();
      if (CornersOfUnion(_Algorithms, *shape, *neighbour, angle) <= shape->ComputeNumberOfCorners(angle))
      {
        can = 1;
        other = neighbour;
      }
    }
    // The first neighbour that passes the facing-side test settles the answer, even if the corner
    // checks have just turned it down.
    break;
  }
  return S_OK;
}

// Finds a shape of another fillet that can absorb this one across a shared side. The sides are
// tried in order and the first fit is returned; as in ShapeCanBeMoved, S_OK with can at zero means
// that there is none.
HRESULT VyrQelTopFilletManager::ShapeCanBeIncluded(VyrQelTopShape* shape, double angleTolerance, unsigned char& can,
                                                   VyrQelTopShape*& other)
{
  can = 0;
  other = nullptr;
  if (!shape)
    return E_INVALIDARG;
  if (!_Algorithms)
    return E_UNEXPECTED;
  VyrQelTopManager* manager = GetTopManager();
  if (!manager || !manager->GetMeshSpecs())
    return VYR_FILLET_FAIL("no topology manager or specifications");
  const std::vector<VyrQelTopWire*> sides = Sides(shape, 0);
  if (sides.empty())
    return S_FALSE;
  const std::vector<VyrQelTopWire*> propagation = SpecialSides(shape);
  VyrQelTopFillet* fillet = FilletOfShape(shape);
  double smallest = 0.0;
  double largest = 0.0;
  if (fillet)
    fillet->GetFilletAngle(smallest, largest);
  // A one-shape fillet that opens by less than the tolerance has no reliable direction to respect,
  // so the restriction to propagation sides is lifted for it.
  const bool smallOpening = fillet && fillet->GetNbShapes() == 1 && largest < angleTolerance;
  double meshSize = 0.0;
  double minSize = 0.0;
  double maxSize = 0.0;
  manager->GetMeshSpecs()->GetMeshSizes(meshSize, minSize, maxSize);
  // One long side is enough to refuse the shape: with a mesh size of 2, a side longer than 10.
  for (VyrQelTopWire* side : sides)
    if (side && side->GetLength() > kLongSideFactor * meshSize)
      return S_OK;

  const auto inPropagation = [&propagation](const VyrQelTopWire* wire) {
    return propagation.size() == 2 && (LiesIn(wire, propagation[0]) || LiesIn(wire, propagation[1]) ||
                                       SameEdges(wire, propagation[0]) || SameEdges(wire, propagation[1]));
  };
  // Without special sides there is no restriction. If there are some but not exactly two,
  // inPropagation is false, and a small opening alone can still allow the merge.
  const auto allowed = [&](const VyrQelTopWire* wire) {
    return smallOpening || propagation.empty() || inPropagation(wire);
  };
  for (VyrQelTopWire* side : sides)
  {
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    if (side)
      side->GetCurrentVertices(a, b);
    VyrQelTopShape* neighbour = nullptr;
    if (!a || !b || FAILED(GetNeighbor(shape, side, neighbour)) || !neighbour)
      continue;
    VyrQelTopFillet* continued = FilletOfShape(neighbour);
    if (!continued || continued == fillet)
      continue;
    const std::vector<VyrQelTopShape*> chain = ShapesOf(continued);
    VyrQelTopWire* end = nullptr;
    VyrQelTopShape* endShape = nullptr;
    if (LiesIn(side, continued->GetStartSide()) && !chain.empty())
      end = continued->GetStartSide(), endShape = chain.front();
    else if (LiesIn(side, continued->GetEndSide()) && !chain.empty())
      end = continued->GetEndSide(), endShape = chain.back();
    // Tests the geometry at the target shape but counts corners over the whole continued fillet,
    // which must not gain a corner by taking the shape in.
    const auto fits = [&](VyrQelTopShape* target) {
      return CornersAddUp(shape, target, side, angleTolerance) &&
             CornersOfUnion(_Algorithms, *continued, *shape, angleTolerance) <=
                 continued->ComputeNumberOfCorners(angleTolerance);
    };
    if (end && allowed(end))
    {
      if (fits(endShape))
      {
        can = 1;
        other = endShape;
        return S_OK;
      }
      // If the side lies in an allowed end of the fillet but does not fit there, the neighbour's
      // remaining sides are not tried for it.
      continue;
    }
    for (VyrQelTopWire* candidate : Sides(neighbour, 0))
      if (LiesIn(side, candidate) && allowed(candidate) && fits(neighbour))
      {
        can = 1;
        other = neighbour;
        return S_OK;
      }
  }
  return S_OK;
}

// Accepts a lone triangle with at least one side that has no neighbour, if its longest chord is
// strictly below size. With a size of 5, chords of 3, 4 and 4.5 qualify, while a longest chord of
// 5 does not.
HRESULT VyrQelTopFilletManager::FilletCanBeDeleted(VyrQelTopFillet* fillet, double size, unsigned char& can)
{
  can = 0;
  if (!fillet)
    return E_INVALIDARG;
  const std::vector<VyrQelTopShape*> shapes = ShapesOf(fillet);
  if (shapes.size() != 1 || shapes.front()->GetNbSides() != kLoneTriangleSides)
    return VYR_FILLET_FAIL("not a lone triangle");
  const std::vector<VyrQelTopWire*> sides = Sides(shapes.front(), 0);
  if (sides.empty())
    return S_FALSE;
  int withNeighbour = 0;
  double chord = 0.0;
  for (VyrQelTopWire* side : sides)
  {
    VyrQelTopShape* neighbour = nullptr;
    if (side && SUCCEEDED(GetNeighbor(shapes.front(), side, neighbour)) && neighbour)
      ++withNeighbour;
    if (side)
      chord = std::max(chord, std::abs(side->GetDistanceBetweenExtremities()));
  }
  can = withNeighbour < kLoneTriangleSides && size > chord ? 1 : 0;
  return S_OK;
}

// Moves the faces of source into target, then deletes source, and its fillet too if that was its
// last shape. After S_OK, pointers to source, and possibly to its fillet, must not be used.
// S_FALSE means that nothing was changed.
HRESULT VyrQelTopFilletManager::IncludeFacesOfShape(VyrQelTopShape* source, VyrQelTopShape* target)
{
  if (!source || !target || !_Fillets)
    return E_INVALIDARG;
  VyrQelTopFillet* sourceFillet = FilletOfShape(source);
  VyrQelTopFillet* targetFillet = FilletOfShape(target);
  if (!sourceFillet || !targetFillet || !source->GetListOfTopFaces())
    return S_FALSE;

  std::vector<VyrQelTopFace*> faces;
  for (int i = 0; i < source->GetNbFaces(); ++i)
    if (VyrQelTopFace* face = source->GetFace(i))
      faces.push_back(face);
  // Read before Update and set again after it, so that the grown shape still counts as isolated.
  const bool isolated = target->IsFlagged(IsolatedShape) != 0;
  target->Update(faces.data(), static_cast<int>(faces.size()));
  if (isolated)
    target->SetFlag(IsolatedShape);
  // ShapeCanBeMovedToFillet considers no shape without this flag.
  target->SetFlag(EnlargedShape);
  // The sides depend on the faces just added, so they are computed after Update, and the
  // propagation sides after them.
  ComputeShapeSides(target, 0);
  ComputePropagationSides(target);
  for (VyrQelTopFace* face : faces)
  {
    // The map must point to the target before source is deleted, or a lookup of these faces would
    // return a dead shape.
    _FaceMap.ModifyValue(face, target);
    targetFillet->AddFace(face);
  }

  if (sourceFillet->GetNbShapes() > 1)
  {
    sourceFillet->RemoveShape(source);
    ComputeFilletData(sourceFillet);
  }
  else
    DeleteFillet(sourceFillet);
  _ShapeMap.Remove(source);
  delete source;
  // If both shapes belong to the same fillet, its data was already computed when source was
  // removed.
  if (targetFillet != sourceFillet)
    ComputeFilletData(targetFillet);
  return S_OK;
}

// Replaces two fillets by a new one that holds the shapes of both. On success first and second are
// null and result is owned by the table.
HRESULT VyrQelTopFilletManager::BlendFillets(VyrQelTopFillet*& result, VyrQelTopFillet*& first,
                                             VyrQelTopFillet*& second)
{
  result = nullptr;
  if (!first || !second || !_Fillets || !GetTopManager())
    return VYR_FILLET_FAIL("a fillet to join, the table or the topology manager is missing");
  // Held by the smart pointer until the join has worked, so a failure up to there frees the new
  // fillet and leaves the two old ones in the table.
  auto joined = std::make_unique<VyrQelTopFillet>(_Algorithms, GetNewTag());
  if (FAILED(joined->Initialize()) || FAILED(joined->BlendFillets(first, second)))
    return VYR_FILLET_FAIL("the two fillets could not be joined");
  result = joined.release();
  // The old fillets are asked for their shapes here, so this has to come before they are deleted.
  for (VyrQelTopFillet* old : {first, second})
    for (VyrQelTopShape* shape : ShapesOf(old))
      SetFilletOfShape(shape, result);
  DeleteFillet(first);
  DeleteFillet(second);
  first = nullptr;
  second = nullptr;
  AddFilletToTable(result);
  // From here on a failure no longer undoes the join: the old fillets are gone and result is
  // already in the table.
  VYR_TRY(result->ComputeExtremities());
  VYR_TRY(result->ComputeGeometricalData(_SmallRadii, _LargeRadii));
  return S_OK;
}

// Applies to an enlarged triangle at the end of a chain of at least two shapes. If its longest
// side borders the end shape of another fillet, that fillet, the end to attach to and the side are
// returned. S_FALSE means that the shape is not of this kind.
HRESULT VyrQelTopFilletManager::ShapeCanBeMovedToFillet(VyrQelTopShape* shape, unsigned char& can,
                                                        VyrQelTopFillet*& fillet, short& atFront, VyrQelTopWire*& side)
{
  can = 0;
  fillet = nullptr;
  atFront = -1;
  side = nullptr;
  if (!shape)
    return E_INVALIDARG;
  if (!shape->IsFlagged(EnlargedShape))
    return S_FALSE;
  VyrQelTopFillet* own = FilletOfShape(shape);
  const std::vector<VyrQelTopShape*> chain = ShapesOf(own);
  if (!own || chain.empty())
    return VYR_FILLET_FAIL("the shape has no fillet or its fillet no shape");
  if (chain.size() < 2 || shape->GetNbSides() != 3)
    return S_FALSE;
  const std::vector<VyrQelTopWire*> sides = Sides(shape, 0);
  VyrQelTopWire* shortest = nullptr;
  VyrQelTopWire* longest = nullptr;
  for (VyrQelTopWire* candidate : sides)
    if (candidate)
    {
      // Strict comparisons keep the first of equal sides, so in a triangle with three equal sides
      // shortest and longest are the same wire.
      if (!shortest || candidate->GetLength() < shortest->GetLength())
        shortest = candidate;
      if (!longest || candidate->GetLength() > longest->GetLength())
        longest = candidate;
    }

  for (int end = 0; end < 2; ++end)
  {
    if ((end == 0 ? chain.front() : chain.back()) != shape)
      continue;
    // The neighbour in the chain; the size check above guarantees that it exists. In a chain of
    // two both formulas give the other shape.
    VyrQelTopShape* next = end == 0 ? chain[1] : chain[chain.size() - 2];
    VyrQelTopWire* touching = nullptr;
    for (VyrQelTopWire* neighbourSide : Sides(next, 0))
    {
      for (VyrQelTopWire* own : sides)
        if (neighbourSide && own && neighbourSide->IsIncluded(own, nullptr) &&
            own->GetNbEdge() > neighbourSide->GetNbEdge())
        {
          touching = own;
          break;
        }
      if (touching)
        break;
    }
    // The side towards the own chain must be the middle one: with sides of 3, 5 and 7, the one of
    // 5. If it were the longest, the shape would be well attached where it is.
    if (!touching || touching == shortest || touching == longest)
      continue;
    VyrQelTopShape* neighbour = nullptr;
    if (FAILED(GetNeighbor(shape, longest, neighbour)) || !neighbour)
      continue;
    VyrQelTopFillet* other = FilletOfShape(neighbour);
    const std::vector<VyrQelTopShape*> otherChain = ShapesOf(other);
    if (!other || other == own || otherChain.empty())
      continue;
    if (otherChain.front() == neighbour || otherChain.back() == neighbour)
    {
      can = 1;
      fillet = other;
      // 1 puts the shape before the front of the other chain, 0 after its back. In a chain of one
      // shape the front wins.
      atFront = otherChain.front() == neighbour ? 1 : 0;
      side = longest;
      return S_OK;
    }
  }
  return S_OK;
}

HRESULT VyrQelTopFilletManager::MoveShapeToFillet(VyrQelTopShape* shape, VyrQelTopFillet* fillet, short atFront,
                                                  VyrQelTopWire* side)
{
  if (!shape || !fillet || !side || !_Fillets)
    return E_INVALIDARG;
  VyrQelTopFillet* own = FilletOfShape(shape);
  if (!own)
    return S_FALSE;
  // The side belongs to the shape, whose sides survive its move; copy it first all the same.
  const std::unique_ptr<VyrQelTopWire> kept = Copy(side);
  if (own->GetNbShapes() > 1)
  {
    own->RemoveShape(shape);
    ComputeFilletData(own);
  }
  else
    DeleteFillet(own);
  // The shape has left its old fillet by now, so it is never listed in two chains. The data is
  // computed last, once the shape, its map entry and the joining side are in place.
  fillet->AddShape(shape, atFront);
  SetFilletOfShape(shape, fillet);
  fillet->AddInternalSide(kept.get(), atFront);
  ComputeFilletData(fillet);
  return S_OK;
}
