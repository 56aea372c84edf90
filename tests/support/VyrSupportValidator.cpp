/*
 * Checks that the faces, triangles and curves of a tessellated support agree with one another, and
 * words each disagreement as a line of text. The constructor gathers the faces and counts their
 * triangles; the checks then use that list to decide whether a pointer belongs to the support, and
 * that count to bound their walks. Faces come first: each triangle's owner and nodes are checked
 * before the rings round its sides are followed. Curves come last, with their abscissas and the
 * triangles under their points.
 */
#include "VyrSupportValidator.h"

#include "VyrQelTessCurve.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTessTriangle.h"
#include "VyrTestFaults.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The problems found, and where: "face 2 triangle 7: ...".
class SupportChecker
{
public:
  SupportChecker(const VyrQelTessSupport& support, std::initializer_list<const VyrQelTessFace*> handFaces)
      : support_(support)
  {
    int count = 0;
    VyrQelTessFace** faces = support.GetAllFaces(count);
    // Null entries are kept, so a face number in a message is also the index in the support's own
    // array.
    faces_.assign(faces, faces + count);
    // A hand-made face may already be in the support; adding it twice would check it twice and
    // count its triangles twice.
    for (const VyrQelTessFace* face : handFaces)
      if (face && std::find(faces_.begin(), faces_.end(), face) == faces_.end())
        faces_.push_back(face);
    for (const VyrQelTessFace* face : faces_)
      if (face)
        totalTriangles_ += face->GetNumberOfTriangles();
  }

  std::vector<std::string> Run()
  {
    for (std::size_t f = 0; f < faces_.size(); ++f)
      if (faces_[f])
        CheckFace(static_cast<int>(f));
    CheckCurves();
    // The list is moved out, so a checker serves for one run.
    return std::move(problems_);
  }

private:
  // The face whose triangle array holds the triangle, or -1.
  int FaceHolding(const VyrQelTessTriangle* triangle) const
  {
    // Only addresses are compared; the triangle itself is not read, so a stray pointer can be
    // asked about. The std comparisons order pointers into different arrays, which the built-in
    // operators leave unspecified. With 10 triangles, first + 9 is held and first + 10 is not.
    for (std::size_t f = 0; f < faces_.size(); ++f)
      if (faces_[f])
      {
        const VyrQelTessTriangle* first = faces_[f]->GetTriangles();
        if (first && std::less_equal<>()(first, triangle) &&
            std::less<>()(triangle, first + faces_[f]->GetNumberOfTriangles()))
          return static_cast<int>(f);
      }
    return -1;
  }

  // Whether the node lies in the node array of one of the faces. A filling may lean its triangles
  // on the nodes of the faces round the hole.
  bool HoldsNode(const VyrQelTessNode* node) const
  {
    if (!node)
      return false;
    for (const VyrQelTessFace* face : faces_)
      if (face)
      {
        const VyrQelTessNode* first = face->GetNodes();
        if (first && std::less_equal<>()(first, node) &&
            std::less<>()(node, first + face->GetNumberOfNodes()))
          return true;
      }
    return false;
  }

  void Report(int f, int t, const std::string& what)
  {
    problems_.push_back("face " + std::to_string(f) + " triangle " + std::to_string(t) + ": " + what);
  }

  void CheckFace(int f)
  {
    const VyrQelTessFace& face = *faces_[static_cast<std::size_t>(f)];
    // Hand-made faces are held to this too: they must name the support being checked.
    if (face.GetSupport() != &support_)
      problems_.push_back("face " + std::to_string(f) + " names another support");
    VyrQelTessTriangle* triangles = face.GetTriangles();
    for (int t = 0; t < face.GetNumberOfTriangles(); ++t)
    {
      const VyrQelTessTriangle& triangle = triangles[t];
      if (triangle.face != &face)
        Report(f, t, "names another face as its owner");
      bool nodesHeld = true;
      for (const VyrQelTessNode* node : triangle.nodes)
        nodesHeld = nodesHeld && HoldsNode(node);
      if (!nodesHeld)
      {
        Report(f, t, "has a node outside the nodes of the faces");
        // The ring walk reads node numbers, so it must not start from a triangle whose nodes are
        // null or foreign.
        continue;
      }
      for (int side = 0; side < 3; ++side)
        CheckRing(f, t, side);
    }
  }

  // Walks the ring of a side until it comes back, checking each member on the way.
  void CheckRing(int f, int t, int side)
  {
    const VyrQelTessTriangle* start = &faces_[static_cast<std::size_t>(f)]->GetTriangles()[t];
    const std::string ring = "the ring of side " + std::to_string(side);
    // A side without a neighbour has no ring to walk; the one thing left to check is that its type
    // is Regular.
    if (!start->neighbours[side])
    {
      if (start->GetType(side) != static_cast<int>(VyrQelTessSideType::Regular))
        Report(f, t,
               "side " + std::to_string(side) + " is free but typed " + std::to_string(start->GetType(side)));
      return;
    }
    const std::pair<int, int> edge = Ends(*start, side);
    const VyrQelTessTriangle* at = start;
    int atSide = side;
    // The count includes the start: for two triangles the first step reaches the other, and the
    // second returns with members at 2. The bound stops a walk caught in a loop that never passes
    // the start again.
    for (int members = 1; members <= totalTriangles_; ++members)
    {
      // Stays out of range unless the call sets it to the side by which the next triangle is
      // entered.
      int code = -1;
      const VyrQelTessTriangle* next = at->GetNextAnEdgeInAdjacency(atSide, &code);
      if (!next)
      {
        Report(f, t, ring + " breaks off");
        return;
      }
      if (code < 0 || code > 2)
      {
        Report(f, t, ring + " holds the edge code " + std::to_string(code));
        return;
      }
      // Must come before the nodes of next are read, since the pointer may lead outside the known
      // faces.
      if (FaceHolding(next) < 0)
      {
        Report(f, t, ring + " reaches a triangle of no face of the support");
        return;
      }
      // Both triangle and side must match: meeting the start by another of its sides does not
      // close the ring.
      if (next == start && code == side)
      {
        CheckType(f, t, side, members);
        return;
      }
      // Ends are compared by node number, not by address, so distinct nodes with the same number
      // count as the same end.
      if (!next->nodes[code] || !next->nodes[(code + 1) % 3] || Ends(*next, code) != edge)
      {
        Report(f, t, ring + " holds a triangle on another edge");
        return;
      }
      at = next;
      atSide = code;
    }
    Report(f, t, ring + " does not come back to it");
  }

  // The type of a side follows from its ring: three or more members make it non-manifold; of two, a
  // neighbour that starts the edge at the same node makes it reversed.
  void CheckType(int f, int t, int side, int members)
  {
    const VyrQelTessTriangle& triangle = faces_[static_cast<std::size_t>(f)]->GetTriangles()[t];
    VyrQelTessSideType expected = VyrQelTessSideType::NonManifold;
    if (members == 2)
    {
      // Not null here, as free sides never reach this check. If this side runs from node 4 to node
      // 7, a neighbour starting the edge at 7 makes it Regular, and one starting at 4 makes it
      // Reversed.
      const VyrQelTessTriangle& other = *triangle.neighbours[side];
      const bool sameWay = other.nodes[triangle.GetEdge(side)]->number == triangle.nodes[side]->number;
      expected = sameWay ? VyrQelTessSideType::Reversed : VyrQelTessSideType::Regular;
    }
    if (triangle.GetType(side) != static_cast<int>(expected))
      Report(f, t,
             "side " + std::to_string(side) + " is typed " + std::to_string(triangle.GetType(side)) +
                 " on a ring of " + std::to_string(members) + " that makes it " +
                 std::to_string(static_cast<int>(expected)));
  }

  // The node numbers of a side, smaller first.
  static std::pair<int, int> Ends(const VyrQelTessTriangle& triangle, int side)
  {
    // Sorting lets neighbours that run along an edge in opposite directions compare equal. With
    // nodes numbered 5, 8, 3, side 2 wraps round to the first node and gives 3 and 5. Both nodes
    // must be non-null.
    const int a = triangle.nodes[side]->number;
    const int b = triangle.nodes[(side + 1) % 3]->number;
    return {std::min(a, b), std::max(a, b)};
  }

  void CheckCurves()
  {
    int count = 0;
    VyrQelTessCurve** curves = support_.GetAllCurves(count);
    for (int c = 0; c < count; ++c)
    {
      const VyrQelTessCurve* curve = curves[c];
      if (!curve)
        continue;
      const std::string name = "curve " + std::to_string(c);
      const int n = curve->GetNumberOfPoints();
      const float* abscissa = curve->GetAbscissa();
      if (n > 0 && abscissa)
      {
        if (abscissa[0] != 0.0f)
          problems_.push_back(name + " starts at the abscissa " + std::to_string(abscissa[0]));
        // Equal neighbours are accepted, only a decrease is reported, and only the first: 0, 0.4,
        // 0.4, 0.3 goes back at point 3.
        for (int i = 1; i < n; ++i)
          if (abscissa[i] < abscissa[i - 1])
          {
            problems_.push_back(name + " goes back at point " + std::to_string(i));
            break;
          }
      }
      if (curve->GetKind() != VyrQelTessCurve::OnTriangles)
        continue;
      // A point may have no triangle, but one that is given must lie in a known face.
      if (VyrQelTessTriangle** under = curve->GetTriangles())
        for (int i = 0; i < n; ++i)
          if (under[i] && FaceHolding(under[i]) < 0)
          {
            problems_.push_back(name + " keeps at point " + std::to_string(i) +
                                " a triangle of no face of the support");
            break;
          }
    }
  }

  const VyrQelTessSupport& support_;
  // The support's faces (null where one was suppressed), then the hand-made ones.
  std::vector<const VyrQelTessFace*> faces_;
  int totalTriangles_ = 0;
  std::vector<std::string> problems_;
};
}  // namespace

::testing::AssertionResult SupportIsSound(const VyrQelTessSupport& support,
                                          std::initializer_list<const VyrQelTessFace*> handFaces)
{
  return VyrTestSoundUnless("support", SupportChecker(support, handFaces).Run());
}
