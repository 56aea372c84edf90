// The import mesher of simulation models: nothing to mesh, the mesh's dimension from its first element.
#include "VyrQelZKTImportMesherImpl.h"

#include "VyrEQelZKTImportMesherMemory.h"
#include "VyrFillDictionary.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelMesher.h"
#include "VyrQelElement.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelMeshPartNodeIter.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

#include <cstdint>
#include <cstdio>

VYR_DEFINE_CLASS(VyrQelZKTImportMesherImpl, VyrEQelMesherAdaptor);
VYR_DEFINE_EXTENSION(VyrEQelZKTImportMesherMemory, VyrQelZKTImportMesherImpl, "VyrQelZKTImportMesher_Memory");
VYR_REGISTER_TIE(VyrIQelMesher, VyrEQelZKTImportMesherMemory);

namespace
{
// On when its value reads as a non-zero integer.
bool AssertOnStructuralVarElements()
{
  // Read once, at the first call; a later change of the variable has no effect in the running
  // process.
  static const bool on = [] {
    const VyrSwitch variable("VyrQelAssertOnStructuralVarElements");
    int value = 0;
    // Text that does not start with an integer leaves the switch off, and "2x" reads as 2 and
    // turns it on.
    return variable.IsOn() && std::sscanf(variable.Value(), "%d", &value) == 1 && value != 0;
  }();
  return on;
}
}  // namespace

VyrQelZKTImportMesherImpl::VyrQelZKTImportMesherImpl() = default;
VyrQelZKTImportMesherImpl::~VyrQelZKTImportMesherImpl() = default;
VyrEQelZKTImportMesherMemory::VyrEQelZKTImportMesherMemory() = default;
VyrEQelZKTImportMesherMemory::~VyrEQelZKTImportMesherMemory() = default;

// A dimension name is settled by the dimension alone: "2D" with dimension 2 gives 1 whatever the
// node count. "Connection" looks only at the node count, so an element of dimension 1 without
// nodes answers 1 to both "1D" and "Connection". Unknown names give 0.
int VyrQelZKTImportMesherImpl::IsOfType(const VyrUnicodeString& type, int dimension, int nodeCount)
{
  static const char* const dimensions[] = {"0D", "1D", "2D", "3D"};
  for (int d = 0; d < 4; ++d)
    if (type == dimensions[d])
      return dimension == d ? 1 : 0;
  if (type == "Connection")
    return nodeCount == 0 ? 1 : 0;
  return 0;
}

int VyrQelZKTImportMesherImpl::IsATypeOf(VyrIQelMeshPart* part, const VyrUnicodeString& type)
{
  if (!part)
    return 0;
  VyrQelElement* first = nullptr;
  // Stops at the first element, so a part of mixed dimensions is judged by that element alone.
  for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
  {
    first = element;
    break;
  }
  if (!first)
  {
    // "Node" can hold only for a part that has nodes and no elements; with an element present,
    // IsOfType does not know the name and gives 0.
    if (!(type == "Node"))
      return 0;
    for (VyrQelNode* node : VyrQelMeshPartNodeIter(part))
      if (node)
        return 1;
    return 0;
  }

  // Without a type descriptor the element counts as a point of unknown node count.
  std::int16_t dimension = 0;
  // The count starts at -1 because 0 would match "Connection"; an element without a descriptor
  // thus answers only to "0D".
  std::int32_t nodeCount = -1;
  if (const VyrIQelConnectivity* connectivity = first->GetConnectivity(); connectivity && connectivity->GetDescription())
  {
    dimension = static_cast<std::int16_t>(connectivity->GetDimension());
    nodeCount = connectivity->GetNumberOfNodes();
  }
  // Only writes a trace line; the answer is the same with the switch on or off.
  if (AssertOnStructuralVarElements() && nodeCount == 0 && VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint("VyrQelZKTImportMesherImpl::IsATypeOf: element without nodes: nbNodes\n");
  return IsOfType(type, dimension, nodeCount);
}

// A null part is the only failure; the part itself is not touched.
HRESULT VyrQelZKTImportMesherImpl::Mesh(VyrIQelMeshPart* part) { return part ? S_OK : E_INVALIDARG; }

HRESULT VyrQelZKTImportMesherImpl::CloseEdition() { return S_OK; }

HRESULT VyrQelZKTImportMesherImpl::Remove() { return S_OK; }

HRESULT VyrQelZKTImportMesherImpl::BeforeUpdating(VyrIQelMeshPart* part) { return part ? S_OK : E_INVALIDARG; }
