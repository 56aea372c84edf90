// Small face partitions of two or three corners meshed by a fixed template of triangles and
// quadrangles, chosen from the numbers of boundary segments between the corners.
#include "VyrQelPart.h"

#include "VyrIQelStPartition.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelMath.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace
{
// Meshes a face by listing its boundary nodes in loop order, finding the given corners among them
// and counting the segments from each corner to the next. Those counts choose a template, which
// only records elements as boundary positions. Nodes and elements are created in the face after a
// template has been accepted, so an unsupported pattern adds nothing to it. Corner positions, side
// counts and the widest corner are kept in the part object, where the template functions read
// them.
constexpr double kNearSquare = 45.0;  // degrees from a right angle

// Does nothing when there is no trace object. The text goes through "%s" so that a percent sign in
// it is not read as a format.
void Print(const char* text)
{
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint("%s", text);
}

// The elements of a template over the boundary positions (taken modulo n) and the centre node n.
class Template
{
  // A mark that no corner position plus a small offset can reach. An ordinary number would be
  // wrapped modulo n and taken for a boundary node.
  static constexpr int kCentre = std::numeric_limits<int>::min();

public:
  // n must be at least 1, because At divides by it; Mesh checks this first.
  explicit Template(int n) : _n(n) {}

  // A boundary position modulo n; the centre stands after the boundary nodes, at n.
  int At(int p) const { return p == kCentre ? _n : ((p % _n) + _n) % _n; }
  // The templates give the corners of each element in loop order, so the elements turn the same
  // way as the boundary. With n = 6 and s = 0, T(s - 1, s, s + 1) stores 5, 0, 1. Keep that order
  // when adding one.
  void T(int p, int q, int r) { _elements.push_back({At(p), At(q), At(r)}); }
  void Q(int p, int q, int r, int s) { _elements.push_back({At(p), At(q), At(r), At(s)}); }
  static constexpr int Centre() { return kCentre; }
  const std::vector<std::vector<int>>& Elements() const { return _elements; }

private:
  int _n;
  std::vector<std::vector<int>> _elements;
};

// Declared here because Mesh calls them before their definitions at the end.
bool TwoCorners(VyrQelPart& part, Template& elements, int n);
bool ThreeCorners(VyrQelPart& part, Template& elements, int n, const double* xyz);

// True strictly between 45 and 135 degrees.
bool NearSquare(double degrees) { return std::fabs(degrees - 90.0) < kNearSquare; }

// Keeps the direction of the sides: 2, 1, 3 matches 3, 2, 1 but 3, 1, 2 does not. Mirrored
// patterns therefore have templates of their own.
bool IsRotationOf(const int sides[3], int a, int b, int c)
{
  for (int r = 0; r < 3; ++r)
    if (sides[r] == a && sides[(r + 1) % 3] == b && sides[(r + 2) % 3] == c)
      return true;
  return false;
}

// Ignores order. The patterns tested with it repeat a side count, so any order of them is also a
// rotation.
bool IsSetOf(const int sides[3], int a, int b, int c)
{
  int mine[3] = {sides[0], sides[1], sides[2]};
  int theirs[3] = {a, b, c};
  std::sort(mine, mine + 3);
  std::sort(theirs, theirs + 3);
  return std::equal(mine, mine + 3, theirs);
}
}  // namespace

// Gives the angle in radians between the directions to the previous and next nodes, wrapping at
// both ends of the loop. The result lies in 0 to pi, so a reflex corner of 270 degrees reads as
// 90. On failure the angle is left at -1.
int VyrQelPart::ComputeAngle(int i, int n, const double* xyz, double& angle)
{
  angle = -1.0;
  if (!xyz || i < 0 || i >= n)
    return -1;
  const double* p = xyz + 3 * i;
  const double* before = xyz + 3 * ((i + n - 1) % n);
  const double* after = xyz + 3 * ((i + 1) % n);
  double u[3] = {before[0] - p[0], before[1] - p[1], before[2] - p[2]};
  double v[3] = {after[0] - p[0], after[1] - p[1], after[2] - p[2]};
  if (FAILED(VyrQelMath::Normalize(u)) || FAILED(VyrQelMath::Normalize(v)))
    return -1;
  // Rounding can push the product of two unit vectors just past 1, where acos would give no
  // number.
  const double dot = std::clamp(u[0] * v[0] + u[1] * v[1] + u[2] * v[2], -1.0, 1.0);
  angle = std::acos(dot);
  return 0;
}

// Returns 0 when a template was applied and -1 otherwise. NbCorners is only incremented here, so
// it must be 0 on entry for the later check against the number of listed corners to hold.
int VyrQelPart::Mesh(VyrIQelStPartition* face, VyrQelStListOfPartitions& corners)
{
  const int nbListed = corners.GetNumberOf();
  if (!face || (nbListed != 2 && nbListed != 3))
    return -1;
  auto* surface = dynamic_cast<VyrQelExtIStPartition2D*>(face->GetImpl());
  if (!surface)
    return -1;

  // The boundary loop, with room for the centre node of the one template that has one.
  VyrQelStListOfObjects boundary(10);
  int nbLoops = 0;
  int* starts = nullptr;
  const HRESULT composed = surface->ComputeBoundaryComposition(VyrQelStTypeNode, boundary, nbLoops, starts);
  // Takes the array before the result is tested, so it is released on failure too.
  const std::unique_ptr<int[]> ownedStarts(starts);
  if (FAILED(composed) || nbLoops > 1)
    return -1;
  const int n = boundary.GetNumberOf();
  if (n < 1)
    return -1;
  // Slot n is kept for the centre node and stays null unless a template asks for one.
  std::vector<VyrQelStNode*> nodes(static_cast<std::size_t>(n + 1), nullptr);
  std::vector<double> xyz(static_cast<std::size_t>(3 * (n + 1)), 0.0);
  for (int k = 0; k < n; ++k)
  {
    nodes[static_cast<std::size_t>(k)] = static_cast<VyrQelStNode*>(boundary[k]);
    // A node without coordinates leaves zeros in its place in xyz.
    if (nodes[static_cast<std::size_t>(k)] && nodes[static_cast<std::size_t>(k)]->GetCoordinates())
      nodes[static_cast<std::size_t>(k)]->GetCoordinates(xyz.data() + 3 * k);
  }

  // The angles compared are in radians, at most pi, so 360 is simply a start above all of them.
  double sharpest = 360.0;
  double widest = 0.0;
  for (int k = 0; k < nbListed; ++k)
  {
    VyrIQelStPartition* corner = corners[k];
    VyrQelStObject* node = corner ? corner->GetFirst(VyrQelStTypeNode) : nullptr;
    if (!node)
      return -1;
    // Searches the n boundary nodes and leaves out the spare slot at the end.
    const auto found = std::find(nodes.begin(), nodes.begin() + n, node);
    if (found == nodes.begin() + n)
      continue;  // not on the boundary: not counted
    const int p = static_cast<int>(found - nodes.begin());
    CornerPosition[k] = p;
    double angle = 0.0;
    if (ComputeAngle(p, n, xyz.data(), angle) != 0)
      return -1;
    if (angle < sharpest)
    {
      sharpest = angle;
      SharpestCorner = k;
    }
    if (angle > widest)
    {
      widest = angle;
      WidestCorner = k;
    }
    ++NbCorners;
  }
  // Every listed corner must have been found, otherwise the side counts below would use a position
  // that was never set.
  if (NbCorners != nbListed)
    return -1;
  for (int k = 0; k < nbListed; ++k)
  {
    // Side k runs from corner k to the next one along the loop. With n = 7 and corners at 5 and 1,
    // the first difference is -4, which becomes 3, and the other side has 4. A difference of 0
    // counts as a full turn.
    int count = CornerPosition[(k + 1) % nbListed] - CornerPosition[k];
    if (count <= 0)
      count += n;
    SideCount[k] = count;
  }

  Template elements(n);
  if (!(nbListed == 2 ? TwoCorners(*this, elements, n) : ThreeCorners(*this, elements, n, xyz.data())))
    return -1;

  // The centre node of template 322 is the only node a template makes.
  const bool needsCentre = std::any_of(elements.Elements().begin(), elements.Elements().end(), [n](const auto& e) {
    // Boundary positions end at n - 1 after wrapping, so n can only be the centre.
    return std::find(e.begin(), e.end(), n) != e.end();
  });
  if (needsCentre)
  {
    // The centre is the mean of the boundary nodes. It lies in the plane or chord of those nodes,
    // with no projection made here.
    double centre[3] = {0.0, 0.0, 0.0};
    for (int k = 0; k < n; ++k)
      for (int c = 0; c < 3; ++c)
        centre[c] += xyz[static_cast<std::size_t>(3 * k + c)] / n;
    VyrQelStNode* node = nullptr;
    face->CreateNode(centre, node, 0);
    nodes[static_cast<std::size_t>(n)] = node;
  }

  VyrIQelConnectivity* quadrangle = VyrQelConnectivityServices::GetConnectivity("QD4");
  VyrIQelConnectivity* triangle = VyrQelConnectivityServices::GetConnectivity("TR3");
  for (const std::vector<int>& element : elements.Elements())
  {
    VyrQelStNode* corner[4] = {};
    // Turns positions back into nodes; position n gives the node just created.
    for (std::size_t k = 0; k < element.size(); ++k)
      corner[k] = nodes[static_cast<std::size_t>(element[k])];
    // A missing node anywhere would give an element that does not close.
    if (std::any_of(corner, corner + element.size(), [](const VyrQelStNode* node) { return !node; }))
      continue;
    VyrQelStObject* created = nullptr;
    face->CreateObject(element.size() == 4 ? quadrangle : triangle, static_cast<int>(element.size()), corner,
                       created, 1);
  }

  if (nbListed == 2 && VyrQelTraceServices::_Print)
  {
    const int a = SideCount[0];
    const int b = SideCount[1];
    const int c = SideCount[2];
    const int gap = std::abs(a - b);
    const char* format = gap == 2   ? "VyrQelPattern:: Pattern NN2 =%i, %i, %i\n"
                         : gap == 1 ? "VyrQelPattern:: Pattern NN1 =%i, %i, %i\n"
                         : gap == 0 ? "VyrQelPattern:: Pattern NN  =%i, %i, %i\n"
                                    : "VyrQelPattern:: Pattern Autres ?   =%i, %i, %i\n";
    VyrQelTraceServices::_Print->TraPrint(format, a, b, c);
  }
  return 0;
}

namespace
{
bool TwoCorners(VyrQelPart& part, Template& elements, int n)
{
  const int a = part.SideCount[0];
  const int b = part.SideCount[1];
  const int gap = std::abs(a - b);
  const auto fail = [](const char* name) {
    Print(("VyrQelPart::Mesh: Pattern " + std::string(name) + " failed\n").c_str());
    return false;
  };
  // Starts from the corner whose following side is the shorter one, so m steps ahead reach the
  // other corner. When a < b this is corner 0, otherwise corner 1.
  const int s = part.CornerPosition[a < b ? 0 : 1];
  const int m = std::min(a, b);
  if (gap == 1)
  {
    if (n < 3 || s >= n)
      return fail("N_N1");
    if (n == 3)
    {
      elements.T(0, 1, 2);
      return true;
    }
    if (m < 1)
      return fail("N_N1");
    // One triangle closes corner s, then quadrangles join the two sides step by step. With sides 2
    // and 3, s = 0 and n = 5, this gives 4, 0, 1 and then 3, 4, 1, 2.
    elements.T(s - 1, s, s + 1);
    for (int k = 1; k <= m - 1; ++k)
      elements.Q(s - k - 1, s - k, s + k, s + k + 1);
    return true;
  }
  if (gap == 2)
  {
    if (n < 4 || s >= n || m < 1)
      return fail("NN2");
    // Two extra segments on the longer side leave room for quadrangles alone. With sides 2 and 4,
    // s = 0 and n = 6, they are 4, 5, 0, 1 and 3, 4, 1, 2.
    for (int k = 0; k <= m - 1; ++k)
      elements.Q(s - k - 2, s - k - 1, s + k, s + k + 1);
    return true;
  }
  if (gap == 0 && a >= 1)
  {
    const int first = part.CornerPosition[0];
    const int t = part.CornerPosition[1];
    if (n < 4 || first >= n)
      return fail("NN");
    // Equal sides need a triangle at both corners, with a - 2 quadrangles between. Sides of 3 from
    // position 0 give 5, 0, 1, then 4, 5, 1, 2, then 4, 2, 3. Sides of 1 have n = 2 and are
    // refused above.
    elements.T(first - 1, first, first + 1);
    for (int k = 1; k <= a - 2; ++k)
      elements.Q(first - k - 1, first - k, first + k, first + k + 1);
    elements.T(first - a + 1, first + a - 1, t);
    return true;
  }
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint("VyrQelPart::Mesh: Pattern not supported =%i, %i, %i\n", a, b,
                                          part.SideCount[2]);
  return false;
}

bool ThreeCorners(VyrQelPart& part, Template& elements, int n, const double* xyz)
{
  const int* sides = part.SideCount;
  const auto fail = [](const char* name) {
    Print(("VyrQelPart::Mesh: Pattern " + std::string(name) + " failed\n").c_str());
    return false;
  };
  // The position of the first corner whose side has x segments, or n when there is none.
  const auto cornerOfSide = [&part, n](int x) {
    // The corner returned is the one where that side begins in loop order. The value n for none
    // makes the s >= n tests below fail the pattern.
    for (int k = 0; k < 3; ++k)
      if (part.SideCount[k] == x)
        return part.CornerPosition[k];
    return n;
  };
  // The first corner whose side equals the side of the corner before it.
  const auto betweenEqualSides = [&part, n]() {
    // For sides 2, 2, 3 this gives corner 1, where the first side ends and the second begins.
    for (int k = 0; k < 3; ++k)
      if (part.SideCount[k] == part.SideCount[(k + 2) % 3])
        return part.CornerPosition[k];
    return n;
  };
  // Wraps the position first, so callers may pass s - 2. A failed angle of -1 becomes about -57
  // degrees, which is not near square, and the choice falls to the next case.
  const auto degrees = [n, xyz](int p) {
    double angle = 0.0;
    VyrQelPart measure;
    measure.ComputeAngle(((p % n) + n) % n, n, xyz, angle);
    return angle * 180.0 / std::numbers::pi;
  };

  if (IsSetOf(sides, 2, 1, 1))
  {
    const int s = cornerOfSide(2);
    if (n != 4 || s >= n)
      return fail("211");
    elements.T(s - 1, s, s + 1);
    elements.T(s + 1, s + 2, s - 1);
    return true;
  }
  if (IsSetOf(sides, 3, 1, 1))
  {
    const int s = cornerOfSide(3);
    if (n != 5 || s >= n)
      return fail("311");
    // Fans three triangles from s - 1, the corner opposite the side of 3. With s = 0 they are 4,
    // 0, 1, then 1, 2, 4, then 2, 3, 4.
    elements.T(s - 1, s, s + 1);
    elements.T(s + 1, s + 2, s - 1);
    elements.T(s + 2, s - 2, s - 1);
    return true;
  }
  if (IsRotationOf(sides, 3, 2, 1))
  {
    const int s = cornerOfSide(2);
    if (n != 6 || s >= n)
      return fail("321");
    // With s = 0 the corners are 0, 2 and 3. Two triangles fill corner 0 and the quadrangle 3, 4,
    // 1, 2 rests on the side of one segment.
    elements.T(s - 1, s, s + 1);
    elements.T(s - 2, s - 1, s + 1);
    elements.Q(s - 3, s - 2, s + 1, s + 2);
    return true;
  }
  if (IsRotationOf(sides, 4, 2, 1))
  {
    const int s = cornerOfSide(2);
    if (n != 7 || s >= n)
      return fail("421");
    // With s = 0 this takes 3, 4, 1, 2 and leaves the five nodes 4, 5, 6, 0, 1. They become a
    // quadrangle and a triangle if the boundary turns about square at 5 or, failing that, at 6, so
    // that node becomes a corner of the quadrangle. Otherwise three triangles fan from node 1.
    elements.Q(s - 4, s - 3, s + 1, s + 2);
    if (NearSquare(degrees(s - 2)))
    {
      elements.Q(s - 3, s - 2, s - 1, s + 1);
      elements.T(s - 1, s, s + 1);
    }
    else if (NearSquare(degrees(s - 1)))
    {
      elements.T(s - 3, s - 2, s + 1);
      elements.Q(s - 2, s - 1, s, s + 1);
    }
    else
    {
      elements.T(s - 3, s - 2, s + 1);
      elements.T(s - 2, s - 1, s + 1);
      elements.T(s - 1, s, s + 1);
    }
    return true;
  }
  if (IsRotationOf(sides, 3, 1, 2))
  {
    const int s = cornerOfSide(3);
    if (n != 6 || s >= n)
      return fail("312");
    // The mirror image of 321, taken from the start of the side of 3.
    elements.T(s - 1, s, s + 1);
    elements.T(s + 2, s - 1, s + 1);
    elements.Q(s + 2, s + 3, s - 2, s - 1);
    return true;
  }
  if (IsRotationOf(sides, 4, 1, 2))
  {
    const int s = cornerOfSide(4);
    if (n != 7 || s >= n)
      return fail("412");
    // The mirror image of 421. With s = 0 the quadrangle is 4, 5, 6, 3, the nodes tested are 2 and
    // then 1, and the triangles of the last case fan from node 6.
    elements.Q(s + 4, s - 2, s - 1, s + 3);
    if (NearSquare(degrees(s + 2)))
    {
      elements.Q(s + 2, s + 3, s - 1, s + 1);
      elements.T(s + 1, s - 1, s);
    }
    else if (NearSquare(degrees(s + 1)))
    {
      elements.T(s + 2, s + 3, s - 1);
      elements.Q(s + 1, s + 2, s - 1, s);
    }
    else
    {
      elements.T(s + 2, s + 3, s - 1);
      elements.T(s + 1, s + 2, s - 1);
      elements.T(s, s + 1, s - 1);
    }
    return true;
  }
  if (IsSetOf(sides, 2, 2, 2))
  {
    const int s = part.WidestCorner >= 0 ? part.CornerPosition[part.WidestCorner] : n;
    if (n != 6 || s >= n)
      return fail("222");
    // The widest corner gets the quadrangle and the other two a triangle each. All three meet at s
    // - 3, the middle of the opposite side: for s = 0 they are 5, 0, 1, 3, then 4, 5, 3, then 1,
    // 2, 3.
    elements.Q(s - 1, s, s + 1, s - 3);
    elements.T(s - 2, s - 1, s - 3);
    elements.T(s + 1, s + 2, s - 3);
    return true;
  }
  if (IsSetOf(sides, 3, 2, 2))
  {
    const int s = betweenEqualSides();
    if (n != 7 || s >= n)
      return fail("322");
    const int x = elements.Centre();
    // Three quadrangles, one at each corner, and a triangle on the middle segment of the side of 3
    // share the centre node.
    elements.Q(s - 1, s, s + 1, x);
    elements.Q(s - 2, s - 1, x, s - 3);
    elements.Q(s + 1, s + 2, s + 3, x);
    elements.T(s + 3, s - 3, x);
    return true;
  }
  if (IsSetOf(sides, 3, 3, 2))
  {
    const int s = betweenEqualSides();
    const int w = part.WidestCorner >= 0 ? part.CornerPosition[part.WidestCorner] : n;
    if (n != 8 || s >= n)
      return fail("332");
    elements.T(s - 1, s, s + 1);
    elements.Q(s - 2, s - 1, s + 1, s + 2);
    // Decides which end of the side of 2 gets a quadrangle. With s = 0 the ends are 3 and 5: if 5
    // is the widest corner it gets 6, 2, 4, 5, otherwise 3 gets 2, 3, 4, 6. The other end gets a
    // triangle.
    if (elements.At(s - 3) != w)
    {
      elements.Q(s + 2, s + 3, s + 4, s - 2);
      elements.T(s - 3, s - 2, s + 4);
    }
    else
    {
      elements.Q(s - 2, s + 2, s + 4, s - 3);
      elements.T(s + 2, s + 3, s + 4);
    }
    return true;
  }
  if (IsSetOf(sides, 3, 3, 3))
    return fail("333");
  const bool equalPair = sides[0] == sides[1] || sides[1] == sides[2] || sides[2] == sides[0];
  int x = 0;
  if (equalPair)
  {
    // The equal sides and the third one.
    x = sides[0] == sides[1] ? sides[0] : sides[2];
    const int third = sides[0] + sides[1] + sides[2] - 2 * x;
    if (x >= 1 && third == 1)
    {
      const int s = betweenEqualSides();
      if (n < 3 || s >= n)
        return fail("NN1");
      if (n == 3)
      {
        elements.T(0, 1, 2);
        return true;
      }
      // Same strip as for two corners one segment apart: a triangle at the corner between the
      // equal sides, then x - 1 quadrangles ending on the side of one segment. For 2, 2, 1 and s =
      // 0 they are 4, 0, 1 and 3, 4, 1, 2.
      elements.T(s - 1, s, s + 1);
      for (int k = 1; k <= x - 1; ++k)
        elements.Q(s - k - 1, s - k, s + k, s + k + 1);
      return true;
    }
  }
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint("VyrQelPart::Mesh: Pattern not supported =%i, %i, %i\n", sides[0],
                                          sides[1], sides[2]);
  return false;
}
}  // namespace
