/*
 * Finds the summit of a work feature by merging groups of faces across the external edges that do
 * not block. Blocking edges keep their two sides apart, and the first one with a face outside the
 * given skin supplies a seed face. Once the edges have been handled, the group that holds the seed
 * becomes the summit, unless it covers the whole topology. Group numbers live in the work slots of
 * the faces, so nothing else may use those slots during the computation.
 */
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapUIntToPtr.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopFeatureWork.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <memory>
#include <vector>

namespace
{
// Numbered face groups, each face carrying its group's number in its work slot.
class FaceGroups
{
public:
  // Works on copies of the lists, so merging does not alter the caller's groups, although the work
  // slots of their faces are overwritten. Null and empty groups take no number: if the second of
  // three groups is empty, the others become 0 and 1.
  explicit FaceGroups(const VyrQelMapUIntToPtr& groups)
  {
    for (int index = 0; index < groups.Size(); ++index)
    {
      unsigned int key = 0;
      void* value = nullptr;
      if (!groups.GetElement(index, key, value) || !value)
        continue;
      const auto* faces = static_cast<const VyrQelListOfTopologicalObject*>(value);
      if (faces->Size() == 0)
        continue;
      const auto number = static_cast<unsigned int>(_Lists.size());
      // The map keeps raw pointers to these lists. Holding each list through a unique_ptr keeps
      // its address fixed when the vector grows.
      _Lists.push_back(std::make_unique<VyrQelListOfTopologicalObject>(*faces));
      _Map.Add(number, _Lists.back().get());
      for (VyrQelTopologicalObject* face : *faces)
        if (face)
          face->SetWorkAsInt(number);
    }
  }

  VyrQelListOfTopologicalObject* Find(std::int64_t number) const
  {
    // The sign is tested before the cast, since a negative number would otherwise turn into a
    // large unsigned key. A group already merged into another is no longer in the map and gives
    // null.
    void* value = nullptr;
    return number >= 0 && _Map.Lookup(static_cast<unsigned int>(number), value) >= 0
               ? static_cast<VyrQelListOfTopologicalObject*>(value)
               : nullptr;
  }

  // The smaller group joins the larger one (the second on a tie); false when either is missing.
  bool Merge(std::int64_t first, std::int64_t second)
  {
    // The two numbers must differ: with equal ones the loop below would append to the list it is
    // reading and then empty it. Compute3DSummit compares them before calling.
    VyrQelListOfTopologicalObject* a = Find(first);
    VyrQelListOfTopologicalObject* b = Find(second);
    if (!a || !b)
      return false;
    // Moving the smaller group means fewer faces to renumber. If group 0 has 2 faces and group 1
    // has 5, the 2 faces take number 1, group 1 grows to 7 and number 0 leaves the map.
    const bool firstMoves = a->Size() < b->Size();
    VyrQelListOfTopologicalObject* moved = firstMoves ? a : b;
    VyrQelListOfTopologicalObject* kept = firstMoves ? b : a;
    const std::int64_t keptNumber = firstMoves ? second : first;
    for (VyrQelTopologicalObject* face : *moved)
    {
      face->SetWorkAsInt(keptNumber);
      kept->Append(face);
    }
    _Map.Remove(static_cast<unsigned int>(firstMoves ? first : second));
    moved->RemoveAll();
    return true;
  }

private:
  VyrQelMapUIntToPtr _Map;
  std::vector<std::unique_ptr<VyrQelListOfTopologicalObject>> _Lists;
};
}  // namespace

HRESULT VyrQelTopFeatureWork::Compute3DSummit(VyrQelTopSkin* skin, VyrQelListOfTopologicalObject& blockingEdges,
                                              VyrQelListOfTopologicalObject& edges, VyrQelMapUIntToPtr& faceGroups,
                                              unsigned char& computed)
{
  // The returned status does not tell whether a summit was found: S_OK with computed at 0 means
  // that there was none.
  computed = 0;
  VyrQelTopFeatureManager* features = GetFeatureManager();
  if (!features || !skin)
    return E_INVALIDARG;
  VyrQelTopManagerAlgorithms* algorithms = features->GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  if (!manager)
    return VYR_FAIL("a summit asked of a topology without manager");
  const int faceCount = manager->GetNumberOfFace();
  FaceGroups groups(faceGroups);

  HRESULT result = S_OK;
  VyrQelTopFace* seed = nullptr;
  {
    // Edge marks stand for blocking edges and face marks for the faces of the skin. Both are
    // needed until the loop over the edges is finished.
    const VyrQelTopKeyReservation edgeKey(manager, VyrQelTopologicalDimension::Edge);
    const VyrQelTopKeyReservation faceKey(manager, VyrQelTopologicalDimension::Face);
    for (VyrQelTopologicalObject* edge : blockingEdges)
      if (edge)
        edge->SetCurrentKey();
    for (int k = 0; k < skin->GetNbFaces(); ++k)
      if (VyrQelTopFace* face = skin->GetFace(k))
        face->SetCurrentKey();
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
    {
      if (!edge || !edge->IsExternal() || !edge->GetFirstUse())
        continue;
      VyrQelTopEdgeUse* first = edge->GetFirstUse();
      VyrQelTopEdgeUse* second = first->GetNextRadial();
      while (second && second == first)
        second = second->GetNextRadial();
      VyrQelTopFace* f1 = first->GetFace();
      VyrQelTopFace* f2 = second ? second->GetFace() : nullptr;
      // An edge with a face on one side alone can neither join two groups nor supply a seed.
      if (!f1 || !f2)
        continue;
      // Unmarked edges join the groups on their two sides. Marked ones never merge; they serve to
      // pick the seed, trying the second face before the first, and a face of the skin is not
      // accepted.
      if (edge->HasCurrentKey() <= 0)
      {
        if (f1->GetWorkAsInt() != f2->GetWorkAsInt() && !groups.Merge(f1->GetWorkAsInt(), f2->GetWorkAsInt()))
        {
          result = VYR_FAIL("a face group of the summit search is missing");
          break;
        }
      }
      else if (!seed)
        seed = f2->HasCurrentKey() <= 0 ? f2 : (f1->HasCurrentKey() <= 0 ? f1 : nullptr);
    }
  }
  if (seed && SUCCEEDED(result))
  {
    // The seed is kept as a face and its number is read here, after the loop, because merges that
    // follow its choice can renumber it.
    VyrQelListOfTopologicalObject* summit = groups.Find(seed->GetWorkAsInt());
    if (!summit)
      return VYR_FAIL("the seed of a summit has no face group");
    // A group as large as the topology means that the blocking edges separated nothing: with 20
    // faces in all, a group of 20 is refused and one of 7 is accepted.
    if (summit->Size() != faceCount && summit->Size() > 0)
    {
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelTopFeatureWork::Compute3DSummit: Summit computed nbSummitFaces = %u \n", summit->Size());
      VyrQelTopSkin faces(algorithms, 0);
      faces.AddFaces(*summit);
      SetSummitSkin(&faces);
      computed = 1;
    }
  }
  return result;
}
