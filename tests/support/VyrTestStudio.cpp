/*
 * Builds small meshed studios in code and checks a studio's links and counts against each other. A
 * VyrTestStudio holds one reference to its studio and one to its base until its destructor;
 * partitions and managers are handed out after their creating reference is released, so callers
 * hold none. Building goes bottom up: a partition joins the studio, nodes are put in it, and faces
 * then find or make the edges between those nodes. VyrValidateStudio gathers its findings as text
 * instead of stopping at the first, while VyrTestActiveSpecOn hands its caller a reference to
 * release.
 */
#include "VyrTestStudio.h"

#include "VyrIQelStSpec.h"
#include "VyrObject.h"
#include "VyrQelExtIStSpec.h"
#include "VyrQelStListOfPartitions.h"

#include "VyrQel3DPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStModifNotification.h"
#include "VyrQelStNode.h"
#include "VyrQelStSpecsManager.h"

VyrTestStudio::VyrTestStudio() : studio(new VyrQelStudioBase()), base(new VyrQelStModifNotification())
{
  studio->Initialize(base, nullptr);
}

VyrTestStudio::VyrTestStudio(VyrQelStudioBase* made, VyrBaseUnknown* on) : studio(made), base(on)
{
  studio->Initialize(base, nullptr);
}

VyrTestStudio::~VyrTestStudio()
{
  // The studio is removed while both references are still held, and the base it was initialised on
  // is released after it.
  studio->Remove();
  studio->Release();
  base->Release();
}

VyrQelExtIStPartition2D* VyrTestStudio::AddFacePartition(unsigned int tag)
{
  auto* partition = new VyrQelExtIStPartition2D();
  partition->SetTag(tag);
  partition->Initialize(studio, 0, nullptr, nullptr);
  partition->Release();  // the studio keeps it
  return partition;
}

VyrQelExtIStPartition1D* VyrTestStudio::AddLinePartition(unsigned int tag)
{
  auto* partition = new VyrQelExtIStPartition1D();
  partition->SetTag(tag);
  partition->Initialize(studio, 0, nullptr, nullptr);
  partition->Release();
  return partition;
}

VyrQelExtIStPartition2D* VyrTestStudio::AddFacePartition(unsigned int tag, VyrIQelStPartition* boundary)
{
  auto* partition = new VyrQelExtIStPartition2D();
  partition->SetTag(tag);
  // The two arrays run in parallel: orientations[0] is the sense in which fathers[0] is taken.
  VyrIQelStPartition* fathers[1] = {boundary};
  int orientations[1] = {1};
  partition->Initialize(studio, 1, fathers, orientations);
  partition->Release();
  return partition;
}

VyrQelStSpecsManager* VyrTestStudio::AddSpecsManager()
{
  auto* specs = new VyrQelStSpecsManager();
  // The result is stored before the release, because after a failed initialisation that release
  // may drop the last reference; the return then tests the result and does not touch the object.
  const HRESULT initialized = specs->Initialize(studio);
  specs->Release();  // the studio keeps it
  return SUCCEEDED(initialized) ? specs : nullptr;
}

VyrQelStNode* VyrTestStudio::AddNode(VyrQelExtIStPartition* partition, double x, double y, double z)
{
  const double xyz[3] = {x, y, z};
  VyrQel3DPointOnSupport point(xyz);
  VyrQelStNode* node = nullptr;
  partition->CreateNode(&point, node);
  return node;
}

VyrQelStEdge* VyrTestStudio::EdgeBetween(VyrQelExtIStPartition* partition, VyrQelStNode* a, VyrQelStNode* b)
{
  // The search comes first so that two faces over the same pair of nodes share one edge instead of
  // each making its own. Find takes VyrQelStObject pointers and CreateEdge takes VyrQelStNode
  // pointers, hence two arrays with the same content.
  VyrQelStObject* pair[2] = {a, b};
  if (VyrQelStEdge* edge = VyrQelStEdge::Find(2, pair, partition))
    return edge;
  VyrQelStNode* nodes[2] = {a, b};
  VyrQelStEdge* edge = nullptr;
  partition->CreateEdge(2, nodes, edge);
  return edge;
}

VyrQelStFace* VyrTestStudio::AddFace(VyrQelExtIStPartition* partition, const std::vector<VyrQelStNode*>& nodes)
{
  std::vector<VyrQelStEdge*> edges;
  // The modulus closes the ring: four nodes give the pairs 0-1, 1-2, 2-3 and 3-0.
  for (std::size_t i = 0; i < nodes.size(); ++i)
    edges.push_back(EdgeBetween(partition, nodes[i], nodes[(i + 1) % nodes.size()]));
  VyrQelStFace* face = nullptr;
  partition->CreateFace(static_cast<int>(edges.size()), edges.data(), face);
  return face;
}

std::vector<VyrQelStNode*> VyrTestStudio::MakeQuadGrid(VyrQelExtIStPartition* partition, int nx, int ny)
{
  std::vector<VyrQelStNode*> nodes;
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i)
      nodes.push_back(AddNode(partition, i, j));
  // A row holds nx + 1 nodes, so with nx = 2 the node (1, 1) is at index 1 * 3 + 1 = 4.
  auto at = [&](int i, int j) { return nodes[static_cast<std::size_t>(j * (nx + 1) + i)]; };
  // Cells are walked counter-clockwise, so neighbours run their common edge in opposite senses, as
  // VyrValidateStudio demands: cell (0, 0) goes from (1, 0) to (1, 1), and cell (1, 0) comes back
  // from (1, 1) to (1, 0).
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i)
      AddFace(partition, {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
  return nodes;
}

std::vector<std::string> VyrValidateStudio(VyrQelStudioBase& studio)
{
  std::vector<std::string> faults;
  // Sums the chained objects of each kind over the partitions, to be compared with the studio's
  // own counts at the end.
  unsigned int totals[kVyrQelStNumberOfTypes] = {};
  for (VyrIQelStPartition* partition = studio.GetFirstPartition(); partition; partition = partition->GetNext())
  {
    const std::string name = partition->GetName();
    for (int type = 0; type < kVyrQelStNumberOfTypes; ++type)
    {
      int chained = 0;
      for (VyrQelStObject* object = partition->GetFirst(type); object; object = object->GetNext())
      {
        ++chained;
        std::string objectName;
        object->GetName(objectName);
        if (!object->IsActive())
          faults.push_back(objectName + " is chained but not active");
        if (object->GetPartition() != partition)
          faults.push_back(objectName + " is chained in another partition");
        if (const int check = object->Check())
          faults.push_back(objectName + " fails its check: " + std::to_string(check));
        if (type == VyrQelStTypeFace)
        {
          // The walk around the face must come back to its first node through its last edge.
          VyrQelStListOfObjects nodes(10);
          object->GetComposition(nodes);
          short n = 0;
          VyrQelStObject** edges = object->GetFathers(n);
          // The last edge must hold both the last node and the first: for a quadrangle with nodes
          // 0 to 3, edge 3 joins nodes 3 and 0. The count is compared first, so nodes[n - 1] is
          // read only when the list has n entries.
          if (nodes.GetNumberOf() != n || !edges[n - 1]->IsAFather(nodes[0]) ||
              !edges[n - 1]->IsAFather(nodes[n - 1]))
            faults.push_back(objectName + " does not close");
        }
      }
      // In a surface partition two faces on an edge run it in opposite senses; in a volume
      // partition an inner edge carries the faces of three elements or more.
      if (type == VyrQelStTypeEdge && partition->GetDimension() <= 2)
        for (VyrQelStObject* edge = partition->GetFirst(type); edge; edge = edge->GetNext())
        {
          short n = 0;
          VyrQelStObject** sons = edge->GetSons(n);
          // Each pair of sons is compared once. Orientations 1 and -1 multiply to -1 and pass,
          // while 1 and 1 give 1 and are reported. Faces that lie in different partitions are not
          // compared.
          for (int i = 0; sons && i < n; ++i)
            for (int j = i + 1; j < n; ++j)
              if (sons[i]->GetDimension() == 2 && sons[j]->GetDimension() == 2 &&
                  sons[i]->GetPartition() == sons[j]->GetPartition() &&
                  sons[i]->GetOrientation(edge) * sons[j]->GetOrientation(edge) != -1)
              {
                std::string first;
                std::string second;
                sons[i]->GetName(first);
                sons[j]->GetName(second);
                faults.push_back(first + " and " + second + " disagree on the orientation of their common edge");
              }
        }
      if (chained != partition->GetNumberOf(type))
        faults.push_back(name + " counts " + std::to_string(partition->GetNumberOf(type)) + " objects of kind " +
                         std::to_string(type) + " but chains " + std::to_string(chained));
      // Adds what was walked, not what the partition claims, so a wrong partition count cannot
      // hide a wrong studio count.
      totals[type] += static_cast<unsigned int>(chained);
    }
    // An empty partition holds no element of its dimension, a meshed one holds some.
    const int dimension = partition->GetDimension();
    // The dimension serves below as the object kind given to GetNumberOf, so a value outside 0 to
    // 3 is passed over.
    if (dimension >= 0 && dimension <= 3)
    {
      const VyrQelStMeshState state = partition->GetMeshState();
      const int own = partition->GetNumberOf(dimension);
      if ((state == VyrQelStMeshEmpty && own != 0) || (state == VyrQelStMeshMeshed && own == 0))
        faults.push_back(name + " has the mesh state " + std::to_string(state) + " with " + std::to_string(own) +
                         " objects of its dimension");
    }
    unsigned int n = 0;
    VyrIQelStPartition** fathers = partition->GetFathers(n);
    for (unsigned int i = 0; i < n; ++i)
      if (!fathers[i]->IsASon(partition))
        faults.push_back(name + " is not a son of its father " + fathers[i]->GetName());
  }
  for (int type = 0; type < kVyrQelStNumberOfTypes; ++type)
    if (totals[type] != studio.GetNumberOf(type))
      faults.push_back("the studio counts " + std::to_string(studio.GetNumberOf(type)) + " objects of kind " +
                       std::to_string(type) + " but its partitions hold " + std::to_string(totals[type]));
  return faults;
}

VyrIQelStSpec* VyrTestActiveSpecOn(VyrQelStudioBase* studio, VyrQelExtIStPartition* partition, const char* lateType)
{
  auto* host = new VyrObject(lateType);
  void* found = nullptr;
  // The query gives the spec a reference of its own, so the host's can be released straight after.
  host->QueryInterface(IID_VyrIQelStSpec, &found);
  host->Release();
  auto* spec = static_cast<VyrIQelStSpec*>(found);
  // SetStudio is called on the implementation class, not through the interface. A spec implemented
  // by another class leaves null here and is released below.
  auto* implementation = spec ? dynamic_cast<VyrQelExtIStSpec*>(spec->GetImpl()) : nullptr;
  if (!implementation || !partition)
  {
    if (spec)
      spec->Release();
    return nullptr;
  }
  implementation->SetStudio(studio);
  VyrQelStListOfPartitions on(1);
  on.Add(partition);
  // The calls run from left to right and stop at the first failure, so the spec is made active
  // only once it has its partition and has been added to it.
  if (FAILED(spec->SetPartitions(on)) || FAILED(partition->AddSpec(spec)) || FAILED(partition->ActiveSpec(spec)))
  {
    spec->Release();
    return nullptr;
  }
  return spec;
}
