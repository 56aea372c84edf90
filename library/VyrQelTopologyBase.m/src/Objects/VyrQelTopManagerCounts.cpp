// The counts of the topology manager: the first object and the active objects of a dimension, the
// contours, the free or non-manifold edges, and whether an object is in the database.
#include "VyrQelTopManager.h"

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopChains.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVolume.h"

#include <cstdlib>
#include <vector>

using VyrQelTopChains::IsInChain;

// -- Counts --------------------------------------------------------------------------------------------

VyrQelTopologicalObject* VyrQelTopManager::GetFirstObject(VyrQelTopologicalDimension dimension) const
{
  // Gives null for an empty chain and for contours, which have no chain here. ChainObject relies
  // on this head to recognize an object that is alone in its chain.
  switch (dimension)
  {
  case VyrQelTopologicalDimension::Vertex: return _FirstVertex;
  case VyrQelTopologicalDimension::Edge: return _FirstEdge;
  case VyrQelTopologicalDimension::Domain: return _FirstDomain;
  case VyrQelTopologicalDimension::Face: return _FirstFace;
  case VyrQelTopologicalDimension::Volume: return _FirstVolume;
  case VyrQelTopologicalDimension::Region: return _FirstRegion;
  default: return nullptr;
  }
}

int VyrQelTopManager::GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension dimension) const
{
  const int activeExternal = Mask(VyrQelTopStatus::Active | VyrQelTopStatus::External);
  int count = 0;
  switch (dimension)
  {
  case VyrQelTopologicalDimension::Vertex:
    for (const VyrQelTopologicalObject* vertex = _FirstVertex; vertex; vertex = vertex->GetNext())
      count += vertex->HasStatus(activeExternal);
    return count;
  case VyrQelTopologicalDimension::Edge:
    // Once the topology has faces, an edge that no face uses is left out; without faces, edges
    // count by status alone. If 10 edges have the status and 2 of them have no use, the result is
    // 8 with faces and 10 without.
    for (const VyrQelTopEdge* edge = _FirstEdge; edge; edge = edge->GetNext())
      if (edge->HasStatus(activeExternal) && (!_FirstFace || edge->GetFirstUse()))
        ++count;
    return count;
  // Contours are not chained in the manager; GetNumberOfContours counts them through the domains.
  case VyrQelTopologicalDimension::FaceContour:
  case VyrQelTopologicalDimension::DomainContour: return 0;
  default:
    for (const VyrQelTopologicalObject* object = GetFirstObject(dimension); object; object = object->GetNext())
      count += object->IsActive() ? 1 : 0;
    return count;
  }
}

// Adds up the parents of the chained domains: two domains with 1 and 3 parents give 4.
int VyrQelTopManager::GetNumberOfContours() const
{
  int count = 0;
  for (const VyrQelTopologicalObject* domain = _FirstDomain; domain; domain = domain->GetNext())
    count += domain->GetNumberOfParents();
  return count;
}

// Counts the edges whose number of uses is not 2: none or one for a free edge, three or more for a
// non-manifold one. Edges with 2, 1, 3 and 2 uses give 2. With stopAtFirst the walk ends at the
// first such edge, and the result is a plain 0 or 1.
int VyrQelTopManager::GetNumberOfFreeOrNonManifoldEdges(unsigned char stopAtFirst) const
{
  int count = 0;
  for (const VyrQelTopEdge* edge = _FirstEdge; edge; edge = edge->GetNext())
    if (edge->GetNumberOfEdgeUse() != 2)
    {
      ++count;
      if (stopAtFirst)
        return 1;
    }
  return count;
}

unsigned char VyrQelTopManager::IsInDatabase(VyrQelTopologicalDimension dimension,
                                             const VyrQelTopologicalObject* object) const
{
  if (!object)
    return 0;
  // A link to a neighbour settles the question without a walk, whatever dimension was passed. An
  // object without links may still be alone in its chain, so the chain is searched below.
  if (object->GetNext() || object->GetPrev())
    return 1;
  switch (dimension)
  {
  case VyrQelTopologicalDimension::Vertex: return IsInChain(object, _FirstVertex);
  case VyrQelTopologicalDimension::Edge: return IsInChain(object, _FirstEdge);
  case VyrQelTopologicalDimension::Domain: return IsInChain(object, _FirstDomain);
  case VyrQelTopologicalDimension::Volume: return IsInChain(object, _FirstVolume);
  case VyrQelTopologicalDimension::Region: return IsInChain(object, _FirstRegion);
  default: return 0;
  }
}

HRESULT VyrQelTopManager::GetListOfUnChained(VyrQelTopologicalDimension dimension,
                                             VyrQelListOfTopologicalObject& objects) const
{
  // The list exists from Init until Remove; outside that span the call fails and leaves the
  // caller's list as it was.
  if (!_UnchainedObjects)
    return E_FAIL;
  for (int i = 0; i < VyrQelTopLists::Count(_UnchainedObjects.get()); ++i)
  {
    VyrQelTopologicalObject* object = VyrQelTopLists::At(*_UnchainedObjects, i);
    // Matches are added behind what the caller's list already holds, as it is not emptied first.
    if (object && object->GetDimension() == dimension)
      VyrQelTopLists::Append(objects, object);
  }
  return S_OK;
}

unsigned char VyrQelTopManager::IsClosedSurfaceTopology() const
{
  // Closed means a support of dimension 2 or 3 with no external contour; a support of dimension 1
  // gives 0 even without contours.
  return (_SupportDimension == 2 || _SupportDimension == 3) && _NumberOfExternalContours <= 0 ? 1 : 0;
}
