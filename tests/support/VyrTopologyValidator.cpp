/*
 * Cross-checks the links of a topology that are recorded from two sides and reports where the
 * sides disagree. A Validator first walks the manager's chains to collect the objects, then checks
 * each by its kind, reaching contours through the domain or face that owns them. The seen objects,
 * the tags and the radial chains are shared by all these checks, so a contour with two owners or a
 * tag used twice is noticed wherever it turns up. Problems are gathered as sentences, and
 * VyrTestSoundUnless turns the list into the test's result.
 */
#include "VyrTopologyValidator.h"

#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVolume.h"
#include "VyrQelTopologicalObject.h"
#include "VyrTestFaults.h"

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// More than this many links in one chain is taken for a cycle.
constexpr int kLongestChain = 1 << 22;

const char* KindName(VyrQelTopologicalDimension dimension)
{
  switch (dimension)
  {
  case VyrQelTopologicalDimension::Vertex:
    return "vertex";
  case VyrQelTopologicalDimension::Edge:
    return "edge";
  case VyrQelTopologicalDimension::Domain:
    return "domain";
  case VyrQelTopologicalDimension::FaceContour:
    return "face contour";
  case VyrQelTopologicalDimension::DomainContour:
    return "domain contour";
  case VyrQelTopologicalDimension::Face:
    return "face";
  case VyrQelTopologicalDimension::Volume:
    return "volume";
  case VyrQelTopologicalDimension::Region:
    return "region";
  }
  // Reached for a value that no case lists, so a message can still be written about an object with
  // an odd dimension.
  return "object";
}

std::string Name(const VyrQelTopologicalObject* object)
{
  // Null is accepted so that a message can name the missing side of a link without a test at each
  // call.
  if (!object)
    return "null";
  return std::string(KindName(object->GetDimension())) + " " + std::to_string(object->GetTag());
}

// Compares addresses, not tags, so another object with the same tag is no match. HasChild does the
// same in the other direction.
bool HasParent(const VyrQelTopologicalObject& object, const VyrQelTopologicalObject* parent)
{
  for (int i = 0; i < object.GetNumberOfParents(); ++i)
    if (object.GetParentAt(i) == parent)
      return true;
  return false;
}

// A vertex that merged others takes over their edges, which keep the merged vertices as their ends.
// Whether the vertex that an edge ends at was merged into vertex, at once or through other merges
// (a merge of merged vertices keeps the edges listed on each of them).
bool MergedInto(const VyrQelTopVertex* end, const VyrQelTopVertex& vertex)
{
  // A missing end was not merged into anything, and an end that is the vertex itself is an
  // ordinary end, not a merged one.
  if (!end || end == &vertex)
    return false;
  // Follows the GetHChild links from the end: if they lead from A to B and from B to C, A counts
  // as merged into both B and C. The walk stops at null or when it comes back to its start.
  for (const VyrQelTopVertex* merged = end->GetHChild(); merged && merged != end; merged = merged->GetHChild())
    if (merged == &vertex)
      return true;
  return false;
}

bool EndsAtMerged(const VyrQelTopEdge& edge, const VyrQelTopVertex& vertex)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge.GetVertices(start, end);
  // Either end may be null here; MergedInto answers false for it.
  return MergedInto(start, vertex) || MergedInto(end, vertex);
}

bool HasChild(const VyrQelTopologicalObject& object, const VyrQelTopologicalObject* child)
{
  for (int i = 0; i < object.GetNumberOfChildren(); ++i)
    if (object.GetChildrenAt(i) == child)
      return true;
  return false;
}

class Validator
{
public:
  // Keeps a reference, so the manager must outlive the validator. A validator serves for one Run:
  // the sets are not emptied, and a second run would take the first object of each chain for a
  // repeat.
  explicit Validator(const VyrQelTopManager& manager) : _Manager(manager) {}

  std::vector<std::string> Run()
  {
    // Must come first, since it fills the list that the loop below goes through.
    WalkChains();
    for (const VyrQelTopologicalObject* object : _Objects)
    {
      CheckTag(*object);
      // The object's own dimension decides the cast, not the chain it was found in, so an object
      // in the wrong chain is still checked as what it says it is.
      switch (object->GetDimension())
      {
      case VyrQelTopologicalDimension::Vertex:
        CheckVertex(static_cast<const VyrQelTopVertex&>(*object));
        break;
      case VyrQelTopologicalDimension::Edge:
        CheckEdge(static_cast<const VyrQelTopEdge&>(*object));
        break;
      case VyrQelTopologicalDimension::Domain:
        CheckDomain(static_cast<const VyrQelTopDomain&>(*object));
        break;
      case VyrQelTopologicalDimension::Face:
        CheckFace(static_cast<const VyrQelTopFace&>(*object));
        break;
      // Volumes and regions get no more than the chain and tag checks.
      default:
        break;
      }
    }
    return _Problems;
  }

private:
  void Problem(const VyrQelTopologicalObject* object, const std::string& what)
  {
    _Problems.push_back(Name(object) + ": " + what);
  }

  // The manager's chains, forwards with their backward links.
  void WalkChains()
  {
    for (int d = 0; d < kVyrQelTopNumberOfDimensions; ++d)
    {
      const auto dimension = static_cast<VyrQelTopologicalDimension>(d);
      if (dimension == VyrQelTopologicalDimension::FaceContour ||
          dimension == VyrQelTopologicalDimension::DomainContour)
        continue;
      const VyrQelTopologicalObject* first = _Manager.GetFirstObject(dimension);
      // The head has no predecessor in the walk, so its backward link is tested here; those of the
      // later objects are tested from the object before them.
      if (first && first->GetPrev())
        Problem(first, "heads the manager's chain but has a previous object " + Name(first->GetPrev()));
      int length = 0;
      const VyrQelTopologicalObject* last = nullptr;
      bool cycle = false;
      for (const VyrQelTopologicalObject* object = first; object; object = object->GetNext())
      {
        // The set covers all the chains, so an object that already stood in another chain is
        // reported here too. The walk stops before adding the repeated object, which keeps each
        // object in _Objects once.
        if (++length > kLongestChain || !_Seen.insert(object).second)
        {
          Problem(object, std::string("the manager's chain of ") + KindName(dimension) + "s runs in a cycle");
          cycle = true;
          break;
        }
        last = object;
        _Objects.push_back(object);
        if (object->GetDimension() != dimension)
          Problem(object, std::string("lies in the manager's chain of ") + KindName(dimension) + "s");
        if (object->GetTopManager() != &_Manager)
          Problem(object, "names another manager than the one that chains it");
        // Tests the backward link of the next object: if A leads to B, B must name A as its
        // previous one.
        const VyrQelTopologicalObject* next = object->GetNext();
        if (next && next->GetPrev() != object)
          Problem(next, "follows " + Name(object) + " in the manager's chain but names " +
                            Name(next->GetPrev()) + " as its previous object");
      }
      // After a cycle the length and the last object depend on where the walk was cut, so
      // comparing them would only add misleading problems.
      if (cycle)
        continue;
      // The manager's count and tail agree with the chain.
      const std::string kind = KindName(dimension);
      // For an empty chain the length is 0 and the last object null, and the manager must say the
      // same.
      if (ChainCount(dimension) != length)
        _Problems.push_back("the manager counts " + std::to_string(ChainCount(dimension)) + " " + kind +
                            "s but chains " + std::to_string(length));
      if (ChainTail(dimension) != last)
        _Problems.push_back("the manager's last " + kind + " is not the end of its chain");
    }
  }

  int ChainCount(VyrQelTopologicalDimension dimension) const
  {
    switch (dimension)
    {
    case VyrQelTopologicalDimension::Vertex:
      return _Manager.GetNumberOfVertex();
    case VyrQelTopologicalDimension::Edge:
      return _Manager.GetNumberOfEdge();
    case VyrQelTopologicalDimension::Domain:
      return _Manager.GetNumberOfDomain();
    case VyrQelTopologicalDimension::Face:
      return _Manager.GetNumberOfFace();
    case VyrQelTopologicalDimension::Volume:
      return _Manager.GetNumberOfVolume();
    case VyrQelTopologicalDimension::Region:
      return _Manager.GetNumberOfRegion();
    // Contours have no count in the manager; WalkChains skips them before it asks.
    default:
      return 0;
    }
  }

  const VyrQelTopologicalObject* ChainTail(VyrQelTopologicalDimension dimension) const
  {
    switch (dimension)
    {
    case VyrQelTopologicalDimension::Vertex:
      return _Manager.GetLastVertex();
    case VyrQelTopologicalDimension::Edge:
      return _Manager.GetLastEdge();
    case VyrQelTopologicalDimension::Domain:
      return _Manager.GetLastDomain();
    case VyrQelTopologicalDimension::Face:
      return _Manager.GetLastFace();
    case VyrQelTopologicalDimension::Volume:
      return _Manager.GetLastVolume();
    case VyrQelTopologicalDimension::Region:
      return _Manager.GetLastRegion();
    default:
      return nullptr;
    }
  }

  // Contours are not chained by the manager: their domain or face brings them in, once.
  bool Adopt(const VyrQelTopologicalObject& contour)
  {
    // False means that the contour was met before. Its tag is then not checked again, since it
    // would clash with the contour's own entry.
    if (!_Seen.insert(&contour).second)
      return false;
    CheckTag(contour);
    return true;
  }

  void CheckTag(const VyrQelTopologicalObject& object)
  {
    const unsigned tag = object.GetTag();
    // Zero is exempt, so any number of objects may have it.
    if (tag == 0)
      return;
    // The first holder of a tag stays in the map. If three objects have tag 7, the second and the
    // third are each reported against the first.
    auto [at, fresh] = _Tags.emplace(tag, &object);
    if (!fresh)
      Problem(&object,
              "has the same stream number as another " + std::string(KindName(at->second->GetDimension())));
  }

  void CheckVertex(const VyrQelTopVertex& vertex)
  {
    for (int i = 0; i < vertex.GetNumberOfChildren(); ++i)
    {
      const VyrQelTopologicalObject* edge = vertex.GetChildrenAt(i);
      // Empty places in the list are allowed and passed over.
      if (!edge)
        continue;
      // The dimension is tested before the cast to an edge in the next branch. An edge is accepted
      // if it names this vertex as a parent or ends at a vertex merged into it.
      if (edge->GetDimension() != VyrQelTopologicalDimension::Edge)
        Problem(&vertex, "lists " + Name(edge) + " among its edges");
      else if (!HasParent(*edge, &vertex) && !EndsAtMerged(static_cast<const VyrQelTopEdge&>(*edge), vertex))
        Problem(&vertex, "lists " + Name(edge) + " among its edges, which does not end at it");
    }
  }

  void CheckEdge(const VyrQelTopEdge& edge)
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge.GetVertices(start, end);
    // An edge that starts and ends at the same vertex has it tested twice, so a fault there is
    // reported twice.
    for (const VyrQelTopVertex* vertex : {start, end})
    {
      if (!vertex)
      {
        Problem(&edge, "has no vertex at one end");
        continue;
      }
      // The reverse of the test in CheckVertex: together they require the edge and its vertex to
      // know each other.
      if (!HasChild(*vertex, &edge))
        Problem(&edge, "ends at " + Name(vertex) + ", which does not list it among its edges");
      // The components of a wire end at its inner vertices, which the wire has made inactive; an
      // edge that was cut or merged keeps its activity but is no longer external: it stands for
      // the edges that replaced it and may end where they made a vertex go.
      if (edge.IsActive() && edge.HasStatus(VyrQelTopStatus::External) && !vertex->IsActive() && !edge.IsInWire())
        Problem(&edge, "is active but ends at " + Name(vertex) + ", which is not");
    }

    // The radial chain.
    std::set<const VyrQelTopEdgeUse*> uses;
    for (const VyrQelTopEdgeUse* use = edge.GetFirstUse(); use; use = use->GetNextRadial())
    {
      // A use met for the second time means that the chain has turned back on itself.
      if (!uses.insert(use).second || static_cast<int>(uses.size()) > kLongestChain)
      {
        Problem(&edge, "has a radial chain of uses that runs in a cycle");
        break;
      }
      if (use->GetEdge() != &edge)
        Problem(&edge, "has in its radial chain a use of " + Name(use->GetEdge()));
      const VyrQelTopDomainContour* contour = use->GetContour();
      // A use without a contour is accepted. A negative index from IsComponentIn means that the
      // contour does not list the use.
      if (contour && contour->IsComponentIn(use) < 0)
        Problem(&edge, "has a use that names " + Name(contour) + " as its contour, which does not list it");
    }
    // Kept for OnRadialChain, so that contours checked later need not walk this chain again.
    _Radial[&edge] = uses;
  }

  bool OnRadialChain(const VyrQelTopEdgeUse* use)
  {
    const VyrQelTopEdge* edge = use->GetEdge();
    if (!edge)
      return false;
    // The stored set serves for edges already checked. An edge that comes later, or that no
    // manager chain holds, has no entry yet, and its chain is walked directly.
    auto at = _Radial.find(edge);
    if (at != _Radial.end())
      return at->second.count(use) > 0;
    for (const VyrQelTopEdgeUse* other = edge->GetFirstUse(); other; other = other->GetNextRadial())
      if (other == use)
        return true;
    return false;
  }

  // Every use ends at the current vertex where the next one starts; the last closes on the first.
  void CheckClosed(const VyrQelTopContour& contour)
  {
    // Null components are left out, so the number in the message below counts the uses that
    // remain.
    std::vector<const VyrQelTopEdgeUse*> uses;
    for (int i = 0; i < contour.GetNumberOfComponents(); ++i)
      if (const VyrQelTopEdgeUse* use = contour.GetComponentAt(i))
        uses.push_back(use);
    for (size_t i = 0; i < uses.size(); ++i)
    {
      const VyrQelTopEdgeUse* use = uses[i];
      // The modulus brings the last use back to the first: three uses give the pairs 0-1, 1-2 and
      // 2-0. A single use is compared with itself and must end where it starts.
      const VyrQelTopEdgeUse* next = uses[(i + 1) % uses.size()];
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      VyrQelTopVertex* nextStart = nullptr;
      VyrQelTopVertex* nextEnd = nullptr;
      use->GetCurrentVertices(start, end);
      next->GetCurrentVertices(nextStart, nextEnd);
      // A missing end is tested on its own, because two null vertices would compare as equal and
      // pass for a closed joint.
      if (!end || end != nextStart)
        Problem(&contour, "is open: use " + std::to_string(i) + " (on " + Name(use->GetEdge()) +
                              ") ends at " + Name(end) + " but the next starts at " + Name(nextStart));
    }
  }

  void CheckDomainContour(const VyrQelTopDomain& domain, const VyrQelTopDomainContour& contour)
  {
    // A contour records its owner as a child, so it must have exactly one child, and that must be
    // this domain.
    if (contour.GetNumberOfChildren() != 1 || contour.GetChildrenAt(0) != &domain)
      Problem(&contour, "is a contour of " + Name(&domain) + " but does not name it as its only owner");
    if (contour.GetTopManager() != &_Manager)
      Problem(&contour, "names another manager than its domain's");
    CheckClosed(contour);
    for (int i = 0; i < contour.GetNumberOfComponents(); ++i)
    {
      const VyrQelTopEdgeUse* use = contour.GetComponentAt(i);
      if (!use)
        continue;
      // CheckEdge tests this link from the use to its contour; here it is tested from the contour
      // to the use.
      if (use->GetContour() != &contour)
        Problem(&contour, "lists use " + std::to_string(i) + " (on " + Name(use->GetEdge()) +
                              "), which names " + Name(use->GetContour()) + " as its contour");
      // Also reported for a use that has no edge, whose edge is then named as null.
      if (!OnRadialChain(use))
        Problem(&contour, "lists use " + std::to_string(i) + ", which is not on the radial chain of " +
                              Name(use->GetEdge()));
      if (contour.IsActive() && use->GetEdge() && !use->GetEdge()->IsActive())
        Problem(&contour, "is active but lists a use of " + Name(use->GetEdge()) + ", which is not");
    }
  }

  void CheckDomain(const VyrQelTopDomain& domain)
  {
    int active = 0;
    for (int i = 0; i < domain.GetNumberOfContour(); ++i)
    {
      const VyrQelTopDomainContour* contour = domain.GetDomainContour(i);
      if (!contour)
        continue;
      // Counted before the adoption, so a contour that another domain lists too still counts as
      // active for this one.
      active += contour->IsActive() ? 1 : 0;
      if (Adopt(*contour))
        CheckDomainContour(domain, *contour);
      else
        Problem(&domain, "lists " + Name(contour) + ", which another domain lists too, or twice");
    }
    if (domain.IsActive() && active == 0)
      Problem(&domain, "is active but has no active contour");
    for (int i = 0; i < domain.GetNumberOfFaces(1); ++i)
    {
      const VyrQelTopFace* face = domain.GetIemeFace(i);
      // A negative index means that the face does not know the domain. CheckFace makes the same
      // test from the face's side, so a link missing on either side is found.
      if (face && face->IsIn(&domain) < 0)
        Problem(&domain, "lists " + Name(face) + ", which does not list the domain");
    }
  }

  void CheckFace(const VyrQelTopFace& face)
  {
    for (int i = 0; i < face.GetNumberOfDomain(); ++i)
    {
      const VyrQelTopDomain* domain = face.GetIemeDomain(i);
      if (domain && domain->IsIn(&face) < 0)
        Problem(&face, "lists " + Name(domain) + ", which does not list the face");
    }
    const VyrQelTopologicalObject* last = nullptr;
    int length = 0;
    for (const VyrQelTopologicalObject* object = face.GetFirstContour(); object; object = object->GetNext())
    {
      // Adopt fails both when the chain turns back and when another face or domain has already
      // brought this contour in, hence the two causes in one message.
      if (++length > kLongestChain || !Adopt(*object))
      {
        Problem(&face, "has a chain of contours that runs in a cycle or shares " + Name(object));
        break;
      }
      // For the first contour last is null, so this also requires that the head names no previous
      // one.
      if (object->GetPrev() != last)
        Problem(object, "follows " + Name(last) + " in the contours of " + Name(&face) + " but names " +
                            Name(object->GetPrev()) + " as its previous contour");
      // Must stay before the cast below, which holds only for a face contour.
      if (object->GetDimension() != VyrQelTopologicalDimension::FaceContour)
      {
        Problem(&face, "has " + Name(object) + " in its chain of contours");
        break;
      }
      const auto& contour = static_cast<const VyrQelTopFaceContour&>(*object);
      if (contour.GetFace() != &face)
        Problem(&contour, "lies in the contours of " + Name(&face) + " but names " + Name(contour.GetFace()));
      CheckClosed(contour);
      last = object;
    }
    // With no contours both are null and agree. After a break, last is the last contour that was
    // fully checked, so the same damage can be reported here a second time.
    if (face.GetLastContour() != last)
      Problem(&face, "names " + Name(face.GetLastContour()) + " as its last contour, but its chain ends at " +
                         Name(last));
  }

  const VyrQelTopManager& _Manager;
  std::vector<const VyrQelTopologicalObject*> _Objects;
  // Holds the objects of the manager's chains and the adopted contours together.
  std::set<const VyrQelTopologicalObject*> _Seen;
  std::map<unsigned, const VyrQelTopologicalObject*> _Tags;
  std::map<const VyrQelTopEdge*, std::set<const VyrQelTopEdgeUse*>> _Radial;
  std::vector<std::string> _Problems;
};
}  // namespace

::testing::AssertionResult TopologyIsSound(const VyrQelTopManager& manager)
{
  return VyrTestSoundUnless("topology", Validator(manager).Run());
}
