// The services of a partition that meshers, specs and the studio call: location and projection of
// its nodes, copies of objects of another studio, its export, its domains and contours, the
// connected sets of a list of partitions, and its checks and dump.
#include "VyrQelExtIStPartition.h"

#include "VyrIQelStudio.h"
#include "VyrMathVector.h"
#include "VyrQelHashPTab.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStIntNode.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStStack.h"
#include "VyrQelStVisu.h"
#include "VyrQelStudioBase.h"
#include "VyrQelTessGeometry.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <memory>
#include <vector>

namespace
{
constexpr double kLocateTolerance = 3.0;   // times the studio's geometric tolerance
constexpr double kProjectTolerance = 5.0;  // times the studio's geometric tolerance
// Bounds the node list and the fixed array in ImportWith alike; the two must stay the same size.
constexpr int kMaxImportedNodes = 27;

VyrTrace* Print()
{
  return VyrQelTraceServices::_Print;
}

// The top objects of a partition: those of its own dimension.
VyrQelStObject* FirstTop(const VyrQelExtIStPartition& partition)
{
  // The dimension doubles as the index of the object type, hence the range check before it is used
  // to pick a list.
  const int dimension = partition.GetDimension();
  return dimension >= 0 && dimension < kVyrQelStNumberOfTypes ? partition.GetFirst(dimension) : nullptr;
}

int CountTop(const VyrQelExtIStPartition& partition)
{
  const int dimension = partition.GetDimension();
  return dimension >= 0 && dimension < kVyrQelStNumberOfTypes ? partition.GetNumberOf(dimension) : 0;
}
}  // namespace

// Location and projection -----------------------------------------------------------------------

HRESULT VyrQelExtIStPartition::LocateOnSupport(int mode)
{
  // Each node is tried on the work point first, and its own position is written only after the
  // distance has passed. The first node that is too far off ends the loop, and nodes already
  // handled keep their new location. With a geometric tolerance of 0.01, a node 0.03 away still
  // passes.
  VyrQelPointOnSupport* work = _Studio ? GetWorkPoint() : nullptr;
  if (!_Studio || !work)
    return E_UNEXPECTED;
  const double tolerance = kLocateTolerance * _Studio->GetGeometricTolerance();
  for (VyrQelStObject* object = _First[VyrQelStTypeNode]; object; object = object->GetNext())
  {
    auto* node = static_cast<VyrQelStNode*>(object);
    node->TrackerCheck();
    VyrQelPointOnSupport* position = node->GetPosition();
    if (!position)
      continue;
    work->SetCoordinates(position->GetCoordinates());
    double distance = 0.0;
    if (FAILED(work->LocateOnSupport(&distance, 1)) || distance > tolerance)
      return VYR_FAIL("a node lies off the support by more than the tolerance");
    // A non-zero mode takes over the whole work point; otherwise only its location is transferred.
    if (mode)
      position->Copy(work);
    else
      position->CopyLocation(work, 1);
  }
  return S_OK;
}

// Diagnostic counterpart of LocateOnSupport: it goes on past nodes that fail and leaves their
// positions unchanged. Lost nodes do not turn the result into an error, so the number is found
// only in the trace.
HRESULT VyrQelExtIStPartition::IsLocatedOnSupport(int highlight)
{
  if (!_Studio)
    return E_UNEXPECTED;
  _Studio->ActivateSupport(this);
  VyrQelPointOnSupport* work = GetWorkPoint();
  const double tolerance = kLocateTolerance * _Studio->GetGeometricTolerance();
  std::vector<VyrQelStNode*> lost;
  for (VyrQelStObject* object = _First[VyrQelStTypeNode]; object; object = object->GetNext())
  {
    auto* node = static_cast<VyrQelStNode*>(object);
    node->TrackerCheck();
    VyrQelPointOnSupport* position = node->GetPosition();
    if (!position)
      continue;
    double distance = 0.0;
    bool located = false;
    // Without a work point nothing can be verified, so each node that has a position is reported
    // as lost.
    if (work)
    {
      work->SetCoordinates(position->GetCoordinates());
      located = SUCCEEDED(work->LocateOnSupport(&distance, 1)) && distance <= tolerance;
    }
    if (!located)
      lost.push_back(node);
  }
  Print()->TraPrint("VyrQelExtIStPartition::IsLocatedOnSupport:  %d nodes are not located \n",
                    static_cast<int>(lost.size()));
  if (highlight >= 1)
    for (VyrQelStNode* node : lost)
    {
      node->Dump();
      if (VyrQelStVisu* visu = _Studio->GetVisu())
        visu->ShowObject(node, 0, -1, 0, 0);
    }
  return S_OK;
}

HRESULT VyrQelExtIStPartition::ProjectOnSupport(int& count)
{
  count = 0;
  if (!_Studio)
    return E_UNEXPECTED;
  VyrQelTessSupport* support = _Studio->GetGeomSupport();
  // With an offset support nothing is projected. S_FALSE lets callers that test only for failure
  // carry on, with count at 0.
  if (support && support->GetOffset() != 0.0)
    return S_FALSE;
  _Studio->ActivateSupport(this);
  const double tolerance = kProjectTolerance * _Studio->GetGeometricTolerance();
  auto project = [&](VyrQelStNode* node, bool inner) -> HRESULT
  {
    VyrQelPointOnSupport* position = node->GetPosition();
    if (!position)
      return VYR_FAIL("a node has no position");
    if (position->IsProjectedOnSupport())
      return S_OK;
    // Counts the nodes that needed projecting, not those that succeeded: the result of the
    // projection below is not looked at.
    ++count;
    // Inner nodes may come here without a location, so one is found first, before the projection
    // on the geometry.
    if (inner && !position->IsLocatedOnSupport())
      position->LocateOnSupport(nullptr, 0);
    position->ProjectOnGeometry(tolerance, nullptr);
    node->SetPosition(position);
    return S_OK;
  };
  // Frozen nodes stay where they are. The test for lying outside the geometry is made for ordinary
  // nodes only, not for the inner ones in the next loop.
  for (VyrQelStObject* object = _First[VyrQelStTypeNode]; object; object = object->GetNext())
    if (!object->IsFrozen() && !object->IsOutsideGeometry())
      VYR_TRY(project(static_cast<VyrQelStNode*>(object), false));
  for (VyrQelStObject* object = _First[VyrQelStTypeIntNode]; object; object = object->GetNext())
    if (!object->IsFrozen())
      VYR_TRY(project(static_cast<VyrQelStNode*>(object), true));
  return S_OK;
}

// Averages the centres of the fathers and pulls the mean onto the support. Each father weighs the
// same whatever its size: centres at x = 0, 0 and 3 give 1 before the location. A partition
// without fathers has nothing to average and fails. The output is written only at the very end, so
// an earlier failure leaves it as the caller set it.
HRESULT VyrQelExtIStPartition::EstimateCenter(double* center)
{
  if (!_Studio || _NbFathers == 0)
    return E_UNEXPECTED;
  VyrMathVector sum;
  for (std::uint32_t i = 0; i < _NbFathers; ++i)
  {
    double own[3] = {0.0, 0.0, 0.0};
    VYR_TRY(_Fathers[i]->EstimateCenter(own));
    sum += VyrMathVector(own);
  }
  sum /= static_cast<double>(_NbFathers);
  _Studio->ActivateSupport(this);
  VyrQelPointOnSupport* work = GetWorkPoint();
  if (!work)
    return VYR_FAIL("the partition has no work point");
  work->SetCoordinates(sum.Data());
  work->LocateOnSupport(nullptr, 1);
  work->GetCoordinates(center);
  return S_OK;
}

// Copies ----------------------------------------------------------------------------------------

HRESULT VyrQelExtIStPartition::Import(VyrQelStObject* source, VyrQelStObject*& copy)
{
  VyrQelStListOfObjects sourceNodes(kMaxImportedNodes);
  return ImportWith(source, copy, sourceNodes);
}

// Copies one object into this partition together with the nodes it needs. For a node, S_FALSE
// means that a copy already existed and is returned; for an element, existing nodes are reused and
// the result is S_OK. The caller supplies the node list so that a long import can use one list
// throughout; its content is overwritten.
HRESULT VyrQelExtIStPartition::ImportWith(VyrQelStObject* source, VyrQelStObject*& copy,
                                          VyrQelStListOfObjects& sourceNodes)
{
  copy = nullptr;
  if (!source)
    return VYR_QEL_LOG_ERROR("\"Studio object is null\"", E_INVALIDARG);
  if (!_Studio)
    return E_UNEXPECTED;
  auto findOrCreate = [this](VyrQelStObject* node, VyrQelStNode*& found) -> HRESULT
  {
    // The address of the source node is the search key. This is how two elements that share a node
    // in the source come to share its copy too.
    found = _Studio->FindStNode(static_cast<void*>(node));
    if (found)
      return S_FALSE;
    return CreateNode(static_cast<const VyrQelStNode*>(node), found);
  };
  if (source->GetDimension() == 0)
  {
    VyrQelStNode* node = nullptr;
    const HRESULT result = findOrCreate(source, node);
    copy = node;
    return result;
  }
  sourceNodes.Reset();
  source->GetComposition(sourceNodes);
  const int n = sourceNodes.GetNumberOf();
  if (n == 0)
    return VYR_FAIL("the source object has no nodes");
  // Must come before the array is filled, since its size is fixed.
  if (n > kMaxImportedNodes)
    return VYR_FAIL("the source object has more nodes than an element holds");
  VyrQelStNode* nodes[kMaxImportedNodes] = {};
  HRESULT result = S_OK;
  for (int i = 0; i < n; ++i)
  {
    result = findOrCreate(sourceNodes[i], nodes[i]);
    // The node is tested rather than the result, because S_FALSE for a node found again is a
    // normal outcome here.
    if (!nodes[i])
      return result;
  }
  VYR_TRY(CreateObject(source->GetConnectivity(), n, nodes, copy, 1));
  if (!copy)
    return VYR_FAIL("the partition does not create the copy");
  // Ties the copy to its source as its exported counterpart; the exportable and frozen states are
  // then carried over as well.
  copy->SetExported(source);
  if (source->IsExported())
    copy->Exportable(1);
  if (source->IsFrozen())
    copy->Freeze(0);
  return S_OK;
}

HRESULT VyrQelExtIStPartition::ImportFromPartition(VyrIQelStPartition* source)
{
  if (!source)
    return E_INVALIDARG;
  if (!_Studio)
    return E_UNEXPECTED;
  _Studio->ActivateSupport(this);
  VyrQelStListOfObjects sourceNodes(kMaxImportedNodes);
  // Nodes come first, so the elements that follow find their copies instead of creating them. A
  // failure stops the import, and the objects copied up to then remain in the partition.
  for (const int type : {VyrQelStTypeNode, VyrQelStTypeEdge, VyrQelStTypeFace, VyrQelStTypeRegion})
    for (VyrQelStObject* object = source->GetFirst(type); object; object = object->GetNext())
    {
      VyrQelStObject* copy = nullptr;
      const HRESULT result = ImportWith(object, copy, sourceNodes);
      if (FAILED(result))
        return result;
      // ImportWith can hand back a success code without an object, so the pointer is checked
      // separately.
      if (!copy)
        return VYR_FAIL("an object of the source is not copied");
    }
  return S_OK;
}

// Export ----------------------------------------------------------------------------------------

void* VyrQelExtIStPartition::Export()
{
  if (!_Studio)
    return nullptr;
  // Cleared first, then raised again in the export loop if some object is still not up to date
  // afterwards.
  _ToExport = 0;
  // Elements of second order or higher need a node inside each edge, and it has to exist before
  // the loop below exports the inner nodes. Edges that already have one are skipped, so exporting
  // twice does not add a second.
  if (_Studio->GetElementOrder() >= 2)
  {
    VyrQelPointOnSupport* work = GetWorkPoint();
    if (!work)
      return nullptr;
    for (VyrQelStObject* object = _First[VyrQelStTypeEdge]; object; object = object->GetNext())
    {
      if (object->GetInter())
        continue;
      // Either the straight middle of the edge or a position computed by the edge itself,
      // depending on the studio's setting.
      if (_Studio->GetMidSideNodeOnGeometry() < 1)
      {
        double center[3];
        object->GetCenter(center);
        work->SetCoordinates(center);
      }
      else
        object->ComputePosition(work, 0);
      VyrQelStIntNode* inner = nullptr;
      CreateIntNode(object, work, inner);
      // A missing inner node is logged but does not stop the export of the rest.
      if (!inner)
        VYR_QEL_LOG_ERROR("\"Studio inter node is null\"", E_FAIL);
    }
  }
  // Nodes and inner nodes go before the edges, faces and regions built on them.
  for (const int type : {VyrQelStTypeNode, VyrQelStTypeIntNode, VyrQelStTypeEdge, VyrQelStTypeFace, VyrQelStTypeRegion})
    for (VyrQelStObject* object = _First[type]; object; object = object->GetNext())
    {
      _Studio->Export(object);
      // What a second export of the object would still change.
      if (object->IsModified() || (!object->GetExported() && object->IsExported()))
        _ToExport = 1;
    }
  return GetExported();
}

// Domains, orientation and contours -------------------------------------------------------------

int VyrQelExtIStPartition::ComputeDomains(VyrQelStListOfObjects& objects, int*& starts, int manifoldOnly)
{
  starts = nullptr;
  const int top = CountTop(*this);
  if (top == 0 || !_Studio)
    return 0;
  VyrQelStStack* created = nullptr;
  if (FAILED(_Studio->CreateStack(created)) || !created)
    return 0;
  const std::unique_ptr<VyrQelStStack> stack(created);
  // In the worst case each element is a domain of its own, and one more entry is needed for the
  // end mark.
  starts = new int[static_cast<std::size_t>(top + 1)];
  int domains = 0;
  for (VyrQelStObject* seed = FirstTop(*this); seed; seed = seed->GetNext())
  {
    if (stack->IsIn(seed))
      continue;
    int walked = stack->GetNumberOfObjects();
    starts[domains++] = walked;
    stack->PushTop(seed);
    for (; walked < stack->GetNumberOfObjects(); ++walked)
    {
      VyrQelStObject* element = (*stack)[walked];
      short nbFathers = 0;
      VyrQelStObject** fathers = element->GetFathers(nbFathers);
      for (int f = 0; fathers && f < nbFathers; ++f)
      {
        VyrQelStObject* father = fathers[f];
        // Only fathers inside this partition link elements; those on its border belong to other
        // partitions and are not crossed.
        if (!father || father->GetPartition() != this)
          continue;
        short nbSons = 0;
        VyrQelStObject** sons = father->GetSons(nbSons);
        // With manifoldOnly, a father shared by more than two sons separates domains instead of
        // joining them. Sons from other partitions count towards that number.
        if (manifoldOnly && nbSons > 2)
          continue;
        for (int s = 0; sons && s < nbSons; ++s)
          if (sons[s] && sons[s]->GetPartition() == this)
            stack->PushTop(sons[s]);
      }
    }
  }
  starts[domains] = stack->GetNumberOfObjects();
  objects.Add(*stack);
  return domains;
}

// Spreads the orientation of the seed over the elements connected to it. Two neighbours agree when
// they see their common father in opposite directions, so a neighbour that sees it the same way is
// reversed. The result is the number of elements reached, seed included, not the number reversed.
int VyrQelExtIStPartition::OrientFrom(VyrQelStObject* seed)
{
  if (!_Studio || !seed)
    return 0;
  VyrQelStStack* created = nullptr;
  if (FAILED(_Studio->CreateStack(created)) || !created)
    return 0;
  const std::unique_ptr<VyrQelStStack> stack(created);
  stack->PushTop(seed);
  int taken = 0;
  for (; taken < stack->GetNumberOfObjects(); ++taken)
  {
    VyrQelStObject* element = (*stack)[taken];
    short nbFathers = 0;
    VyrQelStObject** fathers = element->GetFathers(nbFathers);
    for (int f = 0; fathers && f < nbFathers; ++f)
    {
      VyrQelStObject* father = fathers[f];
      if (!father)
        continue;
      const int orientation = element->GetOrientation(father);
      short nbSons = 0;
      VyrQelStObject** sons = father->GetSons(nbSons);
      for (int s = 0; sons && s < nbSons; ++s)
      {
        VyrQelStObject* son = sons[s];
        // An element already on the stack has its final orientation; touching it again could undo
        // an earlier decision.
        if (!son || son->GetPartition() != this || stack->IsIn(son))
          continue;
        // The reversal has to precede the push, because the son's own neighbours will later be
        // compared with its corrected orientation.
        if (son->GetOrientation(father) == orientation)
          son->InverseOrientation();
        stack->PushTop(son);
      }
    }
  }
  return taken;
}

// Splits the fathers of a face into contours, relying on their stored order: an edge continues the
// contour if it starts where the previous one ended. For edges a-b, b-a and then c-c, starts
// becomes 0, 2, 3 and the count is 2. The caller frees starts with delete[].
int VyrQelExtIStPartition::GetContours(VyrQelStListOfPartitions& contours, int*& starts, int withVertices)
{
  starts = nullptr;
  if (GetDimension() != 2 || _NbFathers == 0)
    return 0;
  contours.Reset();
  // A father opens at most one contour, and the additional entry takes the end mark.
  starts = new int[_NbFathers + 1];
  int count = 0;
  VyrIQelStPartition* previousEnd = nullptr;
  bool first = true;
  for (std::uint32_t i = 0; i < _NbFathers; ++i)
  {
    VyrIQelStPartition* father = _Fathers[i];
    if (father->GetDimension() == 0)
    {
      // A vertex left out does not break the chain of edges around it, whereas one that is kept
      // forms a contour alone and forces the next edge to open a new one.
      if (!withVertices)
        continue;
      starts[count++] = contours.GetNumberOf();
      contours.Add(father);
      previousEnd = nullptr;
      first = true;
      continue;
    }
    const int position = contours.GetNumberOf();
    contours.Add(father);
    unsigned int n = 0;
    VyrIQelStPartition** ends = father->GetFathers(n);
    if (n == 2)
    {
      // An edge used backwards is entered at its second end, so both ends swap roles for the
      // comparison with the previous edge.
      const bool forwards = GetFatherOrientation(i) >= 1;
      VyrIQelStPartition* start = forwards ? ends[0] : ends[1];
      if (first || start != previousEnd)
        starts[count++] = position;
      previousEnd = forwards ? ends[1] : ends[0];
      first = false;
    }
    else if (n == 0)
    {
      // An edge without end vertices has nothing to be chained to and makes up a whole contour.
      starts[count++] = position;
      previousEnd = nullptr;
      first = true;
    }
    else
    {
      // It stays in the contour being built; only before any contour does it open one.
      VYR_QEL_LOG_ERROR("\"Invalid number of father partition\"", E_FAIL);
      if (count == 0)
      {
        starts[count++] = position;
        first = false;
      }
    }
  }
  starts[count] = contours.GetNumberOf();
  return count;
}

// Reorders the list so that partitions connected through common fathers stand together, and
// returns where each set begins. If A and C share a father and B stands apart, the list A, B, C
// becomes A, C, B with starts 0, 2, 3 and count 2. Duplicates in the list disappear. On failure
// the list is unchanged and starts is null, but count may already have grown, so read it only
// after success.
HRESULT VyrQelExtIStPartition::ComputeSetOfPartition(VyrQelStListOfPartitions& partitions, int& count, int*& starts)
{
  count = 0;
  starts = nullptr;
  const int n = partitions.GetNumberOf();
  if (n == 0)
    return E_UNEXPECTED;
  VyrQelHashPTab added(n, n);
  // Owned here until the end, so that the error returns in the loops free it.
  std::unique_ptr<int[]> bounds(new int[static_cast<std::size_t>(n + 1)]);
  for (VyrIQelStPartition* seed : partitions)
  {
    if (!seed)
      return E_UNEXPECTED;
    if (added.IsIn(seed))
      continue;
    int walked = added.Size();
    bounds[static_cast<std::size_t>(count++)] = walked;
    if (added.FindOrAdd(seed) < 0)
      return E_OUTOFMEMORY;
    // The table grows while it is being walked; the set is complete once the walk catches up with
    // its size.
    for (; walked < added.Size(); ++walked)
    {
      auto* partition = static_cast<VyrIQelStPartition*>(added.Get(walked));
      if (!partition)
        return E_UNEXPECTED;
      unsigned int nbFathers = 0;
      VyrIQelStPartition** fathers = partition->GetFathers(nbFathers);
      for (unsigned int f = 0; f < nbFathers; ++f)
      {
        if (!fathers[f])
          return E_UNEXPECTED;
        unsigned int nbSons = 0;
        VyrIQelStPartition** sons = fathers[f]->GetSons(nbSons);
        for (unsigned int s = 0; s < nbSons; ++s)
          if (sons[s] && partitions.IsIn(sons[s]) && added.FindOrAdd(sons[s]) < 0)
            return E_OUTOFMEMORY;
      }
    }
  }
  bounds[static_cast<std::size_t>(count)] = added.Size();
  // The list may be rewritten only now, because the walk uses it to test membership.
  partitions.Reset();
  for (int i = 0; i < added.Size(); ++i)
    partitions.Add(static_cast<VyrIQelStPartition*>(added.Get(i)));
  starts = bounds.release();
  return S_OK;
}

// Checks and dump -------------------------------------------------------------------------------

int VyrQelExtIStPartition::CheckItSelf()
{
  if (!_Studio)
    return 0;
  const bool verbose = _Studio->GetVerboseMode() != 0;
  int count = 0;
  for (std::uint32_t i = 0; i < _NbFathers; ++i)
  {
    VyrIQelStPartition* father = _Fathers[i];
    if (!father->IsASon(this))
    {
      if (verbose)
      {
        Print()->TraPrint("Studio Check Error : Invalid Father \n");
        father->Dump(0);
      }
      count += 1;
    }
    for (std::uint32_t j = i + 1; j < _NbFathers; ++j)
      if (_Fathers[j] == father && GetFatherOrientation(j) == GetFatherOrientation(i))
      {
        if (verbose)
        {
          Print()->TraPrint("StudioPartition Check Error : Identical Fathers with same Orientation \n");
          father->Dump(0);
        }
        count += 8;
      }
  }
  for (std::uint32_t i = 0; i < _NbSons; ++i)
  {
    VyrIQelStPartition* son = _Fathers[_NbFathers + i];
    if (!son->IsAFather(this))
    {
      if (verbose)
      {
        Print()->TraPrint("StudioPartition Check Error : Invalid Son \n");
        son->Dump(0);
      }
      count += 16;
    }
  }
  if (count && verbose)
    Dump(0);
  return count;
}

int VyrQelExtIStPartition::CheckMesh(int level)
{
  if (!_Studio)
    return 0;
  VyrQelStVisu* visu = _Studio->GetVisu();
  const bool verbose = _Studio->GetVerboseMode() != 0;
  int count = 0;
  const VyrQelStMeshState state = GetMeshState();
  if (state < VyrQelStMeshMeshed)
  {
    count = 1;
    if (verbose)
      Print()->TraPrint("Partition Mesh Error: MeshState %d\n", static_cast<int>(state));
  }
  VyrQelStListOfObjects elements;
  int* starts = nullptr;
  const int domains = ComputeDomains(elements, starts, 0);
  // Only the number of domains matters here. The array is null if there were none, which delete[]
  // accepts.
  delete[] starts;
  if (domains > 1)
  {
    if (verbose)
    {
      Print()->TraPrint("Partition Mesh Error: MultiDomain %d\n", domains);
      Dump(0);
    }
    // One domain is expected, so only the surplus counts as errors.
    count += domains - 1;
  }
  const int ownSons = static_cast<int>(_NbSons);
  const int dimension = GetDimension();
  for (VyrQelStObject* element = FirstTop(*this); element; element = element->GetNext())
  {
    short nbSons = 0;
    VyrQelStObject** sons = element->GetSons(nbSons);
    // Quick way out: the sons one dimension up cannot outnumber the sons as a whole, so the closer
    // count below is unnecessary.
    if (nbSons <= ownSons)
      continue;
    int above = 0;
    for (int s = 0; sons && s < nbSons; ++s)
      if (sons[s] && sons[s]->GetPartition() && sons[s]->GetPartition()->GetDimension() == dimension + 1)
        ++above;
    // An element may bound at most as many higher elements as its partition has sons. For a face
    // between two regions that is 2, and a third one means that the mesh overlaps.
    if (above <= ownSons)
      continue;
    if (verbose)
    {
      Print()->TraPrint("Partition Mesh Error: Maillage surabondant %d Topo %d\n", above, ownSons);
      Dump(0);
      element->Dump();
    }
    if (visu)
      visu->ShowObject(element, 0, -1, 0, 0);
    count += 1;
    // One surplus element is enough to report the fault, so this check adds at most 1 to the
    // count.
    break;
  }
  if (level > 0)
    count += Check();
  return count;
}

void VyrQelExtIStPartition::Dump(int level)
{
  VyrTrace* print = Print();
  // The format takes a 32-bit value for the address, so on a 64-bit platform only its lower half
  // is printed.
  print->TraPrint("\n%s  Tag:%d MeshState:%d TimeStamp:%d Dimension:%x  Adress:%x \n", GetName(),
                  static_cast<int>(_Tag), static_cast<int>(_MeshState), static_cast<int>(_TimeStamp), GetDimension(),
                  static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(this)));
  print->TraPrint("Opimized:%d Frozen:%d Smooth:%d Topo:%d Simplex:%d\n", IsOptimized(), IsFrozen(), IsSmoothable(),
                  IsTopoOpimizable(), IsSimplexOnly());
  if (level > 0 && _Geometry)
    _Geometry->Dump();
  double center[3] = {0.0, 0.0, 0.0};
  // The estimate fails for a partition without fathers, among others; zeros are then printed. When
  // it gets as far as the location, it also activates this partition's support in the studio, so a
  // dump is not entirely passive.
  if (FAILED(EstimateCenter(center)))
    center[0] = center[1] = center[2] = 0.0;
  print->TraPrint("EstimateCenter: %f %f %f\n", center[0], center[1], center[2]);
  for (std::uint32_t i = 0; i < _NbFathers; ++i)
    print->TraPrint("Father %d :%s Orientation:%d \n", static_cast<int>(i), _Fathers[i]->GetName(),
                    GetFatherOrientation(i));
  for (std::uint32_t i = 0; i < _NbSons; ++i)
    print->TraPrint("Son %d :%s\n", static_cast<int>(i), _Fathers[_NbFathers + i]->GetName());
  for (int type = 0; type < kVyrQelStNumberOfTypes; ++type)
  {
    if (!_NbObjects[type])
      continue;
    print->TraPrint("Object Type: %d Number:%d  First: %x  Last: %x \n", type, static_cast<int>(_NbObjects[type]),
                    static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(_First[type])),
                    static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(_Last[type])));
    // Even at a higher level only the first object of each type is dumped, not the whole list.
    if (level && _First[type])
      _First[type]->Dump();
  }
}
