/*
 * Smooths selected shell elements by moving nodes to the mean of the centres of the elements
 * around them, leaving the topology as it is. Initialize has to supply the part first;
 * OptimizeElements then filters the selection, picks the nodes to move and runs three passes
 * unless told otherwise. A move is written to the mesh, judged by the area vectors of the elements
 * before and after, and written back if one of them turned over or collapsed. The mesh is notified
 * about the selected elements at the end.
 */
#include "VyrQelFEEntitiesMeshEdit.h"

#include "VyrIQelConnectivity.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshPart.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelElement.h"
#include "VyrQelFEEntities.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelMeshModelServices.h"
#include "VyrQelNode.h"

#include <algorithm>
#include <span>
#include <unordered_set>
#include <vector>

namespace
{
constexpr int kDefaultPasses = 3;
constexpr double kCollapseRatio = 1e-3;  // of an element's area before the move: it collapsed

bool IsShell(const VyrQelElement* element)
{
  const VyrIQelConnectivity* connectivity = element->GetConnectivity();
  return connectivity && connectivity->GetDimension() == 2 && element->GetNumberOfNodes() >= 3;
}

// The corners of a shell element: three for triangles (linear or quadratic), four otherwise.
int CornerCount(const VyrQelElement* element)
{
  // The callers read the first 3 or 4 local nodes as the corners: a 6-node element gives 3, an
  // 8-node one 4.
  const int count = element->GetNumberOfNodes();
  return count == 3 || count == 6 || count == 7 ? 3 : 4;
}

// Twice the area vector of the element's corner polygon (Newell's sum).
VyrMathVector AreaVector(const VyrQelElement* element)
{
  const int corners = CornerCount(element);
  VyrMathVector sum;
  const VyrMathPoint first(element->GetNode(0)->GetCoordinates());
  // Triangles fan out from node 0. For a unit square the two cross products have length 1 each,
  // giving 2, and the direction of the sum tells which side the element faces.
  for (int i = 1; i + 1 < corners; ++i)
  {
    const VyrMathPoint a(element->GetNode(i)->GetCoordinates());
    const VyrMathPoint b(element->GetNode(i + 1)->GetCoordinates());
    sum = sum + (a - first).Cross(b - first);
  }
  return sum;
}

VyrMathPoint Centre(const VyrQelElement* element)
{
  const int corners = CornerCount(element);
  VyrMathVector sum;
  for (int i = 0; i < corners; ++i)
    sum = sum + VyrMathPoint(element->GetNode(i)->GetCoordinates()).AsVector();
  return VyrMathPoint(sum * (1.0 / corners));
}

std::vector<VyrQelElement*> ElementsOfNode(VyrQelNode* node)
{
  std::vector<VyrQelElement*> elements(static_cast<std::size_t>(node->GetNumberOfLinkedElements()));
  const int count = node->GetLinkedElements(elements.data());
  // A negative count is taken as none; cast unchanged it would become a huge size.
  elements.resize(static_cast<std::size_t>(std::max(count, 0)));
  return elements;
}

// Whether the node is surrounded by its elements: each corner edge at it is shared by two of them.
// A node on the mesh's free border would be drawn inwards.
bool Surrounded(const VyrQelNode* node, const std::vector<VyrQelElement*>& around)
{
  std::vector<const VyrQelNode*> neighbours;
  for (const VyrQelElement* element : around)
  {
    const int corners = CornerCount(element);
    for (int i = 0; i < corners; ++i)
      if (element->GetNode(i) == node)
      {
        neighbours.push_back(element->GetNode((i + 1) % corners));
        neighbours.push_back(element->GetNode((i + corners - 1) % corners));
      }
  }
  // Four quads around a node list four neighbours twice each. With only two quads side by side,
  // the two outer neighbours occur once and the test fails.
  return std::all_of(neighbours.begin(), neighbours.end(), [&](const VyrQelNode* neighbour) {
    return std::count(neighbours.begin(), neighbours.end(), neighbour) == 2;
  });
}

// Whether the elements around a node kept their side and did not collapse.
bool Sound(const std::vector<VyrQelElement*>& around, const std::vector<VyrMathVector>& before)
{
  for (std::size_t k = 0; k < around.size(); ++k)
  {
    const VyrMathVector now = AreaVector(around[k]);
    // A flipped element gives a negative product and fails. With a former vector of length 2 the
    // limit is 0.004, so in the same direction the new length must stay above 0.002.
    if (now.Dot(before[k]) <= kCollapseRatio * before[k].SquareNorm())
      return false;
  }
  return true;
}
}  // namespace

HRESULT VyrQelFEEntitiesMeshEdit::Initialize(VyrIQelMeshPart* part, int mode)
{
  if (!part || mode != 0)
    return E_INVALIDARG;
  _part = part;
  return S_OK;
}

HRESULT VyrQelFEEntitiesMeshEdit::OptimizeElements(VyrQelListOfFEEntities* sets, int changeTopology, int passes)
{
  if (!_part)
    return E_UNEXPECTED;
  if (!sets || changeTopology != 0)
    return E_INVALIDARG;
  VyrIQelMesh* mesh = _part->GetMesh();
  if (!mesh)
    return E_UNEXPECTED;

  std::vector<VyrQelElement*> selected;
  std::unordered_set<const VyrQelElement*> inSelection;
  // The insertion is the last condition, so inSelection holds only accepted elements, and one
  // listed in several sets is selected once.
  for (const VyrQelFEEntities* set : *sets)
    if (set && set->GetType() == VyrQelFEEntityType::Elements)
      for (VyrQelElement* element : std::span(set->GetElements(), static_cast<std::size_t>(set->GetNumberOfEntities())))
        if (element && element->GetMeshPart() == _part && IsShell(element) && inSelection.insert(element).second)
          selected.push_back(element);

  // The inner nodes of the selection: every element around them is a selected shell, all round.
  std::vector<VyrQelNode*> nodes;
  VyrQelMeshModelServices::GetNodesOfElements(selected, nodes);
  std::vector<VyrQelNode*> inner;
  for (VyrQelNode* node : nodes)
  {
    const std::vector<VyrQelElement*> around = ElementsOfNode(node);
    if (node->GetMeshPart() == _part && !around.empty() && Surrounded(node, around) &&
        std::all_of(around.begin(), around.end(), [&](const VyrQelElement* e) { return inSelection.count(e) != 0; }))
      inner.push_back(node);
  }

  bool movedAny = false;
  for (int pass = 0; pass < (passes > 0 ? passes : kDefaultPasses); ++pass)
    for (VyrQelNode* node : inner)
    {
      const std::vector<VyrQelElement*> around = ElementsOfNode(node);
      std::vector<VyrMathVector> before;
      VyrMathVector sum;
      for (const VyrQelElement* element : around)
      {
        // Taken before the move and in the order of around, since Sound pairs the two lists by
        // index.
        before.push_back(AreaVector(element));
        sum = sum + Centre(element).AsVector();
      }
      const VyrMathPoint start(node->GetCoordinates());
      const VyrMathPoint target(sum * (1.0 / static_cast<double>(around.size())));
      if ((target - start).SquareNorm() == 0.0)
        continue;
      // Written at once, so nodes later in the pass already see the new position and the order of
      // inner affects the result.
      VYR_TRY(mesh->SetCoordinates(node, target.AsVector().Data()));
      if (!Sound(around, before))
      {
        VYR_TRY(mesh->SetCoordinates(node, start.AsVector().Data()));
        continue;
      }
      movedAny = true;
    }
  // Every element around a moved node is in the selection, so this list covers all whose nodes
  // moved.
  for (VyrQelElement* element : selected)
    mesh->NodesMoved(element);
  // S_FALSE is still a success code; it says that no move was kept.
  return movedAny ? S_OK : S_FALSE;
}
