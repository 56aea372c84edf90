// The mesher of parts on a polyhedral surface: the surface goes to the host's other surface mesher,
// and the mesh it makes comes back as nodes and elements of the part.
#include "VyrEQelPoly_RulesMesher.h"

#include "VyrFillDictionary.h"
#include "VyrIMshMesh.h"
#include "VyrIPolySurface.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMesher.h"
#include "VyrIQelRule.h"
#include "VyrMshSurfaceMesher.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelGetNumberOfElementNodes.h"
#include "VyrQelList.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshInOneGo.h"
#include "VyrQelMeshPartPolySurface.h"
#include "VyrQelPolyMeshToVadMesh.h"
#include "VyrQelRuleFilter.h"
#include "VyrQelRulesSet.h"
#include "VyrQelTraceServices.h"

#include <vector>

// Turns the polygon surface of a mesh part into nodes and elements, in steps that share their
// state through members. Initialize builds and checks the rules set, then reads size, order and
// shape from its surface mesher rule. GlobalMesh passes those values and the surface to a separate
// mesher, and ImportResultMesh writes the outcome into the mesh of the part. Initialize has to run
// before GlobalMesh, which takes the values as it finds them.
VYR_DEFINE_EXTENSION(VyrEQelPoly_RulesMesher, VyrQelExtIRulesMesher, "VyrQelPoly_RulesMesher_Memory");
VYR_REGISTER_TIE(VyrIQelMesher, VyrEQelPoly_RulesMesher);

namespace
{
constexpr const char* kClassName = "VyrEQelPoly_RulesMesher";
constexpr int kTriangleShape = 1;  // the "ElementShape" of triangle meshes

// The connectivity of an element type of the surface mesher and how many of its vertices it takes.
struct ElementKind
{
  std::int64_t type;
  const char* connectivity;
  int nodes;
};
// The node count is also the number of vertex entries read from each element, so a new row must
// not exceed the eight slots of corners in ImportResultMesh. An element of type 5, for example,
// becomes a QD4 built from its first 4 vertices.
constexpr ElementKind kElementKinds[] = {{3, "TR3", 3}, {4, "TR6", 6}, {5, "QD4", 4}, {6, "QD8", 8}};

const ElementKind* KindOf(std::int64_t type)
{
  for (const ElementKind& kind : kElementKinds)
    if (kind.type == type)
      return &kind;
  return nullptr;
}

// The rule's single value of a parameter; false when the rule holds none or several.
template <typename T>
bool SingleValue(const VyrIQelRule* rule, const char* name, T& value)
{
  // Values are numbered from 1. A count of 0 or 2 gives false before any value is read. A failed
  // read gives false too, which is why the callers assign their default again instead of relying
  // on what the variable holds.
  int count = 0;
  return SUCCEEDED(rule->GetNumberOfValues(name, count)) && count == 1 &&
         SUCCEEDED(rule->GetParameter(name, 1, &value));
}
}  // namespace

VyrEQelPoly_RulesMesher::VyrEQelPoly_RulesMesher() { VyrQelTraceServices::RegisterObject(1, this, kClassName); }

VyrEQelPoly_RulesMesher::~VyrEQelPoly_RulesMesher()
{
  VyrQelMeshPartPolySurface::Release(_polySurface);
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
}

HRESULT VyrEQelPoly_RulesMesher::Remove()
{
  VyrQelMeshPartPolySurface::Release(_polySurface);
  return VyrQelExtIRulesMesher::Remove();
}

VyrIPolySurface* VyrEQelPoly_RulesMesher::GetPolySurface(VyrIQelMeshPart* part)
{
  return VyrQelMeshPartPolySurface::Find(part, _polySurface);
}

HRESULT VyrEQelPoly_RulesMesher::Check(VyrIQelMeshPart* part)
{
  return VyrQelMeshPartPolySurface::Check(part, GetPolySurface(part));
}

HRESULT VyrEQelPoly_RulesMesher::Mesh(VyrIQelMeshPart* part)
{
  if (!part)
    return E_FAIL;
  return VyrQelMeshInOneGo(*this, part);
}

HRESULT VyrEQelPoly_RulesMesher::Initialize()
{
  if (!_meshPart)
    return VYR_FAIL("no mesh part");
  VYR_TRY(BuildRulesSet(_meshPart));
  VYR_TRY(CheckRulesSet(_rulesSet));
  if (!_rulesSet)
    return VYR_FAIL("no rules set");
  VyrQelRuleFilter filter;
  filter.Type = "VyrQelSurfaceMesherRule";
  VyrQelList<VyrIQelRule> rules;
  _rulesSet->GetRules(rules, filter);
  // Only the first rule that passes the filter is used; further surface mesher rules have no
  // effect on the mesh.
  const VyrIQelRule* rule = rules.Size() > 0 ? rules[0] : nullptr;
  if (!rule)
    return VYR_FAIL("the rules set has no surface mesher rule");
  if (!SingleValue(rule, "MeshSizeValue", _meshSize))
    _meshSize = 0.0;
  if (!SingleValue(rule, "ElementOrder", _elementOrder))
    _elementOrder = 1;
  int shape = kTriangleShape;
  if (!SingleValue(rule, "ElementShape", shape))
    shape = kTriangleShape;
  // Any shape other than 1 selects QuadDominant, so 0 and 2 both do. A rule without a single
  // readable shape has already fallen back to 1 and gives Triangle.
  _elementType = shape == kTriangleShape ? "Triangle" : "QuadDominant";
  return S_OK;
}

HRESULT VyrEQelPoly_RulesMesher::GlobalMesh()
{
  VyrIPolySurface* surface = GetPolySurface(_meshPart);
  if (!_meshPart || !surface)
    return VYR_FAIL("no mesh part, or it has no polygon surface");
  // The mesher is given the address of this local view, so the view must outlive its use: the
  // mesher is released at the end of this method, before the view goes out of scope.
  const VyrQelPolyMeshToVadMesh view(surface);
  VyrMshSurfaceMesher* mesher = VyrMshSurfaceMesher::Create();
  if (!mesher)
    return E_OUTOFMEMORY;
  mesher->SetMeshSupport(&view);
  mesher->SetParameter("MeshSize", _meshSize);
  mesher->SetParameter("MaxSize", _meshSize);
  mesher->SetParameter("ElementType", _elementType);
  mesher->SetParameter("ElementOrder", _elementOrder);
  // A mesher that fails or gives nothing leaves the part without mesh: that is a failed request.
  HRESULT result = mesher->Mesh();
  // The result mesh is asked for only after a successful run, so a failure code from Mesh reaches
  // the caller unchanged. A successful run without a mesh becomes E_FAIL below.
  VyrMshResultMesh* mesh = SUCCEEDED(result) ? mesher->GetResultMesh() : nullptr;
  if (SUCCEEDED(result))
    result = mesh ? ImportResultMesh(mesh) : E_FAIL;
  if (mesh)
    mesh->Release();
  mesher->Release();
  return result;
}

HRESULT VyrEQelPoly_RulesMesher::ImportResultMesh(const VyrIMshMesh* mesh)
{
  if (!mesh)
    return E_INVALIDARG;
  VyrIQelMesh* editor = _meshPart ? _meshPart->GetMesh() : nullptr;
  if (!editor)
    return VYR_FAIL("the mesh part has no mesh");
  VyrMshVertexContainer* vertices = mesh->NewVerticesContainer();
  VyrMshElementContainer* elements = mesh->NewElementsContainer();
  // Either container may be null here, because the method also calls this when only one of the two
  // could be made.
  const auto release = [&] {
    if (vertices)
      vertices->Release();
    if (elements)
      elements->Release();
  };
  if (!vertices || !elements)
  {
    release();
    return E_OUTOFMEMORY;
  }

  const int count = vertices->GetCount();
  // Three consecutive entries per vertex, in the order of the walk below: the vertex at position 2
  // fills entries 6, 7 and 8. CreateNode receives a pointer to the first of its three.
  std::vector<double> coordinates(3 * static_cast<std::size_t>(count) + 1, 0.0);
  VyrMshVertexIndex at = vertices->GetFirstIndex();
  // The container is walked by its own index while v counts positions from 0. That position, not
  // the index, is what later ties a vertex to its node.
  for (int v = 0; v < count; ++v, at = vertices->GetNextIndex(at))
  {
    const VyrMshVertex vertex = vertices->Get(at);
    coordinates[3 * static_cast<std::size_t>(v)] = vertex.x;
    coordinates[3 * static_cast<std::size_t>(v) + 1] = vertex.y;
    coordinates[3 * static_cast<std::size_t>(v) + 2] = vertex.z;
  }
  std::vector<VyrQelNode*> nodes(static_cast<std::size_t>(count) + 1, nullptr);
  HRESULT result = S_OK;
  // Creation stops at the first refused node, and the domain and the elements are then skipped,
  // since elements could not be given all their nodes.
  for (int v = 0; v < count && SUCCEEDED(result); ++v)
    result = editor->CreateNode(_meshPart, &coordinates[3 * static_cast<std::size_t>(v)], nodes[static_cast<std::size_t>(v)]);
  VyrQelMeshDomain* domain = nullptr;
  // A domain is made even for a mesh without elements. A success code with a null domain counts as
  // a failure, because CreateElement needs the domain.
  if (SUCCEEDED(result) && (FAILED(editor->CreateDomain(_meshPart, domain)) || !domain))
    result = E_OUTOFMEMORY;

  // Elements of other types are not surface elements of the part: they are passed over. A vertex
  // number outside the mesh or a refused creation fails the import, after the others are made.
  const int nbElements = SUCCEEDED(result) ? elements->GetCount() : 0;
  VyrMshElementIndex index = elements->GetFirstIndex();
  bool failed = false;
  for (int e = 0; e < nbElements; ++e, index = elements->GetNextIndex(index))
  {
    const VyrMshElement element = elements->Get(index);
    const ElementKind* kind = KindOf(element.type);
    // The second test ensures that the type has at least as many nodes as the loop below reads
    // from its vertices.
    if (!kind || VyrQelGetNumberOfElementNodes(element.type) < kind->nodes)
      continue;
    VyrQelNode* corners[8] = {};
    bool known = true;
    for (int k = 0; k < kind->nodes; ++k)
    {
      const std::uint32_t number = element.vertices[k];
      // Vertex numbers start at 1: with 10 vertices, 10 selects nodes[9], while 0 and 11 are
      // rejected. Once one number is rejected, known stays false for the rest of the element, so
      // no element is created from a partial set of corners.
      known = known && number >= 1 && number <= static_cast<std::uint32_t>(count);
      corners[k] = known ? nodes[number - 1] : nullptr;
    }
    VyrQelElement* created = nullptr;
    if (!known || FAILED(editor->CreateElement(domain, VyrQelConnectivityServices::GetConnectivity(kind->connectivity),
                                               kind->nodes, corners, created)))
      failed = true;
  }
  if (domain)
    domain->Release();
  release();
  // An earlier failure of a node or the domain is returned with its own code; element failures are
  // only remembered in the flag and end as E_FAIL.
  if (FAILED(result))
    return result;
  return failed ? E_FAIL : S_OK;
}
