// The mesher of a mesh part that holds the imported mesh of a simulation model, with no geometry to
// mesh: meshing does nothing and succeeds, and the mesher tells of which dimension the mesh is from
// its first element.
#pragma once

#include "VyrEQelMesherAdaptor.h"
#include "VyrUnicodeString.h"

class VyrQelZKTImportMesherImpl : public VyrEQelMesherAdaptor
{
  VYR_DECLARE_CLASS(VyrQelZKTImportMesherImpl)

public:
  VyrQelZKTImportMesherImpl();
  ~VyrQelZKTImportMesherImpl() override;

  // 1 when the part's first element is of the type: "0D" to "3D" by its dimension, "Connection" for
  // an element without nodes; without elements only "Node" can hold, when the part has a node.
  int IsATypeOf(VyrIQelMeshPart* part, const VyrUnicodeString& type);
  // S_OK for a part, E_INVALIDARG for none; nothing else happens. Checking is the same.
  HRESULT Mesh(VyrIQelMeshPart* part);
  HRESULT Check(VyrIQelMeshPart* part) { return Mesh(part); }
  HRESULT CloseEdition() override;
  HRESULT Remove() override;
  HRESULT BeforeUpdating(VyrIQelMeshPart* part) override;

  // The answer for an element of that dimension and node count (-1: no type descriptor).
  static int IsOfType(const VyrUnicodeString& type, int dimension, int nodeCount);
};
