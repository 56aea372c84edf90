/*
 * Joins an external vertex to the explicit vertex that realises it, then empties the partitions of
 * the edges at that vertex. SetOperands stores the pair and the domain choice, either for a caller
 * or for UnStream. InternalCheck refuses null operands and, for some records, a vertex that has
 * moved too far. Run registers both vertices before it alters them, sets the flags and the link,
 * and then settles the domain of an isolated vertex.
 */
#include "VyrQelTopOperExplicitVertexExternal.h"

#include "VyrFillDictionary.h"
#include "VyrIQelStPartition.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertexExternal.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <cmath>

VYR_DEFINE_EXTENSION(VyrQelTopOperExplicitVertexExternal, VyrQelTopOperator, "VyrQelTopOperator086");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperExplicitVertexExternal);

namespace
{
// The manager flag under which an old record of a topology without faces checks the distance.
constexpr int kDistanceCheckFlag = 0x10;

bool IsOwnVertex(const VyrQelTopologicalObject* object, const VyrQelTopManager* manager)
{
  return object && object->GetTopManager() == manager && object->GetDimension() == VyrQelTopologicalDimension::Vertex;
}
}  // namespace

VyrQelTopOperExplicitVertexExternal::VyrQelTopOperExplicitVertexExternal() : VyrQelTopOperator(86)
{
  SetRecordVersions(1, 0);
  Reset();
}

void VyrQelTopOperExplicitVertexExternal::SetOperands(VyrQelTopVertexExternal* external, VyrQelTopVertex* vertex,
                                                      int newDomain)
{
  _External = external;
  _Vertex = vertex;
  _NewDomain = newDomain;
  Reset();
}

HRESULT VyrQelTopOperExplicitVertexExternal::InternalCheck()
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  if (!_External)
  {
    print->TraPrint("OperExplicitVertexExternal::InternalCheck No _VertexExternal !\n");
    return E_INVALIDARG;
  }
  if (!_Vertex)
  {
    print->TraPrint("OperExplicitVertexExternal::InternalCheck No _ExplicitVertex !\n");
    return E_INVALIDARG;
  }
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  // The distance is checked only for a record of version 0, in a topology with no face and with
  // the flag set. Without a support there is no sag to build a tolerance from, so the test is
  // skipped then too.
  if (GetRecordVersion() == 0 && manager && !manager->GetFirstFace() && manager->IsFlagged(kDistanceCheckFlag) > 0 &&
      support)
  {
    double stored[3];
    double current[3];
    _External->GetCoor(stored);
    _Vertex->GetCurrentCoor(current);
    const double distance = std::hypot(stored[0] - current[0], stored[1] - current[1], stored[2] - current[2]);
    // GetSag2 stands under a square root, so a value of 0.04 gives a tolerance of 2 * 0.2 = 0.4. A
    // vertex offset by (0.3, 0, 0.4) lies 0.5 away and is refused, while a distance equal to the
    // tolerance passes.
    const double tolerance = 2.0 * std::sqrt(support->GetSag2());
    if (distance > tolerance)
    {
      SetReportError(false);
      print->TraPrint("OperExplicitVertexExternal::InternalCheck KO: Distance too long dist=%f (tol=%f) \n", distance,
                      tolerance);
      return VYR_FAIL("the vertex has moved beyond the tolerance");
    }
  }
  return S_OK;
}

HRESULT VyrQelTopOperExplicitVertexExternal::Run()
{
  VyrQelTopManager* manager = GetTopologyManager();
  if (!_External || !_Vertex || !manager)
    return E_UNEXPECTED;
  manager->RegisterObjectModification(_External, -1);
  manager->RegisterObjectModification(_Vertex, -1);

  _External->SetHChild(_Vertex);
  _Vertex->SetFlag(VyrQelTopStatus::External);
  manager->InvalidatePartitionManager();
  _Vertex->SetFlag(VyrQelTopStatus::Modified);
  _Vertex->SetFlag(VyrQelTopVertexStatus::FromSpecExternal);
  _Vertex->AddExternalLink(_External);
  if (_External->HasStatus(VyrQelTopVertexStatus::GeometricPosition))
    _Vertex->SetFlag(VyrQelTopVertexStatus::NotProjected);

  // An isolated outside point stays an isolated vertex of its domain, or of a new one.
  if (_External->HasStatus(VyrQelTopVertexStatus::NotCreatedFromEdge) && !_Vertex->HasStatus(VyrQelTopStatus::Active))
  {
    VyrQelListOfTopologicalObject domains(1);
    _Vertex->GetConnected(VyrQelTopologicalDimension::Domain, domains, 0, 0);
    // The vertex is added only when it is connected to exactly one domain; with none or several,
    // the domains are left as they are.
    if (domains.Size() == 1)
    {
      auto* domain = static_cast<VyrQelTopDomain*>(domains.GetFastAt(0));
      // A new domain is made only if _NewDomain is 1 and the vertex already stands isolated in its
      // domain; otherwise the vertex is added to the domain it has. The created domain is
      // registered and then takes the place of the old one, so the vertex goes into the new one.
      if (_NewDomain == 1 && domain->IsAnIsolatedVertex(_Vertex))
      {
        unsigned char removed = 0;
        VyrQelTopDomain* created = domain->CreateDomainFrom(removed);
        if (!created)
          return VYR_FAIL("the new domain could not be created");
        manager->RegisterObjectCreation(created, -1);
        domain = created;
      }
      domain->AddIsolatedVertex(_Vertex);
    }
  }

  // The edges at the vertex are meshed again.
  VyrQelListOfTopologicalObject edges(1);
  _Vertex->GetConnected(VyrQelTopologicalDimension::Edge, edges, 0, 0);
  for (VyrQelTopologicalObject* edge : edges)
    if (VyrIQelStPartition* partition = manager->GetPartitionFromTag(edge->GetTag()))
      partition->Empty(1);
  return S_OK;
}

void VyrQelTopOperExplicitVertexExternal::Stream()
{
  StreamOperatorVersion();
  StreamTopObject(_External);
  StreamTopObject(_Vertex);
  StreamInt(&_NewDomain);
  VyrQelTraceServices::_MshRef->TraPrint("Stream   %-40s VExt%9u, VExpl%9u MaxOp%9u\n", IsA(),
                                         _External ? _External->GetTag() : 0u, _Vertex ? _Vertex->GetTag() : 0u,
                                         GetMaxStreamNumber());
}

HRESULT VyrQelTopOperExplicitVertexExternal::UnStream()
{
  UnStreamOperatorVersion(4);
  VyrQelTopologicalObject* external = UnStreamTopObject();
  VyrQelTopologicalObject* vertex = UnStreamTopObject();
  // All three values are read before any is tested, so a refused record has still been read to its
  // end, and the current operands stay unchanged.
  const int newDomain = UnStreamInt();
  VyrQelTopManager* manager = GetTopologyManager();
  // IsOwnVertex must come first, since it proves that external is a non-null vertex before the
  // cast that asks for its kind.
  if (!IsOwnVertex(external, manager) || !IsOwnVertex(vertex, manager) ||
      !static_cast<VyrQelTopVertex*>(external)->IsVertexType(static_cast<int>(VyrQelTopVertexKind::External)))
    return E_FAIL;
  SetOperands(static_cast<VyrQelTopVertexExternal*>(external), static_cast<VyrQelTopVertex*>(vertex), newDomain);
  VyrQelTraceServices::_MshRef->TraPrint("UnStream %-40s VExt%9u, VExpl%9u MaxOp%9u\n", IsA(), external->GetTag(),
                                         vertex->GetTag(), GetMaxStreamNumber());
  return S_OK;
}
