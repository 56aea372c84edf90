// Studio objects: transitive father and son queries, rings of nodes, centres, boxes, names, the
// consistency check and the dump.
#include "VyrFatalError.h"
#include "VyrIQelConnectivity.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStObject.h"
#include "VyrQelStStack.h"
#include "VyrQelStVisu.h"
#include "VyrQelStudioBase.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace
{
constexpr const char* kSource = "VyrQelStudio.m/src/VyrQelStObject";

// Never returns, so callers test a pointer, call this on null and then use the pointer with no
// else branch.
[[noreturn]] void Fatal(const char* text)
{
  VyrFatalErrorSimple(text, kSource, 0);
}

// An address as the traces print it: its low 32 bits in hexadecimal.
unsigned int Address(const void* pointer)
{
  return static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(pointer));
}

// Null when the object has no external partition. Callers cope in their own way: GetLayerNodes
// fails, Check stays silent and GetNodesAndEdges takes the element as not degenerate.
VyrQelStudioBase* StudioOf(const VyrQelStObject* object)
{
  VyrQelExtIStPartition* partition = object->GetExtPartition();
  return partition ? partition->GetStudioBase() : nullptr;
}

VyrTrace* Print()
{
  return VyrQelTraceServices::_Print;
}

// The edges an element is built on, with their ends: a face's own edges, or the edges of a
// region's faces. The edge between two of the element's nodes is found among these few, at hand,
// where the search of a node's sons walks every edge around the node through the mesh. An element
// with more edges than the table holds, or with an edge that does not end on two nodes, is left
// to that search.
class OwnEdges
{
public:
  // Null, or an element of another dimension, holds none.
  explicit OwnEdges(const VyrQelStObject* element)
  {
    // A null element gets dimension 0 and so leaves by the same early return as a node or an edge,
    // with an empty table.
    const int dimension = element ? element->GetDimension() : 0;
    if (dimension != 2 && dimension != 3)
      return;
    short nbFathers = 0;
    VyrQelStObject** fathers = element->GetFathers(nbFathers);
    if (!fathers)
      return;
    // A face's fathers are its edges, while a region needs one more step through its faces. An
    // edge shared by two faces of a region is entered twice, which does no harm because Between
    // returns the first match.
    for (int f = 0; f < nbFathers && _usable; ++f)
    {
      if (!fathers[f])
        _usable = false;
      else if (dimension == 2)
        Add(fathers[f]);
      else
      {
        short nbEdges = 0;
        VyrQelStObject** edges = fathers[f]->GetFathers(nbEdges);
        for (int e = 0; edges && e < nbEdges && _usable; ++e)
          Add(edges[e]);
      }
    }
  }

  // The element's edge that joins the two nodes in a partition that fits `partition`: the edge that
  // the search of the sons of `ends[0]` finds, since no two edges of fitting partitions join the
  // same nodes. Null when none of the element's edges does.
  VyrQelStObject* Between(VyrQelStObject* const (&ends)[2], VyrQelExtIStPartition* partition) const
  {
    // An unusable table answers null even if it already holds some edges, so the caller falls back
    // on FindSon.
    for (int i = 0; _usable && i < _count; ++i)
    {
      const Edge& candidate = _edges[static_cast<std::size_t>(i)];
      // Two distinct fathers that are the two ends, in either order.
      if (!(candidate.ends[0] != candidate.ends[1] &&
            ((candidate.ends[0] == ends[0] && candidate.ends[1] == ends[1]) ||
             (candidate.ends[0] == ends[1] && candidate.ends[1] == ends[0]))))
        continue;
      VyrQelExtIStPartition* own = candidate.edge->GetExtPartition();
      // A missing partition on either side fits anything. Otherwise the two must be the same, or
      // one must lie above the other in the partition tree.
      if (!partition || !own || own == partition || own->IsADescendant(partition) || own->IsAnAncestor(partition))
        return candidate.edge;
    }
    return nullptr;
  }

private:
  // A hexahedron's six faces hold 24 edges.
  static constexpr std::size_t kMostEdges = 32;

  // Left unset beyond the count: only the edges added are read.
  struct Edge
  {
    VyrQelStObject* edge;
    const VyrQelStObject* ends[2];
  };

  // An edge that can't be stored disables the whole table instead of being skipped, and the
  // constructor's loops stop on the flag.
  void Add(VyrQelStObject* edge)
  {
    short nbEnds = 0;
    VyrQelStObject** ends = edge ? edge->GetFathers(nbEnds) : nullptr;
    if (!ends || nbEnds != 2 || static_cast<std::size_t>(_count) == kMostEdges)
    {
      _usable = false;
      return;
    }
    _edges[static_cast<std::size_t>(_count++)] = {edge, {ends[0], ends[1]}};
  }

  std::array<Edge, kMostEdges> _edges;
  int _count = 0;
  bool _usable = true;
};
}  // namespace

// Walks upwards depth first, listing each father before that father's own fathers. The object
// itself is not added and the list is not cleared first. An ancestor reached by two routes is
// listed once, but the walk above it is done for each route.
HRESULT VyrQelStObject::GetAllFathers(VyrQelStListOfObjects& list) const
{
  short n = 0;
  VyrQelStObject** fathers = GetFathers(n);
  for (int i = 0; fathers && i < n; ++i)
  {
    if (!fathers[i])
      Fatal("father");
    VYR_TRY(list.FindOrAdd(fathers[i]));
    VYR_TRY(fathers[i]->GetAllFathers(list));
  }
  return S_OK;
}

// The same walk downwards, with every son listed whether exported or not. A null son is fatal
// here, whereas AddExportedDescendants passes over it.
HRESULT VyrQelStObject::GetAllSons(VyrQelStListOfObjects& list) const
{
  short n = 0;
  VyrQelStObject** sons = GetSons(n);
  for (int i = 0; sons && i < n; ++i)
  {
    if (!sons[i])
      Fatal("son");
    VYR_TRY(list.FindOrAdd(sons[i]));
    VYR_TRY(sons[i]->GetAllSons(list));
  }
  return S_OK;
}

namespace
{
// The exported sons of `object` and theirs, each once. A son is listed by its father before its
// own sons are walked, so the walk below a son does not search the list for the son again.
HRESULT AddExportedDescendants(const VyrQelStObject* object, VyrQelStListOfObjects& list)
{
  short n = 0;
  VyrQelStObject** sons = object->GetSons(n);
  for (int i = 0; sons && i < n; ++i)
  {
    VyrQelStObject* son = sons[i];
    if (!son)
      continue;
    if (son->IsExported())
      VYR_TRY(list.FindOrAdd(son));
    // The walk goes on below a son that is not exported, since exported objects may lie further
    // down.
    if (son->GetNbOfSons() > 0)
      VYR_TRY(AddExportedDescendants(son, list));
  }
  return S_OK;
}
}  // namespace

// The object itself comes first, provided it is exported and is not a node. Results are added to
// what the list already holds, so a caller that reuses a list must reset it, as GetLayerNodes
// does.
HRESULT VyrQelStObject::GetAllElements(VyrQelStListOfObjects& list)
{
  if (IsExported() && GetDimension() > 0)
    VYR_TRY(list.FindOrAdd(this));
  return AddExportedDescendants(this, list);
}

// Looks for an exported object strictly below this one and stops at the first found. Whether this
// object is itself exported plays no part.
int VyrQelStObject::HasLinkedElement() const
{
  short n = 0;
  VyrQelStObject** sons = GetSons(n);
  for (int i = 0; sons && i < n; ++i)
  {
    if (!sons[i])
      Fatal("son");
    if (sons[i]->IsExported() || sons[i]->HasLinkedElement())
      return 1;
  }
  return 0;
}

// Pushes this object if it is an exported element, then does the same for each son. A negative
// result from the stack ends the whole descent and is handed up unchanged; otherwise the result is
// 1, even when nothing was pushed.
int VyrQelStObject::AddLinkedElements(VyrQelStStack& stack)
{
  if (IsExported() && GetDimension() > 0)
  {
    const int pushed = stack.PushTop(this);
    if (pushed < 0)
      return pushed;
  }
  short n = 0;
  VyrQelStObject** sons = GetSons(n);
  for (int i = 0; sons && i < n; ++i)
  {
    if (!sons[i])
      Fatal("son");
    const int added = sons[i]->AddLinkedElements(stack);
    if (added < 0)
      return added;
  }
  return 1;
}

// Counts boundary edges, an edge being on the boundary when it has exactly one son. A node adds up
// its sons and a face its fathers: a face with four edges, two of them shared with a neighbour,
// gives 2. Null and regions give 0.
int VyrQelStObject::GetNbOfBoundary(const VyrQelStObject* object)
{
  if (!object)
    return 0;
  short n = 0;
  switch (object->GetDimension())
  {
  case 0:
  {
    int count = 0;
    VyrQelStObject** sons = object->GetSons(n);
    for (int i = 0; sons && i < n; ++i)
      count += GetNbOfBoundary(sons[i]);
    return count;
  }
  case 1:
    return object->GetNbOfSons() == 1 ? 1 : 0;
  case 2:
  {
    int count = 0;
    VyrQelStObject** fathers = object->GetFathers(n);
    for (int i = 0; fathers && i < n; ++i)
      count += GetNbOfBoundary(fathers[i]);
    return count;
  }
  default:
    return 0;
  }
}

// Returns an index into the list, or -1 when the list is empty or holds only nulls. Squared
// distances give the same ranking without a square root, and the strict comparison lets the
// earliest of equally near objects win.
int VyrQelStObject::GetNearest(const VyrQelStListOfObjects& list, const double point[3])
{
  int best = -1;
  double bestDistance = 0.0;
  for (int i = 0; i < list.GetNumberOf(); ++i)
  {
    const VyrQelStObject* object = list[i];
    if (!object)
      continue;
    double center[3];
    object->GetCenter(center);
    const double dx = center[0] - point[0];
    const double dy = center[1] - point[1];
    const double dz = center[2] - point[2];
    const double distance = dx * dx + dy * dy + dz * dz;
    if (best < 0 || distance < bestDistance)
    {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

// Spreads out from this object's own nodes through n layers of elements. When given, counts must
// hold n + 2 entries: counts[0] is 0, counts[1] is the number of own nodes and counts[n + 1] the
// total, so layer k's nodes run from counts[k] to counts[k + 1] - 1. With n = 2 that takes four
// entries.
HRESULT VyrQelStObject::GetLayerNodes(int n, VyrQelStListOfObjects& list, VyrIQelStPartition* partition,
                                      int allPartitions, int* counts)
{
  if (n < 0)
    return E_INVALIDARG;
  VyrQelStudioBase* studio = StudioOf(this);
  if (!studio)
    return E_UNEXPECTED;
  VyrQelStStack* nodeStack = nullptr;
  HRESULT result = studio->CreateStack(nodeStack);
  // Ownership is taken before the result is tested, so the stack is freed on every way out.
  std::unique_ptr<VyrQelStStack> nodes(nodeStack);
  if (FAILED(result) || !nodes)
    return result;
  VyrQelStStack* elementStack = nullptr;
  result = studio->CreateStack(elementStack);
  std::unique_ptr<VyrQelStStack> elements(elementStack);
  if (FAILED(result) || !elements)
    return result;

  VyrQelStListOfObjects own(10);
  VYR_TRY(GetComposition(own));
  for (VyrQelStObject* node : own)
    nodes->PushTop(node);
  if (counts)
    counts[0] = 0;

  VyrQelStListOfObjects around(10);
  VyrQelStListOfObjects elementNodes(10);
  // Carried over from layer to layer, so each position in the node stack is expanded only once.
  int visited = 0;
  for (int layer = 1; layer <= n; ++layer)
  {
    // Read before the layer starts: nodes pushed while it is being walked lie beyond this count
    // and wait for the next layer.
    const int count = nodes->GetNumberOfObjects();
    if (counts)
      counts[layer] = count;
    for (; visited < count; ++visited)
    {
      VyrQelStObject* node = (*nodes)[visited];
      if (!node)
        Fatal("node");
      around.Reset();
      node->GetAllElements(around);
      for (VyrQelStObject* element : around)
      {
        if (partition && element->GetPartition() != partition)
          continue;
        // An element touches several nodes of the front, but only the first one to reach it
        // expands it.
        if (elements->IsIn(element))
          continue;
        elements->PushTop(element);
        elementNodes.Reset();
        element->GetComposition(elementNodes);
        // allPartitions widens the choice of nodes only. Elements outside the given partition have
        // already been skipped above.
        for (VyrQelStObject* other : elementNodes)
          if (allPartitions || !partition || other->GetPartition() == partition)
            nodes->PushTop(other);
      }
    }
  }
  if (counts)
    counts[n + 1] = nodes->GetNumberOfObjects();
  // The caller's list is not touched before this point, so an earlier failure leaves it as it was.
  list.Reset();
  VYR_TRY(list.Add(*nodes));
  return S_OK;
}

// The connectivity's local numbers index straight into nodes, so that list must begin with this
// element's nodes in composition order.
HRESULT VyrQelStObject::GetNodesAndEdges(VyrQelStListOfObjects& nodes, VyrQelStListOfObjects& edges) const
{
  VYR_TRY(GetComposition(nodes));
  VyrIQelConnectivity* connectivity = GetConnectivity();
  if (!connectivity)
    return E_FAIL;
  // A degenerate element may join a node to itself, which only the search of its sons knows.
  VyrQelStudioBase* studio = StudioOf(this);
  const bool degenerate = studio && studio->AllowDegenerateElement();
  // Passing null gives an empty table, which sends each edge to FindSon.
  const OwnEdges own(degenerate ? nullptr : this);
  const int nbEdges = connectivity->GetNumberOfEdges();
  for (int k = 0; k < nbEdges; ++k)
  {
    int count = 0;
    const int* local = nullptr;
    // A skipped edge adds no entry, so after one the positions in edges no longer match k.
    if (FAILED(connectivity->GetEdgeNodes(k, count, local)) || count < 2)
      continue;
    // Only the first and last nodes are the ends: an edge of three nodes uses local[0] and
    // local[2] and ignores the middle one.
    VyrQelStObject* ends[2] = {nodes[local[0]], nodes[local[count - 1]]};
    VyrQelStObject* edge = nullptr;
    if (ends[0] && ends[1])
    {
      edge = own.Between(ends, _Partition);
      if (!edge)
        edge = FindSon(2, ends, _Partition);
    }
    // Every edge the connectivity describes must exist as an object. The trace is written first
    // because Fatal does not come back.
    if (!edge)
    {
      const std::string name(connectivity->GetName());
      Print()->TraPrint("Connectivite :%s\n", name.c_str());
      Print()->TraPrint("vted %d: %x %x \n", k, Address(ends[0]), Address(ends[1]));
      Print()->TraPrint("nod: %d %d \n", local[0], local[count - 1]);
      for (VyrQelStObject* node : nodes)
        if (node)
          node->Dump();
      Fatal("edge");
    }
    VYR_TRY(edges.Add(edge));
  }
  return S_OK;
}

// The plain mean of the fathers' centres, found recursively: fathers centred at x = 0 and x = 4
// give 2. Each father weighs the same, however many nodes it has.
void VyrQelStObject::GetCenter(double* center) const
{
  center[0] = center[1] = center[2] = 0.0;
  short n = 0;
  VyrQelStObject** fathers = GetFathers(n);
  // Without fathers the result stays at the origin, and the division by n below is avoided.
  if (!fathers || n == 0)
    return;
  for (int i = 0; i < n; ++i)
  {
    if (!fathers[i])
      Fatal("father");
    double c[3];
    fathers[i]->GetCenter(c);
    for (int k = 0; k < 3; ++k)
      center[k] += c[k];
  }
  for (int k = 0; k < 3; ++k)
    center[k] /= n;
}

void VyrQelStObject::GetCenter(float* center) const
{
  double c[3];
  GetCenter(c);
  for (int k = 0; k < 3; ++k)
    center[k] = static_cast<float>(c[k]);
}

// The box spans the centres of the composing nodes. With no nodes, min and max are left as the
// caller set them, which is why Dump zeroes its own first.
void VyrQelStObject::GetBox(double* min, double* max) const
{
  VyrQelStListOfObjects nodes(10);
  GetComposition(nodes);
  bool first = true;
  for (VyrQelStObject* node : nodes)
  {
    if (!node)
      Fatal("node");
    double c[3];
    node->GetCenter(c);
    for (int k = 0; k < 3; ++k)
    {
      // For the first node the test short-circuits, so bounds the caller left unset are never
      // compared.
      min[k] = first || c[k] < min[k] ? c[k] : min[k];
      max[k] = first || c[k] > max[k] ? c[k] : max[k];
    }
    first = false;
  }
}

// The class name followed directly by the internal tag, so tag 42 appends "42". A 32-bit tag has
// at most ten digits and fits the buffer.
void VyrQelStObject::GetName(std::string& name) const
{
  char number[16];
  std::snprintf(number, sizeof(number), "%u", _InternalTag);
  name = std::string(IsA()) + number;
}

// Returns 0 when the links are consistent, otherwise a sum with one weight per kind of fault.
// Weights add up for each occurrence, so two invalid fathers give 2, the same as one inactive
// father; the kinds can be read back only if none occurs twice.
int VyrQelStObject::Check() const
{
  VyrQelStudioBase* studio = StudioOf(this);
  const bool verbose = studio && studio->GetVerboseMode();
  VyrQelStVisu* visu = studio ? studio->GetVisu() : nullptr;
  // Verbose mode governs the text alone; faults are counted either way.
  auto report = [&](const char* text, const VyrQelStObject* other) {
    if (!verbose)
      return;
    Print()->TraPut(text);
    if (other)
      other->Dump();
  };
  int faults = 0;
  short n = 0;
  VyrQelStObject** fathers = GetFathers(n);
  for (int i = 0; fathers && i < n; ++i)
  {
    VyrQelStObject* father = fathers[i];
    if (!father)
      Fatal("father");
    // Links must hold in both directions: each father has to list this object as a son, and each
    // son further down has to list it as a father.
    if (!father->IsASon(this))
    {
      faults += 1;
      report("Studio Check Error : Invalid Father \n", father);
    }
    // An active object needs active fathers. The sons' loop tests the same rule from the other
    // side.
    if (IsActive() && !father->IsActive())
    {
      faults += 2;
      report("Studio Check Error : Invalid Inactive Father \n", father);
    }
    if (father->_Partition != _Partition && !_Partition->IsAnAncestor(father->_Partition))
    {
      faults += 4;
      report("Studio Check Error : Invalid Father Partition\n", father);
      // This does not depend on verbose mode, unlike the trace text.
      if (visu)
        visu->ShowObject(father, 0, -1, 0, 0);
    }
    // Compares each pair once, so a father present three times makes three pairs and adds 24.
    for (int j = i + 1; j < n; ++j)
      if (fathers[j] == father)
      {
        faults += 8;
        report("Studio Check Error : Identical Fathers \n", father);
      }
  }
  VyrQelStObject** sons = GetSons(n);
  for (int i = 0; sons && i < n; ++i)
  {
    VyrQelStObject* son = sons[i];
    if (!son)
      Fatal("son");
    if (!son->IsAFather(this))
    {
      faults += 16;
      report("Studio Check Error : Invalid Son \n", son);
    }
    if (!IsActive() && son->IsActive())
    {
      faults += 32;
      report("Studio Check Error : Invalid Active Son \n", son);
    }
    for (int j = i + 1; j < n; ++j)
      if (sons[j] == son)
      {
        faults += 64;
        report("Studio Check Error : Identical Sons \n", son);
      }
  }
  // The inter object and its support must point at each other. This tests the link from the
  // support's side, the next block from the inter object's side.
  if (VyrQelStObject* inter = GetInter())
    if (inter->GetInterSupport() != this)
    {
      faults += 128;
      report("Studio Check Error : Int Node Support bad link to node \n", inter);
    }
  if (IsInter())
  {
    VyrQelStObject* support = GetInterSupport();
    if (!support)
    {
      faults += 256;
      report("Studio Check Error : Int Node whitout Support \n", nullptr);
    }
    else if (support->GetInter() != this)
    {
      faults += 256;
      report("Studio Check Error : Int Node whit bad Support \n", support);
    }
  }
  if (faults && verbose)
  {
    Dump();
    if (visu)
      visu->ShowObject(const_cast<VyrQelStObject*>(this), 0, -1, 0, 0);
  }
  return faults;
}

void VyrQelStObject::Dump() const
{
  VyrTrace* print = Print();
  // An object without a partition is reported as deleted by its address alone, since the rest of
  // the dump reads through the partition.
  if (!_Partition)
  {
    print->TraPrint("Dump of deletes Adress: %x \n", Address(this));
    return;
  }
  std::string name;
  GetName(name);
  print->TraPrint("Dump of %s Adress: %x \n", name.c_str(), Address(this));
  print->TraPrint("Next: %x Previous: %x NbOfSons: %d NbOfFathers: %d ExportedEntity: %x\n", Address(_Next),
                  Address(_Previous), _NbOfSons, _NbOfFathers, Address(_Exported));
  if (VyrIQelConnectivity* connectivity = GetConnectivity())
  {
    char text[256];
    connectivity->Print(text, sizeof(text));
    print->TraPut(text);
  }
  float center[3];
  GetCenter(center);
  double min[3] = {};
  double max[3] = {};
  GetBox(min, max);
  // The diagonal of the box: sides of 3, 4 and 0 print 5.
  const double size = std::sqrt((max[0] - min[0]) * (max[0] - min[0]) + (max[1] - min[1]) * (max[1] - min[1]) +
                                (max[2] - min[2]) * (max[2] - min[2]));
  print->TraPrint("Center: %f,%f,%f BoxSize: %f \n", center[0], center[1], center[2], size);
  print->TraPrint("Partition %d Active:%d DimSupport:%d Fixed:%d External:%d Flags: %d%d%d%d Inter: %d\n",
                  static_cast<int>(_Partition->GetTag()), IsActive(), GetSupportDimension(), IsFrozen(), IsExternal(),
                  Flag(0), Flag(1), Flag(2), Flag(3), Has(VyrQelStObjectExtend::HasInter));
  if (GetDimension() > 0)
  {
    VyrQelStListOfObjects nodes(10);
    GetComposition(nodes);
    print->TraPrint("Is a Element: %d  ExternalTag: %d  NbNodes: %d \n", IsExported(),
                    static_cast<int>(GetExternalTag()), nodes.GetNumberOf());
    for (int i = 0; i < nodes.GetNumberOf(); ++i)
    {
      // The cast is unchecked and relies on the composition holding nodes only.
      const auto* node = static_cast<const VyrQelStNode*>(nodes[i]);
      if (!node)
        Fatal("node");
      double xyz[3];
      node->GetCenter(xyz);
      print->TraPrint("%s: %d ExternalTag:%d Coor : %f,%f,%f  \n", node->IsA(), i,
                      static_cast<int>(node->GetExternalTag()), xyz[0], xyz[1], xyz[2]);
    }
  }
  else
  {
    print->TraPrint("Node ExternalTag: %d\n", static_cast<int>(GetExternalTag()));
  }
  // Fathers and sons are listed only for an object that has a support and is not an inter object.
  // Otherwise one line stands in for both lists.
  if (_Support && !IsInter())
  {
    short n = 0;
    VyrQelStObject** fathers = GetFathers(n);
    for (int i = 0; i < n; ++i)
    {
      if (!fathers[i])
        Fatal("father");
      fathers[i]->GetName(name);
      print->TraPrint(" Father %d = %s  Adress :%x  ExternalTag :%d\n", i, name.c_str(), Address(fathers[i]),
                      static_cast<int>(fathers[i]->GetExternalTag()));
    }
    VyrQelStObject** sons = GetSons(n);
    for (int i = 0; i < n; ++i)
    {
      if (!sons[i])
        Fatal("son");
      sons[i]->GetName(name);
      print->TraPrint(" Son %d = %s  Adress :%x ExternalTag :%d\n", i, name.c_str(), Address(sons[i]),
                      static_cast<int>(sons[i]->GetExternalTag()));
    }
  }
  else
  {
    print->TraPut("No Family: Erased Element\n");
  }
}
